// String, dynamic-array and heap intrinsics: Length, SetLength, Copy,
// Insert, Delete, Concat, Slice, Pack, Unpack and New.
#include <vector>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncnv_kinds_helpers.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/ninl_ordinal_helpers.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The elements of the argument chain in source order; the chain's head is
// the last argument.
std::vector<tcallparanode*> arguments_in_source_order(tnode* chain) {
  // The parser links each new argument in front of the earlier ones here, so every element met is
  // put at the front of the vector. For SetLength(v, a, b) the walk meets b, a, v and the result
  // is v, a, b. A nil chain gives an empty vector, so callers that test the size need no separate
  // nil test.
  std::vector<tcallparanode*> elements;
  for (tnode* p = chain; is_intrinsic_argument_chain(p); p = static_cast<tcallparanode*>(p)->right)
    elements.insert(elements.begin(), static_cast<tcallparanode*>(p));
  return elements;
}

// The chain's elements as they are linked, for the intrinsics that hold
// their first argument first.
std::vector<tcallparanode*> arguments_as_linked(tnode* chain) {
  // Same walk as above without the reversal; Pack and Unpack use it because their chain already
  // starts with the first argument. Picking the wrong one of the two functions swaps the first and
  // third arguments without any error here, as the elements have the same node type.
  std::vector<tcallparanode*> elements;
  for (tnode* p = chain; is_intrinsic_argument_chain(p); p = static_cast<tcallparanode*>(p)->right)
    elements.push_back(static_cast<tcallparanode*>(p));
  return elements;
}

// Marks the variable as read and demands that it hold a value by then, in contrast to the writes
// recorded below with an empty flag set.
void record_read(tnode* node) { record_variable_access(node, vs_read, tvarstateflags{vsf_must_be_valid}); }

tnode* native_constant(std::int64_t value, bool range_check) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), native_sint_type, range_check);
}

tnode* largest_native_constant() {
  // The bound is asked from the type itself, so it follows the width of the target's native
  // integer. Copy uses it as a count that means "up to the end".
  Tconstexprint low;
  Tconstexprint high;
  type_value_range(native_sint_type, low, high);
  return ordconstnode_class->create_ordinal_constant(high, native_sint_type, false);
}

// The compiler's own address of the table: a type-information node is no
// variable whose address the source could take.
tnode* address_of_init_table(tdef* def) {
  return addrnode_class->create_internal_address_of(rttinode_class->create_rtti(def, initrtti, rdt_normal));
}

tnode* as_untyped_pointer(tnode* node) { return typeconvnode_class->create_internal_conversion(node, void_pointer_type); }

tnode* error_result() { return errornode_class->create_error_node(); }

bool target_has_wide_strings() { return target_system.flags.contains(tf_winlikewidestring); }

tstringtype string_kind_of(tdef* def) { return static_cast<tstringdef*>(def)->string_kind; }

// The one-byte or wide characters of a character array.
asizeint array_element_count(tdef* def) {
  // Both bounds are inclusive, hence the added one: array[0..255] gives 255 - 0 + 1 = 256,
  // array[1..255] gives 255.
  auto* array = static_cast<tarraydef*>(def);
  return array->high_range - array->low_range + 1;
}

// The text that names the native signed integer type in the usage lists.
std::string native_name() { return std::string(native_sint_type->type_display_name().view()); }

void list_declaration(const std::string& text) { emit_message1(sym_e_found_declaration, text); }

// The report of a misused Copy: kind 0 is a wrong argument count, kind 1 a
// source of the wrong type; then the declarations that would fit.
void report_copy_usage(std::int32_t kind, const char* helper, tnode* at) {
  // Kind 0 names the routine in its text; kind 1 reports just the mismatch. Both are placed at the
  // node passed in, which is the source argument or, for a call without arguments, the Copy node
  // itself.
  if (kind == 0)
    emit_message1_at_guarded(at->pos, parser_e_wrong_number_parameters_specified, "Copy");
  else
    emit_message_at_guarded(at->pos, type_e_type_mismatch);
  const std::string ptr_name(ptr_sint_type->type_display_name().view());
  const std::string dynamic_form = "Copy(Dynamic Array;" + ptr_name + "=`<low>`;" + ptr_name + "=`<length>`);";
  // The helper name arrives as a C string and is turned into a std::string so that the comparisons
  // below test its characters and not its address.
  const std::string name = helper;
  // An empty name means the source type is not known, so every form is listed. Otherwise the list
  // is narrowed to the one helper that matches the source, and the dynamic-array form is written
  // out as text instead of being listed from a system routine.
  if (name.empty()) {
    list_system_routine_overloads("kzr_shortstr_copy");
    list_system_routine_overloads("kzr_char_copy");
    list_system_routine_overloads("kzr_unicodestr_copy");
    if (target_has_wide_strings()) list_system_routine_overloads("kzr_widestr_copy");
    list_system_routine_overloads("kzr_ansistr_copy");
    list_declaration(dynamic_form);
  } else if (name == "kzr_dynarray_copy") {
    list_declaration(dynamic_form);
  } else {
    list_system_routine_overloads(helper);
  }
}

void report_insert_usage(tnode* at) {
  // Used both for a wrong argument count and for a destination that is neither a supported string
  // nor a dynamic array, so the full list of forms follows in either case.
  emit_message1_at_guarded(at->pos, parser_e_wrong_number_parameters_specified, "Insert");
  list_system_routine_overloads("kzr_shortstr_insert");
  list_system_routine_overloads("kzr_shortstr_insert_char");
  list_system_routine_overloads("kzr_unicodestr_insert");
  // The wide-string overload is listed just for targets that have a wide string type of their own.
  if (target_has_wide_strings()) list_system_routine_overloads("kzr_widestr_insert");
  list_system_routine_overloads("kzr_ansistr_insert");
  list_declaration("Insert(Dynamic Array;var Dynamic Array;" + native_name() + ");");
  list_declaration("Insert(Element;var Dynamic Array;" + native_name() + ");");
}

