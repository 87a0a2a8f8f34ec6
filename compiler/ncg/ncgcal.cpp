// The code generation of calls: arguments moved to their final places, the
// call emitted directly, through a routine variable or through the virtual
// method table, the result taken and the post-call checks run.
#include "ncg/ncgcal.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "driver/messageout.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nld.h"
#include "optimise/wpobase.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// The registers a call destroys, by register file.
struct tcallregistersets {
  // All four sets start as the convention's volatile registers. The same object is reserved before
  // the call instruction and released after it, so a change between those two points alters which
  // registers stay reserved.
  tcpuregisterset integer_registers;
  tcpuregisterset address_registers;
  tcpuregisterset fpu_registers;
  tcpuregisterset mm_registers;
};

namespace {

// The two location kinds whose `location.reference` may be read. A caller that finds another kind
// has to force the value into memory or work from its register.
bool ncgcal_in_memory(TCGLoc kind) { return kind == LOC_REFERENCE || kind == LOC_CREFERENCE; }

// An argument can be present in the chain without a value, as a null or a nothing node. Moving,
// register release and temp release skip it by this same test, so the three stay in step.
bool ncgcal_has_value(const tcallparanode* para) {
  return para->left != nullptr && para->left->nodetype != nothingn;
}

// The cast is unchecked. It holds because `ncgcal_initialisation` installs a factory that builds
// argument nodes as `tcgcallparanode`.
tcgcallparanode* ncgcal_first_argument(tnode* chain) { return static_cast<tcgcallparanode*>(chain); }
tcgcallparanode* ncgcal_next_argument(const tcallparanode* para) {
  return static_cast<tcgcallparanode*>(para->right);
}

// The argument whose value is the memory the call's result or new
// instance lives in: the function-result parameter, or the self of a
// constructor of a type that is not an object type.
bool ncgcal_argument_holds_result(const tcallnode* call, const tcallparanode* para) {
  // An argument not yet bound to a parameter counts as an ordinary value, so its temp is released
  // after the call.
  const tparavarsym* sym = para->parameter_symbol;
  if (sym == nullptr) return false;
  if (sym->var_options.contains(vo_is_funcret)) return true;
  // A self parameter without a type definition is treated like a non-object type, so its memory is
  // kept too.
  return sym->var_options.contains(vo_is_self) && call->proc->routine_kind == potype_constructor &&
         (sym->var_def == nullptr || sym->var_def->def_kind != objectdef);
}

// Adds (or, with `remove`, takes away) the registers of the result
// description to the sets; `type_error` and `kind_error` are the internal
// errors of a register of an unexpected type and of an unexpected part.
void ncgcal_apply_result_registers(const TCGPara& result, tcallregistersets& sets, bool remove,
                                   std::int32_t type_error, std::int32_t kind_error) {
  // The sets are indexed by super register, so the width of the part does not matter: a 32-bit and
  // a 64-bit result in the same register mark the same entry.
  const auto apply = [remove](tcpuregisterset& set, TRegister r) {
    const auto super = static_cast<std::uint8_t>(superregister_of(r));
    if (remove)
      set.exclude(super);
    else
      set.include(super);
  };
  // A result may be split over several parts, and each is handled by its own kind. A value
  // returned in two integer registers, for example, marks two entries of the integer set.
  for (const TCGParaLocation* part = result.first_part; part != nullptr; part = part->next) {
    switch (part->loc) {
      case LOC_REGISTER:
        switch (register_type_of(part->register_)) {
          case R_INTREGISTER: apply(sets.integer_registers, part->register_); break;
          case R_ADDRESSREGISTER: apply(sets.address_registers, part->register_); break;
          // A temp register belongs to none of the four register files kept here, so there is
          // nothing to mark.
          case R_TEMPREGISTER: break;
          default: report_internal_error(type_error);
        }
        break;
      case LOC_FPUREGISTER: apply(sets.fpu_registers, part->register_); break;
      case LOC_MMREGISTER: apply(sets.mm_registers, part->register_); break;
      // Parts without a value or in memory occupy no register.
      case LOC_VOID:
      case LOC_REFERENCE: break;
      default: report_internal_error(kind_error);
    }
  }
}

// The integer file is reserved unconditionally. The others are reserved only when the code
// generator has that register file in use, and the release below has to apply the same conditions
// to stay balanced.
void ncgcal_reserve_register_sets(TAsmList* list, const tcallregistersets& sets) {
  current_cg->reserve_cpu_register_set(list, R_INTREGISTER, sets.integer_registers);
  if (current_cg->register_type_in_use(R_ADDRESSREGISTER))
    current_cg->reserve_cpu_register_set(list, R_ADDRESSREGISTER, sets.address_registers);
  if (current_cg->register_type_in_use(R_FPUREGISTER))
    current_cg->reserve_cpu_register_set(list, R_FPUREGISTER, sets.fpu_registers);
  if (current_cg->register_type_in_use(R_MMREGISTER))
    current_cg->reserve_cpu_register_set(list, R_MMREGISTER, sets.mm_registers);
}

// Undoes the reservation in the opposite order, with the integer registers last.
void ncgcal_release_register_sets(TAsmList* list, const tcallregistersets& sets) {
  if (current_cg->register_type_in_use(R_MMREGISTER))
    current_cg->release_cpu_register_set(list, R_MMREGISTER, sets.mm_registers);
  if (current_cg->register_type_in_use(R_FPUREGISTER))
    current_cg->release_cpu_register_set(list, R_FPUREGISTER, sets.fpu_registers);
  if (current_cg->register_type_in_use(R_ADDRESSREGISTER))
    current_cg->release_cpu_register_set(list, R_ADDRESSREGISTER, sets.address_registers);
  current_cg->release_cpu_register_set(list, R_INTREGISTER, sets.integer_registers);
}

// The call node stays the current call while its arguments are generated,
// also when their generation is abandoned.
class ncgcal_current_call_scope {
 public:
  // The previous call is saved before it is replaced, so scopes nest. For f(g(x)) the current call
  // is f, then g while the argument x is generated, then f again.
  explicit ncgcal_current_call_scope(tcallnode* call) : saved_(current_call_node) { current_call_node = call; }
  ~ncgcal_current_call_scope() { current_call_node = saved_; }
  // A copy would restore the saved call a second time, possibly after another call has become
  // current.
  ncgcal_current_call_scope(const ncgcal_current_call_scope&) = delete;
  ncgcal_current_call_scope& operator=(const ncgcal_current_call_scope&) = delete;

