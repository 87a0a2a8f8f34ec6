// Tests of the scanner: the token reader over small source files (number
// forms, character and string constants, operators, words by dialect),
// comments, line ends, buffers and the input stack, and the messages with
// their positions.
#include <gtest/gtest.h>

#include <string>

#include "driver/msgidx.h"
#include "scanner_fixture.h"

namespace qxc::testing_scanner {
namespace {

using ScannerTest = ScannerFixture;

// Used below for comments that do not nest, for `&` and `|` as illegal characters, and for `asm`,
// `otherwise` and `unit` as reserved words.
const tmodeswitches tp_modes{m_tp7, m_tp_procvar, m_duplicate_names};
// Added on top of the defaults, so `class`, `is` and `as` become reserved while `and` stays the
// operator that it is under the default switches.
const tmodeswitches objkzr_modes = default_settings.mode_switches +
                                   tmodeswitches{m_objkzr, m_class, m_objpas, m_result, m_out, m_except};
const tmodeswitches delphi_modes{m_delphi, m_class, m_objpas, m_result, m_except};
// The switches under which `|` and `&` are tokens of their own; with the default and tp sets the
// same characters end the read.
const tmodeswitches mac_modes{m_mac, m_cvar_support};

// A source and the dump it must give: tokens separated by blanks, the kind before a colon and the
// text after it. EOF closes a source read to its end, ABORT one given up by a fatal message.
struct TokenCase {
  const char* source;
  const char* tokens;
};

// ---------------------------------------------------------------------------
// Token forms.

TEST_F(ScannerTest, NumberForms) {
  // A digit that does not fit the base ends the number and starts the next one: `%1012` gives
  // `%101` and 2, `&178` gives `&17` and 8. A point belongs to the number only if a digit follows;
  // otherwise it opens the next token, `..`, `.` or the bracket spelled `.)`.
  const TokenCase cases[] = {
      {"1..10", "INT:1 .. INT:10 EOF"},
      {"1.5e-3", "REAL:1.5E-3 EOF"},
      {"2E+7 3e4", "REAL:2E+7 REAL:3E4 EOF"},
      {"2.)", "INT:2 ] EOF"},
      {"x := 1.foo", "ID:X := INT:1 . ID:FOO EOF"},
      {"a[1..2.5]", "ID:A [ INT:1 .. REAL:2.5 ] EOF"},
      {"1...", "INT:1 .. . EOF"},
      {"$FFa0 %1012 &178", "INT:$FFa0 INT:%101 INT:2 INT:&17 INT:8 EOF"},
      {"$ $x", "INT:$ INT:$ ID:X EOF"},
      {"&begin &17", "ID:BEGIN INT:&17 EOF"},
      {"007", "INT:007 EOF"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.source);
    open(c.source);
    EXPECT_EQ(dump(), c.tokens);
    // Each case reads with a scanner of its own, so nothing half read carries over. The pointer is
    // cleared so that after the last case it does not name a freed object.
    free_object(scanner);
    scanner = nullptr;
  }
  EXPECT_EQ(messages(), "");
}

TEST_F(ScannerTest, TheTokenAfterANumberHasItsOwnPosition) {
  open("1..20 3.)\n  4.x");
  // The point is already read when the number turns out to end before it, so the next token must
  // start at the column of the point: `3.)` gives 3 at column 7 and `]` at column 8. EOF carries
  // the position of the last character of the source.
  EXPECT_EQ(dump(true), "INT:1@1:1 ..@1:2 INT:20@1:4 INT:3@1:7 ]@1:8 INT:4@2:3 .@2:4 ID:X@2:5 EOF@2:5");
}

// After `1e` a digit or a sign must come; the blank there is fatal. The message names the blank
// but stands at column 6, where the number starts, not at the blank in column 8.
TEST_F(ScannerTest, AnExponentNeedsDigits) {
  open("x := 1e ;");
  EXPECT_EQ(dump(), "ID:X := ABORT");
  EXPECT_EQ(messages(), "2002@1:6");
  EXPECT_EQ(message_text(scan_f_illegal_character), "illegal character \"' '\" ($20)");
}

// A number is cut at 255 characters only with a message, once per number,
// also where the digits beyond the limit are those of the fraction or the
// exponent.
TEST_F(ScannerTest, OverlongNumbersAreCutWithAMessage) {
  const std::string digits255(255, '7');
  struct Case {
    std::string source;
    std::string kept;
  };
  // The limit counts the whole text, with base sign, point and exponent sign. In the fourth case
  // 250 digits plus `.25E+` make exactly 255, so the cut falls between the sign and the digits of
  // the exponent. The first case fills the limit exactly and must give no message.
  const Case cases[] = {
      {digits255, digits255},
      {" " + digits255 + "123", digits255},
      {" " + digits255 + ".5", digits255},
      {" " + std::string(250, '1') + ".25e+123", std::string(250, '1') + ".25E+"},
      {" $" + std::string(300, 'F'), "$" + std::string(254, 'F')},
  };
  int expected_errors = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 8));
    shown_messages.clear();
    open(c.source);
    ASSERT_TRUE(next());
    EXPECT_EQ(token_upper_text.str(), c.kept);
    // The sources to be cut start with a blank, which is why 1 is taken off the size and why the
    // message stands at column 2. For `.5` that is 258 - 1 = 257 characters against 255 kept, so a
    // message is expected.
    std::string expected = c.source.size() - 1 > c.kept.size() && c.source[0] == ' ' ? "2061@1:2" : "";
    EXPECT_EQ(messages(), expected);
    if (!expected.empty()) ++expected_errors;
    // EOF directly after the cut number shows that the digits beyond the limit were consumed and
    // not read as a second number.
    ASSERT_TRUE(next());
    EXPECT_EQ(current_token, _EOF);
    free_object(scanner);
    scanner = nullptr;
  }
  // Guards the test itself: if the rule above gave an empty expectation for a cut number, this
  // count would fall below 4. The next check shows that the messages count as errors and that the
  // count runs on over several scanners.
  EXPECT_EQ(expected_errors, 4);
  EXPECT_EQ(compiler_status.error_count, 4);
}

