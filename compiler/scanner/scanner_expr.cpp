// The compile-time expressions of $IF and $ELSEIF: a small token reader over
// the directive's characters, precedence climbing over the four operator
// levels, and values that carry an ordinal, a text, a real or a set.
//
// Identifiers that are no macros are looked up along the symbol lookup
// stack: constants and enumeration values give their values, SIZEOF, HIGH
// and DECLARED ask after variables and types.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/constint.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner/tokens.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The kind says which payload field of texprvalue holds the value; the type below says how the
// value behaves and is named. A Boolean shows why both are needed: its kind is constord like any
// integer, and only its type sets it apart.
enum class valuekind { constnone, constord, conststring, constreal, constset };
// The private type of a value, shown in messages by its name.
enum class valuetype { error_type, signed_int, unsigned_int, boolean, string, set, real };

// One value passed up through the expression parser. Only the field that matches kind means
// anything, so readers test kind or one of the is_ methods first. A default-constructed value is
// the error value: constnone with error_type, neither numeric nor text nor Boolean, so no operator
// computes with it.
struct texprvalue {
  valuekind kind = valuekind::constnone;
  valuetype type = valuetype::error_type;
  Tconstexprint ord{};
  std::string text;
  double real = 0;
  // One bit for each member 0..255: member v is bit v % 8 of byte v / 8, so 10 is bit 2 of byte 1.
  unsigned char set[32] = {};

  static texprvalue create_error() { return texprvalue(); }
  // The type follows the signedness of the number, so a value above the Int64 range is shown as
  // QWord in messages.
  static texprvalue create_ord(Tconstexprint v) {
    texprvalue r;
    r.kind = valuekind::constord;
    r.type = v.is_signed ? valuetype::signed_int : valuetype::unsigned_int;
    r.ord = v;
    return r;
  }
  static texprvalue create_int(std::int64_t v) { return create_ord(constexprint_from_int64(v)); }
  static texprvalue create_uint(std::uint64_t v) { return create_ord(constexprint_from_qword(v)); }
  // A Boolean is the ordinal 0 or 1 with just its type replaced, so comparisons and arithmetic
  // take it as a number without special cases.
  static texprvalue create_bool(bool b) {
    texprvalue r = create_int(b ? 1 : 0);
    r.type = valuetype::boolean;
    return r;
  }
  static texprvalue create_str(std::string_view s) {
    texprvalue r;
    r.kind = valuekind::conststring;
    r.type = valuetype::string;
    // Texts are cut to 255 characters here, so the result of joining two texts in evaluate obeys
    // the same limit.
    r.text = std::string(s.substr(0, 255));
    return r;
  }
  static texprvalue create_real(double d) {
    texprvalue r;
    r.kind = valuekind::constreal;
    r.type = valuetype::real;
    r.real = d;
    return r;
  }
  static texprvalue create_set(const unsigned char (&s)[32]) {
    texprvalue r;
    r.kind = valuekind::constset;
    r.type = valuetype::set;
    std::memcpy(r.set, s, 32);
    return r;
  }

  // Judged by the type, and Booleans count: read_integer_expression therefore accepts TRUE and
  // yields 1.
  bool is_integer() const {
    return type == valuetype::signed_int || type == valuetype::unsigned_int || type == valuetype::boolean;
  }
  bool is_ordinal() const { return kind == valuekind::constord; }
  // The integers 0 and 1 pass as Booleans too, whatever their type, so "$IF 1" is accepted while
  // "$IF 2" is an error. AND, OR and NOT use the same test to choose between logic and bit
  // operations.
  bool is_boolean() const {
    if (type == valuetype::boolean) return true;
    return is_integer() && !ord.overflow && ord.uvalue <= 1;
  }
  // Only meaningful once is_boolean or is_integer has held; for the other kinds ord is just its
  // default.
  bool as_bool() const { return ord.uvalue != 0; }
  std::int64_t as_int64() const { return ord.svalue; }
  // The text form that SETC keeps and texprvalue_from_text reads back. Integers come out in
  // decimal; a real such as 1.5 becomes 1.500000000000000E+00, whose point and exponent make it a
  // real again when read. An error value gives an empty text.
  std::string as_str() const {
    switch (kind) {
      case valuekind::constnone:
        return std::string();
      case valuekind::constord:
        return constexprint_to_text(ord).str();
      case valuekind::conststring:
        return text;
      case valuekind::constreal: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15E", real);
        return buf;
      }
      case valuekind::constset: {
        // The leading comma puts every member between two commas: the set of 1 and 3 becomes
        // ",1,3," and the empty set is a single comma.
        std::string out = ",";
        for (int i = 0; i < 256; ++i)
          if (set[i / 8] & (1u << (i % 8))) out += std::to_string(i) + ",";
        return out;
      }
    }
    // Reached only if kind holds none of the enumerators, as each case above returns.
    report_internal_error(2013112801);
  }
  const char* type_name() const {
    switch (type) {
      case valuetype::signed_int:
        return "Int64";
      case valuetype::unsigned_int:
        return "QWord";
      case valuetype::boolean:
        return "Boolean";
      case valuetype::string:
        return "AnsiString";
      case valuetype::set:
        return "Set Of Int64";
      case valuetype::real:
        return "Extended";
      case valuetype::error_type:
        break;
    }
    return "<erroneous type>";
  }
  bool is_numeric() const { return kind == valuekind::constord || kind == valuekind::constreal; }
  // For anything but a real this converts ord, so callers make sure first that the value is
  // numeric; a text would silently count as its default ord.
  double as_double() const { return kind == valuekind::constreal ? real : constexprint_to_double(ord); }
};

