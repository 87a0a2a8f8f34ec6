// The x86 optimiser's register queries and the helpers its rules share.
#include "cpu/x86/aoptx86.h"

#include <array>

#include "codegen/procinfo.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Null stands both for a missing item and for one that is no instruction, so the matchers and
// queries below need a single check.
const taicpu* as_instruction(const tai* item) {
  return item != nullptr && item->item_kind == ait_instruction ? static_cast<const taicpu*>(item) : nullptr;
}

// An empty set means that the size does not matter, not that no size fits.
bool size_in(topsize size, topsizeset sizes) { return sizes.empty() || sizes.contains(size); }

// Only the super-register is compared, so the whole register and each single flag, which differ in
// their sub-register alone, both pass.
bool is_flags_register(TRegister r) {
  return register_type_of(r) == R_SPECIALREGISTER && superregister_of(r) == superregister_of(NR_EFLAGS);
}

// The word, long and quad forms name the flags register as a whole; other sub-registers name one
// flag.
bool is_whole_flags(TSubRegister sub) { return sub == R_SUBW || sub == R_SUBD || sub == R_SUBQ; }

// The implicit read, read-write and modify changes of each integer
// super-register (eax, ecx, edx, ebx, esi, edi, ebp, esp).
struct implicit_register_changes {
  TInsChange read, read_write, modify;
};
// The super-register number is the index, so the rows must keep the order eax, ecx, edx, ebx, esi,
// edi, ebp, esp, and a reader must check that the number is below 8 first.
constexpr implicit_register_changes integer_register_changes[8] = {
    {Ch_REAX, Ch_RWEAX, Ch_MEAX}, {Ch_RECX, Ch_RWECX, Ch_MECX}, {Ch_REDX, Ch_RWEDX, Ch_MEDX},
    {Ch_REBX, Ch_RWEBX, Ch_MEBX}, {Ch_RESI, Ch_RWESI, Ch_MESI}, {Ch_REDI, Ch_RWEDI, Ch_MEDI},
    {Ch_REBP, Ch_RWEBP, Ch_MEBP}, {Ch_RESP, Ch_RWESP, Ch_MESP}};

// Per operand (AT&T order): the changes that read it.
struct operand_read_changes {
  TInsChange read, read_write, modify;
};
// Indexed by the operand's position, counted from 0; there is no row for a fifth operand, which is
// why the loop over operands also stops at 4.
constexpr operand_read_changes operand_reads[4] = {{Ch_Rop1, Ch_RWop1, Ch_Mop1},
                                                   {Ch_Rop2, Ch_RWop2, Ch_Mop2},
                                                   {Ch_Rop3, Ch_RWOp3, Ch_Mop3},
                                                   {Ch_Rop4, Ch_RWOp4, Ch_Mop4}};

// Per single flag: the read and read-write changes, and the four writes.
struct flag_changes {
  TSubRegister flag;
  TInsChange read, read_write, write, write0, write1, write_undefined;
};
// Interrupt and direction are missing because they have other kinds of changes; flags_read and
// flag_loaded treat them separately after the lookup here fails.
constexpr flag_changes arithmetic_flags[6] = {
    {R_SUBFLAGCARRY, Ch_RCarryFlag, Ch_RWCarryFlag, Ch_WCarryFlag, Ch_W0CarryFlag, Ch_W1CarryFlag,
     Ch_WUCarryFlag},
    {R_SUBFLAGPARITY, Ch_RParityFlag, Ch_RWParityFlag, Ch_WParityFlag, Ch_W0ParityFlag, Ch_W1ParityFlag,
     Ch_WUParityFlag},
    {R_SUBFLAGAUXILIARY, Ch_RAuxiliaryFlag, Ch_RWAuxiliaryFlag, Ch_WAuxiliaryFlag, Ch_W0AuxiliaryFlag,
     Ch_W1AuxiliaryFlag, Ch_WUAuxiliaryFlag},
    {R_SUBFLAGZERO, Ch_RZeroFlag, Ch_RWZeroFlag, Ch_WZeroFlag, Ch_W0ZeroFlag, Ch_W1ZeroFlag, Ch_WUZeroFlag},
    {R_SUBFLAGSIGN, Ch_RSignFlag, Ch_RWSignFlag, Ch_WSignFlag, Ch_W0SignFlag, Ch_W1SignFlag, Ch_WUSignFlag},
    {R_SUBFLAGOVERFLOW, Ch_ROverflowFlag, Ch_RWOverflowFlag, Ch_WOverflowFlag, Ch_W0OverflowFlag,
     Ch_W1OverflowFlag, Ch_WUOverflowFlag}};

