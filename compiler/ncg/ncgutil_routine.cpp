// The routine-level code-generation utilities: the locations of a routine's
// variables and parameters, the incoming parameters, the entry and exit
// code around the body, callee-saved registers, alias symbols and the
// register variables that loops synchronise.
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "ncg/ncgutil.h"
#include "nodes/nbas.h"
#include "nodes/ngenutil.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Decides where each variable and parameter of the routine in `current_procinfo` lives, fills
// those places at entry and emits the code around the body. `allocate_variable_locations` writes
// `initial_loc` and must run on the parameter table before `store_incoming_parameter_values`,
// which moves the incoming values there and completes the registers of parameters. Release and
// loop handling read `local_loc` instead, the location a variable has at that point of the body.
// For loops, `collect_loop_register_variables` gathers register numbers into a
// `tloopregistersets`, from which `synchronise_register_sets` emits one marker for each.
tprocdef* ncgroutine_of_current_body() { return current_procinfo->procdef; }

// Calls `visit` for every symbol of the table, in table order.
template <class F>
void ncgroutine_each_symbol(TSymtable* table, F visit) {
  // A missing table or symbol list counts as empty, so callers need no test of their own.
  if (table == nullptr || table->symbols == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
    visit(static_cast<tsym*>(table->symbols->item_at(i)));
}

// Guards the casts to `tabstractnormalvarsym` in this code: a symbol of another kind has no
// variable location to read.
bool ncgroutine_is_variable_symbol(const tsym* sym) {
  return sym->sym_kind == staticvarsym || sym->sym_kind == localvarsym || sym->sym_kind == paravarsym;
}

bool ncgroutine_is_register_variable_kind(TCGLoc kind) {
  return kind == LOC_CREGISTER || kind == LOC_CFPUREGISTER || kind == LOC_CMMREGISTER;
}

// Register variables of these sizes live in two registers: the 128-bit
// integers, and on the 32-bit processor the 64-bit ones too.
bool ncgroutine_is_pair_size(TCgSize size) {
#if defined(QXC_CPU_I386)
  if (size == OS_64 || size == OS_S64) return true;
#endif
  return size == OS_128 || size == OS_S128;
}

// The register-variable location of the register file the variable may
// live in, of the given size; registers come later.
void ncgroutine_make_register_variable(tabstractnormalvarsym* var, TCgSize size) {
  // Everything but the float and vector cases falls to LOC_CREGISTER, address registers included;
  // `add_location_register_to_sets` later tells the two apart by the type of the register itself.
  TCGLoc kind = LOC_CREGISTER;
  switch (var->var_regable) {
    case vr_fpureg:
      kind = LOC_CFPUREGISTER;
      break;
    case vr_mmreg:
      kind = LOC_CMMREGISTER;
      break;
    default:
      break;
  }
  clear_location(var->initial_loc, kind, size);
}

void ncgroutine_make_frame_location(tabstractnormalvarsym* var, TCgSize size, const treference& temp) {
  // The location is cleared before the whole reference is copied in, and the alignment is taken
  // from the temporary, not from the variable's type.
  clear_reference_location(var->initial_loc, LOC_REFERENCE, size, temp.alignment, tvolatilityset{});
  var->initial_loc.reference = temp;
}

void ncgroutine_allocate_static_variable(TAsmList* list, tstaticvarsym* var) {
  // The zeros that Default loads are data of the module, written once, with
  // the code of the first routine that reaches them (the main block's table
  // is also the table of the program's other implicit routines).
  if (var->var_options.contains(vo_is_default_var)) {
    const TAsmSymbol* data = current_asmdata->find_symbol(var->assembler_name());
    // An external binding means that the name has only been referred to so far, so the data must
    // still be written. A symbol with another binding is already defined, and writing it again
    // would define it twice.
    if (data == nullptr || data->binding == AB_EXTERNAL || data->binding == AB_WEAK_EXTERNAL)
      nodeutils_class->allocate_static_variable(var);
    return;
  }
  // A static variable that may not use a register is left as it is: no temporary, no change of
  // location and no note.
  if (!var->may_use_register(false)) return;
  ncgroutine_make_register_variable(var, tcgsize_of_type(var->var_def));
  announce_register_variable(list, var, true);
  current_hlcg->emit_variable_location_comment(list, var);
}

void ncgroutine_allocate_local_variable(TAsmList* list, tprocdef* pd, tlocalvarsym* var) {
  const TCgSize size = tcgsize_of_type(var->var_def);
  const bool assembler = pd->routine_options.contains(po_assembler);
  const bool funcret = var->var_options.contains(vo_is_funcret);
  if (assembler && pd->routine_options.contains(po_nostackframe) && funcret) {
    // Without a frame the result stays where the caller expects it.
    const TCGPara& result = paramanager->cached_result_location(pd, calleeside);
    // Only a result in exactly one part is taken over as a location. With several parts, or none,
    // the location becomes LOC_INVALID.
    if (result.part_count() == 1)
      result.to_location(var->initial_loc);
    else
      clear_location(var->initial_loc, LOC_INVALID, OS_NO);
  } else if (current_settings.mode_switches.contains(m_delphi) && assembler && funcret && var->ref_count == 0) {
    // The location merely names the register; no virtual register and no temporary is allocated
    // for a result that the body never mentions.
    clear_location(var->initial_loc, LOC_REGISTER, OS_64);
    var->initial_loc.register_ = make_register(R_INTREGISTER, 0, R_SUBQ);
  } else if (var->may_use_register(false)) {
    // Kind and size must be set first, because `announce_register_variable` with `allocate` makes
    // registers for the location it finds.
    ncgroutine_make_register_variable(var, size);
    announce_register_variable(list, var, true);
  } else {
    treference temp;
    // The temporary stays taken for the whole body; the LOC_REFERENCE case of
    // `release_variable_locations` gives it back.
    current_tg->allocate_temp_for_def(list, var->var_def->byte_size(), var->var_def, temp);
    ncgroutine_make_frame_location(var, size, temp);
  }
  current_hlcg->emit_variable_location_comment(list, var);
}

void ncgroutine_allocate_parameter(TAsmList* list, tprocdef* pd, tparavarsym* para) {
  if (pd->routine_options.contains(po_assembler)) {
    // An assembler body finds its parameters where the caller left them, which is why
    // `store_incoming_parameter_values` moves nothing for such a routine.
    para->callee_loc->to_location(para->initial_loc);
  } else if (pd->routine_kind == potype_exceptfilter && para->var_options.contains(vo_is_parentfp)) {
    // The frame pointer of the routine the filter belongs to: an address.
    clear_location(para->initial_loc, LOC_REGISTER, integer_tcgsize(build_pointer_size));
    // This only names the register. The value gets there through
    // `load_exception_filter_parent_frame`, since the general parameter code skips exception
    // filters.
    para->initial_loc.register_ = NR_FRAME_POINTER_REG;
  } else {
    tdef* def = para->var_def;
    if (is_open_array_type(def) || is_array_of_const_type(def)) {
      // The bound stays alive although the body may never read it.
      tsym* high = find_high_companion_symbol(para);
      if (high != nullptr) high->add_uses(1);
    }
    // By address, the location holds a pointer and takes its size: a 100-byte record then needs a
    // slot of 8 bytes on a 64-bit target, not of 100.
    const bool by_address = paramanager->passes_by_address(para->var_spez, def, pd->calling_convention);
    const TCgSize size = tcgsize_of_type(by_address ? void_pointer_type : def);
    if (para->may_use_register(by_address)) {
      // Its registers come with the incoming values.
      ncgroutine_make_register_variable(para, size);
    } else if (paramanager->parameter_used_in_place(para, pd->calling_convention)) {
      // No temporary is taken here, as the incoming memory serves as the variable.
      // `store_incoming_parameter_values` asks the same question again to set `reuse`, so both
      // calls must give the same answer.
      clear_reference_location(para->initial_loc, LOC_REFERENCE, size, 1, tvolatilityset{});
      current_hlcg->use_incoming_stack_location_for_parameter(para);
    } else {
      treference temp;
      if (by_address) {
        // The slot is sized and aligned for the pointer, not for the value it points to.
        tdef* pointer = tpointerdef::shared_pointer_keep_unregistered(def);
        current_tg->allocate_temp_with_alignment(list, pointer->byte_size(), pointer->natural_alignment(), pointer,
                                                 temp);
      } else {
        // A value passed directly keeps the alignment of its incoming location, which need not be
        // the natural one of its type.
        current_tg->allocate_temp_with_alignment(list, def->byte_size(), para->callee_loc->alignment, def, temp);
      }
      ncgroutine_make_frame_location(para, size, temp);
    }
  }
  current_hlcg->emit_variable_location_comment(list, para);
}

// "sp+16", "x29-8": a register and a signed offset.
std::string ncgroutine_register_offset_text(TRegister r, std::int64_t offset) {
  std::string text = assembler_name_of_register(r).str();
  // Only zero and positive offsets need a sign added, because `std::to_string` writes the minus
  // itself: 16 gives "+16", 0 gives "+0" and -8 gives "-8".
  if (offset >= 0) text += "+";
  return text + std::to_string(offset);
}

void ncgroutine_append_comment(TAsmList* list, const std::string& text) {
  // `std::string::copy` writes no terminator, hence the extra byte and the explicit zero. The
  // array is not freed here; it is handed to the comment item.
  char* owned = new char[text.size() + 1];
  text.copy(owned, text.size());
  owned[text.size()] = '\0';
  list->append_item(tai_comment::create_with_text(owned));
}

}  // namespace

