// Tests of the intrinsic node: construction through its class, the stored
// number, copy, comparison and dump, writes through Aligned and Unaligned,
// and the dispatch of both passes by intrinsic number.
#include "nodes/ninl.h"

#include <gtest/gtest.h>

#include <string>

#include "codegen/cgbase.h"
#include "driver/globals.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_nodes::normalised_dump;
using testing_nodes::ord;

// Records which of the overridable operations the dispatchers reached.
class trecordinginlinenode : public tinlinenode {
  QXC_NODE_CLASS(trecordinginlinenode, tinlinenode)

 public:
  using tinlinenode::tinlinenode;

  // Names are kept in call order with one space between them, and the tests compare the whole
  // string. A handler reached twice, in the wrong order or in addition to the expected one
  // therefore shows up as a mismatch.
  std::string reached;

  // The first call stores the bare name and later ones add a space before theirs:
  // check_types_cpu_intrinsic followed by try_simplify gives "check_types_cpu_intrinsic
  // try_simplify". The null result means that no replacement node is offered, so a dispatcher
  // under test carries on with the node itself.
  tnode* note(const char* name) {
    reached += reached.empty() ? name : std::string(" ") + name;
    return nullptr;
  }
  // The bool argument is dropped, so the record shows that the simplifier ran but not which value
  // it was given.
  tnode* try_simplify(bool) override { return note("try_simplify"); }
  // This stands in for the inherited hook, so numbers that end here are recorded without the
  // message or error node that a plain tinlinenode produces for them.
  tnode* check_types_cpu_intrinsic() override { return note("check_types_cpu_intrinsic"); }
  // Two numbers share this operation, in_pack_x_y_z and in_unpack_x_y_z, and the recorded name
  // does not tell them apart. The same holds for the other shared handlers, such as
  // first_pass_inc_dec.
  tnode* first_pass_pack_unpack() override { return note("first_pass_pack_unpack"); }
  tnode* first_pass_pi() override { return note("first_pass_pi"); }
  tnode* first_pass_arctan_real() override { return note("first_pass_arctan_real"); }
  tnode* first_pass_abs_real() override { return note("first_pass_abs_real"); }
  tnode* first_pass_sqr_real() override { return note("first_pass_sqr_real"); }
  tnode* first_pass_sqrt_real() override { return note("first_pass_sqrt_real"); }
  tnode* first_pass_ln_real() override { return note("first_pass_ln_real"); }
  tnode* first_pass_cos_real() override { return note("first_pass_cos_real"); }
  tnode* first_pass_sin_real() override { return note("first_pass_sin_real"); }
  tnode* first_pass_exp_real() override { return note("first_pass_exp_real"); }
  tnode* first_pass_frac_real() override { return note("first_pass_frac_real"); }
  tnode* first_pass_round_real() override { return note("first_pass_round_real"); }
  tnode* first_pass_trunc_real() override { return note("first_pass_trunc_real"); }
  tnode* first_pass_int_real() override { return note("first_pass_int_real"); }
  tnode* first_pass_abs_long() override { return note("first_pass_abs_long"); }
  tnode* first_pass_inc_dec() override { return note("first_pass_inc_dec"); }
  tnode* first_pass_include_exclude() override { return note("first_pass_include_exclude"); }
  tnode* first_pass_get_frame() override { return note("first_pass_get_frame"); }
  tnode* first_pass_setlength() override { return note("first_pass_setlength"); }
  tnode* first_pass_copy() override { return note("first_pass_copy"); }
  tnode* first_pass_new() override { return note("first_pass_new"); }
  tnode* first_pass_length() override { return note("first_pass_length"); }
  tnode* first_pass_box() override { return note("first_pass_box"); }
  tnode* first_pass_unbox() override { return note("first_pass_unbox"); }
  tnode* first_pass_assigned() override { return note("first_pass_assigned"); }
  tnode* first_pass_assert() override { return note("first_pass_assert"); }
  tnode* first_pass_popcnt() override { return note("first_pass_popcnt"); }
  // This one belongs to the type check, where in_seg_x leads to it. In the first pass the same
  // number leads to first_pass_seg instead.
  tnode* fold_to_zero_constant() override { return note("fold_to_zero_constant"); }
  tnode* first_pass_seg() override { return note("first_pass_seg"); }
  tnode* first_pass_sar() override { return note("first_pass_sar"); }
  tnode* first_pass_fma() override { return note("first_pass_fma"); }
  tnode* first_pass_op_assign() override { return note("first_pass_op_assign"); }
  tnode* first_pass_neg_not_assign() override { return note("first_pass_neg_not_assign"); }
  // This is where the first pass sends numbers that have no operation of their own, for example
  // in_break and in_none.
  tnode* first_pass_cpu_intrinsic() override { return note("first_pass_cpu_intrinsic"); }
};

