// Binding the arguments of a call to the routine's parameters: the hidden
// arguments and their values, C-style variable arguments, and the rule
// that evaluates a complex expression once into a temp.
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "nodes/compinnr.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nobjc.h"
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

// Accepts null because the receiver of a call may be absent and then has no type to test.
bool is_class_reference(const tdef* def) { return def != nullptr && def->def_kind == classrefdef; }

bool is_constructor(const tabstractprocdef* def) { return def->routine_kind == potype_constructor; }
bool is_destructor(const tabstractprocdef* def) { return def->routine_kind == potype_destructor; }

bool is_class_or_static_method(const tabstractprocdef* def) {
  return def->routine_options.contains(po_classmethod) || def->routine_options.contains(po_staticmethod);
}

// Lets an absent receiver pass through as null, so callers decide what a missing value means.
tnode* copy_or_nil(const tnode* node) { return node != nullptr ? copy_node_tree(node) : nullptr; }

// The untyped pointer constant the VMT and self values are made of.
tnode* pointer_value(aword value) { return pointerconstnode_class->create_pointer_constant(value, void_pointer_type); }

tnode* vmt_address_of_type(tdef* def) {
  return loadvmtaddrnode_class->create_load_vmt_address(typenode_class->create_type_node(def));
}

// The wrapping replaces the pointer held in the parameter, so callers must go on with the returned
// node; the one they passed in is now its child.
tnode* internally_converted(tnode* node, tdef* def) {
  wrap_in_internal_type_conversion(node, def);
  return node;
}

// A number given as the high value.
tnode* high_number(std::int64_t value) {
  // Uses the signed pointer-sized type because a high value can be negative: a slice with a
  // constant count of 0 yields -1.
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), ptr_sint_type, true);
}

// An expression given as the high value.
tnode* high_expression(tnode* expression) {
  if (expression == nullptr) report_internal_error(200304071);
  return internally_converted(expression, ptr_sint_type);
}

tnode* intrinsic_of(tinlinenumber number, tnode* argument) {
  return inlinenode_class->create_intrinsic(number, false, argument);
}

// left - right; the add class comes with the binary operators.
tnode* subtraction(tnode* left, tnode* right) {
  if (addnode_class == nullptr) report_internal_error(2026122740);
  return addnode_class->create_binary_operator(subn, left, right);
}

// The cast is unchecked, so call this only after is_ordinal_constant has accepted the node.
std::int64_t ordinal_value(const tnode* node) {
  return constexprint_to_int64(static_cast<const tordconstnode*>(node)->value);
}

// An array whose bounds are part of its type.
bool has_fixed_bounds(tdef* def) {
  return def->def_kind == arraydef && !is_open_array_type(def) && !is_dynamic_array_type(def) &&
         !is_array_of_const_type(def) && !is_array_constructor_type(def) && !is_variant_array_type(def);
}

// Asks for the same type, not mere convertibility. A value that would need a conversion to become
// one array element is therefore not taken for a single-element array.
bool equal_or_exact(tdef* from, tdef* to) {
  const tequaltype rating = rate_implicit_conversion(from, to, nothingn);
  return rating == te_equal || rating == te_exact;
}

// Returns null for anything that is not an array, so a caller can test for "array parameter" and
// fetch the element type in one step.
tdef* element_type_of(tdef* def) {
  return def != nullptr && def->def_kind == arraydef ? static_cast<tarraydef*>(def)->element_def : nullptr;
}

// The length minus one of a string constant; 0 for an empty one.
std::int64_t last_index_of(const tnode* string_constant) {
  const std::int32_t len = static_cast<const tstringconstnode*>(string_constant)->len;
  return len > 0 ? len - 1 : 0;
}

