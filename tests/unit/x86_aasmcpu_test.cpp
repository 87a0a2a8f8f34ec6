// Tests of the x86 instruction class: the template table and its order,
// operand types and template matching, the messages of impossible
// combinations, the property, operand-access and attribute tables, spill
// instructions, segment prefixes, references and code padding.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstring>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen_fixture.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/aasmcpu_spill.h"
#include "driver/globals.h"
#include "scanner_fixture.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;
using qxc_test::x86_xmm;

// Copies a template's code bytes up to the first zero, which ends the sequence, so the expected
// lists in the tests leave the zero out. For A_AAA the result is the two bytes 0x01 and 0x37. A
// code that fills the whole array is copied entire.
std::vector<std::uint8_t> x86a_code(const tinsentry& entry) {
  std::vector<std::uint8_t> code;
  for (std::uint8_t b : entry.code) {
    if (b == 0) break;
    code.push_back(b);
  }
  return code;
}

// Fetches the type word of operand n by copying all four words out of the record. Since the record
// is packed, the array may be misaligned, and memcpy from a byte address avoids forming a pointer
// to misaligned words. n must lie in 0 to 3; slots from operand_count on are not meant to be
// compared.
std::uint32_t x86a_operand_type(const tinsentry& entry, int n) {
  std::uint32_t types[4];
  std::memcpy(types, reinterpret_cast<const unsigned char*>(&entry) + offsetof(tinsentry, operand_types), sizeof types);
  return types[n];
}

// Gives the type word of operand n as the instruction holds it now. The index follows the current
// operand order, so callers compare it with Intel-order lists only after find_template has
// rearranged the operands. The cast makes it comparable with the unsigned table constants.
std::uint32_t x86a_type(const taicpu& instruction, int n) {
  return static_cast<std::uint32_t>(instruction.operands[n]->operand_flags);
}

// Sets up the assembler data and opcode tables that the tests need, and owns the instructions they
// build. Tests pass new instructions through keep, so that they are freed at the end even when an
// assertion leaves the test early.
class X86Instructions : public testing_scanner::ScannerFixture {
 protected:
  // The base fixture comes first and is torn down last. current_asmdata is only a second pointer
  // to the object that data owns.
  void SetUp() override {
    ScannerFixture::SetUp();
    cgbase_initialisation();
    target_assembler.label_prefix = ".L";
    data = create<TAsmData>(&module_name);
    current_asmdata = data;
    init_x86_assembler_tables();
  }
  // The instructions go before data, because the call and jump tests give them symbols obtained
  // from data. The global pointer is cleared before its object is freed, so it never dangles.
  void TearDown() override {
    for (taicpu* i : made) free_object(i);
    current_asmdata = nullptr;
    free_object(data);
    ScannerFixture::TearDown();
  }
  // Takes ownership and hands the same pointer back, so a creation call can be wrapped in it. Pass
  // an instruction only once: TearDown frees every entry, and a second entry would free it twice.
  taicpu* keep(taicpu* i) {
    made.push_back(i);
    return i;
  }
  // Joins the numbers of the messages shown so far, each followed by a semicolon, in the order
  // shown: one message 8007 gives "8007;", none gives an empty string. Messages pile up, so a test
  // clears the list between two checks.
  std::string message_numbers() const {
    std::string out;
    for (const auto& m : testing_scanner::shown_messages) out += std::to_string(m.number) + ";";
    return out;
  }

  // A member and not a temporary, because data is created from its address and lives until
  // TearDown.
  shortstring module_name{"MYUNIT"};
  TAsmData* data = nullptr;
  std::vector<taicpu*> made;
};

// ---------------------------------------------------------------------------
// The table.

TEST_F(X86Instructions, TheTableIsSortedAndEveryOpcodeHasItsFirstTemplate) {
  // The records are packed: their fields are read by value, never bound to
  // a reference.
  auto opcode_at = [](std::int32_t k) -> TAsmOp { return x86_instruction_templates[k].opcode; };
  // Entry 0 is the placeholder for A_NONE and takes no operands.
  EXPECT_EQ(opcode_at(0), A_NONE);
  EXPECT_EQ(static_cast<int>(x86_instruction_templates[0].operand_count), 0);
  // Equal neighbours are allowed, since an opcode may have several templates. Only a step down
  // breaks the order that keeps an opcode's templates together.
  for (int k = 1; k < x86_template_count; ++k) ASSERT_LE(opcode_at(k - 1), opcode_at(k)) << k;
  // Together with the sorted order, two looks prove that an index is the first: the entry there
  // has the opcode and the entry before it does not. An opcode with no template at all fails here
  // as well.
  for (std::size_t op = 0; op < TAsmOp_count; ++op) {
    const std::int32_t first = x86_first_template(static_cast<TAsmOp>(op));
    ASSERT_GE(first, 0) << x86_intel_opcode_names[op];
    EXPECT_EQ(opcode_at(first), op);
    // Index 0 has no predecessor to look at.
    if (first > 0) {
      EXPECT_NE(opcode_at(first - 1), op);
    }
  }
}

