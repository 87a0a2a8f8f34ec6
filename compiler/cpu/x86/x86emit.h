// Single x86 instructions appended to the current assembler list, one
// procedure per operand form; operands in AT&T order (sources first).
// A memory operand is brought into encodable form on a copy first, which
// may append instructions of its own before the new one.
//
// `emit_x86_none` ... `emit_x86_symbol`: one instruction in each operand form
// appended to the current list, memory operands simplified on a copy first; a
// move onto its own register appends nothing, a move between registers is
// offered for coalescing.
#pragma once

#include <cstdint>

#include "codegen/cgbase.h"
#include "cpu/x86/cpubase.h"

namespace qxc {

class TAsmSymbol;
struct treference;

void emit_x86_none(TAsmOp op, topsize size);
void emit_x86_register(TAsmOp op, topsize size, TRegister r);
void emit_x86_reference(TAsmOp op, topsize size, const treference& ref);
void emit_x86_constant_register(TAsmOp op, topsize size, std::int32_t c, TRegister r);
void emit_x86_constant_reference(TAsmOp op, topsize size, std::int32_t c, const treference& ref);
void emit_x86_reference_register(TAsmOp op, topsize size, const treference& ref, TRegister r);
void emit_x86_register_reference(TAsmOp op, topsize size, TRegister r, const treference& ref);
// A mov onto its own source appends nothing; a mov between two registers
// is offered to the allocator for coalescing.
void emit_x86_register_register(TAsmOp op, topsize size, TRegister source, TRegister destination);
void emit_x86_constant_register_register(TAsmOp op, topsize size, std::int32_t c, TRegister r1, TRegister r2);
void emit_x86_three_registers(TAsmOp op, topsize size, TRegister r1, TRegister r2, TRegister r3);
void emit_x86_reference_register_register(TAsmOp op, topsize size, const treference& ref, TRegister r1,
                                          TRegister r2);
void emit_x86_symbol(TAsmOp op, topsize size, TAsmSymbol* symbol);

}  // namespace qxc
