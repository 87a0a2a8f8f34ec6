// The handlers of the routine directives: the arguments a directive reads
// (numbers, names, expressions) and the effects beyond its row's calling
// convention and options, with the checks that depend on the owner.
#include <cstdint>
#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "nodes/compinnr.h"
#include "nodes/ncon.h"
#include "nodes/node.h"
#include "nodes/objcnodes.h"
#include "parser/parsetokens.h"
#include "parser/pdecsub.h"
#include "parser/pexpr.h"
#include "parser/syscallconv.h"
#include "scanner/scanner.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The routine the handler works on; handlers that only make sense for a
// routine (not a procedure type) give their internal error otherwise.
tprocdef* routine_or_internal_error(tabstractprocdef* def, std::int32_t code) {
  // The kind has to be verified before the downcast, since procedure types share the base class
  // but have none of the routine's own fields. The code passed in identifies the handler in the
  // internal error.
  if (def == nullptr || def->def_kind != procdef) report_internal_error(code);
  return static_cast<tprocdef*>(def);
}

// Records are owners too but not object types, so a method of a record gives null here, just like
// a routine without an owner.
tobjectdef* handler_owner_object(const tprocdef* routine) {
  tdef* owner = routine->owner_struct;
  return owner != nullptr && owner->def_kind == objectdef ? static_cast<tobjectdef*>(owner) : nullptr;
}

// A definition that has no parameter table yet counts as not nested.
bool handler_routine_is_nested(const tabstractprocdef* def) {
  return def->parameter_table != nullptr && def->parameter_table->level > 2;
}

// 03307 for a helper in the object mode: some method directives mean
// nothing there.
bool refused_in_objkzr_helper(const tprocdef* routine, const char* word) {
  // Outside the object mode this always gives false and the handler's normal checks apply. The
  // word is passed in upper case because it goes straight into the message.
  if (!current_settings.mode_switches.contains(m_objkzr) || !is_helper_type(routine->owner_struct)) return false;
  emit_message1(parser_e_not_allowed_helper_types, word);
  return true;
}

// Whether the constant lies in lo..hi; else 04109 with the value and the
// bounds.
bool handler_constant_within(const Tconstexprint& value, std::int64_t lo, std::int64_t hi) {
  // Overflow is tested first, since the stored value of an overflowed constant cannot be compared
  // meaningfully. Both bounds are inclusive: against 0..65534 the value 65534 passes and 65535 is
  // reported.
  if (!value.overflow && constexprint_greater_equal(value, constexprint_from_int64(lo)) &&
      constexprint_less_equal(value, constexprint_from_int64(hi)))
    return true;
  emit_message3(type_e_range_check_error_while, constexprint_to_text(value).view(), std::to_string(lo),
                std::to_string(hi));
  return false;
}

constexpr std::int64_t int32_low = -2147483648LL;
constexpr std::int64_t int32_high = 2147483647LL;
// The internal routine number is 16 bits wide and 65535 means unset.
constexpr std::int64_t intrinsic_number_high = 65534;

// `: number` after internconst and internproc: the internal routine number.
void read_intrinsic_number(tprocdef* routine) {
  consume_expected_token(_COLON);
  // The position is saved before the constant is parsed, so that an unknown number is reported
  // where it stands and not at the token after it.
  const tfileposinfo pos = current_token_position;
  const Tconstexprint value = parse_integer_constant();
  if (!handler_constant_within(value, 0, intrinsic_number_high)) return;
  // Being in range is not enough; the number must also have a name among the internal routines. On
  // either failure the routine keeps the number it had. The range check before this makes both
  // casts lossless.
  if (inline_number_name(static_cast<std::int32_t>(value.svalue)) == nullptr) {
    emit_message1_at(pos, parser_e_index_not_valid_internal, constexprint_to_text(value).view());
    return;
  }
  routine->intrinsic_number = static_cast<std::uint16_t>(value.svalue);
}

// An ordinal constant node of an integer type, with its value.
bool handler_integer_constant_of(tnode* n, Tconstexprint& value) {
  // The type test keeps out ordinal constants that are not integers, such as characters. When the
  // result is false, value is left as it was.
  if (n->nodetype != ordconstn || !is_integer_type(static_cast<tordconstnode*>(n)->typedef_)) return false;
  value = static_cast<tordconstnode*>(n)->value;
  return true;
}

