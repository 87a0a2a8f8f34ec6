// The type check of binary operators on sets, pointers, strings, classes and
// interfaces, routine values, dynamic arrays, vectors and enumerations.
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/htypechk.h"
#include "nodes/nadd_check_rules.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nmem.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

bool is_nil_node(const tnode* node) { return node->nodetype == niln; }
bool is_string_constant(const tnode* node) { return node->nodetype == stringconstn; }
bool is_equality(tnodetype nodetype) { return nodetype == equaln || nodetype == unequaln; }

// Only = and <> are defined; others report 04053 and the check goes on.
void require_equality(const taddnode& node) {
  if (!is_equality(node.nodetype)) report_unsupported_operation(node);
}

// ---------------------------------------------------------------------------
// Sets.

bool has_element_type(tdef* set) {
  // A set without an element type, one whose element_def is null or void, can take the type of the
  // other operand. The set check asks this before it compares ranges.
  tdef* element = static_cast<tsetdef*>(set)->element_def;
  return element != nullptr && !is_void_type(element);
}

// The caller has tested only the left operand for being a set; the casts of l below rely on that.
// The right one may be a set or a single setelementn. Unless the types are already equal, one
// operand takes the type of the other, or both move to a newly built set type that covers both
// ranges.
void check_set_operands(taddnode& node) {
  switch (node.nodetype) {
    case addn:
    case muln:
    case subn:
    case symdifn:
    case lten:
    case gten:
    case equaln:
    case unequaln:
      break;
    default:
      // Unlike the type mismatch below, this case does not return, so the operands are still
      // brought to a common type after the message.
      emit_message_guarded(type_e_operation_not_implemented_sets);
  }
  tdef* l = node.left->resultdef;
  tdef* r = node.right->resultdef;
  const bool r_set = is_set_type(r);
  // For a setelementn the resultdef is the type of the element, not of a set, so r stands for an
  // element range wherever r_element holds.
  const bool r_element = node.right->nodetype == setelementn;
  if (!r_set && !r_element) {
    emit_message_guarded(type_e_type_mismatch);
    return;
  }
  if (types_are_equal(l, r)) return;
  auto* lset = static_cast<tsetdef*>(l);
  const bool l_typed = has_element_type(l);
  // The left set widens to the right one when it has no element type or its range lies inside.
  // With a left range of 0..10 and a right range of 0..255 the left operand is converted.
  if (r_set && has_element_type(r) && (!l_typed || range_fits_within(l, r))) {
    wrap_in_type_conversion(node.left, r);
    return;
  }
  // The mirrored case: the right operand fits into the left set. A right set is converted to the
  // left set type, but a single element only to the element type, since it is no set itself.
  if (l_typed && ((r_set && (!has_element_type(r) || range_fits_within(r, l))) ||
                  (r_element && range_fits_within(r, lset->element_def)))) {
    wrap_in_type_conversion(node.right, r_set ? l : lset->element_def);
    return;
  }
  // A set type that covers both ranges.
  asizeint low = 0;
  asizeint high = 0;
  // The element type of the left set is preferred; when it has none, the right operand supplies it
  // in one of the branches below.
  tdef* element = l_typed ? lset->element_def : nullptr;
  if (r_set) {
    auto* rset = static_cast<tsetdef*>(r);
    low = rset->set_base;
    high = rset->set_max;
    if (element == nullptr) element = rset->element_def;
  } else {
    // For a single element the bounds come from the whole range of its type, not from its value,
    // which need not be known here.
    Tconstexprint lo;
    Tconstexprint hi;
    type_value_range(r, lo, hi);
    low = static_cast<asizeint>(constexprint_to_int64(lo));
    high = static_cast<asizeint>(constexprint_to_int64(hi));
    if (element == nullptr) element = r;
  }
  // With ranges 0..10 on the left and 5..20 on the right, low becomes min(5, 0) = 0 and high
  // becomes max(20, 10) = 20. A left set without an element type adds no bounds, and those of the
  // right operand stand alone.
  if (l_typed) {
    low = std::min(low, lset->set_base);
    high = std::max(high, lset->set_max);
  }
  tdef* covering = csetdef->construct(element, low, high, true);
  wrap_in_type_conversion(node.left, covering);
  // A right set takes the covering type as the left one did; a single element again takes only the
  // element type.
  wrap_in_type_conversion(node.right, r_set ? covering : element);
}

