// The low-level code generator's composite loads, stores and arithmetic,
// unaligned accesses, transfers between register files and the location
// dispatchers, all built on the back end's core.
#include "codegen/cgobj.h"

#include <cstring>
#include <vector>

#include "codegen/cgutils.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"

namespace qxc {

namespace {

// Builds the generator's compound operations out of single loads, stores, moves and register
// operations, which are appended to the given list in execution order. Memory operands are read
// into a register, worked on there, and written back when memory is the destination. The location
// dispatchers choose register, memory or constant handling from a location's kind and pass the
// work to those composites; a kind they do not handle ends in report_internal_error. Operands come
// in the order source, then destination, and comparisons keep that operand order all the way down.
// Byte order matters here only to the unaligned accesses.
bool cgls_big_endian() { return target_system.endian == endian_big; }


// k when value is 2^k (k > 0 not required), -1 otherwise.
int cgls_power_of_two(std::uint64_t value) {
  // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, while 12 & 11 is
  // 8 and gives -1. Zero would pass that test as well, so it is ruled out first.
  if (value == 0 || (value & (value - 1)) != 0) return -1;
  // Counts the halvings until nothing is left: 8 goes through 4, 2 and 1, so k is 3, and a value
  // of 1 gives 0.
  int k = 0;
  while ((value >>= 1) != 0) ++k;
  return k;
}

// Answers for the switches in force at the moment of the call. While the check is on,
// multiplications and divisions are not turned into shifts, because a shift does not signal
// overflow the way a multiplication can.
bool cgls_overflow_checked() { return current_settings.local_switches.contains(cs_check_overflow); }

}  // namespace

// Rewrites op and value in place into a cheaper equivalent. OP_NONE means the operand already is
// the result, and OP_MOVE means the result is value itself, whatever the register held. Callers
// have to act on the changed pair, not on what they passed in.
void simplify_constant_operation(TCgSize size, topcg& op, aint& value) {
  // s and z are value cut to the operand width, sign-extended and zero-extended, so that the tests
  // below see the bits the operation sees. For OS_8 and 255, s is -1 and z is 255. value itself is
  // not cut.
  std::int64_t s = value;
  std::uint64_t z = static_cast<std::uint64_t>(value);
  switch (size) {
    case OS_8:
    case OS_S8:
      s = static_cast<std::int8_t>(value);
      z = static_cast<std::uint8_t>(value);
      break;
    case OS_16:
    case OS_S16:
      s = static_cast<std::int16_t>(value);
      z = static_cast<std::uint16_t>(value);
      break;
    case OS_32:
    case OS_S32:
      s = static_cast<std::int32_t>(value);
      z = static_cast<std::uint32_t>(value);
      break;
    // Other sizes keep the full value in both s and z.
    default: break;
  }
  switch (op) {
    case OP_AND:
      // AND with all ones changes nothing, so 255 at OS_8 is dropped because s is -1. AND with 0
      // gives 0 for any operand and becomes a move of that 0.
      if (s == -1) op = OP_NONE;
      else if (value == 0) op = OP_MOVE;
      break;
    case OP_OR:
      // The mirror image of AND: zero is neutral, and all ones fixes the result at all ones, which
      // is the value to move.
      if (value == 0) op = OP_NONE;
      else if (s == -1) op = OP_MOVE;
      break;
    case OP_ADD:
    case OP_SUB:
    case OP_XOR:
    case OP_SHL:
    case OP_SHR:
    case OP_SAR:
      // Only zero is neutral for this group. A shift count is otherwise left as given, unlike a
      // rotate count.
      if (value == 0) op = OP_NONE;
      break;
    case OP_ROL:
    case OP_ROR: {
      int bytes = tcgsize_byte_size[size];
      // Rotating by the full width changes nothing, so the count is taken modulo the number of
      // bits: at OS_32 a count of 40 becomes 8, and 64 becomes 0 and drops out. The mask works
      // because these widths are powers of two; other sizes keep their count.
      if (bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8) value &= 8 * bytes - 1;
      if (value == 0) op = OP_NONE;
      break;
    }
    case OP_MUL:
    case OP_IMUL: {
      // One is neutral and zero gives zero. Any other power of two becomes a left shift, 8 turning
      // into a shift by 3, unless overflow checking is on.
      if (value == 1) {
        op = OP_NONE;
      } else if (value == 0) {
        op = OP_MOVE;
      } else if (int k = cgls_power_of_two(z); k >= 0 && !cgls_overflow_checked()) {
        op = OP_SHL;
        value = k;
      }
      break;
    }
    case OP_DIV: {
      // Unsigned division by 2^k equals a logical right shift, so 16 becomes OP_SHR by 4. One is
      // tested first, as it would also count as 2^0. A zero divisor has no k and leaves the
      // division as it is.
      if (value == 1) {
        op = OP_NONE;
      } else if (int k = cgls_power_of_two(z); k >= 0 && !cgls_overflow_checked()) {
        op = OP_SHR;
        value = k;
      }
      break;
    }
    case OP_IDIV:
      // Powers of two stay divisions here. An arithmetic right shift rounds down while signed
      // division truncates toward zero: -7 shifted right by 1 is -4, but -7 / 2 is -3.
      if (value == 1) op = OP_NONE;
      break;
    default: break;
  }
}

// Member access to the free function of the same name. The qxc:: qualifier is essential: without
// it the call would find this member and recurse.
void tcg::simplify_constant_operation(TCgSize size, topcg& op, aint& value) {
  qxc::simplify_constant_operation(size, op, value);
}

// ---------------------------------------------------------------------------
// Composite operations.

void tcg::store_constant_to_reference(TAsmList* list, TCgSize size, aint value, const treference& ref) {
  // The constant is loaded at the same size as the store, so the two steps agree on the width.
  TRegister t = new_integer_register(list, size);
  load_constant_to_register(list, size, value, t);
  store_register_to_reference(list, size, size, t, ref);
}

void tcg::copy_reference_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& source,
                                      const treference& destination) {
  // Copying a place onto itself needs no code.
  if (same_reference(source, destination)) return;
  // The conversion happens in the load, so t already holds a tosize value and the store runs at
  // one size. From OS_S8 to OS_32, one byte is read and extended, and four bytes are written.
  TRegister t = new_integer_register(list, tosize);
  load_reference_to_register(list, fromsize, tosize, source, t);
  store_register_to_reference(list, tosize, tosize, t, destination);
}

