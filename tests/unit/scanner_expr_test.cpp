// Tests of the compile-time expressions of $IF, $ELSEIF and $IFC: operator
// levels, numbers, texts, reals and sets, macros substituted into the
// expression, the built-in functions, and the messages at their positions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/msgidx.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_scanner;

namespace {

struct macro_def {
  std::string name;
  std::string value;  // "-" for a macro without a value
  bool compile_time_variable = false;
};

class ScannerExpr : public ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    use_module();
    reset_symtable_state();
    symtable_init();
    reset_localswitch_state();
    init_scanner();
    create_keyword_index();
  }

  void TearDown() override {
    free_and_nil(symtable_stack);
    TSymtable::release(program_table);
    program_table = nullptr;
    current_settings.mode_switches = default_settings.mode_switches;
    ScannerFixture::TearDown();
    done_scanner();
    reset_localswitch_state();
    reset_symtable_state();
  }

  // The identifiers read from the text (upper case), with the macros defined
  // first; the messages start afresh.
  std::string scan(const std::string& text, const std::vector<macro_def>& macros = {}) {
    if (scanner != nullptr) free_object(scanner);
    scanner = nullptr;
    active_scanner = nullptr;
    free_and_nil(symtable_stack);
    reset_symtable_state();
    symtable_init();
    if (program_table != nullptr) {
      symtable_stack = create<TSymtablestack>();
      if (unit_table != nullptr) symtable_stack->push_table(unit_table);
      symtable_stack->push_table(program_table);
    }
    open(text);
    for (const macro_def& m : macros) {
      if (m.value == "-")
        define_predefined_macro(m.name);
      else
        set_predefined_macro(m.name, m.value);
      find_macro(m.name)->is_compile_time_variable = m.compile_time_variable;
    }
    shown_messages.clear();
    std::string out;
    for (;;) {
      scanner->read_next_token();
      if (current_token == _EOF) break;
      out += current_token == _ID ? token_upper_text.str() : std::string("#").append(std::to_string(current_token));
    }
    return out;
  }

  // "Y" when the condition holds, "N" when not.
  // The errors and warnings given: "number@column" each (the conditional
  // logs are left out).
  static std::string messages() {
    std::string out;
    for (const shown_message& m : shown_messages) {
      if (m.number >= scan_cl_handling_switch && m.number <= scan_cl_skipping_until) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(m.number) + "@" + std::to_string(m.position.column);
    }
    return out;
  }

  static std::size_t count_of_warning() {
    std::size_t n = 0;
    for (const shown_message& m : shown_messages) n += m.number == scan_w_expanding_macros_exceeds_depth;
    return n;
  }

  // The program's symbols, on the lookup stack of every scan once made.
  TSymtable* program_table = nullptr;
  TSymtable* unit_table = nullptr;  // a used unit's table, below the program's on the stack

  TSymtable* symbols() {
    if (program_table == nullptr) program_table = create<tstaticsymtable>("P", 0);
    return program_table;
  }

  std::string cond(const std::string& expr, const std::vector<macro_def>& macros = {}) {
    return scan("{$IF " + expr + "}y{$ELSE}n{$ENDIF}", macros);
  }
};

struct cond_case {
  const char* expr;
  const char* result;
};