// Picks out single templates by opcode and exact operand types, then compares their code bytes and
// flags. The types stand in Intel order, the destination first.
TEST_F(X86Instructions, RowsOfTheTable) {
  struct Row {
    TAsmOp op;
    std::vector<std::uint32_t> types;
    std::vector<std::uint8_t> code;
    std::vector<tinsflag> flags;
  };
  const Row rows[] = {
      {A_AAA, {}, {0x01, 0x37}, {IF_NOX86_64, IF_8086}},
      {A_ADD, {0x208000, 0x20900E}, {0xD0, 0x01, 0x01, 0x41}, {IF_SM, IF_8086}},
      {A_ADD, {0x20800E, 0x2101}, {0xD0, 0x01, 0x83, 0x80, 0x0D}, {IF_8086}},
      {A_ADD, {0x219004, 0x2000}, {0xD0, 0x01, 0x05, 0x21}, {IF_SM, IF_386}},
      {A_MOV, {0x209004, 0x2000}, {0xD5, 0x08, 0xB8, 0x21}, {IF_SD, IF_386}},
      {A_JMP, {0x2001}, {0x01, 0xEB, 0x28}, {IF_8086, IF_PASS2}},
      {A_JMP, {0x2006}, {0xD0, 0x01, 0xE9, 0x34}, {IF_8086, IF_PASS2}},
      {A_Jcc, {0x2040}, {0xD0, 0x01, 0x0F, 0x0B, 0x80, 0x34}, {IF_386, IF_PASS2}},
      {A_PUSH, {0x401002}, {0x06}, {IF_NOX86_64, IF_8086}},
      {A_VADDPD, {0x8009000, 0x8009000, 0x8008000}, {0xF1, 0xF2, 0xF4, 0xF8, 0x01, 0x58, 0x3D, 0x50},
       {IF_AVX, IF_SANDYBRIDGE}},
      {A_VBLENDVPS, {0x4009000, 0x4009000, 0x4008000, 0x4009000}, {0xF1, 0xF2, 0xFA, 0x01, 0x4A, 0x3D, 0x50, 0xF7},
       {IF_AVX, IF_SANDYBRIDGE}},
      {A_VGATHERDPS, {0x4009000, 0x4209004, 0x4009000}, {0xF1, 0xF2, 0xF9, 0x01, 0x92, 0x3E, 0x48}, {IF_AVX2}},
  };
  for (const Row& row : rows) {
    bool found = false;
    // The bound is tested before the entry is read, so the search also ends properly for an opcode
    // whose templates close the table.
    for (int k = x86_first_template(row.op); k < x86_template_count && x86_instruction_templates[k].opcode == row.op;
         ++k) {
      const tinsentry& entry = x86_instruction_templates[k];
      // Templates with another operand count are passed over first; the types are then compared
      // for just the operands the row lists.
      if (entry.operand_count != row.types.size()) continue;
      bool same = true;
      for (std::size_t n = 0; n < row.types.size(); ++n) same &= x86a_operand_type(entry, static_cast<int>(n)) == row.types[n];
      if (!same) continue;
      // The search goes on after a hit, so if two templates had the same types, both would have to
      // carry the expected code and flags.
      found = true;
      EXPECT_EQ(x86a_code(entry), row.code) << x86_intel_opcode_names[row.op];
      tinsflags expected;
      for (tinsflag f : row.flags) expected.include(f);
      // Copied out of the packed record first, as the comparison would otherwise bind a reference
      // to a field that may be misaligned.
      const tinsflags flags = entry.flags;
      EXPECT_TRUE(flags == expected) << x86_intel_opcode_names[row.op];
    }
    // Without this check a row whose types match no template would pass unnoticed, as the
    // comparisons above would never run.
    EXPECT_TRUE(found) << x86_intel_opcode_names[row.op];
  }
}

// The forms that must be tried first: the sign-extended byte immediate before
// the accumulator and full-immediate forms, and the short jumps before the
// near ones.
TEST_F(X86Instructions, ShortFormsStandBeforeLongOnes) {
  for (TAsmOp op : {A_ADD, A_ADC, A_SBB, A_SUB, A_AND, A_OR, A_XOR, A_CMP}) {
    // -1 stands for "not seen yet". Each variable keeps the index of the first template of its
    // kind, because the order of the first candidates is what decides.
    int sign_extended = -1, accumulator = -1, full = -1;
    for (int k = x86_first_template(op); x86_instruction_templates[k].opcode == op; ++k) {
      const tinsentry& e = x86_instruction_templates[k];
      if (e.operand_count != 2) continue;
      const std::uint32_t dst = x86a_operand_type(e, 0), src = x86a_operand_type(e, 1);
      if (src == 0x2101 && sign_extended < 0) sign_extended = k;
      if ((dst & OT_SUBCLASS0) && (src & OT_IMMEDIATE) && accumulator < 0) accumulator = k;
      // The full form is recognised by a destination with a bit of OT_REGMEM but none of
      // OT_REGISTER, and by a source that is exactly OT_IMMEDIATE. This keeps out the accumulator
      // form and the sign-extended byte, whose type has further bits.
      if ((dst & OT_REGMEM) && !(dst & OT_REGISTER) && src == OT_IMMEDIATE && full < 0) full = k;
    }
    // This check is needed before the next two: a missing sign-extended form would leave -1, which
    // is less than any index and would pass. A missing accumulator or full form fails by itself,
    // since -1 is not above the index before it.
    EXPECT_GE(sign_extended, 0) << x86_intel_opcode_names[op];
    EXPECT_LT(sign_extended, accumulator) << x86_intel_opcode_names[op];
    EXPECT_LT(accumulator, full) << x86_intel_opcode_names[op];
  }
  // Relies on positions: the short form has to be the opcode's very first template and the near
  // form the one right after it. A template put between them fails here.
  for (TAsmOp op : {A_JMP, A_Jcc}) {
    const tinsentry& short_form = x86_instruction_templates[x86_first_template(op)];
    const tinsentry& near_form = x86_instruction_templates[x86_first_template(op) + 1];
    EXPECT_EQ(x86a_operand_type(short_form, 0), 0x2001u);
    EXPECT_NE(x86a_operand_type(near_form, 0) & OT_IMMEDIATE, 0u);
    const tinsflags short_flags = short_form.flags, near_flags = near_form.flags;
    // The short A_JMP carries IF_PASS2 and the short A_Jcc does not, while both near forms do.
    EXPECT_EQ(short_flags.contains(IF_PASS2), op == A_JMP);
    EXPECT_TRUE(near_flags.contains(IF_PASS2));
  }
}

