// The code generation of loops, if, exit, break, continue, goto and labels,
// and the installation of the flow-control and exception node classes and of
// the exception-state handler.
#include "ncg/ncgflw.h"

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// The nodes in this file are statements and leave no value behind, so every generate_code here
// that emits code first sets its location to LOC_VOID, before any child is generated.
void ncgflw_set_void_location(tnode* node) { clear_location(node->location, LOC_VOID, OS_NO); }

// The alignment is narrowed to one byte, so the setting has to lie in 0 to 255: 256 would arrive
// as 0.
void ncgflw_append_alignment(std::int32_t alignment) {
  current_asmdata->current_list->append_item(
      alignment_item_class->create_with_alignment(static_cast<std::uint8_t>(alignment)));
}

// The jump of a break or continue: out of a protected region through the
// unwinding jump.
void ncgflw_jump_out_of_loop(TAsmLabel* target, bool unwind) {
  // An unwinding jump goes through current_cg, a plain one through current_hlcg. The caller
  // decides from the fc_unwind_loop state in force where the statement stands.
  if (unwind)
    current_cg->emit_local_unwind_jump(current_asmdata->current_list, target);
  else
    current_hlcg->jump_always(current_asmdata->current_list, target);
}

// A break or continue without an enclosing loop: the message once, and the
// node fails when the message counts as an error.
void ncgflw_report_misplaced_jump(tmsgnumber number) {
  // Once code generation has failed, further misplaced jumps stay silent, so one routine does not
  // repeat the message.
  if (code_generation_failed) return;
  // Whether the message counts as an error is decided inside emit_message, so the counter is
  // compared before and after the call. If it went from 2 to 3, generation is marked as failed; if
  // it stayed at 2, generation goes on and the statement emits no jump.
  const std::int32_t errors_before = compiler_status.error_count;
  emit_message(number);
  if (compiler_status.error_count != errors_before) code_generation_failed = true;
}

}  // namespace

// ---------------------------------------------------------------------------
// while and repeat

tcgwhilerepeatnode::~tcgwhilerepeatnode() { delete loop_registers; }

// Brackets a loop with synchronisation of the register variables it uses. The call with entering
// true collects the sets and keeps them in the node; the call with entering false uses those same
// sets again and frees them. Calls must therefore come in pairs around the loop's code.
void synchronise_loop_register_variables(tcgwhilerepeatnode* loop, bool entering) {
  // Without register variables there is nothing to keep in step. A routine with labels is left out
  // as well, since a goto can enter or leave the loop without passing these two points.
  if (!current_settings.optimizer_switches.contains(cs_opt_regvar) ||
      current_procinfo->flags.contains(pi_has_label))
    return;
  if (entering) {
    // Frees sets left from an earlier generation of the same node; deleting null does nothing.
    delete loop->loop_registers;
    loop->loop_registers = new tloopregistersets();
    collect_loop_register_variables(loop, *loop->loop_registers);
    synchronise_register_sets(current_asmdata->current_list, *loop->loop_registers);
  } else if (loop->loop_registers != nullptr) {
    synchronise_register_sets(current_asmdata->current_list, *loop->loop_registers);
    delete loop->loop_registers;
    // The destructor deletes this pointer too, so it must be null once the sets are freed.
    loop->loop_registers = nullptr;
  }
}

