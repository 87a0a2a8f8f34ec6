// Tests of the directives of settings, switches and messages, driven over
// small source files: the switch families, packing values, user messages,
// message states, the PUSH stack, modes, code pages, optimiser and register
// limits, and the target-dependent ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "parser/parsestatement.h"
#include "parser/syscallconv.h"
#include "scanner/directives.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner_fixture.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_scanner;

namespace {

// Texts given without a number at the levels from fatal to hint (the file
// searches are left out), with their level.
struct plain_text {
  // Holds just the level bits that capture_all lets through, so a test can compare it directly
  // with a single flag such as vl_error.
  std::uint32_t level;
  std::string text;
};
// Filled by capture_all and shared by all tests. SetUp(), fresh() and run() empty it, so after a
// run() it holds the texts of that run alone.
std::vector<plain_text> plain_texts;

// The hook sorts texts by their first character. One that starts with '(' goes on to
// capture_message, which keeps the messages with a number; any other text is kept in plain_texts
// if its level is one of the five in the mask. An empty text fails the first test before text[0]
// is compared, so it can only land in plain_texts.
bool capture_all(std::uint32_t level, const std::string& text) {
  if (!text.empty() && text[0] == '(') return capture_message(level, text);
  // The mask is used twice: to decide whether the text counts, and to strip other bits from the
  // stored level. A text whose level has none of these bits is dropped.
  std::uint32_t levels = vl_fatal | vl_error | vl_warning | vl_note | vl_hint;
  if ((level & levels) != 0) plain_texts.push_back(plain_text{level & levels, text});
  return false;
}

// A macro that was undefined may still be found by name, so finding an entry is not enough; its
// defined flag must be set too.
bool macro_defined(const std::string& name) {
  tmacro* macro = find_macro(name);
  return macro != nullptr && macro->defined;
}

// Keeps the low four bits of the state, so the result compares equal to ms_on, ms_off or ms_error
// whatever the upper bits hold.
std::uint8_t local_state(std::int32_t number) { return message_state_of(number) & 0x0F; }

// Runs small sources through the real scanner with the directive handlers registered. Most tests
// call fresh() for a clean start, then run() for the source, then compare numbers() and the
// globals. Nearly all the state is global, so what SetUp() and the tests change has to be put back
// by TearDown().
class Directives : public ScannerFixture {
 protected:
  // The base SetUp runs first, and what follows builds on it: the hook is replaced, the state of
  // the modules under test is reset, and the scanner and the directive handlers are registered
  // last. A test can therefore open a source at once.
  void SetUp() override {
    ScannerFixture::SetUp();
    comment_hook = capture_all;
    plain_texts.clear();
    reset_localswitch_state();
    reset_directives_state();
    reset_syscallconv_state();
    reset_parsestatement_state();
    reset_symtable_state();
    symtable_init();
    // Taken before a test body runs, because some tests overwrite target_system.system directly.
    saved_target_ = target_system;
    use_module();
    init_scanner();
    register_directive_handlers();
  }

  // The scanner goes first, while the tables it was opened with still exist. The message state
  // list is disposed before the base TearDown, and the remaining registries and globals are
  // cleared after it.
  void TearDown() override {
    close_scanner();
    reset_directives_state();
    dispose_message_state_list(current_settings.message_state_changes);
    ScannerFixture::TearDown();
    done_scanner();
    reset_localswitch_state();
    reset_syscallconv_state();
    reset_parsestatement_state();
    reset_symtable_state();
    // Removes the reader that the AsmMode test adds, so that it is not still registered for a
    // later test.
    free_asm_mode_registry();
    target_system = saved_target_;
    // The WAIT test points this at a temporary file and closes that file, so the pointer must not
    // outlive the test.
    wait_input_file = stdin;
  }

  // Both pointers are cleared after the object is freed, so calling this twice in a row, as run()
  // directly after fresh() does, frees nothing a second time.
  void close_scanner() {
    if (scanner != nullptr) free_object(scanner);
    scanner = nullptr;
    active_scanner = nullptr;
  }

  // Settings, pending state, PUSH stack, messages and message states as at
  // the start of a test.
  void fresh() {
    close_scanner();
    reset_directives_state();
    // The list hangs off current_settings, so it is disposed before the settings are overwritten
    // below. After the assignment the pointer to it would be lost.
    dispose_message_state_list(current_settings.message_state_changes);
    reset_localswitch_state();
    current_settings = default_settings;
    // Tests of the DEFAULT words change initial_settings, so it is reset together with the current
    // settings.
    initial_settings = default_settings;
    // Disposing the list does not by itself reset the states in force; applying an empty list
    // brings the message table back in step with the settings.
    apply_message_state_list(nullptr);
    // With all levels enabled, notes, hints and the like are not held back before they reach the
    // hook.
    compiler_status.verbosity = vl_all;
    compiler_status.error_count = 0;
    // The module flags decide whether global directives and mode changes are still accepted. Mode
    // directives and some tests clear them, so they are set again here.
    test_module->global_directives_allowed = true;
    test_module->mode_switch_allowed = true;
    shown_messages.clear();
    plain_texts.clear();
  }

  // Scans the text to its end and applies what is still pending; the
  // tokens as dump() gives them.
  std::string run(const std::string& text) {
    // Settings are left as they are, so consecutive run() calls within a test build on each other:
    // a switch turned on by the first is still on when the second starts. Call fresh() in between
    // to avoid that. The captured messages are cleared, so numbers() speaks of the latest run.
    close_scanner();
    shown_messages.clear();
    plain_texts.clear();
    open(text);
    std::string tokens = dump();
    // A directive after the last token has no later token to put it into force. Without this
    // flush, a source such as "{$ALIGN 3}" or "{$WARNINGS OFF}" without tokens would be checked
    // too early.
    flush_pending_switches();
    return tokens;
  }

  // The messages given, by number, without the logs of directives and macros.
  static std::string numbers() {
    // Joins the numbers with single spaces in the order they were given, so two messages 2042 give
    // "2042 2042" and no message gives an empty string. Comparing the whole string catches
    // additional messages as well as absent ones.
    std::string out;
    for (const shown_message& m : shown_messages) {
      // With verbosity at vl_all these three logs accompany ordinary directives, and they would
      // drown the messages the tests look for.
      if (m.number == scan_cl_handling_switch || m.number == parser_cl_macro_defined ||
          m.number == parser_cl_macro_undefined)
        continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(m.number);
    }
    return out;
  }

