// The x86 low-level code generator: allocator rules, moves, loads, stores,
// address computation and reference simplification.
#include "cpu/x86/cgx86.h"

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/rgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"

namespace qxc {

// Turns abstract integer moves into mov, movzx, movsx and lea instructions appended to the
// caller's list. A load or store copies its reference, has the copy simplified, checks that the
// register fits the size, and then picks the opcode from the two sizes. Simplifying may itself
// append instructions that load a pointer or GOT entry, so it has to come before the access that
// uses the result. Reference simplification, indirect symbol resolution and address loading call
// one another, and the directness flag keeps that recursion finite. Position-independent code also
// relies on state in the current routine: its GOT register, its PIC base label and the flag saying
// that the GOT is needed.
const topsize tcgsize_to_opsize[TCgSize_count] = {
    S_NO,                                             // OS_NO
    S_B,  S_W,   S_L,   S_L,   S_T,                   // OS_8 .. OS_128
    S_B,  S_W,   S_L,   S_L,   S_L,                   // OS_S8 .. OS_S128
    S_FS, S_FL,  S_FX,  S_IQ,  S_FXX,                 // OS_F32, OS_F64, OS_F80, OS_C64, OS_F128
    S_NO, S_NO,  S_NO,  S_MD,  S_XMM, S_YMM, S_ZMM,   // OS_M8 .. OS_M512
    S_NO, S_NO,  S_NO,  S_NO,  S_XMM, S_YMM, S_ZMM,   // OS_MS8 .. OS_MS512
    S_NO, S_XMM, S_YMM, S_ZMM,                        // OS_MF32 .. OS_MF512
    S_NO, S_XMM, S_YMM, S_ZMM,                        // OS_MD64 .. OS_MD512
};

bool x86_avx_available() {
  // Either source is enough: an AVX floating-point setting counts even if the capability table of
  // the selected processor lacks the unit.
  return current_settings.fpu_type == fpu_avx || current_settings.fpu_type == fpu_avx2 ||
         x86_cpu_capabilities[current_settings.cpu_type].contains(CPUX86_HAS_AVXUNIT);
}

bool x86_prefer_inc_dec() {
  return current_settings.optimizer_switches.contains(cs_opt_size) || current_settings.cpu_type == cpu_386;
}

bool x86_prefer_leave() {
  // The processor tested here is the one optimised for, whereas x86_prefer_inc_dec tests the one
  // compiled for, so the two answers can differ for the same settings.
  return current_settings.optimizer_switches.contains(cs_opt_size) ||
         current_settings.optimize_cpu_type < cpu_Pentium2;
}

namespace {

bool cgx86_is_darwin() {
  return target_system.system == system_i386_darwin || target_system.system == system_i386_iphonesim;
}

bool cgx86_pic() { return current_settings.module_switches.contains(cs_create_pic); }

// Sizes not listed here count as signed, so choose_load_opcode extends with movzx just for these
// four.
bool cgx86_is_unsigned(TCgSize size) { return size == OS_8 || size == OS_16 || size == OS_32 || size == OS_64; }

// The body refers to the label before the entry code that defines it is
// generated: the first use creates it.
TAsmLabel* cgx86_pic_base_label() {
  // A null result means there is no current routine, or its info object is not the
  // processor-specific kind that holds the label. Later calls in the same routine return the label
  // created by the first.
  if (current_procinfo == nullptr || !current_procinfo->is_a(tcpuprocinfo::static_class())) return nullptr;
  auto* routine = static_cast<tcpuprocinfo*>(current_procinfo);
  if (routine->pic_base_label == nullptr) current_asmdata->create_jump_label(routine->pic_base_label);
  return routine->pic_base_label;
}

void cgx86_note_got_use() {
  // Without a current routine there is nowhere to record the need, so the call does nothing.
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_needs_got);
}

// Outside a routine the answer falls back to ebx.
TRegister cgx86_got_register() { return current_procinfo != nullptr ? current_procinfo->got_register : NR_EBX; }

// The offset goes into the operand itself. Callers that build a GOT entry or an indirect cell pass
// 0 and apply the real offset after the load, because an offset here would select a different
// cell.
treference cgx86_symbol_reference(TAsmSymbol* symbol, aint offset) {
  treference ref;
  clear_reference(ref, 4, tvolatilityset());
  ref.symbol = symbol;
  ref.offset = offset;
  return ref;
}

}  // namespace

