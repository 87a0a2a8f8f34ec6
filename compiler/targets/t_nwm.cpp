// The NetWare target unit of the clib runtime: the import and export
// libraries with their jump stubs, the ld script and the definition file of
// nlmconv, the two link steps, and the unit's initialisation.
#include "targets/t_nwm.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/cscript.h"
#include "link/t_linux.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "targets/targetdescnetware.h"

namespace qxc {

namespace {

bool nwm_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

// The smallest stack a NetWare module is given.
constexpr std::uint32_t netware_minimum_stack = 32768;

void nwm_progress(const std::string& text) { report_message_text(vl_debug, text); }

// Callers dereference the result at once, so a missing module is an internal error here. The
// EXPORT lines of the definition file are written without this helper: there a missing module
// simply gives no lines.
TLinkedList* nwm_export_list() {
  if (active_module == nullptr) report_internal_error(2026123001);  // exports outside a module
  return active_module->export_list;
}

// The cast holds because the export list carries only `texported_item` entries. The view points
// into the item's own name, so it must not be used after the item is freed.
std::string_view nwm_export_name(const TLinkedListItem* item) {
  return static_cast<const texported_item*>(item)->name.view();
}

// False for a flagged variable, for an item without a symbol and for a symbol that is no
// procedure. The stub writer and the EXPORT lines both ask here, so they skip the same items.
bool nwm_exports_routine(const texported_item& item) {
  return !item.is_variable && item.symbol != nullptr && item.symbol->sym_kind == procsym;
}

void nwm_refuse_variable_export() { emit_message1(parser_e_exporting_variables_not_supported, "netware"); }

// The text without its double quotes.
void nwm_remove_double_quotes(shortstring& text) {
  // A quote inside the text would end the quoted string of the definition file early, so quotes
  // are dropped rather than escaped: `My "best" tool` becomes `My best tool`.
  std::string kept;
  for (const char c : text.view())
    if (c != '"') kept += c;
  text = kept;
}

// A name of the definition file, refused (09037) when the file cannot hold it.
bool nwm_add_definition_line(TLinkRes& definition, const std::string& keyword, const std::string& name) {
  // A refused name leaves no line behind, and the caller goes on collecting, so one run reports
  // every name the file cannot hold.
  if (!netware_definition_word(name)) {
    emit_message1(exec_e_name_not_in_linker_script, name);
    return false;
  }
  definition.add(keyword + name);
  return true;
}

// A file of the ld script's INPUT block.
bool nwm_add_script_object(TLinkRes& script, const std::string& name) {
  nwm_progress("adding Object File " + name);
  return add_linker_script_file(script, name);
}

// The part of the name before the first occurrence of the extension, or
// the whole name without it.
std::string nwm_cut_at(const std::string& name, std::string_view ext) {
  // `find` with an empty string answers 0, which would cut the whole name away; hence the early
  // return. With ".nlm" as the extension, "clib.nlm" gives "clib".
  if (ext.empty()) return name;
  const std::size_t at = name.find(ext);
  return at == std::string::npos ? name : name.substr(0, at);
}

// The file-name part lower-cased; the directory, a path of this host, as
// it is written.
std::string nwm_lowercase_file_name(const std::string& name) {
  // The directory must keep its case because the host's file system may tell "Lib" from "lib".
  return extract_file_path(name) + lowercase_ansistring(extract_file_name(name));
}

// The module's output: the library or the program.
std::string nwm_output_file_name(bool is_library) {
  tmodulebase* module = linker_current_module();
  if (module == nullptr) return std::string();
  return is_library ? module->shared_library_file_name : module->executable_file_name;
}

// The output name of the definition file: the output file name ending in
// the executable extension (appended when it does not end in it already).
std::string nwm_module_output_name(bool is_library) {
  // With an extension of ".nlm", "hello" becomes "hello.nlm" and "hello.nlm" stays as it is. The
  // size is compared first, since for a name shorter than the extension the unsigned subtraction
  // would wrap around. The comparison is case-sensitive.
  const std::string name = nwm_output_file_name(is_library);
  const std::string_view ext = target_system.exe_ext.view();
  if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) return name;
  return name + std::string(ext);
}

// Runs one command template. The program is split off before the placeholders are filled in, so
// blanks in a substituted path cannot move the border between program and parameters: "nlmconv
// -T$RES" gives the program "nlmconv" and the parameters "-T$RES". Values that are paths must come
// already quoted for the shell.
bool nwm_run(TExternalLinker& linker, const std::string& command,
             std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string program;
  std::string parameters;
  split_at_first_blank(command, program, parameters);
  parameters = expand_command_template(parameters, values);
  program = linker.find_utility(cross_tool_prefix + program);
  nwm_progress("Executing " + program + " " + parameters);
  return linker.execute_tool(program, parameters, true, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Imports and exports.

void timportlibnetware::generate_import_data() { link_imported_libraries_as_shared(); }

const timportlib_class timportlibnetware_record{timportlibnetware::static_class(),
                                                []() -> timportlib* { return create<timportlibnetware>(); }};

// Takes the item over: it ends up either in the module's export list or freed, so a caller must
// not touch it after the call.
void netware_export_routine(texportlib& writer, texported_item* item) {
  if (item->options.contains(eo_index)) {
    report_message_text(vl_error, "can't export with index under netware");
    free_object(item);
    return;
  }
  // The symbol's name is stored in the item and `eo_name` set, so that sorting, stubs and EXPORT
  // lines all work from one name.
  if (!item->options.contains(eo_name) && item->symbol != nullptr) {
    item->name = pshortstring(item->symbol->lookup_name());
    item->options.include(eo_name);
  }
  TLinkedList& list = *nwm_export_list();
  const std::string_view name = item->name.view();
  // Walks to the first entry that is not smaller than the new name. As the list is sorted, a
  // duplicate can only be at that place, so one comparison afterwards finds it. `string_view`
  // compares as unsigned bytes, so upper case sorts before lower case.
  TLinkedListItem* place = list.first;
  while (place != nullptr && nwm_export_name(place) < name) place = place->next;
  if (place != nullptr && nwm_export_name(place) == name) {
    // The name is a view into the item, so it has to be copied and reported before the item is
    // freed.
    writer.report_duplicate_export(std::string(name));
    free_object(item);
    return;
  }
  // With "Alpha" and "Gamma" in the list, "Beta" stops at "Gamma" and is linked before it; "Zeta"
  // runs off the end and is appended.
  if (place == nullptr)
    list.append_item(item);
  else
    list.link_before(item, place);
}

// Gives each exported name a global symbol in the assembler output. It needs the finished export
// list; an entry that is no routine is reported and passed over, and the rest still get their
// stubs.
void netware_generate_export_table() {
  for (TLinkedListItem* entry = nwm_export_list()->first; entry != nullptr; entry = entry->next) {
    const auto& item = *static_cast<const texported_item*>(entry);
    if (!nwm_exports_routine(item)) {
      nwm_refuse_variable_export();
      continue;
    }
    auto* symbol = static_cast<tprocsym*>(item.symbol);
    if (symbol->overloads == nullptr || symbol->overloads->item_count() == 0)
      report_internal_error(2026123002);  // an exported routine without definitions
    // The first definition stands for the routine; further overloads get no stub of their own.
    const shortstring routine_name = static_cast<tprocdef*>(symbol->overloads->item_at(0))->assembler_name();
    const shortstring export_name = item.name.value();
    // The routine's own symbol already carries the export name, and a stub would define that
    // symbol a second time.
    if (routine_name == export_name) continue;
    TAsmList* list = current_asmdata->lists[al_procedures];
    // The stub starts on a 4-byte boundary, padded with 0x90, the x86 NOP. A routine with the
    // assembler name "P_FOO" exported as "Foo" gets a global label "Foo" followed by `jmp P_FOO`,
    // so both names reach the same code.
    list->append_item(alignment_item_class->create_with_alignment_and_fill(4, 0x90));
    list->append_item(tai_symbol::start_global_symbol_by_name(export_name, AT_FUNCTION, 0, nullptr));
    list->append_item(taicpu::create_with_symbol_operand(
        A_JMP, S_NO, current_asmdata->reference_external_symbol(routine_name, AT_FUNCTION)));
    list->append_item(tai_symbol_end::end_symbol_by_name(export_name));
  }
}

void texportlibnetware::export_routine(texported_item* item) { netware_export_routine(*this, item); }

// The flag must be set before the item is handed over, because the shared routine may free it. A
// variable takes its sorted place like a routine and is refused only when the table or the EXPORT
// lines are made.
void texportlibnetware::export_variable(texported_item* item) {
  item->is_variable = true;
  export_routine(item);
}

void texportlibnetware::generate_export_table() { netware_generate_export_table(); }

const texportlib_class texportlibnetware_record{texportlibnetware::static_class(),
                                                []() -> texportlib* { return create<texportlibnetware>(); }};

// ---------------------------------------------------------------------------
// The link files.

bool netware_definition_word(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    // Plain `char` may be signed; without the cast, bytes from 0x80 up would be negative and count
    // as control characters. As it is, accented letters pass while "my file.o" is refused at its
    // blank.
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F || c == '"' || c == '\'' || c == '#') return false;
  }
  return true;
}

// Uses up its input: the object, static and shared library lists of the linker are empty
// afterwards, and the quote-free texts and the raised stack size stay in the global settings. A
// second call would therefore write a script without the objects.
bool write_netware_link_files(TExternalLinker& linker, TLinkRes*& definition_file, const tnetwarelinkfiles& files) {
  // A definition file left from an earlier call is released before the pointer is overwritten.
  free_and_nil(definition_file);
  TLinkRes* script = create<TLinkRes>(output_exe_dir + linker.response_file_name, true);
  // The prefix keeps the two files apart in one directory: "link.res" is the ld script and
  // "nlink.res" the definition file. `run_netware_link_steps` builds both names again in the same
  // way, so the two places must change together.
  definition_file = create<TLinkRes>(output_exe_dir + "n" + linker.response_file_name, true);
  TLinkRes& definition = *definition_file;
  bool names_held = true;

  // The module's texts, in double quotes that they cannot hold themselves.
  nwm_remove_double_quotes(description_text);
  nwm_remove_double_quotes(netware_screen_name);
  nwm_remove_double_quotes(netware_thread_name);
  nwm_remove_double_quotes(netware_copyright_text);
  if (!description_text.empty()) definition.add("DESCRIPTION \"" + description_text.str() + "\"");
  definition.add("VERSION " + std::to_string(version_major) + "," + std::to_string(version_minor) + "," +
                 std::to_string(version_revision));
  if (!netware_screen_name.empty()) definition.add("SCREENNAME \"" + netware_screen_name.str() + "\"");
  if (!netware_thread_name.empty()) definition.add("THREADNAME \"" + netware_thread_name.str() + "\"");
  if (!netware_copyright_text.empty()) definition.add("COPYRIGHT \"" + netware_copyright_text.str() + "\"");

  // The global itself is raised, so 16384 becomes 32768 for later readers too, while 65536 is
  // kept.
  if (stack_size < netware_minimum_stack) stack_size = netware_minimum_stack;
  definition.add("STACKSIZE " + std::to_string(stack_size));

  // `&=` on the whole call, unlike `&&`, evaluates the right side even after a refusal, so later
  // names are still checked and reported. The same form is used down to the EXPORT lines.
  names_held &= nwm_add_definition_line(definition, "INPUT ", output_exe_dir + files.temporary_object);

  // The objects: the runtime's preludes first.
  script->add("INPUT(");
  if (files.libc_runtime) {
    // "libcpre.gcc" is looked for only when "nwplibc" is not found.
    std::string prelude = find_object_file("nwplibc", "", false);
    if (prelude.empty()) prelude = find_object_file("libcpre.gcc", "", false);
    names_held &= nwm_add_script_object(*script, prelude);
    names_held &= nwm_add_script_object(*script, find_object_file(files.is_library ? "nwl_dlle" : "nwl_main", "", false));
  } else {
    names_held &= nwm_add_script_object(*script, find_object_file("nwpre", "", false));
  }
  // The objects follow the prelude in the order they were added; empty names are skipped.
  while (!linker.object_files->is_empty()) {
    const std::string name = linker.object_files->take_first();
    if (!name.empty()) names_held &= nwm_add_script_object(*script, find_object_file(name, "", false));
  }
  script->add(")");

  names_held &= nwm_add_definition_line(definition, "OUTPUT ", nwm_module_output_name(files.is_library));

  // These keywords name symbols that the linked objects must define, so they have to match the
  // prelude chosen above.
  if (files.libc_runtime) {
    definition.add("START _LibCPrelude");
    definition.add("EXIT _LibCPostlude");
    definition.add("CHECK _LibCCheckUnload");
    definition.add("REENTRANT");
  } else {
    definition.add("START _Prelude");
    definition.add("EXIT _Stop");
    definition.add("CHECK KZR_NW_CHECKFUNCTION");
  }

  // The same switch puts "-s" on ld's command line, so symbols are either stripped there or asked
  // for here, not both.
  if (!nwm_global_switch(cs_link_strip)) {
    nwm_progress("DEBUG");
    definition.add("DEBUG");
  }

  // Static libraries: archives go to ld, the rest are import lists.
  if (!linker.static_lib_files->is_empty()) {
    // ld searches the archives of a GROUP again until no new undefined symbol is resolved, so
    // archives that need each other can come in either order.
    script->add("GROUP(");
    while (!linker.static_lib_files->is_empty()) {
      const std::string name = linker.static_lib_files->take_first();
      // The lowered name decides the kind and forms the ".imp" name; an archive is still searched
      // for under the name as given.
      const std::string lower = nwm_lowercase_file_name(name);
      if (lower.find(".a") != std::string::npos) {
        const std::string found = find_object_file(name, "", false);
        nwm_progress("adding Object File (StaticLibFiles) " + found);
        names_held &= add_linker_script_file(*script, found);
        continue;
      }
      std::string import_list;
      find_library_file(nwm_cut_at(lower, target_system.static_lib_ext.view()) + ".imp", "", "", import_list);
      // An `import_list` that is still empty is refused like any other unusable name, which stops
      // the link.
      names_held &= nwm_add_definition_line(definition, "IMPORT @", import_list);
    }
    script->add(")");
  }

  // Shared libraries: their import lists, and the module each one names
  // unless its name begins with "!".
  while (!linker.shared_lib_files->is_empty()) {
    const std::string lower = nwm_lowercase_file_name(linker.shared_lib_files->take_first());
    // "!clib" gives the stem "clib" and only an IMPORT line. "clib.nlm", with ".nlm" as the shared
    // library extension, gives the IMPORT line for "clib.imp" and also "MODULE clib.nlm".
    std::string stem = nwm_cut_at(lower, target_system.shared_lib_ext.view());
    const bool names_module = stem.empty() || stem[0] != '!';
    if (!names_module) stem.erase(0, 1);
    std::string import_list;
    find_library_file(stem + ".imp", "", "", import_list);
    names_held &= nwm_add_definition_line(definition, "IMPORT @", import_list);
    if (names_module) names_held &= nwm_add_definition_line(definition, "MODULE ", lower);
  }

  if (TLinkedList* exports = active_module != nullptr ? active_module->export_list : nullptr; exports != nullptr) {
    for (TLinkedListItem* entry = exports->first; entry != nullptr; entry = entry->next) {
      const auto& item = *static_cast<const texported_item*>(entry);
      if (!nwm_exports_routine(item)) {
        nwm_refuse_variable_export();
        continue;
      }
      // The export name is written, not the assembler name; where they differ, the jump stub
      // supplies the symbol.
      names_held &= nwm_add_definition_line(definition, "EXPORT ", std::string(item.name.view()));
    }
  }

  // A script missing a refused name would link something other than what
  // was asked for: it is not written at all.
  const bool written = names_held && script->write_to_file();
  free_object(script);

  // The user's linker options are lines of the definition file.
  std::string options = linker_option_text;
  std::size_t first = 0;
  while (first < options.size() && options[first] == ' ') ++first;
  options.erase(0, first);
  std::string unquoted;
  // Quotes are taken out before the text is split, so they do not protect a semicolon.
  for (const char c : options)
    if (c != '"') unquoted += c;
  std::size_t start = 0;
  // "A 1;;B" yields the lines "A 1" and "B", as empty parts are dropped. An option may consist of
  // several words, so these lines do not go through the one-word check.
  while (start <= unquoted.size()) {
    const std::size_t semicolon = unquoted.find(';', start);
    const std::size_t end = semicolon == std::string::npos ? unquoted.size() : semicolon;
    const std::string part = unquoted.substr(start, end - start);
    if (!part.empty()) {
      nwm_progress("adding \"" + part + "\" to nlmconv input");
      definition.add(part);
    }
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
  // The definition file remains in memory for the caller, who must free it when the result is
  // false.
  return written;
}

// Expects the definition file filled by `write_netware_link_files` with the same `files`. When ld
// fails, `definition_file` is left as it was and the caller frees it; after ld has succeeded it is
// freed here in every case.
bool run_netware_link_steps(TExternalLinker& linker, TLinkRes*& definition_file, const tnetwarelinkfiles& files,
                            bool& converted) {
  converted = false;
  const std::string script_name = output_exe_dir + linker.response_file_name;
  const std::string definition_name = output_exe_dir + "n" + linker.response_file_name;
  const std::string object_name = output_exe_dir + files.temporary_object;
  const std::string quoted_output = shell_quote_ansistring(nwm_output_file_name(files.is_library));
  const std::string quoted_object = shell_quote_ansistring(object_name);
  const std::string strip_text = nwm_global_switch(cs_link_strip) ? "-s" : "";
  // Under `cs_link_nolink` nothing is deleted, so the script and the definition file stay for a
  // later run by hand.
  const bool deletes = !nwm_global_switch(cs_link_nolink);

  bool success = nwm_run(linker, linker.exe_commands[0].str(),
                         {{"$EXE", quoted_output},
                          {"$RES", shell_quote_ansistring(script_name)},
                          {"$STRIP", strip_text},
                          {"$TMPOBJ", quoted_object}});
  if (success && deletes) std::remove(script_name.c_str());
  if (!success) return false;

  // A null or unwritable definition file ends the run before nlmconv starts; the object made by ld
  // then stays on disk.
  const bool definition_written = definition_file != nullptr && definition_file->write_to_file();
  free_and_nil(definition_file);
  if (!definition_written) return false;
  success = nwm_run(linker, linker.exe_commands[1].str(), {{"$RES", shell_quote_ansistring(definition_name)}});
  // Only a successful conversion removes its inputs; after a failure both remain for inspection.
  if (success && deletes) {
    std::remove(definition_name.c_str());
    std::remove(object_name.c_str());
  }
  converted = success;
  return success;
}

void set_netware_default_commands(TExternalLinker& linker) {
  // "-Ur" makes relocatable output, as "-r" does, but also resolves constructor tables. "$RES"
  // stands for a different file in each template: the ld script here, the definition file for
  // nlmconv.
  linker.exe_commands[0] = "ld -Ur -T $RES $STRIP -o $TMPOBJ";
  linker.exe_commands[1] = "nlmconv -T$RES";
}

// ---------------------------------------------------------------------------
// The external linker.

tlinkernetware::~tlinkernetware() { free_object(definition_file); }

void tlinkernetware::set_default_commands() { set_netware_default_commands(*this); }

namespace {

// Called once for writing the files and once for running the steps; both must get the same object
// name, or nlmconv would look for an object that ld did not make.
tnetwarelinkfiles nwm_clib_link_files(bool is_library) {
  tnetwarelinkfiles files;
  files.is_library = is_library;
  files.libc_runtime = target_system.system == system_i386_netwlibc;
  files.temporary_object = "link~tmp._o_";
  return files;
}

}  // namespace

bool tlinkernetware::write_link_files(bool is_library) {
  return write_netware_link_files(*this, definition_file, nwm_clib_link_files(is_library));
}

bool tlinkernetware::make_executable() {
  // The message is held back when the link is only scripted.
  if (!nwm_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, nwm_output_file_name(false));
  if (!write_link_files(false)) {
    free_and_nil(definition_file);
    return false;
  }
  bool converted = false;
  const bool success = run_netware_link_steps(*this, definition_file, nwm_clib_link_files(false), converted);
  // Needed for the case where ld failed, as the link steps then return without freeing the
  // definition file. Otherwise the pointer is already null.
  free_and_nil(definition_file);
  return success;
}

const TLinker_class tlinkernetware_record{tlinkernetware::static_class(),
                                          []() -> TLinker* { return create<tlinkernetware>(); }};

// Both linkers serve the same target and share its import and export classes. The records are
// passed by address, which is sound because they are constants at namespace scope and live as long
// as the program.
void t_nwm_initialisation() {
  register_linker_class(ld_netware, &tlinkernetware_record);
  register_linker_class(ld_int_netware, &TInternalLinkerNetware_record);
  register_import_library_class(system_i386_Netware, &timportlibnetware_record);
  register_export_library_class(system_i386_Netware, &texportlibnetware_record);
  add_target_to_registry(system_i386_Netware_info);
}

}  // namespace qxc
