// The PowerPC64 routine entry and exit (the ELFv2 global entry, the saved
// registers below the caller's stack pointer, inline or through the save
// and restore routines, the frame of any size), the profiling call and
// block copies.
#include "cpu/powerpc64/cgcpu.h"

#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cpupi.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc::powerpc64 {

namespace {


// Checks the current procedure info against the PowerPC64 class before the downcast, so entry or
// exit code requested outside a routine, or with another kind of procedure info, ends in an
// internal error instead of a bad cast.
tcpuprocinfo& cgframe_routine() {
  if (current_procinfo == nullptr || !current_procinfo->is_a(tcpuprocinfo::static_class()))
    report_internal_error(2026122990);
  return *static_cast<tcpuprocinfo*>(current_procinfo);
}

bool cgframe_is_aix() { return target_system.system == system_powerpc64_aix; }
bool cgframe_size_optimised() { return current_settings.optimizer_switches.contains(cs_opt_size); }

// Builds the name of a register save or restore routine from its prefix and the lowest register it
// handles: "_savegpr1_" with 29 gives "_savegpr1_29", which covers r29 to r31.
shortstring cgframe_routine_name(const char* prefix, int first) { return shortstring(prefix + std::to_string(first)); }

}  // namespace

// Finds the lowest used register from 14 up and treats everything from there to 31 as saved,
// because both the save routines and the inline loops work on one unbroken run. If only r29 and
// r31 are used, first is 29 and count is 3, so r30 is saved too.
void tcgppc::saved_register_range(TRegisterType type, int& first, int& count) const {
  // These defaults mean nothing to save. A count of 0 still leaves first at 31, so callers must
  // test the count and not rely on first alone.
  first = 31;
  count = 0;
  const trgobj* allocator = allocators[type];
  if (allocator == nullptr) return;
  // Pure assembler routines get an empty range whatever registers they use, so entry and exit add
  // no saves around their code.
  if (current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
      current_procinfo->procdef->routine_options.contains(po_assembler))
    return;
  for (int n = 14; n <= 31; ++n) {
    if (allocator->used_in_routine.contains(static_cast<std::uint8_t>(n))) {
      first = n;
      count = 32 - n;
      return;
    }
  }
}

// Entry and exit both call this rather than passing the layout between them. The set of used
// registers and the routine's flags must therefore be final before the entry is emitted and stay
// unchanged until the exit is.
tcgppc::tsavedregisters tcgppc::saved_registers(tcpuprocinfo& routine, bool no_stack_frame) const {
  tsavedregisters saved;
  saved_register_range(R_FPUREGISTER, saved.first_fpu, saved.fpu);
  saved_register_range(R_INTREGISTER, saved.first_general, saved.general);
  // The frame size depends on both counts, so the two ranges have to be computed first.
  saved.frame = routine.stack_frame_size(saved.general, saved.fpu);
  // Under size optimisation, the calls to the save routines overwrite the link register. Saving
  // any register is then reason enough to preserve it, even in a routine that makes no calls of
  // its own.
  saved.link_register = !no_stack_frame && (lr_saved_in_prologue() ||
                                            (cgframe_size_optimised() && (saved.general > 0 || saved.fpu > 0)));
  return saved;
}

// Builds a full 64-bit constant in r0 with a fixed sequence of five instructions and no other
// register. For -40000 the 16-bit pieces from the top are FFFF, FFFF, FFFF and 63C0. The sign
// extension done by lis does no harm, since the shift by 32 pushes those upper bits out.
void tcgppc::load_frame_size_to_r0(TAsmList* list, std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  emit(list, taicpu::create_reg_const(a_lis, NR_R0, static_cast<std::int16_t>(bits >> 48)));
  emit(list, taicpu::create_reg_reg_const(a_ori, NR_R0, NR_R0, (bits >> 32) & 0xFFFF));
  emit(list, taicpu::create_reg_reg_const(A_SLDI, NR_R0, NR_R0, 32));
  // oris and ori take unsigned immediates, so the lower pieces drop in without disturbing the
  // upper half. An addi could not be used here, because it reads r0 as a source operand as the
  // constant zero.
  emit(list, taicpu::create_reg_reg_const(a_oris, NR_R0, NR_R0, (bits >> 16) & 0xFFFF));
  emit(list, taicpu::create_reg_reg_const(a_ori, NR_R0, NR_R0, bits & 0xFFFF));
}

