// The type-aware code generator's call operations: values into parameter
// locations part by part, calls by name and through registers, calls of the
// run-time support routines and forwarding routines.
#include <cstring>
#include <memory>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The memory slot of a parameter part, addressed from its base register.
treference hlcgcall_slot_reference(const TCGParaLocation& part, std::uint8_t alignment) {
  treference ref;
  make_base_reference(ref, part.reference.base, static_cast<std::int32_t>(part.reference.offset), no_temp_position,
                      alignment, tvolatilityset{});
  return ref;
}

// An alignment of zero or below counts as 1, so a slot with no known alignment is accessed as
// possibly unaligned.
std::uint8_t hlcgcall_alignment_of(const TCGPara& para) {
  return static_cast<std::uint8_t>(para.alignment > 0 ? para.alignment : 1);
}

// The fixed and the allocatable register kind count alike here, as in the two tests below; a
// caller that compared with just one of them would miss parts of the other.
bool hlcgcall_is_integer_part(const TCGParaLocation& part) {
  return part.loc == LOC_REGISTER || part.loc == LOC_CREGISTER;
}
bool hlcgcall_is_fpu_part(const TCGParaLocation& part) {
  return part.loc == LOC_FPUREGISTER || part.loc == LOC_CFPUREGISTER;
}
bool hlcgcall_is_mm_part(const TCGParaLocation& part) {
  return part.loc == LOC_MMREGISTER || part.loc == LOC_CMMREGISTER;
}

// A value at the high end of its register: shifted left by the magnitude.
void hlcgcall_shift_into_high_end(thlcgobj* hl, TAsmList* list, const TCGParaLocation& part) {
  // Only a negative shiftval asks for a shift. With -24 and a 32-bit part, the byte 0x41 becomes
  // 0x41000000; zero or a positive shiftval emits nothing. The register is changed in place, so it
  // must already hold the complete value.
  if (part.shiftval < 0) hl->operation_constant_register(list, OP_SHL, part.def, -part.shiftval, part.register_);
}

}  // namespace

// The answer decides in which order call_helper_with_arguments runs its loaders. Outside i386 it
// is false for any convention, which gives right to left.
bool pushes_parameters_left_to_right(tabstractprocdef* pd) {
#if defined(QXC_CPU_I386)
  return pd->calling_convention == pocall_pascal || pd->calling_convention == pocall_register;
#else
  (void)pd;
  return false;
#endif
}

// Handles a value that fits one part; a parameter split over several parts is rejected before any
// code is emitted. The target registers are reserved first, so that the scratch registers taken
// later cannot coincide with them.
void thlcgobj::load_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para) {
  para.require_single_part();
  paramanager->reserve_parameter_registers(list, para);
  const TCGParaLocation& part = *para.first_part;
  TRegister value = r;
  tdef* value_def = def;
  // The shift goes into a fresh register because r still belongs to the caller and may be read
  // again. Afterwards the value fills the part's type instead of def, so value_def must change
  // with it, or the move below would treat the shifted bits as a narrow value and could cut them
  // off. Memory slots are excluded: they take the value unshifted.
  if (is_register_location_kind(part.loc) && part.shiftval < 0) {
    value = new_integer_register(list, part.def);
    operation_constant_register_to_register(list, OP_SHL, part.def, -part.shiftval, r, value);
    value_def = part.def;
  }
  if (hlcgcall_is_integer_part(part)) {
    move_register_to_register(list, value_def, part.def, value, part.register_);
  } else if (hlcgcall_is_fpu_part(part)) {
    // An integer register reaches the floating-point register through memory: the bits are stored
    // in a temporary and loaded again by load_fpu_reference_to_parameter. The temporary is needed
    // only until that load is emitted, so it is released straight after.
    treference temp;
    current_tg->allocate_temp(list, def->byte_size(), def->natural_alignment(), tt_normal, temp);
    store_register_to_reference(list, value_def, part.def, value, temp);
    load_fpu_reference_to_parameter(list, part.def, temp, para);
    current_tg->release_temp(list, temp);
  } else if (hlcgcall_is_mm_part(part)) {
    move_integer_register_to_mm_register(list, value_def, part.def, value, part.register_, scalar_move_shuffle);
  } else if (part.loc == LOC_REFERENCE) {
    store_register_to_reference(list, value_def, part.def, value,
                                hlcgcall_slot_reference(part, hlcgcall_alignment_of(para)));
  } else {
    report_internal_error(2010120415);
  }
}

