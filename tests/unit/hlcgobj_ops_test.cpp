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
#include "ncg/ncgutil.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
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
  // The overrides below name thlcgobj explicitly, which skips ttesthlcg's own versions. Tests can
  // thus run the same operation through both implementations and expect the same result.
  QXC_CLASS(hlop_generic_hlcg, testing_cpu::ttesthlcg)

  void operation_register_register_to_register(TAsmList* list, topcg op, tdef* def, TRegister source1,
                                               TRegister source2, TRegister destination) override {
    // The qualified name switches off virtual dispatch for this one call. Virtual operations that
    // the base code calls on the object in turn are dispatched as usual, so they reach this
    // class's overrides or those of ttesthlcg.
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
  void branch_on_boolean_node(TAsmList* list, tnode* node, TAsmLabel* true_label, TAsmLabel* false_label) override {
    thlcgobj::branch_on_boolean_node(list, node, true_label, false_label);
  }
};

// x op y at 32 bits, as the machine computes it.
std::uint32_t hlop_apply(topcg op, std::uint32_t x, std::uint32_t y) {
  // For the two-operand operations x is the value worked on and y the operand applied to it, which
  // matters for subtraction and shifts: OP_SUB with 40 and 2 is 38.
  switch (op) {
    case OP_ADD: return x + y;
    case OP_SUB: return x - y;
    case OP_AND: return x & y;
    case OP_OR: return x | y;
    case OP_XOR: return x ^ y;
    // Taking the count modulo 32 also keeps the C++ shift defined, since shifting a 32-bit value
    // by 32 or more is not.
    case OP_SHL: return x << (y & 31);
    case OP_SHR: return x >> (y & 31);
    // The unary operations take their operand from y and ignore x.
    case OP_NEG: return 0u - y;
    case OP_NOT: return ~y;
    default: return 0;
  }
}

// The OC_A and OC_B families compare the same bits as unsigned numbers. With -5 and 7, OC_LT
// holds, but OC_B does not, because -5 read as unsigned is 0xfffffffb.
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
  // Counts machine instructions alone. Other list items, such as register allocations, fail the
  // cast and are passed over, so they do not disturb an expected count.
  static std::size_t instruction_count(const TAsmList& list) {
    std::size_t count = 0;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
      if (dynamic_cast<ttestinstruction*>(item) != nullptr) ++count;
    return count;
  }
};

