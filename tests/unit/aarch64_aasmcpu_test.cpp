// Tests of the AArch64 instruction class: reference classification, spill
// instructions, operand access, shifter operands, copies and the register
// writes the optimiser asks about.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>

#include "codegen/cgbase.h"
#include "codegen/cgutils.h"
#include "codegen_fixture.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/aasmcpu_spill.h"
#include "cpu/aarch64/aoptcpu.h"
#include "cpu/aarch64/aoptcpub.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;

// a64x and a64w give the same register number with a different subregister, 64 bits (R_SUBQ)
// against 32 (R_SUBD). The two values are therefore unequal, which the "mov w0, x0" row further
// down relies on.
constexpr TRegister a64x(int n) { return make_register(R_INTREGISTER, static_cast<TSuperRegister>(n), R_SUBQ); }
constexpr TRegister a64w(int n) { return make_register(R_INTREGISTER, static_cast<TSuperRegister>(n), R_SUBD); }

// clear_reference runs first, so whatever the caller does not pass (index, symbol, shift, address
// kind) stays cleared and a test sets just the field it is about. A base of 0 means no base
// register.
treference a64_base_reference(TRegister base, std::int64_t offset, taddressmode mode = AM_OFFSET) {
  treference ref;
  clear_reference(ref, 8, tvolatilityset());
  ref.base = base;
  ref.offset = offset;
  ref.address_mode = mode;
  return ref;
}

// Starts from a base reference with offset 0 in AM_OFFSET mode. Tests that need an index together
// with an offset or with pre-indexing change the result afterwards.
treference a64_indexed_reference(TRegister base, TRegister index, tshiftmode shift, std::uint8_t amount) {
  treference ref = a64_base_reference(base, 0);
  ref.index = index;
  ref.shift_mode = shift;
  ref.shift_amount = amount;
  return ref;
}

// The ranges depend on the form. A plain ldr/str offset must be a non-negative multiple of the
// access size below 4095 times that size: for 8 bytes the bound is 32760, so 32752 is the last
// simple one. Pre- and post-indexing and ldur take any byte offset from -256 to 255. Pairs take
// signed multiples from -64 to 63 times the size, so 504 is simple and 512 complex, while the
// misaligned 12 is illegal rather than complex.
TEST(Aarch64References, BaseOnlyOffsetsByOpcodeAndSize) {
  struct Case {
    TAsmOp op;
    TCgSize size;
    TOpPostfix postfix;
    std::int64_t offset;
    taddressmode mode;
    tsimplereftype expected;
  } cases[] = {
      {A_LDR, OS_64, PF_None, 32752, AM_OFFSET, sr_simple},
      {A_LDR, OS_64, PF_None, 32760, AM_OFFSET, sr_complex},  // the bound is strict
      {A_LDR, OS_64, PF_None, 4, AM_OFFSET, sr_complex},      // not a multiple of 8
      {A_LDR, OS_64, PF_None, -8, AM_OFFSET, sr_complex},
      {A_LDR, OS_64, PF_None, -256, AM_PREINDEXED, sr_simple},
      {A_STR, OS_64, PF_None, 255, AM_POSTINDEXED, sr_simple},
      {A_STR, OS_64, PF_None, 256, AM_POSTINDEXED, sr_complex},
      {A_LDR, OS_8, PF_B, 4094, AM_OFFSET, sr_simple},
      {A_LDR, OS_8, PF_B, 4095, AM_OFFSET, sr_complex},
      {A_LDUR, OS_64, PF_None, 4, AM_OFFSET, sr_simple},
      {A_LDUR, OS_64, PF_None, -257, AM_OFFSET, sr_complex},
      {A_STUR, OS_32, PF_None, 4, AM_PREINDEXED, sr_complex},
      {A_LDP, OS_64, PF_None, 504, AM_OFFSET, sr_simple},
      {A_LDP, OS_64, PF_None, 512, AM_OFFSET, sr_complex},
      {A_LDP, OS_64, PF_None, 12, AM_OFFSET, sr_internal_illegal},
      {A_LDP, OS_64, PF_None, -512, AM_PREINDEXED, sr_simple},
      {A_STP, OS_64, PF_None, -520, AM_OFFSET, sr_complex},
      {A_STP, OS_32, PF_W, 252, AM_OFFSET, sr_simple},
      {A_LDP, OS_32, PF_B, 0, AM_OFFSET, sr_internal_illegal},
      {A_LDXR, OS_64, PF_None, 0, AM_OFFSET, sr_simple},
      {A_STLXR, OS_64, PF_None, 8, AM_OFFSET, sr_internal_illegal},
      {A_LDTR, OS_64, PF_None, 0, AM_OFFSET, sr_internal_illegal},
      {A_ADD, OS_64, PF_None, 0, AM_OFFSET, sr_internal_illegal},
      {A_LDUR, OS_64, PF_None, 0, AM_POSTINDEXED, sr_internal_illegal},  // post-indexing only for ldr/str/ldp/stp
  };
  for (const Case& c : cases) {
    // All rows share one assertion, so the trace with opcode and offset is what identifies a
    // failing row.
    SCOPED_TRACE(std::string(opcode_text(c.op)) + " at " + std::to_string(c.offset));
    EXPECT_EQ(classify_reference(c.op, c.size, c.postfix, a64_base_reference(a64x(1), c.offset, c.mode)), c.expected);
  }
}

