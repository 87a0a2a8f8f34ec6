// 64-bit pair operations made of 32-bit ones: the halves lie in memory in
// the target's byte order, the low half first on little-endian targets.
#include "cpu/x86/cg64f32.h"

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/tgobj.h"
#include "driver/constint.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

bool cg64f32_big_endian() { return target_system.endian == endian_big; }

aint cg64f32_low(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(value)); }
aint cg64f32_high(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(value) >> 32);
}

// The reference of the second half in memory (four bytes further).
treference cg64f32_upper(const treference& ref) {
  treference upper = ref;
  upper.offset += 4;
  return upper;
}

tregister64 cg64f32_pair_of(const tlocation& loc) { return make_register_pair(loc.register_, loc.register_high); }

// A copy of the reference that does not use `r`: a base or index register
// equal to it is first copied into a new address register.
treference cg64f32_address_kept_from(TAsmList* list, const treference& ref, TRegister r) {
  treference copy = ref;
  if (copy.base == r) {
    TRegister saved = current_cg->new_address_register(list, OS_32);
    current_cg->move_register_to_register(list, OS_32, OS_32, r, saved);
    copy.base = saved;
  } else if (copy.index == r) {
    TRegister saved = current_cg->new_address_register(list, OS_32);
    current_cg->move_register_to_register(list, OS_32, OS_32, r, saved);
    copy.index = saved;
  }
  return copy;
}

// Internal error `code` unless the field is a whole unindexed 64-bit one.
void cg64f32_check_whole_field(const tsubsetreference& sref, std::int32_t code) {
  if (sref.bit_index_register != 0 || sref.bit_length != 64) report_internal_error(code);
}

// The field's first 32 bits, and the same four bytes further on.
tsubsetreference cg64f32_half_field(const tsubsetreference& sref) {
  tsubsetreference half = sref;
  half.bit_length = 32;
  return half;
}

void cg64f32_call_range_error(TAsmList* list) { current_cg->call_routine_by_name(list, "kzr_rangeerror", false); }

// The location's low 32 bits checked as a value of [low, high] of the
// ordinal kind against the target type.
void cg64f32_check_low_half(TAsmList* list, const tlocation& loc, tordtype kind, const Tconstexprint& low,
                            const Tconstexprint& high, tdef* to_def) {
  torddef* half_type = corddef->construct(kind, low, high, false);
  tlocation half;
  duplicate_location(half, loc);
  half.size = OS_32;
  if (cg64f32_big_endian() && is_memory_kind(half.kind)) {
    half.reference.offset += 4;
    half.reference.alignment =
        static_cast<std::uint8_t>(largest_dividing_alignment(half.reference.alignment, 4));
  }
  current_hlcg->emit_range_check(list, half, half_type, to_def);
  free_object(half_type);
}

// A source of at most 32 bits is loaded as a 32-bit value of its
// signedness, so only the part of the target's bounds within that range can
// hold it: the 32-bit check against that part is the whole check, and a
// target without such a part takes no value of the source.
void cg64f32_check_narrow_source(TAsmList* list, const tlocation& loc, tdef* from_def, tdef* to_def) {
  const bool from_signed = is_signed_type(from_def);
  Tconstexprint low, high, from_low, from_high;
  type_value_range(to_def, low, high);
  type_value_range(from_def, from_low, from_high);
  if (constexprint_less_equal(low, from_low) && constexprint_less_equal(from_high, high)) return;
  const Tconstexprint loaded_low = constexprint_from_int64(from_signed ? INT32_MIN : 0);
  const Tconstexprint loaded_high =
      from_signed ? constexprint_from_int64(INT32_MAX) : constexprint_from_qword(UINT32_MAX);
  if (constexprint_less(low, loaded_low)) low = loaded_low;
  if (constexprint_greater(high, loaded_high)) high = loaded_high;
  if (constexprint_greater(low, high)) {
    cg64f32_call_range_error(list);
    return;
  }
  const bool negative = constexprint_less(low, constexprint_from_int64(0));
  torddef* part = corddef->construct(negative ? s32bit : u32bit, low, high, false);
  current_hlcg->emit_range_check(list, loc, from_def, part);
  free_object(part);
}

