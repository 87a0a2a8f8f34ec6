// The AIX target unit: the GNU and native linkers (commands, the response
// file, the link script that runs them), the library archive, the export
// list, the import and export libraries, and the unit's initialisation.
#include "cpu/powerpc64/t_aix.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cpu/powerpc64/targetdescaix.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "link/comprsrc.h"
#include "link/cscript.h"
#include "link/export.h"
#include "link/t_linux.h"

namespace qxc {

namespace {

// Builds the input files and command lines for linking 64-bit AIX programs and libraries and runs
// them, directly or through a generated script. after_construction and set_default_commands
// prepare the search path, the command templates, the start-up object and use_gnu_ld, on which the
// later steps depend, so they come before make_executable and make_shared_library. Both of these
// write the response file, expand a template and pass the resulting steps to aix_run_link_steps.
// Writing the response file empties the object and library lists, so it can be done once for each
// filling of them. Temporary files are removed after a successful link that was really run.
bool aix_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }
bool aix_module_switch(tmoduleswitch s) { return current_settings.module_switches.contains(s); }

// The object a shared library is linked into before it goes into the archive.
const char* const aix_shared_object = "shr_64.o";
// The list of the names a library exports, in the output directory.
const char* const aix_export_file = "linksyms.kzr";

bool aix_file_exists(const std::string& name) {
  // With an error code passed in, a failed look-up gives false instead of an exception, so an
  // unreadable path counts as no file.
  std::error_code ignored;
  return std::filesystem::is_regular_file(name, ignored);
}

// A name fits on one line of a plain response file or the export list,
// which the shell and the linker split at line ends.
bool aix_line_word(const std::string& name) {
  for (char c : name)
    if (c == '\n' || c == '\r') return false;
  return true;
}

// One step of a link: a command, or a file to delete when it is not a command.
struct aix_link_step {
  // An empty program marks a deletion, which reads delete_name; a command reads the other two
  // fields.
  std::string program;
  std::string parameters;
  std::string delete_name;
};

// Runs the steps: each one itself (commands through the shell) when only
// scripting or when the host's shell has no back-quotes, else from the link
// script "qxaslink" in the output directory, whose name is returned.
bool aix_run_link_steps(TLinkerAIX& linker, const std::vector<aix_link_step>& steps, const std::string& output_name,
                        std::string& script_name) {
  script_name.clear();
  if (aix_global_switch(cs_link_nolink) || host_system.flags.contains(tf_no_backquote_support)) {
    for (const aix_link_step& step : steps) {
      if (step.program.empty()) {
        // When only scripting, the deletion has to go into the script between the commands around
        // it. Deleting at once would remove the file now although the link runs later.
        if (!aix_global_switch(cs_link_nolink))
          std::remove(step.delete_name.c_str());
        else if (asm_link_script != nullptr)
          asm_link_script->add_delete_file(step.delete_name);
      } else if (!linker.execute_tool(step.program, step.parameters, true, true)) {
        // The first failing command ends the sequence, so a failed ld is not followed by the
        // deletion of the old library or by ar.
        return false;
      }
    }
    return true;
  }

  TAsmScript* script = create_script_for_type(output_exe_dir + "qxaslink");
  for (const aix_link_step& step : steps) {
    if (step.program.empty())
      script->add_delete_file(step.delete_name);
    else
      script->add_link_command(step.program, step.parameters, output_name);
  }
  // Copied out before the script object is freed. The caller needs the name to delete the script
  // after a successful run.
  script_name = script->file_name;
  const bool written = script->write_to_file();
  free_object(script);
  if (!written) return false;
  std::string run = script_name;
  // A shell looks a bare name up in its search path and not in the current directory, so
  // "qxaslink" is run as "./qxaslink". The separator is that of the system on which the script
  // will run, with "/" when that system's description has none.
  if (!is_rooted_path(run)) {
    const char separator = aix_global_switch(cs_link_on_target) ? target_system.dir_sep : host_system.dir_sep;
    run = std::string(".") + (separator != 0 ? separator : '/') + run;
  }
  return linker.execute_tool(run, "", true, true);
}

}  // namespace

bool host_is_aix() { return host_system.system == system_powerpc_aix || host_system.system == system_powerpc64_aix; }

