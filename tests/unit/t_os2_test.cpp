// Tests of the OS/2 and EMX targets: the import archives of a.out members
// byte for byte and as the host's ar lists them, the builder's limits, and
// the ld and emxbind commands with their response file as the recording
// tool runner sees them, including a failing step that ends the link.
#if defined(QXC_CPU_I386)
#include "targets/t_emx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "link_session_fixture.h"
#include "modules/fmodule.h"
#include "recording_tool_runner.h"
#include "targets/t_os2.h"
#include "targets/targetdescemx.h"
#include "targets/targetdescos2.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using Os2Target = LinkerTest;

// Reads the file without newline translation. A file that cannot be opened yields an empty string
// and no error, so the callers' own size and text comparisons have to notice it.
std::string os2_file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives the four bytes of value with the lowest first, whatever the byte order of the host: 0x107
// becomes 07 01 00 00.
std::string os2_word(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// One member as it must be written, the 12-byte date field left out: the
// 60-byte header around it, the a.out header, two symbols and the strings.
struct os2member {
  std::string header_before_date;
  std::string header_after_date;
  std::string body;
};

// Builds the expectation from the member's number, the symbol name and the import text, without
// using the code under test. For "DOSBEEP" and "DOSBEEP=doscalls.DosBeep" the string table is 4 +
// 8 + 25 = 37 bytes, so size is 32 + 24 + 37 = 93 and the body gets one pad byte.
os2member os2_expected_member(int number, const std::string& mangled, const std::string& text) {
  const std::uint32_t strings = 4 + static_cast<std::uint32_t>(mangled.size() + 1 + text.size() + 1);
  const std::uint32_t size = 32 + 24 + strings;
  os2member m;
  m.header_before_date = "IMPORT#" + std::to_string(number);
  m.header_before_date.resize(16, ' ');
  std::string size_field = std::to_string(size);
  size_field.resize(10, ' ');
  // The two zeros that end the mode field are added as characters because a zero inside the
  // literal would end the string there. The size written leaves out the pad byte. Together this
  // makes 18 + 2 + 10 + 2 = 32 characters.
  m.header_after_date = std::string("0     0     100666") + '\0' + '\0' + size_field + "`\n";
  // The eight words of the a.out header. Only the magic word and the fifth, the size of the symbol
  // table, are set: 24 bytes for two symbols of 12 bytes each.
  m.body = os2_word(0x107) + os2_word(0) + os2_word(0) + os2_word(0) + os2_word(24) + os2_word(0) + os2_word(0) +
           os2_word(0);
  // Symbol offsets count from the start of the string table, length word included, so the first
  // string is at 4 and the second, after a seven-letter name, at 4 + 7 + 1 = 12. The explicit
  // length of 4 keeps the zero bytes of the type word.
  m.body += os2_word(4) + std::string("\x69\0\0\0", 4) + os2_word(0);
  m.body += os2_word(4 + static_cast<std::uint32_t>(mangled.size()) + 1) + std::string("\x6B\0\0\0", 4) + os2_word(0);
  m.body += os2_word(strings) + mangled + '\0' + text + '\0';
  if (size % 2 != 0) m.body += '\0';
  return m;
}

// Packs local time the DOS way: years since 1980, month, day, hour, minute and two-second units,
// from the highest bits down. Later times therefore give larger numbers, which the range check in
// os2_expect_archive relies on. tm_year counts from 1900, so 2024 is 124 - 80 = 44 in the top
// field.
std::int32_t os2_dos_time(std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(t.tm_year - 80) << 25) |
                                   (static_cast<std::uint32_t>(t.tm_mon + 1) << 21) |
                                   (static_cast<std::uint32_t>(t.tm_mday) << 16) |
                                   (static_cast<std::uint32_t>(t.tm_hour) << 11) |
                                   (static_cast<std::uint32_t>(t.tm_min) << 5) | static_cast<std::uint32_t>(t.tm_sec / 2));
}

