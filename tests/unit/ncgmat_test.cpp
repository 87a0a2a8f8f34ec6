// Negation, div and mod, the shifts and not on the test machine: the values
// they compute, the division by a power of two without a division, the
// division-by-zero and overflow checks, the sign word that a float negation
// flips, and not of a jump.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "hlcg_fixture.h"
#include "hlcgcall_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcon.h"
#include "ncg/ncgmat.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "testcpu.h"
#include "testcpu_calls.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcall;
using testing_cpu::ttestcallrecorder;
using testing_cpu::ttestcallsession;
using testing_cpu::ttestmachine;
using testing_hlcg::error_of;
using testing_hlcg::ordinal_value;

// A value whose code is already in place: generating it only gives it the
// location the test chose.
class ncgmat_value_node : public tcgnothingnode {
  // Stands in for an operand so that a test can choose the exact location a code generator meets,
  // without relying on how another node would produce it. Code the operand needs, such as the load
  // of its register, must already be in the list when the node is generated, because generating it
  // emits nothing.
  QXC_NODE_CLASS(ncgmat_value_node, tcgnothingnode)

  ncgmat_value_node(const tlocation& loc, tdef* def, TCGLoc expected) : preset(loc) {
    // The tests hand their trees straight to code generation, so the type and the expected
    // location are filled in here by hand.
    resultdef = def;
    expectloc = expected;
  }
  explicit ncgmat_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override { location = preset; }

  tlocation preset;
};

// The division of the test machine: its own divide instruction, and the
// remainder as numerator - quotient * divisor.  Counts how often it is asked.
class ncgmat_machine_moddiv : public tcgmoddivnode {
  QXC_NODE_CLASS(ncgmat_machine_moddiv, tcgmoddivnode)

  ncgmat_machine_moddiv(tnodetype t, tnode* l, tnode* r) : tcgmoddivnode(t, l, r) {}
  explicit ncgmat_machine_moddiv(tnode_empty_tag e) : tcgmoddivnode(e) {}

  // Operands go source first, destination second: the divide replaces the numerator's register
  // with the quotient, so the result is found where the numerator was. The operation size comes
  // from resultdef, which a test therefore has to set before generating the node.
  void emit_div(bool is_signed, TRegister divisor, TRegister numerator) override {
    ++divisions;
    current_cg->operation_register_register(current_asmdata->current_list, is_signed ? OP_IDIV : OP_DIV,
                                            tcgsize_of_type(resultdef), divisor, numerator);
  }
  // Leaves the remainder in the numerator's register. For -9 mod 8 the quotient is -1, multiplying
  // it by the divisor gives -8, and -9 - (-8) = -1, so the remainder takes the sign of the
  // numerator.
  void emit_mod(bool is_signed, TRegister divisor, TRegister numerator) override {
    ++divisions;
    TAsmList* list = current_asmdata->current_list;
    const TCgSize size = tcgsize_of_type(resultdef);
    // The divide overwrites its destination, and the numerator is needed again for the final
    // subtraction, so the division works on a copy in a register of its own.
    const TRegister quotient = current_cg->new_integer_register(list, size);
    current_cg->move_register_to_register(list, size, size, numerator, quotient);
    current_cg->operation_register_register(list, is_signed ? OP_IDIV : OP_DIV, size, divisor, quotient);
    current_cg->operation_register_register(list, OP_MUL, size, divisor, quotient);
    current_cg->operation_register_register(list, OP_SUB, size, quotient, numerator);
  }

  int divisions = 0;
};

// The Boolean not of a back end that only knows jumps.
class ncgmat_jump_not : public tcgnotnode {
  QXC_NODE_CLASS(ncgmat_jump_not, tcgnotnode)

  explicit ncgmat_jump_not(tnode* operand) : tcgnotnode(operand) {}
  explicit ncgmat_jump_not(tnode_empty_tag e) : tcgnotnode(e) {}

  // Keeps the answer of negate_jump_operand so that a test can tell whether the operand really was
  // handled as a jump, and does no other work for operands that were not.
  void generate_boolean_not() override { negated = negate_jump_operand(); }

  bool negated = false;
};

