// The Android target unit: the linker (commands, start-up choice, the
// linker script with the JNI symbols, the ld and debug-file runs), the
// import and export libraries, and the unit's initialisation.
#include "link/t_android.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/hlcgobj.h"
#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "link/comprsrc.h"
#include "link/cscript.h"
#include "link/export.h"
#include "link/expunix.h"
#include "link/targetdescandroid.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Links programs and shared libraries for Android by writing a linker script and running ld and,
// on request, the tools that move debug data into a file of its own. The export library and the
// linker share jni_onload_target: export_routine records the user's JNI_OnLoad there,
// generate_export_table emits a forwarding routine under that name, and write_response_file binds
// the recorded routine to a script symbol. Exports must therefore be handled before the link. The
// initialisation at the end registers these classes, and the linker and library objects are
// created through the factories in their records.
bool android_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }
bool android_module_switch(tmoduleswitch s) { return current_settings.module_switches.contains(s); }

// The overload with an error code does not throw for an unreadable path; it simply gives false, as
// do a directory and an empty name.
bool android_file_exists(const std::string& name) {
  std::error_code ignored;
  return !name.empty() && std::filesystem::is_regular_file(name, ignored);
}

// A start or end file of the C library: the path on the library search
// path, the bare name when it is not there.
std::string android_crt_file(const char* name) {
  std::string found = name;
  // After a failed search the name is assigned again, so the result does not depend on what
  // locate_file left in it. The bare name then goes into the script, and ld does the looking up.
  if (library_search_path != nullptr && !library_search_path->locate_file(name, false, found)) found = name;
  return found;
}

std::string android_trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) < 33) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) < 33) --last;
  return text.substr(first, last - first);
}

// The Java virtual machine looks up this exact name when it loads a native library, so detecting
// the export, emitting the routine and listing the name all use this one constant.
const char* const android_jni_onload_name = "JNI_OnLoad";

}  // namespace

// ---------------------------------------------------------------------------
// tlinkerandroid

void tlinkerandroid::set_default_commands() {
  // The words with a dollar sign are filled in by run_link. The text up to the first blank is the
  // program name, which gets the cross prefix there, so a command has to begin with the bare tool
  // name.
  const std::string base =
      "ld -z max-page-size=0x1000 -z common-page-size=0x1000 -z noexecstack -z now -z relro --build-id $OPT -L. "
      "-T $RES -o $EXE";
  exe_commands[0] = base + " --entry=_start";
  dll_commands[0] = base + " -shared -soname $SONAME";
  dll_commands[1] = "strip --strip-unneeded $EXE";
  // The order matters: the debug data is copied out while the output still has it, the link is
  // added once the debug file exists, because objcopy reads that file for its checksum, and only
  // then is the output stripped.
  debug_commands[0] = "objcopy --only-keep-debug $EXE $DBG";
  debug_commands[1] = "objcopy --add-gnu-debuglink=$DBG $EXE";
  debug_commands[2] = "strip --strip-unneeded $EXE";
  // The path of the system's loader, which differs between 64-bit and 32-bit Android. It ends up
  // in executables through --dynamic-linker; shared libraries do not get it.
  if constexpr (build_cpu == tbuild_cpu::aarch64)
    dynamic_linker = "/system/bin/linker64";
  else if constexpr (build_cpu == tbuild_cpu::i386)
    dynamic_linker = "/system/bin/linker";
  else
    dynamic_linker.clear();
}

// Adds nothing when the user has switched off the default order or when there is no order list to
// add to.
void tlinkerandroid::set_library_link_order() {
  if (android_global_switch(cs_link_no_default_lib_order) || link_library_order == nullptr) return;
  link_library_order->add_entry("gcc", "", 15);
  link_library_order->add_entry("c", "", 100);
  link_library_order->add_entry("gmon", "", 120);
  link_library_order->add_entry("dl", "", 140);
  link_library_order->add_entry("pthread", "", 160);
}

// Sets the two fields that write_response_file reads, so it has to run before the link: whether
// shared libraries are reordered, and which start-up object goes first.
void tlinkerandroid::init_startup_settings() {
  reorder_libraries = has_link_order_settings();
  startup_object = module_is_library(linker_current_module()) ? "dllprt0" : "prt0";
}

