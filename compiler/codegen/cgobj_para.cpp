// The low-level code generator's parameter transfers: values into the
// places a call expects them, and on the callee side out of the parts
// they arrived in.
#include "codegen/cgobj.h"

#include <cstring>
#include <vector>

#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/tgobj.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {

namespace {

// Moves call arguments into the registers and stack slots that a parameter description assigns
// them, and on the callee's side back out again. Parameter registers are reserved before they are
// written, and the kind of each part then decides the transfer. Values that cannot go straight
// from one register file to another pass through a frame temporary and the matching memory
// routine. Arguments in memory are walked part by part, with a running offset and a count of the
// bytes left. The callee methods undo the placement given by shiftval and write odd-sized register
// tails in pieces.
bool cgpara_big_endian() { return target_system.endian == endian_big; }
// Both tests rely on the vector sizes forming two unbroken runs of size codes; a size added inside
// either run would count as a vector too.
bool cgpara_is_vector_size(TCgSize size) {
  return (size >= OS_M8 && size <= OS_M128) || (size >= OS_MS8 && size <= OS_MS128);
}
// Separates the parts of vector registers that hold one float, moved with the scalar shuffle, from
// those that hold a whole vector.
bool cgpara_is_scalar_float(TCgSize size) { return size == OS_F32 || size == OS_F64 || size == OS_F128; }

// Both constants follow build_pointer_size: 8 gives 8-byte registers and OS_64 addresses, anything
// else gives OS_32.
constexpr int cgpara_register_width = build_pointer_size;
constexpr TCgSize cgpara_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

// Describes a stack part as base plus offset. The alignment is that of the whole parameter, so a
// caller that fills a part further in has to lower it, as load_reference_to_parameter does.
treference cgpara_part_reference(const TCGPara& location, const TCGParaLocation& part) {
  treference ref;
  make_base_reference(ref, part.reference.base, static_cast<std::int32_t>(part.reference.offset), no_temp_position,
                      static_cast<std::uint8_t>(location.alignment), tvolatilityset());
  return ref;
}

// Address registers count as integer registers, so a pointer parameter can be loaded into either.
bool cgpara_integer_destination(TRegister r) {
  return register_type_of(r) == R_INTREGISTER || register_type_of(r) == R_ADDRESSREGISTER;
}

}  // namespace

void tcg::load_register_to_parameter(TAsmList* list, TCgSize size, TRegister r, const TCGPara& location) {
  // One register cannot fill several parts directly. The value goes to a temporary sized by the
  // parameter's type, and load_reference_to_parameter cuts it up. That routine reserves each part
  // itself, so this path returns before the reservation below.
  if (location.part_count() > 1) {
    treference temp;
    current_tg->allocate_temp_for_type(list, location.def->byte_size(), location.def, tt_persistent, temp);
    store_register_to_reference(list, size, size, r, temp);
    load_reference_to_parameter(list, size, temp, location);
    current_tg->release_temp(list, temp);
    return;
  }
  // Claimed before the code below asks for temporaries or writes to the parameter registers.
  paramanager->reserve_parameter_registers(list, location);
  const TCGParaLocation& part = *location.first_part;
  TRegister value = r;
  // A negative shiftval asks for the value further up in the register. The shift goes into a new
  // register so that r keeps its contents for the caller. Memory parts are stored unshifted.
  if (part.loc != LOC_REFERENCE && part.loc != LOC_CREFERENCE && part.shiftval < 0) {
    value = new_integer_register(list, part.size);
    operation_constant_register_to_register(list, OP_SHL, part.size, -part.shiftval, r, value);
  }
  switch (part.loc) {
    case LOC_REGISTER:
    case LOC_CREGISTER: move_register_to_register(list, size, part.size, value, part.register_); break;
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER: {
      // There is no direct move into a float part, so the value is written to the frame as an
      // integer and read back as a float.
      treference temp;
      const int bytes = tcgsize_byte_size[size];
      current_tg->allocate_temp(list, bytes, bytes, tt_normal, temp);
      store_register_to_reference(list, size, size, value, temp);
      load_fpu_reference_to_parameter(list, part.size, temp, location);
      current_tg->release_temp(list, temp);
      break;
    }
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      // This transfer accepts only 4-byte sizes on both sides.
      move_integer_register_to_mm_register(list, size, part.size, value, part.register_, scalar_move_shuffle);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      store_register_to_reference(list, size, part.size, value, cgpara_part_reference(location, part));
      break;
    default: report_internal_error(2002071004);
  }
}

