// The root of the node tree: node kinds and flags, the node base classes with
// their virtual pass, copy, comparison, unit-file and dump operations.
//
// The node kinds' flags `tnodeflag`, the root `tnode` and the structural
// classes `tunarynode`, `tbinarynode`, `ttertiarynode`, `tbinopnode` with
// their construction (a new node takes the current block type, position,
// local switches and verbosity), ownership, copy (`copy_node_tree`),
// comparison (`node_trees_equal`, crosswise for swapable operators), parent
// links and operand swapping; the class-record head `tnode_class` with
// `finish_loading_node`; `get_node_optinfo`, `toggle_node_flag`,
// `constant_node_types`, `equality_flags` and the constant predicates
// (`node.cpp`); `node_initialisation`, which installs the tree copy as the
// hook through which records and objects copy their attached trees; the node
// class table `node_classes`, filled by `register_node_classes` from the
// class variables (`node_classes.cpp`).
//
// node_unitfile.cpp: node trees in compiled-unit files: the node record
// (marker, kind, number, common fields, then the class's fields and nested
// child records), entry 80 (`write_node_tree_entry`, `load_node_tree_entry`),
// `write_node`/`read_node`, the numbering of nodes that others refer to
// (`node_index_of`, `register_loaded_node`, `node_by_index`,
// `node_index_list`) and the link pass after loading;
// `node_tree_storage_initialisation` installs them in the inline-body hooks
// of routine definitions (`inline_tree_writer`, `inline_tree_loader` and the
// reference hooks); damaged entries (cut, oversized numbers, two records
// under one number, nesting beyond 10000 levels, unknown block types, bytes
// left over) end with 10014.
//
// node_dump.cpp: the tree dumps: `tnode.dump_header`, `dump_tree`, the
// structural classes' children, `dump_child_or_nil`, `dump_statement_list`,
// `dump_node_to_output`, `dump_indent` and `node_type_names`.
#pragma once

#include <cstdint>
#include <string>

#include "codegen/cgbase.h"
#include "driver/enumset.h"
#include "driver/finput.h"
#include "driver/globtype.h"
#include "driver/pasbase.h"
#include "scanner/scanner.h"
#include "symbols/symconst.h"
#include "symbols/symtype.h"

namespace qxc {

class tdef;
struct toptinfo;

// ---------------------------------------------------------------------------
// Node flags: bit n of `tnodeflags` is value n.
enum tnodeflag : std::uint8_t {
  nf_swapable,
  nf_swapped,
  nf_error,
  nf_pass1_done,
  nf_write,
  nf_modify,
  nf_address_taken,
  nf_is_funcret,
  nf_isproperty,
  nf_processing,
  nf_no_lvalue,
  nf_usercode_entry,
  nf_no_checkpointer,
  nf_memindex,
  nf_memseg,
  nf_callunique,
  nf_absolute,
  nf_is_currency,
  nf_has_pointerdiv,
  nf_short_bool,
  nf_isomod,
  nf_assign_done_in_right,
  nf_forcevaria,
  nf_novariaallowed,
  nf_explicit,
  nf_internal,
  nf_load_procvar,
  nf_inlineconst,
  nf_get_asm_position,
  nf_block_with_exit,
  nf_ignore_for_wpo
};
static_assert(static_cast<int>(nf_ignore_for_wpo) == 30);
using tnodeflags = enumset<tnodeflag, 4>;

using tnodetypeset = enumset<tnodetype, 32>;

class tnode;

// Marker argument of the bare constructors that `copy_node` and the load
// constructors use: every field starts zero or nil.
struct tnode_empty_tag {};
inline constexpr tnode_empty_tag tnode_empty{};

// ---------------------------------------------------------------------------
// Node class references.  Every node class family has a record of the
// constructors that are called through its class variable
// (`ordconstnode_class->create(...)`); the record type derives from this
// common head.  A back end installs a record of its own subclass at start-up.
struct tnode_class {
  const TClassInfo* info;
  // A bare instance of the class (every field zero), for `copy_node`.
  tnode* (*create_empty)();
  // The load constructor: a new node of the class read from the current
  // entry of a compiled-unit file; a node whose reading fails is freed
  // before the failure passes on.
  tnode* (*load_from_unit_file)(tnodetype nodetype, Tcompilerqxufile& file);
};

// The body of every load constructor of a class record.
tnode* finish_loading_node(tnode* node, tnodetype nodetype, Tcompilerqxufile& file);

// The two common entries of a class record for node class T: its bare
// instance and its load constructor.
template <class T>
tnode* bare_node() {
  return new T(tnode_empty);
}

template <class T>
tnode* load_node(tnodetype nodetype, Tcompilerqxufile& file) {
  return finish_loading_node(new T(tnode_empty), nodetype, file);
}

// Every concrete node class (one that can be instantiated) opens its body
// with this instead of QXC_CLASS: the class identity plus the bare instance
// that `copy_node` makes of the node's own class.  The class needs a
// constructor taking `tnode_empty_tag`.  It leaves the access at public.
// The abstract structural classes use QXC_CLASS.
#define QXC_NODE_CLASS(Name, Parent)                                         \
  QXC_CLASS(Name, Parent)                                                    \
                                                                             \
 public:                                                                     \
  ::qxc::tnode* create_empty_instance() const override {                     \
    return new Name(::qxc::tnode_empty);                                     \
  }

// ---------------------------------------------------------------------------
// The root node class.  A node owns its children and its optimiser record;
// `parent` and `resultdef` are plain references.
class tnode : public TObject {
  QXC_CLASS(tnode, TObject)

