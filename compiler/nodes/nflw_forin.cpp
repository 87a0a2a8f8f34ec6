// For-in loops: the choice of enumeration and the tree each kind becomes.
// Every tree is built unchecked; the statement's caller checks it.
#include "nodes/nflw.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nset.h"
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

// Every node made while a loop is built carries the loop variable's position.
class tpositionscope {
 public:
  // The previous position is saved before the global is overwritten, and the destructor puts it
  // back on whichever return path ends the build. Copying is deleted because a second object would
  // restore the same position twice.
  explicit tpositionscope(const tfileposinfo& pos) : saved_(current_file_position) { current_file_position = pos; }
  ~tpositionscope() { current_file_position = saved_; }
  tpositionscope(const tpositionscope&) = delete;
  tpositionscope& operator=(const tpositionscope&) = delete;

 private:
  tfileposinfo saved_;
};

// A persistent temp lives until an explicit delete node, so each builder below chains the create
// node before the first use and a delete node after the last. Strings, arrays and sets pass false
// for the register flag; counters and elements pass true.
ttempcreatenode* persistent_temp(tdef* type, bool may_be_in_register) {
  return tempcreatenode_class->create_temp(type, type->byte_size(), tt_persistent, may_be_in_register);
}

// Makes a fresh reference node on each call, because a node can hang in one place of a tree only
// while a temp is read and written in several.
tnode* ref(const ttempcreatenode* temp) { return temprefnode_class->create_temp_ref(temp); }

tnode* intrinsic_of(tinlinenumber number, tnode* argument) {
  return inlinenode_class->create_intrinsic(number, false, callparanode_class->create_para(argument, nullptr));
}

tnode* binary(tnodetype kind, tnode* left, tnode* right) {
  return addnode_class->create_binary_operator(kind, left, right);
}

// The call of the routine symbol's method on the object, resolved later.
tnode* method_call_of(tprocsym* routine, tnode* object, tnode* arguments) {
  return callnode_class->create_call(arguments, routine, routine->owner, object, tcallnodeflags{}, nullptr);
}

// v := value, then the user's body, as one block.
tnode* assign_then_body(tnode* loop_variable, tnode* value, tnode* body) {
  // The block takes over all three nodes. A null body, as in a loop with an empty statement,
  // leaves just the assignment, so the variable still receives each value.
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  chain_statement(cursor, assignmentnode_class->create_assignment(loop_variable, value));
  if (body != nullptr) chain_statement(cursor, body);
  return block;
}

// For results that do not contain the loop's nodes: the builders own the variable and the body, so
// both must be freed when no tree takes them. The collection is not freed here, since it stays
// with the caller.
tnode* drop_loop(tnode* loop_variable, tnode* body, tnode* result) {
  delete loop_variable;
  delete body;
  return result;
}

tnode* error_result(tnode* loop_variable, tnode* body) {
  return drop_loop(loop_variable, body, errornode_class->create_error_node());
}

// A type node names its type in typedef_; other nodes carry theirs in resultdef.
tdef* type_of(tnode* node) {
  if (node->nodetype == typen) return static_cast<ttypenode*>(node)->typedef_;
  return node->resultdef;
}

bool is_plain_static_array(tdef* def) {
  return def != nullptr && def->def_kind == arraydef && static_cast<tarraydef*>(def)->array_options.empty();
}

// Only a flat refusal counts. A conversion that is possible but costly still makes the element
// usable, and the array is then not flattened for it.
bool incompatible(tdef* from, tdef* to) { return rate_implicit_conversion(from, to, nothingn) == te_incompatible; }

