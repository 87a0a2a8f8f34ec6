// Tests of the typed-constant builder: the padding of records as their
// layouts say, nested layout records, placeholders, the sealing of the data
// (sections, alignment, symbols, collected sections), internal data, the
// typed-constant items, and the producer faults it reports.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen_fixture.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_nodes;

namespace {

using tcbbytes = std::vector<std::uint8_t>;

// Like the fixture of the string tests, but without a pushed symbol table or a fixed target: these
// tests read the builder's own list, and the ones that depend on the target choose it themselves.
class TypedConstBuilder : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    enter_routine();
    // Whole copies, as several tests overwrite the system or the limits of the constant alignment.
    saved_target_ = target_system;
    saved_settings_ = current_settings;
    module_ = create<tmodule>(nullptr, shortstring("CONSTS"), std::string(), true);
    module_->interface_symtable = create<tglobalsymtable>("CONSTS", 7);
    module_->implementation_symtable = create<tstaticsymtable>("CONSTS", 7);
    active_module = module_;
  }

  void TearDown() override {
    // Cleared before the module is freed, so that no code run by the clean-up finds a freed module
    // as the active one.
    active_module = nullptr;
    free_object(module_);
    target_system = saved_target_;
    current_settings = saved_settings_;
    NodeTreeFixture::TearDown();
  }

  static ttai_typedconstbuilder* new_builder(ttcasmlistoptions options = {}) {
    // Goes through the class variable and not through a constructor, so the tests run with
    // whichever builder class is registered there.
    return typed_const_builder_class->create_builder(options);
  }

  // A record of the packing (-2 bit-packed) with one field per type.
  static trecorddef* record_of(std::int8_t packing, const std::vector<tdef*>& types) {
    trecorddef* record = crecorddef->construct_internal(shortstring(), packing, 1, 8);
    for (tdef* type : types) record->append_field(shortstring(), type);
    // Rounds the size up to the record's alignment once the fields are in: a longint and a byte at
    // 4-byte alignment take 5 bytes and become 8. The builder pads up to this size on closing, so
    // the call must come last.
    record->member_table->align_record_size();
    return record;
  }

  // One value per field, by the field's size.
  static void emit_record(ttai_typedconstbuilder* builder, trecorddef* record, const std::vector<std::int64_t>& values) {
    // Opens, fills and closes the record the way a producer does; the padding between the fields
    // and at the end comes from the builder. There may be fewer values than fields but not more,
    // which is a fault of its own.
    builder->open_aggregate(record);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The fields are taken by position, which works because the record's table has nothing in it
      // but fields.
      auto* field = static_cast<tfieldvarsym*>(record->member_table->symbols->item_at(static_cast<std::int32_t>(i)));
      builder->add_sized_integer_constant(values[i], field->var_def);
    }
    builder->close_aggregate(record);
  }

  // The data bytes of the list, little-endian; markers and other items
  // are test failures.
  static tcbbytes data_bytes(const TAsmList* list) {
    // Meant for lists that are not sealed yet: the section, alignment and symbol items of a sealed
    // one would be reported as failures.
    tcbbytes bytes;
    for (TLinkedListItem* link = list->first; link != nullptr; link = link->next) {
      if (auto* value = dynamic_cast<tai_const*>(link)) {
        // The low byte is taken first, so an int32 of 0x2A gives 2A 00 00 00.
        for (std::int32_t i = 0; i < value->get_byte_size(); ++i)
          bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value->value) >> (8 * i)));
      } else if (auto* text = dynamic_cast<tai_string*>(link)) {
        bytes.insert(bytes.end(), text->bytes, text->bytes + text->length);
      } else {
        // Notes the failure and goes on, so the comparison of the bytes still prints what was
        // there. This is how a marker left behind by the builder is noticed.
        ADD_FAILURE() << "item of kind " << static_cast<int>(static_cast<tai*>(link)->item_kind) << " in the data";
      }
    }
    return bytes;
  }

  // For sealed lists, where the order of section, alignment, symbols and data matters more than
  // the values.
  static std::vector<taitype> kinds(const TAsmList* list) {
    std::vector<taitype> result;
    for (TLinkedListItem* item = list->first; item != nullptr; item = item->next)
      result.push_back(static_cast<tai*>(item)->item_kind);
    return result;
  }

  // Returns null when the list has no such item, so a caller can use it both to find an item and
  // to show that there is none.
  template <class T>
  static T* first_item(const TAsmList* list) {
    for (TLinkedListItem* item = list->first; item != nullptr; item = item->next)
      if (auto* found = dynamic_cast<T*>(item)) return found;
    return nullptr;
  }

  static TAsmSymbol* data_symbol(const char* name) {
    // The symbol gets no type; the test of the indirect pointer needs one and so enters its symbol
    // itself.
    return current_asmdata->enter_plain_symbol_definition(shortstring(name), AB_GLOBAL, AT_DATA, nullptr);
  }

  tmodule* module_ = nullptr;

 private:
  tsysteminfo saved_target_;
  tsettings saved_settings_;
};

// ---------------------------------------------------------------------------
// Layout