// Lays the loop out with its test at the bottom: optional jump to the condition, loop label, body,
// condition label, test, end label. Each further round then costs one conditional branch back
// instead of a branch and a jump.
void tcgwhilerepeatnode::generate_code() {
  ncgflw_set_void_location(this);
  TAsmList* list = current_asmdata->current_list;
  TAsmLabel* loop_label = nullptr;
  TAsmLabel* condition_label = nullptr;
  TAsmLabel* end_label = nullptr;
  current_asmdata->create_jump_label(loop_label);
  current_asmdata->create_jump_label(condition_label);
  current_asmdata->create_jump_label(end_label);

  // The break and continue labels belong to the routine's state, not to the node, so the enclosing
  // loop's values are kept here and put back at the end. Without that, a break placed after a
  // nested loop would jump to the inner loop's end.
  const tflowcontrol saved_flow_control = active_flow_control;
  TAsmLabel* saved_break_label = current_procinfo->break_label;
  TAsmLabel* saved_continue_label = current_procinfo->continue_label;
  active_flow_control.include(fc_inflowcontrol);
  // A break or continue of this loop stays inside whatever protected region surrounds the loop, so
  // it needs no unwinding even if one of an outer loop would. The saved state brings the flag back
  // afterwards.
  active_flow_control.exclude(fc_unwind_loop);

  // Placed ahead of the jump to the condition, so it lies outside the repeated code and is passed
  // once on either way into the loop.
  synchronise_loop_register_variables(this, true);
  // With the test at the beginning, a condition that is false at once gives no run of the body.
  // Without this jump, control falls into the body, which runs at least once.
  if (loopflags.contains(lnf_testatbegin)) current_hlcg->jump_always(list, condition_label);
  if (!current_settings.optimizer_switches.contains(cs_opt_size))
    ncgflw_append_alignment(current_settings.alignment.loop_align);

  current_hlcg->emit_label(list, loop_label);
  // Continue goes to the condition and not to the loop label, so the test is still made before the
  // next round. Both labels must be set before the body is generated, because break and continue
  // nodes read them then.
  current_procinfo->continue_label = condition_label;
  current_procinfo->break_label = end_label;
  if (right != nullptr) generate_node_code(right);

  current_hlcg->emit_label(list, condition_label);
  generate_node_code(left);
  // With lnf_checknegate the two targets are swapped: a true condition leaves the loop and a false
  // one repeats it, as in repeat ... until.
  if (loopflags.contains(lnf_checknegate))
    current_hlcg->branch_on_boolean_node(list, left, end_label, loop_label);
  else
    current_hlcg->branch_on_boolean_node(list, left, loop_label, end_label);

  current_hlcg->emit_label(list, end_label);
  // Comes after the end label, so a break passes through it just as a normal end of the loop does.
  synchronise_loop_register_variables(this, false);
  current_procinfo->break_label = saved_break_label;
  current_procinfo->continue_label = saved_continue_label;
  // Passes on to the surrounding code what happened inside, except what this loop has dealt with
  // itself. If the body held a break and an exit, inner is reduced to fc_exit: the outer code
  // learns of the exit, while the break ended here. Flags that were already set on entry return
  // through the saved state.
  tflowcontrol inner = active_flow_control;
  inner.exclude(fc_break);
  inner.exclude(fc_continue);
  inner.exclude(fc_inflowcontrol);
  active_flow_control = saved_flow_control + inner;
}

// ---------------------------------------------------------------------------
// if

void tcgifnode::generate_code() {
  // Emits the condition as a jump and then the parts that exist. With both parts the order is:
  // true label, then part, jump to after_else, false label, else part, after_else. A missing part
  // gets no code, but its label is still placed.
  ncgflw_set_void_location(this);
  TAsmList* list = current_asmdata->current_list;
  const tflowcontrol saved_flow_control = active_flow_control;
  active_flow_control.include(fc_inflowcontrol);

  generate_node_code(left);
  if (left->flags.contains(nf_error)) {
    // A failed condition has no jump to take: the parts are not generated.
    active_flow_control = saved_flow_control;
    return;
  }
  current_hlcg->evaluate_boolean_node_as_jump(list, left);
  // The condition's location is its jump now; copy the labels, the parts
  // below may reuse the node's location.
  TAsmLabel* true_label = left->location.true_label;
  TAsmLabel* false_label = left->location.false_label;

  // The then part directly follows the condition. If it is missing, the true label is placed at
  // the very end instead, so a true condition skips the else part.
  if (right != nullptr) {
    current_hlcg->emit_label(list, true_label);
    generate_node_code(right);
  }
  if (third == nullptr) {
    ncgflw_append_alignment(current_settings.alignment.jump_align);
    current_hlcg->emit_label(list, false_label);
  } else {
    // Stays null without a then part: nothing would fall into the else part from above, so neither
    // the jump nor its label is needed. Both places test right for this reason.
    TAsmLabel* after_else = nullptr;
    if (right != nullptr) {
      current_asmdata->create_jump_label(after_else);
      // The jump over the else part belongs to the end of the then part.
      if (const tfileposinfo* last = list->last_source_position(); last != nullptr) current_file_position = *last;
      current_hlcg->jump_always(list, after_else);
    }
    current_hlcg->emit_label(list, false_label);
    generate_node_code(third);
    if (right != nullptr) current_hlcg->emit_label(list, after_else);
  }
  // With neither part present, the false and true labels both end up here, one after the other,
  // and both outcomes continue at the same place.
  if (right == nullptr) current_hlcg->emit_label(list, true_label);

  // Unlike a loop, an if keeps fc_break and fc_continue: in "if x then break" the jump belongs to
  // the enclosing loop, which must still see the flag and removes it itself.
  tflowcontrol inner = active_flow_control;
  inner.exclude(fc_inflowcontrol);
  active_flow_control = saved_flow_control + inner;
}

