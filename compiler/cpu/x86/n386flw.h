// The i386 classes of raise, on, try..except and try..finally.  On Win32
// a protected region pushes a registration record on the stack and links
// it into the thread's chain at fs:[0]; the library's handler routines
// named in the record take over when an exception passes.  Every other
// target runs the portable code of the parent classes.
//
// The i386 classes of raise, on, try..except and try..finally (installed by
// `n386flw_initialisation` after `ncgflw`, in that order); on
// `system_i386_Win32` a protected region pushes a 16-byte registration record
// linked at fs:[0] (`emit_seh_frame_push`, `emit_seh_frame_pop`):
// "__KZR_finally_handler", "__KZR_except_safecall" (ebx, esi, edi marked
// used; 0 in eax on the normal path), "__KZR_on_handler" with a filter table
// in the routine's data (count, class VMT and clause label pairs, -1 and the
// else label), "__KZR_except_handler"; exit, break and continue out of an
// explicit finally frame through "_KZR_leave", out of handlers through
// "KZR_DONEEXCEPTION"; a re-raise without an object a call of "kzr_reraise"
// that does not return; a finally block becomes the finaliser routine "$fin$"
// (an exception filter of the routine, register convention, its frame pointer
// in eax moved into ebp; made with the statement, filled and replaced by its
// call when the statement's first pass simplifies it, a copy with a copy of
// its own; compiled after the frame's pop for an explicit frame, at the
// routine's exit as its exit-time finalisation for an implicit one;
// 2013012501 for an implicit frame in a generic routine) whose symbol is the
// record's data word; every other target the parent classes' code.
#pragma once

#include "ncg/ncgflw.h"

namespace qxc {

class TAsmSymbol;
class tprocinfo;

class ti386raisenode : public tcgraisenode {
  QXC_NODE_CLASS(ti386raisenode, tcgraisenode)

 public:
  using tcgraisenode::tcgraisenode;

  // On Win32 a re-raise without an object is a call of "kzr_reraise"
  // that does not return.
  tnode* first_pass() override;
};

class ti386onnode : public tcgonnode {
  QXC_NODE_CLASS(ti386onnode, tcgonnode)

 public:
  using tcgonnode::tcgonnode;

  // The try..except has emitted the clause's label already: the
  // exception object arrives in eax.
  void generate_code() override;
};

class ti386tryexceptnode : public tcgtryexceptnode {
  QXC_NODE_CLASS(ti386tryexceptnode, tcgtryexceptnode)

 public:
  using tcgtryexceptnode::tcgtryexceptnode;

  // With on-clauses the record names a filter table of class and label
  // pairs in the routine's data; without them the except label.
  void generate_code() override;
};

class ti386tryfinallynode : public tcgtryfinallynode {
  QXC_NODE_CLASS(ti386tryfinallynode, tcgtryfinallynode)

 public:
  using tcgtryfinallynode::tcgtryfinallynode;

  tnode* first_pass() override;
  // Once the finally block has had its first pass it moves into the
  // finaliser routine, and a call of that routine takes its place.
  tnode* try_simplify(bool after_first_pass) override;
  void generate_code() override;
  // A copy has a finaliser routine of its own, with a copy of the body.
  tnode* copy_node() const override;

  // On Win32 the routine "$fin$" that the finally block becomes: an
  // exception filter on the frame of the routine that holds the
  // statement, which the library's finally handler calls while unwinding
  // and the normal path calls directly.  Nil elsewhere and for the
  // implicit frame of a safecall routine.  Owned by the routine tree.
  tprocinfo* finaliser_info = nullptr;
};

// The 16-byte registration record: the old head, the handler, ebp and the
// handler's data, linked in as the new head of fs:[0].
void emit_seh_frame_push(TAsmSymbol* handler, TAsmSymbol* data);
// Unlinks the head record and drops it from the stack.
void emit_seh_frame_pop();

// The try..finally statements of the Win32 target, made with their
// finaliser routine (the class record's constructors).
ttryfinallynode* create_i386_try_finally(tnode* protected_block, tnode* finally_block);
ttryfinallynode* create_i386_implicit_try_finally(tnode* protected_block, tnode* finally_block);

// Installs the four classes in the node class variables (after ncgflw's).
void n386flw_initialisation();

}  // namespace qxc