TEST_F(TypedConstBuilder, RecordsArePaddedAsTheirLayoutSays) {
  struct Case {
    const char* what;
    std::int8_t packing;
    std::vector<tdef*> fields;
    tcbbytes expected;
  };
  // The values are 1, 2, 3 by position. In the fourth case the word lies at 0, the byte at 2, five
  // zeros lead to 8 and the int64 starts there, 16 bytes in all.
  const std::vector<Case> cases{
      {"byte, longint with 4-byte alignment", 4, {byte_type, longint_type}, {1, 0, 0, 0, 2, 0, 0, 0}},
      {"byte, longint packed", 1, {byte_type, longint_type}, {1, 2, 0, 0, 0}},
      {"tail padding to the record's size", 4, {longint_type, byte_type}, {1, 0, 0, 0, 2, 0, 0, 0}},
      {"word, byte, int64", 8, {word_type, byte_type, int64_type},
       {1, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}},
      {"bit-packed: no padding at all", -2, {byte_type, longint_type}, {1, 2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    trecorddef* record = record_of(c.packing, c.fields);
    ttai_typedconstbuilder* builder = new_builder();
    std::vector<std::int64_t> values;
    // Small values that differ from zero, so that they stand out from the padding.
    for (std::size_t i = 0; i < c.fields.size(); ++i) values.push_back(static_cast<std::int64_t>(i) + 1);
    emit_record(builder, record, values);
    EXPECT_EQ(data_bytes(builder->list), c.expected) << c.what;
    free_object(builder);
  }
}

TEST_F(TypedConstBuilder, ArrayOfRecordsIsPaddedInsideEachElementAndNotBetween) {
  trecorddef* record = record_of(4, {byte_type, longint_type});
  // The element is 8 bytes long with its tail included, so the second one follows at once and the
  // array has nothing to add between them.
  tdef* array = tarraydef::shared_array_of(record, 2);
  ttai_typedconstbuilder* builder = new_builder();
  builder->open_aggregate(array);
  // Byte 1, three zeros, then 0x2A in four bytes: the gap belongs to the record and appears again
  // in the second element.
  emit_record(builder, record, {1, 0x2A});
  emit_record(builder, record, {2, 0x2B});
  builder->close_aggregate(array);
  EXPECT_EQ(data_bytes(builder->list), (tcbbytes{1, 0, 0, 0, 0x2A, 0, 0, 0, 2, 0, 0, 0, 0x2B, 0, 0, 0}));
  free_object(builder);
}

TEST_F(TypedConstBuilder, RecordInsideARecordIsPaddedAsAField) {
  trecorddef* inner = record_of(8, {int64_type});
  // The inner record has an alignment of 8, so it lies at 8 although a byte comes before it; the
  // last byte is at 16 and the size is 24.
  trecorddef* outer = record_of(8, {byte_type, inner, byte_type});
  ttai_typedconstbuilder* builder = new_builder();
  builder->open_aggregate(outer);
  builder->add_sized_integer_constant(1, byte_type);
  // The inner record is opened while the outer one is open, and it is this opening that makes the
  // builder pad the outer one from 1 to 8.
  emit_record(builder, inner, {2});
  builder->add_sized_integer_constant(3, byte_type);
  builder->close_aggregate(outer);
  EXPECT_EQ(data_bytes(builder->list),
            (tcbbytes{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
  free_object(builder);
}

TEST_F(TypedConstBuilder, NestedLayoutRecordGetsItsPaddingAtItsStartOnceItsAlignmentIsKnown) {
  ttai_typedconstbuilder* builder = new_builder();
  trecorddef* outer = builder->open_layout_record(shortstring(), 8, 1, 1, 8);
  builder->add_sized_integer_constant(1, byte_type);
  // Nothing is known of the fields yet, so the builder cannot tell how many zeros go before this
  // record. It has to remember the place and come back to it when the record is closed.
  builder->open_layout_record(shortstring(), 8, 1, 1, 8);
  // Chosen so that its bytes read 1 to 8 in order, which makes a misplaced padding easy to spot in
  // the expected bytes.
  builder->add_sized_integer_constant(0x0807060504030201, int64_type);
  // Closing fixes the alignment at 8. The seven zeros then go in front of the record's first
  // value, between data that has already been emitted.
  trecorddef* inner = builder->close_layout_record();
  builder->add_sized_integer_constant(9, byte_type);
  EXPECT_EQ(builder->close_layout_record(), outer);

  EXPECT_EQ(inner->natural_alignment(), 8);
  EXPECT_EQ(data_bytes(builder->list), (tcbbytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                                                 9, 0, 0, 0, 0, 0, 0, 0}));
  // The outer record took the inner one as its second field.
  ASSERT_EQ(outer->member_table->symbols->item_count(), 3);
  auto* middle = static_cast<tfieldvarsym*>(outer->member_table->symbols->item_at(1));
  EXPECT_EQ(middle->var_def, inner);
  // The field offset in the type has to agree with the bytes: byte 0, seven of padding, the inner
  // record at 8.
  EXPECT_EQ(middle->field_offset, 8);
  // The last byte lies at 16, which makes 17 bytes, rounded up to 24 by the alignment taken over
  // from the inner record.
  EXPECT_EQ(outer->byte_size(), 24);
  free_object(builder);
}

TEST_F(TypedConstBuilder, PlaceholderIsReplacedInPlaceAndLeavesNoMarker) {
  ttai_typedconstbuilder* builder = new_builder();
  builder->open_layout_record(shortstring(), 8, 1, 1, 8);
  builder->add_sized_integer_constant(1, byte_type);
  // Reserves the place and the field at once. The layout needs the type now, while the value may
  // follow after later values have been added.
  ttypedconstplaceholder* slot = builder->add_value_placeholder(ptr_sint_type);
  builder->add_sized_integer_constant(2, longint_type);
  // The value goes where the slot is and not to the end of the list, although a longint was added
  // in between. Its type has to be the one the slot was made with.
  slot->replace(tai_const::new_machine_word(99), ptr_sint_type);
  // Replacing takes the marker out of the list, but the placeholder object still belongs to the
  // caller.
  free_object(slot);
  trecorddef* record = builder->close_layout_record();

  // With 8-byte pointers: 1 and seven zeros, 99 and seven zeros, then 2 in four bytes and four
  // zeros up to the record's size, 24 bytes in all.
  tcbbytes expected{1};
  expected.resize(build_pointer_size, 0);  // padding before the pointer-sized count
  expected.push_back(99);
  expected.resize(2 * build_pointer_size, 0);
  expected.insert(expected.end(), {2, 0, 0, 0});
  expected.resize(static_cast<std::size_t>(record->byte_size()), 0);
  EXPECT_EQ(data_bytes(builder->list), expected);  // no marker is left either
  free_object(builder);
}

TEST_F(TypedConstBuilder, ValuesInsideAnAggregateAddNoFieldsOfTheirOwn) {
  ttai_typedconstbuilder* builder = new_builder();
  builder->open_layout_record(shortstring(), 1, build_pointer_size, 1, 8);
  tdef* text = tarraydef::shared_array_of(char_type, 3);
  // A record built as it goes appends a field for a value added directly to it. With the array
  // open, the text belongs to the array, and the array as a whole becomes one field.
  builder->open_aggregate(text);
  builder->add_item_value(tai_string::create_from_shortstring("abc"), text);
  builder->close_aggregate(text);
  builder->add_sized_integer_constant(5, byte_type);
  trecorddef* record = builder->close_layout_record();
  // One field for the array and one for the byte; three would mean that the text had been counted
  // on its own as well.
  EXPECT_EQ(record->member_table->symbols->item_count(), 2);
  // Three characters and one byte, 3 + 1.
  EXPECT_EQ(record->member_table->data_size, 4);
  free_object(builder);
}

TEST_F(TypedConstBuilder, ChosenAndNamedFields) {
  // Choosing a field skips the ones before it, with zeros.
  trecorddef* record = record_of(4, {byte_type, longint_type, longint_type});
  ttai_typedconstbuilder* builder = new_builder();
  builder->open_aggregate(record);
  // The builder fills the byte, its three bytes of padding and the first longint with zeros, 8
  // bytes, and the next value lands in the third field.
  builder->choose_next_field(static_cast<tfieldvarsym*>(record->member_table->symbols->item_at(2)));
  builder->add_sized_integer_constant(7, longint_type);
  builder->close_aggregate(record);
  EXPECT_EQ(data_bytes(builder->list), (tcbbytes{0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}));
  free_object(builder);

  // A named field of a layout record carries the name with "$" in front.
  builder = new_builder();
  builder->open_layout_record(shortstring(), 1, 1, 1, 1);
  // Applies to the next field and is used up by it; the second field below must not carry the name
  // again.
  builder->name_next_field("count");
  builder->add_sized_integer_constant(1, byte_type);
  builder->add_sized_integer_constant(2, byte_type);
  record = builder->close_layout_record();
  EXPECT_EQ(static_cast<tsym*>(record->member_table->symbols->item_at(0))->source_name(), shortstring("$count"));
  EXPECT_NE(static_cast<tsym*>(record->member_table->symbols->item_at(1))->source_name(), shortstring("$count"));
  free_object(builder);
}

TEST_F(TypedConstBuilder, AggregateKindsOfTypes) {
  struct Case {
    tdef* def;
    ttypedconstkind kind;
  };
  // The kind tells whether the data itself has parts. An ansistring is simple because its value is
  // a pointer to the text, while a short string holds its characters in place and counts as an
  // array. A missing type counts as simple too.
  const std::vector<Case> cases{
      {longint_type, tck_simple},
      {record_of(1, {byte_type}), tck_record},
      {tarraydef::shared_array_of(char_type, 4), tck_array},
      {shortstring_type, tck_array},
      {default_ansistring_type, tck_simple},
      {void_pointer_type, tck_simple},
      {nullptr, tck_simple},
  };
  for (const Case& c : cases) EXPECT_EQ(ttai_typedconstbuilder::structured_kind_of(c.def), c.kind);
}

// ---------------------------------------------------------------------------
// Sealing

TEST_F(TypedConstBuilder, FinalizingTwiceGivesTheSameListWithOnePrologue) {
  ttai_typedconstbuilder* builder = new_builder({tcalo_new_section, tcalo_make_dead_strippable});
  builder->add_item_value(tai_const::new_int32(7), longint_type);
  TAsmSymbol* sym = data_symbol("DATA");
  TAsmList* first = builder->finalize_list(sym, longint_type, sec_data, "data", 4);
  // Sealing happens once: the second call must hand back the finished list and put no second
  // section, alignment and symbol in front of it.
  TAsmList* second = builder->finalize_list(sym, longint_type, sec_data, "data", 4);
  EXPECT_EQ(first, second);
  // The order matters: the section opens first, the alignment applies inside it, and the symbol
  // stands directly before the data that it names.
  const std::vector<taitype> expected{ait_section, ait_align, ait_symbol, ait_const, ait_symbol_end};
  EXPECT_EQ(kinds(first), expected);
  EXPECT_EQ(first->section_count, 1);
  free_object(builder);
}

TEST_F(TypedConstBuilder, ConstantAlignmentBoundsTheRequestedAlignment) {
  // Limits of 0 and 8, so the requested alignment of 16 is reduced to 8 where the builder is told
  // to apply them and stays 16 where it is not.
  current_settings.alignment.const_align_min = 0;
  current_settings.alignment.const_align_max = 8;
  struct Case {
    ttcasmlistoptions options;
    std::int32_t expected;
  };
  const std::vector<Case> cases{
      {{tcalo_apply_constalign}, 8},
      {{}, 16},
      {{tcalo_new_section, tcalo_apply_constalign}, 8},
  };
  for (const Case& c : cases) {
    ttai_typedconstbuilder* builder = new_builder(c.options);
    builder->add_item_value(tai_const::new_int8(1), byte_type);
    TAsmList* data = builder->finalize_list(data_symbol("ALIGNED"), byte_type, sec_rodata, "aligned", 16);
    // With a new section the alignment is read from the section item; without one there is a
    // separate alignment item to look at.
    if (auto* section = first_item<tai_section>(data)) {
      EXPECT_EQ(section->section_alignment, c.expected);
    } else {
      auto* align = first_item<tai_align_abstract>(data);
      ASSERT_NE(align, nullptr);
      EXPECT_EQ(align->alignment, c.expected);
    }
    free_object(builder);
  }
}

TEST_F(TypedConstBuilder, DataThatIsNeverDroppedByTarget) {
  struct Case {
    tsystem system;
    TAsmSectiontype section;
    bool reference_directive;
    std::int32_t internal_error;
  };
  // Three ways to keep data: on Darwin a reference directive for ordinary data, and on either
  // target a section kind that needs none. Ordinary data on Linux has neither, so the option is
  // refused with an internal error rather than ignored.
  const std::vector<Case> cases{
      {system_aarch64_darwin, sec_data, true, 0},
      {system_aarch64_darwin, sec_objc_class, false, 0},
      {system_aarch64_linux, sec_kzr, false, 0},
      {system_aarch64_linux, sec_data, false, 2015101402},
  };
  for (const Case& c : cases) {
    // Changed for each case before the builder is made; the fixture restores it after the test.
    target_system.system = c.system;
    ttai_typedconstbuilder* builder = new_builder({tcalo_no_dead_strip});
    builder->add_item_value(tai_const::new_int8(1), byte_type);
    TAsmSymbol* sym = data_symbol("KEPT");
    const std::int32_t code =
        qxc_test::internal_error_of([&] { builder->finalize_list(sym, byte_type, c.section, "kept", 1); });
    EXPECT_EQ(code, c.internal_error) << c.system;
    // After a fault the list may not be complete, so its contents are looked at only when sealing
    // went through.
    if (code == 0) {
      auto* directive = first_item<tai_directive>(builder->list);
      EXPECT_EQ(directive != nullptr, c.reference_directive) << c.system;
      if (directive != nullptr) {
        EXPECT_EQ(directive->directive, asd_reference);
        // The directive has to name the symbol that was sealed, or it would keep some other data
        // alive.
        EXPECT_EQ(directive->directive_text, "KEPT");
      }
    }
    free_object(builder);
  }
}

// A table collected by the linker has a start, items and an end that may come from different
// modules. Sorting by section name puts them in order, and the two boundary symbols let a program
// walk over what lies between.
TEST_F(TypedConstBuilder, CollectedSectionsAreOrderedByTheirNamesAndEnclosedByBoundarySymbols) {
  for (tsystem system : {system_aarch64_linux, system_aarch64_darwin}) {
    target_system.system = system;
    const bool darwin = system == system_aarch64_darwin;
    struct Part {
      ttcasmlistoption option;
      const char* item_name;
      const char* section_suffix;
      const char* symbol_suffix;
    };
    // The digit in front does the sorting: 1_START comes before 2_X, and 2_X before 3_END,
    // whatever the item is called.
    const Part parts[] = {
        {tcalo_vectorized_dead_strip_start, "", "1_START", "START"},
        {tcalo_vectorized_dead_strip_item, "X", "2_X", "X"},
        {tcalo_vectorized_dead_strip_end, "", "3_END", "END"},
    };
    // The list belongs to the module and would keep the symbols of the first target, giving 6 in
    // place of 3 at the end of the second pass.
    module_->linker_collected_symbols.clear();
    for (const Part& part : parts) {
      // A builder seals one piece of data, so each part has its own.
      ttai_typedconstbuilder* builder = new_builder({part.option, tcalo_new_section});
      builder->add_item_value(tai_const::new_machine_word(5), ptr_sint_type);
      TAsmList* data = builder->finalize_collected_list(ptr_sint_type, "RESSTR", part.item_name,
                                                        module_->implementation_symtable, build_pointer_size);
      EXPECT_TRUE(builder->collected);
      auto* section = first_item<tai_section>(data);
      ASSERT_NE(section, nullptr);
      EXPECT_EQ(section->section_type, sec_data);
      // The section and symbol names are composed from the same base and symbol table and differ
      // in the suffix: the digit is in the section name and not in the symbol.
      const shortstring section_name = compose_assembler_name("RESSTR", module_->implementation_symtable, part.section_suffix);
      EXPECT_EQ(section->section_name.value(), section_name);
      auto* start = first_item<tai_symbol>(data);
      ASSERT_NE(start, nullptr);
      EXPECT_EQ(start->symbol->name_text(),
                compose_assembler_name("RESSTR", module_->implementation_symtable, part.symbol_suffix));
      // The parts are referred to from other modules, so their symbols must be visible outside
      // this one.
      EXPECT_EQ(start->symbol->binding, AB_GLOBAL);

      // The end boundary points to itself on Darwin only.
      auto* last = static_cast<tai*>(data->last);
      // Two conditions together: the start and the items have no such pointer on Darwin, and the
      // end boundary has none on Linux.
      const bool self_pointer = part.option == tcalo_vectorized_dead_strip_end && darwin;
      if (self_pointer) {
        ASSERT_EQ(last->item_kind, ait_const);
        EXPECT_EQ(static_cast<tai_const*>(last)->symbol, start->symbol);
        // The pointer comes after the end of the symbol, so it is not part of the symbol's own
        // data.
        EXPECT_EQ(static_cast<tai*>(last->previous)->item_kind, ait_symbol_end);
      } else {
        EXPECT_EQ(last->item_kind, ait_symbol_end) << part.section_suffix;
      }
      free_object(builder);
    }
    // Both boundaries and the item are recorded for the linker, on either target.
    EXPECT_EQ(module_->linker_collected_symbols.size(), 3u);
  }
}

TEST_F(TypedConstBuilder, ForcedIndirectDataGetsAPointerToIt) {
  ttai_typedconstbuilder* builder = new_builder({tcalo_data_force_indirect});
  builder->add_item_value(tai_const::new_int32(3), longint_type);
  // Entered with its type, unlike the symbols of the helper above, as the pointer to the data is
  // typed by it.
  TAsmSymbol* sym = current_asmdata->enter_plain_symbol_definition("SHARED", AB_GLOBAL, AT_DATA, longint_type);
  // Emptied first, because the checks below take the first section, constant and symbol of the
  // list to be the ones made here.
  current_asmdata->lists[al_indirectglobals]->free_all_items();
  builder->finalize_list(sym, longint_type, sec_rodata, "shared", 4);
  TAsmList* indirect = current_asmdata->lists[al_indirectglobals];
  auto* section = first_item<tai_section>(indirect);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->section_type, sec_rodata);
  EXPECT_EQ(section->section_name.value(), shortstring("shared"));  // the data's own read-only section
  auto* address = first_item<tai_const>(indirect);
  ASSERT_NE(address, nullptr);
  // The pointer refers to the symbol of the data, and its own name is that symbol's with
  // "$indirect" added.
  EXPECT_EQ(address->symbol, sym);
  auto* pointer = first_item<tai_symbol>(indirect);
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->symbol->name_text(), shortstring("SHARED$indirect"));
  free_object(builder);
}

// ---------------------------------------------------------------------------
// Internal data

TEST_F(TypedConstBuilder, InternalDataGoesToTheCallersListInOneSectionPerType) {
  TAsmList* target = TAsmList::create_list();
  ttai_typedconstbuilder* builder = new_builder();
  // Two rounds with one outer builder: the first picks the name of the section and the second has
  // to use it again.
  for (int i = 0; i < 2; ++i) {
    ttai_typedconstbuilder* nested = nullptr;
    TAsmLabel* label = nullptr;
    // Fills in a nested builder and a label for the new piece. The outer builder notes the section
    // in internal_section and refuses another start until the piece is finished.
    builder->start_internal_data(target, sec_rodata_norel, shortstring(), nested, label);
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(builder->internal_section, sec_rodata_norel);
    EXPECT_TRUE(nested->options.contains(tcalo_is_lab));
    EXPECT_TRUE(nested->options.contains(tcalo_new_section));
    nested->add_item_value(tai_const::new_int8(i), byte_type);
    // Seals the nested data under the label, moves it to the target list and resets
    // internal_section, so the next piece may start. The nested builder must not be freed after
    // this.
    builder->finish_internal_data(nested, label, byte_type, 1);
    EXPECT_EQ(builder->internal_section, sec_none);
  }
  // Both pieces, each under its label, in the section named by the first.
  std::vector<std::string> sections;
  std::int32_t labels = 0;
  for (TLinkedListItem* item = target->first; item != nullptr; item = item->next) {
    if (auto* section = dynamic_cast<tai_section*>(item)) sections.push_back(std::string(section->section_name.view()));
    if (dynamic_cast<tai_label*>(item) != nullptr) ++labels;
  }
  // Each piece has a section item of its own, but both items carry the same name, so the assembler
  // puts the pieces together.
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0], sections[1]);
  EXPECT_EQ(labels, 2);
  // The names are remembered by kind of section, and the two pieces are of one kind.
  EXPECT_EQ(builder->internal_sections.size(), 1u);
  free_object(builder);
  free_object(target);
}

