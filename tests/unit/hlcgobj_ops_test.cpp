// Tests of the type-aware code generator's operations on the test machine:
// the three-operand register form with every aliasing of its registers,
// operations with memory operands (the unary ones among them), the checked
// forms, vector operations with memory operands, comparisons of a location
// with memory, and the generic block copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcg2ll.h"
#include "codegen/hlcgobj.h"
#include "hlcg_fixture.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestinstruction;
using testing_cpu::ttestmachine;
using testing_hlcg::error_of;

// The machine's generator with the generic composite operations in place
// of the bridge's.
class hlop_generic_hlcg : public testing_cpu::ttesthlcg {
  QXC_CLASS(hlop_generic_hlcg, testing_cpu::ttesthlcg)

  void operation_register_register_to_register(TAsmList* list, topcg op, tdef* def, TRegister source1,
                                               TRegister source2, TRegister destination) override {
    thlcgobj::operation_register_register_to_register(list, op, def, source1, source2, destination);
  }
  void operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r,
                                    const treference& ref) override {
    thlcgobj::operation_register_reference(list, op, def, r, ref);
  }
  void operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                    TRegister r) override {
    thlcgobj::operation_reference_register(list, op, def, ref, r);
  }
  void operation_constant_reference(TAsmList* list, topcg op, tdef* def, aint value,
                                    const treference& ref) override {
    thlcgobj::operation_constant_reference(list, op, def, value, ref);
  }
  void operation_reference_location(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                    const tlocation& loc) override {
    thlcgobj::operation_reference_location(list, op, def, ref, loc);
  }
  void operation_constant_register_to_register_checked(TAsmList* list, topcg op, tdef* def, aint value,
                                                       TRegister source, TRegister destination, bool want_overflow,
                                                       tlocation& overflow) override {
    thlcgobj::operation_constant_register_to_register_checked(list, op, def, value, source, destination,
                                                              want_overflow, overflow);
  }
  void operation_register_register_to_register_checked(TAsmList* list, topcg op, tdef* def, TRegister source1,
                                                       TRegister source2, TRegister destination, bool want_overflow,
                                                       tlocation& overflow) override {
    thlcgobj::operation_register_register_to_register_checked(list, op, def, source1, source2, destination,
                                                              want_overflow, overflow);
  }
  void mm_operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref, TRegister r,
                                       pmmshuffle shuffle) override {
    thlcgobj::mm_operation_reference_register(list, op, def, ref, r, shuffle);
  }
  void mm_operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r, const treference& ref,
                                       pmmshuffle shuffle) override {
    thlcgobj::mm_operation_register_reference(list, op, def, r, ref, shuffle);
  }
  void mm_operation_location_register(TAsmList* list, topcg op, tdef* def, const tlocation& loc, TRegister r,
                                      pmmshuffle shuffle) override {
    thlcgobj::mm_operation_location_register(list, op, def, loc, r, shuffle);
  }
  void compare_reference_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                             const tlocation& loc, TAsmLabel* label) override {
    thlcgobj::compare_reference_location_and_branch(list, def, cmp, ref, loc, label);
  }
  void copy_block(TAsmList* list, tdef* def, const treference& source, const treference& destination) override {
    thlcgobj::copy_block(list, def, source, destination);
  }
};

// x op y at 32 bits, as the machine computes it.
std::uint32_t hlop_apply(topcg op, std::uint32_t x, std::uint32_t y) {
  switch (op) {
    case OP_ADD: return x + y;
    case OP_SUB: return x - y;
    case OP_AND: return x & y;
    case OP_OR: return x | y;
    case OP_XOR: return x ^ y;
    case OP_SHL: return x << (y & 31);
    case OP_SHR: return x >> (y & 31);
    case OP_NEG: return 0u - y;
    case OP_NOT: return ~y;
    default: return 0;
  }
}

bool hlop_compare_holds(TOpCmp cmp, std::int32_t left, std::int32_t right) {
  const auto ul = static_cast<std::uint32_t>(left), ur = static_cast<std::uint32_t>(right);
  switch (cmp) {
    case OC_EQ: return left == right;
    case OC_NE: return left != right;
    case OC_GT: return left > right;
    case OC_LT: return left < right;
    case OC_GTE: return left >= right;
    case OC_LTE: return left <= right;
    case OC_A: return ul > ur;
    case OC_AE: return ul >= ur;
    case OC_B: return ul < ur;
    case OC_BE: return ul <= ur;
    default: return false;
  }
}

