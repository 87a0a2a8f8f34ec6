// Tests of the Linux linker: the linker script and the ld command line of
// each build (objects and a static library, shared libraries, the C
// library, old binutils, a system root, a library), names the script
// cannot hold, and real links of small programs run natively or under the
// processor's emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "link/export.h"
#include "link/link.h"
#include "link/t_linux.h"
#include "link/targetdesclinux.h"
#include "modulecompile_fixture.h"
#include "modules/fmodule.h"
#include "modules/modulecompile.h"
#include "link_session_fixture.h"
#include "scanner_fixture.h"

#if defined(QXC_CPU_AARCH64)
#include "aarch64_run_fixture.h"
#endif

namespace qxc {
namespace {

namespace fs = std::filesystem;

using tlinuxlinksession = tlinksession<tlinkerlinux>;

// The short SECTIONS part of a script (after the INPUT and GROUP blocks).
std::vector<std::string> linux_short_sections(bool old_binutils) {
  // Binutils before 2.19 get the data under the output section name .data itself. Newer ones get a
  // section of their own, .kzrdata, which then needs a place among the default sections. KEEP
  // holds the input sections through garbage collection, as no code refers to them.
  std::vector<std::string> s = {"SECTIONS",
                                "{",
                                old_binutils ? "  .data           :" : "  .kzrdata           :",
                                "  {",
                                "    KEEP (*(.kzr .kzr.n_version .kzr.n_links))",
                                "  }",
                                "  .threadvar : { *(.threadvar .threadvar.* .gnu.linkonce.tv.*) }",
                                "}"};
  // INSERT makes ld add these sections to its default script although the file comes with -T.
  // Without that line, -T would replace the default script and the rest of the layout would be
  // lost.
  if (!old_binutils) s.push_back("INSERT AFTER .data;");
  return s;
}

// The emulation options of the build's ld, as they stand in front of the
// placeholders of the command template.
std::string linux_emulation_head() {
  // The blanks count, because the callers compare whole command lines: the PowerPC text begins
  // with a blank, the i386 text does not, and AArch64 passes no emulation at all.
  if constexpr (build_cpu == tbuild_cpu::aarch64) return "";
  if constexpr (build_cpu == tbuild_cpu::i386) return "-b elf32-i386 -m elf_i386";
  return " -b elf64-powerpcle -m elf64lppc";
}

using LinuxLinker = LinkerTest;

// ---------------------------------------------------------------------------
// Linker scripts and command lines

// The executable's objects and library, with the start-up object that only
// the AArch64 build links.
struct tlinuxprogramfiles {
  // Filled in each build, but expected in the script by the AArch64 build alone.
  std::string prt0;
  std::vector<std::string> objects;
  std::string library;
};

// Needs s.make_linker() to have run, since the names go straight into the linker's lists. The
// start-up object is only put on disk, not appended: the linker has to find it and place it by
// itself.
tlinuxprogramfiles linux_add_program_files(tlinuxlinksession& s) {
  tlinuxprogramfiles f;
  f.prt0 = s.provide_prt0();
  f.objects = {s.write("prog.o"), s.write("unit1.o")};
  f.library = s.write("libstuff.a");
  for (const std::string& o : f.objects) s.linker->object_files->append_string(o);
  s.linker->static_lib_files->append_string(f.library);
  return f;
}

// The order is part of the expectation: the start-up object stands before the program's objects,
// and those keep the order in which they were appended.
std::vector<std::string> linux_input_block(const tlinuxprogramfiles& f) {
  std::vector<std::string> lines = {"INPUT("};
  if constexpr (build_cpu == tbuild_cpu::aarch64) lines.push_back(f.prt0);
  lines = lines + f.objects;
  lines.push_back(")");
  return lines;
}

TEST_F(LinuxLinker, AProgramOfTwoObjectsAndAStaticLibraryGetsTheShortScriptAndTheBuildsLdCommand) {
  tlinuxlinksession s;
  // In script mode no tool runs: the response file stays on disk and the ld command is written
  // down, which is what lets the test read both after make_executable.
  s.set(cs_link_nolink);
  library_search_path->add_one_directory(s.dir + "lib/", false);
  s.module->local_library_path->add_one_directory(s.dir + "local/", false);
  tlinkerlinux& linker = s.make_linker();
  // The process id in the name keeps two compilers working in one directory from writing over each
  // other's script.
  EXPECT_EQ(linker.response_file_name, "link" + std::to_string(::getpid()) + ".res");
  const tlinuxprogramfiles f = linux_add_program_files(s);
  linker.init_startup_settings();
  EXPECT_EQ(linker.startup_object.str(), "prt0");
  EXPECT_EQ(linker.sys_init_unit.str(), "si_prc");

  EXPECT_TRUE(linker.make_executable());
  // The module's own directory comes first although it was added second, so a library found there
  // wins over one of the same name in the general search path.
  const std::vector<std::string> expected =
      std::vector<std::string>{"SEARCH_DIR(\"" + s.dir + "local/\")", "SEARCH_DIR(\"" + s.dir + "lib/\")"} +
      linux_input_block(f) + std::vector<std::string>{"GROUP(", f.library, ")"} + linux_short_sections(false);
  EXPECT_EQ(link_joined(s.response_lines()), link_joined(expected));

  const std::vector<std::string> commands = s.recorded_commands();
  ASSERT_EQ(commands.size(), 1u) << link_joined(commands);
  // The blanks are compared too. The seven in front of -L. separate options that this plain static
  // program leaves empty; the library test further down shows the same stretch with -init, -soname
  // and -shared filled in.
  EXPECT_EQ(tlinuxlinksession::arguments_of(commands[0]),
            linux_emulation_head() + std::string(7, ' ') + "-L. -o " + s.dir + "prog -T " + s.response_file() +
                " -e _start");
  EXPECT_EQ(messages(), "");
}

// The variants of a program's libraries: what the script holds after the
// objects, and how the command ends.
TEST_F(LinuxLinker, SharedLibrariesTheCLibraryAndOldBinutilsChangeTheScriptAndTheCommand) {
  // The expected name comes from the same detection that the linker uses, so the test does not
  // depend on which dynamic linker the machine has.
  std::string dynamic_linker;
  std::uint8_t kind = 0;
  detect_linux_dynamic_linker(dynamic_linker, kind);
  struct variant {
    const char* what;
    // Two separate inputs: these names go to the module before the linker starts and decide
    // whether the C library's start-up is used, while the next field fills the linker's own list.
    std::vector<std::string> module_libraries;  // named in the source
    std::vector<std::string> shared;            // collected for the link
    bool old_binutils;
    bool crt_files_present;
    std::vector<std::string> tail;  // after the INPUT block, before SECTIONS; "@" stands for the scratch directory
    std::string command_end;
    std::string startup_object;  // AArch64
    std::string warnings;
  };
  // Linking m.so alone keeps prt0 but enters at _dynamic_start, and -lc follows -lm unasked. Once
  // the module names c, the start-up object becomes cprt0, the entry is _start again and -lc
  // stands in a GROUP. With the start-up files missing, 9034 comes four times, once for each of
  // crti, crtbegin, crtend and crtn, and the link still succeeds.
  const std::vector<variant> variants = {
      {"m.so", {}, {"m.so"}, false, false, {"INPUT(", "-lm", "-lc", ")"}, " -e _dynamic_start", "prt0", ""},
      {"libc only, start-up files found",
       {"c"},
       {"c"},
       false,
       true,
       {"GROUP(", "-lc", ")", "INPUT(", "@lib/crtend.o", "@lib/crtn.o", ")"},
       " -e _start",
       "cprt0",
       ""},
      {"libc only, start-up files missing", {"c"}, {"c"}, false, false, {"GROUP(", "-lc", ")"}, " -e _start",
       "cprt0", "9034 9034 9034 9034 "},
      {"old binutils", {}, {}, true, false, {}, " -e _start", "prt0", ""},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    // The list of shown messages outlives a variant; without clearing it, the warnings of one
    // variant would be counted in the next.
    testing_scanner::shown_messages.clear();
    tlinuxlinksession s;
    s.set(cs_link_nolink);
    if (v.old_binutils) s.set(cs_link_pre_binutils_2_19);
    // Must come before init_startup_settings, which picks the start-up object from the module's
    // libraries: the linker's own shared library list is still empty at that point.
    for (const std::string& l : v.module_libraries) s.module->other_shared_libraries->add_name(l, lf_always);
    library_search_path->add_one_directory(s.dir + "lib/", false);
    // The files lie in the library search directory added just above, which is where the linker
    // has to find them.
    if (v.crt_files_present)
      for (const char* crt : {"crti.o", "crtbegin.o", "crtend.o", "crtn.o"}) s.write(std::string("lib/") + crt);
    tlinkerlinux& linker = s.make_linker();
    linker.init_startup_settings();
    if constexpr (build_cpu == tbuild_cpu::aarch64) {
      EXPECT_EQ(linker.startup_object.str(), v.startup_object);
      // The start-up object has to exist on the object path to appear with its full path; one that
      // is not found is written as a bare file name, as dllprt0.o in the library test.
      s.write("rtl/" + v.startup_object + ".o");
      object_search_path->add_one_directory(s.dir + "rtl/", false);
    }
    for (const std::string& l : v.shared) linker.shared_lib_files->append_string(l);
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(linker.make_executable());

    // The C start-up files enclose the program: crti.o and crtbegin.o go before its objects,
    // crtend.o and crtn.o after the libraries. They hold the opening and closing pieces of the
    // init and fini code, which ld joins in input order.
    std::vector<std::string> expected = {"SEARCH_DIR(\"" + s.dir + "lib/\")", "INPUT("};
    if constexpr (build_cpu == tbuild_cpu::aarch64) expected.push_back(s.dir + "rtl/" + v.startup_object + ".o");
    if (v.crt_files_present) expected = expected + std::vector<std::string>{s.dir + "lib/crti.o", s.dir + "lib/crtbegin.o"};
    expected = expected + std::vector<std::string>{s.dir + "prog.o", ")"};
    // Taken by copy, because the scratch directory differs from session to session and is put in
    // for the "@" here: "@lib/crtn.o" becomes the directory followed by "lib/crtn.o".
    for (std::string line : v.tail) {
      if (line[0] == '@') line = s.dir + line.substr(1);
      expected.push_back(line);
    }
    expected = expected + linux_short_sections(v.old_binutils);
    EXPECT_EQ(link_joined(s.response_lines()), link_joined(expected));

    const std::vector<std::string> commands = s.recorded_commands();
    ASSERT_EQ(commands.size(), 1u) << link_joined(commands);
    const std::string& command = commands[0];
    // For old binutils the script is passed like an ordinary input file, without -T. ld then reads
    // it as an addition to its default script, which serves the purpose that INSERT has in the
    // newer form.
    const std::string script_argument = (v.old_binutils ? " " : " -T ") + s.response_file();
    EXPECT_NE(command.find("-o " + s.dir + "prog" + script_argument + v.command_end), std::string::npos) << command;
    EXPECT_EQ(command.substr(command.size() - v.command_end.size()), v.command_end) << command;
    const bool dynamic = !v.shared.empty();
    // The option must be there exactly when a shared library is linked; a static program that
    // named a dynamic linker would fail here as well.
    EXPECT_EQ(command.find("--dynamic-linker=" + dynamic_linker) != std::string::npos, dynamic) << command;
    EXPECT_EQ(messages(), v.warnings);
  }
}

// A module's import libraries become its other shared libraries, linked
// always; the C library among them makes the program link it.  The linker
// reads the module through the module compiler's own hooks.
TEST_F(LinuxLinker, ImportLibrariesBecomeSharedLibrariesOfTheLink) {
  struct variant {
    const char* what;
    std::vector<std::string> libraries;  // imported from, in order
    std::vector<std::string> shared;     // the module's other shared libraries then
    bool links_libc;
    std::vector<std::string> tail;  // after the INPUT block of the objects
    std::string command_end;
  };
  // The first case imports from libm.so twice and expects it once, in order of first use. In the
  // script the "lib" in front and the ".so" behind are gone, so libm.so turns into -lm, and -lc is
  // added at the end though nothing was imported from it.
  const std::vector<variant> variants = {
      {"m.so and z.so", {"libm.so", "libz.so", "libm.so"}, {"libm.so", "libz.so"}, false,
       {"INPUT(", "-lm", "-lz", "-lc", ")"}, " -e _dynamic_start"},
      {"the C library", {"libc.so"}, {"libc.so"}, true, {"GROUP(", "-lc", ")"}, " -e _start"},
      {"nothing imported", {}, {}, false, {}, " -e _start"},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tlinuxlinksession s;
    s.set(cs_link_nolink);
    // The two hooks are set after the general installation so that they stay in force. Both lead
    // to the session's module, which makes it the current module and the start of the module list.
    install_linker_module_hooks();
    linker_module_hooks.current_module = []() -> tmodulebase* { return link_session_module; };
    linker_module_hooks.first_loaded_module = []() -> tmodulebase* { return link_session_module; };
    // The running number gives sym0, sym1 and sym2, so in the first case only the library name is
    // repeated, not the symbol.
    std::int32_t n = 0;
    for (const std::string& l : v.libraries) {
      const std::string name = "sym" + std::to_string(n++);
      s.module->record_library_import(l, name, name, 0, false, true);
    }
    // Asked before the import data is generated: the recorded imports alone must already settle
    // whether the C library is linked.
    EXPECT_EQ(modules_link_libc(), v.links_libc);

    // The import library works on the module, not on itself: it can be freed right after
    // generating, and the names it added are read from the module's list below.
    timportlib* imports = create<timportliblinux>();
    imports->generate_import_data();
    free_object(imports);
    std::vector<std::string> libraries;
    for (const TLinkedListItem* item = s.module->other_shared_libraries->first; item != nullptr; item = item->next) {
      const auto* entry = static_cast<const tlinkcontaineritem*>(item);
      libraries.push_back(entry->name);
      EXPECT_EQ(entry->flags, lf_always) << entry->name;
    }
    EXPECT_EQ(link_joined(libraries), link_joined(v.shared));

    tlinkerlinux& linker = s.make_linker();
    linker.init_startup_settings();
    // Both start-up objects exist, so the INPUT block shows which one the linker chose and not
    // merely which one it could find.
    const std::string prt0 = s.provide_prt0();
    const std::string cprt0 = s.write("rtl/cprt0.o");
    // This is how the shared libraries reach the linker; the test adds none to shared_lib_files
    // itself. It follows generate_import_data, which is what puts them into the module.
    linker.add_module_files(s.module);
    const std::string object = s.write("prog.o");
    linker.object_files->append_string(object);
    EXPECT_TRUE(linker.make_executable());
    std::vector<std::string> expected = {"INPUT("};
    if constexpr (build_cpu == tbuild_cpu::aarch64) expected.push_back(v.links_libc ? cprt0 : prt0);
    expected = expected + std::vector<std::string>{object, ")"} + v.tail + linux_short_sections(false);
    std::vector<std::string> lines = s.response_lines();
    // Search directories are left out of the comparison, which is about the input blocks and the
    // sections only.
    std::erase_if(lines, [](const std::string& l) { return l.starts_with("SEARCH_DIR("); });
    EXPECT_EQ(link_joined(lines), link_joined(expected));
    const std::vector<std::string> commands = s.recorded_commands();
    ASSERT_EQ(commands.size(), 1u) << link_joined(commands);
    EXPECT_TRUE(commands[0].ends_with(v.command_end)) << commands[0];
  }
}

TEST_F(LinuxLinker, WithASystemRootTheCompleteScriptReplacesTheShortOneAndTheLibraryDirectoriesLieBelowIt) {
  tlinuxlinksession s;
  s.set(cs_link_nolink);
  // Lets the linker add the standard directories itself; the test names no library directory of
  // its own, so the SEARCH_DIR lines can only come from there.
  no_default_library_path = false;
  system_root_directory = s.dir + "root";
  // All three directories exist in each build, so one that is absent from the script was not asked
  // for, rather than not found.
  for (const char* d : {"root/usr/lib", "root/lib", "root/lib64"}) fs::create_directories(s.dir + d);
  tlinkerlinux& linker = s.make_linker();
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_TRUE(linker.make_executable());
  const std::vector<std::string> lines = s.response_lines();
  std::vector<std::string> dirs;
  for (const std::string& l : lines)
    if (l.rfind("SEARCH_DIR(", 0) == 0) dirs.push_back(l);
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    // Each text goes to the front: the last named comes first.
    EXPECT_EQ(link_joined(dirs), link_joined({"SEARCH_DIR(\"" + s.dir + "root/lib64/\")",
                                                "SEARCH_DIR(\"" + s.dir + "root/lib/\")",
                                                "SEARCH_DIR(\"" + s.dir + "root/usr/lib/\")"}));
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    // The order is reversed here too: lib stands before usr/lib. The lib64 directory exists but is
    // not searched by this build.
    EXPECT_EQ(link_joined(dirs), link_joined({"SEARCH_DIR(\"" + s.dir + "root/lib/\")",
                                                "SEARCH_DIR(\"" + s.dir + "root/usr/lib/\")"}));
  } else {
    EXPECT_EQ(link_joined(dirs), link_joined({"SEARCH_DIR(\"" + s.dir + "root/lib64/\")"}));
  }
  const std::span<const char* const> full = linux_complete_linker_script();
  // Guards the iterator arithmetic of the next line: with fewer lines than the complete script
  // has, the start of the tail would lie before the beginning of the vector.
  ASSERT_GE(lines.size(), full.size());
  const std::vector<std::string> tail(lines.end() - static_cast<std::ptrdiff_t>(full.size()), lines.end());
  EXPECT_EQ(tail, std::vector<std::string>(full.begin(), full.end()));
  EXPECT_EQ(tail.back(), "}");
  // INSERT would make ld fall back on its default script, which the complete one is there to
  // replace.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "INSERT AFTER .data;"), lines.end());
  EXPECT_EQ(tail[2], build_cpu == tbuild_cpu::aarch64
                         ? "  /* Read-only sections, merged into text segment: */"
                         : "  PROVIDE (__executable_start = 0x010000); . = 0x010000 + SIZEOF_HEADERS;");
}

// The dynamic linker is the first candidate found below the system root,
// the C library's own name when none is there.  AArch64 takes its /lib
// name where the system root has no /lib64 copy (as Debian's cross
// sysroot), and names it when nothing is found.
TEST_F(LinuxLinker, TheDynamicLinkerIsTheFirstCandidateBelowTheSystemRoot) {
  tlinuxlinksession s;
  // Only the scratch directory and its files are used here; no linker is made. The detection reads
  // this global on each call, so files added later change the next answer.
  system_root_directory = s.dir + "root";
  std::string name;
  std::uint8_t kind = 0;
  detect_linux_dynamic_linker(name, kind);
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    // Nothing exists below the root yet. The files are then added from the weakest candidate to
    // the strongest, so each new answer shows the later file winning over those already there. The
    // names come back without the system root, as the program will see them when it runs.
    EXPECT_EQ(name, "/lib/ld-linux-aarch64.so.1");
    s.write("root/lib/ld-uClibc.so.0");
    detect_linux_dynamic_linker(name, kind);
    EXPECT_EQ(name, "/lib/ld-uClibc.so.0");
    EXPECT_EQ(kind, 3);
    s.write("root/lib/ld-linux-aarch64.so.1");
    detect_linux_dynamic_linker(name, kind);
    EXPECT_EQ(name, "/lib/ld-linux-aarch64.so.1");
    EXPECT_EQ(kind, 1);
    s.write("root/lib64/ld-linux-aarch64.so.1");
    detect_linux_dynamic_linker(name, kind);
    EXPECT_EQ(name, "/lib64/ld-linux-aarch64.so.1");
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    // With no file below the root the answer is the name ending in .so.2 with kind 2. Creating the
    // .so.1 file changes both name and kind, so the two results have to be set together.
    EXPECT_EQ(name, "/lib/ld-linux.so.2");
    EXPECT_EQ(kind, 2);
    s.write("root/lib/ld-linux.so.1");
    detect_linux_dynamic_linker(name, kind);
    EXPECT_EQ(name, "/lib/ld-linux.so.1");
    EXPECT_EQ(kind, 1);
  } else {
    EXPECT_EQ(name, "/lib64/ld64.so.2");
    EXPECT_EQ(kind, 1);
  }
}

