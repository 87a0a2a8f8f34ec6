// Tests of the typed-constant builder's values of the run-time layout: the
// string records with their headers and labels, dynamic arrays, character
// data, GUIDs, pooled short strings and the offset queries.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "aasmcnst_assembled_fixture.h"
#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen_fixture.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/widechars.h"
#include "modules/fmodule.h"
#include "ncg/ncgcon.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_nodes;

namespace {

using tcsbytes = std::vector<std::uint8_t>;

// The data bytes of a list with the byte offset of every label in it.
struct tcsdata {
  tcsbytes bytes;
  // Offset in bytes at which a label stands, which is the number of data bytes collected before
  // it; a label after 24 bytes of header maps to 24.
  std::map<std::string, std::int64_t> labels;
};

// Gives a test a module of its own as the active module, with its implementation symbol table on
// the symbol table stack, because the builder names record types and labels for the current
// module. The target and the settings are saved by value, so a test may change them freely and
// TearDown puts them back.
class TypedConstStrings : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    enter_routine();
    saved_target_ = target_system;
    saved_settings_ = current_settings;
    // The place of the labels in a string record depends on the target, so the tests start from a
    // fixed one; the Darwin test replaces it in its own body.
    target_system.system = system_aarch64_linux;
    module_ = create<tmodule>(nullptr, shortstring("CONSTS"), std::string(), true);
    module_->interface_symtable = create<tglobalsymtable>("CONSTS", 7);
    module_->implementation_symtable = create<tstaticsymtable>("CONSTS", 7);
    active_module = module_;
    // Pushed after the module is complete and popped by TearDown before the module, which owns the
    // table's place here, is freed.
    symtable_stack->push_table(module_->implementation_symtable);
    // Lookups of the record types count no uses (the test unit is in no
    // unit map).
    lookup_scanner_state = [] { return tlookupscannerstate::evaluating_expression; };
    target_ = TAsmList::create_list();
  }

  // Undoes SetUp from the inside out: the hook and the pushed table go first, then active_module
  // is cleared so that it does not point to a freed module, and the saved globals return before
  // the base fixture cleans up.
  void TearDown() override {
    free_object(target_);
    lookup_scanner_state = nullptr;
    symtable_stack->pop_table(module_->implementation_symtable);
    active_module = nullptr;
    free_object(module_);
    target_system = saved_target_;
    current_settings = saved_settings_;
    NodeTreeFixture::TearDown();
  }

  static ttai_typedconstbuilder* new_builder() { return typed_const_builder_class->create_builder({}); }

  // Little-endian bytes of the constants and strings; the pointer-sized
  // values of the target's size.
  static tcsdata data_of(const TAsmList* list) {
    // Walks the list once and keeps a running byte count. Items of other kinds, such as sections
    // and alignments, are passed over without a trace, so a padding made by an alignment item
    // would not show up in the bytes.
    tcsdata data;
    for (TLinkedListItem* link = list->first; link != nullptr; link = link->next) {
      if (auto* value = dynamic_cast<tai_const*>(link)) {
        // The value is shifted as unsigned and its low byte comes first: 65001 is 0xFDE9, so two
        // bytes give E9 FD, and -1 gives 0xFF for as many bytes as the constant is wide.
        for (std::int32_t i = 0; i < value->get_byte_size(); ++i)
          data.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value->value) >> (8 * i)));
      } else if (auto* text = dynamic_cast<tai_string*>(link)) {
        // Goes by the stored length and not by a terminator, so zero characters inside or at the
        // end of the text are counted too.
        data.bytes.insert(data.bytes.end(), text->bytes, text->bytes + text->length);
      } else if (auto* label = dynamic_cast<tai_label*>(link)) {
        // A label takes no bytes itself; it gets the offset of whatever data comes after it.
        data.labels[std::string(label->label->TKZHashObject::name_text().view())] =
            static_cast<std::int64_t>(data.bytes.size());
      }
    }
    return data;
  }

  static std::string name_of(const TAsmSymbol* sym) { return std::string(sym->TKZHashObject::name_text().view()); }

  // Bytes of a pointer-sized value.
  static tcsbytes pointer_bytes(std::int64_t value) {
    // Written with the size of a pointer as the builder uses it, so the expected bytes follow the
    // configured size; with 8 bytes, 3 gives 3 and seven zeros.
    tcsbytes bytes;
    for (std::int64_t i = 0; i < build_pointer_size; ++i)
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    return bytes;
  }

  // Lets an expected record be written in its parts, header, counters and text, in the order in
  // which they lie in memory.
  static tcsbytes joined(std::initializer_list<tcsbytes> parts) {
    tcsbytes all;
    for (const tcsbytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  tmodule* module_ = nullptr;
  TAsmList* target_ = nullptr;

 private:
  tsysteminfo saved_target_;
  tsettings saved_settings_;
};

// ---------------------------------------------------------------------------
// String records

TEST_F(TypedConstStrings, AnsiStringRecordHasItsHeaderAndTheLabelAtTheFirstCharacter) {
  ttai_typedconstbuilder* builder = new_builder();
  // The record goes straight into target_ and not into the builder's own list, which is why the
  // builder can be freed before the bytes are read.
  const tasmlabofs where = builder->add_ansistring_data(target_, "abc", 3, 65001);
  free_object(builder);
  ASSERT_NE(where.lab, nullptr);
  EXPECT_EQ(where.ofs, 0) << "references use the label itself";
  const tcsdata data = data_of(target_);
  // Code page 65001 as E9 FD, character size 1 as 01 00, four zero bytes, then the reference count
  // -1 and the length 3, both pointer-sized. The text ends in a zero that the length does not
  // count.
  EXPECT_EQ(data.bytes, joined({{0xE9, 0xFD, 0x01, 0x00, 0, 0, 0, 0}, pointer_bytes(-1), pointer_bytes(3),
                                {'a', 'b', 'c', 0}}));
  // Distance from the start of the record to the first character: 8 bytes of fixed fields and two
  // pointer-sized values, so 24 where pointers have 8 bytes.
  const std::int64_t header = 2 * build_pointer_size + 8;
  // The whole map is compared, so an extra label fails the test as well: the returned one stands
  // at the text and the derived one at the start of the record.
  EXPECT_EQ(data.labels, (std::map<std::string, std::int64_t>{{name_of(where.lab), header},
                                                              {name_of(where.lab) + "$strlab", 0}}))
      << "the record's data symbol is the label with \"$strlab\"";

  // A second string of the same length fills the same record type.
  ttypesym* record_sym = find_type_in_current_module(shortstring("$ansistrrec3"));
  ASSERT_NE(record_sym, nullptr);
  auto* record = static_cast<trecorddef*>(record_sym->type_def);
  // Counted before the second string is added, so that the later comparison shows whether the
  // builder appended to the existing record type.
  const std::int32_t fields = record->member_table->symbols->item_count();
  // Three characters and the terminating zero after the header, with no rounding at the end: 24 +
  // 4 = 28 for 8-byte pointers.
  EXPECT_EQ(record->byte_size(), header + 4);
  builder = new_builder();
  // The code page differs but the length is the same. Only the length is part of the type's name,
  // so this must find the type made for "abc".
  builder->add_ansistring_data(target_, "xyz", 3, 0);
  free_object(builder);
  EXPECT_EQ(find_type_in_current_module(shortstring("$ansistrrec3")), record_sym);
  EXPECT_EQ(record->member_table->symbols->item_count(), fields) << "no fields appended again";
  // target_ now holds both records back to back, and as they have the same length the bytes simply
  // double.
  EXPECT_EQ(data_of(target_).bytes.size(), 2 * data.bytes.size());
}

TEST_F(TypedConstStrings, OnDarwinTheReferencesSkipTheHeaderAndThereIsNoInnerLabel) {
  // Set before the builder is made, since the placing of the labels is decided while the record is
  // built.
  target_system.system = system_aarch64_darwin;
  ttai_typedconstbuilder* builder = new_builder();
  const tasmlabofs where = builder->add_ansistring_data(target_, "abc", 3, 65001);
  free_object(builder);
  // The label stands at the start of the record here, so a reference reaches the first character
  // by adding the size of the header, 24 with 8-byte pointers.
  EXPECT_EQ(where.ofs, 2 * build_pointer_size + 8);
  const tcsdata data = data_of(target_);
  // One label at offset 0 and nothing else; on the other target the same call leaves two.
  EXPECT_EQ(data.labels, (std::map<std::string, std::int64_t>{{name_of(where.lab), 0}}));
  // The layout of the data is the same as on Linux, header plus three characters plus zero; the
  // label is what differs.
  EXPECT_EQ(data.bytes.size(), static_cast<std::size_t>(2 * build_pointer_size + 8 + 4));
}

TEST_F(TypedConstStrings, UnicodeStringRecordsHoldSixteenBitCharacters) {
  // Shared by both cases and freed after the loop; the builder reads it while adding the data.
  tcompilerwidecharptr text = nullptr;
  widestring_create(text);
  widestring_append_unit(text, 'a');
  // A character whose two bytes differ, so that a wrong byte order would be seen: 0x263A must come
  // out as 3A 26.
  widestring_append_unit(text, 0x263A);
  struct Case {
    const char* what;
    bool winlike;
    tcsbytes header;
    tcsbytes tail;
    const char* record_name;
  };
  // The first header has code page 1200 as B0 04, character size 2, the reference count and the
  // length 2 in characters. The second is a lone 4-byte length in bytes, 2 * 2 = 4; with the 6
  // bytes of text and terminator that makes 10, and two zeros bring the record to 12.
  const std::vector<Case> cases{
      {"unicode string", false, joined({{0xB0, 0x04, 0x02, 0x00, 0, 0, 0, 0}, pointer_bytes(-1), pointer_bytes(2)}), {},
       "$unicodestrrec2"},
      {"windows-like wide string: the length in bytes, the record padded to 4", true, {4, 0, 0, 0}, {0, 0},
       "$widestrrec2"},
  };
  for (const Case& c : cases) {
    // A fresh list per case, so the label offsets count from the start of this record and not from
    // the end of the previous one.
    TAsmList* target = TAsmList::create_list();
    ttai_typedconstbuilder* builder = new_builder();
    const tasmlabofs where = builder->add_unicodestring_data(target, text, 1200, c.winlike);
    free_object(builder);
    const tcsdata data = data_of(target);
    EXPECT_EQ(data.bytes, joined({c.header, {'a', 0, 0x3A, 0x26, 0, 0}, c.tail})) << c.what;
    // In both layouts the returned label stands at the first character, behind 24 bytes in the
    // first case (8-byte pointers) and behind 4 in the second.
    EXPECT_EQ(data.labels.at(name_of(where.lab)), static_cast<std::int64_t>(c.header.size())) << c.what;
    EXPECT_EQ(data.labels.count(name_of(where.lab) + "$strlab"), 1u) << c.what;
    // The number in the type's name is the count of characters, also for the windows-like string
    // whose header holds the length in bytes: 2 and not 4.
    EXPECT_NE(find_type_in_current_module(shortstring(c.record_name)), nullptr) << c.what;
    free_object(target);
  }
  widestring_free(text);
}

TEST_F(TypedConstStrings, StringReferencesAreTypedByKind) {
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  struct Case {
    tstringtype kind;
    bool winlike;
    tdef* expected;
  };
  // A wide string shares the type of the unicode string unless it is windows-like; the last two
  // rows differ in that flag alone.
  for (const Case& c : std::vector<Case>{{st_ansistring, false, default_ansistring_type},
                                         {st_unicodestring, false, unicodestring_type},
                                         {st_widestring, false, unicodestring_type},
                                         {st_widestring, true, widestring_type}}) {
    // A record of one field of the expected type takes the address; any
    // other type is refused by the aggregate check.
    trecorddef* record = crecorddef->construct_internal(shortstring(), 1, 1, 1);
    // The field's type is the actual check: adding the address with a different type would raise
    // an internal error before the expectations below are reached.
    record->append_field(shortstring(), c.expected);
    ttai_typedconstbuilder* builder = new_builder();
    builder->open_aggregate(record);
    // The offset 24 stands for a label at the start of a record, as the builder returns it on
    // Darwin; it has to arrive unchanged in the emitted constant.
    builder->add_symbol_address_typed(tasmlabofs{label, 24}, 3, c.kind, c.winlike, char_pointer_type);
    builder->close_aggregate(record);
    auto* item = dynamic_cast<tai_const*>(builder->list->last);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->symbol, label);
    EXPECT_EQ(item->symbol_offset, 24);
    free_object(builder);
  }
  ttai_typedconstbuilder* builder = new_builder();
  // A short string is stored in place and has no reference type, so the kind is refused here and
  // has no record name below.
  EXPECT_EQ(qxc_test::internal_error_of([&] { builder->add_symbol_address_typed({label, 0}, 1, st_shortstring, false, nullptr); }),
            2015122101);
  EXPECT_EQ(qxc_test::internal_error_of([&] { ttai_typedconstbuilder::string_record_name(st_shortstring, false, 1); }),
            2014080402);
  TAsmLabel* other = label;
  // The common header step is for the reference-counted kinds; a caller with a wide string has to
  // choose the layout itself before it gets here.
  EXPECT_EQ(qxc_test::internal_error_of([&] { builder->add_string_record_header(st_widestring, 1, 0, other); }), 2014080401);
  free_object(builder);
}

