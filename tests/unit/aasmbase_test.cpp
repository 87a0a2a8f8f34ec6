// Tests of assembler symbols and labels, LEB128 and symbol-name restrictions.
#include "codegen/aasmbase.h"

#include <gtest/gtest.h>

#include <vector>

#include "codegen_fixture.h"
#include "driver/globals.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;

// Runs each symbol test against a fresh symbol list and a fixed ".L" label prefix, so the expected
// names don't depend on the build's target. The assembler description and the label hook are
// globals shared by the whole test program, so SetUp saves the description and TearDown puts both
// back.
class AsmSymbols : public testing::Test {
 protected:
  void SetUp() override {
    saved_assembler = target_assembler;
    target_assembler.label_prefix = ".L";
    owner = create<TKZHashObjectList>(true);
  }
  void TearDown() override {
    free_object(owner);
    target_assembler = saved_assembler;
    // A test may install its own hook; without this reset it would keep running for global labels
    // made by later tests.
    global_label_hook = &ignore_global_label;
  }
  TKZHashObjectList* owner = nullptr;
  tasminfo saved_assembler{};
};

TEST_F(AsmSymbols, LabelNamesBindingsAndTypesByForm) {
  struct Case {
    TAsmLabel* label;
    const char* name;
    TAsmsymbind binding;
    TAsmsymtype type;
  } cases[] = {
      {TAsmLabel::create_local(owner, 12, alt_jump), ".Lj12", AB_LOCAL, AT_LABEL},
      {TAsmLabel::create_local(owner, 3, alt_addr), ".La3", AB_LOCAL, AT_ADDR},
      {TAsmLabel::create_local(owner, 3, alt_data), ".Ld3", AB_LOCAL, AT_DATA},
      {TAsmLabel::create_local(owner, 4, alt_dbgframe), ".Lc4", AB_LOCAL, AT_LABEL},
      {TAsmLabel::create_module_local(owner, 12, alt_jump), "_$$kzrlocal$_lj12", AB_LOCAL, AT_LABEL},
      {TAsmLabel::create_global(owner, "MYUNIT", 12, alt_data), "_$MYUNIT$_Ld12", AB_GLOBAL, AT_DATA},
      {TAsmLabel::create_global(owner, "MYUNIT", 5, alt_jump), "_$MYUNIT$_Lj5", AB_GLOBAL, AT_DATA},
  };
  for (const Case& c : cases) {
    // The base class's name_text is called by its qualified name because the label's own version
    // counts a use.
    EXPECT_EQ(c.label->TKZHashObject::name_text().str(), c.name);
    EXPECT_EQ(c.label->binding, c.binding) << c.name;
    EXPECT_EQ(c.label->symbol_type, c.type) << c.name;
    EXPECT_FALSE(c.label->is_defined);
    EXPECT_EQ(owner->find_by_name(c.name), c.label);
  }
}

TEST_F(AsmSymbols, GlobalLabelsCountAUseAndCallTheHook) {
  // Static, so that the hook's lambda can reach it without a capture; it is set to zero separately
  // because a static keeps its value when the test is repeated in one process.
  static int calls;
  calls = 0;
  global_label_hook = [] { ++calls; };
  TAsmLabel* global = TAsmLabel::create_global(owner, "M", 1, alt_data);
  TAsmLabel* local = TAsmLabel::create_local(owner, 1, alt_jump);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(global->get_reference_count(), 1);
  EXPECT_EQ(local->get_reference_count(), 0);
}

TEST_F(AsmSymbols, PrintingALabelNameCountsAUse) {
  TAsmLabel* label = TAsmLabel::create_local(owner, 1, alt_jump);
  // The call through the base pointer must still reach the label's name_text. Together with the
  // direct call below, whose result is dropped, that makes two uses.
  TAsmSymbol* as_symbol = label;
  EXPECT_EQ(as_symbol->name_text().str(), ".Lj1");
  label->name_text();
  EXPECT_EQ(label->get_reference_count(), 2);
  EXPECT_TRUE(label->is_referenced());
}

TEST_F(AsmSymbols, ReferenceCountsNeverGoNegative) {
  TAsmSymbol* symbol = TAsmSymbol::create_in_list(owner, "s", AB_GLOBAL, AT_DATA);
  symbol->count_reference();
  symbol->drop_reference();
  EXPECT_FALSE(symbol->is_referenced());
  // The count went from 0 to 1 and back to 0, so this further drop has nothing to take away and
  // must raise the internal error instead of reaching -1.
  EXPECT_EQ(internal_error_of([&] { symbol->drop_reference(); }), 200211121);
}

