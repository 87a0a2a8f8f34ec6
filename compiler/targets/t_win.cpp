// The Windows target unit: the GNU ld linker (commands, the linker script,
// the steps with dlltool, the patching of the PE file), the internal
// linker's script, the start-up unit, the DLL scanner and the unit's
// initialisation.
#include "targets/t_win.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "formats/ogcoff.h"
#include "formats/ogcoff_exe.h"
#include "link/comprsrc.h"
#include "link/cscript.h"
#include "link/gendef.h"
#include "link/t_linux.h"
#include "modules/fmodule.h"
#include "output/owar.h"
#include "targets/targetdescwindows.h"

namespace qxc {

// Links Windows programs and DLLs in two ways. The external linker writes a full ld script from
// the collected file lists, runs ld once or the sequence ld, dlltool, ld, then patches the PE
// headers of the result in place. The internal linker gets a similar section layout as script
// lines of its own. Both choose the start-up unit through one shared function. The DLL scanner
// takes imports straight from a DLL's exports when no import library is found, and the
// initialisation registers these classes for Win32 and Windows CE.
const tresinfo res_gnu_windres_info{res_gnu_windres,
                                    "vivovi",
                                    "-o $OBJ -a $ARCH -of coff $DBG",
                                    "windres",
                                    "--include $INC -O res -D KZR -o $RES $RC",
                                    {},
                                    nullptr};

namespace {

bool win_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }
bool win_module_switch(tmoduleswitch s) { return current_settings.module_switches.contains(s); }

// Input format and emulation for ld, shared by the four ld commands so that the first and the last
// link of a sequence agree.
constexpr const char* win_target_options = "-b pei-i386 -m i386pe";

// The fixed part of the linker script, after the inputs.
constexpr const char* win_script_text[] = {
    "SEARCH_DIR(\"/usr/i686-pc-cygwin/lib\"); SEARCH_DIR(\"/usr/lib\"); SEARCH_DIR(\"/usr/lib/w32api\");",
    "OUTPUT_FORMAT(pei-i386)",
    "ENTRY(_mainCRTStartup)",
    "SECTIONS",
    "{",
    "  . = SIZEOF_HEADERS;",
    "  . = ALIGN(__section_alignment__);",
    "  .text  __image_base__ + ( __section_alignment__ < 0x1000 ? . : __section_alignment__ ) :",
    "  {",
    "    __text_start__ = . ;",
    "    *(.init)",
    "    *(.text .stub .text.* .gnu.linkonce.t.*)",
    "    *(SORT(.text$*))",
    "    *(.glue_7t)",
    "    *(.glue_7)",
    "    . = ALIGN(8);",
    "     ___CTOR_LIST__ = .; __CTOR_LIST__ = . ;",
    "    LONG (-1);",
    "    *(.ctors); *(.ctor); *(SORT(.ctors.*));  LONG (0);",
    "     ___DTOR_LIST__ = .; __DTOR_LIST__ = . ;",
    "    LONG (-1);",
    "    *(.dtors); *(.dtor); *(SORT(.dtors.*));  LONG (0);",
    "     *(.fini)",
    "    PROVIDE (etext = .);",
    "    *(.gcc_except_table)",
    "  }",
    "  .data BLOCK(__section_alignment__) :",
    "  {",
    "    __data_start__ = . ;",
    "    *(.data .data.* .gnu.linkonce.d.* .kzr*)",
    "    *(.data2)",
    "    *(SORT(.data$*))",
    "    *(.jcr)",
    nullptr,  // the thread-variable index, built with the target's C prefix
    "    LONG (0);",
    "    __data_end__ = . ;",
    "    *(.data_cygwin_nocopy)",
    "  }",
    "  .rdata BLOCK(__section_alignment__) :",
    "  {",
    "    *(.rdata)",
    "    *(.rdata.*)",
    "    *(.rodata .rodata.* .gnu.linkonce.r.*)",
    "    *(SORT(.rdata$*))",
    "    *(.eh_frame)",
    "    ___RUNTIME_PSEUDO_RELOC_LIST__ = .;",
    "    __RUNTIME_PSEUDO_RELOC_LIST__ = .;",
    "    *(.rdata_runtime_pseudo_reloc)",
    "    ___RUNTIME_PSEUDO_RELOC_LIST_END__ = .;",
    "    __RUNTIME_PSEUDO_RELOC_LIST_END__ = .;",
    "  }",
    "  .pdata BLOCK(__section_alignment__) : { *(.pdata) }",
    "  .bss BLOCK(__section_alignment__) :",
    "  {",
    "    __bss_start__ = . ;",
    "    *(.bss .bss.* .gnu.linkonce.b.*)",
    "    *(SORT(.bss$*))",
    "    *(COMMON)",
    "    __bss_end__ = . ;",
    "  }",
    "  .edata BLOCK(__section_alignment__) : { *(.edata) }",
    "  .idata BLOCK(__section_alignment__) :",
    "  {",
    "    SORT(*)(.idata$2)",
    "    SORT(*)(.idata$3)",
    "    /* These zeroes mark the end of the import list.  */",
    "    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);",
    "    SORT(*)(.idata$4)",
    "    SORT(*)(.idata$5)",
    "    SORT(*)(.idata$6)",
    "    SORT(*)(.idata$7)",
    "  }",
    "  .CRT BLOCK(__section_alignment__) :",
    "  {",
    "    ___crt_xc_start__ = . ;",
    "    *(SORT(.CRT$XC*))  /* C initialization */",
    "    ___crt_xc_end__ = . ;",
    "    ___crt_xi_start__ = . ;",
    "    *(SORT(.CRT$XI*))  /* C++ initialization */",
    "    ___crt_xi_end__ = . ;",
    "    ___crt_xl_start__ = . ;",
    "    *(SORT(.CRT$XL*))  /* TLS callbacks */",
    "    /* ___crt_xl_end__ is defined in the TLS Directory support code */",
    "    PROVIDE (___crt_xl_end__ = .);",
    "    ___crt_xp_start__ = . ;",
    "    *(SORT(.CRT$XP*))  /* Pre-termination */",
    "    ___crt_xp_end__ = . ;",
    "    ___crt_xt_start__ = . ;",
    "    *(SORT(.CRT$XT*))  /* Termination */",
    "    ___crt_xt_end__ = . ;",
    "  }",
    "  .tls BLOCK(__section_alignment__) :",
    "  {",
    "    ___tls_start__ = . ;",
    "    *(.tls .tls.*)",
    "    *(.tls$)",
    "    *(SORT(.tls$*))",
    "    ___tls_end__ = . ;",
    "  }",
    "  .rsrc BLOCK(__section_alignment__) :",
    "  {",
    "    *(.rsrc)",
    "    *(SORT(.rsrc$*))",
    "  }",
    "  .reloc BLOCK(__section_alignment__) : { *(.reloc) }",
};

// write_response_file gives each of these an output section of its own after the fixed script
// text; ".debug_info" is told apart there by its exact name.
constexpr const char* win_debug_sections[] = {
    ".stab",          ".stabstr",         ".debug_aranges",   ".debug_pubnames", ".debug_info",      ".debug_abbrev",
    ".debug_line",    ".debug_frame",     ".debug_str",       ".debug_loc",      ".debug_macinfo",   ".debug_weaknames",
    ".debug_funcnames", ".debug_typenames", ".debug_varnames", ".debug_ranges"};

// Fills eight digits from the right, four bits at a time, so 0x400000 gives "00400000". Bits above
// the low 32 are dropped, so a caller with a wider value has to check it first.
std::string win_hex8(std::uint64_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = digits[value & 0xF];
  return out;
}

// The result of the removal is ignored: a link of one step may never have created the base or
// export file.
void win_delete_file(const std::string& name) {
  if (!name.empty()) std::remove(name.c_str());
}

// ---------------------------------------------------------------------------
// The PE file as post-processing sees it.

struct tpeheaders {
  // Kept as raw bytes and read through the coff_get and coff_put helpers at fixed offsets, so
  // neither struct padding nor the host's byte order matters.
  std::uint8_t file_header[coff_file_header_size];
  std::uint8_t optional_header[pe_optional_header_size];
};

// 09128 for a file that is no PE file of this size or cannot be read or
// written whole: the link fails.
[[noreturn]] void win_cant_post_process(const std::string& file_name) {
  // The message comes before the throw, and the function never returns, so callers can go on
  // without testing a result.
  emit_message1(exec_f_cant_post_process_executable, file_name);
  throw ECompilerAbort();
}

void win_read_exact(std::fstream& file, std::uint64_t position, void* bytes, std::size_t length,
                    const std::string& file_name) {
  // A stream that has hit an error or the end of the file refuses further reads until its state is
  // cleared. The seek is also what allows a read to follow a write on the same stream.
  file.clear();
  file.seekg(static_cast<std::streamoff>(position));
  file.read(static_cast<char*>(bytes), static_cast<std::streamsize>(length));
  // A short read counts as a failure too: a truncated file must not leave header bytes undefined.
  if (!file || static_cast<std::size_t>(file.gcount()) != length) win_cant_post_process(file_name);
}

void win_write_exact(std::fstream& file, std::uint64_t position, const void* bytes, std::size_t length,
                     const std::string& file_name) {
  file.clear();
  file.seekp(static_cast<std::streamoff>(position));
  file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(length));
  // Flushing here brings a write error out at this call, while the file name is at hand, rather
  // than at some later operation.
  file.flush();
  if (!file) win_cant_post_process(file_name);
}

}  // namespace

