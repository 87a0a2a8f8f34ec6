// The single-instruction emitters of the x86 node code.
#include "cpu/x86/x86emit.h"

#include "codegen/aasmdata.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"

namespace qxc {

namespace {

// Builds one instruction per call and appends it to whatever list is current at that moment. Forms
// with a memory operand first pass it through the code generator's simplification, which may
// append address loads to the same list; the instruction itself follows them and uses the
// simplified copy. Register, constant and symbol forms go straight to the list.
TAsmList* x86emit_list() { return current_asmdata->current_list; }

void x86emit_append(taicpu* instruction) { x86emit_list()->append_item(instruction); }

// The reference in encodable form; the loads this needs go first.
treference x86emit_simplified(const treference& ref) {
  // Simplification changes the reference in place, so it works on a copy and the caller can use
  // its own again. The cast below requires the current code generator to be a tcgx86.
  treference copy = ref;
  static_cast<tcgx86*>(current_cg)->simplify_reference(x86emit_list(), copy);
  return copy;
}

}  // namespace

void emit_x86_none(TAsmOp op, topsize size) { x86emit_append(taicpu::create_without_operands(op, size)); }

void emit_x86_register(TAsmOp op, topsize size, TRegister r) {
  x86emit_append(taicpu::create_with_register(op, size, r));
}

void emit_x86_reference(TAsmOp op, topsize size, const treference& ref) {
  // Simplified before the append, so that registers loaded for the address are set when the
  // instruction reads them.
  const treference simplified = x86emit_simplified(ref);
  x86emit_append(taicpu::create_with_reference(op, size, simplified));
}

void emit_x86_constant_register(TAsmOp op, topsize size, std::int32_t c, TRegister r) {
  x86emit_append(taicpu::create_with_constant_then_register(op, size, c, r));
}

void emit_x86_constant_reference(TAsmOp op, topsize size, std::int32_t c, const treference& ref) {
  const treference simplified = x86emit_simplified(ref);
  x86emit_append(taicpu::create_with_constant_then_reference(op, size, c, simplified));
}

void emit_x86_reference_register(TAsmOp op, topsize size, const treference& ref, TRegister r) {
  const treference simplified = x86emit_simplified(ref);
  x86emit_append(taicpu::create_with_reference_then_register(op, size, simplified, r));
}

void emit_x86_register_reference(TAsmOp op, topsize size, TRegister r, const treference& ref) {
  // The reference is the destination here, yet its address loads still have to precede the store.
  const treference simplified = x86emit_simplified(ref);
  x86emit_append(taicpu::create_with_register_then_reference(op, size, r, simplified));
}

void emit_x86_register_register(TAsmOp op, topsize size, TRegister source, TRegister destination) {
  // Only a plain move may be dropped: other operations on one register twice, such as xor to clear
  // it, have an effect.
  if (op == A_MOV && source == destination) return;
  taicpu* instruction = taicpu::create_with_two_registers(op, size, source, destination);
  x86emit_append(instruction);
  // Other operations are not offered, since merging the two registers is only right when the
  // instruction purely copies.
  if (op == A_MOV) current_cg->record_move_instruction(instruction);
}

void emit_x86_constant_register_register(TAsmOp op, topsize size, std::int32_t c, TRegister r1, TRegister r2) {
  // With imul, a constant of 10, r1 and r2 give r2 = r1 * 10.
  x86emit_append(taicpu::create_with_constant_then_two_registers(op, size, c, r1, r2));
}

void emit_x86_three_registers(TAsmOp op, topsize size, TRegister r1, TRegister r2, TRegister r3) {
  // The destination is r3, and the order of the sources matters: vsubsd computes r3 = r2 - r1.
  x86emit_append(taicpu::create_with_three_registers(op, size, r1, r2, r3));
}

void emit_x86_reference_register_register(TAsmOp op, topsize size, const treference& ref, TRegister r1,
                                          TRegister r2) {
  const treference simplified = x86emit_simplified(ref);
  // The memory operand takes the place of r1 in the three-register form, so vsubsd subtracts the
  // memory value from the first register given and writes the second.
  x86emit_append(taicpu::create_with_reference_then_two_registers(op, size, simplified, r1, r2));
}

void emit_x86_symbol(TAsmOp op, topsize size, TAsmSymbol* symbol) {
  // The symbol is itself the operand, as in a call or jump target, so there is no address to
  // simplify.
  x86emit_append(taicpu::create_with_symbol_operand(op, size, symbol));
}

}  // namespace qxc
