// Routine calls, argument lists, property accesses and member reads: the
// builders that the identifier, postfix, inherited and New/Dispose readers
// share.
#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "parser/psub.h"
#include "parser/specialization.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Sets expected_procvar_type for the length of one scope and puts the earlier value back in the
// destructor, so the outer expectation returns even when a fatal error unwinds through the scope.
// Copying is barred because a second copy would restore the value a second time, at the wrong
// moment.
class tpexprprocvarguard {
 public:
  explicit tpexprprocvarguard(tprocvardef* value) : saved_(expected_procvar_type) { expected_procvar_type = value; }
  ~tpexprprocvarguard() { expected_procvar_type = saved_; }
  tpexprprocvarguard(const tpexprprocvarguard&) = delete;
  tpexprprocvarguard& operator=(const tpexprprocvarguard&) = delete;

 private:
  tprocvardef* saved_;
};

texprflags pexpr_call_value_flags() { return texprflags{ef_accept_equal}; }

// Classes and the foreign class models whose type names stand for their
// class reference in an expression.
bool pexpr_call_is_class_like(tdef* def) {
  return is_class_type(def) || is_objc_class_type(def) || is_java_class_or_interface_type(def);
}

// The procedure variable that a routine name is to become: the overload
// that fits the expected routine type, nil when none is expected.
tprocdef* pexpr_call_procvar_match(tprocsym* sym) {
  // A null result is a normal answer here: the callers still build a load from the symbol alone,
  // just without a chosen overload.
  if (expected_procvar_type == nullptr) return nullptr;
  tdef* match = sym->find_procvar_match(expected_procvar_type);
  // The search returns a general tdef, so the kind is tested before the cast; anything that is not
  // a procdef counts as no match.
  return match != nullptr && match->def_kind == procdef ? static_cast<tprocdef*>(match) : nullptr;
}

bool pexpr_call_token_is_one_of(std::initializer_list<ttoken> tokens) {
  for (ttoken t : tokens)
    if (current_token == t) return true;
  return false;
}

// The load of a routine as a procedure-variable value, with the method
// pointer in the slot made its operand (step 3 of a routine call).
tnode* pexpr_call_routine_load(tprocsym* sym, TSymtable* table, tprocdef* match, tnode*& node,
                               const tcallnodeflags& flags) {
  // On every path below the slot `node` ends up null, because its node is either freed or handed
  // to the load. The caller relies on this when it deletes the slot and then stores the load in
  // it.
  tloadnode* load = loadnode_class->create_load_of_routine(sym, match, table);
  if (node == nullptr) return load;
  // For an inherited routine the node in the slot only names the parent type. It is dropped, and
  // the current self becomes the operand, so the procedure variable is bound to the running
  // instance.
  if (flags.contains(cnf_inherited)) {
    load->loadnodeflags.include(loadnf_inherited);
    delete node;
    node = nullptr;
    set_load_self_node(load, make_self_load());
    return load;
  }
  // A type before the routine name gives no instance to bind. For an object type the load records
  // the member table to search in; the type has to be checked first, since resultdef may still be
  // unset.
  if (node->nodetype == typen) {
    check_types_in_place(node);
    tdef* def = node->resultdef;
    if (def != nullptr && def->def_kind == objectdef)
      load->found_in_table = static_cast<tobjectdef*>(def)->member_table;
    delete node;
    node = nullptr;
    return load;
  }
  // The instance expression becomes the load's operand. Clearing the slot afterwards keeps the
  // caller's delete from freeing a node that the load now uses.
  set_load_self_node(load, node);
  node = nullptr;
  return load;
}

