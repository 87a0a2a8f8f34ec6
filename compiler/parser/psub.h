// Routine bodies: the routine information of the body being compiled
// (`tcgprocinfo`), the declaration loops of an interface and of an
// implementation or body, the block of a routine, the routine-body pipeline
// and the node-tree log "tree.log".
#pragma once

#include <string_view>

#include "codegen/procinfo.h"

namespace qxc {

class tnode;
class tdef;
class tprocdef;

// The routine information the parser creates for every body.
class tcgprocinfo : public tprocinfo {
  QXC_CLASS(tcgprocinfo, tprocinfo)

  explicit tcgprocinfo(tprocinfo* parent_info) : tprocinfo(parent_info) {}
  ~tcgprocinfo() override;

  tnode* code_tree = nullptr;  // owned

  void compute_frame_size() override {}
};
extern const tprocinfo_class tcgprocinfo_record;

// The parser's current types: the record or object being declared or whose
// method is compiled, the generic being parsed and the specialisation whose
// body is generated; nil outside one.  Every reader that changes one saves
// and restores it.
extern tdef* current_structure_def;
extern tdef* current_generic_def;
extern tdef* current_specialization_def;
extern bool parsing_generic;

// Installs tcgprocinfo as the routine-information class unless a back end
// installed its own, and the parser's module hooks.
void psub_initialisation();

// Creates or empties "tree.log" (failure: the error text "Error creating tree.log").
void start_tree_log();
// Appends a section for the routine: an empty line, 79 "*", the phase, the
// routine's short description, 79 "*", the dump of its tree ("nil" without one).
void write_tree_log_section(tcgprocinfo* info, std::string_view phase);

// The routine-body pipeline: the routine, then its nested routines.
void compile_routine_tree(tcgprocinfo* info);
void free_routine_code_tree(tcgprocinfo* info);

// A routine declaration and what belongs to it: the heading (unless the
// definition is given), its directives, its place among the earlier
// declarations and its body.
void parse_routine(bool is_class_method, tprocdef* def, bool is_generic);
// The body of the routine; the parent is the enclosing routine's
// information (nil at module level outside a body).
void parse_routine_body(tprocinfo* parent, tprocdef* def);
// The import of an external routine.
void record_external_routine_import(tprocdef* def);

// The declaration loop of a unit interface.
void parse_interface_declarations();
// The declaration loop of a routine body or a module's implementation.
void parse_implementation_declarations(bool is_library);
// The declarations and statement block of the routine (also of the module-level routines).
void parse_routine_block(tcgprocinfo* info);
// The declarations and the statement part of a block.
tnode* parse_block_statements(bool is_library);
void push_routine_scope(tcgprocinfo* info);
void pop_routine_scope(tcgprocinfo* info);

// Back to the start-up state (tests).
void reset_psub_state();

}  // namespace qxc
