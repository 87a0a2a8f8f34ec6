// Shared set-up of the tests of calls, managed values, range checks and
// routine entry and exit: the fixture system unit with its helpers, a
// current assembler data, the type-information writer, and the running of a
// list on the test machine with the helpers answering by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "fixturesystem.h"
#include "metadata/rttiwriter.h"
#include "scanner_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"
#include "testcpu_calls.h"

namespace qxc::testing_cpu {

class HlCallFixture : public testing_nodes::SystemUnitFixture {
 protected:
  void SetUp() override {
    SystemUnitFixture::SetUp();
    cgbase_initialisation();
    saved_assembler_ = target_assembler;
    saved_settings_ = current_settings;
    target_assembler.label_prefix = ".L";
    data = create<TAsmData>(&module_name_);
    current_asmdata = data;
    current_settings.local_switches.exclude(cs_check_overflow);
    current_settings.local_switches.exclude(cs_check_range);
    current_settings.local_switches.exclude(cs_check_object);
    current_settings.module_switches.exclude(cs_compilesystem);
    saved_writer_ = rtti_writer;
    rtti_writer = &writer_;
    testing_scanner::shown_messages.clear();
    // Definitions the tests make go into the unit's interface table.
    symtable_stack->push_table(test_module->interface_symtable);
  }
  void TearDown() override {
    for (std::int32_t code : testing_symtable::internal_errors) ADD_FAILURE() << "internal error " << code;
    rtti_writer = saved_writer_;
    current_asmdata = nullptr;
    free_object(data);
    target_assembler = saved_assembler_;
    current_settings = saved_settings_;
    SystemUnitFixture::TearDown();
  }

  static tprocdef* helper(const char* name) { return find_runtime_helper_routine(name); }

  // The helpers that the tests' code may call.
  static std::vector<tprocdef*> all_helpers() {
    std::vector<tprocdef*> found;
    const auto add_routines = [&found](const tsystemrow* rows, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) {
        const auto& row = rows[i];
        if (row.kind != tsystemrowkind::routine) continue;
        if (auto* sym = testing_nodes::find_fixture_helper(row.name); sym != nullptr && sym->overloads != nullptr)
          found.push_back(static_cast<tprocdef*>(sym->overloads->item_at(0)));
      }
    };
    // The in-memory system unit's rows and the fixture's own.
    add_routines(system_unit_rows, system_unit_row_count);
    add_routines(testing_nodes::fixture_system_rows, testing_nodes::fixture_system_row_count);
    return found;
  }

  // A reference to the address through a new register loaded with it.
  static treference at(ttestcgsession& session, std::uint64_t address, std::uint8_t alignment = 8) {
    TRegister base = session.hlcg->new_address_register(&session.list, void_pointer_type);
    session.hlcg->load_constant_to_register(&session.list, void_pointer_type, static_cast<aint>(address), base);
    treference ref;
    make_base_reference(ref, base, 0, no_temp_position, alignment, tvolatilityset());
    return ref;
  }

  // Runs the list with every helper answering through `on_call` (0 when
  // there is none); the calls in the order they ran.
  static std::vector<ttestcall> run(ttestmachine& machine, const TAsmList& list,
                                    ttestcallrecorder::tcallback on_call = {}) {
    ttestcallrecorder recorder(machine, all_helpers(), std::move(on_call));
    ttestcallrecorder::prepare(machine);
    EXPECT_TRUE(machine.run(list)) << machine.failure << "\n" << list_text(list);
    return recorder.calls;
  }

  static std::string name_of(const char* helper_name) { return helper(helper_name)->assembler_name().str(); }

  static bool has_message(std::int32_t number) {
    for (const auto& m : testing_scanner::shown_messages)
      if (m.number == number) return true;
    return false;
  }

  TAsmData* data = nullptr;

 private:
  shortstring module_name_{"TESTUNIT"};
  tasminfo saved_assembler_{};
  tsettings saved_settings_{};
  TRTTIWriter writer_;
  TRTTIWriter* saved_writer_ = nullptr;
};

}  // namespace qxc::testing_cpu
