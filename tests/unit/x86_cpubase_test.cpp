// Tests of the x86 vocabulary: the register table, its searches and names,
// conditions and flags with their inversions, register sizes, segment
// registers and the string-instruction helpers.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <string>

#include "codegen/cgbase.h"
#include "codegen_fixture.h"
#include "cpu/x86/cpubase.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_mm;
using qxc_test::x86_st;
using qxc_test::x86_xmm;
using qxc_test::x86_ymm;

// Parts of a register do not always have names of their own: the single and double parts of vector
// register 3 both read "xmm3", while the full-width register reads "ymm3". The table-backed cases
// sit next to a virtual register, whose name must match what virtual_register_name gives.
TEST(X86Registers, NamesOfRegistersTheirPartsAndVirtualOnes) {
  struct Case {
    TRegister r;
    const char* name;
  };
  const TRegister virtual_int = make_register(R_INTREGISTER, 40, R_SUBD);
  // The text is kept in a named string because the case table stores only a char pointer; a
  // pointer into a temporary would dangle before the loop reads it.
  const std::string virtual_name = virtual_register_name(virtual_int).str();
  const Case cases[] = {
      {x86_ymm(3), "ymm3"},
      {make_register(R_MMREGISTER, 3, R_SUBMMS), "xmm3"},
      {make_register(R_MMREGISTER, 3, R_SUBMMD), "xmm3"},
      {x86_mm(2), "mm2"},
      {make_register(R_MMXREGISTER, 2, R_SUBD), "mm2"},
      {NR_AH, "ah"},
      {NR_EBP, "ebp"},
      {NR_ST, "st"},
      {x86_st(3), "st(3)"},
      {make_register(R_SPECIALREGISTER, 31, R_SUBNONE), "tr7"},
      {virtual_int, virtual_name.c_str()},
  };
  for (const Case& c : cases) EXPECT_EQ(x86_register_name(c.r).str(), c.name);
  // These literals pin the packed form of a register. The register number sits in the low digits,
  // so eax ends in 0000 and ymm register 3 in 0003; a change to the packing fails here first.
  EXPECT_EQ(NR_EAX, 0x01040000u);
  EXPECT_EQ(x86_ymm(3), 0x040D0003u);
}

// Every entry is found by its number and by its name through the sorted
// indexes, which therefore hold every entry once.
TEST(X86Registers, EveryEntryIsFoundByNumberAndByName) {
  // The loop starts at 1 because index 0 is the answer for a failed search, so a real register
  // must not rely on that slot being found.
  for (int i = 1; i < x86_register_table_size; ++i) {
    const TRegister r = x86_register_numbers[i];
    const char* name = x86_standard_register_names[i];
    // Getting exactly i back also proves the numbers distinct: if two entries shared a number, the
    // search would give one index for both and one of the two passes would fail.
    EXPECT_EQ(find_x86_register_index(r), i) << name;
    EXPECT_EQ(find_x86_register_index_by_name(shortstring(name), x86_standard_register_names.data(),
                                              x86_register_name_index.data()),
              i)
        << name;
  }
  // "st" and st(0) are two entries; the name search tells them apart.
  EXPECT_EQ(find_x86_register_by_name(shortstring("st")), NR_ST);
  EXPECT_EQ(find_x86_register_by_name(shortstring("st(0)")), NR_ST0);
  EXPECT_EQ(find_x86_register_by_name(shortstring("eax")), NR_EAX);
  // The name search is case-sensitive and expects lower case. A miss gives register 0 instead of
  // raising an error, so callers have to test for it.
  EXPECT_EQ(find_x86_register_by_name(shortstring("EAX")), 0u);
  EXPECT_EQ(find_x86_register_by_name(shortstring("")), 0u);
  EXPECT_EQ(find_x86_register_by_name(shortstring("zzz")), 0u);
  // Integer register 9 has no entry in this table, so the search by number reports index 0.
  EXPECT_EQ(find_x86_register_index(make_register(R_INTREGISTER, 9, R_SUBD)), 0);
}

