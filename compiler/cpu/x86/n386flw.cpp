// The i386 classes of raise, on, try..except and try..finally: the Win32
// registration records and the jumps around them.
#include "cpu/x86/n386flw.h"

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/x86emit.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "ncg/pass_2.h"
#include "nodes/nbas.h"
#include "nodes/htypechk.h"
#include "nodes/ncal.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/psub.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Every generate_code override here asks this first and hands other targets to its parent class,
// so the code after that test may rely on 32-bit x86 and on fs:[0] as the head of the handler
// chain.
bool n386flw_on_win32() { return target_system.system == system_i386_Win32; }

TAsmList* n386flw_list() { return current_asmdata->current_list; }

void n386flw_marker(TAsmMarker marker) { n386flw_list()->append_item(tai_marker::create_of_kind(marker)); }

TAsmSymbol* n386flw_function(const shortstring& name) {
  return current_asmdata->reference_external_symbol(name, AT_FUNCTION);
}

TAsmSymbol* n386flw_function(const char* name) { return n386flw_function(shortstring(name)); }

// fs:[r] with r a new register cleared by the caller.
treference n386flw_chain_head(TRegister r) {
  // No offset is set, so the address is fs:[r] and means fs:[0] only while r holds zero. Both
  // users emit an XOR of r with itself before the first access through the reference.
  treference ref{};
  ref.base = r;
  ref.alignment = 4;
  ref.segment = NR_FS;
  return ref;
}

// Each region starts its own flow set with fc_inflowcontrol. The mark is taken out before the
// region's facts join the enclosing set, so {inflow, exit} from a block adds just {exit}, and the
// enclosing set keeps the mark only if it had it already.
tflowcontrol n386flw_without_inflow(tflowcontrol facts) {
  facts.exclude(fc_inflowcontrol);
  return facts;
}

// The routine's exit, break and continue targets, kept across a region;
// break and continue only inside a loop.
struct n386flw_targets {
  TAsmLabel* exit_label;
  TAsmLabel* break_label;
  TAsmLabel* continue_label;

  // Has to run before install changes the labels, since the copy taken here is the sole record of
  // where exit, break and continue really lead.
  static n386flw_targets take() {
    return {current_procinfo->exit_label, current_procinfo->break_label, current_procinfo->continue_label};
  }
  bool in_loop() const { return break_label != nullptr; }
  // The loop test looks at the labels taken earlier, not at the arguments. Outside a loop the
  // break and continue arguments are therefore ignored, and callers may pass null or an unrelated
  // label for them.
  void install(TAsmLabel* exit_to, TAsmLabel* break_to, TAsmLabel* continue_to) const {
    current_procinfo->exit_label = exit_to;
    if (in_loop()) {
      current_procinfo->break_label = break_to;
      current_procinfo->continue_label = continue_to;
    }
  }
  // Every way out of a generate_code that has called install must come through here, the failure
  // returns included, or later code of the routine would jump to labels of a region already
  // closed.
  void restore() const { install(exit_label, break_label, continue_label); }
};

// One way of leaving a region: if `fact` was seen in the block, code is emitted at `route`, where
// the block's own jumps arrive, and ends with a jump to `target`, the label that was valid outside
// the region.
struct n386flw_route {
  tenumflowcontrol fact;
  TAsmLabel* route;
  TAsmLabel* target;
};

// Null when no routine is being compiled. Both statement constructors test for this before they
// ask for a finaliser, because the creation code below reads owner_struct without a test.
tprocdef* n386flw_current_routine() { return current_procinfo != nullptr ? current_procinfo->procdef : nullptr; }

// The definition of a finaliser routine: an exception filter of the
// current routine's structure without a result, which takes the frame
// pointer of the routine it belongs to in its first parameter register
// (the entry code moves it into ebp).
tprocdef* n386flw_finaliser_definition() {
  tprocdef* routine = n386flw_current_routine();
  tprocdef* def = internal_routine_creator(shortstring("$fin$"), routine->owner_struct, potype_exceptfilter, void_type);
  def->calling_convention = pocall_register;
  return def;
}

void n386flw_add_finaliser_flags(tprocinfo* info) {
  info->flags.include(pi_has_assembler_block);
  info->flags.include(pi_do_call);
  info->flags.include(pi_uses_exceptions);
}

