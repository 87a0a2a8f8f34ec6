// Tests of the NASM writer: instruction lines and operands, the special
// forms (lock, x87, string and segment instructions), data items, sections
// and alignment, source-line directives, the external names of smart
// assembly, the whole file and the command line.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "cpu/x86/agx86int.h"
#include "cpu/x86/agx86nsm.h"
#include "driver/cfileutl.h"
#include "driver/finput.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "x86_textwriter_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;
using qxc_test::x86_st;

// Looks a description up by text and id together, because one text can go with several ids: the
// command-line test pairs "NASMELF" with as_i386_nasmhaiku, while the registry test gets
// as_i386_nasmelf by that name.
const tasminfo& description_named(const char* id_text, tasm id) {
  for (const tasminfo& info : x86_nasm_assembler_infos)
    if (info.id == id && info.id_text.str() == id_text) return info;
  // ADD_FAILURE marks the test as failed but lets it run on, so a valid reference still has to
  // come back; the first entry stands in for the one not found.
  ADD_FAILURE() << id_text;
  return x86_nasm_assembler_infos[0];
}

class X86NasmWriter : public qxc_test::X86TextWriterFixture {
 protected:
  // Without arguments this builds a plain, non-smart writer for entry 1 of the description table.
  // Tests that change target_system or current_settings do so before calling it.
  TX86NasmAssembler* writer(const tasminfo& info = x86_nasm_assembler_infos[1], bool smart = false) {
    return make_writer<TX86NasmAssembler>(info, smart);
  }
  // Makes a writer before each item, so a table-driven test starts every row anew. The result of
  // write is compared with the text of that one call, whereas text() holds everything written so
  // far.
  std::string line_of(tai* item) {
    writer();
    return write({item});
  }
};