// A number as the token reader writes it, with an optional sign in front
// (the text of a negative SETC value): "$" hexadecimal, "%" binary or "&"
// octal digits, or decimal digits with an optional fraction and exponent.
// Integers are signed 64-bit, else unsigned 64-bit; decimal integers beyond
// that and decimal reals are doubles.  Any other text (also "INF", "NAN" or
// "0x1F") is no number.
bool texprvalue_from_text(std::string_view s, texprvalue& out) {
  std::size_t i = 0;
  bool negative = false;
  // The sign is only remembered here and applied at the end, because the digits are gathered as an
  // unsigned magnitude.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == '%' || s[i] == '&')) {
    base = s[i] == '$' ? 16 : s[i] == '%' ? 2 : 8;
    ++i;
  }
  const std::size_t digits_start = i;
  while (i < s.size() && digit_value(s[i], base) >= 0) ++i;
  // At least one digit is required. This is also where ordinary identifiers drop out: "ABC" has no
  // decimal digit at its start, and a lone "$" or "-" has nothing after it.
  if (i == digits_start) return false;
  const std::size_t digits_end = i;
  bool is_real = false;
  // Only decimal numbers have a fraction, and it needs a digit of its own: "5.0" is a real, "5."
  // is no number.
  if (base == 10 && i < s.size() && s[i] == '.') {
    ++i;
    const std::size_t fraction_start = i;
    while (i < s.size() && digit_value(s[i], 10) >= 0) ++i;
    if (i == fraction_start) return false;
    is_real = true;
  }
  // In hexadecimal an E is a digit and the loop above has consumed it already; the test for base
  // 10 keeps the exponent to decimal numbers.
  if (base == 10 && i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const std::size_t exponent_start = i;
    while (i < s.size() && digit_value(s[i], 10) >= 0) ++i;
    if (i == exponent_start) return false;
    is_real = true;
  }
  // The whole text has to be used up; "0x1F" stops at the x after one digit and is refused here.
  if (i != s.size()) return false;

  if (!is_real) {
    std::uint64_t m = 0;
    bool fits = true;
    for (std::size_t j = digits_start; j < digits_end && fits; ++j) {
      const auto d = static_cast<std::uint64_t>(digit_value(s[j], base));
      const auto b = static_cast<std::uint64_t>(base);
      // Tests before multiplying, since m * b + d would wrap around. With 18446744073709551615 as
      // the limit and m = 1844674407370955161, a next digit 5 still fits because (limit - 5) / 10
      // equals m, while 6 gives a quotient one smaller and does not.
      if (m > (UINT64_MAX - d) / b)
        fits = false;
      else
        m = m * b + d;
    }
    if (fits) {
      // The signed range is tried first, so a number becomes unsigned only when Int64 cannot hold
      // it.
      if (!negative && m <= static_cast<std::uint64_t>(INT64_MAX)) {
        out = texprvalue::create_int(static_cast<std::int64_t>(m));
        return true;
      }
      // The magnitude may be one above INT64_MAX because the lowest Int64 is -9223372036854775808.
      // The negation is done in unsigned arithmetic, where it wraps instead of overflowing.
      if (negative && m <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
        out = texprvalue::create_int(static_cast<std::int64_t>(0 - m));
        return true;
      }
      // Positive and above INT64_MAX. A negative number of too large a magnitude has no integer
      // type left and falls through to the conversion to double.
      if (!negative) {
        out = texprvalue::create_uint(m);
        return true;
      }
    }
    // The conversion below reads decimal text only, so a prefixed number beyond 64 bits is no
    // number at all.
    if (base != 10) return false;
  }
  // The syntax is checked above; the conversion itself does not depend on
  // the host's locale.
  double d = 0;
  // Starts behind the sign, because from_chars accepts no "+"; in base 10 there is no prefix to
  // step over.
  const char* first = s.data() + digits_start;
  const char* last = s.data() + s.size();
  auto [end, error] = std::from_chars(first, last, d, std::chars_format::general);
  // A value outside the range of a double, such as 1E999, comes back with an error code and counts
  // as no number.
  if (error != std::errc() || end != last) return false;
  out = texprvalue::create_real(negative ? -d : d);
  return true;
}

// Reports the mismatch and hands back the error value, so that callers can return the call itself.
texprvalue wanted(const char* what, const texprvalue& got, const char* where) {
  emit_message3(scan_e_compile_time_expression_wanted, what, got.type_name(), where);
  return texprvalue::create_error();
}

bool is_comparison(ttoken op) { return op == _EQ || op == _GT || op == _LT || op == _GTE || op == _LTE || op == _NE; }

// Turns a three-way result (negative, zero, positive) into the answer of one operator. Every
// operator not listed is treated as _GTE, so callers check is_comparison before calling.
bool compare_result(ttoken op, int c) {
  switch (op) {
    case _EQ: return c == 0;
    case _NE: return c != 0;
    case _LT: return c < 0;
    case _GT: return c > 0;
    case _LTE: return c <= 0;
    default: return c >= 0;
  }
}

// The result of integer arithmetic; one outside the 64-bit ranges is an
// error, so that no overflowed value reaches the other operations (the real
// conversions refuse it).
texprvalue checked_ord(Tconstexprint v) {
  if (!v.overflow) return texprvalue::create_ord(v);
  emit_message(parser_e_overflow_arithmetic_operation);
  return texprvalue::create_error();
}