// ---------------------------------------------------------------------------
// Allocators

void tcgx86::tear_down_register_allocators() {
  // The x87 allocator is a separate member and not an element of the allocators array, so the loop
  // does not reach it and it is freed on its own before the inherited teardown runs.
  for (TRegisterType type : {R_INTREGISTER, R_MMREGISTER, R_MMXREGISTER}) free_and_nil(allocators[type]);
  free_and_nil(fpu_allocator);
  tcg::tear_down_register_allocators();
}

TRegister tcgx86::new_fpu_register(TAsmList* /*list*/, TCgSize /*size*/) {
  // Without an x87 allocator the stack top itself serves as the register.
  if (fpu_allocator == nullptr) return NR_ST;
  return fpu_allocator->new_register();
}

TRegister tcgx86::new_mm_register(TAsmList* list, TCgSize size) {
  TSubRegister sub;
  // The size is judged before the allocator is looked at, so an unsupported size reports 200506041
  // even when no vector allocator exists. Integer sizes end there too.
  switch (size) {
    case OS_F32: sub = R_SUBMMS; break;
    case OS_F64: sub = R_SUBMMD; break;
    case OS_M64: sub = R_SUBQ; break;
    case OS_F128:
    case OS_M128:
    case OS_MF128:
    case OS_MD128: sub = R_SUBMMX; break;
    case OS_M256:
    case OS_MF256:
    case OS_MD256: sub = R_SUBMMY; break;
    case OS_M512:
    case OS_MF512:
    case OS_MD512: sub = R_SUBMMZ; break;
    default: report_internal_error(200506041);
  }
  if (allocators[R_MMREGISTER] == nullptr) report_internal_error(2003121234);
  return allocators[R_MMREGISTER]->new_virtual_register(list, sub);
}

TRegister tcgx86::new_mmx_register(TAsmList* list) {
  if (allocators[R_MMXREGISTER] == nullptr) report_internal_error(2003121214);
  return allocators[R_MMXREGISTER]->new_virtual_register(list, R_SUBNONE);
}

void tcgx86::record_register_use(tai_cpu_abstract* instruction, TRegister r) {
  // x87 registers are filtered out before the inherited bookkeeping, which the overrides below do
  // as well in their own ways.
  if (register_type_of(r) == R_FPUREGISTER) return;
  tcg::record_register_use(instruction, r);
}

bool tcgx86::register_type_in_use(TRegisterType type) {
  return type != R_FPUREGISTER && tcg::register_type_in_use(type);
}

void tcgx86::reserve_cpu_register(TAsmList* list, TRegister r) {
  // Reserving a single x87 register is an error, while reserve_cpu_register_set ignores a whole
  // x87 set, so callers may pass sets of any register type without testing it first.
  if (register_type_of(r) == R_FPUREGISTER) report_internal_error(2003121210);
  tcg::reserve_cpu_register(list, r);
}

void tcgx86::release_cpu_register(TAsmList* list, TRegister r) {
  if (register_type_of(r) == R_FPUREGISTER) {
    // A release without an x87 allocator is accepted silently, unlike a reservation.
    if (fpu_allocator != nullptr) fpu_allocator->release_register(r);
    return;
  }
  tcg::release_cpu_register(list, r);
}

void tcgx86::reserve_cpu_register_set(TAsmList* list, TRegisterType type, const tcpuregisterset& set) {
  if (type != R_FPUREGISTER) tcg::reserve_cpu_register_set(list, type, set);
}