void TLinkerAIX::after_construction() {
  TExternalLinker::after_construction();
  // Nothing is added when the user has switched the default directories off or when there is no
  // list to extend.
  if (no_default_library_path || library_search_path == nullptr) return;
  library_search_path->extend_from_path_text_relative(
      system_root_directory,
      aix_module_switch(cs_profile) ? "=/usr/lib/profiled;=/usr/X11R6/lib;=/opt/freeware/lib"
                                    : "=/usr/lib;=/usr/X11R6/lib;=/opt/freeware/lib",
      true);
}

void TLinkerAIX::set_default_commands() {
  // The first word is cut off and turned into a program name by resolve_program; the other "$"
  // words are replaced when the link starts. -bpT and -bpD set the start addresses of text and
  // data, and -b64 selects 64-bit objects.
  exe_commands[0] = "$LDBIN -bpT:0x10000000 -bpD:0x20000000 -btextro $OPT $STRIP -L. -o $EXE $CATRES -b64";
  dll_commands[0] =
      "$LDBIN -bpT:0x10000000 -bpD:0x20000000 -btextro $OPT $INITFINI $STRIP -G -L. -o $EXE $CATRES -b64";
  if (aix_module_switch(cs_debuginfo)) {
    const char* const debug_library = " -lg -bexport:/usr/lib/libg.exp";
    // Appended behind $CATRES, so that the library follows the objects that refer to it on the
    // command line.
    exe_commands[0].append(debug_library);
    dll_commands[0].append(debug_library);
  }
  // The system root comes from the user and is kept whole.
  startup_object = system_root_directory + (aix_module_switch(cs_profile) ? "/lib/gcrt0_64.o" : "/lib/crt0_64.o");
  // The switch alone is not enough: the native linker also needs an AIX system to run on.
  // Cross-linking from another host with cs_link_native but without cs_link_on_target therefore
  // stays with GNU ld.
  use_gnu_ld = !(aix_global_switch(cs_link_native) && (aix_global_switch(cs_link_on_target) || host_is_aix()));
}

std::string TLinkerAIX::resolve_program(const std::string& word) {
  std::string name = word;
  // On an AIX host plain "ld" is the system linker, so GNU ld has to be asked for as "gld". On
  // other hosts both choices use "ld" behind the cross-tool prefix. A word other than $LDBIN keeps
  // its own name.
  if (upcase_ansistring(word) == "$LDBIN") name = use_gnu_ld && host_is_aix() ? "gld" : "ld";
  return find_utility(cross_tool_prefix + name);
}

std::string TLinkerAIX::response_argument() {
  const std::string path = output_exe_dir + response_file_name;
  // GNU ld reads its linker script by name; only the native linker takes
  // the response file's lines as its arguments, through the shell.
  if (!use_gnu_ld && (aix_global_switch(cs_link_on_target) || host_is_aix())) return response_file_argument(path);
  return shell_quote_ansistring(path);
}

bool TLinkerAIX::write_gnu_script(TLinkRes& res) {
  // The results are joined with &=, which evaluates its right side even after a failure. One
  // refused name thus does not stop the walk: the remaining names are still checked and the lists
  // are still emptied.
  bool held = add_search_dir_lines(res, linker_module_local_path(linker_current_module(), mlp_library_path));
  held &= add_search_dir_lines(res, library_search_path);
  // The parenthesis stays open here. write_response_file closes it after adding the compiler
  // support libraries, so these become part of the same INPUT list.
  res.add("INPUT(");
  held &= add_linker_script_file(res, find_object_file(startup_object, "", false));
  while (!object_files->is_empty()) held &= add_linker_script_file(res, object_files->take_first());
  while (!static_lib_files->is_empty()) held &= add_linker_script_file(res, static_lib_files->take_first());
  while (!shared_lib_files->is_empty())
    held &= add_linker_script_library(res, shared_library_stem(shared_lib_files->take_first()));
  return held;
}

