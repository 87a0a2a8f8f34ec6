// The generators of implicit code: constructor failure, initialisation and
// finalisation of managed variables, class constructor calls, trashing,
// ISO program parameters and the entry stubs.
#include "nodes/ngenutil.h"

#include "driver/messageout.h"

namespace qxc {

const tnodeutils_class tnodeutils_record = {
    tnodeutils::static_class(),
    &tnodeutils::make_constructor_fail_code,
    &tnodeutils::make_initialize_node,
    &tnodeutils::make_finalize_node,
    &tnodeutils::add_class_constructor_calls,
    &tnodeutils::force_unit_init,
    &tnodeutils::force_unit_final,
    &tnodeutils::wrap_routine_code,
    &tnodeutils::trash_variable,
    &tnodeutils::trashing_enabled_for,
    &tnodeutils::symbol_needs_trashing,
    &tnodeutils::add_assignment,
    &tnodeutils::add_fill_memory_call,
    &tnodeutils::emit_static_variable_storage,
    &tnodeutils::allocate_static_variable,
    &tnodeutils::create_entry_stub_routine,
    &tnodeutils::write_unit_item_table,
    &tnodeutils::write_program_unit_tables,
    &tnodeutils::write_initfinal_table,
    &tnodeutils::write_threadvar_tables,
    &tnodeutils::write_unit_threadvar_list,
    &tnodeutils::write_wideinit_tables,
    &tnodeutils::write_unit_wideinit_list,
    &tnodeutils::write_unit_resstrinit_list,
    &tnodeutils::write_resstrinit_tables,
    &tnodeutils::write_resourcestring_tables,
    &tnodeutils::write_resource_symbols,
    &tnodeutils::write_identification_string,
    &tnodeutils::program_end_hook,
    &tnodeutils::add_entry_stub_parameters,
};

const tnodeutils_class* nodeutils_class = &tnodeutils_record;

// Least bodies until the generators are built.
tnode* tnodeutils::make_constructor_fail_code() { report_internal_error(2026122801); }
tnode* tnodeutils::make_initialize_node(tnode*, bool) { report_internal_error(2026122801); }
tnode* tnodeutils::make_finalize_node(tnode*) { report_internal_error(2026122801); }
void tnodeutils::add_class_constructor_calls(tmodule*, tproctypeoption, tstatementnode*&) {
  report_internal_error(2026122801);
}
bool tnodeutils::force_unit_init() { return false; }
bool tnodeutils::force_unit_final() { return false; }
tnode* tnodeutils::wrap_routine_code(tprocdef*, tnode* body) { return body; }
void tnodeutils::trash_variable(tstatementnode*&, tabstractvarsym*, tnode*) { report_internal_error(2026122801); }
bool tnodeutils::trashing_enabled_for(tprocdef*) { return false; }
bool tnodeutils::symbol_needs_trashing(tabstractvarsym*) { return false; }
void tnodeutils::add_assignment(tstatementnode*&, tnode*, tnode*) { report_internal_error(2026122801); }
void tnodeutils::add_fill_memory_call(tstatementnode*&, tnode*, tnode*, std::uint64_t) {
  report_internal_error(2026122801);
}
tprocdef* tnodeutils::create_entry_stub_routine(const std::string&, tproctypeoption, tprocsym*) {
  report_internal_error(2026122801);
}
void tnodeutils::program_end_hook() {}
void tnodeutils::add_entry_stub_parameters(tprocdef*) {}

void add_variable_initialisations(const tnodeutils_class*, tprocdef*, tstatementnode*&) {}
void add_variable_finalisations(const tnodeutils_class*, tprocdef*, tstatementnode*&) {}

}  // namespace qxc