class HlCgOpsTest : public testing_hlcg::HlCgFixture {
 protected:
  static std::size_t instruction_count(const TAsmList& list) {
    std::size_t count = 0;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
      if (dynamic_cast<ttestinstruction*>(item) != nullptr) ++count;
    return count;
  }
};

TEST_F(HlCgOpsTest, TheThreeOperandFormGivesSourceTwoOpSourceOneWhateverTheRegistersShare) {
  enum { hlop_distinct, hlop_destination_is_source1, hlop_destination_is_source2 };
  const std::uint32_t one = 0x12345678, two = 0x0f0f00ff;
  for (bool generic : {false, true}) {
    for (topcg op : {OP_ADD, OP_SUB, OP_AND, OP_OR, OP_XOR, OP_SHL, OP_SHR}) {
      for (int sharing = hlop_distinct; sharing <= hlop_destination_is_source2; ++sharing) {
        ttestcgsession session;
        TAsmList* list = &session.list;
        hlop_generic_hlcg generic_hlcg;
        thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
        const TRegister source1 = hl->new_register_matching_def(list, u32);
        const TRegister source2 = hl->new_register_matching_def(list, u32);
        const std::uint32_t count = op == OP_SHL || op == OP_SHR ? 5 : one;
        hl->load_constant_to_register(list, u32, static_cast<aint>(count), source1);
        hl->load_constant_to_register(list, u32, static_cast<aint>(two), source2);
        TRegister destination = hl->new_register_matching_def(list, u32);
        if (sharing == hlop_destination_is_source1) destination = source1;
        if (sharing == hlop_destination_is_source2) destination = source2;
        hl->operation_register_register_to_register(list, op, u32, source1, source2, destination);
        ttestmachine machine(false, 0x100);
        ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
        EXPECT_EQ(machine.read_register(destination) & 0xffffffff, hlop_apply(op, two, count))
            << (generic ? "generic" : "bridge") << " op " << int(op) << " sharing " << sharing << "\n"
            << list_text(*list);
      }
    }
  }
  // A commutative operation onto its first source is one operation.
  ttestcgsession session;
  TAsmList* list = &session.list;
  hlop_generic_hlcg generic;
  const TRegister source1 = generic.new_register_matching_def(list, u32);
  const TRegister source2 = generic.new_register_matching_def(list, u32);
  list->free_all_items();
  generic.operation_register_register_to_register(list, OP_ADD, u32, source1, source2, source1);
  EXPECT_EQ(instruction_count(*list), 1u) << list_text(*list);
}

TEST_F(HlCgOpsTest, OperationsWithAMemoryOperandReadOperateAndWriteBack) {
  struct memory_case {
    const char* what;
    topcg op;
    std::uint32_t want_register;  // the register afterwards
    std::uint32_t want_memory;    // memory afterwards
    bool generic_only;            // the low-level form takes no register for a unary operation
    std::function<void(thlcgobj*, TAsmList*, TRegister, const treference&)> emit;
  };
  const std::uint32_t memory_value = 40, register_value = 2;
  const std::vector<memory_case> cases = {
      {"negate memory into a register", OP_NEG, 0u - 40u, 40, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister r, const treference& ref) {
         hl->operation_reference_register(list, OP_NEG, u32, ref, r);
       }},
      {"negate memory, ignoring the register", OP_NEG, 2, 0u - 40u, true,
       [this](thlcgobj* hl, TAsmList* list, TRegister r, const treference& ref) {
         hl->operation_register_reference(list, OP_NEG, u32, r, ref);
       }},
      {"not memory into a register", OP_NOT, ~40u, 40, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister r, const treference& ref) {
         hl->operation_reference_register(list, OP_NOT, u32, ref, r);
       }},
      {"subtract memory from a register", OP_SUB, 2u - 40u, 40, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister r, const treference& ref) {
         hl->operation_reference_register(list, OP_SUB, u32, ref, r);
       }},
      {"subtract a register from memory", OP_SUB, 2, 38, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister r, const treference& ref) {
         hl->operation_register_reference(list, OP_SUB, u32, r, ref);
       }},
      {"add a constant to memory", OP_ADD, 2, 47, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister, const treference& ref) {
         hl->operation_constant_reference(list, OP_ADD, u32, 7, ref);
       }},
      {"memory operand onto memory", OP_SUB, 2, 0, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister, const treference& ref) {
         tlocation loc;
         clear_reference_location(loc, LOC_REFERENCE, OS_32, 4, tvolatilityset());
         loc.reference = ref;
         hl->operation_reference_location(list, OP_SUB, u32, ref, loc);
       }},
      {"memory operand onto a register", OP_ADD, 42, 40, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister r, const treference& ref) {
         tlocation loc;
         clear_location(loc, LOC_REGISTER, OS_32);
         loc.register_ = r;
         hl->operation_reference_location(list, OP_ADD, u32, ref, loc);
       }},
  };
  for (bool generic : {false, true}) {
    for (bool big : {false, true}) {
      set_byte_order(big);
      for (const memory_case& c : cases) {
        if (c.generic_only && !generic) continue;
        ttestcgsession session;
        TAsmList* list = &session.list;
        hlop_generic_hlcg generic_hlcg;
        thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
        const treference ref = memory_at(list, 0x100, 4);
        hl->store_constant_to_reference(list, u32, memory_value, ref);
        const TRegister r = hl->new_register_matching_def(list, u32);
        hl->load_constant_to_register(list, u32, register_value, r);
        c.emit(hl, list, r, ref);
        ttestmachine machine = machine_for(big);
        const std::string what = std::string(c.what) + (generic ? " generic" : " bridge") + (big ? " big" : " little");
        ASSERT_TRUE(machine.run(*list)) << what << ": " << machine.failure << "\n" << list_text(*list);
        EXPECT_EQ(machine.read_register(r) & 0xffffffff, c.want_register) << what << "\n" << list_text(*list);
        EXPECT_EQ(machine.load(0x100, 4), c.want_memory) << what << "\n" << list_text(*list);
      }
    }
  }
}

