// The intrinsic nodes on the test machine: lengths read below the data and
// never for nil, the steps of Inc and Dec, the counts of the in-place
// operations and rotations masked to the width, integer Abs, Include and
// Exclude against the set's base, alignment markers, and the internal
// errors of what must not reach code generation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "hlcg_fixture.h"
#include "hlcgcall_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcon.h"
#include "ncg/ncginl.h"
#include "ncg/pass_2.h"
#include "nodes/ncal.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestmachine;
using testing_hlcg::error_of;
using testing_hlcg::ordinal_value;

// A value whose code is already in place: generating it only gives it the
// location the test chose, and counts how often it was generated.
class ncginl_value_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncginl_value_node, tcgnothingnode)

  ncginl_value_node(const tlocation& loc, tdef* def) : preset(loc) {
    resultdef = def;
    expectloc = loc.kind;
  }
  explicit ncginl_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    ++generated;
    location = preset;
  }

  tlocation preset;
  int generated = 0;
};

constexpr std::uint64_t ncginl_data_address = 0x400;

class NcgInlTest : public testing_cpu::HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    saved_classes = {nothingnode_class, ordconstnode_class, inlinenode_class};
    ncgbas_initialisation();
    ncgcon_initialisation();
    ncginl_initialisation();
    reset_pass_2_state();
    own_list = current_asmdata->current_list;
    saved_flags = target_system.flags;
  }
  void TearDown() override {
    for (tnode* node : nodes) delete node;
    for (auto it = defs.rbegin(); it != defs.rend(); ++it) free_object(*it);
    nothingnode_class = static_cast<const tnothingnode_class*>(saved_classes[0]);
    ordconstnode_class = static_cast<const tordconstnode_class*>(saved_classes[1]);
    inlinenode_class = static_cast<const tinlinenode_class*>(saved_classes[2]);
    target_system.flags = saved_flags;
    reset_pass_2_state();
    current_asmdata->current_list = own_list;
    HlCallFixture::TearDown();
  }

  template <typename T>
  T* keep_def(T* def) {
    defs.push_back(def);
    return def;
  }
  tcginlinenode* intrinsic(tinlinenumber number, tnode* argument, tdef* result) {
    auto* node = new tcginlinenode(number, false, argument);
    nodes.push_back(node);
    node->resultdef = result;
    node->localswitches = current_settings.local_switches;
    return node;
  }
  static tnode* chain(std::initializer_list<tnode*> values) {
    tnode* head = nullptr;
    for (auto it = std::rbegin(values); it != std::rend(values); ++it)
      head = callparanode_class->create_para(*it, head);
    return head;
  }
  void generate(ttestcgsession& session, tnode* node) {
    current_asmdata->current_list = &session.list;
    code_generation_failed = false;
    generate_node_code(node);
    EXPECT_FALSE(code_generation_failed);
  }
  static tnode* constant(std::int64_t value, tdef* def) {
    tnode* node = ordconstnode_class->create_ordinal_constant(ordinal_value(value), def, false);
    node->resultdef = def;
    return node;
  }
  // The value in a fresh register loaded at the start of the list.
  static ncginl_value_node* in_register(ttestcgsession& session, std::uint64_t value, tdef* def) {
    const TRegister r = session.hlcg->new_register_matching_def(&session.list, def);
    session.hlcg->load_constant_to_register(&session.list, def, static_cast<aint>(value), r);
    tlocation loc;
    clear_location(loc, LOC_REGISTER, tcgsize_of_type(def));
    loc.register_ = r;
    return new ncginl_value_node(loc, def);
  }
  // A variable in the machine's memory at the address.
  static ncginl_value_node* in_memory(ttestcgsession& session, std::uint64_t address, tdef* def,
                                      std::uint8_t alignment = 8) {
    tlocation loc;
    clear_reference_location(loc, LOC_REFERENCE, tcgsize_of_type(def), alignment, tvolatilityset());
    loc.reference = at(session, address, alignment);
    return new ncginl_value_node(loc, def);
  }
  static tdef* u8_type() { return byte_type; }
  // The standard integer of that many bytes and signedness.
  static tdef* ordinal_of(int bytes, bool is_signed) {
    switch (bytes) {
      case 1: return integer_type_for_ordtype(is_signed ? s8bit : u8bit);
      case 2: return integer_type_for_ordtype(is_signed ? s16bit : u16bit);
      case 4: return integer_type_for_ordtype(is_signed ? s32bit : u32bit);
      default: return integer_type_for_ordtype(is_signed ? s64bit : u64bit);
    }
  }
  // The constant count of the list is the given one taken modulo the width.
  static void expect_masked_count(ttestcgsession& session, std::int64_t count, int bytes) {
    const std::string text = list_text(session.list);
    const std::int64_t masked = count & (8 * bytes - 1);
    EXPECT_NE(text.find("#" + std::to_string(masked) + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("#" + std::to_string(count) + "\n"), std::string::npos) << text;
  }
  static std::uint64_t native_mask() { return build_word_size == 8 ? ~std::uint64_t{0} : 0xFFFFFFFFu; }

  std::vector<tnode*> nodes;
  std::vector<tdef*> defs;
  std::vector<const void*> saved_classes;
  TAsmList* own_list = nullptr;
  tsystemflagset saved_flags{};
};