// Nodes built by the helpers are handed to keep(), which returns a reference to the held pointer.
// An argument needs no keep() of its own once it hangs below a kept node.
class Intrinsics : public testing_nodes::NodeTreeFixture {
 protected:
  void TearDown() override {
    // The class variable is global and one test points it at a record for the recording class.
    // Without this reset, nodes created in later tests would still be recording nodes.
    inlinenode_class = &tinlinenode_class_record;
    NodeTreeFixture::TearDown();
  }

  // Creation goes through create_inline_node and so through the installed class. The argument
  // becomes the node's left and is_constant becomes its nf_inlineconst mark.
  tinlinenode* intrinsic(tinlinenumber number, tnode* argument, bool is_constant = false) {
    return static_cast<tinlinenode*>(keep(create_inline_node(number, is_constant, argument)));
  }
  // A reference to a new LongInt temp whose creation and release the test keeps.
  ttemprefnode* temp_reference() {
    // The creation node is needed by both the release and the reference, so it is built first and
    // passed to each. The returned reference is not kept here: the caller has to hang it into a
    // kept tree.
    ttempcreatenode* creation = testing_nodes::temp(longint_type, 4);
    keep(testing_nodes::temp_delete(creation));
    keep(creation);
    return testing_nodes::temp_ref(creation);
  }
  // The recording class is constructed directly, so the class variable can stay as it is. The
  // constant mark is off, and a test that needs it sets the flag afterwards.
  trecordinginlinenode* recorder(tinlinenumber number, tnode* argument) {
    return static_cast<trecordinginlinenode*>(keep(new trecordinginlinenode(number, false, argument)));
  }
};

// ---------------------------------------------------------------------------
// Construction, copy, comparison, dump

TEST_F(Intrinsics, ConstructorsSetNumberArgumentAndMarks) {
  tnode* argument = ord(3, longint_type);
  tinlinenode* plain = intrinsic(in_sizeof_x, argument);
  EXPECT_EQ(plain->nodetype, inlinen);
  EXPECT_EQ(plain->inlinenumber, in_sizeof_x);
  // Pointer equality: the node takes over the argument it was given and does not copy it.
  EXPECT_EQ(plain->left, argument);
  EXPECT_FALSE(plain->flags.contains(nf_inlineconst));
  EXPECT_FALSE(plain->flags.contains(nf_internal));

  // A null argument is accepted at construction. It matters later, when a pass needs something
  // from it, as in_new_x does in its type check.
  tinlinenode* constant = intrinsic(in_const_sqr, nullptr, true);
  EXPECT_TRUE(constant->flags.contains(nf_inlineconst));
  EXPECT_EQ(constant->left, nullptr);
}

// The internal constructor builds through the class variable, so that a
// processor's subclass takes part, and marks the node as the compiler's.
TEST_F(Intrinsics, InternalConstructorBuildsThroughTheInstalledClass) {
  // The record is static because inlinenode_class points at it until TearDown, after the test body
  // has ended. Only the function that constructs a node from number, mark and argument is
  // replaced; the others are taken from the standard record.
  static const tinlinenode_class subclass_record{
      {trecordinginlinenode::static_class(), tinlinenode_class_record.create_empty,
       tinlinenode_class_record.load_from_unit_file},
      [](tinlinenumber number, bool is_constant, tnode* argument) -> tinlinenode* {
        return new trecordinginlinenode(number, is_constant, argument);
      },
      tinlinenode_class_record.create_internal_intrinsic};
  inlinenode_class = &subclass_record;
  // The function called here is the standard record's own. Getting a recording node from it proves
  // that it looks up the installed class and does not construct a tinlinenode itself.
  tnode* node = keep(inlinenode_class->create_internal_intrinsic(in_pi_real, true, nullptr));
  EXPECT_TRUE(node->is_a(trecordinginlinenode::static_class()));
  EXPECT_TRUE(node->flags.contains(nf_internal));
  EXPECT_TRUE(node->flags.contains(nf_inlineconst));
  // The ordinary constructor follows the class variable in the same way.
  EXPECT_TRUE(keep(create_inline_node(in_pi_real, false, nullptr))->is_a(trecordinginlinenode::static_class()));
}

