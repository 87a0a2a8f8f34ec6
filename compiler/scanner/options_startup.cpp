// Option processing: the start-up sequence, from the first pass over the
// parameters through the configuration file and the second pass to the
// settings derived from all of them.
#include "scanner/options.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "modules/packagesupport.h"
#include "scanner/scanner.h"
#include "scanner/switchlists.h"
#include "symbols/symtable.h"

namespace qxc {

// ---------------------------------------------------------------------------
// The start-up sequence.

namespace {

bool is_embedded_target(tsystem s) {
  return system_is_one_of(s, {system_i386_embedded, system_m68k_embedded, system_powerpc_embedded, system_sparc_embedded,
                        system_x86_64_embedded, system_arm_embedded, system_powerpc64_embedded, system_avr_embedded,
                        system_jvm_java32, system_mipseb_embedded, system_mipsel_embedded, system_i8086_embedded,
                        obsolete_system_vm_embedded, obsolete_system_ia64_embedded, obsolete_system_mips_embedded});
}

bool process_has_parameters() { return param_count() > 0; }

// The main source file name, with the first extension that exists.
void split_main_source_name() {
  const std::string full = main_source_name;
  main_source_dir = extract_file_path(full);
  main_source_name = extract_file_name(full);
  if (!extract_file_ext(main_source_name).empty()) return;
  for (const char* ext : {".qx", ".pas"}) {
    if (path_exists_uncached(main_source_dir + main_source_name + ext, false)) {
      main_source_name += ext;
      return;
    }
  }
  if (current_settings.mode_switches.contains(m_mac) || initial_settings.mode_switches.contains(m_mac) ||
      target_has_flag(tf_p_ext_support)) {
    if (path_exists_uncached(main_source_dir + main_source_name + ".p", false)) main_source_name += ".p";
  }
}

// The -FN texts, newest first, in front of the default unit scopes
// so that all pieces end up in the order they were given.
void apply_namespace_texts(TCmdStrList& texts) {
  for (TCmdStrListItem* item = texts.first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next)) {
    std::vector<std::string> pieces;
    const std::string& t = item->str;
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = t.find(';', start);
      std::string piece = t.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      if (!piece.empty()) pieces.push_back(piece);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
      unit_scopes->remove_string(*it);
      unit_scopes->insert_string_first(*it);
    }
  }
}

void append_unit_path_to(TSearchPathList& target) {
  for (TCmdStrListItem* item = unit_search_path->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next))
    target.add_one_directory(item->str, false);
}

void choose_assembler(TOption& o) {
  if (o.chosen_assembler != as_none) {
    if (!select_assembler_by_id(o.chosen_assembler)) {
      const tasminfo* chosen = assembler_registry[o.chosen_assembler];
      emit_message2(option_w_assembler_output_selected_not, chosen != nullptr ? chosen->id_text.view() : std::string_view("<invalid assembler>"),
                    target_system.full_name.view());
      select_assembler_by_id(target_system.assembler);
      emit_message1(option_w_assembler_use_forced, target_assembler.id_text.view());
    }
  }
  if (target_assembler.flags.contains(af_no_debug) && o.chosen_debug_format != dbg_none) {
    emit_message1(option_w_assembler_output_selected_cannot, target_assembler.id_text.view());
    o.chosen_debug_format = dbg_none;
    initial_settings.module_switches.exclude(cs_debuginfo);
  }
  if (target_assembler.flags.contains(af_no_stabs) && o.chosen_debug_format == dbg_stabs)
    o.chosen_debug_format = dbg_dwarf2;
}

// A fresh option reader, the macros of the default target and
// the message file named by the environment.
TOption& start_option_reading() {
  options_finalisation();  // a reader left from an earlier run goes first
  option_object = option_class->create();
  no_config_file = false;
  set_target_macros(true);
  const char* error_file = environment_variable_value("QXC_ERROR_FILE");
  pending_message_file = error_file != nullptr ? error_file : "";
  return *option_object;
}