// The flat array type over the innermost elements that the loop variable
// can take, when the variable fits none of the array's own elements; nil
// when the array is iterated as it is.  Only static arrays are flattened:
// a dynamic or open array does not hold its rows in place.
tarraydef* flattened_array_type(tarraydef* array, tdef* variable_type) {
  if (!array->array_options.empty() || variable_type == nullptr) return nullptr;
  tdef* element = array->element_def;
  // The variable takes a direct element, such as a whole row, so the ordinary loop over the outer
  // dimension is right.
  if (!incompatible(element, variable_type)) return nullptr;
  asizeint product = array->number_of_elements();
  // Goes down one dimension per round and stops at the array whose elements the variable takes, or
  // at the last array level. With dimensions 2, 3 and 4 over integers and an integer variable, the
  // product goes 2, then 6, and element ends as the array of 4.
  while (is_plain_static_array(element) && incompatible(static_cast<tarraydef*>(element)->element_def, variable_type) &&
         is_plain_static_array(static_cast<tarraydef*>(element)->element_def)) {
    product *= static_cast<tarraydef*>(element)->number_of_elements();
    element = static_cast<tarraydef*>(element)->element_def;
  }
  // A one-dimensional array ends here, as its element is no array; the mismatch with the variable
  // then shows when the finished assignment is checked.
  if (!is_plain_static_array(element)) return nullptr;
  auto* innermost = static_cast<tarraydef*>(element);
  // Continues the example: 6 * 4 - 1 gives the range 0..23 over integers. The bounds are always
  // zero-based, whatever the declared ones were, which is harmless because the index never reaches
  // the user's body.
  tarraydef* flat = carraydef->construct(0, product * innermost->number_of_elements() - 1, longint_type);
  flat->assign_element_def(innermost->element_def);
  return flat;
}

// The getter that gives the enumerator of the collection: an enumerator
// operator, a helper's getter, or the type's own.
tprocdef* find_enumerator_getter_for(tdef* collection_type, tdef* variable_type) {
  // Searched before the test of the type's kind, so an operator can also serve arrays, strings and
  // sets, and it wins over a getter declared in the type itself.
  if (tprocdef* op = search_enumerator_operator(collection_type, variable_type); op != nullptr) return op;
  if (collection_type == nullptr ||
      (collection_type->def_kind != recorddef && collection_type->def_kind != objectdef))
    return nullptr;
  tobjectdef* helper = nullptr;
  if (find_active_helper_for_type(collection_type, nullptr, helper)) {
    // Starts at the active helper and climbs to its ancestors, so the nearest getter wins and
    // hides the one the extended type declares.
    for (tobjectdef* h = helper; h != nullptr; h = h->parent)
      if (tprocdef* getter = h->find_enumerator_getter(); getter != nullptr) return getter;
  }
  return static_cast<tabstractrecorddef*>(collection_type)->find_enumerator_getter();
}

// The value of the enumerator's Current property read from the temp.
tnode* current_value(tpropertysym* current, const ttempcreatenode* enumerator) {
  tpropaccesslist* list = nullptr;
  // An error node takes the value's place, so the caller can finish its tree without a null
  // operand.
  if (!current->effective_access_list(palt_read, list) || list == nullptr || list->first == nullptr)
    return errornode_class->create_error_node();
  tsym* first = list->first->sym;
  tnode* value = nullptr;
  // A property that reads a field becomes an access on the temp, with the rest of the access list
  // applied to it; one that reads through a method becomes a call without arguments.
  if (first != nullptr && first->sym_kind == fieldvarsym) {
    value = ref(enumerator);
    property_access_list_to_node(value, current->owner, list);
  } else if (first != nullptr && first->sym_kind == procsym) {
    value = method_call_of(static_cast<tprocsym*>(first), ref(enumerator), nullptr);
  } else {
    emit_message_guarded(type_e_type_mismatch);
    return errornode_class->create_error_node();
  }
  value->flags.include(nf_isproperty);
  return value;
}

}  // namespace