  tsysteminfo saved_target_;
};

// ---------------------------------------------------------------------------
// Switch families.

enum class switch_set { local, module };

// The two kinds of switch are different enum types, so the value is held as an int, and set tells
// which type to cast it back to.
struct switch_case {
  const char* source;
  switch_set set;
  int value;  // the tlocalswitch or tmoduleswitch
  bool on;
};

// Goes through the spellings of a state: ON and OFF, and a plus or minus directly after the name.
// The token after the directive must come through unchanged, and no message may appear.
TEST_F(Directives, StateDirectivesSetTheirSwitch) {
  const switch_case cases[] = {
      // Letters.
      {"{$ASSERTIONS ON}", switch_set::local, cs_do_assertion, true},
      {"{$BOOLEVAL+}", switch_set::local, cs_full_boolean_eval, true},
      {"{$DEBUGINFO ON}", switch_set::module, cs_debuginfo, true},
      {"{$EXTENDEDSYNTAX OFF}", switch_set::module, cs_extsyntax, false},
      {"{$IMPORTEDDATA OFF}", switch_set::local, cs_imported_data, false},
      {"{$IOCHECKS-}", switch_set::local, cs_check_io, false},
      {"{$LONGSTRINGS ON}", switch_set::local, cs_refcountedstrings, true},
      {"{$OPENSTRINGS ON}", switch_set::module, cs_openstring, true},
      {"{$OVERFLOWCHECKS ON}", switch_set::local, cs_check_overflow, true},
      {"{$RANGECHECKS ON}", switch_set::local, cs_check_range, true},
      {"{$STACKFRAMES ON}", switch_set::local, cs_generate_stackframes, true},
      {"{$TYPEDADDRESS ON}", switch_set::local, cs_typed_addresses, true},
      {"{$TYPEINFO ON}", switch_set::local, cs_generate_rtti, true},
      {"{$VARSTRINGCHECKS ON}", switch_set::local, cs_strict_var_strings, true},
      {"{$WRITEABLECONST OFF}", switch_set::local, cs_typed_const_writable, false},
      // Local switches.
      {"{$BITPACKING ON}", switch_set::local, cs_bitpacking, true},
      {"{$CHECKFPUEXCEPTIONS ON}", switch_set::local, cs_check_fpu_exceptions, true},
      {"{$CHECKLOWADDRLOADS ON}", switch_set::local, cs_check_low_addr_load, true},
      {"{$EXCESSPRECISION ON}", switch_set::local, cs_excessprecision, true},
      {"{$IEEEERRORS ON}", switch_set::local, cs_ieee_errors, true},
      {"{$INLINE ON}", switch_set::local, cs_do_inline, true},
      {"{$MMX ON}", switch_set::local, cs_mmx, true},
      {"{$OBJECTCHECKS ON}", switch_set::local, cs_check_object, true},
      {"{$POINTERMATH OFF}", switch_set::local, cs_pointermath, false},
      {"{$SAFEFPUEXCEPTIONS ON}", switch_set::local, cs_fpu_fwait, true},
      {"{$SATURATION ON}", switch_set::local, cs_mmx_saturation, true},
      {"{$SCOPEDENUMS ON}", switch_set::local, cs_scopedenums, true},
      {"{$VARPROPSETTER ON}", switch_set::local, cs_varpropsetter, true},
      {"{$ZEROBASEDSTRINGS+}", switch_set::local, cs_zerobasedstrings, true},
      // Module switches.
      {"{$COPERATORS ON}", switch_set::module, cs_support_c_operators, true},
      {"{$GOTO ON}", switch_set::module, cs_support_goto, true},
      {"{$IMPLICITEXCEPTIONS OFF}", switch_set::module, cs_implicit_exceptions, false},
      {"{$MACRO ON}", switch_set::module, cs_support_macro, true},
  };
  for (const switch_case& c : cases) {
    SCOPED_TRACE(c.source);
    fresh();
    EXPECT_EQ(run(std::string(c.source) + " x"), "ID:X EOF");
    // The set picks the cast. A value cast to the wrong enum would test an unrelated switch.
    bool is_on = c.set == switch_set::local
                     ? current_settings.local_switches.contains(static_cast<tlocalswitch>(c.value))
                     : current_settings.module_switches.contains(static_cast<tmoduleswitch>(c.value));
    EXPECT_EQ(is_on, c.on);
    EXPECT_EQ(numbers(), "");
  }
}

// A module switch is in force as soon as its directive is read, while a local switch stays pending
// until the scanner moves on to another token. The test uses open() and next() because run() would
// flush the pending switch.
TEST_F(Directives, LocalSwitchesWaitForTheNextToken) {
  open("{$RANGECHECKS ON}{$COPERATORS ON} x");
  // Reads x. Both directives lie before it, but the range check is still pending at this point.
  ASSERT_TRUE(next());
  EXPECT_TRUE(current_settings.module_switches.contains(cs_support_c_operators));
  EXPECT_FALSE(current_settings.local_switches.contains(cs_check_range));
  // Reads the end of the input, and that step puts the pending local switch into force.
  ASSERT_TRUE(next());
  EXPECT_TRUE(current_settings.local_switches.contains(cs_check_range));
}

// An unknown or absent state gives a message and leaves both sets of switches as they were.
// CHECKLOWADDRLOADS has its own message, 2066, because it also knows a default state; for
// RANGECHECKS a star is an error.
TEST_F(Directives, BadStatesChangeNothing) {
  struct state_case {
    const char* source;
    const char* messages;
  };
  const state_case cases[] = {
      {"{$BITPACKING MAYBE}", "2052"},
      {"{$COPERATORS}", "2052"},
      {"{$RANGECHECKS *}", "2052"},
      {"{$CHECKLOWADDRLOADS MAYBE}", "2066"},
  };
  for (const state_case& c : cases) {
    SCOPED_TRACE(c.source);
    fresh();
    run(c.source);
    EXPECT_EQ(numbers(), c.messages);
    // Compares the whole set, so a change to an unrelated switch would be noticed too.
    EXPECT_EQ(current_settings.local_switches, default_settings.local_switches);
    EXPECT_EQ(current_settings.module_switches, default_settings.module_switches);
  }
}

// DEFAULT and the star both copy the state from initial_settings. The first run turns the switch
// on from there; the second starts with it on, since run() keeps settings, and must turn it off.
TEST_F(Directives, DefaultStateTakesTheStartUpSetting) {
  initial_settings.local_switches.include(cs_check_low_addr_load);
  run("{$CHECKLOWADDRLOADS DEFAULT}");
  EXPECT_TRUE(current_settings.local_switches.contains(cs_check_low_addr_load));
  initial_settings.local_switches.exclude(cs_check_low_addr_load);
  run("{$CHECKLOWADDRLOADS*}");
  EXPECT_FALSE(current_settings.local_switches.contains(cs_check_low_addr_load));
}

// The message names the one-letter form of the switch, not the word in the source: LOCALSYMBOLS is
// reported as $L and REFERENCEINFO as $Y.
TEST_F(Directives, LetterWithoutSettingWarns) {
  run("{$LOCALSYMBOLS ON}");
  EXPECT_EQ(numbers(), "2041");
  EXPECT_EQ(message_text(scan_w_unsupported_switch), "Unsupported switch \"$L\"");
  run("{$REFERENCEINFO ON}");
  EXPECT_EQ(numbers(), "2041");
  EXPECT_EQ(message_text(scan_w_unsupported_switch), "Unsupported switch \"$Y\"");
}

// These letters do not touch the switch sets. They add or remove a level bit in
// compiler_status.verbosity.
TEST_F(Directives, MessageLettersChangeTheVerbosity) {
  struct letter_case {
    const char* source;
    std::uint32_t level;
    bool on;
  };
  const letter_case cases[] = {
      {"{$WARNINGS OFF}", vl_warning, false}, {"{$NOTES OFF}", vl_note, false}, {"{$HINTS-}", vl_hint, false},
      {"{$WARNINGS ON}", vl_warning, true},   {"{$NOTES+}", vl_note, true},     {"{$HINTS ON}", vl_hint, true},
  };
  for (const letter_case& c : cases) {
    SCOPED_TRACE(c.source);
    fresh();
    // An OFF case starts with all levels set, so that the directive has a bit to remove. An ON
    // case starts from vl_default.
    compiler_status.verbosity = c.on ? vl_default : vl_all;
    run(c.source);
    EXPECT_EQ((compiler_status.verbosity & c.level) != 0, c.on);
  }
}

TEST_F(Directives, ManyMessageLettersBeforeOneToken) {
  // More pairs than the pending text holds: the last state still counts.
  std::string source;
  for (int i = 0; i < 200; ++i) source += "{$WARNINGS OFF}";
  compiler_status.verbosity = vl_all;
  run(source + " x");
  EXPECT_EQ(compiler_status.verbosity & vl_warning, 0u);
  source.clear();
  // The last of the 200 has i = 199, which is odd, so the series ends with ON. The further OFF in
  // the next line is then the one that must win, which would go unnoticed if the newest states
  // were dropped.
  for (int i = 0; i < 200; ++i) source += i % 2 == 0 ? "{$HINTS OFF}" : "{$HINTS ON}";
  run(source + "{$HINTS OFF} x");
  EXPECT_EQ(compiler_status.verbosity & vl_hint, 0u);
}

// ---------------------------------------------------------------------------
// Packing values.

struct packing_case {
  // May hold more than one directive. The values below are those expected once all of them are
  // applied.
  const char* source;
  // True for cases that run in MACPAS mode. That mode alone moves the enum packing from 4 to 2,
  // which is why those rows expect 2 without naming it.
  bool mac;
  std::int8_t record_packing, enum_packing, set_packing;
  const char* messages;
};

TEST_F(Directives, PackingDirectives) {
  // The packing fields are signed bytes, so 255 is stored as -1, and the 253 used for MAC68K as
  // -3. The casts give the expected values the same form as the stored ones.
  const std::int8_t c_packing = static_cast<std::int8_t>(255);
  // A refused value leaves the packing as it was: "{$ALIGN 3}" gives 2015 and stays at 0. The
  // cases for RESET, NORMAL and FIXED first set another value, so that going back is visible:
  // "{$A2}{$ALIGN RESET}" ends at 0, not 2. MAC68K is accepted in MACPAS mode and refused with
  // 2015 outside it.
  const packing_case cases[] = {
      {"{$A1}", false, 1, 4, 0, ""},
      {"{$A8}", false, 8, 4, 0, ""},
      {"{$ALIGN 16}", false, 16, 4, 0, ""},
      {"{$ALIGN 32}", false, 32, 4, 0, ""},
      {"{$ALIGN ON}", false, 4, 4, 0, ""},
      {"{$ALIGN OFF}", false, 1, 4, 0, ""},
      {"{$ALIGN 3}", false, 0, 4, 0, "2015"},
      {"{$ALIGN MAC68K}", false, 0, 4, 0, "2015"},
      {"{$ALIGN MAC68K}", true, static_cast<std::int8_t>(253), 2, 0, ""},
      {"{$ALIGN POWER}", true, c_packing, 2, 0, ""},
      {"{$A2}{$ALIGN RESET}", true, 0, 2, 0, ""},
      {"{$PACKRECORDS C}", false, c_packing, 4, 0, ""},
      {"{$PACKRECORDS 2}", false, 2, 4, 0, ""},
      {"{$A4}{$PACKRECORDS NORMAL}", false, 0, 4, 0, ""},
      {"{$PACKRECORDS 7}", false, 0, 4, 0, "2015"},
      {"{$PACKSET 8}", false, 0, 4, 8, ""},
      {"{$PACKSET 2}{$PACKSET FIXED}", false, 0, 4, 0, ""},
      {"{$PACKSET 16}", false, 0, 4, 0, "2080"},
      {"{$MINENUMSIZE 1}", false, 0, 1, 0, ""},
      {"{$PACKENUM 2}", false, 0, 2, 0, ""},
      {"{$Z1}{$MINENUMSIZE NORMAL}", false, 0, 4, 0, ""},
      {"{$MINENUMSIZE 3}", false, 0, 4, 0, "2016"},
      {"{$Z2}", false, 0, 2, 0, ""},
      {"{$Z4}", false, 0, 4, 0, ""},
  };
  for (const packing_case& c : cases) {
    SCOPED_TRACE(c.source);
    fresh();
    if (c.mac) {
      // The mode is set by a direct call rather than a directive in the source, so that the run
      // contains nothing but the directives of the case. It must follow fresh(), which puts the
      // default settings back.
      ASSERT_TRUE(set_compile_mode("MACPAS", false));
      shown_messages.clear();
    }
    run(c.source);
    EXPECT_EQ(current_settings.record_packing, c.record_packing);
    EXPECT_EQ(current_settings.enum_packing, c.enum_packing);
    EXPECT_EQ(current_settings.set_packing, c.set_packing);
    EXPECT_EQ(numbers(), c.messages);
  }
  fresh();
  run("{$ALIGN 3}");
  EXPECT_EQ(message_text(scan_e_illegal_record_alignment_specifier),
            "Illegal record alignment specifier \"3\"");
}

// The warning does not stop the directive: the message says it is ignored, yet the value 4 is
// stored in the settings.
TEST_F(Directives, PackRecordsWarnsOnJavaTargets) {
  target_system.system = system_jvm_java32;
  run("{$PACKRECORDS 4}");
  EXPECT_EQ(numbers(), "2090");
  EXPECT_EQ(message_text(scan_w_directive_ignored_current_target),
            "Directive \"PACKRECORDS\" is ignored for the current target platform");
  EXPECT_EQ(current_settings.record_packing, 4);
}

TEST_F(Directives, CodeAlignMergesTheList) {
  // Set beforehand and not named in the list, so it shows that entries left out keep their value.
  current_settings.alignment.jump_align = 2;
  run("{$CODEALIGN PROC=16,LOOP=8}");
  EXPECT_EQ(current_settings.alignment.proc_align, 16);
  EXPECT_EQ(current_settings.alignment.loop_align, 8);
  EXPECT_EQ(current_settings.alignment.jump_align, 2);
  EXPECT_EQ(numbers(), "");
  // One bad entry rejects the whole list. PROC=4 comes first and is valid in itself, yet
  // proc_align keeps the 16 of the previous run because of FOO.
  run("{$CODEALIGN PROC=4,FOO=1}");
  EXPECT_EQ(numbers(), "2088");
  EXPECT_EQ(current_settings.alignment.proc_align, 16);
}

// ---------------------------------------------------------------------------
// User messages.

TEST_F(Directives, UserMessages) {
  struct user_case {
    const char* source;
    std::int32_t number;
    const char* text;
    // A fatal message ends the scan, so dump() gives "ABORT" and the x after the directive is
    // never delivered.
    bool fatal;
  };
  // MESSAGE takes its level from an optional first word, and without one it gives a note. After
  // the level the text may be quoted or simply run to the closing brace. An unknown word such as
  // LOUD is reported as an illegal directive, and the user's text is not shown.
  const user_case cases[] = {
      {"{$ERROR it broke}", scan_e_user_defined, "User defined: it broke", false},
      {"{$WARNING careful}", scan_w_user_defined, "User defined: careful", false},
      {"{$NOTE see}", scan_n_user_defined, "User defined: see", false},
      {"{$HINT try}", scan_h_user_defined, "User defined: try", false},
      {"{$INFO fyi}", scan_i_user_defined, "User defined: fyi", false},
      {"{$FATAL stop}", scan_f_user_defined, "User defined: stop", true},
      {"{$STOP halt}", scan_f_user_defined, "User defined: halt", true},
      {"{$MESSAGE 'quoted text'}", scan_n_user_defined, "User defined: quoted text", false},
      {"{$MESSAGE WARN 'w'}", scan_w_user_defined, "User defined: w", false},
      {"{$MESSAGE WARNING rest of it}", scan_w_user_defined, "User defined: rest of it", false},
      {"{$MESSAGE ERROR 'e'}", scan_e_user_defined, "User defined: e", false},
      {"{$MESSAGE HINT 'h'}", scan_h_user_defined, "User defined: h", false},
      {"{$MESSAGE NOTE 'n'}", scan_n_user_defined, "User defined: n", false},
      {"{$MESSAGE INFO 'i'}", scan_i_user_defined, "User defined: i", false},
      {"{$MESSAGE FATAL 'x'}", scan_f_user_defined, "User defined: x", true},
      {"{$MESSAGE LOUD 'x'}", scan_w_illegal_compiler_directive, "Illegal compiler directive \"LOUD\"",
       false},
  };
  for (const user_case& c : cases) {
    SCOPED_TRACE(c.source);
    fresh();
    std::string tokens = run(std::string(c.source) + " x");
    EXPECT_EQ(tokens, c.fatal ? "ABORT" : "ID:X EOF");
    EXPECT_EQ(numbers(), std::to_string(c.number));
    EXPECT_EQ(message_text(c.number), c.text);
  }
}

// Outside MACPAS mode both names are unknown, so each gives 2042 and the overflow check stays off.
// In that mode ERRORC gives a user error, OV acts as the overflow switch and LIBEXPORT passes
// silently.
TEST_F(Directives, ErrorcAndOvOnlyInMacMode) {
  run("{$ERRORC bad}{$OV ON}");
  EXPECT_EQ(numbers(), "2042 2042");
  EXPECT_FALSE(current_settings.local_switches.contains(cs_check_overflow));
  fresh();
  // Done after fresh(), which would undo the mode, and checked with ASSERT because the
  // expectations below mean nothing in another mode.
  ASSERT_TRUE(set_compile_mode("MACPAS", false));
  shown_messages.clear();
  run("{$ERRORC bad}{$OV ON}{$LIBEXPORT x}");
  EXPECT_EQ(numbers(), "2023");
  EXPECT_TRUE(current_settings.local_switches.contains(cs_check_overflow));
}

// The directives vanish without a message, and the tokens between them are still delivered,
// including the a between REGION and ENDREGION.
TEST_F(Directives, IgnoredDirectivesSayNothing) {
  EXPECT_EQ(run("{$REGION 'Part one'} a {$ENDREGION} {$HPPEMIT 'x'}{$EXTERNALSYM foo}{$NODEFINE x}"
                "{$STRINGCHECKS ON} b"),
            "ID:A ID:B EOF");
  EXPECT_EQ(numbers(), "");
}

// ---------------------------------------------------------------------------
// Message states.

TEST_F(Directives, WarnChangesMessageStates) {
  // One name can stand for several messages. SYMBOL_DEPRECATED covers the plain hint and the one
  // with a message text, so a single directive adds two entries to the list.
  run("{$WARN SYMBOL_DEPRECATED OFF}");
  EXPECT_EQ(numbers(), "");
  EXPECT_EQ(local_state(sym_h_symbol_deprecated), ms_off);
  EXPECT_EQ(local_state(sym_h_symbol_deprecated_with_message), ms_off);
  // Both changes ride with the settings.
  ASSERT_NE(current_settings.message_state_changes, nullptr);
  ASSERT_NE(current_settings.message_state_changes->next, nullptr);

  fresh();
  // A number addresses one message directly; 5024 is sym_h_parameter_not_used. ERROR is a third
  // state beside ON and OFF.
  run("{$WARN 5024 ERROR}");
  EXPECT_EQ(numbers(), "");
  EXPECT_EQ(local_state(sym_h_parameter_not_used), ms_error);
  ASSERT_NE(current_settings.message_state_changes, nullptr);
  EXPECT_EQ(current_settings.message_state_changes->number, sym_h_parameter_not_used);

  fresh();
  // A minus is read like OFF. The two directives also show that changes to different messages in
  // one source do not replace each other.
  run("{$WARN UNIT_DEPRECATED -}{$WARN NO_RETVAL ON}");
  EXPECT_EQ(local_state(sym_w_unit_deprecated), ms_off);
  EXPECT_EQ(local_state(sym_w_unit_deprecated_with_message), ms_off);
  EXPECT_EQ(local_state(sym_w_function_result_does_not), ms_on);
}

TEST_F(Directives, WarnErrors) {
  struct warn_case {
    const char* source;
    const char* messages;
    const char* text;
  };
  // A bad identifier gives 2087 and a bad state 2079. If the state is not a word, the message
  // shows the character found there, as with "=". If nothing stands there, the message shows an
  // empty text.
  const warn_case cases[] = {
      {"{$WARN FOO ON}", "2087", "Illegal identifier \"FOO\" for $WARN directive"},
      {"{$WARN 99999 ON}", "2087", "Illegal identifier \"99999\" for $WARN directive"},
      // Inside the table's bounds but without a message.
      {"{$WARN 14000 ON}", "2087", "Illegal identifier \"14000\" for $WARN directive"},
      {"{$WARN NO_RETVAL MAYBE}", "2079", "Illegal state \"MAYBE\" for $WARN directive"},
      {"{$WARN NO_RETVAL}", "2079", "Illegal state \"\" for $WARN directive"},
      {"{$WARN NO_RETVAL =}", "2079", "Illegal state \"=\" for $WARN directive"},
      // The input ends inside the directive: no state is shown.
      {"{$WARN NO_RETVAL", "2079 2000", "Illegal state \"\" for $WARN directive"},
  };
  for (const warn_case& c : cases) {
    SCOPED_TRACE(c.source);
    fresh();
    run(c.source);
    EXPECT_EQ(numbers(), c.messages);
    // atoi stops at the first space, so "2079 2000" selects 2079, the message whose text the case
    // gives.
    EXPECT_EQ(message_text(std::atoi(c.messages)), c.text);
    // A refused directive must leave no entry behind, since an entry would travel with the
    // settings and be applied later.
    EXPECT_EQ(current_settings.message_state_changes, nullptr);
    EXPECT_EQ(local_state(sym_w_function_result_does_not), ms_on);
  }
}

// ---------------------------------------------------------------------------
// The PUSH stack.

TEST_F(Directives, PopWithoutPush) {
  // A POP with an empty stack gives 2064 and scanning goes on. The pending $A2 in front of it is
  // kept and still takes effect.
  EXPECT_EQ(run("{$A2}{$POP} x"), "ID:X EOF");
  EXPECT_EQ(numbers(), "2064");
  EXPECT_EQ(current_settings.record_packing, 2);
}

// The stack holds 21 levels. The same 21 pushes pass silently, and one more is fatal, so the x
// after it is not reached.
TEST_F(Directives, TwentyOnePushesAndNoMore) {
  std::string pushes;
  for (int i = 0; i < 21; ++i) pushes += "{$PUSH}";
  EXPECT_EQ(run(pushes + " x"), "ID:X EOF");
  EXPECT_EQ(numbers(), "");
  // Empties the stack, so the second run counts from zero again. Without it the 21 levels left
  // open by the first run would still be there.
  fresh();
  EXPECT_EQ(run(pushes + "{$PUSH} x"), "ABORT");
  EXPECT_EQ(numbers(), "2063");
  EXPECT_EQ(message_text(scan_f_too_many_levels_push), "Too many levels of PUSH");
}

TEST_F(Directives, PopRestoresWhatPushSaved) {
  // A value of its own, different from the 16 set after the PUSH, so that a restored value can be
  // told from a default.
  current_settings.alignment.proc_align = 4;
  // The token a between the directives and the POP puts the changes into force. The POP must
  // therefore undo settings that are really active, not just discard pending ones.
  EXPECT_EQ(run("{$PUSH}{$RANGECHECKS ON}{$A1}{$Z1}{$PACKSET 2}{$CODEALIGN PROC=16}{$WARNINGS OFF}"
                "{$WARN 5024 ERROR} a {$POP} b"),
            "ID:A ID:B EOF");
  EXPECT_EQ(numbers(), "");
  EXPECT_FALSE(current_settings.local_switches.contains(cs_check_range));
  EXPECT_EQ(current_settings.record_packing, 0);
  EXPECT_EQ(current_settings.enum_packing, 4);
  EXPECT_EQ(current_settings.set_packing, 0);
  EXPECT_EQ(current_settings.alignment.proc_align, 4);
  // The verbosity lives in compiler_status, not in the settings, so PUSH has to save it
  // separately.
  EXPECT_NE(compiler_status.verbosity & vl_warning, 0u);
  EXPECT_EQ(local_state(sym_h_parameter_not_used), ms_on);
  // The entry added for 5024 after the PUSH is gone from the list, and the state in the message
  // table is back as well.
  EXPECT_EQ(current_settings.message_state_changes, nullptr);
}

TEST_F(Directives, PopTakesBackWhatIsStillPending) {
  // No token between the directives: the changes are still pending at the POP.
  run("{$PUSH}{$RANGECHECKS ON}{$WARNINGS OFF}{$WARN 5024 ERROR}{$WARN SYMBOL_DEPRECATED OFF}{$A1}{$POP} x");
  // The POP drops the pending changes instead of letting them take effect after it. If they stayed
  // queued, they would come into force at x, on top of the restored settings.
  EXPECT_EQ(numbers(), "");
  EXPECT_FALSE(current_settings.local_switches.contains(cs_check_range));
  EXPECT_NE(compiler_status.verbosity & vl_warning, 0u);
  EXPECT_EQ(local_state(sym_h_parameter_not_used), ms_on);
  EXPECT_EQ(local_state(sym_h_symbol_deprecated), ms_on);
  EXPECT_EQ(current_settings.record_packing, default_settings.record_packing);
  EXPECT_EQ(current_settings.message_state_changes, nullptr);
  // What follows the POP is kept.
  run("{$PUSH}{$POP}{$WARN 5024 ERROR} x");
  EXPECT_EQ(local_state(sym_h_parameter_not_used), ms_error);
}

TEST_F(Directives, PushAppliesPendingSwitchesFirst) {
  // The range check given just before PUSH is part of what is saved.
  run("{$RANGECHECKS ON}{$PUSH}{$RANGECHECKS OFF}{$POP} x");
  // PUSH saves the range check as on, because it applies what is pending first. The OFF belongs to
  // the inner level and goes with the POP. Had PUSH saved the settings without applying them, the
  // result would be off.
  EXPECT_TRUE(current_settings.local_switches.contains(cs_check_range));
}

TEST_F(Directives, NestedPushesRestoreInTurn) {
  // The first PUSH saves OFF with packing 0, the second saves ERROR with packing 2, and the
  // innermost level has ON with packing 4. Going back out, the code after a, b and c therefore
  // sees ON and 4, then ERROR and 2, then OFF and 0.
  open("{$WARN 5024 OFF}{$PUSH}{$WARN 5024 ERROR}{$A2}{$PUSH}{$WARN 5024 ON}{$A4} a {$POP} b {$POP} c");
  // The settings in force for the code after each token.
  ASSERT_TRUE(next());
  // open() and next() do not flush by themselves, so the changes read before this token are
  // applied by hand before they are checked.
  flush_pending_switches();
  EXPECT_EQ(local_state(sym_h_parameter_not_used), ms_on);
  EXPECT_EQ(current_settings.record_packing, 4);
  ASSERT_TRUE(next());
  flush_pending_switches();
  EXPECT_EQ(local_state(sym_h_parameter_not_used), ms_error);
  EXPECT_EQ(current_settings.record_packing, 2);
  ASSERT_TRUE(next());
  flush_pending_switches();
  EXPECT_EQ(local_state(sym_h_parameter_not_used), ms_off);
  EXPECT_EQ(current_settings.record_packing, 0);
  ASSERT_NE(current_settings.message_state_changes, nullptr);
  // After both POPs the list has one entry again, the OFF given before the first PUSH. The entries
  // of the inner levels must not remain linked behind it.
  EXPECT_EQ(current_settings.message_state_changes->next, nullptr);
}

TEST_F(Directives, DirectiveAfterPopWinsOverThePoppedValue) {
  current_settings.alignment.proc_align = 8;
  run("{$PUSH}{$A1}{$Z1}{$PACKSET 1}{$CODEALIGN PROC=16}{$POP}"
      "{$PACKRECORDS 2}{$MINENUMSIZE 2}{$PACKSET 4}{$CODEALIGN LOOP=4} x");
  // The POP leaves values pending that the directives after it must replace. If the popped values
  // were applied last, the results would be the saved ones instead of 2, 2 and 4.
  EXPECT_EQ(current_settings.record_packing, 2);
  EXPECT_EQ(current_settings.enum_packing, 2);
  EXPECT_EQ(current_settings.set_packing, 4);
  // CODEALIGN merges into the popped alignment: LOOP=4 is added, while proc_align goes back to the
  // saved 8 and not to the 16 set inside the PUSH.
  EXPECT_EQ(current_settings.alignment.proc_align, 8);
  EXPECT_EQ(current_settings.alignment.loop_align, 4);
}

// The same rule for the plus and minus forms of the letters. $A+ ends at a record packing of 4, as
// ALIGN ON does, where the popped value alone would give 0.
TEST_F(Directives, LetterSwitchAfterPopWinsOverThePoppedValue) {
  run("{$PUSH}{$A-}{$Z-}{$POP}{$A+}{$Z+} x");
  EXPECT_EQ(current_settings.record_packing, 4);
  EXPECT_EQ(current_settings.enum_packing, 4);
}

// ---------------------------------------------------------------------------
// Modes.

TEST_F(Directives, ModeDirective) {
  // Accepting a mode uses up the module's permission for one. The flag stays cleared into the next
  // run, which is what makes the second directive fail with 2067.
  run("{$MODE DELPHI}");
  EXPECT_EQ(numbers(), "");
  EXPECT_TRUE(current_settings.mode_switches.contains(m_delphi));
  EXPECT_FALSE(test_module->mode_switch_allowed);

  // A second mode directive comes too late.
  run("{$MODE OBJKZR}");
  EXPECT_EQ(numbers(), "2067");
  EXPECT_EQ(message_text(scan_e_mode_switch_not_allowed), "Mode switch \"OBJKZR\" not allowed here");
  EXPECT_TRUE(current_settings.mode_switches.contains(m_delphi));

  fresh();
  // A separate condition from mode_switch_allowed: here no mode was given before, but global
  // directives are no longer accepted, which gives 2010 rather than 2067.
  test_module->global_directives_allowed = false;
  run("{$MODE DELPHI}");
  EXPECT_EQ(numbers(), "2010");
  EXPECT_FALSE(current_settings.mode_switches.contains(m_delphi));

  fresh();
  run("{$MODE FOO}");
  EXPECT_EQ(numbers(), "2009");
  EXPECT_EQ(current_settings.mode_switches, default_settings.mode_switches);
  // The permission is used up even though the name was unknown and the mode stayed as it was.
  EXPECT_FALSE(test_module->mode_switch_allowed);
}

TEST_F(Directives, MacPasModeMayBeRepeated) {
  run("{$MODE MACPAS}");
  ASSERT_TRUE(current_settings.mode_switches.contains(m_mac));
  // MACPAS again while it is already in force is accepted silently, although the first directive
  // came before it. Another mode such as TP is then refused with 2067.
  run("{$MODE MACPAS}");
  EXPECT_EQ(numbers(), "");
  run("{$MODE TP}");
  EXPECT_EQ(numbers(), "2067");
}

TEST_F(Directives, ModeSwitchDirective) {
  // A name alone turns the switch on; a minus or a state word after it chooses explicitly. The
  // runs build on each other, so RESULT- has a switch to turn off.
  run("{$MODESWITCH RESULT}");
  EXPECT_TRUE(current_settings.mode_switches.contains(m_result));
  run("{$MODESWITCH RESULT-}");
  EXPECT_FALSE(current_settings.mode_switches.contains(m_result));
  run("{$MODESWITCH OUT ON}");
  EXPECT_TRUE(current_settings.mode_switches.contains(m_out));
  EXPECT_EQ(numbers(), "");
  run("{$MODESWITCH NOSUCH}");
  EXPECT_EQ(numbers(), "2009");
  EXPECT_EQ(message_text(scan_w_illegal_compiler_switch), "Illegal compiler switch \"NOSUCH\"");
  test_module->global_directives_allowed = false;
  // Refused because of the flag. The switch was off since the RESULT- above and must still be off.
  run("{$MODESWITCH RESULT}");
  EXPECT_EQ(numbers(), "2010");
  EXPECT_FALSE(current_settings.mode_switches.contains(m_result));
}

// ---------------------------------------------------------------------------
// Code pages.

TEST_F(Directives, CodePage) {
  struct codepage_case {
    const char* source;
    std::uint16_t code_page;
    const char* messages;
  };
  // Names are matched without regard to case, and UTF8 and utf-8 both lead to 65001. An unknown
  // name gives 11039 and leaves 28591, the value the settings also hold without any directive.
  const codepage_case cases[] = {
      {"{$CODEPAGE UTF8}", 65001, ""},
      {"{$CODEPAGE utf-8}", 65001, ""},
      {"{$CODEPAGE iso-8859-2}", 28592, ""},
      {"{$CODEPAGE nosuchpage}", 28591, "11039"},
  };
  for (const codepage_case& c : cases) {
    SCOPED_TRACE(c.source);
    fresh();
    // Both marks of the system code page are set beforehand, so the checks below show that the
    // directive clears them. This holds for the unknown name as well, which also sets
    // cs_explicit_codepage.
    current_settings.mode_switches.include(m_systemcodepage);
    current_settings.module_switches.include(cs_system_codepage);
    run(c.source);
    EXPECT_EQ(current_settings.source_code_page, c.code_page);
    EXPECT_EQ(numbers(), c.messages);
    EXPECT_FALSE(current_settings.mode_switches.contains(m_systemcodepage));
    EXPECT_FALSE(current_settings.module_switches.contains(cs_system_codepage));
    EXPECT_TRUE(current_settings.module_switches.contains(cs_explicit_codepage));
  }
  // Once global directives are refused nothing changes, including the mark for an explicit code
  // page, unlike in the case of an unknown name.
  fresh();
  test_module->global_directives_allowed = false;
  run("{$CODEPAGE UTF8}");
  EXPECT_EQ(numbers(), "2010");
  EXPECT_EQ(current_settings.source_code_page, 28591);
  EXPECT_FALSE(current_settings.module_switches.contains(cs_explicit_codepage));
}

// ---------------------------------------------------------------------------
// Optimiser, floating point and interfaces.

TEST_F(Directives, Optimization) {
  // The exact set that ON stands for. It is compared as a whole, so one switch too many fails as
  // well as one too few.
  const toptimizerswitches level2{cs_opt_level1,   cs_opt_level2,        cs_opt_regvar,  cs_opt_stackframe,
                                  cs_opt_peephole, cs_opt_tailrecursion, cs_opt_nodecse, cs_opt_remove_emtpy_proc};
  run("{$OPTIMIZATION ON}");
  EXPECT_EQ(current_settings.optimizer_switches, level2);
  // The list starts from the switches already in force: peephole is removed, level 3 is added, and
  // regvar from the previous ON stays.
  run("{$OPTIMIZATION NOPEEPHOLE,LEVEL3}");
  EXPECT_FALSE(current_settings.optimizer_switches.contains(cs_opt_peephole));
  EXPECT_TRUE(current_settings.optimizer_switches.contains(cs_opt_level3));
  EXPECT_TRUE(current_settings.optimizer_switches.contains(cs_opt_regvar));
  run("{$OPTIMIZATION OFF}");
  EXPECT_TRUE(current_settings.optimizer_switches.empty());
  // Differs from both the level 2 set and the empty set, so the result of DEFAULT can only come
  // from initial_settings.
  initial_settings.optimizer_switches = toptimizerswitches{cs_opt_size};
  run("{$OPTIMIZATION DEFAULT}");
  EXPECT_EQ(current_settings.optimizer_switches, initial_settings.optimizer_switches);
  EXPECT_EQ(numbers(), "");
  // An unknown name leaves the switches untouched, so they still equal the set taken over by the
  // previous run.
  run("{$OPTIMIZATION FOO}");
  EXPECT_EQ(numbers(), "2074");
  EXPECT_EQ(message_text(scan_e_illegal_optimization_specified), "Illegal optimization specified \"FOO\"");
  EXPECT_EQ(current_settings.optimizer_switches, initial_settings.optimizer_switches);
}

TEST_F(Directives, WordValuedSettings) {
  struct word_case {
    const char* source;
    const char* messages;
    // A plain function pointer is enough because the lambdas capture nothing; they read the global
    // settings when called after the run.
    bool (*check)();
  };
  // The register limit is accepted up to 8 here, and 9 gives 2055. NORMAL and DEFAULT both mean no
  // fixed number, stored as -1. COM and DEFAULT are tried after CORBA, so that they have something
  // to change.
  const word_case cases[] = {
      {"{$MAXFPUREGISTERS 0}", "", [] { return current_settings.max_fpu_registers == 0; }},
      {"{$MAXFPUREGISTERS 8}", "", [] { return current_settings.max_fpu_registers == 8; }},
      {"{$MAXFPUREGISTERS 9}", "2055", [] { return current_settings.max_fpu_registers == 0; }},
      {"{$MAXFPUREGISTERS NORMAL}", "", [] { return current_settings.max_fpu_registers == -1; }},
      {"{$MAXFPUREGISTERS DEFAULT}", "", [] { return current_settings.max_fpu_registers == -1; }},
      {"{$MINFPCONSTPREC 64}", "", [] { return current_settings.min_float_const_precision == s64real; }},
      {"{$MINFPCONSTPREC 80}", "2085", [] { return current_settings.min_float_const_precision == s32real; }},
      {"{$INTERFACES CORBA}", "", [] { return current_settings.interface_type == it_interfacecorba; }},
      {"{$INTERFACES CORBA}{$INTERFACES COM}", "", [] { return current_settings.interface_type == it_interfacecom; }},
      {"{$INTERFACES CORBA}{$INTERFACES DEFAULT}", "",
       [] { return current_settings.interface_type == initial_settings.interface_type; }},
      {"{$INTERFACES JAVA}", "2058", [] { return current_settings.interface_type == it_interfacecom; }},
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(c.source);
    fresh();
    run(c.source);
    EXPECT_EQ(numbers(), c.messages);
    EXPECT_TRUE(c.check());
  }
}

TEST_F(Directives, FpuType) {
  // Takes the last entry of the type instead of a fixed name, so the test needs no particular FPU
  // in the list.
  const int last = static_cast<int>(tfputype_count) - 1;
  current_settings.fpu_type = fpu_none;
  const std::string old_name = std::string("FPU") + fpu_type_names[current_settings.fpu_type];
  const std::string new_name = std::string("FPU") + fpu_type_names[last];
  // Defines the macro of the old type by hand, because the directive has to undefine it as well as
  // define the new one.
  define_predefined_macro(old_name);
  // The name is given in lower case to show that case does not matter, while the macro is still
  // spelled as in the table.
  std::string lower = fpu_type_names[last];
  for (char& ch : lower) ch = lowercase_char(ch);
  run("{$FPUTYPE " + lower + " }");
  EXPECT_EQ(current_settings.fpu_type, static_cast<tfputype>(last));
  EXPECT_FALSE(macro_defined(old_name));
  EXPECT_TRUE(macro_defined(new_name));
  EXPECT_TRUE(plain_texts.empty());

  // An unknown type must leave both the type and its macro alone. Its error has no message number,
  // so it shows up in plain_texts and not in numbers().
  run("{$FPUTYPE NOSUCHFPU}");
  EXPECT_EQ(current_settings.fpu_type, static_cast<tfputype>(last));
  EXPECT_TRUE(macro_defined(new_name));
  ASSERT_EQ(plain_texts.size(), 1u);
  EXPECT_EQ(plain_texts[0].level, vl_error);
  EXPECT_EQ(plain_texts[0].text, "Illegal FPU type");
  // A text without a number still counts as an error, so compilation would not pass as successful.
  EXPECT_EQ(compiler_status.error_count, 1);
}

TEST_F(Directives, CallingBecomesTheDefaultConvention) {
  run("{$CALLING CDECL}");
  EXPECT_EQ(current_settings.default_calling_convention, pocall_cdecl);
  EXPECT_EQ(numbers(), "");
  // Without a name the directive gives 3157.
  run("{$CALLING}");
  EXPECT_EQ(numbers(), "3157");
}

// ---------------------------------------------------------------------------
// Assembler readers.

TEST_F(Directives, AsmMode) {
  // Registers a reader for the names to be found in; without an entry GAS would be refused. The
  // source spells it in lower case, so the lookup must ignore case.
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_arm_gas, "GAS", nullptr});
  // Different from the reader chosen by the first run, so the change made by DEFAULT is visible.
  initial_settings.asm_mode = asmmode_x86_64_intel;
  run("{$ASMMODE gas}");
  EXPECT_EQ(current_settings.asm_mode, asmmode_arm_gas);
  EXPECT_EQ(numbers(), "");
  run("{$ASMMODE DEFAULT}");
  EXPECT_EQ(current_settings.asm_mode, asmmode_x86_64_intel);
  // Not in the registry, so it gives 2050 and the reader stays the one DEFAULT selected.
  run("{$ASMMODE MOTOROLA}");
  EXPECT_EQ(numbers(), "2050");
  EXPECT_EQ(current_settings.asm_mode, asmmode_x86_64_intel);

  // Inside an assembler block the change still happens, with a warning.
  inside_assembler_block = true;
  run("{$ASMMODE GAS}");
  EXPECT_EQ(numbers(), "2051");
  EXPECT_EQ(message_text(scan_w_asm_reader_switch_not),
            "ASM reader switch is not possible inside asm statement, \"GAS\" will be effective only for "
            "next");
  EXPECT_EQ(current_settings.asm_mode, asmmode_arm_gas);
}

