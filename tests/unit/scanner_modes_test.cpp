// Tests of the compiler modes, the mode switches and the application type:
// the settings derived from them and the macros they keep in step.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/widechars.h"
#include "scanner/scanner.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

// Texts captured by capture_message, in the order they were shown. It sits at namespace level
// because the hook is a plain function with no state of its own. Tests clear it before the step
// whose messages they count.
std::vector<std::string> shown_messages;

// Takes every text whatever its level. As SetUp turns message numbers on, a text starts with its
// number in parentheses, such as "(3101)", which is what the tests match on.
bool capture_message(std::uint32_t /*level*/, const std::string& text) {
  shown_messages.push_back(text);
  return false;
}

// Finding the macro is not enough: one that was undefined can stay in the table with its defined
// flag off, so both are checked.
bool macro_defined(const char* name) {
  tmacro* macro = find_macro(name);
  return macro != nullptr && macro->defined;
}

// The modes, switches and macros live in global state, so the fixture puts all of it back to
// defaults around each test. Tests may then change the globals freely and in any order.
class ScannerModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals_state();
    current_settings = default_settings;
    initial_settings = default_settings;
    // The verbosity, the number display and the hook are set after these resets, so that the
    // resets cannot overwrite them. The messages are initialised before anything is captured.
    reset_comphook_state();
    reset_messageout_state();
    init_messages();
    compiler_status.verbosity = vl_all;
    compiler_status.show_message_numbers = true;
    comment_hook = capture_message;
    reset_symtable_state();
    symtable_init();
    // Some tests write these two globals directly, so their values are kept here for TearDown to
    // put back.
    saved_target_ = target_system.system;
    saved_system_code_page_ = default_system_code_page;
    // Cleared last, so that nothing shown during the setup above counts in a test.
    shown_messages.clear();
  }
  // The restoring is done here and not at the end of the tests, because a failed ASSERT leaves the
  // test body early while TearDown still runs.
  void TearDown() override {
    target_system.system = saved_target_;
    default_system_code_page = saved_system_code_page_;
    reset_symtable_state();
    reset_messageout_state();
    reset_comphook_state();
    reset_globals_state();
  }

  // These three helpers look at current_settings only; what reaches initial_settings is checked
  // explicitly in the tests that carry a change there.
  static bool on(tmodeswitch m) { return current_settings.mode_switches.contains(m); }
  static bool local_on(tlocalswitch s) { return current_settings.local_switches.contains(s); }
  static bool module_on(tmoduleswitch s) { return current_settings.module_switches.contains(s); }

  tsystem saved_target_{};
  std::uint16_t saved_system_code_page_ = 0;
};

// ---------------------------------------------------------------------------
// Compiler modes.

TEST_F(ScannerModesTest, EachModeDerivesItsSettings) {
  // One row per mode, with the state expected right after set_compile_mode on fresh default
  // settings. A null dialect_macro means that none of the dialect macros may be defined, as for
  // DEFAULT and KZR.
  struct Case {
    const char* mode;
    bool bitpacking, support_goto, pointermath, refcounted_strings, inline_default, strict_var_strings;
    int enum_packing, set_packing;
    const char* dialect_macro;
  };
  // Set packing 0 is the default left unchanged.
  const Case cases[] = {
      {"DEFAULT", false, false, true, false, true, false, 4, 0, nullptr},
      {"KZR", false, false, true, false, true, false, 4, 0, nullptr},
      {"OBJKZR", false, false, true, false, true, false, 4, 0, "KZR_OBJKZR"},
      {"DELPHI", false, true, false, true, true, true, 1, 1, "KZR_DELPHI"},
      {"DELPHIUNICODE", false, true, false, true, true, true, 1, 1, "KZR_DELPHI"},
      {"TP", false, true, false, false, false, true, 1, 1, "KZR_TP"},
      {"MACPAS", true, true, false, false, true, false, 2, 0, "KZR_MACPAS"},
      {"ISO", true, true, false, false, false, false, 4, 0, "KZR_ISO"},
      {"EXTENDEDPASCAL", true, true, false, false, false, false, 4, 0, "KZR_EXTENDEDPASCAL"},
  };
  // All six are checked for each mode, so a row fails on a macro too many as well as on a missing
  // one.
  const char* const dialect_macros[] = {"KZR_DELPHI", "KZR_TP", "KZR_OBJKZR", "KZR_MACPAS", "KZR_ISO",
                                        "KZR_EXTENDEDPASCAL"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each row must start from the defaults and an empty macro table. Without this, MACPAS, which
    // leaves the set packing alone, would still show the 1 set by TP in the row before instead of
    // 0.
    current_settings = default_settings;
    reset_symtable_state();
    symtable_init();
    ASSERT_TRUE(set_compile_mode(c.mode, false));
    EXPECT_EQ(local_on(cs_bitpacking), c.bitpacking);
    EXPECT_EQ(module_on(cs_support_goto), c.support_goto);
    EXPECT_EQ(local_on(cs_pointermath), c.pointermath);
    EXPECT_EQ(local_on(cs_refcountedstrings), c.refcounted_strings);
    EXPECT_EQ(local_on(cs_do_inline), c.inline_default);
    EXPECT_EQ(local_on(cs_strict_var_strings), c.strict_var_strings);
    EXPECT_EQ(current_settings.enum_packing, c.enum_packing);
    EXPECT_EQ(current_settings.set_packing, c.set_packing);
    for (const char* macro : dialect_macros) {
      // The null check has to come first, since a std::string cannot be compared with a null
      // pointer.
      bool expected = c.dialect_macro != nullptr && std::string(macro) == c.dialect_macro;
      EXPECT_EQ(macro_defined(macro), expected) << macro;
    }
  }
}

