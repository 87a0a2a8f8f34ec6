// Set and case nodes: set elements and ranges, the `in` test with its
// folding, and the case statement: its label tree, its stored form and its
// lowering of string and Boolean cases.
#include "nodes/nset.h"

#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Shared flag set for recording a read of an operand whose value has to be defined already. The
// range, `in` and case nodes all pass it with vs_read.
const tvarstateflags must_be_valid{vsf_must_be_valid};

// The constant is type-checked before it is handed out, so a caller can return it from its own
// pass as a finished replacement with its type set.
tnode* boolean_constant(bool value) {
  tnode* n = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value ? 1 : 0), boolean_type, false);
  check_types_in_place(n);
  return n;
}

// The cast is unchecked: callers establish first that n is an ordinal or character constant. The
// result refers into the node, so it must not be used once that node is deleted or converted.
const Tconstexprint& ordinal_value(const tnode* n) { return static_cast<const tordconstnode*>(n)->value; }

// The replacement of an operator node by a user operator routine, or nil.
tnode* binary_overload(tnode* node) {
  // The overload search works on a local slot, and a replacement shows as a changed pointer. The
  // caller must return the new node from its pass, because nothing here puts it into the parent.
  tnode* slot = node;
  if (try_binary_operator_overload(slot, {}) && slot != node) return slot;
  return nullptr;
}

// Bad data in a stored case node ends the compilation with the unit-file
// message.
[[noreturn]] void report_damaged_case_data() {
  report_damaged_unit_file();
  report_internal_error(2026122769);
}

// A label tree deeper than this is damaged data: insertion from sorted
// source labels never builds one, and reading recurses once per level.
constexpr std::int32_t max_label_depth = 10000;

}  // namespace

// ---------------------------------------------------------------------------
// tsetelementnode

tsetelementnode::tsetelementnode(tnode* left, tnode* right) : tbinarynode(setelementn, left, right) {}

tsetelementnode::tsetelementnode(tnode_empty_tag e) : tbinarynode(e) {}

// The element takes its type from the left operand. The right operand is optional and is checked
// when present, but it has no influence on the type.
tnode* tsetelementnode::check_types() {
  check_types_in_place(left);
  if (right != nullptr) check_types_in_place(right);
  record_variable_access(left, vs_read, must_be_valid);
  if (!error_already_reported) resultdef = left->resultdef;
  return nullptr;
}

tnode* tsetelementnode::first_pass() {
  first_pass_in_place(left);
  if (right != nullptr) first_pass_in_place(right);
  if (!error_already_reported) expectloc = left->expectloc;
  return nullptr;
}

// ---------------------------------------------------------------------------
// trangenode

namespace {

// 'abc'..'x': a character upper bound of a string range is read as a
// one-character string.
tnode* string_range_high_bound(tnode* low, tnode* high) {
  // Both conditions are needed: 'a'..'z' has two character bounds and stays as it is, while
  // 'abc'..'x' gets a string 'x' so that both bounds are strings.
  if (!node_is_narrow_string_constant(low) || !node_is_char_constant(high)) return high;
  shortstring one;
  // The mask keeps the low eight bits of the ordinal, which is what one element of a short string
  // can hold.
  one += static_cast<char>(constexprint_to_qword(ordinal_value(high)) & 0xFF);
  tnode* text = stringconstnode_class->create_from_shortstring(one);
  check_types_report_error(text);
  // The old bound has been replaced and is freed here, so a caller must go on with the returned
  // node and not with the one it passed in.
  delete high;
  return text;
}

}  // namespace

// The upper bound is adapted before the base class stores it, so the node never holds the mixed
// string and character form.
trangenode::trangenode(tnode* low, tnode* high) : tbinarynode(rangen, low, string_range_high_bound(low, high)) {}

trangenode::trangenode(tnode_empty_tag e) : tbinarynode(e) {}

tnode* trangenode::check_types() {
  check_types_in_place(left);
  check_types_in_place(right);
  record_variable_access(left, vs_read, must_be_valid);
  record_variable_access(right, vs_read, must_be_valid);
  if (error_already_reported) return nullptr;
  // Bounds of different types are accepted as long as some implicit conversion from left to right
  // exists. No conversion node is inserted here, and the range as a whole takes the type of its
  // low bound.
  if (rate_implicit_conversion(left->resultdef, right->resultdef, left->nodetype) == te_incompatible)
    report_incompatible_types(left->resultdef, right->resultdef);
  // A non-negative low bound above a negative high bound is let through: an
  // unsigned reading of the high bound makes it the larger.
  if (is_ordinal_constant(left) && is_ordinal_constant(right)) {
    const Tconstexprint& low = ordinal_value(left);
    const Tconstexprint& high = ordinal_value(right);
    const Tconstexprint zero = constexprint_from_int64(0);
    // 5..3 is reported since 5 > 3 and 3 >= 0. -1..-5 is reported since -1 > -5 and -1 < 0. For
    // 5..-1 neither half of the second condition holds, and the range passes without a message.
    if (constexprint_greater(low, high) &&
        (constexprint_less(low, zero) || constexprint_greater_equal(high, zero)))
      emit_message(parser_e_high_range_limit_low);
  }
  resultdef = left->resultdef;
  return nullptr;
}

tnode* trangenode::first_pass() {
  first_pass_in_place(left);
  first_pass_in_place(right);
  expectloc = left->expectloc;
  return nullptr;
}

// ---------------------------------------------------------------------------
// tinnode

tinnode::tinnode(tnode* element, tnode* set) : tbinopnode(inn, element, set) {}

tinnode::tinnode(tnode_empty_tag e) : tbinopnode(e) {}