 private:
  tcallnode* saved_;
};

// The value of an element of an array constructor whose temporary the
// call frees: through an address-of node, also one under a conversion.
tnode* ncgcal_element_value(tnode* element) {
  // A conversion is looked through only when an address-of node is directly below it. Both @x and
  // T(@x) give x, while T(x) gives the conversion node itself.
  tnode* node = element;
  if (node != nullptr && node->nodetype == typeconvn) {
    tnode* operand = static_cast<tunarynode*>(node)->left;
    if (operand != nullptr && operand->nodetype == addrn) node = operand;
  }
  if (node != nullptr && node->nodetype == addrn) node = static_cast<tunarynode*>(node)->left;
  return node;
}

// Unlike the element lookup above, this strips any number of nested conversions and leaves
// address-of nodes alone.
tnode* ncgcal_skip_conversions(tnode* node) {
  while (node != nullptr && node->nodetype == typeconvn) node = static_cast<tunarynode*>(node)->left;
  return node;
}

// Turns a parameter part's base and offset into an ordinary reference. The offset is narrowed to
// 32 bits, so it must fit that range.
treference ncgcal_part_reference(const TCGParaReference& part, std::int8_t alignment) {
  treference ref;
  make_base_reference(ref, part.base, static_cast<std::int32_t>(part.offset), no_temp_position,
                      static_cast<std::uint8_t>(alignment), tvolatilityset());
  return ref;
}

}  // namespace

tcgcallnode::~tcgcallnode() = default;

// ---------------------------------------------------------------------------
// The call

void tcgcallnode::generate_code() {
  // The order is fixed: init block, arguments evaluated into temporary places, call target found,
  // arguments moved to their final registers and stack slots, call, result taken, cleanup.
  // Evaluating arguments first keeps nested calls from destroying argument registers that are
  // already loaded.
  TAsmList* list = current_asmdata->current_list;
  if (proc == nullptr || (proc->location_sides != callerside && proc->location_sides != callbothsides))
    report_internal_error(200305264);
  // The hook comes before any code of this call, including the init block, so what it prepares is
  // available to all later steps.
  prepare_special_routine_call();
  if (callinitblock != nullptr) generate_node_code(callinitblock);

  const tproccalloption convention = proc->calling_convention;
  tcallregistersets sets{paramanager->volatile_integer_registers(convention),
                           paramanager->volatile_address_registers(convention),
                           paramanager->volatile_fpu_registers(convention),
                           paramanager->volatile_mm_registers(convention)};
  // A forced result type replaces the declared one wherever the result's place is computed.
  // `handle_call_result` and `drop_unused_result` make the same choice, and they must agree or the
  // value would be read with the wrong layout.
  tdef* forced = call_flags.contains(cnf_typedefset) ? forced_result_type : nullptr;
  const bool has_result = resultdef != nullptr && !is_void_type(resultdef);
  if (has_result) {
    current_hlcg->call_result_location(proc, forced, result_para_location);
    // The result registers are reserved along with the destroyed ones, since the call writes them
    // even if the convention does not list them as volatile.
    ncgcal_apply_result_registers(result_para_location, sets, false, 2014020102, 2004110213);
  }

  // Evaluation leaves each value in its `temp_para_location`. The final locations are filled only
  // later, by `move_and_release_arguments`.
  if (left != nullptr) {
    ncgcal_current_call_scope scope(this);
    as_para(left)->pass_argument_code();
  }

  // Stays false for a call through a routine variable. `emit_io_check` recognises that case by
  // `right` instead.
  bool through_vmt = false;
  if (right != nullptr)
    emit_indirect_call(list, sets);
  else
    through_vmt = emit_direct_or_virtual_call(list, sets);

  release_parameter_space();

  // The result registers leave the sets before the release, so they stay reserved until the result
  // has been stored or dropped. Otherwise the next allocation could take a register that still
  // holds the returned value.
  if (has_result) ncgcal_apply_result_registers(result_para_location, sets, true, 2014020103, 2004110214);
  ncgcal_release_register_sets(list, sets);

  // The check reads the integer result register directly, so it has to come before the result
  // handling or the cleanup code can put something else there.
  if (convention == pocall_safecall && target_system.flags.contains(tf_safecall_exceptions)) emit_safecall_check(list);

  if (has_result)
    handle_call_result();
  else
    clear_location(location, LOC_VOID, OS_NO);

  if (callcleanupblock != nullptr) generate_node_code(callcleanupblock);
  // Copying back runs while the argument temporaries are still held; `free_argument_temps` gives
  // them up only afterwards.
  generate_copy_back_code();
  release_unused_result();
  free_argument_temps();

  if (call_flags.contains(cnf_check_fpu_exceptions)) current_cg->after_fpu_operation(list);
  emit_io_check(list, through_vmt);
}