// Compares whole sets of switches, with + as union and - as difference, so an extra switch in a
// derived mode fails just as a missing one does.
TEST_F(ScannerModesTest, ModeSetsThatAreBuiltFromOthers) {
  ASSERT_TRUE(set_compile_mode("DELPHI", false));
  tmodeswitches delphi = current_settings.mode_switches;
  ASSERT_TRUE(set_compile_mode("DELPHIUNICODE", false));
  EXPECT_EQ(current_settings.mode_switches, delphi + (tmodeswitches{m_systemcodepage, m_default_unicodestring}));
  ASSERT_TRUE(set_compile_mode("ISO", false));
  tmodeswitches iso = current_settings.mode_switches;
  EXPECT_TRUE(iso.contains(m_isolike_mod));
  ASSERT_TRUE(set_compile_mode("EXTENDEDPASCAL", false));
  // EXTENDEDPASCAL is ISO with m_iso exchanged for m_extpas; the other ISO switches, m_isolike_mod
  // among them, stay.
  EXPECT_EQ(current_settings.mode_switches, (iso - tmodeswitches{m_iso}) + tmodeswitches{m_extpas});
  ASSERT_TRUE(set_compile_mode("DEFAULT", false));
  // Going back to DEFAULT must leave nothing behind from the modes chosen before it.
  EXPECT_EQ(current_settings.mode_switches, default_settings.mode_switches);
}

// Unlike the table test above, the macros are not reset between the modes here, so it is
// set_compile_mode itself that has to remove the macro of the mode being left.
TEST_F(ScannerModesTest, TheDialectMacroFollowsTheMode) {
  ASSERT_TRUE(set_compile_mode("DELPHI", false));
  EXPECT_TRUE(macro_defined("KZR_DELPHI"));
  ASSERT_TRUE(set_compile_mode("OBJKZR", false));
  EXPECT_FALSE(macro_defined("KZR_DELPHI"));
  EXPECT_TRUE(macro_defined("KZR_OBJKZR"));
  ASSERT_TRUE(set_compile_mode("KZR", false));
  EXPECT_FALSE(macro_defined("KZR_OBJKZR"));
  EXPECT_FALSE(macro_defined("KZR_DELPHI"));
  // The macro definitions are logged (03101, 03102).
  int defined = 0, undefined = 0;
  // Searching backwards from position 0 makes rfind a test for a prefix, and each true result adds
  // 1. DELPHI and OBJKZR give at least two definitions, and leaving them at least two removals;
  // other macros may be logged as well, hence the lower bounds.
  for (const std::string& text : shown_messages) {
    defined += text.rfind("(3101)", 0) == 0;
    undefined += text.rfind("(3102)", 0) == 0;
  }
  EXPECT_GE(defined, 2);
  EXPECT_GE(undefined, 2);
}