TEST_F(X86NasmWriter, InstructionLines) {
  struct Case {
    const char* what;
    // The table holds functions rather than finished instructions, so each one is built only when
    // the loop reaches its row.
    std::function<taicpu*()> instruction;
    const char* text;
  };
  // Operands are given source first and printed destination first: the first row passes the
  // reference and then eax, yet reads "mov eax,dword [ebx+esi*4+8]". The arguments of
  // x86_reference are base, index, scale and offset; parts that are absent leave no trace, except
  // that a wholly empty reference prints as 0.
  const Case cases[] = {
      {"mov from base, index, scale and offset",
       [] { return taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_EBX, NR_ESI, 4, 8), NR_EAX); },
       "\t\tmov\teax,dword [ebx+esi*4+8]\n"},
      {"movzx source is not the destination",
       [] { return taicpu::create_with_reference_then_register(A_MOVZX, S_BW, x86_reference(NR_EBX), NR_AX); },
       "\t\tmovzx\tax,byte [ebx]\n"},
      {"lea without size",
       [] { return taicpu::create_with_reference_then_register(A_LEA, S_L, x86_reference(NR_EBX, NR_NO, 0, 4), NR_EAX); },
       "\t\tlea\teax,[ebx+4]\n"},
      {"empty reference", [] { return taicpu::create_with_reference(A_INC, S_L, x86_reference(NR_NO)); },
       "\t\tinc\tdword [0]\n"},
      {"offset only", [] { return taicpu::create_with_reference(A_INC, S_W, x86_reference(NR_NO, NR_NO, 0, 8)); },
       "\t\tinc\tword [+8]\n"},
      {"segment inside the brackets",
       [] {
         // A reference with a segment but no base, index or offset still needs an address after
         // the colon, hence "fs:0".
         treference ref = x86_reference(NR_NO);
         ref.segment = NR_FS;
         return taicpu::create_with_reference_then_register(A_MOV, S_L, ref, NR_EAX);
       },
       "\t\tmov\teax,dword [fs:0]\n"},
      {"extended", [] { return taicpu::create_with_reference(A_FLD, S_FX, x86_reference(NR_ESP)); },
       "\t\tfld\ttword [esp]\n"},
      {"x87 stack registers", [] { return taicpu::create_with_two_registers(A_FXCH, S_NO, x86_st(3), NR_ST); },
       "\t\tfxch\tst0,st3\n"},
      {"a lone constant gets a size", [] { return taicpu::create_with_constant(A_PUSH, S_L, 5); },
       "\t\tpush\tdword 5\n"},
      {"ret's constant does not", [] { return taicpu::create_with_constant(A_RET, S_W, 8); }, "\t\tret\t8\n"},
      {"two operands", [] { return taicpu::create_with_constant_then_register(A_ADD, S_L, 4, NR_ESP); },
       "\t\tadd\tesp,4\n"},
      {"faddp without operands", [] { return taicpu::create_without_operands(A_FADDP, S_NO); },
       "\t\tfaddp\tst1,st0\n"},
      {"fwait", [] { return taicpu::create_without_operands(A_FWAIT, S_NO); }, "\t\tDB\t09bh\n"},
      {"16-bit push of a segment register", [] { return taicpu::create_with_register(A_PUSH, S_W, NR_DS); },
       "\t\tDB\t066h\n\t\tpush\tds\n"},
      {"retd", [] { return taicpu::create_without_operands(A_RETD, S_NO); }, "\t\to32 ret\n"},
      {"retfw", [] { return taicpu::create_without_operands(A_RETFW, S_NO); }, "\t\to16 retf\n"},
      {"segment prefix", [] { return taicpu::create_without_operands(A_SEGGS, S_NO); }, "\t\tgs\n"},
      {"xlat with an override",
       [] {
         // xlat has an implied address, so ebx is not printed; only its segment survives, as a
         // prefix in front of a32.
         treference ref = x86_reference(NR_EBX);
         ref.segment = NR_ES;
         return taicpu::create_with_reference(A_XLAT, S_B, ref);
       },
       "\t\tes:a32 xlatb\n"},
      {"string instruction with a source override",
       [] {
         // Only the source segment of a string instruction can be overridden on x86; the
         // destination is fixed to es. So fs appears as a prefix while the es of the target is
         // left out. S_L supplies the final d of movsd.
         treference source = x86_reference(NR_ESI);
         source.segment = NR_FS;
         treference target = x86_reference(NR_EDI);
         target.segment = NR_ES;
         taicpu* i = taicpu::create_with_reference(A_MOVS, S_L, source);
         // The instruction starts with the source alone. The target goes into slot 1, and the
         // operand count is set to 2 to match.
         i->set_reference_operand(1, target);
         i->operand_count = 2;
         return i;
       },
       "\t\tfs:a32 movsd\n"},
      {"string instruction from ds", [] { return taicpu::create_with_reference(A_LODS, S_B, x86_reference(NR_ESI)); },
       "\t\ta32 lodsb\n"},
      {"jump through memory", [] { return taicpu::create_with_reference(A_JMP, S_NO, x86_reference(NR_EAX, NR_NO, 0, 4)); },
       "\t\tjmp\t[eax+4]\n"},
      {"far jump", [] { return taicpu::create_with_reference(A_JMP, S_FAR, x86_reference(NR_EAX)); },
       "\t\tjmp\tfar [eax]\n"},
      {"call through a register", [] { return taicpu::create_with_register(A_CALL, S_NO, NR_ECX); }, "\t\tcall\tecx\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(line_of(c.instruction()), c.text) << c.what;

  // The remaining checks call write directly instead of line_of, so they need a writer of their
  // own first.
  writer();
  TAsmLabel* label = used_label();
  // The condition is joined to the mnemonic: A_Jcc with C_AE gives "jae". The label is printed
  // bare, without size or brackets.
  EXPECT_EQ(write({taicpu::create_conditional_with_symbol(A_Jcc, C_AE, S_NO, label)}),
            "\t\tjae\t" + label->name_text().str() + "\n");
  // addr_full asks for the address of the symbol rather than the memory at it, so the brackets
  // disappear: "v+4" here, against "[USED]" in the smart assembly test, which leaves the address
  // kind at its default.
  EXPECT_EQ(write({taicpu::create_with_reference_then_register(A_MOV, S_L, symbol_reference("v", 4, addr_full), NR_EAX)}),
            "\t\tmov\teax,dword v+4\n");
  // String instructions take their suffix from the operand size, as in lodsb for S_B. S_FL has no
  // such suffix and ends in an internal error.
  EXPECT_EQ(internal_error_of([&] { write({taicpu::create_with_reference(A_LODS, S_FL, x86_reference(NR_ESI))}); }),
            2017101101);
  EXPECT_EQ(internal_error_of([&] {
              taicpu* i = taicpu::create_with_register(A_PUSH, S_L, NR_EAX);
              // The operand is changed after a valid push has been built, so that the operand
              // writer itself meets a kind it cannot print.
              i->operands[0]->operand_type = top_bool;
              write({i});
            }),
            10001);
}

