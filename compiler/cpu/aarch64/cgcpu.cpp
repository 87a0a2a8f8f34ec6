// The AArch64 low-level code generator: register allocators, references made
// encodable, loads, stores, moves, constants, addresses and vector moves.
#include "cpu/aarch64/cgcpu.h"

#include <cstdint>
#include <iterator>
#include <utility>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cg128.h"
#include "codegen/cgutils.h"
#include "codegen/rgobj.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/rgcpu.h"
#include "driver/messageout.h"
#include "driver/systems.h"

namespace qxc {

namespace {

// The integer registers the allocator hands out, in order: x0-x17, then the
// callee-saved x19-x28 (x18 is the platform register, x29 the frame pointer,
// x30 the link register).
constexpr TSuperRegister cgcpu_usable_integer_registers[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                             10, 11, 12, 13, 14, 15, 16, 17, 19, 20,
                                                             21, 22, 23, 24, 25, 26, 27, 28};
// All 32 vector registers are handed out; none is held back as x18, x29 and x30 are above.
constexpr TSuperRegister cgcpu_usable_vector_registers[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                            11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                            22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

bool cgcpu_is_64bit_size(TCgSize size) { return size == OS_64 || size == OS_S64; }
// Relies on the signed sizes standing next to each other in the enumeration, from `OS_S8` to
// `OS_S128`.
bool cgcpu_is_signed_size(TCgSize size) { return size >= OS_S8 && size <= OS_S128; }
std::int32_t cgcpu_bytes(TCgSize size) { return tcgsize_byte_size[size]; }
// The reach of the signed nine-bit byte offset of `ldur` and `stur`, which is also that of pre-
// and post-indexing.
bool cgcpu_unscaled_range(aint offset) { return offset >= -256 && offset <= 255; }
bool cgcpu_shuffle_absent(const tmmshuffle* shuffle) { return shuffle == nullptr || shuffle_is_empty(shuffle); }

// The instruction appended to the list.
taicpu* cgcpu_emit(TAsmList* list, taicpu* instruction) {
  // Returning the instruction lets a caller still set a postfix or record it as a move once it is
  // in the list.
  list->append_item(instruction);
  return instruction;
}

tshifterop cgcpu_shifter(tshiftmode mode, std::uint8_t amount) {
  tshifterop so;
  so.shiftmode = mode;
  so.shiftimm = amount;
  return so;
}

// Functions and labels bound in the module, and the module's own data, are
// addressed directly; everything else through the global offset table.
// The module's global data (its variables, its constants) needs the table
// only in position-independent code, where the symbol may be another
// module's in the end.
bool cgcpu_addressed_directly(const TAsmSymbol* symbol) {
  // An external symbol fails this test and is reached through the table. Local data stays direct
  // even in position-independent code, while global data is direct only when `cs_create_pic` is
  // off.
  const bool bound_here = symbol->binding == AB_LOCAL || symbol->binding == AB_GLOBAL;
  if ((symbol->symbol_type == AT_FUNCTION || symbol->symbol_type == AT_LABEL) && bound_here) return true;
  if (symbol->symbol_type != AT_DATA) return false;
  return symbol->binding == AB_LOCAL ||
         (symbol->binding == AB_GLOBAL && !current_settings.module_switches.contains(cs_create_pic));
}

// A plain load or store of a directly addressed symbol itself (no base,
// index or offset) at an address aligned to the access: the page of the
// symbol in a register and the access through its offset in that page
// (adrp r, sym; ldr x, [r, :lo12:sym]) instead of the address computed
// first.
bool cgcpu_page_offset_access(TAsmOp op, TCgSize size, const treference& ref) {
  // Pair instructions are left out; only single loads and stores take this short form.
  if (op != A_LDR && op != A_STR && op != A_LDUR && op != A_STUR) return false;
  if (ref.symbol == nullptr || ref.relative_symbol != nullptr || ref.symbol_data != nullptr || ref.base != 0 ||
      ref.index != 0 || ref.offset != 0 || ref.address_mode != AM_OFFSET ||
      (ref.address_kind != addr_no && ref.address_kind != addr_full) || !cgcpu_addressed_directly(ref.symbol))
    return false;
  // The scaled offset field counts in units of the access size, so the low 12 bits of the address
  // must be a multiple of it. An 8-byte load at page offset 0x104 could not be encoded; with
  // 8-byte alignment that cannot occur.
  return ref.alignment >= (std::uint32_t{1} << tcgsize_log2_size(size));
}

// A reference to the symbol alone, addressed as `kind`, based on `base`.
treference cgcpu_symbol_part(TAsmSymbol* symbol, trefaddr kind, TRegister base) {
  // The offset is 0 here on purpose: a caller with an offset keeps it in its own reference and
  // adds it after the symbol's address is known.
  treference part;
  make_symbol_reference(part, symbol, 0, 8, tvolatilityset());
  part.address_kind = kind;
  part.base = base;
  return part;
}

// The reference becomes `base` plus `offset` alone; its temporary position,
// alignment and volatility stay.
void cgcpu_rebase(treference& ref, TRegister base, aint offset) {
  // `offset` is passed by value, so a caller can hand in `ref.offset` although the reference is
  // rebuilt here.
  make_base_reference(ref, base, 0, ref.temp_position, ref.alignment, ref.volatility);
  ref.offset = offset;
}

// destination := base + value for address arithmetic, as an addition or a
// subtraction of the magnitude.
void cgcpu_add_constant_to_base(tcgaarch64& cg, TAsmList* list, TRegister base, aint value, TRegister destination) {
  // Adding -16 becomes `sub` with 16, which fits an immediate, where -16 itself would need a
  // register. `INT64_MIN` has no positive counterpart and therefore goes through the addition.
  if (value < 0 && value != INT64_MIN)
    cg.emit_immediate_operation(list, A_SUB, OS_64, base, -value, destination, 0, false, true);
  else
    cg.emit_immediate_operation(list, A_ADD, OS_64, base, value, destination, 0, false, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Allocators and registers.

void tcgaarch64::set_up_register_allocators() {
  tcg::set_up_register_allocators();
  // The allocator is given the highest index of the list, not its length: 27 for the 28 integer
  // registers.
  allocators[R_INTREGISTER] =
      create<trgintcpu>(R_INTREGISTER, R_SUBQ, cgcpu_usable_integer_registers,
                     static_cast<std::int32_t>(std::size(cgcpu_usable_integer_registers)) - 1,
                     first_virtual_int_superregister, tcpuregisterset());
  allocators[R_MMREGISTER] =
      create<trgcpu>(R_MMREGISTER, R_SUBMMD, cgcpu_usable_vector_registers,
                     static_cast<std::int32_t>(std::size(cgcpu_usable_vector_registers)) - 1,
                     first_virtual_mm_superregister, tcpuregisterset());
}

void tcgaarch64::tear_down_register_allocators() {
  free_and_nil(allocators[R_INTREGISTER]);
  free_and_nil(allocators[R_FPUREGISTER]);
  free_and_nil(allocators[R_MMREGISTER]);
  tcg::tear_down_register_allocators();
}

// Floating-point values live in the vector registers on this processor, so no separate kind
// exists. The `fpu` methods further down stop for the same reason.
TRegister tcgaarch64::new_fpu_register(TAsmList*, TCgSize) { report_internal_error(2014122110); }

TRegister tcgaarch64::new_mm_register(TAsmList* list, TCgSize size) {
  // Reached when a register is requested before the allocators are set up or after they are torn
  // down.
  if (allocators[R_MMREGISTER] == nullptr) report_internal_error(2003121214);
  switch (size) {
    case OS_F32: return allocators[R_MMREGISTER]->new_virtual_register(list, R_SUBMMS);
    case OS_F64: return allocators[R_MMREGISTER]->new_virtual_register(list, R_SUBMMD);
    default: report_internal_error(2014102701);
  }
}

// Changes only the width under which the register is named. No instruction is emitted, so the
// upper bits keep whatever they held.
TRegister tcgaarch64::resize_register_to_tcgsize(TRegister r, TCgSize size) {
  set_subregister(r, subregister_for_tcgsize(register_type_of(r), size));
  return r;
}

// ---------------------------------------------------------------------------
// References.

void tcgaarch64::make_simple_reference(TAsmList* list, TAsmOp& op, TCgSize size, TOpPostfix postfix,
                                       treference& ref, TRegister preferred) {
  // Rewrites `ref`, and where needed `op`, until one instruction can encode the address, emitting
  // the arithmetic on the way. The caller must use the changed values of both. A lone index
  // becomes the base, which works only unshifted, because a base cannot be scaled.
  if (ref.base == 0 && ref.index != 0) {
    if (ref.shift_mode != SM_None) report_internal_error(2014110701);
    ref.base = ref.index;
    ref.index = 0;
  }
  if (ref.scale_factor > 1) report_internal_error(2014111002);
  // An address that already fits leaves here with `op` unchanged.
  switch (classify_reference(op, size, postfix, ref)) {
    case sr_simple: return;
    case sr_internal_illegal: report_internal_error(2014121702);
    case sr_complex: break;
  }
  // The preferred register is written before the reference's registers are
  // last read, so it serves only when it is neither of them.
  auto target_register = [&]() {
    return preferred != 0 && preferred != ref.base && preferred != ref.index ? preferred
                                                                              : new_address_register(list, OS_64);
  };

  if (ref.symbol != nullptr) {
    const trefaddr kind = ref.address_kind;
    // Kinds that already carry a relocation should have been classified as simple; one that
    // arrives here cannot be taken apart again.
    if (ref.symbol_data != nullptr || kind == addr_pic || (kind >= addr_page && kind <= addr_gotpageoffset))
      report_internal_error(2014110802);
    if (ref.relative_symbol != nullptr) report_internal_error(2014111001);
    const TRegister r = preferred != 0 && preferred != ref.base && preferred != ref.index
                            ? preferred
                            : new_address_register(list, OS_64);
    if (cgcpu_addressed_directly(ref.symbol)) {
      // `adrp` yields the 4 KiB page of the symbol and the addition supplies the low 12 bits. The
      // register then holds the full address.
      cgcpu_emit(list, taicpu::create_reg_ref(A_ADRP, r, cgcpu_symbol_part(ref.symbol, addr_page, 0)));
      cgcpu_emit(list, taicpu::create_reg_reg_ref(A_ADD, r, r, cgcpu_symbol_part(ref.symbol, addr_pageoffset, 0)));
    } else {
      // The same split locates the symbol's slot in the table. The load then replaces the slot's
      // page with the address stored there, so one register serves for both steps.
      cgcpu_emit(list, taicpu::create_reg_ref(A_ADRP, r, cgcpu_symbol_part(ref.symbol, addr_gotpage, 0)));
      cgcpu_emit(list, taicpu::create_reg_ref(A_LDR, r, cgcpu_symbol_part(ref.symbol, addr_gotpageoffset, r)));
    }
    // The symbol's address takes the first free place, base or index. If both are taken it is
    // added to the base, because the index may carry a shift: `[x1, x2, lsl #3]` plus a symbol
    // becomes r = x1 + symbol and `[r, x2, lsl #3]`.
    if (ref.base == 0) {
      ref.base = r;
    } else if (ref.index != 0) {
      cgcpu_emit(list, taicpu::create_reg_reg_reg(A_ADD, r, ref.base, r));
      ref.base = r;
    } else {
      ref.index = r;
    }
    // From here on only registers and the numeric offset remain, and the offset is still to be
    // dealt with below.
    ref.symbol = nullptr;
    ref.address_kind = addr_no;
  }

  if (ref.base != 0 && ref.index != 0) {
    switch (op) {
      case A_LDR:
      case A_STR: {
        if (ref.shift_mode == SM_None && ref.shift_amount != 0) report_internal_error(2014110805);
        const bool scaling_index = ref.shift_mode == SM_LSL || ref.shift_mode == SM_UXTW || ref.shift_mode == SM_SXTW;
        // An index can be scaled only by the access size, which is a shift of 3 for 8 bytes, and
        // never together with an offset. `[x1, x2, lsl #2]` for an 8-byte load therefore becomes
        // an addition into r and an access based on r.
        if (scaling_index && (ref.shift_amount != tcgsize_log2_size(size) || ref.offset != 0)) {
          const TRegister r = target_register();
          cgcpu_emit(list, taicpu::create_reg_reg_reg_shift(A_ADD, r, ref.base, ref.index,
                                                            cgcpu_shifter(ref.shift_mode, ref.shift_amount)));
          cgcpu_rebase(ref, r, ref.offset);
          // The offset may still be out of reach of the instruction.
          make_simple_reference(list, op, size, postfix, ref, preferred);
        } else if (ref.offset != 0) {
          // The unshifted index stays in the instruction and the base absorbs the offset: x1 + x2
          // + 24 becomes r = x1 + 24 and `[r, x2]`.
          const TRegister r = target_register();
          operation_constant_register_to_register(list, OP_ADD, OS_64, ref.offset, ref.base, r);
          ref.base = r;
          ref.offset = 0;
        }
        return;
      }
      case A_LDUR:
      case A_STUR:
      case A_LDP:
      case A_STP: {
        // The sum goes into another register, so the write-back of an indexed mode would update
        // that one and not the original base.
        if (ref.address_mode != AM_OFFSET) report_internal_error(2014110911);
        const TRegister r = target_register();
        // These instructions have no register-offset form, so the index is always added in, with
        // its shift if it has one.
        if (ref.shift_mode != SM_None)
          cgcpu_emit(list, taicpu::create_reg_reg_reg_shift(A_ADD, r, ref.base, ref.index,
                                                            cgcpu_shifter(ref.shift_mode, ref.shift_amount)));
        else
          operation_register_register_to_register(list, OP_ADD, OS_64, ref.index, ref.base, r);
        cgcpu_rebase(ref, r, ref.offset);
        // With the index gone this second pass ends in the base-only part, which checks the
        // offset's range. If r is the preferred register it is now the base, so a further step
        // takes a new one.
        make_simple_reference(list, op, size, postfix, ref, preferred);
        return;
      }
      default:
        if (op >= A_LD1 && op <= A_ST4) report_internal_error(2014110704);
        report_internal_error(2014110901);
    }
  }

  if (ref.base != 0) {
    // For a plain offset the range alone decides: 8 selects `ldur` even though `ldr` could encode
    // it, and 256 selects `ldr`. Pre- and post-indexing exist only under the `ldr` and `str`
    // names.
    if ((op == A_LDR || op == A_STR) && ref.address_mode == AM_OFFSET && cgcpu_unscaled_range(ref.offset))
      op = op == A_LDR ? A_LDUR : A_STUR;
    else if ((op == A_LDUR || op == A_STUR) && (!cgcpu_unscaled_range(ref.offset) || ref.address_mode != AM_OFFSET))
      op = op == A_LDUR ? A_LDR : A_STR;
    // The access size in bytes, the unit in which scaled offsets are counted.
    const aint s = aint{1} << tcgsize_log2_size(size);
    switch (op) {
      case A_LDR:
      case A_STR:
        if (ref.address_mode == AM_PREINDEXED) {
          if (!cgcpu_unscaled_range(ref.offset)) {
            // Pre-indexing changes the base before the access anyway, so a separate addition may
            // do it; the access then uses offset 0.
            operation_constant_register(list, OP_ADD, OS_64, ref.offset, ref.base);
            ref.offset = 0;
          }
        } else if (ref.address_mode == AM_POSTINDEXED) {
          // Here the base would have to change after the access, which the caller has not emitted
          // yet, so a large offset cannot be handled.
          if (!cgcpu_unscaled_range(ref.offset)) report_internal_error(2014110909);
        } else if (ref.address_mode != AM_OFFSET) {
          report_internal_error(2014110904);
        } else if (ref.offset < 0 || ref.offset > 4095 * s || ref.offset % s != 0) {
          // By default the whole offset goes into the new base and the access uses offset 0. That
          // is the case for an offset that is not a multiple of the access size.
          aint added = ref.offset;
          aint kept = 0;
          // Splits off a multiple of 4096, which one instruction can add as a shifted immediate.
          // For an 8-byte access at 0x12348, 0x12000 is added and 0x348 stays in the access. At
          // -0x1008, 0x2000 is subtracted and 0xFF8 stays, so the kept part is never negative. It
          // remains a multiple of the access size because 4096 is one.
          if (ref.offset >= -0xFFF000 && ref.offset <= 0xFFFFFF && ref.offset % s == 0) {
            added = ref.offset & ~aint{0xFFF};
            kept = ref.offset & 0xFFF;
          }
          const TRegister r = target_register();
          cgcpu_add_constant_to_base(*this, list, ref.base, added, r);
          cgcpu_rebase(ref, r, kept);
        }
        return;
      case A_LDUR:
      case A_STUR: return;
      case A_LDP:
      case A_STP:
        // The pair forms have a signed seven-bit field counted in units of s, so the window runs
        // from -512 to 511 for 8-byte registers.
        if (ref.offset >= -64 * s && ref.offset <= 64 * s - 1) return;
        if (ref.address_mode == AM_POSTINDEXED) report_internal_error(2014110910);
        {
          // Under pre-indexing the base itself takes the sum, so that it holds the updated address
          // afterwards as the mode demands.
          const TRegister r = ref.address_mode == AM_PREINDEXED ? ref.base : target_register();
          cgcpu_add_constant_to_base(*this, list, ref.base, ref.offset, r);
          cgcpu_rebase(ref, r, 0);
        }
        return;
      default:
        if (op >= A_LD1 && op <= A_ST4) report_internal_error(2014110908);
        report_internal_error(2014110708);
    }
  }

  // An absolute address.
  const TRegister r = target_register();
  // Neither base, index nor symbol is left, so the offset is the whole address.
  load_constant_to_register(list, OS_64, ref.offset, r);
  // The alignment follows from the address itself, up to 8: 0x1004 is not divisible by 8 but is by
  // 4, so it counts as 4-byte aligned.
  std::uint8_t alignment = 8;
  while (alignment > 1 && ref.offset % alignment != 0) alignment /= 2;
  ref.alignment = alignment;
  cgcpu_rebase(ref, r, 0);
}

treference tcgaarch64::emit_load_store(TAsmList* list, TAsmOp op, TCgSize size, TOpPostfix postfix, TRegister r,
                                       const treference& ref) {
  // The caller's reference stays untouched. The returned one names the registers and offset the
  // instruction really uses.
  treference used = ref;
  if (cgcpu_page_offset_access(op, size, used)) {
    const TRegister page = new_address_register(list, OS_64);
    cgcpu_emit(list, taicpu::create_reg_ref(A_ADRP, page, cgcpu_symbol_part(used.symbol, addr_page, 0)));
    // The symbol stays in the reference beside its page. `make_simple_reference` has to find this
    // form simple, since it treats a symbol of kind `addr_pageoffset` as an error once it starts
    // to rewrite.
    used.base = page;
    used.address_kind = addr_pageoffset;
    // The low part of a symbol goes into the scaled offset field, which the unscaled forms lack.
    if (op == A_LDUR) op = A_LDR;
    if (op == A_STUR) op = A_STR;
  }
  make_simple_reference(list, op, size, postfix, used, 0);
  // `op` may just have been exchanged for its scaled or unscaled twin, so the instruction can only
  // be built now.
  cgcpu_emit(list, taicpu::create_reg_ref(op, r, used))->set_postfix(postfix);
  return used;
}

void tcgaarch64::emit_immediate_operation(TAsmList* list, TAsmOp op, TCgSize size, TRegister source, aint value,
                                          TRegister destination, TRegister scratch, bool set_flags,
                                          bool use_destination) {
  taicpu* instruction;
  // An immediate has 12 bits. Without a destination the two-operand form is built, as a comparison
  // needs.
  if (value >= 0 && value <= 4095) {
    instruction = use_destination ? taicpu::create_reg_reg_const(op, destination, source, value)
                                  : taicpu::create_reg_const(op, source, value);
  } else if (value > 0 && (value & ~aint{0xFFF000}) == 0) {
    // The field can also be shifted left by 12: 0x5000 is written as 5 with `lsl #12`. A value
    // such as 0x5001 has bits in both halves and needs a register.
    const tshifterop so = cgcpu_shifter(SM_LSL, 12);
    instruction = use_destination ? taicpu::create_reg_reg_const_shift(op, destination, source, value >> 12, so)
                                  : taicpu::create_reg_const_shift(op, source, value >> 12, so);
  } else {
    TRegister operand;
    // A given scratch register is reserved while the constant is in it; otherwise a new virtual
    // register is used. Negative values always come this way.
    if (scratch != 0) {
      reserve_cpu_register(list, scratch);
      operand = resize_register_to_tcgsize(scratch, size);
    } else {
      operand = new_integer_register(list, size);
    }
    load_constant_to_register(list, size, value, operand);
    instruction = use_destination ? taicpu::create_reg_reg_reg(op, destination, source, operand)
                                  : taicpu::create_reg_reg(op, source, operand);
    if (scratch != 0) release_cpu_register(list, scratch);
  }
  if (set_flags) instruction->set_postfix(PF_S);
  cgcpu_emit(list, instruction);
}

// ---------------------------------------------------------------------------
// Constants.

void tcgaarch64::load_constant_to_register(TAsmList* list, TCgSize size, aint value, TRegister r) {
  // Has the width of r, as `orr` needs operands of equal width. Combining with it makes `orr` a
  // load of its immediate.
  const TRegister zero = subregister_of(r) == R_SUBQ ? NR_XZR : NR_WZR;
  // `movn` writes the complement of its operand: -2 becomes `movn` with 1, and all upper bits come
  // out as ones.
  if (value >= -65536 && value <= -1) {
    cgcpu_emit(list, taicpu::create_reg_const(A_MOVN, r, ~value & 0xFFFF));
    return;
  }
  if (value >= 0 && value <= 65535) {
    cgcpu_emit(list, taicpu::create_reg_const(A_MOVZ, r, value));
    return;
  }
  // Written through the 32-bit name, because that clears the upper half: 0xFFFFFFFE is `movn` with
  // 1 on the w register, where the x register would end up as -2.
  if (value >= aint{0xFFFF0000} && value <= aint{0xFFFFFFFF}) {
    cgcpu_emit(list, taicpu::create_reg_const(A_MOVN, resize_register_to_tcgsize(r, OS_32), ~value & 0xFFFF));
    return;
  }
  std::uint64_t bits = static_cast<std::uint64_t>(value);
  bool inverted = false;
  // The width the register is written in decides which patterns are
  // logical immediates.
  const TCgSize pattern_size = subregister_of(r) == R_SUBQ ? OS_64 : OS_32;
  if (cgcpu_is_64bit_size(size)) {
    // A repeating pattern such as 0x00FF00FF00FF00FF fits a logical immediate and takes one
    // instruction.
    if (is_logical_immediate(bits, OS_64)) {
      cgcpu_emit(list, taicpu::create_reg_reg_const(A_ORR, r, zero, value));
      return;
    }
    // With the low 48 bits all ones, one shifted `movn` is enough: 0x1234FFFFFFFFFFFF is the
    // complement of 0xEDCB shifted left by 48.
    if ((bits & 0xFFFFFFFFFFFFull) == 0xFFFFFFFFFFFFull) {
      cgcpu_emit(list, taicpu::create_reg_const_shift(A_MOVN, r, static_cast<std::int64_t>((~bits >> 48) & 0xFFFF),
                                                      cgcpu_shifter(SM_LSL, 48)));
      return;
    }
    // Tries the value with its top 16 bits replaced by bits 16 to 31. For 0x123400FF00FF00FF that
    // gives 0x00FF00FF00FF00FF, a logical immediate, so `orr` loads it and `movk` puts 0x1234 on
    // top.
    const std::uint64_t repeated = (bits & 0xFFFFFFFFFFFFull) | (((bits >> 16) & 0xFFFF) << 48);
    if (repeated != bits && is_logical_immediate(repeated, OS_64)) {
      cgcpu_emit(list, taicpu::create_reg_reg_const(A_ORR, r, zero, static_cast<std::int64_t>(repeated)));
      cgcpu_emit(list, taicpu::create_reg_const_shift(A_MOVK, r, static_cast<std::int64_t>(bits >> 48),
                                                      cgcpu_shifter(SM_LSL, 48)));
      return;
    }
    // These values have ones in the top 16 bits, which `movn` supplies for free. The excluded
    // range is better served by the loop: 0xFFFF0000FFFF1234 is `movz` with 0x1234 and one `orr`
    // with 0xFFFF0000FFFF0000.
    inverted = value >= -(aint{1} << 48) && value <= -65537 &&
               !(bits >= 0xFFFF0000FFFF0000ull && bits <= 0xFFFF0000FFFFFFFFull);
    if (inverted) bits = ~bits;
  } else {
    // Drops the sign extension of a narrower value, so that the loop ends after at most two
    // pieces.
    bits &= 0xFFFFFFFFull;
  }
  const int width = 8 * cgcpu_bytes(cgcpu_is_64bit_size(size) ? OS_64 : OS_32);
  bool emitted = false;
  // Builds the value from 16-bit pieces, lowest first, and stops when no set bits remain above.
  for (int shift = 0; shift < 64 && (bits >> shift) != 0; shift += 16) {
    const std::uint64_t chunk = (bits >> shift) & 0xFFFF;
    // Nothing to do: the first instruction already filled this piece, with zeros after `movz` or
    // with ones after `movn`.
    if (chunk == 0) continue;
    if (!inverted && shift < width / 2 && (bits >> (shift + 16)) != 0) {
      // If everything from this piece upward is a logical immediate, one `orr` finishes the value.
      // The bits below are zero in it, so pieces already loaded survive.
      const std::uint64_t rest = (bits >> shift) << shift;
      if (is_logical_immediate(rest, pattern_size)) {
        cgcpu_emit(list, taicpu::create_reg_reg_const(A_ORR, r, emitted ? r : zero, static_cast<std::int64_t>(rest)));
        return;
      }
    }
    taicpu* instruction;
    if (!emitted) {
      // The first instruction sets the whole register, while each `movk` replaces only its own 16
      // bits. It must therefore come first.
      instruction = taicpu::create_reg_const(inverted ? A_MOVN : A_MOVZ, r, static_cast<std::int64_t>(chunk));
    } else {
      // `movk` stores its operand as it is, so the inversion is undone: 0xFFFF123456789ABC is
      // `movn` with 0x6543, then `movk` with 0x5678 and 0x1234.
      const std::uint64_t own = inverted ? ~chunk & 0xFFFF : chunk;
      instruction = taicpu::create_reg_const(A_MOVK, r, static_cast<std::int64_t>(own));
    }
    if (shift != 0) instruction->set_shifter_operand(2, cgcpu_shifter(SM_LSL, static_cast<std::uint8_t>(shift)));
    cgcpu_emit(list, instruction);
    emitted = true;
  }
  // Happens when a 32-bit or smaller size gets a value whose low 32 bits are all zero but which is
  // not zero, such as 0x100000000.
  if (!emitted) report_internal_error(2014102702);
}

// ---------------------------------------------------------------------------
// Loads, stores and moves.

void tcgaarch64::store_constant_to_reference(TAsmList* list, TCgSize size, aint value, const treference& ref) {
  // Zero is stored straight from the zero register, so no constant has to be loaded.
  if (value == 0)
    store_register_to_reference(list, size, size, cgcpu_is_64bit_size(size) ? NR_XZR : NR_WZR, ref);
  else
    tcg::store_constant_to_reference(list, size, value, ref);
}

void tcgaarch64::store_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                             const treference& ref) {
  if (cgcpu_bytes(fromsize) >= cgcpu_bytes(tosize)) {
    r = resize_register(list, r, tosize);
  } else if (cgcpu_is_64bit_size(tosize)) {
    // A signed value needs its sign spread over the upper half in a new register, leaving r as it
    // was. An unsigned one is only renamed, on the understanding that its upper bits are zero
    // already.
    if (cgcpu_is_signed_size(fromsize)) {
      const TRegister wide = new_integer_register(list, OS_64);
      move_register_to_register(list, fromsize, OS_64, r, wide);
      r = wide;
    } else {
      r = resize_register_to_tcgsize(r, OS_64);
    }
  }
  // Alignment 0 does not count as unaligned. By now r has the target size, so that size is passed
  // as both source and target.
  if (ref.alignment != 0 && ref.alignment < cgcpu_bytes(tosize)) {
    store_register_to_unaligned_reference(list, tosize, tosize, r, ref);
    return;
  }
  TOpPostfix postfix = PF_None;
  switch (tosize) {
    case OS_8: case OS_S8: postfix = PF_B; break;
    case OS_16: case OS_S16: postfix = PF_H; break;
    case OS_32: case OS_S32: case OS_64: case OS_S64: break;
    default: report_internal_error(200308299);
  }
  emit_load_store(list, A_STR, tosize, postfix, r, ref);
}

void tcgaarch64::load_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                            const treference& ref, TRegister r) {
  // When memory holds at least as much as is wanted, only the target's bytes are read, and the
  // target's signedness then picks the instruction.
  if (cgcpu_bytes(fromsize) >= cgcpu_bytes(tosize)) fromsize = tosize;
  // Unsigned loads name the 32-bit register; writing it clears the upper half, which completes the
  // zero extension.
  if (fromsize == OS_8 || fromsize == OS_16 || fromsize == OS_32) r = resize_register_to_tcgsize(r, OS_32);
  if (ref.alignment != 0 && ref.alignment < cgcpu_bytes(fromsize)) {
    load_unaligned_reference_to_register(list, fromsize, tosize, ref, r);
    return;
  }
  TOpPostfix postfix = PF_None;
  switch (fromsize) {
    case OS_8: postfix = PF_B; break;
    case OS_16: postfix = PF_H; break;
    case OS_S8: postfix = PF_SB; break;
    case OS_S16: postfix = PF_SH; break;
    // `ldrsw` exists only for a 64-bit destination; a 32-bit one has no bits to extend into.
    case OS_S32: postfix = subregister_of(r) == R_SUBD ? PF_None : PF_SW; break;
    case OS_32: case OS_64: case OS_S64: break;
    default: report_internal_error(200308297);
  }
  emit_load_store(list, A_LDR, fromsize, postfix, r, ref);
  // The signed load fills 32 bits, but an unsigned 16-bit value must have zeros above bit 15: -1
  // arrives as 0xFFFFFFFF and is cut to 0xFFFF.
  if (fromsize == OS_S8 && tosize == OS_16) move_register_to_register(list, OS_S8, OS_16, r, r);
}

void tcgaarch64::move_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                           TRegister destination) {
  const bool wider_or_same = cgcpu_bytes(tosize) >= cgcpu_bytes(fromsize);
  // With equal sizes and different signedness, 8- and 16-bit values still need an extension: 0xFF
  // as `OS_8` becomes 0xFFFFFFFF as `OS_S8`.
  const bool plain_kind = cgcpu_bytes(tosize) != cgcpu_bytes(fromsize) || fromsize == tosize ||
                          fromsize == OS_32 || fromsize == OS_64 || fromsize == OS_S32 || fromsize == OS_S64;
  const bool sign_widening = cgcpu_is_signed_size(fromsize) && !cgcpu_is_64bit_size(fromsize) &&
                             cgcpu_is_64bit_size(tosize);
  if (wider_or_same && plain_kind && !sign_widening && !(fromsize == OS_S8 && tosize == OS_16)) {
    // Unless both sides are 64-bit the copy uses the 32-bit names, so moving `OS_32` to `OS_64`
    // also clears the upper half.
    if (!(cgcpu_is_64bit_size(fromsize) && cgcpu_is_64bit_size(tosize))) {
      source = resize_register_to_tcgsize(source, OS_32);
      destination = resize_register_to_tcgsize(destination, OS_32);
    }
    taicpu* move = cgcpu_emit(list, taicpu::create_reg_reg(A_MOV, destination, source));
    // Only this plain copy is recorded as a move; the extensions below may change the value.
    record_move_instruction(move);
    return;
  }
  const TRegister source32 = resize_register_to_tcgsize(source, OS_32);
  const TRegister destination32 = resize_register_to_tcgsize(destination, OS_32);
  switch (tosize) {
    case OS_8:
      cgcpu_emit(list, taicpu::create_reg_reg(A_UXT, destination32, source32))->set_postfix(PF_B);
      break;
    case OS_16:
      cgcpu_emit(list, taicpu::create_reg_reg(A_UXT, destination32, source32))->set_postfix(PF_H);
      break;
    case OS_32:
    case OS_S32:
      // Copies the low 32 bits and clears the rest of the 64-bit register.
      cgcpu_emit(list, taicpu::create_reg_reg_const_const(A_UBFIZ, resize_register_to_tcgsize(destination, OS_64),
                                                          resize_register_to_tcgsize(source, OS_64), 0, 32));
      break;
    case OS_64:
    case OS_S64:
      // Extends from bit 31 even when the source is a signed 8- or 16-bit value, which relies on
      // such values being kept sign-extended to 32 bits.
      cgcpu_emit(list, taicpu::create_reg_reg(A_SXT, resize_register_to_tcgsize(destination, OS_64), source32))
          ->set_postfix(PF_W);
      break;
    case OS_S8:
      cgcpu_emit(list, taicpu::create_reg_reg(A_SXT, destination32, source32))->set_postfix(PF_B);
      break;
    case OS_S16:
      cgcpu_emit(list, taicpu::create_reg_reg(A_SXT, destination32, source32))->set_postfix(PF_H);
      break;
    default: report_internal_error(2002090901);
  }
}

// The two 32-bit halves of an unaligned 64-bit value, in memory order.
void tcgaarch64::store_register_to_unaligned_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                       TRegister r, const treference& ref) {
  if (!cgcpu_is_64bit_size(tosize)) {
    tcg::store_register_to_unaligned_reference(list, fromsize, tosize, r, ref);
    return;
  }
  const TRegister wide = resize_register_to_tcgsize(r, OS_64);
  const TRegister low = new_integer_register(list, OS_32);
  // For 0x1122334455667788 the low half is 0x55667788 and the high half 0x11223344.
  move_register_to_register(list, OS_32, OS_32, resize_register_to_tcgsize(r, OS_32), low);
  const TRegister high = new_integer_register(list, OS_64);
  operation_constant_register_to_register(list, OP_SHR, OS_64, 32, wide, high);
  TRegister first = low;
  TRegister second = resize_register_to_tcgsize(high, OS_32);
  if (target_system.endian == endian_big) std::swap(first, second);
  // One pair store suffices when each half is aligned and the address can be encoded as it stands.
  // Otherwise each half is stored alone, and with an alignment below 4 those stores take the
  // unaligned path of the base class.
  if (ref.alignment == 4 && classify_reference(A_STP, OS_32, PF_None, ref) == sr_simple) {
    cgcpu_emit(list, taicpu::create_reg_reg_ref(A_STP, first, second, ref));
    return;
  }
  treference next = ref;
  next.offset += 4;
  store_register_to_reference(list, OS_32, OS_32, first, ref);
  store_register_to_reference(list, OS_32, OS_32, second, next);
}

void tcgaarch64::load_unaligned_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                      const treference& ref, TRegister r) {
  if (!cgcpu_is_64bit_size(fromsize)) {
    tcg::load_unaligned_reference_to_register(list, fromsize, tosize, ref, r);
    return;
  }
  // Both halves go to new registers, so r is written only after the last access and may itself be
  // part of the address.
  const TRegister low = new_integer_register(list, OS_32);
  const TRegister high = new_integer_register(list, OS_32);
  TRegister first = low;
  TRegister second = high;
  if (target_system.endian == endian_big) std::swap(first, second);
  if (ref.alignment == 4 && classify_reference(A_LDP, OS_32, PF_None, ref) == sr_simple) {
    cgcpu_emit(list, taicpu::create_reg_reg_ref(A_LDP, first, second, ref));
  } else {
    treference next = ref;
    next.offset += 4;
    load_reference_to_register(list, OS_32, OS_32, ref, first);
    load_reference_to_register(list, OS_32, OS_32, next, second);
  }
  const TRegister wide = resize_register_to_tcgsize(r, OS_64);
  // The order matters: this move clears the upper half of the result, and the insertion then fills
  // bits 32 to 63 with the high half.
  move_register_to_register(list, OS_32, OS_64, low, wide);
  cgcpu_emit(list, taicpu::create_reg_reg_const_const(A_BFI, wide, resize_register_to_tcgsize(high, OS_64), 32, 32));
}