TEST_F(ScannerModesTest, AnUnknownModeChangesNothing) {
  // Starting from TP in both settings makes them differ from the defaults, so a failed call that
  // fell back to the defaults would be noticed too.
  ASSERT_TRUE(set_compile_mode("TP", true));
  tsettings before = current_settings;
  shown_messages.clear();
  EXPECT_FALSE(set_compile_mode("FOO", true));
  EXPECT_FALSE(set_compile_mode("delphi", true));  // the names come upper-cased
  EXPECT_EQ(current_settings.mode_switches, before.mode_switches);
  EXPECT_EQ(current_settings.local_switches, before.local_switches);
  EXPECT_EQ(current_settings.module_switches, before.module_switches);
  EXPECT_EQ(current_settings.enum_packing, before.enum_packing);
  EXPECT_EQ(initial_settings.mode_switches, before.mode_switches);
  // A refused name is reported by the return value alone; no message is shown.
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(ScannerModesTest, AlsoInitialCarriesTheModeToTheInitialSettings) {
  // With false the initial settings must not move: the current enum packing becomes 2 for MACPAS
  // while the initial one stays 4.
  ASSERT_TRUE(set_compile_mode("MACPAS", false));
  EXPECT_EQ(initial_settings.mode_switches, default_settings.mode_switches);
  EXPECT_EQ(initial_settings.enum_packing, 4);
  EXPECT_FALSE(initial_settings.local_switches.contains(cs_bitpacking));

  ASSERT_TRUE(set_compile_mode("TP", true));
  EXPECT_EQ(initial_settings.mode_switches, current_settings.mode_switches);
  EXPECT_EQ(initial_settings.enum_packing, 1);
  EXPECT_EQ(initial_settings.set_packing, 1);
  EXPECT_TRUE(initial_settings.module_switches.contains(cs_support_goto));
  EXPECT_FALSE(initial_settings.local_switches.contains(cs_pointermath));
  EXPECT_TRUE(initial_settings.local_switches.contains(cs_strict_var_strings));
}

// The mode is carried to both settings, but m_except, added because of the global switch, must
// show up in the current ones only.
TEST_F(ScannerModesTest, ExceptionSupportAddsExceptionsToTheCurrentModeOnly) {
  current_settings.global_switches.include(cs_support_exceptions);
  ASSERT_TRUE(set_compile_mode("TP", true));
  EXPECT_TRUE(on(m_except));
  EXPECT_FALSE(initial_settings.mode_switches.contains(m_except));
}

TEST_F(ScannerModesTest, IntelAssemblerStyleForDelphiAndTpOnI386) {
  ASSERT_TRUE(set_compile_mode("DELPHI", true));
#if defined(QXC_CPU_I386)
  EXPECT_EQ(current_settings.asm_mode, asmmode_i386_intel);
  EXPECT_EQ(initial_settings.asm_mode, asmmode_i386_intel);
#else
  EXPECT_EQ(current_settings.asm_mode, default_settings.asm_mode);
#endif
  // The style is put back by hand because DELPHI may have changed it. The check after OBJKZR then
  // shows that this mode does not select the Intel style itself.
  current_settings.asm_mode = default_settings.asm_mode;
  ASSERT_TRUE(set_compile_mode("OBJKZR", false));
  EXPECT_EQ(current_settings.asm_mode, default_settings.asm_mode);
}

// ---------------------------------------------------------------------------
// Mode switches.

TEST_F(ScannerModesTest, EverySwitchNameTurnsItsSwitch) {
  target_system.system = system_aarch64_darwin;  // allows them all
  struct Name {
    const char* name;
    tmodeswitch value;
  };
  const Name names[] = {
      {"CLASS", m_class},
      {"OBJPAS", m_objpas},
      {"RESULT", m_result},
      {"PCHARTOSTRING", m_string_pchar},
      {"CVAR", m_cvar_support},
      {"NESTEDCOMMENTS", m_nested_comment},
      {"CLASSICPROCVARS", m_tp_procvar},
      {"MACPROCVARS", m_mac_procvar},
      {"REPEATFORWARD", m_repeat_forward},
      {"POINTERTOPROCVAR", m_pointer_2_procedure},
      {"AUTODEREF", m_autoderef},
      {"INITFINAL", m_initfinal},
      {"ANSISTRINGS", m_default_ansistring},
      {"OUT", m_out},
      {"DEFAULTPARAMETERS", m_default_para},
      {"HINTDIRECTIVE", m_hintdirective},
      {"DUPLICATELOCALS", m_duplicate_names},
      {"PROPERTIES", m_property},
      {"ALLOWINLINE", m_default_inline},
      {"EXCEPTIONS", m_except},
      {"OBJECTIVEC1", m_objectivec1},
      {"OBJECTIVEC2", m_objectivec2},
      {"NESTEDPROCVARS", m_nested_procvars},
      {"NONLOCALGOTO", m_non_local_goto},
      {"ADVANCEDRECORDS", m_advanced_records},
      {"ISOUNARYMINUS", m_isolike_unary_minus},
      {"SYSTEMCODEPAGE", m_systemcodepage},
      {"FINALFIELDS", m_final_fields},
      {"UNICODESTRINGS", m_default_unicodestring},
      {"TYPEHELPERS", m_type_helpers},
      {"CBLOCKS", m_blocks},
      {"ISOIO", m_isolike_io},
      {"ISOPROGRAMPARAS", m_isolike_program_para},
      {"ISOMOD", m_isolike_mod},
      {"ARRAYOPERATORS", m_array_operators},
  };
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    // Each name starts from a set that holds only m_tp7. Some switches act on others, as
    // ANSISTRINGS and UNICODESTRINGS push each other out, so leftovers from an earlier name could
    // blur the result.
    current_settings.mode_switches = tmodeswitches{m_tp7};
    ASSERT_TRUE(set_mode_switch(std::string(n.name) + "+", false));
    EXPECT_TRUE(on(n.value));
    ASSERT_TRUE(set_mode_switch(std::string(n.name) + "-", false));
    EXPECT_FALSE(on(n.value));
  }
}

