// The per-kind work of the conversion node: the type check of each
// conversion kind (ordinal, floating-point, set, interface, array, variant
// and routine kinds here; strings and characters in ncnv_kinds_string.cpp)
// and the first pass of each kind (ncnv_kinds_firstpass.cpp).
#include <cmath>
#include <cstdio>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncnv_kinds_helpers.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/blockliterals.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Helpers shared by the kind files.

Tconstexprint integer_as_currency_constant(Tconstexprint value) {
  // The multiplication records overflow itself, and an unsigned product must also stay within
  // INT64_MAX, because currency is a signed 64-bit count of ten-thousandths. So 922337203685477
  // becomes 9223372036854770000 and fits, while 922337203685478 would give 9223372036854780000,
  // which is past 9223372036854775807.
  const Tconstexprint scaled = constexprint_multiply(value, constexprint_from_int64(10000));
  const bool fits = !scaled.overflow && (scaled.is_signed || scaled.uvalue <= static_cast<std::uint64_t>(INT64_MAX));
  if (fits) return scaled;
  emit_message3(type_e_range_check_error_while, constexprint_to_text(value).view(), "-922337203685477",
                "922337203685477");
  return constexprint_from_int64(0);
}

// The chain comes out in reverse of the list: {a, b, c} becomes c, then b, then a. An empty list
// gives a null chain.
tnode* argument_chain(std::initializer_list<tnode*> arguments) {
  // The chain's head is the last argument: each further one goes in front.
  tnode* chain = nullptr;
  for (tnode* argument : arguments) chain = callparanode_class->create_para(argument, chain);
  return chain;
}

tnode* code_page_argument(tdef* target) {
  std::uint16_t code_page = 0;
  if (target != nullptr && target->def_kind == stringdef)
    code_page = static_cast<tstringdef*>(target)->effective_code_page();
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(code_page), word_type, true);
}

shortstring string_kind_part(tdef* def) {
  if (def == nullptr || def->def_kind != stringdef) report_internal_error(2026122712);
  return static_cast<tstringdef*>(def)->helper_name_part();
}

// Calls a helper that writes its result into a variable passed to it, and yields that variable as
// the value of the block. A null entry in `arguments` marks the position at which the temp is
// passed: {nullptr, s} passes the temp first and s second. The caller gives up the other nodes,
// which become part of the call.
tnode* result_temp_block(const shortstring& helper, tdef* type, bool may_be_in_register,
                         std::initializer_list<tnode*> arguments) {
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp = tempcreatenode_class->create_temp(type, type->byte_size(), tt_persistent, may_be_in_register);
  chain_statement(cursor, temp);
  tnode* chain = nullptr;
  for (tnode* argument : arguments)
    chain = callparanode_class->create_para(argument != nullptr ? argument : temprefnode_class->create_temp_ref(temp),
                                            chain);
  chain_statement(cursor, callnode_class->create_helper_call(helper, chain));
  // The persistent temp becomes an ordinary one before its last reference, so the block can end
  // with the temp as its value and no delete has to follow that reference.
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
  chain_statement(cursor, temprefnode_class->create_temp_ref(temp));
  return block;
}

tnode* typed_helper_call(const shortstring& helper, tnode* arguments, tdef* type) {
  return callnode_class->create_helper_call_with_type(helper, arguments, type);
}

// Repeats the strength of the model conversion on another operand. Internal is tested first, so a
// model carrying both flags yields an internal conversion.
tnode* conversion_like(const ttypeconvnode* model, tnode* operand, tdef* def) {
  if (model->flags.contains(nf_internal)) return typeconvnode_class->create_internal_conversion(operand, def);
  if (model->flags.contains(nf_explicit)) return typeconvnode_class->create_explicit_conversion(operand, def);
  return typeconvnode_class->create_conversion(operand, def);
}

tnode* binary_operator(tnodetype kind, tnode* left, tnode* right) {
  const tbinopnode_class* cls = nullptr;
  if (kind == divn || kind == modn)
    cls = moddivnode_class;
  else if (kind == shln || kind == shrn)
    cls = shlshrnode_class;
  else
    cls = addnode_class;
  // An operator class that is not installed cannot be asked for a node.
  if (cls == nullptr) report_internal_error(2026122710);
  return cls->create_binary_operator(kind, left, right);
}