void tcg::load_constant_to_parameter(TAsmList* list, TCgSize /*size*/, aint value, const TCGPara& location) {
  // The constant is placed with a single load or store, so a parameter in several parts cannot be
  // served here.
  location.require_single_part();
  paramanager->reserve_parameter_registers(list, location);
  const TCGParaLocation& part = *location.first_part;
  if (is_integer_register_kind(part.loc)) {
    // The shift is worked out at once instead of emitting an instruction. The unsigned type keeps
    // a left shift of a negative value well defined, and the mask keeps the count below 64. With
    // shiftval -32, a value of 5 becomes 0x500000000.
    if (part.shiftval < 0)
      value = static_cast<aint>(static_cast<std::uint64_t>(value) << ((-part.shiftval) & 63));
    load_constant_to_register(list, part.size, value, part.register_);
  } else if (is_memory_kind(part.loc)) {
    // Memory parts take the constant as it is, without the shift.
    store_constant_to_reference(list, part.size, value, cgpara_part_reference(location, part));
  } else {
    report_internal_error(2010053109);
  }
}

void tcg::load_reference_to_parameter(TAsmList* list, TCgSize size, const treference& ref,
                                      const TCGPara& location) {
  // The walk moves this copy's offset forward, so the caller's reference stays unchanged.
  // remaining counts the bytes of the parameter not yet passed.
  treference copy = ref;
  aint remaining = location.byte_size;
  const bool big = cgpara_big_endian();
  for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next) {
    // Parts are reserved one at a time, each just before it is filled.
    paramanager->reserve_parameter_part(list, *part);
    switch (part->loc) {
      case LOC_REGISTER:
      case LOC_CREGISTER: {
        const TRegister r = part->register_;
        // A value of known size that fits in one register is loaded at that size and extended to
        // the part's size; it must not have further parts.
        if (size != OS_NO && tcgsize_byte_size[size] <= cgpara_register_width) {
          location.require_single_part();
          load_reference_to_register(list, size, part->size, copy, r);
        } else if ((remaining == 1 || remaining == 2 || remaining == 4 || remaining == 8) &&
                   remaining <= cgpara_register_width) {
          // The bytes left form an ordinary access, so exactly those are read and nothing beyond
          // the end of the source. For 12 bytes in 8-byte parts, the second part has 4 bytes left
          // and reads just 4.
          load_reference_to_register(list, integer_tcgsize(remaining), part->size, copy, r);
        } else if (remaining < cgpara_register_width) {
          // With 8-byte registers this is the case of 3, 5, 6 or 7 bytes left. They are fetched in
          // pieces of 4, 2 and 1 and joined in r. The data runs out here, so no other part may
          // follow.
          if (part->next != nullptr) report_internal_error(2010052907);
          const aint c = remaining;
          aint d = c;
          bool loaded = false;
          if (c >= 4) {
            load_reference_to_register(list, OS_32, part->size, copy, r);
            // On big-endian the first bytes are the most significant, so they move up to make room
            // for the rest: with c = 7 the shift is 56 - 32 = 24 bits, space for three more bytes.
            if (big) operation_constant_register(list, OP_SHL, part->size, 8 * c - 32, r);
            copy.offset += 4;
            d = c - 4;
            loaded = true;
          }
          if (d > 1) {
            TRegister e = new_integer_register(list, part->size);
            load_reference_to_register(list, OS_16, part->size, copy, e);
            // f is what remains after this halfword. With c = 7, d is 3 and f is 1: little-endian
            // shifts the halfword by 8 * (7 - 3) = 32, above the first four bytes, while
            // big-endian shifts it by 8, leaving the low byte free.
            const aint f = d - 2;
            if (loaded) {
              operation_constant_register(list, OP_SHL, part->size, big ? 8 * f : 8 * (c - d), e);
              operation_register_register(list, OP_OR, part->size, e, r);
            } else if (big) {
              // No word was loaded before, as with c = 3, so this halfword starts r. On big-endian
              // it moves up by 8 bits to make room for the third byte; on little-endian it stays
              // at the bottom.
              operation_constant_register_to_register(list, OP_SHL, part->size, 8 * f, e, r);
            } else {
              move_register_to_register(list, part->size, part->size, e, r);
            }
            copy.offset += 2;
            d = f;
            loaded = true;
          }
          if (d == 1) {
            TRegister e = new_integer_register(list, part->size);
            load_reference_to_register(list, OS_8, part->size, copy, e);
            if (loaded) {
              // On little-endian the last byte is the highest: bit 48 for c = 7 and bit 16 for c =
              // 3. On big-endian it belongs at the bottom, which the earlier shifts left empty.
              if (!big) operation_constant_register(list, OP_SHL, part->size, 8 * (c - 1), e);
              operation_register_register(list, OP_OR, part->size, e, r);
            } else {
              move_register_to_register(list, part->size, part->size, e, r);
            }
            copy.offset += 1;
          }
          // Takes back the steps made for the pieces, so that the common advance at the end of the
          // loop counts this part only once.
          copy.offset -= c;
        } else {
          // At least a whole register's worth is left, so the full part can be read without
          // passing the end.
          load_reference_to_register(list, part->size, part->size, copy, r);
        }
        // The shift comes last, after the pieces have been joined, and moves the finished value up
        // by -shiftval bits.
        if (part->shiftval < 0) operation_constant_register(list, OP_SHL, part->size, -part->shiftval, r);
        break;
      }
      case LOC_FPUREGISTER:
      case LOC_CFPUREGISTER: load_reference_to_fpu_register(list, size, part->size, copy, part->register_); break;
      case LOC_MMREGISTER:
      case LOC_CMMREGISTER:
        // The part's own size picks the shuffle: a single float moves as a scalar, a vector moves
        // as a whole with no shuffle.
        if (cgpara_is_scalar_float(part->size))
          load_reference_to_mm_register(list, part->size, part->size, copy, part->register_, scalar_move_shuffle);
        else if (cgpara_is_vector_size(part->size))
          load_reference_to_mm_register(list, part->size, part->size, copy, part->register_, nullptr);
        else
          report_internal_error(2010053101);
        break;
      case LOC_REFERENCE:
      case LOC_CREFERENCE: {
        treference destination = cgpara_part_reference(location, *part);
        // A part that starts inside the parameter may be less aligned than its beginning. With 24
        // bytes in total and 16 remaining, it starts 8 bytes in, so a 16-byte alignment no longer
        // holds there.
        destination.alignment = static_cast<std::uint8_t>(largest_dividing_alignment(
            location.alignment, static_cast<std::int32_t>(location.byte_size - remaining)));
        copy_reference_to_parameter_reference(list, size, remaining, copy, destination, location, *part);
        break;
      }
      default: report_internal_error(2010053111);
    }
    // The two move together. After a partly filled last part remaining goes negative, 3 - 8 = -5
    // for instance, but the loop ends there and does not use it again.
    copy.offset += tcgsize_byte_size[part->size];
    remaining -= tcgsize_byte_size[part->size];
  }
}

