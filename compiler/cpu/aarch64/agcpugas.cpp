// The AArch64 assembler-text writers and their instruction writer.
#include "cpu/aarch64/agcpugas.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/asmregnames.h"
#include "cpu/aarch64/cpubase.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// No register in a reference field.
constexpr TRegister no_register_of_writer = 0;

// The shift mode's value is the index, so the texts must stand in the order of the enumeration.
// The assertion below catches a missing or extra entry, not two swapped ones.
const char* const aarch64_shift_mode_texts[] = {"",     "lsl",  "lsr",  "asr",  "uxtb", "uxth",
                                                "uxtw", "uxtx", "sxtb", "sxth", "sxtw", "sxtx"};
static_assert(sizeof(aarch64_shift_mode_texts) / sizeof(aarch64_shift_mode_texts[0]) == SM_SXTX + 1);

// The symbol of a page, page-offset or GOT reference with its relocation
// operator: after the name on the Darwin family, before it elsewhere (the
// page of a symbol is the bare name there).
template <class Text>
void append_relocated_symbol_text(Text& text, const TAsmSymbol& symbol, trefaddr kind, bool apple) {
  // The view appended below points into this string, so it has to stay alive until the name has
  // been written.
  const shortstring name = symbol.name_text();
  const char* before = "";
  const char* after = "";
  switch (kind) {
    case addr_page: after = apple ? "@PAGE" : ""; break;
    // The conditional on the left picks which of the two strings receives the operator: for a
    // symbol `sym` the Darwin family gets `sym@PAGEOFF`, the others `:lo12:sym`. The GOT cases
    // below work the same way.
    case addr_pageoffset: (apple ? after : before) = apple ? "@PAGEOFF" : ":lo12:"; break;
    case addr_gotpage: (apple ? after : before) = apple ? "@GOTPAGE" : ":got:"; break;
    case addr_gotpageoffset: (apple ? after : before) = apple ? "@GOTPAGEOFF" : ":got_lo12:"; break;
    default: report_internal_error(2014121501);
  }
  text += before;
  text += name.view();
  text += after;
}

// The names of the register table with their lengths, measured once.
struct register_name_views {
  std::string_view names[register_table_size];
  register_name_views() {
    // Entry i belongs to table position i, so an index from `register_table_index_by_number` can
    // be used here directly. The views do not copy the characters.
    for (int i = 0; i < register_table_size; ++i) names[i] = register_table_entry(i).name;
  }
};

// The name of a register: the table's own text, without a copy, for the
// processor's registers.
template <class Text>
void append_register_name(Text& text, TRegister r) {
  // Built on the first call. Since this is a template, there is one such table for each text type
  // it is used with.
  static const register_name_views table;
  const int index = register_table_index_by_number(r);
  // Index 0 stands for a number that the table does not hold, which is taken as a virtual
  // register.
  if (index == 0)
    text += virtual_register_name(r).view();
  else
    text += table.names[index];
}

template <class Text>
void append_decimal(Text& text, std::int64_t value) {
  // The longest 64-bit decimal is a minus sign and 19 digits, 20 characters, so the conversion
  // cannot run out of room and its error code is not looked at.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, static_cast<std::size_t>(end - digits));
}

// Decides how a reference operand is spelled: for these opcodes it is a target written as a bare
// symbol, for others a memory or relocation operand. A label branch missing here would go to
// `append_reference_text`, which ends in an internal error for a reference of kind `addr_full`
// without a base.
bool aarch64_is_branch_opcode(TAsmOp op) {
  switch (op) {
    case A_B: case A_CBZ: case A_CBNZ: case A_TBZ: case A_TBNZ: case A_BL: case A_BLR: case A_RET: return true;
    default: return false;
  }
}

