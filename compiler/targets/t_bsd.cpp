// The BSD target unit: the linker (commands, start-up choice, the linker
// script and the ld and strip runs), the import and export libraries, and
// the unit's initialisation.
#include "targets/t_bsd.h"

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
#include "link/t_linux.h"
#include "targets/targetdescbsd.h"

namespace qxc {

namespace {

bool bsd_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }
bool bsd_module_switch(tmoduleswitch s) { return current_settings.module_switches.contains(s); }
bool bsd_is_openbsd() { return target_system.system == system_i386_openbsd; }

// A start-up piece of the C library on the library search path; one that is
// missing is left out without a word (the linker reports what it lacks).
bool bsd_find_library_file(const char* name, std::string& found) {
  return library_search_path != nullptr && library_search_path->locate_file(name, false, found);
}

// The position-independent start and end files ("crtbeginS.o", "crtendS.o"):
// code made position independent outside OpenBSD, and every OpenBSD library.
bool bsd_uses_pic_crt_files(bool is_library) {
  // The two families differ for programs: with `cs_create_pic` a FreeBSD program takes the "S"
  // files, while an OpenBSD program takes the plain ones whatever the switch says.
  return bsd_is_openbsd() ? is_library : bsd_module_switch(cs_create_pic);
}

// The options that select FreeBSD's own object format and emulation.
const char* bsd_target_option() { return target_system.system == system_i386_freebsd ? "-b elf32-i386-freebsd" : ""; }
// An empty text makes the placeholder vanish from the command, so NetBSD and OpenBSD link with the
// linker's own defaults.
const char* bsd_emulation_option() { return target_system.system == system_i386_freebsd ? "-m elf_i386_fbsd" : ""; }

// The map is written beside the output: "/out/prog" gives "-Map" with the quoted name
// "/out/prog.map".
std::string bsd_map_option(const std::string& output_name) {
  return bsd_global_switch(cs_link_map) ? "-Map " + shell_quote_ansistring(change_file_ext(output_name, ".map"))
                                        : std::string();
}

std::string bsd_order_option(const std::string& order_file) {
  return order_file.empty() ? std::string() : "--symbol-ordering-file " + shell_quote_ansistring(order_file);
}

// An empty `order_file` means that none was written, the same convention that `bsd_order_option`
// follows.
void bsd_delete_files(const std::string& script, const std::string& order_file) {
  std::remove(script.c_str());
  if (!order_file.empty()) std::remove(order_file.c_str());
}

}  // namespace

void tlinkerbsd::after_construction() {
  TExternalLinker::after_construction();
  // The inherited construction has run by now; with `no_default_library_path` set, the search path
  // keeps just what the user gave.
  if (no_default_library_path || library_search_path == nullptr) return;
  library_search_path->extend_from_path_text_relative(
      system_root_directory,
      bsd_is_openbsd() ? "=/usr/lib;=$OPENBSD_X11BASE/lib;=$OPENBSD_LOCALBASE/lib" : "=/lib;=/usr/lib;=/usr/X11R6/lib",
      true);
}

void tlinkerbsd::set_default_commands() {
  const std::string program = bsd_is_openbsd() ? "ld.bfd" : "ld";
  // A blank stands for the plain C library. `init_startup_settings` changes it to 'p' for
  // profiling, so this method has to run first; run afterwards it would undo that choice.
  libc_suffix = ' ';
  exe_commands[0] =
      program + " $TARGET $EMUL $OPT $DYNLINK $STATIC $GCSECTIONS $STRIP $MAP $ORDERSYMS -L. -o $EXE $RES";
  dll_commands[0] = program + " $TARGET $EMUL $OPT $INIT $FINI $SONAME $MAP $ORDERSYMS -shared -L. -o $EXE $RES";
  dll_commands[1] = "strip --strip-unneeded $EXE";
  // FreeBSD is the case left with an empty name. Later steps read this as "no dynamic linker to
  // name" and leave it out of the script.
  if (bsd_is_openbsd())
    dynamic_linker = "/usr/libexec/ld.so";
  else if (target_system.system == system_i386_netbsd)
    dynamic_linker = "/usr/libexec/ld.elf_so";
  else
    dynamic_linker.clear();
}