bool TLinkerAIX::write_native_arguments(TLinkRes& res) {
  bool held = true;
  // Each line becomes one argument of the linker.
  const auto add_checked = [&](const std::string& text, bool is_file) {
    // An empty text would become an empty line without an argument; it is dropped without counting
    // as a failure.
    if (text.empty()) return;
    // A name with a line break would be split into two arguments. It is reported and skipped, and
    // the walk goes on, so that further bad names are reported in the same run.
    if (!aix_line_word(text)) {
      refuse_linker_script_name(text);
      held = false;
      return;
    }
    if (is_file)
      res.add_file_name(text);
    else
      res.add_line(text);
  };
  const TSearchPathList* const search_paths[] = {linker_module_local_path(linker_current_module(), mlp_library_path),
                                                 library_search_path};
  // The module's own directories come first because the linker searches -L directories in the
  // order given.
  for (const TSearchPathList* list : search_paths) {
    if (list == nullptr) continue;
    for (const TCmdStrListItem* item = list->first_item(); item != nullptr;
         item = static_cast<const TCmdStrListItem*>(item->next))
      if (!item->str.empty()) add_checked("-L" + item->str, false);
  }
  add_checked(find_object_file(startup_object, "", false), true);
  while (!object_files->is_empty()) add_checked(object_files->take_first(), true);
  while (!static_lib_files->is_empty()) add_checked(static_lib_files->take_first(), true);
  while (!shared_lib_files->is_empty()) add_checked("-l" + shared_library_stem(shared_lib_files->take_first()), false);
  return held;
}

bool TLinkerAIX::write_response_file() {
  TLinkRes* res = create<TLinkRes>(output_exe_dir + response_file_name, use_gnu_ld);
  bool held = use_gnu_ld ? write_gnu_script(*res) : write_native_arguments(*res);
  if (aix_global_switch(cs_link_staticflag)) {
    res->add("-lgcc");
    std::string found;
    // Not every installation has this library, and naming a missing one would fail the link, so it
    // is added only when the search path holds it.
    if (library_search_path != nullptr && library_search_path->locate_file("libgcc_eh.a", false, found))
      res->add("-lgcc_eh");
  }
  // Closes the INPUT list that write_gnu_script opened; the native argument list has no such
  // bracket.
  if (use_gnu_ld) res->add(")");
  // After a refused name the file is not written at all, since a list with a gap would link the
  // wrong program. The object is freed in both cases.
  const bool written = held && res->write_to_file();
  free_object(res);
  return written;
}

bool TLinkerAIX::make_executable() {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!aix_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);

  // Stripping is suppressed when the debug information is to go into a separate file, which has to
  // be taken from an unstripped executable.
  std::string strip_text =
      aix_global_switch(cs_link_strip) && !aix_global_switch(cs_link_separate_dbg_file) ? "-s" : "";
  if (aix_global_switch(cs_link_map)) strip_text = "-bmap:" + shell_quote_ansistring(change_file_ext(exe_name, ".map"));

  if (!write_response_file()) return false;

  std::string program;
  std::string parameters;
  split_at_first_blank(exe_commands[0].view(), program, parameters);
  program = resolve_program(program);
  // File names are quoted one by one, whereas extra_options goes in as it stands because it may
  // hold several options that the shell must separate.
  parameters = expand_command_template(parameters, {{"$EXE", shell_quote_ansistring(exe_name)},
                                                    {"$OPT", extra_options},
                                                    {"$CATRES", response_argument()},
                                                    {"$STRIP", strip_text}});
  if (has_exports) parameters += " -E";
  if (!system_root_directory.empty()) parameters += " --sysroot=" + shell_quote_ansistring(system_root_directory);

  std::string script_name;
  const bool success = aix_run_link_steps(*this, {{program, parameters, ""}}, exe_name, script_name);
  // After a failed link the response file and the script stay for inspection, and when only
  // scripting they are still needed by the later run.
  if (success && !aix_global_switch(cs_link_nolink)) {
    std::remove((output_exe_dir + response_file_name).c_str());
    // The name is empty when the steps were run one by one, as no script was written then.
    if (!script_name.empty()) std::remove(script_name.c_str());
  }
  return success;
}