TEST_F(HlCgOpsTest, CheckedFormsGiveNoOverflowLocationAndStopWhenOneIsAskedFor) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  hlop_generic_hlcg hl;
  const TRegister a = hl.new_register_matching_def(list, u32);
  const TRegister b = hl.new_register_matching_def(list, u32);
  const TRegister c = hl.new_register_matching_def(list, u32);
  const TRegister d = hl.new_register_matching_def(list, u32);
  hl.load_constant_to_register(list, u32, 30, a);
  hl.load_constant_to_register(list, u32, 12, b);
  tlocation overflow;
  clear_location(overflow, LOC_REGISTER, OS_32);
  hl.operation_constant_register_to_register_checked(list, OP_ADD, u32, 5, a, c, false, overflow);
  EXPECT_EQ(overflow.kind, LOC_VOID);
  clear_location(overflow, LOC_REGISTER, OS_32);
  hl.operation_register_register_to_register_checked(list, OP_SUB, u32, b, a, d, false, overflow);
  EXPECT_EQ(overflow.kind, LOC_VOID);
  ttestmachine machine(false, 0x100);
  ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
  EXPECT_EQ(machine.read_register(c) & 0xffffffff, 35u);
  EXPECT_EQ(machine.read_register(d) & 0xffffffff, 18u);
  EXPECT_EQ(error_of([&] {
              hl.operation_constant_register_to_register_checked(list, OP_ADD, u32, 5, a, c, true, overflow);
            }),
            2010122910);
  EXPECT_EQ(error_of([&] {
              hl.operation_register_register_to_register_checked(list, OP_ADD, u32, b, a, c, true, overflow);
            }),
            2010122911);
}

TEST_F(HlCgOpsTest, VectorOperationsWithMemoryOperandsLoadIntoANewRegister) {
  for (bool generic : {false, true}) {
    ttestcgsession session;
    TAsmList* list = &session.list;
    hlop_generic_hlcg generic_hlcg;
    thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
    const treference ref = memory_at(list, 0x100, 4);
    hl->store_constant_to_reference(list, u32, 0x0f0f0f0f, ref);
    const TRegister r = hl->new_mm_register(list, single_type);
    tlocation in_register;
    clear_location(in_register, LOC_REGISTER, OS_32);
    in_register.register_ = hl->new_register_matching_def(list, u32);
    hl->load_constant_to_register(list, u32, 0x00ff00ff, in_register.register_);
    hl->load_location_to_mm_register(list, u32, single_type, in_register, r, scalar_move_shuffle);
    // r := r xor memory, then memory := memory and r, through the location form too.
    hl->mm_operation_reference_register(list, OP_XOR, single_type, ref, r, scalar_move_shuffle);
    hl->mm_operation_register_reference(list, OP_AND, single_type, r, ref, scalar_move_shuffle);
    tlocation memory;
    clear_reference_location(memory, LOC_REFERENCE, OS_F32, 4, tvolatilityset());
    memory.reference = ref;
    hl->mm_operation_location_register(list, OP_OR, single_type, memory, r, scalar_move_shuffle);
    ttestmachine machine = machine_for(false);
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    const std::uint32_t xored = 0x00ff00ffu ^ 0x0f0f0f0fu;
    const std::uint32_t anded = 0x0f0f0f0fu & xored;
    EXPECT_EQ(machine.load(0x100, 4), anded) << list_text(*list);
    EXPECT_EQ(machine.read_register(r) & 0xffffffff, xored | anded) << list_text(*list);
    tlocation flags;
    clear_location(flags, LOC_FLAGS, OS_32);
    if (generic) {
      EXPECT_EQ(error_of([&] { hl->mm_operation_location_register(list, OP_OR, single_type, flags, r, nullptr); }),
                2012071201);
    }
  }
}

