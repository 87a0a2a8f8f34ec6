// The NASM writer: the whole file, one list item by item, instructions and
// operands in NASM spelling, sections, the command line and the registered
// descriptions.
#include "cpu/x86/agx86nsm.h"

#include <string_view>

#include "codegen/aasmdata.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/agx86att.h"
#include "cpu/x86/agx86int.h"
#include "cpu/x86/intelregnames.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "output/aggas.h"
#include "symbols/symbase.h"

namespace qxc {

namespace {

// Constant directives, aitconst_128bit to aitconst_64bit_unaligned.
const char* const nasm_const_directives[] = {
    "FIXME_128BIT",  "DQ",       "DD",          "DW",
    "DB",            "FIXME_SLEB128BIT", "FIXME_ULEB128BIT", "RVA",
    "SECREL32",      "FIXME_darwin_dwarf_delta64", "FIXME_darwin_dwarf_delta32", "FIXME_half16bit",
    "FIXME_gs",      "DW",       "DD",          "FIXME_64BIT_UNALIGNED"};
// The table is indexed directly by the constant type, so a type appended to the enumeration
// without a matching entry stops the build here. The assertion checks the count and not the order,
// which must be kept by hand.
static_assert(sizeof(nasm_const_directives) / sizeof(nasm_const_directives[0]) ==
              static_cast<std::size_t>(aitconst_64bit_unaligned) + 1);

// Indexed by `tcputype`. Because the bound is `tcputype_count`, surplus names fail to compile, but
// a missing one would silently leave a null pointer that is then joined to a string.
const char* const nasm_processor_names[tcputype_count] = {"ia64", "386", "486", "pentium", "p2", "p3",
                                                          "p4",   "p4",  "ia64", "ia64",   "ia64"};

// Indexed by the `allocation_type` of a register allocation item, so the words must stay in the
// order of that enumeration.
const char* const nasm_regalloc_words[] = {"allocated", "released", "sync", "resized", "used"};

// Targets whose thread variables go to an uninitialised `.tls` section. `write_section` and
// `write_alignment_item` both consult this set and must agree: a section opened as `bss` has to be
// padded with `ALIGNB`.
constexpr tsystemset nasm_windows_tls_targets{system_i386_Win32, system_x86_64_win64, system_arm_wince,
                                              system_i386_wince};

// Decides two things: the `code` attribute of a named section, and whether `ALIGN` may be written
// without a fill, in which case NASM pads with NOP instructions.
bool nasm_is_code_section(TAsmSectiontype type) {
  return type == sec_code || type == sec_stub || type == sec_init || type == sec_fini;
}

// "+n" for a positive offset, the signed number for a negative one,
// nothing for 0.
std::string nasm_offset_text(std::int64_t offset) {
  // The sign doubles as the operator that joins the offset to what precedes it: 8 gives "+8" and
  // -4 gives "-4", so callers append the text without adding a sign.
  if (offset > 0) return "+" + std::to_string(offset);
  if (offset < 0) return std::to_string(offset);
  return std::string();
}

// Whether the item after a symbol carries data written on the name's line.
bool nasm_data_follows(const TLinkedListItem* next) {
  // A symbol at the end of the list has no data after it and so gets its colon. Just the directly
  // following item counts; a comment in between also leads to the colon form.
  if (next == nullptr) return false;
  const taitype kind = static_cast<const tai*>(next)->item_kind;
  return kind == ait_string || kind == ait_const || kind == ait_realconst;
}

}  // namespace

// FPU registers are spelled without parentheses, as NASM expects: st(3) becomes "st3". Other
// registers, and values the register table does not find, take the shared Intel name.
shortstring nasm_register_name(std::uint32_t r) {
  const int index = find_x86_register_index(r);
  if (index != 0 && register_type_of(r) == R_FPUREGISTER) {
    // st(0) ... st(7), and the stack top, which is st(0).
    const std::uint32_t super = r == NR_ST ? 0 : (r & 0xFFFF);
    return shortstring("st" + std::to_string(super));
  }
  return intel_register_name(r);
}

// There is no range check; `cpu` must be below `tcputype_count`.
const char* nasm_processor_name(tcputype cpu) { return nasm_processor_names[cpu]; }

// Lists the sections whose NASM name is set here; the rest share the GNU assembler's names.
// `write_section` handles user sections and Windows thread variables before calling this, so from
// there ".tbss" is reached for the other targets.
const char* nasm_section_name(TAsmSectiontype type) {
  switch (type) {
    case sec_threadvar: return ".tbss";
    case sec_stub: return ".text";
    case sec_data_nonlazy:
    case sec_data_lazy:
    case sec_init_func:
    case sec_term_func: return ".data";
    case sec_idata2: return ".idata2";
    case sec_idata4: return ".idata4";
    case sec_idata5: return ".idata5";
    case sec_idata6: return ".idata6";
    case sec_idata7: return ".idata7";
    case sec_toc: return "";
    default: return gas_standard_section_name(type);
  }
}

// ---------------------------------------------------------------------------
// Construction and numbers.

TX86NasmAssembler::~TX86NasmAssembler() { clear_nasm_external_names(); }

// With the digit before the point, 8 decimals make 9 significant digits and 16 decimals make 17,
// which is enough to restore any IEEE single or double exactly.
std::string TX86NasmAssembler::single_to_text(float value) { return intel_real_text(value, 8, 2); }
std::string TX86NasmAssembler::double_to_text(double value) { return intel_real_text(value, 16, 3); }
std::string TX86NasmAssembler::extended_to_text(bestreal value) { return intel_real_text(value, extended_text_digits, 3); }

// $FORMAT is replaced in the template, before the file names are put in,
// so that a file name holding that text comes out unchanged.
std::string TX86NasmAssembler::build_command_line() {
  // The inherited builder reads its pattern through `asm_info`, so the replacement is made in a
  // local copy and the shared description stays untouched. Patterns without `$FORMAT` pass through
  // unchanged.
  tasminfo expanded = *asm_info;
  std::string pattern = expanded.command_line.str();
  replace_all_ignoring_case(pattern, "$FORMAT", x86_att_object_format(target_system.system));
  expanded.command_line = decltype(expanded.command_line)(pattern);
  const tasminfo* saved = asm_info;
  // From here until the restore, `asm_info` points at a local variable. Both ways out, the normal
  // one and the exception, must put the old pointer back, or it would dangle after the return.
  asm_info = &expanded;
  std::string command;
  try {
    command = TExternalAssembler::build_command_line();
  } catch (...) {
    asm_info = saved;
    throw;
  }
  asm_info = saved;
  return command;
}

// ---------------------------------------------------------------------------
// External names.

void TX86NasmAssembler::note_external_use(const TAsmSymbol* symbol) {
  // Records a use (`false`), where `note_definition` records a definition (`true`). Each operand
  // text that names a symbol has to pass through here, since in smart mode the `EXTERN` lines of a
  // piece are made from these records.
  if (smart && symbol != nullptr) add_nasm_external_name(symbol->name_text().str(), false);
}

// Called wherever a data block, symbol or label is written, so that a name defined in the current
// piece is not also declared external there.
void TX86NasmAssembler::note_definition(const std::string& name) {
  if (smart) add_nasm_external_name(name, true);
}

// Runs once, near the top of the first output file, and covers the module's external symbols.
// Pieces opened later by `write_cut_item` do not repeat it; they get their declarations from
// `write_smart_externals`.
void TX86NasmAssembler::write_externals() {
  if (current_asmdata == nullptr || current_asmdata->symbol_dictionary == nullptr) return;
  TKZHashObjectList* symbols = current_asmdata->symbol_dictionary;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* symbol = static_cast<TAsmSymbol*>(symbols->item_at(i));
    if (symbol == nullptr) continue;
    if (symbol->binding == AB_EXTERNAL || symbol->binding == AB_EXTERNAL_INDIRECT)
      writer->write_long_text_line("EXTERN\t" + symbol->name_text().str());
  }
}

