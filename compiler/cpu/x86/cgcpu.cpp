// The i386 low-level code generator: allocators, pushed parameters, the
// GOT register set-up, value open-array copies and the routine exit.
#include "cpu/x86/cgcpu.h"

#include <cstdint>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgcpu_pair.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/rgcpu.h"
#include "cpu/x86/rgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Ebp stands last so that set_up_register_allocators can withhold it just by passing a number one
// smaller; the order of this list therefore matters.
constexpr TSuperRegister cgcpu_integers_with_ebp[] = {0, 2, 1, 3, 4, 5, 6};  // eax edx ecx ebx esi edi ebp
constexpr TSuperRegister cgcpu_eight_registers[] = {0, 1, 2, 3, 4, 5, 6, 7};

treference cgcpu_reference(TRegister base, aint offset, std::uint8_t alignment) {
  treference ref;
  clear_reference(ref, alignment, tvolatilityset());
  ref.base = base;
  ref.offset = offset;
  return ref;
}

bool cgcpu_is_darwin() {
  return target_system.system == system_i386_darwin || target_system.system == system_i386_iphonesim;
}

void cgcpu_append(TAsmList* list, tai_cpu_abstract* instruction) { list->append_item(instruction); }

// Finds the smallest shift whose power of two is not below value: 8 gives 3, but 12 gives 4. The
// result is an exact logarithm only for powers of two, which the caller tests before using it as a
// shift count.
int cgcpu_log2(std::int64_t value) {
  int shift = 0;
  while ((std::int64_t{1} << shift) < value) ++shift;
  return shift;
}

}  // namespace

// Widens a part to the parameter's alignment, so that one push fills the whole stack slot: an OS_8
// part with alignment 4 is pushed as OS_32. An alignment below the part's own size leaves the size
// alone, as with OS_32 and alignment 2. An alignment of 16 has no push size and yields OS_NO.
TCgSize tcg386_push_size(TCgSize part_size, std::int8_t alignment) {
  if (alignment < tcgsize_byte_size[part_size]) return part_size;
  switch (alignment) {
    case 1: return OS_8;
    case 2: return OS_16;
    case 4: return OS_32;
    case 8: return OS_64;
    default: return OS_NO;
  }
}

// ---------------------------------------------------------------------------
// Allocators

void tcg386::set_up_register_allocators() {
  tcg::set_up_register_allocators();
  // Ebp can join the allocatable registers only when the optimizer switch asks for it and the
  // current routine does not address its frame through it. Without a current routine it stays
  // reserved.
  const bool ebp_usable = current_settings.optimizer_switches.contains(cs_useebp) && current_procinfo != nullptr &&
                          current_procinfo->frame_pointer != NR_EBP;
  tcpuregisterset preserved;
  if (!ebp_usable) preserved.include(static_cast<std::uint8_t>(superregister_of(NR_EBP)));
  allocators[R_INTREGISTER] = create<trgcpu>(R_INTREGISTER, R_SUBD, cgcpu_integers_with_ebp, ebp_usable ? 6 : 5,
                                             first_virtual_int_superregister, preserved);
  allocators[R_MMXREGISTER] = create<trgcpu>(R_MMXREGISTER, R_SUBNONE, cgcpu_eight_registers, 7,
                                             first_virtual_mmx_superregister, tcpuregisterset());
  allocators[R_MMREGISTER] = create<trgcpu>(R_MMREGISTER, R_SUBD, cgcpu_eight_registers, 7,
                                            first_virtual_mm_superregister, tcpuregisterset());
  fpu_allocator = create<trgx86fpu>();
}

// ---------------------------------------------------------------------------
// Parameters

bool tcg386::parameter_uses_push(const TCGPara& location) {
  const TCGParaLocation* part = location.first_part;
  return !paramanager->has_fixed_outgoing_area() && part != nullptr && part->loc == LOC_REFERENCE &&
         part->reference.base == NR_ESP;
}

void tcg386::load_register_to_parameter(TAsmList* list, TCgSize size, TRegister r, const TCGPara& location) {
  check_register_size(size, r);
  if (!parameter_uses_push(location)) {
    tcgx86::load_register_to_parameter(list, size, r, location);
    return;
  }
  location.require_single_part();
  const TCgSize push = tcg386_push_size(location.first_part->size, location.alignment);
  // The register is viewed at the push width rather than the part width, since operand and opcode
  // size must agree once the slot has been widened.
  cgcpu_append(list, taicpu::create_with_register(A_PUSH, tcgsize_to_opsize[push], resize_register(list, r, push)));
}