// Picks the start-up object and the system-initialisation unit as a matching pair. A library is
// settled first and returns, so profiling does not alter its choice. For a program profiling
// outranks the C library: "gprt0" with "si_g", then "cprt0" with "si_c", and "prt0" with "si_prc"
// when neither applies.
void tlinkerbsd::init_startup_settings() {
  link_libc = modules_link_libc();
  if (module_is_library(linker_current_module())) {
    startup_object = "dllprt0";
    sys_init_unit = "si_dll";
    return;
  }
  startup_object = "prt0";
  sys_init_unit = "si_prc";
  if (bsd_module_switch(cs_profile)) {
    startup_object = "gprt0";
    sys_init_unit = "si_g";
    // Profiling needs more than `link_libc`: the script writes its "-l" block only when the shared
    // library list has an entry. Adding "c" guarantees one, and the suffix then turns "-lc" into
    // "-lc_p".
    add_shared_library("c");
    libc_suffix = 'p';
    link_libc = true;
  } else if (link_libc) {
    startup_object = "cprt0";
    sys_init_unit = "si_c";
  }
}

// Takes the object files and shared libraries out of the linker's lists and may set `link_libc`,
// so it serves one link. `names_held` gathers refusals without stopping, which lets one run report
// every name that cannot be held.
bool tlinkerbsd::write_response_file(bool is_library) {
  tmodulebase* module = linker_current_module();
  // Recorded here because the list is empty by the time the dynamic linker is considered.
  bool link_dynamically = !shared_lib_files->is_empty();
  TLinkRes* script = create<TLinkRes>(output_exe_dir + response_file_name, true);
  bool names_held = add_search_dir_lines(*script, linker_module_local_path(module, mlp_library_path));
  names_held &= add_search_dir_lines(*script, library_search_path);

  // The version node goes into the script itself, between the braces that belong to the linker's
  // VERSION command; programs have none.
  if (is_library) {
    script->add("VERSION");
    script->add("{");
    names_held &= add_version_node_lines(*script);
    script->add("}");
  }

  // The start-up code of OpenBSD programs is part of the system unit.
  script->add("INPUT(");
  if (!bsd_is_openbsd() && !startup_object.empty())
    names_held &= add_linker_script_file(*script, find_object_file(startup_object.str(), "", false));
  // Decided once for both ends, so that "crtbeginS.o" is paired with "crtendS.o" and the plain
  // start file with "crtend.o".
  const bool pic_crt_files = bsd_uses_pic_crt_files(is_library);
  if (link_libc) {
    std::string found;
    if (bsd_find_library_file("crti.o", found)) names_held &= add_linker_script_file(*script, found);
    // The position-independent form has no substitute: if "crtbeginS.o" is missing, no other begin
    // file is taken. A static link prefers "crtbeginT.o" but falls through to "crtbegin.o" when
    // the search does not find it.
    if (pic_crt_files) {
      if (bsd_find_library_file("crtbeginS.o", found)) names_held &= add_linker_script_file(*script, found);
    } else if (bsd_global_switch(cs_link_staticflag) && bsd_find_library_file("crtbeginT.o", found)) {
      names_held &= add_linker_script_file(*script, found);
    } else if (bsd_find_library_file("crtbegin.o", found)) {
      names_held &= add_linker_script_file(*script, found);
    }
  }
  while (!object_files->is_empty()) names_held &= add_linker_script_file(*script, object_files->take_first());
  script->add(")");

  // The static libraries come after the objects, whose open references decide which archive
  // members ld takes in.
  names_held &= add_static_library_group(*script, *static_lib_files);

  if (!shared_lib_files->is_empty()) {
    script->add("INPUT(");
    while (!shared_lib_files->is_empty()) {
      const std::string entry = shared_lib_files->take_first();
      if (entry == "c") {
        // The C library goes last, after every library that may need it.
        link_libc = true;
        link_dynamically = false;
        continue;
      }
      names_held &= add_linker_script_library(*script, shared_library_stem(entry));
    }
    // The suffix ' ' gives "-lc" and 'p' gives "-lc_p". The line also appears when `link_libc` was
    // set beforehand and the list held other libraries but no "c".
    if (link_libc) script->add(libc_suffix == ' ' ? std::string("-lc") : std::string("-lc_") + libc_suffix);
    // Stands after the C library because a static C library may itself need the compiler's support
    // routines.
    if (bsd_global_switch(cs_link_staticflag)) script->add("-lgcc");
    // With the default commands this applies to NetBSD alone: FreeBSD has no name to give and
    // OpenBSD is excluded. An entry "c" has already cleared `link_dynamically`, so the file is
    // named just for links with other shared libraries.
    if (link_dynamically && !dynamic_linker.empty() && !bsd_is_openbsd())
      names_held &= add_linker_script_file(*script, dynamic_linker);
    script->add(")");
  }

  if (link_libc) {
    // The names are collected first so that no empty "INPUT( )" is written when neither file
    // exists. "crtn.o" comes last, as it closes the code that "crti.o" opens.
    std::vector<std::string> end_files;
    std::string found;
    if (bsd_find_library_file(pic_crt_files ? "crtendS.o" : "crtend.o", found)) end_files.push_back(found);
    if (bsd_find_library_file("crtn.o", found)) end_files.push_back(found);
    if (!end_files.empty()) {
      script->add("INPUT(");
      for (const std::string& f : end_files) names_held &= add_linker_script_file(*script, f);
      script->add(")");
    }
  }

  // A script missing a refused name would link something other than what
  // was asked for: it is not written at all.
  const bool written = names_held && script->write_to_file();
  free_object(script);
  return written;
}

