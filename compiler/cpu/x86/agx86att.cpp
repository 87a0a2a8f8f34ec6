// The x86 AT&T instruction writer, the writer classes and their
// descriptions.
#include "cpu/x86/agx86att.h"

#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/itcpugas.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"

namespace qxc {

namespace {

// An offset after a symbol or standing alone: "+n" for a positive one, the
// signed number for a negative one.
std::string x86_att_signed_offset(std::int64_t offset) {
  // 8 gives "+8" and -8 gives "-8". Zero would give a bare "0", which glued to a symbol would
  // change its name, so callers test for a nonzero offset first.
  return offset > 0 ? "+" + std::to_string(offset) : std::to_string(offset);
}

// Decides whether the mnemonic goes out without its size letter. It inspects operand 0, so the
// operands must already be in AT&T order when it is called.
bool x86_att_suppresses_suffix(const taicpu& instruction, bool jump_or_call, bool no_popcnt_suffix,
                               bool solaris) {
  const TAsmOp op = instruction.opcode;
  if (jump_or_call || att_opcode_suffix_classes[op] == AttSufNONE) return true;
  switch (op) {
    case A_FNSTSW: case A_FSTSW: case A_FNSTCW: case A_FSTCW: case A_FLDCW: return true;
    default: break;
  }
  if (op == A_POPCNT && no_popcnt_suffix) return true;
  if (solaris && (op == A_Jcc || op == A_SETcc)) return true;
  // An x87 register as first operand fixes the operand size by itself, so a size letter has
  // nothing to add.
  return instruction.operand_count > 0 && instruction.operands[0]->operand_type == top_reg &&
         register_type_of(instruction.operands[0]->reg) == R_FPUREGISTER;
}

}  // namespace

// The Solaris assembler shares its writer class with the GNU ones, so the id in the owner's
// description is what tells them apart.
bool Tx86InstrWriter::solaris_assembler() const { return owner->asm_info->id == as_solaris_as; }

// Assembles segment:symbol-relative+offset(base,index,scale), leaving out absent parts. For
// example, symbol x, offset 4, base EBX, index ESI and scale 2 give "x+4(%ebx,%esi,2)".
std::string Tx86InstrWriter::write_reference(const treference& ref) const {
  std::string text;
  if (ref.segment != NR_NO) text += att_register_name(ref.segment).str() + ":";
  if (ref.symbol != nullptr) text += ref.symbol->name_text().str();
  if (ref.relative_symbol != nullptr) text += "-" + ref.relative_symbol->name_text().str();
  if (ref.address_kind == addr_pic) {
    // A GOT reference may carry a base register but no relative symbol, offset or index; such a
    // combination stops here as an internal error instead of reaching the assembler.
    if (ref.relative_symbol != nullptr || ref.offset != 0 || ref.index != NR_NO) report_internal_error(2015011801);
    text += "@GOT";
  }
  // A negative offset brings its own minus sign; a positive one needs a plus just when a symbol
  // precedes it. Zero is written only if there is no symbol, base or index, so that an absolute
  // address of 0 is not left empty.
  if (ref.offset < 0)
    text += std::to_string(ref.offset);
  else if (ref.offset > 0)
    text += (ref.symbol != nullptr ? "+" : "") + std::to_string(ref.offset);
  else if (ref.index == NR_NO && ref.base == NR_NO && ref.symbol == nullptr)
    text += "0";
  // A scale factor of 0 means none was set, and the field is then dropped. It is used only in the
  // two forms that have an index.
  const std::string scale = ref.scale_factor != 0 ? "," + std::to_string(ref.scale_factor) : "";
  // Without a base the leading comma must stay: "(,%esi,4)" scales ESI, whereas the first position
  // would make it the base.
  if (ref.index != NR_NO && ref.base == NR_NO)
    text += "(," + att_register_name(ref.index).str() + scale + ")";
  else if (ref.base != NR_NO && ref.index == NR_NO)
    text += "(" + att_register_name(ref.base).str() + ")";
  else if (ref.base != NR_NO)
    text += "(" + att_register_name(ref.base).str() + "," + att_register_name(ref.index).str() + scale + ")";
  return text;
}

std::string Tx86InstrWriter::write_operand(const taicpu& instruction, int n) const {
  const toper& operand = *instruction.operands[n];
  switch (operand.operand_type) {
    case top_reg:
      if (solaris_assembler() && operand.reg == NR_ST) return "%st(0)";
      return att_register_name(operand.reg).str();
    case top_ref: {
      const treference& ref = *operand.ref;
      switch (ref.address_kind) {
        case addr_no:
        case addr_pic:
        case addr_pic_no_got: return write_reference(ref);
        // The address itself is the operand, hence the "$" of an immediate: symbol x with offset 4
        // becomes "$x+4", and no symbol with offset 0 becomes "$0".
        case addr_full: {
          std::string text = "$";
          if (ref.symbol != nullptr) text += ref.symbol->name_text().str();
          if (ref.offset != 0)
            text += x86_att_signed_offset(ref.offset);
          else if (ref.symbol == nullptr)
            text += "0";
          return text;
        }
        default: report_internal_error(10001);
      }
    }
    case top_const: return "$" + std::to_string(operand.val);
    default: report_internal_error(10001);
  }
}

// Jump and call targets reverse the usual marking: a direct target is written bare, without "$",
// and an indirect one through a register or memory gets a "*", as in "*%eax" or "*8(%ebx)".
std::string Tx86InstrWriter::write_jump_operand(const taicpu& instruction, int n) const {
  const toper& operand = *instruction.operands[n];
  switch (operand.operand_type) {
    case top_reg: return "*" + att_register_name(operand.reg).str();
    case top_ref: {
      const treference& ref = *operand.ref;
      switch (ref.address_kind) {
        case addr_no:
        case addr_pic_no_got: return "*" + write_reference(ref);
        case addr_full:
        // Handled here and not through write_reference, because a PIC call goes through the PLT
        // and needs "@PLT" where a data reference gets "@GOT".
        case addr_pic: {
          if (ref.symbol == nullptr) return std::to_string(ref.offset);
          std::string text = ref.symbol->name_text().str();
          if (ref.address_kind == addr_pic) text += "@PLT";
          if (ref.offset != 0) text += x86_att_signed_offset(ref.offset);
          return text;
        }
        default: report_internal_error(10001);
      }
    }
    case top_const: return std::to_string(operand.val);
    default: report_internal_error(10001);
  }
}

// Writes one instruction as a tab, mnemonic, condition, size suffix and operands. Items that are
// not a taicpu are ignored. The item itself may be changed: its operands are reordered and its
// opcode can be replaced.
void Tx86InstrWriter::emit_instruction_text(tai_cpu_abstract* item) {
  if (!item->is_a(taicpu::static_class())) return;
  taicpu& instruction = *static_cast<taicpu*>(item);
  // Has to come first, as the suffix test and the operand loops below index the operands in AT&T
  // order.
  instruction.arrange_operands_for_syntax(op_att);
  const bool jump_or_call = is_x86_jump_or_call_opcode(instruction.opcode);
  // Done before the name and suffix lookups so that both see the replaced opcode. A movq between
  // vector registers or memory has no integer register and keeps its name.
  if (movd_for_general_registers && (instruction.opcode == A_MOVQ || instruction.opcode == A_VMOVQ)) {
    for (int n = 0; n < 2 && n < instruction.operand_count; ++n)
      if (instruction.operands[n]->operand_type == top_reg &&
          register_type_of(instruction.operands[n]->reg) == R_INTREGISTER) {
        instruction.opcode = instruction.opcode == A_MOVQ ? A_MOVD : A_VMOVD;
        // Leaving the loop matters: a second integer register would find the opcode already A_MOVD
        // and turn it into A_VMOVD.
        break;
      }
  }
  std::string line = "\t";
  // movsd and cmpsd each name both an SSE scalar instruction and a string instruction. The SSE
  // form has operands and is spelled out here; without operands the name comes from the table.
  if (instruction.opcode == A_MOVSD && instruction.operand_count > 0)
    line += "movsd";
  else if (instruction.opcode == A_CMPSD && instruction.operand_count > 0)
    line += "cmpsd";
  else
    line += att_opcode_names[instruction.opcode];
  line += x86_condition_names[instruction.condition];
  if (!x86_att_suppresses_suffix(instruction, jump_or_call, no_popcnt_suffix, solaris_assembler()))
    line += att_size_suffix_texts[instruction.opsize];
  // Only operand 0 is written for a jump or call. One without operands falls to the other branch,
  // whose loop then writes nothing.
  if (jump_or_call && instruction.operand_count > 0) {
    line += '\t';
    line += write_jump_operand(instruction, 0);
  } else {
    for (int n = 0; n < instruction.operand_count; ++n) {
      line += n == 0 ? '\t' : ',';
      line += write_operand(instruction, n);
    }
  }
  owner->writer->write_long_text_line(line);
}

// ---------------------------------------------------------------------------
// The writers.

Tx86ATTAssembler::Tx86ATTAssembler(const tasminfo& description, bool smart_flag)
    : TGNUAssembler(description, smart_flag) {
  // The writer gets this object as its owner, through which it reaches the assembler description
  // and the output.
  instr_writer = create<Tx86InstrWriter>(this, false);
}

Tx86ATTAssembler::Tx86ATTAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file,
                                   bool owns_output, bool smart_flag)
    : TGNUAssembler(description, output_file, owns_output, smart_flag) {
  instr_writer = create<Tx86InstrWriter>(this, false);
}