TEST_F(Directives, AsmCpu) {
  // The last entry of the type, so that no particular processor has to be named in the test.
  const tcputype last = static_cast<tcputype>(tcputype_count - 1);
  run(std::string("{$ASMCPU ") + cpu_type_names[last] + "}");
  EXPECT_EQ(current_settings.asm_cpu_type, last);
  // ANY is stored as cpu_none, meaning no limit, while CURRENT takes over the processor selected
  // for the code.
  run("{$ASMCPU ANY}");
  EXPECT_EQ(current_settings.asm_cpu_type, cpu_none);
  run("{$ASMCPU CURRENT}");
  EXPECT_EQ(current_settings.asm_cpu_type, current_settings.cpu_type);
  EXPECT_EQ(numbers(), "");
  run("{$ASMCPU Z80}");
  EXPECT_EQ(numbers(), "2099");
  inside_assembler_block = true;
  // As with ASMMODE, the block brings the warning 2051 but the new value is stored all the same.
  run("{$ASMCPU ANY}");
  EXPECT_EQ(numbers(), "2051");
  EXPECT_EQ(current_settings.asm_cpu_type, cpu_none);
}

// ---------------------------------------------------------------------------
// Target-dependent directives.

TEST_F(Directives, Syscall) {
  // The keywords are checked against the target, so the test sets one and changes it between runs.
  // TearDown() restores it.
  target_system.system = system_powerpc_MorphOS;
  run("{$SYSCALL BASESYSV}");
  EXPECT_EQ(numbers(), "");
  const tsyscallconvention* basesysv = find_syscall_convention_by_name("BASESYSV");
  ASSERT_NE(basesysv, nullptr);
  EXPECT_EQ(get_default_syscall_convention(), basesysv->option);
  // Two keywords can share one option: BASESYSV selects the same convention as BASEFIRST.
  EXPECT_EQ(basesysv->option, find_syscall_convention_by_name("BASEFIRST")->option);

  target_system.system = system_i386_aros;
  run("{$SYSCALL SYSV}");
  // SYSV is a known keyword that this target does not accept, which gives 2100; a word that is not
  // known at all gives 2101. The default stays at the one chosen on the previous target, since a
  // refused directive does not touch it.
  EXPECT_EQ(numbers(), "2100");
  EXPECT_EQ(get_default_syscall_convention(), basesysv->option);
  run("{$SYSCALL BASELAST}");
  EXPECT_EQ(numbers(), "");
  EXPECT_EQ(get_default_syscall_convention(), find_syscall_convention_by_name("BASELAST")->option);

  run("{$SYSCALL FOO}");
  EXPECT_EQ(numbers(), "2101");
  // The plain convention has no keyword: an empty name does not select it.
  target_system.system = system_m68k_Atari;
  run("{$SYSCALL}");
  EXPECT_EQ(numbers(), "2101");
}