// ---------------------------------------------------------------------------
// Dynamic arrays, character data, GUIDs, pooled short strings

TEST_F(TypedConstStrings, DynamicArrayHasReferenceCountHighIndexLabelAndElements) {
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  // Kept because add_dynarray_data replaces label by the label of the whole record, while the
  // elements stay under the one passed in.
  TAsmLabel* const elements_label = label;
  ttai_typedconstbuilder* builder = new_builder();
  ttypedconstplaceholder* high = nullptr;
  // Emits the reference count and leaves a placeholder for the high index, which is not known
  // until the elements have been added.
  const tasmlabofs where = builder->add_dynarray_data(longint_type, label, high);
  for (std::int64_t value : {10, 20, 30}) builder->add_sized_integer_constant(value, longint_type);
  // Takes the number of elements and stores the highest index, so 3 becomes 2. It fills the
  // placeholder and closes the record whose type it returns; the placeholder object itself stays
  // with the caller, who frees it.
  trecorddef* record = builder->add_high_bound(nullptr, 3, high);
  free_object(high);
  EXPECT_EQ(where.lab, elements_label);
  EXPECT_EQ(where.ofs, 0);
  EXPECT_EQ(name_of(label), name_of(elements_label) + "$dynarrlab");
  // Two pointer-sized values and three 4-byte elements, 16 + 12 = 28 with 8-byte pointers.
  EXPECT_EQ(record->byte_size(), 2 * build_pointer_size + 12);
  const tcsdata data = data_of(builder->list);
  EXPECT_EQ(data.bytes, joined({pointer_bytes(-1), pointer_bytes(2), {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0}}));
  // The list has not been sealed, so the label of the record itself is not in it; just the label
  // of the elements is, behind the two header values.
  EXPECT_EQ(data.labels, (std::map<std::string, std::int64_t>{{name_of(elements_label), 2 * build_pointer_size}}));
  free_object(builder);
}

