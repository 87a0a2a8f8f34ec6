// The switch-list parsers of the options and directives.
#include "scanner/switchlists.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/globals.h"
#include "driver/utilroutines.h"
#include "symbols/symtable.h"

namespace qxc {

// The index of a name is cast to the enum value, so the order must follow toptimizerswitch. The
// empty first name holds the place of value 0, which cannot be named in an option.
const char* const optimizer_switch_names[toptimizerswitch_count] = {
    "",          "LEVEL1",     "LEVEL2",     "LEVEL3",           "LEVEL4",      "REGVAR",
    "UNCERTAIN", "SIZE",       "STACKFRAME", "PEEPHOLE",         "LOOPUNROLL",  "TAILREC",
    "CSE",       "DFA",        "STRENGTH",   "SCHEDULE",         "AUTOINLINE",  "USEEBP",
    "USERBP",    "ORDERFIELDS", "FASTMATH",  "DEADVALUES",       "REMOVEEMPTYPROCS", "CONSTPROP",
    "DEADSTORE", "FORCENOSTACKFRAME", "USELOADMODIFYSTORE"};

// No placeholder here: index 0 is a real switch, so ALL may run over the whole table.
const char* const wpo_switch_names[twpoptimizerswitch_count] = {"DEVIRTCALLS", "OPTVMTS", "SYMBOLLIVENESS"};

const char* const debug_switch_names[tdebugswitch_count] = {
    "", "DWARFSETS", "STABSABSINCLUDES", "DWARFMETHODCLASSPREFIX", "DWARFCPP", "DWARFOMFLINNUM"};

// Searched by index like the name tables. The two prefix rows take a value, and a row with a macro
// name has that macro defined or undefined as its switch changes.
const ttargetswitchinfo target_switch_info[ttargetswitch_count] = {
    {"", false, true, ""},
    {"SMALLTOC", false, true, ""},
    {"COMPACTINTARRAYINIT", false, true, ""},
    {"ENUMFIELDINIT", false, true, ""},
    {"AUTOGETTERPREFIX", true, false, ""},
    {"AUTOSETTERPREFIX", true, false, ""},
    {"THUMBINTERWORKING", false, true, ""},
    {"LOWERCASEPROCSTART", false, true, ""},
    {"INITLOCALS", false, true, ""},
    {"CLD", false, true, "KZR_ENABLED_CLD"},
    {"FARPROCSPUSHODDBP", false, false, "KZR_FAR_PROCS_PUSH_ODD_BP"},
};

namespace {

// Cuts the next comma-separated item off the front of `rest`.
std::string take_item(std::string& rest) {
  // Without a comma, substr takes the whole text and `rest` becomes empty. "A,B" gives "A" and
  // leaves "B".
  std::size_t comma = rest.find(',');
  std::string item = rest.substr(0, comma);
  rest.erase(0, comma == std::string::npos ? rest.size() : comma + 1);
  return item;
}

// The index of the name in a table of `count` names; -1 when absent (the
// empty name never matches).
int find_name(const char* const* names, std::size_t count, std::string_view name) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < count; ++i)
    if (name == names[i]) return static_cast<int>(i);
  return -1;
}

// Upper-cased items, each NAME or NONAME, set or cleared in `switches`.
template <class E, std::size_t Bytes>
bool parse_named_switches(std::string_view text, enumset<E, Bytes>& switches, const char* const* names,
                          std::size_t count, bool has_all) {
  // Valid items take effect even when others are unknown; the result then is false, but the
  // changes to `switches` stay.
  std::string rest = upcase_ansistring(text);
  bool ok = true;
  for (;;) {
    std::string item = take_item(rest);
    // An empty item ends the list, so a trailing comma is accepted and "A,,B" stops after A.
    if (item.empty()) break;
    // The prefix is cut before the lookup, so a table name that itself began with NO could not be
    // found. "NOCSE" clears CSE.
    bool negated = item.compare(0, 2, "NO") == 0;
    if (negated) item.erase(0, 2);
    if (has_all && item == "ALL") {
      // Items apply from left to right: "NOALL,OPTVMTS" first clears every switch and then sets
      // one.
      for (std::size_t i = 0; i < count; ++i) {
        if (negated)
          switches.exclude(static_cast<E>(i));
        else
          switches.include(static_cast<E>(i));
      }
      continue;
    }
    int i = find_name(names, count, item);
    if (i < 0) {
      ok = false;
      continue;
    }
    if (negated)
      switches.exclude(static_cast<E>(i));
    else
      switches.include(static_cast<E>(i));
  }
  return ok;
}

