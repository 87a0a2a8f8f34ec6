// Tests of macros and include files, driven over small source files: macro
// values and their expansion, the end of inserted texts, SETC, include files
// and their search, predefined values between percent signs, and the
// directives that change the names of the output files.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/compileentry.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/versiontext.h"
#include "link/targets_init.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner_fixture.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "test_support.h"

using namespace qxc;
using namespace qxc::testing_scanner;

namespace {

class ScannerMacros : public ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    reset_systems_state();
    init_target_units();
    set_target(host_system.system);
    fresh_macros();
    reset_localswitch_state();
    init_scanner();
    current_settings.module_switches.include(cs_support_macro);
    root_ = extract_file_path(write_file("probe", ""));
  }

  void TearDown() override {
    ScannerFixture::TearDown();
    done_scanner();
    reset_localswitch_state();
    reset_symtable_state();
    reset_systems_state();
  }

  // No macros; the module's hooks (which a reset of the tables clears) in
  // place.
  static void fresh_macros() {
    reset_symtable_state();
    symtable_init();
    fmodule_initialisation();
  }

  // Writes a file below the scratch directory, making its directories.
  std::string put(const std::string& name, const std::string& contents) {
    std::string path = root_ + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  // A scanner on the file (below the scratch directory), first character
  // read; the messages start afresh.
  void open_at(const std::string& name, const std::string& contents) {
    if (scanner != nullptr) free_object(scanner);
    scanner = create<tscannerfile>(put(name, contents));
    active_scanner = scanner;
    shown_messages.clear();
    scanner->open_first_file();
  }

  // The tokens of the text, read by a guarded loop (see dump).
  std::string scan(const std::string& text, bool with_positions = false) {
    open_at("main.pp", text);
    return dump(with_positions);
  }

  static std::size_t count_of(std::int32_t number) {
    std::size_t n = 0;
    for (const shown_message& m : shown_messages)
      if (m.number == number) ++n;
    return n;
  }

  static std::string value_of(const char* name) {
    tmacro* mac = find_macro(name);
    if (mac == nullptr) return "(absent)";
    if (mac->value_text == nullptr) return "(no value)";
    return std::string(mac->value());
  }

  std::string root_;
};

// ---------------------------------------------------------------------------
// Macro values and their expansion.

TEST_F(ScannerMacros, MacroTextsScanInPlaceOfTheirNames) {
  struct Case {
    const char* source;
    const char* tokens;
    std::size_t depth_warnings;  // 02030
  } cases[] = {
      {"{$DEFINE X:=1+2}X*3", "INT:1 + INT:2 * INT:3 EOF", 0},
      {"{$DEFINE X := a b}(X)", "( ID:A ID:B ) EOF", 0},
      // A macro whose text names another one.
      {"{$DEFINE A:=B+1}{$DEFINE B:=2}A;", "INT:2 + INT:1 ; EOF", 0},
      // Texts that end the input: a macro as the last token, an empty text.
      {"{$DEFINE X:=1 2}y X", "ID:Y INT:1 INT:2 EOF", 0},
      {"{$DEFINE X:=}a X b X", "ID:A ID:B EOF", 0},
      // A text holding a directive runs it.
      {"{$DEFINE X:={$DEFINE Y:=7}}X Y", "INT:7 EOF", 0},
      // Naming itself: expanded 16 times, then the name stays.  With a
      // blank behind the name the texts nest, without it each one is left
      // before the next begins; both end.
      {"{$DEFINE X:=X}X;", "ID:X ; EOF", 1},
      {"{$DEFINE X:=X }X;X", "ID:X ; ID:X EOF", 2},
      {"{$DEFINE X:=Y}{$DEFINE Y:=X}X", "ID:X EOF", 1},
      // A text that ends by naming its macro: the texts count as nested
      // although each one is left before the next begins.
      {"{$DEFINE X:=a X}X;", "ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:A ID:X ; EOF", 1},
      {"{$DEFINE X:=1+Y}{$DEFINE Y:=X}X;X", "INT:1 + INT:1 + INT:1 + INT:1 + INT:1 + INT:1 + INT:1 + INT:1 + ID:X ; INT:1 + INT:1 + INT:1 + INT:1 + INT:1 + INT:1 + INT:1 + INT:1 + ID:X EOF", 2},
      // Undefined macros, keywords and compile-time variables are never
      // expanded.
      {"{$DEFINE X:=1}{$UNDEF X}X", "ID:X EOF", 0},
      {"{$DEFINE X}X", "ID:X EOF", 0},
      // A definition in a parenthesis comment ends with that comment.
      {"(*$DEFINE X:=1*)X(*y*)", "INT:1 EOF", 0},
  };
  for (const Case& c : cases) {
    fresh_macros();
    EXPECT_EQ(scan(c.source), c.tokens) << c.source;
    EXPECT_EQ(count_of(scan_w_expanding_macros_exceeds_depth), c.depth_warnings) << c.source;
    EXPECT_EQ(scanner->macro_depth, 0) << c.source;
  }
}

