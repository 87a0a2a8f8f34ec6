// Parsers of the comma-separated switch lists of the options and directives:
// optimiser, whole-program-optimisation, debug and target switches, and
// alignment lists, with their name tables.
#pragma once

#include <cstddef>
#include <string_view>

#include "driver/globtype.h"
#include "driver/shortstr.h"
#include "driver/systems.h"

namespace qxc {

// Names indexed by the switch value; the "none" values have an empty name,
// which never matches.
extern const char* const optimizer_switch_names[toptimizerswitch_count];
extern const char* const wpo_switch_names[twpoptimizerswitch_count];
extern const char* const debug_switch_names[tdebugswitch_count];

// One target switch: its name, whether it takes a value ("NAME=value"),
// whether it may only be given where global settings may change, and the
// macro that tracks its state (empty for none).
struct ttargetswitchinfo {
  sstring<21> name;
  bool has_value;
  bool is_global;
  sstring<25> define;
};
extern const ttargetswitchinfo target_switch_info[ttargetswitch_count];

// Each parser applies every item it accepts and returns false when some
// item was not accepted.  The text is upper-cased (for target switches only
// the names) and cut at commas; an empty item ends the list.

// Items NAME=number (PROC, LOOP, JUMP, CONSTMIN, CONSTMAX, VARMIN, VARMAX,
// LOCALMIN, LOCALMAX, RECORDMIN, RECORDMAX) fill a fresh record that is then
// merged into `alignment`; nothing is merged when a name is unknown.  A
// malformed number counts as 0 (not set).
bool parse_alignment_list(std::string_view text, talignmentinfo& alignment);
// NAME sets a switch, NONAME clears it.
bool parse_optimizer_switches(std::string_view text, toptimizerswitches& switches);
// The same; ALL and NOALL set and clear every switch.
bool parse_wpo_switches(std::string_view text, twpoptimizerswitches& switches);
bool parse_debug_switches(std::string_view text, tdebugswitches& switches);
// NAME sets, NAME- clears, NAME=value gives a value switch its value.
// Switches marked global are refused outside a global context.  A switch
// with a macro defines or undefines it when its state changes.
bool parse_target_switches(std::string_view text, ttargetswitches& switches, bool in_global_context);

}  // namespace qxc
