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

// The order is looked up in target_system on each call, so it follows the selected target and not
// the machine the compiler itself runs on.
bool cg64f32_big_endian() { return target_system.endian == endian_big; }

// The half comes back as a signed 32-bit number, so a half with all bits set is -1 and not
// 4294967295. For 0x00000001FFFFFFFF this gives -1 and cg64f32_high gives 1.
// simplify_constant_operation relies on it when it compares the halves with -1.
aint cg64f32_low(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(value)); }
aint cg64f32_high(std::int64_t value) {
  // The shift is done on the unsigned value, so zeros come in from above whatever the sign; the
  // cast to 32 bits then makes the half's own top bit its sign.
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(value) >> 32);
}

// The reference of the second half in memory (four bytes further).
treference cg64f32_upper(const treference& ref) {
  // The caller's reference stays as it is; base, index and alignment are carried over and the
  // offset alone changes.
  treference upper = ref;
  upper.offset += 4;
  return upper;
}

// In a register location `register_` is the low half and `register_high` the high half, on either
// byte order.
tregister64 cg64f32_pair_of(const tlocation& loc) { return make_register_pair(loc.register_, loc.register_high); }

// A copy of the reference that does not use `r`: a base or index register
// equal to it is first copied into a new address register.
treference cg64f32_address_kept_from(TAsmList* list, const treference& ref, TRegister r) {
  // The saving move is emitted into the list right here, so the call has to come before the
  // instruction that overwrites `r`. When neither base nor index is `r`, nothing is emitted and
  // the result equals `ref`.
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

// Internal error `code` for a field of no bits or of more than 64.
void cg64f32_check_field_length(const tsubsetreference& sref, std::int32_t code) {
  if (sref.bit_length == 0 || sref.bit_length > 64) report_internal_error(code);
}

// A whole 64-bit field at a constant start bit: two 32-bit fields.
bool cg64f32_is_whole_field(const tsubsetreference& sref) {
  // A 64-bit field whose start bit is in a register does not count as whole: it takes the
  // wide-field path together with the fields of 33 to 63 bits.
  return sref.bit_index_register == 0 && sref.bit_length == 64;
}

// The 32-bit type a field of at most 32 bits is read and written as.
tdef* cg64f32_narrow_field_type(const tsubsetreference& sref) {
  // The signedness of the type decides how a short field is widened to 32 bits when it is loaded.
  return integer_type_for_ordtype(sref.signed_field ? s32bit : u32bit);
}

// A field of 33 to 63 bits, or of 64 at a start bit in a register, seen as
// 32-bit words (the target is little-endian): the reference of the word
// that holds the field's first bit, and where in it the field starts, a
// constant or (0 to 31) in a register.  The field's bits lie in that word,
// the next one and, when they reach past 64 bits, the one after.
struct cg64f32_field_words {
  treference ref;
  TRegister shift_register;  // 0: the constant shift
  std::int32_t shift;
};

cg64f32_field_words cg64f32_locate_words(TAsmList* list, const tsubsetreference& sref) {
  // The word arithmetic below takes bit 0 as the lowest bit of the first word, which holds for
  // little-endian memory alone, so wide fields on a big-endian target stop here.
  if (cg64f32_big_endian()) report_internal_error(2026123140);
  cg64f32_field_words words{sref.ref, 0, 0};
  const TRegister bit = sref.bit_index_register;
  if (bit == 0) {
    // Start bit 70 gives word 2, thus 8 more bytes of offset, and a shift of 6. The shift is
    // always below 32, so a field of at least 33 bits always reaches into the second word, and
    // both words can be accessed without a test.
    const std::int32_t word = sref.start_bit / 32;
    words.ref.offset += 4 * word;
    // An alignment of 0 is taken as 1 before it is combined with the offset. The result is the
    // alignment that still holds after moving on by 4 * word bytes.
    words.ref.alignment = static_cast<std::uint8_t>(
        largest_dividing_alignment(words.ref.alignment == 0 ? 1 : words.ref.alignment, 4 * word));
    words.shift = sref.start_bit % 32;
    return words;
  }
  // The word's byte offset is (bit shr 5) shl 2, the shift bit and 31.
  const TRegister offset = current_cg->new_address_register(list, OS_32);
  // The low five bits have to go before the multiplication by 4: bit 70 gives 70 shr 5 = 2 and
  // then byte offset 8, while 70 and 31 = 6 becomes the shift. `bit` itself is only read, so the
  // caller's index register survives.
  current_cg->operation_constant_register_to_register(list, OP_SHR, OS_32, 5, bit, offset);
  current_cg->operation_constant_register(list, OP_SHL, OS_32, 2, offset);
  // The computed offset needs the index slot. If the reference already uses it, the whole address
  // is first worked out into one base register, which frees the slot.
  if (words.ref.index == 0) {
    words.ref.index = offset;
    words.ref.scale_factor = 1;
  } else {
    const TRegister base = current_cg->new_address_register(list, OS_32);
    current_cg->load_address_to_register(list, words.ref, base);
    // The new reference has offset 0, because the old offset is already contained in `base`. Temp
    // position, alignment and volatility are taken over from the original reference.
    make_base_reference(words.ref, base, 0, sref.ref.temp_position, sref.ref.alignment, sref.ref.volatility);
    words.ref.index = offset;
    words.ref.scale_factor = 1;
  }
  // The run-time offset is a multiple of 4 but its exact value is unknown here, so no alignment
  // above what a distance of 4 leaves can be assumed.
  words.ref.alignment = static_cast<std::uint8_t>(
      largest_dividing_alignment(words.ref.alignment == 0 ? 1 : words.ref.alignment, 4));
  words.shift_register = current_cg->new_integer_register(list, OS_32);
  current_cg->operation_constant_register_to_register(list, OP_AND, OS_32, 31, bit, words.shift_register);
  return words;
}

// The wide-field helpers work in pairs made here, so that the registers and references handed in
// by their callers are not disturbed.
tregister64 cg64f32_new_pair(TAsmList* list) {
  return make_register_pair(current_cg->new_integer_register(list, OS_32),
                            current_cg->new_integer_register(list, OS_32));
}

// The third word, four bytes after the second.
treference cg64f32_third_word(const cg64f32_field_words& words) {
  treference third = words.ref;
  third.offset += 8;
  return third;
}

// Code that runs only when the field reaches into the third word (shift +
// length > 64): the label to emit after it, or nil when that is known at
// compile time (`needed` then says whether it runs).
TAsmLabel* cg64f32_begin_third_word(TAsmList* list, const cg64f32_field_words& words, std::int32_t length,
                                    bool& needed) {
  needed = true;
  // With a constant shift no branch is emitted: the caller generates the third-word code or leaves
  // it out. Shift 30 and length 40 give 70, so it is needed; shift 24 and length 40 give exactly
  // 64, so it is not.
  if (words.shift_register == 0) {
    needed = words.shift + length > 64;
    return nullptr;
  }
  // With a run-time shift `needed` stays true, the code is always generated, and the emitted
  // branch jumps over it when shift <= 64 - length. For length 40 the limit is 24. The caller must
  // emit the returned label after the guarded code, and needs a fresh call for each guarded block.
  TAsmLabel* skip = nullptr;
  current_asmdata->create_jump_label(skip);
  current_cg->compare_constant_register_and_branch(list, OS_32, OC_BE, 64 - length, words.shift_register, skip);
  return skip;
}

// r := constant - the shift (a count of 1 to 31 where it is used).
TRegister cg64f32_count_from_shift(TAsmList* list, const cg64f32_field_words& words, std::int32_t constant) {
  // The constant is loaded first and the shift subtracted from it, because the shift register must
  // keep its value for later uses. Behind the third-word test the shift is at least 1, so 32 -
  // shift never becomes 32, a count that x86 32-bit shifts would treat as 0.
  const TRegister r = current_cg->new_integer_register(list, OS_32);
  current_cg->load_constant_to_register(list, OS_32, constant, r);
  current_cg->operation_register_register(list, OP_SUB, OS_32, words.shift_register, r);
  return r;
}

// The field's words, with the field moved down to bit 0 of the pair and
// extended from its top bit or with zeros.
void cg64f32_load_wide_field(TAsmList* list, tcg64f32& cg, const tsubsetreference& sref, tregister64 pair) {
  const std::int32_t n = sref.bit_length;
  // The words are located before the pair is written, so the field's bit index register may itself
  // be one of the pair's registers.
  cg64f32_field_words words = cg64f32_locate_words(list, sref);
  // The third word is read after the pair is written.
  words.ref = cg64f32_address_kept_from(list, words.ref, pair.reglo);
  words.ref = cg64f32_address_kept_from(list, words.ref, pair.reghi);
  cg.load_reference_to_register_pair(list, words.ref, pair);
  // The shift drops the bits below the field and always fills with zeros, also for signed fields;
  // the sign is put in at the end, once the field's top bit is in place. The count is passed as a
  // pair, with the shift register as both halves.
  if (words.shift_register != 0)
    cg.operation_register_pair_register_pair(list, OP_SHR, OS_64,
                                             make_register_pair(words.shift_register, words.shift_register), pair);
  else if (words.shift != 0)
    cg.operation_constant_register_pair(list, OP_SHR, OS_64, words.shift, pair);
  // Take a field of 40 bits at shift 30. After the shift the pair holds 34 of its bits, 32 in the
  // low word and 2 in the high one. The third word is shifted left by 32 - 30 = 2 and supplies the
  // missing 6 bits, beginning at bit 2 of the high word.
  bool needed = false;
  TAsmLabel* skip = cg64f32_begin_third_word(list, words, n, needed);
  if (needed) {
    // Its low bits go above the second word's, at 32 - shift (1 to 31).
    const TRegister third = current_cg->new_integer_register(list, OS_32);
    current_cg->load_reference_to_register(list, OS_32, OS_32, cg64f32_third_word(words), third);
    if (words.shift_register != 0)
      current_cg->operation_register_register(list, OP_SHL, OS_32, cg64f32_count_from_shift(list, words, 32), third);
    else
      current_cg->operation_constant_register(list, OP_SHL, OS_32, 32 - words.shift, third);
    current_cg->operation_register_register(list, OP_OR, OS_32, third, pair.reghi);
  }
  // The label stands before the extension below, which has to run on both paths: the words also
  // bring in foreign bits above the field.
  if (skip != nullptr) current_cg->emit_label(list, skip);
  // A field of 64 bits fills the pair and needs no extension. Leaving here also keeps the shift by
  // n - 32 in the mask below 32, as a 32-bit shift by 32 is undefined in C++.
  if (n == 64) return;
  // The high word holds the field's top n - 32 bits.
  if (sref.signed_field) {
    // For n = 40 the high word has 8 field bits. Moving them up by 24 puts the field's top bit at
    // bit 31, and the arithmetic shift back copies it over the upper 24 bits. The unsigned case
    // keeps the same 8 bits with the mask 0xFF.
    current_cg->operation_constant_register(list, OP_SHL, OS_32, 64 - n, pair.reghi);
    current_cg->operation_constant_register(list, OP_SAR, OS_32, 64 - n, pair.reghi);
  } else {
    current_cg->operation_constant_register(list, OP_AND, OS_32,
                                            static_cast<aint>((std::uint32_t{1} << (n - 32)) - 1), pair.reghi);
  }
}

// The low n bits of the pair put into the field's words; the other bits of
// the words stay.
void cg64f32_store_wide_field(TAsmList* list, tcg64f32& cg, tregister64 source, const tsubsetreference& sref) {
  const std::int32_t n = sref.bit_length;
  const cg64f32_field_words words = cg64f32_locate_words(list, sref);
  // The value is cut down and shifted in a copy, so the source pair still holds the caller's value
  // afterwards.
  const tregister64 value = cg64f32_new_pair(list);
  cg.move_register_pair_to_register_pair(list, source, value);
  // Bits of the source above the field must be gone before the OR further down, or they would
  // spill into the neighbours of the field. For n = 40 the high word keeps its low 8 bits.
  if (n < 64)
    current_cg->operation_constant_register(list, OP_AND, OS_32,
                                            static_cast<aint>((std::uint32_t{1} << (n - 32)) - 1), value.reghi);
  // The bits that go into the third word, before the shift drops them.
  bool needed = false;
  // With a run-time shift `top` is set only when the branch is not taken. It is read further down
  // behind the same test on the same unchanged shift register, so it is never used without having
  // been set.
  TRegister top = 0;
  {
    TAsmLabel* skip = cg64f32_begin_third_word(list, words, n, needed);
    if (needed) {
      // At n = 40 and shift 30 the high word holds 8 field bits, of which the second memory word
      // has room for 2. Shifting right by 32 - 30 = 2 leaves the other 6 in `top`, already at the
      // position they have in the third word.
      top = current_cg->new_integer_register(list, OS_32);
      current_cg->move_register_to_register(list, OS_32, OS_32, value.reghi, top);
      if (words.shift_register != 0)
        current_cg->operation_register_register(list, OP_SHR, OS_32, cg64f32_count_from_shift(list, words, 32), top);
      else
        current_cg->operation_constant_register(list, OP_SHR, OS_32, 32 - words.shift, top);
    }
    if (skip != nullptr) current_cg->emit_label(list, skip);
  }
  // The mask gets ones for the n field bits, moves along with the value and is then inverted, so
  // it keeps just the bits outside the field. For n = 40 and shift 30 the inverted mask keeps bits
  // 0 to 29 of the first two words.
  const tregister64 mask = cg64f32_new_pair(list);
  // The case n = 64 is separate because shifting a 64-bit one by 64 is undefined in C++; the mask
  // is then all ones.
  cg.load_constant_to_register_pair(
      list, n == 64 ? -1 : static_cast<std::int64_t>((std::uint64_t{1} << n) - 1), mask);
  if (words.shift_register != 0) {
    const tregister64 count = make_register_pair(words.shift_register, words.shift_register);
    cg.operation_register_pair_register_pair(list, OP_SHL, OS_64, count, value);
    cg.operation_register_pair_register_pair(list, OP_SHL, OS_64, count, mask);
  } else if (words.shift != 0) {
    cg.operation_constant_register_pair(list, OP_SHL, OS_64, words.shift, value);
    cg.operation_constant_register_pair(list, OP_SHL, OS_64, words.shift, mask);
  }
  // NOT takes its operand from the source pair, hence the mask is passed as source and as
  // destination.
  cg.operation_register_pair_register_pair(list, OP_NOT, OS_64, mask, mask);
  const tregister64 old = cg64f32_new_pair(list);
  // The first two words are always read and written back as a whole, since a field of 33 or more
  // bits has bits in both. The address can be used again for the store and for the third word,
  // because everything is loaded into new registers.
  cg.load_reference_to_register_pair(list, words.ref, old);
  cg.operation_register_pair_register_pair(list, OP_AND, OS_64, mask, old);
  cg.operation_register_pair_register_pair(list, OP_OR, OS_64, value, old);
  cg.store_register_pair_to_reference(list, old, words.ref);
  // The test is made again instead of covering the whole sequence, so the third word is neither
  // read nor written when the field ends before it.
  TAsmLabel* skip = cg64f32_begin_third_word(list, words, n, needed);
  if (needed) {
    // The third word's low shift + n - 64 bits (1 to 31) are the field's.
    const TRegister third = current_cg->new_integer_register(list, OS_32);
    current_cg->load_reference_to_register(list, OS_32, OS_32, cg64f32_third_word(words), third);
    if (words.shift_register != 0) {
      const TRegister count = current_cg->new_integer_register(list, OS_32);
      // n - 64 is zero or negative, so the addition lowers the count: shift 30 and n = 40 give 30
      // - 24 = 6. The shift right and back left by 6 clears the low 6 bits and leaves the upper 26
      // for the OR with `top`.
      current_cg->operation_constant_register_to_register(list, OP_ADD, OS_32, n - 64, words.shift_register, count);
      current_cg->operation_register_register(list, OP_SHR, OS_32, count, third);
      current_cg->operation_register_register(list, OP_SHL, OS_32, count, third);
    } else {
      current_cg->operation_constant_register(list, OP_SHR, OS_32, words.shift + n - 64, third);
      current_cg->operation_constant_register(list, OP_SHL, OS_32, words.shift + n - 64, third);
    }
    current_cg->operation_register_register(list, OP_OR, OS_32, top, third);
    current_cg->store_register_to_reference(list, OS_32, OS_32, third, cg64f32_third_word(words));
  }
  if (skip != nullptr) current_cg->emit_label(list, skip);
}

// The field's first 32 bits, and the same four bytes further on.
tsubsetreference cg64f32_half_field(const tsubsetreference& sref) {
  // The start bit is kept. For a 64-bit field at bit 8, the first half covers bits 8 to 39, and
  // the same description four bytes further on covers bits 40 to 71.
  tsubsetreference half = sref;
  half.bit_length = 32;
  return half;
}

void cg64f32_call_range_error(TAsmList* list) { current_cg->call_routine_by_name(list, "kzr_rangeerror", false); }

// The location's low 32 bits checked as a value of [low, high] of the
// ordinal kind against the target type.
void cg64f32_check_low_half(TAsmList* list, const tlocation& loc, tordtype kind, const Tconstexprint& low,
                            const Tconstexprint& high, tdef* to_def) {
  // The bounds tell the 32-bit check which values can occur, as the caller has already tested the
  // high half. The type is made for this one check and freed below.
  torddef* half_type = corddef->construct(kind, low, high, false);
  tlocation half;
  duplicate_location(half, loc);
  half.size = OS_32;
  // A register location already names the low half in `register_`, so changing the size is enough.
  // In big-endian memory the low half lies four bytes further on, and the alignment is reduced to
  // match.
  if (cg64f32_big_endian() && is_memory_kind(half.kind)) {
    half.reference.offset += 4;
    half.reference.alignment =
        static_cast<std::uint8_t>(largest_dividing_alignment(half.reference.alignment, 4));
  }
  current_hlcg->emit_range_check(list, half, half_type, to_def);
  free_object(half_type);
}

TRegister cg64f32_half_register(TAsmList* list, tcg64f32& cg, const tlocation& loc, bool high) {
  // For a register location the location's own register is returned, not a copy, so callers may
  // only read the result. For other locations a new register is loaded.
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
    // The copied descriptor still links to the next part of the whole, so the link is cut;
    // otherwise the half would run on into parts of the other half.
    TCGParaLocation* part = half.append_part();
    *part = *from;
    part->next = nullptr;
    // With a count of 1 the single part is first and last at once, so it gets `top_size` for
    // either setting of `top_first`.
    const bool top = top_first ? i == 0 : i == count - 1;
    part->size = top ? top_size : size;
    // `from` is the caller's variable and moves on, so a second call continues with the first part
    // that was not yet taken.
    from = from->next;
  }
}

}  // namespace