TEST_F(ScannerExpr, OperatorsAndPrecedence) {
  const cond_case cases[] = {
      {"1 + 2 * 3 = 7", "Y"},
      {"(1 + 2) * 3 = 9", "Y"},
      {"10 - 4 - 3 = 3", "Y"},  // left association
      {"7 div 2 = 3", "Y"},
      {"7 mod 4 = 3", "Y"},
      {"1 shl 4 = 16", "Y"},
      {"256 shr 4 = 16", "Y"},
      {"7 / 2 > 3", "Y"},
      {"7 / 2 = 3.5", "Y"},
      {"1.5e1 = 15", "Y"},
      {"3 <> 4", "Y"},
      {"3 <= 3", "Y"},
      {"4 >= 5", "N"},
      {"2 < 1", "N"},
      {"$FF = 255", "Y"},
      {"%101 = 5", "Y"},
      {"&17 = 15", "Y"},
      {"18446744073709551615 > 9223372036854775807", "Y"},
      {"6 and 3 = 2", "Y"},
      {"6 or 3 = 7", "Y"},
      {"6 xor 3 = 5", "Y"},
      {"TRUE and FALSE", "N"},
      {"TRUE xor TRUE", "N"},
      {"FALSE or TRUE", "Y"},
      {"NOT FALSE", "Y"},
      {"NOT 1 = 0", "Y"},  // NOT binds to its factor: NOT 1 is FALSE, which equals 0
      {"NOT (1 = 0)", "Y"},
      {"1 = 1 = TRUE", "Y"},
      {"ORD(TRUE) = 1", "Y"},
      {"3 IN [1,3]", "Y"},
      {"3 IN [1 3]", "Y"},
      {"2 IN [1,3]", "N"},
      {"259 IN [3]", "N"},
      {"300 IN [1,3]", "N"},
      {"4294967299 IN [3]", "N"},
      {"1 IN [257]", "Y"},  // members are taken modulo 256
  };
  for (const cond_case& c : cases) {
    EXPECT_EQ(cond(c.expr), c.result) << c.expr;
    EXPECT_EQ(messages(), "") << c.expr;
  }
}

TEST_F(ScannerExpr, TextsCompareBytewise) {
  const cond_case cases[] = {
      {"'abc' < 'abd'", "Y"},
      {"'abc' = 'abc'", "Y"},
      {"'B' > 'a'", "N"},
      {"'ab' + 'c' = 'abc'", "Y"},
      {"'' < 'a'", "Y"},
      {"'10' < '9'", "Y"},
  };
  for (const cond_case& c : cases) {
    EXPECT_EQ(cond(c.expr), c.result) << c.expr;
    EXPECT_EQ(messages(), "") << c.expr;
  }
}

TEST_F(ScannerExpr, MacrosAreSubstituted) {
  std::vector<macro_def> macros = {{"VER", "3"}, {"NAME", "abc"}, {"ALIAS", "VER"}, {"FLAG", "true", true}, {"DFLAG", "true"},
                                   {"EMPTYDEF", "-"}};
  EXPECT_EQ(cond("VER > 2", macros), "Y");
  EXPECT_EQ(cond("ALIAS = 3", macros), "Y");  // substituted twice
  EXPECT_EQ(cond("NAME = 'ABC'", macros), "Y");  // upper-cased
  EXPECT_EQ(cond("FLAG", macros), "Y");
  // Through a define the next look-up of TRUE finds no macro: a text.
  EXPECT_EQ(cond("DFLAG = 'TRUE'", macros), "Y");
  EXPECT_EQ(cond("UNKNOWN = 'UNKNOWN'", macros), "Y");  // a plain name is its own text
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(cond("DEFINED(VER) AND NOT DEFINED(OTHER)", macros), "Y");
  EXPECT_EQ(cond("DEFINED(OTHER) OR DEFINED(EMPTYDEF)", macros), "Y");
  EXPECT_EQ(messages(), "");

  EXPECT_EQ(cond("EMPTYDEF", macros), "N");
  EXPECT_EQ(messages(), "2065@5 2072@5");
  EXPECT_EQ(message_text(scan_e_macro_compile_time_variable),
            "Macro or compile time variable \"EMPTYDEF\" does not have any value");
}

TEST_F(ScannerExpr, ShortCircuitSkipsLookups) {
  // The right operand is read without evaluation: no message for it.
  EXPECT_EQ(cond("TRUE OR EMPTYDEF", {{"EMPTYDEF", "-"}}), "Y");
  EXPECT_EQ(cond("FALSE AND EMPTYDEF", {{"EMPTYDEF", "-"}}), "N");
  EXPECT_EQ(cond("TRUE OR SIZEOF(Integer)"), "Y");
  EXPECT_EQ(cond("TRUE OR SOMEFUNC(1) OR FALSE"), "Y");  // a call-like use is read over
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(scan("{$IF FALSE}a{$ELSEIF 2 > 1}b{$ELSE}c{$ENDIF}"), "B");
  EXPECT_EQ(messages(), "");
}