// Null for a sub-register that is not one of the six arithmetic flags, among them the whole
// register, interrupt and direction.
const flag_changes* arithmetic_flag(TSubRegister sub) {
  for (const flag_changes& f : arithmetic_flags)
    if (f.flag == sub) return &f;
  return nullptr;
}

// The changes through which an instruction may read some flag.
constexpr TInsChange flag_reading_changes[] = {
    Ch_RCarryFlag,   Ch_RParityFlag,   Ch_RAuxiliaryFlag,   Ch_RZeroFlag,   Ch_RSignFlag,   Ch_ROverflowFlag,
    Ch_RWCarryFlag,  Ch_RWParityFlag,  Ch_RWAuxiliaryFlag,  Ch_RWZeroFlag,  Ch_RWSignFlag,  Ch_RWOverflowFlag,
    Ch_RFLAGScc,     Ch_RFlags,        Ch_RWFlags};

// The direction flag is not among the changes looked at, so a caller that cares about it has to
// ask for Ch_RDirFlag as well.
bool reads_any_flag(const tinschangeset& changes) {
  for (TInsChange c : flag_reading_changes)
    if (changes.contains(c)) return true;
  return false;
}

// Whether the condition of a flag-reading instruction tests the flag.
bool condition_reads_flag(TAsmCond c, TSubRegister flag) {
  // Conditions are grouped with their opposites and synonyms, since a condition and its inverse
  // test the same flags. C_G, for example, needs zero clear and sign equal to overflow, and C_LE
  // is the negation of that, so both read three flags.
  switch (c) {
    case C_A: case C_BE: case C_NA: case C_NBE:
      return flag == R_SUBFLAGCARRY || flag == R_SUBFLAGZERO;
    case C_E: case C_NE: case C_NZ: case C_Z:
      return flag == R_SUBFLAGZERO;
    case C_G: case C_LE: case C_NG: case C_NLE:
      return flag == R_SUBFLAGZERO || flag == R_SUBFLAGSIGN || flag == R_SUBFLAGOVERFLOW;
    case C_GE: case C_L: case C_NGE: case C_NL:
      return flag == R_SUBFLAGSIGN || flag == R_SUBFLAGOVERFLOW;
    case C_NO: case C_O:
      return flag == R_SUBFLAGOVERFLOW;
    case C_NP: case C_P: case C_PE: case C_PO:
      return flag == R_SUBFLAGPARITY;
    case C_NS: case C_S:
      return flag == R_SUBFLAGSIGN;
    default:
      // What remains of the thirty conditions is C_AE, C_B, C_C, C_NAE, C_NB and C_NC, which test
      // carry alone. C_None would land here too, so the caller must rule it out beforehand.
      return flag == R_SUBFLAGCARRY;
  }
}

// The register is either the whole flags register or one flag of it. For the whole register a read
// of any flag counts; for one flag the instruction's condition and its table entry are consulted
// in turn.
bool flags_read(const taicpu& instruction, TRegister r) {
  const tinschangeset& changes = x86_opcode_properties[instruction.opcode];
  const TSubRegister sub = subregister_of(r);
  if (changes.contains(Ch_RFLAGScc) && !is_whole_flags(sub)) {
    // An instruction marked as reading flags by condition must carry a real condition, otherwise
    // the default case of condition_reads_flag would report a carry read that does not exist.
    if (instruction.condition < 1 || instruction.condition > 30) report_internal_error(2017042701);
    // A condition that does not test the flag settles nothing yet: the instruction may still read
    // it through one of the other changes below.
    if (condition_reads_flag(instruction.condition, sub)) return true;
  }
  const bool all_flags_read = changes.contains(Ch_RFlags) || changes.contains(Ch_RWFlags);
  // Here a conditional instruction counts as a reader whatever its condition is, because
  // Ch_RFLAGScc is among the flag-reading changes.
  if (is_whole_flags(sub)) return reads_any_flag(changes) || changes.contains(Ch_RDirFlag);
  if (const flag_changes* f = arithmetic_flag(sub))
    return changes.contains(f->read) || changes.contains(f->read_write) || all_flags_read;
  if (sub == R_SUBFLAGINTERRUPT) return all_flags_read;
  if (sub == R_SUBFLAGDIRECTION) return changes.contains(Ch_RDirFlag) || all_flags_read;
  report_internal_error(2017042601);
}

