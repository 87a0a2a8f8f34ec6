// The x86 code generator's routine entry: the stack pointer lowered with
// page probes where the target needs them, the frame pointer set up, the
// callee-saved registers pushed, and their restore and the frame release
// used by the exit.
#include <cstdint>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "ncg/ncgutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

constexpr aint cgframe_page_size = 4096;

treference cgframe_esp_reference(aint offset) {
  treference ref;
  clear_reference(ref, 4, tvolatilityset());
  ref.base = NR_ESP;
  ref.offset = offset;
  return ref;
}

bool cgframe_probes_stack() {
  return target_system.system == system_i386_Win32 || target_system.system == system_i386_wince;
}

bool cgframe_is_exception_filter() { return current_procinfo->procdef->routine_kind == potype_exceptfilter; }

tproccalloption cgframe_convention() { return current_procinfo->procdef->calling_convention; }

// The callee-saved registers the routine uses, in the order they are pushed.
template <typename Visit>
void cgframe_for_each_saved_register(trgobj* integers, Visit visit) {
  if (integers == nullptr) return;
  const tcpuregisterset volatile_set = paramanager->volatile_integer_registers(cgframe_convention());
  for (const TSuperRegister super : paramanager->callee_saved_integer_registers(cgframe_convention())) {
    if (super >= 16) continue;
    const auto number = static_cast<std::uint8_t>(super);
    if (integers->used_in_routine.contains(number) && !volatile_set.contains(number))
      visit(make_register(R_INTREGISTER, super, R_SUBD));
  }
}

}  // namespace

void tcgx86::lower_stack_pointer(TAsmList* list, aint bytes) {
  append_instruction(list, taicpu::create_with_reference_then_register(A_LEA, S_L, cgframe_esp_reference(-bytes), NR_ESP));
}

void tcgx86::raise_stack_pointer(TAsmList* list, aint bytes) {
  append_instruction(list, taicpu::create_with_reference_then_register(A_LEA, S_L, cgframe_esp_reference(bytes), NR_ESP));
}

void tcgx86::allocate_stack_space(TAsmList* list, aint size) {
  if (size <= 0) return;
  if (!cgframe_probes_stack() || size < cgframe_page_size) {
    lower_stack_pointer(list, size);
    return;
  }
  const aint pages = size / cgframe_page_size;
  if (pages <= 5) {
    lower_stack_pointer(list, size - 4);
    for (aint i = 1; i <= pages; ++i)
      append_instruction(list, taicpu::create_with_register_then_reference(
                                   A_MOV, S_L, NR_EAX, cgframe_esp_reference(size - i * cgframe_page_size)));
    append_instruction(list, taicpu::create_with_register(A_PUSH, S_L, NR_EAX));
    return;
  }
  TAsmLabel* again = nullptr;
  current_asmdata->create_jump_label(again);
  mark_register_allocated(list, NR_EDI);
  append_instruction(list, taicpu::create_with_register(A_PUSH, S_L, NR_EDI));
  append_instruction(list, taicpu::create_with_constant_then_register(A_MOV, S_L, static_cast<std::int32_t>(pages),
                                                                     NR_EDI));
  emit_label(list, again);
  lower_stack_pointer(list, cgframe_page_size - 4);
  append_instruction(list, taicpu::create_with_register(A_PUSH, S_L, NR_EAX));
  if (x86_prefer_inc_dec())
    append_instruction(list, taicpu::create_with_register(A_DEC, S_L, NR_EDI));
  else
    append_instruction(list, taicpu::create_with_constant_then_register(A_SUB, S_L, 1, NR_EDI));
  jump_on_comparison(list, OC_NE, again);
  lower_stack_pointer(list, size % cgframe_page_size - 4);
  append_instruction(list, taicpu::create_with_reference_then_register(A_MOV, S_L, cgframe_esp_reference(size - 4),
                                                                      NR_EDI));
  mark_register_released(list, NR_EDI);
}

aint tcgx86::push_callee_saved_registers(TAsmList* list) {
  aint pushed = 0;
  cgframe_for_each_saved_register(allocators[R_INTREGISTER], [&](TRegister r) {
    append_instruction(list, taicpu::create_with_register(A_PUSH, S_L, r));
    pushed += 4;
  });
  return pushed;
}

