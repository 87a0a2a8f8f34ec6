// Built-in routines whose arguments need more than an intrinsic node: New
// and Dispose as statements (constructors and destructors, the variant tags
// of the ISO modes, the class forms of the Macintosh mode), New as a
// function, SetLength, SetString, Initialize, Finalize, Copy, Insert, Delete
// and Concat.
#include "parser/parseintrinsic.h"

#include <initializer_list>
#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ngenutil.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "parser/psub.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Used for the pointer operand of New and Dispose, where a following `=` is left to the expression
// parser to accept.
texprflags intrinsic_value_flags() { return texprflags{ef_accept_equal}; }

tnode* intrinsic_error_node() { return errornode_class->create_error_node(); }

// The arguments of a helper call in call order, as the chain holds them:
// the last one first.
tnode* intrinsic_helper_arguments(std::initializer_list<tnode*> arguments) {
  // Each step puts the new argument in front of the chain built so far. For {a, b, c} the head is
  // c, its `right` is b, and b's `right` is a, so callers can list the arguments in the order of
  // the helper's parameters.
  tnode* chain = nullptr;
  for (tnode* argument : arguments) chain = callparanode_class->create_para(argument, chain);
  return chain;
}

// Counts the links of a parameter chain; a null chain, as an empty list gives, counts 0.
std::int32_t intrinsic_argument_count(const tnode* chain) {
  std::int32_t count = 0;
  for (const tnode* e = chain; e != nullptr; e = static_cast<const tcallparanode*>(e)->right) ++count;
  return count;
}

// Skips what is left of the argument list up to its `)`, over nested
// parentheses; the `)` itself is not consumed.
void intrinsic_skip_to_closing_parenthesis() {
  // With `a, (b, c), d)` left to read, the inner `(` raises the depth to 1 and its `)` brings it
  // back to 0, so only the last `)` ends the loop. The end of the file also ends it, so an
  // unclosed list cannot loop for ever.
  std::int32_t depth = 0;
  while (current_token != _EOF) {
    if (current_token == _RKLAMMER) {
      if (depth == 0) return;
      --depth;
    } else if (current_token == _LKLAMMER) {
      ++depth;
    }
    // The current token is given as its own expectation, so skipping never complains about a
    // mismatch.
    consume_expected_token(current_token);
  }
}

// The arguments of `(...)`, with both parentheses consumed.
tnode* intrinsic_parenthesised_arguments() {
  // The chain returned may be null for `()`, so callers test it or count it before they look at a
  // link.
  consume_expected_token(_LKLAMMER);
  tpexprflagguard parameter_list(in_parameter_list, true);
  tnode* arguments = parse_call_parameters(false, false, _RKLAMMER);
  consume_expected_token(_RKLAMMER);
  return arguments;
}

// True for a type that is not known yet or stands for a generic constraint. Null is not undefined:
// callers treat it as a wrong type and report it.
bool intrinsic_is_undefined_type(tdef* def) {
  return def != nullptr && (def->def_kind == undefineddef || def->options.contains(df_genconstraint));
}

tnode* intrinsic_temp_ref(const ttempcreatenode* temp) { return temprefnode_class->create_temp_ref(temp); }

// Only for a definition already known to be a pointerdef; the cast is unchecked.
tdef* intrinsic_pointed_type(tdef* pointer) { return static_cast<tpointerdef*>(pointer)->pointed_def; }

// Decides whether the plain forms of New and Dispose draw the hint to use the extended syntax, as
// no constructor or destructor is named there.
bool intrinsic_is_object_with_vmt(tdef* def) {
  return is_old_object_type(def) && static_cast<tobjectdef*>(def)->object_options.contains(oo_has_vmt);
}

// The size is fixed at compile time from the static pointed type, not from whatever object the
// pointer may refer to at run time.
tnode* intrinsic_size_argument(tdef* def) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(def->byte_size()), native_sint_type, true);
}

// ---------------------------------------------------------------------------
// New(p, Constructor) and Dispose(p, Destructor)

