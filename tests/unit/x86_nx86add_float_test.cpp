// The x86 binary operator node on floating-point and vector operands: x87
// arithmetic with a memory operand or on the stack in both operand orders,
// x87 and SSE comparisons and their conditions, AVX's x * 2.0, SSE3's sum
// of squares, MMX and packed SSE operators and when a fused multiply-add
// may be formed, as the text of the instructions written.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/paramgr.h"
#include "codegen/tgobj.h"
#include "cpu/x86/cgcpu.h"
#include "cpu/x86/cpupara.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/hlcgcpu.h"
#include "cpu/x86/nx86add.h"
#include "cpu/x86/rgx86.h"
#include "driver/globals.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "codegen_fixture.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;

// Where a test operand is when its code has been generated.
enum class nx86float_place : std::uint8_t { memory, stack, vector, mmx_memory, mmx };

// An operand: a variable at a frame offset, that value loaded onto the x87
// stack (its fld is written), or a value in a fixed vector or MMX register.
class nx86float_value_node : public tcgnothingnode {
  QXC_NODE_CLASS(nx86float_value_node, tcgnothingnode)

  nx86float_value_node(nx86float_place where, tdef* def, std::int32_t offset, TRegister r)
      : where(where), offset(offset), value_register(r) {
    // Set in the constructor because generate_code derives the operand size from resultdef for
    // every placement but the two MMX ones.
    resultdef = def;
  }
  explicit nx86float_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // Describes where the operand is and leaves its use to the parent operator. Only the stack
  // placement writes an instruction, so any other load in an expected text comes from the operator
  // under test.
  void generate_code() override {
    // The MMX operands have array types, so their size is given directly as the 64 bits of an MMX
    // register instead of being derived from the type.
    const TCgSize size = where == nx86float_place::mmx || where == nx86float_place::mmx_memory ? OS_64 : tcgsize_of_type(resultdef);
    treference ref = x86_reference(NR_EBP, 0, 0, offset);
    // The reference carries the alignment that the operator sees. The offset itself is not
    // consulted, so a test can present the same offset as aligned or unaligned.
    ref.alignment = static_cast<std::uint8_t>(alignment);
    switch (where) {
      case nx86float_place::memory:
      case nx86float_place::mmx_memory:
        clear_reference_location(location, LOC_REFERENCE, size, ref.alignment, tvolatilityset());
        location.reference = ref;
        break;
      // The fld is written while the operand is generated, so the order of the loads in a text is
      // the order in which the operator generated its children. Both operands report NR_ST, even
      // though a second load pushes the first value down to st(1); the operator must keep track of
      // which one is on top.
      case nx86float_place::stack:
        static_cast<tcgx86*>(current_cg)->emit_float_load(current_asmdata->current_list, size, ref);
        clear_location(location, LOC_FPUREGISTER, size);
        location.register_ = NR_ST;
        break;
      // Nothing is written to give the register a value: the tests read the instructions and do
      // not run them.
      case nx86float_place::vector:
        clear_location(location, LOC_MMREGISTER, size);
        location.register_ = value_register;
        break;
      case nx86float_place::mmx:
        clear_location(location, LOC_MMXREGISTER, size);
        location.register_ = value_register;
        break;
    }
  }

  nx86float_place where = nx86float_place::memory;
  std::int32_t offset = 0;
  // Used by the vector and mmx placements only; the others are found through the offset and leave
  // this 0.
  TRegister value_register = 0;
  // In bytes. The default is below the 16 that a packed SSE memory operand needs, so a test that
  // wants such an operand used directly must raise it.
  int alignment = 4;
};

// A real constant in read-only data at the symbol "C".
class nx86float_constant_node : public trealconstnode {
  QXC_NODE_CLASS(nx86float_constant_node, trealconstnode)

  nx86float_constant_node(bestreal value, tdef* def) : trealconstnode(value, def) { resultdef = def; }
  explicit nx86float_constant_node(tnode_empty_tag e) : trealconstnode(e) {}

  // Refers to the symbol without writing any data for it, so the value of the constant never shows
  // in a text.
  void generate_code() override {
    clear_reference_location(location, LOC_CREFERENCE, tcgsize_of_type(resultdef), 8, tvolatilityset());
    location.reference = x86_reference(0);
    // Every constant gets this one name. The operand C in an expected text therefore proves that a
    // constant was read from memory, but not which one; 2.0 and 3.0 look alike there.
    location.reference.symbol = current_asmdata->enter_plain_symbol_definition("C", AB_LOCAL, AT_DATA, nullptr);
  }
};

// Makes the fixed register that is printed as %mm followed by n, so nx86float_mm(1) is %mm1 in the
// expected texts.
constexpr TRegister nx86float_mm(int n) { return x86_register(x86_mmx_type, 0, static_cast<std::uint16_t>(n)); }