TEST_F(Directives, TargetSwitch) {
  auto_getter_prefix = "";
  // Some target switches carry a value after an equals sign, which goes into a global string with
  // its case kept. Others, such as SMALLTOC, are plain flags with an optional minus.
  run("{$TARGETSWITCH AUTOGETTERPREFIX=Get}");
  EXPECT_EQ(auto_getter_prefix, "Get");
  run("{$TARGETSWITCH SMALLTOC}");
  EXPECT_TRUE(current_settings.target_switches.contains(ts_small_toc));
  run("{$TARGETSWITCH SMALLTOC-}");
  EXPECT_FALSE(current_settings.target_switches.contains(ts_small_toc));

  // A switch of the command line is refused once the declarations began;
  // nothing is said.
  test_module->global_directives_allowed = false;
  // The two directives share a run to show that the refusal applies to the single switch: SMALLTOC
  // is dropped, while the prefix after it is still taken.
  run("{$TARGETSWITCH SMALLTOC}{$TARGETSWITCH AUTOSETTERPREFIX=Put}");
  EXPECT_FALSE(current_settings.target_switches.contains(ts_small_toc));
  EXPECT_EQ(auto_setter_prefix, "Put");
  EXPECT_EQ(numbers(), "");
  // The prefixes are plain globals outside the settings, so the test clears them itself;
  // TearDown() does not assign them.
  auto_getter_prefix = "";
  auto_setter_prefix = "";
}