TEST_F(ScannerModesTest, SwitchTexts) {
  // TP does not include m_result, so turning RESULT on and off again has to give back exactly the
  // set saved here.
  ASSERT_TRUE(set_compile_mode("TP", false));
  tmodeswitches tp = current_settings.mode_switches;
  EXPECT_TRUE(set_mode_switch("RESULT+", false));
  EXPECT_EQ(current_settings.mode_switches, (tp + tmodeswitches{m_result}));
  // Switch names are accepted in any case, unlike the mode names, which must come in upper case.
  EXPECT_TRUE(set_mode_switch("result-", false));
  EXPECT_EQ(current_settings.mode_switches, tp);
  EXPECT_TRUE(set_mode_switch("Result", false));  // without a sign: on
  EXPECT_TRUE(on(m_result));
  // Refused are unknown names, an empty name with or without a sign, names of modes, a doubled
  // sign and a sign other than + or -.
  for (const char* text : {"FOO", "FOO+", "", "+", "TP", "KZR", "RESULT+-", "RESULT*"})
    EXPECT_FALSE(set_mode_switch(text, false)) << text;
  // m_result is still on from the unsigned "Result" above, so none of the refused texts,
  // "RESULT+-" included, has turned it off.
  EXPECT_EQ(current_settings.mode_switches, (tp + tmodeswitches{m_result}));
}

// With true the new set is built from the initial switches and then used for both settings. Here
// that gives TP plus m_result, and the m_out added to the current settings alone is lost.
TEST_F(ScannerModesTest, AlsoInitialStartsFromTheInitialSwitches) {
  ASSERT_TRUE(set_compile_mode("TP", true));
  current_settings.mode_switches.include(m_out);  // a change of the current module only
  ASSERT_TRUE(set_mode_switch("RESULT", true));
  EXPECT_EQ(initial_settings.mode_switches, current_settings.mode_switches);
  EXPECT_TRUE(on(m_result));
  EXPECT_FALSE(on(m_out));
}

