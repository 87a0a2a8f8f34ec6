// Tests of the Symbian, embedded and AROS targets: their registration, the
// embedded linker script and ld command, an embedded image linked by the
// host's ld with its section sizes against readelf, images that cannot be
// read, the AROS script and collect-aros and strip runs, and a Symbian
// program linked as a Win32 one.
#if defined(QXC_CPU_I386)
#include "targets/t_embed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "link/comprsrc.h"
#include "link/export.h"
#include "link/import.h"
#include "link_session_fixture.h"
#include "recording_tool_runner.h"
#include "targets/t_aros.h"
#include "targets/t_symbian.h"
#include "targets/t_win.h"
#include "targets/targetdescaros.h"
#include "targets/targetdescembedded.h"
#include "targets/targetdescsymbian.h"
#include "targets/targetdescwindows.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using EmbeddedLinker = LinkerTest;

// Splits at any run of white space, so the blanks that empty placeholders leave vanish: "-e _start
// -d" gives three words.
std::vector<std::string> embed_words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Expands the "@" of the expected lines to the session's scratch directory. With the directory
// /tmp/x/, "@rtl/unit2.o" becomes /tmp/x/rtl/unit2.o. The lines are taken by value, so the table
// of variants stays as it is.
template <class L>
std::vector<std::string> embed_in_dir(const tlinksession<L>& s, std::vector<std::string> lines) {
  // The search resumes behind the inserted directory. An "@" inside the directory's own name is
  // thus not expanded again, which would never end.
  for (std::string& l : lines)
    for (std::size_t at = l.find('@'); at != std::string::npos; at = l.find('@', at + s.dir.size()))
      l.replace(at, 1, s.dir);
  return lines;
}

// The fixed end of the embedded script, compared line by line with its leading blanks. The KEEP
// entries matter because the link runs with --gc-sections: without them ld could drop start-up
// code and link information that nothing refers to.
const std::vector<std::string> embed_layout = {
    "ENTRY(_START)",
    "SECTIONS",
    "{",
    "     . = 0x100000;",
    "     .text ALIGN (0x1000) :",
    "    {",
    "    _text = .;",
    "    KEEP(*(.init .init.*))",
    "    *(.text .text.*)",
    "    *(.strings)",
    "    *(.rodata .rodata.*)",
    "    *(.comment)",
    "    _etext = .;",
    "    }",
    "    .data ALIGN (0x1000) :",
    "    {",
    "    _data = .;",
    "    *(.data .data.*)",
    "    KEEP (*(.kzr .kzr.n_version .kzr.n_links))",
    "    _edata = .;",
    "    }",
    "    . = ALIGN(4);",
    "    .bss :",
    "    {",
    "    _bss_start = .;",
    "    *(.bss .bss.*)",
    "    *(COMMON)",
    "    }",
    "_bss_end = . ;",
    "}",
    "_end = .;",
};

// The class registries are global arrays, so what one test registers would be visible to the next.
class TargetUnitRegistration : public ::testing::Test {
 protected:
  void SetUp() override { reset_systems_state(); }
  void TearDown() override {
    reset_systems_state();
    // The linker, import, export and scanner entries are cleared one by one here, in addition to
    // the general reset. A newly registered target needs its own entry in these loops.
    for (tlink l : {ld_embedded, ld_aros, ld_windows, ld_int_windows}) linker_classes[l] = nullptr;
    for (tsystem s : {system_i386_symbian}) {
      import_library_classes[s] = nullptr;
      export_library_classes[s] = nullptr;
      dll_scanner_classes[s] = nullptr;
    }
  }
};

