// Tests of the symbol search: the walk along the lookup stack, the unit
// symbols of other modules, option searches, the visibility of record and
// object members, and the recording of uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbols/defcmp.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// A record or object with its member table and an optional parent; the
// tests place it themselves, so it does not register on creation.
class tteststructure : public tstoreddef {
  QXC_CLASS(tteststructure, tstoreddef)

  tteststructure(tdeftyp kind, TSymtable* member_table, tdef* parent)
      : tstoreddef(kind, false), members(member_table), parent(parent) {
    // The member table is built before its definition exists; structure() passes it no owner. This
    // back link lets a search that starts from a table reach the structure that declares it.
    members->owning_def = this;
  }
  // The structure holds its member table and gives up that hold here. Tests therefore do not also
  // pass a structure's members to keep(), which would release the table a second time. The parent
  // is only pointed to and is not released.
  ~tteststructure() override { TSymtable::release(members); }

  TSymtable* members;
  tdef* parent;

  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
  // The member table is handed out for gs_record alone, for objects as well as records; a request
  // for another kind of table gets null.
  TSymtable* symtable_of_kind(tgetsymtable kind) override { return kind == gs_record ? members : nullptr; }
  tdef* ancestor_def() override { return parent; }
};

// The structure whose code a search is taken to run in. The hook installed in SetUp reads it on
// each call, so a test moves the point of view by assigning here. SetUp and TearDown both clear
// it, so one test's freed structure is not seen by the next.
tdef* structure_now = nullptr;

class SymtableLookup : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    // The searches record uses, and recording needs a scanner state. With no_scanner it ends in
    // internal error 2017050601, and with evaluating_expression nothing is counted, so
    // reading_source is the state in which the ref_count checks hold.
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    lookup_current_structure = [] { return structure_now; };
    structure_now = nullptr;
    // The stack starts empty and each test pushes what it needs. The table pushed last is searched
    // first, so the order of the push_table calls is part of what a test sets up.
    symtable_stack = create<TSymtablestack>();
  }
  void TearDown() override {
    // The stack goes before the tables it lists, so that it never refers to a table already
    // released by the loop below.
    free_and_nil(symtable_stack);
    for (TSymtable* t : tables_) TSymtable::release(t);
    tables_.clear();
    structure_now = nullptr;
    lookup_scanner_state = nullptr;
    SymtableFixture::TearDown();
  }

  // A current module whose unit map has room for the test's units.
  ttestmodule* module(const char* name, std::int32_t id) {
    ttestmodule* m = new_module(name, id);
    // The map is indexed by module id: the tests use ids 1 and 2, and four places cover indices 0
    // to 3. The tests create the module they search from after the other one; where that order is
    // reversed, current_test_module has to be set back by hand.
    m->unit_map.resize(4);
    return m;
  }

  // Files a table for release in TearDown and returns it with its own type, so a create call can
  // be wrapped in place. It is meant for free-standing tables, not for a module's interface table
  // or a structure's members, which have holders of their own.
  template <class T>
  T* keep(T* table) {
    tables_.push_back(table);
    return table;
  }

  // Makes a bare tstoredsym whatever the kind, so only the name, kind and visibility can be relied
  // on. Where a search reads the fields of a routine or property symbol, the test must create a
  // tprocsym or tpropertysym itself.
  static tsym* add(TSymtable* table, tsymtyp kind, const char* name, tvisibility vis = vis_public) {
    tsym* sym = create<tstoredsym>(kind, shortstring(name));
    sym->visibility = vis;
    table->insert_symbol(sym, false);
    return sym;
  }

  // A class (or record) named in the table, with a member table of its own.
  static tteststructure* structure(TSymtable* home, const char* name, tdeftyp kind = objectdef,
                                   tdef* parent = nullptr) {
    // The class of the member table has to match the kind of definition: tObjectSymtable for
    // objectdef, and a record table for whatever other kind is passed.
    TSymtable* members = kind == objectdef ? static_cast<TSymtable*>(create<tObjectSymtable>(nullptr, name, 0, 1, 8))
                                           : create<trecordsymtable>(name, 0, 1, 8);
    auto* def = create<tteststructure>(kind, members, parent);
    // The constructor does not register the definition, so it is placed in its home table by hand.
    // The type symbol inserted next gives it its name, and tests reach that symbol later through
    // type_sym.
    def->attach_to_table(home);
    home->insert_symbol(create<ttypesym>(shortstring(name), def), false);
    return def;
  }

  // Runs the plain search and checks that its result, symbol and table agree: all set on success,
  // all empty on failure. No flags are passed, so each successful call also counts as a use, which
  // the tests that check ref_count or use_count must allow for.
  static tsym* find(const char* name) {
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    bool ok = lookup_symbol(shortstring(name), sym, table);
    EXPECT_EQ(ok, sym != nullptr);
    EXPECT_EQ(ok, table != nullptr);
    return sym;
  }

 private:
  std::vector<TSymtable*> tables_;
};

TEST_F(SymtableLookup, TheTopmostTableWinsAndTheUseIsCounted) {
  ttestmodule* m = module("MAIN", 1);
  auto* local = keep(create<tstaticsymtable>("MAIN", 1));
  m->implementation_symtable = local;
  // The table now has two holders, the module and the fixture's list. The extra share matches the
  // second release; without it the table would be freed while one of them still refers to it.
  local->share();
  tsym* outer = add(m->interface_symtable, constsym, "X");
  tsym* inner = add(local, constsym, "X");
  symtable_stack->push_table(m->interface_symtable);
  symtable_stack->push_table(local);

  EXPECT_EQ(find("X"), inner);
  // One find has run, so the symbol on top has one use and the hidden one in the interface table
  // has none. The flagged search further down must leave the count at 1.
  EXPECT_EQ(inner->ref_count, 1);
  EXPECT_EQ(outer->ref_count, 0);
  EXPECT_EQ(find("Y"), nullptr);

  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  EXPECT_TRUE(lookup_symbol_with_flags("X", {ssf_no_addsymref}, sym, table));
  EXPECT_EQ(inner->ref_count, 1);
  // Naming the unit goes to its interface table directly, so the result is the outer X although
  // the inner one still hides it on the stack.
  EXPECT_TRUE(lookup_symbol_in_named_unit("MAIN", "X", sym, table));
  EXPECT_EQ(sym, outer);
}

TEST_F(SymtableLookup, SymbolsOfImplementationTablesMarkTheRoutine) {
  ttestmodule* m = module("MAIN", 1);
  auto* local = keep(create<tstaticsymtable>("MAIN", 1));
  add(m->interface_symtable, constsym, "PUBLIC");
  add(local, constsym, "PRIVATE");
  add(local, typesym, "TPRIVATE");
  symtable_stack->push_table(m->interface_symtable);
  symtable_stack->push_table(local);
  // The hook captures nothing, so the counter has to be static. A static keeps its value when the
  // test is repeated in one process, hence the separate reset on the next line.
  static int marks = 0;
  marks = 0;
  note_static_symtable_use = [] { ++marks; };
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  EXPECT_TRUE(lookup_symbol("PUBLIC", sym, table));
  EXPECT_EQ(marks, 0);
  // Marking does not depend on counting uses: ssf_no_addsymref suppresses the latter, yet the mark
  // count goes from 0 to 1. The type search below marks as well and brings it to 2.
  EXPECT_TRUE(lookup_symbol_with_flags("PRIVATE", {ssf_no_addsymref}, sym, table));
  EXPECT_EQ(marks, 1);
  EXPECT_TRUE(lookup_type_symbol("TPRIVATE", sym, table));
  EXPECT_EQ(marks, 2);
}

