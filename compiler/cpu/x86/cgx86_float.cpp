// The x86 code generator's floating-point and vector code: values on the
// modelled x87 register stack, and SSE/AVX moves, conversions and
// operations in vector registers.
#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/rgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// OS_C64 counts as a float size here because the x87 code loads and stores it with FILD and FISTP,
// as a 64-bit integer held on the floating-point stack.
bool cgfloat_is_float_size(TCgSize size) {
  return size == OS_F32 || size == OS_F64 || size == OS_F80 || size == OS_C64 || size == OS_F128;
}

// An integer size of a float's byte count names the float itself.
TCgSize cgfloat_float_of_integer(TCgSize from, TCgSize to) {
  // Storing an OS_F32 value as OS_32 therefore moves its bits unchanged instead of asking for a
  // conversion. Pairs of different width, such as OS_F32 with OS_64, are returned as they came.
  if (from == OS_F32 && (to == OS_32 || to == OS_S32)) return OS_F32;
  if (from == OS_F64 && (to == OS_64 || to == OS_S64)) return OS_F64;
  return to;
}

// The vector routines read three cases from a shuffle: null means the whole register, a shuffle
// without entries means a scalar in the low element, and one with entries is refused with an
// internal error.
bool cgfloat_has_entries(pmmshuffle shuffle) { return shuffle != nullptr && shuffle->len > 0; }

// Tells plain copies from conversions. Copies are passed to record_move_instruction; a conversion
// changes the value, so it must not be recorded as a move.
bool cgfloat_is_move(TAsmOp op) {
  switch (op) {
    case A_MOVQ: case A_MOVSD: case A_MOVAPS: case A_MOVSS: case A_MOVAPD:
    case A_VMOVAPD: case A_VMOVAPS: case A_VMOVQ: case A_VMOVSD: case A_VMOVSS: return true;
    default: return false;
  }
}

// These AVX conversions take an additional source register that supplies the upper bits of the
// result, so they need one operand more than their SSE counterparts.
bool cgfloat_is_avx_conversion(TAsmOp op) { return op == A_VCVTSD2SS || op == A_VCVTSS2SD; }

// The scalar move that fills the whole register.
TAsmOp cgfloat_full_register_move(TAsmOp op) {
  // Between registers, MOVSS and MOVSD replace just the low element and keep the rest of the
  // destination, and their AVX forms want a third operand. The packed moves copy the whole
  // register with two operands. Conversions pass through unchanged.
  switch (op) {
    case A_MOVSD: return A_MOVAPD;
    case A_MOVSS: return A_MOVAPS;
    case A_VMOVSD: return A_VMOVAPD;
    case A_VMOVSS: return A_VMOVAPS;
    default: return op;
  }
}

// One row of the vector operation tables: single and double forms.
struct tcgfloatoprow {
  TAsmOp single_op;
  TAsmOp double_op;
};

// Packed and scalar SSE, packed and scalar AVX, by operation.
TAsmOp cgfloat_operation(topcg op, TCgSize size, bool scalar, bool avx) {
  if (size != OS_F32 && size != OS_F64) return A_NONE;
  // A_NONE stays in place for a combination without an instruction; mm_operation_opcode turns it
  // into an internal error.
  tcgfloatoprow row{A_NONE, A_NONE};
  switch (op) {
    case OP_ADD:
      row = avx ? (scalar ? tcgfloatoprow{A_VADDSS, A_VADDSD} : tcgfloatoprow{A_VADDPS, A_VADDPD})
                : (scalar ? tcgfloatoprow{A_ADDSS, A_ADDSD} : tcgfloatoprow{A_ADDPS, A_ADDPD});
      break;
    case OP_SUB:
      row = avx ? (scalar ? tcgfloatoprow{A_VSUBSS, A_VSUBSD} : tcgfloatoprow{A_VSUBPS, A_VSUBPD})
                : (scalar ? tcgfloatoprow{A_SUBSS, A_SUBSD} : tcgfloatoprow{A_SUBPS, A_SUBPD});
      break;
    case OP_MUL:
      row = avx ? (scalar ? tcgfloatoprow{A_VMULSS, A_VMULSD} : tcgfloatoprow{A_VMULPS, A_VMULPD})
                : (scalar ? tcgfloatoprow{A_MULSS, A_MULSD} : tcgfloatoprow{A_MULPS, A_MULPD});
      break;
    case OP_DIV:
      row = avx ? (scalar ? tcgfloatoprow{A_VDIVSS, A_VDIVSD} : tcgfloatoprow{A_VDIVPS, A_VDIVPD})
                : (scalar ? tcgfloatoprow{A_DIVSS, A_DIVSD} : tcgfloatoprow{A_DIVPS, A_DIVPD});
      break;
    case OP_XOR:
      // SSE and AVX have no scalar exclusive-or, so a scalar request leaves the row empty.
      if (!scalar) row = avx ? tcgfloatoprow{A_VXORPS, A_VXORPD} : tcgfloatoprow{A_XORPS, A_XORPD};
      break;
    default: break;
  }
  return size == OS_F32 ? row.single_op : row.double_op;
}