// The moves reserve the final argument registers one by one, and these are released again once all
// are loaded. The callers then reserve the whole set of destroyed registers, which can contain the
// same ones, so little may be emitted in between.
void tcgcallnode::move_and_release_arguments() {
  if (left == nullptr) return;
  reorder_register_arguments(this);
  move_parameters_to_locations();
  release_argument_registers();
}

void tcgcallnode::emit_indirect_call(TAsmList* list, const tcallregistersets& sets) {
  // The target expression is generated after the arguments have been evaluated but before they are
  // moved, so its evaluation cannot overwrite a loaded argument register.
  generate_node_code(right);
  treference target_memory;
  bool via_memory = false;
  if (!proc->routine_options.contains(po_is_block) && ncgcal_in_memory(right->location.kind)) {
    // A copy is handed to the memory-call hooks, which take it by non-const reference and may
    // adjust it. The location of `right` itself stays as it was.
    target_memory = right->location.reference;
    via_memory = may_call_via_memory(target_memory);
  }
  TRegister target = 0;
  tabstractprocdef* target_def = proc;
  // The code address is brought into a register before the arguments take their final registers,
  // because the load may need registers of its own.
  if (!via_memory) load_call_target(target, target_def);
  release_location_temp(list, right->location);
  move_and_release_arguments();
  if (via_memory) before_call_via_memory(target_memory);
  ncgcal_reserve_register_sets(list, sets);
  if (proc->routine_options.contains(po_interrupt)) before_call_hook_with_option();
  at_call_hook();
  result_para_location.clear_if_temporary();
  if (via_memory)
    emit_call_via_memory(target_memory);
  else
    current_hlcg->call_routine_by_register(list, target_def, target, parameter_locations, result_para_location);
  after_call_hook();
}

// A routine known not to be live records nothing, so a slot called only from dead code does not
// count as used. Without a current routine the call is always recorded.
void tcgcallnode::record_virtual_slot_use() {
  if (current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
      !global_wpo_manager->symbol_may_be_live(current_procinfo->procdef->assembler_name()))
    return;
  // Both casts rely on the caller having established that `proc` is a named virtual method owned
  // by an object type.
  auto* routine = static_cast<tprocdef*>(proc);
  static_cast<tobjectdef*>(routine->owner_struct)->record_called_vmt_entry(routine->virtual_slot_number);
}

