// Resource compilation: finding and running the resource-script compiler
// and the resource tool, the list file of a program's compiled resources,
// and the per-module and per-program steps.
#include "link/comprsrc.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "link/cscript.h"
#include "modules/fmodule.h"

namespace qxc {

// Turns the resource files named by a program's modules into input for the linker.
// compile_module_resources handles the active module: scripts go through a tool, compiled files
// are copied to the output directory, and the list entries are rewritten to match.
// collect_resources later hands the entries of the used modules and of the main one to a single
// handler. That handler, whose class comes from the description in use, fills in a command
// template with set_tool_parameters and runs it with run_resource_tool. Failures share one state,
// the cs_link_nolink switch, which silences later tool errors and diverts failed calls to
// asm_link_script.
const tresinfo res_elf_info{res_elf, "vivovi", "-o $OBJ -a $ARCH -of elf $DBG", "windres",
                            "--include $INC -O res -D KZR -o $RES $RC", {}, nullptr};
// $ARCH, $SUBARCH and $DBG are replaced by TWinLikeResourceFile::set_tool_parameters alone; the
// plain tresourcefile would leave them in the command as literal text.
const tresinfo res_macho_info{res_macho, "vivovi", "-o $OBJ -a $ARCH -s $SUBARCH -of mach-o $DBG", "windres",
                              "--include $INC -O res -D KZR -o $RES $RC", {}, nullptr};
// This template names $ENDIAN but not $ARCH, so run_resource_tool will not fall back to a resource
// tool without the cross-tool prefix. It does contain $OBJ, and res_external_file is what keeps
// the output out of the object files to link.
const tresinfo res_ext_info{res_ext, "vivovi", "-o $OBJ -a $ENDIAN -of external $DBG", "windres",
                            "--include $INC -O res -D KZR -o $RES $RC",
                            tresinfoflagset{res_external_file, res_arch_in_file_name}, nullptr};

namespace {
// The three constructors below are plain functions so that the class records can hold their
// addresses; create_resource_handler calls them through the record without knowing the class.
TAbstractResourceFile* construct_plain_resource_file(const std::string& name) {
  return create<tresourcefile>(name);
}
TAbstractResourceFile* construct_winlike_resource_file(const std::string& name) {
  return create<TWinLikeResourceFile>(name);
}
TAbstractResourceFile* construct_jvm_raw_resource_file(const std::string& name) {
  return create<TJVMRawResourceFile>(name);
}

bool resource_script_mode() { return current_settings.global_switches.contains(cs_link_nolink); }

// From now on the link is written to the assemble-and-link script.
void switch_resources_to_script_mode() {
  // Both settings get the switch so that they agree; resource_script_mode reads the current ones.
  // Nothing here takes it out again, so one failure affects every later resource step.
  current_settings.global_switches.include(cs_link_nolink);
  initial_settings.global_switches.include(cs_link_nolink);
}

// The processor name the resource tool expects for the target.
std::string resource_arch_name() {
  std::string name = cpu_names[target_system.cpu];
  // The suffix marks the less common byte order of each processor: a name of "arm" becomes "armeb"
  // on a big-endian target, and a little-endian powerpc64 gets "le". Other processors keep the
  // plain name whatever their byte order.
  if (target_system.cpu == cpu_arm && target_system.endian == endian_big) name += "eb";
  if (target_system.cpu == cpu_powerpc64 && target_system.endian == endian_little) name += "le";
  return name;
}

bool template_names_arch(const std::string& parameter_template) {
  // The text is lowered first, so the pattern must stay in lower case. "$SUBARCH" alone does not
  // match, since its dollar sign is not followed directly by "arch".
  return lowercase_ansistring(parameter_template).find("$arch") != std::string::npos;
}

// The directory of the current module's main source, made absolute; empty
// for a module without one.
std::string module_source_directory(const tmodule* module) {
  if (module->main_source.empty()) return {};
  return extract_file_path(expand_file_name(module->main_source));
}

// The first 32 bytes of a 32-bit Windows resource file: its empty entry.
constexpr unsigned char empty_resource_entry[32] = {0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
                                                    0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};

bool starts_with_empty_resource_entry(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  char head[32];
  in.read(head, sizeof head);
  // The count guards the comparison: a file shorter than 32 bytes leaves part of head unset and
  // must not be compared.
  return in.gcount() == static_cast<std::streamsize>(sizeof head) &&
         std::memcmp(head, empty_resource_entry, sizeof head) == 0;
}

// The handler class of the description in use; nil when none is registered.
const TAbstractResourceFile_class* resource_handler_class() { return target_resource_compiler.resource_file_class; }

tresourcefile* create_resource_handler(const std::string& name) {
  // The record is used without a test, so callers must first make sure that
  // resource_handler_class() is not null. compile_module_resources lets a target with res_none
  // past that check, but leaves its loop before it gets here.
  TAbstractResourceFile* handler = resource_handler_class()->construct_for_file(name);
  // The record yields only the base class; this check is what makes the static_cast below valid.
  if (!handler->is_a(tresourcefile::static_class())) report_internal_error(2027010303);  // not a resource handler
  return static_cast<tresourcefile*>(handler);
}
}  // namespace

const TAbstractResourceFile_class tresourcefile_record = {tresourcefile::static_class(),
                                                          &construct_plain_resource_file};
const TAbstractResourceFile_class TWinLikeResourceFile_record = {TWinLikeResourceFile::static_class(),
                                                                 &construct_winlike_resource_file};
const TAbstractResourceFile_class TJVMRawResourceFile_record = {TJVMRawResourceFile::static_class(),
                                                                &construct_jvm_raw_resource_file};

// ---------------------------------------------------------------------------
// Handlers.

std::string tresourcefile::set_tool_parameters(bool convert, const std::string& output_name,
                                               const std::string& /*tool_directory*/, bool& object_made) {
  std::string parameters;
  if (convert) {
    parameters = target_resource_compiler.resource_tool_command.str();
    // Looked up before the replacement below, which removes the placeholder. A template without
    // $OBJ has no object to link.
    object_made = parameters.find("$OBJ") != std::string::npos;
    replace_all_ignoring_case(parameters, "$OBJ", shell_quote_ansistring(output_name));
    replace_all_ignoring_case(parameters, "$RES", shell_quote_ansistring(file_name));
  } else {
    parameters = target_resource_compiler.script_compiler_command.str();
    // $RES changes sides between the two steps: here it is the output of the script compiler,
    // while in a conversion it is the input of the resource tool.
    replace_all_ignoring_case(parameters, "$RES", shell_quote_ansistring(output_name));
    replace_all_ignoring_case(parameters, "$RC", shell_quote_ansistring(file_name));
    object_made = false;
  }
  return parameters;
}

bool tresourcefile::run_resource_tool(bool convert, const std::string& output_name) {
  bool ok = true;
  // A tool named by the user wins over the one in the description. If both are empty the step
  // fails quietly: no message, no switch to script mode and no line in the script.
  const std::string tool =
      convert ? first_non_empty_name(resource_linker_name, target_resource_compiler.resource_tool.str())
              : first_non_empty_name(resource_compiler_name, target_resource_compiler.script_compiler.str());
  if (tool.empty()) return false;
  const std::string exe_ext = host_system.exe_ext.str();
  const std::string prefixed = cross_tool_prefix + tool;
  std::string tool_name;
  bool found = false;
  // The search runs from the most specific place to the most general: the prefixed name in the
  // utilities directory, the prefixed name wherever find_executable looks, then the bare name.
  // Each miss leaves a usable tool_name behind, because the script needs a command even when
  // nothing was found.
  if (!utilities_directory.empty())
    found = find_file_in_path_text(prefixed + exe_ext, utilities_directory, true, tool_name);
  if (!found) found = find_executable(prefixed, true, tool_name);
  if (!found) tool_name = prefixed + exe_ext;
  // A bare resource tool is acceptable only if its template passes $ARCH, since it must be told
  // which target to write for. The ELF template does so; the external one does not, so there only
  // the prefixed tool will do. The script compiler has no such condition.
  if (!found && !cross_tool_prefix.empty() &&
      (!convert || template_names_arch(target_resource_compiler.resource_tool_command.str()))) {
    found = find_executable(tool, true, tool_name);
    if (!found) tool_name = tool + exe_ext;
  }
  // A tool that is missing is a failure whether or not the link is already
  // left to the script: its call goes there, and its output is not linked.
  if (!found) {
    // The mode is tested before it is switched on, so the first failure is reported and later ones
    // are silent. With the order reversed no error would ever appear.
    if (!resource_script_mode()) emit_message1(exec_e_resource_compiler_not_found, prefixed + exe_ext);
    switch_resources_to_script_mode();
    ok = false;
  }
  bool object_made = false;
  // Built even when the tool is missing, as the script line below needs the same parameters. The
  // directory part of tool_name lets the handler find files that lie beside the tool.
  const std::string parameters =
      set_tool_parameters(convert, output_name, extract_file_path(tool_name), object_made);
  if (found) {
    emit_message1(exec_i_compiling_resource, file_name);
    emit_message2(exec_d_calling_resource_compiler_command, tool_name, parameters);
    flush_message_destination();
    // Two failures are told apart: a nonzero exit code means that the tool ran and rejected its
    // input, an EOSError that it could not be started. Both end in script mode with ok false.
    try {
      if (tool_runner().run_tool(tool_name, parameters, false, false) != 0) {
        if (!resource_script_mode()) emit_message(exec_e_error_while_compiling_resources);
        switch_resources_to_script_mode();
        ok = false;
      }
    } catch (const EOSError&) {
      if (!resource_script_mode()) emit_message1(exec_e_cant_call_resource_compiler, tool_name);
      switch_resources_to_script_mode();
      ok = false;
    }
  }
  // Only failed calls are written to the script; a call that succeeded has already produced its
  // output. The pointer is null while no script exists.
  if (!ok && resource_script_mode() && asm_link_script != nullptr)
    asm_link_script->add_link_command(tool_name, parameters, output_name);
  // Needs a current module, which receives the object in its link list. A script compilation never
  // gets here with an object, because object_made is then false.
  if (ok && convert && object_made) active_module->other_object_files->add_name(output_name, lf_always);
  return ok;
}

bool tresourcefile::is_compiled_resource(const std::string& name) {
  return lowercase_ansistring(extract_file_ext(name)) == lowercase_ansistring(target_system.res_obj_ext.view());
}

void tresourcefile::add_resource_file(const std::string& name) {
  if (name.empty()) return;
  // set_tool_parameters takes the input from file_name, so it must be changed before the run. This
  // handler converts each file at once into its own object, which is why it has nothing to do in
  // finish_resource_collection.
  file_name = name;
  run_resource_tool(true, change_file_ext(name, target_system.res_obj_ext.view()));
}

// The list file takes the handler's name with another extension: "app.x" gives "app.reslst", or
// "app.rls" where the target is limited to 8.3 names.
TWinLikeResourceFile::TWinLikeResourceFile(const std::string& name)
    : tresourcefile(name),
      list_file_name(change_file_ext(name, target_system.flags.contains(tf_use_8_3) ? ".rls" : ".reslst")) {}

// The list is still present here only if files were added and finish_resource_collection was not
// called.
TWinLikeResourceFile::~TWinLikeResourceFile() { free_object(list_script); }

std::string TWinLikeResourceFile::set_tool_parameters(bool convert, const std::string& output_name,
                                                      const std::string& tool_directory, bool& object_made) {
  const std::string source_directory =
      active_module != nullptr ? module_source_directory(active_module) : std::string();
  // Tests the tool of the description, not the one the user may have named instead, so a
  // replacement for windres is still called with windres conventions.
  const bool windres = target_resource_compiler.script_compiler == "windres";
  std::string parameters;
  if (!convert) {
    parameters = target_resource_compiler.script_compiler_command.str();
    // Quoted like every other name: a script name holding blanks or shell
    // characters stays one argument.
    replace_all_ignoring_case(parameters, "$RC",
                              shell_quote_ansistring(windres ? windres_file_name(file_name) : file_name));
    replace_all_ignoring_case(parameters, "$RES", shell_quote_ansistring(output_name));
    object_made = false;
  } else {
    parameters = target_resource_compiler.resource_tool_command.str();
    // Must come before $OBJ is replaced. An external resource file is written by the tool but is
    // not an object, so it is not reported as one although its template contains $OBJ.
    object_made = !target_resource_compiler.resource_flags.contains(res_external_file) &&
                  parameters.find("$OBJ") != std::string::npos;
    replace_all_ignoring_case(parameters, "$OBJ", shell_quote_ansistring(output_name));
    replace_all_ignoring_case(parameters, "$ARCH", resource_arch_name());
    // Only 32-bit ARM iOS passes a specific processor type; every other target passes "all".
    replace_all_ignoring_case(parameters, "$SUBARCH",
                              target_system.system == system_arm_ios
                                  ? lowercase_ansistring(cpu_type_names[current_settings.cpu_type])
                                  : std::string("all"));
    replace_all_ignoring_case(parameters, "$ENDIAN",
                              target_system.endian == endian_little ? "littleendian" : "bigendian");
    replace_all_ignoring_case(parameters, "$DBG", (compiler_status.verbosity & vl_debug) != 0 ? "-v" : "");
    // The count decides because finish_resource_collection has already freed list_script by the
    // time it runs the tool. Zero means that a single file is converted directly; otherwise the
    // tool gets the list, written as "@" and its name.
    if (list_count == 0)
      parameters += " " + shell_quote_ansistring(file_name);
    else
      parameters += " " + shell_quote_ansistring("@" + list_file_name);
  }
  // Done for both steps. A tool found without a directory gives ".", so that --include is not left
  // without an argument.
  replace_all_ignoring_case(parameters, "$INC", shell_quote_ansistring(tool_directory.empty() ? "." : tool_directory));
  if (!convert && windres) {
    // A preprocessor lying beside the tool is preferred to whatever windres would pick itself.
    // Both options are put in front, so the final order is the source directory, the preprocessor,
    // then the template.
    const std::string preprocessor = tool_directory + "cpp" + host_system.exe_ext.str();
    if (file_exists_verbose(preprocessor, true))
      parameters = "--preprocessor=" + shell_quote_ansistring(preprocessor) + " " + parameters;
    if (!source_directory.empty())
      parameters = "--include " + shell_quote_ansistring(windres_file_name(source_directory)) + " " + parameters;
  }
  return parameters;
}

bool TWinLikeResourceFile::run_resource_tool(bool convert, const std::string& output_name) {
  const bool ok = tresourcefile::run_resource_tool(convert, output_name);
  // The list is removed only after a successful conversion. After a failure the call in the script
  // still refers to it by name and needs it when the script is run.
  if (ok && convert) std::remove(list_file_name.c_str());
  return ok;
}

bool TWinLikeResourceFile::is_compiled_resource(const std::string& name) {
  const std::string ext = lowercase_ansistring(extract_file_ext(name));
  // Known extensions are accepted without opening the file. Any other name is judged by its first
  // bytes, so a compiled file with an unusual extension is still recognised, and an unreadable one
  // counts as a script.
  if (ext == lowercase_ansistring(target_system.res_ext.view()) || ext == ".lfm" || ext == ".dfm" || ext == ".xfm" ||
      ext == ".tlb")
    return true;
  return starts_with_empty_resource_entry(name);
}

void TWinLikeResourceFile::add_resource_file(const std::string& name) {
  // The list is created with the first file, so a null pointer tells finish_resource_collection
  // that there is nothing to convert.
  if (list_script == nullptr) list_script = create<TScript>(list_file_name);
  // Quoted for the resource tool, which reads this list itself; shell quoting would not fit here.
  list_script->add(shell_quote_ansistring_for_style(name, script_vivovi));
  ++list_count;
}

void TWinLikeResourceFile::finish_resource_collection() {
  if (list_script == nullptr) return;
  list_script->write_to_file();
  // The list is on disk by now and the tool reads it from there. list_count is kept, since
  // set_tool_parameters still depends on it.
  free_and_nil(list_script);
  run_resource_tool(true, change_file_ext(file_name, target_system.res_obj_ext.view()));
}

bool TJVMRawResourceFile::run_resource_tool(bool convert, const std::string& output_name) {
  // There is no script compilation for these targets, so asking for one is an error in the
  // compiler itself.
  if (!convert) report_internal_error(2011081703);
  return TWinLikeResourceFile::run_resource_tool(convert, output_name);
}

// compile_module_resources asks this of every file it handles, so a description with this handler
// has to carry res_no_compile to stay out of that loop.
bool TJVMRawResourceFile::is_compiled_resource(const std::string& /*name*/) { report_internal_error(2011081704); }

// ---------------------------------------------------------------------------
// Helpers and the per-module and per-program steps.

std::string windres_file_name(const std::string& name) {
  std::string result = name;
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

std::string first_non_empty_name(const std::string& override_name, const std::string& default_name) {
  return override_name.empty() ? default_name : override_name;
}

bool copy_resource_file(const std::string& source_name, const std::string& destination_name,
                        const tfileposinfo& named_at) {
  std::ifstream source(source_name, std::ios::binary);
  if (!source) {
    if (named_at.line != 0)
      emit_message1_at(named_at, exec_e_cant_open_resource_file, source_name);
    else
      emit_message1(exec_e_cant_open_resource_file, source_name);
    switch_resources_to_script_mode();
    return false;
  }
  const std::string destination = active_module->output_path + destination_name;
  // Opening truncates the destination at once, so source and destination must be different files.
  // The caller compares the two directories before it copies.
  std::ofstream out(destination, std::ios::binary | std::ios::trunc);
  if (!out) {
    emit_message1(exec_e_cant_write_resource_file, destination);
    switch_resources_to_script_mode();
    return false;
  }
  out << source.rdbuf();
  // Closing flushes the buffer, so a full disk may show only now; the stream is therefore tested
  // after this call.
  out.close();
  if (!out) {
    // A copy cut short is not left behind as if it were whole.
    std::remove(destination.c_str());
    emit_message1(exec_e_cant_write_resource_file, destination);
    switch_resources_to_script_mode();
    return false;
  }
  return true;
}

void compile_module_resources() {
  tmodule* module = active_module;
  // A module without resource files ends here, before the target is asked whether it supports any.
  if (module == nullptr || module->resource_files == nullptr || module->resource_files->is_empty()) return;
  const bool no_resources = target_system.resource_compiler == res_none;
  if (!no_resources && resource_handler_class() == nullptr) return;
  if (target_resource_compiler.resource_flags.contains(res_no_compile)) return;
  const std::string source_directory = module_source_directory(module);
  const std::string output_directory =
      adapt_directory_path(module->output_path.empty() ? current_directory_path() : expand_file_name(module->output_path),
                           false);
  // The messages about a file named in this compilation go to its
  // directive.
  const std::vector<tfileposinfo>& positions = module->resource_file_positions;
  // The positions run parallel to the file list and can be used only when both have the same
  // length. Otherwise every file gets an empty position and its messages name no place.
  const bool positioned = static_cast<std::int32_t>(positions.size()) == module->resource_files->count;
  std::size_t index = 0;
  for (auto* entry = module->resource_files->first_item(); entry != nullptr;
       entry = static_cast<TCmdStrListItem*>(entry->next), ++index) {
    if (no_resources) {
      emit_message(scan_e_resource_files_not_supported);
      return;
    }
    const tfileposinfo named_at = positioned ? positions[index] : tfileposinfo{};
    // A relative name is taken from the directory of the module's source, not from the current
    // directory.
    const std::string full_name = is_rooted_path(entry->str) ? entry->str : source_directory + entry->str;
    if (!file_exists_verbose(full_name, true)) {
      if (named_at.line != 0)
        emit_message1_at(named_at, exec_e_cant_open_resource_file, full_name);
      else
        emit_message1(exec_e_cant_open_resource_file, full_name);
      switch_resources_to_script_mode();
      // The first missing file ends the whole step; the entries after it stay as they were
      // written.
      return;
    }
    tresourcefile* handler = create_resource_handler(full_name);
    if (handler->is_compiled_resource(full_name)) {
      // Freed before the copy, because a failed copy returns from the function.
      free_object(handler);
      // If the directories are equal, a plainly named file already lies where it belongs and
      // copying would truncate it. Otherwise the entry is cut to its bare name, under which the
      // copy is found later.
      if (output_directory != source_directory) {
        entry->str = extract_file_name(entry->str);
        if (!copy_resource_file(full_name, entry->str, named_at)) return;
      }
      continue;
    }
    entry->str = extract_file_name(entry->str);
    // Without any script compiler the resource tool has to convert the script directly. The entry
    // then gets the object extension instead of the compiled-resource one: with ".res" as res_ext,
    // "gfx/icons.rc" becomes "icons.res" when a script compiler exists.
    const bool compile =
        !target_resource_compiler.script_compiler.view().empty() || !resource_compiler_name.empty();
    entry->str = change_file_ext(entry->str, compile ? target_system.res_ext.view() : target_system.res_obj_ext.view());
    // The input is still the full name given to the handler at construction; changing the entry
    // altered only the output name. A failure does not end the loop, so the remaining files are
    // still tried.
    handler->run_resource_tool(!compile, module->output_path + entry->str);
    free_object(handler);
  }
}

void add_module_resource_files(tresourcefile* collector, tmodule* module) {
  if (module->resource_files == nullptr) return;
  const std::string source_directory = module_source_directory(module);
  for (auto* entry = module->resource_files->first_item(); entry != nullptr;
       entry = static_cast<TCmdStrListItem*>(entry->next)) {
    std::string name = entry->str;
    if (!is_rooted_path(name)) {
      name = source_directory + entry->str;
      // The source directory comes first, then the output directory, where compiled scripts and
      // copies are placed. The second name is passed on unchecked, so a file missing in both
      // places is left for the tool to report.
      if (!file_exists_verbose(name, true)) name = module->output_path + entry->str;
    }
    collector->add_resource_file(name);
  }
}

void collect_resources() {
  if (target_system.resource_compiler == res_none) return;
  if (target_resource_compiler.resource_tool.view().empty() && resource_linker_name.empty()) return;
  if (resource_handler_class() == nullptr || active_module == nullptr) return;
  std::string collector_name = change_file_ext(active_module->unit_file_name, target_system.res_obj_ext.view());
  // The processor name goes before the extension: with ".or" as res_obj_ext and "arm" as
  // processor, "app.or" becomes "app.arm.or". The handler later replaces only the last extension,
  // so the processor name survives.
  if (target_resource_compiler.resource_flags.contains(res_arch_in_file_name))
    collector_name = change_file_ext(collector_name, "." + std::string(cpu_names[target_system.cpu]) +
                                                         target_system.res_obj_ext.str());
  tresourcefile* collector = create_resource_handler(collector_name);
  // Resources of the used units are added before those of the main module. Entries without a
  // module are skipped.
  for (auto* used = static_cast<tused_unit*>(active_module->used_units->first); used != nullptr;
       used = static_cast<tused_unit*>(used->next))
    if (used->module != nullptr) add_module_resource_files(collector, used->module);
  add_module_resource_files(collector, active_module);
  // For the list-based handlers this is where the tool runs, so it has to follow the last added
  // file and come before the handler is freed.
  collector->finish_resource_collection();
  free_object(collector);
}

}  // namespace qxc