// Installs a complete 32-bit code generation environment in the globals for each test: settings,
// procedure, code generator, temporaries, parameter manager and node class. Operators are built by
// node_of and turned into text by generated. The fixture owns the types through owned_ and the
// operator nodes through nodes_, and the nodes must go first because they point to the types.
class X86FloatAddNode : public qxc_test::X86WriterFixture {
 protected:
  void SetUp() override {
    X86WriterFixture::SetUp();
    // The earlier globals are all read before the first one is replaced, and the settings are
    // copied as a whole, so a test may change any switch, processor or FPU type without restoring
    // it itself.
    saved_settings_ = current_settings;
    saved_procinfo_ = current_procinfo;
    saved_cg_ = current_cg;
    saved_hlcg_ = current_hlcg;
    saved_tg_ = current_tg;
    saved_manager_ = paramanager;
    saved_add_ = addnode_class;
    saved_single_ = s32real_type;
    saved_double_ = s64real_type;
    // The expected texts address the symbol C directly, without position-independent addressing.
    current_settings.module_switches.exclude(cs_create_pic);
    // The starting point is x87 arithmetic on a processor that has fcomip. Tests for SSE, AVX or
    // an older processor change these two settings before generating code.
    current_settings.cpu_type = cpu_Pentium2;
    current_settings.fpu_type = fpu_x87;
    routine = create<tcpuprocinfo>(nullptr);
    // The memory operands are built relative to ebp, so the procedure's frame pointer is the same
    // register.
    routine->frame_pointer = NR_EBP;
    current_procinfo = routine;
    cg = create<tcg386>();
    current_cg = cg;
    cg->set_up_register_allocators();
    tg_ = create<ttgobj>();
    current_tg = tg_;
    manager_ = create<tcpuparamanager>();
    paramanager = manager_;
    hlcg_ = create<thlcgcpu>();
    current_hlcg = hlcg_;
    single = keep(create<tfloatdef>(s32real, false));
    double_ = keep(create<tfloatdef>(s64real, false));
    extended = keep(create<tfloatdef>(s80real, false));
    boolean = ordinal(pasbool1, 0, 1);
    // The global real types point to the fixture's own definitions during a test. TearDown must
    // put the old pointers back before it frees owned_, or they would be left dangling.
    s32real_type = static_cast<tfloatdef*>(single);
    s64real_type = static_cast<tfloatdef*>(double_);
    ncgbas_initialisation();
    // Must come after addnode_class was saved, since node_of creates its nodes through that
    // variable and casts them to tx86addnode.
    register_nx86add_classes();
    reset_pass_2_state();
    saved_list_ = current_asmdata->current_list;
    // Generated code goes to whatever current_list names. Redirecting it to the fixture's list is
    // what lets generated read exactly the instructions of the node.
    current_asmdata->current_list = &list;
  }
  // Takes things down roughly in reverse: nodes and instructions first, then the types they refer
  // to, then the managers and the code generator. Each global is put back before the object it
  // pointed to is freed.
  void TearDown() override {
    // Only operators are recorded in nodes_. An operand must therefore be handed to node_of and
    // not be deleted by the test.
    for (tnode* node : nodes_) delete node;
    list.free_all_items();
    current_asmdata->current_list = saved_list_;
    reset_pass_2_state();
    addnode_class = saved_add_;
    s32real_type = saved_single_;
    s64real_type = saved_double_;
    for (TObject* o : owned_) free_object(o);
    current_hlcg = saved_hlcg_;
    free_object(hlcg_);
    paramanager = saved_manager_;
    free_object(manager_);
    current_tg = saved_tg_;
    free_object(tg_);
    // The allocators belong to the code generator's working state and have to be torn down while
    // it still exists.
    cg->tear_down_register_allocators();
    current_cg = saved_cg_;
    free_object(cg);
    current_procinfo = saved_procinfo_;
    free_object(routine);
    current_settings = saved_settings_;
    X86WriterFixture::TearDown();
  }

  // Hands an object to the fixture, which frees it after the nodes are gone, and returns it with
  // its own type so that creation and use fit in one expression.
  template <class T>
  T* keep(T* object) {
    owned_.push_back(object);
    return object;
  }

  // The caller receives a bare node that nothing owns yet; passing it to node_of as an operand is
  // what ties it to a recorded operator.
  static tnode* value(nx86float_place where, tdef* def, std::int32_t offset, TRegister r = 0) {
    return new nx86float_value_node(where, def, offset, r);
  }
  tnode* in_memory(tdef* def, std::int32_t offset) { return value(nx86float_place::memory, def, offset); }
  tnode* on_stack(tdef* def, std::int32_t offset) { return value(nx86float_place::stack, def, offset); }
  tnode* in_vector(tdef* def, int n) { return value(nx86float_place::vector, def, 0, qxc_test::x86_xmm(n)); }
  tnode* constant(tdef* def, double v) { return new nx86float_constant_node(static_cast<bestreal>(v), def); }
  // The bounds run from 0 to high inclusive, so array_of(3, single) has four elements of 4 bytes,
  // which fill a 16-byte vector register, and array_of(7, ...) of bytes has eight, which fill an
  // MMX register.
  tdef* array_of(asizeint high, tdef* element) {
    auto* array = keep(create<tarraydef>(0, high, ptr_sint_type));
    array->assign_element_def(element);
    return array;
  }
  tdef* ordinal(tordtype kind, std::int64_t low, std::int64_t high) {
    return keep(create<torddef>(kind, constexprint_from_int64(low), constexprint_from_int64(high), false));
  }
  // A square has the type of its argument, which is set by hand here as for the other nodes. Two
  // of these under an addition or subtraction form the pattern that SSE3 can compute in one
  // register.
  tnode* sqr(tnode* argument) {
    auto* node = new tinlinenode(in_sqr_real, false, argument);
    node->resultdef = argument->resultdef;
    return node;
  }