TRegister cg64f32_half_register(TAsmList* list, tcg64f32& cg, const tlocation& loc, bool high) {
  if (is_integer_register_kind(loc.kind)) return high ? loc.register_high : loc.register_;
  TRegister r = current_cg->new_integer_register(list, OS_32);
  if (high) cg.load_high_half_from_location(list, loc, r);
  else cg.load_low_half_from_location(list, loc, r);
  return r;
}

// `count` parts of the 64-bit descriptor from `from` into the half, each
// of `size`; the part standing for the half's most significant bits is
// `top_size`.
void cg64f32_take_parts(const TCGParaLocation*& from, std::int32_t count, TCgSize size, TCgSize top_size,
                        bool top_first, TCGPara& half) {
  for (std::int32_t i = 0; i < count; ++i) {
    TCGParaLocation* part = half.append_part();
    *part = *from;
    part->next = nullptr;
    const bool top = top_first ? i == 0 : i == count - 1;
    part->size = top ? top_size : size;
    from = from->next;
  }
}

}  // namespace

void swap_64bit_halves(std::int64_t& value) {
  const std::uint64_t v = static_cast<std::uint64_t>(value);
  value = static_cast<std::int64_t>((v << 32) | (v >> 32));
}

void split_64bit_parameter_location(const TCGPara& whole, TCGPara& low, TCGPara& high) {
  if (whole.size != OS_64 && whole.size != OS_S64) report_internal_error(200408231);
  if (whole.first_part == nullptr) report_internal_error(200408201);
  const bool big = cg64f32_big_endian();
  const bool is_signed = whole.size == OS_S64;
  low.clear_parts();
  high.clear_parts();
  low.size = OS_32;
  high.size = is_signed ? OS_S32 : OS_32;
  for (TCGPara* half : {&low, &high}) {
    half->byte_size = 4;
    half->alignment = whole.alignment;
  }
  const TCGParaLocation* first = whole.first_part;
  // The halves in memory order.
  TCGPara& first_half = big ? high : low;
  TCGPara& second_half = big ? low : high;
  switch (whole.part_count()) {
    case 1: {
      if (first->loc != LOC_REFERENCE) report_internal_error(200408282);
      for (TCGPara* half : {&low, &high}) {
        TCGParaLocation* part = half->append_part();
        *part = *first;
        part->next = nullptr;
        part->size = half->size;
      }
      second_half.first_part->reference.offset += 4;
      second_half.alignment = static_cast<std::int8_t>(largest_dividing_alignment(whole.alignment, 4));
      break;
    }
    case 2: {
      const TCGParaLocation* from = first;
      cg64f32_take_parts(from, 1, first_half.size, first_half.size, false, first_half);
      cg64f32_take_parts(from, 1, second_half.size, second_half.size, false, second_half);
      break;
    }
    case 4:
    case 8: {
      const std::int32_t per_half = whole.part_count() / 2;
      if (per_half == 4 && big) report_internal_error(2015041001);
      const TCgSize size = per_half == 2 ? OS_16 : OS_8;
      const TCgSize top = is_signed ? (per_half == 2 ? OS_S16 : OS_S8) : size;
      const TCGParaLocation* from = first;
      // The most significant part is the last in memory on little-endian
      // targets and the first on big-endian ones; it belongs to the high half.
      cg64f32_take_parts(from, per_half, size, big ? top : size, true, first_half);
      cg64f32_take_parts(from, per_half, size, big ? size : top, false, second_half);
      break;
    }
    default:
      report_internal_error(2013051901);
  }
}

void tcg64f32::store_constant_to_reference(TAsmList* list, std::int64_t value, const treference& ref) {
  const bool big = cg64f32_big_endian();
  current_cg->store_constant_to_reference(list, OS_32, big ? cg64f32_high(value) : cg64f32_low(value), ref);
  current_cg->store_constant_to_reference(list, OS_32, big ? cg64f32_low(value) : cg64f32_high(value),
                                          cg64f32_upper(ref));
}