// The type is ignored; the width comes from the part. Constants can go to integer registers and to
// memory only, and a part of another kind ends in an internal error.
void thlcgobj::load_constant_to_parameter(TAsmList* list, tdef* /*def*/, aint value, const TCGPara& para) {
  para.require_single_part();
  paramanager->reserve_parameter_registers(list, para);
  const TCGParaLocation& part = *para.first_part;
  // The constant is shifted at compile time, so no shift instruction is needed. With a shiftval of
  // -24, the value 1 is loaded as 0x1000000. Going through the unsigned type keeps the shift a
  // plain movement of bits, also for negative values.
  if (is_register_location_kind(part.loc) && part.shiftval < 0)
    value = static_cast<aint>(static_cast<aword>(value) << -part.shiftval);
  if (hlcgcall_is_integer_part(part))
    load_constant_to_register(list, part.def, value, part.register_);
  else if (part.loc == LOC_REFERENCE)
    store_constant_to_reference(list, part.def, value, hlcgcall_slot_reference(part, hlcgcall_alignment_of(para)));
  else
    report_internal_error(2010120416);
}

// Walks the parts in order with two values that move together: work points at the next unread byte
// and remaining counts the bytes not yet passed. A 16-byte record in two 8-byte registers is read
// at offset 0 with 16 remaining, then at offset 8 with 8 remaining. A parameter without parts
// emits nothing.
void thlcgobj::load_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para) {
  std::int64_t remaining = para.byte_size;
  treference work = ref;
  // A scalar is loaded with its own type, so that it is widened to the register according to def.
  // Records and other values without a register size are passed as raw bytes instead, using the
  // type of the part.
  const bool scalar = tcgsize_of_type(def) != OS_NO && def->byte_size() <= 8;
  const bool big_endian = target_system.endian == endian_big;
  for (const TCGParaLocation* part = para.first_part; part != nullptr; part = part->next) {
    paramanager->reserve_parameter_part(list, *part);
    const std::int64_t part_bytes = tcgsize_byte_size[part->size];
    if (hlcgcall_is_integer_part(*part)) {
      const TRegister destination = part->register_;
      if (scalar) {
        // A scalar of at most 8 bytes must lie in one integer register, since the load below reads
        // the complete value at once.
        para.require_single_part();
        load_reference_to_register(list, def, part->def, work, destination);
        hlcgcall_shift_into_high_end(this, list, *part);
      } else if (remaining == 1 || remaining == 2 || remaining == 4 || remaining == 8) {
        load_reference_to_register(list, part->def, part->def, work, destination);
        hlcgcall_shift_into_high_end(this, list, *part);
      } else if (remaining == 3 || remaining == 5 || remaining == 6 || remaining == 7) {
        // An odd size: pieces of 4, 2 and 1 bytes combined in the register.
        if (part->next != nullptr) report_internal_error(2010052907);
        // After the pieces are combined, the value fills the low 8 * remaining bits of the
        // register. On a little-endian target the first byte in memory is the lowest one, on a
        // big-endian target the highest. Loading 8 bytes at once instead would read past the end
        // of the value.
        tdef* piece_def = part->def;
        std::int64_t loaded = 0;
        if (remaining >= 4) {
          load_reference_to_register(list, ulong_type, piece_def, work, destination);
          // Makes room below for the bytes still to come. With 7 bytes the first four move up by 8
          // * 7 - 32 = 24 bits, leaving 16 bits for the word and 8 for the last byte.
          if (big_endian) operation_constant_register(list, OP_SHL, piece_def, 8 * remaining - 32, destination);
          work.offset += 4;
          loaded = 4;
        }
        if (remaining - loaded >= 2) {
          // The number of bytes that follow this word, either 0 or 1. Big-endian targets need it
          // to place the word above them.
          const std::int64_t after = remaining - loaded - 2;
          TRegister g = new_integer_register(list, piece_def);
          load_reference_to_register(list, word_type, piece_def, work, g);
          if (loaded > 0) {
            // With 7 bytes, loaded is 4 and after is 1: the word moves up by 32 bits on a
            // little-endian target and by 8 on a big-endian one. With 6 bytes on a big-endian
            // target the shift is 0 and is left out.
            const std::int64_t shift = big_endian ? 8 * after : 8 * loaded;
            if (shift != 0) operation_constant_register(list, OP_SHL, piece_def, shift, g);
            operation_register_register(list, OP_OR, piece_def, g, destination);
          } else if (big_endian && after != 0) {
            // Reached for 3 bytes, where the word is the first piece and the destination holds
            // nothing yet, so it is written rather than combined. The shift by 8 leaves the low
            // byte free for the last piece.
            operation_constant_register_to_register(list, OP_SHL, piece_def, 8 * after, g, destination);
          } else {
            move_register_to_register(list, piece_def, piece_def, g, destination);
          }
          work.offset += 2;
          loaded += 2;
        }
        if (remaining - loaded == 1) {
          TRegister g = new_integer_register(list, piece_def);
          load_reference_to_register(list, byte_type, piece_def, work, g);
          if (loaded > 0) {
            // The last byte belongs at the bottom on a big-endian target, so it needs no shift
            // there. On a little-endian target it goes above what was loaded: 16 bits up for a
            // size of 3, 32 for 5 and 48 for 7.
            if (!big_endian) operation_constant_register(list, OP_SHL, piece_def, 8 * loaded, g);
            operation_register_register(list, OP_OR, piece_def, g, destination);
          } else {
            move_register_to_register(list, piece_def, piece_def, g, destination);
          }
          work.offset += 1;
          loaded += 1;
        }
        // Must follow the last piece, because the shift moves the combined value as a whole.
        hlcgcall_shift_into_high_end(this, list, *part);
        // Takes back the steps made piece by piece, so that the common step at the end of the loop
        // advances work once, as it does after the other branches.
        work.offset -= remaining;
      } else {
        // With more than 8 bytes left this part is filled completely, so one load of the part's
        // own type is enough.
        load_reference_to_register(list, part->def, part->def, work, destination);
      }
    } else if (hlcgcall_is_mm_part(*part)) {
      const TCgSize s = part->size;
      // A scalar float is loaded as a single element, a vector without a shuffle. Part sizes
      // outside these ranges are refused, since neither way of loading would fit them.
      const bool scalar_float = s == OS_F32 || s == OS_F64 || s == OS_F128;
      const bool vector = (s >= OS_M8 && s <= OS_M128) || (s >= OS_MS8 && s <= OS_MS128);
      if (!scalar_float && !vector) report_internal_error(2010053101);
      load_reference_to_mm_register(list, part->def, part->def, work, part->register_,
                                    scalar_float ? scalar_move_shuffle : nullptr);
    } else if (part->loc == LOC_REFERENCE) {
      // A memory part takes the rest of the value in one copy, so no part may follow it.
      if (part->next != nullptr) report_internal_error(2017073001);
      // The bytes that earlier parts already took. For 24 bytes with 16 remaining this is 8, and
      // the alignment claimed for the slot must also hold at that distance into the value.
      const std::int64_t passed = para.byte_size - remaining;
      const auto alignment = static_cast<std::uint8_t>(
          largest_dividing_alignment(hlcgcall_alignment_of(para), static_cast<std::int32_t>(passed)));
      const treference slot = hlcgcall_slot_reference(*part, alignment);
      // Only a complete scalar of at most 8 bytes is copied with its type, which allows a
      // conversion to the part's type. A record, or the tail of a value partly passed in
      // registers, is copied as a block.
      if (tcgsize_of_type(def) == OS_NO || remaining != def->byte_size() || remaining > 8)
        copy_block(list, part->def, work, slot);
      else
        copy_reference_to_reference(list, def, part->def, work, slot);
    } else {
      report_internal_error(2014032101);
    }
    // The last part may be larger than what is left: 3 bytes in a 4-byte part leave remaining at
    // -1. That does no harm, as the loop ends on the list of parts and not on this count.
    work.offset += part_bytes;
    remaining -= part_bytes;
  }
}