TEST_F(Intrinsics, CopiesCompareEqualAndTheNumberTellsNodesApart) {
  // The constant mark is set so that the copy has a flag to lose; with the mark off, a copy that
  // dropped flags would go unnoticed.
  tinlinenode* original = intrinsic(in_succ_x, ord(4, longint_type), true);
  auto* copy = static_cast<tinlinenode*>(keep(copy_node_tree(original)));
  EXPECT_EQ(copy->inlinenumber, in_succ_x);
  EXPECT_TRUE(copy->flags.contains(nf_inlineconst));
  EXPECT_TRUE(node_trees_equal(original, copy));

  // Each of these two nodes differs from the original in one respect. Here it is the number, with
  // argument 4 and the mark unchanged.
  EXPECT_FALSE(node_trees_equal(original, intrinsic(in_pred_x, ord(4, longint_type), true)));
  // Here the number agrees and the argument is 5 against 4, so the comparison has to descend into
  // left.
  EXPECT_FALSE(node_trees_equal(original, intrinsic(in_succ_x, ord(5, longint_type), true)));
}

TEST_F(Intrinsics, DumpHeaderNamesTheNumber) {
  std::string text;
  // The string is empty at this point, which is what lets the next check look for the node type at
  // its very start.
  intrinsic(in_lo_word, ord(1, longint_type))->dump_header(text);
  EXPECT_TRUE(text.starts_with("inlinen,")) << text;
  EXPECT_TRUE(text.ends_with(", inlinenumber = in_lo_word")) << text;

  // A number without a name, as a damaged file may hold, prints its value.
  text.clear();
  intrinsic(static_cast<tinlinenumber>(8), nullptr)->dump_header(text);
  EXPECT_TRUE(text.ends_with(", inlinenumber = 8")) << text;

  // The normalised dump is shorter than the header: it gives the bare number name without the
  // "inlinenumber =" label, and a null argument adds nothing to it.
  EXPECT_EQ(normalised_dump(intrinsic(in_none, nullptr)), "inlinen in_none");
}

// Writing through Aligned(x) or Unaligned(x) writes x; any other intrinsic
// marks itself.
TEST_F(Intrinsics, WritesThroughAlignedAndUnalignedReachTheWrappedExpression) {
  for (tinlinenumber number : {in_aligned_x, in_unaligned_x}) {
    // A fresh reference is made in each round. Reusing one would let the second number pass on the
    // nf_write left by the first.
    ttemprefnode* ref = temp_reference();
    tinlinenode* node = intrinsic(number, ref);
    node->flag_as_written();
    EXPECT_TRUE(ref->flags.contains(nf_write)) << inline_number_name(number);
    EXPECT_FALSE(node->flags.contains(nf_write)) << inline_number_name(number);
  }
  // In an argument chain the wrapped expression is the value of the
  // parameter.
  ttemprefnode* ref = temp_reference();
  // A chain of one parameter, so the path to the written expression is intrinsic, parameter,
  // reference. The mark has to end up on the last of these and must not stop at the parameter.
  tcallparanode* para = callparanode_class->create_para(ref, nullptr);
  tinlinenode* in_chain = intrinsic(in_unaligned_x, para);
  in_chain->flag_as_written();
  EXPECT_TRUE(ref->flags.contains(nf_write));
  EXPECT_FALSE(para->flags.contains(nf_write));

  tinlinenode* other = intrinsic(in_high_x, ord(1, longint_type));
  other->flag_as_written();
  EXPECT_TRUE(other->flags.contains(nf_write));
  EXPECT_FALSE(other->left->flags.contains(nf_write));
}