// Has to run after the text of a piece is complete and before its file is closed: until then a
// name that looks undefined may still be defined further down.
void TX86NasmAssembler::write_smart_externals() {
  for (const std::string& name : undefined_nasm_external_names()) writer->write_long_text_line("EXTERN\t" + name);
}

// ---------------------------------------------------------------------------
// Operands.

std::string TX86NasmAssembler::size_prefix_text(topsize size, bool destination) {
  // `destination` matters just for the extending sizes: S_BL gives "byte " for the source and
  // "dword " for the destination, as in `movzx eax, byte [x]`. Sizes without a keyword give an
  // empty text, so the result can be prepended unconditionally.
  switch (size) {
    case S_B: return "byte ";
    case S_W:
    case S_IS: return "word ";
    case S_L:
    case S_IL:
    case S_FS: return "dword ";
    case S_Q:
    case S_IQ:
    case S_FL: return "qword ";
    case S_FX: return "tword ";
    case S_BW: return destination ? "word " : "byte ";
    case S_BL: return destination ? "dword " : "byte ";
    case S_WL: return destination ? "dword " : "word ";
    default: return "";
  }
}

// Builds symbol, base, index and offset in that order inside the brackets, with the segment
// override inside as well, as NASM requires. Symbol `x`, base eax, index ecx with scale 4 and
// offset 8 give "[x+eax+ecx*4+8]".
std::string TX86NasmAssembler::write_reference(const treference& ref) {
  std::string text = "[";
  if (ref.segment != NR_NO) text += nasm_register_name(ref.segment).str() + ":";
  // Remembers where the address proper begins, after any segment prefix. Comparing against it
  // tells whether a '+' is needed and whether the address is still empty.
  const std::size_t start = text.size();
  if (ref.symbol != nullptr) {
    text += ref.symbol->name_text().str();
    note_external_use(ref.symbol);
  }
  if (ref.base != NR_NO) {
    if (text.size() != start) text += '+';
    text += nasm_register_name(ref.base).str();
  }
  if (ref.index != NR_NO) {
    if (text.size() != start) text += '+';
    text += nasm_register_name(ref.index).str();
    // A scale factor of 0 means that none was set, so the bare index is written.
    if (ref.scale_factor != 0) text += "*" + std::to_string(ref.scale_factor);
  }
  text += nasm_offset_text(ref.offset);
  // Brackets need an expression: a reference with just the segment fs and offset 0 becomes
  // "[fs:0]" instead of the invalid "[fs:]".
  if (text.size() == start) text += '0';
  text += ']';
  return text;
}