TEST_F(LinuxLinker, ALibraryGetsAVersionBlockTheDynamicLinkerAndItsInitFiniSonameAndStrip) {
  tlinuxlinksession s;
  s.set(cs_link_nolink);
  s.set(cs_link_strip);
  // Set before init_startup_settings, which then chooses the library's start-up object and system
  // unit instead of prt0 and si_prc.
  s.module->is_library = true;
  active_export_library = create<texportliblinux>();
  // Points into the export library and is dead once that is freed, so the check that the list is
  // empty has to come before free_and_nil.
  TCmdStrList* exported = static_cast<texportliblinux*>(active_export_library)->exported_names;
  exported->append_string("P$LIB_$$_ZETA");
  // A blank would split the name in the version block, so this one is expected in double quotes,
  // while the name with the dollar signs stands as it is.
  exported->append_string("alpha beta");
  tlinkerlinux& linker = s.make_linker();
  linker.init_startup_settings();
  EXPECT_EQ(linker.startup_object.str(), "dllprt0");
  EXPECT_EQ(linker.sys_init_unit.str(), "si_dll");
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_TRUE(linker.make_shared_library());

  EXPECT_TRUE(exported->is_empty()) << "the names are consumed";
  free_and_nil(active_export_library);
  // Only the listed names stay visible: "local: *" hides the other symbols of the library. The
  // block comes before INPUT.
  std::vector<std::string> expected = {"VERSION", "{",     "  {",  "    global:", "      P$LIB_$$_ZETA;", "      \"alpha beta\";",
                                       "    local:", "      *;", "  };", "}",          "INPUT("};
  // No such file was written in this test, so the name appears without a directory.
  if constexpr (build_cpu == tbuild_cpu::aarch64) expected.push_back("dllprt0.o");
  expected = expected + std::vector<std::string>{s.dir + "prog.o", ")", "INPUT(", linker.dynamic_linker, ")"} +
             linux_short_sections(false);
  EXPECT_EQ(link_joined(s.response_lines()), link_joined(expected));

  const std::vector<std::string> commands = s.recorded_commands();
  // Stripping is a second command after ld, since it works on the finished library.
  ASSERT_EQ(commands.size(), 2u) << link_joined(commands);
  // The comparison covers the whole command, so it also shows that a library gets no -e option.
  // The output name is made from the program's: prog gives libprog.so, which is the soname too.
  EXPECT_EQ(tlinuxlinksession::arguments_of(commands[0]),
            linux_emulation_head() + "  -init KZR_SHARED_LIB_START -fini KZR_LIB_EXIT -soname libprog.so  -shared  -L. -o " +
                s.dir + "libprog.so -T " + s.response_file());
  EXPECT_EQ(tlinuxlinksession::arguments_of(commands[1]), "--discard-all --strip-debug " + s.dir + "libprog.so");
}