// Operands are counted here with the source first, unlike in the template table. So A_MOV reads
// operand 1 (Ch_Rop1) and writes operand 2 (Ch_Wop2), which are the indexes 0 and 1 in the access
// rows.
TEST_F(X86Instructions, PropertiesAndOperandAccess) {
  struct Row {
    TAsmOp op;
    std::vector<TInsChange> changes;
  };
  const Row rows[] = {
      {A_MOV, {Ch_Rop1, Ch_Wop2, Ch_NoReadIfEqualRegs}},
      {A_ADD, {Ch_WCarryFlag, Ch_WParityFlag, Ch_WAuxiliaryFlag, Ch_WZeroFlag, Ch_WSignFlag, Ch_WOverflowFlag,
               Ch_Rop1, Ch_Mop2}},
      {A_MOVSD, {Ch_RWESI, Ch_RWEDI, Ch_RDirFlag, Ch_WMemEDI}},
      {A_CALL, {Ch_Rop1, Ch_All}},
      {A_Jcc, {Ch_RFLAGScc}},
  };
  for (const Row& row : rows) {
    tinschangeset expected;
    for (TInsChange c : row.changes) expected.include(c);
    // The sets must be equal, so a property too many fails just as a missing one does.
    EXPECT_TRUE(x86_opcode_properties[row.op] == expected) << x86_intel_opcode_names[row.op];
  }
  int empty = 0;
  for (const tinschangeset& set : x86_opcode_properties) empty += set.empty();
  // Counts the opcodes with no property at all. A new opcode whose set is left empty raises the
  // count and fails here, so the number has to change together with the table.
  EXPECT_EQ(empty, 27);

  struct Access {
    TAsmOp op;
    int operands;
    topertype access[3];
  };
  const Access accesses[] = {
      {A_MOV, 2, {operand_read, operand_write}},
      {A_ADD, 2, {operand_read, operand_readwrite}},
      {A_XADD, 2, {operand_readwrite, operand_readwrite}},
      {A_SHLD, 3, {operand_read, operand_read, operand_readwrite}},
      {A_PINSRW, 3, {operand_read, operand_read, operand_readwrite}},
      {A_IMUL, 1, {operand_read}},
      {A_IMUL, 2, {operand_read, operand_readwrite}},
      {A_IMUL, 3, {operand_read, operand_read, operand_write}},
      // The SSE2 move of the string instruction's name, by operand position.
      {A_MOVSD, 2, {operand_read, operand_write}},
      {A_VMOVSS, 2, {operand_read, operand_write}},
  };
  for (const Access& a : accesses) {
    taicpu* i = keep(taicpu::create_without_operands(a.op, S_NO));
    // All operands are set before the first query, because the answer can depend on their number.
    // Index 1 of A_IMUL is read and written with two operands, but only read with three. One loop
    // that set and asked in turn would see the wrong count.
    for (int n = 0; n < a.operands; ++n) i->set_register_operand(n, NR_EAX);
    for (int n = 0; n < a.operands; ++n)
      EXPECT_EQ(i->get_operand_access_type(n), a.access[n]) << x86_intel_opcode_names[a.op] << " " << n;
  }
  taicpu* movsd = keep(taicpu::create_with_two_registers(A_MOVSD, S_NO, x86_xmm(0), x86_xmm(1)));
  // With two operands the valid indexes are 0 and 1; asking for index 2 raises an internal error.
  EXPECT_EQ(internal_error_of([&] { movsd->get_operand_access_type(2); }), 200506055);
  // The same instruction grows by one operand at a time. With one, two and three operands, the
  // first index past the end raises an error number of its own. With four operands even index 0 is
  // refused, as A_IMUL has no such form.
  taicpu* imul = keep(taicpu::create_with_register(A_IMUL, S_L, NR_ECX));
  EXPECT_EQ(internal_error_of([&] { imul->get_operand_access_type(1); }), 2014011802);
  imul->set_register_operand(1, NR_EAX);
  EXPECT_EQ(internal_error_of([&] { imul->get_operand_access_type(2); }), 2014011803);
  imul->set_register_operand(2, NR_EAX);
  EXPECT_EQ(internal_error_of([&] { imul->get_operand_access_type(3); }), 2014011804);
  imul->set_register_operand(3, NR_EAX);
  EXPECT_EQ(internal_error_of([&] { imul->get_operand_access_type(0); }), 2014011805);
}

TEST_F(X86Instructions, AttributesOfOpcodes) {
  struct Row {
    TAsmOp op;
    TMemRefSizeInfo memory;
    bool sse;
    TConstSizeInfo immediate;
  };
  const Row rows[] = {
      {A_MOV, msiUnkown, false, csiUnkown},          {A_MOVSS, msiMem32, true, csiUnkown},
      {A_ADDPD, msiMem128, true, csiUnkown},         {A_PSHUFD, msiMem128, true, csiMem8},
      {A_VADDPS, msiMemRegSize, true, csiUnkown},    {A_VGATHERDPS, msiVMemRegSize, true, csiUnkown},
      {A_VCVTDQ2PD, msiMemRegx64y128, true, csiUnkown}, {A_CVTSI2SS, msiMultiple32, true, csiUnkown},
  };
  for (const Row& row : rows) {
    // The attributes belong to the opcode alone; no instruction or operand is involved. A_MOV
    // shows the answer for an opcode without SSE or AVX forms: both sizes stay unknown.
    const tinsattributes a = get_x86_opcode_attribute_bytes(row.op);
    EXPECT_EQ(static_cast<int>(a.memory_size), static_cast<int>(row.memory)) << x86_intel_opcode_names[row.op];
    EXPECT_EQ(a.has_sse_avx_forms, row.sse) << x86_intel_opcode_names[row.op];
    EXPECT_EQ(static_cast<int>(a.immediate_size), static_cast<int>(row.immediate)) << x86_intel_opcode_names[row.op];
  }
}