// A Boolean that jumps to its true label when the register is 0.
class ncgmat_is_zero_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgmat_is_zero_node, tcgnothingnode)

  ncgmat_is_zero_node(TRegister r, tdef* boolean) : tested(r) {
    resultdef = boolean;
    expectloc = LOC_JUMP;
  }
  explicit ncgmat_is_zero_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // Emits a compare with a branch to the true label, then an unconditional jump to the false
  // label. Neither label is placed in the list here; they are only handed on in the location, so
  // whoever consumes the jump has to place them before the list could run.
  void generate_code() override {
    TAsmList* list = current_asmdata->current_list;
    TAsmLabel* true_label = nullptr;
    TAsmLabel* false_label = nullptr;
    current_asmdata->create_jump_label(true_label);
    current_asmdata->create_jump_label(false_label);
    current_cg->compare_constant_register_and_branch(list, OS_64, OC_EQ, 0, tested, true_label);
    current_cg->jump_always(list, false_label);
    make_jump_location(location, true_label, false_label);
  }

  TRegister tested = 0;
};

// The lowest value of the native signed integer, and a value read back from
// a register of the native width.
constexpr std::int64_t ncgmat_native_lowest = build_word_size == 8 ? INT64_MIN : INT32_MIN;
// A register is read back as 64 bits. With a 4-byte word only the low half counts, and bit 31 has
// to be extended as the sign: 0xFFFFFFFF becomes -1 and not 4294967295.
std::int64_t ncgmat_native_signed(std::uint64_t v) {
  return build_word_size == 8 ? static_cast<std::int64_t>(v) : static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}
// The unsigned reading of a signed test value at the native width. With a 4-byte word -9 becomes
// 4294967287, and a division by 8 then gives 536870910; using the 64-bit pattern there would yield
// a wrong expectation.
std::uint64_t ncgmat_native_unsigned(std::int64_t v) {
  return build_word_size == 8 ? static_cast<std::uint64_t>(v) : static_cast<std::uint32_t>(v);
}

// What a routine that never returns leaves behind.
struct ncgmat_halt {
  std::string routine;
  // The first argument of the routine, or 0 when a recorded call has none; for KZR_HANDLEERROR it
  // is the error number.
  std::uint64_t argument;
};