TEST_F(ScannerMacros, ExpansionOfOneNameIsBounded) {
  auto repeat = [](const std::string& part, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += part;
    return out;
  };
  // The identifiers read up to the next ";" (or the end).
  auto identifiers_up_to_semicolon = [this]() {
    std::int64_t n = 0;
    for (;;) {
      scanner->read_next_token();
      if (current_token == _EOF || current_token == _SEMICOLON) return n;
      if (current_token == _ID) ++n;
    }
  };
  // Texts that name their macro several times would grow exponentially
  // within the depth: the texts expanded are bounded together; the names
  // beyond stay identifiers, reported once per name of the file.
  const std::string cases[] = {
      "{$DEFINE M:=M M M}M;M;",
      "{$DEFINE M:=" + repeat("M ", 10) + "}M;M;",
      "{$DEFINE M:=" + repeat(" M", 8000) + "}M;M;",
      "{$DEFINE M:=N N}{$DEFINE N:=M M}M;M;",
  };
  for (const std::string& source : cases) {
    SCOPED_TRACE(source.substr(0, 30));
    fresh_macros();
    open_at("main.pp", source);
    const std::int64_t first = identifiers_up_to_semicolon();
    EXPECT_EQ(count_of(scan_w_expanding_macros_exceeds_depth), 1u);
    EXPECT_GT(first, 0);
    // What was expanded within the bound, and the names left in the texts
    // still open when it ran out.
    EXPECT_LE(first, (max_macro_expansion + max_macro_depth * macro_buffer_size) / 2);
    // The next name of the file finds the bound spent but for what a name
    // gives back: at most one more text of the largest size opens.
    const std::int64_t second = identifiers_up_to_semicolon();
    EXPECT_GT(second, 0);
    EXPECT_LE(second, (macro_expansion_refill + macro_buffer_size) / 2 + 1);
    EXPECT_EQ(count_of(scan_w_expanding_macros_exceeds_depth), 2u);
    scanner->read_next_token();
    EXPECT_EQ(current_token, _EOF);
    EXPECT_EQ(scanner->macro_depth, 0);
  }

  // A file that names such a macro over and over costs in proportion to
  // its length: a tree of 2^30 leaves named two hundred times.
  std::string names_of_a_bomb;
  for (int i = 0; i < 30; ++i)
    names_of_a_bomb += "{$DEFINE B" + std::to_string(i) + ":=B" + std::to_string(i + 1) + " B" + std::to_string(i + 1) + "}";
  names_of_a_bomb += "{$DEFINE B30:=x}" + repeat("B0 ", 200) + ";";
  fresh_macros();
  open_at("main.pp", names_of_a_bomb);
  EXPECT_LE(identifiers_up_to_semicolon(), (max_macro_expansion + 200 * macro_expansion_refill) / 2);

  // A macro of 800 characters keeps expanding wherever it is named, also
  // when all its uses together exceed the bound.
  fresh_macros();
  open_at("main.pp", "{$DEFINE V:=" + repeat("w ", 400) + "}" + repeat("V ", 1000) + ";");
  EXPECT_EQ(identifiers_up_to_semicolon(), 400 * 1000);
  EXPECT_EQ(count_of(scan_w_expanding_macros_exceeds_depth), 0u);

  // Macros nested as a tree of 2^11 leaves stay well within the bound.
  std::string tree;
  for (int i = 1; i < 12; ++i)
    tree += "{$DEFINE A" + std::to_string(i) + ":=A" + std::to_string(i + 1) + " A" + std::to_string(i + 1) + "}";
  tree += "{$DEFINE A12:=x}A1;";
  fresh_macros();
  open_at("main.pp", tree);
  EXPECT_EQ(identifiers_up_to_semicolon(), 2048);
  EXPECT_EQ(count_of(scan_w_expanding_macros_exceeds_depth), 0u);
}