// ---------------------------------------------------------------------------
// Typed-constant items

TEST_F(TypedConstBuilder, StringValuesOfAnAggregateItemAreJoined) {
  auto* aggregate = create<tai_aggregatetypedconst>(tck_array, nullptr);
  aggregate->add_value(create<tai_simpletypedconst>(tck_simple, char_type, tai_const::new_int8('a')));
  // The arrival of a string is what starts the joining: the character before it is turned into
  // text and "bc" is added to it. Constants alone stay separate values, as the numbers further
  // down show.
  aggregate->add_value(
      create<tai_simpletypedconst>(tck_simple, nullptr, tai_string::create_from_shortstring("bc")));
  aggregate->add_value(create<tai_simpletypedconst>(tck_simple, char_type, tai_const::new_int8('d')));
  // Completes the joined string and gives it its type; the checks on the type below depend on this
  // call.
  aggregate->finish();
  ASSERT_EQ(aggregate->value_count(), 1);
  EXPECT_TRUE(aggregate->is_string);
  auto* joined = static_cast<tai_simpletypedconst*>(aggregate->value_at(0));
  auto* text = static_cast<tai_string*>(joined->value);
  // Compared by length, since the text need not end in a zero.
  EXPECT_EQ(std::string(text->bytes, static_cast<std::size_t>(text->length)), "abcd");
  // The type grows with the text and ends as four characters, 1 + 2 + 1.
  EXPECT_EQ(joined->def->byte_size(), 4);

  // The enumerator visits each value once.
  auto* numbers = create<tai_aggregatetypedconst>(tck_array, nullptr);
  for (int i = 0; i < 3; ++i)
    numbers->add_value(create<tai_simpletypedconst>(tck_simple, longint_type, tai_const::new_int32(i)));
  std::vector<std::int64_t> seen;
  for (auto e = numbers->get_enumerator(); e.move_next();)
    seen.push_back(static_cast<tai_const*>(static_cast<tai_simpletypedconst*>(e.current())->value)->value);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2}));
  free_object(numbers);
  free_object(aggregate);
}

