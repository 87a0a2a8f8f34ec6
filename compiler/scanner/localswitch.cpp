// The single-letter switches, their answers for $IFOPT, and the pending
// state that the token reader applies before each token.
#include "scanner/localswitch.h"

#include <string>

#include "driver/globals.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "scanner/options.h"
#include "scanner/scanner.h"
#include "scanner/switchlists.h"

namespace qxc {

// The calling conventions the processor supports.
#if defined(QXC_CPU_I386)
tproccalloptions supported_calling_conventions{pocall_cdecl,     pocall_cppdecl,    pocall_far16,
                                               pocall_oldkzrcall, pocall_internproc, pocall_pascal,
                                               pocall_register,  pocall_safecall,   pocall_stdcall,
                                               pocall_mwpascal};
#elif defined(QXC_CPU_AARCH64)
// Beyond the six conventions of the fallback set below, this one has pocall_softfloat and
// pocall_interrupt. Neither contains pocall_register or pocall_pascal. A known convention outside
// the set earns a warning in `apply_pending_calling_convention` and leaves the default as it was.
tproccalloptions supported_calling_conventions{pocall_cdecl,    pocall_cppdecl,  pocall_internproc,
                                               pocall_safecall, pocall_stdcall,  pocall_softfloat,
                                               pocall_mwpascal, pocall_interrupt};
#else
tproccalloptions supported_calling_conventions{pocall_cdecl,    pocall_cppdecl, pocall_internproc,
                                               pocall_safecall, pocall_stdcall, pocall_mwpascal};
#endif

namespace {

constexpr tswitchentry ignored{sk_ignored, 0};
constexpr tswitchentry illegal{sk_illegal, 0};
constexpr tswitchentry unsupported{sk_unsupported, 0};
constexpr tswitchentry unsupported_when_on{sk_unsupported_when_on, 0};
constexpr tswitchentry alignment_switch{sk_alignment, 0};
constexpr tswitchentry optimizer_switch{sk_optimizer, 0};
constexpr tswitchentry enum_packing_switch{sk_enum_packing, 0};
// The ordinal is narrowed to a byte, so a switch type used here must keep its ordinals at or below
// 255. The kind beside it is the sole record of which enumeration the byte belongs to;
// `handle_switch` and `check_switch` cast it back by that kind.
constexpr tswitchentry local(tlocalswitch s) { return {sk_local, static_cast<std::uint8_t>(s)}; }
constexpr tswitchentry module(tmoduleswitch s) { return {sk_module, static_cast<std::uint8_t>(s)}; }


// The table is chosen anew on each call, so a change of m_mac alters what a letter means from the
// next lookup on. The argument must already be an upper-case letter because it serves as the
// index: 'R' gives 17, whereas 'r' would give 49, past the 26 entries.
const tswitchentry* entry_of(char upper_letter) {
  const tswitchentry* table =
      current_settings.mode_switches.contains(m_mac) ? mac_switch_table : turbo_switch_table;
  return &table[upper_letter - 'A'];
}

// Lower case fails this test, so callers pass the letter through `upcase_char` first.
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

std::string dollar_letter(char letter) { return std::string("$") + letter; }

// With no hook installed every module counts as the main one, and the header test alone limits the
// global switches.
bool main_module() { return current_module_is_main == nullptr || current_module_is_main(); }

// Takes effect at once instead of waiting for the flush, and only while the module is still in its
// header; afterwards it warns and leaves the settings alone. Any state but '+' is treated as '-',
// so the caller has to filter the state beforehand, as `handle_switch` does.
void apply_module_switch(tmoduleswitch which, char state) {
  if (!scanner_module_is_in_header()) {
    emit_message(scan_w_misplaced_global_compiler_switch);
    return;
  }
  // Both states end here: $E- gets the same message as $E+, and the set stays untouched.
  if (which == cs_fp_emulation) {
    // No processor of these builds emulates its floating point unit.
    emit_message1(scan_w_switch_not_supported_currently, "$E");
    return;
  }
  // With cs_use_lineinfo on, $D- changes nothing and gives no message, while $D+ includes
  // cs_debuginfo as usual.
  if (state == '+') {
    current_settings.module_switches.include(which);
  } else if (!(which == cs_debuginfo && current_settings.global_switches.contains(cs_use_lineinfo))) {
    // Line information needs the debug information.
    current_settings.module_switches.exclude(which);
  }
}

void apply_global_switch(tglobalswitch which, char state) {
  // Stricter than for a module switch: the module must be in its header and also be the main one.
  // Either failure gives the same warning.
  if (!scanner_module_is_in_header() || !main_module()) {
    emit_message(scan_w_misplaced_global_compiler_switch);
    return;
  }
  if (state == '+')
    current_settings.global_switches.include(which);
  else
    current_settings.global_switches.exclude(which);
}

// The nodes are handed over, not copied: afterwards they belong to
// current_settings.message_state_changes. Example: A, B and C were recorded in that order and X is
// already in force. The pending list C, B, A is applied as A, B, C, and the list in force ends as
// C, B, A, X.
void apply_pending_message_states() {
  // The list is newest first; the changes are applied oldest first, so that
  // for a message changed twice the later change is the one in force.
  pmessagestaterecord reversed = nullptr;
  for (pmessagestaterecord node = pending_state.message_states; node != nullptr;) {
    // Saved before node->next is overwritten; the relinking would otherwise lose the rest of the
    // list.
    pmessagestaterecord next = node->next;
    node->next = reversed;
    reversed = node;
    node = next;
  }
  for (pmessagestaterecord node = reversed; node != nullptr; node = node->next)
    message_state_change(node->number, node->state);
  // Back to newest first, then in front of the list in force.
  pmessagestaterecord list = nullptr;
  pmessagestaterecord last = nullptr;
  for (pmessagestaterecord node = reversed; node != nullptr;) {
    pmessagestaterecord next = node->next;
    node->next = list;
    // The first node visited is the oldest one and becomes the tail, which is where the list in
    // force gets attached.
    if (list == nullptr) last = node;
    list = node;
    node = next;
  }
  if (last != nullptr) {
    last->next = current_settings.message_state_changes;
    current_settings.message_state_changes = list;
  }
  // Reset without disposing, since the nodes now hang in the list of the settings. A pointer left
  // here would make the next flush apply and link them a second time.
  pending_state.message_states = nullptr;
}

void apply_pending_calling_convention() {
  // The name is copied out and cleared before it is judged, so nothing stays pending whichever
  // branch follows: a bad name costs one warning, not one at each flush.
  shortstring name = pending_state.calling_convention_name;
  pending_state.calling_convention_name.set_length(0);
  tproccalloption value = pocall_none;
  if (!calling_convention_by_name(name.view(), value))
    emit_message1(parser_w_unknown_procedure_directive_had, name.view());
  else if (!supported_calling_conventions.contains(value))
    emit_message1(parser_w_calling_convention_directive_ignored, name.view());
  else
    current_settings.default_calling_convention = value;
}

}  // namespace

// Indexed by letter - 'A', so the entries must stay in alphabetical order and number 26; an entry
// inserted or dropped would shift the meaning of each letter after it.
const tswitchentry turbo_switch_table[26] = {
    alignment_switch,                  // A
    local(cs_full_boolean_eval),       // B
    local(cs_do_assertion),            // C
    module(cs_debuginfo),              // D
    module(cs_fp_emulation),           // E
    ignored,                           // F
    local(cs_imported_data),           // G
    local(cs_refcountedstrings),       // H
    local(cs_check_io),                // I
    local(cs_typed_const_writable),    // J
    unsupported,                       // K
    unsupported,                       // L
    local(cs_generate_rtti),           // M
    unsupported,                       // N
    optimizer_switch,                  // O
    module(cs_openstring),             // P
    local(cs_check_overflow),          // Q
    local(cs_check_range),             // R
    local(cs_check_stack),             // S
    local(cs_typed_addresses),         // T
    unsupported_when_on,               // U
    local(cs_strict_var_strings),      // V
    local(cs_generate_stackframes),    // W
    module(cs_extsyntax),              // X
    unsupported,                       // Y
    enum_packing_switch,               // Z
};

// Differs from the table above in A, G, J, U and Z. The kind matters as well as the value: here Z
// is a local switch that waits for the flush, while in the other dialects it sets the enum packing
// at once.
const tswitchentry mac_switch_table[26] = {
    unsupported,                       // A
    local(cs_full_boolean_eval),       // B
    local(cs_do_assertion),            // C
    module(cs_debuginfo),              // D
    module(cs_fp_emulation),           // E
    ignored,                           // F
    ignored,                           // G
    local(cs_refcountedstrings),       // H
    local(cs_check_io),                // I
    local(cs_external_var),            // J
    unsupported,                       // K
    unsupported,                       // L
    local(cs_generate_rtti),           // M
    unsupported,                       // N
    optimizer_switch,                  // O
    module(cs_openstring),             // P
    local(cs_check_overflow),          // Q
    local(cs_check_range),             // R
    local(cs_check_stack),             // S
    local(cs_typed_addresses),         // T
    illegal,                           // U
    local(cs_strict_var_strings),      // V
    local(cs_generate_stackframes),    // W
    module(cs_extsyntax),              // X
    unsupported,                       // Y
    local(cs_externally_visible),      // Z
};

// Filled by the recording functions and emptied by `flush_pending_switches`. The fields with a bit
// in pending_flags count only while that bit is set; the verbosity text, the message list and the
// convention name have no bit and are pending when not empty.
tpendingstate pending_state;
tmainmoduleflagfunction current_module_is_main = nullptr;

void handle_switch(char letter, char state) {
  letter = upcase_char(letter);
  // Stops a character that has no table entry before `entry_of` indexes with it, and leaves just
  // '+' and '-' for the code below, which often tests for '+' alone.
  if (!is_letter(letter) || (state != '+' && state != '-')) {
    emit_message1(scan_w_illegal_compiler_switch, "");
    return;
  }
  const tswitchentry& e = *entry_of(letter);
  switch (e.kind) {
    case sk_ignored:
      emit_message1(scan_n_ignored_compiler_switch, dollar_letter(letter));
      break;
    case sk_local:
      record_pending_local_switch(static_cast<tlocalswitch>(e.value), state);
      break;
    case sk_module:
      apply_module_switch(static_cast<tmoduleswitch>(e.value), state);
      break;
    case sk_global:
      apply_global_switch(static_cast<tglobalswitch>(e.value), state);
      break;
    case sk_illegal:
      emit_message1(scan_w_illegal_compiler_switch, dollar_letter(letter));
      break;
    case sk_unsupported:
      emit_message1(scan_w_unsupported_switch, dollar_letter(letter));
      break;
    // A packing written at once supersedes one left pending (by a POP).
    case sk_alignment:
      // Without clearing the bit, the next flush would put the older pending value back over the
      // one set here. $A+ gives a record packing of 4, $A- one of 1.
      pending_state.pending_flags &= static_cast<std::uint8_t>(~pending_record_packing);
      current_settings.record_packing = state == '+' ? 4 : 1;
      break;
    case sk_optimizer:
      // Replaces the whole set: $O+ drops optimizer switches chosen one by one that are not in
      // level 2, and $O- drops them all.
      if (state == '+')
        current_settings.optimizer_switches = level2_optimizer_switches;
      else
        current_settings.optimizer_switches.clear();
      break;
    case sk_enum_packing:
      pending_state.pending_flags &= static_cast<std::uint8_t>(~pending_enum_packing);
      current_settings.enum_packing = state == '+' ? 4 : 1;
      break;
    case sk_unsupported_when_on:
      // Switching it off asks for nothing that is unsupported, so $U- passes in silence.
      if (state == '+') emit_message1(scan_w_unsupported_switch, dollar_letter(letter));
      break;
    case sk_target: {
      // The name and the state character are joined into one text, in the form NAME+ or NAME-, for
      // the parser of target switches, which is also told whether the module is still in its
      // header.
      std::string text = target_switch_info[e.value].name.str();
      text += state;
      parse_target_switches(text, current_settings.target_switches, scanner_module_is_in_header());
      break;
    }
  }
}

// Reads current_settings, not pending_state: a local switch that was just recorded is answered
// with its old state until a flush has run.
bool check_switch(char letter, char state) {
  letter = upcase_char(letter);
  if (!is_letter(letter) || (state != '+' && state != '-')) {
    emit_message1(scan_w_illegal_compiler_switch, "");
    return false;
  }
  const tswitchentry& e = *entry_of(letter);
  bool on;
  switch (e.kind) {
    case sk_local:
      on = current_settings.local_switches.contains(static_cast<tlocalswitch>(e.value));
      break;
    case sk_module:
      on = current_settings.module_switches.contains(static_cast<tmoduleswitch>(e.value));
      break;
    case sk_global:
      on = current_settings.global_switches.contains(static_cast<tglobalswitch>(e.value));
      break;
    case sk_enum_packing:
      // Mirrors `handle_switch`, where $Z+ stores 4. A packing of 1, 2 or any other value
      // therefore counts as off.
      on = current_settings.enum_packing == 4;
      break;
    default:
      // The remaining kinds are not looked up and count as off, so '+' answers false and '-'
      // answers true for them.
      on = false;
      break;
  }
  return state == '+' ? on : !on;
}

void record_pending_local_switch(tlocalswitch which, char state) {
  // The first change after a flush starts from the set in force; later ones build on the pending
  // set. For $R+ followed by $Q+, a second copy would lose the R change.
  if ((pending_state.pending_flags & pending_local_switches) == 0)
    pending_state.local_switches = current_settings.local_switches;
  bool on;
  if (state == '+')
    on = true;
  else if (state == '-')
    on = false;
  else
    on = initial_settings.local_switches.contains(which);
  if (on)
    pending_state.local_switches.include(which);
  else
    pending_state.local_switches.exclude(which);
  pending_state.pending_flags |= pending_local_switches;
}

// Replaces the whole pending set, single switches recorded earlier included. Because the bit is
// set, a single switch recorded afterwards edits this set instead of starting again from
// current_settings.
void record_pending_local_switches(const tlocalswitches& switches) {
  pending_state.local_switches = switches;
  pending_state.pending_flags |= pending_local_switches;
}

void record_pending_verbosity_switch(char letter, char state) {
  // Letters and states are stored in pairs, so there must be room for two characters. Were
  // max_length 255, 127 pairs would fill 254, and the next pair would need 256 and take this
  // branch.
  if (pending_state.verbosity_text.length() + 2 > shortstring::max_length) {
    // No room for the pair: what is pending for the verbosity is applied
    // now, in the order of the flush, rather than cutting a letter from
    // its state.
    if (pending_state.pending_flags & pending_verbosity_level) {
      compiler_status.verbosity = static_cast<std::uint32_t>(pending_state.verbosity_level);
      pending_state.pending_flags &= static_cast<std::uint8_t>(~pending_verbosity_level);
    }
    // Works on a copy, so that the pending text is already empty while the letters are applied.
    shortstring letters = pending_state.verbosity_text;
    pending_state.verbosity_text.set_length(0);
    apply_verbosity_letters(letters.view());
  }
  pending_state.verbosity_text.append(letter);
  pending_state.verbosity_text.append(state);
}

void record_pending_verbosity_level(std::int32_t level) {
  // A level overrides the letters recorded before it, so they are dropped. Letters recorded later
  // are kept, and the flush applies them on top of the level.
  pending_state.verbosity_text.set_length(0);
  pending_state.verbosity_level = level;
  pending_state.pending_flags |= pending_verbosity_level;
}

// Prepends the node, which gives the newest-first order that `apply_pending_message_states` relies
// on. The node belongs to pending_state until a flush hands it on or a reset disposes of it.
void record_pending_message_state(std::int32_t number, tmsgstate state) {
  pmessagestaterecord node = new tmessagestaterecord;
  node->number = number;
  node->state = state;
  node->next = pending_state.message_states;
  pending_state.message_states = node;
}

void record_pending_alignment(const talignmentinfo& alignment) {
  pending_state.alignment = alignment;
  pending_state.pending_flags |= pending_alignment;
}

void record_pending_enum_packing(std::int8_t value) {
  pending_state.enum_packing = value;
  pending_state.pending_flags |= pending_enum_packing;
}

void record_pending_record_packing(std::int8_t value) {
  pending_state.record_packing = value;
  pending_state.pending_flags |= pending_record_packing;
}

void record_pending_set_packing(std::int8_t value) {
  pending_state.set_packing = value;
  pending_state.pending_flags |= pending_set_packing;
}

// The last name recorded wins, and an empty one cancels what was pending. The name is not checked
// here, so a warning about it appears at the flush.
void record_pending_calling_convention(const shortstring& name) { pending_state.calling_convention_name = name; }

void flush_pending_switches() {
  tpendingstate& p = pending_state;
  // Leaves early in the common case of nothing pending. The last three tests are needed because
  // those items set no bit in pending_flags.
  if (p.pending_flags == 0 && p.verbosity_text.empty() && p.message_states == nullptr &&
      p.calling_convention_name.empty())
    return;
  if (p.pending_flags & pending_local_switches) current_settings.local_switches = p.local_switches;
  // The level has to come before the letters below, which modify the verbosity it sets.
  if (p.pending_flags & pending_verbosity_level)
    compiler_status.verbosity = static_cast<std::uint32_t>(p.verbosity_level);
  if (p.pending_flags & pending_alignment) current_settings.alignment = p.alignment;
  if (p.pending_flags & pending_enum_packing) current_settings.enum_packing = p.enum_packing;
  if (p.pending_flags & pending_record_packing) current_settings.record_packing = p.record_packing;
  if (p.pending_flags & pending_set_packing) current_settings.set_packing = p.set_packing;
  p.pending_flags = 0;
  if (!p.verbosity_text.empty()) {
    shortstring letters = p.verbosity_text;
    p.verbosity_text.set_length(0);
    apply_verbosity_letters(letters.view());
  }
  // Must follow the letters: the letter M records its changes through the hook, and in this order
  // they are applied in the same flush.
  if (p.message_states != nullptr) apply_pending_message_states();
  if (!p.calling_convention_name.empty()) apply_pending_calling_convention();
}

void localswitch_initialisation() { pending_message_state_recorder = record_pending_message_state; }

void reset_localswitch_state() {
  // The list is disposed of first, because the assignment below overwrites the only pointer to its
  // nodes. Nodes already flushed belong to the settings and are not touched.
  dispose_message_state_list(pending_state.message_states);
  pending_state = tpendingstate{};
  current_module_is_main = nullptr;
  // Removes the hook only if it is the one installed by `localswitch_initialisation`; a recorder
  // set by someone else stays.
  if (pending_message_state_recorder == record_pending_message_state) pending_message_state_recorder = nullptr;
}

}  // namespace qxc