// Covers instructions other than jumps and calls, which go through `write_jump_operand`. An
// operand kind outside register, constant and reference is an internal error.
std::string TX86NasmAssembler::write_operand(const toper& operand, topsize size, TAsmOp opcode, int operand_count,
                                             bool destination) {
  switch (operand.operand_type) {
    case top_reg: return nasm_register_name(operand.reg).str();
    case top_const: {
      std::string text;
      // A lone constant has no register beside it to fix its size, so the keyword is spelled out:
      // pushing 5 with S_L gives "dword 5". The count of RET takes no size keyword.
      if (operand_count == 1 && opcode != A_RET) text = size_prefix_text(size, destination);
      return text + std::to_string(operand.val);
    }
    case top_ref: {
      const treference& ref = *operand.ref;
      // With these address kinds the operand is the address itself and not the memory behind it.
      // In NASM a symbol without brackets means its address, so symbol `x` with offset 4 becomes
      // "dword x+4".
      if (ref.address_kind != addr_no && ref.address_kind != addr_pic && ref.address_kind != addr_pic_no_got) {
        std::string text = "dword ";
        if (ref.symbol != nullptr) {
          text += ref.symbol->name_text().str();
          note_external_use(ref.symbol);
        }
        return text + nasm_offset_text(ref.offset);
      }
      switch (opcode) {
        // These opcodes get no size keyword: LEA, for one, computes an address without reading
        // memory, and the LDS family loads a far pointer, whose size is not the operand size.
        case A_IN: case A_LDS: case A_LEA: case A_LES: case A_LFS: case A_LGS: case A_LSS: case A_OUT:
          return write_reference(ref);
        default: return size_prefix_text(size, destination) + write_reference(ref);
      }
    }
    default: report_internal_error(10001);
  }
}

// Jump targets carry no size keyword. A reference of kind `addr_no` is a jump through memory,
// "[x]"; another address kind is a direct jump to the symbol, "x+4". S_FAR puts "far " before
// either form.
std::string TX86NasmAssembler::write_jump_operand(const toper& operand, const taicpu& instruction) {
  switch (operand.operand_type) {
    case top_reg: return nasm_register_name(operand.reg).str();
    case top_const: return std::to_string(operand.val);
    case top_ref: {
      const treference& ref = *operand.ref;
      std::string text = instruction.opsize == S_FAR ? "far " : "";
      if (ref.address_kind == addr_no) return text + write_reference(ref);
      if (ref.symbol != nullptr) {
        text += ref.symbol->name_text().str();
        note_external_use(ref.symbol);
      }
      return text + nasm_offset_text(ref.offset);
    }
    default: report_internal_error(10001);
  }
}

// ---------------------------------------------------------------------------
// The whole file.

void TX86NasmAssembler::write_header() {
  // Needed at the top of each output file, since NASM starts in 16-bit mode for some formats, such
  // as `obj`. `write_cut_item` calls this again for a new piece, which therefore starts from the
  // current CPU setting even if a CPU directive changed it earlier.
  writer->write_text_line("BITS 32");
  writer->write_long_text_line(std::string("CPU ") + nasm_processor_name(current_settings.cpu_type));
}

// The special cases come first because `nasm_section_name` knows neither the target nor the
// section's own name.
void TX86NasmAssembler::write_section(TAsmSectiontype type, const std::string& name, std::int32_t alignment) {
  std::string line = "SECTION ";
  const tsystem system = target_system.system;
  if ((type == sec_rodata || type == sec_rodata_norel) && system == system_i386_GO32V2)
    line += ".data";
  else if (type == sec_user)
    line += name;
  else if (type == sec_threadvar && nasm_windows_tls_targets.contains(system))
    line += ".tls\tbss";
  else
    line += nasm_section_name(type);
  // Separate named sections need the flag from both the assembler description and the target, plus
  // a name; otherwise items share the plain section and `alignment` is not written. A stub section
  // named `f` with alignment 16 gives "SECTION .text.f code align=16".
  if (asm_info->flags.contains(af_smartlink_sections) && target_system.flags.contains(tf_smartlink_sections) &&
      type != sec_bss && !name.empty()) {
    line += "." + name;
    if (nasm_is_code_section(type))
      line += " code align=";
    else if (type == sec_rodata || type == sec_rodata_norel)
      line += " rdata align=";
    else
      line += " data align=";
    line += std::to_string(alignment);
  }
  writer->write_line_ending();
  writer->write_long_text_line(line);
  // `write_alignment_item` reads this to choose its padding, so it must follow each section line
  // that is written.
  last_section_type = type;
}