// ---------------------------------------------------------------------------
// Length

TEST_F(NcgInlTest, LengthReadsTheCountBelowTheDataAndNilWithoutALoad) {
  // Array definitions go into the unit's table, which frees them.
  tarraydef* dynamic = create<tarraydef>(0, -1, ptr_sint_type);
  dynamic->array_options.include(ado_IsDynamicArray);
  // A string of the wide kind itself: the targets here name a unicode
  // string WideString.
  tstringdef* wide = keep_def(tstringdef::construct_wide(false));
  dynamic->assign_element_def(int64_type);
  struct tcase {
    const char* what;
    tdef* def;
    bool winlike;
    int field_bytes;       // the stored field just below the data
    std::uint64_t stored;  // its value
    bool nil;
    std::uint64_t expected;
  };
  const int native = static_cast<int>(native_sint_type->byte_size());
  const std::vector<tcase> cases = {
      {"ansistring", default_ansistring_type, false, native, 5, false, 5},
      {"nil ansistring", default_ansistring_type, false, native, 5, true, 0},
      {"unicodestring", unicodestring_type, false, native, 7, false, 7},
      // The high index is stored.
      {"dynamic array", dynamic, false, native, 4, false, 5},
      {"nil dynamic array", dynamic, false, native, 4, true, 0},
      // With the unicode string's header a WideString counts characters too.
      {"widestring", wide, false, native, 6, false, 6},
      // The Windows-compatible layout stores a byte count in 32 bits.
      {"windows-like widestring", wide, true, 4, 12, false, 6},
      {"nil windows-like widestring", wide, true, 4, 12, true, 0},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.flags = saved_flags;
    if (c.winlike)
      target_system.flags.include(tf_winlikewidestring);
    else
      target_system.flags.exclude(tf_winlikewidestring);
    ttestcgsession session;
    const std::uint64_t pointer = c.nil ? 0 : ncginl_data_address;
    tcginlinenode* node = intrinsic(in_length_x, in_register(session, pointer, c.def), native_sint_type);
    generate(session, node);
    ASSERT_EQ(node->location.kind, LOC_REGISTER);
    ttestmachine machine(false);
    // The bytes around the field hold other values, so that a read of the
    // wrong size or place shows.
    for (int i = 1; i <= 16; ++i) machine.store(ncginl_data_address - i, 1, 0xA5);
    machine.store(ncginl_data_address - c.field_bytes, c.field_bytes, c.stored);
    // A nil pointer's field would lie outside the machine's memory: the run
    // fails if it is read.
    run(machine, session.list);
    EXPECT_EQ(machine.read_register(node->location.register_) & native_mask(), c.expected) << list_text(session.list);
  }
}