void tcg64f32::store_register_pair_to_reference(TAsmList* list, tregister64 pair, const treference& ref) {
  const bool big = cg64f32_big_endian();
  current_cg->store_register_to_reference(list, OS_32, OS_32, big ? pair.reghi : pair.reglo, ref);
  current_cg->store_register_to_reference(list, OS_32, OS_32, big ? pair.reglo : pair.reghi, cg64f32_upper(ref));
}

void tcg64f32::load_reference_to_register_pair(TAsmList* list, const treference& ref, tregister64 pair) {
  const bool big = cg64f32_big_endian();
  const TRegister first = big ? pair.reghi : pair.reglo;
  const TRegister second = big ? pair.reglo : pair.reghi;
  const treference copy = cg64f32_address_kept_from(list, ref, first);
  current_cg->load_reference_to_register(list, OS_32, OS_32, copy, first);
  current_cg->load_reference_to_register(list, OS_32, OS_32, cg64f32_upper(copy), second);
}

void tcg64f32::move_register_pair_to_register_pair(TAsmList* list, tregister64 source, tregister64 destination) {
  current_cg->move_register_to_register(list, OS_32, OS_32, source.reglo, destination.reglo);
  current_cg->move_register_to_register(list, OS_32, OS_32, source.reghi, destination.reghi);
}

void tcg64f32::load_constant_to_register_pair(TAsmList* list, std::int64_t value, tregister64 pair) {
  current_cg->load_constant_to_register(list, OS_32, cg64f32_low(value), pair.reglo);
  current_cg->load_constant_to_register(list, OS_32, cg64f32_high(value), pair.reghi);
}

void tcg64f32::load_location_to_register_pair(TAsmList* list, const tlocation& loc, tregister64 pair) {
  if (loc.kind == LOC_CONSTANT) load_constant_to_register_pair(list, loc.value, pair);
  else if (is_integer_register_kind(loc.kind)) move_register_pair_to_register_pair(list, cg64f32_pair_of(loc), pair);
  else if (is_subset_reference_kind(loc.kind)) load_subset_reference_to_register_pair(list, loc.sref, pair);
  else if (is_memory_kind(loc.kind)) load_reference_to_register_pair(list, loc.reference, pair);
  else report_internal_error(200112292);
}

// Memory to memory goes through a pair: a memory source is refused.
void tcg64f32::store_location_to_reference(TAsmList* list, const tlocation& loc, const treference& ref) {
  if (loc.kind == LOC_CONSTANT) store_constant_to_reference(list, loc.value, ref);
  else if (is_integer_register_kind(loc.kind)) store_register_pair_to_reference(list, cg64f32_pair_of(loc), ref);
  else if (is_subset_reference_kind(loc.kind)) copy_subset_reference_to_reference(list, loc.sref, ref);
  else report_internal_error(200203288);
}

void tcg64f32::load_constant_to_location(TAsmList* list, std::int64_t value, const tlocation& loc) {
  if (is_integer_register_kind(loc.kind)) load_constant_to_register_pair(list, value, cg64f32_pair_of(loc));
  else if (is_subset_reference_kind(loc.kind)) store_constant_to_subset_reference(list, value, loc.sref);
  else if (is_memory_kind(loc.kind)) store_constant_to_reference(list, value, loc.reference);
  else report_internal_error(200112293);
}

void tcg64f32::store_register_pair_to_location(TAsmList* list, tregister64 pair, const tlocation& loc) {
  if (is_integer_register_kind(loc.kind)) move_register_pair_to_register_pair(list, pair, cg64f32_pair_of(loc));
  else if (loc.kind == LOC_MMREGISTER || loc.kind == LOC_CMMREGISTER)
    move_register_pair_to_mm_register(list, loc.size, pair, loc.register_);
  else if (is_subset_reference_kind(loc.kind)) store_register_pair_to_subset_reference(list, pair, loc.sref);
  else if (is_memory_kind(loc.kind)) store_register_pair_to_reference(list, pair, loc.reference);
  else report_internal_error(200112294);
}