// Calls and `as` nodes make an expression complex; loads, type nodes, array
// constructors, temp references and VMT-address loads are not looked into.
foreachnoderesult is_complex_for_temp(tnode*& node, void*) {
  // Both "norecurse" results stop the descent below the node; only the default case goes on to the
  // children. So `a[f(x)]` is complex because the walk reaches the call in the index, while `a[i]`
  // is not.
  switch (node->nodetype) {
    case calln:
    case asn:
      return fen_norecurse_true;
    case loadn:
    case typen:
    case arrayconstructorn:
    case temprefn:
    case loadvmtaddrn:
      return fen_norecurse_false;
    default:
      return fen_false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Evaluating an expression once.

void tcallnode::load_into_temp_if_complex(tnode*& slot) {
  // On return the slot holds either the untouched expression or a reference to the temp, so
  // callers must read the slot again instead of keeping an older pointer to the node. Calling it
  // twice on one slot is harmless: a temp reference, also below a dereference, does not count as
  // complex.
  if (slot == nullptr) return;
  // The temp is sized and typed from the result type, so the type has to be known before anything
  // else is decided.
  if (slot->resultdef == nullptr) check_types_in_place(slot);
  if (!walk_node_tree_preorder(slot, is_complex_for_temp, nullptr)) return;
  if (assignmentnode_class == nullptr) report_internal_error(2026122739);
  tdef* type = slot->resultdef;
  // A dynamic array is a reference itself: the temp holds one (a call's
  // result has no address to take).
  const bool by_address = (type->def_kind == arraydef && !is_dynamic_array_type(type)) ||
                          type->def_kind == recorddef || is_shortstring_type(type) || is_old_object_type(type);
  tdef* temp_type = by_address ? tpointerdef::shared_pointer_to(type) : type;
  ttempcreatenode* temp = tempcreatenode_class->create_temp(temp_type, temp_type->byte_size(), tt_persistent, true);
  // The creation must enter the init block before the assignment that fills the temp. From the
  // assignment on, the original expression belongs to the init block and the slot must be given a
  // new node.
  append_to_init_block(temp);
  tnode* value = by_address ? addrnode_class->create_internal_address_of(slot) : slot;
  append_to_init_block(assignmentnode_class->create_internal_assignment(temprefnode_class->create_temp_ref(temp), value));
  slot = temprefnode_class->create_temp_ref(temp);
  if (by_address) slot = derefnode_class->create_deref(slot);
  // The temp is persistent, so it lives until this explicit delete in the cleanup block, after
  // every use made by the call.
  append_to_cleanup_block(tempdeletenode_class->create_temp_delete(temp));
  check_types_in_place(slot);
}

// ---------------------------------------------------------------------------
// Binding.

void tcallnode::bind_parameters() {
  // C-style variable arguments come first in the chain.
  tnode** slot = &left;
  // The chain runs from the last argument to the first, so surplus arguments are at its head. With
  // 5 arguments and a max_param_count of 2, the first three nodes get the flag.
  std::int32_t running = argument_count;
  while (*slot != nullptr && running > proc->max_param_count) {
    auto* para = static_cast<tcallparanode*>(*slot);
    para->argument_flags.include(cpf_varargs_para);
    --running;
    slot = &para->right;
  }
  // Passes over nodes that already carry the flag, so that the slot ends at the argument of the
  // last declared parameter.
  while (*slot != nullptr && static_cast<tcallparanode*>(*slot)->argument_flags.contains(cpf_varargs_para))
    slot = &static_cast<tcallparanode*>(*slot)->right;

  const std::int32_t count = proc->parameters != nullptr ? proc->parameters->item_count() : 0;
  // Walks the parameters backwards in step with the chain. The slot is the address of the link to
  // the current node, which lets a hidden argument be inserted in front of it without tracking a
  // predecessor.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    tparavarsym* p = proc->parameter_at(i);
    auto* argument = static_cast<tcallparanode*>(*slot);
    if (p->var_options.contains(vo_is_hidden_para)) {
      tnode* value;
      if (p->var_options.contains(vo_is_high_para)) {
        // A high parameter directly follows its array parameter. Going backwards, the chain node
        // not yet consumed is therefore the array argument itself, and parameter i - 1 describes
        // it.
        if (argument == nullptr || i == 0) report_internal_error(200304081);
        tparavarsym* array_para = proc->parameter_at(i - 1);
        // The array argument is passed by reference to its slot, since computing the high value
        // may replace it, for example by unwrapping a slice.
        value = build_high_value(argument->left, array_para->var_def);
        if (is_open_array_type(array_para->var_def) && array_para->var_spez == vs_out &&
            element_type_of(array_para->var_def)->needs_managed_init()) {
          // Here the high value is used twice, as the hidden argument and as the copy kept in
          // `third`. A complex one goes to a temp first so that it is evaluated once.
          check_types_in_place(value);
          load_into_temp_if_complex(value);
          delete argument->third;
          argument->third = copy_node_tree(value);
        }
      } else if (p->var_options.contains(vo_is_typinfo_para)) {
        if (argument == nullptr || i == 0) report_internal_error(200304082);
        value = addrnode_class->create_address_of(
            rttinode_class->create_rtti(argument->left->resultdef, fullrtti, rdt_normal));
      } else if (p->var_options.contains(vo_is_parentfp)) {
        // The procedure variable expression is copied to read the frame pointer from it, so a
        // complex one must be in a temp before the copy is made.
        if (right != nullptr && !proc->is_plain_address()) load_into_temp_if_complex(right);
        if (right == nullptr) {
          auto* routine = static_cast<tprocdef*>(proc);
          TSymtable* owner = routine->owner;
          // In a direct call the frame wanted is that of the routine owning the callee's symbol
          // table. Only an exception filter may lack such an owner; it gets the frame of the
          // routine being compiled.
          if (owner == nullptr || owner->owning_def == nullptr) {
            if (routine->routine_kind != potype_exceptfilter) report_internal_error(200309287);
            value = loadparentfpnode_class->create_load_parent_frame_pointer(current_routine(), lpf_forpara);
          } else {
            value = loadparentfpnode_class->create_load_parent_frame_pointer(
                static_cast<tprocdef*>(static_cast<tdef*>(owner->owning_def)), lpf_forpara);
          }
        } else if (proc->routine_options.contains(po_is_block)) {
          value = copy_procvar_expression();
        } else {
          value = build_procvar_parentfp_value();
        }
      } else {
        // An empty node marks values that are not known yet. fill_hidden_parameter_values looks
        // for exactly this node kind and replaces it.
        value = nothingnode_class->create_nothing();
      }
      // The new node takes the current argument as its successor and then becomes current. The
      // steps below bind it to the hidden parameter, and the next round meets the visible
      // argument.
      argument = callparanode_class->create_para(value, argument);
      *slot = argument;
    }
    // Reached when the chain ends before the parameters do; a visible parameter must have an
    // argument by now.
    if (argument == nullptr) report_internal_error(200310052);
    argument->parameter_symbol = p;
    slot = &argument->right;
  }

  std::int32_t varargs = 0;
  for (auto* para = static_cast<tcallparanode*>(left); para != nullptr; para = next_argument(para))
    if (para->argument_flags.contains(cpf_varargs_para)) ++varargs;
  if (varargs == 0) return;
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_calls_c_varargs);
  // Drops the list of an earlier binding so that a repeated run starts afresh.
  free_object(varargs_parameters);
  varargs_parameters = create<tvarargsparalist>(true);
  for (auto* para = static_cast<tcallparanode*>(left); para != nullptr; para = next_argument(para)) {
    if (!para->argument_flags.contains(cpf_varargs_para)) continue;
    // Numbers count down because the chain starts with the last argument: three variable arguments
    // become va3, va2, va1, which gives the first one in source order number 1. Each symbol takes
    // the type of its own argument, as no declaration supplies one.
    const std::string name = "va" + std::to_string(varargs);
    tparavarsym* p = tparavarsymclass->construct(shortstring(name), static_cast<std::uint16_t>(varargs), vs_value,
                                                 para->resultdef, tvaroptions{});
    varargs_parameters->append(p);
    para->parameter_symbol = p;
    --varargs;
  }
  varargs_parameters->sort_parameters();
}

