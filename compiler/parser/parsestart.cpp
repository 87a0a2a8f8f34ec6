// The module compile entry: the parser support of one compilation and the
// compilation of one source file as a module.
#include "parser/parsestart.h"

#include "codegen/aasmdata.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/sigintguard.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "link/gendef.h"
#include "metadata/rttiwriter.h"
#include "modules/fmodule.h"
#include "modules/kzqxu.h"
#include "modules/modulecompile.h"
#include "modules/statesnapshot.h"
#include "nodes/ncal.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "parser/parsestatement.h"
#include "parser/parsetokens.h"
#include "parser/specialization.h"
#include "parser/psub.h"
#include "scanner/directives.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner/tokens.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

bool keep_loaded_modules = false;

namespace {

// Whether the options asked for script mode (assembler and linker commands
// collected, not run); a tool that cannot run switches it on later.
bool parsestart_asm_script_mode_asked = false;
bool parsestart_link_script_mode_asked = false;

bool parsestart_global_switch_on(tglobalswitch s) {
  return current_settings.global_switches.contains(s) || initial_settings.global_switches.contains(s);
}

// A missing or failing tool switched the compilation to script mode.
bool parsestart_switched_to_script_mode() {
  return (parsestart_global_switch_on(cs_asm_extern) && !parsestart_asm_script_mode_asked) ||
         (parsestart_global_switch_on(cs_link_nolink) && !parsestart_link_script_mode_asked);
}

// Writes the assemble-and-link script when it holds commands and the
// compilation ended without errors.  The errors of a tool that could not run
// do not keep it back: the script then holds exactly the commands to run
// once the tool is there.
void parsestart_close_script(bool errors) {
  if (asm_link_script == nullptr || asm_link_script->is_empty()) return;
  if (errors && !parsestart_switched_to_script_mode()) return;
  emit_message1(exec_i_closing_script, asm_link_script->file_name);
  asm_link_script->write_to_file();
}

// The targets whose system libraries are called through `syscall` routines.
constexpr tsystemset parsestart_syscall_targets{
    system_m68k_Amiga,  system_m68k_Atari, system_m68k_PalmOS, system_powerpc_MorphOS, system_powerpc_Amiga,
    system_arm_palmos,  system_i386_aros,  system_x86_64_aros, system_arm_aros};

}  // namespace

void add_target_calling_conventions() {
  if (parsestart_syscall_targets.contains(target_system.system))
    supported_calling_conventions.include(pocall_syscall);
}

// The scanner's directive tables exist for the whole compilation; the class
// tables of stored items are filled before any compiled unit is read.
void start_parser_support() {
  make_module_current(nullptr);
  psub_initialisation();
  modulecompile_initialisation();
  current_procinfo = nullptr;
  current_asmdata = nullptr;
  current_structure_def = nullptr;
  current_generic_def = nullptr;
  current_specialization_def = nullptr;
  lookup_current_specialization = &current_specialization_for_nodes;
  lookup_current_structure = &structure_being_compiled;
  queue_specialization_for_generation = &queue_call_specialization;
  lookup_generic_being_specialised = &generic_being_specialised;
  if (loaded_modules == nullptr) loaded_modules = create<TLinkedList>();
  if (unloaded_modules == nullptr) unloaded_modules = create<TLinkedList>();
  current_settings.global_switches = initial_settings.global_switches;
  current_settings.source_code_page = initial_settings.source_code_page;
  init_scanner();
  register_directive_handlers();
  register_node_classes();
  register_assembler_item_classes();
  if (stack_size == 0) stack_size = static_cast<std::uint32_t>(target_system.default_stack_size);
  // One writer of type information for the whole compilation; it keeps no
  // state of its own between modules.
  if (rtti_writer == nullptr) rtti_writer = create<TRTTIWriter>();
  // The commands that are not run go to the assemble-and-link script; when
  // linking on the target it is named after the main source.
  parsestart_asm_script_mode_asked = initial_settings.global_switches.contains(cs_asm_extern);
  parsestart_link_script_mode_asked = initial_settings.global_switches.contains(cs_link_nolink);
  if (current_settings.global_switches.contains(cs_link_on_target))
    create_assemble_and_link_script(output_exe_dir + change_file_ext(main_source_name, "_qxas"));
  else
    create_assemble_and_link_script(output_exe_dir + "qxas");
  free_object(active_def_file);
  active_def_file =
      create<tdeffile>(output_exe_dir + change_file_ext(main_source_name, target_system.def_file_ext.view()));
  add_target_calling_conventions();
  if (node_tree_dump) start_tree_log();
}

void stop_parser_support() {
  make_module_current(nullptr);
  current_procinfo = nullptr;
  current_asmdata = nullptr;
  current_structure_def = nullptr;
  current_generic_def = nullptr;
  current_specialization_def = nullptr;
  if (loaded_modules != nullptr) {
    loaded_modules->free_all_items();
    free_and_nil(loaded_modules);
  }
  if (unloaded_modules != nullptr) {
    unloaded_modules->free_all_items();
    free_and_nil(unloaded_modules);
  }
  main_source_module = nullptr;
  reset_kzqxu_state();
  if (active_scanner != nullptr) free_and_nil(active_scanner);
  done_scanner();
  free_and_nil(rtti_writer);
  free_assemble_and_link_script();
  free_and_nil(active_def_file);
}