// ---------------------------------------------------------------------------
// Matching.

TEST_F(X86Instructions, OperandTypesAndTheTemplatesTheyMatch) {
  struct Case {
    const char* what;
    taicpu* instruction;
    std::vector<std::uint32_t> types;  // Intel order
    std::vector<std::uint8_t> code;    // of the template chosen
  };
  // The arguments are base, index, scale and offset, so this is [ebx+esi*4+8].
  const treference mem = x86_reference(NR_EBX, NR_ESI, 4, 8);
  // The creators take the source first, while the expected types stand in Intel order. The first
  // template that fits wins: 1 has type 0x2101 and takes the sign-extended byte form even for eax,
  // whereas 300 has type 0x2004 and falls through to the accumulator form. Fitting does not mean
  // equal types, as that accumulator template lists 0x2000 for its immediate.
  const Case cases[] = {
      {"add eax, 1", taicpu::create_with_constant_then_register(A_ADD, S_L, 1, NR_EAX), {0x219004, 0x2101},
       {0xD0, 0x01, 0x83, 0x80, 0x0D}},
      {"add eax, 300", taicpu::create_with_constant_then_register(A_ADD, S_L, 300, NR_EAX), {0x219004, 0x2004},
       {0xD0, 0x01, 0x05, 0x21}},
      {"add ecx, 3", taicpu::create_with_constant_then_register(A_ADD, S_L, 3, NR_ECX), {0x229004, 0x2101},
       {0xD0, 0x01, 0x83, 0x80, 0x0D}},
      {"mov eax, 300", taicpu::create_with_constant_then_register(A_MOV, S_L, 300, NR_EAX), {0x219004, 0x2004},
       {0xD5, 0x08, 0xB8, 0x21}},
      // A word-sized constant never becomes a signed byte.
      {"mov ax, 5", taicpu::create_with_constant_then_register(A_MOV, S_W, 5, NR_AX), {0x219002, 0x2002},
       {0xD4, 0x08, 0xB8, 0x19}},
      {"shl eax, 1", taicpu::create_with_constant_then_register(A_SHL, S_L, 1, NR_EAX), {0x219004, 0x12101},
       {0xD5, 0x01, 0xD1, 0x84}},
      {"shl eax, 5", taicpu::create_with_constant_then_register(A_SHL, S_L, 5, NR_EAX), {0x219004, 0x2101},
       {0xD5, 0x01, 0xC1, 0x84, 0x15}},
      {"mov eax, [ebx+esi*4+8]", taicpu::create_with_reference_then_register(A_MOV, S_L, mem, NR_EAX),
       {0x219004, 0xF20C004}, {0xD0, 0x01, 0x8B, 0x48}},
      {"mov eax, [1234h]",
       taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_NO, NR_NO, 0, 0x1234), NR_EAX),
       {0x219004, 0xF21C004}, {0xD5, 0x01, 0xA1, 0x21}},
      {"movzx ecx, byte [mem]", taicpu::create_with_reference_then_register(A_MOVZX, S_BL, mem, NR_ECX),
       {0x229004, 0xF20C001}, {0xD5, 0x02, 0x0F, 0xB6, 0x48}},
      {"movss xmm1, [mem]", taicpu::create_with_reference_then_register(A_MOVSS, S_NO, mem, x86_xmm(1)),
       {0x4009000, 0xF20C000}, {0xDB, 0x02, 0x0F, 0x10, 0x48}},
      {"vgatherdps", [&] {
         // Built in two steps, with the third operand added after creation. The operands are xmm2,
         // the reference and xmm0, and find_template turns them round. The reference has a vector
         // register as its index, which gives it another type than a plain memory operand.
         taicpu* i = taicpu::create_with_register_then_reference(A_VGATHERDPS, S_NO, x86_xmm(2),
                                                                 x86_reference(NR_EAX, x86_xmm(1), 4, 0));
         i->set_register_operand(2, x86_xmm(0));
         return i;
       }(),
       {0x4009000, 0x4209000, 0x4009000}, {0xF1, 0xF2, 0xF9, 0x01, 0x92, 0x3E, 0x48}},
      {"call label", taicpu::create_with_symbol_operand(A_CALL, S_NO, data->reference_external_symbol("f", AT_FUNCTION)),
       {0x2044}, {0xD0, 0x01, 0xE8, 0x34}},
  };
  for (const Case& c : cases) {
    taicpu* i = keep(c.instruction);
    ASSERT_TRUE(i->find_template(nullptr)) << c.what << " " << message_numbers();
    // find_template leaves the operands in Intel order. The type comparison below depends on it,
    // as it indexes the operands in that order.
    ASSERT_EQ(i->operand_order, op_intel);
    ASSERT_EQ(i->operand_count, c.types.size());
    for (std::size_t n = 0; n < c.types.size(); ++n) EXPECT_EQ(x86a_type(*i, static_cast<int>(n)), c.types[n]) << c.what << " " << n;
    EXPECT_EQ(x86a_code(*i->chosen_template), c.code) << c.what;
    // Choosing a template does not yet settle the length: the size stays at -1 after a successful
    // search.
    EXPECT_EQ(i->encoded_size, -1) << c.what;
  }
  // Checked once for all cases, so a search that succeeds but still shows a message is caught too.
  EXPECT_EQ(message_numbers(), "");
  // The text of the operand types for messages.
  taicpu* add = keep(taicpu::create_with_constant_then_register(A_ADD, S_L, 1, NR_EAX));
  // The text below is built from the operand types, which this search fills in.
  add->find_template(nullptr);
  EXPECT_EQ(x86_operand_types_text(*add), "[add reg32,imm8s]");
}

