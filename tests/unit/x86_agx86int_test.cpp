// Tests of the Intel-syntax writer for TASM, MASM and WASM: instruction
// lines and their operands in the three dialects, data items (strings,
// packed constants, LEB128 bytes, reals), segments, symbols and labels, the
// prefix joining, the whole file, and the object-file move after MASM.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "cpu/x86/agx86int.h"
#include "driver/cfileutl.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "x86_textwriter_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;
using qxc_test::x86_st;

// The dialects are picked by their position in the table: TASM, MASM, WASM. The tests compare
// complete texts, so a changed order would show up as wrong spellings.
const tasminfo& tasm_info = x86_intel_assembler_infos[0];
const tasminfo& masm_info = x86_intel_assembler_infos[1];
const tasminfo& wasm_info = x86_intel_assembler_infos[2];

// The base fixture supplies write, text, writer_, list_of and the symbol helpers. A test makes a
// writer first, because write works on the one made last.
class X86IntelWriter : public qxc_test::X86TextWriterFixture {
 protected:
  Tx86IntelAssembler* writer(const tasminfo& info = masm_info) { return make_writer<Tx86IntelAssembler>(info); }
  // Makes a new writer for each call, so nothing that an earlier line left in a writer, such as
  // its last section type, can affect the next one. The returned pointer is not needed, because
  // write uses the fixture's own.
  std::string line_of(const tasminfo& info, tai* item) {
    writer(info);
    return write({item});
  }
};