void tcg386::load_constant_to_parameter(TAsmList* list, TCgSize size, aint value, const TCGPara& location) {
  if (!parameter_uses_push(location)) {
    tcgx86::load_constant_to_parameter(list, size, value, location);
    return;
  }
  location.require_single_part();
  const TCgSize push = tcg386_push_size(location.first_part->size, location.alignment);
  cgcpu_append(list, taicpu::create_with_constant(A_PUSH, tcgsize_to_opsize[push], static_cast<std::int32_t>(value)));
}

void tcg386::push_value_parts(TAsmList* list, const TCGParaLocation* part, std::int8_t alignment,
                              const treference& ref, aint offset) {
  // Recursing before pushing handles the last part first. The stack grows downwards, so the part
  // at the highest offset must go first for the value to lie in memory order: with two 4-byte
  // parts, offset 4 is pushed, then offset 0.
  if (part->next != nullptr) push_value_parts(list, part->next, alignment, ref, offset + tcgsize_byte_size[part->size]);
  // One push on i386 moves at most 4 bytes, and the parts must lie in the esp-relative area.
  // Anything else reaching this point is an internal error rather than a wrongly laid out
  // parameter.
  if (part->loc != LOC_REFERENCE || part->reference.base != NR_ESP || tcgsize_byte_size[part->size] > 4)
    report_internal_error(200501162);
  treference source = ref;
  source.offset += offset;
  const TCgSize push = tcg386_push_size(part->size, alignment);
  topsize opsize = tcgsize_to_opsize[push];
  // Push has no floating-point form, so a single-precision part goes as a plain 32-bit word with
  // the same bits.
  if (opsize == S_FS) opsize = S_L;
  // A part narrower than its slot is first loaded into a register of the slot's width. Pushing it
  // straight from memory would read beyond the source: a 1-byte part with alignment 4 would fetch
  // 3 foreign bytes.
  if (alignment > tcgsize_byte_size[part->size]) {
    const TRegister widened = new_integer_register(list, push);
    load_reference_to_register(list, part->size, push, source, widened);
    cgcpu_append(list, taicpu::create_with_register(A_PUSH, opsize, widened));
    return;
  }
  simplify_reference(list, source);
  cgcpu_append(list, taicpu::create_with_reference(A_PUSH, opsize, source));
}

void tcg386::load_reference_to_parameter(TAsmList* list, TCgSize size, const treference& ref,
                                         const TCGPara& location) {
  treference copy = ref;
  if (!parameter_uses_push(location)) {
    simplify_reference(list, copy);
    tcgx86::load_reference_to_parameter(list, size, copy, location);
    return;
  }
  // Only when both sizes are known is the value pushed in parts; if either is OS_NO it is copied
  // as a block further down. The check compares byte counts, so different kinds of equal width,
  // such as an integer and a float, are accepted.
  if (location.size != OS_NO && size != OS_NO) {
    if (tcgsize_byte_size[location.size] != tcgsize_byte_size[size]) report_internal_error(200501161);
    // A double is split by hand into two 32-bit pushes, because push_value_parts rejects parts
    // above 4 bytes. The word at offset 4 goes first, so that the word at offset 0 ends up at the
    // lower address.
    if (location.size == OS_F64) {
      simplify_reference(list, copy);
      treference high = copy;
      high.offset += 4;
      cgcpu_append(list, taicpu::create_with_reference(A_PUSH, S_L, high));
      cgcpu_append(list, taicpu::create_with_reference(A_PUSH, S_L, copy));
      return;
    }
    push_value_parts(list, location.first_part, location.alignment, copy, 0);
    return;
  }
  location.require_single_part();
  aint length = static_cast<aint>(location.byte_size);
  // Rounds up to a multiple of the alignment, which keeps the following parameters aligned: 10
  // bytes with alignment 4 become (10 + 3) / 4 * 4 = 12.
  if (location.alignment > 1) length = (length + location.alignment - 1) / location.alignment * location.alignment;
  // The space has to be taken before the copy, whose destination is esp itself.
  allocate_stack_space(list, length);
  copy_block(list, copy, cgcpu_reference(NR_ESP, 0, 4), length);
}

