// The basic nodes of every routine body: the empty statement, the error
// placeholder, statement lists and blocks, inline assembler blocks, the
// parser's specialisation placeholder, the compiler's temporaries and the
// builders of statement lists.
//
// The basic nodes `tnothingnode`, `terrornode`, `tstatementnode` (statement
// lists, freed element by element), `tblocknode`, `tasmnode` (with position
// markers, `nf_get_asm_position`) and `tspecializenode` with their class
// records and class variables, `tree_has_no_exit`; the temp information
// record `ttempinfo` with `ttempinfoflag`, `ttempinfoaccessor`
// (`tempinfoaccessor_class`), the temp node classes `ttempcreatenode`,
// `ttemprefnode`, `ttempdeletenode` with the temp flag helpers, and the
// statement-list builders (`create_internal_block`, `chain_statement`,
// `last_statement_of_block`, `replace_complex_expression_by_temp`).
#pragma once

#include <cstdint>
#include <string>

#include "codegen/cgbase.h"
#include "codegen/tgobj.h"
#include "driver/enumset.h"
#include "nodes/node.h"
#include "symbols/symtype.h"

namespace qxc {

class TAsmList;
class tai;
class tdef;
class tsym;
class tspecializationcontext;  // parser: the state of one specialisation

// ---------------------------------------------------------------------------
// The empty statement.
class tnothingnode : public tnode {
  QXC_NODE_CLASS(tnothingnode, tnode)

  tnothingnode();
  explicit tnothingnode(tnode_empty_tag e) : tnode(e) {}

  tnode* check_types() override;
  tnode* first_pass() override;
};

struct tnothingnode_class : tnode_class {
  tnothingnode* (*create_nothing)();
};
extern const tnothingnode_class tnothingnode_class_record;
extern const tnothingnode_class* nothingnode_class;

// ---------------------------------------------------------------------------
// Stands for an expression whose checking failed: its type check marks it
// with nf_error and sets error_already_reported, so that every enclosing
// node inherits the error without a second message.
class terrornode : public tnode {
  QXC_NODE_CLASS(terrornode, tnode)

  terrornode();
  explicit terrornode(tnode_empty_tag e) : tnode(e) {}

  tnode* check_types() override;
  tnode* first_pass() override;
};

struct terrornode_class : tnode_class {
  terrornode* (*create_error_node)();
};
extern const terrornode_class terrornode_class_record;
extern const terrornode_class* errornode_class;

// ---------------------------------------------------------------------------
// One element of a statement list: `left` is the statement, `right` the next
// element (a tstatementnode or nil).  The list owns its elements and their
// statements; it is freed element by element, not recursively, so that very
// long lists do not nest destructor calls.
class tstatementnode : public tbinarynode {
  QXC_NODE_CLASS(tstatementnode, tbinarynode)

  tstatementnode(tnode* statement, tnode* next);
  explicit tstatementnode(tnode_empty_tag e) : tbinarynode(e) {}
  ~tstatementnode() override;

  // A bare list stops after the first statement that reported an error.
  tnode* check_types() override;
  tnode* first_pass() override;
  // Drops empty statements and flattens a nested block of one statement
  // unless the block carries nf_usercode_entry (or nf_block_with_exit and
  // an exit statement).
  tnode* try_simplify(bool after_first_pass) override;
  // Prints the list as a flat sequence of statements.
  void dump_tree(std::string& text) const override;
};

struct tstatementnode_class : tnode_class {
  tstatementnode* (*create_statement)(tnode* statement, tnode* next);
};
extern const tstatementnode_class tstatementnode_class_record;
extern const tstatementnode_class* statementnode_class;

// ---------------------------------------------------------------------------
// A block: `left` is the first element of its statement list (a
// tstatementnode or nil).  Every statement of a block is checked, also
// after an error in an earlier one; the block's type is that of its last
// statement.
class tblocknode : public tunarynode {
  QXC_NODE_CLASS(tblocknode, tunarynode)

  explicit tblocknode(tnode* first);
  explicit tblocknode(tnode_empty_tag e) : tunarynode(e) {}
  ~tblocknode() override;

  tnode* check_types() override;
  tnode* first_pass() override;
  // A block of one block gives the inner one (with this block's
  // nf_usercode_entry and nf_block_with_exit); a block of one empty
  // statement becomes an empty block.
  tnode* try_simplify(bool after_first_pass) override;
};

struct tblocknode_class : tnode_class {
  tblocknode* (*create_block)(tnode* first);
};
extern const tblocknode_class tblocknode_class_record;
extern const tblocknode_class* blocknode_class;

// ---------------------------------------------------------------------------
// An inline assembler block.  A node that carries nf_get_asm_position is a
// position marker: it owns no list and only stands for a position in the
// generated code, which code generation records in `position_item`.
class tasmnode : public tnode {
  QXC_NODE_CLASS(tasmnode, tnode)