void store_incoming_parameter_values(TAsmList* list) {
  tprocdef* pd = ncgroutine_of_current_body();
  // Both kinds had their parameters placed without a temporary or register variable by
  // `ncgroutine_allocate_parameter`, so there is no destination to fill.
  if (pd->routine_options.contains(po_assembler) || pd->routine_kind == potype_exceptfilter) return;
  // The loops below follow `callee_loc` of each parameter, so the callee's side must be worked out
  // before them.
  pd->ensure_parameter_locations(calleeside);
  const std::int32_t count = pd->parameters != nullptr ? pd->parameters->item_count() : 0;
  // Every incoming register is claimed before any parameter moves, so that
  // no move takes a register that still holds a later parameter.
  for (std::int32_t i = 0; i < count; ++i)
    for (const TCGParaLocation* part = pd->parameter_at(i)->callee_loc->first_part; part != nullptr;
         part = part->next)
      if (part->loc == LOC_REGISTER || part->loc == LOC_FPUREGISTER || part->loc == LOC_MMREGISTER)
        reserve_parameter_part_register(list, *part);
  for (std::int32_t i = 0; i < count; ++i) {
    tparavarsym* para = pd->parameter_at(i);
    const bool reuse = paramanager->parameter_used_in_place(para, pd->calling_convention);
    load_parameter_from_incoming_location(list, para->callee_loc->def, *para->callee_loc, para->initial_loc, reuse);
    if (ncgroutine_is_register_variable_kind(para->initial_loc.kind)) {
      // `allocate` is false because the load above has already given the variable its registers
      // and value; making new registers here would lose that value.
      announce_register_variable(list, para, false);
      current_hlcg->emit_variable_location_comment(list, para);
    }
  }
  // Both passes start only when every parameter has reached its final location, and the copies of
  // all value parameters are finished before the first managed parameter is initialised.
  ncgroutine_each_symbol(pd->parameter_table, [&](tsym* sym) { current_hlcg->prepare_value_parameter(sym, list); });
  ncgroutine_each_symbol(pd->parameter_table,
                      [&](tsym* sym) { current_hlcg->initialize_managed_parameter(sym, list); });
}

