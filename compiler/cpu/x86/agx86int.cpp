// The Intel-syntax writer: the whole file, one list item by item, the
// instruction and operand texts of the three dialects, the assembler run
// and the registered descriptions.
#include "cpu/x86/agx86int.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "codegen/aasmdata.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/intelregnames.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "link/cscript.h"
#include "output/aggas.h"
#include "symbols/symbase.h"

namespace qxc {

namespace {

// Segment names by section type, written behind "_".
const char* intel_segment_name(TAsmSectiontype type) {
  // All data sections, read-only ones included, share the DATA segment. The returned text is used
  // twice by the callers: behind "_" as the segment's name and, in the SEGMENT line, in quotes as
  // its class.
  switch (type) {
    case sec_code: return "CODE";
    case sec_data:
    case sec_rodata:
    case sec_rodata_norel: return "DATA";
    case sec_bss: return "BSS";
    case sec_threadvar: return "TLS";
    default: return "";
  }
}

// Constant directives, aitconst_128bit to aitconst_secrel32_symbol.  The
// LEB128 kinds are written as bytes (intel_leb128_directive).
const char* const intel_const_directives[] = {"\t\t",     "\tDQ\t", "\tDD\t", "\tDW\t",          "\tDB\t",
                                              "\tDB\t",   "\tDB\t", "\tDD RVA\t", "\tDD SECREL32\t"};
// Keeps the table in step with the enum: the directive is found by indexing with the constant
// type, so a kind added before aitconst_secrel32_symbol needs its own entry here. The check covers
// the number of entries, not their order.
static_assert(sizeof(intel_const_directives) / sizeof(intel_const_directives[0]) ==
              static_cast<std::size_t>(aitconst_secrel32_symbol) + 1);

// Indexed by the allocation type of a tai_regalloc, so the order of the words has to follow that
// enum.
const char* const intel_regalloc_words[] = {"allocated", "released", "sync", "resized", "used"};

// The size keyword before a memory operand.
const char* intel_size_keyword(topsize size, bool destination) {
  // The mixed sizes S_BW, S_BL and S_WL belong to extending moves, whose two operands differ in
  // width. A memory source takes the narrow keyword and a destination the wide one: S_BL gives
  // "byte ptr " for the source and "dword ptr " for the destination.
  switch (size) {
    case S_B: return "byte ptr ";
    case S_W:
    case S_IS: return "word ptr ";
    case S_L:
    case S_IL:
    case S_FS: return "dword ptr ";
    case S_Q:
    case S_IQ:
    case S_FL: return "qword ptr ";
    case S_FX:
    case S_T: return "tbyte ptr ";
    case S_XMM: return "xmmword ptr ";
    case S_YMM: return "ymmword ptr ";
    case S_BW: return destination ? "word ptr " : "byte ptr ";
    case S_BL: return destination ? "dword ptr " : "byte ptr ";
    case S_WL: return destination ? "dword ptr " : "word ptr ";
    default: return "";
  }
}

// "+n" for a positive offset, the signed number for a negative one,
// nothing for 0.
std::string intel_offset_text(std::int64_t offset) {
  if (offset > 0) return "+" + std::to_string(offset);
  if (offset < 0) return std::to_string(offset);
  return std::string();
}

// True for a repeat or lock prefix that stands in the list as an instruction of its own.
// write_instruction_item then joins it with the instruction that follows, so that both come out on
// one line.
bool intel_is_lone_prefix(const taicpu& instruction) {
  if (instruction.operand_count != 0) return false;
  switch (instruction.opcode) {
    case A_REP: case A_REPE: case A_REPNE: case A_REPNZ: case A_REPZ: case A_LOCK: return true;
    default: return false;
  }
}

// Whether the item after a symbol or label carries data that is written on
// the name's line.
bool intel_data_follows(const TLinkedListItem* next) {
  if (next == nullptr) return true;
  // The writers of these three kinds start with tabs and a directive, so their text can continue
  // the line on which the name stands. Names of data take no colon in this syntax, while a code
  // label needs one.
  const taitype kind = static_cast<const tai*>(next)->item_kind;
  return kind == ait_string || kind == ait_const || kind == ait_realconst;
}

// The text of one constant's value on a directive line.
std::string intel_constant_value_text(const tai_const& item) {
  // Without a symbol the value is the constant itself. With one, the value is an offset added to
  // it, and with an end symbol as well the text is a distance: symbol L1, end symbol L2 and value
  // 4 give "L2-L1+4".
  if (item.symbol == nullptr) return std::to_string(item.value);
  std::string text = item.end_symbol != nullptr
                         ? item.end_symbol->name_text().str() + "-" + item.symbol->name_text().str()
                         : item.symbol->name_text().str();
  return text + intel_offset_text(item.value);
}

}  // namespace

// Formats with printf and then reshapes the text: the exponent is padded with zeros to
// exponent_digits, a value without a minus sign gets a leading blank, the letter becomes a small e
// and the plus of the exponent goes. With 8 digits and 2 exponent digits, 1.5 starts as
// "1.50000000E+00" and ends as " 1.50000000e00".
std::string intel_real_text(bestreal value, int digits, int exponent_digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*LE", digits, static_cast<long double>(value));
  std::string text = buffer;
  const std::size_t e = text.find('E');
  if (e != std::string::npos && e + 2 <= text.size()) {
    // The exponent's digits begin two places after the E, behind its sign. Zeros are inserted
    // there, so "E-05" with three digits wanted becomes "E-005"; an exponent that is already long
    // enough is left as it is.
    std::size_t have = text.size() - (e + 2);
    while (have < static_cast<std::size_t>(exponent_digits)) {
      text.insert(e + 2, "0");
      ++have;
    }
  }
  if (!std::signbit(value)) text.insert(0, " ");
  const std::size_t letter = text.find('E');
  if (letter != std::string::npos) text[letter] = 'e';
  const std::size_t plus = text.find('+');
  if (plus != std::string::npos) text.erase(plus, 1);
  return text;
}

// Maps an alignment in bytes to the SEGMENT line's keyword. An alignment of 0, none given, gets
// the same paragraph alignment as 16; a value without a keyword is spelled out, so 8 becomes
// "ALIGN(8)".
std::string intel_alignment_text(std::int32_t alignment) {
  switch (alignment) {
    case 1: return "BYTE";
    case 2: return "WORD";
    case 4: return "DWORD";
    case 0:
    case 16: return "PARA";
    case 256: return "PAGE";
    default: return "ALIGN(" + std::to_string(alignment) + ")";
  }
}

// Encodes the value here and lists the resulting bytes in decimal, ready to follow a DB. An
// unsigned 300 gives "172,2": the low seven bits with the continuation bit set, then the rest.
std::string leb128_byte_list_text(const tai_const& item) {
  // The value of a symbol distance is known to the object writer only.
  if (item.symbol != nullptr || item.end_symbol != nullptr) report_internal_error(2026123040);
  // LEB128 stores seven bits in a byte, so even a 64-bit value fills no more than ten of these.
  std::uint8_t bytes[16];
  const std::int32_t count = item.const_type == aitconst_sleb128bit
                                 ? write_signed_leb128(static_cast<aint>(item.value), bytes)
                                 : write_unsigned_leb128(static_cast<aword>(item.value), bytes);
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += std::to_string(bytes[i]);
  }
  return text;
}

