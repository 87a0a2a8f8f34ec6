// The i386 peephole optimiser's schedule, walkers and jump optimisations,
// and its floating-point, second-pass and post-pass rules: lists in, lists
// out, with the liveness of each case given by its allocation notes.
#include "x86_peephole_fixture.h"

#if defined(QXC_CPU_I386)

#include "cpu/x86/aoptcpu.h"
#include "optimise/aopt.h"

namespace qxc {
namespace {

using qxc_test::X86PeepholeFixture;

class X86PeepholeDriver : public X86PeepholeFixture {
 protected:
  void SetUp() override {
    X86PeepholeFixture::SetUp();
    saved_class = asmoptimizer_class;
    aoptcpu_initialisation();
  }
  void TearDown() override {
    asmoptimizer_class = saved_class;
    X86PeepholeFixture::TearDown();
  }

  const TAsmOptimizer_class* saved_class = nullptr;
};

struct ListCase {
  const char* name;
  const char* in;
  const char* out;
};


// ---------------------------------------------------------------------------
// The schedule

// Counts the passes it runs.
class TCountingOptimizer : public TCpuAsmOptimizer {
  QXC_CLASS(TCountingOptimizer, TCpuAsmOptimizer)

  explicit TCountingOptimizer(TAsmList* list) : TCpuAsmOptimizer(list) {}
  void run_pre_pass() override { log += "pre "; TCpuAsmOptimizer::run_pre_pass(); }
  void run_main_pass() override { log += "main "; TCpuAsmOptimizer::run_main_pass(); }
  void run_second_pass() override { log += "second "; TCpuAsmOptimizer::run_second_pass(); }
  void run_post_pass() override { log += "post "; TCpuAsmOptimizer::run_post_pass(); }