// The order of the tests decides which enumeration wins: a type name, Objective-C, an empty
// constructor, an enumerator, a constructor usable as a set, and last the built-in kinds. The loop
// variable and the body are consumed on each path, while the collection is copied into the tree
// and remains the caller's.
tnode* create_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection) {
  tpositionscope position(loop_variable->pos);
  tnode* e = collection;

  if (e->nodetype == typen) {
    tdef* type = type_of(e);
    // The loop over a type counts from its low to its high value. For an enumeration with the
    // values 1 and 5 it would also visit 2, 3 and 4, which have no name, so such types are
    // refused.
    if (type != nullptr && type->def_kind == enumdef && static_cast<tenumdef*>(type)->has_gaps) {
      emit_message1_at(e->pos, parser_e_loop_cannot_used_type, type->type_name_with_owner().view());
      return error_result(loop_variable, body);
    }
    return create_type_for_in_loop(loop_variable, body, e);
  }

  tdef* variable_type = loop_variable->resultdef;
  tdef* collection_type = e->resultdef;
  // One Objective-C side is enough to choose this form, and no other enumeration is tried if it
  // fails.
  if (is_objc_class_or_protocol_type(variable_type) || is_objc_class_or_protocol_type(collection_type)) {
    tnode* result = create_objc_fast_enumeration_loop(loop_variable, body, e);
    // On failure the builder returns an error node without having taken the variable or the body,
    // so they are freed here. On success they are part of the result.
    if (result->nodetype == errorn) return drop_loop(loop_variable, body, result);
    return result;
  }

  // The constructor [] has elements of type void. There is nothing to iterate, so the loop
  // vanishes, with a warning if that makes a body unreachable.
  if (is_array_constructor_type(collection_type) && is_void_type(static_cast<tarraydef*>(collection_type)->element_def)) {
    if (body != nullptr) emit_message_at_guarded(body->pos, cg_w_unreachable_code);
    return drop_loop(loop_variable, body, nothingnode_class->create_nothing());
  }

  // Comes before the built-in kinds, so an enumerator operator for a string or array type replaces
  // the built-in loop.
  if (tprocdef* getter = find_enumerator_getter_for(collection_type, variable_type); getter != nullptr) {
    tdef* enumerator_type = getter->result_def;
    tprocdef* move_next = nullptr;
    tpropertysym* current = nullptr;
    if (enumerator_type != nullptr &&
        (enumerator_type->def_kind == recorddef || enumerator_type->def_kind == objectdef)) {
      auto* record = static_cast<tabstractrecorddef*>(enumerator_type);
      move_next = record->find_enumerator_move_next();
      // Current is looked up only once MoveNext is found, which lets the message below tell the
      // two cases apart by testing move_next alone.
      if (move_next != nullptr) current = record->find_enumerator_current();
    }
    if (move_next != nullptr && current != nullptr)
      return create_enumerator_for_in_loop(loop_variable, body, e, getter, move_next, current);
    const shortstring name = enumerator_type != nullptr ? enumerator_type->type_name_with_owner() : shortstring();
    emit_message1_at(e->pos, move_next == nullptr ? sym_e_cannot_find_movenext_method : sym_e_cannot_find_current_property,
                     name.view());
    // A getter with an unusable result ends in an error; there is no fallback to the built-in
    // enumeration of the type.
    return error_result(loop_variable, body);
  }

  // An array constructor of ordinals is enumerated as a set.
  if (e->nodetype == arrayconstructorn && (is_ordinal_type(variable_type) || is_enumeration_type(variable_type)) &&
      array_constructor_fits_set(static_cast<tarrayconstructornode*>(e))) {
    tnode* set = array_constructor_to_set(static_cast<tarrayconstructornode*>(e), false);
    // The new node has no result type until it is checked, and both the test below and the set
    // builder read that type.
    check_types_in_place(set);
    tnode* result = is_set_type(set->resultdef) ? create_set_for_in_loop(loop_variable, body, set)
                                                : error_result(loop_variable, body);
    // The builder put a copy of the set in its tree, so this one is still owned here.
    delete set;
    return result;
  }

  if (collection_type != nullptr) {
    switch (collection_type->def_kind) {
      case arraydef:
        return create_array_for_in_loop(loop_variable, body, e);
      case stringdef:
        return create_string_for_in_loop(loop_variable, body, e);
      case setdef:
        return create_set_for_in_loop(loop_variable, body, e);
      case undefineddef:
        // A type that is still undefined drops the loop without a message, unlike the unsupported
        // types that reach the error below.
        return drop_loop(loop_variable, body, nothingnode_class->create_nothing());
      default:
        break;
    }
  }
  const shortstring name = collection_type != nullptr ? collection_type->type_name_with_owner() : shortstring();
  emit_message1_at(e->pos, sym_e_cannot_find_enumerator_type, name.view());
  return error_result(loop_variable, body);
}

