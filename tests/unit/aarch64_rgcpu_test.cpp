// Tests of the AArch64 register allocators: spill loads and stores that
// reach far or unaligned slots through an index register, the sub-register
// of spilled vector registers, and the interference edges with sp.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <string>
#include <vector>

#include "aarch64_cg_fixture.h"
#include "codegen/cgutils.h"
#include "codegen/rgobj.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/aasmcpu_spill.h"
#include "cpu/aarch64/cpubase.h"
#include "cpu/aarch64/rgcpu.h"

namespace qxc {
namespace {

using testing_a64::a64interpreter;
using testing_a64::a64row;

// The number under which sp takes part in the interference graph. An edge to it keeps a virtual
// register from being assigned sp.
constexpr TSuperRegister rgcpu_test_sp = 32;

// The back end's generators with their allocators and spill instructions.
class Aarch64Allocators : public testing_a64::A64CgFixture {
 protected:
  void SetUp() override {
    A64CgFixture::SetUp();
    // The spill class is a global that the initialisation below replaces, so the previous one is
    // remembered first and restored in TearDown.
    saved_spill_class_ = spill_instruction_class;
    aasmcpu_spill_initialisation();
    // These casts are unchecked: they rely on the back end having created its integer and vector
    // allocators with exactly these classes.
    integers = static_cast<trgintcpu*>(cg->allocators[R_INTREGISTER]);
    vectors = static_cast<trgcpu*>(cg->allocators[R_MMREGISTER]);
    // The graph the allocation pass builds, into which spill code and
    // instructions add their edges.
    for (trgobj* rg : {static_cast<trgobj*>(integers), static_cast<trgobj*>(vectors)})
      if (rg->interference == nullptr) rg->interference = create<Tinterferencebitmap>();
  }
  void TearDown() override {
    spill_instruction_class = saved_spill_class_;
    A64CgFixture::TearDown();
  }

  static treference frame_slot(std::int64_t offset) {
    treference ref;
    clear_reference(ref, 8, tvolatilityset());
    // Slots are addressed from the frame register x29, so an offset in the test tables is the
    // distance from it in bytes and may be negative.
    ref.base = NR_X29;
    ref.offset = offset;
    return ref;
  }

  // The spill access the list ends with, and the value the instructions
  // before it leave in its index register.
  struct tspilled {
    a64row access;
    bool indexed = false;
    // Meaningful when indexed is true and failure is empty; otherwise it keeps its initial 0.
    std::uint64_t index_value = 0;
    std::string failure;
  };
  // Looks at the list from its end. If the last instruction addresses memory through an index
  // register, the instructions before it are run in the interpreter to learn the value of that
  // register. Checking the value instead of the instructions leaves the back end free in how it
  // builds the constant.
  tspilled spilled_form() {
    tspilled result;
    auto* last = static_cast<taicpu*>(list.last);
    while (last != nullptr && last->item_kind != ait_instruction) last = static_cast<taicpu*>(last->previous);
    if (last == nullptr) {
      result.failure = "no instruction";
      return result;
    }
    const std::vector<a64row> all = rows();
    result.access = all.back();
    // For both ldr and str the register is operand 0 and the memory reference operand 1, so loads
    // and stores are read alike.
    const treference& ref = *last->operands[1]->ref;
    if (ref.index == 0) return result;
    result.indexed = true;
    // The instructions are copied because an item is linked into one list at a time and the test
    // still needs the originals. The NOP is left out, as it merely marks the place of insertion.
    TAsmList before;
    for (auto* p = static_cast<tai*>(list.first); p != last; p = static_cast<tai*>(p->next))
      if (p->item_kind == ait_instruction && static_cast<taicpu*>(p)->opcode != A_NOP)
        before.append_item(p->make_copy());
    a64interpreter machine;
    if (machine.run(before))
      result.index_value = machine.value(ref.index);
    else
      result.failure = machine.failure;
    before.free_all_items();
    return result;
  }

  trgintcpu* integers = nullptr;
  trgcpu* vectors = nullptr;