// The value of "left op right" (right is null for a unary operator).
texprvalue evaluate(const texprvalue& l, const texprvalue* r, ttoken op) {
  // The binary cases read r without a test and need it non-null; the one caller that passes null
  // does so with _OP_NOT.
  switch (op) {
    case _PLUS: case _MINUS: case _STAR: case _SLASH: case _EQ: case _GT: case _LT: case _GTE: case _LTE:
    case _NE: case _OP_DIV: case _OP_MOD: case _OP_SHL: case _OP_SHR: {
      bool both_numeric = l.is_numeric() && r->is_numeric();
      bool both_text = l.kind == valuekind::conststring && r->kind == valuekind::conststring;
      // Numbers and texts do not mix. An identifier that nothing resolves stays a text, so
      // comparing such a name with 3 ends here with the incompatible types message.
      if (!both_numeric && !both_text) {
        emit_message2(type_e_incompatible_types_got_expected, r->type_name(), l.type_name());
        return texprvalue::create_error();
      }
      if (both_text) {
        std::string a = l.as_str(), b = r->as_str();
        if (op == _PLUS) return texprvalue::create_str(a + b);
        // Texts compare character by character and case counts, since literals in quotes keep
        // their case: 'ABC' < 'ABD' is TRUE, 'abc' = 'ABC' is FALSE.
        if (is_comparison(op)) return texprvalue::create_bool(compare_result(op, a.compare(b)));
        emit_message(parser_e_illegal_expression);
        return texprvalue::create_error();
      }
      // Two ordinals stay in integer arithmetic, because a double cannot hold every 64-bit number
      // exactly.
      if (l.is_ordinal() && r->is_ordinal()) {
        Tconstexprint a = l.ord, b = r->ord;
        switch (op) {
          case _PLUS: return checked_ord(constexprint_add(a, b));
          case _MINUS: return checked_ord(constexprint_subtract(a, b));
          case _STAR: return checked_ord(constexprint_multiply(a, b));
          // The slash gives a real even for two integers: 6 / 2 is the real 3, which is no Boolean
          // and no integer to the callers. DIV keeps the integer.
          case _SLASH: return texprvalue::create_real(constexprint_divide_real(a, b));
          case _OP_DIV:
          case _OP_MOD:
            // The zero test comes before the division functions are called, and covers MOD as well
            // as DIV.
            if (b.uvalue == 0) {
              emit_message(parser_e_division_zero);
              return texprvalue::create_error();
            }
            return checked_ord(op == _OP_DIV ? constexprint_divide(a, b) : constexprint_modulo(a, b));
          case _OP_SHL: return texprvalue::create_ord(constexprint_shift_left(a, static_cast<std::int32_t>(b.svalue)));
          case _OP_SHR: return texprvalue::create_ord(constexprint_shift_right(a, static_cast<std::int32_t>(b.svalue)));
          case _EQ: return texprvalue::create_bool(constexprint_equal(a, b));
          case _NE: return texprvalue::create_bool(!constexprint_equal(a, b));
          case _LT: return texprvalue::create_bool(constexprint_less(a, b));
          case _GT: return texprvalue::create_bool(constexprint_greater(a, b));
          case _LTE: return texprvalue::create_bool(constexprint_less_equal(a, b));
          default: return texprvalue::create_bool(constexprint_greater_equal(a, b));
        }
      }
      // At least one side is a real here, and an ordinal on the other side is converted: 1 + 0.5
      // becomes the real 1.5.
      double a = l.as_double(), b = r->as_double();
      switch (op) {
        case _PLUS: return texprvalue::create_real(a + b);
        case _MINUS: return texprvalue::create_real(a - b);
        case _STAR: return texprvalue::create_real(a * b);
        case _SLASH: return texprvalue::create_real(a / b);
        // DIV, MOD, SHL and SHR have no meaning for reals and end in the error; the comparisons
        // are answered through the three-way result.
        default:
          if (is_comparison(op)) return texprvalue::create_bool(compare_result(op, a < b ? -1 : a > b ? 1 : 0));
          emit_message(parser_e_illegal_expression);
          return texprvalue::create_error();
      }
    }
    case _OP_IN: {
      if (r->kind != valuekind::constset) return wanted("Set", *r, "IN");
      if (!l.is_ordinal()) return wanted("Ordinal", l, "IN");
      bool member = false;
      // Ordinals outside 0..255 are simply no members: 300 IN [1] is FALSE without a message. The
      // test has to precede the cast and the indexing, since v / 8 would otherwise leave the 32
      // bytes.
      if (!l.ord.overflow && ((l.ord.is_signed && l.ord.svalue >= 0 && l.ord.svalue <= 255) ||
                              (!l.ord.is_signed && l.ord.uvalue <= 255))) {
        unsigned v = static_cast<unsigned>(l.ord.uvalue);
        member = (r->set[v / 8] & (1u << (v % 8))) != 0;
      }
      return texprvalue::create_bool(member);
    }
    case _OP_OR: case _OP_AND: case _OP_XOR: {
      const char* name = op == _OP_OR ? "OR" : op == _OP_AND ? "AND" : "XOR";
      // The left side decides between logic and bits. 4 OR 1 works on bits and gives 5, but with 0
      // on the left the operation is logical and the right side has to be Boolean as well, so 0 OR
      // 2 is an error.
      if (l.is_boolean()) {
        if (!r->is_boolean()) return wanted("Boolean", *r, name);
        bool a = l.as_bool(), b = r->as_bool();
        return texprvalue::create_bool(op == _OP_OR ? (a || b) : op == _OP_AND ? (a && b) : (a != b));
      }
      if (!l.is_ordinal()) return wanted("Boolean", l, name);
      if (!r->is_ordinal()) return wanted("Ordinal", *r, name);
      Tconstexprint v = op == _OP_OR ? constexprint_or(l.ord, r->ord)
                        : op == _OP_AND ? constexprint_and(l.ord, r->ord)
                                        : constexprint_xor(l.ord, r->ord);
      return texprvalue::create_ord(v);
    }
    case _OP_NOT: {
      // Booleans come first, so NOT 1 is FALSE; any other ordinal, such as 2, has its bits
      // inverted and keeps its type.
      if (l.is_boolean()) return texprvalue::create_bool(!l.as_bool());
      if (l.is_ordinal()) {
        texprvalue v = l;
        v.ord.uvalue = ~v.ord.uvalue;
        if (v.type == valuetype::unsigned_int) v.ord.is_signed = false;
        return v;
      }
      return wanted("Boolean", l, "NOT");
    }
    default:
      return texprvalue::create_error();
  }
}

