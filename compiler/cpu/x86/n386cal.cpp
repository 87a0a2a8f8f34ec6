// The i386 call node and its installation.
#include "cpu/x86/n386cal.h"

#include <algorithm>
#include <iterator>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/paramgr.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "nodes/nld.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// Emits the i386 parts of a call: taking the parameters off the stack afterwards, the extra pushes
// before a call that needs them, and the AROS system call through a library base.
// n386cal_initialisation copies the record that callnode_class points to and replaces its creation
// functions, so a filled record must be installed before it runs.
void ti386callnode::release_parameter_stack(std::int64_t size) {
  TAsmList* list = current_asmdata->current_list;
  if (paramanager->has_fixed_outgoing_area()) {
    // With a fixed outgoing area the stack pointer is only corrected when `size` is below the
    // pushed size. With size 0 and 12 bytes pushed, left is -12 and lea moves esp down by 12,
    // leaving the flags alone.
    const std::int64_t left = size - pushed_parameter_size;
    if (left < 0) {
      treference ref;
      make_base_reference(ref, NR_ESP, static_cast<std::int32_t>(left), no_temp_position, 4, tvolatilityset());
      list->append_item(taicpu::create_with_reference_then_register(A_LEA, S_L, ref, NR_ESP));
    }
    return;
  }
  // The hidden result pointer takes another 4 bytes under these conditions, so 8 bytes of
  // parameters become 12 to release.
  if (target_system.system == system_i386_Win32 && target_system.abi != abi_old_win32_gnu &&
      paramanager->returns_result_in_hidden_parameter(proc->result_def, proc) &&
      proc->calling_convention != pocall_register && proc->calling_convention != pocall_internproc)
    size += 4;
  // A pop into a register that is not read again is shorter than an add to esp. A size of 0 emits
  // nothing at all.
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

void ti386callnode::fill_syscall_library_para(tcallparanode* para) {
  // Only a procdef carries the library symbol, so a call through a procedural variable ends in the
  // internal error.
  tsym* library = proc->def_kind == procdef ? static_cast<tprocdef*>(proc)->syscall_library_symbol : nullptr;
  if (library == nullptr) report_internal_error(2014040101);
  para->left = loadnode_class->create_load(library, library->owner);
}

void ti386callnode::before_call_hook_with_option() {
  TAsmList* list = current_asmdata->current_list;
  // Flags first, then cs; the call itself pushes the return address on top. This is the frame that
  // iret pops, so the order must not change.
  list->append_item(taicpu::create_without_operands(A_PUSHF, S_L));
  list->append_item(taicpu::create_with_register(A_PUSH, S_L, NR_CS));
}

void ti386callnode::generate_syscall() {
  if (target_system.system != system_i386_aros) report_internal_error(2014081801);
  if (!proc->routine_options.contains(po_syscall_baselast) && !proc->routine_options.contains(po_syscall_basereg))
    report_internal_error(2016090104);
  TAsmList* list = current_asmdata->current_list;
  static const char text[] = "AROS SysCall";
  // sizeof counts the terminating zero, so the copy is a complete C string.
  char* owned = new char[sizeof text];
  std::copy(std::begin(text), std::end(text), owned);
  list->append_item(tai_comment::create_with_text(owned));
  // eax holds the library base that the entry is addressed through, so it stays reserved until the
  // call has been emitted.
  current_cg->reserve_cpu_register(list, NR_EAX);
  treference entry;
  load_syscall_library_base(entry, NR_EAX);
  list->append_item(taicpu::create_with_reference(A_CALL, S_NO, entry));
  current_cg->release_cpu_register(list, NR_EAX);
}

namespace {
tcallnode_class n386cal_record{};
}  // namespace

void n386cal_initialisation() {
  // Copying the whole record first keeps the members that are not replaced below. The cast then
  // limits the next assignment to the base part, and the two creation functions are set
  // separately.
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