void tcg64f32::load_subset_reference_to_register_pair(TAsmList* list, const tsubsetreference& sref,
                                                      tregister64 pair) {
  cg64f32_check_whole_field(sref, 2006082310);
  if (sref.start_bit == 0) {
    load_reference_to_register_pair(list, sref.ref, pair);
    return;
  }
  const bool big = cg64f32_big_endian();
  const TRegister first = big ? pair.reghi : pair.reglo;
  const TRegister second = big ? pair.reglo : pair.reghi;
  tsubsetreference half = cg64f32_half_field(sref);
  half.ref = cg64f32_address_kept_from(list, sref.ref, first);
  current_hlcg->load_memory_bitfield_to_register(list, ulong_type, ulong_type, half, first);
  half.ref.offset += 4;
  current_hlcg->load_memory_bitfield_to_register(list, ulong_type, ulong_type, half, second);
}

void tcg64f32::store_register_pair_to_subset_reference(TAsmList* list, tregister64 pair,
                                                       const tsubsetreference& sref) {
  cg64f32_check_whole_field(sref, 2006082311);
  if (sref.start_bit == 0) {
    store_register_pair_to_reference(list, pair, sref.ref);
    return;
  }
  const bool big = cg64f32_big_endian();
  tsubsetreference half = cg64f32_half_field(sref);
  current_hlcg->store_register_to_memory_bitfield(list, ulong_type, ulong_type, big ? pair.reghi : pair.reglo, half);
  half.ref.offset += 4;
  current_hlcg->store_register_to_memory_bitfield(list, ulong_type, ulong_type, big ? pair.reglo : pair.reghi, half);
}

// Always two 32-bit field stores, whatever the start bit.
void tcg64f32::store_constant_to_subset_reference(TAsmList* list, std::int64_t value,
                                                  const tsubsetreference& sref) {
  cg64f32_check_whole_field(sref, 2006082312);
  const bool big = cg64f32_big_endian();
  tsubsetreference half = cg64f32_half_field(sref);
  current_hlcg->load_constant_to_memory_bitfield(list, ulong_type, big ? cg64f32_high(value) : cg64f32_low(value),
                                                 half);
  half.ref.offset += 4;
  current_hlcg->load_constant_to_memory_bitfield(list, ulong_type, big ? cg64f32_low(value) : cg64f32_high(value),
                                                 half);
}

void tcg64f32::copy_reference_to_subset_reference(TAsmList* list, const treference& ref,
                                                  const tsubsetreference& sref) {
  const tregister64 t = new_register_pair(list);
  load_reference_to_register_pair(list, ref, t);
  store_register_pair_to_subset_reference(list, t, sref);
}

void tcg64f32::copy_subset_reference_to_subset_reference(TAsmList* list, const tsubsetreference& source,
                                                         const tsubsetreference& destination) {
  const tregister64 t = new_register_pair(list);
  load_subset_reference_to_register_pair(list, source, t);
  store_register_pair_to_subset_reference(list, t, destination);
}

void tcg64f32::copy_subset_reference_to_reference(TAsmList* list, const tsubsetreference& sref,
                                                  const treference& ref) {
  const tregister64 t = new_register_pair(list);
  load_subset_reference_to_register_pair(list, sref, t);
  store_register_pair_to_reference(list, t, ref);
}

void tcg64f32::store_high_half_to_reference(TAsmList* list, TRegister r, const treference& ref) {
  current_cg->store_register_to_reference(list, OS_32, OS_32, r, cg64f32_big_endian() ? ref : cg64f32_upper(ref));
}

void tcg64f32::store_low_half_to_reference(TAsmList* list, TRegister r, const treference& ref) {
  current_cg->store_register_to_reference(list, OS_32, OS_32, r, cg64f32_big_endian() ? cg64f32_upper(ref) : ref);
}

void tcg64f32::load_high_half_from_reference(TAsmList* list, const treference& ref, TRegister r) {
  current_cg->load_reference_to_register(list, OS_32, OS_32, cg64f32_big_endian() ? ref : cg64f32_upper(ref), r);
}

void tcg64f32::load_low_half_from_reference(TAsmList* list, const treference& ref, TRegister r) {
  current_cg->load_reference_to_register(list, OS_32, OS_32, cg64f32_big_endian() ? cg64f32_upper(ref) : ref, r);
}

