// Tests of the symbol-table classes: their compiled-unit sections, the
// messages of damaged sections, the management options, namespaces of
// dotted unit names and where definitions of nested types go.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/utilroutines.h"
#include "symtable_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// A least concrete definition with an entry of its own (number 40).
class ttestdef : public tstoreddef {
  QXC_CLASS(ttestdef, tstoreddef)
  using tstoreddef::tstoreddef;
  // The answer of needs_managed_init, set directly by the tests. It is also the one piece of data
  // this class adds to its entry.
  bool managed = false;
  // Handed out for gs_record only, and nil for every other kind. The definition does not own the
  // table, so a test that sets it releases it separately.
  TSymtable* members = nullptr;
  shortstring type_info_symbol_name(trttitype) override { return shortstring(); }
  shortstring full_owner_prefix(bool) override { return shortstring(); }
  bool needs_managed_init() override { return managed; }
  TSymtable* symtable_of_kind(tgetsymtable kind) override { return kind == gs_record ? members : nullptr; }
  // The base part comes first, then one byte, then the entry is closed as number 40. load_test_def
  // must read in the same order, and must be registered under the same number.
  void write_to_unit_file(Tcompilerqxufile& f) override {
    tstoreddef::write_to_unit_file(f);
    f.write_uint8(managed ? 1 : 0);
    finish_entry(f, 40);
  }
};

tstoreddef* load_test_def(Tcompilerqxufile& f) {
  // The constructor that takes the file reads the base part, which leaves the position at the
  // managed byte. The kind is fixed to orddef here, so this loader suits tests that write orddef
  // definitions.
  auto* def = create<ttestdef>(orddef, f);
  def->managed = f.read_uint8() != 0;
  return def;
}

class Symtables : public SymtableFixture {
 protected:
  struct entry {
    std::uint8_t number;
    std::uint8_t id;
    std::int32_t size;
  };
  // Every entry up to the data checksum that ends the file.
  static std::vector<entry> entries_of(Tcompilerqxufile& f) {
    std::vector<entry> found;
    for (;;) {
      std::uint8_t number = f.next_entry();
      // Ends at the data checksum, at an end entry or at number 0, so a file cut short cannot keep
      // the loop going.
      if (number == qxu_data_checksum_entry || number == end_entry_number || number == 0) return found;
      // Only the entry's header values are noted; the data is left unread and the next call to
      // next_entry moves past it.
      found.push_back(entry{number, f.current_entry().id, f.entry_size()});
    }
  }
  // One "number/id:size " group per entry, with a blank after the last one too, which is why the
  // expected layouts end in a blank.
  static std::string shown(const std::vector<entry>& entries) {
    std::string s;
    for (const entry& e : entries)
      s += std::to_string(e.number) + "/" + std::to_string(e.id) + ":" + std::to_string(e.size) + " ";
    return s;
  }
};

// ---------------------------------------------------------------------------
// Sections as written.

TEST_F(Symtables, EmptyTablesWriteTheirSectionsAsMainOrSubEntries) {
  new_module("MAIN", 1);
  auto* unit = create<tstaticsymtable>("Main", 1);
  auto* record = create<trecordsymtable>("R", 0, 1, 8);
  // Differs from the record above in its second argument, -1 instead of 0. That makes its entry 94
  // one byte longer, 8 instead of 7.
  auto* c_record = create<trecordsymtable>("C", -1, 1, 8);
  auto* locals = create<tlocalsymtable>(nullptr, 2);
  struct Case {
    tstoredsymtable* table;
    const char* layout;
  };
  // Common to all is options (4 bytes), definition count (4), end (0), symbol count (4), end (0).
  // The unit table writes them with id 1, the others with id 2, and the record tables put entry 94
  // in front.
  const Case cases[] = {
      {unit, "91/1:4 248/1:4 249/1:0 250/1:4 251/1:0 "},
      {locals, "91/2:4 248/2:4 249/2:0 250/2:4 251/2:0 "},
      {record, "94/2:7 91/2:4 248/2:4 249/2:0 250/2:4 251/2:0 "},
      {c_record, "94/2:8 91/2:4 248/2:4 249/2:0 250/2:4 251/2:0 "},
  };
  for (const Case& c : cases) {
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
      c.table->write_to_unit_file(out);
      // A local or record table switches the file to sub entries while it writes. If it did not
      // switch back, whatever followed would be marked as a sub entry too.
      EXPECT_EQ(out.entry_id_for_writing, main_entry_id) << "restored after the table";
    });
    EXPECT_EQ(shown(entries_of(*f)), c.layout);
  }
  for (TSymtable* t : {static_cast<TSymtable*>(unit), static_cast<TSymtable*>(record),
                       static_cast<TSymtable*>(c_record), static_cast<TSymtable*>(locals)})
    TSymtable::release(t);
}