// Thrown when factors nest deeper than max_expression_nesting; the reader
// gives up on the expression, and the directive reads over the rest of its
// text.
struct expression_too_deep {};

// Reads one expression from the scanner with a single token of lookahead, which lives in the
// scanner itself. A factor method starts on its first token and, when it succeeds, leaves the
// reader on the token after its last. The eval flag handed down says whether the part counts: with
// false it is read for its syntax, names are not looked up as macros or symbols, and the value
// returned is a placeholder.
class expression_reader {
 public:
  explicit expression_reader(tscannerfile& s) : s_(s) {}

  // Reads the expression from the scanner's present position. The scanner's flag is set for just
  // as long as the reading lasts, so each way out clears it, including the one for exceptions that
  // are passed on.
  texprvalue parse() {
    s_.in_compile_time_expression = true;
    s_.skip_spaces();
    texprvalue v;
    try {
      // The first token is read inside the try because reading it may already throw, and the flag
      // has to be cleared then too.
      next();
      v = expression(0, true);
    } catch (const expression_too_deep&) {
      emit_message(scan_e_evaluating_conditional_compiling_expression);
      v = texprvalue::create_error();
    } catch (...) {
      s_.in_compile_time_expression = false;
      throw;
    }
    s_.in_compile_time_expression = false;
    return v;
  }

 private:
  tscannerfile& s_;
  // Factors being read inside each other (parentheses, NOT, ORD, sets).
  std::int32_t nesting_ = 0;

  ttoken token() const { return s_.expression_token; }
  // A reference into the scanner that the next call of next() overwrites. Methods that need a name
  // later copy it into a shortstring before moving on.
  const shortstring& text() const { return s_.expression_token_text; }
  void next() { s_.read_expression_token(); }
  // Moves on even when the token is not the wanted one; expect_or below stays where it is in that
  // case.
  void expect(ttoken t) {
    if (token() != t) emit_message(scan_e_syntax_error_while_parsing);
    next();
  }
  // Compares with upper-case names, since identifier tokens carry their upper-case text.
  bool is_id(const char* name) const { return token() == _ID && text() == std::string_view(name); }

  // The operators that evaluate can handle as binary ones. Another operator found in the
  // precedence sets ends the expression instead of being passed on. The switch over reserved words
  // in read_expression_token lists the same tokens and has to stay in step.
  static bool kept_operator(ttoken t) {
    switch (t) {
      case _PLUS: case _MINUS: case _STAR: case _SLASH: case _EQ: case _GT: case _LT: case _GTE: case _LTE:
      case _NE: case _OP_IN: case _OP_OR: case _OP_AND: case _OP_DIV: case _OP_MOD: case _OP_SHL: case _OP_SHR:
      case _OP_XOR:
        return true;
      default:
        return false;
    }
  }

  // Level 0 binds weakest; operands are read one level higher, and the last level is the factors.
  // The loop folds each result into left, so equal operators group from the left: 10 - 3 - 2 is 7
  // - 2, which is 5.
  texprvalue expression(std::size_t level, bool eval) {
    if (level == toperator_precedence_count - 1) return factor(eval);
    texprvalue left = expression(level + 1, eval);
    while (kept_operator(token()) && precedence_operator_sets[level].contains(token())) {
      ttoken op = token();
      next();
      // A true left side settles OR. The right side still has to be read to get past its tokens,
      // but with eval false, so an unknown name in it gives no message. This lets DEFINED or
      // DECLARED guard what follows.
      if (op == _OP_OR && eval && left.is_boolean() && left.as_bool()) {
        expression(level + 1, false);
        left = texprvalue::create_bool(true);
        continue;
      }
      // The same for AND with a false left side: in "DECLARED(X) AND (SIZEOF(X) > 4)" the size is
      // not asked for when X does not exist.
      if (op == _OP_AND && eval && left.is_boolean() && !left.as_bool()) {
        expression(level + 1, false);
        left = texprvalue::create_bool(false);
        continue;
      }
      texprvalue right = expression(level + 1, eval);
      // Without eval the operands are placeholders, so combining them could only produce false
      // type errors; a plain FALSE takes their place.
      left = eval ? evaluate(left, &right, op) : texprvalue::create_bool(false);
    }
    return left;
  }

  // On a missing parenthesis the token is left unread and the caller gives up with an error value.
  bool open_parenthesis(tmsgnumber message) {
    if (token() == _LKLAMMER) {
      next();
      return true;
    }
    emit_message(message);
    return false;
  }

  // Factors nest through parentheses, NOT, ORD and sets: the depth is
  // bounded so that no expression exhausts the stack.
  texprvalue factor(bool eval) {
    // The exception leaves nesting_ as it stands. That has no effect, because it ends parse and
    // every expression gets a reader of its own.
    if (nesting_ >= max_expression_nesting) throw expression_too_deep();
    ++nesting_;
    texprvalue v = unnested_factor(eval);
    --nesting_;
    return v;
  }

