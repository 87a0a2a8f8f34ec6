// The PowerPC assembler-text writers and their instruction writer.
#include "cpu/powerpc64/agppcgas.h"

#include <algorithm>

#include "codegen/aasmdata.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cpubase.h"
#include "cpu/powerpc64/ppcregtables.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"

namespace qxc::powerpc64 {

namespace {

// Turns instruction items into PowerPC assembler text and supplies the file framing for the ELF,
// Darwin and AIX dialects. Each writer gets a TPPCInstrWriter in after_construction;
// emit_instruction_text then builds a whole line in one of three shapes and sends it to the
// owner's output file. Relocation spelling depends on target_system, while file starts, sections
// and directives depend on the writer class. The AIX writer also keeps max_alignment, which its
// survey must fill before the file start and section directives read it. Registration at the end
// pairs each assembler description with a writer class.
bool ppc_is_address_piece(trefaddr kind) { return kind >= addr_low && kind <= addr_highesta; }

// The ELF and AIX relocation suffix of an address piece.
const char* ppc_relocation_suffix(trefaddr kind) {
  // Kinds outside the seven pieces get no suffix here; reference_text adds "@got" for addr_pic
  // itself.
  switch (kind) {
    case addr_low: return "@l";
    case addr_high: return "@h";
    case addr_higher: return "@higher";
    case addr_highest: return "@highest";
    case addr_higha: return "@ha";
    case addr_highera: return "@highera";
    case addr_highesta: return "@highesta";
    default: return "";
  }
}

// The Darwin operator of an address piece; the pieces above bit 31 have none.
const char* ppc_darwin_prefix(trefaddr kind) {
  switch (kind) {
    case addr_low: return "lo16";
    case addr_high: return "hi16";
    case addr_higha: return "ha16";
    case addr_higher:
    case addr_highest:
    case addr_highera:
    case addr_highesta: return "@err";
    default: return "";
  }
}

// Tests the target and not the writer class, because one TPPCInstrWriter class serves all
// dialects.
bool ppc_writes_darwin() {
  return target_system.system == system_powerpc_darwin || target_system.system == system_powerpc64_darwin;
}

}  // namespace

// ---------------------------------------------------------------------------
// The instruction writer.

std::string TPPCInstrWriter::symbol_text(const TAsmSymbol* symbol) const {
  // A missing symbol gives empty text, so callers can join the result without testing first.
  if (symbol == nullptr) return std::string();
  // The flag passed on is true only when the description's character differs from '$', as with the
  // '.' of the two AIX descriptions.
  const char dollar = owner->asm_info->dollar_sign;
  return gas_symbol_name_text(symbol, dollar != '$', dollar);
}

std::string TPPCInstrWriter::reference_text(const treference& ref) const {
  const trefaddr kind = ref.address_kind;
  // A plain displacement must fit the signed 16-bit field of a load or store, so 32767 passes and
  // 32768 stops here. Other address kinds escape this limit because their offset becomes part of a
  // symbol expression.
  if (kind == addr_no && (ref.offset < -32768 || ref.offset > 32767)) report_internal_error(2006052501);
  // This form is exactly the symbol followed by the TOC register in parentheses. An index, an
  // offset or another base has no place in that text, so each is rejected instead of being dropped
  // silently.
  if (kind == addr_pic_no_got) {
    if (ref.base != NR_RTOC || ref.index != 0 || ref.offset != 0 || ref.symbol == nullptr)
      report_internal_error(2011122701);
    return symbol_text(ref.symbol) + "(" + assembler_name_of_register(NR_RTOC).str() + ")";
  }
  const bool darwin = ppc_writes_darwin();
  std::string text;
  // Builds the parenthesised expression that a relocation applies to. With symbol sym, offset 8
  // and addr_low, ELF and AIX get "(sym+8)@l" and Darwin gets "lo16(sym+8)"; a base register then
  // follows in its own parentheses.
  if (kind != addr_no) {
    if (darwin) text += ppc_darwin_prefix(kind);
    text += "(" + symbol_text(ref.symbol);
    // A relative symbol turns the expression into a difference, as in "(sym-rel+8)".
    if (ref.relative_symbol != nullptr) text += "-" + symbol_text(ref.relative_symbol);
  }
  // A negative number brings its own minus sign, while a positive one needs a plus only after a
  // symbol. A zero offset writes nothing here.
  if (ref.offset < 0)
    text += std::to_string(static_cast<std::int64_t>(ref.offset));
  else if (ref.offset > 0)
    text += (ref.symbol != nullptr ? "+" : "") + std::to_string(static_cast<std::int64_t>(ref.offset));
  // The offset has to be inside the parenthesis before it closes, so that the suffix applies to
  // the sum and not to the symbol alone.
  if (kind != addr_no) {
    text += ")";
    if (!darwin) text += ppc_relocation_suffix(kind);
  }
  if (kind == addr_pic && target_system.system == system_powerpc64_linux) text += "@got";
  if (ref.index == 0) {
    // The displacement form needs a number even when it is zero, hence "0" before the base in
    // parentheses.
    if (ref.offset == 0 && ref.symbol == nullptr) text += "0";
    // Without base and symbol, offset 16 becomes "16(0)": a base field of 0 means the value zero
    // to the processor, not the contents of r0. An address piece without a base is left bare, so
    // it can stand as an immediate operand.
    if (ref.base != 0)
      text += "(" + assembler_name_of_register(ref.base).str() + ")";
    else if (ref.symbol == nullptr && !ppc_is_address_piece(kind))
      text += "(0)";
  } else if (ref.base != 0) {
    // The indexed form adds two registers and has no displacement field, so a remaining offset
    // cannot be encoded.
    if (ref.offset != 0) report_internal_error(2006052502);
    text += assembler_name_of_register(ref.base).str() + "," + assembler_name_of_register(ref.index).str();
  }
  return text;
}

std::string TPPCInstrWriter::operand_text(const toper& operand) const {
  switch (operand.operand_type) {
    case top_reg: return assembler_name_of_register(operand.reg).str();
    case top_const: return std::to_string(operand.val);
    // The one-bit fields (the L of a compare) as the assembler writes them.
    case top_bool: return operand.b ? "1" : "0";
    case top_ref:
      // A full address is written as bare symbol and offset; reference_text would wrap it in
      // parentheses.
      if (operand.ref->address_kind == addr_full) return jump_operand_text(&operand);
      return reference_text(*operand.ref);
    default: report_internal_error(2002070604);
  }
}

std::string TPPCInstrWriter::jump_operand_text(const toper* operand) const {
  // A branch without operands, such as a return through the link register, arrives here as null
  // and adds nothing to the line.
  if (operand == nullptr) return std::string();
  switch (operand->operand_type) {
    case top_none: return std::string();
    case top_reg: return assembler_name_of_register(operand->reg).str();
    case top_const: return std::to_string(operand->val);
    case top_ref: {
      const treference& ref = *operand->ref;
      // Operands coming through operand_text have passed this test already; it guards the direct
      // calls made for branches.
      if (ref.address_kind != addr_full) report_internal_error(200402267);
      return symbol_text(ref.symbol) + gas_offset_suffix(ref.offset);
    }
    default: report_internal_error(2002070603);
  }
}

// The parts are appended in the order the mnemonics need them: a_bcctrl gives "ctrl", a_bclrl
// gives "lrl" and a_bcla gives "la". The suffix is kept apart from the opcode name because the
// condition name goes between the "b" and these letters.
std::string TPPCInstrWriter::branch_mode_suffix(TAsmOp op) {
  std::string text;
  if (op == a_bcctr || op == a_bcctrl) text += "ctr";
  if (op == a_bclr || op == a_bclrl) text += "lr";
  if (op == a_bl || op == a_bla || op == a_bcl || op == a_bcla || op == a_bcctrl || op == a_bclrl) text += "l";
  if (op == a_ba || op == a_bla || op == a_bca || op == a_bcla) text += "a";
  return text;
}

std::string TPPCInstrWriter::branch_mnemonic_text(TAsmOp op, const TAsmCond& condition) const {
  auto hint_text = [](TDirHint hint) -> const char* {
    switch (hint) {
      case DH_None: return "";
      case DH_Minus: return "-";
      case DH_Plus: return "+";
      default: report_internal_error(2003112901);
    }
  };
  // A condition that is not simple keeps the opcode's own name and lists its raw fields in
  // decimal: bo 12 and bi 2 give "12,2", and the caller adds the comma and the target.
  if (!condition.simple) {
    return std::string("\t") + opcode_text(op) + hint_text(condition.dirhint) + "\t" + std::to_string(condition.bo) +
           "," + std::to_string(condition.bi);
  }
  // The test relies on the branch opcodes being contiguous in TAsmOp from a_b to a_bclrl. It
  // guards the path below, which composes a mnemonic from "b" and would misname any other opcode.
  if (op < a_b || op > a_bclrl) report_internal_error(2002070601);
  if (condition.cond == C_None) return std::string("\t") + opcode_text(op);
  // For a_bc with C_EQ and no hint this gives "beq" and a tab; a_bclr would give "beqlr". The
  // condition field or bit, if there is one, follows the tab.
  std::string text = std::string("\tb") + condition_names[condition.cond] + branch_mode_suffix(op) +
                     hint_text(condition.dirhint) + "\t";
  switch (condition.cond) {
    case C_LT: case C_LE: case C_EQ: case C_GE: case C_GT: case C_NL: case C_NE: case C_NG: case C_SO: case C_NS:
    case C_UN: case C_NU:
      // The cr member is a register number within the special registers, not a field index, so 0
      // means that no field was chosen.
      if (condition.cr == 0) report_message_text(vl_error, "Wrong use of whole CR register for " + text);
      text += assembler_name_of_register(ppc_register(ppc_special_type, condition.cr)).str();
      break;
    case C_T: case C_F: case C_DNZT: case C_DNZF: case C_DZT: case C_DZF:
      // These conditions test a single bit, so its number is written and not a field name. The
      // architecture counts four bits per field: the equal bit of field 1 is 4 + 2 = 6.
      text += std::to_string(condition.crbit);
      break;
    // The remaining conditions name no field or bit, so the text still ends in a tab, which
    // emit_instruction_text relies on.
    default: break;
  }
  return text;
}

void TPPCInstrWriter::emit_instruction_text(tai_cpu_abstract* item) {
  // The cast is unchecked, so the item must be a taicpu.
  const taicpu& instruction = *static_cast<const taicpu*>(item);
  const TAsmOp op = instruction.opcode;
  const toper* first = instruction.operand_count > 0 ? instruction.operands[0] : nullptr;
  std::string line;
  // The traps are written like any other instruction: they name no target.
  if (!opcode_transfers_control(op) || op == a_tw || op == a_twi) {
    line = std::string("\t") + opcode_text(op);
    for (int n = 0; n < instruction.operand_count; ++n) {
      line += n == 0 ? '\t' : ',';
      line += operand_text(*instruction.operands[n]);
    }
  } else if (op == a_b || op == a_ba || op == a_bl || op == a_bla) {
    line = std::string("\t") + opcode_text(op) + "\t" + jump_operand_text(first);
  } else {
    line = branch_mnemonic_text(op, instruction.condition);
    // A trailing tab means nothing precedes the target. "beq" with a field needs a comma before
    // its label, "bdnz" does not, and a return without operands gets neither comma nor target.
    if (line.back() != '\t' && instruction.operand_count > 0) line += ',';
    line += jump_operand_text(first);
  }
  owner->writer->write_long_text_line(line);
}

// ---------------------------------------------------------------------------
// The GNU and Apple writers.

template <class Base>
void tppcwriter<Base>::after_construction() {
  Base::after_construction();
  // Assigned after the base has run, so this instruction writer is the one that remains. The
  // "this->" is required because the member belongs to a base that depends on the template
  // parameter.
  this->instr_writer = create<TPPCInstrWriter>(this);
}

template <class Base>
std::string tppcwriter<Base>::build_command_line() {
  std::string command = Base::build_command_line();
  // Only a command containing $ARCH changes: "-arch $ARCH" of AS-DARWIN becomes "-arch ppc64",
  // while the ELF commands already spell out "-a64".
  replace_all_ignoring_case(command, "$ARCH", architecture_option());
  return command;
}

template <class Base>
void tppcwriter<Base>::write_start_of_file() {
  TExternalAssemblerOutputFile& out = *this->writer;
  if (target_system.abi == abi_powerpc_elfv2) out.write_text_line("\t.abiversion 2");
  // The aliases let operands use register names where the assembler expects numbers. Both r5 and
  // f5 become plain 5; the instruction decides which register file is meant.
  for (int n = 0; n < 32; ++n) out.write_long_text_line("\t.set\tr" + std::to_string(n) + "," + std::to_string(n));
  for (int n = 0; n < 32; ++n) out.write_long_text_line("\t.set\tf" + std::to_string(n) + "," + std::to_string(n));
}

// The member bodies exist only in this source file, so both instantiations must be made here for
// other files to link against.
template class tppcwriter<TGNUAssembler>;
template class tppcwriter<TAppleGNUAssembler>;

// ---------------------------------------------------------------------------
// The AIX writer.

void TPPCAIXAssembler::after_construction() {
  TPPCGNUAssembler::after_construction();
  // Sets the floor that the survey can only raise; the member itself starts zero-filled.
  max_alignment.fill(8);
}

void TPPCAIXAssembler::survey_alignments() {
  // Without assembler data there is nothing to survey, and every type keeps its floor of 8.
  if (current_asmdata == nullptr) return;
  auto comment_before = [](TAsmList* list, tai* item, const std::string& text) {
    // The copy is not freed here but handed to the comment item. std::string::copy writes no
    // terminator, so it is added by hand.
    char* owned = new char[text.size() + 1];
    text.copy(owned, text.size());
    owned[text.size()] = '\0';
    // Linking before the current item keeps the new comment out of the running walk, which only
    // goes forward.
    list->link_before(tai_comment::create_with_text(owned), item);
  };
  for (TAsmList* list : current_asmdata->lists) {
    if (list == nullptr) continue;
    // Each list starts without a section, so an alignment item ahead of its first section item
    // counts for sec_none.
    TAsmSectiontype current = sec_none;
    for (auto* item = static_cast<tai*>(list->first); item != nullptr; item = static_cast<tai*>(item->next)) {
      if (item->item_kind == ait_section) {
        auto* section = static_cast<tai_section*>(item);
        current = section->section_type;
        std::int32_t& recorded = max_alignment[current];
        // Only a rise is recorded and commented: with 8 recorded, a request for 4 changes nothing,
        // 16 raises the value, and a second 16 adds no further comment.
        if (section->section_alignment > recorded) {
          recorded = section->section_alignment;
          comment_before(list, item,
                         "Section " + compose_section_name(current, section->section_name.value(), secorder_default).str() +
                             " alignment put to " + std::to_string(recorded));
        }
      } else if (item->item_kind == ait_align) {
        const std::int32_t alignment = static_cast<tai_align_abstract*>(item)->alignment;
        std::int32_t& recorded = max_alignment[current];
        if (alignment > recorded) {
          recorded = alignment;
          comment_before(list, item, "Alignment put to " + std::to_string(alignment));
        }
      }
    }
  }
  // The three share one csect.
  const std::int32_t shared =
      std::max({max_alignment[sec_data], max_alignment[sec_rodata], max_alignment[sec_bss]});
  // All three types map to the same csect, so they must agree on one value: 8, 16 and 8 become 16
  // for each. It also lets write_start_of_file use the entry of sec_data alone.
  max_alignment[sec_data] = max_alignment[sec_rodata] = max_alignment[sec_bss] = shared;
}

void TPPCAIXAssembler::write_assembler_file() {
  // The csect alignments appear at the top of the file, before the items that ask for them, so the
  // lists have to be walked first.
  survey_alignments();
  TPPCGNUAssembler::write_assembler_file();
}

// Name and order are ignored: everything of one type goes into one fixed csect.
shortstring TPPCAIXAssembler::compose_section_name(TAsmSectiontype type, const shortstring&, TAsmSectionOrder) {
  switch (type) {
    case sec_code: return shortstring(".csect .text[PR]");
    case sec_data:
    case sec_rodata:
    case sec_bss: return shortstring(".csect .data[RW]");
    case sec_rodata_norel: return shortstring(".csect .text[RO]");
    case sec_stab:
    case sec_stabstr: return shortstring();
    case sec_kzr: return shortstring(".csect .kzr[RO]");
    case sec_toc: return shortstring(".toc");
    default: report_internal_error(2011122601);
  }
}

void TPPCAIXAssembler::write_section_directive(TAsmSectiontype type, const shortstring& name,
                                               TAsmSectionOrder order, std::int32_t, TSectionFlags flags,
                                               TSectionProgbits progbits) {
  // The alignment passed in is ignored in favour of the surveyed maximum, so each reopening of a
  // csect states the same value.
  TPPCGNUAssembler::write_section_directive(type, name, order, max_alignment[type], flags, progbits);
}

void TPPCAIXAssembler::write_start_of_file() {
  TPPCGNUAssembler::write_start_of_file();
  TExternalAssemblerOutputFile& out = *writer;
  // These aliases resolve the condition field names that branch_mnemonic_text puts into
  // conditional branches.
  for (int n = 0; n < 8; ++n) out.write_long_text_line("\t.set\tcr" + std::to_string(n) + "," + std::to_string(n));
  out.write_long_text_line("\t.csect .data[RW]," + alignment_exponent_text(sec_data, max_alignment[sec_data]));
  // The entry of sec_data serves here too, since the survey has made it equal to that of sec_bss.
  out.write_long_text_line("\t.csect _data.bss_[BS]," + alignment_exponent_text(sec_data, max_alignment[sec_data]));
  out.write_long_text_line("\t.csect .text[RO]," +
                           alignment_exponent_text(sec_rodata_norel, max_alignment[sec_rodata_norel]));
  out.write_long_text_line("\t.csect .text[PR]," + alignment_exponent_text(sec_code, max_alignment[sec_code]));
  // The label belongs to .text[PR], the csect opened just before it, so it must be written before
  // .toc switches away. write_end_of_file refers to it by name.
  out.write_text_line("\t\t_text_s:");
  out.write_text_line("\t.toc");
}

void TPPCAIXAssembler::write_end_of_file() {
  // The 3 is an exponent, 2^3 = 8 bytes, which matches the 8-byte .llong holding the address of
  // _text_s.
  writer->write_text_line("\t.csect .data[RW],3");
  writer->write_text_line("text_pos:\t.llong _text_s");
}

void TPPCAIXAssembler::emit_directive_keyword(TAsmDirective kind) {
  switch (kind) {
    case asd_reference: writer->write_text(".ref "); break;
    // Weak references and weak definitions share one keyword here; kinds not listed keep their GNU
    // spelling.
    case asd_weak_reference:
    case asd_weak_definition: writer->write_text(".weak "); break;
    default: TPPCGNUAssembler::emit_directive_keyword(kind);
  }
}

// ---------------------------------------------------------------------------
// Registration.

namespace {

TAssembler* create_ppc_gas_writer(const tasminfo& description, bool smart) {
  return create<TPPCGNUAssembler>(description, smart);
}

TAssembler* create_ppc_apple_writer(const tasminfo& description, bool smart) {
  return create<TPPCAppleGNUAssembler>(description, smart);
}

TAssembler* create_ppc_aix_writer(const tasminfo& description, bool smart) {
  return create<TPPCAIXAssembler>(description, smart);
}

// Shared by both AIX descriptions, so a change here affects the two alike.
constexpr tasmflagset ppc_xcoff_flags{af_needar, af_smartlink_sections, af_stabs_use_function_absolute_addresses};

}  // namespace

const TAssembler_class TPPCGNUAssembler_record = {TPPCGNUAssembler::static_class(), &create_ppc_gas_writer};
const TAssembler_class TPPCAppleGNUAssembler_record = {TPPCAppleGNUAssembler::static_class(),
                                                       &create_ppc_apple_writer};
const TAssembler_class TPPCAIXAssembler_record = {TPPCAIXAssembler::static_class(), &create_ppc_aix_writer};

const tasminfo ppc_gas_assembler_info = {
    as_gas,
    "AS",
    "as",
    "-a64 $ENDIAN -o $OBJ $EXTRAOPT $ASM",
    tsystemset{system_powerpc_linux, system_powerpc_netbsd, system_powerpc_openbsd, system_powerpc_MorphOS,
               system_powerpc_Amiga, system_powerpc64_linux, system_powerpc_embedded, system_powerpc64_embedded},
    tasmflagset{af_needar, af_smartlink_sections},
    ".L",
    "# ",
    '$',
};

// Uses the same command and writer as "AS" but omits af_smartlink_sections, and is offered for one
// system only.
const tasminfo ppc_gas_legacy_assembler_info = {
    as_powerpc_gas_legacy,
    "AS-LEGACY",
    "as",
    "-a64 $ENDIAN -o $OBJ $EXTRAOPT $ASM",
    tsystemset{system_powerpc_MorphOS},
    tasmflagset{af_needar},
    ".L",
    "# ",
    '$',
};

const tasminfo ppc_darwin_assembler_info = {
    as_darwin,
    "AS-DARWIN",
    "as",
    "-o $OBJ $EXTRAOPT $ASM -arch $ARCH",
    tsystemset{system_powerpc_darwin, system_powerpc64_darwin},
    tasmflagset{af_needar, af_smartlink_sections, af_supports_dwarf, af_stabs_use_function_absolute_addresses},
    "L",
    "# ",
    '$',
};

const tasminfo ppc_xcoff_assembler_info = {
    as_powerpc_xcoff,
    "AS-AIX",
    "as",
    "-a64 -u -o $OBJ $EXTRAOPT $ASM -mpwr5",
    tsystemset{system_powerpc_aix, system_powerpc64_aix},
    ppc_xcoff_flags,
    "L",
    "# ",
    '.',
};

const tasminfo ppc_gas_xcoff_assembler_info = {
    as_gas_powerpc_xcoff,
    "GAS",
    "gas",
    "-a64 -u -o $OBJ $EXTRAOPT $ASM -mpwr5",
    tsystemset{system_powerpc_aix, system_powerpc64_aix},
    ppc_xcoff_flags,
    "L",
    "# ",
    '.',
};

// The command has no $ARCH, so the replacement in build_command_line leaves it unchanged; the
// target is given through $TRIPLET.
const tasminfo ppc_clang_darwin_assembler_info = {
    as_clang_asdarwin,
    "CLANG",
    "clang",
    "-x assembler -c -target $TRIPLET -o $OBJ $EXTRAOPT -x assembler $ASM",
    tsystemset{system_powerpc_macosclassic, system_powerpc_darwin, system_powerpc64_darwin},
    tasmflagset{af_needar, af_smartlink_sections, af_supports_dwarf, af_llvm},
    "L",
    "# ",
    '$',
};

// Six descriptions share three writer classes, so a change to one writer reaches each description
// registered with it.
void agppcgas_initialisation() {
  add_assembler_to_registry(ppc_gas_assembler_info, &TPPCGNUAssembler_record);
  add_assembler_to_registry(ppc_gas_legacy_assembler_info, &TPPCGNUAssembler_record);
  add_assembler_to_registry(ppc_darwin_assembler_info, &TPPCAppleGNUAssembler_record);
  add_assembler_to_registry(ppc_xcoff_assembler_info, &TPPCAIXAssembler_record);
  add_assembler_to_registry(ppc_gas_xcoff_assembler_info, &TPPCAIXAssembler_record);
  add_assembler_to_registry(ppc_clang_darwin_assembler_info, &TPPCAppleGNUAssembler_record);
}

}  // namespace qxc::powerpc64