TEST_F(Symtables, CountsOfEmptySectionsAreZero) {
  new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  // Neither an unregistered definition nor an unregistered symbol is
  // counted or written.
  table->add_definition(create<ttestdef>(orddef));
  // register_all is never called in this test, so the table holds one definition and one symbol
  // while the file must show none of either.
  table->insert_symbol(create<tmacro>(shortstring("Loose")), false);
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
  // ASSERT is used for entries whose position the following reads depend on: a count read from the
  // wrong entry would mean nothing.
  ASSERT_EQ(f->next_entry(), ibsymtableoptions);
  ASSERT_EQ(f->next_entry(), ibstartdefs);
  EXPECT_EQ(f->read_int32(), 0);
  EXPECT_EQ(f->next_entry(), ibenddefs);
  ASSERT_EQ(f->next_entry(), ibstartsyms);
  EXPECT_EQ(f->read_int32(), 0);
  EXPECT_EQ(f->next_entry(), ibendsyms);
  TSymtable::release(table);
}

// ---------------------------------------------------------------------------
// Round trip.

TEST_F(Symtables, MacroTableRoundTrip) {
  ttestmodule* writer = new_module("MAIN", 1);
  auto* table = create<tmacrosymtable>(true);
  struct Case {
    const char* name;
    bool defined;
    bool compvar;
    const char* value;  // nil: no value
  };
  // Covers no value, a normal value and an empty one. "Level" is written in mixed case to show
  // that the spelling survives, although the lookup key is LEVEL.
  const Case cases[] = {
      {"DEBUG", true, false, nullptr},
      {"Level", true, true, "3"},
      {"Empty", false, false, ""},
  };
  for (const Case& c : cases) {
    tmacro* mac = create<tmacro>(shortstring(c.name));
    mac->defined = c.defined;
    mac->is_compile_time_variable = c.compvar;
    if (c.value != nullptr) mac->set_value(c.value);
    mac->file_pos.line = 10;
    table->insert_symbol(mac, false);
  }
  // Registration has to come before writing: it gives the symbols their index in the module, and
  // unregistered ones would be left out of the file.
  table->register_all();
  table->build_reference_records();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
  // Released before loading, so what is checked below can only have come from the file.
  TSymtable::release(table);

  ttestmodule* reader = new_module("READER", 2);
  // An index chosen for the reader. Loaded positions must carry this value, not the one the writer
  // had.
  reader->module_index = 5;
  // Loading puts each symbol into the module's list at the index stored in the file, so the list
  // needs that many slots beforehand.
  reader->symbols->resize_count(writer->symbols->item_count());
  auto* loaded = create<tmacrosymtable>(true);
  loaded->load_from_unit_file(*f);
  EXPECT_TRUE(loaded->contents_flags_known);
  for (const Case& c : cases) {
    auto* mac = static_cast<tmacro*>(loaded->find_plain(upcase_shortstring(c.name)));
    ASSERT_NE(mac, nullptr) << c.name;
    EXPECT_EQ(mac->source_name(), c.name);
    EXPECT_EQ(mac->defined, c.defined);
    EXPECT_EQ(mac->is_compile_time_variable, c.compvar);
    // An empty text comes back as no text.
    EXPECT_EQ(mac->value_text == nullptr, c.value == nullptr || *c.value == '\0') << c.name;
    EXPECT_EQ(mac->value(), c.value == nullptr ? "" : c.value);
    EXPECT_EQ(mac->file_pos.line, 10);
    EXPECT_EQ(mac->file_pos.module_index, 5);
    EXPECT_EQ(reader->symbols->item_at(mac->index), mac);
  }
  TSymtable::release(loaded);
}