// Checks the archive against the members, each date a packed local time
// between the two moments.
void os2_expect_archive(const std::string& file, const std::vector<os2member>& members, std::time_t before,
                        std::time_t after) {
  const std::string bytes = os2_file_bytes(file);
  ASSERT_GE(bytes.size(), 8u) << file;
  EXPECT_EQ(bytes.substr(0, 8), "!<arch>\n");
  std::size_t at = 8;
  // Here at is the offset of the current header. With the two members of the EMX test it goes 8,
  // 162, 310: 60 bytes of header plus 94 and then 88 bytes of body.
  for (const os2member& m : members) {
    ASSERT_LE(at + 60, bytes.size()) << file;
    EXPECT_EQ(bytes.substr(at, 16), m.header_before_date);
    const std::string date = bytes.substr(at + 16, 12);
    const std::int32_t packed = std::stoi(date);
    // stoi stops at the first blank and would accept other text after the digits, so the number is
    // written out again and compared with the whole field.
    EXPECT_EQ(date, (std::to_string(packed) + "            ").substr(0, 12)) << "decimal, padded with blanks";
    EXPECT_GE(packed, os2_dos_time(before));
    EXPECT_LE(packed, os2_dos_time(after));
    EXPECT_EQ(bytes.substr(at + 28, 32), m.header_after_date) << m.header_before_date;
    EXPECT_EQ(bytes.substr(at + 60, m.body.size()), m.body) << m.header_before_date;
    at += 60 + m.body.size();
  }
  EXPECT_EQ(at, bytes.size()) << "nothing after the last member";
}

// The host's ar listing of the archive.
std::string os2_ar_listing(const std::string& file) {
  const std::string listing = file + ".list";
  if (link_shell("ar t " + shell_quote_ansistring(file) + " > " + shell_quote_ansistring(listing)) != 0)
    return "ar failed";
  return os2_file_bytes(listing);
}

// A session whose module imports from libraries and is the active module.
template <class L>
struct tos2session : tlinksession<L> {
  explicit tos2session(const tsysteminfo& target) : tlinksession<L>(target) {
    this->module->output_path = this->dir;
    this->module->import_library_file_name = this->dir + "libimpprog.a";
    this->module->executable_file_name = this->dir + "prog.exe";
    // active_module is a global. Its value is kept here and put back by the destructor, so a
    // session leaves it as it found it.
    saved_active_ = active_module;
    active_module = this->module;
  }
  ~tos2session() { active_module = saved_active_; }

  TImportLibrary* library(const char* name) {
    return create<TImportLibrary>(this->module->import_libraries, shortstring(name));
  }
  // An ordinal of 0 means that the symbol is imported by name, and an empty name leaves only the
  // ordinal. Where both are given, the EMX test expects the name and the OS/2 test the ordinal.
  static void import(TImportLibrary* library, const char* name, const char* mangled, std::int32_t ordinal) {
    create<TImportSymbol>(library->import_symbols, shortstring(name), shortstring(mangled), ordinal, false);
  }
  // The tools found in the scratch directory; the recording runner starts none.
  void provide_tools() {
    utilities_directory = this->dir + "tools/";
    for (const char* tool : {"ld", "emxbind"}) {
      const std::string path = this->write(std::string("tools/") + tool, "#!/bin/sh\nexit 0\n");
      fs::permissions(path, fs::perms::owner_all);
    }
  }

 private:
  tmodule* saved_active_ = nullptr;
};

