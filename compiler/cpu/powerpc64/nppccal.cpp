// The PowerPC call node and its installation.
#include "cpu/powerpc64/nppccal.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/procinfo.h"
#include "cpu/powerpc64/cpubase.h"
#include "driver/messageout.h"
#include "driver/systems.h"

namespace qxc::powerpc64 {

// Ties indirect calls to r12 and marks routines that call as needing the TOC under ELFv2.
// new_code_address_register reserves r12 and after_indirect_call releases it, so the two must
// enclose one call as a pair. nppccal_initialisation makes callnode_class build these nodes.
tnode* tppccallnode::first_pass() {
  // A non-null replacement takes this node's place, so the flag is set only when the call itself
  // stays.
  tnode* replacement = tcgcallnode::first_pass();
  // The callee may be in another module: the caller restores r2 after the
  // call and so sets it up at its entry.
  if (replacement == nullptr && target_system.abi == abi_powerpc_elfv2 && current_procinfo != nullptr)
    current_procinfo->flags.include(pi_needs_got);
  return replacement;
}

void tppccallnode::generate_syscall() { report_internal_error(2005120401); }

TRegister tppccallnode::new_code_address_register() {
  // The register is fixed because an ELFv2 routine derives its TOC pointer from r12 at its global
  // entry.
  current_cg->reserve_cpu_register(current_asmdata->current_list, NR_R12);
  return NR_R12;
}

// The argument is ignored: the register handed out is r12 every time.
void tppccallnode::after_indirect_call(TRegister) {
  current_cg->release_cpu_register(current_asmdata->current_list, NR_R12);
}

namespace {
tcallnode_class nppccal_record{};
}  // namespace

void nppccal_initialisation() {
  // Copying first keeps the fields that are not overwritten below.
  nppccal_record = *callnode_class;
  static_cast<tnode_class&>(nppccal_record) = {tppccallnode::static_class(), &bare_node<tppccallnode>,
                                               &load_node<tppccallnode>};
  nppccal_record.create_call = [](tnode* arguments, tprocsym* routine_symbol, TSymtable* routine_table,
                                  tnode* methodpointer, tcallnodeflags call_flags,
                                  tspecializationcontext* specialization_context) -> tcallnode* {
    return new tppccallnode(arguments, routine_symbol, routine_table, methodpointer, call_flags,
                            specialization_context);
  };
  nppccal_record.create_procvar_call = [](tnode* arguments, tnode* procvar_expression) -> tcallnode* {
    return new tppccallnode(arguments, procvar_expression);
  };
  callnode_class = &nppccal_record;
}

}  // namespace qxc::powerpc64