TEST_F(HlCgOpsTest, ALocationComparedWithMemoryJumpsWhenTheLocationComparesToIt) {
  const std::vector<std::int32_t> values = {-5, 0, 7, 40};
  const std::int32_t memory_value = 7;
  int checked = 0;
  for (bool generic : {false, true}) {
    for (TCGLoc kind : {LOC_CONSTANT, LOC_REGISTER, LOC_REFERENCE}) {
      if (kind == LOC_CONSTANT && !generic) continue;  // the low-level dispatch takes no constant
      for (int c = OC_EQ; c <= OC_A; ++c) {
        const auto cmp = static_cast<TOpCmp>(c);
        for (std::int32_t value : values) {
          ttestcgsession session;
          TAsmList* list = &session.list;
          hlop_generic_hlcg generic_hlcg;
          thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
          const treference ref = memory_at(list, 0x100, 4);
          hl->store_constant_to_reference(list, s32, memory_value, ref);
          tlocation loc;
          if (kind == LOC_CONSTANT) {
            clear_location(loc, LOC_CONSTANT, OS_S32);
            loc.value = value;
          } else if (kind == LOC_REGISTER) {
            clear_location(loc, LOC_REGISTER, OS_S32);
            loc.register_ = hl->new_register_matching_def(list, s32);
            hl->load_constant_to_register(list, s32, value, loc.register_);
          } else {
            clear_reference_location(loc, LOC_REFERENCE, OS_S32, 4, tvolatilityset());
            loc.reference = memory_at(list, 0x200, 4);
            hl->store_constant_to_reference(list, s32, value, loc.reference);
          }
          TAsmLabel* taken = nullptr;
          TAsmLabel* done = nullptr;
          current_asmdata->create_jump_label(taken);
          current_asmdata->create_jump_label(done);
          const TRegister result = hl->new_register_matching_def(list, s32);
          hl->compare_reference_location_and_branch(list, s32, cmp, ref, loc, taken);
          hl->load_constant_to_register(list, s32, 0, result);
          hl->jump_always(list, done);
          hl->emit_label(list, taken);
          hl->load_constant_to_register(list, s32, 1, result);
          hl->emit_label(list, done);
          ttestmachine machine = machine_for(false);
          ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
          ASSERT_EQ(machine.read_register(result) & 1, hlop_compare_holds(cmp, value, memory_value) ? 1u : 0u)
              << (generic ? "generic" : "bridge") << " kind " << int(kind) << " cmp " << c << " value " << value
              << "\n"
              << list_text(*list);
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, 5 * 10 * 4);
}

TEST_F(HlCgOpsTest, TheGenericBlockCopyMovesOneRegistersWorth) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  hlop_generic_hlcg generic;
  const treference source = memory_at(list, 0x100, 4);
  const treference destination = memory_at(list, 0x200, 4);
  generic.store_constant_to_reference(list, u32, 0x11223344, source);
  generic.copy_block(list, u32, source, destination);
  bool through_vector = false;
  for (TLinkedListItem* item = list->first; item != nullptr; item = item->next) {
    auto* i = dynamic_cast<ttestinstruction*>(item);
    if (i != nullptr && i->operand_count > 0 && i->operands[0]->operand_type == top_reg &&
        register_type_of(i->operands[0]->reg) == R_MMREGISTER)
      through_vector = true;
  }
  // The target that keeps floats in vector registers copies through one.
  EXPECT_EQ(through_vector, build_cpu == tbuild_cpu::aarch64) << list_text(*list);
  ttestmachine machine = machine_for(false);
  ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
  EXPECT_EQ(machine.load(0x200, 4), 0x11223344u) << list_text(*list);
}

}  // namespace
}  // namespace qxc