// ---------------------------------------------------------------------------
// Pointers.

// Untyped pointers take the other side's type; two different typed
// pointers do not meet.
void match_pointer_operands(taddnode& node) {
  // The right side is tested first, so when both pointers are untyped it is the right one that is
  // converted to the type of the left.
  if (is_untyped_pointer_type(node.right->resultdef)) {
    wrap_in_type_conversion(node.right, node.left->resultdef);
  } else if (is_untyped_pointer_type(node.left->resultdef)) {
    wrap_in_type_conversion(node.left, node.right->resultdef);
  } else if (!types_are_equal(node.left->resultdef, node.right->resultdef)) {
    report_incompatible_types(node.right->resultdef, node.left->resultdef);
  }
}

// Gives 0 for null, for a type that is no pointerdef and for a pointer without a target. The users
// of this size treat everything below 2 as needing no scaling or division, so these cases need no
// test of their own.
asizeint pointed_size(tdef* def) {
  if (def == nullptr || def->def_kind != pointerdef) return 0;
  tdef* target = static_cast<tpointerdef*>(def)->pointed_def;
  return target != nullptr ? target->byte_size() : 0;
}

// The difference of two pointers counts elements; the result never goes
// through the common final steps.
tnode* check_pointer_difference(taddnode& node) {
  // The integer type of the result is fixed from the left operand before the conversions below can
  // change that operand's type.
  tdef* range = node.left->resultdef->def_kind == pointerdef
                    ? static_cast<tpointerdef*>(node.left->resultdef)->range_integer_def()
                    : ptr_sint_type;
  // The result type is set even after the error, because the caller has already set stop and no
  // later step would supply it.
  if (!current_settings.module_switches.contains(cs_extsyntax)) {
    report_unsupported_operation(node);
    node.resultdef = range;
    return nullptr;
  }
  // An untyped side takes the type of the other, as for comparisons, but here an untyped right
  // operand that is a big address also gives a portability warning.
  if (is_untyped_pointer_type(node.right->resultdef)) {
    if (is_big_untyped_address(node.right))
      emit_message1_guarded(type_w_arithmetic_untyped_pointer_unportable, operator_name_of_node_type(node.nodetype));
    wrap_in_type_conversion(node.right, node.left->resultdef);
  } else if (is_untyped_pointer_type(node.left->resultdef)) {
    wrap_in_type_conversion(node.left, node.right->resultdef);
  } else if (!types_are_equal(node.left->resultdef, node.right->resultdef)) {
    report_incompatible_types(node.right->resultdef, node.left->resultdef);
  }
  node.resultdef = range;
  // A marked node has been through here before, or is the copy made below. Returning now keeps the
  // division from being added a second time.
  if (node.flags.contains(nf_has_pointerdiv)) return nullptr;
  // Measured after the conversions, so an untyped right operand counts with the element size of
  // the type it has just taken.
  const asizeint size = pointed_size(node.right->resultdef);
  // Every pointer difference is marked, also one of byte-sized elements
  // that needs no division: folding two pointer constants relies on it.
  node.flags.include(nf_has_pointerdiv);
  // With a size of 0 or 1 the plain difference of the addresses is already the result.
  if (size < 2) return nullptr;
  if (moddivnode_class == nullptr) report_internal_error(ie_add_moddiv_class_missing);
  // The copy is taken after the mark and the result type are set, so checking the copied
  // subtraction stops at the mark instead of dividing without end. For 4-byte elements at 1016 and
  // 1000 the tree computes (1016 - 1000) div 4 = 4.
  tnode* difference = copy_node_tree(&node);
  tnode* divisor = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(size), range, false);
  return moddivnode_class->create_binary_operator(divn, difference, divisor);
}