// Becomes v := low(T) to high(T) with the user's variable as the counter itself, so no temp or
// inner assignment is needed. For Boolean the loop runs from false to true.
tnode* create_type_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection) {
  return fornode_class->create_for(loop_variable, intrinsic_of(in_low_x, copy_node_tree(collection)),
                                   intrinsic_of(in_high_x, copy_node_tree(collection)), body, false);
}

tnode* create_string_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection) {
  tstatementnode* cursor = nullptr;
  tblocknode* result = create_internal_block(cursor);
  ttempcreatenode* text = persistent_temp(collection->resultdef, false);
  chain_statement(cursor, text);
  // Evaluates the collection once, before the loop. A function call as the collection runs a
  // single time, and the body can assign to the source string without changing the iteration.
  chain_statement(cursor, assignmentnode_class->create_assignment(ref(text), copy_node_tree(collection)));
  ttempcreatenode* index = persistent_temp(ptr_sint_type, true);
  chain_statement(cursor, index);
  tnode* loop_body = assign_then_body(loop_variable, vecnode_class->create_index(ref(text), ref(index)), body);
  // Strings are indexed from 1. For 'abc' the index runs 1, 2, 3; for an empty string the range
  // 1..0 is empty and the body never runs.
  chain_statement(cursor, fornode_class->create_for(ref(index), create_ordinal_constant_node(constexprint_from_int64(1)),
                                                    intrinsic_of(in_length_x, ref(text)), loop_body, false));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(index));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(text));
  return result;
}

// The result is an index loop over the array, over a temp holding it, or over a flat view of its
// nested rows.
tnode* create_array_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection) {
  tnode* converted = nullptr;
  tnode* e = collection;
  auto* array = static_cast<tarraydef*>(e->resultdef);
  if (tarraydef* flat = flattened_array_type(array, loop_variable->resultdef); flat != nullptr) {
    converted = typeconvnode_class->create_internal_conversion(copy_node_tree(e), flat);
    // Gives the conversion its result type, which the cost estimate and the index expressions rely
    // on.
    check_types_in_place(converted);
    e = converted;
    array = flat;
  }

  tstatementnode* cursor = nullptr;
  tblocknode* result = create_internal_block(cursor);
  ttempcreatenode* copy = nullptr;
  // The tree is repeated for the low bound, the high bound and the element access, so anything but
  // a cheap expression is evaluated once into a temp. Open arrays and arrays of const have no size
  // known at compile time and so cannot be held in one; they are read in place.
  if (estimate_tree_cost(e) >= 2 && !is_open_array_type(array) && !is_array_of_const_type(array)) {
    copy = persistent_temp(array, false);
    chain_statement(cursor, copy);
    chain_statement(cursor, assignmentnode_class->create_assignment(ref(copy), copy_node_tree(e)));
  }
  // Yields a new node per use: a reference to the temp, or another copy of the expression.
  auto x = [&]() { return copy != nullptr ? ref(copy) : copy_node_tree(e); };

  tnode* low = nullptr;
  tnode* high = nullptr;
  // A constant string typed as an array is walked like a string, from 1 to its length.
  if (array->array_options.contains(ado_IsConstString)) {
    low = create_ordinal_constant_node(constexprint_from_int64(1));
    high = intrinsic_of(in_length_x, x());
  } else {
    low = intrinsic_of(in_low_x, x());
    high = intrinsic_of(in_high_x, x());
  }
  // The counter has the array's own index type, so an array indexed by an enumeration is walked by
  // its values and one declared 5..7 by 5, 6, 7.
  ttempcreatenode* index = persistent_temp(array->range_def, true);
  chain_statement(cursor, index);
  tnode* loop_body = assign_then_body(loop_variable, vecnode_class->create_index(x(), ref(index)), body);
  chain_statement(cursor, fornode_class->create_for(ref(index), low, high, loop_body, false));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(index));
  if (copy != nullptr) chain_statement(cursor, tempdeletenode_class->create_temp_delete(copy));
  // Every use above is a copy, so the flat view itself is not kept.
  delete converted;
  return result;
}