// ---------------------------------------------------------------------------
// Producer faults

TEST_F(TypedConstBuilder, ProducerFaultsAreInternalErrors) {
  // Two declared records of different types, an array and a field, enough to bring a value or a
  // closing call into conflict with what is open.
  trecorddef* pair = record_of(4, {byte_type, longint_type});
  trecorddef* other = record_of(4, {longint_type});
  tdef* text = tarraydef::shared_array_of(char_type, 2);
  auto* field = static_cast<tfieldvarsym*>(pair->member_table->symbols->item_at(0));
  // A fault is a mistake of the code that calls the builder and not of the compiled program. Each
  // run makes the shortest sequence of calls that leads to the code beside it.
  struct Case {
    std::int32_t code;
    const char* what;
    std::function<void(ttai_typedconstbuilder*)> run;
  };
  const std::vector<Case> cases{
      {2014091001, "an aggregate value outside its aggregate",
       [&](ttai_typedconstbuilder* b) { b->add_item_value(tai_string::create_from_shortstring("ab"), text); }},
      {2014091001, "a record value in an array",
       [&](ttai_typedconstbuilder* b) {
         // The innermost open type is an array of characters, so a value typed as the record has
         // no aggregate of its own to go into.
         b->open_aggregate(text);
         b->add_item_value(tai_const::new_int32(0), pair);
       }},
      {2014091002, "padding to the end without an aggregate", [&](ttai_typedconstbuilder* b) { b->pad_aggregate_to_end(pair); }},
      {2014091205, "closing another type than the innermost",
       [&](ttai_typedconstbuilder* b) {
         // Aggregates close in the reverse order of their opening, and the type passed must be the
         // one opened last.
         b->open_aggregate(pair);
         b->close_aggregate(other);
       }},
      {2014091206, "choosing a field without an aggregate", [&](ttai_typedconstbuilder* b) { b->choose_next_field(field); }},
      {2014091202, "a variant record without a chosen field",
       [&](ttai_typedconstbuilder* b) {
         trecorddef* variant = record_of(4, {byte_type});
         // Variant parts overlap, so the order of the fields no longer tells which one comes next;
         // the caller has to choose it first.
         variant->member_table->has_variant_parts = true;
         b->open_aggregate(variant);
         b->add_sized_integer_constant(1, byte_type);
       }},
      {2015071501, "a field name pending in a declared record",
       [&](ttai_typedconstbuilder* b) {
         b->open_aggregate(pair);
         // Written directly into the open aggregate, since name_next_field refuses a declared
         // record before a name could become pending; the next cases but one show that.
         b->current_aggregate()->next_field_name = sstring<127>("$x");
         b->add_sized_integer_constant(1, byte_type);
       }},
      {2015071502, "naming a field without an aggregate", [&](ttai_typedconstbuilder* b) { b->name_next_field("x"); }},
      {2015071503, "naming a field of a declared record",
       [&](ttai_typedconstbuilder* b) {
         b->open_aggregate(pair);
         b->name_next_field("x");
       }},
      {2015071503, "naming the next field twice",
       [&](ttai_typedconstbuilder* b) {
         b->open_layout_record(shortstring(), 1, 1, 1, 1);
         // The first name is still waiting for its field, so a second one would silently replace
         // it if it were accepted.
         b->name_next_field("x");
         b->name_next_field("y");
       }},
      {2015073001, "a record opened during an offset query",
       [&](ttai_typedconstbuilder* b) {
         b->open_aggregate(pair);
         // The pair is opened first, so what is refused is the opening of a record while an
         // address is being computed and not the query itself.
         b->start_offset_query(void_pointer_type);
         b->open_aggregate(other);
       }},
      {2015072301, "sealing with an aggregate open",
       [&](ttai_typedconstbuilder* b) {
         b->open_aggregate(pair);
         b->finalize_list(data_symbol("OPEN"), pair, sec_data, "open", 4);
       }},
      {0, "sealing with an aggregate open after a user error",
       [&](ttai_typedconstbuilder* b) {
         b->open_aggregate(pair);
         // After an error in the user's program a producer may stop halfway, so an open aggregate
         // is then tolerated; the expected code 0 means that no internal error was raised.
         compiler_status.error_count = 1;
         b->finalize_list(data_symbol("OPEN2"), pair, sec_data, "open2", 4);
       }},
      {2015110602, "a collected-section part sealed as plain data",
       [&](ttai_typedconstbuilder* b) {
         // The option is added after creation, which is early enough because it is examined when
         // the list is sealed.
         b->options.include(tcalo_vectorized_dead_strip_item);
         b->finalize_list(data_symbol("PART"), byte_type, sec_data, "part", 1);
       }},
      {2015110801, "a start boundary with an item name",
       [&](ttai_typedconstbuilder* b) {
         // A boundary belongs to the whole table and has no item name; the same holds for the end
         // in the next case.
         b->options.include(tcalo_vectorized_dead_strip_start);
         b->finalize_collected_list(byte_type, "B", "X", module_->implementation_symtable, 1);
       }},
      {2015110802, "an end boundary with an item name",
       [&](ttai_typedconstbuilder* b) {
         b->options.include(tcalo_vectorized_dead_strip_end);
         b->finalize_collected_list(byte_type, "B", "X", module_->implementation_symtable, 1);
       }},
      {2027010182, "a collected section without a part", [&](ttai_typedconstbuilder* b) {
         // None of the three part options is set, so there is no telling which section suffix to
         // use.
         b->finalize_collected_list(byte_type, "B", "", module_->implementation_symtable, 1);
       }},
      {2016082801, "a second internal-data builder while one is open",
       [&](ttai_typedconstbuilder* b) {
         TAsmList* target = current_asmdata->lists[al_typedconsts];
         ttai_typedconstbuilder* nested = nullptr;
         TAsmLabel* label = nullptr;
         b->start_internal_data(target, sec_rodata, shortstring(), nested, label);
         // Frees the first nested builder, as the second start would overwrite the pointer to it.
         // The outer builder still counts the piece as open because it was not finished.
         free_object(nested);
         b->start_internal_data(target, sec_rodata, shortstring(), nested, label);
       }},
      {2015032101, "internal data without a target list",
       [&](ttai_typedconstbuilder* b) {
         ttai_typedconstbuilder* nested = nullptr;
         TAsmLabel* label = nullptr;
         b->start_internal_data(nullptr, sec_rodata, shortstring(), nested, label);
       }},
      {2015032101, "internal data into a second list",
       [&](ttai_typedconstbuilder* b) {
         ttai_typedconstbuilder* nested = nullptr;
         TAsmLabel* label = nullptr;
         b->start_internal_data(current_asmdata->lists[al_typedconsts], sec_rodata, shortstring(), nested, label);
         nested->add_item_value(tai_const::new_int8(0), byte_type);
         // The first piece is completed, so the fault below comes from the changed list and not
         // from a piece that is still open. All internal data of a builder has to go to one list.
         b->finish_internal_data(nested, label, byte_type, 1);
         b->start_internal_data(current_asmdata->lists[al_const], sec_rodata, shortstring(), nested, label);
       }},
      {2015032401, "internal data of one section type under two names",
       [&](ttai_typedconstbuilder* b) {
         ttai_typedconstbuilder* nested = nullptr;
         TAsmLabel* label = nullptr;
         TAsmList* target = current_asmdata->lists[al_typedconsts];
         b->start_internal_data(target, sec_rodata, shortstring("one"), nested, label);
         nested->add_item_value(tai_const::new_int8(0), byte_type);
         b->finish_internal_data(nested, label, byte_type, 1);
         // Same list and same kind of section, but another name than the one the first piece
         // fixed. An empty name, as in the test of internal data, accepts what was chosen before.
         b->start_internal_data(target, sec_rodata, shortstring("two"), nested, label);
       }},
      {2027010183, "finishing internal data that was not started",
       [&](ttai_typedconstbuilder* b) {
         ttai_typedconstbuilder* nested = new_builder();
         try {
           // No start came before, so the outer builder has no open section to finish into.
           b->finish_internal_data(nested, nullptr, byte_type, 1);
         } catch (...) {
           // The refused call has not taken the nested builder over, so it is freed here; the
           // fault is thrown on so that the check outside can see its code.
           free_object(nested);
           throw;
         }
       }},
      {2014062901, "freeing a builder during an offset query",
       [&](ttai_typedconstbuilder* b) {
         ttai_typedconstbuilder* query = new_builder();
         query->start_offset_query(void_pointer_type);
         (void)b;
         // The clean-up reports the fault and leaves the builder as it is.
         free_object(query);
         EXPECT_TRUE(fault_in_clean_up);
         // With the query ended by hand the second attempt to free the builder can succeed.
         query->query_offset = no_offset_query;
         free_object(query);
       }},
      {2027010181, "more values than the record has fields",
       [&](ttai_typedconstbuilder* b) {
         b->open_aggregate(other);
         // Fills the single field of the record; the next value finds no field left.
         b->add_sized_integer_constant(1, longint_type);
         b->add_sized_integer_constant(2, longint_type);
       }},
      {2014091401, "padding before a nested record without its marker",
       [&](ttai_typedconstbuilder* b) {
         b->open_aggregate(pair);
         // The pair was opened as a declared record at the outermost level, so there is no
         // remembered place in front of it where padding could go.
         b->insert_before_aggregate(other);
       }},
      {2015091001, "a placeholder outside an aggregate",
       [&](ttai_typedconstbuilder* b) { b->add_value_placeholder(ptr_sint_type); }},
      {2015091001, "a placeholder during an offset query",
       [&](ttai_typedconstbuilder* b) {
         b->open_aggregate(pair);
         b->start_offset_query(void_pointer_type);
         // The aggregate is open this time, which leaves the query as the reason for the refusal.
         b->add_value_placeholder(ptr_sint_type);
       }},
      {2015091001, "a placeholder of an aggregate type",
       [&](ttai_typedconstbuilder* b) {
         b->open_aggregate(pair);
         // A placeholder stands for one simple value; a record in its place would need fields and
         // padding of its own.
         b->add_value_placeholder(other);
       }},
      {2015091007, "a placeholder replaced by a value of another type",
       [&](ttai_typedconstbuilder* b) {
         b->open_layout_record(shortstring(), 1, 1, 1, 1);
         ttypedconstplaceholder* slot = b->add_value_placeholder(ptr_sint_type);
         tai_const* value = tai_const::new_int8(1);
         try {
           // One byte offered for a pointer-sized slot: the layout has already been made with the
           // slot's type, so another size would shift what follows.
           slot->replace(value, byte_type);
         } catch (...) {
           // The failed replacement has taken nothing over, so both the value and the slot are
           // still to be freed here.
           free_object(value);
           free_object(slot);
           throw;
         }
       }},
  };
  for (const Case& c : cases) {
    ttai_typedconstbuilder* builder = new_builder();
    EXPECT_EQ(qxc_test::internal_error_of([&] { c.run(builder); }), c.code) << c.what;
    // A case may stop with a query open, and freeing the builder in that state would be a fault of
    // its own.
    builder->query_offset = no_offset_query;
    free_object(builder);
  }
}

