// Tests of the bit, pointer, type-query and remaining intrinsics: result
// types, the in-place operators' conversions, Default's values, Assigned,
// Seg, PopCnt and Assert.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "codegen/procinfo.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "ninl_io_fixture.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;

// Builds intrinsic nodes by hand, runs the type check and, where wanted, the first pass on them,
// and compares result types, dumped trees and the numbers of the shown messages. Arguments are
// linked by chain, and passed adds the first pass to the fixture's checked. Both hand back a
// reference to the slot that holds the node, because a pass may put another node there; a test
// must read the outcome through that slot. Shown messages pile up within a test, so a test that
// provokes several errors calls forget_messages between them.
class OtherIntrinsics : public testing_nodes::IntrinsicFamilyFixture {
 protected:
  // Arguments in the order of the chain (head first).
  static tnode* chain(std::initializer_list<tnode*> head_first) {
    // Appends at the tail through last->right, so the first argument stays the head:
    // chain({ord(3), load(b)}) gives the parameter with 3, whose right is the parameter with b. An
    // empty list gives nullptr.
    tnode* result = nullptr;
    tcallparanode* last = nullptr;
    for (tnode* a : head_first) {
      auto* p = callparanode_class->create_para(a, nullptr);
      if (last == nullptr)
        result = p;
      else
        last->right = p;
      last = p;
    }
    return result;
  }
  // Type-checks first and then runs the first pass on the same slot, in that order, as the pass
  // works on a typed tree. The result is a reference, so that a node put in place of the intrinsic
  // is what the caller sees.
  tnode*& passed(tinlinenumber number, tnode* arguments) {
    tnode*& slot = checked(number, arguments);
    first_pass_in_place(slot);
    return slot;
  }
};

// The bit scans answer with an unsigned type picked by the operand's width: int64 gives qword,
// word and byte give ulong. PopCnt keeps the operand's own type, signedness included, so int64
// stays int64.
TEST_F(OtherIntrinsics, BitScansAndPopCountHaveTheirResultTypes) {
  struct tcase {
    tinlinenumber number;
    tdef* argument;
    tdef* result;
  };
  const tcase cases[] = {
      {in_bsr_x, int64_type, qword_type},   {in_bsr_x, word_type, ulong_type},   {in_bsf_x, qword_type, qword_type},
      {in_bsf_x, byte_type, ulong_type},    {in_popcnt_x, byte_type, byte_type}, {in_popcnt_x, int64_type, int64_type},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(inline_number_name(c.number) + std::string(" of ") + c.argument->type_display_name().str());
    tlocalvarsym* v = local(next_name(), c.argument);
    EXPECT_EQ(checked(c.number, chain({load(v)}))->resultdef, c.result);
  }
  // Checked before the floating-point case, so that the rows above are known to be silent and 4005
  // can come from f alone.
  EXPECT_EQ(shown_message_numbers(), "");
  tlocalvarsym* f = local("f", s64real_type);
  checked(in_bsr_x, chain({load(f)}));
  EXPECT_EQ(shown_message_numbers(), "4005;");
}

// The result type in the dump is that of the argument, and the helper's suffix follows its size,
// so a byte variable must give a call that starts with its type name and kzr_popcnt_byte.
TEST_F(OtherIntrinsics, PopCountBecomesTheHelperOfItsSize) {
  struct tcase {
    tdef* argument;
    const char* helper;
  };
  const tcase cases[] = {{byte_type, "kzr_popcnt_byte"},
                         {word_type, "kzr_popcnt_word"},
                         {ulong_type, "kzr_popcnt_dword"},
                         {qword_type, "kzr_popcnt_qword"}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.helper);
    tlocalvarsym* v = local(next_name(), c.argument);
    tnode*& slot = passed(in_popcnt_x, chain({load(v)}));
    const std::string dump = normalised_dump(slot);
    // rfind with position 0 can match at the start only: it returns 0 when the dump begins with
    // the text and npos otherwise. The arguments after the parenthesis are left uncompared.
    EXPECT_EQ(dump.rfind("calln:" + c.argument->type_display_name().str() + " " + c.helper + "(", 0), 0U) << dump;
  }
  EXPECT_EQ(shown_message_numbers(), "");
}

