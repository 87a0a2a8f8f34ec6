// Tests of the definition and symbol bases, the reference records and the
// typed records of the compiled-unit file: positions, references, constants,
// GUIDs and access lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "symtable_fixture.h"
#include "symbols/crefs.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtype.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// A least concrete definition.
class ttestdef : public tstoreddef {
  // The kind is passed to the inherited constructor, so this one class serves the tests as an
  // orddef, procvardef, procdef or recorddef.
  QXC_CLASS(ttestdef, tstoreddef)
  using tstoreddef::tstoreddef;
  // TypeNamesInMessagesFallBackToTheDisplayName compares against this exact text, so the two must
  // change together.
  shortstring type_display_name() override { return "<test type>"; }
  shortstring type_info_symbol_name(trttitype) override { return shortstring(); }
  shortstring full_owner_prefix(bool) override { return shortstring(); }
};


class Symtype : public SymtableFixture {};

// ---------------------------------------------------------------------------
// Positions.

TEST_F(Symtype, PositionsAreCompressedByTheWidthOfEachValue) {
  // The lead byte holds three two-bit codes, from the lowest bits up: file, line, column. A code n
  // means that the value takes n + 1 bytes. The size counts the lead byte too, and line_read
  // differs from line only where the line does not survive the compression.
  struct Case {
    std::int32_t line;
    std::uint16_t column;
    std::uint16_t file;
    std::uint8_t lead;
    std::int32_t size;
    std::int32_t line_read;
  };
  const Case cases[] = {
      {70000, 300, 2, 24, 1 + 1 + 3 + 2, 70000},  // line code 2, column code 1
      {12, 5, 1, 0, 4, 12},                       // everything in one byte
      {-7, 0, 0, 0, 4, 249},                      // a negative line takes one byte, its low byte
      {65535, 255, 256, 1 | 1 << 2, 1 + 2 + 2 + 1, 65535},
      {16777216, 256, 0, 3 << 2 | 1 << 4, 1 + 1 + 4 + 2, 16777216},
  };
  ttestmodule* loading = new_module("LOADER", 4);
  // Reading fills in the index of the module being loaded. The 77 given to each position below
  // must therefore not come back.
  loading->module_index = 9;
  for (const Case& c : cases) {
    tfileposinfo pos;
    pos.line = c.line;
    pos.column = c.column;
    pos.file_index = c.file;
    pos.module_index = 77;
    // Starts at 1, so that the 0 expected below can only have been set by the lambda. The copy is
    // taken before complete_entry and so speaks for the position alone.
    std::uint32_t crc = 1;
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
      out.write_file_position(pos);
      crc = out.crc;
      out.complete_entry(1);
    });
    EXPECT_EQ(crc, 0u) << "a position never enters the checksums";
    ASSERT_EQ(f->next_entry(), 1);
    EXPECT_EQ(f->entry_size(), c.size) << c.line;
    EXPECT_EQ(f->read_uint8(), c.lead);
    // The check above has already consumed the lead byte, and read_file_position has to start at
    // that byte, so the same position is written to a fresh file.
    f = write_and_reopen([&](Tcompilerqxufile& out) {
      out.write_file_position(pos);
      out.complete_entry(1);
    });
    ASSERT_EQ(f->next_entry(), 1);
    tfileposinfo back = f->read_file_position();
    EXPECT_EQ(back.line, c.line_read);
    EXPECT_EQ(back.column, c.column);
    EXPECT_EQ(back.file_index, c.file);
    EXPECT_EQ(back.module_index, 9) << "the loading module's index";
    EXPECT_TRUE(f->at_end_of_entry());
  }
}

TEST_F(Symtype, LeadByteOfAPositionHoldsTheWidthCodes) {
  tfileposinfo pos;
  pos.line = 70000;
  pos.column = 300;
  pos.file_index = 2;
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
    out.write_file_position(pos);
    out.complete_entry(1);
  });
  ASSERT_EQ(f->next_entry(), 1);
  // The order in the entry is lead byte, file index, line, column. The three-byte line is split
  // into its high byte and then a 16-bit rest: 70000 is read as 1 and 4464.
  EXPECT_EQ(f->read_uint8(), 24);
  EXPECT_EQ(f->read_uint8(), 2);
  EXPECT_EQ(f->read_uint8(), 70000 >> 16);
  EXPECT_EQ(f->read_uint16(), 70000 & 0xFFFF);
  EXPECT_EQ(f->read_uint16(), 300);
}

