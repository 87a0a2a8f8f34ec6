// Tests of the i386 pair generator: negation and complement with the carry
// held in the flags, shifts by cl through both branches, constant shifts by
// processor and size optimisation, carries of constants, memory forms; and
// the same operations run natively against C.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "cpu/x86/cgcpu_pair.h"
#include "driver/globals.h"
#include "x86_pair_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;

// A fresh pair generator for each test, made once the base fixture is up and freed before it goes
// down. The tests start from the Pentium without size optimisation because both settings choose
// between sequences for the same operation: a left shift by 1 has three different texts under
// them.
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
  // Low half first: eax holds bits 0 to 31 and edx bits 32 to 63, so 0x100000000 is eax = 0, edx =
  // 1. The direction of carries and shifts in the expected texts depends on this order.
  const tregister64 eax_edx = make_register_pair(NR_EAX, NR_EDX);
  // The low half lies at -8(%ebp) and the high half four bytes above it, at -4(%ebp).
  const treference slot = x86_reference(NR_EBP, 0, 0, -8);
};

// Negation complements the high half, then negl sets the carry unless the low half is 0, and sbbl
// $-1 adds 1 less that carry. For 1: edx becomes 0xFFFFFFFF, negl sets the carry, and edx stays
// 0xFFFFFFFF. For 0: no carry, so edx goes from 0xFFFFFFFF to 0. The eflags markers enclose the
// stretch in which no other instruction may change the flags.
TEST_F(X86Pairs386, NegationAndComplementOfPairs) {
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_register_pair(&list, OP_NEG, OS_S64, eax_edx, eax_edx); }),
            "\tnotl\t%edx\n\t+eflags\n\tnegl\t%eax\n\tsbbl\t$-1,%edx\n\t-eflags\n");
  const tregister64 esi_edi = make_register_pair(NR_ESI, NR_EDI);
  // With a separate destination both halves are copied first and the work is done on the copy, so
  // the source pair keeps its value.
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_register_pair(&list, OP_NEG, OS_S64, eax_edx, esi_edi); }),
            "\tmovl\t%eax,%esi\n\tmovl\t%edx,%edi\n\tnotl\t%edi\n\t+eflags\n\tnegl\t%esi\n\tsbbl\t$-1,%edi\n"
            "\t-eflags\n");
  // notl leaves the flags alone and its halves are independent, so no eflags markers are expected.
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_register_pair(&list, OP_NOT, OS_64, esi_edi, eax_edx); }),
            "\tmovl\t%esi,%eax\n\tmovl\t%edi,%edx\n\tnotl\t%edx\n\tnotl\t%eax\n");
  // The source is subtracted from the destination, low halves first: 0x100000000 - 1 gives
  // 0xFFFFFFFF with a borrow, and sbbl then takes the high half from 1 to 0.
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
  // The processor takes cl modulo 32. A count of 40 therefore shifts by 8 in the first branch,
  // after which the result moves to the other half; sar fills the high half with its sign by a
  // shift of 31. Below 32, shldl or shrdl must come before the plain shift, as it takes the bits
  // crossing over from a half that is still unshifted.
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
    // The count comes from the low half of the source pair alone, edi being ignored. Testing bit 5
    // of cl separates counts of 32 to 63 from those below, and je goes to the branch for the
    // smaller ones.
    const std::string head = "\tmovl\t%esi,%ecx\n\ttestb\t$32,%cl\n\tje\t";
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    const std::size_t jump = text.find("\tjmp\t");
    ASSERT_NE(jump, std::string::npos) << text;
    // Label names are not fixed, so the text is cut up by position: the search starts behind the
    // head, inside the label name, and finds the end of the je line. What follows up to the jmp is
    // the first branch.
    const std::size_t first_line_end = text.find('\n', head.size());
    EXPECT_EQ(text.substr(first_line_end + 1, jump - first_line_end - 1), c.at_least_32);
    // The first label after the jmp opens the branch below 32 and the last one ends the sequence.
    // With a single label both searches would give the same position.
    const std::size_t below_label = text.find(":\n", jump);
    const std::size_t end_label = text.rfind(":\n");
    ASSERT_NE(below_label, end_label) << "two labels: " << text;
    const std::size_t below_start = below_label + 2;
    // This is the newline of the last instruction before the end label; the + 1 below keeps it in
    // the compared text.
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
  // Counts are taken modulo 64, so 64 emits nothing. From 32 on, one half moves over and the rest
  // is shifted: 33 is a move and a shift by 1. Through the carry, a left shift starts with the low
  // half and a right shift with the high half, because the bit that crosses must reach the carry
  // before rcll or rcrl picks it up.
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
    // Both settings are written for each row, so that no row inherits them from the one before.
    current_settings.optimize_cpu_type = c.cpu;
    size_optimised(c.size);
    EXPECT_EQ(listing([&] { pairs->operation_constant_register_pair(&list, c.op, OS_64, c.count, eax_edx); }), c.text);
  }
}