// ---------------------------------------------------------------------------
// Numbers.

std::string Tx86IntelAssembler::single_to_text(float value) { return intel_real_text(value, 8, 2); }
// The digit count is that behind the point: 16 make 17 significant digits, enough for a double to
// be read back unchanged. The last argument is the least number of exponent digits.
std::string Tx86IntelAssembler::double_to_text(double value) { return intel_real_text(value, 16, 3); }
std::string Tx86IntelAssembler::extended_to_text(bestreal value) { return intel_real_text(value, extended_text_digits, 3); }

// ---------------------------------------------------------------------------
// Operands.

std::string Tx86IntelAssembler::write_reference(const treference& ref) const {
  // Builds "segment:[symbol+base+index*scale+offset]" from the parts that are present. For segment
  // fs, base ebx, index ecx, scale 4 and offset 8 the result is "fs:[ebx+ecx*4+8]".
  std::string text = ref.segment != NR_NO ? intel_register_name(ref.segment).str() + ":[" : "[";
  // Remembers where the inside of the brackets begins. A plus is put before a register only if
  // something already stands there, and a reference with no parts at all ends up as "[0]" instead
  // of empty brackets.
  const std::size_t start = text.size();
  if (ref.symbol != nullptr) {
    if (is_tasm()) text += "dword ptr ";
    text += ref.symbol->name_text().str();
  }
  if (ref.base != NR_NO) {
    if (text.size() != start) text += '+';
    text += intel_register_name(ref.base).str();
  }
  if (ref.index != NR_NO) {
    if (text.size() != start) text += '+';
    text += intel_register_name(ref.index).str();
    // A scale factor of 0 means that none was set, and the index is then written without a
    // multiplier.
    if (ref.scale_factor != 0) text += "*" + std::to_string(ref.scale_factor);
  }
  // The offset text brings its own sign, so no separate plus is added: "[ebp-4]" for base ebp and
  // offset -4.
  text += intel_offset_text(ref.offset);
  if (text.size() == start) text += '0';
  text += ']';
  return text;
}