// The shift has to match the access size: 8 bytes go with a shift of 3 and 4 bytes with 2, so LSL
// 3 on a 32-bit load is complex. The unscaled and pair instructions have no form with an index
// register and come out complex too, while an opcode that does not access memory is illegal.
TEST(Aarch64References, BaseAndIndex) {
  struct Case {
    TAsmOp op;
    TCgSize size;
    tshiftmode shift;
    std::uint8_t amount;
    tsimplereftype expected;
  } cases[] = {
      {A_LDR, OS_64, SM_LSL, 3, sr_simple},  {A_LDR, OS_32, SM_LSL, 3, sr_complex},
      {A_LDR, OS_32, SM_UXTW, 2, sr_simple}, {A_STR, OS_64, SM_SXTW, 3, sr_simple},
      {A_LDR, OS_64, SM_None, 0, sr_simple}, {A_LDR, OS_64, SM_LSR, 3, sr_complex},
      {A_LDUR, OS_64, SM_None, 0, sr_complex}, {A_STP, OS_64, SM_None, 0, sr_complex},
      {A_ADD, OS_64, SM_None, 0, sr_internal_illegal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(opcode_text(c.op)) + " shift " + std::to_string(c.amount));
    EXPECT_EQ(classify_reference(c.op, c.size, PF_None, a64_indexed_reference(a64x(1), a64x(2), c.shift, c.amount)),
              c.expected);
  }
  // One address cannot hold both an index register and an immediate offset, so this shape is
  // complex. Pre-indexing with an index register is illegal instead.
  treference with_offset = a64_indexed_reference(a64x(1), a64x(2), SM_None, 0);
  with_offset.offset = 8;
  EXPECT_EQ(classify_reference(A_LDR, OS_64, PF_None, with_offset), sr_complex);
  treference preindexed = a64_indexed_reference(a64x(1), a64x(2), SM_None, 0);
  preindexed.address_mode = AM_PREINDEXED;
  EXPECT_EQ(classify_reference(A_LDR, OS_64, PF_None, preindexed), sr_internal_illegal);
  // For the vector structure opcodes the classification raises an internal error instead of
  // returning a value. The two codes differ because the first reference has an index and the
  // second a base alone, so both paths are covered.
  EXPECT_EQ(internal_error_of([] {
              classify_reference(A_LD1, OS_64, PF_None, a64_indexed_reference(a64x(1), a64x(2), SM_None, 0));
            }),
            2014110704);
  EXPECT_EQ(internal_error_of([] { classify_reference(A_ST2, OS_64, PF_None, a64_base_reference(a64x(1), 0)); }),
            2014110907);
}