TEST_F(ScannerMacros, ValuesAreKeptAsWritten) {
  struct Case {
    const char* source;
    const char* value;
  } cases[] = {
      // Blanks after ":=" are skipped, inner braces and the final blank kept.
      {"{$DEFINE X:= {a} }", "{a} "},
      {"{$DEFINE X:=1\r\n+2}", "1\n+2"},
      {"{$DEFINE X:=}", ""},
      {"{$DEFINE X}", "(no value)"},
      {"{$DEFINE X :}", "(no value)"},
  };
  for (const Case& c : cases) {
    fresh_macros();
    EXPECT_EQ(scan(c.source), "EOF") << c.source;
    EXPECT_EQ(value_of("X"), c.value) << c.source;
    EXPECT_TRUE(is_macro_defined("X")) << c.source;
  }
  // The Mac form takes the value without ":=".
  current_settings.mode_switches = {m_mac};
  EXPECT_EQ(scan("{$DEFINEC Y 1+2}Y"), "INT:1 + INT:2 EOF");
  EXPECT_EQ(value_of("Y"), "1+2");
  current_settings.mode_switches = default_settings.mode_switches;
}

TEST_F(ScannerMacros, PositionsInATextAreThoseOfTheDefinition) {
  use_module();
  EXPECT_EQ(scan("{$DEFINE X:=1\n+2}\n\n  X*3", true), "INT:1@1/1:1 +@1/2:1 INT:2@1/2:2 *@1/4:4 INT:3@1/4:5 EOF@1/4:5");
}

TEST_F(ScannerMacros, WithoutMacroSupportTheValueIsDropped) {
  current_settings.module_switches.exclude(cs_support_macro);
  EXPECT_EQ(scan("{$DEFINE X:=1+2}X"), "ID:X EOF");
  EXPECT_EQ(count_of(scan_w_macro_support_turned_off), 1u);
  EXPECT_TRUE(is_macro_defined("X"));
  EXPECT_EQ(value_of("X"), "(no value)");
}

TEST_F(ScannerMacros, KeywordsCannotBeRedefined) {
  EXPECT_EQ(scan("{$DEFINE BEGIN:=x}begin"), "BEGIN EOF");
  EXPECT_EQ(count_of(scan_e_keyword_redefined_macro_no), 1u);
  EXPECT_TRUE(is_macro_defined("BEGIN"));
}

