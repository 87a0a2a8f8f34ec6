// The code generation of a call's arguments: each value evaluated into the
// temporary parameter location of its parameter, and the order in which the
// call moves them into their final locations.
#include "ncg/ncgcal.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/hlcgobj.h"
#include "codegen/paramgr.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "ncg/pass_2.h"
#include "nodes/nld.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Whether the parameter's first caller-side part lives in a register, so
// that its final move is a register move the call can postpone.
bool ncgcalpara_passed_in_registers(const tcallparanode* para) {
  if (para->parameter_symbol == nullptr) return false;
  const TCGParaLocation* part = para->parameter_symbol->caller_loc->first_part;
  return part != nullptr && !is_memory_kind(part->loc);
}

// The calling convention of the call whose arguments are being passed.
tproccalloption ncgcalpara_calling_convention() { return current_call_node->proc->calling_convention; }

// Arguments are only passed while their call is generated.
void ncgcalpara_require_current_call() {
  if (current_call_node == nullptr || current_call_node->proc == nullptr) report_internal_error(2027010520);
}

// The `self` of a method of a helper whose extended type is a pointer: the
// pointer itself is what the method works on, so it is passed by address
// like any other value.
bool ncgcalpara_is_self_of_pointer_helper(tparavarsym* para) {
  if (!para->var_options.contains(vo_is_self)) return false;
  tabstractprocdef* routine = current_call_node->proc;
  if (routine == nullptr || routine->def_kind != procdef) return false;
  tdef* owner = static_cast<tprocdef*>(routine)->owner_struct;
  if (owner == nullptr || !is_helper_type(owner)) return false;
  tdef* extended = static_cast<tobjectdef*>(owner)->extended_def;
  return extended != nullptr && extended->def_kind == pointerdef;
}

// Where a value that the call returns through memory ends up: the call's
// result is that memory.
bool ncgcalpara_argument_holds_call_result(tparavarsym* para) {
  if (para->var_options.contains(vo_is_funcret)) return true;
  return para->var_options.contains(vo_is_self) && current_call_node->proc->routine_kind == potype_constructor &&
         para->var_def->def_kind != objectdef;
}

}  // namespace

// The temporary location's parts go with it.
tcgcallparanode::~tcgcallparanode() = default;

bool tcgcallparanode::pass_empty_value() { return false; }

void tcgcallparanode::pass_special_value() { run_time_error(rte_abstract_method); }

void tcgcallparanode::pass_argument_address() {
  if (!is_memory_kind(left->location.kind)) report_internal_error(200304235);
  // A dynamic array given for an open array is described by the open array.
  tdef* def = is_dynamic_array_type(left->resultdef) && is_open_array_type(parameter_symbol->var_def)
                  ? parameter_symbol->var_def
                  : left->resultdef;
  current_hlcg->load_address_to_parameter(current_asmdata->current_list, def, left->location.reference,
                                          temp_para_location);
}

void tcgcallparanode::pass_by_value_copy() {
  TAsmList* list = current_asmdata->current_list;
  if (left->resultdef->byte_size() == 0 && !pass_empty_value()) return;
  const TCGLoc kind = left->location.kind;
  if (kind == LOC_JUMP || kind == LOC_FLAGS || is_bitpacked_kind(kind))
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  current_hlcg->load_location_to_result_location(list, left->resultdef, left->location, temp_para_location);
}

void tcgcallparanode::pass_by_reference() {
  const TCGLoc kind = left->location.kind;
  if (parameter_symbol->var_spez == vs_const && (kind == LOC_CONSTANT || kind == LOC_REGISTER))
    current_hlcg->force_location_into_memory(current_asmdata->current_list, left->location, left->resultdef);
  pass_argument_address();
}

void tcgcallparanode::pass_variable_argument() {
  if (paramanager->passes_by_address(vs_value, left->resultdef, ncgcalpara_calling_convention()))
    pass_argument_address();
  else
    pass_by_value_copy();
}