bool tlinkerbsd::make_executable() {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!bsd_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);

  const std::string map_text = bsd_map_option(exe_name);
  const std::string static_text = bsd_global_switch(cs_link_staticflag) ? "-static" : "";
  const std::string strip_text = bsd_global_switch(cs_link_strip) ? "-s" : "";
  const std::string gc_text =
      bsd_global_switch(cs_link_smart) && target_system.flags.contains(tf_smartlink_sections) ? "--gc-sections" : "";
  std::string dynlink_text;
  // Must be evaluated before the script is written, which empties the shared library list. OpenBSD
  // names its dynamic linker for every program; a NetBSD program with one shared library gets
  // "-dynamic-linker=/usr/libexec/ld.elf_so", and without any it gets nothing.
  if (bsd_module_switch(cs_profile) || (!dynamic_linker.empty() && (!shared_lib_files->is_empty() || bsd_is_openbsd())))
    dynlink_text = "-dynamic-linker=" + dynamic_linker;
  if (link_shared_dynamically) dynlink_text += " --shared";
  // Code that was not made position independent cannot go into the position-independent executable
  // that OpenBSD's tools build by default.
  if (bsd_is_openbsd() && !bsd_module_switch(cs_create_pic)) extra_options += " -nopie";

  if (!write_response_file(false)) return false;
  // Written after the script has succeeded, so a refused name leaves no order file behind. An
  // empty result means no ordering was asked for and drops the option.
  const std::string order_file = write_symbol_order_file();

  const std::string script_name = output_exe_dir + response_file_name;
  std::string program;
  std::string parameters;
  split_at_first_blank(exe_commands[0].view(), program, parameters);
  // The default template names the script through "$RES", as a plain input file: ld reads an input
  // it does not recognise as an object or archive as a linker script. "$CATRES" is filled in too,
  // for a template that uses it.
  parameters = expand_command_template(parameters, {{"$EXE", shell_quote_ansistring(exe_name)},
                                                    {"$OPT", extra_options},
                                                    {"$TARGET", bsd_target_option()},
                                                    {"$EMUL", bsd_emulation_option()},
                                                    {"$MAP", map_text},
                                                    {"$CATRES", response_file_argument(script_name)},
                                                    {"$RES", shell_quote_ansistring(script_name)},
                                                    {"$ORDERSYMS", bsd_order_option(order_file)},
                                                    {"$FILELIST", ""},
                                                    {"$STATIC", static_text},
                                                    {"$STRIP", strip_text},
                                                    {"$GCSECTIONS", gc_text},
                                                    {"$DYNLINK", dynlink_text}});
  const bool success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, true);
  if (success && !bsd_global_switch(cs_link_nolink)) bsd_delete_files(script_name, order_file);
  return success;
}

