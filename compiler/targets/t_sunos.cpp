// The Solaris target unit: the GNU and native linkers (commands, the
// linker script or the collected command-line inputs, the ld and strip
// runs), the import and export libraries, and the unit's initialisation.
#include "targets/t_sunos.h"

#include <cstdio>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "link/comprsrc.h"
#include "link/cscript.h"
#include "link/export.h"
#include "link/t_linux.h"
#include "targets/targetdescsolaris.h"

namespace qxc {

namespace {

// Reads the settings in force at the moment of the call. use_gnu_ld differs: it is taken from the
// initial settings when the linker object is constructed.
bool sunos_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }
bool sunos_module_switch(tmoduleswitch s) { return current_settings.module_switches.contains(s); }

// Goes into $EMUL for gld only; the native linker's templates have no such placeholder.
const char* const sunos_emulation = "-m elf_i386_sol2";

// Both start-up halves of the C library, "crti.o" and "crtn.o", found on
// the library search path; neither when one of them is missing, since the
// one would open or close the .init and .fini code without the other.
bool sunos_find_crt_pair(std::string& crti, std::string& crtn) {
  // The search stops at the first miss. If only "crtn.o" is missing, crti may already hold a path,
  // so callers must go by the result and not by whether the strings are empty.
  return library_search_path != nullptr && library_search_path->locate_file("crti.o", false, crti) &&
         library_search_path->locate_file("crtn.o", false, crtn);
}

// A name on the native linker's command line: one that could be read as an
// option is taken from the current directory; quoted for the shell.
std::string sunos_native_file_argument(const std::string& name) {
  // An empty name counts as starting with a dot and therefore gets no "./" in front. "-x.o"
  // becomes "./-x.o"; "1.o" becomes "./1.o", which is still the same file.
  const char first = name.empty() ? '.' : name[0];
  const bool plain_start =
      first == '.' || first == '/' || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  return shell_quote_ansistring(plain_start ? name : "./" + name);
}

// The parameters without leading and trailing blanks and control characters.
std::string sunos_trimmed(const std::string& text) {
  // first and last bound a half-open range. For two blanks, "-o a" and one blank, first ends at 2
  // and last at 6, which leaves the four characters "-o a". A text of blanks alone ends with first
  // equal to last and gives an empty string. The casts to unsigned char matter: where char is
  // signed, bytes above 127 would compare as negative and be cut off like blanks.
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

}  // namespace

// A collector can be left over when write_inputs fails on the native path, since the link then
// returns before take_native_input_text frees it.
tlinkersolaris::~tlinkersolaris() { free_object(native_inputs); }

void tlinkersolaris::after_construction() {
  TExternalLinker::after_construction();
  // Set before the early return below, so the choice of linker holds even when no default library
  // directories are added.
  use_gnu_ld = !initial_settings.global_switches.contains(cs_link_native);
  if (no_default_library_path || library_search_path == nullptr) return;
  library_search_path->extend_from_path_text_relative(system_root_directory,
                                                      "=/lib;=/usr/lib;=/usr/X11R6/lib;=/opt/sfw/lib", true);
}

void tlinkersolaris::set_default_commands() {
  // The callers pick templates by fixed index: for programs 0 is gld and 1 the native ld; for
  // libraries 0 is gld, 1 the strip run and 2 the native ld. gld gets its inputs as a script
  // through $RES, the native ld as plain arguments through $RESDATA.
  exe_commands[0] = "gld $EMUL$OPT $DYNLINK $STATIC $STRIP -L. -o $EXE $RES";
  exe_commands[1] = "ld $OPT $DYNLINK $STATIC $STRIP -L . -o $EXE $RESDATA $REDIRECT";
  dll_commands[0] = "gld $EMUL$OPT $INITFINI -shared -L. $MAP -o $EXE $RES";
  dll_commands[1] = "gstrip --strip-unneeded $EXE";
  // The native ld reads a mapfile after -M, here the version file that collect_native_inputs
  // writes. Its link map is asked for with -m, which arrives through $MAP.
  dll_commands[2] = "ld $OPT $INITFINI -M $VERSIONFILE $MAP -G -Bdynamic -L. -o $EXE $RESDATA $REDIRECT";
  dynamic_linker.clear();
}

// The C library has to be added before either writer runs, because the writers empty the library
// list as they go. Object files are taken out of their list too, so one call serves one link; a
// second call would no longer see them.
bool tlinkersolaris::write_inputs(bool is_library) {
  // Every program links the C library; with profiling also its counters.
  if (sunos_module_switch(cs_profile)) {
    add_shared_library("gmon");
    add_shared_library("c");
  } else if (shared_lib_files->find_string("c") == nullptr) {
    add_shared_library("c");
  }
  // The C library is among the shared libraries now, so its start-up
  // halves are linked as a pair.
  return use_gnu_ld ? write_gnu_script(is_library) : collect_native_inputs(is_library);
}

// The order of the script is the order of the link: crti, the objects, the static libraries, the
// shared libraries, then crtn. The start-up files enclose everything else because crti opens the
// .init and .fini code and crtn closes it.
bool tlinkersolaris::write_gnu_script(bool is_library) {
  tmodulebase* module = linker_current_module();
  std::string crti;
  std::string crtn;
  const bool crt_pair = sunos_find_crt_pair(crti, crtn);
  TLinkRes* script = create<TLinkRes>(output_exe_dir + response_file_name, true);
  // names_held gathers the result of every step. The &= below always evaluates its right side, so
  // after one failure the remaining names are still taken from their lists and control still
  // reaches the point where the script is freed.
  bool names_held = add_search_dir_lines(*script, linker_module_local_path(module, mlp_library_path));
  names_held &= add_search_dir_lines(*script, library_search_path);

  if (is_library) {
    script->add("VERSION");
    script->add("{ DEFAULT");
    names_held &= add_version_node_lines(*script);
    script->add("}");
  }

  script->add("INPUT(");
  if (crt_pair) names_held &= add_linker_script_file(*script, crti);
  while (!object_files->is_empty()) names_held &= add_linker_script_file(*script, object_files->take_first());
  script->add(")");

  names_held &= add_static_library_group(*script, *static_lib_files);

  if (!shared_lib_files->is_empty()) {
    script->add("INPUT(");
    while (!shared_lib_files->is_empty()) {
      const std::string entry = shared_lib_files->take_first();
      // The entry "c" is already a bare library name and is passed on unchanged; other entries are
      // first reduced to their stem.
      names_held &= add_linker_script_library(*script, entry == "c" ? entry : shared_library_stem(entry));
    }
    // The C library (always among the libraries) once more after every
    // library that may need it.
    script->add("-lc");
    if (sunos_global_switch(cs_link_staticflag)) script->add("-lgcc");
    script->add(")");
  }

  if (crt_pair) {
    script->add("INPUT(");
    names_held &= add_linker_script_file(*script, crtn);
    script->add(")");
  }

  // After a name that could not be held, no script is written at all, so the linker never runs on
  // an incomplete one. The script object is freed either way.
  const bool written = names_held && script->write_to_file();
  free_object(script);
  return written;
}

// The native counterpart of write_gnu_script. It keeps the same order of inputs but collects them
// as command-line arguments, which take_native_input_text later joins.
bool tlinkersolaris::collect_native_inputs(bool is_library) {
  tmodulebase* module = linker_current_module();
  std::string crti;
  std::string crtn;
  const bool crt_pair = sunos_find_crt_pair(crti, crtn);
  // Drops a collector left behind by an earlier link that failed before its inputs were used.
  free_object(native_inputs);
  // The added "2" keeps this name apart from the version file below, which uses the plain
  // response-file name.
  native_inputs = create<TLinkRes>(output_exe_dir + response_file_name + "2", false);
  const auto search_dirs = [&](const TSearchPathList* list) {
    // A module may have no local path list, and the global search path may be null as well; either
    // one then adds nothing.
    if (list == nullptr) return;
    for (const TCmdStrListItem* item = list->first_item(); item != nullptr;
         item = static_cast<const TCmdStrListItem*>(item->next))
      if (!item->str.empty()) native_inputs->add("-L " + shell_quote_ansistring(item->str));
  };
  search_dirs(linker_module_local_path(module, mlp_library_path));
  search_dirs(library_search_path);

  bool written = true;
  if (is_library) {
    TLinkRes* version_file = create<TLinkRes>(output_exe_dir + response_file_name, false);
    // The version file is written only if all its lines could be added. This is the one step that
    // can make the method return false; for a program it returns true.
    written = add_version_node_lines(*version_file) && version_file->write_to_file();
    free_object(version_file);
  }

  if (crt_pair) native_inputs->add(sunos_native_file_argument(crti));
  while (!object_files->is_empty()) {
    const std::string name = object_files->take_first();
    if (!name.empty()) native_inputs->add(sunos_native_file_argument(name));
  }

  if (!static_lib_files->is_empty()) {
    native_inputs->add("-(");
    while (!static_lib_files->is_empty())
      native_inputs->add(sunos_native_file_argument(static_lib_files->take_first()));
    native_inputs->add("-)");
  }

  // Entries "c" are only noted here and become a single "-lc" after the other libraries, so that
  // references from those to the C library can still be resolved. The list "c", "m" thus gives the
  // argument for "m" first and "-lc" after it.
  bool link_libc = false;
  while (!shared_lib_files->is_empty()) {
    const std::string entry = shared_lib_files->take_first();
    if (entry == "c")
      link_libc = true;
    else
      native_inputs->add(shell_quote_ansistring("-l" + shared_library_stem(entry)));
  }
  if (link_libc) native_inputs->add("-lc");
  if (sunos_global_switch(cs_link_staticflag)) native_inputs->add("-lgcc");
  if (crt_pair) native_inputs->add(sunos_native_file_argument(crtn));
  return written;
}

// The entries "-lm" and "-lc" give " -lm -lc". With gld nothing was collected, so the text is
// empty and callers need not ask which linker is in use. Taking the text frees the collector, so a
// second call returns an empty string.
std::string tlinkersolaris::take_native_input_text() {
  std::string text;
  if (native_inputs == nullptr) return text;
  for (const TCmdStrListItem* item = native_inputs->lines->first_item(); item != nullptr;
       item = static_cast<const TCmdStrListItem*>(item->next))
    text += " " + item->str;
  free_and_nil(native_inputs);
  return text;
}

// The command is split at its first blank: "gld -o a b" gives the program "gld" and the parameters
// "-o a b". A program that is not an absolute path gets the cross-tool prefix before it is looked
// up. Trimming removes the blanks that empty placeholders leave at the ends, such as the one
// before an unused $REDIRECT.
bool tlinkersolaris::run_link_command(const std::string& command, bool through_shell) {
  std::string program;
  std::string parameters;
  split_at_first_blank(command, program, parameters);
  if (program.empty() || program[0] != '/') program = find_utility(cross_tool_prefix + program);
  return execute_tool(program, sunos_trimmed(parameters), true, through_shell);
}

// The option texts are built first, then the inputs are written, and only then is the command
// expanded, because on the native path its $RESDATA comes from what write_inputs collected.
bool tlinkersolaris::make_executable() {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!sunos_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);

