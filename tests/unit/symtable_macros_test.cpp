// Tests of the symbol-table base (lookup names, sharing, option
// propagation, the table stack), the macro symbols and the predefined-macro
// operations of the macro tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "symbols/symbase.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;

namespace {

// Filled by capture_comment and cleared by SetUp alone, so a test sees the messages of all its
// steps in the order they were shown. A test that shows the same kind of message twice must expect
// both texts.
std::vector<std::string> shown_messages;
// internal_error_of clears this list before it runs an action, so a code left by an earlier check
// in the same test can't be mistaken for the new one.
std::vector<std::int32_t> symtable_macros_internal_errors;

// The level is dropped: the tests tell messages apart by their text alone.
bool capture_comment(std::uint32_t /*level*/, const std::string& text) {
  shown_messages.push_back(text);
  return false;
}

// The hook only notes the code and throws nothing itself. internal_error_of relies on an
// ECompilerAbort arriving afterwards from the code that reported the error.
bool capture_internal_error(std::int32_t code) {
  symtable_macros_internal_errors.push_back(code);
  return true;
}

// Every message shown since the last call whose text starts with the prefix.
std::vector<std::string> messages_starting_with(const std::string& prefix) {
  // The result is a copy and shown_messages stays as it is, so asking twice with the same prefix
  // gives the same texts again. An empty prefix would match every message.
  std::vector<std::string> found;
  for (const std::string& text : shown_messages)
    if (text.compare(0, prefix.size(), prefix) == 0) found.push_back(text);
  return found;
}

// The code of the internal error the action raises, 0 when it raises none.
std::int32_t internal_error_of(const std::function<void()>& action) {
  symtable_macros_internal_errors.clear();
  try {
    action();
  } catch (const ECompilerAbort&) {
    // An abort without a recorded code gives -1, which keeps it apart from both "no error" (0) and
    // any real code. If several codes were recorded, the last one counts.
    return symtable_macros_internal_errors.empty() ? -1 : symtable_macros_internal_errors.back();
  }
  return 0;
}

class SymtableTest : public ::testing::Test {
 protected:
  // The hooks are set after the resets and before symtable_init, so whatever start-up reports
  // already goes to the capturing functions instead of the normal output.
  void SetUp() override {
    reset_comphook_state();
    reset_messageout_state();
    init_messages();
    // Tests compare texts such as "Macro defined: FOO" with what reaches the hook, so all message
    // levels are switched on here.
    compiler_status.verbosity = vl_all;
    comment_hook = capture_comment;
    internal_error_hook = capture_internal_error;
    reset_symtable_state();
    symtable_init();
    // This has to come last: it drops whatever init_messages and symtable_init made the hook
    // record, so that exact comparisons of message lists see the test's own messages.
    shown_messages.clear();
  }
  // The reverse order of SetUp: the symbol tables go while the message and hook state they were
  // built on is still in place.
  void TearDown() override {
    reset_symtable_state();
    reset_messageout_state();
    reset_comphook_state();
  }
};

// The new macro belongs to no table. A test that never inserts it frees it with free_object; after
// insert_symbol it is left to the table, and freeing it by hand as well would free it twice.
tmacro* new_macro(const char* name) { return create<tmacro>(shortstring(name)); }

// ---------------------------------------------------------------------------
// Symbol-table base.

TEST_F(SymtableTest, SymbolsAreFoundUnderTheirLookupName) {
  struct Case {
    const char* declared;
    const char* searched;
    bool found;
  };
  // A plain name is entered in upper case, so "Foo" is found as "FOO" and not as "Foo". A leading
  // "$" is dropped and the rest keeps its case: "$Mixed" is found as "Mixed", and "$result" is not
  // found as "RESULT". The searched text itself is never folded.
  const Case cases[] = {
      {"Foo", "FOO", true},        {"Foo", "Foo", false},        {"$result", "result", true},
      {"$result", "RESULT", false}, {"$result", "$result", false}, {"$Mixed", "Mixed", true},
  };
  for (const Case& c : cases) {
    // A new table for each row, because "Foo" and "$result" are declared in several rows and would
    // otherwise meet as duplicates.
    auto* table = create<TSymtable>("t");
    tmacro* sym = new_macro(c.declared);
    table->insert_symbol(sym, true);
    EXPECT_EQ(sym->owner, table);
    EXPECT_EQ(table->find_by_name(THashedIDString(c.searched)) == sym, c.found)
        << c.declared << " searched as " << c.searched;
    // The search by hashed identifier and the search by plain string must agree on each row.
    EXPECT_EQ(table->find_plain(shortstring(c.searched)) == sym, c.found) << c.declared;
    TSymtable::release(table);
  }
}

TEST_F(SymtableTest, RenamingMovesAnEnteredSymbolAndOnlyRenamesADetachedOne) {
  tmacro* detached = new_macro("Old");
  detached->change_name("New");
  EXPECT_EQ(detached->source_name(), "New");
  // With no table there is no list to rehash in, so the hash still has all bits set after the
  // rename.
  EXPECT_EQ(detached->name_hash(), 0xFFFFFFFFu);
  free_object(detached);

  auto* table = create<TSymtable>("");
  tmacro* sym = new_macro("Old");
  table->insert_symbol(sym, false);
  sym->change_name("Renamed");
  // The old key must be gone from the list as well. If the rename changed just the text, the
  // symbol would stay reachable under OLD and be missing under RENAMED.
  EXPECT_EQ(table->find_plain("OLD"), nullptr);
  EXPECT_EQ(table->find_plain("RENAMED"), sym);
  EXPECT_EQ(sym->source_name(), "Renamed");
  TSymtable::release(table);
}

TEST_F(SymtableTest, SymbolWithoutNameIsAnInternalError) {
  TSymEntry entry;
  // The entry is built directly and never given a name. Asking for its name raises an error
  // instead of returning an empty string.
  EXPECT_EQ(internal_error_of([&] { (void)entry.source_name(); }), 200611011);
}

TEST_F(SymtableTest, HashedIdentifierKeepsTheHashOfTheWholeName) {
  std::string long_name(200, 'A');
  THashedIDString id(long_name);
  // The text is cut to 127 characters while the hash covers all 200. Two long names that differ
  // only after character 127 therefore still get hashes computed from their different full texts.
  EXPECT_EQ(id.id.length(), 127);
  EXPECT_EQ(id.hash, hash_ansistring(long_name));
  EXPECT_NE(id.hash, hash_ansistring(long_name.substr(0, 127)));
}

TEST_F(SymtableTest, TableNamesAreKeptUpperCasedAndAsWritten) {
  auto* named = create<TSymtable>("System");
  EXPECT_EQ(named->name.view(), "SYSTEM");
  EXPECT_EQ(named->source_name.view(), "System");
  auto* unnamed = create<TSymtable>("");
  // An empty name is kept as nil in both fields, so unnamed tables can be recognised with is_nil.
  EXPECT_TRUE(unnamed->name.is_nil());
  EXPECT_TRUE(unnamed->source_name.is_nil());
  TSymtable::release(named);
  TSymtable::release(unnamed);
}

TEST_F(SymtableTest, RemovingASymbolOfAnotherTableIsAnInternalError) {
  auto* a = create<TSymtable>("a");
  auto* b = create<TSymtable>("b");
  tmacro* sym = new_macro("X");
  a->insert_symbol(sym, true);
  // Ownership is checked before anything is changed, which is why table a still finds X on the
  // next line.
  EXPECT_EQ(internal_error_of([&] { b->remove_symbol(sym); }), 200611121);
  EXPECT_EQ(a->find_plain("X"), sym);
  a->remove_symbol(sym);
  EXPECT_EQ(a->find_plain("X"), nullptr);
  EXPECT_EQ(a->symbols->item_count(), 0);

  auto* def = create<TDefEntry>(recorddef);
  a->add_definition(def);
  EXPECT_EQ(def->owner, a);
  // Definitions follow the same ownership rule as symbols, with an error code of their own.
  EXPECT_EQ(internal_error_of([&] { b->drop_definition(def); }), 200611122);
  a->drop_definition(def);
  EXPECT_EQ(a->definitions->item_count(), 0);
  TSymtable::release(a);
  TSymtable::release(b);
}

TEST_F(SymtableTest, SharedTableSurvivesUntilTheLastHolderLetsGo) {
  auto* table = create<TSymtable>("shared");
  tmacro* sym = new_macro("KEPT");
  table->insert_symbol(sym, true);
  // Adds a second holder. The first release then only lowers the count to 1, and the table with
  // its symbols stays usable until the second one.
  table->share();
  TSymtable::release(table);
  ASSERT_EQ(table->share_count, 1);
  EXPECT_EQ(table->find_plain("KEPT"), sym);
  TSymtable::release(table);  // the last holder: freed (the sanitizer build checks it)
}

TEST_F(SymtableTest, OptionsPropagateUpwardsUntilATableAlreadyHasThem) {
  // unit <- routine definition -> local table <- record definition -> record table
  auto* unit = create<TSymtable>("unit");
  auto* local = create<TSymtable>("");
  auto* record = create<TSymtable>("");
  auto* routine_def = create<TDefEntry>(procdef);
  auto* record_def = create<TDefEntry>(recorddef);
  unit->add_definition(routine_def);
  local->add_definition(record_def);
  local->owning_def = routine_def;
  record->owning_def = record_def;

  // The walk goes from a table to its owning definition and on to the table that owns that
  // definition: record, record_def, local, routine_def, unit.
  record->set_option_upwards(sto_has_generic);
  EXPECT_TRUE(record->table_options.contains(sto_has_generic));
  EXPECT_TRUE(local->table_options.contains(sto_has_generic));
  EXPECT_TRUE(unit->table_options.contains(sto_has_generic));

  // Setting the option directly on local makes the walk from record stop there, so unit never gets
  // it. Code that sets such an option without set_option_upwards cuts off the tables above.
  local->table_options.include(sto_has_operator);
  record->set_option_upwards(sto_has_operator);
  EXPECT_TRUE(record->table_options.contains(sto_has_operator));
  EXPECT_FALSE(unit->table_options.contains(sto_has_operator));

  // Innermost first, since the owning_def of record lives in local and that of local lives in
  // unit.
  for (TSymtable* t : {record, local, unit}) TSymtable::release(t);
}

TEST_F(SymtableTest, StackPushPopAndInsertBelow) {
  auto* a = create<TSymtable>("a");
  auto* b = create<TSymtable>("b");
  auto* c = create<TSymtable>("c");
  auto* stack = create<TSymtablestack>();
  // On an empty stack pop_table has its own error code, while top_table and find_item share one.
  EXPECT_EQ(internal_error_of([&] { stack->pop_table(a); }), 200601231);
  EXPECT_EQ(internal_error_of([&] { (void)stack->top_table(); }), 200601233);
  EXPECT_EQ(internal_error_of([&] { (void)stack->find_item(a); }), 200601233);

  stack->push_table(a);
  stack->push_table(b);
  // "After" means further from the top. With b above a, the stack becomes b, c, a, and the next
  // links lead towards the bottom.
  stack->insert_after(c, b);  // c directly below b
  EXPECT_EQ(stack->top_table(), b);
  ASSERT_NE(stack->find_item(c), nullptr);
  EXPECT_EQ(stack->find_item(b)->next->symtable, c);
  EXPECT_EQ(stack->find_item(c)->next->symtable, a);
  auto* absent = create<TSymtable>("absent");
  EXPECT_EQ(internal_error_of([&] { stack->insert_after(c, absent); }), 201309171);
  TSymtable::release(absent);

  // pop_table must be given the table that is on top. Here b is, so popping c raises an error and
  // leaves the stack unchanged.
  EXPECT_EQ(internal_error_of([&] { stack->pop_table(c); }), 200601232);
  stack->pop_table(b);
  EXPECT_EQ(stack->top_table(), c);
  // Freeing the stack drops its items, not the tables, so the tables are released separately
  // afterwards.
  free_object(stack);
  for (TSymtable* t : {a, b, c}) TSymtable::release(t);
}

TEST_F(SymtableTest, CopyUntilKeepsTheTablesFromTheBottomUp) {
  auto* bottom = create<TSymtable>("bottom");
  auto* middle = create<TSymtable>("middle");
  auto* top = create<TSymtable>("top");
  auto* outside = create<TSymtable>("outside");
  auto* stack = create<TSymtablestack>();
  stack->push_table(bottom);
  stack->push_table(middle);
  stack->push_table(top);

  auto tables_of = [](const TSymtablestack* s) {
    std::vector<const TSymtable*> tables;
    for (TSymtablestackitem* item = s->top; item != nullptr; item = item->next) tables.push_back(item->symtable);
    return tables;
  };
  // The named table is the highest one kept, together with everything below it: copying until
  // middle gives middle and bottom, without top.
  TSymtablestack* only_bottom = stack->copy_until(bottom);
  EXPECT_EQ(tables_of(only_bottom), (std::vector<const TSymtable*>{bottom}));
  TSymtablestack* two = stack->copy_until(middle);
  EXPECT_EQ(tables_of(two), (std::vector<const TSymtable*>{middle, bottom}));
  // A table that is not on the stack never ends the search, so the whole stack is copied and no
  // error is raised.
  TSymtablestack* all = stack->copy_until(outside);
  EXPECT_EQ(tables_of(all), (std::vector<const TSymtable*>{top, middle, bottom}));

  for (TSymtablestack* s : {only_bottom, two, all, stack}) free_object(s);
  for (TSymtable* t : {bottom, middle, top, outside}) TSymtable::release(t);
}

// ---------------------------------------------------------------------------
// Macro symbols and tables.

TEST_F(SymtableTest, MacroCopyHasItsOwnText) {
  tmacro* mac = new_macro("Value");
  mac->defined = true;
  mac->is_compile_time_variable = true;
  mac->is_used = true;
  mac->set_value("abc");
  tmacro* copy = mac->copy();
  // Changed after the copy was made: if both macros shared one text buffer, the copy would no
  // longer read "abc".
  mac->set_value("changed");
  EXPECT_EQ(copy->source_name(), "Value");
  EXPECT_EQ(copy->sym_kind, macrosym);
  EXPECT_TRUE(copy->defined);
  EXPECT_TRUE(copy->is_compile_time_variable);
  // Use is not carried over; a copy starts as unused although the original was marked. It also has
  // no owner, so the test must free it.
  EXPECT_FALSE(copy->is_used);
  EXPECT_EQ(copy->value(), "abc");
  EXPECT_EQ(copy->value_length, 3);
  EXPECT_EQ(copy->owner, nullptr);
  free_object(mac);
  free_object(copy);
}

TEST_F(SymtableTest, MacroTablesAreUnnamedUnitLevelTables) {
  auto* exported = create<tmacrosymtable>(true);
  auto* local = create<tmacrosymtable>(false);
  EXPECT_EQ(exported->table_kind, exportedmacrosymtable);
  EXPECT_EQ(local->table_kind, localmacrosymtable);
  EXPECT_EQ(local->level, 1);
  EXPECT_TRUE(local->name.is_nil());
  // Set by hand to a value the insertion has to undo. Otherwise a cached answer about the contents
  // would outlive the change.
  local->contents_flags_known = true;
  local->insert_symbol(new_macro("M"), true);
  EXPECT_FALSE(local->contents_flags_known);
  TSymtable::release(exported);
  TSymtable::release(local);
}

TEST_F(SymtableTest, StartUpPutsTheInitialMacroTableOnTheMacroStack) {
  ASSERT_NE(initial_macro_symtable, nullptr);
  ASSERT_NE(macro_symtable_stack, nullptr);
  EXPECT_EQ(macro_symtable_stack->top_table(), initial_macro_symtable);
  EXPECT_EQ(initial_macro_symtable->table_kind, localmacrosymtable);
  EXPECT_EQ(symtable_stack, nullptr);
}

TEST_F(SymtableTest, DefiningWithoutAModuleUsesTheInitialTable) {
  define_predefined_macro("Foo");
  tmacro* mac = find_macro("FOO");
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(mac->owner, initial_macro_symtable);
  EXPECT_TRUE(mac->defined);
  EXPECT_FALSE(mac->is_used);
  // define_predefined_macro folds the name to upper case, but find_macro does not fold what it is
  // given.
  EXPECT_EQ(find_macro("Foo"), nullptr);  // names are looked up as given
  EXPECT_EQ(messages_starting_with("Macro defined: "), (std::vector<std::string>{"Macro defined: FOO"}));

  EXPECT_TRUE(is_macro_defined("FOO"));
  // Asking is_macro_defined marks the macro as used. The find_macro call above did not, so is_used
  // was still false there.
  EXPECT_TRUE(mac->is_used);
  EXPECT_FALSE(is_macro_defined("BAR"));

  define_predefined_macro("foo");  // the same macro again
  EXPECT_EQ(initial_macro_symtable->symbols->item_count(), 1);
}

// Kept at namespace level because current_module_local_macros takes a function without arguments,
// which has to reach the test's table from somewhere.
tmacrosymtable* module_macros = nullptr;
tmacrosymtable* the_module_macros() { return module_macros; }

TEST_F(SymtableTest, DefiningInAModuleUsesItsLocalTableButReusesVisibleMacros) {
  define_predefined_macro("EARLY");
  module_macros = create<tmacrosymtable>(false);
  current_module_local_macros = the_module_macros;

  define_predefined_macro("LATE");
  EXPECT_EQ(find_macro("LATE")->owner, module_macros);
  // EARLY is found on the macro stack and undefined where it stands. The module's table gets no
  // second entry for it, so its count stays at 1 for LATE.
  undefine_predefined_macro("EARLY");
  tmacro* early = find_macro("EARLY");
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->owner, initial_macro_symtable);
  EXPECT_FALSE(early->defined);
  EXPECT_EQ(module_macros->symbols->item_count(), 1);

