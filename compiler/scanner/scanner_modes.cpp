// Compiler modes and mode switches: the switch set of each dialect, the
// settings derived from the mode switches, the dialect macros and the
// application type.
#include <initializer_list>
#include <string>

#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "scanner/scanner.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

struct tmodeentry {
  const char* name;
  tmodeswitches switches;
};

// DEFAULT and KZR share this set, so a change here alters both modes. Like the other sets of the
// table it mixes a dialect value, here m_kzr, with feature switches.
const tmodeswitches kzr_switches{m_kzr,          m_string_pchar,  m_cvar_support, m_nested_comment, m_repeat_forward,
                                 m_initfinal,    m_hintdirective, m_property,     m_default_inline};
const tmodeswitches objkzr_switches{m_kzr,          m_objkzr,         m_class,          m_objpas,
                                    m_result,       m_string_pchar,   m_cvar_support,   m_nested_comment,
                                    m_repeat_forward, m_initfinal,    m_out,            m_default_para,
                                    m_hintdirective,  m_property,     m_default_inline, m_except};
const tmodeswitches delphi_switches{m_delphi,        m_class,          m_objpas,          m_result,
                                    m_string_pchar,  m_tp_procvar,     m_pointer_2_procedure, m_autoderef,
                                    m_initfinal,     m_default_ansistring, m_out,         m_default_para,
                                    m_hintdirective, m_duplicate_names, m_property,       m_default_inline,
                                    m_except,        m_advanced_records, m_array_operators};
// The base of EXTENDEDPASCAL as well, which takes these switches, drops m_iso and adds m_extpas; a
// feature added here reaches both modes.
const tmodeswitches iso_switches{m_iso,           m_tp_procvar, m_duplicate_names, m_nested_procvars,
                                 m_non_local_goto, m_isolike_unary_minus, m_isolike_io, m_isolike_program_para,
                                 m_isolike_mod};

const tmodeentry mode_table[] = {
    {"DEFAULT", kzr_switches},
    {"KZR", kzr_switches},
    {"OBJKZR", objkzr_switches},
    {"DELPHI", delphi_switches},
    {"DELPHIUNICODE", delphi_switches + tmodeswitches{m_systemcodepage, m_default_unicodestring}},
    {"TP", tmodeswitches{m_tp7, m_tp_procvar, m_duplicate_names}},
    {"MACPAS", tmodeswitches{m_mac, m_cvar_support, m_mac_procvar, m_default_inline, m_nested_procvars,
                             m_non_local_goto, m_isolike_unary_minus}},
    {"ISO", iso_switches},
    {"EXTENDEDPASCAL", (iso_switches - tmodeswitches{m_iso}) + tmodeswitches{m_extpas}},
};

// The dialect macros in their order of priority.
struct tdialectmacro {
  tmodeswitch dialect;
  const char* macro;
};
// m_kzr has no entry, so the DEFAULT and KZR modes define no dialect macro.
const tdialectmacro dialect_macros[] = {
    {m_delphi, "KZR_DELPHI"}, {m_tp7, "KZR_TP"},  {m_objkzr, "KZR_OBJKZR"},
    {m_mac, "KZR_MACPAS"},    {m_iso, "KZR_ISO"}, {m_extpas, "KZR_EXTENDEDPASCAL"},
};

// The names of the feature switches, m_class to m_array_operators; the
// dialect values have none.
const char* const mode_switch_names[tmodeswitch_count] = {
    "",                "",                "",               "",               "",
    "",                "",                "",               "CLASS",          "OBJPAS",
    "RESULT",          "PCHARTOSTRING",   "CVAR",           "NESTEDCOMMENTS", "CLASSICPROCVARS",
    "MACPROCVARS",     "REPEATFORWARD",   "POINTERTOPROCVAR", "AUTODEREF",    "INITFINAL",
    "ANSISTRINGS",     "OUT",             "DEFAULTPARAMETERS", "HINTDIRECTIVE", "DUPLICATELOCALS",
    "PROPERTIES",      "ALLOWINLINE",     "EXCEPTIONS",     "OBJECTIVEC1",    "OBJECTIVEC2",
    "NESTEDPROCVARS",  "NONLOCALGOTO",    "ADVANCEDRECORDS", "ISOUNARYMINUS", "SYSTEMCODEPAGE",
    "FINALFIELDS",     "UNICODESTRINGS",  "TYPEHELPERS",    "CBLOCKS",        "ISOIO",
    "ISOPROGRAMPARAS", "ISOMOD",          "ARRAYOPERATORS",
};

