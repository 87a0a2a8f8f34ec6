// The PowerPC64 low-level code generator: allocators, calls, constants,
// moves, loads and stores with any displacement, and addresses.
#include "cpu/powerpc64/cgcpu.h"

#include <iterator>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cg128.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/rgcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc::powerpc64 {

namespace {

// The integer registers in the allocator's order: the volatile r3-r12 first,
// then the callee-saved ones from r31 down (Darwin hands out r2 as well).
constexpr TSuperRegister cgcpu_usable_integer_registers[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                             31, 30, 29, 28, 27, 26, 25, 24, 23, 22,
                                                             21, 20, 19, 18, 17, 16, 15, 14};
// r2 can be handed out here because Darwin does not use it as the TOC pointer, whereas the
// descriptor calls below save and reload it. r0, r1 and r13 are in neither list: r1 is the stack
// pointer, and load_constant_to_register overwrites r0 as scratch.
constexpr TSuperRegister cgcpu_usable_darwin_integer_registers[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                                    12, 31, 30, 29, 28, 27, 26, 25, 24, 23,
                                                                    22, 21, 20, 19, 18, 17, 16, 15, 14};
// The same scheme as for the integers: the volatile f0-f13 come first, so that short routines need
// no saves, then the callee-saved ones from f31 down, which keeps the saved registers a run that
// ends at 31.
constexpr TSuperRegister cgcpu_usable_fpu_registers[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                         11, 12, 13, 31, 30, 29, 28, 27, 26, 25, 24,
                                                         23, 22, 21, 20, 19, 18, 17, 16, 15, 14};
constexpr TSuperRegister cgcpu_usable_vector_registers[] = {0, 1, 2};

bool cgcpu_is_darwin() { return target_system.system == system_powerpc64_darwin; }
bool cgcpu_is_aix() { return target_system.system == system_powerpc64_aix || target_system.system == system_powerpc_aix; }
// The range of a sign-extended 16-bit field, as in li, addi and the displacement of a load or
// store; 32768 is already outside it.
bool cgcpu_is_16bit(aint value) { return value >= -32768 && value <= 32767; }
// Relies on the order of TCgSize, where the unsigned and the signed integer sizes each form a run
// without gaps; is_signed_size depends on the same order.
bool cgcpu_is_integer_size(TCgSize size) { return (size >= OS_8 && size <= OS_64) || (size >= OS_S8 && size <= OS_S64); }



TAsmOp cgcpu_load_opcode(TCgSize size, bool indexed) {
  switch (size) {
    // There is no sign-extending byte load, so a signed byte is loaded zero-extended and
    // load_reference_to_register adds the extsb. The signed 16-bit and 32-bit loads extend by
    // themselves.
    case OS_8: case OS_S8: return indexed ? a_lbzx : a_lbz;
    case OS_16: return indexed ? a_lhzx : a_lhz;
    case OS_S16: return indexed ? a_lhax : a_lha;
    case OS_32: return indexed ? a_lwzx : a_lwz;
    case OS_S32: return indexed ? A_LWAX : A_LWA;
    default: return indexed ? A_LDX : A_LD;
  }
}

// Gives the register-plus-register opcode that load_store needs once a displacement has moved into
// a register. The update forms A_LDU and A_STDU have no entry, so with a far displacement or a
// symbol beside a base they end in the internal error.
TAsmOp cgcpu_indexed_form(TAsmOp op) {
  switch (op) {
    case a_lbz: return a_lbzx;
    case a_lfd: return a_lfdx;
    case a_lfs: return a_lfsx;
    case a_lha: return a_lhax;
    case a_lhz: return a_lhzx;
    case a_lwz: return a_lwzx;
    case a_stb: return a_stbx;
    case a_stfd: return a_stfdx;
    case a_stfs: return a_stfsx;
    case a_sth: return a_sthx;
    case a_stw: return a_stwx;
    case A_STD: return A_STDX;
    case A_LD: return A_LDX;
    case A_LWA: return A_LWAX;
    default: report_internal_error(2005101302);
  }
}

}  // namespace