void tcg64f32::load_high_half_from_location(TAsmList* list, const tlocation& loc, TRegister r) {
  if (loc.kind == LOC_CONSTANT) current_cg->load_constant_to_register(list, OS_32, cg64f32_high(loc.value), r);
  else if (is_integer_register_kind(loc.kind))
    current_cg->move_register_to_register(list, OS_32, OS_32, loc.register_high, r);
  else if (is_memory_kind(loc.kind)) load_high_half_from_reference(list, loc.reference, r);
  else report_internal_error(200203244);
}

void tcg64f32::load_low_half_from_location(TAsmList* list, const tlocation& loc, TRegister r) {
  if (loc.kind == LOC_CONSTANT) current_cg->load_constant_to_register(list, OS_32, cg64f32_low(loc.value), r);
  else if (is_integer_register_kind(loc.kind))
    current_cg->move_register_to_register(list, OS_32, OS_32, loc.register_, r);
  else if (is_memory_kind(loc.kind)) load_low_half_from_reference(list, loc.reference, r);
  else report_internal_error(200203244);
}

void tcg64f32::operation_reference_register_pair(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                                 tregister64 pair) {
  const tregister64 t = new_register_pair(list);
  load_reference_to_register_pair(list, ref, t);
  operation_register_pair_register_pair(list, op, size, t, pair);
}

void tcg64f32::operation_register_pair_reference(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                                 const treference& ref) {
  const tregister64 t = new_register_pair(list);
  load_reference_to_register_pair(list, ref, t);
  const bool unary = op == OP_NEG || op == OP_NOT;
  operation_register_pair_register_pair(list, op, size, unary ? t : pair, t);
  store_register_pair_to_reference(list, t, ref);
}

void tcg64f32::operation_constant_reference(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                            const treference& ref) {
  const tregister64 t = new_register_pair(list);
  load_reference_to_register_pair(list, ref, t);
  operation_constant_register_pair(list, op, size, value, t);
  store_register_pair_to_reference(list, t, ref);
}

void tcg64f32::operation_constant_location(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                           const tlocation& loc) {
  if (is_integer_register_kind(loc.kind)) operation_constant_register_pair(list, op, size, value, cg64f32_pair_of(loc));
  else if (is_memory_kind(loc.kind)) operation_constant_reference(list, op, size, value, loc.reference);
  else report_internal_error(200203292);
}

void tcg64f32::operation_register_pair_location(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                                const tlocation& loc) {
  if (is_integer_register_kind(loc.kind))
    operation_register_pair_register_pair(list, op, size, pair, cg64f32_pair_of(loc));
  else if (is_memory_kind(loc.kind)) operation_register_pair_reference(list, op, size, pair, loc.reference);
  else report_internal_error(2002032422);
}

void tcg64f32::operation_location_register_pair(TAsmList* list, topcg op, TCgSize size, const tlocation& loc,
                                                tregister64 pair) {
  if (loc.kind == LOC_CONSTANT) operation_constant_register_pair(list, op, size, loc.value, pair);
  else if (is_integer_register_kind(loc.kind))
    operation_register_pair_register_pair(list, op, size, cg64f32_pair_of(loc), pair);
  else if (is_memory_kind(loc.kind)) operation_reference_register_pair(list, op, size, loc.reference, pair);
  else report_internal_error(200203242);
}

void tcg64f32::load_register_pair_to_parameter(TAsmList* list, tregister64 pair, const TCGPara& location) {
  TCGPara low, high;
  split_64bit_parameter_location(location, low, high);
  if (cg64f32_big_endian()) {
    current_cg->load_register_to_parameter(list, OS_32, pair.reglo, low);
    current_cg->load_register_to_parameter(list, OS_32, pair.reghi, high);
  } else {
    current_cg->load_register_to_parameter(list, OS_32, pair.reghi, high);
    current_cg->load_register_to_parameter(list, OS_32, pair.reglo, low);
  }
}