namespace {

// The highest element value of a set type.
std::int64_t set_type_highest_value(tdef* def) { return static_cast<std::int64_t>(static_cast<tsetdef*>(def)->set_max); }

bool is_byte_sized_element(tdef* def) {
  // An enumeration is judged by its greatest value, not by its storage size: a maximum of 255
  // qualifies and 256 does not. Other ordinals are judged by the kinds listed below.
  if (def->def_kind == enumdef) return static_cast<tenumdef*>(def)->max_value <= 255;
  if (def->def_kind != orddef) return false;
  switch (static_cast<torddef*>(def)->ord_kind) {
    case u8bit:
    case s8bit:
    case pasbool1:
    case pasbool8:
    case bool8bit:
    case uchar:
      return true;
    default:
      return false;
  }
}

// Whether the constant value v is outside every set of the type.
bool outside_set_range(const Tconstexprint& v, tdef* set_def) {
  // The lower limit is zero for every set type; the upper one is set_max. With a set_max of 31,
  // the values -1 and 32 are outside while 0 and 31 are inside.
  return constexprint_less(v, constexprint_from_int64(0)) ||
         constexprint_greater(v, constexprint_from_int64(set_type_highest_value(set_def)));
}

tnode* new_temp_ref(const ttempcreatenode* temp) { return temprefnode_class->create_temp_ref(temp); }

// Appends after the cursor a persistent temp of the expression's type
// (type-checked) and the assignment of the expression, which it takes, to
// the temp.
ttempcreatenode* evaluate_into_temp(tnode* expression, tstatementnode*& cursor) {
  // The expression must already have its type, which sets the type and size of the temp. The
  // cursor moves past both new statements, so whatever the caller chains next runs after the
  // assignment. The temp is persistent: each caller has to chain the node that deletes or releases
  // it.
  tdef* def = expression->resultdef;
  ttempcreatenode* temp = tempcreatenode_class->create_temp(def, def->byte_size(), tt_persistent, true);
  tnode* creation = temp;
  check_types_in_place(creation);
  chain_statement(cursor, creation);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(new_temp_ref(temp), expression));
  return temp;
}

// x in s for an ordinal x wider than 32 bits: the narrowed value is tested
// only together with x lying within the set's range, so that a value whose
// low 32 bits name a member is not taken for one.  An element other than a
// plain load is evaluated once into a temp first, which every use in the
// test reads and which is deleted only after it; the outcome is kept in a
// temp of its own until then.  Nil when x is no such element.
tnode* exact_wide_element_test(tinnode* node) {
  // This exit comes before any operand is taken, so on nil the `in` node is still whole and the
  // caller can go on with it.
  if (!is_ordinal_type(node->left->resultdef) || is_ordinal_constant(node->left)) return nullptr;
  tdef* value_def = node->left->resultdef;
  tdef* set_def = node->right->resultdef;
  tnode* value = node->left;
  // From here on the value belongs to the new tree. Clearing the field keeps the discarded `in`
  // node from freeing it as well.
  node->left = nullptr;
  tblocknode* block = nullptr;
  tstatementnode* cursor = nullptr;
  ttempcreatenode* temp = nullptr;
  // The value is needed two or three times. A plain load can be copied for each use, but repeating
  // something like a function call would run it more than once.
  if (value->nodetype != loadn) {
    block = create_internal_block(cursor);
    temp = evaluate_into_temp(value, cursor);
    value = new_temp_ref(temp);
  }
  // Gives a fresh node per use, since a node can have just one parent. `value` itself stays
  // outside the tree until the signed branch uses it or the unsigned branch deletes it.
  auto another = [&]() { return temp != nullptr ? new_temp_ref(temp) : copy_node_tree(value); };
  const bool is_signed = is_signed_type(value_def);
  tnode* narrowed = another();
  // The narrowed value keeps the signedness of the original. It may name a wrong member by itself:
  // 4294967301 is 2^32 + 5 and narrows to 5. The range test on the full value is what rejects it.
  wrap_in_type_conversion(narrowed, is_signed ? static_cast<tdef*>(longint_type) : ulong_type);
  tnode* member = innode_class->create_in(narrowed, node->right);
  node->right = nullptr;
  // The bound is created with the type of the element, not of the set, so that the comparison is
  // made on the full value. With a highest element of 255, the value 4294967301 fails here
  // although its low 32 bits are 5.
  tnode* highest = ordconstnode_class->create_ordinal_constant(
      constexprint_from_int64(set_type_highest_value(set_def)), value_def, false);
  tnode* in_range = addnode_class->create_binary_operator(lten, another(), highest);
  // A signed value needs the lower limit too: -4294967291 has the low 32 bits of 5 and is below
  // any highest element, so only the test against zero turns it away.
  if (is_signed) {
    tnode* zero = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), value_def, false);
    in_range = taddnode::create_internal_operator(andn, addnode_class->create_binary_operator(gten, value, zero),
                                                  in_range);
  } else {
    // An unsigned value needs no test against zero, so this last node was not put into the tree
    // and has to be freed here.
    delete value;
  }
  tnode* test = taddnode::create_internal_operator(andn, member, in_range);
  // Without a temp there is nothing to clean up, and the bare expression replaces the `in` node.
  if (block == nullptr) return test;
  // evaluate_into_temp reads the type of its expression, so the new test has to be type-checked
  // before it is stored.
  check_types_in_place(test);
  ttempcreatenode* outcome = evaluate_into_temp(test, cursor);
  // The order matters: the outcome is stored before the element's temp goes away, and it is
  // released to a normal temp before the closing reference. That reference comes last because it
  // supplies the value of the block.
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(outcome));
  chain_statement(cursor, new_temp_ref(outcome));
  return block;
}

}  // namespace