// The x87 and vector registers are numbered as a base plus their own number: st(2) is 11 + 2 = 13
// and xmm7 is 21 + 7 = 28. A register without a number is reported in two ways: the _or_none form
// returns 255, the plain form raises an internal error.
TEST(X86Registers, DwarfNumbers) {
  EXPECT_EQ(x86_dwarf_register_number(NR_ESP), 4);
  EXPECT_EQ(x86_dwarf_register_number(NR_EBP), 5);
  EXPECT_EQ(x86_dwarf_register_number(NR_EIP), 8);
  EXPECT_EQ(x86_dwarf_register_number(x86_st(2)), 13);
  EXPECT_EQ(x86_dwarf_register_number(make_register(R_MMREGISTER, 7, R_SUBMMD)), 28);
  EXPECT_EQ(x86_dwarf_register_number_or_none(NR_DS), 255);
  EXPECT_EQ(internal_error_of([] { x86_dwarf_register_number(NR_DS); }), 200603251);
}

// DS, ES and SS count as interchangeable, while FS matches itself and not DS, and CS does not
// match DS. Both arguments must be segment registers; passing eax raises an internal error instead
// of returning false.
TEST(X86Registers, SegmentRegisters) {
  EXPECT_TRUE(x86_segment_registers_equivalent(NR_DS, NR_SS));
  EXPECT_TRUE(x86_segment_registers_equivalent(NR_ES, NR_DS));
  EXPECT_TRUE(x86_segment_registers_equivalent(NR_FS, NR_FS));
  EXPECT_FALSE(x86_segment_registers_equivalent(NR_DS, NR_FS));
  EXPECT_FALSE(x86_segment_registers_equivalent(NR_CS, NR_DS));
  EXPECT_EQ(internal_error_of([] { x86_segment_registers_equivalent(NR_DS, NR_EAX); }), 2013062301);
  EXPECT_FALSE(is_x86_segment_register(NR_FLAGS));
}

TEST(X86Registers, SizesOfRegisters) {
  struct Case {
    TRegister r;
    TCgSize size;
    topsize opsize;
  };
  // The operand size is coarser than the register size: the mm, xmm and ymm registers and the
  // single part all give S_MD, though their sizes run from OS_F32 to OS_M256.
  const Case cases[] = {
      {NR_AH, OS_8, S_B},          {NR_AX, OS_16, S_W},
      {NR_ESI, OS_32, S_L},        {x86_st(3), OS_F80, S_FL},
      {x86_mm(1), OS_M64, S_MD},   {x86_xmm(1), OS_M128, S_MD},
      {x86_ymm(1), OS_M256, S_MD}, {make_register(R_MMREGISTER, 1, R_SUBMMS), OS_F32, S_MD},
      {NR_FS, OS_16, S_W},         {NR_EFLAGS, OS_32, S_L},
      {NR_EIP, OS_32, S_L},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(x86_register_cgsize(c.r), c.size) << x86_register_name(c.r).str();
    EXPECT_EQ(x86_register_operand_size(c.r), c.opsize) << x86_register_name(c.r).str();
  }
  // This is the value of NR_EAX with its leading 01 cleared, so it no longer carries the integer
  // register type and has no size.
  EXPECT_EQ(internal_error_of([] { x86_register_cgsize(0x00040000); }), 2003031801);
  EXPECT_EQ(internal_error_of([] { x86_register_cgsize(make_register(R_ADDRESSREGISTER, 0, R_SUBD)); }),
            2003031801);
  EXPECT_EQ(internal_error_of([] { x86_register_operand_size(make_register(R_TEMPREGISTER, 0, R_SUBD)); }),
            200303181);
}

TEST(X86Registers, SubRegistersOfSizes) {
  struct Case {
    TRegisterType type;
    TCgSize size;
    TSubRegister sub;
  };
  // Signedness and element kind do not matter, the width does: OS_S8 gives R_SUBL, and 128, 256
  // and 512 bits give R_SUBMMX, R_SUBMMY and R_SUBMMZ whichever vector flavour is asked for.
  // Scalar floats in a vector register pick R_SUBMMS or R_SUBMMD, and OS_M64 has no part of its
  // own.
  const Case cases[] = {
      {R_INTREGISTER, OS_S8, R_SUBL},    {R_INTREGISTER, OS_16, R_SUBW},   {R_INTREGISTER, OS_S32, R_SUBD},
      {R_INTREGISTER, OS_64, R_SUBQ},    {R_MMREGISTER, OS_M64, R_SUBNONE}, {R_MMREGISTER, OS_MD128, R_SUBMMX},
      {R_MMREGISTER, OS_MS256, R_SUBMMY}, {R_MMREGISTER, OS_M512, R_SUBMMZ}, {R_FPUREGISTER, OS_F64, R_SUBD},
      {R_MMREGISTER, OS_F32, R_SUBMMS},  {R_MMREGISTER, OS_F64, R_SUBMMD},
  };
  for (const Case& c : cases) EXPECT_EQ(x86_cgsize_to_subregister(c.type, c.size), c.sub) << tcgsize_name(c.size).str();
  EXPECT_EQ(internal_error_of([] { x86_cgsize_to_subregister(R_MMREGISTER, OS_C64); }), 2009071901);
  EXPECT_EQ(internal_error_of([] { x86_cgsize_to_subregister(R_INTREGISTER, OS_F32); }), 2009071902);
  // OS_F80 is refused here although x86_register_cgsize reports it for st(3), so a size read from
  // an x87 register cannot be passed back to get its subregister.
  EXPECT_EQ(internal_error_of([] { x86_cgsize_to_subregister(R_FPUREGISTER, OS_F80); }), 200301231);
  EXPECT_EQ(internal_error_of([] { x86_cgsize_to_subregister(R_INTREGISTER, OS_128); }), 200301231);
}