TEST_F(Symtables, DefinitionsComeBackThroughTheirEntryLoader) {
  // The number must match the one ttestdef closes its entry with; the section loader picks the
  // function by entry number.
  definition_entry_loaders[40] = load_test_def;
  ttestmodule* writer = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  auto* def = create<ttestdef>(orddef);
  def->managed = true;
  table->add_definition(def);
  tnamespacesym* name = tnamespacesymclass->construct("Named");
  table->insert_symbol(name, false);
  // Two references for the file to carry: from the definition to the symbol, and from the symbol
  // to itself. The second one points at an object that is still being loaded when it is read.
  def->type_sym = name;
  name->linked_sym = name;
  table->register_all();
  table->build_reference_records();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
  TSymtable::release(table);

  // The same module reads the unit back, as a module loading its own file
  // does: its reference data holds the records.
  current_test_module = writer;
  // The module's lists still hold pointers to the objects of the table released above. The slots
  // are emptied but kept, so the loaded objects can take the same indexes.
  writer->definitions->set_item_at(0, nullptr);
  writer->symbols->set_item_at(0, nullptr);
  auto* loaded = create<tglobalsymtable>("Main", 1);
  // The new table takes the place of the module's interface table and is left to the module from
  // then on, so the test does not release it at the end.
  TSymtable::release(writer->interface_symtable);
  writer->interface_symtable = loaded;
  loaded->load_from_unit_file(*f);
  ASSERT_EQ(loaded->definitions->item_count(), 1);
  auto* back = static_cast<ttestdef*>(loaded->definitions->item_at(0));
  EXPECT_TRUE(back->managed);
  EXPECT_EQ(back->owner, loaded);
  auto* back_name = static_cast<tnamespacesym*>(loaded->find_plain("NAMED"));
  ASSERT_NE(back_name, nullptr);
  EXPECT_EQ(back->type_sym, back_name) << "unit tables resolve their references after loading";
  EXPECT_EQ(back_name->linked_sym, back_name);
}

// ---------------------------------------------------------------------------
// Damaged sections.