  const std::string static_text = sunos_global_switch(cs_link_staticflag) ? "-Bstatic" : "";
  std::string strip_text = sunos_global_switch(cs_link_strip) ? "-s" : "";
  std::string redirect_text;
  if (sunos_global_switch(cs_link_map)) {
    const std::string map_name = shell_quote_ansistring(change_file_ext(exe_name, ".map"));
    if (use_gnu_ld) {
      // The map joins the strip option rather than replacing it.
      strip_text = strip_text.empty() ? "-Map " + map_name : strip_text + " -Map " + map_name;
    } else {
      strip_text = "-m";
      // The native linker prints its map to standard output, so a redirect has to catch it in the
      // file. A non-empty redirect_text is also what sends the command through a shell below.
      redirect_text = " > " + map_name;
    }
  }
  std::string dynlink_text;
  if (sunos_module_switch(cs_profile)) dynlink_text = "-dynamic-linker=" + dynamic_linker;
  if (!runtime_library_path.empty()) dynlink_text += (use_gnu_ld ? " --rpath-link " : " -R ") + runtime_library_path;

  // Failure here ends the link before any tool is started.
  if (!write_inputs(false)) return false;

  const std::string script_name = output_exe_dir + response_file_name;
  const std::string input_text = take_native_input_text();
  const std::string command =
      expand_command_template((use_gnu_ld ? exe_commands[0] : exe_commands[1]).view(),
                              {{"$EXE", shell_quote_ansistring(exe_name)},
                               {"$OPT", extra_options},
                               {"$RES", use_gnu_ld ? shell_quote_ansistring(script_name) : std::string()},
                               {"$EMUL", use_gnu_ld ? sunos_emulation : ""},
                               {"$RESDATA", input_text},
                               {"$STATIC", static_text},
                               {"$STRIP", strip_text},
                               {"$REDIRECT", redirect_text},
                               {"$DYNLINK", dynlink_text}});
  const bool success = run_link_command(command, !redirect_text.empty());
  // Only gld leaves a script on disk for a program. It is kept after a failed link, and also with
  // cs_link_nolink, where the linker has yet to read it.
  if (success && use_gnu_ld && !sunos_global_switch(cs_link_nolink)) std::remove(script_name.c_str());
  return success;
}