TEST_F(HlCgOpsTest, TheThreeOperandFormGivesSourceTwoOpSourceOneWhateverTheRegistersShare) {
  // The ways the destination can coincide with a source. The enumerators are consecutive, because
  // the loop below steps through them as integers.
  enum { hlop_distinct, hlop_destination_is_source1, hlop_destination_is_source2 };
  const std::uint32_t one = 0x12345678, two = 0x0f0f00ff;
  for (bool generic : {false, true}) {
    for (topcg op : {OP_ADD, OP_SUB, OP_AND, OP_OR, OP_XOR, OP_SHL, OP_SHR}) {
      for (int sharing = hlop_distinct; sharing <= hlop_destination_is_source2; ++sharing) {
        ttestcgsession session;
        TAsmList* list = &session.list;
        hlop_generic_hlcg generic_hlcg;
        // Both generators write into the session's list, so the code that follows does not depend
        // on which one was picked.
        thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
        const TRegister source1 = hl->new_register_matching_def(list, u32);
        const TRegister source2 = hl->new_register_matching_def(list, u32);
        // Source one is the right-hand operand, so for shifts it is the count and has to be small.
        // A shift left by 5 turns 0x0f0f00ff into 0xe1e01fe0.
        const std::uint32_t count = op == OP_SHL || op == OP_SHR ? 5 : one;
        hl->load_constant_to_register(list, u32, static_cast<aint>(count), source1);
        hl->load_constant_to_register(list, u32, static_cast<aint>(two), source2);
        TRegister destination = hl->new_register_matching_def(list, u32);
        // The hard case for operations that do not commute: copying source two into the
        // destination first would destroy source one, and a subtraction would then give 0.
        if (sharing == hlop_destination_is_source1) destination = source1;
        if (sharing == hlop_destination_is_source2) destination = source2;
        hl->operation_register_register_to_register(list, op, u32, source1, source2, destination);
        ttestmachine machine(false, 0x100);
        ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
        // Source two is the left operand: subtraction expects 0x0f0f00ff - 0x12345678, which wraps
        // to 0xfcdaaa87. The mask drops register bits above the 32 that the type covers.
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
  // Clears whatever the register allocation put into the list, so the count below covers the
  // addition and nothing else.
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
    // Emits the operation under test. On entry the register holds 2 and the memory behind the
    // reference holds 40.
    std::function<void(thlcgobj*, TAsmList*, TRegister, const treference&)> emit;
  };
  const std::uint32_t memory_value = 40, register_value = 2;
  // The expected values follow from memory 40 and register 2. A row names both results, so an
  // operation that writes to the wrong side fails even if the value it computed is right.
  const std::vector<memory_case> cases = {
      {"negate memory into a register", OP_NEG, 0u - 40u, 40, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister r, const treference& ref) {
         // The register's old 2 plays no part: it becomes 0 - 40, which is 0xffffffd8, and memory
         // keeps its 40.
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
         // The register is the left operand and the destination here: 2 - 40 wraps to 0xffffffda.
         hl->operation_reference_register(list, OP_SUB, u32, ref, r);
       }},
      {"subtract a register from memory", OP_SUB, 2, 38, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister r, const treference& ref) {
         // The roles are swapped against the row before: memory is the left operand and receives
         // 40 - 2 = 38, while the register keeps its 2.
         hl->operation_register_reference(list, OP_SUB, u32, r, ref);
       }},
      {"add a constant to memory", OP_ADD, 2, 47, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister, const treference& ref) {
         hl->operation_constant_reference(list, OP_ADD, u32, 7, ref);
       }},
      {"memory operand onto memory", OP_SUB, 2, 0, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister, const treference& ref) {
         // Operand and destination are the same four bytes, so the result is 40 - 40 = 0. The
         // operand has to be read before the result is written back.
         tlocation loc;
         clear_reference_location(loc, LOC_REFERENCE, OS_32, 4, tvolatilityset());
         loc.reference = ref;
         hl->operation_reference_location(list, OP_SUB, u32, ref, loc);
       }},
      {"memory operand onto a register", OP_ADD, 42, 40, false,
       [this](thlcgobj* hl, TAsmList* list, TRegister r, const treference& ref) {
         // With a register location the same entry point must leave memory alone and put 2 + 40 =
         // 42 into the register.
         tlocation loc;
         clear_location(loc, LOC_REGISTER, OS_32);
         loc.register_ = r;
         hl->operation_reference_location(list, OP_ADD, u32, ref, loc);
       }},
  };
  for (bool generic : {false, true}) {
    for (bool big : {false, true}) {
      // The byte order is set before code is generated, and the machine below is built with the
      // same one. If the two disagreed, multi-byte loads and stores would not match the generated
      // code.
      set_byte_order(big);
      for (const memory_case& c : cases) {
        if (c.generic_only && !generic) continue;
        ttestcgsession session;
        TAsmList* list = &session.list;
        hlop_generic_hlcg generic_hlcg;
        thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
        const treference ref = memory_at(list, 0x100, 4);
        // Memory and register are filled by generated code ahead of the operation, so the machine
        // runs setup and operation as one list.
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

// With want_overflow false, the checked forms compute like the plain ones and report LOC_VOID.
// With it true, the generic versions stop with an internal error.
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
  // The location starts as a register on purpose, so LOC_VOID afterwards can only have been
  // written by the call. It is set again before the second call for the same reason.
  clear_location(overflow, LOC_REGISTER, OS_32);
  hl.operation_constant_register_to_register_checked(list, OP_ADD, u32, 5, a, c, false, overflow);
  EXPECT_EQ(overflow.kind, LOC_VOID);
  clear_location(overflow, LOC_REGISTER, OS_32);
  // Source one is b and source two is a, so d receives a - b = 30 - 12 = 18, not the reverse.
  hl.operation_register_register_to_register_checked(list, OP_SUB, u32, b, a, d, false, overflow);
  EXPECT_EQ(overflow.kind, LOC_VOID);
  ttestmachine machine(false, 0x100);
  ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
  EXPECT_EQ(machine.read_register(c) & 0xffffffff, 35u);
  EXPECT_EQ(machine.read_register(d) & 0xffffffff, 18u);
  // The calls meant to stop come after the machine has run, so nothing they may have added to the
  // list can affect the results checked above.
  EXPECT_EQ(error_of([&] {
              hl.operation_constant_register_to_register_checked(list, OP_ADD, u32, 5, a, c, true, overflow);
            }),
            2010122910);
  EXPECT_EQ(error_of([&] {
              hl.operation_register_register_to_register_checked(list, OP_ADD, u32, b, a, c, true, overflow);
            }),
            2010122911);
}

// The operations here are bitwise, so the values are followed as 32-bit patterns even though the
// registers are of the single type.
TEST_F(HlCgOpsTest, VectorOperationsWithMemoryOperandsLoadIntoANewRegister) {
  for (bool generic : {false, true}) {
    ttestcgsession session;
    TAsmList* list = &session.list;
    hlop_generic_hlcg generic_hlcg;
    thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
    const treference ref = memory_at(list, 0x100, 4);
    hl->store_constant_to_reference(list, u32, 0x0f0f0f0f, ref);
    const TRegister r = hl->new_mm_register(list, single_type);
    // The start pattern is loaded into an integer register first and moved from there into the
    // vector register, so it arrives bit for bit.
    tlocation in_register;
    clear_location(in_register, LOC_REGISTER, OS_32);
    in_register.register_ = hl->new_register_matching_def(list, u32);
    hl->load_constant_to_register(list, u32, 0x00ff00ff, in_register.register_);
    hl->load_location_to_mm_register(list, u32, single_type, in_register, r, scalar_move_shuffle);
    // r := r xor memory, then memory := memory and r, through the location form too.
    hl->mm_operation_reference_register(list, OP_XOR, single_type, ref, r, scalar_move_shuffle);
    // At this point r holds 0x00ff00ff xor 0x0f0f0f0f = 0x0ff00ff0, and memory becomes 0x0f0f0f0f
    // and that value, 0x0f000f00. The register must come through unchanged, because the next
    // operation uses it again.
    hl->mm_operation_register_reference(list, OP_AND, single_type, r, ref, scalar_move_shuffle);
    tlocation memory;
    clear_reference_location(memory, LOC_REFERENCE, OS_F32, 4, tvolatilityset());
    memory.reference = ref;
    // Reads memory after the previous step has written it, so the expected register value is built
    // from anded and not from the original pattern.
    hl->mm_operation_location_register(list, OP_OR, single_type, memory, r, scalar_move_shuffle);
    ttestmachine machine = machine_for(false);
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    const std::uint32_t xored = 0x00ff00ffu ^ 0x0f0f0f0fu;
    const std::uint32_t anded = 0x0f0f0f0fu & xored;
    EXPECT_EQ(machine.load(0x100, 4), anded) << list_text(*list);
    EXPECT_EQ(machine.read_register(r) & 0xffffffff, xored | anded) << list_text(*list);
    // Flags are no operand that the generic location form can load, so it stops with an internal
    // error. Only the generic generator is asked for this.
    tlocation flags;
    clear_location(flags, LOC_FLAGS, OS_32);
    if (generic) {
      EXPECT_EQ(error_of([&] { hl->mm_operation_location_register(list, OP_OR, single_type, flags, r, nullptr); }),
                2012071201);
    }
  }
}

// The location is the left side of the comparison and memory the right, although the reference
// comes first in the parameter list. A swap of the two would show in the ordered comparisons, for
// instance 40 greater than 7.
TEST_F(HlCgOpsTest, ALocationComparedWithMemoryJumpsWhenTheLocationComparesToIt) {
  // Chosen around the 7 in memory: one smaller value, one equal, one larger, and a negative one
  // that is smaller as signed but larger as unsigned.
  const std::vector<std::int32_t> values = {-5, 0, 7, 40};
  const std::int32_t memory_value = 7;
  int checked = 0;
  for (bool generic : {false, true}) {
    for (TCGLoc kind : {LOC_CONSTANT, LOC_REGISTER, LOC_REFERENCE}) {
      if (kind == LOC_CONSTANT && !generic) continue;  // the low-level dispatch takes no constant
      // Steps through the comparison enumeration by number, so it relies on OC_EQ to OC_A being a
      // run of ten consecutive values, as the total at the end confirms.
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
            // A second address, so that storing the location's value does not overwrite the memory
            // operand at 0x100.
            loc.reference = memory_at(list, 0x200, 4);
            hl->store_constant_to_reference(list, s32, value, loc.reference);
          }
          TAsmLabel* taken = nullptr;
          TAsmLabel* done = nullptr;
          current_asmdata->create_jump_label(taken);
          current_asmdata->create_jump_label(done);
          const TRegister result = hl->new_register_matching_def(list, s32);
          // Turns the jump into a number: falling through loads 0, arriving at taken loads 1.
          hl->compare_reference_location_and_branch(list, s32, cmp, ref, loc, taken);
          hl->load_constant_to_register(list, s32, 0, result);
          // Without this jump the fall-through path would run on into the load of 1, and the
          // result would be 1 in either case.
          hl->jump_always(list, done);
          hl->emit_label(list, taken);
          hl->load_constant_to_register(list, s32, 1, result);
          hl->emit_label(list, done);
          ttestmachine machine = machine_for(false);
          ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
          // For -5 against 7, OC_LT must give 1 and OC_B must give 0. The first mismatch ends the
          // test, and the message names the combination.
          ASSERT_EQ(machine.read_register(result) & 1, hlop_compare_holds(cmp, value, memory_value) ? 1u : 0u)
              << (generic ? "generic" : "bridge") << " kind " << int(kind) << " cmp " << c << " value " << value
              << "\n"
              << list_text(*list);
          ++checked;
        }
      }
    }
  }
  // Five pairs of generator and kind (three generic, two for the bridge), ten comparisons and four
  // values make 200. The count guards against a loop that quietly runs fewer cases.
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
  // Looks for an instruction whose first operand is a vector register. The order of the conditions
  // matters: the cast may give null, and an instruction without operands has no operands[0] to
  // look at.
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