// cs_refcountedstrings stays on as long as either string default is on, while the two macros
// follow m_default_unicodestring alone. A mode may set both defaults together, but turning one on
// by a switch turns the other off.
TEST_F(ScannerModesTest, UnicodeStringsAndTheirMacros) {
  ASSERT_TRUE(set_compile_mode("DELPHIUNICODE", false));
  EXPECT_TRUE(macro_defined("UNICODE"));
  EXPECT_TRUE(macro_defined("KZR_UNICODESTRINGS"));
  EXPECT_TRUE(local_on(cs_refcountedstrings));
  EXPECT_TRUE(on(m_default_ansistring));  // a mode pushes neither out

  // Off again: the macros go; the ansistrings still count their references.
  ASSERT_TRUE(set_mode_switch("UNICODESTRINGS-", false));
  EXPECT_FALSE(macro_defined("UNICODE"));
  EXPECT_FALSE(macro_defined("KZR_UNICODESTRINGS"));
  EXPECT_TRUE(local_on(cs_refcountedstrings));
  // Now neither string default is left, so the reference counting goes as well.
  ASSERT_TRUE(set_mode_switch("ANSISTRINGS-", false));
  EXPECT_FALSE(local_on(cs_refcountedstrings));

  ASSERT_TRUE(set_mode_switch("UNICODESTRINGS+", false));
  EXPECT_TRUE(macro_defined("UNICODE"));
  EXPECT_TRUE(local_on(cs_refcountedstrings));
  ASSERT_TRUE(set_mode_switch("ANSISTRINGS+", false));
  EXPECT_TRUE(on(m_default_ansistring));
  EXPECT_FALSE(on(m_default_unicodestring));
  EXPECT_TRUE(local_on(cs_refcountedstrings));
  // The macros say unicode strings are the default only while they are.
  EXPECT_FALSE(macro_defined("UNICODE"));
  EXPECT_FALSE(macro_defined("KZR_UNICODESTRINGS"));
  ASSERT_TRUE(set_mode_switch("UNICODESTRINGS+", false));
  EXPECT_FALSE(on(m_default_ansistring));
}

TEST_F(ScannerModesTest, TheStringDefaultsLeaveTheInitialSettingsToo) {
  ASSERT_TRUE(set_compile_mode("DELPHI", true));
  // DELPHI brings m_default_ansistring, which this switch pushes out of the initial settings too.
  // Turning UNICODESTRINGS off afterwards therefore leaves no string default, and the reference
  // counting ends, unlike after the DELPHIUNICODE mode, where the ansistrings remain.
  ASSERT_TRUE(set_mode_switch("UNICODESTRINGS", true));
  EXPECT_FALSE(initial_settings.mode_switches.contains(m_default_ansistring));
  EXPECT_TRUE(initial_settings.mode_switches.contains(m_default_unicodestring));
  EXPECT_TRUE(initial_settings.local_switches.contains(cs_refcountedstrings));
  ASSERT_TRUE(set_mode_switch("UNICODESTRINGS-", true));
  EXPECT_FALSE(initial_settings.local_switches.contains(cs_refcountedstrings));
}

// The local switch cs_do_inline is kept in step with the mode switch in both directions, not just
// set when the mode is chosen.
TEST_F(ScannerModesTest, InliningFollowsAllowInline) {
  ASSERT_TRUE(set_compile_mode("KZR", false));
  EXPECT_TRUE(local_on(cs_do_inline));
  ASSERT_TRUE(set_mode_switch("ALLOWINLINE-", false));
  EXPECT_FALSE(local_on(cs_do_inline));
  ASSERT_TRUE(set_mode_switch("ALLOWINLINE+", false));
  EXPECT_TRUE(local_on(cs_do_inline));
}