void tcgx86::emit_routine_entry(TAsmList* list, aint local_size, bool no_stack_frame) {
  tprocdef* pd = current_procinfo->procdef;
  const bool fixed_area = paramanager->has_fixed_outgoing_area();
  const bool filter = cgframe_is_exception_filter();
  TAsmCFI* cfi = current_asmdata->cfi;
  aint misalignment = 0;
  if (pd->routine_options.contains(po_interrupt)) {
    for (const TRegister segment : {NR_GS, NR_FS, NR_ES, NR_DS})
      append_instruction(list, taicpu::create_with_register(A_PUSH, S_W, segment));
    for (const TRegister r : {NR_EDI, NR_ESI, NR_EDX, NR_ECX, NR_EBX, NR_EAX})
      append_instruction(list, taicpu::create_with_register(A_PUSH, S_L, r));
    misalignment += 40;
  }
  const TRegister frame = current_procinfo->frame_pointer;
  if (!no_stack_frame) {
    misalignment += 4;
    list->append_item(tai_regalloc::create_allocation(frame, nullptr));
    if (frame == NR_ESP) {
      if (!fixed_area) push_callee_saved_registers(list);
      emit_message(cg_d_stack_frame_omitted);
    } else {
      misalignment += 4;
      if (allocators[R_INTREGISTER] != nullptr)
        allocators[R_INTREGISTER]->reserved_set.include(static_cast<std::uint8_t>(superregister_of(NR_EBP)));
      append_instruction(list, taicpu::create_with_register(A_PUSH, S_L, NR_EBP));
      cfi->note_frame_offset(list, 8);
      cfi->note_register_saved_at_offset(list, NR_EBP, -8);
      if (!filter) {
        append_instruction(list, taicpu::create_with_two_registers(A_MOV, S_L, NR_ESP, NR_EBP));
      } else {
        push_callee_saved_registers(list);
        load_exception_filter_parent_frame(list);
        local_size = static_cast<aint>(current_procinfo->max_outgoing_parameter_area);
      }
      cfi->note_frame_register(list, NR_EBP);
    }
  }
  const aint alignment = target_system.stack_alignment;
  if (local_size != 0 || (alignment > 4 && misalignment != 0 &&
                          (current_procinfo->flags.contains(pi_do_call) || pd->routine_options.contains(po_assembler)))) {
    if (alignment > 4) local_size = align_up_int64(local_size + misalignment, alignment) - misalignment;
    allocate_stack_space(list, local_size);
    if (frame == NR_ESP) cfi->note_frame_offset(list, local_size + 4);
    current_procinfo->final_local_size = local_size;
  }
  if (!fixed_area && frame == NR_EBP && !filter) {
    const aint pushed = push_callee_saved_registers(list);
    clear_reference(current_procinfo->save_area, 4, tvolatilityset());
    current_procinfo->save_area.base = frame;
    current_procinfo->save_area.offset = -(current_procinfo->final_local_size + pushed);
  }
}

void tcgx86::restore_saved_registers(TAsmList* list, bool use_pop) {
  std::vector<TRegister> saved;
  cgframe_for_each_saved_register(allocators[R_INTREGISTER], [&](TRegister r) { saved.push_back(r); });
  treference at = current_procinfo->save_area;
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
    mark_register_allocated(list, *it);
    if (use_pop) {
      append_instruction(list, taicpu::create_with_register(A_POP, S_L, *it));
    } else {
      load_reference_to_register(list, OS_32, OS_32, at, *it);
      at.offset += 4;
    }
  }
}

void tcgx86::emit_frame_release(TAsmList* list) {
  if (x86_prefer_leave()) {
    append_instruction(list, taicpu::create_without_operands(A_LEAVE, S_NO));
    return;
  }
  append_instruction(list, taicpu::create_with_two_registers(A_MOV, S_L, NR_EBP, NR_ESP));
  append_instruction(list, taicpu::create_with_register(A_POP, S_L, NR_EBP));
}

void tcgx86::save_callee_saved_registers(TAsmList* list) {
  if (paramanager->has_fixed_outgoing_area()) tcg::save_callee_saved_registers(list);
}

void tcgx86::restore_callee_saved_registers(TAsmList* list) {
  if (paramanager->has_fixed_outgoing_area()) tcg::restore_callee_saved_registers(list);
}

}  // namespace qxc