  // Unhook before the release, or a macro lookup in between would go to a freed table.
  current_module_local_macros = nullptr;
  TSymtable::release(module_macros);
  module_macros = nullptr;
}

TEST_F(SymtableTest, LookupTakesTheLocalTableThenTheStackFromTheTop) {
  auto* lower = create<tmacrosymtable>(false);
  auto* upper = create<tmacrosymtable>(false);
  // The table is created here but not hooked in until later, so the first lookup of M is decided
  // by the stack alone and finds the macro of upper, pushed last.
  module_macros = create<tmacrosymtable>(false);
  auto put = [](tmacrosymtable* table, const char* name) {
    tmacro* mac = new_macro(name);
    table->insert_symbol(mac, true);
    return mac;
  };
  tmacro* in_lower = put(lower, "M");
  tmacro* in_upper = put(upper, "M");
  macro_symtable_stack->push_table(lower);
  macro_symtable_stack->push_table(upper);
  EXPECT_EQ(find_macro("M"), in_upper);
  current_module_local_macros = the_module_macros;
  tmacro* in_module = put(module_macros, "M");
  EXPECT_EQ(find_macro("M"), in_module);
  (void)in_lower;

  current_module_local_macros = nullptr;
  // Upper goes before lower, because pop_table raises an error for a table that is not on top.
  macro_symtable_stack->pop_table(upper);
  macro_symtable_stack->pop_table(lower);
  for (tmacrosymtable* t : {lower, upper, module_macros}) TSymtable::release(t);
  module_macros = nullptr;
}