TEST_F(SymtableLookup, UnitSymbolsAreFoundOnlyThroughTheCurrentModulesTables) {
  ttestmodule* other = module("B", 2);
  add(other->interface_symtable, unitsym, "A");
  add(other->interface_symtable, constsym, "C");
  ttestmodule* m = module("MAIN", 1);
  add(m->interface_symtable, unitsym, "B");
  symtable_stack->push_table(other->interface_symtable);
  symtable_stack->push_table(m->interface_symtable);

  // Both interface tables are on the stack, so A is within reach. It is passed over because it is
  // a unit symbol in B's table, while the constant C from the same table is found.
  EXPECT_EQ(find("A"), nullptr);
  EXPECT_NE(find("B"), nullptr);
  tsym* c = find("C");
  ASSERT_NE(c, nullptr);

  // Each use counts for the unit whose interface holds the symbol; only
  // other units' symbols are listed as foreign.
  EXPECT_EQ(m->unit_map[1].use_count, 1);
  // The count comes from the single find of C; the failed search for A added nothing. The find of
  // B went to index 1, since that unit symbol lies in MAIN's own interface.
  EXPECT_EQ(m->unit_map[2].use_count, 1);
  EXPECT_EQ(find("C"), c);
  EXPECT_EQ(m->unit_map[2].use_count, 2);
  // C has been used twice and is still listed once. B does not appear, because its symbol belongs
  // to the current module.
  ASSERT_EQ(m->foreign_symbols_used->item_count(), 1);
  EXPECT_EQ(m->foreign_symbols_used->item_at(0), c);

  // A routine specialised from a generic of B sees B's units.
  static tprocdef* specialised = nullptr;
  tprocdef* generic = tprocdef::construct(1, false);
  other->interface_symtable->add_definition(generic);
  specialised = tprocdef::construct(1, false);
  m->interface_symtable->add_definition(specialised);
  // The routine is marked as a specialisation and linked to a generic whose table belongs to
  // module B. That link opens B's unit symbols to the search: clearing generic_def further down
  // makes A disappear again.
  specialised->options.include(df_specialization);
  specialised->generic_def = generic;
  lookup_current_routine = [] { return specialised; };
  EXPECT_NE(find("A"), nullptr);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  EXPECT_FALSE(lookup_type_symbol("A", sym, table)) << "not for type names";
  specialised->generic_def = nullptr;
  EXPECT_EQ(find("A"), nullptr);
  lookup_current_routine = nullptr;

  // So does a type specialised from a generic of B while it is parsed.
  static tteststructure* special_type = nullptr;
  tteststructure* generic_type = structure(other->interface_symtable, "TGEN$1");
  special_type = structure(m->interface_symtable, "TGEN$1$CRC0");
  special_type->options.include(df_specialization);
  // The hook reads generic_def afresh on each call, so the three assignments around it give three
  // answers: no generic yet, a generic of B, and a generic of MAIN. Only the second lets A be
  // found.
  lookup_generic_being_specialised = [] { return special_type->generic_def; };
  EXPECT_EQ(find("A"), nullptr) << "not before it names its generic";
  special_type->generic_def = generic_type;
  EXPECT_NE(find("A"), nullptr);
  special_type->generic_def = structure(m->interface_symtable, "TLOCAL$1");
  EXPECT_EQ(find("A"), nullptr) << "not for a generic of the current module";
  lookup_generic_being_specialised = nullptr;

  // Two places leave indices 0 and 1, while C belongs to module 2. The missing place must be
  // reported as an internal error and not indexed past the end of the map.
  m->unit_map.resize(2);
  EXPECT_EQ(internal_error_of([] { find("C"); }), 200501152);
}

TEST_F(SymtableLookup, OptionSearchStopsAtTheFirstObjectTable) {
  ttestmodule* m = module("MAIN", 1);
  tsym* marked = add(m->interface_symtable, constsym, "X");
  marked->options.include(sp_static);
  tteststructure* cls = structure(m->interface_symtable, "TC");
  symtable_stack->push_table(m->interface_symtable);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // With only a unit table on the stack the search reaches the marked symbol. This shows that the
  // failure below comes from the class table pushed on top and not from the option.
  EXPECT_TRUE(lookup_symbol_with_option("X", sp_static, sym, table));

  symtable_stack->push_table(cls->members);
  // The class table has no X, and the option search does not go on to the table below it, where X
  // still carries sp_static. The plain search two lines further on does continue. A failed search
  // also clears the symbol left by the earlier success.
  EXPECT_FALSE(lookup_symbol_with_option("X", sp_static, sym, table));
  EXPECT_EQ(sym, nullptr);
  EXPECT_EQ(find("X"), marked);
}

TEST_F(SymtableLookup, MemberVisibility) {
  // Module 2 declares TBase; the current module declares TDesc (derived from
  // it), TOwn with a record nested in it, and an unrelated TOther.
  ttestmodule* other = module("OTHER", 2);
  tteststructure* base = structure(other->interface_symtable, "TBASE");
  // These two symbols serve the stack searches at the end of the test. The table of cases passes a
  // member table and a visibility straight to is_member_visible and consults no symbol.
  add(base->members, fieldvarsym, "PROT", vis_protected);
  add(base->members, fieldvarsym, "PRIV", vis_private);
  ttestmodule* m = module("MAIN", 1);
  tteststructure* desc = structure(m->interface_symtable, "TDESC", objectdef, base);
  tteststructure* other_class = structure(m->interface_symtable, "TOTHER");
  tteststructure* own = structure(m->interface_symtable, "TOWN");
  add(own->members, fieldvarsym, "SPRIV", vis_strictprivate);
  add(own->members, fieldvarsym, "PRIV", vis_private);
  tteststructure* nested = structure(own->members, "TNESTED", recorddef);

  // A case has two points of view: current is what the hook reports as the structure being
  // compiled, and context is the argument of the call. They are listed separately because the
  // check takes both into account.
  struct visibility_case {
    tteststructure* declared_in;
    tvisibility vis;
    tdef* current;
    tdef* context;
    bool visible;
  } cases[] = {
      {own, vis_private, nullptr, nullptr, true},       // anywhere in the declaring unit
      {own, vis_strictprivate, nullptr, nullptr, false},
      {own, vis_strictprivate, own, own, true},
      {own, vis_strictprivate, nested, nested, true},   // structures nested in the class
      {own, vis_strictprivate, other_class, other_class, false},
      {base, vis_private, desc, desc, false},           // another unit's private member
      {base, vis_protected, desc, desc, true},          // from a descendant's method
      {base, vis_protected, other_class, other_class, false},
      {base, vis_strictprotected, desc, desc, true},
      {base, vis_public, nullptr, nullptr, true},
      {own, vis_hidden, own, own, false},
  };
  for (const visibility_case& c : cases) {
    // The check reads the current structure through the hook and not from its arguments, so this
    // has to be set before each call.
    structure_now = c.current;
    EXPECT_EQ(is_member_visible(c.declared_in->members, c.vis, c.context), c.visible)
        << "visibility " << int(c.vis) << " in " << c.declared_in->type_sym->source_name().str();
  }
  // An interface table belongs to no structure, so there are no members to judge. The check stops
  // with an internal error even for vis_public; the test accepts any nonzero number.
  EXPECT_NE(internal_error_of([&] { is_member_visible(m->interface_symtable, vis_public, nullptr); }), 0);

  // The stack walk applies the same rules to members found through a with
  // table or an object table.
  symtable_stack->push_table(m->interface_symtable);
  structure_now = desc;
  symtable_stack->push_table(desc->members);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  EXPECT_TRUE(lookup_class_member_visible_from(desc, desc, "PROT", {}, sym, table));
  // The table given back is the one that holds the symbol, here the ancestor's, not that of the
  // class where the search began.
  EXPECT_EQ(table, base->members);
  EXPECT_NE(find("PROT"), nullptr);
  // The walk starts in TDESC and climbs to TBASE, whose PRIV is private to module 2. The PRIV of
  // TOWN would be visible from this unit, but its table is not on the stack, so nothing is found.
  EXPECT_EQ(find("PRIV"), nullptr);
}

TEST_F(SymtableLookup, NestingAndDeclarationPlaces) {
  ttestmodule* m = module("MAIN", 1);
  tteststructure* own = structure(m->interface_symtable, "TOWN");
  tteststructure* nested = structure(own->members, "TNESTED", recorddef);
  tsym* field = add(nested->members, fieldvarsym, "F");
  // The inner structure comes first and the enclosing one second; the swapped call on the next
  // line must fail.
  EXPECT_TRUE(is_nested_within(nested, own));
  EXPECT_FALSE(is_nested_within(own, nested));
  // The test climbs through owners: F lies in TNESTED, TNESTED in TOWN, and TOWN in the interface
  // table, so both outer tables count as places of declaration. A structure's own type symbol lies
  // beside its member table and not in it, which makes the last check false.
  EXPECT_TRUE(symbol_declared_within(field, m->interface_symtable));
  EXPECT_TRUE(symbol_declared_within(field, own->members));
  EXPECT_FALSE(symbol_declared_within(own->type_sym, own->members));
}