// A command that begins with "[name]" names the configuration file; the
// command keeps what follows the bracket.
void take_config_file_name(std::string& command) {
  if (command.empty() || command[0] != '[') {
    config_file_name = "kzr.cfg";
    return;
  }
  const std::size_t close = command.find(']');
  if (close != std::string::npos) {
    config_file_name = command.substr(1, close - 1);
    command.erase(0, close + 1);
  } else {
    config_file_name = command.substr(1);
    command.clear();
  }
}

// One pass over the parameters: the process's own, or the command text when
// one was given.  Asked-for quick information ends the run.
void read_parameters(TOption& o, const std::string& command) {
  if (!command.empty()) {
    o.read_command_string(command);
    return;
  }
  o.read_command_line();
  if (!o.quick_info_letters.empty()) {
    o.write_quick_info();
    stop_options();
  }
}

void read_first_pass(TOption& o, const std::string& command) {
  o.first_pass = true;
  read_parameters(o, command);
  o.first_pass = false;
}

// The first pass may have chosen another target: its macros replace those
// of the default target.
void define_macros_of_chosen_target() {
  set_target_macros(false);
  set_target_macros(true);
  const tsystem sys = target_system.system;
  set_app_type(sys == system_arm_wince || sys == system_i386_wince ? app_gui : app_type);
  define_fixed_macros();
  define_processor_macros();
}

void apply_target_switch_defaults() {
  if (target_has_flag(tf_cld) && !parse_target_switches("CLD", initial_settings.target_switches, true))
    report_internal_error(2013092801);
  if (target_has_flag(tf_x86_far_procs_push_odd_bp) &&
      !parse_target_switches("FARPROCSPUSHODDBP", initial_settings.target_switches, true))
    report_internal_error(2013092801);
}

// The compilers run on another machine than the one they compile for, so the
// external tools default to those of the GNU cross toolchain of the target
// processor ("aarch64-linux-gnu-as", …); -XP and the configuration file
// override it, and an empty -XP asks for the tools of the machine itself.
// The i386 compiler uses the machine's own tools, which handle 32-bit code.
void set_build_cross_tool_prefix() { cross_tool_prefix = build_default_tool_prefix; }

// Cross compiling for Android uses the tools of its toolchain.
void set_android_cross_tool_prefix() {
  const tsystem sys = target_system.system;
  if (host_system.system == sys ||
      !system_is_one_of(sys, {system_arm_android, system_i386_android, system_mipsel_android, system_aarch64_android,
                        system_x86_64_android}))
    return;
  if (sys == system_arm_android)
    cross_tool_prefix = "arm-linux-androideabi-";
  else if (sys == system_i386_android)
    cross_tool_prefix = "i686-linux-android-";
  else
    cross_tool_prefix = std::string(build_cpu_name) + "-linux-android-";
}

void set_embedded_heap_size() {
  if (is_embedded_target(target_system.system)) heap_size = 256;
}

// The configuration file is searched (unless switched off) and read; the
// main source name that it may set is cleared first.
void read_configuration_file(TOption& o) {
  read_config_file = false;
  if (!no_config_file && !config_file_name.empty()) {
    std::string found;
    read_config_file = find_config_file(config_file_name, found);
    config_file_name = found;
  }
  main_source_name.clear();
  if (read_config_file) o.interpret_option_file(config_file_name);
}

// The second pass; without any parameter the help pages are written.
void read_second_pass(TOption& o, const std::string& command) {
  if (command.empty() && !process_has_parameters()) {
    o.write_help_pages();
    stop_options();
  }
  read_parameters(o, command);
}

// Options that contradict each other, or a processor of another build, end
// the run once both passes are done.
void check_combined_options(TOption& o) {
  o.check_option_combinations();
  o.check_processor_parameter();
  if (current_error_count() != 0) stop_options();
}

void require_main_source_name() {
  if (!main_source_name.empty()) return;
  emit_message(option_f_no_source_file_name);
  stop_options();
}

void require_output_exe_dir() {
  if (output_exe_dir.empty() || path_exists_uncached(output_exe_dir, true)) return;
  emit_message1(general_e_path_does_not_exist, output_exe_dir);
  stop_options();
}