// The externals follow the header, then the non-empty lists in the order of `TAsmListType`. In
// smart mode `write_list` may finish files and open new ones along the way, so what is written
// after a list can land in a different file from its beginning.
void TX86NasmAssembler::write_assembler_file() {
  write_header();
  writer->write_line_ending();
  write_externals();
  const std::string comment = asm_info->comment_prefix.str();
  if (current_asmdata != nullptr) {
    for (std::size_t i = 0; i < TAsmListType_count; ++i) {
      TAsmList* list = current_asmdata->lists[i];
      if (list == nullptr || list->is_empty()) continue;
      const std::string name = asm_list_type_name(static_cast<TAsmListType>(i));
      writer->write_long_text_line(comment + "Begin asmlist " + name);
      write_list(list);
      writer->write_long_text_line(comment + "End asmlist " + name);
    }
  }
  writer->write_line_ending();
  // `write_cut_item` finishes a piece when the next one starts, so the last piece has to be
  // finished here. Clearing the names keeps them out of a later run.
  if (smart) {
    write_smart_externals();
    clear_nasm_external_names();
  }
}

// ---------------------------------------------------------------------------
// One list.

void TX86NasmAssembler::write_line_directive(bool file_changed) {
  // The "+0" is NASM's line increment: all the lines that follow belong to the same source line
  // until the next directive.
  std::string line = "%LINE " + std::to_string(last_source_line) + "+0";
  // The file name is added when the file changed or when the flag asks for it, which happens at
  // the start of a list and after a cut. In between, the line number alone is enough.
  if ((file_changed || line_directive_names_file_) && last_input_file != nullptr)
    line += " " + last_input_file->name;
  line_directive_names_file_ = false;
  writer->write_long_text_line(line);
}