// ---------------------------------------------------------------------------
// Argument readers.

// A directive that only reads a version, with or without a revision.
bool version_with_revision = false;
// A directive handler takes no arguments and returns nothing, so the test passes the revision flag
// in and gets the result out through globals.
std::string version_read;

void version_directive() {
  // Starts with values that no case expects, so an output left unassigned would show up as 9 or
  // "old". The expected "bad 0,0,0 []" therefore means that a failed read clears all four.
  std::uint16_t major = 9, minor = 9, revision = 9;
  std::string text = "old";
  bool ok = read_version_numbers(version_with_revision, major, minor, revision, text);
  version_read = (ok ? "" : "bad ") + std::to_string(major) + "," + std::to_string(minor) + "," +
                 std::to_string(revision) + " [" + text + "]";
}

TEST_F(Directives, VersionNumbers) {
  // Adds the handler for this test; it is then reached from a source like any other directive.
  register_directive("TESTVERSION", directive_all, version_directive);
  struct version_case {
    const char* argument;
    bool with_revision;
    const char* result;
    const char* message;  // the text of 02049, "" when none
  };
  // Numbers may be hexadecimal or binary: $10 is 16 and %11 is 3. Each part must fit 16 bits, so
  // 65535 passes, while 65536 and 70000 fail. 4294967297 is 2^32 + 1 and would become 1 if it
  // wrapped. An error message quotes the argument as written, including the leading zero in
  // "01.70000".
  const version_case cases[] = {
      {"7", false, "7,0,0 [7]", ""},
      {"1.2", false, "1,2,0 [1.2]", ""},
      // The text is made of the numbers, not of how they were written.
      {"1.05", false, "1,5,0 [1.5]", ""},
      {"$10.%11", false, "16,3,0 [16.3]", ""},
      {"65535.0.65535", true, "65535,0,65535 [65535.0.65535]", ""},
      // Without a revision the third number is not read.
      {"1.2.3", false, "1,2,0 [1.2]", ""},
      {"1.", false, "bad 0,0,0 []", "1."},
      {"01.70000", false, "bad 0,0,0 []", "01.70000"},
      {"2.3.65536", true, "bad 0,0,0 []", "2.3.65536"},
      {"4294967297", false, "bad 0,0,0 []", "4294967297"},
      {"x", false, "bad 0,0,0 []", ""},
  };
  for (const version_case& c : cases) {
    SCOPED_TRACE(c.argument);
    fresh();
    version_with_revision = c.with_revision;
    // Cleared first, so that a handler that was not called leaves an empty string instead of the
    // result of the previous case.
    version_read.clear();
    run(std::string("{$TESTVERSION ") + c.argument + "}");
    EXPECT_EQ(version_read, c.result);
    // rfind with position 0 can match only at the start, so this asks whether the expected result
    // begins with "bad".
    bool bad = std::string(c.result).rfind("bad", 0) == 0;
    EXPECT_EQ(numbers(), bad ? "2049" : "");
    if (bad) {
      EXPECT_EQ(message_text(scan_e_wrong_format_version_directive),
                std::string("Wrong format for VERSION directive \"") + c.message + "\"");
    }
  }
}