// Takes single flags only; a whole-register sub-register ends in the internal error. Setting a
// flag to 0, to 1 or leaving it undefined counts as loading it, because the old value is lost in
// each case. A read-write change does not count, since its result may depend on the old value.
bool flag_loaded(const taicpu& instruction, TSubRegister sub) {
  const tinschangeset& changes = x86_opcode_properties[instruction.opcode];
  const bool all_written = changes.contains(Ch_WFlags);
  if (const flag_changes* f = arithmetic_flag(sub))
    return changes.contains(f->write) || changes.contains(f->write0) || changes.contains(f->write1) ||
           changes.contains(f->write_undefined) || all_written;
  if (sub == R_SUBFLAGINTERRUPT)
    return changes.contains(Ch_W0IntFlag) || changes.contains(Ch_W1IntFlag) || all_written;
  if (sub == R_SUBFLAGDIRECTION)
    return changes.contains(Ch_W0DirFlag) || changes.contains(Ch_W1DirFlag) || all_written;
  report_internal_error(2017050501);
}

bool is_integer_register(TRegister r) { return register_type_of(r) == R_INTREGISTER; }

// A position beyond the last operand gives false, so callers can ask about an operand without
// checking the count first.
bool operand_is_register(const taicpu& instruction, int n) {
  return n < instruction.operand_count && instruction.operands[n]->operand_type == top_reg;
}

// An operand register that is `r` or contains it.
bool register_operand_covers(const taicpu& instruction, int n, TRegister r) {
  return operand_is_register(instruction, n) && register_covers_register(instruction.operands[n]->reg, r);
}

// A constant, a register that does not overlap `r`, or a reference that
// does not use it: a source that does not depend on `r`.
bool source_independent_of(const toper& source, TRegister r) {
  // A load whose source involves the register still needs the old value: in "mov 4(%eax),%eax" the
  // destination is replaced, but the address comes from the old eax. Unlisted operand kinds count
  // as dependent, the cautious answer.
  switch (source.operand_type) {
    case top_const: return true;
    case top_reg: return !registers_overlap(source.reg, r);
    case top_ref: return !TAoptBase::reference_uses_register(r, *source.ref);
    default: return false;
  }
}

// The fixed register of an instruction that replaces it whole: `r` lies in it.
bool named_register_covers(TRegister named, TRegister r) { return register_covers_register(named, r); }

bool is_move_like(TAsmOp op) {
  // These are the operations whose operand 1, the AT&T destination, is filled from operand 0.
  // A_MOVSD is also the string move, which has no operands; the caller's test for two operands
  // keeps that form out.
  switch (op) {
    case A_LDS: case A_LEA: case A_LES: case A_LFS: case A_LGS: case A_LSS: case A_MOV: case A_MOVQ:
    case A_MOVSD: case A_MOVSX: case A_MOVZX: case A_MOVAPS: case A_MOVSS: case A_MOVAPD: case A_VMOVAPD:
    case A_VMOVAPS: case A_VMOVQ: case A_VMOVSD: case A_VMOVSS:
      return true;
    default:
      return false;
  }
}

// A register of the integer super-register whose byte, word or long form
// lies in `r`'s word: whether `r` is one of ax's sub-registers of the size.
bool lies_in(TRegister r, TRegister whole) {
  return is_integer_register(r) && is_integer_register(whole) && superregister_of(r) == superregister_of(whole) &&
         register_covers_register(whole, r);
}

}  // namespace

// ---------------------------------------------------------------------------
// Operands and constants

TAsmLabel* x86_jump_label(const taicpu* jump) {
  // The opcode is not looked at, so the caller must already know that the instruction is a jump; a
  // call with a plain label operand would be answered with its label too. An index or base
  // register means the target is computed at run time.
  if (jump->operand_count != 1 || jump->operands[0]->operand_type != top_ref) return nullptr;
  const treference& ref = *jump->operands[0]->ref;
  if (ref.symbol == nullptr || ref.base != NR_NO || ref.index != NR_NO || !ref.symbol->is_a(TAsmLabel::static_class()))
    return nullptr;
  return static_cast<TAsmLabel*>(ref.symbol);
}

treference x86_plain_reference(TRegister base, TRegister index, std::uint8_t scale, aint offset) {
  treference ref{};
  ref.base = base;
  ref.index = index;
  ref.scale_factor = scale;
  ref.offset = offset;
  return ref;
}

// The full width is a case of its own because shifting a 64-bit value by 64 is undefined in C++.
// For 8 bits the shift gives 0x100 and the mask 0xFF.
std::uint64_t x86_low_bits_mask(int bits) { return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1; }