// Maps the target system to the value that replaces $FORMAT on the command line. Targets not
// listed, such as Linux and the BSDs, get "elf".
const char* x86_att_object_format(tsystem system) {
  switch (system) {
    case system_i386_GO32V2: return "coff";
    case system_i386_Win32:
    case system_i386_wdosx: return "win32";
    case system_i386_darwin: return "macho32";
    case system_i386_embedded: return "obj";
    default: return "elf";
  }
}

std::string Tx86ATTAssembler::build_command_line() {
  std::string command = TGNUAssembler::build_command_line();
  // Among the command templates below, only the YASM one contains $FORMAT; for the others this
  // replaces nothing.
  replace_all_ignoring_case(command, "$FORMAT", x86_att_object_format(target_system.system));
  return command;
}

Tx86AppleGNUAssembler::Tx86AppleGNUAssembler(const tasminfo& description, bool smart_flag)
    : TAppleGNUAssembler(description, smart_flag) {
  // Both Apple constructors pass true where the other writer classes pass false. They must agree,
  // or the output would depend on which constructor made the assembler.
  instr_writer = create<Tx86InstrWriter>(this, true);
}

Tx86AppleGNUAssembler::Tx86AppleGNUAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file,
                                             bool owns_output, bool smart_flag)
    : TAppleGNUAssembler(description, output_file, owns_output, smart_flag) {
  instr_writer = create<Tx86InstrWriter>(this, true);
}