TEST_F(TargetUnitRegistration, SymbianEmbeddedAndArosRegisterTheirLinkersClassesAndTargets) {
  t_symbian_initialisation();
  t_embed_initialisation();
  t_aros_initialisation();
  // The entries are compared by address with the class records. Symbian brings no linker classes
  // of its own into play: after its initialisation the Win32 ones must be in place, and the same
  // holds for the import, export and scanner classes below.
  EXPECT_EQ(linker_classes[ld_windows], &TExternalLinkerWin_record);
  EXPECT_EQ(linker_classes[ld_int_windows], &TInternalLinkerWin_record);
  EXPECT_EQ(linker_classes[ld_embedded], &TlinkerEmbedded_record);
  EXPECT_EQ(linker_classes[ld_aros], &TLinkeraros_record);
  EXPECT_EQ(import_library_classes[system_i386_symbian], &TImportLibWin_record);
  EXPECT_EQ(export_library_classes[system_i386_symbian], &TExportLibWin_record);
  EXPECT_EQ(dll_scanner_classes[system_i386_symbian], &TDLLScannerWin_record);
  EXPECT_EQ(system_by_name("symbian"), system_i386_symbian);
  EXPECT_EQ(system_by_name("Embedded"), system_i386_embedded);
  EXPECT_EQ(system_by_name("aros"), system_i386_aros);
  // The check covers the three initialisations together; it does not tell which of them registers
  // the ELF resource compiler.
  EXPECT_NE(resource_compiler_registry[res_elf], nullptr);
}