TEST_F(Directives, NumbersOutOfRangeAndOverlongWordsChangeNothing) {
  struct range_case {
    // A std::string and not a pointer, because two of the sources are put together at run time.
    std::string source;
    const char* messages;
  };
  // A word of 300 characters gives 2061 for its length first, and then the directive still refuses
  // what is left of it with its own message.
  const range_case cases[] = {
      // 2^32 + 1, + 4 and + 8 must not wrap to a valid value.
      {"{$ALIGN 4294967297}", "2015"},
      {"{$PACKRECORDS 4294967300}", "2015"},
      {"{$PACKSET 4294967304}", "2080"},
      {"{$MINENUMSIZE 4294967297}", "2016"},
      {"{$MAXFPUREGISTERS 4294967297}", "2055"},
      {"{$WARN 4294972320 OFF}", "2087"},  // 2^32 + 5024
      {"{$WARN 999999999 OFF}", "2087"},
      {"{$WARN " + std::string(300, 'A') + " OFF}", "2061 2087"},
      {"{$ALIGN " + std::string(300, '1') + "}", "2061 2015"},
  };
  for (const range_case& c : cases) {
    // Shortens the sources with 300 characters in the failure output.
    SCOPED_TRACE(c.source.substr(0, 40));
    fresh();
    EXPECT_EQ(run(c.source + " x"), "ID:X EOF");
    EXPECT_EQ(numbers(), c.messages);
    EXPECT_EQ(current_settings.record_packing, default_settings.record_packing);
    EXPECT_EQ(current_settings.set_packing, default_settings.set_packing);
    EXPECT_EQ(current_settings.enum_packing, default_settings.enum_packing);
    EXPECT_EQ(current_settings.max_fpu_registers, default_settings.max_fpu_registers);
    // 5024 is the number a wrapped 4294972320 would hit, so its state shows whether the high bits
    // were lost.
    EXPECT_EQ(local_state(sym_h_parameter_not_used), ms_on);
    EXPECT_EQ(current_settings.message_state_changes, nullptr);
  }
}