Tx86AoutGNUAssembler::Tx86AoutGNUAssembler(const tasminfo& description, bool smart_flag)
    : TAoutGNUAssembler(description, smart_flag) {
  instr_writer = create<Tx86InstrWriter>(this, false);
}

Tx86AoutGNUAssembler::Tx86AoutGNUAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file,
                                           bool owns_output, bool smart_flag)
    : TAoutGNUAssembler(description, output_file, owns_output, smart_flag) {
  instr_writer = create<Tx86InstrWriter>(this, false);
}

namespace {

TAssembler* create_x86_att_writer(const tasminfo& description, bool smart) {
  return create<Tx86ATTAssembler>(description, smart);
}
TAssembler* create_x86_apple_writer(const tasminfo& description, bool smart) {
  return create<Tx86AppleGNUAssembler>(description, smart);
}
TAssembler* create_x86_aout_writer(const tasminfo& description, bool smart) {
  return create<Tx86AoutGNUAssembler>(description, smart);
}

// Base set for the as, gas and yasm entries, the latter two removing some targets. Darwin is
// absent because it has entries and a writer class of its own.
constexpr tsystemset x86_att_targets{
    system_i386_GO32V2, system_i386_linux,    system_i386_Win32,     system_i386_freebsd,
    system_i386_solaris, system_i386_beos,    system_i386_netbsd,    system_i386_Netware,
    system_i386_wdosx,  system_i386_openbsd,  system_i386_netwlibc,  system_i386_wince,
    system_x86_6432_linux, system_i386_embedded, system_i386_symbian, system_i386_haiku,
    system_i386_nativent, system_i386_android, system_i386_aros};
constexpr tasmflagset x86_att_flags{af_needar, af_smartlink_sections, af_supports_dwarf};

// Takes the set by value, so the shared constant stays intact for the other entries.
constexpr tsystemset x86_without(tsystemset set, tsystem a, tsystem b) {
  set.exclude(a);
  set.exclude(b);
  return set;
}

constexpr tasmflagset x86_with(tasmflagset set, std::initializer_list<tasmflags> more) {
  for (tasmflags f : more) set.include(f);
  return set;
}

}  // namespace