void tcgx86::release_cpu_register_set(TAsmList* list, TRegisterType type, const tcpuregisterset& set) {
  if (type != R_FPUREGISTER) tcg::release_cpu_register_set(list, type, set);
}

// ---------------------------------------------------------------------------
// Sizes

void tcgx86::check_register_size(TCgSize size, TRegister r) {
  // Operand sizes are compared, not the TCgSize values, so signedness is ignored: OS_32 and OS_S32
  // both give S_L. OS_64 gives S_L as well and therefore passes with a 32-bit register; it means
  // one half of a pair.
  if (tcgsize_to_opsize[size] != tcgsize_to_opsize[x86_register_cgsize(r)]) report_internal_error(200306031);
}

void tcgx86::choose_load_opcode(TCgSize fromsize, TCgSize tosize, topsize& opsize, TAsmOp& opcode) {
  // One unknown size takes the value of the other, giving a plain move. If both are OS_NO the
  // switch ends in 200109227.
  if (fromsize == OS_NO) fromsize = tosize;
  if (tosize == OS_NO) tosize = fromsize;
  const bool from8 = fromsize == OS_8 || fromsize == OS_S8;
  const bool from16 = fromsize == OS_16 || fromsize == OS_S16;
  const bool from32 = fromsize == OS_32 || fromsize == OS_S32;
  switch (tosize) {
    case OS_8:
    case OS_S8:
      // Narrowing is refused in each case of this switch. Callers that allow it must first reduce
      // the source to the destination size.
      if (!from8) report_internal_error(200109221);
      opsize = S_B;
      break;
    case OS_16:
    case OS_S16:
      if (from8)
        opsize = S_BW;
      else if (from16)
        opsize = S_W;
      else
        report_internal_error(200109222);
      break;
    case OS_32:
    case OS_S32:
      if (from8)
        opsize = S_BL;
      else if (from16)
        opsize = S_WL;
      else if (from32)
        opsize = S_L;
      else
        report_internal_error(200109223);
      break;
    default:
      report_internal_error(200109227);
  }
  // Equal widths need no extension. Otherwise the signedness of the source decides and that of the
  // destination is ignored: OS_S8 to OS_32 gives S_BL with movsx, and OS_8 to OS_S32 gives S_BL
  // with movzx.
  if (opsize == S_B || opsize == S_W || opsize == S_L || opsize == S_Q)
    opcode = A_MOV;
  else
    opcode = cgx86_is_unsigned(fromsize) ? A_MOVZX : A_MOVSX;
}

// ---------------------------------------------------------------------------
// Moves, loads and stores

void tcgx86::append_instruction(TAsmList* list, tai_cpu_abstract* instruction) { list->append_item(instruction); }

namespace {

// A constant cut to the operand size, as the move stores it: a folded value
// that its 8- or 16-bit destination does not hold keeps its low bits.
std::int32_t cgx86_constant_of_size(TCgSize size, aint value) {
  // The kept bits are zero-extended even for signed sizes: -1 becomes 255 for OS_S8 and 65535 for
  // OS_S16, and 0x1FF becomes 255 for OS_8. The bits stored are the same, but the operand is not
  // negative.
  switch (tcgsize_byte_size[size]) {
    case 1: return static_cast<std::int32_t>(static_cast<std::uint8_t>(value));
    case 2: return static_cast<std::int32_t>(static_cast<std::uint16_t>(value));
    default: return static_cast<std::int32_t>(value);
  }
}

}  // namespace

void tcgx86::load_constant_to_register(TAsmList* list, TCgSize size, aint value, TRegister r) {
  check_register_size(size, r);
  append_instruction(list, taicpu::create_with_constant_then_register(A_MOV, tcgsize_to_opsize[size],
                                                                     cgx86_constant_of_size(size, value), r));
}

