// The i386 rules of the type-aware code generator.
#include "cpu/x86/hlcgcpu.h"

#include "codegen/aasmdata.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

bool hlcgcpu_pushes_temps() { return !paramanager->has_fixed_outgoing_area(); }

topsize hlcgcpu_opsize_of(tdef* def) { return tcgsize_to_opsize[tcgsize_of_type(def)]; }

}  // namespace

void thlcgcpu::call_routine_by_name(TAsmList* list, tprocdef* pd, const shortstring& name,
                                    std::span<TCGPara* const> paras, tdef* forced_def, bool weak, TCGPara& result) {
  const bool got_in_ebx = !is_darwin_family(target_system.system) &&
                          current_settings.module_switches.contains(cs_create_pic) &&
                          target_system.flags.contains(tf_pic_uses_got) && pd != nullptr &&
                          pd->routine_options.contains(po_external);
  if (!got_in_ebx) {
    thlcgx86::call_routine_by_name(list, pd, name, paras, forced_def, weak, result);
    return;
  }
  current_cg->reserve_cpu_register(list, NR_EBX);
  list->append_item(taicpu::create_with_two_registers(A_MOV, S_L, current_procinfo->got_register, NR_EBX));
  thlcgx86::call_routine_by_name(list, pd, name, paras, forced_def, weak, result);
  current_cg->release_cpu_register(list, NR_EBX);
}

void thlcgcpu::store_register_to_stack_temp(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                            const treference& ref) {
  if (!hlcgcpu_pushes_temps()) {
    thlcgx86::store_register_to_stack_temp(list, fromdef, todef, r, ref);
    return;
  }
  list->append_item(taicpu::create_with_register(A_PUSH, hlcgcpu_opsize_of(fromdef), r));
}

void thlcgcpu::store_constant_to_stack_temp(TAsmList* list, tdef* def, aint value, const treference& ref) {
  if (!hlcgcpu_pushes_temps()) {
    thlcgx86::store_constant_to_stack_temp(list, def, value, ref);
    return;
  }
  list->append_item(taicpu::create_with_constant(A_PUSH, hlcgcpu_opsize_of(def), static_cast<std::int32_t>(value)));
}

void thlcgcpu::load_stack_temp_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                           TRegister r) {
  if (!hlcgcpu_pushes_temps()) {
    thlcgx86::load_stack_temp_to_register(list, fromdef, todef, ref, r);
    return;
  }
  list->append_item(taicpu::create_with_register(A_POP, hlcgcpu_opsize_of(fromdef), r));
}

void thlcgcpu::discard_stack_temp(TAsmList* list, const treference& ref) {
  if (!hlcgcpu_pushes_temps()) {
    thlcgx86::discard_stack_temp(list, ref);
    return;
  }
  current_cg->reserve_cpu_register(list, NR_EAX);
  list->append_item(taicpu::create_with_register(A_POP, S_L, NR_EAX));
  current_cg->release_cpu_register(list, NR_EAX);
}

}  // namespace qxc