// ---------------------------------------------------------------------------
// Stored form

// Every number comes back as written, from the negative in_none to the
// processor numbers, with the argument and the marks.
TEST_F(Intrinsics, EveryNumberReadsBackUnchanged) {
  // The loop runs over the name table, so a number added there is covered without a change here.
  for (const tinlinenumbername& entry : inline_number_names) {
    // in_const_odd alone is built with the constant mark, so both states of that flag go through
    // the stored form.
    tinlinenode* node = intrinsic(entry.number, ord(7, longint_type), entry.number == in_const_odd);
    // create_inline_node leaves this mark off, so it is set by hand before the node is stored.
    node->flags.include(nf_internal);
    tnode* loaded = stored_and_reloaded(node);
    // This must be an ASSERT: the cast on the next line is valid only for an intrinsic node.
    ASSERT_EQ(loaded->nodetype, inlinen) << entry.name;
    EXPECT_EQ(static_cast<tinlinenode*>(loaded)->inlinenumber, entry.number) << entry.name;
    EXPECT_TRUE(node_trees_equal(loaded, node)) << entry.name;
    EXPECT_TRUE(loaded->flags.contains(nf_internal)) << entry.name;
    EXPECT_EQ(loaded->flags.contains(nf_inlineconst), entry.number == in_const_odd) << entry.name;
  }
}

// ---------------------------------------------------------------------------
// Type check

// The numbers handled in the dispatcher itself give the argument's type or
// a fixed type.
TEST_F(Intrinsics, TypeCheckGivesTheDirectlyHandledTypes) {
  struct tcase {
    tinlinenumber number;
    tdef* expected;
  };
  // The LongInt argument differs from both fixed types, void pointer and void. A number that
  // wrongly took its argument's type, or wrongly took a fixed one, would fail.
  const tcase cases[] = {
      {in_new_x, longint_type},
      {in_unaligned_x, longint_type},
      {in_aligned_x, longint_type},
      {in_get_frame, void_pointer_type},
      {in_get_caller_addr, void_pointer_type},
      {in_get_caller_frame, void_pointer_type},
      {in_prefetch_var, void_type},
  };
  for (const tcase& c : cases) {
    trecordinginlinenode* node = recorder(c.number, ord(2, longint_type));
    EXPECT_EQ(node->check_types(), nullptr) << inline_number_name(c.number);
    EXPECT_EQ(node->resultdef, c.expected) << inline_number_name(c.number);
    // The argument is type checked even where the result does not depend on it, as with
    // in_get_frame.
    EXPECT_EQ(node->left->resultdef, longint_type) << inline_number_name(c.number);
    // Without an error the simplifier has the last word.
    EXPECT_EQ(node->reached, "try_simplify") << inline_number_name(c.number);
  }
}

// An argument chain is checked as a whole, and New takes the type of the
// value in its first parameter.
TEST_F(Intrinsics, TypeCheckChecksAnArgumentChain) {
  // Int64 is used here because the other type checks use LongInt arguments; the result can then
  // come only from the value inside the parameter.
  tcallparanode* para = callparanode_class->create_para(ord(2, int64_type), nullptr);
  trecordinginlinenode* node = recorder(in_new_x, para);
  EXPECT_EQ(node->check_types(), nullptr);
  EXPECT_EQ(para->left->resultdef, int64_type);
  EXPECT_EQ(node->resultdef, int64_type);
}

