// Tests of the global state snapshot: the parsing part always comes back,
// the module-related part only with a full snapshot.
#include <gtest/gtest.h>

#include "codegen/aasmdata.h"
#include "codegen/procinfo.h"
#include "modulecompile_fixture.h"
#include "modules/statesnapshot.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;

// Checks that snapshot_global_state and reinstate_global_state carry the compiler's global state
// across a simulated nested compilation. Both tests take the same path: set_up_first_state fills
// the globals for module `a`, a snapshot is taken, change_everything overwrites them as module `b`
// would, and the reinstated values are compared. The bool passed to both calls decides whether the
// module, scanner, assembler data, debug writer and source file name take part.
class StateSnapshot : public ModuleFixture {
 protected:
  // The globals are cleared before the objects they point at are freed, since a full reinstatement
  // leaves current_asmdata and current_debug_info on data and writer. The base fixture goes last.
  void TearDown() override {
    current_asmdata = nullptr;
    current_debug_info = nullptr;
    free_object(other_stack);
    free_object(writer);
    free_object(data);
    ModuleFixture::TearDown();
  }

  // The state of module `a` reading its source, with a PUSH stack entry,
  // its assembler data and debug writer current.
  void set_up_first_state() {
    a = new_module("a", true);
    make_module_current(a);
    open("unit a; interface");
    // The first read yields `unit`, the second the name `a`, so the current token is _ID with the
    // upper-case text "A" that expect_parsing_part_back looks for.
    scanner->read_next_token();
    scanner->read_next_token();
    data = module_code_hooks.create_asm_data(&a->asm_data_name);
    writer = create<TDebugInfo>();
    current_asmdata = data;
    current_debug_info = writer;
    current_source_file_name = "a.pp";
    switches_state_stack_position = 1;
    switches_state_stack[0].set_packing = 4;
    current_settings.local_switches.include(cs_check_range);
    compiler_status.verbosity = vl_all;
    block_type = bt_type;
    parsing_unit_interface = true;
  }

  // Everything changed, as a nested compilation of module `b` leaves it.
  void change_everything() {
    // The values differ from those set_up_first_state left, so a compared global that is not
    // reinstated makes its check fail.
    b = new_module("b", true);
    active_module = b;
    active_scanner = nullptr;
    current_asmdata = nullptr;
    current_debug_info = nullptr;
    current_source_file_name = "b.pp";
    current_token = _END;
    current_id_token = _NOID;
    token_upper_text = "OTHER";
    current_token_position = tfileposinfo{90, 9, 0, 0};
    switches_state_stack_position = 0;
    // The stack entry is overwritten along with the position: reinstating the position alone would
    // give 1 but leave set_packing at 0 instead of 4.
    switches_state_stack[0].set_packing = 0;
    current_settings.local_switches.exclude(cs_check_range);
    compiler_status.verbosity = vl_default;
    block_type = bt_body;
    parsing_unit_interface = false;
    symtable_stack = other_stack;
  }

  void expect_parsing_part_back(TSymtablestack* stack, const tfileposinfo& position) {
    EXPECT_EQ(current_token, _ID);
    EXPECT_EQ(token_upper_text.view(), "A");
    EXPECT_EQ(current_token_position.line, position.line);
    EXPECT_EQ(current_token_position.column, position.column);
    EXPECT_EQ(switches_state_stack_position, 1);
    EXPECT_EQ(switches_state_stack[0].set_packing, 4);
    EXPECT_TRUE(current_settings.local_switches.contains(cs_check_range));
    EXPECT_EQ(compiler_status.verbosity, vl_all);
    EXPECT_EQ(block_type, bt_type);
    EXPECT_TRUE(parsing_unit_interface);
    EXPECT_EQ(symtable_stack, stack);
  }

  tmodule* a = nullptr;
  tmodule* b = nullptr;
  TAsmData* data = nullptr;
  TDebugInfo* writer = nullptr;
  TSymtablestack* other_stack = create<TSymtablestack>();
};

TEST_F(StateSnapshot, WithoutFullTheModulePartIsNeitherSavedNorRestored) {
  set_up_first_state();
  TSymtablestack* stack = symtable_stack;
  const tfileposinfo position = current_token_position;
  tglobalstate state;
  snapshot_global_state(state, false);
  // The globals behind these fields are set at this point, so empty fields show that the snapshot
  // skipped them.
  EXPECT_EQ(state.scanner, nullptr);
  EXPECT_EQ(state.asm_data, nullptr);
  EXPECT_EQ(state.debug_writer, nullptr);
  EXPECT_TRUE(state.source_file_name.empty());

  change_everything();
  reinstate_global_state(state, false);
  expect_parsing_part_back(stack, position);
  EXPECT_EQ(active_module, b);
  EXPECT_EQ(active_scanner, nullptr);
  EXPECT_EQ(current_asmdata, nullptr);
  EXPECT_EQ(current_debug_info, nullptr);
  EXPECT_EQ(current_source_file_name, "b.pp");
}

TEST_F(StateSnapshot, AFullSnapshotBringsTheModuleBack) {
  set_up_first_state();
  TSymtablestack* stack = symtable_stack;
  const tfileposinfo position = current_token_position;
  tglobalstate state;
  snapshot_global_state(state, true);

  change_everything();
  reinstate_global_state(state, true);
  expect_parsing_part_back(stack, position);
  // change_everything had set the scanner, assembler data and debug writer to null, so these
  // pointers can only come from the snapshot.
  EXPECT_EQ(active_module, a);
  EXPECT_EQ(active_scanner, scanner);
  EXPECT_EQ(current_asmdata, data);
  EXPECT_EQ(current_debug_info, writer);
  EXPECT_EQ(current_source_file_name, "a.pp");
}

}  // namespace
}  // namespace qxc