TEST_F(X86Instructions, ImpossibleCombinationsAreReportedAndLeaveNoTemplate) {
  // The source comes first here too: this is an add of xmm1 to eax. The message names the operands
  // in Intel order, hence "[add reg32,xmmreg]".
  taicpu* i = keep(taicpu::create_with_two_registers(A_ADD, S_L, x86_xmm(1), NR_EAX));
  EXPECT_FALSE(i->find_template(nullptr));
  EXPECT_EQ(message_numbers(), "8007;");
  ASSERT_EQ(testing_scanner::shown_messages.size(), 1u);
  EXPECT_NE(testing_scanner::shown_messages[0].text.find("[add reg32,xmmreg]"), std::string::npos);
  EXPECT_EQ(i->chosen_template, nullptr);
  EXPECT_EQ(i->encoded_size, -1);
  // Cleared so that the next check sees only the messages of its own instruction.
  testing_scanner::shown_messages.clear();
  // A sized constant first with no operand size.
  taicpu* push = keep(taicpu::create_with_constant(A_PUSH, S_NO, 1000));
  // Only the message counts here, so the result of the search is not looked at.
  push->find_template(nullptr);
  EXPECT_EQ(message_numbers(), "7048;");
  testing_scanner::shown_messages.clear();
  // A_AAM has the same shape, a lone constant and no operand size, yet it finds its template and
  // shows no message.
  taicpu* aam = keep(taicpu::create_with_constant(A_AAM, S_NO, 10));
  EXPECT_TRUE(aam->find_template(nullptr));
  EXPECT_EQ(message_numbers(), "");
}

// Contrasts the two resets. reset_size_dependent_encoding keeps a template whose choice cannot
// change with distances, while reset_encoding_choice drops any template and starts anew.
TEST_F(X86Instructions, AKeptTemplateIsFinalUnlessItDependsOnDistances) {
  taicpu* add = keep(taicpu::create_with_constant_then_register(A_ADD, S_L, 1, NR_EAX));
  ASSERT_TRUE(add->find_template(nullptr));
  const tinsentry* chosen = add->chosen_template;
  add->reset_size_dependent_encoding();
  EXPECT_EQ(add->chosen_template, chosen);
  add->reset_encoding_choice();
  EXPECT_EQ(add->chosen_template, nullptr);
  // A full reset sets the size to 0, which differs from the -1 that a search leaves behind.
  EXPECT_EQ(add->encoded_size, 0);
  taicpu* jmp = keep(taicpu::create_with_symbol_operand(A_JMP, S_NO, data->reference_external_symbol("g", AT_FUNCTION)));
  jmp->is_jump = true;
  ASSERT_TRUE(jmp->find_template(nullptr));
  // The A_JMP templates carry IF_PASS2, so this jump loses its template and must be matched again
  // once distances are known. The remembered offset goes back to -1 with it.
  jmp->reset_size_dependent_encoding();
  EXPECT_EQ(jmp->chosen_template, nullptr);
  EXPECT_EQ(jmp->last_instruction_offset, -1);
}

TEST_F(X86Instructions, OperandOrderAndReversal) {
  // The operands start as 5, eax, ecx, edx and become edx, ecx, eax, 5 in Intel order.
  taicpu* i = keep(taicpu::create_with_constant_then_three_registers(A_VBLENDVPS, S_NO, 5, NR_EAX, NR_ECX, NR_EDX));
  i->arrange_operands_for_syntax(op_intel);
  EXPECT_EQ(i->operands[0]->reg, NR_EDX);
  EXPECT_EQ(i->operands[1]->reg, NR_ECX);
  EXPECT_EQ(i->operands[2]->reg, NR_EAX);
  EXPECT_EQ(i->operands[3]->val, 5);
  // Asking for the order already in force must change nothing. A blind reversal would put the
  // constant 5 back at index 0.
  i->arrange_operands_for_syntax(op_intel);
  EXPECT_EQ(i->operands[0]->reg, NR_EDX);
  i->arrange_operands_for_syntax(op_att);
  EXPECT_EQ(i->operands[0]->val, 5);
  // The count is forced past the four operands that reverse_operands can handle, to provoke its
  // internal error. It is put back below, because the fixture still has to free an instruction
  // that really has four.
  i->operand_count = 5;
  EXPECT_EQ(internal_error_of([&] { i->reverse_operands(); }), 201108141);
  i->operand_count = 4;
}