// Returns true only when the call went through the method table. Syscalls, replaced names and
// devirtualised calls all count as direct and return false.
bool tcgcallnode::emit_direct_or_virtual_call(TAsmList* list, const tcallregistersets& sets) {
  tprocdef* routine = proc->def_kind == procdef ? static_cast<tprocdef*>(proc) : nullptr;
  const bool virtual_method = routine != nullptr && routine->routine_options.contains(po_virtualmethod) &&
                              routine->owner_struct != nullptr && routine->owner_struct->def_kind == objectdef &&
                              !is_helper_type(routine->owner_struct);
  // A type node as method pointer names a class and supplies no instance to dispatch on, so such a
  // call is made directly.
  const bool through_instance = methodpointer != nullptr && methodpointer->nodetype != typen;
  // The use is recorded before the target is chosen, so the slot counts as called even if the call
  // is then replaced or devirtualised.
  if (virtual_method && through_instance) record_virtual_slot_use();

  shortstring name;
  bool direct = !virtual_method || !through_instance;
  // A replacement name overrides virtual dispatch, and the devirtualisation lookup is not even
  // tried.
  if (!replacement_routine_name.is_nil()) {
    name = replacement_routine_name_string();
    direct = true;
  } else if (!direct) {
    // The static type of the instance narrows the classes the call can
    // reach; the routine's own class is the widest.
    tdef* through = methodpointer->resultdef;
    if (through == nullptr || (through->def_kind != objectdef && through->def_kind != classrefdef))
      through = routine->owner_struct;
    // On success the lookup has filled `name` with the routine to call, which keeps the default
    // name below from being used.
    if (global_wpo_manager->devirtualised_call_target(through, routine, name)) direct = true;
  }

  if (direct) {
    if (routine == nullptr) report_internal_error(2027010541);
    move_and_release_arguments();
    ncgcal_reserve_register_sets(list, sets);
    // A syscall leaves here, so neither the call hooks nor the naming below apply to it. The
    // destroyed registers are already reserved, and `generate_code` releases them as for other
    // calls.
    if (convention_is_syscall()) {
      generate_syscall();
      return false;
    }
    if (routine->routine_options.contains(po_interrupt)) before_call_hook_with_option();
    at_call_hook();
    result_para_location.clear_if_temporary();
    // The name is still empty only when neither a replacement nor a devirtualised target was
    // found; the routine's own assembler name is then the target.
    if (name.empty()) name = routine->assembler_name();
    tdef* forced = call_flags.contains(cnf_typedefset) ? forced_result_type : nullptr;
    // An inherited call must reach exactly the named ancestor routine, hence the static form of
    // the call.
    if (call_flags.contains(cnf_inherited))
      current_hlcg->call_routine_by_name_static(list, routine, name, parameter_locations, forced,
                                                result_para_location);
    else
      current_hlcg->call_routine_by_name(list, routine, name, parameter_locations, forced,
                                         routine->routine_options.contains(po_weakexternal), result_para_location);
    after_call_hook();
    return false;
  }

  // Through the virtual method table.
  if (routine->virtual_slot_number == no_virtual_slot) report_internal_error(200304021);
  // The node's code yields the memory location of the method table slot, not the code address
  // itself, so its location has to be a reference.
  if (vmt_entry_load == nullptr) report_internal_error(2027010542);
  generate_node_code(vmt_entry_load);
  if (!ncgcal_in_memory(vmt_entry_load->location.kind)) report_internal_error(2015052502);
  treference entry = vmt_entry_load->location.reference;
  const bool via_memory = may_call_via_memory(entry);
  TRegister target = 0;
  tdef* code_def = routine->code_address_def();
  // As for routine variables, the address is loaded before the arguments are moved, while
  // registers are still free for it.
  if (!via_memory) {
    target = new_code_address_register();
    current_hlcg->load_reference_to_register(list, code_def, code_def, entry, target);
  }
  move_and_release_arguments();
  if (via_memory) before_call_via_memory(entry);
  ncgcal_reserve_register_sets(list, sets);
  at_call_hook();
  result_para_location.clear_if_temporary();
  if (via_memory) {
    emit_call_via_memory(entry);
  } else {
    // The register was loaded as a plain code address. The high-level code generator tracks types,
    // so it is retyped to a pointer to the routine before the call.
    current_hlcg->retype_pointer_register(list, code_def, tpointerdef::shared_pointer_to(routine), target);
    current_hlcg->call_routine_by_register(list, routine, target, parameter_locations, result_para_location);
    after_indirect_call(target);
  }
  after_call_hook();
  return true;
}

bool tcgcallnode::convention_is_syscall() const { return proc->calling_convention == pocall_syscall; }

// The caller removes the parameters of some conventions itself; the hook
// is told how many bytes.  The callee removes a hidden result address; the
// caller removes a nested routine's parent frame pointer.  Each is one
// pointer-sized slot.
void tcgcallnode::release_parameter_space() {
  const tproccalloption convention = proc->calling_convention;
  const bool nested_cc = proc->routine_options.contains(po_delphi_nested_cc);
  const bool fixed_area = paramanager->has_fixed_outgoing_area();
  if (caller_cleanup_conventions.contains(convention)) {
    // The callee has already removed a hidden result address, so that slot is taken off. With 16
    // bytes pushed, 4-byte pointers and a hidden result, the hook is told 12. With safecall
    // exceptions nothing is taken off and it is told 16.
    std::int64_t size = pushed_parameter_size;
    const bool safecall_exceptions =
        convention == pocall_safecall && target_system.flags.contains(tf_safecall_exceptions);
    if (!safecall_exceptions && paramanager->returns_result_in_hidden_parameter(proc->result_def, proc))
      size -= build_pointer_size;
    release_parameter_stack(size);
  } else if (fixed_area && !proc->routine_options.contains(po_interrupt) &&
             target_system.abi == abi_i386_dynalignedstack) {
    // With this stack layout the hook is called even when no nested frame pointer was passed, and
    // is then told 0 bytes.
    release_parameter_stack(nested_cc ? build_pointer_size : 0);
  } else if (nested_cc && !fixed_area) {
    // Without a fixed outgoing area the parent frame pointer was really pushed, so one
    // pointer-sized slot is left to remove: 4 bytes on a 32-bit target, 8 on a 64-bit one.
    release_parameter_stack(build_pointer_size);
  }
}