// Detaches the operand so that it can go into a new tree without belonging to two nodes.
// Afterwards node->left is null, so anything needed from it, such as its resultdef, has to be read
// before this call.
tnode* take_left(tunarynode* node) {
  tnode* operand = node->left;
  node->left = nullptr;
  return operand;
}

namespace {

constexpr double currency_scale = 10000.0;

tnode* ordinal_constant(const Tconstexprint& value, tdef* type, bool range_check) {
  return ordconstnode_class->create_ordinal_constant(value, type, range_check);
}

tnode* real_constant(double value, tdef* type) {
  return realconstnode_class->create_real_constant(type, static_cast<bestreal>(value));
}

// The conversion once more, marked as made by the compiler so that checking
// it again does not scale a second time.
tnode* internal_copy_of(const ttypeconvnode* node) {
  // The copy includes the operand, so the original keeps its own. Clearing resultdef and convtype
  // makes the copy be checked from the start, and nf_internal then steers check_types_int_2_int
  // and check_types_int_2_real to the branch that leaves the value unscaled.
  tnode* copy = copy_node_tree(node);
  copy->flags.include(nf_internal);
  copy->resultdef = nullptr;
  static_cast<ttypeconvnode*>(copy)->convtype = tc_none;
  return copy;
}

tnode* address_of_init_rtti(tdef* def) {
  return addrnode_class->create_internal_address_of(rttinode_class->create_rtti(def, initrtti, rdt_normal));
}

tnode* as_void_pointer(tnode* node) { return typeconvnode_class->create_internal_conversion(node, void_pointer_type); }

// The value of a variant helper call, checked before it is handed back.
tnode* checked(tnode* node) {
  check_types_in_place(node);
  return node;
}

bool derives_from_idispatch(tdef* def) {
  ttypesym* idispatch = find_system_type_symbol("IDISPATCH");
  return idispatch != nullptr && type_derives_from(def, idispatch->type_def);
}

// "kzr_dynarray_setlength" of the temp to one dimension of the length in
// the length temp.
tnode* set_length_call(ttempcreatenode* array_temp, tdef* array_type, ttempcreatenode* length_temp) {
  // The helper receives the address of the length, so the length temp must live in memory; both
  // callers create it with may_be_in_register false.
  return callnode_class->create_helper_call(
      "kzr_dynarray_setlength",
      argument_chain({as_void_pointer(temprefnode_class->create_temp_ref(array_temp)), address_of_init_rtti(array_type),
                      ordinal_constant(constexprint_from_int64(1), longint_type, false),
                      addrnode_class->create_address_of(temprefnode_class->create_temp_ref(length_temp))}));
}

}  // namespace

// ---------------------------------------------------------------------------
// Ordinal and pointer kinds.