// The lock prefix ends without a line break, so the next instruction follows on the same line,
// with its own two leading tabs. That is why "lock" and "add" stand two tabs apart.
TEST_F(X86NasmWriter, LockGoesOnTheLineOfItsInstruction) {
  writer();
  EXPECT_EQ(write({taicpu::create_without_operands(A_LOCK, S_NO),
                   taicpu::create_with_register_then_reference(A_ADD, S_L, NR_EAX, x86_reference(NR_EBX))}),
            "\t\tlock\t\tadd\tdword [ebx],eax\n");
}

TEST_F(X86NasmWriter, RegisterNames) {
  EXPECT_EQ(nasm_register_name(NR_ST).str(), "st0");
  EXPECT_EQ(nasm_register_name(x86_st(0)).str(), "st0");
  EXPECT_EQ(nasm_register_name(x86_st(7)).str(), "st7");
  EXPECT_EQ(nasm_register_name(NR_EAX).str(), "eax");
  // Number 40 is a virtual register, which has no NASM name; the lookup then falls back to
  // virtual_register_name. NR_ST and stack register 0 must both give "st0".
  const TRegister virtual_reg = make_register(R_INTREGISTER, 40, R_SUBD);
  EXPECT_EQ(nasm_register_name(virtual_reg).str(), virtual_register_name(virtual_reg).str());
}

TEST_F(X86NasmWriter, DataItems) {
  writer();
  // Strings in lines of at most 64 bytes.
  EXPECT_EQ(write({tai_string::create_from_buffer(qxc_test::owned_bytes(std::string(100, 'x')), 100)}, sec_data),
            "\t\tDB\t\"" + std::string(64, 'x') + "\"\n\t\tDB\t\"" + std::string(36, 'x') + "\"\n");
  // A double quote or a control character cannot stand inside the quoted text, so the string is
  // closed around it and the byte is written as a number: 34 for the quote, 9 for the tab.
  EXPECT_EQ(write({tai_string::create_from_shortstring(shortstring("a\"b\tc"))}, sec_data),
            "\t\tDB\t\"a\",34,\"b\",9,\"c\"\n");
  // Constants of one type share a line until more than 64 characters of
  // values stand on it.
  TAsmList* longs = list_of({});
  // Six ten-digit values make 60 characters and seven make 70, so the line ends after the seventh
  // and the eighth starts a new one. Commas do not count; with them six values would already be
  // 65. The 16-bit constant then needs its own line because DD changes to DW.
  for (int i = 0; i < 8; ++i) longs->append_item(tai_const::new_int32(1000000000));
  longs->append_item(tai_const::new_int16(3));
  // write_list is called directly here, so the length of the earlier output is noted to cut it off
  // before comparing.
  const std::size_t before = text().size();
  writer_->write_list(longs);
  EXPECT_EQ(text().substr(before),
            "\tDD\t1000000000,1000000000,1000000000,1000000000,1000000000,1000000000,1000000000\n"
            "\tDD\t1000000000\n\tDW\t3\n");
  TAsmSymbol* a = defined("a");
  TAsmSymbol* b = defined("b");
  // The distance from a to b is printed as "b-a", end symbol first. A negative offset brings its
  // own sign, so no plus is added. Both values are 32 bits wide and share one DD line.
  EXPECT_EQ(write({tai_const::new_symbol_address_plus_offset(a, -8), tai_const::new_symbol_distance(aitconst_32bit, a, b)},
                  sec_data),
            "\tDD\ta-8,b-a\n");
  // LEB128 values as their bytes; 128-bit constants stay unsupported.
  EXPECT_EQ(write({tai_const::new_unsigned_leb128(624485), tai_const::new_signed_leb128(-2), tai_const::new_int128(1)},
                  sec_data),
            "\tDB\t229,142,38\n\tDB\t126\n; Unsupported const type FIXME_128BIT\n");
  EXPECT_EQ(internal_error_of([&] { write({tai_const::create_of_type(aitconst_half16bit, 1)}); }), 200704252);
  EXPECT_EQ(internal_error_of([&] { write({tai_const::create_of_type(aitconst_got, 1)}); }), 200704252);
  // Reals as bytes.
  EXPECT_EQ(write({tai_realconst::create_double(1.0)}, sec_data), "\t\tDB\t0,0,0,0,0,0,240,63\n");
  // Symbols and data blocks.
  EXPECT_EQ(write({tai_symbol::start_global_symbol(defined("TAB"), 4), tai_const::new_int32(9)}, sec_data),
            "\tGLOBAL TAB\nTAB\tDD\t9\n");
  EXPECT_EQ(write({tai_symbol::start_local_symbol(defined("L", AB_LOCAL), 0)}), "L:\n");
  // The last argument makes a block global. Tabs line up the RESB column: "BUFFER1:" is eight
  // characters long and needs one tab, "B:" needs two.
  EXPECT_EQ(write({create<tai_datablock>(defined("BUFFER1"), 12, true), create<tai_datablock>(defined("B", AB_LOCAL), 4, false)},
                  sec_bss),
            "\tGLOBAL BUFFER1\nBUFFER1:\tRESB\t12\nB:\t\tRESB\t4\n");
  EXPECT_EQ(internal_error_of([&] {
              write({tai_symbol::start_global_symbol_with_value("V", AT_DATA, 0, 5, nullptr)});
            }),
            2009090803);
}