// Walks the whole range of the element type in ascending order and tests each value for
// membership. For a set of 0..7 holding 2 and 5 there are eight rounds, and the body runs in two
// of them.
tnode* create_set_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection) {
  auto* set = static_cast<tsetdef*>(collection->resultdef);
  // Without an element type there are no bounds to walk and no temp can be made, so the loop
  // disappears.
  if (set->element_def == nullptr) return drop_loop(loop_variable, body, nothingnode_class->create_nothing());
  tstatementnode* cursor = nullptr;
  tblocknode* result = create_internal_block(cursor);
  ttempcreatenode* value = persistent_temp(set, false);
  chain_statement(cursor, value);
  chain_statement(cursor, assignmentnode_class->create_assignment(ref(value), copy_node_tree(collection)));
  // The counter is separate from the user's variable, so the variable is assigned only for members
  // and an assignment to it in the body does not disturb the walk.
  ttempcreatenode* element = persistent_temp(set->element_def, true);
  chain_statement(cursor, element);
  tnode* loop_body = assign_then_body(loop_variable, ref(element), body);
  tnode* member = ifnode_class->create_if(innode_class->create_in(ref(element), ref(value)), loop_body, nullptr);
  chain_statement(cursor, fornode_class->create_for(ref(element), intrinsic_of(in_low_x, ref(value)),
                                                    intrinsic_of(in_high_x, ref(value)), member, false));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(element));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(value));
  return result;
}

// Builds: enumerator := getter; while MoveNext do begin v := Current; body end, followed by the
// clean-up that the enumerator's type calls for. MoveNext runs before the first read of Current,
// so an empty collection never reads it.
tnode* create_enumerator_for_in_loop(tnode* loop_variable, tnode* body, tnode* collection, tprocdef* getter,
                                     tprocdef* move_next, tpropertysym* current) {
  tdef* enumerator_type = getter->result_def;
  tstatementnode* cursor = nullptr;
  tblocknode* result = create_internal_block(cursor);
  ttempcreatenode* enumerator = persistent_temp(enumerator_type, true);
  chain_statement(cursor, enumerator);

  tcallnode* get = nullptr;
  // An operator is a free routine and takes the collection as its argument; a getter method takes
  // it as the object it is called on.
  if (getter->routine_kind == potype_operator) {
    get = callnode_class->create_call(callparanode_class->create_para(copy_node_tree(collection), nullptr),
                                      getter->routine_symbol, getter->routine_symbol->owner, nullptr,
                                      tcallnodeflags{}, nullptr);
    // Pins the overload that the search already chose by collection and variable type, so the
    // symbol's other overloads are not considered.
    get->proc = getter;
    record_symbol_use(getter->routine_symbol);
  } else {
    get = callnode_class->create_call(nullptr, getter->routine_symbol, getter->routine_symbol->owner,
                                      copy_node_tree(collection), tcallnodeflags{}, nullptr);
  }
  chain_statement(cursor, assignmentnode_class->create_assignment(ref(enumerator), get));

  tnode* loop_body = assign_then_body(loop_variable, current_value(current, enumerator), body);
  // The flags ask for a test before each round and an unnegated condition, which is a plain while
  // loop.
  tnode* loop = whilerepeatnode_class->create_while_repeat(
      method_call_of(move_next->routine_symbol, ref(enumerator), nullptr), loop_body, true, false);

  tprocdef* destructor = nullptr;
  if (enumerator_type->def_kind == objectdef) destructor = static_cast<tobjectdef*>(enumerator_type)->locate_destructor();
  if (is_class_type(enumerator_type)) {
    // The finally part frees the enumerator also when the body leaves through break, exit or an
    // exception.
    if (destructor != nullptr)
      loop = tryfinallynode_class->create_try_finally(
          loop, method_call_of(destructor->routine_symbol, ref(enumerator), nullptr));
    // The nil test encloses the try statement, so a getter that returns nil gives no rounds and no
    // destructor call.
    loop = ifnode_class->create_if(binary(unequaln, ref(enumerator), nilnode_class->create_nil()), loop, nullptr);
  }
  chain_statement(cursor, loop);
  // An old-style object is a value and cannot be nil, so its destructor is simply the next
  // statement after the loop, which a break in the body also reaches. Record enumerators get no
  // destructor call.
  if (is_old_object_type(enumerator_type) && destructor != nullptr)
    chain_statement(cursor, method_call_of(destructor->routine_symbol, ref(enumerator), nullptr));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(enumerator));
  return result;
}