TEST_F(ScannerModesTest, ObjectiveCAndBlocksOnlyWhereTheTargetAllowsThem) {
  target_system.system = system_x86_64_linux;
  for (const char* text : {"OBJECTIVEC1", "OBJECTIVEC2+", "CBLOCKS"}) {
    SCOPED_TRACE(text);
    shown_messages.clear();
    // On a target without the feature the call shows one message and leaves by an exception
    // instead of returning false, as it does for an unknown name.
    EXPECT_THROW(set_mode_switch(text, false), ECompilerAbort);
    // An ASSERT, because the next check reads the first element and needs it to exist.
    ASSERT_EQ(shown_messages.size(), 1u);
    std::string feature = std::string(text) == "CBLOCKS" ? "Blocks" : "Objective-C";
    EXPECT_EQ(shown_messages[0], "(11045) The feature \"" + feature +
                                     "\" is not, or not yet, supported on the selected target platform");
  }
  EXPECT_FALSE(on(m_objectivec1));
  // Turning them off is always allowed.
  EXPECT_TRUE(set_mode_switch("OBJECTIVEC2-", false));
  EXPECT_TRUE(set_mode_switch("CBLOCKS-", false));

  target_system.system = system_aarch64_darwin;
  ASSERT_TRUE(set_compile_mode("KZR", false));
  // OBJECTIVEC2 brings m_objectivec1 and m_class with it. Turning it off removes both again,
  // because the KZR mode has no classes of its own.
  ASSERT_TRUE(set_mode_switch("OBJECTIVEC2", false));
  EXPECT_TRUE(on(m_objectivec1));
  EXPECT_TRUE(on(m_objectivec2));
  EXPECT_TRUE(on(m_class));
  ASSERT_TRUE(set_mode_switch("OBJECTIVEC2-", false));
  EXPECT_FALSE(on(m_objectivec1));
  EXPECT_FALSE(on(m_class));
  EXPECT_TRUE(set_mode_switch("CBLOCKS", false));
  EXPECT_TRUE(on(m_blocks));

  // Classes stay where the dialect has them.
  ASSERT_TRUE(set_compile_mode("OBJKZR", false));
  ASSERT_TRUE(set_mode_switch("OBJECTIVEC1+", false));
  ASSERT_TRUE(set_mode_switch("OBJECTIVEC1-", false));
  EXPECT_TRUE(on(m_class));
}

// The source code page follows the system's one if the compiler has it; 60123 is not available, so
// 28591 is used and a warning given.
TEST_F(ScannerModesTest, TheSystemCodePage) {
  struct Case {
    std::uint16_t system_code_page;
    std::uint16_t used;
    bool warned;
  };
  const Case cases[] = {{1252, 1252, false}, {cp_utf8, cp_utf8, false}, {60123, 28591, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system_code_page);
    shown_messages.clear();
    current_settings = default_settings;
    initial_settings = default_settings;
    // A code page chosen explicitly before must be forgotten when SYSTEMCODEPAGE is turned on, so
    // the flag is set here to see it cleared.
    current_settings.module_switches.include(cs_explicit_codepage);
    // Set directly, so that the outcome does not depend on the code page of the machine running
    // the test.
    default_system_code_page = c.system_code_page;
    ASSERT_TRUE(set_mode_switch("SYSTEMCODEPAGE", true));
    EXPECT_EQ(current_settings.source_code_page, c.used);
    EXPECT_EQ(initial_settings.source_code_page, c.used);
    EXPECT_TRUE(module_on(cs_system_codepage));
    EXPECT_FALSE(module_on(cs_explicit_codepage));
    EXPECT_TRUE(initial_settings.module_switches.contains(cs_system_codepage));
    if (c.warned) {
      ASSERT_EQ(shown_messages.size(), 1u);
      EXPECT_EQ(shown_messages[0],
                "(2091) Current system codepage \"60123\" is not available for the compiler. Switching default "
                "codepage back to \"28591\".");
    } else {
      EXPECT_TRUE(shown_messages.empty());
    }
  }

  // Off again: the default code page, unless one was chosen explicitly.
  ASSERT_TRUE(set_mode_switch("SYSTEMCODEPAGE-", false));
  EXPECT_FALSE(module_on(cs_system_codepage));
  EXPECT_EQ(current_settings.source_code_page, 28591);
  // With the explicit flag set, turning the switch off must keep 1252 and not go back to the
  // default of 28591.
  current_settings.source_code_page = 1252;
  current_settings.module_switches.include(cs_explicit_codepage);
  ASSERT_TRUE(set_mode_switch("SYSTEMCODEPAGE-", false));
  EXPECT_EQ(current_settings.source_code_page, 1252);
}

// ---------------------------------------------------------------------------
// Application type.

TEST_F(ScannerModesTest, ConsoleIsDefinedForConsoleApplications) {
  struct Step {
    tapptype type;
    bool console;
  };
  // The steps build on each other without a reset, so CONSOLE must be removed on the way to
  // app_gui, defined again for app_com, kept for app_cui and removed once more for app_bundle.
  const Step steps[] = {{app_cui, true}, {app_gui, false}, {app_com, true}, {app_cui, true}, {app_bundle, false}};
  for (const Step& s : steps) {
    set_app_type(s.type);
    EXPECT_EQ(app_type, s.type);
    EXPECT_EQ(macro_defined("CONSOLE"), s.console) << static_cast<int>(s.type);
  }
}

}  // namespace
}  // namespace qxc