void tcgx86::store_constant_to_reference(TAsmList* list, TCgSize size, aint value, const treference& ref) {
  // The caller's reference is const and may be used again, so the simplification works on a copy.
  treference simplified = ref;
  simplify_reference(list, simplified);
  append_instruction(list, taicpu::create_with_constant_then_reference(A_MOV, tcgsize_to_opsize[size],
                                                                      cgx86_constant_of_size(size, value),
                                                                      simplified));
}

void tcgx86::store_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                         const treference& ref) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  // A narrowing store writes the low part of the register: from OS_32 to OS_8 the register is
  // resized to 8 bits and both sizes become OS_8, which leaves a plain byte mov.
  if (tcgsize_byte_size[fromsize] > tcgsize_byte_size[tosize]) {
    fromsize = tosize;
    r = resize_register(list, r, tosize);
  }
  check_register_size(fromsize, r);
  topsize opsize;
  TAsmOp opcode;
  choose_load_opcode(fromsize, tosize, opsize, opcode);
  // movzx and movsx cannot write to memory, so the value is extended in a new register first. The
  // recursive call has equal sizes and so takes the plain path below, and simplifying the
  // reference a second time finds nothing left to do.
  if (opsize == S_BW || opsize == S_BL || opsize == S_WL) {
    const TRegister widened = new_integer_register(list, tosize);
    append_instruction(list, taicpu::create_with_two_registers(opcode, opsize, r, widened));
    store_register_to_reference(list, tosize, tosize, widened, simplified);
    return;
  }
  append_instruction(list, taicpu::create_with_register_then_reference(opcode, opsize, r, simplified));
}

void tcgx86::load_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                        TRegister r) {
  // Passing false makes a symbol that is bound indirectly go through its cell.
  load_reference_to_register_internal(list, fromsize, tosize, ref, r, false);
}

void tcgx86::load_reference_to_register_internal(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                 const treference& ref, TRegister r, bool is_direct) {
  treference simplified = ref;
  simplify_reference_with_directness(list, simplified, is_direct);
  check_register_size(tosize, r);
  topsize opsize;
  TAsmOp opcode;
  // Unlike a store, a load does not narrow: reading OS_32 into OS_8 ends in internal error
  // 200109221, so the caller has to pass the smaller source size itself.
  choose_load_opcode(fromsize, tosize, opsize, opcode);
  append_instruction(list, taicpu::create_with_reference_then_register(opcode, opsize, simplified, r));
}

void tcgx86::move_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                       TRegister destination) {
  check_register_size(fromsize, source);
  check_register_size(tosize, destination);
  topsize opsize;
  TAsmOp opcode;
  // Narrowing takes the matching part of the source register and moves it plainly. Anything else
  // goes through choose_load_opcode, which extends where the widths differ.
  if (tcgsize_byte_size[fromsize] > tcgsize_byte_size[tosize]) {
    source = resize_register(list, source, tosize);
    opsize = tcgsize_to_opsize[tosize];
    opcode = A_MOV;
  } else {
    choose_load_opcode(fromsize, tosize, opsize, opcode);
  }
  // Tested after the resize, so a narrowing move also disappears when the reduced source is the
  // destination itself.
  if (source == destination) return;
  taicpu* move = taicpu::create_with_two_registers(opcode, opsize, source, destination);
  const TRegister frame = current_procinfo != nullptr ? current_procinfo->frame_pointer : TRegister(0);
  // Just the destination is tested, so a move that copies esp or the frame pointer into another
  // register is still recorded. The instruction is appended in either case.
  if (destination != frame && destination != NR_ESP) record_move_instruction(move);
  append_instruction(list, move);
}

// ---------------------------------------------------------------------------
// References and addresses