TEST_F(X86Instructions, IntelSpellingOfTheReversedX87Forms) {
  struct Case {
    taicpu* instruction;
    TAsmOp intel;
  };
  // The opcode is swapped for its reversed twin in the popping forms, with or without an operand,
  // and in the two-register form whose source is the stack top and whose destination is another
  // register. NR_ST and NR_ST0 both count as the top. With the top as destination, with a single
  // register and no pop, or with a memory operand the opcode stays.
  const Case cases[] = {
      {taicpu::create_without_operands(A_FSUBP, S_NO), A_FSUBRP},
      {taicpu::create_with_two_registers(A_FSUB, S_NO, NR_ST, qxc_test::x86_st(2)), A_FSUBR},
      {taicpu::create_with_two_registers(A_FDIVR, S_NO, NR_ST0, qxc_test::x86_st(2)), A_FDIV},
      {taicpu::create_with_two_registers(A_FSUB, S_NO, qxc_test::x86_st(2), NR_ST), A_FSUB},
      {taicpu::create_with_register(A_FDIVP, S_NO, qxc_test::x86_st(3)), A_FDIVRP},
      {taicpu::create_with_register(A_FDIV, S_NO, qxc_test::x86_st(3)), A_FDIV},
      {taicpu::create_with_reference(A_FSUB, S_FL, x86_reference(NR_EBP)), A_FSUB},
  };
  for (const Case& c : cases) EXPECT_EQ(x86_fpu_opcode_for_intel_syntax(*keep(c.instruction)), c.intel);
}

// ---------------------------------------------------------------------------
// Segment prefixes and references.

TEST_F(X86Instructions, SegmentPrefixesFromReferences) {
  // Takes the reference by value, so the caller's copy keeps its segment.
  auto with_segment = [](treference ref, TRegister segment) {
    ref.segment = segment;
    return ref;
  };
  struct Case {
    const char* what;
    taicpu* instruction;
    TRegister prefix;
  };
  // A prefix is recorded only when the segment differs from the one the address would use anyway.
  // That is DS for a base of eax and SS for a base of ebp, so DS needs no prefix on the former but
  // does on the latter.
  const Case cases[] = {
      {"fs on mov", taicpu::create_with_reference_then_register(A_MOV, S_L, with_segment(x86_reference(NR_EAX), NR_FS), NR_ECX), NR_FS},
      {"ds on mov", taicpu::create_with_reference_then_register(A_MOV, S_L, with_segment(x86_reference(NR_EAX), NR_DS), NR_ECX), NR_NO},
      {"ss on ebp", taicpu::create_with_reference_then_register(A_MOV, S_L, with_segment(x86_reference(NR_EBP), NR_SS), NR_ECX), NR_NO},
      {"ds on ebp", taicpu::create_with_reference_then_register(A_MOV, S_L, with_segment(x86_reference(NR_EBP), NR_DS), NR_ECX), NR_DS},
      {"fs on the source of movs", [&] {
         // Operand 0 is the source at esi and operand 1 the destination at edi. The ES given with
         // the destination is set last, yet it must not replace the FS of the source.
         taicpu* i = taicpu::create_with_reference(A_MOVS, S_B, with_segment(x86_reference(NR_ESI), NR_FS));
         i->set_reference_operand(1, with_segment(x86_reference(NR_EDI), NR_ES));
         return i;
       }(), NR_FS},
      {"es on the destination of movs", [&] {
         // ES on the destination alone gives no prefix: the string instructions address it through
         // ES in any case.
         taicpu* i = taicpu::create_with_reference(A_MOVS, S_B, x86_reference(NR_ESI));
         i->set_reference_operand(1, with_segment(x86_reference(NR_EDI), NR_ES));
         return i;
       }(), NR_NO},
      {"ds on xlat", taicpu::create_with_reference(A_XLAT, S_NO, with_segment(x86_reference(NR_EBX), NR_DS)), NR_NO},
      {"es on xlat", taicpu::create_with_reference(A_XLAT, S_NO, with_segment(x86_reference(NR_EBX), NR_ES)), NR_ES},
  };
  // The prefix is there as soon as the operands are set; no template search is needed first.
  for (const Case& c : cases) EXPECT_EQ(keep(c.instruction)->segment_prefix, c.prefix) << c.what;
  // A copied operand brings its segment.
  taicpu* target = keep(taicpu::create_with_register(A_MOV, S_L, NR_EAX));
  // Operand 0 of the first case is its reference with the FS segment. That instruction is still
  // alive, since the fixture keeps it until TearDown.
  target->set_operand_from(1, *cases[0].instruction->operands[0]);
  EXPECT_EQ(target->segment_prefix, NR_FS);
}

