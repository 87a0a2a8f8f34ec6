// Tests of the parser's token readers: expected tokens and what a mismatch
// reports, hint directives, a unit-qualified type name, and the nesting guard.
#include <gtest/gtest.h>

#include <string>

#include "driver/comphook.h"
#include "modulecompile_fixture.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Each test gets its source through read_source, which leaves the first token current, because the
// readers under test look at the current token and don't fetch one before it.
class TokenReaders : public ModuleFixture {
 protected:
  // A scanner on the source with its first token read.
  void read_source(const std::string& source) {
    open(source);
    scanner->read_next_token();
  }
};

TEST_F(TokenReaders, AnExpectedTokenIsConsumedOrReportedWithWhatWasFound) {
  struct tcase {
    const char* source;
    ttoken expected;
    // For a mismatch this is the wording after "expected but": an identifier is shown with its
    // kind and upper-case name, a keyword by its own text, and an empty source as the end of the
    // file.
    const char* found;  // nil: consumed
  };
  const tcase cases[] = {
      // A word that is a keyword only in places arrives as an identifier.
      {"package x", _PACKAGE, nullptr},
      {"begin x", _BEGIN, nullptr},
      {"name x", _SEMICOLON, "identifier NAME"},
      {"begin x", _SEMICOLON, "BEGIN"},
      {"", _POINT, "end of file"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.source);
    shown_messages.clear();
    read_source(c.source);
    if (c.found == nullptr) {
      consume_expected_token(c.expected);
      // Consuming the first word must read exactly one token further, which makes x current.
      EXPECT_EQ(current_token, _ID);
      EXPECT_EQ(token_upper_text.view(), "X");
      EXPECT_TRUE(shown_messages.empty());
    } else {
      // A mismatch ends the compilation, but the offending token must stay current, so it is noted
      // before the call.
      const ttoken before = current_token;
      EXPECT_THROW(consume_expected_token(c.expected), ECompilerAbort);
      EXPECT_EQ(current_token, before);
      ASSERT_EQ(shown_messages.size(), 1u);
      EXPECT_EQ(shown_messages[0].number, 2003);
      EXPECT_EQ(shown_messages[0].text, "Syntax error, \"" + std::string(token_text(c.expected)) +
                                            "\" expected but \"" + c.found + "\" found");
    }
    // The next case opens its own source, so this scanner is released first.
    free_and_nil(scanner);
  }
}

TEST_F(TokenReaders, TheLastEndIsRemembered) {
  read_source("\n  end;");
  EXPECT_TRUE(consume_token_if(_END));
  EXPECT_EQ(last_end_position.line, 2);
  EXPECT_EQ(last_end_position.column, 3);
  // The current token is now the semicolon. A token that doesn't match gives false without a
  // message and stays where it is.
  EXPECT_FALSE(consume_token_if(_END));
  EXPECT_EQ(current_token, _SEMICOLON);
}

TEST_F(TokenReaders, ARepeatedHintIsReportedOnceAndTheFirstTextStays) {
  current_settings.mode_switches.include(m_hintdirective);
  // The second "deprecated" is reported, yet its text 'second' is read too, since the semicolon is
  // current at the end. Reading goes on after the report, and "first" is kept.
  read_source("deprecated 'first' platform deprecated 'second';");
  tsymoptions options;
  pshortstring text;
  EXPECT_TRUE(parse_symbol_hint_directives(options, text));
  EXPECT_TRUE(options.contains(sp_hint_deprecated));
  EXPECT_TRUE(options.contains(sp_hint_platform));
  EXPECT_TRUE(options.contains(sp_has_deprecated_msg));
  EXPECT_EQ(text.view(), "first");
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 3333);
  EXPECT_EQ(shown_messages[0].text, "Directive \"DEPRECATED\" not allowed here");
  EXPECT_EQ(current_token, _SEMICOLON);
}

TEST_F(TokenReaders, HintsNeedTheirModeSwitch) {
  current_settings.mode_switches.exclude(m_hintdirective);
  read_source("deprecated;");
  tsymoptions options;
  pshortstring text;
  EXPECT_FALSE(parse_symbol_hint_directives(options, text));
  // With the switch off the word is an ordinary identifier and must be left for the caller.
  EXPECT_EQ(current_token, _ID);
}