// Floating-point and vector registers are refused here; pass_location_value_to_parameter sends
// those to their own routines.
void thlcgobj::load_location_to_parameter(TAsmList* list, tdef* def, const tlocation& loc, const TCGPara& para) {
  if (loc.kind == LOC_CONSTANT)
    load_constant_to_parameter(list, def, loc.value, para);
  else if (is_integer_register_kind(loc.kind))
    load_register_to_parameter(list, def, loc.register_, para);
  else if (is_memory_kind(loc.kind))
    load_reference_to_parameter(list, def, loc.reference, para);
  else
    report_internal_error(2010120419);
}

void thlcgobj::load_address_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para) {
  para.require_single_part();
  const TCGParaLocation& part = *para.first_part;
  if (hlcgcall_is_integer_part(part)) {
    paramanager->reserve_parameter_part(list, part);
    load_address_to_register(list, def, part.def, ref, part.register_);
    return;
  }
  // For a part outside the integer registers, the address is first computed in a scratch register
  // and then passed like an ordinary value of the parameter's type.
  TRegister r = new_address_register(list, para.def);
  load_address_to_register(list, def, para.def, ref, r);
  load_register_to_parameter(list, para.def, r, para);
}

// Accepts integer, floating-point and memory parts. A vector part ends in an internal error, so a
// caller has to choose load_mm_reference_to_parameter for it, as pass_location_value_to_parameter
// does.
void thlcgobj::load_fpu_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref,
                                               const TCGPara& para) {
  para.require_single_part();
  const TCGParaLocation& part = *para.first_part;
  if (hlcgcall_is_integer_part(part)) {
    // The bit pattern, read as an integer of the part's size.
    if (def->byte_size() != tcgsize_byte_size[part.size]) report_internal_error(2014080603);
    // Taking the address as a pointer to the part's integer type makes the following load copy the
    // bits unchanged; with def the value would still be typed as a float. The new reference keeps
    // the temporary position and alignment of ref, because it names the same memory. Reserving the
    // register is left to load_reference_to_parameter.
    tdef* pointer = tpointerdef::shared_pointer_keep_unregistered(part.def);
    TRegister address = new_address_register(list, pointer);
    load_address_to_register(list, def, pointer, ref, address);
    treference through;
    make_base_reference(through, address, 0, ref.temp_position, ref.alignment, tvolatilityset{});
    load_reference_to_parameter(list, part.def, through, para);
  } else if (hlcgcall_is_fpu_part(part)) {
    paramanager->reserve_parameter_part(list, part);
    load_reference_to_fpu_register(list, def, part.def, ref, part.register_);
  } else if (part.loc == LOC_REFERENCE) {
    copy_block(list, def, ref, hlcgcall_slot_reference(part, hlcgcall_alignment_of(para)));
  } else {
    report_internal_error(2010120423);
  }
}