// ---------------------------------------------------------------------------
// Boolean nodes as jumps.

class HlCgBooleanJumpTest : public HlCgOpsTest {
 protected:
  // The jump access pointer is saved before ncgutil_initialisation runs and put back in TearDown,
  // so whatever a test does to it, including setting it to null, does not reach later tests.
  void SetUp() override {
    HlCgOpsTest::SetUp();
    saved_access = node_jump_access;
    ncgutil_initialisation();
    boolean = keep(create<torddef>(pasbool8, testing_hlcg::ordinal_value(0), testing_hlcg::ordinal_value(1), false));
    current_asmdata->create_jump_label(true_label);
    current_asmdata->create_jump_label(false_label);
  }
  // The nodes are deleted before the base class tears down, because their resultdef points to
  // types set up for the test.
  void TearDown() override {
    for (tnode* node : nodes) delete node;
    node_jump_access = saved_access;
    HlCgOpsTest::TearDown();
  }
  // The node is recorded in nodes, which owns it, so a test may use the returned pointer but must
  // not delete it.
  tnode* constant(bool value) {
    nodes.push_back(ordconstnode_class->create_ordinal_constant(testing_hlcg::ordinal_value(value), boolean, false));
    nodes.back()->resultdef = boolean;  // as the type check leaves it
    return nodes.back();
  }
  // A node of the type whose value is in the location.
  tnode* value_in(tdef* def, const tlocation& loc) {
    // A nothing node serves as the carrier: the test sets its type and location by hand, as if an
    // expression had already been evaluated into that location.
    tnode* node = nothingnode_class->create_nothing();
    node->resultdef = def;
    node->location = loc;
    nodes.push_back(node);
    return node;
  }
  // Runs the list and tells which label it reached: 1 the true one, 0 the false one.
  int reached(TAsmList* list) {
    // Works through current_hlcg, so a test that wants its own generator used here has to install
    // it first.
    thlcgobj* hl = current_hlcg;
    TAsmLabel* done = nullptr;
    current_asmdata->create_jump_label(done);
    const TRegister result = hl->new_register_matching_def(list, u8);
    // Defines both labels behind the code already in the list, so it can be called once for a
    // list; a second call would define the same labels again.
    hl->emit_label(list, true_label);
    hl->load_constant_to_register(list, u8, 1, result);
    hl->jump_always(list, done);
    hl->emit_label(list, false_label);
    hl->load_constant_to_register(list, u8, 0, result);
    hl->emit_label(list, done);
    ttestmachine machine = machine_for(target_system.endian == endian_big);
    if (!machine.run(*list)) {
      ADD_FAILURE() << machine.failure << "\n" << list_text(*list);
      // Neither 0 nor 1, so the caller's comparison fails as well after the failure recorded here.
      return -1;
    }
    return static_cast<int>(machine.read_register(result));
  }