bool is_signed_size(TCgSize size) {
  if (size >= OS_8 && size <= OS_64) return false;
  if (size >= OS_S8 && size <= OS_S64) return true;
  report_internal_error(2006050701);
}

// On success the magnitude is 1 << shift: -8 gives shift 3 and negative true, while 12 fails
// because 12 & 11 is 8. Zero fails too. After a failure shift may be unset, so read it only when
// the result is true.
bool is_power_of_two(std::int64_t value, int& shift, bool& negative) {
  negative = value < 0;
  // Handled apart because negating the most negative value overflows a signed 64-bit integer.
  if (value == INT64_MIN) {
    shift = 63;
    return true;
  }
  const std::uint64_t magnitude = static_cast<std::uint64_t>(negative ? -value : value);
  if (magnitude == 0 || (magnitude & (magnitude - 1)) != 0) return false;
  shift = 0;
  while ((std::uint64_t{1} << shift) != magnitude) ++shift;
  return true;
}

bool is_simple_reference(const treference& ref) {
  if (ref.index != 0 && ref.base == 0) report_internal_error(200208101);
  if (ref.symbol != nullptr) return false;
  // Without an index the offset has to fit the displacement field. With one it has to be zero, as
  // the indexed instructions add two registers and have no displacement.
  if (ref.index == 0) return cgcpu_is_16bit(ref.offset);
  return ref.offset == 0;
}

// The offset counts from r1. call_routine_by_register uses it both to store the TOC pointer and to
// reload it, so the two always name the same slot.
std::int64_t toc_save_offset() {
  switch (target_system.abi) {
    case abi_powerpc_sysv:
    case abi_powerpc_aix:
    case abi_powerpc_darwin: return 40;
    case abi_powerpc_elfv2: return 24;
    default: report_internal_error(2015021001);
  }
}

// ---------------------------------------------------------------------------
// Allocators.

void tcgppc::set_up_register_allocators() {
  tcg::set_up_register_allocators();
  const bool darwin = cgcpu_is_darwin();
  const TSuperRegister* integers = darwin ? cgcpu_usable_darwin_integer_registers : cgcpu_usable_integer_registers;
  // The constructors get the index of the last entry, not the number of entries: 27 for the 28
  // ordinary integer registers, 28 for Darwin's 29.
  const auto integer_count = static_cast<std::int32_t>(darwin ? std::size(cgcpu_usable_darwin_integer_registers)
                                                              : std::size(cgcpu_usable_integer_registers));
  allocators[R_INTREGISTER] = create<trgintcpu>(R_INTREGISTER, R_SUBNONE, integers, integer_count - 1,
                                                first_virtual_int_superregister, tcpuregisterset());
  allocators[R_FPUREGISTER] =
      create<trgcpu>(R_FPUREGISTER, R_SUBNONE, cgcpu_usable_fpu_registers,
                     static_cast<std::int32_t>(std::size(cgcpu_usable_fpu_registers)) - 1,
                     first_virtual_fpu_superregister, tcpuregisterset());
  allocators[R_MMREGISTER] =
      create<trgcpu>(R_MMREGISTER, R_SUBNONE, cgcpu_usable_vector_registers,
                     static_cast<std::int32_t>(std::size(cgcpu_usable_vector_registers)) - 1,
                     first_virtual_mm_superregister, tcpuregisterset());
}

// Undoes the set-up in reverse, with the base class last. The cleared integer entry is what
// move_register_to_register tests before it records a copy.
void tcgppc::tear_down_register_allocators() {
  free_and_nil(allocators[R_INTREGISTER]);
  free_and_nil(allocators[R_FPUREGISTER]);
  free_and_nil(allocators[R_MMREGISTER]);
  tcg::tear_down_register_allocators();
}

// ---------------------------------------------------------------------------
// Calls and jumps by name.