  texprvalue unnested_factor(bool eval) {
    // Mac mode adds UNDEFINED and OPTION and lets DEFINED go without parentheses.
    bool mac = current_settings.mode_switches.contains(m_mac);
    switch (token()) {
      case _ID:
        // These names are tested before any macro lookup, so a macro of the same name does not
        // replace them.
        if (is_id("DEFINED")) return defined_factor(mac);
        if (mac && is_id("UNDEFINED")) return undefined_factor();
        if (mac && is_id("OPTION")) return option_factor();
        if (is_id("SIZEOF") || is_id("HIGH")) return symbol_factor(eval, is_id("HIGH"));
        if (is_id("DECLARED")) return declared_factor(eval);
        // The argument is a single factor, not a full expression. The result is made anew as an
        // integer, which drops the Boolean type: SETC stores ORD(TRUE) as "1" but TRUE as "TRUE".
        if (is_id("ORD")) {
          next();
          if (token() != _LKLAMMER) emit_message(scan_e_syntax_error_while_parsing);
          else next();
          texprvalue v = factor(eval);
          texprvalue r = texprvalue::create_int(0);
          if (eval) {
            if (v.is_ordinal()) r = texprvalue::create_int(v.as_int64());
            else wanted("Ordinal", v, "ORD");
          }
          expect_or(_RKLAMMER, scan_e_evaluating_conditional_compiling_expression);
          return r;
        }
        if (is_id("NOT")) {
          next();
          // NOT takes just the factor after it, so "NOT A AND B" means "(NOT A) AND B".
          texprvalue v = factor(eval);
          return eval ? evaluate(v, nullptr, _OP_NOT) : texprvalue::create_bool(false);
        }
        if (is_id("TRUE") || is_id("FALSE")) {
          bool b = is_id("TRUE");
          next();
          return texprvalue::create_bool(b);
        }
        {
          shortstring name = text();
          next();
          texprvalue v = substitute(name, eval);
          // Macros win over symbols: only what is still a text after substitution is looked up in
          // the program. The lookup uses the substituted text, so a macro whose value names a
          // constant gives that constant's value.
          if (eval && v.kind == valuekind::conststring) v = program_constant(shortstring(v.text), v);
          // In a part that does not count, an unknown name may be followed by an argument in
          // parentheses. It is read over so that the rest of the expression can still be parsed.
          if (!eval && v.kind == valuekind::conststring && token() == _LKLAMMER) {
            next();
            expression(0, false);
            expect(_RKLAMMER);
          }
          return v;
        }
      case _LKLAMMER: {
        // Parentheses start again at the weakest level, and the way back through factor counts one
        // more level of nesting.
        next();
        texprvalue v = expression(0, eval);
        expect(_RKLAMMER);
        return v;
      }
      case _LECKKLAMMER: {
        next();
        unsigned char set[32] = {};
        // Elements are identifiers and integers, and the comma between them is optional. Any other
        // token ends the loop, and expect then reports it unless it is the closing bracket.
        while (token() == _ID || token() == _INTCONST) {
          texprvalue e = factor(eval);
          // Elements that are no ordinals, such as names that stayed a text, add nothing to the
          // set.
          if (e.is_ordinal()) {
            // The remainder keeps the index inside the 32 bytes: 258 sets member 2.
            unsigned v = static_cast<unsigned>(e.ord.uvalue % 256);
            set[v / 8] = static_cast<unsigned char>(set[v / 8] | (1u << (v % 8)));
          }
          if (token() == _COMMA) next();
        }
        expect(_RECKKLAMMER);
        return texprvalue::create_set(set);
      }
      case _INTCONST: {
        texprvalue v;
        // A decimal integer beyond the unsigned 64-bit range converts to a real, hence the second
        // test. After the message the value 1 stands in so that parsing goes on.
        if (!texprvalue_from_text(text().view(), v) || v.kind != valuekind::constord) {
          emit_message(parser_e_invalid_integer_expression);
          v = texprvalue::create_int(1);
        }
        next();
        return v;
      }
      case _CSTRING: {
        // A quoted literal is final: unlike a bare identifier it is looked up neither as a macro
        // nor as a symbol.
        texprvalue v = texprvalue::create_str(text().view());
        next();
        return v;
      }
      case _REALNUMBER: {
        texprvalue v;
        if (!texprvalue_from_text(text().view(), v)) {
          emit_message(parser_e_illegal_floating_point_constant);
          v = texprvalue::create_real(1.0);
        } else if (v.kind != valuekind::constreal) {
          v = texprvalue::create_real(v.as_double());
        }
        next();
        return v;
      }
      default:
        // The token that starts no factor stays unread; the callers then meet it again.
        emit_message(scan_e_evaluating_conditional_compiling_expression);
        return texprvalue::create_error();
    }
  }

  // Reports a missing token with the given message and leaves the reader in place, so the token
  // found instead is still there for the caller.
  void expect_or(ttoken t, tmsgnumber message) {
    if (token() == t)
      next();
    else
      emit_message(message);
  }

  // Outside Mac mode a missing parenthesis is reported, but the name is read all the same. The
  // closing one is asked for only if there was an opening one.
  texprvalue defined_factor(bool mac) {
    next();
    bool parenthesis = token() == _LKLAMMER;
    if (parenthesis)
      next();
    else if (!mac)
      emit_message(scan_e_evaluating_conditional_compiling_expression);
    if (token() != _ID) {
      emit_message(scan_e_evaluating_conditional_compiling_expression);
      return texprvalue::create_error();
    }
    // The name is taken as written and its value is not substituted: the question is about the
    // macro itself.
    texprvalue v = texprvalue::create_bool(is_macro_defined(text().view()));
    next();
    if (parenthesis) expect_or(_RKLAMMER, scan_e_evaluating_conditional_compiling_expression);
    return v;
  }

  texprvalue undefined_factor() {
    next();
    if (token() != _ID) {
      emit_message(scan_e_evaluating_conditional_compiling_expression);
      return texprvalue::create_error();
    }
    tmacro* m = find_macro(text().view());
    // Asking after the macro counts as a use of it, as substituting its value does.
    if (m != nullptr) m->is_used = true;
    next();
    return texprvalue::create_bool(m == nullptr);
  }

  // OPTION(x) takes a single letter and tells whether that compiler switch is on.
  texprvalue option_factor() {
    next();
    if (!open_parenthesis(scan_e_evaluating_conditional_compiling_expression)) return texprvalue::create_error();
    if (token() != _ID || text().length() != 1) {
      emit_message(scan_e_evaluating_conditional_compiling_expression);
      return texprvalue::create_error();
    }
    texprvalue v = texprvalue::create_bool(check_switch(text().view()[0], '+'));
    next();
    expect_or(_RKLAMMER, scan_e_evaluating_conditional_compiling_expression);
    return v;
  }