TEST_F(X86IntelWriter, InstructionLines) {
  struct Case {
    const char* what;
    const tasminfo* info;
    // A function rather than a finished instruction: each row builds its item only when the loop
    // reaches it.
    std::function<taicpu*()> instruction;
    const char* text;
  };
  // The constructors take the source first, but Intel syntax prints the destination first, so the
  // operands appear reversed. The size keyword follows the instruction size: S_B gives byte, S_W
  // word, S_L dword, S_FL qword and S_FX tbyte. For S_BL the memory operand is the source, so
  // movzx prints byte ptr.
  const Case cases[] = {
      {"mov from base, index, scale and offset", &masm_info,
       [] { return taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_EBX, NR_ESI, 4, 8), NR_EAX); },
       "\t\tmov\teax,dword ptr [ebx+esi*4+8]\n"},
      {"movzx source is not the destination", &masm_info,
       [] { return taicpu::create_with_reference_then_register(A_MOVZX, S_BL, x86_reference(NR_EBX), NR_EAX); },
       "\t\tmovzx\teax,byte ptr [ebx]\n"},
      {"les without size keyword", &masm_info,
       [] { return taicpu::create_with_reference_then_register(A_LES, S_L, x86_reference(NR_EBX), NR_EAX); },
       "\t\tles\teax,[ebx]\n"},
      {"lea with size keyword", &masm_info,
       [] { return taicpu::create_with_reference_then_register(A_LEA, S_L, x86_reference(NR_EBX, NR_NO, 0, 4), NR_EAX); },
       "\t\tlea\teax,dword ptr [ebx+4]\n"},
      {"empty reference", &masm_info, [] { return taicpu::create_with_reference(A_INC, S_L, x86_reference(NR_NO)); },
       "\t\tinc\tdword ptr [0]\n"},
      {"offset only", &masm_info,
       [] { return taicpu::create_with_reference(A_INC, S_W, x86_reference(NR_NO, NR_NO, 0, 8)); },
       "\t\tinc\tword ptr [+8]\n"},
      {"index with scale 1", &masm_info,
       [] { return taicpu::create_with_reference(A_INC, S_B, x86_reference(NR_NO, NR_ECX, 1)); },
       "\t\tinc\tbyte ptr [ecx*1]\n"},
      {"negative offset after a base", &masm_info,
       [] { return taicpu::create_with_register_then_reference(A_MOV, S_L, NR_EDX, x86_reference(NR_EBP, NR_NO, 0, -12)); },
       "\t\tmov\tdword ptr [ebp-12],edx\n"},
      {"segment override", &masm_info,
       [] {
         // The segment is written between the size keyword and the bracket. An offset with nothing
         // before it keeps its plus sign, hence fs:[+4].
         treference ref = x86_reference(NR_NO, NR_NO, 0, 4);
         ref.segment = NR_FS;
         return taicpu::create_with_reference_then_register(A_MOV, S_L, ref, NR_EAX);
       },
       "\t\tmov\teax,dword ptr fs:[+4]\n"},
      {"constant", &masm_info, [] { return taicpu::create_with_constant_then_register(A_SUB, S_L, -16, NR_ESP); },
       "\t\tsub\tesp,-16\n"},
      {"double on the x87", &masm_info,
       [] { return taicpu::create_with_reference(A_FLD, S_FL, x86_reference(NR_EBP, NR_NO, 0, 8)); },
       "\t\tfld\tqword ptr [ebp+8]\n"},
      {"extended on the x87", &masm_info,
       [] { return taicpu::create_with_reference(A_FSTP, S_FX, x86_reference(NR_ESP)); },
       "\t\tfstp\ttbyte ptr [esp]\n"},
      {"x87 stack registers", &masm_info, [] { return taicpu::create_with_two_registers(A_FXCH, S_NO, x86_st(1), NR_ST); },
       "\t\tfxch\tst,st(1)\n"},
      {"call through memory", &masm_info,
       [] { return taicpu::create_with_reference(A_CALL, S_NO, x86_reference(NR_EAX, NR_NO, 0, 8)); },
       "\t\tcall\tdword ptr [eax+8]\n"},
      {"far jump through memory", &masm_info,
       [] { return taicpu::create_with_reference(A_JMP, S_FAR, x86_reference(NR_EAX)); },
       "\t\tjmp\tfar ptr [eax]\n"},
      {"TASM jump through memory has no size keyword", &tasm_info,
       [] { return taicpu::create_with_reference(A_JMP, S_NO, x86_reference(NR_EAX)); }, "\t\tjmp\t[eax]\n"},
      {"call through a register", &tasm_info, [] { return taicpu::create_with_register(A_CALL, S_NO, NR_EDX); },
       "\t\tcall\tedx\n"},
      {"16-bit push of a segment register", &masm_info,
       [] { return taicpu::create_with_register(A_PUSH, S_W, NR_FS); }, "\t\tDB\t066h\n\t\tpush\tfs\n"},
      {"WASM 16-bit push of a constant", &wasm_info, [] { return taicpu::create_with_constant(A_PUSH, S_W, 300); },
       "\t\tDB 66h,68h ; pushw imm16\n\t\tDW\t300\n"},
      {"WASM retd", &wasm_info, [] { return taicpu::create_with_constant(A_RETD, S_NO, 8); }, "\t\tret\t8\n"},
      {"WASM retfd", &wasm_info, [] { return taicpu::create_without_operands(A_RETFD, S_NO); }, "\t\tretf\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(line_of(*c.info, c.instruction()), c.text) << c.what;
  // The label's name is generated, so the expected text is built from the label and not written
  // out.
  TAsmLabel* label = used_label();
  EXPECT_EQ(line_of(masm_info, taicpu::create_conditional_with_symbol(A_Jcc, C_NE, S_NO, label)),
            "\t\tjne\t" + label->name_text().str() + "\n");
}