tnode* ttypeconvnode::check_types_int_2_int() {
  // A null result keeps this node, any other result takes its place. Constants are folded here,
  // and a run-time conversion to or from currency is rewritten as a multiplication or division by
  // 10000 around an internal copy of itself.
  const bool internal = flags.contains(nf_internal);
  const Tconstexprint scale = constexprint_from_int64(10000);
  if (left->nodetype == ordconstn) {
    Tconstexprint v = static_cast<tordconstnode*>(left)->value;
    // The integer 5 becomes the currency constant 50000 here. An internal conversion passes the
    // number through unchanged.
    if (is_currency_type(targetdef) && !internal) v = integer_as_currency_constant(v);
    if (targetdef->def_kind == pointerdef)
      return pointerconstnode_class->create_pointer_constant(static_cast<aword>(v.uvalue), targetdef);
    // A currency constant stored as 70000 turns into the integer 7. Other ordinal targets have the
    // value fitted to their range, with the node's flags and the range check switch deciding how.
    if (is_currency_type(left->resultdef) && !internal)
      v = constexprint_divide(v, scale);
    else if (is_ordinal_type(targetdef))
      fit_constant_to_type_range(targetdef, v, flags.contains(nf_absolute) || internal, flags.contains(nf_explicit),
                                 localswitches.contains(cs_check_range));
    return ordinal_constant(v, targetdef, false);
  }
  if (left->nodetype == pointerconstn) {
    const aword value = static_cast<tpointerconstnode*>(left)->value;
    if (targetdef->def_kind == pointerdef) return pointerconstnode_class->create_pointer_constant(value, targetdef);
    Tconstexprint v = constexprint_from_qword(value);
    if (is_currency_type(targetdef) && !internal) v = integer_as_currency_constant(v);
    return ordinal_constant(v, targetdef, false);
  }
  const bool to_currency = is_currency_type(targetdef);
  const bool from_currency = is_currency_type(left->resultdef);
  if (!to_currency && !from_currency) return nullptr;
  // The copy made by internal_copy_of arrives here when it is checked. Returning null ends the
  // rewriting; without this branch the copy would be scaled again, and its own copy after it,
  // without end.
  if (internal) {
    flags.include(nf_is_currency);
    return nullptr;
  }
  if (from_currency && targetdef->byte_size() < int64_type->byte_size()) {
    // The scaled value needs all 64 bits: it is divided in Int64 and only
    // the quotient is narrowed to the target.
    auto* wide = static_cast<ttypeconvnode*>(internal_copy_of(this));
    // Currency 300000 is stored as 3000000000, which does not fit a Longint. Cutting it to 32 bits
    // first would divide a damaged number, whereas dividing in Int64 gives 300000, which fits.
    wide->targetdef = int64_type;
    tnode* quotient = binary_operator(divn, wide, ordinal_constant(scale, int64_type, false));
    quotient->flags.include(nf_is_currency);
    return flags.contains(nf_explicit) ? typeconvnode_class->create_explicit_conversion(quotient, targetdef)
                                       : typeconvnode_class->create_internal_conversion(quotient, targetdef);
  }
  // The factor is built directly in the target type with the raw value 10000, so it is not itself
  // scaled. An integer 3 becomes currency 3 * 10000 = 30000, and currency 30000 becomes the Int64
  // value 3.
  tnode* factor = ordinal_constant(scale, targetdef, false);
  tnode* scaled = binary_operator(to_currency ? muln : divn, internal_copy_of(this), factor);
  scaled->flags.include(nf_is_currency);
  return scaled;
}

// Handles constants; any other operand is an internal error. Without an explicit conversion 0 is
// accepted with a message and other values are reported as incompatible, yet a pointer constant is
// returned either way so that checking can go on.
tnode* ttypeconvnode::check_types_cord_2_pointer() {
  if (left->nodetype != ordconstn) report_internal_error(200104023);
  const Tconstexprint v = static_cast<tordconstnode*>(left)->value;
  if (!flags.contains(nf_explicit)) {
    if (v.uvalue != 0)
      report_incompatible_types(left->resultdef, targetdef);
    else
      emit_message_guarded(type_w_converting_0_nil);
  }
  return pointerconstnode_class->create_pointer_constant(static_cast<aword>(v.uvalue), targetdef);
}

tnode* ttypeconvnode::check_types_char_2_char() {
  if (left->nodetype != ordconstn) return nullptr;
  const std::uint64_t v = static_cast<tordconstnode*>(left)->value.uvalue;
  if (is_char_type(targetdef) && is_widechar_type(left->resultdef)) {
    // With UTF-8 source a wide character may need several bytes, which one char cannot hold, so
    // nothing is folded and the conversion is left to the helper call made by
    // first_pass_char_2_char.
    if (current_settings.source_code_page == cp_utf8) return nullptr;
    if (v > 127) emit_message_guarded(type_w_unicode_constant_cast_potential);
    // The cast to unsigned char keeps results above 127 positive: a byte of 0xE9 must give the
    // ordinal 233, not -23 as it would where char is signed.
    const auto c = static_cast<unsigned char>(unicode_to_char_current_code_page(static_cast<tcompilerwidechar>(v)));
    return ordinal_constant(constexprint_from_int64(c), char_type, true);
  }
  if (is_widechar_type(targetdef) && is_char_type(left->resultdef))
    return ordinal_constant(
        constexprint_from_int64(char_to_unicode_current_code_page(static_cast<char>(static_cast<unsigned char>(v)))),
        widechar_type, true);
  report_internal_error(200105131);
}

// ---------------------------------------------------------------------------
// Floating-point and currency kinds.

