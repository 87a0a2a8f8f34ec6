// Tests of the GNU assembler text writer: list items as exact text, and the
// whole-file frame around the lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "codegen/aasmcfi.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "link/targets_init.h"
#include "output/aggas.h"
#include "symbols/symsym.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/agcpugas.h"
#endif

using namespace qxc;

namespace {

// Writes every instruction as its opcode number, so that the writer's own
// lines can be told apart.
class tgastestinstrwriter : public TCPUInstrWriter {
  QXC_CLASS(tgastestinstrwriter, TCPUInstrWriter)

  using TCPUInstrWriter::TCPUInstrWriter;
  void emit_instruction_text(tai_cpu_abstract* instruction) override {
    // The line goes through the writer of the owning assembler, so it lands in the same output and
    // order as the items around it. Opcode 1 gives a tab and "insn 1", which the symbol size case
    // expects between a function's label and its end label.
    owner->writer->write_long_text_line("\tinsn " + std::to_string(static_cast<int>(instruction->opcode)));
  }
};

// A GNU writer with the test instruction writer, writing into a temporary file.
class tgastestwriter : public TGNUAssembler {
  QXC_CLASS(tgastestwriter, TGNUAssembler)

  using TGNUAssembler::TGNUAssembler;
};

class tgastestapplewriter : public TAppleGNUAssembler {
  QXC_CLASS(tgastestapplewriter, TAppleGNUAssembler)

  using TAppleGNUAssembler::TAppleGNUAssembler;
};

tsystem gas_test_darwin_target() {
  // The Darwin system has to match the processor this build generates code for. A build that is
  // neither AArch64 nor i386 falls through to the PowerPC64 system.
  if constexpr (build_cpu == tbuild_cpu::aarch64) return system_aarch64_darwin;
  if constexpr (build_cpu == tbuild_cpu::i386) return system_i386_darwin;
  return system_powerpc64_darwin;
}

// A register every deliverable names.
TRegister gas_test_register() { return NR_FRAME_POINTER_REG; }

// The directive of pointer-sized constants of the deliverable.
const std::string gas_test_pointer_directive = build_pointer_size == 8 ? "\t.quad\t" : "\t.long\t";

}  // namespace

// Base fixture for the tests of the writer. It holds one current writer in `gas`, the
// `description` that new writers are made from, and the lists handed out by new_list(). A test
// that needs another description, target or switch changes it first and then calls make_writer();
// write() makes a writer by itself only when there is none yet.
class GasWriter : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    // The target is chosen before the base fixture sets up its assembler data, and the settings
    // are saved after that. TearDown undoes this in reverse: settings first, then the base
    // fixture, then the systems state.
    reset_systems_state();
    init_target_units();
    ASSERT_TRUE(set_target(host_system.system));
    qxc_test::AsmDataFixture::SetUp();
    saved_settings = current_settings;
    description = tasminfo{};
    description.id = as_gas;
    description.id_text = "AS";
    description.program_name = "as";
    description.flags = {af_needar, af_smartlink_sections};
    description.label_prefix = ".L";
    description.comment_prefix = "// ";
    description.dollar_sign = '$';
    // Tests that edit `description` later do not repeat this assignment. Their change reaches the
    // writers they create from it, which is what they compare.
    target_assembler = description;
  }
  void TearDown() override {
    // The writer goes first, while the settings, the target and the assembler data it was made
    // under still stand.
    close_writer();
    current_settings = saved_settings;
    qxc_test::AsmDataFixture::TearDown();
    reset_systems_state();
  }

  // A writer of class W that owns its output file.
  template <class W>
  W* new_writer() {
    // Writer and output file refer to each other, so one must exist before the other. The file is
    // created without an owner, passed to the writer's constructor, and gets its owner in the line
    // after that.
    auto* output = create<TExternalAssemblerOutputFile>(nullptr);
    W* w = create<W>(description, output, true, false);
    output->owner = w;
    return w;
  }

  // Replaces the current writer by a fresh one with an empty output, the stub instruction writer
  // and the end-label count back at 0. Loops over cases call it once per row so that text and
  // label numbers of one row do not run into the next. Values set on `gas` or on the counter must
  // therefore be set after this call.
  template <class W = tgastestwriter>
  W* make_writer() {
    close_writer();
    W* w = new_writer<W>();
    // tmpfile opens the stream for reading and writing, which text() needs to read back what was
    // written, and the file disappears when it is closed.
    w->writer->output = std::tmpfile();
    w->instr_writer = create<tgastestinstrwriter>(w);
    gas = w;
    symbol_end_counter = 0;  // as at the start of a file
    return w;
  }

  void close_writer() {
    // Being callable without a writer lets make_writer(), write_file() and TearDown call this
    // without checking first.
    if (gas == nullptr) return;
    if (gas->writer->output != nullptr) std::fclose(gas->writer->output);
    // The pointer is cleared before the writer is freed, so that freeing it does not meet a stream
    // that is already closed.
    gas->writer->output = nullptr;
    free_object(gas);
    gas = nullptr;
  }

  // Everything written so far.
  std::string text() {
    // There are two buffers to empty, in this order: the writer's own and then that of the C
    // stream. Only then does the stream position, which stands at the end, give the full length of
    // the text.
    gas->writer->flush();
    std::FILE* f = gas->writer->output;
    std::fflush(f);
    const long end = std::ftell(f);
    std::string result(static_cast<std::size_t>(end), '\0');
    std::rewind(f);
    const std::size_t got = std::fread(result.data(), 1, result.size(), f);
    result.resize(got);
    // Going back to the end lets the writer append after a read. C also requires a positioning
    // call between reading and writing on the same stream, unless the read met the end of the
    // file.
    std::fseek(f, 0, SEEK_END);
    return result;
  }

  TAsmList* new_list() {
    // The fixture keeps the pointer and frees the list in its destructor, so tests must not free
    // it themselves.
    lists.push_back(create<TAsmList>());
    return lists.back();
  }

  std::string write(TAsmList* list, TAsmSectiontype section = sec_none) {
    // Gives a test without special needs a default writer. The result is all text since that
    // writer was made, not just that of this list, so a test that writes twice and compares each
    // result calls make_writer() in between.
    if (gas == nullptr) make_writer();
    // The section is set by hand because most lists here hold no section item. It decides the form
    // of some items: three 32-bit constants become one line in a data section and three lines in a
    // code section.
    gas->last_section_type = section;
    gas->write_list(list);
    return text();
  }

  TAsmSymbol* symbol(const char* name, TAsmsymbind bind = AB_GLOBAL, TAsmsymtype type = AT_DATA) {
    return data->enter_plain_symbol_definition(name, bind, type, nullptr);
  }

  ~GasWriter() override {
    // The destructor runs after TearDown, so the lists outlive the writer that wrote them.
    for (TAsmList* l : lists) free_object(l);
  }

  tasminfo description{};
  tsettings saved_settings{};
  TGNUAssembler* gas = nullptr;
  std::vector<TAsmList*> lists;
};

// ---------------------------------------------------------------------------
// Items as text.