// The value stands at the head of the chain and the variable second, the reverse of how the
// operation reads. Hence left of the node is the value's parameter, and left of that is the value
// with its conversion.
TEST_F(OtherIntrinsics, InPlaceOperatorsConvertTheirOperand) {
  tlocalvarsym* b = local("b", byte_type);
  // Shifts and rotations count in the native signed integer; and, or and
  // xor take the variable's type.
  tnode*& shifted = checked(in_shl_assign_x_y, chain({ord(3, byte_type), load(b)}));
  EXPECT_EQ(shifted->resultdef, void_type);
  EXPECT_EQ(static_cast<tcallparanode*>(static_cast<tinlinenode*>(shifted)->left)->left->resultdef, native_sint_type);
  tnode*& masked = checked(in_and_assign_x_y, chain({ord(3, longint_type), load(b)}));
  // Here the conversion goes the other way: the longint constant 3 is brought down to byte, the
  // type of b, whereas the byte count of the shift above was widened.
  EXPECT_EQ(static_cast<tcallparanode*>(static_cast<tinlinenode*>(masked)->left)->left->resultdef, byte_type);
  EXPECT_EQ(shown_message_numbers(), "");

  // No helper replaces the node on this path. The slot still holds an inline node, and its
  // expected location is a memory reference.
  first_pass_in_place(masked);
  EXPECT_EQ(masked->nodetype, inlinen);
  EXPECT_EQ(masked->expectloc, LOC_REFERENCE);
}

// A floating-point operand is refused with 4007 wherever it stands: as the variable of or, as the
// value of xor, and as the sole operand of not. Messages are forgotten in between, so each
// expected string holds one number.
TEST_F(OtherIntrinsics, InPlaceOperatorsWantIntegers) {
  tlocalvarsym* b = local("b", byte_type);
  tlocalvarsym* f = local("f", s64real_type);
  checked(in_or_assign_x_y, chain({ord(1, byte_type), load(f)}));
  EXPECT_EQ(shown_message_numbers(), "4007;");
  forget_messages();
  checked(in_xor_assign_x_y, chain({load(f), load(b)}));
  EXPECT_EQ(shown_message_numbers(), "4007;");
  forget_messages();
  checked(in_not_assign_x, chain({load(f)}));
  EXPECT_EQ(shown_message_numbers(), "4007;");
}

#if defined(QXC_CPU_I386)
// Built for i386 only. The helper's name ends in the variable's type, so the int64 rotate and the
// qword shift check both the operation and the signedness in the name. The calls are untyped, as
// the operators yield no value.
TEST_F(OtherIntrinsics, A64BitRotateInPlaceIsAHelperCallOnI386) {
  tlocalvarsym* i = local("i", int64_type);
  tlocalvarsym* q = local("q", qword_type);
  EXPECT_EQ(normalised_dump(passed(in_rol_assign_x_y, chain({ord(3, byte_type), load(i)}))).rfind(
                "calln:untyped kzr_rol_assign_int64(", 0),
            0U);
  EXPECT_EQ(normalised_dump(passed(in_shr_assign_x_y, chain({ord(3, byte_type), load(q)}))).rfind(
                "calln:untyped kzr_shr_assign_qword(", 0),
            0U);
  EXPECT_EQ(shown_message_numbers(), "");
}
#endif

// The pointer and nil are both given the type ^Char before they are compared. The flag
// nf_load_procvar must be on the node that replaced the intrinsic, which is why it is read through
// the slot.
TEST_F(OtherIntrinsics, AssignedComparesWithNil) {
  tlocalvarsym* p = local("p", void_pointer_type);
  tnode*& slot = passed(in_assigned_x, chain({load(p)}));
  EXPECT_EQ(normalised_dump(slot), "unequaln:Boolean(typeconvn:^Char(loadn:^untyped p), niln:^Char)");
  EXPECT_TRUE(slot->flags.contains(nf_load_procvar));
}