void tcg64f32::load_constant_to_parameter(TAsmList* list, std::int64_t value, const TCGPara& location) {
  TCGPara low, high;
  split_64bit_parameter_location(location, low, high);
  if (cg64f32_big_endian()) {
    current_cg->load_constant_to_parameter(list, OS_32, cg64f32_low(value), low);
    current_cg->load_constant_to_parameter(list, OS_32, cg64f32_high(value), high);
  } else {
    current_cg->load_constant_to_parameter(list, OS_32, cg64f32_high(value), high);
    current_cg->load_constant_to_parameter(list, OS_32, cg64f32_low(value), low);
  }
}

void tcg64f32::load_reference_to_parameter(TAsmList* list, const treference& ref, const TCGPara& location) {
  TCGPara low, high;
  split_64bit_parameter_location(location, low, high);
  if (cg64f32_big_endian()) {
    current_cg->load_reference_to_parameter(list, OS_32, cg64f32_upper(ref), low);
    current_cg->load_reference_to_parameter(list, OS_32, ref, high);
  } else {
    current_cg->load_reference_to_parameter(list, OS_32, cg64f32_upper(ref), high);
    current_cg->load_reference_to_parameter(list, OS_32, ref, low);
  }
}

void tcg64f32::load_location_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location) {
  if (loc.kind == LOC_CONSTANT) load_constant_to_parameter(list, loc.value, location);
  else if (is_integer_register_kind(loc.kind)) load_register_pair_to_parameter(list, cg64f32_pair_of(loc), location);
  else if (is_memory_kind(loc.kind)) load_reference_to_parameter(list, loc.reference, location);
  else report_internal_error(200203287);
}

void tcg64f32::move_register_pair_to_mm_register(TAsmList* list, TCgSize mmsize, tregister64 pair, TRegister r) {
  if (tcgsize_byte_size[mmsize] != 8) report_internal_error(2009112501);
  treference temp;
  current_tg->allocate_temp(list, 8, 8, tt_normal, temp);
  store_register_pair_to_reference(list, pair, temp);
  tmmshuffle plain_copy{};
  current_cg->load_reference_to_mm_register(list, mmsize, mmsize, temp, r, &plain_copy);
  current_tg->release_temp(list, temp);
}

void tcg64f32::move_mm_register_to_register_pair(TAsmList* list, TCgSize mmsize, TRegister r, tregister64 pair) {
  if (tcgsize_byte_size[mmsize] != 8) report_internal_error(2009112502);
  treference temp;
  current_tg->allocate_temp(list, 8, 8, tt_normal, temp);
  tmmshuffle plain_copy{};
  current_cg->store_mm_register_to_reference(list, mmsize, mmsize, r, temp, &plain_copy);
  load_reference_to_register_pair(list, temp, pair);
  current_tg->release_temp(list, temp);
}

bool tcg64f32::simplify_constant_operation(TAsmList* list, topcg& op, std::int64_t& value, tregister64& pair) {
  const aint lo = cg64f32_low(value);
  const aint hi = cg64f32_high(value);
  switch (op) {
    case OP_ADD:
    case OP_SUB:
      return value == 0;
    case OP_AND:
      if (lo != -1) current_cg->operation_constant_register(list, OP_AND, OS_32, lo, pair.reglo);
      if (hi != -1) current_cg->operation_constant_register(list, OP_AND, OS_32, hi, pair.reghi);
      return true;
    case OP_OR:
      if (lo != 0) current_cg->operation_constant_register(list, OP_OR, OS_32, lo, pair.reglo);
      if (hi != 0) current_cg->operation_constant_register(list, OP_OR, OS_32, hi, pair.reghi);
      return true;
    case OP_XOR:
      return false;
    case OP_MUL:
    case OP_IMUL:
    case OP_DIV:
    case OP_IDIV:
      return value == 1;
    case OP_SHL:
    case OP_SHR: {
      if (value == 0) return true;
      if (value < 32) return false;
      // The moved half is shifted by what is left of the count and the
      // two registers change places.
      const bool left = op == OP_SHL;
      const TRegister cleared = left ? pair.reghi : pair.reglo;
      const TRegister shifted = left ? pair.reglo : pair.reghi;
      current_cg->load_constant_to_register(list, OS_32, 0, cleared);
      current_cg->operation_constant_register(list, op, OS_32, static_cast<aint>(value & 31), shifted);
      std::swap(pair.reglo, pair.reghi);
      return true;
    }
    default:
      report_internal_error(20020817);
  }
}