// The exit routine of a library is referenced from the "links" data
// section, which the linker keeps, so that smart linking cannot drop it.
using LinuxExports = testing_modules::ModuleFixture;

TEST_F(LinuxExports, TheLibraryExitRoutineIsReferencedFromTheLinksSectionAndStored) {
  tmodule* lib = new_module("lib", false);
  // The routine's symbol is created in the data of the current module, so a module must be current
  // before the writer is called; the assertion below stops the test otherwise.
  make_module_current(lib);
  ASSERT_NE(current_asmdata, nullptr);
  texportliblinux writer;
  TAsmList list;
  writer.set_library_exit_routine(&list, "KZR_LIB_EXIT");
  EXPECT_EQ(writer.exit_routine_name.str(), "KZR_LIB_EXIT");
  const tai_section* section = nullptr;
  const tai_const* address = nullptr;
  // The list was empty before the call, so what it holds comes from the writer. The first section
  // and the last constant are kept, which is enough for one section with one address.
  for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
    if (item->is_a(tai_section::static_class()) && section == nullptr) section = static_cast<tai_section*>(item);
    if (item->is_a(tai_const::static_class())) address = static_cast<tai_const*>(item);
  }
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->section_type, sec_kzr);
  EXPECT_EQ(section->section_name.value().str(), "links");
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->const_type, aitconst_ptr);
  ASSERT_NE(address->symbol, nullptr);
  EXPECT_EQ(address->symbol->name_text().str(), "KZR_LIB_EXIT");
  // The constant must be the plain address of the routine, with nothing added.
  EXPECT_EQ(address->symbol_offset, 0);
  list.free_all_items();
  make_module_current(nullptr);
}