tnode* tinnode::check_types() {
  resultdef = boolean_type;
  // The set comes first because the treatment of the element depends on the set's type, which an
  // array constructor gets only through the conversion below.
  check_types_in_place(right);
  record_variable_access(right, vs_read, must_be_valid);
  if (error_already_reported) return nullptr;
  if (is_array_constructor_type(right->resultdef)) {
    convert_array_constructor_to_set(right);
    first_pass_in_place(right);
    if (error_already_reported) return nullptr;
  }
  check_types_in_place(left);
  record_variable_access(left, vs_read, must_be_valid);
  if (error_already_reported) return nullptr;
  if (left->resultdef == nullptr) report_internal_error(20021126);
  // User operators are tried before the right operand is required to be a set, so an overloaded
  // `in` may take some other type on its right side.
  if (tnode* call = binary_overload(this)) return call;
  if (right->resultdef->def_kind != setdef) {
    emit_message_guarded(sym_e_set_type_expected);
    return nullptr;
  }
  auto* set_def = static_cast<tsetdef*>(right->resultdef);
  tdef* element_def = set_def->element_def;
  // A constant element is judged by its own value before any narrowing: a
  // 64-bit value outside the set's range is no member, whatever its low 32
  // bits are.
  if (is_ordinal_constant(left) && outside_set_range(ordinal_value(left), set_def) && !tree_has_side_effects(right))
    return boolean_constant(false);
  // In this mode the element is converted to the set's element type whatever its size; a type that
  // is not byte-sized only adds a message.
  if (current_settings.mode_switches.contains(m_tp7)) {
    if (!is_byte_sized_element(left->resultdef)) emit_message(type_h_left_operand_operator_should);
    if (element_def != nullptr) wrap_in_type_conversion(left, element_def);
  } else if (is_ordinal_type(left->resultdef) && left->resultdef->byte_size() <= ulong_type->byte_size()) {
    // When both sides are integers the element keeps its own type. Converting a 16-bit 300 to a
    // byte element type would make it 44, which might be a member. Enumerations, characters and
    // Booleans are converted.
    if (element_def != nullptr && (!is_integer_type(left->resultdef) || !is_integer_type(element_def)))
      wrap_in_type_conversion(left, element_def);
  } else {
    emit_message(type_h_left_operand_operator_should);
    // The plain narrowing below is reached only by elements the exact test declines: constants and
    // operands that are not ordinal.
    if (tnode* exact = exact_wide_element_test(this)) return exact;
    wrap_in_type_conversion(left, is_signed_type(left->resultdef) ? static_cast<tdef*>(longint_type) : ulong_type);
  }
  // Folding to false drops the element (and, for a constant set, nothing
  // else): an element with side effects keeps the test.
  if ((element_def == nullptr || is_empty_set_constant(right)) && !tree_has_side_effects(left))
    return boolean_constant(false);
  return try_simplify(false);
}

tnode* tinnode::try_simplify(bool) {
  if (!is_ordinal_constant(left)) return nullptr;
  const Tconstexprint& v = ordinal_value(left);
  if (right->nodetype == setconstn) {
    const auto* set = static_cast<const tsetconstnode*>(right);
    bool member = false;
    // The range is checked before the value becomes an index, because the bit table covers 0 to
    // 255. A constant without a table has no members.
    if (set->value_set != nullptr && constexprint_greater_equal(v, constexprint_from_int64(0)) &&
        constexprint_less(v, constexprint_from_int64(256))) {
      // Each byte of the table holds eight elements, lowest bit first. Value 10 gives byte 10 / 8
      // = 1 and bit 10 % 8 = 2.
      const std::uint64_t bit = constexprint_to_qword(v);
      member = ((set->value_set[bit / 8] >> (bit % 8)) & 1) != 0;
    }
    return boolean_constant(member);
  }
  // The set is not evaluated by the constant result: one with side effects
  // keeps the test.
  if (right->resultdef != nullptr && right->resultdef->def_kind == setdef &&
      outside_set_range(v, right->resultdef) && !tree_has_side_effects(right))
    return boolean_constant(false);
  return nullptr;
}

tnode* tinnode::first_pass() {
  expectloc = LOC_REGISTER;
  first_pass_in_place(right);
  first_pass_in_place(left);
  return nullptr;
}

// ---------------------------------------------------------------------------
// The label tree

TLinkedListCaseLabelItem::TLinkedListCaseLabelItem(pcaselabel label) : case_label(label) {}