TEST_F(TypedConstStrings, CharacterDataShortStringsAndGuids) {
  struct Case {
    const char* what;
    std::function<void(ttai_typedconstbuilder*)> build;
    tcsbytes expected;
  };
  // The builder reads the GUID type from this global. A small record of the test's own takes its
  // place and the old one returns at the end.
  trecorddef* saved_guid = guid_record_type;
  trecorddef* guid = crecorddef->construct_internal(shortstring("TGUID"), 4, 1, 8);
  // Declared in another order than the fields are chosen in: the names
  // place the values.
  guid->append_field(shortstring("DATA1"), ulong_type);
  guid->append_field(shortstring("DATA2"), word_type);
  guid->append_field(shortstring("DATA3"), word_type);
  // The last eight bytes form one array field, so the builder has to open an inner aggregate for
  // them and close it again.
  guid->append_field(shortstring("DATA4"), tarraydef::shared_array_of(byte_type, 8));
  guid->member_table->align_record_size();
  guid_record_type = guid;
  const std::vector<Case> cases{
      {"empty character data", [](ttai_typedconstbuilder* b) { b->add_pchar_data(new char[1]{0}, 0, false); }, {0}},
      {"character data copied",
       [](ttai_typedconstbuilder* b) {
         // The text lives on the stack and is gone when the bytes are read after the call, so it
         // must be copied; the case before hands over a heap buffer instead.
         char text[] = "hi";
         b->add_pchar_data(text, 2, true);
       },
       {'h', 'i', 0}},
      {"short string", [](ttai_typedconstbuilder* b) { b->add_shortstring(shortstring("ab")); }, {2, 'a', 'b'}},
      {"empty short string", [](ttai_typedconstbuilder* b) { b->add_shortstring(shortstring()); }, {0}},
      {"GUID by field names",
       [](ttai_typedconstbuilder* b) {
         // The first three values are numbers and come out low byte first, 0x01020304 as 4 3 2 1,
         // while the eight single bytes keep their order.
         b->add_guid(tguid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}});
       },
       {4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    ttai_typedconstbuilder* builder = new_builder();
    c.build(builder);
    EXPECT_EQ(data_of(builder->list).bytes, c.expected) << c.what;
    // An aggregate left open would make the next value of a real caller land inside it.
    EXPECT_EQ(builder->current_aggregate(), nullptr) << c.what << ": every aggregate closed";
    free_object(builder);
  }
  // The loop has no check that leaves the test early, so a failing case still reaches this line.
  guid_record_type = saved_guid;
}