// Left empty because emit_routine_entry stores these registers itself, relative to the caller's
// stack pointer and before the frame exists.
void tcgppc::save_callee_saved_registers(TAsmList*) {}

// Left empty because emit_routine_exit reloads the registers after it has removed the frame.
void tcgppc::restore_callee_saved_registers(TAsmList*) {}

// ---------------------------------------------------------------------------
// Entry.

// The global entry of an ELFv2 routine: the TOC pointer computed from
// r12, which holds the entry's address, then the local entry of the name
// and of the routine's other names (a program's PASCALMAIN, a unit's INIT$
// entries), which lie at the same address: without their own local entry a
// direct call through one of them would enter at the global entry with
// whatever r12 holds.
void tcgppc::emit_toc_global_entry(TAsmList* list, const shortstring& name, const tprocdef* procdef) {
  // This label marks the address that r12 holds on entry. The TOC offset below is taken relative
  // to it, so no instruction may come between the label and the point callers enter at.
  TAsmLabel* global_entry = nullptr;
  current_asmdata->create_label_of_type(global_entry, alt_addr);
  emit_label(list, global_entry);
  treference toc;
  clear_reference(toc, 8, tvolatilityset());
  toc.symbol = current_asmdata->reference_external_symbol(shortstring(".TOC."), AT_DATA);
  toc.relative_symbol = global_entry;
  // The high part is the adjusted one: addi sign-extends the low 16 bits, so when those are 8000
  // hex or more the high half must be one larger. An offset of 18000 hex splits into a high part
  // of 2 and a low part of -8000 hex.
  toc.address_kind = addr_higha;
  emit(list, taicpu::create_reg_reg_ref(a_addis, NR_RTOC, NR_R12, toc));
  toc.address_kind = addr_low;
  emit(list, taicpu::create_reg_reg_ref(a_addi, NR_RTOC, NR_RTOC, toc));
  // The local entry is placed after the two TOC instructions, so a caller that already has the
  // right r2 skips them and need not set r12.
  list->append_item(tai_symbolpair::create_pair(spk_localentry, name, name));
  if (procdef != nullptr && procdef->alias_names != nullptr)
    for (auto* item = procdef->alias_names->first_item(); item != nullptr;
         item = static_cast<TCmdStrListItem*>(item->next)) {
      const shortstring alias(item->str);
      list->append_item(tai_symbolpair::create_pair(spk_localentry, alias, alias));
    }
}