void tcgx86::resolve_indirect_symbol_reference(TAsmList* list, treference& ref) {
  if (ref.symbol == nullptr ||
      (ref.symbol->binding != AB_INDIRECT && ref.symbol->binding != AB_EXTERNAL_INDIRECT))
    return;
  TRegister h = new_address_register(list, OS_32);
  // The direct load is what ends the recursion: this reference names the same indirect symbol, and
  // resolving it again would come back here without end.
  load_reference_to_register_internal(list, OS_32, OS_32, cgx86_symbol_reference(ref.symbol, 0), h, true);
  // The loaded address needs the base slot, so an existing base is added to it in a new register,
  // leaving the original base unchanged. Index, scale and offset stay in the reference: symbol+8
  // with base b becomes offset 8 on a register holding the cell's content plus b.
  if (ref.base != 0) {
    treference sum;
    clear_reference(sum, 4, tvolatilityset());
    sum.base = h;
    sum.index = ref.base;
    const TRegister h2 = new_address_register(list, OS_32);
    load_address_to_register(list, sum, h2);
    h = h2;
  }
  ref.symbol = nullptr;
  ref.base = h;
}

void tcgx86::simplify_reference_with_directness(TAsmList* list, treference& ref, bool is_direct) {
  // Such a reference already addresses a GOT entry or is relative to the PIC base, so rewriting it
  // would apply the indirection twice.
  if (ref.address_kind == addr_pic || ref.address_kind == addr_pic_no_got) return;
  if (!is_direct) resolve_indirect_symbol_reference(list, ref);
  // Zero means that no extra register has to be worked into the reference. The branches below set
  // it to a symbol's address or to a copy of the GOT register.
  TRegister h = 0;
  if (cgx86_is_darwin()) {
    // A relative symbol shows that the reference was already made relative to the PIC base, which
    // keeps a second pass from adding the GOT register again.
    if (ref.symbol != nullptr && ref.relative_symbol == nullptr) {
      const TAsmsymbind binding = ref.symbol->binding;
      if (binding == AB_EXTERNAL || binding == AB_WEAK_EXTERNAL || binding == AB_PRIVATE_EXTERN) {
        h = load_indirect_symbol(list, ref.symbol->name_text(), indirect_symbol_flags(ref.symbol));
        ref.symbol = nullptr;
      } else if (cgx86_pic()) {
        cgx86_note_got_use();
        h = new_address_register(list, OS_32);
        // A copy is taken because the lea further down may use h as its destination, which would
        // otherwise overwrite the GOT register for the rest of the routine.
        move_register_to_register(list, OS_32, OS_32, cgx86_got_register(), h);
        ref.relative_symbol = cgx86_pic_base_label();
      }
    }
  } else if (cgx86_pic() && ref.symbol != nullptr) {
    // The GOT entry holds the address of the symbol alone. The offset stays in ref and is applied
    // by the final access, with h standing in for the symbol.
    treference entry = cgx86_symbol_reference(ref.symbol, 0);
    entry.address_kind = addr_pic;
    entry.base = cgx86_got_register();
    cgx86_note_got_use();
    h = new_address_register(list, OS_32);
    append_instruction(list, taicpu::create_with_reference_then_register(A_MOV, S_L, entry, h));
    ref.symbol = nullptr;
  }
  if (h == 0) return;
  if (ref.base == 0) {
    ref.base = h;
  } else if (ref.index == 0) {
    ref.index = h;
    ref.scale_factor = 1;
  } else {
    // Both register slots are taken, so the old base is folded into h and the scaled index stays:
    // base b, index i times 4 and offset 8 become base h+b with the same index and offset. The
    // offset is left out of the sum so that it counts once.
    treference sum;
    clear_reference(sum, ref.alignment, tvolatilityset());
    sum.base = ref.base;
    sum.index = h;
    sum.temp_position = ref.temp_position;
    append_instruction(list, taicpu::create_with_reference_then_register(A_LEA, S_L, sum, h));
    ref.base = h;
  }
}