void tcg::copy_reference_to_parameter_reference(TAsmList* list, TCgSize size, aint count,
                                                const treference& source, const treference& destination,
                                                const TCGPara& /*location*/, const TCGParaLocation& part) {
  // count is everything still left of the parameter, so a memory part has to be the last one.
  if (part.next != nullptr) report_internal_error(2010052906);
  // A value that fits in a register is copied with one load and one store and converted to the
  // part's size. Larger values, and those of no particular size, are copied as count bytes.
  if (size != OS_NO && tcgsize_byte_size[size] <= cgpara_register_width)
    copy_reference_to_reference(list, size, part.size, source, destination);
  else
    copy_block(list, source, destination, count);
}

void tcg::load_address_to_parameter(TAsmList* list, const treference& ref, const TCGPara& location) {
  location.require_single_part();
  const TCGParaLocation& part = *location.first_part;
  // The address can be computed straight in the parameter register, once that has been reserved.
  if (is_integer_register_kind(part.loc)) {
    paramanager->reserve_parameter_registers(list, location);
    load_address_to_register(list, ref, part.register_);
    return;
  }
  // Otherwise the address is worked out in a register of its own. load_register_to_parameter does
  // the reserving, which is why this path does not.
  TRegister r = new_address_register(list, cgpara_address_size);
  load_address_to_register(list, ref, r);
  load_register_to_parameter(list, cgpara_address_size, r, location);
}