namespace {

// Frees the label and its own strings but not its subtrees. That suits a label that was not linked
// into a tree, and free_case_label_tree, which frees the children first. Ordinal labels have null
// strings, which delete accepts.
void free_case_label(pcaselabel label) {
  delete label->low_string;
  delete label->high_string;
  delete label;
}

// Null passes through, so ordinal labels can be copied by the same code as string labels.
tstringconstnode* copy_string_constant(const tstringconstnode* s) {
  return s != nullptr ? static_cast<tstringconstnode*>(copy_node_tree(s)) : nullptr;
}

// Whether b follows a directly, so that the ranges ..a and b.. join.
bool directly_follows(const Tconstexprint& a, const Tconstexprint& b) {
  // 4 and 5 join, 4 and 6 do not. If adding 1 overflows, the value has no successor and nothing
  // can follow it.
  const Tconstexprint next = constexprint_add(a, constexprint_from_int64(1));
  return !next.overflow && constexprint_equal(next, b);
}

// Whether a label of the tree shares a value with low..high.
bool case_range_meets_tree(const tcaselabel* tree, const Tconstexprint& low, const Tconstexprint& high) {
  // One path down is enough because the ranges in a tree are disjoint and ordered, with smaller
  // ones in `below` and larger ones in `above`. A range that lies entirely on one side of a label
  // can only meet that side's subtree.
  while (tree != nullptr) {
    if (constexprint_less(tree->high_value, low))
      tree = tree->above;
    else if (constexprint_greater(tree->low_value, high))
      tree = tree->below;
    else
      return true;
  }
  return false;
}

// A range that touches a label of its block widens that label, unless it
// also covers a label on that side ("1, 7, 2..7" would widen 1 over 7):
// then it goes on down to that label and is reported there.
void insert_ordinal_label(pcaselabel& slot, pcaselabel label) {
  // The walk keeps a pointer to the link and not to the node, so an empty link is filled the same
  // way at the root and further down. The function takes over the label: it is linked, merged into
  // a neighbour and freed, or freed as a duplicate. Callers must not touch it afterwards.
  for (pcaselabel* p = &slot;;) {
    pcaselabel node = *p;
    if (node == nullptr) {
      *p = label;
      return;
    }
    if (constexprint_greater(node->low_value, label->low_value)) {
      if (constexprint_greater(node->low_value, label->high_value)) {
        // With 5..7 in the tree, 3..4 for the same block satisfies 4 + 1 = 5 and the label becomes
        // 3..7. For another block it goes down as a separate label. Just the `below` subtree needs
        // checking, since the way down has already placed the new range clear of all the labels
        // above this one.
        if (node->block_index == label->block_index && directly_follows(label->high_value, node->low_value) &&
            !case_range_meets_tree(node->below, label->low_value, label->high_value)) {
          node->low_value = label->low_value;
          free_case_label(label);
          return;
        }
        p = &node->below;
        continue;
      }
    } else if (constexprint_less(node->high_value, label->low_value) &&
               constexprint_less(node->high_value, label->high_value)) {
      // The mirror case: 3..4 followed by 5..7 becomes 3..7. Two existing labels are not joined
      // with each other: after 1, 7 and 2..6 the tree holds 1..6 and 7, so touching ranges of one
      // block can remain apart.
      if (node->block_index == label->block_index && directly_follows(node->high_value, label->low_value) &&
          !case_range_meets_tree(node->above, label->low_value, label->high_value)) {
        node->high_value = label->high_value;
        free_case_label(label);
        return;
      }
      p = &node->above;
      continue;
    }
    // Neither side was clear, so the ranges overlap, as 5..9 does with 3..6. The tree stays as it
    // was and the new label is dropped, which holds even when both belong to the same block.
    free_case_label(label);
    emit_message(parser_e_duplicate_case_label);
    return;
  }
}

void insert_string_label(pcaselabel& slot, pcaselabel label) {
  for (pcaselabel* p = &slot;;) {
    pcaselabel node = *p;
    if (node == nullptr) {
      *p = label;
      return;
    }
    // Two closed ranges overlap when each starts no later than the other ends: 'b' falls into
    // 'a'..'c'. Unlike ordinal labels, string labels are not merged with neighbours of the same
    // block.
    if (compare_string_constants(node->low_string, label->high_string) <= 0 &&
        compare_string_constants(node->high_string, label->low_string) >= 0) {
      free_case_label(label);
      emit_message(parser_e_duplicate_case_label);
      return;
    }
    // The ranges are known to be disjoint at this point, so one comparison tells the side: if the
    // node starts after the new label ends, the label belongs below.
    p = compare_string_constants(node->low_string, label->high_string) > 0 ? &node->below : &node->above;
  }
}

void read_case_label_into(Tcompilerqxufile& file, pcaselabel& slot, std::int32_t depth) {
  if (depth > max_label_depth) report_damaged_case_data();
  // The label is linked into its parent before any of its data is read. If a later read throws,
  // the partly built tree can still be reached from the root and freed, and value initialisation
  // has left its unread pointers null.
  slot = new tcaselabel{};
  pcaselabel label = slot;
  const std::uint8_t kind = file.read_uint8();
  if (kind > 1) report_damaged_case_data();
  if (kind == 1) {
    label->label_type = ltConstString;
    label->low_string =
        static_cast<tstringconstnode*>(stringconstnode_class->load_from_unit_file(stringconstn, file));
    label->high_string =
        static_cast<tstringconstnode*>(stringconstnode_class->load_from_unit_file(stringconstn, file));
  } else {
    label->label_type = ltOrdinal;
    label->low_value = file.read_constexprint();
    label->high_value = file.read_constexprint();
  }
  label->block_index = file.read_int32();
  if (label->block_index < 0) report_damaged_case_data();
  // Bit 1 announces a higher subtree and bit 2 a lower one, read in that order. Both the bits and
  // the order must match write_case_label_tree.
  const std::uint8_t children = file.read_uint8();
  if ((children & 1) != 0) read_case_label_into(file, label->above, depth + 1);
  if ((children & 2) != 0) read_case_label_into(file, label->below, depth + 1);
}

// The string constants of the labels are written with their types, so their
// type references are prepared and resolved with the rest of the node.
void build_label_deref_data(tcaselabel* label) {
  // The loop follows the higher labels and recursion handles the lower ones.
  // resolve_label_deref_data visits the labels in the same order.
  for (; label != nullptr; label = label->above) {
    if (label->low_string != nullptr) label->low_string->build_deref_data();
    if (label->high_string != nullptr) label->high_string->build_deref_data();
    build_label_deref_data(label->below);
  }
}

void resolve_label_deref_data(tcaselabel* label) {
  for (; label != nullptr; label = label->above) {
    if (label->low_string != nullptr) label->low_string->resolve_deref_data();
    if (label->high_string != nullptr) label->high_string->resolve_deref_data();
    resolve_label_deref_data(label->below);
  }
}

}  // namespace

void free_case_label_tree(pcaselabel& root) {
  if (root == nullptr) return;
  // Both subtrees go before the label that links to them. The root is then set to null, so freeing
  // the same slot again does nothing.
  free_case_label_tree(root->below);
  free_case_label_tree(root->above);
  free_case_label(root);
  root = nullptr;
}

pcaselabel copy_case_label_tree(const tcaselabel* root) {
  if (root == nullptr) return nullptr;
  // The member-wise copy leaves the strings and the children shared with the source. All four
  // pointers are replaced below, so that each tree can free its own.
  auto* n = new tcaselabel(*root);
  n->low_string = copy_string_constant(root->low_string);
  n->high_string = copy_string_constant(root->high_string);
  n->below = copy_case_label_tree(root->below);
  n->above = copy_case_label_tree(root->above);
  return n;
}

