// The code generation of the statements that change the flow of control:
// loops, if, exit, break, continue, goto and labels; the exception nodes.
//
// The code-generating classes of the flow-control nodes, installed by
// `ncgflw_initialisation` (after `ncgbas`, before `ncgcon`): while and repeat
// (a jump to the condition for a while loop, the loop alignment unless
// `cs_opt_size`, break and continue labels swapped and restored,
// `synchronise_loop_register_variables` with `cs_opt_regvar` in a routine
// without labels), if (the condition as a jump, the jump alignment after an
// if without else, the jump over the else part at the last source line of the
// then part), exit (`fc_gotolabel` under `fc_no_direct_exit`, the unwinding
// jump under `fc_unwind_exit`), break and continue (06044, 06045 without a
// loop, the node failing), goto and labels (`tcglabelnode.get_asm_label`: a
// module-prefixed label for the target of a goto from a nested routine; the
// symbol's own label emitted too); a for node is internal error 2015082501;
// the exception node classes and `exceptionstatehandler_class`, the record of
// `tcgexceptionstatehandler`.
//
// ncgflw_except.cpp: protected regions: `tcgexceptionstatehandler` (its class
// methods in slot order in `tcgexceptionstatehandler_class`: the frame
// temporaries `texceptiontemps`, the jump buffer, exception-address record
// and signed 64-bit reason, persistent; `emit_try_entry` with
// "kzr_pushexceptaddr" (1, jump buffer, record) and "kzr_setjmp", the reason
// stored and a non-zero one jumping to the region's exception label;
// `end_protected_region`; `emit_pop_exception_frame` with "kzr_popaddrstack"
// and the reason test; `emit_done_exception` ("kzr_doneexception");
// `emit_nested_raise_handler` ("kzr_raise_nested"); 2027011000 without the
// frame records, 2027011001 for a helper result that is not in one register),
// `current_except_end_label`, `reset_ncgflw_state`; try/except (the handlers
// after the frame is popped, each matching on clause jumping to the
// except-end label, "kzr_reraise" when none matches and there is no else
// block, the else block in a frame of its own, an empty else or except part
// finishing the exception; the routes of exit, break and continue out of the
// protected block pop the frame, out of a handler also finish the exception),
// on clauses ("kzr_catches" with the class's method table, an external data
// symbol recorded for a class of another unit, typed as its layout record;
// the exception variable in a persistent temporary while the handler runs in
// its own frame; 2011020401), try/finally (the finally block after the pop,
// reasons 2, 3, 4 for exit, break and continue of an explicit frame, which
// set the reason and run the finally block first; an implicit frame leaves
// through its finally label and re-raises, or with `pocall_safecall` on
// `tf_safecall_exceptions` targets runs `emit_safecall_handler`; 06040 for
// control flow leaving a finally block, a goto allowed).
#pragma once

#include "codegen/cgbase.h"
#include "ncg/pass_2.h"
#include "nodes/nflw.h"

namespace qxc {

class TAsmLabel;
struct tloopregistersets;

class tcgwhilerepeatnode : public twhilerepeatnode {
  QXC_NODE_CLASS(tcgwhilerepeatnode, twhilerepeatnode)
  tcgwhilerepeatnode(tnode* condition, tnode* body, bool test_at_begin, bool negate)
      : twhilerepeatnode(condition, body, test_at_begin, negate) {}
  explicit tcgwhilerepeatnode(tnode_empty_tag e) : twhilerepeatnode(e) {}
  ~tcgwhilerepeatnode() override;
  void generate_code() override;