TEST_F(Symtables, UnexpectedEntriesAreFatal) {
  definition_entry_loaders[40] = load_test_def;
  struct Case {
    const char* what;
    std::function<void(Tcompilerqxufile&)> body;
    const char* message;
  };
  // A valid beginning: empty options and a definition section announcing 0 definitions. The cases
  // add their damage after it, so the loader is already inside the definitions.
  auto start = [](Tcompilerqxufile& out) {
    out.write_int32(0);
    out.complete_entry(ibsymtableoptions);
    out.write_int32(0);
    out.complete_entry(ibstartdefs);
  };
  const Case cases[] = {
      {"a symbol number among the definitions",
       [&](Tcompilerqxufile& out) {
         start(out);
         out.complete_entry(20);
       },
       "10016 Invalid QXU-File entry: 20"},
      {"a number no symbol has",
       [&](Tcompilerqxufile& out) {
         start(out);
         out.complete_entry(ibenddefs);
         out.write_int32(0);
         out.complete_entry(ibstartsyms);
         out.complete_entry(25);
       },
       "10016 Invalid QXU-File entry: 25"},
      {"a definition number among the symbols",
       [&](Tcompilerqxufile& out) {
         start(out);
         out.complete_entry(ibenddefs);
         // Unlike in the case before, this start entry carries no count. The expected message
         // still names the entry after it, 40.
         out.complete_entry(ibstartsyms);
         out.complete_entry(40);
       },
       "10016 Invalid QXU-File entry: 40"},
      {"no options entry",
       [&](Tcompilerqxufile& out) { out.complete_entry(ibstartdefs); },
       "10014 Error reading QXU-File"},
      {"the part ends inside a section",
       [&](Tcompilerqxufile& out) {
         start(out);
         // An end entry is a known number in the wrong place, so it is reported as a read error,
         // while 20, 25 and 40 above are reported with their number.
         out.complete_entry(end_entry_number);
       },
       "10014 Error reading QXU-File"},
      {"the file ends inside a section", [&](Tcompilerqxufile& out) { start(out); },
       "10014 Error reading QXU-File"},
  };
  new_module("MAIN", 1);
  for (const Case& c : cases) {
    Tcompilerqxufile* f = write_and_reopen(c.body);
    // A new table for each case, since loading is broken off at a different point each time and
    // may leave a table partly filled.
    auto* table = create<tstaticsymtable>("Main", 1);
    std::vector<std::string> texts = abort_messages([&] { table->load_from_unit_file(*f); });
    // Exactly one message is expected, and ASSERT guards the access to texts[0] below.
    ASSERT_EQ(texts.size(), 1u) << c.what;
    EXPECT_NE(texts[0].find(c.message), std::string::npos) << c.what << ": " << texts[0];
    // A damaged file is the user's problem to hear about, so it must end in a normal fatal message
    // and not in an internal error.
    EXPECT_TRUE(internal_errors.empty()) << c.what;
    TSymtable::release(table);
  }
}

TEST_F(Symtables, MacroLengthBeyondItsEntryIsADamagedFile) {
  new_module("MAIN", 1);
  Tcompilerqxufile* f = write_and_reopen([](Tcompilerqxufile& out) {
    out.write_int32(0);
    out.complete_entry(ibsymtableoptions);
    out.write_int32(0);
    out.complete_entry(ibstartdefs);
    out.complete_entry(ibenddefs);
    out.write_int32(1);
    out.complete_entry(ibstartsyms);
    tmacro mac(shortstring("M"));
    // Set by hand because this macro is never registered; it claims slot 0, for which the reading
    // module is given room below.
    mac.index = 0;
    static_cast<tstoredsym&>(mac).write_to_unit_file(out);
    out.write_uint8(1);
    out.write_uint8(0);
    // The length claims 2147483647 characters, but the entry ends right after it. The loader must
    // compare the length with what the entry still holds before it reads the text.
    out.write_int32(0x7FFFFFFF);
    out.complete_entry(ibmacrosym);
  });
  current_test_module->symbols->resize_count(1);
  auto* table = create<tmacrosymtable>(false);
  std::vector<std::string> texts = abort_messages([&] { table->load_from_unit_file(*f); });
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("10014"), std::string::npos);
  // Takes back the slot made above, so the module's list keeps no entry when the table is
  // released.
  current_test_module->symbols->resize_count(0);
  TSymtable::release(table);
}

// ---------------------------------------------------------------------------
// Management options.