TEST_F(NcgInlTest, LengthOfAShortStringIsItsFirstByteInPlace) {
  ttestcgsession session;
  auto* value = in_memory(session, ncginl_data_address, shortstring_type, 1);
  tcginlinenode* node = intrinsic(in_length_x, value, u8_type());
  generate(session, node);
  ASSERT_EQ(node->location.kind, LOC_REFERENCE);
  EXPECT_EQ(node->location.size, OS_8);
  EXPECT_TRUE(same_reference(node->location.reference, value->preset.reference));
}

// ---------------------------------------------------------------------------
// Pred, Succ, Inc and Dec

TEST_F(NcgInlTest, IncAndDecStepByTheSizeOfWhatAPointerPointsAt) {
  tarraydef* twelve = create<tarraydef>(0, 11, native_sint_type);
  twelve->assign_element_def(byte_type);
  tpointerdef* to_twelve = keep_def(create<tpointerdef>(twelve, false));
  struct tcase {
    const char* what;
    tinlinenumber number;
    tdef* variable_def;
    bool with_amount;
    bool constant_amount;
    std::int64_t amount;
    std::uint64_t start;
    std::uint64_t expected;
  };
  const std::vector<tcase> cases = {
      {"Inc(p12, n)", in_inc_x, to_twelve, true, false, 5, 0x100, 0x100 + 60},
      {"Dec(p12, n)", in_dec_x, to_twelve, true, false, 2, 0x100, 0x100 - 24},
      {"Inc(p12, 3)", in_inc_x, to_twelve, true, true, 3, 0x100, 0x100 + 36},
      {"Inc(p12)", in_inc_x, to_twelve, false, false, 0, 0x100, 0x100 + 12},
      {"Inc(untyped, n)", in_inc_x, void_pointer_type, true, false, 5, 0x100, 0x105},
      {"Dec(i)", in_dec_x, longint_type, false, false, 0, 7, 6},
      {"Inc(i, -3)", in_inc_x, longint_type, true, true, -3, 7, 4},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcgsession session;
    const int bytes = static_cast<int>(c.variable_def->byte_size());
    tnode* variable = in_memory(session, ncginl_data_address, c.variable_def, static_cast<std::uint8_t>(bytes));
    tnode* amount = nullptr;
    if (c.with_amount)
      amount = c.constant_amount ? constant(c.amount, native_sint_type)
                                 : in_register(session, static_cast<std::uint64_t>(c.amount), native_sint_type);
    tnode* argument = amount != nullptr ? chain({variable, amount}) : chain({variable});
    tcginlinenode* node = intrinsic(c.number, argument, void_type);
    generate(session, node);
    EXPECT_EQ(node->location.kind, LOC_VOID);
    ttestmachine machine(false);
    machine.store(ncginl_data_address, bytes, c.start);
    run(machine, session.list);
    const std::uint64_t mask = bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
    EXPECT_EQ(machine.load(ncginl_data_address, bytes), c.expected & mask) << list_text(session.list);
  }
}

TEST_F(NcgInlTest, IncOfAFloatOrACheckedIntegerIsAnInternalError) {
  {
    ttestcgsession session;
    tcginlinenode* node = intrinsic(in_inc_x, chain({in_memory(session, ncginl_data_address, s64real_type)}),
                                    void_type);
    current_asmdata->current_list = &session.list;
    EXPECT_EQ(error_of([&] { generate_node_code(node); }), 10081);
  }
  {
    ttestcgsession session;
    tcginlinenode* node = intrinsic(in_inc_x, chain({in_memory(session, ncginl_data_address, longint_type, 4)}),
                                    void_type);
    node->localswitches.include(cs_check_range);
    current_asmdata->current_list = &session.list;
    EXPECT_EQ(error_of([&] { generate_node_code(node); }), 2006111010);
  }
}