// Quoted parts, `#` codes and `^` letters that touch form one constant, and one wide part makes
// the whole constant wide. A `^` reads as a control character after `:=` or inside a constant, but
// as a dereference after an identifier, `)`, `]`, `nil` or another `^`.
TEST_F(ScannerTest, CharacterAndStringConstants) {
  // In these cases a code turns wide once more than three characters, base sign included, follow
  // the `#`: `#$41` is 8-bit, while `#&101` and `#0065` are wide, though all three mean 65. Values
  // above $FFFF become two units: $1F600 less $10000 is $F600, whose upper ten bits give $D83D and
  // lower ten $DE00.
  const TokenCase cases[] = {
      {"'a'#13#10'b'", "STR:a#13#10b EOF"},
      {"''", "STR: EOF"},
      {"''''", "CHAR:' EOF"},
      {"'it''s'", "STR:it's EOF"},
      {"#65 #$41 #%1000001 #&101 #&77", "CHAR:A CHAR:A WCHAR:$0041 WCHAR:$0041 CHAR:? EOF"},
      {"#0065 #$0041", "WCHAR:$0041 WCHAR:$0041 EOF"},
      {"#$1F600", "WSTR:$D83D$DE00 EOF"},
      {"#$20AC'a'", "WSTR:$20AC$0061 EOF"},
      {"'x'#$20AC#233", "WSTR:$0078$20AC$00E9 EOF"},
      {"#0000000651", "WCHAR:$0041 INT:1 EOF"},  // nine digits at most
      {"x := ^M", "ID:X := CHAR:#13 EOF"},
      {"x := ^[^m'a'", "ID:X := STR:#27#13a EOF"},
      {"x := 'ab'^G", "ID:X := STR:ab#7 EOF"},
      {"p^ := nil^", "ID:P ^ := NIL ^ EOF"},
      {"f()^ a[1]^^", "ID:F ( ) ^ ID:A [ INT:1 ] ^ ^ EOF"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.source);
    open(c.source);
    EXPECT_EQ(dump(), c.tokens);
    free_object(scanner);
    scanner = nullptr;
  }
  EXPECT_EQ(messages(), "");
}

// The character goes into the token text as written, not in upper case: 'q' stays q. A `#` code
// arrives there as its character, so 66 gives B.
TEST_F(ScannerTest, ACharacterConstantIsAlsoTheTokenText) {
  open("'q' #66");
  ASSERT_TRUE(next());
  EXPECT_EQ(current_token, _CCHAR);
  EXPECT_EQ(token_upper_text.str(), "q");
  ASSERT_TRUE(next());
  EXPECT_EQ(token_upper_text.str(), "B");
}

TEST_F(ScannerTest, WideCharactersFollowTheSourceCodePage) {
  // Under 1252 the byte $80 is the euro sign, also in a constant made wide
  // before or after it.
  current_settings.source_code_page = 1252;
  // Bytes are converted through the code page only when the constant becomes wide, whichever part
  // comes first. The quoted byte on its own stays the 8-bit character 128.
  open("#128#$0041 #$0041#128 '\x80'");
  EXPECT_EQ(dump(), "WSTR:$20AC$0041 WSTR:$0041$20AC CHAR:#128 EOF");
}

// These errors are not fatal: the bad code adds nothing, what came before it is kept, and reading
// goes on with the next token. The message stands at the start of the constant, so `'a'#%` is
// reported at column 3 and not at the `#`.
TEST_F(ScannerTest, IllegalCharacterConstants) {
  const TokenCase cases[] = {
      {"x #;", "ID:X STR: ; EOF"},
      {"x #$;", "ID:X STR: ; EOF"},
      {"x #$1100000", "ID:X STR: EOF"},
      {"x 'a'#%;", "ID:X CHAR:a ; EOF"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.source);
    shown_messages.clear();
    open(c.source);
    EXPECT_EQ(dump(), c.tokens);
    EXPECT_EQ(messages(), "2011@1:3");
    free_object(scanner);
    scanner = nullptr;
  }
}

