// Tests of the typed-constant entry with fixture builders: messages of the
// value at the declaration, the directives read after the value, public
// constants among the module's symbols, where the builder's lists go, and
// the node-tree builder of the managed-VM targets.
#include "parser/parsetypedconst.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codegen/aasmdata.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "modulecompile_fixture.h"
#include "nodes/nbas.h"
#include "parser/parsetokens.h"
#include "symbols/builtinsyms.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

TAsmList* typed_const_test_list(const char* text) {
  TAsmList* list = TAsmList::create_list();
  char* copy = new char[std::strlen(text) + 1];
  std::memcpy(copy, text, std::strlen(text) + 1);
  list->append_item(tai_comment::create_with_text(copy));
  return list;
}

// Reads one token as the value; the identifier BAD is reported as an
// illegal expression before anything is consumed, as a builder checking
// the declared type does.  Hands over one data item and one item for the
// module's constants.
class tfixtureasmbuilder : public ttypedconstbuilder {
  QXC_CLASS(tfixtureasmbuilder, ttypedconstbuilder)

  explicit tfixtureasmbuilder(tstaticvarsym* symbol) : ttypedconstbuilder(symbol) {}

  void read_constant() override {
    // The message doesn't stop the reading: the token is consumed below in either case. Reporting
    // first matters, because the value's token is still current when the position of the message
    // is chosen.
    if (current_token == _ID && token_upper_text.view() == "BAD") emit_message(parser_e_illegal_expression);
    // Expecting the current token always matches, so this simply moves on by one token whatever
    // the value is.
    consume_expected_token(current_token);
  }
  void finish_constant(TAsmList*& data_list, TAsmList*& internal_list) override {
    // Both lists are made anew and handed out through the reference parameters; the different
    // texts let a test see which list ended up where.
    data_list = typed_const_test_list("data");
    internal_list = typed_const_test_list("internal");
  }
};

// The record holds the class and two factories, one for assembler lists and one for node trees.
// This builder fills the first and leaves the other null.
const ttypedconstbuilder_class fixture_asm_builder_record{
    tfixtureasmbuilder::static_class(),
    [](tstaticvarsym* sym) -> ttypedconstbuilder* { return create<tfixtureasmbuilder>(sym); }, nullptr};

// The node-tree builder: appends one statement per constant to its block.
class tfixturenodebuilder : public ttypedconstbuilder {
  QXC_CLASS(tfixturenodebuilder, ttypedconstbuilder)

  tfixturenodebuilder(tstaticvarsym* symbol, tnode* statements) : ttypedconstbuilder(symbol), block(statements) {}
  // Frees the statements unless take_statements has handed them over.
  ~tfixturenodebuilder() override { delete block; }

  void read_constant() override {
    consume_expected_token(current_token);
    // The block so far becomes part of the new statement, so each constant lengthens the chain by
    // one and block points at the newest statement.
    block = statementnode_class->create_statement(nothingnode_class->create_nothing(), block);
  }
  tnode* take_statements() override {
    tnode* taken = block;
    // Cleared so that the destructor doesn't delete statements that now belong to the caller.
    block = nullptr;
    return taken;
  }

  tnode* block;
};

// The mirror image of the assembler record: no list factory, and a node factory that also receives
// the statements collected so far.
const ttypedconstbuilder_class fixture_node_builder_record{
    tfixturenodebuilder::static_class(), nullptr,
    [](tstaticvarsym* sym, tnode* statements) -> ttypedconstbuilder* {
      return create<tfixturenodebuilder>(sym, statements);
    }};

