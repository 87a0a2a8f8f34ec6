// Tests of the internal linker's driver: the tokens of GNU ld scripts, the
// lines of its own link script, the libraries it reads from ld scripts, and
// its passes over a script against an image that records what it is told.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "link/link.h"
#include "link/t_linux.h"
#include "link_session_fixture.h"
#include "output/ogbase.h"
#include "output/ogelf.h"
#include "output/owar.h"

namespace qxc {
namespace {

// ---------------------------------------------------------------------------
// The lexer

// The tokens of a text as kind letters and texts: N name, S string,
// # number, O operator, E error; the end is left out.
std::string ldscript_tokens(const std::string& text, std::int32_t* last_line = nullptr) {
  TScriptLexer lexer{std::string_view(text)};
  std::string out;
  for (lexer.next_token(); lexer.token != stk_end; lexer.next_token()) {
    static const char kinds[] = {'-', 'E', 'N', 'S', '#', 'O'};
    if (!out.empty()) out += ' ';
    out += kinds[lexer.token];
    out += ':' + lexer.token_text;
    if (lexer.token == stk_error) break;
  }
  if (last_line != nullptr) *last_line = lexer.line;
  return out;
}

struct ldscript_token_case {
  const char* text;
  const char* tokens;
  std::int32_t line;
};

TEST(ScriptLexer, TokensOfLdScripts) {
  const ldscript_token_case cases[] = {
      // A comma directly behind a file name belongs to it.
      {"GROUP(libc.so.6, libc_nonshared.a)", "N:GROUP O:( N:libc.so.6, N:libc_nonshared.a O:)", 1},
      // Comments in C style over lines, and to the end of a line.
      {"/* GNU ld script\n   two lines */\nGROUP", "N:GROUP", 3},
      {"# a comment\n  INPUT # and another\n", "N:INPUT", 3},
      // A slash starts a path only before a word character.
      {"/lib/ld-linux.so.2 / x", "N:/lib/ld-linux.so.2 O:/ N:x", 1},
      {"-lc", "O:- N:lc", 1},
      {"0x1F 0XaB 120 0x", "#:0x1F #:0XaB #:120 #:0 N:x", 1},
      {"\"a file.so\" \"\"", "S:a file.so S:", 1},
      {"<<= >>= << >> <= >= == != && || &= |= += -= *= ! & { } ; : ?",
       "O:<<= O:>>= O:<< O:>> O:<= O:>= O:== O:!= O:&& O:|| O:&= O:|= O:+= O:-= O:*= O:! O:& O:{ O:} O:; O:: O:?",
       1},
      // "=" is a word character, so a slash before it starts a word.
      {"/= /", "N:/= O:/", 1},
      // What cannot be read ends in the error token.
      {"GROUP /* never closed\n", "N:GROUP E:", 2},
      {"\"closes on the next line\n\"", "E:", 1},
      {"GROUP @", "N:GROUP E:@", 1},
  };
  for (const ldscript_token_case& c : cases) {
    std::int32_t line = 0;
    EXPECT_EQ(ldscript_tokens(c.text, &line), c.tokens) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
  }
}

TEST(ScriptLexer, AZeroByteInTheFileIsAnError) {
  EXPECT_EQ(ldscript_tokens(std::string("GROUP\0(", 7)), "N:GROUP E:" + std::string(1, '\0'));
}

TEST(ScriptLexer, NameChecksAndSkipsConsumeOnlyWhatMatches) {
  TScriptLexer lexer{std::string_view("GROUP ( group")};
  lexer.next_token();
  EXPECT_FALSE(lexer.check_for_name("group"));  // letter case counts
  EXPECT_FALSE(lexer.check_for('('));
  EXPECT_TRUE(lexer.check_for_name("GROUP"));
  lexer.skip(')');
  EXPECT_TRUE(lexer.is_operator('('));
  lexer.skip('(');
  EXPECT_EQ(lexer.token_text, "group");
}

// ---------------------------------------------------------------------------
// Lines of the link script

struct script_line_case {
  const char* line;
  const char* keyword;
  const char* parameter;
  const char* rest;
};

TEST(LinkScriptLines, KeywordParameterAndRest) {
  const script_line_case cases[] = {
      {"READSTATICLIBRARY (libc.so)", "READSTATICLIBRARY", "libc.so", ""},
      {"READSTATICLIBRARY ( libc.so )", "READSTATICLIBRARY", "(", "libc.so )"},
      {"  OBJSECTION .text*", "OBJSECTION", ".text*", ""},
      {"EXESECTION .text .data", "EXESECTION", ".text", ".data"},
      {"EXESECTION .text  one   two ", "EXESECTION", ".text", "one   two"},
      {"ENDEXESECTION", "ENDEXESECTION", "", ""},
      {"READOBJECT \"my dir/prog.o\"", "READOBJECT", "my dir/prog.o", ""},
      {"READOBJECT 'it''s.o' x", "READOBJECT", "it's.o", "x"},
      // A quoted name keeps its parentheses.
      {"READOBJECT \"(odd).o\"", "READOBJECT", "(odd).o", ""},
      {"READOBJECT \"(odd)\"", "READOBJECT", "(odd)", ""},
  };
  for (const script_line_case& c : cases) {
    const tscriptline l = split_script_line(c.line);
    EXPECT_EQ(l.keyword, c.keyword) << c.line;
    EXPECT_EQ(l.parameter, c.parameter) << c.line;
    EXPECT_EQ(l.rest, c.rest) << c.line;
  }
  for (const char* comment : {"", "   ", "# READOBJECT x", "  #"}) EXPECT_TRUE(is_script_comment_line(comment));
  EXPECT_FALSE(is_script_comment_line("HEADER"));
}

TEST(LinkScriptLines, QuotedNamesComeBackAsTheyWere) {
  for (const char* name : {"/usr/lib/libc.so", "my dir/prog.o", "a\"b.o", "it's.o", "(odd)", "(odd).o",
                           " lead", "tab\there", "\"", "x\"\"y"}) {
    const tscriptline l = split_script_line("READOBJECT " + script_quoted(name));
    EXPECT_EQ(l.parameter, name) << script_quoted(name);
    EXPECT_EQ(l.rest, "") << script_quoted(name);
  }
  EXPECT_EQ(script_quoted("/usr/lib/crt1.o"), "/usr/lib/crt1.o");
}


// ---------------------------------------------------------------------------
// The driver against an image that records what it is told

// What the passes told the image, one entry per call.
std::vector<std::string> image_log;

class trecordingimage : public TExeOutput {
  QXC_CLASS(trecordingimage, TExeOutput)