// The script of each kind of embedded link; "--gc-sections" always.
TEST_F(EmbeddedLinker, TheScriptFollowsTheCLibraryAndLinkingOnTheTarget) {
  // One row gives the switches and shared libraries of a link, and the part of the script that
  // depends on them.
  struct variant {
    const char* what;
    bool smart;
    bool on_target;
    std::vector<std::string> shared;
    std::vector<std::string> inputs;  // between the SEARCH_DIR lines and the layout; "@" the scratch directory
  };
  // Naming "c" brings in cprt0.o, crtbegin.o and crti.o ahead of the program's objects, and
  // crtend.o and crtn.o in a closing INPUT. On the target, unit2.o stays bare although rtl/unit2.o
  // exists, static libraries move into a GROUP, and "m.so" loses its extension to become -lm.
  const std::vector<variant> variants = {
      {"without the C library",
       false,
       false,
       {},
       {"INPUT (", "@prog.o", "@unit1.o", "@rtl/unit2.o", "@libpstuff.a", ")"}},
      {"smart linking changes nothing",
       true,
       false,
       {},
       {"INPUT (", "@prog.o", "@unit1.o", "@rtl/unit2.o", "@libpstuff.a", ")"}},
      {"with the C library and another",
       false,
       false,
       {"c", "m"},
       {"INPUT (", "@rtl/cprt0.o", "@lib/crtbegin.o", "@lib/crti.o", "@prog.o", "@unit1.o", "@rtl/unit2.o",
        "@libpstuff.a", "libc.a", "libm.a", ")", "INPUT(", "@lib/crtend.o", "@lib/crtn.o", ")"}},
      {"on the target",
       false,
       true,
       {"m.so", "c"},
       {"INPUT (", "@rtl/cprt0.o", "@lib/crtbegin.o", "@lib/crti.o", "@prog.o", "@unit1.o", "unit2.o", ")", "GROUP(",
        "@libpstuff.a", ")", "INPUT(", "-lm", "-lc", "-lc", "-lgcc", ")", "INPUT(", "@lib/crtend.o", "@lib/crtn.o",
        ")"}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tlinksession<TlinkerEmbedded> s(system_i386_embedded_info);
    trecordingtoolrunner runner;
    if (v.smart) s.set(cs_link_smart);
    if (v.on_target) s.set(cs_link_on_target);
    // The module's own directory must come before the general library path in the script. It is
    // not created, so it is listed without being looked for.
    s.module->local_library_path->add_one_directory(s.dir + "own/", false);
    library_search_path->add_one_directory(s.dir + "lib/", false);
    // These files exist in all variants. Where the script leaves them out, the reason is the
    // missing C library and not a failed search.
    for (const char* f : {"crti.o", "crtbegin.o", "crtend.o", "crtn.o"}) s.write(std::string("lib/") + f);
    object_search_path->add_one_directory(s.dir + "rtl/", false);
    // cprt0.o lies on the object path and the crt files on the library path, and the expected
    // script shows each found in its own place.
    s.write("rtl/cprt0.o");
    TlinkerEmbedded& linker = s.make_linker();
    runner.watched_files = {s.response_file()};
    for (const std::string& l : v.shared) linker.shared_lib_files->append_string(l);
    for (const char* o : {"prog.o", "unit1.o"}) linker.object_files->append_string(s.write(o));
    // A name that is no file as it stands is looked up on the object path.
    s.write("rtl/unit2.o");
    linker.object_files->append_string("unit2.o");
    linker.static_lib_files->append_string(s.write("libpstuff.a"));
    // The linker reads the sizes from the finished image, and the recording runner creates none,
    // so the abort is expected in every variant. The command and the script were recorded before
    // it and are checked below.
    EXPECT_THROW(linker.make_executable(), ECompilerAbort) << "the recording runner leaves no image";

    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(extract_file_name(run.program), "ld");
    EXPECT_FALSE(run.through_shell);
    EXPECT_TRUE(run.link_step);
    // The five blanks behind -g are what empty placeholders leave, and they are compared exactly.
    // The script is passed with -T, so it replaces ld's built-in one.
    EXPECT_EQ(run.parameters, "-g     --gc-sections  -L. -o " + s.dir + "prog.elf -T " + s.response_file());
    // The three parts follow in the order that the linker writes them: search directories, inputs,
    // then the common layout.
    const std::vector<std::string> script =
        std::vector<std::string>{"SEARCH_DIR(\"" + s.dir + "own/\")", "SEARCH_DIR(\"" + s.dir + "lib/\")"} +
        embed_in_dir(s, v.inputs) + embed_layout;
    EXPECT_EQ(run.files.at(s.response_file()), link_joined(script));
    // The first message belongs to the link step and the second to the image that could not be
    // opened.
    EXPECT_EQ(messages(), "9015 9129 ");
  }
}

// The host's ld, given its emulation through the extra options, links the
// harness's objects by the script; the sizes reported are readelf's.
TEST_F(EmbeddedLinker, AnImageLinkedByTheHostLdReportsTheSizesReadelfShows) {
  // Without a recording runner the host's ld is really called, so the objects must be real ones.
  // Each preparing step is asserted, since a link without them would tell nothing.
  tlinksession<TlinkerEmbedded> s(system_i386_embedded_info);
  ASSERT_TRUE(link_assemble("start_i386.s", s.dir + "start.o"));
  ASSERT_TRUE(link_assemble("main_i386.s", s.dir + "main.o"));
  // Initialised and uninitialised data, each of its own size, used by
  // start-up code that the script keeps whatever section collection drops.
  s.write("data.s",
          "\t.section .init,\"ax\",@progbits\n\tmovl counter, %eax\n\tmovl buffer, %eax\n"
          "\t.data\ncounter:\n\t.long 1,2,3\n\t.bss\nbuffer:\n\t.zero 40\n"
          "\t.section .note.GNU-stack,\"\",@progbits\n");
  // --32 makes as produce 32-bit objects on a 64-bit host too. Three .long values give 12 bytes of
  // initialised data, and .zero 40 gives 40 bytes of uninitialised data.
  ASSERT_EQ(link_shell("as --32 -o " + s.dir + "data.o " + s.dir + "data.s"), 0);
  TlinkerEmbedded& linker = s.make_linker();
  // The script's entry is "_START"; the harness's start-up routine is "_start".
  linker.extra_options = "-m elf_i386 --defsym=_START=_start";
  for (const char* o : {"start.o", "main.o", "data.o"}) linker.object_files->append_string(s.dir + o);
  // An impossible size to start with, so that the check at the end shows that the link has really
  // set it.
  compiler_status.code_size = -1;
  EXPECT_TRUE(linker.make_executable());
  ASSERT_TRUE(fs::exists(s.dir + "prog.elf"));
  // After a successful link the script is deleted, although the image is read once more for its
  // sizes.
  EXPECT_FALSE(fs::exists(s.response_file()));

  // With -W readelf prints each section on one line, which the loop below relies on.
  ASSERT_EQ(link_shell("readelf -SW " + s.dir + "prog.elf > " + s.dir + "sections.txt"), 0);
  std::map<std::string, std::uint64_t> sizes;
  for (const std::string& line : link_file_lines(s.dir + "sections.txt")) {
    // Parsing starts behind the bracket because the index "[ 1]" itself contains a blank and would
    // shift the fields. The column title and the unnamed first section have brackets too, but
    // their first word does not start with a dot, so they drop out. The size is hexadecimal:
    // "00000c" gives 12.
    const std::size_t close = line.find(']');
    if (line.find('[') == std::string::npos || close == std::string::npos) continue;
    const std::vector<std::string> fields = embed_words(line.substr(close + 1));
    // Name, type, address, offset, size.
    if (fields.size() >= 5 && fields[0][0] == '.') sizes[fields[0]] = std::stoull(fields[4], nullptr, 16);
  }
  // The counts are checked first because the indexing below would quietly add a missing section
  // with size 0.
  ASSERT_EQ(sizes.count(".text"), 1u);
  ASSERT_EQ(sizes.count(".data"), 1u);
  ASSERT_EQ(sizes.count(".bss"), 1u);
  // Comparing with the fixed 12 and 40 proves that the start-up and main objects add no data, so
  // the expected message text may use these numbers literally.
  EXPECT_EQ(sizes[".data"], 12u);
  EXPECT_EQ(sizes[".bss"], 40u);
  // Other messages of the link are left out, so the comparison covers just the three size lines in
  // their order.
  std::string texts;
  for (const auto& m : testing_scanner::shown_messages)
    if (m.number >= 9130 && m.number <= 9132) texts += m.text + "\n";
  EXPECT_EQ(texts, "Size of Code: " + std::to_string(sizes[".text"]) +
                       " bytes\nSize of initialized data: 12 bytes\nSize of uninitialized data: 40 bytes\n");
  EXPECT_EQ(compiler_status.code_size, static_cast<std::int64_t>(sizes[".text"]));
  // The data size is the sum of both kinds: 12 initialised and 40 uninitialised bytes make 52.
  EXPECT_EQ(compiler_status.data_size, 52);
}

// A missing image and files that are no whole ELF image end the
// compilation with 09129; nothing is read outside the file.
TEST_F(EmbeddedLinker, AnImageThatCannotBeReadIsFatal) {
  // Nothing is linked here. The size report is called directly on prepared files, and the same
  // linker serves all cases, so one failure must not disturb the next.
  tlinksession<TlinkerEmbedded> s(system_i386_embedded_info);
  TlinkerEmbedded& linker = s.make_linker();
  std::string header(52, '\0');
  // The literal is split behind \x7f because a hexadecimal escape takes in all following hex
  // digits, and the E of ELF is one.
  header.replace(0, 6, "\x7f" "ELF\x01\x01");
  // The header is valid and 52 bytes long, so an offset of 0x40, or 64, lies beyond the end of the
  // file.
  std::string far_table = header;
  far_table[32] = '\x40';  // section headers at 0x40, past the end
  far_table[48] = 1;
  // One section header of 40 bytes follows directly at offset 52, so the file has 92 bytes and the
  // section table itself lies inside. The reader gets one step further than with far_table before
  // an offset of 127 leads it out of the file.
  std::string far_names = header + std::string(40, '\0');
  far_names[32] = 52;
  far_names[48] = 1;
  far_names[52 + 16] = '\x7f';  // the name table at 0x7F..., past the end
  far_names[52 + 20] = 8;
  const struct {
    const char* what;
    const char* file;  // nullptr: none
    std::string bytes;
  } cases[] = {
      {"no file", nullptr, ""},
      {"empty", "empty.elf", ""},
      {"not ELF", "text.elf", std::string(60, 'x')},
      {"64-bit", "wide.elf", std::string("\x7f" "ELF\x02\x01") + std::string(58, '\0')},
      {"section table outside", "far.elf", far_table},
      {"name table outside", "names.elf", far_names},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_scanner::shown_messages.clear();
    // The case without a file uses a name that is not written, and the others create theirs.
    // Either way the message must end with the full path.
    const std::string name = c.file == nullptr ? s.dir + "absent.elf" : s.write(c.file, c.bytes);
    EXPECT_THROW(linker.report_image_sizes(name), ECompilerAbort);
    EXPECT_EQ(messages(), "9129 ");
    EXPECT_EQ(testing_scanner::shown_messages.back().text, "Can't open executable " + name);
  }
}

// ---------------------------------------------------------------------------
// AROS

using ArosLinker = LinkerTest;

// This host has no collect-aros: an empty one in the tools directory
// stands for it (the recording runner never runs it).
void aros_provide_collect_aros(tlinksession<TLinkeraros>& s) {
  // The file is made executable so that it can pass for a tool, and its body would succeed if it
  // were run.
  const std::string tool = s.write("tools/collect-aros", "#!/bin/sh\nexit 0\n");
  fs::permissions(tool, fs::perms::owner_all);
  // Both callers do this before make_linker, so the tools directory is in place when the linker
  // looks for collect-aros.
  utilities_directory = s.dir + "tools/";
}

// Each variant is compared in two parts, the arguments of collect-aros and the script. The entry
// comes from "-e _start" in the arguments and not from an ENTRY line in the script.
TEST_F(ArosLinker, TheScriptHasNoStartupObjectAndCollectArosTheEntry) {
  struct variant {
    const char* what;
    bool on_target;
    bool strip;
    bool smart_assembler;
    std::vector<std::string> inputs;  // after the SEARCH_DIR lines; "@" the scratch directory
    std::vector<std::string> arguments;
  };
  // Off the target the static and shared libraries share one GROUP, which ld searches repeatedly,
  // so they may refer to each other. On the target the shared ones move to an INPUT as -l options.
  // The second row shows that the assembler's section flag adds --gc-sections.
  const std::vector<variant> variants = {
      {"a program",
       false,
       false,
       false,
       {"INPUT (", "@prog.o", ")", "GROUP(", "@libpstuff.a", "libm.a", "libc.a", ")"},
       {"-e", "_start", "-d", "-n", "-o", "@prog", "@RES"}},
      {"stripped, with section collection",
       false,
       true,
       true,
       {"INPUT (", "@prog.o", ")", "GROUP(", "@libpstuff.a", "libm.a", "libc.a", ")"},
       {"--gc-sections", "-e", "_start", "-d", "-n", "-o", "@prog", "@RES"}},
      {"on the target",
       true,
       false,
       false,
       {"INPUT (", "@prog.o", ")", "GROUP(", "@libpstuff.a", ")", "INPUT(", "-lm", "-lc", "-lc", "-lgcc", ")"},
       {"-e", "_start", "-d", "-n", "-o", "@prog", "@RES"}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tlinksession<TLinkeraros> s(system_i386_aros_info);
    trecordingtoolrunner runner;
    // The assembler description is a global. The flag is set or cleared explicitly in each pass,
    // and the saved copy is put back right after the link.
    const tasminfo saved_assembler = target_assembler;
    if (v.smart_assembler)
      target_assembler.flags.include(af_smartlink_sections);
    else
      target_assembler.flags.exclude(af_smartlink_sections);
    if (v.on_target) s.set(cs_link_on_target);
    if (v.strip) s.set(cs_link_strip);
    library_search_path->add_one_directory(s.dir + "lib/", false);
    library_search_path->add_one_directory(s.dir + "my libs/", false);
    object_search_path->add_one_directory(s.dir + "rtl/", false);
    // A start-up object lies ready on the object path, so its absence from the script is the
    // linker's decision and not a failed search.
    s.write("rtl/prt0.o");
    aros_provide_collect_aros(s);
    TLinkeraros& linker = s.make_linker();
    runner.watched_files = {s.response_file()};
    linker.init_startup_settings();
    EXPECT_EQ(linker.sys_init_unit.str(), "si_prc");
    for (const char* l : {"c", "m", "c"}) linker.shared_lib_files->append_string(l);
    linker.shared_lib_files->take_first();  // the list keeps duplicates: one "c" stays
    linker.object_files->append_string(s.write("prog.o"));
    linker.static_lib_files->append_string(s.write("libpstuff.a"));
    EXPECT_TRUE(linker.make_executable());
    target_assembler = saved_assembler;

    // The number of runs depends on the strip switch, and the assertion also guards the access to
    // the second run below.
    ASSERT_EQ(runner.runs.size(), v.strip ? 2u : 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(extract_file_name(run.program), "collect-aros");
    EXPECT_FALSE(run.through_shell);
    EXPECT_TRUE(run.link_step);
    std::vector<std::string> arguments = embed_in_dir(s, v.arguments);
    // "@RES" just holds the place of the last argument. The expansion has turned it into a path
    // that does not exist, which is replaced as a whole by the script's real path.
    arguments.back() = s.response_file();
    // The arguments are compared word by word, so the number of blanks between them does not
    // matter here.
    EXPECT_EQ(link_joined(embed_words(run.parameters)), link_joined(arguments));
    // The directory with a blank is quoted the way ld reads it.
    const std::vector<std::string> script =
        std::vector<std::string>{"SEARCH_DIR(" + s.dir + "lib/)", "SEARCH_DIR(\"" + s.dir + "my libs/\")"} +
        embed_in_dir(s, v.inputs);
    EXPECT_EQ(run.files.at(s.response_file()), link_joined(script));
    if (v.strip) {
      EXPECT_EQ(extract_file_name(runner.runs[1].program), "strip");
      EXPECT_FALSE(runner.runs[1].through_shell);
      EXPECT_EQ(runner.runs[1].parameters, "--strip-unneeded " + s.dir + "prog");
    }
    EXPECT_FALSE(fs::exists(s.response_file()));
    EXPECT_EQ(messages(), "9015 ");
  }
}

// A failing collect-aros is not followed by strip, and the script stays.
TEST_F(ArosLinker, AFailingLinkIsNotStripped) {
  // The switch for stripping is on, so a single recorded run proves that the failure, and not the
  // setting, kept strip away.
  tlinksession<TLinkeraros> s(system_i386_aros_info);
  trecordingtoolrunner runner;
  runner.answers["collect-aros"] = trecordingtoolrunner::tanswer::failure;
  s.set(cs_link_strip);
  aros_provide_collect_aros(s);
  TLinkeraros& linker = s.make_linker();
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_FALSE(linker.make_executable());
  EXPECT_EQ(runner.runs.size(), 1u);
  EXPECT_TRUE(fs::exists(s.response_file()));
}

// ---------------------------------------------------------------------------
// Symbian

using SymbianLinker = LinkerTest;

// The commands and the script of a Symbian program are a Win32 program's;
// only the Win32 post-processing of the image is not recorded.
TEST_F(SymbianLinker, AProgramIsLinkedAsAWin32Program) {
  // Both maps are keyed by the address of the system description, and the loop fills one entry for
  // each of the two targets.
  std::map<const tsysteminfo*, std::vector<std::string>> commands;
  std::map<const tsysteminfo*, std::string> scripts;
  for (const tsysteminfo* target : {&system_i386_Win32_info, &system_i386_symbian_info}) {
    SCOPED_TRACE(target->short_name.str());
    tlinksession<TExternalLinkerWin> s(*target);
    // In this mode commands are recorded and not run, so the test needs no Win32 tools on the
    // host.
    s.set(cs_link_nolink);
    library_search_path->add_one_directory(s.dir + "lib/", false);
    fs::create_directories(s.dir + "lib");
    TExternalLinkerWin& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    linker.shared_lib_files->append_string("kernel32");
    EXPECT_TRUE(linker.make_executable());
    // The tool's directory is cut off and the scratch directory is written as "@", because each
    // session has its own. Without this the two targets' commands could not be compared as text.
    for (const std::string& c : s.recorded_commands()) {
      std::string command = extract_file_name(c.substr(0, c.find(' '))) + " " + tlinksession<TExternalLinkerWin>::arguments_of(c);
      for (std::size_t at = command.find(s.dir); at != std::string::npos; at = command.find(s.dir)) command.replace(at, s.dir.size(), "@");
      commands[target].push_back(command);
    }
    // The script gets the same treatment, since its search directories and object paths lie in the
    // scratch directory too.
    std::string script = link_joined(s.response_lines());
    for (std::size_t at = script.find(s.dir); at != std::string::npos; at = script.find(s.dir)) script.replace(at, s.dir.size(), "@");
    scripts[target] = script;
  }
  const std::vector<std::string>& win32 = commands[&system_i386_Win32_info];
  const std::vector<std::string>& symbian = commands[&system_i386_symbian_info];
  ASSERT_FALSE(win32.empty());
  EXPECT_TRUE(win32.back().starts_with("postw32 ")) << win32.back();
  // All Win32 commands except the last, postw32, must match the Symbian ones. The iterator end() -
  // 1 is valid because the list was asserted not to be empty.
  EXPECT_EQ(link_joined(symbian), link_joined({win32.begin(), win32.end() - 1}));
  ASSERT_FALSE(symbian.empty());
  EXPECT_TRUE(symbian[0].starts_with("ld -b pei-i386 -m i386pe")) << symbian[0];
  // Checked on its own because two empty scripts would also compare equal.
  EXPECT_FALSE(scripts[&system_i386_symbian_info].empty());
  EXPECT_EQ(scripts[&system_i386_symbian_info], scripts[&system_i386_Win32_info]);
}

}  // namespace
}  // namespace qxc
#endif