// ---------------------------------------------------------------------------
// Names the script cannot hold

TEST_F(LinuxLinker, NamesWithBlanksQuotesAndSemicolonsAreOneScriptWordEach) {
  tlinuxlinksession s;
  s.set(cs_link_nolink);
  // The single quotes, the blank and the semicolon are harmless inside the double quotes that
  // SEARCH_DIR has anyway, so the name is expected unchanged.
  library_search_path->add_one_directory(s.dir + "my libs; 'x'/", false);
  const std::string prt0 = s.provide_prt0();
  tlinkerlinux& linker = s.make_linker();
  linker.init_startup_settings();
  const std::string object = s.write("it's a (test);1.o");
  linker.object_files->append_string(object);
  // A name that starts with a digit gets "./" in front, so that the script word does not begin
  // like a number. The file need not exist, as nothing is linked in script mode.
  linker.object_files->append_string("1st.o");
  EXPECT_TRUE(linker.make_executable());
  const std::vector<std::string> lines = s.response_lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "SEARCH_DIR(\"" + s.dir + "my libs; 'x'/\")");
  // When "INPUT(" is not found this is the number of lines, and the assertion that follows fails
  // before any line past the end is read.
  const std::size_t input = std::find(lines.begin(), lines.end(), "INPUT(") - lines.begin();
  ASSERT_LT(input + 3, lines.size()) << link_joined(lines);
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    EXPECT_EQ(lines[input + 1], prt0);
  }
  // AArch64 has prt0 in the first place of the block, which moves the program's objects down by
  // one.
  const std::size_t first = build_cpu == tbuild_cpu::aarch64 ? input + 2 : input + 1;
  EXPECT_EQ(lines[first], "\"" + object + "\"");
  EXPECT_EQ(lines[first + 1], "./1st.o");
  EXPECT_EQ(messages(), "");
}