// Whether the member read gave a call of a constructor (New) or destructor.
bool intrinsic_is_call_of_kind(tnode* node, bool is_new) {
  // The member after the comma can turn out to be something other than a direct call, or a call
  // with no resolved routine or one that is no procdef; these all count as the wrong kind, so the
  // cast to a call node is made only after the node type is known.
  if (node == nullptr || node->nodetype != calln) return false;
  tabstractprocdef* routine = static_cast<tcallnode*>(node)->proc;
  if (routine == nullptr || routine->def_kind != procdef) return false;
  return routine->routine_kind == (is_new ? potype_constructor : potype_destructor);
}

void intrinsic_report_not_constructor(bool is_new) {
  emit_message_guarded(is_new ? parser_e_expression_must_constructor_call : parser_e_expression_must_destructor_call);
}

// The destructor call of Dispose(p, Done) in mode kzr: no arguments, `()`
// only.
tnode* intrinsic_dispose_call_without_arguments(tprocsym* routine, tnode* method_pointer) {
  // The call is built directly instead of through `read_member`, so no argument is ever parsed
  // into it. For `Done(1)` the error is given, the `1` is skipped, and the call is returned
  // without arguments with the `)` consumed, so the outer list can go on.
  tcallnodeflags flags;
  flags.include(cnf_dispose_call);
  tnode* call = callnode_class->create_call(nullptr, routine, routine->owner, method_pointer, flags, nullptr);
  if (current_token == _LKLAMMER) {
    consume_expected_token(_LKLAMMER);
    if (current_token != _RKLAMMER) {
      emit_message(parser_e_destructors_cannot_parameters);
      intrinsic_skip_to_closing_parenthesis();
    }
    consume_expected_token(_RKLAMMER);
  }
  return call;
}

// Step 3 of the statement form: the constructor or destructor named after
// the comma.  `pointer` is the pointer expression, taken over.
tnode* intrinsic_extended_new_dispose(bool is_new, tnode* pointer) {
  // Name and position are copied before the identifier is consumed, because they describe the
  // current token and consuming it moves on to the next one.
  const shortstring name = token_upper_text;
  const tfileposinfo name_position = current_token_position;
  consume_expected_token(_ID);
  tdef* def = pointer->resultdef;

  // The routine's name is read already: what may follow it (its
  // arguments) is skipped, not read as another operand.
  if (intrinsic_is_undefined_type(def)) {
    // No message is given here and the statement becomes a nothing node, so an unknown type does
    // not set off further errors.
    delete pointer;
    intrinsic_skip_to_closing_parenthesis();
    return nothingnode_class->create_nothing();
  }
  if (def == nullptr || def->def_kind != pointerdef) {
    emit_message1(type_e_pointer_type_expected_but, type_name_for_message(def, nullptr).view());
    delete pointer;
    intrinsic_skip_to_closing_parenthesis();
    return intrinsic_error_node();
  }
  tdef* target = intrinsic_pointed_type(def);
  // Two different mistakes share this test: a pointer to something that is no object at all, and a
  // pointer to a class, which is an objectdef too but has its own message.
  if (target->def_kind != objectdef || is_class_type(target)) {
    emit_message(target->def_kind != objectdef ? parser_e_pointer_object_expected
                                               : parser_e_extended_syntax_new_dispose);
    delete pointer;
    intrinsic_skip_to_closing_parenthesis();
    return intrinsic_error_node();
  }

  auto* object = static_cast<tobjectdef*>(target);
  tsym* member = nullptr;
  TSymtable* member_table = nullptr;
  const tfileposinfo saved_position = current_file_position;
  // Messages from the lookup and from reading the call should point at the routine's name. Both
  // ways out below put the saved position back.
  current_file_position = name_position;
  // Seen from the object type itself: the statement may stand anywhere.
  lookup_class_member_visible_from(object, object, name, tsymbol_search_flags{}, member, member_table);
  if (member == nullptr || member->sym_kind != procsym) {
    intrinsic_report_not_constructor(is_new);
    current_file_position = saved_position;
    delete pointer;
    intrinsic_skip_to_closing_parenthesis();
    return intrinsic_error_node();
  }

  // The object the routine runs on: the target of the pointer (for New a
  // copy of the pointer, which is not checked before it is set).
  tnode* method_pointer;
  // New needs the pointer twice: a copy is dereferenced for the call and the original becomes the
  // assignment target. Dispose needs it once, so the node moves into the dereference and `pointer`
  // is cleared; the later `delete pointer` then does nothing instead of freeing it twice.
  if (is_new) {
    method_pointer = derefnode_class->create_deref(copy_node_tree(pointer));
    method_pointer->flags.include(nf_no_checkpointer);
  } else {
    method_pointer = derefnode_class->create_deref(pointer);
    pointer = nullptr;
  }
  check_types_in_place(method_pointer);

  tnode* call;
  bool again = true;
  if (!is_new && in_mode(m_kzr)) {
    call = intrinsic_dispose_call_without_arguments(static_cast<tprocsym*>(member), method_pointer);
  } else {
    // `call` goes in as the object reference and comes back as whatever `read_member` made of it,
    // which is why its kind is checked afterwards.
    call = method_pointer;
    tcallnodeflags flags;
    flags.include(is_new ? cnf_new_call : cnf_dispose_call);
    read_member(object, false, member, call, again, flags, nullptr);
  }
  current_file_position = saved_position;
  check_types_in_place(call);
  // A method that is not a constructor, or not a destructor for Dispose, is found by the lookup
  // just as well, so the kind can only be judged once the call exists.
  if (!intrinsic_is_call_of_kind(call, is_new)) {
    intrinsic_report_not_constructor(is_new);
    delete call;
    delete pointer;
    return intrinsic_error_node();
  }
  if (!is_new) return call;
  // The constructor call of New is given the pointer type as its result, so that `New(p, Init)`
  // becomes the assignment `p := call`.
  call->resultdef = def;
  return assignmentnode_class->create_assignment(pointer, call);
}

