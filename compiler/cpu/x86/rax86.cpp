// The x86 reader operand and instruction: operand and instruction sizes, their
// agreement checks, the x87 short forms and the making of the instruction item.
#include "cpu/x86/rax86.h"

#include <string>

#include "codegen/procinfo.h"
#include "cpu/x86/itcpugas.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "symbols/symdef.h"

namespace qxc {

// Turns parsed assembler operands into one instruction item, settling sizes on the way. A
// `Tx86Instruction` holds its operands numbered from 1 in AT&T order, source first, and the
// methods work on shared state: each operand's `size` and `opsize`, and the instruction's own
// `opsize`, where S_NO means still open. The sizing steps fill in the open ones from the opcode,
// the neighbouring operands and the instruction's suffix; the checks then compare what was
// settled. `emit_to_list` comes last, since it reads the final sizes, writes out the x87 short
// forms and appends the item, or returns null and appends nothing.
const TOperand_class Tx86Operand_record{Tx86Operand::static_class(),
                                        []() -> TOperand* { return create<Tx86Operand>(); }};

namespace {

// The second stack register, which `emit_to_list` supplies as destination when x87 arithmetic is
// written without operands.
constexpr TRegister RAX86_NR_ST1 = x86_register(x86_fpu_type, 0, 1);

// Compares the super-register and not the whole register, so the width of the name written plays
// no part in the answer.
bool rax86_is_int_register(TRegister r, int super) {
  return register_type_of(r) == R_INTREGISTER && superregister_of(r) == super;
}

// "st" and "st(0)" both name the top of the x87 stack.
bool rax86_is_fpu_stack_top(TRegister r) { return r == NR_ST || r == NR_ST0; }

bool rax86_is_fpu_register(const Tx86Operand& operand) {
  return operand.opr.kind == OPR_REGISTER && register_type_of(operand.opr.register_) == R_FPUREGISTER;
}

std::string rax86_upper_intel_name(TAsmOp opcode) { return upcase_ansistring(x86_intel_opcode_names[opcode]); }

// The bit count of the register sizes an SSE memory operand is compared
// with; 0 for a register of another kind (an x87 register written where
// the instruction takes none), which the operand check then refuses.
int rax86_register_size_bits(topsize size) {
  switch (size) {
    case S_B: return 8;
    case S_W: return 16;
    case S_L: return 32;
    case S_Q: return 64;
    case S_XMM: return 128;
    case S_YMM: return 256;
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Operands.

void Tx86Operand::apply_byte_size(std::int64_t count, bool force) {
  // The base class goes first because the two vector sizes must override whatever it chose: a
  // count of 16 ends as OS_M128 and 32 as OS_M256.
  TOperand::apply_byte_size(count, force);
  if (count == 16)
    size = OS_M128;
  else if (count == 32)
    size = OS_M256;
  // Looked up again for any count, so that `opsize` follows `size` also when the base class alone
  // chose it.
  opsize = tcgsize_to_topsize[size];
}

// Narrows a general size to the one the opcode's suffix class uses. The same 32-bit operand
// becomes S_FS for an x87 real instruction and S_IL for an x87 integer one. Sizes without a case
// keep the `opsize` they had, so S_NO can survive this call.
void Tx86Operand::adjust_size_for_opcode(TAsmOp opcode) {
  switch (att_opcode_suffix_classes[opcode]) {
    case AttSufFPU:
      if (size == OS_32)
        opsize = S_FS;
      else if (size == OS_64)
        opsize = S_FL;
      break;
    case AttSufFPUint:
      if (size == OS_16)
        opsize = S_IS;
      else if (size == OS_32)
        opsize = S_IL;
      else if (size == OS_64)
        opsize = S_IQ;
      break;
    case AttSufMM:
      // Only `size` changes here, not `opsize`. It matters in `emit_to_list`, where OS_M64 gives
      // 64 bits outright while plain OS_64 depends on the instruction's class.
      if (opr.kind == OPR_REFERENCE) {
        if (size == OS_32)
          size = OS_M32;
        else if (size == OS_64)
          size = OS_M64;
      }
      break;
    default:
      if (size == OS_64) opsize = S_Q;
      break;
  }
}

// Returns false only for a fault that must stop the instruction; the frame remarks are messages
// that still return true. It may also change the operand, marking a reference to the global offset
// table as PIC.
bool Tx86Operand::validate_frame_use() {
  if (opr.kind != OPR_REFERENCE) return true;
  treference& ref = opr.reference;
  // An operand that came from a named variable gets its frame offset from the compiler, so only
  // offsets written by hand are remarked on. An offset of exactly 0 draws no message.
  if (!has_variable) {
    if (rax86_is_int_register(ref.base, 6) && ref.offset > 0) {
      const tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
      if (routine != nullptr && routine->calling_convention == pocall_register)
        emit_message(asmr_w_use_offset_ebp_parameters);
      else
        emit_message(asmr_w_use_offset_ebp_not);
    } else if (rax86_is_int_register(ref.base, 6) && ref.offset < 0) {
      emit_message(asmr_w_use_offset_ebp_not_recommended);
    } else if (rax86_is_int_register(ref.base, 7) && ref.offset < 0) {
      emit_message(asmr_w_use_offset_esp_access);
    }
  }
  // Under position-independent code a bare symbol would be an absolute address. A reference
  // relative to another symbol, or one already marked with either PIC address kind, passes;
  // otherwise only the offset table's own symbol is accepted.
  if (current_settings.module_switches.contains(cs_create_pic) && ref.symbol != nullptr &&
      ref.relative_symbol == nullptr && ref.address_kind != addr_pic && ref.address_kind != addr_pic_no_got) {
    if (ref.symbol->name_text().view() == "_GLOBAL_OFFSET_TABLE_") {
      ref.address_kind = addr_pic;
    } else {
      emit_message(asmr_e_generating_pic_but_reference);
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Instructions.

Tx86Instruction::Tx86Instruction(const TOperand_class& operand_class)
    : TInstruction(operand_class), errors_at_start_(current_error_count()) {}

// AT&T syntax exchanges the plain and reversed forms of x87 subtraction and division when the
// destination is a register other than the top of the stack. Each exchange is its own inverse, so
// a second call on the same instruction would undo the first. `fsub` without operands becomes
// A_FSUBR here, and `emit_to_list` then makes it A_FSUBRP with st and st(1).
void Tx86Instruction::check_non_commutative_opcodes() {
  const bool stack_top_first = operand_count == 2 && operand(1).is_register() && operand(2).is_register() &&
                               rax86_is_fpu_stack_top(operand(1).opr.register_);
  if (stack_top_first || operand_count == 0) {
    switch (opcode) {
      case A_FSUBR: opcode = A_FSUB; break;
      case A_FSUB: opcode = A_FSUBR; break;
      case A_FDIVR: opcode = A_FDIV; break;
      case A_FDIV: opcode = A_FDIVR; break;
      case A_FSUBRP: opcode = A_FSUBP; break;
      case A_FSUBP: opcode = A_FSUBRP; break;
      case A_FDIVRP: opcode = A_FDIVP; break;
      case A_FDIVP: opcode = A_FDIVRP; break;
      default: break;
    }
    return;
  }
  // With one operand only the popping forms are exchanged: `emit_to_list` completes them as st,
  // st(n), the same shape as the two-register case above. The non-popping forms get st as
  // destination, where both syntaxes agree.
  if (operand_count == 1 && rax86_is_fpu_register(operand(1)) && !rax86_is_fpu_stack_top(operand(1).opr.register_)) {
    switch (opcode) {
      case A_FSUBRP: opcode = A_FSUBP; break;
      case A_FSUBP: opcode = A_FSUBRP; break;
      case A_FDIVRP: opcode = A_FDIVP; break;
      case A_FDIVP: opcode = A_FDIVRP; break;
      default: break;
    }
  }
}

// Works in three passes whose order matters: sizes that are known are checked against the opcode,
// then open ones take the size the opcode implies, and last the remaining ones borrow from a
// neighbour or the suffix. Checking first keeps an implied size from being compared with itself.
void Tx86Instruction::add_reference_sizes() {
  const tinsattributes attributes = get_x86_opcode_attribute_bytes(opcode);
  const char* name = x86_intel_opcode_names[opcode];

  // What is sized and what is not.
  bool has_memory = false;
  bool memory_unsized = false;
  bool unsized_memory_size_known = false;
  bool constant_unsized = false;
  for (int i = 1; i <= operand_count; ++i) {
    const Tx86Operand& o = operand(i);
    if (o.is_memory()) {
      has_memory = true;
      if (o.opsize == S_NO) {
        memory_unsized = true;
        unsized_memory_size_known = o.opr.kind == OPR_REFERENCE || o.opr.variable_size > 0;
      }
    } else if (o.opr.kind == OPR_CONSTANT) {
      constant_unsized = o.opsize == S_NO;
    }
  }

  // Memory operands of SSE and AVX instructions against the size the
  // opcode reads.
  if (has_memory && attributes.has_sse_avx_forms && (!memory_unsized || unsized_memory_size_known)) {
    for (int i = 1; i <= operand_count; ++i) {
      const Tx86Operand& o = operand(i);
      if (!o.is_memory()) continue;
      // Stays 0 for opcodes whose memory form has no single size, and the comparison below is then
      // skipped.
      int expected = 0;
      switch (attributes.memory_size) {
        case msiMem8: expected = 8; break;
        case msiMem16: expected = 16; break;
        case msiMem32: expected = 32; break;
        case msiMem64: expected = 64; break;
        case msiMem128: expected = 128; break;
        case msiMem256: expected = 256; break;
        case msiMemRegSize:
          // The first register with a settled size decides; the memory operand is expected to be
          // as wide as that register.
          for (int j = 1; j <= operand_count; ++j) {
            const Tx86Operand& r = operand(j);
            if (r.is_register() && r.opsize != S_NO && r.size != OS_NO) {
              expected = rax86_register_size_bits(r.opsize);
              break;
            }
          }
          break;
        default: break;
      }
      std::int64_t memory_bits = o.opr.variable_size * 8;
      // A PIC reference reads a 32-bit address entry and not the variable, so the variable's own
      // size is set aside.
      if (o.opr.kind == OPR_REFERENCE && o.opr.reference.address_kind == addr_pic) memory_bits = 32;
      // Without a variable the size written for the operand is what the opcode is compared with.
      if (memory_bits == 0) memory_bits = topsize_bits[o.opsize];
      if (expected <= 0 || memory_bits <= 0) continue;
      const std::int64_t offset = o.opr.constant_offset;
      if (offset < 0) {
        // A negative offset reaches before the variable, so its size says nothing and only the
        // offset is reported.
        emit_message2_at(file_position, asmr_w_check_offset_memory_operand, name, std::to_string(offset));
      } else if (offset * 8 + expected > memory_bits) {
        if (offset == 0)
          emit_message3_at(file_position, asmr_w_check_size_memory_operand, name, std::to_string(memory_bits),
                           std::to_string(expected));
        else
          emit_message4_at(file_position, asmr_w_check_size_memory_operand_memory, name,
                           std::to_string(memory_bits), std::to_string(expected), std::to_string(offset));
      }
    }
  }

  // Unsized operands take the size the opcode implies.
  if ((constant_unsized || memory_unsized) && attributes.has_sse_avx_forms) {
    for (int i = 1; i <= operand_count; ++i) {
      Tx86Operand& o = operand(i);
      // A size that was written or found earlier wins over the one the opcode implies.
      if (o.opsize != S_NO) continue;
      auto set = [&o](topsize s, TCgSize c) {
        o.opsize = s;
        o.size = c;
      };
      if (o.opr.kind == OPR_CONSTANT) {
        switch (attributes.immediate_size) {
          case csiMem8: set(S_B, OS_8); break;
          case csiMem16: set(S_W, OS_16); break;
          case csiMem32: set(S_L, OS_32); break;
          default: break;
        }
        continue;
      }
      // Operands of other kinds, locals among them, stay open here and are left to the last pass.
      if (o.opr.kind != OPR_REFERENCE) continue;
      // For opcodes with memory forms of several sizes: the smallest is assumed, and the message
      // tells the user which one was taken.
      auto smallest = [&](topsize s, TCgSize c, const char* text) {
        set(s, c);
        emit_message2_at(file_position, asmr_w_check_size_memory_operand_empty, name,
                         std::string("\"") + text + "\"");
      };
      // The xmm and ymm sizes of the forms whose memory size follows the
      // vector register.
      auto by_vector_register = [&](topsize xs, TCgSize xc, topsize ys, TCgSize yc) {
        // The first xmm or ymm register in operand order decides. For the 64/128 form an xmm
        // register gives the memory 64 bits and a ymm register 128.
        for (int j = 1; j <= operand_count; ++j) {
          const Tx86Operand& r = operand(j);
          if (!r.is_register()) continue;
          const TSubRegister sub = subregister_of(r.opr.register_);
          if (sub == R_SUBMMX) {
            set(xs, xc);
            return;
          }
          if (sub == R_SUBMMY) {
            set(ys, yc);
            return;
          }
          emit_message_at(file_position, asmr_e_no_size_specified_unable);
        }
      };
      switch (attributes.memory_size) {
        // No size can be preferred here, so the error is given and the operand stays S_NO for the
        // last pass.
        case msiMultiple: emit_message_at(file_position, asmr_e_no_size_specified_unable); break;
        case msiMultiple8: smallest(S_B, OS_8, "8 bit memory operand"); break;
        case msiMultiple16: smallest(S_W, OS_16, "16 bit memory operand"); break;
        case msiMultiple32: smallest(S_L, OS_32, "32 bit memory operand"); break;
        case msiMultiple64: smallest(S_Q, OS_M64, "64 bit memory operand"); break;
        case msiMultiple128: smallest(S_XMM, OS_M128, "128 bit memory operand"); break;
        case msiMultiple256:
          smallest(S_YMM, OS_M256, "256 bit memory operand");
          // The instruction itself is sized too, so `set_instruction_opsize` later returns at once
          // and the item carries S_YMM.
          opsize = S_YMM;
          break;
        case msiMemRegSize:
          for (int j = 1; j <= operand_count; ++j) {
            const Tx86Operand& r = operand(j);
            if (!r.is_register()) continue;
            if (r.opsize != S_NO && r.size != OS_NO) {
              set(r.opsize, r.size);
              break;
            }
            emit_message_at(file_position, asmr_e_no_size_specified_unable);
          }
          break;
        case msiMemRegx16y32: by_vector_register(S_L, OS_M16, S_Q, OS_M32); break;
        case msiMemRegx32y64: by_vector_register(S_L, OS_M32, S_Q, OS_M64); break;
        case msiMemRegx64y128: by_vector_register(S_Q, OS_M64, S_XMM, OS_M128); break;
        case msiMemRegx64y256: by_vector_register(S_Q, OS_M64, S_YMM, OS_M256); break;
        case msiMem8: set(S_B, OS_8); break;
        case msiMem16: set(S_W, OS_16); break;
        case msiMem32: set(S_L, OS_32); break;
        case msiMem64: set(S_Q, OS_M64); break;
        case msiMem128: set(S_XMM, OS_M128); break;
        case msiMem256:
          set(S_YMM, OS_M256);
          opsize = S_YMM;
          break;
        default: break;
      }
    }
  }

  // Every operand: the opcode's own sizes, then what the neighbours give.
  for (int i = 1; i <= operand_count; ++i) {
    Tx86Operand& o = operand(i);
    o.adjust_size_for_opcode(opcode);
    if (o.opsize != S_NO) continue;
    if (o.opr.kind == OPR_SYMBOL) {
      if (opcode == A_LEA) {
        // Symbol and offset are read out before the kind changes, so the reference does not depend
        // on what `change_kind` leaves of the old operand. `lea` needs a memory operand, whereas
        // elsewhere a symbol stays an address value of 32 bits.
        TAsmSymbol* symbol = o.opr.symbol;
        const std::int64_t offset = o.opr.symbol_offset;
        o.change_kind(OPR_REFERENCE);
        o.opr.reference.symbol = symbol;
        o.opr.reference.offset = static_cast<aint>(offset);
      }
      o.opsize = S_L;
      continue;
    }
    if (!o.is_memory()) continue;
    // The last operand looks back and the others look ahead. In `mov %eax, mem` the memory is
    // operand 2, looks at operand 1 and takes S_L. A lone operand gets neighbour 0, which means
    // none, and falls through to the instruction's suffix.
    const int neighbour = i == operand_count ? i - 1 : i + 1;
    if (neighbour > 0) {
      Tx86Operand& other = operand(neighbour);
      if (other.is_register()) {
        // The register beside the memory is no measure of it in these two, so the operand stays
        // open and `emit_to_list` gives the item no size from it.
        if (opcode == A_MOVD || opcode == A_CVTSI2SS) continue;
        // A vector register's width does not tell how much memory is read. Its own `opsize` is
        // cleared as well, so that a later step that sizes the instruction from this operand does
        // not pick up S_XMM or S_YMM.
        if (other.opsize == S_XMM || other.opsize == S_YMM)
          other.opsize = S_NO;
        else
          o.opsize = other.opsize;
      } else if (opsize != S_NO) {
        o.opsize = opsize;
      } else {
        // Delphi mode only warns where other modes give an error. Both go on with 32 bits, so the
        // later steps find a size.
        if (current_settings.mode_switches.contains(m_delphi))
          emit_message_at(file_position, asmr_w_no_size_specified_unable);
        else
          emit_message_at(file_position, asmr_e_no_size_specified_unable);
        o.opsize = S_L;
      }
    } else if (opsize != S_NO) {
      o.opsize = opsize;
    }
  }
}

// A suffix already written is kept. Otherwise the size generally comes from the last operand, the
// destination in AT&T order, which is why the operands must be sized before this runs.
void Tx86Instruction::set_instruction_opsize() {
  if (opsize != S_NO) return;
  switch (operand_count) {
    case 1: {
      const Tx86Operand& o = operand(1);
      // Segment registers are 16 bits wide, but pushing or popping one moves a 32-bit stack slot.
      if ((opcode == A_PUSH || opcode == A_POP) && o.is_register() && is_x86_segment_register(o.opr.register_))
        opsize = S_L;
      else
        opsize = o.opsize;
      break;
    }
    case 2:
      switch (opcode) {
        // Left at S_NO on purpose: these mnemonics fix their own width and take no size suffix.
        case A_MOVD: case A_MOVSS: case A_VMOVSS: break;
        case A_MOVQ: opsize = S_IQ; break;
        case A_MOVSX:
        case A_MOVZX: {
          // The two widths together form the suffix: a byte source with a 32-bit destination gives
          // S_BL. A pair not listed leaves the instruction unsized.
          Tx86Operand& source = operand(1);
          const topsize destination = operand(2).opsize;
          if (source.opsize == S_NO) {
            if (current_settings.mode_switches.contains(m_delphi))
              emit_message_at(file_position, asmr_w_no_size_specified_unable_determine);
            else
              emit_message_at(file_position, asmr_e_no_size_specified_unable);
            source.opsize = S_B;
          }
          if (source.opsize == S_B && destination == S_W)
            opsize = S_BW;
          else if (source.opsize == S_B && destination == S_L)
            opsize = S_BL;
          else if (source.opsize == S_W && destination == S_L)
            opsize = S_WL;
          break;
        }
        // The first operand carries the width here: the data for `out`, whose other operand is the
        // port, and the integer source for the conversions.
        case A_OUT: case A_CVTSI2SS: case A_CVTSI2SD: opsize = operand(1).opsize; break;
        default: opsize = operand(2).opsize; break;
      }
      break;
    case 3:
      opsize = opcode == A_VCVTSI2SD || opcode == A_VCVTSI2SS ? operand(1).opsize : operand(3).opsize;
      break;
    case 4: opsize = operand(4).opsize; break;
    default: break;
  }
}

// Covers only the common integer instructions, whose operands must agree with the suffix; for
// other opcodes a difference in width can be legitimate.
void Tx86Instruction::check_operand_sizes() {
  switch (opcode) {
    case A_ADC: case A_ADD: case A_AND: case A_CMP: case A_DEC: case A_INC: case A_MOV: case A_NEG: case A_NOT:
    case A_OR: case A_POP: case A_PUSH: case A_SBB: case A_SUB: case A_TEST: case A_XOR:
      break;
    default: return;
  }
  // `set_instruction_opsize` gives these S_L although the register is narrower, so comparing them
  // would always find a mismatch.
  if ((opcode == A_PUSH || opcode == A_POP) && operand_count == 1 && operand(1).is_register() &&
      is_x86_segment_register(operand(1).opr.register_))
    return;
  bool mismatch = false;
  auto pair_is = [this](topsize a, topsize b) {
    return operand_count == 2 && operand(1).opsize == a && operand(2).opsize == b;
  };
  switch (opsize) {
    case S_BW: mismatch = !pair_is(S_B, S_W); break;
    case S_BL: mismatch = !pair_is(S_B, S_L); break;
    case S_WL: mismatch = !pair_is(S_W, S_L); break;
    default:
      // Constants have no width of their own and are skipped, as are operands that are not byte,
      // word or long. With suffix S_L, `%ax` has S_W and counts as a mismatch.
      for (int i = 1; i <= operand_count; ++i) {
        const Tx86Operand& o = operand(i);
        if (o.opr.kind == OPR_CONSTANT) continue;
        if ((o.opsize == S_B || o.opsize == S_W || o.opsize == S_L) && o.opsize != opsize) mismatch = true;
      }
      break;
  }
  if (!mismatch) return;
  // Only a warning while compiling the system unit or with range checks off; otherwise an error.
  if (current_settings.module_switches.contains(cs_compilesystem) ||
      !current_settings.local_switches.contains(cs_check_range))
    emit_message_at(file_position, asmr_w_size_suffix_destination_source);
  else
    emit_message_at(file_position, asmr_e_size_suffix_destination_source);
}

tai_cpu_abstract* Tx86Instruction::emit_to_list(TAsmList* list) {
  for (int i = 1; i <= operand_count; ++i)
    if (!operand(i).validate_frame_use()) return nullptr;
  // An empty operand (a trailing comma, or a name that gave nothing) makes
  // no instruction; it is reported unless the statement's fault was.
  for (int i = 1; i <= operand_count; ++i)
    if (operand(i).opr.kind == OPR_NONE) {
      // Equal counts mean that nothing has been reported since this instruction was constructed,
      // so the empty operand needs its own message. A higher count means the user has already been
      // told of a fault.
      if (current_error_count() == errors_at_start_)
        emit_message_at(file_position, asmr_e_assembler_syntax_error_operand);
      return nullptr;
    }

  // A local copy, so the instruction's own `opsize` is not altered by what is derived below.
  topsize item_size = opsize;
  if (item_size == S_NO && operand_count > 0) {
    if (operand_count == 2 && operand(1).is_register())
      item_size = operand(1).opsize;
    else
      item_size = operand(operand_count).opsize;
    // Two known sizes that differ, as in a conversion, leave no single size to put on the item.
    if (operand_count == 2 && operand(1).opsize != S_NO && operand(2).opsize != S_NO &&
        operand(1).opsize != operand(2).opsize)
      item_size = S_NO;
    if ((opcode == A_MOVD || opcode == A_CVTSI2SS) && operand_count == 2 &&
        (operand(1).opsize == S_NO || operand(2).opsize == S_NO))
      item_size = S_NO;
  }

  // x87 arithmetic written without its stack operands.
  if (operand_count == 0) {
    // Without operands the x87 arithmetic works on st and st(1) and pops, so `fadd` means `faddp`.
    // This must precede the step that writes out the registers, which also expects the popping
    // forms.
    TAsmOp popping = A_NONE;
    switch (opcode) {
      case A_FADD: popping = A_FADDP; break;
      case A_FMUL: popping = A_FMULP; break;
      case A_FSUB: popping = A_FSUBP; break;
      case A_FSUBR: popping = A_FSUBRP; break;
      case A_FDIV: popping = A_FDIVP; break;
      case A_FDIVR: popping = A_FDIVRP; break;
      default: break;
    }
    if (popping != A_NONE) {
      // Reported before the opcode is replaced, so the message names the instruction the user
      // wrote.
      emit_message1_at(file_position, asmr_w_without_operand_translated_p, rax86_upper_intel_name(opcode));
      opcode = popping;
    }
  }

  if (item_size == S_NO) {
    switch (opcode) {
      case A_INT: case A_XABORT:
        // The operand is an 8-bit immediate; for `ret` below it is the 16-bit count of bytes to
        // release, and a bare `ret` stays unsized.
        if (operand_count == 1) item_size = S_B;
        break;
      case A_RET:
        if (operand_count == 1) item_size = S_W;
        break;
      case A_RETF: case A_RETN: case A_RETW: case A_RETFW: case A_RETNW: case A_RETD: case A_RETFD: case A_RETND:
        item_size = S_W;
        break;
      case A_PUSH:
        if (operand_count == 1) {
          item_size = S_L;
          emit_message_at(file_position, asmr_w_no_size_specified_unable);
        }
        break;
      // One operand is a target in the same segment; the other form names segment and offset and
      // is far.
      case A_CALL: case A_JMP: case A_Jcc: item_size = operand_count == 1 ? S_NEAR : S_FAR; break;
      default: break;
    }
  }

  if (operand_count == 0) {
    switch (opcode) {
      case A_FADD: case A_FADDP: case A_FSUB: case A_FSUBP: case A_FSUBR: case A_FSUBRP: case A_FDIV: case A_FDIVP:
      case A_FDIVR: case A_FDIVRP:
        emit_message1_at(file_position, asmr_w_without_operand_translated_st, x86_intel_opcode_names[opcode]);
        operand(1).change_kind(OPR_REGISTER);
        operand(1).opr.register_ = NR_ST0;
        operand(2).change_kind(OPR_REGISTER);
        operand(2).opr.register_ = RAX86_NR_ST1;
        // The count must be raised along with filling the operands, because the loop that builds
        // the item stops at it.
        operand_count = 2;
        break;
      default: break;
    }
  } else if (operand_count == 1 && rax86_is_fpu_register(operand(1)) && !rax86_is_fpu_stack_top(operand(1).opr.register_)) {
    switch (opcode) {
      case A_FADDP: case A_FMULP: case A_FSUBP: case A_FSUBRP: case A_FDIVP: case A_FDIVRP: {
        emit_message1_at(file_position, asmr_w_st_n_translated_st, x86_intel_opcode_names[opcode]);
        // Saved first, since operand 1 is about to be overwritten: `faddp %st(3)` becomes `faddp
        // %st, %st(3)`.
        const TRegister r = operand(1).opr.register_;
        operand(2).change_kind(OPR_REGISTER);
        operand(2).opr.register_ = r;
        operand(1).change_kind(OPR_REGISTER);
        operand(1).opr.register_ = NR_ST0;
        operand_count = 2;
        break;
      }
      case A_FADD: case A_FMUL: case A_FSUB: case A_FSUBR: case A_FDIV: case A_FDIVR:
        emit_message1_at(file_position, asmr_w_st_n_translated_st_n, x86_intel_opcode_names[opcode]);
        // Here the written register stays the source and st is added as the destination: `fadd
        // %st(2)` becomes `fadd %st(2), %st`.
        operand(2).change_kind(OPR_REGISTER);
        operand(2).opr.register_ = NR_ST0;
        operand_count = 2;
        break;
      default: break;
    }
  }

  if (opcode == A_POP && operand_count == 1 && operand(1).is_register() && operand(1).opr.register_ == NR_CS)
    emit_message_at(file_position, asmr_e_instruction_pop_cs_not);
  if (opcode == A_ENTER &&
      (target_system.system == system_i386_linux || target_system.system == system_i386_freebsd ||
       target_system.system == system_i386_android))
    emit_message_at(file_position, asmr_w_enter_instruction_not_supported);

  taicpu* item = taicpu::create_without_operands(opcode, item_size);
  item->position = file_position;
  // Tells the item that its operands are filled in AT&T order, matching how this class numbers
  // them.
  item->arrange_operands_for_syntax(op_att);
  // These instructions address memory through fixed registers, so their references are kept as
  // written and not simplified.
  const bool keep_references = opcode == A_XLAT || is_x86_any_string_instruction(opcode);
  const TAttSuffix suffix_class = att_opcode_suffix_classes[opcode];
  const tinsattributes attributes = get_x86_opcode_attribute_bytes(opcode);
  for (int i = 1; i <= operand_count; ++i) {
    const Tx86Operand& o = operand(i);
    // The reader counts operands from 1, the item from 0.
    const int n = i - 1;
    switch (o.opr.kind) {
      case OPR_CONSTANT: item->set_constant_operand(n, o.opr.value); break;
      case OPR_SYMBOL:
        item->set_symbol_operand(n, o.opr.symbol, static_cast<std::int32_t>(o.opr.symbol_offset));
        break;
      case OPR_LOCAL:
        item->set_local_variable_operand(n, o.opr.local_symbol, static_cast<std::int32_t>(o.opr.local_symbol_offset),
                                         o.opr.local_index_register, o.opr.local_scale, o.opr.local_get_offset,
                                         o.opr.local_force_reference);
        break;
      case OPR_REGISTER: item->set_register_operand(n, o.opr.register_); break;
      case OPR_REFERENCE: {
        // Simplified on a copy, so the reader's operand keeps the form it was written in.
        treference ref = o.opr.reference;
        if (!keep_references) optimize_x86_reference(ref, true);
        item->set_reference_operand(n, ref);
        std::uint32_t bits = 0;
        switch (o.size) {
          case OS_8: case OS_S8: bits = OT_BITS8; break;
          case OS_16: case OS_S16: case OS_M16: bits = OT_BITS16; break;
          case OS_32: case OS_S32: case OS_F32: case OS_M32: bits = OT_BITS32; break;
          // Eight bytes are 32 bits to the integer instructions, which
          // have no 64-bit forms here; the x87 and vector ones read them
          // whole.
          case OS_64: case OS_S64:
            bits = suffix_class == AttSufFPU || suffix_class == AttSufFPUint || attributes.has_sse_avx_forms
                       ? OT_BITS64
                       : OT_BITS32;
            break;
          case OS_F64: case OS_C64: case OS_M64: bits = OT_BITS64; break;
          case OS_F80: bits = OT_BITS80; break;
          case OS_128: case OS_M128: case OS_MS128: bits = OT_BITS128; break;
          case OS_M256: case OS_MS256: bits = OT_BITS256; break;
          default: break;
        }
        // Done after the operand is set, and only the size bits are replaced; other flags stay.
        // With a size that has no case above, the flags are left as they are.
        if (bits != 0) {
          auto& flags = item->operands[n]->operand_flags;
          flags = static_cast<std::int32_t>((static_cast<std::uint32_t>(flags) & ~OT_SIZE_MASK) | bits);
        }
        break;
      }
      default: break;
    }
  }
  if (condition != C_None) item->condition = condition;
  // The short-only jumps (jecxz, the loops) are jumps too: the encoder
  // chooses the form of a jump target by its distance only for jumps.
  switch (opcode) {
    case A_JMP: case A_Jcc: case A_JCXZ: case A_JECXZ: case A_LOOP: case A_LOOPE: case A_LOOPNE: case A_LOOPNZ:
    case A_LOOPZ:
      item->is_jump = true;
      break;
    default: break;
  }
  list->append_item(item);
  return item;
}

// ---------------------------------------------------------------------------

bool is_x86_prefix_opcode(TAsmOp opcode) {
  // Segment overrides are not counted here; a caller that wants both kinds must ask
  // `is_x86_override_opcode` too.
  switch (opcode) {
    case A_LOCK: case A_REP: case A_REPE: case A_REPNE: case A_REPNZ: case A_REPZ: case A_XACQUIRE:
    case A_XRELEASE:
      return true;
    default: return false;
  }
}

bool is_x86_override_opcode(TAsmOp opcode) {
  // These stand for segment override bytes written as instructions of their own, not for uses of a
  // segment register as an operand.
  switch (opcode) {
    case A_SEGCS: case A_SEGES: case A_SEGDS: case A_SEGFS: case A_SEGGS: case A_SEGSS: return true;
    default: return false;
  }
}

}  // namespace qxc