// Installs the assembler builder as the default and sets up what a declaration needs: a module,
// assembler data, a symbol table stack and the built-in types. The managed-VM test swaps in the
// other builder.
class TypedConstants : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // The reader class is a global, so the former one is kept and restored in TearDown.
    saved_class_ = typed_const_reader_class;
    typed_const_reader_class = &fixture_asm_builder_record;
    use_module();
    asmdata_ = create<TAsmData>(&asmdata_name_);
    current_asmdata = asmdata_;
    list_ = TAsmList::create_list();
    symtable_stack = create<tdefawaresymtablestack>();
    // The built-in types of the system unit, as every compilation has them
    // before its first declaration: a linkage name is a string expression.
    system_table_ = create<tglobalsymtable>("SYSTEM", 0);
    // The global is set before the built-in types are created, as they are entered into the system
    // unit's table.
    system_unit_symtable = system_table_;
    create_builtin_types();
    symtable_stack->push_table(system_table_);
  }

  void TearDown() override {
    // The reader keeps initialisation statements between constants, so this state is cleared lest
    // the next test continue the same block.
    reset_parsetypedconst_state();
    symtable_stack->pop_table(system_table_);
    system_unit_symtable = nullptr;
    // The built-in types' globals are reset while the system table still exists; the table itself
    // is freed afterwards.
    reset_builtinsyms_state();
    free_and_nil(system_table_);
    typed_const_reader_class = saved_class_;
    free_and_nil(list_);
    current_asmdata = nullptr;
    free_and_nil(asmdata_);
    // The symbols from declare() are in no table, so the fixture frees them itself, including
    // those of tests that ended early.
    for (tstaticvarsym* sym : symbols_) free_object(sym);
    free_and_nil(scanner);
    make_module_current(nullptr);
    main_source_module = nullptr;
    free_and_nil(testing_scanner::test_module);
    ModuleFixture::TearDown();
  }

  // A constant "C" declared at line 1, column 7, with the scanner on the
  // source of its value.
  tstaticvarsym* declare(const std::string& value_source) {
    free_and_nil(scanner);
    open(value_source);
    scanner->read_next_token();
    // Cleared after the first token is read, so the messages checked later come from
    // read_typed_constant.
    shown_messages.clear();
    tstaticvarsym* sym = tstaticvarsym::construct_with_assembler_name(shortstring("C"), shortstring("TC_C"),
                                                                      vs_value, nullptr);
    sym->file_pos.line = 1;
    sym->file_pos.column = 7;
    symbols_.push_back(sym);
    return sym;
  }

  static std::string texts(const TAsmList* list) {
    std::string out;
    for (TLinkedListItem* item = list->first; item != nullptr; item = item->next) {
      if (!out.empty()) out += ' ';
      auto* ai = static_cast<tai*>(item);
      // Comment items show their text and a cut shows as "cut"; anything else becomes "?", which
      // makes an unexpected item visible in the comparison.
      if (ai->item_kind == ait_comment)
        out += static_cast<tai_comment*>(ai)->text;
      else if (ai->item_kind == ait_cutobject)
        out += "cut";
      else
        out += "?";
    }
    return out;
  }

  TAsmList* list_ = nullptr;
  TAsmData* asmdata_ = nullptr;

 private:
  const ttypedconstbuilder_class* saved_class_ = nullptr;
  tglobalsymtable* system_table_ = nullptr;
  shortstring asmdata_name_{"MAIN"};
  std::vector<tstaticvarsym*> symbols_;
};

TEST_F(TypedConstants, AnErrorInTheValueIsReportedAtTheDeclaration) {
  tstaticvarsym* sym = declare("\n\n  bad;\nx");
  read_typed_constant(list_, sym, false);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 3203);
  EXPECT_EQ(shown_messages[0].position.line, 1);
  EXPECT_EQ(shown_messages[0].position.column, 7);
  // The position of the value's first token is back afterwards.
  EXPECT_EQ(current_file_position.line, 3);
  // The error doesn't cut the work short: the symbol is still marked as an initialised typed
  // constant that can't live in a register.
  EXPECT_TRUE(sym->var_options.contains(vo_is_typed_const));
  EXPECT_EQ(sym->var_state, vs_initialised);
  EXPECT_EQ(sym->var_regable, vr_none);
}

TEST_F(TypedConstants, TheBuildersListsGoToTheGivenListAndTheModulesConstants) {
  struct tcase {
    bool smart;
    const char* data;
  };
  // With smart linking a cut must come before the data, so that the constant starts an object of
  // its own.
  const tcase cases[] = {{false, "data"}, {true, "cut data"}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.smart ? "smart-linked" : "plain");
    free_and_nil(list_);
    list_ = TAsmList::create_list();
    // The module's constants outlive a case, so without this the second one would find "internal"
    // twice.
    asmdata_->lists[al_const]->free_all_items();
    if (c.smart)
      current_settings.module_switches.include(cs_create_smart);
    else
      current_settings.module_switches.exclude(cs_create_smart);
    tstaticvarsym* sym = declare("1; x");
    read_typed_constant(list_, sym, false);
    EXPECT_EQ(texts(list_), c.data);
    EXPECT_EQ(texts(asmdata_->lists[al_const]), "internal");
    EXPECT_TRUE(shown_messages.empty());
    free_and_nil(scanner);
  }
}

