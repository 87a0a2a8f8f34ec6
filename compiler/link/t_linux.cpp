// The Linux target unit: the external Linux linker (commands, start-up
// choice, the linker script it writes and the ld runs), its library
// directories and dynamic linker, and the unit's initialisation.
#include "link/t_linux.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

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
#include "link/targetdesclinux.h"
#include "output/ogbase.h"
#include "output/ogelf.h"
#include "output/owar.h"
#include "symbols/symmodule.h"

namespace qxc {

namespace {

// Start-up objects and system-initialisation units by libc_kind.
const char* const linux_c_startup_objects[4] = {"cprt0", "cprt0", "cprt21", "ucprt0"};
// Read with the same index as the start-up table above, so the rows must stay in step: index 2
// pairs cprt21 with si_c21, index 3 pairs ucprt0 with si_uc, and 0 gives the same pair as 1.
const char* const linux_c_sys_init_units[4] = {"si_c", "si_c", "si_c21", "si_uc"};
// The profiling pair, taken in place of the two tables above when cs_profile is set, whether or
// not a module names the C library.
const char* const linux_profile_startup_objects[4] = {"gprt0", "gprt0", "gprt21", "ugprt0"};
const char* const linux_profile_sys_init_units[4] = {"si_g", "si_g", "si_c21g", "si_ucg"};

}  // namespace

// Both linkers ask this before they look up a start-up object: for a listed system none goes into
// the script, even when init_startup_settings chose a name.
bool linux_target_without_startup_object(tsystem system) {
  static constexpr tsystem without_startup_object[] = {system_i386_linux,      system_i386_Win32,      system_m68k_Amiga,       system_m68k_Atari,
               system_m68k_PalmOS,     system_i386_openbsd,    system_x86_64_linux,     system_powerpc_darwin,
               system_powerpc_MorphOS, system_powerpc_Amiga,   system_x86_64_win64,     system_powerpc64_linux,
               system_i386_darwin,     system_powerpc64_darwin, system_x86_64_darwin,   system_i386_haiku,
               system_arm_ios,         system_i386_iphonesim,  system_x86_64_openbsd,   system_i386_aros,
               system_x86_64_aros,     system_aarch64_ios,     system_x86_64_iphonesim, system_arm_aros,
               system_sparc64_linux,   system_x86_64_haiku,    system_aarch64_darwin};
  for (tsystem s : without_startup_object)
    if (s == system) return true;
  return false;
}

namespace {

bool linux_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }
bool linux_module_switch(tmoduleswitch s) { return current_settings.module_switches.contains(s); }

// The characters that a GNU ld script takes in a file name without quotes.
bool linux_plain_script_char(char c) {
  // Neither ':' nor '$' is in the set; the callers that can take one of them test for it
  // themselves.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '/' || c == '+' || c == '-';
}

// A start-up piece of the C library found on the library search path; 09034
// when it is missing.
bool linux_locate_crt_file(const std::string& name, std::string& found) {
  // A null search path counts as a missing file. The callers read found only after true, and on
  // false they leave the piece out and go on, so a missing file does not by itself stop the script
  // from being written.
  if (library_search_path != nullptr && library_search_path->locate_file(name, false, found)) return true;
  emit_message1(exec_w_not_found_probably_cause, name);
  return false;
}

}  // namespace

// Turns a name into one word of an ld script, bare if possible and quoted otherwise:
// /usr/lib/crti.o stays as it is, while my unit.o becomes "my unit.o" with its quotes. On false,
// word is left untouched.
bool linux_script_word(const std::string& name, std::string& word) {
  // An empty name is not plain, so it comes out as a pair of quotes and not as nothing.
  bool plain = !name.empty();
  for (char c : name) {
    // A double quote would end the quoted form early and a line break would split the line, so
    // such names are refused. The cast matters where char is signed: without it, bytes from 128 up
    // would be negative, compare below the blank, and names with UTF-8 letters would be refused.
    if (c == '"' || static_cast<unsigned char>(c) < ' ' || c == 127) return false;
    if (!linux_plain_script_char(c)) plain = false;
  }
  word = plain ? name : "\"" + name + "\"";
  return true;
}

// ---------------------------------------------------------------------------
// The frame that the GNU ld linkers of the Unix targets share

bool module_is_library(tmodulebase* module) {
  // The class test comes first because the cast is only valid for a tsymbolmodule; a null module
  // counts as no library.
  return module != nullptr && module->is_a(tsymbolmodule::static_class()) &&
         static_cast<tsymbolmodule*>(module)->is_library_module();
}

// Hands out the export library's own list and not a copy: add_version_node_lines empties it, while
// the internal linker only walks it. Null means that there is no export library or that it is of
// another class.
TCmdStrList* exported_symbol_names() {
  if (active_export_library == nullptr || !active_export_library->is_a(texportlibunix::static_class()))
    return nullptr;
  return static_cast<texportlibunix*>(active_export_library)->exported_names;
}

// Only reports. The callers also return false, and that result is what keeps the script from being
// written.
void refuse_linker_script_name(const std::string& name) { emit_message1(exec_e_name_not_in_linker_script, name); }