// The width must be at least 1, as the sign bit's position is one less. Bits of the value above
// the width are ignored.
std::int64_t x86_sign_extend(std::uint64_t value, int bits) {
  if (bits >= 64) return static_cast<std::int64_t>(value);
  const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
  // Flipping the sign bit and subtracting it again spreads it upwards. With 8 bits, 0xF0 becomes
  // 0x70 and then 0x70 - 0x80 = -16, while 0x70 becomes 0xF0 and then 0xF0 - 0x80 = 0x70,
  // unchanged.
  return static_cast<std::int64_t>(((value & x86_low_bits_mask(bits)) ^ sign) - sign);
}

// An operand constant may be held sign-extended or zero-extended, and both spellings are accepted.
// For the pattern 0xFF at 8 bits the values -1 and 255 match; 0x1FF does not, because the value
// itself is never masked.
bool constant_has_bits(std::int64_t value, std::uint64_t pattern, int bits) {
  const std::uint64_t mask = x86_low_bits_mask(bits);
  return value == x86_sign_extend(pattern, bits) || static_cast<std::uint64_t>(value) == (pattern & mask);
}

int integer_subregister_bits(TRegister r) {
  switch (subregister_of(r)) {
    case R_SUBL: case R_SUBH: return 8;
    case R_SUBW: return 16;
    case R_SUBD: return 32;
    default: return 64;
  }
}

bool peephole_optimises_for_size() { return current_settings.optimizer_switches.contains(cs_opt_size); }

// ---------------------------------------------------------------------------
// Matching

bool instruction_matches(const tai* item, TAsmOp op, topsizeset sizes) {
  // This and the overloads below answer false for null and for items that are not instructions, so
  // a rule can apply them directly to whatever follows in the list.
  const taicpu* i = as_instruction(item);
  return i != nullptr && i->opcode == op && size_in(i->opsize, sizes);
}

bool instruction_matches(const tai* item, TAsmOp op1, TAsmOp op2, topsizeset sizes) {
  const taicpu* i = as_instruction(item);
  return i != nullptr && (i->opcode == op1 || i->opcode == op2) && size_in(i->opsize, sizes);
}

bool instruction_matches(const tai* item, TAsmOp op1, TAsmOp op2, TAsmOp op3, topsizeset sizes) {
  const taicpu* i = as_instruction(item);
  return i != nullptr && (i->opcode == op1 || i->opcode == op2 || i->opcode == op3) && size_in(i->opsize, sizes);
}

bool instruction_matches(const tai* item, std::initializer_list<TAsmOp> ops, topsizeset sizes) {
  const taicpu* i = as_instruction(item);
  if (i == nullptr || !size_in(i->opsize, sizes)) return false;
  for (TAsmOp op : ops)
    if (i->opcode == op) return true;
  return false;
}

bool operand_is_constant(const toper& operand, std::int64_t value) {
  return operand.operand_type == top_const && operand.val == value;
}

// Operands of different kinds are simply unequal, but two of the same kind that are neither
// register, reference nor constant raise an internal error. Use plain_operands_match where such
// operands can turn up.
bool operands_match(const toper& a, const toper& b) {
  if (a.operand_type != b.operand_type) return false;
  switch (a.operand_type) {
    case top_reg: return a.reg == b.reg;
    case top_ref: return references_equal(*a.ref, *b.ref);
    case top_const: return a.val == b.val;
    default: report_internal_error(2013102801);
  }
}

bool plain_operands_match(const toper& a, const toper& b) {
  auto plain = [](const toper& o) {
    return o.operand_type == top_reg || o.operand_type == top_ref || o.operand_type == top_const;
  };
  return plain(a) && plain(b) && operands_match(a, b);
}

// Compares field by field, not by address: (%eax,%ecx) and (%ecx,%eax) count as different although
// they address the same memory, and so do scale factors 0 and 1. A false answer therefore does not
// prove that two references are distinct places.
bool references_equal(const treference& a, const treference& b) {
  return a.offset == b.offset && a.segment == b.segment && a.base == b.base && a.index == b.index &&
         a.scale_factor == b.scale_factor && a.symbol == b.symbol && a.address_kind == b.address_kind &&
         a.relative_symbol == b.relative_symbol;
}

// NR_NO as an argument means "any register", not "no register": asked for base eax and index
// NR_NO, 8(%eax,%ecx) matches. A caller that needs the index to be absent has to test that itself.
// Scale factors 0 and 1 both mean unscaled.
bool reference_matches_with_offset(const treference& ref, TRegister base, TRegister index) {
  return ref.scale_factor <= 1 && ref.segment == NR_NO && ref.symbol == nullptr && ref.relative_symbol == nullptr &&
         (base == NR_NO || ref.base == base) && (index == NR_NO || ref.index == index);
}

