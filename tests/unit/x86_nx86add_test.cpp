// Tests of the x86 binary operator node's shared helpers: the special forms
// of left := left op right (test against 0, inc and dec, shl and lea for
// products by constants, the complement of the right operand), the
// exchanges of the operands for commutative and reversed operations, the
// overflow checks, and the flags of the integer comparisons.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <functional>
#include <regex>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "cpu/x86/cgcpu.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/nx86add.h"
#include "driver/globals.h"
#include "nodes/nbas.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;

// An add node whose operands are bare nodes with the locations a test
// gives them, on a tcg386 with its allocators; the settings and the
// globals are restored afterwards.
class X86AddHelpers : public qxc_test::X86WriterFixture {
 protected:
  void SetUp() override {
    X86WriterFixture::SetUp();
    saved_settings_ = current_settings;
    saved_procinfo_ = current_procinfo;
    saved_cg_ = current_cg;
    current_settings.module_switches.exclude(cs_create_pic);
    current_settings.optimizer_switches.exclude(cs_opt_size);
    current_settings.local_switches.exclude(cs_check_overflow);
    current_settings.cpu_type = cpu_Pentium2;
    routine = create<tcpuprocinfo>(nullptr);
    routine->frame_pointer = NR_EBP;
    current_procinfo = routine;
    cg = create<tcg386>();
    current_cg = cg;
    cg->set_up_register_allocators();
  }
  void TearDown() override {
    delete node;
    cg->tear_down_register_allocators();
    free_object(cg);
    current_cg = saved_cg_;
    current_procinfo = saved_procinfo_;
    free_object(routine);
    current_settings = saved_settings_;
    X86WriterFixture::TearDown();
  }

  // A new node of the type with eax as the left operand and the right
  // operand's location; `check` turns on overflow checking in the node.
  void make_node(tnodetype type, const tlocation& right, bool check = false, bool swapped = false) {
    delete node;
    node = new tx86addnode(type, new tnothingnode(), new tnothingnode());
    if (check) node->localswitches.include(cs_check_overflow);
    if (swapped) node->flags.include(nf_swapped);
    clear_location(node->left->location, LOC_REGISTER, OS_32);
    node->left->location.register_ = NR_EAX;
    node->right->location = right;
  }
  static tlocation in_register(TRegister r) {
    tlocation loc;
    clear_location(loc, LOC_REGISTER, OS_32);
    loc.register_ = r;
    return loc;
  }
  static tlocation constant(std::int64_t value) {
    tlocation loc;
    clear_location(loc, LOC_CONSTANT, OS_32);
    loc.value = value;
    return loc;
  }
  static tlocation in_memory() {
    tlocation loc;
    clear_reference_location(loc, LOC_REFERENCE, OS_32, 4, tvolatilityset());
    loc.reference = x86_reference(NR_EBP, 0, 0, -8);
    return loc;
  }
  // The instructions' text, label numbers left out.
  std::string emitted(TAsmOp op, bool unsigned_ = false, bool extra_not = false, bool overflow = false) {
    node->emit_generic_code(op, OS_32, unsigned_, extra_not, overflow);
    return std::regex_replace(lines_of_list(*data->current_list), std::regex("\\.Lj[0-9]+"), ".Lj");
  }

  tcg386* cg = nullptr;
  tcpuprocinfo* routine = nullptr;
  tx86addnode* node = nullptr;

 private:
  tsettings saved_settings_;
  tprocinfo* saved_procinfo_ = nullptr;
  tcg* saved_cg_ = nullptr;
};

