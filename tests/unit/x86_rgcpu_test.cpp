// Tests of the x86 register allocators: a spilled register replaced by its
// frame temporary inside the instruction where the instruction allows memory
// there, byte registers kept out of esi, edi and ebp, and the x87 stack's
// registers.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen/rgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/rgcpu.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;
using qxc_test::x86_st;
using qxc_test::x86_xmm;
using qxc_test::x86_ymm;

// The number passed with a register table is its last index and not its length: 5 for these six
// entries, 3 for the four vector registers and 4 for the five in the byte register test.
constexpr TSuperRegister rgx86_test_usable[] = {0, 2, 1, 3, 4, 5};

// An integer and a vector allocator; virtual registers get a temporary at
// -12(%ebp) when the tests spill them.
class X86Allocators : public qxc_test::X86WriterFixture {
 protected:
  void SetUp() override {
    X86WriterFixture::SetUp();
    integers = create<trgcpu>(R_INTREGISTER, R_SUBD, rgx86_test_usable, 5, first_virtual_int_superregister,
                              tcpuregisterset());
    // Only the integer allocator is given a bitmap here; it is also the one whose registers the
    // coalescing test merges.
    integers->interference = create<Tinterferencebitmap>();
    const TSuperRegister vector_usable[] = {0, 1, 2, 3};
    vectors = create<trgcpu>(R_MMREGISTER, R_SUBMMX, vector_usable, 3, first_virtual_mm_superregister,
                             tcpuregisterset());
  }
  void TearDown() override {
    // The allocators go before the base fixture is torn down, the reverse of the order in SetUp.
    free_object(integers);
    free_object(vectors);
    X86WriterFixture::TearDown();
  }

  // A new virtual register of the allocator with a spill temporary.
  TRegister spillable(trgcpu* rg, TSubRegister sub) {
    const TRegister r = rg->new_virtual_register(&list_, sub);
    // The table is indexed by superregister, so register n needs n + 1 entries. It only ever grows
    // here, which keeps the entries of registers made earlier in the same test.
    if (rg->spill_info.size() <= superregister_of(r)) rg->spill_info.resize(superregister_of(r) + 1u);
    // All registers made here share the one slot at -12(%ebp). That does no harm, since the
    // instructions are only printed and not run, and it gives the expected lines a fixed address.
    rg->spill_info[superregister_of(r)].spill_location = x86_reference(NR_EBP, 0, 0, -12);
    rg->spill_info[superregister_of(r)].spilled = true;
    return r;
  }
  // Whether the allocator put the register's temporary into the
  // instruction, and the instruction's line afterwards (the instruction is
  // freed).
  std::string rewritten(trgcpu* rg, taicpu* instruction, TRegister spilled, bool& in_place) {
    tspillreginfo entry{};
    // The entry names the spilled register by its superregister alone. The width has to come from
    // the operand in the instruction, as the high byte case shows.
    entry.spilled_register = superregister_of(spilled);
    in_place = rg->try_spill_operand_in_place(instruction, entry);
    if (!in_place) {
      // A refused instruction still belongs to the caller and is freed here, while an accepted one
      // is freed by line_of. Either way the caller must not touch it afterwards.
      free_object(instruction);
      return "";
    }
    return line_of(instruction);
  }

  trgcpu* integers = nullptr;
  trgcpu* vectors = nullptr;

 private:
  TAsmList list_;
};

