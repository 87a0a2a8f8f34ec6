// Jumps to named routines and unassigned x87 results.
#include "cpu/x86/hlcgx86.h"

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/globals.h"
#include "driver/systems.h"

namespace qxc {

void thlcgx86::jump_to_symbol(TAsmList* list, const shortstring& name) {
  if (target_system.system == system_i386_darwin) {
    thlcg2ll::jump_to_symbol(list, name);
    return;
  }
  treference ref;
  make_symbol_reference(ref, current_asmdata->reference_external_symbol(name, AT_FUNCTION), 0, 4,
                        tvolatilityset());
  const tsystem system = target_system.system;
  const bool pic = current_settings.module_switches.contains(cs_create_pic) && system != system_x86_64_darwin &&
                   system != system_i386_iphonesim && system != system_x86_64_iphonesim;
  ref.address_kind = pic ? addr_pic : addr_full;
  list->append_item(taicpu::create_with_reference(A_JMP, S_NO, ref));
}

void thlcgx86::result_never_assigned_hook(TAsmList* list, tprocdef* pd, tdef* result_def, const TCGPara& result) {
  thlcg2ll::result_never_assigned_hook(list, pd, result_def, result);
  if (result.first_part != nullptr && result.first_part->loc == LOC_FPUREGISTER)
    list->append_item(taicpu::create_without_operands(A_FLDZ, S_NO));
}

}  // namespace qxc