// The arguments of a bare `inherited`: the current routine's visible
// parameters in order, through the ancestor message handler's parameter
// types when one was found.
tnode* pexpr_call_inherited_arguments() {
  tprocdef* routine = current_routine();
  if (routine == nullptr) report_internal_error(200305054);
  tnode* chain = nullptr;
  // Counts visible parameters only, in step with `seen` in the inner loop, so hidden parameters on
  // either side do not shift the pairing. With a hidden parameter first and Msg second, Msg is
  // reached at i = 1 but still has position 0.
  std::int32_t handler_position = 0;
  const std::int32_t count = routine->parameters != nullptr ? routine->parameters->item_count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    auto* para = static_cast<tparavarsym*>(routine->parameters->item_at(i));
    if (para->var_options.contains(vo_is_hidden_para)) continue;
    tnode* value = loadnode_class->create_load(para, para->owner);
    if (inherited_message_handler != nullptr) {
      tparavarsym* target = nullptr;
      const std::int32_t handler_count =
          inherited_message_handler->parameters != nullptr ? inherited_message_handler->parameters->item_count() : 0;
      // The handler's parameter at the same position among its visible ones.
      std::int32_t seen = 0;
      for (std::int32_t j = 0; j < handler_count; ++j) {
        auto* candidate = static_cast<tparavarsym*>(inherited_message_handler->parameters->item_at(j));
        if (candidate->var_options.contains(vo_is_hidden_para)) continue;
        // The comparison uses the count before it is raised. For position 1, the first visible
        // candidate compares 0 with 1 and moves on, and the second compares 1 with 1 and is taken.
        if (seen++ == handler_position) {
          target = candidate;
          break;
        }
      }
      // The value goes through formal_type first, so the second conversion starts from an untyped
      // value and not from the parameter's declared type. When the handler has no parameter at
      // this position, the argument stays at formal_type.
      value = typeconvnode_class->create_internal_conversion(value, formal_type);
      if (target != nullptr) value = typeconvnode_class->create_internal_conversion(value, target->var_def);
    }
    ++handler_position;
    // Each argument is put in front of the chain, so for parameters A, B the result is B followed
    // by A. This is the same last-to-first order that parse_call_parameters produces.
    chain = callparanode_class->create_para(value, chain);
  }
  return chain;
}

// The routine a checked call chose; nil for anything else.
tprocdef* pexpr_call_chosen_routine(tnode* node) {
  if (node == nullptr || node->nodetype != calln) return nullptr;
  auto* call = static_cast<tcallnode*>(node);
  if (call->proc == nullptr || call->proc->def_kind != procdef) return nullptr;
  return static_cast<tprocdef*>(call->proc);
}

// The checks of a routine reached through a class reference or through a
// record or object type written as the method pointer.
void pexpr_call_check_type_qualified_routine(tprocdef* routine, tdef* through, bool through_object_type) {
  // Only messages are given here; the call node is left as it is. Through a class reference the
  // routine must be a class method or a constructor. Through an object or record type, static
  // methods and constructors pass, and other methods pass only inside a type that derives from the
  // one named, as when a method calls its ancestor's version.
  const bool is_constructor = routine->routine_kind == potype_constructor;
  if (through_object_type) {
    if (routine->routine_options.contains(po_staticmethod) || is_constructor) return;
    tdef* current = current_structure_def;
    if (current == nullptr || !type_derives_from(current, through)) emit_message(parser_e_only_static_methods_static);
    return;
  }
  if (!routine->routine_options.contains(po_classmethod) && !is_constructor)
    emit_message(parser_e_only_class_methods_class);
}

// The member that is a field: through the class or record type when it is
// a static field, else a field access on the method pointer.
void pexpr_call_read_field(tfieldvarsym* field, tnode*& node, bool through_class_reference) {
  // A true result means the static field has already been put into the slot, so the instance rules
  // below do not apply to it.
  if (handle_static_property_access(field, node)) return;
  if (through_class_reference) {
    tprocdef* routine = current_routine();
    // Picks the wording of the error, not whether there is one. It holds when the qualifier is the
    // self parameter, or when the current routine is a class or static method of the very
    // structure that declares the field; a field declared in an ancestor fails that second test.
    const bool in_class_method =
        node_is_self_parameter_load(node) ||
        (routine != nullptr && routine->owner_struct != nullptr &&
         (routine->routine_options.contains(po_classmethod) || routine->routine_options.contains(po_staticmethod)) &&
         field->owner != nullptr && field->owner->owning_def == routine->owner_struct);
    emit_message(in_class_method ? parser_e_only_class_methods_class_properties : parser_e_only_class_methods_class);
  }
  // The access is built after an error as well, so the caller has a node to go on with.
  node = subscriptnode_class->create_field_access(field, node);
}

