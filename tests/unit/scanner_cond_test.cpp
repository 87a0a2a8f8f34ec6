// Tests of the scanner's directive dispatch and conditional compilation,
// driven over small source files: kept and skipped regions, block errors,
// open blocks at the end of the input, switch lists, unknown directives,
// registered handlers and their argument readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/finput.h"
#include "driver/msgidx.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner_fixture.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_scanner;

namespace {

// Handlers of directives that the tests register.
int count_runs = 0;
// Reads nothing from the directive's comment, so a run shows that the directive was dispatched,
// whatever follows its name.
void directive_count() { ++count_runs; }

// Holds the text of the latest run: a second directive in the same source overwrites the first
// one's text.
std::string last_comment_text;
void directive_text() { last_comment_text = active_scanner->read_comment_text().str(); }

// Grows by one character per reader call, so one source with several directives shows their
// results in order. A '\0' result is appended too and gives a string of length 1, not an empty
// one.
std::string states_read;
void directive_state() { states_read += active_scanner->read_switch_state(); }
// The lower-case 'd' cannot be mistaken for '+', '-' or '*', so a "d" in the result proves that
// the default was used.
void directive_state_or_default() { states_read += active_scanner->read_switch_state_or_default('d'); }
void directive_state_keyword() { states_read += active_scanner->read_switch_state_with_default_keyword(); }

// Runs small sources through a real scanner and collects identifiers and messages. A test normally
// calls scan(), which goes through reopen() and so through close_scanner(). Tests that look at
// single tokens or at the freeing itself call these steps directly. The handlers' globals are
// cleared here per test and not per scan, so a test that scans several sources clears them itself
// where they add up.
class ScannerCond : public ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    use_module();
    // Resetting before symtable_init() drops what an earlier test left in the global symbol
    // tables.
    reset_symtable_state();
    symtable_init();
    reset_localswitch_state();
    init_scanner();
    count_runs = 0;
    last_comment_text.clear();
    states_read.clear();
  }

  void TearDown() override {
    // The base part is taken down while the state made in SetUp() still exists; done_scanner() and
    // the resets follow.
    ScannerFixture::TearDown();
    done_scanner();
    reset_localswitch_state();
    reset_symtable_state();
  }

  // Clearing both pointers makes a second call harmless and keeps active_scanner from naming a
  // freed object. Freeing a scanner with open blocks can itself show messages, depending on the
  // module's state and on the blocks.
  void close_scanner() {
    if (scanner != nullptr) free_object(scanner);
    scanner = nullptr;
    active_scanner = nullptr;
  }

  // A new scanner on the text, with no macros defined.
  void reopen(const std::string& text) {
    // The old scanner goes before the symbol tables are rebuilt under it. The rebuild is what
    // keeps a {$DEFINE A} of one case from reaching the next. current_settings is left alone, so
    // modes and switches set by a test or by a source last until the test resets them.
    close_scanner();
    reset_symtable_state();
    symtable_init();
    open(text);
  }

  // The identifiers up to the end (by their upper-case text), the other
  // tokens by "#" and their number; the messages shown start afresh.
  std::vector<std::string> scan(const std::string& text) {
    // The messages are cleared after reopen(), because closing the previous scanner may add some.
    // The counts that follow then belong to this source alone.
    reopen(text);
    shown_messages.clear();
    std::vector<std::string> tokens;
    // _EOF ends the loop and is not listed. A fatal error leaves through ECompilerAbort instead;
    // no tokens are returned then, but the scanner and shown_messages stay for the test to
    // inspect.
    for (;;) {
      scanner->read_next_token();
      if (current_token == _EOF) break;
      tokens.push_back(current_token == _ID ? token_upper_text.str() : std::string("#").append(std::to_string(current_token)));
    }
    return tokens;
  }

  // Keeps the order in which the messages were shown, so a comparison with a list also checks
  // their sequence. No match gives an empty list.
  static std::vector<std::string> texts_of(std::int32_t number) {
    std::vector<std::string> found;
    for (const shown_message& m : shown_messages)
      if (m.number == number) found.push_back(m.text);
    return found;
  }
  static std::size_t count_of(std::int32_t number) { return texts_of(number).size(); }
};

using tokens = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Kept and skipped regions.