TEST_F(LinuxLinker, ANameTheScriptCannotHoldIsRefusedAndNothingIsWrittenOrRun) {
  // An empty string leaves that part of the link alone, so each case brings in a single bad name
  // beside an ordinary object.
  struct refused {
    const char* what;
    std::string library_dir;
    std::string object;
    std::string shared;
  };
  // Written as it stands, the first name would give
  // SEARCH_DIR("/opt/x")INPUT(evil.o)SEARCH_DIR("/")-like text, three commands out of one name. A
  // line end or a double quote cannot be kept inside a quoted word either, so quoting does not
  // help and the link has to be refused.
  const std::vector<refused> cases = {
      {"a library directory closing the quote and the command", "/opt/x\")INPUT(evil.o)SEARCH_DIR(\"", "", ""},
      {"an object name with a line end", "", "/tmp/a\nINPUT(evil.o).o", ""},
      {"an object name with a double quote", "", "/tmp/a\".o", ""},
      {"a shared library that is no single word", "", "", "m evil"},
  };
  for (const refused& c : cases) {
    SCOPED_TRACE(c.what);
    testing_scanner::shown_messages.clear();
    tlinuxlinksession s;
    if (!c.library_dir.empty()) library_search_path->add_one_directory(c.library_dir, false);
    s.provide_prt0();
    tlinkerlinux& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    if (!c.object.empty()) linker.object_files->append_string(c.object);
    if (!c.shared.empty()) linker.shared_lib_files->append_string(c.shared);
    // Script mode is not switched on here, so ld would run if the names were accepted. The checks
    // below show that the refusal comes before the script is written.
    EXPECT_FALSE(linker.make_executable());
    EXPECT_EQ(messages(), "9015 9037 ");
    EXPECT_FALSE(fs::exists(s.response_file()));
    EXPECT_TRUE(s.recorded_commands().empty());
    // A failing ld switches script mode on, as the next test shows; a refusal must leave it off.
    EXPECT_FALSE(current_settings.global_switches.contains(cs_link_nolink)) << "no tool ran or failed";
  }
}