  const tnodejumpaccess* saved_access = nullptr;
  torddef* boolean = nullptr;
  TAsmLabel* true_label = nullptr;
  TAsmLabel* false_label = nullptr;
  std::vector<tnode*> nodes;
};

TEST_F(HlCgBooleanJumpTest, ABooleanConstantGivesOneJumpToItsLabel) {
  for (bool value : {true, false}) {
    ttestcgsession session;
    TAsmList* list = &session.list;
    hlop_generic_hlcg hl;
    tnode* node = constant(value);
    hl.branch_on_boolean_node(list, node, true_label, false_label);
    // The value is known when the code is generated, so neither a comparison nor a second jump is
    // expected.
    ASSERT_EQ(instruction_count(*list), 1u) << list_text(*list);
    auto* jump = dynamic_cast<ttestinstruction*>(list->first);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->test_op, testing_cpu::tm_jmp);
    EXPECT_EQ(jump->target, value ? true_label : false_label);
    // Afterwards the node itself must say that its value is now a jump, with the labels the caller
    // passed.
    EXPECT_EQ(node->location.kind, LOC_JUMP);
    EXPECT_EQ(node->location.true_label, true_label);
    EXPECT_EQ(node->location.false_label, false_label);
  }
}

TEST_F(HlCgBooleanJumpTest, AValueInARegisterMemoryOrABitFieldJumpsByWhetherItIsZero) {
  for (bool big : {false, true}) {
    set_byte_order(big);
    for (TCGLoc kind : {LOC_REGISTER, LOC_REFERENCE, LOC_SUBSETREG}) {
      // The value 5 shows that anything other than 0 counts as true, not just 1. In binary it is
      // 101, which still fits the three-bit field.
      for (aint value : {0, 1, 5}) {
        ttestcgsession session;
        TAsmList* list = &session.list;
        hlop_generic_hlcg hl;
        // The local generator is made current because reached emits through current_hlcg. It is
        // put back at the end of the loop body, before hl goes out of scope and the pointer would
        // dangle.
        current_hlcg = &hl;
        tlocation loc;
        if (kind == LOC_REFERENCE) {
          clear_reference_location(loc, LOC_REFERENCE, OS_8, 1, tvolatilityset());
          loc.reference = memory_at(list, 0x100, 1);
          hl.store_constant_to_reference(list, boolean, value, loc.reference);
        } else if (kind == LOC_REGISTER) {
          clear_location(loc, LOC_REGISTER, OS_8);
          loc.register_ = hl.new_register_matching_def(list, boolean);
          hl.load_constant_to_register(list, boolean, value, loc.register_);
        } else {
          clear_location(loc, LOC_SUBSETREG, OS_8);
          const TRegister holder = hl.new_register_matching_def(list, u32);
          // The field starts at bit 9, and bits 0 to 8 are ones. For value 0 the register holds
          // 0x1ff and for 5 it holds 0xbff, so code testing the whole register instead of the
          // field would wrongly take 0 for true.
          hl.load_constant_to_register(list, u32, (value << 9) | 0x1ff, holder);  // ones around the field
          // Describes bits 9 to 11 of the holder: start bit 9, length 3, within a 32-bit register.
          loc.sreg = tsubsetregister{holder, 9, 3, OS_32};
        }
        tnode* node = value_in(boolean, loc);
        hl.branch_on_boolean_node(list, node, true_label, false_label);
        EXPECT_EQ(node->location.kind, LOC_JUMP);
        EXPECT_EQ(reached(list), value != 0 ? 1 : 0) << "kind " << int(kind) << " value " << value << "\n"
                                                     << list_text(*list);
        current_hlcg = session.hlcg;
      }
    }
  }
}