  // The register variables the loop reads, kept alive across the loop
  // while its code is generated; nil outside.
  tloopregistersets* loop_registers = nullptr;
};

// Keeps the register variables that the loop reads alive over the whole
// loop: on entering collects them and marks each, on leaving marks them
// again and forgets them.  Only with register variables in a routine
// without labels.
void synchronise_loop_register_variables(tcgwhilerepeatnode* loop, bool entering);

class tcgifnode : public tifnode {
  QXC_NODE_CLASS(tcgifnode, tifnode)
  tcgifnode(tnode* condition, tnode* then_statement, tnode* else_statement)
      : tifnode(condition, then_statement, else_statement) {}
  explicit tcgifnode(tnode_empty_tag e) : tifnode(e) {}
  void generate_code() override;
};

// Every counting loop is rewritten by the first pass; reaching one here is
// an internal error.
class tcgfornode : public tfornode {
  QXC_NODE_CLASS(tcgfornode, tfornode)
  tcgfornode(tnode* variable, tnode* start, tnode* end, tnode* body, bool downwards)
      : tfornode(variable, start, end, body, downwards) {}
  explicit tcgfornode(tnode_empty_tag e) : tfornode(e) {}
  void generate_code() override;
};

class tcgexitnode : public texitnode {
  QXC_NODE_CLASS(tcgexitnode, texitnode)
  explicit tcgexitnode(tnode* value) : texitnode(value) {}
  explicit tcgexitnode(tnode_empty_tag e) : texitnode(e) {}
  void generate_code() override;
};

class tcgbreaknode : public tbreaknode {
  QXC_NODE_CLASS(tcgbreaknode, tbreaknode)
  tcgbreaknode() = default;
  explicit tcgbreaknode(tnode_empty_tag e) : tbreaknode(e) {}
  void generate_code() override;
};

class tcgcontinuenode : public tcontinuenode {
  QXC_NODE_CLASS(tcgcontinuenode, tcontinuenode)
  tcgcontinuenode() = default;
  explicit tcgcontinuenode(tnode_empty_tag e) : tcontinuenode(e) {}
  void generate_code() override;
};

class tcggotonode : public tgotonode {
  QXC_NODE_CLASS(tcggotonode, tgotonode)
  explicit tcggotonode(tlabelsym* label) : tgotonode(label) {}
  explicit tcggotonode(tnode_empty_tag e) : tgotonode(e) {}
  void generate_code() override;
};

class tcglabelnode : public tlabelnode {
  QXC_NODE_CLASS(tcglabelnode, tlabelnode)
  tcglabelnode(tnode* statement, tlabelsym* label) : tlabelnode(statement, label) {}
  explicit tcglabelnode(tnode_empty_tag e) : tlabelnode(e) {}
  void generate_code() override;
  // The label the statement stands at, made on first use: with the
  // module's prefix when a nested routine jumps to it.  A copy of the node
  // makes its own.
  virtual TAsmLabel* get_asm_label();

  TAsmLabel* asmlabel = nullptr;  // owned by the assembler data
};

// ---------------------------------------------------------------------------
// Exceptions

// The frame temporaries of one protected region: the jump buffer, the
// exception-address record, and the reason (the set-jump result and, in a
// finally block, why it runs: 0 normal end, 2 exit, 3 break, 4 continue,
// anything else an exception).
struct texceptiontemps {
  treference jmpbuf;
  treference envbuf;
  treference reasonbuf;
};

// One protected region: where control arrives after the protected code and
// when an exception unwinds to its frame, and the flow-control facts on
// entry (old) and at its end (new).
struct texceptionstate {
  TAsmLabel* exceptionlabel = nullptr;
  tflowcontrol oldflowcontrol;
  tflowcontrol newflowcontrol;
};

// Enters and leaves the run-time frames of protected regions.  It is never
// instantiated: its operations are class methods, reached through
// `exceptionstatehandler_class`.
class tcgexceptionstatehandler : public TObject {
  QXC_CLASS(tcgexceptionstatehandler, TObject)