// ---------------------------------------------------------------------------
// The start-up unit.

void choose_windows_startup_unit(TLinker& linker) {
  // Other systems sharing these linkers, Windows CE among them, keep the start-up unit they
  // already have.
  if (target_system.system != system_i386_Win32) return;
  bool uses_cygwin = false;
  // Looks through the loaded modules' library lists and stops at the first that mentions cygwin;
  // the linker's own lists are searched separately below.
  for (tmodulebase* module = linker_first_loaded_module(); module != nullptr && !uses_cygwin;
       module = static_cast<tmodulebase*>(module->next))
    uses_cygwin = linker_module_contains_name(module, mll_other_shared_libraries, "cygwin") ||
                  linker_module_contains_name(module, mll_other_static_libraries, "cygwin");
  // Profiling is tested first and wins even when cygwin is linked; the plain unit is what remains
  // when neither applies.
  if (win_module_switch(cs_profile))
    linker.sys_init_unit = "sysinitgprof";
  else if (uses_cygwin || linker.shared_lib_files->find_string("cygwin") != nullptr ||
           linker.static_lib_files->find_string("cygwin") != nullptr)
    linker.sys_init_unit = "sysinitcyg";
  else
    linker.sys_init_unit = "sysinitpas";
}

// ---------------------------------------------------------------------------
// The linker.