TEST_F(X86NasmWriter, AlignmentBySection) {
  struct Case {
    TAsmSectiontype section;
    tsystem system;
    // These items are built together with the table, and each is written exactly once.
    tai_align_abstract* item;
    const char* text;
  };
  // An alignment of 1 writes nothing. Code leaves the filler to NASM, data names its fill byte
  // (0x90 prints as 144), and sections that only reserve space use ALIGNB. Thread variables count
  // as reserved space on Win32 but as data on Linux, so the system matters as well as the section.
  const Case cases[] = {
      {sec_code, system_i386_linux, tai_align::create_with_alignment(1), ""},
      {sec_code, system_i386_linux, tai_align::create_with_alignment(16), "\tALIGN 16\n"},
      {sec_data, system_i386_linux, tai_align::create_with_alignment(4), "\tALIGN 4,DB 0\n"},
      {sec_data, system_i386_linux, tai_align::create_with_alignment_and_fill(8, 0x90), "\tALIGN 8,DB 144\n"},
      {sec_bss, system_i386_linux, tai_align::create_with_alignment(8), "\tALIGNB 8\n"},
      {sec_threadvar, system_i386_Win32, tai_align::create_with_alignment(8), "\tALIGNB 8\n"},
      {sec_threadvar, system_i386_linux, tai_align::create_with_alignment(8), "\tALIGN 8,DB 0\n"},
  };
  for (const Case& c : cases) {
    target_system.system = c.system;
    writer();
    EXPECT_EQ(write({c.item}, c.section), c.text) << static_cast<int>(c.section) << " " << static_cast<int>(c.system);
  }
}