  // SIZEOF and HIGH: the size, or the upper bound, of a variable or type.
  texprvalue symbol_factor(bool eval, bool high) {
    next();
    if (token() != _LKLAMMER) emit_message(scan_e_syntax_error_while_parsing);
    else next();
    // The 0 remains the answer for a part that does not count, and after the message for a symbol
    // that has no type.
    texprvalue v = texprvalue::create_int(0);
    if (token() == _ID) {
      shortstring name = text();
      next();
      if (!eval) {
        // The name is not looked up, but its ". name" parts have to be read so that the closing
        // parenthesis comes next.
        skip_qualification();
      } else if (tsym* sym = find_qualified_symbol(name)) {
        tdef* def = type_of_symbol(sym);
        if (def == nullptr)
          emit_message(scan_e_evaluating_conditional_compiling_expression);
        else if (!high)
          v = texprvalue::create_int(def->byte_size());
        else
          v = upper_bound_of(def);
      } else {
        v = texprvalue::create_error();
      }
    } else {
      emit_message(scan_e_evaluating_conditional_compiling_expression);
      v = texprvalue::create_error();
    }
    expect(_RKLAMMER);
    return v;
  }

  // The type whose size or bound a variable or type symbol stands for; nil
  // for the other kinds.
  static tdef* type_of_symbol(tsym* sym) {
    switch (sym->sym_kind) {
      case staticvarsym:
      case localvarsym:
      case paravarsym:
        // The class is checked besides the kind, because the static_cast that follows checks
        // nothing itself.
        return sym->is_a(tabstractvarsym::static_class()) ? static_cast<tabstractvarsym*>(sym)->var_def : nullptr;
      case typesym:
        return sym->is_a(ttypesym::static_class()) ? static_cast<ttypesym*>(sym)->type_def : nullptr;
      default:
        return nullptr;
    }
  }

  // No definition answers its bounds yet: every type is a mismatch.
  static texprvalue upper_bound_of(tdef* /*def*/) {
    emit_message(type_e_type_mismatch);
    return texprvalue::create_error();
  }

  // Reads over the remaining ". name" parts, so that after a failed lookup the caller finds its
  // closing parenthesis and no second error follows.
  void skip_qualification() {
    while (token() == _POINT) {
      next();
      if (token() == _ID) next();
    }
  }

  // The symbol of the name with the qualifications that follow it; nil, with
  // the message given, when one part is not found.
  tsym* find_qualified_symbol(const shortstring& name) {
    tsym* sym = nullptr;
    // The table the symbol was found in goes on to qualify, which needs it to tell whether a unit
    // name belongs to the current module.
    TSymtable* table = nullptr;
    if (!lookup_symbol(name, sym, table)) {
      emit_message1(sym_e_identifier_not_found, name.view());
      skip_qualification();
      return nullptr;
    }
    return qualify(sym, table);
  }

  // Follows ". name" parts: through the units and namespaces of the module
  // being compiled, then into records and objects.
  tsym* qualify(tsym* sym, TSymtable* table) {
    if ((sym->sym_kind == unitsym || sym->sym_kind == namespacesym) && table->is_in_current_module()) {
      // The dotted name grows here until it names a unit. For A.B.X, with A a namespace and A.B a
      // unit, "A" becomes "A.B", the table yields the unit symbol and the loop ends, leaving ".X"
      // to the lookup in that unit.
      shortstring joined = sym->lookup_name();
      while (sym->sym_kind == namespacesym && token() == _POINT) {
        next();
        if (token() != _ID) return sym;
        joined.append('.');
        joined.append(text().view());
        next();
        sym = static_cast<tsym*>(table->find_plain(joined));
        if (sym == nullptr) {
          emit_message1(sym_e_identifier_not_found, joined.view());
          skip_qualification();
          return nullptr;
        }
      }
      if (sym->sym_kind == namespacesym) {
        report_internal_error(201108260);
        return nullptr;
      }
      if (sym->sym_kind == unitsym && token() == _POINT) {
        if (!is_unit_level_table(table)) {
          report_internal_error(200501154);
          return nullptr;
        }
        next();
        if (token() != _ID) return sym;
        shortstring member = text();
        next();
        TSymtable* unit_table = nullptr;
        // On success sym changes from the unit to its member, and the loop below goes on from
        // there.
        if (!lookup_symbol_in_named_unit(joined, member, sym, unit_table)) {
          emit_message1(sym_e_identifier_not_found, member.view());
          skip_qualification();
          return nullptr;
        }
      }
    }
    while (token() == _POINT) {
      next();
      if (token() != _ID) break;
      shortstring member = text();
      next();
      // Only a type symbol can be looked into. A variable followed by a point gives no structure
      // and ends with the message that a type is expected.
      tdef* structure = sym->sym_kind == typesym && sym->is_a(ttypesym::static_class())
                            ? static_cast<ttypesym*>(sym)->type_def
                            : nullptr;
      if (structure == nullptr || (structure->def_kind != recorddef && structure->def_kind != objectdef)) {
        emit_message(structure == nullptr ? type_e_type_identifier_expected : sym_e_record_object_class_type);
        skip_qualification();
        return nullptr;
      }
      // Objects are searched with regard to visibility, seen from the object itself; records need
      // only a plain member lookup.
      tsym* found = nullptr;
      TSymtable* found_table = nullptr;
      if (structure->def_kind == objectdef)
        lookup_class_member_visible_from(structure, structure, member, {}, found, found_table);
      else
        found = lookup_structure_member(structure, member);
      if (found == nullptr) {
        emit_message1(sym_e_identifier_not_found, member.view());
        skip_qualification();
        return nullptr;
      }
      sym = found;
    }
    return sym;
  }