void tcgppc::emit_routine_entry(TAsmList* list, aint, bool no_stack_frame) {
  tcpuprocinfo& routine = cgframe_routine();
  // A routine that does not need the TOC pointer, or that was asked for without a stack frame,
  // gets no separate global entry.
  if (target_system.abi == abi_powerpc_elfv2 && routine.flags.contains(pi_needs_got) && !no_stack_frame) {
    // The global entry computes the TOC pointer from r12; callers with the
    // same TOC enter at the local entry.
    reserve_cpu_register(list, NR_R12);
    reserve_cpu_register(list, NR_RTOC);
    emit_toc_global_entry(list, routine.procdef != nullptr ? routine.procdef->assembler_name() : shortstring(),
                          routine.procdef);
  }
  // From here to the stack pointer update r1 still holds the caller's value, and the register
  // saves are addressed below it. At most 18 floating-point and 18 general registers are saved,
  // 288 bytes in all, which is the size of the area the ELF ABI protects below the stack pointer.
  const tsavedregisters saved = saved_registers(routine, no_stack_frame);
  const int first_fpu = saved.first_fpu;
  const int fpu = saved.fpu;
  const int first_general = saved.first_general;
  const int general = saved.general;
  const std::int64_t frame = saved.frame;
  const bool save_lr = saved.link_register;
  mark_register_allocated(list, NR_R1);
  mark_register_allocated(list, NR_R0);
  // Must come before the calls to the save routines, which overwrite the link register. r0 then
  // carries the return address until it is stored.
  if (save_lr) emit(list, taicpu::create_reg(a_mflr, NR_R0));
  bool saved_inline = true;
  if (cgframe_size_optimised() && target_system.system != system_powerpc64_darwin) {
    saved_inline = false;
    const TAsmOp call = cgframe_is_aix() ? a_bla : a_bl;
    if (fpu > 0 && general > 0) {
      // The general registers lie beneath the floating-point ones, and _savegpr1_ addresses its
      // area through r12. With three floating-point registers saved, r12 becomes r1 - 24. The
      // _savefpr_ routine works from r1 directly and needs no such setup.
      operation_constant_register_to_register(list, OP_SUB, OS_64, 8 * fpu, NR_R1, NR_R12);
      call_symbol(list, call, cgframe_routine_name("_savegpr1_", first_general), false, false, false, false);
      call_symbol(list, call, cgframe_routine_name("_savefpr_", first_fpu), false, false, false, false);
    } else if (general > 0) {
      call_symbol(list, call, cgframe_routine_name("_savegpr0_", first_general), false, false, false, false);
    } else if (fpu > 0) {
      call_symbol(list, call, cgframe_routine_name("_savefpr_", first_fpu), false, false, false, false);
    }
  } else {
    // Slots are handed out downwards from the caller's stack pointer, floating-point registers
    // first. With f30, f31 and r29 to r31 saved, f31 goes to -8, f30 to -16, r31 to -24, r30 to
    // -32 and r29 to -40. The exit loops must walk the same order.
    aint offset = -8;
    // The test of the count is needed because first is 31 for an empty range; without it f31 would
    // be stored and every general register would move down a slot.
    for (int n = 31; n >= first_fpu && fpu > 0; --n, offset -= 8)
      emit(list, taicpu::create_reg_ref(a_stfd, NR_F(n), ppc_based_reference(NR_R1, offset)));
    for (int n = 31; n >= first_general && general > 0; --n, offset -= 8)
      emit(list, taicpu::create_reg_ref(A_STD, NR_R(n), ppc_based_reference(NR_R1, offset)));
  }
  const bool saved_nothing = fpu == 0 && general == 0;
  // In the ELF ABI _savegpr0_ and _savefpr_ store r0 into the link register slot at 16(r1)
  // themselves, so the store is emitted here when no such routine was called. Profiled modules get
  // it as well.
  if (save_lr && (saved_inline || saved_nothing || initial_settings.module_switches.contains(cs_profile)))
    emit(list, taicpu::create_reg_ref(A_STD, NR_R0, ppc_based_reference(NR_R1, 16)));
  // Has to sit between the save routines, which may use r12 as their base, and the frame
  // allocation, which changes r1.
  if (routine.keeps_caller_stack_pointer) emit(list, taicpu::create_reg_reg(a_mr, NR_R12, NR_R1));
  if (!no_stack_frame && frame > 0 && routine.needs_stack_frame) {
    // The limit keeps the displacement within a signed 16-bit field, here for -frame and in the
    // exit for the positive size given to addi. Larger frames go through r0.
    if (frame <= 32767) {
      // The update form stores the old r1 at the new stack top and moves r1 in a single
      // instruction, so the back chain is valid at every moment.
      load_store(list, A_STDU, NR_R1, ppc_based_reference(NR_R1, -frame));
    } else {
      load_frame_size_to_r0(list, -frame);
      // r0 is usable as the index here; as a base register it would be read as zero.
      treference indexed = ppc_based_reference(NR_R1, 0);
      indexed.index = NR_R0;
      emit(list, taicpu::create_reg_ref(A_STDUX, NR_R1, indexed));
    }
  }
  mark_register_released(list, NR_R0);
}

// ---------------------------------------------------------------------------
// Exit.