// The member that is a type: a cast when `(` follows, else the type (its
// class reference for classes outside type declarations).
tnode* pexpr_call_read_type_member(ttypesym* sym) {
  tdef* def = sym->type_def;
  // The parenthesis alone decides between the two meanings: `TOuter.TInner(x)` converts x, while
  // `TOuter.TInner` without it stands for the type.
  if (current_token == _LKLAMMER) {
    consume_expected_token(_LKLAMMER);
    tnode* value = parse_typed_expression(pexpr_call_value_flags());
    consume_expected_token(_RKLAMMER);
    return typeconvnode_class->create_explicit_conversion(value, def);
  }
  ttypenode* type = typenode_class->create_type_node(def);
  // The symbol is kept on the node because later steps look at it; the identifier factor, for
  // example, reads typesym to recognise a generic name before `<`.
  type->typesym = sym;
  // In executable code a class name is a value, its class reference, so it is wrapped in a VMT
  // address load. read_member later recognises instance creation by that node kind. In the three
  // declaration blocks the bare type node has to remain.
  if (pexpr_call_is_class_like(def) && block_type != bt_type && block_type != bt_const_type &&
      block_type != bt_var_type)
    return loadvmtaddrnode_class->create_load_vmt_address(type);
  return type;
}

}  // namespace

// ---------------------------------------------------------------------------
// Routine calls

void build_routine_call(tprocsym* sym, TSymtable* table, tabstractrecorddef* structure, bool address, bool& again,
                        tnode*& node, tcallnodeflags flags, tspecializationcontext* context) {
  tpexprflagguard value_context(in_value_context, false);
  // implicit_self_node may fill the slot with a self load. Its answer is kept because afterwards
  // the slot no longer shows whether the qualifier was written or added; it becomes
  // cnf_member_call further down.
  const bool made_self = implicit_self_node(table, node);

  // A routine name that is to become a procedure variable.
  tprocdef* match = nullptr;
  // Kept apart from `match` because a search that found nothing also leaves null. It stops the
  // address path below from searching a second time.
  bool matched = false;
  if (expected_procvar_type != nullptr) {
    // In a constant block or under an address request the name is taken as an address even if no
    // overload fits.
    if (block_type == bt_const || address) {
      match = pexpr_call_procvar_match(sym);
      matched = true;
      address = true;
    } else if ((in_mode(m_tp_procvar) || in_mode(m_mac_procvar)) &&
               !pexpr_call_token_is_one_of({_CARET, _POINT, _LKLAMMER})) {
      // In these modes a plain name is ambiguous. It becomes an address only when an overload fits
      // the expected type, and otherwise stays a call. A following `^`, `.` or `(` rules the
      // address out beforehand, so `P := Foo` may load Foo while `P := Foo(1)` calls it.
      match = pexpr_call_procvar_match(sym);
      matched = true;
      if (match != nullptr) address = true;
    }
  }

  // An opening parenthesis means a call even when an address was asked for, so that case falls
  // through to the argument reader.
  if (address && current_token != _LKLAMMER) {
    if (context != nullptr) {
      report_message_text(vl_error, "Pointers to generics functions not implemented");
      // No call will take over the context or the qualifier, so both are released here. Clearing
      // `again` tells the caller not to read qualifiers on the error node.
      free_object(context);
      delete node;
      node = errornode_class->create_error_node();
      again = false;
      return;
    }
    if (!matched) match = pexpr_call_procvar_match(sym);
    tnode* load = pexpr_call_routine_load(sym, table, match, node, flags);
    // The slot is already null at this point, because pexpr_call_routine_load empties it on each
    // of its paths.
    delete node;
    node = load;
    again = false;
    return;
  }

  tnode* arguments = nullptr;
  // Tested before the parenthesis: a bare `inherited` takes its arguments from the current
  // routine, whatever token follows. `Foo` and `Foo()` both arrive below with a null chain.
  if (anonymous_inherited) {
    arguments = pexpr_call_inherited_arguments();
  } else if (current_token == _LKLAMMER) {
    consume_expected_token(_LKLAMMER);
    arguments = parse_call_parameters(false, false, _RKLAMMER);
    consume_expected_token(_RKLAMMER);
  }
  if (made_self) flags.include(cnf_member_call);
  if (structure != nullptr) {
    // With a structure given, the table passed in must be that of an object or record. It is then
    // replaced by the structure's own member table, so the call starts from the type the member
    // was named through and not from the one that declares it.
    if (table == nullptr || (table->table_kind != ObjectSymtable && table->table_kind != recordsymtable))
      report_internal_error(200310031);
    table = structure->member_table;
  }
  tnode* method_pointer = node;
  // `again` is not touched on the call path, so qualifiers after the call are read if the caller
  // passed true.
  node = callnode_class->create_call(arguments, sym, table, method_pointer, flags, context);
}

// ---------------------------------------------------------------------------
// Argument lists