// Each test builds a tree, generates it into the list of a session of its own and runs that list
// on a simulated machine. The node class variables, the current list and the target's byte order
// are global, so the fixture saves them before a test and puts them back afterwards.
class NcgMatTest : public testing_cpu::HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    // These have to be read before the initialisation calls below, which install the
    // code-generating classes in the same variables; read later, they would hold the replacements
    // and nothing could be restored.
    saved_classes = {nothingnode_class, statementnode_class, blocknode_class, ordconstnode_class};
    saved_math = {moddivnode_class, unaryminusnode_class, shlshrnode_class, notnode_class};
    ncgbas_initialisation();
    ncgcon_initialisation();
    ncgmat_initialisation();
    ncgutil_initialisation();
    reset_pass_2_state();
    // generate() points the current list at a session that is local to the test body, so the
    // original pointer is kept for the time after that session is gone.
    own_list = current_asmdata->current_list;
    saved_endian = target_system.endian;
    boolean = create<torddef>(pasbool1, ordinal_value(0), ordinal_value(1), false);
  }
  // Deletes the nodes before the Boolean type, because some of them refer to it through resultdef.
  // Only the root of a tree is registered in `nodes`; its operands are handed to the root and are
  // not registered separately.
  void TearDown() override {
    for (tnode* node : nodes) delete node;
    free_object(boolean);
    // The saved pointers are untyped, so the indices must follow the order of the two lists in
    // SetUp. Exchanging two of them would still compile and would put a class under the wrong
    // variable.
    nothingnode_class = static_cast<const tnothingnode_class*>(saved_classes[0]);
    statementnode_class = static_cast<const tstatementnode_class*>(saved_classes[1]);
    blocknode_class = static_cast<const tblocknode_class*>(saved_classes[2]);
    ordconstnode_class = static_cast<const tordconstnode_class*>(saved_classes[3]);
    moddivnode_class = static_cast<const tmoddivnode_class*>(saved_math[0]);
    unaryminusnode_class = static_cast<const tunaryminusnode_class*>(saved_math[1]);
    shlshrnode_class = static_cast<const tshlshrnode_class*>(saved_math[2]);
    notnode_class = static_cast<const tnotnode_class*>(saved_math[3]);
    target_system.endian = saved_endian;
    reset_pass_2_state();
    current_asmdata->current_list = own_list;
    HlCallFixture::TearDown();
  }

  // Registers a root node for deletion in TearDown, so that it is also released when an assertion
  // leaves the test early.
  template <typename T>
  T* keep(T* node) {
    nodes.push_back(node);
    return node;
  }
  // Switches the current list to the session's and clears the failure flag first, so that a
  // failure left over from an earlier generation is not blamed on this node. Tests that expect an
  // internal error call generate_node_code directly instead.
  void generate(ttestcallsession& session, tnode* node) {
    current_asmdata->current_list = &session.list;
    code_generation_failed = false;
    generate_node_code(node);
    EXPECT_FALSE(code_generation_failed);
  }
  static tnode* constant(std::int64_t value, tdef* def) {
    tnode* node = ordconstnode_class->create_ordinal_constant(ordinal_value(value), def, false);
    node->resultdef = def;
    return node;
  }
  // The value in a fresh register loaded at the start of the list.
  static tnode* in_register(ttestcallsession& session, std::uint64_t value, tdef* def) {
    // The load goes into the session's list at once, when the operand is built, and not when its
    // node is generated. Operands must therefore be created before generate() is called, which
    // puts their loads ahead of the code under test.
    const TRegister r = session.hlcg->new_integer_register(&session.list, def);
    session.hlcg->load_constant_to_register(&session.list, def, static_cast<aint>(value), r);
    tlocation loc;
    clear_location(loc, LOC_REGISTER, tcgsize_of_type(def));
    loc.register_ = r;
    return new ncgmat_value_node(loc, def, LOC_REGISTER);
  }
  // Runs the list; the raw error routines end the run by throwing, the
  // system unit's helpers are recorded.
  std::vector<ttestcall> run(ttestmachine& machine, const TAsmList& list) {
    // The handler throws out of the running machine, because a routine that does not return must
    // not let the code after its call execute. In that case control leaves this function at
    // machine.run, and neither the expectation nor the returned calls are reached.
    ttestcallrecorder recorder(machine, all_helpers(), [](const ttestcall& call, ttestmachine&) -> std::uint64_t {
      throw ncgmat_halt{call.name, call.arguments.empty() ? 0 : call.arguments[0]};
    });
    // This routine is installed on the machine directly rather than through the recorder. It takes
    // its argument from integer register 0, where the generated code has put the error number.
    machine.routines["KZR_HANDLEERROR"] = [](ttestmachine& m) {
      throw ncgmat_halt{"KZR_HANDLEERROR", m.read_register(make_register(R_INTREGISTER, 0, R_SUBD))};
    };
    ttestcallrecorder::prepare(machine);
    EXPECT_TRUE(machine.run(list)) << machine.failure << "\n" << list_text(list);
    return recorder.calls;
  }

  std::vector<tnode*> nodes;
  std::vector<const void*> saved_classes;
  std::vector<const void*> saved_math;
  TAsmList* own_list = nullptr;
  tendian saved_endian{};
  torddef* boolean = nullptr;
};

// ---------------------------------------------------------------------------
// div and mod