// The first part alone decides the route. The branches accept a single part only: two check it
// here, and the integer branch relies on the check in load_fpu_reference_to_parameter.
void thlcgobj::load_fpu_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para) {
  paramanager->reserve_parameter_registers(list, para);
  const TCGParaLocation& part = *para.first_part;
  if (hlcgcall_is_integer_part(part)) {
    // Through memory into the integer register file.
    treference temp;
    current_tg->allocate_temp(list, def->byte_size(), def->natural_alignment(), tt_normal, temp);
    store_fpu_register_to_reference(list, def, def, r, temp);
    load_fpu_reference_to_parameter(list, def, temp, para);
    current_tg->release_temp(list, temp);
  } else if (hlcgcall_is_fpu_part(part)) {
    para.require_single_part();
    move_fpu_register_to_register(list, def, para.def, r, part.register_);
  } else if (part.loc == LOC_REFERENCE) {
    para.require_single_part();
    store_fpu_register_to_reference(list, def, para.def, r, hlcgcall_slot_reference(part, hlcgcall_alignment_of(para)));
  } else {
    report_internal_error(2010120422);
  }
}

void thlcgobj::load_mm_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para,
                                             pmmshuffle shuffle) {
  para.require_single_part();
  paramanager->reserve_parameter_registers(list, para);
  const TCGParaLocation& part = *para.first_part;
  if (hlcgcall_is_integer_part(part)) {
    // A move to an integer register transfers one scalar and cannot rearrange elements, so a
    // shuffle that has something to do is refused instead of being dropped silently.
    if (shuffle != nullptr && !shuffle_is_empty(shuffle)) report_internal_error(2012071205);
    move_mm_register_to_integer_register(list, def, para.def, r, part.register_, scalar_move_shuffle);
  } else if (hlcgcall_is_mm_part(part)) {
    move_mm_register_to_register(list, def, para.def, r, part.register_, shuffle);
  } else if (part.loc == LOC_REFERENCE) {
    store_mm_register_to_reference(list, def, para.def, r, hlcgcall_slot_reference(part, hlcgcall_alignment_of(para)),
                                   shuffle);
  } else {
    report_internal_error(2012071204);
  }
}