void allocate_variable_locations(TAsmList* list, tprocdef* pd, TSymtable* table) {
  // `ncgroutine_allocate_parameter` reads `callee_loc`, which is needed for the parameter table
  // alone; other tables skip this step.
  if (table == pd->parameter_table) pd->ensure_parameter_locations(calleeside);
  ncgroutine_each_symbol(table, [&](tsym* sym) {
    // The kind of the symbol decides the cast. Symbols that are not variables, such as types or
    // constants, share the table and are passed over.
    switch (sym->sym_kind) {
      case staticvarsym:
        ncgroutine_allocate_static_variable(list, static_cast<tstaticvarsym*>(sym));
        break;
      case localvarsym:
        ncgroutine_allocate_local_variable(list, pd, static_cast<tlocalvarsym*>(sym));
        break;
      case paravarsym:
        ncgroutine_allocate_parameter(list, pd, static_cast<tparavarsym*>(sym));
        break;
      default:
        break;
    }
  });
}

void release_variable_locations(TAsmList* list, TSymtable* table) {
  // With labels, a jump can lead back to code that uses a variable after its last use in list
  // order. The markers placed here keep its registers occupied up to this point.
  const bool has_label = current_procinfo->flags.contains(pi_has_label);
  ncgroutine_each_symbol(table, [&](tsym* sym) {
    if (!ncgroutine_is_variable_symbol(sym)) return;
    const tlocation& loc = static_cast<tabstractnormalvarsym*>(sym)->local_loc;
    switch (loc.kind) {
      case LOC_CREGISTER:
        if (!has_label) break;
        // Each half of a pair is a register of its own and needs its own marker; with only one,
        // the other half could be reused too early.
        if (ncgroutine_is_pair_size(loc.size)) {
          current_cg->mark_register_synchronised(list, loc.register128.reglo);
          current_cg->mark_register_synchronised(list, loc.register128.reghi);
        } else {
          current_cg->mark_register_synchronised(list, loc.register_);
        }
        break;
      case LOC_CFPUREGISTER:
      case LOC_CMMREGISTER:
        if (has_label) current_cg->mark_register_synchronised(list, loc.register_);
        break;
      case LOC_REFERENCE:
        // A static variable can also be in memory, but that memory belongs to the module and not
        // to the frame, so the temporary allocator must not get it.
        if (sym->sym_kind != staticvarsym) current_tg->release_persistent_temp(list, loc.reference);
        break;
      default:
        break;
    }
  });
}