tnode* ttypeconvnode::check_types_int_2_real() {
  const bool internal = flags.contains(nf_internal);
  const bool to_currency = is_currency_type(targetdef);
  const bool from_currency = is_currency_type(left->resultdef);
  if (left->nodetype == ordconstn) {
    double d = constexprint_to_double(static_cast<tordconstnode*>(left)->value);
    if (to_currency && !internal) d *= currency_scale;
    if (from_currency && !internal) d /= currency_scale;
    return real_constant(d, targetdef);
  }
  if (!to_currency && !from_currency) return nullptr;
  if (internal) {
    flags.include(nf_is_currency);
    return nullptr;
  }
  // A currency source is divided with slashn rather than divn, so the four decimals survive: 12345
  // / 10000 gives 1.2345. The internal copy inside does the change from integer to real.
  tnode* scaled =
      binary_operator(to_currency ? muln : slashn, internal_copy_of(this), real_constant(currency_scale, targetdef));
  scaled->flags.include(nf_is_currency);
  return scaled;
}

// Scales the operand in place instead of replacing the node, so the conversion itself remains.
// From currency, 12500 becomes 1.25; to currency, 1.25 becomes 12500. When both sides or neither
// are currency the units already agree.
tnode* ttypeconvnode::check_types_real_2_real() {
  const bool from_currency = is_currency_type(left->resultdef);
  const bool to_currency = is_currency_type(targetdef);
  if (from_currency == to_currency) return nullptr;
  tdef* operand_type = left->resultdef;
  left = binary_operator(from_currency ? slashn : muln, left, real_constant(currency_scale, operand_type));
  if (to_currency) flags.include(nf_is_currency);
  left->flags.include(nf_is_currency);
  check_types_in_place(left);
  return nullptr;
}

tnode* ttypeconvnode::check_types_real_2_currency() {
  if (!is_currency_type(targetdef)) report_internal_error(200304221);
  if (left->nodetype == realconstn) {
    // A constant keeps its value times 10000 exactly (a literal's from its
    // digits); 0 for a value that is not 0 is one beyond the range.
    const auto* constant = static_cast<trealconstnode*>(left);
    std::int64_t scaled = constant->value_currency;
    // Small values such as 0.00001 scale to 0 legitimately, which is why magnitudes below 1 raise
    // nothing. The comparison is negated so that NaN, for which the less-than is false, is
    // reported as well.
    if (scaled == 0 && !(std::fabs(constant->value_real) < 1)) {
      char shown[64];
      std::snprintf(shown, sizeof shown, "%.15g", static_cast<double>(constant->value_real));
      emit_message3(type_e_range_check_error_while, shown, "-922337203685477.5808", "922337203685477.5807");
    }
    return ordinal_constant(constexprint_from_int64(scaled), targetdef, false);
  }
  tdef* operand_type = left->resultdef;
  // The product stays in floating point and its fraction is dealt with by the rounding below: 1.25
  // becomes 12500.0 and then 12500. If checking folds the product into a constant, the rounding
  // happens now instead of at run time.
  left = binary_operator(muln, left, real_constant(currency_scale, operand_type));
  left->flags.include(nf_is_currency);
  check_types_in_place(left);
  if (left->nodetype == realconstn) {
    const auto* product = static_cast<trealconstnode*>(left);
    return ordinal_constant(constexprint_from_int64(round_to_int64(product->value_real)),
                            targetdef, false);
  }
  tnode* rounded = inlinenode_class->create_intrinsic(in_round_real, false,
                                                      callparanode_class->create_para(take_left(this), nullptr));
  // The rounded integer already counts ten-thousandths. An ordinary conversion to currency would
  // multiply it by 10000 again, so an internal one is used to change its type.
  return typeconvnode_class->create_internal_conversion(rounded, s64currency_type);
}

// ---------------------------------------------------------------------------
// Set kinds.

tnode* ttypeconvnode::check_types_arrayconstructor_2_set() {
  if (left->nodetype != arrayconstructorn) report_internal_error(5546);
  auto* constructor = static_cast<tarrayconstructornode*>(take_left(this));
  tnode* set = array_constructor_to_set(constructor, true);
  // An empty set has no elements that could clash with the target, so it takes the target's type
  // directly and needs no conversion.
  if (is_empty_set_constant(set)) {
    set->resultdef = targetdef;
    return set;
  }
  if (!types_are_equal(set->resultdef, targetdef)) return conversion_like(this, set, targetdef);
  return set;
}