bool tlinkersolaris::make_shared_library() {
  tmodulebase* module = linker_current_module();
  const std::string lib_name = module != nullptr ? module->shared_library_file_name : std::string();
  if (!sunos_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, lib_name);
  if (!write_inputs(true)) return false;

  std::string map_text;
  std::string redirect_text;
  if (sunos_global_switch(cs_link_map) && module != nullptr) {
    const std::string map_name = shell_quote_ansistring(change_file_ext(module->executable_file_name, ".map"));
    if (use_gnu_ld) {
      map_text = "-Map " + map_name;
    } else {
      map_text = "-m";
      redirect_text = " > " + map_name;
    }
  }

  // The routine names go through a shell when scripting or redirecting.
  const bool quote_names = sunos_global_switch(cs_link_nolink) || !redirect_text.empty();
  // Without a shell nothing would strip the quotes, and they would become part of the routine name
  // the linker looks for. With a shell they keep characters such as "$" in a name from being
  // expanded.
  const auto routine_name = [&](const shortstring& name) { return quote_names ? "'" + name.str() + "'" : name.str(); };
  // Without an active export library both routine names are empty.
  const shortstring init_name =
      active_export_library != nullptr ? active_export_library->init_routine_name : shortstring();
  const shortstring exit_name =
      active_export_library != nullptr ? active_export_library->exit_routine_name : shortstring();
  // For routines INIT and FINI, gld gets "-init INIT -fini FINI" and the native ld "-z
  // initarray=INIT -z finiarray=FINI". The exit part is left out when there is no exit routine.
  std::string initfini_text;
  if (use_gnu_ld) {
    initfini_text = "-init " + routine_name(init_name);
    if (!exit_name.empty()) initfini_text += " -fini " + routine_name(exit_name);
  } else {
    initfini_text = "-z initarray=" + routine_name(init_name);
    if (!exit_name.empty()) initfini_text += " -z finiarray=" + routine_name(exit_name);
  }

  // One name with two uses: for gld it is the linker script, for the native ld the version file
  // behind -M.
  const std::string file_name = output_exe_dir + response_file_name;
  const std::string input_text = take_native_input_text();
  const std::string quoted_lib = shell_quote_ansistring(lib_name);
  const std::string command =
      expand_command_template((use_gnu_ld ? dll_commands[0] : dll_commands[2]).view(),
                              {{"$EXE", quoted_lib},
                               {"$OPT", extra_options},
                               {"$INITFINI", initfini_text},
                               {"$RES", use_gnu_ld ? shell_quote_ansistring(file_name) : std::string()},
                               {"$EMUL", use_gnu_ld ? sunos_emulation : ""},
                               {"$VERSIONFILE", use_gnu_ld ? std::string() : shell_quote_ansistring(file_name)},
                               {"$RESDATA", input_text},
                               {"$REDIRECT", redirect_text},
                               {"$MAP", map_text}});
  bool success = run_link_command(command, !redirect_text.empty());

  // Libraries are stripped by a separate run on the finished file, and only after a successful
  // link. The result of that run becomes the result of the method.
  if (success && sunos_global_switch(cs_link_strip))
    success = run_link_command(expand_command_template(dll_commands[1].view(), {{"$EXE", quoted_lib}}), false);

  // Unlike for a program, the file is removed for both linkers, since the native ld had a version
  // file here. A failed strip run leaves it in place as well.
  if (success && !sunos_global_switch(cs_link_nolink)) std::remove(file_name.c_str());
  return success;
}