void tcg::load_fpu_register_to_parameter(TAsmList* list, TCgSize size, TRegister r, const TCGPara& location) {
  paramanager->reserve_parameter_registers(list, location);
  const TCGParaLocation& part = *location.first_part;
  switch (part.loc) {
    case LOC_REGISTER:
    case LOC_CREGISTER: {
      // An integer part receives the float's bits by way of the frame: stored as a float here,
      // then read back as an integer by load_fpu_reference_to_parameter.
      treference temp;
      const int bytes = tcgsize_byte_size[size];
      current_tg->allocate_temp(list, bytes, bytes, tt_normal, temp);
      store_fpu_register_to_reference(list, size, size, r, temp);
      load_fpu_reference_to_parameter(list, size, temp, location);
      current_tg->release_temp(list, temp);
      break;
    }
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
      // One float register can fill only one part; values spread over several have to come from
      // memory.
      location.require_single_part();
      move_fpu_register_to_register(list, size, part.size, r, part.register_);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      location.require_single_part();
      store_fpu_register_to_reference(list, size, part.size, r, cgpara_part_reference(location, part));
      break;
    default: report_internal_error(2010053112);
  }
}

void tcg::load_fpu_reference_to_parameter(TAsmList* list, TCgSize size, const treference& ref,
                                          const TCGPara& location) {
  const TCGParaLocation& part = *location.first_part;
  switch (part.loc) {
    case LOC_REGISTER:
    case LOC_CREGISTER: {
      location.require_single_part();
      // The float is read as an integer of the same byte count, so a 4-byte float arrives as its
      // bit pattern, with no conversion.
      const int bytes = tcgsize_byte_size[size];
      load_reference_to_parameter(list, bytes == 16 ? OS_128 : integer_tcgsize(bytes), ref, location);
      break;
    }
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER: {
      paramanager->reserve_parameter_registers(list, location);
      // A value may occupy several float registers. Each takes its own size from the source and
      // the offset moves on by that much, so two OS_F64 parts read at offsets 0 and 8. A part of
      // another kind within the list ends in the error.
      treference copy = ref;
      for (const TCGParaLocation* p = location.first_part; p != nullptr; p = p->next) {
        if (p->loc != LOC_FPUREGISTER && p->loc != LOC_CFPUREGISTER) report_internal_error(2015031501);
        load_reference_to_fpu_register(list, p->size, p->size, copy, p->register_);
        copy.offset += tcgsize_byte_size[p->size];
      }
      break;
    }
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      location.require_single_part();
      // Copied as raw bytes without using a float register, so the bit pattern arrives unchanged.
      copy_block(list, ref, cgpara_part_reference(location, part), tcgsize_byte_size[size]);
      break;
    default: report_internal_error(200402201);
  }
}