void tcg64f32::emit_range_check(TAsmList* list, const tlocation& loc, tdef* from_def, tdef* to_def) {
  const bool from_signed = is_signed_type(from_def);
  const bool to_signed = is_signed_type(to_def);
  if (!is_64bit_ordinal_type(to_def)) {
    // The high half is 0, or -1 with a negative low half when both are
    // signed; the low half is then checked against the target.
    const TRegister high = cg64f32_half_register(list, *this, loc, true);
    TAsmLabel* high_zero = nullptr;
    current_asmdata->create_jump_label(high_zero);
    current_cg->compare_constant_register_and_branch(list, OS_32, OC_EQ, 0, high, high_zero);
    TAsmLabel* high_ones = nullptr;
    if (from_signed && to_signed) {
      current_asmdata->create_jump_label(high_ones);
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_EQ, -1, high, high_ones);
    }
    cg64f32_call_range_error(list);
    current_cg->emit_label(list, high_zero);
    cg64f32_check_low_half(list, loc, u32bit, constexprint_from_int64(0), constexprint_from_qword(0xFFFFFFFFu),
                           to_def);
    if (from_signed && to_signed) {
      TAsmLabel* done = nullptr;
      current_asmdata->create_jump_label(done);
      current_cg->jump_always(list, done);
      current_cg->emit_label(list, high_ones);
      const TRegister low = cg64f32_half_register(list, *this, loc, false);
      TAsmLabel* negative = nullptr;
      current_asmdata->create_jump_label(negative);
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_LT, 0, low, negative);
      cg64f32_call_range_error(list);
      current_cg->emit_label(list, negative);
      cg64f32_check_low_half(list, loc, s32bit, constexprint_from_int64(INT32_MIN), constexprint_from_int64(-1),
                             to_def);
      current_cg->emit_label(list, done);
    }
    return;
  }
  // A 64-bit target: its bounds are compared with the whole value.
  if (!is_64bit_ordinal_type(from_def)) {
    cg64f32_check_narrow_source(list, loc, from_def, to_def);
    return;
  }
  const trangecheckplan plan = plan_range_check(from_def, to_def);
  if (plan.test == trangechecktest::nothing) return;
  if (plan.test == trangechecktest::always_fails) {
    cg64f32_call_range_error(list);
    return;
  }
  const auto low = static_cast<std::int64_t>(plan.low);
  const auto width = static_cast<std::int64_t>(plan.width);
  const aint width_high = cg64f32_high(width);
  TAsmLabel* within = nullptr;
  current_asmdata->create_jump_label(within);
  if (low == 0 && cg64f32_low(width) == -1) {
    // Every low half is within the width's: the value's high half alone
    // decides; between the whole 64-bit types only its top bit does.
    const TRegister high = cg64f32_half_register(list, *this, loc, true);
    if (width_high == INT32_MAX)
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_GTE, 0, high, within);
    else
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_BE, width_high, high, within);
    cg64f32_call_range_error(list);
    current_cg->emit_label(list, within);
    return;
  }
  // unsigned(x - low) <= width on a copy of the value: the high halves
  // decide unless they are equal, then the low halves do.
  const tregister64 value = new_register_pair(list);
  load_location_to_register_pair(list, loc, value);
  if (low != 0) operation_constant_register_pair(list, OP_SUB, OS_64, low, value);
  if (cg64f32_low(width) == -1) {
    current_cg->compare_constant_register_and_branch(list, OS_32, OC_BE, width_high, value.reghi, within);
  } else {
    TAsmLabel* outside = nullptr;
    current_asmdata->create_jump_label(outside);
    if (width_high != 0)
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_B, width_high, value.reghi, within);
    if (width_high != -1)
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_A, width_high, value.reghi, outside);
    current_cg->compare_constant_register_and_branch(list, OS_32, OC_BE, cg64f32_low(width), value.reglo, within);
    current_cg->emit_label(list, outside);
  }
  cg64f32_call_range_error(list);
  current_cg->emit_label(list, within);
}

}  // namespace qxc