void write_case_label_tree(Tcompilerqxufile& file, const tcaselabel* root) {
  if (root == nullptr) return;
  if (root->label_type == ltConstString) {
    file.write_uint8(1);
    root->low_string->write_to_unit_file(file);
    root->high_string->write_to_unit_file(file);
  } else {
    file.write_uint8(0);
    file.write_constexprint(root->low_value);
    file.write_constexprint(root->high_value);
  }
  file.write_int32(root->block_index);
  // These flags are the reader's only sign that another label follows, so they have to precede the
  // subtrees. A label with just a lower child writes 2.
  file.write_uint8(static_cast<std::uint8_t>((root->above != nullptr ? 1 : 0) | (root->below != nullptr ? 2 : 0)));
  write_case_label_tree(file, root->above);
  write_case_label_tree(file, root->below);
}

pcaselabel read_case_label_tree(Tcompilerqxufile& file) {
  pcaselabel root = nullptr;
  try {
    read_case_label_into(file, root, 0);
  } catch (...) {
    // The constructor-like read has no owner for the tree yet, so the partial result is freed
    // before the exception moves on.
    free_case_label_tree(root);
    throw;
  }
  return root;
}

bool case_label_trees_equal(const tcaselabel* a, const tcaselabel* b) {
  // Two empty trees are equal; an empty and a filled one are not.
  if (a == nullptr || b == nullptr) return a == b;
  if (a->label_type != b->label_type || a->block_index != b->block_index) return false;
  if (a->label_type == ltConstString) {
    if (compare_string_constants(a->low_string, b->low_string) != 0 ||
        compare_string_constants(a->high_string, b->high_string) != 0)
      return false;
  } else if (!constexprint_equal(a->low_value, b->low_value) || !constexprint_equal(a->high_value, b->high_value)) {
    return false;
  }
  // The comparison includes the shape of the trees. Labels 1 and 5 inserted in opposite order give
  // different roots and compare as unequal, although they select the same blocks.
  return case_label_trees_equal(a->below, b->below) && case_label_trees_equal(a->above, b->above);
}

bool case_block_lists_equal(const TKZList* a, const TKZList* b) {
  if (a->count != b->count) return false;
  for (std::int32_t i = 0; i < a->count; ++i) {
    auto* x = static_cast<const tcaseblock*>(a->item_at(i));
    auto* y = static_cast<const tcaseblock*>(b->item_at(i));
    // An empty position matches only another empty position; it does not match a block that has no
    // statement.
    if (x == nullptr || y == nullptr) {
      if (x != y) return false;
      continue;
    }
    if (!node_trees_equal(x->statement, y->statement)) return false;
  }
  return true;
}

std::int32_t count_case_labels(const tcaselabel* root) {
  if (root == nullptr) return 0;
  // A range counts as one label: 1..5 adds 1, not 5.
  return 1 + count_case_labels(root->below) + count_case_labels(root->above);
}

// An empty tree has neither bound; both queries then give 0.
Tconstexprint highest_case_label_value(const tcaselabel* root) {
  if (root == nullptr) return constexprint_from_int64(0);
  while (root->above != nullptr) root = root->above;
  // The label furthest along `above` has the highest range, as insertion keeps the tree ordered,
  // and the upper end of that range is the maximum. This is meaningful for ordinal labels; string
  // labels do not set these values.
  return root->high_value;
}

Tconstexprint lowest_case_label_value(const tcaselabel* root) {
  if (root == nullptr) return constexprint_from_int64(0);
  while (root->below != nullptr) root = root->below;
  return root->low_value;
}

// ---------------------------------------------------------------------------
// tcasenode

tcasenode::tcasenode(tnode* selector) : tunarynode(casen, selector), blocks(std::make_unique<TKZList>()) {}

// The empty node gets its block list as well, because loading it from a unit file calls add_block
// straight away.
tcasenode::tcasenode(tnode_empty_tag e) : tunarynode(e), blocks(std::make_unique<TKZList>()) {}

tcasenode::~tcasenode() {
  delete else_block;
  free_case_label_tree(labels);
  // The list stores plain pointers, so the blocks and their statements are freed here by hand.
  // Statements moved elsewhere by take_statement have left a null behind and are not freed twice.
  for (std::int32_t i = 0; i < blocks->count; ++i) {
    auto* block = static_cast<pcaseblock>(blocks->item_at(i));
    if (block == nullptr) continue;
    delete block->statement;
    delete block;
  }
}

void tcasenode::add_block(std::int32_t block_number, tnode* statement) {
  if (block_number < 0) report_internal_error(2026122759);
  auto* block = new tcaseblock{};
  block->statement = statement;
  // Numbers may arrive with gaps: adding block 2 to an empty list makes the count 3, with
  // positions 0 and 1 unfilled. This is why code that walks the list tests for a null block.
  if (block_number >= blocks->count) blocks->resize_count(block_number + 1);
  // A number given twice keeps the later block; the earlier one is freed
  // rather than lost.
  if (auto* old = static_cast<pcaseblock>(blocks->item_at(block_number))) {
    delete old->statement;
    delete old;
  }
  blocks->set_item_at(block_number, block);
}

void tcasenode::add_ordinal_label(std::int32_t block_number, const Tconstexprint& low, const Tconstexprint& high) {
  auto* label = new tcaselabel{};
  label->label_type = ltOrdinal;
  label->block_index = block_number;
  label->low_value = low;
  label->high_value = high;
  // Insertion may merge the label into a neighbour or reject it as a duplicate, and frees it in
  // both cases, so `label` is not to be used after this call.
  insert_ordinal_label(labels, label);
}