bool reference_matches(const treference& ref, TRegister base, TRegister index) {
  return ref.offset == 0 && reference_matches_with_offset(ref, base, index);
}

// A label counts because jumps from elsewhere can arrive there, so what happens to the flags is no
// longer decided by the straight line of code. Null and other non-instruction items answer false,
// and Ch_All is taken as a possible read.
bool may_read_flags_or_is_label(const tai* item) {
  if (item == nullptr) return false;
  if (item->item_kind == ait_label) return true;
  const taicpu* i = as_instruction(item);
  if (i == nullptr) return false;
  const tinschangeset& changes = x86_opcode_properties[i->opcode];
  return reads_any_flag(changes) || changes.contains(Ch_All);
}

// Super-registers 0 to 3 are eax, ecx, edx and ebx, the ones that have a low byte register in
// 32-bit code; esi, edi, ebp and esp have none.
bool has_byte_register_form(TRegister r) { return is_integer_register(r) && superregister_of(r) <= 3; }

bool has_segment_override_reference(const taicpu* instruction) {
  for (int n = 0; n < instruction->operand_count; ++n) {
    const toper& o = *instruction->operands[n];
    if (o.operand_type == top_ref && o.ref->segment != NR_NO) return true;
  }
  return false;
}

bool can_become_conditional_move(const tai* item) {
  // Byte moves are left out because cmov has no 8-bit form, and constants because it takes none. A
  // memory source is refused too: cmov reads its source even when the condition fails, so a load
  // that was jumped over could then fault.
  const taicpu* i = as_instruction(item);
  return instruction_matches(item, A_MOV, {S_W, S_L, S_Q}) && i->operand_count == 2 && operand_is_register(*i, 0) &&
         operand_is_register(*i, 1);
}

// Not symmetric: ax covers al, ah and ax, but al does not cover ax. Outside the integer registers
// the same super-register is enough. Use registers_overlap to ask whether two registers share any
// bits.
bool register_covers_register(TRegister a, TRegister b) {
  if (!TAoptBase::is_same_super_register(a, b)) return false;
  if (!is_integer_register(a)) return true;
  const TSubRegister sb = subregister_of(b);
  switch (subregister_of(a)) {
    case R_SUBL: return sb == R_SUBL;
    case R_SUBH: return sb == R_SUBH;
    case R_SUBW: return sb == R_SUBL || sb == R_SUBH || sb == R_SUBW;
    // The long form covers the quad form as well, which fits x86-64, where writing a 32-bit
    // register clears the upper half.
    case R_SUBD: case R_SUBQ: return true;
    default: report_internal_error(2017042801);
  }
}

bool registers_overlap(TRegister a, TRegister b) {
  if (!TAoptBase::is_same_super_register(a, b)) return false;
  if (!is_integer_register(a)) return true;
  const TSubRegister sa = subregister_of(a), sb = subregister_of(b);
  for (TSubRegister s : {sa, sb})
    if (s != R_SUBL && s != R_SUBH && s != R_SUBW && s != R_SUBD && s != R_SUBQ) report_internal_error(2017042802);
  // Of the parts of one integer register only the low and the high byte are disjoint; each other
  // pair shares at least one byte.
  return !((sa == R_SUBL && sb == R_SUBH) || (sa == R_SUBH && sb == R_SUBL));
}

bool is_foldable_arithmetic_on_register(const taicpu* instruction, TRegister r) {
  // The register has to be named exactly as the destination: an operation on ax is no match for
  // eax. Memory sources are refused, and so is the register itself as source, as in "add
  // %eax,%eax", where the operation uses the old value twice.
  switch (instruction->opcode) {
    case A_ADD: case A_AND: case A_OR: case A_SAR: case A_SHL: case A_SHR: case A_SUB: case A_XOR: {
      if (instruction->operand_count != 2 || !operand_is_register(*instruction, 1) || instruction->operands[1]->reg != r)
        return false;
      const toper& source = *instruction->operands[0];
      return source.operand_type == top_const || (source.operand_type == top_reg && source.reg != r);
    }
    case A_DEC: case A_INC: case A_NEG: case A_NOT:
      return instruction->operand_count == 1 && operand_is_register(*instruction, 0) &&
             instruction->operands[0]->reg == r;
    default:
      return false;
  }
}