// The fake ld of the tools folder logs its arguments one per line and fails.
TEST_F(LinuxLinker, AFailingLdGetsTheNamesAsSingleArgumentsGives09013AndLeavesTheLinkToTheScript) {
  tlinuxlinksession s;
  utilities_directory = std::string(link_harness_dir) + "/tools/";
  // The path is handed over in the environment, since the fake tool runs as a process of its own;
  // the variable is removed after the link so that later tests do not log there.
  const std::string log = s.dir + "tools.log";
  ::setenv("QXC_FAKE_TOOL_LOG", log.c_str(), 1);
  s.provide_prt0();
  s.module->executable_file_name = s.dir + "it's my prog; 2";
  tlinkerlinux& linker = s.make_linker();
  linker.init_startup_settings();
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_FALSE(linker.make_executable());
  ::unsetenv("QXC_FAKE_TOOL_LOG");

  std::vector<std::string> arguments = link_file_lines(log);
  ASSERT_FALSE(arguments.empty());
  EXPECT_EQ(arguments.front(), "ld");
  // The first line names the tool and the others hold one argument in brackets each. An argument
  // split at a blank would show up as two bracketed lines.
  arguments.erase(arguments.begin());
  std::vector<std::string> expected;
  // The options of the command template arrive as separate words; AArch64 has none, so its list
  // starts empty.
  if constexpr (build_cpu == tbuild_cpu::i386) expected = {"[-b]", "[elf32-i386]", "[-m]", "[elf_i386]"};
  if constexpr (build_cpu == tbuild_cpu::powerpc64) expected = {"[-b]", "[elf64-powerpcle]", "[-m]", "[elf64lppc]"};
  expected = expected + std::vector<std::string>{"[-L.]", "[-o]", "[" + s.dir + "it's my prog; 2]", "[-T]",
                                                 "[" + s.response_file() + "]", "[-e]", "[_start]"};
  EXPECT_EQ(link_joined(arguments), link_joined(expected));
  EXPECT_EQ(messages(), "9015 9013 ");
  // After the failure the session is in script mode: the response file is kept and the command is
  // recorded, so the link can be repeated from the script.
  EXPECT_TRUE(current_settings.global_switches.contains(cs_link_nolink));
  EXPECT_TRUE(fs::exists(s.response_file())) << "the script's link reads it later";
  const std::vector<std::string> commands = s.recorded_commands();
  ASSERT_EQ(commands.size(), 1u);
  // The recorded command is read by a shell, unlike the arguments above. Inside single quotes a
  // single quote has to be written as '\'', which closes the text, adds an escaped quote and opens
  // it again.
  EXPECT_NE(commands[0].find("-o '" + s.dir + "it'\\''s my prog; 2' -T"), std::string::npos) << commands[0];
}