// Operands stand source first, so the last one is the destination. These x86 instructions take at
// most one memory operand, which is why a register used twice, or one beside a reference, is left
// alone. A high byte is the second byte of the slot: -12 + 1 = -11.
TEST_F(X86Allocators, SpilledOperandsBecomeTheirTemporaryWhereMemoryIsAllowed) {
  struct tcase {
    const char* what;
    // The instruction is built by a function because the register it needs is created only when
    // its row runs.
    std::function<taicpu*(TRegister)> make;  // the instruction around the spilled register
    TSubRegister sub;
    const char* line;                        // empty: left to loads and stores
  };
  const treference ref = x86_reference(NR_EAX, 0, 0, 4);
  const tcase cases[] = {
      {"add, spilled source", [](TRegister v) { return taicpu::create_with_two_registers(A_ADD, S_L, v, NR_EAX); },
       R_SUBD, "\taddl\t-12(%ebp),%eax\n"},
      {"add, spilled destination",
       [](TRegister v) { return taicpu::create_with_two_registers(A_ADD, S_L, NR_EAX, v); }, R_SUBD,
       "\taddl\t%eax,-12(%ebp)\n"},
      {"movzx into the spilled register",
       [](TRegister v) { return taicpu::create_with_two_registers(A_MOVZX, S_BL, NR_AL, v); }, R_SUBD, ""},
      {"movzx from the spilled register",
       [](TRegister v) { return taicpu::create_with_two_registers(A_MOVZX, S_BL, v, NR_EAX); }, R_SUBL,
       "\tmovzbl\t-12(%ebp),%eax\n"},
      {"a high byte lies one above the slot",
       [](TRegister v) { return taicpu::create_with_two_registers(A_MOV, S_B, v, NR_AL); }, R_SUBH,
       "\tmovb\t-11(%ebp),%al\n"},
      {"a constant into the spilled register",
       [](TRegister v) { return taicpu::create_with_constant_then_register(A_SUB, S_L, 5, v); }, R_SUBD,
       "\tsubl\t$5,-12(%ebp)\n"},
      {"one operand", [](TRegister v) { return taicpu::create_with_register(A_NEG, S_L, v); }, R_SUBD,
       "\tnegl\t-12(%ebp)\n"},
      {"the spilled register used twice", [](TRegister v) { return taicpu::create_with_two_registers(A_ADD, S_L, v, v); },
       R_SUBD, ""},
      {"a reference beside the register",
       [ref](TRegister v) { return taicpu::create_with_reference_then_register(A_ADD, S_L, ref, v); }, R_SUBD, ""},
      {"bt tests no memory bit base",
       [](TRegister v) { return taicpu::create_with_two_registers(A_BT, S_L, v, NR_EAX); }, R_SUBD, ""},
      {"cmov writes only a register",
       [](TRegister v) {
         taicpu* i = taicpu::create_with_two_registers(A_CMOVcc, S_L, NR_EAX, v);
         // A_CMOVcc stands for the whole family, so the condition has to be set separately to make
         // it one definite instruction.
         i->condition = C_E;
         return i;
       },
       R_SUBD, ""},
      {"two-operand imul writes only a register",
       [](TRegister v) { return taicpu::create_with_two_registers(A_IMUL, S_L, NR_EAX, v); }, R_SUBD, ""},
      {"imul with a constant reads memory",
       [](TRegister v) { return taicpu::create_with_constant_then_two_registers(A_IMUL, S_L, 9, v, NR_EAX); }, R_SUBD,
       "\timull\t$9,-12(%ebp),%eax\n"},
      {"imul with a constant writes only a register",
       [](TRegister v) { return taicpu::create_with_constant_then_two_registers(A_IMUL, S_L, 9, NR_EAX, v); }, R_SUBD,
       ""},
      {"shld by cl into memory",
       [](TRegister v) { return taicpu::create_with_three_registers(A_SHLD, S_L, NR_CL, NR_EAX, v); }, R_SUBD,
       "\tshldl\t%cl,%eax,-12(%ebp)\n"},
      {"lea of the spilled base plus the destination is an add",
       [](TRegister v) {
         // The address is v + eax * 1 + 0 and the result goes to eax, which is exactly eax += v.
         // As an add, the spilled v can be read from memory, which an address calculation cannot
         // do with its base.
         return taicpu::create_with_reference_then_register(A_LEA, S_L, x86_reference(v, NR_EAX, 1, 0), NR_EAX);
       },
       R_SUBD, "\taddl\t-12(%ebp),%eax\n"},
      {"lea with an offset stays",
       [](TRegister v) {
         // With the offset of 4 the sum has three parts. A single add cannot form it, so v has to
         // be loaded into a register first.
         return taicpu::create_with_reference_then_register(A_LEA, S_L, x86_reference(v, NR_EAX, 1, 4), NR_EAX);
       },
       R_SUBD, ""},
      {"shlx reads its source from memory",
       [](TRegister v) { return taicpu::create_with_three_registers(A_SHLX, S_L, NR_ECX, v, NR_EAX); }, R_SUBD,
       "\tshlx\t%ecx,-12(%ebp),%eax\n"},
      {"andn: the first source may be memory",
       [](TRegister v) { return taicpu::create_with_three_registers(A_ANDN, S_L, v, NR_ECX, NR_EAX); }, R_SUBD,
       "\tandn\t-12(%ebp),%ecx,%eax\n"},
      {"andn: the second source may not",
       [](TRegister v) { return taicpu::create_with_three_registers(A_ANDN, S_L, NR_ECX, v, NR_EAX); }, R_SUBD, ""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a fresh register of its own width, so nothing left over from an earlier row
    // can influence it.
    const TRegister v = spillable(integers, c.sub);
    bool in_place = false;
    const std::string line = rewritten(integers, c.make(v), v, in_place);
    // An empty expected line stands for a refusal. Checking the flag as well tells a refusal apart
    // from an instruction that was accepted but printed as nothing.
    EXPECT_EQ(in_place, *c.line != '\0');
    EXPECT_EQ(line, c.line);
  }
}

// A register that coalescing merged into the spilled one keeps its own
// number in the instructions: where it stands beside the spilled register
// (the move that joined them, say) the instruction is left to loads and
// stores, which rename both; alone it becomes the temporary.
TEST_F(X86Allocators, RegistersCoalescedIntoTheSpilledOneCountAsIt) {
  struct tcase {
    const char* what;
    std::function<taicpu*(TRegister, TRegister)> make;  // spilled, coalesced into it
    const char* line;                                   // empty: left to loads and stores
  };
  const tcase cases[] = {
      {"the move that joined them",
       [](TRegister v, TRegister w) { return taicpu::create_with_two_registers(A_MOV, S_L, w, v); }, ""},
      {"the move the other way",
       [](TRegister v, TRegister w) { return taicpu::create_with_two_registers(A_MOV, S_L, v, w); }, ""},
      {"an add of the two",
       [](TRegister v, TRegister w) { return taicpu::create_with_two_registers(A_ADD, S_L, v, w); }, ""},
      {"three operands, the destination coalesced",
       [](TRegister v, TRegister w) {
         return taicpu::create_with_three_registers(A_ANDN, S_L, v, NR_ECX, w);
       },
       ""},
      {"lea into the coalesced register",
       [](TRegister v, TRegister w) {
         // The shape is the one that becomes an add in the test above. Here the index and
         // destination w counts as the spilled register too, so a rewrite would replace only one
         // of its uses.
         return taicpu::create_with_reference_then_register(A_LEA, S_L, x86_reference(v, w, 1, 0), w);
       },
       ""},
      {"the coalesced register alone",
       [](TRegister, TRegister w) { return taicpu::create_with_two_registers(A_MOV, S_L, w, NR_EAX); },
       "\tmovl\t-12(%ebp),%eax\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    const TRegister v = spillable(integers, R_SUBD);
    // This register gets no temporary of its own. When the last row expects -12(%ebp) for it, that
    // address can only come from the entry of v.
    const TRegister w = integers->new_virtual_register(nullptr, R_SUBD);
    // The first argument is the register that remains, the second the one that is absorbed. The
    // instructions built afterwards still carry the old number of w.
    integers->merge_register_into(superregister_of(v), superregister_of(w));
    bool in_place = false;
    // Only v is named as spilled, so the allocator itself has to find out that w now stands for
    // the same register.
    const std::string line = rewritten(integers, c.make(v, w), v, in_place);
    EXPECT_EQ(in_place, *c.line != '\0');
    EXPECT_EQ(line, c.line);
  }
}

// A whole-register move to or from the slot shrinks to a scalar one, so that it touches only the 4
// bytes of a single or the 8 of a double. Arithmetic can read its source from memory, but its
// destination must be a register.
TEST_F(X86Allocators, SpilledVectorRegistersUseScalarAccesses) {
  struct tcase {
    const char* what;
    TAsmOp opcode;
    bool spilled_source;
    const char* line;
  };
  const tcase cases[] = {
      {"movaps from a slot loads a single", A_MOVAPS, true, "\tmovss\t-12(%ebp),%xmm1\n"},
      {"movapd into a slot stores a double", A_MOVAPD, false, "\tmovsd\t%xmm1,-12(%ebp)\n"},
      {"addsd reads its source from memory", A_ADDSD, true, "\taddsd\t-12(%ebp),%xmm1\n"},
      {"addsd writes only a register", A_ADDSD, false, ""},
      {"cvtsd2ss writes only a register", A_CVTSD2SS, false, ""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    const TRegister v = spillable(vectors, R_SUBMMX);
    // The flag only chooses the side: v is operand 0 when it is the source and operand 1 when it
    // is the destination, with xmm1 on the other side.
    taicpu* instruction = c.spilled_source ? taicpu::create_with_two_registers(c.opcode, S_NO, v, x86_xmm(1))
                                           : taicpu::create_with_two_registers(c.opcode, S_NO, x86_xmm(1), v);
    bool in_place = false;
    EXPECT_EQ(rewritten(vectors, instruction, v, in_place), c.line);
    EXPECT_EQ(in_place, *c.line != '\0');
  }
  const TRegister v = spillable(vectors, R_SUBMMX);
  // The flag starts as true, so the check below passes only if the call really clears it.
  bool in_place = true;
  rewritten(vectors, taicpu::create_with_three_registers(A_VADDSD, S_NO, x86_xmm(1), v, x86_xmm(2)), v, in_place);
  EXPECT_FALSE(in_place) << "the VEX scalar operations read only their first source from memory";
  // The same v can be used again because the refusal above left its temporary in place. Now it is
  // operand 0, the source that may be memory.
  EXPECT_EQ(rewritten(vectors, taicpu::create_with_three_registers(A_VADDSD, S_NO, v, x86_xmm(1), x86_xmm(2)), v,
                      in_place),
            "\tvaddsd\t-12(%ebp),%xmm1,%xmm2\n");
}

TEST_F(X86Allocators, UnexpectedOperandShapesAreInternalErrors) {
  const TRegister v = spillable(integers, R_SUBD);
  // This register has a temporary as well, but the entry names v. The instructions below therefore
  // do not contain the register they are to be rewritten for, and each operand shape reports that
  // with its own code.
  const TRegister other = spillable(integers, R_SUBD);
  tspillreginfo entry{};
  entry.spilled_register = superregister_of(v);
  struct tcase {
    taicpu* instruction;
    std::int32_t code;
  };
  const tcase cases[] = {
      {taicpu::create_with_register(A_NEG, S_L, other), 200410101},
      {taicpu::create_with_register_then_constant(A_ROL, S_L, other, 3), 200704282},
      {taicpu::create_with_constant_then_register(A_ADD, S_L, 3, other), 200704283},
  };
  for (const tcase& c : cases) {
    EXPECT_EQ(internal_error_of([&] { integers->try_spill_operand_in_place(c.instruction, entry); }), c.code);
    // The failed call does not take over the instruction, so it is freed here.
    free_object(c.instruction);
  }
}

// An allocator that prefers esi, edi and ebp gives a byte register none of
// them, and a word register the first.
TEST_F(X86Allocators, ByteRegistersAvoidTheRegistersWithoutBytes) {
  struct tcase {
    TSubRegister sub;
    TSuperRegister colour;
  };
  const tcase cases[] = {{R_SUBL, 3}, {R_SUBH, 3}, {R_SUBW, 4}};
  // Entries 4, 5 and 6 come first and have no byte parts in 32-bit code. Both byte widths must
  // pass over them and take 3, while a word can use 4 at once.
  const TSuperRegister usable[] = {4, 5, 6, 3, 0};
  for (const tcase& c : cases) {
    SCOPED_TRACE(int(c.sub));
    trgcpu* rg =
        create<trgcpu>(R_INTREGISTER, R_SUBD, usable, 4, first_virtual_int_superregister, tcpuregisterset());
    TAsmList list;
    const TRegister v = rg->new_virtual_register(&list, c.sub);
    const topsize size = c.sub == R_SUBW ? S_W : S_B;
    taicpu* set = taicpu::create_with_constant_then_register(A_MOV, size, 1, v);
    taicpu* store = taicpu::create_with_register_then_reference(A_MOV, size, v, x86_reference(NR_EAX));
    // The allocation and release markers enclose the register's life: the first must stand before
    // the write and the second after the last read.
    list.append_item(tai_regalloc::create_allocation(v, nullptr));
    list.append_item(set);
    list.append_item(store);
    list.append_item(tai_regalloc::create_release(v, nullptr));
    rg->allocate_registers(&list, nullptr);
    // Allocation replaces the register inside the instructions, so the pointers kept from above
    // show the result. They are valid until free_all_items. The write and the read must agree on
    // the same register.
    EXPECT_EQ(superregister_of(set->operands[1]->reg), c.colour);
    EXPECT_EQ(superregister_of(store->operands[0]->reg), c.colour);
    list.free_all_items();
    free_object(rg);
  }
}

// The width comes from the register and not from the allocator: the integer one is built for
// R_SUBD and the vector one for R_SUBMMX, yet a high byte, a word and a ymm register each keep
// their own.
TEST_F(X86Allocators, SpillsKeepTheRegistersWidth) {
  EXPECT_EQ(integers->spill_subregister(make_register(R_INTREGISTER, 20, R_SUBH)), R_SUBH);
  EXPECT_EQ(integers->spill_subregister(make_register(R_INTREGISTER, 20, R_SUBW)), R_SUBW);
  EXPECT_EQ(vectors->spill_subregister(x86_ymm(9)), R_SUBMMY);
}

TEST_F(X86Allocators, TheFpuStackHandsOutStAndNamesDepths) {
  trgx86fpu* fpu = create<trgx86fpu>();
  EXPECT_EQ(fpu->new_register(), NR_ST);
  // Handing out the register does not move the depth or mark anything as used.
  EXPECT_EQ(fpu->stack_depth, 0);
  EXPECT_EQ(fpu->used_registers, 0u);
  // The depth is added to the name of the stack top, so st becomes st(3) at depth 3. At depth 0
  // the result is st(0) and not the bare st.
  EXPECT_EQ(trgx86fpu::correct_register(NR_ST, 3), x86_st(3));
  EXPECT_EQ(trgx86fpu::correct_register(NR_ST, 0), x86_st(0));
  // The masks are merged: 0x5 and 0x2 give 0x7, whereas replacing the first would leave 0x2.
  fpu->add_used(0x5);
  fpu->add_used(0x2);
  EXPECT_EQ(fpu->used_registers, 0x7u);
  free_object(fpu);
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_I386