void tcgcallnode::emit_safecall_check(TAsmList* list) {
  tprocdef* check = find_runtime_helper_routine(shortstring("kzr_safecallcheck"));
  // Without the helper in the run-time library the call goes unchecked and no code is emitted.
  if (check == nullptr) return;
  // The location lookup that follows needs the helper's caller-side parameter places, so they are
  // computed first.
  check->ensure_parameter_locations(callerside);
  TCGPara para;
  paramanager->parameter_location_by_index(check, 1, para);
  // The routine's integer result register, at the width of a pointer.
  const TCgSize size = build_pointer_size == 8 ? OS_64 : OS_32;
  // Super register 0 of the integer file is taken as the result register, with the sub-register
  // that matches the pointer size.
  const TRegister result_register =
      make_register(R_INTREGISTER, 0, common_subregister_for_tcgsize(R_INTREGISTER, size));
  tdef* value_def = build_pointer_size == 8 ? static_cast<tdef*>(int64_type) : static_cast<tdef*>(longint_type);
  current_hlcg->load_register_to_parameter(list, value_def, result_register, para);
  // The parameter register is given up just before the call, which reads it at once.
  paramanager->release_parameter_registers(list, para);
  current_cg->call_helper_by_name(list, shortstring("KZR_SAFECALLCHECK"));
}

void tcgcallnode::emit_io_check(TAsmList* list, bool through_vmt) {
  // A check needs the I/O switch in the current settings and a called routine marked for it.
  if (!current_settings.local_switches.contains(cs_check_io) || !proc->routine_options.contains(po_iocheck)) return;
  // A routine that is itself marked for I/O checking emits no check inside its body, so an error
  // state is left for its caller to look at.
  if (current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
      current_procinfo->procdef->routine_options.contains(po_iocheck))
    return;
  // Calls through a routine variable or the method table get no check; only calls with a directly
  // named target do.
  if (right != nullptr || through_vmt) return;
  TCGPara result;
  current_hlcg->call_compiler_helper_by_name(list, shortstring("kzr_iocheck"), {}, nullptr, result);
  result.clear_if_temporary();
}

// ---------------------------------------------------------------------------
// The hooks

void tcgcallnode::release_parameter_stack(std::int64_t) {}
// Runs just before `at_call_hook` for interrupt routines, on the indirect and the direct path. The
// method table path does not call it.
void tcgcallnode::before_call_hook_with_option() {}
void tcgcallnode::prepare_special_routine_call() {}
void tcgcallnode::at_call_hook() {}
// Follows the call instruction on all paths but the syscall one, which returns earlier.
void tcgcallnode::after_call_hook() {}

// The library base is passed as a parameter named `syscalllib`, and its first part tells where the
// caller has put it. The returned part still belongs to the parameter symbol, so the caller must
// not free it.
TCGParaLocation* tcgcallnode::find_syscall_library_symbol() {
  TSymEntry* entry = proc->parameter_table->find_plain(shortstring("syscalllib"));
  if (entry == nullptr) report_internal_error(2016110605);
  TCGParaLocation* part = static_cast<tparavarsym*>(entry)->caller_loc->first_part;
  if (part == nullptr) report_internal_error(2016110604);
  return part;
}

void tcgcallnode::load_syscall_library_base(treference& ref, TRegister work_register) {
  TAsmList* list = current_asmdata->current_list;
  const TCGParaLocation* part = find_syscall_library_symbol();
  TRegister base = 0;
  // A base already in a register is used there, and `work_register` stays untouched. Only a base
  // on the stack is loaded into it, as a 64-bit value.
  switch (part->loc) {
    case LOC_REGISTER: base = part->register_; break;
    case LOC_REFERENCE:
      current_cg->load_reference_to_register(list, OS_64, OS_64, ncgcal_part_reference(part->reference, 8),
                                             work_register);
      base = work_register;
      break;
    default: report_internal_error(2016090202);
  }
  const std::int32_t number =
      proc->def_kind == procdef ? static_cast<tprocdef*>(proc)->virtual_slot_number : std::int32_t{0};
  // The library entry lies below the base, so the routine's number becomes a negative offset:
  // number 30 gives base - 30. A call without a named routine uses offset 0.
  make_base_reference(ref, base, -number, no_temp_position, 1, tvolatilityset());
}

// There is no generic syscall sequence. A target that accepts this convention has to supply its
// own, or the compiler stops with the abstract method error.
void tcgcallnode::generate_syscall() { run_time_error(rte_abstract_method); }

void tcgcallnode::choose_result_location(tdef* def) {
  TAsmList* list = current_asmdata->current_list;
  const TCGParaLocation* first = result_para_location.first_part;
  const bool single_integer_register = first != nullptr && first->next == nullptr && first->loc == LOC_REGISTER &&
                                       register_type_of(first->register_) == R_INTREGISTER;
  // Besides the usual register types, an 8-byte value that came back whole in one integer register
  // is kept in a register. An 8-byte record is an example; it needs no round trip through memory.
  if (is_register_candidate_type(def) || is_fpu_register_candidate_type(def) ||
      (def->byte_size() == 8 && single_integer_register)) {
    allocate_register_location(list, location, def, false);
    return;
  }
  clear_reference_location(location, LOC_REFERENCE, tcgsize_of_type(def), 0, tvolatilityset());
  // The temp is sized by the returned description rather than by the type, so storing all returned
  // parts cannot run past its end.
  current_tg->allocate_temp_for_type(list, result_para_location.byte_size, def, tt_normal, location.reference);
}

