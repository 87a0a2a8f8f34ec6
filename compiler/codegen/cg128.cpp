// The 128-bit pair generator: moves, loads, stores and parameter passing of
// values in two 64-bit registers, half by half.
#include "codegen/cg128.h"

#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {

#if !defined(QXC_CPU_I386)

// Builds each 128-bit action from two 64-bit operations on current_cg, which must therefore be set
// before these methods run. Memory layout follows the target's byte order: on a big-endian target
// the high half lies at the lower address, otherwise the low half does, and the other half sits 8
// bytes further on. The location variants pick a pair move or pair store by the kind of location,
// while parameter passing first splits the parameter into two 64-bit ones and hands over each half
// on its own. A location kind that a method does not handle ends in an internal error.
tcg128* current_cg128 = nullptr;

namespace {

bool cg128_big_endian() { return target_system.endian == endian_big; }

// The low and high halves of a 128-bit parameter location, each with one
// part of its own size.
void cg128_split_location(const TCGPara& whole, TCGPara& low, TCGPara& high) {
  if (whole.size != OS_128 && whole.size != OS_S128) report_internal_error(2012090604);
  if (whole.first_part == nullptr) report_internal_error(2012090605);
  const bool big = cg128_big_endian();
  low.size = OS_64;
  // Only the high half carries a sign, so OS_S128 splits into OS_64 for low and OS_S64 for high.
  high.size = whole.size == OS_S128 ? OS_S64 : OS_64;
  for (TCGPara* half : {&low, &high}) {
    half->byte_size = 8;
    half->alignment = whole.alignment;
    half->def = whole.def;
  }
  TCGParaLocation* low_part = low.append_part();
  TCGParaLocation* high_part = high.append_part();
  const TCGParaLocation* first = whole.first_part;
  // With two parts, the first one takes the half that comes first in the target's byte order. A
  // single part must lie in memory, because one 64-bit register could not hold both halves.
  if (first->next != nullptr) {
    *low_part = big ? *first->next : *first;
    *high_part = big ? *first : *first->next;
  } else {
    if (first->loc != LOC_REFERENCE) report_internal_error(2012090606);
    *low_part = *first;
    *high_part = *first;
    // Both halves start as copies of the same slot, so the one at the higher address has to move.
    // For a little-endian slot at offset 16, low stays at 16 and high goes to 24. A 16-byte
    // aligned slot promises only 8-byte alignment there, hence the recomputed value.
    TCGPara& upper = big ? low : high;
    upper.first_part->reference.offset += 8;
    upper.alignment = static_cast<std::int8_t>(largest_dividing_alignment(whole.alignment, 8));
  }
  // The copied parts still hold the size and the next link of the original. Left alone, the first
  // of two parts would chain on into the other half.
  low_part->size = low.size;
  low_part->next = nullptr;
  high_part->size = high.size;
  high_part->next = nullptr;
}

}  // namespace

void tcg128::move_register_pair(TAsmList* list, tregister128 source, tregister128 destination) {
  current_cg->move_register_to_register(list, OS_64, OS_64, source.reglo, destination.reglo);
  current_cg->move_register_to_register(list, OS_64, OS_64, source.reghi, destination.reghi);
}

void tcg128::store_register_pair_to_reference(TAsmList* list, tregister128 pair, const treference& ref) {
  treference upper = ref;
  upper.offset += 8;
  if (cg128_big_endian()) {
    current_cg->store_register_to_reference(list, OS_64, OS_64, pair.reghi, ref);
    current_cg->store_register_to_reference(list, OS_64, OS_64, pair.reglo, upper);
  } else {
    current_cg->store_register_to_reference(list, OS_64, OS_64, pair.reglo, ref);
    current_cg->store_register_to_reference(list, OS_64, OS_64, pair.reghi, upper);
  }
}

void tcg128::load_reference_to_register_pair(TAsmList* list, const treference& ref, tregister128 pair) {
  const bool big = cg128_big_endian();
  const TRegister first = big ? pair.reghi : pair.reglo;
  const TRegister second = big ? pair.reglo : pair.reghi;
  treference copy = ref;
  // The first load would destroy a base or index register that it also writes, and the second load
  // would then use a wrong address. Loading (r3, r4) from [r3] on a little-endian target copies r3
  // to a new register and addresses both loads through that. The second register needs no such
  // test, since it is written last.
  if (first == copy.base || first == copy.index) {
    TRegister saved = current_cg->new_address_register(list, OS_64);
    current_cg->move_register_to_register(list, OS_64, OS_64, first, saved);
    if (copy.base == first) copy.base = saved;
    if (copy.index == first) copy.index = saved;
  }
  current_cg->load_reference_to_register(list, OS_64, OS_64, copy, first);
  copy.offset += 8;
  current_cg->load_reference_to_register(list, OS_64, OS_64, copy, second);
}

void tcg128::store_register_pair_location_to_reference(TAsmList* list, const tlocation& loc,
                                                       const treference& ref) {
  // The pair is taken from register128, which is meaningful only for a register location, so other
  // kinds are refused before it is read.
  if (!is_integer_register_kind(loc.kind)) report_internal_error(201209061);
  store_register_pair_to_reference(list, loc.register128, ref);
}

// A register location takes the pair by a pair move, a memory location by
// a pair store.
void tcg128::store_register_pair_to_location(TAsmList* list, tregister128 pair, const tlocation& loc) {
  if (is_integer_register_kind(loc.kind)) move_register_pair(list, pair, loc.register128);
  else if (is_memory_kind(loc.kind)) store_register_pair_to_reference(list, pair, loc.reference);
  else report_internal_error(201209062);
}

void tcg128::load_constant_to_register_pair(TAsmList* list, aint low, aint high, tregister128 pair) {
  current_cg->load_constant_to_register(list, OS_64, low, pair.reglo);
  current_cg->load_constant_to_register(list, OS_64, high, pair.reghi);
}

void tcg128::load_register_pair_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location) {
  if (is_integer_register_kind(loc.kind)) {
    TCGPara low, high;
    cg128_split_location(location, low, high);
    current_cg->load_register_to_parameter(list, OS_64, loc.register128.reghi, high);
    current_cg->load_register_to_parameter(list, OS_64, loc.register128.reglo, low);
  } else if (is_memory_kind(loc.kind)) {
    TCGPara low, high;
    cg128_split_location(location, low, high);
    // Here lower and upper mean addresses, not significance: on a big-endian target the high half
    // is read from lower, matching the layout that store_register_pair_to_reference writes.
    treference lower = loc.reference;
    treference upper = loc.reference;
    upper.offset += 8;
    const bool big = cg128_big_endian();
    current_cg->load_reference_to_parameter(list, OS_64, big ? lower : upper, high);
    current_cg->load_reference_to_parameter(list, OS_64, big ? upper : lower, low);
  } else {
    report_internal_error(2012090603);
  }
}

#endif

}  // namespace qxc