// ---------------------------------------------------------------------------
// for

void tcgfornode::generate_code() { report_internal_error(2015082501); }

// ---------------------------------------------------------------------------
// exit, break, continue

void tcgexitnode::generate_code() {
  // The exit value is generated before the jump, so it is in place when control reaches the
  // routine's exit label. The flags are recorded even earlier, so they are already set while the
  // value's code is generated.
  ncgflw_set_void_location(this);
  // Where a direct exit is not allowed, the exit is also recorded as a goto, so code that looks at
  // fc_gotolabel takes it into account.
  if (active_flow_control.contains(fc_no_direct_exit)) active_flow_control.include(fc_gotolabel);
  active_flow_control.include(fc_exit);
  if (left != nullptr) generate_node_code(left);
  TAsmList* list = current_asmdata->current_list;
  if (active_flow_control.contains(fc_unwind_exit))
    current_cg->emit_local_unwind_jump(list, current_procinfo->exit_label);
  else
    current_hlcg->jump_always(list, current_procinfo->exit_label);
}

void tcgbreaknode::generate_code() {
  // The target is whatever loop last set break_label; null means no loop encloses the statement.
  // The node has no children, so nothing is generated besides the jump.
  ncgflw_set_void_location(this);
  const bool unwind = active_flow_control.contains(fc_unwind_loop);
  active_flow_control.include(fc_break);
  if (current_procinfo->break_label == nullptr)
    ncgflw_report_misplaced_jump(cg_e_break_not_allowed);
  else
    ncgflw_jump_out_of_loop(current_procinfo->break_label, unwind);
}

void tcgcontinuenode::generate_code() {
  ncgflw_set_void_location(this);
  const bool unwind = active_flow_control.contains(fc_unwind_loop);
  active_flow_control.include(fc_continue);
  // Inside a loop this is the label of its condition, so the jump leads to the test and not
  // straight to the body.
  if (current_procinfo->continue_label == nullptr)
    ncgflw_report_misplaced_jump(cg_e_continue_not_allowed);
  else
    ncgflw_jump_out_of_loop(current_procinfo->continue_label, unwind);
}

// ---------------------------------------------------------------------------
// goto and labels

void tcggotonode::generate_code() {
  // Emits a plain jump to the label node's assembler label. The label's own code may come later in
  // the list, as get_asm_label creates the label on first request.
  ncgflw_set_void_location(this);
  active_flow_control.include(fc_gotolabel);
  // The first pass resolves every goto of this routine to its label node.
  if (labelnode == nullptr) report_internal_error(2027010440);
  // Guards the cast below: get_asm_label exists in tcglabelnode, so a label node of another class
  // must not get through.
  if (!labelnode->is_a(tcglabelnode::static_class())) report_internal_error(2027010441);
  current_hlcg->jump_always(current_asmdata->current_list, static_cast<tcglabelnode*>(labelnode)->get_asm_label());
}

// Creates the label on the first call and returns the same one from then on. Whichever is
// generated first, a goto or the label node, makes it, so forward and backward jumps meet at one
// label.
TAsmLabel* tcglabelnode::get_asm_label() {
  if (asmlabel == nullptr) {
    // A label that is reached from outside its own routine gets a prefixed jump label instead of
    // an ordinary one.
    if (labelsym != nullptr && labelsym->nonlocal)
      current_asmdata->create_prefixed_jump_label(asmlabel);
    else
      current_asmdata->create_jump_label(asmlabel);
  }
  return asmlabel;
}

void tcglabelnode::generate_code() {
  ncgflw_set_void_location(this);
  active_flow_control.include(fc_gotolabel);
  TAsmList* list = current_asmdata->current_list;
  current_hlcg->emit_label(list, get_asm_label());
  // The symbol can carry an assembler label of its own. It is placed at the same address as the
  // node's label, so jumps to either arrive at the same statement.
  if (labelsym != nullptr && labelsym->asm_label != nullptr)
    current_hlcg->emit_label(list, static_cast<TAsmLabel*>(labelsym->asm_label));
  if (left != nullptr) generate_node_code(left);
}