std::string Tx86IntelAssembler::write_operand(const toper& operand, topsize size, bool destination,
                                              TAsmOp opcode) const {
  // The address kind decides how a reference is spelled. The three kinds tested below are memory
  // accesses and get a size keyword and brackets; the remaining kinds stand for the address itself
  // and are written as "offset name+n", where base and index play no part.
  switch (operand.operand_type) {
    case top_reg: return intel_register_name(operand.reg).str();
    case top_const: return std::to_string(operand.val);
    case top_ref: {
      const treference& ref = *operand.ref;
      if (ref.address_kind == addr_no || ref.address_kind == addr_pic || ref.address_kind == addr_pic_no_got) {
        switch (opcode) {
          // These opcodes load a segment register together with an offset from a far pointer in
          // memory. The operand size does not describe the width of that pointer, so no size
          // keyword is written.
          case A_LDS: case A_LES: case A_LFS: case A_LGS: case A_LSS: return write_reference(ref);
          default: return intel_size_keyword(size, destination) + write_reference(ref);
        }
      }
      std::string text = "offset ";
      if (ref.symbol != nullptr) text += ref.symbol->name_text().str();
      text += intel_offset_text(ref.offset);
      // With neither symbol nor offset the operand would end after "offset ", hence the explicit
      // 0.
      if (ref.offset == 0 && ref.symbol == nullptr) text += '0';
      return text;
    }
    default: report_internal_error(2005060510);
  }
}

std::string Tx86IntelAssembler::write_jump_operand(const toper& operand, topsize size) const {
  switch (operand.operand_type) {
    case top_reg: return intel_register_name(operand.reg).str();
    case top_const: return std::to_string(operand.val);
    case top_ref: {
      const treference& ref = *operand.ref;
      // A plain reference means a jump through memory: the target address is read from there, so
      // it is written in brackets. Any other kind names the target directly, as in "name+4",
      // without brackets or a size keyword.
      if (ref.address_kind == addr_no) {
        std::string text;
        if (!is_tasm()) text = size == S_FAR ? "far ptr " : "dword ptr ";
        return text + write_reference(ref);
      }
      std::string text = ref.symbol != nullptr ? ref.symbol->name_text().str() : std::string();
      return text + intel_offset_text(ref.offset);
    }
    default: report_internal_error(2005060511);
  }
}

// Aligns what follows at column 16, with tab stops every 8 columns: a text shorter than 8
// characters needs two tabs, one of 8 to 15 characters only one. The suffix, if not '\0', counts
// towards the length.
std::string Tx86IntelAssembler::pad_label_text(const std::string& name, char suffix) {
  std::string text = name;
  if (suffix != '\0') text += suffix;
  text += text.size() < 8 ? "\t\t" : "\t";
  return text;
}

// ---------------------------------------------------------------------------
// The whole file.

void Tx86IntelAssembler::write_header_lines() {
  // Each piece of a split output is assembled by itself, so write_cut_item calls this again at the
  // start of every new piece.
  if (is_wasm()) {
    writer->write_text_line("\t.686p");
    writer->write_text_line("\t.xmm");
  } else {
    writer->write_text_line("\t.386p");
  }
}

// ENDS has to repeat the name given at SEGMENT, which is taken from last_section_type. Call this
// while that field still holds the open section, and not when it is sec_none; the field itself is
// left unchanged, and callers update it afterwards.
void Tx86IntelAssembler::close_open_segment() {
  writer->write_long_text_line(std::string("_") + intel_segment_name(last_section_type) + "\t\tENDS");
}

void Tx86IntelAssembler::write_externals() {
  // With no assembler data or no symbol dictionary there is nothing to declare, and the file is
  // written without EXTRN lines.
  if (current_asmdata == nullptr || current_asmdata->symbol_dictionary == nullptr) return;
  TKZHashObjectList* symbols = current_asmdata->symbol_dictionary;
  const char* suffix = is_tasm() ? "" : ": NEAR";
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* symbol = static_cast<TAsmSymbol*>(symbols->item_at(i));
    if (symbol == nullptr) continue;
    if (symbol->binding == AB_EXTERNAL || symbol->binding == AB_EXTERNAL_INDIRECT)
      writer->write_long_text_line("\tEXTRN\t" + symbol->name_text().str() + suffix);
  }
}

