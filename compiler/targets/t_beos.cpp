// The BeOS target unit, and the BeOS and Haiku steps both units share: the
// library directories, the ld commands, the response file, the links of
// programs and libraries, and the export list with its jump stubs.
#include "targets/t_beos.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "link/t_linux.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "targets/targetdescbeos.h"

namespace qxc {

namespace {

bool beos_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }
bool beos_module_switch(tmoduleswitch s) { return current_settings.module_switches.contains(s); }

// The response file reaches ld as the output of a back-quoted `cat`, which
// the shell splits at blanks and expands as file patterns, or joined into
// the command line when the host has no back-quotes.  No quoting survives
// either way, so a name holding a blank, a control character, a pattern
// character, a quote or a backslash is refused.
bool beos_response_name_held(const std::string& name) {
  // Each byte is compared as unsigned. As a signed char the byte 0xC3 of a UTF-8 name would be
  // -61, fall below the blank and be refused; here it is 195 and passes.
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 127 || c == '*' || c == '?' || c == '[' || c == '\'' || c == '"' || c == '\\' || c == '`')
      return false;
  }
  return true;
}

// The whole line is tested but the message shows `shown_name`: for the directory "/my lib" the
// line "-L/my lib" is refused and the user reads "/my lib". A refused line is left out of the
// file, so the caller has to carry the false result on to the point where the file would be
// written.
bool beos_add_response_line(TLinkRes& file, const std::string& line, const std::string& shown_name) {
  if (!beos_response_name_held(line)) {
    refuse_linker_script_name(shown_name);
    return false;
  }
  file.add(line);
  return true;
}

bool beos_add_response_file_name(TLinkRes& file, const std::string& name) {
  // An empty name counts as held and adds nothing. This lets the caller pass the start-up file
  // without a test when the target has none.
  if (name.empty()) return true;
  if (!beos_response_name_held(name)) {
    refuse_linker_script_name(name);
    return false;
  }
  file.add_file_name(name);
  return true;
}

// A refusal does not end the loop: `held` is gathered with `&=`, so the remaining directories are
// still tested and one run reports every name that cannot be held. A null list holds nothing and
// gives true.
bool beos_add_directory_lines(TLinkRes& file, const TSearchPathList* list) {
  bool held = true;
  if (list == nullptr) return held;
  for (const TCmdStrListItem* item = list->first_item(); item != nullptr;
       item = static_cast<const TCmdStrListItem*>(item->next))
    // "-L" alone would take the next line as its directory.
    if (!item->str.empty()) held &= beos_add_response_line(file, "-L" + item->str, item->str);
  return held;
}

// A start-up piece of the C library on the library search path; a missing
// one is left out (ld reports what it then lacks).
bool beos_find_library_file(const char* name, std::string& found) {
  // `found` may be used after a true result only, because the callers pass the same string for one
  // file after another. Without a search path the file counts as missing.
  return library_search_path != nullptr && library_search_path->locate_file(name, false, found);
}

// The list belongs to the active module, so entering exports and generating the stubs must happen
// while the same module is active. Without an active module there is no list to return, hence the
// internal error.
TLinkedList& beos_export_list() {
  if (active_module == nullptr) report_internal_error(2026123091);  // exports outside a module
  return *active_module->export_list;
}

std::string_view beos_export_name(const TLinkedListItem* item) {
  return static_cast<const texported_item*>(item)->name.view();
}

// The dynamic-link option of programs and libraries; `shared_linked` tells
// whether shared libraries are linked.
std::string beos_dynamic_link_text(const TExternalLinker& linker, bool shared_linked) {
  // The text grows from right to left, each step putting its option in front. With the dynamic
  // linker "/ld", `link_shared_dynamically` set and the runtime path "/r" it becomes "--rpath-link
  // /r --shared -dynamic-linker=/ld". When the first condition fails, the other two options are
  // left out as well.
  std::string text;
  if (beos_module_switch(cs_profile) || (!linker.dynamic_linker.empty() && shared_linked)) {
    text = "-dynamic-linker=" + linker.dynamic_linker;
    if (link_shared_dynamically) text = "--shared " + text;
    if (!runtime_library_path.empty()) text = "--rpath-link " + runtime_library_path + " " + text;
  }
  return text;
}