TEST_F(Symtables, ManagementOptionsAreRecomputedAfterAnInsertion) {
  new_module("MAIN", 1);
  auto* table = create<tstaticsymtable>("Main", 1);
  auto* plain = create<ttestdef>(orddef);
  auto* managed = create<ttestdef>(orddef);
  managed->managed = true;
  auto* record = create<ttestdef>(recorddef);
  auto* members = create<trecordsymtable>("R", 0, 1, 8);
  // Put on the member table and not on the record definition, whose own managed flag stays false.
  // The record is there to make init_beyond_zeroing true once a variable of its type counts.
  members->own_management_operators.include(mop_initialize);
  record->members = members;
  table->add_definition(plain);
  table->add_definition(managed);
  table->add_definition(record);

  // Definitions alone don't matter, although a managed one is already in the table: what counts is
  // the type of the variables. A is of the plain type, so the answer is false and is then
  // remembered.
  table->insert_symbol(create<tabstractvarsym>(staticvarsym, "A", vs_value, plain, tvaroptions()), false);
  EXPECT_FALSE(table->contents_need_management());
  EXPECT_TRUE(table->contents_flags_known);

  // The insertion drops the remembered answer, and the next question works it out again. A managed
  // type makes management necessary, but zeroing is still enough to initialise it.
  table->insert_symbol(create<tabstractvarsym>(localvarsym, "B", vs_value, managed, tvaroptions()), false);
  EXPECT_FALSE(table->contents_flags_known);
  EXPECT_TRUE(table->contents_need_management());
  EXPECT_FALSE(table->init_beyond_zeroing());

  // Static members and symbols that are no variables do not count.
  auto* hidden = create<tabstractvarsym>(fieldvarsym, "C", vs_value, record, tvaroptions());
  hidden->options.include(sp_static);
  table->insert_symbol(hidden, false);
  // An object of the variable class but with the kind constsym: the kind decides, so its record
  // type has no effect.
  table->insert_symbol(create<tabstractvarsym>(constsym, "D", vs_value, record, tvaroptions()), false);
  EXPECT_FALSE(table->init_beyond_zeroing());

  // The same type as C and D, this time in a field that is not static, so the record's initialize
  // operator now counts.
  table->insert_symbol(create<tabstractvarsym>(fieldvarsym, "E", vs_value, record, tvaroptions()), false);
  EXPECT_TRUE(table->init_beyond_zeroing());
  TSymtable::release(table);
  TSymtable::release(members);
}

// Each enumeration value inserted keeps the type's bounds and gap flag: a
// value beyond the next one after the highest leaves a gap, and so does a
// first value above 0.
TEST_F(Symtables, EnumerationValuesSetTheBoundsAndGapsOfTheirType) {
  new_module("MAIN", 1);
  struct Case {
    std::vector<std::int32_t> values;
    asizeint min, max;
    bool gaps;
  };
  // For 0, 1, 5 the highest value before the last is 1, so 2 would follow without a gap and 5
  // leaves one. For 1, 2 the first value is above 0, which is a gap by itself; -2, -1, 0 has none.
  const Case cases[] = {
      {{0, 1, 2}, 0, 2, false}, {{0, 1, 5}, 0, 5, true},  {{1, 2}, 1, 2, true},
      {{3}, 3, 3, true},        {{-2, -1, 0}, -2, 0, false}, {{0, 2}, 0, 2, true},
  };
  for (const Case& c : cases) {
    auto* e = create<tenumdef>();
    std::string trace;
    for (std::int32_t v : c.values) {
      const std::string name = "V" + std::to_string(e->enum_table->symbols->item_count());
      // Inserting into the enumeration's own table is what updates min_value, max_value and
      // has_gaps; the test sets none of them.
      e->enum_table->insert_symbol(create<tenumsym>(shortstring(name), e, v), false);
      trace += std::to_string(v) + " ";
    }
    EXPECT_EQ(e->min_value, c.min) << trace;
    EXPECT_EQ(e->max_value, c.max) << trace;
    EXPECT_EQ(e->has_gaps, c.gaps) << trace;
    free_object(e);
  }
}

