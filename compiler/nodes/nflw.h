// The statement nodes of control flow: loops, if, for, exit, break,
// continue, goto and label, raise and the exception blocks.
//
// The control-flow statement nodes: `tloopnode` with `tloopflag`,
// `twhilerepeatnode`, `tifnode`, `tfornode`, `texitnode`, `tbreaknode`,
// `tcontinuenode`, `tgotonode`, `tlabelnode`, `traisenode`, `ttryexceptnode`,
// `ttryfinallynode`, `tonnode`, their class records and class variables; the
// stored form of goto and label nodes (exception-block numbers in 32 bits),
// the re-linking of a loaded goto to its label and the label copy link
// (`nflw_initialisation` installs its clearing into tree copying); the jump
// rules (labels of the same scope, jumps into or out of exception blocks,
// gotos out of nested routines), the lowering of raise, of a goto to an
// enclosing routine's label ("kzr_longjmp") and of exit with a value, the
// routine flags and exception-frame space the exception blocks record;
// `nflw_loops.cpp`: the loop base (four children, stored form, copy,
// comparison, dump), the type checks of if, while/repeat and for (boolean
// conditions, constant conditions folded by `simplify_constant_if`, loops
// that cannot run removed) and the lowering of the counting loop to a guarded
// repeat loop; `nflw_forin.cpp`: the lowering of for-in loops
// (`create_for_in_loop` choosing between a type, a string, an array,
// flattened when the variable fits only the innermost elements, a set, an
// enumerator from an operator, a helper or the type, and Objective-C fast
// enumeration).
#pragma once

#include <cstdint>
#include <string>

#include "driver/enumset.h"
#include "nodes/node.h"

namespace qxc {

class tlabelsym;
class TSymtable;
class tobjectdef;

// ---------------------------------------------------------------------------
// Loops

// Bit n of `loopflags` is value n; the set is stored in compiled-unit files.
enum tloopflag : std::uint8_t {
  lnf_backward,                   // a counting loop that runs downwards
  lnf_varstate,                   // kept and stored
  lnf_testatbegin,                // the condition is tested before each iteration
  lnf_checknegate,                // the loop runs while the condition is false
  lnf_dont_mind_loopvar_on_exit,  // the variable need not hold the end value after the loop
  lnf_simplify_processing         // the tree simplifier is working on the children
};
using tloopflags = enumset<tloopflag, 4>;

// The base of the loops, the if statement and the try-except block: up to
// four owned children.
class tloopnode : public tbinarynode {
  QXC_CLASS(tloopnode, tbinarynode)

 public:
  tloopnode(tnodetype nodetype, tnode* left, tnode* right, tnode* third, tnode* fourth);
  explicit tloopnode(tnode_empty_tag e);
  ~tloopnode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_tree(std::string& text) const override;
  void dump_children(std::string& text) const override;
  void set_parent_links() override;
  bool has_child(const tnode* node) const override;

  tnode* third = nullptr;
  tnode* fourth = nullptr;
  tloopflags loopflags;
};

struct tloopnode_class : tnode_class {
  tloopnode* (*create_loop)(tnodetype nodetype, tnode* left, tnode* right, tnode* third, tnode* fourth);
};

// while and repeat: `left` the condition, `right` the body.
class twhilerepeatnode : public tloopnode {
  QXC_NODE_CLASS(twhilerepeatnode, tloopnode)

 public:
  twhilerepeatnode(tnode* condition, tnode* body, bool test_at_begin, bool negate);
  explicit twhilerepeatnode(tnode_empty_tag e);

  tnode* check_types() override;
  tnode* first_pass() override;
};

struct twhilerepeatnode_class : tloopnode_class {
  twhilerepeatnode* (*create_while_repeat)(tnode* condition, tnode* body, bool test_at_begin, bool negate);
};

// if: `left` the condition, `right` the then-statement, `third` the
// else-statement (either may be nil).
class tifnode : public tloopnode {
  QXC_NODE_CLASS(tifnode, tloopnode)

 public:
  tifnode(tnode* condition, tnode* then_statement, tnode* else_statement);
  explicit tifnode(tnode_empty_tag e);