TEST(Aarch64References, IllegalAndComplexShapes) {
  // The stack pointer is never an index, whatever else the reference holds.
  for (TAsmOp op : {A_LDR, A_STR, A_LDUR, A_LDP}) {
    EXPECT_EQ(classify_reference(op, OS_64, PF_None, a64_indexed_reference(a64x(1), NR_SP, SM_None, 0)),
              sr_internal_illegal)
        << opcode_text(op);
    // Here the base is missing as well. An ordinary index without a base is only complex (see the
    // x2 case below), so the illegal result shows that the stack pointer check takes precedence.
    EXPECT_EQ(classify_reference(op, OS_64, PF_None, a64_indexed_reference(0, NR_SP, SM_None, 0)), sr_internal_illegal)
        << opcode_text(op);
  }
  // A shift mode has a meaning only for an index; setting it alone makes the reference illegal,
  // even with the shift amount still cleared.
  treference shift_without_index = a64_base_reference(a64x(1), 0);
  shift_without_index.shift_mode = SM_LSL;
  EXPECT_EQ(classify_reference(A_LDR, OS_64, PF_None, shift_without_index), sr_internal_illegal);
  EXPECT_EQ(classify_reference(A_LDR, OS_64, PF_None, a64_indexed_reference(0, a64x(2), SM_None, 0)), sr_complex);
  // An absolute address without a base register is complex even for a small value such as 0x1000.
  EXPECT_EQ(classify_reference(A_LDR, OS_64, PF_None, a64_base_reference(0, 0x1000)), sr_complex);
  // A page offset is the low part of a symbol's address, so the address kind without a symbol is
  // illegal.
  treference page_without_symbol = a64_base_reference(a64x(1), 0);
  page_without_symbol.address_kind = addr_pageoffset;
  EXPECT_EQ(classify_reference(A_LDR, OS_64, PF_None, page_without_symbol), sr_internal_illegal);
  // The stack pointer as base is an ordinary base.
  EXPECT_EQ(classify_reference(A_STR, OS_64, PF_None, a64_base_reference(NR_SP, 16)), sr_simple);
}

TEST(Aarch64References, SymbolReferences) {
  // No object lives at this address. If classify_reference starts to read anything from the
  // symbol, this test needs a real one.
  TAsmSymbol* symbol = reinterpret_cast<TAsmSymbol*>(std::uintptr_t{0x1000});  // only compared with nil
  // The address kind decides which opcode and which other fields are allowed. A GOT reference is
  // simple for a full-size load or a call, but not for a byte load or a store. A page address
  // takes no base. A page offset needs a base in a load, but not in an add, whose source register
  // is an operand of its own; the GOT page offset needs one even there.
  struct Case {
    const char* what;
    TAsmOp op;
    TOpPostfix postfix;
    trefaddr kind;
    TRegister base;
    std::int64_t offset;
    tsimplereftype expected;
  } cases[] = {
      {"plain symbol", A_LDR, PF_None, addr_full, 0, 0, sr_complex},
      {"got load", A_LDR, PF_None, addr_pic, 0, 0, sr_simple},
      {"got call", A_BL, PF_None, addr_pic, 0, 0, sr_simple},
      {"got load of bytes", A_LDR, PF_B, addr_pic, 0, 0, sr_complex},
      {"got store", A_STR, PF_None, addr_pic, 0, 0, sr_complex},
      {"page", A_ADRP, PF_None, addr_page, 0, 0, sr_simple},
      {"page with base", A_ADRP, PF_None, addr_page, a64x(1), 0, sr_internal_illegal},
      {"page offset", A_LDR, PF_None, addr_pageoffset, a64x(1), 0, sr_simple},
      {"page offset without base", A_LDR, PF_None, addr_pageoffset, 0, 0, sr_internal_illegal},
      {"page offset of add without base", A_ADD, PF_None, addr_pageoffset, 0, 0, sr_simple},
      {"page offset with offset", A_LDR, PF_None, addr_pageoffset, a64x(1), 8, sr_internal_illegal},
      {"got page offset without base", A_ADD, PF_None, addr_gotpageoffset, 0, 0, sr_internal_illegal},
  };
  for (const Case& c : cases) {
    // The size passed below is OS_64 for every row, so the byte load differs from the full load by
    // its postfix alone.
    treference ref = a64_base_reference(c.base, c.offset);
    ref.symbol = symbol;
    ref.address_kind = c.kind;
    EXPECT_EQ(classify_reference(c.op, OS_64, c.postfix, ref), c.expected) << c.what;
  }
  // The page offset fills the immediate field of the address, which leaves no room for an index
  // register.
  treference indexed = a64_base_reference(a64x(1), 0);
  indexed.index = a64x(2);
  indexed.symbol = symbol;
  indexed.address_kind = addr_pageoffset;
  EXPECT_EQ(classify_reference(A_LDR, OS_64, PF_None, indexed), sr_internal_illegal);
}