void swap_64bit_halves(std::int64_t& value) {
  // Working unsigned makes the right shift fill with zeros, so a negative value does not smear its
  // sign over the other half. 0x0000000100000002 becomes 0x0000000200000001.
  const std::uint64_t v = static_cast<std::uint64_t>(value);
  value = static_cast<std::int64_t>((v << 32) | (v >> 32));
}

// Divides the description of a 64-bit parameter into one for each 32-bit half; no code is emitted.
// The outputs are cleared before the parts of `whole` are read, so `whole` must be a different
// object from `low` and `high`.
void split_64bit_parameter_location(const TCGPara& whole, TCGPara& low, TCGPara& high) {
  if (whole.size != OS_64 && whole.size != OS_S64) report_internal_error(200408231);
  if (whole.first_part == nullptr) report_internal_error(200408201);
  const bool big = cg64f32_big_endian();
  const bool is_signed = whole.size == OS_S64;
  low.clear_parts();
  high.clear_parts();
  low.size = OS_32;
  // The sign belongs to the high half alone; the low half is unsigned even for a signed parameter.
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
      // One part that holds all 64 bits can be divided only if it is in memory. Both halves get a
      // copy of its reference, and the second one is then moved on by 4 bytes.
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
      // Each part is one complete half here, so its size is simply that of the half, including the
      // signed size of a signed high half.
      cg64f32_take_parts(from, 1, first_half.size, first_half.size, false, first_half);
      cg64f32_take_parts(from, 1, second_half.size, second_half.size, false, second_half);
      break;
    }
    case 4:
    case 8: {
      // Four parts are 16 bits each, two for a half; eight parts are 8 bits each, four for a half.
      // Eight parts are accepted on little-endian targets only.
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
  // The byte order decides which half goes to the lower address; the value is split at compile
  // time, so no register pair is needed here.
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
  // The first load may overwrite a register that the address of the second load still needs, so
  // the address is kept from it. The register loaded last needs no such care, as the address is
  // not used after it.
  const treference copy = cg64f32_address_kept_from(list, ref, first);
  current_cg->load_reference_to_register(list, OS_32, OS_32, copy, first);
  current_cg->load_reference_to_register(list, OS_32, OS_32, cg64f32_upper(copy), second);
}