void TExternalLinkerWin::after_construction() {
  TExternalLinker::after_construction();
  // With duplicates allowed, a library named twice stays in the list twice.
  shared_lib_files->allow_duplicates = true;
  static_lib_files->allow_duplicates = true;
  // Links running side by side in one directory each have their own.
  base_file_name = output_exe_dir + unique_file_name("base") + ".tmp";
  // This name and base_file_name replace the fixed temporary names of the command templates in
  // link().
  export_file_name = output_exe_dir + unique_file_name("exp") + ".tmp";
}

// The response file is a complete script: "-T" makes ld use it in place of
// its own default script, which it would otherwise extend.
void TExternalLinkerWin::set_default_commands() {
  // Entry 0 is the complete link and the only one run when there are neither relocations nor
  // definitions. Otherwise dlltool in entry 1 builds an export file from the base file and the
  // definitions, and entry 2 links again with that file added.
  const std::string ld = std::string("ld ") + win_target_options;
  exe_commands[0] = ld + " $OPT $GCSECTIONS $MAP $STRIP $APPTYPE $ENTRY  $IMAGEBASE $RELOC -o $EXE -T $RES";
  exe_commands[1] = "dlltool -S $ASBIN -D $EXE -e exp.$$$ $RELOC $DEF";
  // No $RELOC here: the base file was written by the first link and has been consumed by dlltool
  // before this one runs.
  exe_commands[2] = ld + " $OPT $STRIP $APPTYPE $ENTRY $IMAGEBASE -o $EXE -T $RES exp.$$$";
  dll_commands[0] = ld + " $OPT $GCSECTIONS $MAP $STRIP --dll $APPTYPE $ENTRY  $IMAGEBASE $RELOC -o $EXE -T $RES";
  dll_commands[1] = "dlltool -S $ASBIN -D $EXE -e exp.$$$ $RELOC $DEF";
  dll_commands[2] = ld + " $OPT $STRIP --dll $APPTYPE $ENTRY  $IMAGEBASE -o $EXE -T $RES exp.$$$";
}

void TExternalLinkerWin::init_startup_settings() { choose_windows_startup_unit(*this); }

bool TExternalLinkerWin::write_response_file(bool /*is_library*/) {
  // These libraries have to join the list before the shared library block below empties it into
  // the script.
  if (win_module_switch(cs_profile))
    for (const char* name : {"gmon", "c", "gcc", "kernel32"}) shared_lib_files->append_string(name);
  TLinkRes* script = create<TLinkRes>(output_exe_dir + response_file_name, true);
  // The lists are emptied as they are written, so the script can be produced only once per link.
  // From here on names_held gathers the results with &=, which still evaluates its right side
  // after a refusal, so the remaining names are handled as well.
  bool names_held = add_search_dir_lines(*script, linker_module_local_path(linker_current_module(), mlp_library_path));
  names_held &= add_search_dir_lines(*script, library_search_path);
  // The test keeps an empty INPUT block out of the script.
  if (!object_files->is_empty()) {
    script->begin_block("INPUT(");
    while (!object_files->is_empty()) names_held &= add_linker_script_file(*script, object_files->take_first());
    script->end_block(")");
  }
  // The static libraries follow the objects, so that ld already knows the undefined symbols when
  // it searches the archives.
  names_held &= add_static_library_group(*script, *static_lib_files);
  if (!shared_lib_files->is_empty()) {
    script->begin_block("INPUT(");
    const std::string prefix(target_system.shared_lib_prefix.view());
    while (!shared_lib_files->is_empty()) {
      std::string name = shared_lib_files->take_first();
      std::string found;
      // A library found under the static prefix and extension is entered as that file. Only a name
      // without such a file goes on to be entered as a library name.
      if (find_library_file(name, target_system.static_c_lib_prefix.str(), target_system.static_c_lib_ext.str(),
                            found)) {
        names_held &= add_linker_script_file(*script, found);
        continue;
      }
      // Only a leading prefix is cut. If the target's prefix were "lib", "libfoo" would become
      // "foo" while "mylib" would stay as it is.
      if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
      names_held &= add_linker_script_library(*script, shared_library_stem(name));
    }
    script->end_block(")");
  }
  // The nil entry marks the place of the thread-variable index. With a C prefix of "_" the line
  // reads "PROVIDE (__tls_index = .);", and PROVIDE makes ld define the symbol only if it is
  // referenced and no object defines it.
  for (const char* line : win_script_text) {
    if (line != nullptr)
      script->add(line);
    else
      script->add("    PROVIDE (" + target_system.c_prefix.str() + "_tls_index = .);");
  }
  // NOLOAD marks the debug sections as not to be loaded at run time. ".debug_info" also collects
  // the link-once pieces, which carry a different section name.
  for (const char* name : win_debug_sections) {
    const std::string n(name);
    if (n == ".debug_info")
      script->add("  .debug_info BLOCK(__section_alignment__) (NOLOAD) : { *(.debug_info) *(.gnu.linkonce.wi.*) }");
    else
      script->add("  " + n + " BLOCK(__section_alignment__) (NOLOAD) : { *(" + n + ") }");
  }
  // Closes the SECTIONS brace opened in win_script_text, so the debug sections have to be added
  // before it.
  script->add("}");
  // A script missing a refused name would link something else than what
  // was asked for: it is not written at all.
  const bool written = names_held && script->write_to_file();
  free_object(script);
  return written;
}