// Expects two pointers, or a character pointer or nil together with a character array. The array
// becomes a character pointer first, so that the rules below see pointers only. A returned node
// replaces the checked one; null keeps it.
tnode* check_pointer_operands(taddnode& node, bool& stop) {
  if (is_char_array_type(node.right->resultdef))
    wrap_in_type_conversion(node.right, char_pointer_type);
  else if (is_char_array_type(node.left->resultdef))
    wrap_in_type_conversion(node.left, char_pointer_type);
  switch (node.nodetype) {
    case subn:
      // Only the difference sets stop: it fixes its own result type, and its result may be a
      // division instead of this node.
      stop = true;
      return check_pointer_difference(node);
    case ltn:
    case lten:
    case gtn:
    case gten:
      // Ordering pointers needs extended syntax, except for nodes marked nf_internal. After the
      // error the operands are left unmatched.
      if (!current_settings.module_switches.contains(cs_extsyntax) && !node.flags.contains(nf_internal)) {
        report_unsupported_operation(node);
        return nullptr;
      }
      match_pointer_operands(node);
      return nullptr;
    case equaln:
    case unequaln:
      match_pointer_operands(node);
      // The types have to be matched before this step. Once both operands are character pointers,
      // a mismatch between their original types could no longer be seen.
      wrap_in_internal_type_conversion(node.left, char_pointer_type);
      wrap_in_internal_type_conversion(node.right, char_pointer_type);
      return nullptr;
    // Addition ends here too: the sum of two pointers is an error, while pointer plus integer is
    // handled by check_pointer_offset.
    default:
      report_unsupported_operation(node);
      return nullptr;
  }
}

// Arithmetic on a pointer of the type is allowed with extended syntax for
// character pointers and arrays and for types declared under pointer
// arithmetic, or everywhere under pointer arithmetic now.
bool pointer_arithmetic_allowed(tdef* def) {
  // This switch is tested first because it allows arithmetic on every pointer type, also where
  // extended syntax is off.
  if (current_settings.local_switches.contains(cs_pointermath)) return true;
  if (!current_settings.module_switches.contains(cs_extsyntax)) return false;
  return is_pointer_to_char_type(def) || is_char_array_type(def) || is_open_char_array_type(def) ||
         is_pointer_to_widechar_type(def) || is_widechar_array_type(def) || is_open_widechar_array_type(def) ||
         (def->def_kind == pointerdef && static_cast<tpointerdef*>(def)->has_pointer_math);
}

// The element size by which an integer added to the pointer or array is
// scaled; 0 or 1 needs no scaling.
asizeint element_step(tdef* original) {
  // An array steps by its own element size; asking pointed_size would give 0 for it, since an
  // array is no pointerdef.
  if (is_zero_based_array_type(original)) return static_cast<tarraydef*>(original)->element_byte_size();
  return pointed_size(original);
}

// The offset is a reference to the operand slot, so the product takes the place of the integer in
// the parent node. Adding 3 to a pointer to 4-byte elements turns the offset into 3 * 4 = 12. The
// new node is checked at once to give it a result type.
void scale_offset(tnode*& offset, asizeint step, tdef* integer) {
  if (step < 2) return;
  tnode* size = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(step), integer, false);
  offset = addnode_class->create_binary_operator(muln, offset, size);
  check_types_in_place(offset);
}

// Rows of an integer and a pointer or zero-based array: `pointer` is that
// operand, `offset` the integer, `pointer_left` tells which side it is on.
void check_pointer_offset(taddnode& node, tnode*& pointer, tnode*& offset, bool pointer_left) {
  // The type is remembered before the operand is converted: the permission test, the warning and
  // the step size below all look at the declared type, which for an array is lost after the
  // conversion.
  tdef* original = pointer->resultdef;
  if (is_zero_based_array_type(original)) {
    node.resultdef = tpointerdef::shared_pointer_to(static_cast<tarraydef*>(original)->element_def);
    wrap_in_type_conversion(pointer, node.resultdef);
  } else {
    node.resultdef = original;
  }
  // The offset is converted to the integer type that belongs to the pointer type; a result type
  // that is no pointerdef falls back to ptr_sint_type.
  tdef* integer = node.resultdef->def_kind == pointerdef
                      ? static_cast<tpointerdef*>(node.resultdef)->integer_companion_def()
                      : ptr_sint_type;
  wrap_in_type_conversion(offset, integer);
  // With the pointer on the left both p + 3 and p - 3 are defined. With it on the right only 3 + p
  // is, as an integer minus a pointer has no meaning. The node keeps its pointer result type even
  // when the operator is rejected.
  const bool allowed_node = pointer_left ? node.nodetype == addn || node.nodetype == subn : node.nodetype == addn;
  if (!allowed_node) {
    report_unsupported_operation(node);
    return;
  }
  // The message names the operands in source order, so the side of nil decides which name comes
  // first.
  if (is_nil_node(pointer)) {
    if (pointer_left)
      report_unsupported_operation_of(node, "NIL", offset->resultdef->type_name_with_owner());
    else
      report_unsupported_operation_of(node, offset->resultdef->type_name_with_owner(), "NIL");
  }
  // Judged by the original type, so a zero-based array of, say, integers needs the pointer
  // arithmetic switch, while a character array needs only extended syntax.
  if (!pointer_arithmetic_allowed(original)) report_unsupported_operation(node);
  if (pointer_left && original->def_kind == pointerdef && is_big_untyped_address(pointer))
    emit_message1_guarded(type_w_arithmetic_untyped_pointer_unportable, operator_name_of_node_type(node.nodetype));
  scale_offset(offset, element_step(original), integer);
}