// Walks the list once. The handlers for instructions, constants and cuts may consume several items
// and return the last one, which is assigned to `item`; the loop then steps past it. A handler
// returning anything earlier would have items written twice.
void TX86NasmAssembler::write_list(TAsmList* list) {
  if (list == nullptr) return;
  TExternalAssemblerOutputFile& out = *writer;
  const std::string comment = asm_info->comment_prefix.str();
  // Source comments requested by switch apply to every list, while plain line information applies
  // to the procedures list alone.
  const bool write_line_info =
      current_settings.global_switches.contains(cs_asm_source) ||
      (current_settings.module_switches.contains(cs_lineinfo) && current_asmdata != nullptr &&
       list == current_asmdata->lists[al_procedures]);
  int no_line_info_depth = 0;
  line_directive_names_file_ = true;

  for (auto* item = static_cast<tai*>(list->first); item != nullptr; item = static_cast<tai*>(item->next)) {
    if (marks_source_position(item)) {
      auto* with_position = static_cast<tailineinfo*>(item);
      // Updated even when no line information is written, so the current position keeps following
      // the item being processed.
      current_file_position = with_position->position;
      if (write_line_info && no_line_info_depth == 0) {
        // The values are saved first because `write_source_line_comment` moves these fields on;
        // the comparison afterwards shows whether a new `%LINE` is due and whether it must name
        // the file.
        const std::uint16_t file_before = last_file_index;
        const std::uint16_t module_before = last_module_index;
        const std::int32_t line_before = last_source_line;
        write_source_line_comment(*with_position);
        const bool file_changed = file_before != last_file_index || module_before != last_module_index;
        if (file_changed || line_before != last_source_line) write_line_directive(file_changed);
      }
    }
    // Items that the shared code has already written must not reach the switch, where an unknown
    // kind is an internal error.
    if (write_common_list_item(item, no_line_info_depth)) continue;
    switch (item->item_kind) {
      case ait_align:
        write_alignment_item(*static_cast<tai_align_abstract*>(item));
        break;
      case ait_section: {
        auto* s = static_cast<tai_section*>(item);
        if (s->section_type != sec_none)
          write_section(s->section_type, s->section_name.value().str(), s->section_alignment);
        // Also set for `sec_none`, which writes no section line but must still end the padding
        // rules of the previous section.
        last_section_type = s->section_type;
        break;
      }
      case ait_string:
        write_string_item(*static_cast<tai_string*>(item));
        break;
      case ait_instruction:
        if (!item->is_a(taicpu::static_class())) report_internal_error(10000);
        item = write_instruction_item(static_cast<taicpu*>(item));
        break;
      case ait_datablock: {
        auto* d = static_cast<tai_datablock*>(item);
        const std::string name = d->symbol->name_text().str();
        // In smart mode each name is made global, because pieces are assembled separately and may
        // refer to one another. NASM wants `GLOBAL` before the definition, hence the order.
        if (d->is_global || smart) out.write_long_text_line("\tGLOBAL " + name);
        const std::string label = name + ":";
        // A label of 8 or more characters, colon included, already reaches past the first tab
        // stop, so one tab keeps the column. `RESB` reserves the bytes without initialising them.
        out.write_long_text_line(label + (label.size() >= 8 ? "\t" : "\t\t") + "RESB\t" +
                                 std::to_string(d->block_size));
        note_definition(name);
        break;
      }
      case ait_symbol: {
        auto* s = static_cast<tai_symbol*>(item);
        if (s->has_value) report_internal_error(2009090803);
        const std::string name = s->symbol->name_text().str();
        if (s->is_global || smart) out.write_long_text_line("\tGLOBAL " + name);
        // No line ending yet: when data follows, its directive continues this line, and NASM
        // accepts the name without a colon there. Otherwise the colon and line ending are added
        // below.
        out.write_long_text(name);
        note_definition(name);
        if (!nasm_data_follows(s->next)) {
          out.write_char(':');
          out.write_line_ending();
        }
        break;
      }
      case ait_directive: {
        auto* d = static_cast<tai_directive*>(item);
        switch (d->directive) {
          case asd_extern:
            out.write_long_text_line("EXTERN " + d->directive_text);
            break;
          case asd_nasm_import:
            out.write_long_text_line("import " + d->directive_text);
            // An imported name counts as a use, so that the piece also declares it `EXTERN` unless
            // it is defined there.
            if (smart) add_nasm_external_name(d->directive_text, false);
            break;
          case asd_cpu: {
            tcputype cpu = cpu_none;
            // The directive's text is matched exactly against the known CPU names; if none
            // matches, `cpu_none` stays in force and its table entry is written.
            for (std::size_t k = 0; k < tcputype_count; ++k)
              if (d->directive_text == cpu_type_names[k]) cpu = static_cast<tcputype>(k);
            out.write_long_text_line(std::string("CPU ") + nasm_processor_name(cpu));
            break;
          }
          default: report_internal_error(200509191);
        }
        break;
      }
      case ait_label: {
        auto* l = static_cast<tai_label*>(item);
        // A label that nothing refers to is dropped, along with its `GLOBAL` line and its
        // definition record.
        if (!l->label->is_referenced()) break;
        const std::string name = l->label->name_text().str();
        if (smart && l->label->binding == AB_GLOBAL) out.write_long_text_line("\tGLOBAL " + name);
        out.write_long_text_line(name + ":");
        note_definition(name);
        break;
      }
      case ait_const:
        item = write_constant_item(static_cast<tai_const*>(item));
        break;
      case ait_realconst:
        write_real_const_as_bytes(*static_cast<tai_realconst*>(item), "\t\tDB\t", write_line_info);
        break;
      case ait_cutobject:
        item = write_cut_item(item);
        break;
      case ait_regalloc:
        if (current_settings.global_switches.contains(cs_asm_regalloc)) {
          auto* r = static_cast<tai_regalloc*>(item);
          out.write_long_text_line("\t\t" + comment + "\tRegister " + nasm_register_name(r->register_).str() + " " +
                                   nasm_regalloc_words[r->allocation_type]);
        }
        break;
      case ait_varloc:
        write_register_variable_comment(*static_cast<tai_varloc*>(item), &x86_register_name);
        break;
      default:
        report_internal_error(10000);
    }
  }
}

// Alignments of 0 and 1 need no padding. In an uninitialised section `ALIGNB` reserves space,
// where `ALIGN` would emit bytes. Elsewhere an explicit fill value wins, code falls back to NASM's
// NOPs, and data is padded with zeros: alignment 8 gives "ALIGN 8,DB 0".
void TX86NasmAssembler::write_alignment_item(const tai_align_abstract& item) {
  const std::int32_t alignment = item.alignment;
  if (alignment < 2) return;
  const std::string a = std::to_string(alignment);
  const bool uninitialised =
      last_section_type == sec_bss ||
      (last_section_type == sec_threadvar && nasm_windows_tls_targets.contains(target_system.system));
  if (uninitialised)
    writer->write_long_text_line("\tALIGNB " + a);
  else if (item.use_fill_value)
    writer->write_long_text_line("\tALIGN " + a + ",DB " + std::to_string(item.fill_value));
  else if (nasm_is_code_section(last_section_type))
    writer->write_long_text_line("\tALIGN " + a);
  else
    writer->write_long_text_line("\tALIGN " + a + ",DB 0");
}

