// Tests of the x86 AT&T writers: instruction lines (mnemonics, suffixes,
// operands, references, jump targets), the Solaris and Darwin spellings,
// the AT&T register names and their search, the registered descriptions and
// the object format of $FORMAT.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <string>

#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/agx86att.h"
#include "cpu/x86/itcpugas.h"
#include "driver/systems.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;
using qxc_test::x86_st;
using qxc_test::x86_xmm;

// Adds symbol operands to the fixture; line_of, lines_of, data and dir_ are taken from its base.
class X86Writer : public qxc_test::X86WriterFixture {
 protected:
  // Call and jump targets are requested as AT_DATA too. The expected lines show that this type
  // does not change how a target is spelled.
  TAsmSymbol* symbol(const char* name) { return data->reference_external_symbol(name, AT_DATA); }
  // Starts from a reference without registers and then fills in the symbol and the address kind,
  // so a caller adds a base or index afterwards. The kind picks the spelling: addr_full gives an
  // immediate such as $var+4, and addr_pic gives @GOT in a mov but @PLT in a call.
  treference symbol_reference(const char* name, std::int32_t offset, trefaddr kind = addr_no) {
    treference ref = x86_reference(NR_NO, NR_NO, 0, offset);
    ref.symbol = symbol(name);
    ref.address_kind = kind;
    return ref;
  }
};