void report_delete_usage(tnode* at) {
  // Counterpart of the Insert report, with the same two uses: a wrong count and an unsuitable
  // destination. The dynamic-array form is written out by hand because the call for it is
  // assembled in check_types_delete.
  emit_message1_at_guarded(at->pos, parser_e_wrong_number_parameters_specified, "Delete");
  list_system_routine_overloads("kzr_shortstr_delete");
  list_system_routine_overloads("kzr_unicodestr_delete");
  if (target_has_wide_strings()) list_system_routine_overloads("kzr_widestr_delete");
  list_system_routine_overloads("kzr_ansistr_delete");
  list_declaration("Delete(var Dynamic Array;" + native_name() + ";" + native_name() + ");");
}

// The string helper of Insert and Delete for the destination's type; nil
// for a type that has none.
const char* string_edit_helper(tdef* destination, tdef* source, bool insert) {
  // An undefined type is tested before the string test, as it is no stringdef and the cast in
  // string_kind_of would not fit it. It is given the ansistring helper.
  if (destination->def_kind == undefineddef) return insert ? "kzr_ansistr_insert" : "kzr_ansistr_delete";
  if (destination->def_kind != stringdef) return nullptr;
  switch (string_kind_of(destination)) {
    case st_shortstring:
      // The source type is looked at just for an insertion into a shortstring, after the deletion
      // case has returned. That is why check_types_delete may pass nil as the source.
      if (!insert) return "kzr_shortstr_delete";
      return is_char_type(source) ? "kzr_shortstr_insert_char" : "kzr_shortstr_insert";
    case st_unicodestring:
      return insert ? "kzr_unicodestr_insert" : "kzr_unicodestr_delete";
    case st_widestring:
      return insert ? "kzr_widestr_insert" : "kzr_widestr_delete";
    case st_ansistring:
      return insert ? "kzr_ansistr_insert" : "kzr_ansistr_delete";
    default:
      // A string kind without a helper gives nil like a non-string does. The callers then test for
      // a dynamic array and, as this is none, report the usage.
      return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Type check

tnode* tinlinenode::check_types_string() {
  // Each routine either returns nil, which keeps this node with its resultdef filled in for the
  // first pass, or returns a tree that takes the node's place. Arguments that go into such a tree
  // are moved out of the chain, not shared with it.
  switch (inlinenumber) {
    case in_length_x:
      return check_types_length();
    case in_setlength_x:
      return check_types_setlength();
    case in_copy_x:
      return check_types_copy();
    case in_insert_x_y_z:
      return check_types_insert();
    case in_delete_x_y_z:
      return check_types_delete();
    case in_concat_x:
      return check_types_concat();
    case in_slice_x:
      return check_types_slice();
    default:
      // Pack and Unpack share one routine, which tells them apart by inlinenumber again. A further
      // intrinsic sent to this dispatcher needs a case of its own, or it would be handled as
      // Unpack.
      return check_types_pack_unpack();
  }
}

tnode* tinlinenode::check_types_length() {
  // This is a reference to the slot in the tree, not a copy of the pointer, so assigning to it
  // below rewires the node's argument directly.
  tnode*& argument = single_argument_slot(left);
  if (argument == nullptr) report_internal_error(2026122772);
  tdef* def = argument->resultdef;
  // Reading a static array, an open array or a character measures no
  // uninitialised contents.
  const bool quiet = (def->def_kind == arraydef && !is_dynamic_array_type(def)) || is_any_char_type(def);
  record_variable_access(argument, vs_read, quiet ? tvarstateflags{} : tvarstateflags{vsf_must_be_valid});

  // A conversion between strings of the same width class measures the
  // string it converts.
  if (argument->nodetype == typeconvn && def->def_kind == stringdef) {
    tnode* inner = static_cast<ttypeconvnode*>(argument)->left;
    // Both strings must be wide or both must be narrow. A conversion between a narrow and a wide
    // string can change the number of characters, so there the converted string has to be
    // measured.
    if (inner != nullptr && is_string_type(inner->resultdef) &&
        is_wide_or_unicode_string_type(inner->resultdef) == is_wide_or_unicode_string_type(def)) {
      // The inner node is unhooked before the conversion is deleted, so that it does not go away
      // with its parent. Then it is put into the slot, and def follows it because the tests below
      // depend on the new type, for example when a shortstring had been converted to an
      // ansistring.
      static_cast<ttypeconvnode*>(argument)->left = nullptr;
      delete argument;
      argument = inner;
      def = inner->resultdef;
    }
  }

  // A shortstring holds at most 255 characters, so its length fits a byte; the other lengths use
  // the signed size type. The choice is made from def after the conversion above was dropped.
  resultdef = is_shortstring_type(def) ? static_cast<tdef*>(byte_type) : size_sint_type;
  // Open arrays carry their upper bound in a hidden companion of the parameter, so the length is
  // that bound plus one: four elements have a high bound of 3, and 3 + 1 = 4.
  if (is_open_array_type(def) || is_array_of_const_type(def)) {
    tnode* high = nullptr;
    if (argument->nodetype == loadn) {
      tsym* symbol = static_cast<tloadnode*>(argument)->symbol;
      // The high bound belongs to a parameter symbol, so just a direct load of a parameter can
      // supply it. Any other expression of such a type leaves high nil and is reported as illegal
      // below.
      if (symbol->sym_kind == paravarsym) {
        high = make_high_load(static_cast<tparavarsym*>(symbol));
        if (high == nullptr) return nullptr;
      }
    }
    if (high == nullptr) {
      emit_message_guarded(parser_e_illegal_expression);
      return nullptr;
    }
    return binary_operator(addn, high, native_constant(1, false));
  }
  // Arrays, strings and characters keep the Length node. Pointers to characters become calls,
  // since their length has to be found at run time. A type that leaves the switch by break ends at
  // the type mismatch below.
  switch (def->def_kind) {
    case arraydef:
    case stringdef:
      return nullptr;
    case pointerdef:
      if (is_pointer_to_char_type(def))
        return callnode_class->create_helper_call("kzr_pchar_length", argument_chain({take_node(argument)}));
      if (is_pointer_to_widechar_type(def))
        return callnode_class->create_helper_call("kzr_pwidechar_length", argument_chain({take_node(argument)}));
      break;
    case orddef:
      if (is_any_char_type(def)) return nullptr;
      break;
    case variantdef:
      // The variant is converted in place, so the node goes on as the Length of an ansistring.
      wrap_in_type_conversion(argument, current_ansistring_type());
      return nullptr;
    case undefineddef:
      // Inside a generic the type may still be a placeholder, so the node is left alone without a
      // message.
      if (current_routine_is_generic()) return nullptr;
      break;
    default:
      break;
  }
  emit_message_guarded(type_e_type_mismatch);
  return nullptr;
}

// SetLength(v, l1, ..., ln): the chain holds ln first and v last.
tnode* tinlinenode::check_types_setlength() {
  resultdef = void_type;
  if (left == nullptr) report_internal_error(2013112912);
  std::vector<tcallparanode*> elements = arguments_in_source_order(left);
  // Element 0 is the variable, the rest are lengths. They are read and converted to the native
  // integer before the argument count is checked, so the first pass can store them in an array of
  // that type.
  for (std::size_t i = 1; i < elements.size(); ++i) {
    record_read(elements[i]->left);
    wrap_in_type_conversion(elements[i]->left, native_sint_type);
  }
  if (elements.size() < 2) {
    emit_message1_guarded(parser_e_wrong_number_parameters_specified, "SetLength");
    return error_result();
  }
  tnode* variable = elements[0]->left;
  // The variable is recorded as written with no demand for an earlier value, so it may be passed
  // to SetLength before anything else was assigned to it.
  valid_for_assignment(variable, true);
  record_variable_access(variable, vs_written, tvarstateflags{});

  tdef* def = variable->resultdef;
  const std::size_t lengths = elements.size() - 1;
  if (is_dynamic_array_type(def)) {
    // Every further dimension must itself be a dynamic array.
    tdef* level = def;
    // The first length belongs to def itself, which is known to be dynamic, so one length skips
    // the loop. SetLength(a, 2, 3) has two lengths and one round, which requires the element type
    // of a to be a dynamic array as well.
    for (std::size_t i = 1; i < lengths; ++i) {
      level = static_cast<tarraydef*>(level)->element_def;
      if (!is_dynamic_array_type(level)) {
        emit_message1_guarded(parser_e_wrong_number_parameters_specified, "SetLength");
        return nullptr;
      }
    }
    return nullptr;
  }
  if (is_string_type(def)) {
    // A string has a single dimension. After the message the node stays in place, as its type is
    // void either way.
    if (lengths > 1) emit_message_guarded(type_e_type_mismatch);
    return nullptr;
  }
  // In a generic the variable's type may become an array or string later, so the call is replaced
  // by an empty block instead of an error. The test comes after the array and string cases, which
  // are handled alike in generic code.
  if (current_routine_is_generic()) {
    tstatementnode* cursor = nullptr;
    return create_internal_block(cursor);
  }
  emit_message_guarded(type_e_type_mismatch);
  return error_result();
}

// Copy(s, index, count): the chain holds the last argument first.
tnode* tinlinenode::check_types_copy() {
  if (left == nullptr) {
    report_copy_usage(0, "", this);
    return error_result();
  }
  // All arguments are read, so each must hold a value. The element count decides below between the
  // one-, two- and three-argument forms.
  std::vector<tcallparanode*> elements = arguments_in_source_order(left);
  for (tcallparanode* element : elements) record_read(element->left);
  tnode* source = elements[0]->left;
  tdef* def = source->resultdef;
  const std::size_t count = elements.size();
  // The defaults describe a shortstring source; the branches change what differs. helper serves
  // here just for the usage report, since the call itself is built in first_pass_copy from
  // resultdef and the source type.
  const char* helper = "kzr_shortstr_copy";
  std::size_t minimum = 2;
  resultdef = shortstring_type;
  if (is_ansistring_type(def)) {
    helper = "kzr_ansistr_copy";
    // The source's own ansistring type is kept as the result. The first pass hands it on to the
    // helper call, so a specific ansistring type is not replaced by a general one.
    resultdef = def;
  } else if ((is_char_array_type(def) && array_element_count(def) >= 256) ||
             (is_pointer_to_char_type(def) && current_settings.local_switches.contains(cs_refcountedstrings))) {
    // A shortstring ends at 255 characters, so a character array of 256 or more elements needs an
    // ansistring, while one of 255 still takes the shortstring default. A character pointer goes
    // the same way when reference-counted strings are switched on, and otherwise stays with the
    // default.
    helper = "kzr_ansistr_copy";
    resultdef = current_ansistring_type();
  } else if (is_widestring_type(def)) {
    helper = "kzr_widestr_copy";
    resultdef = widestring_type;
  } else if (is_unicodestring_type(def) || is_widechar_array_type(def) || is_pointer_to_widechar_type(def)) {
    helper = "kzr_unicodestr_copy";
    resultdef = unicodestring_type;
  } else if (is_char_type(def)) {
    // The result remains a shortstring, so the first pass recognises this case by the source type
    // and not by the result type.
    helper = "kzr_char_copy";
  } else if (is_dynamic_array_type(def)) {
    helper = "kzr_dynarray_copy";
    resultdef = def;
    // A dynamic array may be copied whole with Copy(a); the other sources need at least an index.
    minimum = 1;
  } else if (count != 2 && count != 3) {
    report_copy_usage(1, helper, source);
    return error_result();
  }
  // The upper limit of three holds for every source type, the lower one depends on the branch
  // taken above.
  if (count < minimum || count > 3) {
    report_copy_usage(0, helper, source);
    return error_result();
  }
  return nullptr;
}

// Insert(source, destination, index).
tnode* tinlinenode::check_types_insert() {
  std::vector<tcallparanode*> elements = arguments_in_source_order(left);
  if (elements.size() != 3) {
    report_insert_usage(this);
    return error_result();
  }
  tdef* destination_def = elements[1]->left->resultdef;
  // Strings are finished here: the helper's parameters have the order of Insert's, so the whole
  // argument chain is moved over unchanged.
  if (const char* helper = string_edit_helper(destination_def, elements[0]->left->resultdef, true))
    return callnode_class->create_helper_call(helper, take_left(this));
  if (!is_dynamic_array_type(destination_def)) {
    report_insert_usage(this);
    return error_result();
  }

  // For a dynamic array the call needs the address of the first new element and their number. The
  // three branches below differ just in how they set data and count, and temp stays nil when the
  // source can be addressed directly.
  auto* array_def = static_cast<tarraydef*>(destination_def);
  tnode* source = elements[0]->left;
  tdef* source_def = source->resultdef;
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp = nullptr;
  tnode* data = nullptr;
  tnode* count = nullptr;
  // An array with the destination's element type contributes all its elements. For a destination
  // of array of array of T, a source of type array of T has element type T, which does not match,
  // so it falls through and is inserted as one element.
  if (source_def->def_kind == arraydef && !is_array_constructor_type(source_def) &&
      types_are_equal(static_cast<tarraydef*>(source_def)->element_def, array_def->element_def)) {
    // The source goes into a temp because it is used twice, for the address and for the length;
    // building it twice would evaluate an expression such as a function call twice.
    temp = tempcreatenode_class->create_with_initial_value(source_def, source_def->byte_size(), tt_persistent, false,
                                                           take_node(elements[0]->left));
    // A dynamic array variable is itself a pointer to its elements, so its value is passed on.
    // Other arrays hold the elements in place, and the address of an element is taken.
    if (is_dynamic_array_type(source_def))
      data = as_untyped_pointer(temprefnode_class->create_temp_ref(temp));
    else
      data = addrnode_class->create_address_of(vecnode_class->create_index(
          temprefnode_class->create_temp_ref(temp),
          ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), ptr_sint_type, false)));
    count = create_inline_node(in_length_x, false, temprefnode_class->create_temp_ref(temp));
  } else if (source->nodetype == arrayconstructorn) {
    // A constructor such as [1, 2] has no array type of its own to hand over, so it is first
    // converted to the destination's type and kept in a temp. After that it is passed like any
    // dynamic array, here with a length of 2.
    tnode* value = take_node(elements[0]->left);
    wrap_in_type_conversion(value, array_def);
    temp = tempcreatenode_class->create_with_initial_value(array_def, array_def->byte_size(), tt_persistent, false,
                                                           value);
    data = as_untyped_pointer(temprefnode_class->create_temp_ref(temp));
    count = create_inline_node(in_length_x, false, temprefnode_class->create_temp_ref(temp));
  } else if (rate_implicit_conversion(source_def, array_def->element_def, source->nodetype) != te_incompatible) {
    tdef* element_def = array_def->element_def;
    // The element is passed by address: a value that is no variable of the
    // element's own type (a call's result, an expression, a narrower
    // integer) is put in a temp of that type first.
    if (node_is_read_only_value(source) || !types_are_equal(source_def, element_def) ||
        !valid_for_address_of(source, false)) {
      temp = tempcreatenode_class->create_with_initial_value(element_def, element_def->byte_size(), tt_persistent,
                                                             false, take_node(elements[0]->left));
      data = addrnode_class->create_address_of(temprefnode_class->create_temp_ref(temp));
    } else {
      data = addrnode_class->create_address_of(
          typeconvnode_class->create_internal_conversion(take_node(elements[0]->left), element_def));
    }
    // A single element is described as a run of length one starting at its address, so the same
    // helper serves both forms.
    count = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), ptr_sint_type, false);
  } else {
    // Nothing has been chained to the block and no temp exists in this branch, so the unused block
    // is dropped before the error node is returned.
    delete block;
    emit_message_at_guarded(source->pos, type_e_array_type_required);
    return error_result();
  }
  // The order matters: the temp must be created before the call that points into it, and released
  // after the call.
  if (temp != nullptr) chain_statement(cursor, temp);
  chain_statement(cursor, callnode_class->create_helper_call(
                              "kzr_dynarray_insert",
                              argument_chain({as_untyped_pointer(take_node(elements[1]->left)), take_node(elements[2]->left),
                                              data, count, address_of_init_table(array_def)})));
  if (temp != nullptr) chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
  return block;
}