// ---------------------------------------------------------------------------
// New(p) and Dispose(p)

tnode* intrinsic_plain_dispose(tnode* pointer, tdef* target) {
  // Builds a block that finalises the target if it needs that, reads the ISO tags and frees the
  // memory. Finalising must come first, since it works on memory that the free call gives back.
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp = nullptr;
  tnode* through = pointer;
  if (target->needs_managed_init()) {
    // Finalising and freeing each use the pointer. An expression with side effects, such as a
    // function call, would run twice, so it is evaluated once into a temp; a plain variable is
    // simply copied.
    if (tree_has_side_effects(pointer)) {
      temp =
          tempcreatenode_class->create_temp(pointer->resultdef, pointer->resultdef->byte_size(), tt_persistent, true);
      chain_statement(cursor, temp);
      chain_statement(cursor, assignmentnode_class->create_assignment(intrinsic_temp_ref(temp), pointer));
      // The assignment to the temp now owns the pointer node, so it must not be used again for the
      // free call.
      through = nullptr;
    }
    // Without a temp a copy is taken, because the original node goes into the free call below.
    tnode* value = derefnode_class->create_deref(temp != nullptr ? intrinsic_temp_ref(temp) : copy_node_tree(pointer));
    chain_statement(cursor, nodeutils_class->make_finalize_node(value));
  }
  // With `is_new` false this appends nothing to the block; it reads and checks the tags so that
  // the parser ends up at the closing parenthesis.
  parse_variant_record_tags(false, nullptr, target, cursor);
  tnode* freed = temp != nullptr ? intrinsic_temp_ref(temp) : through;
  chain_statement(cursor, callnode_class->create_helper_call("kzr_freemem", intrinsic_helper_arguments({freed})));
  // The temp is persistent and lives until it is deleted explicitly, so this must come after its
  // last use in the block.
  if (temp != nullptr) chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
  return block;
}

tnode* intrinsic_plain_new(tnode* pointer, tdef* target) {
  // The new address is kept in a temp while the target is set up. The order is: allocate,
  // initialise, assign to the pointer variable, then write the tag fields. The pointer expression
  // is used only in that one assignment, so its side effects happen once.
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  tdef* pointer_type = pointer->resultdef;
  ttempcreatenode* temp =
      tempcreatenode_class->create_temp(pointer_type, pointer_type->byte_size(), tt_persistent, true);
  chain_statement(cursor, temp);
  chain_statement(cursor, assignmentnode_class->create_assignment(
                              intrinsic_temp_ref(temp),
                              callnode_class->create_helper_call(
                                  "kzr_getmem", intrinsic_helper_arguments({intrinsic_size_argument(target)}))));
  // A file type may not count as managed, but with ISO-like input and output it must be
  // initialised all the same.
  if (target->needs_managed_init() || (in_mode(m_isolike_io) && target->def_kind == filedef))
    chain_statement(
        cursor, nodeutils_class->make_initialize_node(derefnode_class->create_deref(intrinsic_temp_ref(temp)), false));
  chain_statement(cursor, assignmentnode_class->create_assignment(pointer, intrinsic_temp_ref(temp)));
  // This dereference is only a pattern: each tag assignment takes its own copy, so it is deleted
  // after the tags are read and never joins the block.
  tnode* tag_target = derefnode_class->create_deref(intrinsic_temp_ref(temp));
  parse_variant_record_tags(true, tag_target, target, cursor);
  delete tag_target;
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
  return block;
}