void tcg::operation_constant_reference(TAsmList* list, topcg op, TCgSize size, aint value, const treference& ref) {
  // Read, change and write back, all at one size. Nothing is simplified at this level, so the load
  // and the store are emitted even for a value that changes nothing.
  TRegister t = new_integer_register(list, size);
  load_reference_to_register(list, size, size, ref, t);
  operation_constant_register(list, op, size, value, t);
  store_register_to_reference(list, size, size, t, ref);
}

void tcg::operation_register_reference(TAsmList* list, topcg op, TCgSize size, TRegister r, const treference& ref) {
  // Memory is the destination, so its value is loaded into t, t takes the destination place in the
  // register operation, and r is only read.
  TRegister t = new_integer_register(list, size);
  load_reference_to_register(list, size, size, ref, t);
  TRegister source = r;
  if (op == OP_NEG || op == OP_NOT) {
    // Negation and complement have a single operand, the memory value itself. There is no register
    // to pass, so r has to be 0, and t acts as both source and destination.
    if (r != 0) report_internal_error(2017040901);
    source = t;
  }
  operation_register_register(list, op, size, source, t);
  store_register_to_reference(list, size, size, t, ref);
}

void tcg::operation_reference_register(TAsmList* list, topcg op, TCgSize size, const treference& ref, TRegister r) {
  // A unary operation takes its input from memory and does not need the old contents of r, so r
  // can be the load target and no further register is used.
  if (op == OP_NEG || op == OP_NOT) {
    load_reference_to_register(list, size, size, ref, r);
    operation_register_register(list, op, size, r, r);
    return;
  }
  // A binary operation still needs the old value of r, so the memory operand gets a register of
  // its own.
  TRegister t = new_integer_register(list, size);
  load_reference_to_register(list, size, size, ref, t);
  operation_register_register(list, op, size, t, r);
}

