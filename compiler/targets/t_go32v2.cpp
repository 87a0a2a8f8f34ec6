// The GO32 V2 target unit: the internal linker's script, the GNU ld linker
// (its "coff-go32-exe" script, its response file and the ld run) and the
// unit's initialisation.
#include "targets/t_go32v2.h"

#include <cstdio>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "formats/ogcoff.h"
#include "formats/ogcoff_exe.h"
#include "link/cscript.h"
#include "link/t_linux.h"
#include "modules/fmodule.h"
#include "output/owar.h"
#include "targets/targetdescgo32v2.h"

namespace qxc {

namespace {

bool go32_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

// A failed removal goes unreported: the result of std::remove is dropped, so a file that is
// already gone does not turn a good link into a failed one.
void go32_delete_file(const std::string& name) {
  if (!name.empty()) std::remove(name.c_str());
}

// The libraries to link besides the static ones, in order: every shared
// library but the C library by its stem, then "c" and "gcc" when the C
// library was among them, so that they come after everything that needs
// them.
std::vector<std::string> go32_shared_libraries(TCmdStrList& list) {
  // The list is walked and not emptied, and repeated names stay repeated. Stems "m", "c", "m" give
  // "m", "m", "c", "gcc"; without a "c" neither "c" nor "gcc" is added.
  std::vector<std::string> names;
  bool link_libc = false;
  for (TCmdStrListItem* item = list.first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next)) {
    const std::string stem = shared_library_stem(item->str);
    if (stem == "c")
      link_libc = true;
    else if (!stem.empty())
      names.push_back(stem);
  }
  if (link_libc) {
    names.emplace_back("c");
    names.emplace_back("gcc");
  }
  return names;
}

// The name as one word of the ld script or the response file, with "/" for
// every "\"; false (09037) for a name that neither can hold.
bool go32_word(const std::string& name, std::string& word) {
  // The slashes are turned before the word is formed, so any quoting applies to the final text.
  // The message names the file as the caller gave it, with its backslashes.
  if (linux_script_word(backslashes_to_slashes(name), word)) return true;
  refuse_linker_script_name(name);
  return false;
}

// The internal script's fixed part, after the inputs.
constexpr const char* go32_internal_layout[] = {
    "ENTRYNAME start",
    "HEADER",
    "EXESECTION .text",
    "  OBJSECTION  .text*",
    "  SYMBOL etext",
    "  PROVIDE _etext",
    "ENDEXESECTION",
    "EXESECTION .data",
    "  SYMBOL djgpp_first_ctor",
    "  OBJSECTION .ctors.*",
    "  OBJSECTION .ctor",
    "  OBJSECTION .ctors",
    "  SYMBOL djgpp_last_ctor",
    "  SYMBOL djgpp_first_dtor",
    "  OBJSECTION .dtors.*",
    "  OBJSECTION .dtor",
    "  OBJSECTION .dtors",
    "  SYMBOL djgpp_last_dtor",
    "  SYMBOL __environ",
    "  SYMBOL _environ",
    "  LONG 0",
    "  OBJSECTION .data*",
    "  OBJSECTION .kzr*",
    "  OBJSECTION .gcc_exc*",
    "  SYMBOL ___EH_FRAME_BEGIN__",
    "  OBJSECTION .eh_fram*",
    "  SYMBOL ___EH_FRAME_END__",
    "  LONG 0",
    "  SYMBOL edata",
    "  SYMBOL _edata",
    "ENDEXESECTION",
    "EXESECTION .bss",
    "  OBJSECTION .bss*",
    "  SYMBOL end",
    "  SYMBOL _end",
    "ENDEXESECTION",
    "EXESECTION .stab",
    "  OBJSECTION .stab",
    "ENDEXESECTION",
    "EXESECTION .stabstr",
    "  OBJSECTION .stabstr",
    "ENDEXESECTION",
};

// The two literals are joined into one comma-separated list, so the comma that ends the first one
// is needed to keep ".debug_loc" and ".debug_macinfo" apart. The GNU ld script's tail lists the
// same nine sections, and a section added here belongs there too.
constexpr const char* go32_dwarf_sections =
    ".debug_aranges,.debug_pubnames,.debug_info,.debug_abbrev,.debug_line,.debug_frame,.debug_str,.debug_loc,"
    ".debug_macinfo";

// The GNU ld script's head, before the start-up object.
constexpr const char* go32_script_head[] = {
    "OUTPUT_FORMAT(\"coff-go32-exe\")",
    "ENTRY(start)",
    "SECTIONS",
    "{",
    "  .text  0x1000+SIZEOF_HEADERS : {",
    "  . = ALIGN(16);",
};

// The GNU ld script after the objects' code.
constexpr const char* go32_script_tail[] = {
    "    *(.text)",
    "    *(.text.*)",
    "    etext  =  . ;",
    "    PROVIDE(_etext  =  .);",
    "    . = ALIGN(0x200);",
    "  }",
    "    .data  ALIGN(0x200) : {",
    "      djgpp_first_ctor = . ;",
    "      *(SORT(.ctors.*))",
    "      *(.ctor)",
    "      *(.ctors)",
    "      djgpp_last_ctor = . ;",
    "      djgpp_first_dtor = . ;",
    "      *(SORT(.dtors.*))",
    "      *(.dtor)",
    "      *(.dtors)",
    "      djgpp_last_dtor = . ;",
    "      __environ = . ;",
    "      _environ = .;",
    "      LONG(0)",
    "      . = ALIGN(0x20);",
    "      *(.data)",
    "      *(.data.*)",
    "      . = ALIGN(0x20);",
    "      *(.kzr*)",
    "      . = ALIGN(0x20);",
    "      *(.gcc_exc)",
    "      ___EH_FRAME_BEGIN__ = . ;",
    "      *(.eh_fram*)",
    "      ___EH_FRAME_END__ = . ;",
    "      LONG(0)",
    "       edata  =  . ; _edata = .;",
    "       . = ALIGN(0x200);",
    "    }",
    "    .bss  SIZEOF(.data) + ADDR(.data) :",
    "    {",
    "      _object.2 = . ;",
    "      . += 32 ;",
    "      *(.bss)",
    "      *(.bss.*)",
    "      *(COMMON)",
    "       end = . ; _end = .;",
    "       . = ALIGN(0x200);",
    "    }",
    "    /* Stabs debugging sections.  */",
    "    .stab 0 : { *(.stab) }",
    "    .stabstr 0 : { *(.stabstr) }",
    "    /* DWARF 2 */",
    "    .debug_aranges  0 : { *(.debug_aranges) }",
    "    .debug_pubnames 0 : { *(.debug_pubnames) }",
    "    .debug_info     0 : { *(.debug_info) *(.gnu.linkonce.wi.*) }",
    "    .debug_abbrev   0 : { *(.debug_abbrev) }",
    "    .debug_line     0 : { *(.debug_line) }",
    "    .debug_frame    0 : { *(.debug_frame) }",
    "    .debug_str      0 : { *(.debug_str) }",
    "    .debug_loc      0 : { *(.debug_loc) }",
    "    .debug_macinfo  0 : { *(.debug_macinfo) }",
    "  }",
};

}  // namespace