// The targets that allow the Objective-C and block switches.
bool target_allows_objective_c() {
  switch (target_system.system) {
    case system_powerpc_darwin:
    case system_i386_darwin:
    case system_powerpc64_darwin:
    case system_x86_64_darwin:
    case system_arm_ios:
    case system_i386_iphonesim:
    case system_aarch64_ios:
    case system_x86_64_iphonesim:
    case system_aarch64_darwin:
      return true;
    default:
      return false;
  }
}

// Setting current_settings alone lasts until those settings are replaced; with also_initial the
// same change goes into initial_settings, so that the two agree on this switch.
void set_local_switch(tlocalswitch s, bool on, bool also_initial) {
  if (on) {
    current_settings.local_switches.include(s);
    if (also_initial) initial_settings.local_switches.include(s);
  } else {
    current_settings.local_switches.exclude(s);
    if (also_initial) initial_settings.local_switches.exclude(s);
  }
}

void set_module_switch(tmoduleswitch s, bool on, bool also_initial) {
  if (on) {
    current_settings.module_switches.include(s);
    if (also_initial) initial_settings.module_switches.include(s);
  } else {
    current_settings.module_switches.exclude(s);
    if (also_initial) initial_settings.module_switches.exclude(s);
  }
}

void exclude_mode_switch(tmodeswitch m, bool also_initial) {
  current_settings.mode_switches.exclude(m);
  if (also_initial) initial_settings.mode_switches.exclude(m);
}

// The first match in table order wins. The OBJKZR set holds both m_kzr and m_objkzr and gives
// KZR_OBJKZR; a set whose sole dialect is m_kzr gives null, which the caller has to test for.
const char* dialect_macro_of(const tmodeswitches& switches) {
  for (const tdialectmacro& d : dialect_macros)
    if (switches.contains(d.dialect)) return d.macro;
  return nullptr;
}

bool has_any(const tmodeswitches& switches, std::initializer_list<tmodeswitch> wanted) {
  for (tmodeswitch m : wanted)
    if (switches.contains(m)) return true;
  return false;
}

}  // namespace