// The directories, packages and namespaces of the command line go in front
// of the global lists; the main source directory in front of them all.
void apply_command_line_paths(TOption& o) {
  unit_search_path->extend_from_list(*o.cmdline_unit_dirs, true);
  object_search_path->extend_from_list(*o.cmdline_object_dirs, true);
  include_search_path->extend_from_list(*o.cmdline_include_dirs, true);
  library_search_path->extend_from_list(*o.cmdline_library_dirs, true);
  framework_search_path->extend_from_list(*o.cmdline_framework_dirs, true);
  package_search_path->extend_from_list(*o.cmdline_package_dirs, true);
  for (std::int32_t i = 0; i < o.packages_to_load->item_count(); ++i) {
    TKZHashObject* item = o.packages_to_load->item_at(i);
    if (item != nullptr) add_package_name(item->name_text().view(), true, true);
  }
  apply_namespace_texts(*o.namespace_texts);
  if (!main_source_dir.empty()) unit_search_path->add_one_directory(main_source_dir, true);
}

// The target's unit-path variable (such as LINUXUNITS) is added at the end.
void add_unit_path_from_environment() {
  if (no_config_file) return;
  const char* units = environment_variable_value(target_system.unit_path_variable.view());
  if (units != nullptr && !target_system.unit_path_variable.empty())
    unit_search_path->extend_from_path_text(units, false);
}

// The installation directory and the run-time units of the target in it.
void add_installed_unit_directories() {
  const char* dir = environment_variable_value("KZRDIR");
  kzr_dir = adapt_directory_path(dir != nullptr ? dir : "", false);
  if (kzr_dir.empty()) {
    const std::string local = std::string("/usr/local/lib/kzr/") + version_text;
    kzr_dir = path_exists_uncached(local, true) ? local + "/" : std::string("/usr/lib/kzr/") + version_text + "/";
  }
  if (no_config_file) return;
  const bool short_names = host_system.flags.contains(tf_use_8_3) || target_has_flag(tf_use_8_3);
  const std::string d = short_names ? target_os_name.str() : target_full_name.str();
  if (!path_exists_uncached(kzr_dir + "rtl", true))
    unit_search_path->add_one_directory(kzr_dir + "units/" + d + "/rtl", false);
  else
    unit_search_path->add_one_directory(kzr_dir + "rtl/" + d, false);
}

// The compiler's own directory ends the unit path, after the folder of the
// target's name in it (where a build keeps the library of one compiler
// beside others), and the unit path is searched for objects and libraries
// too.
void complete_search_paths() {
  if (compiler_exe_dir != current_directory_path() &&
      !initial_settings.global_switches.contains(cs_link_on_target)) {
    const std::string target_dir = compiler_exe_dir + target_full_name.str() + "/";
    if (path_exists_uncached(target_dir, true)) unit_search_path->add_one_directory(target_dir, false);
    unit_search_path->add_one_directory(compiler_exe_dir, false);
  }
  append_unit_path_to(*object_search_path);
  append_unit_path_to(*library_search_path);
}

void settle_assembler_and_debug_format(TOption& o) {
  choose_assembler(o);
  o.check_option_combinations();
  if (o.chosen_debug_format != dbg_none && !select_debug_format_by_id(o.chosen_debug_format))
    emit_message(option_w_selected_debug_format_not);
  if (initial_settings.global_switches.contains(cs_asm_leave) && target_assembler.flags.contains(af_outputbinary)) {
    emit_message(option_w_switching_assembler_default_source);
    select_assembler_by_id(target_system.assembler);
    o.check_option_combinations();
  }
}