// ---------------------------------------------------------------------------
// Strings.

enum class tstringchoice : std::uint8_t { unicode, wide, ansi, long_, short_ };

bool is_character_like(tdef* def) {
  return is_pointer_to_char_type(def) || is_char_array_type(def) || is_char_type(def) ||
         is_open_char_array_type(def) || is_pointer_to_widechar_type(def) || is_widechar_array_type(def) ||
         is_widechar_type(def) || is_open_widechar_array_type(def);
}

// The tests run from the strongest kind to the weakest and the first match decides for both
// operands. A unicodestring with an ansistring gives unicode; a wide character with an ansistring
// gives wide, because the wide test comes before the ansi one. Moving a test changes the type in
// which mixed operands meet.
tstringchoice choose_string_kind(const taddnode& node) {
  const tnode* operands[2] = {node.left, node.right};
  const auto any = [&](auto test) { return test(operands[0]) || test(operands[1]); };
  const bool refcounted = current_settings.local_switches.contains(cs_refcountedstrings);
  if (any([](const tnode* n) { return is_unicodestring_type(n->resultdef); })) return tstringchoice::unicode;
  // In this mode wide character pointers and arrays, and string constants of any kind, already
  // choose unicode, before the wide and ansi tests can claim them.
  if (current_settings.mode_switches.contains(m_default_unicodestring) && refcounted &&
      any([](const tnode* n) {
        tdef* d = n->resultdef;
        return is_pointer_to_widechar_type(d) || is_widechar_array_type(d) || is_open_widechar_array_type(d) ||
               is_string_constant(n);
      }))
    return tstringchoice::unicode;
  if (any([](const tnode* n) {
        tdef* d = n->resultdef;
        return is_widestring_type(d) || is_pointer_to_widechar_type(d) || is_widechar_array_type(d) ||
               is_widechar_type(d) || is_open_widechar_array_type(d);
      }))
    return tstringchoice::wide;
  if (any([](const tnode* n) { return is_ansistring_type(n->resultdef); })) return tstringchoice::ansi;
  // A character array too long for a short string is compared as what
  // can hold it, also where strings are short by default.
  if (any([](const tnode* n) { return is_char_array_type(n->resultdef) && n->resultdef->byte_size() >= 256; }))
    return tstringchoice::ansi;
  // String constants, character pointers and open character arrays choose ansi only with
  // reference-counted strings; with that switch off they fall through to the long and short kinds.
  if (refcounted && any([](const tnode* n) {
        tdef* d = n->resultdef;
        return is_pointer_to_char_type(d) || (is_char_array_type(d) && d->byte_size() >= 256) ||
               is_open_char_array_type(d) || is_string_constant(n);
      }))
    return tstringchoice::ansi;
  if (any([](const tnode* n) { return is_longstring_type(n->resultdef); })) return tstringchoice::long_;
  // What remains meets as a short string, for example two single characters.
  return tstringchoice::short_;
}

// The values 0 and 65535 do not count as a code page of their own, so such an ansistring gives way
// to one that has a real code page.
bool has_real_code_page(tdef* def) {
  if (!is_ansistring_type(def)) return false;
  const std::uint16_t cp = static_cast<tstringdef*>(def)->code_page;
  return cp != 0 && cp != 65535;
}