bool TLinkerAIX::make_shared_library() {
  tmodulebase* module = linker_current_module();
  const std::string lib_name = module != nullptr ? module->shared_library_file_name : std::string();
  if (!aix_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, lib_name);
  if (!write_response_file()) return false;

  // The routine names as the linker knows them: "$" becomes ".".
  const auto routine_name = [](const shortstring& name) {
    std::string text = name.str();
    for (char& c : text)
      if (c == '$') c = '.';
    return shell_quote_ansistring(text);
  };
  const shortstring no_name;
  const texportlib* exports = active_export_library;
  // The linker takes the initialisation routine first and the termination routine second,
  // separated by a colon. Without an active export library both names are empty.
  const std::string initfini_text = "-binitfini:" + routine_name(exports ? exports->init_routine_name : no_name) +
                                    ":" + routine_name(exports ? exports->exit_routine_name : no_name);
  const std::string strip_text = aix_global_switch(cs_link_strip) ? "-s" : "";

  std::string program;
  std::string parameters;
  split_at_first_blank(dll_commands[0].view(), program, parameters);
  program = resolve_program(program);
  // Here $EXE is the shared object "shr_64.o" in the current directory, not the library; lib_name
  // comes into play in the archive step.
  parameters = expand_command_template(parameters, {{"$EXE", shell_quote_ansistring(aix_shared_object)},
                                                    {"$OPT", extra_options},
                                                    {"$CATRES", response_argument()},
                                                    {"$INITFINI", initfini_text},
                                                    {"$STRIP", strip_text}});

  const std::string export_file = output_exe_dir + aix_export_file;
  bool wrote_exports = false;
  TCmdStrList* exported = exported_symbol_names();
  if (exported != nullptr && !exported->is_empty()) {
    TScript symbols(export_file);
    bool held = true;
    // Taking the names empties the list. A name with a line break would count as two exports; it
    // is reported, the loop goes on to find others, and the function then returns before anything
    // is linked.
    while (!exported->is_empty()) {
      const std::string name = exported->take_first();
      if (!aix_line_word(name)) {
        refuse_linker_script_name(name);
        held = false;
        continue;
      }
      symbols.add(name);
    }
    if (!held || !symbols.write_to_file()) return false;
    wrote_exports = true;
    // Added after the expansion because the option may appear only when an export file was
    // written.
    parameters += " -bE:" + shell_quote_ansistring(export_file);
  }

  std::vector<aix_link_step> steps = {{program, parameters, ""}};
  // ar adds to an archive that exists.
  if (aix_file_exists(lib_name)) steps.push_back({"", "", lib_name});
  // -X32_64 makes ar accept 64-bit objects as well as 32-bit ones; without it the AIX ar works on
  // 32-bit objects by default.
  steps.push_back({find_utility(cross_tool_prefix + "ar"),
                   " -X32_64 -q " + shell_quote_ansistring(lib_name) + " " + aix_shared_object, ""});

  std::string script_name;
  const bool success = aix_run_link_steps(*this, steps, lib_name, script_name);
  if (success && !aix_global_switch(cs_link_nolink)) {
    // The object is a member of the archive by now, so the loose copy is no longer needed.
    std::remove(aix_shared_object);
    std::remove((output_exe_dir + response_file_name).c_str());
    if (wrote_exports) std::remove(export_file.c_str());
    if (!script_name.empty()) std::remove(script_name.c_str());
  }
  return success;
}

const TLinker_class TLinkerAIX_record{TLinkerAIX::static_class(), []() -> TLinker* { return create<TLinkerAIX>(); }};

void timportlibaix::generate_import_data() { link_imported_libraries_as_shared(); }

const timportlib_class timportlibaix_record{timportlibaix::static_class(),
                                            []() -> timportlib* { return create<timportlibaix>(); }};

const texportlib_class texportlibaix_record{texportlibaix::static_class(),
                                            []() -> texportlib* { return create<texportlibaix>(); }};

const tresinfo res_xcoff_info{res_xcoff, "vivovi", "-o $OBJ -a $ARCH -of xcoff $DBG", "windres",
                              "--include $INC -O res -D KZR -o $RES $RC", {}, nullptr};

// The records are registered by address and are objects of static lifetime, so the registries can
// refer to them until the program ends.
void t_aix_initialisation() {
  register_linker_class(ld_aix, &TLinkerAIX_record);
  register_import_library_class(system_powerpc64_aix, &timportlibaix_record);
  register_export_library_class(system_powerpc64_aix, &texportlibaix_record);
  add_target_to_registry(system_powerpc64_aix_info);
  add_resource_handler_to_registry(res_xcoff_info, &TWinLikeResourceFile_record);
}

}  // namespace qxc