// ---------------------------------------------------------------------------
// Class records

namespace {

// The class variables are set to point at these records, so they need static lifetime. They are
// empty until ncgflw_initialisation fills them.
twhilerepeatnode_class ncgflw_while_record{};
tifnode_class ncgflw_if_record{};
tfornode_class ncgflw_for_record{};
texitnode_class ncgflw_exit_record{};
tbreaknode_class ncgflw_break_record{};
tcontinuenode_class ncgflw_continue_record{};
tgotonode_class ncgflw_goto_record{};
tlabelnode_class ncgflw_label_record{};
traisenode_class ncgflw_raise_record{};
ttryexceptnode_class ncgflw_tryexcept_record{};
ttryfinallynode_class ncgflw_tryfinally_record{};
tonnode_class ncgflw_on_record{};

// Builds the part that all the node class records share: the class identity and the functions that
// make a bare node and load a node of type T.
template <class T>
tnode_class ncgflw_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

// Each record is filled in the same order: copy the base record, replace its common head, replace
// the creating functions, then point the class variable at it. Copying first keeps any entry that
// is not replaced, so the base records must be complete before this runs.
void ncgflw_initialisation() {
  ncgflw_while_record = twhilerepeatnode_class_record;
  // The cast limits the assignment to the tnode_class part; the creating functions copied from the
  // base record stay untouched.
  static_cast<tnode_class&>(ncgflw_while_record) = ncgflw_head<tcgwhilerepeatnode>();
  ncgflw_while_record.create_loop = [](tnodetype t, tnode* l, tnode* r, tnode* third, tnode* fourth) -> tloopnode* {
    auto* n = new tcgwhilerepeatnode(l, r, false, false);
    // The constructor has no parameters for the node type or the third and fourth children, so
    // they are set afterwards.
    n->nodetype = t;
    n->third = third;
    n->fourth = fourth;
    return n;
  };
  ncgflw_while_record.create_while_repeat = [](tnode* condition, tnode* body, bool test_at_begin,
                                               bool negate) -> twhilerepeatnode* {
    return new tcgwhilerepeatnode(condition, body, test_at_begin, negate);
  };
  whilerepeatnode_class = &ncgflw_while_record;

  ncgflw_if_record = tifnode_class_record;
  static_cast<tnode_class&>(ncgflw_if_record) = ncgflw_head<tcgifnode>();
  ncgflw_if_record.create_loop = [](tnodetype t, tnode* l, tnode* r, tnode* third, tnode* fourth) -> tloopnode* {
    auto* n = new tcgifnode(l, r, third);
    n->nodetype = t;
    n->fourth = fourth;
    return n;
  };
  ncgflw_if_record.create_if = [](tnode* condition, tnode* then_statement, tnode* else_statement) -> tifnode* {
    return new tcgifnode(condition, then_statement, else_statement);
  };
  ncgflw_if_record.create_internal_if = [](tnode* condition, tnode* then_statement,
                                           tnode* else_statement) -> tifnode* {
    auto* n = new tcgifnode(condition, then_statement, else_statement);
    // The sole difference from create_if: the node is marked nf_internal.
    n->flags.include(nf_internal);
    return n;
  };
  ifnode_class = &ncgflw_if_record;

  ncgflw_for_record = tfornode_class_record;
  static_cast<tnode_class&>(ncgflw_for_record) = ncgflw_head<tcgfornode>();
  ncgflw_for_record.create_loop = [](tnodetype t, tnode* l, tnode* r, tnode* third, tnode* fourth) -> tloopnode* {
    // Here the four general children are, in order, the loop variable, the start, the end and the
    // body, as create_for shows.
    auto* n = new tcgfornode(l, r, third, fourth, false);
    n->nodetype = t;
    // Clears whatever flags the constructor derived from its direction argument, so the node
    // starts with none.
    n->loopflags = {};
    return n;
  };
  ncgflw_for_record.create_for = [](tnode* variable, tnode* start, tnode* end, tnode* body,
                                    bool downwards) -> tfornode* {
    return new tcgfornode(variable, start, end, body, downwards);
  };
  fornode_class = &ncgflw_for_record;

  ncgflw_exit_record = texitnode_class_record;
  static_cast<tnode_class&>(ncgflw_exit_record) = ncgflw_head<tcgexitnode>();
  ncgflw_exit_record.create_exit = [](tnode* value) -> texitnode* { return new tcgexitnode(value); };
  exitnode_class = &ncgflw_exit_record;

  ncgflw_break_record = tbreaknode_class_record;
  static_cast<tnode_class&>(ncgflw_break_record) = ncgflw_head<tcgbreaknode>();
  ncgflw_break_record.create_break = []() -> tbreaknode* { return new tcgbreaknode(); };
  breaknode_class = &ncgflw_break_record;

  ncgflw_continue_record = tcontinuenode_class_record;
  static_cast<tnode_class&>(ncgflw_continue_record) = ncgflw_head<tcgcontinuenode>();
  ncgflw_continue_record.create_continue = []() -> tcontinuenode* { return new tcgcontinuenode(); };
  continuenode_class = &ncgflw_continue_record;

  ncgflw_goto_record = tgotonode_class_record;
  static_cast<tnode_class&>(ncgflw_goto_record) = ncgflw_head<tcggotonode>();
  ncgflw_goto_record.create_goto = [](tlabelsym* label) -> tgotonode* { return new tcggotonode(label); };
  gotonode_class = &ncgflw_goto_record;

  ncgflw_label_record = tlabelnode_class_record;
  static_cast<tnode_class&>(ncgflw_label_record) = ncgflw_head<tcglabelnode>();
  ncgflw_label_record.create_label = [](tnode* statement, tlabelsym* label) -> tlabelnode* {
    return new tcglabelnode(statement, label);
  };
  labelnode_class = &ncgflw_label_record;

  ncgflw_raise_record = traisenode_class_record;
  static_cast<tnode_class&>(ncgflw_raise_record) = ncgflw_head<tcgraisenode>();
  ncgflw_raise_record.create_raise = [](tnode* object, tnode* address, tnode* frame) -> traisenode* {
    return new tcgraisenode(object, address, frame);
  };
  raisenode_class = &ncgflw_raise_record;

  ncgflw_tryexcept_record = ttryexceptnode_class_record;
  static_cast<tnode_class&>(ncgflw_tryexcept_record) = ncgflw_head<tcgtryexceptnode>();
  ncgflw_tryexcept_record.create_loop = [](tnodetype t, tnode* l, tnode* r, tnode* third,
                                           tnode* fourth) -> tloopnode* {
    auto* n = new tcgtryexceptnode(l, r, third);
    n->nodetype = t;
    n->fourth = fourth;
    return n;
  };
  ncgflw_tryexcept_record.create_try_except = [](tnode* protected_block, tnode* handlers,
                                                 tnode* else_block) -> ttryexceptnode* {
    return new tcgtryexceptnode(protected_block, handlers, else_block);
  };
  tryexceptnode_class = &ncgflw_tryexcept_record;

  ncgflw_tryfinally_record = ttryfinallynode_class_record;
  static_cast<tnode_class&>(ncgflw_tryfinally_record) = ncgflw_head<tcgtryfinallynode>();
  ncgflw_tryfinally_record.create_try_finally = [](tnode* protected_block, tnode* finally_block) -> ttryfinallynode* {
    // The last argument tells a written try ... finally (false) from an implicit one (true); both
    // kinds are the same node class.
    return new tcgtryfinallynode(protected_block, finally_block, false);
  };
  ncgflw_tryfinally_record.create_implicit_try_finally = [](tnode* protected_block,
                                                            tnode* finally_block) -> ttryfinallynode* {
    return new tcgtryfinallynode(protected_block, finally_block, true);
  };
  tryfinallynode_class = &ncgflw_tryfinally_record;

  ncgflw_on_record = tonnode_class_record;
  static_cast<tnode_class&>(ncgflw_on_record) = ncgflw_head<tcgonnode>();
  ncgflw_on_record.create_on = [](tnode* next_clause, tnode* handler) -> tonnode* {
    return new tcgonnode(next_clause, handler);
  };
  onnode_class = &ncgflw_on_record;

  // The handler's record is used directly, with no local copy, as none of its entries are replaced
  // here.
  exceptionstatehandler_class = &tcgexceptionstatehandler_class_record;
}

}  // namespace qxc