void Tx86IntelAssembler::write_assembler_file() {
  write_header_lines();
  if (is_tasm()) writer->write_long_text_line("\tLOCALS " + asm_info->label_prefix.str());
  writer->write_line_ending();
  write_externals();
  const std::string comment = asm_info->comment_prefix.str();
  // The lists are written in enum order. last_section_type carries over from one list to the next,
  // so a segment opened in one list stays open until another section item or the end of the file
  // closes it.
  for (std::size_t i = 0; i < TAsmListType_count; ++i) {
    const auto type = static_cast<TAsmListType>(i);
    const std::string name = type == al_start ? "al_begin" : asm_list_type_name(type);
    writer->write_long_text_line(comment + "Begin asmlist " + name);
    write_list(current_asmdata != nullptr ? current_asmdata->lists[i] : nullptr);
    writer->write_long_text_line(comment + "End asmlist " + name);
  }
  // The last segment has no section item after it to close it, and its ENDS must come before the
  // END line.
  if (last_section_type != sec_none) {
    close_open_segment();
    last_section_type = sec_none;
  }
  writer->write_text_line("\tEND");
  writer->write_line_ending();
}

// ---------------------------------------------------------------------------
// One list.

void Tx86IntelAssembler::write_list(TAsmList* list) {
  // Writes the items in order and sends each kind to its writer. Some writers take in several
  // items and return the last one they used; assigning that to the loop variable makes the walk go
  // on behind it.
  if (list == nullptr) return;
  TExternalAssemblerOutputFile& out = *writer;
  const std::string comment = asm_info->comment_prefix.str();
  // Source lines are shown only in the list of procedures, and only if assembler source or line
  // information was asked for.
  const bool write_line_info =
      (current_settings.global_switches.contains(cs_asm_source) ||
       current_settings.module_switches.contains(cs_lineinfo)) &&
      current_asmdata != nullptr && list == current_asmdata->lists[al_procedures];
  // Source line comments are written only while this is 0.
  int no_line_info_depth = 0;
  // Set when a label's name has been written without ending its line. A source line comment for
  // the data item that follows would otherwise land between the name and its directive.
  bool label_without_colon = false;

  for (auto* item = static_cast<tai*>(list->first); item != nullptr; item = static_cast<tai*>(item->next)) {
    if (marks_source_position(item)) {
      auto* with_position = static_cast<tailineinfo*>(item);
      // Kept up to date even when no source line comments are written.
      current_file_position = with_position->position;
      if (write_line_info && no_line_info_depth == 0 && !label_without_colon)
        write_source_line_comment(*with_position);
    }
    label_without_colon = false;
    // Items that are not special to this syntax are dealt with there; a true result means that
    // nothing is left to do for the item.
    if (write_common_list_item(item, no_line_info_depth)) continue;
    switch (item->item_kind) {
      case ait_align: {
        auto* a = static_cast<tai_align_abstract*>(item);
        // An alignment of 1 holds at any address and needs no line.
        if (a->alignment > 1) out.write_long_text_line("\tALIGN " + std::to_string(a->alignment));
        break;
      }
      case ait_section: {
        auto* s = static_cast<tai_section*>(item);
        if (s->section_type != sec_none) {
          // The old segment must be closed before last_section_type takes the new type below,
          // since the ENDS line derives its name from that field.
          if (last_section_type != sec_none) close_open_segment();
          out.write_line_ending();
          const std::string name = intel_segment_name(s->section_type);
          const std::string alignment = is_wasm() ? "DWORD" : intel_alignment_text(s->section_alignment);
          // A code section aligned to 16 opens, outside WASM, as "_CODE SEGMENT PARA PUBLIC USE32
          // 'CODE'", with tabs between the first words.
          out.write_long_text_line("_" + name + "\t\tSEGMENT\t" + alignment + " PUBLIC USE32 '" + name + "'");
        }
        last_section_type = s->section_type;
        break;
      }
      case ait_string:
        write_string_item(*static_cast<tai_string*>(item));
        break;
      case ait_instruction: {
        if (!item->is_a(taicpu::static_class())) report_internal_error(10000);
        tai* last = write_instruction_item(static_cast<taicpu*>(item));
        // Null means that a lone prefix was the last instruction of the list; its line is written
        // and the walk ends here.
        if (last == nullptr) return;
        item = last;
        break;
      }
      case ait_datablock: {
        auto* d = static_cast<tai_datablock*>(item);
        const std::string name = d->symbol->name_text().str();
        if (d->is_global) out.write_long_text_line("\tPUBLIC\t" + name);
        // DUP(?) reserves the given number of bytes without giving them a value.
        out.write_long_text_line(pad_label_text(name) + "DB\t" + std::to_string(d->block_size) + " DUP(?)");
        break;
      }
      case ait_symbol: {
        auto* s = static_cast<tai_symbol*>(item);
        if (s->has_value) report_internal_error(2009090802);
        if (is_wasm()) {
          // WASM does not tell names apart by case: of a name and its
          // case variant directly after it, only the second is written.
          auto* next = static_cast<tai*>(s->next);
          // Forced line and function name items write no symbol of their own, so they do not count
          // as standing between the two names.
          while (next != nullptr && (next->item_kind == ait_force_line || next->item_kind == ait_function_name))
            next = static_cast<tai*>(next->next);
          if (next != nullptr && next->item_kind == ait_symbol) {
            auto* other = static_cast<tai_symbol*>(next);
            const shortstring name = s->symbol->name_text();
            // The first name is compared with the second one in lower case. For "foo" followed by
            // "FOO" the first is replaced by a comment, and the loop goes on with "FOO", whose own
            // global flag then decides about PUBLIC.
            if (lowercase_shortstring(other->symbol->name_text()) == name) {
              out.write_long_text_line(comment + " " + name.str() + " removed");
              item = other;
              s = other;
              if (s->has_value) report_internal_error(2009090802);
            }
          }
        }
        const std::string name = s->symbol->name_text().str();
        if (s->is_global) out.write_long_text_line("\tPUBLIC\t" + name);
        out.write_long_text(name);
        // With data behind it the name's line stays open, and the data item writes its directive
        // there and ends the line.
        if (!intel_data_follows(s->next)) {
          out.write_char(':');
          out.write_line_ending();
        }
        break;
      }
      case ait_label: {
        auto* l = static_cast<tai_label*>(item);
        // A label that nothing refers to is left out of the text.
        if (!l->label->is_referenced()) break;
        out.write_long_text(l->label->name_text().str());
        if (intel_data_follows(l->next)) {
          label_without_colon = true;
        } else {
          out.write_char(':');
          out.write_line_ending();
        }
        break;
      }
      case ait_const:
        item = write_constant_item(static_cast<tai_const*>(item));
        break;
      case ait_realconst:
        write_real_constant_item(*static_cast<tai_realconst*>(item));
        break;
      case ait_directive: {
        auto* d = static_cast<tai_directive*>(item);
        switch (d->directive) {
          case asd_extern: out.write_long_text_line("EXTRN " + d->directive_text); break;
          case asd_nasm_import: out.write_long_text_line("import " + d->directive_text); break;
          case asd_cpu:
            if (!is_wasm()) out.write_long_text_line(comment + " CPU " + d->directive_text);
            break;
          default: report_internal_error(200509192);
        }
        break;
      }
      case ait_cutobject:
        item = write_cut_item(item);
        break;
      case ait_regalloc:
        if (current_settings.global_switches.contains(cs_asm_regalloc)) {
          auto* r = static_cast<tai_regalloc*>(item);
          out.write_long_text_line(comment + "Register " + intel_register_name(r->register_).str() +
                                   intel_regalloc_words[r->allocation_type]);
        }
        break;
      case ait_varloc:
        // Register variables are told to the reader of the text only.
        write_register_variable_comment(*static_cast<tai_varloc*>(item), &intel_register_name);
        break;
      default:
        // An item kind that neither write_common_list_item nor this switch knows stops the
        // compiler, so a new kind needs a case in one of them.
        report_internal_error(10000);
    }
  }
}