TEST(X86Conditions, InversionsAndFlags) {
  // Every condition but the parity ones is its inverse's inverse; C_P and
  // C_PE invert to C_NP, C_NP and C_PO to C_P.
  for (std::size_t c = 0; c < TAsmCond_count; ++c) {
    const auto cond = static_cast<TAsmCond>(c);
    // These two are aliases that do not survive a round trip: C_PE goes to C_NP and then to C_P,
    // and C_PO goes to C_P and then to C_NP.
    if (cond == C_PE || cond == C_PO) continue;
    EXPECT_EQ(invert_x86_condition(invert_x86_condition(cond)), cond) << x86_condition_names[c];
  }
  EXPECT_EQ(invert_x86_condition(C_PE), C_NP);
  EXPECT_EQ(invert_x86_condition(C_P), C_NP);
  EXPECT_EQ(invert_x86_condition(C_PO), C_P);
  EXPECT_EQ(invert_x86_condition(C_A), C_NA);
  EXPECT_EQ(invert_x86_condition(C_None), C_None);
  // The name table is indexed by the condition's value, so the enum and the table have to keep the
  // same order.
  EXPECT_STREQ(x86_condition_names[C_NBE], "nbe");

  struct FlagCase {
    TResFlags flags, inverse;
    TAsmCond condition;
  };
  const FlagCase flag_cases[] = {{F_E, F_NE, C_E},  {F_G, F_LE, C_G},   {F_L, F_GE, C_L},
                                 {F_C, F_NC, C_C},  {F_A, F_BE, C_A},   {F_AE, F_B, C_AE},
                                 {F_S, F_NS, C_S},  {F_O, F_NO, C_O},   {F_NO, F_O, C_NO}};
  // Inversion works in place on its argument, so a second call must restore the first value; this
  // checks each pair in both directions.
  for (const FlagCase& c : flag_cases) {
    TResFlags f = c.flags;
    invert_x86_flags(f);
    EXPECT_EQ(f, c.inverse);
    invert_x86_flags(f);
    EXPECT_EQ(f, c.flags);
    EXPECT_EQ(x86_flags_to_condition(c.flags), c.condition);
  }
  // The F_F flags invert within their own group: F_FA becomes F_FBE, not F_BE.
  TResFlags f = F_FA;
  invert_x86_flags(f);
  EXPECT_EQ(f, F_FBE);
  f = F_FAE;
  invert_x86_flags(f);
  EXPECT_EQ(f, F_FB);
  // The conversion does not accept these flags and raises an internal error, so code holding one
  // has to deal with it before asking for a condition.
  EXPECT_EQ(internal_error_of([] { x86_flags_to_condition(F_FA); }), 2014041301);
  EXPECT_EQ(internal_error_of([] { x86_flags_to_condition(F_FE); }), 2014041301);
}