// The text of a string or character constant node; false for other nodes.
bool message_text_constant_of(tnode* n, std::string& text) {
  if (n->nodetype == stringconstn) {
    auto* s = static_cast<tstringconstnode*>(n);
    // Wide strings are not converted; the caller treats them like any other unsuitable expression.
    if (s->is_wide()) return false;
    text.assign(s->as_text(), static_cast<std::size_t>(s->len));
    return true;
  }
  // A literal of one character may arrive as an ordinal node instead of a string node. For 'A' the
  // value 65 becomes the one-character text "A", so a name of length one works like a longer one.
  if (n->nodetype == ordconstn && is_char_type(static_cast<tordconstnode*>(n)->typedef_)) {
    text.assign(1, static_cast<char>(static_cast<tordconstnode*>(n)->value.uvalue));
    return true;
  }
  return false;
}

// The checks of message handlers of classes: only one parameter, by
// reference.
void check_message_handler_parameters(tprocdef* routine) {
  std::int32_t declared = 0;
  TKZHashObjectList* symbols = routine->parameter_table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind != paravarsym) continue;
    auto* para = static_cast<tparavarsym*>(sym);
    // Parameters numbered below 10 are not counted, and 10 is the number the by-reference rule is
    // tied to. A method with a single `var` parameter numbered 10 gives declared = 1 and passes;
    // another with a higher number makes it 2 and is reported after the loop.
    if (para->para_number < 10) continue;
    ++declared;
    if (para->para_number == 10 && para->var_spez != vs_var)
      emit_message_at(para->file_pos, parser_e_message_handlers_can_take);
  }
  if (declared != 1) emit_message(parser_e_message_handlers_can_take);
}

// The value after `message`: a name or (in classes and helpers) a number.
void read_message_value(tprocdef* routine, bool store) {
  // With store false the expression is still parsed and checked, but the routine is not changed;
  // this is how directive_message gets past the value of a misplaced directive.
  tnode* n = parse_typed_expression(texprflags{ef_accept_equal});
  std::string text;
  Tconstexprint number{};
  tdef* owner = routine->owner_struct;
  if (message_text_constant_of(n, text)) {
    // A short string holds at most 255 characters, so a longer name would not survive the
    // conversion below.
    if (text.size() > 255) {
      emit_message(parser_e_message_name_too_long);
    } else if (is_objc_class_or_protocol_type(owner) &&
               !is_valid_objc_selector_name(text.data(), static_cast<std::int32_t>(text.size()))) {
      emit_message1(type_e_invalid_selector_name, text);
    } else if (store) {
      routine->routine_options.include(po_msgstr);
      routine->message_string = pshortstring(shortstring(text));
    }
  } else if (handler_integer_constant_of(n, number) && (is_class_type(owner) || is_helper_type(owner))) {
    // The range test stands before store on purpose: a number that is too large is reported even
    // when it is not going to be kept.
    if (handler_constant_within(number, int32_low, int32_high) && store) {
      routine->routine_options.include(po_msgint);
      routine->message_number = static_cast<std::int32_t>(number.svalue);
    }
  } else if (n->nodetype != errorn) {
    emit_message(parser_e_illegal_expression_after_message);
  }
  delete n;
}

// The targets whose object files know weak external symbols.
bool target_supports_weak_externals(tsystem system) {
  // This is a positive list: a target not named here counts as having no weak symbols, so a new
  // target must be added before WEAKEXTERNAL is accepted for it.
  switch (system) {
    case system_i386_linux:
    case system_m68k_linux:
    case system_powerpc_linux:
    case system_i386_solaris:
    case system_sparc_solaris:
    case system_sparc_linux:
    case system_i386_openbsd:
    case system_x86_64_linux:
    case system_powerpc_darwin:
    case system_arm_linux:
    case system_x86_6432_linux:
    case system_powerpc64_linux:
    case system_i386_darwin:
    case system_powerpc64_darwin:
    case system_x86_64_darwin:
    case system_arm_ios:
    case system_x86_64_solaris:
    case system_mipseb_linux:
    case system_mipsel_linux:
    case system_i386_iphonesim:
    case system_x86_64_openbsd:
    case system_arm_android:
    case system_i386_android:
    case system_mipsel_android:
    case system_aarch64_ios:
    case system_x86_64_iphonesim:
    case system_aarch64_linux:
    case system_sparc64_linux:
    case system_aarch64_android:
    case system_x86_64_android:
    case system_aarch64_darwin:
      return true;
    default:
      return false;
  }
}

}  // namespace