void tcg::load_mm_register_to_parameter(TAsmList* list, TCgSize size, TRegister r, const TCGPara& location,
                                        pmmshuffle shuffle) {
  location.require_single_part();
  paramanager->reserve_parameter_registers(list, location);
  const TCGParaLocation& part = *location.first_part;
  switch (part.loc) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      // An integer register has no elements to rearrange, so only a null or empty shuffle is
      // accepted. The transfer itself uses the scalar shuffle and is limited to 4 bytes.
      if (shuffle != nullptr && !shuffle_is_empty(shuffle)) report_internal_error(2009112510);
      move_mm_register_to_integer_register(list, size, part.size, r, part.register_, scalar_move_shuffle);
      break;
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER: move_mm_register_to_register(list, size, part.size, r, part.register_, shuffle); break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      store_mm_register_to_reference(list, size, part.size, r, cgpara_part_reference(location, part), shuffle);
      break;
    default: report_internal_error(200310123);
  }
}

void tcg::load_mm_reference_to_parameter(TAsmList* list, TCgSize size, const treference& ref,
                                         const TCGPara& location, pmmshuffle shuffle) {
  location.require_single_part();
  const TCGParaLocation& part = *location.first_part;
  // The value is loaded at the part's size before any parameter register is reserved; the
  // reserving is left to load_mm_register_to_parameter.
  TRegister t = new_mm_register(list, part.size);
  load_reference_to_mm_register(list, size, part.size, ref, t, shuffle);
  // The elements were reordered by the load, so the register transfer gets a shuffle without the
  // reordering; otherwise it would be applied twice. The buffer has to live until that call
  // returns.
  if (shuffle_reorders(shuffle)) {
    std::vector<std::uint8_t> stripped_bytes = in_place_shuffle_copy(shuffle);
    auto* stripped = reinterpret_cast<tmmshuffle*>(stripped_bytes.data());
    load_mm_register_to_parameter(list, part.size, t, location, stripped);
  } else {
    load_mm_register_to_parameter(list, part.size, t, location, shuffle);
  }
}

void tcg::load_mm_location_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location,
                                        pmmshuffle shuffle) {
  // Only vector registers and memory are taken; an integer location belongs to
  // load_location_to_parameter.
  if (loc.kind == LOC_MMREGISTER || loc.kind == LOC_CMMREGISTER)
    load_mm_register_to_parameter(list, loc.size, loc.register_, location, shuffle);
  else if (is_memory_kind(loc.kind))
    load_mm_reference_to_parameter(list, loc.size, loc.reference, location, shuffle);
  else
    report_internal_error(200310123);
}

void tcg::load_location_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location) {
  // Float and vector registers are refused here. Vector locations go through
  // load_mm_location_to_parameter, which also takes the shuffle they need.
  switch (loc.kind) {
    case LOC_CONSTANT: load_constant_to_parameter(list, loc.size, loc.value, location); break;
    case LOC_REGISTER:
    case LOC_CREGISTER: load_register_to_parameter(list, loc.size, loc.register_, location); break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE: load_reference_to_parameter(list, loc.size, loc.reference, location); break;
    default: report_internal_error(2002032211);
  }
}

// ---------------------------------------------------------------------------
// Callee side.