// Delete(destination, index, count).
tnode* tinlinenode::check_types_delete() {
  std::vector<tcallparanode*> elements = arguments_in_source_order(left);
  if (elements.size() != 3) {
    report_delete_usage(this);
    return error_result();
  }
  tdef* destination_def = elements[0]->left->resultdef;
  // No source type exists for a deletion, so nil is passed. The string helpers take destination,
  // index and count in the order written, and the chain moves over as it is.
  if (const char* helper = string_edit_helper(destination_def, nullptr, false))
    return callnode_class->create_helper_call(helper, take_left(this));
  if (!is_dynamic_array_type(destination_def)) {
    report_delete_usage(this);
    return error_result();
  }
  // The destination goes over as an untyped pointer, which says nothing about its elements; the
  // helper learns their type from the init table added as the last argument.
  return callnode_class->create_helper_call(
      "kzr_dynarray_delete", argument_chain({as_untyped_pointer(take_node(elements[0]->left)), take_node(elements[1]->left),
                                             take_node(elements[2]->left), address_of_init_table(destination_def)}));
}

tnode* tinlinenode::check_types_concat() {
  if (left == nullptr) {
    emit_message1_guarded(parser_e_wrong_number_parameters_specified, "Concat");
    list_declaration("Concat(String[;String;...])");
    list_declaration("Concat(Dynamic Array[;Dynamic Array;...])");
    return error_result();
  }
  std::vector<tcallparanode*> elements = arguments_in_source_order(left);
  if (elements.empty()) report_internal_error(2017100901);
  if (elements[0]->left == nullptr) report_internal_error(2017100902);
  // The type is collected before any operand is moved out of the chain, because the slots are
  // emptied later. If several operands are dynamic arrays, the last one decides.
  tdef* dynamic_array = nullptr;
  for (tcallparanode* element : elements)
    if (is_dynamic_array_type(element->left->resultdef)) dynamic_array = element->left->resultdef;

  tnode* first = elements[0]->left;
  // The first operand alone chooses between strings and arrays. Anything other than a dynamic
  // array or an array constructor in first place is joined with the plus operator.
  if (!is_dynamic_array_type(first->resultdef) && first->nodetype != arrayconstructorn) {
    tnode* sum = take_node(elements[0]->left);
    if (!is_string_type(sum->resultdef) && !is_char_array_type(sum->resultdef) && !is_any_char_type(sum->resultdef))
      wrap_in_type_conversion(sum, shortstring_type);
    // The sum grows from the left: Concat(a, b, c) becomes (a + b) + c. With one operand the loop
    // does not run and the operand itself is the result.
    for (std::size_t i = 1; i < elements.size(); ++i) sum = binary_operator(addn, sum, take_node(elements[i]->left));
    return sum;
  }

  // Adjacent array constructors become one.
  std::vector<tnode*> operands;
  for (tcallparanode* element : elements) {
    tnode* value = take_node(element->left);
    if (value->nodetype == arrayconstructorn && !operands.empty() && operands.back()->nodetype == arrayconstructorn) {
      auto* merged = static_cast<tarrayconstructornode*>(operands.back());
      tarrayconstructornode* tail = merged;
      while (tail->right != nullptr) tail = static_cast<tarrayconstructornode*>(tail->right);
      auto* added = static_cast<tarrayconstructornode*>(value);
      // An empty constructor has no element to link.
      if (added->left != nullptr) {
        // If the constructor collected so far is empty, it takes over the element and the rest of
        // the new one. The emptied node is then cleared, so that deleting it below does not delete
        // what was moved.
        if (tail->left == nullptr) {
          tail->left = added->left;
          tail->right = added->right;
          added->left = nullptr;
          added->right = nullptr;
        } else {
          // Here the new constructor is linked in whole, [1, 2] and [3] becoming [1, 2, 3].
          // Setting value to nil keeps the delete below from freeing a node that is now part of
          // the list.
          tail->right = added;
          value = nullptr;
        }
      }
      delete value;
      // The type found earlier described the shorter list. It is cleared on every element of the
      // chain so that the check runs anew, and as that check may replace the node, the operand is
      // taken back from slot.
      merged->resultdef = nullptr;
      for (tnode* p = merged; p != nullptr; p = static_cast<tarrayconstructornode*>(p)->right) p->resultdef = nullptr;
      tnode* slot = merged;
      check_types_in_place(slot);
      operands.back() = slot;
      continue;
    }
    operands.push_back(value);
  }
  // A single operand, or a row of constructors merged into one, needs no call and is returned
  // directly.
  if (operands.size() == 1) return operands[0];
  if (dynamic_array == nullptr) report_internal_error(2017101001);

  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  tnode* constructor = nullptr;
  // Every operand, a constructor too, becomes an array of that type in a
  // temp of its own; the helper gets the temps' addresses.
  std::vector<tnode*> temps;
  for (tnode* operand : operands) {
    wrap_in_type_conversion(operand, dynamic_array);
    ttempcreatenode* temp = tempcreatenode_class->create_with_initial_value(
        dynamic_array, dynamic_array->byte_size(), tt_persistent, false, operand);
    chain_statement(cursor, temp);
    // The release is chained right after the creation, while the reference made next is still used
    // by the helper call further on; the temp is turned into a normal one here, not deleted.
    chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
    temps.push_back(temprefnode_class->create_temp_ref(temp));
  }
  // Each step puts an element in front of the list, so the temps are walked backwards to end in
  // source order: t3, then t2, t3, then t1, t2, t3.
  for (auto it = temps.rbegin(); it != temps.rend(); ++it)
    constructor = arrayconstructornode_class->create_array_constructor(as_untyped_pointer(*it), constructor);
  static_cast<tarrayconstructornode*>(constructor)->allow_array_constructor = true;
  ttempcreatenode* result = tempcreatenode_class->create_temp(dynamic_array, dynamic_array->byte_size(),
                                                              tt_persistent, false);
  chain_statement(cursor, result);
  // On the JVM target a managed result is first given a length of zero, so the helper receives an
  // array that exists.
  if (is_jvm_target() && dynamic_array->needs_managed_init())
    chain_statement(cursor, create_inline_node(in_setlength_x, false,
                                               argument_chain({temprefnode_class->create_temp_ref(result),
                                                               native_constant(0, false)})));
  chain_statement(cursor, callnode_class->create_helper_call(
                              "kzr_dynarray_concat_multi",
                              argument_chain({as_untyped_pointer(temprefnode_class->create_temp_ref(result)),
                                              address_of_init_table(dynamic_array), constructor})));
  // The block's value is its last statement, so the release has to come before the reference to
  // the result and cannot follow it.
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(result));
  chain_statement(cursor, temprefnode_class->create_temp_ref(result));
  return block;
}