void tcgppc::call_symbol(TAsmList* list, TAsmOp op, const shortstring& name, bool weak, bool dot_prefix,
                         bool add_nop, bool note_call) {
  const shortstring full(dot_prefix ? "." + name.str() : name.str());
  TAsmSymbol* symbol = weak ? current_asmdata->reference_weak_external_symbol(full, AT_FUNCTION)
                            : current_asmdata->reference_external_symbol(full, AT_FUNCTION);
  emit(list, taicpu::create_sym(op, symbol));
  // The linker may replace this nop with the load that restores r2 after a call that leaves the
  // module, so it has to follow the branch directly.
  if (add_nop) emit(list, taicpu::create_none(a_nop));
  // Marks the routine as one that makes calls. There may be no current routine, hence the null
  // test.
  if (note_call && current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);
}

void tcgppc::call_routine_by_name(TAsmList* list, const shortstring& name, bool weak) {
  // On Darwin the branch goes to a stub for the name and needs no nop, so call_symbol is bypassed
  // and the routine has to be marked here as well.
  if (cgcpu_is_darwin()) {
    emit(list, taicpu::create_sym(a_bl, darwin_call_stub(list, name, weak)));
    if (current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);
    return;
  }
  call_symbol(list, a_bl, name, weak, cgcpu_is_aix(), true, true);
}

void tcgppc::call_routine_by_register(TAsmList* list, TRegister r) {
  // Only the old System V ABI goes through descriptors here; the other ABIs take the parent's call
  // sequence.
  if (target_system.abi != abi_powerpc_sysv) {
    tcgppcgen::call_routine_by_register(list, r);
    return;
  }
  // Through a function descriptor: code address, TOC and environment.
  const aint toc_slot = toc_save_offset();
  // The short form passes the descriptor's address in r11 and leaves the rest to the helper. No
  // TOC store is emitted on this path, yet the reload at the end is shared, so the helper has to
  // have filled the slot.
  if (current_settings.optimizer_switches.contains(cs_opt_size)) {
    mark_register_allocated(list, NR_R11);
    emit(list, taicpu::create_reg_reg(a_mr, NR_R11, r));
    call_symbol(list, a_bl, shortstring(".ptrgl"), false, false, false, true);
    mark_register_released(list, NR_R11);
  } else {
    const TRegister code = new_integer_register(list, OS_64);
    emit(list, taicpu::create_reg_ref(A_LD, code, ppc_based_reference(r, 0)));
    // The caller's TOC pointer must reach its slot before the load from offset 8 replaces it with
    // the callee's. The code address is already in a register of its own by then.
    emit(list, taicpu::create_reg_ref(A_STD, NR_RTOC, ppc_based_reference(NR_R1, toc_slot)));
    emit(list, taicpu::create_reg(a_mtctr, code));
    emit(list, taicpu::create_reg_ref(A_LD, NR_RTOC, ppc_based_reference(r, 8)));
    // r11 is claimed from here until after the branch, so that the allocator keeps no other live
    // value in it while it carries the environment pointer.
    mark_register_allocated(list, NR_R11);
    emit(list, taicpu::create_reg_ref(A_LD, NR_R11, ppc_based_reference(r, 16)));
    emit(list, taicpu::create_none(a_bctrl));
    mark_register_released(list, NR_R11);
  }
  // Back from the call, r2 still holds the callee's TOC pointer; without this reload, later TOC
  // accesses in the caller would use the wrong table.
  emit(list, taicpu::create_reg_ref(A_LD, NR_RTOC, ppc_based_reference(NR_R1, toc_slot)));
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);
}

// Unlike call_symbol, this adds no nop and does not mark the routine as making calls, since
// control does not come back to the instruction after the jump.
void tcgppc::jump_to_named_symbol(TAsmList* list, TAsmOp op, const shortstring& name, bool dot_prefix) {
  const shortstring full(dot_prefix ? "." + name.str() : name.str());
  taicpu* jump = emit(list, taicpu::create_sym(op, current_asmdata->reference_external_symbol(full, AT_FUNCTION)));
  jump->is_jump = true;
}

void tcgppc::jump_to_symbol(TAsmList* list, const shortstring& name) {
  if (cgcpu_is_darwin()) {
    taicpu* jump = emit(list, taicpu::create_sym(a_b, darwin_call_stub(list, name, false)));
    jump->is_jump = true;
    return;
  }
  jump_to_named_symbol(list, a_b, name, true);
}