// Replaces the whole set of mode switches by that of the named mode, then derives the other
// settings and the dialect macro from it. The name is compared as it stands, without case folding,
// so "delphi" is not found. With also_initial the results are stored in initial_settings too.
bool set_compile_mode(std::string_view mode_name, bool also_initial) {
  const tmodeentry* mode = nullptr;
  for (const tmodeentry& entry : mode_table)
    if (mode_name == entry.name) mode = &entry;
  // An unknown name leaves before anything is changed, so the old mode stays fully in force.
  if (mode == nullptr) return false;

  // A copy, since the next assignment overwrites the set; the dialect macro to be removed at the
  // end is found from it.
  tmodeswitches old_switches = current_settings.mode_switches;
  current_settings.mode_switches = mode->switches;
  if (also_initial) initial_settings.mode_switches = mode->switches;

  flush_pending_switches();
  // m_none asks for all groups of effects, because the new set may differ from the old one in
  // several switches at once.
  apply_mode_switch_effects(m_none, also_initial);

  const tmodeswitches& modes = current_settings.mode_switches;
  // This switch and cs_support_goto are turned on here but not off: going from MACPAS to DELPHI
  // leaves cs_bitpacking as it was. cs_pointermath, in contrast, is set either way.
  if (has_any(modes, {m_mac, m_iso, m_extpas})) set_local_switch(cs_bitpacking, true, also_initial);
  if (has_any(modes, {m_delphi, m_tp7, m_mac, m_iso, m_extpas})) set_module_switch(cs_support_goto, true, also_initial);
  set_local_switch(cs_pointermath, has_any(modes, {m_kzr, m_objkzr}), also_initial);

  // The enum size follows the dialect: 1 for TP and the two Delphi modes, 2 for MACPAS, 4 for the
  // rest, such as KZR or ISO.
  if (has_any(modes, {m_tp7, m_delphi})) {
    current_settings.enum_packing = 1;
    current_settings.set_packing = 1;
  } else {
    current_settings.enum_packing = modes.contains(m_mac) ? 2 : 4;
  }
  if (also_initial) {
    initial_settings.enum_packing = current_settings.enum_packing;
    initial_settings.set_packing = current_settings.set_packing;
  }
#if defined(QXC_CPU_I386)
  if (has_any(modes, {m_delphi, m_tp7})) {
    current_settings.asm_mode = asmmode_i386_intel;
    if (also_initial) initial_settings.asm_mode = asmmode_i386_intel;
  }
#endif

  // The assignment of the mode's set has dropped m_except for modes that do not list it, such as
  // KZR; the global switch puts it back.
  if (current_settings.global_switches.contains(cs_support_exceptions))
    current_settings.mode_switches.include(m_except);
  if (has_any(current_settings.mode_switches, {m_delphi, m_tp7}))
    set_local_switch(cs_strict_var_strings, true, also_initial);

  // The old macro must go before the new one is defined. From DELPHI to DELPHIUNICODE both are
  // KZR_DELPHI, and the opposite order would end with it undefined.
  if (const char* old_macro = dialect_macro_of(old_switches)) undefine_predefined_macro(old_macro);
  if (const char* new_macro = dialect_macro_of(current_settings.mode_switches)) define_predefined_macro(new_macro);
  return true;
}

// Brings the settings that depend on mode switches in line with current_settings.mode_switches,
// which must already hold the new state. A particular switch updates its own group, m_none updates
// all of them, and a switch without a group, such as m_out, changes nothing here.
void apply_mode_switch_effects(tmodeswitch which, bool also_initial) {
  if (which == m_none || which == m_default_ansistring || which == m_default_unicodestring) {
    tmodeswitches& modes = current_settings.mode_switches;
    // Tests the set and not just the switch being changed: after ANSISTRINGS- with UNICODESTRINGS
    // still on, neither exclusion applies and reference-counted strings stay on. With m_none
    // nothing is excluded either, so DELPHIUNICODE keeps both defaults.
    if (modes.contains(m_default_ansistring) || modes.contains(m_default_unicodestring)) {
      // The two string defaults exclude each other: the one turned on wins.
      if (which == m_default_ansistring && modes.contains(m_default_ansistring))
        exclude_mode_switch(m_default_unicodestring, also_initial);
      else if (which == m_default_unicodestring && modes.contains(m_default_unicodestring))
        exclude_mode_switch(m_default_ansistring, also_initial);
      set_local_switch(cs_refcountedstrings, true, also_initial);
    } else {
      set_local_switch(cs_refcountedstrings, false, also_initial);
    }
    // The two macros name unicode strings as the default exactly while it
    // is: also when ANSISTRINGS has just pushed UNICODESTRINGS out.
    if (modes.contains(m_default_unicodestring)) {
      define_predefined_macro("KZR_UNICODESTRINGS");
      define_predefined_macro("UNICODE");
    } else {
      undefine_predefined_macro("KZR_UNICODESTRINGS");
      undefine_predefined_macro("UNICODE");
    }
  }

  if (which == m_none || which == m_default_inline)
    set_local_switch(cs_do_inline, current_settings.mode_switches.contains(m_default_inline), also_initial);

  if (which == m_none || which == m_systemcodepage) {
    if (current_settings.mode_switches.contains(m_systemcodepage)) {
      std::uint16_t code_page = default_system_code_page;
      // UTF-8 is accepted without asking for a conversion table; another page that is not
      // supported is reported and replaced by the default source code page.
      if (code_page != cp_utf8 && !code_page_supported(code_page)) {
        emit_message2(scan_w_current_system_codepage_not, int32_to_text(code_page).view(),
                      int32_to_text(default_settings.source_code_page).view());
        code_page = default_settings.source_code_page;
      }
      current_settings.source_code_page = code_page;
      if (also_initial) initial_settings.source_code_page = code_page;
      // The system page takes the place of one chosen explicitly. With this mark cleared, a later
      // SYSTEMCODEPAGE- goes back to the default page, unless an explicit page has been marked
      // again in between.
      set_module_switch(cs_explicit_codepage, false, also_initial);
      set_module_switch(cs_system_codepage, true, also_initial);
    } else {
      set_module_switch(cs_system_codepage, false, also_initial);
      // An explicitly chosen page survives a mode without m_systemcodepage. The initial settings
      // are judged by their own mark below, as the two may differ.
      if (!current_settings.module_switches.contains(cs_explicit_codepage))
        current_settings.source_code_page = default_settings.source_code_page;
      if (also_initial && !initial_settings.module_switches.contains(cs_explicit_codepage))
        initial_settings.source_code_page = default_settings.source_code_page;
    }
  }
}