// A unit whose records or objects have class constructors or destructors
// needs initialisation and finalisation, unless they are generic.
TEST_F(Symtables, ClassConstructorsOfUnitTypesNeedManagement) {
  new_module("MAIN", 1);
  struct Case {
    const char* what;
    tobjectoption option;
    bool generic;
    bool nested;
    bool needed;
  };
  // The first row sets an option that has nothing to do with constructors, to show that having
  // some option is not enough. In the generic row the same constructor option has no effect.
  const Case cases[] = {
      {"a plain record", oo_has_valid_guid, false, false, false},
      {"a class constructor", oo_has_class_constructor, false, false, true},
      {"a class destructor", oo_has_class_destructor, false, false, true},
      {"a generic with a class constructor", oo_has_class_constructor, true, false, false},
      {"a nested record with a class constructor", oo_has_class_constructor, false, true, true},
  };
  for (const Case& c : cases) {
    auto* table = create<tglobalsymtable>("Main", 1);
    trecorddef* outer = crecorddef->construct("TOuter", create<trecordsymtable>("TOuter", 0, 1, 8));
    table->add_definition(outer);
    trecorddef* flagged = outer;
    if (c.nested) {
      flagged = crecorddef->construct("TInner", create<trecordsymtable>("TInner", 0, 1, 8));
      // The flagged record sits in the member table of the outer one, so the unit table has to
      // look into its types and not just at its direct definitions.
      outer->member_table->add_definition(flagged);
    }
    flagged->object_options.include(c.option);
    if (c.generic) flagged->options.include(df_generic);
    // Asked before the option is checked, so that the table has worked out its contents by then.
    // Both must give the same answer.
    EXPECT_EQ(table->contents_need_management(), c.needed) << c.what;
    EXPECT_EQ(table->table_options.contains(sto_needs_init_final), c.needed) << c.what;
    TSymtable::release(table);
  }
}

// ---------------------------------------------------------------------------
// Unit tables, nested types, with tables.

TEST_F(Symtables, DottedUnitNamesBringTheirNamespacesOnce) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* table = create<tstaticsymtable>("Main", 1);
  m->implementation_symtable = table;
  // The unit symbol goes in first, followed by one namespace for each dotted prefix: Org, then
  // Org.Tools. The second unit finds both present and adds only itself, and a name without dots
  // adds no namespace.
  table->insert_unit_with_namespaces(create<tstoredsym>(unitsym, "Org.Tools.Lists"));
  table->insert_unit_with_namespaces(create<tstoredsym>(unitsym, "Org.Tools.Maps"));
  table->insert_unit_with_namespaces(create<tstoredsym>(unitsym, "Plain"));
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    names.push_back((sym->sym_kind == namespacesym ? "ns:" : "unit:") + sym->source_name().str());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"unit:Org.Tools.Lists", "ns:Org", "ns:Org.Tools", "unit:Org.Tools.Maps",
                                             "unit:Plain"}));
  EXPECT_NE(table->lookup_namespace_symbol("ORG.TOOLS"), nullptr);
  EXPECT_EQ(table->lookup_namespace_symbol("PLAIN"), nullptr) << "a unit symbol is no namespace";
  // The implementation table also finds the namespaces of the interface.
  auto* global = static_cast<tglobalsymtable*>(m->interface_symtable);
  // Put into the interface table only, so the lookup through the implementation table succeeds
  // only if it goes on to search there.
  global->insert_symbol(tnamespacesymclass->construct("Shared"), false);
  EXPECT_NE(table->lookup_namespace_symbol("SHARED"), nullptr);
}

TEST_F(Symtables, EnumerationsOfNestedTypesGoToTheEnclosingTable) {
  new_module("MAIN", 1);
  auto* unit = create<tstaticsymtable>("Main", 1);
  auto* record = create<ttestdef>(recorddef);
  unit->add_definition(record);
  auto* members = create<trecordsymtable>("R", 0, 1, 8);
  members->owning_def = record;
  auto* enumeration = create<ttestdef>(enumdef);
  auto* other = create<ttestdef>(orddef);
  // The enumeration moves to the table that owns the record, here the unit's, while the ordinary
  // definition added next stays with the members.
  members->add_definition(enumeration);
  members->add_definition(other);
  EXPECT_EQ(enumeration->owner, unit);
  EXPECT_EQ(other->owner, members);

  auto* routine = create<ttestdef>(procdef);
  unit->add_definition(routine);
  auto* params = create<tparasymtable>(routine, 2);
  auto* local_type = create<ttestdef>(orddef);
  params->add_definition(local_type);
  EXPECT_EQ(local_type->owner, params);
  // From now on the parameter table passes new definitions on to the table that owns its routine.
  // Those added earlier, like local_type, stay where they are.
  params->defs_to_owner = true;
  auto* moved = create<ttestdef>(orddef);
  params->add_definition(moved);
  EXPECT_EQ(moved->owner, unit);
  TSymtable::release(params);
  TSymtable::release(members);
  TSymtable::release(unit);
}