TEST_F(SymtableLookup, UsesNeedAScannerAndAreNotCountedInCompileTimeExpressions) {
  ttestmodule* m = module("MAIN", 1);
  tsym* x = add(m->interface_symtable, constsym, "X");
  // Replaces the reading_source state of SetUp. In this state a use is accepted but not counted,
  // whereas the missing scanner below is an error.
  lookup_scanner_state = [] { return tlookupscannerstate::evaluating_expression; };
  record_symbol_use(x);
  EXPECT_EQ(x->ref_count, 0);
  lookup_scanner_state = [] { return tlookupscannerstate::no_scanner; };
  EXPECT_EQ(internal_error_of([&] { record_symbol_use(x); }), 2017050601);
}

TEST_F(SymtableLookup, SystemAndUnitTypes) {
  ttestmodule* system = module("SYSTEM", 2);
  // The system searches take the system unit from this global, so it has to name the table before
  // the first of them is called.
  system_unit_symtable = system->interface_symtable;
  tteststructure* textrec = structure(system->interface_symtable, "TEXTREC", recorddef);
  add(system->interface_symtable, constsym, "MAXINT");
  ttestmodule* m = module("MAIN", 1);
  tteststructure* own = structure(m->interface_symtable, "$OWN");
  add(m->interface_symtable, constsym, "C");
  symtable_stack->push_table(system->interface_symtable);
  symtable_stack->push_table(m->interface_symtable);

  EXPECT_EQ(find_system_type_symbol("TEXTREC"), textrec->type_sym);
  // A missing type is a normal answer for the optional search: null and no message. A name that
  // exists but is not a type, such as the constant MAXINT further down, still aborts with a
  // message.
  EXPECT_EQ(find_optional_system_type("FILEREC"), nullptr);
  EXPECT_TRUE(shown_messages.empty());
  // One name is absent and the other belongs to a constant. Both must give the same message with
  // the name filled in.
  for (const char* name : {"FILEREC", "MAXINT"})
    EXPECT_EQ(abort_messages([&] { find_system_type_symbol(name); }),
              std::vector<std::string>{std::string("6047 Cannot find system type \"") + name +
                                       "\". Check if you use the correct run time library."});
  EXPECT_EQ(abort_messages([] { find_optional_system_type("MAXINT"); }).size(), 1u);

  EXPECT_EQ(find_type_in_current_module("$OWN"), own->type_sym);
  EXPECT_EQ(find_type_in_current_module("NONE"), nullptr);
  // A missing name gives null, as the line above shows, but a name taken by something other than a
  // type is an internal error.
  EXPECT_EQ(internal_error_of([] { find_type_in_current_module("C"); }), 2014091207);

  EXPECT_EQ(find_type_in_unit("SYSTEM", "TEXTREC", true), textrec->type_sym);
  // The last argument decides whether a failure is reported. With false, even a constant under the
  // name only gives null; with true, the failed search aborts and names both the type and the
  // unit.
  EXPECT_EQ(find_type_in_unit("SYSTEM", "MAXINT", false), nullptr);
  EXPECT_EQ(abort_messages([] { find_type_in_unit("SYSTEM", "NONE", true); }),
            std::vector<std::string>{
                "6050 Cannot find type \"NONE\" in unit \"SYSTEM\". Check if you use the correct run time library."});
}

TEST_F(SymtableLookup, RuntimeHelperRoutinesOfTheSystemUnit) {
  ttestmodule* system = module("SYSTEM", 2);
  system_unit_symtable = system->interface_symtable;
  auto* helper = create<tprocsym>(shortstring("KZR_COPY"));
  system->interface_symtable->insert_symbol(helper, false);
  // Two overloads are appended to one routine symbol so that the search has a choice. It must
  // return the first in the list, and the listing below must give one message 5088 for each of
  // them.
  tprocdef* first = tprocdef::construct(1, false);
  tprocdef* second = tprocdef::construct(1, false);
  for (tprocdef* def : {first, second}) {
    system->interface_symtable->add_definition(def);
    helper->overloads->append(def);
  }
  // Two names that exist but lead to no routine: a constant, and a routine symbol whose overload
  // list is empty. Each must abort with one message, just as an unknown name does.
  add(system->interface_symtable, constsym, "KZR_MAXINT");
  system->interface_symtable->insert_symbol(create<tprocsym>(shortstring("KZR_NONE")), false);

  EXPECT_EQ(find_runtime_helper_routine("KZR_COPY"), first);
  const std::string unknown = "6046 Unknown compilerproc \"kzr_copy\". Check if you use the correct run time library.";
  EXPECT_EQ(abort_messages([] { find_runtime_helper_routine("kzr_copy"); }), std::vector<std::string>{unknown});
  // The settings are global, so they are copied before the switch is changed and put back
  // afterwards. Otherwise the following searches would still run as if the system unit were being
  // compiled.
  const tsettings saved = current_settings;
  current_settings.module_switches.include(cs_compilesystem);
  EXPECT_EQ(find_runtime_helper_routine("kzr_copy"), first) << "the system unit's own names are upper case";
  current_settings = saved;
  for (const char* name : {"KZR_MAXINT", "KZR_NONE"})
    EXPECT_EQ(abort_messages([&] { find_runtime_helper_routine(name); }).size(), 1u) << name;

  shown_messages.clear();
  list_system_routine_overloads("KZR_COPY");
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{5088, 5088}));
  // A helper this system unit lacks has nothing to list.
  for (const char* name : {"KZR_NONE", "KZR_MISSING"}) {
    shown_messages.clear();
    // An internal_error_of result of 0 means that no internal error was raised. The listing treats
    // a routine without overloads and an absent name alike: no error and no message.
    EXPECT_EQ(internal_error_of([&] { list_system_routine_overloads(name); }), 0) << name;
    EXPECT_TRUE(message_numbers().empty()) << name;
  }
}

TEST_F(SymtableLookup, QualifiedStructureNames) {
  ttestmodule* m = module("MAIN", 1);
  tteststructure* outer = structure(m->interface_symtable, "TOUTER");
  tteststructure* inner = structure(outer->members, "TINNER", recorddef);
  // The names run from the outermost structure inwards with the separator between them. The unit's
  // name is left out, so a structure at unit level gives just its own name, and a unit table gives
  // an empty string.
  EXPECT_EQ(qualified_structure_name(inner->members, "."), shortstring("TOUTER.TINNER"));
  EXPECT_EQ(qualified_structure_name(outer->members, "__"), shortstring("TOUTER"));
  EXPECT_EQ(qualified_structure_name(m->interface_symtable, "."), shortstring());
}

TEST_F(SymtableLookup, TypeSearchSkipsWhatCannotNameATypeAndSearchesAncestors) {
  ttestmodule* m = module("MAIN", 1);
  tteststructure* base = structure(m->interface_symtable, "TBASE");
  tteststructure* nested = structure(base->members, "TNESTED", recorddef);
  tteststructure* desc = structure(m->interface_symtable, "TDESC", objectdef, base);
  tsym* type_t = add(m->interface_symtable, typesym, "T");
  add(desc->members, fieldvarsym, "T");  // a field hides no type
  symtable_stack->push_table(m->interface_symtable);
  symtable_stack->push_table(desc->members);
  structure_now = desc;

  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // The topmost table is that of TDESC, whose T is a field. The type search steps over it and
  // takes the type in the interface table, while the plain search at the end stops at the field.
  EXPECT_TRUE(lookup_type_symbol("T", sym, table));
  EXPECT_EQ(sym, type_t);
  EXPECT_EQ(table, m->interface_symtable);
  EXPECT_TRUE(lookup_type_symbol("TNESTED", sym, table));
  // TNESTED is declared in TBASE, whose table was never pushed. It is reached through the parent
  // of TDESC, so the returned table is the ancestor's.
  EXPECT_EQ(sym, nested->type_sym);
  EXPECT_EQ(table, base->members);
  // The plain search takes the field.
  EXPECT_EQ(find("T")->sym_kind, fieldvarsym);
}

