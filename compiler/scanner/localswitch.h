// The single-letter switches ({$R+}, {$I-}, ...) and the pending state:
// local switches and directive values that take effect at the next token.
//
// The single-letter switches and the pending switch changes, applied by
// `flush_pending_switches`; the calling conventions the processor supports
// (`supported_calling_conventions`).
#pragma once

#include <cstdint>

#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/shortstr.h"
#include "driver/systems.h"

namespace qxc {

// What a switch letter controls.
enum tswitchkind : std::uint8_t {
  sk_ignored,
  sk_local,    // a tlocalswitch
  sk_module,   // a tmoduleswitch
  sk_global,   // a tglobalswitch
  sk_illegal,
  sk_unsupported,
  sk_alignment,
  sk_optimizer,
  sk_enum_packing,
  sk_unsupported_when_on,
  sk_target  // a ttargetswitch, applied by name
};

// One letter: its kind and the ordinal of its switch (local, module, global
// or target switch; 0 for the other kinds).
struct tswitchentry {
  tswitchkind kind;
  std::uint8_t value;
};

// Letters "A" to "Z": the table of the Mac dialect (used while m_mac is on)
// and the one of every other dialect.
extern const tswitchentry turbo_switch_table[26];
extern const tswitchentry mac_switch_table[26];

// The calling conventions the deliverable's processor supports; the parser's
// start-up adds the system-call convention on the targets that have one.
extern tproccalloptions supported_calling_conventions;

// A pending message-state change (a node of the list that the settings
// carry, driver/messageout.h).
using tpendingmessagestate = tmessagestaterecord;

// Bits of tpendingstate::pending_flags.
inline constexpr std::uint8_t pending_alignment = 0x01;
inline constexpr std::uint8_t pending_verbosity_level = 0x02;
inline constexpr std::uint8_t pending_local_switches = 0x04;
inline constexpr std::uint8_t pending_enum_packing = 0x08;
inline constexpr std::uint8_t pending_record_packing = 0x10;
inline constexpr std::uint8_t pending_set_packing = 0x20;

// What waits for the next flush.
struct tpendingstate {
  shortstring verbosity_text;  // verbosity letters, each followed by its state character
  tlocalswitches local_switches;
  std::int32_t verbosity_level = 0;
  shortstring calling_convention_name;
  pmessagestaterecord message_states = nullptr;  // newest first; owned until the flush
  talignmentinfo alignment{};
  std::int8_t enum_packing = 0;
  std::int8_t record_packing = 0;
  std::int8_t set_packing = 0;
  std::uint8_t pending_flags = 0;
};

extern tpendingstate pending_state;

// The current module is the main module (global switches may change only
// there).  Installed by the module unit; nil: it is.
using tmainmoduleflagfunction = bool (*)();
extern tmainmoduleflagfunction current_module_is_main;

// Applies one letter switch (state "+" or "-"): local switches wait for the
// flush, the others change current_settings at once.
void handle_switch(char letter, char state);
// The letter's switch currently has the state ("+" or "-").
bool check_switch(char letter, char state);

// Recording for the directive handlers.
// State "+" sets, "-" clears, any other state takes the value of
// initial_settings (the state the module started with).
void record_pending_local_switch(tlocalswitch which, char state);
void record_pending_local_switches(const tlocalswitches& switches);
void record_pending_verbosity_switch(char letter, char state);
void record_pending_verbosity_level(std::int32_t level);
void record_pending_message_state(std::int32_t number, tmsgstate state);
void record_pending_alignment(const talignmentinfo& alignment);
void record_pending_enum_packing(std::int8_t value);
void record_pending_record_packing(std::int8_t value);
void record_pending_set_packing(std::int8_t value);
void record_pending_calling_convention(const shortstring& name);

// Applies and clears everything pending.
void flush_pending_switches();

// Unit initialisation: the verbosity letter M records its changes as
// pending message states from now on.
void localswitch_initialisation();
// Drops everything pending and the installed hooks (tests).
void reset_localswitch_state();

}  // namespace qxc
