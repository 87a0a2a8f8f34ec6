// Operations on references and locations: clearing and setting them up,
// comparing, printing register locations; and the magic numbers that turn a
// division by a constant into a multiplication.
#pragma once

#include <cstdint>

#include "codegen/cgbase.h"

namespace qxc {

// Every set-up below clears the whole record first (padding included), so
// that records made the same way compare equal byte by byte.
void clear_reference(treference& ref, std::uint8_t alignment, tvolatilityset volatility);
void make_base_reference(treference& ref, TRegister base, std::int32_t offset, treftemppos temp_position,
                         std::uint8_t alignment, tvolatilityset volatility);
void make_symbol_reference(treference& ref, TAsmSymbol* symbol, std::int32_t offset, std::uint8_t alignment,
                           tvolatilityset volatility);
bool same_reference(const treference& a, const treference& b);
treference reference_with_alignment(const treference& ref, std::uint8_t alignment);

// Kinds that need more data (LOC_JUMP and the references) are an internal
// error here: they have their own set-ups.
void clear_location(tlocation& loc, TCGLoc kind, TCgSize size);
void clear_reference_location(tlocation& loc, TCGLoc kind, TCgSize size, std::uint8_t alignment,
                              tvolatilityset volatility);
void make_jump_location(tlocation& loc, TAsmLabel* true_label, TAsmLabel* false_label);
void duplicate_location(tlocation& dest, const tlocation& src);
void swap_locations(tlocation& a, tlocation& b);

// The register text of a register location for assembler comments; the high
// register comes first in "high:low" for two-register values.
shortstring location_to_text(const tlocation& loc);

// The multiplier and shift that divide an N-bit operand (N is 32 or 64) by d
// through a multiplication; d is never 0.  The unsigned form also says
// whether the caller must use the add-and-halve sequence.
void signed_division_magic(int n, aint d, aint& magic, std::uint8_t& shift);
void unsigned_division_magic(int n, aword d, aword& magic, bool& add, std::uint8_t& shift);

}  // namespace qxc