TEST_F(ScannerMacros, ValuesEndWithTheDirective) {
  EXPECT_EQ(scan("{$DEFINE X:=abc"), "ABORT");
  EXPECT_EQ(count_of(scan_f_unexpected_end_file), 1u);
  // Only the end of the file is reported, not the blocks left open.
  EXPECT_EQ(scan("{$IFNDEF A}{$DEFINE X:=abc"), "ABORT");
  EXPECT_EQ(count_of(scan_f_unexpected_end_file), 1u);
  EXPECT_EQ(count_of(scan_e_endif_expected_defined_line), 0u);
  // The end of an include file is not the end of the input: the value
  // goes on behind the directive.
  fresh_macros();
  put("open.inc", "{$DEFINE Q:=a");
  EXPECT_EQ(scan("{$I open.inc}b}Q"), "ID:AB EOF");
  EXPECT_EQ(count_of(scan_f_unexpected_end_file), 0u);

  EXPECT_EQ(scan("{$DEFINE X:=" + std::string(16383, 'a') + "}"), "EOF");
  EXPECT_EQ(value_of("X").size(), 16383u);
  EXPECT_EQ(scan("{$DEFINE X:=" + std::string(16384, 'a') + "}"), "ABORT");
  EXPECT_EQ(count_of(scan_f_macro_buffer_overflow_while), 1u);
}

TEST_F(ScannerMacros, MacrosGoInTheModulesTable) {
  // Defined before any module: in the initial table.
  EXPECT_EQ(scan("{$DEFINE X:=1}"), "EOF");
  tmacro* initial = find_macro("X");
  ASSERT_NE(initial, nullptr);
  EXPECT_EQ(initial->owner, initial_macro_symtable);
  // Without a module a second definition reuses it.
  EXPECT_EQ(scan("{$DEFINE X:=2}"), "EOF");
  EXPECT_EQ(find_macro("X"), initial);
  EXPECT_EQ(value_of("X"), "2");

  use_module();
  EXPECT_EQ(scan("{$DEFINE X:=3}X"), "INT:3 EOF");
  tmacro* local = find_macro("X");
  ASSERT_NE(local, initial);
  EXPECT_EQ(local->owner, test_module->local_macros);
  EXPECT_EQ(std::string(initial->value()), "2");
  EXPECT_EQ(local->source_name().str(), "X");

  EXPECT_EQ(scan("{$DEFINE x:=4}{$UNDEF x}X"), "ID:X EOF");
  EXPECT_EQ(find_macro("X"), local);
  EXPECT_FALSE(local->defined);
  EXPECT_TRUE(initial->defined);
  // An undefine of a macro from elsewhere hides it in the module.
  EXPECT_EQ(scan("{$UNDEF Y}"), "EOF");
  tmacro* y = find_macro("Y");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->owner, test_module->local_macros);
  EXPECT_FALSE(y->defined);
}

TEST_F(ScannerMacros, SetcStoresTheExpressionsText) {
  current_settings.mode_switches = {m_mac};
  struct Case {
    const char* source;
    const char* value;
    std::size_t wanted_errors;  // 02072
    std::size_t syntax_errors;  // 02018
  } cases[] = {
      {"{$SETC X := 2 > 1}", "TRUE", 0, 0},
      {"{$SETC X := 1 > 2}", "FALSE", 0, 0},
      {"{$SETC X := 1 + 2}", "3", 0, 0},
      {"{$SETC X = 1}", "1", 0, 0},
      {"(*$SETC X := 2*3*)", "6", 0, 0},
      {"(*$SETC X := 2 > 1 *)", "TRUE", 0, 0},
      {"{$SETC X := 'a'}", "a", 1, 0},
      {"{$SETC X 3}", "3", 0, 1},
      // An empty text is set and logged like any other, then reported.
      {"{$SETC X := ''}", "", 1, 1},
  };
  for (const Case& c : cases) {
    fresh_macros();
    EXPECT_EQ(scan(c.source), "EOF") << c.source;
    EXPECT_EQ(value_of("X"), c.value) << c.source;
    EXPECT_EQ(count_of(scan_e_compile_time_expression_wanted), c.wanted_errors) << c.source;
    EXPECT_EQ(count_of(scan_e_syntax_error_while_parsing), c.syntax_errors) << c.source;
    EXPECT_EQ(count_of(parser_cl_macro_set), 1u) << c.source;
    tmacro* x = find_macro("X");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->defined && x->is_compile_time_variable) << c.source;
  }
  EXPECT_EQ(scan("{$SETC X := 'a'}"), "EOF");
  EXPECT_EQ(message_text(scan_e_compile_time_expression_wanted),
            "Compile time expression: Wanted Boolean, Integer but got AnsiString at SETC");
  // Compile-time variables serve expressions and are never inserted.
  EXPECT_EQ(scan("{$SETC X := 3}{$IFC X > 2}a{$ENDC}X"), "ID:A ID:X EOF");
  EXPECT_EQ(message_text(parser_cl_macro_set), "Macro X set to 3");
  EXPECT_EQ(scan("{$SETC BEGIN := 1}"), "EOF");
  EXPECT_EQ(count_of(scan_e_keyword_redefined_macro_no), 1u);
  current_settings.mode_switches = default_settings.mode_switches;
}