void tcg64f32::move_register_pair_to_register_pair(TAsmList* list, tregister64 source, tregister64 destination) {
  // The low half is moved first, so `destination.reglo` must not be `source.reghi`: the second
  // move would read the value that the first one has just written.
  current_cg->move_register_to_register(list, OS_32, OS_32, source.reglo, destination.reglo);
  current_cg->move_register_to_register(list, OS_32, OS_32, source.reghi, destination.reghi);
}

void tcg64f32::load_constant_to_register_pair(TAsmList* list, std::int64_t value, tregister64 pair) {
  current_cg->load_constant_to_register(list, OS_32, cg64f32_low(value), pair.reglo);
  current_cg->load_constant_to_register(list, OS_32, cg64f32_high(value), pair.reghi);
}

// `pair` is the destination. A bitfield arrives here already extended to 64 bits, by its sign or
// with zeros, so the caller need not treat it differently from an ordinary value.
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
  // A vector register target takes its operand size from `loc.size`, which must be one of 8 bytes,
  // or the move stops with an internal error.
  if (is_integer_register_kind(loc.kind)) move_register_pair_to_register_pair(list, pair, cg64f32_pair_of(loc));
  else if (loc.kind == LOC_MMREGISTER || loc.kind == LOC_CMMREGISTER)
    move_register_pair_to_mm_register(list, loc.size, pair, loc.register_);
  else if (is_subset_reference_kind(loc.kind)) store_register_pair_to_subset_reference(list, pair, loc.sref);
  else if (is_memory_kind(loc.kind)) store_register_pair_to_reference(list, pair, loc.reference);
  else report_internal_error(200112294);
}