// ---------------------------------------------------------------------------
// The GNU ld linker.

void TExternalLinkerGo32v2::after_construction() {
  TExternalLinker::after_construction();
  // A library named twice stays twice in the list. ld searches a library outside a group once, at
  // its place in the order, so a repeated name can resolve what a later library asks for.
  shared_lib_files->allow_duplicates = true;
  static_lib_files->allow_duplicates = true;
}

// make_executable splits this at the first blank into the program "ld" and the arguments "$OPT
// $RES", then fills in both placeholders.
void TExternalLinkerGo32v2::set_default_commands() { exe_commands[0] = "ld $OPT $RES"; }

// The script is collected in memory and written in one step at the end. The order of the pieces
// matters: the head leaves the .text block open, the start-up object and the objects add their
// lines inside it, and the tail closes the block and then the SECTIONS braces. A refused name does
// not stop the loop, so one run reports all names that cannot be held.
bool TExternalLinkerGo32v2::write_script_file() {
  TLinkRes* script = create<TLinkRes>(output_exe_dir + script_file_name, true);
  bool names_held = true;
  for (const char* line : go32_script_head) script->add(line);
  std::string word;
  // The start-up object comes before the other objects, so its code lies at the front of .text.
  if (go32_word(find_object_file("prt0", "", false), word))
    script->add("  " + word + "(.text)");
  else
    names_held = false;
  // The objects stay in the list: the response file runs after this.
  for (TCmdStrListItem* item = object_files->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next)) {
    // The test precedes the alignment line, so an empty entry leaves nothing in the script.
    if (item->str.empty()) continue;
    // Each object's code starts at a multiple of 16: with the location counter at 0x1234, the next
    // object begins at 0x1240.
    script->add("  . = ALIGN(16);");
    if (go32_word(item->str, word))
      script->add("  " + word + "(.text)");
    else
      names_held = false;
  }
  // The tail's "*(.text)" comes after the named objects because ld puts an input section where it
  // first matches. It therefore collects just the code not placed yet, such as that of library
  // members.
  for (const char* line : go32_script_tail) script->add(line);
  // The "&=" does not short-circuit, so the second group of directories is still added and checked
  // when a name in the first was refused. These lines stand after the closing brace of SECTIONS,
  // outside any output section.
  names_held &= add_search_dir_lines(*script, linker_module_local_path(linker_current_module(), mlp_library_path));
  names_held &= add_search_dir_lines(*script, library_search_path);
  // A script missing a refused name would link something other than what
  // was asked for: it is not written at all.
  const bool written = names_held && script->write_to_file();
  // Freed whether or not the file was written; the result was saved first because it depends on
  // the object.
  free_object(script);
  return written;
}