TEST_F(X86Writer, InstructionLines) {
  // Each row holds a built instruction and its complete line, with tabs and line end, so a change
  // in spacing fails as well.
  struct Case {
    const char* what;
    taicpu* instruction;
    const char* line;
  };
  // The two references differ only in the scale. Scale 4 prints (,%eax,4), while scale 0 drops the
  // last field and prints (,%eax). The leading comma stays in both, because it marks the empty
  // base.
  treference index_only = x86_reference(NR_NO, NR_EAX, 4);
  treference index_scale0 = x86_reference(NR_NO, NR_EAX, 0);
  // The relative symbol is subtracted from the main one, which gives a-b. The offset of 0 adds no
  // text.
  treference relative = symbol_reference("a", 0);
  relative.relative_symbol = symbol("b");
  // The segment must come before the offset, as in %fs:-4(%ebx), and not inside the parentheses.
  treference segmented = x86_reference(NR_EBX, NR_NO, 0, -4);
  segmented.segment = NR_FS;
  // Operands are given in the order in which AT&T syntax prints them, source first, so the
  // constructor names read like the expected lines. An offset of 0 is left out beside a symbol or
  // register but must be printed when nothing else is there, or the operand would be empty.
  const Case cases[] = {
      {"offset 0 alone", taicpu::create_with_reference(A_INC, S_L, x86_reference(NR_NO)), "\tincl\t0\n"},
      {"symbol+0", taicpu::create_with_reference(A_INC, S_L, symbol_reference("counter", 0)), "\tincl\tcounter\n"},
      {"symbol+8", taicpu::create_with_reference(A_INC, S_L, symbol_reference("counter", 8)), "\tincl\tcounter+8\n"},
      {"symbol-8", taicpu::create_with_reference(A_INC, S_L, symbol_reference("counter", -8)), "\tincl\tcounter-8\n"},
      {"index with scale", taicpu::create_with_reference_then_register(A_MOV, S_L, index_only, NR_ECX),
       "\tmovl\t(,%eax,4),%ecx\n"},
      {"index without scale", taicpu::create_with_reference_then_register(A_MOV, S_L, index_scale0, NR_ECX),
       "\tmovl\t(,%eax),%ecx\n"},
      {"base, index, scale and offset",
       taicpu::create_with_reference_then_register(A_MOVZX, S_BL, x86_reference(NR_EBX, NR_ESI, 2, 12), NR_EDX),
       "\tmovzbl\t12(%ebx,%esi,2),%edx\n"},
      {"segment and relative symbol", taicpu::create_with_register_then_reference(A_MOV, S_L, NR_EAX, segmented),
       "\tmovl\t%eax,%fs:-4(%ebx)\n"},
      {"relative symbol", taicpu::create_with_reference_then_register(A_LEA, S_L, relative, NR_EAX),
       "\tleal\ta-b,%eax\n"},
      {"got", taicpu::create_with_reference_then_register(A_MOV, S_L, [&] {
         // A lambda is used because the base has to be added after symbol_reference returns. The
         // offset stays 0 and there is no index: the writer raises an internal error for a GOT
         // operand that has either.
         treference r = symbol_reference("var", 0, addr_pic);
         r.base = NR_EBX;
         return r;
       }(), NR_EAX),
       "\tmovl\tvar@GOT(%ebx),%eax\n"},
      {"address as immediate", taicpu::create_with_reference_then_register(A_MOV, S_L, symbol_reference("var", 4, addr_full), NR_EAX),
       "\tmovl\t$var+4,%eax\n"},
      {"address 0 as immediate", taicpu::create_with_reference(A_PUSH, S_L, [&] {
         // The same empty reference prints as a plain 0 in the first row, where it is a memory
         // operand. Only addr_full turns it into the immediate $0.
         treference r = x86_reference(NR_NO);
         r.address_kind = addr_full;
         return r;
       }()),
       "\tpushl\t$0\n"},
      {"negative constant", taicpu::create_with_constant_then_register(A_ADD, S_L, -128, NR_ESP), "\taddl\t$-128,%esp\n"},
      {"sse movsd", taicpu::create_with_two_registers(A_MOVSD, S_NO, x86_xmm(1), x86_xmm(0)), "\tmovsd\t%xmm1,%xmm0\n"},
      {"string movsd", taicpu::create_without_operands(A_MOVSD, S_NO), "\tmovsl\n"},
      {"sse cmpsd", taicpu::create_with_constant_then_two_registers(A_CMPSD, S_NO, 1, x86_xmm(1), x86_xmm(0)),
       "\tcmpsd\t$1,%xmm1,%xmm0\n"},
      {"string cmpsd", taicpu::create_without_operands(A_CMPSD, S_NO), "\tcmpsl\n"},
      {"fld from st(1)", taicpu::create_with_register(A_FLD, S_FL, x86_st(1)), "\tfld\t%st(1)\n"},
      {"fld of a double", taicpu::create_with_reference(A_FLD, S_FL, x86_reference(NR_EBP, NR_NO, 0, 8)),
       "\tfldl\t8(%ebp)\n"},
      {"fild of a word", taicpu::create_with_reference(A_FILD, S_IS, x86_reference(NR_EBP)), "\tfilds\t(%ebp)\n"},
      {"fnstsw", taicpu::create_with_register(A_FNSTSW, S_W, NR_AX), "\tfnstsw\t%ax\n"},
      {"fldcw", taicpu::create_with_reference(A_FLDCW, S_W, x86_reference(NR_ESP)), "\tfldcw\t(%esp)\n"},
      {"conditional jump", taicpu::create_conditional_with_symbol(A_Jcc, C_NE, S_NO, symbol("target")), "\tjne\ttarget\n"},
      {"set", [] {
         // The condition is a field apart from the opcode, and this constructor does not take it.
         // The mnemonic is put together from three pieces: set, the condition ae and the size
         // suffix b.
         taicpu* i = taicpu::create_with_register(A_SETcc, S_B, NR_AL);
         i->condition = C_AE;
         return i;
       }(),
       "\tsetaeb\t%al\n"},
      {"cmov", [] {
         // Built in the same way as the set above: cmov, then g, then l for S_L.
         taicpu* i = taicpu::create_with_two_registers(A_CMOVcc, S_L, NR_ECX, NR_EAX);
         i->condition = C_G;
         return i;
       }(),
       "\tcmovgl\t%ecx,%eax\n"},
      {"call through a register", taicpu::create_with_register(A_CALL, S_NO, NR_EAX), "\tcall\t*%eax\n"},
      {"call through memory", taicpu::create_with_reference(A_CALL, S_L, x86_reference(NR_EAX, NR_NO, 0, 8)),
       "\tcall\t*8(%eax)\n"},
      {"call of a routine by PLT", taicpu::create_with_reference(A_CALL, S_NO, symbol_reference("f", 0, addr_pic)),
       "\tcall\tf@PLT\n"},
      {"call with an offset", taicpu::create_with_symbol_and_offset(A_CALL, S_NO, symbol("f"), -4), "\tcall\tf-4\n"},
      {"jump to a constant address", taicpu::create_with_constant(A_JMP, S_NO, 4096), "\tjmp\t4096\n"},
      {"movsx", taicpu::create_with_two_registers(A_MOVSX, S_WL, NR_AX, NR_EDX), "\tmovswl\t%ax,%edx\n"},
      {"vcvtpd2dq of memory", taicpu::create_with_reference_then_register(A_VCVTPD2DQ, S_YMM, x86_reference(NR_EAX), x86_xmm(0)),
       "\tvcvtpd2dqy\t(%eax),%xmm0\n"},
      {"popcnt", taicpu::create_with_two_registers(A_POPCNT, S_L, NR_ECX, NR_EAX), "\tpopcntl\t%ecx,%eax\n"},
      {"movq with a general register", taicpu::create_with_two_registers(A_MOVQ, S_NO, NR_EAX, x86_xmm(0)),
       "\tmovq\t%eax,%xmm0\n"},
      {"cwde", taicpu::create_without_operands(A_CWDE, S_NO), "\tcwtl\n"},
      {"retn", taicpu::create_with_constant(A_RETN, S_W, 8), "\tret\t$8\n"},
      {"st", taicpu::create_with_two_registers(A_FADD, S_NO, x86_st(2), NR_ST), "\tfadd\t%st(2),%st\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(line_of(c.instruction), c.line) << c.what;
}

TEST_F(X86Writer, SolarisAndDarwinSpellings) {
  // The descriptions are picked by position in the table, so the two assertions on their ids stop
  // the test at once if the order of the table changes.
  const tasminfo& solaris = x86_att_assembler_infos[6];
  const tasminfo& darwin = x86_att_assembler_infos[3];
  ASSERT_EQ(solaris.id, as_solaris_as);
  ASSERT_EQ(darwin.id, as_darwin);
  // Solaris names the top of the x87 stack %st(0), where the first table expects %st for the same
  // instruction.
  EXPECT_EQ(lines_of({taicpu::create_with_two_registers(A_FADD, S_NO, x86_st(2), NR_ST)}, solaris),
            "\tfadd\t%st(2),%st(0)\n");
  // The jump is given the size S_L on purpose: no suffix may appear, so the line is je and not
  // jel.
  EXPECT_EQ(lines_of({taicpu::create_conditional_with_symbol(A_Jcc, C_E, S_L, symbol("t"))}, solaris), "\tje\tt\n");
  // Solaris takes no size suffix on set. The general writer adds a b here, as in setaeb above.
  taicpu* set = taicpu::create_with_register(A_SETcc, S_B, NR_AL);
  set->condition = C_E;
  EXPECT_EQ(lines_of({set}, solaris), "\tsete\t%al\n");
  // Darwin leaves the suffix off popcnt, while the general writer prints popcntl for the same
  // operands.
  EXPECT_EQ(lines_of({taicpu::create_with_two_registers(A_POPCNT, S_L, NR_ECX, NR_EAX)}, darwin),
            "\tpopcnt\t%ecx,%eax\n");
  // The Darwin writer writes a 64-bit move with a general register as movd
  // and leaves the item changed.
  taicpu* movq = taicpu::create_with_two_registers(A_MOVQ, S_NO, NR_EAX, x86_xmm(0));
  // The copy has to be made before movq is written, since writing replaces the opcode and a later
  // copy would already hold A_MOVD.
  taicpu* copy = static_cast<taicpu*>(movq->make_copy());
  EXPECT_EQ(lines_of({movq}, darwin), "\tmovd\t%eax,%xmm0\n");
  // This writer is driven by hand, without lines_of, so that the instruction stays with the test
  // and its opcode can be read after the output is closed.
  auto* writer = create<Tx86AppleGNUAssembler>(darwin, false);
  writer->asm_file_name = dir_ + "darwin.s";
  writer->writer->open_output(cut_normal);
  writer->instr_writer->emit_instruction_text(copy);
  writer->writer->close_output();
  free_object(writer);
  EXPECT_EQ(copy->opcode, A_MOVD);
  free_object(copy);
  // The renaming does not reach this move: vmovq between two xmm registers keeps its name.
  taicpu* vmovq = taicpu::create_with_two_registers(A_VMOVQ, S_NO, x86_xmm(1), x86_xmm(0));
  EXPECT_EQ(lines_of({vmovq}, darwin), "\tvmovq\t%xmm1,%xmm0\n");
}

TEST_F(X86Writer, VirtualRegistersAndOperandsTheWriterCannotSpell) {
  // Register number 40 is a virtual one. The expected text is built with virtual_register_name
  // itself, so the test fixes the percent sign and the use of that function, not the form of the
  // name.
  const TRegister virtual_reg = make_register(R_INTREGISTER, 40, R_SUBD);
  EXPECT_EQ(line_of(taicpu::create_with_two_registers(A_MOV, S_L, virtual_reg, NR_EAX)),
            "\tmovl\t%" + virtual_register_name(virtual_reg).str() + ",%eax\n");
  // Offset 4 breaks the rule for GOT operands. The next case sets the offset back to 0 and adds an
  // index instead, so each condition is shown to raise the error by itself.
  EXPECT_EQ(internal_error_of([&] {
              treference got = symbol_reference("v", 4, addr_pic);
              got.base = NR_EBX;
              line_of(taicpu::create_with_reference_then_register(A_MOV, S_L, got, NR_EAX));
            }),
            2015011801);
  EXPECT_EQ(internal_error_of([&] {
              treference got = symbol_reference("v", 0, addr_pic);
              got.base = NR_EBX;
              got.index = NR_ESI;
              line_of(taicpu::create_with_reference_then_register(A_MOV, S_L, got, NR_EAX));
            }),
            2015011801);
  // The operand type is overwritten after construction because a push is built with a register
  // operand. The writer then meets a type it has no text for.
  EXPECT_EQ(internal_error_of([&] {
              taicpu* i = taicpu::create_with_register(A_PUSH, S_L, NR_EAX);
              i->operands[0]->operand_type = top_bool;
              line_of(i);
            }),
            10001);
}

TEST(X86AttNames, OpcodesAndRegisters) {
  struct OpcodeCase {
    TAsmOp op;
    const char* name;
    TAttSuffix suffix;
  };
  // Names of class AttSufNONE are complete as they stand and may already contain a size, as cbtw
  // and pushfl do. Names of class AttSufINTdual get two letters, one for each operand size, so
  // movz becomes movzbl for S_BL.
  const OpcodeCase opcodes[] = {
      {A_NONE, "none", AttSufNONE},   {A_CBW, "cbtw", AttSufNONE},    {A_CDQ, "cltd", AttSufNONE},
      {A_MOVSX, "movs", AttSufINTdual}, {A_MOVZX, "movz", AttSufINTdual}, {A_RETF, "lret", AttSufNONE},
      {A_SEGFS, "fs", AttSufNONE},    {A_IRETD, "iret", AttSufNONE},  {A_PUSHFD, "pushfl", AttSufNONE},
      {A_ADD, "add", AttSufINT},      {A_FADD, "fadd", AttSufFPU},    {A_FIADD, "fiadd", AttSufFPUint},
      {A_VCVTPD2PS, "vcvtpd2ps", AttSufMM}, {A_CMOVcc, "cmov", AttSufINT}, {A_PREFETCHWT1, "prefetchwt1", AttSufINT},
  };
  // Both tables are indexed by the opcode, so an opcode inserted into one table alone shifts its
  // later entries against the other.
  for (const OpcodeCase& c : opcodes) {
    EXPECT_STREQ(att_opcode_names[c.op], c.name);
    EXPECT_EQ(att_opcode_suffix_classes[c.op], c.suffix) << c.name;
  }
  // The opcode classes of the suffixes, by count.
  int counts[6] = {};
  // Walks every opcode, so a single wrong entry changes a total even if it is not in the list
  // above. The opcodes that take a suffix add up to 155; the rest fall under AttSufNONE.
  for (std::size_t op = 0; op < TAsmOp_count; ++op) ++counts[att_opcode_suffix_classes[op]];
  EXPECT_EQ(counts[AttSufINT], 106);
  EXPECT_EQ(counts[AttSufFPU], 32);
  EXPECT_EQ(counts[AttSufFPUint], 12);
  EXPECT_EQ(counts[AttSufINTdual], 2);
  EXPECT_EQ(counts[AttSufMM], 3);

  EXPECT_EQ(find_att_register_by_name(shortstring("%eax")), NR_EAX);
  EXPECT_EQ(find_att_register_by_name(shortstring("%st(3)")), x86_st(3));
  EXPECT_EQ(find_att_register_by_name(shortstring("%zeroflag")), make_register(R_SPECIALREGISTER, 6, R_SUBFLAGZERO));
  // A search without a match gives 0. The name needs its percent sign and is compared by case, so
  // neither eax nor %EAX is found.
  EXPECT_EQ(find_att_register_by_name(shortstring("eax")), 0u);
  EXPECT_EQ(find_att_register_by_name(shortstring("%EAX")), 0u);
  // Names and numbers are parallel tables. The round trip also needs each name to be unique,
  // because a search can give back only one number per name.
  for (int i = 1; i < x86_register_table_size; ++i)
    EXPECT_EQ(find_att_register_by_name(shortstring(att_register_names[i])), x86_register_numbers[i]) << i;
  // The index lists table positions in the order of the names. INVALID comes last because a
  // percent sign sorts before letters in ASCII.
  EXPECT_STREQ(att_register_names[att_register_name_index[0]], "%ah");
  EXPECT_STREQ(att_register_names[att_register_name_index[x86_register_table_size - 1]], "INVALID");
  EXPECT_EQ(att_register_name(make_register(R_MMREGISTER, 2, R_SUBMMD)).str(), "%xmm2");
  EXPECT_STREQ(att_size_suffix_texts[S_FX], "t");
  // Both checks use suffix number 8: its text is Q, and for x87 integer instructions it stands for
  // the size S_IQ.
  EXPECT_EQ(att_suffix_sizes[att_sizes_fpu_integer][8], S_IQ);
  EXPECT_STREQ(att_suffix_texts[8], "Q");
}

TEST(X86AttDescriptions, SevenInTheirOrderWithTheirWriters) {
  // The order is part of the contract: other tests here pick entries 2, 3 and 6 by position.
  const tasm ids[] = {as_gas, as_ggas, as_yasm, as_darwin, as_clang_asdarwin, as_i386_as_aout, as_solaris_as};
  const char* names[] = {"AS", "GAS", "YASM", "AS-DARWIN", "CLANG", "AS_AOUT", "AS-SOL"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(x86_att_assembler_infos[i].id, ids[i]);
    EXPECT_EQ(x86_att_assembler_infos[i].id_text, names[i]);
    EXPECT_EQ(x86_att_assembler_infos[i].comment_prefix, "# ");
  }
  EXPECT_EQ(x86_att_assembler_infos[0].command_line, "--32 -o $OBJ $BIGOBJ $EXTRAOPT $ASM");
  EXPECT_EQ(x86_att_assembler_infos[6].command_line, " -o $OBJ $EXTRAOPT $ASM");
  EXPECT_TRUE(x86_att_assembler_infos[0].supported_targets.contains(system_i386_aros));
  EXPECT_FALSE(x86_att_assembler_infos[1].supported_targets.contains(system_i386_aros));
  EXPECT_FALSE(x86_att_assembler_infos[2].supported_targets.contains(system_i386_android));
  EXPECT_TRUE(x86_att_assembler_infos[4].flags.contains(af_llvm));
  EXPECT_FALSE(x86_att_assembler_infos[5].flags.contains(af_smartlink_sections));
  EXPECT_EQ(x86_att_assembler_infos[5].label_prefix, "L");
  // These names replace $FORMAT in a command line, so they must be spelled as the assembler
  // expects them.
  EXPECT_STREQ(x86_att_object_format(system_i386_GO32V2), "coff");
  EXPECT_STREQ(x86_att_object_format(system_i386_wdosx), "win32");
  EXPECT_STREQ(x86_att_object_format(system_i386_darwin), "macho32");
  EXPECT_STREQ(x86_att_object_format(system_i386_embedded), "obj");
  EXPECT_STREQ(x86_att_object_format(system_i386_linux), "elf");
  // The registry holds the descriptions with their writer classes.
  reset_systems_state();
  ::testing::internal::CaptureStdout();
  // The state is reset first, so what the checks find below was registered by this call.
  // Registration must also stay silent, hence the captured output.
  agx86att_initialisation();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(assembler_by_name("AS-SOL"), as_solaris_as);
  // Classes are compared by the address of their record, not by name.
  EXPECT_EQ(assembler_classes[as_gas], &Tx86ATTAssembler_record);
  EXPECT_EQ(assembler_classes[as_darwin], &Tx86AppleGNUAssembler_record);
  EXPECT_EQ(assembler_classes[as_i386_as_aout], &Tx86AoutGNUAssembler_record);
  EXPECT_EQ(assembler_registry[as_yasm]->command_line, "-a x86 -p gas -f $FORMAT -o $OBJ $EXTRAOPT $ASM");
  // The registry is global, so it is emptied again for the tests that follow.
  reset_systems_state();
}

TEST_F(X86Writer, FormatOfTheYasmCommand) {
  // The target is set before the command is built, since the format is taken from it.
  target_system.system = system_i386_Win32;
  auto* writer = create<Tx86ATTAssembler>(x86_att_assembler_infos[2], false);
  writer->obj_file_name = "o.o";
  writer->asm_file_name = "a.s";
  const std::string command = writer->build_command_line();
  free_object(writer);
  // The blank after win32 makes sure that the whole word is matched and that the next argument
  // stays separate.
  EXPECT_NE(command.find("-f win32 "), std::string::npos) << command;
  EXPECT_EQ(command.find("$FORMAT"), std::string::npos) << command;
}

}  // namespace
}  // namespace qxc

#endif