// Writes the script in the order in which ld is to see the inputs. It empties the object and
// shared library lists as it goes, so it can't be repeated for the same link. The result is false
// when a name was refused or the file could not be written.
bool tlinkerandroid::write_response_file(bool is_library) {
  tmodulebase* module = linker_current_module();
  add_shared_library("c");
  TLinkRes* script = create<TLinkRes>(output_exe_dir + response_file_name, true);
  // The results are gathered with &=, which, unlike &&, still evaluates its right side after a
  // failure. Each later name is thus still processed, and one refusal is enough to hold back the
  // script at the end.
  bool names_held = add_search_dir_lines(*script, linker_module_local_path(module, mlp_library_path));
  names_held &= add_search_dir_lines(*script, library_search_path);

  if (is_library || android_module_switch(cs_create_pic)) {
    script->add("VERSION");
    script->add("{");
    names_held &= add_version_node_lines(*script);
    script->add("}");
  }

  script->begin_block("INPUT(");
  if (!linux_target_without_startup_object(target_system.system) && !startup_object.empty())
    names_held &= add_linker_script_file(*script, find_object_file(startup_object.str(), "", false));
  // The library case is tested first, so a library gets crtbegin_so.o even when static linking is
  // switched on. The file goes ahead of the program's objects, and its crtend counterpart comes
  // after all libraries.
  const char* crtbegin = is_library                                   ? "crtbegin_so.o"
                         : android_global_switch(cs_link_staticflag) ? "crtbegin_static.o"
                                                                     : "crtbegin_dynamic.o";
  names_held &= add_linker_script_file(*script, android_crt_file(crtbegin));
  while (!object_files->is_empty()) names_held &= add_linker_script_file(*script, object_files->take_first());
  script->end_block(")");

  names_held &= add_static_library_group(*script, *static_lib_files);

  if (reorder_libraries) reorder_entries(*shared_lib_files);
  if (!shared_lib_files->is_empty()) {
    // A single entry without reordering is not listed here: it is taken to be the C library
    // requested at the top, which the group below names as -lc. With reordering, even a single
    // entry is written out.
    const bool several = shared_lib_files->first_item()->next != nullptr;
    if (several || reorder_libraries) {
      script->begin_block("INPUT(");
      while (!shared_lib_files->is_empty())
        names_held &= add_linker_script_library(*script, shared_library_stem(shared_lib_files->take_first()));
      script->end_block(")");
    }
    shared_lib_files->free_all_items();
    const bool static_flag = android_global_switch(cs_link_staticflag);
    // The condition keeps the group from being empty. Static without reordering gives -lgcc,
    // -lgcc_eh if found, and -lc; static with reordering leaves out -lc; a dynamic link without
    // reordering has -lc alone. ld searches a group repeatedly, so archives in it may refer to
    // each other.
    if (static_flag || !reorder_libraries) {
      script->add("GROUP(");
      if (static_flag) {
        script->add("-lgcc");
        std::string found;
        // Named only when the archive is on the search path, since ld stops with an error at a
        // library it can't find.
        if (library_search_path != nullptr && library_search_path->locate_file("libgcc_eh.a", false, found))
          script->add("-lgcc_eh");
      }
      if (!reorder_libraries) script->add("-lc");
      script->add(")");
    }
  }

  script->begin_block("INPUT(");
  names_held &= add_linker_script_file(*script, android_crt_file(is_library ? "crtend_so.o" : "crtend_android.o"));
  script->end_block(")");

  script->add("SECTIONS");
  script->add("{");
  script->add("  .data           :");
  script->add("  {");
  // KEEP protects these sections from --gc-sections, which run_link may pass and which would drop
  // sections that nothing refers to.
  script->add("    KEEP (*(.kzr .kzr.n_version .kzr.n_links))");
  script->add("  }");
  script->add("}");
  // With INSERT, a script given by -T adds to ld's built-in script instead of replacing it, so the
  // other sections keep their default layout.
  script->add("INSERT AFTER .data1");

  const bool own_jni_onload = !jni_onload_target.empty();
  // The symbol is defined in every link, so references to it resolve; without a recorded routine
  // its value is 0.
  std::string jni_word = "0";
  if (own_jni_onload && !linux_script_word(jni_onload_target.str(), jni_word)) {
    refuse_linker_script_name(jni_onload_target.str());
    names_held = false;
  }
  script->add("KZR_JNI_ON_LOAD = " + jni_word + ";");
  // The entry symbol is chosen here at link time: KZR_JNI_LIB_MAIN_ANDROID when the module brings
  // its own JNI_OnLoad, otherwise PASCALMAIN.
  script->add(std::string("KZR_LIB_MAIN_ANDROID = ") + (own_jni_onload ? "KZR_JNI_LIB_MAIN_ANDROID" : "PASCALMAIN") +
              ";");

  // A script missing a refused name would link something other than what
  // was asked for: it is not written at all.
  const bool written = names_held && script->write_to_file();
  free_object(script);
  return written;
}