TEST_F(NcgMatTest, DivisionAndModuloTruncateTowardZero) {
  struct tcase {
    tnodetype op;
    bool is_signed;
    std::int64_t numerator;
    std::int64_t divisor;
    bool constant_divisor;
    std::int64_t expected;
    int divisions;  // how often the back end's division is asked for
  };
  // Tracing the first signed rows shows why the bias is there. -9 + 7 = -2, shifted right by 3
  // gives -1, whereas shifting -9 itself would round down to -2. -8 + 7 = -1 also gives -1, and -1
  // div 2 becomes (-1 + 1) shifted by 1, which is 0. 9 gets no bias and gives 1.
  const std::vector<tcase> cases = {
      // A power of two: a bias of 2^n - 1 below 1, then an arithmetic shift.
      {divn, true, -9, 8, true, -1, 0},
      {divn, true, 9, 8, true, 1, 0},
      {divn, true, -8, 8, true, -1, 0},
      {divn, true, -1, 2, true, 0, 0},
      {divn, true, 0, 4, true, 0, 0},
      {divn, true, ncgmat_native_lowest, 2, true, ncgmat_native_lowest / 2, 0},
      // Unsigned: a logical shift.
      {divn, false, -9, 8, true, static_cast<std::int64_t>(ncgmat_native_unsigned(-9) / 8), 0},
      // Every other divisor, and mod even by a power of two, divide.
      {modn, true, -9, 8, true, -1, 1},
      {divn, true, -9, 3, true, -3, 1},
      {divn, true, -9, 8, false, -1, 1},
      {modn, true, 9, -8, false, 1, 1},
      {modn, false, -9, 10, false, static_cast<std::int64_t>(ncgmat_native_unsigned(-9) % 10), 1},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::to_string(c.numerator) + (c.op == divn ? " div " : " mod ") + std::to_string(c.divisor) +
                 (c.constant_divisor ? " (constant)" : ""));
    ttestcallsession session;
    tdef* def = c.is_signed ? native_sint_type : native_uint_type;
    tnode* divisor = c.constant_divisor ? constant(c.divisor, def)
                                        : in_register(session, static_cast<std::uint64_t>(c.divisor), def);
    auto* node = keep(new ncgmat_machine_moddiv(c.op, in_register(session, static_cast<std::uint64_t>(c.numerator), def),
                                                divisor));
    // Has to be set before generation, since emit_div and emit_mod take the operation size from
    // it.
    node->resultdef = def;
    generate(session, node);
    ASSERT_EQ(node->location.kind, LOC_REGISTER);
    // The value alone cannot tell a shift from a division, so the number of requests to the back
    // end is checked as well: 0 where the shift must have been used, 1 elsewhere.
    EXPECT_EQ(node->divisions, c.divisions) << list_text(session.list);
    // Only a divisor in a register is checked for zero.
    EXPECT_EQ(list_text(session.list).find("KZR_HANDLEERROR") != std::string::npos, !c.constant_divisor)
        << list_text(session.list);
    ttestmachine machine(false);
    // The error call is present in the list when the divisor is in a register, but with a nonzero
    // divisor it has to be jumped over. A halt would be thrown out of the test, and an empty
    // result means that no helper was recorded either.
    EXPECT_TRUE(run(machine, session.list).empty());
    const std::uint64_t result = machine.read_register(node->location.register_);
    if (c.is_signed)
      EXPECT_EQ(ncgmat_native_signed(result), c.expected);
    else
      EXPECT_EQ(result, static_cast<std::uint64_t>(c.expected));
  }
}

// The check must come ahead of the divide instruction: the run has to end in the error routine
// with 200 as its argument. Reaching the statement after run() means that the list went on to its
// end with a divisor of 0.
TEST_F(NcgMatTest, AZeroDivisorInARegisterReportsRunTimeError200BeforeDividing) {
  ttestcallsession session;
  auto* node = keep(new ncgmat_machine_moddiv(divn, in_register(session, 5, native_sint_type),
                                              in_register(session, 0, native_sint_type)));
  node->resultdef = native_sint_type;
  generate(session, node);
  ttestmachine machine(false);
  try {
    run(machine, session.list);
    ADD_FAILURE() << "the division ran on\n" << list_text(session.list);
  } catch (const ncgmat_halt& halt) {
    EXPECT_EQ(halt.routine, "KZR_HANDLEERROR");
    EXPECT_EQ(halt.argument, 200u);
  }
}

// ---------------------------------------------------------------------------
// Shifts

