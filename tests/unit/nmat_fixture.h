// A fixture for the operator tests: a current routine whose local
// variables the tests load, the settings restored afterwards, and
// expressions taken through the type check and the first pass.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "codegen/paramgr.h"
#include "codegen/parabase.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc::testing_nodes {

// Puts every parameter of a called routine into a register, so that the
// first pass of calls can order their arguments.
class tregisterparamanager : public tparamanager {
 public:
  std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee) override {
    for (std::int32_t i = 0; def->parameters != nullptr && i < def->parameters->item_count(); ++i) {
      auto* p = static_cast<tparavarsym*>(def->parameters->item_at(i));
      p->caller_loc->clear_parts();
      p->caller_loc->append_part()->loc = LOC_REGISTER;
    }
    return 0;
  }
  bool passes_by_address(tvarspez spez, tdef*, tproccalloption) override { return spez != vs_value; }
  void compute_result_location(tabstractprocdef*, tcallercallee, tdef*, TCGPara&) override {}
  std::int64_t compute_varargs_locations(tabstractprocdef*, tvarargsparalist*) override { return 0; }
};

class OperatorFixture : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    saved_settings_ = current_settings;
    routine_ = create<tprocdef>(2, false);
    enter_routine().procdef = routine_;
    symtable_stack->push_table(test_module->interface_symtable);
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    // Uses of the system unit's helpers are counted in the test unit's unit map.
    test_module->unit_map.resize(3);
    saved_manager_ = paramanager;
    paramanager = &manager_;
  }

  void TearDown() override {
    lookup_scanner_state = nullptr;
    paramanager = saved_manager_;
    symtable_stack->pop_table(test_module->interface_symtable);
    NodeTreeFixture::TearDown();
    free_object(routine_);
    current_settings = saved_settings_;
  }

  // A local variable of the current routine with a value, and its symbol.
  tlocalvarsym* variable(const char* name, tdef* type) {
    auto* v = create<tlocalvarsym>(name, vs_value, type, tvaroptions{});
    v->var_state = vs_written;
    routine_->local_table->insert_symbol(v, false);
    return v;
  }

  // A load of a new local variable.
  tnode* var(const char* name, tdef* type) { return load(variable(name, type)); }

  // The tree after the type check (kept until the test ends).
  std::string checked(tnode* tree) {
    tnode*& slot = keep(tree);
    check_types_in_place(slot);
    return normalised_dump(slot);
  }

  // The tree after the type check and the first pass.
  std::string lowered(tnode* tree) {
    tnode*& slot = keep(tree);
    first_pass_in_place(slot);
    return normalised_dump(slot);
  }

  // The arguments of a helper call by the helper's parameter names (the
  // fixture system names them p1, p2, ... in call order), so that the
  // order the call's first pass evaluates them in does not matter:
  // "p1=loadn:AnsiString s, p2=...".
  static std::string arguments_by_parameter(const tnode* call) {
    std::vector<std::string> by_number(fixture_max_parameters + 1);
    for (const tnode* a = static_cast<const tcallnode*>(call)->left; a != nullptr;
         a = static_cast<const tcallparanode*>(a)->right) {
      const auto* argument = static_cast<const tcallparanode*>(a);
      if (argument->parameter_symbol == nullptr) return "unbound argument";
      const std::string name(argument->parameter_symbol->source_name().view());
      const std::size_t number = std::stoul(name.substr(1));
      if (number < by_number.size()) by_number[number] = normalised_dump(argument->left);
    }
    std::string text;
    for (std::size_t i = 1; i < by_number.size(); ++i) {
      if (by_number[i].empty()) continue;
      if (!text.empty()) text += ", ";
      text += "p" + std::to_string(i) + "=" + by_number[i];
    }
    return text;
  }

  tsettings saved_settings_;
  tparamanager* saved_manager_ = nullptr;
  tregisterparamanager manager_;
  tprocdef* routine_ = nullptr;
};

}  // namespace qxc::testing_nodes