 private:
  const tspill_instruction_class* saved_spill_class_ = nullptr;
};

// An 8-byte ldr or str holds its offset as an unsigned multiple of 8 up to 4095 * 8 = 32760. So
// 256 fits, while 40000 is too large, 12 is no multiple and -8 is negative; these three need the
// offset in a register. There the index is %1 and the spilled register %2, because the index is
// loaded first.
TEST_F(Aarch64Allocators, SpillSlotsOutOfReachGoThroughAnIndexRegister) {
  struct tcase {
    const char* what;
    std::int64_t offset;
    bool store;
    a64row access;  // the last instruction; "x%1" is the spilled register
    bool indexed;
  };
  const tcase cases[] = {
      {"256: scaled offset, reached directly", 256, false, {A_LDR, PF_None, C_None, "x%1, [x29, #256]"}, false},
      {"256, store", 256, true, {A_STR, PF_None, C_None, "x%1, [x29, #256]"}, false},
      {"40000: beyond the scaled range", 40000, false, {A_LDR, PF_None, C_None, "x%2, [x29, x%1]"}, true},
      {"40000, store", 40000, true, {A_STR, PF_None, C_None, "x%2, [x29, x%1]"}, true},
      {"12: not a multiple of 8 for ldr", 12, false, {A_LDR, PF_None, C_None, "x%2, [x29, x%1]"}, true},
      {"-8: negative, for str", -8, true, {A_STR, PF_None, C_None, "x%2, [x29, x%1]"}, true},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    // The spill code is inserted after a given item, so the list needs one to start with. The NOP
    // also accounts for the first instruction in the counts below.
    list.append_item(taicpu::create_none(A_NOP));
    const TRegister temp = integers->new_virtual_register(&list, R_SUBQ);
    if (c.store)
      integers->insert_spill_store(&list, static_cast<tai*>(list.first), frame_slot(c.offset), temp, 0);
    else
      integers->insert_spill_load(&list, static_cast<tai*>(list.first), frame_slot(c.offset), temp, 0);
    const tspilled form = spilled_form();
    ASSERT_EQ(form.failure, "");
    EXPECT_EQ(form.access, c.access);
    EXPECT_EQ(form.indexed, c.indexed);
    if (c.indexed) {
      EXPECT_EQ(form.index_value, static_cast<std::uint64_t>(c.offset));
      // An offset of 64 bits can be built from four moves of 16 bits each. The other two
      // instructions are the NOP and the access itself.
      EXPECT_LE(rows().size(), 1u + 4u + 1u) << "at most four instructions load the offset";
    } else {
      // The NOP and the access, with nothing in between to prepare an address.
      EXPECT_EQ(rows().size(), 2u);
    }
  }
}

TEST_F(Aarch64Allocators, TheIndexRegisterLivesOnlyAcrossTheAccess) {
  list.append_item(taicpu::create_none(A_NOP));
  const TRegister temp = integers->new_virtual_register(&list, R_SUBQ);
  integers->insert_spill_load(&list, static_cast<tai*>(list.first), frame_slot(40000), temp, 0);
  // Allocation markers may follow the access, so the walk goes backwards over them to the last
  // real instruction.
  auto* access = static_cast<taicpu*>(list.last);
  while (access->item_kind != ait_instruction) access = static_cast<taicpu*>(access->previous);
  const TRegister index = access->operands[1]->ref->index;
  ASSERT_NE(index, 0u);
  // The live range must end at the access, so that the register is free again for whatever
  // follows. A longer range would add pressure at the very place where registers have already run
  // out.
  EXPECT_EQ(integers->info_of(superregister_of(index)).live_end, access);
  // Allocated before the offset is loaded, released by the access.
  bool allocated_before_load = false;
  bool released_by_access = false;
  bool seen_instruction = false;
  // The walk starts behind the NOP, so seen_instruction turns true at the first instruction of the
  // spill code and not at the anchor.
  for (auto* p = static_cast<tai*>(list.first->next); p != nullptr; p = static_cast<tai*>(p->next)) {
    if (p->item_kind == ait_instruction) seen_instruction = true;
    if (p->item_kind != ait_regalloc) continue;
    auto* marker = static_cast<tai_regalloc*>(p);
    // Markers for other registers, such as the spilled one, say nothing about the index.
    if (superregister_of(marker->register_) != superregister_of(index)) continue;
    if (marker->allocation_type == ra_alloc) allocated_before_load = !seen_instruction;
    // A release marker names the instruction it belongs to, so the test can demand the access
    // itself and not just a position somewhere after it.
    if (marker->allocation_type == ra_dealloc) released_by_access = marker->instruction == access;
  }
  EXPECT_TRUE(allocated_before_load);
  EXPECT_TRUE(released_by_access);
}

TEST_F(Aarch64Allocators, SpilledVectorRegistersKeepTheirViewAndUseAnAddressRegister) {
  // A spilled vector register keeps its s or d view, since the view decides how many bytes the
  // slot access moves. The integer allocator answers with its default view whatever it is asked
  // for.
  EXPECT_EQ(vectors->spill_subregister(make_register(R_MMREGISTER, 40, R_SUBMMS)), R_SUBMMS);
  EXPECT_EQ(vectors->spill_subregister(make_register(R_MMREGISTER, 40, R_SUBMMD)), R_SUBMMD);
  EXPECT_EQ(integers->spill_subregister(make_register(R_INTREGISTER, 40, R_SUBD)), integers->default_subregister);

  list.append_item(taicpu::create_none(A_NOP));
  const TRegister temp = vectors->new_virtual_register(&list, R_SUBMMD);
  // The address needs an integer register even though the spilled one is a vector register. The
  // two classes are numbered apart, which is why d%1 and x%1 stand side by side in the expected
  // row.
  vectors->insert_spill_store(&list, static_cast<tai*>(list.first), frame_slot(40000), temp, 0);
  const tspilled form = spilled_form();
  ASSERT_EQ(form.failure, "");
  EXPECT_EQ(form.access, (a64row{A_STR, PF_None, C_None, "d%1, [x29, x%1]"}));
  EXPECT_EQ(form.index_value, 40000u);

  list.free_all_items();
  list.append_item(taicpu::create_none(A_NOP));
  // 4096 is 512 * 8 and so within the scaled range of a d register, which means the load needs no
  // index register.
  vectors->insert_spill_load(&list, static_cast<tai*>(list.first), frame_slot(4096), temp, 0);
  EXPECT_EQ(rows().back(), (a64row{A_LDR, PF_None, C_None, "d%1, [x29, #4096]"}));
}

// Which virtual registers of an instruction may not become sp.
TEST_F(Aarch64Allocators, RegistersWhereSpCannotBeEncodedInterfereWithIt) {
  // Both operands shift by 2 and differ in their mode. An extension such as uxtw belongs to the
  // form of add and sub that can name sp; asr belongs to the shifted form, where the same encoding
  // means the zero register.
  tshifterop valid_extend;
  shifterop_reset(valid_extend);
  valid_extend.shiftmode = SM_UXTW;
  valid_extend.shiftimm = 2;
  tshifterop invalid_with_sp;
  shifterop_reset(invalid_with_sp);
  invalid_with_sp.shiftmode = SM_ASR;
  invalid_with_sp.shiftimm = 2;
  // The cases below rest on this difference, so it is asserted first; if it changed, the test
  // would stop here instead of failing in confusing places.
  ASSERT_TRUE(is_valid_shifter_operand(A_ADD, false, true, true, SM_UXTW, 2));
  ASSERT_FALSE(is_valid_shifter_operand(A_ADD, false, true, true, SM_ASR, 2));

  struct tcase {
    const char* what;
    std::vector<bool> with_sp;  // for the registers a, b, c
    // Builds the instruction from three fresh registers. The lambdas capture nothing, which is
    // what lets them convert to this plain function pointer, and each takes all five arguments
    // even where it ignores some.
    taicpu* (*make)(TRegister a, TRegister b, TRegister c, const tshifterop& valid, const tshifterop& invalid);
  };
  // For add and sub, sp can be the destination and the first source but not the second register
  // source. In the cmp case the operands are passed as b, a, so the edge falls on a. The eor case
  // uses b twice and leaves c out, so c must stay without an edge.
  const tcase cases[] = {
      {"add of two registers: only the second source", {false, false, true},
       [](TRegister a, TRegister b, TRegister c, const tshifterop&, const tshifterop&) {
         return taicpu::create_reg_reg_reg(A_ADD, a, b, c);
       }},
      {"sub with a valid extend: only the extended register", {false, false, true},
       [](TRegister a, TRegister b, TRegister c, const tshifterop& valid, const tshifterop&) {
         return taicpu::create_reg_reg_reg_shift(A_SUB, a, b, c, valid);
       }},
      {"add with a shift sp cannot take: every register", {true, true, true},
       [](TRegister a, TRegister b, TRegister c, const tshifterop&, const tshifterop& invalid) {
         return taicpu::create_reg_reg_reg_shift(A_ADD, a, b, c, invalid);
       }},
      {"cmp with a register: only the second", {true, false, false},
       [](TRegister a, TRegister b, TRegister, const tshifterop&, const tshifterop&) {
         return taicpu::create_reg_reg(A_CMP, b, a);
       }},
      {"add of a constant: none", {false, false, false},
       [](TRegister a, TRegister b, TRegister, const tshifterop&, const tshifterop&) {
         return taicpu::create_reg_reg_const(A_ADD, a, b, 16);
       }},
      {"orr of registers: every register", {true, true, true},
       [](TRegister a, TRegister b, TRegister c, const tshifterop&, const tshifterop&) {
         return taicpu::create_reg_reg_reg(A_ORR, a, b, c);
       }},
      {"orr of a constant: none", {false, false, false},
       [](TRegister a, TRegister b, TRegister, const tshifterop&, const tshifterop&) {
         return taicpu::create_reg_reg_const(A_ORR, a, b, 0xFF);
       }},
      {"eor with a register: every register", {true, true, false},
       [](TRegister a, TRegister b, TRegister, const tshifterop&, const tshifterop&) {
         return taicpu::create_reg_reg_reg(A_EOR, a, b, b);
       }},
      {"mov: none", {false, false, false},
       [](TRegister a, TRegister b, TRegister, const tshifterop&, const tshifterop&) {
         return taicpu::create_reg_reg(A_MOV, a, b);
       }},
      {"mul: every register", {true, true, true},
       [](TRegister a, TRegister b, TRegister c, const tshifterop&, const tshifterop&) {
         return taicpu::create_reg_reg_reg(A_MUL, a, b, c);
       }},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Edges stay in the graph once they are added, so each case takes new registers; reused ones
    // would still carry the conflicts of an earlier instruction.
    const TRegister regs[3] = {cg->new_integer_register(&list, OS_64), cg->new_integer_register(&list, OS_64),
                               cg->new_integer_register(&list, OS_64)};
    taicpu* instruction = c.make(regs[0], regs[1], regs[2], valid_extend, invalid_with_sp);
    integers->note_instruction_register_conflicts(instruction);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(integers->interfere(superregister_of(regs[i]), rgcpu_test_sp), c.with_sp[static_cast<std::size_t>(i)])
          << "register " << "abc"[i];
    // The instruction was never appended to the list, so clearing the list would not free it.
    free_object(instruction);
  }
}

// In a load, sp can be the base but neither the loaded register nor the index. With pre- and
// post-indexing the base is written back, so loading into that same register would give two
// results for one register; an edge between the two keeps them apart.
TEST_F(Aarch64Allocators, MemoryOperandsKeepIndexAndWrittenBackBaseApart) {
  struct tcase {
    const char* what;
    taddressmode mode;
    bool with_index;
    bool loaded_with_base;
  };
  const tcase cases[] = {
      {"plain offset", AM_OFFSET, false, false},
      {"pre-indexed", AM_PREINDEXED, false, true},
      {"post-indexed", AM_POSTINDEXED, false, true},
      {"register index", AM_OFFSET, true, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // All three registers are new for each case, because edges from an earlier case remain in the
    // graph.
    const TRegister loaded = cg->new_integer_register(&list, OS_64);
    const TRegister base = cg->new_integer_register(&list, OS_64);
    const TRegister index = cg->new_integer_register(&list, OS_64);
    treference ref;
    clear_reference(ref, 8, tvolatilityset());
    ref.base = base;
    ref.address_mode = c.mode;
    // A reference here has either an index register or an offset of 16, not both, as the
    // addressing mode cannot combine them.
    if (c.with_index)
      ref.index = index;
    else
      ref.offset = 16;
    taicpu* load = taicpu::create_reg_ref(A_LDR, loaded, ref);
    integers->note_instruction_register_conflicts(load);
    EXPECT_TRUE(integers->interfere(superregister_of(loaded), rgcpu_test_sp)) << "the loaded register";
    EXPECT_FALSE(integers->interfere(superregister_of(base), rgcpu_test_sp)) << "the base may be sp";
    // Without an index in the reference, this register is not an operand of the load at all and
    // must gain no edge.
    EXPECT_EQ(integers->interfere(superregister_of(index), rgcpu_test_sp), c.with_index);
    EXPECT_EQ(integers->interfere(superregister_of(loaded), superregister_of(base)), c.loaded_with_base);
    free_object(load);
  }
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_AARCH64