namespace {

// One argument of a dispatch call: empty, `Name := value` or a value.  The
// possible name is read as a factor first, so that the value after `:=`
// is read whole (`Name := -2` is the name and -2, not `'NAME' - 2`).
tnode* pexpr_call_dispatch_argument(tnode*& name) {
  // Keeps the place of an omitted argument: in `F(, 2)` the first position becomes a nothing node,
  // and the list reader then consumes the comma. The comma must stay unread here.
  if (current_token == _COMMA) return nothingnode_class->create_nothing();
  tnode* first = nullptr;
  {
    tpexprflagguard named(in_named_parameter, true);
    // Cleared before the read so that a flag left by an earlier argument is not taken for this
    // one. The inner scope ends the named-parameter state before any value is read.
    last_argument_was_named = false;
    if (current_token == _ID) first = parse_factor(false, pexpr_call_value_flags());
  }
  if (first != nullptr && last_argument_was_named) {
    // Reset before the value is parsed, because that value can contain argument lists of its own.
    last_argument_was_named = false;
    name = first;
    return parse_typed_expression(pexpr_call_value_flags());
  }
  last_argument_was_named = false;
  if (first == nullptr) return parse_typed_expression(pexpr_call_value_flags());
  tpexprflagguard value_context(in_value_context, true);
  // No name was found, so the factor already read is only the left end of the value. For `A + 1`,
  // A is passed in as the left operand and the reader goes on from `+`.
  tnode* value = parse_sub_expression(opcompare, pexpr_call_value_flags(), first);
  if (value->resultdef == nullptr) check_types_report_error(value);
  return value;
}

}  // namespace

tnode* parse_call_parameters(bool colon_arguments, bool dispatch_call, ttoken closing) {
  // An empty list gives null. The closing token is never consumed here; the callers do that, with
  // the same token they passed in.
  if (current_token == closing) return nullptr;
  tparsernestingguard guard;
  // parse_set_constructor reads in_parameter_list to let a bracket list keep its array form. The
  // named-parameter state is switched off at the same time, so that a list nested in a named
  // argument starts afresh.
  tpexprflagguard parameter_list(in_parameter_list, true);
  tpexprflagguard named(in_named_parameter, false);
  tnode* chain = nullptr;
  texpressionchain links;
  try {
    for (;;) {
      links.add_link();
      tnode* name = nullptr;
      tnode* value =
          dispatch_call ? pexpr_call_dispatch_argument(name) : parse_typed_expression(pexpr_call_value_flags());
      // New arguments go in front, so `F(1, 2)` yields 2 followed by 1. An unnamed argument has a
      // null `third`.
      tcallparanode* argument = callparanode_class->create_para(value, chain);
      argument->third = name;
      chain = argument;
      // Write-style width and precision: x:10:2.
      for (int colon = 0; colon_arguments && colon < 2 && current_token == _COLON; ++colon) {
        consume_expected_token(_COLON);
        tcallparanode* part = callparanode_class->create_para(parse_typed_expression(pexpr_call_value_flags()), chain);
        // The flag separates width and precision from real arguments. `x:10:2` gives the chain 2,
        // 10, x, with the flag on the first two. A third colon is left unread for the caller to
        // meet.
        part->argument_flags.include(cpf_is_colon_para);
        chain = part;
      }
      if (!consume_token_if(_COMMA)) break;
    }
  } catch (...) {
    // Until it is returned, the chain belongs to this function, so a fatal error has to free it
    // before passing on.
    delete chain;
    throw;
  }
  return chain;
}

// ---------------------------------------------------------------------------
// Properties

