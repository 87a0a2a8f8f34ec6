// The type-aware code generator's bit fields: runs of bits inside a
// register or in memory read, written and copied with shifts and masks in
// both byte orders, with a constant bit offset or one held in a register;
// and the single-bit tests and sets built on them.
#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// The work registers are of the native unsigned type.
constexpr std::int32_t hlcgbits_native_bits = 8 * build_word_size;
// Operand size with the same width as hlcgbits_native_bits: an 8-byte word gives OS_64, and the
// other word sizes give OS_32.
constexpr TCgSize hlcgbits_native_size = build_word_size == 8 ? OS_64 : OS_32;

// Type that the work registers are allocated with. It is unsigned, so a unit moved into it from an
// unsigned type arrives with zeros above it, which the merge steps below count on.
tdef* hlcgbits_native_def() { return integer_type_for_ordtype(build_word_size == 8 ? u64bit : u32bit); }

// (1 shl n) - 1, all ones from 64 bits on.
std::uint64_t hlcgbits_mask(std::int32_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// Turns a mask into a constant operand by its bit pattern, not its numeric value: all 64 ones
// become -1. Where aint is narrower than 64 bits, the low bits are what remains.
aint hlcgbits_constant(std::uint64_t value) { return static_cast<aint>(static_cast<std::int64_t>(value)); }

// Byte order of the target being compiled for, not of the machine the compiler runs on. Big-endian
// fields count their bits from the most significant end.
bool hlcgbits_big_endian() { return target_system.endian == endian_big; }

// The standard integer type of an operand size.
tdef* hlcgbits_type_of_size(TCgSize size) {
  switch (size) {
    case OS_8: return integer_type_for_ordtype(u8bit);
    case OS_16: return integer_type_for_ordtype(u16bit);
    case OS_32: return integer_type_for_ordtype(u32bit);
    case OS_64: return integer_type_for_ordtype(u64bit);
    case OS_S8: return integer_type_for_ordtype(s8bit);
    case OS_S16: return integer_type_for_ordtype(s16bit);
    case OS_S32: return integer_type_for_ordtype(s32bit);
    case OS_S64: return integer_type_for_ordtype(s64bit);
    default: report_internal_error(2026122960);
  }
}

// Type of the unit a memory field is accessed in. Any count other than 1, 2 or 4 gives the 64-bit
// type.
tdef* hlcgbits_unsigned_of_bytes(std::int32_t bytes) {
  switch (bytes) {
    case 1: return integer_type_for_ordtype(u8bit);
    case 2: return integer_type_for_ordtype(u16bit);
    case 4: return integer_type_for_ordtype(u32bit);
    default: return integer_type_for_ordtype(u64bit);
  }
}

// Decides between sign and zero extension when a field is read. Only ordinal and enumeration types
// can count as signed; a field of any other kind is zero-extended.
bool hlcgbits_signed_field(tdef* def) {
  return (def->def_kind == orddef || def->def_kind == enumdef) && is_signed_type(def);
}

// A signed value type read as a field of one bit would give -1 for a set
// bit; a bit reads as its unsigned type.
tdef* hlcgbits_unsigned_value_type(tdef* def) {
  return hlcgbits_signed_field(def) ? unsigned_integer_type_of_same_size(def) : def;
}

// Ones everywhere but at the field's bits.
std::uint64_t hlcgbits_outside_field(std::int32_t start, std::int32_t length) {
  // For start 4 and length 3, end is 7, and 0x7F xor 0x0F gives 0x70, so the result is every bit
  // except 0x70. The result is 64 bits wide whatever the register's size, and callers trim it
  // where that matters.
  const std::int32_t end = start + length;
  // A field that reaches bit 64 has nothing above it, so just the bits below start remain. With
  // start 0 the result is 0, meaning the field covers everything.
  if (end >= 64) return (std::uint64_t{1} << start) - 1;
  return ~(hlcgbits_mask(end) ^ hlcgbits_mask(start));
}

// Describes length bits of r from bit start, counted from the least significant end. Offsets taken
// from big-endian memory have to be converted before they come here.
tsubsetregister hlcgbits_register_field(TRegister r, std::int32_t start, std::int32_t length, TCgSize size) {
  tsubsetregister field{};
  field.subset_register = r;
  field.start_bit = static_cast<std::uint8_t>(start);
  field.bit_length = static_cast<std::uint8_t>(length);
  field.subset_size = size;
  return field;
}

// Reference to the unit that directly follows the one at ref. The alignment has to be worked out
// again for the moved offset: an address aligned to 8 is aligned to no more than 4 once 4 is
// added. An alignment of 0 is taken as 1.
treference hlcgbits_second_unit(const treference& ref, std::int32_t unit_bits) {
  treference second = ref;
  second.offset += unit_bits / 8;
  second.alignment = static_cast<std::uint8_t>(
      largest_dividing_alignment(second.alignment == 0 ? 1 : second.alignment, unit_bits / 8));
  return second;
}

}  // namespace

// ---------------------------------------------------------------------------
// Register fields.

void thlcgobj::load_register_bitfield_to_register(TAsmList* list, tdef* fielddef, tdef* todef,
                                                  const tsubsetregister& sreg, TRegister r) {
  // Extracts the field into a fresh register of the container's type, then converts it in two
  // moves. The container register itself is left unchanged, so its other fields survive.
  tdef* regdef = hlcgbits_type_of_size(sreg.subset_size);
  const std::int32_t register_bits = 8 * tcgsize_byte_size[sreg.subset_size];
  const std::int32_t s = sreg.start_bit;
  const std::int32_t n = sreg.bit_length;
  const TRegister t = new_integer_register(list, regdef);
  // When the field starts at bit 0 and covers the whole destination type, the narrowing moves at
  // the end drop the surplus bits, so no shift or mask is needed.
  if (s == 0 && n >= 8 * todef->byte_size()) {
    move_register_to_register(list, regdef, regdef, sreg.subset_register, t);
  } else if (hlcgbits_signed_field(fielddef)) {
    // Pushes the field's top bit to the register's top, then shifts back arithmetically to copy
    // the sign. With 32 bits, start 4 and length 3, that is left by 25 and right by 29, so a field
    // holding binary 101 reads as -3.
    operation_constant_register_to_register(list, OP_SHL, regdef, register_bits - s - n, sreg.subset_register, t);
    operation_constant_register(list, OP_SAR, regdef, register_bits - n, t);
  } else {
    // Brings the field down to bit 0 and masks off its upper neighbours. With start 4 and length
    // 3, 0xD0 becomes 0x0D and then 5.
    operation_constant_register_to_register(list, OP_SHR, regdef, s, sreg.subset_register, t);
    operation_constant_register(list, OP_AND, regdef, hlcgbits_constant(hlcgbits_mask(n)), t);
  }
  // The step through the field's own type makes its signedness decide how the value widens to
  // todef. The container type is picked by operand size and may be unsigned, so a direct move
  // could zero-extend a negative field.
  const TRegister u = new_integer_register(list, fielddef);
  move_register_to_register(list, regdef, fielddef, t, u);
  move_register_to_register(list, fielddef, todef, u, r);
}