std::string beos_output_name(bool is_library) {
  tmodulebase* module = linker_current_module();
  if (module == nullptr) return std::string();
  return is_library ? module->shared_library_file_name : module->executable_file_name;
}

}  // namespace

void beos_family_add_library_directories(bool haiku) {
  if (library_search_path == nullptr) return;
  const char* value = std::getenv("BELIBRARIES");
  std::string text;
  // The colons of BELIBRARIES become the separators of the search path. For BeOS "/a:/b" turns
  // into "/a;=/b" here and "=/a;=/b" after the next step; for Haiku it turns into "/a;/b".
  for (const char* p = value == nullptr ? "" : value; *p != '\0'; ++p) {
    if (*p == ':')
      text += haiku ? ";" : ";=";
    else
      text += *p;
  }
  if (!haiku) {
    // The first directory has no colon before it, so its "=" is put on here. A "=" left at the end
    // comes from an empty last item: "/a:" has become "=/a;=" and is cut to "=/a;", and an unset
    // variable ends as the empty string.
    text = "=" + text;
    if (text.back() == '=') text.pop_back();
  }
  if (text.find(';') == std::string::npos) text += ";";
  // Empty items (an unset variable, "::", a trailing ":") would stand for
  // the current directory: they are left out.
  std::string directories;
  // `begin` may equal the length of the text: `substr` then gives an empty item, which is dropped.
  // The loop ends because the last item sets `end` to the length and so `begin` to one past it.
  // For "=/a;=;=/b" the middle item is dropped and "=/a;=/b" remains.
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = text.find(';', begin);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(begin, end - begin);
    if (!item.empty() && item != "=") directories += (directories.empty() ? "" : ";") + item;
    begin = end + 1;
  }
  if (!directories.empty())
    library_search_path->extend_from_path_text_relative(system_root_directory, directories, true);
  if (haiku && !no_default_library_path)
    library_search_path->extend_from_path_text_relative(
        system_root_directory,
        "=/boot/home/config/non-packaged/develop/lib;=/boot/home/config/develop/lib;"
        "=/boot/common/non-packaged/develop/lib;=/boot/common/develop/lib;=/boot/system/develop/lib",
        false);
}

// Fills the templates that the two link steps expand later; a "$" name has an effect only where it
// stands in the template. The library command has no "$STRIP", which is why stripping a library
// takes the second command. Clearing `dynamic_linker` means that, unless it is set again later,
// only profiling brings in the dynamic-link option.
void beos_family_set_default_commands(TExternalLinker& linker) {
  linker.exe_commands[0] = "ld $OPT $DYNLINK $STATIC $STRIP -L. -o $EXE $CATRES";
  linker.dll_commands[0] = "ld $OPT $INIT $FINI $SONAME -shared -L. -o $EXE $CATRES";
  linker.dll_commands[1] = "strip --strip-unneeded $EXE";
  linker.dynamic_linker.clear();
}