void cgfloat_append(TAsmList* list, tai_cpu_abstract* instruction) { list->append_item(instruction); }

}  // namespace

// Chooses the x87 load by operand size. OS_F128 passes cgfloat_is_float_size but has no x87 form,
// so it ends in the internal error like other unlisted sizes.
void x86_float_load_opcode(TCgSize size, TAsmOp& opcode, topsize& opsize) {
  switch (size) {
    case OS_F32: opcode = A_FLD; opsize = S_FS; break;
    case OS_F64: opcode = A_FLD; opsize = S_FL; break;
    case OS_F80: opcode = A_FLD; opsize = S_FX; break;
    case OS_C64: opcode = A_FILD; opsize = S_IQ; break;
    default: report_internal_error(200204043);
  }
}

// The stores chosen here all pop the stack, which is why the emitting code lowers the modelled
// depth once after each of them. A non-popping opcode here would put the model out of step with
// the processor.
void x86_float_store_opcode(TCgSize size, TAsmOp& opcode, topsize& opsize) {
  switch (size) {
    case OS_F32: opcode = A_FSTP; opsize = S_FS; break;
    case OS_F64: opcode = A_FSTP; opsize = S_FL; break;
    case OS_F80: opcode = A_FSTP; opsize = S_FX; break;
    case OS_C64: opcode = A_FISTP; opsize = S_IQ; break;
    default: report_internal_error(200204042);
  }
}

// ---------------------------------------------------------------------------
// The x87 stack

std::uint8_t& tcgx86::fpu_stack_depth() {
  // The allocator is created at first use. A reference to its depth is returned, so the two
  // routines below change the allocator's own count.
  if (fpu_allocator == nullptr) fpu_allocator = create<trgx86fpu>();
  return fpu_allocator->stack_depth;
}

// Follows at compile time what the emitted code does to the x87 stack at run time; call it once
// per emitted push. The model allows seven values at most, so a push at depth 7 is an internal
// error.
void tcgx86::increment_fpu_stack_depth() {
  std::uint8_t& depth = fpu_stack_depth();
  if (depth == 7) report_internal_error(2012062901);
  ++depth;
}

void tcgx86::decrement_fpu_stack_depth() {
  std::uint8_t& depth = fpu_stack_depth();
  // Checked before the decrement, because the unsigned byte would otherwise wrap from 0 to 255 and
  // hide the unbalanced pop.
  if (depth == 0) report_internal_error(200604201);
  --depth;
}

// Emits one push of a value in memory and raises the modelled depth by one. The caller owes a
// matching store or pop.
void tcgx86::emit_float_load(TAsmList* list, TCgSize size, const treference& ref) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  TAsmOp opcode;
  topsize opsize;
  x86_float_load_opcode(size, opcode, opsize);
  cgfloat_append(list, taicpu::create_with_reference(opcode, opsize, simplified));
  increment_fpu_stack_depth();
}

// Emits the store that pops the top of the stack, so the value is gone afterwards and the modelled
// depth falls by one.
void tcgx86::emit_float_store(TAsmList* list, TCgSize size, const treference& ref) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  TAsmOp opcode;
  topsize opsize;
  x86_float_store_opcode(size, opcode, opsize);
  cgfloat_append(list, taicpu::create_with_reference(opcode, opsize, simplified));
  // FWAIT makes a pending exception of the store appear here and not at a later FPU instruction.
  // An 80-bit store does not round, so it cannot raise the overflow or precision exceptions of a
  // narrower one.
  if (size != OS_F80 && current_settings.local_switches.contains(cs_fpu_fwait))
    cgfloat_append(list, taicpu::create_without_operands(A_FWAIT, S_NO));
  decrement_fpu_stack_depth();
}