void thlcgobj::store_to_register_bitfield_with_option(TAsmList* list, tdef* fromdef, tdef* /*fielddef*/,
                                                      TRegister source, const tsubsetregister& sreg,
                                                      tsubsetloadopt option) {
  // Common writer for register fields: clears the field's bits in the container, then ors the new
  // ones in. The source register is read for SL_REG and SL_REGNOSRCMASK alone, so callers pass 0
  // with SL_SETZERO and SL_SETMAX. SL_REGNOSRCMASK relies on the caller for a source with no bits
  // set above the field's length.
  tdef* regdef = hlcgbits_type_of_size(sreg.subset_size);
  const std::int32_t register_bits = 8 * tcgsize_byte_size[sreg.subset_size];
  const std::int32_t s = sreg.start_bit;
  const std::int32_t n = sreg.bit_length;
  // A field as wide as its register has no neighbours to keep, so it can be overwritten outright
  // instead of cleared and combined.
  const bool whole = n >= register_bits;
  std::uint64_t m = hlcgbits_outside_field(s, n);
  TRegister t = 0;
  if (option == SL_REG || option == SL_REGNOSRCMASK) {
    t = new_integer_register(list, regdef);
    // The value is widened to the container type before the shift; shifted in a narrower source
    // type, its upper bits would be lost.
    move_register_to_register(list, fromdef, regdef, source, t);
    operation_constant_register(list, OP_SHL, regdef, s, t);
    // The complement of m is the field's own mask in its final position. Storing 0x1FF into 8 bits
    // from bit 8 gives 0x1FF00 after the shift, and the mask cuts it to 0xFF00 so that bit 16 of
    // the container is not disturbed.
    if (option == SL_REG) operation_constant_register(list, OP_AND, regdef, hlcgbits_constant(~m), t);
  }
  // Clearing is pointless before SL_SETMAX, which sets every bit of the field, and before a
  // whole-register move. SL_SETZERO does all its work here, even for a whole register, where m
  // comes down to 0.
  if (option != SL_SETMAX && (!whole || option == SL_SETZERO)) {
    // Keeps the constant within the operand size: for 4 bits from bit 0 of an 8-bit register, the
    // 64-bit mask ending in F0 is cut to 0xF0.
    if (register_bits < hlcgbits_native_bits) m &= hlcgbits_mask(register_bits);
    operation_constant_register(list, OP_AND, regdef, hlcgbits_constant(m), sreg.subset_register);
  }
  switch (option) {
    case SL_SETZERO:
      break;
    case SL_SETMAX:
      if (whole)
        load_constant_to_register(list, regdef, -1, sreg.subset_register);
      else
        operation_constant_register(list, OP_OR, regdef, hlcgbits_constant(hlcgbits_mask(n) << s),
                                    sreg.subset_register);
      break;
    case SL_REG:
    case SL_REGNOSRCMASK:
      // For a partial field the or depends on two earlier steps: the field's bits in the container
      // are already zero, and t has nothing set outside them.
      if (whole)
        move_register_to_register(list, regdef, regdef, t, sreg.subset_register);
      else
        operation_register_register(list, OP_OR, regdef, t, sreg.subset_register);
      break;
  }
}

void thlcgobj::store_register_to_register_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef, TRegister r,
                                                   const tsubsetregister& sreg) {
  // Nothing is known about the bits of r above the field's length, so the masking form is used.
  store_to_register_bitfield_with_option(list, fromdef, fielddef, r, sreg, SL_REG);
}

void thlcgobj::copy_register_bitfield_to_register_bitfield(TAsmList* list, tdef* fromfielddef, tdef* tofielddef,
                                                           const tsubsetregister& source,
                                                           const tsubsetregister& destination) {
  if (source.bit_length < destination.bit_length) {
    // The wider field is filled by the source's value, extended by its type.
    const TRegister r = new_integer_register(list, tofielddef);
    load_register_bitfield_to_register(list, fromfielddef, tofielddef, source, r);
    store_to_register_bitfield_with_option(list, tofielddef, tofielddef, r, destination, SL_REG);
    return;
  }
  // With a source at least as long as the destination, no extension is needed, so the bits move
  // straight into place with a single shift by the difference of the two start positions.
  tdef* sourcedef = hlcgbits_type_of_size(source.subset_size);
  tdef* destinationdef = hlcgbits_type_of_size(destination.subset_size);
  TRegister t = new_integer_register(list, destinationdef);
  // From bit 8 to bit 3 this is a right shift by 5. It is done in the source's type before the
  // move, because the field may lie in upper bits that a narrower destination type would cut off.
  if (destination.start_bit < source.start_bit) {
    const TRegister shifted = new_integer_register(list, sourcedef);
    operation_constant_register_to_register(list, OP_SHR, sourcedef, source.start_bit - destination.start_bit,
                                            source.subset_register, shifted);
    move_register_to_register(list, sourcedef, destinationdef, shifted, t);
  } else {
    // Here the order is reversed: the value is widened to the destination type first, since a left
    // shift in a narrower source register would push field bits out at the top.
    move_register_to_register(list, sourcedef, destinationdef, source.subset_register, t);
    operation_constant_register(list, OP_SHL, destinationdef, destination.start_bit - source.start_bit, t);
  }
  const std::uint64_t m = hlcgbits_outside_field(destination.start_bit, destination.bit_length);
  operation_constant_register(list, OP_AND, destinationdef, hlcgbits_constant(m), destination.subset_register);
  // The register was shifted as a whole, so t still carries the source field's neighbours. They
  // have to go before the or, or they would end up in the destination's neighbours.
  operation_constant_register(list, OP_AND, destinationdef, hlcgbits_constant(~m), t);
  operation_register_register(list, OP_OR, destinationdef, t, destination.subset_register);
}

void thlcgobj::store_register_bitfield_to_reference(TAsmList* list, tdef* fielddef, tdef* todef,
                                                    const tsubsetregister& sreg, const treference& ref) {
  // The memory operand is a complete value of type todef, not a field, so the bits are extracted
  // and extended to that type first and then stored as usual.
  const TRegister r = new_integer_register(list, todef);
  load_register_bitfield_to_register(list, fielddef, todef, sreg, r);
  store_register_to_reference(list, todef, todef, r, ref);
}

void thlcgobj::load_reference_to_register_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                   const treference& ref, const tsubsetregister& sreg) {
  // Reads a whole memory operand, converts it to the field's type and inserts its low bits. Bits
  // beyond the field's length are masked off by SL_REG.
  const TRegister r = new_integer_register(list, fielddef);
  load_reference_to_register(list, fromdef, fielddef, ref, r);
  store_to_register_bitfield_with_option(list, fielddef, fielddef, r, sreg, SL_REG);
}

void thlcgobj::load_constant_to_register_bitfield(TAsmList* list, tdef* /*fielddef*/, aint value,
                                                  const tsubsetregister& sreg) {
  // Both masks are worked out at compile time, so at most an and and an or are emitted, with no
  // work register.
  tdef* regdef = hlcgbits_type_of_size(sreg.subset_size);
  const std::int32_t register_bits = 8 * tcgsize_byte_size[sreg.subset_size];
  const std::uint64_t m = hlcgbits_outside_field(sreg.start_bit, sreg.bit_length);
  // The field's own bits, cut to the register's width so that the comparison with v below is
  // exact.
  const std::uint64_t inside = ~m & hlcgbits_mask(register_bits);
  // Value bits that do not fit are dropped. With start 4 and length 3, inside is 0x70: a value of
  // 13 shifts to 0xD0 and is stored as 0x50, while 7 gives 0x70, which equals inside and so skips
  // the and.
  const std::uint64_t v = (static_cast<std::uint64_t>(static_cast<std::int64_t>(value)) << sreg.start_bit) & inside;
  // Setting every bit of the field needs no clearing first.
  if (v != inside) operation_constant_register(list, OP_AND, regdef, hlcgbits_constant(m), sreg.subset_register);
  operation_constant_register(list, OP_OR, regdef, hlcgbits_constant(v), sreg.subset_register);
}

