// Tests of the i386 pair generator: negation and complement with the carry
// held in the flags, shifts by cl through both branches, constant shifts by
// processor and size optimisation, carries of constants, memory forms.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <string>

#include "cpu/x86/cgcpu_pair.h"
#include "driver/globals.h"
#include "x86_pair_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;

class X86Pairs386 : public qxc_test::X86PairFixture {
 protected:
  void SetUp() override {
    X86PairFixture::SetUp();
    pairs = create<tcg64f386>();
    current_settings.optimizer_switches.exclude(cs_opt_size);
    current_settings.optimize_cpu_type = cpu_Pentium;
  }
  void TearDown() override {
    free_object(pairs);
    X86PairFixture::TearDown();
  }
  void size_optimised(bool on) {
    if (on) current_settings.optimizer_switches.include(cs_opt_size);
    else current_settings.optimizer_switches.exclude(cs_opt_size);
  }

  tcg64f386* pairs = nullptr;
  const tregister64 eax_edx = make_register_pair(NR_EAX, NR_EDX);
  const treference slot = x86_reference(NR_EBP, 0, 0, -8);
};

TEST_F(X86Pairs386, NegationAndComplementOfPairs) {
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_register_pair(&list, OP_NEG, OS_S64, eax_edx, eax_edx); }),
            "\tnotl\t%edx\n\t+eflags\n\tnegl\t%eax\n\tsbbl\t$-1,%edx\n\t-eflags\n");
  const tregister64 esi_edi = make_register_pair(NR_ESI, NR_EDI);
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_register_pair(&list, OP_NEG, OS_S64, eax_edx, esi_edi); }),
            "\tmovl\t%eax,%esi\n\tmovl\t%edx,%edi\n\tnotl\t%edi\n\t+eflags\n\tnegl\t%esi\n\tsbbl\t$-1,%edi\n"
            "\t-eflags\n");
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_register_pair(&list, OP_NOT, OS_64, esi_edi, eax_edx); }),
            "\tmovl\t%esi,%eax\n\tmovl\t%edi,%edx\n\tnotl\t%edx\n\tnotl\t%eax\n");
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_register_pair(&list, OP_SUB, OS_64, esi_edi, eax_edx); }),
            "\t+eflags\n\tsubl\t%esi,%eax\n\tsbbl\t%edi,%edx\n\t-eflags\n");
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_register_pair(&list, OP_XOR, OS_64, esi_edi, eax_edx); }),
            "\txorl\t%esi,%eax\n\txorl\t%edi,%edx\n")
      << "no carry between the halves of a logical operation";
}