void tcgaarch64::load_address_to_register(TAsmList* list, const treference& ref, TRegister r) {
  treference simple = ref;
  // Nothing is loaded. The opcode only tells `make_simple_reference` which address forms to allow,
  // and what is left of the address is added up below.
  TAsmOp op = A_LDR;
  make_simple_reference(list, op, OS_64, PF_None, simple, r);
  // A symbol survives only together with its `symbol_data`, for which `adr` forms the address
  // relative to the instruction.
  if (simple.symbol != nullptr) {
    if (simple.base != 0 || simple.index != 0 || simple.symbol_data == nullptr) report_internal_error(2014110912);
    cgcpu_emit(list, taicpu::create_reg_sym_offset(A_ADR, r, simple.symbol, static_cast<std::int32_t>(simple.offset)));
  } else if (simple.index != 0) {
    if (simple.shift_mode != SM_None)
      cgcpu_emit(list, taicpu::create_reg_reg_reg_shift(A_ADD, r, simple.base, simple.index,
                                                        cgcpu_shifter(simple.shift_mode, simple.shift_amount)));
    else
      operation_register_register_to_register(list, OP_ADD, OS_64, simple.index, simple.base, r);
  } else if (simple.offset != 0) {
    operation_constant_register_to_register(list, OP_ADD, OS_64, simple.offset, simple.base, r);
  } else {
    move_register_to_register(list, OS_64, OS_64, simple.base, r);
  }
}

