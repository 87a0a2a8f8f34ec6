// A parameter manager for the tests of its callers: it records the sides it
// is asked to compute and gives the caller side a stack area of 16 bytes and
// the callee side one of 48; it places nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/paramgr.h"

namespace qxc_test {

class tsiderecordingparamanager : public qxc::tparamanager {
 public:
  std::int64_t compute_parameter_locations(qxc::tabstractprocdef* /*def*/, qxc::tcallercallee side) override {
    asked.push_back(side);
    return side == qxc::callerside ? 16 : 48;
  }
  bool passes_by_address(qxc::tvarspez /*varspez*/, qxc::tdef* /*def*/, qxc::tproccalloption /*calloption*/) override {
    return false;
  }
  void compute_result_location(qxc::tabstractprocdef* /*def*/, qxc::tcallercallee /*side*/, qxc::tdef* /*explicit_def*/,
                               qxc::TCGPara& /*location*/) override {}
  std::int64_t compute_varargs_locations(qxc::tabstractprocdef* /*def*/, qxc::tvarargsparalist* /*arguments*/) override {
    return 0;
  }

  std::vector<qxc::tcallercallee> asked;
};

}  // namespace qxc_test
