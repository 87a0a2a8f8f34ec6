// The nodes that name declared things: loads of symbols, type nodes, type
// information addresses, assignments and array constructors.
//
// The load node `tloadnode` (flags `tloadnodeflag`; type check and first pass
// by symbol kind (a "self" typed as the Objective-C object reference
// `objc_id_type` is a class reference in a class method), the frame-pointer
// child of loads from nested routines, `set_load_self_node`,
// `set_routine_load_definition`), the type node `ttypenode`, the
// type-information node `trttinode` (`Trttidatatype`), with their passes,
// copy, comparison, stored form and dumps; the assignment node
// `tassignmentnode` (`tassigntype`) with `current_assignment_node`
// (`nld_assign.cpp`: its checks and the lowering of managed destinations to
// helper calls), the array-constructor nodes `tarrayconstructornode` and
// `tarrayconstructorrangenode`, their class records and class variables.
#pragma once

#include <cstdint>

#include "driver/enumset.h"
#include "nodes/node.h"
#include "symbols/symtype.h"

namespace qxc {

class tprocdef;
class TSymtable;

// ---------------------------------------------------------------------------
// Loads.

// Bit n of `tloadnodeflags` is value n.
enum tloadnodeflag : std::uint8_t {
  loadnf_is_self,
  loadnf_load_self_pointer,  // the address of a record or object "self", not its value
  loadnf_inherited,
  loadnf_isinternal_ignoreconst,
  loadnf_only_uninitialized_hint
};
using tloadnodeflags = enumset<tloadnodeflag, 4>;

// A load of a variable, parameter, typed constant, routine, resource string,
// label or absolute variable.  `left` is the optional "self" or frame-pointer
// expression of the load.
class tloadnode : public tunarynode {
  QXC_NODE_CLASS(tloadnode, tunarynode)

 public:
  tloadnode(tsym* symbol, tprocdef* procdef, TSymtable* symtable);
  explicit tloadnode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  void flag_as_written() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;

  // What a back end puts in place of a thread-variable load; nil here.
  virtual tnode* optional_rewrite();
  virtual bool is_reference_parameter_load();

  tprocdef* procdef = nullptr;  // the chosen routine of a routine symbol
  tderef procdefref;
  tloadnodeflags loadnodeflags;
  tsym* symbol = nullptr;  // never nil in a built node
  tderef symbolref;
  // Not stored: a loaded tree takes the symbol's owner.
  TSymtable* found_in_table = nullptr;
};

struct tloadnode_class : tnode_class {
  tloadnode* (*create_load)(tsym* symbol, TSymtable* symtable);
  tloadnode* (*create_load_of_routine)(tsym* symbol, tprocdef* procdef, TSymtable* symtable);
};
extern const tloadnode_class tloadnode_class_record;
extern const tloadnode_class* loadnode_class;

void set_load_self_node(tloadnode* load, tnode* node);
void set_routine_load_definition(tloadnode* load, tprocdef* procdef);

// ---------------------------------------------------------------------------
// Type nodes: a type written where an expression is parsed.

class ttypenode : public tnode {
  QXC_NODE_CLASS(ttypenode, tnode)

 public:
  explicit ttypenode(tdef* def);
  explicit ttypenode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  bool allowed = false;        // a type may stand here
  bool helperallowed = false;  // a helper type may stand here
  tdef* typedef_ = nullptr;    // `typedef` is reserved in C++
  tderef typedefref;
  tsym* typesym = nullptr;  // the type's symbol at creation; may be nil
  tderef typesymref;
};

struct ttypenode_class : tnode_class {
  ttypenode* (*create_type_node)(tdef* def);
};
extern const ttypenode_class* typenode_class;

// ---------------------------------------------------------------------------
// The address of a type's run-time type information.

// Which table of a type is meant: the type information itself, or an
// enumeration's ordinal-to-name or name-to-ordinal table.
enum Trttidatatype : std::uint8_t { rdt_normal, rdt_ord2str, rdt_str2ord };

class trttinode : public tnode {
  QXC_NODE_CLASS(trttinode, tnode)

 public:
  trttinode(tdef* def, trttitype rttitype, Trttidatatype rttidatatype);
  explicit trttinode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  trttitype rttitype = fullrtti;
  tdef* rttidef = nullptr;
  tderef rttidefref;
  Trttidatatype rttidatatype = rdt_normal;
};

struct trttinode_class : tnode_class {
  trttinode* (*create_rtti)(tdef* def, trttitype rttitype, Trttidatatype rttidatatype);
};
extern const trttinode_class trttinode_class_record;
extern const trttinode_class* rttinode_class;

// ---------------------------------------------------------------------------
// Assignments: `left` receives the value of `right`.

// The kind of a compound assignment; stored, compared and copied only.
enum tassigntype : std::uint8_t { at_normal, at_plus, at_minus, at_star, at_slash };

class tassignmentnode : public tbinarynode {
  QXC_NODE_CLASS(tassignmentnode, tbinarynode)

 public:
  tassignmentnode(tnode* left, tnode* right);
  explicit tassignmentnode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool after_first_pass) override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  // True when the right side's type is Char or a string type.
  virtual bool right_is_char_or_string();

  tassigntype assigntype = at_normal;
};

struct tassignmentnode_class : tnode_class {
  tassignmentnode* (*create_assignment)(tnode* left, tnode* right);
  tassignmentnode* (*create_internal_assignment)(tnode* left, tnode* right);
};
extern const tassignmentnode_class tassignmentnode_class_record;
extern const tassignmentnode_class* assignmentnode_class;

// The assignment whose right side is being type-checked or taken through the
// first pass; nil otherwise.  Saved and restored around every use.
extern tassignmentnode* current_assignment_node;

// ---------------------------------------------------------------------------
// Array constructors: one node per element, `left` the element, `right` the
// next node of the list; an empty list is one node with both nil.

class tarrayconstructornode : public tbinarynode {
  QXC_NODE_CLASS(tarrayconstructornode, tbinarynode)

 public:
  tarrayconstructornode(tnode* element, tnode* next);
  explicit tarrayconstructornode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  // Set where an array value is accepted; neither stored nor copied.
  bool allow_array_constructor = false;
};

struct tarrayconstructornode_class : tnode_class {
  tarrayconstructornode* (*create_array_constructor)(tnode* element, tnode* next);
};
extern const tarrayconstructornode_class tarrayconstructornode_class_record;
extern const tarrayconstructornode_class* arrayconstructornode_class;

// A range element of an array constructor: `left` the low, `right` the high
// end; it stands as the `left` of a `tarrayconstructornode`.
class tarrayconstructorrangenode : public tbinarynode {
  QXC_NODE_CLASS(tarrayconstructorrangenode, tbinarynode)

 public:
  tarrayconstructorrangenode(tnode* low, tnode* high);
  explicit tarrayconstructorrangenode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
};

struct tarrayconstructorrangenode_class : tnode_class {
  tarrayconstructorrangenode* (*create_range_element)(tnode* low, tnode* high);
};
extern const tarrayconstructorrangenode_class* arrayconstructorrangenode_class;

bool array_constructor_has_range(const tnode* node);
bool is_empty_array_constructor(const tnode* node);
void force_array_constructor_type(tnode* node, tdef* def);
void convert_array_constructor_elements(tnode* node);

// Puts the globals of this unit back to their start-up values.
void reset_nld_state();

}  // namespace qxc