// A constant set is given the target type at once and replaces this node. A run-time set stays and
// is handled by first_pass_set_to_set, which compares the layouts.
tnode* ttypeconvnode::check_types_set_to_set() {
  if (left->nodetype != setconstn) return nullptr;
  retype_set_constant(static_cast<tsetconstnode*>(left), targetdef);
  return take_left(this);
}

// ---------------------------------------------------------------------------
// Interface kinds.

tnode* ttypeconvnode::check_types_intf_2_string() {
  // The operand stands for an interface type, so the result is a constant taken from its
  // definition. An absent text is an internal error, whereas a GUID that is not valid is reported
  // to the user and the constant is still built.
  auto* intf = static_cast<tobjectdef*>(interface_named_as_type(left->resultdef));
  if (intf->guid_text.is_nil()) report_internal_error(2013112913);
  if (!intf->object_options.contains(oo_has_valid_guid))
    emit_message1_guarded(type_e_interface_type_no_valid, intf->type_display_name().view());
  tstringconstnode* text = stringconstnode_class->create_from_shortstring(intf->guid_text.value());
  change_string_constant_type(text, shortstring_type);
  return text;
}

tnode* ttypeconvnode::check_types_intf_2_guid() {
  auto* intf = static_cast<tobjectdef*>(interface_named_as_type(left->resultdef));
  if (intf->guid == nullptr) report_internal_error(2013112914);
  if (!intf->object_options.contains(oo_has_valid_guid))
    emit_message1_guarded(type_e_interface_type_no_valid, intf->type_display_name().view());
  return guidconstnode_class->create_guid_constant(*intf->guid);
}

// ---------------------------------------------------------------------------
// Array kinds.

tnode* ttypeconvnode::check_types_dynarray_2_openarray() {
  // Neutral conversions are skipped so that a nil or pointer constant beneath one is still found;
  // such a value is no variable whose address could be passed.
  const tnode* value = skip_neutral_type_conversions(left);
  if (value->nodetype == pointerconstn || value->nodetype == niln)
    emit_message_guarded(type_e_cant_take_address_constant);
  // A dynamic array variable holds the address of its first element, so reading it as a pointer to
  // the open array type and dereferencing it reaches the elements without copying them.
  tnode* pointer =
      typeconvnode_class->create_internal_conversion(take_left(this), tpointerdef::shared_pointer_to(targetdef));
  check_types_in_place(pointer);
  tnode* elements = derefnode_class->create_deref(pointer);
  // An empty dynamic array is nil and may still be passed as an open array, so this dereference is
  // exempted from pointer checking.
  elements->flags.include(nf_no_checkpointer);
  return elements;
}

tnode* ttypeconvnode::check_types_array_2_dynarray() {
  tdef* source = left->resultdef;
  // The new array gets one element per element of the source, whatever its
  // bounds: the whole source is copied into it.
  asizeint count = 0;
  if (source->def_kind == arraydef) {
    auto* array = static_cast<tarraydef*>(source);
    // Bounds of 3..7 give 7 - 3 + 1 = 5 elements, which the new array numbers from 0 to 4.
    count = array->high_range - array->low_range + 1;
  }
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* array_temp =
      tempcreatenode_class->create_temp(targetdef, targetdef->byte_size(), tt_persistent, true);
  chain_statement(cursor, array_temp);
  ttempcreatenode* length_temp =
      tempcreatenode_class->create_temp(native_sint_type, native_sint_type->byte_size(), tt_persistent, false);
  chain_statement(cursor, length_temp);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                              temprefnode_class->create_temp_ref(length_temp),
                              ordinal_constant(constexprint_from_int64(count), longint_type, false)));
  chain_statement(cursor, set_length_call(array_temp, targetdef, length_temp));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(length_temp));
  // The array temp is itself a pointer to the data, and its length has to be set first so that
  // there is storage to point at. Viewing that memory as the source's own type lets a single
  // assignment copy the whole array.
  tnode* destination = typeconvnode_class->create_internal_conversion(
      derefnode_class->create_deref(as_void_pointer(temprefnode_class->create_temp_ref(array_temp))), source);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(destination, take_left(this)));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(array_temp));
  chain_statement(cursor, temprefnode_class->create_temp_ref(array_temp));
  return block;
}

tnode* ttypeconvnode::check_types_elem_2_openarray() { return nullptr; }