  static bool is_unit_level_table(const TSymtable* table) {
    return table->table_kind == globalsymtable || table->table_kind == staticsymtable;
  }

  // DECLARED: whether a symbol of the name exists, a generic's name carrying
  // its parameter count ("TLIST$2" for TList<,>).
  texprvalue declared_factor(bool eval) {
    next();
    if (!open_parenthesis(scan_e_evaluating_conditional_compiling_expression)) return texprvalue::create_error();
    if (token() != _ID) {
      emit_message(scan_e_evaluating_conditional_compiling_expression);
      return texprvalue::create_error();
    }
    shortstring name = text();
    next();
    // The scanner reads "<>" as one token, the unequal sign, so an empty pair of brackets arrives
    // here and stands for one parameter.
    if (token() == _NE) {
      name.append("$1");
      next();
    } else if (token() == _LT || token() == _LSHARPBRACKET) {
      next();
      // One parameter more than there are commas: "TMAP<,>" has one comma and is looked up as
      // "TMAP$2".
      int count = 1;
      while (token() == _COMMA) {
        ++count;
        next();
      }
      name.append('$');
      name.append(std::to_string(count));
      if (token() == _GT || token() == _RSHARPBRACKET)
        next();
      else
        emit_message(scan_e_evaluating_conditional_compiling_expression);
    }
    expect_or(_RKLAMMER, scan_e_evaluating_conditional_compiling_expression);
    // The name is read to its end in either case, but the symbol tables are asked only when the
    // result counts.
    return texprvalue::create_bool(eval && symbol_declared(name));
  }

  // A generic's placeholder type that stands for no real type does not
  // count as a declaration.
  static bool symbol_declared(const shortstring& name) {
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    if (!lookup_symbol(name, sym, table)) return false;
    // Every symbol other than a generic's placeholder type counts as declared at once; only the
    // placeholder needs the look at its definition below.
    if (sym->sym_kind != typesym || !sym->options.contains(sp_generic_dummy) ||
        !sym->is_a(ttypesym::static_class()))
      return true;
    tdef* def = static_cast<ttypesym*>(sym)->type_def;
    return def != nullptr && def->def_kind != errordef && def->def_kind != undefineddef &&
           !def->options.contains(df_generic);
  }

  // An identifier that is no macro and no number: a constant or an
  // enumeration value of the program gives its value, anything else stays
  // the text.
  texprvalue program_constant(const shortstring& name, texprvalue text_value) {
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    if (!lookup_symbol(name, sym, table)) return text_value;
    if (sym->sym_kind == unitsym || sym->sym_kind == namespacesym) {
      // A unit or namespace name has no value of its own, so the ". name" parts are followed to
      // the symbol meant. When that fails, qualify has already given the message.
      sym = qualify(sym, table);
      if (sym == nullptr) return texprvalue::create_error();
    }
    if (sym->sym_kind == constsym && sym->is_a(tconstsym::static_class())) {
      auto* c = static_cast<tconstsym*>(sym);
      // Only ordinal constants give their value here; for constants of other kinds the name stays
      // a text.
      if (c->const_kind == constord) return texprvalue::create_ord(c->value.ordinal);
    }
    if (sym->sym_kind == enumsym && sym->is_a(tenumsym::static_class()))
      return texprvalue::create_int(static_cast<tenumsym*>(sym)->value);
    return text_value;
  }

  // Follows a chain of macros to its end: if FOO is BAR and BAR is 5, the name goes from FOO to
  // BAR to "5" and the result is the number. What is neither a number nor a Boolean comes back as
  // a text, for the caller to look up.
  texprvalue substitute(shortstring name, bool eval) {
    if (!eval) return texprvalue::create_str(name.view());
    bool substituted = false;
    bool found_defined = false;
    bool last_found = false;
    for (int lookups = 1;; ++lookups) {
      // Bounds the chain, since a macro whose value is its own name would never end. The text
      // reached so far is then used.
      if (lookups > 16) {
        emit_message(scan_w_expanding_macros_exceeds_depth);
        break;
      }
      tmacro* m = find_macro(name.view());
      last_found = m != nullptr;
      if (m == nullptr || !m->defined) break;
      found_defined = true;
      if (m->value_text == nullptr) {
        emit_message1(scan_e_macro_compile_time_variable, name.view());
        break;
      }
      std::string_view value = m->value();
      if (value.size() > 255) {
        emit_message(scan_w_macro_contents_limited_255);
        value = value.substr(0, 255);
      }
      // The value becomes the next name to look up, and names are looked up in upper case.
      name = upcase_shortstring(shortstring(value));
      substituted = true;
      m->is_used = true;
      // The value of a compile-time variable is final and is not taken for the name of another
      // macro.
      if (m->is_compile_time_variable) break;
    }
    texprvalue v;
    if (texprvalue_from_text(name.view(), v)) return v;
    // A variable that SETC set to "TRUE" leaves the loop right after it was found, so last_found
    // is still set and the text becomes a Boolean again. For an ordinary macro the loop goes round
    // once more, and last_found then tells of the lookup of its value.
    if (last_found && (name == std::string_view("TRUE") || name == std::string_view("FALSE")))
      return texprvalue::create_bool(name == std::string_view("TRUE"));
    if (current_settings.mode_switches.contains(m_mac) && !substituted && !found_defined)
      emit_message1(scan_e_compile_time_variable_macro, name.view());
    return texprvalue::create_str(name.view());
  }
};

}  // namespace