// Offsets from -256 to 255 take the unscaled ldur/stur, larger ones the scaled ldr/str. The scaled
// limit is inclusive here: 32760 = 8 * 4095 is accepted for an x register, although
// classify_reference calls the same offset complex.
TEST(Aarch64Spills, OpcodesAndLimits) {
  struct Case {
    TRegister r;
    std::int64_t offset;
    TAsmOp load;
    TAsmOp store;
  } cases[] = {
      {a64w(3), -256, A_LDUR, A_STUR}, {a64w(3), 255, A_LDUR, A_STUR}, {a64w(3), 256, A_LDR, A_STR},
      {a64x(3), 32760, A_LDR, A_STR},  {make_register(R_MMREGISTER, 2, R_SUBMMD), -8, A_LDUR, A_STUR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset));
    const treference ref = a64_base_reference(NR_X29, c.offset);
    tai_cpu_abstract* load = spilling_create_load(ref, c.r);
    tai_cpu_abstract* store = spilling_create_store(c.r, ref);
    // Loads and stores both put the register first and the memory operand second, so one loop can
    // check and free the two items.
    for (auto [item, op] : {std::pair{load, c.load}, std::pair{store, c.store}}) {
      EXPECT_EQ(item->opcode, op);
      // This one is an assertion that stops the test, because the next lines index the operands.
      ASSERT_EQ(item->operand_count, 2);
      EXPECT_EQ(item->operands[0]->reg, c.r);
      EXPECT_EQ(item->operands[1]->ref->offset, c.offset);
      free_object(item);
    }
  }
  // Offsets fail when neither form can hold them: 258 is past 255 and no multiple of 4, 260 is no
  // multiple of 8, and 4 * 4095 + 4 is one step above the scaled limit. An unsuitable register or
  // subregister gives a different code from a bad offset.
  struct Failure {
    TRegister r;
    std::int64_t offset;
    std::int32_t code;
  } failures[] = {
      {a64w(3), 258, 2014120302},     {a64w(3), -257, 2014120302},  {a64w(3), 4 * 4095 + 4, 2014120302},
      {a64x(3), 260, 2014120302},     {make_register(R_INTREGISTER, 3, R_SUBW), 0, 2014120301},
      {NR_FPSR, 0, 2014120301},    {make_register(R_SPECIALREGISTER, 1, R_SUBQ), 0, 200401041},
  };
  for (const Failure& f : failures) {
    const treference ref = a64_base_reference(NR_X29, f.offset);
    // The free_object call is reached only if no error is raised; it then releases the item that
    // should not have been made.
    EXPECT_EQ(internal_error_of([&] { free_object(spilling_create_load(ref, f.r)); }), f.code) << f.offset;
    EXPECT_EQ(internal_error_of([&] { free_object(spilling_create_store(f.r, ref)); }), f.code) << f.offset;
  }
}