// Non-negative values are written in decimal, negative ones as their full 64-bit two's complement
// pattern: 16 gives `#16`, -1 gives `#0xFFFFFFFFFFFFFFFF`. The buffer holds the 16 digits and the
// terminating zero.
template <class Text>
void append_constant_text(Text& text, std::int64_t value) {
  if (value >= 0) {
    text += '#';
    append_decimal(text, value);
    return;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(value));
  text += "#0x";
  text += digits;
}

// Without a base the operand is a symbol alone. With a base it is a bracketed address that takes
// at most one of index, symbol and numeric offset. For base x0 and offset 16 the three address
// modes give `[x0, #16]`, `[x0, #16]!` and `[x0], #16`.
template <class Text>
void append_reference_text(Text& text, const treference& ref, bool apple) {
  if (ref.base == no_register_of_writer) {
    switch (ref.address_kind) {
      case addr_pic:
        if (ref.symbol == nullptr) report_internal_error(2014121501);
        text += ref.symbol->name_text().view();
        return;
      case addr_page:
      case addr_pageoffset:
      case addr_gotpage:
      case addr_gotpageoffset:
        // Only the symbol and its operator are written here, so a reference with an index, shift
        // or offset is refused instead of silently losing that part.
        if (ref.symbol == nullptr || ref.index != no_register_of_writer || ref.shift_mode != SM_None || ref.offset != 0)
          report_internal_error(2014121501);
        append_relocated_symbol_text(text, *ref.symbol, ref.address_kind, apple);
        return;
      default: report_internal_error(2015022302);
    }
  }
  text += '[';
  append_register_name(text, ref.base);
  // Post-indexing closes the bracket before the offset, which is why the last switch adds nothing
  // for it.
  if (ref.address_mode == AM_POSTINDEXED) text += ']';
  if (ref.index != no_register_of_writer) {
    // The register form of an address has no field for an immediate, so whoever built the
    // reference must already have folded the offset and the symbol into a register.
    if (ref.offset != 0 || ref.symbol != nullptr) report_internal_error(2014121504);
    text += ", ";
    append_register_name(text, ref.index);
    switch (ref.shift_mode) {
      case SM_None: break;
      case SM_LSL:
      case SM_UXTW:
      case SM_UXTX:
      case SM_SXTW:
      case SM_SXTX:
        text += ", ";
        text += aarch64_shift_mode_texts[ref.shift_mode];
        // `lsl` is written with its amount even when that is 0, while an extension by 0 stands
        // alone: `[x0, x1, lsl #0]` but `[x0, w1, sxtw]`.
        if (ref.shift_mode == SM_LSL || ref.shift_amount != 0) {
          text += " #";
          append_decimal(text, ref.shift_amount);
        }
        break;
      default: report_internal_error(2014121505);
    }
  } else if (ref.symbol != nullptr) {
    // Next to a base only the low part of an address makes sense, as in `[x0, :lo12:sym]`; the
    // page part belongs to the `adrp` that filled the base.
    if (ref.address_kind != addr_pageoffset && ref.address_kind != addr_gotpageoffset)
      report_internal_error(2014121506);
    text += ", ";
    append_relocated_symbol_text(text, *ref.symbol, ref.address_kind, apple);
  } else {
    if (ref.address_kind != addr_no) report_internal_error(2014121506);
    if (ref.offset != 0) {
      text += ", #";
      append_decimal(text, static_cast<std::int64_t>(ref.offset));
    }
  }
  switch (ref.address_mode) {
    case AM_OFFSET: text += ']'; break;
    case AM_PREINDEXED: text += "]!"; break;
    case AM_POSTINDEXED: break;
  }
}