void tcgppc::jump_always(TAsmList* list, TAsmLabel* label) { emit_conditional_jump(list, a_b, C_None, 0, label); }

// ---------------------------------------------------------------------------
// Constants.

bool tcgppc::load_32bit_constant(TAsmList* list, std::int32_t value, TRegister r) {
  const auto low = static_cast<std::int16_t>(value & 0xFFFF);
  const auto high = static_cast<std::int16_t>(static_cast<std::uint32_t>(value) >> 16);
  // A value whose low half is zero needs only lis: 0x00120000 becomes lis r,0x12. Zero itself is
  // excluded and falls through to a single li.
  if (low == 0 && high != 0) {
    emit(list, taicpu::create_reg_const(a_lis, r, high));
    return value < 0;
  }
  // li sign-extends, so a negative low half takes 0x10000 away and the high half must be one
  // larger. For 0x12348000, li gives -0x8000 and addis adds 0x12350000. For -1 the adjusted half
  // is 0 and li alone is enough.
  const std::int32_t adjusted = high + (low < 0 ? 1 : 0);
  if (adjusted == 32768) {
    // 0x7FFF8000 .. 0x7FFFFFFF: the adjusted high half would wrap, so the
    // low half is or-ed in unsigned instead.
    emit(list, taicpu::create_reg_const(a_lis, r, high));
    emit(list, taicpu::create_reg_reg_const(a_ori, r, r, value & 0xFFFF));
    return false;
  }
  emit(list, taicpu::create_reg_const(a_li, r, low));
  // r must not be r0 here, because addis reads r0 as a base of zero and would lose the low half
  // just loaded.
  if (adjusted != 0) emit(list, taicpu::create_reg_reg_const(a_addis, r, r, adjusted));
  return value < 0;
}

void tcgppc::load_constant_to_register(TAsmList* list, TCgSize size, aint value, TRegister r) {
  if (!cgcpu_is_integer_size(size)) report_internal_error(2002090902);
  const auto bits = static_cast<std::uint64_t>(value);
  const auto lo = static_cast<std::int32_t>(bits & 0xFFFFFFFFu);
  const auto hi = static_cast<std::int32_t>(bits >> 32);
  // With an empty low word the high word is loaded as a 32-bit value and shifted up; any sign bits
  // above it fall out in the shift.
  if (lo == 0 && hi != 0) {
    load_32bit_constant(list, hi, r);
    emit(list, taicpu::create_reg_reg_const(A_SLDI, r, r, 32));
    return;
  }
  const bool negative = load_32bit_constant(list, lo, r);
  // The low word was sign-extended, but the value is a positive one such as 0x80000000, so the
  // upper 32 bits are cleared again.
  if (negative && hi == 0) {
    emit(list, taicpu::create_reg_reg_const_const(A_RLDICL, r, r, 0, 32));
    return;
  }
  // Here the sign extension of the low word has already produced the right high word. Otherwise
  // the high word is built in r0, which is why r has to be another register.
  if ((negative && hi == -1) || (!negative && hi == 0)) return;
  mark_register_allocated(list, NR_R0);
  if (cgcpu_is_16bit(hi)) {
    emit(list, taicpu::create_reg_const(a_li, NR_R0, hi));
  } else {
    emit(list, taicpu::create_reg_const(a_lis, NR_R0, static_cast<std::int16_t>(static_cast<std::uint32_t>(hi) >> 16)));
    if ((hi & 0xFFFF) != 0) emit(list, taicpu::create_reg_reg_const(a_ori, NR_R0, NR_R0, hi & 0xFFFF));
  }
  // Rotates r0 left by 32 and inserts it into the upper word of r, leaving the lower word alone.
  // Only the low 32 bits of r0 count, so its own sign extension does no harm.
  emit(list, taicpu::create_reg_reg_const_const(A_RLDIMI, r, NR_R0, 32, 0));
  mark_register_released(list, NR_R0);
}