// Accepts a name in either case with an optional sign: "class-" becomes CLASS turned off, and a
// name without a sign is turned on. False means that no switch was changed.
bool set_mode_switch(std::string_view switch_text, bool also_initial) {
  std::string name = upcase_ansistring(switch_text);
  bool on = true;
  if (!name.empty() && (name.back() == '+' || name.back() == '-')) {
    on = name.back() == '+';
    name.pop_back();
  }
  tmodeswitch which = m_none;
  // The index into the names is the enum value, so both must keep the same order. Starting at
  // m_class skips the empty names of the dialect values; otherwise a lone "+" would match one of
  // them.
  for (std::size_t i = m_class; i < tmodeswitch_count; ++i)
    if (name == mode_switch_names[i]) which = static_cast<tmodeswitch>(i);
  if (which == m_none) return false;

  // Turning these switches off is accepted on all targets; just turning them on needs the support.
  if (on && !target_allows_objective_c()) {
    if (which == m_objectivec1 || which == m_objectivec2) {
      emit_message1(option_f_feature_not_supported_target, "Objective-C");
      return false;
    }
    if (which == m_blocks) {
      emit_message1(option_f_feature_not_supported_target, "Blocks");
      return false;
    }
  }

  // The change starts from the initial set, because the result is copied back to it at the end.
  // Without this, switches set in the current settings alone would slip into the initial ones.
  if (also_initial) current_settings.mode_switches = initial_settings.mode_switches;

  tmodeswitches& modes = current_settings.mode_switches;
  if (on)
    modes.include(which);
  else
    modes.exclude(which);
  // The second Objective-C level includes the first, and turning it off takes both away.
  if (which == m_objectivec2) {
    if (on)
      modes.include(m_objectivec1);
    else
      modes.exclude(m_objectivec1);
  }
  // Objective-C needs m_class. Turning it off removes m_class again, except in the OBJKZR and
  // Delphi dialects, whose own sets contain it.
  if (which == m_objectivec1 || which == m_objectivec2) {
    if (on)
      modes.include(m_class);
    else if (!modes.contains(m_objkzr) && !modes.contains(m_delphi))
      modes.exclude(m_class);
  }

  apply_mode_switch_effects(which, also_initial);
  if (also_initial) initial_settings.mode_switches = current_settings.mode_switches;
  return true;
}

// CONSOLE is defined for app_cui and app_com. The first test must see the old type, so it stands
// before the assignment; a change from app_cui to app_com removes the macro and defines it again.
void set_app_type(tapptype new_type) {
  if (app_type == app_cui || app_type == app_com) undefine_predefined_macro("CONSOLE");
  app_type = new_type;
  if (app_type == app_cui || app_type == app_com) define_predefined_macro("CONSOLE");
}

}  // namespace qxc