// ---------------------------------------------------------------------------
// Floating point and vector registers.

void tcgaarch64::move_fpu_register_to_register(TAsmList*, TCgSize, TCgSize, TRegister, TRegister) {
  report_internal_error(2014122107);
}
void tcgaarch64::load_reference_to_fpu_register(TAsmList*, TCgSize, TCgSize, const treference&, TRegister) {
  report_internal_error(2014122108);
}
void tcgaarch64::store_fpu_register_to_reference(TAsmList*, TCgSize, TCgSize, TRegister, const treference&) {
  report_internal_error(2014122109);
}

void tcgaarch64::move_mm_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                              TRegister destination, pmmshuffle shuffle) {
  if (!cgcpu_shuffle_absent(shuffle)) report_internal_error(2014122104);
  if (fromsize == tosize) {
    record_move_instruction(cgcpu_emit(list, taicpu::create_reg_reg(A_FMOV, destination, source)));
    return;
  }
  // `fcvt` takes its direction from the widths of its registers, so these must agree with the
  // sizes passed in.
  if (subregister_of(source) != subregister_for_tcgsize(R_MMREGISTER, fromsize) ||
      subregister_of(destination) != subregister_for_tcgsize(R_MMREGISTER, tosize))
    report_internal_error(2014110913);
  after_fpu_operation(list);
  cgcpu_emit(list, taicpu::create_reg_reg(A_FCVT, destination, source));
}