// Works like write_script_file: names_held gathers the refusals, and a single one keeps the whole
// file from being written. For that reason the lines below may add a word that go32_word has just
// refused; it never reaches the disk.
bool TExternalLinkerGo32v2::write_response_file() {
  tmodulebase* module = linker_current_module();
  // Without a current module the name is empty, and the test avoids reading through a null
  // pointer.
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  TLinkRes* response = create<TLinkRes>(output_exe_dir + response_file_name, true);
  bool names_held = true;
  std::string word;
  // The script is named with the same directory and file name that write_script_file uses; the two
  // must change together, or ld would look for a script that is not there.
  names_held &= go32_word(output_exe_dir + script_file_name, word);
  response->add("--script=" + word);
  if (go32_switch(cs_link_map)) {
    // The map lies beside the program: "prog.exe" gives "prog.map".
    names_held &= go32_word(change_file_ext(exe_name, ".map"), word);
    response->add("-Map " + word);
  }
  // Both the assembler and the target must support section-wise smart linking before ld is told to
  // drop unreferenced sections.
  if (target_assembler.flags.contains(af_smartlink_sections) && target_system.flags.contains(tf_smartlink_sections))
    response->add("--gc-sections");
  // The options are added as they stand, without go32_word, because quoting the text as one word
  // would merge several options into one.
  if (!extra_options.empty()) response->add(extra_options);
  if (go32_switch(cs_link_strip)) response->add("-s");
  names_held &= go32_word(exe_name, word);
  response->add("-o " + word);
  // ld searches the libraries between "-(" and "-)" again and again until no new reference is
  // resolved, so static libraries may depend on each other in any order. With no static library
  // the group is left out.
  if (!static_lib_files->is_empty()) {
    response->add("-(");
    for (TCmdStrListItem* item = static_lib_files->first_item(); item != nullptr;
         item = static_cast<TCmdStrListItem*>(item->next))
      names_held &= add_linker_script_file(*response, backslashes_to_slashes(item->str));
    response->add("-)");
  }
  for (const std::string& name : go32_shared_libraries(*shared_lib_files)) {
    // The "-l" is joined to the name before the word is formed, so a name that needs quotes is
    // quoted together with its option. These libraries follow the group and are searched in list
    // order, which is why "c" and "gcc" have to be last.
    if (go32_word("-l" + name, word))
      response->add(word);
    else
      names_held = false;
  }
  const bool written = names_held && response->write_to_file();
  free_object(response);
  return written;
}

