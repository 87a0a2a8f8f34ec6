// Calls of Objective-C methods as message sends through the run time's
// send routines, with a super record as receiver for inherited calls.
#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/objcnodes.h"
#include "nodes/passdriver.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The one routine of the named send routine of the binding unit; a
// missing routine is fatal.
tprocdef* find_send_routine(const char* name) {
  tsym* found = nullptr;
  TSymtable* table = nullptr;
  if (lookup_symbol_in_named_unit("OBJC", name, found, table) && found->sym_kind == procsym) {
    TKZObjectList* overloads = static_cast<tprocsym*>(found)->overloads;
    if (overloads != nullptr && overloads->item_count() == 1) return static_cast<tprocdef*>(overloads->item_at(0));
  }
  emit_message1(cg_f_unknown_compilerproc_check_if, std::string("objc.") + name);
  report_internal_error(2026122844);  // the message is fatal
}

tfieldvarsym* super_record_field(trecorddef* record, const char* name, std::int32_t missing_error) {
  TSymEntry* entry = record->member_table->find_plain(symbol_lookup_name(shortstring(name)));
  if (entry == nullptr || static_cast<tsym*>(entry)->sym_kind != fieldvarsym) report_internal_error(missing_error);
  return static_cast<tfieldvarsym*>(entry);
}

tnode* receiver_class_load(tnode* value) {
  tloadvmtaddrnode* load = loadvmtaddrnode_class->create_load_vmt_address(value);
  load->is_message_receiver = true;
  return load;
}

}  // namespace

void tcallnode::rewrite_as_objc_send() {
  if (!current_settings.mode_switches.contains(m_objectivec1))
    emit_message(parser_f_construct_requires_modeswitch_objectivec1);
  call_flags.include(cnf_objc_processed);
  if (methodpointer != nullptr && methodpointer->nodetype == loadvmtaddrn)
    static_cast<tloadvmtaddrnode*>(methodpointer)->is_message_receiver = true;

  const bool inherited = call_flags.contains(cnf_inherited);
  const char* send_name = "OBJC_MSGSEND";
  if (inherited)
    send_name = objc_nonfragile_targets.contains(target_system.system) ? "OBJC_MSGSENDSUPER2" : "OBJC_MSGSENDSUPER";
  tprocdef* send = find_send_routine(send_name);
  replacement_routine_name = pshortstring(send->assembler_name().view());

  const bool class_method = proc->routine_options.contains(po_classmethod);
  if (!inherited) {
    if (class_method && methodpointer != nullptr &&
        (methodpointer->nodetype == typen || !is_objc_classref_type(methodpointer->resultdef))) {
      methodpointer = receiver_class_load(methodpointer);
      check_types_in_place(methodpointer);
      first_pass_in_place(methodpointer);
    }
    return;
  }

  // An inherited send goes to the receiver through a super record naming
  // the receiver and the class where the method search starts.
  ttypesym* super_sym = find_type_in_unit("OBJC", "OBJC_SUPER", true);
  if (super_sym == nullptr) report_internal_error(2026122845);  // the message is fatal
  if (super_sym->type_def->def_kind != recorddef) report_internal_error(2009032901);
  auto* super_record = static_cast<trecorddef*>(super_sym->type_def);
  tfieldvarsym* receiver_field = super_record_field(super_record, "RECEIVER", 2009032902);
  tfieldvarsym* class_field = super_record_field(super_record, "_CLASS", 2009032903);

  tnode* receiver = copy_node_tree(self_argument_or_error());
  if (class_method && !is_objc_classref_type(receiver->resultdef)) receiver = receiver_class_load(receiver);
  check_types_in_place(receiver);
  tdef* receiver_type = receiver->resultdef;

  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp =
      tempcreatenode_class->create_temp(super_record, super_record->byte_size(), tt_persistent, false);
  chain_statement(cursor, temp);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                              subscriptnode_class->create_field_access(receiver_field,
                                                                       temprefnode_class->create_temp_ref(temp)),
                              receiver));
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                              subscriptnode_class->create_field_access(class_field,
                                                                       temprefnode_class->create_temp_ref(temp)),
                              make_objc_superclass_load(receiver_type)));
  chain_statement(cursor, typeconvnode_class->create_internal_conversion(
                              addrnode_class->create_internal_address_of(temprefnode_class->create_temp_ref(temp)),
                              receiver_type));
  delete methodpointer;
  methodpointer = block;
  check_types_in_place(methodpointer);
  // The record must outlive the send, whose receiver is its address; it is
  // released after the call so that neither its slot nor its record leaks.
  append_to_cleanup_block(tempdeletenode_class->create_temp_delete(temp));
}

}  // namespace qxc