TEST_F(X86AddHelpers, ConstantRightOperandsTakeTheirShortForms) {
  struct tcase {
    const char* name;
    tnodetype type;
    TAsmOp op;
    std::int64_t value;
    bool check;
    bool small_code;
    const char* text;
  };
  const tcase cases[] = {
      {"= 0 is a test", equaln, A_CMP, 0, false, false, "\ttestl\t$-1,%eax\n"},
      {"< 0 is a compare", ltn, A_CMP, 0, false, false, "\tcmpl\t$0,%eax\n"},
      {"+ 1 for speed", addn, A_ADD, 1, false, false, "\taddl\t$1,%eax\n"},
      {"+ 1 for size", addn, A_ADD, 1, false, true, "\tincl\t%eax\n"},
      {"- 1 for size", subn, A_SUB, 1, false, true, "\tdecl\t%eax\n"},
      {"+ 1 checked", addn, A_ADD, 1, true, true, "\taddl\t$1,%eax\n\tjno\t.Lj\n\tcall\tKZR_OVERFLOW\n"},
      {"* 8", muln, A_IMUL, 8, false, false, "\tshll\t$3,%eax\n"},
      {"* 1", muln, A_IMUL, 1, false, false, "\tshll\t$0,%eax\n"},
      {"* 9", muln, A_IMUL, 9, false, false, "\tleal\t(%eax,%eax,8),%ireg16d\n"},
      {"* 3", muln, A_IMUL, 3, false, false, "\tleal\t(%eax,%eax,2),%ireg16d\n"},
      {"* 9 checked", muln, A_IMUL, 9, true, false, "\timull\t$9,%eax\n\tjno\t.Lj\n\tcall\tKZR_OVERFLOW\n"},
      {"* 7", muln, A_IMUL, 7, false, false, "\timull\t$7,%eax\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.small_code) current_settings.optimizer_switches.include(cs_opt_size);
    else current_settings.optimizer_switches.exclude(cs_opt_size);
    cg->tear_down_register_allocators();
    cg->set_up_register_allocators();
    make_node(c.type, constant(c.value), c.check);
    // The label after the call is no instruction.
    EXPECT_EQ(emitted(c.op, false, false, true), c.text);
  }
  current_settings.optimizer_switches.exclude(cs_opt_size);
  current_settings.cpu_type = cpu_386;
  make_node(addn, constant(1));
  EXPECT_EQ(emitted(A_ADD), "\tincl\t%eax\n") << "the 80386 increments";
}

TEST_F(X86AddHelpers, CommutativeAndReversedOperationsExchangeTheOperands) {
  // The result of a commutative operation lands in the right register.
  make_node(addn, in_register(NR_EDX));
  EXPECT_EQ(emitted(A_ADD), "\taddl\t%eax,%edx\n");
  EXPECT_EQ(node->left->location.register_, NR_EDX);
  EXPECT_FALSE(node->flags.contains(nf_swapped));
  // A subtraction is not commutative: left minus right in the left register.
  make_node(subn, in_register(NR_EDX));
  EXPECT_EQ(emitted(A_SUB), "\tsubl\t%edx,%eax\n");
  EXPECT_EQ(node->left->location.register_, NR_EAX);
  // Exchanged operands: the right register receives right minus left and
  // becomes the left operand, and the flag is cleared.
  make_node(subn, in_register(NR_EDX), false, true);
  EXPECT_EQ(emitted(A_SUB), "\tsubl\t%eax,%edx\n");
  EXPECT_EQ(node->left->location.register_, NR_EDX);
  EXPECT_FALSE(node->flags.contains(nf_swapped));
  // The complement of the right operand: and-not, also exchanged.
  make_node(andn, in_register(NR_EDX));
  EXPECT_EQ(emitted(A_AND, true, true), "\tnotl\t%edx\n\tandl\t%eax,%edx\n");
  make_node(subn, in_register(NR_EDX), false, true);
  EXPECT_EQ(emitted(A_AND, true, true), "\tnotl\t%eax\n\tandl\t%eax,%edx\n");
  // Memory and constants on the right are operands of the instruction.
  make_node(orn, in_memory());
  EXPECT_EQ(emitted(A_OR), "\torl\t-8(%ebp),%eax\n");
  make_node(xorn, constant(0x80000000));
  EXPECT_EQ(emitted(A_XOR), "\txorl\t$-2147483648,%eax\n");
}

TEST_F(X86AddHelpers, OverflowIsCheckedOnCarryOrOverflowOnlyWhenAskedAndOn) {
  make_node(addn, in_register(NR_EDX), true);
  EXPECT_EQ(emitted(A_ADD, true, false, true), "\taddl\t%eax,%edx\n\tjae\t.Lj\n\tcall\tKZR_OVERFLOW\n");
  make_node(addn, in_register(NR_EDX), true);
  EXPECT_EQ(emitted(A_ADD, false, false, true), "\taddl\t%eax,%edx\n\tjno\t.Lj\n\tcall\tKZR_OVERFLOW\n");
  make_node(addn, in_register(NR_EDX), true);
  EXPECT_EQ(emitted(A_ADD, false, false, false), "\taddl\t%eax,%edx\n") << "not possible";
  make_node(addn, in_register(NR_EDX), false);
  EXPECT_EQ(emitted(A_ADD, false, false, true), "\taddl\t%eax,%edx\n") << "not on";
}

TEST_F(X86AddHelpers, OperandsElsewhereAreInternalErrors) {
  tlocation flags;
  clear_location(flags, LOC_FLAGS, OS_NO);
  make_node(addn, flags);
  EXPECT_EQ(internal_error_of([&] { node->emit_operation_right_left(A_ADD, OS_32); }), 200203232);
}

TEST_F(X86AddHelpers, ComparisonFlagsFollowSignednessAndExchange) {
  struct tcase {
    tnodetype type;
    TResFlags signed_flags, signed_swapped, unsigned_flags, unsigned_swapped;
  };
  const tcase cases[] = {
      {equaln, F_E, F_E, F_E, F_E},     {unequaln, F_NE, F_NE, F_NE, F_NE}, {ltn, F_L, F_G, F_B, F_A},
      {lten, F_LE, F_GE, F_BE, F_AE},   {gtn, F_G, F_L, F_A, F_B},          {gten, F_GE, F_LE, F_AE, F_BE},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    make_node(c.type, constant(0));
    EXPECT_EQ(node->result_flags(false), c.signed_flags);
    EXPECT_EQ(node->result_flags(true), c.unsigned_flags);
    make_node(c.type, constant(0), false, true);
    EXPECT_EQ(node->result_flags(false), c.signed_swapped);
    EXPECT_EQ(node->result_flags(true), c.unsigned_swapped);
  }
  make_node(addn, constant(0));
  EXPECT_EQ(internal_error_of([&] { node->result_flags(false); }), 2013120106);
  EXPECT_EQ(internal_error_of([&] { node->result_flags(true); }), 2013120108);
  make_node(addn, constant(0), false, true);
  EXPECT_EQ(internal_error_of([&] { node->result_flags(false); }), 2013120105);
  EXPECT_EQ(internal_error_of([&] { node->result_flags(true); }), 2013120107);
}

}  // namespace
}  // namespace qxc

#endif
