// The nodes that compute or use addresses: the method-table address of a
// class, enclosing frames, address-of, dereference, field access and indexing.
//
// The memory-access nodes `tloadvmtaddrnode`, `tloadparentfpnode`
// (`tloadparentfpkind`), `taddrnode` (`taddrnodeflag` with its dump names),
// `tderefnode`, `tsubscriptnode`, `tvecnode` with their passes, copy,
// comparison, stored form and dumps, their class records and class variables;
// `is_big_untyped_address`; `index_type_for_indexing` (the type an index is
// converted to, by the indexed type); the parser's hook
// `lookup_current_specialization`.
#pragma once

#include <cstdint>

#include "driver/enumset.h"
#include "nodes/node.h"
#include "symbols/symtype.h"

namespace qxc {

class tfieldvarsym;
class tprocdef;

// ---------------------------------------------------------------------------
// The address of a class's virtual method table; `left` is a type node, a
// class instance or a class reference.

class tloadvmtaddrnode : public tunarynode {
  QXC_NODE_CLASS(tloadvmtaddrnode, tunarynode)

 public:
  explicit tloadvmtaddrnode(tnode* operand);
  explicit tloadvmtaddrnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  // The receiver of an Objective-C class-method message, or the self value
  // of a constructor called through a class-reference type node.  Not
  // stored in compiled-unit files.
  bool is_message_receiver = false;
};

struct tloadvmtaddrnode_class : tnode_class {
  tloadvmtaddrnode* (*create_load_vmt_address)(tnode* operand);
};
extern const tloadvmtaddrnode_class* loadvmtaddrnode_class;

// The specialisation the parser is building, which the class reference of
// a generic naming itself stands for; nil (or no hook) outside one.  The
// parser installs it.
using tcurrentspecializationfunction = tdef* (*)();
extern tcurrentspecializationfunction lookup_current_specialization;

// ---------------------------------------------------------------------------
// The frame pointer of an enclosing routine; `left` is always nil.

enum tloadparentfpkind : std::uint8_t {
  lpf_forpara,  // passed as hidden parameter to a nested routine
  lpf_forload   // used to reach a variable of the enclosing routine
};

class tloadparentfpnode : public tunarynode {
  QXC_NODE_CLASS(tloadparentfpnode, tunarynode)

 public:
  tloadparentfpnode(tprocdef* parentpd, tloadparentfpkind kind);
  explicit tloadparentfpnode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  tprocdef* parentpd = nullptr;  // the routine whose frame is wanted
  tderef parentpdref;
  tloadparentfpkind kind = lpf_forpara;
};

struct tloadparentfpnode_class : tnode_class {
  tloadparentfpnode* (*create_load_parent_frame_pointer)(tprocdef* parentpd, tloadparentfpkind kind);
};
extern const tloadparentfpnode_class* loadparentfpnode_class;

// ---------------------------------------------------------------------------
// Address-of.

// Bit n of `taddrnodeflags` is value n.
enum taddrnodeflag : std::uint8_t {
  anf_ofs,       // only the offset part of the address is wanted
  anf_typedaddr  // the result is a typed pointer
};
using taddrnodeflags = enumset<taddrnodeflag, 4>;
inline constexpr std::size_t taddrnodeflag_count = static_cast<std::size_t>(anf_typedaddr) + 1;
// The names of the flags as tree dumps print them.
extern const char* const taddrnodeflag_names[taddrnodeflag_count];

class taddrnode : public tunarynode {
  QXC_NODE_CLASS(taddrnode, tunarynode)

 public:
  explicit taddrnode(tnode* operand);
  explicit taddrnode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool after_first_pass) override;
  void flag_as_written() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_header(std::string& text) const override;

  virtual void set_routine_address_type();
  // True when it handled the innermost node of the operand.
  virtual bool check_types_special_address(tnode* innermost);

  // The procedure-variable type wanted when a routine's address is taken.
  tdef* procvar_type = nullptr;
  tderef procvar_typeref;
  taddrnodeflags addrnodeflags;
  // Note the operand as written and read; neither stored nor copied, so a
  // loaded or copied node has it false.
  bool mark_read_written = false;
  // What check_types_special_address built in place of the node, handed
  // to the type check; nil otherwise.
  tnode* special_replacement = nullptr;
};

struct taddrnode_class : tnode_class {
  taddrnode* (*create_address_of)(tnode* operand);
  taddrnode* (*create_internal_address_of)(tnode* operand);
  taddrnode* (*create_internal_address_of_unmarked)(tnode* operand);
};
extern const taddrnode_class* addrnode_class;

// An address-of node without a typed result whose operand is larger than
// one byte.
bool is_big_untyped_address(const tnode* node);

// ---------------------------------------------------------------------------
// Pointer dereference.

class tderefnode : public tunarynode {
  QXC_NODE_CLASS(tderefnode, tunarynode)

 public:
  explicit tderefnode(tnode* operand);
  explicit tderefnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  void flag_as_written() override;
};

struct tderefnode_class : tnode_class {
  tderefnode* (*create_deref)(tnode* operand);
};
extern const tderefnode_class* derefnode_class;

// ---------------------------------------------------------------------------
// Record and object field access.

class tsubscriptnode : public tunarynode {
  QXC_NODE_CLASS(tsubscriptnode, tunarynode)

 public:
  tsubscriptnode(tfieldvarsym* fieldsym, tnode* operand);
  explicit tsubscriptnode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  void flag_as_written() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  tfieldvarsym* fieldsym = nullptr;
  tderef fieldsymref;
};

struct tsubscriptnode_class : tnode_class {
  tsubscriptnode* (*create_field_access)(tfieldvarsym* fieldsym, tnode* operand);
};
extern const tsubscriptnode_class* subscriptnode_class;

// ---------------------------------------------------------------------------
// Indexing: `left` the indexed value, `right` the index.

class tvecnode : public tbinarynode {
  QXC_NODE_CLASS(tvecnode, tbinarynode)

 public:
  tvecnode(tnode* value, tnode* index);
  explicit tvecnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  void flag_as_written() override;

  virtual void set_element_location();
  // The range check of an open-array index; nil when none is built.
  virtual tnode* add_dynamic_range_check();
};

struct tvecnode_class : tnode_class {
  tvecnode* (*create_index)(tnode* value, tnode* index);
};
extern const tvecnode_class* vecnode_class;

// The type an index of a value of `operand_type` is converted to; `index`
// is the type-checked index.
tdef* index_type_for_indexing(tdef* operand_type, tnode* index);

}  // namespace qxc