TEST_F(Symtables, WithTableSharesTheStructuresSymbols) {
  auto* record = create<ttestdef>(recorddef);
  auto* members = create<trecordsymtable>("R", 0, 1, 8);
  tmacro* field = create<tmacro>(shortstring("Field"));
  members->insert_symbol(field, false);
  auto* node = create<TObject>();
  // The with table uses the record's own symbol list and not a copy. It also takes over node,
  // which the test does not free itself.
  auto* with = create<twithsymtable>(record, members->symbols, node);
  EXPECT_EQ(with->find_plain("FIELD"), field);
  // A with table accepts no definitions: it only gives access to the symbols of a structure that
  // already exists.
  EXPECT_EQ(internal_error_of([&] { with->add_definition(record); }), 200602046);
  TSymtable::release(with);
  EXPECT_EQ(members->find_plain("FIELD"), field) << "the structure keeps its symbols";
  TSymtable::release(members);
  free_object(record);
}

TEST_F(Symtables, TablesBelongToTheModuleThatMadeThem) {
  ttestmodule* m = new_module("MAIN", 7);
  auto* record = create<trecordsymtable>("R", 0, 1, 8);
  auto* routine = create<ttestdef>(procdef);
  m->interface_symtable->add_definition(routine);
  // A local table is judged by its routine: this one is owned by the interface table of the
  // current module, so the locals count as belonging there too.
  auto* locals = create<tlocalsymtable>(routine, 2);
  auto* stray = create<tstaticsymtable>("Other", 8);
  // Created with the same id 8 as stray, yet it counts as part of the current module 7, so its
  // given id does not decide the answer.
  auto* specialize = create<tspecializesymtable>("S", 8);
  EXPECT_EQ(record->module_id, 7);
  EXPECT_TRUE(record->is_in_current_module());
  EXPECT_TRUE(m->interface_symtable->is_in_current_module());
  EXPECT_TRUE(locals->is_in_current_module());
  EXPECT_FALSE(stray->is_in_current_module());
  EXPECT_TRUE(specialize->is_in_current_module());
  // Nothing about the tables changes here. The answer depends on which module is current at the
  // time of the question, so it must not be remembered across a switch.
  new_module("NEXT", 9);
  EXPECT_FALSE(record->is_in_current_module());
  EXPECT_FALSE(locals->is_in_current_module());
  for (TSymtable* t : {static_cast<TSymtable*>(record), static_cast<TSymtable*>(locals),
                       static_cast<TSymtable*>(stray), static_cast<TSymtable*>(specialize)})
    TSymtable::release(t);
}

TEST_F(Symtables, StartUpMakesTheErrorSymbolAndType) {
  ASSERT_NE(error_symbol, nullptr);
  ASSERT_NE(error_definition, nullptr);
  EXPECT_EQ(error_symbol->sym_kind, errorsym);
  EXPECT_EQ(error_definition->def_kind, errordef);
  EXPECT_EQ(error_definition->byte_size(), 1);
  // The error symbol is shared and belongs to no module, so an attempt to register it raises an
  // internal error instead of giving it an index.
  EXPECT_EQ(internal_error_of([] { error_symbol->register_in_module(); }), 2015101801);
}

}  // namespace