void thlcgobj::store_register_bitfield_to_location(TAsmList* list, tdef* fielddef, tdef* todef,
                                                   const tsubsetregister& sreg, const tlocation& loc) {
  // Picks the routine by the kind of destination. When the destination is itself a bit field,
  // todef is passed on as that field's type and so controls the extension into a longer one. Kinds
  // that match no test end in an internal error.
  if (is_integer_register_kind(loc.kind))
    load_register_bitfield_to_register(list, fielddef, todef, sreg, loc.register_);
  else if (is_subset_register_kind(loc.kind))
    copy_register_bitfield_to_register_bitfield(list, fielddef, todef, sreg, loc.sreg);
  else if (is_subset_reference_kind(loc.kind))
    copy_register_bitfield_to_memory_bitfield(list, fielddef, todef, sreg, loc.sref);
  else if (is_memory_kind(loc.kind))
    store_register_bitfield_to_reference(list, fielddef, todef, sreg, loc.reference);
  else
    report_internal_error(2010120406);
}

// ---------------------------------------------------------------------------
// Memory fields.

void thlcgobj::memory_bitfield_load_unit(const tsubsetreference& sref, tdef*& unitdef, bool& extra_load) {
  // Chooses the unit in which a memory field is read and written, and whether a second unit may be
  // needed. Loads and stores both ask here, so they agree on how a field is split. A table result
  // of 0 means there is no unit for the length.
  std::int32_t bytes = lookup_size_class_table(sref.bit_length);
  if (bytes == 0) report_internal_error(2006081310);
  // A unit has to fit one native work register, so a longer field is handled as two word-sized
  // units.
  if (bytes > build_word_size) bytes = build_word_size;
  if (sref.bit_length > 64) report_internal_error(2006081312);
  unitdef = hlcgbits_unsigned_of_bytes(bytes);
  const auto end = static_cast<std::uint8_t>(sref.start_bit + sref.bit_length);
  // A single bit cannot straddle two units. With a constant offset the end position decides: in an
  // 8-bit unit, 5 bits from bit 6 end at 11 and need a second unit. With the offset in a register,
  // a longer field might straddle, so the answer is yes and the emitted code decides at run time.
  extra_load = !(sref.bit_length == 1 || (sref.bit_index_register == 0 && end <= 8 * bytes));
}

void thlcgobj::load_memory_bitfield_to_register(TAsmList* list, tdef* fielddef, tdef* todef,
                                                const tsubsetreference& sref, TRegister r) {
  // Loads the first unit zero-extended into v and then follows one of four routes, by whether the
  // offset is constant and whether a second unit may be needed. The first route hands over to the
  // register-field extraction; the other three leave the extended value in v.
  tdef* unitdef = nullptr;
  bool extra_load = false;
  memory_bitfield_load_unit(sref, unitdef, extra_load);
  tdef* native = hlcgbits_native_def();
  const std::int32_t unit_bits = 8 * unitdef->byte_size();
  const std::int32_t s = sref.start_bit;
  const std::int32_t n = sref.bit_length;
  const bool big = hlcgbits_big_endian();
  const TRegister v = new_integer_register(list, native);
  load_reference_to_register(list, unitdef, native, sref.ref, v);
  const TRegister index = sref.bit_index_register;
  if (!extra_load && index == 0) {
    // Once loaded, the unit is an ordinary register field. Big-endian offsets count from the
    // unit's top, so they are turned round: in an 8-bit unit, 3 bits from offset 2 start at
    // register bit 8 - 2 - 3 = 3.
    const tsubsetregister field =
        hlcgbits_register_field(v, big ? unit_bits - s - n : s, n, hlcgbits_native_size);
    load_register_bitfield_to_register(list, fielddef, todef, field, r);
    return;
  }
  const bool is_signed = hlcgbits_signed_field(fielddef);
  // With an offset register and no second unit, the field is a single bit, as the unit choice
  // allows this pair for length 1 alone.
  if (!extra_load) {
    // The shifts below use the index register by itself, so a constant start beside it would be
    // ignored; it must be 0.
    if (s != 0) report_internal_error(2006081510);
    if (big) {
      // The left shift brings the field to the top of the unit, not of the register. For one bit
      // at index 2 of an 8-bit unit, left by 2 and right by 7 puts it at bit 0.
      operation_register_register(list, OP_SHL, native, index, v);
      if (is_signed) {
        // Moves the unit's top up to the register's top, which also discards what the index shift
        // left above the unit; the arithmetic shift then copies the sign.
        operation_constant_register(list, OP_SHL, native, hlcgbits_native_bits - unit_bits, v);
        operation_constant_register(list, OP_SAR, native, hlcgbits_native_bits - n, v);
      } else {
        operation_constant_register(list, OP_SHR, native, unit_bits - n, v);
      }
    } else {
      operation_register_register(list, OP_SHR, native, index, v);
      if (is_signed) {
        operation_constant_register(list, OP_SHL, native, hlcgbits_native_bits - n, v);
        operation_constant_register(list, OP_SAR, native, hlcgbits_native_bits - n, v);
      }
    }
    // The shifts can leave other bits of the unit above the field in either byte order, so an
    // unsigned value is cut to its length here. A signed one has already been extended.
    if (!is_signed) operation_constant_register(list, OP_AND, native, hlcgbits_constant(hlcgbits_mask(n)), v);
  } else if (index == 0) {
    // A constant offset that crosses the boundary needs the second unit in every case, so it is
    // loaded without a test.
    const TRegister w = new_integer_register(list, native);
    load_reference_to_register(list, unitdef, native, hlcgbits_second_unit(sref.ref, unit_bits), w);
    merge_split_memory_bitfield(list, fielddef, unit_bits, sref, v, w);
  } else {
    if (s != 0) report_internal_error(2006080610);
    merge_split_memory_bitfield_indexed(list, fielddef, unit_bits, sref, v);
  }
  // The value in v is already extended to the native width, so r is written at that width too and
  // todef plays no part on these routes.
  const TRegister wide = current_cg->resize_register(list, r, hlcgbits_native_size);
  current_cg->move_register_to_register(list, hlcgbits_native_size, hlcgbits_native_size, v, wide);
}