TEST_F(X86Pairs386, ConstantsCarryIntoTheHighHalf) {
  // The constant splits into low 0 and high 1. The addl of 0 is still expected: it clears the
  // carry that adcl reads.
  EXPECT_EQ(listing([&] { pairs->operation_constant_register_pair(&list, OP_ADD, OS_64, 0x100000000, eax_edx); }),
            "\t+eflags\n\taddl\t$0,%eax\n\tadcl\t$1,%edx\n\t-eflags\n");
  // -1 has all bits set in both halves, hence $-1 twice, with the low half at the lower address.
  EXPECT_EQ(listing([&] { pairs->operation_constant_reference(&list, OP_SUB, OS_64, -1, slot); }),
            "\t+eflags\n\tsubl\t$-1,-8(%ebp)\n\tsbbl\t$-1,-4(%ebp)\n\t-eflags\n");
  // These operations have no form with a constant operand. The register and the memory routine
  // report different error numbers, so a failure shows which of them refused.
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
  // The pair passed in plays no part here either: the slot itself is negated, by the same steps as
  // a register pair.
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_reference(&list, OP_NEG, OS_64, eax_edx, slot); }),
            "\tnotl\t-4(%ebp)\n\t+eflags\n\tnegl\t-8(%ebp)\n\tsbbl\t$-1,-4(%ebp)\n\t-eflags\n");
  EXPECT_EQ(listing([&] { pairs->operation_register_pair_reference(&list, OP_ADD, OS_64, eax_edx, slot); }),
            "\t+eflags\n\taddl\t%eax,-8(%ebp)\n\tadcl\t%edx,-4(%ebp)\n\t-eflags\n");
  EXPECT_EQ(listing([&] { pairs->operation_reference_register_pair(&list, OP_OR, OS_64, slot, eax_edx); }),
            "\torl\t-8(%ebp),%eax\n\torl\t-4(%ebp),%edx\n");
  // A shift whose count would come from memory is refused.
  EXPECT_EQ(internal_error_of([&] { pairs->operation_reference_register_pair(&list, OP_SHL, OS_64, slot, eax_edx); }),
            200203241);
  // The refused call ran outside listing(), so the list is emptied before the next text is taken.
  list.free_all_items();
  for (bool size : {false, true}) {
    size_optimised(size);
    EXPECT_EQ(listing([&] { pairs->operation_constant_reference(&list, OP_SHR, OS_64, 1, slot); }),
              "\t+eflags\n\tshrl\t$1,-4(%ebp)\n\trcrl\t$1,-8(%ebp)\n\t-eflags\n")
        << "through the carry whatever the size optimisation";
  }
  size_optimised(false);
  // 36 is 32 + 4: the low half is shifted by 4 in a scratch register and stored as the high half,
  // then the low half is cleared. The scratch register numbers run on through the test, so the
  // next operation gets ireg17.
  EXPECT_EQ(listing([&] { pairs->operation_constant_reference(&list, OP_SHL, OS_64, 36, slot); }),
            "\tmovl\t-8(%ebp),%ireg16d\n\tshll\t$4,%ireg16d\n\tmovl\t%ireg16d,-4(%ebp)\n\tmovl\t$0,-8(%ebp)\n");
  // shrdl needs its source in a register, so the high half is loaded. It has to run before sarl,
  // which would drop the three bits that belong at the top of the low half.
  EXPECT_EQ(listing([&] { pairs->operation_constant_reference(&list, OP_SAR, OS_64, 3, slot); }),
            "\tmovl\t-4(%ebp),%ireg17d\n\tshrdl\t$3,%ireg17d,-8(%ebp)\n\tsarl\t$3,%ireg17d\n"
            "\tmovl\t%ireg17d,-4(%ebp)\n");
}