void tcg386::load_address_to_parameter(TAsmList* list, const treference& ref, const TCGPara& location) {
  treference copy = ref;
  resolve_indirect_symbol_reference(list, copy);
  if (!parameter_uses_push(location)) {
    tcgx86::load_address_to_parameter(list, copy, location);
    return;
  }
  location.require_single_part();
  const bool pic = current_settings.module_switches.contains(cs_create_pic);
  const bool no_registers = copy.segment == 0 && copy.base == 0 && copy.index == 0;
  // The general fallback: the address is computed into a fresh register and that register is
  // pushed. The branches below avoid the extra register where push can take the address in a
  // single operand.
  const auto through_register = [&] {
    const TRegister r = new_address_register(list, OS_32);
    load_address_to_register(list, copy, r);
    cgcpu_append(list, taicpu::create_with_register(A_PUSH, S_L, r));
  };
  if (no_registers && copy.symbol == nullptr) {
    cgcpu_append(list, taicpu::create_with_constant(A_PUSH, S_L, static_cast<std::int32_t>(copy.offset)));
  } else if (no_registers && cgcpu_is_darwin() &&
             (copy.symbol->binding == AB_EXTERNAL || copy.symbol->binding == AB_WEAK_EXTERNAL || pic)) {
    through_register();
  } else if (no_registers && pic) {
    // A GOT entry holds the address of the bare symbol. An offset can't be folded into the push of
    // that entry, so symbol plus offset has to be computed in a register.
    if (copy.offset != 0) {
      through_register();
      return;
    }
    treference entry = cgcpu_reference(current_procinfo->got_register, 0, 4);
    entry.symbol = copy.symbol;
    entry.address_kind = addr_pic;
    // This pushes the contents of the GOT slot, which is the symbol's address, not the address of
    // the slot.
    cgcpu_append(list, taicpu::create_with_reference(A_PUSH, S_L, entry));
    // Without this flag set_up_got_register returns early and got_register would never be loaded
    // for the push above.
    current_procinfo->flags.include(pi_needs_got);
  } else if (no_registers) {
    cgcpu_append(list, taicpu::create_with_symbol_and_offset(A_PUSH, S_L, copy.symbol,
                                                             static_cast<std::int32_t>(copy.offset)));
  } else if (copy.segment == 0 && copy.base == 0 && copy.offset == 0 && copy.scale_factor == 0 &&
             copy.symbol == nullptr) {
    // An index without a scale factor is already the complete address, so the register can be
    // pushed as it is.
    cgcpu_append(list, taicpu::create_with_register(A_PUSH, S_L, copy.index));
  } else if (copy.segment == 0 && copy.index == 0 && copy.offset == 0 && copy.symbol == nullptr) {
    cgcpu_append(list, taicpu::create_with_register(A_PUSH, S_L, copy.base));
  } else {
    through_register();
  }
}

// ---------------------------------------------------------------------------
// The GOT register