TEST_F(TypedConstStrings, PooledShortStringIsEmittedOnceAndShared) {
  ttai_typedconstbuilder* builder = new_builder();
  // Adds a pointer to the builder's list, while the text goes to the common list of typed
  // constants.
  builder->add_pooled_shortstring_address(shortstring("abc"));
  builder->add_pooled_shortstring_address(shortstring("abc"));
  builder->add_pooled_shortstring_address(shortstring("abd"));
  std::vector<TAsmSymbol*> targets;
  for (TLinkedListItem* item = builder->list->first; item != nullptr; item = item->next)
    if (auto* value = dynamic_cast<tai_const*>(item)) targets.push_back(value->symbol);
  ASSERT_EQ(targets.size(), 3u);
  // Equal texts share one symbol, so the pointers can be compared by it.
  EXPECT_EQ(targets[0], targets[1]);
  EXPECT_NE(targets[0], targets[2]);
  const tcsdata pooled = data_of(current_asmdata->lists[al_typedconsts]);
  // A pooled text is its length, its characters and a closing zero, five bytes for three
  // characters. Two texts for three references show that the second "abc" added nothing, and the
  // text of the third starts at 5.
  EXPECT_EQ(pooled.bytes, (tcsbytes{3, 'a', 'b', 'c', 0, 3, 'a', 'b', 'd', 0}));
  EXPECT_EQ(pooled.labels.at(name_of(targets[0])), 0);
  EXPECT_EQ(pooled.labels.at(name_of(targets[2])), 5);
  free_object(builder);
}