TEST_F(ScannerExpr, SubstitutionDepth) {
  // M1 -> M2 -> ... -> M<n> -> a plain name.
  auto chain = [](int n) {
    std::vector<macro_def> macros;
    for (int i = 1; i <= n; ++i)
      macros.push_back({std::string("M").append(std::to_string(i)), std::string("M").append(std::to_string(i + 1))});
    return macros;
  };
  cond("M1 = 'X'", chain(15));
  EXPECT_EQ(count_of_warning(), 0u);
  cond("M1 = 'X'", chain(16));
  EXPECT_EQ(count_of_warning(), 1u);
  cond("M1 = 'X'", chain(30));
  EXPECT_EQ(count_of_warning(), 1u);
}

TEST_F(ScannerExpr, MacDialectNames) {
  current_settings.mode_switches = {m_mac};
  std::vector<macro_def> macros = {{"X", "3", true}, {"D", "-"}};
  EXPECT_EQ(scan("{$IFC X > 2}y{$ELSEC}n{$ENDC}", macros), "Y");
  EXPECT_EQ(scan("{$IFC DEFINED X}y{$ELSEC}n{$ENDC}", macros), "Y");
  EXPECT_EQ(scan("{$IFC UNDEFINED Z}y{$ELSEC}n{$ENDC}", macros), "Y");
  EXPECT_EQ(scan("{$IFC UNDEFINED D}y{$ELSEC}n{$ENDC}", macros), "N");
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(scan("{$IFC Y}y{$ELSEC}n{$ENDC}", macros), "N");
  EXPECT_EQ(messages(), "2068@6 2072@6");
  EXPECT_EQ(message_text(scan_e_compile_time_variable_macro), "Compile time variable or macro \"Y\" is not defined.");
}

struct error_case {
  const char* expr;
  const char* result;
  const char* messages;
};

TEST_F(ScannerExpr, ErrorsAtTheirPositions) {
  // Messages are given at the directive's position.
  const error_case cases[] = {
      {"'a' + 1 = 1", "N", "4001@5 4001@5 2072@5"},  // the error value is incompatible once more
      {"3 IN 4", "N", "2072@5 2072@5"},
      {"'a' IN [1]", "N", "2072@5 2072@5"},
      {"TRUE AND 3", "N", "2072@5 2072@5"},
      {"NOT 'a'", "N", "2072@5 2072@5"},
      {"(1 = 1", "Y", "2018@5"},
      {"DEFINED A", "N", "2019@5"},
      {"DEFINED()", "N", "2019@5 2072@5"},
      {"SIZEOF(Integer) = 4", "N", "5000@5 4001@5 2072@5"},
      {"HIGH(Byte) = 255", "N", "5000@5 4001@5 2072@5"},
      {"'a' - 'b' = ''", "N", "3203@5 4001@5 2072@5"},
      {"3", "N", "2072@5"},
      {")", "N", "2019@5 2072@5"},
  };
  for (const error_case& c : cases) {
    EXPECT_EQ(cond(c.expr), c.result) << c.expr;
    EXPECT_EQ(messages(), c.messages) << c.expr;
  }
  cond("'a' + 1 = 1");
  EXPECT_EQ(message_text(type_e_incompatible_types_got_expected),
            "Incompatible types: got \"Int64\" expected \"AnsiString\"");
  cond("3");
  EXPECT_EQ(message_text(scan_e_compile_time_expression_wanted),
            "Compile time expression: Wanted Boolean but got Int64 at IF or ELSEIF");
}