TEST_F(ScannerCond, RegionsAreKeptOrSkipped) {
  // The sources use lower-case words and the expected lists upper case, since scan() collects the
  // upper-case text. In the IFOPT R+ case the switch starts off, so b is kept; {$R+} then turns it
  // on and the second block keeps c.
  struct Case {
    const char* source;
    tokens expected;
  } cases[] = {
      {"{$IFDEF A}x{$ELSE}y{$ENDIF}", {"Y"}},
      {"{$DEFINE A}{$IFDEF A}x{$ELSE}y{$ENDIF}", {"X"}},
      {"{$IFNDEF A}x{$ELSE}y{$ENDIF}z", {"X", "Z"}},
      {"{$DEFINE A}{$UNDEF A}{$IFDEF A}x{$ENDIF}z", {"Z"}},
      // Inside a rejected block neither branch of an inner block is kept.
      {"{$IFDEF A}{$IFDEF B}x{$ELSE}y{$ENDIF}z{$ELSE}w{$ENDIF}", {"W"}},
      {"{$DEFINE A}{$IFDEF A}{$IFDEF B}x{$ELSE}y{$ENDIF}z{$ENDIF}", {"Y", "Z"}},
      // Exactly one branch of an if chain.
      {"{$IF FALSE}a{$ELSEIF TRUE}b{$ELSEIF TRUE}c{$ELSE}d{$ENDIF}", {"B"}},
      {"{$IF FALSE}a{$ELSEIF FALSE}b{$ELSE}d{$ENDIF}", {"D"}},
      {"{$IF TRUE}a{$ELSEIF TRUE}b{$ELSE}d{$ENDIF}", {"A"}},
      {"{$IF TRUE}a{$IFEND}b", {"A", "B"}},
      // Parenthesis comments, and the two kinds mixed.
      {"(*$IFDEF A*)x(*$ELSE*)y(*$ENDIF*)", {"Y"}},
      {"{$IFDEF A}x(*$ELSE*)y{$ENDIF}", {"Y"}},
      // In a parenthesis comment "*)" ends an expression, a "*" before
      // anything else multiplies.
      {"(*$IF 1=1*) a (*$ENDIF*) b", {"A", "B"}},
      {"(*$IF 1=2 *)a(*$ELSE*)b(*$ENDIF*)c", {"B", "C"}},
      {"(*$IF 2*3=6*)a(*$ELSE*)b(*$ENDIF*)", {"A"}},
      {"(*$IF FALSE*)a(*$ELSEIF 2 * 2 = 4*)b(*$ELSE*)c(*$ENDIF*)d", {"B", "D"}},
      {"(*$IF TRUE*)a(*$ELSEIF TRUE*)b(*$ENDIF*)", {"A"}},
      // What a skipped region holds is not seen: strings, line comments,
      // parenthesis comments, nested blocks, other and unknown directives.
      {"{$IFDEF A} {$UNKNOWN} 'it''s {$ENDIF}' // {$ENDIF}\n"
       "{$IFDEF B}{$ENDIF} (* {$ENDIF} *) { {$ENDIF} } {$R+} {$ENDIF}z",
       {"Z"}},
      // The rest of a directive's comment is read with it.
      {"{$IFDEF A extra text}x{$ELSE more}y{$ENDIF and more}z", {"Y", "Z"}},
      {"{$IFOPT R+}a{$ELSE}b{$ENDIF}{$R+}{$IFOPT R+}c{$ELSE}d{$ENDIF}", {"B", "C"}},
      {"{$IFOPT R ON}a{$ELSE}b{$ENDIF}", {"B"}},
  };
  for (const Case& c : cases) {
    // One case leaves range checking on through {$R+}. Without this reset the following {$IFOPT R
    // ON} case would keep a instead of b.
    current_settings = default_settings;
    EXPECT_EQ(scan(c.source), c.expected) << c.source;
    // The tokens alone would not reveal an error after which the scanner happened to keep the same
    // branch, so the four messages are checked as well.
    EXPECT_EQ(count_of(scan_w_illegal_compiler_directive), 0u) << c.source;
    EXPECT_EQ(count_of(scan_e_endif_without_if_n), 0u) << c.source;
    EXPECT_EQ(count_of(scan_e_evaluating_conditional_compiling_expression), 0u) << c.source;
    EXPECT_EQ(count_of(scan_e_compile_time_expression_wanted), 0u) << c.source;
  }
}

