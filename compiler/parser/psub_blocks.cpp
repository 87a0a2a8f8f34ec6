// Routine bodies: the entry and exit blocks put around a body, the initial
// values of variables and the test whether a routine may be inlined.
#include "parser/psub.h"

#include "nodes/nbas.h"
#include "nodes/node.h"

namespace qxc {

bool check_inlining_possible(tprocdef* /*def*/) { return false; }

void add_variable_initial_values(TSymtable* /*table*/, tnode* /*block*/) {}

void add_initial_value_or_zero_fill(tsym* /*sym*/, tnode* /*block*/) {}

void add_default_var_zero_fill(tsym* /*sym*/, tnode* /*block*/) {}

tnode* build_constructor_entry_block() {
  tnode* block = blocknode_class->create_block(nullptr);
  block->flags.include(nf_internal);
  return block;
}

tnode* build_destructor_exit_block() {
  tnode* block = blocknode_class->create_block(nullptr);
  block->flags.include(nf_internal);
  return block;
}

void wrap_constructor_body(tcgprocinfo* /*info*/, tnode*& /*slot*/, bool /*implicit_exceptions*/) {}

}  // namespace qxc