// Routines of the pair generator on edx:eax, the second operand in edi:esi
// or in its stack slot, built as cdecl functions of two 64-bit integers,
// assembled with as --32 and linked statically with a C harness compiled
// by clang for i386, which compares each result with C's on boundary and
// random operands: the pairs passed to and from C, the carries between the
// halves, both branches of the shifts by cl.
class X86PairsNative : public X86Pairs386 {
 protected:
  void SetUp() override {
    X86Pairs386::SetUp();
    // Skipping in SetUp keeps the test body from running, so a machine without these tools reports
    // a skip and not a failure.
    if (std::system("command -v as >/dev/null 2>&1 && command -v ld >/dev/null 2>&1 && "
                    "command -v clang-14 >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "as, ld or clang-14 missing";
  }
  // After pushing ebx, esi and edi the first operand is at 16(%esp), the
  // second at 24(%esp).
  static treference operand(int n) { return x86_reference(NR_ESP, 0, 0, n == 0 ? 16 : 24); }

  // One routine: the operands loaded, `body` appended, the result read
  // from the first operand's slot when `result_in_slot`; `c_result` is the
  // same in C of the uint64_t operands a and b.
  void routine(const std::string& c_result, const std::function<void()>& body, bool result_in_slot = false) {
    const std::string name = "qxc_pair_" + std::to_string(count_++);
    std::string text = listing([&] {
      // Three pushes and the return address make 16 bytes, so a lies at 16 and 20 and b at 24 and
      // 28. The loads leave a in edx:eax and b in edi:esi, ready for the body.
      cg->load_reference_to_register(&list, OS_32, OS_32, operand(0), NR_EAX);
      cg->load_reference_to_register(&list, OS_32, OS_32, x86_reference(NR_ESP, 0, 0, 20), NR_EDX);
      cg->load_reference_to_register(&list, OS_32, OS_32, operand(1), NR_ESI);
      cg->load_reference_to_register(&list, OS_32, OS_32, x86_reference(NR_ESP, 0, 0, 28), NR_EDI);
      body();
      // C expects a 64-bit result in edx:eax, so a result left in memory is loaded back there.
      if (result_in_slot) pairs->load_reference_to_register_pair(&list, operand(0), eax_edx);
    });
    std::string kept;
    // The eflags markers are notes in the listing and not instructions, so they are dropped before
    // the text goes to as. Each line, the last one included, must end in a newline, as the
    // position found there drives the loop.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      if (line != "\t+eflags" && line != "\t-eflags") kept += line + "\n";
      at = end + 1;
    }
    // ebx, esi and edi belong to the C caller. The operand offsets count on exactly these three
    // pushes, and a body must leave esp as it found it for the pops to match.
    assembler_ += "\t.globl\t" + name + "\n" + name + ":\n\tpushl\t%ebx\n\tpushl\t%esi\n\tpushl\t%edi\n" + kept +
                  "\tpopl\t%edi\n\tpopl\t%esi\n\tpopl\t%ebx\n\tret\n";
    declarations_ += "extern uint64_t " + name + "(uint64_t a, uint64_t b);\n";
    // count_ has already been incremented, so qxc_pair_0 reports 1 and 0 stays free for success.
    // The number travels in an exit status of eight bits, so the routines must stay below 256;
    // this test builds 84.
    checks_ += "  if (" + name + "(a, b) != (uint64_t)(" + c_result + ")) return " + std::to_string(count_) + ";\n";
  }

  // Gives the harness's exit status, 0 when the routines agree with C. -1, -2 and -3 mean that as,
  // clang or ld failed, and 1000 and above that the program did not exit normally.
  int run() {
    const std::string d = dir_;
    {
      // The enclosing block closes both streams, which writes them out in full before as and clang
      // read the files.
      std::ofstream assembler(d + "pairs.s");
      assembler << "\t.text\n" << assembler_ << "\t.section\t.note.GNU-stack,\"\",@progbits\n";
      std::ofstream c(d + "harness.c");
      // The harness has no C library: it defines its own integer types and _start, and leaves
      // through the exit system call. It tries the 18 edge values in all 324 pairs, then 2000
      // random pairs shifted right by i % 64 and i % 61, so that small and large operands meet in
      // changing combinations.
      c << "typedef unsigned long long uint64_t;\ntypedef long long int64_t;\n" << declarations_
        << "static int check(uint64_t a, uint64_t b) {\n"
        << checks_ << "  return 0;\n}\n"
        << "static const uint64_t edges[] = {0, 1, 2, 31, 32, 33, 63, 64, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,\n"
           "  0x100000000ULL, 0x17FFFFFFFULL, 0x7FFFFFFFFFFFFFFFULL, 0x8000000000000000ULL, 0xFFFFFFFF00000000ULL,\n"
           "  0xFFFFFFFFFFFFFFFEULL, 0xFFFFFFFFFFFFFFFFULL};\n"
           "static __attribute__((noreturn)) void leave_with(int code) {\n"
           "  __asm__ volatile(\"int $0x80\" : : \"a\"(1), \"b\"(code));\n"
           "  for (;;) {}\n"
           "}\n"
           "__attribute__((force_align_arg_pointer, noreturn)) void _start(void) {\n"
           "  const int n = sizeof edges / sizeof edges[0];\n"
           "  for (int i = 0; i < n; ++i)\n"
           "    for (int j = 0; j < n; ++j) {\n"
           "      int failed = check(edges[i], edges[j]);\n"
           "      if (failed != 0) leave_with(failed);\n"
           "    }\n"
           "  uint64_t x = 0x9E3779B97F4A7C15ULL;\n"
           "  for (int i = 0; i < 2000; ++i) {\n"
           "    uint64_t a = x = x * 6364136223846793005ULL + 1442695040888963407ULL;\n"
           "    uint64_t b = x = x * 6364136223846793005ULL + 1442695040888963407ULL;\n"
           "    int failed = check(a >> (i % 64), b >> (i % 61));\n"
           "    if (failed != 0) leave_with(failed);\n"
           "  }\n"
           "  leave_with(0);\n"
           "}\n";
    }
    if (std::system(("as --32 -o " + d + "pairs.o " + d + "pairs.s").c_str()) != 0) return -1;
    if (std::system(("clang-14 --target=i386-linux-gnu -ffreestanding -fno-pic -O1 -c -o " + d + "harness.o " + d +
                     "harness.c")
                        .c_str()) != 0)
      return -2;
    if (std::system(("ld -m elf_i386 -static -o " + d + "run " + d + "harness.o " + d + "pairs.o").c_str()) != 0)
      return -3;
    const int status = std::system((d + "run").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
  }

  const tregister64 esi_edi = make_register_pair(NR_ESI, NR_EDI);
  int count_ = 0;
  std::string assembler_;
  std::string declarations_;
  std::string checks_;
};

TEST_F(X86PairsNative, OperationsAgreeWithC) {
  struct tregistercase {
    topcg op;
    TCgSize size;
    const char* c;
  };
  // The pair generator changes a in place with b as the source, so negation and complement, which
  // have one operand, yield -b and ~b. The mask of 63 matches what the code does with cl, and
  // keeps the C shift defined.
  const tregistercase registers[] = {
      {OP_ADD, OS_64, "a + b"},
      {OP_SUB, OS_64, "a - b"},
      {OP_AND, OS_64, "a & b"},
      {OP_OR, OS_64, "a | b"},
      {OP_XOR, OS_64, "a ^ b"},
      {OP_NEG, OS_S64, "-b"},
      {OP_NOT, OS_64, "~b"},
      {OP_SHL, OS_64, "a << (b & 63)"},
      {OP_SHR, OS_64, "a >> (b & 63)"},
      {OP_SAR, OS_S64, "(int64_t)a >> (b & 63)"},
  };
  for (const tregistercase& c : registers)
    routine(c.c, [&] { pairs->operation_register_pair_register_pair(&list, c.op, c.size, esi_edi, eax_edx); });
  routine("-a", [&] { pairs->operation_register_pair_register_pair(&list, OP_NEG, OS_S64, eax_edx, eax_edx); });

  struct tconstantcase {
    topcg op;
    TCgSize size;
    std::int64_t value;
    const char* c;
  };
  // The values stress the boundary between the halves: a low half of 0, a low half with its top
  // bit set, and shifts on either side of 32. The casts are needed because a braced initialiser
  // rejects constants that do not fit std::int64_t.
  const tconstantcase constants[] = {
      {OP_ADD, OS_64, 0x100000000, "a + 0x100000000ULL"},
      {OP_ADD, OS_64, -1, "a - 1"},
      {OP_SUB, OS_64, 0x80000001, "a - 0x80000001ULL"},
      {OP_AND, OS_64, static_cast<std::int64_t>(0xFFFFFFFF00000000), "a & 0xFFFFFFFF00000000ULL"},
      {OP_OR, OS_64, 0, "a"},
      {OP_XOR, OS_64, static_cast<std::int64_t>(0x8000000000000001), "a ^ 0x8000000000000001ULL"},
      {OP_SHL, OS_64, 1, "a << 1"},
      {OP_SHL, OS_64, 31, "a << 31"},
      {OP_SHL, OS_64, 32, "a << 32"},
      {OP_SHL, OS_64, 63, "a << 63"},
      {OP_SHR, OS_64, 1, "a >> 1"},
      {OP_SHR, OS_64, 33, "a >> 33"},
      {OP_SAR, OS_S64, 1, "(int64_t)a >> 1"},
      {OP_SAR, OS_S64, 5, "(int64_t)a >> 5"},
      {OP_SAR, OS_S64, 32, "(int64_t)a >> 32"},
      {OP_SAR, OS_S64, 40, "(int64_t)a >> 40"},
  };
  // Each of the 16 constants runs under both size settings and both processors, 64 routines in
  // all, because those settings select different sequences that must agree with C alike.
  for (const bool size : {false, true})
    for (const tcputype cpu : {cpu_486, cpu_Pentium})
      for (const tconstantcase& c : constants)
        routine(c.c, [&] {
          size_optimised(size);
          current_settings.optimize_cpu_type = cpu;
          pairs->operation_constant_register_pair(&list, c.op, c.size, c.value, eax_edx);
        });
  size_optimised(false);

  // The second operand from its slot; the first changed in its slot.
  for (const tregistercase& c : {registers[0], registers[1], registers[3]})
    routine(c.c, [&] { pairs->operation_reference_register_pair(&list, c.op, c.size, operand(1), eax_edx); });
  routine("a + b", [&] { pairs->operation_register_pair_reference(&list, OP_ADD, OS_64, esi_edi, operand(0)); },
          true);
  routine("a - b", [&] { pairs->operation_register_pair_reference(&list, OP_SUB, OS_64, esi_edi, operand(0)); },
          true);
  // b is passed but does not count: for memory operands negation and complement work on the slot,
  // hence -a and ~a.
  routine("-a", [&] { pairs->operation_register_pair_reference(&list, OP_NEG, OS_S64, esi_edi, operand(0)); },
          true);
  routine("~a", [&] { pairs->operation_register_pair_reference(&list, OP_NOT, OS_64, esi_edi, operand(0)); },
          true);
  // Shifting by 1 goes through the carry directly in memory. Other counts, such as 36 and 3 above,
  // use a scratch register still named ireg in the text, which as could not assemble.
  routine("a >> 1", [&] { pairs->operation_constant_reference(&list, OP_SHR, OS_64, 1, operand(0)); }, true);
  // The low half of the constant is all ones and the high half 0, so a carry reaches the high half
  // whenever the low half of a is not 0.
  routine("a + 0xFFFFFFFFULL", [&] { pairs->operation_constant_reference(&list, OP_ADD, OS_64, 0xFFFFFFFF, operand(0)); },
          true);

  EXPECT_EQ(run(), 0) << "the number of the routine that disagrees with C\n" << assembler_;
}

}  // namespace
}  // namespace qxc

#endif