// Spells operand n, which must be below the operand count. The text type is a parameter so that
// the same code fills a string or writes straight to the assembler file.
template <class Text>
void append_operand_text(Text& text, const taicpu& instruction, int n, bool apple) {
  const toper& operand = *instruction.operands[n];
  switch (operand.operand_type) {
    case top_reg: {
      const TRegister r = operand.reg;
      // These two instructions address an element of a vector register, so its number is written
      // with an element suffix: number 3 as a double becomes `v3.D[0]`. The integer register of
      // the same instruction takes the ordinary path below.
      if ((instruction.opcode == A_INS || instruction.opcode == A_UMOV) && register_type_of(r) == R_MMREGISTER) {
        const char* element = "";
        switch (subregister_of(r)) {
          case R_SUBMMS: element = ".S[0]"; break;
          case R_SUBMMD: element = ".D[0]"; break;
          default: report_internal_error(2014122907);
        }
        text += 'v';
        append_decimal(text, superregister_of(r));
        text += element;
        return;
      }
      append_register_name(text, r);
      return;
    }
    case top_shifterop: {
      const tshifterop& so = *static_cast<const tshifterop*>(operand.shifterop);
      if (so.shiftmode <= SM_SXTX) text += aarch64_shift_mode_texts[so.shiftmode];
      // A shift needs its amount in the assembler's syntax, even 0; an
      // extension may leave it out.
      const bool is_shift = so.shiftmode == SM_LSL || so.shiftmode == SM_LSR || so.shiftmode == SM_ASR;
      // With amount 0, `uxtw` is written alone but `lsl` becomes `lsl #0`.
      if (so.shiftimm != 0 || is_shift) {
        text += " #";
        append_decimal(text, so.shiftimm);
      }
      return;
    }
    case top_const: append_constant_text(text, operand.val); return;
    case top_conditioncode: text += condition_text(operand.cc); return;
    case top_ref: {
      const treference& ref = *operand.ref;
      if (!aarch64_is_branch_opcode(instruction.opcode)) {
        append_reference_text(text, ref, apple);
        return;
      }
      // A branch operand can only be written as a plain symbol. Anything else in the reference
      // would be lost in the text, so it stops the compiler here.
      if (ref.address_kind != addr_full) report_internal_error(2014122220);
      if (ref.symbol == nullptr || ref.relative_symbol != nullptr || ref.base != no_register_of_writer || ref.index != no_register_of_writer ||
          ref.offset != 0)
        report_internal_error(2014122221);
      text += ref.symbol->name_text().view();
      return;
    }
    default: report_internal_error(2014121507);
  }
}

// The assembler file itself as the text the appenders above write to: an
// instruction's pieces go straight into the file's buffer.
struct output_file_text {
  // Refers to a file that belongs to the assembler; the object only lives while one instruction is
  // written.
  TExternalAssemblerOutputFile& file;

  // These operators and `append` offer the part of the string interface that the templates above
  // use, so either type can be passed to them.
  output_file_text& operator+=(char c) {
    file.write_char(c);
    return *this;
  }
  output_file_text& operator+=(std::string_view piece) {
    file.write_long_text(piece);
    return *this;
  }
  output_file_text& operator+=(const char* piece) { return *this += std::string_view(piece); }
  void append(const char* piece, std::size_t length) { file.write_long_text(std::string_view(piece, length)); }
};

}  // namespace

// Goes through the same template as the file output, so the returned text matches what the
// instruction writer would put in the file.
std::string aarch64_reference_text(const treference& ref, bool apple) {
  std::string text;
  append_reference_text(text, ref, apple);
  return text;
}

std::string aarch64_operand_text(const taicpu& instruction, int n, bool apple) {
  std::string text;
  append_operand_text(text, instruction, n, apple);
  return text;
}

// The item must be a `taicpu`, since the cast is not checked. The pieces are written in the order
// of the syntax: tab, mnemonic, postfix, condition after a dot, then tab and operands. A
// conditional branch thus comes out as `b.eq`, a tab and the label.
void TAArch64InstrWriter::emit_instruction_text(tai_cpu_abstract* item) {
  const taicpu& instruction = *static_cast<const taicpu*>(item);
  const bool apple = is_darwin_family(target_system.system);
  output_file_text line{*owner->writer};
  line += '\t';
  line += opcode_text(instruction.opcode);
  line += postfix_text(instruction.oppostfix);
  if (instruction.condition != C_None) {
    line += '.';
    line += condition_text(instruction.condition);
  }
  for (int n = 0; n < instruction.operand_count; ++n) {
    // A shifter is an operand of its own and so gets a comma too, as in `add x0,x1,x2,lsl #3`.
    line += n == 0 ? '\t' : ',';
    append_operand_text(line, instruction, n, apple);
  }
  owner->writer->write_line_ending();
}