// Handles both kinds of output: builds the options, writes the script, runs ld and then, if asked,
// splits off the debug data. A failed step ends the work with false. Without a module the output
// name stays empty and the debug step is skipped.
bool tlinkerandroid::run_link(bool is_library) {
  tmodulebase* module = linker_current_module();
  std::string output_name;
  if (module != nullptr) output_name = is_library ? module->shared_library_file_name : module->executable_file_name;
  if (!android_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, output_name);

  // The options are kept whole, however long the user's part is.
  std::string options;
  if (!is_library && android_module_switch(cs_create_pic)) options += " --pic-executable";
  // With a separate debug file, ld must not strip, or there would be nothing left to copy out; the
  // last debug command does the stripping in that case.
  if (android_global_switch(cs_link_strip) && !android_global_switch(cs_link_separate_dbg_file)) options += " -s";
  if (android_global_switch(cs_link_map))
    options += " -Map " + shell_quote_ansistring(change_file_ext(output_name, ".map"));
  // Sections are collected only when smart linking works by sections.
  if (android_global_switch(cs_link_smart) && smartlink_by_sections()) options += " --gc-sections";
  if (android_global_switch(cs_link_staticflag))
    options += " -static";
  else if (link_shared_dynamically)
    options += " -call_shared";
  if (!runtime_library_path.empty()) options += " --rpath-link " + runtime_library_path;
  // Only an executable names a dynamic linker. -E puts its symbols into the dynamic table, so that
  // libraries loaded later can find what the program exports.
  if (!is_library) {
    options += " --dynamic-linker " + dynamic_linker;
    if (has_exports) options += " -E";
  }
  // The user's options come last, so where ld lets a later option override an earlier one, theirs
  // wins.
  options = android_trimmed(options + " " + extra_options);

  // A refused name or a failed write ends the link here, before any tool is started.
  if (!write_response_file(is_library)) return false;

  const std::string quoted_output = shell_quote_ansistring(output_name);
  const std::string res_name = output_exe_dir + response_file_name;
  std::string program;
  std::string parameters;
  split_at_first_blank((is_library ? dll_commands[0] : exe_commands[0]).view(), program, parameters);
  // $SONAME takes the file name without its directory, since that is what gets recorded in
  // programs that use the library. The executable's command has no such word, so its empty value
  // has no effect.
  parameters = expand_command_template(parameters, {{"$EXE", quoted_output},
                                                    {"$OPT", options},
                                                    {"$RES", shell_quote_ansistring(res_name)},
                                                    {"$SONAME", is_library ? extract_file_name(output_name) : ""}});
  program = find_utility(cross_tool_prefix + program);
  // Tried only when the utility was really found as a file. A host extension goes behind the new
  // one: "ld" leads to "ld.bfd", and "ld.exe" on a host with ".exe" to "ld.bfd.exe".
  if (android_file_exists(program)) {
    // A GNU BFD linker next to the default one is preferred.
    const std::string bfd = change_file_ext(program, ".bfd") + host_system.exe_ext.str();
    if (android_file_exists(bfd)) program = bfd;
  }
  bool success = execute_tool(program, parameters, true, false);

  if (success && android_global_switch(cs_link_separate_dbg_file) && module != nullptr) {
    const std::string& debug_name = module->debug_file_name;
    // Stops at the first failure, so the output is not stripped unless its debug data has been
    // copied out and linked to.
    for (int i = 0; i < 3 && success; ++i) {
      split_at_first_blank(debug_commands[i].view(), program, parameters);
      // $DBG is also the beginning of $DBGFN, so the longer word stands first in the list;
      // replaced in the other order, $DBGFN would be left as a path with "FN" behind it.
      parameters = expand_command_template(parameters,
                                           {{"$EXE", quoted_output},
                                            {"$DBGFN", shell_quote_ansistring(extract_file_name(debug_name))},
                                            {"$DBG", shell_quote_ansistring(debug_name)}});
      success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, false);
    }
  }

  // The script stays on disk after a failure, and also when linking is switched off, where it is
  // needed to run the link by hand.
  if (success && !android_global_switch(cs_link_nolink)) std::remove(res_name.c_str());
  return success;
}

bool tlinkerandroid::make_executable() { return run_link(false); }