// ---------------------------------------------------------------------------
// Offset queries

class TypedConstOffsets : public TypedConstStrings {
 protected:
  // The offset a query with the given steps ends with, through an ordinal
  // end step (which leaves the offset readable before it).
  static std::int64_t offset_after(const std::function<void(ttai_typedconstbuilder*)>& steps) {
    ttai_typedconstbuilder* builder = new_builder();
    // Starts the offset at 0; the steps that follow add to it and emit nothing by themselves.
    builder->start_offset_query(longint_type);
    steps(builder);
    // Must be read before the end step, which closes the query and so gives the field up.
    const std::int64_t offset = builder->query_offset;
    // The query has to be ended, because freeing a builder with an active one is reported as an
    // internal error.
    builder->offset_end_with_ordinal(0, ptr_sint_type);
    free_object(builder);
    return offset;
  }

  static tarraydef* array_of(std::int64_t low, std::int64_t high, tdef* element) {
    tarraydef* array = carraydef->construct(low, high, ptr_sint_type);
    array->assign_element_def(element);
    return array;
  }
};

TEST_F(TypedConstOffsets, ArrayIndicesAndFieldsAddTheirOffsets) {
  // Has no fields and so a size of 0; any index into an array of it is multiplied by 0.
  trecorddef* empty = crecorddef->construct_internal(shortstring(), 1, 1, 1);
  empty->member_table->align_record_size();
  // A lies at 0 and B, with its 4-byte alignment, at 4.
  trecorddef* pair = crecorddef->construct_internal(shortstring(), 4, 1, 8);
  pair->append_field(shortstring("A"), byte_type);
  pair->append_field(shortstring("B"), longint_type);
  pair->member_table->align_record_size();
  tdef* bitpacked = array_of(0, 9, byte_type);
  static_cast<tarraydef*>(bitpacked)->array_options.include(ado_IsBitPacked);
  struct Case {
    const char* what;
    std::function<void(ttai_typedconstbuilder*)> steps;
    std::int64_t offset;
    std::string messages;
  };
  // The offset is (index - low bound) * element size: (5 - 1) * 4 = 16 for the first case and (0 -
  // -3) * 2 = 6 for the second. Types that cannot be indexed this way report a message and still
  // count in bytes from 0.
  const std::vector<Case> cases{
      {"element 5 of [1..10] of longint",
       [](ttai_typedconstbuilder* b) { b->offset_add_array_index(array_of(1, 10, longint_type), constexprint_from_int64(5)); },
       16, ""},
      {"a negative low bound",
       [](ttai_typedconstbuilder* b) { b->offset_add_array_index(array_of(-3, 3, word_type), constexprint_from_int64(0)); },
       6, ""},
      {"a string indexes bytes from 0",
       [](ttai_typedconstbuilder* b) { b->offset_add_array_index(shortstring_type, constexprint_from_int64(7)); }, 7,
       ""},
      {"an array of empty records moves nothing",
       [&](ttai_typedconstbuilder* b) { b->offset_add_array_index(array_of(0, 9, empty), constexprint_from_int64(1000)); },
       0, ""},
      {"a field, then an element inside it",
       [&](ttai_typedconstbuilder* b) {
         // B starts at 4 and the element adds 2, so the steps add up to 6 and do not replace one
         // another.
         b->offset_add_field(pair, static_cast<tfieldvarsym*>(pair->member_table->symbols->item_at(1)));
         b->offset_add_array_index(array_of(0, 3, byte_type), constexprint_from_int64(2));
       },
       6, ""},
      {"fields by name",
       [&](ttai_typedconstbuilder* b) { b->offset_add_fields_by_name(pair, {shortstring("B")}); }, 4, ""},
      {"a bit-packed array: 1-byte elements from 0",
       [&](ttai_typedconstbuilder* b) { b->offset_add_array_index(bitpacked, constexprint_from_int64(3)); }, 3,
       "3222;"},
      {"not an array", [](ttai_typedconstbuilder* b) { b->offset_add_array_index(longint_type, constexprint_from_int64(3)); },
       3, "3203;"},
  };
  for (const Case& c : cases) {
    const std::string before = shown_message_numbers();
    EXPECT_EQ(offset_after(c.steps), c.offset) << c.what;
    // The message numbers form one growing string, so the part from before the case is cut off and
    // only what this case reported is compared.
    EXPECT_EQ(shown_message_numbers().substr(before.size()), c.messages) << c.what;
  }
}