// The numbers without a generic handler go to the processor hook, the
// constant-only numbers too when they lack the constant mark; Seg folds.
TEST_F(Intrinsics, TypeCheckSendsUnhandledNumbersToTheProcessorHook) {
  // The number is a plain integer so that the table can also hold 8, which has no enumerator name.
  struct tcase {
    std::int32_t number;
    const char* reached;
  };
  const tcase cases[] = {
      {in_break, "check_types_cpu_intrinsic try_simplify"},
      {in_exit, "check_types_cpu_intrinsic try_simplify"},
      {in_addr_x, "check_types_cpu_intrinsic try_simplify"},
      {in_bitsizeof_x, "check_types_cpu_intrinsic try_simplify"},
      {in_setstring_x_y_z, "check_types_cpu_intrinsic try_simplify"},
      {in_const_sqr, "check_types_cpu_intrinsic try_simplify"},
      {in_const_swap_qword, "check_types_cpu_intrinsic try_simplify"},
      {in_mmx_pcmpeqb, "check_types_cpu_intrinsic try_simplify"},
      {8, "check_types_cpu_intrinsic try_simplify"},
      {in_seg_x, "fold_to_zero_constant try_simplify"},
  };
  for (const tcase& c : cases) {
    trecordinginlinenode* node = recorder(static_cast<tinlinenumber>(c.number), ord(2, longint_type));
    // The result is ignored on purpose: what counts here is the route through the handlers, with
    // the simplifier last.
    node->check_types();
    EXPECT_EQ(node->reached, c.reached) << c.number;
  }
}

// A marked constant intrinsic skips the table and goes straight to the
// simplifier; an error in the argument keeps the simplifier away.
TEST_F(Intrinsics, ConstantMarkSkipsTheTableAndAnErrorSkipsTheSimplifier) {
  // Without the mark, in_break goes to the processor hook before the simplifier, as the previous
  // test shows. With it, the hook must be missing from the record.
  trecordinginlinenode* constant = recorder(in_break, ord(2, longint_type));
  constant->flags.include(nf_inlineconst);
  constant->check_types();
  EXPECT_EQ(constant->reached, "try_simplify");

  // The flag is global, so it is cleared first to keep an earlier error from deciding the outcome,
  // and cleared again at the end so that this error does not reach the next test.
  error_already_reported = false;
  trecordinginlinenode* erroneous = recorder(in_get_frame, testing_nodes::error_node());
  erroneous->check_types();
  EXPECT_EQ(erroneous->reached, "");
  // The fixed result type is set even though the argument is in error, so the node does not stay
  // untyped.
  EXPECT_EQ(erroneous->resultdef, void_pointer_type);
  error_already_reported = false;
}

// A number that stands for no call (the parser reads Ofs, Initialize,
// Finalize, Break and the constant-only numbers itself) or that no
// intrinsic has reaches the type check only through a routine declared
// with it: 03346 at the node, and an error node for it.
TEST_F(Intrinsics, NumbersThatStandForNoCallAreReported) {
  // The explicit conversions give the list one element type: it mixes enumerators with the bare
  // number 110, and the loop's list needs them all alike.
  for (std::int32_t number : {std::int32_t{in_ofs_x}, std::int32_t{in_finalize_x}, std::int32_t{in_initialize_x},
                              std::int32_t{in_break}, std::int32_t{in_const_abs}, std::int32_t{110}}) {
    // A plain node is needed here. A recording node would catch the processor hook, and nothing
    // would be reported.
    tinlinenode* node = intrinsic(static_cast<tinlinenumber>(number), ord(2, longint_type));
    // Both the flag and the message list are cleared in each round, so that the error reported for
    // one number cannot affect the check of the next.
    error_already_reported = false;
    testing_scanner::shown_messages.clear();
    tnode* replacement = nullptr;
    // Zero stands for no internal error. These numbers must end in an ordinary message, and the
    // lambda passes the returned node out through replacement.
    EXPECT_EQ(internal_error_of([&] { replacement = node->check_types(); }), 0) << number;
    ASSERT_NE(replacement, nullptr) << number;
    EXPECT_EQ(replacement->nodetype, errorn) << number;
    // The error node is a new node outside the kept tree, so it has to be kept separately.
    keep(replacement);
    // The list must hold exactly one entry: a second message would add another number after the
    // semicolon.
    EXPECT_EQ(testing_nodes::shown_message_numbers(), "3346;") << number;
  }
  error_already_reported = false;
}

TEST_F(Intrinsics, TypeCheckInternalErrors) {
  // No argument to take the type of.
  tinlinenode* node = intrinsic(in_new_x, nullptr);
  // in_new_x takes its type from the argument, so a missing one ends in an internal error with
  // this code.
  EXPECT_EQ(internal_error_of([&] { node->check_types(); }), 2026122758);
}

// ---------------------------------------------------------------------------
// First pass