// ---------------------------------------------------------------------------
// Reference records.

TEST_F(Symtype, ReferenceRecordsOfTheOwnAndOfAnotherUnit) {
  ttestmodule* other = new_module("OTHER", 2);
  auto* def = create<ttestdef>(orddef);
  other->interface_symtable->add_definition(def);
  // The record made below stores the definition's index, so the definition has to be registered
  // before record_target, which refuses one whose index is -1.
  def->register_in_module();
  EXPECT_EQ(def->index, 0);

  tderef own;
  own.record_target(def);
  EXPECT_EQ(own.data_index, 0);
  // A record for a target in the same unit is a length byte, a tag and a four-byte index, 6 bytes
  // in all. The foreign record below puts a unit tag and two bytes for the unit in between, which
  // makes 9.
  EXPECT_EQ(other->deref_data->total_size(), 6u);
  // This lookup has to come before MAIN is created: records go into the data of the current
  // module, and data_index is a position in that data.
  EXPECT_EQ(own.look_up_target(), def);

  ttestmodule* current = new_module("MAIN", 3);
  tderef foreign;
  foreign.record_target(def);
  EXPECT_EQ(current->deref_data->total_size(), 9u);
  std::uint8_t bytes[9];
  current->deref_data->seek_to(0);
  current->deref_data->read_bytes(bytes, 9);
  // The first byte counts the bytes after it: tag and two bytes for the unit, then tag and four
  // bytes for the definition's index 0, 3 + 5 = 8.
  const std::uint8_t expected[9] = {8, deref_unit, 0, 1, deref_defid, 0, 0, 0, 0};
  // Both strings are given their length because the data contains zero bytes; built from the
  // pointer alone, they would stop after two bytes and hide differences further on.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 9), std::string(reinterpret_cast<const char*>(expected), 9));
  EXPECT_EQ(foreign.look_up_target(), def) << "resolved through the other unit's definition list";

  tderef none;
  none.record_target(nullptr);
  // A null target still gets a record, of 11 - 9 = 2 bytes. That keeps it distinct from a
  // reference that was never set, which look_up_target refuses.
  EXPECT_EQ(current->deref_data->total_size(), 11u);
  EXPECT_EQ(none.look_up_target(), nullptr);
}

TEST_F(Symtype, SymbolsAreRegisteredWhenTheirRecordIsBuilt) {
  ttestmodule* m = new_module("MAIN", 1);
  tstoredsym* sym = create<tmacro>(shortstring("M"));
  m->interface_symtable->insert_symbol(sym, false);
  EXPECT_FALSE(sym->is_registered());
  tderef ref;
  // Inserting the symbol into the table gave it no index. record_target registers it on demand, as
  // the first entry of the module's symbol list, hence index 0.
  ref.record_target(sym);
  EXPECT_EQ(sym->index, 0);
  EXPECT_EQ(m->symbols->item_at(0), sym);
  EXPECT_EQ(ref.look_up_target(), sym);
}

TEST_F(Symtype, BadReferencesAreInternalErrors) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* def = create<ttestdef>(orddef);
  m->interface_symtable->add_definition(def);
  // Being in the table's definition list is not enough: with index -1 there is nothing a record
  // could store, so record_target raises the error.
  def->index = -1;
  EXPECT_EQ(internal_error_of([&] { tderef().record_target(def); }), 2015102505);
  // A module is an object, but neither a definition nor a symbol, so no kind of record fits it.
  EXPECT_EQ(internal_error_of([&] { tderef().record_target(m); }), 2016090201);
  EXPECT_EQ(internal_error_of([&] { (void)tderef().look_up_target(); }), 200306067);
  tderef beyond;
  // This reference is set but points past the module's data, and it has an error number of its
  // own, apart from that of the unset reference above.
  beyond.data_index = 100;
  EXPECT_EQ(internal_error_of([&] { (void)beyond.look_up_target(); }), 200310221);
  EXPECT_EQ(internal_error_of([&] {
              Tcompilerqxufile f("x.qxu");
              f.write_reference(tderef());
            }),
            2019022201);
}