// NR_ST stands for the top of the stack. A source elsewhere is pushed as a copy, and a destination
// elsewhere is filled by popping the top into it. With both elsewhere the depth ends where it
// began; from NR_ST to another register it falls by one.
void tcgx86::move_fpu_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                           TRegister destination) {
  if (source != NR_ST) {
    TAsmOp opcode;
    topsize opsize;
    x86_float_load_opcode(tosize, opcode, opsize);
    cgfloat_append(list, taicpu::create_with_register(opcode, opsize,
                                                      trgx86fpu::correct_register(source, fpu_stack_depth())));
    increment_fpu_stack_depth();
  }
  if (destination != NR_ST) {
    TAsmOp opcode;
    topsize opsize;
    x86_float_store_opcode(tosize, opcode, opsize);
    // The depth is read again here, since the push above may have raised it and register positions
    // count from the current top.
    cgfloat_append(list, taicpu::create_with_register(opcode, opsize,
                                                      trgx86fpu::correct_register(destination, fpu_stack_depth())));
    decrement_fpu_stack_depth();
  }
  // A value that stays on top keeps its extra precision unless it goes through memory. From OS_F64
  // to OS_F32 it is stored in a 4-byte temporary and reloaded. The comparison relies on the float
  // sizes being declared in ascending order.
  if (source == NR_ST && destination == NR_ST && tosize != OS_F80 && fromsize > tosize) {
    // Rounded to the smaller size through memory.
    const std::int32_t bytes = tcgsize_byte_size[tosize];
    treference temp;
    current_tg->allocate_temp(list, bytes, bytes, tt_normal, temp);
    store_fpu_register_to_reference(list, fromsize, tosize, NR_ST, temp);
    // The reload uses the smaller size for both arguments, so the nested move finds nothing to
    // narrow and the recursion ends there.
    load_reference_to_fpu_register(list, tosize, tosize, temp, NR_ST);
    current_tg->release_temp(list, temp);
  }
}

// Pushes the value in its memory size, then leaves placing and narrowing to the register move.
// Loading OS_F64 as OS_F32 into NR_ST thus reads 8 bytes and rounds through a 4-byte temporary.
void tcgx86::load_reference_to_fpu_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                            const treference& ref, TRegister r) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  emit_float_load(list, fromsize, simplified);
  move_fpu_register_to_register(list, fromsize, tosize, NR_ST, r);
}

// A value in another register is copied to the top and the copy is popped by the store, so the
// register keeps its value. With NR_ST the value itself leaves the stack.
void tcgx86::store_fpu_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                             const treference& ref) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  tosize = cgfloat_float_of_integer(fromsize, tosize);
  if (r != NR_ST) move_fpu_register_to_register(list, fromsize, tosize, r, NR_ST);
  // Example: an OS_F32 value stored as OS_F64 is first written to 4 bytes and read back, then
  // written to 8 bytes. The extra store and load cancel out in the modelled depth, so one value is
  // still there for the final store.
  if ((fromsize == OS_F32 || fromsize == OS_F64) && (tosize == OS_F64 || tosize == OS_F80) &&
      tcgsize_byte_size[tosize] > tcgsize_byte_size[fromsize]) {
    // The stack computes in extended precision: a single or double value
    // stored wider is first rounded to its own size, so that the wider
    // location holds the value of its type.
    const std::int32_t bytes = tcgsize_byte_size[fromsize];
    treference temp;
    current_tg->allocate_temp(list, bytes, bytes, tt_normal, temp);
    emit_float_store(list, fromsize, temp);
    emit_float_load(list, fromsize, temp);
    current_tg->release_temp(list, temp);
  }
  emit_float_store(list, tosize, simplified);
}

// ---------------------------------------------------------------------------
// Vector registers