  // The internal object data needs the section names of a format.
  trecordingimage() {
    object_data_class = &TElfObjData_record;
    max_memory_position = 0xFFFFFFFF;
  }

  bool write_executable() override {
    image_log.push_back("write");
    // An empty file would not stay.
    writer->write("image", 5);
    return true;
  }
  void apply_section_relocations(TObjSection*) override {}
  void begin_load_pass() override {
    image_log.push_back("load");
    TExeOutput::begin_load_pass();
  }
  void begin_order_pass() override {
    image_log.push_back("order");
    TExeOutput::begin_order_pass();
  }
  void start_exe_section(const std::string& name) override {
    image_log.push_back("section " + name);
    TExeOutput::start_exe_section(name);
  }
  void add_object_sections(const std::string& pattern) override {
    image_log.push_back("inputs " + pattern);
    TExeOutput::add_object_sections(pattern);
  }
  void Order_values(std::int32_t size, const std::string& text) override {
    image_log.push_back("values " + std::to_string(size) + " " + text);
    TExeOutput::Order_values(size, text);
  }
  void begin_data_position_pass() override {
    image_log.push_back("addresses");
    TExeOutput::begin_data_position_pass();
  }
  void reserve_header_data() override { image_log.push_back("address header"); }
  void position_exe_section_data(const std::string& name) override {
    image_log.push_back("address " + name);
    TExeOutput::position_exe_section_data(name);
  }
  void begin_memory_position_pass() override { image_log.push_back("file positions"); }
  void reserve_header_memory() override { image_log.push_back("file header"); }
  void position_exe_section_memory(const std::string& name) override {
    image_log.push_back("file " + name);
    TExeOutput::position_exe_section_memory(name);
  }
  void place_symbol_table() override { image_log.push_back("symbol table"); }
};

const TExeOutput_class trecordingimage_record = {trecordingimage::static_class(),
                                                 []() -> TExeOutput* { return create<trecordingimage>(); }};

// Library files served from memory, by name; any other name is an empty file.
std::map<std::string, std::string> memory_files;
std::vector<std::string> files_asked_for;

tobjectreader* memory_library_reader(const std::string& name, bool failure_allowed) {
  files_asked_for.push_back(name);
  const auto found = memory_files.find(name);
  const std::string contents = found != memory_files.end() ? found->second : std::string();
  return create<tarobjectreader>(std::vector<std::uint8_t>(contents.begin(), contents.end()), name,
                                 failure_allowed);
}
const tobjectreader_class memory_reader_class = {tarobjectreader::static_class(), &memory_library_reader};

// Reads a file that begins with "OBJ" as an object named after the file.
class tmemoryobjinput : public TObjInput {
  QXC_CLASS(tmemoryobjinput, TObjInput)