// References read back from a file are checked for the kind of object they
// name; what does not fit is a damaged file (10014), not a bad cast.
TEST_F(Symtype, ResolvedReferencesMustNameTheKindWanted) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* def = create<ttestdef>(orddef);
  m->interface_symtable->add_definition(def);
  auto* sym = ttypesymclass->construct("T", def);
  m->interface_symtable->insert_symbol(sym, false);
  tderef to_def, to_sym, to_nil, beyond, unset;
  to_def.record_target(def);
  to_sym.record_target(sym);
  to_nil.record_target(nullptr);
  beyond.data_index = 100000;

  EXPECT_EQ(resolve_reference<tdef>(to_def), def);
  EXPECT_EQ(resolve_reference<tstoreddef>(to_def), def);
  EXPECT_EQ(resolve_reference<tsym>(to_sym), sym);
  // A recorded nil fits whatever kind is wanted and resolves to nullptr without a message; only
  // the unset reference in the table below is reported.
  EXPECT_EQ(resolve_reference<tdef>(to_nil), nullptr);
  struct Case {
    const char* what;
    std::function<void()> resolve;
  };
  const Case cases[] = {
      {"a symbol where a definition is wanted", [&] { resolve_reference<tdef>(to_sym); }},
      {"a definition where a symbol is wanted", [&] { resolve_reference<tsym>(to_def); }},
      {"a definition of another class", [&] { resolve_reference<tprocdef>(to_def); }},
      {"a record beyond the data", [&] { resolve_reference<tdef>(beyond); }},
      {"an unset reference", [&] { resolve_reference<tdef>(unset); }},
  };
  // Measured after the three records above were added. Only lookups follow, so the size must still
  // be the same at the end.
  const std::uint32_t data_size = m->deref_data->total_size();
  for (const Case& c : cases) {
    // Out-of-range and unset references raise internal errors when look_up_target is called
    // directly. Through resolve_reference they must end in a single message instead, with
    // internal_errors left empty.
    const std::vector<std::string> texts = abort_messages(c.resolve);
    ASSERT_EQ(texts.size(), 1u) << c.what;
    EXPECT_EQ(texts[0].substr(0, 5), "10014") << c.what;
    EXPECT_TRUE(internal_errors.empty()) << c.what;
  }
  EXPECT_EQ(m->deref_data->total_size(), data_size) << "a reference beyond the data does not grow it";
}

TEST_F(Symtype, ReferencesLeaveTheChecksumsAlone) {
  new_module("MAIN", 1);
  tderef ref;
  ref.data_index = 1234;
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
    out.write_reference(ref);
    EXPECT_EQ(out.crc, 0u);
    // Counting is suspended only while the reference is written. If it stayed off, later fields
    // would be left out of the checksum unnoticed; the placeholder written next proves that it is
    // on again.
    EXPECT_TRUE(out.count_crc);
    out.write_pointer_placeholder();
    EXPECT_NE(out.crc, 0u);
    out.complete_entry(1);
  });
  ASSERT_EQ(f->next_entry(), 1);
  EXPECT_EQ(f->read_reference().data_index, 1234);
  EXPECT_EQ(f->skip_stored_pointer(), nullptr);
  EXPECT_TRUE(f->at_end_of_entry());
}

// ---------------------------------------------------------------------------
// Constants, GUIDs and access lists.