void thlcgobj::merge_split_memory_bitfield(TAsmList* list, tdef* fielddef, std::int32_t unit_bits,
                                           const tsubsetreference& sref, TRegister v, TRegister w) {
  // Joins a field split over two loaded units and leaves the extended result in v; w is used up.
  // The running example is an 8-bit unit, start 6 and length 5, which puts 2 bits in the first
  // unit and makes e 3.
  tdef* native = hlcgbits_native_def();
  const std::int32_t s = sref.start_bit;
  const std::int32_t n = sref.bit_length;
  const std::int32_t e = n - (unit_bits - s);  // the field's bits in the second unit
  const bool is_signed = hlcgbits_signed_field(fielddef);
  if (hlcgbits_big_endian()) {
    // In big-endian order the first unit holds the field's high bits, so the sign comes from v.
    // With 32-bit registers the example shifts left by 30 and right by 27, leaving the two bits at
    // 4 and 3 with three zero bits below for w.
    if (is_signed) {
      operation_constant_register(list, OP_SHL, native, hlcgbits_native_bits - unit_bits + s, v);
      operation_constant_register(list, OP_SAR, native, hlcgbits_native_bits - n, v);
    } else {
      // Makes room for the second unit's e bits; the mask then removes the bits that preceded the
      // field in the first unit. A field of native length has nothing above it to remove.
      operation_constant_register(list, OP_SHL, native, e, v);
      if (n != hlcgbits_native_bits)
        operation_constant_register(list, OP_AND, native, hlcgbits_constant(hlcgbits_mask(n)), v);
    }
    // Keeps the top e bits of the second unit, the field's low end. It must be a logical shift,
    // since ones above them would spoil the part already in v.
    operation_constant_register(list, OP_SHR, native, unit_bits - e, w);
  } else {
    // In little-endian order the first unit holds the low bits, which run up to the unit's end, so
    // the shift alone isolates them.
    operation_constant_register(list, OP_SHR, native, s, v);
    if (is_signed) {
      // The sign sits in the second unit. The left shift, equal to the native width minus e, puts
      // the field's last bit at the register's top; the shift back leaves w's part above the
      // unit_bits - s low bits, which are zero.
      operation_constant_register(list, OP_SHL, native, hlcgbits_native_bits - n + unit_bits - s, w);
      operation_constant_register(list, OP_SAR, native, hlcgbits_native_bits - n, w);
    } else {
      // Places the second unit's bits directly above those from the first: in the example, left by
      // 2 and masked with 0x1F, which drops the bits that follow the field.
      operation_constant_register(list, OP_SHL, native, unit_bits - s, w);
      if (n != hlcgbits_native_bits)
        operation_constant_register(list, OP_AND, native, hlcgbits_constant(hlcgbits_mask(n)), w);
    }
  }
  // The two parts occupy different bits, with any sign copies lying above both, so a plain or
  // joins them.
  operation_register_register(list, OP_OR, native, w, v);
}

void thlcgobj::merge_split_memory_bitfield_indexed(TAsmList* list, tdef* fielddef, std::int32_t unit_bits,
                                                   const tsubsetreference& sref, TRegister v) {
  // As the constant-offset merge, but the split is known only at run time. The caller has loaded
  // just the first unit into v; the second is loaded behind a branch, so memory past the field's
  // last unit is not read needlessly.
  tdef* native = hlcgbits_native_def();
  tdef* unitdef = hlcgbits_unsigned_of_bytes(unit_bits / 8);
  const std::int32_t n = sref.bit_length;
  const TRegister i = sref.bit_index_register;
  const bool is_signed = hlcgbits_signed_field(fielddef);
  const TRegister w = new_integer_register(list, native);
  const treference second = hlcgbits_second_unit(sref.ref, unit_bits);
  const bool big = hlcgbits_big_endian();
  if (big) {
    // Extension can be done before the second unit is known, because the field's high bits are in
    // the first unit. If the field runs past the unit, zeros shifted in hold the places of the
    // missing low bits.
    operation_register_register(list, OP_SHL, native, i, v);
    if (is_signed) {
      operation_constant_register(list, OP_SHL, native, hlcgbits_native_bits - unit_bits, v);
      operation_constant_register(list, OP_SAR, native, hlcgbits_native_bits - n, v);
    } else {
      // Brings the field down from the unit's top to bit 0. The index shift may have left bits
      // above the unit, which the mask removes; in a unit of native width they have already fallen
      // out of the register.
      operation_constant_register(list, OP_SHR, native, unit_bits - n, v);
      if (unit_bits != hlcgbits_native_bits)
        operation_constant_register(list, OP_AND, native, hlcgbits_constant(hlcgbits_mask(n)), v);
    }
  } else {
    // Only the low part is in place here. Masking or sign extension waits until the second unit
    // may have added the high part.
    operation_register_register(list, OP_SHR, native, i, v);
  }
  // The second unit only when the field reaches into it.
  const TRegister t = new_integer_register(list, native);
  TAsmLabel* in_first = nullptr;
  current_asmdata->create_jump_label(in_first);
  // The field lies wholly in the first unit when the index is at most unit_bits - n. For 5 bits in
  // an 8-bit unit that holds up to index 3.
  compare_constant_register_and_branch(list, native, OC_BE, unit_bits - n, i, in_first);
  // Prepares the shift count for the second unit, negated by the next step. For an 8-bit unit,
  // length 5 and index 6, big-endian gets -5 and then 5, a right shift that leaves the top 3 bits;
  // little-endian gets -2 and then 2, a left shift that puts them above the 2 bits already in v.
  if (big)
    operation_constant_register_to_register(list, OP_ADD, native, n - 2 * unit_bits, i, t);
  else
    operation_constant_register_to_register(list, OP_SUB, native, unit_bits, i, t);
  operation_register_register(list, OP_NEG, native, t, t);
  load_reference_to_register(list, unitdef, native, second, w);
  operation_register_register(list, big ? OP_SHR : OP_SHL, native, t, w);
  operation_register_register(list, OP_OR, native, w, v);
  emit_label(list, in_first);
  // Placed after the label so that both paths pass through it: little-endian v may hold foreign
  // bits above the field whether or not a second unit was merged, and the sign bit is in position
  // only at this point.
  if (!big) {
    if (is_signed) {
      operation_constant_register(list, OP_SHL, native, hlcgbits_native_bits - n, v);
      operation_constant_register(list, OP_SAR, native, hlcgbits_native_bits - n, v);
    } else {
      operation_constant_register(list, OP_AND, native, hlcgbits_constant(hlcgbits_mask(n)), v);
    }
  }
}