void handle_property_access(tpropertysym* sym, TSymtable* table, tnode*& node) {
  tnode* arguments = nullptr;
  // The bracket list belongs to the property only if it was declared with parameters; otherwise
  // the bracket is left for the qualifier reader, which applies it to the property's value.
  if (sym->property_options.contains(ppo_hasparameters) && current_token == _LECKKLAMMER) {
    consume_expected_token(_LECKKLAMMER);
    arguments = parse_call_parameters(false, false, _RECKKLAMMER);
    consume_expected_token(_RECKKLAMMER);
  }
  // The index constant goes in front of a last-to-first chain, so it follows the bracket
  // arguments. For `P[i]` with index 3 the chain is 3, i, which calls the reader as Get(i, 3). On
  // a write the value is added in front of that, giving Set(i, 3, value).
  if (sym->property_options.contains(ppo_indexed))
    arguments = callparanode_class->create_para(
        ordconstnode_class->create_ordinal_constant(constexprint_from_int64(sym->index_value), sym->index_def, true),
        arguments);

  tpropaccesslist* list = nullptr;
  if (current_token == _ASSIGNMENT) {
    const bool has_write = sym->effective_access_list(palt_write, list);
    tsym* accessor = has_write ? list->first->sym : nullptr;
    if (accessor != nullptr && accessor->sym_kind == fieldvarsym) {
      if (!handle_static_property_access(accessor, node)) property_access_list_to_node(node, table, list);
      node->flags.include(nf_isproperty);
      consume_expected_token(_ASSIGNMENT);
      tpexprarrayvalueguard array_value(sym->prop_def);
      tnode* value = parse_typed_expression(pexpr_call_value_flags());
      node = assignmentnode_class->create_assignment(node, value);
    } else if (accessor != nullptr && accessor->sym_kind == procsym) {
      // The qualifier moves out of the slot, so that only one variable holds it. When there was
      // none, implicit_self_node can supply self as the method pointer.
      tnode* method_pointer = node;
      node = nullptr;
      tcallnodeflags flags;
      if (implicit_self_node(table, method_pointer)) flags.include(cnf_member_call);
      record_symbol_use(accessor);
      consume_expected_token(_ASSIGNMENT);
      tdef* type = sym->prop_def;
      // While the value is read, a property of procedure variable type makes build_routine_call
      // treat a routine name as an address. For other types the guard sets null, which also hides
      // an expectation from an outer expression.
      tpexprprocvarguard procvar(type != nullptr && type->def_kind == procvardef ? static_cast<tprocvardef*>(type)
                                                                                 : nullptr);
      tpexprarrayvalueguard array_value(type);
      tnode* value = parse_typed_expression(pexpr_call_value_flags());
      if (expected_procvar_type != nullptr) match_procvar_assignment_source(expected_procvar_type, value);
      arguments = callparanode_class->create_para(value, arguments);
      tcallnode* call = callnode_class->create_call(arguments, static_cast<tprocsym*>(accessor), table, method_pointer,
                                                    flags, nullptr);
      // The call now holds the chain; clearing the variable keeps the delete at the end of the
      // function from freeing it again.
      arguments = nullptr;
      call->flags.include(nf_isproperty);
      node = call;
    } else {
      delete node;
      node = errornode_class->create_error_node();
      emit_message(parser_e_no_member_provided_access);
    }
  } else {
    const bool has_read = sym->effective_access_list(palt_read, list);
    tsym* accessor = has_read ? list->first->sym : nullptr;
    if (accessor != nullptr && accessor->sym_kind == fieldvarsym) {
      if (!handle_static_property_access(accessor, node)) property_access_list_to_node(node, table, list);
      // A property read from a field is marked as no lvalue, although the field itself could be
      // assigned. Without the mark it would look like an ordinary field access.
      node->flags.include(nf_isproperty);
      node->flags.include(nf_no_lvalue);
    } else if (accessor != nullptr && accessor->sym_kind == procsym) {
      tnode* method_pointer = node;
      node = nullptr;
      tcallnodeflags flags;
      if (implicit_self_node(table, method_pointer)) flags.include(cnf_member_call);
      record_symbol_use(accessor);
      tcallnode* call = callnode_class->create_call(arguments, static_cast<tprocsym*>(accessor), table, method_pointer,
                                                    flags, nullptr);
      arguments = nullptr;
      call->flags.include(nf_isproperty);
      call->flags.include(nf_no_lvalue);
      node = call;
    } else {
      delete node;
      node = errornode_class->create_error_node();
      // An access list whose first symbol is neither a field nor a routine is a type mismatch; no
      // list at all means the property cannot be read.
      emit_message(has_read ? type_e_type_mismatch : parser_e_no_member_provided_access);
    }
  }
  // Frees bracket and index arguments that no accessor call took over, as with a property backed
  // by a field. After a call the pointer is null.
  delete arguments;
}

// ---------------------------------------------------------------------------
// Member reads