TEST_F(X86Instructions, ReferencesTheirSizesAndSimplification) {
  EXPECT_TRUE(x86_reference_is_32bit(x86_reference(NR_EAX)));
  EXPECT_TRUE(x86_reference_is_16bit(x86_reference(NR_BX, NR_SI, 1)));
  // An address made of an offset alone does not count as 16-bit, even when the offset is as small
  // as 16. A vector index rules it out as well, although the base is ax.
  EXPECT_FALSE(x86_reference_is_16bit(x86_reference(NR_NO, NR_NO, 0, 16)));
  EXPECT_FALSE(x86_reference_is_16bit(x86_reference(NR_AX, x86_xmm(1), 4)));
  EXPECT_EQ(x86_reference_address_size(x86_reference(NR_BP)), 16);
  EXPECT_EQ(x86_reference_default_segment(x86_reference(NR_ESP)), NR_SS);
  // With 32-bit registers only the base decides: ebp as the index leaves the default at DS. In a
  // 16-bit address bp gives SS even in the index place, as the next line shows.
  EXPECT_EQ(x86_reference_default_segment(x86_reference(NR_EAX, NR_EBP, 1)), NR_DS);
  EXPECT_EQ(x86_reference_default_segment(x86_reference(NR_SI, NR_BP, 1)), NR_SS);
  // The code is 32-bit, so an address through bx needs the prefix.
  EXPECT_TRUE(keep(taicpu::create_with_reference(A_INC, S_W, x86_reference(NR_BX)))->needs_address_size_prefix());

  struct Case {
    const char* what;
    treference ref;
    bool inline_assembler;
    TRegister base, index, segment;
    std::uint8_t scale;
  };
  auto seg = [](treference r, TRegister s) {
    r.segment = s;
    return r;
  };
  // A lone ecx becomes the base, and ecx*2 becomes ecx+ecx*1, but ecx*4 has no such split and
  // stays. An ebp base without an offset changes places with an index of scale 1, because x86
  // encodes an ebp base only with a displacement; with offset 8 the swap gains nothing. Inline
  // assembler keeps base and index as written. In the last case SS goes because ebp, now the base,
  // implies it.
  const Case cases[] = {
      {"lone index", x86_reference(NR_NO, NR_ECX, 1, 4), false, NR_ECX, NR_NO, NR_NO, 0},
      {"lone index times 2", x86_reference(NR_NO, NR_ECX, 2), false, NR_ECX, NR_ECX, NR_NO, 1},
      {"lone index times 4", x86_reference(NR_NO, NR_ECX, 4), false, NR_NO, NR_ECX, NR_NO, 4},
      {"ebp base swapped", x86_reference(NR_EBP, NR_EAX, 1), false, NR_EAX, NR_EBP, NR_NO, 1},
      {"ebp base with an offset", x86_reference(NR_EBP, NR_EAX, 1, 8), false, NR_EBP, NR_EAX, NR_NO, 1},
      {"ebp base in inline assembler", x86_reference(NR_EBP, NR_EAX, 1), true, NR_EBP, NR_EAX, NR_NO, 1},
      {"ds dropped", seg(x86_reference(NR_EAX), NR_DS), false, NR_EAX, NR_NO, NR_NO, 0},
      {"es is like ds", seg(x86_reference(NR_EAX), NR_ES), false, NR_EAX, NR_NO, NR_NO, 0},
      {"es kept in inline assembler", seg(x86_reference(NR_EAX), NR_ES), true, NR_EAX, NR_NO, NR_ES, 0},
      {"ebp as lone index in inline assembler", x86_reference(NR_NO, NR_EBP, 1), true, NR_NO, NR_EBP, NR_NO, 1},
      {"ss on the new ebp base", seg(x86_reference(NR_NO, NR_EBP, 1), NR_SS), false, NR_EBP, NR_NO, NR_NO, 0},
  };
  for (const Case& c : cases) {
    // The function changes the reference in place, so it gets a copy of the constant case.
    treference ref = c.ref;
    optimize_x86_reference(ref, c.inline_assembler);
    EXPECT_EQ(ref.base, c.base) << c.what;
    EXPECT_EQ(ref.index, c.index) << c.what;
    EXPECT_EQ(ref.segment, c.segment) << c.what;
    EXPECT_EQ(ref.scale_factor, c.scale) << c.what;
  }
}

// Both registers must be equal, the opcode must be a move, and the registers must be of the type
// asked for. The last line has equal xmm registers but asks for integer registers, so the answer
// is no.
TEST_F(X86Instructions, MovesOntoTheSameRegister) {
  EXPECT_TRUE(keep(taicpu::create_with_two_registers(A_MOV, S_L, NR_EAX, NR_EAX))->is_move_to_same_register(R_INTREGISTER));
  EXPECT_FALSE(keep(taicpu::create_with_two_registers(A_MOV, S_L, NR_EAX, NR_ECX))->is_move_to_same_register(R_INTREGISTER));
  EXPECT_TRUE(keep(taicpu::create_with_two_registers(A_VMOVAPS, S_NO, x86_xmm(2), x86_xmm(2)))->is_move_to_same_register(R_MMREGISTER));
  EXPECT_FALSE(keep(taicpu::create_with_two_registers(A_ADD, S_L, NR_EAX, NR_EAX))->is_move_to_same_register(R_INTREGISTER));
  EXPECT_FALSE(keep(taicpu::create_with_two_registers(A_MOVAPS, S_NO, x86_xmm(2), x86_xmm(2)))->is_move_to_same_register(R_INTREGISTER));
}

// ---------------------------------------------------------------------------
// Spill instructions.

TEST_F(X86Instructions, SpillLoadsAndStores) {
  const treference slot = x86_reference(NR_EBP, NR_NO, 0, -8);
  struct Case {
    TRegister r;
    tfputype fpu;
    TAsmOp op;
    topsize size;
    std::int32_t offset;
  };
  // The opcode follows from the register's kind and part and, for vector registers, from the FPU
  // type: the AVX types take the V forms. ah is the second byte of its register, so its place in
  // the slot is one byte higher: -8 + 1 = -7.
  const Case cases[] = {
      {NR_ECX, fpu_x87, A_MOV, S_L, -8},
      {NR_AX, fpu_x87, A_MOV, S_W, -8},
      {NR_AH, fpu_x87, A_MOV, S_B, -7},
      {make_register(R_MMREGISTER, 1, R_SUBMMS), fpu_sse2, A_MOVSS, S_NO, -8},
      {make_register(R_MMREGISTER, 1, R_SUBMMD), fpu_sse2, A_MOVSD, S_NO, -8},
      {make_register(R_MMREGISTER, 1, R_SUBMMWHOLE), fpu_sse2, A_MOVQ, S_NO, -8},
      {make_register(R_MMREGISTER, 1, R_SUBMMD), fpu_avx, A_VMOVSD, S_NO, -8},
      {make_register(R_MMREGISTER, 1, R_SUBQ), fpu_avx2, A_VMOVQ, S_NO, -8},
  };
  const tfputype saved = current_settings.fpu_type;
  for (const Case& c : cases) {
    // The choice of opcode reads this global setting, so it must be set before the two
    // instructions are created.
    current_settings.fpu_type = c.fpu;
    // Load and store name their operands source first: the slot is operand 0 of the load and
    // operand 1 of the store.
    auto* load = static_cast<taicpu*>(create_spill_load_instruction(slot, c.r));
    auto* store = static_cast<taicpu*>(create_spill_store_instruction(c.r, slot));
    keep(load);
    keep(store);
    EXPECT_EQ(load->opcode, c.op);
    EXPECT_EQ(load->opsize, c.size);
    ASSERT_EQ(load->operands[0]->operand_type, top_ref);
    EXPECT_EQ(load->operands[0]->ref->offset, c.offset);
    EXPECT_EQ(load->operands[1]->reg, c.r);
    EXPECT_EQ(store->opcode, c.op);
    EXPECT_EQ(store->operands[0]->reg, c.r);
    EXPECT_EQ(store->operands[1]->ref->offset, c.offset);
    // The load writes its register, the store its slot.
    EXPECT_EQ(load->get_operand_access_type(1), operand_write);
    EXPECT_EQ(store->get_operand_access_type(0), operand_read);
  }
  current_settings.fpu_type = saved;
  // A vector register part without a spill instruction gives a different error number for load and
  // store, while a register of an unsupported kind gives the same number for both.
  EXPECT_EQ(internal_error_of([&] { create_spill_load_instruction(slot, x86_xmm(1)); }), 200506043);
  EXPECT_EQ(internal_error_of([&] { create_spill_store_instruction(x86_xmm(1), slot); }), 200506042);
  EXPECT_EQ(internal_error_of([&] { create_spill_load_instruction(slot, qxc_test::x86_st(1)); }), 200401041);
  EXPECT_EQ(internal_error_of([&] { create_spill_store_instruction(0x00040001, slot); }), 200401041);
}