bool TExternalLinkerWin::make_executable() { return link(false); }

bool TExternalLinkerWin::make_shared_library() { return link(true); }

// Works out the option texts, writes the script, runs one or three commands and then patches the
// file. A library and a program differ in the output name, the entry symbol, the subsystem option
// and the command set.
bool TExternalLinkerWin::link(bool is_library) {
  tmodulebase* module = linker_current_module();
  const std::string output_name =
      module == nullptr ? std::string() : (is_library ? module->shared_library_file_name : module->executable_file_name);
  // The map file takes its name from the executable name even when a library is linked.
  const std::string map_base = module == nullptr ? std::string() : module->executable_file_name;
  if (!win_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, output_name);

  // With a relocation section wanted, the first ld run records the places to relocate in the base
  // file, and dlltool receives the same option to read them back.
  const std::string reloc = relocation_section ? "--base-file " + shell_quote_ansistring(base_file_name) : "";
  const std::string gcsections =
      win_global_switch(cs_link_smart) && target_system.flags.contains(tf_smartlink_sections) ? "--gc-sections" : "";
  std::string apptype;
  // On Windows CE a program gets its own subsystem whatever the application type. A library there
  // goes through the second test, and post-processing sets the header field afterwards.
  if (!is_library && target_system.system == system_i386_wince)
    apptype = "--subsystem wince";
  else if (app_type == app_gui)
    apptype = "--subsystem windows";
  std::string entry;
  // Only app_gui selects the WinMain entries; the other application types share the main ones.
  // These options follow the ENTRY line's default in the script with the symbol this link needs.
  if (is_library)
    entry = app_type == app_gui ? "--entry _DLLWinMainCRTStartup" : "--entry _DLLMainCRTStartup";
  else
    entry = app_type == app_gui ? "--entry=_WinMainCRTStartup" : "--entry=_mainCRTStartup";
  // Left empty when no base was given, so ld applies its own default. A base of 0x400000 gives
  // "--image-base=0x00400000".
  const std::string imagebase = image_base_given ? "--image-base=0x" + win_hex8(image_base) : "";
  const std::string strip = win_global_switch(cs_link_strip) ? "-s" : "";
  const std::string map =
      win_global_switch(cs_link_map) ? "-Map " + shell_quote_ansistring(change_file_ext(map_base, ".map")) : "";

  // Done before any tool is looked up or started, so a refused name or a failed write leaves no
  // partial link behind.
  if (!write_response_file(is_library)) return false;
  const std::string response = output_exe_dir + response_file_name;
  const bool has_definitions = active_def_file != nullptr && !active_def_file->nothing_to_write();
  // Either relocations or definitions are enough to need dlltool. A definition file with nothing
  // to write counts as none, and the link stays a single step.
  const std::int32_t steps = !relocation_section && !has_definitions ? 1 : 3;
  // Only dlltool needs the assembler: a link without it is not sent to the
  // script for its lack.
  const std::string asbin = steps > 1 ? find_utility(cross_tool_prefix + "as") : std::string();
  const shortstring* commands = is_library ? dll_commands : exe_commands;
  const std::string quoted_base = shell_quote_ansistring(base_file_name);
  const std::string quoted_export = shell_quote_ansistring(export_file_name);

  bool success = true;
  // A failing step ends the loop, so dlltool does not run on a failed link and the last link does
  // not run without its export file.
  for (std::int32_t step = 0; step < steps && success; ++step) {
    std::string program;
    std::string arguments;
    split_at_first_blank(commands[step].view(), program, arguments);
    if (program.empty()) continue;
    // The temporary files of this link, quoted, in place of the fixed names.
    for (const auto& [fixed, name] : {std::pair<const char*, const std::string*>{"exp.$$$", &quoted_export},
                                      std::pair<const char*, const std::string*>{"base.$$$", &quoted_base}}) {
      // The search resumes behind the inserted name, so a name that itself contained the fixed
      // text could not be replaced again without end. As this comes before the template is
      // expanded, the user's paths and options are not searched.
      for (std::size_t at = arguments.find(fixed); at != std::string::npos;
           at = arguments.find(fixed, at + name->size()))
        arguments.replace(at, std::strlen(fixed), *name);
    }
    std::string definitions;
    // The option has an effect only in the dlltool command, as the ld templates have no $DEF.
    // Definitions imply three steps, so the file is written before dlltool reads it.
    if (has_definitions) {
      active_def_file->write_file();
      definitions = "-d " + shell_quote_ansistring(active_def_file->file_name);
    }
    // One table serves all the commands; each template names only the placeholders it needs.
    arguments = expand_command_template(arguments, {{"$EXE", shell_quote_ansistring(output_name)},
                                                    {"$OPT", extra_options},
                                                    {"$RES", shell_quote_ansistring(response)},
                                                    {"$APPTYPE", apptype},
                                                    {"$ENTRY", entry},
                                                    {"$ASBIN", shell_quote_ansistring(asbin)},
                                                    {"$RELOC", reloc},
                                                    {"$IMAGEBASE", imagebase},
                                                    {"$GCSECTIONS", gcsections},
                                                    {"$STRIP", strip},
                                                    {"$MAP", map},
                                                    {"$DEF", definitions}});
    success = execute_tool(find_utility(cross_tool_prefix + program), arguments, step == 0, false);
  }
  // Patching has to wait for the last step, since the third command writes the executable anew.
  // With cs_link_nolink this call passes the settings to a tool instead.
  if (success) success = post_process_executable(output_name, is_library);
  // After a failure, or when cs_link_nolink is set, the script and the temporary files stay in the
  // output directory.
  if (success && !win_global_switch(cs_link_nolink)) {
    win_delete_file(response);
    win_delete_file(base_file_name);
    win_delete_file(export_file_name);
  }
  return success;
}