// Only a result in memory needs work here. A managed value such as a string is finalised before
// its temp is freed, since its reference would otherwise never be dropped.
void tcgcallnode::drop_unused_result() {
  if (location.kind != LOC_REFERENCE) return;
  TAsmList* list = current_asmdata->current_list;
  tdef* def = call_flags.contains(cnf_typedefset) ? forced_result_type : resultdef;
  if (def != nullptr && def->needs_managed_init()) current_hlcg->finalize_managed_value(list, def, location.reference);
  current_tg->free_if_normal_temp(list, location.reference);
}

// By default calls are never made via memory, so the internal error in `emit_call_via_memory` is
// not reached. A target that answers true here must also provide that method.
bool tcgcallnode::may_call_via_memory(treference&) { return false; }
void tcgcallnode::before_call_via_memory(treference&) {}
void tcgcallnode::emit_call_via_memory(treference&) { report_internal_error(2014012901); }

void tcgcallnode::move_parameters_to_locations() {
  TAsmList* list = current_asmdata->current_list;
  const bool fixed_area = paramanager->has_fixed_outgoing_area();
  for (tcgcallparanode* para = ncgcal_first_argument(left); para != nullptr; para = ncgcal_next_argument(para)) {
    if (!ncgcal_has_value(para)) continue;
    TCGPara& temp = para->temp_para_location;
    // The reservation of the temporary registers ends before the final ones are reserved. Their
    // values are read by the moves right after, so no unrelated allocation may come in between.
    paramanager->release_parameter_registers(list, temp);
    if (para->parameter_symbol == nullptr) report_internal_error(200304242);
    const TCGPara& final_location = *para->parameter_symbol->caller_loc;
    // Counts down what is left of the argument. A 16-byte value in two 8-byte parts is moved with
    // 16 and then 8 bytes left; only a part without a fixed size uses the number.
    std::int64_t bytes_left = temp.byte_size;
    const TCGParaLocation* temp_part = temp.first_part;
    for (const TCGParaLocation* final_part = final_location.first_part; final_part != nullptr;
         final_part = final_part->next) {
      // Temporary and final parts are walked in step, so the temporary must have at least as many
      // parts, each of the same size as its partner.
      if (temp_part == nullptr) report_internal_error(200408224);
      if (temp_part->size != final_part->size) report_internal_error(200408225);
      if (final_location.alignment == 0 || temp.alignment == 0) report_internal_error(2009020701);
      // With a fixed outgoing area, later arguments that contain calls with stack arguments would
      // write to the same slots. Such an argument was therefore built elsewhere and is still to be
      // copied.
      move_parameter_part(list, *temp_part, *final_part, temp, final_location, bytes_left,
                          fixed_area && para->followed_by_stack_argument_call);
      bytes_left -= tcgsize_byte_size[temp_part->size];
      temp_part = temp_part->next;
    }
  }
  // Rebuilt for all parameters of the routine in their declared order, including those whose
  // argument has no value, so that the position in the list equals the parameter index. The
  // pointers refer to the symbols' own locations.
  parameter_locations.clear();
  for (std::int32_t i = 0; i < proc->parameters->item_count(); ++i)
    parameter_locations.push_back(proc->parameter_at(i)->caller_loc);
}

// One part of an argument from where it was evaluated to where the called
// routine expects it; `not_in_place` tells that a stack argument was built
// elsewhere.
void tcgcallnode::move_parameter_part(TAsmList* list, const TCGParaLocation& temp_part,
                                      const TCGParaLocation& final_part, const TCGPara& temp,
                                      const TCGPara& final_location, std::int64_t bytes_left, bool not_in_place) {
  switch (final_part.loc) {
    case LOC_REGISTER:
      // The evaluated value must already be in the register file of its destination, as no
      // conversion between files happens here. The destination is reserved before the move writes
      // it.
      if (temp_part.loc != LOC_REGISTER) report_internal_error(200408221);
      reserve_parameter_part_register(list, final_part);
      current_cg->move_register_to_register(list, temp_part.size, final_part.size, temp_part.register_,
                                            final_part.register_);
      break;
    case LOC_FPUREGISTER:
      if (temp_part.loc != LOC_FPUREGISTER) report_internal_error(200408222);
      reserve_parameter_part_register(list, final_part);
      current_cg->move_fpu_register_to_register(list, temp_part.size, final_part.size, temp_part.register_,
                                                final_part.register_);
      break;
    case LOC_MMREGISTER:
      if (temp_part.loc != LOC_MMREGISTER) report_internal_error(200408223);
      reserve_parameter_part_register(list, final_part);
      current_cg->move_mm_register_to_register(list, temp_part.size, final_part.size, temp_part.register_,
                                               final_part.register_, scalar_move_shuffle);
      break;
    case LOC_REFERENCE: {
      // A stack argument is normally evaluated straight into its final slot, so nothing is left to
      // move.
      if (paramanager->location_is_on_stack(&final_part) && !not_in_place) break;
      // A part without a fixed size stands for the whole rest of the argument, so it must be the
      // last part and lie in memory.
      if (temp_part.size == OS_NO && (temp_part.next != nullptr || temp_part.loc != LOC_REFERENCE))
        report_internal_error(200501281);
      const treference destination = ncgcal_part_reference(final_part.reference, final_location.alignment);
      switch (temp_part.loc) {
        case LOC_REGISTER:
          current_cg->store_register_to_reference(list, temp_part.size, temp_part.size, temp_part.register_,
                                                  destination);
          break;
        case LOC_FPUREGISTER:
          current_cg->store_fpu_register_to_reference(list, temp_part.size, temp_part.size, temp_part.register_,
                                                      destination);
          break;
        case LOC_MMREGISTER:
          current_cg->store_mm_register_to_reference(list, temp_part.size, temp_part.size, temp_part.register_,
                                                     destination, scalar_move_shuffle);
          break;
        case LOC_REFERENCE: {
          // The length comes from the part's size when it has one, so an OS_32 part copies 4
          // bytes. A 12-byte argument in one part of size OS_NO copies all 12 bytes left.
          const aint length = temp_part.size == OS_NO ? static_cast<aint>(bytes_left)
                                                       : static_cast<aint>(tcgsize_byte_size[temp_part.size]);
          current_cg->copy_block(list, ncgcal_part_reference(temp_part.reference, temp.alignment), destination,
                                 length);
          break;
        }
        default: report_internal_error(200402081);
      }
      break;
    }
    // Other kinds, such as an empty part, carry nothing to move.
    default: break;
  }
}