// Accepts, after at most one nop, a plain ret, leave with ret, or the stack pointer restored from
// the frame pointer, followed by pop of the frame pointer and ret. Nothing is changed in the list;
// the const_cast only serves the stepping function's parameter type.
bool is_routine_exit_sequence(const tai* item) {
  const taicpu* i = as_instruction(item);
  if (i == nullptr) return false;
  tai* p = const_cast<tai*>(item);
  // Each call moves on by one instruction, so the order of the calls is the order of the sequence.
  // Null means that the list ended or that something other than an instruction follows.
  auto next = [&p]() -> const taicpu* {
    tai* following = nullptr;
    if (!TAoptBase::step_to_next_instruction(p, following)) return nullptr;
    p = following;
    return as_instruction(following);
  };
  if (i->opcode == A_NOP) {
    i = next();
    if (i == nullptr) return false;
  }
  // A ret standing alone is accepted with any operand size, whereas the longer sequences insist on
  // S_NO.
  if (i->opcode == A_RET) return true;
  if (i->opcode == A_LEAVE) {
    const taicpu* ret = next();
    return ret != nullptr && ret->opcode == A_RET && ret->opsize == S_NO;
  }
  // Without a current routine the frame pointer is unknown, so only the ret and leave forms can be
  // recognised.
  if (current_procinfo == nullptr) return false;
  const TRegister fp = current_procinfo->frame_pointer;
  const bool restores_stack =
      (i->opcode == A_MOV && i->operand_count == 2 && operand_is_register(*i, 0) && operand_is_register(*i, 1) &&
       i->operands[0]->reg == fp && i->operands[1]->reg == NR_STACK_POINTER_REG) ||
      (i->opcode == A_LEA && i->operand_count == 2 && i->operands[0]->operand_type == top_ref &&
       i->operands[0]->ref->base == fp && operand_is_register(*i, 1) &&
       i->operands[1]->reg == NR_STACK_POINTER_REG);
  if (!restores_stack) return false;
  const taicpu* pop = next();
  // The pop must restore the very register the stack was restored from, in its full size; popping
  // another register, or only its word, is not the end of a frame.
  if (pop == nullptr || pop->opcode != A_POP || pop->operand_count != 1 || !operand_is_register(*pop, 0) ||
      pop->operands[0]->reg != fp || pop->opsize != x86_register_operand_size(fp))
    return false;
  const taicpu* ret = next();
  return ret != nullptr && ret->opcode == A_RET && ret->opsize == S_NO;
}

namespace {

// The integer registers that may hold the current routine's result when it
// returns, by the kind of its result type (NR_NO where there is none).
std::array<TRegister, 2> current_result_registers() {
  // The second slot is used only by an eight-byte ordinal, which comes back in edx:eax. Result
  // kinds not listed below, and a missing routine or result type, leave both slots at NR_NO, which
  // the users of this function skip.
  std::array<TRegister, 2> registers{NR_NO, NR_NO};
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return registers;
  tdef* result = current_procinfo->procdef->result_def;
  if (result == nullptr) return registers;
  switch (result->def_kind) {
    case arraydef: case recorddef: case pointerdef: case stringdef: case enumdef: case procdef: case objectdef:
    case errordef: case filedef: case setdef: case procvardef: case classrefdef: case forwarddef:
      registers[0] = NR_EAX;
      break;
    case orddef: {
      const asizeint size = result->byte_size();
      if (size != 0) registers[0] = NR_EAX;
      if (size == 8) registers[1] = NR_EDX;
      break;
    }
    default:
      break;
  }
  return registers;
}

}  // namespace