// Most opcodes write their first operand and read the rest; the rows pick the exceptions. Stores
// and compares write no operand, ldp and ldxp write two, and stxr writes its status register. movk
// and bfi keep part of the old value, so their first operand is read as well as written.
TEST(Aarch64Instructions, OperandAccessTypes) {
  struct Case {
    TAsmOp op;
    topertype first, second, third;
  } cases[] = {
      {A_STR, operand_read, operand_read, operand_read},   {A_CMP, operand_read, operand_read, operand_read},
      {A_LDP, operand_write, operand_write, operand_read},  {A_LDXP, operand_write, operand_write, operand_read},
      {A_STXR, operand_write, operand_read, operand_read}, {A_MOVK, operand_readwrite, operand_read, operand_read},
      {A_BFI, operand_readwrite, operand_read, operand_read}, {A_ADD, operand_write, operand_read, operand_read},
      {A_LDR, operand_write, operand_read, operand_read},
  };
  for (const Case& c : cases) {
    // The instruction has no operands at all, so the answers can depend only on the opcode and the
    // operand index.
    taicpu* i = taicpu::create_none(c.op);
    EXPECT_EQ(i->get_operand_access_type(0), c.first) << opcode_text(c.op);
    EXPECT_EQ(i->get_operand_access_type(1), c.second) << opcode_text(c.op);
    EXPECT_EQ(i->get_operand_access_type(2), c.third) << opcode_text(c.op);
    free_object(i);
  }
  // Post-indexing writes the new address back to the base, so x1 is read and written. The question
  // covers only registers inside the reference operand: x0, the destination of the load, is
  // therefore reported as read.
  taicpu* post = taicpu::create_reg_ref(A_LDR, a64x(0), a64_base_reference(a64x(1), 8, AM_POSTINDEXED));
  taicpu* plain = taicpu::create_reg_ref(A_LDR, a64x(0), a64_base_reference(a64x(1), 8));
  EXPECT_EQ(post->get_reference_register_access_type(1, a64x(1)), operand_readwrite);
  EXPECT_EQ(post->get_reference_register_access_type(1, a64x(0)), operand_read);
  EXPECT_EQ(plain->get_reference_register_access_type(1, a64x(1)), operand_read);
  free_object(post);
  free_object(plain);
}

TEST(Aarch64Instructions, MovesToTheSameRegister) {
  const TRegister s0 = make_register(R_MMREGISTER, 0, R_SUBMMS);
  // A move counts only with exactly two equal operands of the register type asked for, and with
  // neither a postfix nor a condition. Each row but the first and the fmov breaks one of these
  // rules.
  struct Case {
    const char* what;
    taicpu* instruction;
    TRegisterType type;
    bool same;
  } cases[] = {
      {"mov w0, w0", taicpu::create_reg_reg(A_MOV, a64w(0), a64w(0)), R_INTREGISTER, true},
      {"mov w0, w0 asked for vectors", taicpu::create_reg_reg(A_MOV, a64w(0), a64w(0)), R_MMREGISTER, false},
      {"mov w0, x0", taicpu::create_reg_reg(A_MOV, a64w(0), a64x(0)), R_INTREGISTER, false},
      {"movs w0, w0", taicpu::create_reg_reg(A_MOV, a64w(0), a64w(0))->set_postfix(PF_S), R_INTREGISTER, false},
      {"conditional mov w0, w0",
       static_cast<taicpu*>(taicpu::create_reg_reg(A_MOV, a64w(0), a64w(0))->assign_condition(C_EQ)),
       R_INTREGISTER, false},
      {"fmov s0, s0", taicpu::create_reg_reg(A_FMOV, s0, s0), R_MMREGISTER, true},
      {"mov w0, w0, w0", taicpu::create_reg_reg_reg(A_MOV, a64w(0), a64w(0), a64w(0)), R_INTREGISTER, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.instruction->is_move_to_same_register(c.type), c.same) << c.what;
    // The table creates the instructions and each row owns its own, so it is freed here once
    // checked.
    free_object(c.instruction);
  }
}