 public:
  explicit tnode(tnodetype nodetype);
  explicit tnode(tnode_empty_tag);
  ~tnode() override;

  tnode(const tnode&) = delete;
  tnode& operator=(const tnode&) = delete;

  // A bare instance of this node's own class (see QXC_NODE_CLASS).
  virtual tnode* create_empty_instance() const;

  // Reads the data of this class (each class its base's first) into a
  // bare instance; the load constructor of the class record calls it.
  virtual void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file);
  virtual void write_to_unit_file(Tcompilerqxufile& file);
  virtual void build_deref_data();
  virtual void resolve_deref_data();
  virtual void resolve_node_links();

  // The passes: nil when the node was updated in place, else a
  // replacement that the caller puts into the node's slot.
  virtual tnode* first_pass() = 0;
  virtual tnode* check_types() = 0;
  virtual tnode* try_simplify(bool after_first_pass);
  virtual void flag_as_written();
  // Implemented by the code-generating subclasses; reaching the base records
  // the node in `first_missing_code_generator` and raises `ENoCodeGenerator`
  // (see docs/architecture.md).
  virtual void generate_code();

  virtual bool compare_contents(const tnode* other) const;
  // Call `copy_node_tree`, not this, to copy a tree.
  virtual tnode* copy_node() const;

  virtual void dump_header(std::string& text) const;
  virtual void dump_children(std::string& text) const;
  virtual void dump_tree(std::string& text) const;

  virtual void set_parent_links();
  virtual bool has_child(const tnode* node) const;

  std::int32_t node_index = 0;
  tnodetype nodetype = emptynode;
  tblock_type blocktype = bt_none;
  TCGLoc expectloc = LOC_INVALID;
  tlocation location;
  tnode* parent = nullptr;
  tnodeflags flags;
  // How often the node runs relative to its routine, in hundredths, as the
  // code generator weighs its register uses; not copied or stored.
  std::int32_t execution_weight = 100;
  tdef* resultdef = nullptr;
  tderef resultdefref;
  tfileposinfo pos;
  tlocalswitches localswitches;
  std::uint32_t verbosity = 0;
  toptinfo* optinfo = nullptr;
};

// The class record of a family rooted at `tnode` with no constructor of its
// own beyond the common head.
extern const tnode_class tnode_class_record;

// Raised by `tnode::generate_code`: the routine being generated gets no code.
class ENoCodeGenerator : public Exception {
 public:
  ENoCodeGenerator() : Exception("No code generator") {}
};

// The first node met whose kind has no code generator yet, if any.
struct tmissingcodegenerator {
  bool found = false;
  tnodetype kind = emptynode;
  tfileposinfo pos{};
};
extern tmissingcodegenerator first_missing_code_generator;
// The fatal text at that node (and the record cleared); nothing without one.
void report_missing_code_generator();

class tunarynode : public tnode {
  QXC_CLASS(tunarynode, tnode)

 public:
  tunarynode(tnodetype nodetype, tnode* left);
  explicit tunarynode(tnode_empty_tag e) : tnode(e) {}
  ~tunarynode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;
  void set_parent_links() override;
  bool has_child(const tnode* node) const override;

  tnode* left = nullptr;
};

class tbinarynode : public tunarynode {
  QXC_CLASS(tbinarynode, tunarynode)

 public:
  tbinarynode(tnodetype nodetype, tnode* left, tnode* right);
  explicit tbinarynode(tnode_empty_tag e) : tunarynode(e) {}
  ~tbinarynode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;
  void set_parent_links() override;
  bool has_child(const tnode* node) const override;

  // Exchanges `left` and `right` and toggles `nf_swapped`.
  void swap_operands();

  tnode* right = nullptr;
};

class ttertiarynode : public tbinarynode {
  QXC_CLASS(ttertiarynode, tbinarynode)