void tcgx86::load_address_to_register(TAsmList* list, const treference& ref, TRegister r) {
  treference copy = ref;
  resolve_indirect_symbol_reference(list, copy);
  // With no register involved, the address is a constant or a symbol, and the way to obtain a
  // symbol's address depends on the target and on PIC.
  if (copy.base == 0 && copy.index == 0) {
    if (copy.symbol == nullptr) {
      load_constant_to_register(list, OS_32, copy.offset, r);
    } else if (cgx86_is_darwin() &&
               (copy.symbol->binding == AB_EXTERNAL || copy.symbol->binding == AB_WEAK_EXTERNAL ||
                (cgx86_pic() && (copy.symbol->binding == AB_COMMON || copy.symbol->binding == AB_GLOBAL ||
                                 copy.symbol->binding == AB_PRIVATE_EXTERN)))) {
      const TRegister h = load_indirect_symbol(list, copy.symbol->name_text(), indirect_symbol_flags(copy.symbol));
      treference at;
      clear_reference(at, copy.alignment, tvolatilityset());
      at.base = h;
      at.offset = copy.offset;
      // The recursive call has a base and no symbol, so it ends in a register move for offset 0 or
      // in a lea otherwise.
      load_address_to_register(list, at, r);
    } else if (cgx86_is_darwin() && cgx86_pic()) {
      cgx86_note_got_use();
      treference relative = copy;
      // The operand becomes the symbol's distance from the PIC base label plus the GOT register,
      // so this register has to hold the address of that label.
      relative.base = cgx86_got_register();
      relative.relative_symbol = cgx86_pic_base_label();
      append_instruction(list, taicpu::create_with_reference_then_register(A_LEA, S_L, relative, r));
    } else if (!cgx86_is_darwin() && cgx86_pic()) {
      treference entry = cgx86_symbol_reference(copy.symbol, 0);
      entry.address_kind = addr_pic;
      entry.base = cgx86_got_register();
      append_instruction(list, taicpu::create_with_reference_then_register(A_MOV, S_L, entry, r));
      cgx86_note_got_use();
      // The entry yields the bare symbol address, so the offset is added afterwards: symbol+12
      // becomes a mov from the entry and an add of 12.
      if (copy.offset != 0) operation_constant_register(list, OP_ADD, OS_32, copy.offset, r);
    } else {
      treference full = copy;
      // This kind makes the operand the symbol's address with its offset as an immediate, where a
      // plain reference would load the content of memory.
      full.address_kind = addr_full;
      append_instruction(list, taicpu::create_with_reference_then_register(A_MOV, S_L, full, r));
    }
  } else if (copy.base == 0 && copy.offset == 0 && copy.scale_factor == 0 && copy.symbol == nullptr) {
    move_register_to_register(list, OS_32, OS_32, copy.index, r);
  } else if (copy.index == 0 && copy.offset == 0 && copy.symbol == nullptr) {
    move_register_to_register(list, OS_32, OS_32, copy.base, r);
  } else {
    // Simplifying comes after the register-only cases, which have no symbol to rewrite, and before
    // the lea, whose operand must be encodable.
    simplify_reference(list, copy);
    append_instruction(list, taicpu::create_with_reference_then_register(A_LEA, S_L, copy, r));
  }
  // lea and the moves above ignore the segment, so its contribution is added last, once r holds
  // the rest of the address.
  if (copy.segment != 0) add_segment_offset(list, copy, r);
}

void tcgx86::add_segment_offset(TAsmList* list, const treference& ref, TRegister r) {
  if (target_system.flags.contains(tf_section_threadvars) &&
      (target_system.system == system_i386_linux || target_system.system == system_i386_android) &&
      ref.segment == NR_GS) {
    // The add reads the offset through gs and changes r in place, so r must already contain the
    // address within the segment. Any other segment or target gets the message instead, and r
    // keeps its value.
    treference offset = cgx86_symbol_reference(
        current_asmdata->reference_external_symbol("___kzr_threadvar_offset", AT_DATA), 0);
    offset.segment = NR_GS;
    append_instruction(list, taicpu::create_with_reference_then_register(A_ADD, S_L, offset, r));
    return;
  }
  emit_message(cg_e_use_far_pointer_isnt);
}

}  // namespace qxc