TEST_F(SymtableLookup, WithTablesOfUndefinedTypesAreSkipped) {
  ttestmodule* m = module("MAIN", 1);
  tteststructure* rec = structure(m->interface_symtable, "TREC", recorddef);
  tsym* field = add(rec->members, fieldvarsym, "X");
  add(m->interface_symtable, constsym, "X");
  // The with table is built over the record's own symbol list, so X is the same symbol object in
  // both tables. The with table itself has no other holder and is handed to keep().
  auto* with_table = keep(create<twithsymtable>(rec, rec->members->symbols, nullptr));
  symtable_stack->push_table(m->interface_symtable);
  symtable_stack->push_table(with_table);
  EXPECT_EQ(find("X"), field);
  // Changing only the kind makes the same table invisible to the search, and the constant below it
  // answers instead. The kind is restored afterwards so that the definition is taken down as the
  // record it was built as.
  rec->def_kind = undefineddef;
  EXPECT_EQ(find("X")->sym_kind, constsym);
  rec->def_kind = recorddef;
}

TEST_F(SymtableLookup, TypesOfTheSameNameAreToldApartByTheirUnits) {
  ttestmodule* other = module("Other", 2);
  tteststructure* theirs = structure(other->interface_symtable, "TPoint");
  ttestmodule* m = module("Main", 1);
  tteststructure* ours = structure(m->interface_symtable, "TPoint");
  tteststructure* line = structure(m->interface_symtable, "TLine");

  // The unit's name is added only when the second type bears the same name. Neither a missing
  // second type nor one called TLine calls for it, but the other unit's TPoint gives Main.TPoint.
  EXPECT_EQ(type_name_for_message(ours, nullptr), shortstring("TPoint"));
  EXPECT_EQ(type_name_for_message(ours, line), shortstring("TPoint"));
  EXPECT_EQ(type_name_for_message(ours, theirs), shortstring("Main.TPoint"));

  // The first argument is the type that was found and the second the one expected; the text checks
  // that they are not swapped. When one side is the error definition, as further down, no message
  // is given.
  report_incompatible_types(theirs, ours);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].text, "Incompatible types: got \"Other.TPoint\" expected \"Main.TPoint\"");
  shown_messages.clear();
  report_incompatible_types(error_definition, ours);
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(SymtableLookup, OperatorNamesByToken) {
  EXPECT_EQ(overloaded_operator_names[0], sstring<16>("error"));
  EXPECT_EQ(overloaded_operator_names[assignment_operator_token], sstring<16>("assign"));
  EXPECT_EQ(overloaded_operator_names[explicit_operator_token], sstring<16>("explicit"));
  EXPECT_EQ(overloaded_operator_names[enumerator_operator_token], sstring<16>("enumerator"));
  EXPECT_EQ(overloaded_operator_names[operator_token_count - 1], sstring<16>("dec"));
  // The names stand in the order of the management operators, starting with the entry for none,
  // which maps to the error name. A new operator needs its name added here, or the loop, which
  // runs to tmanagementoperator_count, would read past the array.
  const sstring<16> managed[] = {"error", "initialize", "finalize", "addref", "copy"};
  for (std::size_t op = 0; op < tmanagementoperator_count; ++op)
    EXPECT_EQ(overloaded_operator_names[management_operator_tokens[op]], managed[op]) << op;
}

TEST_F(SymtableLookup, HelperKeysNameTheTypeByItsPlace) {
  ttestmodule* m = module("MAIN", 1);
  tteststructure* outer = structure(m->interface_symtable, "TOuter", recorddef);
  tteststructure* inner = structure(outer->members, "TInner", recorddef);
  // This stands for a plain ordinal type. It gets an empty record table only because the test
  // class sets the owner of its member table and releases it without checking for null.
  auto* count = create<tteststructure>(orddef, create<trecordsymtable>("", 0, 1, 8), nullptr);
  count->attach_to_table(m->interface_symtable);
  m->interface_symtable->insert_symbol(create<ttypesym>(shortstring("TCount"), count), false);
  // Records by their member tables, so that nested ones stay apart; other
  // types by their name in the table that declares them.
  EXPECT_EQ(helper_list_key(outer), shortstring("MAIN$_$TOUTER_$_"));
  // The key lists the enclosing records from the outside in, each closed by the same mark and all
  // in upper case: TOuter gives TOUTER_$_ and TInner adds TINNER_$_. The ordinal below takes the
  // other form, with the table's name and then its own.
  EXPECT_EQ(helper_list_key(inner), shortstring("MAIN$_$TOUTER_$_TINNER_$_"));
  EXPECT_EQ(helper_list_key(count), shortstring("MAIN_$$_TCOUNT"));
  EXPECT_EQ(internal_error_of([] { helper_list_key(nullptr); }), 2013020501);
}

TEST_F(SymtableLookup, ManagementOperatorsOfARecord) {
  ttestmodule* m = module("MAIN", 1);
  tteststructure* rec = structure(m->interface_symtable, "TRec", recorddef);
  auto* init = create<tprocsym>(shortstring("$initialize"));
  rec->members->insert_symbol(init, false);
  // Both routines live on the stack and are placed in no table, so the overload list merely
  // borrows pointers to them. They must not be owned by it, as they are gone before the fixture
  // takes the record down.
  tprocdef plain(1, false);
  tprocdef op(1, false);
  op.routine_kind = potype_operator;
  init->overloads->append(&plain);
  // The plain routine stands first in the list, so the check below also shows that an overload
  // counts only when its routine_kind is potype_operator.
  init->overloads->append(&op);
  EXPECT_EQ(find_management_operator(mop_initialize, rec), &op);
  EXPECT_EQ(find_management_operator(mop_finalize, rec), nullptr);
  add(rec->members, constsym, "$copy");
  // A symbol that is present but is no routine differs from an absent one: $finalize gives null,
  // while the constant $copy is an internal error. So are asking for mop_none and asking about a
  // class instead of a record.
  EXPECT_EQ(internal_error_of([&] { find_management_operator(mop_copy, rec); }), 201602282);
  EXPECT_EQ(internal_error_of([&] { find_management_operator(mop_none, rec); }), 201602280);
  tteststructure* cls = structure(m->interface_symtable, "TCls");
  EXPECT_EQ(internal_error_of([&] { find_management_operator(mop_initialize, cls); }), 201602281);
}

}  // namespace

namespace {

// The searches that need real object types: helpers, message handlers,
// default properties and formally declared classes.
class ObjectLookup : public SymtableLookup {
 protected:
  // Does the same as structure(), but with a real tobjectdef, which brings its own member_table.
  // An object kind and a parent can be given; the definition is again attached by hand because it
  // is constructed unregistered.
  static tobjectdef* object_in(TSymtable* home, const char* name, tobjecttyp kind = odt_class,
                               tobjectdef* parent = nullptr) {
    tobjectdef* def = tobjectdef::construct(kind, name, parent, false);
    def->attach_to_table(home);
    home->insert_symbol(create<ttypesym>(shortstring(name), def), false);
    return def;
  }

  // A method of the class that answers the message number, or the message
  // string when one is given.
  static tprocdef* handler(tobjectdef* cls, const char* name, std::int32_t number, const char* message = nullptr) {
    // The routine goes into the class's table of definitions but not into its symbol's overload
    // list, unlike in method() below. Only the link from routine to symbol is set, and the message
    // searches return that symbol.
    auto* sym = create<tprocsym>(shortstring(name));
    cls->member_table->insert_symbol(sym, false);
    tprocdef* routine = tprocdef::construct(1, false);
    cls->member_table->add_definition(routine);
    routine->routine_symbol = sym;
    // The string wins when one is given, and the number is then ignored. Exactly one of po_msgstr
    // and po_msgint is set, which keeps the string handler DOIT from answering message 0.
    if (message != nullptr) {
      routine->routine_options.include(po_msgstr);
      routine->message_string = pshortstring(message);
    } else {
      routine->routine_options.include(po_msgint);
      routine->message_number = number;
    }
    return routine;
  }
};

// Helpers registered in the module for the types they extend.
class HelperLookup : public ObjectLookup {
 protected:
  // Only declares the helper and the type it extends. It takes no part in searches of that type
  // until it is registered, so tests control when, and in which order, helpers come into force.
  // The parent is another helper, not the extended type.
  static tobjectdef* helper_in(TSymtable* home, const char* name, tdef* extended, tobjectdef* parent = nullptr) {
    tobjectdef* helper = object_in(home, name, odt_helper, parent);
    helper->extended_def = extended;
    return helper;
  }

