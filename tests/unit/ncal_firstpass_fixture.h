// A fixture for tests that take calls through their first pass, with a
// parameter manager that places every parameter: a one-part caller-side
// location, in a register unless the test places it otherwise; records and
// managed values come back through a hidden parameter.
#pragma once

#include <map>

#include "nodetestkit.h"
#include "symbols/symtable.h"

#include "codegen/parabase.h"
#include "nodes/ncal.h"
#include "nodes/passdriver.h"
#include "codegen/paramgr.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc::testing_nodes {

class tplacingparamanager : public tparamanager {
  QXC_CLASS(tplacingparamanager, tparamanager)

 public:
  std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) override {
    if (side != callerside || def->parameters == nullptr) return 0;
    std::int64_t stack = 0;
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
      auto* para = static_cast<tparavarsym*>(def->parameters->item_at(i));
      if (para->caller_loc->first_part != nullptr) continue;
      auto placed = placement.find(para);
      TCGParaLocation* part = para->caller_loc->append_part();
      part->loc = placed != placement.end() ? placed->second : LOC_REGISTER;
      if (part->loc == LOC_REFERENCE) stack += 4;
    }
    return stack;
  }
  bool passes_by_address(tvarspez spez, tdef*, tproccalloption) override { return spez != vs_value; }
  bool returns_result_in_hidden_parameter(tdef* def, tabstractprocdef*) override {
    return def != nullptr && (def->def_kind == recorddef || def->needs_managed_init());
  }
  void compute_result_location(tabstractprocdef*, tcallercallee, tdef*, TCGPara&) override {}
  std::int64_t compute_varargs_locations(tabstractprocdef*, tvarargsparalist*) override { return 0; }

  // Parameters placed elsewhere than in a register.
  std::map<const tparavarsym*, TCGLoc> placement;
};

// A routine body at unit level whose calls are placed by the manager above;
// the system unit's uses are counted in the test unit's map.
class CallPassFixture : public RoutineBodyFixture {
 protected:
  void SetUp() override {
    RoutineBodyFixture::SetUp();
    saved_manager_ = paramanager;
    manager = create<tplacingparamanager>();
    paramanager = manager;
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    test_module->unit_map.resize(3);
  }
  void TearDown() override {
    lookup_scanner_state = nullptr;
    RoutineBodyFixture::TearDown();
    paramanager = saved_manager_;
    free_object(manager);
  }

  // Binds the arguments of the chain (the last one written at its head) to
  // the routine's parameters in order, each value type-checked, as the
  // call's type check leaves them.
  static void bind_checked_arguments(tnode* chain, std::int32_t count, const tabstractprocdef* def) {
    for (auto* para = static_cast<tcallparanode*>(chain); para != nullptr;
         para = static_cast<tcallparanode*>(para->right)) {
      para->parameter_symbol = def->parameter_at(--count);
      check_types_in_place(para->left);
      para->resultdef = para->left->resultdef;
    }
  }

  tplacingparamanager* manager = nullptr;

 private:
  tparamanager* saved_manager_ = nullptr;
};

}  // namespace qxc::testing_nodes
