// The code generation of protected regions: the exception-state handler,
// try/except with its on clauses and else block, and try/finally.
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "ncg/ncgflw.h"
#include "ncg/ncgutil.h"
#include "nodes/nutils.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symbols/symtype.h"

namespace qxc {

// Generates try/except, its on clauses, try/finally and the safecall fallback on top of set-jump
// frames. A region reserves its temporaries, emits the try entry, generates the protected code,
// places the exception label and pops the frame, in that order. While a child block is generated,
// the exit, break and continue labels in `current_procinfo` point to the region's own labels, and
// `active_flow_control` collects what the block used. Afterwards the used routes get stubs that
// undo the region's work (an implicit finally needs none), and labels and facts go back to the
// enclosing node.
TAsmLabel* current_except_end_label = nullptr;

namespace {

// Appends to the current list, which the node methods also hold in their local `list`; start and
// end markers must stay paired across the methods.
void ncgflw_append_marker(TAsmMarker marker) {
  current_asmdata->current_list->append_item(tai_marker::create_of_kind(marker));
}

// A helper without arguments.
void ncgflw_call_plain_helper(TAsmList* list, const char* name) {
  current_hlcg->call_helper_with_arguments(list, shortstring(name), {});
}

// The value a helper returned in a register, taken into a fresh one.
TRegister ncgflw_take_call_result(TAsmList* list, tdef* def, TCGPara& result, bool address) {
  // The value is copied out of the physical result register because the next helper call may reuse
  // that register.
  const TRegister taken =
      address ? current_hlcg->new_address_register(list, def) : current_hlcg->new_integer_register(list, def);
  const TCGParaLocation* part = result.first_part;
  // Only a result in exactly one register can be taken; one split over several parts or returned
  // in memory ends here, and the register handed back then holds no value.
  if (part == nullptr || part->next != nullptr || (part->loc != LOC_REGISTER && part->loc != LOC_CREGISTER)) {
    report_internal_error(2027011001);
    return taken;
  }
  // The result register stays reserved until the move is emitted, so that the allocator cannot
  // give it to something else in between.
  reserve_parameter_part_register(list, *part);
  current_hlcg->move_register_to_register(list, def, def, part->register_, taken);
  release_parameter_part_register(list, *part);
  result.clear_if_temporary();
  return taken;
}

// The reason a frame was left by (0 normally, non-zero after an exception
// or on a route out): a machine word, so that one register holds it.
tdef* ncgflw_reason_type() { return native_sint_type; }

// The two facts dropped here describe being inside a region's own frame. They go before a region's
// facts are merged outwards, so the enclosing code has them only if it had them itself:
// {fc_inflowcontrol, fc_catching_exceptions, fc_exit} becomes {fc_exit}.
tflowcontrol ncgflw_without_frame_facts(tflowcontrol facts) {
  facts.exclude(fc_inflowcontrol);
  facts.exclude(fc_catching_exceptions);
  return facts;
}

// The routine's exit, break and continue labels, kept across a region.
struct ncgflw_saved_labels {
  TAsmLabel* exit_label;
  TAsmLabel* break_label;
  TAsmLabel* continue_label;

  // Must run before any new labels are installed, since afterwards the routine's fields no longer
  // hold the outer targets.
  static ncgflw_saved_labels take() {
    return {current_procinfo->exit_label, current_procinfo->break_label, current_procinfo->continue_label};
  }
  // A nil break label is what marks code outside a loop.
  bool in_loop() const { return break_label != nullptr; }
  void restore() const {
    current_procinfo->exit_label = exit_label;
    current_procinfo->break_label = break_label;
    current_procinfo->continue_label = continue_label;
  }
};

// New labels for the routes of exit and, inside a loop, break and
// continue; they become the routine's labels.
struct ncgflw_route_labels {
  TAsmLabel* exit_label = nullptr;
  TAsmLabel* break_label = nullptr;
  TAsmLabel* continue_label = nullptr;