// Step 4 of the statement form: New(p) and Dispose(p) without a routine.
tnode* intrinsic_plain_new_dispose(bool is_new, tnode* pointer) {
  // Takes over `pointer` and leaves the closing parenthesis to the caller.
  tdef* def = pointer->resultdef;
  if (def == nullptr || def->def_kind != pointerdef) {
    if (!intrinsic_is_undefined_type(def)) {
      emit_message1(type_e_pointer_type_expected_but, type_name_for_message(def, nullptr).view());
      delete pointer;
      return intrinsic_error_node();
    }
    delete pointer;
    return nothingnode_class->create_nothing();
  }
  tdef* target = intrinsic_pointed_type(def);
  if (intrinsic_is_object_with_vmt(target)) emit_message(parser_w_use_extended_syntax_new);
  // For an untyped pointer, modes tp7 and delphi only warn and go on to build the block; elsewhere
  // it is an error and no code is made.
  if (is_void_type(target)) {
    if (in_mode(m_tp7) || in_mode(m_delphi)) {
      emit_message(parser_w_use_new_dispose_untyped);
    } else {
      emit_message(parser_e_use_new_dispose_not);
      delete pointer;
      return intrinsic_error_node();
    }
  }
  return is_new ? intrinsic_plain_new(pointer, target) : intrinsic_plain_dispose(pointer, target);
}

// The root ancestor of a class.
tobjectdef* intrinsic_root_class(tdef* def) {
  auto* object = static_cast<tobjectdef*>(def);
  while (object->parent != nullptr) object = object->parent;
  return object;
}

