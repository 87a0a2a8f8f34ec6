// Tests of the symbol lookup stack that keeps the module's generic-dummy and
// helper tables in step with the tables pushed on it.
#include <gtest/gtest.h>

#include <vector>

#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// An object type or another bare definition placed in a table.
class tstackdef : public tstoreddef {
  QXC_CLASS(tstackdef, tstoreddef)

  explicit tstackdef(tdeftyp kind) : tstoreddef(kind, false) {}
  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
};

// The hook appends here in call order, so a test can compare the whole sequence. A test that looks
// at two steps apart clears the vector in between.
std::vector<tsym*> registered;

class SymdefStack : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    registered.clear();
    // The lambda captures nothing and writes to the file-level vector, which lets it serve as a
    // plain hook; TearDown sets the hook back to null so later tests do not reach it.
    register_generic_dummy_hook = [](tsym* sym) { registered.push_back(sym); };
    stack = create<tdefawaresymtablestack>();
  }
  void TearDown() override {
    // The stack goes first, while the hook is still installed and the tables of the base fixture
    // still exist.
    free_object(stack);
    register_generic_dummy_hook = nullptr;
    SymtableFixture::TearDown();
  }

  static tsym* add(TSymtable* table, tsymtyp kind, const char* name) {
    tsym* sym = create<tstoredsym>(kind, shortstring(name));
    table->insert_symbol(sym, false);
    return sym;
  }

  // Files the symbol as a generic dummy of the module, as the parser does.
  static void note_dummy(tsymbolmodule* m, tsym* sym) {
    // Dummies are grouped by lookup name, so symbols called TList in two different tables end up
    // in one shared list.
    auto* list = static_cast<TKZObjectList*>(m->generic_dummy_symbols->find_by_name(sym->lookup_name()));
    if (list == nullptr) {
      list = create<TKZObjectList>(true);
      m->generic_dummy_symbols->add_named(sym->lookup_name(), list);
    }
    list->append(create<tgenericdummyentry>(sym, nullptr));
  }

  static std::int32_t dummies_named(tsymbolmodule* m, const char* name) {
    // A missing list also counts as 0, so a caller that must tell a dropped list from an empty one
    // has to look the name up itself.
    auto* list = static_cast<TKZObjectList*>(m->generic_dummy_symbols->find_by_name(shortstring(name)));
    return list == nullptr ? 0 : list->item_count();
  }

  tdefawaresymtablestack* stack = nullptr;
};

TEST_F(SymdefStack, TablesWithGenericsHandTheirTypesAndRoutinesToTheParser) {
  ttestmodule* m = new_module("MAIN", 1);
  TSymtable* plain = m->interface_symtable;
  tsym* plain_type = add(plain, typesym, "TPlain");
  auto* generic = create<tstaticsymtable>("MAIN", 1);
  generic->table_options.include(sto_has_generic);
  tsym* type = add(generic, typesym, "TList");
  // The constant is missing from the expected vectors below: a table with generics hands over its
  // types and routines, not its other symbols.
  add(generic, constsym, "Size");
  tsym* routine = add(generic, procsym, "Sort");

  stack->push_table(plain);
  EXPECT_TRUE(registered.empty());
  stack->push_table(generic);
  EXPECT_EQ(registered, (std::vector<tsym*>{type, routine}));
  registered.clear();
  stack->pop_table(generic);
  // The table goes in below the top one, as the top_table check shows, yet its symbols are handed
  // over just as they are on a push.
  stack->insert_after(generic, plain);
  EXPECT_EQ(registered, (std::vector<tsym*>{type, routine}));
  EXPECT_EQ(stack->top_table(), plain);
  EXPECT_NE(plain_type, nullptr);
  // The stack has to let go of the generic table before the test releases it. The plain table
  // belongs to the module and is not released here.
  stack->clear();
  TSymtable::release(generic);
}

