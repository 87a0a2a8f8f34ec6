// The array constructor nodes: bracketed element lists with their ranges,
// typed as an array where the place accepts one and as a set otherwise.
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/htypechk.h"
#include "nodes/ncnv.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

tarrayconstructornode* next_of(tarrayconstructornode* node) {
  // The unchecked cast relies on `right` of a list node being nil or another list node. Nil comes
  // through as nil, which is what ends the loops over a list.
  return static_cast<tarrayconstructornode*>(node->right);
}

// Whether the elements are passed as variant records (array of const).
bool in_variant_mode(const tnode* node) {
  // The flag is tested first because it holds even before the type check, while `resultdef` may
  // still be nil.
  if (node->flags.contains(nf_forcevaria)) return true;
  const tdef* def = node->resultdef;
  return def != nullptr && def->def_kind == arraydef &&
         static_cast<const tarraydef*>(def)->array_options.contains(ado_IsVariant);
}

}  // namespace

// ---------------------------------------------------------------------------
// tarrayconstructornode

tarrayconstructornode::tarrayconstructornode(tnode* element, tnode* next)
    : tbinarynode(arrayconstructorn, element, next) {}

tarrayconstructornode::tarrayconstructornode(tnode_empty_tag e) : tbinarynode(e) {}

// `allow_array_constructor` takes no part in the comparison.
bool tarrayconstructornode::compare_contents(const tnode* other) const {
  return tbinarynode::compare_contents(other);
}

// A copy stands where nothing has said yet that an array may stand, so
// `allow_array_constructor` stays false in it.
tnode* tarrayconstructornode::copy_node() const { return tbinarynode::copy_node(); }

// Types the whole list from its head: each element is checked, one common element type is worked
// out, and an array type with the bounds 0 to count - 1 is attached. When a set is wanted instead,
// the returned node takes the place of this one.
tnode* tarrayconstructornode::check_types() {
  // A range forces the set form even where an array is accepted, so `[1..3, 5]` becomes a set
  // either way.
  if (!allow_array_constructor || array_constructor_has_range(this)) {
    // The driver frees this list; the set is built from a copy of it.
    auto* copy = static_cast<tarrayconstructornode*>(copy_node_tree(this));
    return array_constructor_to_set(copy, true);
  }

  tdef* common = nullptr;
  tnodetype common_nodetype = emptynode;
  bool variant = false;
  asizeint count = 0;
  for (tarrayconstructornode* hp = this; hp != nullptr; hp = next_of(hp)) {
    // An empty list is one node without an element. Skipping it leaves `count` at 0 and `common`
    // nil, which the code after the loop relies on.
    if (hp->left == nullptr) continue;
    check_types_in_place(hp->left);
    record_variable_access(hp->left, vs_read, tvarstateflags{vsf_must_be_valid});
    ++count;
    tdef* element = hp->left->resultdef;
    if (common == nullptr) {
      common = element;
      common_nodetype = hp->left->nodetype;
      continue;
    }
    tequaltype rating;
    // For `[nil, p]` the type of `p` replaces that of nil, so later elements are rated against
    // `p`. If the two are incompatible, nil's type stays and the test below sees the poor rating.
    if (common_nodetype == niln) {
      // A nil first element takes the type of what follows it.
      rating = rate_implicit_conversion(element, common, hp->left->nodetype);
      if (rating != te_incompatible) {
        common = element;
        common_nodetype = hp->left->nodetype;
      }
    } else {
      rating = rate_implicit_conversion(common, element, hp->left->nodetype);
    }
    // Integers of different types never make the list variant; the common type widens instead.
    // With a first element of range 0..255 and a second of 0..65535, the second type becomes the
    // common one; in the opposite order the first is kept. Other mismatches turn the list variant
    // only if the node's flag permits it, and otherwise the common type stays as it is.
    if (!variant && rating < te_equal) {
      if (!(is_integer_type(element) && is_integer_type(common))) {
        if (flags.contains(nf_novariaallowed)) variant = true;
      } else if (range_fits_within(common, element)) {
        common = element;
      }
    }
  }

  // Void stands for "no element type of its own". The assignment node looks for exactly this to
  // recognise `[]` given to a dynamic array.
  if (common == nullptr || variant || is_array_of_const_type(common) || is_open_array_type(common))
    common = void_type;
  // Three elements give the bounds 0..2, an empty list 0..-1.
  tarraydef* def = carraydef->construct(0, count - 1, longint_type);
  def->array_options.include(ado_IsConstructor);
  // This option carries the decision to the later steps, where `in_variant_mode` reads it back.
  if (variant) def->array_options.include(ado_IsVariant);
  def->assign_element_def(common);
  resultdef = def;
  return nullptr;
}