// ---------------------------------------------------------------------------
// Include files.

TEST_F(ScannerMacros, IncludeNamesAreCompletedInOrder) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;
    const char* directive;
    const char* tokens;
  } cases[] = {
      {{{"foo.inc", "a"}, {"foo.qx", "b"}, {"foo.pas", "c"}}, "{$I foo}", "ID:A EOF"},
      {{{"foo.qx", "b"}, {"foo.pas", "c"}}, "{$I foo}", "ID:B EOF"},
      {{{"foo.pas", "c"}}, "{$INCLUDE foo}", "ID:C EOF"},
      {{{"foo", "d"}, {"foo.inc", "a"}}, "{$I foo.}", "ID:D EOF"},
      {{{"foo", "d"}, {"foo.inc", "a"}}, "{$I foo}", "ID:D EOF"},
      {{{"my file.inc", "e"}}, "{$I 'my file.inc' more}", "ID:E EOF"},
      {{{"my file.inc", "e"}}, "{$I \"my file\"}", "ID:E EOF"},
      {{{"main.inc", "f"}, {"main.qx", "g"}}, "{$I *.inc}", "ID:F EOF"},
      {{{"sub/foo.inc", "h"}}, "(*$I sub/foo*)", "ID:H EOF"},
      {{}, "x{$I}y", "ID:X ID:Y EOF"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = "case" + std::to_string(++n) + "/";
    for (const auto& [name, contents] : c.files) put(dir + name, contents);
    open_at(dir + "main.pp", c.directive);
    EXPECT_EQ(dump(), c.tokens) << c.directive;
  }
}

TEST_F(ScannerMacros, IncludeFilesAreSearchedAlongThePaths) {
  use_module();
  include_search_path = create<TSearchPathList>();
  include_search_path->add_one_directory(root_ + "global/", false);
  test_module->local_include_path->add_one_directory(root_ + "local/", false);
  put("sub/a.inc", "{$I b} {$I c} {$I d}");
  put("sub/b.inc", "own");
  put("b.inc", "main");
  put("local/c.inc", "local");
  put("global/c.inc", "global");
  put("global/d.inc", "global");
  // The directory of the including file first: b.inc of sub.
  open_at("main.pp", "{$I sub/a.inc}");
  EXPECT_EQ(dump(), "ID:OWN ID:LOCAL ID:GLOBAL EOF");
  // A rooted directory is the only place searched.
  open_at("main.pp", "{$I " + root_ + "global/c}");
  EXPECT_EQ(dump(), "ID:GLOBAL EOF");
  open_at("main.pp", "{$I " + root_ + "b}");
  EXPECT_EQ(dump(), "ID:MAIN EOF");

  // The current directory comes after that of the including file and
  // before the include paths.
  put("cwd/c.inc", "cwd");
  put("cwd/b.inc", "cwd");
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(root_ + "cwd");
  open_at("main.pp", "{$I b} {$I c}");
  std::string tokens = dump();
  std::filesystem::current_path(saved);
  EXPECT_EQ(tokens, "ID:MAIN ID:CWD EOF");
}