// The value is loaded into a vector register first, applying the shuffle, and
// load_mm_register_to_parameter then takes it to its place, whichever kind of part that is.
void thlcgobj::load_mm_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para,
                                              pmmshuffle shuffle) {
  para.require_single_part();
  TRegister r = new_mm_register(list, para.def);
  load_reference_to_mm_register(list, def, para.def, ref, r, shuffle);
  // A shuffle that keeps the order can be given to both moves without changing the result. One
  // that reorders must act once only: swapping two elements in the load and again in the move
  // would restore the old order.
  if (shuffle == nullptr || !shuffle_reorders(shuffle)) {
    load_mm_register_to_parameter(list, para.def, r, para, shuffle);
    return;
  }
  // The register holds the elements in their new order already.
  std::vector<std::uint8_t> copy(1 + 2 * static_cast<std::size_t>(shuffle->len) + 1);
  std::memcpy(copy.data(), shuffle, 1 + static_cast<std::size_t>(shuffle->len));
  auto* plain = reinterpret_cast<tmmshuffle*>(copy.data());
  // Stripping works in place, so it is done on the local copy and the caller's shuffle stays
  // intact. The buffer has to live until the call below returns.
  strip_shuffle(plain);
  load_mm_register_to_parameter(list, para.def, r, para, plain);
}

void thlcgobj::load_mm_location_to_parameter(TAsmList* list, tdef* def, const tlocation& loc, const TCGPara& para,
                                             pmmshuffle shuffle) {
  if (loc.kind == LOC_MMREGISTER || loc.kind == LOC_CMMREGISTER)
    load_mm_register_to_parameter(list, def, loc.register_, para, shuffle);
  else if (is_memory_kind(loc.kind))
    load_mm_reference_to_parameter(list, def, loc.reference, para, shuffle);
  else
    report_internal_error(2012071202);
}