TEST_F(TypedConstOffsets, IndicesBeyondTheSixtyFourBitRangeReportTheRangeAndKeepTheOffset) {
  // Two element sizes, 1 and 8, so that the sum and the product can overflow separately.
  tarraydef* bytes = array_of(0, 9, byte_type);
  tarraydef* quads = array_of(0, 9, int64_type);
  trecorddef* pair = crecorddef->construct_internal(shortstring(), 4, 1, 8);
  pair->append_field(shortstring("A"), int64_type);
  pair->append_field(shortstring("B"), int64_type);
  pair->member_table->align_record_size();
  auto* second = static_cast<tfieldvarsym*>(pair->member_table->symbols->item_at(1));
  struct Case {
    const char* what;
    std::function<void(ttai_typedconstbuilder*)> steps;
    std::int64_t offset;
    const char* text;
  };
  // The limits in the messages depend on the step. With 8 bytes already counted the largest index
  // is 9223372036854775807 - 8 = 9223372036854775799, and with 8-byte elements it is
  // 9223372036854775807 / 8 rounded down, 1152921504606846975.
  const std::vector<Case> cases{
      {"the distance to the low bound is no 64-bit value",
       [&](ttai_typedconstbuilder* b) { b->offset_add_array_index(bytes, constexprint_from_qword(1ULL << 63)); }, 0,
       "range check error while evaluating constants (9223372036854775808 must be between -9223372036854775808 and "
       "9223372036854775807)"},
      {"the sum leaves the range",
       [&](ttai_typedconstbuilder* b) {
         // Moves the offset to 8 first; the index after it is refused, and 8 must remain rather
         // than 0 or a wrapped sum.
         b->offset_add_field(pair, second);
         b->offset_add_array_index(bytes, constexprint_from_int64(INT64_MAX - 5));
       },
       8,
       "range check error while evaluating constants (9223372036854775802 must be between 0 and "
       "9223372036854775799)"},
      {"the product leaves the range",
       [&](ttai_typedconstbuilder* b) { b->offset_add_array_index(quads, constexprint_from_int64(INT64_C(1) << 61)); },
       0,
       "range check error while evaluating constants (2305843009213693952 must be between 0 and "
       "1152921504606846975)"},
  };
  for (const Case& c : cases) {
    testing_symtable::shown_messages.clear();
    const std::int64_t offset = offset_after(c.steps);
    std::vector<std::string> texts;
    for (const auto& m : testing_symtable::shown_messages) texts.push_back(std::to_string(m.number) + " " + m.text);
    EXPECT_EQ(offset, c.offset) << c.what;
    // The comparison of the whole list makes sure that the range is reported once per refused
    // index.
    EXPECT_EQ(texts, std::vector<std::string>{std::string("4109 ") + c.text}) << c.what;
  }
}