  explicit tasmnode(TAsmList* list);
  explicit tasmnode(tnode_empty_tag e) : tnode(e) {}
  ~tasmnode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* check_types() override;
  tnode* first_pass() override;
  // Two assembler blocks are never equal.
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  bool is_position_marker() const { return flags.contains(nf_get_asm_position); }

  TAsmList* asm_list = nullptr;  // owned
  tai* position_item = nullptr;  // an item of the routine's code list
  std::uint8_t has_register_list = 0;
};

struct tasmnode_class : tnode_class {
  tasmnode* (*create_asm)(TAsmList* list);
  tasmnode* (*create_position_marker)();
};
extern const tasmnode_class tasmnode_class_record;
extern const tasmnode_class* asmnode_class;

// ---------------------------------------------------------------------------
// The parser's placeholder for an explicit specialisation of `sym` applied
// to `left`; the parser takes the fields back out when it resolves it, so
// such a node never reaches the first pass and is never stored.
class tspecializenode : public tunarynode {
  QXC_NODE_CLASS(tspecializenode, tunarynode)

  tspecializenode(tnode* left, std::uint8_t flag, tsym* symbol);
  explicit tspecializenode(tnode_empty_tag e) : tunarynode(e) {}

  tnode* check_types() override;
  tnode* first_pass() override;
  tnode* copy_node() const override;

  tsym* sym = nullptr;
  std::uint8_t parser_flag = 0;
  tspecializationcontext* context = nullptr;
  // The structure whose member is specialised when `inherited` made the
  // node: the member is then read from it as an inherited member.
  tdef* structure_context = nullptr;
};

struct tspecializenode_class : tnode_class {
  tspecializenode* (*create_specialize)(tnode* left, std::uint8_t flag, tsym* symbol);
  tspecializenode* (*create_specialize_with_context)(tnode* left, std::uint8_t flag, tsym* symbol,
                                                     tspecializationcontext* context);
};
extern const tspecializenode_class tspecializenode_class_record;
extern const tspecializenode_class* specializenode_class;

// True when the tree holds no exit statement; nothing below an exit
// statement is looked at.
bool tree_has_no_exit(tnode* node);

// ---------------------------------------------------------------------------
// Temporaries.  One record describes a temp; its creation node, every
// reference to it and its deletion node share it.

enum ttempinfoflag : std::uint8_t {
  ti_may_be_in_reg,
  ti_valid,
  ti_nextref_set_hookoncopy_nil,
  ti_addr_taken,
  ti_executeinitialisation,
  ti_reference,
  ti_readonly,
  ti_nofini,
  ti_const,
  ti_no_final_regsync,
  ti_cleanup_only
};
static_assert(static_cast<int>(ti_cleanup_only) == 10);
using ttempinfoflags = enumset<ttempinfoflag, 4>;

class ttempcreatenode;

// Freed by the temp's deletion node (with `withnode` and `tempinitcode`); a
// creation node without a deletion node leaves it allocated.
struct ttempinfo {
  ttempinfoflags flags;
  // The record of the copy while a tree holding the creation node is copied.
  ttempinfo* copy_link = nullptr;
  tdef* temptypedef = nullptr;
  tderef temptypedefref;
  ttemptype temptype = tt_none;
  ttempcreatenode* owner = nullptr;
  tnode* withnode = nullptr;  // owned: a copy of the expression the temp stands for
  tlocation location;         // filled by code generation
  tnode* tempinitcode = nullptr;  // owned
};

// Every change of a temp record's flags goes through `store_field` of the
// class in tempinfoaccessor_class, so that a back end can watch them.
class ttempinfoaccessor : public TObject {
  QXC_CLASS(ttempinfoaccessor, TObject)

  static void store_field(ttempinfoflags& field, ttempinfoflags value);
};

struct ttempinfoaccessor_class {
  const TClassInfo* info;
  void (*store_field)(ttempinfoflags& field, ttempinfoflags value);
};
extern const ttempinfoaccessor_class ttempinfoaccessor_class_record;
extern const ttempinfoaccessor_class* tempinfoaccessor_class;

class ttempbasenode : public tnode {
  QXC_CLASS(ttempbasenode, tnode)