TEST_F(NcgInlTest, PredAndSuccLeaveTheOperandAlone) {
  for (tinlinenumber number : {in_pred_x, in_succ_x}) {
    ttestcgsession session;
    ncginl_value_node* operand = in_register(session, 10, longint_type);
    tcginlinenode* node = intrinsic(number, operand, longint_type);
    generate(session, node);
    ASSERT_EQ(node->location.kind, LOC_REGISTER);
    EXPECT_NE(node->location.register_, operand->preset.register_);
    ttestmachine machine(false);
    run(machine, session.list);
    EXPECT_EQ(machine.read_register(node->location.register_) & 0xFFFFFFFFu, number == in_pred_x ? 9u : 11u);
    EXPECT_EQ(machine.read_register(operand->preset.register_) & 0xFFFFFFFFu, 10u);
  }
}

// ---------------------------------------------------------------------------
// In-place operations and rotations

TEST_F(NcgInlTest, InPlaceOperationsMaskConstantCountsToTheVariablesWidth) {
  struct tcase {
    const char* what;
    tinlinenumber number;
    int bytes;
    std::uint64_t value;
    std::int64_t operand;
    bool constant_operand;
    std::uint64_t expected;
  };
  const std::vector<tcase> cases = {
      {"rol 70 of 64 bits is rol 6", in_rol_assign_x_y, 8, 0x8000000000000001u, 70, true, 0x60},
      {"ror 33 of 32 bits is ror 1", in_ror_assign_x_y, 4, 2, 33, true, 1},
      {"shl 33 of 32 bits is shl 1", in_shl_assign_x_y, 4, 1, 33, true, 2},
      {"shr by a register", in_shr_assign_x_y, 4, 0x80, 3, false, 0x10},
      {"sar keeps the sign", in_sar_assign_x_y, 4, 0xFFFFFF00u, 4, true, 0xFFFFFFF0u},
      {"and", in_and_assign_x_y, 4, 0xF0F0, 0xFF00, true, 0xF000},
      {"or by a register", in_or_assign_x_y, 2, 0x00F0, 0x000F, false, 0x00FF},
      {"xor", in_xor_assign_x_y, 1, 0xFF, 0x0F, true, 0xF0},
  };
  for (const tcase& c : cases) {
    if (c.bytes > build_word_size) continue;
    SCOPED_TRACE(c.what);
    ttestcgsession session;
    tdef* def = ordinal_of(c.bytes, false);
    tnode* variable = in_memory(session, ncginl_data_address, def, static_cast<std::uint8_t>(c.bytes));
    tnode* operand = c.constant_operand ? constant(c.operand, native_sint_type)
                                        : in_register(session, static_cast<std::uint64_t>(c.operand), native_sint_type);
    // The chain holds the operand first, then the variable.
    tcginlinenode* node = intrinsic(c.number, chain({operand, variable}), void_type);
    generate(session, node);
    ttestmachine machine(false);
    machine.store(ncginl_data_address, c.bytes, c.value);
    run(machine, session.list);
    EXPECT_EQ(machine.load(ncginl_data_address, c.bytes), c.expected) << list_text(session.list);
    // The machine masks counts itself, as processors do: the masked count
    // shows in the instruction.
    if (c.number >= in_sar_assign_x_y && c.constant_operand && c.operand >= 8 * c.bytes)
      expect_masked_count(session, c.operand, c.bytes);
  }
}