void tcg::operation_constant_register_to_register(TAsmList* list, topcg op, TCgSize size, aint value,
                                                  TRegister source, TRegister destination) {
  // Both op and value may change here. Adding 0 becomes a plain copy, or nothing at all when the
  // registers are the same. AND with 0 becomes a load of 0 that does not read source.
  simplify_constant_operation(size, op, value);
  switch (op) {
    case OP_NONE:
      if (source != destination) move_register_to_register(list, size, size, source, destination);
      break;
    case OP_MOVE: load_constant_to_register(list, size, value, destination); break;
    default:
      // The operation changes its operand in place, so it is applied to a copy in destination and
      // source survives when it is a different register. Multiplying by 8 with overflow checks off
      // arrives here as a shift by 3.
      move_register_to_register(list, size, size, source, destination);
      operation_constant_register(list, op, size, value, destination);
      break;
  }
}

void tcg::operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size, TRegister source1,
                                                  TRegister source2, TRegister destination) {
  // The result is source2 with source1 applied to it, built in destination. Copying source2 there
  // first is possible only while source1 lives elsewhere; otherwise source1 would be overwritten
  // before it is used.
  if (source1 != destination) {
    move_register_to_register(list, size, size, source2, destination);
    operation_register_register(list, op, size, source1, destination);
    return;
  }
  // source1 already sits in destination. For a commutative operation such as OP_ADD it can stay
  // there and have source2 applied to it, with no copying.
  switch (op) {
    case OP_MOVE:
    case OP_ADD:
    case OP_AND:
    case OP_IMUL:
    case OP_MUL:
    case OP_OR:
    case OP_XOR: operation_register_register(list, op, size, source2, destination); return;
    default: break;
  }
  // Operand order matters for what is left, such as OP_SUB and the shifts. The result is worked
  // out in a spare register and replaces source1 only in the last step.
  TRegister t = new_integer_register(list, size);
  move_register_to_register(list, size, size, source2, t);
  operation_register_register(list, op, size, source1, t);
  move_register_to_register(list, size, size, t, destination);
}

void tcg::operation_constant_register_to_register_checked(TAsmList* list, topcg op, TCgSize size, aint value,
                                                          TRegister source, TRegister destination,
                                                          bool /*set_flags*/, tlocation& overflow) {
  // This version emits no overflow test. LOC_VOID records that there is no overflow result to look
  // at, and the request to set flags is ignored.
  overflow.kind = LOC_VOID;
  operation_constant_register_to_register(list, op, size, value, source, destination);
}

void tcg::operation_register_register_to_register_checked(TAsmList* list, topcg op, TCgSize size,
                                                          TRegister source1, TRegister source2,
                                                          TRegister destination, bool /*set_flags*/,
                                                          tlocation& overflow) {
  // As in the constant form, overflow is reset so that it cannot keep a location from an earlier
  // operation.
  overflow.kind = LOC_VOID;
  operation_register_register_to_register(list, op, size, source1, source2, destination);
}

void tcg::compare_constant_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value, TRegister r,
                                               TAsmLabel* label) {
  // The constant is the first operand of the comparison and r the second. Exchanging them would
  // turn less-than into greater-than.
  TRegister t = new_integer_register(list, size);
  load_constant_to_register(list, size, value, t);
  compare_register_register_and_branch(list, size, cmp, t, r, label);
}

void tcg::compare_constant_reference_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                                const treference& ref, TAsmLabel* label) {
  // Only the memory operand is loaded here; the call below takes a second register for the
  // constant.
  TRegister t = new_integer_register(list, size);
  load_reference_to_register(list, size, size, ref, t);
  compare_constant_register_and_branch(list, size, cmp, value, t, label);
}

void tcg::compare_reference_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, const treference& ref,
                                                TRegister r, TAsmLabel* label) {
  TRegister t = new_integer_register(list, size);
  load_reference_to_register(list, size, size, ref, t);
  compare_register_register_and_branch(list, size, cmp, t, r, label);
}

void tcg::compare_register_reference_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r,
                                                const treference& ref, TAsmLabel* label) {
  TRegister t = new_integer_register(list, size);
  load_reference_to_register(list, size, size, ref, t);
  // Here r comes first and the loaded value second, the reverse of
  // compare_reference_register_and_branch, so cmp can be passed on unchanged.
  compare_register_register_and_branch(list, size, cmp, r, t, label);
}