TEST_F(ScannerCond, AnExpressionEndsAtAParenthesisCommentEndAcrossBuffers) {
  constexpr std::size_t buffer = input_buffer_capacity - 1;
  std::string head = "(*$IF 1=1";
  // The head is 9 characters long and buffer - 10 spaces follow, which puts the "*" at index
  // buffer - 1 and the ")" at index buffer. To tell the comment end from a multiplication, the
  // scanner must look past the "*" into the next stretch of input.
  std::string source = head + std::string(buffer - head.size() - 1, ' ') + "*)a(*$ENDIF*)b";
  // Guards the arithmetic above: with the "*" elsewhere the test could pass without ever crossing
  // the boundary.
  ASSERT_EQ(source[buffer - 1], '*');
  EXPECT_EQ(scan(source), (tokens{"A", "B"}));
  EXPECT_EQ(count_of(scan_e_syntax_error_while_parsing), 0u);
  EXPECT_EQ(count_of(scan_e_compile_time_expression_wanted), 0u);
  EXPECT_EQ(count_of(scan_e_endif_without_if_n), 0u);
}

TEST_F(ScannerCond, ConditionsAreNotEvaluatedWhereTheyCannotMatter) {
  // An unknown word in a condition is a text, not a boolean: an error when
  // the condition is evaluated.
  scan("{$IF NOSUCHWORD}a{$ENDIF}");
  // This is the control for the cases below. Their zero counts mean "not evaluated" only because
  // the same word does raise the error here, hence ASSERT and not EXPECT.
  ASSERT_EQ(count_of(scan_e_compile_time_expression_wanted), 1u);

  struct Case {
    const char* source;
    tokens expected;
  } cases[] = {
      {"{$IF TRUE}a{$ELSEIF NOSUCHWORD}b{$ENDIF}", {"A"}},
      {"{$IF FALSE}a{$ELSEIF TRUE}b{$ELSEIF NOSUCHWORD}c{$ENDIF}", {"B"}},
      {"{$IFDEF A}{$IF NOSUCHWORD}a{$ELSEIF NOSUCHWORD}b{$ENDIF}{$ENDIF}z", {"Z"}},
  };
  // Three reasons to skip a condition are covered: the first branch was taken, a later branch was
  // taken, and the whole block lies in a rejected region.
  for (const Case& c : cases) {
    EXPECT_EQ(scan(c.source), c.expected) << c.source;
    EXPECT_EQ(count_of(scan_e_evaluating_conditional_compiling_expression), 0u) << c.source;
    EXPECT_EQ(count_of(scan_e_compile_time_expression_wanted), 0u) << c.source;
  }
}

TEST_F(ScannerCond, BlocksAreLoggedWithTheirShownText) {
  // A is undefined, so IFDEF is rejected and its ELSE accepted. ELSE and ENDIF are logged with the
  // text of the directive that opened the block, "A" or "I+". Just one region is skipped, the one
  // between IFDEF and ELSE.
  scan("{$IFDEF A}{$ELSE}{$ENDIF}{$IFOPT I+}{$ENDIF}");
  EXPECT_EQ(texts_of(scan_cl_ifdef_found), (tokens{"IFDEF A found, rejected"}));
  EXPECT_EQ(texts_of(scan_cl_else_found), (tokens{"ELSE A found, accepted"}));
  EXPECT_EQ(texts_of(scan_cl_ifopt_found), (tokens{"IFOPT I+ found, accepted"}));
  EXPECT_EQ(texts_of(scan_cl_endif_found), (tokens{"ENDIF A found", "ENDIF I+ found"}));
  EXPECT_EQ(count_of(scan_cl_skipping_until), 1u);
}

TEST_F(ScannerCond, SkippedLinesStillCount) {
  // A lone quote ends its string at the line break, which is counted.
  reopen("{$IFDEF A}\n'abc\nx 'y\n{$ENDIF}\n  z");
  scanner->read_next_token();
  EXPECT_EQ(token_upper_text.str(), "Z");
  EXPECT_EQ(current_token_position.line, 5);
  EXPECT_EQ(current_token_position.column, 3);
}

