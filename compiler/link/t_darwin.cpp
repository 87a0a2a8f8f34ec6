// The Darwin and iOS target unit: the linker (commands, the start-up object
// of each system and deployment version, the option file and object file
// list, the link script and the ld, dsymutil and strip runs), the import
// and export libraries, and the unit's initialisation.
#include "link/t_darwin.h"

#include <cstdio>
#include <string>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/comprsrc.h"
#include "link/cscript.h"
#include "link/t_linux.h"
#include "link/targetdescdarwin.h"

namespace qxc {

namespace {

bool darwin_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

// system_aarch64_darwin is not in this set. darwin_startup_object answers it in branches of its
// own, which name no start-up object at any deployment version, so the version tables below never
// see it.
bool darwin_is_macos_system(tsystem system) {
  return system == system_powerpc_darwin || system == system_i386_darwin || system == system_powerpc64_darwin ||
         system == system_x86_64_darwin;
}

bool darwin_is_simulator(tsystem system) {
  return system == system_i386_iphonesim || system == system_x86_64_iphonesim;
}

bool darwin_is_ios_device(tsystem system) { return system == system_arm_ios || system == system_aarch64_ios; }

// The deployment versions of the link, compared with the fixed texts of
// the start-up table.
std::int32_t macos_version_vs(const char* fixed) { return darwin_compare_version(macos_min_version.str(), fixed); }
std::int32_t ios_version_vs(const char* fixed) { return darwin_compare_version(ios_min_version.str(), fixed); }

// Whether the name reaches ld as the one argument it is.  The option file
// comes to ld through the shell's expansion of `cat`, which splits words
// at blanks and line ends and expands pattern characters; the object file
// list and the exported-symbols file hold one name per line.
bool darwin_option_word(const std::string& name) {
  for (char c : name) {
    // The cast matters where char is signed: a byte of 0x80 or above, as in a UTF-8 name, would
    // otherwise be negative and fall under the blank test. Quotes and dollar signs pass, since the
    // shell does not interpret them again in the result of a command substitution. An empty name
    // passes too, so darwin_add_directories skips empty entries before it asks.
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 127 || c == '*' || c == '?' || c == '[') return false;
  }
  return true;
}

bool darwin_line_word(const std::string& name) {
  // Weaker than darwin_option_word on purpose of the format: in a list with one name per line a
  // blank is part of the name, so "my unit.o" is accepted here and refused there.
  for (char c : name)
    if (c == '\n' || c == '\r') return false;
  return true;
}

// The option and its value, each on a line of its own; false (09037) when
// the value cannot be held.
bool darwin_add_option(TLinkRes& res, const std::string& option, const std::string& value) {
  // The value is judged before either line is added, so a refusal never leaves an option in the
  // file without its value, which would make ld take the next line as that value. The option
  // itself is not checked; callers pass fixed text.
  if (!darwin_option_word(value)) {
    refuse_linker_script_name(value);
    return false;
  }
  res.add(option);
  res.add(value);
  return true;
}

// One line per directory, the prefix in front ("-L", "-F").
bool darwin_add_directories(TLinkRes& res, const TSearchPathList* list, const char* prefix) {
  // A refused directory does not end the walk: the rest are still checked, so one run reports
  // every bad name, and the false result reaches the caller at the end. A null list counts as
  // held.
  bool held = true;
  if (list == nullptr) return held;
  for (const TCmdStrListItem* item = list->first_item(); item != nullptr;
       item = static_cast<const TCmdStrListItem*>(item->next)) {
    if (item->str.empty()) continue;
    if (!darwin_option_word(item->str)) {
      refuse_linker_script_name(item->str);
      held = false;
      continue;
    }
    res.add(prefix + item->str);
  }
  return held;
}

// This text goes on the command line and not into the option file, so it is shell-quoted and a
// path with blanks is acceptable here.
std::string darwin_order_option(const std::string& order_file) {
  return order_file.empty() ? std::string() : "-order_file " + shell_quote_ansistring(order_file);
}

std::string darwin_map_option(const std::string& output_name) {
  return darwin_global_switch(cs_link_map) ? "-map " + shell_quote_ansistring(change_file_ext(output_name, ".map"))
                                           : std::string();
}

std::string darwin_dead_strip_option() {
  // The second option asks ld to keep initialisation and termination routines while unreferenced
  // code is dropped.
  return darwin_global_switch(cs_link_smart) ? "-dead_strip -no_dead_strip_inits_and_terms" : "";
}

// The dSYM tool and its parameter when the debug information goes into a
// separate file; empty otherwise.
void darwin_dsym_tool(tlinkerdarwin& linker, const std::string& output_name, std::string& tool,
                      std::string& parameter) {
  tool.clear();
  parameter.clear();
  const tdbg format = target_debug_format.id;
  // Both results stay empty unless the format is DWARF 2 or 3 and a separate debug file was asked
  // for. Callers take an empty tool as "no dSYM step", so tool and parameter must be set together.
  if ((format != dbg_dwarf2 && format != dbg_dwarf3) || !darwin_global_switch(cs_link_separate_dbg_file)) return;
  tool = linker.find_utility(cross_tool_prefix + "dsymutil");
  parameter = shell_quote_ansistring(output_name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Deployment versions and start-up objects

std::int32_t darwin_compare_version(const std::string& version, const char* fixed) {
  // The natural-order comparison answers 1 for equal versions, both ways
  // round: that pair is the same version.
  shortstring a(version), b(fixed);
  const std::int32_t forward = compare_in_natural_order(a, b);
  if (forward <= 0) return forward;
  shortstring c(fixed), d(version);
  // Only a pair that answers positive in both directions is equal. "10.8" against "10.8" gives 1
  // and 1, hence 0; "10.10" against "10.8" gives a positive value and then a negative one, so the
  // first answer stands. Without the second call a test such as "> 0" would also accept the
  // boundary version itself.
  return compare_in_natural_order(c, d) > 0 ? 0 : forward;
}

std::string darwin_startup_object(bool is_library, bool& no_new_main) {
  no_new_main = false;
  const tsystem system = target_system.system;
  const bool macos = darwin_is_macos_system(system);
  const bool x86_macos = system == system_i386_darwin || system == system_x86_64_darwin;
  if (!is_library) {
    // Profiling is decided before the tables below, so gcrt1.o replaces whatever object they would
    // name. With a macOS version of 10.9 the result is gcrt1.o with no_new_main true; with 10.7 it
    // is gcrt1.o with the flag still false.
    if (current_settings.module_switches.contains(cs_profile)) {
      no_new_main = macos_version_vs("10.8") >= 0;
      return "gcrt1.o";
    }
    if (macos) {
      // The tests run from the newest version down and depend on that order. An x86_64 program for
      // 10.7 passes the first, stops at the second and gets crt1.10.6.o; a PowerPC one for 10.7
      // skips the x86 line and gets crt1.10.5.o; 10.4 gets crt1.o on both.
      if (macos_version_vs("10.8") >= 0) return "";
      if (x86_macos && macos_version_vs("10.6") >= 0) return "crt1.10.6.o";
      return macos_version_vs("10.5") < 0 ? "crt1.o" : "crt1.10.5.o";
    }
    if (system == system_arm_ios) {
      // Versions from 3.1 up to, but not including, 6.0 use crt1.3.1.o; older ones use crt1.o and
      // newer ones need no object.
      if (ios_version_vs("6.0") >= 0) return "";
      return ios_version_vs("3.1") < 0 ? "crt1.o" : "crt1.3.1.o";
    }
    // The simulator's boundary is inclusive at the old end: 8.1 itself still links crt1.o, and 8.2
    // is the first kind of version that links none. The bundle and library branches below draw the
    // line at the same place.
    if (darwin_is_simulator(system)) return ios_version_vs("8.1") > 0 ? "" : "crt1.o";
    if (system == system_aarch64_ios || system == system_aarch64_darwin) return "";
    report_internal_error(2019050709);
  }
  // Only reached for a library, as the program branch above ends in a result or an internal error.
  // A bundle has a two-way choice on macOS: 10.5 takes bundle1.o and 10.6 takes nothing.
  if (app_type == app_bundle) {
    if (macos) return macos_version_vs("10.6") < 0 ? "bundle1.o" : "";
    if (darwin_is_ios_device(system)) return ios_version_vs("3.1") < 0 ? "bundle1.o" : "";
    if (darwin_is_simulator(system)) return ios_version_vs("8.1") <= 0 ? "bundle1.o" : "";
    if (system == system_aarch64_darwin) return "";
    report_internal_error(2019050710);
  }
  if (macos) {
    // A dynamic library has one step more than a bundle: 10.4 gives dylib1.o, 10.5 gives
    // dylib1.10.5.o, and 10.6 or later gives none.
    if (macos_version_vs("10.6") >= 0) return "";
    return macos_version_vs("10.5") < 0 ? "dylib1.o" : "dylib1.10.5.o";
  }
  if (darwin_is_ios_device(system)) return ios_version_vs("3.1") < 0 ? "dylib1.o" : "";
  if (darwin_is_simulator(system)) return ios_version_vs("8.1") <= 0 ? "dylib1.o" : "";
  if (system == system_aarch64_darwin) return "";
  report_internal_error(2019050711);
}

std::string darwin_startup_object_path(bool is_library, bool& no_new_main) {
  const std::string name = darwin_startup_object(is_library, no_new_main);
  // Leaving here keeps "no object" truly empty. Going on would search for an empty name and fall
  // back to the bare directory "/usr/lib/", which would then be handed to ld as an input.
  if (name.empty()) return std::string();
  std::string found;
  if (library_search_path == nullptr || !library_search_path->locate_file(name, false, found))
    found = "/usr/lib/" + name;
  return shell_quote_ansistring(found);
}

std::string darwin_architecture_name() {
  switch (target_system.system) {
    case system_powerpc_darwin:
      return "ppc";
    case system_i386_darwin:
    case system_i386_iphonesim:
      return "i386";
    case system_powerpc64_darwin:
      return "ppc64";
    case system_x86_64_darwin:
    case system_x86_64_iphonesim:
      return "x86_64";
    case system_arm_ios:
      // Only for 32-bit ARM does the name follow the selected processor type; in the other cases
      // the target system alone fixes it.
      return lowercase_ansistring(cpu_type_names[current_settings.cpu_type]);
    case system_aarch64_ios:
    case system_aarch64_darwin:
      return "arm64";
    default:
      report_internal_error(2014121801);
  }
}

// ---------------------------------------------------------------------------
// tlinkerdarwin

void tlinkerdarwin::after_construction() {
  TExternalLinker::after_construction();
  // The extended list serves two readers later: darwin_startup_object_path searches it for the
  // start-up object, and write_response_file turns it into "-L" lines.
  if (!no_default_library_path && library_search_path != nullptr)
    library_search_path->extend_from_path_text_relative(system_root_directory, "=/usr/lib", true);
}

void tlinkerdarwin::set_default_commands() {
  // The first word must be the bare tool name followed by a blank, because make_executable splits
  // there and puts the cross-tool prefix in front of that word. The rest is a template whose "$"
  // names are replaced just before the run.
  exe_commands[0] =
      "ld $PRTOBJ $TARGET $EMUL $OPT $DYNLINK $STATIC $GCSECTIONS $STRIP $MAP $ORDERSYMS -multiply_defined suppress "
      "-L. -o $EXE $CATRES $FILELIST";
  // The output kind is fixed in the template when this method runs, so app_type has to be settled
  // by then; a later change would leave "-dylib" or "-bundle" as it was.
  const char* kind = app_type == app_bundle ? "-bundle" : "-dylib";
  dll_commands[0] = std::string("ld $PRTOBJ $TARGET $EMUL $OPT $GCSECTIONS $MAP $ORDERSYMS -dynamic ") + kind +
                    " -multiply_defined suppress -L. -o $EXE $CATRES $FILELIST";
  // Stripping a library is a command of its own, run after the link by make_shared_library. A
  // program gets "-x" through $STRIP in the ld command instead.
  dll_commands[1] = "strip -x $EXE";
  dynamic_linker.clear();
}

void tlinkerdarwin::set_library_link_order() {
  if (link_library_order == nullptr) return;
  link_library_order->add_entry("gcc", "", 15);
  link_library_order->add_entry("c", "", 50);
}

void tlinkerdarwin::init_startup_settings() { sys_init_unit = "sysinit"; }

bool tlinkerdarwin::write_response_file(bool /*is_library*/) {
  tmodulebase* module = linker_current_module();
  const bool link_order = has_link_order_settings();
  // Reordering has to come before the loop further down, which takes the entries off the front of
  // this list and writes them in the order it finds.
  if (link_order) reorder_entries(*shared_lib_files);

  TLinkRes* res = create<TLinkRes>(output_exe_dir + response_file_name, false);
  bool names_held = true;
  if (!system_root_directory.empty()) names_held &= darwin_add_option(*res, "-syslibroot", system_root_directory);
  res->add("-arch");
  res->add(darwin_architecture_name());
  // At most one deployment version is written; when both are set, the macOS one wins.
  if (!macos_min_version.empty())
    names_held &= darwin_add_option(*res, "-macosx_version_min", macos_min_version.str());
  else if (!ios_min_version.empty())
    names_held &= darwin_add_option(*res, "-iphoneos_version_min", ios_min_version.str());
  // The module's own directories go ahead of the global ones. ld searches "-L" directories in the
  // order given, so a library found in both places comes from the module's path.
  names_held &= darwin_add_directories(*res, linker_module_local_path(module, mlp_library_path), "-L");
  names_held &= darwin_add_directories(*res, library_search_path, "-L");
  names_held &= darwin_add_directories(*res, linker_module_local_path(module, mlp_framework_path), "-F");
  names_held &= darwin_add_directories(*res, framework_search_path, "-F");

  // The objects go to their own list, one name per line as ld reads it.
  file_list_name = unique_file_name("linkfiles") + ".res";
  TLinkRes* file_list = create<TLinkRes>(output_exe_dir + file_list_name, false);
  // take_first empties the list as it is read, here and in the loops for libraries and frameworks,
  // so the names are available to one call only.
  while (!object_files->is_empty()) {
    const std::string name = object_files->take_first();
    if (name.empty()) continue;
    if (!darwin_line_word(name)) {
      refuse_linker_script_name(name);
      names_held = false;
      continue;
    }
    file_list->add(script_fix_file_name(name));
  }
  // A list or option file missing a refused name would link something
  // other than what was asked for: neither is written.
  bool written = names_held && file_list->write_to_file();
  free_object(file_list);

  while (!static_lib_files->is_empty()) {
    const std::string name = static_lib_files->take_first();
    if (!darwin_option_word(name)) {
      refuse_linker_script_name(name);
      names_held = false;
      continue;
    }
    res->add_file_name(name);
  }
  while (!shared_lib_files->is_empty()) {
    const std::string entry = shared_lib_files->take_first();
    if (entry != "c" || link_order) {
      const std::string option = "-l" + shared_library_stem(entry);
      if (!darwin_option_word(option)) {
        refuse_linker_script_name(option);
        names_held = false;
        continue;
      }
      res->add(option);
    }
    if (!link_order) res->add("-lc");
  }
  while (!framework_files->is_empty()) names_held &= darwin_add_option(*res, "-framework", framework_files->take_first());

  // Library and framework names are judged after the object list is already on disk. If a static
  // library is refused at that stage, names_held turns false, the option file is not written, and
  // the next step but one removes the object list again.
  written = written && names_held && res->write_to_file();
  free_object(res);
  if (!written) std::remove((output_exe_dir + file_list_name).c_str());
  return written;
}

bool tlinkerdarwin::run_link_commands(const std::string& program, const std::string& parameters,
                                      const std::string& dsym_tool, const std::string& dsym_parameters,
                                      std::string& script_name) {
  std::string run_program = program;
  std::string run_parameters = parameters;
  // Through a script, so that the shell expands the option file for ld.
  if (!darwin_global_switch(cs_link_nolink)) {
    // The script receives the ld command first and dsymutil second, since dsymutil reads the file
    // ld has just produced. Both then run in the one execute_tool call below.
    TAsmScript* script = create_script_for_type(output_exe_dir + "qxaslink");
    script->add_link_command(program, parameters, "");
    if (!dsym_tool.empty()) script->add_link_command(dsym_tool, dsym_parameters, "");
    // The name is handed back before the write so that the caller can delete the script after a
    // successful link.
    script_name = script->file_name;
    const bool written = script->write_to_file();
    free_object(script);
    if (!written) return false;
    run_program = script_name;
    // A name without a root is anchored to the current directory, because a shell looks up a bare
    // command name in PATH. "qxaslink.sh" becomes "./qxaslink.sh"; a host without a separator
    // character gets '/'.
    if (!is_rooted_path(run_program))
      run_program = std::string(".") + (host_system.dir_sep != 0 ? host_system.dir_sep : '/') + run_program;
    // The parameters are already inside the script, so the script itself is started without any.
    run_parameters.clear();
  }
  bool success = execute_tool(run_program, run_parameters, true, true);
  // In script mode no link script was created, so the dSYM command still has to be issued here. In
  // the other mode it was part of the script, and running it again would repeat the work.
  if (success && !dsym_tool.empty() && darwin_global_switch(cs_link_nolink))
    success = execute_tool(dsym_tool, dsym_parameters, false, true);
  return success;
}

void tlinkerdarwin::delete_link_files(const std::string& order_file, const std::string& script_name) {
  std::remove((output_exe_dir + response_file_name).c_str());
  if (!order_file.empty()) std::remove(order_file.c_str());
  if (!script_name.empty()) std::remove(script_name.c_str());
  // The name is empty when no symbols file was made. Without this test the path would be the
  // output directory alone, and on POSIX systems std::remove also removes an empty directory.
  if (!exported_symbols_file_name.empty()) std::remove((output_exe_dir + exported_symbols_file_name).c_str());
  std::remove((output_exe_dir + file_list_name).c_str());
}

bool tlinkerdarwin::make_executable() {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!darwin_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);

  const std::string static_text = darwin_global_switch(cs_link_staticflag) ? "-static" : "";
  const std::string strip_text = darwin_global_switch(cs_link_strip) ? "-x" : "";
  const std::string dynlink_text = link_shared_dynamically ? " -dynamic" : "";

  // This comes first because it sets file_list_name, which $FILELIST needs below. A refusal also
  // ends the link before a symbol order file is created, so nothing is left to delete.
  if (!write_response_file(false)) return false;
  const std::string order_file = write_symbol_order_file();

  const std::string res_name = output_exe_dir + response_file_name;
  bool no_new_main = false;
  const std::string startup_object = darwin_startup_object_path(false, no_new_main);
  std::string program;
  std::string parameters;
  split_at_first_blank(exe_commands[0].view(), program, parameters);
  // $TARGET and $EMUL are replaced by nothing: the architecture and deployment version reach ld
  // through the option file named by $CATRES. Paths are shell-quoted because this text is a
  // command line.
  parameters = expand_command_template(parameters, {{"$EXE", shell_quote_ansistring(exe_name)},
                                                    {"$OPT", extra_options},
                                                    {"$TARGET", ""},
                                                    {"$EMUL", ""},
                                                    {"$MAP", darwin_map_option(exe_name)},
                                                    {"$CATRES", response_file_argument(res_name)},
                                                    {"$RES", shell_quote_ansistring(res_name)},
                                                    {"$ORDERSYMS", darwin_order_option(order_file)},
                                                    {"$FILELIST", "-filelist " + shell_quote_ansistring(
                                                                                     output_exe_dir + file_list_name)},
                                                    {"$STATIC", static_text},
                                                    {"$STRIP", strip_text},
                                                    {"$GCSECTIONS", darwin_dead_strip_option()},
                                                    {"$DYNLINK", dynlink_text},
                                                    {"$PRTOBJ", startup_object}});
  // The template has no placeholder for this option, so it is added after the expansion, with its
  // own leading blank.
  if (no_new_main) parameters += " -no_new_main";
  program = find_utility(cross_tool_prefix + program);
  std::string dsym_tool, dsym_parameters;
  darwin_dsym_tool(*this, exe_name, dsym_tool, dsym_parameters);

  std::string script_name;
  const bool success = run_link_commands(program, parameters, dsym_tool, dsym_parameters, script_name);
  // The helper files stay after a failed run, and also in script mode, where the recorded commands
  // still need them when they are run later.
  if (success && !darwin_global_switch(cs_link_nolink)) delete_link_files(order_file, script_name);
  return success;
}

bool tlinkerdarwin::make_shared_library() {
  tmodulebase* module = linker_current_module();
  const std::string lib_name = module != nullptr ? module->shared_library_file_name : std::string();
  if (!darwin_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, lib_name);

  if (!write_response_file(true)) return false;
  const std::string order_file = write_symbol_order_file();

  const std::string res_name = output_exe_dir + response_file_name;
  const std::string quoted_lib = shell_quote_ansistring(expand_file_name(lib_name));
  bool no_new_main = false;
  const std::string startup_object = darwin_startup_object_path(true, no_new_main);
  std::string soname = extract_file_name(lib_name);
  if (soname.size() > 80) soname.resize(80);
  std::string program;
  std::string parameters;
  split_at_first_blank(dll_commands[0].view(), program, parameters);
  parameters = expand_command_template(
      parameters, {{"$EXE", quoted_lib},
                   {"$OPT", extra_options},
                   {"$TARGET", ""},
                   {"$EMUL", ""},
                   {"$CATRES", response_file_argument(res_name)},
                   {"$FILELIST", "-filelist " + shell_quote_ansistring(output_exe_dir + file_list_name)},
                   {"$RES", shell_quote_ansistring(res_name)},
                   {"$INIT", "-init KZR_LIB_START"},
                   {"$FINI", "-fini KZR_LIB_EXIT"},
                   {"$GCSECTIONS", darwin_dead_strip_option()},
                   {"$SONAME", "-soname " + shell_quote_ansistring(soname)},
                   {"$MAP", darwin_map_option(lib_name)},
                   {"$ORDERSYMS", darwin_order_option(order_file)},
                   {"$PRTOBJ", startup_object}});
  program = find_utility(cross_tool_prefix + program);
  std::string dsym_tool, dsym_parameters;
  darwin_dsym_tool(*this, lib_name, dsym_tool, dsym_parameters);

  // The names the library exports, one per line.
  exported_symbols_file_name.clear();
  TCmdStrList* exported = exported_symbol_names();
  // With nothing to export, neither the file nor the option is produced, and ld falls back to its
  // default choice of exported symbols.
  if (exported != nullptr && !exported->is_empty()) {
    exported_symbols_file_name = unique_file_name("linksyms") + ".kzr";
    TScript symbols(output_exe_dir + exported_symbols_file_name);
    bool names_held = true;
    while (!exported->is_empty()) {
      const std::string name = exported->take_first();
      if (!darwin_line_word(name)) {
        refuse_linker_script_name(name);
        names_held = false;
        continue;
      }
      symbols.add(name);
    }
    if (!names_held || !symbols.write_to_file()) {
      // The option file, object list and any order file already exist here, so they are removed
      // before giving up. The script name is empty because the link script is made later, in
      // run_link_commands.
      delete_link_files(order_file, "");
      return false;
    }
    parameters += " -exported_symbols_list " + shell_quote_ansistring(output_exe_dir + exported_symbols_file_name);
  }

  std::string script_name;
  bool success = run_link_commands(program, parameters, dsym_tool, dsym_parameters, script_name);

  // Stripping must come after the dSYM step, which run_link_commands has finished by now: dsymutil
  // finds the object files through entries in the library's symbol table. The ld program and
  // parameters are no longer needed, so the variables are reused. If strip fails, the whole link
  // counts as failed and the helper files stay.
  if (success && darwin_global_switch(cs_link_strip)) {
    split_at_first_blank(dll_commands[1].view(), program, parameters);
    parameters = expand_command_template(parameters, {{"$EXE", shell_quote_ansistring(lib_name)}});
    success = execute_tool(find_utility(cross_tool_prefix + program), parameters, false, false);
  }

  if (success && !darwin_global_switch(cs_link_nolink)) delete_link_files(order_file, script_name);
  return success;
}

const TLinker_class tlinkerdarwin_record{tlinkerdarwin::static_class(),
                                         []() -> TLinker* { return create<tlinkerdarwin>(); }};

// ---------------------------------------------------------------------------
// Import and export libraries

void timportlibdarwin::generate_import_data() {}

const timportlib_class timportlibdarwin_record{timportlibdarwin::static_class(),
                                               []() -> timportlib* { return create<timportlibdarwin>(); }};

namespace {

// A pointer to the routine in a section of the given kind, which the
// loader calls through.
void darwin_add_routine_pointer(TAsmList* list, TAsmSectiontype kind, const std::string& name) {
  if (list == nullptr) return;
  append_section_with_alignment(list, kind, shortstring(), 8, secorder_default);
  // What is stored is the routine's address by symbol name, not a call, so the routine may be
  // defined in another object and is resolved by the linker.
  list->append_item(tai_const::new_address_of_named_symbol(shortstring(name), 0));
}

}  // namespace

// The pointer makes the start routine run without help from a start-up object, which matters since
// darwin_startup_object names none for newer deployment versions.
void texportlibdarwin::set_library_init_routine(TAsmList* list, const std::string& name) {
  darwin_add_routine_pointer(list, sec_init_func, name);
}

void texportlibdarwin::set_library_exit_routine(TAsmList* list, const std::string& name) {
  darwin_add_routine_pointer(list, sec_term_func, name);
}

const texportlib_class texportlibdarwin_record{texportlibdarwin::static_class(),
                                               []() -> texportlib* { return create<texportlibdarwin>(); }};

// ---------------------------------------------------------------------------
// Initialisation

void t_darwin_initialisation() {
  register_linker_class(ld_darwin, &tlinkerdarwin_record);
  // The three registrations share the system taken from one description, so a target cannot end up
  // in the registry without its import and export classes.
  const auto add = [](const tsysteminfo& description) {
    register_import_library_class(description.system, &timportlibdarwin_record);
    register_export_library_class(description.system, &texportlibdarwin_record);
    add_target_to_registry(description);
  };
  // The choice is made at compile time, and a build registers only the systems of its branch. This
  // is not a template, so the discarded branches are still checked, and each description named
  // here must be declared in every build.
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    add(system_aarch64_ios_info);
    add(system_aarch64_darwin_info);
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    add(system_i386_darwin_info);
    add(system_i386_iphonesim_info);
  } else {
    add(system_powerpc64_darwin_info);
  }
  // Both resource handlers are registered whichever processor branch was taken.
  add_resource_handler_to_registry(res_macho_info, &TWinLikeResourceFile_record);
  add_resource_handler_to_registry(res_ext_info, &TWinLikeResourceFile_record);
}

}  // namespace qxc