void tcg::flags_to_reference(TAsmList* list, TCgSize size, const TResFlags& flags, const treference& ref) {
  // The condition becomes a value in t before the store is emitted, so the store cannot disturb
  // the flags it depends on.
  TRegister t = new_integer_register(list, size);
  flags_to_register(list, size, flags, t);
  store_register_to_reference(list, size, size, t, ref);
}

void tcg::mm_operation_reference_register(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                          TRegister r, pmmshuffle shuffle) {
  TRegister t = new_mm_register(list, size);
  load_reference_to_mm_register(list, size, size, ref, t, shuffle);
  // The load has already put the elements in their final order. Passing the same shuffle to the
  // operation would reorder them a second time, so a copy without the reordering is used instead.
  if (shuffle_reorders(shuffle)) {
    std::vector<std::uint8_t> stripped_bytes = in_place_shuffle_copy(shuffle);
    // stripped points into the vector's buffer, so the vector has to outlive the call that uses
    // it.
    auto* stripped = reinterpret_cast<tmmshuffle*>(stripped_bytes.data());
    mm_operation_register_register(list, op, size, t, r, stripped);
  } else {
    mm_operation_register_register(list, op, size, t, r, shuffle);
  }
}

void tcg::mm_operation_register_reference(TAsmList* list, topcg op, TCgSize size, TRegister r,
                                          const treference& ref, pmmshuffle shuffle) {
  TRegister t = new_mm_register(list, size);
  load_reference_to_mm_register(list, size, size, ref, t, shuffle);
  // The stripped shuffle serves both the operation and the write-back, because t has held the
  // reordered elements since the load.
  if (shuffle_reorders(shuffle)) {
    std::vector<std::uint8_t> stripped_bytes = in_place_shuffle_copy(shuffle);
    auto* stripped = reinterpret_cast<tmmshuffle*>(stripped_bytes.data());
    mm_operation_register_register(list, op, size, r, t, stripped);
    store_mm_register_to_reference(list, size, size, t, ref, stripped);
  } else {
    mm_operation_register_register(list, op, size, r, t, shuffle);
    store_mm_register_to_reference(list, size, size, t, ref, shuffle);
  }
}

void tcg::mm_operation_location_register(TAsmList* list, topcg op, TCgSize size, const tlocation& loc,
                                         TRegister r, pmmshuffle shuffle) {
  // The operand has to be in a vector register or in memory already; constants and integer
  // registers are not brought over and end in the error.
  if (is_mm_register_kind(loc.kind)) mm_operation_register_register(list, op, size, loc.register_, r, shuffle);
  else if (is_memory_kind(loc.kind)) mm_operation_reference_register(list, op, size, loc.reference, r, shuffle);
  else report_internal_error(200312232);
}

void tcg::mm_operation_location_register_to_register(TAsmList* list, topcg op, TCgSize size,
                                                     const tlocation& loc, TRegister source,
                                                     TRegister destination, pmmshuffle shuffle) {
  // The same choice as in the two-operand form, but the result goes to destination and source is a
  // separate input.
  if (is_mm_register_kind(loc.kind))
    mm_operation_register_register_to_register(list, op, size, loc.register_, source, destination, shuffle);
  else if (is_memory_kind(loc.kind))
    mm_operation_reference_register_to_register(list, op, size, loc.reference, source, destination, shuffle);
  else
    report_internal_error(200312232);
}

// ---------------------------------------------------------------------------
// Unaligned accesses.