// ---------------------------------------------------------------------------
// Values of the hidden parameters known only in the first pass.

void tcallnode::fill_hidden_parameter_values() {
  // Only hidden arguments still holding the empty node are touched. Values set during binding,
  // such as high values and parent frame pointers, stay as they are, and so does whatever a former
  // run filled in.
  for (auto* para = static_cast<tcallparanode*>(left); para != nullptr; para = next_argument(para)) {
    tparavarsym* p = para->parameter_symbol;
    if (p == nullptr || !p->var_options.contains(vo_is_hidden_para) || para->left == nullptr ||
        para->left->nodetype != nothingn)
      continue;
    delete para->left;
    para->left = nullptr;
    const tvaroptions& options = p->var_options;
    if (options.contains(vo_is_funcret)) {
      if (funcretnode == nullptr) report_internal_error(200709083);
      // The node is copied when the call still needs it to read its result afterwards. Otherwise
      // ownership moves into the argument and funcretnode is cleared, so the tree has one owner.
      if (funcretnode->nodetype == temprefn &&
          (call_flags.contains(cnf_return_value_used) || !call_flags.contains(cnf_do_inline))) {
        para->left = copy_node_tree(funcretnode);
      } else {
        para->left = funcretnode;
        funcretnode = nullptr;
      }
    } else if (options.contains(vo_is_self)) {
      para->left = right != nullptr ? build_procvar_self_value() : build_self_value();
      // Passing self by address requires it to have an address, so it may not be kept in a
      // register.
      if (para->left != nullptr && paramanager->passes_by_address(p->var_spez, p->var_def, proc->calling_convention))
        mark_unfit_for_register(para->left, tregableinfoflags{ra_addr_regable});
    } else if (options.contains(vo_is_vmt)) {
      para->left = build_vmt_value();
    } else if (options.contains(vo_is_syscall_lib)) {
      fill_syscall_library_para(para);
    } else if (options.contains(vo_is_range_check) || options.contains(vo_is_overflow_check)) {
      const tlocalswitch wanted = options.contains(vo_is_range_check) ? cs_check_range : cs_check_overflow;
      const std::int64_t on = current_settings.local_switches.contains(wanted) ? 1 : 0;
      para->left = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(on), boolean_type, false);
    } else if (options.contains(vo_is_msgsel)) {
      auto* routine = static_cast<tprocdef*>(proc);
      para->left = objcselectornode_class->create_selector(
          stringconstnode_class->create_from_shortstring(routine->message_string.value()));
    }
    // Catches both an option that no branch handles and a builder that returned null.
    if (para->left == nullptr) report_internal_error(200709084);
    check_types_in_place(para->left);
    para->resultdef = para->left->resultdef;
  }
}