TEST_F(ScannerTest, Utf8QuotedParts) {
  current_settings.source_code_page = cp_utf8;
  // The bytes $C3 $84 give 3 * 64 + 4 = $C4, one wide character. Other parts of the constant then
  // widen too, before or after it, while a text of plain ASCII stays an 8-bit string even in
  // UTF-8.
  const TokenCase cases[] = {
      {"'\xC3\x84'", "WCHAR:$00C4 EOF"},
      {"'a\xE2\x82\xAC'", "WSTR:$0061$20AC EOF"},
      {"'\xF0\x9F\x98\x80'", "WSTR:$D83D$DE00 EOF"},
      {"#200'\xC3\x84'", "WSTR:$00C8$00C4 EOF"},
      {"'\xC3\x84'#200", "WSTR:$00C4$00C8 EOF"},
      {"'abc'", "STR:abc EOF"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.source);
    open(c.source);
    EXPECT_EQ(dump(), c.tokens);
    free_object(scanner);
    scanner = nullptr;
  }
  EXPECT_EQ(messages(), "");

  // Under another code page the same bytes are 8-bit characters.
  current_settings.source_code_page = cp_latin1;
  // The result has two characters here, one per byte, so the code page must be set before the
  // constant is read.
  open("'\xC3\x84'");
  EXPECT_EQ(dump(), "STR:#195#132 EOF");
}