TEST_F(AsmSymbols, Alternatives) {
  TAsmSymbol* abc = TAsmSymbol::create_in_list(owner, "abc", AB_GLOBAL, AT_FUNCTION);
  TAsmSymbol* copy = abc->create_alternative(owner, 3);
  EXPECT_EQ(copy->name_text().str(), "abc_3");
  EXPECT_EQ(copy->binding, AB_GLOBAL);
  EXPECT_EQ(copy->symbol_type, AT_FUNCTION);
  EXPECT_EQ(copy->class_type(), TAsmSymbol::static_class());

  TAsmLabel* local = TAsmLabel::create_local(owner, 7, alt_jump);
  local->is_defined = true;
  auto* local_copy = static_cast<TAsmLabel*>(local->create_alternative(owner, 2));
  EXPECT_EQ(local_copy->class_type(), TAsmLabel::static_class());
  EXPECT_EQ(local_copy->TKZHashObject::name_text().str(), ".Lj7_2");
  EXPECT_EQ(local_copy->label_number, 7);
  EXPECT_FALSE(local_copy->is_defined);
  EXPECT_EQ(local_copy->get_reference_count(), 0);
  EXPECT_EQ(local->get_reference_count(), 0);  // making the copy is no use of the original

  TAsmLabel* global = TAsmLabel::create_global(owner, "M", 1, alt_data);
  // The copy of a global label starts with one use, just as a newly created global label does.
  EXPECT_EQ(global->create_alternative(owner, 2)->get_reference_count(), 1);

  TAsmLabel* external = TAsmLabel::create_local(owner, 9, alt_jump);
  external->binding = AB_EXTERNAL;
  EXPECT_EQ(internal_error_of([&] { external->create_alternative(owner, 2); }), 2006053101);
}

// Each byte carries seven bits, lowest first, with 0x80 set on all but the last. 624485 is
// 0x98765: its low seven bits 0x65 give 0xE5, the next 0x0E give 0x8E, and 0x26 remains. In the
// signed form bit 0x40 of the last byte is the sign, so 64 needs a closing 0x00 while -64 fits in
// the single byte 0x40.
TEST(AsmLeb128, CountsAndEncodings) {
  struct Case {
    std::int64_t value;
    bool is_signed;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {0, false, {0x00}},
      {127, false, {0x7F}},
      {128, false, {0x80, 0x01}},
      {624485, false, {0xE5, 0x8E, 0x26}},
      {63, true, {0x3F}},
      {64, true, {0xC0, 0x00}},
      {-64, true, {0x40}},
      {-65, true, {0xBF, 0x7F}},
      {-1, true, {0x7F}},
      {-123456, true, {0xC0, 0xBB, 0x78}},
  };
  for (const Case& c : cases) {
    std::uint8_t buffer[16] = {};
    std::int32_t n = c.is_signed ? write_signed_leb128(static_cast<aint>(c.value), buffer)
                                 : write_unsigned_leb128(static_cast<aword>(c.value), buffer);
    std::int32_t counted = c.is_signed ? count_signed_leb128_bytes(static_cast<aint>(c.value))
                                       : count_unsigned_leb128_bytes(static_cast<aword>(c.value));
    // The counting routines must agree with the number of bytes really written, since a size
    // computed ahead of the data would otherwise be wrong.
    EXPECT_EQ(counted, n) << c.value;
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + n), c.bytes) << c.value;
  }
  // The widest values of the native width.
  std::uint8_t buffer[16];
  // Seven bits a byte makes 64 bits take ten bytes and 32 bits five. The signed value below is the
  // most negative one, with only the top bit set.
  EXPECT_EQ(write_unsigned_leb128(~aword{0}, buffer), build_word_size == 8 ? 10 : 5);
  EXPECT_EQ(count_signed_leb128_bytes(static_cast<aint>(aword{1} << (build_word_size * 8 - 1))),
            build_word_size == 8 ? 10 : 5);
}

TEST(AsmSymbolNames, DollarSignsAreReplacedByTheAssemblersCharacter) {
  tasminfo saved = target_assembler;
  target_assembler.dollar_sign = '_';
  shortstring name("_$MYUNIT$_Ld1");
  // The name is changed in place, one character for each dollar sign, so its length stays the
  // same.
  apply_symbol_name_restrictions(name);
  EXPECT_EQ(name.str(), "__MYUNIT__Ld1");
  target_assembler = saved;
}

// Sections need the flag of both the assembler and the target, and they win over libraries when
// both would work, as the first row shows. The second row lacks the assembler's flag and falls
// back to libraries; the last has neither way open, so smart linking is off although the switch is
// on.
TEST(AsmSmartlinking, TargetTests) {
  tasminfo saved_assembler = target_assembler;
  tsysteminfo saved_system = target_system;
  tmoduleswitches saved_switches = current_settings.module_switches;
  struct Case {
    bool asm_sections, target_sections, target_library, create_smart;
    bool by_sections, by_library, active;
  } cases[] = {
      {true, true, true, true, true, false, true},
      {false, true, true, true, false, true, true},
      {false, false, true, false, false, false, false},
      {true, false, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    target_assembler.flags = c.asm_sections ? tasmflagset{af_smartlink_sections} : tasmflagset{};
    target_system.flags.clear();
    if (c.target_sections) target_system.flags.include(tf_smartlink_sections);
    if (c.target_library) target_system.flags.include(tf_smartlink_library);
    // The switch is cleared first because the settings carry over from the row before.
    current_settings.module_switches.exclude(cs_create_smart);
    if (c.create_smart) current_settings.module_switches.include(cs_create_smart);
    EXPECT_EQ(smartlink_by_sections(), c.by_sections);
    EXPECT_EQ(smartlink_by_library(), c.by_library);
    EXPECT_EQ(smartlinking_active(), c.active);
  }
  // There is no fixture here to restore the globals; the EXPECT checks don't leave the test on
  // failure, so these lines are still reached.
  target_assembler = saved_assembler;
  target_system = saved_system;
  current_settings.module_switches = saved_switches;
}

}  // namespace
}  // namespace qxc