TEST_F(TypedConstants, LinkageDirectivesAfterTheValueNeedTheirModeSwitch) {
  struct tcase {
    const char* source;
    bool cvar_support;
    bool in_structure;
    bool left_for_caller;  // the directive is still the current token
  };
  // The directive is read only with the mode switch on and outside a structure. In the last case a
  // hint stands before the semicolon, and cvar after it is still accepted.
  const tcase cases[] = {
      {"1; cvar;", true, false, false},
      {"1; cvar;", false, false, true},
      {"1; cvar;", true, true, true},
      {"1 deprecated; cvar;", true, false, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.source);
    if (c.cvar_support)
      current_settings.mode_switches.include(m_cvar_support);
    else
      current_settings.mode_switches.exclude(m_cvar_support);
    tstaticvarsym* sym = declare(c.source);
    read_typed_constant(list_, sym, c.in_structure);
    if (c.left_for_caller) {
      EXPECT_EQ(current_token, _ID);
      EXPECT_EQ(current_id_token, _CVAR);
    } else {
      // Reaching the end shows that the directive and its closing semicolon were both consumed.
      EXPECT_EQ(current_token, _EOF);
    }
    EXPECT_TRUE(shown_messages.empty());
    free_and_nil(scanner);
  }
}

TEST_F(TypedConstants, APublicConstantIsAmongTheModulesDefinedSymbols) {
  current_settings.mode_switches.include(m_cvar_support);
  tstaticvarsym* sym = declare("1; public name 'pub_c';");
  read_typed_constant(list_, sym, false);
  EXPECT_TRUE(shown_messages.empty());
  EXPECT_TRUE(sym->var_options.contains(vo_is_public));
  // The symbol is entered under the name given in the directive, not under its own assembler name
  // TC_C.
  EXPECT_NE(active_module->defined_asm_symbols->find_by_name(shortstring("pub_c")), nullptr);

  // Without the directive the constant stays local.
  tstaticvarsym* local = declare("2;");
  read_typed_constant(list_, local, false);
  // Both constants carry the assembler name TC_C, so finding nothing shows that neither the plain
  // one nor the public one was entered under it.
  EXPECT_EQ(active_module->defined_asm_symbols->find_by_name(shortstring("TC_C")), nullptr);
}

TEST_F(TypedConstants, ASectionIsReadOnEmbeddedTargetsInGlobalTables) {
  struct tcase {
    tsystem system;
    bool external;
    const char* messages;
    bool has_section;
  };
  const tcase cases[] = {
      {system_arm_embedded, false, "", true},
      {system_arm_embedded, true, "3305", false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.external ? "external" : "static");
    target_system.system = c.system;
    tstaticvarsym* sym = declare("1; section '.boot';");
    // Set after declare(), which makes a new symbol, and before the reading, which checks it: an
    // external constant costs message 3305 and gets no section.
    if (c.external) sym->var_options.include(vo_is_external);
    auto* table = create<tstaticsymtable>("MAIN", 0);
    // The static table must be on top of the stack during the reading, since the section is
    // accepted for constants of a global table. It is popped before its release.
    symtable_stack->push_table(table);
    read_typed_constant(list_, sym, false);
    symtable_stack->pop_table(table);
    TSymtable::release(table);
    std::string numbers;
    for (const auto& m : shown_messages) numbers += std::to_string(m.number);
    EXPECT_EQ(numbers, c.messages);
    EXPECT_EQ(sym->var_options.contains(vo_has_section), c.has_section);
    if (c.has_section) {
      EXPECT_EQ(sym->section_name, ".boot");
    }
    // Holds for the external case too: the rejected directive is still read to its end.
    EXPECT_EQ(current_token, _EOF);
    free_and_nil(scanner);
  }
}

TEST_F(TypedConstants, OtherTargetsLeaveASectionToTheCaller) {
  tstaticvarsym* sym = declare("1; section '.boot';");
  read_typed_constant(list_, sym, false);
  EXPECT_FALSE(sym->var_options.contains(vo_has_section));
  // The semicolon after the value is gone, but the word "section" is still current for the caller
  // to handle.
  EXPECT_EQ(current_id_token, _SECTION);
}

TEST_F(TypedConstants, OnTheManagedVMTargetsTheValuesExtendTheModulesInitialisationBlock) {
  target_system.system = system_jvm_java32;
  // Target and builder must change together: on this target the node factory is called, and the
  // default record has none.
  typed_const_reader_class = &fixture_node_builder_record;
  tstaticvarsym* first = declare("1;");
  read_typed_constant(list_, first, false);
  tstaticvarsym* second = declare("2;");
  read_typed_constant(list_, second, false);
  EXPECT_TRUE(shown_messages.empty());
  // The values go into statements, so nothing may reach the assembler list.
  EXPECT_EQ(texts(list_), "");
  tnode* block = typed_const_init_statements(nullptr);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->nodetype, statementn);
  // Two constants give a chain of exactly two statements: the first has a successor, and that one
  // has none. This shows that the second builder received the first one's block.
  ASSERT_NE(static_cast<tstatementnode*>(block)->right, nullptr);
  EXPECT_EQ(static_cast<tstatementnode*>(static_cast<tstatementnode*>(block)->right)->right, nullptr);
}

}  // namespace
}  // namespace qxc