  // A routine of the structure, as an overload of its routine symbol.
  static tprocdef* method(tobjectdef* owner, const char* name, tvisibility vis = vis_public) {
    // A second call with the same name finds the existing symbol and adds an overload to it. The
    // cast assumes that the name belongs to a routine, so a name already used for a field must not
    // be passed here.
    auto* sym = static_cast<tprocsym*>(owner->member_table->find_plain(shortstring(name)));
    if (sym == nullptr) {
      sym = create<tprocsym>(shortstring(name));
      owner->member_table->insert_symbol(sym, false);
    }
    tprocdef* routine = tprocdef::construct(1, false);
    owner->member_table->add_definition(routine);
    routine->routine_symbol = sym;
    // The visibility is set on the routine and the symbol keeps its own, so overloads of one name
    // can differ in visibility.
    routine->visibility = vis;
    sym->overloads->append(routine);
    return routine;
  }

  // Returns just the symbol, or null when nothing visible is found. Helpers are searched by
  // default; a test that wants the type and its ancestors alone passes empty flags.
  static tsym* member(tdef* cls, tdef* context, const char* name, tsymbol_search_flags flags = {ssf_search_helper}) {
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    lookup_class_member_visible_from(cls, context, shortstring(name), flags, sym, table);
    return sym;
  }
};

TEST_F(HelperLookup, AHelpersMembersAreFoundOnTheTypeItExtends) {
  ttestmodule* m = module("MAIN", 1);
  tobjectdef* base = object_in(m->interface_symtable, "TBASE");
  method(base, "FREE");
  tobjectdef* cls = object_in(m->interface_symtable, "TTHING", odt_class, base);
  // COUNT is declared in both the class and its helper. This lets the cases below tell from the
  // returned symbol which of the two was searched first.
  tsym* own_count = create<tstoredsym>(fieldvarsym, shortstring("COUNT"));
  cls->member_table->insert_symbol(own_count, false);
  tobjectdef* helper = helper_in(m->interface_symtable, "TTHINGHELPER", cls);
  tprocdef* describe = method(helper, "DESCRIBE");
  tsym* helper_count = create<tstoredsym>(fieldvarsym, shortstring("COUNT"));
  helper->member_table->insert_symbol(helper_count, false);
  tobjectdef* desc = object_in(m->interface_symtable, "TDESC", odt_class, cls);

  // Nothing is active until the helper is registered.
  EXPECT_EQ(member(cls, cls, "DESCRIBE"), nullptr);
  register_extended_type_helper(helper);
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{5087});

  tobjectdef* active = nullptr;
  EXPECT_TRUE(find_active_helper_for_type(cls, cls, active));
  EXPECT_EQ(active, helper);
  // A helper applies to its extended type and to descendants of that type, not upwards. TDESC
  // finds DESCRIBE through it, while TBASE gets nothing.
  EXPECT_FALSE(find_active_helper_for_type(base, base, active)) << "a helper of a descendant does not apply";

  struct member_case {
    tdef* searched;
    const char* name;
    tsymbol_search_flags flags;
    tsym* expected;
  } cases[] = {
      {cls, "DESCRIBE", {ssf_search_helper}, describe->routine_symbol},
      {desc, "DESCRIBE", {ssf_search_helper}, describe->routine_symbol},  // through the ancestor's helper
      {cls, "COUNT", {ssf_search_helper}, helper_count},                  // the helper comes first
      {cls, "COUNT", {}, own_count},                                      // unless helpers are not searched
      {cls, "DESCRIBE", {}, nullptr},
      {cls, "FREE", {ssf_search_helper}, static_cast<tsym*>(base->member_table->find_plain("FREE"))},
  };
  for (const member_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(member(c.searched, c.searched, c.name, c.flags), c.expected);
  }
  EXPECT_EQ(lookup_structure_member(cls, "DESCRIBE"), describe->routine_symbol);
  EXPECT_EQ(lookup_structure_member(base, "DESCRIBE"), nullptr);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // The search for own members still includes the type's helper, so the table returned is the
  // helper's. It stops short of ancestors: FREE, declared in TBASE, is not found.
  EXPECT_TRUE(lookup_own_member(cls, "DESCRIBE", sym, table));
  EXPECT_EQ(table, helper->member_table);
  EXPECT_FALSE(lookup_own_member(desc, "FREE", sym, table)) << "no ancestors";

  // A method of the class whose body is compiled sees its helper through
  // the stack.
  symtable_stack->push_table(cls->member_table);
  EXPECT_EQ(find("DESCRIBE"), describe->routine_symbol);
  symtable_stack->pop_table(cls->member_table);
}

TEST_F(HelperLookup, TheLatestHelperInScopeWins) {
  ttestmodule* m = module("MAIN", 1);
  tobjectdef* cls = object_in(m->interface_symtable, "TTHING");
  tobjectdef* first = helper_in(m->interface_symtable, "TFIRST", cls);
  tprocdef* first_run = method(first, "RUN");
  tprocdef* first_stop = method(first, "STOP");
  // The second helper names the first as its parent. That link, and not the earlier registration,
  // is why STOP remains available once the second is in force.
  tobjectdef* second = helper_in(m->interface_symtable, "TSECOND", cls, first);
  tprocdef* second_run = method(second, "RUN");
  register_extended_type_helper(first);
  register_extended_type_helper(second);

  EXPECT_EQ(member(cls, cls, "RUN"), second_run->routine_symbol);
  // The parent helper's members come with the one in force; the other
  // helper registered for the type does not count.
  EXPECT_EQ(member(cls, cls, "STOP"), first_stop->routine_symbol);
  tobjectdef* third = helper_in(m->interface_symtable, "TTHIRD", cls);
  register_extended_type_helper(third);
  // The third helper has no parent and no methods, so both names vanish although the first two
  // helpers are still registered. Only the latest one and its parents are searched.
  EXPECT_EQ(member(cls, cls, "STOP"), nullptr);
  EXPECT_EQ(member(cls, cls, "RUN"), nullptr);

  // A helper nested in a class of another unit, out of sight from here,
  // leaves the earlier one in force.
  ttestmodule* other = module("OTHER", 2);
  tobjectdef* outer = object_in(other->interface_symtable, "TOUTER");
  tobjectdef* hidden = helper_in(outer->member_table, "THIDDEN", cls);
  static_cast<tsym*>(outer->member_table->find_plain("THIDDEN"))->visibility = vis_private;
  method(hidden, "RUN");
  // Creating OTHER made it the current module. MAIN has to be restored so that the helper is
  // registered there and its visibility is judged from there.
  current_test_module = m;
  register_extended_type_helper(hidden);
  tobjectdef* active = nullptr;
  EXPECT_TRUE(find_active_helper_for_type(cls, cls, active));
  // The hidden helper was registered last, but its type symbol is private to the other unit. The
  // search passes over it and takes the next latest, which is the third.
  EXPECT_EQ(active, third);
  (void)first_run;
}

TEST_F(HelperLookup, ARoutineCountsWhenTheContextSeesOneOfItsOverloads) {
  ttestmodule* other = module("OTHER", 2);
  tobjectdef* cls = object_in(other->interface_symtable, "TTHING");
  tobjectdef* parent = helper_in(other->interface_symtable, "TPARENT", cls);
  tprocdef* open_make = method(parent, "MAKE");
  tobjectdef* helper = helper_in(other->interface_symtable, "THELPER", cls, parent);
  tprocdef* private_make = method(helper, "MAKE", vis_strictprivate);
  // An overload of the name from elsewhere answers with its own symbol.
  auto* foreign = keep(create<tstaticsymtable>("ELSE", 2));
  tobjectdef* elsewhere = object_in(foreign, "TELSEWHERE");
  tprocdef* far_make = method(elsewhere, "MAKE");
  ttestmodule* m = module("MAIN", 1);
  register_extended_type_helper(helper);
  tobjectdef* user = object_in(m->interface_symtable, "TUSER", odt_class, cls);

  // From another unit the strict-private overload is passed over and the
  // parent helper answers.
  EXPECT_EQ(member(user, user, "MAKE"), open_make->routine_symbol);
  // From the helper's own methods it is taken.
  structure_now = helper;
  EXPECT_EQ(member(cls, helper, "MAKE"), private_make->routine_symbol);
  structure_now = nullptr;
  // The foreign overload is put first so that it is the one examined first. Its own symbol and
  // table are returned instead of those of the list it was found in, which the next three checks
  // confirm.
  private_make->routine_symbol->overloads->insert_at(0, far_make);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  EXPECT_TRUE(lookup_in_active_helpers(cls, user, "MAKE", sym, table));
  EXPECT_EQ(sym, far_make->routine_symbol);
  EXPECT_EQ(table, elsewhere->member_table);

  // Symbols of kinds a helper cannot hold are an internal error.
  helper->member_table->insert_symbol(create<tstoredsym>(labelsym, shortstring("L")), false);
  EXPECT_EQ(internal_error_of([&] { member(cls, cls, "L"); }), 2014041101);
}