void emit_routine_entry_code(TAsmList* list) {
  tprocdef* pd = ncgroutine_of_current_body();
  // Opened before any entry instruction is emitted, so that the call-frame entry covers the whole
  // sequence; `emit_routine_exit_code` closes it.
  current_asmdata->cfi->open_frame_entry(list);
  const std::int64_t start = current_tg->first_temp;
  const std::int64_t end = current_tg->last_temp;
  if (current_settings.global_switches.contains(cs_asm_source) && start != end) {
    // Temporaries may grow up or down, and the comment names the lower offset first. With
    // `direction` -1, a start of -8 and an end of -40, the text gives -40 and then -8.
    const std::int64_t low = current_tg->direction >= 1 ? start : end;
    const std::int64_t high = current_tg->direction >= 1 ? end : start;
    const TRegister frame = current_procinfo->frame_pointer;
    ncgroutine_append_comment(list, "Temps allocated between " + ncgroutine_register_offset_text(frame, low) + " and " +
                                     ncgroutine_register_offset_text(frame, high));
  }
  // Must come before `computed_frame_size`, which hands back the result of this step.
  current_procinfo->compute_frame_size();
  const std::int64_t frame_size = current_procinfo->computed_frame_size();
  const bool no_stack_frame = pd->routine_options.contains(po_nostackframe);
  // The routine was declared to have no frame but needs one of this size. The message reports the
  // bytes, and the entry code is still emitted.
  if (frame_size != 0 && no_stack_frame)
    emit_message1(parser_w_procedure_function_declared_call, std::to_string(frame_size));
  current_hlcg->emit_routine_entry(list, static_cast<aint>(frame_size), no_stack_frame);
}

void load_exception_filter_parent_frame(TAsmList* list) {
  tprocdef* pd = current_procinfo->procdef;
  if (pd->parameters == nullptr || pd->parameters->item_count() == 0) report_internal_error(201201142);
  auto* first = static_cast<tparavarsym*>(pd->parameters->item_at(0));
  const TCGParaLocation* part = first->callee_loc != nullptr ? first->callee_loc->first_part : nullptr;
  if (part == nullptr || part->loc != LOC_REGISTER) report_internal_error(201201143);
  const TCgSize size = integer_tcgsize(build_pointer_size);
  // `ncgroutine_allocate_parameter` already describes the parent frame parameter as living in the
  // frame pointer register; this move makes that description true.
  current_cg->move_register_to_register(list, size, size, part->register_, NR_FRAME_POINTER_REG);
}