// ---------------------------------------------------------------------------
// The writers.

TAArch64Assembler::TAArch64Assembler(const tasminfo& description, bool smart_flag)
    : TGNUAssembler(description, smart_flag) {
  // The instruction writer receives this assembler as its owner and reaches the output file
  // through it. Every constructor of both assembler classes has to install one.
  instr_writer = create<TAArch64InstrWriter>(this);
}

// Writes into a file supplied by the caller; `owns_output` goes on to the base class together with
// it.
TAArch64Assembler::TAArch64Assembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file,
                                     bool owns_output, bool smart_flag)
    : TGNUAssembler(description, output_file, owns_output, smart_flag) {
  instr_writer = create<TAArch64InstrWriter>(this);
}

TAArch64AppleAssembler::TAArch64AppleAssembler(const tasminfo& description, bool smart_flag)
    : TAppleGNUAssembler(description, smart_flag) {
  instr_writer = create<TAArch64InstrWriter>(this);
}

TAArch64AppleAssembler::TAArch64AppleAssembler(const tasminfo& description,
                                               TExternalAssemblerOutputFile* output_file, bool owns_output,
                                               bool smart_flag)
    : TAppleGNUAssembler(description, output_file, owns_output, smart_flag) {
  instr_writer = create<TAArch64InstrWriter>(this);
}

namespace {

// A class record holds a plain function pointer, which a constructor cannot supply, so a function
// wraps the creation.
TAssembler* create_aarch64_gas_writer(const tasminfo& description, bool smart) {
  return create<TAArch64Assembler>(description, smart);
}

TAssembler* create_aarch64_apple_writer(const tasminfo& description, bool smart) {
  return create<TAArch64AppleAssembler>(description, smart);
}

}  // namespace

// Each record pairs the class with the function that creates its writer, and registration ties it
// to a description.
const TAssembler_class TAArch64Assembler_record = {TAArch64Assembler::static_class(), &create_aarch64_gas_writer};
const TAssembler_class TAArch64AppleAssembler_record = {TAArch64AppleAssembler::static_class(),
                                                        &create_aarch64_apple_writer};

// Initialised by position, so the values must follow the field order of `tasminfo`. The words
// starting with `$` in the command line are placeholders, not literal arguments.
const tasminfo aarch64_gas_assembler_info = {
    as_gas,
    "AS",
    "as",
    "-o $OBJ $EXTRAOPT $ASM",
    tsystemset{system_aarch64_linux, system_aarch64_android},
    tasmflagset{af_needar, af_smartlink_sections},
    ".L",
    "// ",
    '$',
};

// Here clang serves as the assembler, so the command line names the input language and the target
// triplet. Local labels start with `L` instead of `.L` on these systems.
const tasminfo aarch64_clang_assembler_info = {
    as_clang_asdarwin,
    "CLANG",
    "clang",
    "-x assembler -c -target $TRIPLET -o $OBJ $EXTRAOPT -x assembler $ASM",
    tsystemset{system_aarch64_ios, system_aarch64_darwin},
    tasmflagset{af_needar, af_smartlink_sections, af_supports_dwarf, af_llvm},
    "L",
    "# ",
    '$',
};

// Each description must be paired with the record of its own syntax: the Apple writer differs in
// its base class.
void agcpugas_initialisation() {
  add_assembler_to_registry(aarch64_gas_assembler_info, &TAArch64Assembler_record);
  add_assembler_to_registry(aarch64_clang_assembler_info, &TAArch64AppleAssembler_record);
}

}  // namespace qxc