tnode* tarrayconstructornode::first_pass() {
  const bool variant = in_variant_mode(this);
  if (left != nullptr) {
    // Conversions must be in place before the loop below, since they may put a new node into an
    // element's slot and that node needs its first pass too.
    convert_array_constructor_elements(this);
    for (tarrayconstructornode* hp = this; hp != nullptr; hp = next_of(hp)) {
      if (hp->left == nullptr) continue;
      first_pass_in_place(hp->left);
      if (!variant && current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);
    }
  }
  // Until here a variant list has void as its element type; now that the elements are converted,
  // the type becomes the variant record. If the system symbol is not found, the type stays
  // unchanged.
  if (variant && resultdef != nullptr && resultdef->def_kind == arraydef) {
    ttypesym* varrec = find_system_type_symbol("TVARREC");
    if (varrec != nullptr) static_cast<tarraydef*>(resultdef)->assign_element_def(varrec->type_def);
  }
  expectloc = LOC_CREFERENCE;
  return nullptr;
}

// ---------------------------------------------------------------------------
// tarrayconstructorrangenode

tarrayconstructorrangenode::tarrayconstructorrangenode(tnode* low, tnode* high)
    : tbinarynode(arrayconstructorrangen, low, high) {}

tarrayconstructorrangenode::tarrayconstructorrangenode(tnode_empty_tag e) : tbinarynode(e) {}

tnode* tarrayconstructorrangenode::check_types() {
  check_types_in_place(left);
  check_types_in_place(right);
  record_variable_access(left, vs_read, tvarstateflags{vsf_must_be_valid});
  record_variable_access(right, vs_read, tvarstateflags{vsf_must_be_valid});
  // The range takes the type of its low end, and the high end is not compared with it here. After
  // an error `resultdef` is left untouched.
  if (!error_already_reported) resultdef = left->resultdef;
  return nullptr;
}

// A range is only meaningful in a set; the type check of a list with a range
// has made a set of it, so one that is still here is misplaced.
tnode* tarrayconstructorrangenode::first_pass() {
  emit_message_guarded(parser_e_illegal_expression);
  return nullptr;
}

// ---------------------------------------------------------------------------
// List queries and services

bool array_constructor_has_range(const tnode* node) {
  // Only the list's own elements are examined, so a range inside a nested list is not found. A nil
  // list gives false.
  for (const tnode* hp = node; hp != nullptr; hp = static_cast<const tbinarynode*>(hp)->right) {
    const tnode* element = static_cast<const tbinarynode*>(hp)->left;
    if (element != nullptr && element->nodetype == arrayconstructorrangen) return true;
  }
  return false;
}

bool is_empty_array_constructor(const tnode* node) {
  // Only an array constructor has the element and next links to look at.
  if (node == nullptr || node->nodetype != arrayconstructorn) return false;
  const auto* list = static_cast<const tbinarynode*>(node);
  return list->left == nullptr && list->right == nullptr;
}

void force_array_constructor_type(tnode* node, tdef* def) {
  // The list must already have been type-checked as an array, because its array type is changed in
  // place below.
  if (node == nullptr || node->nodetype != arrayconstructorn || node->resultdef == nullptr ||
      node->resultdef->def_kind != arraydef)
    report_internal_error(2026122724);
  auto* arraydef_ = static_cast<tarraydef*>(node->resultdef);
  arraydef_->assign_element_def(def);
  arraydef_->array_options.include(ado_IsConstructor);
  // With the option left on, the first pass would still treat the list as variant and overwrite
  // `def` with the variant record type.
  arraydef_->array_options.exclude(ado_IsVariant);
  for (auto* hp = static_cast<tarrayconstructornode*>(node); hp != nullptr; hp = next_of(hp))
    if (hp->left != nullptr) wrap_in_type_conversion(hp->left, def);
}

void convert_array_constructor_elements(tnode* node) {
  // The mode is read once, from the node passed in, so callers must pass the head of the list:
  // that is the node whose type check attached the array type.
  const bool variant = in_variant_mode(node);
  for (auto* hp = static_cast<tarrayconstructornode*>(node); hp != nullptr; hp = next_of(hp)) {
    if (hp->left == nullptr) continue;
    check_types_in_place(hp->left);
    if (variant) insert_varargs_conversion(hp->left, false);
  }
}

// ---------------------------------------------------------------------------
// Class records and class variables.

namespace {

tarrayconstructornode* new_array_constructor(tnode* element, tnode* next) {
  return new tarrayconstructornode(element, next);
}

tarrayconstructorrangenode* new_range_element(tnode* low, tnode* high) {
  return new tarrayconstructorrangenode(low, high);
}

}  // namespace

const tarrayconstructornode_class tarrayconstructornode_class_record{
    {tarrayconstructornode::static_class(), bare_node<tarrayconstructornode>, load_node<tarrayconstructornode>},
    new_array_constructor};
// Code that creates lists through this pointer gets whatever class the record it points to builds.
const tarrayconstructornode_class* arrayconstructornode_class = &tarrayconstructornode_class_record;

// The header declares only the pointer below, not this record, so as a namespace-level constant it
// is visible in this unit alone.
const tarrayconstructorrangenode_class tarrayconstructorrangenode_class_record{
    {tarrayconstructorrangenode::static_class(), bare_node<tarrayconstructorrangenode>,
     load_node<tarrayconstructorrangenode>},
    new_range_element};
const tarrayconstructorrangenode_class* arrayconstructorrangenode_class = &tarrayconstructorrangenode_class_record;

}  // namespace qxc