void tcgppc::emit_routine_exit(TAsmList* list, aint, bool no_stack_frame) {
  tcpuprocinfo& routine = cgframe_routine();
  // Recomputes the layout the entry used, so the offsets below match only if the register usage
  // has not changed in between.
  const tsavedregisters saved = saved_registers(routine, no_stack_frame);
  const int first_fpu = saved.first_fpu;
  const int fpu = saved.fpu;
  const int first_general = saved.first_general;
  const int general = saved.general;
  const std::int64_t frame = saved.frame;
  const bool restore_lr = saved.link_register;
  // The frame is removed first because the saved registers and the link register slot are
  // addressed from the caller's stack pointer. Their area lies below r1 while it is being read.
  if (!no_stack_frame && frame > 0 && routine.needs_stack_frame) {
    if (frame <= 32767) {
      emit(list, taicpu::create_reg_reg_const(a_addi, NR_R1, NR_R1, frame));
    } else {
      load_frame_size_to_r0(list, frame);
      // Uses a register add, which reads r0 as an ordinary register, where addi would take it as
      // zero.
      emit(list, taicpu::create_reg_reg_reg(a_add, NR_R1, NR_R1, NR_R0));
    }
  }
  bool return_needed = true;
  if (cgframe_size_optimised()) {
    const TAsmOp call = cgframe_is_aix() ? a_bla : a_bl;
    const TAsmOp jump = cgframe_is_aix() ? a_ba : a_b;
    // The restore routines reload the link register and return themselves.
    if (fpu > 0 && general > 0) {
      // The general registers must be restored first and by a call, since the jump to _restfpr_
      // leaves the routine for good. r12 is set to the top of the general register area, just as
      // on entry.
      operation_constant_register_to_register(list, OP_SUB, OS_64, 8 * fpu, NR_R1, NR_R12);
      call_symbol(list, call, cgframe_routine_name("_restgpr1_", first_general), false, false, false, false);
      jump_to_named_symbol(list, jump, cgframe_routine_name("_restfpr_", first_fpu), false);
      return_needed = false;
    } else if (general > 0) {
      // With one kind of register to restore, a plain jump is enough and no code follows it.
      jump_to_named_symbol(list, jump, cgframe_routine_name("_restgpr0_", first_general), false);
      return_needed = false;
    } else if (fpu > 0) {
      jump_to_named_symbol(list, jump, cgframe_routine_name("_restfpr_", first_fpu), false);
      return_needed = false;
    }
  } else {
    // Mirrors the inline store loops of the entry slot by slot, with the same tests for an empty
    // range.
    aint offset = -8;
    for (int n = 31; n >= first_fpu && fpu > 0; --n, offset -= 8)
      emit(list, taicpu::create_reg_ref(a_lfd, NR_F(n), ppc_based_reference(NR_R1, offset)));
    for (int n = 31; n >= first_general && general > 0; --n, offset -= 8)
      emit(list, taicpu::create_reg_ref(A_LD, NR_R(n), ppc_based_reference(NR_R1, offset)));
  }
  // When nothing had to be restored through a routine, control falls through to the ordinary
  // return below.
  if (!return_needed) return;
  if (restore_lr) {
    // Reads the slot at 16(r1), which belongs to the caller's frame, so r1 must already be back at
    // its entry value.
    emit(list, taicpu::create_reg_ref(A_LD, NR_R0, ppc_based_reference(NR_R1, 16)));
    emit(list, taicpu::create_reg(a_mtlr, NR_R0));
  }
  emit(list, taicpu::create_none(a_blr));
}

// ---------------------------------------------------------------------------
// Profiling.

void tcgppc::emit_profiling_call(TAsmList* list) {
  tprocdef* def = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  const std::int32_t count = def != nullptr && def->parameters != nullptr ? def->parameters->item_count() : 0;
  // Runs twice around the call, first storing register parameters to their memory locations and
  // then loading them back, because _mcount may change the registers they arrived in.
  auto each_register_part = [&](bool store) {
    for (std::int32_t i = 0; i < count; ++i) {
      tparavarsym* para = def->parameter_at(i);
      // Parameters whose local location is not in memory have no copy to store to and are skipped.
      if (!is_memory_kind(para->local_loc.kind)) continue;
      const treference& copy = para->local_loc.reference;
      for (const TCGParaLocation* part = para->callee_loc->first_part; part != nullptr; part = part->next) {
        switch (part->loc) {
          case LOC_REGISTER:
          case LOC_CREGISTER:
            if (store)
              store_register_to_reference(list, OS_64, part->size, part->register_, copy);
            else
              load_reference_to_register(list, part->size, OS_64, copy, part->register_);
            break;
          case LOC_FPUREGISTER:
          case LOC_CFPUREGISTER:
            if (store)
              store_fpu_register_to_reference(list, part->size, part->size, part->register_, copy);
            else
              load_reference_to_fpu_register(list, part->size, part->size, copy, part->register_);
            break;
          case LOC_MMREGISTER:
          case LOC_CMMREGISTER: report_internal_error(store ? 2006041801 : 2006041802);
          default: break;
        }
      }
    }
  };
  // The callee locations must exist before the lambda follows callee_loc, so this comes ahead of
  // the first pass. Without a procedure definition the parameter count is 0 and only the call is
  // emitted.
  if (def != nullptr) def->ensure_parameter_locations(calleeside);
  each_register_part(true);
  call_symbol(list, a_bl, shortstring("_mcount"), false, false, true, true);
  each_register_part(false);
}

// ---------------------------------------------------------------------------
// Block copies.