TEST_F(ScannerExpr, MacroValuesAreNumbersOnlyInTheScannersSyntax) {
  // Each condition holds with the value as macro V.
  struct Case {
    const char* value;
    const char* expr;
  } cases[] = {
      {"12", "V = 12"},
      {"-12", "V < 0"},  // the text SETC gives a negative value
      {"$1F", "V = 31"},
      {"&17", "V = 15"},
      {"%101", "V = 5"},
      {"1.5", "V = 1.5"},
      {"25E-1", "V = 2.5"},
      {"18446744073709551616", "V > 1"},  // beyond 64 bits: a real
      // Texts that a general conversion would take for numbers stay texts.
      {"INF", "V = 'INF'"},
      {"NAN", "V = 'NAN'"},
      {"INFINITY", "V = 'INFINITY'"},
      {"0x1F", "V = '0X1F'"},
      {" 12", "V = ' 12'"},
      {"1.", "V = '1.'"},
      {".5", "V = '.5'"},
      {"1E", "V = '1E'"},
      {"$", "V = '$'"},
      {"$1G", "V = '$1G'"},
      {"$1.5", "V = '$1.5'"},
      {"1_000", "V = '1_000'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cond(c.expr, {{"V", c.value}}), "Y") << c.value;
    EXPECT_EQ(messages(), "") << c.value;
  }
  // A hexadecimal number beyond 64 bits is no number at all.
  EXPECT_EQ(cond("V = '$10000000000000000'", {{"V", "$10000000000000000"}}), "Y");
  // A name of no macro is read the same way.
  EXPECT_EQ(cond("INF = 'INF'"), "Y");
  EXPECT_EQ(messages(), "");
  // A real beyond the double range is no real: reported, and 1.0 instead.
  EXPECT_EQ(cond("1E999 = 1"), "Y");
  EXPECT_EQ(messages(), "3050@5");
}

TEST_F(ScannerExpr, IntegerOverflowAndDivisionByZeroAreErrors) {
  // The error value is not numeric: the operation it takes part in is
  // incompatible, and the condition is no boolean.
  const error_case cases[] = {
      {"1 div 0 = 1", "N", "3138@5 4001@5 2072@5"},
      {"1 mod 0 = 1", "N", "3138@5 4001@5 2072@5"},
      {"(1 div 0) / 1 = 1", "N", "3138@5 4001@5 4001@5 2072@5"},
      {"18446744073709551615 + 1 < 0.5", "N", "3213@5 4001@5 2072@5"},
      {"9223372036854775807 * 4 > 0.5", "N", "3213@5 4001@5 2072@5"},
      {"0 - 9223372036854775807 - 2 < 0.5", "N", "3213@5 4001@5 2072@5"},
      {"(18446744073709551615 + 1) / 2 > 0", "N", "3213@5 4001@5 4001@5 2072@5"},
      // Within the ranges nothing is reported.
      {"18446744073709551614 + 1 = 18446744073709551615", "Y", ""},
      {"0 - 9223372036854775807 - 1 < 0.5", "Y", ""},
      {"7 mod 0 = 0", "N", "3138@5 4001@5 2072@5"},
      {"1 / 0 > 1", "Y", ""},  // a real quotient: the host's infinity
  };
  for (const error_case& c : cases) {
    EXPECT_EQ(cond(c.expr), c.result) << c.expr;
    EXPECT_EQ(messages(), c.messages) << c.expr;
  }
}

TEST_F(ScannerExpr, DeepNestingEndsTheExpressionWithAnError) {
  auto repeat = [](const std::string& part, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += part;
    return out;
  };
  const int limit = max_expression_nesting;
  // Up to the bound the expression is read as usual.
  EXPECT_EQ(cond(repeat("(", limit - 1) + "1=1" + repeat(")", limit - 1)), "Y");
  EXPECT_EQ(cond(repeat("NOT ", limit - 2) + "TRUE"), "Y");
  EXPECT_EQ(messages(), "");
  // Beyond it: one error, the rest of the directive is read over, and what
  // follows the directive is scanned as usual.
  struct Case {
    std::string expr;
  } cases[] = {
      {repeat("(", 5000) + "1=1" + repeat(")", 5000)},
      {repeat("NOT ", 10000) + "TRUE"},
      {repeat("ORD(", 5000) + "1" + repeat(")", 5000) + " = 1"},
      {repeat("[NOT ", 5000)},
      {repeat("(", limit) + "1=1" + repeat(")", limit)},
      // Without evaluation, in the skipped operand of OR.
      {"TRUE OR " + repeat("(", 5000)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cond(c.expr), "N") << c.expr.substr(0, 20);
    EXPECT_EQ(messages(), "2019@5 2072@5") << c.expr.substr(0, 20);
  }
  EXPECT_EQ(scan("(*$IF " + repeat("(", 5000) + "*)a(*$ELSE*)b(*$ENDIF*)c"), "BC");
  EXPECT_EQ(messages(), "2019@6 2072@6");
  // Also in the other directives that read an expression.
  current_settings.mode_switches = {m_mac};
  EXPECT_EQ(scan("{$SETC X := " + repeat("(", 5000) + "}x"), "X");
  // The value is empty: SETC reports that too.
  EXPECT_EQ(messages(), "3101@2 2019@2 2072@2 3103@2 2018@2");
}

TEST_F(ScannerExpr, DeclaredWithoutSymbolTablesIsFalse) {
  EXPECT_EQ(cond("DECLARED(TList<>)"), "N");
  EXPECT_EQ(cond("DECLARED(TList<,>)"), "N");
  EXPECT_EQ(cond("NOT DECLARED(Foo)"), "Y");
  EXPECT_EQ(messages(), "");
}

// A definition of a given size, standing for any type.
class tsizeddef : public tstoreddef {
  QXC_CLASS(tsizeddef, tstoreddef)

  explicit tsizeddef(asizeint n, tdeftyp kind = orddef) : tstoreddef(kind) { size = n; }
  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
  TSymtable* symtable_of_kind(tgetsymtable kind) override { return kind == gs_record ? members : nullptr; }

  TSymtable* members = nullptr;
};

TEST_F(ScannerExpr, ProgramSymbolsAnswerSizeOfDeclaredAndConstants) {
  TSymtable* p = symbols();
  auto* longint = create<tsizeddef>(4);
  longint->attach_to_table(p);
  p->insert_symbol(create<ttypesym>(shortstring("LongInt"), longint), false);
  auto* var = create<tstaticvarsym>(shortstring("V"), vs_value, create<tsizeddef>(8), tvaroptions());
  var->var_def->attach_to_table(p);
  p->insert_symbol(var, false);
  p->insert_symbol(tconstsym::construct_ordinal(shortstring("Answer"), constord, constexprint_from_int64(42), longint), false);
  p->insert_symbol(create<tenumsym>(shortstring("Green"), longint, 1), false);
  tsym* generic = create<ttypesym>(shortstring("TList$1"), longint);
  p->insert_symbol(generic, false);
  // Placeholders of generics: only one standing for a real type counts.
  auto* generic_def = create<tsizeddef>(0);
  generic_def->options.include(df_generic);
  tdef* placeholder_types[] = {create<tsizeddef>(0, errordef), create<tsizeddef>(0, undefineddef), generic_def,
                               longint};
  const char* placeholder_names[] = {"E$1", "U$1", "G$1", "R$1"};
  for (int i = 0; i < 4; ++i) {
    if (placeholder_types[i] != longint) placeholder_types[i]->attach_to_table(p);
    tsym* dummy = create<ttypesym>(shortstring(placeholder_names[i]), placeholder_types[i]);
    dummy->options.include(sp_generic_dummy);
    p->insert_symbol(dummy, false);
  }

  const cond_case cases[] = {
      {"SIZEOF(LongInt) = 4", "Y"},
      {"SIZEOF(V) = 8", "Y"},
      {"Answer = 42", "Y"},
      {"Green = 1", "Y"},
      {"Answer + Green = 43", "Y"},
      {"DECLARED(LongInt)", "Y"},
      {"DECLARED(TList<>)", "Y"},
      {"DECLARED(TList<,>)", "N"},
      {"DECLARED(E<>) OR DECLARED(U<>) OR DECLARED(G<>)", "N"},
      {"DECLARED(R<>)", "Y"},
      {"DECLARED(Missing)", "N"},
  };
  for (const cond_case& c : cases) {
    EXPECT_EQ(cond(c.expr), c.result) << c.expr;
    EXPECT_EQ(messages(), "") << c.expr;
  }
  // Deciding a condition is no use of the symbols it names.
  EXPECT_EQ(var->ref_count, 0);
  EXPECT_EQ(longint->type_sym->ref_count, 0);
}

TEST_F(ScannerExpr, SymbolsThatAnswerNoSizeOrBound) {
  TSymtable* p = symbols();
  auto* longint = create<tsizeddef>(4);
  longint->attach_to_table(p);
  p->insert_symbol(create<ttypesym>(shortstring("LongInt"), longint), false);
  auto* rec = create<tsizeddef>(16, recorddef);
  rec->members = create<trecordsymtable>("TREC", 0, 1, 8);
  rec->members->owning_def = rec;
  rec->attach_to_table(p);
  p->insert_symbol(create<ttypesym>(shortstring("TRec"), rec), false);
  p->insert_symbol(tconstsym::construct_ordinal(shortstring("Answer"), constord, constexprint_from_int64(42), longint), false);

  struct message_case {
    const char* expr;
    const char* messages;
  } cases[] = {
      // An error value fails the comparison too, and the directive reports
      // the non-boolean.
      {"SIZEOF(Missing) = 0", "5000@5 4001@5 2072@5"},
      {"SIZEOF(Answer) = 0", "2019@5"},  // a constant has no size: 0
      {"SIZEOF(TRec.Missing) = 0", "5000@5 4001@5 2072@5"},
      {"SIZEOF(LongInt.X) = 0", "5012@5 4001@5 2072@5"},
      {"SIZEOF(Answer.X) = 0", "4003@5 4001@5 2072@5"},
      {"HIGH(TRec) = 0", "4000@5 4001@5 2072@5"},  // a record has no upper bound
  };
  for (const message_case& c : cases) {
    cond(c.expr);
    EXPECT_EQ(messages(), c.messages) << c.expr;
  }
  EXPECT_EQ(cond("SIZEOF(TRec) = 16"), "Y");
  TSymtable::release(rec->members);
}

TEST_F(ScannerExpr, HighGivesTheUpperBoundOfOrdinalArrayStringAndSetTypes) {
  TSymtable* p = symbols();
  auto* int64 = create<torddef>(s64bit, constexprint_from_int64(INT64_MIN), constexprint_from_int64(INT64_MAX), false);
  int64->attach_to_table(p);
  ptr_sint_type = int64;
  // A type symbol for the definition; the definition joins the table.
  auto type = [&](const char* name, tdef* def) {
    if (def->owner == nullptr) def->attach_to_table(p);
    p->insert_symbol(create<ttypesym>(shortstring(name), def), false);
    return def;
  };
  auto array = [&](asizeint low, asizeint high, tdef* element) {
    auto* a = create<tarraydef>(low, high, int64);
    a->assign_element_def(element);
    return a;
  };
  tdef* byte = type("Byte", create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(255), false));
  type("QWord", create<torddef>(u64bit, constexprint_from_int64(0), constexprint_from_qword(UINT64_MAX), false));
  type("Int64", int64);
  type("Minus", create<torddef>(s8bit, constexprint_from_int64(-10), constexprint_from_int64(-3), false));
  type("Bool", create<torddef>(pasbool1, constexprint_from_int64(0), constexprint_from_int64(1), false));
  auto* colours = create<tenumdef>();
  colours->set_max_value(4);
  type("TColour", colours);
  type("TArr", array(3, 9, byte));
  type("TShort", tstringdef::construct_short(80, false));
  current_settings.set_packing = 0;
  type("TByteSet", create<tsetdef>(byte, 0, 255, false));
  type("TColourSet", create<tsetdef>(colours, 0, 4, false));
  auto* var = create<tstaticvarsym>(shortstring("V"), vs_value, array(-2, 2, byte), tvaroptions());
  var->var_def->attach_to_table(p);
  p->insert_symbol(var, false);

  const cond_case cases[] = {
      {"HIGH(Byte) = 255", "Y"},
      {"HIGH(QWord) = 18446744073709551615", "Y"},
      {"HIGH(QWord) > 0", "Y"},
      {"HIGH(Int64) = 9223372036854775807", "Y"},
      {"HIGH(Minus) + 3 = 0", "Y"},
      {"HIGH(Bool) = 1", "Y"},
      {"HIGH(TColour) = 4", "Y"},
      {"HIGH(TArr) = 9", "Y"},
      {"HIGH(V) = 2", "Y"},
      {"HIGH(TShort) = 80", "Y"},
      {"HIGH(TByteSet) = 255", "Y"},
      {"HIGH(TColourSet) = 4", "Y"},
  };
  for (const cond_case& c : cases) {
    EXPECT_EQ(cond(c.expr), c.result) << c.expr;
    EXPECT_EQ(messages(), "") << c.expr;
  }

  // Types without a compile-time upper bound.
  auto* dynamic = create<tarraydef>(0, -1, int64);
  dynamic->array_options.include(ado_IsDynamicArray);
  dynamic->assign_element_def(byte);
  auto* of_const = create<tarraydef>(0, -1, int64);
  of_const->array_options.include(ado_IsArrayOfConst);
  tarraydef* open = tarraydef::construct_open();
  open->assign_element_def(byte);
  type("TDyn", dynamic);
  type("TOfConst", of_const);
  type("TOpen", open);
  type("OpenString", tstringdef::construct_short(0, false));
  type("AnsiString", tstringdef::construct_ansi(0, false));
  type("UnicodeString", tstringdef::construct_unicode(false));
  type("Double", create<tfloatdef>(s64real, false));
  type("TEmpty", create<tsetdef>(nullptr, 0, 0, false));
  for (const char* name : {"TDyn", "TOfConst", "TOpen", "OpenString", "AnsiString", "UnicodeString", "Double",
                           "TEmpty"}) {
    const std::string expr = std::string("HIGH(") + name + ") = 0";
    EXPECT_EQ(cond(expr), "N") << expr;
    EXPECT_EQ(messages(), "4000@5 4001@5 2072@5") << expr;
  }
  EXPECT_EQ(cond("HIGH(Missing) = 0"), "N");
  EXPECT_EQ(messages(), "5000@5 4001@5 2072@5");
  ptr_sint_type = nullptr;
}

