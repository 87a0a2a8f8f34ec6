// Routine bodies: the routine information of the body being compiled
// (`tcgprocinfo`), the declaration loops of an interface and of an
// implementation or body, the block of a routine, the routine-body pipeline
// and the node-tree log "tree.log".
//
// `tcgprocinfo` (the routine information of a body, with its `code_tree`),
// installed as the routine-information class when the back end installs none;
// the parser's current types (`current_structure_def`, `current_generic_def`,
// `current_specialization_def`, `parsing_generic`); the declaration loops
// `parse_interface_declarations` and `parse_implementation_declarations`
// (03194, 03212); the routine reader `parse_routine` (03048, 03029),
// `parse_routine_body` (03049, 03123, 03124, 200304274; FAIL a keyword in
// every mode while a constructor's body is read),
// `record_external_routine_import` (2015121101: a routine of a library is
// imported under its import name with the index negated, or by index under
// its composed import name; one without a library is an external function
// symbol of the module and, on library-scanner targets, a scan name);
// `parse_routine_block`, `parse_block_statements` (the body of a routine
// declared `assembler` through `parse_assembler_routine_body`),
// `push_routine_scope`/`pop_routine_scope` (10065, 03034); the end-of-scope
// checks of a routine's tables (`psub_check_routine_declarations`: forwards,
// labels, unused locals and parameters), of the declaration loops (05009 in
// mode kzr) and of a generic's body that a unit's interface declares (03339),
// and the body kept for inlining of a routine marked inline;
// `compile_routine_tree`, `free_routine_code_tree`; the node-tree log
// (`start_tree_log`, `write_tree_log_section`); `psub_driver.cpp`:
// `write_external_routine_stub` (the forwarding routine of an external
// routine that completes an earlier declaration, with generators of its own
// at module level), the body pipeline (the implicit try/finally frame around
// the body of a routine with managed values,
// `tcgprocinfo.run_code_generation_passes` with its markers and
// `dfa_builder`, `compile_routine_tree`, `store_inline_body` with 06055,
// `compile_finally_filter_routine`, `assemble_body_with_entry_exit`; the
// register-allocation markers are dropped from a finished routine's list
// unless they are written as comments) and `code_generator_maker`, which the
// AArch64 start-up sets to `make_code_generators`; `psub_blocks.cpp`: the
// entry and exit blocks (`build_constructor_entry_block`: NEWINSTANCE when
// `vmt` is 1, "kzr_help_constructor", BEFOREDESTRUCTION, the "kzr_setjmp"
// jump-back points of non-local labels; `build_destructor_exit_block`:
// FREEINSTANCE, "kzr_help_destructor"; `wrap_constructor_body`:
// "$vmt_afterconstruction_local" and AFTERCONSTRUCTION, the try-except
// failure handler of classes and objects, which destroys what a raising
// constructor made; 200305103-200305108), the initial values
// (`add_variable_initial_values`, `add_initial_value_or_zero_fill`,
// `add_default_var_zero_fill` with "kzr_zeromem"; 2027010240 for a target
// that is no block) and `check_inlining_possible` (03123, 03124);
// `register_exported_routine_names` (on OS/2 and EMX an exported routine's
// body adds its name as written to its aliases and, with a definition file,
// its assembler name to the file's exports).
//
// Beyond the rule of parser/, psub_driver.cpp includes codegen/, ncg/ and
// optimise/: the passes it drives.
#pragma once

#include <string_view>

#include "codegen/procinfo.h"

namespace qxc {

class tnode;
class tdef;
class tprocdef;
class tasmnode;
class tsym;
class TSymtable;
class TDFABuilder;

// The routine information the parser creates for every body.
class tcgprocinfo : public tprocinfo {
  QXC_CLASS(tcgprocinfo, tprocinfo)

  explicit tcgprocinfo(tprocinfo* parent_info) : tprocinfo(parent_info) {}
  ~tcgprocinfo() override;