// ---------------------------------------------------------------------------
// The high value of an open array or open string.

tnode* tcallnode::build_high_value(tnode*& value_slot, tdef* paratype) {
  // Yields the count of elements minus one, whatever the lower bound of the argument is. The order
  // of the tests matters: special forms such as constants, slices and ranges must be recognised
  // before the general high - low computation.
  tnode* v = value_slot;
  if (v->resultdef == nullptr) check_types_in_place(v);
  tdeftyp kind = v->resultdef->def_kind;
  // A string constant may carry an array type; when the parameter is a string it has to take the
  // string branch below.
  if (v->nodetype == stringconstn && is_string_type(paratype)) kind = stringdef;
  tdef* element = element_type_of(paratype);

  if (kind == arraydef) {
    if (paratype->def_kind != arraydef) report_internal_error(200405241);
    // 'abc' passed to an open array of char gives 2.
    if (v->nodetype == stringconstn && is_any_char_type(element)) return high_number(last_index_of(v));
    // One element passed where an array is expected acts as an array of length one.
    if (equal_or_exact(v->resultdef, element)) return high_number(0);

    if (v->nodetype == inlinen && static_cast<tinlinenode*>(v)->inlinenumber == in_slice_x) {
      // slice(array, count): the chain holds count, then array.
      auto* slice = static_cast<tinlinenode*>(v);
      auto* count_para = static_cast<tcallparanode*>(slice->left);
      auto* array_para = next_argument(count_para);
      tnode* count = count_para->left;
      // Count and array are detached before the slice node is deleted, because both live on: the
      // array becomes the argument and the count goes into the high value.
      count_para->left = nullptr;
      value_slot = array_para->left;
      array_para->left = nullptr;
      delete slice;
      if (is_ordinal_constant(count)) {
        const std::int64_t n = ordinal_value(count);
        delete count;
        // slice(a, 4) gives 3.
        return high_number(n - 1);
      }
      tnode* high = subtraction(intrinsic_of(in_ord_x, count), high_number(1));
      check_types_in_place(high);
      return high_expression(high);
    }

    if (v->nodetype == vecn && static_cast<tvecnode*>(v)->right != nullptr &&
        static_cast<tvecnode*>(v)->right->nodetype == rangen) {
      // a[lo..hi]: the element at lo starts the slice.  A low bound with a
      // side effect is evaluated once, into a temp, before the call.
      auto* range = static_cast<tbinarynode*>(static_cast<tvecnode*>(v)->right);
      // The low bound is needed twice, as the index of the first element and in the subtraction.
      // The high bound is used once and can be moved without a temp.
      load_into_temp_if_complex(range->left);
      tnode* low = range->left;
      tnode* high = range->right;
      range->left = nullptr;
      range->right = nullptr;
      tnode* result;
      if (is_ordinal_constant(low) && is_ordinal_constant(high)) {
        // a[2..5] becomes a[2] as the argument, with 5 - 2 = 3 as the high value.
        static_cast<tvecnode*>(v)->right = copy_node_tree(low);
        result = high_number(ordinal_value(high) - ordinal_value(low));
        delete low;
        delete high;
      } else {
        static_cast<tvecnode*>(v)->right = intrinsic_of(in_ord_x, copy_node_tree(low));
        result = subtraction(intrinsic_of(in_ord_x, high), intrinsic_of(in_ord_x, low));
        check_types_in_place(result);
        result = high_expression(result);
      }
      delete range;
      // The node was typed with a range as its index; clearing the type forces it to be determined
      // again for the single index.
      v->resultdef = nullptr;
      check_types_in_place(value_slot);
      return result;
    }

    if (has_fixed_bounds(v->resultdef)) {
      // The bounds are those of the type.
      auto* array = static_cast<tarraydef*>(v->resultdef);
      // An array[5..9] gives 9 - 5 = 4, with no code to run.
      return high_number(array->high_range - array->low_range);
    }
    // The argument is read again by high and low below, so it must be evaluated once. The local
    // pointer is reloaded because the slot may now hold a temp reference.
    load_into_temp_if_complex(value_slot);
    v = value_slot;
    tnode* high = intrinsic_of(in_ord_x, intrinsic_of(in_high_x, copy_node_tree(v)));
    tnode* low = intrinsic_of(in_ord_x, intrinsic_of(in_low_x, copy_node_tree(v)));
    check_types_in_place(high);
    check_types_in_place(low);
    // With a lower bound of constant 0 the high bound already is the answer and the subtraction is
    // dropped.
    if (is_ordinal_constant(low) && ordinal_value(low) == 0) {
      delete low;
      return high_expression(high);
    }
    tnode* difference = subtraction(high, low);
    difference->flags.include(nf_internal);
    check_types_in_place(difference);
    return high_expression(difference);
  }

  if (kind == stringdef) {
    if (is_open_shortstring_type(paratype)) {
      // An open string receives the high bound of the string argument, not its current length. A
      // constant needs no temp, as copying it evaluates nothing.
      if (v->nodetype != stringconstn) load_into_temp_if_complex(value_slot);
      tnode* high = intrinsic_of(in_high_x, copy_node_tree(value_slot));
      check_types_in_place(high);
      return high_expression(high);
    }
    // A string passed to an open array of the same string type is one element, not a sequence of
    // characters.
    if (element != nullptr && equal_or_exact(v->resultdef, element)) return high_number(0);
    if (element != nullptr && v->nodetype == stringconstn && is_any_char_type(element))
      return high_number(last_index_of(v));
    load_into_temp_if_complex(value_slot);
    // The length is read at run time: 5 characters give 4, and an empty string gives -1.
    tnode* length = subtraction(intrinsic_of(in_length_x, copy_node_tree(value_slot)), high_number(1));
    check_types_in_place(length);
    return high_expression(length);
  }

  // Any other kind of argument stands for a single element.
  return high_number(0);
}