TEST_F(Symtype, ConstantsAndGuidsRoundTrip) {
  const Tconstexprint values[] = {constexprint_from_int64(-5), constexprint_from_qword(UINT64_MAX),
                                  constexprint_from_int64(INT64_MIN)};
  const tguid guid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
    for (const Tconstexprint& v : values) out.write_constexprint(v);
    out.write_guid(guid);
    out.complete_entry(1);
  });
  ASSERT_EQ(f->next_entry(), 1);
  // Each constant takes 9 bytes, one for the sign flag and eight for the value, and the GUID takes
  // 4 + 2 + 2 + 8 = 16, so the entry has 43 bytes.
  EXPECT_EQ(f->entry_size(), 3 * 9 + 16);
  for (const Tconstexprint& v : values) {
    Tconstexprint back = f->read_constexprint();
    EXPECT_EQ(back.is_signed, v.is_signed);
    EXPECT_EQ(back.uvalue, v.uvalue);
    EXPECT_FALSE(back.overflow);
  }
  EXPECT_EQ(f->read_guid(), guid);

  Tconstexprint overflowed = constexprint_from_int64(1);
  // The written form has no room for the overflow flag, so the writer raises an internal error
  // rather than store a value that would read back as a good one.
  overflowed.overflow = true;
  EXPECT_EQ(internal_error_of([&] {
              Tcompilerqxufile out("x.qxu");
              out.write_constexprint(overflowed);
            }),
            200706102);
}

TEST_F(Symtype, AccessListsKeepTheirStepsAndIndexValuesBeyond32Bits) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* type = create<ttestdef>(orddef);
  m->interface_symtable->add_definition(type);
  tstoredsym* field = create<tmacro>(shortstring("F"));
  m->interface_symtable->insert_symbol(field, false);

  auto* list = create<tpropaccesslist>();
  list->append_entry(sl_load, field);
  // 5000000000 is above 4294967295, so an index cut to 32 bits would show. UINT64_MAX does the
  // same for the sign flag: read as signed it would be -1.
  list->append_typed_entry(sl_vec, constexprint_from_int64(5000000000), type);
  list->append_typed_entry(sl_vec, constexprint_from_qword(UINT64_MAX), type);
  list->append_def_entry(sl_typeconv, type);
  // The file stores references, not pointers, so the records for the symbol and the definitions
  // must exist before the list is written.
  list->build_reference_records();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
    out.write_access_list(*list);
    out.complete_entry(1);
  });
  free_object(list);

  ASSERT_EQ(f->next_entry(), 1);
  tpropaccesslist* back = f->read_access_list();
  EXPECT_TRUE(f->at_end_of_entry());
  // After reading, the steps hold only references; sym and def can be compared once this call has
  // turned them into pointers. The list read back is a separate object, which is why the written
  // one could already be freed.
  back->resolve_reference_records();
  EXPECT_EQ(back->proc_def, nullptr);
  const tpropaccesslistitem* item = back->first;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->kind, sl_load);
  EXPECT_EQ(item->sym, field);
  item = item->next;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->kind, sl_vec);
  EXPECT_EQ(item->value.svalue, 5000000000);
  EXPECT_TRUE(item->value.is_signed);
  EXPECT_EQ(item->def, type);
  item = item->next;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->value.uvalue, UINT64_MAX);
  EXPECT_FALSE(item->value.is_signed);
  item = item->next;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->kind, sl_typeconv);
  EXPECT_EQ(item->def, type);
  EXPECT_EQ(item->next, nullptr);
  free_object(back);
}

// Access lists come from the entries of symbols: an unknown step is a
// damaged file, which the loader of the entry reports (10014).
TEST_F(Symtype, UnknownAccessStepIsADamagedFile) {
  new_module("MAIN", 1);
  tderef ref;
  // A list begins with the reference for its procedure, and write_reference refuses an unset one.
  // Index 0 is enough here, because reading the list does not resolve it.
  ref.data_index = 0;
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
    out.write_reference(ref);
    out.write_uint8(7);
    out.complete_entry(1);
  });
  ASSERT_EQ(f->next_entry(), 1);
  // The reader hands back no partial list. It sets the error flag and leaves the reporting to its
  // caller, so no internal error may appear either.
  EXPECT_EQ(f->read_access_list(), nullptr);
  EXPECT_TRUE(f->error);
  EXPECT_TRUE(internal_errors.empty());
}

