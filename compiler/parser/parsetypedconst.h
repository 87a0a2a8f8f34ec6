// The one entry through which the parser reads the value of a typed
// constant or of an initialised variable, and the interface of the
// builders that read such a value.
//
// The typed-constant entry `read_typed_constant` (the symbol marked, messages
// at its declaration, the builder chosen by the target, hints, `;`, the
// linkage directives with `m_cvar_support` or in mode macpas, the section
// directive on embedded and managed-VM targets in global tables with 03305
// and 03306, a public constant among the module's defined symbols, the
// builder's data list and constants list attached); the builder interface
// `ttypedconstbuilder` (`read_constant`, `finish_constant`,
// `take_statements`) with its class record and the class variable
// `typed_const_reader_class`; the initialisation blocks of the node-tree
// builder (`typed_const_init_statements`); the linkage directives through the
// variable section's `read_var_linkage`.
#pragma once

#include <cstdint>

#include "driver/pasbase.h"

namespace qxc {

class TAsmList;
class tdef;
class tnode;
class tstaticvarsym;

// Reads the value of one typed constant for its symbol.  The assembler-data
// builder emits static data; the node-tree builder (the targets without
// initialised data) makes initialisation statements.
class ttypedconstbuilder : public TObject {
  QXC_CLASS(ttypedconstbuilder, TObject)

  explicit ttypedconstbuilder(tstaticvarsym* symbol) : sym(symbol) {}

  // Reads the value; the current token is its first.
  virtual void read_constant() = 0;
  // Assembler-data builders: hands over the data list and the list for the
  // module's constants (either may be nil); the caller owns both.  Internal
  // error 2026123062 on a node-tree builder.
  virtual void finish_constant(TAsmList*& data_list, TAsmList*& internal_list);
  // Node-tree builders: hands over the initialisation block, extended by the
  // value's statements.  Internal error 2026123063 on an assembler-data
  // builder.
  virtual tnode* take_statements();

  tstaticvarsym* sym;
  std::uint8_t saved_block_type = 0;
};

struct ttypedconstbuilder_class {
  const TClassInfo* info;
  // The assembler-data builder for a static symbol (nil in a node-tree
  // builder's record).
  ttypedconstbuilder* (*create_for_symbol)(tstaticvarsym* sym);
  // The node-tree builder for a symbol and the block it extends (taken
  // over; nil in an assembler-data builder's record).
  ttypedconstbuilder* (*create_for_variable)(tstaticvarsym* sym, tnode* statements);
};

// The builder class the typed constants are read with; nil until the
// typed-constant unit installs its class at start-up.
extern const ttypedconstbuilder_class* typed_const_reader_class;

// The initialisation block of the structure being declared (nil: of the
// current module) that the node-tree builder extends; owned here until code
// generation takes it.
tnode*& typed_const_init_statements(tdef* structure);

// The current token is the value's first token; the data goes to list,
// in_structure is true inside a structure's declaration.
void read_typed_constant(TAsmList* list, tstaticvarsym* sym, bool in_structure);

// Back to the start-up state: the initialisation blocks are freed (tests).
void reset_parsetypedconst_state();

}  // namespace qxc