TEST_F(X86NasmWriter, SectionLines) {
  struct Case {
    const char* what;
    tsystem system;
    bool smartlink_sections;
    TAsmSectiontype type;
    const char* name;
    std::int32_t alignment;
    const char* text;
  };
  // The symbol name, class and align= parts appear only with smart-link sections, and even then
  // not for bss. Otherwise the plain section name stands alone, and the name and alignment passed
  // in are ignored, except that a user section is called by its given name.
  const Case cases[] = {
      {"smart-link code section", system_i386_Win32, true, sec_code, "n_foo", 16,
       "\nSECTION .text.n_foo code align=16\n"},
      {"smart-link read-only data", system_i386_Win32, true, sec_rodata_norel, "n_c", 4,
       "\nSECTION .rodata.n_c rdata align=4\n"},
      {"smart-link data", system_i386_Win32, true, sec_data, "n_d", 8, "\nSECTION .data.n_d data align=8\n"},
      {"bss keeps its plain name", system_i386_Win32, true, sec_bss, "n_b", 8, "\nSECTION .bss\n"},
      {"without smart-link sections", system_i386_Win32, false, sec_code, "n_foo", 16, "\nSECTION .text\n"},
      {"read-only data on go32v2", system_i386_GO32V2, false, sec_rodata, "", 4, "\nSECTION .data\n"},
      {"thread variables on Windows", system_i386_Win32, false, sec_threadvar, "", 4, "\nSECTION .tls\tbss\n"},
      {"thread variables elsewhere", system_i386_linux, false, sec_threadvar, "", 4, "\nSECTION .tbss\n"},
      {"user section", system_i386_linux, false, sec_user, "mysect", 4, "\nSECTION mysect\n"},
      {"objective-c name from the type", system_i386_linux, false, sec_objc_meta_class, "", 4,
       "\nSECTION .objc_meta_class\n"},
  };
  for (const Case& c : cases) {
    // The flag is set or cleared in every round, so no row inherits it from the row before.
    target_system.system = c.system;
    if (c.smartlink_sections)
      target_system.flags.include(tf_smartlink_sections);
    else
      target_system.flags.exclude(tf_smartlink_sections);
    // One description serves all rows, the Linux and go32v2 ones too, so differences in the text
    // come from the target system and the flag, not from the writer chosen.
    writer(description_named("NASMWIN32", as_i386_nasmwin32));
    EXPECT_EQ(write({create<tai_section>(c.type, shortstring(c.name), c.alignment, secorder_default)}), c.text)
        << c.what;
    EXPECT_EQ(writer_->last_section_type, c.type) << c.what;
  }
}

TEST_F(X86NasmWriter, DirectivesRegisterNotesAndVariables) {
  // Register notes depend on this switch; with it on, the allocation of edx is written as a
  // comment line. The CPU directives show that names are translated: PENTIUM2 becomes p2 and
  // COREAVX becomes ia64.
  current_settings.global_switches.include(cs_asm_regalloc);
  writer();
  EXPECT_EQ(write({tai_directive::create_with_text(asd_extern, "ext"), tai_directive::create_with_text(asd_nasm_import, "imp"),
                   tai_directive::create_with_text(asd_cpu, "PENTIUM2"), tai_directive::create_with_text(asd_cpu, "COREAVX"),
                   tai_regalloc::create_allocation(NR_EDX, nullptr)}),
            "EXTERN ext\nimport imp\nCPU p2\nCPU ia64\n\t\t; \tRegister edx allocated\n");
  // A directive or an item type the writer has no text for stops with an internal error instead of
  // being dropped silently.
  EXPECT_EQ(internal_error_of([&] { write({tai_directive::create_with_text(asd_weak_reference, "w")}); }), 200509191);
  EXPECT_EQ(internal_error_of([&] { write({create<tai_simple>(ait_typedconst)}); }), 10000);
}

// With smart assembly every name an operand uses is declared external at
// the end of the file unless the file defines it.
TEST_F(X86NasmWriter, SmartAssemblyDeclaresWhatItUses) {
  // OWN is both defined and called, USED and F are only used, and DECLARED is external but unused.
  // The closing block must therefore hold F and USED alone, while the opening one lists all three
  // that are not defined here.
  TAsmSymbol* own = defined("OWN");
  external("DECLARED");
  data->lists[al_procedures]->append_item(tai_symbol::start_global_symbol(own, 0));
  data->lists[al_procedures]->append_item(
      taicpu::create_with_reference_then_register(A_MOV, S_L, symbol_reference("USED", 0), NR_EAX));
  data->lists[al_procedures]->append_item(taicpu::create_with_symbol_and_offset(A_CALL, S_NO, own, 0));
  data->lists[al_procedures]->append_item(taicpu::create_with_symbol_and_offset(A_CALL, S_NO, external("F"), 0));
  current_settings.cpu_type = cpu_Pentium4;
  writer(x86_nasm_assembler_infos[1], true);
  writer_->write_assembler_file();
  EXPECT_EQ(text(),
            "BITS 32\nCPU p4\n\nEXTERN\tDECLARED\nEXTERN\tUSED\nEXTERN\tF\n"
            "; Begin asmlist al_procedures\n\tGLOBAL OWN\nOWN:\n\t\tmov\teax,dword [USED]\n\t\tcall\tOWN\n\t\tcall\tF\n"
            "; End asmlist al_procedures\n\nEXTERN\tF\nEXTERN\tUSED\n");
  // Once the file is written, the names collected from its operands are gone, so that they cannot
  // leak into the next file. USED was among them and is no longer found.
  bool defined_here = true;
  EXPECT_FALSE(find_nasm_external_name("USED", defined_here));
}