  // The node of the operator, its children swapped first when asked (the
  // source order is then right op left).
  tx86addnode* node_of(tnodetype t, tnode* l, tnode* r, tdef* def, bool swapped = false) {
    auto* node = static_cast<tx86addnode*>(addnode_class->create_binary_operator(t, l, r));
    // Given separately from the operands' types because a comparison of doubles has a boolean
    // result.
    node->resultdef = def;
    if (swapped) node->swap_operands();
    nodes_.push_back(node);
    return node;
  }
  // The text of the node's code; the x87 stack depth is left in `depth`.
  std::string generated(tx86addnode* node) {
    // Fresh allocators: each case numbers its virtual registers from the first.
    cg->tear_down_register_allocators();
    // Setting the allocators up again also starts the x87 stack depth afresh, so depth describes
    // this node alone.
    cg->set_up_register_allocators();
    generate_node_code(node);
    // Read right after generation, because the next call replaces the allocators.
    depth = cg->fpu_allocator->stack_depth;
    return lines_of_list(list);
  }
  std::string generated(tnodetype t, tnode* l, tnode* r, tdef* def, bool swapped = false) {
    return generated(node_of(t, l, r, def, swapped));
  }

  tcg386* cg = nullptr;
  tcpuprocinfo* routine = nullptr;
  TAsmList list;
  tdef* single = nullptr;
  tdef* double_ = nullptr;
  tdef* extended = nullptr;
  tdef* boolean = nullptr;
  // Values left on the x87 stack by the last generated node: 1 when the result is in st(0), 0
  // after a comparison or when the operands were moved to vector registers. Any other number would
  // mean a missing or surplus pop.
  int depth = 0;

 private:
  tsettings saved_settings_;
  tprocinfo* saved_procinfo_ = nullptr;
  tcg* saved_cg_ = nullptr;
  thlcgobj* saved_hlcg_ = nullptr;
  ttgobj* saved_tg_ = nullptr;
  ttgobj* tg_ = nullptr;
  tparamanager* saved_manager_ = nullptr;
  tparamanager* manager_ = nullptr;
  thlcgcpu* hlcg_ = nullptr;
  const taddnode_class* saved_add_ = nullptr;
  tfloatdef* saved_single_ = nullptr;
  tfloatdef* saved_double_ = nullptr;
  TAsmList* saved_list_ = nullptr;
  std::vector<TObject*> owned_;
  std::vector<tnode*> nodes_;
};