// ---------------------------------------------------------------------------
// Names and uses.

TEST_F(Symtype, TypeNamesInMessagesFallBackToTheDisplayName) {
  struct Case {
    tdeftyp kind;
    const char* sym_name;
    const char* expected;
  };
  // The symbol's name is used only for a kind other than procvardef and procdef, and only if it
  // does not begin with a dollar sign.
  const Case cases[] = {
      {orddef, "Count", "Count"},
      {procvardef, "TProc", "<test type>"},
      {procdef, "Run", "<test type>"},
      {orddef, "$hidden", "<test type>"},
  };
  for (const Case& c : cases) {
    auto* def = create<ttestdef>(c.kind);
    tstoredsym* sym = create<tmacro>(shortstring(c.sym_name));
    def->type_sym = sym;
    EXPECT_EQ(def->type_name_with_owner(), c.expected) << c.sym_name;
    free_object(sym);
    free_object(def);
  }
  // With no type symbol at all, each of the two name methods has its own fixed text.
  ttestdef anonymous(orddef);
  EXPECT_EQ(anonymous.qualified_type_name(), "<no type symbol>");
  EXPECT_EQ(anonymous.mangling_type_name(), "<unknown type>");
}

TEST_F(Symtype, UsesAreListedOnlyWithCrossReferences) {
  tstoredsym* sym = create<tmacro>(shortstring("X"));
  current_settings.module_switches.exclude(cs_browser);
  // A use is counted whether or not cs_browser is on, but a position is kept only when it is on.
  // One use without and two with the switch therefore give a count of 3 and a list of 2.
  sym->count_use();
  EXPECT_EQ(sym->ref_count, 1);
  EXPECT_EQ(sym->ref_list, nullptr);
  current_settings.module_switches.include(cs_browser);
  current_file_position.line = 42;
  sym->count_use();
  sym->count_use();
  current_settings.module_switches.exclude(cs_browser);
  EXPECT_EQ(sym->ref_count, 3);
  ASSERT_NE(sym->ref_list, nullptr);
  EXPECT_EQ(sym->ref_list->count, 2);
  EXPECT_EQ(static_cast<TrefItem*>(sym->ref_list->first)->ref_pos.line, 42);
  // The position is global state, so it is cleared again for the tests that follow.
  current_file_position = tfileposinfo{};
  free_object(sym);
}

TEST_F(Symtype, ProvisionalIndexesDecodeToTheirPosition) {
  ttestdef def(orddef);
  // Below -2 an index is provisional and stands for position -3 - index: -3 gives 0 and -10 gives
  // 7. Indexes from 0 up are the position itself, and -2 belongs to neither range.
  def.index = -3;
  EXPECT_EQ(def.position_in_module(), 0);
  def.index = -10;
  EXPECT_EQ(def.position_in_module(), 7);
  def.index = 4;
  EXPECT_EQ(def.position_in_module(), 4);
  def.index = -2;
  EXPECT_EQ(internal_error_of([&] { (void)def.position_in_module(); }), 2015102502);
}

TEST_F(Symtype, UnitTableWalkRejectsStatementScopes) {
  auto* with_owner = create<ttestdef>(recorddef);
  auto* with = create<twithsymtable>(with_owner, nullptr, nullptr);
  EXPECT_EQ(internal_error_of([&] { (void)enclosing_unit_table(with); }), 200602035);
  auto* except = create<tstt_excepTSymtable>();
  EXPECT_EQ(internal_error_of([&] { (void)definition_home_table(except); }), 2015111701);
  // A local table without an owning definition gives the walk nowhere to go on to, which is a
  // different error from meeting a with scope.
  auto* orphan = create<tlocalsymtable>(nullptr, 2);
  EXPECT_EQ(internal_error_of([&] { (void)enclosing_unit_table(orphan); }), 200602034);
  TSymtable::release(orphan);
  TSymtable::release(except);
  // The with table was built on with_owner, so it is released before that definition is freed.
  TSymtable::release(with);
  free_object(with_owner);
}

}  // namespace