bool tlinkerandroid::make_shared_library() { return run_link(true); }

const TLinker_class tlinkerandroid_record{tlinkerandroid::static_class(),
                                          []() -> TLinker* { return create<tlinkerandroid>(); }};

// ---------------------------------------------------------------------------
// Import and export libraries

void timportlibandroid::generate_import_data() { link_imported_libraries_as_shared(); }

const timportlib_class timportlibandroid_record{timportlibandroid::static_class(),
                                                []() -> timportlib* { return create<timportlibandroid>(); }};

// Diverts one export, a library's routine exported by name as JNI_OnLoad, and hands everything
// else to the Linux version. A diverted item is freed here and must not be used by the caller
// afterwards.
void texportlibandroid::export_routine(texported_item* item) {
  auto* linker = active_linker != nullptr && active_linker->is_a(tlinkerandroid::static_class())
                     ? static_cast<tlinkerandroid*>(active_linker)
                     : nullptr;
  if (linker != nullptr && module_is_library(active_module) && !item->is_variable && item->symbol != nullptr &&
      item->symbol->sym_kind == procsym && item->options.contains(eo_name) &&
      item->name.view() == android_jni_onload_name) {
    auto* routine = static_cast<tprocsym*>(item->symbol);
    // An overloaded symbol has no single routine to bind to, so it takes the ordinary path below.
    if (routine->overloads != nullptr && routine->overloads->item_count() == 1) {
      // Keeps the assembler name, not the exported one: JNI_OnLoad itself will belong to the
      // forwarding routine, and the linker script needs the symbol of the user's code.
      linker->jni_onload_target = static_cast<tprocdef*>(routine->overloads->item_at(0))->assembler_name().view();
      free_object(item);
      return;
    }
  }
  texportliblinux::export_routine(item);
}

// The ordinary exports are written first. The rest runs only when export_routine has recorded a
// target, so other modules get no JNI_OnLoad from here.
void texportlibandroid::generate_export_table() {
  texportliblinux::generate_export_table();
  auto* linker = active_linker != nullptr && active_linker->is_a(tlinkerandroid::static_class())
                     ? static_cast<tlinkerandroid*>(active_linker)
                     : nullptr;
  if (linker == nullptr || linker->jni_onload_target.empty()) return;
  // Remembers whether the code generators were created here, so that generators already in use by
  // the caller are not released at the end.
  bool made_generators = false;
  if (current_hlcg == nullptr) {
    if (make_export_code_generators == nullptr) report_internal_error(2027010302);  // the build has no code generator
    make_export_code_generators();
    made_generators = true;
  }
  TAsmList* list = current_asmdata->lists[al_procedures];
  // The forwarding code needs a code section opened in the list before it is emitted.
  append_section_with_alignment(list, sec_code, shortstring(), 0, secorder_default);
  // The exported JNI_OnLoad only passes control on to KZR_JNI_ON_LOAD_PROXY. The user's routine is
  // tied in separately, through KZR_JNI_ON_LOAD in the linker script.
  current_hlcg->emit_forwarding_routine(list, nullptr, shortstring(android_jni_onload_name),
                                        shortstring("KZR_JNI_ON_LOAD_PROXY"), true);
  if (made_generators) release_code_generators();
  // The diverted item never reached the inherited export_routine, so its name has to be added to
  // the exported names by hand.
  exported_names->insert_string_first(android_jni_onload_name);
}

const texportlib_class texportlibandroid_record{texportlibandroid::static_class(),
                                                []() -> texportlib* { return create<texportlibandroid>(); }};

// ---------------------------------------------------------------------------
// Initialisation

void t_android_initialisation() {
  // A compiler built for powerpc64 registers nothing here. Of the remaining builds, aarch64 takes
  // its own description and all others take the i386 one.
  if constexpr (build_cpu == tbuild_cpu::powerpc64) return;
  const tsysteminfo& description =
      build_cpu == tbuild_cpu::aarch64 ? system_aarch64_android_info : system_i386_android_info;
  // The linker is registered under its own identifier, the import and export libraries under the
  // target system. The registered records are constants at namespace scope, so the pointers stay
  // valid while the program runs.
  register_linker_class(ld_android, &tlinkerandroid_record);
  register_import_library_class(description.system, &timportlibandroid_record);
  register_export_library_class(description.system, &texportlibandroid_record);
  add_target_to_registry(description);
  add_resource_handler_to_registry(res_elf_info, &TWinLikeResourceFile_record);
}

}  // namespace qxc