TEST_F(X86NasmWriter, LineDirectivesFollowTheSource) {
  reset_fmodule_state();
  const std::string source = std::filesystem::temp_directory_path().string() + "/qxc_nasm_lines.pp";
  // The stream is a temporary that closes at the end of this statement, so the file is complete on
  // disk before it is used as a source.
  std::ofstream(source) << "program p;\nbegin\nend.\n";
  tmodule* module = create<tmodule>(nullptr, shortstring("P"), source, false);
  tinputfile* file = create<tdosinputfile>(source);
  // The file must be enlisted and the module made active before anything is written: positions
  // carry only index numbers, and the writer has to get from these back to the file name.
  module->source_files->enlist_file(file);
  active_module = module;
  current_settings.module_switches.include(cs_lineinfo);

  // Stamps an instruction with this file, this module and the given line, then hands the same
  // object back so that it can be appended in place.
  auto at_line = [&](taicpu* i, std::int32_t line) {
    i->position.file_index = static_cast<std::uint16_t>(file->file_index);
    i->position.module_index = static_cast<std::uint16_t>(module->module_index);
    i->position.line = line;
    return i;
  };
  writer();
  TAsmList* code = data->lists[al_procedures];
  code->append_item(at_line(taicpu::create_without_operands(A_NOP, S_NO), 2));
  code->append_item(at_line(taicpu::create_without_operands(A_NOP, S_NO), 2));
  code->append_item(tai_marker::create_of_kind(mark_NoLineInfoStart));
  code->append_item(at_line(taicpu::create_without_operands(A_NOP, S_NO), 5));
  code->append_item(tai_marker::create_of_kind(mark_NoLineInfoEnd));
  code->append_item(at_line(taicpu::create_without_operands(A_RET, S_NO), 3));
  writer_->write_list(code);
  EXPECT_EQ(text(), "%LINE 2+0 qxc_nasm_lines.pp\n\t\tnop\n\t\tnop\n\t\tnop\n%LINE 3+0\n\t\tret\n");
  // The next list names the file again; a list other than the routines'
  // carries no line information.
  std::size_t before = text().size();
  writer_->write_list(list_of({at_line(taicpu::create_without_operands(A_NOP, S_NO), 4)}));
  EXPECT_EQ(text().substr(before), "\t\tnop\n");
  // The list object itself must be kept, since line directives are tied to al_procedures; only its
  // items are replaced.
  code->free_all_items();
  code->append_item(at_line(taicpu::create_without_operands(A_NOP, S_NO), 4));
  before = text().size();
  writer_->write_list(code);
  EXPECT_EQ(text().substr(before), "%LINE 4+0 qxc_nasm_lines.pp\n\t\tnop\n");

  // The writer is closed while its module still exists, and active_module is cleared before the
  // module is freed, so that it never points to a dead object.
  close_writer();
  active_module = nullptr;
  free_object(module);
  std::filesystem::remove(source);
}