void emit_routine_exit_code(TAsmList* list) {
  tprocdef* pd = ncgroutine_of_current_body();
  const tproccalloption convention = pd->calling_convention;
  // Counts the bytes of parameters that the routine itself takes off the stack when it returns;
  // the caller deals with the rest.
  std::int64_t removed = 0;
  // Where the caller cleans up, the callee removes at most the hidden result pointer: 4 bytes on
  // i386 for a result returned through memory, 0 for one in registers. Safecall with exceptions
  // support removes nothing.
  if (caller_cleanup_conventions.contains(convention)) {
    const bool safecall_exceptions =
        convention == pocall_safecall && target_system.flags.contains(tf_safecall_exceptions);
    if (!safecall_exceptions && paramanager->returns_result_in_hidden_parameter(pd->result_def, pd))
      removed = build_pointer_size;
  } else {
    // The caller removes the parent frame pointer of a nested routine: one
    // pointer-sized slot.
    removed = current_procinfo->parameter_area_size;
    // With a parameter area of 12 bytes and 4-byte pointers, the routine removes 8 and leaves the
    // slot of the parent frame pointer to the caller.
    if (pd->routine_options.contains(po_delphi_nested_cc) &&
        (!paramanager->has_fixed_outgoing_area() || target_system.abi == abi_i386_dynalignedstack))
      removed -= build_pointer_size;
  }
  current_hlcg->emit_routine_exit(list, static_cast<aint>(removed), pd->routine_options.contains(po_nostackframe));
  // The result registers are released only after the exit sequence, because they must stay
  // occupied while it is emitted. A routine without a result has none to release.
  if (pd->result_def != nullptr && !is_void_type(pd->result_def))
    paramanager->release_parameter_registers(list, paramanager->cached_result_location(pd, calleeside));
  current_asmdata->cfi->close_frame_entry(list);
}

void save_used_callee_saved_registers(TAsmList* list) {
  // The restoring routine tests the same option. The two tests must stay alike, or registers would
  // be restored that were never saved.
  if (ncgroutine_of_current_body()->routine_options.contains(po_assembler)) return;
  current_cg->save_callee_saved_registers(list);
}

void restore_used_callee_saved_registers(TAsmList* list) {
  if (ncgroutine_of_current_body()->routine_options.contains(po_assembler)) return;
  current_cg->restore_callee_saved_registers(list);
}

void emit_routine_alias_symbols(tprocdef* pd) {
  // Profiling makes every alias global, even one of a routine that is otherwise local to the
  // module.
  const bool global =
      current_settings.module_switches.contains(cs_profile) || pd->routine_options.contains(po_global);
  for (auto* item = pd->alias_names->first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
    current_asmdata->enter_plain_symbol_definition(item->text(), global ? AB_GLOBAL : AB_LOCAL, AT_FUNCTION, pd);
}

void remove_routine_alias_symbols(tprocdef* pd) {
  for (auto* item = pd->alias_names->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next)) {
    TAsmSymbol* symbol = current_asmdata->find_symbol(item->text());
    // An alias for which no symbol is found is simply passed over.
    if (symbol != nullptr) current_asmdata->symbol_dictionary->remove_object(symbol);
  }
}

std::int8_t procedure_code_alignment() {
  if (current_settings.module_switches.contains(cs_profile)) return 16;
  return static_cast<std::int8_t>(current_settings.alignment.proc_align);
}

// ---------------------------------------------------------------------------
// Register variables around loops

tloopregistersets::tloopregistersets() {
  integer_registers.init();
  address_registers.init();
  fpu_registers.init();
  mm_registers.init();
}

tloopregistersets::~tloopregistersets() {
  // The worklists are set up and torn down by hand. That is why the struct cannot be copied: two
  // copies would both call `done` on the same lists.
  integer_registers.done();
  address_registers.done();
  fpu_registers.done();
  mm_registers.done();
}

