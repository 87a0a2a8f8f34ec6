// The i386 call node and its installation.
#include "cpu/x86/n386cal.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/paramgr.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/symdef.h"

namespace qxc {

void ti386callnode::release_parameter_stack(std::int64_t size) {
  TAsmList* list = current_asmdata->current_list;
  if (paramanager->has_fixed_outgoing_area()) {
    const std::int64_t left = size - pushed_parameter_size;
    if (left < 0) {
      treference ref;
      make_base_reference(ref, NR_ESP, static_cast<std::int32_t>(left), no_temp_position, 4, tvolatilityset());
      list->append_item(taicpu::create_with_reference_then_register(A_LEA, S_L, ref, NR_ESP));
    }
    return;
  }
  if (target_system.system == system_i386_Win32 && target_system.abi != abi_old_win32_gnu &&
      paramanager->returns_result_in_hidden_parameter(proc->result_def, proc) &&
      proc->calling_convention != pocall_register && proc->calling_convention != pocall_internproc)
    size += 4;
  if (size == 4) {
    list->append_item(taicpu::create_with_register(A_POP, S_L, current_cg->new_integer_register(list, OS_32)));
  } else if (size == 8 && !current_settings.optimizer_switches.contains(cs_opt_size) &&
             current_settings.optimize_cpu_type == cpu_Pentium) {
    list->append_item(taicpu::create_with_register(A_POP, S_L, current_cg->new_integer_register(list, OS_32)));
    list->append_item(taicpu::create_with_register(A_POP, S_L, current_cg->new_integer_register(list, OS_32)));
  } else if (size != 0) {
    list->append_item(
        taicpu::create_with_constant_then_register(A_ADD, S_L, static_cast<std::int32_t>(size), NR_ESP));
  }
}

namespace {
tcallnode_class n386cal_record{};
}  // namespace

void n386cal_initialisation() {
  n386cal_record = *callnode_class;
  static_cast<tnode_class&>(n386cal_record) = {ti386callnode::static_class(), &bare_node<ti386callnode>,
                                               &load_node<ti386callnode>};
  n386cal_record.create_call = [](tnode* arguments, tprocsym* routine_symbol, TSymtable* routine_table,
                                  tnode* methodpointer, tcallnodeflags call_flags,
                                  tspecializationcontext* specialization_context) -> tcallnode* {
    return new ti386callnode(arguments, routine_symbol, routine_table, methodpointer, call_flags,
                             specialization_context);
  };
  n386cal_record.create_procvar_call = [](tnode* arguments, tnode* procvar_expression) -> tcallnode* {
    return new ti386callnode(arguments, procvar_expression);
  };
  callnode_class = &n386cal_record;
}

}  // namespace qxc