bool TExternalLinkerWin::post_process_executable(const std::string& file_name, bool /*is_library*/) {
  // In this mode the executable is not opened here. The subsystem, version and stack size that
  // would be patched below become options of "postw32", which is run for Win32 and WDOSX only, and
  // its result does not affect the link.
  if (win_global_switch(cs_link_nolink)) {
    std::string arguments;
    if (app_type == app_native)
      arguments = "--subsystem native";
    else if (app_type == app_gui)
      arguments = "--subsystem gui";
    else if (app_type == app_cui)
      arguments = "--subsystem console";
    if (!library_version_text.empty()) arguments += " --version " + library_version_text.str();
    arguments += " --input " + shell_quote_ansistring(file_name);
    // A stack size of zero means none was given, and the target's default is used, as in the
    // patching below.
    arguments += " --stack " + std::to_string(stack_size != 0 ? stack_size : static_cast<std::uint32_t>(target_system.default_stack_size));
    if (target_system.system == system_i386_Win32 || target_system.system == system_i386_wdosx)
      execute_tool(find_utility(cross_tool_prefix + "postw32"), arguments, false, false);
    return true;
  }

  // Opening for both reading and writing keeps the contents and fails if the file does not exist;
  // opening for writing alone would empty it.
  std::fstream file(file_name, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) {
    emit_message1(exec_f_cant_open_executable, file_name);
    throw ECompilerAbort();
  }
  file.seekg(0, std::ios::end);
  // The size is the limit for the section check below, which keeps the zero filling from making
  // the file longer.
  const std::uint64_t file_size = static_cast<std::uint64_t>(file.tellg());

  std::uint8_t dos_header[64];
  win_read_exact(file, 0, dos_header, sizeof dos_header, file_name);
  if (dos_header[0] != 'M' || dos_header[1] != 'Z') win_cant_post_process(file_name);
  // The DOS header holds the file offset of the PE signature at byte 60. An offset beyond the end
  // of the file makes the next read fail, which ends the link.
  const std::uint64_t signature_position = coff_get32(dos_header + 60);
  std::uint8_t signature[4];
  win_read_exact(file, signature_position, signature, 4, file_name);
  if (std::memcmp(signature, "PE\0\0", 4) != 0) win_cant_post_process(file_name);
  // The file header begins right behind the four signature bytes, the optional header behind the
  // file header, and the section table behind that.
  const std::uint64_t headers_position = signature_position + 4;
  tpeheaders headers;
  win_read_exact(file, headers_position, headers.file_header, sizeof headers.file_header, file_name);
  // Only a 32-bit image has the optional header this patches.
  if (coff_get16(headers.file_header + 16) != pe_optional_header_size) win_cant_post_process(file_name);
  win_read_exact(file, headers_position + coff_file_header_size, headers.optional_header,
                 sizeof headers.optional_header, file_name);
  std::uint8_t* optional = headers.optional_header;
  // 0x10B marks a PE32 optional header. The offsets used below hold for this layout only, since
  // the 64-bit form has wider fields.
  if (coff_get16(optional) != 0x10B) win_cant_post_process(file_name);

  // The sizes of code, initialised data and uninitialised data, as the linker left them; none of
  // the patches below changes them.
  emit_message1(exec_i_size_code_bytes, std::to_string(coff_get32(optional + 4)));
  emit_message1(exec_i_size_initialized_data_bytes, std::to_string(coff_get32(optional + 8)));
  emit_message1(exec_i_size_uninitialized_data_bytes, std::to_string(coff_get32(optional + 12)));

  // The slack behind each section's data and before the first section,
  // from a section table read whole before anything is written.
  struct tfill {
    std::uint64_t position;
    std::uint64_t size;
  };
  // Gaps are only noted here and filled after the headers are written, so a bad section table ends
  // the link with the file still unchanged.
  std::vector<tfill> fills;
  const std::uint32_t section_count = coff_get16(headers.file_header + 2);
  // Moves along with the loop and ends just behind the last section header, where the gap before
  // the first section's data starts.
  std::uint64_t position = headers_position + coff_file_header_size + pe_optional_header_size;
  std::uint64_t first_raw = 0;
  for (std::uint32_t i = 0; i < section_count; ++i, position += coff_section_header_size) {
    std::uint8_t section[coff_section_header_size];
    win_read_exact(file, position, section, sizeof section, file_name);
    // Held in 64 bits so that adding two 32-bit fields cannot wrap round and slip past the size
    // check.
    const std::uint64_t virtual_size = coff_get32(section + 8);
    const std::uint64_t raw_size = coff_get32(section + 16);
    const std::uint64_t raw_position = coff_get32(section + 20);
    // A section without data in the file, such as uninitialised data, has nothing to fill and must
    // not be taken as the first one.
    if (raw_position == 0) continue;
    // Zeros are written inside the file only.
    if (raw_position + raw_size > file_size) win_cant_post_process(file_name);
    if (first_raw == 0) first_raw = raw_position;
    // Raw sizes are rounded up to the file alignment. With 0x5A4 bytes used of 0x600, the last
    // 0x5C bytes are cleared, starting at the raw position plus 0x5A4. Equal sizes, or a larger
    // virtual size, leave no gap.
    if (raw_size > virtual_size) fills.push_back({raw_position + virtual_size, raw_size - virtual_size});
  }
  // With headers at 0x84 and four sections the table ends at 0x84 + 20 + 224 + 160 = 0x218. If the
  // first data starts at 0x400, the 0x1E8 bytes between are cleared.
  if (first_raw > position) fills.push_back({position, first_raw - position});

  // The reserved stack is written first as a default; an explicit maximum further down overwrites
  // the same field, so the order matters.
  coff_put32(optional + 72, stack_size != 0 ? stack_size : static_cast<std::uint32_t>(target_system.default_stack_size));
  // The given flags are combined with those the linker set: they can switch characteristics on but
  // not off.
  if (pe_flags_given)
    coff_put16(headers.file_header + 18, coff_get16(headers.file_header + 18) | (pe_flags & 0xFFFF));
  if (image_base_given) coff_put32(optional + 28, static_cast<std::uint32_t>(image_base));
  // The minimum goes into the committed stack size, the maximum into the reserved one.
  if (min_stack_size_given) coff_put32(optional + 76, min_stack_size);
  if (max_stack_size_given) coff_put32(optional + 72, max_stack_size);
  // The subsystem numbers of the PE format: 9 for Windows CE, 1 native, 2 graphical, 3 console.
  // Windows CE is tested first and wins over the application type; a type not listed keeps what ld
  // wrote.
  if (target_system.system == system_i386_wince)
    coff_put16(optional + 68, 9);
  else if (app_type == app_native)
    coff_put16(optional + 68, 1);
  else if (app_type == app_gui)
    coff_put16(optional + 68, 2);
  else if (app_type == app_cui)
    coff_put16(optional + 68, 3);
  // The image version is touched only when a version text was given; otherwise the linker's values
  // stand.
  if (!library_version_text.empty()) {
    coff_put16(optional + 44, version_major);
    coff_put16(optional + 46, version_minor);
  }
  // Clears the time stamp of the file header, so that the moment of linking does not make two
  // equal links differ here.
  coff_put32(headers.file_header + 4, 0);

  win_write_exact(file, headers_position, headers.file_header, sizeof headers.file_header, file_name);
  win_write_exact(file, headers_position + coff_file_header_size, headers.optional_header,
                  sizeof headers.optional_header, file_name);
  // The stack sizes reported come from a fresh read of the file, so the messages show what is
  // stored rather than what was meant to be.
  tpeheaders written;
  win_read_exact(file, headers_position, written.file_header, sizeof written.file_header, file_name);
  win_read_exact(file, headers_position + coff_file_header_size, written.optional_header,
                 sizeof written.optional_header, file_name);
  emit_message1(exec_i_stack_space_reserved_bytes, std::to_string(coff_get32(written.optional_header + 72)));
  emit_message1(exec_i_stack_space_committed_bytes, std::to_string(coff_get32(written.optional_header + 76)));

  // One buffer as long as the largest gap serves for all of them. Without gaps it is empty and the
  // loop writes nothing.
  std::uint64_t largest = 0;
  for (const tfill& f : fills) largest = f.size > largest ? f.size : largest;
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(largest), 0);
  for (const tfill& f : fills)
    win_write_exact(file, f.position, zeros.data(), static_cast<std::size_t>(f.size), file_name);
  // Closing can still fail when the last data goes out, so the stream is tested once more before
  // the link counts as done.
  file.close();
  if (file.fail()) win_cant_post_process(file_name);
  return true;
}