void tcgppc::copy_block(TAsmList* list, const treference& source, const treference& destination, aint length) {
  if (length == 0 || same_reference(source, destination)) return;
  treference src = source;
  treference dst = destination;
  // Copies one unit and advances both references. The references are local copies, so the caller's
  // own are left as they were.
  auto piece = [&](TCgSize size) {
    copy_reference_to_reference(list, size, size, src, dst);
    src.offset += tcgsize_byte_size[size];
    dst.offset += tcgsize_byte_size[size];
  };
  if (length <= 8) {
    while (length > 0) {
      // Takes the largest unit that still fits, so 7 bytes become pieces of 4, 2 and 1, while
      // exactly 8 bytes take one doubleword.
      const TCgSize size = length == 8 ? OS_64 : length >= 4 ? OS_32 : length >= 2 ? OS_16 : OS_8;
      piece(size);
      length -= tcgsize_byte_size[size];
    }
    return;
  }
  // Words of 8 bytes only where both sides are aligned for them.
  auto narrow = [](const treference& ref) { return ref.alignment == 1 || ref.alignment == 2 || ref.alignment == 4; };
  // One side with a known alignment of 1, 2 or 4 is enough to drop to 4-byte words. Any other
  // alignment value, 0 included, selects 8.
  const aint word = narrow(source) || narrow(destination) ? 4 : 8;
  const TCgSize word_size = word == 8 ? OS_64 : OS_32;
  aint count = length / word;
  const TRegister t = new_integer_register(list, word_size);
  auto addressable = [&](treference& ref) {
    // A short copy may use a simple reference directly. The loop needs a fresh base register in
    // any case, because its update-form instructions change the base and must not alter a register
    // the caller still uses.
    if (count < 5 && is_simple_reference(ref) && (ref.index == 0 || length + ref.offset < 32768)) return;
    const TRegister r = new_address_register(list, OS_64);
    load_address_to_register(list, ref, r);
    // The new reference starts without the old alignment, so it is carried over for the accesses
    // that follow.
    const std::uint8_t alignment = ref.alignment;
    ref = ppc_based_reference(r, 0);
    ref.alignment = alignment;
  };
  addressable(src);
  addressable(dst);
  if (count >= 5) {
    // The update forms add the offset before they access memory, so both bases start one word
    // early. After the loop, base plus word is the first byte not yet copied. For 47 bytes in
    // 8-byte words the base ends at start + 32, and offset 8 leads to the 7 bytes left at start +
    // 40.
    src.offset = word;
    dst.offset = word;
    operation_constant_register(list, OP_SUB, OS_64, word, src.base);
    operation_constant_register(list, OP_SUB, OS_64, word, dst.base);
    const TRegister n = new_integer_register(list, OS_64);
    load_constant_to_register(list, OS_64, count, n);
    TAsmLabel* loop = nullptr;
    current_asmdata->create_jump_label(loop);
    emit_label(list, loop);
    // The count is decremented at the top of the body, and the record form sets CR0. The load and
    // store that follow leave CR0 alone, so the branch still tests this result. With a count of at
    // least 5 the body can run before the first test.
    emit(list, taicpu::create_reg_reg_const(a_subic_, n, n, 1));
    emit(list, taicpu::create_reg_ref(word == 8 ? A_LDU : a_lwzu, t, src));
    emit(list, taicpu::create_reg_ref(word == 8 ? A_STDU : a_stwu, t, dst));
    emit_conditional_jump(list, a_bc, C_NE, 0, loop);
    // The next pass reads the bases and the counter again, although their last mention in the body
    // comes earlier, so the marks are placed behind the backward branch.
    mark_register_synchronised(list, src.base);
    mark_register_synchronised(list, dst.base);
    mark_register_synchronised(list, n);
  } else {
    for (aint i = 0; i < count; ++i) {
      load_reference_to_register(list, word_size, word_size, src, t);
      store_register_to_reference(list, word_size, word_size, t, dst);
      src.offset += word;
      dst.offset += word;
    }
  }
  // What remains is below one word: up to 7 bytes after doublewords and up to 3 after 4-byte
  // words, where the first test never holds. Both references already point at the remainder,
  // whichever path ran.
  length %= word;
  if ((length & 4) != 0) piece(OS_32);
  if ((length & 2) != 0) piece(OS_16);
  if ((length & 1) != 0) piece(OS_8);
}

}  // namespace qxc::powerpc64