// a - b and a / b on the x87 stack with a at -8 and b at -16: whichever
// operand stays in memory or is st(0), the result is a op b.
TEST_F(X86FloatAddNode, X87ArithmeticKeepsTheSourceOrderInEveryPlacement) {
  struct tcase {
    const char* what;
    tnodetype type;
    nx86float_place a;
    nx86float_place b;
    bool swapped;  // children b, a
    const char* text;
  };
  // In AT&T syntax fsubrl m leaves m - st(0) and fsubl m leaves st(0) - m. The popping forms read
  // the other way round from their Intel names: fsubrp leaves st(1) - st(0), fsubp leaves st(0) -
  // st(1). With a = 5 and b = 3 loaded in that order, b is on top and fsubrp gives 5 - 3 = 2;
  // loaded as b, a, fsubp gives the same 2. The division forms follow the same pattern.
  const tcase cases[] = {
      {"a - b in memory", subn, nx86float_place::memory, nx86float_place::memory, false, "\tfldl\t-16(%ebp)\n\tfsubrl\t-8(%ebp)\n"},
      {"a - b in memory, swapped", subn, nx86float_place::memory, nx86float_place::memory, true, "\tfldl\t-8(%ebp)\n\tfsubl\t-16(%ebp)\n"},
      {"a - b on the stack", subn, nx86float_place::stack, nx86float_place::stack, false,
       "\tfldl\t-8(%ebp)\n\tfldl\t-16(%ebp)\n\tfsubrp\t%st,%st(1)\n"},
      {"a - b on the stack, swapped", subn, nx86float_place::stack, nx86float_place::stack, true,
       "\tfldl\t-16(%ebp)\n\tfldl\t-8(%ebp)\n\tfsubp\t%st,%st(1)\n"},
      {"a on the stack - b in memory", subn, nx86float_place::stack, nx86float_place::memory, false,
       "\tfldl\t-8(%ebp)\n\tfsubl\t-16(%ebp)\n"},
      {"a on the stack - b in memory, swapped", subn, nx86float_place::stack, nx86float_place::memory, true,
       "\tfldl\t-8(%ebp)\n\tfsubl\t-16(%ebp)\n"},
      {"a in memory - b on the stack", subn, nx86float_place::memory, nx86float_place::stack, false,
       "\tfldl\t-16(%ebp)\n\tfsubrl\t-8(%ebp)\n"},
      {"a / b in memory", slashn, nx86float_place::memory, nx86float_place::memory, false, "\tfldl\t-16(%ebp)\n\tfdivrl\t-8(%ebp)\n"},
      {"a / b in memory, swapped", slashn, nx86float_place::memory, nx86float_place::memory, true,
       "\tfldl\t-8(%ebp)\n\tfdivl\t-16(%ebp)\n"},
      {"a / b on the stack", slashn, nx86float_place::stack, nx86float_place::stack, false,
       "\tfldl\t-8(%ebp)\n\tfldl\t-16(%ebp)\n\tfdivrp\t%st,%st(1)\n"},
      {"a / b on the stack, swapped", slashn, nx86float_place::stack, nx86float_place::stack, true,
       "\tfldl\t-16(%ebp)\n\tfldl\t-8(%ebp)\n\tfdivp\t%st,%st(1)\n"},
      {"a on the stack / b in memory", slashn, nx86float_place::stack, nx86float_place::memory, false,
       "\tfldl\t-8(%ebp)\n\tfdivl\t-16(%ebp)\n"},
      {"a + b in memory", addn, nx86float_place::memory, nx86float_place::memory, false, "\tfldl\t-16(%ebp)\n\tfaddl\t-8(%ebp)\n"},
      {"a * b on the stack", muln, nx86float_place::stack, nx86float_place::stack, false,
       "\tfldl\t-8(%ebp)\n\tfldl\t-16(%ebp)\n\tfmulp\t%st,%st(1)\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The names a and b stay in source order and keep their offsets; only node_of exchanges the
    // children. Each row can thus be checked against a op b whatever its swapped flag says.
    tnode* a = value(c.a, double_, -8);
    tnode* b = value(c.b, double_, -16);
    tx86addnode* node = node_of(c.type, a, b, double_, c.swapped);
    EXPECT_EQ(generated(node), c.text);
    // However many operands were loaded, only the result may remain.
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(node->location.kind, LOC_FPUREGISTER);
    EXPECT_EQ(node->location.register_, NR_ST);
  }
}

// x87 arithmetic has no 80-bit memory operand, so both values are loaded with fldt and the popping
// form is used. With both in memory b is loaded first and a ends on top, hence fsubp, which leaves
// st(0) - st(1) = a - b.
TEST_F(X86FloatAddNode, X87ExtendedOperandsAreLoadedNotUsedFromMemory) {
  EXPECT_EQ(generated(subn, in_memory(extended, -12), in_memory(extended, -24), extended),
            "\tfldt\t-24(%ebp)\n\tfldt\t-12(%ebp)\n\tfsubp\t%st,%st(1)\n");
  // Here a is already on the stack when b is loaded, so b is on top and the reversed mnemonic is
  // needed to leave st(1) - st(0) = a - b.
  EXPECT_EQ(generated(subn, on_stack(extended, -12), in_memory(extended, -24), extended),
            "\tfldt\t-12(%ebp)\n\tfldt\t-24(%ebp)\n\tfsubrp\t%st,%st(1)\n");
  EXPECT_EQ(depth, 1);
}

// The comparison of a with b by processor, and the condition that tells
// a < b: st(0) holds b when a was loaded first.
TEST_F(X86FloatAddNode, X87ComparisonsByProcessorAndTheirConditions) {
  struct tcase {
    const char* what;
    tcputype cpu;
    nx86float_place a;
    nx86float_place b;
    bool swapped;
    const char* text;
    TResFlags less;
  };
  // fcomip compares st(0) with st(1) and sets carry when st(0) is less. With a on top, a < b is
  // "below"; with b on top, the same relation reads b > a and is "above". For a = 1 and b = 2 on
  // top, 2 is above 1, so F_FA holds. fcomip pops one value and fstp drops the other. The Pentium
  // lacks fcomip, so fcompp pops both and fnstsw with sahf moves the status into the same flags.
  const tcase cases[] = {
      {"Pentium, a and b in memory", cpu_Pentium, nx86float_place::memory, nx86float_place::memory, false,
       "\tfldl\t-16(%ebp)\n\tfldl\t-8(%ebp)\n\tfcompp\n\tfnstsw\t%ax\n\tsahf\n", F_FB},
      {"Pentium II, a and b in memory", cpu_Pentium2, nx86float_place::memory, nx86float_place::memory, false,
       "\tfldl\t-16(%ebp)\n\tfldl\t-8(%ebp)\n\tfcomip\t%st(1),%st(0)\n\tfstp\t%st(0)\n", F_FB},
      {"Pentium II, a and b on the stack", cpu_Pentium2, nx86float_place::stack, nx86float_place::stack, false,
       "\tfldl\t-8(%ebp)\n\tfldl\t-16(%ebp)\n\tfcomip\t%st(1),%st(0)\n\tfstp\t%st(0)\n", F_FA},
      {"Pentium II, a and b on the stack, swapped", cpu_Pentium2, nx86float_place::stack, nx86float_place::stack, true,
       "\tfldl\t-16(%ebp)\n\tfldl\t-8(%ebp)\n\tfcomip\t%st(1),%st(0)\n\tfstp\t%st(0)\n", F_FB},
      {"Pentium II, a on the stack", cpu_Pentium2, nx86float_place::stack, nx86float_place::memory, false,
       "\tfldl\t-8(%ebp)\n\tfldl\t-16(%ebp)\n\tfcomip\t%st(1),%st(0)\n\tfstp\t%st(0)\n", F_FA},
      {"Pentium II, b on the stack", cpu_Pentium2, nx86float_place::memory, nx86float_place::stack, false,
       "\tfldl\t-16(%ebp)\n\tfldl\t-8(%ebp)\n\tfcomip\t%st(1),%st(0)\n\tfstp\t%st(0)\n", F_FB},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    current_settings.cpu_type = c.cpu;
    tnode* a = value(c.a, double_, -8);
    tnode* b = value(c.b, double_, -16);
    tx86addnode* node = node_of(ltn, a, b, boolean, c.swapped);
    EXPECT_EQ(generated(node), c.text);
    // A comparison leaves its answer in the flags, so both operands must be gone from the stack.
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(node->location.kind, LOC_FLAGS);
    EXPECT_EQ(node->location.resflags, c.less);
  }
}

// Asks the node for its condition without generating code. An exchange mirrors an ordering, a < b
// becoming b > a, but leaves equality and inequality as they are.
TEST_F(X86FloatAddNode, FloatConditionsFollowTheOperandOrder) {
  struct tcase {
    tnodetype type;
    // The condition expected while nf_swapped is clear; the next field is the one expected while
    // it is set.
    TResFlags clear;
    TResFlags set;
  };
  const tcase cases[] = {{equaln, F_FE, F_FE}, {unequaln, F_FNE, F_FNE}, {ltn, F_FB, F_FA},
                         {lten, F_FBE, F_FAE}, {gtn, F_FA, F_FB},        {gten, F_FAE, F_FBE}};
  for (const tcase& c : cases) {
    tx86addnode* node = node_of(c.type, in_memory(double_, -8), in_memory(double_, -16), boolean);
    EXPECT_EQ(node->float_result_flags(), c.clear);
    // Only the flag changes here, not the children, which shows that the condition depends on the
    // flag and the node type alone.
    toggle_node_flag(node, nf_swapped);
    EXPECT_EQ(node->float_result_flags(), c.set);
  }
  // An addition has no condition. The two error numbers differ by the state of nf_swapped, so both
  // branches are seen to reject it.
  tx86addnode* sum = node_of(addn, in_memory(double_, -8), in_memory(double_, -16), double_);
  EXPECT_EQ(internal_error_of([&] { sum->float_result_flags(); }), 2014031403);
  toggle_node_flag(sum, nf_swapped);
  EXPECT_EQ(internal_error_of([&] { sum->float_result_flags(); }), 2014031402);
}

TEST_F(X86FloatAddNode, SseComparisonsPutTheRegisterOperandLast) {
  struct tcase {
    const char* what;
    tfputype fpu;
    tcputype cpu;
    tnode* a;
    tnode* b;
    const char* text;
    TResFlags less;
  };
  // comiss and comisd compare their last operand, which must be a register, with the first, which
  // may be memory. With b in %xmm1 the processor compares b with a, so a < b is "above"; with a in
  // %xmm1 it is "below". When both are in registers b is the last operand, which again gives F_FA.
  const tcase cases[] = {
      {"a in memory, b in a register", fpu_sse, cpu_Pentium3, in_memory(single, -8), in_vector(single, 1),
       "\tcomiss\t-8(%ebp),%xmm1\n", F_FA},
      {"a in a register, b in memory", fpu_sse, cpu_Pentium3, in_vector(single, 1), in_memory(single, -8),
       "\tcomiss\t-8(%ebp),%xmm1\n", F_FB},
      {"both in registers", fpu_sse2, cpu_Pentium4, in_vector(double_, 1), in_vector(double_, 2),
       "\tcomisd\t%xmm1,%xmm2\n", F_FA},
      {"with AVX", fpu_avx, cpu_core_avx, in_memory(double_, -8), in_vector(double_, 2),
       "\tvcomisd\t-8(%ebp),%xmm2\n", F_FA},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    current_settings.fpu_type = c.fpu;
    current_settings.cpu_type = c.cpu;
    tx86addnode* node = node_of(ltn, c.a, c.b, boolean);
    EXPECT_EQ(generated(node), c.text);
    EXPECT_EQ(node->location.kind, LOC_FLAGS);
    EXPECT_EQ(node->location.resflags, c.less);
  }
}

// Both operands on the x87 stack (conversions by fild leave them there):
// b, on top, is stored first, so that each temporary holds its own value.
TEST_F(X86FloatAddNode, SseComparisonStoresStackOperandsTopFirst) {
  current_settings.fpu_type = fpu_sse2;
  current_settings.cpu_type = cpu_Pentium4;
  tx86addnode* node = node_of(ltn, on_stack(double_, -8), on_stack(double_, -16), boolean);
  const std::string text = generated(node);
  // fld a, fld b, then b's store to its temporary, then a's.
  const std::size_t b_store = text.find("fstpl\t");
  ASSERT_NE(b_store, std::string::npos) << text;
  // The search resumes one character after the first match, so it finds the second store and not
  // the same one again.
  const std::size_t a_store = text.find("fstpl\t", b_store + 1);
  ASSERT_NE(a_store, std::string::npos) << text;
  // The 6 is the length of "fstpl" and its tab; what follows up to the end of the line is the
  // temporary's address. Comparing these addresses avoids fixing the frame offsets in the test.
  const std::string b_temp = text.substr(b_store + 6, text.find('\n', b_store) - b_store - 6);
  const std::string a_temp = text.substr(a_store + 6, text.find('\n', a_store) - a_store - 6);
  // comisd b, a  compares a with b.
  EXPECT_NE(text.find("comisd\t" + b_temp + ","), std::string::npos) << text;
  // a is reloaded into a register and b is used from memory, so the comparison is a with b and a <
  // b is "below".
  EXPECT_NE(text.find("movsd\t" + a_temp + ","), std::string::npos) << text;
  EXPECT_EQ(node->location.resflags, F_FB);
  EXPECT_EQ(depth, 0);
}

TEST_F(X86FloatAddNode, SseAndAvxSubtractionInBothOperandOrders) {
  struct tcase {
    const char* what;
    tfputype fpu;
    tcputype cpu;
    bool swapped;
    const char* text;
  };
  // The swapped rows expect the same text as the plain ones: the minuend a must be in the register
  // in both orders. subsd overwrites that register, while vsubsd has three operands, subtracts its
  // first from its second and writes the difference to a new register.
  const tcase cases[] = {
      {"SSE", fpu_sse2, cpu_Pentium4, false, "\tmovsd\t-8(%ebp),%mreg8md\n\tsubsd\t-16(%ebp),%mreg8md\n"},
      {"SSE, swapped", fpu_sse2, cpu_Pentium4, true, "\tmovsd\t-8(%ebp),%mreg8md\n\tsubsd\t-16(%ebp),%mreg8md\n"},
      {"AVX", fpu_avx, cpu_core_avx, false,
       "\tvmovsd\t-8(%ebp),%mreg8md\n\tvsubsd\t-16(%ebp),%mreg8md,%mreg9md\n"},
      {"AVX, swapped", fpu_avx, cpu_core_avx, true,
       "\tvmovsd\t-8(%ebp),%mreg8md\n\tvsubsd\t-16(%ebp),%mreg8md,%mreg9md\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    current_settings.fpu_type = c.fpu;
    current_settings.cpu_type = c.cpu;
    tnode* a = in_memory(double_, -8);
    tnode* b = in_memory(double_, -16);
    tx86addnode* node = node_of(subn, a, b, double_, c.swapped);
    EXPECT_EQ(generated(node), c.text);
    EXPECT_EQ(node->location.kind, LOC_MMREGISTER);
  }
}

// Both operands of an SSE operation on the x87 stack: a is brought to the
// top and stored first.
TEST_F(X86FloatAddNode, SseOperandsOnTheX87StackAreStoredInSourceOrder) {
  current_settings.fpu_type = fpu_sse2;
  current_settings.cpu_type = cpu_Pentium4;
  // a is loaded first and so lies under b; the fxch is what lets a be stored before b.
  const std::string text = generated(subn, on_stack(double_, -8), on_stack(double_, -16), double_);
  const std::size_t exchange = text.find("\tfxch\n");
  ASSERT_NE(exchange, std::string::npos) << text;
  // Searching from the exchange onwards ties the first store to a, which is on top only after the
  // fxch.
  const std::size_t a_store = text.find("fstpl\t", exchange);
  const std::size_t b_store = text.find("fstpl\t", a_store + 1);
  ASSERT_NE(b_store, std::string::npos) << text;
  const std::string a_temp = text.substr(a_store + 6, text.find('\n', a_store) - a_store - 6);
  const std::string b_temp = text.substr(b_store + 6, text.find('\n', b_store) - b_store - 6);
  EXPECT_NE(text.find("movsd\t" + a_temp + ","), std::string::npos) << text;
  EXPECT_NE(text.find("subsd\t" + b_temp + ","), std::string::npos) << text;
  EXPECT_EQ(depth, 0);
}

TEST_F(X86FloatAddNode, AvxDoublingIsOneAdditionOfTheValueToItself) {
  struct tcase {
    const char* what;
    tfputype fpu;
    tcputype cpu;
    bool constant_left;
    const char* text;
  };
  // x + x equals x * 2.0 exactly, so the constant need not be read: C is absent from both AVX
  // rows, whichever side it was on. Without AVX the ordinary multiplication by C remains.
  const tcase cases[] = {
      {"x * 2.0", fpu_avx, cpu_core_avx, false, "\tvmovsd\t-8(%ebp),%mreg9md\n\tvaddsd\t%mreg9md,%mreg9md,%mreg8md\n"},
      {"2.0 * x", fpu_avx, cpu_core_avx, true, "\tvmovsd\t-8(%ebp),%mreg9md\n\tvaddsd\t%mreg9md,%mreg9md,%mreg8md\n"},
      {"x * 2.0 without AVX", fpu_sse2, cpu_Pentium4, false, "\tmovsd\t-8(%ebp),%mreg8md\n\tmulsd\tC,%mreg8md\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    current_settings.fpu_type = c.fpu;
    current_settings.cpu_type = c.cpu;
    // Both operands are made anew for each case, since each operator gets its own children.
    tnode* x = in_memory(double_, -8);
    tnode* two = constant(double_, 2.0);
    EXPECT_EQ(generated(muln, c.constant_left ? two : x, c.constant_left ? x : two, double_), c.text);
  }
  current_settings.fpu_type = fpu_avx;
  current_settings.cpu_type = cpu_core_avx;
  // Any other factor takes the normal path: x is loaded and multiplied by C into a second
  // register.
  EXPECT_EQ(generated(muln, in_memory(double_, -8), constant(double_, 3.0), double_),
            "\tvmovsd\t-8(%ebp),%mreg8md\n\tvmulsd\tC,%mreg8md,%mreg9md\n")
      << "only 2.0 is doubled";
}

TEST_F(X86FloatAddNode, Sse3SumsAndDifferencesOfSquaresShareOneRegister) {
  struct tcase {
    const char* what;
    tnodetype type;
    bool doubles;
    const char* text;
  };
  // shufpd packs the two values as (a, b), mulpd squares both at once, and the horizontal
  // instruction combines the halves. For a = 3 and b = 2 that is (9, 4), then 13 for haddpd or 5
  // for hsubpd, which subtracts the high half from the low. For singles, unpcklps makes (a, b, 0,
  // 0) and shufpd repeats the low half as (a, b, a, b) before squaring and adding neighbours.
  const tcase cases[] = {
      {"doubles, sum", addn, true,
       "\tmovsd\t-8(%ebp),%mreg8md\n\tmovsd\t-16(%ebp),%mreg9md\n\tshufpd\t$0,%mreg9md,%mreg8md\n"
       "\tmulpd\t%mreg8md,%mreg8md\n\thaddpd\t%mreg8md,%mreg8md\n"},
      {"doubles, difference", subn, true,
       "\tmovsd\t-8(%ebp),%mreg8md\n\tmovsd\t-16(%ebp),%mreg9md\n\tshufpd\t$0,%mreg9md,%mreg8md\n"
       "\tmulpd\t%mreg8md,%mreg8md\n\thsubpd\t%mreg8md,%mreg8md\n"},
      {"singles, sum", addn, false,
       "\tmovss\t-8(%ebp),%mreg8ms\n\tmovss\t-16(%ebp),%mreg9ms\n\tunpcklps\t%mreg9ms,%mreg8ms\n"
       "\tshufpd\t$0,%mreg8ms,%mreg8ms\n\tmulps\t%mreg8ms,%mreg8ms\n\thaddps\t%mreg8ms,%mreg8ms\n"},
  };
  // haddpd, hsubpd and haddps were introduced with SSE3, so the FPU type must be at least that for
  // this form.
  current_settings.fpu_type = fpu_sse3;
  current_settings.cpu_type = cpu_Pentium4;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tdef* def = c.doubles ? double_ : single;
    EXPECT_EQ(generated(c.type, sqr(in_memory(def, -8)), sqr(in_memory(def, -16)), def), c.text);
  }
}

TEST_F(X86FloatAddNode, MmxOperatorsByElementKind) {
  // Each of the three arrays fills 64 bits: four words, eight bytes or two longs. The element type
  // picks the suffix of the instruction, as in psubw or paddb.
  tdef* words = array_of(3, ordinal(s16bit, -32768, 32767));
  tdef* bytes = array_of(7, ordinal(u8bit, 0, 255));
  tdef* longs = array_of(1, ordinal(s32bit, INT32_MIN, INT32_MAX));
  const TRegister mm1 = nx86float_mm(1);
  const TRegister mm2 = nx86float_mm(2);
  // b - a for b in memory, its children swapped (a, b): the difference is
  // made in a fresh register.
  EXPECT_EQ(generated(subn, value(nx86float_place::mmx_memory, words, -16), value(nx86float_place::mmx, words, 0, mm1), words, true),
            "\tmovq\t-16(%ebp),%xreg8\n\tpsubw\t%mm1,%xreg8\n");
  // The minuend is already in a register, so the memory operand can be the source and %mm1 itself
  // receives the difference.
  EXPECT_EQ(generated(subn, value(nx86float_place::mmx, words, 0, mm1), value(nx86float_place::mmx_memory, words, -16), words),
            "\tpsubw\t-16(%ebp),%mm1\n");
  EXPECT_EQ(generated(subn, value(nx86float_place::mmx, words, 0, mm1), value(nx86float_place::mmx, words, 0, mm2), words, true),
            "\tpsubw\t%mm2,%mm1\n")
      << "mm1 - mm2 whichever child is the left";
  EXPECT_EQ(generated(muln, value(nx86float_place::mmx, words, 0, mm1), value(nx86float_place::mmx, words, 0, mm2), words),
            "\tpmullw\t%mm2,%mm1\n");
  EXPECT_EQ(generated(addn, value(nx86float_place::mmx, bytes, 0, mm1), value(nx86float_place::mmx, bytes, 0, mm2), bytes),
            "\tpaddb\t%mm2,%mm1\n");
  // An exclusive or works on bits, so the instruction has no element suffix.
  EXPECT_EQ(generated(xorn, value(nx86float_place::mmx, longs, 0, mm1), value(nx86float_place::mmx, longs, 0, mm2), longs),
            "\tpxor\t%mm2,%mm1\n");
  // Signed words now add with paddsw, which clamps to the range -32768 to 32767 instead of
  // wrapping. The switch stays on for the rest of this test.
  current_settings.local_switches.include(cs_mmx_saturation);
  EXPECT_EQ(generated(addn, value(nx86float_place::mmx, words, 0, mm1), value(nx86float_place::mmx, words, 0, mm2), words),
            "\tpaddsw\t%mm2,%mm1\n");
  EXPECT_EQ(internal_error_of([&] {
              generated(addn, value(nx86float_place::mmx, longs, 0, mm1), value(nx86float_place::mmx, longs, 0, mm2), longs);
            }),
            201408201)
      << "no saturating addition of 32-bit elements";
  // The error leaves generated before the list is turned into text, so anything already written is
  // dropped here to keep it out of what follows.
  list.free_all_items();
  // MMX multiplies 16-bit elements only, so a product of 32-bit elements has no instruction
  // either.
  EXPECT_EQ(internal_error_of([&] {
              generated(muln, value(nx86float_place::mmx, longs, 0, mm1), value(nx86float_place::mmx, longs, 0, mm2), longs);
            }),
            201408201);
  list.free_all_items();
}

TEST_F(X86FloatAddNode, PackedAdditionsOfFourSinglesAndTwoDoubles) {
  // Arrays of floating-point elements are operands of packed instructions only with vector support
  // switched on.
  current_settings.global_switches.include(cs_support_vectors);
  current_settings.fpu_type = fpu_sse2;
  current_settings.cpu_type = cpu_Pentium4;
  tdef* singles = array_of(3, single);
  tdef* doubles = array_of(1, double_);
  // Makes a memory operand that addps and addpd can use directly, since these SSE instructions
  // require 16-byte alignment of memory. The cast holds because value creates nodes of this one
  // class.
  auto aligned = [this](tdef* def, std::int32_t offset) {
    auto* node = static_cast<nx86float_value_node*>(value(nx86float_place::memory, def, offset));
    node->alignment = 16;
    return node;
  };
  struct tcase {
    const char* what;
    tdef* def;
    tnode* a;
    tnode* b;
    const char* text;
  };
  // Addition is commutative, so the operand that is already in a register becomes the destination
  // on either side. The last two rows use the same offset -48 and differ in the recorded
  // alignment: at 16 the memory is an operand of addpd, at the default 4 it is first loaded with
  // movupd, which accepts any address.
  const tcase cases[] = {
      {"singles, b in a register", singles, aligned(singles, -32), in_vector(singles, 1),
       "\taddps\t-32(%ebp),%xmm1\n"},
      {"singles, a in a register", singles, in_vector(singles, 1), aligned(singles, -32),
       "\taddps\t-32(%ebp),%xmm1\n"},
      {"doubles, both in memory", doubles, aligned(doubles, -32), aligned(doubles, -48),
       "\tmovapd\t-32(%ebp),%mreg8mx\n\taddpd\t-48(%ebp),%mreg8mx\n"},
      {"doubles, b in memory not 16-aligned", doubles, in_vector(doubles, 1), in_memory(doubles, -48),
       "\tmovupd\t-48(%ebp),%mreg8mx\n\taddpd\t%mreg8mx,%xmm1\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tx86addnode* node = node_of(addn, c.a, c.b, c.def);
    EXPECT_EQ(generated(node), c.text);
    EXPECT_EQ(node->location.kind, LOC_MMREGISTER);
  }
}

TEST_F(X86FloatAddNode, FusedMultiplyAddOnlyWithFmaAndVectorFloats) {
  // Two additions that differ in their result type. They are only asked whether a fused
  // multiply-add is possible; no code is generated for them.
  tx86addnode* doubled = node_of(addn, in_memory(double_, -8), in_memory(double_, -16), double_);
  tx86addnode* extend = node_of(addn, in_memory(extended, -8), in_memory(extended, -24), extended);
  current_settings.fpu_type = fpu_avx2;
  // The FPU type already allows it here, so the processor alone is what makes the answer false for
  // each type listed before cpu_core_avx2.
  for (int cpu = cpu_none; cpu < cpu_core_avx2; ++cpu) {
    current_settings.cpu_type = static_cast<tcputype>(cpu);
    EXPECT_FALSE(doubled->fused_multiply_add_available()) << cpu;
  }
  current_settings.cpu_type = cpu_core_avx2;
  EXPECT_TRUE(doubled->fused_multiply_add_available());
  EXPECT_FALSE(extend->fused_multiply_add_available()) << "an x87 result type";
  // The processor still has the instructions, but doubles are now computed on the x87 stack, where
  // a fused multiply-add on vector registers cannot be used.
  current_settings.fpu_type = fpu_x87;
  EXPECT_FALSE(doubled->fused_multiply_add_available()) << "doubles on the x87 stack";
}

}  // namespace
}  // namespace qxc

#endif
