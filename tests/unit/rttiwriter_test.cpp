// The type-information writer: which tables a module writes, their symbols
// and references, and the tables of the simple kinds as assembled bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/procinfo.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "metadata/rttiwriter.h"
#include "rtti_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_nodes;

namespace {

// The bytes of a table as its layout gives them.  On the aligned targets
// every nested record starts at a multiple of 8 and every field at a
// multiple of its size; on i386 nothing is padded.
class trttilayout {
 public:
  explicit trttilayout(bool aligned) : aligned_(aligned) {}

  trttilayout& u8(std::uint64_t v) { return put(v, 1); }
  trttilayout& u16(std::uint64_t v) { return put(v, 2); }
  trttilayout& u32(std::uint64_t v) { return put(v, 4); }
  trttilayout& u64(std::uint64_t v) { return put(v, 8); }
  trttilayout& ptr() { return put(0, build_pointer_size); }
  // An address with that offset from its symbol: i386 objects keep the
  // offset in the data (REL relocations), the others in the relocation.
  trttilayout& address(std::int64_t offset) {
    return put(build_cpu == tbuild_cpu::i386 ? static_cast<std::uint64_t>(offset) : 0, build_pointer_size);
  }
  trttilayout& native(std::uint64_t v) { return put(v, build_pointer_size); }
  // A short string: the length byte and the characters.
  trttilayout& str(const std::string& text) {
    bytes.push_back(static_cast<std::uint8_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // The header: the kind byte and the type name.
  trttilayout& header(std::uint8_t kind, const std::string& name) { return u8(kind).str(name); }
  // A nested record starts, or the table ends.
  trttilayout& record() { return pad(8); }

  rttibytes bytes;

 private:
  trttilayout& pad(std::size_t n) {
    if (aligned_)
      while (bytes.size() % n != 0) bytes.push_back(0);
    return *this;
  }
  trttilayout& put(std::uint64_t v, std::size_t size) {
    pad(size);
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }

  bool aligned_;
};

// The bytes of a lookup table's section: the table, then (aligned to a
// pointer) the indirect pointer to it, which shares the section.
rttibytes with_indirect_pointer(rttibytes bytes) {
  while (bytes.size() % build_pointer_size != 0) bytes.push_back(0);
  bytes.insert(bytes.end(), build_pointer_size, 0);
  return bytes;
}

class RttiWriterTest : public RttiTableFixture {
 protected:
  static torddef* ordinal(tordtype kind, std::int64_t low, std::int64_t high) {
    return create<torddef>(kind, constexprint_from_int64(low), constexprint_from_int64(high), true);
  }
  static torddef* unsigned_ordinal(tordtype kind, std::uint64_t low, std::uint64_t high) {
    return create<torddef>(kind, constexprint_from_qword(low), constexprint_from_qword(high), true);
  }
  // A set of the range with that set packing (0: the default sizes).
  static tsetdef* packed_set(std::int64_t low, std::int64_t high, std::uint8_t packing) {
    const auto saved = current_settings.set_packing;
    current_settings.set_packing = static_cast<std::int8_t>(packing);
    auto* set = create<tsetdef>(ordinal(u8bit, low, high), low, high, true);
    current_settings.set_packing = saved;
    return set;
  }
  // Where the member names start in an enumeration's table: after the
  // header, the size record, the bounds and the base reference.
  static std::int64_t first_name_offset(const std::string& type_name) {
    trttilayout before(aligned_target());
    before.header(3, type_name).record().u8(1).record().u32(0).u32(0).record().ptr();
    return static_cast<std::int64_t>(before.bytes.size());
  }
  static std::string indirect(tdef* def) { return table_name(def, fullrtti) + "$indirect+0"; }
  static std::string at(tdef* def, std::int64_t offset) { return table_name(def, fullrtti) + "+" + std::to_string(offset); }
};

// ---------------------------------------------------------------------------
// The simple kinds, byte for byte

TEST_F(RttiWriterTest, SimpleTablesAsAssembledBytes) {
  const bool aligned = aligned_target();
  auto layout = [aligned] { return trttilayout(aligned); };
  tenumdef* color = named("TColor", enumeration({{"Red", 0}, {"Green", 1}, {"Blue", 2}}, false));
  struct Case {
    const char* label;
    tdef* def;
    rttibytes expected;
  };
  const std::vector<Case> cases{
      {"Boolean: tkBool, code 1, 0..1",
       named("Boolean", ordinal(pasbool8, 0, 1)),
       layout().header(18, "Boolean").record().u8(1).record().u32(0).u32(1).record().bytes},
      {"LongBool: code 4 and the full 32-bit range",
       named("LongBool", ordinal(bool32bit, -1, 0)),
       layout().header(18, "LongBool").record().u8(4).record().u32(0x80000000).u32(0x7FFFFFFF).record().bytes},
      {"QWord: the 8-byte records and unsigned bounds",
       named("QWord", unsigned_ordinal(u64bit, 0, UINT64_MAX)),
       layout().header(20, "QWord").record().u8(7).record().u64(0).u64(UINT64_MAX).record().bytes},
      {"Int64: signed 64-bit bounds",
       named("Int64", ordinal(s64bit, INT64_MIN, INT64_MAX)),
       layout().header(19, "Int64").record().u8(6).record().u64(0x8000000000000000).u64(INT64_MAX).record().bytes},
      {"LongWord: code 5, the high bound as -1",
       named("LongWord", unsigned_ordinal(u32bit, 0, 4294967295U)),
       layout().header(1, "LongWord").record().u8(5).record().u32(0).u32(0xFFFFFFFF).record().bytes},
      {"Currency: tkFloat, float code 4",
       named("Currency", ordinal(scurrency, INT64_MIN, INT64_MAX)),
       layout().header(4, "Currency").record().u8(4).record().bytes},
      {"Comp: float code 3", named("Comp", create<tfloatdef>(s64comp, true)),
       layout().header(4, "Comp").record().u8(3).record().bytes},
      {"Double: float code 1", named("Double", create<tfloatdef>(s64real, true)),
       layout().header(4, "Double").record().u8(1).record().bytes},
      {"an enumeration: size code, bounds, names, the unit's name", color,
       layout()
           .header(3, "TColor")
           .record()
           .u8(1)
           .record()
           .u32(0)
           .u32(2)
           .record()
           .ptr()
           .str("Red")
           .str("Green")
           .str("Blue")
           .str("RttiUnit")
           .u8(0)
           .record()
           .bytes},
      {"a subrange of it: only its names, its base referred to",
       named("TWarm", tenumdef::construct_subrange(color, 1, 2)),
       layout()
           .header(3, "TWarm")
           .record()
           .u8(1)
           .record()
           .u32(1)
           .u32(2)
           .record()
           .ptr()
           .str("Green")
           .str("Blue")
           .str("RttiUnit")
           .u8(0)
           .record()
           .bytes},
      {"a set of 0..7 packed to one byte: code 1, 1 byte", named("TSmall", packed_set(0, 7, 1)),
       layout().header(5, "TSmall").record().u8(1).record().native(1).ptr().record().bytes},
      {"a set of 0..7 in the default four bytes: code 5", named("TFour", packed_set(0, 7, 0)),
       layout().header(5, "TFour").record().u8(5).record().native(4).ptr().record().bytes},
      {"a set of 0..15 packed to two bytes: code 3", named("TTwo", packed_set(0, 15, 2)),
       layout().header(5, "TTwo").record().u8(3).record().native(2).ptr().record().bytes},
      {"a set of 0..255: code 1, 32 bytes",
       named("TLarge", create<tsetdef>(ordinal(u8bit, 0, 255), 0, 255, true)),
       layout().header(5, "TLarge").record().u8(1).record().native(32).ptr().record().bytes},
      {"an ansistring: its code page", named("TUtf8", tstringdef::construct_ansi(65001, true)),
       layout().header(9, "TUtf8").record().u16(65001).record().bytes},
      {"a short string: its maximum length", named("TName", tstringdef::construct_short(31, true)),
       layout().header(7, "TName").u8(31).record().bytes},
      {"a pointer: the pointed-to type", named("PColor", create<tpointerdef>(color, true)),
       layout().header(29, "PColor").record().ptr().record().bytes},
  };
  for (const Case& c : cases) writer_->write_rtti(c.def, fullrtti);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
  const auto sections = assembled_sections();
  for (const Case& c : cases) EXPECT_EQ(table_bytes(sections, c.def, fullrtti), c.expected) << c.label;
}

// On the aligned targets the writer takes the target's C-record alignment
// (at most 8) and the C-style packing; elsewhere every table is byte-packed.
TEST_F(RttiWriterTest, AlignmentFollowsTheTarget) {
  if (aligned_target()) {
    EXPECT_EQ(writer_->rtti_alignment, 8);
    EXPECT_EQ(writer_->rtti_packing, 255);
  } else {
    EXPECT_EQ(writer_->rtti_alignment, 1);
    EXPECT_EQ(writer_->rtti_packing, 1);
  }
}

// ---------------------------------------------------------------------------
// The lookup tables of enumerations

TEST_F(RttiWriterTest, EnumerationLookupTables) {
  tenumdef* color = named("TColor", enumeration({{"Red", 0}, {"Green", 1}, {"Blue", 2}}, false));
  tenumdef* sparse = named("TSparse", enumeration({{"Low", 0}, {"High", 100}}, true));
  tenumdef* doubled = named("TTwice", enumeration({{"One", 1}, {"Uno", 1}, {"Two", 2}}, true));
  tenumdef* gapped = named("TGap", enumeration({{"A", 0}, {"C", 2}}, true));
  for (tenumdef* e : {color, sparse, doubled, gapped}) writer_->write_rtti(e, fullrtti);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());

  // Each name pointer addresses the member's short string in the full table.
  const std::string color_o2s = table_name(color, fullrtti) + "_o2s";
  const std::string color_s2o = table_name(color, fullrtti) + "_s2o";
  const std::int64_t red = first_name_offset("TColor");
  const std::int64_t green = red + 4;
  const std::int64_t blue = green + 6;
  // Values 0, 1, 2: the direct form, one pointer per value.
  EXPECT_EQ(table_values(color_o2s), (std::vector<std::string>{"0", at(color, red), at(color, green), at(color, blue)}));
  // By name: Blue, Green, Red, each with its value.
  EXPECT_EQ(table_values(color_s2o), (std::vector<std::string>{"3", "2", at(color, blue), "1", at(color, green), "0",
                                                               at(color, red)}));
  // 0 and 100: the gaps (99) outweigh the two values, the search form.
  const std::int64_t low = first_name_offset("TSparse");
  EXPECT_EQ(table_values(table_name(sparse, fullrtti) + "_o2s"),
            (std::vector<std::string>{"1", "2", "0", at(sparse, low), "100", at(sparse, low + 4)}));
  // Two equal values: the search form, both listed in table order.
  const std::int64_t one = first_name_offset("TTwice");
  EXPECT_EQ(table_values(table_name(doubled, fullrtti) + "_o2s"),
            (std::vector<std::string>{"1", "3", "1", at(doubled, one), "1", at(doubled, one + 4), "2",
                                      at(doubled, one + 8)}));
  // 0 and 2: one gap of 1, not above the count: direct, nil for 1.
  const std::int64_t a = first_name_offset("TGap");
  EXPECT_EQ(table_values(table_name(gapped, fullrtti) + "_o2s"),
            (std::vector<std::string>{"0", at(gapped, a), "0", at(gapped, a + 2)}));

  // The forms and counts as assembled bytes.
  const auto sections = assembled_sections();
  trttilayout direct(aligned_target());
  direct.u32(0).record().address(red).address(green).address(blue).record();
  EXPECT_EQ(section_ending_in(sections, lowercase(color_o2s)), with_indirect_pointer(direct.bytes));
  trttilayout search(aligned_target());
  search.u32(1).record().u32(2).record().u32(0).address(low).u32(100).address(low + 4).record();
  EXPECT_EQ(section_ending_in(sections, lowercase(table_name(sparse, fullrtti) + "_o2s")),
            with_indirect_pointer(search.bytes));
  trttilayout by_name(aligned_target());
  by_name.u32(3).record().u32(2).address(blue).u32(1).address(green).u32(0).address(red).record();
  EXPECT_EQ(section_ending_in(sections, lowercase(color_s2o)), with_indirect_pointer(by_name.bytes));
}

// ---------------------------------------------------------------------------
// What the writer decides: which tables, once, under which symbols

TEST_F(RttiWriterTest, InterfaceTypesGetTheirTablesUnasked) {
  auto* table = test_module->interface_symtable;
  tenumdef* color = named("TColor", enumeration({{"Red", 0}, {"Green", 1}}, false));
  trecorddef* point = user_record("TPoint", {{"X", longint_type}, {"Y", longint_type}});
  writer_->write_symtable_rtti(table, true);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
  // An enumeration has one table (and its lookup tables), a record both.
  EXPECT_EQ(defined_tables(), (std::vector<std::string>{table_name(color, fullrtti), table_name(color, fullrtti) + "_s2o",
                                                        table_name(color, fullrtti) + "_o2s",
                                                        table_name(point, initrtti), table_name(point, fullrtti)}));
  EXPECT_EQ(table_name(point, initrtti).substr(0, 4), "INIT");
  // The module records what it defines.
  for (const std::string& name : defined_tables())
    EXPECT_NE(module_->defined_asm_symbols->find_by_name(shortstring(name)), nullptr) << name;
}

TEST_F(RttiWriterTest, ImplementationTypesOnlyWhenAsked) {
  auto* implementation = create<tstaticsymtable>("TESTUNIT", 2);
  test_module->implementation_symtable = implementation;
  symtable_stack->push_table(implementation);
  tenumdef* unused = named("TUnused", enumeration({{"A", 0}}, false), implementation);
  trecorddef* plain = user_record("TPlain", {{"X", longint_type}}, implementation);
  tenumdef* asked = named("TAsked", enumeration({{"B", 0}}, false), implementation);
  symtable_stack->pop_table(implementation);
  writer_->ref_rtti(asked, fullrtti, true);
  writer_->write_symtable_rtti(implementation, false);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
  EXPECT_EQ(defined_tables(), (std::vector<std::string>{table_name(asked, fullrtti), table_name(asked, fullrtti) + "_s2o",
                                                        table_name(asked, fullrtti) + "_o2s"}));
  EXPECT_FALSE(unused->states.contains(ds_rtti_table_written));
  EXPECT_FALSE(plain->states.contains(ds_init_table_written));
  test_module->implementation_symtable = nullptr;
  TSymtable::release(implementation);
}

TEST_F(RttiWriterTest, TwoRequestsWriteOnce) {
  tenumdef* color = named("TColor", enumeration({{"Red", 0}}, false));
  auto* pointer = named("PColor", create<tpointerdef>(color, true));
  writer_->write_rtti(color, fullrtti);
  writer_->write_rtti(color, fullrtti);
  // Asked for its initialisation table, a type without a distinct one
  // writes its full table, which is there already.
  writer_->write_rtti(color, initrtti);
  // The pointer's table writes the pointed-to table first; that one is
  // written already.
  writer_->write_rtti(pointer, fullrtti);
  writer_->write_symtable_rtti(test_module->interface_symtable, true);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
  EXPECT_EQ(defined_tables(), (std::vector<std::string>{table_name(color, fullrtti), table_name(color, fullrtti) + "_s2o",
                                                        table_name(color, fullrtti) + "_o2s",
                                                        table_name(pointer, fullrtti)}));
}

TEST_F(RttiWriterTest, SelfReferringTypeWrittenOnce) {
  // type PNode = ^TNode; TNode = record next: PNode; end;
  auto* node_pointer = create<tpointerdef>(nullptr, true);
  named("PNode", node_pointer);
  trecorddef* node = user_record("TNode", {{"Next", node_pointer}});
  node_pointer->pointed_def = node;
  writer_->write_rtti(node, fullrtti);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
  // The record's initialisation table, then what its full table refers to,
  // then the full table itself.
  EXPECT_EQ(defined_tables(), (std::vector<std::string>{table_name(node, initrtti), table_name(node_pointer, fullrtti),
                                                        table_name(node, fullrtti)}));
  // The pointer's table refers to the record's through its indirect symbol.
  EXPECT_EQ(table_addresses(table_name(node_pointer, fullrtti)), (std::vector<std::string>{indirect(node)}));
}

TEST_F(RttiWriterTest, ReferencesGoThroughTheIndirectSymbol) {
  tenumdef* color = named("TColor", enumeration({{"Red", 0}, {"Green", 1}}, false));
  auto* set = named("TColors", create<tsetdef>(color, 0, 1, true));
  tenumdef* warm = named("TWarm", tenumdef::construct_subrange(color, 1, 1));
  writer_->write_rtti(set, fullrtti);
  writer_->write_rtti(warm, fullrtti);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
  EXPECT_EQ(table_addresses(table_name(set, fullrtti)), (std::vector<std::string>{indirect(color)}));
  EXPECT_EQ(table_addresses(table_name(warm, fullrtti)), (std::vector<std::string>{indirect(color)}));
  // The indirect symbols exist: each defined table has its pointer.
  for (tdef* def : std::vector<tdef*>{color, set, warm})
    EXPECT_NE(current_asmdata->find_symbol(shortstring(table_name(def, fullrtti) + "$indirect")), nullptr);
}

TEST_F(RttiWriterTest, AnotherUnitsTypeIsOnlyReferenced) {
  // A type of the system unit.
  symtable_stack->push_table(system_module->interface_symtable);
  tenumdef* foreign = named("TForeign", enumeration({{"X", 0}}, false), system_module->interface_symtable);
  symtable_stack->pop_table(system_module->interface_symtable);
  auto* pointer = named("PForeign", create<tpointerdef>(foreign, true));
  writer_->write_rtti(foreign, fullrtti);
  writer_->write_rtti(pointer, fullrtti);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
  EXPECT_EQ(defined_tables(), (std::vector<std::string>{table_name(pointer, fullrtti)}));
  EXPECT_FALSE(foreign->states.contains(ds_rtti_table_written));
  EXPECT_EQ(table_addresses(table_name(pointer, fullrtti)), (std::vector<std::string>{indirect(foreign)}));
  // Recorded once as an external data reference of the module, whether
  // asked for directly or indirectly.
  writer_->ref_rtti(foreign, fullrtti, false);
  EXPECT_NE(module_->referenced_asm_symbols->find_by_name(shortstring(table_name(foreign, fullrtti))), nullptr);
  EXPECT_EQ(module_->referenced_asm_symbols->item_count(), 1);
  // A table of the module itself is not recorded.
  writer_->ref_rtti(pointer, fullrtti, true);
  EXPECT_EQ(module_->referenced_asm_symbols->item_count(), 1);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
}

TEST_F(RttiWriterTest, SymbolsOfTables) {
  tenumdef* color = named("TColor", enumeration({{"Red", 0}}, false));
  struct Case {
    const char* label;
    std::function<TAsmSymbol*()> ask;
    std::string name;
    TAsmsymbind binding;
  };
  const std::vector<Case> cases{
      {"direct", [&] { return writer_->ref_rtti(color, fullrtti, false); }, "RTTI_$TESTUNIT_$$_TCOLOR", AB_EXTERNAL},
      {"indirect", [&] { return writer_->ref_rtti(color, fullrtti, true); }, "RTTI_$TESTUNIT_$$_TCOLOR$indirect",
       AB_EXTERNAL_INDIRECT},
      {"ordinal to string", [&] { return writer_->ref_rtti_ord2str(color, fullrtti, false); },
       "RTTI_$TESTUNIT_$$_TCOLOR_o2s", AB_EXTERNAL},
      {"string to ordinal", [&] { return writer_->ref_rtti_str2ord(color, fullrtti, false); },
       "RTTI_$TESTUNIT_$$_TCOLOR_s2o", AB_EXTERNAL},
      // An enumeration has no distinct initialisation table: the full one.
      {"initialisation", [&] { return writer_->ref_rtti(color, initrtti, false); }, "RTTI_$TESTUNIT_$$_TCOLOR",
       AB_EXTERNAL},
  };
  for (const Case& c : cases) {
    TAsmSymbol* sym = c.ask();
    ASSERT_NE(sym, nullptr) << c.label;
    EXPECT_EQ(std::string(sym->TKZHashObject::name_text().view()), c.name) << c.label;
    EXPECT_EQ(sym->binding, c.binding) << c.label;
  }
  EXPECT_TRUE(color->states.contains(ds_rtti_table_used));

  // Position-independent code: the routine being compiled needs its GOT.
  current_procinfo->flags.exclude(pi_needs_got);
  current_settings.module_switches.include(cs_create_pic);
  writer_->ref_rtti(color, fullrtti, true);
  EXPECT_TRUE(current_procinfo->flags.contains(pi_needs_got));
  current_settings.module_switches.exclude(cs_create_pic);
}

TEST_F(RttiWriterTest, InconsistentInput) {
  struct Case {
    const char* label;
    std::int32_t code;
    std::function<void()> run;
  };
  const std::vector<Case> cases{
      {"an error type in a table", 2017010701,
       [&] {
         // Made in the test unit's interface, which the writer walks.
         create<terrordef>();
         writer_->write_symtable_rtti(test_module->interface_symtable, true);
       }},
      {"a header for an array", 201012211,
       [&] {
         ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder({});
         try {
           writer_->write_header(builder, tarraydef::shared_array_of(byte_type, 2), tkArray);
         } catch (...) {
           free_object(builder);
           throw;
         }
         free_object(builder);
       }},
  };
  for (const Case& c : cases) {
    testing_symtable::internal_errors.clear();
    try {
      c.run();
    } catch (...) {
    }
    EXPECT_EQ(testing_symtable::internal_errors, std::vector<std::int32_t>{c.code}) << c.label;
  }
}

}  // namespace