TEST_F(ScannerCond, MacDialectUsesItsOwnTable) {
  // reopen() does not touch the settings, so this mode holds for the scans up to the place where
  // the default modes are put back.
  current_settings.mode_switches = {m_mac};
  EXPECT_EQ(scan("{$IFC TRUE}a{$ELSEC}b{$ENDC}"), (tokens{"A"}));
  EXPECT_EQ(scan("{$IFC FALSE}a{$ELIFC TRUE}b{$ENDC}"), (tokens{"B"}));
  EXPECT_EQ(scan("(*$IFC 1 = 2*)a(*$ELIFC 2*2 = 4*)b(*$ELSEC*)c(*$ENDC*)d"), (tokens{"B", "D"}));
  EXPECT_EQ(count_of(scan_e_compile_time_expression_wanted), 0u);
  EXPECT_EQ(scan("{$IFDEF A}a{$ELSE}b{$ENDIF}"), (tokens{"B"}));
  // IFOPT belongs to the general table only.
  EXPECT_EQ(scan("{$IFOPT R+}a"), (tokens{"A"}));
  EXPECT_EQ(texts_of(scan_w_illegal_compiler_directive), (tokens{"Illegal compiler directive \"$IFOPT\""}));

  current_settings.mode_switches = default_settings.mode_switches;
  // Outside the Mac dialect $IFC and $ENDC are both unknown, which makes two warnings. No block is
  // opened, so a is kept regardless of the condition.
  EXPECT_EQ(scan("{$IFC TRUE}a{$ENDC}"), (tokens{"A"}));
  EXPECT_EQ(count_of(scan_w_illegal_compiler_directive), 2u);
}

// ---------------------------------------------------------------------------
// Errors.

TEST_F(ScannerCond, MisplacedBlockDirectives) {
  // A misplaced directive is reported and leaves the block as it was. In the first case the second
  // ELSE does not switch back, so y and z are both kept. In the second, ELSEIF cannot continue an
  // IFDEF, so the block stays rejected and y is skipped.
  struct Case {
    const char* source;
    tokens expected;
    std::size_t errors;  // 02021
  } cases[] = {
      {"{$IFDEF A}x{$ELSE}y{$ELSE}z{$ENDIF}w", {"Y", "Z", "W"}, 1},
      {"{$IFDEF A}x{$ELSEIF TRUE}y{$ENDIF}w", {"W"}, 1},
      {"{$IFDEF A}x{$ELSE}y{$ELSEIF TRUE}z{$ENDIF}w", {"Y", "Z", "W"}, 1},
      {"{$ENDIF}x", {"X"}, 1},
      {"{$ELSE}x", {"X"}, 1},
      {"{$ELSEIF TRUE}x", {"X"}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan(c.source), c.expected) << c.source;
    EXPECT_EQ(count_of(scan_e_endif_without_if_n), c.errors) << c.source;
  }
}

TEST_F(ScannerCond, ConditionsWithoutANameOrState) {
  // A missing name counts as not defined: IFDEF is then rejected and IFNDEF accepted. An IFOPT
  // that cannot be read is rejected. The block is opened in either case, so its ELSE and ENDIF
  // still match.
  struct Case {
    const char* source;
    tokens expected;
    std::int32_t message;
  } cases[] = {
      {"{$IFDEF}a{$ELSE}b{$ENDIF}", {"B"}, scan_e_evaluating_conditional_compiling_expression},
      {"{$IFNDEF}a{$ELSE}b{$ENDIF}", {"A"}, scan_e_evaluating_conditional_compiling_expression},
      {"{$IFOPT RANGE}a{$ELSE}b{$ENDIF}", {"B"}, scan_w_illegal_compiler_switch},
      {"{$IFOPT +}a{$ELSE}b{$ENDIF}", {"B"}, scan_w_illegal_compiler_switch},
      {"{$IFOPT R}a{$ELSE}b{$ENDIF}", {"B"}, scan_e_evaluating_conditional_compiling_expression},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan(c.source), c.expected) << c.source;
    EXPECT_EQ(count_of(c.message), 1u) << c.source;
  }
  scan("{$IFOPT RANGE}{$ENDIF}");
  EXPECT_EQ(texts_of(scan_w_illegal_compiler_switch), (tokens{"Illegal compiler switch \"RANGE\""}));
  // A switch without a state gives two messages: the evaluation error counted in the table above
  // and this one about the toggle.
  scan("{$IFOPT R}{$ENDIF}");
  EXPECT_EQ(count_of(scan_e_wrong_switch_toggle_use), 1u);
}