// Slice(array, count): type only; the parser lets it reach open-array
// parameters, which take it apart.
tnode* tinlinenode::check_types_slice() {
  if (is_jvm_target()) emit_message_guarded(parser_e_language_feature_not_supported);
  std::vector<tcallparanode*> elements = arguments_in_source_order(left);
  if (elements.size() != 2) report_internal_error(2026122772);
  tnode* array = elements[0]->left;
  tnode* count = elements[1]->left;
  // The node takes the array's type even if a check below fails; the errors are reported and the
  // node is kept.
  resultdef = array->resultdef;
  if (is_bitpacked_array_type(array->resultdef))
    emit_message2_at_guarded(array->pos, type_e_incompatible_type_arg_no_got_expected, "1",
                             array->resultdef->type_display_name().view());
  else if (array->resultdef->def_kind != arraydef)
    emit_message_at_guarded(array->pos, type_e_type_mismatch);
  if (!is_integer_type(count->resultdef))
    emit_message1_at_guarded(count->pos, type_e_integer_expression_expected_but,
                             count->resultdef->type_display_name().view());
  return nullptr;
}

// Pack(a, i, z) and Unpack(z, a, i), the chain in source order.
tnode* tinlinenode::check_types_pack_unpack() {
  resultdef = void_type;
  // With the chain in source order, Pack(a, i, z) has the packed array at 2 and the index at 1,
  // while Unpack(z, a, i) has them at 0 and 2. The three pointers hide this difference from the
  // checks below.
  std::vector<tcallparanode*> elements = arguments_as_linked(left);
  if (elements.size() != 3) report_internal_error(2026122772);
  const bool pack = inlinenumber == in_pack_x_y_z;
  tcallparanode* packed = pack ? elements[2] : elements[0];
  tcallparanode* unpacked = pack ? elements[0] : elements[1];
  tcallparanode* index = pack ? elements[1] : elements[2];

  // Both array arguments are checked before giving up, so one call can report two errors. The flag
  // guards the range check, which casts the packed type to an array.
  bool valid = true;
  tdef* packed_def = packed->left->resultdef;
  if (!is_bitpacked_array_type(packed_def)) {
    emit_message2_at_guarded(packed->left->pos, type_e_incompatible_type_arg_no_got, pack ? "3" : "1",
                             packed_def->type_display_name().view());
    valid = false;
  }
  tdef* unpacked_def = unpacked->left->resultdef;
  if (unpacked_def->def_kind != arraydef || is_bitpacked_array_type(unpacked_def)) {
    emit_message2_at_guarded(unpacked->left->pos, type_e_incompatible_type_arg_no_got_expected, pack ? "1" : "2",
                             unpacked_def->type_display_name().view());
    valid = false;
  }
  if (unpacked_def->def_kind == arraydef) {
    auto* unpacked_array = static_cast<tarraydef*>(unpacked_def);
    // The index is converted even when the packed argument was wrong, as this needs just the
    // unpacked array's index type.
    wrap_in_type_conversion(index->left, unpacked_array->range_def);
    if (valid && index->left->nodetype == ordconstn && !is_special_array_type(unpacked_def)) {
      // The first and the last element the copy reaches must exist.
      auto* packed_array = static_cast<tarraydef*>(packed_def);
      const Tconstexprint first = static_cast<tordconstnode*>(index->left)->value;
      // The copy covers as many elements as the packed array has. With a constant index of 5 and a
      // packed array[0..3] the last element reached is 5 + 3 - 0 = 8, and both 5 and 8 must lie in
      // the unpacked array's index range.
      const Tconstexprint last = constexprint_from_int64(first.svalue + packed_array->high_range -
                                                         packed_array->low_range);
      const tperformrangecheck mode = current_settings.local_switches.contains(cs_check_range) ? rc_yes : rc_implicit;
      for (Tconstexprint bound : {first, last}) adapt_constant_to_type_range(unpacked_array->range_def, bound, mode);
    }
  }

  // The source is read; the array the copy fills must be writable.
  tcallparanode* destination = pack ? packed : unpacked;
  // Element 0 is the source in both forms, a for Pack and z for Unpack, so it can be named without
  // asking which one this is.
  record_read(elements[0]->left);
  valid_for_assignment(destination->left, true);
  record_variable_access(destination->left, vs_written, tvarstateflags{});
  record_read(index->left);
  // A source without any bytes leaves nothing to copy, so the call vanishes. This comes after the
  // checks, so errors in the arguments are still reported.
  if (elements[0]->left->resultdef->byte_size() == 0) return nothingnode_class->create_nothing();
  return nullptr;
}