TEST_F(SymtableTest, SettingAMacroTwiceReplacesItsValue) {
  set_predefined_macro("Level", "1");
  set_predefined_macro("LEVEL", "22");
  tmacro* mac = find_macro("LEVEL");
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(mac->value(), "22");
  EXPECT_EQ(mac->value_length, 2);
  EXPECT_TRUE(mac->defined);
  EXPECT_FALSE(mac->is_compile_time_variable);
  EXPECT_EQ(messages_starting_with("Macro LEVEL"),
            (std::vector<std::string>{"Macro LEVEL set to 1", "Macro LEVEL set to 22"}));

  // The pointer mac stays valid through all these calls: the existing symbol is changed in place.
  // Setting it as a plain macro again, further down, takes the variable flag away.
  set_predefined_compvar("level", "3");
  EXPECT_TRUE(mac->is_compile_time_variable);
  EXPECT_EQ(mac->value(), "3");
  set_predefined_macro("level", "");
  EXPECT_FALSE(mac->is_compile_time_variable);
  ASSERT_NE(mac->value_text, nullptr);  // an empty value is still a value
  EXPECT_EQ(mac->value_length, 0);
}

TEST_F(SymtableTest, UndefiningClearsAnExistingMacroAndIgnoresAnAbsentOne) {
  // An absent macro is not created just to be marked undefined, and no message is shown.
  undefine_predefined_macro("NEVER");
  EXPECT_EQ(find_macro("NEVER"), nullptr);
  EXPECT_TRUE(messages_starting_with("Macro undefined").empty());

  set_predefined_compvar("V", "9");
  undefine_predefined_macro("v");
  tmacro* mac = find_macro("V");
  ASSERT_NE(mac, nullptr);
  // The symbol stays in its table; its flags are cleared and its text becomes nil. That differs
  // from setting an empty value, which keeps a non-nil text of length 0.
  EXPECT_FALSE(mac->defined);
  EXPECT_FALSE(mac->is_compile_time_variable);
  EXPECT_EQ(mac->value_text, nullptr);
  EXPECT_EQ(messages_starting_with("Macro undefined: "), (std::vector<std::string>{"Macro undefined: V"}));
}