// Used for targets that are more than a plain address, such as method pointers: only the code half
// is fetched here.
void tcgcallnode::fetch_procvar_target(TRegister& reg, tabstractprocdef*& def) {
  TAsmList* list = current_asmdata->current_list;
  def = tprocvardef::shared_procvar_for(proc);
  reg = current_hlcg->new_address_register(list, def);
  tlocation& loc = right->location;
  if (loc.kind == LOC_REGISTER || loc.kind == LOC_CREGISTER) {
    // A method pointer in registers is the pair of two address-sized halves.
    if (tcgsize_unsigned[loc.size] != integer_tcgsize(2 * void_pointer_type->byte_size()))
      report_internal_error(2014081401);
    // The code address is the first half in memory. In a register pair that is the low register on
    // little-endian targets and the high one on big-endian targets.
    const TRegister code = target_system.endian == endian_little ? loc.register128.reglo : loc.register128.reghi;
    current_hlcg->move_register_to_register(list, def, def, code, reg);
    return;
  }
  // Any other location is forced into memory, which changes the location of `right` itself. The
  // code address is then read from the start of the value.
  current_hlcg->force_location_into_memory(list, loc, right->resultdef);
  treference ref = loc.reference;
  current_hlcg->retype_reference(list, right->resultdef, def, ref);
  current_hlcg->load_reference_to_register(list, def, def, ref, reg);
}

TRegister tcgcallnode::new_code_address_register() {
  return current_hlcg->new_address_register(current_asmdata->current_list, proc->code_address_def());
}

// Called only after a method table call that used a register, and given that register.
void tcgcallnode::after_indirect_call(TRegister) {}

// ---------------------------------------------------------------------------
// After the call

void tcgcallnode::handle_call_result() {
  TAsmList* list = current_asmdata->current_list;
  tdef* def = call_flags.contains(cnf_typedefset) ? forced_result_type : resultdef;
  // The callee has written the result through the hidden address, so the location must already be
  // a reference and no value has to be moved.
  if (paramanager->returns_result_in_hidden_parameter(def, proc)) {
    if (location.kind != LOC_REFERENCE) report_internal_error(200304241);
    return;
  }
  choose_result_location(def);
  // An unused result is not stored, unless a result node is waiting for it.
  if (call_flags.contains(cnf_return_value_used) || funcretnode != nullptr)
    current_hlcg->store_incoming_parameter(list, def, result_para_location, location, false);
  if (funcretnode == nullptr) return;

  // The destination is generated only after the result has been stored in its own location, so
  // evaluating it cannot overwrite the returned registers.
  generate_node_code(funcretnode);
  tlocation& destination = funcretnode->location;
  tdef* destination_def = funcretnode->resultdef;
  // The old managed value in the destination is finalised before it is overwritten, or its
  // reference would be lost. A destination that is a compiler temporary is left out.
  if (def->needs_managed_init() && funcretnode->nodetype != temprefn && ncgcal_in_memory(destination.kind))
    current_hlcg->finalize_managed_value(list, destination_def, destination.reference);
  const bool destination_in_register = destination.kind == LOC_REGISTER || destination.kind == LOC_CREGISTER;
  switch (location.kind) {
    case LOC_REGISTER:
      if (ncgcal_in_memory(destination.kind))
        current_hlcg->store_location_to_reference(list, def, destination_def, location, destination.reference);
      else
        current_hlcg->load_location_to_register(list, def, destination_def, location, destination.register_);
      release_location_registers(list, location);
      break;
    case LOC_REFERENCE:
      if (destination_in_register)
        current_hlcg->load_location_to_register(list, def, destination_def, location, destination.register_);
      else if (ncgcal_in_memory(destination.kind))
        current_hlcg->copy_block(list, def, location.reference, destination.reference);
      else
        report_internal_error(200802121);
      // The value now lives in the destination, so the intermediate temp can be reused.
      current_tg->free_if_normal_temp(list, location.reference);
      break;
    default: report_internal_error(200709085);
  }
  // From here on the call's location is that of the destination, and whoever uses the call's value
  // reads it there.
  duplicate_location(location, destination);
}