// Adds one input file to the open block. An empty name adds nothing and still counts as success,
// so a caller need not test for it.
bool add_linker_script_file(TLinkRes& script, const std::string& name) {
  if (name.empty()) return true;
  std::string guarded = name;
  const char first = name[0];
  // A name that starts with anything but a letter, '.' or '/' gets a directory in front, so
  // 1unit.o becomes ./1unit.o; a leading '-' would otherwise read as an option.
  if (!(first == '.' || first == '/' || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
    guarded = "./" + name;
  std::string word;
  if (!linux_script_word(guarded, word)) {
    // The message shows the name as the caller gave it, without the "./" that may have been put in
    // front.
    refuse_linker_script_name(name);
    return false;
  }
  script.add_file_name(word);
  return true;
}

// A library name goes out bare after "-l", so one that would need quotes is refused, as is an
// empty one. The colon is let through for ld's "-l:file" form.
bool add_linker_script_library(TLinkRes& script, const std::string& name) {
  bool plain = !name.empty();
  for (char c : name)
    if (!linux_plain_script_char(c) && c != ':') plain = false;
  if (!plain) {
    refuse_linker_script_name("-l" + name);
    return false;
  }
  script.add_file_name("");  // the pending block header
  script.add_line("-l" + name);
  return true;
}

// Writes the archives as one GROUP, which ld searches again and again until no new symbol is
// resolved, so archives that need each other may stand in either order. The list is emptied; an
// empty one writes no block.
bool add_static_library_group(TLinkRes& script, TCmdStrList& libraries) {
  // Gathered with &= and not with &&, so the call runs for each entry even after a refusal: every
  // bad name is reported and the list still ends up empty.
  bool held = true;
  if (libraries.is_empty()) return held;
  script.begin_block("GROUP(");
  while (!libraries.is_empty()) held &= add_linker_script_file(script, libraries.take_first());
  script.end_block(")");
  return held;
}

// Needs a block that the caller has already opened: both paths write its closing parenthesis. The
// list is empty afterwards.
bool add_shared_library_lines(TLinkRes& script, TCmdStrList& libraries, bool on_target) {
  bool held = true;
  // Away from the target the libraries are named as archive files inside the caller's block: foo
  // becomes lib, foo and the target's static extension.
  if (!on_target) {
    while (!libraries.is_empty())
      held &= add_linker_script_file(script, "lib" + libraries.take_first() + target_system.static_lib_ext.str());
    script.add(")");
    return held;
  }
  script.add(")");
  // The libraries as "-l" options, which ld reads only inside a block.
  bool link_libc = false;
  script.begin_block("INPUT(");
  while (!libraries.is_empty()) {
    const std::string entry = libraries.take_first();
    // A "c" entry is written where it stands and once more at the end, followed by gcc, so that
    // libraries listed after it can still be resolved from it: c, m gives -lc -lm -lc -lgcc.
    if (entry == "c") link_libc = true;
    held &= add_linker_script_library(script, entry == "c" ? entry : shared_library_stem(entry));
  }
  if (link_libc) {
    held &= add_linker_script_library(script, "c");
    held &= add_linker_script_library(script, "gcc");
  }
  script.end_block(")");
  return held;
}

// Cuts the name at the first place where the shared extension occurs, which also drops a version
// after it: with .so as the extension, foo.so.1 becomes foo. A name without the extension is
// returned whole.
std::string shared_library_stem(std::string name) {
  const std::string so_ext = target_system.shared_lib_ext.str();
  // The test for an empty extension is needed because find would report an empty text at position
  // 0, and the erase would then remove the whole name.
  const std::size_t ext_at = so_ext.empty() ? std::string::npos : name.find(so_ext);
  if (ext_at != std::string::npos) name.erase(ext_at);
  return name;
}

// Walks the list without emptying it, unlike the writers of file and library lines. A null list
// writes nothing and counts as success.
bool add_search_dir_lines(TLinkRes& script, const TSearchPathList* list) {
  bool held = true;
  if (list == nullptr) return held;
  for (const TCmdStrListItem* item = list->first_item(); item != nullptr;
       item = static_cast<const TCmdStrListItem*>(item->next)) {
    std::string ignored;
    if (item->str.empty()) continue;
    // Called only for its verdict: the line below puts quotes round the directory in each case, so
    // the word it builds is not used. After a refusal the loop goes on, and later bad directories
    // are reported too.
    if (!linux_script_word(item->str, ignored)) {
      refuse_linker_script_name(item->str);
      held = false;
      continue;
    }
    script.add("SEARCH_DIR(\"" + item->str + "\")");
  }
  return held;
}

// Writes the inside of the version script; the caller supplies VERSION and the outer braces. The
// exported names are taken off the export library's list. With none of them there is no global
// part, and the node makes all symbols local.
bool add_version_node_lines(TLinkRes& script) {
  bool held = true;
  script.add("  {");
  TCmdStrList* exported = exported_symbol_names();
  if (exported != nullptr && !exported->is_empty()) {
    script.add("    global:");
    while (!exported->is_empty()) {
      const std::string name = exported->take_first();
      // Symbol names stay bare where the version script reads them so
      // (assembler names hold '$'); any other name is quoted.
      bool bare = !name.empty();
      for (char c : name)
        if (!(linux_plain_script_char(c) && c != '/' && c != '+' && c != '-') && c != '$') bare = false;
      std::string word;
      if (!linux_script_word(name, word)) {
        refuse_linker_script_name(name);
        held = false;
        continue;
      }
      // The bare form is what keeps a name such as foo$bar without quotes; linux_script_word alone
      // would have quoted it for its '$'.
      script.add("      " + (bare ? name : word) + ";");
    }
  }
  // The pattern below catches the symbols that the global part does not list, so they are not
  // exported from the library.
  script.add("    local:");
  script.add("      *;");
  script.add("  };");
  return held;
}

// Replaces placeholders in a command template, ignoring case. An inserted value is not scanned
// again, so a '$' in a file name is not taken for a placeholder. The result is a new string, which
// lets callers assign it to the very string that text views.
std::string expand_command_template(std::string_view text,
                                    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '$') {
      std::size_t best_length = 0;
      std::string_view best_value;
      for (const auto& [placeholder, value] : values) {
        // Only a longer placeholder can replace the best match so far, so the order of the pairs
        // does not matter: at $DBGX both $DBG and $DBGX fit, and $DBGX wins. The second test keeps
        // the comparison inside the text.
        if (placeholder.size() <= best_length || i + placeholder.size() > text.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < placeholder.size() && same; ++k)
          same = upcase_char(text[i + k]) == upcase_char(placeholder[k]);
        if (same) {
          best_length = placeholder.size();
          best_value = value;
        }
      }
      // Tests the length and not the value: an option that is switched off has an empty value, and
      // its placeholder must still vanish from the command.
      if (best_length > 0) {
        out += best_value;
        i += best_length;
        continue;
      }
    }
    // Ordinary characters land here, and so does a '$' that starts no known placeholder; it is
    // copied as it is.
    out += text[i++];
  }
  return out;
}

// ---------------------------------------------------------------------------
// Library directories, dynamic linker, C library

