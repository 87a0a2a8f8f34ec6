// The PowerPC64 parameter manager, installed as the current parameter manager at
// start-up.  For now it knows only what needs no calling-convention rules.
#pragma once

#include "codegen/paramgr.h"

namespace qxc {

// Until the processor's calling conventions are built, values are passed by
// address only where no convention can pass them otherwise (by-reference
// kinds, untyped parameters, open arrays and arrays of const), and asking
// for a register or stack location is internal error 2026122714.
class tcpuparamanager : public tparamanager {
  QXC_CLASS(tcpuparamanager, tparamanager)

  bool passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) override;
  std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) override;
  void compute_result_location(tabstractprocdef* def, tcallercallee side, tdef* explicit_def,
                               TCGPara& location) override;
  std::int64_t compute_varargs_locations(tabstractprocdef* def, tvarargsparalist* arguments) override;
};

// Makes a tcpuparamanager the current parameter manager.
void cpupara_initialisation();

}  // namespace qxc