void tcg64f32::load_subset_reference_to_register_pair(TAsmList* list, const tsubsetreference& sref,
                                                      tregister64 pair) {
  cg64f32_check_field_length(sref, 2006082310);
  // Short fields are loaded into the low half and then widened. A signed field holding -3 gives
  // 0xFFFFFFFD in the low half, and the shift right by 31 turns its sign into 0xFFFFFFFF for the
  // high half; an unsigned field gets a high half of 0.
  if (sref.bit_length <= 32) {
    tdef* narrow = cg64f32_narrow_field_type(sref);
    current_hlcg->load_memory_bitfield_to_register(list, narrow, narrow, sref, pair.reglo);
    if (sref.signed_field)
      current_cg->operation_constant_register_to_register(list, OP_SAR, OS_32, 31, pair.reglo, pair.reghi);
    else
      current_cg->load_constant_to_register(list, OS_32, 0, pair.reghi);
    return;
  }
  if (!cg64f32_is_whole_field(sref)) {
    cg64f32_load_wide_field(list, *this, sref, pair);
    return;
  }
  // A whole field that starts at bit 0 is an ordinary 64-bit value in memory and needs no bitfield
  // access.
  if (sref.start_bit == 0) {
    load_reference_to_register_pair(list, sref.ref, pair);
    return;
  }
  const bool big = cg64f32_big_endian();
  const TRegister first = big ? pair.reghi : pair.reglo;
  const TRegister second = big ? pair.reglo : pair.reghi;
  tsubsetreference half = cg64f32_half_field(sref);
  // The second half is loaded through the same address, so a base or index in the register of the
  // first half is saved before that register is loaded.
  half.ref = cg64f32_address_kept_from(list, sref.ref, first);
  current_hlcg->load_memory_bitfield_to_register(list, ulong_type, ulong_type, half, first);
  half.ref.offset += 4;
  current_hlcg->load_memory_bitfield_to_register(list, ulong_type, ulong_type, half, second);
}