TEST_F(ScannerExpr, SystemCharAndStringFollowTheDialect) {
  TSymtable* p = symbols();
  test_module->implementation_symtable = p;
  p->share();
  p->insert_symbol(create<tstoredsym>(unitsym, shortstring("System")), false);
  auto* system = create<tglobalsymtable>("SYSTEM", 7);
  unit_table = system;
  // Each type's size tells which one was found.
  const char* names[] = {"AnsiChar", "WideChar", "ShortString", "AnsiString", "UnicodeString"};
  for (int i = 0; i < 5; ++i) {
    auto* def = create<tsizeddef>(i + 1);
    def->attach_to_table(system);
    system->insert_symbol(create<ttypesym>(shortstring(names[i]), def), false);
  }
  struct Case {
    bool unicode, refcounted;
    const char* expr;
  };
  const Case cases[] = {
      {false, false, "SIZEOF(System.Char) = 1"},   {true, false, "SIZEOF(System.Char) = 2"},
      {false, false, "SIZEOF(System.string) = 3"}, {false, true, "SIZEOF(System.string) = 4"},
      {true, true, "SIZEOF(System.String) = 5"},   {true, false, "SIZEOF(System.string) = 3"},
  };
  for (const Case& c : cases) {
    current_settings.mode_switches = {};
    if (c.unicode) current_settings.mode_switches.include(m_default_unicodestring);
    current_settings.local_switches.exclude(cs_refcountedstrings);
    if (c.refcounted) current_settings.local_switches.include(cs_refcountedstrings);
    EXPECT_EQ(cond(c.expr), "Y") << c.expr << " " << c.unicode << c.refcounted;
    EXPECT_EQ(messages(), "") << c.expr;
  }
  current_settings.local_switches.exclude(cs_refcountedstrings);
  unit_table = nullptr;
  TSymtable::release(system);
}

}  // namespace
