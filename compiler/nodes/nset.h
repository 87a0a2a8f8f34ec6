// Set and case nodes: set elements and ranges, the `in` test, and the case
// statement with its tree of labels and its list of statement blocks.
//
// `tsetelementnode`, `tinnode`, `trangenode`, `tcasenode` with the case label
// tree (`tcaselabel`, `tcaseblock`, `TLinkedListCaseLabelItem`) and its
// queries and services.
#pragma once

#include <cstdint>
#include <memory>

#include "driver/classes/cclasses.h"
#include "driver/constint.h"
#include "nodes/node.h"

namespace qxc {

class tlabelnode;
class tstringconstnode;

// `setelementn`: `left` the element or lower bound, `right` the upper bound
// of an element range or nil.
class tsetelementnode : public tbinarynode {
  QXC_NODE_CLASS(tsetelementnode, tbinarynode)

 public:
  // The virtual constructor `create_set_element`.
  tsetelementnode(tnode* left, tnode* right);
  explicit tsetelementnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
};

// `inn`: `left` the element, `right` the set.
class tinnode : public tbinopnode {
  QXC_NODE_CLASS(tinnode, tbinopnode)

 public:
  // The virtual constructor `create_in`.
  tinnode(tnode* element, tnode* set);
  explicit tinnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool forinline) override;
};

// `rangen`: the bounds of a set-constructor range or a case label.
class trangenode : public tbinarynode {
  QXC_NODE_CLASS(trangenode, tbinarynode)

 public:
  // The virtual constructor `create_range`: a narrow string constant low
  // bound with a character constant high bound makes the high bound a
  // one-character string constant.
  trangenode(tnode* low, tnode* high);
  explicit trangenode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
};

enum TLabelType : std::uint8_t { ltOrdinal, ltConstString };

struct tcaselabel;
using pcaselabel = tcaselabel*;

// One label of a case node: a node of the binary search tree of labels.
// Ordinal labels use the values, string labels the string constants, which
// the label owns.
struct tcaselabel {
  std::int32_t block_index = 0;
  pcaselabel below = nullptr;  // the labels lower than this one
  pcaselabel above = nullptr;  // the labels higher than this one
  TAsmLabel* code_label = nullptr;  // set by code generation
  TLabelType label_type = ltOrdinal;
  Tconstexprint low_value;
  Tconstexprint high_value;
  tstringconstnode* low_string = nullptr;
  tstringconstnode* high_string = nullptr;
};

// One statement block of a case node; the labels are filled by code
// generation.
struct tcaseblock {
  TAsmLabel* code_label = nullptr;
  tlabelnode* goto_label = nullptr;
  tnode* statement = nullptr;  // owned
};
using pcaseblock = tcaseblock*;

// Groups the labels of one block while a string case is lowered.
class TLinkedListCaseLabelItem : public TLinkedListItem {
  QXC_CLASS(TLinkedListCaseLabelItem, TLinkedListItem)

 public:
  explicit TLinkedListCaseLabelItem(pcaselabel label);

  pcaselabel case_label = nullptr;
};

// `casen`: `left` is the selector.  The node owns the label tree, the block
// records with their statements, and the else statement.
class tcasenode : public tunarynode {
  QXC_NODE_CLASS(tcasenode, tunarynode)

 public:
  // The virtual constructor `create_case`.
  explicit tcasenode(tnode* selector);
  explicit tcasenode(tnode_empty_tag e);
  ~tcasenode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool forinline) override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_tree(std::string& text) const override;

  // The parser's operations.  A block number at or beyond the list's count
  // grows the list; adjacent ordinal ranges of one block merge; an
  // overlapping label is dropped with error 03037.  A string label keeps
  // copies of the two constants.
  void add_block(std::int32_t block_number, tnode* statement);
  void add_ordinal_label(std::int32_t block_number, const Tconstexprint& low, const Tconstexprint& high);
  void add_string_label(std::int32_t block_number, tstringconstnode* low, tstringconstnode* high);
  void set_else_block(tnode* statement);

  pcaselabel labels = nullptr;
  // `pcaseblock` items by block number; an item may be nil while the list grows.
  std::unique_ptr<TKZList> blocks;
  tnode* else_block = nullptr;
};

struct tsetelementnode_class : tnode_class {
  tsetelementnode* (*create_set_element)(tnode* left, tnode* right);
};
struct tinnode_class : tbinopnode_class {
  tinnode* (*create_in)(tnode* element, tnode* set);
};
struct trangenode_class : tnode_class {
  trangenode* (*create_range)(tnode* low, tnode* high);
};
struct tcasenode_class : tnode_class {
  tcasenode* (*create_case)(tnode* selector);
};

extern const tsetelementnode_class* setelementnode_class;
extern const tinnode_class* innode_class;
extern const trangenode_class* rangenode_class;
extern const tcasenode_class* casenode_class;

// Queries of a label tree for the code generators and optimisers.
std::int32_t count_case_labels(const tcaselabel* root);
// The high value of the label reached by following `above` to the end.
Tconstexprint highest_case_label_value(const tcaselabel* root);
// The low value of the label reached by following `below` to the end.
Tconstexprint lowest_case_label_value(const tcaselabel* root);

// The label-tree operations of the case node's overrides.
void free_case_label_tree(pcaselabel& root);
pcaselabel copy_case_label_tree(const tcaselabel* root);
void write_case_label_tree(Tcompilerqxufile& file, const tcaselabel* root);
pcaselabel read_case_label_tree(Tcompilerqxufile& file);
bool case_label_trees_equal(const tcaselabel* a, const tcaselabel* b);
bool case_block_lists_equal(const TKZList* a, const TKZList* b);

}  // namespace qxc