void thlcgobj::store_to_memory_bitfield_with_option(TAsmList* list, tdef* fromdef, tdef* fielddef, TRegister source,
                                                    const tsubsetreference& sref, tsubsetloadopt option) {
  // Common writer for memory fields: reads one or two units, replaces the field's bits and writes
  // the units back, so neighbouring fields keep their values. The options mean the same as for
  // register fields, and SL_SETZERO and SL_SETMAX again need no source register.
  const std::int32_t s = sref.start_bit;
  const std::int32_t n = sref.bit_length;
  // The source type must supply every bit of the field; a narrower one has to be widened by the
  // caller.
  if (8 * fromdef->byte_size() < n) report_internal_error(2006081613);
  tdef* unitdef = nullptr;
  bool extra_load = false;
  memory_bitfield_load_unit(sref, unitdef, extra_load);
  tdef* native = hlcgbits_native_def();
  const std::int32_t unit_bits = 8 * unitdef->byte_size();
  const TCgSize unit_size = tcgsize_of_type(unitdef);
  const bool big = hlcgbits_big_endian();
  const TRegister i = sref.bit_index_register;
  const TRegister v = new_integer_register(list, native);
  load_reference_to_register(list, unitdef, native, sref.ref, v);

  // The part in the first unit when the offset is in a register.
  auto first_unit_indexed = [&] {
    // Cuts a hole for the new bits. SL_SETMAX has no need of it, as its or sets each bit anyway.
    if (option != SL_SETMAX) {
      const TRegister m = new_integer_register(list, native);
      if (big) {
        // The mask starts at the unit's top and moves down by the index. With 5 bits in an 8-bit
        // unit and index 6, 0xF8 becomes 0x03, and the bits shifted out at the bottom are those
        // that belong to the second unit.
        load_constant_to_register(list, native, hlcgbits_constant(hlcgbits_mask(n) << (unit_bits - n)), m);
        operation_register_register(list, OP_SHR, native, i, m);
      } else {
        load_constant_to_register(list, native, hlcgbits_constant(hlcgbits_mask(n)), m);
        // The same case in little-endian order: 0x1F shifted left by 6 is 0x7C0, of which 0xC0
        // lies in the unit. The rest lands above it and does not reach memory, because the store
        // is narrowed to the unit.
        operation_register_register(list, OP_SHL, native, i, m);
      }
      operation_register_register(list, OP_NOT, native, m, m);
      operation_register_register(list, OP_AND, native, m, v);
    }
    if (option != SL_SETZERO) {
      const TRegister t = new_integer_register(list, native);
      if (option == SL_SETMAX)
        load_constant_to_register(list, native, hlcgbits_constant(hlcgbits_mask(n)), t);
      else
        move_register_to_register(list, fromdef, native, source, t);
      if (big) {
        // The value takes the same path as the mask: binary 10110 becomes 0xB0 and, shifted right
        // by 6, leaves 10, its two high bits, at the unit's end.
        operation_constant_register(list, OP_SHL, native, unit_bits - n, t);
        if (option == SL_REG)
          operation_constant_register(list, OP_AND, native, hlcgbits_constant(hlcgbits_mask(n) << (unit_bits - n)),
                                      t);
        operation_register_register(list, OP_SHR, native, i, t);
      } else {
        // Masking has to come before the index shift, while the field's mask is still a constant;
        // afterwards its position is known only at run time.
        if (option == SL_REG)
          operation_constant_register(list, OP_AND, native, hlcgbits_constant(hlcgbits_mask(n)), t);
        operation_register_register(list, OP_SHL, native, i, t);
      }
      operation_register_register(list, OP_OR, native, t, v);
    }
  };
  // Converts the work register to the unit's type before storing, so bits above the unit are
  // dropped and exactly one unit is written.
  auto store_unit = [&](TRegister r, const treference& ref) {
    const TRegister u = new_integer_register(list, unitdef);
    move_register_to_register(list, native, unitdef, r, u);
    store_register_to_reference(list, unitdef, unitdef, u, ref);
  };

  if (!extra_load) {
    if (i == 0) {
      // The loaded unit is edited as a register field, with the same change of big-endian offset
      // as on loading, so that a field is written where it is read.
      const tsubsetregister field =
          hlcgbits_register_field(v, big ? unit_bits - s - n : s, n, hlcgbits_native_size);
      store_to_register_bitfield_with_option(list, fromdef, fielddef, source, field, option);
    } else {
      if (s != 0) report_internal_error(2006081710);
      if (n == hlcgbits_native_bits) report_internal_error(2006081711);
      first_unit_indexed();
    }
    store_unit(v, sref.ref);
    return;
  }
  const treference second = hlcgbits_second_unit(sref.ref, unit_bits);
  const TRegister w = new_integer_register(list, native);
  if (i == 0) {
    load_reference_to_register(list, unitdef, native, second, w);
    // With SL_SETZERO and SL_SETMAX there is no source register, and so no size to ask for; the
    // value is not used then.
    const TCgSize source_size = source == 0 ? OS_NO : tcgsize_of_register(source);
    // Writes one part of the field into one loaded unit. Constant fills need only the part's
    // position. Otherwise the matching bits of the source are copied as a field of equal length,
    // and that copy masks them itself, so it makes no difference here whether the source was
    // already masked.
    auto write_piece = [&](TRegister r, std::int32_t start, std::int32_t length, std::int32_t source_start) {
      const tsubsetregister piece = hlcgbits_register_field(r, start, length, hlcgbits_native_size);
      if (option == SL_SETZERO || option == SL_SETMAX)
        store_to_register_bitfield_with_option(list, fromdef, fielddef, 0, piece, option);
      else
        copy_register_bitfield_to_register_bitfield(
            list, fielddef, fielddef, hlcgbits_register_field(source, source_start, length, source_size), piece);
    };
    const std::int32_t first_length = unit_bits - s;
    const std::int32_t second_length = n - first_length;
    // With an 8-bit unit, start 6 and length 5, the parts are 2 and 3 bits long. Big-endian puts
    // source bits 3 and 4 at the bottom of the first unit; little-endian puts source bits 0 and 1
    // at bit 6.
    write_piece(v, big ? 0 : s, first_length, big ? n - first_length : 0);
    const TRegister narrow = current_cg->resize_register(list, v, unit_size);
    store_register_to_reference(list, unitdef, unitdef, narrow, sref.ref);
    // The remaining 3 bits go to the second unit: big-endian from source bit 0 to unit bit 16 - 5
    // - 6 = 5, little-endian from source bit 2 to unit bit 0.
    write_piece(w, big ? 2 * unit_bits - n - s : 0, second_length, big ? 0 : first_length);
    store_unit(w, second);
    return;
  }
  if (s != 0) report_internal_error(2006081812);
  if (n == hlcgbits_native_bits) report_internal_error(2006081713);
  // The first unit holds at least part of the field in either case, so it is changed and stored
  // before the test for the second.
  first_unit_indexed();
  store_unit(v, sref.ref);
  TAsmLabel* done = nullptr;
  current_asmdata->create_jump_label(done);
  // Skips the second unit when the field ended in the first. It is then neither read nor
  // rewritten, which matters because it may lie beyond the data.
  compare_constant_register_and_branch(list, native, OC_BE, unit_bits - n, i, done);
  load_reference_to_register(list, unitdef, native, second, w);
  const TRegister c = new_integer_register(list, native);
  // The same shift count as on loading, but applied in the opposite direction, since bits travel
  // from the value to the unit here.
  if (big)
    operation_constant_register_to_register(list, OP_ADD, native, n - 2 * unit_bits, i, c);
  else
    operation_constant_register_to_register(list, OP_SUB, native, unit_bits, i, c);
  operation_register_register(list, OP_NEG, native, c, c);
  if (option != SL_SETMAX) {
    const TRegister m = new_integer_register(list, native);
    // Selects the field's bits in the second unit. For an 8-bit unit, length 5 and index 6,
    // big-endian shifts 0x1F left by 5, leaving 0xE0 inside the unit; little-endian shifts it
    // right by 2 to 0x07.
    load_constant_to_register(list, native, hlcgbits_constant(hlcgbits_mask(n)), m);
    operation_register_register(list, big ? OP_SHL : OP_SHR, native, c, m);
    operation_register_register(list, OP_NOT, native, m, m);
    operation_register_register(list, OP_AND, native, m, w);
  }
  if (option != SL_SETZERO) {
    const TRegister t = new_integer_register(list, native);
    if (option == SL_SETMAX)
      load_constant_to_register(list, native, hlcgbits_constant(hlcgbits_mask(n)), t);
    else
      move_register_to_register(list, fromdef, native, source, t);
    // Big-endian needs no source mask: the left shift carries every bit above the field's length
    // past the unit's top, where the narrowed store drops it.
    if (big) {
      operation_register_register(list, OP_SHL, native, c, t);
    } else {
      // The right shift would bring source bits from above the field down into the unit, over its
      // neighbours, so they are cleared first.
      if (option == SL_REG)
        operation_constant_register(list, OP_AND, native, hlcgbits_constant(hlcgbits_mask(n)), t);
      operation_register_register(list, OP_SHR, native, c, t);
    }
    operation_register_register(list, OP_OR, native, t, w);
  }
  const TRegister narrow = current_cg->resize_register(list, w, unit_size);
  store_register_to_reference(list, unitdef, unitdef, narrow, second);
  emit_label(list, done);
}