TEST_F(ScannerMacros, MissingAndTooDeepIncludesAreFatal) {
  EXPECT_EQ(scan("a {$I nosuch} b"), "ID:A ABORT");
  EXPECT_EQ(message_text(scan_f_cannot_open_include_file), "Cannot open include file \"nosuch\"");

  put("self.inc", "x {$I self.inc}");
  EXPECT_EQ(scan("{$I self.inc}").substr(0, 8), "ID:X ID:");
  EXPECT_EQ(count_of(scan_ul_start_reading_includefile), 16u);
  EXPECT_EQ(count_of(scan_f_including_include_files_exceeds), 1u);

  // A file that is found but cannot be opened (the directory cache still
  // lists it).
  init_file_utilities();
  const bool saved_disable = current_settings.disable_directory_cache;
  current_settings.disable_directory_cache = false;
  put("gone.inc", "g");
  EXPECT_EQ(scan("{$I gone.inc}"), "ID:G EOF");
  std::filesystem::remove(root_ + "gone.inc");
  EXPECT_EQ(scan("a {$I gone.inc} b"), "ID:A ABORT");
  EXPECT_EQ(message_text(scan_f_cannot_open_include_file), "Cannot open include file \"gone.inc\"");
  EXPECT_EQ(count_of(scan_ul_start_reading_includefile), 0u);
  current_settings.disable_directory_cache = saved_disable;
  done_file_utilities();

  // Sixteen files inside each other are allowed.
  for (int i = 1; i < 16; ++i)
    put(std::string("n").append(std::to_string(i)).append(".inc"),
        std::string("{$I n").append(std::to_string(i + 1)).append(".inc}"));
  put("n16.inc", "deep");
  EXPECT_EQ(scan("{$I n1.inc} z"), "ID:DEEP ID:Z EOF");
  EXPECT_EQ(scanner->include_depth, 0);
}

TEST_F(ScannerMacros, ReadingGoesOnBehindTheInclude) {
  use_module();
  put("inc.inc", "x\n y");
  EXPECT_EQ(scan("a\n{$I inc.inc} b\nc", true), "ID:A@1/1:1 ID:X@2/1:1 ID:Y@2/2:2 ID:B@1/2:14 ID:C@1/3:1 EOF@1/3:1");
  EXPECT_EQ(message_text(scan_ul_start_reading_includefile), "Start reading includefile " + root_ + "inc.inc");
  EXPECT_EQ(message_text(scan_ul_back_in_file), "Back in main.pp");
  EXPECT_EQ(scanner->include_depth, 0);
  // An include behind the last token: the input ends after it, once (the
  // module has enlisted the files of the first scan too).
  EXPECT_EQ(scan("a{$I inc.inc}", true), "ID:A@3/1:1 ID:X@4/1:1 ID:Y@4/2:2 EOF@3/1:13");
  // Macros and includes inside each other.
  put("mac.inc", "{$DEFINE M:=1}M");
  EXPECT_EQ(scan("{$DEFINE I:={$I mac.inc}}I M"), "INT:1 INT:1 EOF");
}

// ---------------------------------------------------------------------------
// Predefined values.