TEST_F(HelperLookup, HelperMembersIncludeTheExtendedTypeAndItsAncestors) {
  ttestmodule* m = module("MAIN", 1);
  tobjectdef* base = object_in(m->interface_symtable, "TBASE");
  tobjectdef* base_helper = helper_in(m->interface_symtable, "TBASEHELPER", base);
  tprocdef* base_extra = method(base_helper, "EXTRA");
  tprocdef* base_free = method(base, "FREE");
  tobjectdef* cls = object_in(m->interface_symtable, "TTHING", odt_class, base);
  tprocdef* own_run = method(cls, "RUN");
  tobjectdef* parent = helper_in(m->interface_symtable, "TPARENT", cls);
  tprocdef* parent_stop = method(parent, "STOP");
  tobjectdef* helper = helper_in(m->interface_symtable, "THELPER", cls, parent);
  tprocdef* helper_run = method(helper, "RUN");
  // Only the ancestor's helper is registered. THELPER need not be, because the search below is
  // started from it directly and not by way of the type it extends.
  register_extended_type_helper(base_helper);

  struct helper_case {
    const char* name;
    tsymbol_search_flags flags;
    tprocdef* expected;
  } cases[] = {
      {"RUN", {}, helper_run},
      {"RUN", {ssf_has_inherited}, own_run},  // inherited: the helper does not search itself
      {"STOP", {}, parent_stop},
      {"FREE", {}, base_free},
      {"EXTRA", {}, base_extra},              // the ancestors' helpers are searched
      {"NONE", {}, nullptr},
  };
  structure_now = helper;
  for (const helper_case& c : cases) {
    SCOPED_TRACE(c.name);
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    // The search goes from the helper to its parent helper, the extended class and that class's
    // ancestors with their helpers. STOP comes from TPARENT, FREE from TBASE and EXTRA from the
    // helper of TBASE; an unknown name clears the symbol.
    EXPECT_EQ(lookup_helper_member(helper, helper, shortstring(c.name), c.flags, sym, table), c.expected != nullptr);
    EXPECT_EQ(sym, c.expected == nullptr ? nullptr : c.expected->routine_symbol);
  }
  // Searching the helper type itself is the helper member search.
  EXPECT_EQ(member(helper, helper, "STOP", {}), parent_stop->routine_symbol);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // The first argument must be a helper. An ordinary class is an internal error and not an empty
  // result, even though it has a method of the name.
  EXPECT_EQ(internal_error_of([&] { lookup_helper_member(cls, cls, "RUN", {}, sym, table); }), 2011030101);
}

TEST_F(HelperLookup, HelpersLeaveScopeWithTheirUnit) {
  ttestmodule* lib = module("LIB", 2);
  tobjectdef* cls = object_in(lib->interface_symtable, "TTHING");
  tobjectdef* helper = helper_in(lib->interface_symtable, "TTHINGHELPER", cls);
  tprocdef* describe = method(helper, "DESCRIBE");
  auto* items = create<tpropertysym>(shortstring("ITEMS"));
  items->property_options.include(ppo_defaultproperty);
  helper->member_table->insert_symbol(items, false);
  lib->interface_symtable->table_options.include(sto_has_helper);  // as declaring the helper there does

  ttestmodule* m = module("MAIN", 1);
  // This kind of stack files a unit's helpers when its table is pushed and removes them when it is
  // popped, so register_extended_type_helper is not called here. The fixture's stack waits in the
  // local variable and is swapped back before the end, so that TearDown frees the right one.
  TSymtablestack* stack = create<tdefawaresymtablestack>();
  std::swap(stack, symtable_stack);
  symtable_stack->push_table(lib->interface_symtable);
  EXPECT_EQ(member(cls, cls, "DESCRIBE"), describe->routine_symbol);
  EXPECT_EQ(find_default_property(cls), items);
  symtable_stack->pop_table(lib->interface_symtable);
  EXPECT_EQ(member(cls, cls, "DESCRIBE"), nullptr);
  EXPECT_EQ(find_default_property(cls), nullptr);
  // Popping the unit removes the whole entry for the extended type, not just the helper inside it,
  // so the count is back to zero.
  EXPECT_EQ(m->extended_type_helpers->count(), 0);
  std::swap(stack, symtable_stack);
  free_object(stack);
}

TEST_F(HelperLookup, TypesWithoutAHelperKey) {
  ttestmodule* m = module("MAIN", 1);
  tobjectdef* cls = object_in(m->interface_symtable, "TTHING");
  register_extended_type_helper(helper_in(m->interface_symtable, "TTHINGHELPER", cls));
  tobjectdef* active = nullptr;
  // The definition is attached to a table but gets no type symbol. There is then no name from
  // which to form a helper key, and the search must answer false instead of failing.
  tobjectdef* anonymous = tobjectdef::construct(odt_class, "TANON", nullptr, false);
  anonymous->attach_to_table(m->interface_symtable);
  EXPECT_FALSE(find_active_helper_for_type(anonymous, cls, active)) << "a type without a type symbol";
  // A constraint type asks for the helpers of what it derives from.
  tobjectdef* constraint = tobjectdef::construct(odt_class, "T", cls, false);
  constraint->attach_to_table(m->interface_symtable);
  // This type has no type symbol either, yet the option sends the search to its parent TTHING,
  // whose helper is found.
  constraint->options.include(df_genconstraint);
  EXPECT_TRUE(find_active_helper_for_type(constraint, cls, active));
  EXPECT_EQ(active->extended_def, cls);
  // A helper of the error type is not filed.
  const std::int32_t filed = m->extended_type_helpers->count();
  register_extended_type_helper(helper_in(m->interface_symtable, "TBROKEN", error_definition));
  EXPECT_EQ(m->extended_type_helpers->count(), filed);
}

TEST_F(HelperLookup, CategoryMethodsOfTheNearestExtendedClass) {
  ttestmodule* m = module("MAIN", 1);
  tobjectdef* root = object_in(m->interface_symtable, "NSOBJECT", odt_objcclass);
  tobjectdef* view = object_in(m->interface_symtable, "NSVIEW", odt_objcclass, root);
  tobjectdef* button = object_in(m->interface_symtable, "NSBUTTON", odt_objcclass, view);
  auto* selectors = create<tprocsym>(shortstring("CH$DRAW"));
  m->interface_symtable->insert_symbol(selectors, false);
  // Declares a category with a DRAW method and enters the routine in two overload lists: that of
  // the category's own symbol and that of the shared CH$DRAW symbol. The routine keeps the
  // category's symbol, and that is the one the searches return.
  auto category = [&](const char* name, tobjectdef* extended) {
    tobjectdef* cat = object_in(m->interface_symtable, name, odt_objccategory);
    cat->extended_def = extended;
    tprocdef* routine = method(cat, "DRAW");
    selectors->overloads->append(routine);
    return routine;
  };
  tprocdef* of_root = category("ROOTDRAWING", root);
  tprocdef* of_view = category("VIEWDRAWING", view);
  tobjectdef* unrelated = object_in(m->interface_symtable, "NSSTRING", odt_objcclass, root);
  category("STRINGDRAWING", unrelated);
  symtable_stack->push_table(m->interface_symtable);

  struct category_case {
    tobjectdef* cls;
    tprocdef* expected;
  } cases[] = {{button, of_view}, {view, of_view}, {root, of_root}};
  // The search weighs the overloads of CH$DRAW by the class their category extends and takes the
  // nearest. TBUTTON-like cases are covered by NSBUTTON, which has no category and gets the one of
  // NSVIEW, though the one of NSOBJECT comes first in the list.
  for (const category_case& c : cases) {
    SCOPED_TRACE(c.cls->record_name.view());
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    EXPECT_TRUE(lookup_objc_category_method(c.cls, "DRAW", sym, table));
    EXPECT_EQ(sym, c.expected->routine_symbol);
    EXPECT_EQ(table, c.expected->owner);
  }
  // The member search of an Objective-C class ends in its categories.
  EXPECT_EQ(member(button, button, "DRAW", {}), of_view->routine_symbol);
  EXPECT_EQ(lookup_structure_member(button, "DRAW"), of_view->routine_symbol);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  EXPECT_TRUE(lookup_any_objc_category_method("DRAW", sym, table));
  // With no class given nothing can be nearer, so the first routine in the list is taken:
  // ROOTDRAWING was added first.
  EXPECT_EQ(sym, of_root->routine_symbol);
  EXPECT_FALSE(lookup_any_objc_category_method("ERASE", sym, table));

  // Only routines of unit-level tables may carry category names.
  auto* wrong = keep(create<tstaticsymtable>("WRONG", 1));
  wrong->insert_symbol(create<tstoredsym>(constsym, shortstring("CH$DRAW")), false);
  symtable_stack->push_table(wrong);
  // The table with the constant is on top of the stack, so both searches meet it before the real
  // CH$DRAW. A symbol of the wrong kind under such a name is an internal error and is not skipped.
  EXPECT_EQ(internal_error_of([&] { lookup_objc_category_method(view, "DRAW", sym, table); }), 2009111505);
  EXPECT_EQ(internal_error_of([&] { lookup_any_objc_category_method("DRAW", sym, table); }), 2009112005);
  symtable_stack->pop_table(wrong);
  symtable_stack->pop_table(m->interface_symtable);
}