TEST_F(NcgInlTest, NegateAndNotInPlaceOfRegistersAndMemory) {
  for (bool memory : {false, true}) {
    for (tinlinenumber number : {in_neg_assign_x, in_not_assign_x}) {
      SCOPED_TRACE(std::string(memory ? "memory " : "register ") + (number == in_neg_assign_x ? "neg" : "not"));
      ttestcgsession session;
      ncginl_value_node* variable =
          memory ? in_memory(session, ncginl_data_address, longint_type, 4) : in_register(session, 5, longint_type);
      tcginlinenode* node = intrinsic(number, variable, void_type);
      generate(session, node);
      EXPECT_EQ(node->location.kind, LOC_VOID);
      ttestmachine machine(false);
      machine.store(ncginl_data_address, 4, 5);
      run(machine, session.list);
      const std::uint64_t result = memory ? machine.load(ncginl_data_address, 4)
                                          : machine.read_register(variable->preset.register_) & 0xFFFFFFFFu;
      EXPECT_EQ(result, number == in_neg_assign_x ? 0xFFFFFFFBu : 0xFFFFFFFAu) << list_text(session.list);
    }
  }
  ttestcgsession session;
  tlocation constant_loc;
  clear_location(constant_loc, LOC_CONSTANT, OS_32);
  constant_loc.value = 5;
  tcginlinenode* node = intrinsic(in_neg_assign_x, new ncginl_value_node(constant_loc, longint_type), void_type);
  current_asmdata->current_list = &session.list;
  EXPECT_EQ(error_of([&] { generate_node_code(node); }), 2017040701);
}

TEST_F(NcgInlTest, RotationsAndShiftsMaskTheirCountToTheResultWidth) {
  struct tcase {
    const char* what;
    tinlinenumber number;
    int bytes;
    std::uint64_t value;
    bool with_count;
    bool constant_count;
    std::int64_t count;
    std::uint64_t expected;
  };
  const std::vector<tcase> cases = {
      {"rol 70 of 64 bits", in_rol_x_y, 8, 0x8000000000000001u, true, true, 70, 0x60},
      {"ror by a register", in_ror_x_y, 8, 0x3, true, false, 1, 0x8000000000000001u},
      {"ror by one", in_ror_x, 1, 0x3, false, false, 0, 0x81},
      {"rol by one", in_rol_x, 4, 0x80000000u, false, false, 0, 1},
      {"sar 36 of 32 bits is sar 4", in_sar_x_y, 4, 0xFFFFFF00u, true, true, 36, 0xFFFFFFF0u},
      {"sar by one", in_sar_x, 4, 0xFFFFFFF9u, false, false, 0, 0xFFFFFFFCu},
  };
  for (const tcase& c : cases) {
    if (c.bytes > build_word_size) continue;
    SCOPED_TRACE(c.what);
    ttestcgsession session;
    const bool sar = c.number == in_sar_x || c.number == in_sar_x_y;
    tdef* def = ordinal_of(c.bytes, sar);
    tnode* value = in_register(session, c.value, def);
    tnode* argument = value;
    if (c.with_count) {
      tnode* count = c.constant_count ? constant(c.count, u8_type())
                                      : in_register(session, static_cast<std::uint64_t>(c.count), u8_type());
      // The chain holds the count first, then the value.
      argument = chain({count, value});
    }
    tcginlinenode* node = intrinsic(c.number, argument, def);
    generate(session, node);
    ASSERT_EQ(node->location.kind, LOC_REGISTER);
    ttestmachine machine(false);
    run(machine, session.list);
    const std::uint64_t mask = c.bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * c.bytes)) - 1;
    EXPECT_EQ(machine.read_register(node->location.register_) & mask, c.expected) << list_text(session.list);
    if (c.constant_count && c.count >= 8 * c.bytes) expect_masked_count(session, c.count, c.bytes);
  }
}

TEST_F(NcgInlTest, IntegerAbsKeepsTheLowestValue) {
  struct tcase {
    int bytes;
    std::int64_t value;
    std::int64_t expected;
  };
  const std::vector<tcase> cases = {
      {4, -5, 5}, {4, 5, 5}, {4, 0, 0}, {4, INT32_MIN, INT32_MIN}, {8, -7, 7}, {8, INT64_MIN, INT64_MIN},
  };
  for (const tcase& c : cases) {
    if (c.bytes > build_word_size) continue;
    SCOPED_TRACE(std::to_string(c.value));
    ttestcgsession session;
    tdef* def = ordinal_of(c.bytes, true);
    tcginlinenode* node = intrinsic(in_abs_long, in_register(session, static_cast<std::uint64_t>(c.value), def), def);
    generate(session, node);
    ttestmachine machine(false);
    run(machine, session.list);
    const std::uint64_t mask = c.bytes == 8 ? ~std::uint64_t{0} : 0xFFFFFFFFu;
    EXPECT_EQ(machine.read_register(node->location.register_) & mask, static_cast<std::uint64_t>(c.expected) & mask)
        << list_text(session.list);
  }
}