TEST_F(X86NasmWriter, CommandLineFormats) {
  struct Case {
    const char* id_text;
    tasm id;
    tsystem system;
    const char* format;
  };
  // With the generic "NASM" description the target decides the format, from elf to macho32; the
  // named descriptions carry their own.
  const Case cases[] = {
      {"NASM", as_i386_nasm, system_i386_linux, "elf"},
      {"NASM", as_i386_nasm, system_i386_Win32, "win32"},
      {"NASM", as_i386_nasm, system_i386_GO32V2, "coff"},
      {"NASM", as_i386_nasm, system_i386_darwin, "macho32"},
      {"NASMELF", as_i386_nasmhaiku, system_i386_haiku, "elf"},
      {"NASMOBJ", as_i386_nasmobj, system_i386_embedded, "obj"},
  };
  for (const Case& c : cases) {
    target_system.system = c.system;
    auto* w = writer(description_named(c.id_text, c.id));
    // The file name deliberately contains $FORMAT. It must reach the command line unchanged: if it
    // were replaced too, the elf row would name /tmp/aelf.asm, a different file.
    w->asm_file_name = "/tmp/a$FORMAT.asm";
    w->obj_file_name = "/tmp/a.o";
    EXPECT_EQ(w->build_command_line(),
              std::string("-f ") + c.format + " -o /tmp/a.o -w-orphan-labels  " +
                  shell_quote_ansistring("/tmp/a$FORMAT.asm"))
        << c.id_text << " " << c.system;
  }
  // These checks go by position in the table, so reordering or inserting descriptions affects
  // them, as it does the default of writer().
  EXPECT_TRUE(x86_nasm_assembler_infos[7].supported_targets.contains(system_none));
  EXPECT_TRUE(x86_nasm_assembler_infos[1].flags.contains(af_smartlink_sections));
  EXPECT_FALSE(x86_nasm_assembler_infos[0].flags.contains(af_smartlink_sections));
  for (const tasminfo& info : x86_nasm_assembler_infos) EXPECT_TRUE(info.flags.contains(af_no_debug));
}

// The assembler option names the writers by their description's text; a
// description serves only its targets (the generic "NASM" every target).
TEST(X86TextWriterRegistry, OptionNamesSelectTheWriters) {
  // This test has no fixture, so it keeps copies of the two globals it changes and puts them back
  // itself.
  const tsysteminfo saved_system = target_system;
  const tasminfo saved_assembler = target_assembler;
  reset_systems_state();
  // Both units register their writers here, after the reset; name lookup and selection below rely
  // on these entries.
  agx86int_initialisation();
  agx86nsm_initialisation();
  struct Case {
    const char* name;
    tsystem system;
    tasm selected;  // as_none: refused on that target
  };
  const Case cases[] = {
      {"masm", system_i386_Win32, as_i386_masm},   {"MASM", system_i386_linux, as_none},
      {"tasm", system_i386_GO32V2, as_i386_tasm},  {"wasm", system_i386_watcom, as_i386_wasm},
      {"wasm", system_i386_Win32, as_none},        {"nasmelf", system_i386_linux, as_i386_nasmelf},
      {"nasm", system_i386_linux, as_i386_nasm},   {"nasmwin32", system_i386_linux, as_none},
      {"nasmwin32", system_i386_Win32, as_i386_nasmwin32},
  };
  for (const Case& c : cases) {
    target_system.system = c.system;
    const tasm id = assembler_by_name(c.name);
    // Finding a name does not depend on the target, so even refused rows must pass here. For
    // example, "wasm" is found on Win32, and only select_assembler_by_id turns it down. The masm
    // rows also show that case does not matter.
    ASSERT_NE(id, as_none) << c.name;
    EXPECT_EQ(select_assembler_by_id(id), c.selected != as_none) << c.name << " " << static_cast<int>(c.system);
    if (c.selected == as_none) continue;
    EXPECT_EQ(target_assembler.id, c.selected) << c.name;
    // masm, tasm and wasm share the Intel-syntax writer class; the other selected rows belong to
    // the NASM one.
    const TClassInfo* expected = c.selected == as_i386_masm || c.selected == as_i386_tasm || c.selected == as_i386_wasm
                                     ? Tx86IntelAssembler::static_class()
                                     : TX86NasmAssembler::static_class();
    ASSERT_NE(assembler_classes[id], nullptr);
    EXPECT_EQ(assembler_classes[id]->info, expected) << c.name;
  }
  // The reset comes first and the saved values last, so that the saved target and assembler are
  // what remains.
  reset_systems_state();
  target_system = saved_system;
  target_assembler = saved_assembler;
}

}  // namespace
}  // namespace qxc

#endif