TEST_F(ScannerCond, OpenBlocksAtTheEndAreReportedInnermostFirst) {
  scan("{$IFDEF A}\n{$ELSE}\n\n  {$IFNDEF B}\nx");
  EXPECT_EQ(texts_of(scan_e_endif_expected_defined_line),
            (tokens{"$ENDIF expected for $IFNDEF B defined in main.pp line 4",
                    "$ENDIF expected for $ELSE A defined in main.pp line 2"}));
  EXPECT_EQ(scanner->conditional_stack, nullptr);
  // Each block was popped with its log line.
  EXPECT_EQ(texts_of(scan_cl_endif_found), (tokens{"ENDIF B found", "ENDIF A found"}));
}

TEST_F(ScannerCond, EndOfInputInsideASkippedRegionIsFatal) {
  struct Case {
    const char* source;
  } cases[] = {{"{$IFDEF A}\nx y"}, {"{$IFDEF A} 'open string"}, {"{$IFDEF A} { comment "}};
  for (const Case& c : cases) {
    // While skipping, the scanner looks for the directive that ends the region and has no token to
    // return, so the end of the input aborts. Neither an open string nor an open comment changes
    // that.
    EXPECT_THROW(scan(c.source), ECompilerAbort) << c.source;
    EXPECT_EQ(count_of(scan_e_endif_expected_defined_line), 1u) << c.source;
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was shown.
    // The fatal message must come last, after the open block has been reported.
    ASSERT_FALSE(shown_messages.empty()) << c.source;
    EXPECT_EQ(shown_messages.back().number, scan_f_unexpected_end_file) << c.source;
  }
}

TEST_F(ScannerCond, EndOfInputInsideACondition) {
  // The end of the input inside the condition reports the open blocks (and
  // frees them) before the directive ends fatally.
  struct Case {
    const char* source;
    // A block whose own condition is cut off counts too: "{$IFDEF A}{$ELSE}{$IF 1 +" has the ELSE
    // block and the unfinished IF open, which makes 2.
    std::size_t open_blocks;  // 02017
  } cases[] = {
      {"{$IF FALSE}a{$ELSEIF", 1},
      {"{$IF FALSE}a{$ELSEIF 1 =", 1},
      {"{$IFDEF A}{$ELSE}{$IF FALSE}a{$ELSEIF (1", 2},
      {"(*$IF FALSE*)a(*$ELSEIF 1 *", 1},
      {"{$IF", 1},
      {"{$IFDEF A}{$ELSE}{$IF 1 +", 2},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(scan(c.source), ECompilerAbort) << c.source;
    EXPECT_EQ(count_of(scan_e_endif_expected_defined_line), c.open_blocks) << c.source;
    // The scanner outlives the exception and is freed by the next reopen(). An empty stack means
    // that the blocks just reported are not met again then.
    EXPECT_EQ(scanner->conditional_stack, nullptr) << c.source;
    ASSERT_FALSE(shown_messages.empty()) << c.source;
    EXPECT_EQ(shown_messages.back().number, scan_f_unexpected_end_file) << c.source;
  }
}

TEST_F(ScannerCond, ScannerFreedAfterTheModuleCompiledReportsOpenBlocks) {
  reopen("{$IFDEF A}{$ELSE}x");
  scanner->read_next_token();
  // Drops what was logged while scanning, so the counts below come from freeing the scanner.
  shown_messages.clear();
  test_module->state = ms_compiled;
  close_scanner();
  EXPECT_EQ(count_of(scan_e_endif_expected_defined_line), 1u);

  reopen("{$IFDEF A}{$ELSE}x");
  scanner->read_next_token();
  shown_messages.clear();
  // With the module still in ms_compile the open block is popped with its log line but not
  // reported as an error.
  test_module->state = ms_compile;
  close_scanner();
  EXPECT_EQ(count_of(scan_e_endif_expected_defined_line), 0u);
  EXPECT_EQ(count_of(scan_cl_endif_found), 1u);
}