void tcgaarch64::load_reference_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                               const treference& ref, TRegister r, pmmshuffle shuffle) {
  if (!cgcpu_shuffle_absent(shuffle)) report_internal_error(2014122105);
  if (fromsize == tosize) {
    emit_load_store(list, A_LDR, fromsize, PF_None, r, ref);
    return;
  }
  // The value is first loaded in the format it has in memory and converted afterwards, as a load
  // cannot convert.
  const TRegister loaded = new_mm_register(list, fromsize);
  emit_load_store(list, A_LDR, fromsize, PF_None, loaded, ref);
  move_mm_register_to_register(list, fromsize, tosize, loaded, r, shuffle);
}

void tcgaarch64::store_mm_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                                const treference& ref, pmmshuffle shuffle) {
  if (!cgcpu_shuffle_absent(shuffle)) report_internal_error(2014122106);
  if (fromsize != tosize) {
    // Converting into a new register leaves the caller's value unchanged.
    const TRegister converted = new_mm_register(list, tosize);
    move_mm_register_to_register(list, fromsize, tosize, r, converted, shuffle);
    r = converted;
  }
  emit_load_store(list, A_STR, tosize, PF_None, r, ref);
}

void tcgaarch64::mm_operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                                TRegister destination, pmmshuffle shuffle) {
  // The one operation supported is the exclusive or of a register with itself, which is a way to
  // clear it.
  if (op != OP_XOR) report_internal_error(2015011403);
  if (source != destination || !cgcpu_shuffle_absent(shuffle) || tcgsize_of_register(destination) != size)
    report_internal_error(2015011401);
  if (size != OS_F32 && size != OS_F64) report_internal_error(2015011402);
  TRegister whole = destination;
  // The zero is written through the 64-bit name for singles too, which clears the single within
  // it.
  set_subregister(whole, R_SUBMMD);
  cgcpu_emit(list, taicpu::create_reg_const(A_MOVI, whole, 0));
}