  tnode* check_types() override;
  tnode* first_pass() override;
  tnode* try_simplify(bool after_first_pass) override;
};

struct tifnode_class : tloopnode_class {
  tifnode* (*create_if)(tnode* condition, tnode* then_statement, tnode* else_statement);
  tifnode* (*create_internal_if)(tnode* condition, tnode* then_statement, tnode* else_statement);
};

// The replacement of an if statement whose condition is an ordinal
// constant (the branch taken, or a nothing node), or nil.
tnode* simplify_constant_if(tifnode* node, bool warn);

class tlabelnode;

// The counting loop: `left` the variable, `right` the start, `third` the
// end, `fourth` the body.
class tfornode : public tloopnode {
  QXC_NODE_CLASS(tfornode, tloopnode)

 public:
  tfornode(tnode* variable, tnode* start, tnode* end, tnode* body, bool downwards);
  explicit tfornode(tnode_empty_tag e);

  tnode* check_types() override;
  tnode* first_pass() override;
  tnode* try_simplify(bool after_first_pass) override;

  // Set by the loop unroller: a label inside the unrolled body that the
  // lowering jumps to.  Not owned, not copied, compared or stored.
  tlabelnode* entrylabel = nullptr;
};

struct tfornode_class : tloopnode_class {
  tfornode* (*create_for)(tnode* variable, tnode* start, tnode* end, tnode* body, bool downwards);
};

// ---------------------------------------------------------------------------
// Jumps

// exit: `left` the assignment of the result value, or nil.
class texitnode : public tunarynode {
  QXC_NODE_CLASS(texitnode, tunarynode)

 public:
  explicit texitnode(tnode* value);
  explicit texitnode(tnode_empty_tag e);

  tnode* check_types() override;
  tnode* first_pass() override;
};

struct texitnode_class : tnode_class {
  texitnode* (*create_exit)(tnode* value);
};
extern const texitnode_class texitnode_class_record;

class tbreaknode : public tnode {
  QXC_NODE_CLASS(tbreaknode, tnode)

 public:
  tbreaknode();
  explicit tbreaknode(tnode_empty_tag e);

  tnode* check_types() override;
  tnode* first_pass() override;
};

struct tbreaknode_class : tnode_class {
  tbreaknode* (*create_break)();
};
extern const tbreaknode_class tbreaknode_class_record;

class tcontinuenode : public tnode {
  QXC_NODE_CLASS(tcontinuenode, tnode)

 public:
  tcontinuenode();
  explicit tcontinuenode(tnode_empty_tag e);

  tnode* check_types() override;
  tnode* first_pass() override;
};

struct tcontinuenode_class : tnode_class {
  tcontinuenode* (*create_continue)();
};
extern const tcontinuenode_class tcontinuenode_class_record;

// A goto.  In a stored tree the target label is named by its node number
// (`labelnode_index`) and found again after the whole tree was read.
class tgotonode : public tnode {
  QXC_NODE_CLASS(tgotonode, tnode)

 public:
  explicit tgotonode(tlabelsym* label);
  explicit tgotonode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void resolve_node_links() override;
  tnode* check_types() override;
  tnode* first_pass() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  std::int32_t labelnode_index = 0;
  tlabelsym* labelsym = nullptr;
  tlabelnode* labelnode = nullptr;  // not owned; nil until resolved
  std::int32_t exceptionblock = 0;

 private:
  // The first pass of a goto to a label of another routine: the long jump
  // that replaces it, or nil after an error.
  tnode* leave_routine();
};

struct tgotonode_class : tnode_class {
  tgotonode* (*create_goto)(tlabelsym* label);
};

// A label: `left` the labelled statement, or nil.
class tlabelnode : public tunarynode {
  QXC_NODE_CLASS(tlabelnode, tunarynode)

 public:
  tlabelnode(tnode* statement, tlabelsym* label);
  explicit tlabelnode(tnode_empty_tag e);
  ~tlabelnode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  tnode* check_types() override;
  tnode* first_pass() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  std::int32_t exceptionblock = 0;
  // The node made by the last copy of this label within one tree copy, so
  // that the gotos copied with it reach the same copy; `copy_node_tree`
  // clears it after every copy.  Not owned.
  mutable tlabelnode* copy_link = nullptr;
  tlabelsym* labelsym = nullptr;
};

struct tlabelnode_class : tnode_class {
  tlabelnode* (*create_label)(tnode* statement, tlabelsym* label);
};

// ---------------------------------------------------------------------------
// Exceptions

// raise: `left` the exception object (nil to raise again), `right` the
// raise address, `third` the frame pointer.
class traisenode : public ttertiarynode {
  QXC_NODE_CLASS(traisenode, ttertiarynode)

 public:
  traisenode(tnode* object, tnode* address, tnode* frame);
  explicit traisenode(tnode_empty_tag e);