void add_linux_library_directories() {
  // Both linkers call this while they are being set up. It adds nothing when the default
  // directories are switched off or there is no search path to extend.
  if (no_default_library_path || library_search_path == nullptr) return;
  const auto extend = [](std::initializer_list<const char*> texts) {
    for (const char* text : texts)
      library_search_path->extend_from_path_text_relative(system_root_directory, text, true);
  };
  // build_cpu is a compile-time constant, so one compiler program holds one processor's choice;
  // only the last two branches are told apart at run time, by the target's ABI.
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    extend({"=/usr/lib", "=/lib", "=/usr/lib64", "=/lib64", "=/usr/lib64", "=/usr/lib/aarch64-linux-gnu"});
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    extend({"=/lib;=/usr/lib;=/usr/X11R6/lib", "=/usr/lib/i386-linux-gnu"});
  } else if (target_system.abi == abi_powerpc_elfv2) {
    extend({"=/lib64;=/usr/lib/powerpc64le-linux-gnu;=/usr/X11R6/powerpc64le-linux-gnu"});
  } else {
    extend({"=/lib64;=/usr/lib64;=/usr/X11R6/lib64"});
  }
}

// Finds the dynamic linker and, from which file exists, the kind of C library: 3 stands for
// uClibc, 1 and 2 for the others. The kind later indexes the start-up tables and decides whether
// the crt files are used.
void detect_linux_dynamic_linker(std::string& name, std::uint8_t& libc_kind) {
  const auto exists = [](const char* candidate) {
    // The file is looked for below the system root, but the name returned leaves the root out,
    // since it is written into programs that run on the target. Whoever opens the file at link
    // time has to put the root in front again.
    return file_exists_verbose(system_root_directory + candidate, false);
  };
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    // The C library's own name for its AArch64 dynamic linker lies in
    // /lib: a system (or a cross sysroot) without the /lib64 copy has only
    // that one, and it is what a program names when nothing is found.
    if (exists("/lib64/ld-linux-aarch64.so.1")) {
      name = "/lib64/ld-linux-aarch64.so.1";
      libc_kind = 1;
    } else if (exists("/lib/ld-linux-aarch64.so.1")) {
      name = "/lib/ld-linux-aarch64.so.1";
      libc_kind = 1;
    } else if (exists("/lib/ld-uClibc.so.0")) {
      name = "/lib/ld-uClibc.so.0";
      libc_kind = 3;
    } else {
      name = "/lib/ld-linux-aarch64.so.1";
      libc_kind = 1;
    }
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    if (exists("/lib/ld-linux.so.2")) {
      name = "/lib/ld-linux.so.2";
      // Kind 2 occurs only here and in the fallback below; it selects cprt21 and si_c21, where
      // ld-linux.so.1 with kind 1 gets cprt0 and si_c.
      libc_kind = 2;
    } else if (exists("/lib/ld-uClibc.so.0")) {
      name = "/lib/ld-uClibc.so.0";
      libc_kind = 3;
    } else if (exists("/lib/ld-linux.so.1")) {
      name = "/lib/ld-linux.so.1";
      libc_kind = 1;
    } else {
      // With nothing found the answer is the same as for the first test, so a link without the
      // target's files at hand still names a dynamic linker.
      name = "/lib/ld-linux.so.2";
      libc_kind = 2;
    }
  } else {
    // The ABI picks one name, which serves both as the file to look for and as the answer when
    // neither it nor uClibc's is found.
    const char* candidate = target_system.abi == abi_powerpc_sysv ? "/lib64/ld64.so.1" : "/lib64/ld64.so.2";
    if (exists(candidate)) {
      name = candidate;
      libc_kind = 1;
    } else if (exists("/lib/ld-uClibc.so.0")) {
      name = "/lib/ld-uClibc.so.0";
      libc_kind = 3;
    } else {
      name = candidate;
      libc_kind = 1;
    }
  }
}