// ---------------------------------------------------------------------------
// First pass

tnode* tinlinenode::first_pass_length() {
  tnode* argument = single_argument_slot(left);
  // A shortstring stores its length in its first byte, so the result can stay where the string is.
  // In the other cases the length is loaded or computed into a register.
  expectloc = is_shortstring_type(argument->resultdef) ? argument->expectloc : LOC_REGISTER;
  return nullptr;
}

tnode* tinlinenode::first_pass_setlength() {
  std::vector<tcallparanode*> elements = arguments_in_source_order(left);
  tdef* def = elements[0]->left->resultdef;
  // One element of the chain is the variable, the others are lengths. The check in
  // check_types_setlength guarantees at least one length, so the temp array is not empty.
  const std::int64_t lengths = static_cast<std::int64_t>(elements.size()) - 1;
  if (is_dynamic_array_type(def)) {
    // The lengths go into an array, the first at index 0.
    tstatementnode* cursor = nullptr;
    tblocknode* block = create_internal_block(cursor);
    tarraydef* length_array = tarraydef::shared_array_of(native_sint_type, static_cast<asizeint>(lengths));
    ttempcreatenode* temp =
        tempcreatenode_class->create_temp(length_array, length_array->byte_size(), tt_persistent, false);
    chain_statement(cursor, temp);
    for (std::int64_t i = 0; i < lengths; ++i) {
      // Element i of the temp receives argument i + 1, as argument 0 is the variable. For
      // SetLength(a, 2, 3) the temp holds 2 and 3, and the helper is told that there are two
      // lengths.
      tnode* element = vecnode_class->create_index(temprefnode_class->create_temp_ref(temp), native_constant(i, false));
      chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                                  element, take_node(elements[static_cast<std::size_t>(i) + 1]->left)));
    }
    tnode* first = vecnode_class->create_index(temprefnode_class->create_temp_ref(temp), native_constant(0, false));
    chain_statement(cursor, callnode_class->create_helper_call(
                                "kzr_dynarray_setlength",
                                argument_chain({as_untyped_pointer(take_node(elements[0]->left)),
                                                address_of_init_table(def), native_constant(lengths, true),
                                                addrnode_class->create_address_of(first)})));
    // The lengths are passed by address, so their temp must live until the call is done.
    chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
    return block;
  }
  // The helper's name is put together from the string kind, so each kind that gets here needs a
  // system routine named by this pattern. The ansistring one takes the code page as a further
  // argument.
  const shortstring helper = "kzr_" + std::string(string_kind_part(def).view()) + "_setlength";
  if (is_ansistring_type(def))
    return callnode_class->create_helper_call(
        helper, argument_chain({take_node(elements[0]->left), take_node(elements[1]->left), code_page_argument(def)}));
  return callnode_class->create_helper_call(helper,
                                            argument_chain({take_node(elements[0]->left), take_node(elements[1]->left)}));
}