// A method pointer is viewed as a record and its CODE field is taken. The type check alone makes
// this tree, so no first pass is run; the search looks for the inner part and leaves the outer
// comparison open.
TEST_F(OtherIntrinsics, AssignedOfAMethodPointerTestsItsCodeAddress) {
  tprocvardef* method = tprocvardef::construct(2);
  method->routine_options.include(po_methodpointer);
  tlocalvarsym* m = local("m", method);
  tnode*& slot = checked(in_assigned_x, chain({load(m)}));
  EXPECT_EQ(slot->resultdef, boolean_type);
  const std::string dump = normalised_dump(slot);
  EXPECT_NE(dump.find("subscriptn:^untyped CODE(typeconvn:<record type>(loadn:"), std::string::npos) << dump;
  EXPECT_EQ(shown_message_numbers(), "");
}

// GetTypeKind becomes the member of the type-kind enumeration that names
// the argument's kind.
TEST_F(OtherIntrinsics, GetTypeKindIsTheMemberOfTheArgumentsKind) {
  // typekind_type is shared beyond this test, so the old value is kept here and put back at the
  // end.
  tdef* saved_typekind = typekind_type;
  // Three members are enough: the integer and class rows find theirs, and the floating-point case
  // at the end relies on having none.
  typekind_type = testing_nodes::enumeration({{"TKUNKNOWN", tkUnknown}, {"TKINTEGER", tkInteger}, {"TKCLASS", tkClass}},
                                             true);
  tobjectdef* cls = tobjectdef::construct(odt_class, shortstring("TTHING"), nullptr, false);
  test_module->interface_symtable->add_definition(cls);
  struct tcase {
    const char* what;
    tdef* type;
    std::int64_t kind;
  };
  const tcase cases[] = {{"an integer", longint_type, tkInteger}, {"a class", cls, tkClass}};
  for (const tcase& c : cases) {
    tnode*& slot = passed(in_gettypekind_x, chain({load(local(next_name(), c.type))}));
    // The value is read through a cast to tordconstnode further down, so the loop must not go on
    // with a node of another kind.
    ASSERT_EQ(slot->nodetype, ordconstn) << c.what << ": " << normalised_dump(slot);
    EXPECT_EQ(slot->resultdef, typekind_type) << c.what;
    EXPECT_EQ(static_cast<tordconstnode*>(slot)->value.svalue, c.kind) << c.what;
  }
  // A kind the enumeration has no member for is the compiler's fault.
  tnode*& slot = checked(in_gettypekind_x, chain({load(local(next_name(), s64real_type))}));
  // The type check above accepts the argument; the search for the member, and so the abort,
  // belongs to the first pass.
  EXPECT_THROW(first_pass_in_place(slot), ECompilerAbort);
  EXPECT_EQ(testing_symtable::internal_errors, std::vector<std::int32_t>{2017081101});
  typekind_type = saved_typekind;
}

// Seg takes its argument directly, without a parameter node around it, and the type check already
// leaves a LongInt constant in its place.
TEST_F(OtherIntrinsics, SegIsTheConstantZero) {
  tlocalvarsym* p = local("p", void_pointer_type);
  EXPECT_EQ(normalised_dump(checked(in_seg_x, load(p))), "ordconstn:LongInt 0");
}