tnode* ttypeconvnode::check_types_arrayconstructor_2_dynarray() {
  // An empty dynamic array is represented by nil, so no temp and no helper call are needed.
  if (is_empty_array_constructor(left)) return nilnode_class->create_nil();
  if (targetdef->def_kind != arraydef) report_internal_error(2017050102);
  if (left->nodetype == arrayconstructorrangen) report_internal_error(2016021902);
  auto* array = static_cast<tarraydef*>(targetdef);
  force_array_constructor_type(left, array->element_def);

  std::int64_t count = 0;
  // Links are joined through right and hold their element in left. A link of another node kind or
  // without an element is an internal error.
  for (tnode* link = left; link != nullptr; link = static_cast<tbinarynode*>(link)->right) {
    if (link->nodetype != arrayconstructorn) report_internal_error(2016021903);
    if (static_cast<tbinarynode*>(link)->left == nullptr) report_internal_error(2017050101);
    ++count;
  }

  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* array_temp =
      tempcreatenode_class->create_temp(targetdef, targetdef->byte_size(), tt_persistent, true);
  chain_statement(cursor, array_temp);
  ttempcreatenode* length_temp = tempcreatenode_class->create_with_initial_value(
      native_sint_type, native_sint_type->byte_size(), tt_persistent, false,
      ordinal_constant(constexprint_from_int64(count), longint_type, false));
  chain_statement(cursor, length_temp);
  chain_statement(cursor, set_length_call(array_temp, targetdef, length_temp));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(length_temp));

  tstatementnode* element_cursor = nullptr;
  tblocknode* elements = create_internal_block(element_cursor);
  std::int64_t i = 0;
  // [a, b, c] yields count 3 above and the indexes 0, 1 and 2 here. Each element is detached from
  // its link because it moves into an assignment; the links themselves stay with this node.
  for (tnode* link = left; link != nullptr; link = static_cast<tbinarynode*>(link)->right, ++i) {
    auto* element_link = static_cast<tbinarynode*>(link);
    tnode* element = element_link->left;
    element_link->left = nullptr;
    tnode* slot = vecnode_class->create_index(temprefnode_class->create_temp_ref(array_temp),
                                              ordinal_constant(constexprint_from_int64(i), array->range_def, false));
    chain_statement(element_cursor, assignmentnode_class->create_internal_assignment(slot, element));
  }
  chain_statement(cursor, elements);
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(array_temp));
  chain_statement(cursor, temprefnode_class->create_temp_ref(array_temp));
  return block;
}

// ---------------------------------------------------------------------------
// Variant kinds.

tnode* ttypeconvnode::check_types_variant_2_dynarray() {
  return checked(typed_helper_call("kzr_variant_to_dynarray",
                                   argument_chain({take_left(this), address_of_init_rtti(targetdef)}), targetdef));
}

tnode* ttypeconvnode::check_types_dynarray_2_variant() {
  // Read before take_left empties left; the helper needs the RTTI of the source array, not that of
  // the variant.
  tdef* source = left->resultdef;
  tnode* array = typeconvnode_class->create_explicit_conversion(take_left(this), void_pointer_type);
  return checked(
      typed_helper_call("kzr_dynarray_to_variant", argument_chain({array, address_of_init_rtti(source)}), targetdef));
}

// A variant hands back the reference it holds, of whatever interface it
// was given.  For a target other than IUnknown and IDispatch that
// reference is asked for the target's GUID (as `as` does), so that the
// target's methods are not called through another interface's table.
tnode* ttypeconvnode::check_types_variant_2_interface() {
  // `held` is the type given to the reference that the helper hands out: IDispatch for targets
  // derived from it, IUnknown for others. IDISPATCH is looked up without a null test because
  // derives_from_idispatch is true only when the symbol was found.
  const bool dispatch = derives_from_idispatch(targetdef);
  const char* helper = dispatch ? "kzr_variant_to_idispatch" : "kzr_variant_to_interface";
  tdef* held = dispatch ? find_system_type_symbol("IDISPATCH")->type_def : interface_iunknown_type;
  const auto* target = static_cast<const tobjectdef*>(targetdef);
  // The reference is handed over directly when the target is the held type itself, or when there
  // is no usable GUID to ask for: the target is not a COM interface, or its GUID is missing or not
  // valid.
  if (held == nullptr || targetdef == held || target->object_kind != odt_interfacecom || target->guid == nullptr ||
      !target->object_options.contains(oo_has_valid_guid))
    return checked(typed_helper_call(helper, argument_chain({take_left(this)}), targetdef));
  tnode* reference = typed_helper_call(helper, argument_chain({take_left(this)}), held);
  tnode* guid = guidconstnode_class->create_guid_constant(*target->guid);
  return checked(typed_helper_call("kzr_intf_as", argument_chain({reference, guid}), targetdef));
}