TEST_F(HelperLookup, ARoutineIsAsVisibleAsItsMostVisibleOwnOverload) {
  ttestmodule* other = module("OTHER", 2);
  tobjectdef* cls = object_in(other->interface_symtable, "TTHING");
  tprocdef* hidden = method(cls, "RUN", vis_strictprivate);
  tsym* run = hidden->routine_symbol;
  run->visibility = vis_public;  // the symbol's own visibility does not count
  module("MAIN", 1);
  EXPECT_FALSE(is_symbol_visible_from(run, nullptr));
  tprocdef* open = method(cls, "RUN");
  // The list now holds one strict-private and one public overload, and one visible overload is
  // enough. The definition checks below judge each routine by itself and so still differ.
  EXPECT_TRUE(is_symbol_visible_from(run, nullptr));
  EXPECT_TRUE(is_definition_visible_from(open, nullptr));
  EXPECT_FALSE(is_definition_visible_from(hidden, nullptr));
  // Overloads declared elsewhere leave the decision to those declared here.
  open->visibility = vis_strictprivate;
  tobjectdef* elsewhere = object_in(other->interface_symtable, "TELSEWHERE");
  // The class's two overloads are now both strict private, and the only public one belongs to
  // TELSEWHERE. It must not make RUN visible.
  static_cast<tprocsym*>(run)->overloads->append(method(elsewhere, "RUN"));
  EXPECT_FALSE(is_symbol_visible_from(run, nullptr));
}

TEST_F(HelperLookup, ASpecialisationSeesThePrivateMembersOfItsGenericsModule) {
  ttestmodule* lib = module("LIB", 2);
  tobjectdef* cls = object_in(lib->interface_symtable, "TTHING");
  tobjectdef* generic = object_in(lib->interface_symtable, "TLIST$1");
  generic->options.include(df_generic);
  ttestmodule* m = module("MAIN", 1);
  tobjectdef* specialised = object_in(m->interface_symtable, "TLIST$1$CRC1");
  specialised->options.include(df_specialization);
  specialised->generic_def = generic;
  tobjectdef* plain = object_in(m->interface_symtable, "TPLAIN");
  struct final_case {
    tdef* current;
    bool visible;
  } cases[] = {{specialised, true}, {plain, false}, {nullptr, false}};
  for (const final_case& c : cases) {
    structure_now = c.current;
    // TTHING and the generic both belong to LIB, so code specialised from that generic sees LIB's
    // private and protected members although it is compiled in MAIN. The plain class and code
    // outside any structure do not.
    EXPECT_EQ(is_member_visible(cls->member_table, vis_private, nullptr), c.visible);
    EXPECT_EQ(is_member_visible(cls->member_table, vis_protected, nullptr), c.visible);
  }
  (void)m;
}

TEST_F(HelperLookup, OuterGenericsAndSpecialisations) {
  ttestmodule* m = module("MAIN", 1);
  tobjectdef* outer = object_in(m->interface_symtable, "TLIST$1");
  outer->options.include(df_generic);
  // The nesting is TLIST$1, then TNODE, then TITEM. The specialisation further down has a TNODE of
  // its own, so the searches must go by the chain of owners and not by the name.
  tobjectdef* middle = object_in(outer->member_table, "TNODE");
  middle->options.include(df_generic);
  tobjectdef* inner = object_in(middle->member_table, "TITEM");
  tobjectdef* lone = object_in(m->interface_symtable, "TLONE");
  tobjectdef* specialised = object_in(m->interface_symtable, "TLIST$1$CRC1");
  specialised->generic_def = outer;
  tobjectdef* nested = object_in(specialised->member_table, "TNODE");

  // Two definitions share an origin when one generic encloses both or they are the same
  // definition. The last check covers the second case with a class that is not generic at all.
  EXPECT_TRUE(share_generic_origin(inner, middle));
  EXPECT_TRUE(share_generic_origin(inner, outer));
  EXPECT_FALSE(share_generic_origin(inner, lone));
  EXPECT_TRUE(share_generic_origin(lone, lone));

  tsym* name = add(m->interface_symtable, constsym, "TList");
  EXPECT_EQ(find_outer_generic_by_name(name, inner), outer) << "the name up to the first $";
  // The type symbol is called TLIST$1, but only the part before the $ is compared, and TLIST does
  // not equal it. TNODE has no $, so there the whole name matches.
  EXPECT_EQ(find_outer_generic_by_name(outer->type_sym, inner), nullptr) << "the whole name is no generic name";
  EXPECT_EQ(find_outer_generic_by_name(middle->type_sym, inner), middle);
  EXPECT_EQ(find_outer_generic_by_name(name, lone), nullptr);

  tdef* found = nullptr;
  EXPECT_TRUE(find_outer_specialization_of(nested, outer, found));
  EXPECT_EQ(found, specialised);
  // The generic's own nested types lie in no specialisation, so the search fails and clears what
  // the call before it had found.
  EXPECT_FALSE(find_outer_specialization_of(inner, outer, found));
  EXPECT_EQ(found, nullptr);
  // An ordinal type is neither a record nor an object and so can enclose nothing. Both searches
  // take that as an internal error.
  tdef* number = create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(1), false);
  number->attach_to_table(m->interface_symtable);
  EXPECT_EQ(internal_error_of([&] { find_outer_generic_by_name(name, number); }), 2012051501);
  EXPECT_EQ(internal_error_of([&] { find_outer_specialization_of(number, outer, found); }), 2012051601);
}

TEST_F(ObjectLookup, HelpersSeeTheProtectedMembersOfWhatTheyExtend) {
  ttestmodule* other = module("OTHER", 2);
  tobjectdef* base = object_in(other->interface_symtable, "TBASE");
  base->member_table->insert_symbol(create<tstoredsym>(fieldvarsym, shortstring("PROT")), false);
  static_cast<tsym*>(base->member_table->find_plain("PROT"))->visibility = vis_protected;
  ttestmodule* m = module("MAIN", 1);
  tobjectdef* desc = object_in(m->interface_symtable, "TDESC", odt_class, base);
  tobjectdef* helper = object_in(m->interface_symtable, "THELPER", odt_helper);
  helper->extended_def = desc;
  tobjectdef* stranger = object_in(m->interface_symtable, "TSTRANGER", odt_helper);
  // The second helper extends a class unrelated to TBASE. It shows that access comes from the
  // extended type and not merely from being a helper.
  stranger->extended_def = object_in(m->interface_symtable, "TUNRELATED");

  struct helper_case {
    tvisibility vis;
    tdef* current;
    tdef* context;
    bool visible;
  } cases[] = {
      {vis_protected, nullptr, helper, true},
      {vis_protected, helper, helper, true},
      {vis_strictprotected, helper, nullptr, true},   // the helper's own method
      {vis_strictprotected, nullptr, helper, true},
      {vis_protected, stranger, stranger, false},
      {vis_strictprotected, stranger, stranger, false},
      {vis_private, helper, helper, false},            // another unit's private member stays hidden
  };
  for (const helper_case& c : cases) {
    // The trace is the position of the case in the array, counted from 0, since the cases have no
    // names.
    SCOPED_TRACE(std::to_string(&c - cases));
    structure_now = c.current;
    EXPECT_EQ(is_member_visible(base->member_table, c.vis, c.context), c.visible);
  }

  // A helper may look up the members of the class it extends.
  structure_now = helper;
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // TBASE is no ancestor of the helper itself. The call is accepted because TBASE is an ancestor
  // of TDESC, which the helper extends; the stranger below has no such link and gets an internal
  // error.
  EXPECT_TRUE(lookup_class_member_visible_from(base, helper, "PROT", {}, sym, table));
  EXPECT_EQ(table, base->member_table);
  EXPECT_EQ(internal_error_of([&] { lookup_class_member_visible_from(base, stranger, "PROT", {}, sym, table); }),
            200811161);
}