 public:
  ttertiarynode(tnodetype nodetype, tnode* left, tnode* right, tnode* third);
  explicit ttertiarynode(tnode_empty_tag e) : tbinarynode(e) {}
  ~ttertiarynode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;
  void set_parent_links() override;
  bool has_child(const tnode* node) const override;

  tnode* third = nullptr;
};

// The base of the binary operators: operands may be compared crosswise when
// the node carries `nf_swapable`.
class tbinopnode : public tbinarynode {
  QXC_CLASS(tbinopnode, tbinarynode)

 public:
  tbinopnode(tnodetype nodetype, tnode* left, tnode* right);
  explicit tbinopnode(tnode_empty_tag e) : tbinarynode(e) {}

  bool compare_contents(const tnode* other) const override;
};

// Class record of the binary operators: `create_binary_operator` is the
// virtual constructor that the operator families share.
struct tbinopnode_class : tnode_class {
  tbinopnode* (*create_binary_operator)(tnodetype nodetype, tnode* left, tnode* right);
};

// An empty class the model names for lists of nodes.
class tnodelist : public TObject {
  QXC_CLASS(tnodelist, TObject)
};

// ---------------------------------------------------------------------------
extern const tnodetypeset constant_node_types;
extern const tnodeflags equality_flags;

bool node_trees_equal(const tnode* a, const tnode* b);
tnode* copy_node_tree(const tnode* node);
toptinfo* get_node_optinfo(tnode* node);
void toggle_node_flag(tnode* node, tnodeflag flag);

bool node_is_constant(const tnode* node);
bool node_is_integer_constant(const tnode* node);
bool node_is_char_constant(const tnode* node);
bool node_is_widechar_constant(const tnode* node);
bool node_is_boolean_constant(const tnode* node);
bool node_is_enum_constant(const tnode* node);
bool node_is_real_constant(const tnode* node);
bool node_is_pointer_constant(const tnode* node);
bool node_is_narrow_string_constant(const tnode* node);
bool node_is_wide_string_constant(const tnode* node);
bool node_is_string_or_char_constant(const tnode* node);

// ---------------------------------------------------------------------------
// The node classes by kind through which stored node trees are read back:
// entries 1 to 72 from the class variables, 0 and 73 to 75 nil, as is the
// entry of a class variable that is still nil.  Filled by
// `register_node_classes`, which the parser's start-up runs once after the
// back end has installed its classes.
extern const tnode_class* node_classes[tnodetype_count];

// The comparison operators: <, <=, >, >=, = and <>.
inline bool is_comparison(tnodetype t) { return t >= ltn && t <= unequaln; }
void register_node_classes();

// Installs the node tree's copy in the hook through which records and
// objects copy their attached trees.
void node_initialisation();

using tnodeprocedure = void (*)(tnode* node);

// Installed by the label node class: clears the link from a label node to
// its copy that copying a tree leaves behind; `copy_node_tree` calls it for
// every label of the copied tree.  Nil while there is no label class.
extern tnodeprocedure copied_label_link_clearer;

// ---------------------------------------------------------------------------
// Node trees in compiled-unit files (node_unitfile.cpp) and tree dumps
// (node_dump.cpp).

class TKZObjectList;

// The entry number of a stored node tree.
inline constexpr std::uint8_t node_tree_entry_number = 80;

// While one tree entry is read or written: item i is the node read under
// index i (not owned), and the counter of the indices handed out.
extern TKZObjectList* node_index_list;
extern std::int32_t node_index_counter;

// A whole tree as entry 80, and the tree of the next entry (which must be
// entry 80) with its node links resolved.
void write_node_tree_entry(Tcompilerqxufile& file, tnode* root);
tnode* load_node_tree_entry(Tcompilerqxufile& file);

// Installs the entry writer and reader, and the building and resolving of a
// tree's references, in the hooks through which routine definitions store
// their inline bodies.
void node_tree_storage_initialisation();

// One node record (nil allowed), read or written where a class stores a
// child.
void write_node(Tcompilerqxufile& file, tnode* node);
tnode* read_node(Tcompilerqxufile& file);

// The node's number in the tree being written, given on first use; nodes
// that refer to another node of the tree store this number.
std::int32_t node_index_of(tnode* node);
// While links are resolved: the node read under that number.
tnode* node_by_index(std::int32_t index);
void register_loaded_node(tnode* node);

// Printing: the current indentation (three blanks a level), the name of
// every node kind, and the helpers that node classes use for their part.
extern std::string dump_indent;
extern const char* const node_type_names[tnodetype_count];
void dump_child_or_nil(std::string& text, const tnode* node);
void dump_node_to_output(const tnode* node);
void dump_indent_more();
void dump_indent_less();
void dump_statement_list(std::string& text, const tnode* first);

}  // namespace qxc