TEST_F(Os2Target, EmxWritesOneArchivePerLibraryWithNamedAndOrdinalImports) {
  tos2session<TLinkerEMX> s(system_i386_EMX_info);
  TImportLibrary* doscalls = s.library("doscalls");
  s.import(doscalls, "DosBeep", "DOSBEEP", 0);
  s.import(doscalls, "", "DOSEXIT", 34);  // by ordinal: no name
  // A library named with a directory: its archive still lands in the output
  // directory, while the import text keeps the name as declared.
  s.import(s.library("os2/pmwin"), "WinInitialize", "WININITIALIZE", 763);
  const std::time_t before = std::time(nullptr);
  TImportLibEMX importer;
  importer.generate_import_data();
  const std::time_t after = std::time(nullptr);

  // The first member written out literally: 93 bytes, so one pad byte follows.
  const os2member first = os2_expected_member(1, "DOSBEEP", "DOSBEEP=doscalls.DosBeep");
  // Checks the helper itself against literals, since the same helper builds the expectations for
  // the other archives.
  EXPECT_EQ(first.header_after_date, std::string("0     0     100666\0\0" "93        `\n", 32));
  EXPECT_EQ(first.body, std::string("\x07\x01\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0" "\x18\0\0\0" "\0\0\0\0"
                                    "\0\0\0\0" "\0\0\0\0"
                                    "\x04\0\0\0" "\x69\0\0\0" "\0\0\0\0"
                                    "\x0C\0\0\0" "\x6B\0\0\0" "\0\0\0\0"
                                    "\x25\0\0\0" "DOSBEEP\0" "DOSBEEP=doscalls.DosBeep\0" "\0",
                                    32 + 24 + 37 + 1));
  const os2member second = os2_expected_member(2, "DOSEXIT", "DOSEXIT=doscalls.34");
  EXPECT_EQ(second.body.size(), 88u) << "an even member has no pad";
  os2_expect_archive(s.dir + "doscalls.a", {first, second}, before, after);
  os2_expect_archive(s.dir + "pmwin.a", {os2_expected_member(1, "WININITIALIZE", "WININITIALIZE=os2/pmwin.WinInitialize")},
                     before, after);
  EXPECT_EQ(os2_ar_listing(s.dir + "doscalls.a"), "IMPORT#1\nIMPORT#2\n");
  EXPECT_EQ(os2_ar_listing(s.dir + "pmwin.a"), "IMPORT#1\n");
  // The EMX archives are registered by file name alone, while the OS/2 test looks for the full
  // path of its one archive.
  for (const char* archive : {"doscalls.a", "pmwin.a"})
    EXPECT_TRUE(s.module->other_static_libraries->contains_name(archive)) << archive;
  EXPECT_EQ(messages(), "");
}

TEST_F(Os2Target, Os2WritesOneArchiveForTheModuleAndImportsOrdinalZeroByName) {
  tos2session<tlinkeros2> s(system_i386_OS2_info);
  // Both the directory and the extension are dropped in the import text, which names just
  // doscalls.
  TImportLibrary* doscalls = s.library("lib/doscalls.dll");
  s.import(doscalls, "DosBeep", "DOSBEEP", 0);
  s.import(doscalls, "DosExit", "DOSEXIT", 234);
  s.import(s.library("pmwin"), "WinInitialize", "WININITIALIZE", 763);
  const std::time_t before = std::time(nullptr);
  timportlibos2 importer;
  importer.generate_import_data();
  const std::time_t after = std::time(nullptr);

  // Numbering runs on across the libraries. An import by name has the mangled name on the left of
  // the equals sign and an underscore before the imported name; an import by ordinal has the
  // declared name on the left. The symbol itself is the mangled name in both cases.
  os2_expect_archive(s.module->import_library_file_name,
                     {os2_expected_member(1, "DOSBEEP", "DOSBEEP=doscalls._DosBeep"),
                      os2_expected_member(2, "DOSEXIT", "DosExit=doscalls.234"),
                      os2_expected_member(3, "WININITIALIZE", "WinInitialize=pmwin.763")},
                     before, after);
  EXPECT_EQ(os2_ar_listing(s.module->import_library_file_name), "IMPORT#1\nIMPORT#2\nIMPORT#3\n");
  EXPECT_TRUE(s.module->other_static_libraries->contains_name(s.module->import_library_file_name));
  EXPECT_FALSE(fs::exists(s.dir + "doscalls.a")) << "no archive per library";
}

TEST_F(Os2Target, AnArchiveThatCannotBeCreatedIsAnInputOutputError) {
  tos2session<tlinkeros2> s(system_i386_OS2_info);
  s.import(s.library("doscalls"), "DosBeep", "DOSBEEP", 0);
  s.module->import_library_file_name = s.dir + "missing/libimpprog.a";
  timportlibos2 importer;
  EXPECT_THROW(importer.generate_import_data(), EInOutError);
}