  // Outside a loop the break and continue labels stay nil, and the loops that emit the stubs skip
  // a nil route.
  void create(bool in_loop) {
    current_asmdata->create_jump_label(exit_label);
    if (in_loop) {
      current_asmdata->create_jump_label(break_label);
      current_asmdata->create_jump_label(continue_label);
    }
  }
  void install(bool in_loop) const {
    current_procinfo->exit_label = exit_label;
    if (in_loop) {
      current_procinfo->break_label = break_label;
      current_procinfo->continue_label = continue_label;
    }
  }
};

// The facts that leave a region, in route order, with the route label and
// the saved target of each.
struct ncgflw_route {
  tenumflowcontrol fact;
  TAsmLabel* route;
  TAsmLabel* target;
};

// The order exit, break, continue is relied on by try/finally, which pairs the entries by index
// with the reasons 2, 3 and 4; both have to change together.
std::vector<ncgflw_route> ncgflw_routes(const ncgflw_route_labels& labels, const ncgflw_saved_labels& saved) {
  return {{fc_exit, labels.exit_label, saved.exit_label},
          {fc_break, labels.break_label, saved.break_label},
          {fc_continue, labels.continue_label, saved.continue_label}};
}

}  // namespace

// ---------------------------------------------------------------------------
// The exception-state handler

void tcgexceptionstatehandler::allocate_frame_temps(TAsmList* list, texceptiontemps& t) {
  if (jmp_buf_record_type == nullptr || exception_address_record_type == nullptr) {
    report_internal_error(2027011000);
    return;
  }
  current_tg->allocate_temp_for_type(list, exception_address_record_type->byte_size(), exception_address_record_type,
                                     tt_persistent, t.envbuf);
  // The temporaries are persistent because they must keep their slots over the whole protected
  // code and are read again after it.
  current_tg->allocate_temp_for_type(list, jmp_buf_record_type->byte_size(), jmp_buf_record_type, tt_persistent,
                                     t.jmpbuf);
  tdef* reason = ncgflw_reason_type();
  current_tg->allocate_temp_for_type(list, reason->byte_size(), reason, tt_persistent, t.reasonbuf);
}

void tcgexceptionstatehandler::free_frame_temps(TAsmList* list, const texceptiontemps& t) {
  current_tg->release_temp(list, t.jmpbuf);
  current_tg->release_temp(list, t.envbuf);
  current_tg->release_temp(list, t.reasonbuf);
}

void tcgexceptionstatehandler::emit_try_entry(TAsmList* list, const texceptiontemps& t, texceptionstate& state) {
  // The label and the old facts are set before the helpers are looked up, so
  // `end_protected_region` finds both even when a missing helper ends this method early.
  current_asmdata->create_jump_label(state.exceptionlabel);
  state.oldflowcontrol = active_flow_control;
  state.newflowcontrol = tflowcontrol{};

  tprocdef* push = find_runtime_helper_routine(shortstring("kzr_pushexceptaddr"));
  tprocdef* setjmp = find_runtime_helper_routine(shortstring("kzr_setjmp"));
  if (push == nullptr || setjmp == nullptr) return;
  push->ensure_parameter_locations(callerside);
  setjmp->ensure_parameter_locations(callerside);

  TCGPara paras[3];
  // Parameter positions count from 1 while the array counts from 0.
  for (std::int32_t i = 0; i < 3; ++i) paramanager->parameter_location_by_index(push, i + 1, paras[i]);
  const auto load = [&](std::int32_t i) {
    switch (i) {
      case 0: current_hlcg->load_constant_to_parameter(list, paras[0].def, 1, paras[0]); break;
      case 1: current_hlcg->load_address_to_parameter(list, jmp_buf_record_type, t.jmpbuf, paras[1]); break;
      default:
        current_hlcg->load_address_to_parameter(list, exception_address_record_type, t.envbuf, paras[2]);
        break;
    }
  };
  // The loading order follows the helper's calling convention: 0, 1, 2 when parameters are pushed
  // left to right, otherwise 2, 1, 0. On a stack-passing target the wrong order would swap the
  // arguments.
  if (pushes_parameters_left_to_right(push)) {
    for (std::int32_t i = 0; i < 3; ++i) load(i);
  } else {
    for (std::int32_t i = 3; i-- > 0;) load(i);
  }
  // The registers are given back only when all three parameters are loaded, so that loading one
  // cannot overwrite another.
  for (std::int32_t i = 3; i-- > 0;) paramanager->release_parameter_registers(list, paras[i]);
  TCGPara pushed;
  TCGPara* push_paras[] = {&paras[0], &paras[1], &paras[2]};
  current_hlcg->call_compiler_helper(list, push, push_paras, void_pointer_type, pushed);
  // The pointer that the push helper returns is the argument of the set-jump helper, so the push
  // has to come first.
  const TRegister frame = ncgflw_take_call_result(list, void_pointer_type, pushed, true);

  TCGPara buffer;
  paramanager->parameter_location_by_index(setjmp, 1, buffer);
  current_hlcg->load_register_to_parameter(list, void_pointer_type, frame, buffer);
  paramanager->release_parameter_registers(list, buffer);
  TCGPara jumped;
  TCGPara* setjmp_paras[] = {&buffer};
  current_hlcg->call_compiler_helper(list, setjmp, setjmp_paras, nullptr, jumped);
  tdef* result_def = setjmp->result_def != nullptr ? setjmp->result_def : longint_type;
  const TRegister reason = ncgflw_take_call_result(list, result_def, jumped, false);
  // The reason is stored before the branch, so the temporary is valid on both paths. The first
  // return gives 0, stores it and falls into the protected code. An exception makes the set-jump
  // return again with, say, 1, which is stored before the jump to the exception label.
  current_hlcg->store_register_to_stack_temp(list, result_def, ncgflw_reason_type(), reason, t.reasonbuf);
  current_hlcg->compare_constant_register_and_branch(list, result_def, OC_NE, 0, reason,
                                                     state.exceptionlabel);
  // The facts are replaced, not extended, so that at the end of the region they show only what its
  // own code did; the outer facts wait in `oldflowcontrol`.
  active_flow_control = tflowcontrol{fc_inflowcontrol, fc_catching_exceptions};
}

// Call it directly after the protected code is generated. The normal end falls into the exception
// label, so both ways meet here and only the stored reason tells them apart. The new facts are
// read at this point, so anything generated later is not counted in them.
void tcgexceptionstatehandler::end_protected_region(TAsmList* list, texceptionstate& state) {
  current_hlcg->emit_label(list, state.exceptionlabel);
  state.newflowcontrol = active_flow_control;
  active_flow_control = state.oldflowcontrol;
}

void tcgexceptionstatehandler::emit_pop_exception_frame(TAsmList* list, const texceptiontemps& t,
                                                        std::int32_t reason, TAsmLabel* endlabel, bool onlyfree) {
  // The pop comes before the test, so the frame is gone on the normal way as well as on the
  // exceptional one.
  ncgflw_call_plain_helper(list, "kzr_popaddrstack");
  // With `onlyfree` the end label is not used and may be nil, as try/finally passes it.
  if (onlyfree) return;
  tdef* reason_def = ncgflw_reason_type();
  TRegister r = current_hlcg->new_integer_register(list, reason_def);
  // The reason is read back from memory because control may arrive through the second return of
  // the set-jump, where the protected code's registers cannot be relied on.
  current_hlcg->load_stack_temp_to_register(list, reason_def, reason_def, t.reasonbuf, r);
  current_hlcg->compare_constant_register_and_branch(list, reason_def, OC_EQ, reason, r, endlabel);
}

void tcgexceptionstatehandler::emit_done_exception() {
  ncgflw_call_plain_helper(current_asmdata->current_list, "kzr_doneexception");
}

// If the body ended normally the reason is 0, and the pop jumps to `done`, where the handled
// exception is finished. Any other reason falls into the nested raise. Callers read
// `state.newflowcontrol` only after this call, which fills it. The line-info marker opened here is
// not closed here: the caller must append the end marker.
void tcgexceptionstatehandler::emit_nested_raise_handler(TAsmList* list, const texceptiontemps& t,
                                                         texceptionstate& state) {
  list->append_item(tai_marker::create_of_kind(mark_NoLineInfoStart));
  TAsmLabel* done = nullptr;
  current_asmdata->create_jump_label(done);
  // The steps go through the class variable and not directly to this class, so that an installed
  // replacement record takes effect here too.
  exceptionstatehandler_class->end_protected_region(list, state);
  exceptionstatehandler_class->emit_pop_exception_frame(list, t, 0, done, false);
  ncgflw_call_plain_helper(list, "kzr_raise_nested");
  current_hlcg->emit_label(list, done);
  exceptionstatehandler_class->emit_done_exception();
}

// The entries are matched to the record's fields by position; a new operation must take the same
// slot in both.
const tcgexceptionstatehandler_class tcgexceptionstatehandler_class_record = {
    tcgexceptionstatehandler::static_class(),
    &tcgexceptionstatehandler::allocate_frame_temps,
    &tcgexceptionstatehandler::free_frame_temps,
    &tcgexceptionstatehandler::emit_try_entry,
    &tcgexceptionstatehandler::end_protected_region,
    &tcgexceptionstatehandler::emit_pop_exception_frame,
    &tcgexceptionstatehandler::emit_done_exception,
    &tcgexceptionstatehandler::emit_nested_raise_handler};

const tcgexceptionstatehandler_class* exceptionstatehandler_class = &tcgexceptionstatehandler_class_record;

void reset_ncgflw_state() {
  exceptionstatehandler_class = &tcgexceptionstatehandler_class_record;
  current_except_end_label = nullptr;
}

// ---------------------------------------------------------------------------
// try/except

void tcgtryexceptnode::generate_code() {
  clear_location(location, LOC_VOID, OS_NO);
  TAsmList* list = current_asmdata->current_list;
  const tcgexceptionstatehandler_class* handler = exceptionstatehandler_class;

  // 1, 2
  TAsmLabel* saved_except_end = current_except_end_label;
  const ncgflw_saved_labels saved = ncgflw_saved_labels::take();
  const bool in_loop = saved.in_loop();
  ncgflw_route_labels try_routes;
  ncgflw_route_labels handler_routes;
  // Two sets of routes are needed because the clean-up differs: leaving the protected block only
  // pops its frame, while leaving a handler must also finish the exception.
  try_routes.create(in_loop);
  handler_routes.create(in_loop);
  TAsmLabel* except_end = nullptr;
  TAsmLabel* no_handler_matched = nullptr;
  current_asmdata->create_jump_label(except_end);
  current_asmdata->create_jump_label(no_handler_matched);
  current_except_end_label = except_end;

  // 3
  texceptiontemps temps;
  texceptionstate try_state;
  handler->allocate_frame_temps(list, temps);
  handler->emit_try_entry(list, temps, try_state);
  try_routes.install(in_loop);

  // 4
  generate_node_code(left);
  // The labels and facts are shared with the enclosing nodes, so they are put back even when
  // generation stops here.
  if (code_generation_failed) {
    current_except_end_label = saved_except_end;
    saved.restore();
    active_flow_control = try_state.oldflowcontrol;
    return;
  }

  // 5
  ncgflw_append_marker(mark_NoLineInfoStart);
  handler->end_protected_region(list, try_state);
  // A normal end has reason 0 and jumps straight to the except-end label; any other reason falls
  // through to the handlers.
  handler->emit_pop_exception_frame(list, temps, 0, except_end, false);
  ncgflw_append_marker(mark_NoLineInfoEnd);

  // 6
  handler_routes.install(in_loop);
  // The region's frame is already popped, so the handlers start without fc_catching_exceptions.
  active_flow_control = tflowcontrol{fc_inflowcontrol};
  // This generates the whole chain of on clauses, since each clause generates its successor.
  if (right != nullptr) generate_node_code(right);

  // 7
  ncgflw_append_marker(mark_NoLineInfoStart);
  // Control gets here by falling out of the last on clause that did not match, or directly when
  // there is none.
  current_hlcg->emit_label(list, no_handler_matched);
  tflowcontrol handler_facts;
  // A missing else block and an empty one differ: without one the exception is raised again, while
  // an empty one swallows it.
  if (third == nullptr) {
    ncgflw_call_plain_helper(list, "kzr_reraise");
    handler_facts = active_flow_control;
  } else if (!is_empty_statement_tree(third)) {
    texceptiontemps else_temps;
    texceptionstate else_state;
    handler->allocate_frame_temps(list, else_temps);
    handler->emit_try_entry(list, else_temps, else_state);
    // The try entry has just replaced the facts, so those of the on clauses are added back. If a
    // clause used exit, the facts go from {fc_inflowcontrol, fc_exit} to the two frame facts and
    // here regain fc_exit; without this no exit route would be emitted for that clause.
    active_flow_control = active_flow_control + else_state.oldflowcontrol;
    ncgflw_append_marker(mark_NoLineInfoEnd);
    generate_node_code(third);
    handler->emit_nested_raise_handler(list, else_temps, else_state);
    handler->free_frame_temps(list, else_temps);
    current_hlcg->jump_always(list, except_end);
    handler_facts = else_state.newflowcontrol;
  } else {
    handler->emit_done_exception();
    current_hlcg->jump_always(list, except_end);
    handler_facts = active_flow_control;
  }

  // 8: out of the handlers the exception is finished on the way.
  for (const ncgflw_route& r : ncgflw_routes(handler_routes, saved)) {
    if (!handler_facts.contains(r.fact) || r.route == nullptr) continue;
    current_hlcg->emit_label(list, r.route);
    // This pops the frame of the handler that is being left, that of an on clause or of the else
    // block; the frame of the protected block was popped before the handlers began.
    ncgflw_call_plain_helper(list, "kzr_popaddrstack");
    current_hlcg->discard_stack_temp(list, temps.reasonbuf);
    handler->emit_done_exception();
    current_hlcg->jump_always(list, r.target);
  }
  // 9
  for (const ncgflw_route& r : ncgflw_routes(try_routes, saved)) {
    if (!try_state.newflowcontrol.contains(r.fact) || r.route == nullptr) continue;
    current_hlcg->emit_label(list, r.route);
    ncgflw_call_plain_helper(list, "kzr_popaddrstack");
    current_hlcg->discard_stack_temp(list, temps.reasonbuf);
    current_hlcg->jump_always(list, r.target);
  }

  // 10
  handler->free_frame_temps(list, temps);
  current_hlcg->emit_label(list, except_end);
  ncgflw_append_marker(mark_NoLineInfoEnd);

  // 11
  current_except_end_label = saved_except_end;
  saved.restore();
  // The enclosing region must learn of every exit, break or continue used in the protected block
  // or the handlers, or it would emit no route for them.
  active_flow_control =
      try_state.oldflowcontrol + ncgflw_without_frame_facts(handler_facts + try_state.newflowcontrol);
}

// ---------------------------------------------------------------------------
// on

void tcgonnode::generate_code() {
  clear_location(location, LOC_VOID, OS_NO);
  TAsmList* list = current_asmdata->current_list;
  const tcgexceptionstatehandler_class* handler = exceptionstatehandler_class;

  // 1
  TAsmLabel* next_handler = nullptr;
  current_asmdata->create_jump_label(next_handler);

  // 2: the class's method table, from another unit an external symbol
  // this module uses.
  tprocdef* catches = find_runtime_helper_routine(shortstring("kzr_catches"));
  if (catches == nullptr || excepttype == nullptr) return;
  catches->ensure_parameter_locations(callerside);
  TSymtable* unit_table = excepttype->owner != nullptr ? enclosing_unit_table(excepttype->owner) : nullptr;
  const bool other_module = unit_table != nullptr && !unit_table->is_in_current_module();
  // The indirect reference is used only for a class of another unit on a Windows-family target
  // that supports packages.
  const bool indirect =
      other_module && target_system.flags.contains(tf_supports_packages) && is_windows_family(target_system.system);
  const shortstring vmt_name = excepttype->vmt_assembler_name();
  TAsmSymbol* vmt = current_asmdata->reference_external_symbol(vmt_name, AT_DATA, indirect);
  if (other_module && active_module != nullptr)
    active_module->add_referenced_asm_symbol_name(vmt_name, AB_EXTERNAL, AT_DATA);
  treference vmt_ref;
  make_symbol_reference(vmt_ref, vmt, 0, 8, tvolatilityset{});
  tdef* layout = excepttype->vmt_layout_record_def();
  TCGPara class_para;
  paramanager->parameter_location_by_index(catches, 1, class_para);
  current_hlcg->load_address_to_parameter(list, layout != nullptr ? static_cast<tdef*>(layout) : void_pointer_type,
                                          vmt_ref, class_para);
  paramanager->release_parameter_registers(list, class_para);
  TCGPara caught;
  TCGPara* catches_paras[] = {&class_para};
  current_hlcg->call_compiler_helper(list, catches, catches_paras, void_pointer_type, caught);
  const TRegister object = ncgflw_take_call_result(list, void_pointer_type, caught, true);
  // The helper returns nil when the exception does not match the class; otherwise the result is
  // the exception object itself, which is stored in the variable below.
  current_hlcg->compare_constant_register_and_branch(list, void_pointer_type, OC_EQ, 0, object, next_handler);

  // 3
  if (exceptsymtable == nullptr) {
    report_internal_error(2011020401);
    return;
  }
  tlocalvarsym* variable = nullptr;
  // The exception variable is the first symbol of the table; if there is none, or it is no local
  // variable, the object is not stored.
  if (exceptsymtable->symbols != nullptr && exceptsymtable->symbols->item_count() > 0) {
    auto* first = static_cast<TObject*>(exceptsymtable->symbols->item_at(0));
    if (first != nullptr && first->is_a(tlocalvarsym::static_class())) variable = static_cast<tlocalvarsym*>(first);
  }
  if (variable != nullptr) {
    const auto alignment = static_cast<std::uint8_t>(void_pointer_type->natural_alignment());
    // The variable gets its location before the handler body is generated, because the body reads
    // it through `local_loc`.
    clear_reference_location(variable->local_loc, LOC_REFERENCE, tcgsize_of_type(void_pointer_type), alignment,
                             tvolatilityset{});
    current_tg->allocate_temp_for_type(list, void_pointer_type->byte_size(), variable->var_def, tt_persistent,
                                       variable->local_loc.reference);
    current_hlcg->store_register_to_reference(list, void_pointer_type, variable->var_def, object,
                                              variable->local_loc.reference);
  }

  // 4
  texceptiontemps temps;
  texceptionstate state;
  handler->allocate_frame_temps(list, temps);
  // The handler runs in a second frame, so that an exception raised inside it arrives at
  // `emit_nested_raise_handler` below.
  handler->emit_try_entry(list, temps, state);
  // The labels saved here are the handler routes of the enclosing try/except, not the routine's
  // own ones.
  const ncgflw_saved_labels saved = ncgflw_saved_labels::take();
  const bool in_loop = saved.in_loop();
  ncgflw_route_labels routes;
  if (right != nullptr) {
    routes.create(in_loop);
    routes.install(in_loop);
    generate_node_code(right);
  }

  // 5
  handler->emit_nested_raise_handler(list, temps, state);
  if (variable != nullptr) {
    current_tg->release_persistent_temp(list, variable->local_loc.reference);
    // The slot may be reused from here on, so the variable must not keep pointing to it.
    clear_location(variable->local_loc, LOC_INVALID, OS_NO);
  }
  current_hlcg->jump_always(list, current_except_end_label);

  // 6
  if (right != nullptr) {
    for (const ncgflw_route& r : ncgflw_routes(routes, saved)) {
      if (!state.newflowcontrol.contains(r.fact) || r.route == nullptr) continue;
      current_hlcg->emit_label(list, r.route);
      // The stub only passes control on: its target, the handler route of the try/except, pops the
      // frame and finishes the exception. Popping here as well would remove one frame too many.
      current_hlcg->jump_always(list, r.target);
    }
    // This has to happen before the next clause is generated, or that clause would take this
    // clause's labels as its targets.
    saved.restore();
  }

  // 7
  handler->free_frame_temps(list, temps);
  current_hlcg->emit_label(list, next_handler);
  // The facts add up along the chain, so after the last clause they cover all of them.
  active_flow_control = state.oldflowcontrol + ncgflw_without_frame_facts(state.newflowcontrol);
  ncgflw_append_marker(mark_NoLineInfoEnd);
  if (left != nullptr) generate_node_code(left);
}

// ---------------------------------------------------------------------------
// try/finally

void tcgtryfinallynode::generate_code() {
  clear_location(location, LOC_VOID, OS_NO);
  TAsmList* list = current_asmdata->current_list;
  const tcgexceptionstatehandler_class* handler = exceptionstatehandler_class;

  // 1
  TAsmLabel* finally_end = nullptr;
  current_asmdata->create_jump_label(finally_end);
  texceptiontemps temps;
  texceptionstate state;
  handler->allocate_frame_temps(list, temps);
  handler->emit_try_entry(list, temps, state);
  // The routes need this label before it is emitted; `end_protected_region` places it in front of
  // the pop.
  TAsmLabel* finally_label = state.exceptionlabel;

  // 2: an implicit frame runs its finally block on every way out and then
  // leaves through the reason; an explicit one sets the reason first.
  const ncgflw_saved_labels saved = ncgflw_saved_labels::take();
  const bool in_loop = saved.in_loop();
  ncgflw_route_labels routes;
  if (implicit) {
    // A jump to this label leaves the reason at the 0 stored by the try entry, so after the
    // finally block control goes on at `finally_end`.
    routes.exit_label = finally_label;
    if (in_loop) {
      routes.break_label = finally_label;
      routes.continue_label = finally_label;
    }
  } else {
    routes.create(in_loop);
  }
  routes.install(in_loop);

  // 3
  generate_node_code(left);
  if (code_generation_failed) {
    saved.restore();
    active_flow_control = state.oldflowcontrol;
    return;
  }

  // 4
  ncgflw_append_marker(mark_NoLineInfoStart);
  handler->end_protected_region(list, state);
  // The frame is popped without a test because the finally block has to run for every reason; the
  // reason is examined only after the block.
  handler->emit_pop_exception_frame(list, temps, 0, nullptr, true);
  ncgflw_append_marker(mark_NoLineInfoEnd);

  // 5: the finally block may not leave itself, but for a goto.
  tflowcontrol finally_facts = state.oldflowcontrol * tflowcontrol{fc_inflowcontrol};
  active_flow_control = finally_facts;
  generate_node_code(right);
  tflowcontrol after_finally = active_flow_control;
  after_finally.exclude(fc_gotolabel);
  if (!(after_finally == finally_facts) && !code_generation_failed) {
    emit_message(cg_e_control_flow_statements_not);
    code_generation_failed = true;
  }
  if (code_generation_failed) {
    saved.restore();
    active_flow_control = state.oldflowcontrol;
    return;
  }

  // 6
  ncgflw_append_marker(mark_NoLineInfoStart);
  tdef* reason_def = ncgflw_reason_type();
  TRegister reason = current_hlcg->new_integer_register(list, reason_def);
  // Loaded only now, since the finally block lies between the store and this use and a register
  // need not survive it.
  current_hlcg->load_stack_temp_to_register(list, reason_def, reason_def, temps.reasonbuf, reason);

  // 7
  current_hlcg->compare_constant_register_and_branch(list, reason_def, OC_EQ, 0, reason, finally_end);
  if (!implicit) {
    const std::int32_t codes[] = {2, 3, 4};
    const std::vector<ncgflw_route> route_list = ncgflw_routes(routes, saved);
    // For a break in the protected block, its stub stores 3 and jumps to the finally label; the
    // frame is popped, the block runs, 3 is neither 0 nor 2, and the test for 3 jumps to the saved
    // break label. Only routes that were used get a test.
    for (std::size_t i = 0; i < route_list.size(); ++i) {
      const ncgflw_route& r = route_list[i];
      if (state.newflowcontrol.contains(r.fact) && r.target != nullptr)
        current_hlcg->compare_constant_register_and_branch(list, reason_def, OC_EQ, codes[i], reason, r.target);
    }
    // A reason that matched none of the tests belongs to an exception, which goes on outwards once
    // the block has run.
    ncgflw_call_plain_helper(list, "kzr_reraise");
    for (std::size_t i = 0; i < route_list.size(); ++i) {
      const ncgflw_route& r = route_list[i];
      if (!state.newflowcontrol.contains(r.fact) || r.route == nullptr) continue;
      current_hlcg->emit_label(list, r.route);
      current_hlcg->discard_stack_temp(list, temps.reasonbuf);
      current_hlcg->store_constant_to_stack_temp(list, reason_def, codes[i], temps.reasonbuf);
      // The stub leaves the frame in place, because the code at the finally label pops it.
      current_hlcg->jump_always(list, finally_label);
    }
  } else {
    active_flow_control = tflowcontrol{fc_inflowcontrol};
    const tprocdef* routine = current_procinfo->procdef;
    // In a safecall routine the exception is not passed on: the handler is called instead, and
    // control then falls through to `finally_end`.
    if (routine != nullptr && routine->calling_convention == pocall_safecall &&
        target_system.flags.contains(tf_safecall_exceptions))
      emit_safecall_handler(list);
    else
      ncgflw_call_plain_helper(list, "kzr_reraise");
  }

  // 8
  handler->free_frame_temps(list, temps);
  current_hlcg->emit_label(list, finally_end);
  ncgflw_append_marker(mark_NoLineInfoEnd);
  saved.restore();
  active_flow_control = state.oldflowcontrol + ncgflw_without_frame_facts(state.newflowcontrol);
}

// ---------------------------------------------------------------------------
// safecall

void emit_safecall_handler(TAsmList* list) {
  tprocdef* safecall_handler = find_runtime_helper_routine(shortstring("kzr_safecallhandler"));
  if (safecall_handler == nullptr) return;
  safecall_handler->ensure_parameter_locations(callerside);
  TCGPara para;
  paramanager->parameter_location_by_index(safecall_handler, 1, para);
  tprocdef* routine = current_procinfo->procdef;
  // Only an instance can answer for its exception: the self of a class
  // method is its class, and a static one has none.
  if (routine != nullptr && routine->owner_struct != nullptr && is_class_type(routine->owner_struct) &&
      !routine->routine_options.contains(po_classmethod) && !routine->routine_options.contains(po_staticmethod)) {
    TSymEntry* self = routine->parameter_table->find_plain(shortstring("self"));
    if (self == nullptr || !self->is_a(tparavarsym::static_class())) {
      report_internal_error(2011123101);
      return;
    }
    auto* self_para = static_cast<tparavarsym*>(self);
    current_hlcg->load_location_to_parameter(list, self_para->var_def, self_para->local_loc, para);
  } else {
    // Plain routines, class methods and static methods have no instance to pass, so the handler
    // gets 0.
    current_hlcg->load_constant_to_parameter(list, native_sint_type, 0, para);
  }
  paramanager->release_parameter_registers(list, para);
  current_cg->call_helper_by_name(list, shortstring("KZR_SAFECALLHANDLER"));
  // The handler's result stays in the first result register: a machine word.
  const TCgSize word = integer_tcgsize(build_pointer_size);
  const TRegister result_register = make_register(R_INTREGISTER, 0, common_subregister_for_tcgsize(R_INTREGISTER, word));
  // Source and target are the same register, so the move changes no value.
  current_cg->move_register_to_register(list, word, word, result_register, result_register);
}

}  // namespace qxc
