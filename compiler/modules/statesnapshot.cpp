// Saving and restoring the global state around nested compilations.
#include "modules/statesnapshot.h"

#include "driver/messageout.h"
#include "modules/fmodule.h"
#include "symbols/symbase.h"

namespace qxc {

// Copies the compiler's global parsing state into a record and back, so that one compilation can
// be interrupted by another. Both functions must list the same globals: one that is saved but not
// written back, or the reverse, leaks between compilations. The full argument has to match between
// the two calls, because a record filled without it holds null or stale module data that a full
// restore would install.
bool parsing_unit_interface = false;

void snapshot_global_state(tglobalstate& state, bool full) {
  // The module is recorded even without full, although reinstate_global_state writes it back only
  // with full.
  state.module = active_module;
  state.symtable_stack = symtable_stack;
  state.macro_symtable_stack = macro_symtable_stack;
  // The hooks are pointers to variables kept elsewhere; one that is not set is recorded as null.
  state.routine_info =
      module_code_hooks.current_routine_info != nullptr ? *module_code_hooks.current_routine_info : nullptr;
  state.current_char = current_char;
  state.upper_identifier = token_upper_text;
  state.original_identifier = token_original_text;
  state.token = current_token;
  state.keyword_token = current_id_token;
  state.block_type = block_type;
  state.token_position = current_token_position;
  // The whole array is copied, not just the part up to the stack position.
  for (int i = 0; i < switches_state_stack_size; ++i) state.switches_stack[i] = switches_state_stack[i];
  state.switches_stack_position = switches_state_stack_position;
  state.in_interface = parsing_unit_interface;
  state.message_position = current_file_position;
  state.settings = current_settings;
  state.verbosity = compiler_status.verbosity;
  if (!full) return;
  state.asm_data = module_code_hooks.current_asm_data != nullptr ? *module_code_hooks.current_asm_data : nullptr;
  state.debug_writer =
      module_code_hooks.current_debug_writer != nullptr ? *module_code_hooks.current_debug_writer : nullptr;
  state.source_file_name = current_source_file_name;
  state.scanner = active_scanner;
}

void reinstate_global_state(const tglobalstate& state, bool full) {
  current_char = state.current_char;
  token_upper_text = state.upper_identifier;
  token_original_text = state.original_identifier;
  current_token = state.token;
  current_id_token = state.keyword_token;
  current_token_position = state.token_position;
  block_type = state.block_type;
  for (int i = 0; i < switches_state_stack_size; ++i) switches_state_stack[i] = state.switches_stack[i];
  switches_state_stack_position = state.switches_stack_position;
  parsing_unit_interface = state.in_interface;
  symtable_stack = state.symtable_stack;
  macro_symtable_stack = state.macro_symtable_stack;
  // A hook that is not set is skipped, and the saved value is then dropped.
  if (module_code_hooks.current_routine_info != nullptr) *module_code_hooks.current_routine_info = state.routine_info;
  current_file_position = state.message_position;
  current_settings = state.settings;
  compiler_status.verbosity = state.verbosity;
  if (!full) return;
  // From here on the globals decide which module and scanner are current, so a caller that passes
  // full switches back to the saved module.
  active_module = state.module;
  if (module_code_hooks.current_asm_data != nullptr) *module_code_hooks.current_asm_data = state.asm_data;
  if (module_code_hooks.current_debug_writer != nullptr) *module_code_hooks.current_debug_writer = state.debug_writer;
  active_scanner = state.scanner;
  current_source_file_name = state.source_file_name;
}

}  // namespace qxc