TEST_F(NcgMatTest, ConstantShiftCountsAreTakenModuloTheOperationWidth) {
  struct tcase {
    tnodetype op;
    int bytes;
    bool is_signed;
    std::uint64_t value;
    std::int64_t count;
    bool constant_count;
    std::uint64_t expected;
  };
  // Counts beyond the width are reduced first: 65 mod 64 and 33 mod 32 are both 1, so 1 becomes 2,
  // and 127 mod 64 is 63, which brings the top bit down to 1. 0x80000001 shl 1 loses its top bit
  // at 4 bytes and leaves 2. The counts held in registers stay below the width, so the reduction
  // is tested for constants alone.
  const std::vector<tcase> cases = {
      {shln, 8, true, 1, 65, true, 2},
      {shln, 4, true, 1, 33, true, 2},
      {shln, 4, false, 0x80000001u, 1, true, 2},
      {shrn, 8, false, 0x8000000000000000u, 63 + 64, true, 1},
      {shrn, 4, false, 0x80000000u, 31, true, 1},
      {shln, 8, true, 3, 4, false, 48},
      {shrn, 4, false, 0xF0u, 4, false, 0xF},
  };
  for (const tcase& c : cases) {
    // The 32-bit processor shifts 64-bit values as register pairs.
    if (c.bytes > build_word_size) continue;
    SCOPED_TRACE(std::to_string(c.value) + (c.op == shln ? " shl " : " shr ") + std::to_string(c.count) + " at " +
                 std::to_string(c.bytes) + " bytes");
    ttestcallsession session;
    tdef* def = c.bytes == 8 ? (c.is_signed ? static_cast<tdef*>(int64_type) : qword_type)
                             : (c.is_signed ? static_cast<tdef*>(longint_type) : ulong_type);
    tnode* count = c.constant_count ? constant(c.count, native_sint_type)
                                    : in_register(session, static_cast<std::uint64_t>(c.count), native_sint_type);
    tnode* node = keep(shlshrnode_class->create_binary_operator(c.op, in_register(session, c.value, def), count));
    node->resultdef = def;
    generate(session, node);
    ASSERT_EQ(node->location.kind, LOC_REGISTER);
    // The result keeps the operand's own size, so a 4-byte shift must not come back as a 64-bit
    // location on a 64-bit processor.
    EXPECT_EQ(node->location.size, tcgsize_of_type(def));
    ttestmachine machine(false);
    run(machine, session.list);
    EXPECT_EQ(machine.read_register(node->location.register_), c.expected) << list_text(session.list);
  }
}

// ---------------------------------------------------------------------------
// Negation

TEST_F(NcgMatTest, OverflowCheckedNegationCallsTheHelperOnlyForTheLowestValue) {
  current_settings.local_switches.include(cs_check_overflow);
  // The lowest value has no positive counterpart at the native width. Its neighbour, lowest + 1,
  // negates to the highest value and is the closest one that must pass without a report.
  for (std::int64_t value : {std::int64_t{5}, std::int64_t{-1}, ncgmat_native_lowest + 1, ncgmat_native_lowest}) {
    SCOPED_TRACE(value);
    ttestcallsession session;
    tnode* node = keep(unaryminusnode_class->create_negate(in_register(session, static_cast<std::uint64_t>(value),
                                                                       native_sint_type)));
    node->resultdef = native_sint_type;
    // The overflow switch was set in the current settings; the node carries switches of its own
    // and gets the same ones here, so that both agree while its code is generated.
    node->localswitches = current_settings.local_switches;
    generate(session, node);
    ttestmachine machine(false);
    try {
      // Two outcomes are possible. If the run returns, the value must not have been the lowest one
      // and the register holds its negation; if it throws, the value must have been the lowest one
      // and the routine must be the overflow helper.
      run(machine, session.list);
      EXPECT_NE(value, ncgmat_native_lowest) << "no overflow reported";
      EXPECT_EQ(ncgmat_native_signed(machine.read_register(node->location.register_)), -value);
    } catch (const ncgmat_halt& halt) {
      EXPECT_EQ(value, ncgmat_native_lowest);
      EXPECT_EQ(halt.routine, name_of("kzr_overflow"));
    }
  }
}