struct GasItemCase {
  // One row of ItemsAsText: `build` fills an empty list and takes symbols and labels from the
  // assembler data. `expected` is a function called in the loop, so it can compute its text from
  // the build's pointer directive or from a local such as plain71.
  const char* what;
  TAsmSectiontype section;  // the section the writer is in
  std::function<void(TAsmList*, TAsmData*)> build;
  std::function<std::string()> expected;
};

TEST_F(GasWriter, ItemsAsText) {
  const std::string plain71(71, 'a');
  // Rows share the assembler data of the test but have their own writer and list. In the row with
  // the real constant, 1.0 has the bit pattern 3FF0000000000000, so with the low byte first it is
  // six zero bytes, then 240 (F0) and 63 (3F).
  const GasItemCase cases[] = {
      {"a 71-character string closes its first line after 51 characters", sec_data,
       [&](TAsmList* l, TAsmData*) { l->append_item(tai_string::create_from_shortstring(plain71)); },
       [&] {
         // 51 and 20 add up to the 71 characters, so nothing is lost or doubled at the break, and
         // the second line repeats the directive and opens its own quotes.
         return "\t.ascii\t\"" + std::string(51, 'a') + "\"\n\t.ascii\t\"" + std::string(20, 'a') + "\"\n";
       }},
      {"a one-character string is one line", sec_data,
       [](TAsmList* l, TAsmData*) { l->append_item(tai_string::create_from_shortstring("A")); },
       [] { return std::string("\t.ascii\t\"A\"\n"); }},
      {"bytes 200, tab, 127, a quote and a backslash", sec_data,
       [](TAsmList* l, TAsmData*) { l->append_item(tai_string::create_from_shortstring("\310\t\177\"\\")); },
       [] { return std::string("\t.ascii\t\"\\310\\011\177\\\"\\\\\"\n"); }},
      {"an empty string writes nothing", sec_data,
       [](TAsmList* l, TAsmData*) { l->append_item(tai_string::create_from_shortstring("")); },
       [] { return std::string(); }},
      {"constants in a data section are packed", sec_data,
       [](TAsmList* l, TAsmData*) {
         l->append_item(tai_const::new_int32(1));
         l->append_item(tai_const::new_int32(2));
         l->append_item(tai_const::new_int32(3));
       },
       [] { return std::string("\t.long\t1,2,3\n"); }},
      {"constants in a code section are one a line", sec_code,
       [](TAsmList* l, TAsmData*) {
         l->append_item(tai_const::new_int32(1));
         l->append_item(tai_const::new_int32(2));
         l->append_item(tai_const::new_int32(3));
       },
       [] { return std::string("\t.long\t1\n\t.long\t2\n\t.long\t3\n"); }},
      {"packing stops at another constant type", sec_rodata,
       [](TAsmList* l, TAsmData*) {
         l->append_item(tai_const::new_int8(1));
         l->append_item(tai_const::new_int8(2));
         // The 16-bit constant needs another directive, so it closes the .byte line holding 1 and
         // 2 and opens a .short line, although all three stand in a section that packs.
         l->append_item(tai_const::new_int16(3));
       },
       [] { return std::string("\t.byte\t1,2\n\t.short\t3\n"); }},
      {"a symbol plus 8, minus 8 and plus 0", sec_data,
       [](TAsmList* l, TAsmData* d) {
         TAsmSymbol* s = d->enter_plain_symbol_definition("target", AB_GLOBAL, AT_DATA, nullptr);
         l->append_item(tai_const::new_symbol_address_plus_offset(s, 8));
         // A negative offset carries its own sign, so the text is "target-8" and not "target+-8";
         // offset 0 leaves the bare name.
         l->append_item(tai_const::new_symbol_address_plus_offset(s, -8));
         l->append_item(tai_const::new_symbol_address_plus_offset(s, 0));
       },
       [] {
         const std::string& p = gas_test_pointer_directive;
         return p + "target+8\n" + p + "target-8\n" + p + "target\n";
       }},
      {"the distance of two symbols", sec_data,
       [](TAsmList* l, TAsmData* d) {
         TAsmSymbol* a = d->enter_plain_symbol_definition("start", AB_LOCAL, AT_DATA, nullptr);
         TAsmSymbol* b = d->enter_plain_symbol_definition("finish", AB_LOCAL, AT_DATA, nullptr);
         // The distance runs from the first symbol to the second, so the second is written first:
         // "finish-start".
         l->append_item(tai_const::new_symbol_distance(aitconst_32bit, a, b));
       },
       [] { return std::string("\t.long\tfinish-start\n"); }},
      {"a local data block of size 0: label and .zero 0, no .size", sec_bss,
       [](TAsmList* l, TAsmData* d) {
         TAsmSymbol* s = d->enter_plain_symbol_definition("empty", AB_LOCAL, AT_DATA, nullptr);
         auto* block = create<tai_datablock>(s, 8, false);
         block->block_size = 0;  // the constructor reserves 8 bytes for 0; stored lists keep 0
         l->append_item(block);
       },
       [] { return std::string("\t.type empty,@object\nempty:\n\t.zero 0\n"); }},
      {"a global data block", sec_bss,
       [](TAsmList* l, TAsmData* d) {
         TAsmSymbol* s = d->enter_plain_symbol_definition("buffer", AB_GLOBAL, AT_DATA, nullptr);
         l->append_item(create<tai_datablock>(s, 16, true));
       },
       [] { return std::string("\t.globl buffer\n\t.type buffer,@object\n\t.size buffer,16\nbuffer:\n\t.zero 16\n"); }},
      {".type and .size with numbered end labels", sec_code,
       [](TAsmList* l, TAsmData* d) {
         TAsmSymbol* f = d->enter_plain_symbol_definition("first", AB_GLOBAL, AT_FUNCTION, nullptr);
         TAsmSymbol* g = d->enter_plain_symbol_definition("second", AB_LOCAL, AT_FUNCTION, nullptr);
         // The size is written as the difference of a numbered end label and the symbol. The count
         // goes up with each symbol end, so `first` gets .Le0 and `second` .Le1. `second` is local
         // and has no .globl line.
         l->append_item(tai_symbol::start_global_symbol(f, 0));
         l->append_item(tai_cpu_abstract::create_with_opcode(static_cast<TAsmOp>(1)));
         l->append_item(tai_symbol_end::create_for_symbol(f));
         l->append_item(tai_symbol::start_local_symbol(g, 0));
         l->append_item(tai_symbol_end::create_for_symbol(g));
       },
       [] {
         return std::string(
             ".globl\tfirst\n\t.type\tfirst,@function\nfirst:\n\tinsn 1\n.Le0:\n\t.size\tfirst, .Le0 - first\n"
             "\t.type\tsecond,@function\nsecond:\n.Le1:\n\t.size\tsecond, .Le1 - second\n");
       }},
      {"a function symbol followed by data is an object", sec_data,
       [](TAsmList* l, TAsmData* d) {
         // The symbol is entered as a function on purpose. The constant that follows it decides
         // the kind, so the .type line says @object; in the earlier row an instruction or a symbol
         // end follows and the kind stays @function.
         TAsmSymbol* s = d->enter_plain_symbol_definition("table", AB_LOCAL, AT_FUNCTION, nullptr);
         l->append_item(tai_symbol::start_local_symbol(s, 0));
         l->append_item(tai_const::new_int8(7));
       },
       [] { return std::string("\t.type\ttable,@object\ntable:\n\t.byte\t7\n"); }},
      {"a symbol with a value", sec_data,
       [](TAsmList* l, TAsmData*) {
         // A symbol with a value is an assignment, "answer=42", in place of a label line; the
         // .globl and .type lines stay.
         l->append_item(tai_symbol::start_global_symbol_with_value("answer", AT_DATA, 0, 42, nullptr));
       },
       [] { return std::string(".globl\tanswer\n\t.type\tanswer,@object\nanswer=42\n"); }},
      {".balign, with fill, and 1 byte writing nothing", sec_data,
       [](TAsmList* l, TAsmData*) {
         l->append_item(tai_align_abstract::create_with_alignment(8));
         l->append_item(tai_align_abstract::create_with_alignment_and_fill(4, 255));
         l->append_item(tai_align_abstract::create_with_alignment(1));
       },
       [] { return std::string("\t.balign 8\n\t.balign 4,255\n"); }},
      {"a real constant as its bytes in target order", sec_data,
       [](TAsmList* l, TAsmData*) { l->append_item(tai_realconst::create_double(1.0)); },
       [] { return std::string("\t.byte\t0,0,0,0,0,0,240,63\n"); }},
      {"a list of one marker writes nothing", sec_code,
       [](TAsmList* l, TAsmData*) { l->append_item(tai_marker::create_of_kind(mark_NoLineInfoStart)); },
       [] { return std::string(); }},
      {"a referenced global label; an unreferenced one writes nothing", sec_code,
       [](TAsmList* l, TAsmData* d) {
         TAsmLabel* used = nullptr;
         TAsmLabel* unused = nullptr;
         // The expected name .Lj1 belongs to the first label created in this test. A row placed
         // before this one that creates jump labels could change the number.
         d->create_jump_label(used);
         d->create_jump_label(unused);
         used->binding = AB_GLOBAL;
         // The reference count decides whether a label is written at all. `unused` gets none, and
         // so neither its name nor a .globl line appears.
         used->count_reference();
         l->append_item(tai_label::create_for_label(used));
         l->append_item(tai_label::create_for_label(unused));
       },
       [] { return std::string(".globl\t.Lj1\n.Lj1:\n"); }},
      {"comments, directives and symbol pairs", sec_code,
       [](TAsmList* l, TAsmData*) {
         const char text[] = "a note";
         // sizeof counts the closing zero, so the heap copy has 7 bytes for the 6 characters of "a
         // note" and stays a terminated string.
         char* c = new char[sizeof text];
         std::copy(text, text + sizeof text, c);
         l->append_item(tai_comment::create_with_text(c));
         l->append_item(tai_directive::create_with_text(asd_cpu, "generic"));
         // A weak reference is .weak in this writer. The Apple writer has its own keyword for the
         // same item, which AppleDirectiveKeywords checks.
         l->append_item(tai_directive::create_with_text(asd_weak_reference, "other"));
         l->append_item(tai_symbolpair::create_pair(spk_set, "alias", "original"));
         // The text given to the pair is not written as it stands: "here" becomes ".-here", the
         // distance from that symbol to the current place.
         l->append_item(tai_symbolpair::create_pair(spk_localentry, "entry", "here"));
       },
       [] {
         return std::string("// a note\n//  CPU generic\n.weak other\n\t.set alias, original\n"
                            "\t.localentry entry, .-here\n");
       }},
      {"call-frame directives", sec_code,
       [](TAsmList* l, TAsmData*) {
         l->append_item(create<tai_cfi_op_none>(cfi_startproc));
         l->append_item(create<tai_cfi_op_val>(cfi_def_cfa_offset, 16));
         l->append_item(create<tai_cfi_op_none>(cfi_endproc));
       },
       [] { return std::string(".cfi_startproc\n.cfi_def_cfa_offset 16\n.cfi_endproc\n"); }},
  };
  for (const GasItemCase& c : cases) {
    SCOPED_TRACE(c.what);
    make_writer();
    TAsmList* list = new_list();
    c.build(list, data);
    EXPECT_EQ(write(list, c.section), c.expected());
  }
}