TEST_F(Intrinsics, FirstPassReachesTheOperationOfTheNumber) {
  struct tcase {
    std::int32_t number;
    const char* reached;
  };
  const tcase cases[] = {
      {in_length_x, "first_pass_length"},
      {in_assigned_x, "first_pass_assigned"},
      {in_seg_x, "first_pass_seg"},
      {in_inc_x, "first_pass_inc_dec"},
      {in_dec_x, "first_pass_inc_dec"},
      {in_include_x_y, "first_pass_include_exclude"},
      {in_exclude_x_y, "first_pass_include_exclude"},
      {in_assert_x_y, "first_pass_assert"},
      {in_setlength_x, "first_pass_setlength"},
      {in_new_x, "first_pass_new"},
      {in_copy_x, "first_pass_copy"},
      {in_get_frame, "first_pass_get_frame"},
      {in_pack_x_y_z, "first_pass_pack_unpack"},
      {in_unpack_x_y_z, "first_pass_pack_unpack"},
      {in_abs_long, "first_pass_abs_long"},
      {in_sar_x_y, "first_pass_sar"},
      {in_sar_x, "first_pass_sar"},
      {in_box_x, "first_pass_box"},
      {in_unbox_x_y, "first_pass_unbox"},
      {in_popcnt_x, "first_pass_popcnt"},
      {in_and_assign_x_y, "first_pass_op_assign"},
      {in_ror_assign_x_y, "first_pass_op_assign"},
      {in_neg_assign_x, "first_pass_neg_not_assign"},
      {in_not_assign_x, "first_pass_neg_not_assign"},
      {in_trunc_real, "first_pass_trunc_real"},
      {in_round_real, "first_pass_round_real"},
      {in_frac_real, "first_pass_frac_real"},
      {in_int_real, "first_pass_int_real"},
      {in_exp_real, "first_pass_exp_real"},
      {in_cos_real, "first_pass_cos_real"},
      {in_pi_real, "first_pass_pi"},
      {in_abs_real, "first_pass_abs_real"},
      {in_sqr_real, "first_pass_sqr_real"},
      {in_sqrt_real, "first_pass_sqrt_real"},
      {in_arctan_real, "first_pass_arctan_real"},
      {in_ln_real, "first_pass_ln_real"},
      {in_sin_real, "first_pass_sin_real"},
      {in_fma_single, "first_pass_fma"},
      {in_fma_float128, "first_pass_fma"},
      {in_break, "first_pass_cpu_intrinsic"},
      {in_faraddr_x, "first_pass_cpu_intrinsic"},
      {in_const_ptr, "first_pass_cpu_intrinsic"},
      {in_mmx_pcmpgtd, "first_pass_cpu_intrinsic"},
      {in_none, "first_pass_cpu_intrinsic"},
  };
  for (const tcase& c : cases) {
    trecordinginlinenode* node = recorder(static_cast<tinlinenumber>(c.number), ord(2, longint_type));
    // The type check is skipped here, so the result type it would have left is filled in by hand
    // before the first pass runs.
    node->resultdef = longint_type;
    EXPECT_EQ(node->first_pass(), nullptr) << c.number;
    // A single name is expected. Any further call, to the simplifier for instance, would lengthen
    // the string.
    EXPECT_EQ(node->reached, c.reached) << c.number;
  }
}

TEST_F(Intrinsics, FirstPassSetsTheDirectlyHandledLocations) {
  struct tcase {
    tinlinenumber number;
    TCGLoc expected;
  };
  const tcase cases[] = {
      {in_finalize_x, LOC_VOID},
      {in_initialize_x, LOC_VOID},
      {in_prefetch_var, LOC_VOID},
      {in_get_caller_addr, LOC_REGISTER},
      {in_get_caller_frame, LOC_REGISTER},
      {in_ror_x, LOC_REGISTER},
      {in_rol_x_y, LOC_REGISTER},
      {in_bsf_x, LOC_REGISTER},
      {in_bsr_x, LOC_REGISTER},
  };
  for (const tcase& c : cases) {
    trecordinginlinenode* node = recorder(c.number, ord(2, longint_type));
    node->resultdef = longint_type;
    EXPECT_EQ(node->first_pass(), nullptr) << inline_number_name(c.number);
    EXPECT_EQ(node->expectloc, c.expected) << inline_number_name(c.number);
    // An empty record shows that the dispatcher set the location itself, without calling one of
    // the recorded operations.
    EXPECT_EQ(node->reached, "") << inline_number_name(c.number);
  }
}