// Strings know only concatenation and comparison. Operands that already have the chosen kind are
// left untouched, so no needless conversion node is added.
void check_string_operands(taddnode& node) {
  if (node.nodetype != addn && !is_comparison_node(node.nodetype)) {
    report_unsupported_operation(node);
    return;
  }
  switch (choose_string_kind(node)) {
    case tstringchoice::unicode:
      if (!is_unicodestring_type(node.right->resultdef)) wrap_in_type_conversion(node.right, unicodestring_type);
      if (!is_unicodestring_type(node.left->resultdef)) wrap_in_type_conversion(node.left, unicodestring_type);
      return;
    case tstringchoice::wide:
      if (!is_widestring_type(node.right->resultdef)) wrap_in_type_conversion(node.right, widestring_type);
      if (!is_widestring_type(node.left->resultdef)) wrap_in_type_conversion(node.left, widestring_type);
      return;
    case tstringchoice::ansi: {
      tdef* l = node.left->resultdef;
      tdef* r = node.right->resultdef;
      // When exactly one side has a real code page, the other is converted to that very type and
      // not to the current ansistring type, so the code page is kept.
      if (has_real_code_page(l) && !has_real_code_page(r)) {
        wrap_in_type_conversion(node.right, l);
      } else if (has_real_code_page(r) && !has_real_code_page(l)) {
        wrap_in_type_conversion(node.left, r);
      } else {
        // Two ansistrings of different code pages stay as they are.
        if (!is_ansistring_type(r)) wrap_in_type_conversion(node.right, current_ansistring_type());
        if (!is_ansistring_type(l)) wrap_in_type_conversion(node.left, current_ansistring_type());
      }
      return;
    }
    case tstringchoice::long_:
      if (!is_longstring_type(node.right->resultdef)) wrap_in_type_conversion(node.right, longstring_type);
      if (!is_longstring_type(node.left->resultdef)) wrap_in_type_conversion(node.left, longstring_type);
      return;
    case tstringchoice::short_:
      if (!is_shortstring_type(node.left->resultdef)) wrap_in_type_conversion(node.left, shortstring_type);
      // A single character on the right may stay a character beside a short string; on the left it
      // is converted.
      if (!is_shortstring_type(node.right->resultdef) && !is_char_type(node.right->resultdef))
        wrap_in_type_conversion(node.right, shortstring_type);
      return;
  }
  // Every case above returns, so this is reached only with a value outside the enumeration.
  report_internal_error(2005101);
}

// ---------------------------------------------------------------------------
// Routine values.

// Only the code address of a method or nested-routine pointer is compared.
void project_code_address(tnode*& operand) {
  // The code address is the field named proc of methodpointer_type. A type without a member table
  // or without that field is an internal error, raised even when the operand would need no change.
  TSymEntry* proc =
      methodpointer_type->member_table != nullptr ? methodpointer_type->member_table->find_plain("proc") : nullptr;
  if (proc == nullptr) report_internal_error(200412043);
  tdef* type = operand->resultdef;
  // Nil and plain routine addresses pass unchanged, so callers can apply this to both operands
  // without asking which is which.
  if (type->def_kind != procvardef || static_cast<tabstractprocdef*>(type)->is_plain_address()) return;
  // The operand is first viewed as methodpointer_type, because the field selected next belongs to
  // that type. The operand slot then holds the field access, checked so that callers can read its
  // result type.
  wrap_in_internal_type_conversion(operand, methodpointer_type);
  operand = subscriptnode_class->create_field_access(static_cast<tfieldvarsym*>(proc), operand);
  check_types_in_place(operand);
}

// Nil takes the type of the other operand only after the projection. For a method pointer it
// therefore gets the type of the code address, not that of the whole method pointer.
void check_procvar_with_nil(taddnode& node) {
  require_equality(node);
  project_code_address(node.right);
  project_code_address(node.left);
  if (!is_nil_node(node.left))
    wrap_in_explicit_type_conversion(node.right, node.left->resultdef);
  else
    wrap_in_explicit_type_conversion(node.left, node.right->resultdef);
}