tnode* tinlinenode::first_pass_copy() {
  // Copy(s, i) copies to the end.
  if (arguments_in_source_order(left).size() == 2)
    left = callparanode_class->create_para(largest_native_constant(), left);
  // The chain is walked again because a count may just have been put at its head, which is the
  // place of the last argument. From here on there are one or three elements, not two.
  std::vector<tcallparanode*> elements = arguments_in_source_order(left);
  tdef* source_def = elements[0]->left->resultdef;
  if (!is_dynamic_array_type(source_def)) {
    const char* helper = "kzr_shortstr_copy";
    // The helper is chosen by the result type that the type check set, so character arrays and
    // pointers follow the string type picked for them. A single character is told by its source
    // type, since its result is a shortstring like the default.
    if (is_ansistring_type(resultdef))
      return callnode_class->create_helper_call_with_type("kzr_ansistr_copy", take_left(this), resultdef);
    if (is_widestring_type(resultdef))
      helper = "kzr_widestr_copy";
    else if (is_unicodestring_type(resultdef))
      helper = "kzr_unicodestr_copy";
    else if (is_char_type(source_def))
      helper = "kzr_char_copy";
    return callnode_class->create_helper_call(helper, take_left(this));
  }
  tnode* start = nullptr;
  tnode* count = nullptr;
  if (elements.size() == 1) {
    // Copy(a) becomes a copy from index 0 with the largest possible count, so the helper needs no
    // form of its own for the whole array.
    start = native_constant(0, false);
    count = largest_native_constant();
  } else if (elements.size() == 3) {
    start = take_node(elements[1]->left);
    count = take_node(elements[2]->left);
  } else {
    report_internal_error(2012100701);
  }
  // The helper works on untyped pointers, so the array's type is passed to the call as its result
  // type.
  return callnode_class->create_helper_call_with_type(
      "kzr_dynarray_copy",
      argument_chain({as_untyped_pointer(take_node(elements[0]->left)), address_of_init_table(source_def), start, count}),
      source_def);
}