void thlcgobj::store_register_to_memory_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef, TRegister r,
                                                 const tsubsetreference& sref) {
  store_to_memory_bitfield_with_option(list, fromdef, fielddef, r, sref, SL_REG);
}

void thlcgobj::copy_memory_bitfield_to_memory_bitfield(TAsmList* list, tdef* fromfielddef, tdef* tofielddef,
                                                       const tsubsetreference& source,
                                                       const tsubsetreference& destination) {
  // The source field is read completely before any unit of the destination is loaded, so the two
  // may share a unit. The value is extended by the source's type and then cut to the destination's
  // length.
  const TRegister r = new_integer_register(list, tofielddef);
  load_memory_bitfield_to_register(list, fromfielddef, tofielddef, source, r);
  store_to_memory_bitfield_with_option(list, tofielddef, tofielddef, r, destination, SL_REG);
}

void thlcgobj::store_memory_bitfield_to_reference(TAsmList* list, tdef* fielddef, tdef* todef,
                                                  const tsubsetreference& sref, const treference& ref) {
  // Goes through a register of the target type, so the extended value is stored whole, with no
  // reading back of what was there.
  const TRegister r = new_integer_register(list, todef);
  load_memory_bitfield_to_register(list, fielddef, todef, sref, r);
  store_register_to_reference(list, todef, todef, r, ref);
}

void thlcgobj::load_reference_to_memory_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                 const treference& ref, const tsubsetreference& sref) {
  // The operand is converted to the field's type on loading; SL_REG then drops whatever exceeds
  // the field's length.
  const TRegister r = new_integer_register(list, fielddef);
  load_reference_to_register(list, fromdef, fielddef, ref, r);
  store_to_memory_bitfield_with_option(list, fielddef, fielddef, r, sref, SL_REG);
}

void thlcgobj::load_constant_to_memory_bitfield(TAsmList* list, tdef* fielddef, aint value,
                                                const tsubsetreference& sref) {
  const std::int32_t n = sref.bit_length;
  // Cuts the constant to the field first, so the choice of option rests on the bits really stored.
  // In a 3-bit field, 7 and -1 both select SL_SETMAX, while 8 selects SL_SETZERO. A one-bit field
  // therefore needs no source register at all.
  std::uint64_t bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  if (n < 64) bits &= hlcgbits_mask(n);
  tsubsetloadopt option = SL_REGNOSRCMASK;
  if (bits == hlcgbits_mask(n))
    option = SL_SETMAX;
  else if (bits == 0)
    option = SL_SETZERO;
  TRegister r = 0;
  tdef* sourcedef = fielddef;
  if (option == SL_REGNOSRCMASK) {
    // The constant's bits above the field must stay zero on their way into
    // the unit: held in an unsigned type, a field as wide as its type is
    // not sign-extended.
    if (fielddef->def_kind == orddef || fielddef->def_kind == enumdef)
      sourcedef = unsigned_integer_type_of_same_size(fielddef);
    r = new_integer_register(list, sourcedef);
    load_constant_to_register(list, sourcedef, hlcgbits_constant(bits), r);
  }
  store_to_memory_bitfield_with_option(list, sourcedef, fielddef, r, sref, option);
}

void thlcgobj::store_memory_bitfield_to_location(TAsmList* list, tdef* fielddef, tdef* todef,
                                                 const tsubsetreference& sref, const tlocation& loc) {
  // Same choice by destination kind as for register fields. Each route brings the value into a
  // register first, and todef is the field type when the destination is a bit field.
  if (is_integer_register_kind(loc.kind))
    load_memory_bitfield_to_register(list, fielddef, todef, sref, loc.register_);
  else if (is_subset_register_kind(loc.kind))
    copy_memory_bitfield_to_register_bitfield(list, fielddef, todef, sref, loc.sreg);
  else if (is_subset_reference_kind(loc.kind))
    copy_memory_bitfield_to_memory_bitfield(list, fielddef, todef, sref, loc.sref);
  else if (is_memory_kind(loc.kind))
    store_memory_bitfield_to_reference(list, fielddef, todef, sref, loc.reference);
  else
    report_internal_error(2010120407);
}

void thlcgobj::copy_memory_bitfield_to_register_bitfield(TAsmList* list, tdef* fromfielddef, tdef* tofielddef,
                                                         const tsubsetreference& sref, const tsubsetregister& sreg) {
  // The value passes through a register of the destination field's type, so a longer destination
  // is filled by the source's sign or zero extension.
  const TRegister r = new_integer_register(list, tofielddef);
  load_memory_bitfield_to_register(list, fromfielddef, tofielddef, sref, r);
  store_to_register_bitfield_with_option(list, tofielddef, tofielddef, r, sreg, SL_REG);
}

void thlcgobj::copy_register_bitfield_to_memory_bitfield(TAsmList* list, tdef* fromfielddef, tdef* tofielddef,
                                                         const tsubsetregister& sreg, const tsubsetreference& sref) {
  // The reverse direction: extraction from the container register comes first, then the read,
  // change and write of the memory units.
  const TRegister r = new_integer_register(list, tofielddef);
  load_register_bitfield_to_register(list, fromfielddef, tofielddef, sreg, r);
  store_to_memory_bitfield_with_option(list, tofielddef, tofielddef, r, sref, SL_REG);
}

void thlcgobj::store_location_to_register_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                   const tlocation& loc, const tsubsetregister& sreg) {
  // Constants get their own route, since their masks can be worked out at compile time; fromdef is
  // not consulted for them, and excess bits are dropped. The other kinds pass fromdef as the type
  // of the value being read.
  if (loc.kind == LOC_CONSTANT)
    load_constant_to_register_bitfield(list, fielddef, static_cast<aint>(loc.value), sreg);
  else if (is_integer_register_kind(loc.kind))
    store_register_to_register_bitfield(list, fromdef, fielddef, loc.register_, sreg);
  else if (is_subset_register_kind(loc.kind))
    copy_register_bitfield_to_register_bitfield(list, fromdef, fielddef, loc.sreg, sreg);
  else if (is_subset_reference_kind(loc.kind))
    copy_memory_bitfield_to_register_bitfield(list, fromdef, fielddef, loc.sref, sreg);
  else if (is_memory_kind(loc.kind))
    load_reference_to_register_bitfield(list, fromdef, fielddef, loc.reference, sreg);
  else
    report_internal_error(2010120404);
}