// The forms of the Darwin family and of AIX.
TEST_F(GasWriter, ItemsOnOtherTargets) {
  // Like GasItemCase, with the target added. The expected text is a plain string because nothing
  // in it depends on the build.
  struct Case {
    const char* what;
    tsystem system;
    tendian endian;
    TAsmSectiontype section;
    std::function<void(TAsmList*, TAsmData*)> build;
    std::string expected;
  };
  const tsystem darwin = gas_test_darwin_target();
  const Case cases[] = {
      {"Darwin: alignment as a power of two, kept for the local data block", darwin, endian_little, sec_bss,
       [](TAsmList* l, TAsmData* d) {
         // The alignment of 8 is written as its power, 3, since 2 to the power 3 is 8. The writer
         // remembers it for the block that follows, where it is the last operand of .lcomm.
         l->append_item(tai_align_abstract::create_with_alignment(8));
         l->append_item(create<tai_datablock>(d->enter_plain_symbol_definition("buf", AB_LOCAL, AT_DATA, nullptr),
                                              16, false));
       },
       "\t.align 3\n\t.lcomm\tbuf,16,3\n"},
      {"Darwin: a global data block in the common area", darwin, endian_little, sec_data,
       [](TAsmList* l, TAsmData* d) {
         // Without an alignment item before it, the block gets 2 as its last operand, a power
         // again, so 4 bytes. The text also switches to .data before the .zerofill line.
         l->append_item(create<tai_datablock>(d->enter_plain_symbol_definition("g", AB_GLOBAL, AT_DATA, nullptr),
                                              16, true));
       },
       ".globl g\n.data\n.zerofill __DATA, __common, g, 16,2\n"},
      {"Darwin: LEB128 values as bytes", darwin, endian_little, sec_data,
       [](TAsmList* l, TAsmData*) {
         // 300 is 2 times 128 plus 44: the first byte is 44 plus the continuation bit 128, so 172,
         // and the second is 2. For -2 the low seven bits are 1111110, which is 126; the sign bit
         // is set and the continuation bit is clear, so one byte is enough.
         l->append_item(tai_const::new_unsigned_leb128(300));
         l->append_item(tai_const::new_signed_leb128(-2));
       },
       "\t.byte\t172,2\n\t.byte\t126\n"},
      {"Darwin: DWARF deltas through numbered .set labels", darwin, endian_little, sec_data,
       [](TAsmList* l, TAsmData* d) {
         TAsmSymbol* a = d->enter_plain_symbol_definition("from", AB_LOCAL, AT_DATA, nullptr);
         TAsmSymbol* b = d->enter_plain_symbol_definition("to", AB_LOCAL, AT_DATA, nullptr);
         // The constant refers to a helper label and the .set line after it gives that label the
         // difference. The helper labels have a count of their own that starts at 1, so the two
         // deltas use numbers 1 and 2.
         l->append_item(tai_const::new_symbol_distance(aitconst_darwin_dwarf_delta32, a, b));
         l->append_item(tai_const::new_symbol_distance(aitconst_darwin_dwarf_delta64, a, b));
       },
       "\t.long\t.L$set$1\n\t.set .L$set$1,to-from\n\t.quad\t.L$set$2\n\t.set .L$set$2,to-from\n"},
      {"Darwin: symbols without type and size", darwin, endian_little, sec_code,
       [](TAsmList* l, TAsmData* d) {
         TAsmSymbol* f = d->enter_plain_symbol_definition("f", AB_PRIVATE_EXTERN, AT_FUNCTION, nullptr);
         l->append_item(tai_symbol::start_global_symbol(f, 0));
         // The symbol end writes nothing here, because the loop empties the target flags and the
         // target then asks for no symbol size.
         l->append_item(tai_symbol_end::create_for_symbol(f));
       },
       "\t.private_extern f\n.globl\tf\nf:\n"},
      {"AIX: strings as byte lists with quoted runs", system_powerpc64_aix, endian_big, sec_data,
       [](TAsmList* l, TAsmData*) { l->append_item(tai_string::create_from_shortstring("ab\"c\001d")); },
       "\t.byte\t\"ab\"\"c\"\n\t.byte\t1\n\t.byte\t\"d\"\n"},
      {"AIX: a quote opens a run with three quotes", system_powerpc64_aix, endian_big, sec_data,
       [](TAsmList* l, TAsmData*) { l->append_item(tai_string::create_from_shortstring("\002\"x")); },
       "\t.byte\t2\n\t.byte\t\"\"\"x\"\n"},
      {"AIX: constants as .vbyte pieces, high half first", system_powerpc64_aix, endian_big, sec_data,
       [](TAsmList* l, TAsmData*) {
         // The value splits into 01020304 and 05060708 in hexadecimal, which are 16909060 and
         // 84281096 in decimal. The 16-bit 258 fits into one piece of 2 bytes.
         l->append_item(tai_const::new_int64(0x0102030405060708LL));
         l->append_item(tai_const::new_int16(258));
       },
       "\t.vbyte\t4, 16909060\n\t.vbyte\t4, 84281096\n\t.vbyte\t2, 258\n"},
      {"AIX: a local data block in the bss csect", system_powerpc64_aix, endian_big, sec_bss,
       [](TAsmList* l, TAsmData* d) {
         l->append_item(create<tai_datablock>(d->enter_plain_symbol_definition("v", AB_LOCAL, AT_DATA, nullptr),
                                              24, false));
       },
       "\t.lcomm v,24,_data.bss_,2\n"},
      {"AIX: a function symbol with its descriptor", system_powerpc64_aix, endian_big, sec_code,
       [](TAsmList* l, TAsmData* d) {
         TAsmSymbol* f = d->enter_plain_symbol_definition("fn", AB_GLOBAL, AT_FUNCTION, nullptr);
         // One symbol gives two names: `fn` labels the descriptor in its own csect, and `.fn`
         // labels the code after the switch back to .text. Both are made global.
         l->append_item(tai_symbol::start_global_symbol(f, 0));
       },
       ".globl\tfn\n\t.csect fn[DS],3\nfn:\n\t.llong .fn, TOC[tc0], 0\n\t.csect .text[PR]\n.globl .fn\n.fn:\n"},
      {"PowerPC64 ELFv1: a function's descriptor, its entry and size under the dotted name", system_powerpc64_linux,
       endian_big, sec_code,
       [](TAsmList* l, TAsmData* d) {
         // These settings replace what the loop has just set, which works because `build` runs
         // after that and before the list is written. The loop resets system, endianness and flags
         // but not the ABI, so a row added after this one would still see this value.
         target_system.abi = abi_default;
         target_system.flags = {tf_needs_symbol_size, tf_needs_symbol_type};
         TAsmSymbol* f = d->enter_plain_symbol_definition("fn", AB_GLOBAL, AT_FUNCTION, nullptr);
         l->append_item(tai_symbol::start_global_symbol(f, 0));
         // With both flags set the symbol end is written, and it measures the dotted name, where
         // the code is. The descriptor has the fixed size 24, which is three .quad values of 8
         // bytes.
         l->append_item(tai_symbol_end::create_for_symbol(f));
       },
       ".globl\tfn\n.section \".opd\", \"aw\"\n.align 3\nfn:\n.quad .fn, .TOC.@tocbase, 0\n.previous\n"
       ".size fn, 24\n.globl .fn\n.type .fn, @function\n.fn:\n.Le0:\n\t.size\t.fn, .Le0 - .fn\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fields of the global target are changed directly, without set_target, so the rest stays
    // as the host's. Empty flags mean that a row gets .type and .size lines only if it asks for
    // them itself.
    target_system.system = c.system;
    target_system.endian = c.endian;
    target_system.flags = {};
    if (is_darwin_family(c.system)) {
      make_writer<tgastestapplewriter>();
    } else {
      make_writer();
    }
    TAsmList* list = new_list();
    c.build(list, data);
    EXPECT_EQ(write(list, c.section), c.expected);
  }
}

// A smart-link cut consumes the section, comment and cut items after it and
// switches to the last section again; without smart linking it is nothing.
TEST_F(GasWriter, SmartLinkCut) {
  // The same list is written twice, first with smart linking off and then with it on. It mixes
  // what a cut consumes (comment, section, second cut) with two constants that have to survive.
  TAsmList* list = new_list();
  list->append_item(tai_cutobject::create_normal());
  const char note[] = "skipped";
  char* text_copy = new char[sizeof note];
  std::copy(note, note + sizeof note, text_copy);
  list->append_item(tai_comment::create_with_text(text_copy));
  list->append_item(create<tai_section>(sec_data, "", 0, secorder_default));
  list->append_item(tai_cutobject::create_begin());
  list->append_item(tai_const::new_int32(1));
  list->append_item(tai_const::new_int32(2));

  // Both cuts leave no trace, and the comment and the section are written as usual. The constants
  // are packed although write() starts in a code section, since the section item has switched to
  // data.
  EXPECT_EQ(write(list, sec_code), "// skipped\n\n.section .data\n\t.long\t1,2\n");

  make_writer();
  // This comes after make_writer(), which would otherwise replace the writer the flag is set on.
  gas->smart = true;
  // The mark is set before the first item, so at the cut nothing has been written since.
  gas->writer->mark_position();
  EXPECT_EQ(write(list, sec_code), "\n.section .data\n\t.long\t1,2\n");
  // The section item was consumed by the cut, but its type must still be recorded: later items
  // take their form from it, as the packed constants show.
  EXPECT_EQ(gas->last_section_type, sec_data);
}

// A 64-bit constant without symbol: one .quad in the 64-bit builds, two
// halves, low first on a little-endian target, in the 32-bit one.
TEST_F(GasWriter, SixtyFourBitConstant) {
  TAsmList* list = new_list();
  list->append_item(tai_const::new_int64(0x100000002LL));
  // The value is 1 times 2 to the power 32 plus 2, so the low half is 2 and the high half 1. The
  // halves belong to one constant and share a line, even in a code section, where separate
  // constants take one line each.
  const std::string expected = build_pointer_size == 8 ? "\t.quad\t4294967298\n" : "\t.long\t2,1\n";
  EXPECT_EQ(write(list, sec_code), expected);
}

// The i386 build pads code with no-operation bytes when no fill is asked.
TEST_F(GasWriter, CodeAlignmentFill) {
  TAsmList* list = new_list();
  list->append_item(tai_align_abstract::create_with_alignment(16));
  const std::string expected = build_cpu == tbuild_cpu::i386 ? "\t.balign 16,0x90\n" : "\t.balign 16\n";
  EXPECT_EQ(write(list, sec_code), expected);
}

// A variable-location note is a comment: the bare text is no assembler line.
TEST_F(GasWriter, VariableLocationIsAComment) {
  auto* variable = create<tlabelsym>("counter");
  TAsmList* list = new_list();
  const TRegister r = gas_test_register();
  list->append_item(tai_varloc::create_for_register(variable, r));
  // The second register is the high one and is written first, before the colon.
  list->append_item(tai_varloc::create_for_register_pair(variable, r, NR_STACK_POINTER_REG));
  const std::string name = assembler_name_of_register(r).str();
  const std::string high = assembler_name_of_register(NR_STACK_POINTER_REG).str();
  EXPECT_EQ(write(list, sec_code), "// Var counter located in register " + name + "\n" +
                                       "// Var counter located in register " + high + ":" + name + "\n");
  // The test created the symbol outside the list and frees it itself, after the write that reads
  // its name.
  free_object(variable);
}

// Register and temporary notes only with their switches; a run of register
// notes of one kind is one line.
TEST_F(GasWriter, RegisterAndTemporaryNotes) {
  TAsmList* list = new_list();
  list->append_item(tai_regalloc::create_sync(1));
  list->append_item(tai_regalloc::create_sync(2));
  list->append_item(tai_regalloc::create_resize(3));
  list->append_item(tai_tempalloc::create_allocation(-16, 8));
  // With both switches off the notes leave no text at all, not even empty lines. The same list is
  // then written again with the switches on.
  EXPECT_EQ(write(list, sec_code), "");
  current_settings.global_switches.include(cs_asm_regalloc);
  current_settings.global_switches.include(cs_asm_tempalloc);
  make_writer();
  // Register names differ between the builds, so the expected text asks for them by number and
  // does not spell them out.
  const std::string r1 = assembler_name_of_register(1).str();
  const std::string r2 = assembler_name_of_register(2).str();
  const std::string r3 = assembler_name_of_register(3).str();
  // The two sync notes merge into one line. The resize note is of another kind and starts its own,
  // although it follows directly.
  EXPECT_EQ(write(list, sec_code), "\t// Register " + r1 + "," + r2 + " sync\n\t// Register " + r3 +
                                       " resized\n// Temp -16,8 allocated\n");
}

// With another character for '$', names are rewritten, but the .type line
// keeps the name as it is.
TEST_F(GasWriter, DollarSignReplaced) {
  // The new character has to be in the description before the writer is made from it.
  description.dollar_sign = '_';
  make_writer();
  TAsmList* list = new_list();
  TAsmSymbol* s = symbol("a$b", AB_GLOBAL, AT_DATA);
  list->append_item(tai_symbol::start_global_symbol(s, 0));
  list->append_item(tai_const::new_symbol_address_plus_offset(s, 0));
  EXPECT_EQ(write(list, sec_data),
            ".globl\ta_b\n\t.type\ta$b,@object\na_b:\n" + gas_test_pointer_directive + "a_b\n");
}

// The end labels count from 0 in every file; without symbol sizes nothing
// is written and the count stays.
TEST_F(GasWriter, SymbolEndCounter) {
  TAsmList* list = new_list();
  list->append_item(tai_symbol_end::create_for_symbol(symbol("f", AB_GLOBAL, AT_FUNCTION)));
  target_system.flags.exclude(tf_needs_symbol_size);
  make_writer();
  // Set after make_writer(), which puts the counter to 0. A start value other than 0 shows that
  // the count is left alone and not merely reset.
  symbol_end_counter = 5;
  EXPECT_EQ(write(list, sec_code), "");
  EXPECT_EQ(symbol_end_counter, 5u);
}

// Inconsistent lists are internal errors.
TEST_F(GasWriter, InconsistentItems) {
  struct Case {
    const char* what;
    // A function and not a ready item, so that an item is created just when its own row runs and
    // goes straight into that row's list.
    std::function<tai*()> make;
    std::int32_t code;
  };
  const Case cases[] = {
      {"an item of kind none", [] { return static_cast<tai*>(create<tai_simple>(ait_none)); }, 2006012201},
      {"a far pointer constant",
       [] { return static_cast<tai*>(tai_const::create_of_type(aitconst_farptr, 0)); }, 200704251},
      {"a call-frame kind without a text",
       [] { return static_cast<tai*>(create<tai_cfi_op_none>(cfi_escape)); }, 2019030203},
      {"a call-frame offset without its operands",
       [] { return static_cast<tai*>(create<tai_cfi_op_none>(cfi_offset)); }, 2027010142},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_writer();
    TAsmList* list = new_list();
    list->append_item(c.make());
    // write_list is called directly and not through write(), since the text is of no interest
    // here; internal_error_of gives back the number of the error raised inside the call.
    EXPECT_EQ(qxc_test::internal_error_of([&] { gas->write_list(list); }), c.code);
  }
}

// ---------------------------------------------------------------------------
// The file frame.

TEST_F(GasWriter, FileFrameOnLinux) {
  // The directory part is dropped in the .file line, so the text does not depend on where the
  // source lies.
  main_source_name = "dir/prog.pas";
  TAsmSymbol* weak = data->reference_weak_external_symbol("maybe", AT_FUNCTION);
  ASSERT_NE(weak, nullptr);
  // This is the one list the test fills. Lists without items get no Begin and End lines, so
  // al_const is the only name in the expected text.
  data->lists[al_const]->append_item(tai_const::new_int8(1));
  make_writer();
  gas->write_assembler_file();
  EXPECT_EQ(text(),
            "\t.file \"prog.pas\"\n// Begin asmlist al_const\n\t.byte\t1\n// End asmlist al_const\n"
            "\t.weak maybe\n.section .note.GNU-stack,\"\",%progbits\n\n");
}

// A quote in the source name is escaped in the .file string.
TEST_F(GasWriter, FileNameEscaped) {
  main_source_name = "my \"odd\" file.pas";
  // With this switch the stack note section is left out, so the expected text is just the .file
  // line and the closing empty line.
  current_settings.module_switches.include(cs_executable_stack);
  make_writer();
  gas->write_assembler_file();
  EXPECT_EQ(text(), "\t.file \"my \\\"odd\\\" file.pas\"\n\n");
}

// The counterpart of FileFrameOnLinux: the line for .note.GNU-stack is missing because the module
// asks for an executable stack.
TEST_F(GasWriter, FileFrameWithExecutableStack) {
  main_source_name = "prog.pas";
  current_settings.module_switches.include(cs_executable_stack);
  make_writer();
  gas->write_assembler_file();
  EXPECT_EQ(text(), "\t.file \"prog.pas\"\n\n");
}

TEST_F(GasWriter, FileFrameOnDarwin) {
  // The target is switched first and the description then adapted to it. No source name is set,
  // because the expected Darwin frame has no .file line.
  ASSERT_TRUE(set_target(gas_test_darwin_target()));
  description.comment_prefix = "# ";
  description.label_prefix = "L";
  description.id = as_clang_asdarwin;
  data->reference_weak_external_symbol("maybe", AT_FUNCTION);
  make_writer<tgastestapplewriter>();
  gas->write_assembler_file();
  EXPECT_EQ(text(), "\t.weak_reference maybe\n\t.subsections_via_symbols\n\n");
}

// The Apple writer's directive keywords.
TEST_F(GasWriter, AppleDirectiveKeywords) {
  ASSERT_TRUE(set_target(gas_test_darwin_target()));
  make_writer<tgastestapplewriter>();
  TAsmList* list = new_list();
  list->append_item(tai_directive::create_with_text(asd_weak_reference, "a"));
  list->append_item(tai_directive::create_with_text(asd_weak_definition, "b"));
  list->append_item(tai_directive::create_with_text(asd_no_dead_strip, "c"));
  EXPECT_EQ(write(list, sec_code), ".weak_reference a\n.weak_definition b\n.no_dead_strip c\n");
}

// ---------------------------------------------------------------------------
// Whole files through the assembler of the target.

namespace {

// Writes every instruction as a no-operation, which each processor's
// assembler knows.
class tgasnopinstrwriter : public TCPUInstrWriter {
  QXC_CLASS(tgasnopinstrwriter, TCPUInstrWriter)

  using TCPUInstrWriter::TCPUInstrWriter;
  // The opcode is ignored and one no-operation stands for any instruction, so a routine's size is
  // its number of instructions times the size of a no-operation. The ELF test counts on this.
  void emit_instruction_text(tai_cpu_abstract*) override { owner->writer->write_text_line("\tnop"); }
};

// Runs a command; its standard output, and whether it ended with exit code 0.
bool gas_test_run(const std::string& command, std::string& output) {
  output.clear();
  // The error stream is joined to the output, so that a tool's messages are at hand when a test
  // prints `output` on failure.
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // The pipe has been read to its end by now, so the command is not cut off while still writing.
  // pclose gives the wait status, which is 0 only for a normal end with exit code 0.
  return pclose(pipe) == 0;
}

struct GasElfSymbol {
  std::string size, type, bind;
};

// The symbols of `readelf -sW` by name.
std::map<std::string, GasElfSymbol> gas_test_elf_symbols(const std::string& listing) {
  std::map<std::string, GasElfSymbol> result;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    std::string word;
    while (fields >> word) f.push_back(word);
    // A symbol line has eight fields: number with colon, value, size, type, binding, visibility,
    // section index and name. From "5: 0000 8 FUNC GLOBAL DEFAULT 1 main_fn" come size 8, FUNC and
    // GLOBAL. Lines of symbols without a name have seven fields and are skipped.
    if (f.size() < 8 || f[0].empty() || f[0].back() != ':') continue;
    // If a name occurs twice in the listing, the later line wins.
    result[f[7]] = GasElfSymbol{f[2], f[3], f[4]};
  }
  return result;
}

}  // namespace