void tcasenode::add_string_label(std::int32_t block_number, tstringconstnode* low, tstringconstnode* high) {
  auto* label = new tcaselabel{};
  label->label_type = ltConstString;
  label->block_index = block_number;
  // The tree gets its own copies of both constants, and the caller keeps the nodes it passed in.
  label->low_string = copy_string_constant(low);
  label->high_string = copy_string_constant(high);
  insert_string_label(labels, label);
}

void tcasenode::set_else_block(tnode* statement) { else_block = statement; }

void tcasenode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(t, file);
  else_block = read_node(file);
  const std::int32_t count = file.read_int32();
  // Every block stores at least its node record: a count beyond the bytes
  // left cannot be sound.
  if (count < 0 || count > file.entry_bytes_left()) report_damaged_case_data();
  // The position in the stored sequence is the block number that the labels refer to, so the
  // blocks must be read in the order they were written.
  for (std::int32_t i = 0; i < count; ++i) add_block(i, read_node(file));
  labels = read_case_label_tree(file);
}

void tcasenode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  write_node(file, else_block);
  file.write_int32(blocks->count);
  for (std::int32_t i = 0; i < blocks->count; ++i) {
    auto* block = static_cast<pcaseblock>(blocks->item_at(i));
    // A position without a block is still written, as a nil statement. Skipping it would shift the
    // numbers of all later blocks away from their labels.
    write_node(file, block != nullptr ? block->statement : nullptr);
  }
  write_case_label_tree(file, labels);
}

void tcasenode::build_deref_data() {
  tunarynode::build_deref_data();
  build_label_deref_data(labels);
  if (else_block != nullptr) else_block->build_deref_data();
  for (std::int32_t i = 0; i < blocks->count; ++i) {
    auto* block = static_cast<pcaseblock>(blocks->item_at(i));
    if (block != nullptr && block->statement != nullptr) block->statement->build_deref_data();
  }
}

void tcasenode::resolve_deref_data() {
  tunarynode::resolve_deref_data();
  resolve_label_deref_data(labels);
  if (else_block != nullptr) else_block->resolve_deref_data();
  for (std::int32_t i = 0; i < blocks->count; ++i) {
    auto* block = static_cast<pcaseblock>(blocks->item_at(i));
    if (block != nullptr && block->statement != nullptr) block->statement->resolve_deref_data();
  }
}

bool tcasenode::compare_contents(const tnode* other) const {
  const auto* o = static_cast<const tcasenode*>(other);
  return tunarynode::compare_contents(other) && case_label_trees_equal(labels, o->labels) &&
         case_block_lists_equal(blocks.get(), o->blocks.get()) && node_trees_equal(else_block, o->else_block);
}

tnode* tcasenode::copy_node() const {
  auto* n = static_cast<tcasenode*>(tunarynode::copy_node());
  if (else_block != nullptr) n->else_block = else_block->copy_node();
  n->labels = copy_case_label_tree(labels);
  for (std::int32_t i = 0; i < blocks->count; ++i) {
    auto* block = static_cast<pcaseblock>(blocks->item_at(i));
    // Copying insists on a block at every position, unlike the other walks over the list. A block
    // whose statement is null is accepted and copied as such.
    if (block == nullptr) report_internal_error(200411302);
    n->add_block(i, block->statement != nullptr ? block->statement->copy_node() : nullptr);
  }
  return n;
}

void tcasenode::dump_tree(std::string& text) const {
  text += dump_indent;
  text += '(';
  dump_header(text);
  text += '\n';
  // The indentation is state shared by all nodes, so every increase in this method is paired with
  // a decrease before the closing bracket is written.
  dump_indent_more();
  dump_child_or_nil(text, left);
  dump_indent_less();
  for (std::int32_t i = 0; i < blocks->count; ++i) {
    auto* block = static_cast<pcaseblock>(blocks->item_at(i));
    text += dump_indent;
    text += "(caseblock blockid: ";
    text += std::to_string(i);
    text += '\n';
    dump_indent_more();
    dump_child_or_nil(text, block != nullptr ? block->statement : nullptr);
    dump_indent_less();
    text += dump_indent;
    text += ")\n";
  }
  if (else_block != nullptr) {
    text += dump_indent;
    text += "(else: ";
    text += std::to_string(blocks->count > 0 ? blocks->count - 1 : 0);
    text += '\n';
    dump_indent_more();
    dump_child_or_nil(text, else_block);
    dump_indent_less();
    text += dump_indent;
    text += ")\n";
  }
  text += dump_indent;
  text += ")\n";
}

tnode* tcasenode::check_types() {
  check_types_report_error(left);
  for (std::int32_t i = 0; i < blocks->count; ++i) {
    auto* block = static_cast<pcaseblock>(blocks->item_at(i));
    if (block != nullptr && block->statement != nullptr) check_types_in_place(block->statement);
  }
  if (else_block != nullptr) check_types_in_place(else_block);
  // A case is a statement and yields no value. Its parts are checked here, but the labels are not
  // compared with the selector's type.
  resultdef = void_type;
  return nullptr;
}

tnode* tcasenode::try_simplify(bool) {
  if (!is_ordinal_constant(left)) return nullptr;
  const Tconstexprint& v = ordinal_value(left);
  // A search down the ordered tree: with the label 3..5, the selector 4 is a hit, 9 continues in
  // `above` and 1 in `below`.
  for (const tcaselabel* p = labels; p != nullptr;) {
    if (constexprint_less_equal(p->low_value, v) && constexprint_greater_equal(p->high_value, v)) {
      if (p->block_index >= blocks->count) report_internal_error(2014022101);
      auto* block = static_cast<pcaseblock>(blocks->item_at(p->block_index));
      if (block == nullptr || block->statement == nullptr) report_internal_error(2014022102);
      // A copy is returned because the block still owns its statement and frees it when this node
      // is destroyed.
      return copy_node_tree(block->statement);
    }
    p = constexprint_less(p->high_value, v) ? p->above : p->below;
  }
  if (else_block != nullptr) return copy_node_tree(else_block);
  // Without a match and without an else part the case does nothing. This needs a node of its own,
  // since nil would mean that no simplification took place.
  return nothingnode_class->create_nothing();
}