void tcgcallparanode::pass_hidden_argument() {
  tparavarsym* para = parameter_symbol;
  const tproccalloption convention = ncgcalpara_calling_convention();
  bool by_address = para->var_options.contains(vo_is_funcret) ||
                    (para->var_options.contains(vo_is_self) && is_cpp_class_type(para->var_def));
  if (!by_address && paramanager->passes_by_address(para->var_spez, para->var_def, convention)) {
    const tdeftyp value_kind = left->resultdef->def_kind;
    by_address = (value_kind != pointerdef && value_kind != classrefdef) || ncgcalpara_is_self_of_pointer_helper(para);
  }
  if (!by_address) {
    pass_by_value_copy();
    return;
  }
  if (!is_memory_kind(left->location.kind))
    current_hlcg->force_location_into_memory(current_asmdata->current_list, left->location, left->resultdef);
  pass_argument_address();
}

void tcgcallparanode::pass_declared_argument() {
  tparavarsym* para = parameter_symbol;
  TAsmList* list = current_asmdata->current_list;
  // An array of const given a dynamic array takes the array's pointer.
  const bool by_address =
      paramanager->passes_by_address(para->var_spez, para->var_def, ncgcalpara_calling_convention()) &&
      !(is_array_of_const_type(para->var_def) && is_dynamic_array_type(left->resultdef));
  if (!by_address) {
    pass_by_value_copy();
    return;
  }
  if (left->nodetype == loadn && static_cast<tloadnode*>(left)->is_reference_parameter_load()) {
    // The caller's own reference parameter: its pointer is passed on as it is.
    const treference& ref = left->location.reference;
    if (!is_memory_kind(left->location.kind) || ref.index != 0 || ref.offset != 0)
      report_internal_error(200410107);
    current_hlcg->load_register_to_parameter(list, tpointerdef::shared_pointer_keep_unregistered(left->resultdef),
                                             ref.base, temp_para_location);
    return;
  }
  current_hlcg->force_location_into_memory(list, left->location, left->resultdef);
  pass_argument_address();
}

void tcgcallparanode::pass_argument_code() {
  if (parameter_symbol == nullptr) report_internal_error(200304242);
  ncgcalpara_require_current_call();
  if (left->nodetype != nothingn) evaluate_into_temporary_location();
  if (right != nullptr) next_argument(this)->pass_argument_code();
}

void tcgcallparanode::evaluate_into_temporary_location() {
  TAsmList* list = current_asmdata->current_list;
  tparavarsym* para = parameter_symbol;
  if (parainit != nullptr) generate_node_code(parainit);
  generate_node_code(left);
  current_hlcg->give_register_variable_new_register(list, left, true);
  // The value may be built in its final stack slot unless a later argument's
  // call would overwrite that slot.
  paramanager->build_parameter_location(list, ncgcalpara_calling_convention(), para, !followed_by_stack_argument_call,
                                        temp_para_location);
  if (argument_flags.contains(cpf_varargs_para))
    pass_variable_argument();
  else if (para->var_options.contains(vo_is_hidden_para))
    pass_hidden_argument();
  else if (para->var_def->def_kind == formaldef)
    pass_by_reference();
  else if (paramanager->uses_target_specific_argument_passing(ncgcalpara_calling_convention()))
    pass_special_value();
  else
    pass_declared_argument();
  if (ncgcalpara_argument_holds_call_result(para)) current_call_node->location = left->location;
}

void reorder_register_arguments(tcgcallnode* call) {
  tcallparanode* last_in_registers = nullptr;
  for (tcallparanode* para = as_para(call->left); para != nullptr; para = next_argument(para))
    if (ncgcalpara_passed_in_registers(para)) last_in_registers = para;
  if (last_in_registers == nullptr) return;
  // Each register argument before the last one moves directly behind it,
  // so the moved ones end up in reverse order.
  tnode** slot = &call->left;
  while (*slot != last_in_registers) {
    tcallparanode* para = as_para(*slot);
    if (!ncgcalpara_passed_in_registers(para)) {
      slot = &para->right;
      continue;
    }
    *slot = para->right;
    para->right = last_in_registers->right;
    last_in_registers->right = para;
  }
}

}  // namespace qxc