void check_equal_procvars(taddnode& node) {
  require_equality(node);
  // The caller has made sure that both types are equal, so testing the right operand answers for
  // the left one as well.
  if (static_cast<tabstractprocdef*>(node.right->resultdef)->is_plain_address()) {
    wrap_in_internal_type_conversion(node.left, void_pointer_type);
    wrap_in_internal_type_conversion(node.right, void_pointer_type);
    return;
  }
  project_code_address(node.right);
  project_code_address(node.left);
}

// ---------------------------------------------------------------------------
// Dynamic arrays.

// The elements of an array constructor; a range element cannot be counted.
int array_constructor_elements(const tnode* constructor) {
  int count = 0;
  // The constructor is a chain linked through right, with an element in left. Links without an
  // element are skipped, so [] counts 0 and [x] counts 1.
  for (const tnode* n = constructor; n != nullptr; n = static_cast<const tbinarynode*>(n)->right) {
    const tnode* element = static_cast<const tbinarynode*>(n)->left;
    if (element == nullptr) continue;
    if (element->nodetype == arrayconstructorrangen) report_internal_error(2018052501);
    ++count;
  }
  return count;
}

// a := a + [x] and a := [x] + a insert x in place instead of building a new
// array.  Nil when the pattern does not apply.
tnode* rewrite_array_append_as_insert(taddnode& node) {
  // The node must be the whole right side of the assignment being checked; as part of a larger
  // expression it has to deliver a new array.
  tassignmentnode* assignment = current_assignment_node;
  if (assignment == nullptr || assignment->right != &node || assignment->left == nullptr) return nullptr;
  const bool prepend = node.left->nodetype == arrayconstructorn;
  tnode*& constructor = prepend ? node.left : node.right;
  const tnode* other = prepend ? node.right : node.left;
  // The other operand must be the same tree as the assignment target. With a := b + [x] an
  // insertion would change a without ever reading b.
  if (constructor->nodetype != arrayconstructorn || !node_trees_equal(other, assignment->left)) return nullptr;
  if (!is_valid_assignment_target(assignment->left, false)) return nullptr;
  // An empty constructor has no element to insert; the concatenation
  // drops it instead.
  if (array_constructor_elements(constructor) != 1) return nullptr;
  // The count of exactly one guarantees that the walk over empty links finds an element before the
  // chain ends.
  auto* head = static_cast<tbinarynode*>(constructor);
  while (head->left == nullptr) head = static_cast<tbinarynode*>(head->right);
  // The element moves into the argument list. Clearing the link leaves it with one owner, as the
  // old constructor tree no longer refers to it.
  tnode* element = head->left;
  head->left = nullptr;
  // Insertion clamps the index to the length: the largest index appends.
  const Tconstexprint position = prepend ? constexprint_from_int64(0) : native_sint_type->high;
  tnode* index = ordconstnode_class->create_ordinal_constant(position, native_sint_type, false);
  // The chain lists the arguments of Insert from last to first: index, array, element. The array
  // is a copy of the target tree, because the assignment keeps its own.
  tnode* arguments = callparanode_class->create_para(
      index, callparanode_class->create_para(copy_node_tree(assignment->left),
                                             callparanode_class->create_para(element, nullptr)));
  // The insertion changes the array itself, so the assignment is marked as done by its right side.
  // This comes after all tests, since a null return must leave the assignment as it was.
  assignment->flags.include(nf_assign_done_in_right);
  return inlinenode_class->create_intrinsic(in_insert_x_y_z, false, arguments);
}

bool is_dynamic_array_or_nil(const tnode* node) {
  return is_dynamic_array_type(node->resultdef) || is_nil_node(node);
}

// ---------------------------------------------------------------------------
// Classes, interfaces and class references.

bool is_reference_like(tdef* def) { return is_implicit_reference_type(def) || def->def_kind == classrefdef; }

// At least one operand is an implicit reference here. If both are, the right one is converted to
// the left type when it derives from it; otherwise the left one is converted to the right type.
// Comparing a base class with its descendant thus happens in the base type. If only one is, the
// other operand takes its type.
void check_implicit_references(taddnode& node) {
  require_equality(node);
  tdef* l = node.left->resultdef;
  tdef* r = node.right->resultdef;
  const bool l_ref = is_implicit_reference_type(l);
  const bool r_ref = is_implicit_reference_type(r);
  if (l_ref && r_ref) {
    if (type_derives_from(r, l))
      wrap_in_type_conversion(node.right, l);
    else
      wrap_in_type_conversion(node.left, r);
  } else if (r_ref) {
    wrap_in_type_conversion(node.left, r);
  } else {
    wrap_in_type_conversion(node.right, l);
  }
}