TEST_F(HlCgBooleanJumpTest, JumpLocationsLinkTheirOwnLabelsAndFlagsReleaseTheFlagsRegister) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  hlop_generic_hlcg hl;
  // Already on the given labels: nothing to emit, also through the
  // evaluation on the node's own labels.
  tlocation same;
  // The location already names the labels that the branch is asked for, so the list has to stay
  // empty through both calls below.
  make_jump_location(same, true_label, false_label);
  tnode* node = value_in(boolean, same);
  hl.branch_on_boolean_node(list, node, true_label, false_label);
  hl.evaluate_boolean_node_as_jump(list, node);
  EXPECT_TRUE(list->is_empty()) << list_text(*list);

  // On labels of its own: each leads on to the given one.
  for (bool truth : {true, false}) {
    list->free_all_items();
    TAsmLabel* own_true = nullptr;
    TAsmLabel* own_false = nullptr;
    current_asmdata->create_jump_label(own_true);
    current_asmdata->create_jump_label(own_false);
    tlocation own;
    make_jump_location(own, own_true, own_false);
    // Plays the part of an expression that has ended in a jump to one of its own labels. The
    // branch must then define those labels and lead on from them, or the jump would have no
    // target.
    hl.jump_always(list, truth ? own_true : own_false);
    tnode* linked = value_in(boolean, own);
    hl.branch_on_boolean_node(list, linked, true_label, false_label);
    EXPECT_EQ(linked->location.true_label, true_label);
    EXPECT_EQ(reached(list), truth ? 1 : 0) << list_text(*list);
  }

  // Empties the list so that its tail, inspected below, belongs to the flags case.
  list->free_all_items();
  tlocation flags;
  clear_location(flags, LOC_FLAGS, OS_8);
  hl.branch_on_boolean_node(list, value_in(boolean, flags), true_label, false_label);
  // The tail is checked backwards: the last item must be the jump to the false label, and the item
  // just before it the release of the flags register.
  auto* last = dynamic_cast<ttestinstruction*>(list->last);
  ASSERT_NE(last, nullptr) << list_text(*list);
  EXPECT_EQ(last->target, false_label);
  auto* release = dynamic_cast<tai_regalloc*>(list->last->previous);
  ASSERT_NE(release, nullptr) << list_text(*list);
  EXPECT_EQ(release->register_, 0x05000000u);
  EXPECT_EQ(release->allocation_type, ra_dealloc);
}