void tcg::store_register_to_unaligned_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                                const treference& ref) {
  if (ref.alignment >= tcgsize_byte_size[fromsize]) {
    store_register_to_reference(list, fromsize, tosize, r, ref);
    return;
  }
  // The copy's offset is moved from byte to byte while the caller's reference stays as it was.
  treference copy = reference_with_alignment(ref, 0);
  const int bytes = tcgsize_byte_size[tosize];
  // Only 2-byte and 4-byte targets are split. A single byte needs no splitting, and the other
  // sizes are handed on as one store.
  if (bytes != 2 && bytes != 4) {
    store_register_to_reference(list, fromsize, tosize, r, copy);
    return;
  }
  // The loop shifts the value away byte by byte, so it works on a copy and r keeps its contents
  // for the caller.
  const TCgSize wide = bytes == 2 ? OS_16 : OS_32;
  TRegister t = new_integer_register(list, wide);
  move_register_to_register(list, fromsize, wide, r, t);
  // The lowest byte is written first. Its place is the first address on a little-endian target and
  // the last on a big-endian one, so the walk goes up or down. For 0x1234, big-endian puts 0x34 at
  // offset 1 and then 0x12 at offset 0; little-endian puts 0x34 at 0 and 0x12 at 1.
  const aint step = cgls_big_endian() ? -1 : 1;
  if (cgls_big_endian()) copy.offset += bytes - 1;
  store_register_to_reference(list, OS_8, OS_8, resize_register(list, t, OS_8), copy);
  // Each round brings the next higher byte into the low eight bits. The first byte is already
  // stored, so a 4-byte value takes three shifts.
  for (int i = 1; i < bytes; ++i) {
    operation_constant_register(list, OP_SHR, wide, 8, t);
    copy.offset += step;
    store_register_to_reference(list, OS_8, OS_8, resize_register(list, t, OS_8), copy);
  }
}

void tcg::load_unaligned_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                               const treference& ref, TRegister r) {
  // Only alignments of 1 and 2 lead to splitting; any other value is loaded in one access.
  if (ref.alignment != 1 && ref.alignment != 2) {
    load_reference_to_register(list, fromsize, tosize, ref, r);
    return;
  }
  treference copy = reference_with_alignment(ref, 0);
  const bool big = cgls_big_endian();
  const int bytes = tcgsize_byte_size[fromsize];
  // A halfword on an odd boundary is read as two bytes, the high one first. With little-endian
  // bytes 34 12, high is 0x12 from offset 1 and becomes 0x1200, low is 0x34 from offset 0, and the
  // OR gives 0x1234.
  if (bytes == 2 && ref.alignment == 1) {
    if (!big) copy.offset += 1;
    TRegister high = new_integer_register(list, OS_8);
    // The sign of a halfword is in its high byte, so that byte is read as signed when fromsize is
    // signed.
    load_reference_to_register(list, fromsize == OS_S16 ? OS_S8 : OS_8, OS_8, copy, high);
    high = resize_register(list, high, fromsize);
    operation_constant_register(list, OP_SHL, fromsize, 8, high);
    copy.offset += big ? 1 : -1;
    // low is r itself, viewed at 16 bits. Nothing writes r before this last read, so an address
    // that is based on r is still intact when it is needed.
    TRegister low = resize_register(list, r, OS_16);
    load_reference_to_register(list, OS_8, OS_16, copy, low);
    operation_register_register(list, OP_OR, OS_16, high, low);
    // The joined value is only as wide as fromsize; this move extends it to tosize, by sign or by
    // zero as fromsize asks.
    move_register_to_register(list, fromsize, tosize, low, r);
    return;
  }
  // A word on a 2-byte boundary takes two halfword reads. Both are unsigned, so the low half
  // brings no upper bits that would spoil the high half in the OR: 0x1234 and 0x5678 become
  // 0x12340000 | 0x5678.
  if (bytes == 4 && ref.alignment == 2) {
    if (!big) copy.offset += 2;
    TRegister high = new_integer_register(list, OS_32);
    load_reference_to_register(list, OS_16, OS_32, copy, high);
    operation_constant_register(list, OP_SHL, OS_32, 16, high);
    copy.offset += big ? 2 : -2;
    TRegister low = resize_register(list, r, OS_32);
    load_reference_to_register(list, OS_16, OS_32, copy, low);
    operation_register_register(list, OP_OR, OS_32, high, low);
    move_register_to_register(list, fromsize, tosize, low, r);
    return;
  }
  if (bytes == 4 && ref.alignment == 1) {
    // Starts with the most significant byte, at offset 3 on little-endian and 0 on big-endian,
    // then moves toward the least significant. For little-endian bytes 78 56 34 12, m goes through
    // 0x12, 0x1234, 0x123456 and 0x12345678.
    if (!big) copy.offset += 3;
    TRegister m = new_integer_register(list, OS_32);
    load_reference_to_register(list, OS_8, OS_32, copy, m);
    for (int i = 0; i < 3; ++i) {
      operation_constant_register(list, OP_SHL, OS_32, 8, m);
      copy.offset += big ? 1 : -1;
      // m holds the bytes gathered so far, so each new one needs its own register. r is left alone
      // until the loop has finished and the address is no longer needed.
      TRegister next = new_integer_register(list, OS_32);
      load_reference_to_register(list, OS_8, OS_32, copy, next);
      operation_register_register(list, OP_OR, OS_32, next, m);
    }
    move_register_to_register(list, fromsize, tosize, m, r);
    return;
  }
  load_reference_to_register(list, fromsize, tosize, copy, r);
}