// A new finaliser routine for the finally block, below the current routine.
tprocinfo* n386flw_create_finaliser(tnode* finally_block) {
  // An implicit frame may have no finally block yet, so position and switches fall back to the
  // current ones.
  const tfileposinfo at = finally_block != nullptr ? finally_block->pos : current_file_position;
  const tlocalswitches switches =
      finally_block != nullptr ? finally_block->localswitches : current_settings.local_switches;
  tprocdef* routine = n386flw_current_routine();
  tprocinfo* info = tprocinfo::create_for_generated_routine(current_procinfo, shortstring("$fin$"),
                                                            routine->owner_struct, potype_exceptfilter, void_type,
                                                            at, switches);
  // The register convention has to be set on the definition before a call of the finaliser is
  // built, since the hidden frame pointer travels in the first parameter register.
  info->procdef->calling_convention = pocall_register;
  n386flw_add_finaliser_flags(info);
  return info;
}

// What the finally block asks of the routine it moves into: calls make it
// a caller; temporaries of the enclosing routine stay in its frame.
foreachnoderesult prepare_finaliser_node(tnode*& node, void* arg) {
  auto* info = static_cast<tprocinfo*>(arg);
  // The flag lands on the finaliser, not on the current routine. A temporary must stay out of
  // registers because the finaliser reaches it through the enclosing routine's frame pointer,
  // where a value held in a register could not be found.
  if (node->nodetype == calln)
    info->flags.include(pi_do_call);
  else if (node->nodetype == temprefn)
    mark_unfit_for_register(node, tregableinfoflags{});
  return fen_true;
}

// Reads the parameter size of each call, so it runs from try_simplify over the block as it stands
// when it moves, and not from the constructor as prepare_finaliser_node does. The calls will be
// made from the finaliser's frame, which is why the area is noted there.
foreachnoderesult note_finaliser_call_area(tnode*& node, void* arg) {
  if (node->nodetype == calln)
    static_cast<tprocinfo*>(arg)->note_outgoing_parameter_area(static_cast<tcallnode*>(node)->pushed_parameter_size);
  return fen_true;
}