// Writes exactly `length` bytes and adds no terminator. Printable runs are quoted and the rest
// become decimal numbers, so the bytes a, b, 13, 10 give `"ab",13,10`.
void TX86NasmAssembler::write_string_item(const tai_string& item) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(item.bytes);
  const std::int32_t length = item.length;
  constexpr std::int32_t per_line = 64;
  // A name before an empty string still ends its line.
  if (length == 0) writer->write_line_ending();
  for (std::int32_t line_start = 0; line_start < length; line_start += per_line) {
    const std::int32_t line_end = std::min(length, line_start + per_line);
    std::string text = "\t\tDB\t";
    bool quoted = false;
    for (std::int32_t i = line_start; i < line_end; ++i) {
      const unsigned char c = bytes[i];
      // The double quote would end the quoted run, so it goes out as the number 34. A backslash
      // needs no such care, since NASM does not treat it as an escape between double quotes.
      if (c >= 32 && c <= 127 && c != '"') {
        if (!quoted) {
          // The comma separates items on the same line, so the first byte of each line goes
          // without one, here and in the numeric branch.
          if (i > line_start) text += ',';
          text += '"';
          quoted = true;
        }
        text += static_cast<char>(c);
      } else {
        if (quoted) {
          text += '"';
          quoted = false;
        }
        if (i > line_start) text += ',';
        // `c` is unsigned, so a byte above 127 comes out as, say, 200 and not as a negative
        // number.
        text += std::to_string(c);
      }
    }
    if (quoted) text += '"';
    writer->write_long_text_line(text);
  }
}

// Joins neighbouring constants of one type on a line: three 16-bit constants 1, 2 and 3 give "DW"
// with "1,2,3". LEB128 and 128-bit constants are handled alone and return at once.
tai* TX86NasmAssembler::write_constant_item(tai_const* item) {
  TExternalAssemblerOutputFile& out = *writer;
  const taiconst_type type = item->const_type;
  switch (type) {
    case aitconst_sleb128bit:
    case aitconst_uleb128bit:
      // NASM has no LEB128 directive: the bytes.
      out.write_long_text_line("\tDB\t" + leb128_byte_list_text(*item));
      return item;
    case aitconst_128bit:
      out.write_long_text_line(asm_info->comment_prefix.str() + "Unsupported const type " +
                               nasm_const_directives[type]);
      return item;
    case aitconst_darwin_dwarf_delta64:
    case aitconst_darwin_dwarf_delta32:
    case aitconst_half16bit:
    case aitconst_gs:
      report_internal_error(200704252);
    default:
      if (type >= aitconst_farptr) report_internal_error(200704252);
      break;
  }
  out.write_long_text(std::string("\t") + nasm_const_directives[type] + "\t");
  tai_const* current = item;
  std::size_t length = 0;
  for (;;) {
    std::string value;
    if (current->symbol == nullptr) {
      value = std::to_string(current->value);
    } else {
      // With an end symbol the value is the distance from `symbol` to `end_symbol`, written end
      // first; a constant value is then added as an offset, for example "b-a+4".
      value = current->end_symbol != nullptr
                  ? current->end_symbol->name_text().str() + "-" + current->symbol->name_text().str()
                  : current->symbol->name_text().str();
      value += nasm_offset_text(current->value);
    }
    out.write_long_text(value);
    length += value.size();
    // Checked after writing, and without counting commas, so a line can exceed 64 characters:
    // values of 10 characters each stop after the seventh, at 70.
    if (length > 64) break;
    auto* next = static_cast<tai*>(current->next);
    // Any other item, even a comment, ends the line, and so does a change of type, because the
    // directive at its start fixes the size.
    if (next == nullptr || next->item_kind != ait_const) break;
    auto* next_const = static_cast<tai_const*>(next);
    if (next_const->const_type != type) break;
    out.write_char(',');
    current = next_const;
  }
  out.write_line_ending();
  return current;
}

// The operands of a string instruction are implied, so they are not written; what can vary is
// expressed by prefixes and by the size letter, as in "movs" plus 'd' for S_L.
std::string TX86NasmAssembler::string_instruction_text(taicpu& instruction) {
  std::string text = "\t\t";
  // Just the source operand can take a segment override; the destination is fixed to ES by the
  // processor. An index at or beyond the operand count means there is no source to examine. DS is
  // the default and needs no prefix.
  const std::uint8_t source = x86_string_instruction_source_operand(instruction.opcode);
  if (source < instruction.operand_count && instruction.operands[source]->operand_type == top_ref) {
    const TRegister segment = instruction.operands[source]->ref->segment;
    if (segment != NR_NO && segment != NR_DS) text += x86_register_name(segment).str() + ":";
  }
  for (int n = 0; n < instruction.operand_count; ++n)
    if (instruction.operands[n]->operand_type == top_ref) {
      // The first memory operand decides the address size for the whole instruction.
      text += x86_reference_address_size(*instruction.operands[n]->ref) == 16 ? "a16 " : "a32 ";
      break;
    }
  text += x86_intel_opcode_names[instruction.opcode];
  switch (instruction.opsize) {
    case S_B: text += 'b'; break;
    case S_W: text += 'w'; break;
    case S_L: text += 'd'; break;
    case S_Q: text += 'q'; break;
    default: report_internal_error(2017101101);
  }
  return text;
}