// ---------------------------------------------------------------------------
// Transfers between register files, through a frame temporary.

void tcg::move_integer_register_to_fpu_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                TRegister source, TRegister destination) {
  const int bytes = tcgsize_byte_size[fromsize];
  // The bit pattern is carried over, with no numeric conversion, so both sizes must be equal and
  // either 4 or 8 bytes.
  if ((bytes != 4 && bytes != 8) || bytes != tcgsize_byte_size[tosize]) report_internal_error(2017070902);
  treference temp;
  // The slot is needed only from the store to the reload; releasing it right after the last use
  // lets later code have the space.
  current_tg->allocate_temp(list, bytes, bytes, tt_normal, temp);
  store_register_to_reference(list, fromsize, fromsize, source, temp);
  load_reference_to_fpu_register(list, tosize, tosize, temp, destination);
  current_tg->release_temp(list, temp);
}

void tcg::move_integer_register_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                               TRegister destination, pmmshuffle shuffle) {
  // Only 4-byte transfers are possible. The shuffle is applied by the reload, since the integer
  // store knows nothing of elements.
  if (tcgsize_byte_size[fromsize] != 4 || tcgsize_byte_size[tosize] != 4) report_internal_error(2009112503);
  treference temp;
  current_tg->allocate_temp(list, 4, 4, tt_normal, temp);
  store_register_to_reference(list, fromsize, fromsize, source, temp);
  load_reference_to_mm_register(list, tosize, tosize, temp, destination, shuffle);
  current_tg->release_temp(list, temp);
}

void tcg::move_mm_register_to_integer_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                               TRegister destination, pmmshuffle shuffle) {
  if (tcgsize_byte_size[fromsize] != 4 || tcgsize_byte_size[tosize] != 4) report_internal_error(2009112504);
  treference temp;
  current_tg->allocate_temp(list, 8, 8, tt_normal, temp);
  // In this direction the vector store applies the shuffle, and the integer load then reads the
  // result from the start of the slot.
  store_mm_register_to_reference(list, fromsize, fromsize, source, temp, shuffle);
  load_reference_to_register(list, tosize, tosize, temp, destination);
  current_tg->release_temp(list, temp);
}

// ---------------------------------------------------------------------------
// Location dispatchers.

void tcg::load_constant_to_location(TAsmList* list, aint value, const tlocation& loc) {
  // The value is written at the location's own size. A constant cannot be a destination, so
  // LOC_CONSTANT ends in the error.
  if (is_integer_register_kind(loc.kind)) load_constant_to_register(list, loc.size, value, loc.register_);
  else if (is_memory_kind(loc.kind)) store_constant_to_reference(list, loc.size, value, loc.reference);
  else report_internal_error(200203272);
}

void tcg::store_register_to_location(TAsmList* list, TCgSize size, TRegister r, const tlocation& loc) {
  // size describes r and loc.size the target, so any widening or narrowing happens in the move or
  // store. A vector target goes through the frame transfer and therefore needs 4 bytes on both
  // sides.
  if (is_integer_register_kind(loc.kind))
    move_register_to_register(list, size, loc.size, r, loc.register_);
  else if (is_mm_register_kind(loc.kind))
    move_integer_register_to_mm_register(list, size, loc.size, r, loc.register_, scalar_move_shuffle);
  else if (is_memory_kind(loc.kind))
    store_register_to_reference(list, size, loc.size, r, loc.reference);
  else
    report_internal_error(200203271);
}