// ---------------------------------------------------------------------------
// Code padding.

TEST_F(X86Instructions, CodePaddingIsMadeOfNoOperationSequences) {
  struct Case {
    tcputype cpu;
    int count;
    std::vector<std::uint8_t> bytes;
  };
  // The gap is filled with the longest sequence that fits, then the rest: 5 bytes on cpu_486 are 4
  // + 1, 9 on cpu_386 are 7 + 2, and 13 on cpu_core_avx2 are 11 + 2. The newer processors use the
  // long 0F 1F form, so the same 5 bytes are a single instruction on cpu_Pentium2.
  const Case cases[] = {
      {cpu_486, 5, {0x8D, 0x74, 0x26, 0x00, 0x90}},
      {cpu_Pentium2, 5, {0x0F, 0x1F, 0x44, 0x00, 0x00}},
      {cpu_386, 9, {0x8D, 0xB4, 0x26, 0x00, 0x00, 0x00, 0x00, 0x89, 0xF6}},
      {cpu_core_avx2, 13, {0x66, 0x66, 0x66, 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00, 0x66, 0x90}},
      {cpu_Pentium, 1, {0x90}},
  };
  const tcputype saved = current_settings.cpu_type;
  for (const Case& c : cases) {
    current_settings.cpu_type = c.cpu;
    auto* align = static_cast<tai_align*>(tai_align::create_with_alignment(16));
    // The test sets the size of the gap itself, as no layout takes place here. The field is one
    // byte wide, so a count must stay below 256.
    align->fill_size = static_cast<std::uint8_t>(c.count);
    tfillbuffer buffer;
    const std::uint8_t* bytes = align->get_fill_bytes(buffer, true);
    // The bytes are copied into a vector and compared before the alignment object is freed.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + c.count), c.bytes) << c.count;
    // Code padding without a fill byte of its own reports a register; with its own fill byte, as
    // checked further down, it reports NR_NO.
    EXPECT_EQ(align->reg, NR_ECX);
    free_object(align);
  }
  current_settings.cpu_type = saved;
  // A fill byte of its own is kept.
  auto* filled = static_cast<tai_align*>(tai_align::create_with_alignment_and_fill(8, 0xCC));
  filled->fill_size = 3;
  tfillbuffer buffer;
  // The flag says that the padding stands in code. The byte 0xCC is still repeated for the whole
  // gap, and no sequence for the processor replaces it.
  const std::uint8_t* bytes = filled->get_fill_bytes(buffer, true);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 3), (std::vector<std::uint8_t>{0xCC, 0xCC, 0xCC}));
  EXPECT_EQ(filled->reg, NR_NO);
  free_object(filled);
  // Padding outside code is the fill byte, zero without one of its own.
  auto* data_padding = static_cast<tai_align*>(tai_align::create_with_alignment(8));
  data_padding->fill_size = 3;
  bytes = data_padding->get_fill_bytes(buffer, false);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 3), (std::vector<std::uint8_t>{0, 0, 0}));
  free_object(data_padding);
}

// The names live in a global list, so the test empties it at both ends, to neither inherit names
// nor leave any behind.
TEST(X86NasmExternals, AddedOnceAndMarkedDefined) {
  clear_nasm_external_names();
  // The defined mark only ever goes from false to true: "a" gains it on the second call, and "b"
  // keeps it although the later call passes false.
  add_nasm_external_name("a", false);
  add_nasm_external_name("b", true);
  add_nasm_external_name("a", true);
  add_nasm_external_name("b", false);
  bool defined = false;
  ASSERT_TRUE(find_nasm_external_name("a", defined));
  EXPECT_TRUE(defined);
  ASSERT_TRUE(find_nasm_external_name("b", defined));
  EXPECT_TRUE(defined);
  // The return value tells whether the name is known at all; the mark in the second argument is a
  // separate answer.
  EXPECT_FALSE(find_nasm_external_name("c", defined));
  clear_nasm_external_names();
  EXPECT_FALSE(find_nasm_external_name("a", defined));
}

}  // namespace
}  // namespace qxc

#endif