// A compilation that has reached its error limit frees its scanner while it
// ends: the blocks left open go without raising a second abort.
TEST_F(ScannerCond, ScannerFreedAtTheErrorLimitDropsItsOpenBlocks) {
  // A and B are undefined, so both blocks are accepted and still open when x is returned.
  reopen("{$IFNDEF A}{$IFNDEF B}x");
  scanner->read_next_token();
  // The status is global. It is saved whole and put back so that later tests do not start at the
  // error limit.
  TCompilerStatus saved = compiler_status;
  compiler_status.error_count = compiler_status.max_error_count;
  compiler_status.error_limit_reported = false;
  EXPECT_NO_THROW(close_scanner());
  compiler_status = saved;
}

// ---------------------------------------------------------------------------
// Switch lists and unknown directives.

TEST_F(ScannerCond, SwitchLists) {
  // With kzr_mode a switch after the comma may repeat the "$"; in the Delphi mode "$Q+" is refused
  // with a warning and overflow checking stays off. Without a comma, as in "{$R+ Q+}", the rest is
  // plain comment text and gives no warning, while a comma with nothing after it does.
  struct Case {
    const char* source;
    bool kzr_mode;
    bool range, overflow;
    std::size_t warnings;  // 02042
  } cases[] = {
      {"{$R+,Q+}x", true, true, true, 0},
      {"{$R+,$Q+}x", true, true, true, 0},
      {"{$R+,$Q+}x", false, true, false, 1},
      {"{$R+ Q+}x", true, true, false, 0},
      {"{$R+,}x", true, true, false, 1},
      {"(*$R+,Q+*)x", true, true, true, 0},
  };
  for (const Case& c : cases) {
    // The switches set by one case would otherwise still be on in the next and hide a switch that
    // was not handled.
    current_settings = default_settings;
    if (!c.kzr_mode) current_settings.mode_switches = {m_delphi};
    scan(c.source);
    EXPECT_EQ(current_settings.local_switches.contains(cs_check_range), c.range) << c.source;
    EXPECT_EQ(current_settings.local_switches.contains(cs_check_overflow), c.overflow) << c.source;
    EXPECT_EQ(count_of(scan_w_illegal_compiler_directive), c.warnings) << c.source;
  }
  // The last case ran with the default modes, so "$Q+" is accepted here and both switches are
  // logged.
  scan("{$R+,$Q+}x");
  EXPECT_EQ(texts_of(scan_cl_handling_switch), (tokens{"Handling switch \"$R+\"", "Handling switch \"$Q+\""}));
}

TEST_F(ScannerCond, UnknownDirectivesAreReportedOncePerScanner) {
  // $FOO stands here three times, with and without further text and in both comment kinds, yet is
  // reported once.
  EXPECT_EQ(scan("{$FOO}a{$FOO bar}b (*$FOO*) {$BAR}c"), (tokens{"A", "B", "C"}));
  EXPECT_EQ(texts_of(scan_w_illegal_compiler_directive),
            (tokens{"Illegal compiler directive \"$FOO\"", "Illegal compiler directive \"$BAR\""}));
  // The memory of reported names goes with the scanner: the new one reports $FOO again.
  scan("{$FOO}");
  EXPECT_EQ(count_of(scan_w_illegal_compiler_directive), 1u);
  // A "$" with no name after it is reported as an illegal switch, not as an illegal directive.
  EXPECT_EQ(scan("{$ }a"), (tokens{"A"}));
  EXPECT_EQ(texts_of(scan_w_illegal_compiler_switch), (tokens{"Illegal compiler switch \"$\""}));
}

// ---------------------------------------------------------------------------
// Registered handlers and their argument readers.

TEST_F(ScannerCond, RegisteredHandlersRunInTheirDialects) {
  register_directive("COUNTALL", directive_all, directive_count);
  register_directive("COUNTTURBO", directive_turbo, directive_count);
  register_directive("COUNTMAC", directive_mac, directive_count);
  // In the default modes the directives for all dialects and for Turbo run, which makes 2, and the
  // Mac one is unknown. The lower-case spelling shows that names match regardless of case.
  scan("{$COUNTALL}{$countturbo}{$COUNTMAC}x");
  EXPECT_EQ(count_runs, 2);
  EXPECT_EQ(texts_of(scan_w_illegal_compiler_directive), (tokens{"Illegal compiler directive \"$COUNTMAC\""}));
  current_settings.mode_switches = {m_mac};
  count_runs = 0;
  // In the Mac mode the pair changes: COUNTALL and COUNTMAC run and COUNTTURBO does not, so the
  // count is again 2.
  scan("{$COUNTALL}{$COUNTTURBO}{$COUNTMAC}x");
  EXPECT_EQ(count_runs, 2);
  // Not in a skipped region.
  current_settings.mode_switches = default_settings.mode_switches;
  count_runs = 0;
  scan("{$IFDEF A}{$COUNTALL}{$ENDIF}{$COUNTALL}");
  EXPECT_EQ(count_runs, 1);
}