  bool can_read_file(tobjectreader* reader) override {
    char head[3] = {};
    return reader->read(head, 3) && head[0] == 'O' && head[1] == 'B' && head[2] == 'J';
  }
  bool read_object_data(tobjectreader*, TObjData*& data) override {
    data = create<TObjData>(files_asked_for.back());
    return true;
  }
};
const TObjInput_class tmemoryobjinput_record = {tmemoryobjinput::static_class(),
                                                []() -> TObjInput* { return create<tmemoryobjinput>(); }};

// A linker whose script is the test's.
class tscriptedlinker : public TInternalLinker {
  QXC_CLASS(tscriptedlinker, TInternalLinker)

  tscriptedlinker() {
    exe_output_class = &trecordingimage_record;
    archive_reader_class = &memory_reader_class;
    object_input_class = &tmemoryobjinput_record;
  }
  void set_default_script() override {
    for (const std::string& line : script) link_script->append_string(line);
  }
  std::vector<std::string> script;
};

class InternalLinker : public LinkerTest {
 protected:
  void SetUp() override {
    LinkerTest::SetUp();
    image_log.clear();
    memory_files.clear();
    files_asked_for.clear();
  }
};

using tscriptedsession = tlinksession<tscriptedlinker>;

// "kind name" of each library of the list, groups with their members in
// brackets, "+" behind a library read as needed.
std::string library_tree(const TKZObjectList* list) {
  std::string out;
  for (std::int32_t i = 0; i < list->item_count(); ++i) {
    const auto* library = static_cast<const TStaticLibrary*>(list->item_at(i));
    if (!out.empty()) out += ' ';
    switch (library->kind) {
      case lkGroup: out += "[" + library_tree(library->group_members()) + "]"; break;
      case lkArchive: out += "archive:" + library->name; break;
      case lkObject: out += "object:" + library->name; break;
    }
    if (library->as_needed) out += '+';
  }
  return out;
}

// The text of the first message of the number given, or "(not given)".
std::string shown_text(std::int32_t number) {
  for (const auto& m : testing_scanner::shown_messages)
    if (m.number == number) return m.text;
  return "(not given)";
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : " | ") + item;
  return out;
}

TEST_F(InternalLinker, ThePassesTellTheImageEachLineTheyUnderstandInScriptOrder) {
  tscriptedsession s;
  tscriptedlinker& linker = s.make_linker();
  linker.script = {"# the layout", "HEADER", "EXESECTION .text", "  OBJSECTION .text*", "  BYTE 1,2",
                   "ENDEXESECTION", "SYMBOLS", "STABS"};
  EXPECT_TRUE(linker.make_executable());
  EXPECT_EQ(joined(image_log),
            "load | order | section .text | inputs .text* | values 1 1,2 | addresses | address header | "
            "address .text | file positions | file header | file .text | symbol table | write");
  // Every line was understood by some pass, and the sizes were reported.
  EXPECT_EQ(messages(), "9015 9130 9131 9132 9133 ");
  EXPECT_EQ(current_error_count(), 0);
}

TEST_F(InternalLinker, UnknownPartsAndKeywordsAreWarnedAboutAndTheLinkGoesOn) {
  tscriptedsession s;
  tscriptedlinker& linker = s.make_linker();
  linker.script = {"EXESECTION .text extra", "ENDEXESECTION", "EXESECTON .data"};
  EXPECT_TRUE(linker.make_executable());
  // The further word is an unknown part, and the line is still handled.
  EXPECT_EQ(joined(image_log),
            "load | order | section .text | addresses | address .text | file positions | file .text | write");
  // The misspelt keyword: once before the link, once as not handled after
  // the file is written.
  EXPECT_EQ(messages(), "9015 9040 9041 9042 9130 9131 9132 9133 ");
  EXPECT_EQ(shown_text(9040), "Unknown part \"extra\" in \"EXESECTION .text extra\" internal linker script");
  EXPECT_EQ(shown_text(9041), "Unknown keyword \"EXESECTON\" in \"EXESECTON .data\" internal linker script");
  EXPECT_EQ(shown_text(9042), "\"EXESECTON .data\" internal linker script not handled");
}

TEST_F(InternalLinker, AnErrorOfTheLoadPassStopsTheLinkBeforeTheFileIsWritten) {
  tscriptedsession s;
  tscriptedlinker& linker = s.make_linker();
  linker.script = {"ENTRYNAME nowhere", "EXESECTION .text", "ENDEXESECTION"};
  EXPECT_TRUE(linker.make_executable());
  EXPECT_EQ(joined(image_log), "load");
  EXPECT_EQ(current_error_count(), 1);
  // No size report, and no file.
  EXPECT_EQ(messages(), "9015 ");
  EXPECT_FALSE(std::filesystem::exists(s.module->executable_file_name));
}

mode_t file_mode(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(InternalLinker, AnExecutableGetsMode0755EvenAfterErrorsAndASharedLibraryKeepsItsMode) {
  {
    tscriptedsession s;
    tscriptedlinker& linker = s.make_linker();
    const std::string exe = s.write("prog", "old");
    ::chmod(exe.c_str(), 0600);
    linker.script = {"ENTRYNAME nowhere"};
    linker.make_executable();
    EXPECT_EQ(current_error_count(), 1);
    EXPECT_EQ(file_mode(exe), 0755u);
  }
  reset_messageout_state();
  init_messages();
  {
    tscriptedsession s;
    tscriptedlinker& linker = s.make_linker();
    const std::string library = s.write("libprog.so", "old");
    ::chmod(library.c_str(), 0640);
    linker.script = {"ISSHAREDLIBRARY", "EXESECTION .text", "ENDEXESECTION"};
    EXPECT_TRUE(linker.make_shared_library());
    EXPECT_EQ(current_error_count(), 0);
    EXPECT_EQ(joined(image_log).substr(joined(image_log).size() - 5), "write");
    EXPECT_EQ(file_mode(library), 0640u);
  }
}

TEST_F(InternalLinker, ImportedSymbolsAreKeptOncePerLibrary) {
  tscriptedsession s;
  tscriptedlinker& linker = s.make_linker();
  linker.add_import_symbol("libm.so", "sin", "sin_first", 1, false);
  linker.add_import_symbol("libm.so", "sin", "sin_again", 2, true);
  linker.add_import_symbol("libm.so", "cos", "cos", 0, false);
  linker.add_import_symbol("libc.so", "sin", "c_sin", 0, true);
  ASSERT_EQ(linker.import_libraries->item_count(), 2);
  auto* libm = static_cast<TImportLibrary*>(linker.import_libraries->find_by_name(shortstring("libm.so")));
  ASSERT_NE(libm, nullptr);
  ASSERT_EQ(libm->import_symbols->item_count(), 2);
  auto* sin = static_cast<TImportSymbol*>(libm->import_symbols->find_by_name(shortstring("sin")));
  EXPECT_EQ(sin->mangled_name.str(), "sin_first");
  EXPECT_EQ(sin->ordinal, 1);
  EXPECT_FALSE(sin->is_variable);
}

// ---------------------------------------------------------------------------
// Libraries that are GNU ld scripts

// An archive whose symbol index lists nothing.
std::string empty_archive() {
  std::string header = "/";
  header.resize(48, ' ');
  header += "4";
  header.resize(58, ' ');
  header += "`\n";
  return "!<arch>\n" + header + std::string(4, '\0');
}

const char* const libc_script =
    "/* GNU ld script\n   Use the shared library, but some functions are only in\n"
    "   the static library, so try that secondarily.  */\n"
    "OUTPUT_FORMAT(elf32-i386)\n"
    "GROUP ( /lib/libc.so.6 /usr/lib/libc_nonshared.a  AS_NEEDED ( /lib/ld-linux.so.2 ) )\n";

TEST_F(InternalLinker, ASharedCLibraryThatIsAnLdScriptBecomesOneGroup) {
  tscriptedsession s;
  tscriptedlinker& linker = s.make_linker();
  memory_files = {{"libc.so", libc_script},
                  {"/lib/libc.so.6", "OBJ"},
                  {"/usr/lib/libc_nonshared.a", empty_archive()},
                  {"/lib/ld-linux.so.2", "OBJ"}};
  // The parameter in parentheses names the file.
  linker.script = {"READSTATICLIBRARY (libc.so)"};
  linker.make_executable();
  EXPECT_EQ(joined(files_asked_for), "libc.so | /lib/libc.so.6 | /usr/lib/libc_nonshared.a | /lib/ld-linux.so.2");
  EXPECT_EQ(library_tree(linker.static_libraries),
            "[object:libc.so.6 archive:/usr/lib/libc_nonshared.a object:ld-linux.so.2+]");
  EXPECT_EQ(current_error_count(), 0);
}

struct ld_script_case {
  const char* script;
  const char* asked_for;  // after the script itself
  const char* libraries;
  const char* messages;
};

// The messages of a link without errors.
constexpr const char* linked = "9015 9130 9131 9132 9133 ";

TEST_F(InternalLinker, WhatTheLdScriptReaderFollowsAndWhatItPassesOver) {
  const ld_script_case cases[] = {
      // A comma directly behind a name belongs to it.
      {"GROUP(a.so, b.so)", "a.so, | b.so", "[]", linked},
      {"GROUP ( \"with blank.so\" -lc AS_NEEDED(x.so) y.so )", "with blank.so | x.so | y.so", "[]", linked},
      // Statements the reader does not follow are passed over.
      {"INPUT(-lm) SEARCH_DIR(/x) OUTPUT_FORMAT(a, b, c) ; GROUP ( z.so )", "z.so", "[]", linked},
      {"GROUP ( AS_NEEDED ( one.o ) two.o )", "one.o | two.o", "[object:one.o+ object:two.o]", linked},
      // Import libraries are ignored without a word.
      {"GROUP ( libimpkernel.a k.o )", "k.o", "[object:k.o]", linked},
      // A script that cannot be read to its end is an error naming it, at its line.
      {"GROUP ( one.o\n\"open )", "one.o", "[object:one.o]", "9015 9047 "},
      {"GROUP ( one.o ) /* not closed\n\n", "one.o", "[object:one.o]", "9015 9047 "},
  };
  for (const ld_script_case& c : cases) {
    reset_messageout_state();
    init_messages();
    testing_scanner::shown_messages.clear();
    files_asked_for.clear();
    tscriptedsession s;
    tscriptedlinker& linker = s.make_linker();
    memory_files = {{"script.so", c.script}, {"one.o", "OBJ"}, {"two.o", "OBJ"}, {"k.o", "OBJ"}};
    linker.script = {"READSTATICLIBRARY script.so"};
    linker.make_executable();
    std::vector<std::string> after_script(files_asked_for.begin() + 1, files_asked_for.end());
    EXPECT_EQ(joined(after_script), c.asked_for) << c.script;
    EXPECT_EQ(library_tree(linker.static_libraries), c.libraries) << c.script;
    EXPECT_EQ(messages(), c.messages) << c.script;
  }
}

TEST_F(InternalLinker, AnUnclosedStringIsReportedAtItsLine) {
  tscriptedsession s;
  tscriptedlinker& linker = s.make_linker();
  memory_files = {{"script.so", "/* one\n two */\nGROUP (\n  \"open\n)"}};
  linker.script = {"READSTATICLIBRARY script.so"};
  linker.make_executable();
  EXPECT_EQ(shown_text(9047), "Error in ld script script.so at line 4");
}

TEST_F(InternalLinker, ScriptsThatNameThemselvesOrEachOtherEndInAnError) {
  tscriptedsession s;
  tscriptedlinker& linker = s.make_linker();
  memory_files = {{"libself.so", "GROUP ( libother.so )"}, {"libother.so", "GROUP ( libself.so one.o )"},
                  {"one.o", "OBJ"}};
  linker.script = {"READSTATICLIBRARY libself.so"};
  linker.make_executable();
  EXPECT_EQ(joined(files_asked_for), "libself.so | libother.so | libself.so | one.o");
  // After the error no further library is read.
  EXPECT_EQ(library_tree(linker.static_libraries), "[[]]");
  EXPECT_EQ(shown_text(9048), "Ld script libself.so names itself through libother.so");
}

TEST_F(InternalLinker, ScriptsNamingEverMoreScriptsAreCutOff) {
  tscriptedsession s;
  tscriptedlinker& linker = s.make_linker();
  // Each script names two new ones: the reading stops at the nesting bound.
  for (int depth = 0; depth < 40; ++depth)
    for (int k = 0; k < (1 << std::min(depth, 12)); ++k)
      memory_files["s" + std::to_string(depth) + "_" + std::to_string(k)] =
          "GROUP ( s" + std::to_string(depth + 1) + "_" + std::to_string(2 * k) + " s" + std::to_string(depth + 1) +
          "_" + std::to_string(2 * k + 1) + " )";
  linker.script = {"READSTATICLIBRARY s0_0"};
  linker.make_executable();
  EXPECT_GT(current_error_count(), 0);
  EXPECT_LE(files_asked_for.size(), 2000u);
  EXPECT_NE(messages().find("9049"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The Linux script

using tlinuxinternalsession = tlinksession<TInternalLinkerLinux>;

// The start-up object's line, where the build links one (AArch64), found
// on the session's object path.
std::vector<std::string> linux_startup_lines(tlinuxinternalsession& s) {
  const std::string prt0 = s.provide_prt0();
  if (linux_target_without_startup_object(target_system.system)) return {};
  return {"READOBJECT " + prt0};
}

// The script lines up to the section layout ("HEADER").
std::vector<std::string> linux_script_head(const TInternalLinker& linker) {
  std::vector<std::string> lines;
  for (const TCmdStrListItem* item = linker.link_script->first_item(); item != nullptr && item->str != "HEADER";
       item = static_cast<const TCmdStrListItem*>(item->next))
    lines.push_back(item->str);
  return lines;
}

bool linux_script_has(const TInternalLinker& linker, const std::string& line) {
  return linker.link_script->find_string(line) != nullptr;
}

TEST_F(InternalLinker, TheLinuxScriptReadsTheInputsThenTheLibrariesFoundOnTheLibraryPath) {
  tlinuxinternalsession s;
  library_search_path->add_one_directory(s.dir + "lib/", false);
  const std::string libm = s.write("lib/libm.so");
  const std::string libz6 = s.write("lib/libz.so.6");
  const std::string only_static = s.write("lib/libonlystatic.a");
  const std::string libc = s.write("lib/libc.so");
  const std::vector<std::string> startup = linux_startup_lines(s);
  TInternalLinkerLinux& linker = s.make_linker();
  const std::string object = s.write("my dir/prog.o");
  linker.object_files->append_string(object);
  linker.static_lib_files->append_string(s.dir + "libstuff.a");
  for (const char* name : {"m", "z.so.6", "onlystatic", "missing"}) linker.shared_lib_files->append_string(name);
  linker.init_startup_settings();
  linker.set_default_script();
  // A program that links shared libraries but no C library starts at the
  // dynamic entry, with the C library as a dependency for the dynamic
  // linker; a name the reader would take apart is quoted.
  EXPECT_EQ(joined(linux_script_head(linker)),
            joined(startup + std::vector<std::string>{"READOBJECT \"" + object + "\"", "READSTATICLIBRARY " + s.dir + "libstuff.a",
                    "READSTATICLIBRARY " + libm, "READSTATICLIBRARY " + libz6, "READSTATICLIBRARY " + only_static,
                    "READSTATICLIBRARY " + libc, "ENTRYNAME _dynamic_start"}));
  EXPECT_EQ(messages(), "9043 ");
  EXPECT_EQ(shown_text(9043), "Import library not found for missing");
  EXPECT_TRUE(linker.object_files->is_empty());
  EXPECT_TRUE(linker.shared_lib_files->is_empty());
  // The layout: the dynamic sections, code, data, the debug sections by prefix.
  for (const char* line : {"EXESECTION .interp", "  OBJSECTION .text*", "  PROVIDE __init_array_start",
                           "  SYMBOL _end", "  OBJSECTION .debug_info*", "EXESECTION .stabstr"})
    EXPECT_TRUE(linux_script_has(linker, line)) << line;
  const std::string r = elf_target.uses_rela ? "rela" : "rel";
  EXPECT_TRUE(linux_script_has(linker, "  PROVIDE __" + r + "_iplt_start"));
}

TEST_F(InternalLinker, StaticLinkingTakesTheStaticLibrariesAndGroupsTheCompilersOwn) {
  tlinuxinternalsession s;
  s.set(cs_link_staticflag);
  library_search_path->add_one_directory(s.dir + "lib/", false);
  s.write("lib/libm.so");
  const std::string libm_a = s.write("lib/libm.a");
  const std::string libgcc = s.write("lib/libgcc.a");
  const std::vector<std::string> startup = linux_startup_lines(s);
  TInternalLinkerLinux& linker = s.make_linker();
  linker.shared_lib_files->append_string("m");
  linker.init_startup_settings();
  linker.set_default_script();
  EXPECT_EQ(joined(linux_script_head(linker)),
            joined(startup + std::vector<std::string>{"READSTATICLIBRARY " + libm_a, "GROUP", "READSTATICLIBRARY " + libgcc, "ENDGROUP",
                    "ENTRYNAME _dynamic_start"}));
  EXPECT_EQ(shown_text(9043), "Import library not found for gcc_eh");
}

TEST_F(InternalLinker, ASharedLibraryReadsTheDynamicLinkerAndSaysWhatItIs) {
  tlinuxinternalsession s;
  const std::vector<std::string> startup = linux_startup_lines(s);
  TInternalLinkerLinux& linker = s.make_linker();
  linker.is_shared_library = true;
  linker.init_startup_settings();
  linker.set_default_script();
  EXPECT_EQ(joined(linux_script_head(linker)),
            joined(startup +
                   std::vector<std::string>{"READSTATICLIBRARY " + linker.dynamic_linker.str(), "ISSHAREDLIBRARY"}));
}

}  // namespace
}  // namespace qxc