TEST(X86Opcodes, NamesAndClasses) {
  EXPECT_STREQ(x86_intel_opcode_names[A_NONE], "none");
  EXPECT_STREQ(x86_intel_opcode_names[A_AAA], "aaa");
  // Conditional families are stored without their condition: the entry for A_Jcc is just "j", to
  // which a condition name such as "nbe" can be added to give "jnbe".
  EXPECT_STREQ(x86_intel_opcode_names[A_CMOVcc], "cmov");
  EXPECT_STREQ(x86_intel_opcode_names[A_Jcc], "j");
  EXPECT_STREQ(x86_intel_opcode_names[A_SETcc], "set");
  // The first real opcode and the last one are pinned, so an opcode added at either end shows up
  // here.
  EXPECT_EQ(A_AAA, 1);
  EXPECT_EQ(static_cast<std::size_t>(A_PREFETCHWT1), TAsmOp_count - 1);
  // The loop and jcxz forms count as jumps too, but ret, int and xbegin do not, although they also
  // transfer control.
  for (TAsmOp op : {A_CALL, A_JMP, A_Jcc, A_LCALL, A_LJMP, A_JCXZ, A_JECXZ, A_LOOP, A_LOOPZ, A_LOOPNZ})
    EXPECT_TRUE(is_x86_jump_or_call_opcode(op)) << x86_intel_opcode_names[op];
  for (TAsmOp op : {A_RET, A_INT, A_XBEGIN, A_MOV}) EXPECT_FALSE(is_x86_jump_or_call_opcode(op));
}

TEST(X86Opcodes, StringInstructions) {
  struct Case {
    TAsmOp sized, generic;
    topsize size;
  };
  // The d suffix means a 32-bit element, hence S_L. A_CMPSD belongs here as the string compare,
  // even though SSE has an instruction with the same mnemonic.
  const Case cases[] = {{A_MOVSB, A_MOVS, S_B}, {A_CMPSD, A_CMPS, S_L}, {A_SCASW, A_SCAS, S_W},
                        {A_LODSD, A_LODS, S_L}, {A_STOSB, A_STOS, S_B}, {A_INSW, A_INS, S_W},
                        {A_OUTSD, A_OUTS, S_L}};
  for (const Case& c : cases) {
    // The sized and generic predicates do not overlap: movsb is sized only, movs is generic.
    EXPECT_TRUE(is_x86_sized_string_instruction(c.sized));
    EXPECT_FALSE(is_x86_string_instruction(c.sized));
    EXPECT_TRUE(is_x86_string_instruction(c.generic));
    EXPECT_TRUE(is_x86_any_string_instruction(c.generic));
    EXPECT_EQ(x86_string_instruction_generic_form(c.sized), c.generic);
    EXPECT_EQ(x86_string_instruction_operand_size(c.sized), c.size);
  }
  struct OperandCase {
    TAsmOp op;
    int count;
    // Both are operand indexes, and 255 means that there is no such memory operand.
    std::uint8_t source, destination;
  };
  // Operands follow Intel order. movs writes operand 0 from operand 1, whereas cmps names its
  // source first. ins and outs have two operands but one index each, since the other operand is
  // the port; scas and stos use the accumulator implicitly, so their only operand is the
  // destination.
  const OperandCase operand_cases[] = {{A_MOVS, 2, 1, 0}, {A_CMPS, 2, 0, 1},   {A_SCAS, 1, 255, 0},
                                       {A_LODS, 1, 0, 255}, {A_STOS, 1, 255, 0}, {A_INS, 2, 255, 0},
                                       {A_OUTS, 2, 1, 255}};
  for (const OperandCase& c : operand_cases) {
    EXPECT_EQ(x86_string_instruction_operand_count(c.op), c.count);
    EXPECT_EQ(x86_string_instruction_source_operand(c.op), c.source);
    EXPECT_EQ(x86_string_instruction_destination_operand(c.op), c.destination);
  }
  EXPECT_FALSE(is_x86_any_string_instruction(A_MOV));
  // Each helper takes one form only: the generic-form lookup refuses the already generic A_MOVS,
  // and the operand count refuses the sized A_MOVSB. A sized opcode must therefore be converted to
  // its generic form before its operands are queried.
  EXPECT_EQ(internal_error_of([] { x86_string_instruction_generic_form(A_MOVS); }), 2017101201);
  EXPECT_EQ(internal_error_of([] { x86_string_instruction_operand_size(A_MOV); }), 2017101202);
  EXPECT_EQ(internal_error_of([] { x86_string_instruction_operand_count(A_MOVSB); }), 2017101203);
  EXPECT_EQ(internal_error_of([] { x86_string_instruction_source_operand(A_MOV); }), 2017101102);
  EXPECT_EQ(internal_error_of([] { x86_string_instruction_destination_operand(A_MOV); }), 2017101202);
}

}  // namespace
}  // namespace qxc

#endif