void directive_abstract(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200304269);
  tobjectdef* owner = handler_owner_object(routine);
  if (is_helper_type(owner)) {
    emit_message1(parser_e_not_allowed_helper_types, "ABSTRACT");
  } else if (owner != nullptr && owner->object_options.contains(oo_is_sealed)) {
    emit_message(parser_e_sealed_class_cannot_abstract);
  } else if (routine->routine_options.contains(po_virtualmethod)) {
    routine->routine_options.include(po_abstractmethod);
    if (owner != nullptr) ++owner->abstract_method_count;
  } else {
    emit_message(parser_e_only_virtual_methods_can);
    // The table row has already added the option before this handler runs, so it is taken back for
    // a method that is not virtual.
    routine->routine_options.exclude(po_abstractmethod);
  }
  // Done on the error paths too, so that a rejected abstract method is not also treated as waiting
  // for its body.
  routine->set_forward_declared(false);
}

void directive_alias(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200304266);
  consume_expected_token(_COLON);
  // The name is used exactly as written, without the target's C prefix, unlike in
  // directive_asmname. It goes to the front of the list, ahead of aliases added earlier.
  routine->alias_names->insert_string_first(parse_string_constant().str());
  routine->routine_options.include(po_has_public_name);
}

void directive_asmname(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200304267);
  if (current_token == _CSTRING || current_token == _CCHAR) {
    // The text must be copied before the token is consumed. A one-character literal is a different
    // token from a longer string and keeps its text elsewhere, hence the two sources.
    const std::string name = current_token == _CSTRING ? string_token_text : token_upper_text.str();
    routine->alias_names->insert_string_first(std::string(target_system.c_prefix.view()) + name);
    consume_expected_token(current_token);
  } else {
    // Reached only when no string follows; asking for one produces the usual error for a missing
    // token.
    consume_expected_token(_CSTRING);
  }
  routine->set_forward_declared(false);
}

void directive_compilerproc(tabstractprocdef* def) {
  // The number is optional. A bare `compilerproc` has its whole effect through the options in its
  // row.
  if (current_token != _COLON) return;
  consume_expected_token(_COLON);
  const Tconstexprint value = parse_integer_constant();
  if (!handler_constant_within(value, int32_low, int32_high)) return;
  const auto number = static_cast<std::int32_t>(value.svalue);
  // The number has to belong to a known system symbol, otherwise nothing is stored. Unlike
  // INTERNPROC, the lookup goes through tsyssym and not through the names of internal routines.
  if (tsyssym::find_by_number(number) == nullptr) {
    emit_message1(parser_e_index_not_valid_internal, std::to_string(number));
    return;
  }
  if (def->def_kind == procdef) static_cast<tprocdef*>(def)->intrinsic_number = static_cast<std::uint16_t>(number);
}

void directive_dispid(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200604301);
  tnode* n = parse_typed_expression(texprflags{ef_accept_equal});
  Tconstexprint value{};
  if (handler_integer_constant_of(n, value)) {
    if (handler_constant_within(value, int32_low, int32_high)) routine->dispatch_id = static_cast<std::int32_t>(value.svalue);
  } else if (n->nodetype != errorn) {
    emit_message(parser_e_dispatch_ids_must_ordinal);
  }
  delete n;
}

void directive_enumerator(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200910250);
  // Without an identifier there is nothing to step over, so the handler leaves at once; all other
  // paths reach the consume at the end, and the list continues after a wrong name as well.
  if (current_token != _ID) {
    emit_message(parser_e_enumerator_identifier_required);
    return;
  }
  auto* owner = routine->owner_struct != nullptr && (routine->owner_struct->def_kind == objectdef ||
                                                     routine->owner_struct->def_kind == recorddef)
                    ? static_cast<tabstractrecorddef*>(routine->owner_struct)
                    : nullptr;
  if (token_upper_text != shortstring("MOVENEXT")) {
    emit_message1(parser_e_invalid_enumerator_identifier, token_original_text.view());
  } else if (owner != nullptr && owner->object_options.contains(oo_has_enumerator_movenext)) {
    emit_message(parser_e_only_one_enumerator_movenext);
  } else {
    // The parameter list is brought up to date first because min_param_count is read in the next
    // test.
    routine->rebuild_parameter_list();
    // The accepted shape is a function with a boolean result and no required parameter, such as
    // `function MoveNext: Boolean; enumerator MoveNext;`. The owner is flagged only on success, so
    // a rejected candidate does not block a later correct one.
    if (routine->routine_kind == potype_function && routine->result_def != nullptr &&
        is_boolean_type(routine->result_def) && routine->min_param_count == 0) {
      if (owner != nullptr) owner->object_options.include(oo_has_enumerator_movenext);
      routine->routine_options.include(po_enumerator_movenext);
    } else {
      emit_message(parser_e_enumerator_movenext_pattern_method);
    }
  }
  consume_expected_token(_ID);
}