TAsmOp tcgx86::scalar_mm_opcode(TCgSize fromsize, TCgSize tosize) {
  tosize = cgfloat_float_of_integer(fromsize, tosize);
  const bool avx = x86_avx_available();
  TAsmOp op = A_NONE;
  if (cgfloat_is_float_size(fromsize) && cgfloat_is_float_size(tosize)) {
    if (fromsize == OS_F32 && tosize == OS_F32) op = avx ? A_VMOVSS : A_MOVSS;
    else if (fromsize == OS_F32 && tosize == OS_F64) op = avx ? A_VCVTSS2SD : A_CVTSS2SD;
    else if (fromsize == OS_F64 && tosize == OS_F32) op = avx ? A_VCVTSD2SS : A_CVTSD2SS;
    else if (fromsize == OS_F64 && tosize == OS_F64) op = avx ? A_VMOVSD : A_MOVSD;
    else if (fromsize == OS_C64 && tosize == OS_C64) op = A_MOVQ;
    else if (fromsize == OS_F128 && tosize == OS_F128) op = avx ? A_VMOVAPS : A_MOVAPS;
  } else if (tcgsize_byte_size[fromsize] == tcgsize_byte_size[tosize]) {
    switch (fromsize) {
      case OS_M64: op = avx ? A_VMOVQ : A_MOVQ; break;
      case OS_M128: op = avx ? A_VMOVAPS : A_MOVAPS; break;
      case OS_M256:
      case OS_M512:
        if (!avx) report_internal_error(2018012930);
        op = A_VMOVAPS;
        break;
      default: report_internal_error(2018012920);
    }
  } else {
    report_internal_error(2010060104);
  }
  // Catches float pairs without an entry above, such as OS_F32 to OS_F80, before an empty opcode
  // can reach the instruction list.
  if (op == A_NONE) report_internal_error(200312205);
  return op;
}

void tcgx86::move_mm_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                          TRegister destination, pmmshuffle shuffle) {
  if (cgfloat_has_entries(shuffle)) report_internal_error(200312201);
  const bool avx = x86_avx_available();
  // Without a shuffle the whole register is copied. The opcode follows the element type, and the
  // sizes must agree because no conversion can take place. The 256-bit and 512-bit sizes exist
  // just with AVX, so they are an internal error without it.
  if (shuffle == nullptr) {
    if (fromsize != tosize) report_internal_error(200312202);
    TAsmOp op = A_NONE;
    switch (fromsize) {
      case OS_F32: case OS_MF128: op = avx ? A_VMOVAPS : A_MOVAPS; break;
      case OS_F64: case OS_MD128: op = avx ? A_VMOVAPD : A_MOVAPD; break;
      case OS_M64: op = avx ? A_VMOVQ : A_MOVQ; break;
      case OS_M128: case OS_MS128: op = avx ? A_VMOVDQA : A_MOVDQA; break;
      case OS_M256: case OS_M512: case OS_MS256: case OS_MS512:
        if (!avx) report_internal_error(2018012933);
        op = A_VMOVDQA;
        break;
      case OS_MF256: case OS_MF512:
        if (!avx) report_internal_error(2018012931);
        op = A_VMOVAPS;
        break;
      case OS_MD256: case OS_MD512:
        if (!avx) report_internal_error(2018012932);
        op = A_VMOVAPD;
        break;
      default: report_internal_error(2006091201);
    }
    taicpu* move = taicpu::create_with_two_registers(op, S_NO, source, destination);
    record_move_instruction(move);
    cgfloat_append(list, move);
    return;
  }
  // The scalar case may convert. Equal sizes become a full-register copy, OS_F32 giving MOVAPS in
  // place of MOVSS, while a conversion keeps its own opcode.
  const TAsmOp op = cgfloat_full_register_move(scalar_mm_opcode(fromsize, tosize));
  // The AVX conversion names the destination twice: once as the source of the upper bits and once
  // as the result. The old content of the destination is therefore read.
  taicpu* instruction = cgfloat_is_avx_conversion(op)
                            ? taicpu::create_with_three_registers(op, S_NO, source, destination, destination)
                            : taicpu::create_with_two_registers(op, S_NO, source, destination);
  if (cgfloat_is_move(op)) record_move_instruction(instruction);
  cgfloat_append(list, instruction);
}