TEST_F(OtherIntrinsics, DefaultGivesTheZeroValueOfEachKindOfType) {
  struct tcase {
    tdef* type;
    const char* dump;
  };
  // The record stands for the types whose zero value is no constant node: Default loads a zero
  // variable for it.
  tdef* record = find_system_type_symbol("TGUID")->type_def;
  const tcase cases[] = {
      {longint_type, "ordconstn:LongInt 0"},
      {void_pointer_type, "pointerconstn:^untyped 0"},
      {s64real_type, "realconstn:Double"},
      {shortstring_type, "stringconstn:ShortString ''"},
      {record, "loadn:<record type> $_zero_"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.dump);
    const std::string dump = normalised_dump(checked(in_default_x, typenode_class->create_type_node(c.type)));
    // Compares the start of the dump only, so the digits of the floating-point zero and the rest
    // of the zero variable's name stay open.
    EXPECT_EQ(dump.rfind(c.dump, 0), 0U) << dump;
  }
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(OtherIntrinsics, DefaultOfARecordSharesOneZeroVariablePerRoutineAndType) {
  tdef* record = find_system_type_symbol("TGUID")->type_def;
  auto* first = static_cast<tloadnode*>(checked(in_default_x, typenode_class->create_type_node(record)));
  auto* second = static_cast<tloadnode*>(checked(in_default_x, typenode_class->create_type_node(record)));
  // The symbol field belongs to load nodes, so the node kinds are settled before it is read
  // through the cast pointers.
  ASSERT_EQ(first->nodetype, loadn);
  ASSERT_EQ(second->nodetype, loadn);
  EXPECT_EQ(first->symbol, second->symbol);
  auto* zero = static_cast<tstaticvarsym*>(first->symbol);
  EXPECT_TRUE(zero->var_options.contains(vo_is_default_var));
  EXPECT_TRUE(zero->var_options.contains(vo_is_typed_const));
  EXPECT_EQ(zero->var_state, vs_initialised);
}

// An integer condition is reported with 4006, yet the node still gets its void result type.
TEST_F(OtherIntrinsics, AssertWantsABooleanCondition) {
  tlocalvarsym* i = local("i", longint_type);
  tnode*& slot = checked(in_assert_x_y, chain({load(i), stringconstnode_class->create_from_shortstring("m")}));
  EXPECT_EQ(slot->resultdef, void_type);
  EXPECT_EQ(shown_message_numbers(), "4006;");
}

TEST_F(OtherIntrinsics, AssertBecomesAGuardedCallOfTheAssertHelper) {
  tlocalvarsym* b = local("b", boolean_type);
  current_settings.local_switches.include(cs_do_assertion);
  // Built by hand instead of through checked, because the line number must be set before the type
  // check runs; it comes back below as the LongInt constant 42.
  auto* node = create_inline_node(in_assert_x_y, false, chain({load(b), stringconstnode_class->create_from_shortstring("m")}));
  node->pos.line = 42;
  tnode*& slot = keep(node);
  check_types_in_place(slot);
  // Looked at between the two passes: the type check itself has to note that the routine makes a
  // call.
  EXPECT_TRUE(current_procinfo->flags.contains(pi_do_call));
  first_pass_in_place(slot);
  EXPECT_EQ(shown_message_numbers(), "");
  ASSERT_EQ(slot->nodetype, ifn);
  EXPECT_TRUE(slot->flags.contains(nf_internal));
  const std::string dump = normalised_dump(slot);
  // The condition is negated, so the helper is called when b is false. The frame, the line and the
  // message are searched for separately below, which leaves their order open.
  EXPECT_EQ(dump.rfind("ifn:untyped(notn:Boolean(loadn:Boolean b), calln:untyped kzr_assert(", 0), 0U) << dump;
  EXPECT_NE(dump.find("inlinen:^untyped in_get_frame"), std::string::npos) << dump;
  EXPECT_NE(dump.find("ordconstn:LongInt 42"), std::string::npos) << dump;
  EXPECT_NE(dump.find("stringconstn:ShortString 'm'"), std::string::npos) << dump;
}

// One argument too many for Box and one too few for Unbox both give 3026.
TEST_F(OtherIntrinsics, BoxAndUnboxCountTheirArguments) {
  tlocalvarsym* i = local("i", longint_type);
  checked(in_box_x, chain({load(i), load(i)}));
  EXPECT_EQ(shown_message_numbers(), "3026;");
  forget_messages();
  checked(in_unbox_x_y, chain({load(i)}));
  EXPECT_EQ(shown_message_numbers(), "3026;");
}

}  // namespace
}  // namespace qxc