void check_class_references(taddnode& node) {
  require_equality(node);
  auto* l = static_cast<tclassrefdef*>(node.left->resultdef);
  auto* r = static_cast<tclassrefdef*>(node.right->resultdef);
  // Ancestry is tested on the classes referred to, but the conversion goes to the class reference
  // type itself.
  if (type_derives_from(r->pointed_def, l->pointed_def))
    wrap_in_type_conversion(node.right, l);
  else
    wrap_in_type_conversion(node.left, r);
}

// ---------------------------------------------------------------------------
// Vectors.

void check_mmx_operands(taddnode& node) {
  switch (node.nodetype) {
    case addn:
    case subn:
    case orn:
    case xorn:
    case andn:
      return;
    case muln:
      // Multiplication is accepted for 16-bit elements only. Looking at the left operand is
      // enough, as the caller has found both types equal.
      if (is_16bit_integer_type(static_cast<tarraydef*>(node.left->resultdef)->element_def)) return;
      break;
    default:
      break;
  }
  report_unsupported_operation(node);
}

void check_vector_operands(taddnode& node) {
  switch (node.nodetype) {
    case addn:
    case muln:
    case subn:
    case orn:
    case xorn:
    case slashn:
    case andn:
      break;
    default:
      report_unsupported_operation(node);
  }
  // Set also after an error. The operand types are equal, so the left one serves as the result
  // type.
  node.resultdef = node.left->resultdef;
}

bool fits_mmx_register(tdef* def) {
  if (!is_mmx_array_type(def)) return false;
  // Byte vectors are not saturated in MMX registers.
  tdef* element = static_cast<tarraydef*>(def)->element_def;
  // A refused byte vector is not an error at this point: the dispatcher goes on to its later tests
  // with it.
  return !(is_8bit_integer_type(element) && current_settings.local_switches.contains(cs_mmx_saturation));
}

bool is_pointer_or_zero_based_array(const tnode* node) {
  return is_pointer_type(node->resultdef) ||
         (is_zero_based_array_type(node->resultdef) && !is_string_constant(node));
}

}  // namespace