TEST_F(Directives, InputEndingInsideADirectiveIsFatal) {
  struct end_case {
    const char* source;
    const char* messages;
  };
  // A directive first reports what its unfinished argument lacks, if anything, and then the end of
  // the input gives the fatal 2000. "{$ALIGN" has no value and gives both; "{$PUSH" needs no
  // argument and gives 2000 alone. The last case shows the same for the other comment form.
  const end_case cases[] = {
      {"{$ALIGN", "2015 2000"},         {"{$MESSAGE", "2042 2000"},     {"{$MESSAGE 'abc", "2000"},
      {"{$MESSAGE WARN", "2000"},       {"{$HINT some", "2000"},        {"{$MODESWITCH RESULT", "2052 2000"},
      {"{$MODE", "2009 2000"},          {"{$CODEALIGN PROC=4", "2000"}, {"{$OPTIMIZATION ON", "2000"},
      {"{$FPUTYPE", "2000"},            {"{$PUSH", "2000"},             {"{$CALLING", "3157 2000"},
      {"{$RANGECHECKS", "2052 2000"},   {"(*$WARN X ON", "2087 2000"},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.source);
    fresh();
    EXPECT_EQ(run(c.source), "ABORT");
    EXPECT_EQ(numbers(), c.messages);
  }
}