const TLinker_class tlinkersolaris_record{tlinkersolaris::static_class(),
                                          []() -> TLinker* { return create<tlinkersolaris>(); }};

// No archive is built by this method, in contrast to the OS/2 unit: the imported libraries are
// linked directly as shared libraries.
void timportlibsolaris::generate_import_data() { link_imported_libraries_as_shared(); }

const timportlib_class timportlibsolaris_record{timportlibsolaris::static_class(),
                                                []() -> timportlib* { return create<timportlibsolaris>(); }};

// The class adds nothing to texportlibunix; it exists so that the Solaris target has an export
// class of its own to register.
const texportlib_class texportlibsolaris_record{texportlibsolaris::static_class(),
                                                []() -> texportlib* { return create<texportlibsolaris>(); }};

// Has to run before a linker for ld_solaris or an import or export class for system_i386_solaris
// is looked up, because these calls are what ties the records to those keys.
void t_sunos_initialisation() {
  register_linker_class(ld_solaris, &tlinkersolaris_record);
  register_import_library_class(system_i386_solaris, &timportlibsolaris_record);
  register_export_library_class(system_i386_solaris, &texportlibsolaris_record);
  add_target_to_registry(system_i386_solaris_info);
  add_resource_handler_to_registry(res_elf_info, &TWinLikeResourceFile_record);
}

}  // namespace qxc
