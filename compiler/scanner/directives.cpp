// The compiler directives of settings, switches and messages, the switch
// helpers that every directive handler uses, and the registration of all
// handlers.
#include "scanner/directives.h"

#include <string_view>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"

namespace qxc {

namespace {

tscannerfile& scanner() { return *active_scanner; }

}  // namespace

// ---------------------------------------------------------------------------
// Switch helpers.

void apply_letter_switch(char letter) {
  char state = scanner().read_switch_state();
  if (state == '+' || state == '-') handle_switch(letter, state);
}

void apply_message_letter(char letter) {
  char state = scanner().read_switch_state();
  if (state == '+' || state == '-') record_pending_verbosity_switch(letter, state);
}

char apply_module_switch(tmoduleswitch value) {
  char state = scanner().read_switch_state();
  if (value == cs_modulenone) return state;
  if (state == '+')
    current_settings.module_switches.include(value);
  else if (state == '-')
    current_settings.module_switches.exclude(value);
  return state;
}

void apply_local_switch(tlocalswitch value) {
  char state = scanner().read_switch_state();
  if (state == '+' || state == '-') record_pending_local_switch(value, state);
}

char apply_local_switch_with_default(tlocalswitch value) {
  char state = scanner().read_switch_state_with_default_keyword();
  // Any state but "+" and "-" takes the start-up state.
  if (state != '\0') record_pending_local_switch(value, state);
  return state;
}

void apply_module_flag(std::uint32_t mask) {
  char state = scanner().read_switch_state_or_default('+');
  if (state == '\0' || active_module == nullptr) return;
  if (state == '-')
    active_module->flags &= ~mask;
  else
    active_module->flags |= mask;
}

void report_user_message(tmsgnumber number) {
  scanner().skip_spaces();
  shortstring text = scanner().read_comment_text();
  emit_message1(number, text.str());
}

bool read_version_numbers(bool with_revision, std::uint16_t& major, std::uint16_t& minor, std::uint16_t& revision,
                          std::string& text) {
  tscannerfile& s = scanner();
  std::uint16_t numbers[3] = {0, 0, 0};
  int wanted = with_revision ? 3 : 2;
  major = minor = revision = 0;
  text.clear();
  s.skip_spaces();
  for (int i = 0; i < wanted; ++i) {
    if (i > 0) {
      if (current_char != '.') break;
      s.read_char();
      text += '.';
    }
    std::int32_t error_position = 0;
    std::int32_t value = s.read_number_value(error_position);
    text += token_upper_text.str();
    if (error_position != 0 || token_upper_text.empty() || value < 0 || value > 65535) {
      emit_message1(scan_e_wrong_format_version_directive, text);
      text.clear();
      return false;
    }
    numbers[i] = static_cast<std::uint16_t>(value);
  }
  major = numbers[0];
  minor = numbers[1];
  revision = numbers[2];
  return true;
}

bool in_global_position() {
  if (active_module == nullptr || active_module->global_directives_allowed) return true;
  emit_message(scan_w_misplaced_global_compiler_switch);
  return false;
}

// ---------------------------------------------------------------------------
// Registration.

void register_setting_directive_handlers() {}

void register_directive_handlers() {
  register_setting_directive_handlers();
  register_module_directive_handlers();
}

void reset_directives_state() {}

}  // namespace qxc
