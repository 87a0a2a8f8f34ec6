// Least bodies of the compile-time expression of $IF and of the macro and
// include directives, for as long as the preprocessor expressions and the
// macro handling are not there.  The condition knows DEFINED(X), UNDEFINED X,
// TRUE, FALSE and decimal constants, with NOT, AND and OR; DEFINE and UNDEF
// define and undefine without values; the include and output-name
// directives do nothing; no identifier is a macro.
#include <cstdint>

#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "scanner/scanner.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// A value: a boolean (is_boolean) or an integer.
struct least_value {
  bool valid = true;
  std::int64_t number = 0;
  bool is_boolean() const { return valid && (number == 0 || number == 1); }
};

least_value read_factor(tscannerfile& s);

least_value read_condition(tscannerfile& s) {
  least_value left = read_factor(s);
  for (;;) {
    s.skip_spaces();
    if (!(current_char >= 'A' && current_char <= 'Z') && !(current_char >= 'a' && current_char <= 'z')) return left;
    shortstring op = upcase_shortstring(s.read_identifier());
    least_value right = read_factor(s);
    if (!left.is_boolean() || !right.is_boolean()) {
      emit_message(scan_e_evaluating_conditional_compiling_expression);
      left.valid = false;
    } else if (op == shortstring("AND")) {
      left.number = left.number & right.number;
    } else if (op == shortstring("OR")) {
      left.number = left.number | right.number;
    } else {
      emit_message(scan_e_syntax_error_while_parsing);
      left.valid = false;
    }
  }
}

least_value read_factor(tscannerfile& s) {
  least_value v;
  s.skip_spaces();
  if (current_char >= '0' && current_char <= '9') {
    while (current_char >= '0' && current_char <= '9') {
      v.number = v.number * 10 + (current_char - '0');
      s.read_char();
    }
    return v;
  }
  if (current_char == '(') {
    s.read_char();
    v = read_condition(s);
    s.skip_spaces();
    if (current_char == ')')
      s.read_char();
    else
      emit_message(scan_e_syntax_error_while_parsing);
    return v;
  }
  shortstring name = s.read_identifier();
  if (name == shortstring("NOT")) {
    v = read_factor(s);
    if (v.is_boolean()) v.number = 1 - v.number;
    return v;
  }
  if (name == shortstring("TRUE") || name == shortstring("FALSE")) {
    v.number = name == shortstring("TRUE") ? 1 : 0;
    return v;
  }
  bool undefined = name == shortstring("UNDEFINED") && current_settings.mode_switches.contains(m_mac);
  if (name == shortstring("DEFINED") || undefined) {
    s.skip_spaces();
    bool parenthesis = current_char == '(';
    if (parenthesis) {
      s.read_char();
      s.skip_spaces();
    }
    shortstring macro = s.read_identifier();
    if (macro.empty()) {
      emit_message(scan_e_evaluating_conditional_compiling_expression);
      v.valid = false;
      return v;
    }
    v.number = is_macro_defined(macro.view()) != undefined ? 1 : 0;
    if (parenthesis) {
      s.skip_spaces();
      if (current_char == ')')
        s.read_char();
      else
        emit_message(scan_e_evaluating_conditional_compiling_expression);
    }
    return v;
  }
  emit_message(scan_e_evaluating_conditional_compiling_expression);
  v.valid = false;
  return v;
}

shortstring read_macro_name() {
  tscannerfile& s = *active_scanner;
  s.skip_spaces();
  return s.read_identifier();
}

}  // namespace

bool evaluate_if_expression(shortstring& shown_text) {
  least_value v = read_condition(*active_scanner);
  shown_text = v.valid ? int64_to_text(v.number) : shortstring();
  if (!v.is_boolean()) {
    emit_message3(scan_e_compile_time_expression_wanted, "Boolean", v.valid ? "Int64" : "<erroneous type>",
                  "IF or ELSEIF");
    return false;
  }
  return v.number == 1;
}

void directive_define() {
  shortstring name = read_macro_name();
  if (!name.empty()) define_predefined_macro(name.view());
}

void directive_definec() { directive_define(); }

void directive_undefine() {
  shortstring name = read_macro_name();
  if (!name.empty()) undefine_predefined_macro(name.view());
}

void directive_setc() {}

void directive_include() {}

void directive_libprefix() {}

void directive_libsuffix() {}

void directive_extension() {}

// No identifier is expanded as a macro yet.
bool tscannerfile::expand_macro_identifier() { return false; }

}  // namespace qxc