TEST_F(HlCgBooleanJumpTest, ErroneousNodesAreLeftAloneAndOthersStop) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  hlop_generic_hlcg hl;
  tlocation reg;
  clear_location(reg, LOC_REGISTER, OS_8);
  reg.register_ = hl.new_register_matching_def(list, boolean);
  // Allocating the register may have added items, so the list is emptied to make the later check
  // for emptiness meaningful.
  list->free_all_items();
  tnode* erroneous = value_in(boolean, reg);
  // The error flag must make the branch return without emitting anything and without turning the
  // location into a jump.
  erroneous->flags.include(nf_error);
  hl.branch_on_boolean_node(list, erroneous, true_label, false_label);
  EXPECT_TRUE(list->is_empty());
  EXPECT_EQ(erroneous->location.kind, LOC_REGISTER);

  // The position of the node is current only while its jumps are made.
  const tfileposinfo before = current_file_position;
  tnode* positioned = constant(true);
  // Seven lines on, so the node's position differs from the current one and a position left behind
  // would show in the comparison below.
  positioned->pos.line = before.line + 7;
  hl.branch_on_boolean_node(list, positioned, true_label, false_label);
  EXPECT_EQ(current_file_position.line, before.line);

  // The register location would do for a boolean node, so it is the type s32 that causes this
  // stop.
  EXPECT_EQ(error_of([&] { hl.branch_on_boolean_node(list, value_in(s32, reg), true_label, false_label); }),
            2011010419);
  tlocation nothing;
  // Here the type is boolean, but LOC_VOID holds no value to jump on, which gives a different
  // error code from the wrong type.
  clear_location(nothing, LOC_VOID, OS_NO);
  // This stop also prints something to standard output. Capturing it keeps it out of the test log
  // and lets the test require that it is not empty.
  testing::internal::CaptureStdout();
  EXPECT_EQ(error_of([&] { hl.branch_on_boolean_node(list, value_in(boolean, nothing), true_label, false_label); }),
            2011010418);
  EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
  // Without the access table even a constant, which worked above, stops with an internal error.
  // TearDown restores the pointer.
  node_jump_access = nullptr;
  EXPECT_EQ(error_of([&] { hl.branch_on_boolean_node(list, constant(true), true_label, false_label); }), 2026122851);
}

}  // namespace
}  // namespace qxc
