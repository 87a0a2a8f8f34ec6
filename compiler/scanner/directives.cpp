// The compiler directives of settings, switches and messages, the switch
// helpers that every directive handler uses, and the registration of all
// handlers.
#include "scanner/directives.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "parser/parsestatement.h"
#include "parser/syscallconv.h"
#include "scanner/localswitch.h"
#include "scanner/options.h"
#include "scanner/scanner.h"
#include "scanner/scannermodule.h"
#include "scanner/switchlists.h"
#include "symbols/symtable.h"

namespace qxc {

// Entries below switches_state_stack_position hold the settings saved by each PUSH not yet popped.
// The position is also the index of the next free entry, so PUSH writes there before counting up,
// and POP counts down before reading.
tsavedswitchesstate switches_state_stack[switches_state_stack_size];
std::int32_t switches_state_stack_position = 0;

// WAIT reads from this variable rather than from stdin directly, so another stream can stand in
// for the console.
std::FILE* wait_input_file = stdin;

namespace {

// The pointer is dereferenced without a test, so every helper and handler that calls this needs an
// active scanner.
tscannerfile& scanner() { return *active_scanner; }

}  // namespace

// ---------------------------------------------------------------------------
// Switch helpers.

void apply_letter_switch(char letter) {
  // A state other than "+" or "-" changes nothing and gets no message here. The state is read even
  // then, so the argument is consumed from the input.
  char state = scanner().read_switch_state();
  if (state == '+' || state == '-') handle_switch(letter, state);
}

// Message letters go to the pending verbosity and not to handle_switch, because the same letter
// can mean something else there: H stands for hints here, but LONGSTRINGS passes H as an ordinary
// letter switch.
void apply_message_letter(char letter) {
  char state = scanner().read_switch_state();
  if (state == '+' || state == '-') record_pending_verbosity_switch(letter, state);
}

// Module switches change the current settings at once, unlike local switches, which are recorded
// as pending. The state is returned so that a caller can act on it.
char apply_module_switch(tmoduleswitch value) {
  char state = scanner().read_switch_state();
  // With cs_modulenone the argument is still read and returned, but no setting is touched.
  if (value == cs_modulenone) return state;
  if (state == '+')
    current_settings.module_switches.include(value);
  else if (state == '-')
    current_settings.module_switches.exclude(value);
  return state;
}

// The change is only recorded here. It reaches the current settings when the pending switches are
// flushed, so code that reads the local switches before that still sees the old value.
void apply_local_switch(tlocalswitch value) {
  char state = scanner().read_switch_state();
  if (state == '+' || state == '-') record_pending_local_switch(value, state);
}

// Here any state except '\0' is recorded, since a third state besides "+" and "-" asks for the
// start-up value. Testing for the two signs, as the plain variant does, would lose that request.
char apply_local_switch_with_default(tlocalswitch value) {
  char state = scanner().read_switch_state_with_default_keyword();
  // Any state but "+" and "-" takes the start-up state.
  if (state != '\0') record_pending_local_switch(value, state);
  return state;
}

// A directive without a state counts as "+". The mask may hold several bits: "-" clears exactly
// those bits and leaves the other module flags alone.
void apply_module_flag(std::uint32_t mask) {
  char state = scanner().read_switch_state_or_default('+');
  // The state has been read before this test, so the argument is consumed even when there is no
  // module whose flags could change.
  if (state == '\0' || scanner_module() == nullptr) return;
  if (state == '-')
    scanner_module()->flags &= ~mask;
  else
    scanner_module()->flags |= mask;
}

// The whole rest of the comment becomes the message text, and the message number decides its
// severity.
void report_user_message(tmsgnumber number) {
  scanner().skip_spaces();
  shortstring text = scanner().read_comment_text();
  emit_message1(number, text.str());
}

// Reads two or three numbers separated by dots. Missing trailing parts stay 0: "3.1" with a
// revision wanted gives 3, 1, 0 and the text "3.1". On a failure the result is false, the text is
// empty and all three numbers are 0, because they are assigned only after the loop has succeeded.
bool read_version_numbers(bool with_revision, std::uint16_t& major, std::uint16_t& minor, std::uint16_t& revision,
                          std::string& text) {
  tscannerfile& s = scanner();
  std::uint16_t numbers[3] = {0, 0, 0};
  int wanted = with_revision ? 3 : 2;
  major = minor = revision = 0;
  text.clear();
  // Two strings grow side by side: read_so_far keeps the source spelling for the error message,
  // while text gets the normalised numbers for the caller.
  std::string read_so_far;
  s.skip_spaces();
  for (int i = 0; i < wanted; ++i) {
    if (i > 0) {
      // A number with no dot after it ends the version early without an error. Once a dot has been
      // read, though, a number must follow.
      if (current_char != '.') break;
      s.read_char();
      read_so_far += '.';
      text += '.';
    }
    std::int32_t error_position = 0;
    std::int32_t value = s.read_number_value(error_position);
    // Each part must fit an unsigned 16-bit number, which makes the cast below lossless. For
    // "3.70000" the second part fails and the message shows "3.70000".
    if (error_position != 0 || token_upper_text.empty() || value < 0 || value > 65535) {
      // What was read, as it was written.
      emit_message1(scan_e_wrong_format_version_directive, read_so_far + token_upper_text.str());
      text.clear();
      return false;
    }
    read_so_far += token_upper_text.str();
    numbers[i] = static_cast<std::uint16_t>(value);
    // The text is made of the numbers ("01" and "$1" both give "1").
    text += std::to_string(value);
  }
  major = numbers[0];
  minor = numbers[1];
  revision = numbers[2];
  return true;
}

// The warning is given here, so a caller that gets false just returns. Without a module there is
// nothing to be misplaced in, and the answer is true.
bool in_global_position() {
  if (scanner_module() == nullptr || scanner_module()->global_directives_allowed) return true;
  emit_message(scan_w_misplaced_global_compiler_switch);
  return false;
}

// ---------------------------------------------------------------------------
// The directives of settings, switches and messages.

namespace {

// Record packing of C records and of the 68k Macintosh layout (255 and 253
// as bytes).
constexpr std::int8_t c_record_packing = static_cast<std::int8_t>(255);
// As signed bytes, 255 is -1 and 253 is -3. Both lie outside the 1 to 32 that
// record_packing_number yields, so they cannot be confused with an alignment written as a number.
constexpr std::int8_t mac68k_record_packing = static_cast<std::int8_t>(253);
// The floating-point register limit of NORMAL and DEFAULT (255 as a byte).
constexpr std::int8_t default_fpu_register_limit = static_cast<std::int8_t>(255);

// Blanks skipped, a word of identifier characters (digits too), upper-cased.
shortstring read_word() {
  scanner().skip_spaces();
  return scanner().read_identifier();
}

// The rest of the directive's comment without leading and trailing blanks.
shortstring read_trimmed_comment_text() { return trim_blanks_short(scanner().read_comment_text()); }

// A text of one to nine decimal digits.
bool decimal_value(std::string_view text, std::int32_t& value) {
  // Nine digits give at most 999999999, which fits 32 bits, while ten digits could overflow. The
  // empty text is refused too, so a directive without an argument does not count as 0.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    // A failure can leave a partial value behind: "12x" returns false with 12 in value. Use the
    // value only when the result is true.
    if (c < '0' || c > '9') return false;
    // For "123" the value runs through 1, 12 and 123.
    value = value * 10 + (c - '0');
  }
  return true;
}

bool mac_mode() { return current_settings.mode_switches.contains(m_mac); }

// A directive that writes a packing or the alignment of the current settings
// at once supersedes the value that a POP left pending for the same field;
// otherwise the next flush would put the older value back.
void drop_pending_value(std::uint8_t flag) { pending_state.pending_flags &= static_cast<std::uint8_t>(~flag); }

// Takes effect at once. If a POP has left 8 pending and PACKRECORDS 1 follows, the pending flag is
// dropped and 1 is stored; with the flag still set, the next flush would bring back 8.
void set_record_packing(std::int8_t value) {
  drop_pending_value(pending_record_packing);
  current_settings.record_packing = value;
}

void set_enum_packing(std::int8_t value) {
  drop_pending_value(pending_enum_packing);
  current_settings.enum_packing = value;
}

void set_set_packing(std::int8_t value) {
  drop_pending_value(pending_set_packing);
  current_settings.set_packing = value;
}

// 1, 2, 4, 8, 16 or 32 as a record packing.
bool record_packing_number(const shortstring& word, std::int8_t& value) {
  std::int32_t n = 0;
  // Numbers are compared by value and not by spelling, so "08" is accepted as 8. The largest
  // accepted value, 32, fits the signed byte.
  if (!decimal_value(word.view(), n)) return false;
  if (n != 1 && n != 2 && n != 4 && n != 8 && n != 16 && n != 32) return false;
  value = static_cast<std::int8_t>(n);
  return true;
}

// Handlers of the switch families.
template <char Letter>
void letter_directive() {
  apply_letter_switch(Letter);
}

// The template argument carries the switch, so each instantiation is a handler without parameters
// that can stand in a table row.
template <tlocalswitch Switch>
void local_directive() {
  apply_local_switch(Switch);
}

// The state that the helper returns is not needed here; the recording has already been done.
template <tlocalswitch Switch>
void local_directive_with_default() {
  apply_local_switch_with_default(Switch);
}

template <tmoduleswitch Switch>
void module_directive() {
  apply_module_switch(Switch);
}

template <char Letter>
void message_letter_directive() {
  apply_message_letter(Letter);
}

template <tmsgnumber Number>
void user_message_directive() {
  report_user_message(Number);
}

// For directives whose value is part of their name, such as A4 or Z2 below, so no argument is
// read.
template <std::int8_t Value>
void record_packing_directive() {
  set_record_packing(Value);
}

template <std::int8_t Value>
void enum_packing_directive() {
  set_enum_packing(Value);
}

// ENDREGION, REGION, EXTERNALSYM, HPPEMIT, NODEFINE, LIBEXPORT and
// STRINGCHECKS: the argument goes with the rest of the comment.
void directive_ignored() {}

// A number is tried first, then the words. ON means 4 and OFF means 1; the Macintosh words count
// only in mac mode and are otherwise reported like any unknown word, with the packing left as it
// was.
void directive_align() {
  shortstring word = read_word();
  std::int8_t value = 0;
  if (record_packing_number(word, value))
    set_record_packing(value);
  else if (word == "ON")
    set_record_packing(4);
  else if (word == "OFF")
    set_record_packing(1);
  else if (mac_mode() && word == "MAC68K")
    set_record_packing(mac68k_record_packing);
  else if (mac_mode() && (word == "POWER" || word == "POWERPC"))
    set_record_packing(c_record_packing);
  else if (mac_mode() && word == "RESET")
    set_record_packing(default_settings.record_packing);
  else
    emit_message1(scan_e_illegal_record_alignment_specifier, word.view());
}

void directive_packrecords() {
  // On the JVM targets this is a warning only: the argument is still read and the packing still
  // set.
  if (target_system.system == system_jvm_java32 || target_system.system == system_jvm_android32)
    emit_message1(scan_w_directive_ignored_current_target, "PACKRECORDS");
  shortstring word = read_word();
  std::int8_t value = 0;
  if (record_packing_number(word, value))
    set_record_packing(value);
  else if (word == "C")
    set_record_packing(c_record_packing);
  else if (word == "NORMAL" || word == "DEFAULT")
    set_record_packing(default_settings.record_packing);
  else
    emit_message1(scan_e_illegal_record_alignment_specifier, word.view());
}

void directive_packset() {
  shortstring word = read_word();
  // Character positions of a shortstring start at 1, so word[1] is the first character. The
  // comparisons let through just one-digit words, hence "8" gives 8. Because the text is compared,
  // "08" is refused here although the record packing accepts it.
  if (word == "1" || word == "2" || word == "4" || word == "8")
    set_set_packing(static_cast<std::int8_t>(word[1] - '0'));
  else if (word == "FIXED" || word == "DEFAULT" || word == "NORMAL")
    set_set_packing(0);
  else
    emit_message(scan_e_illegal_set_packing_value);
}

// MINENUMSIZE and PACKENUM.
void directive_packenum() {
  // The words NORMAL and DEFAULT mean a fixed 4 and do not consult the start-up settings, unlike
  // the same words of PACKRECORDS.
  shortstring word = read_word();
  if (word == "1" || word == "2" || word == "4")
    set_enum_packing(static_cast<std::int8_t>(word[1] - '0'));
  else if (word == "NORMAL" || word == "DEFAULT")
    set_enum_packing(4);
  else
    emit_message1(scan_e_illegal_enum_minimum_size, word.view());
}

void directive_codealign() {
  shortstring text = read_trimmed_comment_text();
  // The list is applied on top of the alignment passed in, so an alignment left pending by a POP
  // must first become the current one. Dropping it without the copy would lose what the POP
  // restored, and leaving the flag set would let the next flush overwrite this directive.
  if (pending_state.pending_flags & pending_alignment) {
    current_settings.alignment = pending_state.alignment;
    drop_pending_value(pending_alignment);
  }
  if (!parse_alignment_list(text.view(), current_settings.alignment)) emit_message(scan_e_illegal_alignment_directive);
}

void directive_asmcpu() {
  shortstring word = read_word();
  // Inside an assembler block this message is given, but the setting is changed all the same.
  if (inside_assembler_block) emit_message1(scan_w_asm_reader_switch_not, word.view());
  tcputype cpu = cpu_none;
  // CURRENT copies the processor type in force now; a later change of cpu_type does not carry over
  // to asm_cpu_type.
  if (word == "ANY")
    current_settings.asm_cpu_type = cpu_none;
  else if (word == "CURRENT")
    current_settings.asm_cpu_type = current_settings.cpu_type;
  else if (cpu_type_by_name(word.view(), cpu))
    current_settings.asm_cpu_type = cpu;
  else
    emit_message1(scan_e_illegal_assembler_cpu_instruction, word.view());
}

void directive_asmmode() {
  shortstring word = read_word();
  if (inside_assembler_block) emit_message1(scan_w_asm_reader_switch_not, word.view());
  // DEFAULT returns to the mode of the initial settings, not to the one in force before the last
  // ASMMODE.
  if (word == "DEFAULT")
    current_settings.asm_mode = initial_settings.asm_mode;
  else if (!select_asm_mode_by_name(word.view(), current_settings.asm_mode))
    emit_message1(scan_e_illegal_assembler_style_specified, word.view());
}

void directive_calling() {
  shortstring name = read_word();
  // Only a missing name is reported here. Any other word is recorded as pending without being
  // checked at this point.
  if (name.empty())
    emit_message(parser_e_procedure_directive_expected);
  else
    record_pending_calling_convention(name);
}

// UTF-8 is recognised by its two spellings in any letter case and stored as 65001, its code page
// number. Other names are looked up as they were written.
void directive_codepage() {
  if (!in_global_position()) return;
  shortstring name = read_trimmed_comment_text();
  std::string upper_name = upcase_ansistring(name.view());
  if (upper_name == "UTF8" || upper_name == "UTF-8")
    current_settings.source_code_page = 65001;
  else if (charset_name_available(name.view()))
    current_settings.source_code_page = code_page_by_name(name.view());
  else
    emit_message1(option_e_unknown_codepage, name.view());
  current_settings.mode_switches.exclude(m_systemcodepage);
  current_settings.module_switches.exclude(cs_system_codepage);
  current_settings.module_switches.include(cs_explicit_codepage);
}

void directive_fputype() {
  // The macro name is built from the current type, so the old macro must go before the type
  // changes; afterwards its name could no longer be formed. The definition at the end uses
  // whatever type is then in force, so an illegal name simply brings the old macro back.
  undefine_predefined_macro(std::string("FPU") + fpu_type_names[current_settings.fpu_type]);
  shortstring name = upcase_shortstring(read_trimmed_comment_text());
  tfputype fpu = current_settings.fpu_type;
  if (fpu_type_by_name(name.view(), fpu))
    current_settings.fpu_type = fpu;
  else
    report_message_text(vl_error, "Illegal FPU type");
  define_predefined_macro(std::string("FPU") + fpu_type_names[current_settings.fpu_type]);
}

void directive_interfaces() {
  shortstring word = read_word();
  if (word == "COM")
    current_settings.interface_type = it_interfacecom;
  else if (word == "CORBA")
    current_settings.interface_type = it_interfacecorba;
  else if (word == "DEFAULT")
    current_settings.interface_type = initial_settings.interface_type;
  else
    emit_message(scan_e_illegal_interface_type_specified);
}

void directive_maxfpuregisters() {
  shortstring word = read_word();
  std::int32_t n = 0;
  // No lower bound is needed because decimal_value accepts no sign. A number such as 9 matches
  // neither this test nor the words and ends in the error.
  if (decimal_value(word.view(), n) && n <= 8)
    current_settings.max_fpu_registers = static_cast<std::int8_t>(n);
  else if (word == "NORMAL" || word == "DEFAULT")
    current_settings.max_fpu_registers = default_fpu_register_limit;
  else
    emit_message(scan_e_illegal_value_fpu_register);
}

void directive_minfpconstprec() {
  shortstring word = read_word();
  if (!float_constant_precision_from_text(word.view(), current_settings.min_float_const_precision))
    emit_message1(scan_e_illegal_minimal_floating_point, word.view());
}

// A text that starts with a quote is a note. Otherwise a level word must come first: MESSAGE WARN
// 'x' gives a warning with the text x, while an unknown word is itself reported and the text after
// it is not shown.
void directive_message() {
  tscannerfile& s = scanner();
  s.skip_spaces();
  tmsgnumber number = scan_n_user_defined;
  if (current_char != '\'') {
    struct tmessagelevel {
      const char* word;
      tmsgnumber number;
    };
    static const tmessagelevel levels[] = {
        {"WARN", scan_w_user_defined},  {"WARNING", scan_w_user_defined}, {"ERROR", scan_e_user_defined},
        {"FATAL", scan_f_user_defined}, {"HINT", scan_h_user_defined},    {"NOTE", scan_n_user_defined},
        {"INFO", scan_i_user_defined},
    };
    shortstring word = s.read_identifier();
    const tmessagelevel* found = nullptr;
    for (const tmessagelevel& level : levels)
      if (word == level.word) found = &level;
    if (found == nullptr) {
      emit_message1(scan_w_illegal_compiler_directive, word.view());
      return;
    }
    number = found->number;
    // Blanks after the level word must be skipped before the test below, or a quoted text would be
    // taken for plain comment text with its quotes.
    s.skip_spaces();
  }
  if (current_char == '\'')
    emit_message1(number, s.read_quoted_text().view());
  else
    emit_message1(number, s.read_comment_text().view());
}

void directive_mode() {
  if (!in_global_position()) return;
  shortstring word = read_word();
  // A mode can be set while the module still allows it. MACPAS is accepted later as well, provided
  // that mac mode is already on.
  if (scanner_module() == nullptr || scanner_module()->mode_switch_allowed || (mac_mode() && word == "MACPAS")) {
    if (!set_compile_mode(word.view(), false)) emit_message1(scan_w_illegal_compiler_switch, word.view());
  } else {
    emit_message1(scan_e_mode_switch_not_allowed, word.view());
  }
  // The permission is used up by the first MODE that gets this far, even when its word was unknown
  // or refused.
  if (scanner_module() != nullptr) scanner_module()->mode_switch_allowed = false;
}

void directive_modeswitch() {
  if (!in_global_position()) return;
  shortstring word = read_word();
  // A missing state counts as "+". The sign is then appended to the word, because set_mode_switch
  // takes both in one text: the word CLASS with "-" is passed as "CLASS-".
  char state = scanner().read_switch_state_or_default('+');
  if (state == '\0') return;
  if (!set_mode_switch((word + state).view(), false)) emit_message1(scan_w_illegal_compiler_switch, word.view());
}

void directive_optimization() {
  shortstring text = read_trimmed_comment_text();
  // The upper-cased copy serves only to recognise the three words. The list parser and the error
  // message get the text as it was written.
  shortstring word = upcase_shortstring(text);
  if (word == "ON")
    current_settings.optimizer_switches = level2_optimizer_switches;
  else if (word == "OFF")
    current_settings.optimizer_switches.clear();
  else if (word == "DEFAULT")
    current_settings.optimizer_switches = initial_settings.optimizer_switches;
  else if (!parse_optimizer_switches(text.view(), current_settings.optimizer_switches))
    emit_message1(scan_e_illegal_optimization_specified, text.view());
}

void directive_syscall() {
  shortstring name = read_word();
  const tsyscallconvention* convention = find_syscall_convention_by_name(name.view());
  // The two failures get separate warnings, one for a word that names no convention and one for a
  // convention the target does not have. In both cases the default stays as it was.
  if (convention == nullptr)
    emit_message(scan_w_invalid_syscall_convention_specified);
  else if (!convention->valid_systems.contains(target_system.system))
    emit_message(scan_w_specified_syscall_convention_not);
  else
    set_default_syscall_convention(convention->option);
}

void directive_targetswitch() {
  shortstring text = read_trimmed_comment_text();
  // The same condition as in in_global_position, but without its warning: the answer is handed to
  // the parser instead of ending the directive.
  bool global = scanner_module() == nullptr || scanner_module()->global_directives_allowed;
  // What the parser does not accept is ignored without a message.
  parse_target_switches(text.view(), current_settings.target_switches, global);
}

void directive_wait() {
  // The info level is switched on just for the prompt, so that the user sees why the compilation
  // has stopped. The old verbosity is restored on both ways out, since emit_message may throw.
  std::uint32_t verbosity = compiler_status.verbosity;
  compiler_status.verbosity |= vl_info;
  try {
    emit_message(scan_i_press_return_continue);
  } catch (...) {
    compiler_status.verbosity = verbosity;
    throw;
  }
  compiler_status.verbosity = verbosity;
  // Reads up to and including the end of the line, so a second WAIT waits for a new line. The end
  // of the input also ends the wait, which keeps a run without a console from hanging.
  for (int c = std::getc(wait_input_file); c != EOF && c != '\n'; c = std::getc(wait_input_file)) {
  }
}

// The messages that a WARN identifier stands for.
struct twarnidentifier {
  const char* name;
  tmsgnumber numbers[2];  // the second 0 when there is one
};

// Most rows control one message. Where a row has two numbers, both get the same state: WARN
// SYMBOL_DEPRECATED OFF silences the hint with and without a text.
const twarnidentifier warn_identifiers[] = {
    {"CONSTRUCTING_ABSTRACT",
     {type_w_constructing_class_abstract_method, type_w_creating_instance_abstract_class}},
    {"IMPLICIT_VARIANTS", {parser_w_implicit_uses_variants_unit, tmsgnumber(0)}},
    {"NO_RETVAL", {sym_w_function_result_does_not, tmsgnumber(0)}},
    {"SYMBOL_DEPRECATED", {sym_h_symbol_deprecated, sym_h_symbol_deprecated_with_message}},
    {"SYMBOL_EXPERIMENTAL", {sym_h_symbol_experimental, tmsgnumber(0)}},
    {"SYMBOL_LIBRARY", {sym_h_symbol_belongs_library, tmsgnumber(0)}},
    {"SYMBOL_PLATFORM", {sym_h_symbol_not_portable, tmsgnumber(0)}},
    {"SYMBOL_UNIMPLEMENTED", {sym_h_symbol_not_implemented, tmsgnumber(0)}},
    {"UNIT_DEPRECATED", {sym_w_unit_deprecated, sym_w_unit_deprecated_with_message}},
    {"UNIT_EXPERIMENTAL", {sym_w_unit_experimental, tmsgnumber(0)}},
    {"UNIT_LIBRARY", {sym_w_unit_belongs_library, tmsgnumber(0)}},
    {"UNIT_PLATFORM", {sym_w_unit_not_portable, tmsgnumber(0)}},
    {"UNIT_UNIMPLEMENTED", {sym_w_unit_not_implemented, tmsgnumber(0)}},
    {"ZERO_NIL_COMPAT", {type_w_converting_0_nil, tmsgnumber(0)}},
    {"IMPLICIT_STRING_CAST", {type_w_implicit_string_type_conversion, tmsgnumber(0)}},
    {"IMPLICIT_STRING_CAST_LOSS", {type_w_implicit_string_type_conversion_potential, tmsgnumber(0)}},
    {"EXPLICIT_STRING_CAST", {type_w_explicit_string_typecast, tmsgnumber(0)}},
    {"EXPLICIT_STRING_CAST_LOSS", {type_w_explicit_string_typecast_potential, tmsgnumber(0)}},
    {"CVT_NARROWING_STRING_LOST", {type_w_unicode_constant_cast_potential, tmsgnumber(0)}},
    {"INTF_RAISE_VISIBILITY", {type_w_interface_method_raises_visibility, tmsgnumber(0)}},
};

// Reads a name or message number, then its state as a sign or a word. The name is checked only
// after the state has proved valid, so a directive with both parts wrong reports just the state.
void directive_warn() {
  tscannerfile& s = scanner();
  shortstring name = read_word();
  s.skip_spaces();
  tmsgstate state = ms_on;
  if (current_char == '+' || current_char == '-') {
    state = current_char == '+' ? ms_on : ms_off;
    s.read_char();
  } else {
    shortstring word = s.read_identifier();
    if (word == "ON")
      state = ms_on;
    else if (word == "OFF")
      state = ms_off;
    else if (word == "ERROR")
      state = ms_error;
    else {
      // A state that is no word is shown by its first character; the end
      // of the comment or of the input shows nothing.
      if (word.empty() && current_char != '}' && current_char != '*' && current_char != end_of_input_char &&
          static_cast<unsigned char>(current_char) > ' ')
        word.append(current_char);
      emit_message1(scan_e_illegal_state_warn_directive, word.view());
      return;
    }
  }
  // Identifiers are tried before numbers. The 0 that fills an unused second place is skipped,
  // since it stands for no message.
  for (const twarnidentifier& identifier : warn_identifiers) {
    if (name == identifier.name) {
      for (tmsgnumber number : identifier.numbers)
        if (number != 0) record_pending_message_state(number, state);
      return;
    }
  }
  // The argument can also be a message number. The tests run from left to right and each relies on
  // the one before it: the digits give a value, the value a message, and the message must accept
  // the state.
  std::int32_t value = 0;
  tmsgnumber number{};
  if (decimal_value(name.view(), value) && message_number_of(value, number) && message_state_change(number, state))
    record_pending_message_state(number, state);
  else
    emit_message1(scan_w_illegal_identifier_warn_directive, name.view());
}


// The message-state changes that a POP took out of the list in force: each
// from its first node up to (without) the node where the restored list
// begins.  They stay allocated, so that no pointer to them dangles.
std::vector<std::pair<pmessagestaterecord, pmessagestaterecord>> popped_message_states;

void directive_push() {
  // The test comes before anything is flushed or stored, so a PUSH beyond the limit leaves both
  // the stack and the pending switches untouched.
  if (switches_state_stack_position >= switches_state_stack_size) {
    emit_message(scan_f_too_many_levels_push);
    return;
  }
  // Pending switches must be applied first, because the entry is filled from the current settings.
  // For BITPACKING+ directly before a PUSH, the saved set would otherwise lack the switch and the
  // matching POP would turn it off.
  flush_pending_switches();
  tsavedswitchesstate& entry = switches_state_stack[switches_state_stack_position];
  entry.local_switches = current_settings.local_switches;
  // Only the head of the list is saved, not a copy. The nodes must therefore stay allocated for as
  // long as this entry can be popped.
  entry.message_states = current_settings.message_state_changes;
  entry.verbosity = compiler_status.verbosity;
  entry.alignment = current_settings.alignment;
  entry.set_packing = current_settings.set_packing;
  entry.enum_packing = current_settings.enum_packing;
  entry.record_packing = current_settings.record_packing;
  ++switches_state_stack_position;
}

void directive_pop() {
  if (switches_state_stack_position == 0) {
    emit_message(scan_e_pop_without_preceding_push);
    return;
  }
  --switches_state_stack_position;
  const tsavedswitchesstate& entry = switches_state_stack[switches_state_stack_position];
  // The switches, verbosity and packings are restored as pending values that the next flush
  // applies. A directive that comes before that flush can still replace a single one, as
  // set_record_packing does.
  record_pending_local_switches(entry.local_switches);
  record_pending_verbosity_level(static_cast<std::int32_t>(entry.verbosity));
  record_pending_alignment(entry.alignment);
  record_pending_enum_packing(entry.enum_packing);
  record_pending_record_packing(entry.record_packing);
  record_pending_set_packing(entry.set_packing);
  // The PUSH applied everything pending, so message states still pending
  // were given after it: the POP takes them back with the rest (the
  // verbosity letters went with the recorded level).
  dispose_message_state_list(pending_state.message_states);
  // Suppose A was the head at the PUSH and B and C came in front of it later, giving C, B, A. The
  // walk from C reaches A, the range from C up to A is kept aside, and A becomes the head again.
  pmessagestaterecord head = current_settings.message_state_changes;
  if (head != entry.message_states) {
    pmessagestaterecord node = head;
    while (node != nullptr && node != entry.message_states) node = node->next;
    // When the list was empty at the PUSH, the saved head is null and the walk ends on it, so the
    // whole list is kept aside. Nested POPs record ranges that do not overlap, because the next
    // one starts at the head restored here.
    if (node == entry.message_states) popped_message_states.emplace_back(head, entry.message_states);
  }
  // Message states are restored at once and not left pending. Resetting the head alone is not
  // enough; the restored list must also be applied for the messages to get their old states back.
  current_settings.message_state_changes = entry.message_states;
  apply_message_state_list(entry.message_states);
}

struct tdirectiveentry {
  const char* name;
  tdirectivemode mode;
  tdirectiveproc handler;
};

// A letter shared by two rows need not mean the same thing. HINTS and LONGSTRINGS both use H, and
// WARNINGS and STACKFRAMES both use W, but the message rows reach the verbosity and the others the
// ordinary letter switches. Choose the handler template with care when adding a row.
const tdirectiveentry setting_directives[] = {
    {"A1", directive_all, record_packing_directive<1>},
    {"A2", directive_all, record_packing_directive<2>},
    {"A4", directive_all, record_packing_directive<4>},
    {"A8", directive_all, record_packing_directive<8>},
    {"ALIGN", directive_all, directive_align},
    {"ASMCPU", directive_all, directive_asmcpu},
    {"ASMMODE", directive_all, directive_asmmode},
    {"ASSERTIONS", directive_all, letter_directive<'C'>},
    {"BITPACKING", directive_all, local_directive<cs_bitpacking>},
    {"BOOLEVAL", directive_all, letter_directive<'B'>},
    {"CALLING", directive_all, directive_calling},
    {"CHECKFPUEXCEPTIONS", directive_all, local_directive<cs_check_fpu_exceptions>},
    {"CHECKLOWADDRLOADS", directive_all, local_directive_with_default<cs_check_low_addr_load>},
    {"CODEALIGN", directive_all, directive_codealign},
    {"CODEPAGE", directive_all, directive_codepage},
    {"COPERATORS", directive_all, module_directive<cs_support_c_operators>},
    {"DEBUGINFO", directive_all, letter_directive<'D'>},
    {"ENDREGION", directive_all, directive_ignored},
    {"REGION", directive_all, directive_ignored},
    {"ERROR", directive_all, user_message_directive<scan_e_user_defined>},
    {"ERRORC", directive_mac, user_message_directive<scan_e_user_defined>},
    {"EXCESSPRECISION", directive_all, local_directive<cs_excessprecision>},
    {"EXTENDEDSYNTAX", directive_all, letter_directive<'X'>},
    {"EXTERNALSYM", directive_all, directive_ignored},
    {"HPPEMIT", directive_all, directive_ignored},
    {"NODEFINE", directive_all, directive_ignored},
    {"LIBEXPORT", directive_mac, directive_ignored},
    {"STRINGCHECKS", directive_all, directive_ignored},
    {"FATAL", directive_all, user_message_directive<scan_f_user_defined>},
    {"STOP", directive_all, user_message_directive<scan_f_user_defined>},
    {"FPUTYPE", directive_all, directive_fputype},
    {"GOTO", directive_all, module_directive<cs_support_goto>},
    {"HINT", directive_all, user_message_directive<scan_h_user_defined>},
    {"HINTS", directive_all, message_letter_directive<'H'>},
    {"IEEEERRORS", directive_all, local_directive<cs_ieee_errors>},
    {"IMPLICITEXCEPTIONS", directive_all, module_directive<cs_implicit_exceptions>},
    {"IMPORTEDDATA", directive_all, letter_directive<'G'>},
    {"INFO", directive_all, user_message_directive<scan_i_user_defined>},
    {"INLINE", directive_all, local_directive<cs_do_inline>},
    {"INTERFACES", directive_all, directive_interfaces},
    {"IOCHECKS", directive_all, letter_directive<'I'>},
    {"LOCALSYMBOLS", directive_all, letter_directive<'L'>},
    {"LONGSTRINGS", directive_all, letter_directive<'H'>},
    {"MACRO", directive_all, module_directive<cs_support_macro>},
    {"MAXFPUREGISTERS", directive_all, directive_maxfpuregisters},
    {"MESSAGE", directive_all, directive_message},
    {"MINENUMSIZE", directive_all, directive_packenum},
    {"PACKENUM", directive_all, directive_packenum},
    {"MINFPCONSTPREC", directive_all, directive_minfpconstprec},
    {"MMX", directive_all, local_directive<cs_mmx>},
    {"MODE", directive_all, directive_mode},
    {"MODESWITCH", directive_all, directive_modeswitch},
    {"NOTE", directive_all, user_message_directive<scan_n_user_defined>},
    {"NOTES", directive_all, message_letter_directive<'N'>},
    {"OBJECTCHECKS", directive_all, local_directive<cs_check_object>},
    {"OPENSTRINGS", directive_all, letter_directive<'P'>},
    {"OPTIMIZATION", directive_all, directive_optimization},
    {"OV", directive_mac, letter_directive<'Q'>},
    {"OVERFLOWCHECKS", directive_all, letter_directive<'Q'>},
    {"PACKRECORDS", directive_all, directive_packrecords},
    {"PACKSET", directive_all, directive_packset},
    {"POINTERMATH", directive_all, local_directive<cs_pointermath>},
    {"POP", directive_all, directive_pop},
    {"PUSH", directive_all, directive_push},
    {"RANGECHECKS", directive_all, letter_directive<'R'>},
    {"REFERENCEINFO", directive_all, letter_directive<'Y'>},
    {"SAFEFPUEXCEPTIONS", directive_all, local_directive<cs_fpu_fwait>},
    {"SATURATION", directive_all, local_directive<cs_mmx_saturation>},
    {"SCOPEDENUMS", directive_all, local_directive<cs_scopedenums>},
    {"STACKFRAMES", directive_all, letter_directive<'W'>},
    {"SYSCALL", directive_all, directive_syscall},
    {"TARGETSWITCH", directive_all, directive_targetswitch},
    {"TYPEDADDRESS", directive_all, letter_directive<'T'>},
    {"TYPEINFO", directive_all, letter_directive<'M'>},
    {"VARPROPSETTER", directive_all, local_directive<cs_varpropsetter>},
    {"VARSTRINGCHECKS", directive_all, letter_directive<'V'>},
    {"WAIT", directive_all, directive_wait},
    {"WARN", directive_all, directive_warn},
    {"WARNING", directive_all, user_message_directive<scan_w_user_defined>},
    {"WARNINGS", directive_all, message_letter_directive<'W'>},
    {"WRITEABLECONST", directive_all, letter_directive<'J'>},
    {"Z1", directive_all, enum_packing_directive<1>},
    {"Z2", directive_all, enum_packing_directive<2>},
    {"Z4", directive_all, enum_packing_directive<4>},
    {"ZEROBASEDSTRINGS", directive_all, local_directive<cs_zerobasedstrings>},
};
// Adding or removing a row breaks the build until this number is changed too, so a row cannot get
// lost unnoticed.
static_assert(std::size(setting_directives) == 85);

}  // namespace

// ---------------------------------------------------------------------------
// Registration.

void register_setting_directive_handlers() {
  for (const tdirectiveentry& entry : setting_directives) register_directive(entry.name, entry.mode, entry.handler);
}

// The setting directives come from the table above; the module directives are registered by their
// own function.
void register_directive_handlers() {
  register_setting_directive_handlers();
  register_module_directive_handlers();
}

// Returns this state to that of a fresh start and frees the nodes that POP kept aside. Call it
// only when nothing refers to those nodes any more.
void reset_directives_state() {
  switches_state_stack_position = 0;
  // Clearing the entries also drops the list heads they hold, so no stack entry points to a node
  // deleted below.
  for (tsavedswitchesstate& entry : switches_state_stack) entry = tsavedswitchesstate{};
  for (auto& [head, stop] : popped_message_states) {
    // The stop node belongs to the list that was restored, or to another range, and is not deleted
    // here. A null stop means that the range runs to the end of its list.
    while (head != nullptr && head != stop) {
      // The link must be read before the node is deleted.
      pmessagestaterecord next = head->next;
      delete head;
      head = next;
    }
  }
  popped_message_states.clear();
}

}  // namespace qxc