// Takes a whole module to disk and through real tools. fill_module() puts items into the lists of
// the assembler data, write_file() writes those lists into a file in a temporary directory, and
// the test runs the assembler on it. The expected symbol sizes are tied to the items fill_module()
// appends, so the two must be changed together.
class GasWholeFile : public GasWriter {
 protected:
  void SetUp() override {
    GasWriter::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "qxc_aggas_XXXXXX").string();
    // mkdtemp creates the directory and replaces the six X characters in place, so `pattern` holds
    // the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    main_source_name = "module.pas";
    // The comment prefix the processor's assembler reads.
    description.comment_prefix = build_cpu == tbuild_cpu::aarch64 ? "// " : "# ";
  }
  void TearDown() override {
    // The base goes first and frees the writer, so the symbol that the location note refers to
    // outlives it.
    GasWriter::TearDown();
    free_object(variable);
    std::error_code ignored;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not disturb the result of the test.
    std::filesystem::remove_all(directory, ignored);
  }

  // Writes the module's lists into `name` through a fresh writer of class W.
  template <class W = tgastestwriter>
  std::string write_file(const char* name) {
    close_writer();
    // new_writer() and not make_writer(), since the text goes into a named file that an outside
    // tool reads.
    W* w = new_writer<W>();
    const std::string path = directory + "/" + name;
    w->writer->output = std::fopen(path.c_str(), "w");
    // A processor's own writer class may bring its instruction writer along, and that one is kept.
    // The plain test writers come without one and get the no-operation writer.
    if (w->instr_writer == nullptr) w->instr_writer = create<tgasnopinstrwriter>(w);
    gas = w;
    gas->write_assembler_file();
    // The writer's own buffer must reach the stream before close_writer() closes it; otherwise the
    // assembler would read a file with its end missing.
    gas->writer->flush();
    close_writer();
    return path;
  }

  // A module with code, initialised and read-only data, a string and data
  // blocks, each in its own section with symbols of every binding.
  void fill_module() {
    TAsmSymbol* main_fn = symbol("main_fn", AB_GLOBAL, AT_FUNCTION);
    TAsmSymbol* helper = symbol("helper", AB_LOCAL, AT_FUNCTION);
    TAsmSymbol* table = symbol("table", AB_GLOBAL, AT_DATA);
    TAsmSymbol* table_ref = symbol("table_ref", AB_LOCAL, AT_DATA);
    TAsmSymbol* message = symbol("message", AB_LOCAL, AT_DATA);
    TAsmSymbol* buffer = symbol("buffer", AB_GLOBAL, AT_DATA);
    TAsmSymbol* scratch = symbol("scratch", AB_LOCAL, AT_DATA);

    // Two instructions in each routine: real ones in the AArch64 build, no-operations elsewhere.
    TAsmList* code = data->lists[al_procedures];
    append_section_with_alignment(code, sec_code, "main_fn", 4, secorder_default);
    code->append_item(tai_symbol::start_global_symbol(main_fn, 0));
#if defined(QXC_CPU_AARCH64)
    code->append_item(taicpu::create_sym(A_BL, helper));
    code->append_item(taicpu::create_none(A_RET));
#else
    // The opcode number does not matter here, because the no-operation writer does not look at it.
    code->append_item(tai_cpu_abstract::create_with_opcode(static_cast<TAsmOp>(1)));
    code->append_item(tai_cpu_abstract::create_with_opcode(static_cast<TAsmOp>(1)));
#endif
    // The location note stands between the code and the symbol end. It must pass the assembler as
    // a comment and add nothing to the size of main_fn.
    code->append_item(tai_varloc::create_for_register(variable, gas_test_register()));
    // The end label is placed where this item stands, so the item has to follow the routine's last
    // instruction directly. Anything that takes up space before it would count towards the size.
    code->append_item(tai_symbol_end::create_for_symbol(main_fn));
    append_section_with_alignment(code, sec_code, "helper", 4, secorder_default);
    code->append_item(tai_symbol::start_local_symbol(helper, 0));
#if defined(QXC_CPU_AARCH64)
    code->append_item(taicpu::create_none(A_NOP));
    code->append_item(taicpu::create_none(A_RET));
#else
    code->append_item(tai_cpu_abstract::create_with_opcode(static_cast<TAsmOp>(1)));
    code->append_item(tai_cpu_abstract::create_with_opcode(static_cast<TAsmOp>(1)));
#endif
    code->append_item(tai_symbol_end::create_for_symbol(helper));

    TAsmList* globals = data->lists[al_globals];
    append_section_with_alignment(globals, sec_data, "table", 4, secorder_default);
    globals->append_item(tai_symbol::start_global_symbol(table, 0));
    // Three constants of 4 bytes make the 12 bytes expected for `table`.
    globals->append_item(tai_const::new_int32(1));
    globals->append_item(tai_const::new_int32(2));
    globals->append_item(tai_const::new_int32(3));
    globals->append_item(tai_symbol_end::create_for_symbol(table));
    globals->append_item(tai_symbol::start_local_symbol(table_ref, 0));
    // The address of the second constant in `table`. It takes one pointer, so the size of
    // table_ref follows the build.
    globals->append_item(tai_const::new_symbol_address_plus_offset(table, 4));
    globals->append_item(tai_symbol_end::create_for_symbol(table_ref));

    TAsmList* constants = data->lists[al_typedconsts];
    append_section_with_alignment(constants, sec_rodata_norel, "message", 1, secorder_default);
    constants->append_item(tai_symbol::start_local_symbol(message, 0));
    // The string has 17 bytes: 14 up to the closing quote, then a tab, the byte 200 and a newline.
    // The zero byte after it makes the 18 expected for `message`. Quotes and bytes outside plain
    // text are there to try the escapes on a real assembler.
    constants->append_item(tai_string::create_from_shortstring("Hello, \"world\"\t\310\n"));
    constants->append_item(tai_const::new_int8(0));
    constants->append_item(tai_symbol_end::create_for_symbol(message));

    TAsmList* blocks = data->lists[al_threadvars];
    append_section_with_alignment(blocks, sec_bss, "", 8, secorder_default);
    blocks->append_item(create<tai_datablock>(buffer, 64, true));
    auto* empty_block = create<tai_datablock>(scratch, 8, false);
    // Set after construction, as in the item tests, to get a block that really has size 0. Its
    // symbol must still appear in the object file as an object of size 0.
    empty_block->block_size = 0;
    blocks->append_item(empty_block);
  }

  std::string directory;
  tlabelsym* variable = create<tlabelsym>("counter");  // a register variable's symbol
};