void tcgaarch64::move_integer_register_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                      TRegister source, TRegister destination,
                                                      pmmshuffle shuffle) {
  if (!cgcpu_shuffle_absent(shuffle)) report_internal_error(2014122801);
  const std::int32_t bytes = cgcpu_bytes(fromsize);
  // The bits are copied without conversion, so both sides must have the same width of 4 or 8
  // bytes.
  if ((bytes != 4 && bytes != 8) || bytes != cgcpu_bytes(tosize)) report_internal_error(2014122803);
  cgcpu_emit(list, taicpu::create_reg_reg(A_INS, destination, source));
}

void tcgaarch64::move_mm_register_to_integer_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                      TRegister source, TRegister destination,
                                                      pmmshuffle shuffle) {
  if (!cgcpu_shuffle_absent(shuffle)) report_internal_error(2014122802);
  const std::int32_t bytes = cgcpu_bytes(fromsize);
  if ((bytes != 4 && bytes != 8) || cgcpu_bytes(tosize) < bytes) report_internal_error(2014122804);
  // The integer register must be as wide as the element read. For a 4-byte element the 32-bit name
  // is used, and the upper half becomes zero.
  if (cgcpu_bytes(tosize) > bytes) destination = resize_register(list, destination, fromsize);
  cgcpu_emit(list, taicpu::create_reg_reg(A_UMOV, destination, source));
}

// ---------------------------------------------------------------------------
// Creation.

void create_low_level_code_generators() {
  // Each old generator is freed just before its pointer is replaced, so calling this again does
  // not leak the earlier pair.
  free_object(current_cg);
  current_cg = create<tcgaarch64>();
  free_object(current_cg128);
  current_cg128 = create<tcg128>();
}

}  // namespace qxc