// ---------------------------------------------------------------------------
// Real links

// Links the objects (the test's start-up object found through the object
// path in the AArch64 build, passed as an object in the others) with the
// build's real ld and runs the program; its exit code, -1 when it could not
// be made.
int linux_link_and_run(tlinuxlinksession& s, const std::vector<std::string>& objects) {
  const tlinktools tools = link_build_tools();
  // A missing tool ends the attempt with -1, which cannot be taken for the 42 that the callers
  // expect.
  if (!link_require_tool(tools.prefix + "ld")) return -1;
  if (!tools.runner.empty() && !link_require_tool(tools.runner)) return -1;
  // Makes the linker call the ld of the target, the same one whose presence was just checked.
  cross_tool_prefix = tools.prefix;
  object_search_path->add_one_directory(s.dir + "rtl/", false);
  // The caller must have set the module's executable name by now and must leave script mode off,
  // or no program would be made.
  tlinkerlinux& linker = s.make_linker();
  linker.init_startup_settings();
  for (const std::string& o : objects) linker.object_files->append_string(o);
  const bool linked = linker.make_executable();
  EXPECT_TRUE(linked) << link_joined(link_file_lines(s.response_file()));
  // Without a program there is nothing to run; the failed expectation has already printed the
  // script.
  if (!linked) return -1;
  EXPECT_FALSE(fs::exists(s.response_file())) << "the response file goes after a successful link";
  EXPECT_TRUE(s.recorded_commands().empty());
  // The names used by the callers hold blanks and a single quote, so the path must be quoted
  // before the shell sees it. An empty runner means that the machine runs the program directly.
  const std::string exe = shell_quote_ansistring(s.module->executable_file_name);
  return link_shell(tools.runner.empty() ? exe : tools.runner + " " + exe);
}