// Tells whether some loaded module asks for the C library, either among its import libraries or
// among its other shared libraries. The latter may hold the full file name or just "c", so both
// spellings are tested there.
bool modules_link_libc() {
  const std::string libc_name =
      target_system.shared_c_lib_prefix.str() + "c" + target_system.shared_c_lib_ext.str();
  for (tmodulebase* m = linker_first_loaded_module(); m != nullptr; m = static_cast<tmodulebase*>(m->next)) {
    for (std::int32_t i = 0; i < linker_import_library_count(m); ++i)
      if (linker_import_library_name(m, i) == libc_name) return true;
    if (linker_module_contains_name(m, mll_other_shared_libraries, libc_name) ||
        linker_module_contains_name(m, mll_other_shared_libraries, "c"))
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// tlinkerlinux

void tlinkerlinux::after_construction() {
  TExternalLinker::after_construction();
  add_linux_library_directories();
}

// Builds the commands as templates; make_executable and make_shared_library fill in the
// placeholders when they run.
void tlinkerlinux::set_default_commands() {
  std::string head;
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    head = "ld ";
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    head = "ld -b elf32-i386 -m elf_i386";
  } else {
    head = "ld ";
    if (target_system.abi == abi_powerpc_elfv2 && target_system.endian == endian_little)
      head += " -b elf64-powerpcle -m elf64lppc";
    else
      head += " -b elf64-powerpc -m elf64ppc";
  }
  // Both templates end in the script argument added below. The library's has no $STRIP, since
  // make_shared_library strips in a run of its own.
  std::string exe = head + " $OPT $DYNLINK $STATIC $GCSECTIONS $STRIP $MAP -L. -o $EXE";
  std::string dll = head + " $OPT $INIT $FINI $SONAME $MAP -shared $GCSECTIONS -L. -o $EXE";
  // The response file is the linker script after -T; old binutils without a
  // system root read it as an input file, which ld takes as an implicit script.
  const char* script_argument =
      linux_global_switch(cs_link_pre_binutils_2_19) && system_root_directory.empty() ? " $RES" : " -T $RES";
  exe += script_argument;
  dll += script_argument;
  exe_commands[0] = exe;
  dll_commands[0] = dll;
  dll_commands[1] = "strip --strip-unneeded $EXE";
  // The order of the three counts: the debug information must be copied out before the strip
  // removes it, and the debug file must exist when objcopy records a link to it in the program.
  debug_commands[0] = "objcopy --only-keep-debug $EXE $DBG";
  // The template carries its own quotes round the whole option, so $DBGX stands for the unquoted
  // name where $DBG stands for the quoted one.
  debug_commands[1] = "objcopy \"--add-gnu-debuglink=$DBGX\" $EXE";
  debug_commands[2] = "strip --strip-unneeded $EXE";
  // init_startup_settings and write_response_file read the libc_kind set here, so this method has
  // to run before them.
  detect_linux_dynamic_linker(dynamic_linker, libc_kind);
}

void tlinkerlinux::set_library_link_order() {
  // The default order is left out on request, or when there is no list to add it to.
  if (linux_global_switch(cs_link_no_default_lib_order) || link_library_order == nullptr) return;
  link_library_order->add_entry("gcc", "", 15);
  link_library_order->add_entry("c", "", 100);
  link_library_order->add_entry("gmon", "", 120);
  link_library_order->add_entry("dl", "", 140);
  link_library_order->add_entry("pthread", "", 160);
}

namespace {

// The start-up choice that the external and the internal Linux linker share.
struct linux_startup_choice {
  bool link_libc = false;
  bool reorder_libraries = false;
  const char* sys_init_unit = "";
  const char* startup_object = "";
};

// The GNU C library's dynamic linker looks up the C library's allocator
// in every process it starts, and ends one without it: a program that
// loads shared libraries without the C library of its own still takes it
// as a dependency (not a static one, which no dynamic linker starts).
// uClibc's needs nothing of the kind.
bool linux_dynamic_linker_needs_libc(std::uint8_t libc_kind) { return libc_kind != 3; }

// A library gets its own fixed pair. For a program, profiling comes first, then the C library,
// then the plain prt0 and si_prc. With libc_kind 2 and a module that names the C library the
// result is cprt21 and si_c21; with profiling as well it is gprt21 and si_c21g.
linux_startup_choice choose_linux_startup(const TLinker& linker, std::uint8_t libc_kind) {
  linux_startup_choice choice;
  choice.link_libc = modules_link_libc();
  // Worked out before profiling can force link_libc on, so it holds only when a module itself
  // asked for the C library.
  choice.reorder_libraries = choice.link_libc && linker.has_link_order_settings();
  const bool is_library = module_is_library(linker_current_module());
  choice.sys_init_unit = is_library ? "si_dll" : "si_prc";
  choice.startup_object = is_library ? "dllprt0" : "prt0";
  // A library leaves with link_libc and reorder_libraries as computed above; only the start-up
  // names are fixed.
  if (is_library) return choice;
  // Keeps the index inside the four-entry tables: a kind of 4 or more falls back to entry 0.
  const std::uint8_t kind = libc_kind < 4 ? libc_kind : 0;
  if (linux_module_switch(cs_profile)) {
    choice.startup_object = linux_profile_startup_objects[kind];
    choice.sys_init_unit = linux_profile_sys_init_units[kind];
    choice.link_libc = true;
  } else if (choice.link_libc) {
    choice.startup_object = linux_c_startup_objects[kind];
    choice.sys_init_unit = linux_c_sys_init_units[kind];
  }
  return choice;
}

}  // namespace

// Relies on the libc_kind that set_default_commands found. The link_libc stored here is not final:
// write_response_file can still turn it on.
void tlinkerlinux::init_startup_settings() {
  const linux_startup_choice choice = choose_linux_startup(*this, libc_kind);
  link_libc = choice.link_libc;
  reorder_libraries = choice.reorder_libraries;
  sys_init_unit = choice.sys_init_unit;
  startup_object = choice.startup_object;
}

// Writes the ld script in link order: directories, version node, start-up pieces and objects,
// archives, shared libraries, closing pieces, sections. It empties the object, static and shared
// lists and, for a program, extends exe_commands[0], so it is meant to run once for each link.
bool tlinkerlinux::write_response_file(bool is_library) {
  tmodulebase* module = linker_current_module();
  // Profiling needs the C library, so it is asked for before the shared libraries are looked at
  // below; gmon is added only for kinds other than 1 and 2.
  if (linux_module_switch(cs_profile)) {
    if (libc_kind != 1 && libc_kind != 2) add_shared_library("gmon");
    add_shared_library("c");
  }
  TLinkRes* script = create<TLinkRes>(output_exe_dir + response_file_name, true);
  // Collects the verdict on all names. A refusal does not end the method at once, so one run
  // reports each name that cannot stand in the script.
  bool names_held = true;

  // The library directories: the module's own, then the global ones.
  names_held &= add_search_dir_lines(*script, linker_module_local_path(module, mlp_library_path));
  names_held &= add_search_dir_lines(*script, library_search_path);

  if (is_library) {
    script->add("VERSION");
    script->add("{");
    names_held &= add_version_node_lines(*script);
    script->add("}");
  }

  const bool with_crt_files = link_libc && libc_kind != 3;
  script->begin_block("INPUT(");
  if (!linux_target_without_startup_object(target_system.system) && !startup_object.empty())
    names_held &= add_linker_script_file(*script, find_object_file(startup_object.str(), "", false));
  if (with_crt_files) {
    // Position-independent code takes precedence over static linking: with both switches on,
    // crtbeginS.o is used.
    const char* crtbegin = linux_module_switch(cs_create_pic)        ? "crtbeginS.o"
                           : linux_global_switch(cs_link_staticflag) ? "crtbeginT.o"
                                                                     : "crtbegin.o";
    // crti.o comes before crtbegin, and at the far end crtn.o comes after crtend. crti.o and
    // crtn.o hold the opening and closing code of the .init and .fini functions, so the other
    // pieces have to lie between them.
    for (const char* crt : {"crti.o", crtbegin}) {
      std::string found;
      if (linux_locate_crt_file(crt, found)) names_held &= add_linker_script_file(*script, found);
    }
  }
  while (!object_files->is_empty()) names_held &= add_linker_script_file(*script, object_files->take_first());
  script->end_block(")");

  // The archives follow the objects because ld takes a member out of an archive only for a symbol
  // that is already wanted.
  names_held &= add_static_library_group(*script, *static_lib_files);

  if (reorder_libraries) reorder_entries(*shared_lib_files);

  // A library that does not link the C library names the dynamic linker itself as an input. The
  // system root is put back in front here, since ld has to open the file on the building machine.
  if (is_library && !link_libc) {
    script->begin_block("INPUT(");
    names_held &= add_linker_script_file(*script, system_root_directory + dynamic_linker);
    script->end_block(")");
  }

  // Noted before the loop below empties the list; the choice of the entry symbol at the end still
  // needs it.
  const bool had_shared_libraries = !shared_lib_files->is_empty();
  if (had_shared_libraries) {
    const TCmdStrListItem* only = shared_lib_files->first_item();
    // A lone "c" needs no INPUT block of its own: it only sets link_libc, and the GROUP below then
    // names the library.
    if (only->next == nullptr && only->str == "c" && !reorder_libraries) {
      link_libc = true;
    } else {
      script->begin_block("INPUT(");
      while (!shared_lib_files->is_empty()) {
        const std::string entry = shared_lib_files->take_first();
        // Unless the order is set by hand, "c" is held back from this block so that it follows the
        // other libraries: m, c, dl gives INPUT with -lm and -ldl, then GROUP with -lc.
        if (entry != "c" || reorder_libraries) {
          names_held &= add_linker_script_library(*script, shared_library_stem(entry));
        } else {
          link_libc = true;
        }
      }
      // This adds the C library purely as a dependency. link_libc stays false, so the program
      // keeps its own start-up and the _dynamic_start entry.
      if (!is_library && !link_libc && !linux_global_switch(cs_link_staticflag) &&
          linux_dynamic_linker_needs_libc(libc_kind))
        names_held &= add_linker_script_library(*script, "c");
      script->end_block(")");
    }
    const bool static_flag = linux_global_switch(cs_link_staticflag);
    // One GROUP holds the compiler's support library and the C library because in a static link
    // each may need symbols from the other.
    if (static_flag || (link_libc && !reorder_libraries)) {
      script->add("GROUP(");
      if (static_flag) {
        script->add("-lgcc");
        // gcc_eh is named only when its archive is on the search path, since ld ends with an error
        // on a library that it cannot find.
        std::string found;
        if (library_search_path != nullptr && library_search_path->locate_file("libgcc_eh.a", false, found))
          script->add("-lgcc_eh");
      }
      // With a set order, -lc already stands at its place in the INPUT block above.
      if (link_libc && !reorder_libraries) script->add("-lc");
      script->add(")");
    }
  }

  if (link_libc && libc_kind != 3) {
    const char* crtend = linux_module_switch(cs_create_pic) ? "crtendS.o" : "crtend.o";
    script->begin_block("INPUT(");
    for (const char* crt : {crtend, "crtn.o"}) {
      std::string found;
      if (linux_locate_crt_file(crt, found)) names_held &= add_linker_script_file(*script, found);
    }
    script->end_block(")");
  }

  // Has to wait until link_libc has its final value, and has to happen before make_executable
  // splits the command. A program with shared libraries but without the C library starts at
  // _dynamic_start, any other at _start.
  if (!is_library) {
    const char* entry = had_shared_libraries && !link_libc ? " -e _dynamic_start" : " -e _start";
    exe_commands[0] = exe_commands[0].str() + entry;
  }

  write_sections_part(*script);

  // A script missing a refused name would link something other than what
  // was asked for: it is not written at all.
  const bool written = names_held && script->write_to_file();
  // The script object belongs to this method and is released whether or not it was written.
  free_object(script);
  return written;
}

// With a system root the script is complete and replaces ld's own. Without one it is only a
// fragment that adds sections to ld's default layout.
void tlinkerlinux::write_sections_part(TLinkRes& script) const {
  if (!system_root_directory.empty()) {
    for (const char* line : linux_complete_linker_script()) script.add(line);
    return;
  }
  // No system root is set at this point, so this is the same condition under which
  // set_default_commands passes the script without -T.
  const bool old_binutils = linux_global_switch(cs_link_pre_binutils_2_19);
  script.add("SECTIONS");
  script.add("{");
  script.add(old_binutils ? "  .data           :" : "  .kzrdata           :");
  script.add("  {");
  // KEEP holds these sections even under --gc-sections, which would otherwise drop those that no
  // code refers to.
  script.add("    KEEP (*(.kzr .kzr.n_version .kzr.n_links))");
  script.add("  }");
  script.add("  .threadvar : { *(.threadvar .threadvar.* .gnu.linkonce.tv.*) }");
  script.add("}");
  // INSERT is what makes ld keep its default script although this one comes through -T; without it
  // the few sections above would be the whole layout.
  if (!old_binutils) script.add("INSERT AFTER .data;");
}

// Works out the option texts, writes the script, runs ld and then, on request, moves the debug
// information to a file of its own. The first step that fails ends the work.
bool tlinkerlinux::make_executable() {
  tmodulebase* module = linker_current_module();
  const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
  if (!linux_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, exe_name);

  const std::string static_text = linux_global_switch(cs_link_staticflag) ? "-static" : "";
  // With a separate debug file ld must not strip, or there would be nothing left to copy out; the
  // last of the debug commands strips the program instead.
  const std::string strip_text =
      linux_global_switch(cs_link_strip) && !linux_global_switch(cs_link_separate_dbg_file) ? "-s" : "";
  const std::string map_text =
      linux_global_switch(cs_link_map) ? "-Map " + shell_quote_ansistring(change_file_ext(exe_name, ".map")) : "";
  const std::string gc_text =
      linux_global_switch(cs_link_smart) && smartlink_by_sections() ? "--gc-sections" : "";
  std::string dynlink_text;
  // Must be decided before write_response_file, which empties shared_lib_files; afterwards the
  // test would see no shared libraries.
  if (linux_module_switch(cs_profile) || (!dynamic_linker.empty() && !shared_lib_files->is_empty())) {
    dynlink_text = "--dynamic-linker=" + dynamic_linker;
    if (link_shared_dynamically) dynlink_text += " --shared ";
    if (!runtime_library_path.empty()) dynlink_text += " --rpath-link " + runtime_library_path;
  }

  // Stands before the command is split because it also appends the -e option to exe_commands[0].
  // On false no tool is run.
  if (!write_response_file(false)) return false;

  std::string program;
  std::string parameters;
  split_at_first_blank(exe_commands[0].view(), program, parameters);
  const std::string quoted_exe = shell_quote_ansistring(exe_name);
  const std::string quoted_res = shell_quote_ansistring(output_exe_dir + response_file_name);
  parameters = expand_command_template(parameters, {{"$EXE", quoted_exe},
                                                  {"$OPT", extra_options},
                                                  {"$RES", quoted_res},
                                                  {"$STATIC", static_text},
                                                  {"$STRIP", strip_text},
                                                  {"$GCSECTIONS", gc_text},
                                                  {"$DYNLINK", dynlink_text},
                                                  {"$MAP", map_text}});
  // Puts the program's global symbols into its dynamic symbol table, so that libraries loaded at
  // run time can refer to them.
  if (has_exports) parameters += " -E";
  bool success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, false);

  if (success && linux_global_switch(cs_link_separate_dbg_file) && module != nullptr) {
    const std::string& debug_name = module->debug_file_name;
    // Stops at the first command that fails, so the program is not stripped when its debug
    // information could not be copied out.
    for (int i = 0; i < 3 && success; ++i) {
      split_at_first_blank(debug_commands[i].view(), program, parameters);
      parameters = expand_command_template(parameters, {{"$EXE", quoted_exe},
                                                      {"$DBGFN", shell_quote_ansistring(extract_file_name(debug_name))},
                                                      {"$DBGX", debug_name},
                                                      {"$DBG", shell_quote_ansistring(debug_name)}});
      success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, false);
    }
  }

  // The script stays on disk after a failed link, and also when linking is switched off, where it
  // is still needed to run the command later.
  if (success && !linux_global_switch(cs_link_nolink)) std::remove((output_exe_dir + response_file_name).c_str());
  return success;
}