// Empties the object, static and shared library lists of the linker while it writes them. Whatever
// a caller needs to know about these lists must be read before the call, and a second call would
// write a file without inputs.
bool beos_family_write_response_file(TExternalLinker& linker, bool haiku, bool is_library, bool library_startup) {
  tmodulebase* module = linker_current_module();
  bool link_libc = linker.shared_lib_files->find_string("root") != nullptr;
  if (beos_module_switch(cs_profile) || !linker.shared_lib_files->is_empty()) {
    linker.add_shared_library("root");
    link_libc = true;
  }

  std::string startup_object;
  // Chooses the start-up object; Haiku gets none. A BeOS program without shared libraries takes
  // "prt0", and one with a shared library takes "cprt0". With `library_startup` and no shared
  // library the choice is "dllprt.o", which also turns on the C library's start and end files.
  if (!haiku) {
    startup_object = "prt0";
    std::string c_startup_object = "cprt0";
    if (!link_libc && library_startup) {
      link_libc = true;
      c_startup_object = "dllprt.o";
    }
    if (link_libc) startup_object = c_startup_object;
  }

  TLinkRes* file = create<TLinkRes>(output_exe_dir + linker.response_file_name, false);
  // "-m" and its value are separate lines because each line of the file reaches ld as one word of
  // the command line.
  for (const char* line : {"-m", "elf_i386_haiku", "-shared", "-Bsymbolic"}) file->add(line);
  bool held = beos_add_directory_lines(*file, linker_module_local_path(module, mlp_library_path));
  held &= beos_add_directory_lines(*file, library_search_path);

  const std::string startup_file = startup_object.empty() ? std::string() : find_object_file(startup_object, "", false);
  std::string found;
  if (link_libc) {
    // ld lays out sections in the order of its inputs. "crti.o" opens the initialisation and
    // finalisation code and "crtn.o" closes it, so the first must come before the objects and the
    // second after everything else; "crtbegin.o" and "crtend.o" form the inner pair.
    if (beos_find_library_file("crti.o", found)) held &= beos_add_response_file_name(*file, found);
    if (beos_find_library_file("crtbegin.o", found)) held &= beos_add_response_file_name(*file, found);
    held &= beos_add_response_file_name(*file, startup_file);
    if (beos_find_library_file("init_term_dyn.o", found)) held &= beos_add_response_file_name(*file, found);
  } else {
    held &= beos_add_response_file_name(*file, startup_file);
  }

  while (!linker.object_files->is_empty()) held &= beos_add_response_file_name(*file, linker.object_files->take_first());
  // The static libraries follow the object files because ld takes from an archive the members that
  // satisfy references it has already met. Placed before the objects they could be passed over.
  while (!linker.static_lib_files->is_empty())
    held &= beos_add_response_file_name(*file, linker.static_lib_files->take_first());

  // An entry "c" is swallowed without an "-lc" line: on these targets the C library is in "root",
  // which was added above for any list that is not empty.
  while (!linker.shared_lib_files->is_empty()) {
    const std::string entry = linker.shared_lib_files->take_first();
    if (entry == "c") {
      link_libc = true;
      continue;
    }
    const std::string option = "-l" + shared_library_stem(entry);
    held &= beos_add_response_line(*file, option, option);
  }
  // A library without shared libraries has no "root" entry in the list, as the choice of
  // "dllprt.o" turns on the C library without adding one. This line supplies it.
  if (is_library) file->add("-lroot");

  if (link_libc) {
    if (beos_find_library_file("crtend.o", found)) held &= beos_add_response_file_name(*file, found);
    if (beos_find_library_file("crtn.o", found)) held &= beos_add_response_file_name(*file, found);
  }

  // A file missing a refused name would link something other than what
  // was asked for: it is not written at all.
  const bool written = held && file->write_to_file();
  free_object(file);
  return written;
}

bool beos_family_make_executable(TExternalLinker& linker, bool haiku) {
  const std::string exe_name = beos_output_name(false);
  if (!beos_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);

  const std::string static_text = beos_global_switch(cs_link_staticflag) ? "-static" : "";
  const std::string strip_text = beos_global_switch(cs_link_strip) ? "-s" : "";
  const std::string gc_text =
      beos_global_switch(cs_link_smart) && target_system.flags.contains(tf_smartlink_sections) ? "--gc-sections" : "";
  // This must be settled before the response file is written, since writing empties
  // `shared_lib_files` and the test would then find no shared library.
  const std::string dynlink_text = beos_dynamic_link_text(linker, !linker.shared_lib_files->is_empty());

  if (!beos_family_write_response_file(linker, haiku, false, false)) return false;

  const std::string file_name = output_exe_dir + linker.response_file_name;
  std::string program;
  std::string parameters;
  // The program name is split off so that the cross prefix can be put before it and the tool
  // looked up: with the prefix "i386-beos-" the template "ld $OPT ..." runs "i386-beos-ld".
  split_at_first_blank(linker.exe_commands[0].view(), program, parameters);
  parameters = expand_command_template(parameters, {{"$EXE", shell_quote_ansistring(exe_name)},
                                                    {"$OPT", linker.extra_options},
                                                    {"$CATRES", linker.response_file_argument(file_name)},
                                                    {"$RES", shell_quote_ansistring(file_name)},
                                                    {"$STATIC", static_text},
                                                    {"$STRIP", strip_text},
                                                    {"$GCSECTIONS", gc_text},
                                                    {"$DYNLINK", dynlink_text}});
  // The back-quoted `cat` needs a shell to run it. On a host without back-quotes the contents
  // already stand in the command line.
  const bool through_shell = !host_system.flags.contains(tf_no_backquote_support);
  const bool success =
      linker.execute_tool(linker.find_utility(cross_tool_prefix + program), parameters, true, through_shell);
  // The response file stays on disk when ld fails or when `cs_link_nolink` is set, so that the
  // command naming it can still be run by hand.
  if (success && !beos_global_switch(cs_link_nolink)) std::remove(file_name.c_str());
  return success;
}