  tnode* check_types() override;
  tnode* first_pass() override;
};

struct traisenode_class : tnode_class {
  traisenode* (*create_raise)(tnode* object, tnode* address, tnode* frame);
};
extern const traisenode_class traisenode_class_record;

// try ... except: `left` the protected block, `right` the on clauses or the
// handler statements, `third` the else block.
class ttryexceptnode : public tloopnode {
  QXC_NODE_CLASS(ttryexceptnode, tloopnode)

 public:
  ttryexceptnode(tnode* protected_block, tnode* handlers, tnode* else_block);
  explicit ttryexceptnode(tnode_empty_tag e);

  virtual void reserve_exception_frame_space();
  tnode* check_types() override;
  tnode* first_pass() override;
  tnode* try_simplify(bool after_first_pass) override;
};

struct ttryexceptnode_class : tloopnode_class {
  ttryexceptnode* (*create_try_except)(tnode* protected_block, tnode* handlers, tnode* else_block);
};
extern const ttryexceptnode_class ttryexceptnode_class_record;

// try ... finally: `left` the protected block, `right` the finally block.
class ttryfinallynode : public tbinarynode {
  QXC_NODE_CLASS(ttryfinallynode, tbinarynode)

 public:
  ttryfinallynode(tnode* protected_block, tnode* finally_block, bool implicit);
  explicit ttryfinallynode(tnode_empty_tag e);

  virtual void reserve_exception_frame_space();
  tnode* check_types() override;
  tnode* first_pass() override;
  tnode* try_simplify(bool after_first_pass) override;

  // The frame was made by the compiler for the cleanup of managed values.
  bool implicit = false;
};

struct ttryfinallynode_class : tnode_class {
  ttryfinallynode* (*create_try_finally)(tnode* protected_block, tnode* finally_block);
  ttryfinallynode* (*create_implicit_try_finally)(tnode* protected_block, tnode* finally_block);
};
extern const ttryfinallynode_class ttryfinallynode_class_record;

// An on clause: `left` the next clause of the same try (or nil), `right`
// the handler statement.
class tonnode : public tbinarynode {
  QXC_NODE_CLASS(tonnode, tbinarynode)

 public:
  tonnode(tnode* next_clause, tnode* handler);
  explicit tonnode(tnode_empty_tag e);
  ~tonnode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  tnode* check_types() override;
  tnode* first_pass() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  // The table of the handler's exception variable, or nil; copies share it
  // through its reference count.
  TSymtable* exceptsymtable = nullptr;
  tobjectdef* excepttype = nullptr;
};

struct tonnode_class : tnode_class {
  tonnode* (*create_on)(tnode* next_clause, tnode* handler);
};
extern const tonnode_class tonnode_class_record;

// ---------------------------------------------------------------------------
// Class variables: the record of the class each kind is created through.

extern const twhilerepeatnode_class* whilerepeatnode_class;
extern const tifnode_class* ifnode_class;
extern const tfornode_class* fornode_class;
extern const texitnode_class* exitnode_class;
extern const tbreaknode_class* breaknode_class;
extern const tcontinuenode_class* continuenode_class;
extern const tgotonode_class* gotonode_class;
extern const tlabelnode_class* labelnode_class;
extern const traisenode_class* raisenode_class;
extern const ttryexceptnode_class* tryexceptnode_class;
extern const ttryfinallynode_class* tryfinallynode_class;
extern const tonnode_class* onnode_class;

// Installs the label class's part of tree copying.
void nflw_initialisation();

// The records of the classes that exist so far.
extern const tgotonode_class tgotonode_class_record;
extern const tlabelnode_class tlabelnode_class_record;
extern const twhilerepeatnode_class twhilerepeatnode_class_record;
extern const tifnode_class tifnode_class_record;
extern const tfornode_class tfornode_class_record;

// ---------------------------------------------------------------------------
// For-in loops (nflw_forin.cpp)

class tprocdef;
class tpropertysym;

// The tree of `for v in e do body`, built unchecked, or an error node.
// Consumes the loop variable and the body; the collection stays the
// caller's (the builders work on copies of it).
tnode* create_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection);
// The builders, one per kind of enumeration.
tnode* create_type_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection);
tnode* create_objc_fast_enumeration_loop(tnode* loop_variable, tnode* body, tnode* collection);
tnode* create_string_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection);
tnode* create_array_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection);
tnode* create_set_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection);
tnode* create_enumerator_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection, tprocdef* getter,
                                     tprocdef* move_next, tpropertysym* current);

}  // namespace qxc