TEST_F(TypedConstBuilder, ItemFaultsAreInternalErrors) {
  struct Case {
    std::int32_t code;
    const char* what;
    std::function<void(tai_aggregatetypedconst*)> run;
  };
  // Wraps an item without a type, which is enough here because the joining looks at the items
  // themselves.
  auto simple = [](tai* value) { return create<tai_simpletypedconst>(tck_simple, nullptr, value); };
  // The first two cases rest on the type given at creation: it is already set, and its 4 bytes do
  // not match the 8 of an int64. The others bring together values that cannot form one string.
  const std::vector<Case> cases{
      {2014080203, "a type set twice", [](tai_aggregatetypedconst* a) { a->set_def(longint_type); }},
      {2015122402, "a record of another size",
       [](tai_aggregatetypedconst* a) { a->change_to_record(int64_type); }},
      {2014070101, "a wide constant joined into a string",
       [&](tai_aggregatetypedconst* a) {
         // A four-byte constant is no single character, so it cannot become part of the text when
         // the string arrives.
         a->add_value(simple(tai_const::new_int32(1)));
         a->add_value(simple(tai_string::create_from_shortstring("x")));
       }},
      {2014070102, "a label joined into a string",
       [&](tai_aggregatetypedconst* a) {
         TAsmLabel* label = nullptr;
         current_asmdata->create_local_data_label(label);
         // A label marks a place between two values, and that place would be lost inside a joined
         // text.
         a->add_value(simple(tai_label::create_for_label(label)));
         a->add_value(simple(tai_string::create_from_shortstring("x")));
       }},
      {2014070103, "an aggregate joined into a string",
       [&](tai_aggregatetypedconst* a) {
         a->add_value(create<tai_aggregatetypedconst>(tck_array, nullptr));
         a->add_value(simple(tai_string::create_from_shortstring("x")));
       }},
      {2014070104, "a string aggregate of two values",
       [&](tai_aggregatetypedconst* a) {
         a->add_value(simple(tai_string::create_from_shortstring("x")));
         // Inserting does not join, so the aggregate now holds two strings where a string
         // aggregate may have one; the next add_value notices it.
         a->insert_value_at(simple(tai_string::create_from_shortstring("y")), 1);
         a->add_value(simple(tai_string::create_from_shortstring("z")));
       }},
      {2014070105, "finishing a string aggregate of two values",
       [&](tai_aggregatetypedconst* a) {
         a->add_value(simple(tai_string::create_from_shortstring("x")));
         a->insert_value_at(simple(tai_string::create_from_shortstring("y")), 1);
         // The same state as in the case before, found here by the final step instead of by
         // another value.
         a->finish();
       }},
  };
  for (const Case& c : cases) {
    // A new aggregate per case, since a refused value leaves the earlier ones in place.
    auto* aggregate = create<tai_aggregatetypedconst>(tck_array, longint_type);
    EXPECT_EQ(qxc_test::internal_error_of([&] { c.run(aggregate); }), c.code) << c.what;
    free_object(aggregate);
  }
}

}  // namespace