  tnode* code_tree = nullptr;  // owned
  // Empty position markers in the tree; after code generation each stands
  // for one item of `code`, after which the generated code of its kind goes.
  tasmnode* body_start_marker = nullptr;   // profiling, main-program start-up
  tasmnode* parameter_marker = nullptr;    // stores of incoming parameters
  tasmnode* exit_marker = nullptr;         // exit label and exit-side code
  tasmnode* stack_check_marker = nullptr;  // the stack-check call
  tasmnode* entry_init_marker = nullptr;   // entry initialisation
  tasmnode* exit_final_marker = nullptr;   // exit finalisation
  // The finalisation marker was placed in the tree (else it is freed here).
  bool final_code_added = false;
  TDFABuilder* dfa_builder = nullptr;  // owned; freed at the end of the pipeline

  // Every pass over the body, from the first pass to the finished code in
  // the module's assembler data; nothing without a tree or after an error.
  void run_code_generation_passes();
  // The frame size is that of the temporaries (frame_size_of_temporaries).
  void compute_frame_size() override {}
};
extern const tprocinfo_class tcgprocinfo_record;

// The parser's current types: the record or object being declared or whose
// method is compiled, the generic being parsed and the specialisation whose
// body is generated; nil outside one.  Every reader that changes one saves
// and restores it.
extern tdef* current_structure_def;
// The hook through which the symbol lookup asks for it.
tdef* structure_being_compiled();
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
// The same with a text of its own in place of the tree.
void write_tree_log_text(tcgprocinfo* info, std::string_view phase, const std::string& body);

// Creates the code generators of the back end for one routine; nil in a
// compiler without code generation (its bodies then stop after the type check).
using tcodegeneratormaker = void (*)();
extern tcodegeneratormaker code_generator_maker;

// The routine-body pipeline: the routine, then its nested routines.
void compile_routine_tree(tcgprocinfo* info);
void free_routine_code_tree(tcgprocinfo* info);
// Keeps a copy of the body and the routine's flags for inlining.
void store_inline_body(tcgprocinfo* info);
// Compiles the routine's exception filter in the middle of its own code
// generation, with code generators of its own.
void compile_finally_filter_routine(tcgprocinfo* info, tcgprocinfo* filter);
// Puts the markers, the entry and exit blocks and the variable
// initialisation and finalisation around the body; runs the first pass.
void assemble_body_with_entry_exit(tcgprocinfo* info);

// --- Entry and exit blocks, inlining eligibility (psub_blocks.cpp)

// Whether the current routine may be inlined; gives 03123 and 03124 with
// the first reason when not.
bool check_inlining_possible(tprocdef* def);
// Adds the initial-value assignments and zero-fills of the table's
// variables at the front of the block (a tblocknode), through the per-symbol
// step that fits the table.
void add_variable_initial_values(TSymtable* table, tnode* block);
// The per-symbol steps: the initial value, else the zero-fill of a default
// variable; each new statement goes in front of the block's first one.
void add_initial_value_or_zero_fill(tsym* sym, tnode* block);
void add_default_var_zero_fill(tsym* sym, tnode* block);
// The instance creation (and jump-back points of non-local labels) at the
// start of the current routine; an internal block.
tnode* build_constructor_entry_block();
// The instance release at the end of the current destructor; an internal block.
tnode* build_destructor_exit_block();
// Wraps the body in `slot` (or the try-finally node holding it) with the
// after-construction call or the failure handling of a constructor.
void wrap_constructor_body(tcgprocinfo* info, tnode*& slot, bool implicit_exceptions);

// A routine declaration and what belongs to it: the heading (unless the
// definition is given), its directives, its place among the earlier
// declarations and its body.
void parse_routine(bool is_class_method, tprocdef* def, bool is_generic);
// The body of the routine; the parent is the enclosing routine's
// information (nil at module level outside a body).
void parse_routine_body(tprocinfo* parent, tprocdef* def);
// The import of an external routine.
void record_external_routine_import(tprocdef* def);
// On the targets that export routines by their names as written, an
// exported routine's body adds that name to its aliases, and with a
// definition file its assembler name to the file's exports.
void register_exported_routine_names(tprocdef* def);
// The local routine that forwards to an external routine completing an
// earlier declaration (which then is no longer external); nothing without
// a code generator.
void write_external_routine_stub(tprocdef* def);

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
