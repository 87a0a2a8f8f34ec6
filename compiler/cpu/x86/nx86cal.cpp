// The x86 call node.
#include "cpu/x86/nx86cal.h"

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/cpubase.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Places function results on the x87 stack and emits calls whose target address is read from
// memory. Choosing an x87 location raises the modelled stack depth by one, and dropping an unused
// result pops it and lowers the depth again; other results go to the parent class. For a call
// through memory, the reference is first simplified and its registers checked, then the call is
// emitted with it and the result location is set up.
tcgx86* nx86cal_cg() { return static_cast<tcgx86*>(current_cg); }

// Virtual registers have super-register numbers from 16 on.
bool nx86cal_is_virtual(TRegister r) { return r != 0 && superregister_of(r) >= 16; }

}  // namespace

void tx86callnode::choose_result_location(tdef* def) {
  const TCGParaLocation* first = result_para_location.first_part;
  if (first == nullptr || first->loc != LOC_FPUREGISTER) {
    tcgcallnode::choose_result_location(def);
    return;
  }
  nx86cal_cg()->increment_fpu_stack_depth();
  clear_location(location, LOC_FPUREGISTER, first->size);
  location.register_ = first->register_;
}

void tx86callnode::drop_unused_result() {
  if (location.kind != LOC_FPUREGISTER) {
    tcgcallnode::drop_unused_result();
    return;
  }
  current_asmdata->current_list->append_item(taicpu::create_with_register(A_FSTP, S_NO, NR_ST));
  nx86cal_cg()->decrement_fpu_stack_depth();
}

bool tx86callnode::may_call_via_memory(treference& ref) {
  nx86cal_cg()->simplify_reference(current_asmdata->current_list, ref);
  // Register number 0 counts as not virtual, so a reference without base and index passes under
  // every convention.
  if (!nx86cal_is_virtual(ref.base) && !nx86cal_is_virtual(ref.index)) return true;
  return proc->calling_convention != pocall_far16 && proc->calling_convention != pocall_oldkzrcall;
}

void tx86callnode::emit_call_via_memory(treference& ref) {
  current_asmdata->current_list->append_item(taicpu::create_with_reference(A_CALL, S_NO, ref));
  current_hlcg->call_result_location(proc, call_flags.contains(cnf_typedefset) ? forced_result_type : nullptr,
                                     result_para_location);
}

}  // namespace qxc