TEST_F(X86Pairs386, ShiftsByARegisterTakeBothBranchesThroughCl) {
  struct tcase {
    topcg op;
    const char* at_least_32;
    const char* below_32;
  };
  const tcase cases[] = {
      {OP_SHL, "\tshll\t%cl,%eax\n\tmovl\t%eax,%edx\n\txorl\t%eax,%eax\n",
       "\tshldl\t%cl,%eax,%edx\n\tshll\t%cl,%eax\n"},
      {OP_SHR, "\tshrl\t%cl,%edx\n\tmovl\t%edx,%eax\n\txorl\t%edx,%edx\n",
       "\tshrdl\t%cl,%edx,%eax\n\tshrl\t%cl,%edx\n"},
      {OP_SAR, "\tmovl\t%edx,%eax\n\tsarl\t%cl,%eax\n\tsarl\t$31,%edx\n",
       "\tshrdl\t%cl,%edx,%eax\n\tsarl\t%cl,%edx\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.op);
    const std::string text = listing(
        [&] { pairs->operation_register_pair_register_pair(&list, c.op, OS_64, make_register_pair(NR_ESI, NR_EDI),
                                                          eax_edx); });
    const std::string head = "\tmovl\t%esi,%ecx\n\ttestb\t$32,%cl\n\tje\t";
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    const std::size_t jump = text.find("\tjmp\t");
    ASSERT_NE(jump, std::string::npos) << text;
    const std::size_t first_line_end = text.find('\n', head.size());
    EXPECT_EQ(text.substr(first_line_end + 1, jump - first_line_end - 1), c.at_least_32);
    const std::size_t below_label = text.find(":\n", jump);
    const std::size_t end_label = text.rfind(":\n");
    ASSERT_NE(below_label, end_label) << "two labels: " << text;
    const std::size_t below_start = below_label + 2;
    const std::size_t end_line = text.rfind('\n', end_label);
    EXPECT_EQ(text.substr(below_start, end_line + 1 - below_start), c.below_32);
  }
}

TEST_F(X86Pairs386, ConstantShiftsOfPairs) {
  struct tcase {
    const char* what;
    topcg op;
    std::int64_t count;
    tcputype cpu;
    bool size;
    const char* text;
  };
  const tcase cases[] = {
      {"by 1 for a 486", OP_SHL, 1, cpu_486, false, "\t+eflags\n\taddl\t%eax,%eax\n\tadcl\t%edx,%edx\n\t-eflags\n"},
      {"by 1 for a Pentium", OP_SHL, 1, cpu_Pentium, false, "\tshldl\t$1,%eax,%edx\n\tshll\t$1,%eax\n"},
      {"by 1 for size", OP_SHL, 1, cpu_486, true, "\t+eflags\n\tshll\t$1,%eax\n\trcll\t$1,%edx\n\t-eflags\n"},
      {"right by 1 for size", OP_SAR, 1, cpu_Pentium, true, "\t+eflags\n\tsarl\t$1,%edx\n\trcrl\t$1,%eax\n\t-eflags\n"},
      {"by 64 is by 0", OP_SHL, 64, cpu_Pentium, false, ""},
      {"left by 32", OP_SHL, 32, cpu_Pentium, false, "\tmovl\t%eax,%edx\n\txorl\t%eax,%eax\n"},
      {"right by 32", OP_SHR, 32, cpu_Pentium, false, "\tmovl\t%edx,%eax\n\txorl\t%edx,%edx\n"},
      {"arithmetic by 32", OP_SAR, 32, cpu_Pentium, false, "\tmovl\t%edx,%eax\n\tsarl\t$31,%edx\n"},
      {"right by 33", OP_SHR, 33, cpu_Pentium, false, "\tmovl\t%edx,%eax\n\txorl\t%edx,%edx\n\tshrl\t$1,%eax\n"},
      {"arithmetic by 5", OP_SAR, 5, cpu_Pentium, false, "\tshrdl\t$5,%edx,%eax\n\tsarl\t$5,%edx\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    current_settings.optimize_cpu_type = c.cpu;
    size_optimised(c.size);
    EXPECT_EQ(listing([&] { pairs->operation_constant_register_pair(&list, c.op, OS_64, c.count, eax_edx); }), c.text);
  }
}

TEST_F(X86Pairs386, ConstantsCarryIntoTheHighHalf) {
  EXPECT_EQ(listing([&] { pairs->operation_constant_register_pair(&list, OP_ADD, OS_64, 0x100000000, eax_edx); }),
            "\t+eflags\n\taddl\t$0,%eax\n\tadcl\t$1,%edx\n\t-eflags\n");
  EXPECT_EQ(listing([&] { pairs->operation_constant_reference(&list, OP_SUB, OS_64, -1, slot); }),
            "\t+eflags\n\tsubl\t$-1,-8(%ebp)\n\tsbbl\t$-1,-4(%ebp)\n\t-eflags\n");
  for (topcg op : {OP_MUL, OP_NEG, OP_NOT, OP_ROL, OP_MOVE}) {
    EXPECT_EQ(internal_error_of([&] { pairs->operation_constant_register_pair(&list, op, OS_64, 3, eax_edx); }),
              200204021)
        << op;
    EXPECT_EQ(internal_error_of([&] { pairs->operation_constant_reference(&list, op, OS_64, 3, slot); }), 200204022)
        << op;
  }
  list.free_all_items();
}

TEST_F(X86Pairs386, MemoryOperandsAreUsedInPlace) {
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_reference(&list, OP_NOT, OS_64, eax_edx, slot); }),
            "\tnotl\t-8(%ebp)\n\tnotl\t-4(%ebp)\n")
      << "the source pair is not used";
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_reference(&list, OP_NEG, OS_64, eax_edx, slot); }),
            "\tnotl\t-4(%ebp)\n\t+eflags\n\tnegl\t-8(%ebp)\n\tsbbl\t$-1,-4(%ebp)\n\t-eflags\n");
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_reference(&list, OP_ADD, OS_64, eax_edx, slot); }),
            "\t+eflags\n\taddl\t%eax,-8(%ebp)\n\tadcl\t%edx,-4(%ebp)\n\t-eflags\n");
  EXPECT_EQ(listing([&] { pairs->operation_reference_register_pair(&list, OP_OR, OS_64, slot, eax_edx); }),
            "\torl\t-8(%ebp),%eax\n\torl\t-4(%ebp),%edx\n");
  EXPECT_EQ(internal_error_of([&] { pairs->operation_reference_register_pair(&list, OP_SHL, OS_64, slot, eax_edx); }),
            200203241);
  list.free_all_items();
  for (bool size : {false, true}) {
    size_optimised(size);
    EXPECT_EQ(listing([&] { pairs->operation_constant_reference(&list, OP_SHR, OS_64, 1, slot); }),
              "\t+eflags\n\tshrl\t$1,-4(%ebp)\n\trcrl\t$1,-8(%ebp)\n\t-eflags\n")
        << "through the carry whatever the size optimisation";
  }
  size_optimised(false);
  EXPECT_EQ(listing([&] { pairs->operation_constant_reference(&list, OP_SHL, OS_64, 36, slot); }),
            "\tmovl\t-8(%ebp),%ireg16d\n\tshll\t$4,%ireg16d\n\tmovl\t%ireg16d,-4(%ebp)\n\tmovl\t$0,-8(%ebp)\n");
  EXPECT_EQ(listing([&] { pairs->operation_constant_reference(&list, OP_SAR, OS_64, 3, slot); }),
            "\tmovl\t-4(%ebp),%ireg17d\n\tshrdl\t$3,%ireg17d,-8(%ebp)\n\tsarl\t$3,%ireg17d\n"
            "\tmovl\t%ireg17d,-4(%ebp)\n");
}

}  // namespace
}  // namespace qxc

#endif