// New(P) of a pointer type: the block's value is the new, initialised
// block of memory.
tnode* tinlinenode::first_pass_new() {
  if (resultdef == nullptr || resultdef->def_kind != pointerdef) report_internal_error(2026122772);
  tdef* pointed = static_cast<tpointerdef*>(resultdef)->pointed_def;
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp = tempcreatenode_class->create_temp(resultdef, resultdef->byte_size(), tt_persistent, true);
  chain_statement(cursor, temp);
  // The size is range-checked as a longint when the constant is made, so a type too large for that
  // does not pass unnoticed.
  tnode* size = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(pointed->byte_size()),
                                                            longint_type, true);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                              temprefnode_class->create_temp_ref(temp),
                              callnode_class->create_helper_call("kzr_getmem", argument_chain({size}))));
  // Fresh memory holds arbitrary bytes, and managed parts such as strings would be taken for live
  // references. They are therefore initialised before the pointer leaves the block; types without
  // such parts skip the call.
  if (pointed->needs_managed_init())
    chain_statement(cursor, callnode_class->create_helper_call(
                                "kzr_initialize", argument_chain({temprefnode_class->create_temp_ref(temp),
                                                                  address_of_init_table(pointed)})));
  // As in Concat, the temp is released to normal first, because the reference to it must be the
  // last statement to be the block's value.
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
  chain_statement(cursor, temprefnode_class->create_temp_ref(temp));
  return block;
}