bool beos_family_make_shared_library(TExternalLinker& linker, bool haiku) {
  const std::string lib_name = beos_output_name(true);
  if (!beos_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, lib_name);

  const std::string static_text = beos_global_switch(cs_link_staticflag) ? "-static" : "";
  const std::string strip_text = beos_global_switch(cs_link_strip) ? "-s" : "";
  const std::string dynlink_text = beos_dynamic_link_text(linker, !linker.shared_lib_files->is_empty());
  // The library's own name is one argument, whatever it holds.
  const std::string soname_text = "-soname " + shell_quote_ansistring(extract_file_name(lib_name));

  if (!beos_family_write_response_file(linker, haiku, true, true)) return false;

  const std::string file_name = output_exe_dir + linker.response_file_name;
  const std::string quoted_lib = shell_quote_ansistring(lib_name);
  std::string program;
  std::string parameters;
  split_at_first_blank(linker.dll_commands[0].view(), program, parameters);
  // "$INIT" and "$FINI" have no value on these targets: left in the command
  // they would be expanded by the shell from its environment.
  parameters = expand_command_template(parameters, {{"$EXE", quoted_lib},
                                                    {"$OPT", linker.extra_options},
                                                    {"$CATRES", linker.response_file_argument(file_name)},
                                                    {"$RES", shell_quote_ansistring(file_name)},
                                                    {"$STATIC", static_text},
                                                    {"$STRIP", strip_text},
                                                    {"$DYNLINK", dynlink_text},
                                                    {"$SONAME", soname_text},
                                                    {"$INIT", ""},
                                                    {"$FINI", ""}});
  bool success = linker.execute_tool(linker.find_utility(cross_tool_prefix + program), parameters, true, true);

  // Stripping rewrites the finished library in place, so it depends on a successful link. Its
  // template takes just the file name and needs no shell. From here `success` covers both tools,
  // and a failed strip also keeps the response file.
  if (success && beos_global_switch(cs_link_strip)) {
    split_at_first_blank(linker.dll_commands[1].view(), program, parameters);
    parameters = expand_command_template(parameters, {{"$EXE", quoted_lib}});
    success = linker.execute_tool(linker.find_utility(cross_tool_prefix + program), parameters, true, false);
  }

  if (success && !beos_global_switch(cs_link_nolink)) std::remove(file_name.c_str());
  return success;
}

// Takes over `item`: it is freed when refused and otherwise belongs to the list, so the caller
// must not touch it afterwards.
void beos_family_export_routine(texportlib& exports, texported_item* item, const char* target_name) {
  if (item->options.contains(eo_index)) {
    emit_message1(parser_e_cannot_export_index_under, target_name);
    free_object(item);
    return;
  }
  TLinkedList& list = beos_export_list();
  const std::string_view name = item->name.view();
  // The search stops at the first entry that is not below the new name. As the list is sorted, a
  // duplicate can stand nowhere else, and one comparison is enough. With "alpha" and "gamma" in
  // the list, "beta" stops at "gamma" and is linked before it; "Beta" stops at "alpha", because
  // capitals have lower byte values.
  TLinkedListItem* place = list.first;
  while (place != nullptr && beos_export_name(place) < name) place = place->next;
  if (place != nullptr && beos_export_name(place) == name) {
    // The report comes before the release because `name` is a view into the item.
    exports.report_duplicate_export(std::string(name));
    free_object(item);
    return;
  }
  if (place == nullptr)
    list.append_item(item);
  else
    list.link_before(item, place);
}