void directive_export(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200304264);
  if (routine->owner_struct != nullptr)
    emit_message(parser_e_methods_cannot_exported);
  else if (handler_routine_is_nested(routine))
    emit_message(parser_e_export_declared_functions_cannot);
}

// FAR and NEAR are also valid on procedure types, so the work is left to the definition itself and
// no routine is demanded.
void directive_far(tabstractprocdef* def) { def->apply_far_directive(); }

void directive_near(tabstractprocdef* def) { def->apply_near_directive(); }

void directive_final(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200910170);
  if (refused_in_objkzr_helper(routine, "FINAL")) return;
  const bool java_class_method =
      routine->routine_options.contains(po_classmethod) && is_java_class_type(routine->owner_struct);
  // OVERRIDE also gives po_virtualmethod, so `override; final` passes as `virtual; final` does.
  // Class methods of Java classes are exempt from the rule.
  if (!routine->routine_options.contains(po_virtualmethod) && !java_class_method)
    emit_message(parser_e_only_virtual_methods_can_final);
}

void directive_forward(tabstractprocdef* def) {
  routine_or_internal_error(def, 200304265)->set_forward_declared(true);
}

// The row has already set the convention; only the conflict with emulated floating point remains
// to be reported.
void directive_hardfloat(tabstractprocdef* /*def*/) {
  if (current_settings.module_switches.contains(cs_fp_emulation))
    emit_message(parser_e_hardfloat_directive_cannot_used);
}

void directive_internconst(tabstractprocdef* def) {
  // The forward mark is left alone, in contrast to directive_internproc: the INTERNCONST row
  // allows pd_body, so such a routine may still have a body of its own.
  read_intrinsic_number(routine_or_internal_error(def, 200304268));
}

void directive_internproc(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200304268);
  read_intrinsic_number(routine);
  routine->set_forward_declared(false);
}

void directive_interrupt(tabstractprocdef* def) {
  if (handler_routine_is_nested(def)) emit_message(parser_e_interrupt_procedure_cannot_nested);
}

void directive_message(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 2003042613);
  tdef* owner = routine->owner_struct;
  const bool objc_owner = is_objc_class_or_protocol_type(owner);
  // A misplaced message still has its value read, so that the list goes on.
  bool usable = true;
  if (refused_in_objkzr_helper(routine, "MESSAGE")) {
    usable = false;
  } else if (!is_class_type(owner) && !objc_owner) {
    emit_message(parser_e_message_directive_only_allowed);
    usable = false;
  } else if (routine->routine_options.contains(po_msgstr) || routine->routine_options.contains(po_msgint)) {
    emit_message(parser_e_only_one_message_can);
    usable = false;
  }
  // Objective-C methods skip both checks: there the value is a selector name, so the parameters
  // are free and external methods may have one. That is why the MESSAGE row does not exclude
  // po_external itself.
  if (usable && !objc_owner) {
    if (routine->routine_options.contains(po_external))
      emit_message2(parser_e_procedure_directive_cannot_used, "MESSAGE", "\"EXTERNAL\"");
    check_message_handler_parameters(routine);
  }
  read_message_value(routine, usable);
}

void directive_overload(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 2003042612);
  // The mark is placed on the symbol, which stands for all routines of that name, and not on this
  // one definition.
  if (routine->routine_symbol != nullptr) routine->routine_symbol->options.include(sp_has_overloaded);
}