TEST_F(ScannerTest, MalformedUtf8) {
  current_settings.source_code_page = cp_utf8;
  struct Case {
    const char* source;
    const char* tokens;
    const char* messages;
  };
  // The payload bits are put together whatever the byte is: $C3 gives 3 and `x` ($78) gives $38,
  // so 3 * 64 + $38 = $F8. A cut sequence yields what it has so far: $C3 alone gives 3, and $E2
  // $82 gives 2 * 64 + 2 = $82. In the last case the line end then ends the read with a second
  // message.
  const Case cases[] = {
      // A byte that does not continue the sequence is used all the same.
      {"x '\xC3x'", "ID:X WCHAR:$00F8 EOF", "2070@1:3"},
      // A lone continuation byte is dropped.
      {"x 'a\x84'", "ID:X WCHAR:$0061 EOF", "2070@1:3"},
      // Four bytes for a value below 65,536: kept as one unit.
      {"x '\xF0\x80\x81\x81'", "ID:X WCHAR:$0041 EOF", "2070@1:3"},
      // A cut sequence does not swallow the closing quote or the line end.
      {"x '\xC3' y", "ID:X WCHAR:$0003 ID:Y EOF", "2070@1:3"},
      {"x '\xE2\x82'\ny", "ID:X WCHAR:$0082 ID:Y EOF", "2070@1:3"},
      {"x '\xC3\ny'", "ID:X ABORT", "2070@1:3 2001@1:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    shown_messages.clear();
    open(c.source);
    EXPECT_EQ(dump(), c.tokens);
    EXPECT_EQ(messages(), c.messages);
    free_object(scanner);
    scanner = nullptr;
  }
}

// A line end and the end of the input inside a constant have different messages. Both are fatal,
// and both are placed at the opening quote in column 6, not where the text broke off.
TEST_F(ScannerTest, StringsEndingBadly) {
  open("x := 'abc\n';");
  EXPECT_EQ(dump(), "ID:X := ABORT");
  EXPECT_EQ(messages(), "2001@1:6");
  free_object(scanner);
  shown_messages.clear();
  open("x := 'abc");
  EXPECT_EQ(dump(), "ID:X := ABORT");
  EXPECT_EQ(messages(), "2000@1:6");
}

TEST_F(ScannerTest, OperatorsAndPunctuation) {
  // `(.` and `.)` come out as square brackets, `<<` and `>>` as `shl` and `shr`. `+=` and its kin
  // are two tokens here; the next test makes them one by including cs_support_c_operators.
  const TokenCase cases[] = {
      {"+ - * / = < > <= >= <> >< ** := : ; , @ [ ] ( )", "+ - * / = < > <= >= <> >< ** := : ; , @ [ ] ( ) EOF"},
      {"a.b .. ... (. .) << >>", "ID:A . ID:B .. ... [ ] shl shr EOF"},
      {"a+=1-=2*=3/=4", "ID:A + = INT:1 - = INT:2 * = INT:3 / = INT:4 EOF"},
      {"a<b>c", "ID:A < ID:B > ID:C EOF"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.source);
    open(c.source);
    EXPECT_EQ(dump(), c.tokens);
    free_object(scanner);
    scanner = nullptr;
  }
}

TEST_F(ScannerTest, OperatorsThatDependOnSwitchesAndContext) {
  struct Case {
    const char* source;
    tmodeswitches modes;
    bool c_operators;
    tblock_type block;
    const char* tokens;
  };
  const tmodeswitches kzr = default_settings.mode_switches;
  // In type and variable type blocks `<` and `>` are taken as generic brackets, so `<=` splits
  // into `<gen` and `=`; in a body `<` stays a comparison. In a type block `^Integer` is a pointer
  // sign and a name, not the control character `^I`. Under the delphi set `%11` is refused, yet
  // `&7` is still octal.
  const Case cases[] = {
      {"a+=1-=2*=3/=4", kzr, true, bt_general, "ID:A += INT:1 -= INT:2 *= INT:3 /= INT:4 EOF"},
      {"TList<Integer>", kzr, false, bt_type, "ID:TLIST <gen ID:INTEGER >gen EOF"},
      {"a<=b>=c", kzr, false, bt_var_type, "ID:A <gen = ID:B >gen = ID:C EOF"},
      {"a<b", kzr, false, bt_body, "ID:A < ID:B EOF"},
      {"^Integer", kzr, false, bt_type, "^ ID:INTEGER EOF"},
      {"a | b & c", mac_modes, false, bt_general, "ID:A | ID:B & ID:C EOF"},
      {"%11 &7", delphi_modes, false, bt_general, "ABORT"},
      {"&7 &x", delphi_modes, false, bt_general, "INT:&7 ID:X EOF"},
      {"a | b", kzr, false, bt_general, "ID:A ABORT"},
      {"a & b", tp_modes, false, bt_general, "ID:A ABORT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    current_settings.mode_switches = c.modes;
    // current_settings outlives the scanner, so the switch has to be taken out as well as put in;
    // otherwise the C operators of the first case would stay on for the later ones.
    if (c.c_operators)
      current_settings.module_switches.include(cs_support_c_operators);
    else
      current_settings.module_switches.exclude(cs_support_c_operators);
    open(c.source);
    block_type = c.block;  // the parser keeps it up to date
    EXPECT_EQ(dump(), c.tokens);
    free_object(scanner);
    scanner = nullptr;
  }
}

TEST_F(ScannerTest, IllegalCharacters) {
  struct Case {
    const char* source;
    const char* shown;
    const char* messages;
  };
  // Characters that can be shown appear in quotes, control characters as `#` and their number, and
  // the code follows in hexadecimal: byte 7 gives `#7` and $07. A `}` is illegal because no
  // comment is open there.
  const Case cases[] = {
      {"a ~", "illegal character \"'~'\" ($7E)", "2002@1:3"},
      {"a\n \x07", "illegal character \"#7\" ($07)", "2002@2:2"},
      {"a }", "illegal character \"'}'\" ($7D)", "2002@1:3"},
      {"\xE4", "illegal character \"'\xE4'\" ($E4)", "2002@1:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    shown_messages.clear();
    open(c.source);
    // Only the message matters here, so the dump is called just to drive the reader to the illegal
    // character.
    dump();
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(message_text(scan_f_illegal_character), c.shown);
    free_object(scanner);
    scanner = nullptr;
  }
}

TEST_F(ScannerTest, AnAmpersandWithoutAWordOrDigits) {
  // An `&` needs a word or an octal digit directly after it. The message says what was found
  // instead, so the `;` must already be known when the position of the `&`, column 3, is reported.
  open("x &;");
  EXPECT_EQ(dump(), "ID:X ABORT");
  EXPECT_EQ(messages(), "2003@1:3");
  EXPECT_EQ(message_text(scan_f_syntax_error_expected_but), "Syntax error, \"identifier\" expected but \";\" found");
}

// ---------------------------------------------------------------------------
// Words and identifiers.

TEST_F(ScannerTest, WordsAreReservedByDialect) {
  struct Case {
    const char* source;
    tmodeswitches modes;
    const char* tokens;
  };
  // The same spelling is a reserved word or a plain identifier depending on the switches:
  // `operator` and `try` swap roles between the default and the delphi set. An `&` in front makes
  // a name of a word even where it is reserved, as `&class` shows.
  const Case cases[] = {
      {"class and Enumerator", default_settings.mode_switches, "ID:CLASS and ID:ENUMERATOR EOF"},
      {"class and Enumerator", objkzr_modes, "CLASS and ID:ENUMERATOR EOF"},
      {"asm otherwise unit", tmodeswitches{m_iso}, "ID:ASM ID:OTHERWISE ID:UNIT EOF"},
      {"asm otherwise unit", tp_modes, "ASM OTHERWISE UNIT EOF"},
      {"operator try", default_settings.mode_switches, "OPERATOR ID:TRY EOF"},
      {"operator try", delphi_modes, "ID:OPERATOR TRY EOF"},
      {"x is y as z", objkzr_modes, "ID:X is ID:Y as ID:Z EOF"},
      {"_and &class", objkzr_modes, "ID:_AND ID:CLASS EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    current_settings.mode_switches = c.modes;
    open(c.source);
    EXPECT_EQ(dump(), c.tokens);
    free_object(scanner);
    scanner = nullptr;
  }
}

TEST_F(ScannerTest, TheWordOfAnIdentifierIsKeptReservedOrNot) {
  struct Expected {
    ttoken token;
    ttoken id_token;
    const char* original;
  };
  // current_id_token keeps the word that the spelling matches even where the dialect leaves it an
  // identifier, so `Class` gives _ID with _CLASS. The match takes the whole name, so one letter
  // more gives plain _ID. The `&` removes the word as well: `&Begin` is _ID in both.
  open("Class aNd enumerator Foo greaterthanorequal greaterthanorequalx _class &Begin 12");
  const Expected expected[] = {
      {_ID, _CLASS, "Class"},
      {_OP_AND, _AND, "aNd"},
      {_ID, _ENUMERATOR, "enumerator"},
      {_ID, _ID, "Foo"},
      {_ID, _GREATERTHANOREQUAL, "greaterthanorequal"},
      {_ID, _ID, "greaterthanorequalx"},
      {_ID, _ID, "_class"},
      {_ID, _ID, "Begin"},
  };
  for (const Expected& e : expected) {
    ASSERT_TRUE(next());
    EXPECT_EQ(current_token, e.token) << e.original;
    EXPECT_EQ(current_id_token, e.id_token) << e.original;
    EXPECT_EQ(token_original_text.str(), e.original);
  }
  ASSERT_TRUE(next());
  EXPECT_EQ(current_token, _INTCONST);
  // A token that is no word must reset current_id_token, or the word of an earlier identifier
  // would still be seen.
  EXPECT_EQ(current_id_token, _NOID);
  // previous_token already holds the token just read, not the one before it, which was _ID.
  EXPECT_EQ(scanner->previous_token, _INTCONST);
}

TEST_F(ScannerTest, OverlongIdentifiersAreCutWithAMessage) {
  std::string name = "a" + std::string(299, 'b');
  open("x " + name + " y");
  // The name has 300 characters; `A` and 254 times `B` are kept. The rest is consumed, since `y`
  // follows as the next token.
  EXPECT_EQ(dump(), "ID:X ID:A" + std::string(254, 'B') + " ID:Y EOF");
  EXPECT_EQ(messages(), "2061@1:3");
  // The text is now that of `y`, so its length of 1 shows that nothing of the cut name is left
  // behind.
  EXPECT_EQ(token_original_text.length(), 1);
}

// ---------------------------------------------------------------------------
// Comments.

TEST_F(ScannerTest, CommentsAreSkipped) {
  // The opening `(*` takes its star with it, so `(*)` does not close itself. Inside a comment the
  // same three characters do end it, because `*)` is seen before a nested `(*`. One comment style
  // does not open inside another: `{ (* }` ends at the brace.
  const TokenCase cases[] = {
      {"{ x } y", "ID:Y EOF"},
      {"(* x *) y", "ID:Y EOF"},
      {"// x\ny", "ID:Y EOF"},
      {"a{}b(**)c//\nd", "ID:A ID:B ID:C ID:D EOF"},
      {"(* a (*) b", "ID:B EOF"},
      {"(*) a *) b", "ID:B EOF"},
      {"(* a ** b **) c", "ID:C EOF"},
      {"{ (* } a", "ID:A EOF"},
      {"(* { *) a", "ID:A EOF"},
      {"a // { b\nc", "ID:A ID:C EOF"},
      {"a(.(*x*).)", "ID:A [ ] EOF"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.source);
    open(c.source);
    EXPECT_EQ(dump(), c.tokens);
    free_object(scanner);
    scanner = nullptr;
  }
  EXPECT_EQ(messages(), "");
}

TEST_F(ScannerTest, AnyNumberOfCommentsInARow) {
  auto repeat = [](const std::string& part, int n) {
    std::string out;
    out.reserve(part.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += part;
    return out;
  };
  struct Case {
    std::string source;
    const char* tokens;
  } cases[] = {
      {"a\n" + repeat("//\n", 150000) + "b", "ID:A@1:1 ID:B@150002:1 EOF@150002:1"},
      {"a\n" + repeat("(* *) \n", 200000) + "b", "ID:A@1:1 ID:B@200002:1 EOF@200002:1"},
      {"a" + repeat("(**)//\n{}", 100000) + "b", "ID:A@1:1 ID:B@100001:3 EOF@100001:3"},
  };
  for (const Case& c : cases) {
    open(c.source);
    EXPECT_EQ(dump(true), c.tokens);
    free_object(scanner);
    scanner = nullptr;
  }
  EXPECT_EQ(messages(), "");
}

TEST_F(ScannerTest, NestedCommentsFollowTheMode) {
  struct Case {
    const char* source;
    bool nested;
    const char* tokens;
    const char* messages;
  };
  // When nesting is on, each inner opening gives a message: a `{` at the brace itself, column 5, a
  // `(*` at the character after it, column 8. When it is off, the first closing sign ends the
  // comment and the rest is read as source: the second `}` is then illegal, while `*` and `)` pass
  // as tokens.
  const Case cases[] = {
      {"{ a { b } c } d", true, "ID:D EOF", "2005@1:5"},
      {"{ a { b } c } d", false, "ID:C ABORT", "2002@1:13"},
      {"(* a (* b *) c *) d", true, "ID:D EOF", "2005@1:8"},
      {"(* a (* b *) c *) d", false, "ID:C * ) ID:D EOF", ""},
      {"{{{x}}} y", true, "ID:Y EOF", "2005@1:2 2005@1:3"},
      {"(*\n(*\n*)\n*) y", true, "ID:Y EOF", "2005@2:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    shown_messages.clear();
    current_settings.mode_switches = c.nested ? default_settings.mode_switches : tp_modes;
    open(c.source);
    EXPECT_EQ(dump(), c.tokens);
    EXPECT_EQ(messages(), c.messages);
    free_object(scanner);
    scanner = nullptr;
  }
}

TEST_F(ScannerTest, ADollarAfterTwoSlashesIsNoDirective) {
  // The text after the slashes is skipped up to the line end like other comments, and the message
  // at column 3, where the slashes stand, tells that the dollar has no effect.
  open("a\n  //$mode delphi\nb");
  EXPECT_EQ(dump(true), "ID:A@1:1 ID:B@3:1 EOF@3:1");
  EXPECT_EQ(messages(), "2031@2:3");
}

TEST_F(ScannerTest, EndOfFileInsideAComment) {
  for (const char* source : {"a { b", "a (* b\n", "a (* b *", "a { { } "}) {
    SCOPED_TRACE(source);
    shown_messages.clear();
    open(source);
    EXPECT_EQ(dump(), "ID:A ABORT");
    ASSERT_FALSE(shown_messages.empty());
    // The last message is compared because nested openings, as in the fourth source, give messages
    // of their own before the fatal one.
    EXPECT_EQ(shown_messages.back().number, scan_f_unexpected_end_file);
    free_object(scanner);
    scanner = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Lines, buffers and positions.

TEST_F(ScannerTest, TheThreeLineEndStylesCountAlike) {
  // Two different line end characters in a row make one line end, two equal ones make two:
  // `\r\n\r\n` and `\r\r` both move on by two lines.
  const char* sources[] = {"a\r\nbb\r\n\r\n c", "a\n\rbb\n\r\n\r c", "a\rbb\r\r c", "a\nbb\n\n c"};
  for (const char* source : sources) {
    SCOPED_TRACE(shown_bytes(source));
    // The count runs on from scanner to scanner, so it is reset per source. Three line ends give
    // 3; the last line, which has none, is not counted.
    compiler_status.compiled_lines = 0;
    open(source);
    EXPECT_EQ(dump(true), "ID:A@1:1 ID:BB@2:1 ID:C@4:2 EOF@4:2");
    EXPECT_EQ(compiler_status.compiled_lines, 3);
    free_object(scanner);
    scanner = nullptr;
  }
}

TEST_F(ScannerTest, LinesAreCountedInsideComments) {
  open("{\r\n}(*\r*)//\n\n'x' #10 a");
  EXPECT_EQ(dump(true), "CHAR:x@5:1 CHAR:#10@5:5 ID:A@5:9 EOF@5:9");
}

TEST_F(ScannerTest, ALineEndPairAcrossTwoBuffersCountsOnce) {
  // The number of source characters that one filling of the buffer holds. With `a` and buffer - 2
  // blanks in front, the `\r` is the last character of the first filling and its partner the first
  // of the next.
  constexpr std::size_t buffer = input_buffer_capacity - 1;
  std::string source = "a" + std::string(buffer - 2, ' ') + "\r\nb";
  ASSERT_EQ(source[buffer - 1], '\r');
  open(source);
  EXPECT_EQ(dump(true), "ID:A@1:1 ID:B@2:1 EOF@2:1");

  free_object(scanner);
  source = "a" + std::string(buffer - 2, ' ') + "\r\rb";
  open(source);
  EXPECT_EQ(dump(true), "ID:A@1:1 ID:B@3:1 EOF@3:1");
}

TEST_F(ScannerTest, TokensAcrossABufferEnd) {
  constexpr std::size_t buffer = input_buffer_capacity - 1;
  // The first buffer ends after `abc`, so the name must be put together from both. The zero byte
  // inside the constant becomes a blank, shown as `#32`, and still takes up a column.
  std::string source = std::string(buffer - 3, ' ') + "abcdef 'xy" + std::string(1, '\0') + "z' 12.5";
  open(source);
  EXPECT_EQ(dump(true), "ID:ABCDEF@1:32766 STR:xy#32z@1:32773 REAL:12.5@1:32780 EOF@1:32783");
}

TEST_F(ScannerTest, ANulByteInsideTheTextIsABlank) {
  // The length has to be given, as a string built from the bare literal would stop at the zero
  // byte. `b` in column 3 shows that the byte counts as a character.
  open(std::string("a\0b", 3));
  EXPECT_EQ(dump(true), "ID:A@1:1 ID:B@1:3 EOF@1:3");
}

TEST_F(ScannerTest, AUtf8SignatureSwitchesTheModuleToUtf8) {
  // Set beforehand so that the test can see it go: the signature replaces the system code page by
  // an explicit one. All this happens in opening the file, before a token is read, hence the
  // message position 0:0.
  current_settings.module_switches.include(cs_system_codepage);
  open("\xEF\xBB\xBFx '\xC3\x84'");
  EXPECT_EQ(current_settings.source_code_page, cp_utf8);
  EXPECT_TRUE(current_settings.module_switches.contains(cs_explicit_codepage));
  EXPECT_FALSE(current_settings.module_switches.contains(cs_system_codepage));
  EXPECT_EQ(messages(), "2071@0:0");
  // Columns count from the first character after the signature.
  EXPECT_EQ(dump(true), "ID:X@1:1 WCHAR:$00C4@1:3 EOF@1:6");
}

TEST_F(ScannerTest, LineStartsAreRecordedForAssemblerListings) {
  current_settings.global_switches.include(cs_asm_source);
  open("\xEF\xBB\xBFone\r\n  two\rthree");
  tinputfile* file = scanner->input_file;
  EXPECT_EQ(dump(), "ID:ONE ID:TWO ID:THREE EOF");
  EXPECT_EQ(file->line_text(1).str(), "one");
  EXPECT_EQ(file->line_text(2).str(), "  two");
  EXPECT_EQ(file->line_text(3).str(), "three");
}

// Whether a signature in an included file is accepted depends on the module: it may switch the
// code page in the header, is fatal after the header under another code page, and is harmless when
// the module is in UTF-8 already. The literals are split because `c` is a hexadecimal digit and
// would be drawn into the escape before it.
TEST_F(ScannerTest, AnIncludedFileWithAUtf8Signature) {
  use_module();
  open("a b");
  ASSERT_TRUE(next());
  // In the header of a module of another code page: switches it.
  push_include("inc1.inc", "\xEF\xBB\xBF" "c");
  EXPECT_EQ(current_settings.source_code_page, cp_utf8);
  EXPECT_EQ(dump(), "ID:C ID:B EOF");

  free_object(scanner);
  scanner = nullptr;
  shown_messages.clear();
  current_settings.source_code_page = cp_latin1;
  // Past the header the code page can no longer change, so the same signature now ends the
  // compilation.
  test_module->header_part = false;
  open("a b");
  ASSERT_TRUE(next());
  EXPECT_THROW(push_include("inc2.inc", "\xEF\xBB\xBF" "c"), ECompilerAbort);
  EXPECT_EQ(shown_messages.back().number, scan_f_not_possible_include_file);

  // A module already in UTF-8 may include such a file anywhere.
  free_object(scanner);
  scanner = nullptr;
  current_settings.source_code_page = cp_utf8;
  open("a b");
  ASSERT_TRUE(next());
  push_include("inc3.inc", "\xEF\xBB\xBF" "c");
  EXPECT_EQ(dump(), "ID:C ID:B EOF");
}

TEST_F(ScannerTest, PositionsAcrossAnIncludedFile) {
  use_module();
  open("a;\n  b");
  ASSERT_TRUE(next());
  EXPECT_EQ(position_text(current_token_position), "1/1:1");
  push_include("part.inc", "x\n y");
  EXPECT_EQ(scanner->include_depth, 1);
  EXPECT_EQ(current_source_file_name, "part.inc");
  // Positions now carry a file number before the slash. The `;` that followed `a` comes after the
  // included tokens with its old position 1/1:2, so the character pending at the push must be
  // kept. The message on going back still has the position in the included file.
  EXPECT_EQ(dump(true), "ID:X@2/1:1 ID:Y@2/2:2 ;@1/1:2 ID:B@1/2:3 EOF@1/2:3");
  EXPECT_EQ(scanner->include_depth, 0);
  EXPECT_EQ(current_source_file_name, "main.pp");
  EXPECT_EQ(messages(), "2043@2/2:2");
  EXPECT_EQ(message_text(scan_ul_back_in_file), "Back in main.pp");
}

TEST_F(ScannerTest, MacroTextsReadAsIfWrittenWhereTheyWereDefined) {
  use_module();
  open("a;b");
  ASSERT_TRUE(next());
  // The 7 comes back as the line of the tokens, while columns count within the macro text: `c` is
  // at 7:1 and `d` at 7:3.
  scanner->push_macro_text("M", "c d", 3, 7, 1);
  ASSERT_TRUE(next());
  EXPECT_EQ(current_token_dump() + "@" + position_text(current_token_position), "ID:C@1/7:1");
  // A macro text inside a macro text, and the character after each read
  // again where it ends.
  scanner->push_macro_text("N", "(e)", 3, 9, 1);
  // N was pushed after `c` had been read, so its text comes first, then the rest of M, then the
  // `;` of the file. Each text keeps its own line, 9 or 7.
  EXPECT_EQ(dump(true), "(@1/9:1 ID:E@1/9:2 )@1/9:3 ID:D@1/7:3 ;@1/1:2 ID:B@1/1:3 EOF@1/1:3");
  EXPECT_EQ(scanner->include_depth, 0);
}

TEST_F(ScannerTest, AMemoryHeldFirstFile) {
  scanner = create<tscannerfile>(std::string("snippet"), true);
  // The text has to be in the input file before open_first_file, which then reads it instead of
  // opening a file called `snippet`.
  scanner->input_file->load_from_text("x:=y;", 5);
  scanner->open_first_file();
  EXPECT_EQ(dump(true), "ID:X@1:1 :=@1:2 ID:Y@1:4 ;@1:5 EOF@1:5");
}

// Creating the scanner does not yet touch the file; the failure comes from open_first_file, as a
// fatal message with the full path.
TEST_F(ScannerTest, AFirstFileThatCannotBeOpened) {
  scanner = create<tscannerfile>(std::string("/nonexistent/dir/none.pp"));
  EXPECT_THROW(scanner->open_first_file(), ECompilerAbort);
  EXPECT_EQ(message_text(scan_f_cannot_open_file), "Cannot open file \"/nonexistent/dir/none.pp\"");
}

TEST_F(ScannerTest, SavedTokenPositionsComeBack) {
  open("a\n  b");
  ASSERT_TRUE(next());
  scanner->save_token_position();
  ASSERT_TRUE(next());
  EXPECT_EQ(position_text(current_file_position), "2:3");
  // Both positions come back, that of the token and that of the file, so messages given afterwards
  // point to `a` again.
  scanner->restore_token_position();
  EXPECT_EQ(position_text(current_token_position), "1:1");
  EXPECT_EQ(position_text(current_file_position), "1:1");
}

// ---------------------------------------------------------------------------
// The lower-level readers of the directives.

TEST_F(ScannerTest, ReadersForDirectiveArguments) {
  // These readers work on current_char directly, so the blanks between the arguments are skipped
  // by hand. They stop at the first character that does not fit: `12x` gives 12 and leaves the
  // `x`.
  open("Name_1 123 $1F %101 &17 12x 'it''s' $ 99999999999 -");
  EXPECT_EQ(scanner->read_identifier().str(), "NAME_1");
  EXPECT_EQ(token_original_text.str(), "Name_1");
  struct Number {
    std::int32_t value;
    bool ok;
  };
  const Number numbers[] = {{123, true}, {31, true}, {5, true}, {15, true}, {12, true}};
  for (const Number& n : numbers) {
    scanner->skip_spaces();
    // Starts as a failure, so that a reader which left it alone on success would be noticed.
    std::int32_t error = -1;
    EXPECT_EQ(scanner->read_number_value(error), n.value);
    EXPECT_EQ(error == 0, n.ok);
  }
  EXPECT_EQ(current_char, 'x');
  scanner->read_char();
  scanner->skip_spaces();
  EXPECT_EQ(scanner->read_quoted_text().str(), "it's");
  scanner->skip_spaces();
  std::int32_t error = 0;
  scanner->read_number_value(error);
  EXPECT_NE(error, 0);  // "$" alone
  scanner->skip_spaces();
  scanner->read_number_value(error);
  EXPECT_NE(error, 0);  // beyond 32 bits
  scanner->skip_spaces();
  // On a character that starts neither a name nor a quoted text, both readers return an empty text
  // and consume nothing; the `-` is still current. Reporting is left to the caller, hence no
  // messages.
  EXPECT_EQ(scanner->read_identifier().str(), "");
  EXPECT_EQ(scanner->read_quoted_text().str(), "");
  EXPECT_EQ(current_char, '-');
  EXPECT_EQ(messages(), "");
}

TEST_F(ScannerTest, QuotedDirectiveTextsAreLimited) {
  open("'" + std::string(300, 'q') + "' x");
  // The 45 characters beyond the limit are dropped with one message but still read, so the reader
  // stands behind the closing quote and not inside the text.
  EXPECT_EQ(scanner->read_quoted_text().str(), std::string(255, 'q'));
  EXPECT_EQ(current_char, ' ');
  EXPECT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, scan_e_constant_strings_cannot_longer);

  free_object(scanner);
  shown_messages.clear();
  open("'abc\n'");
  EXPECT_THROW(scanner->read_quoted_text(), ECompilerAbort);
  EXPECT_EQ(shown_messages.back().number, scan_f_string_exceeds_line);
}

TEST_F(ScannerTest, AssemblerReadersStopAtTheEndOfTheInput) {
  open("ab");
  // Opening has already read the first character; next_asm_char moves on before it returns, so the
  // first call gives `b`. At the end of the input it aborts, so a loop that waits for some
  // character cannot run on forever.
  EXPECT_EQ(current_char, 'a');
  EXPECT_EQ(scanner->next_asm_char(), 'b');
  EXPECT_THROW(scanner->next_asm_char(), ECompilerAbort);
  EXPECT_EQ(shown_messages.back().number, scan_f_unexpected_end_file);
}

TEST_F(ScannerTest, TheEndOfTheInputStays) {
  open("a");
  EXPECT_EQ(dump(), "ID:A EOF");
  // Reading on at the end is allowed and gives _EOF again, so a caller that asks once too often
  // gets no stale token. Skipping blanks there must return as well.
  ASSERT_TRUE(next());
  EXPECT_EQ(current_token, _EOF);
  scanner->skip_spaces();
  EXPECT_TRUE(scanner->input_exhausted());
}

}  // namespace
}  // namespace qxc::testing_scanner