tai* TX86NasmAssembler::write_instruction_item(taicpu* instruction) {
  TExternalAssemblerOutputFile& out = *writer;
  // `opcode` supplies the spelling of the mnemonic, while `op` drives the decisions below. It is
  // determined before the next line reorders the operands, which changes the instruction itself
  // and not a copy.
  const TAsmOp opcode = x86_fpu_opcode_for_intel_syntax(*instruction);
  instruction->arrange_operands_for_syntax(op_intel);
  const TAsmOp op = instruction->opcode;
  const int count = instruction->operand_count;
  if (op == A_LOCK && count == 0) {
    // The prefix goes on the line of the instruction it belongs to.
    out.write_text("\t\tlock");
    // The line is deliberately left open: the next instruction written through this method begins
    // with tabs and so completes it.
    return instruction;
  }
  if ((op == A_FADDP || op == A_FMULP) && count == 0) {
    // The form without operands is written out with its implied registers, destination first.
    out.write_long_text_line("\t\t" + std::string(x86_intel_opcode_names[opcode]) + "\tst1,st0");
    return instruction;
  }
  if (op == A_FWAIT) {
    // Written as its opcode byte, 9B hexadecimal, instead of as a mnemonic.
    out.write_text_line("\t\tDB\t09bh");
    return instruction;
  }
  // The table address is implied by BX or EBX, so from the operand just the segment override and
  // the address size survive, as prefixes to "xlatb".
  if (op == A_XLAT && count > 0 && instruction->operands[0]->operand_type == top_ref) {
    const treference& ref = *instruction->operands[0]->ref;
    std::string text = "\t\t";
    if (ref.segment != NR_NO && ref.segment != NR_DS) text += x86_register_name(ref.segment).str() + ":";
    text += x86_reference_address_size(ref) == 16 ? "a16 " : "a32 ";
    out.write_long_text_line(text + "xlatb");
    return instruction;
  }
  if (is_x86_string_instruction(op)) {
    out.write_long_text_line(string_instruction_text(*instruction));
    return instruction;
  }
  // A segment register's name does not show a 16-bit stack slot, so in 32-bit code the
  // operand-size prefix 66h is emitted as a byte. It must stand directly before the instruction
  // line that follows.
  if ((op == A_PUSH || op == A_POP) && instruction->opsize == S_W && count > 0 &&
      instruction->operands[0]->operand_type == top_reg && is_x86_segment_register(instruction->operands[0]->reg))
    out.write_text_line("\t\tDB\t066h");
  std::string line = "\t\t";
  switch (op) {
    // The operand size is part of these opcodes and is expressed with NASM's `o16` and `o32`
    // prefixes before the plain return mnemonic.
    case A_RETW: line += "o16 ret"; break;
    case A_RETFW: line += "o16 retf"; break;
    case A_RETNW: line += "o16 retn"; break;
    case A_RETD: line += "o32 ret"; break;
    case A_RETFD: line += "o32 retf"; break;
    case A_RETND: line += "o32 retn"; break;
    case A_SEGCS: line += "cs"; break;
    case A_SEGDS: line += "ds"; break;
    case A_SEGES: line += "es"; break;
    case A_SEGFS: line += "fs"; break;
    case A_SEGGS: line += "gs"; break;
    case A_SEGSS: line += "ss"; break;
    default:
      line += x86_intel_opcode_names[opcode];
      line += x86_condition_names[instruction->condition];
      break;
  }
  if (count > 0) {
    // Jumps and calls use their first operand alone. For others, the operands are already in Intel
    // order, separated by commas.
    if (is_x86_jump_or_call_opcode(op)) {
      line += '\t';
      line += write_jump_operand(*instruction->operands[0], *instruction);
    } else {
      for (int n = 0; n < count; ++n) {
        line += n == 0 ? '\t' : ',';
        line += write_operand(*instruction->operands[n], instruction->opsize, op, count, n == 2);
      }
    }
  }
  out.write_long_text_line(line);
  return instruction;
}