// Builds two nested repeat loops: the outer asks the object for a batch of items, the inner hands
// them to the body one by one. The early returns come before the variable and the body are used,
// and leave both to the caller.
tnode* create_objc_fast_enumeration_loop(tnode* loop_variable, tnode* body, tnode* collection) {
  if (!current_settings.mode_switches.contains(m_objectivec2)) {
    emit_message_at(collection->pos, parser_e_objective_pascal_loops_require);
    return errornode_class->create_error_node();
  }
  // Must run before the two globals below are read.
  load_objc_fast_enumeration_types();
  tdef* protocol = objc_fast_enumeration_protocol_type;
  tdef* state_type = objc_fast_enumeration_state_type;
  if (protocol == nullptr || state_type == nullptr) {
    emit_message_at(collection->pos, parser_e_compiler_cannot_find_nsfastenumerationprotocol);
    return errornode_class->create_error_node();
  }
  tsym* count_member = lookup_structure_member(protocol, "COUNTBYENUMERATINGWITHSTATE_OBJECTS_COUNT");
  // A protocol without this method is an internal error rather than a mistake in the user's
  // program.
  if (count_member == nullptr || count_member->sym_kind != procsym) report_internal_error(2010061901);

  tstatementnode* cursor = nullptr;
  tblocknode* result = create_internal_block(cursor);
  ttempcreatenode* state = persistent_temp(state_type, false);
  // Room for 16 items per request; the same number is passed to the method through
  // number_of_elements below.
  tarraydef* items_type = carraydef->construct(1, 16, ulong_type);
  items_type->assign_element_def(objc_id_type);
  ttempcreatenode* items = persistent_temp(items_type, false);
  ttempcreatenode* object = persistent_temp(protocol, true);
  ttempcreatenode* count = persistent_temp(ptr_uint_type, true);
  ttempcreatenode* mutations = persistent_temp(ptr_uint_type, true);
  ttempcreatenode* index = persistent_temp(ptr_uint_type, true);
  for (ttempcreatenode* temp : {state, items, object, count, mutations, index}) chain_statement(cursor, temp);

  // Parameters are linked in front of one another, so the first one created is the first argument:
  // state, size, 0. The state is cleared once, ahead of the outer loop, because it carries the
  // progress from one batch to the next.
  tnode* fill = callparanode_class->create_para(ref(state), nullptr);
  fill = callparanode_class->create_para(create_ordinal_constant_node(constexprint_from_int64(state_type->byte_size())),
                                         fill);
  fill = callparanode_class->create_para(create_ordinal_constant_node(constexprint_from_int64(0)), fill);
  chain_statement(cursor, callnode_class->create_helper_call_in_unit("SYSTEM", "FILLCHAR", fill));
  chain_statement(cursor, assignmentnode_class->create_assignment(ref(object), copy_node_tree(collection)));

  // Each use reads the counter again through the pointer in the state, so it must not be evaluated
  // before the first batch call has filled that pointer in.
  auto mutations_now = [&]() { return derefnode_class->create_deref(make_field_access_by_name(ref(state), "MUTATIONSPTR")); };

  tstatementnode* outer_cursor = nullptr;
  tblocknode* outer = create_internal_block(outer_cursor);
  tnode* arguments = callparanode_class->create_para(addrnode_class->create_address_of(ref(state)), nullptr);
  arguments = callparanode_class->create_para(addrnode_class->create_address_of(ref(items)), arguments);
  arguments = callparanode_class->create_para(
      create_ordinal_constant_node(constexprint_from_int64(items_type->number_of_elements())), arguments);
  chain_statement(outer_cursor, assignmentnode_class->create_assignment(
                                    ref(count), method_call_of(static_cast<tprocsym*>(count_member), ref(object),
                                                               arguments)));
  tstatementnode* done_cursor = nullptr;
  tblocknode* done = create_internal_block(done_cursor);
  // An empty batch means the collection is exhausted: the variable becomes nil and the break
  // leaves the outer loop. The variable is copied here because the original node goes into the
  // inner loop's assignment.
  chain_statement(done_cursor,
                  assignmentnode_class->create_assignment(copy_node_tree(loop_variable), nilnode_class->create_nil()));
  chain_statement(done_cursor, breaknode_class->create_break());
  chain_statement(outer_cursor, ifnode_class->create_if(
                                    binary(equaln, ref(count), create_ordinal_constant_node(constexprint_from_int64(0))),
                                    done, nullptr));
  chain_statement(outer_cursor, assignmentnode_class->create_assignment(ref(mutations), mutations_now()));
  // Starts one below zero, which for the unsigned type is its highest value, so that the first
  // increment wraps to 0.
  chain_statement(outer_cursor, assignmentnode_class->create_assignment(
                                    ref(index), ordconstnode_class->create_ordinal_constant(
                                                    constexprint_from_int64(-1), ptr_uint_type, false)));

  tstatementnode* inner_cursor = nullptr;
  tblocknode* inner = create_internal_block(inner_cursor);
  // Incrementing at the top keeps a continue in the body from repeating the same item. The checks
  // are switched off for this node because the first step wraps on purpose.
  tnode* step = intrinsic_of(in_inc_x, ref(index));
  step->localswitches.exclude(cs_check_overflow);
  step->localswitches.exclude(cs_check_range);
  chain_statement(inner_cursor, step);
  chain_statement(inner_cursor,
                  ifnode_class->create_if(binary(equaln, ref(index), ref(count)), breaknode_class->create_break(), nullptr));
  // The value saved after the batch call is compared before each item is fetched, so a collection
  // changed by the body is reported before a stale item is read.
  chain_statement(inner_cursor,
                  ifnode_class->create_if(binary(unequaln, ref(mutations), mutations_now()),
                                          callnode_class->create_helper_call_in_unit(
                                              "OBJC", "OBJC_ENUMERATIONMUTATION",
                                              callparanode_class->create_para(ref(object), nullptr)),
                                          nullptr));
  // Items are read through the state's pointer and not from the items temp, since the object may
  // point to its own storage instead of filling the buffer. The check is needed to learn the
  // pointer type, which then becomes an array type that can be indexed.
  tnode* items_pointer = make_field_access_by_name(ref(state), "ITEMSPTR");
  check_types_in_place(items_pointer);
  if (items_pointer->resultdef == nullptr || items_pointer->resultdef->def_kind != pointerdef)
    report_internal_error(2010061904);
  tnode* items_array = typeconvnode_class->create_internal_conversion(
      items_pointer, tarraydef::construct_from_pointer(static_cast<tpointerdef*>(items_pointer->resultdef)));
  chain_statement(inner_cursor, assignmentnode_class->create_assignment(
                                    loop_variable, vecnode_class->create_index(items_array, ref(index))));
  if (body != nullptr) chain_statement(inner_cursor, body);
  // Repeat until false: the inner loop ends only through a break, either the one at index = count
  // or one in the user's body.
  chain_statement(outer_cursor, whilerepeatnode_class->create_while_repeat(
                                    ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0),
                                                                                boolean_type, false),
                                    inner, false, true));

  // Repeat until index < count. With 3 items the inner loop ends at index 3, so 3 < 3 fails and
  // another batch is requested. A user's break at index 1 leaves 1 < 3 true, so it ends the outer
  // loop as well.
  chain_statement(cursor, whilerepeatnode_class->create_while_repeat(binary(ltn, ref(index), ref(count)), outer, false,
                                                                      true));
  for (ttempcreatenode* temp : {state, mutations, count, index, items, object})
    chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
  return result;
}

}  // namespace qxc