TEST_F(ObjectLookup, MessageHandlersAndDefaultPropertiesComeFromTheNearestAncestor) {
  ttestmodule* m = module("MAIN", 1);
  tobjectdef* base = object_in(m->interface_symtable, "TBASE");
  tprocdef* by_number = handler(base, "WMPAINT", 15);
  tprocdef* by_name = handler(base, "DOIT", 0, "doit");
  tobjectdef* desc = object_in(m->interface_symtable, "TDESC", odt_class, base);
  tprocdef* own = handler(desc, "WMSIZE", 5);

  tprocdef* routine = nullptr;
  tprocsym* routine_symbol = nullptr;
  TSymtable* table = nullptr;
  EXPECT_TRUE(lookup_message_handler_by_number(desc, 15, routine, routine_symbol, table));
  EXPECT_EQ(routine, by_number);
  EXPECT_EQ(routine_symbol, by_number->routine_symbol);
  EXPECT_EQ(table, base->member_table);
  // Finding a handler counts as a use of its routine symbol, as with the other searches.
  EXPECT_EQ(routine_symbol->ref_count, 1);
  EXPECT_TRUE(lookup_message_handler_by_number(desc, 5, routine, routine_symbol, table));
  EXPECT_EQ(routine, own);
  // Message 5 is handled in TDESC only. The search climbs to ancestors and never looks into
  // descendants, and on failure it clears the results of the previous call.
  EXPECT_FALSE(lookup_message_handler_by_number(base, 5, routine, routine_symbol, table));
  EXPECT_EQ(routine, nullptr);
  EXPECT_EQ(table, nullptr);
  EXPECT_FALSE(lookup_message_handler_by_number(desc, 0, routine, routine_symbol, table))
      << "a string handler answers no number";
  EXPECT_TRUE(lookup_message_handler_by_name(desc, "doit", routine, routine_symbol, table));
  EXPECT_EQ(routine, by_name);
  EXPECT_FALSE(lookup_message_handler_by_name(desc, "DOIT", routine, routine_symbol, table))
      << "message strings are compared as written";

  EXPECT_EQ(find_default_property(desc), nullptr);
  auto* items = create<tpropertysym>(shortstring("ITEMS"));
  items->property_options.include(ppo_defaultproperty);
  // A property without the default option is inserted first, so that a search which simply took
  // the first property would fail here.
  base->member_table->insert_symbol(create<tpropertysym>(shortstring("COUNT")), false);
  base->member_table->insert_symbol(items, false);
  EXPECT_EQ(find_default_property(desc), items);
  auto* own_items = create<tpropertysym>(shortstring("LINES"));
  own_items->property_options.include(ppo_defaultproperty);
  desc->member_table->insert_symbol(own_items, false);
  EXPECT_EQ(find_default_property(desc), own_items);
}

TEST_F(ObjectLookup, FormalClassesResolveToTheFullDefinitionInScope) {
  ttestmodule* m = module("MAIN", 1);
  auto* formal_home = keep(create<tstaticsymtable>("FORMALS", 1));
  tobjectdef* formal = object_in(formal_home, "NSVIEW", odt_objcclass);
  formal->object_options.include(oo_is_formal);
  formal->external_name = pshortstring("NSView");
  tobjectdef* plain = object_in(formal_home, "TPLAIN");
  // A class that is not formal is returned unchanged and without a message, even with reporting
  // on.
  EXPECT_EQ(resolve_formal_class(plain, true), plain);

  // Nothing in scope: the formal class itself, reported when asked.
  EXPECT_EQ(resolve_formal_class(formal, false), formal);
  EXPECT_TRUE(shown_messages.empty());
  EXPECT_EQ(resolve_formal_class(formal, true), formal);
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{5080});

  // A class of another kind or another formal declaration does not count.
  auto* outer = keep(create<tstaticsymtable>("OUTER", 1));
  object_in(outer, "NSVIEW", odt_class);
  auto* full_home = keep(create<tstaticsymtable>("FULL", 1));
  tobjectdef* full = object_in(full_home, "NSVIEW", odt_objcclass);
  full->external_name = pshortstring("NSView");
  auto* inner = keep(create<tstaticsymtable>("INNER", 1));
  object_in(inner, "NSVIEW", odt_objcclass)->object_options.include(oo_is_formal);
  // The full definition is pushed first and so lies deepest. The search has to walk past the
  // formal class in INNER and the class of another kind in OUTER to reach it.
  symtable_stack->push_table(full_home);
  symtable_stack->push_table(outer);
  symtable_stack->push_table(inner);
  shown_messages.clear();
  EXPECT_EQ(resolve_formal_class(formal, true), full);
  EXPECT_EQ(resolve_if_formal_class(formal, true), full);
  EXPECT_TRUE(shown_messages.empty());
  // Each successful resolution counts as a use of the full class's type symbol: once for the
  // direct call and once through resolve_if_formal_class.
  EXPECT_EQ(full->type_sym->ref_count, 2);

  // Different external names: both places are reported and the full
  // definition is used all the same.
  full->external_name = pshortstring("UIView");
  EXPECT_EQ(resolve_formal_class(formal, true), full);
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{5082, 5083}));
  ASSERT_EQ(shown_messages.size(), 2u);
  EXPECT_NE(shown_messages[0].text.find("\"NSView\""), std::string::npos);
  EXPECT_NE(shown_messages[1].text.find("\"UIView\""), std::string::npos);
  // Without a report, as when types are compared, nothing is given: the
  // names are reported once, where a report is asked for.
  shown_messages.clear();
  EXPECT_EQ(resolve_formal_class(formal, false), full);
  EXPECT_TRUE(types_are_equal(formal, full));
  EXPECT_TRUE(shown_messages.empty());

  // With an import library on one side the libraries take part: the same
  // external name from another library is another class.
  full->external_name = pshortstring("NSView");
  // Only the full class names a library so far. That is enough for the library to be compared, and
  // the formal side is then shown with an empty one, as \".NSView\".
  full->package_path = pshortstring("libappkit.so");
  EXPECT_EQ(resolve_formal_class(formal, true), full);
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{5082, 5083}));
  ASSERT_EQ(shown_messages.size(), 2u);
  EXPECT_NE(shown_messages[0].text.find("\".NSView\""), std::string::npos);
  EXPECT_NE(shown_messages[1].text.find("\"libappkit.so.NSView\""), std::string::npos);
  shown_messages.clear();
  // Now library and external name agree on both sides, so the class resolves without a message.
  formal->package_path = pshortstring("libappkit.so");
  EXPECT_EQ(resolve_formal_class(formal, true), full);
  EXPECT_TRUE(shown_messages.empty());

  // A forward full declaration is taken without the comparison.
  shown_messages.clear();
  full->object_options.include(oo_is_forward);
  EXPECT_EQ(resolve_formal_class(formal, true), full);
  EXPECT_TRUE(shown_messages.empty());
  tteststructure* record = structure(formal_home, "TREC", recorddef);
  // This entry point accepts any definition; one that is not an object comes back as it is.
  EXPECT_EQ(resolve_if_formal_class(record, true), record);
  (void)m;
}

}  // namespace