void tcg386::set_up_got_register(TAsmList* list) {
  if (!current_settings.module_switches.contains(cs_create_pic) || !target_system.flags.contains(tf_pic_uses_got) ||
      current_procinfo == nullptr || !current_procinfo->flags.contains(pi_needs_got))
    return;
  if (cgcpu_is_darwin()) {
    auto* routine = static_cast<tcpuprocinfo*>(current_procinfo);
    // An existing label is kept, since references made earlier are relative to that very label.
    if (routine->pic_base_label == nullptr) current_asmdata->create_jump_label(routine->pic_base_label);
    // The call targets the label placed right behind it. Its only effect is to push the return
    // address, which is the label's own address, and the pop then moves it into got_register.
    // Nothing may be emitted between the call and the label.
    call_routine_by_name_static(list, routine->pic_base_label->name_text());
    emit_label(list, routine->pic_base_label);
    cgcpu_append(list, taicpu::create_with_register(A_POP, S_L, current_procinfo->got_register));
    return;
  }
  // Ecx is the default scratch register, but a parameter may arrive in it. The loop then switches
  // to ebx, so that the incoming value survives the helper call.
  TRegister h = NR_ECX;
  std::vector<TRegister> marked;
  tparalist* parameters = current_procinfo->procdef != nullptr ? current_procinfo->procdef->parameters : nullptr;
  for (std::int32_t i = 0; parameters != nullptr && i < parameters->item_count(); ++i) {
    auto* para = static_cast<tparavarsym*>(parameters->item_at(i));
    const TCGParaLocation* part = para->callee_loc != nullptr ? para->callee_loc->first_part : nullptr;
    if (part == nullptr || !is_integer_register_kind(part->loc)) continue;
    // Incoming register parameters are live here although no instruction has used them yet. They
    // stay marked as allocated until the GOT register is loaded and are released at the end.
    mark_register_allocated(list, part->register_);
    marked.push_back(part->register_);
    if (superregister_of(part->register_) == superregister_of(NR_ECX)) h = NR_EBX;
  }
  if (h == NR_EBX) {
    // Ebx is written here by name and not handed out by the allocator, so its use has to be
    // recorded explicitly.
    allocators[R_INTREGISTER]->used_in_routine.include(static_cast<std::uint8_t>(superregister_of(NR_EBX)));
    if (active_module != nullptr) active_module->calls_geteip_as_ebx = true;
    call_routine_by_name_static(list, "kzr_geteipasebx");
  } else {
    if (active_module != nullptr) active_module->calls_geteip_as_ecx = true;
    call_routine_by_name_static(list, "kzr_geteipasecx");
  }
  TAsmSymbol* table = current_asmdata->reference_external_symbol("_GLOBAL_OFFSET_TABLE_", AT_DATA, false);
  // The linker resolves this symbol relative to the instruction itself, so the sum is the table's
  // address only if h holds the return address of the call just before. No instruction may come
  // between the two.
  cgcpu_append(list, taicpu::create_with_symbol_offset_then_register(A_ADD, S_L, table, 0, h));
  cgcpu_append(list, taicpu::create_with_two_registers(A_MOV, S_L, h, current_procinfo->got_register));
  for (const TRegister r : marked) mark_register_released(list, r);
}

// ---------------------------------------------------------------------------
// Value open arrays