// Chooses the route from where the value is now and from the kind of the first part. Values in
// memory go through the floating-point routine unless the part is a vector register, and a
// location of a kind not listed ends in an internal error. The size is not used.
void thlcgobj::pass_location_value_to_parameter(TAsmList* list, tdef* def, const tlocation& loc,
                                                const TCGPara& para, aint /*size*/) {
  const TCGParaLocation& part = *para.first_part;
  const bool to_mm = hlcgcall_is_mm_part(part);
  const bool to_fpu = hlcgcall_is_fpu_part(part);
  const bool to_integer_fpu_or_memory = hlcgcall_is_integer_part(part) || to_fpu || part.loc == LOC_REFERENCE;
  if (is_integer_register_kind(loc.kind)) {
    load_location_to_parameter(list, def, loc, para);
  } else if (loc.kind == LOC_FPUREGISTER || loc.kind == LOC_CFPUREGISTER) {
    if (to_integer_fpu_or_memory) {
      load_fpu_register_to_parameter(list, def, loc.register_, para);
    } else if (to_mm) {
      // The value is converted in a copy of the location, so the caller's loc still describes the
      // original register. The type is held in a variable of its own for the same reason, and the
      // load uses that variable instead of def.
      tlocation copy = loc;
      tdef* mm_def = def;
      force_location_into_mm_register(list, copy, mm_def, false);
      load_mm_register_to_parameter(list, mm_def, copy.register_, para, scalar_move_shuffle);
    } else {
      report_internal_error(2011010210);
    }
  } else if (loc.kind == LOC_MMREGISTER || loc.kind == LOC_CMMREGISTER) {
    if (hlcgcall_is_integer_part(part) || to_mm || part.loc == LOC_REFERENCE) {
      load_mm_register_to_parameter(list, def, loc.register_, para, scalar_move_shuffle);
    } else if (to_fpu) {
      tlocation copy = loc;
      force_location_into_fpu_register(list, copy, def, false);
      load_fpu_register_to_parameter(list, def, copy.register_, para);
    } else {
      report_internal_error(200204249);
    }
  } else if (is_memory_kind(loc.kind)) {
    if (to_integer_fpu_or_memory)
      load_fpu_reference_to_parameter(list, def, loc.reference, para);
    else if (to_mm)
      load_mm_reference_to_parameter(list, def, loc.reference, para, scalar_move_shuffle);
    else
      report_internal_error(2011010211);
  } else {
    report_internal_error(2011010212);
  }
}

void thlcgobj::call_routine_by_name_static(TAsmList* list, tprocdef* pd, const shortstring& name,
                                           std::span<TCGPara* const> paras, tdef* forced_def, TCGPara& result) {
  call_routine_by_name(list, pd, name, paras, forced_def, false, result);
}

void thlcgobj::call_routine_by_name_plain(TAsmList* list, tprocdef* pd, const shortstring& name,
                                          std::span<TCGPara* const> paras, TCGPara& result) {
  call_routine_by_name(list, pd, name, paras, nullptr, false, result);
}

// With a forced type the location is computed anew and marked temporary, so the caller has to
// finish with clear_if_temporary, as call_helper_with_arguments does. Otherwise the location
// stored for pd is copied, which requires that its parameter locations were computed first.
void thlcgobj::call_result_location(tabstractprocdef* pd, tdef* forced_def, TCGPara& result) {
  if (forced_def != nullptr) {
    paramanager->compute_result_location(pd, callerside, forced_def, result);
    result.temporary = true;
    return;
  }
  pd->ensure_parameter_locations(callerside);
  paramanager->cached_result_location(pd, callerside).copy(result);
}

void thlcgobj::call_routine_definition(TAsmList* list, tprocdef* pd, std::span<TCGPara* const> paras,
                                       tdef* forced_def, TCGPara& result) {
  // The call may overwrite the volatile registers, so they are reserved around it to keep the
  // register allocator from leaving live values there. The release must follow the call, and
  // registers reserved for parameters should be given back before this point.
  reserve_volatile_registers(list);
  call_routine_by_name(list, pd, pd->assembler_name(), paras, forced_def, false, result);
  release_volatile_registers(list);
}

void thlcgobj::reserve_volatile_registers(TAsmList* list) { current_cg->reserve_volatile_registers(list); }
void thlcgobj::release_volatile_registers(TAsmList* list) { current_cg->release_volatile_registers(list); }
void thlcgobj::jump_to_symbol(TAsmList* list, const shortstring& name) { current_cg->jump_to_symbol(list, name); }