// ---------------------------------------------------------------------------
// Self and VMT values.

tnode* tcallnode::self_argument_or_error() {
  // The error node is stored, so the message appears once per call node and callers always have a
  // tree to copy.
  if (self_argument == nullptr) {
    emit_message_guarded(parser_e_illegal_expression);
    self_argument = errornode_class->create_error_node();
  }
  return self_argument;
}

// Decides in order: Objective-C, inherited calls, constructors, ordinary methods, then class and
// static methods. Each earlier case returns, so later ones may rely on it being excluded. Results
// are fresh trees, leaving methodpointer and self_argument with the call node.
tnode* tcallnode::build_self_value() {
  tnode* m = methodpointer;
  if (m != nullptr && m->nodetype == calln) report_internal_error(200405121);
  const bool via_type = m != nullptr && m->nodetype == typen;
  tdef* m_type = m != nullptr ? m->resultdef : nullptr;

  if (proc->routine_options.contains(po_objc)) return copy_or_nil(m);

  if (call_flags.contains(cnf_inherited)) {
    tnode* value = copy_node_tree(self_argument_or_error());
    // A class method expects a VMT as self. If the current self is an instance, its VMT is loaded;
    // a class reference already is one.
    if (is_class_or_static_method(proc) && !is_class_reference(value->resultdef))
      value = loadvmtaddrnode_class->create_load_vmt_address(value);
    return value;
  }

  if (is_constructor(proc)) {
    if (is_class_reference(m_type) || call_flags.contains(cnf_new_call)) {
      auto* routine = static_cast<tprocdef*>(proc);
      if (is_java_class_type(routine->owner_struct)) return nothingnode_class->create_nothing();
      // No instance exists yet, so self is nil; for types other than classes, build_vmt_value
      // supplies the VMT address in the same call.
      if (call_flags.contains(cnf_new_call)) return pointer_value(0);
      tnode* value = copy_or_nil(m);
      // A class named directly is a type node and has no run-time value, so its VMT address is
      // loaded. A class reference expression is used as it stands.
      if (via_type) {
        tloadvmtaddrnode* vmt = loadvmtaddrnode_class->create_load_vmt_address(value);
        vmt->is_message_receiver = true;
        value = vmt;
      }
      return value;
    }
    // Naming an object type without creating an instance runs the constructor on the current self.
    if (via_type && m_type != nullptr && m_type->def_kind == objectdef) return copy_node_tree(self_argument_or_error());
    if (via_type) {
      // A record with constructors: the value is built in a temp.
      if (is_jvm_target()) return nothingnode_class->create_nothing();
      ttempcreatenode* temp = tempcreatenode_class->create_temp(m_type, m_type->byte_size(), tt_persistent, false);
      append_to_init_block(temp);
      // Cleanup turns the persistent temp into a normal one instead of deleting it.
      append_to_cleanup_block(tempdeletenode_class->create_release_to_normal(temp));
      return temprefnode_class->create_temp_ref(temp);
    }
    return copy_or_nil(m);
  }

  // An instance method named through its type also works on the current self; otherwise the
  // receiver expression is self.
  if (!is_class_or_static_method(proc)) return via_type ? copy_node_tree(self_argument_or_error()) : copy_or_nil(m);

  if (proc->def_kind != procdef) report_internal_error(200305062);
  tdef* structure = static_cast<tprocdef*>(proc)->owner_struct;
  // A helper is judged by the type it extends, since the receiver is of that type.
  if (is_helper_type(structure)) structure = static_cast<tobjectdef*>(structure)->extended_def;
  const bool has_vmt = structure != nullptr && (structure->def_kind == objectdef || structure->def_kind == recorddef) &&
                       static_cast<tabstractrecorddef*>(structure)->object_options.contains(oo_has_vmt);
  if (!has_vmt && !is_jvm_target()) return pointer_value(0);
  tnode* value = copy_or_nil(m);
  // Loads the VMT for an instance or a type node. Only an expression that already yields a class
  // reference is passed on unchanged.
  if (value != nullptr && !(is_class_reference(m_type) && !via_type))
    value = loadvmtaddrnode_class->create_load_vmt_address(value);
  return value;
}