// ---------------------------------------------------------------------------
// Moves and loads.

void tcgppc::move_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                       TRegister destination) {
  const std::int32_t from_bytes = tcgsize_byte_size[fromsize];
  const std::int32_t to_bytes = tcgsize_byte_size[tosize];
  const bool from_signed = fromsize >= OS_S8 && fromsize <= OS_S128;
  const bool to_signed = tosize >= OS_S8 && tosize <= OS_S128;
  // Registers hold values already extended to 64 bits according to their size, so ordinary
  // widening is a plain copy. Work is needed when narrowing, when the signedness changes at equal
  // width, or when a signed value widens to an unsigned size below 64 bits: OS_S8 -1 to OS_32 must
  // become 0xFFFFFFFF, not all ones.
  const bool conversion = from_bytes > to_bytes || (from_bytes == to_bytes && fromsize != tosize) ||
                          (from_signed && !to_signed && from_bytes < to_bytes && to_bytes != 8);
  if (conversion) {
    switch (tosize) {
      case OS_8: case OS_16: case OS_32:
        // Clears everything above the target size; for OS_16 the mask starts at bit 48, which
        // keeps the low 16 bits.
        emit(list, taicpu::create_reg_reg_const_const(A_RLDICL, destination, source, 0, 64 - 8 * to_bytes));
        return;
      case OS_S8: emit(list, taicpu::create_reg_reg(a_extsb, destination, source)); return;
      case OS_S16: emit(list, taicpu::create_reg_reg(a_extsh, destination, source)); return;
      case OS_S32: emit(list, taicpu::create_reg_reg(A_EXTSW, destination, source)); return;
      case OS_64: case OS_S64: break;
      default: report_internal_error(2013113007);
    }
  }
  // Tested only after the conversions, since extending a register into itself still changes it,
  // while copying it to itself does nothing.
  if (source == destination) return;
  // Only a plain copy may be coalesced: an extension changes the value.
  taicpu* move = emit(list, taicpu::create_reg_reg(a_mr, destination, source));
  if (allocators[R_INTREGISTER] != nullptr) allocators[R_INTREGISTER]->record_move(move);
}

void tcgppc::load_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                        TRegister r) {
  if (cgcpu_is_aix()) check_low_address(list, ref, 65536);
  if (!cgcpu_is_integer_size(fromsize)) report_internal_error(2002090904);
  TCgSize size = fromsize;
  // At equal width the destination's signedness picks the load: OS_32 read into OS_S32 uses lwa
  // and needs no extension afterwards.
  if (cgcpu_is_integer_size(tosize) && tcgsize_byte_size[tosize] <= tcgsize_byte_size[fromsize]) size = tosize;
  // Works on a copy, as fix_reference changes what it is given. The opcode is chosen after it,
  // because it depends on whether the final reference has an index.
  treference fixed = ref;
  fix_reference(list, fixed);
  load_store(list, cgcpu_load_opcode(size, fixed.index != 0), r, fixed);
  // The first move sign-extends the byte to the full register; the second cuts it to an unsigned
  // destination such as OS_32, and emits nothing where the value already fits.
  if (size == OS_S8) {
    move_register_to_register(list, OS_8, OS_S8, r, r);
    move_register_to_register(list, OS_S8, tosize, r, r);
  } else if (size == OS_S16 && tosize == OS_32) {
    move_register_to_register(list, OS_S16, OS_32, r, r);
  }
}

// ---------------------------------------------------------------------------
// Addresses.

void tcgppc::load_symbol_address_64(TAsmList* list, const treference& ref, TRegister r) {
  // Builds the upper word first, shifts it up and or-s in the lower one. For 0x0000123456789ABC
  // the pieces are 0, 0x1234, 0x5678 and 0x9ABC. oris and ori take unsigned halves, so no piece
  // needs the carry adjustment that load_store makes for its signed displacement.
  emit(list, taicpu::create_reg_ref(a_lis, r, ppc_symbol_piece(ref, addr_highest)));
  emit(list, taicpu::create_reg_reg_ref(a_ori, r, r, ppc_symbol_piece(ref, addr_higher)));
  emit(list, taicpu::create_reg_reg_const(A_SLDI, r, r, 32));
  emit(list, taicpu::create_reg_reg_ref(a_oris, r, r, ppc_symbol_piece(ref, addr_high)));
  emit(list, taicpu::create_reg_reg_ref(a_ori, r, r, ppc_symbol_piece(ref, addr_low)));
}