namespace {

// The plain (no shuffle) load or store of a vector register by size; the
// aligned form where the reference's alignment equals the width.
TAsmOp cgfloat_plain_transfer(TCgSize size, TRegister r, std::uint8_t alignment, bool store) {
  const bool avx = x86_avx_available();
  // The first error number for wide sizes without AVX. The offsets below tell the sizes apart: an
  // OS_MF512 load reports 2018012937 and the store 2018012943.
  const std::int32_t base = store ? 2018012940 : 2018012934;
  switch (size) {
    case OS_F32: return avx ? A_VMOVSS : A_MOVSS;
    case OS_F64: return avx ? A_VMOVSD : A_MOVSD;
    case OS_32: case OS_S32: case OS_M32: return avx ? A_VMOVD : A_MOVD;
    case OS_64: case OS_S64: case OS_M64:
      // MMX registers cannot be encoded in AVX instructions, so they keep the old MOVQ even when
      // AVX is available.
      return avx && register_type_of(r) != R_MMXREGISTER ? A_VMOVQ : A_MOVQ;
    case OS_MF128:
      // The aligned moves fault on a misaligned address, while the unaligned ones accept any. The
      // test is for equality: a 16-byte operand with alignment 16 gets the aligned move, and one
      // with alignment 4 or 32 gets the unaligned move.
      return alignment == 16 ? (avx ? A_VMOVAPS : A_MOVAPS) : (avx ? A_VMOVUPS : A_MOVUPS);
    case OS_MD128:
      return alignment == 16 ? (avx ? A_VMOVAPD : A_MOVAPD) : (avx ? A_VMOVUPD : A_MOVUPD);
    case OS_M128: case OS_MS128:
      return alignment == 16 ? (avx ? A_VMOVDQA : A_MOVDQA) : (avx ? A_VMOVDQU : A_MOVDQU);
    case OS_MF256:
      if (!avx) report_internal_error(base);
      return alignment == 32 ? A_VMOVAPS : A_VMOVUPS;
    case OS_MD256:
      if (!avx) report_internal_error(base + 1);
      return alignment == 32 ? A_VMOVAPD : A_VMOVUPD;
    case OS_M256: case OS_MS256:
      if (!avx) report_internal_error(base + 2);
      return alignment == 32 ? A_VMOVDQA : A_VMOVDQU;
    case OS_MF512:
      if (!avx) report_internal_error(base + 3);
      return alignment == 64 ? A_VMOVAPS : A_VMOVUPS;
    case OS_MD512:
      if (!avx) report_internal_error(base + 4);
      return alignment == 64 ? A_VMOVAPD : A_VMOVUPD;
    case OS_M512: case OS_MS512:
      if (!avx) report_internal_error(base + 5);
      return alignment == 64 ? A_VMOVDQA : A_VMOVDQU;
    default: report_internal_error(store ? 2017121411 : 2017121410);
  }
}

}  // namespace

// With a null shuffle fromsize alone picks the transfer and tosize is not consulted. A shuffle
// without entries loads a scalar and converts it in the same instruction where the sizes differ.
void tcgx86::load_reference_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                           const treference& ref, TRegister r, pmmshuffle shuffle) {
  if (cgfloat_has_entries(shuffle)) report_internal_error(200312252);
  treference simplified = ref;
  simplify_reference(list, simplified);
  if (shuffle == nullptr) {
    // The alignment is taken from the simplified reference, the one the instruction really uses.
    const TAsmOp op = cgfloat_plain_transfer(fromsize, r, simplified.alignment, false);
    cgfloat_append(list, taicpu::create_with_reference_then_register(op, S_NO, simplified, r));
    return;
  }
  const TAsmOp op = scalar_mm_opcode(fromsize, tosize);
  // The AVX form takes the upper bits from r itself, so r appears both as a source and as the
  // destination.
  if (cgfloat_is_avx_conversion(op))
    cgfloat_append(list, taicpu::create_with_reference_then_two_registers(op, S_NO, simplified, r, r));
  else
    cgfloat_append(list, taicpu::create_with_reference_then_register(op, S_NO, simplified, r));
}