namespace {

// Chooses the module compiler from the first token; true when the module
// was finished.
bool parsestart_compile_by_first_token() {
  if (current_token == _UNIT || compile_level > 1) {
    active_module->is_unit = true;
    return compile_unit();
  }
  if (current_token == _ID && current_id_token == _PACKAGE) {
    active_module->is_package = true;
    compile_package();
    return true;
  }
  compile_program(current_token == _LIBRARY);
  return true;
}

}  // namespace

namespace {

// The modules kept to the end of the compilation go, but the current one.
void parsestart_free_kept_modules(tmodule* current) {
  if (!keep_loaded_modules) return;
  keep_loaded_modules = false;
  if (loaded_modules != nullptr)
    for (TLinkedListItem* item = loaded_modules->first; item != nullptr;) {
      TLinkedListItem* next = item->next;
      if (item != current) free_object(static_cast<tmodule*>(item));
      item = next;
    }
  if (unloaded_modules != nullptr) unloaded_modules->free_all_items();
}

// The clean-up of every compilation, also after an exception (`failed`):
// the module's parse data go (a waiting unit keeps them in its saved state),
// the caller's parsing state comes back and the module current at the call
// is made current again.
void parsestart_finish_compilation(tglobalstate* saved, tmodule* module_at_call, bool finished, bool failed) {
  tmodule* compiled = active_module;
  if (tmodule* module = active_module; module != nullptr) {
    if (failed) {
      // The compilation's own stacks and scanner go with it.
      free_and_nil(symtable_stack);
      free_and_nil(macro_symtable_stack);
      if (module->scanner != nullptr) {
        if (active_scanner == module->scanner) active_scanner = nullptr;
        free_and_nil(module->scanner);
      }
    } else if (finished) {
      module->discard_parse_data();
    } else {
      symtable_stack = nullptr;
      macro_symtable_stack = nullptr;
      if (active_scanner == module->scanner) active_scanner = nullptr;
    }
  }
  const bool top_level = compile_level == 1;
  const bool errors = failed || compiler_status.error_count != 0;
  if (top_level && !errors) end_of_compilation_hook();
  reinstate_global_state(*saved, false);
  apply_message_state_list(current_settings.message_state_changes);
  current_exception_block = 0;
  if (top_level && !errors) current_source_file_name.clear();
  --compile_level;
  if (module_at_call != active_module) make_module_current(module_at_call);
  delete saved;
  if (!top_level) return;
  if (!failed) {
    parsestart_close_script(errors);
    parsestart_free_kept_modules(compiled);
    return;
  }
  // The exception in flight is the one the caller sees.
  try {
    parsestart_close_script(errors);
  } catch (...) {
  }
  parsestart_free_kept_modules(compiled);
}

}  // namespace

void compile_module_from_file(const std::string& file_name) {
  check_control_c_abort();
  if (current_procinfo != nullptr) report_internal_error(200811121);
  if (current_structure_def != nullptr) report_internal_error(200811122);
  ++compile_level;
  current_source_file_name = file_name;
  auto* saved = new tglobalstate;
  flush_pending_switches();
  snapshot_global_state(*saved, false);
  tmodule* module_at_call = active_module;
  bool finished = false;
  try {
    emit_message1(parser_i_compiling_file, file_name);
    symtable_stack = create<tdefawaresymtablestack>();
    macro_symtable_stack = create<TSymtablestack>();
    system_unit_symtable = nullptr;
    current_settings.default_calling_convention = initial_settings.default_calling_convention;
    current_exception_block = 0;
    current_settings.max_fpu_registers = -1;
    current_settings.message_state_changes = nullptr;
    if (compile_level == 1) {
      if (active_module != nullptr) report_internal_error(200501158);
      auto* module = create<tqxumodule>(nullptr, shortstring(), file_name, false);
      make_module_current(module);
      register_loaded_module(module);
      main_source_module = module;
      module->state = ms_compile;
    }
    if (active_module == nullptr || (active_module->state != ms_compile && active_module->state != ms_second_compile))
      report_internal_error(200212281);
    current_settings = initial_settings;
    if (module_code_hooks.current_asm_data != nullptr) *module_code_hooks.current_asm_data = active_module->asm_data;
    // A unit reset for its compilation has a new debug writer, which becomes
    // the current one with its assembler data.
    if (module_code_hooks.current_debug_writer != nullptr)
      *module_code_hooks.current_debug_writer = active_module->debug_writer;
    auto* scanner = create<tscannerfile>(file_name);
    active_scanner = scanner;
    active_module->scanner = scanner;
    scanner->open_first_file();
    if (active_module->local_macros == nullptr) active_module->local_macros = create<tmacrosymtable>(false);
    macro_symtable_stack->push_table(initial_macro_symtable);
    macro_symtable_stack->push_table(active_module->local_macros);
    scanner->read_next_token();
    try {
      finished = parsestart_compile_by_first_token();
    } catch (const ECompilerAbort&) {
      throw;
    } catch (...) {
      if (!general_exception_reported) {
        general_exception_reported = true;
        emit_message(general_e_compilation_raised_exception_internally);
      }
      throw;
    }
    if (compile_level == 1 && !finished) report_internal_error(2012091901);
  } catch (...) {
    parsestart_finish_compilation(saved, module_at_call, finished, true);
    throw;
  }
  parsestart_finish_compilation(saved, module_at_call, finished, false);
}

}  // namespace qxc