// ---------------------------------------------------------------------------
// WAIT.

TEST_F(Directives, WaitShowsItsMessageAndReadsOneLine) {
  // A temporary file takes the place of the keyboard, so the test does not block and can see how
  // much was read.
  std::FILE* input = std::tmpfile();
  ASSERT_NE(input, nullptr);
  std::fputs("first line\nsecond\n", input);
  std::rewind(input);
  wait_input_file = input;
  // Not vl_all, so the prompt has to appear at the ordinary level, and the check below shows that
  // the directive leaves the verbosity as it found it.
  compiler_status.verbosity = vl_default;
  EXPECT_EQ(run("{$WAIT} x"), "ID:X EOF");
  EXPECT_EQ(numbers(), "2040");
  EXPECT_EQ(compiler_status.verbosity, vl_default);
  // The next character is the start of "second", so exactly one line was taken. This read also
  // consumes the s, leaving "econd" for the next run.
  EXPECT_EQ(std::fgetc(input), 's');
  // At the end of the input it does not wait.
  EXPECT_EQ(run("{$WAIT}{$WAIT} y"), "ID:Y EOF");
  // The first WAIT of that run took the rest of the second line. The other met the end of the file
  // and returned at once, so y was still delivered.
  EXPECT_EQ(std::fgetc(input), EOF);
  std::fclose(input);
}

}  // namespace