namespace {

// The type a computed index of the unpacked array is converted to before
// indexing: the whole enumeration, the character type or an integer, so
// that the indexing checks it against the array's bounds.
tdef* pack_unpack_index_base(tdef* range) {
  // A subrange of an enumeration is widened to the full enumeration. If k were converted to the
  // subrange itself, the conversion could hide an index outside it from the check made by the
  // indexing.
  if (range->def_kind == enumdef) return static_cast<tenumdef*>(range)->root_enumeration();
  if (range->def_kind == orddef) {
    switch (static_cast<torddef*>(range)->ord_kind) {
      case uchar: return char_type;
      case uwidechar: return widechar_type;
      case s64bit:
      case u64bit: return int64_type;
      default:
        if (is_integer_type(range)) return native_sint_type;
        return range;  // a Boolean index: its range is the whole type
    }
  }
  return range;
}

// An array argument of Pack or Unpack, evaluated once: one whose
// evaluation has an effect is reached through a temporary holding its
// address.
tnode* pack_unpack_array_operand(tnode*& argument, tstatementnode*& cursor, std::vector<ttempcreatenode*>& temps) {
  // Without side effects a copy of the tree is enough and may be evaluated again in each round. An
  // argument like Next()^ would call Next once per element, so its address is taken once and the
  // loop goes through the pointer.
  if (!tree_has_side_effects(argument)) return copy_node_tree(argument);
  tdef* pointer_type = tpointerdef::shared_pointer_to(argument->resultdef);
  ttempcreatenode* temp = tempcreatenode_class->create_temp(pointer_type, pointer_type->byte_size(), tt_persistent, true);
  chain_statement(cursor, temp);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                              temprefnode_class->create_temp_ref(temp),
                              addrnode_class->create_internal_address_of(take_node(argument))));
  // The temp is handed back to the caller, which deletes it after the loop; until then the
  // returned dereference depends on it.
  temps.push_back(temp);
  return derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp));
}

}  // namespace

// for j := Low(z) to High(z) do z[j] := a[k] (Pack) or a[k] := z[j]
// (Unpack), with k = i - Low(z) + j of the unpacked array's index type,
// which the indexing checks.  Each argument is evaluated once, in source
// order.
tnode* tinlinenode::first_pass_pack_unpack() {
  std::vector<tcallparanode*> elements = arguments_as_linked(left);
  const bool pack = inlinenumber == in_pack_x_y_z;
  tcallparanode* packed = pack ? elements[2] : elements[0];
  tcallparanode* unpacked = pack ? elements[0] : elements[1];
  tcallparanode* index = pack ? elements[1] : elements[2];
  auto* packed_def = static_cast<tarraydef*>(packed->left->resultdef);
  auto* unpacked_def = static_cast<tarraydef*>(unpacked->left->resultdef);

  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  std::vector<ttempcreatenode*> temps;
  ttempcreatenode* start = nullptr;
  tnode* packed_array = nullptr;
  tnode* unpacked_array = nullptr;
  // The walk follows the chain, not the roles, so side effects happen in the order in which the
  // arguments are written. For Pack that is array, index, packed array; for Unpack it is packed
  // array, array, index.
  for (tcallparanode* element : elements) {
    if (element == index) {
      start = tempcreatenode_class->create_temp(native_sint_type, native_sint_type->byte_size(), tt_persistent, true);
      chain_statement(cursor, start);
      // The start index is kept as a native integer, so that enumeration and character indexes can
      // take part in the arithmetic below.
      chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                                  temprefnode_class->create_temp_ref(start),
                                  typeconvnode_class->create_explicit_conversion(take_node(index->left),
                                                                                 native_sint_type)));
      temps.push_back(start);
    } else if (element == packed) {
      packed_array = pack_unpack_array_operand(packed->left, cursor, temps);
    } else {
      unpacked_array = pack_unpack_array_operand(unpacked->left, cursor, temps);
    }
  }

  // The loop variable has the packed array's own index type, so it can index that array without a
  // conversion; for the arithmetic it is converted to the native integer.
  tdef* loop_type = packed_def->range_def;
  ttempcreatenode* loop_variable =
      tempcreatenode_class->create_temp(loop_type, loop_type->byte_size(), tt_persistent, true);
  chain_statement(cursor, loop_variable);

  const auto bound = [loop_type](asizeint value) {
    return make_ordinal_constant_node(constexprint_from_int64(value), loop_type, true, false);
  };
  // Gives k = i - Low(z) + j. With a packed array[1..4] and i = 10, j = 1 gives 10 - 1 + 1 = 10
  // and j = 4 gives 13.
  tnode* offset = binary_operator(
      subn, temprefnode_class->create_temp_ref(start),
      make_ordinal_constant_node(constexprint_from_int64(packed_def->low_range), native_sint_type, true, false));
  tnode* position = binary_operator(
      addn, offset,
      typeconvnode_class->create_explicit_conversion(temprefnode_class->create_temp_ref(loop_variable),
                                                     native_sint_type));
  // The native integer is turned back into a type the unpacked array can be indexed with, but a
  // wide one, so that the bounds test is left to the indexing.
  tnode* k =
      typeconvnode_class->create_explicit_conversion(position, pack_unpack_index_base(unpacked_def->range_def));

  tnode* packed_element = vecnode_class->create_index(packed_array, temprefnode_class->create_temp_ref(loop_variable));
  tnode* unpacked_element = vecnode_class->create_index(unpacked_array, k);
  // The same two element nodes are used in either direction; Pack and Unpack differ just in which
  // one is assigned to.
  tnode* body = pack ? assignmentnode_class->create_assignment(packed_element, unpacked_element)
                     : assignmentnode_class->create_assignment(unpacked_element, packed_element);
  tnode* loop = fornode_class->create_for(temprefnode_class->create_temp_ref(loop_variable),
                                          bound(packed_def->low_range), bound(packed_def->high_range), body, false);
  chain_statement(cursor, loop);
  // The temps are deleted after the loop, as its body refers to the start index and to any saved
  // array address in every round.
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(loop_variable));
  for (ttempcreatenode* temp : temps) chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
  return block;
}

}  // namespace qxc