void tcg::store_parameter_part_to_reference(TAsmList* list, const TCGParaLocation& part, const treference& ref,
                                            aint count, std::uint8_t alignment) {
  const bool big = cgpara_big_endian();
  // Writes count bytes of one incoming part to ref. Shifts act directly on the register the part
  // arrived in, so such a part can be stored only once: a second call would start from the shifted
  // value.
  switch (part.loc) {
    case LOC_REGISTER: {
      TRegister r = part.register_;
      TCgSize s = part.size;
      if (part.shiftval > 0) {
        operation_constant_register(list, OP_SHL, OS_64, part.shiftval, r);
      } else if (part.shiftval == -8 || part.shiftval == -16 || part.shiftval == -32) {
        // The value sits in the upper bytes of the register. Shifting it down by magnitude leaves
        // 8 - magnitude / 8 bytes: 4 for a shiftval of -32 and 6 for -16.
        const int magnitude = -part.shiftval;
        operation_constant_register(list, OP_SHR, OS_64, magnitude, r);
        TCgSize narrowed = integer_tcgsize(8 - magnitude / 8);
        // When no integer size matches the bytes left, such as the 7 left by a shiftval of -8, the
        // full 64 bits are kept and count decides how much is stored.
        if (narrowed == OS_NO) narrowed = OS_64;
        TRegister n = new_integer_register(list, narrowed);
        move_register_to_register(list, OS_64, narrowed, r, n);
        r = n;
        s = narrowed;
      }
      // The whole register fits in the bytes wanted, so one store is enough. With a smaller count
      // a full store would overwrite what lies behind the destination, so only count bytes are
      // written below.
      if (count >= tcgsize_byte_size[s]) {
        store_register_to_reference(list, s, s, r, ref);
        break;
      }
      treference at = reference_with_alignment(ref, alignment);
      const treference base = at;
      // Every store starts again from base, so offsets are measured from the beginning of the
      // destination and do not add up.
      auto store_at = [&](aint offset, TCgSize size) {
        at = base;
        at.offset += offset;
        store_register_to_reference(list, part.size, size, r, at);
      };
      // Drops the bits that were just stored, so that the next store again takes its bytes from
      // the low end.
      auto shift = [&](int bits) { operation_constant_register(list, OP_SHR, part.size, bits, r); };
      switch (count) {
        case 1: store_at(0, OS_8); break;
        case 2: store_at(0, OS_16); break;
        case 4: store_at(0, OS_32); break;
        case 8: store_at(0, OS_64); break;
        case 3:
          // The low end of the register is stored first, and byte order decides where it goes. For
          // 0x123456, big-endian writes 0x56 at offset 2 and then 0x1234 at 0; little-endian
          // writes 0x3456 at 0 and then 0x12 at 2.
          if (big) {
            store_at(2, OS_8);
            shift(8);
            store_at(0, OS_16);
          } else {
            store_at(0, OS_16);
            shift(16);
            store_at(2, OS_8);
          }
          break;
        case 5:
        case 6: {
          // Four bytes plus a tail of one or two. On big-endian the tail is in the low bits, so it
          // is stored first and shifted out by its own width; on little-endian the low four bytes
          // go first.
          const TCgSize tail = count == 5 ? OS_8 : OS_16;
          if (big) {
            store_at(4, tail);
            shift(count == 5 ? 8 : 16);
            store_at(0, OS_32);
          } else {
            store_at(0, OS_32);
            shift(32);
            store_at(4, tail);
          }
          break;
        }
        case 7:
          // Seven bytes are stored as 4, 2 and 1, with the last byte at offset 6. Big-endian
          // begins with that byte and works back to offset 0, little-endian goes forward, and each
          // shift equals the width just stored.
          if (big) {
            store_at(6, OS_8);
            shift(8);
            store_at(4, OS_16);
            shift(16);
            store_at(0, OS_32);
          } else {
            store_at(0, OS_32);
            shift(32);
            store_at(4, OS_16);
            shift(16);
            store_at(6, OS_8);
          }
          break;
        default: report_internal_error(2017080901);
      }
      break;
    }
    case LOC_FPUREGISTER:
      store_fpu_register_to_reference(list, part.size, part.size, part.register_, ref);
      break;
    case LOC_MMREGISTER:
      // The same choice of shuffle as on the caller's side: scalar for a single float, none for a
      // whole vector.
      if (cgpara_is_scalar_float(part.size))
        store_mm_register_to_reference(list, part.size, part.size, part.register_, ref, scalar_move_shuffle);
      else if (cgpara_is_vector_size(part.size))
        store_mm_register_to_reference(list, part.size, part.size, part.register_, ref, nullptr);
      else
        report_internal_error(2010053102);
      break;
    case LOC_REFERENCE: {
      treference source;
      make_base_reference(source, part.reference.base, static_cast<std::int32_t>(part.reference.offset),
                          no_temp_position, alignment, tvolatilityset());
      // When the variable lives in the very slot the caller filled, there is nothing to copy.
      if (source.base != ref.base || source.offset != ref.offset) copy_block(list, source, ref, count);
      break;
    }
    default: report_internal_error(2002081302);
  }
}