TEST_F(TypedConstOffsets, EndStepsEmitTheAddressPlusTheOffset) {
  // A resource string: its record's "CURRENTVALUE" field.
  auto* resource = create<tconstsym>(shortstring("GREETING"), constresourcestring, default_ansistring_type);
  // The assembler name of the resource string is composed from its symbol table, so the symbol
  // needs to be in one before its address is taken.
  module_->implementation_symtable->insert_symbol(resource, false);
  ttai_typedconstbuilder* builder = new_builder();
  builder->start_offset_query(default_ansistring_type);
  // Finds the field offset by itself, so the query must still stand at 0 when it is called; one of
  // the faults below covers that.
  builder->offset_end_with_resource_string(resource);
  auto* item = dynamic_cast<tai_const*>(builder->list->last);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->symbol, nullptr);
  EXPECT_EQ(name_of(item->symbol),
            std::string(compose_assembler_name(shortstring("RESSTR"), module_->implementation_symtable, shortstring("GREETING")).view()));
  EXPECT_EQ(item->symbol_offset, build_pointer_size) << "CURRENTVALUE follows the name";
  // The end step closes the query, which lets the same builder start the next one without a fault.
  EXPECT_FALSE(builder->offset_query_active());

  // A symbol: the offset of the steps.
  TAsmSymbol* sym = current_asmdata->enter_plain_symbol_definition(shortstring("TABLE"), AB_GLOBAL, AT_DATA, nullptr);
  builder->start_offset_query(longint_type);
  // Index 3 of 4-byte elements from a low bound of 0, so 12 bytes.
  builder->offset_add_array_index(array_of(0, 3, longint_type), constexprint_from_int64(3));
  builder->offset_end_with_symbol(sym, longint_type);
  item = dynamic_cast<tai_const*>(builder->list->last);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->symbol, sym);
  EXPECT_EQ(item->symbol_offset, 12);

  trecorddef* empty = crecorddef->construct_internal(shortstring(), 1, 1, 1);
  struct Fault {
    std::int32_t code;
    std::function<void()> run;
  };
  auto* plain = create<tconstsym>(shortstring("PLAIN"), constord, longint_type);
  module_->implementation_symtable->insert_symbol(plain, false);
  // One builder serves all the cases. They cover an ordinary constant passed as a resource string,
  // an offset other than 0 before a resource string or a routine, a second query inside a first,
  // an integer constant with a 3-byte array type, and field names that are none or unknown.
  const std::vector<Fault> faults{
      {2014062102, [&] {
         builder->start_offset_query(longint_type);
         builder->offset_end_with_resource_string(plain);
       }},
      {2014062103, [&] {
         builder->start_offset_query(longint_type);
         // Set by hand, which is the shortest way to a query that has already moved.
         builder->query_offset = 4;
         builder->offset_end_with_resource_string(resource);
       }},
      {2014062101, [&] {
         builder->start_offset_query(longint_type);
         builder->start_offset_query(longint_type);
       }},
      {2014092101, [&] {
         builder->start_offset_query(longint_type);
         builder->query_offset = 4;
         builder->offset_end_with_routine(nullptr);
       }},
      {2014100501, [&] { builder->add_sized_integer_constant(1, tarraydef::shared_array_of(byte_type, 3)); }},
      {2015071601, [&] { builder->offset_add_fields_by_name(empty, {}); }},
      {2015071505, [&] { builder->offset_add_fields_by_name(empty, {shortstring("NOSUCHFIELD")}); }},
  };
  for (const Fault& f : faults) {
    EXPECT_EQ(qxc_test::internal_error_of(f.run), f.code);
    // A fault leaves the query open. Without the reset the next start would raise 2014062101 in
    // place of the expected code, and freeing the builder at the end would fail.
    builder->query_offset = no_offset_query;
  }
  free_object(builder);
}

}  // namespace