// Reads one token, leaving its kind in expression_token and its text in expression_token_text.
// Apart from the end of the directive, the scanner then stands on the first character after the
// token.
ttoken tscannerfile::read_expression_token() {
  skip_spaces();
  ttoken t = NOTOKEN;
  bool upper = true;
  char c = current_char;
  if (c == end_of_input_char) {
    report_open_conditionals();
    t = _EOF;
  } else if (c == '$' || c == '%') {
    read_number_text();
    t = _INTCONST;
  } else if (c == '&') {
    read_number_text();
    // An "&" with no octal digit after it has a length of 1 and introduces an identifier instead.
    // That name skips the search for reserved words, so "&and" is an identifier and not the
    // operator.
    if (token_upper_text.length() == 1) {
      read_identifier_text();
      t = _ID;
    } else {
      t = _INTCONST;
    }
  } else if (c == '\'') {
    expression_token_text = read_quoted_text();
    // Quoted text keeps its case, so it must not be replaced by the upper-case text at the end.
    upper = false;
    t = _CSTRING;
  } else if (c >= '0' && c <= '9') {
    read_number_text();
    t = _INTCONST;
    if (current_char == '.') {
      token_upper_text.append('.');
      read_char();
      // A point after a number has to start a fraction; texprvalue_from_text makes the same
      // demand.
      if (!(current_char >= '0' && current_char <= '9')) fail_on_illegal_char(current_char);
      while (current_char >= '0' && current_char <= '9') {
        token_upper_text.append(current_char);
        read_char();
      }
      t = _REALNUMBER;
    }
    if (current_char == 'E' || current_char == 'e') {
      // The exponent letter is stored in upper case, so 2.5e-3 has the text "2.5E-3".
      token_upper_text.append('E');
      read_char();
      if (current_char == '+' || current_char == '-') {
        token_upper_text.append(current_char);
        read_char();
      }
      if (!(current_char >= '0' && current_char <= '9')) fail_on_illegal_char(current_char);
      while (current_char >= '0' && current_char <= '9') {
        token_upper_text.append(current_char);
        read_char();
      }
      t = _REALNUMBER;
    }
  } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
    read_identifier_text();
    t = _ID;
    ttoken word = search_word(token_upper_text.view());
    // Reserved words that stand for a binary operator become that operator's token. NOT is not in
    // the list and stays an identifier, which is how unnested_factor recognizes it.
    ttoken op = word != NOTOKEN && is_reserved_word(word) ? (*token_records)[word].operator_token : NOTOKEN;
    if (op != NOTOKEN) {
      switch (op) {
        case _PLUS: case _MINUS: case _STAR: case _SLASH: case _EQ: case _GT: case _LT: case _GTE: case _LTE:
        case _NE: case _OP_IN: case _OP_OR: case _OP_AND: case _OP_DIV: case _OP_MOD: case _OP_SHL: case _OP_SHR:
        case _OP_XOR:
          t = op;
          break;
        default:
          break;
      }
    }
  } else {
    token_upper_text.set_length(0);
    token_upper_text.append(c);
    switch (c) {
      case '(': t = _LKLAMMER; break;
      case ')': t = _RKLAMMER; break;
      case '*':
        // In a parenthesis comment "*)" ends the directive like "}".
        t = current_comment_style == comment_oldtp && peek_char() == ')' ? _END : _STAR;
        break;
      case '+': t = _PLUS; break;
      case ',': t = _COMMA; break;
      case '-': t = _MINUS; break;
      case '.': t = _POINT; break;
      case '/': t = _SLASH; break;
      case '[': t = _LECKKLAMMER; break;
      case ']': t = _RECKKLAMMER; break;
      case '=': t = _EQ; break;
      case '<':
        // Whether this is "<", "<=" or "<>" shows only in the next character, so that one is read
        // here already.
        read_char();
        if (current_char == '=' || current_char == '>') {
          t = current_char == '=' ? _LTE : _NE;
          token_upper_text.append(current_char);
          read_char();
        } else {
          t = _LT;
        }
        break;
      case '>':
        read_char();
        if (current_char == '=') {
          t = _GTE;
          token_upper_text.append('=');
          read_char();
        } else {
          t = _GT;
        }
        break;
      case '}': t = _END; break;
      default:
        fail_on_illegal_char(c);
    }
    // "<" and ">" have read their next character already; the end of the
    // directive stays under the reader so that the directive ends there.
    if (c != '<' && c != '>' && t != _END) read_char();
  }
  if (upper) expression_token_text = token_upper_text;
  expression_token = t;
  return t;
}

// The text of the value is set before the type is checked, so the caller has it even when the
// result is no Boolean. Such a result is reported and counts as false.
bool evaluate_if_expression(shortstring& shown_text) {
  texprvalue v = expression_reader(*active_scanner).parse();
  shown_text = shortstring(v.as_str());
  if (!v.is_boolean()) {
    emit_message3(scan_e_compile_time_expression_wanted, "Boolean", v.type_name(), "IF or ELSEIF");
    return false;
  }
  return v.as_bool();
}

// Gives the text to be stored for the variable, in a form that substitute turns back into the same
// value: a Boolean as TRUE or FALSE, a number as its digits.
std::string evaluate_setc_expression() {
  texprvalue v = expression_reader(*active_scanner).parse();
  if (!v.is_boolean() && !v.is_integer())
    emit_message3(scan_e_compile_time_expression_wanted, "Boolean, Integer", v.type_name(), "SETC");
  // Asks for the type and not is_boolean, so that the integers 0 and 1 are stored as digits and
  // stay integers.
  if (v.type == valuetype::boolean) return v.as_bool() ? "TRUE" : "FALSE";
  return v.as_str();
}

// On failure the message names the directive and value is left untouched, so the caller has to
// look at the result first.
bool read_integer_expression(std::string_view directive_name, std::int64_t& value) {
  texprvalue v = expression_reader(*active_scanner).parse();
  if (!v.is_integer()) {
    emit_message3(scan_e_compile_time_expression_wanted, "Integer", v.type_name(), directive_name);
    return false;
  }
  value = v.as_int64();
  return true;
}

}  // namespace qxc