namespace {

// Used where the lowering relies on a label's block being there: an index outside the list or an
// empty position stops with an internal error instead of a bad access.
pcaseblock case_block_at(const tcasenode* node, std::int32_t index) {
  if (index < 0 || index >= node->blocks->count) report_internal_error(2026122759);
  auto* block = static_cast<pcaseblock>(node->blocks->item_at(index));
  if (block == nullptr) report_internal_error(2026122759);
  return block;
}

tnode* take_statement(pcaseblock block) {
  tnode* statement = block->statement;
  // Ownership moves to the caller; with the field cleared, the destructor of the case does not
  // free a statement that now lives in another tree. An empty block yields a nothing node, so the
  // result is not null.
  block->statement = nullptr;
  return statement != nullptr ? statement : nothingnode_class->create_nothing();
}

tnode* take_else(tcasenode* node) {
  // Unlike take_statement this may return null, which callers pass on as a missing branch.
  tnode* statement = node->else_block;
  node->else_block = nullptr;
  return statement;
}

// The selector evaluated into a temp that is dropped afterwards, put before
// `statement` in a new block: the result of a case that no longer tests its
// selector but whose selector has side effects.
tnode* evaluate_then(tnode* selector, tnode* statement) {
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp = evaluate_into_temp(selector, cursor);
  // The selector was evaluated only for its effects, so its temp can go before the statement runs.
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
  if (statement != nullptr) chain_statement(cursor, statement);
  return block;
}

// The statement that replaces a case which no longer needs its selector;
// a selector with side effects is still evaluated.
tnode* without_selector(tcasenode* node, tnode* statement) {
  // When the selector has no side effects it stays in the case node and is dropped together with
  // it; otherwise it is moved into the new block. It must be type-checked by then, as
  // evaluate_into_temp needs its type.
  if (!tree_has_side_effects(node->left)) return statement != nullptr ? statement : nothingnode_class->create_nothing();
  tnode* selector = node->left;
  node->left = nullptr;
  return evaluate_then(selector, statement);
}

// Visits a label, then its lower labels, then its higher ones, appending
// each to the list of its block.
void group_labels_by_block(pcaselabel label, std::vector<TLinkedList>& groups) {
  while (label != nullptr) {
    // Each item points at a label that remains in the tree, so the tree must outlive the groups. A
    // label whose block number has no group is left out.
    if (label->block_index >= 0 && static_cast<std::size_t>(label->block_index) < groups.size())
      groups[static_cast<std::size_t>(label->block_index)].append_item(new TLinkedListCaseLabelItem(label));
    group_labels_by_block(label->below, groups);
    label = label->above;
  }
}

tnode* compare_selector(tnodetype nodetype, const tnode* selector, const tstringconstnode* text) {
  // Both operands are copied: the selector is needed again for the next test, and the constant
  // still belongs to the label tree.
  return addnode_class->create_binary_operator(nodetype, copy_node_tree(selector), copy_node_tree(text));
}

// The if node of the lowered cases; the loop unit installs its class.
tnode* new_if(tnode* condition, tnode* then_statement, tnode* else_statement) {
  if (ifnode_class == nullptr) report_internal_error(2026122759);
  return ifnode_class->create_if(condition, then_statement, else_statement);
}

// The if-chain of a string case: one test per block, from the last block
// down, each with the previous chain as its else branch.
tnode* build_string_case_chain(tcasenode* node, tnode* else_statement) {
  std::vector<TLinkedList> groups(static_cast<std::size_t>(node->blocks->count));
  group_labels_by_block(node->labels, groups);
  tnode* result = else_statement;
  // Building from the end makes block 0 the outermost test. For two blocks the result is: if c0
  // then s0, else if c1 then s1, else the else part.
  for (std::int32_t i = node->blocks->count - 1; i >= 0; --i) {
    tnode* condition = nullptr;
    tnode* last_or = nullptr;
    for (auto* item = groups[static_cast<std::size_t>(i)].first; item != nullptr; item = item->next) {
      const tcaselabel* label = static_cast<TLinkedListCaseLabelItem*>(item)->case_label;
      tnode* test;
      // A label with equal bounds needs one equality test; a real range such as 'a'..'c' needs
      // two, selector >= 'a' and selector <= 'c'.
      if (compare_string_constants(label->low_string, label->high_string) == 0) {
        test = compare_selector(equaln, node->left, label->low_string);
      } else {
        test = taddnode::create_internal_operator(andn, compare_selector(gten, node->left, label->low_string),
                                                  compare_selector(lten, node->left, label->high_string));
      }
      if (condition == nullptr) {
        condition = test;
      } else if (last_or == nullptr) {
        condition = last_or = taddnode::create_internal_operator(orn, condition, test);
      } else {
        // The new test is hung into the right side of the last `or`, so the tests keep their
        // order. For a, b, c the steps are a, then (a or b), then (a or (b or c)).
        auto* joined = static_cast<tbinarynode*>(last_or);
        tnode* next = taddnode::create_internal_operator(orn, joined->right, test);
        joined->right = next;
        last_or = next;
      }
    }
    auto* block = static_cast<pcaseblock>(node->blocks->item_at(i));
    // A block that no label refers to cannot be chosen. It adds no test, and its statement stays
    // with the case node to be freed there.
    if (condition == nullptr || block == nullptr) continue;
    result = new_if(condition, take_statement(block), result);
  }
  if (result == nullptr) result = nothingnode_class->create_nothing();
  // All the nodes of the chain are new, so they are type-checked once, as a whole, after the
  // linking is finished.
  check_types_in_place(result);
  return result;
}

}  // namespace