void tcg386::copy_value_open_array_to_stack(TAsmList* list, const treference& ref, const tlocation& high,
                                            std::int64_t element_size, TRegister destination) {
  const std::int64_t e = element_size;
  // For these sizes ecx takes the element count before edi is multiplied; for others it takes the
  // byte size afterwards. The choice of string instruction below relies on this distinction.
  const bool counted = e == 8 || e == 4 || e == 2;
  reserve_cpu_register(list, NR_EDI);
  load_location_to_register(list, OS_32, high, NR_EDI);
  // The location gives the highest index, so the count is one more. An empty array with high -1
  // yields 0, and the repeated move then copies nothing.
  cgcpu_append(list, taicpu::create_with_register(A_INC, S_L, NR_EDI));
  if (counted) {
    reserve_cpu_register(list, NR_ECX);
    cgcpu_append(list, taicpu::create_with_two_registers(A_MOV, S_L, NR_EDI, NR_ECX));
  }
  if (e != 1) {
    if ((e & (e - 1)) == 0)
      cgcpu_append(list, taicpu::create_with_constant_then_register(A_SHL, S_L, cgcpu_log2(e), NR_EDI));
    else
      cgcpu_append(list, taicpu::create_with_constant_then_register(A_IMUL, S_L, static_cast<std::int32_t>(e), NR_EDI));
  }
  if (!counted) {
    reserve_cpu_register(list, NR_ECX);
    cgcpu_append(list, taicpu::create_with_two_registers(A_MOV, S_L, NR_EDI, NR_ECX));
  }
  // Windows commits stack through a guard page, so a large area must be touched page by page. Each
  // round lowers esp by 4092 and pushes 4 bytes, 4096 in all, and the push does the touching. For
  // 10000 bytes two rounds run and leave 1808 in edi for the subtraction after the loop.
  if (target_system.system == system_i386_Win32) {
    TAsmLabel* again = nullptr;
    TAsmLabel* done = nullptr;
    current_asmdata->create_jump_label(again);
    current_asmdata->create_jump_label(done);
    emit_label(list, again);
    cgcpu_append(list, taicpu::create_with_constant_then_register(A_CMP, S_L, 4096, NR_EDI));
    // The comparison is unsigned, and exactly 4096 remaining bytes still take one more round.
    jump_on_comparison(list, OC_B, done);
    cgcpu_append(list, taicpu::create_with_constant_then_register(A_SUB, S_L, 4092, NR_ESP));
    cgcpu_append(list, taicpu::create_with_register(A_PUSH, S_L, NR_EDI));
    cgcpu_append(list, taicpu::create_with_constant_then_register(A_SUB, S_L, 4096, NR_EDI));
    jump_always(list, again);
    emit_label(list, done);
  }
  cgcpu_append(list, taicpu::create_with_two_registers(A_SUB, S_L, NR_EDI, NR_ESP));
  // Where calls need esp aligned beyond 4 bytes (16 on i386 Linux) the
  // copy's start is rounded down to that alignment: $FFFFFFF4 keeps bit 2
  // and could leave esp 4 bytes off for the calls that follow.
  const std::int32_t mask = target_system.stack_alignment > 4 ? -target_system.stack_alignment
                                                               : static_cast<std::int32_t>(0xFFFFFFF4u);
  // Clearing low bits can only lower esp, so the area grows and never loses bytes the copy needs.
  // With a stack alignment of 16 the mask is -16, and an esp ending in $1C becomes one ending in
  // $10.
  cgcpu_append(list, taicpu::create_with_constant_then_register(A_AND, S_L, mask, NR_ESP));
  cgcpu_append(list, taicpu::create_with_two_registers(A_MOV, S_L, NR_ESP, NR_EDI));
  reserve_cpu_register(list, NR_ESI);
  // The source address is computed after esp has moved, so a reference relative to esp would no
  // longer name the original array.
  load_address_to_register(list, ref, NR_ESI);
  TAsmOp copy = A_MOVSB;
  if (e == 8) {
    copy = A_MOVSD;
    // Ecx holds elements here and each one takes two 32-bit moves: 3 elements become 6 moves, 24
    // bytes.
    cgcpu_append(list, taicpu::create_with_constant_then_register(A_SHL, S_L, 1, NR_ECX));
  } else if (e == 4) {
    copy = A_MOVSD;
  } else if (e == 2) {
    copy = A_MOVSW;
  } else if (e % 4 == 0) {
    copy = A_MOVSD;
    // Ecx holds bytes here, so it is divided by the width of the move: 5 elements of 12 bytes are
    // 60 bytes, or 15 moves. Sizes divisible by 2 but not 4 go by words below, and odd sizes
    // remain byte moves with the count unchanged.
    cgcpu_append(list, taicpu::create_with_constant_then_register(A_SHR, S_L, 2, NR_ECX));
  } else if (e % 2 == 0) {
    copy = A_MOVSW;
    cgcpu_append(list, taicpu::create_with_constant_then_register(A_SHR, S_L, 1, NR_ECX));
  }
  if (current_settings.target_switches.contains(ts_cld))
    cgcpu_append(list, taicpu::create_without_operands(A_CLD, S_NO));
  // The repeat prefix is a separate list item and applies to whatever follows it, so the string
  // move must come immediately after.
  cgcpu_append(list, taicpu::create_without_operands(A_REP, S_NO));
  cgcpu_append(list, taicpu::create_without_operands(copy, S_NO));
  release_cpu_register(list, NR_EDI);
  release_cpu_register(list, NR_ECX);
  release_cpu_register(list, NR_ESI);
  // The result is taken from esp because the string move has advanced edi past the end of the
  // copy.
  move_register_to_register(list, OS_32, OS_32, NR_ESP, destination);
  // Tells emit_routine_exit that esp has moved by an amount unknown at compile time.
  current_procinfo->flags.include(pi_has_stack_allocs);
}

// ---------------------------------------------------------------------------
// Routine exit