const TLinker_class TExternalLinkerWin_record{TExternalLinkerWin::static_class(),
                                              []() -> TLinker* { return create<TExternalLinkerWin>(); }};

// ---------------------------------------------------------------------------
// The DLL scanner.

bool TDLLScannerWin::scan(const std::string& binary_name) {
  // An import library of this name takes precedence: returning false here leaves the DLL unread.
  std::string found;
  if (find_library_file(binary_name, target_system.static_c_lib_prefix.str(), target_system.static_c_lib_ext.str(),
                        found))
    return false;
  std::string dll_name = binary_name;
  // Only a name without an extension gets the target's one, so "foo.drv" is looked for as it
  // stands.
  if (extract_file_ext(dll_name).empty()) dll_name += target_system.shared_lib_ext.str();
  if (!find_dll_file(dll_name, found)) return false;
  // Reset for each scan, as check_dll_function only ever sets it. The callback is bound to this
  // object, which is how its finding gets back here.
  import_found = false;
  read_dll_exports(found, tdllexportcallback::bind<&TDLLScannerWin::check_dll_function>(this));
  // The name list is tidied once the DLL has been read rather than inside the callback, and only
  // if an import was taken from it.
  if (import_found && active_module != nullptr && active_module->library_scan_names != nullptr)
    active_module->library_scan_names->drop_nil_entries();
  return import_found;
}