// Without an internal linker the external one links; -Xi gets the one a
// target offers on request where its description names none.  Debug
// information is not stripped unless it goes to a file of its own.
void settle_link_switches(const TOption& o) {
  tglobalswitches& g = initial_settings.global_switches;
  if (o.internal_linker_given && !g.contains(cs_link_extern) && target_system.internal_linker == ld_none &&
      internal_linker_on_request != nullptr)
    target_system.internal_linker = internal_linker_on_request(target_system);
  if (!g.contains(cs_link_extern) && (target_system.internal_linker == ld_none || g.contains(cs_link_nolink)))
    g.include(cs_link_extern);
  if ((initial_settings.module_switches.contains(cs_debuginfo) ||
       initial_settings.module_switches.contains(cs_profile)) &&
      !g.contains(cs_link_separate_dbg_file))
    g.exclude(cs_link_strip);
}

void settle_processor_defaults(TOption& o) {
  set_default_deployment_versions();
#if defined(QXC_CPU_I386)
  if (target_system.system == system_i386_android) {
    if (!o.cpu_given) initial_settings.cpu_type = cpu_PentiumM;
    if (!o.optimize_cpu_given) initial_settings.optimize_cpu_type = cpu_PentiumM;
    if (!o.fpu_given) initial_settings.fpu_type = fpu_ssse3;
  }
#else
  (void)o;
#endif
  define_processor_macros();
  if (initial_settings.asm_cpu_type == cpu_none) initial_settings.asm_cpu_type = initial_settings.cpu_type;
  if (use_import_sections && (target_system.system == system_i386_Win32 || target_system.system == system_x86_64_win64))
    target_system.flags.exclude(tf_smartlink_sections);
}

// The alignment: the target's, then the smallest for size, then the one of
// the options, each positive field winning.
void settle_link_type_and_alignment(TOption& o) {
  if (!o.link_type_given) set_default_link_type();
  merge_alignment_settings(initial_settings.alignment, target_system.default_alignment);
  if (initial_settings.optimizer_switches.contains(cs_opt_size)) {
    initial_settings.alignment.proc_align = 1;
    initial_settings.alignment.loop_align = 1;
    initial_settings.alignment.jump_align = 1;
  }
  merge_alignment_settings(initial_settings.alignment, o.alignment);
}

void finish_option_reading() {
  free_object(option_object);
  option_object = nullptr;
}

// The conventions whose caller removes the arguments, and those that behave
// like C.
void set_calling_convention_sets() {
  caller_cleanup_conventions = tproccalloptions{pocall_cdecl,   pocall_cppdecl,        pocall_syscall,
                                                pocall_mwpascal, pocall_sysv_abi_cdecl, pocall_ms_abi_cdecl};
  c_like_conventions = tproccalloptions{pocall_cdecl, pocall_cppdecl, pocall_mwpascal, pocall_sysv_abi_cdecl,
                                        pocall_ms_abi_cdecl};
  if (target_has_flag(tf_safecall_clearstack)) {
    caller_cleanup_conventions.include(pocall_safecall);
    c_like_conventions.include(pocall_safecall);
  }
}

void read_arguments_steps(const std::string& command_text) {
  std::string command = command_text;
  TOption& o = start_option_reading();
  take_config_file_name(command);
  read_first_pass(o, command);
  define_macros_of_chosen_target();
  apply_target_switch_defaults();
  set_build_cross_tool_prefix();
  set_android_cross_tool_prefix();
  set_embedded_heap_size();
  read_configuration_file(o);
  read_second_pass(o, command);
  check_combined_options(o);
  define_endianness_macros();
  if (o.logo_requested) o.write_logo();
  require_main_source_name();
  split_main_source_name();
  require_output_exe_dir();
  apply_command_line_paths(o);
  add_unit_path_from_environment();
  add_installed_unit_directories();
  complete_search_paths();
  settle_assembler_and_debug_format(o);
  settle_link_switches(o);
  settle_processor_defaults(o);
  settle_link_type_and_alignment(o);
  define_late_macros();
  finish_option_reading();
  set_calling_convention_sets();
}

}  // namespace

void read_arguments(const std::string& command) {
  try {
    read_arguments_steps(command);
  } catch (...) {
    // Whatever ends the option processing, the option reader goes with it.
    options_finalisation();
    throw;
  }
}

}  // namespace qxc