// The first matching test decides, so the order of the tests is part of the rules. Null means that
// the node stays, with its operands converted in place; another node replaces it. When stop is
// set, the caller must not run the common final steps. The types l and r are those on entry and do
// not follow later conversions.
tnode* check_reference_operands(taddnode& node, bool& stop) {
  tdef* l = node.left->resultdef;
  tdef* r = node.right->resultdef;
  if (is_set_type(l)) {
    check_set_operands(node);
    return nullptr;
  }
  const auto char_pointer_with_array = [](const tnode* p, const tnode* a) {
    return (is_pointer_to_char_type(p->resultdef) || is_nil_node(p)) && is_char_array_type(a->resultdef) &&
           !is_string_constant(a);
  };
  // This has to come before the string test, since character pointers and arrays are
  // character-like and would be compared as text there. For a character pointer beside an array
  // only +, -, = and <> are taken here, so p < a goes on to the string test.
  if ((is_pointer_type(l) && is_pointer_type(r)) ||
      ((node.nodetype == addn || node.nodetype == subn || is_equality(node.nodetype)) &&
       (char_pointer_with_array(node.left, node.right) || char_pointer_with_array(node.right, node.left))))
    return check_pointer_operands(node, stop);
  if (is_string_type(l) || is_string_type(r) || is_string_constant(node.left) || is_string_constant(node.right) ||
      (is_character_like(l) && is_character_like(r))) {
    check_string_operands(node);
    return nullptr;
  }
  if (is_implicit_reference_type(l) || is_implicit_reference_type(r)) {
    check_implicit_references(node);
    return nullptr;
  }
  if (l->def_kind == classrefdef && r->def_kind == classrefdef) {
    check_class_references(node);
    return nullptr;
  }
  // Implicit references and pairs of class references are already dealt with, so exactly one
  // operand can still be a class reference from here on. The other operand takes its type.
  if (is_reference_like(r)) {
    require_equality(node);
    wrap_in_type_conversion(node.left, r);
    return nullptr;
  }
  if (is_reference_like(l)) {
    require_equality(node);
    wrap_in_type_conversion(node.right, l);
    return nullptr;
  }
  // Tested before the pointer offset rows, where nil could otherwise be taken for the pointer
  // operand.
  if ((l->def_kind == procvardef && is_nil_node(node.right)) || (r->def_kind == procvardef && is_nil_node(node.left))) {
    check_procvar_with_nil(node);
    return nullptr;
  }
  if (node.nodetype == addn && (is_dynamic_array_type(l) || is_dynamic_array_type(r))) {
    // The insertion replaces the whole concatenation and ends the check. If the pattern does not
    // apply, null comes back and the operand that is no dynamic array takes the type of the other.
    if (tnode* insert = rewrite_array_append_as_insert(node)) {
      stop = true;
      return insert;
    }
    if (!is_dynamic_array_type(l))
      wrap_in_type_conversion(node.left, r);
    else if (!is_dynamic_array_type(r))
      wrap_in_type_conversion(node.right, l);
    return nullptr;
  }
  if ((is_dynamic_array_type(l) && is_dynamic_array_or_nil(node.right)) ||
      (is_dynamic_array_type(r) && is_dynamic_array_or_nil(node.left))) {
    require_equality(node);
    // Nil takes the array type of the other side; with two arrays the right one is converted to
    // the type of the left.
    if (!is_nil_node(node.left))
      wrap_in_explicit_type_conversion(node.right, l);
    else
      wrap_in_explicit_type_conversion(node.left, r);
    return nullptr;
  }
  // Both vector rows come before the pointer offset rows, because a vector is an array and could
  // be taken there for a zero-based array plus an offset.
  if (build_cpu == tbuild_cpu::i386 && current_settings.local_switches.contains(cs_mmx) && fits_mmx_register(l) &&
      fits_mmx_register(r) && types_are_equal(l, r)) {
    check_mmx_operands(node);
    return nullptr;
  }
  if (current_settings.global_switches.contains(cs_support_vectors) && is_single_or_double_array_type(l) &&
      is_single_or_double_array_type(r) && types_are_equal(l, r)) {
    check_vector_operands(node);
    return nullptr;
  }
  // The right side is asked first: 3 + p is handled here, while p + 3 fails this test and is
  // handled by the next one.
  if (is_pointer_or_zero_based_array(node.right)) {
    check_pointer_offset(node, node.right, node.left, false);
    return nullptr;
  }
  if (is_pointer_or_zero_based_array(node.left)) {
    check_pointer_offset(node, node.left, node.right, true);
    return nullptr;
  }
  if (l->def_kind == procvardef && r->def_kind == procvardef && types_are_equal(l, r)) {
    check_equal_procvars(node);
    return nullptr;
  }
  if (is_enumeration_type(l) && is_enumeration_type(r)) {
    // In an enumeration (a, b, c, d), values of the subranges a..b and c..d are compared as values
    // of the full type. Equal types and the other permitted operators instead convert the right
    // operand to the left type.
    if (is_comparison(node.nodetype) && !types_are_equal(l, r)) {
      // Values of two subranges, or of a subrange and a value outside it,
      // are compared in the whole enumeration: a comparison assigns
      // nothing, so neither operand is checked against the other's range.
      tenumdef* root = static_cast<tenumdef*>(l)->root_enumeration();
      wrap_in_type_conversion(node.left, root);
      wrap_in_type_conversion(node.right, root);
    } else if (enum_operation_allowed(node.nodetype) || node.flags.contains(nf_internal))
      wrap_in_type_conversion(node.right, l);
    else
      report_unsupported_operation(node);
    return nullptr;
  }
  // Every remaining pair is converted to the native signed integer. Nothing is reported here, so
  // it is left to the conversions to deal with operands that have no integer value.
  wrap_in_type_conversion(node.left, native_sint_type);
  wrap_in_type_conversion(node.right, native_sint_type);
  return nullptr;
}

}  // namespace qxc