void TDLLScannerWin::check_dll_function(const std::string& dll_name, const std::string& function_name) {
  tmodule* module = active_module;
  // Without a current module or a list of wanted names there is nothing to match, and the export
  // is passed over.
  if (module == nullptr || module->library_scan_names == nullptr) return;
  TKZHashList& names = *module->library_scan_names;
  for (std::int32_t i = 0; i < names.count(); ++i) {
    // The comparison is exact and case-sensitive, over the whole exported name.
    if (names.name_at(i).view() != function_name) continue;
    // The import names the DLL as the program will load it, not where
    // the compiler found it.
    const shortstring name(function_name);
    module->record_library_import(shortstring(extract_file_name(dll_name)), name, name, 0, false, false);
    import_found = true;
    // Taking the name off the list settles it: a DLL scanned later that exports the same name no
    // longer matches. The loop has to end here, as the deletion may upset its index.
    names.delete_at(i);
    return;
  }
}

const TDLLScanner_class TDLLScannerWin_record{TDLLScannerWin::static_class(),
                                              []() -> TDLLScanner* { return create<TDLLScannerWin>(); }};

// ---------------------------------------------------------------------------
// The internal linker.

namespace {

// The section layout of a PE image, between the entry point and the
// debug sections.  In ".idata" the 20 zero bytes after the descriptors end
// the import directory; in ".data" the thread-variable index (the nil
// entry, built with the target's C prefix) is provided unless an object
// defines it; in ".CRT" the zero after the callbacks ends the TLS list.
constexpr const char* win_internal_layout[] = {
    "HEADER",
    "EXESECTION .text",
    "  SYMBOL __text_start__",
    "  OBJSECTION .text*",
    "  SYMBOL ___CTOR_LIST__",
    "  SYMBOL __CTOR_LIST__",
    "  LONG -1",
    "  OBJSECTION .ctor*",
    "  LONG 0",
    "  SYMBOL ___DTOR_LIST__",
    "  SYMBOL __DTOR_LIST__",
    "  LONG -1",
    "  OBJSECTION .dtor*",
    "  LONG 0",
    "  SYMBOL etext",
    "ENDEXESECTION",
    "EXESECTION .data",
    "  SYMBOL __data_start__",
    "  OBJSECTION .data*",
    "  OBJSECTION .kzr*",
    nullptr,
    "  LONG 0",
    "  SYMBOL edata",
    "  SYMBOL __data_end__",
    "ENDEXESECTION",
    "EXESECTION .rdata",
    "  SYMBOL ___RUNTIME_PSEUDO_RELOC_LIST__",
    "  SYMBOL __RUNTIME_PSEUDO_RELOC_LIST__",
    "  OBJSECTION .rdata_runtime_pseudo_reloc",
    "  SYMBOL ___RUNTIME_PSEUDO_RELOC_LIST_END__",
    "  SYMBOL __RUNTIME_PSEUDO_RELOC_LIST_END__",
    "  OBJSECTION .rdata*",
    "  OBJSECTION .rodata*",
    "  OBJSECTION .xdata*",
    "ENDEXESECTION",
    "EXESECTION .pdata",
    "  OBJSECTION .pdata*",
    "ENDEXESECTION",
    "EXESECTION .bss",
    "  SYMBOL __bss_start__",
    "  OBJSECTION .bss*",
    "  SYMBOL __bss_end__",
    "ENDEXESECTION",
    "EXESECTION .tls",
    "  SYMBOL ___tls_start__",
    "  OBJSECTION .tls*",
    "  SYMBOL ___tls_end__",
    "ENDEXESECTION",
    "EXESECTION .CRT",
    "  SYMBOL ___crt_xc_start__",
    "  OBJSECTION .CRT$XC*",
    "  SYMBOL ___crt_xc_end__",
    "  SYMBOL ___crt_xi_start__",
    "  OBJSECTION .CRT$XI*",
    "  SYMBOL ___crt_xi_end__",
    "  SYMBOL ___crt_xl_start__",
    "  OBJSECTION .CRT$XL*",
    "  PROVIDE ___crt_xl_end__",
    "  LONG 0",
    "  SYMBOL ___crt_xp_start__",
    "  OBJSECTION .CRT$XP*",
    "  SYMBOL ___crt_xp_end__",
    "  SYMBOL ___crt_xt_start__",
    "  OBJSECTION .CRT$XT*",
    "  SYMBOL ___crt_xt_end__",
    "ENDEXESECTION",
    "EXESECTION .idata",
    "  OBJSECTION .idata$2*",
    "  OBJSECTION .idata$3*",
    "  ZEROS 20",
    "  OBJSECTION .idata$4*",
    "  SYMBOL __IAT_start__",
    "  OBJSECTION .idata$5*",
    "  SYMBOL __IAT_end__",
    "  OBJSECTION .idata$6*",
    "  OBJSECTION .idata$7*",
    "ENDEXESECTION",
};

// The sections after the layout, each taking the input sections whose
// names begin with its own: exports, resources, base relocations, the
// debug link and DWARF.
constexpr const char* win_internal_prefixed_sections =
    ".edata,.rsrc,.reloc,.gnu_debuglink,.debug_aranges,.debug_pubnames,.debug_info,.debug_abbrev,.debug_line,"
    ".debug_frame,.debug_str,.debug_loc,.debug_macinfo,.debug_weaknames,.debug_funcnames,.debug_typenames,"
    ".debug_varnames,.debug_ranges";

// The names carry no star, since ".stab*" would also take in ".stabstr", which needs a section of
// its own.
constexpr const char* win_internal_stabs_tail[] = {
    "EXESECTION .stab", "  OBJSECTION .stab",    "ENDEXESECTION", "EXESECTION .stabstr",
    "  OBJSECTION .stabstr", "ENDEXESECTION", "STABS",         "SYMBOLS",
};

// The image base of a PE image is a 32-bit field.
constexpr std::uint64_t win_largest_image_base = 0xFFFFFFFFu;

}  // namespace