void add_location_register_to_sets(const tlocation& loc, tloopregistersets& sets) {
  switch (loc.kind) {
    case LOC_CREGISTER: {
      Tsuperregisterworklist& set =
          register_type_of(loc.register_) == R_INTREGISTER ? sets.integer_registers : sets.address_registers;
      // Only the register number is kept, not the size of the variable. `add_unique` makes
      // repeated reads of one variable count once.
      set.add_unique(superregister_of(loc.register_));
      // The high half goes into the same set as the low one, so a 128-bit variable adds two
      // numbers.
      if (ncgroutine_is_pair_size(loc.size)) set.add_unique(superregister_of(loc.register_high));
      break;
    }
    case LOC_CFPUREGISTER:
      sets.fpu_registers.add_unique(superregister_of(loc.register_));
      break;
    case LOC_CMMREGISTER:
      sets.mm_registers.add_unique(superregister_of(loc.register_));
      break;
    default:
      break;
  }
}

// A variable's register is the one it has at this point of the body
// (`local_loc`): an assignment before the loop may have moved it out of the
// register it had on entry, and synchronising the entry register would
// leave the variable's real register free to be reused inside the loop.
foreachnoderesult collect_register_variable_use(tnode*& node, void* sets_arg) {
  auto& sets = *static_cast<tloopregistersets*>(sets_arg);
  switch (node->nodetype) {
    case loadn: {
      tsym* symbol = static_cast<tloadnode*>(node)->symbol;
      if (ncgroutine_is_variable_symbol(symbol))
        add_location_register_to_sets(static_cast<tabstractnormalvarsym*>(symbol)->local_loc, sets);
      break;
    }
    case vecn: {
      // A range check compares the index with the array's upper bound, a hidden parameter for
      // which the tree has no load node. Its register has to be collected here, or it could be
      // reused inside the loop.
      if (!node->localswitches.contains(cs_check_range)) break;
      tnode* array = static_cast<tvecnode*>(node)->left;
      if (array->nodetype != loadn) break;
      tsym* symbol = static_cast<tloadnode*>(array)->symbol;
      if (symbol->sym_kind != paravarsym) break;
      auto* para = static_cast<tparavarsym*>(symbol);
      if (!is_open_array_type(para->var_def) && !is_array_of_const_type(para->var_def)) break;
      TSymtable* owner = para->owner;
      // The owner of the parameter's table is the routine that declares it, which may differ from
      // the one being compiled; its calling convention is the one that counts.
      if (owner == nullptr || owner->owning_def == nullptr) break;
      auto* routine = static_cast<tabstractprocdef*>(owner->owning_def);
      if (c_like_conventions.contains(routine->calling_convention)) break;
      if (tsym* high = find_high_companion_symbol(para); high != nullptr)
        add_location_register_to_sets(static_cast<tparavarsym*>(high)->local_loc, sets);
      break;
    }
    case temprefn: {
      auto* ref = static_cast<ttemprefnode*>(node);
      // The location of a temporary is read only while it is marked valid.
      if (ref->tempinfo != nullptr && get_temp_info_flags(ref).contains(ti_valid))
        add_location_register_to_sets(ref->tempinfo->location, sets);
      break;
    }
    default:
      break;
  }
  // The same answer for every node, so the walk goes on into the children and reaches reads at any
  // depth.
  return fen_false;
}

void collect_loop_register_variables(tnode* loop, tloopregistersets& sets) {
  walk_node_tree_preorder(loop, collect_register_variable_use, &sets);
}

namespace {

void ncgroutine_synchronise_set(TAsmList* list, const Tsuperregisterworklist& set, TRegisterType type,
                             TSubRegister sub) {
  // The full register is rebuilt from number, file and a fixed sub-register, so a 32-bit variable
  // is marked through its whole 64-bit register. A loop reading two integer variables and one
  // vector variable gets three markers.
  for (std::uint32_t i = 0; i < set.length; ++i)
    current_cg->mark_register_synchronised(list, make_register(type, set.item_at(i), sub));
}

}  // namespace

void synchronise_register_sets(TAsmList* list, const tloopregistersets& sets) {
  ncgroutine_synchronise_set(list, sets.integer_registers, R_INTREGISTER, R_SUBQ);
  ncgroutine_synchronise_set(list, sets.address_registers, R_ADDRESSREGISTER, R_SUBQ);
  ncgroutine_synchronise_set(list, sets.fpu_registers, R_FPUREGISTER, R_SUBFD);
  ncgroutine_synchronise_set(list, sets.mm_registers, R_MMREGISTER, R_SUBMMD);
}

}  // namespace qxc