// Follows the same course as make_executable, with the version node in the script and without a
// dynamic linker, entry symbol or separate debug file.
bool tlinkerlinux::make_shared_library() {
  tmodulebase* module = linker_current_module();
  const std::string lib_name = module != nullptr ? module->shared_library_file_name : std::string();
  if (!linux_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, lib_name);

  const std::string gc_text =
      linux_global_switch(cs_link_smart) && smartlink_by_sections() ? "--gc-sections" : "";
  if (!write_response_file(true)) return false;
  // These two symbols become the routines that the dynamic linker calls when it loads and unloads
  // the library.
  const std::string init_text = "-init KZR_SHARED_LIB_START";
  const std::string fini_text = "-fini KZR_LIB_EXIT";
  // The library's own name is one argument, whatever it holds.
  const std::string soname_text = "-soname " + shell_quote_ansistring(extract_file_name(lib_name));
  const std::string map_text =
      linux_global_switch(cs_link_map) ? "-Map " + shell_quote_ansistring(change_file_ext(lib_name, ".map")) : "";

  std::string program;
  std::string parameters;
  split_at_first_blank(dll_commands[0].view(), program, parameters);
  const std::string quoted_lib = shell_quote_ansistring(lib_name);
  parameters = expand_command_template(
      parameters, {{"$EXE", quoted_lib},
                   {"$OPT", extra_options},
                   {"$RES", shell_quote_ansistring(output_exe_dir + response_file_name)},
                   {"$INIT", init_text},
                   {"$FINI", fini_text},
                   {"$SONAME", soname_text},
                   {"$MAP", map_text},
                   {"$GCSECTIONS", gc_text}});
  bool success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, false);

  // Strips the finished library in a second run. Only debugging symbols and symbols that are not
  // global are removed, so the exported names stay.
  if (success && linux_global_switch(cs_link_strip)) {
    dll_commands[1] = "strip --discard-all --strip-debug $EXE";
    split_at_first_blank(dll_commands[1].view(), program, parameters);
    parameters = expand_command_template(parameters, {{"$EXE", quoted_lib}});
    success = execute_tool(find_utility(cross_tool_prefix + program), parameters, true, false);
  }

  if (success && !linux_global_switch(cs_link_nolink)) std::remove((output_exe_dir + response_file_name).c_str());
  return success;
}