void tcg::load_location_to_register(TAsmList* list, TCgSize size, const tlocation& loc, TRegister r) {
  // The roles are reversed here: loc.size is what is read and size is what r receives. A constant
  // can be read, so it is accepted, and it is loaded directly at the wanted size.
  if (loc.kind == LOC_CONSTANT)
    load_constant_to_register(list, size, loc.value, r);
  else if (is_integer_register_kind(loc.kind))
    move_register_to_register(list, loc.size, size, loc.register_, r);
  else if (is_mm_register_kind(loc.kind))
    move_mm_register_to_integer_register(list, loc.size, size, loc.register_, r, scalar_move_shuffle);
  else if (is_memory_kind(loc.kind))
    load_reference_to_register(list, loc.size, size, loc.reference, r);
  else
    report_internal_error(200109092);
}

void tcg::store_location_to_reference(TAsmList* list, TCgSize size, const tlocation& loc, const treference& ref) {
  // Memory to memory goes through a register, and emits nothing when both references are the same
  // place. Vector registers have no case here.
  if (loc.kind == LOC_CONSTANT)
    store_constant_to_reference(list, size, loc.value, ref);
  else if (is_integer_register_kind(loc.kind))
    store_register_to_reference(list, loc.size, size, loc.register_, ref);
  else if (is_memory_kind(loc.kind))
    copy_reference_to_reference(list, loc.size, size, loc.reference, ref);
  else
    report_internal_error(200109302);
}

void tcg::operation_constant_location(TAsmList* list, topcg op, aint value, const tlocation& loc) {
  // loc is both operand and destination and sets the operation's size, which is why a constant
  // location is refused.
  if (is_integer_register_kind(loc.kind)) operation_constant_register(list, op, loc.size, value, loc.register_);
  else if (is_memory_kind(loc.kind)) operation_constant_reference(list, op, loc.size, value, loc.reference);
  else report_internal_error(200109061);
}

void tcg::operation_register_location(TAsmList* list, topcg op, TRegister r, const tlocation& loc) {
  // For OP_NEG and OP_NOT on a memory location r has to be 0, as operation_register_reference
  // demands.
  if (is_integer_register_kind(loc.kind)) operation_register_register(list, op, loc.size, r, loc.register_);
  else if (is_memory_kind(loc.kind)) operation_register_reference(list, op, loc.size, r, loc.reference);
  else report_internal_error(200109061);
}

void tcg::operation_reference_location(TAsmList* list, topcg op, const treference& ref, const tlocation& loc) {
  if (is_integer_register_kind(loc.kind)) {
    operation_reference_register(list, op, loc.size, ref, loc.register_);
  } else if (is_memory_kind(loc.kind)) {
    // Both operands are in memory, so ref is loaded first; operation_register_reference then takes
    // a second register for loc.
    TRegister t = new_integer_register(list, loc.size);
    load_reference_to_register(list, loc.size, loc.size, ref, t);
    operation_register_reference(list, op, loc.size, t, loc.reference);
  } else {
    report_internal_error(200109061);
  }
}

void tcg::operation_location_register(TAsmList* list, topcg op, TCgSize size, const tlocation& loc, TRegister r) {
  // loc is only read here, so a constant is allowed. The caller's size applies to all three kinds
  // and loc.size is not consulted.
  if (loc.kind == LOC_CONSTANT) operation_constant_register(list, op, size, loc.value, r);
  else if (is_integer_register_kind(loc.kind)) operation_register_register(list, op, size, loc.register_, r);
  else if (is_memory_kind(loc.kind)) operation_reference_register(list, op, size, loc.reference, r);
  else report_internal_error(2018031101);
}

void tcg::compare_constant_location_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                               const tlocation& loc, TAsmLabel* label) {
  // value stays the first operand and the location the second in both cases, and the width is the
  // caller's size.
  if (is_integer_register_kind(loc.kind))
    compare_constant_register_and_branch(list, size, cmp, value, loc.register_, label);
  else if (is_memory_kind(loc.kind))
    compare_constant_reference_and_branch(list, size, cmp, value, loc.reference, label);
  else
    report_internal_error(200109061);
}

