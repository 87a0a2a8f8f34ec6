// Tests of the single-instruction emitters: moves onto themselves dropped,
// only moves offered for coalescing, memory operands simplified on a copy.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <string>

#include "codegen/rgobj.h"
#include "cpu/x86/x86emit.h"
#include "driver/globals.h"
#include "x86_pair_fixture.h"

namespace qxc {
namespace {

using qxc_test::x86_reference;

class X86Emit : public qxc_test::X86PairFixture {
 protected:
  void SetUp() override {
    X86PairFixture::SetUp();
    saved_list_ = current_asmdata->current_list;
    current_asmdata->current_list = &list;
  }
  void TearDown() override {
    current_asmdata->current_list = saved_list_;
    X86PairFixture::TearDown();
  }

 private:
  TAsmList* saved_list_ = nullptr;
};

TEST_F(X86Emit, RegisterPairsDropSelfMovesAndOfferOnlyMovesForCoalescing) {
  auto* integers = cg->allocators[R_INTREGISTER];
  const TRegister a = integers->new_virtual_register(&list, R_SUBD);
  const TRegister b = integers->new_virtual_register(&list, R_SUBD);
  list.free_all_items();
  struct tcase {
    TAsmOp op;
    topsize size;
    TRegister source, destination;
    const char* text;
    std::int32_t moves;
  };
  const tcase cases[] = {
      {A_MOV, S_L, NR_EAX, NR_EAX, "", 0},
      {A_MOV, S_L, a, a, "", 0},
      {A_XCHG, S_L, NR_EAX, NR_EAX, "\txchgl\t%eax,%eax\n", 0},
      {A_MOVZX, S_BL, NR_AL, a, "\tmovzbl\t%al,%ireg16d\n", 0},
      {A_MOV, S_L, a, b, "\tmovl\t%ireg16d,%ireg17d\n", 1},
  };
  for (const tcase& c : cases) {
    const std::int32_t before = integers->worklist_moves->count;
    EXPECT_EQ(listing([&] { emit_x86_register_register(c.op, c.size, c.source, c.destination); }), c.text);
    EXPECT_EQ(integers->worklist_moves->count - before, c.moves) << c.text;
  }
}

TEST_F(X86Emit, MemoryOperandsAreSimplifiedOnACopyFirst) {
  TAsmSymbol* g = current_asmdata->enter_plain_symbol_definition("G", AB_GLOBAL, AT_DATA, nullptr);
  treference ref = x86_reference(0, 0, 0, 4);
  ref.symbol = g;
  current_settings.module_switches.include(cs_create_pic);
  EXPECT_EQ(listing([&] { emit_x86_reference_register(A_MOV, S_L, ref, NR_EAX); }),
            "\tmovl\tG@GOT(%ebx),%ireg16d\n\tmovl\t4(%ireg16d),%eax\n");
  EXPECT_EQ(ref.symbol, g);
  EXPECT_EQ(ref.base, 0u) << "the caller's reference is unchanged";
  current_settings.module_switches.exclude(cs_create_pic);
  EXPECT_EQ(listing([&] {
              emit_x86_constant_reference(A_ADD, S_L, 3, ref);
              emit_x86_register_reference(A_MOV, S_B, NR_AL, x86_reference(NR_EDX, NR_ECX, 2, -1));
              emit_x86_reference_register_register(A_IMUL, S_L, x86_reference(NR_ESP), NR_ECX, NR_EDX);
              emit_x86_constant_register_register(A_SHLD, S_L, 5, NR_EAX, NR_EDX);
              emit_x86_none(A_CLD, S_NO);
            }),
            "\taddl\t$3,G+4\n\tmovb\t%al,-1(%edx,%ecx,2)\n\timull\t(%esp),%ecx,%edx\n"
            "\tshldl\t$5,%eax,%edx\n\tcld\n");
}

}  // namespace
}  // namespace qxc

#endif