TEST_F(ScannerMacros, PredefinedValuesScanAsConstants) {
  use_module();
  qxc_test::ScopedEnv epoch("SOURCE_DATE_EPOCH", "31536000");
  qxc_test::ScopedEnv value("QXC_TEST_VALUE", "v1");
  std::tm saved = start_local_time;
  start_local_time = std::tm{};
  start_local_time.tm_year = 124;
  start_local_time.tm_mon = 1;
  start_local_time.tm_mday = 29;
  start_local_time.tm_hour = 7;
  start_local_time.tm_min = 5;
  start_local_time.tm_sec = 9;
  struct Case {
    std::string directive;
    std::string tokens;
  } cases[] = {
      {"\n\n\n\n\n\n\n\n\n\n\n{$I %LINE%} {$I %LINENUM%}", "STR:12 INT:12 EOF"},
      {"{$I %LINE%}", "CHAR:1 EOF"},
      {"{$I %FILE%}", "STR:main.pp EOF"},
      {"{$I %DATE%}", "STR:1971/01/01 EOF"},
      {"{$I %DATEYEAR%}-{$I %DATEMONTH%}-{$I %DATEDAY%}", "INT:2024 - INT:2 - INT:29 EOF"},
      {"{$I %TIMEHOUR%}{$I %TIMEMINUTE%}{$I %TIMESECOND%}", "INT:7 INT:5 INT:9 EOF"},
      {"{$I %KZRTARGETCPU%} {$I %KZRTARGET%}",
       "STR:" + std::string(build_cpu_name) + " STR:" + std::string(build_cpu_name) + " EOF"},
      {"{$I %KZRTARGETOS%}", "STR:" + target_system.short_name.str() + " EOF"},
      {"{$I %KZRVERSION%}", "STR:" + compiler_full_version_label().str() + " EOF"},
      {"{$I %KZRDATE%}", "STR:" + std::string(build_date_text) + " EOF"},
      {"{$I %CURRENTROUTINE%}", "STR: EOF"},
      // Environment names are taken in upper case; the closing "%" may be
      // left out.
      {"{$I %qxc_test_value}", "STR:v1 EOF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan(c.directive), c.tokens) << c.directive;
    EXPECT_EQ(count_of(scan_w_include_environment_not_found), 0u) << c.directive;
  }
  start_local_time = saved;

  std::string time = scan("{$I %TIME%}");
  ASSERT_EQ(time.size(), std::string("STR:hh:mm:ss EOF").size()) << time;
  EXPECT_EQ(time[6], ':');
  EXPECT_EQ(time[9], ':');

  // The file of the current position, inside an include file too.
  put("inc.inc", "{$I %FILE%}");
  EXPECT_EQ(scan("{$I inc.inc} {$I %FILE%}"), "STR:inc.inc STR:main.pp EOF");
}

TEST_F(ScannerMacros, EnvironmentValuesAreOneString) {
  qxc_test::ScopedEnv absent("QXC_TEST_ABSENT", nullptr);
  EXPECT_EQ(scan("{$I %QXC_TEST_ABSENT%} x"), "STR: ID:X EOF");
  EXPECT_EQ(message_text(scan_w_include_environment_not_found),
            "Include environment \"QXC_TEST_ABSENT\" not found in environment");

  // Quotes and braces in the value cannot end the string or open a comment.
  qxc_test::ScopedEnv quotes("QXC_TEST_QUOTES", "it's'}{ x'+'y");
  EXPECT_EQ(scan("{$I %QXC_TEST_QUOTES%};"), "STR:it's'}{#32x'+'y ; EOF");
  qxc_test::ScopedEnv lines("QXC_TEST_LINES", "a\nb");
  EXPECT_EQ(scan("{$I %QXC_TEST_LINES%}"), "STR:a#10b EOF");
}

// ---------------------------------------------------------------------------
// Output names.

TEST_F(ScannerMacros, OutputNameDirectivesRenameTheModulesFiles) {
  use_module();
  compile_level = 1;
  main_source_name = "main.pp";
  const std::string ext = target_system.shared_lib_ext.str();
  EXPECT_EQ(scan("{$LIBPREFIX 'pre'}{$LIBSUFFIX '-2'}"), "EOF");
  EXPECT_EQ(output_prefix, "pre");
  EXPECT_EQ(output_suffix, "-2");
  EXPECT_EQ(test_module->shared_library_file_name, root_ + "premain-2" + ext);

  EXPECT_EQ(scan("{$EXTENSION 'cgi'}"), "EOF");
  EXPECT_EQ(output_file_name, "main.cgi");
  EXPECT_EQ(test_module->executable_file_name, root_ + "main.cgi");
  EXPECT_EQ(scan("{$EXTENSION 'bin'}"), "EOF");
  EXPECT_EQ(output_file_name, "main.bin");

  EXPECT_EQ(scan("{$LIBPREFIX pre}x"), "ABORT");
  EXPECT_EQ(message_text(scan_f_syntax_error_expected_but), "Syntax error, \"'\" expected but \"p\" found");
  compile_level = 0;
}

// ---------------------------------------------------------------------------
// Bad input: every case ends, with the message it deserves.

TEST_F(ScannerMacros, BadDirectivesEndSoundly) {
  std::filesystem::create_directories(root_ + "adir");
  std::filesystem::create_directories(root_ + "bdir");
  put("bdir.inc", "fromfile");
  put("empty.inc", "");
  const std::string long_name(300, 'n');
  struct Case {
    std::string source;
    std::string tokens;
    std::int32_t message;  // given once; 0 for none expected
  } cases[] = {
      // A directory is no include file; the extensions are tried past it.
      {"{$I adir}x", "ABORT", scan_f_cannot_open_include_file},
      {"{$I adir/}x", "ABORT", scan_f_cannot_open_include_file},
      {"{$I bdir} x", "ID:FROMFILE ID:X EOF", scan_ul_start_reading_includefile},
      {"{$I empty.inc}x", "ID:X EOF", scan_ul_start_reading_includefile},
      {"{$I ''}x", "ID:X EOF", 0},
      {"{$I 'abc}x", "ABORT", scan_f_cannot_open_include_file},
      {"{$I %}x", "STR: ID:X EOF", scan_w_include_environment_not_found},
      {"{$I %%}x", "STR: ID:X EOF", scan_w_include_environment_not_found},
      {"{$DEFINE}x", "ID:X EOF", 0},
      {"{$DEFINE 1:=2}x", "ID:X EOF", 0},
      {"{$UNDEF}x", "ID:X EOF", 0},
      // Directives that run into the end of the input.
      {"{$I foo", "ABORT", scan_f_unexpected_end_file},
      {"{$I %LINE%", "ABORT", scan_f_unexpected_end_file},
      {"{$DEFINE X", "ABORT", scan_f_unexpected_end_file},
      {"(*$DEFINE X:=1*", "ABORT", scan_f_unexpected_end_file},
      {"{$LIBPREFIX 'abc", "ABORT", scan_f_unexpected_end_file},
      {"{$LIBSUFFIX", "ABORT", scan_f_syntax_error_expected_but},
      {"{$EXTENSION}", "ABORT", scan_f_syntax_error_expected_but},
      {"{$I " + long_name + "}", "ABORT", scan_f_cannot_open_include_file},
      {"{$I %" + long_name + "%}x", "STR: ID:X EOF", scan_w_include_environment_not_found},
  };
  for (const Case& c : cases) {
    fresh_macros();
    EXPECT_EQ(scan(c.source), c.tokens) << c.source;
    if (c.message != 0) {
      EXPECT_EQ(count_of(c.message), 1u) << c.source;
    }
    EXPECT_EQ(find_macro(""), nullptr) << c.source;
    EXPECT_EQ(scanner->include_depth, 0) << c.source;
  }
  // Long names are kept whole.
  EXPECT_EQ(scan("{$I " + long_name + "}"), "ABORT");
  EXPECT_EQ(message_text(scan_f_cannot_open_include_file), "Cannot open include file \"" + long_name + "\"");
  EXPECT_EQ(scan("{$I %" + long_name + "}"), "STR: EOF");
  EXPECT_EQ(message_text(scan_w_include_environment_not_found),
            "Include environment \"" + upcase_ansistring(long_name) + "\" not found in environment");
}

}  // namespace