// Chooses the hidden VMT argument, which only constructors and destructors take. The call flags
// are tested before the general cases, since they override what the receiver alone would suggest.
tnode* tcallnode::build_vmt_value() {
  if (!is_constructor(proc) && !is_destructor(proc)) report_internal_error(200305051);
  tnode* m = methodpointer;
  if (m == nullptr || m->nodetype == calln) report_internal_error(200405122);
  tdef* m_type = m->resultdef;
  const bool constructor = is_constructor(proc);
  tprocdef* compiled = current_routine();
  const bool from_constructor = compiled != nullptr && is_constructor(compiled);

  // A call through a class reference is valid only for a constructor of a class type.
  if (is_class_reference(m_type)) {
    if (!is_class_type(static_cast<tclassrefdef*>(m_type)->pointed_def)) report_internal_error(200501041);
    if (!constructor) report_internal_error(2014020601);
    return pointer_value(1);
  }
  // For types other than classes the argument can be a real VMT address, as with a constructor
  // called on a variable. Naming the type instead passes 0.
  if (!is_class_type(m_type)) {
    if (call_flags.contains(cnf_new_call)) return vmt_address_of_type(m_type);
    if (call_flags.contains(cnf_dispose_call)) return pointer_value(static_cast<aword>(-1));
    if (call_flags.contains(cnf_create_failed)) return internally_converted(copy_or_nil(vmt_argument), void_pointer_type);
    if (call_flags.contains(cnf_inherited) || call_flags.contains(cnf_member_call)) return pointer_value(0);
    if (constructor) return m->nodetype == typen ? pointer_value(0) : vmt_address_of_type(m_type);
    return pointer_value(0);
  }
  if (call_flags.contains(cnf_inherited)) return pointer_value(0);
  // The result depends on the routine being compiled: a constructor called as a member gets 0
  // inside another constructor and -1 elsewhere, a destructor 0 and 1.
  if (call_flags.contains(cnf_member_call)) {
    if (!constructor) return pointer_value(from_constructor ? 0 : 1);
    if (from_constructor) return pointer_value(0);
    return pointer_value(static_cast<aword>(-1));
  }
  if (!constructor) {
    if (call_flags.contains(cnf_create_failed)) return copy_or_nil(vmt_argument);
    return pointer_value(1);
  }
  // A constructor calling another one on its own self passes 0; the same call on a different
  // instance, or from an ordinary routine, passes -1.
  if (from_constructor && m->nodetype == loadn && static_cast<tloadnode*>(m)->loadnodeflags.contains(loadnf_is_self))
    return pointer_value(0);
  return pointer_value(static_cast<aword>(-1));
}

// ---------------------------------------------------------------------------
// The context of a call through a procedure variable.

tnode* tcallnode::copy_procvar_expression() { return copy_node_tree(right); }

// Views a copy of the procedure variable as a method pointer record and reads its self field; the
// original expression stays in place for the call itself.
tnode* tcallnode::build_procvar_self_value() {
  return make_field_access_by_name(internally_converted(copy_procvar_expression(), methodpointer_type), "$self");
}

// Works like the self variant but with the nested procedure pointer layout, which carries the
// frame pointer of the enclosing routine.
tnode* tcallnode::build_procvar_parentfp_value() {
  return make_field_access_by_name(internally_converted(copy_procvar_expression(), nestedprocpointer_type),
                                   "$parentfp");
}

}  // namespace qxc