void thlcgobj::store_location_to_memory_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                 const tlocation& loc, const tsubsetreference& sref) {
  // Counterpart for fields in memory, with the same kinds accepted. For a constant, the callee
  // also looks for the all-ones and all-zeros cases.
  if (loc.kind == LOC_CONSTANT)
    load_constant_to_memory_bitfield(list, fielddef, static_cast<aint>(loc.value), sref);
  else if (is_integer_register_kind(loc.kind))
    store_register_to_memory_bitfield(list, fromdef, fielddef, loc.register_, sref);
  else if (is_subset_register_kind(loc.kind))
    copy_register_bitfield_to_memory_bitfield(list, fromdef, fielddef, loc.sreg, sref);
  else if (is_subset_reference_kind(loc.kind))
    copy_memory_bitfield_to_memory_bitfield(list, fromdef, fielddef, loc.sref, sref);
  else if (is_memory_kind(loc.kind))
    load_reference_to_memory_bitfield(list, fromdef, fielddef, loc.reference, sref);
  else
    report_internal_error(2010120405);
}

// ---------------------------------------------------------------------------
// Single bits.

tsubsetregister thlcgobj::bit_as_register_bitfield(tdef* valuedef, aint bit, TRegister r) {
  // Presents one numbered bit of a value as a field of length 1. On big-endian targets bit 0 is
  // the most significant: in a 32-bit value bit 0 becomes register bit 31, where little-endian
  // keeps 0. The number must be below the value's width.
  const TCgSize size = tcgsize_of_type(valuedef);
  const std::int32_t bits = 8 * tcgsize_byte_size[size];
  const auto n = static_cast<std::int32_t>(bit);
  return hlcgbits_register_field(r, hlcgbits_big_endian() ? bits - n - 1 : n, 1, size);
}

tsubsetreference thlcgobj::bit_as_memory_bitfield(aint bit, tdef* /*valuedef*/, const treference& ref) {
  tsubsetreference field{};
  field.ref = ref;
  // Splits the number into a byte offset and a position in that byte: bit 13 is bit 5 of byte 1.
  // The position is left as counted in memory, since the memory-field routines make the big-endian
  // conversion themselves.
  const aint byte = bit / 8;
  field.ref.offset += byte;
  // A moved address may be less aligned than the original, so the alignment is lowered to fit;
  // with byte 0 it stays as given.
  if (byte != 0)
    field.ref.alignment = static_cast<std::uint8_t>(
        largest_dividing_alignment(ref.alignment == 0 ? 1 : ref.alignment, static_cast<std::int32_t>(byte)));
  field.bit_index_register = 0;
  field.start_bit = static_cast<std::uint8_t>(bit % 8);
  field.bit_length = 1;
  return field;
}

tsubsetreference thlcgobj::register_indexed_bit_as_memory_bitfield(TAsmList* list, tdef* numberdef, tdef* valuedef,
                                                                  TRegister number, const treference& ref) {
  // Run-time version of the same split: the number shifted right by 3 indexes the byte, and its
  // low three bits select the bit, so 13 gives byte 1 and bit 5. The pointer-sized type is needed
  // because the first part enters an address.
  tdef* address_sized = ptr_uint_type;
  const TRegister t = new_integer_register(list, address_sized);
  move_register_to_register(list, numberdef, address_sized, number, t);
  operation_constant_register(list, OP_SHR, address_sized, 3, t);
  tsubsetreference field{};
  field.ref = ref;
  if (ref.index != 0) {
    // One index register: the reference's own moves into its address.
    const TRegister a = new_address_register(list, void_pointer_type);
    load_address_to_register(list, valuedef, void_pointer_type, ref, a);
    make_base_reference(field.ref, a, 0, ref.temp_position, ref.alignment, ref.volatility);
  }
  field.ref.index = t;
  field.ref.scale_factor = 1;
  // Starts again from the original number, because t was shifted in place and has lost the low
  // three bits.
  const TRegister b = new_integer_register(list, address_sized);
  move_register_to_register(list, numberdef, address_sized, number, b);
  operation_constant_register(list, OP_AND, address_sized, 7, b);
  field.bit_index_register = b;
  // The whole position is in the register, and the memory-field routines insist on a start of 0
  // then. Length 1 keeps the access to one unit.
  field.start_bit = 0;
  field.bit_length = 1;
  return field;
}

void thlcgobj::test_bit_register_index_in_register(TAsmList* list, tdef* /*numberdef*/, tdef* valuedef, tdef* todef,
                                                   TRegister number, TRegister value, TRegister destination) {
  // The unsigned type makes the result 0 or 1 when it is widened to todef, and 8 times its size
  // below is the value's full width.
  tdef* unsigned_value = hlcgbits_unsigned_value_type(valuedef);
  const TRegister d = new_integer_register(list, unsigned_value);
  if (hlcgbits_big_endian()) {
    // Lifts the wanted bit to the value's top, then brings it down to bit 0. For an 8-bit value
    // and number 2 that is left by 2 and right by 7; nothing else is left, so no mask is needed.
    operation_register_register_to_register(list, OP_SHL, unsigned_value, number, value, d);
    operation_constant_register(list, OP_SHR, unsigned_value, 8 * unsigned_value->byte_size() - 1, d);
  } else {
    operation_register_register_to_register(list, OP_SHR, unsigned_value, number, value, d);
    operation_constant_register(list, OP_AND, unsigned_value, 1, d);
  }
  move_register_to_register(list, unsigned_value, todef, d, destination);
}

void thlcgobj::test_bit_constant_index_in_reference(TAsmList* list, tdef* valuedef, tdef* todef, aint bit,
                                                    const treference& ref, TRegister destination) {
  // The field is typed as an unsigned byte, so a set bit loads as 1 rather than being
  // sign-extended to -1.
  load_memory_bitfield_to_register(list, integer_type_for_ordtype(u8bit), todef,
                                   bit_as_memory_bitfield(bit, valuedef, ref), destination);
}

void thlcgobj::test_bit_constant_index_in_register(TAsmList* list, tdef* valuedef, tdef* todef, aint bit,
                                                   TRegister value, TRegister destination) {
  load_register_bitfield_to_register(list, hlcgbits_unsigned_value_type(valuedef), todef,
                                     bit_as_register_bitfield(valuedef, bit, value), destination);
}

void thlcgobj::test_bit_constant_index_in_register_bitfield(TAsmList* list, tdef* valuedef, tdef* todef, aint bit,
                                                            const tsubsetregister& sreg, TRegister destination) {
  // The bit's position is worked out inside the value and then moved by the value's own start: on
  // little-endian, bit 2 of a value held from bit 8 is register bit 10. The size must be that of
  // the containing register, because the shifted position may lie beyond the value's type.
  tsubsetregister field = bit_as_register_bitfield(valuedef, bit, sreg.subset_register);
  field.start_bit = static_cast<std::uint8_t>(field.start_bit + sreg.start_bit);
  field.subset_size = sreg.subset_size;
  load_register_bitfield_to_register(list, hlcgbits_unsigned_value_type(valuedef), todef, field, destination);
}