// Pairs the class with a function that creates an instance. Initialisation registers its address,
// so the record has to last for the whole run.
const TLinker_class tlinkerlinux_record{tlinkerlinux::static_class(), []() -> TLinker* {
                                          return create<tlinkerlinux>();
                                        }};

// ---------------------------------------------------------------------------
// TInternalLinkerLinux

namespace {

// A start-up piece of the C library on the library path; a missing one is
// left out without a word.
bool linux_find_crt_file(const std::string& name, std::string& found) {
  return library_search_path != nullptr && library_search_path->locate_file(name, false, found);
}

}  // namespace

// There are no command templates here, so the constructor itself looks for the dynamic linker;
// libc_kind is thus known before init_startup_settings needs it.
TInternalLinkerLinux::TInternalLinkerLinux() {
  add_linux_library_directories();
  // A separate string is needed because the search writes to a std::string, and dynamic_linker has
  // another type in this class.
  std::string linker_name;
  detect_linux_dynamic_linker(linker_name, libc_kind);
  dynamic_linker = linker_name;
  archive_reader_class = &tarobjectreader_record;
  object_input_class = &TElfObjInput_record;
  // Null on a processor without an ELF image writer; linux_internal_linker_on_request offers no
  // internal linker in that case.
  exe_output_class = elf_exe_output_class;
}

void TInternalLinkerLinux::init_startup_settings() {
  const linux_startup_choice choice = choose_linux_startup(*this, libc_kind);
  link_libc = choice.link_libc;
  reorder_libraries = choice.reorder_libraries;
  sys_init_unit = choice.sys_init_unit;
  startup_object = choice.startup_object;
}