void tcg386::emit_routine_exit(TAsmList* list, aint parameter_size, bool no_stack_frame) {
  tprocdef* pd = current_procinfo->procdef;
  const bool fixed_area = paramanager->has_fixed_outgoing_area();
  const bool filter = pd->routine_kind == potype_exceptfilter;
  // MMX registers share their state with the x87 stack. Without emms the caller's next
  // floating-point operations could find that stack marked as full.
  if (allocators[R_MMXREGISTER] != nullptr && allocators[R_MMXREGISTER]->is_in_use())
    cgcpu_append(list, taicpu::create_without_operands(A_EMMS, S_NO));
  const TRegister frame = current_procinfo->frame_pointer;
  if (!no_stack_frame) {
    if (frame == NR_ESP || filter) {
      // The locals lie below the saved registers, so they must be released before the pops can
      // find the saved values.
      if (current_procinfo->final_local_size != 0) raise_stack_pointer(list, current_procinfo->final_local_size);
      if (!fixed_area) restore_saved_registers(list, true);
      if (filter) cgcpu_append(list, taicpu::create_with_register(A_POP, S_L, NR_EBP));
    } else {
      // With run-time stack allocations esp is no longer at a known distance from the saved
      // registers, so the restore is passed false in that case. The frame release has to follow
      // it.
      if (!fixed_area) restore_saved_registers(list, !current_procinfo->flags.contains(pi_has_stack_allocs));
      emit_frame_release(list);
    }
    list->append_item(tai_regalloc::create_release(frame, nullptr));
  }
  const tproccalloption convention = pd->calling_convention;
  const bool hidden_result = pd->result_def != nullptr && paramanager->returns_result_in_hidden_parameter(pd->result_def, pd);
  // An interrupt routine restores the registers one by one from the stack, so its entry code must
  // have pushed them in exactly the reverse order. It leaves through iret and never reaches the
  // parameter clean-up below.
  if (pd->routine_options.contains(po_interrupt)) {
    const TCGPara& result = paramanager->cached_result_location(pd, calleeside);
    const TCGParaLocation* first = result.first_part;
    if (first != nullptr && is_integer_register_kind(first->loc)) {
      if (superregister_of(first->register_) != superregister_of(NR_EAX)) report_internal_error(2010053001);
      // Eax carries the result, so its saved slot is skipped instead of popped; a pop would
      // overwrite the result. The slot of edx is treated the same way below when it holds the
      // upper half of a 64-bit result.
      raise_stack_pointer(list, 4);
    } else {
      cgcpu_append(list, taicpu::create_with_register(A_POP, S_L, NR_EAX));
    }
    cgcpu_append(list, taicpu::create_with_register(A_POP, S_L, NR_EBX));
    cgcpu_append(list, taicpu::create_with_register(A_POP, S_L, NR_ECX));
    const TCGParaLocation* second = first != nullptr ? first->next : nullptr;
    if ((result.size == OS_64 || result.size == OS_S64) && second != nullptr && is_integer_register_kind(second->loc)) {
      if (superregister_of(second->register_) != superregister_of(NR_EDX)) report_internal_error(2010053002);
      raise_stack_pointer(list, 4);
    } else {
      cgcpu_append(list, taicpu::create_with_register(A_POP, S_L, NR_EDX));
    }
    cgcpu_append(list, taicpu::create_with_register(A_POP, S_L, NR_ESI));
    cgcpu_append(list, taicpu::create_with_register(A_POP, S_L, NR_EDI));
    // Segment registers are popped as 16-bit values, so these four take 8 bytes of stack together,
    // not 16.
    for (const TRegister segment : {NR_DS, NR_ES, NR_FS, NR_GS})
      cgcpu_append(list, taicpu::create_with_register(A_POP, S_W, segment));
    cgcpu_append(list, taicpu::create_without_operands(A_IRET, S_NO));
    return;
  }
  // The callee of a caller-cleanup convention still removes the hidden
  // result address (the C convention of i386), also where the parameters
  // have a fixed outgoing area.
  if (caller_cleanup_conventions.contains(convention)) {
    const bool windows = target_system.system == system_i386_Win32 && target_system.abi != abi_old_win32_gnu;
    const bool safecall = convention == pocall_safecall && target_system.flags.contains(tf_safecall_exceptions);
    // The hidden address is one 4-byte pointer, hence the 4. On Win32, except with the old GNU
    // interface, and for safecall with exception support, the caller removes it along with the
    // other parameters.
    if (!windows && !safecall && hidden_result)
      cgcpu_append(list, taicpu::create_with_constant(A_RET, S_W, 4));
    else
      cgcpu_append(list, taicpu::create_without_operands(A_RET, S_NO));
    return;
  }
  if (parameter_size == 0) {
    cgcpu_append(list, taicpu::create_without_operands(A_RET, S_NO));
    return;
  }
  // The byte count of ret is an unsigned 16-bit operand, so 65535 is the largest parameter area a
  // callee can remove.
  if (parameter_size > 65535) emit_message(cg_e_parameter_list_size_exceeds);
  cgcpu_append(list, taicpu::create_with_constant(A_RET, S_W, static_cast<std::int32_t>(parameter_size)));
}

// ---------------------------------------------------------------------------
// Creation

void create_low_level_code_generators() {
  // Both generators are replaced together, and the previous objects are freed first, so pointers
  // to them must not be kept across this call.
  free_object(current_cg);
  current_cg = create<tcg386>();
  free_object(current_cg64);
  current_cg64 = create<tcg64f386>();
}

}  // namespace qxc