// Emits a routine that only jumps to target_name. Because it is a jump and not a call, the
// arguments and the return address stay as they were, and the target returns directly to the
// original caller.
void thlcgobj::emit_forwarding_routine(TAsmList* list, tprocdef* pd, const shortstring& symbol_name,
                                       const shortstring& target_name, bool global) {
  append_cut_marker_if_smartlinking(list);
  append_section_with_alignment(list, sec_code, symbol_name,
                                static_cast<std::uint8_t>(target_system.default_alignment.proc_align), secorder_default);
  TAsmSymbol* symbol =
      current_asmdata->enter_plain_symbol_definition(symbol_name, global ? AB_GLOBAL : AB_LOCAL, AT_FUNCTION, pd);
  // The kind of start marker has to agree with the binding chosen for the symbol just above, so
  // both depend on the same flag.
  list->append_item(global ? tai_symbol::start_global_symbol(symbol, 0) : tai_symbol::start_local_symbol(symbol, 0));
  emit_forwarding_entry(list, symbol_name);
  jump_to_symbol(list, target_name);
  list->append_item(tai_symbol_end::create_for_symbol(symbol));
}

// Emits nothing, so the jump directly follows the symbol. Code added at this point would run
// before the jump and must leave the arguments intact.
void thlcgobj::emit_forwarding_entry(TAsmList*, const shortstring&) {}

void thlcgobj::call_compiler_helper_by_name(TAsmList* list, const shortstring& name,
                                            std::span<TCGPara* const> paras, tdef* forced_def, TCGPara& result) {
  tprocdef* pd = find_runtime_helper_routine(name);
  // When the helper is not found, no call is emitted and result stays as the caller passed it in.
  if (pd == nullptr) return;
  call_compiler_helper(list, pd, paras, forced_def, result);
}

void thlcgobj::call_compiler_helper(TAsmList* list, tprocdef* pd, std::span<TCGPara* const> paras,
                                    tdef* forced_def, TCGPara& result) {
  pd->ensure_parameter_locations(callerside);
  // A helper of the system unit is a symbol this module uses from there.
  if (!current_settings.module_switches.contains(cs_compilesystem)) {
    tsymbolmodule* module = symbol_module();
    if (module != nullptr && pd->routine_symbol != nullptr) module->note_external_symbol_use(pd->routine_symbol);
  }
  call_routine_definition(list, pd, paras, forced_def, result);
}

// Loader i fills parameter i + 1 of the helper, since parameter locations are numbered from 1. If
// the helper is not found, none of the loaders run, so they must not do work that is needed in any
// case.
void thlcgobj::call_helper_with_arguments(TAsmList* list, const shortstring& name,
                                          const std::vector<tparameterloader>& loaders) {
  tprocdef* pd = find_runtime_helper_routine(name);
  if (pd == nullptr) return;
  std::vector<std::unique_ptr<TCGPara>> paras;
  std::vector<TCGPara*> pointers;
  paras.reserve(loaders.size());
  for (std::size_t i = 0; i < loaders.size(); ++i) {
    // The locations are allocated one by one, so the addresses kept in pointers remain valid. They
    // are needed until the call has been emitted.
    paras.push_back(std::make_unique<TCGPara>());
    paramanager->parameter_location_by_index(pd, static_cast<std::int32_t>(i + 1), *paras.back());
    pointers.push_back(paras.back().get());
  }
  const std::size_t n = loaders.size();
  if (pushes_parameters_left_to_right(pd)) {
    for (std::size_t i = 0; i < n; ++i) loaders[i](*paras[i]);
  } else {
    // The test comes before the decrement, so the unsigned index never wraps within the body:
    // three loaders run as 2, 1, 0, and an empty list runs none.
    for (std::size_t i = n; i-- > 0;) loaders[i](*paras[i]);
  }
  // The registers are given back only after the last loader has run. Released earlier, the
  // register of a finished argument could be taken as scratch by the next loader and overwritten.
  for (const auto& para : paras) paramanager->release_parameter_registers(list, *para);
  TCGPara result;
  call_compiler_helper(list, pd, pointers, nullptr, result);
  // The result of the helper is not handed on; its location is only cleared here if it was marked
  // temporary.
  result.clear_if_temporary();
}

}  // namespace qxc