tnode* ttypeconvnode::check_types_interface_2_variant() {
  const char* helper =
      derives_from_idispatch(left->resultdef) ? "kzr_idispatch_to_variant" : "kzr_interface_to_variant";
  return checked(typed_helper_call(helper, argument_chain({take_left(this)}), targetdef));
}

tnode* ttypeconvnode::check_types_variant_2_enum() {
  // The variant is read as a native integer and the enumeration type is applied to that number
  // afterwards. check_types_enum_2_variant takes the same route backwards, so the variant receives
  // an ordinal and not the enumeration type.
  tnode* number = typeconvnode_class->create_internal_conversion(take_left(this), native_sint_type);
  return typeconvnode_class->create_internal_conversion(number, targetdef);
}

tnode* ttypeconvnode::check_types_enum_2_variant() {
  tnode* number = typeconvnode_class->create_internal_conversion(take_left(this), native_sint_type);
  return typeconvnode_class->create_internal_conversion(number, variant_type);
}

// ---------------------------------------------------------------------------
// Routines as procedure variables.

tnode* ttypeconvnode::check_types_proc_2_procvar() {
  if (targetdef->def_kind != procvardef) {
    // Made without a target: the type is the routine's own signature.
    auto* routine = static_cast<tabstractprocdef*>(left->resultdef);
    // A load node with no operand of its own brings no instance along, so a bare address can
    // describe it. With nested procedure variables enabled, a routine at level 3 or deeper is
    // excluded, since it also needs the frame of the routine around it.
    const bool plain_load = left->nodetype == loadn && static_cast<tloadnode*>(left)->left == nullptr;
    const bool address_only = plain_load && (!current_settings.mode_switches.contains(m_nested_procvars) ||
                                             routine->parameter_table->level < 3);
    resultdef = routine->copy_signature_as(procvardef, address_only ? pc_address_only : pc_normal, shortstring());
    return nullptr;
  }
  if (static_cast<tabstractprocdef*>(targetdef)->routine_options.contains(po_is_block)) {
    // A block needs a plain routine that no Objective-C class owns; it
    // becomes the address of the routine's block literal.
    tnode* operand = skip_neutral_type_conversions(left);
    // Conversions of this kind may be stacked on the routine. They are peeled off while their type
    // is void or a procedure variable, since the test below needs the load of the routine itself.
    while (operand->nodetype == typeconvn && static_cast<ttypeconvnode*>(operand)->convtype == tc_proc_2_procvar &&
           (is_void_type(operand->resultdef) || operand->resultdef->def_kind == procvardef))
      operand = static_cast<ttypeconvnode*>(operand)->left;
    bool fits = false;
    if (operand->nodetype == loadn && operand->resultdef != nullptr && operand->resultdef->def_kind == procdef) {
      auto* routine = static_cast<tprocdef*>(operand->resultdef);
      const TDefEntry* owner_def = routine->owner != nullptr ? routine->owner->owning_def : nullptr;
      const bool objc_owner = owner_def != nullptr && owner_def->def_kind == objectdef &&
                              (static_cast<const tobjectdef*>(owner_def)->object_kind == odt_objcclass);
      fits = routine->parameter_table->level < 3 && !objc_owner;
    }
    if (fits) {
      tnode* literal = typeconvnode_class->create_internal_conversion(create_block_literal(operand), targetdef);
      check_types_in_place(literal);
      return literal;
    }
    // A routine that does not fit is reported, and the node is still given the target type below,
    // so surrounding checks find a typed node.
    emit_message2_guarded(type_e_illegal_type_conversion, left->resultdef->type_name_with_owner().view(),
                          targetdef->type_name_with_owner().view());
  }
  resultdef = targetdef;
  return nullptr;
}

}  // namespace qxc