 public:
  // Reserves the record, the jump buffer and the reason, persistent.
  static void allocate_frame_temps(TAsmList* list, texceptiontemps& t);
  static void free_frame_temps(TAsmList* list, const texceptiontemps& t);
  // Pushes the frame, sets the jump point and jumps to the state's
  // exception label when the set-jump returns again.
  static void emit_try_entry(TAsmList* list, const texceptiontemps& t, texceptionstate& state);
  // Emits the exception label and swaps the region's flow-control facts
  // back.
  static void end_protected_region(TAsmList* list, texceptionstate& state);
  // Pops the frame; unless `onlyfree`, jumps to `endlabel` when the reason
  // equals `reason`.
  static void emit_pop_exception_frame(TAsmList* list, const texceptiontemps& t, std::int32_t reason,
                                       TAsmLabel* endlabel, bool onlyfree);
  static void emit_done_exception();
  // The end of a handler body: pops its frame and, when an exception
  // reached it, raises that one over the one being handled.
  static void emit_nested_raise_handler(TAsmList* list, const texceptiontemps& t, texceptionstate& state);
};

// The class record: the operations in their slot order.
struct tcgexceptionstatehandler_class {
  const TClassInfo* info;
  void (*allocate_frame_temps)(TAsmList* list, texceptiontemps& t);
  void (*free_frame_temps)(TAsmList* list, const texceptiontemps& t);
  void (*emit_try_entry)(TAsmList* list, const texceptiontemps& t, texceptionstate& state);
  void (*end_protected_region)(TAsmList* list, texceptionstate& state);
  void (*emit_pop_exception_frame)(TAsmList* list, const texceptiontemps& t, std::int32_t reason,
                                   TAsmLabel* endlabel, bool onlyfree);
  void (*emit_done_exception)();
  void (*emit_nested_raise_handler)(TAsmList* list, const texceptiontemps& t, texceptionstate& state);
};
extern const tcgexceptionstatehandler_class tcgexceptionstatehandler_class_record;
extern const tcgexceptionstatehandler_class* exceptionstatehandler_class;

// The label the handlers of the try/except being generated jump to when
// they are done; nil outside.
extern TAsmLabel* current_except_end_label;

// After an exception in the implicit frame of a safecall routine: the
// library's handler turns it into the routine's result.
void emit_safecall_handler(TAsmList* list);

// A raise is a helper call after the first pass: the class only has the
// kind's constructor.
class tcgraisenode : public traisenode {
  QXC_NODE_CLASS(tcgraisenode, traisenode)
  tcgraisenode(tnode* object, tnode* address, tnode* frame) : traisenode(object, address, frame) {}
  explicit tcgraisenode(tnode_empty_tag e) : traisenode(e) {}
};

class tcgtryexceptnode : public ttryexceptnode {
  QXC_NODE_CLASS(tcgtryexceptnode, ttryexceptnode)
  tcgtryexceptnode(tnode* protected_block, tnode* handlers, tnode* else_block)
      : ttryexceptnode(protected_block, handlers, else_block) {}
  explicit tcgtryexceptnode(tnode_empty_tag e) : ttryexceptnode(e) {}
  void generate_code() override;
};

class tcgtryfinallynode : public ttryfinallynode {
  QXC_NODE_CLASS(tcgtryfinallynode, ttryfinallynode)
  tcgtryfinallynode(tnode* protected_block, tnode* finally_block, bool is_implicit)
      : ttryfinallynode(protected_block, finally_block, is_implicit) {}
  explicit tcgtryfinallynode(tnode_empty_tag e) : ttryfinallynode(e) {}
  void generate_code() override;
};

class tcgonnode : public tonnode {
  QXC_NODE_CLASS(tcgonnode, tonnode)
  tcgonnode(tnode* next_clause, tnode* handler) : tonnode(next_clause, handler) {}
  explicit tcgonnode(tnode_empty_tag e) : tonnode(e) {}
  void generate_code() override;
};

// Puts the exception-state handler and the except-end label back to their
// start-up values.
void reset_ncgflw_state();

// Installs the classes in the node class variables.
void ncgflw_initialisation();

}  // namespace qxc