void thlcgobj::test_bit_register_index_in_reference(TAsmList* list, tdef* numberdef, tdef* valuedef, tdef* todef,
                                                    TRegister number, const treference& ref, TRegister destination) {
  // The address arithmetic is emitted while the second argument is built, so it precedes the load
  // that uses it.
  load_memory_bitfield_to_register(list, integer_type_for_ordtype(u8bit), todef,
                                   register_indexed_bit_as_memory_bitfield(list, numberdef, valuedef, number, ref),
                                   destination);
}

void thlcgobj::test_bit_register_index_in_location(TAsmList* list, tdef* numberdef, tdef* valuedef, tdef* todef,
                                                   TRegister number, const tlocation& loc, TRegister destination) {
  // Brings the value into a register where it is not there yet, then shares one test. Memory
  // operands return early, as loading the single byte that holds the bit avoids reading the whole
  // value.
  TRegister value = 0;
  switch (loc.kind) {
    case LOC_CONSTANT:
      value = new_integer_register(list, valuedef);
      load_constant_to_register(list, valuedef, static_cast<aint>(loc.value), value);
      break;
    case LOC_REGISTER:
    case LOC_CREGISTER:
      value = loc.register_;
      break;
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
      value = new_integer_register(list, valuedef);
      load_register_bitfield_to_register(list, valuedef, valuedef, loc.sreg, value);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      test_bit_register_index_in_reference(list, numberdef, valuedef, todef, number, loc.reference, destination);
      return;
    default:
      report_internal_error(2010120411);
  }
  test_bit_register_index_in_register(list, numberdef, valuedef, todef, number, value, destination);
}

void thlcgobj::test_bit_constant_index_in_location(TAsmList* list, tdef* valuedef, tdef* todef, aint bit,
                                                   const tlocation& loc, TRegister destination) {
  // Constants are not accepted here, unlike in the test with a run-time number; they end in the
  // internal error.
  switch (loc.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      test_bit_constant_index_in_register(list, valuedef, todef, bit, loc.register_, destination);
      break;
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
      test_bit_constant_index_in_register_bitfield(list, valuedef, todef, bit, loc.sreg, destination);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      test_bit_constant_index_in_reference(list, valuedef, todef, bit, loc.reference, destination);
      break;
    default:
      report_internal_error(2010120410);
  }
}

void thlcgobj::set_bit_register_index_in_register(TAsmList* list, bool set, tdef* /*numberdef*/, tdef* valuedef,
                                                  TRegister number, TRegister r) {
  // Builds a mask with the one bit set and applies it to r in place. The number must be below the
  // value's width.
  const TRegister d = new_integer_register(list, valuedef);
  if (hlcgbits_big_endian()) {
    const std::int32_t bits = 8 * valuedef->byte_size();
    // Starts from the most significant bit, which is number 0 on big-endian targets: for 8 bits
    // and number 2, 0x80 becomes 0x20. The little-endian branch gets 4 for the same number.
    load_constant_to_register(list, valuedef, hlcgbits_constant(std::uint64_t{1} << (bits - 1)), d);
    operation_register_register(list, OP_SHR, valuedef, number, d);
  } else {
    load_constant_to_register(list, valuedef, 1, d);
    operation_register_register(list, OP_SHL, valuedef, number, d);
  }
  if (set) {
    operation_register_register(list, OP_OR, valuedef, d, r);
  } else {
    // To clear the bit, the mask is inverted so that the and keeps every other bit.
    operation_register_register(list, OP_NOT, valuedef, d, d);
    operation_register_register(list, OP_AND, valuedef, d, r);
  }
}

void thlcgobj::set_bit_constant_index_in_reference(TAsmList* list, bool set, tdef* valuedef, aint bit,
                                                   const treference& ref) {
  // A value of 1 or 0 fills a one-bit field completely, so it reduces to the all-ones or all-zeros
  // store and the byte's other seven bits are kept.
  load_constant_to_memory_bitfield(list, integer_type_for_ordtype(u8bit), set ? 1 : 0,
                                   bit_as_memory_bitfield(bit, valuedef, ref));
}

void thlcgobj::set_bit_constant_index_in_register(TAsmList* list, bool set, tdef* valuedef, aint bit, TRegister r) {
  // Setting the bit takes a single or, since the value then equals the whole field; clearing takes
  // the and with the surrounding mask.
  load_constant_to_register_bitfield(list, valuedef, set ? 1 : 0, bit_as_register_bitfield(valuedef, bit, r));
}

void thlcgobj::set_bit_constant_index_in_register_bitfield(TAsmList* list, bool set, tdef* valuedef, aint bit,
                                                           const tsubsetregister& sreg) {
  // Same repositioning as in the bit test: the number counts within the value, the start moves it
  // to the value's place in the register, and the size comes from that register.
  tsubsetregister field = bit_as_register_bitfield(valuedef, bit, sreg.subset_register);
  field.start_bit = static_cast<std::uint8_t>(field.start_bit + sreg.start_bit);
  field.subset_size = sreg.subset_size;
  load_constant_to_register_bitfield(list, valuedef, set ? 1 : 0, field);
}

void thlcgobj::set_bit_register_index_in_reference(TAsmList* list, bool set, tdef* numberdef, tdef* valuedef,
                                                   TRegister number, const treference& ref) {
  load_constant_to_memory_bitfield(list, integer_type_for_ordtype(u8bit), set ? 1 : 0,
                                   register_indexed_bit_as_memory_bitfield(list, numberdef, valuedef, number, ref));
}

void thlcgobj::set_bit_register_index_in_location(TAsmList* list, bool set, tdef* numberdef, tdef* valuedef,
                                                  TRegister number, const tlocation& loc) {
  // Accepts fewer kinds than the tests do: LOC_REGISTER, LOC_CREFERENCE and LOC_CONSTANT, which
  // can be tested, end in the internal error here.
  switch (loc.kind) {
    case LOC_CREGISTER:
      set_bit_register_index_in_register(list, set, numberdef, valuedef, number, loc.register_);
      break;
    // With a run-time number the bit has no constant position in the container, so the whole value
    // is extracted, changed and put back. Without the final store the change would stay in t.
    case LOC_CSUBSETREG: {
      const TRegister t = new_integer_register(list, valuedef);
      load_register_bitfield_to_register(list, valuedef, valuedef, loc.sreg, t);
      set_bit_register_index_in_register(list, set, numberdef, valuedef, number, t);
      store_register_to_register_bitfield(list, valuedef, valuedef, t, loc.sreg);
      break;
    }
    case LOC_REFERENCE:
      set_bit_register_index_in_reference(list, set, numberdef, valuedef, number, loc.reference);
      break;
    default:
      report_internal_error(2010120408);
  }
}

void thlcgobj::set_bit_constant_index_in_location(TAsmList* list, bool set, tdef* valuedef, aint bit,
                                                  const tlocation& loc) {
  // Takes the same three kinds as the run-time version. A value inside a register field is changed
  // in place here, because a constant number gives the bit a fixed position in the container.
  switch (loc.kind) {
    case LOC_CREGISTER:
      set_bit_constant_index_in_register(list, set, valuedef, bit, loc.register_);
      break;
    case LOC_CSUBSETREG:
      set_bit_constant_index_in_register_bitfield(list, set, valuedef, bit, loc.sreg);
      break;
    case LOC_REFERENCE:
      set_bit_constant_index_in_reference(list, set, valuedef, bit, loc.reference);
      break;
    default:
      report_internal_error(2010120409);
  }
}

}  // namespace qxc