// ---------------------------------------------------------------------------
// As the assembler sees them

namespace {

// Sends the data through the assembler and compares the finished sections, so section names and
// the real encoding are covered, which the item lists cannot show.
class AssembledStringData : public AssembledTypedConstants {
 protected:
  void SetUp() override {
    AssembledTypedConstants::SetUp();
    // Same need as in the other fixture: the record types are looked up while the data is built,
    // and that must not count as a use of a unit.
    lookup_scanner_state = [] { return tlookupscannerstate::evaluating_expression; };
  }
  void TearDown() override {
    lookup_scanner_state = nullptr;
    AssembledTypedConstants::TearDown();
  }

  static tcsbytes pointer_sized(std::int64_t value) {
    tcsbytes bytes;
    for (std::int64_t i = 0; i < build_pointer_size; ++i)
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    return bytes;
  }
};

// All the pieces are emitted first and assembled together in one run; each is then found by the
// end of its section's name and compared byte for byte.
TEST_F(AssembledStringData, StringRecordsDynamicArraysAndConstantNodes) {
  struct Piece {
    std::string section;  // the end of its section's name
    tcsbytes expected;
  };
  std::vector<Piece> pieces;
  auto concat = [](std::initializer_list<tcsbytes> parts) {
    tcsbytes all;
    for (const tcsbytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };

  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder({});
  // Written directly to the list that is assembled later; its section is named after the returned
  // label.
  const tasmlabofs text = builder->add_ansistring_data(current_asmdata->lists[al_typedconsts], "abc", 3, 65001);
  free_object(builder);
  pieces.push_back({std::string(text.lab->TKZHashObject::name_text().view()),
                    concat({{0xE9, 0xFD, 0x01, 0x00, 0, 0, 0, 0}, pointer_sized(-1), pointer_sized(3), {'a', 'b', 'c', 0}})});

  // The option gives the array a section of its own, so that it can be found by name and holds no
  // other data.
  builder = typed_const_builder_class->create_builder({tcalo_new_section});
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  ttypedconstplaceholder* high = nullptr;
  builder->add_dynarray_data(longint_type, label, high);
  for (std::int64_t value : {0x11, 0x22, 0x33}) builder->add_sized_integer_constant(value, longint_type);
  trecorddef* array = builder->add_high_bound(nullptr, 3, high);
  free_object(high);
  // The type returned by add_high_bound is the type of the complete record, header included, and
  // is what the data is sealed with.
  seal(builder, "csdynarr", array);
  pieces.push_back({"csdynarr", concat({pointer_sized(-1), pointer_sized(2), {0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0, 0, 0}})});

  auto* single = new tcgrealconstnode(0.1, s32real_type);
  // The node is built by hand without a type pass, so its result type has to be set before code is
  // generated.
  single->resultdef = s32real_type;
  single->generate_code();
  // 0.1 in single precision is 0x3DCCCCCD, low byte first. The name of the label is copied here
  // because the node is deleted next.
  pieces.push_back({std::string(single->lab_real->TKZHashObject::name_text().view()), {0xCD, 0xCC, 0xCC, 0x3D}});
  delete single;

  auto* empty_short = new tcgstringconstnode(shortstring());
  empty_short->cst_type = cst_shortstring;
  empty_short->resultdef = shortstring_type;
  empty_short->generate_code();
  // An empty short string still takes two bytes: the length 0 and a closing zero.
  pieces.push_back({std::string(empty_short->lab_str->TKZHashObject::name_text().view()), {0, 0}});
  delete empty_short;

  // Has to come after the last piece, since what is emitted later would not be in the result.
  const auto sections = assembled_sections();
  for (const Piece& p : pieces) EXPECT_EQ(section_ending_in(sections, p.section), p.expected) << p.section;
}

}  // namespace