void tcg::load_parameter_part_to_register(TAsmList* list, TCgSize size, const TCGParaLocation& part, TRegister r,
                                          std::uint8_t alignment) {
  // The part's kind says where the value arrived, and the type of r says which register file it
  // has to reach; together they select the transfer.
  const TRegisterType type = register_type_of(r);
  switch (part.loc) {
    case LOC_REGISTER:
      // Undoes the caller's left shift, in the arriving register itself: with shiftval -32,
      // 0x500000000 becomes 5 again.
      if (part.shiftval < 0) operation_constant_register(list, OP_SHR, OS_64, -part.shiftval, part.register_);
      if (cgpara_integer_destination(r))
        move_register_to_register(list, part.size, size, part.register_, r);
      else if (type == R_FPUREGISTER)
        move_integer_register_to_fpu_register(list, part.size, size, part.register_, r);
      else if (type == R_MMREGISTER)
        move_integer_register_to_mm_register(list, part.size, size, part.register_, r, scalar_move_shuffle);
      else
        report_internal_error(2009112422);
      break;
    case LOC_FPUREGISTER:
      // A value that arrived in a float register can go only to another float register; there is
      // no way to the other files here.
      if (type != R_FPUREGISTER) report_internal_error(2015031401);
      move_fpu_register_to_register(list, part.size, size, part.register_, r);
      break;
    case LOC_MMREGISTER:
      // Going to an integer register uses the frame transfer, which is limited to 4-byte sizes.
      if (cgpara_integer_destination(r)) {
        move_mm_register_to_integer_register(list, part.size, size, part.register_, r, scalar_move_shuffle);
      } else if (type == R_MMREGISTER) {
        // A single float may be converted from part.size to size. A vector is moved whole at the
        // part's size, and size is not used.
        if (cgpara_is_scalar_float(part.size))
          move_mm_register_to_register(list, part.size, size, part.register_, r, scalar_move_shuffle);
        else if (cgpara_is_vector_size(part.size))
          move_mm_register_to_register(list, part.size, part.size, part.register_, r, nullptr);
        else
          report_internal_error(2010053102);
      } else {
        report_internal_error(2010053104);
      }
      break;
    case LOC_REFERENCE: {
      treference ref;
      make_base_reference(ref, part.reference.base, static_cast<std::int32_t>(part.reference.offset),
                          no_temp_position, alignment, tvolatilityset());
      // Memory can feed all three register files directly, each with its own load that converts
      // from part.size to size.
      if (cgpara_integer_destination(r))
        load_reference_to_register(list, part.size, size, ref, r);
      else if (type == R_FPUREGISTER)
        load_reference_to_fpu_register(list, part.size, size, ref, r);
      else if (type == R_MMREGISTER)
        load_reference_to_mm_register(list, part.size, size, ref, r, scalar_move_shuffle);
      else
        report_internal_error(2004101012);
      break;
    }
    default: report_internal_error(2002081302);
  }
}

}  // namespace qxc