// Step 6: New(c) and Dispose(c) on a class in the Macintosh mode, through
// the root class's CREATE and FREE.
tnode* intrinsic_mac_class_new_dispose(bool is_new, tnode* expression) {
  tdef* def = expression->resultdef;
  tobjectdef* root = intrinsic_root_class(def);
  // The lookup uses the upper-case name, while the message below spells it as a reader would write
  // it.
  tsym* member = lookup_structure_member(root, shortstring(is_new ? "CREATE" : "FREE"));
  if (member == nullptr) {
    // A root class without the routine: said, never an error node alone.
    emit_message1(sym_e_identifier_idents_no_member, is_new ? "Create" : "Free");
    delete expression;
    intrinsic_skip_to_closing_parenthesis();
    return intrinsic_error_node();
  }
  tnode* method_pointer;
  tnode* target = nullptr;
  if (is_new) {
    // The constructor is looked up in the root class but called on the VMT address of the
    // variable's own class. With `c` of a class TChild below TRoot, `New(c)` runs the CREATE found
    // from TRoot for a TChild.
    method_pointer = loadvmtaddrnode_class->create_load_vmt_address(typenode_class->create_type_node(def));
    target = expression;
  } else {
    method_pointer = expression;
  }
  bool again = true;
  read_member(root, false, member, method_pointer, again, tcallnodeflags{}, nullptr);
  check_types_in_place(method_pointer);
  tnode* call = method_pointer;
  if (call->nodetype != calln || static_cast<tcallnode*>(call)->proc == nullptr) report_internal_error(2005061202);
  // FREE is returned before the kind check, since it may be an ordinary method; only New insists
  // on a constructor.
  if (!is_new) return call;
  if (!intrinsic_is_call_of_kind(call, true)) {
    emit_message(parser_e_expression_must_constructor_call);
    delete call;
    delete target;
    return intrinsic_error_node();
  }
  // The result takes the variable's class instead of the root's, so that it fits the assignment to
  // `target`.
  call->resultdef = def;
  tnode* result = assignmentnode_class->create_assignment(target, call);
  check_types_in_place(result);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// The entries

tnode* parse_new_dispose_statement(bool is_new) {
  // Parsing goes on after the message, so the arguments are still consumed and the parser stays in
  // step.
  if (is_java_vm_target()) emit_message(parser_e_language_feature_not_supported);
  consume_expected_token(_LKLAMMER);
  tnode* pointer = nullptr;
  {
    // The guard lives for this block only, so it covers the pointer operand and not what follows a
    // comma.
    tpexprflagguard parameter_list(in_parameter_list, true);
    pointer = parse_typed_expression(intrinsic_value_flags());
  }
  // New overwrites the pointer, so it may be unset before but must be something that can be
  // assigned to. Dispose reads the old value, so the variable has to be valid already.
  if (is_new) {
    record_variable_access(pointer, vs_written, tvarstateflags{});
    is_valid_assignment_target(pointer, true);
  } else {
    record_variable_access(pointer, vs_readwritten, tvarstateflags{vsf_must_be_valid});
  }

  tnode* result;
  // The order of the cases matters. In the ISO modes a comma starts variant tags, not a routine
  // name, so those modes take the plain form, which reads the tags itself. In mode mac a class
  // variable goes through its root class and all other pointers take the plain form.
  if (in_mode(m_mac) && is_class_type(pointer->resultdef)) {
    result = intrinsic_mac_class_new_dispose(is_new, pointer);
  } else if (!in_mode(m_mac) && !in_mode(m_iso) && !in_mode(m_extpas) && current_token == _COMMA) {
    consume_expected_token(_COMMA);
    result = intrinsic_extended_new_dispose(is_new, pointer);
  } else {
    result = intrinsic_plain_new_dispose(is_new, pointer);
  }
  // The branches leave the `)` unread, also after skipping bad arguments, so it is consumed once
  // here.
  consume_expected_token(_RKLAMMER);
  return result;
}

void parse_variant_record_tags(bool is_new, tnode* target, tdef* record_type, tstatementnode*& cursor) {
  // In other modes nothing is consumed, so a comma stays for the caller's check of the closing
  // parenthesis.
  if (!in_mode(m_iso) && !in_mode(m_extpas)) return;
  if (record_type == nullptr || record_type->def_kind != recorddef) return;
  pvariantrecdesc level = static_cast<trecorddef*>(record_type)->variant_desc;
  // Each tag goes one variant level deeper. For a record with `case a of 1: (case b of 2: ...)`,
  // `New(p, 1, 2)` matches 1 at the level of `a`, moves to its nested variant and matches 2 at the
  // level of `b`. Fewer tags than levels are accepted; a comma after the last level is left to the
  // caller.
  while (level != nullptr && current_token == _COMMA) {
    consume_expected_token(_COMMA);
    tnode* tag = parse_factor(false, texprflags{});
    check_types_in_place(tag);
    const tvariantrecbranch* chosen = nullptr;
    // Only a tag that type checking has turned into an ordinal constant can select a branch;
    // anything else, or a value that no label has, ends in the illegal expression error.
    if (tag->nodetype == ordconstn) {
      const Tconstexprint value = static_cast<tordconstnode*>(tag)->value;
      for (const tvariantrecbranch& branch : level->branches) {
        for (const Tconstexprint& label : branch.values)
          if (constexprint_equal(label, value)) chosen = &branch;
        if (chosen != nullptr) break;
      }
    }
    if (chosen == nullptr) {
      emit_message(parser_e_illegal_expression);
      delete tag;
      return;
    }
    // A variant part need not have a stored tag field; then the value only selects the branch and
    // nothing is written.
    if (is_new && target != nullptr && level->variant_selector != nullptr &&
        level->variant_selector->sym_kind == fieldvarsym) {
      auto* field = static_cast<tfieldvarsym*>(level->variant_selector);
      chain_statement(cursor, assignmentnode_class->create_assignment(
                                  subscriptnode_class->create_field_access(field, copy_node_tree(target)), tag));
      // The assignment owns the tag node now; clearing the variable makes the delete below
      // harmless.
      tag = nullptr;
    }
    delete tag;
    level = chosen->nested_variant;
  }
}

tnode* parse_new_function() {
  if (is_java_vm_target()) emit_message(parser_e_language_feature_not_supported);
  consume_expected_token(_LKLAMMER);
  tnode* type = parse_factor(false, texprflags{});
  if (type->nodetype != typen) {
    emit_message(type_e_type_identifier_expected);
    delete type;
    // Unlike the helpers of the statement form, this routine consumes the closing parenthesis
    // itself, on the error paths too.
    intrinsic_skip_to_closing_parenthesis();
    consume_expected_token(_RKLAMMER);
    return intrinsic_error_node();
  }
  tdef* def = static_cast<ttypenode*>(type)->typedef_;
  if (def->def_kind != pointerdef) {
    emit_message1(type_e_pointer_type_expected_but, type_name_for_message(def, nullptr).view());
    delete type;
    intrinsic_skip_to_closing_parenthesis();
    consume_expected_token(_RKLAMMER);
    return intrinsic_error_node();
  }
  tdef* target = intrinsic_pointed_type(def);
  if (current_token == _RKLAMMER) {
    consume_expected_token(_RKLAMMER);
    if (intrinsic_is_object_with_vmt(target)) emit_message(parser_w_use_extended_syntax_new);
    // On this path the type node becomes the operand of the intrinsic and so is not deleted.
    static_cast<ttypenode*>(type)->allowed = true;
    return inlinenode_class->create_intrinsic(in_new_x, false, type);
  }
  consume_expected_token(_COMMA);
  if (target->def_kind != objectdef) {
    emit_message(parser_e_pointer_object_expected);
    delete type;
    intrinsic_skip_to_closing_parenthesis();
    consume_expected_token(_RKLAMMER);
    return intrinsic_error_node();
  }
  auto* object = static_cast<tobjectdef*>(target);
  // There is no object yet to call the constructor on, so `read_member` starts from a type node of
  // the object type.
  tnode* call = typenode_class->create_type_node(object);
  check_types_in_place(call);
  const shortstring name = token_upper_text;
  // The upper-case text serves the lookup, the original spelling the error message; both must be
  // taken before the identifier is consumed.
  const shortstring written = token_original_text;
  tsym* member = nullptr;
  TSymtable* member_table = nullptr;
  if (current_token == _ID)
    lookup_class_member_visible_from(object, object, name, tsymbol_search_flags{}, member, member_table);
  consume_expected_token(_ID);
  tnode* result;
  if (member == nullptr) {
    emit_message1(sym_e_identifier_idents_no_member, written.view());
    delete call;
    intrinsic_skip_to_closing_parenthesis();
    result = intrinsic_error_node();
  } else {
    bool again = true;
    tcallnodeflags flags;
    flags.include(cnf_new_call);
    read_member(object, false, member, call, again, flags, nullptr);
    check_types_in_place(call);
    if (intrinsic_is_call_of_kind(call, true)) {
      // The value of the expression is the pointer, so the call takes the pointer type named in
      // the source, not the object type.
      call->resultdef = def;
      result = call;
    } else {
      emit_message(parser_e_expression_must_constructor_call);
      delete call;
      result = intrinsic_error_node();
    }
  }
  delete type;
  consume_expected_token(_RKLAMMER);
  return result;
}

tnode* parse_setlength() {
  tnode* arguments = intrinsic_parenthesised_arguments();
  // Only an empty list is refused here; any other list goes to the intrinsic node as it stands.
  if (arguments == nullptr) {
    emit_message1(parser_e_wrong_number_parameters_specified, "SetLength");
    return intrinsic_error_node();
  }
  return inlinenode_class->create_intrinsic(in_setlength_x, false, arguments);
}

tnode* parse_setstring() {
  tnode* arguments = intrinsic_parenthesised_arguments();
  shortstring helper;
  // The helper's name depends on the types of the string and the buffer, so it can be chosen only
  // when exactly three arguments are there.
  if (intrinsic_argument_count(arguments) == 3) {
    // The chain holds the length, the buffer and the string.
    auto* length = static_cast<tcallparanode*>(arguments);
    auto* buffer = next_argument(length);
    auto* string = next_argument(buffer);
    // The types are needed now to choose the helper, before the call node that will own these
    // arguments exists.
    check_types_in_place(buffer->left);
    check_types_in_place(string->left);
    tdef* string_def = string->left->resultdef;
    if (string_def != nullptr && string_def->def_kind == stringdef) {
      auto* kind = static_cast<tstringdef*>(string_def);
      // Putting the code page at the head of the chain makes it the last argument of the call:
      // string, buffer, length, code page.
      if (kind->string_kind == st_ansistring)
        arguments =
            callparanode_class->create_para(ordconstnode_class->create_ordinal_constant(
                                                constexprint_from_int64(kind->effective_code_page()), word_type, true),
                                            arguments);
      helper = shortstring("kzr_setstring_") + kind->helper_name_part();
      // Short strings have one helper whatever the buffer; the others have one for wide characters
      // and one for single-byte characters. An ansistring filled from a pointer to widechar gets
      // the `_pwidechar` ending.
      if (kind->string_kind != st_shortstring) {
        tdef* buffer_def = buffer->left->resultdef;
        // A buffer of unknown type counts as not wide.
        const bool wide = buffer_def != nullptr && (is_pointer_to_widechar_type(buffer_def) ||
                                                    is_widechar_type(buffer_def) || is_widechar_array_type(buffer_def));
        helper.append(wide ? "_pwidechar" : "_pansichar");
      }
    }
  }
  // Reached with a wrong number of arguments or a first argument that is no string. No message is
  // given here; the arguments go to the helper for the mode's default string type.
  if (helper.empty()) {
    if (in_mode(m_default_unicodestring))
      helper = "kzr_setstring_unicodestr_pwidechar";
    else if (in_mode(m_default_ansistring))
      helper = "kzr_setstring_ansistr_pansichar";
    else
      helper = "kzr_setstring_shortstr";
  }
  return callnode_class->create_helper_call(helper, arguments);
}

tnode* parse_initialize_finalize(bool is_initialize) {
  tnode* arguments = intrinsic_parenthesised_arguments();
  const std::int32_t count = intrinsic_argument_count(arguments);
  if (count == 1) {
    tnode* value = static_cast<tcallparanode*>(arguments)->left;
    // The value is taken out of its link first, because deleting the chain would free it too.
    static_cast<tcallparanode*>(arguments)->left = nullptr;
    delete arguments;
    return is_initialize ? nodeutils_class->make_initialize_node(value, true)
                         : nodeutils_class->make_finalize_node(value);
  }
  if (count == 2) {
    // The chain starts with the last argument, so for `Initialize(a, 5)` the head holds the 5 and
    // the next link holds `a`.
    auto* count_argument = static_cast<tcallparanode*>(arguments);
    auto* value_argument = next_argument(count_argument);
    tnode* elements = count_argument->left;
    tnode* value = value_argument->left;
    count_argument->left = nullptr;
    value_argument->left = nullptr;
    delete arguments;
    // The type information below is built from the value's type, which must therefore be known at
    // this point.
    if (value->resultdef == nullptr) check_types_in_place(value);
    tdef* def = value->resultdef;
    tnode* info = addrnode_class->create_internal_address_of(rttinode_class->create_rtti(def, initrtti, rdt_normal));
    // The array helpers get the address of the first element, the type information of one element
    // and the count converted to the native signed integer.
    return callnode_class->create_helper_call(
        is_initialize ? "kzr_initialize_array" : "kzr_finalize_array",
        intrinsic_helper_arguments({addrnode_class->create_internal_address_of(value), info,
                                    typeconvnode_class->create_internal_conversion(elements, native_sint_type)}));
  }
  delete arguments;
  emit_message1(parser_e_wrong_number_parameters_specified, is_initialize ? "Initialize" : "Finalize");
  return intrinsic_error_node();
}

tnode* parse_initialize() { return parse_initialize_finalize(true); }

tnode* parse_finalize() { return parse_initialize_finalize(false); }

tnode* parse_simple_intrinsic_call(tinlinenumber number) {
  // The number of arguments is not checked here; even an empty list is handed on to the intrinsic
  // node.
  return inlinenode_class->create_intrinsic(number, false, intrinsic_parenthesised_arguments());
}

}  // namespace qxc