// The word holding the sign is the second one of a little-endian double and
// the first one of a big-endian double: flipping the wrong one would change
// bit 31 of the mantissa instead.
TEST_F(NcgMatTest, FloatNegationThroughMemoryFlipsOnlyTheSignBit) {
  struct tcase {
    bool big;
    bool is_double;
    std::uint64_t bits;
  };
  // The third pattern has bit 31 set in its low word and a sign bit that is set too. Flipping the
  // right word gives 0x3FF8000080000000, while flipping the other would clear bit 31 and leave the
  // number negative, so the two cannot be confused.
  const std::vector<tcase> cases = {{false, true, 0x4004000000000000u},  // 2.5
                                    {true, true, 0x4004000000000000u},
                                    {false, true, 0xBFF8000080000000u},
                                    {false, false, 0x40200000u},  // 2.5f
                                    {true, false, 0xC0200000u}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::string(c.big ? "big" : "little") + (c.is_double ? " double" : " single"));
    // Set before generation, because the generated code depends on it for the position of the sign
    // word. The machine further down is given the same byte order; if the two differed, code and
    // memory would disagree about which word comes first.
    target_system.endian = c.big ? endian_big : endian_little;
    ttestcallsession session;
    tdef* def = c.is_double ? s64real_type : s32real_type;
    const int bytes = c.is_double ? 8 : 4;
    treference operand;
    current_tg->allocate_temp_for_type(&session.list, bytes, def, tt_normal, operand);
    tlocation loc;
    clear_reference_location(loc, LOC_REFERENCE, tcgsize_of_type(def), static_cast<std::uint8_t>(bytes),
                             tvolatilityset());
    loc.reference = operand;
    tnode* node = keep(unaryminusnode_class->create_negate(new ncgmat_value_node(loc, def, LOC_REFERENCE)));
    node->resultdef = def;
    generate(session, node);
    const TRegister result = node->location.register_;
    // Keep the negated value where the test can read it.
    if (register_type_of(result) == R_MMREGISTER)
      session.hlcg->store_mm_register_to_reference(&session.list, def, def, result, operand, scalar_move_shuffle);
    else
      session.hlcg->store_fpu_register_to_reference(&session.list, def, def, result, operand);
    ttestmachine machine(c.big);
    // The temporary is addressed relative to the frame, so its place on the machine is the frame
    // address plus the offset. The same address supplies the input before the run and holds the
    // result after it.
    const std::uint64_t address = ttestcallsession::frame_address + static_cast<std::uint64_t>(operand.offset);
    machine.store(address, bytes, c.bits);
    run(machine, session.list);
    const std::uint64_t sign = c.is_double ? 0x8000000000000000u : 0x80000000u;
    // The exclusive or demands that every other bit is unchanged: 0x40200000 has to become
    // 0xC0200000, and a set sign bit has to be cleared.
    EXPECT_EQ(machine.load(address, bytes), c.bits ^ sign) << list_text(session.list);
  }
}

// An operand located in a constant is neither in a register nor in memory, so there is no place to
// take a float from. The generator has to stop with its own error number instead of producing
// code.
TEST_F(NcgMatTest, FloatNegationOfAnOperandInAConstantIsAnInternalError) {
  ttestcallsession session;
  tlocation loc;
  clear_location(loc, LOC_CONSTANT, OS_64);
  loc.value = 0;
  tnode* node =
      keep(unaryminusnode_class->create_negate(new ncgmat_value_node(loc, s64real_type, LOC_CONSTANT)));
  node->resultdef = s64real_type;
  current_asmdata->current_list = &session.list;
  EXPECT_EQ(error_of([&] { generate_node_code(node); }), 200306021);
}

// ---------------------------------------------------------------------------
// not

TEST_F(NcgMatTest, IntegerNotKeepsTheOperandsSize) {
  ttestcallsession session;
  tnode* node = keep(notnode_class->create_not(in_register(session, 0x0F, byte_type)));
  node->resultdef = byte_type;
  generate(session, node);
  EXPECT_EQ(node->location.size, OS_8);
  ttestmachine machine(false);
  run(machine, session.list);
  // The location is 8 bits wide, so the bits above them carry no meaning and are masked off before
  // comparing: not $0F is $F0.
  EXPECT_EQ(machine.read_register(node->location.register_) & 0xFF, 0xF0u);
}

// Checks a not that needs no instruction: the operand's jumps stay as they are, and its true label
// becomes the false label of the result and the other way round.
TEST_F(NcgMatTest, NotOfAJumpOnlyExchangesTheLabels) {
  ttestcallsession session;
  // The register is left without a value because this list is inspected and not run.
  const TRegister tested = session.hlcg->new_integer_register(&session.list, int64_type);
  auto* operand = new ncgmat_is_zero_node(tested, boolean);
  auto* node = keep(new ncgmat_jump_not(operand));
  node->resultdef = boolean;
  generate(session, node);
  ASSERT_TRUE(node->negated);
  ASSERT_EQ(node->location.kind, LOC_JUMP);
  EXPECT_EQ(node->location.true_label, operand->location.false_label);
  EXPECT_EQ(node->location.false_label, operand->location.true_label);
  // The operand's compare and jump, nothing more.
  EXPECT_EQ(list_text(session.list).find("cmpb"), list_text(session.list).rfind("cmpb")) << list_text(session.list);

  // An operand that promised a jump but left a register is an internal error.
  ttestcallsession other;
  auto* broken = keep(new ncgmat_jump_not(in_register(other, 1, boolean)));
  broken->left->expectloc = LOC_JUMP;
  broken->resultdef = boolean;
  current_asmdata->current_list = &other.list;
  EXPECT_EQ(error_of([&] { generate_node_code(broken); }), 2012081306);
}

}  // namespace
}  // namespace qxc