TEST_F(Os2Target, TheMemberBuilderRefusesMoreThanItsTablesHold) {
  struct limit_case {
    std::int32_t string_code;
    std::int32_t symbol_code;
  };
  // Two pairs of codes show that the builder reports the ones given to its constructor, the first
  // for a full string table and the second for a full symbol table.
  for (const limit_case& c : std::vector<limit_case>{{200504241, 200504242}, {200504245, 200504246}}) {
    TOS2ImportArchive full_strings(c.string_code, c.symbol_code);
    full_strings.add_symbol(std::string(2042, 'n'), 0x69);  // 4 + 2043 bytes: one left
    // Even a one-letter name needs two bytes with its terminating zero, one more than is left.
    // Only one symbol is in the table, so the string limit is the one reached.
    EXPECT_EQ(qxc_test::internal_error_of([&] { full_strings.add_symbol("x", 0x6B); }), c.string_code);
    TOS2ImportArchive full_symbols(c.string_code, c.symbol_code);
    // Six names of two bytes each use 4 + 12 = 16 bytes of string space, so the seventh symbol can
    // fail only for want of a symbol slot.
    for (int i = 0; i < 6; ++i) full_symbols.add_symbol("s", 0x69);
    EXPECT_EQ(qxc_test::internal_error_of([&] { full_symbols.add_symbol("s", 0x69); }), c.symbol_code);
  }
}

struct os2linkvariant {
  const char* what;
  const tsysteminfo* target;
  std::uint32_t stack;
  std::vector<std::string> emxbind;  // before "-o"
  std::vector<std::string> after_out;
};

TEST_F(Os2Target, LdAndEmxbindRunWithTheResponseFileAndTheStackInKilobytes) {
  // EMX rounds 1000 bytes up to 1 KB and repeats the figure in -s. OS/2 holds it between 64 and
  // 524288 KB, so 600 MB, which is 614400 KB, becomes 524288, and its -s8 does not follow the
  // stack size.
  const std::vector<os2linkvariant> variants = {
      {"EMX, 256 KB", &system_i386_EMX_info, 262144, {"-b", "-w", "-k256", "-h0"}, {"-aim", "-s256"}},
      {"EMX rounds up", &system_i386_EMX_info, 1000, {"-b", "-w", "-k1", "-h0"}, {"-aim", "-s1"}},
      {"OS/2 at least 64 KB", &system_i386_OS2_info, 1000, {"-b", "-w", "-k64", "-h1", "-q"}, {"-ai", "-s8"}},
      {"OS/2 at most 512 MB", &system_i386_OS2_info, 600u << 20, {"-b", "-w", "-k524288", "-h1", "-q"}, {"-ai", "-s8"}},
      {"OS/2 in range", &system_i386_OS2_info, 1u << 20, {"-b", "-w", "-k1024", "-h1", "-q"}, {"-ai", "-s8"}},
  };
  for (const os2linkvariant& v : variants) {
    SCOPED_TRACE(v.what);
    stack_size = v.stack;
    tos2session<TExternalLinker> s(*v.target);
    s.provide_tools();
    trecordingtoolrunner runner;
    s.module->local_library_path->add_one_directory(s.dir + "mylibs/", false);
    library_search_path->add_one_directory(s.dir + "lib dir/", false);
    // The target changes from round to round, so the session is typed on the base class and the
    // linker is created here instead of through make_linker. The cast gives both branches of the
    // conditional one pointer type.
    s.linker = v.target == &system_i386_EMX_info ? static_cast<TExternalLinker*>(create<TLinkerEMX>())
                                                 : create<tlinkeros2>();
    TExternalLinker& linker = *s.linker;
    s.provide_prt0();
    linker.object_files->append_string(s.write("prog.o"));
    linker.object_files->append_string("-odd.o");  // relative: not to be read as an option
    linker.static_lib_files->append_string(s.dir + "doscalls.a");
    linker.shared_lib_files->append_string("os2.dll");
    // The file is deleted after a successful link, so the runner has to take its contents while
    // the steps run.
    runner.watched_files = {s.response_file()};
    EXPECT_TRUE(linker.make_executable());

    ASSERT_EQ(runner.runs.size(), 2u) << "no deletion of the a.out file on this host";
    const trecordingtoolrunner::trun& ld = runner.runs[0];
    EXPECT_EQ(ld.program, s.dir + "tools/ld");
    EXPECT_FALSE(ld.through_shell);
    EXPECT_TRUE(ld.link_step);
    EXPECT_EQ(link_joined(split_command_line_arguments(requote_single_quoted_parts(ld.parameters))),
              link_joined({"-o", s.dir + "prog.out", "@" + s.response_file()}));
    ASSERT_EQ(ld.files.count(s.response_file()), 1u);
    // The module's own library path comes before the general one, and a blank in a path is escaped
    // with a backslash. prt0.o leads the objects, -odd.o gets ./ in front, and the shared library
    // os2.dll is reduced to -los2.
    EXPECT_EQ(ld.files.at(s.response_file()),
              link_joined({"-L" + s.dir + "mylibs/", "-L" + s.dir + "lib\\ dir/", s.dir + "rtl/prt0.o",
                           s.dir + "prog.o", "./-odd.o", s.dir + "doscalls.a", "-los2"}));

    const trecordingtoolrunner::trun& bind = runner.runs[1];
    EXPECT_EQ(bind.program, s.dir + "tools/emxbind");
    EXPECT_FALSE(bind.through_shell);
    EXPECT_FALSE(bind.link_step);
    EXPECT_EQ(link_joined(split_command_line_arguments(requote_single_quoted_parts(bind.parameters))),
              link_joined(v.emxbind + std::vector<std::string>{"-o", s.dir + "prog.exe", s.dir + "prog.out"} +
                          v.after_out));
    EXPECT_FALSE(fs::exists(s.response_file())) << "deleted after the link";
    EXPECT_EQ(messages(), "9015 ");
  }
  // stack_size is a global that outlives the sessions, so it is reset for later tests.
  stack_size = 0;
}