// Looks for the shared library first, unless the link is static, and then for the archive. The
// first hit ends the search, and only when both fail is an error reported.
void TInternalLinkerLinux::add_library_to_script(const std::string& name) {
  const std::string so_ext = target_system.shared_c_lib_ext.str();
  // A name that already carries a version keeps it and gets only the prefix. With lib and .so,
  // foo.so.1 becomes libfoo.so.1, while foo becomes libfoo.so.
  const std::string file_name = !so_ext.empty() && name.find(so_ext + ".") != std::string::npos
                                    ? target_system.shared_c_lib_prefix.str() + name
                                    : target_system.shared_c_lib_prefix.str() + name + so_ext;
  std::string found;
  if (!linux_global_switch(cs_link_staticflag) && find_library_file(file_name, "", "", found)) {
    // A shared library is read with the same script command as an archive.
    link_script->append_string("READSTATICLIBRARY " + script_quoted(found));
    return;
  }
  if (find_library_file(name, target_system.static_c_lib_prefix.str(), target_system.static_c_lib_ext.str(), found)) {
    link_script->append_string("READSTATICLIBRARY " + script_quoted(found));
    return;
  }
  emit_message1(exec_e_import_library_not_found, name);
}

// Writes the whole link as script lines: first what is read, in link order, then the entry symbol,
// then the sections in the order in which they are laid out.
void TInternalLinkerLinux::set_default_script() {
  TCmdStrList& script = *link_script;
  const auto add = [&script](const std::string& line) { script.append_string(line); };
  const auto add_exe_section = [&add](const std::string& name) {
    add("EXESECTION " + name);
    add("  OBJSECTION " + name);
    add("ENDEXESECTION");
  };

  if (linux_module_switch(cs_profile)) {
    if (libc_kind != 1 && libc_kind != 2) add_shared_library("gmon");
    add_shared_library("c");
  }
  // The interpreter, exports and library name go straight to the image object and not through the
  // script, so the image must exist by now; without an ELF image this step is skipped.
  if (current_exe_output != nullptr && current_exe_output->is_a(TElfExeOutput::static_class())) {
    auto* image = static_cast<TElfExeOutput*>(current_exe_output);
    image->interpreter = dynamic_linker.str();
    // A library's exports become its dynamic symbols, its file name its
    // DT_SONAME.
    if (is_shared_library) {
      // Only reads the names; the export library keeps its list.
      if (const TCmdStrList* exported = exported_symbol_names())
        for (const TCmdStrListItem* item = exported->first_item(); item != nullptr;
             item = static_cast<const TCmdStrListItem*>(item->next))
          image->exported_names.push_back(item->str);
      tmodulebase* module = linker_current_module();
      if (module != nullptr) image->shared_library_name = module->shared_library_file_name;
    }
  }

  if (!linux_target_without_startup_object(target_system.system) && !startup_object.empty())
    add("READOBJECT " + script_quoted(find_object_file(startup_object.str(), "", false)));

  // Decided once and used again for the closing pieces, so both ends of the link follow the same
  // decision.
  const bool with_crt_files = link_libc && libc_kind != 3;
  std::string found;
  if (with_crt_files) {
    if (linux_find_crt_file("crti.o", found)) add("READOBJECT " + script_quoted(found));
    if (linux_module_switch(cs_create_pic)) {
      if (linux_find_crt_file("crtbeginS.o", found)) add("READOBJECT " + script_quoted(found));
    } else if (linux_global_switch(cs_link_staticflag)) {
      // A static link falls back to crtbegin.o when there is no crtbeginT.o.
      if (linux_find_crt_file("crtbeginT.o", found) || linux_find_crt_file("crtbegin.o", found))
        add("READOBJECT " + script_quoted(found));
    } else if (linux_find_crt_file("crtbegin.o", found)) {
      add("READOBJECT " + script_quoted(found));
    }
  }

  add_inputs_to_script(false);

  if (reorder_libraries) reorder_entries(*shared_lib_files);

  // A library reads the dynamic linker whether or not it links the C library. The system root goes
  // in front because the file is opened on the building machine.
  if (is_shared_library) add("READSTATICLIBRARY " + script_quoted(system_root_directory + dynamic_linker.str()));

  // Kept for the entry symbol below, since the loop empties the list.
  const bool had_shared_libraries = !shared_lib_files->is_empty();
  while (!shared_lib_files->is_empty()) {
    const std::string entry = shared_lib_files->take_first();
    // "c" is passed over here unless the order is set by hand; the group below or the dependency
    // rule that follows brings it in.
    if (entry != "c" || reorder_libraries) add_library_to_script(entry);
  }
  if (!is_shared_library && had_shared_libraries && !link_libc && !linux_global_switch(cs_link_staticflag) &&
      linux_dynamic_linker_needs_libc(libc_kind))
    add_library_to_script("c");

  const bool static_flag = linux_global_switch(cs_link_staticflag);
  if (static_flag || (link_libc && !reorder_libraries)) {
    add("GROUP");
    if (static_flag) {
      add_library_to_script("gcc");
      add_library_to_script("gcc_eh");
    }
    if (link_libc && !reorder_libraries) add_library_to_script("c");
    add("ENDGROUP");
  }

  if (with_crt_files) {
    if (linux_find_crt_file(linux_module_switch(cs_create_pic) ? "crtendS.o" : "crtend.o", found))
      add("READOBJECT " + script_quoted(found));
    if (linux_find_crt_file("crtn.o", found)) add("READOBJECT " + script_quoted(found));
  }

  // The same rule as in the external linker's script: _dynamic_start serves a program that has
  // shared libraries but does not link the C library.
  if (is_shared_library)
    add("ISSHAREDLIBRARY");
  else if (had_shared_libraries && !link_libc)
    add("ENTRYNAME _dynamic_start");
  else
    add("ENTRYNAME _start");

  // The section layout of the image.
  const std::string r = elf_target.uses_rela ? "rela" : "rel";
  // From here on the lines describe the image. The order of the EXESECTION blocks is the order of
  // the sections, and symbols provided inside a block mark the place reached at that line.
  add("HEADER");
  for (const char* name : {".interp", ".note.ABI-tag", ".note.gnu.build-id", ".hash", ".dynsym", ".dynstr",
                           ".gnu.version", ".gnu.version_d", ".gnu.version_r"})
    add_exe_section(name);
  add_exe_section("." + r + ".dyn");
  add("EXESECTION ." + r + ".plt");
  add("  OBJSECTION ." + r + ".plt");
  // The two symbols enclose the .iplt relocations, which the C library's static start-up code
  // walks. They must stay directly round that line; with rela relocations they are
  // __rela_iplt_start and __rela_iplt_end.
  add("  PROVIDE __" + r + "_iplt_start");
  add("  OBJSECTION ." + r + ".iplt");
  add("  PROVIDE __" + r + "_iplt_end");
  add("ENDEXESECTION");
  add_exe_section(".init");
  add_exe_section(".plt");
  for (const char* line : {"EXESECTION .text", "  OBJSECTION .text*", "ENDEXESECTION",
                           "EXESECTION .fini", "  OBJSECTION .fini", "  PROVIDE __etext", "  PROVIDE _etext",
                           "  PROVIDE etext", "ENDEXESECTION",
                           "EXESECTION .rodata", "  OBJSECTION .rodata*", "ENDEXESECTION",
                           "EXESECTION .eh_frame", "  OBJSECTION .eh_frame", "ENDEXESECTION"})
    add(line);
  // Each of these is taken under its plain name and with a suffix after a dot, so .tdata and
  // .tdata.x both end up in .tdata.
  for (const char* name : {".gcc_except_table", ".tdata", ".tbss"}) {
    add(std::string("EXESECTION ") + name);
    add(std::string("  OBJSECTION ") + name);
    add(std::string("  OBJSECTION ") + name + ".*");
    add("ENDEXESECTION");
  }
  // The C library's start-up and exit code runs the pointers between the two symbols, so they have
  // to enclose the input sections exactly: init_array gives __init_array_start and
  // __init_array_end.
  for (const char* array : {"preinit_array", "init_array", "fini_array"}) {
    add(std::string("EXESECTION .") + array);
    add(std::string("  PROVIDE __") + array + "_start");
    add(std::string("  OBJSECTION .") + array);
    add(std::string("  PROVIDE __") + array + "_end");
    add("ENDEXESECTION");
  }
  for (const char* line : {"EXESECTION .ctors", "  OBJSECTION .ctors*", "ENDEXESECTION",
                           "EXESECTION .dtors", "  OBJSECTION .dtors*", "ENDEXESECTION"})
    add(line);
  for (const char* name : {".jcr", ".dynamic", ".got", ".got.plt"}) add_exe_section(name);
  // The sections .kzr* and kzr.resources go into .data, and kzr.reshandles into .bss. The end
  // symbols come last in .bss, so they mark the end of the program's data.
  for (const char* line : {"EXESECTION .data", "  OBJSECTION .data*", "  OBJSECTION .kzr*",
                           "  OBJSECTION kzr.resources", "  PROVIDE _edata", "  PROVIDE edata", "ENDEXESECTION",
                           "EXESECTION .bss", "  OBJSECTION .dynbss", "  OBJSECTION .bss*",
                           "  OBJSECTION kzr.reshandles", "  PROVIDE end", "  SYMBOL _end", "ENDEXESECTION"})
    add(line);
  script_add_exe_sections(
      ".debug_aranges,.debug_pubnames,.debug_info,.debug_abbrev,.debug_line,.debug_frame,.debug_str,.debug_loc,"
      ".debug_macinfo,.debug_weaknames,.debug_funcnames,.debug_typenames,.debug_varnames,.debug_ranges");
  for (const char* name : {".stab", ".stabstr"}) add_exe_section(name);
}

