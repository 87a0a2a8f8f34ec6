// Tests of the typed-constant builder: the order of the finished list,
// placeholders and the layout records it defines.
#include <gtest/gtest.h>

#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_nodes;

namespace {

class TypedConstBuilder : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    enter_routine();
  }

  // The item types of the list, in order.
  static std::vector<taitype> kinds(const TAsmList* list) {
    std::vector<taitype> result;
    for (TLinkedListItem* item = list->first; item != nullptr; item = item->next)
      result.push_back(static_cast<tai*>(item)->item_kind);
    return result;
  }
};

TEST_F(TypedConstBuilder, FinalizingTwiceGivesTheSameListWithOnePrologue) {
  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder({tcalo_new_section, tcalo_make_dead_strippable});
  builder->add_item_value(tai_const::new_int32(7), longint_type);
  TAsmSymbol* sym = current_asmdata->enter_plain_symbol_definition("DATA", AB_GLOBAL, AT_DATA, longint_type);
  TAsmList* first = builder->finalize_list(sym, longint_type, sec_data, "data", 4);
  TAsmList* second = builder->finalize_list(sym, longint_type, sec_data, "data", 4);
  EXPECT_EQ(first, second);
  const std::vector<taitype> expected{ait_section, ait_align, ait_symbol, ait_const, ait_symbol_end};
  EXPECT_EQ(kinds(first), expected);
  EXPECT_EQ(first->section_count, 1);
  free_object(builder);
}

TEST_F(TypedConstBuilder, PlaceholderIsReplacedInPlaceAndTheLayoutRecordHasAFieldPerValue) {
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder({});
  builder->open_layout_record(shortstring(), 1, build_pointer_size, 1, 8);
  builder->add_item_value(tai_const::new_int32(1), longint_type);
  ttypedconstplaceholder* slot = builder->add_value_placeholder(ptr_sint_type);
  builder->add_item_value(tai_const::new_int32(2), longint_type);
  slot->replace(tai_const::new_machine_word(99), ptr_sint_type);
  free_object(slot);
  trecorddef* record = builder->close_layout_record();
  EXPECT_EQ(record->member_table->data_size, 4 + build_word_size + 4);

  std::vector<std::int64_t> values;
  for (TLinkedListItem* item = builder->list->first; item != nullptr; item = item->next) {
    auto* value = dynamic_cast<tai_const*>(item);
    ASSERT_NE(value, nullptr);  // the marker is gone
    values.push_back(value->value);
  }
  EXPECT_EQ(values, (std::vector<std::int64_t>{1, 99, 2}));
  free_object(builder);
}

TEST_F(TypedConstBuilder, ValuesInsideAnAggregateAddNoFieldsOfTheirOwn) {
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder({});
  builder->open_layout_record(shortstring(), 1, build_pointer_size, 1, 8);
  tdef* text = tarraydef::shared_array_of(char_type, 3);
  builder->open_aggregate(text);
  builder->add_item_value(tai_string::create_from_shortstring("abc"), text);
  builder->close_aggregate(text);
  builder->add_sized_integer_constant(5, byte_type);
  trecorddef* record = builder->close_layout_record();
  EXPECT_EQ(record->member_table->symbols->item_count(), 2);
  EXPECT_EQ(record->member_table->data_size, 4);
  free_object(builder);
}

}  // namespace