void read_member(tabstractrecorddef* structure, bool address, tsym* sym, tnode*& node, bool& again,
                 tcallnodeflags flags, tspecializationcontext* context) {
  if (sym == nullptr) {
    emit_message1(sym_e_identifier_idents_no_member, token_original_text.view());
    delete node;
    node = errornode_class->create_error_node();
    free_object(context);
    again = false;
    return;
  }

  // The qualifier's type and the flags drawn from it are taken now, because the cases below free
  // the node or build it into another one.
  if (node != nullptr && node->resultdef == nullptr) check_types_in_place(node);
  tdef* through = node != nullptr ? node->resultdef : nullptr;
  const bool through_class_reference = through != nullptr && through->def_kind == classrefdef;
  const bool through_record_type = node != nullptr && node->nodetype == typen && is_record_type(through);
  const bool through_object_type = node != nullptr && node->nodetype == typen && is_old_object_type(through);
  // Only the routine case passes the context on, so with any other symbol kind nothing would use
  // or release it.
  if (context != nullptr && sym->sym_kind != procsym) report_internal_error(2015091801);

  switch (sym->sym_kind) {
    case staticvarsym:
      // A static variable needs no instance. The qualifier only told where to look and leaves
      // nothing in the tree.
      delete node;
      node = loadnode_class->create_load(sym, sym->owner);
      return;
    case fieldvarsym:
      pexpr_call_read_field(static_cast<tfieldvarsym*>(sym), node, through_class_reference);
      return;
    case typesym:
      // The cast's operand is read next: a fatal error there must not find
      // the freed node.
      delete node;
      node = nullptr;
      node = pexpr_call_read_type_member(static_cast<ttypesym*>(sym));
      return;
    case procsym: {
      // With `^` or `.` after the name, the address is wanted of what the qualifier reaches and
      // not of the routine, so the routine is called first.
      const bool wants_address = address && !pexpr_call_token_is_one_of({_CARET, _POINT});
      build_routine_call(static_cast<tprocsym*>(sym), sym->owner, structure, wants_address, again, node, flags,
                         context);
      // The overload is chosen by this check, so the lines below can read it from the call. When
      // the name became an address, there is no call and the case ends.
      check_types_in_place(node);
      tprocdef* routine = pexpr_call_chosen_routine(node);
      if (routine == nullptr) return;
      // An inherited call carries the parent type as its method pointer and would look
      // type-qualified. It is therefore exempt, unless it goes through a class reference.
      if (through_class_reference || (!flags.contains(cnf_inherited) && (through_record_type || through_object_type)))
        pexpr_call_check_type_qualified_routine(routine, through, through_object_type && !through_class_reference);
      if (routine->routine_kind != potype_constructor || structure == nullptr) return;
      if (is_java_class_type(structure) && routine->owner_struct != structure)
        emit_message(parser_e_constructors_not_automatically_inherited);
      // The class whose instance is made is the one named, also when its
      // constructor is inherited from an ancestor.
      auto* call = static_cast<tcallnode*>(node);
      // A VMT address load as method pointer means that the constructor was reached through a
      // class and creates an instance. A constructor run on an existing object has another kind of
      // pointer and needs no warning.
      if (call->methodpointer == nullptr || call->methodpointer->nodetype != loadvmtaddrn) return;
      tdef* made = call->methodpointer->resultdef;
      // For `TChild.Create` with Create declared in TBase, the reference points to TChild, so the
      // abstract test looks at TChild. If no object type can be found this way, the structure
      // passed in is used.
      if (made != nullptr && made->def_kind == classrefdef) made = static_cast<tclassrefdef*>(made)->pointed_def;
      if (made == nullptr || made->def_kind != objectdef) made = structure;
      if (made->def_kind == objectdef && static_cast<tobjectdef*>(made)->object_options.contains(oo_is_abstract))
        emit_message1(type_w_creating_instance_abstract_class, made->type_name_with_owner().view());
      return;
    }
    case constsym:
      delete node;
      node = create_constant_node_for_symbol(static_cast<tconstsym*>(sym));
      return;
    case enumsym: {
      // A member of an enumeration declared for a field: the structure's
      // table holds it.
      delete node;
      auto* member = static_cast<tenumsym*>(sym);
      node = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(member->value), member->enum_def,
                                                         true);
      return;
    }
    case absolutevarsym: {
      delete node;
      // The slot is emptied so that the access list is built without a base: a variable placed
      // over another one is read through that other variable, not through the qualifier.
      node = nullptr;
      auto* absolute = static_cast<tabsolutevarsym*>(sym);
      if (absolute->abs_kind == tovar && absolute->ref != nullptr)
        property_access_list_to_node(node, nullptr, absolute->ref);
      else
        node = loadnode_class->create_load(sym, sym->owner);
      return;
    }
    case propertysym:
      // The message does not stop the access from being built, so the parse continues with a node.
      if (through_class_reference && !sym->options.contains(sp_static)) emit_message(parser_e_only_class_methods_class);
      handle_property_access(static_cast<tpropertysym*>(sym), sym->owner, node);
      return;
    default:
      report_internal_error(16);
  }
}

}  // namespace qxc