TEST(Aarch64Instructions, ShifterOperandsAreOwnedByTheirInstruction) {
  tshifterop so{SM_LSL, 12};
  taicpu* add = taicpu::create_reg_reg_const_shift(A_ADD, a64x(0), a64x(1), 1, so);
  ASSERT_EQ(add->operand_count, 4);
  ASSERT_EQ(add->operands[3]->operand_type, top_shifterop);
  // A copy has its own record: changing or freeing one leaves the other.
  auto* copy = static_cast<taicpu*>(add->make_copy());
  EXPECT_NE(copy->operands[3]->shifterop, add->operands[3]->shifterop);
  // Only the original is changed to ASR 3; the copy must still read LSL 12 afterwards.
  add->set_shifter_operand(3, tshifterop{SM_ASR, 3});
  // This refers to the record inside the copy. It must not be used after operand 3 is replaced
  // below, which releases that record.
  const auto& copied = *static_cast<const tshifterop*>(copy->operands[3]->shifterop);
  EXPECT_EQ(copied.shiftmode, SM_LSL);
  EXPECT_EQ(copied.shiftimm, 12);
  // The original goes first and the copy is used afterwards, so a shared record would show up as a
  // use after free.
  free_object(add);
  // Replacing a shifter operand by another kind releases its record.
  copy->set_register_operand(3, a64x(4));
  EXPECT_EQ(copy->operands[3]->operand_type, top_reg);
  // Index 4 lies just past the four existing operands; setting it extends the instruction to five.
  copy->set_condition_operand(4, C_GE);
  EXPECT_EQ(copy->operand_count, 5);
  EXPECT_EQ(copy->operands[4]->cc, C_GE);
  free_object(copy);
}