void tcg::compare_location_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, const tlocation& loc,
                                               TRegister r, TAsmLabel* label) {
  // The location is the first operand and r the second, whichever kind is chosen.
  if (loc.kind == LOC_CONSTANT)
    compare_constant_register_and_branch(list, size, cmp, loc.value, r, label);
  else if (is_integer_register_kind(loc.kind))
    compare_register_register_and_branch(list, size, cmp, loc.register_, r, label);
  else if (is_memory_kind(loc.kind))
    compare_reference_register_and_branch(list, size, cmp, loc.reference, r, label);
  else
    report_internal_error(200203231);
}

void tcg::compare_register_location_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r,
                                               const tlocation& loc, TAsmLabel* label) {
  // Exchanging the operands means exchanging the condition too: r less than loc is the same
  // question as loc greater than r. Without the swap, ordered comparisons would take the wrong
  // branch.
  compare_location_register_and_branch(list, size, swapped_comparison(cmp), loc, r, label);
}

void tcg::compare_reference_location_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, const treference& ref,
                                                const tlocation& loc, TAsmLabel* label) {
  if (is_integer_register_kind(loc.kind)) {
    compare_reference_register_and_branch(list, size, cmp, ref, loc.register_, label);
  } else if (is_memory_kind(loc.kind)) {
    TRegister t = new_integer_register(list, size);
    // loc is read at its own size and converted to size. ref is loaded by the call below, so it
    // remains the first operand.
    load_reference_to_register(list, loc.size, size, loc.reference, t);
    compare_reference_register_and_branch(list, size, cmp, ref, t, label);
  } else {
    report_internal_error(200109061);
  }
}

void tcg::load_location_to_mm_register(TAsmList* list, TCgSize size, const tlocation& loc, TRegister r,
                                       pmmshuffle shuffle) {
  // An integer location goes through the frame transfer, which takes only 4-byte sizes; the other
  // two cases convert from loc.size to size directly.
  if (is_integer_register_kind(loc.kind))
    move_integer_register_to_mm_register(list, loc.size, size, loc.register_, r, shuffle);
  else if (is_mm_register_kind(loc.kind))
    move_mm_register_to_register(list, loc.size, size, loc.register_, r, shuffle);
  else if (is_memory_kind(loc.kind))
    load_reference_to_mm_register(list, loc.size, size, loc.reference, r, shuffle);
  else
    report_internal_error(200310121);
}

void tcg::store_mm_register_to_location(TAsmList* list, TCgSize size, TRegister r, const tlocation& loc,
                                        pmmshuffle shuffle) {
  // Unlike the load above, there is no integer register target here.
  if (is_mm_register_kind(loc.kind))
    move_mm_register_to_register(list, size, loc.size, r, loc.register_, shuffle);
  else if (is_memory_kind(loc.kind))
    store_mm_register_to_reference(list, size, loc.size, r, loc.reference, shuffle);
  else
    report_internal_error(200310122);
}

void tcg::load_location_to_fpu_register(TAsmList* list, TCgSize size, const tlocation& loc, TRegister r) {
  // Only float registers and memory are accepted; other register files are not bridged at this
  // point.
  if (is_fpu_register_kind(loc.kind)) move_fpu_register_to_register(list, loc.size, size, loc.register_, r);
  else if (is_memory_kind(loc.kind)) load_reference_to_fpu_register(list, loc.size, size, loc.reference, r);
  else report_internal_error(200203301);
}

void tcg::store_fpu_register_to_location(TAsmList* list, TCgSize size, TRegister r, const tlocation& loc) {
  // size now belongs to r and loc.size to the target, the reverse of the load.
  if (is_fpu_register_kind(loc.kind)) move_fpu_register_to_register(list, size, loc.size, r, loc.register_);
  else if (is_memory_kind(loc.kind)) store_fpu_register_to_reference(list, size, loc.size, r, loc.reference);
  else report_internal_error(48991);
}

void tcg::copy_fpu_reference_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                          const treference& source, const treference& destination) {
  // The register has to hold the wider of the two formats, and the comparison relies on wider
  // float sizes having higher size codes. The load already converts to tosize, so the store has
  // nothing left to convert.
  TRegister t = new_fpu_register(list, fromsize > tosize ? fromsize : tosize);
  load_reference_to_fpu_register(list, fromsize, tosize, source, t);
  store_fpu_register_to_reference(list, tosize, tosize, t, destination);
}

}  // namespace qxc
