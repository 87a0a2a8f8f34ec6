// The code generation of loads of symbols, type-information addresses,
// assignments and array constructors.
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
