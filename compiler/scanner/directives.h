// The handlers of the compiler directives that are not part of conditional
// compilation, macros or include files, and their registration.
//
// The handlers of the `$` directives that are not conditional compilation,
// macros or includes, registered by `register_directive_handlers`: the switch
// helpers and the directives of settings, switches and messages
// (`directives.cpp`), with the PUSH stack (`switches_state_stack`,
// `switches_state_stack_position`) that the state snapshot saves; those of
// module, target and executable data (`directives_module.cpp`).
//
// Beyond the rule of scanner/ it includes parser/parsestatement.h and
// parser/syscallconv.h, and directives_module.cpp link/link.h and
// modules/qxu.h (exceptions still to be removed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/msgidx.h"

namespace qxc {

// Registers every handler by name (after init_scanner); once per run.
void register_directive_handlers();

// The handlers of settings, switches and messages (directives.cpp) and
// those of module, target and executable data (directives_module.cpp)
// register themselves through these two.
void register_setting_directive_handlers();
void register_module_directive_handlers();

// ---------------------------------------------------------------------------
// Switch helpers: each reads the state of the directive first and changes
// nothing when it is missing or wrong (the state reader has reported it).

// "+" or "-": the one-letter switch, as {$<letter>+} or {$<letter>-}.
void apply_letter_switch(char letter);
// The verbosity letter and the state become pending (as the letters of -v).
void apply_message_letter(char letter);
// "+" includes, "-" excludes the switch in the current settings at once;
// with cs_modulenone only the state is read.  Returns the state ('\0' when none).
char apply_module_switch(tmoduleswitch value);
// "+" or "-": the local switch becomes pending.
void apply_local_switch(tlocalswitch value);
// As apply_local_switch; DEFAULT (or "*") takes the state the module
// started with.  Returns the state ('\0' when none).
char apply_local_switch_with_default(tlocalswitch value);
// The state is "+" without an argument; "-" clears the mask in the current
// module's flags, "+" sets it.
void apply_module_flag(std::uint32_t mask);
// Skips blanks and writes the message with the rest of the comment.
void report_user_message(tmsgnumber number);

// A version "major[.minor[.revision]]" (revision only with with_revision),
// each number 0 to 65535.  On success the numbers (0 where not given) and
// the numbers joined by points; otherwise 02049 with the text read so far,
// everything cleared and false.
bool read_version_numbers(bool with_revision, std::uint16_t& major, std::uint16_t& minor, std::uint16_t& revision,
                          std::string& text);

// The current module may still take global directives (no module: it may);
// otherwise 02010 is given and false returned.
bool in_global_position();

// WAIT reads one line from this file: standard input, unless a test puts
// another file in its place.
extern std::FILE* wait_input_file;

// The PUSH stack: the switch states that PUSH saved and POP gives back.
struct tsavedswitchesstate {
  tlocalswitches local_switches;
  pmessagestaterecord message_states = nullptr;
  std::uint32_t verbosity = 0;
  talignmentinfo alignment{};
  std::int8_t set_packing = 0;
  std::int8_t enum_packing = 0;
  std::int8_t record_packing = 0;
};
inline constexpr int switches_state_stack_size = 21;
extern tsavedswitchesstate switches_state_stack[switches_state_stack_size];
// The number of used entries.
extern std::int32_t switches_state_stack_position;

// The PUSH stack back to empty and the message-state changes taken out by
// POP freed (tests).
void reset_directives_state();

}  // namespace qxc