// Runs the whole link: script, response file, then ld. The return value is false when either file
// cannot be made, and otherwise tells whether the tool run succeeded.
bool TExternalLinkerGo32v2::make_executable() {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!go32_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);

  // The "||" stops at the first failure, so no response file is made for a script that was not
  // written, and ld does not run with either one absent.
  if (!write_script_file() || !write_response_file()) return false;
  const std::string response = output_exe_dir + response_file_name;
  std::string program;
  std::string arguments;
  split_at_first_blank(exe_commands[0].view(), program, arguments);
  // The "@" makes ld read its options from the file. It is put before the quoted path, so a
  // directory with a blank still arrives as one argument.
  const std::string response_argument = "@" + shell_quote_ansistring(response);
  // With the extra options "-v" and a response file "link.res", "$OPT $RES" becomes "-v
  // @link.res", apart from any quoting of the path.
  arguments = expand_command_template(arguments, {{"$OPT", extra_options}, {"$RES", response_argument}});
  // The prefix is joined to the program name before the search: a prefix "i386-go32v2-" makes it
  // look for "i386-go32v2-ld".
  const bool success = execute_tool(find_utility(cross_tool_prefix + program), arguments, true, false);
  // Both files stay after a failed link, and also under cs_link_nolink, where a link run later
  // still has to read them.
  if (success && !go32_switch(cs_link_nolink)) {
    go32_delete_file(response);
    go32_delete_file(output_exe_dir + script_file_name);
  }
  return success;
}

// Pairs the class with a function that creates it, which is all the registration needs. The
// header's extern declaration gives this const object external linkage; without it the name would
// be local to this unit.
const TLinker_class TExternalLinkerGo32v2_record{TExternalLinkerGo32v2::static_class(),
                                                 []() -> TLinker* { return create<TExternalLinkerGo32v2>(); }};

// ---------------------------------------------------------------------------
// The internal linker.

TInternalLinkerGo32v2::TInternalLinkerGo32v2() {
  // The three records choose the formats: go32 COFF for the image and for the objects read, and
  // the ar reader for libraries.
  exe_output_class = &TDJCoffexeoutput_record;
  object_input_class = &TDJCoffObjInput_record;
  archive_reader_class = &tarobjectreader_record;
}

// Builds the script in the order inputs, fixed layout, debugging sections. Objects and static
// libraries are taken out of their lists, so a second call would find those two empty; the shared
// libraries are only walked.
void TInternalLinkerGo32v2::set_default_script() {
  TCmdStrList& script = *link_script;
  // A start-up path with a blank is one parameter only when quoted.
  script.append_string("READOBJECT " + script_quoted(find_object_file("prt0", "", false)));
  while (!object_files->is_empty()) {
    const std::string name = object_files->take_first();
    if (!name.empty()) script.append_string("READOBJECT " + script_quoted(name));
  }
  while (!static_lib_files->is_empty()) {
    const std::string name = static_lib_files->take_first();
    if (!name.empty()) script.append_string("READSTATICLIBRARY " + script_quoted(name));
  }
  for (const std::string& name : go32_shared_libraries(*shared_lib_files)) {
    std::string found;
    // The stem is completed with the target's prefix and extension for static C libraries: with
    // "lib" and ".a", the stem "m" is sought as "libm.a". A missing library is reported and the
    // loop goes on, so the others are still checked.
    if (find_library_file(name, target_system.static_c_lib_prefix.str(), target_system.static_c_lib_ext.str(), found))
      script.append_string("READSTATICLIBRARY " + script_quoted(found));
    else
      emit_message1(exec_e_import_library_not_found, name);
  }
  // The layout has to follow the inputs, since its OBJSECTION patterns select from the objects and
  // libraries read above.
  for (const char* line : go32_internal_layout) script.append_string(line);
  script_add_exe_sections(go32_dwarf_sections);
  script.append_string("STABS");
  script.append_string("SYMBOLS");
}

const TLinker_class TInternalLinkerGo32v2_record{TInternalLinkerGo32v2::static_class(),
                                                 []() -> TLinker* { return create<TInternalLinkerGo32v2>(); }};

// ---------------------------------------------------------------------------
// Initialisation.

void t_go32v2_initialisation() {
  // The two linkers have separate identifiers, so both can be registered for the one target.
  register_linker_class(ld_go32v2, &TExternalLinkerGo32v2_record);
  register_linker_class(ld_int_go32v2, &TInternalLinkerGo32v2_record);
  add_target_to_registry(system_i386_GO32V2_info);
}

}  // namespace qxc