tnode* tcasenode::first_pass() {
  expectloc = LOC_VOID;
  first_pass_in_place(left);
  record_variable_access(left, vs_read, must_be_valid);
  if (error_already_reported) return nullptr;
  // The root label decides for the entire tree, as string and ordinal labels are not mixed in one
  // case.
  const bool string_case = labels != nullptr && labels->label_type == ltConstString;
  tnode* temp_init = nullptr;
  ttempdeletenode* temp_delete = nullptr;
  // The lowering copies the selector into every comparison, so one that has no address is
  // evaluated once into a temp. The test of the block count keeps a case without blocks from
  // making a temp, because it leaves below before temp_init would be used.
  if (string_case && blocks->count > 0 && !valid_for_address_of(left, false)) {
    tstatementnode* cursor = nullptr;
    tblocknode* init = create_internal_block(cursor);
    ttempcreatenode* temp = evaluate_into_temp(left, cursor);
    // The original selector now belongs to the assignment to the temp. The case goes on with a
    // reference, which the chain can copy as often as it needs.
    left = new_temp_ref(temp);
    check_types_in_place(left);
    temp_delete = tempdeletenode_class->create_temp_delete(temp);
    temp_init = init;
  }
  for (std::int32_t i = 0; i < blocks->count; ++i) {
    auto* block = static_cast<pcaseblock>(blocks->item_at(i));
    if (block != nullptr && block->statement != nullptr) first_pass_in_place(block->statement);
  }
  if (else_block == nullptr) {
    if (blocks->count == 0) return without_selector(this, nullptr);
  } else {
    first_pass_in_place(else_block);
    if (blocks->count == 0) return without_selector(this, take_else(this));
  }
  if (string_case) {
    tstatementnode* cursor = nullptr;
    tblocknode* result = create_internal_block(cursor);
    if (temp_init != nullptr) {
      first_pass_in_place(temp_init);
      // The three parts must stay in this order: fill the temp, run the chain that reads it, then
      // delete it.
      chain_statement(cursor, temp_init);
    }
    chain_statement(cursor, build_string_case_chain(this, take_else(this)));
    if (temp_delete != nullptr) chain_statement(cursor, temp_delete);
    return result;
  }
  // Ordinal cases other than Boolean ones remain case nodes; nil tells the caller to keep this
  // one.
  if (!is_boolean_type(left->resultdef)) return nullptr;
  if (labels == nullptr) report_internal_error(2026122759);
  tnode* then_statement = nullptr;
  tnode* else_statement = nullptr;
  if (blocks->count == 1) {
    pcaseblock block = case_block_at(this, labels->block_index);
    // Labels for false and true in the same block were joined on insertion, so one label 0..1
    // means that the block runs for either value and needs no test.
    if (!constexprint_equal(labels->low_value, labels->high_value)) {
      tnode* statement = take_statement(block);
      return without_selector(this, statement);
    }
    // A single label on false swaps the branches: the else part runs when the selector is true and
    // the block when it is false. Either branch that comes from a missing else part is null.
    const bool on_false = constexprint_equal(labels->low_value, constexprint_from_int64(0));
    then_statement = on_false ? take_else(this) : take_statement(block);
    else_statement = on_false ? take_statement(block) : take_else(this);
  } else if (blocks->count == 2) {
    // With two blocks each value has a label of its own. If the root is false, true must be its
    // higher neighbour; otherwise the root is true and false lies below it.
    if (constexprint_equal(labels->low_value, constexprint_from_int64(0))) {
      if (labels->above == nullptr) report_internal_error(2026122759);
      then_statement = take_statement(case_block_at(this, labels->above->block_index));
      else_statement = take_statement(case_block_at(this, labels->block_index));
    } else {
      if (labels->below == nullptr) report_internal_error(2026122759);
      then_statement = take_statement(case_block_at(this, labels->block_index));
      else_statement = take_statement(case_block_at(this, labels->below->block_index));
    }
  } else {
    report_internal_error(200805031);
  }
  // The selector becomes the condition of the new if node, so it is detached before this node is
  // discarded.
  tnode* selector = left;
  left = nullptr;
  return new_if(selector, then_statement, else_statement);
}

// ---------------------------------------------------------------------------
// Class records and class variables

const tsetelementnode_class tsetelementnode_class_record{
    {tsetelementnode::static_class(), bare_node<tsetelementnode>, load_node<tsetelementnode>},
    [](tnode* left, tnode* right) { return new tsetelementnode(left, right); }};

// The creator inherited from the binary operators ignores the node type it is given, since this
// class stands for a single operator.
const tinnode_class tinnode_class_record{
    {{tinnode::static_class(), bare_node<tinnode>, load_node<tinnode>},
     [](tnodetype, tnode* l, tnode* r) -> tbinopnode* { return new tinnode(l, r); }},
    [](tnode* element, tnode* set) { return new tinnode(element, set); }};

const trangenode_class trangenode_class_record{
    {trangenode::static_class(), bare_node<trangenode>, load_node<trangenode>},
    [](tnode* low, tnode* high) { return new trangenode(low, high); }};

const tcasenode_class tcasenode_class_record{
    {tcasenode::static_class(), bare_node<tcasenode>, load_node<tcasenode>},
    [](tnode* selector) { return new tcasenode(selector); }};

// Nodes are created through these pointers, as in innode_class->create_in. Pointing one at another
// record therefore changes the class of the nodes that such calls create.
const tsetelementnode_class* setelementnode_class = &tsetelementnode_class_record;
const tinnode_class* innode_class = &tinnode_class_record;
const trangenode_class* rangenode_class = &trangenode_class_record;
const tcasenode_class* casenode_class = &tcasenode_class_record;

}  // namespace qxc