// Selects the archive reader, the PE output and the COFF object input that the inherited linker
// code is to work with.
TInternalLinkerWin::TInternalLinkerWin() {
  archive_reader_class = &tarobjectreader_record;
  exe_output_class = &TPECoffexeoutput_record;
  object_input_class = &TPECoffObjInput_record;
}

void TInternalLinkerWin::init_startup_settings() { choose_windows_startup_unit(*this); }

void TInternalLinkerWin::set_default_script() {
  // The order of the calls is the order of the script: inputs, entry point, image base, section
  // layout, the sections taken by prefix, and the stabs part at the end.
  TCmdStrList& script = *link_script;
  // Shared libraries are linked through their import libraries.
  add_inputs_to_script(true);
  if (is_shared_library) script.append_string("ISSHAREDLIBRARY");
  add_entry_name();
  // Without a given base a DLL gets 0x10000000, on Windows CE as well since it is tested first; a
  // Windows CE program gets 0x10000 and any other program 0x400000. The choice is stored in
  // image_base itself.
  if (!image_base_given) {
    if (is_shared_library)
      image_base = 0x10000000;
    else if (target_system.system == system_i386_wince)
      image_base = 0x10000;
    else
      image_base = 0x400000;
  }
  // A base the header cannot hold would be cut to its low half: the image
  // would not be where its addresses say.
  if (image_base > win_largest_image_base)
    emit_message1(exec_f_executable_image_size_too, target_system.short_name.view());
  // For the default program base this gives "IMAGEBASE $00400000". The range check has to come
  // first, as win_hex8 keeps only eight digits.
  script.append_string("IMAGEBASE $" + win_hex8(image_base));
  // With a C prefix of "_" the nil entry becomes "  PROVIDE __tls_index", inside the .data section
  // where the table has it.
  for (const char* line : win_internal_layout)
    script.append_string(line != nullptr ? std::string(line) : "  PROVIDE " + target_system.c_prefix.str() + "_tls_index");
  script_add_exe_sections(win_internal_prefixed_sections);
  for (const char* line : win_internal_stabs_tail) script.append_string(line);
}

void TInternalLinkerWin::add_entry_name() {
  // The four entry names are the ones link() passes to ld, so a program starts at the same symbol
  // with either linker; a change here belongs there too.
  const bool gui = app_type == app_gui;
  if (is_shared_library) {
    link_script->append_string("ISSHAREDLIBRARY");
    link_script->append_string(gui ? "ENTRYNAME _DLLWinMainCRTStartup" : "ENTRYNAME _DLLMainCRTStartup");
  } else {
    link_script->append_string(gui ? "ENTRYNAME _WinMainCRTStartup" : "ENTRYNAME _mainCRTStartup");
  }
}

const TLinker_class TInternalLinkerWin_record{TInternalLinkerWin::static_class(),
                                              []() -> TLinker* { return create<TInternalLinkerWin>(); }};

// ---------------------------------------------------------------------------
// Initialisation.

void t_win_initialisation() {
  register_linker_class(ld_int_windows, &TInternalLinkerWin_record);
  register_linker_class(ld_windows, &TExternalLinkerWin_record);
  // Win32 and Windows CE share the import, export and DLL scanner classes. The linkers are
  // registered once, outside the loop, because they go by linker id and not by system.
  for (const tsysteminfo* description : {&system_i386_Win32_info, &system_i386_wince_info}) {
    register_import_library_class(description->system, &TImportLibWin_record);
    register_export_library_class(description->system, &TExportLibWin_record);
    register_dll_scanner_class(description->system, &TDLLScannerWin_record);
    // Comparing addresses picks out the Win32 description, so the windres resource handler is
    // added once, on the first pass.
    if (description == &system_i386_Win32_info)
      add_resource_handler_to_registry(res_gnu_windres_info, &TWinLikeResourceFile_record);
    add_target_to_registry(*description);
  }
}

}  // namespace qxc