void tcgppc::load_address_to_register(TAsmList* list, const treference& ref, TRegister r) {
  if (cgcpu_is_darwin() || cgcpu_is_aix()) {
    tcgppcgen::load_address_to_register(list, ref, r);
    return;
  }
  treference fixed = ref;
  fix_reference(list, fixed);
  if (fixed.symbol != nullptr || !cgcpu_is_16bit(fixed.offset)) {
    // With a base the address is built in a fresh register, because r may be the base itself and
    // would be overwritten before the add.
    const TRegister t = fixed.base != 0 ? new_integer_register(list, OS_64) : r;
    if (fixed.symbol != nullptr)
      load_symbol_address_64(list, fixed, t);
    else
      load_constant_to_register(list, OS_64, fixed.offset, t);
    if (fixed.base != 0) emit(list, taicpu::create_reg_reg_reg(a_add, r, t, fixed.base));
    return;
  }
  load_address_without_symbol(list, fixed, r);
}

// ---------------------------------------------------------------------------
// Loads and stores.

void tcgppc::fix_ds_displacement(TAsmList* list, TAsmOp op, treference& ref) {
  // These opcodes encode the displacement without its two lowest bits, so it has to be a multiple
  // of 4; the indexed forms have no such limit.
  if (op != A_STD && op != A_STDU && op != A_LD && op != A_LDU && op != A_LWA) return;
  // The remainder takes the sign of the offset: 10 becomes base+2 with offset 8, and -6 becomes
  // base-2 with offset -4. The offset only moves towards zero, so one that fitted 16 bits still
  // does.
  const aint remainder = ref.offset % 4;
  if (remainder == 0) return;
  const TRegister t = new_integer_register(list, OS_64);
  if (ref.base != 0)
    emit(list, taicpu::create_reg_reg_const(a_addi, t, ref.base, remainder));
  else
    emit(list, taicpu::create_reg_const(a_li, t, remainder));
  ref.base = t;
  ref.offset -= remainder;
}