// Mirrors the load: a null shuffle stores the register as it is by fromsize, and a shuffle without
// entries stores a scalar, converted first if its width changes.
void tcgx86::store_mm_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                            const treference& ref, pmmshuffle shuffle) {
  if (cgfloat_has_entries(shuffle)) report_internal_error(200312252);
  treference simplified = ref;
  simplify_reference(list, simplified);
  if (shuffle == nullptr) {
    const TAsmOp op = cgfloat_plain_transfer(fromsize, r, simplified.alignment, true);
    cgfloat_append(list, taicpu::create_with_register_then_reference(op, S_NO, r, simplified));
    return;
  }
  // The conversions can read memory but not write it, so the result goes to a fresh register
  // first, which also leaves r unchanged. OS_F64 stored as OS_F32 becomes CVTSD2SS into that
  // register and a 4-byte MOVSS.
  if (tcgsize_byte_size[fromsize] != tcgsize_byte_size[tosize]) {
    const TRegister converted = new_mm_register(list, tosize);
    const TAsmOp op = scalar_mm_opcode(fromsize, tosize);
    if (cgfloat_is_avx_conversion(op))
      cgfloat_append(list, taicpu::create_with_three_registers(op, S_NO, r, converted, converted));
    else
      cgfloat_append(list, taicpu::create_with_two_registers(op, S_NO, r, converted));
    // Asking with tosize on both sides yields the plain move, as the conversion is already done.
    cgfloat_append(list, taicpu::create_with_register_then_reference(scalar_mm_opcode(tosize, tosize), S_NO,
                                                                     converted, simplified));
    return;
  }
  cgfloat_append(list, taicpu::create_with_register_then_reference(scalar_mm_opcode(fromsize, tosize), S_NO, r,
                                                                   simplified));
}

// Shared by the four operation routines below. Adding OS_F64 with a shuffle without entries and
// two operands gives ADDSD; with a null shuffle and three operands it gives VADDPD.
TAsmOp tcgx86::mm_operation_opcode(topcg op, TCgSize size, pmmshuffle shuffle, bool three_operands) {
  if (cgfloat_has_entries(shuffle)) report_internal_error(three_operands ? 2013061107 : 2010060101);
  const bool scalar = shuffle != nullptr;
  // The operand count alone selects the AVX table. Processor support is not tested here, so a
  // caller must use the three-operand routines just where AVX may be used.
  const TAsmOp opcode = cgfloat_operation(op, size, scalar, three_operands);
  if (opcode == A_NONE) report_internal_error(scalar ? 2010060102 : three_operands ? 2013061105 : 200312216);
  return opcode;
}

// The destination is also the left operand and is overwritten: a subtraction leaves destination
// minus source.
void tcgx86::mm_operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                            TRegister destination, pmmshuffle shuffle) {
  const TAsmOp opcode = mm_operation_opcode(op, size, shuffle, false);
  cgfloat_append(list, taicpu::create_with_two_registers(opcode, S_NO, source, destination));
}

// As above with the right operand in memory. In the packed SSE forms, used for a null shuffle, the
// memory operand must be aligned to 16 bytes or the instruction faults.
void tcgx86::mm_operation_reference_register(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                             TRegister r, pmmshuffle shuffle) {
  const TAsmOp opcode = mm_operation_opcode(op, size, shuffle, false);
  treference simplified = ref;
  simplify_reference(list, simplified);
  cgfloat_append(list, taicpu::create_with_reference_then_register(opcode, S_NO, simplified, r));
}

// Leaves both sources intact unless the destination repeats one of them. Operands are listed
// source first, so for subtraction and division source2 is the left operand: the result is source2
// minus source1.
void tcgx86::mm_operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size,
                                                        TRegister source1, TRegister source2,
                                                        TRegister destination, pmmshuffle shuffle) {
  const TAsmOp opcode = mm_operation_opcode(op, size, shuffle, true);
  cgfloat_append(list, taicpu::create_with_three_registers(opcode, S_NO, source1, source2, destination));
}

// The memory operand is the right one, so a subtraction gives source minus memory. Unlike the
// packed SSE forms, these AVX forms accept an unaligned memory operand.
void tcgx86::mm_operation_reference_register_to_register(TAsmList* list, topcg op, TCgSize size,
                                                         const treference& ref, TRegister source,
                                                         TRegister destination, pmmshuffle shuffle) {
  const TAsmOp opcode = mm_operation_opcode(op, size, shuffle, true);
  treference simplified = ref;
  simplify_reference(list, simplified);
  cgfloat_append(list, taicpu::create_with_reference_then_two_registers(opcode, S_NO, simplified, source,
                                                                        destination));
}

}  // namespace qxc