TEST_F(ScannerCond, RestOfTheCommentAsText) {
  register_directive("TEXT", directive_all, directive_text);
  // Needed for the cases with inner braces: without it the first "}" would end the directive.
  current_settings.mode_switches.include(m_nested_comment);
  struct Case {
    const char* source;
    const char* text;
  } cases[] = {
      // Braces count levels and are left out; "*)" ends a parenthesis
      // comment, another "*" is kept.
      {"{$TEXT a{b}c}x", " abc"},
      {"(*$TEXT a**)x", " a*"},
      {"(*$TEXT a*b{c}*)x", " a*bc"},
      {"{$TEXT one\ntwo}x", " onetwo"},
  };
  // In "a**)" the first "*" is followed by another "*" and is kept, while the second is followed
  // by ")" and ends the comment, leaving " a*". The blank after the directive's name belongs to
  // the text; a line break does not.
  for (const Case& c : cases) {
    EXPECT_EQ(scan(c.source), (tokens{"X"})) << c.source;
    EXPECT_EQ(last_comment_text, c.text) << c.source;
  }
  // The line break inside was counted.
  reopen("{$TEXT one\ntwo}x");
  scanner->read_next_token();
  EXPECT_EQ(current_token_position.line, 2);
  // Without nested comments the first "}" closes the directive.
  current_settings.mode_switches.exclude(m_nested_comment);
  // The inner "{" is still left out of the text although it no longer opens a level, so the result
  // is " ab", and c and x are scanned as ordinary tokens.
  EXPECT_EQ(scan("{$TEXT a{b}c x"), (tokens{"C", "X"}));
  EXPECT_EQ(last_comment_text, " ab");
  // At most 255 characters are kept.
  scan("{$TEXT " + std::string(300, 'q') + "}");
  // The leading blank counts towards the limit: 1 + 254 makes 255, and the other 46 of the 300
  // letters are dropped.
  EXPECT_EQ(last_comment_text, " " + std::string(254, 'q'));
}

TEST_F(ScannerCond, SwitchStateReaders) {
  register_directive("STATE", directive_all, directive_state);
  register_directive("DSTATE", directive_all, directive_state_or_default);
  register_directive("KSTATE", directive_all, directive_state_keyword);
  // The readers answer '+' for on, '-' for off, '*' for the keyword DEFAULT and '\0' for a state
  // they cannot read. DEFAULT is thus an error for STATE but valid for KSTATE, which also reports
  // its errors under a different message number.
  struct Case {
    const char* source;
    const char* states;
    std::int32_t error;  // 0: none
  } cases[] = {
      {"{$STATE+}{$STATE-}{$STATE ON}{$STATE  OFF}", "+-+-", 0},
      {"{$STATE DEFAULT}", "\0", scan_e_wrong_switch_toggle_use},
      {"{$STATE X}", "\0", scan_e_wrong_switch_toggle_use},
      {"{$DSTATE}{$DSTATE  }(*$DSTATE*){$DSTATE+}{$DSTATE ON}", "ddd++", 0},
      {"{$DSTATE ?}", "\0", scan_e_wrong_switch_toggle_use},
      {"{$KSTATE+}{$KSTATE*}{$KSTATE DEFAULT}{$KSTATE OFF}", "+**-", 0},
      {"{$KSTATE MAYBE}", "\0", scan_e_wrong_switch_toggle_use_off},
  };
  for (const Case& c : cases) {
    // The handlers append, so the states of the previous case must go first.
    states_read.clear();
    scan(c.source);
    // A C string ends at its first '\0', so converting "\0" directly would give an empty string.
    // The failure cases need a string holding one NUL character, which is built by length instead.
    std::string expected = c.states[0] == '\0' ? std::string(1, '\0') : std::string(c.states);
    EXPECT_EQ(states_read, expected) << c.source;
    if (c.error != 0) {
      EXPECT_EQ(count_of(c.error), 1u) << c.source;
    }
  }
}

}  // namespace