TEST_F(Os2Target, StripMapApplicationTypeAndResourcesReachEmxbind) {
  struct option_variant {
    const char* what;
    bool strip;
    bool map;
    tapptype app;
    bool window_api;
    const char* resource;
    std::vector<std::string> expected;  // between "-b" and "-k..."
  };
  // The window API flag selects -p even for a console program. In the stripped case @ stands for
  // the scratch directory, which is known only at run time.
  const std::vector<option_variant> variants = {
      {"console", false, false, app_cui, false, nullptr, {"-w"}},
      {"graphical", false, false, app_gui, false, nullptr, {"-p"}},
      {"window API", false, false, app_cui, true, nullptr, {"-p"}},
      {"full screen", false, false, app_fs, false, nullptr, {"-f"}},
      {"stripped with a map", true, true, app_cui, false, nullptr, {"-s", "-m@prog", "-w"}},
      {"resources", false, false, app_cui, false, "my res.res", {"-w", "-r", "my res.res"}},
  };
  for (const option_variant& v : variants) {
    SCOPED_TRACE(v.what);
    tos2session<TLinkerEMX> s(system_i386_EMX_info);
    s.provide_tools();
    trecordingtoolrunner runner;
    app_type = v.app;
    presentation_manager_app = v.window_api;
    if (v.strip) s.set(cs_link_strip);
    if (v.map) s.set(cs_link_map);
    if (v.resource != nullptr) {
      s.module->resource_files->append_string(v.resource);
      // A second file shows that only the first one is passed on: the expected arguments hold a
      // single -r with its file, followed at once by -k256.
      s.module->resource_files->append_string("second.res");
    }
    TLinkerEMX& linker = s.make_linker();
    s.provide_prt0();
    EXPECT_TRUE(linker.make_executable());
    ASSERT_EQ(runner.runs.size(), 2u);
    std::vector<std::string> args = split_command_line_arguments(requote_single_quoted_parts(runner.runs[1].parameters));
    // Puts @ in place of the scratch directory in the map option, so that it can be compared with
    // the table: -m, the directory and prog become -m@prog.
    for (std::string& a : args)
      if (a.compare(0, 2 + s.dir.size(), "-m" + s.dir) == 0) a = "-m@" + a.substr(2 + s.dir.size());
    ASSERT_GE(args.size(), 2u + v.expected.size());
    EXPECT_EQ(link_joined(std::vector<std::string>(args.begin() + 1, args.begin() + 1 + static_cast<long>(v.expected.size()))),
              link_joined(v.expected));
    EXPECT_EQ(args[1 + v.expected.size()], "-k256");
    if (v.resource != nullptr) {
      EXPECT_TRUE(s.module->resource_files->is_empty()) << "the list is emptied";
    }
  }
  app_type = app_none;
  presentation_manager_app = false;
}