// ---------------------------------------------------------------------------
// Include and Exclude

TEST_F(NcgInlTest, IncludeAndExcludeCountBitsFromTheSetsBase) {
  // Elements 40 to 71 packed by bytes: the set starts at 40.
  current_settings.set_packing = 1;
  tsetdef* set = keep_def(create<tsetdef>(byte_type, 40, 71, false));
  ASSERT_EQ(set->set_base, 40);
  for (bool constant_element : {true, false}) {
    for (tinlinenumber number : {in_include_x_y, in_exclude_x_y}) {
      SCOPED_TRACE(std::string(constant_element ? "constant " : "register ") +
                   (number == in_include_x_y ? "include" : "exclude"));
      ttestcgsession session;
      const int bytes = static_cast<int>(set->byte_size());
      tnode* variable = in_memory(session, ncginl_data_address, set, 4);
      tnode* element = constant_element ? constant(49, byte_type) : in_register(session, 49, byte_type);
      tcginlinenode* node = intrinsic(number, chain({variable, element}), void_type);
      generate(session, node);
      ttestmachine machine(false);
      const std::uint64_t start = number == in_include_x_y ? 0x1 : 0x301;
      machine.store(ncginl_data_address, bytes, start);
      run(machine, session.list);
      // Element 49 is bit 9: byte 1, bit 1 in the set's layout.
      EXPECT_EQ(machine.load(ncginl_data_address, bytes), number == in_include_x_y ? 0x201u : 0x101u)
          << list_text(session.list);
    }
  }
}

// ---------------------------------------------------------------------------
// Alignment markers and what never reaches code generation

TEST_F(NcgInlTest, UnalignedAndAlignedOnlyChangeTheReferencesAlignment) {
  for (tinlinenumber number : {in_unaligned_x, in_aligned_x}) {
    ttestcgsession session;
    ncginl_value_node* value = in_memory(session, ncginl_data_address, int64_type, 4);
    const std::string before = list_text(session.list);
    tcginlinenode* node = intrinsic(number, value, int64_type);
    generate(session, node);
    EXPECT_EQ(list_text(session.list), before) << "no code of its own";
    EXPECT_EQ(value->generated, 1);
    ASSERT_EQ(node->location.kind, LOC_REFERENCE);
    EXPECT_EQ(node->location.reference.alignment,
              number == in_unaligned_x ? 1 : static_cast<int>(int64_type->natural_alignment()));
    EXPECT_EQ(node->location.reference.base, value->preset.reference.base);
  }
}

TEST_F(NcgInlTest, IntrinsicsTheFirstPassRewritesOrTheProcessorOwnsAreInternalErrors) {
  const struct {
    tinlinenumber number;
    std::int32_t code;
  } cases[] = {
      {in_sizeof_x, 2015122701}, {in_typeinfo_x, 2013060301}, {in_assigned_x, 2013091602},
      {in_new_x, 2011012202},    {in_sqrt_real, 20020718},    {in_round_real, 20020718},
      {in_int_real, 2016112702}, {in_frac_real, 2017052104},  {in_popcnt_x, 2012082601},
      {in_fma_double, 2014032701}, {in_objc_encode_x, 2017110103},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(inline_number_name(c.number));
    ttestcgsession session;
    tcginlinenode* node = intrinsic(c.number, in_register(session, 1, native_sint_type), native_sint_type);
    current_asmdata->current_list = &session.list;
    EXPECT_EQ(error_of([&] { generate_node_code(node); }), c.code);
  }
}

}  // namespace
}  // namespace qxc