// A decimal number with an optional sign; anything malformed gives 0.
std::int32_t number_or_zero(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is. The
    // largest magnitude accepted is 2147483647, with either sign.
    if (value > INT32_MAX) return 0;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

bool parse_optimizer_switches(std::string_view text, toptimizerswitches& switches) {
  // ALL is not enabled here, so it counts as an unknown name and makes the result false.
  return parse_named_switches(text, switches, optimizer_switch_names, toptimizerswitch_count, false);
}

bool parse_wpo_switches(std::string_view text, twpoptimizerswitches& switches) {
  return parse_named_switches(text, switches, wpo_switch_names, twpoptimizerswitch_count, true);
}

bool parse_debug_switches(std::string_view text, tdebugswitches& switches) {
  return parse_named_switches(text, switches, debug_switch_names, tdebugswitch_count, false);
}

bool parse_alignment_list(std::string_view text, talignmentinfo& alignment) {
  // Collected apart from the caller's record, with 0 for every field not named. An unknown name
  // therefore leaves `alignment` untouched, unlike the switch parsers, which keep the valid items.
  talignmentinfo given{};
  std::string rest = upcase_ansistring(text);
  bool ok = true;
  for (;;) {
    std::string item = take_item(rest);
    if (item.empty()) break;
    std::size_t eq = item.find('=');
    std::string name = item.substr(0, eq);
    // A name without "=" counts as the value 0, just like a malformed number.
    std::int32_t value = eq == std::string::npos ? 0 : number_or_zero(std::string_view(item).substr(eq + 1));
    // A minimum also raises the maximum given so far to itself.
    auto set_min = [value](std::int32_t& min_field, std::int32_t& max_field) {
      // "CONSTMAX=4,CONSTMIN=8" ends with 8 in both fields.
      min_field = value;
      if (max_field < value) max_field = value;
    };
    if (name == "PROC")
      given.proc_align = value;
    else if (name == "LOOP")
      given.loop_align = value;
    else if (name == "JUMP")
      given.jump_align = value;
    else if (name == "CONSTMIN")
      set_min(given.const_align_min, given.const_align_max);
    else if (name == "CONSTMAX")
      given.const_align_max = value;
    else if (name == "VARMIN")
      set_min(given.var_align_min, given.var_align_max);
    else if (name == "VARMAX")
      given.var_align_max = value;
    else if (name == "LOCALMIN")
      set_min(given.local_align_min, given.local_align_max);
    else if (name == "LOCALMAX")
      given.local_align_max = value;
    else if (name == "RECORDMIN")
      set_min(given.record_align_min, given.record_align_max);
    else if (name == "RECORDMAX")
      given.record_align_max = value;
    else
      ok = false;
  }
  if (!ok) return false;
  return merge_alignment_settings(alignment, given);
}

bool parse_target_switches(std::string_view text, ttargetswitches& switches, bool in_global_context) {
  // Not upper-cased as a whole, because a value keeps its case: "autogetterprefix=Get" stores
  // "Get". Only the name is upper-cased for the lookup.
  std::string rest(text);
  bool ok = true;
  for (;;) {
    std::string item = take_item(rest);
    if (item.empty()) break;
    // A trailing minus clears a switch, as in "CLD-". It is removed before the "=" is looked for.
    bool negated = item.back() == '-';
    if (negated) item.pop_back();
    std::string value;
    bool has_value_text = false;
    std::size_t eq = item.find('=');
    if (eq != std::string::npos) {
      value = item.substr(eq + 1);
      item.erase(eq);
      has_value_text = true;
    }
    std::string name = upcase_ansistring(item);
    // Starts at 1 because entry 0 is the nameless placeholder.
    std::size_t i = 1;
    while (i < ttargetswitch_count && name != target_switch_info[i].name) ++i;
    if (name.empty() || i >= ttargetswitch_count || (target_switch_info[i].is_global && !in_global_context)) {
      ok = false;
      continue;
    }
    const ttargetswitchinfo& info = target_switch_info[i];
    auto sw = static_cast<ttargetswitch>(i);
    if (!info.has_value) {
      bool set = !negated;
      // Compared with the old state, so this must come before the set is updated. A repeated "CLD"
      // defines its macro once.
      if (!info.define.empty() && switches.contains(sw) != set) {
        if (set)
          define_predefined_macro(info.define.view());
        else
          undefine_predefined_macro(info.define.view());
      }
      if (set)
        switches.include(sw);
      else
        switches.exclude(sw);
      // The switch has already been changed at this point; a needless value just makes the result
      // false.
      if (has_value_text) ok = false;
    } else if (has_value_text && !negated) {
      if (sw == ts_auto_getter_prefix)
        auto_getter_prefix = value;
      else if (sw == ts_auto_setter_predix)
        auto_setter_prefix = value;
      else {
        // Reached when a table row takes a value but has no branch above to store it, so a new row
        // of that kind needs one.
        std::fputs("Internalerror 2012053001\n", stdout);
        std::exit(1);
      }
    } else {
      // A switch that takes a value was given none, or was negated; the stored prefix stays as it
      // was.
      ok = false;
    }
  }
  return ok;
}

}  // namespace qxc