TEST_F(SymdefStack, PoppingATableTakesItsGenericDummiesOut) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* first = create<tstaticsymtable>("MAIN", 1);
  auto* second = create<tstaticsymtable>("MAIN", 1);
  for (TSymtable* t : {static_cast<TSymtable*>(first), static_cast<TSymtable*>(second)})
    t->table_options.include(sto_has_generic);
  note_dummy(m, add(first, typesym, "TList"));
  note_dummy(m, add(second, typesym, "TList"));
  note_dummy(m, add(second, typesym, "TMap"));
  stack->push_table(first);
  stack->push_table(second);

  // The list TLIST holds one entry from each table and drops from 2 to 1. TMAP had its sole entry
  // from this table, so its list disappears.
  stack->pop_table(second);
  EXPECT_EQ(dummies_named(m, "TLIST"), 1);
  EXPECT_EQ(m->generic_dummy_symbols->find_by_name(shortstring("TMAP")), nullptr);  // empty lists go
  stack->pop_table(first);
  EXPECT_EQ(m->generic_dummy_symbols->count(), 0);
  TSymtable::release(first);
  TSymtable::release(second);
}

TEST_F(SymdefStack, PushingATableFilesItsHelpersInsteadOfHandingThemToTheParser) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* unit = create<tstaticsymtable>("MAIN", 1);
  unit->table_options.include(sto_has_generic);
  unit->table_options.include(sto_has_helper);
  tobjectdef* cls = tobjectdef::construct(odt_class, "TTHING", nullptr, false);
  cls->attach_to_table(unit);
  auto* cls_sym = create<ttypesym>(shortstring("TTHING"), cls);
  unit->insert_symbol(cls_sym, false);
  tobjectdef* helper = tobjectdef::construct(odt_helper, "TTHINGHELPER", nullptr, false);
  // This link makes the helper belong to the class: the list it is filed in is found below through
  // the key of the extended class, not of the helper.
  helper->extended_def = cls;
  helper->attach_to_table(unit);
  unit->insert_symbol(create<ttypesym>(shortstring("TTHINGHELPER"), helper), false);

  stack->push_table(unit);
  // The helper is a type symbol in a table with generics too, but it must not appear here; it goes
  // to the helper lists instead.
  EXPECT_EQ(registered, std::vector<tsym*>{cls_sym});
  auto* helpers = static_cast<TKZObjectList*>(m->extended_type_helpers->find_by_name(helper_list_key(cls)));
  ASSERT_NE(helpers, nullptr);
  ASSERT_EQ(helpers->item_count(), 1);
  EXPECT_EQ(helpers->item_at(0), helper);
  stack->pop_table(unit);
  EXPECT_EQ(m->extended_type_helpers->count(), 0);
  TSymtable::release(unit);
}

TEST_F(SymdefStack, PoppingAUnitTableTakesOutTheHelpersDeclaredUnderIt) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* implementation = create<tstaticsymtable>("MAIN", 1);
  implementation->table_options.include(sto_has_helper);
  m->interface_symtable->table_options.include(sto_has_helper);
  auto* ours = create<tstackdef>(objectdef);
  ours->attach_to_table(implementation);
  auto* theirs = create<tstackdef>(objectdef);
  theirs->attach_to_table(m->interface_symtable);
  auto* helpers = create<TKZObjectList>(false);
  // Definitions of both tables share one list, filed by hand under an arbitrary key. The pop
  // therefore has to pick its entries by owner and leave the other table's entry in place.
  helpers->append(theirs);
  helpers->append(ours);
  m->extended_type_helpers->add_named(shortstring("KEY"), helpers);

  stack->push_table(m->interface_symtable);
  stack->push_table(implementation);
  stack->pop_table(implementation);
  ASSERT_EQ(helpers->item_count(), 1);
  EXPECT_EQ(helpers->item_at(0), theirs);

  // Only object types can be helpers.
  auto* record = create<tstackdef>(recorddef);
  // The owner has to be the table about to be popped, as the check concerns entries that the pop
  // would take out.
  record->attach_to_table(m->interface_symtable);
  helpers->append(record);
  EXPECT_EQ(internal_error_of([&] { stack->pop_table(m->interface_symtable); }), 2011031501);
  TSymtable::release(implementation);
}

}  // namespace
