// The i386 classes of raise, on, try..except and try..finally.  On Win32
// a protected region pushes a registration record on the stack and links
// it into the thread's chain at fs:[0]; the library's handler routines
// named in the record take over when an exception passes.  Every other
// target runs the portable code of the parent classes.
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