void tcgcallnode::release_unused_result() {
  if (call_flags.contains(cnf_return_value_used)) return;
  drop_unused_result();
  // A value moved to the result node has left its registers already.
  if (funcretnode == nullptr && result_para_location.first_part != nullptr && result_para_location.byte_size != 0)
    paramanager->release_parameter_registers(current_asmdata->current_list, result_para_location);
  // Nothing may read the value any more, so the location is cleared whatever it was before.
  clear_location(location, LOC_VOID, OS_NO);
}

void tcgcallnode::generate_copy_back_code() {
  for (tcallparanode* para = as_para(left); para != nullptr; para = next_argument(para))
    if (para->fparacopyback != nullptr) generate_node_code(para->fparacopyback);
}

void tcgcallnode::free_argument_temps() {
  TAsmList* list = current_asmdata->current_list;
  for (tcallparanode* para = as_para(left); para != nullptr; para = next_argument(para)) {
    if (!ncgcal_has_value(para)) continue;
    // The memory that holds the call's result or new instance is kept, because it still contains
    // the value after the call.
    if (!ncgcal_argument_holds_result(this, para)) release_location_temp(list, para->left->location);
    tnode* value = ncgcal_skip_conversions(para->left);
    if (value == nullptr || value->nodetype != arrayconstructorn) continue;
    // The constructor's elements form a chain: `left` is the element and `right` the next link.
    // For [a, b] the loop visits two nodes and releases the temp of each value.
    for (tnode* element = value; element != nullptr; element = static_cast<tbinarynode*>(element)->right) {
      tnode* element_value = ncgcal_element_value(static_cast<tbinarynode*>(element)->left);
      if (element_value != nullptr) release_location_temp(list, element_value->location);
    }
  }
  // The pointers were gathered for this call only, so none is left for a later one.
  parameter_locations.clear();
}

// ---------------------------------------------------------------------------
// The code address of an indirect call

void tcgcallnode::load_call_target(TRegister& reg, tabstractprocdef*& def) {
  TAsmList* list = current_asmdata->current_list;
  if (proc->routine_options.contains(po_is_block)) {
    load_block_invoke_target(reg, def);
  } else if (proc->is_plain_address()) {
    // When the variable is just an address, the call type is the routine type itself and the value
    // is loaded whole.
    def = proc;
    reg = current_hlcg->new_address_register(list, proc);
    current_hlcg->load_location_to_register(list, right->resultdef, proc, right->location, reg);
  } else {
    fetch_procvar_target(reg, def);
  }
  // The type chosen above may be a shared routine type whose caller-side places have not been
  // computed yet, and the call needs them.
  def->ensure_parameter_locations(callerside);
}

// Blocks exist on the Apple targets only, whose block-literal records these
// builds do not lay out.
void tcgcallnode::load_block_invoke_target(TRegister&, tabstractprocdef*&) { report_internal_error(2027010540); }

void tcgcallnode::release_argument_registers() {
  TAsmList* list = current_asmdata->current_list;
  for (tcallparanode* para = as_para(left); para != nullptr; para = next_argument(para)) {
    if (!ncgcal_has_value(para) || para->parameter_symbol == nullptr) continue;
    const TCGPara& final_location = *para->parameter_symbol->caller_loc;
    // The first part decides for the whole argument: if it is in memory, no parameter registers
    // are released for it.
    if (final_location.first_part == nullptr || ncgcal_in_memory(final_location.first_part->loc)) continue;
    paramanager->release_parameter_registers(list, final_location);
  }
}

// ---------------------------------------------------------------------------
// The class records

namespace {

// These records have static storage because the class variables point at them for the rest of the
// program's run.
tcallparanode_class ncgcal_para_record{};
tcallnode_class ncgcal_call_record{};

template <class T>
tnode_class ncgcal_head() {
  // The head carries the class identity and the functions that create a bare node and load one, so
  // these also yield the code-generating class instead of its base.
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

void ncgcal_initialisation() {
  // The base record is copied first and only the head and the factory are replaced, so other
  // entries keep their base behaviour. The base records must therefore be filled in before this
  // runs, and later changes to them are not seen here.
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
  // A call through a routine variable has its own factory. Both must be replaced, or such calls
  // would be built as base nodes without the code generation above.
  ncgcal_call_record.create_procvar_call = [](tnode* arguments, tnode* procvar_expression) -> tcallnode* {
    return new tcgcallnode(arguments, procvar_expression);
  };
  callnode_class = &ncgcal_call_record;
}

}  // namespace qxc