const TLinker_class TInternalLinkerLinux_record{TInternalLinkerLinux::static_class(), []() -> TLinker* {
                                                  return create<TInternalLinkerLinux>();
                                                }};

// ---------------------------------------------------------------------------
// Import and export libraries

void link_imported_libraries_as_shared() {
  tmodulebase* module = linker_current_module();
  // Copies each import library's name to the module's list of other shared libraries, with
  // lf_always so that it is linked in each mode. No import file is needed, since ELF symbols are
  // resolved by the dynamic linker.
  for (std::int32_t i = 0; i < linker_import_library_count(module); ++i)
    linker_module_add_name(module, mll_other_shared_libraries, linker_import_library_name(module, i), lf_always);
}

void timportliblinux::generate_import_data() { link_imported_libraries_as_shared(); }

const timportlib_class timportliblinux_record{timportliblinux::static_class(), []() -> timportlib* {
                                                return create<timportliblinux>();
                                              }};

// Stores the address of the exit routine in a section of its own and then lets the inherited
// method do its part. Without a list only the inherited part runs.
void texportliblinux::set_library_exit_routine(TAsmList* list, const std::string& name) {
  if (list != nullptr) {
    append_section_with_alignment(list, sec_kzr, shortstring("links"), 0, secorder_default);
    list->append_item(tai_const::new_address_of_named_symbol(shortstring(name), 0));
  }
  texportlibunix::set_library_exit_routine(list, name);
}

const texportlib_class texportliblinux_record{texportliblinux::static_class(), []() -> texportlib* {
                                                return create<texportliblinux>();
                                              }};

// ---------------------------------------------------------------------------
// Initialisation

namespace {

// The Linux targets link internally on request where the processor has an
// ELF image writer.
tlink linux_internal_linker_on_request(const tsysteminfo& target) {
  // Both conditions are needed: the target must use the Linux linker, and this compiler must have
  // an ELF writer; otherwise ld_none says that there is no internal linker to switch to.
  return target.external_linker == ld_linux && elf_exe_output_class != nullptr ? ld_int_linux : ld_none;
}

}  // namespace

// Makes the unit's classes known to the driver. The records registered here are namespace-level
// constants, so their addresses remain valid after this function returns.
void t_linux_initialisation() {
  internal_linker_on_request = &linux_internal_linker_on_request;
  // One description serves both as the source of the system key for the import and export classes
  // and as the target entry itself, so the two cannot disagree.
  const tsysteminfo description = build_linux_system_info();
  register_linker_class(ld_linux, &tlinkerlinux_record);
  register_linker_class(ld_int_linux, &TInternalLinkerLinux_record);
  register_import_library_class(description.system, &timportliblinux_record);
  register_export_library_class(description.system, &texportliblinux_record);
  add_resource_handler_to_registry(res_elf_info, &TWinLikeResourceFile_record);
  add_target_to_registry(description);
}

}  // namespace qxc