  std::string log;
};

TEST_F(X86PeepholeDriver, PassScheduleOfEachLevel) {
  struct Row {
    std::initializer_list<toptimizerswitch> switches;
    const char* log;
  };
  const Row rows[] = {
      {{cs_opt_level1, cs_opt_peephole}, "pre main main second post "},
      {{cs_opt_level1, cs_opt_level2, cs_opt_level3, cs_opt_peephole},
       "pre main main second main second main second main second post "},
      {{cs_opt_level1, cs_opt_level2, cs_opt_level3}, ""},
  };
  for (const Row& row : rows) {
    build("movl %eax,%eax; ret");
    current_settings.optimizer_switches = toptimizerswitches{};
    for (toptimizerswitch s : row.switches) current_settings.optimizer_switches.include(s);
    TCountingOptimizer optimiser(&list);
    optimiser.run_all_passes();
    EXPECT_EQ(optimiser.log, row.log);
    list.free_all_items();
  }
}

TEST_F(X86PeepholeDriver, WithoutPeepholeSwitchNothingChanges) {
  current_settings.optimizer_switches = toptimizerswitches{cs_opt_level1, cs_opt_level2, cs_opt_level3};
  const char* text = "jmp L2; movl $1,%eax; L2: movl (,%eax,1),%edx; cmpl $0,%edx; jne L1; jmp L3; L1: ret; L3: ret";
  EXPECT_EQ(optimised(text), text);
}

TEST_F(X86PeepholeDriver, InlineAssemblerAndSegmentOverridesStay) {
  const ListCase cases[] = {
      {"asm block", "movl %eax,%ebx; asm{; jmp L2; movl $1,%eax; L2: movl (,%eax,1),%edx; }asm; ret",
       "movl %eax,%ebx; asm{; jmp L2; movl $1,%eax; L2: movl (,%eax,1),%edx; }asm; ret"},
      {"fs override", "movl %fs:(,%eax,1),%edx; cmpl $0,%edx; je L1; ret; L1: ret",
       "movl %fs:(,%eax,1),%edx; testl %edx,%edx; je L1; ret; L1: ret"},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(optimised(c.in), c.out) << c.name;
    list.free_all_items();
  }
}

// ---------------------------------------------------------------------------
// Jumps

TEST_F(X86PeepholeDriver, JumpOptimisations) {
  const ListCase cases[] = {
      // The dead move goes, then the jump to the label behind it.
      {"dead code and jump to next", "movl %ecx,%edx; jmp L2; movl $1,%eax; L2: ret", "movl %ecx,%edx; L2: ret"},
      // A marker behind the jump stays.
      {"alignment stops the dead code", "movl %ecx,%edx; jmp L2; ret; align; movl $1,%eax; L2: movl %eax,%edx; ret",
       "movl %ecx,%edx; jmp L2; align; movl $1,%eax; L2: movl %eax,%edx; ret"},
      {"jcc over jmp", "cmpl %eax,%ecx; jne L1; jmp L2; L1: ret; L2: movl %eax,%edx; ret",
       "cmpl %eax,%ecx; je L2; L1: ret; L2: movl %eax,%edx; ret"},
      // A label between the two jumps keeps the unconditional one.
      // Once nothing jumps to the label between the two jumps any more.
      {"label between the jumps",
       "cmpl %eax,%ecx; jne L1; L5: jmp L2; L1: ret; L2: movl %eax,%edx; ret; L6: jmp L5",
       "cmpl %eax,%ecx; je L2; L5: L1: ret; L2: movl %eax,%edx; ret; L6: jmp L2"},
      {"chain", "movl %eax,%ecx; jmp L1; L7: ret; L1: jmp L2; L8: ret; L2: jmp L3; L9: ret; L3: movl %eax,%edx; ret",
       "movl %eax,%ecx; jmp L3; L7: ret; L1: jmp L3; L8: ret; L2: jmp L3; L9: ret; L3: movl %eax,%edx; ret"},
      // Past a jump on the opposite condition to the code behind it.
      {"opposite condition", "cmpl %eax,%ecx; je L1; ret; L1: jne L2; movl %eax,%edx; L2: ret",
       "cmpl %eax,%ecx; je new; ret; L1: jne L2; new: movl %eax,%edx; L2: ret"},
      {"index alone to base", "movl (,%eax,1),%edx; movl %edx,(,%ecx); movl 4(,%ecx,2),%eax; ret",
       "movl (%eax),%edx; movl %edx,(%ecx); movl 4(%ecx,%ecx,1),%eax; ret"},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(optimised(c.in), c.out) << c.name;
    list.free_all_items();
  }
}

TEST_F(X86PeepholeDriver, LabelBetweenTwoJumpsKeepsTheSecond) {
  // One main pass: the label is still jumped to, from below.
  build("cmpl %eax,%ecx; jne L1; L5: jmp L2; L1: ret; L2: movl %eax,%edx; ret; L6: jmp L5");
  TCpuAsmOptimizer optimiser(&list);
  optimiser.block_start = static_cast<tai*>(list.first);
  optimiser.prepare_block();
  optimiser.run_main_pass();
  optimiser.clear_label_table();
  EXPECT_EQ(written(), "cmpl %eax,%ecx; jne L1; L5: jmp L2; L1: ret; L2: movl %eax,%edx; ret; L6: jmp L2");
}

TEST_F(X86PeepholeDriver, JumpChainsEndAtTheDepthLimit) {
  // jmp L1; L1: jmp L2; ... Ln: ret, each label behind a ret of its own.
  for (const int depth : {20, 21}) {
    std::string text = "jmp L1";
    for (int k = 1; k <= depth; ++k) text += "; ret; L" + std::to_string(k) + ": jmp L" + std::to_string(k + 1);
    text += "; ret; L" + std::to_string(depth + 1) + ": ret";
    build(text);
    TCpuAsmOptimizer optimiser(&list);
    optimiser.block_start = static_cast<tai*>(list.first);
    optimiser.prepare_block();
    auto* first = static_cast<taicpu*>(list.first);
    const bool followed = optimiser.follow_jump_chain(first, 0);
    EXPECT_EQ(followed, depth == 20) << depth;
    EXPECT_EQ(item_text(first), depth == 20 ? "jmp L21" : "jmp L1") << depth;
    optimiser.clear_label_table();
    list.free_all_items();
  }
}

// ---------------------------------------------------------------------------
// x87 and SSE

TEST_F(X86PeepholeDriver, FloatingPointRules) {
  const ListCase cases[] = {
      {"load and add", "fldl 8(%ebp); faddp %st,%st(1); ret", "faddl 8(%ebp); ret"},
      {"load and subtract", "fldl 8(%ebp); fsubp %st,%st(1); ret", "fsubrl 8(%ebp); ret"},
      {"load and divide reversed", "flds 8(%ebp); fdivrp %st,%st(1); ret", "fdivs 8(%ebp); ret"},
      {"second load of the same", "fldl 8(%ebp); fldl 8(%ebp); fmulp %st,%st(1); ret", "fldl 8(%ebp); fmul %st,%st; ret"},
      // The second load becomes a copy of the top, which the next main
      // pass folds into the operation.
      {"second load before a subtraction", "fldl 8(%ebp); fldl 8(%ebp); fsubp %st,%st(1); ret",
       "fldl 8(%ebp); fsubr %st,%st; ret"},
      // A store rounds: the load after it is no copy of the top.
      {"load after a store", "fstl 8(%ebp); fldl 8(%ebp); fmulp %st,%st(1); ret", "fstl 8(%ebp); fmull 8(%ebp); ret"},
      {"extended load", "fldt 8(%ebp); faddp %st,%st(1); ret", "fldt 8(%ebp); faddp %st,%st(1); ret"},
      {"register load", "fld %st(2); faddp %st,%st(1); ret", "fadd %st(2),%st; ret"},
      {"store reloaded before leave", "fstpt -12(%ebp); fldt -12(%ebp); leave; ret", "leave; ret"},
      {"double store reloaded", "fstpl -12(%ebp); fldl -12(%ebp); leave; ret", "fstpl -12(%ebp); fldl -12(%ebp); leave; ret"},
      {"store into the return address", "fstpt 4(%ebp); fldt 4(%ebp); leave; ret",
       "fstpt 4(%ebp); fldt 4(%ebp); leave; ret"},
      {"vmovaps to itself", "vmovaps %xmm3,%xmm3; ret", "ret"},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(optimised(c.in), c.out) << c.name;
    list.free_all_items();
  }
}

TEST_F(X86PeepholeDriver, VectorMovesByLiveness) {
  // Each rule once with the register it wants dead released after the
  // window, and once with a later instruction reading it.
  const ListCase cases[] = {
      {"scalar move back, dead",
       "alloc %xmm0; alloc %xmm1; movsd %xmm0,%xmm1; movsd %xmm1,%xmm0; dealloc %xmm1; movsd %xmm0,8(%ebp); ret",
       "movsd %xmm0,8(%ebp); ret"},
      {"scalar move back, live",
       "alloc %xmm0; alloc %xmm1; movsd %xmm0,%xmm1; movsd %xmm1,%xmm0; movsd %xmm1,16(%ebp); dealloc %xmm1; ret",
       "movsd %xmm0,%xmm1; movsd %xmm1,16(%ebp); ret"},
      {"commutative operation, dead",
       "alloc %xmm0; alloc %xmm1; addsd %xmm1,%xmm0; movapd %xmm0,%xmm1; dealloc %xmm0; movsd %xmm1,8(%ebp); ret",
       "addsd %xmm0,%xmm1; movsd %xmm1,8(%ebp); ret"},
      {"commutative operation, live",
       "alloc %xmm0; alloc %xmm1; addsd %xmm1,%xmm0; movapd %xmm0,%xmm1; movsd %xmm0,8(%ebp); dealloc %xmm0; ret",
       "addsd %xmm1,%xmm0; movapd %xmm0,%xmm1; movsd %xmm0,8(%ebp); ret"},
      {"aligned move around, dead",
       "alloc %xmm0; alloc %xmm1; alloc %xmm2; movaps %xmm0,%xmm1; addss %xmm2,%xmm1; movaps %xmm1,%xmm0; "
       "dealloc %xmm1; movss %xmm0,8(%ebp); ret",
       "addss %xmm2,%xmm0; movss %xmm0,8(%ebp); ret"},
      {"aligned move around, live",
       "alloc %xmm0; alloc %xmm1; alloc %xmm2; movaps %xmm0,%xmm1; addss %xmm2,%xmm1; movaps %xmm1,%xmm0; "
       "movss %xmm1,8(%ebp); dealloc %xmm1; ret",
       "movaps %xmm0,%xmm1; addss %xmm2,%xmm1; movaps %xmm1,%xmm0; movss %xmm1,8(%ebp); ret"},
      // The operation reads the copy twice: the copy stays.
      {"aligned move around a doubling",
       "alloc %xmm0; alloc %xmm1; movaps %xmm0,%xmm1; addss %xmm1,%xmm1; movaps %xmm1,%xmm0; dealloc %xmm1; "
       "movss %xmm0,8(%ebp); ret",
       "movaps %xmm0,%xmm1; addss %xmm1,%xmm0; movss %xmm0,8(%ebp); ret"},
      {"AVX operation then move, dead",
       "alloc %xmm3; alloc %xmm4; vaddsd %xmm1,%xmm2,%xmm3; vmovapd %xmm3,%xmm4; dealloc %xmm3; ret",
       "vaddsd %xmm1,%xmm2,%xmm4; ret"},
      {"AVX operation then move, live",
       "alloc %xmm3; alloc %xmm4; vaddsd %xmm1,%xmm2,%xmm3; vmovapd %xmm3,%xmm4; vmovsd %xmm3,8(%ebp); "
       "dealloc %xmm3; ret",
       "vaddsd %xmm1,%xmm2,%xmm3; vmovapd %xmm3,%xmm4; vmovsd %xmm3,8(%ebp); ret"},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(optimised(c.in), c.out) << c.name;
    list.free_all_items();
  }
}

// ---------------------------------------------------------------------------
// The second pass

TEST_F(X86PeepholeDriver, SecondPassRules) {
  current_settings.cpu_type = cpu_Pentium2;
  const ListCase cases[] = {
      {"carry arithmetic below", "cmpl %eax,%ecx; jb L1; incl %edx; L1: ret", "cmpl %eax,%ecx; cmc; adcl $0,%edx; L1: ret"},
      {"carry arithmetic above or equal", "cmpl %eax,%ecx; jae L1; decl %edx; L1: ret",
       "cmpl %eax,%ecx; sbbl $0,%edx; L1: ret"},
      // The flags of the inc are read behind the label.
      {"carry arithmetic with live flags", "cmpl %eax,%ecx; jb L1; incl %edx; L1: je L2; ret; L2: ret",
       "cmpl %eax,%ecx; jb L1; incl %edx; L1: je L2; ret; L2: ret"},
      {"conditional move", "cmpl %eax,%ecx; jne L1; movl %edx,%eax; L1: ret", "cmpl %eax,%ecx; cmovel %edx,%eax; ret"},
      {"five moves stay",
       "cmpl %eax,%ecx; jne L1; movl %edx,%eax; movl %edx,%ebx; movl %edx,%esi; movl %edx,%edi; movl %ecx,%eax; L1: ret",
       "cmpl %eax,%ecx; jne L1; movl %edx,%eax; movl %edx,%ebx; movl %edx,%esi; movl %edx,%edi; movl %ecx,%eax; L1: ret"},
      {"conditional moves both ways", "cmpl %eax,%ecx; jne L1; movl %ebx,%eax; jmp L2; L1: movl %ecx,%eax; L2: ret",
       "cmpl %eax,%ecx; cmovel %ebx,%eax; cmovnel %ecx,%eax; ret"},
      {"three-operand multiplication", "movl %eax,%edx; imull $10,%edx; ret", "imull $10,%eax,%edx; ret"},
      // The three-operand form multiplies by an immediate only.
      {"multiplication by memory", "movl %eax,%edx; imull 8(%ebp),%edx; ret", "movl %eax,%edx; imull 8(%ebp),%edx; ret"},
      {"jump to a return", "movl %eax,%ecx; jmp L3; L1: movl %eax,%edx; L3: ret $8",
       "movl %eax,%ecx; ret $8; L1: movl %eax,%edx; L3: ret $8"},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(optimised(c.in), c.out) << c.name;
    list.free_all_items();
  }
}

TEST_F(X86PeepholeDriver, ConditionalMovesNeedTheProcessor) {
  current_settings.cpu_type = cpu_Pentium;
  const char* text = "cmpl %eax,%ecx; jne L1; movl %edx,%eax; L1: ret";
  EXPECT_EQ(optimised(text), text);
}

// ---------------------------------------------------------------------------
// The post-pass

TEST_F(X86PeepholeDriver, PostPassRules) {
  const ListCase cases[] = {
      {"compare with zero", "cmpl $0,%eax; je L1; ret; L1: ret", "testl %eax,%eax; je L1; ret; L1: ret"},
      {"zero with dead flags", "movl $0,%eax; ret", "xorl %eax,%eax; ret"},
      {"zero between compare and jump", "cmpl %ecx,%edx; movl $0,%eax; jne L1; ret; L1: ret",
       "cmpl %ecx,%edx; movl $0,%eax; jne L1; ret; L1: ret"},
      {"zero with held flags", "alloc %flags; movl $0,%eax; pushl %eax; dealloc %flags; ret",
       "movl $0,%eax; pushl %eax; ret"},
      {"lea with dead flags", "leal (%eax,%ecx),%eax; ret", "addl %ecx,%eax; ret"},
      {"lea with live flags", "cmpl %ecx,%edx; leal (%eax,%ecx),%eax; je L1; ret; L1: ret",
       "cmpl %ecx,%edx; leal (%eax,%ecx),%eax; je L1; ret; L1: ret"},
      {"test after sub before jg", "subl $4,%eax; testl %eax,%eax; jg L1; ret; L1: ret",
       "subl $4,%eax; testl %eax,%eax; jg L1; ret; L1: ret"},
      {"test after sub before je", "subl $4,%eax; testl %eax,%eax; je L1; ret; L1: ret",
       "subl $4,%eax; je L1; ret; L1: ret"},
      // The sign is read behind the jump: the test's clear overflow counts.
      {"test after sub, flags read later", "subl $4,%eax; testl %eax,%eax; je L1; jl L2; ret; L1: ret; L2: ret",
       "subl $4,%eax; testl %eax,%eax; je L1; jl L2; ret; L1: ret; L2: ret"},
      {"test after and before jg", "andl $12,%eax; testl %eax,%eax; jg L1; ret; L1: ret",
       "andl $12,%eax; jg L1; ret; L1: ret"},
      {"test after inc", "incl %eax; testl %eax,%eax; jne L1; ret; L1: ret", "addl $1,%eax; jne L1; ret; L1: ret"},
      // A count of 32 leaves the flags alone.
      {"test after a shift by 32", "shll $32,%eax; testl %eax,%eax; jne L1; ret; L1: ret",
       "shll $32,%eax; testl %eax,%eax; jne L1; ret; L1: ret"},
      {"test of all ones", "movl %ecx,%eax; testl $-1,%eax; jne L1; ret; L1: ret",
       "movl %ecx,%eax; testl %eax,%eax; jne L1; ret; L1: ret"},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(optimised(c.in), c.out) << c.name;
    list.free_all_items();
  }
}

TEST_F(X86PeepholeDriver, KeptRegisterIsReleasedBeforeItsNextLife) {
  // The copy of ecx into eax is folded into the load; eax's release, which
  // stood before the copy, must come before the allocation of al that
  // begins eax's next life, or eax counts as free when G2 is loaded into
  // it and the load goes.
  const char* text =
      "alloc %edx; alloc %ecx; movl -8(%ebp),%ecx; alloc %eax; dealloc %eax; movl %ecx,%eax; dealloc %ecx; "
      "alloc %al; movb -4(%ebp),%al; movl G2,%eax; alloc %ebx; movl %eax,%ebx; negl %ebx; alloc %ecx; "
      "movl $256,%ecx; subl %eax,%ecx; dealloc %eax; subl %ecx,%ebx; dealloc %ecx; movl %ebx,G3; ret";
  EXPECT_EQ(optimised(text),
            "movl -8(%ebp),%eax; movb -4(%ebp),%al; movl G2,%eax; movl %eax,%ebx; negl %ebx; movl $256,%ecx; "
            "subl %eax,%ecx; subl %ecx,%ebx; movl %ebx,G3; ret");
}

TEST_F(X86PeepholeDriver, RegisterReadWithoutNotesIsLive) {
  // eax gets its value without an allocation note; the addl still reads it,
  // so the load into eax is no dead copy.
  const char* text = "movl -8(%ebp),%eax; alloc %edx; movl %eax,%edx; sarl $31,%edx; addl %edx,%eax; dealloc %edx; "
                     "movl %eax,G3; ret";
  EXPECT_EQ(optimised(text), "movl -8(%ebp),%eax; movl %eax,%edx; sarl $31,%edx; addl %edx,%eax; movl %eax,G3; ret");
}

TEST_F(X86PeepholeDriver, CallThenReturnBecomesJumpOnlyWithoutStackArguments) {
  current_settings.optimizer_switches.include(cs_opt_level4);
  const ListCase cases[] = {
      {"no arguments", "movl %ecx,%eax; call f; ret", "movl %ecx,%eax; jmp f"},
      // f would return into its own argument.
      {"pushed argument", "pushl %eax; call f; ret", "pushl %eax; call f; ret"},
      {"stack reserved", "subl $8,%esp; movl %eax,(%esp); call f; ret", "subl $8,%esp; movl %eax,(%esp); call f; ret"},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(optimised(c.in), c.out) << c.name;
    list.free_all_items();
  }
  current_settings.optimizer_switches.exclude(cs_opt_level4);
  EXPECT_EQ(optimised("movl %ecx,%eax; call f; ret"), "movl %ecx,%eax; call f; ret");
}

}  // namespace
}  // namespace qxc

#endif