// Splits the bytes into DB lines of at most 70 and writes runs of printable characters in quotes,
// the rest as decimal numbers. The bytes A, quote and line feed become "A",34,10. An empty string
// writes just a line end, which also closes the line of a name before it.
void Tx86IntelAssembler::write_string_item(const tai_string& item) {
  TExternalAssemblerOutputFile& out = *writer;
  const std::string newline =
      target_system.newline.length() == 0 ? std::string("\n") : target_system.newline.str();
  // Read as unsigned, so a byte above 127 is written as 128 to 255 and not as a negative number.
  const auto* bytes = reinterpret_cast<const unsigned char*>(item.bytes);
  const std::int32_t length = item.length;
  constexpr std::int32_t per_line = 70;
  for (std::int32_t line_start = 0; line_start < length; line_start += per_line) {
    const std::int32_t line_end = std::min(length, line_start + per_line);
    std::string text = "\t\tDB\t";
    bool quoted = false;
    for (std::int32_t i = line_start; i < line_end; ++i) {
      const unsigned char c = bytes[i];
      const bool printable = c >= 32 && c <= 127 && c != '"';
      if (printable) {
        if (!quoted) {
          // The comma separates this run from what precedes it on the same line; the first element
          // of a line has none. Inside a quoted run characters simply follow each other.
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
        text += std::to_string(c);
      }
    }
    if (quoted) text += '"';
    out.write_long_text(text);
    // Only a full line ends here; the line end after the last one follows.
    if (line_end - line_start == per_line) out.write_long_text(newline);
  }
  out.write_line_ending();
}

// Joins neighbouring constants of the same type on one directive line: three aitconst_32bit items
// 1, 2 and 3 become "DD 1,2,3". The last constant written is returned, so that write_list does not
// write the joined ones again.
tai* Tx86IntelAssembler::write_constant_item(tai_const* item) {
  TExternalAssemblerOutputFile& out = *writer;
  const taiconst_type type = item->const_type;
  // Must come before the directive table is indexed, which ends with this type.
  if (type > aitconst_secrel32_symbol) report_internal_error(200704253);
  // A LEB128 constant takes a varying number of bytes and gets a DB line to itself, never joined
  // with its neighbours.
  if (type == aitconst_sleb128bit || type == aitconst_uleb128bit) {
    out.write_long_text_line(std::string(intel_const_directives[type]) + leb128_byte_list_text(*item));
    return item;
  }
  out.write_long_text(intel_const_directives[type]);
  tai_const* current = item;
  int count = 0;
  std::size_t length = 0;
  for (;;) {
    const std::string value = intel_constant_value_text(*current);
    out.write_long_text(value);
    ++count;
    length += value.size();
    // Checked after a value has been written, so a line always holds at least one and may run past
    // 70 characters by the last of them. The length counts the values alone, without the commas.
    if (count >= 25 || length > 70) break;
    auto* next = static_cast<tai*>(current->next);
    if (next == nullptr || next->item_kind != ait_const) break;
    auto* next_const = static_cast<tai_const*>(next);
    if (next_const->const_type != type) break;
    out.write_char(',');
    current = next_const;
  }
  if (type == aitconst_secrel32_symbol) out.write_long_text(" - $$");
  out.write_line_ending();
  return current;
}

void Tx86IntelAssembler::write_real_constant_item(const tai_realconst& item) {
  TExternalAssemblerOutputFile& out = *writer;
  switch (item.real_type) {
    case aitrealconst_s32bit: {
      const float v = item.value.s32val;
      // The printf text of an infinity or a NaN consists of letters, not digits. For WASM such a
      // value is therefore given as its stored bytes, or as words for the wider types, least
      // significant part first.
      if (is_wasm() && (std::isinf(v) || std::isnan(v))) {
        if (std::isnan(v))
          out.write_text_line("\t\tDB\t1,0,80h,7Fh");
        else if (v > 0)
          out.write_text_line("\t\tDB\t0,0,80h,7Fh");
        else
          out.write_text_line("\t\tDB\t0,0,80h,FFh");
        return;
      }
      out.write_long_text_line("\t\tDD\t" + single_to_text(v));
      return;
    }
    case aitrealconst_s64bit:
    case aitrealconst_s80bit: {
      const bool extended = item.real_type == aitrealconst_s80bit;
      // Both sizes are carried in bestreal so that the tests below serve them alike; a 64-bit
      // value goes back to double before it is printed.
      const bestreal v = extended ? item.value.s80val : item.value.s64val;
      if (is_wasm() && (std::isinf(v) || std::isnan(v))) {
        if (std::isnan(v))
          out.write_text_line(extended ? "\t\tDW\t0,0,0,C000h,7FFFh" : "\t\tDW\t0,0,0,7FF8h");
        else if (v > 0)
          out.write_text_line(extended ? "\t\tDW\t0,0,0,8000h,7FFFh" : "\t\tDW\t0,0,0,7FF0h");
        else
          out.write_text_line(extended ? "\t\tDW\t0,0,0,8000h,FFFFh" : "\t\tDW\t0,0,0,FFF0h");
        return;
      }
      out.write_long_text_line(extended ? "\t\tDT\t" + extended_to_text(v) : "\t\tDQ\t" + double_to_text(static_cast<double>(v)));
      return;
    }
    case aitrealconst_s64comp:
      // A comp is a 64-bit integer: written as one, it is stored exactly.
      out.write_long_text_line("\t\tDQ\t" + std::to_string(item.value.s64compval));
      return;
    default:
      report_internal_error(2014050604);
  }
}

// Writes one instruction, with a lone prefix before it on the same line, and returns the last item
// used. REP followed by MOVSB thus gives a single line, and the returned item is the MOVSB.
tai* Tx86IntelAssembler::write_instruction_item(taicpu* instruction) {
  TExternalAssemblerOutputFile& out = *writer;
  std::string prefix;
  if (intel_is_lone_prefix(*instruction)) {
    prefix = std::string(x86_intel_opcode_names[instruction->opcode]) + "\t";
    tai* next = static_cast<tai*>(instruction->next);
    while (next != nullptr && next->item_kind != ait_instruction) next = static_cast<tai*>(next->next);
    if (next == nullptr) {
      out.write_long_text_line("\t\t" + prefix);
      return nullptr;
    }
    if (!next->is_a(taicpu::static_class())) report_internal_error(10000);
    instruction = static_cast<taicpu*>(next);
  }
  // Only the printed name comes from this opcode; all tests below look at the instruction's own
  // opcode.
  const TAsmOp opcode = x86_fpu_opcode_for_intel_syntax(*instruction);
  // Reorders the operands within the instruction itself, so it has to run before any of them is
  // looked at by index.
  instruction->arrange_operands_for_syntax(op_intel);
  const topsize size = instruction->opsize;
  // A 16-bit push or pop of a segment register gets its operand size prefix as a data byte. It is
  // written ahead of the instruction's line because the prefix must come first in the code.
  if ((instruction->opcode == A_PUSH || instruction->opcode == A_POP) && size == S_W &&
      instruction->operand_count > 0 && instruction->operands[0]->operand_type == top_reg &&
      is_x86_segment_register(instruction->operands[0]->reg))
    out.write_text_line("\t\tDB\t066h");
  std::string line;
  if (is_wasm() && instruction->opcode == A_PUSH && size == S_W && instruction->operand_count > 0 &&
      instruction->operands[0]->operand_type == top_const) {
    // The prefix and opcode bytes go out as data, and the operand loop below then adds the value
    // to the DW line. Pushing the word 5 gives "DB 66h,68h" and, on the next line, "DW 5".
    out.write_text_line("\t\tDB 66h,68h ; pushw imm16");
    line = "\t\tDW";
  } else if (is_wasm() && instruction->opcode == A_RETD) {
    // Only the mnemonic is replaced in these return cases; an operand, such as the number of bytes
    // to remove from the stack, is still added below.
    line = "\t\tret";
  } else if (is_wasm() && instruction->opcode == A_RETFD) {
    line = "\t\tretf";
  } else if (is_wasm() && instruction->opcode == A_RETND) {
    line = "\t\tretn";
  } else {
    line = "\t\t" + prefix + x86_intel_opcode_names[opcode] + x86_condition_names[instruction->condition];
  }
  if (instruction->operand_count > 0) {
    // A jump or call has one operand to write, and its target is spelled differently from a data
    // operand.
    if (is_x86_jump_or_call_opcode(instruction->opcode)) {
      line += '\t';
      line += write_jump_operand(*instruction->operands[0], size);
    } else {
      for (int n = 0; n < instruction->operand_count; ++n) {
        line += n == 0 ? '\t' : ',';
        line += write_operand(*instruction->operands[n], size, n == 2, instruction->opcode);
      }
    }
  }
  out.write_long_text_line(line);
  return instruction;
}

// Ends the current output piece, has it assembled and starts the next one. Without smart output a
// cut has no effect, and everything stays in one file.
tai* Tx86IntelAssembler::write_cut_item(tai* item) {
  if (!smart) return item;
  TExternalAssemblerOutputFile& out = *writer;
  const TCutPlace place = static_cast<tai_cutobject*>(item)->cut_place;
  // A piece that holds nothing beyond its opening lines is not assembled; the new piece simply
  // goes on in the same output.
  if (!out.nothing_written_since_mark()) {
    if (last_section_type != sec_none) close_open_segment();
    out.write_line_ending();
    out.write_text_line("\tEND");
    // The output has to be complete and closed before the assembler reads it, and the next one is
    // opened only after that run.
    out.close_output();
    run_assembler();
    out.open_output(place);
  }
  // Takes in the section, comment and further cut items that directly follow, so that several cuts
  // in a row do not make empty pieces. Of several sections the last one counts, and its segment is
  // opened below; write_list goes on behind the returned item.
  while (item->next != nullptr) {
    auto* next = static_cast<tai*>(item->next);
    if (next->item_kind == ait_section)
      last_section_type = static_cast<tai_section*>(next)->section_type;
    else if (next->item_kind != ait_comment && next->item_kind != ait_cutobject)
      break;
    item = next;
  }
  write_header_lines();
  if (last_section_type != sec_none) {
    const std::string name = intel_segment_name(last_section_type);
    out.write_long_text_line("_" + name + "\t\tSEGMENT\tPARA PUBLIC USE32 '" + name + "'");
  }
  // Set after the header and the SEGMENT line, so that these alone do not count as content at the
  // next cut.
  out.mark_position();
  return item;
}

// ---------------------------------------------------------------------------
// Assembling.

bool Tx86IntelAssembler::run_assembler() {
  // The assembler must have run before its object can be moved. For MASM and WASM the result is
  // looked for under the ".obj" extension and moved to the name the linker expects; the value
  // returned is that of the run itself.
  const bool result = TExternalAssembler::run_assembler();
  if (!is_masm() && !is_wasm()) return result;
  const std::string alternative = change_file_ext(obj_file_name, ".obj");
  // Where the target's objects are named ".obj" already there is nothing
  // to move (and a move onto itself would fail the script).
  if (alternative == obj_file_name) return result;
  // Assembling is left to a script here, so no object exists yet. The move is added to the script
  // behind the assembler's command instead of being done now.
  if (current_settings.global_switches.contains(cs_asm_extern)) {
    if (asm_link_script != nullptr)
      asm_link_script->add_assemble_command(
          "mv", shell_quote_ansistring(alternative) + " " + shell_quote_ansistring(obj_file_name), obj_file_name);
    return result;
  }
  // The overloads with an error code do not throw. An object already present under the expected
  // name is kept, and the rename takes place only if the ".obj" file is there.
  std::error_code failure;
  if (!std::filesystem::exists(obj_file_name, failure) && std::filesystem::exists(alternative, failure))
    std::filesystem::rename(alternative, obj_file_name, failure);
  return result;
}

// ---------------------------------------------------------------------------
// Registration.

namespace {

// The registry creates writers through this function pointer, without knowing their class.
TAssembler* create_x86_intel_writer(const tasminfo& description, bool smart) {
  return create<Tx86IntelAssembler>(description, smart);
}

constexpr tsystemset x86_intel_targets{system_i386_GO32V2, system_i386_Win32, system_i386_wdosx,
                                       system_i386_watcom, system_i386_wince};

}  // namespace

const TAssembler_class Tx86IntelAssembler_record = {Tx86IntelAssembler::static_class(), &create_x86_intel_writer};

// In the command lines $ASM stands for the assembler source, $OBJ for the object file and
// $EXTRAOPT for additional options. "@@" is the label prefix, which for TASM also goes into the
// LOCALS line, and "; " starts every comment the writer makes.
const tasminfo x86_intel_assembler_infos[3] = {
    {as_i386_tasm, "TASM", "tasm", "/m2 /ml $EXTRAOPT $ASM $OBJ", x86_intel_targets,
     tasmflagset{af_needar, af_labelprefix_only_inside_procedure}, "@@", "; ", '$'},
    {as_i386_masm, "MASM", "masm", "/c /Cp $EXTRAOPT $ASM /Fo$OBJ", x86_intel_targets, tasmflagset{af_needar},
     "@@", "; ", '$'},
    {as_i386_wasm, "WASM", "wasm", "$ASM $EXTRAOPT -6s -fp6 -ms -zq -Fo=$OBJ", tsystemset{system_i386_watcom},
     tasmflagset{af_needar}, "@@", "; ", '$'},
};

void agx86int_initialisation() {
  // All three descriptions share one class record: the same writer serves each dialect and asks
  // is_tasm, is_masm and is_wasm where they differ.
  for (const tasminfo& description : x86_intel_assembler_infos)
    add_assembler_to_registry(description, &Tx86IntelAssembler_record);
}

}  // namespace qxc
