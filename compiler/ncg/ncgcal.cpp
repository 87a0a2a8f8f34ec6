// The code generation of calls: arguments moved to their final places, the
// call emitted directly, through a routine variable or through the virtual
// method table, the result taken and the post-call checks run.
#include "ncg/ncgcal.h"

#include "driver/rtlprocess.h"
#include "nodes/node.h"

namespace qxc {

tcgcallnode::~tcgcallnode() = default;

void tcgcallnode::generate_code() { tnode::generate_code(); }

void tcgcallnode::release_parameter_stack(std::int64_t) {}
void tcgcallnode::before_call_hook_with_option() {}
void tcgcallnode::prepare_special_routine_call() {}
void tcgcallnode::at_call_hook() {}
void tcgcallnode::after_call_hook() {}
TCGParaLocation* tcgcallnode::find_syscall_library_symbol() { return nullptr; }
void tcgcallnode::load_syscall_library_base(treference&, TRegister) {}
void tcgcallnode::generate_syscall() { run_time_error(rte_abstract_method); }
void tcgcallnode::choose_result_location(tdef*) {}
void tcgcallnode::drop_unused_result() {}
bool tcgcallnode::may_call_via_memory(treference&) { return false; }
void tcgcallnode::before_call_via_memory(treference&) {}
void tcgcallnode::emit_call_via_memory(treference&) {}
void tcgcallnode::move_parameters_to_locations() {}
void tcgcallnode::fetch_procvar_target(TRegister&, tabstractprocdef*&) {}
TRegister tcgcallnode::new_code_address_register() { return 0; }
void tcgcallnode::after_indirect_call(TRegister) {}
void tcgcallnode::handle_call_result() {}
void tcgcallnode::release_unused_result() {}
void tcgcallnode::generate_copy_back_code() {}
void tcgcallnode::free_argument_temps() {}
void tcgcallnode::load_call_target(TRegister&, tabstractprocdef*&) {}
void tcgcallnode::load_block_invoke_target(TRegister&, tabstractprocdef*&) {}
void tcgcallnode::release_argument_registers() {}

namespace {

tcallparanode_class ncgcal_para_record{};
tcallnode_class ncgcal_call_record{};

template <class T>
tnode_class ncgcal_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

void ncgcal_initialisation() {
  ncgcal_para_record = tcallparanode_class_record;
  static_cast<tnode_class&>(ncgcal_para_record) = ncgcal_head<tcgcallparanode>();
  ncgcal_para_record.create_para = [](tnode* value, tnode* next) -> tcallparanode* {
    return new tcgcallparanode(value, next);
  };
  callparanode_class = &ncgcal_para_record;

  ncgcal_call_record = tcallnode_class_record;
  static_cast<tnode_class&>(ncgcal_call_record) = ncgcal_head<tcgcallnode>();
  ncgcal_call_record.create_call = [](tnode* arguments, tprocsym* routine_symbol, TSymtable* routine_table,
                                      tnode* methodpointer, tcallnodeflags call_flags,
                                      tspecializationcontext* specialization_context) -> tcallnode* {
    return new tcgcallnode(arguments, routine_symbol, routine_table, methodpointer, call_flags,
                           specialization_context);
  };
  ncgcal_call_record.create_procvar_call = [](tnode* arguments, tnode* procvar_expression) -> tcallnode* {
    return new tcgcallnode(arguments, procvar_expression);
  };
  callnode_class = &ncgcal_call_record;
}

}  // namespace qxc