void tcgppc::load_store(TAsmList* list, TAsmOp op, TRegister r, treference ref) {
  if (cgcpu_is_darwin()) {
    fix_ds_displacement(list, op, ref);
    tcgppcgen::load_store(list, op, r, ref);
    return;
  }
  if (ref.index != 0 && (ref.offset != 0 || ref.symbol != nullptr)) report_internal_error(200310131);
  // Position-independent references are emitted as they stand and must have a symbol, with neither
  // index nor relative symbol. They return before fix_ds_displacement, so their offset is not
  // adjusted.
  if (ref.address_kind == addr_pic || ref.address_kind == addr_pic_no_got) {
    if (ref.relative_symbol != nullptr) report_internal_error(2006010501);
    if (ref.index != 0) report_internal_error(2006010502);
    if (ref.symbol == nullptr) report_internal_error(200601050);
    emit(list, taicpu::create_reg_ref(op, r, ref));
    return;
  }
  // Comes before the range test because it can change both the base and the offset that the
  // choices below look at.
  fix_ds_displacement(list, op, ref);
  if (ref.symbol == nullptr && cgcpu_is_16bit(ref.offset)) {
    emit(list, taicpu::create_reg_ref(op, r, ref));
    return;
  }
  const TRegister t = new_integer_register(list, OS_64);
  // A far offset without a base moves into a register that then acts as the base. What remains is
  // a symbol with offset zero, or a zero index if there is no symbol.
  if (!cgcpu_is_16bit(ref.offset) && ref.base == 0) {
    const TRegister offset = new_integer_register(list, OS_64);
    load_constant_to_register(list, OS_64, ref.offset, offset);
    ref.base = offset;
    ref.offset = 0;
  }
  if (ref.base == 0) {
    // The upper pieces are those of the address plus 0x8000, so that the
    // or-ed high part and the signed low displacement add up to it.
    emit(list, taicpu::create_reg_ref(a_lis, t, ppc_symbol_piece(ref, addr_highest, 0x8000)));
    emit(list, taicpu::create_reg_reg_ref(a_ori, t, t, ppc_symbol_piece(ref, addr_higher, 0x8000)));
    emit(list, taicpu::create_reg_reg_const(A_SLDI, t, t, 32));
    // addr_higha includes the 0x8000 itself, so only the two pieces above it are passed it. The
    // carry can cross the word boundary: for 0xFFFF9000 the upper pieces give 0x100000000, and the
    // displacement -0x7000 brings it back.
    emit(list, taicpu::create_reg_reg_ref(a_oris, t, t, ppc_symbol_piece(ref, addr_higha)));
    treference low = ppc_symbol_piece(ref, addr_low);
    low.base = t;
    emit(list, taicpu::create_reg_ref(op, r, low));
    return;
  }
  TRegister u;
  if (ref.symbol != nullptr) {
    u = new_integer_register(list, OS_64);
    // The upper word is built in t and the lower word in u, then rldimi inserts t above u. This
    // also overwrites any sign bits that lis left in the upper half of u.
    emit(list, taicpu::create_reg_ref(a_lis, t, ppc_symbol_piece(ref, addr_highest)));
    emit(list, taicpu::create_reg_reg_ref(a_ori, t, t, ppc_symbol_piece(ref, addr_higher)));
    emit(list, taicpu::create_reg_ref(a_lis, u, ppc_symbol_piece(ref, addr_high)));
    emit(list, taicpu::create_reg_reg_ref(a_ori, u, u, ppc_symbol_piece(ref, addr_low)));
    emit(list, taicpu::create_reg_reg_const_const(A_RLDIMI, u, t, 32, 0));
  } else {
    u = t;
    // For offset 0x12344 this gives li u,0x2344 and addis u,u,1, and the access then uses base
    // plus u.
    load_constant_to_register(list, OS_64, ref.offset, u);
  }
  treference indexed = ppc_based_reference(ref.base, 0);
  indexed.index = u;
  indexed.alignment = ref.alignment;
  emit(list, taicpu::create_reg_ref(cgcpu_indexed_form(op), r, indexed));
}

// ---------------------------------------------------------------------------
// Self.

void tcgppc::adjust_self_parameter(TAsmList* list, tabstractprocdef* def, aint offset) {
  // An offset in this range is left to the generic version; a larger one has to be built in a
  // register first.
  if (offset >= -32768 && offset <= 32766) {
    tcg::adjust_self_parameter(list, def, offset);
    return;
  }
  // The caller-side locations have to exist before caller_loc is dereferenced below.
  def->ensure_parameter_locations(callerside);
  tsym* self = def->parameter_table != nullptr
                   ? static_cast<tsym*>(def->parameter_table->find_plain(shortstring("self")))
                   : nullptr;
  if (self == nullptr || self->sym_kind != paravarsym) report_internal_error(2010103101);
  const TCGPara& location = *static_cast<tparavarsym*>(self)->caller_loc;
  for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next) {
    if (part->loc != LOC_REGISTER) report_internal_error(2010103102);
    // r11 carries no argument, as those travel in r3-r10, so the incoming parameters survive. An
    // offset of 40000 becomes li r11,-25536 and addis r11,r11,1, and is then subtracted from self
    // in place.
    load_constant_to_register(list, part->size, offset, NR_R11);
    operation_register_register(list, OP_SUB, part->size, NR_R11, part->register_);
  }
}

// Both generators are replaced together, so a pointer to either one kept from before this call is
// no longer valid.
void create_low_level_code_generators() {
  free_object(current_cg);
  current_cg = create<tcgppc>();
  free_object(current_cg128);
  current_cg128 = create<tcg128>();
}

}  // namespace qxc::powerpc64