TEST_F(SymtableTest, EmptyMacroNamesAreInternalErrors) {
  // Each of the four operations has its own code, so the number in an error report tells which one
  // was called with an empty name.
  EXPECT_EQ(internal_error_of([] { define_predefined_macro(""); }), 2004121202);
  EXPECT_EQ(internal_error_of([] { set_predefined_macro("", "x"); }), 2004121203);
  EXPECT_EQ(internal_error_of([] { set_predefined_compvar("", "x"); }), 2004121204);
  EXPECT_EQ(internal_error_of([] { undefine_predefined_macro(""); }), 2004121205);
}

// A back end's macro class.
class tspecialmacro : public tmacro {
  QXC_CLASS(tspecialmacro, tmacro)
  using tmacro::tmacro;
};
// Both functions return the base type tmacro* to fit the class record, which pairs the class with
// one way to create by name and one to load from a unit file.
tmacro* construct_special(const shortstring& name) { return create<tspecialmacro>(name); }
tmacro* load_special(Tcompilerqxufile& f) { return create<tspecialmacro>(f); }
const tmacro_class special_record{tspecialmacro::static_class(), construct_special, load_special};

TEST_F(SymtableTest, MacrosAreCreatedThroughTheClassReference) {
  // From here on predefined macros are built through this record. The copy must have the special
  // class too, not plain tmacro.
  tmacroclass = &special_record;
  define_predefined_macro("SPECIAL");
  tmacro* mac = find_macro("SPECIAL");
  ASSERT_NE(mac, nullptr);
  EXPECT_TRUE(mac->is_a(tspecialmacro::static_class()));
  tmacro* copy = mac->copy();
  EXPECT_TRUE(copy->is_a(tspecialmacro::static_class()));
  // Only the copy is freed here; the original was entered in a table by define_predefined_macro.
  free_object(copy);
}

}  // namespace