  explicit ttempbasenode(tnodetype nodetype);
  explicit ttempbasenode(tnode_empty_tag e);

  ttempinfo* tempinfo = nullptr;
};

class ttempcreatenode : public ttempbasenode {
  QXC_NODE_CLASS(ttempcreatenode, ttempbasenode)

  ttempcreatenode(tdef* type, std::int64_t size, ttemptype temptype, bool may_be_in_register);
  explicit ttempcreatenode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;

  ~ttempcreatenode() override;

  std::int64_t size = 0;
  tnode* init_value = nullptr;  // what tempinitcode was built from; stored in unit files
  // A node read from a compiled-unit file holds its record until a read
  // deletion links to it, so that a tree whose reading or linking fails
  // frees its temps.
  bool owns_loaded_record = false;
  // Set once a deletion was made for the temp: the deletion frees the
  // record. A persistent temp that never gets one (a block literal on the
  // stack lives to the end of its routine) is freed with this node.
  mutable bool deletion_made = false;
};

struct ttempcreatenode_class : tnode_class {
  ttempcreatenode* (*create_temp)(tdef* type, std::int64_t size, ttemptype temptype, bool may_be_in_register);
  ttempcreatenode* (*create_temp_for_node)(tdef* type, std::int64_t size, ttemptype temptype,
                                           bool may_be_in_register, tnode* expression);
  ttempcreatenode* (*create_with_initial_value)(tdef* type, std::int64_t size, ttemptype temptype,
                                                bool may_be_in_register, tnode* value);
  ttempcreatenode* (*create_reference_temp)(tdef* type, std::int64_t size, ttemptype temptype,
                                            bool may_be_in_register, tnode* expression, bool read_only);
};
extern const ttempcreatenode_class ttempcreatenode_class_record;
extern const ttempcreatenode_class* tempcreatenode_class;

class ttemprefnode : public ttempbasenode {
  QXC_NODE_CLASS(ttemprefnode, ttempbasenode)

  explicit ttemprefnode(const ttempcreatenode* creation);
  explicit ttemprefnode(tnode_empty_tag e);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void resolve_node_links() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  void flag_as_written() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;

  std::int32_t create_index = 0;  // the creation node's index while a tree is read
};

struct ttemprefnode_class : tnode_class {
  ttemprefnode* (*create_temp_ref)(const ttempcreatenode* creation);
};
extern const ttemprefnode_class ttemprefnode_class_record;
extern const ttemprefnode_class* temprefnode_class;

class ttempdeletenode : public ttempbasenode {
  QXC_NODE_CLASS(ttempdeletenode, ttempbasenode)

  explicit ttempdeletenode(const ttempcreatenode* creation);
  explicit ttempdeletenode(tnode_empty_tag e);
  ~ttempdeletenode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void resolve_node_links() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;

  std::uint8_t release_to_normal = 0;
  std::int32_t create_index = 0;
};

struct ttempdeletenode_class : tnode_class {
  ttempdeletenode* (*create_temp_delete)(const ttempcreatenode* creation);
  ttempdeletenode* (*create_release_to_normal)(const ttempcreatenode* creation);
};
extern const ttempdeletenode_class ttempdeletenode_class_record;
extern const ttempdeletenode_class* tempdeletenode_class;

// The flags of the record of a temp node.
ttempinfoflags get_temp_info_flags(const ttempbasenode* node);
void set_temp_info_flags(ttempbasenode* node, ttempinfoflags flags);
void include_temp_info_flag(ttempbasenode* node, ttempinfoflag flag);
void exclude_temp_info_flag(ttempbasenode* node, ttempinfoflag flag);

// ---------------------------------------------------------------------------
// Statement lists that the compiler assembles itself: a block and a cursor
// on its last element, to which statements are appended.

// A block holding one empty statement; the cursor is its element.
tblocknode* create_internal_block(tstatementnode*& cursor);
// Appends the statement after the cursor and moves the cursor to it;
// internal error 200204201 when the cursor already has a successor.
void chain_statement(tstatementnode*& cursor, tnode* statement);
// Nil for an empty block.
tstatementnode* last_statement_of_block(tblocknode* block);
// A typed expression costlier than 4 moves into a persistent reference temp
// whose creation is appended to the block (made when the cursor is nil);
// the expression becomes a reference to the temp.  Nil when it stays.
ttempcreatenode* replace_complex_expression_by_temp(tnode*& expression, tblocknode*& block,
                                                    tstatementnode*& cursor, std::int64_t size, bool read_only);

}  // namespace qxc