#if !defined(QXC_CPU_AARCH64)
TEST_F(LinuxLinker, TheTestObjectsLinkIntoAStaticProgramThatRunsWithTheExpectedExitCode) {
  tlinuxlinksession s;
  // The start-up code is passed as an ordinary object and goes first; these builds link no prt0 of
  // their own.
  const std::string start = s.dir + "start.o";
  const std::string cpu = build_cpu == tbuild_cpu::i386 ? "i386" : "powerpc64";
  // A name with a blank, a single quote and ';' reaches ld as one file.
  const std::string main_object = s.dir + "main's object; 1.o";
  s.module->executable_file_name = s.dir + "it's my prog";
  ASSERT_TRUE(link_assemble("start_" + cpu + ".s", start));
  ASSERT_TRUE(link_assemble("main_" + cpu + ".s", main_object));
  EXPECT_EQ(linux_link_and_run(s, {start, main_object}), 42);
  EXPECT_EQ(messages(), "9015 ");
}
#endif

}  // namespace

#if defined(QXC_CPU_AARCH64)
namespace testing_a64run {
namespace {

using LinuxLinkerAArch64 = AArch64RunFixture;

// The writer's module object and the test prt0 become a static program.
TEST_F(LinuxLinkerAArch64, AModuleObjectOfTheWriterAndThePrt0LinkIntoAProgramThatRunsUnderQemu) {
  ta64routinebuilder routine(declare_routine("main", longint_type, {}));
  const TRegister r = current_hlcg->new_register_matching_def(&routine.body, longint_type);
  current_hlcg->load_constant_to_register(&routine.body, longint_type, 42, r);
  routine.return_register(longint_type, r);
  routine.finish();
  // The routine only returns 42, which becomes the exit code. Assembling leaves routines.o in the
  // work directory, where the copy below takes it from.
  ASSERT_TRUE(assemble_routines());

  // Drops what compiling the routine may have shown, so that the last check sees the messages of
  // the link alone.
  testing_scanner::shown_messages.clear();
  tlinuxlinksession s;
  const std::string module_object = s.dir + "my prog's module; 1.o";
  // Copied under a name with blanks, a single quote and a semicolon, so the script's quoting is
  // tried on a real ld.
  fs::copy_file(work_dir + "/routines.o", module_object);
  fs::create_directories(s.dir + "rtl");
  // Not passed to the link below: the linker must find prt0.o through the object path, for which
  // linux_link_and_run adds this directory.
  ASSERT_TRUE(link_assemble("prt0_aarch64.s", s.dir + "rtl/prt0.o"));
  s.module->executable_file_name = s.dir + "it's my prog";
  EXPECT_EQ(linux_link_and_run(s, {module_object}), 42);
  EXPECT_EQ(link_messages(), "9015 ");
}

}  // namespace
}  // namespace testing_a64run
#endif

}  // namespace qxc