// Keeps the result registers marked as allocated from the item onwards. For each of them the first
// deallocation note behind the item is removed, unless an instruction uses the register before
// that. The search stops neither at labels nor at jumps.
void remove_result_register_deallocations(TX86AsmOptimizer& optimiser, tai* item) {
  for (TRegister r : current_result_registers()) {
    if (r == NR_NO) continue;
    for (tai* p = next_list_item(item); p != nullptr; p = next_list_item(p)) {
      if (p->item_kind == ait_regalloc) {
        auto* note = static_cast<tai_regalloc*>(p);
        // The super-register is compared, so a note that frees only al ends eax's search as well.
        if (note->allocation_type == ra_dealloc && TAoptBase::is_same_super_register(note->register_, r)) {
          optimiser.asm_list->unlink_item(note);
          free_object(note);
          // Leaving the loop at once is necessary: the note has just been freed, and the loop's
          // step would read its successor from it.
          break;
        }
      } else if (optimiser.instruction_uses_register(r, p)) {
        // From a further use on, a later deallocation belongs to that use and has to stay.
        break;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The queries

bool TX86AsmOptimizer::instruction_reads_register(TRegister r, const tai* item) const {
  // The answer comes in stages: opcodes whose implicit operands depend on size or operand count,
  // then registers inside addresses, then the property table. The early cases must return before
  // the table is consulted, because its entries cannot express those differences.
  const taicpu* i = as_instruction(item);
  if (i == nullptr) return false;
  const bool of_eax = is_integer_register(r) && superregister_of(r) == superregister_of(NR_EAX);
  const bool of_edx = is_integer_register(r) && superregister_of(r) == superregister_of(NR_EDX);
  // Computed once with the count checked, since several opcodes below also exist without operands.
  const bool operand0_uses = i->operand_count > 0 && operand_uses_register(r, *i->operands[0]);
  switch (i->opcode) {
    case A_DIV:
    case A_IDIV:
      // A byte division takes its dividend from ax alone; the wider ones take it from edx:eax or
      // dx:ax, so edx is read only there.
      return operand0_uses || of_eax || (of_edx && i->opsize != S_B);
    case A_IMUL:
      // The byte form multiplies al, so ah is not read, while ax and eax are because they contain
      // al.
      if (i->operand_count == 1) return operand0_uses || (of_eax && !(r == NR_AH && i->opsize == S_B));
      // With two operands the destination is also a factor. With three, operand 0 is the constant,
      // operand 1 the source and operand 2 a destination that is only written, so it is not asked
      // about.
      if (i->operand_count == 2 || i->operand_count == 3)
        return operand0_uses || operand_uses_register(r, *i->operands[1]);
      return false;
    case A_MUL:
      return operand0_uses || (of_eax && !(r == NR_AH && i->opsize == S_B));
    case A_CALL:
      // Every register counts as read by a call, whatever its calling convention, so no value is
      // judged dead across one.
      return true;
    case A_RET:
      // The return hands the result registers to the caller: a value put
      // there is used even where the allocation notes let it die earlier.
      if (is_integer_register(r))
        for (TRegister result : current_result_registers())
          if (result != NR_NO && superregister_of(result) == superregister_of(r)) return true;
      return false;
    default:
      break;
  }
  // lea computes an address without accessing memory, so no segment register takes part.
  if (i->opcode == A_LEA && register_type_of(r) == R_SPECIALREGISTER && is_x86_segment_register(r)) return false;
  // The registers of an address are read even where the memory itself is written: "mov
  // %ecx,(%eax)" reads eax.
  for (int n = 0; n < i->operand_count; ++n) {
    const toper& o = *i->operands[n];
    if (o.operand_type == top_ref && reference_uses_register(r, *o.ref)) return true;
  }
  if (i->opcode == A_MOVSD && i->operand_count > 0) {
    if (i->operand_count != 2) report_internal_error(2017042702);
    // The scalar double move between two xmm registers keeps the upper half of its destination, so
    // that register is read as well; loading from memory clears the upper half. The string move,
    // which has no operands, goes on to the table.
    return operand0_uses || (operand_is_register(*i, 0) && operand_is_register(*i, 1) &&
                             operand_uses_register(r, *i->operands[1]));
  }
  const tinschangeset& changes = x86_opcode_properties[i->opcode];
  if (is_integer_register(r) && superregister_of(r) < 8) {
    const implicit_register_changes& c = integer_register_changes[superregister_of(r)];
    // A modified register counts as read, because its new value is made from the old one.
    if (changes.contains(c.read) || changes.contains(c.read_write) || changes.contains(c.modify)) return true;
  }
  if (is_flags_register(r)) return flags_read(*i, r);
  // Operations such as "xor %eax,%eax" give the same result whatever the register held. This has
  // to be settled before the operand loop, which would report a read.
  if (changes.contains(Ch_NoReadIfEqualRegs) && i->operand_count == 2 && operand_is_register(*i, 0) &&
      operand_is_register(*i, 1) && i->operands[0]->reg == i->operands[1]->reg)
    return false;
  for (int n = 0; n < i->operand_count && n < 4; ++n) {
    if (!operand_uses_register(r, *i->operands[n])) continue;
    const operand_read_changes& c = operand_reads[n];
    // An operand that is only written matches none of the three, so the destination of a plain mov
    // is not reported.
    if (changes.contains(c.read) || changes.contains(c.read_write) || changes.contains(c.modify)) return true;
  }
  return false;
}

bool TX86AsmOptimizer::instruction_loads_new_value(TRegister r, const tai* item) const {
  // True means that the whole of the register is replaced and the new value does not depend on the
  // old one, so an earlier value is dead here. False only means that this is not known, which is
  // the answer for instructions not covered below.
  const taicpu* i = as_instruction(item);
  if (i == nullptr) return false;
  if (is_flags_register(r)) {
    const TSubRegister sub = subregister_of(r);
    if (!is_whole_flags(sub)) return flag_loaded(*i, sub);
    // The whole register counts as loaded when all six arithmetic flags are; interrupt and
    // direction are not required. One untouched flag is enough to fail, as with inc, which leaves
    // carry alone.
    for (const flag_changes& f : arithmetic_flags)
      if (!flag_loaded(*i, f.flag)) return false;
    return true;
  }
  const TAsmOp op = i->opcode;
  // The destination must cover the register: a move to eax loads al, but a move to al leaves the
  // rest of eax as it was.
  if (is_move_like(op) && i->operand_count == 2 && register_operand_covers(*i, 1, r) &&
      source_independent_of(*i->operands[0], r))
    return true;
  if (op == A_POP && register_operand_covers(*i, 0, r)) return true;
  if (op == A_IMUL && i->operand_count == 3 && register_operand_covers(*i, 2, r) &&
      (i->operands[1]->operand_type == top_reg || i->operands[1]->operand_type == top_ref) &&
      source_independent_of(*i->operands[1], r))
    return true;
  if ((op == A_IMUL || op == A_MUL) && i->operand_count == 1 && is_integer_register(r)) {
    const toper& o = *i->operands[0];
    const bool independent = o.operand_type == top_reg ? !registers_overlap(o.reg, r)
                                                        : !operand_uses_register(r, o);
    if (independent) {
      if (i->opsize == S_B && lies_in(r, NR_AX) && !lies_in(r, NR_AL)) return true;
      // The upper half of a word product goes to dx and that of a long product to edx. A word
      // product does not load edx, whose upper 16 bits survive, and the accumulator is not
      // reported for either size because it was a factor.
      if (i->opsize == S_W && lies_in(r, NR_DX)) return true;
      if (i->opsize == S_L && lies_in(r, NR_EDX)) return true;
    }
  }
  struct fixed_load {
    TAsmOp op;
    TRegister named;
  };
  // Only the part that is independent of its own old value is named: cbw fills ah from the sign of
  // al, so ah is new while al is its input. Through the covering test cdq also loads dx, dl and
  // dh.
  static constexpr fixed_load fixed_loads[] = {{A_CWD, NR_DX},  {A_CDQ, NR_EDX},   {A_CBW, NR_AH},
                                               {A_AAM, NR_AH},  {A_LAHF, NR_AH},   {A_LODSB, NR_AL},
                                               {A_LODSW, NR_AX}, {A_LODSD, NR_EAX}};
  for (const fixed_load& f : fixed_loads)
    if (op == f.op && named_register_covers(f.named, r)) return true;
  if (register_type_of(r) == R_SPECIALREGISTER) {
    // Besides the general register, handled as a move above, these instructions load the segment
    // register in their name.
    static constexpr fixed_load segment_loads[] = {
        {A_LDS, NR_DS}, {A_LES, NR_ES}, {A_LFS, NR_FS}, {A_LGS, NR_GS}, {A_LSS, NR_SS}};
    for (const fixed_load& f : segment_loads)
      if (op == f.op && r == f.named) return true;
  }
  // setcc writes a single byte, so it loads al but not eax.
  if ((op == A_SETcc || op == A_FSTSW || op == A_FNSTSW) && register_operand_covers(*i, 0, r)) return true;
  // A register combined with itself keeps nothing of its old value: xor and sub give 0, and sbb
  // gives 0 or -1 from the carry flag alone.
  if ((op == A_SBB || op == A_SUB || op == A_XOR) && i->operand_count == 2 && operand_is_register(*i, 0) &&
      operand_is_register(*i, 1) && i->operands[0]->reg == i->operands[1]->reg && register_operand_covers(*i, 1, r))
    return true;
  return false;
}

// Answers whether the register is still used after the instruction, as seen from a point further
// on than the walk has reached. The items to advance over must be given in list order, and null
// entries are skipped.
bool TX86AsmOptimizer::register_used_after_advancing(TRegister r, tai* instruction,
                                                     std::initializer_list<tai*> advance_over) {
  TAllUsedRegs copy{};
  // The work is done on a copy, because the walker goes on using used_regs for its own position;
  // advancing the member itself would put its tracking ahead of the item being looked at.
  make_used_register_sets(used_regs, copy);
  for (tai* p : advance_over)
    if (p != nullptr) update_used_register_sets(copy, p);
  // The answer is taken before the copy is released, as the query still consults those sets.
  const bool used = is_register_used_after(r, instruction, copy);
  free_used_register_sets(copy);
  return used;
}

}  // namespace qxc