TEST(Aarch64Instructions, ShifterOperandChecks) {
  // The limit follows the register width: a shift of 32 is too large for 32-bit operands, while 63
  // still fits 64-bit ones. With the stack pointer, add takes an extension such as UXTW but not
  // LSR. The wide moves shift by whole 16-bit steps, so 16 and 48 pass, 8 does not, and 32 is
  // outside a w register. mul takes no shifter operand, not even with amount 0.
  struct Case {
    TAsmOp op;
    bool zero, sp, is64;
    tshiftmode mode;
    std::uint32_t amount;
    bool valid;
  } cases[] = {
      {A_ADD, false, false, true, SM_LSL, 63, true},   {A_ADD, false, false, false, SM_LSL, 32, false},
      {A_ADD, true, false, true, SM_LSR, 4, true},     {A_ADD, true, false, true, SM_LSR, 5, false},
      {A_ADD, false, true, true, SM_LSR, 2, false},    {A_ADD, false, true, true, SM_UXTW, 2, true},
      {A_ORR, false, false, false, SM_LSL, 31, true},  {A_ORR, false, false, false, SM_LSL, 32, false},
      {A_ORR, false, false, true, SM_ASR, 1, false},   {A_MOVZ, false, false, false, SM_LSL, 16, true},
      {A_MOVZ, false, false, false, SM_LSL, 32, false}, {A_MOVK, false, false, true, SM_LSL, 48, true},
      {A_MOVN, false, false, true, SM_LSL, 8, false},  {A_MUL, false, false, true, SM_LSL, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_valid_shifter_operand(c.op, c.zero, c.sp, c.is64, c.mode, c.amount), c.valid)
        << opcode_text(c.op) << " " << int(c.mode) << " #" << c.amount;
  // The shifter operand comes right after the last source register: index 3 for add with two
  // sources, index 2 for mvn with one. A load keeps its shift inside the reference, so it has no
  // such position.
  EXPECT_TRUE(shifter_operand_position_allowed(A_ADD, 3));
  EXPECT_FALSE(shifter_operand_position_allowed(A_ADD, 2));
  EXPECT_TRUE(shifter_operand_position_allowed(A_MVN, 2));
  EXPECT_FALSE(shifter_operand_position_allowed(A_LDR, 2));
}

TEST(Aarch64Optimiser, RegistersAnInstructionWrites) {
  TAoptBaseCpu queries;
  // The query ignores the register size but not the register type: writing w3 counts as writing
  // x3, yet not s3. Address write-back counts as a write of the base, as do the second destination
  // of ldp and the partial update by movk.
  struct Case {
    const char* what;
    taicpu* instruction;
    TRegister r;
    bool writes;
  } cases[] = {
      {"ldr x0, [x1], #8 writes x1",
       taicpu::create_reg_ref(A_LDR, a64x(0), a64_base_reference(a64x(1), 8, AM_POSTINDEXED)),
       a64x(1), true},
      {"ldr x0, [x1], #8 writes x0",
       taicpu::create_reg_ref(A_LDR, a64x(0), a64_base_reference(a64x(1), 8, AM_POSTINDEXED)),
       a64x(0), true},
      {"ldr x0, [x1, #8]! writes x1",
       taicpu::create_reg_ref(A_LDR, a64x(0), a64_base_reference(a64x(1), 8, AM_PREINDEXED)),
       a64x(1), true},
      {"ldr x0, [x1, #8] leaves x1",
       taicpu::create_reg_ref(A_LDR, a64x(0), a64_base_reference(a64x(1), 8)), a64x(1), false},
      {"str w0, [x1] leaves w0",
       taicpu::create_reg_ref(A_STR, a64w(0), a64_base_reference(a64x(1), 0)), a64x(0), false},
      {"str w0, [x1] leaves x1",
       taicpu::create_reg_ref(A_STR, a64w(0), a64_base_reference(a64x(1), 0)), a64x(1), false},
      {"mov w3, w4 writes x3", taicpu::create_reg_reg(A_MOV, a64w(3), a64w(4)), a64x(3), true},
      {"mov w3, w4 leaves x4", taicpu::create_reg_reg(A_MOV, a64w(3), a64w(4)), a64x(4), false},
      {"mov w3, w4 leaves s3",
       taicpu::create_reg_reg(A_MOV, a64w(3), a64w(4)), make_register(R_MMREGISTER, 3, R_SUBMMS),
       false},
      {"ldp x2, x3, [sp] writes x3",
       taicpu::create_reg_reg_ref(A_LDP, a64x(2), a64x(3), a64_base_reference(NR_SP, 0)), a64x(3),
       true},
      {"movk x5, #1 writes x5", taicpu::create_reg_const(A_MOVK, a64x(5), 1), a64x(5), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(queries.instruction_writes_register(c.r, c.instruction), c.writes) << c.what;
    free_object(c.instruction);
  }
  // A null instruction writes nothing, so the query has to answer false without reading through
  // the pointer.
  tai_label* label = nullptr;
  EXPECT_FALSE(queries.instruction_writes_register(a64x(0), label));
}

TEST(Aarch64Optimiser, TheInstalledOptimiserLeavesTheListAsItIs) {
  // The optimiser class is a global that aoptcpu_initialisation replaces. It is put back at the
  // end, and the checks in between do not stop the test, so a failed one cannot skip the restore.
  const TAsmOptimizer_class* saved = asmoptimizer_class;
  aoptcpu_initialisation();
  EXPECT_EQ(asmoptimizer_class, &TCpuAsmOptimizer_record);
  TAsmList list;
  // Moving x0 to itself is an obvious candidate for removal, so a count that stays at 2 shows that
  // the optimiser took nothing out.
  list.append_item(taicpu::create_reg_reg(A_MOV, a64x(0), a64x(0)));
  list.append_item(taicpu::create_reg_reg(A_MOV, a64x(1), a64x(0)));
  optimize_assembler_list(&list);
  EXPECT_EQ(list.count, 2);
  // Calls the main pass directly as well: it must report no change and leave p on the same item.
  TAsmOptimizer* optimizer = asmoptimizer_class->create_for_list(&list);
  tai* p = static_cast<tai*>(list.first);
  EXPECT_FALSE(optimizer->main_pass_instruction(p));
  EXPECT_EQ(p, list.first);
  // The optimiser was created for this list, so it is freed before the list's items.
  free_object(optimizer);
  list.free_all_items();
  asmoptimizer_class = saved;
}

}  // namespace
}  // namespace qxc

#endif