TEST_F(Os2Target, AFailingStepEndsTheLinkAndIsReported) {
  struct failure_variant {
    const char* failing;
    std::size_t runs;
  };
  // A failure of ld ends the link after one run; when emxbind fails, ld has already run, which
  // makes two.
  for (const failure_variant& v : std::vector<failure_variant>{{"ld", 1}, {"emxbind", 2}}) {
    SCOPED_TRACE(v.failing);
    tos2session<tlinkeros2> s(system_i386_OS2_info);
    s.provide_tools();
    trecordingtoolrunner runner;
    runner.answers[v.failing] = trecordingtoolrunner::tanswer::failure;
    tlinkeros2& linker = s.make_linker();
    s.provide_prt0();
    EXPECT_FALSE(linker.make_executable());
    EXPECT_EQ(runner.runs.size(), v.runs) << "emxbind never binds an a.out file that ld did not make";
    EXPECT_EQ(messages(), "9015 9013 ");
    EXPECT_TRUE(fs::exists(s.response_file())) << "kept for the script";
  }
}

// The response file as the host's ld reads it: objects under names with a
// blank, a quote and a backslash link into a program that runs here.
TEST_F(Os2Target, TheHostLdReadsEveryNameOfTheResponseFile) {
  tos2session<TLinkerEMX> s(system_i386_EMX_info);
  const std::string odd_dir = s.dir + "obj dir/it's\\here/";
  fs::create_directories(s.dir + "rtl");
  fs::create_directories(odd_dir);
  fs::create_directories(s.dir + "lib \"dir\"");
  ASSERT_TRUE(link_assemble("start_i386.s", s.dir + "rtl/prt0.o"));
  ASSERT_TRUE(link_assemble("main_i386.s", odd_dir + "main one.o"));
  object_search_path->add_one_directory(s.dir + "rtl/", false);
  library_search_path->add_one_directory(s.dir + "lib \"dir\"/", false);
  TLinkerEMX& linker = s.make_linker();
  // The host's ld makes the a.out file; the binding step has no tool here.
  linker.exe_commands[0] = "ld -m elf_i386 $OPT -o $OUT @$RES";
  linker.exe_commands[1] = "";
  linker.object_files->append_string(odd_dir + "main one.o");
  EXPECT_TRUE(linker.make_executable());
  // With the binding step empty there is no prog.exe to run, so prog.out itself is started; exit
  // status 42 shows that the objects were really linked.
  EXPECT_EQ(link_shell(shell_quote_ansistring(s.dir + "prog.out")), 42);
  EXPECT_EQ(messages(), "9015 ");
}

TEST_F(Os2Target, SharedLibrariesAreNotMade) {
  tos2session<TLinkerEMX> s(system_i386_EMX_info);
  trecordingtoolrunner runner;
  TLinkerEMX& linker = s.make_linker();
  // The request fails by its return value, and no tool is started.
  EXPECT_FALSE(linker.make_shared_library());
  EXPECT_TRUE(runner.runs.empty());
}

}  // namespace
}  // namespace qxc
#endif