void tcg64f32::store_register_pair_to_subset_reference(TAsmList* list, tregister64 pair,
                                                       const tsubsetreference& sref) {
  cg64f32_check_field_length(sref, 2006082311);
  // Only the low half is passed on for a field of up to 32 bits; the high half of the pair has no
  // influence on what is stored.
  if (sref.bit_length <= 32) {
    tdef* narrow = cg64f32_narrow_field_type(sref);
    current_hlcg->store_register_to_memory_bitfield(list, narrow, narrow, pair.reglo, sref);
    return;
  }
  if (!cg64f32_is_whole_field(sref)) {
    cg64f32_store_wide_field(list, *this, pair, sref);
    return;
  }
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

// A whole 64-bit field: always two 32-bit field stores, whatever the start
// bit.  Other fields take the constant as a register pair.
void tcg64f32::store_constant_to_subset_reference(TAsmList* list, std::int64_t value,
                                                  const tsubsetreference& sref) {
  cg64f32_check_field_length(sref, 2006082312);
  if (sref.bit_length <= 32) {
    current_hlcg->load_constant_to_memory_bitfield(list, cg64f32_narrow_field_type(sref), cg64f32_low(value), sref);
    return;
  }
  if (!cg64f32_is_whole_field(sref)) {
    // The wide-field store shifts and masks its value, so the constant is put into registers
    // first. Its bits above the field's length are dropped there.
    const tregister64 pair = new_register_pair(list);
    load_constant_to_register_pair(list, value, pair);
    cg64f32_store_wide_field(list, *this, pair, sref);
    return;
  }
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
  // The complete value is in registers before the field is written, so the two memory areas may
  // overlap. The two copies below work the same way.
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
  // The high half is at the reference itself on big-endian targets and four bytes further on
  // little-endian ones; the next three methods follow the same rule, with the choice turned round
  // for the low half.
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
  else if (is_subset_reference_kind(loc.kind)) {
    // The field is loaded and extended as a whole, then one half is used. For a signed field of 32
    // bits or less, the high half obtained this way is its sign, 0 or -1.
    const tregister64 pair = new_register_pair(list);
    load_subset_reference_to_register_pair(list, loc.sref, pair);
    current_cg->move_register_to_register(list, OS_32, OS_32, pair.reghi, r);
  } else report_internal_error(200203244);
}

void tcg64f32::load_low_half_from_location(TAsmList* list, const tlocation& loc, TRegister r) {
  if (loc.kind == LOC_CONSTANT) current_cg->load_constant_to_register(list, OS_32, cg64f32_low(loc.value), r);
  else if (is_integer_register_kind(loc.kind))
    current_cg->move_register_to_register(list, OS_32, OS_32, loc.register_, r);
  else if (is_memory_kind(loc.kind)) load_low_half_from_reference(list, loc.reference, r);
  else if (is_subset_reference_kind(loc.kind)) {
    const tregister64 pair = new_register_pair(list);
    load_subset_reference_to_register_pair(list, loc.sref, pair);
    current_cg->move_register_to_register(list, OS_32, OS_32, pair.reglo, r);
  } else report_internal_error(200203244);
}

void tcg64f32::operation_reference_register_pair(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                                 tregister64 pair) {
  // Memory is the right operand: the result is pair op memory, left in `pair`. The operand goes
  // into a new pair so that `pair` stays intact until the operation.
  const tregister64 t = new_register_pair(list);
  load_reference_to_register_pair(list, ref, t);
  operation_register_pair_register_pair(list, op, size, t, pair);
}

void tcg64f32::operation_register_pair_reference(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                                 const treference& ref) {
  const tregister64 t = new_register_pair(list);
  load_reference_to_register_pair(list, ref, t);
  // NEG and NOT have one operand, which is the value in memory, so the loaded pair is passed as
  // source and destination and `pair` is ignored. For the other operations the result is memory op
  // pair, which is then written back.
  const bool unary = op == OP_NEG || op == OP_NOT;
  operation_register_pair_register_pair(list, op, size, unary ? t : pair, t);
  store_register_pair_to_reference(list, t, ref);
}

void tcg64f32::operation_constant_reference(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                            const treference& ref) {
  // Load, operate and store take place in a new pair, so no register of the caller is changed. The
  // store is made even if the constant leaves the value unchanged.
  const tregister64 t = new_register_pair(list);
  load_reference_to_register_pair(list, ref, t);
  operation_constant_register_pair(list, op, size, value, t);
  store_register_pair_to_reference(list, t, ref);
}

void tcg64f32::operation_constant_location(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                           const tlocation& loc) {
  // The location is the destination as well as the left operand, so there is no branch for a
  // constant location.
  if (is_integer_register_kind(loc.kind)) operation_constant_register_pair(list, op, size, value, cg64f32_pair_of(loc));
  else if (is_memory_kind(loc.kind)) operation_constant_reference(list, op, size, value, loc.reference);
  else if (is_subset_reference_kind(loc.kind)) operation_constant_subset_reference(list, op, size, value, loc.sref);
  else report_internal_error(200203292);
}

void tcg64f32::operation_register_pair_location(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                                const tlocation& loc) {
  if (is_integer_register_kind(loc.kind))
    operation_register_pair_register_pair(list, op, size, pair, cg64f32_pair_of(loc));
  else if (is_memory_kind(loc.kind)) operation_register_pair_reference(list, op, size, pair, loc.reference);
  else if (is_subset_reference_kind(loc.kind)) operation_register_pair_subset_reference(list, op, size, pair, loc.sref);
  else report_internal_error(2002032422);
}

void tcg64f32::operation_location_register_pair(TAsmList* list, topcg op, TCgSize size, const tlocation& loc,
                                                tregister64 pair) {
  if (loc.kind == LOC_CONSTANT) operation_constant_register_pair(list, op, size, loc.value, pair);
  else if (is_integer_register_kind(loc.kind))
    operation_register_pair_register_pair(list, op, size, cg64f32_pair_of(loc), pair);
  else if (is_memory_kind(loc.kind)) operation_reference_register_pair(list, op, size, loc.reference, pair);
  else if (is_subset_reference_kind(loc.kind)) {
    // The field is only a source here: it is widened to 64 bits in a pair of its own and is not
    // written back.
    const tregister64 field = new_register_pair(list);
    load_subset_reference_to_register_pair(list, loc.sref, field);
    operation_register_pair_register_pair(list, op, size, field, pair);
  } else report_internal_error(200203242);
}

void tcg64f32::load_register_pair_to_parameter(TAsmList* list, tregister64 pair, const TCGPara& location) {
  TCGPara low, high;
  split_64bit_parameter_location(location, low, high);
  // The half for the higher address is passed first, the high half on little-endian targets and
  // the low one on big-endian ones. Halves that are pushed on a stack growing downwards then end
  // up in the right memory order, so the two calls must not be exchanged. The constant and memory
  // versions below keep the same order.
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
    // cg64f32_upper always means the second half in memory, so it goes with the low half on
    // big-endian targets and with the high half on little-endian ones. In both branches it is
    // passed first.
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
  else if (is_subset_reference_kind(loc.kind)) {
    // A bitfield has no address of its own that could be passed on, so its value is first extended
    // in a register pair.
    const tregister64 pair = new_register_pair(list);
    load_subset_reference_to_register_pair(list, loc.sref, pair);
    load_register_pair_to_parameter(list, pair, location);
  } else report_internal_error(200203287);
}

void tcg64f32::move_register_pair_to_mm_register(TAsmList* list, TCgSize mmsize, tregister64 pair, TRegister r) {
  if (tcgsize_byte_size[mmsize] != 8) report_internal_error(2009112501);
  treference temp;
  // The two 32-bit halves are joined in memory: they are stored next to each other in an 8-byte
  // temporary and read back as one 8-byte value. The temporary is released only after the code
  // that reads it has been emitted.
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
  // This is the opposite way through the temporary: one 8-byte store, then two 32-bit loads, which
  // pick the halves by the target's byte order.
  load_reference_to_register_pair(list, temp, pair);
  current_tg->release_temp(list, temp);
}

// Returns true when nothing remains to be done for the operation, either because it has no effect
// or because its code has been emitted here. On false the caller must still generate it, and
// nothing has been emitted. The pair is passed by reference since the shift case may change which
// register is which half.
bool tcg64f32::simplify_constant_operation(TAsmList* list, topcg& op, std::int64_t& value, tregister64& pair) {
  const aint lo = cg64f32_low(value);
  const aint hi = cg64f32_high(value);
  switch (op) {
    case OP_ADD:
    case OP_SUB:
      return value == 0;
    case OP_AND:
      // A half of the constant with all bits set leaves that half of the value alone and needs no
      // instruction. AND with 0xFFFFFFFF has lo = -1 and hi = 0, so only the high register is
      // touched. For OR the neutral half is 0.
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
      // Only the factor or divisor 1 is dealt with here; other constants, 0 included, are left to
      // the caller.
      return value == 1;
    case OP_SHL:
    case OP_SHR: {
      if (value == 0) return true;
      // A count below 32 moves bits from one half into the other, which takes both registers
      // together, so it is left to the caller.
      if (value < 32) return false;
      // The moved half is shifted by what is left of the count and the
      // two registers change places.
      const bool left = op == OP_SHL;
      // For a shift left by 40 the high register is set to 0 and the low one is shifted left by 8.
      // After the exchange the old low register is the high half, and the zeroed one is the low
      // half. A count of 32 leaves a shift by 0, so the exchange does the rest.
      const TRegister cleared = left ? pair.reghi : pair.reglo;
      const TRegister shifted = left ? pair.reglo : pair.reghi;
      current_cg->load_constant_to_register(list, OS_32, 0, cleared);
      current_cg->operation_constant_register(list, op, OS_32, static_cast<aint>(value & 31), shifted);
      // Only the record of the registers changes and no move is emitted, so the caller has to read
      // the result from `pair` as it is after the call.
      std::swap(pair.reglo, pair.reghi);
      return true;
    }
    default:
      // Operations without a case of their own, such as OP_SAR, OP_NEG and OP_NOT, must not be
      // brought here; they end in an internal error.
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
    // A high half of -1 is acceptable only if the source can be negative and the target can hold
    // negative values. With an unsigned type on either side, any high half other than 0 goes
    // straight to the error call.
    if (from_signed && to_signed) {
      current_asmdata->create_jump_label(high_ones);
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_EQ, -1, high, high_ones);
    }
    cg64f32_call_range_error(list);
    current_cg->emit_label(list, high_zero);
    // With a high half of 0 the value equals its low half read as unsigned. 3000000000 passes the
    // test above, and this check then compares it, as a value of 0 to 4294967295, with the range
    // of the target.
    cg64f32_check_low_half(list, loc, u32bit, constexprint_from_int64(0), constexprint_from_qword(0xFFFFFFFFu),
                           to_def);
    if (from_signed && to_signed) {
      TAsmLabel* done = nullptr;
      current_asmdata->create_jump_label(done);
      // The code for a high half of 0 must not run into the block for negative values that follows
      // it.
      current_cg->jump_always(list, done);
      current_cg->emit_label(list, high_ones);
      const TRegister low = cg64f32_half_register(list, *this, loc, false);
      TAsmLabel* negative = nullptr;
      current_asmdata->create_jump_label(negative);
      // A high half of -1 is not enough: 0xFFFFFFFF00000005 is -4294967291 and its low half alone
      // would look like 5. Only if the low half is negative too does the value lie between
      // -2147483648 and -1, the range given to the check below.
      current_cg->compare_constant_register_and_branch(list, OS_32, OC_LT, 0, low, negative);
      cg64f32_call_range_error(list);
      current_cg->emit_label(list, negative);
      cg64f32_check_low_half(list, loc, s32bit, constexprint_from_int64(INT32_MIN), constexprint_from_int64(-1),
                             to_def);
      current_cg->emit_label(list, done);
    }
    return;
  }
  // Between 64-bit types only a change of signedness can fail, and only
  // by the top bit.
  if (from_signed == to_signed) return;
  // An unsigned source smaller than 64 bits fits into any signed 64-bit target, so no code is
  // needed for it. What remains is a signed source with an unsigned target, or a full unsigned
  // 64-bit source with a signed one.
  if (!from_signed && !(from_def->def_kind == orddef && static_cast<torddef*>(from_def)->ord_kind == u64bit)) return;
  TRegister top = 0;
  TCgSize size = OS_32;
  if (is_integer_register_kind(loc.kind)) {
    // The sign of a 64-bit value is in its high register. A smaller source has one register only,
    // and it is compared in its own size so that its own top bit counts.
    if (is_64bit_ordinal_type(from_def)) {
      top = loc.register_high;
    } else {
      top = loc.register_;
      size = tcgsize_of_type(from_def);
    }
  } else {
    top = current_cg->new_integer_register(list, OS_32);
    // From a 64-bit location only the half with the top bit is read. A smaller value is widened to
    // 32 bits by the load, which is why `size` stays OS_32 for memory.
    if (loc.size == OS_64 || loc.size == OS_S64) load_high_half_from_reference(list, loc.reference, top);
    else current_cg->load_reference_to_register(list, loc.size, OS_32, loc.reference, top);
  }
  TAsmLabel* in_range = nullptr;
  current_asmdata->create_jump_label(in_range);
  // The signed comparison with 0 tests just the top bit, and it serves both directions: -1 does
  // not fit an unsigned target, and 0x8000000000000000 read as unsigned does not fit a signed one.
  // Both have a negative high half and reach the error call.
  current_cg->compare_constant_register_and_branch(list, size, OC_GTE, 0, top, in_range);
  cg64f32_call_range_error(list);
  current_cg->emit_label(list, in_range);
}

}  // namespace qxc