// Every symbol keeps its type, size and binding through the assembler.
TEST_F(GasWholeFile, ElfSymbolsThroughTheAssembler) {
  const char* assembler = build_cpu == tbuild_cpu::aarch64 ? "aarch64-linux-gnu-as"
                          : build_cpu == tbuild_cpu::i386  ? "as --32"
                                                           : "powerpc64le-linux-gnu-as";
  const char* readelf = build_cpu == tbuild_cpu::aarch64 ? "aarch64-linux-gnu-readelf"
                        : build_cpu == tbuild_cpu::i386  ? "readelf"
                                                         : "powerpc64le-linux-gnu-readelf";
  // A no-operation is 1 byte on i386 and 4 bytes on the other processors. The real AArch64
  // instructions are 4 bytes as well, so two instructions give 8 in either case.
  const int nop = build_cpu == tbuild_cpu::i386 ? 1 : 4;
  fill_module();
#if defined(QXC_CPU_AARCH64)
  // The AArch64 build uses the processor's real writer class, so its own instruction text is tried
  // too; the other builds use the test writer with no-operations.
  const std::string source = write_file<TAArch64Assembler>("module.s");
#else
  const std::string source = write_file("module.s");
#endif
  const std::string object = directory + "/module.o";
  std::string output;
  ASSERT_TRUE(gas_test_run(std::string(assembler) + " -o " + object + " " + source, output)) << output;
  // `output` is cleared by each run, so from here on it holds the symbol listing and no longer the
  // assembler's messages.
  ASSERT_TRUE(gas_test_run(std::string(readelf) + " -sW " + object, output)) << output;
  const auto symbols = gas_test_elf_symbols(output);
  struct Expected {
    const char* name;
    std::string size;
    const char* type;
    const char* bind;
  };
  const Expected expected[] = {
      {"main_fn", std::to_string(2 * nop), "FUNC", "GLOBAL"},
      {"helper", std::to_string(2 * nop), "FUNC", "LOCAL"},
      {"table", "12", "OBJECT", "GLOBAL"},
      {"table_ref", std::to_string(build_pointer_size), "OBJECT", "LOCAL"},
      {"message", "18", "OBJECT", "LOCAL"},
      {"buffer", "64", "OBJECT", "GLOBAL"},
      {"scratch", "0", "OBJECT", "LOCAL"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    auto found = symbols.find(e.name);
    // Stops the test at a missing symbol, because the lines below read through the iterator.
    ASSERT_NE(found, symbols.end()) << output;
    EXPECT_EQ(found->second.size, e.size);
    EXPECT_EQ(found->second.type, e.type);
    EXPECT_EQ(found->second.bind, e.bind);
  }
}

// The Apple variant's text is accepted by the Apple target's assembler.
TEST_F(GasWholeFile, AppleVariantAssembles) {
  // The skip leaves the test at once, but the code below is still compiled in the other builds,
  // which is why the choice of writer class further down has a branch for them.
  if constexpr (build_cpu != tbuild_cpu::aarch64) GTEST_SKIP() << "the Apple assembler is tried with the AArch64 build";
  // The target comes before fill_module(), so that the symbols and sections of the module are made
  // for Darwin.
  ASSERT_TRUE(set_target(system_aarch64_darwin));
  description.id = as_clang_asdarwin;
  description.flags = {af_needar, af_smartlink_sections, af_supports_dwarf, af_llvm};
  description.label_prefix = "L";
  description.comment_prefix = "# ";
  fill_module();
#if defined(QXC_CPU_AARCH64)
  const std::string source = write_file<TAArch64AppleAssembler>("module.s");
#else
  const std::string source = write_file<tgastestapplewriter>("module.s");
#endif
  std::string output;
  EXPECT_TRUE(gas_test_run("clang-14 -x assembler -c -target arm64-apple-macosx11.0 -o " + directory +
                               "/module.o " + source,
                           output))
      << output;
}

// ---------------------------------------------------------------------------
// Routines written as they are handed over.

namespace {

// Makes a writer in the way the class record asks for, without the output file that new_writer()
// attaches, and gives it the same stub instruction writer as make_writer(). Early written text and
// text written at the end thus have the same instruction lines.
TAssembler* create_gas_test_writer(const tasminfo& description, bool smart) {
  auto* w = create<tgastestwriter>(description, smart);
  w->instr_writer = create<tgastestinstrwriter>(w);
  return w;
}

const TAssembler_class gas_test_writer_record = {tgastestwriter::static_class(), &create_gas_test_writer};

// Counts the items that hold finished text in place of the items they were written from. 0 means
// that nothing in the list was written early.
std::size_t gas_written_text_items(const TAsmList* list) {
  std::size_t count = 0;
  for (const TLinkedListItem* item = list->first; item != nullptr; item = item->next)
    if (item->is_a(tai_written_text::static_class())) ++count;
  return count;
}

}  // namespace

// Tests write_handed_over_routines(), which turns items of the procedures list into text while the
// module is still being built. The fixture enters its own writer class for the assembler in use.
// `procedures` is the list written in steps and `whole` an untouched copy to compare with.
class GasEarlyWriting : public GasWriter {
 protected:
  void SetUp() override {
    GasWriter::SetUp();
    // TearDown puts this entry back under description.id, so tests of this fixture must leave that
    // id as it is.
    saved_class = assembler_classes[description.id];
    assembler_classes[description.id] = &gas_test_writer_record;
    // With both flags set, the .type and .size lines, which depend on neighbouring items and on
    // the running count, are part of the comparison.
    target_system.flags.include(tf_needs_symbol_size);
    target_system.flags.include(tf_needs_symbol_type);
    procedures = data->lists[al_procedures];
  }
  void TearDown() override {
    assembler_classes[description.id] = saved_class;
    GasWriter::TearDown();
  }

  // Hands the items over in steps, writing early after each, and keeps a
  // copy of every item in `whole`, which is written at the end only.
  void hand_over(const std::function<void(TAsmList*)>& build) {
    TAsmList step;
    build(&step);
    // The copies are taken before the originals are appended and written, since after that the
    // originals may have given way to text.
    whole->append_copies_of_list(step);
    procedures->append_list(step);
    write_handed_over_routines();
  }

  const TAssembler_class* saved_class = nullptr;
  TAsmList* procedures = nullptr;
  // The list is registered with the base fixture, whose members exist before this initialiser
  // runs, and is freed with the other lists there.
  TAsmList* whole = new_list();
};

// The text of the list written in steps is the text of the whole list
// written at the end: symbol ends keep the numbers of the whole file, a label
// referenced only after its routine was written appears, constants handed
// over apart are packed as one line, and a symbol takes its kind from the
// item after it, handed over later.
TEST_F(GasEarlyWriting, StepsWriteTheTextOfTheWholeList) {
  TAsmLabel* later = nullptr;
  TAsmLabel* used = nullptr;
  data->create_jump_label(later);
  data->create_jump_label(used);
  used->count_reference();
  TAsmSymbol* first = symbol("first", AB_GLOBAL, AT_FUNCTION);
  TAsmSymbol* table = symbol("table", AB_LOCAL, AT_NONE);
  hand_over([&](TAsmList* l) {
    l->append_item(create<tai_section>(sec_code, "first", 0, secorder_default));
    l->append_item(tai_align_abstract::create_with_alignment(8));
    l->append_item(tai_symbol::start_global_symbol(first, 0));
    l->append_item(tai_label::create_for_label(used));
    // Nothing refers to `later` yet, so whether it appears is still open. The item has to be kept
    // as it is until the end.
    l->append_item(tai_label::create_for_label(later));
    l->append_item(tai_symbol_end::create_for_symbol(first));
    l->append_item(create<tai_section>(sec_data, "", 0, secorder_default));
    l->append_item(tai_symbol::start_local_symbol(table, 0));
    l->append_item(tai_const::new_int32(1));
  });
  // The unreferenced label and the symbol end are kept, and they split the written text in two:
  // one piece before them and one after them. The last constant is kept as well, since a following
  // one may join its line.
  EXPECT_EQ(gas_written_text_items(procedures), 2u);
  hand_over([&](TAsmList* l) {
    // Joins the constant 1 left over from the first step, so that both stand on one line, as they
    // do in the whole list.
    l->append_item(tai_const::new_int32(2));
    l->append_item(create<tai_section>(sec_code, "second", 0, secorder_default));
    l->append_item(tai_symbol_end::create_for_symbol(first));
    l->append_item(tai_const::new_int32(4));
  });
  // The constants 1 and 2 with the switch to the second section are the third piece. The symbol
  // end after them is kept again, and so is the last constant.
  EXPECT_EQ(gas_written_text_items(procedures), 3u);
  // The reference comes after the label's routine has been written, and must still make the label
  // appear in both texts.
  later->count_reference();

  make_writer();
  const std::string expected = write(whole, sec_none);
  // A fresh writer starts the end labels at 0 again. Without it the second text would go on
  // counting and also contain the first one.
  make_writer();
  EXPECT_EQ(write(procedures, sec_none), expected);
  // Makes sure that the compared text really contains the four things in question; two texts
  // lacking them would be equal as well.
  for (const std::string& part : {later->name_text().str() + ":", std::string(".Le1:"), std::string("\t.long\t1,2\n"),
                                  std::string("table,@object")})
    EXPECT_NE(expected.find(part), std::string::npos) << part;
  // Kept: the label not yet referenced, the two symbol ends and the last item.
  std::size_t items = 0;
  for (TLinkedListItem* item = procedures->first; item != nullptr; item = item->next)
    if (!item->is_a(tai_written_text::static_class())) ++items;
  EXPECT_EQ(items, 4u);
}

// Where the items are read at the module's end the list keeps them all, and
// keeps them once it has refused.
TEST_F(GasEarlyWriting, ItemsStayWhereTheEndReadsThem) {
  // A row's `set_up` brings about one condition under which the items have to stay. The loop saves
  // and restores the settings and the target around it, so the conditions do not add up.
  const struct {
    const char* what;
    std::function<void()> set_up;
  } cases[] = {
      {"debug information", [] { current_settings.module_switches.include(cs_debuginfo); }},
      {"line information", [] { current_settings.global_switches.include(cs_use_lineinfo); }},
      {"source comments", [] { current_settings.global_switches.include(cs_asm_source); }},
      {"register comments", [] { current_settings.global_switches.include(cs_asm_regalloc); }},
      {"Darwin", [] { target_system.system = gas_test_darwin_target(); }},
      {"a back end that writes no text", [this] { assembler_classes[description.id] = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const tsettings settings = current_settings;
    const tsysteminfo system = target_system;
    c.set_up();
    // The refusal is remembered in the assembler data. Without this reset, rows after the first
    // would pass because of the earlier refusal and not because of their own condition.
    data->early_routine_writing_refused = false;
    // The second round hands items over after the list has already refused once.
    for (int i = 0; i < 2; ++i)
      hand_over([](TAsmList* l) {
        l->append_item(create<tai_section>(sec_code, "", 0, secorder_default));
        l->append_item(tai_const::new_int32(1));
      });
    EXPECT_EQ(gas_written_text_items(procedures), 0u);
    EXPECT_TRUE(data->early_routine_writing_refused);
    current_settings = settings;
    target_system = system;
    assembler_classes[description.id] = &gas_test_writer_record;
    // The condition is gone by now and the writer class is back in place, so the remembered
    // refusal alone must keep the items from being written.
    write_handed_over_routines();
    EXPECT_EQ(gas_written_text_items(procedures), 0u);
  }
}