// Aligned and Unaligned take the location of what they wrap.
TEST_F(Intrinsics, AlignedAndUnalignedTakeTheLocationOfTheWrappedExpression) {
  for (tinlinenumber number : {in_aligned_x, in_unaligned_x}) {
    tinlinenode* node = intrinsic(number, temp_reference());
    // The wrapped expression is type checked by itself and the intrinsic gets its type by hand, so
    // the first pass starts from a typed tree although the intrinsic's own check never ran.
    check_types_in_place(node->left);
    node->resultdef = longint_type;
    EXPECT_EQ(node->first_pass(), nullptr);
    // This guards the comparison below, which would also hold if neither node had been given a
    // location and both were still LOC_INVALID.
    EXPECT_NE(node->left->expectloc, LOC_INVALID);
    EXPECT_EQ(node->expectloc, node->left->expectloc) << inline_number_name(number);
  }
}

// IsManagedType becomes a constant of the node's type.
TEST_F(Intrinsics, IsManagedTypeFoldsToAConstantInTheFirstPass) {
  struct tcase {
    tdef* argument;
    const char* expected;
  };
  // An AnsiString is managed and gives 1, a LongInt is not and gives 0. The dump also shows that
  // the constant has the Boolean type set on the intrinsic.
  const tcase cases[] = {
      {default_ansistring_type, "ordconstn:Boolean 1"},
      {longint_type, "ordconstn:Boolean 0"},
  };
  for (const tcase& c : cases) {
    ttypenode* type = typenode_class->create_type_node(c.argument);
    type->allowed = true;  // as the intrinsic's type check leaves it
    // The reference to the kept pointer is essential: the first pass replaces the node through it,
    // so slot then names the constant and the fixture holds the replacement.
    tnode*& slot = keep(create_inline_node(in_ismanagedtype_x, false, type));
    check_types_in_place(static_cast<tinlinenode*>(slot)->left);
    slot->resultdef = boolean_type;
    first_pass_in_place(slot);
    EXPECT_EQ(normalised_dump(slot), c.expected);
  }
}

TEST_F(Intrinsics, FirstPassInternalErrors) {
  struct tcase {
    std::int32_t number;
    std::int32_t code;
  };
  // Several numbers share one code, so the code names the group that was refused; the number
  // printed on failure tells which entry it was.
  const tcase cases[] = {
      {in_ord_x, 200104045},
      {in_chr_byte, 200104045},
      {in_write_x, 200108234},
      {in_readln_x, 200108234},
      {in_str_x_string, 200108234},
      {in_val_x, 200108234},
      {in_reset_typedfile, 200108234},
      {in_settextbuf_file_x, 200108234},
      {in_rewrite_typedfile_name, 200108234},
      {in_ofs_x, 2000101001},
      {in_low_x, 200104047},
      {in_high_x, 200104047},
      {in_slice_x, 2005101501},
      {in_break, 2017110101},
      {in_mmx_pcmpeqw, 2017110101},
  };
  for (const tcase& c : cases) {
    // Plain nodes are used so that the inherited operations run. For in_break that gives
    // 2017110101, where the recording node merely noted first_pass_cpu_intrinsic.
    tinlinenode* node = intrinsic(static_cast<tinlinenumber>(c.number), ord(2, longint_type));
    node->resultdef = longint_type;
    EXPECT_EQ(internal_error_of([&] { node->first_pass(); }), c.code) << c.number;
  }
  // A constant intrinsic must have folded in its type check.
  tinlinenode* constant = intrinsic(in_const_odd, ord(3, longint_type), true);
  // With the mark still set, the first pass refuses the node and does not fold it late, even
  // though its argument 3 is a constant.
  constant->resultdef = boolean_type;
  EXPECT_EQ(internal_error_of([&] { constant->first_pass(); }), 200104044);
}

}  // namespace
}  // namespace qxc
