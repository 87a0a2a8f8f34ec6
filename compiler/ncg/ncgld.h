// The code generation of loads of symbols, type-information addresses,
// assignments and array constructors.
//
// The code-generating classes of the load, assignment, array-constructor and
// type-information nodes, installed by `ncgld_initialisation` (after
// `ncgcon`); a load only describes where its symbol lives unless an address
// must be computed first: static variables at their symbol (weak, external,
// or through the import indirection of package targets,
// `tcgloadnode.needs_indirect_data_access`), library variables through the
// pointer at their symbol, register variables, locals and parameters at their
// location, typed constants and const parameters as `LOC_CREFERENCE`,
// parameters by reference through their pointer (alignment 1 for a packed
// record, else bounded by the variable, local and record alignment limits),
// variables of enclosing routines through the parent frame pointer, thread
// variables through the handler in "KZR_THREADVAR_RELOCATE" on targets
// without thread-variable sections (the single-thread value while it is 0),
// routines at their symbol, method pointers as a register pair of code and
// object (a virtual method's code from its slot in the object's table unless
// called inherited), resource strings at "CURRENTVALUE" of their record,
// labels, absolute variables at their symbol or address; type information as
// `LOC_CREFERENCE` at the table symbol of its kind ("_o2s", "_s2o" for the
// enumeration maps); `ncgld_assign.cpp`: `tcgassignmentnode`: the two sides
// in cost order (the left first, the right under `fc_lefthandled`, unless the
// right is dearer and neither a jump nor flags), then the copy chosen by
// where the value is: constants, Booleans from jumps and flags (1 for the
// Pascal Booleans, all ones for the others), registers and register pairs,
// floating-point and vector registers (an x87 value into a vector-register
// variable through memory, stored as the destination's type), i386 MMX
// registers stored whole into memory, bit fields in registers and memory,
// memory into every kind of destination (floats of different sizes converted;
// block copies aligned only when both offsets, both references and the
// value's type allow accesses of the copy's size, at most 8 bytes, an empty
// type counting as 8); short-string destinations: a character constant as one
// 16-bit store of length and character, another character as the length byte
// and the byte, the empty string as a 0 length; `try_reuse_right_temp` at
// `-O2` outside loops and labels (the variable or temp of the left side takes
// over the value's whole temporary, which is then not freed) and
// `move_variable_to_reference`; `tcgarrayconstructornode`: the elements
// stored into one temporary, an array of const's elements as tagged records
// with the value, or the address of memory holding it, in the field of their
// kind.
#pragma once

#include "nodes/nld.h"

namespace qxc {

class TAsmList;
class TAsmSymbol;
class tconstsym;
class tabstractnormalvarsym;
class tabsolutevarsym;
class tstaticvarsym;
struct treference;

class tcgloadnode : public tloadnode {
  QXC_NODE_CLASS(tcgloadnode, tloadnode)
  tcgloadnode(tsym* symbol, tprocdef* procdef, TSymtable* symtable) : tloadnode(symbol, procdef, symtable) {}
  explicit tcgloadnode(tnode_empty_tag e) : tloadnode(e) {}
  void generate_code() override;

  // A variable of an enclosing routine, reached through the parent frame
  // pointer that `left` computes.
  virtual void emit_enclosing_frame_access(tabstractnormalvarsym* sym);
  // An absolute variable at a fixed address.
  virtual void generate_absolute_address(tabsolutevarsym* sym);
  // The address of a thread variable: its own section where the target has
  // one, else asked of the relocation handler at run time.
  virtual void emit_thread_variable_address(tstaticvarsym* sym);

  // Whether a global variable of another unit is reached through an import
  // indirection.
  bool needs_indirect_data_access(tstaticvarsym* sym);

 private:
  void load_static_variable(TAsmList* list, tstaticvarsym* var);
  void load_routine_variable(TAsmList* list, tabstractnormalvarsym* var);
  void load_routine_address(TAsmList* list);
  void load_resource_string(TAsmList* list, tconstsym* constant);
  // The code address of a virtual method, from the table of the object in
  // the location's second register.
  void load_virtual_entry(TAsmList* list, tdef* self_def);
  TAsmSymbol* routine_symbol();
};

class tcgrttinode : public trttinode {
  QXC_NODE_CLASS(tcgrttinode, trttinode)
  tcgrttinode(tdef* def, trttitype rttitype, Trttidatatype rttidatatype) : trttinode(def, rttitype, rttidatatype) {}
  explicit tcgrttinode(tnode_empty_tag e) : trttinode(e) {}
  void generate_code() override;
};

class tcgassignmentnode : public tassignmentnode {
  QXC_NODE_CLASS(tcgassignmentnode, tassignmentnode)
  tcgassignmentnode(tnode* left, tnode* right) : tassignmentnode(left, right) {}
  explicit tcgassignmentnode(tnode_empty_tag e) : tassignmentnode(e) {}
  void generate_code() override;

  // Makes the left side live in the right side's temporary instead of
  // copying into it; true when it did.
  virtual bool try_reuse_right_temp(TAsmList* list, tnode*& left_node, treference& right_ref);
};

class tcgarrayconstructornode : public tarrayconstructornode {
  QXC_NODE_CLASS(tcgarrayconstructornode, tarrayconstructornode)
  tcgarrayconstructornode(tnode* element, tnode* next) : tarrayconstructornode(element, next) {}
  explicit tcgarrayconstructornode(tnode_empty_tag e) : tarrayconstructornode(e) {}
  void generate_code() override;

  // Called on the running element reference before the first element.
  virtual void advance_element_hook(treference& ref);
  // Moves the reference on by one element and lowers its alignment to the
  // largest that divides both.
  virtual void advance_element_offset(treference& ref, asizeint elesize);
};

// Makes a variable that lives in a temporary use another temporary.
void move_variable_to_reference(tloadnode* load, const treference& ref);

// Installs the classes in the node class variables.
void ncgld_initialisation();

}  // namespace qxc