// A call of the finaliser, without arguments (the frame pointer is its
// hidden parameter).
tnode* n386flw_finaliser_call(tprocinfo* info) {
  tprocsym* sym = info->procdef->routine_symbol;
  return callnode_class->create_call(nullptr, sym, sym->owner, nullptr, tcallnodeflags{}, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Registration records

void emit_seh_frame_push(TAsmSymbol* handler, TAsmSymbol* data) {
  // The stack grows downwards, so the pushes run from the last field to the first. Afterwards
  // esp+0 holds the old head, esp+4 the handler, esp+8 ebp and esp+12 the data word, and storing
  // esp in fs:[0] makes this record the head. Changing the order of the pushes breaks the layout
  // that Windows and the handler routines read.
  const TRegister r = current_cg->new_integer_register(n386flw_list(), OS_32);
  const treference head = n386flw_chain_head(r);
  current_cg->mark_register_allocated(n386flw_list(), r);
  emit_x86_register_register(A_XOR, S_L, r, r);
  emit_x86_symbol(A_PUSH, S_L, data);
  emit_x86_register(A_PUSH, S_L, NR_EBP);
  emit_x86_symbol(A_PUSH, S_L, handler);
  emit_x86_reference(A_PUSH, S_L, head);
  emit_x86_register_reference(A_MOV, S_L, NR_ESP, head);
}

void emit_seh_frame_pop() {
  TAsmList* list = n386flw_list();
  // Expects esp to point at the record itself, so whatever the region pushed must be gone. The POP
  // takes the old head into s and removes 4 bytes, the ADD removes the other 12, together the 16
  // bytes of the record, and the old head then goes back into fs:[0].
  const TRegister r = current_cg->new_integer_register(list, OS_32);
  const TRegister s = current_cg->new_integer_register(list, OS_32);
  const treference head = n386flw_chain_head(r);
  // The clearing XOR reads r as well: its life starts here, before s's.
  current_cg->mark_register_allocated(list, r);
  emit_x86_register_register(A_XOR, S_L, r, r);
  emit_x86_register(A_POP, S_L, s);
  emit_x86_constant_register(A_ADD, S_L, 12, NR_ESP);
  emit_x86_register_reference(A_MOV, S_L, s, head);
}

// ---------------------------------------------------------------------------
// raise

tnode* ti386raisenode::first_pass() {
  // A raise with an object keeps the portable code. Without one, the node returned is a block with
  // a single helper call, which takes the place of the raise.
  if (!n386flw_on_win32() || left != nullptr) return tcgraisenode::first_pass();
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  tcallnode* call = callnode_class->create_helper_call(shortstring("kzr_reraise"), nullptr);
  // Tells later passes that control does not come back from the call, so the code behind it counts
  // as unreachable.
  call->call_flags.include(cnf_call_never_returns);
  chain_statement(cursor, call);
  return block;
}

// ---------------------------------------------------------------------------
// try..finally

tnode* ti386tryfinallynode::first_pass() {
  // The parent's result is handed back unchanged on every path; the rest only has a side effect on
  // the self parameter, and only for an implicit frame in a safecall method of a class.
  tnode* result = tcgtryfinallynode::first_pass();
  if (!n386flw_on_win32() || !implicit) return result;
  const tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  if (routine == nullptr || routine->calling_convention != pocall_safecall || routine->owner_struct == nullptr ||
      !is_class_type(routine->owner_struct))
    return result;
  // self stays in memory for the safecall handling after an exception.
  TSymEntry* self = routine->parameter_table->find_plain(shortstring("self"));
  if (self == nullptr || !self->is_a(tparavarsym::static_class())) {
    report_internal_error(2011123101);
    return result;
  }
  static_cast<tparavarsym*>(self)->var_regable = vr_none;
  return result;
}

tnode* ti386tryfinallynode::try_simplify(bool after_first_pass) {
  tnode* result = tcgtryfinallynode::try_simplify(after_first_pass);
  // If the parent has already found a replacement, this statement goes away and its block must not
  // be moved. Without a finaliser (safecall, generic or another target) the block stays where it
  // is.
  if (!n386flw_on_win32() || result != nullptr || finaliser_info == nullptr) return result;
  auto* finaliser = static_cast<tcgprocinfo*>(finaliser_info);
  // A filled code_tree means that the block has moved and `right` is now the call. Without this
  // test a second simplification would move that call into the finaliser, which would then call
  // itself.
  if (finaliser->code_tree != nullptr) return result;
  // The finaliser takes over the tree, and `right` is overwritten by the call below, so the block
  // keeps a single owner.
  finaliser->code_tree = right;
  walk_node_tree_preorder(right, note_finaliser_call_area, finaliser);
  right = n386flw_finaliser_call(finaliser);
  // The new call has not been through the first pass that the old block had, so it is given one
  // here.
  first_pass_in_place(right);
  if (implicit) {
    // The routine's exit-time finalisation moves with the block.
    current_procinfo->finally_filter_routine = finaliser;
    static_cast<tcgprocinfo*>(current_procinfo)->exit_final_marker = nullptr;
  }
  return result;
}

tnode* ti386tryfinallynode::copy_node() const {
  // The parent's copy duplicates `right` as it stands: the finally block if it has not moved yet,
  // otherwise a call of the old finaliser, which is exchanged further down.
  auto* n = static_cast<ti386tryfinallynode*>(tcgtryfinallynode::copy_node());
  n->implicit = implicit;
  if (!n386flw_on_win32() || finaliser_info == nullptr) return n;
  auto* old_finaliser = static_cast<tcgprocinfo*>(finaliser_info);
  // Made under the same parent as the old one, so both finalisers work on the same enclosing
  // routine.
  tprocinfo* info = procinfo_class->create(old_finaliser->parent);
  info->add_generated_to_parent();
  info->procdef = n386flw_finaliser_definition();
  info->entry_position = old_finaliser->entry_position;
  info->exit_position = old_finaliser->exit_position;
  info->entry_switches = old_finaliser->entry_switches;
  info->exit_switches = old_finaliser->exit_switches;
  // Takes along what prepare_finaliser_node found in the block, so that walk need not be repeated
  // for the copy.
  info->flags = old_finaliser->flags;
  n->finaliser_info = info;
  // When the body has not moved yet, the new finaliser stays empty and the copy fills it in its
  // own try_simplify.
  if (old_finaliser->code_tree != nullptr) {
    static_cast<tcgprocinfo*>(info)->code_tree = copy_node_tree(old_finaliser->code_tree);
    // Has to be read before the delete. The new call is brought to the same stage as the one it
    // replaces, so a tree that had its first pass does not end up with an unpassed node.
    const bool passed = n->right != nullptr && n->right->flags.contains(nf_pass1_done);
    delete n->right;
    n->right = n386flw_finaliser_call(info);
    if (passed) first_pass_in_place(n->right);
  }
  return n;
}

ttryfinallynode* create_i386_try_finally(tnode* protected_block, tnode* finally_block) {
  auto* n = new ti386tryfinallynode(protected_block, finally_block, false);
  const tprocdef* routine = n386flw_current_routine();
  // A generic routine gets a statement without a finaliser, so its finally block is not moved.
  if (!n386flw_on_win32() || routine == nullptr || routine->options.contains(df_generic)) return n;
  n->finaliser_info = n386flw_create_finaliser(finally_block);
  // The walk needs the finaliser as its argument, so it comes after the creation.
  if (finally_block != nullptr) walk_node_tree_preorder(n->right, prepare_finaliser_node, n->finaliser_info);
  return n;
}

ttryfinallynode* create_i386_implicit_try_finally(tnode* protected_block, tnode* finally_block) {
  auto* n = new ti386tryfinallynode(protected_block, finally_block, true);
  const tprocdef* routine = n386flw_current_routine();
  // The safecall test comes before the generic one: a safecall routine returns here without a
  // finaliser, and its frame uses the safecall handler instead.
  if (!n386flw_on_win32() || routine == nullptr || routine->calling_convention == pocall_safecall) return n;
  if (routine->options.contains(df_generic)) {
    report_internal_error(2013012501);
    return n;
  }
  n->finaliser_info = n386flw_create_finaliser(finally_block);
  return n;
}

void ti386tryfinallynode::generate_code() {
  if (!n386flw_on_win32()) {
    tcgtryfinallynode::generate_code();
    return;
  }
  TAsmList* list = n386flw_list();
  // 1
  clear_location(location, LOC_VOID, OS_NO);
  const tprocdef* routine = current_procinfo->procdef;
  const bool is_safecall = implicit && routine != nullptr && routine->calling_convention == pocall_safecall;
  const tflowcontrol saved_flow = active_flow_control;
  // Starting from a fresh set lets try_flow show exactly what the protected block does, apart from
  // what the routine did before it.
  active_flow_control = tflowcontrol{fc_inflowcontrol};
  TAsmLabel* finally_label = nullptr;
  TAsmLabel* end_finally_label = nullptr;
  current_asmdata->create_jump_label(finally_label);
  current_asmdata->create_jump_label(end_finally_label);

  // 2: an implicit frame runs its finally code on every way out.
  const n386flw_targets saved = n386flw_targets::take();
  TAsmLabel* exit_finally = finally_label;
  TAsmLabel* break_finally = finally_label;
  TAsmLabel* continue_finally = finally_label;
  // An explicit frame needs separate labels: a jump to finally_label would run the finally code
  // and then carry on behind the statement, and the exit or break would be lost. Outside a loop
  // the break and continue labels stay equal to finally_label, and nothing jumps to them or emits
  // them again.
  if (!implicit) {
    current_asmdata->create_jump_label(exit_finally);
    if (saved.in_loop()) {
      current_asmdata->create_jump_label(break_finally);
      current_asmdata->create_jump_label(continue_finally);
    }
  }
  saved.install(exit_finally, break_finally, continue_finally);

  // 3
  TAsmLabel* except_label = nullptr;
  if (is_safecall) {
    // Marks the three as used by the routine even if the allocator hands out none of them.
    for (const TRegister r : {NR_EBX, NR_ESI, NR_EDI})
      current_cg->allocators[R_INTREGISTER]->used_in_routine.include(
          static_cast<std::uint8_t>(superregister_of(r)));
    current_asmdata->create_jump_label(except_label);
    emit_seh_frame_push(n386flw_function("__KZR_except_safecall"), except_label);
  } else if (finaliser_info != nullptr) {
    emit_seh_frame_push(n386flw_function("__KZR_finally_handler"),
                        n386flw_function(finaliser_info->procdef->assembler_name()));
  } else {
    // A statement made without its finaliser (one read back from a unit's
    // inline body): the finally code runs in place.
    emit_seh_frame_push(n386flw_function("__KZR_finally_handler"), finally_label);
  }

  // 4
  tflowcontrol try_flow;
  if (left != nullptr) {
    generate_node_code(left);
    try_flow = active_flow_control;
  }
  if (code_generation_failed) {
    saved.restore();
    active_flow_control = saved_flow;
    return;
  }

  // 5
  n386flw_marker(mark_NoLineInfoStart);
  // The normal path falls into this label, and in an implicit frame exit, break and continue jump
  // to it. On all of them the record is still linked, so one pop serves them all.
  current_cg->emit_label(list, finally_label);
  emit_seh_frame_pop();

  // 6
  TRegister h = 0;
  // Two paths meet at safecall_label with the result in h. The normal path sets h to 0 and jumps
  // over the handler; after an exception, control arrives at except_label and the handler's eax is
  // copied to h. Both then run the same finally code below.
  if (is_safecall) {
    TAsmLabel* safecall_label = nullptr;
    current_asmdata->create_jump_label(safecall_label);
    h = current_cg->new_integer_register(list, OS_32);
    current_cg->load_constant_to_register(list, OS_32, 0, h);
    current_cg->jump_always(list, safecall_label);
    current_cg->emit_label(list, except_label);
    emit_safecall_handler(list);
    current_cg->move_register_to_register(list, OS_32, OS_32, NR_EAX, h);
    current_cg->emit_label(list, safecall_label);
  }

  // 7, 8: the finally code, which may not leave itself but by a goto.
  n386flw_marker(mark_NoLineInfoEnd);
  if (!implicit && finaliser_info != nullptr)
    compile_finally_filter_routine(static_cast<tcgprocinfo*>(current_procinfo),
                                   static_cast<tcgprocinfo*>(finaliser_info));
  // Cleared again so that the test below sees the facts of the finally code alone. An fc_exit left
  // in the set, for instance, makes it differ from {fc_inflowcontrol} and is reported as an error.
  active_flow_control = tflowcontrol{fc_inflowcontrol};
  if (right != nullptr) generate_node_code(right);
  tflowcontrol after_finally = active_flow_control;
  after_finally.exclude(fc_gotolabel);
  if (!(after_finally == tflowcontrol{fc_inflowcontrol}) && !code_generation_failed) {
    emit_message(cg_e_control_flow_statements_not);
    code_generation_failed = true;
  }
  if (code_generation_failed) {
    saved.restore();
    active_flow_control = saved_flow;
    return;
  }

  // 9: an explicit frame is left by exit, break or continue through the
  // library, which runs the finally code first.
  n386flw_marker(mark_NoLineInfoStart);
  if (!implicit) {
    const n386flw_route routes[] = {{fc_exit, exit_finally, saved.exit_label},
                                    {fc_break, break_finally, saved.break_label},
                                    {fc_continue, continue_finally, saved.continue_label}};
    // The normal path must jump over the routes, and without a route it simply falls through. With
    // just an exit in the block the code reads: jump to the end label; exit_finally, call of
    // _KZR_leave, jump to the old exit label; end label.
    if (try_flow.contains(fc_exit) || try_flow.contains(fc_break) || try_flow.contains(fc_continue))
      current_cg->jump_always(list, end_finally_label);
    for (const n386flw_route& r : routes) {
      // A null target means break or continue outside a loop, whose route label is finally_label,
      // already emitted above. No pop is emitted on these routes, so the record is still linked
      // when _KZR_leave is called.
      if (!try_flow.contains(r.fact) || r.target == nullptr) continue;
      current_cg->emit_label(list, r.route);
      current_cg->call_helper_by_name(list, shortstring("_KZR_leave"));
      current_cg->jump_always(list, r.target);
    }
  }

  // 10
  if (is_safecall) current_cg->move_register_to_register(list, OS_32, OS_32, h, NR_EAX);
  current_cg->emit_label(list, end_finally_label);
  n386flw_marker(mark_NoLineInfoEnd);

  // 11
  saved.restore();
  active_flow_control = saved_flow + n386flw_without_inflow(try_flow);
}

// ---------------------------------------------------------------------------
// try..except

void ti386tryexceptnode::generate_code() {
  if (!n386flw_on_win32()) {
    tcgtryexceptnode::generate_code();
    return;
  }
  TAsmList* list = n386flw_list();
  // 1
  clear_location(location, LOC_VOID, OS_NO);
  tflowcontrol try_flow;
  tflowcontrol except_flow;
  const tflowcontrol saved_flow = active_flow_control;
  active_flow_control = tflowcontrol{fc_inflowcontrol};
  // A nested try..except sets the same variable, and the on-clauses jump to whatever it holds. It
  // is put back at the end, also after a failure.
  TAsmLabel* saved_except_end = current_except_end_label;

  // 2: nothing is held in a register across the frame.
  tcpuregisterset all;
  for (const TRegister r : {NR_EAX, NR_ECX, NR_EDX, NR_EBX, NR_ESI, NR_EDI})
    all.include(static_cast<std::uint8_t>(superregister_of(r)));
  current_cg->reserve_cpu_register_set(list, R_INTREGISTER, all);
  current_cg->release_cpu_register_set(list, R_INTREGISTER, all);

  // 3
  const n386flw_targets saved = n386flw_targets::take();
  const bool in_loop = saved.in_loop();
  // The protected block and the handlers need separate labels, because leaving the block has to
  // pop the record while leaving a handler has to finish the exception. The loop labels stay null
  // outside a loop, which the route loops test.
  TAsmLabel* exit_try = nullptr;
  TAsmLabel* exit_except = nullptr;
  TAsmLabel* break_try = nullptr;
  TAsmLabel* continue_try = nullptr;
  TAsmLabel* break_except = nullptr;
  TAsmLabel* continue_except = nullptr;
  TAsmLabel* except_label = nullptr;
  TAsmLabel* last_on_label = nullptr;
  current_asmdata->create_jump_label(exit_try);
  current_asmdata->create_jump_label(exit_except);
  if (in_loop) {
    current_asmdata->create_jump_label(break_try);
    current_asmdata->create_jump_label(continue_try);
    current_asmdata->create_jump_label(break_except);
    current_asmdata->create_jump_label(continue_except);
  }
  current_asmdata->create_jump_label(except_label);
  current_except_end_label = nullptr;
  current_asmdata->create_jump_label(current_except_end_label);
  current_asmdata->create_jump_label(last_on_label);

  // 4
  TAsmLabel* filter_label = nullptr;
  // The two cases give the data word a different meaning: with on-clauses it is the address of the
  // filter table, without them it is the code address where handling starts.
  if (right != nullptr) {
    current_asmdata->create_address_label(filter_label);
    emit_seh_frame_push(n386flw_function("__KZR_on_handler"), filter_label);
  } else {
    emit_seh_frame_push(n386flw_function("__KZR_except_handler"), except_label);
  }

  // 5, 6
  saved.install(exit_try, break_try, continue_try);
  generate_node_code(left);
  try_flow = active_flow_control;
  if (!code_generation_failed) {
    // 7
    emit_seh_frame_pop();
    // The normal path jumps over the routes and all handler code.
    current_cg->jump_always(list, current_except_end_label);
    const n386flw_route try_routes[] = {{fc_exit, exit_try, saved.exit_label},
                                        {fc_break, break_try, saved.break_label},
                                        {fc_continue, continue_try, saved.continue_label}};
    for (const n386flw_route& r : try_routes) {
      // Each route needs a pop of its own, as the block's jump arrives with the record still
      // linked and does not pass the pop of the normal path.
      if (!try_flow.contains(r.fact) || r.route == nullptr) continue;
      current_cg->emit_label(list, r.route);
      emit_seh_frame_pop();
      current_cg->jump_always(list, r.target);
    }

    // 8
    current_cg->emit_label(list, except_label);
    saved.install(exit_except, break_except, continue_except);
    // Handler facts are gathered apart from try_flow, because they ask for different routes.
    active_flow_control = tflowcontrol{fc_inflowcontrol};

    // 9: the filter table, count first, in the routine's data.
    if (right != nullptr) {
      // The table grows in a list of its own while the clauses' code goes into the routine's list,
      // so one walk over the clauses fills both. Rows and code follow the order of the chain.
      TAsmList* table = TAsmList::create_list();
      table->append_item(create<tai_section>(sec_rodata, filter_label->name_text(), 4, secorder_default));
      table->append_item(alignment_item_class->create_with_alignment(4));
      table->append_item(tai_label::create_for_label(filter_label));
      // Written as 0 now and set after the walk. Two on-clauses and an else part give a count of 3
      // and the rows (VMT 1, label 1), (VMT 2, label 2), (-1, last_on_label): 4 + 3 * 8 = 28
      // bytes.
      tai_const* count_item = tai_const::new_int32(0);
      table->append_item(count_item);
      std::int64_t count = 0;
      for (tnode* clause = right; clause != nullptr;) {
        if (clause->nodetype != onn) {
          report_internal_error(2011103101);
          break;
        }
        auto* on = static_cast<tonnode*>(clause);
        // On-clauses are chained through `left`; the step is taken before the clause's code is
        // generated.
        clause = on->left;
        TAsmLabel* clause_label = nullptr;
        current_asmdata->create_jump_label(clause_label);
        TAsmSymbol* vmt = nullptr;
        if (on->excepttype != nullptr)
          vmt = current_asmdata->reference_external_symbol(on->excepttype->vmt_assembler_name(), AT_DATA);
        // A clause without a class gets 0 in the class word, so each row keeps its two words.
        table->append_item(vmt != nullptr ? tai_const::new_symbol_address(vmt) : tai_const::new_int32(0));
        table->append_item(tai_const::new_symbol_address(clause_label));
        current_cg->emit_label(list, clause_label);
        generate_node_code(on);
        ++count;
      }
      if (third != nullptr) {
        table->append_item(tai_const::new_int32(-1));
        table->append_item(tai_const::new_symbol_address(last_on_label));
        ++count;
      }
      count_item->value = count;
      current_procinfo->data->append_list(*table);
      delete table;
    }

    // 10
    current_cg->emit_label(list, last_on_label);
    if (third != nullptr) {
      generate_node_code(third);
      current_cg->call_helper_by_name(list, shortstring("KZR_DONEEXCEPTION"));
      // The else part would otherwise fall into the routes below. The set also holds the facts of
      // the on-clauses, since each clause adds its own to it, so an exit in any of them is enough
      // to need this jump.
      if (active_flow_control.contains(fc_exit) || active_flow_control.contains(fc_break) ||
          active_flow_control.contains(fc_continue))
        current_cg->jump_always(list, current_except_end_label);
    }

    // 11
    except_flow = active_flow_control;
    // One set of routes serves the on-clauses and the else part alike, as both ran with the same
    // installed labels.
    const n386flw_route except_routes[] = {{fc_exit, exit_except, saved.exit_label},
                                           {fc_break, break_except, saved.break_label},
                                           {fc_continue, continue_except, saved.continue_label}};
    for (const n386flw_route& r : except_routes) {
      if (!except_flow.contains(r.fact) || r.route == nullptr) continue;
      current_cg->emit_label(list, r.route);
      current_cg->call_helper_by_name(list, shortstring("KZR_DONEEXCEPTION"));
      current_cg->jump_always(list, r.target);
    }

    // 12
    current_cg->emit_label(list, current_except_end_label);
  }

  // 13
  current_except_end_label = saved_except_end;
  saved.restore();
  // After a failure except_flow is still empty, so the sum then carries just the facts of the
  // protected block.
  active_flow_control = saved_flow + n386flw_without_inflow(try_flow + except_flow);
}

// ---------------------------------------------------------------------------
// on

void ti386onnode::generate_code() {
  if (!n386flw_on_win32()) {
    tcgonnode::generate_code();
    return;
  }
  TAsmList* list = n386flw_list();
  // 1
  clear_location(location, LOC_VOID, OS_NO);
  // Holds what earlier clauses of the same statement have gathered. The last line adds this
  // clause's facts to it, and the try..except reads the total.
  const tflowcontrol saved_flow = active_flow_control;
  active_flow_control = tflowcontrol{fc_inflowcontrol};

  // 2: the exception object arrives in eax.
  current_cg->mark_register_allocated(list, NR_EAX);
  tlocalvarsym* variable = nullptr;
  // The exception variable, if the clause names one, is taken from the first entry of the clause's
  // symbol table. With an empty table or an entry of another kind, the object is not stored.
  if (exceptsymtable != nullptr && exceptsymtable->symbols != nullptr && exceptsymtable->symbols->item_count() > 0) {
    auto* first = static_cast<TObject*>(exceptsymtable->symbols->item_at(0));
    if (first != nullptr && first->is_a(tlocalvarsym::static_class())) variable = static_cast<tlocalvarsym*>(first);
  }
  if (variable != nullptr) {
    clear_reference_location(variable->local_loc, LOC_REFERENCE, OS_32, 4, tvolatilityset{});
    // A persistent temporary keeps its 4 bytes through the whole handler body, so temporaries of
    // the body cannot take the slot. It is released after the body's code, and the variable's
    // location becomes invalid with it.
    current_tg->allocate_temp_for_type(list, 4, void_pointer_type, tt_persistent, variable->local_loc.reference);
    current_cg->store_register_to_reference(list, OS_32, OS_32, NR_EAX, variable->local_loc.reference);
  }
  current_cg->mark_register_released(list, NR_EAX);

  // 3, 4
  if (right != nullptr) generate_node_code(right);
  if (variable != nullptr) {
    current_tg->release_persistent_temp(list, variable->local_loc.reference);
    clear_location(variable->local_loc, LOC_INVALID, OS_NO);
  }

  // 5, 6
  current_cg->call_helper_by_name(list, shortstring("KZR_DONEEXCEPTION"));
  current_cg->jump_always(list, current_except_end_label);
  active_flow_control = saved_flow + n386flw_without_inflow(active_flow_control);
}

// ---------------------------------------------------------------------------
// Class records

namespace {

// The class variables point at these records after the installation, so they need static lifetime.
traisenode_class n386flw_raise_record{};
tonnode_class n386flw_on_record{};
ttryexceptnode_class n386flw_tryexcept_record{};
ttryfinallynode_class n386flw_tryfinally_record{};

// The part common to all node classes: the class identity and the two functions that make a node,
// bare or loaded.
template <class T>
tnode_class n386flw_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

void n386flw_initialisation() {
  // Copies the record installed so far, then replaces the head and the constructors. Fields not
  // named here keep the earlier values, so running this before ncgflw's installation would copy
  // the wrong record. The other three classes follow the same pattern.
  n386flw_raise_record = *raisenode_class;
  static_cast<tnode_class&>(n386flw_raise_record) = n386flw_head<ti386raisenode>();
  n386flw_raise_record.create_raise = [](tnode* object, tnode* address, tnode* frame) -> traisenode* {
    return new ti386raisenode(object, address, frame);
  };
  raisenode_class = &n386flw_raise_record;

  n386flw_on_record = *onnode_class;
  static_cast<tnode_class&>(n386flw_on_record) = n386flw_head<ti386onnode>();
  n386flw_on_record.create_on = [](tnode* next_clause, tnode* handler) -> tonnode* {
    return new ti386onnode(next_clause, handler);
  };
  onnode_class = &n386flw_on_record;

  n386flw_tryexcept_record = *tryexceptnode_class;
  static_cast<tnode_class&>(n386flw_tryexcept_record) = n386flw_head<ti386tryexceptnode>();
  // Besides create_try_except there is this general loop-node constructor, which has to give the
  // same class. It sets the node type and the fourth child by hand, because the class constructor
  // takes just three children.
  n386flw_tryexcept_record.create_loop = [](tnodetype t, tnode* l, tnode* r, tnode* third,
                                            tnode* fourth) -> tloopnode* {
    auto* n = new ti386tryexceptnode(l, r, third);
    n->nodetype = t;
    n->fourth = fourth;
    return n;
  };
  n386flw_tryexcept_record.create_try_except = [](tnode* protected_block, tnode* handlers,
                                                  tnode* else_block) -> ttryexceptnode* {
    return new ti386tryexceptnode(protected_block, handlers, else_block);
  };
  tryexceptnode_class = &n386flw_tryexcept_record;

  n386flw_tryfinally_record = *tryfinallynode_class;
  static_cast<tnode_class&>(n386flw_tryfinally_record) = n386flw_head<ti386tryfinallynode>();
  // These go through functions instead of a plain `new`, so that a statement made through the
  // record gets its finaliser at once.
  n386flw_tryfinally_record.create_try_finally = &create_i386_try_finally;
  n386flw_tryfinally_record.create_implicit_try_finally = &create_i386_implicit_try_finally;
  tryfinallynode_class = &n386flw_tryfinally_record;
}

}  // namespace qxc
