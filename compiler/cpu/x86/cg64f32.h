// 64-bit integers on a 32-bit processor: every pair operation that two
// 32-bit operations of the low-level code generator can do (loads, stores
// and moves of pairs, bit-packed fields of 64-bit types, parameters half by
// half, transfers to vector registers, the dispatch over locations, the
// simplifier of operations with a constant and the 64-bit range check).
// The operations that carry between the halves belong to the processor's
// own pair generator.
//
// `tcg64f32`, the 64-bit pairs of two 32-bit operations: pair loads that keep
// an address held in the register loaded first, stores and moves in the
// target's byte order, the dispatch over locations (memory to memory only
// through a pair: 200203288), bit-packed fields of a 64-bit type (a whole
// 64-bit field: plain memory at bit 0, else two 32-bit fields of the
// type-aware generator, a constant always by two fields; one of 33 to 64
// bits at another start or at a start in a bit-index register: up to three
// 32-bit words shifted through the pair, the third only when the field
// reaches into it, tested at run time for an indexed field, extended by the
// subset reference's `signed_field`; one of at most 32 bits: the 32-bit
// field operations, the high half from the sign or 0), parameters half by
// half with the half at the higher
// address first, `split_64bit_parameter_location` (one stack part at +0 and
// +4, two, four or eight parts), `swap_64bit_halves`, transfers to vector
// registers through an 8-byte temporary, `simplify_constant_operation`
// (identity halves dropped, shifts by 32 and more as a move and a register
// swap) and the 64-bit range checks (by the high half against narrower types,
// by the top bit between the signed and unsigned 64-bit types).
#pragma once

#include <cstdint>

#include "codegen/cg64.h"

namespace qxc {

class TCGPara;

class tcg64f32 : public tcg64 {
  QXC_CLASS(tcg64f32, tcg64)

  void store_constant_to_reference(TAsmList* list, std::int64_t value, const treference& ref) override;
  void store_register_pair_to_reference(TAsmList* list, tregister64 pair, const treference& ref) override;
  // Safe when the register loaded first is the reference's base or index.
  void load_reference_to_register_pair(TAsmList* list, const treference& ref, tregister64 pair) override;
  void move_register_pair_to_register_pair(TAsmList* list, tregister64 source, tregister64 destination) override;
  void load_constant_to_register_pair(TAsmList* list, std::int64_t value, tregister64 pair) override;
  void load_location_to_register_pair(TAsmList* list, const tlocation& loc, tregister64 pair) override;
  void store_location_to_reference(TAsmList* list, const tlocation& loc, const treference& ref) override;
  void load_constant_to_location(TAsmList* list, std::int64_t value, const tlocation& loc) override;
  void store_register_pair_to_location(TAsmList* list, tregister64 pair, const tlocation& loc) override;
  // Whole unindexed 64-bit fields only; at bit 0 they are plain memory,
  // elsewhere two 32-bit fields.
  void load_subset_reference_to_register_pair(TAsmList* list, const tsubsetreference& sref,
                                              tregister64 pair) override;
  void store_register_pair_to_subset_reference(TAsmList* list, tregister64 pair,
                                               const tsubsetreference& sref) override;
  void store_constant_to_subset_reference(TAsmList* list, std::int64_t value,
                                          const tsubsetreference& sref) override;
  void copy_reference_to_subset_reference(TAsmList* list, const treference& ref,
                                          const tsubsetreference& sref) override;
  void copy_subset_reference_to_subset_reference(TAsmList* list, const tsubsetreference& source,
                                                 const tsubsetreference& destination) override;
  void copy_subset_reference_to_reference(TAsmList* list, const tsubsetreference& sref,
                                          const treference& ref) override;
  void store_high_half_to_reference(TAsmList* list, TRegister r, const treference& ref) override;
  void store_low_half_to_reference(TAsmList* list, TRegister r, const treference& ref) override;
  void load_high_half_from_reference(TAsmList* list, const treference& ref, TRegister r) override;
  void load_low_half_from_reference(TAsmList* list, const treference& ref, TRegister r) override;
  void load_high_half_from_location(TAsmList* list, const tlocation& loc, TRegister r) override;
  void load_low_half_from_location(TAsmList* list, const tlocation& loc, TRegister r) override;
  void operation_reference_register_pair(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                         tregister64 pair) override;
  void operation_register_pair_reference(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                         const treference& ref) override;
  void operation_constant_reference(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                    const treference& ref) override;
  void operation_constant_location(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                   const tlocation& loc) override;
  void operation_register_pair_location(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                        const tlocation& loc) override;
  void operation_location_register_pair(TAsmList* list, topcg op, TCgSize size, const tlocation& loc,
                                        tregister64 pair) override;
  // Half by half, the half at the higher address first.
  void load_register_pair_to_parameter(TAsmList* list, tregister64 pair, const TCGPara& location) override;
  void load_constant_to_parameter(TAsmList* list, std::int64_t value, const TCGPara& location) override;
  void load_reference_to_parameter(TAsmList* list, const treference& ref, const TCGPara& location) override;
  void load_location_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location) override;
  // Through an 8-byte temporary.
  void move_register_pair_to_mm_register(TAsmList* list, TCgSize mmsize, tregister64 pair, TRegister r) override;
  void move_mm_register_to_register_pair(TAsmList* list, TCgSize mmsize, TRegister r, tregister64 pair) override;
  bool simplify_constant_operation(TAsmList* list, topcg& op, std::int64_t& value, tregister64& pair) override;
  // The checks of a 64-bit value against a narrower type by its high half,
  // and between the signed and unsigned 64-bit types by the top bit.
  void emit_range_check(TAsmList* list, const tlocation& loc, tdef* from_def, tdef* to_def) override;
};

// The descriptors of the low and high halves of a 64-bit parameter
// (200408231, 200408201, 200408282, 2015041001, 2013051901).
void split_64bit_parameter_location(const TCGPara& whole, TCGPara& low, TCGPara& high);
// Exchanges the two 32-bit words of the value.
void swap_64bit_halves(std::int64_t& value);

}  // namespace qxc