void directive_override(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 2003042611);
  tdef* owner = routine->owner_struct;
  if (refused_in_objkzr_helper(routine, "OVERRIDE")) return;
  if (!is_reference_kind_object_type(owner)) {
    emit_message(parser_e_override_cannot_used_objects);
  } else if (is_objc_category_type(owner)) {
    emit_message(parser_e_categories_do_not_override);
  } else if (routine->routine_options.contains(po_external) && !is_objc_class_or_protocol_type(owner) &&
             !is_cpp_class_type(owner) && !is_java_class_or_interface_type(owner)) {
    emit_message2(parser_e_procedure_directive_cannot_used, "OVERRIDE", "\"EXTERNAL\"");
  }
}

void directive_public(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200304266);
  // `public` alone is complete, and its options come from the row. Only a following `name` is
  // consumed, together with its string; any other token stays for the directive list.
  if (current_token != _ID || current_id_token != _NAME) return;
  consume_expected_token(_ID);
  routine->alias_names->insert_string_first(parse_string_constant().str());
  routine->routine_options.include(po_has_public_name);
}

void directive_reintroduce(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 200401211);
  tdef* owner = routine->owner_struct;
  if (refused_in_objkzr_helper(routine, "REINTRODUCE")) return;
  if (!is_class_type(owner) && !is_interface_like_type(owner) && !is_objc_category_type(owner) &&
      !is_java_class_type(owner))
    emit_message(parser_e_reintroduce_cannot_used_objects);
}

void directive_static(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 2013032001);
  // The reader drops STATIC as idle on a routine without an owner before calling the handler, so a
  // null owner here means a wrong call and not a mistake in the source.
  if (routine->owner_struct == nullptr) report_internal_error(2013032002);
  if (routine->routine_symbol != nullptr) routine->routine_symbol->options.include(sp_static);
  const bool instance_method = !routine->routine_options.contains(po_classmethod);
  // A method of a class must be a class method to be static: `class procedure P; static;` passes
  // and `procedure P; static;` is reported. Old-style object types accept both forms, while
  // operators are refused everywhere.
  if (routine->routine_kind == potype_operator || (instance_method && !is_old_object_type(routine->owner_struct)))
    emit_message1(parser_e_directive_not_allowed_here, "STATIC");
  routine->routine_options.include(po_staticmethod);
}

void directive_routine_syscall(tabstractprocdef* def) {
  // The row allows procedure types as well, so the kind is tested instead of raising an internal
  // error; only a routine has a forward mark to clear.
  if (def->def_kind == procdef) static_cast<tprocdef*>(def)->set_forward_declared(false);
  // The AArch64 and PowerPC64 compilers read nothing more; the i386 one
  // reads the convention, the library base and the call number.
  if (build_cpu == tbuild_cpu::i386) read_syscall_arguments(def);
}

void directive_virtual(tabstractprocdef* def) {
  tprocdef* routine = routine_or_internal_error(def, 2003042610);
  tdef* owner = routine->owner_struct;
  // DYNAMIC shares this handler but already excludes po_external in its row. VIRTUAL does not,
  // because external Java methods may be virtual, so the owner has to decide here.
  if (routine->routine_options.contains(po_external) && !is_java_class_or_interface_type(owner)) {
    emit_message2(parser_e_procedure_directive_cannot_used, "EXTERNAL", "\"VIRTUAL\"");
    return;
  }
  // Virtual constructors are accepted for classes but not for old-style object types. Class
  // constructors never get this far, as the row excludes their kind.
  if (routine->routine_kind == potype_constructor && is_old_object_type(owner)) {
    emit_message(parser_e_virtual_constructors_only_supported);
    return;
  }
  // A routine with type parameters of its own, not a method of a generic
  // type, which is generic as well.
  if (routine->is_own_generic()) {
    emit_message(parser_e_generic_methods_can_not);
    return;
  }
  // The result is ignored because nothing follows that would have to be skipped.
  refused_in_objkzr_helper(routine, "VIRTUAL");
}

void directive_weakexternal(tabstractprocdef* def) {
  // Where the target has no weak symbols the arguments are still read, so
  // that the directive list goes on after the error.
  if (!target_supports_weak_externals(target_system.system)) emit_message(parser_e_weak_external_symbols_not);
  directive_external(def);
}

void directive_winapi(tabstractprocdef* def) {
  // The choice depends on the target, so the row holds pocall_none and apply_directive_convention
  // returns at once. Neither its override warning nor its replacement by stdcall takes part, and
  // the option must therefore be set here.
  def->calling_convention =
      is_windows_family(target_system.system) ? pocall_stdcall : pocall_cdecl;
  def->routine_options.include(po_hascallingconvention);
}

}  // namespace qxc