// In smart mode, ends the current piece and starts the next. The sequence matters: external
// declarations go in before the file closes, the assembler runs on the closed file, and the new
// file begins with its own header.
tai* TX86NasmAssembler::write_cut_item(tai* item) {
  if (!smart) return item;
  TExternalAssemblerOutputFile& out = *writer;
  const TCutPlace place = static_cast<tai_cutobject*>(item)->cut_place;
  // If nothing has been written since the last mark, the open file is reused, so cuts in a row do
  // not create empty pieces.
  if (!out.nothing_written_since_mark()) {
    write_smart_externals();
    clear_nasm_external_names();
    out.close_output();
    run_assembler();
    out.open_output(place);
    write_header();
  }
  last_section_type = sec_none;
  const tai_section* section = nullptr;
  // Swallows the sections, comments and further cuts that follow directly. Of several sections the
  // last one wins, since the earlier ones would be empty.
  while (item->next != nullptr) {
    auto* next = static_cast<tai*>(item->next);
    if (next->item_kind == ait_section)
      section = static_cast<tai_section*>(next);
    else if (next->item_kind != ait_comment && next->item_kind != ait_cutobject)
      break;
    item = next;
  }
  // The section read ahead will not be seen by `write_list` again, so it has to be opened here. A
  // missing alignment of 0 becomes 4.
  if (section != nullptr && section->section_type != sec_none)
    write_section(section->section_type, section->section_name.value().str(),
                  section->section_alignment != 0 ? section->section_alignment : 4);
  // A fresh file knows no source name yet, so the next `%LINE` must give it.
  line_directive_names_file_ = true;
  // Marked after the header and section line, so that these alone do not count as content at the
  // next cut.
  out.mark_position();
  return item;
}

// ---------------------------------------------------------------------------
// Registration.

namespace {

TAssembler* create_x86_nasm_writer(const tasminfo& description, bool smart) {
  return create<TX86NasmAssembler>(description, smart);
}

constexpr tasmflagset nasm_flags{af_needar, af_no_debug};
// Given to the Win32 description alone; `write_section` tests the extra flag before it writes
// named sections with attributes.
constexpr tasmflagset nasm_smartlink_flags{af_needar, af_no_debug, af_smartlink_sections};

}  // namespace

// Ties the writer class to its factory. The eight descriptions share this record, and the one
// passed to the factory tells the resulting writers apart.
const TAssembler_class TX86NasmAssembler_record = {TX86NasmAssembler::static_class(), &create_x86_nasm_writer};

// Seven entries fix the object format in the command; the last leaves `$FORMAT` for
// `build_command_line` to fill in from the target. Three entries share the name "NASMELF" and
// differ in identifier and target. Labels begin with "..@", which NASM keeps out of its local
// label scheme.
const tasminfo x86_nasm_assembler_infos[8] = {
    {as_i386_nasmcoff, "NASMCOFF", "nasm", "-f coff -o $OBJ -w-orphan-labels $EXTRAOPT $ASM",
     tsystemset{system_i386_GO32V2}, nasm_flags, "..@", "; ", '$'},
    {as_i386_nasmwin32, "NASMWIN32", "nasm", "-f win32 -o $OBJ -w-orphan-labels $EXTRAOPT $ASM",
     tsystemset{system_i386_Win32}, nasm_smartlink_flags, "..@", "; ", '$'},
    {as_i386_nasmwdosx, "NASMWDOSX", "nasm", "-f win32 -o $OBJ -w-orphan-labels $EXTRAOPT $ASM",
     tsystemset{system_i386_wdosx}, nasm_flags, "..@", "; ", '$'},
    {as_i386_nasmobj, "NASMOBJ", "nasm", "-f obj -o $OBJ -w-orphan-labels $EXTRAOPT $ASM",
     tsystemset{system_i386_embedded, system_i8086_msdos}, nasm_flags, "..@", "; ", '$'},
    {as_i386_nasmbeos, "NASMELF", "nasm", "-f elf -o $OBJ -w-orphan-labels $EXTRAOPT $ASM",
     tsystemset{system_i386_beos}, nasm_flags, "..@", "; ", '$'},
    {as_i386_nasmhaiku, "NASMELF", "nasm", "-f elf -o $OBJ -w-orphan-labels $EXTRAOPT $ASM",
     tsystemset{system_i386_haiku}, nasm_flags, "..@", "; ", '$'},
    {as_i386_nasmelf, "NASMELF", "nasm", "-f elf -o $OBJ -w-orphan-labels $EXTRAOPT $ASM",
     tsystemset{system_i386_linux}, nasm_flags, "..@", "; ", '$'},
    {as_i386_nasm, "NASM", "nasm", "-f $FORMAT -o $OBJ -w-orphan-labels $EXTRAOPT $ASM", tsystemset{system_none},
     nasm_flags, "..@", "; ", '$'},
};

void agx86nsm_initialisation() {
  for (const tasminfo& description : x86_nasm_assembler_infos)
    add_assembler_to_registry(description, &TX86NasmAssembler_record);
}

}  // namespace qxc