bool tlinkerbsd::make_shared_library() {
  tmodulebase* module = linker_current_module();
  const std::string lib_name = module != nullptr ? module->shared_library_file_name : std::string();
  if (!bsd_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, lib_name);

  if (!write_response_file(true)) return false;
  const std::string order_file = write_symbol_order_file();

  const std::string script_name = output_exe_dir + response_file_name;
  const std::string quoted_lib = shell_quote_ansistring(lib_name);
  std::string program;
  std::string parameters;
  split_at_first_blank(dll_commands[0].view(), program, parameters);
  // "-init" and "-fini" name the routines the dynamic loader calls when the library is loaded and
  // unloaded, so the start-up code linked in has to define symbols of exactly these names.
  parameters = expand_command_template(parameters,
                                       {{"$EXE", quoted_lib},
                                        {"$OPT", extra_options},
                                        {"$TARGET", bsd_target_option()},
                                        {"$EMUL", bsd_emulation_option()},
                                        {"$CATRES", response_file_argument(script_name)},
                                        {"$FILELIST", ""},
                                        {"$RES", shell_quote_ansistring(script_name)},
                                        {"$INIT", "-init KZR_LIB_START"},
                                        {"$FINI", "-fini KZR_LIB_EXIT"},
                                        {"$GCSECTIONS", ""},
                                        // The library's own name is one argument, whatever it holds.
                                        {"$SONAME", "-soname " + shell_quote_ansistring(extract_file_name(lib_name))},
                                        {"$MAP", bsd_map_option(lib_name)},
                                        {"$ORDERSYMS", bsd_order_option(order_file)}});
  bool success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, false);

  // The library is stripped by a second command, since its ld template has no "$STRIP"; it runs
  // only on a library that was linked.
  if (success && bsd_global_switch(cs_link_strip)) {
    split_at_first_blank(dll_commands[1].view(), program, parameters);
    parameters = expand_command_template(parameters, {{"$EXE", quoted_lib}});
    success = execute_tool(find_utility(cross_tool_prefix + program), parameters, false, false);
  }

  // `success` now includes the strip run, so the script and the order file also remain when
  // stripping failed.
  if (success && !bsd_global_switch(cs_link_nolink)) bsd_delete_files(script_name, order_file);
  return success;
}

const TLinker_class tlinkerbsd_record{tlinkerbsd::static_class(), []() -> TLinker* { return create<tlinkerbsd>(); }};

void timportlibbsd::generate_import_data() { link_imported_libraries_as_shared(); }

const timportlib_class timportlibbsd_record{timportlibbsd::static_class(),
                                            []() -> timportlib* { return create<timportlibbsd>(); }};

const texportlib_class texportlibbsd_record{texportlibbsd::static_class(),
                                            []() -> texportlib* { return create<texportlibbsd>(); }};

// One linker class serves all three systems, because its methods look at `target_system` when they
// run. The import and export classes are looked up by system and are therefore registered for each
// one.
void t_bsd_initialisation() {
  register_linker_class(ld_bsd, &tlinkerbsd_record);
  for (const tsysteminfo* description :
       {&system_i386_freebsd_info, &system_i386_netbsd_info, &system_i386_openbsd_info}) {
    register_import_library_class(description->system, &timportlibbsd_record);
    register_export_library_class(description->system, &texportlibbsd_record);
    add_target_to_registry(*description);
  }
  // Outside the loop because the handler belongs to the ELF resource format, which is registered
  // once, and not to a single system.
  add_resource_handler_to_registry(res_elf_info, &TWinLikeResourceFile_record);
}

}  // namespace qxc