void beos_family_generate_export_table(const char* target_name) {
  TAsmList* procedures = current_asmdata->lists[al_procedures];
  for (TLinkedListItem* entry = beos_export_list().first; entry != nullptr; entry = entry->next) {
    auto* item = static_cast<texported_item*>(entry);
    // The null test must precede the look at the symbol's kind. An entry refused here stays in the
    // list, and the loop goes on so that each such export gets its own message.
    if (item->is_variable || item->symbol == nullptr || item->symbol->sym_kind != procsym) {
      emit_message1(parser_e_exporting_variables_not_supported, target_name);
      continue;
    }
    auto* routine = static_cast<tprocsym*>(item->symbol);
    if (routine->overloads == nullptr || routine->overloads->item_count() == 0)
      report_internal_error(2026123092);  // an exported routine without definitions
    const shortstring mangled = static_cast<tprocdef*>(routine->overloads->item_at(0))->assembler_name();
    const shortstring name = item->name.value();
    // With equal names the routine already carries the exported symbol, and a stub would define it
    // a second time. Otherwise a routine named "UNIT_FOO" and exported as "foo" gets a global
    // function "foo" whose one instruction is a jump to "UNIT_FOO". The caller's stack and
    // registers reach the routine unchanged.
    if (mangled == name) continue;
    // Starts the stub at a multiple of four and fills the gap with 0x90, the x86 instruction that
    // does nothing.
    procedures->append_item(alignment_item_class->create_with_alignment_and_fill(4, 0x90));
    procedures->append_item(tai_symbol::start_global_symbol_by_name(name, AT_FUNCTION, 0, nullptr));
    procedures->append_item(taicpu::create_with_symbol_operand(
        A_JMP, S_NO, current_asmdata->reference_external_symbol(mangled, AT_FUNCTION, false)));
    procedures->append_item(tai_symbol_end::end_symbol_by_name(name));
  }
}

void tlinkerbeos::after_construction() {
  TExternalLinker::after_construction();
  beos_family_add_library_directories(false);
}

void tlinkerbeos::set_default_commands() { beos_family_set_default_commands(*this); }

bool tlinkerbeos::make_executable() { return beos_family_make_executable(*this, false); }

bool tlinkerbeos::make_shared_library() { return beos_family_make_shared_library(*this, false); }

// The record pairs the class with a function that creates an instance. The registration keeps to
// its address, which stays valid because the record has static storage.
const TLinker_class tlinkerbeos_record{tlinkerbeos::static_class(), []() -> TLinker* { return create<tlinkerbeos>(); }};

void timportlibbeos::generate_import_data() { link_imported_libraries_as_shared(); }

const timportlib_class timportlibbeos_record{timportlibbeos::static_class(),
                                             []() -> timportlib* { return create<timportlibbeos>(); }};

// Nothing to set up: the entries go straight to the export list of the active module.
void texportlibbeos::prepare_exports(const std::string& /*module_name*/) {}

void texportlibbeos::export_routine(texported_item* item) { beos_family_export_routine(*this, item, "beos"); }

void texportlibbeos::export_variable(texported_item* item) {
  // The mark is set before the entry joins the list of the routines. A variable and a routine of
  // the same name are thus found to be duplicates, and `generate_export_table` later recognises
  // the variable by this mark and refuses it.
  item->is_variable = true;
  export_routine(item);
}

void texportlibbeos::generate_export_table() { beos_family_generate_export_table("beos"); }

const texportlib_class texportlibbeos_record{texportlibbeos::static_class(),
                                             []() -> texportlib* { return create<texportlibbeos>(); }};

// The linker is registered under its linker identifier, the import and export classes under the
// system. The target's description must name the same linker for the two to meet.
void t_beos_initialisation() {
  register_linker_class(ld_beos, &tlinkerbeos_record);
  register_import_library_class(system_i386_beos, &timportlibbeos_record);
  register_export_library_class(system_i386_beos, &texportlibbeos_record);
  add_target_to_registry(system_i386_beos_info);
}

}  // namespace qxc