TEST_F(X86IntelWriter, SymbolsInOperands) {
  struct Case {
    const tasminfo* info;
    topsize size;
    treference ref;
    const char* text;
  };
  // TASM repeats the size keyword inside the brackets in front of a symbol, and MASM does not. A
  // negative offset brings its own sign, so sym-2 has no plus.
  const Case cases[] = {
      {&tasm_info, S_L, symbol_reference("sym", 4), "\t\tinc\tdword ptr [dword ptr sym+4]\n"},
      {&masm_info, S_L, symbol_reference("sym", 4), "\t\tinc\tdword ptr [sym+4]\n"},
      {&masm_info, S_W, symbol_reference("sym", -2), "\t\tinc\tword ptr [sym-2]\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(line_of(*c.info, taicpu::create_with_reference(A_INC, c.size, c.ref)), c.text) << c.info->id_text.str();
  // Addresses as immediates.
  EXPECT_EQ(line_of(masm_info, taicpu::create_with_reference(A_PUSH, S_L, symbol_reference("v", 8, addr_full))),
            "\t\tpush\toffset v+8\n");
  // With neither symbol nor offset, a 0 must still be printed, or the word offset would stand
  // alone.
  treference none = x86_reference(NR_NO);
  none.address_kind = addr_full;
  EXPECT_EQ(line_of(masm_info, taicpu::create_with_reference(A_PUSH, S_L, none)), "\t\tpush\toffset 0\n");
  // A call of a routine by name.
  EXPECT_EQ(line_of(masm_info, taicpu::create_with_symbol_and_offset(A_CALL, S_NO, external("f"), 0)),
            "\t\tcall\tf\n");
}

TEST_F(X86IntelWriter, OperandsTheWriterCannotSpell) {
  writer();
  // The type is changed after construction to one the writer has no text for.
  EXPECT_EQ(internal_error_of([&] {
              taicpu* i = taicpu::create_with_register(A_PUSH, S_L, NR_EAX);
              i->operands[0]->operand_type = top_bool;
              write({i});
            }),
            2005060510);
  // Jumps and calls have their operands spelled by a separate path, which has its own error
  // number. The same broken operand therefore reports 2005060511 here and 2005060510 above.
  EXPECT_EQ(internal_error_of([&] {
              taicpu* i = taicpu::create_with_register(A_JMP, S_L, NR_EAX);
              i->operands[0]->operand_type = top_bool;
              write({i});
            }),
            2005060511);
}

// A lone prefix joins the next instruction, skipping the items between; at
// the end of a list it stands alone and ends the list.
TEST_F(X86IntelWriter, PrefixesJoinTheirInstruction) {
  // With this switch on, register allocations are written as comment lines, as the last check
  // shows. The allocation between rep and movsb must still print nothing, since a comment there
  // would separate the prefix from its instruction.
  current_settings.global_switches.include(cs_asm_regalloc);
  writer();
  // The prefix is used up by movsb, so the nop after it starts an ordinary line of its own.
  EXPECT_EQ(write({taicpu::create_without_operands(A_REP, S_NO), tai_regalloc::create_allocation(NR_ECX, nullptr),
                   taicpu::create_without_operands(A_MOVSB, S_NO), taicpu::create_without_operands(A_NOP, S_NO)}),
            "\t\trep\tmovsb\n\t\tnop\n");
  // No instruction follows the lock, so it is written with an empty operand field, and the comment
  // item after it does not appear.
  EXPECT_EQ(write({taicpu::create_with_register(A_INC, S_L, NR_EAX), taicpu::create_without_operands(A_LOCK, S_NO),
                   tai_comment::create_with_text(qxc_test::owned_bytes("after"))}),
            "\t\tinc\teax\n\t\tlock\t\n");
  EXPECT_EQ(write({tai_regalloc::create_allocation(NR_EBX, nullptr)}), "; Register ebxallocated\n");
}

TEST_F(X86IntelWriter, StringsInLinesOfSeventyBytes) {
  const std::string line70 = "\t\tDB\t\"" + std::string(70, 'a') + "\"\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  // Each full line of 70 bytes brings its own line end, and the end of the string adds one more.
  // With 140 bytes nothing is left for a third line, so an empty line remains, while 71 bytes
  // leave one byte for it. In the last row the quoted text is closed before each byte given as a
  // number and opened again after it: the quote becomes 34, the line end 13 and 10, and C8h
  // becomes 200.
  const Case cases[] = {
      {"140 bytes: two full lines and an empty one", std::string(140, 'a'), line70 + line70 + "\n"},
      {"71 bytes: a full line and one byte", std::string(71, 'a'), line70 + "\t\tDB\t\"a\"\n"},
      {"no bytes: an empty line", "", "\n"},
      {"quotes, controls and high bytes as numbers", std::string("say \"hi\"\r\n\xC8", 11),
       "\t\tDB\t\"say \",34,\"hi\",34,13,10,200\n"},
  };
  writer();
  for (const Case& c : cases)
    EXPECT_EQ(write({tai_string::create_from_buffer(qxc_test::owned_bytes(c.bytes), static_cast<std::int32_t>(c.bytes.size()))},
                    sec_data),
              c.text)
        << c.what;
  // A full line ends with the target's line ending, the last one with the
  // writer's own.
  target_system.newline = "\r\n";
  EXPECT_EQ(write({tai_string::create_from_buffer(qxc_test::owned_bytes(std::string(71, 'a')), 71)}, sec_data),
            "\t\tDB\t\"" + std::string(70, 'a') + "\"\r\n\t\tDB\t\"a\"\n");
}

TEST_F(X86IntelWriter, ConstantsArePackedOnLines) {
  writer();
  TAsmList* list = list_of({});
  // Here the number of values ends the line, not its length: 25 one-digit bytes fill the first DB,
  // far below 70 characters, and the twenty-sixth value, a 5, starts the next. The 16-bit constant
  // needs another directive, so it cannot share that line.
  for (int i = 0; i < 26; ++i) list->append_item(tai_const::new_int8(i % 10));
  list->append_item(tai_const::new_int16(7));
  writer_->write_list(list);
  EXPECT_EQ(text(), "\tDB\t0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4\n\tDB\t5\n\tDW\t7\n");

  // The line ends after the value that passes 70 characters.
  TAsmList* longs = list_of({});
  // Only the characters of the values count, not the commas. Seven values of ten digits make 70,
  // which does not pass the limit; the eighth makes 80 and is the last on its line. With commas
  // counted, the line would already end after the seventh.
  for (int i = 0; i < 9; ++i) longs->append_item(tai_const::new_int32(1000000000));
  // The text of this writer still begins with the first list, so only what is added from here on
  // is compared.
  const std::size_t before = text().size();
  writer_->write_list(longs);
  EXPECT_EQ(text().substr(before), "\tDD\t" + std::string("1000000000,1000000000,1000000000,1000000000,"
                                                        "1000000000,1000000000,1000000000,1000000000") +
                                       "\n\tDD\t1000000000\n");

  TAsmSymbol* a = defined("a");
  TAsmSymbol* b = defined("b");
  // Symbol addresses, with or without an offset, and plain 32-bit numbers use the same directive
  // and therefore share one line.
  EXPECT_EQ(write({tai_const::new_symbol_address_plus_offset(a, 4), tai_const::new_symbol_address_plus_offset(b, -4),
                   tai_const::new_symbol_address(a), tai_const::new_int32(-5)}),
            "\tDD\ta+4,b-4,a,-5\n");
  // The distance runs from the first symbol to the second, so passing a and b prints b-a.
  EXPECT_EQ(write({tai_const::new_symbol_distance(aitconst_32bit, a, b)}), "\tDD\tb-a\n");
  EXPECT_EQ(write({tai_const::new_rva_symbol(a)}), "\tDD RVA\ta\n");
  EXPECT_EQ(write({tai_const::new_typed_symbol_address(aitconst_secrel32_symbol, a)}), "\tDD SECREL32\ta - $$\n");
  EXPECT_EQ(write({tai_const::new_int64(-1)}), "\tDQ\t-1\n");
  // Unaligned constants have no directive in this writer and raise an internal error instead of
  // being written as aligned ones.
  EXPECT_EQ(internal_error_of([&] { write({tai_const::new_unaligned_int32(1)}); }), 200704253);
}

// LEB128 values have no directive here: their bytes are written instead.
TEST_F(X86IntelWriter, Leb128ConstantsAsBytes) {
  // Unlike the packed constants above, each LEB128 value gets a line of its own, even when the
  // next item is of the same kind.
  writer();
  // Each byte holds seven bits, lowest first, and adds 128 while more follow. For 624485 the low
  // seven bits are 101, giving 229; 4878 remains, whose low bits are 14, giving 142; then 38 ends
  // the value. In a signed value, bit 6 of the last byte is the sign. So 63 fits in one byte, but
  // 64 would read as negative and needs a further 0: 192,0.
  EXPECT_EQ(write({tai_const::new_unsigned_leb128(624485), tai_const::new_signed_leb128(-123456),
                   tai_const::new_unsigned_leb128(0), tai_const::new_signed_leb128(63),
                   tai_const::new_signed_leb128(64)},
                  sec_data),
            "\tDB\t229,142,38\n\tDB\t192,187,120\n\tDB\t0\n\tDB\t63\n\tDB\t192,0\n");
  // A distance between symbols is known to the object writer only.
  TAsmSymbol* a = defined("a");
  TAsmSymbol* b = defined("b");
  EXPECT_EQ(internal_error_of([&] { write({tai_const::new_symbol_distance(aitconst_uleb128bit, a, b)}); }),
            2026123040);
}

TEST_F(X86IntelWriter, RealConstants) {
  writer(masm_info);
  // A blank stands where a negative number has its minus sign, and the exponent of a double has
  // three digits.
  EXPECT_EQ(write({tai_realconst::create_double(1.5)}, sec_data), "\t\tDQ\t 1.5000000000000000e000\n");
  EXPECT_EQ(write({tai_realconst::create_double(-0.5)}, sec_data), "\t\tDQ\t-5.0000000000000000e-001\n");
  // A single is written with nine significant digits, which shows that 0.1f is not exactly 0.1:
  // the last digit is a 1.
  EXPECT_EQ(write({tai_realconst::create_single(0.1f)}, sec_data), "\t\tDD\t 1.00000001e-01\n");
  EXPECT_EQ(write({tai_realconst::create_extended(1e300L, 10)}, sec_data), "\t\tDT\t 1.00000000000000000001e300\n");
  // A comp is a 64-bit integer, so it is written without a fraction or an exponent.
  EXPECT_EQ(write({tai_realconst::create_comp(-1234567890123LL)}, sec_data), "\t\tDQ\t-1234567890123\n");
  EXPECT_EQ(internal_error_of([&] { write({tai_realconst::create_128bit(1.0)}); }), 2014050604);
  // The double's text gives the same double back.
  EXPECT_EQ(std::stod(writer_->double_to_text(0.1)), 0.1);
  // So does the extended's: every digit of the x87 mantissa.
  const bestreal third = static_cast<bestreal>(1) / 3;
  EXPECT_EQ(static_cast<bestreal>(std::stold(writer_->extended_to_text(third))), third);

  writer(wasm_info);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // WASM gets infinities and NaNs as raw bytes, lowest first. 0,0,80h,7Fh is 7F800000h, a full
  // exponent with an empty mantissa; minus infinity adds the sign bit. A NaN needs a mantissa
  // other than zero, hence the leading 1.
  EXPECT_EQ(write({tai_realconst::create_single(static_cast<float>(inf)), tai_realconst::create_single(static_cast<float>(-inf)),
                   tai_realconst::create_single(static_cast<float>(nan))},
                  sec_data),
            "\t\tDB\t0,0,80h,7Fh\n\t\tDB\t0,0,80h,FFh\n\t\tDB\t1,0,80h,7Fh\n");
  // The same idea with 16-bit words, lowest first: the last word holds the sign and the exponent,
  // and a NaN sets the top mantissa bit, which turns 7FF0h into 7FF8h.
  EXPECT_EQ(write({tai_realconst::create_double(inf), tai_realconst::create_double(-inf), tai_realconst::create_double(nan)},
                  sec_data),
            "\t\tDW\t0,0,0,7FF0h\n\t\tDW\t0,0,0,FFF0h\n\t\tDW\t0,0,0,7FF8h\n");
  // The x87 format stores the leading mantissa bit explicitly, so even an infinity has 8000h in
  // its fourth word. The NaN sets the bit below it as well, giving C000h.
  EXPECT_EQ(write({tai_realconst::create_extended(inf, 10), tai_realconst::create_extended(-inf, 10),
                   tai_realconst::create_extended(nan, 10)},
                  sec_data),
            "\t\tDW\t0,0,0,8000h,7FFFh\n\t\tDW\t0,0,0,8000h,FFFFh\n\t\tDW\t0,0,0,C000h,7FFFh\n");
  // Ordinary numbers stay text in WASM; only the special values are written as raw data.
  EXPECT_EQ(write({tai_realconst::create_double(2.0)}, sec_data), "\t\tDQ\t 2.0000000000000000e000\n");
}

TEST_F(X86IntelWriter, SegmentsOpenAndClose) {
  writer(masm_info);
  // The last argument tells the writer that no segment is open, so no ENDS comes first. The
  // segment name follows from the section type, and the name n_main does not appear; read-only
  // data goes into _DATA. Opening the second segment closes the first.
  EXPECT_EQ(write({create<tai_section>(sec_code, shortstring("n_main"), 16, secorder_default),
                   create<tai_section>(sec_rodata, shortstring(""), 4, secorder_default),
                   create<tai_section>(sec_none, shortstring(""), 0, secorder_default)},
                  sec_none),
            "\n_CODE\t\tSEGMENT\tPARA PUBLIC USE32 'CODE'\n"
            "_CODE\t\tENDS\n\n_DATA\t\tSEGMENT\tDWORD PUBLIC USE32 'DATA'\n");
  EXPECT_EQ(writer_->last_section_type, sec_none);

  writer(wasm_info);
  // The writer starts as if thread variables were open, so _TLS is closed first. WASM prints DWORD
  // for an alignment of 16, where MASM prints PARA.
  EXPECT_EQ(write({create<tai_section>(sec_bss, shortstring(""), 16, secorder_default)}, sec_threadvar),
            "_TLS\t\tENDS\n\n_BSS\t\tSEGMENT\tDWORD PUBLIC USE32 'BSS'\n");

  struct AlignmentCase {
    std::int32_t alignment;
    const char* text;
  };
  // Only 1, 2, 4, 16 and 256 have a word of their own. 0 counts as PARA, and other numbers are
  // passed on as they are, negative ones included.
  const AlignmentCase alignments[] = {{1, "BYTE"},  {2, "WORD"},    {4, "DWORD"},     {0, "PARA"},
                                      {16, "PARA"}, {256, "PAGE"},  {8, "ALIGN(8)"}, {-4, "ALIGN(-4)"}};
  for (const AlignmentCase& c : alignments) EXPECT_EQ(intel_alignment_text(c.alignment), c.text) << c.alignment;

  writer(masm_info);
  // An alignment of 1 is met by any address, so it writes nothing.
  EXPECT_EQ(write({tai_align::create_with_alignment(1), tai_align::create_with_alignment(16)}), "\tALIGN 16\n");
}

TEST_F(X86IntelWriter, SymbolsLabelsAndDataBlocks) {
  writer(masm_info);
  TAsmSymbol* table = defined("TABLE");
  TAsmSymbol* local = defined("LOCALNAME", AB_LOCAL);
  // The item that follows decides how a name is written. Before data it stands without a colon on
  // the line of the directive, which makes it a data name.
  EXPECT_EQ(write({tai_symbol::start_global_symbol(table, 8), tai_const::new_int32(1), tai_const::new_int32(2)},
                  sec_data),
            "\tPUBLIC\tTABLE\nTABLE\tDD\t1,2\n");
  // Before an instruction the name takes a colon and a line of its own. A local symbol gets no
  // PUBLIC line.
  EXPECT_EQ(write({tai_symbol::start_local_symbol(local, 0), taicpu::create_without_operands(A_RET, S_NO)}),
            "LOCALNAME:\n\t\tret\n");
  // At the end of the list the name stands without colon.
  EXPECT_EQ(write({tai_symbol::start_local_symbol(local, 0)}), "LOCALNAME");
  // The last argument makes the block global, and only then is PUBLIC written. The block's size
  // becomes the DUP count, and the question mark leaves the bytes without a value.
  EXPECT_EQ(write({create<tai_datablock>(defined("BUF"), 16, true), create<tai_datablock>(local, 4, false)}, sec_bss),
            "\tPUBLIC\tBUF\nBUF\t\tDB\t16 DUP(?)\nLOCALNAME\tDB\t4 DUP(?)\n");
  // Tabs bring the next text to column 16, with the colon counted in the width. ABCDEF: has seven
  // characters and needs two tabs; ABCDEFG: has eight and needs one.
  EXPECT_EQ(Tx86IntelAssembler::pad_label_text("ABCDEF", ':'), "ABCDEF:\t\t");
  EXPECT_EQ(Tx86IntelAssembler::pad_label_text("ABCDEFG", ':'), "ABCDEFG:\t");

  // Only a label that is in use is written. The one from create_jump_label has not been referred
  // to, so it leaves no text in the output below.
  TAsmLabel* used = used_label();
  TAsmLabel* unused = nullptr;
  data->create_jump_label(unused);
  const std::string name = used->name_text().str();
  EXPECT_EQ(write({create<tai_label>(unused), create<tai_label>(used), taicpu::create_without_operands(A_NOP, S_NO)}),
            name + ":\n\t\tnop\n");
  // Labels follow the same rule as symbols: before data the colon is left out and the string
  // continues the line.
  EXPECT_EQ(write({create<tai_label>(used), tai_string::create_from_shortstring("ok")}, sec_data),
            name + "\t\tDB\t\"ok\"\n");

  // A symbol with a fixed value has no spelling in this writer, so it must raise an error and not
  // be written as an ordinary label.
  EXPECT_EQ(internal_error_of([&] {
              write({tai_symbol::start_global_symbol_with_value("V", AT_DATA, 0, 5, nullptr)});
            }),
            2009090802);
}

// WASM does not tell names apart by case: a name directly followed by its
// case variant is dropped with a comment.
TEST_F(X86IntelWriter, WasmDropsTheFirstOfTwoNamesEqualButForCase) {
  writer(wasm_info);
  TAsmSymbol* lower = defined("foo");
  TAsmSymbol* upper = defined("Foo");
  // The function name item between the two symbols writes no text and does not separate them, so
  // foo still counts as directly followed by Foo.
  EXPECT_EQ(write({tai_symbol::start_global_symbol(lower, 0), create<tai_function_name>(shortstring("f")),
                   tai_symbol::start_global_symbol(upper, 0), taicpu::create_without_operands(A_RET, S_NO)}),
            ";  foo removed\n\tPUBLIC\tFoo\nFoo:\n\t\tret\n");
  // The order matters: with Foo in front of foo, both names are kept.
  EXPECT_EQ(write({tai_symbol::start_global_symbol(upper, 0), tai_symbol::start_global_symbol(lower, 0),
                   taicpu::create_without_operands(A_RET, S_NO)}),
            "\tPUBLIC\tFoo\nFoo:\n\tPUBLIC\tfoo\nfoo:\n\t\tret\n");
  writer(masm_info);
  // MASM tells the two names apart, so both are written in the order that lost foo under WASM.
  EXPECT_EQ(write({tai_symbol::start_global_symbol(lower, 0), tai_symbol::start_global_symbol(upper, 0),
                   taicpu::create_without_operands(A_RET, S_NO)}),
            "\tPUBLIC\tfoo\nfoo:\n\tPUBLIC\tFoo\nFoo:\n\t\tret\n");
}

TEST_F(X86IntelWriter, DirectivesAndItemKindsWithoutText) {
  writer(masm_info);
  // The forced line and the position marker write nothing. For MASM the processor directive
  // survives only as a comment.
  EXPECT_EQ(write({tai_directive::create_with_text(asd_extern, "ext"), tai_directive::create_with_text(asd_cpu, "PENTIUM4"),
                   create<tai_force_line>(), tai_marker::create_of_kind(mark_Position)}),
            "EXTRN ext\n;  CPU PENTIUM4\n");
  writer(wasm_info);
  // WASM leaves out even that comment.
  EXPECT_EQ(write({tai_directive::create_with_text(asd_cpu, "PENTIUM4")}), "");
  // A directive without a spelling here and an item of unknown kind raise different errors, so the
  // number tells which of the two was met.
  EXPECT_EQ(internal_error_of([&] { write({tai_directive::create_with_text(asd_weak_reference, "w")}); }), 200509192);
  EXPECT_EQ(internal_error_of([&] { write({create<tai_simple>(ait_none)}); }), 10000);
}

TEST_F(X86IntelWriter, WholeFilePerDialect) {
  // One symbol from outside and one defined here: only the first may appear among the EXTRN lines
  // of the head.
  external("EXTSYM");
  defined("OWNSYM");
  // Only the list of procedures gets items. The other lists are empty but must still write their
  // begin and end comments.
  data->lists[al_procedures]->append_item(create<tai_section>(sec_code, shortstring("x"), 16, secorder_default));
  data->lists[al_procedures]->append_item(taicpu::create_without_operands(A_RET, S_NO));
  // Builds the expected middle part of the file from the list types, so a new list type needs no
  // change here. The first type is spelled out as al_begin; the others are named by
  // asm_list_type_name.
  auto lists = [](const char* alignment) {
    std::string text;
    for (std::size_t i = 0; i < TAsmListType_count; ++i) {
      const std::string name = i == 0 ? "al_begin" : asm_list_type_name(static_cast<TAsmListType>(i));
      text += "; Begin asmlist " + name + "\n";
      if (i == al_procedures)
        text += std::string("\n_CODE\t\tSEGMENT\t") + alignment + " PUBLIC USE32 'CODE'\n\t\tret\n";
      text += "; End asmlist " + name + "\n";
    }
    return text;
  };
  struct Case {
    const tasminfo* info;
    std::string head;
    const char* alignment;
  };
  // The dialects differ in the head and in the alignment of the code segment. TASM switches on
  // local labels and leaves NEAR off its EXTRN lines, while WASM asks for a newer processor and
  // for xmm instructions.
  const Case cases[] = {
      {&tasm_info, "\t.386p\n\tLOCALS @@\n\n\tEXTRN\tEXTSYM\n", "PARA"},
      {&masm_info, "\t.386p\n\n\tEXTRN\tEXTSYM: NEAR\n", "PARA"},
      {&wasm_info, "\t.686p\n\t.xmm\n\n\tEXTRN\tEXTSYM: NEAR\n", "DWORD"},
  };
  // The same lists are written once for each dialect, so writing must leave their items in place.
  for (const Case& c : cases) {
    writer(*c.info);
    writer_->write_assembler_file();
    // The segment stays open past the end of its list. ENDS is written only after the last list
    // and before END, because END finishes the source.
    EXPECT_EQ(text(), c.head + lists(c.alignment) + "_CODE\t\tENDS\n\tEND\n\n") << c.info->id_text.str();
    // Closing the segment also resets the type, so the writer does not take it for open
    // afterwards.
    EXPECT_EQ(writer_->last_section_type, sec_none);
  }
}

TEST_F(X86IntelWriter, ObjectFileMovedAfterMasm) {
  // The process number keeps runs at the same time apart, and the blanks in the name make quoting
  // necessary.
  const std::string dir = std::filesystem::temp_directory_path().string() + "/qxc intel " + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  // With this switch the commands are collected in the script and not run, so the test needs no
  // assembler and can read the commands back.
  current_settings.global_switches.include(cs_asm_extern);
  asm_link_script = create<TAsmScriptUnix>(dir + "/qxas");
  struct Case {
    const tasminfo* info;
    const char* object;
    bool moved;
  };
  // A move is expected only if the assembler is MASM or WASM and the wanted name differs from
  // prog.obj. The last two rows each break one of these conditions.
  const Case cases[] = {{&masm_info, "/prog.o", true}, {&wasm_info, "/prog.o", true},
                        {&tasm_info, "/prog.o", false}, {&masm_info, "/prog.obj", false}};
  for (const Case& c : cases) {
    // The script is shared by all rows, so its lines are removed first; otherwise a move from an
    // earlier row would be found again.
    asm_link_script->lines->free_all_items();
    auto* w = writer(*c.info);
    w->asm_file_name = dir + "/prog.asm";
    w->obj_file_name = dir + c.object;
    EXPECT_TRUE(w->run_assembler());
    bool moved = false;
    for (auto* i = asm_link_script->lines->first_item(); i != nullptr; i = static_cast<TCmdStrListItem*>(i->next)) {
      // Searching backwards from position 0 can match only at the start of the line, so this tests
      // for a prefix.
      if (i->str.rfind("mv ", 0) != 0) continue;
      // Both names quoted as the script quotes file names: the directory
      // holds blanks.
      const std::string from = shell_quote_ansistring(dir + "/prog.obj");
      const std::string to = shell_quote_ansistring(dir + "/prog.o");
      // Makes sure that quoting really changes this path. Without that, the next check would pass
      // even if the names were written unquoted.
      EXPECT_NE(from, dir + "/prog.obj");
      EXPECT_EQ(i->str, "mv " + from + " " + to);
      moved = true;
    }
    // Compared outside the loop, so a missing move fails as well as an unwanted one.
    EXPECT_EQ(moved, c.moved) << c.info->id_text.str() << c.object;
  }
  // The script is a global: after it is freed the pointer is cleared, so that later tests do not
  // reach freed memory.
  free_object(asm_link_script);
  asm_link_script = nullptr;
  reset_assemble_state();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qxc

#endif