// "System.string" names the short string type unless reference-counted
// strings are on.
TEST_F(TokenReaders, TheSystemUnitsStringDependsOnTheSwitch) {
  tmodule* program = new_module("", false);
  make_module_current(program);
  symtable_stack = create<tdefawaresymtablestack>();
  load_system_unit();
  program->update_unit_map();
  // Relies on the system unit being the first used unit of the program, which holds because
  // nothing else has been loaded into this new module.
  tmodule* system = static_cast<tused_unit*>(program->used_units->first)->module;
  auto* table = create<tstaticsymtable>("P", program->module_number);
  program->implementation_symtable = table;
  // The qualifier "System" is looked up as a unit symbol, so the program's table needs one that
  // leads to the loaded module before the table goes on the stack.
  table->insert_symbol(tunitsymclass->construct("System", system), true);
  symtable_stack->push_table(table);
  struct tcase {
    bool refcounted;
    tdef* expected;
  };
  // The type can be looked up only now that the system unit is loaded; its definition is what
  // "string" has to mean with the switch on.
  ttypesym* ansistring = find_system_type_symbol("ANSISTRING");
  const tcase cases[] = {{false, shortstring_type}, {true, ansistring->type_def}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.refcounted);
    if (c.refcounted)
      current_settings.local_switches.include(cs_refcountedstrings);
    else
      current_settings.local_switches.exclude(cs_refcountedstrings);
    read_source("System.string;");
    // Both results are reset for each case, so that a leftover from the first cannot satisfy the
    // second.
    tsym* sym = nullptr;
    TSymtable* found_in = nullptr;
    EXPECT_TRUE(read_identifier_symbol(sym, found_in));
    ASSERT_NE(sym, nullptr);
    ASSERT_EQ(sym->sym_kind, typesym);
    EXPECT_EQ(static_cast<ttypesym*>(sym)->type_def, c.expected);
    EXPECT_EQ(current_token, _SEMICOLON);
    free_and_nil(scanner);
  }
  // The table was pushed by this test, so it is popped here and not left to the fixture.
  symtable_stack->pop_table(table);
}

// Outside the class modes a word those modes reserve arrives as an
// identifier; not finding it says which modes the source needs.
TEST_F(TokenReaders, AnUnknownClassModeWordAsksForTheClassModes) {
  // With no mode switches at all "class" is not a keyword, which the check of the current token
  // confirms before the message is tested.
  current_settings.mode_switches = tmodeswitches();
  read_source("class");
  ASSERT_EQ(current_token, _ID);
  EXPECT_THROW(report_identifier_not_found(token_original_text), ECompilerAbort);
  ASSERT_EQ(shown_messages.size(), 2u);
  EXPECT_EQ(shown_messages[0].number, 5000);
  EXPECT_EQ(shown_messages[1].number, 3162);

  shown_messages.clear();
  // An ordinary word gets the first message alone and the call returns, whereas "class" gets a
  // second message and an abort.
  report_identifier_not_found("other");
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].text, "Identifier not found \"other\"");
}

TEST_F(TokenReaders, TooDeepNestingIsFatalAtItsPosition) {
  read_source("\n x");
  std::int32_t reached = 0;
  // A std::function, because a lambda held by auto could not name itself. The recursion has no end
  // of its own and stops when a guard's constructor throws.
  std::function<void()> enter = [&] {
    tparsernestingguard guard;
    // Runs only after a guard was constructed, so the guard that throws doesn't change it and the
    // last value is the deepest level allowed.
    reached = parser_nesting_depth;
    enter();
  };
  EXPECT_THROW(enter(), ECompilerAbort);
  EXPECT_EQ(reached, max_parser_nesting);
  // Unwinding destroys the guards one by one. The failing guard gets no destructor call, so it
  // must not leave its own level counted.
  EXPECT_EQ(parser_nesting_depth, 0);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 3001);
  EXPECT_EQ(shown_messages[0].position.line, 2);
}

}  // namespace
}  // namespace qxc