// Each record pairs a class with the function that creates it. Several assembler descriptions can
// share one record, as the writer receives its description on creation.
const TAssembler_class Tx86ATTAssembler_record = {Tx86ATTAssembler::static_class(), &create_x86_att_writer};
const TAssembler_class Tx86AppleGNUAssembler_record = {Tx86AppleGNUAssembler::static_class(),
                                                       &create_x86_apple_writer};
const TAssembler_class Tx86AoutGNUAssembler_record = {Tx86AoutGNUAssembler::static_class(), &create_x86_aout_writer};

// The order is significant: agx86att_initialisation pairs entry i with element i of its class
// list, so an entry added, moved or removed here needs the same change there, along with both
// array sizes and the loop bound.
const tasminfo x86_att_assembler_infos[7] = {
    {as_gas, "AS", "as", "--32 -o $OBJ $BIGOBJ $EXTRAOPT $ASM", x86_att_targets, x86_att_flags, ".L", "# ", '$'},
    {as_ggas, "GAS", "gas", "--32 -o $OBJ $EXTRAOPT $ASM",
     x86_without(x86_att_targets, system_i386_nativent, system_i386_aros), x86_att_flags, ".L", "# ", '$'},
    {as_yasm, "YASM", "yasm", "-a x86 -p gas -f $FORMAT -o $OBJ $EXTRAOPT $ASM",
     x86_without(x86_att_targets, system_i386_android, system_i386_aros), x86_att_flags, ".L", "# ", '$'},
    {as_darwin, "AS-DARWIN", "as", "-o $OBJ $EXTRAOPT $ASM -arch i386",
     tsystemset{system_i386_darwin, system_i386_iphonesim},
     x86_with(x86_att_flags, {af_stabs_use_function_absolute_addresses}), "L", "# ", '$'},
    {as_clang_asdarwin, "CLANG", "clang", "-x assembler -c -target $TRIPLET -o $OBJ $EXTRAOPT -x assembler $ASM",
     tsystemset{system_i386_darwin, system_i386_iphonesim}, x86_with(x86_att_flags, {af_no_stabs, af_llvm}), "L",
     "# ", '$'},
    {as_i386_as_aout, "AS_AOUT", "as", "-o $OBJ $EXTRAOPT $ASM",
     tsystemset{system_i386_linux, system_i386_OS2, system_i386_freebsd, system_i386_netbsd, system_i386_openbsd,
                system_i386_EMX, system_i386_embedded},
     tasmflagset{af_needar, af_stabs_use_function_absolute_addresses}, "L", "# ", '$'},
    {as_solaris_as, "AS-SOL", "as", " -o $OBJ $EXTRAOPT $ASM", tsystemset{system_i386_solaris}, x86_att_flags, ".L",
     "# ", '$'},
};

void agx86att_initialisation() {
  // Entries 0 to 2 (as, gas, yasm) and 6 (Solaris) use the plain AT&T writer, 3 and 4 the Apple
  // one, and 5 the a.out one.
  static const TAssembler_class* const classes[7] = {
      &Tx86ATTAssembler_record,      &Tx86ATTAssembler_record,      &Tx86ATTAssembler_record,
      &Tx86AppleGNUAssembler_record, &Tx86AppleGNUAssembler_record, &Tx86AoutGNUAssembler_record,
      &Tx86ATTAssembler_record};
  for (int i = 0; i < 7; ++i) add_assembler_to_registry(x86_att_assembler_infos[i], classes[i]);
}

}  // namespace qxc
