// Postfix qualifiers: dereference, indexing, member selection, variant
// dispatch, dynamic-array construction and calls through procedure
// variables; also real literals written as an integer followed by `.`.
#include <string>
#include <string_view>
#include <vector>

#include "driver/comphook.h"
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
#include "nodes/nset.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "parser/psub.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Extends an operand that has already been parsed by the qualifiers behind it, one per round, and
// replaces the tree in the caller's `node` slot as it goes. The loop type-checks the operand,
// picks a handler by the current token and goes on until a handler clears `again`. Handlers share
// the scanner's global token state and branch on `node->resultdef`, so the type check has to come
// before them. A qualifier that cannot apply usually ends as a message, an error node in the slot
// and a cleared `again`. Member handlers fall back on type helpers, while variant indexing and
// dynamic-array construction expand into blocks of temps and runtime helper calls.
tnode* pexpr_postfix_error() { return errornode_class->create_error_node(); }

// Ends the designator with an error node in the slot.
void pexpr_postfix_fail(tnode*& node, bool& again) {
  delete node;
  node = pexpr_postfix_error();
  again = false;
}

// Accepts null. Handlers use it to stay silent about an operand whose type is already undefined,
// so that one mistake does not produce a second message.
bool pexpr_postfix_is_undefined(tdef* def) { return def != nullptr && def->def_kind == undefineddef; }

// Says only that the type may carry a default property. A record passes even if it declares none;
// find_default_property decides that afterwards.
bool pexpr_postfix_structure_with_default_property(tdef* def) {
  if (def->def_kind == recorddef) return true;
  if (def->def_kind != objectdef) return false;
  switch (static_cast<tobjectdef*>(def)->object_kind) {
    case odt_class:
    case odt_object:
    case odt_interfacecom:
    case odt_interfacecorba:
    case odt_dispinterface:
    case odt_javaclass:
      return true;
    default:
      return false;
  }
}

// The type the keyword `string` without a length stands for.
tdef* pexpr_postfix_default_string_type() {
  // The switch is tested before the mode: without cs_refcountedstrings the result is the short
  // string, even in a mode whose default is the unicode string.
  if (!current_settings.local_switches.contains(cs_refcountedstrings)) return shortstring_type;
  if (current_settings.mode_switches.contains(m_default_unicodestring)) return unicodestring_type;
  return default_ansistring_type;
}

// try_type_helper_member gives up at once outside these four block types, so in a type section,
// for example, a name after the point never resolves to a type helper.
bool pexpr_postfix_type_helper_block() {
  return block_type == bt_general || block_type == bt_const || block_type == bt_except || block_type == bt_body;
}

// `^` after an operand.
void pexpr_postfix_dereference(tnode*& node, bool& again) {
  consume_expected_token(_CARET);
  tdef* def = node->resultdef;
  const tmodeswitches& modes = current_settings.mode_switches;
  // In these modes `f^` on a procedure variable that returns a pointer means `f()^`: the call is
  // built first and `def` is reread from it, so the pointer test below sees the result type. If
  // the result is no pointer, no call is made and the operand ends as an illegal qualifier.
  if ((modes.contains(m_tp_procvar) || modes.contains(m_mac_procvar)) && def->def_kind == procvardef) {
    tdef* result = static_cast<tprocvardef*>(def)->result_def;
    if (result != nullptr && result->def_kind == pointerdef) {
      node = callnode_class->create_procvar_call(nullptr, node);
      check_types_report_error(node);
      def = node->resultdef;
    }
  }
  // Here `f^` stands for the file's buffer. A text file gets it by dereferencing what
  // kzr_getbuf_text returns.
  if (modes.contains(m_isolike_io) && def->def_kind == filedef) {
    auto* file = static_cast<tfiledef*>(def);
    if (file->file_kind == ft_text) {
      node = derefnode_class->create_deref(callnode_class->create_helper_call(
          shortstring("kzr_getbuf_text"), callparanode_class->create_para(node, nullptr)));
      check_types_report_error(node);
      return;
    }
    if (file->file_kind == ft_typed) {
      tnode* buffer = callnode_class->create_helper_call(shortstring("kzr_getbuf_typedfile"),
                                                         callparanode_class->create_para(node, nullptr));
      // The same runtime helper serves typed files of every element type, so its result is first
      // converted to a pointer to this file's element type. For a file of integers, `f^` is
      // thereby an integer.
      buffer =
          typeconvnode_class->create_internal_conversion(buffer, tpointerdef::shared_pointer_to(file->element_def));
      node = derefnode_class->create_deref(buffer);
      check_types_report_error(node);
      return;
    }
    return;
  }
  // An undefined operand is dereferenced without a message, as its error belongs to an earlier
  // step.
  if (def->def_kind == pointerdef || pexpr_postfix_is_undefined(def)) {
    node = derefnode_class->create_deref(node);
    return;
  }
  emit_message(parser_e_illegal_qualifier);
  skip_designator_rest();
  pexpr_postfix_fail(node, again);
}

// `[` after an operand.
void pexpr_postfix_index(tnode*& node, bool& again) {
  tdef* def = node->resultdef;
  // This branch leaves before the bracket is consumed: handle_property_access, or
  // skip_designator_rest on failure, starts with `[` as the current token. Consuming it earlier
  // would break both.
  if (pexpr_postfix_structure_with_default_property(def)) {
    tpropertysym* property = find_default_property(def);
    if (property == nullptr) {
      emit_message(parser_e_no_default_property_available);
      // The brackets belong to the failed qualifier: one error per designator.
      skip_designator_rest();
      pexpr_postfix_fail(node, again);
      return;
    }
    property->count_use();
    handle_property_access(property, property->owner, node);
    return;
  }
  tparsernestingguard guard;
  consume_expected_token(_LECKKLAMMER);
  for (;;) {
    // The type is reread in every round because a comma list nests: `a[i, j]` becomes the element
    // `j` of `a[i]`, and the second round must see the type of `a[i]`.
    def = node->resultdef;
    // With automatic dereferencing, `p[1]` on a pointer to an array is read as `p^[1]`. Without it
    // the pointer itself is indexed in the branch below.
    if (def->def_kind == pointerdef && current_settings.mode_switches.contains(m_autoderef) &&
        static_cast<tpointerdef*>(def)->pointed_def->def_kind == arraydef) {
      node = derefnode_class->create_deref(node);
      check_types_report_error(node);
      def = node->resultdef;
    }
    // build_variant_array_access takes all remaining indices, the closing bracket and a following
    // assignment, hence the return past the closing consume. It also applies midway: in `a[1, 2,
    // 3]` with variant elements, `a[1]` is an ordinary index and 2 and 3 go to the variant.
    if (def->def_kind == variantdef) {
      build_variant_array_access(node);
      return;
    }
    if (def->def_kind == arraydef || def->def_kind == pointerdef || def->def_kind == stringdef) {
      tnode* index = parse_typed_expression(texprflags{ef_accept_equal});
      // Only an array accepts `low..high`. After a pointer or string the `..` stays unread, and
      // the consume of `]` then meets it.
      if (current_token == _POINTPOINT && def->def_kind == arraydef) {
        consume_expected_token(_POINTPOINT);
        tnode* high = parse_typed_expression(texprflags{ef_accept_equal});
        index = rangenode_class->create_range(index, high);
      }
      node = vecnode_class->create_index(node, index);
    } else {
      if (!pexpr_postfix_is_undefined(def)) emit_message(parser_e_illegal_qualifier);
      delete node;
      node = pexpr_postfix_error();
      // The index is still parsed, and its tree dropped, so that the scanner reaches the comma or
      // closing bracket that the loop expects next.
      delete parse_typed_expression(texprflags{ef_accept_equal});
      again = false;
    }
    // The next round reads `resultdef` of this node, so it has to be typed before a comma leads
    // back to the top.
    check_types_report_error(node);
    if (!consume_token_if(_COMMA)) break;
  }
  consume_expected_token(_RECKKLAMMER);
}

// The literal text of an ordinal constant in decimal.
std::string pexpr_postfix_decimal_text(const Tconstexprint& v) {
  // Unsigned constants are printed from their unsigned field, so values above the signed 64-bit
  // range keep their digits instead of turning negative.
  if (v.is_signed) return std::to_string(v.svalue);
  return std::to_string(v.uvalue);
}

// `7.`, `1.E5`, `2.E-3`: a real constant assembled from the integer before
// the point and what follows it.
void pexpr_postfix_real_from_integer(tnode*& node, bool& again) {
  // Copied out because the node is deleted before the last use of the value.
  const Tconstexprint value = static_cast<tordconstnode*>(node)->value;
  again = false;
  // The point is already consumed, and the scanner delivers the exponent as an identifier. `1.E5`
  // arrives as the single identifier `E5` and gives the text `1.0E5`; `2.E-3` arrives as `E`, a
  // minus and the integer 3, and gives `2.0E-3`.
  if (current_token == _ID && token_upper_text.length() > 0 && token_upper_text.str()[0] == 'E') {
    std::string text = pexpr_postfix_decimal_text(value) + ".0E";
    // Position and exponent digits are saved before the identifier is consumed, since consuming
    // moves the current token on. A malformed exponent is thus reported where it began.
    const tfileposinfo pos = current_token_position;
    const std::string exponent = token_upper_text.str().substr(1);
    consume_expected_token(_ID);
    bool valid = true;
    if (!exponent.empty()) {
      // Whatever is glued to the `E` must consist of digits: `1.E5` passes, `1.E5X` does not.
      valid = all_decimal_digits(exponent);
      text += exponent;
    } else {
      if (current_token == _PLUS || current_token == _MINUS) {
        // Only a minus goes into the text. A plus is consumed and dropped, so `2.E+3` becomes
        // `2.0E3`.
        if (current_token == _MINUS) text += "-";
        consume_expected_token(current_token);
      }
      if (current_token == _INTCONST) {
        text += token_upper_text.str();
        valid = all_decimal_digits(token_upper_text.view());
        consume_expected_token(_INTCONST);
      } else {
        valid = false;
      }
    }
    delete node;
    // The slot is cleared at once because parse_postfix_operators deletes what it holds when an
    // exception passes through; a stale pointer would be deleted twice.
    node = nullptr;
    if (!valid) {
      emit_message_at(pos, parser_e_illegal_floating_point_constant);
      node = pexpr_postfix_error();
      return;
    }
    node = create_real_constant_node(shortstring(text));
    return;
  }
  delete node;
  node = nullptr;
  // With no exponent the digits alone are enough: `7.` becomes the real constant made from the
  // text `7`.
  node = create_real_constant_node(shortstring(pexpr_postfix_decimal_text(value)));
}

// The member after `.` in a record, object or class (or the class a class
// reference names).
void pexpr_postfix_structure_member(tnode*& node, bool& again, bool address, tdef* structure, bool visible_from_class) {
  if (current_token != _ID) {
    consume_expected_token(_ID);
    pexpr_postfix_fail(node, again);
    return;
  }
  bool specialize = false;
  // `specialize` is scanned as an identifier and has its special meaning only outside Delphi mode
  // and in these block types. Elsewhere it is looked up like any other member name.
  if (!current_settings.mode_switches.contains(m_delphi) && current_id_token == _SPECIALIZE &&
      (block_type == bt_type || block_type == bt_const_type || block_type == bt_var_type || block_type == bt_body)) {
    consume_expected_token(_ID);
    specialize = true;
    if (current_token != _ID) {
      consume_expected_token(_ID);
      pexpr_postfix_fail(node, again);
      return;
    }
  }
  tsym* member = nullptr;
  TSymtable* table = nullptr;
  // The two paths differ in how helpers enter. The class search is told to include them itself;
  // for a record, its own members are tried first and active helpers only if that finds nothing,
  // so a record's member hides a helper's member of the same name.
  if (visible_from_class)
    lookup_class_member_visible_from(structure, structure, token_upper_text, tsymbol_search_flags{ssf_search_helper},
                                     member, table);
  else if (!lookup_own_member(structure, token_upper_text, member, table))
    lookup_in_active_helpers(structure, current_structure_def, token_upper_text, member, table);
  // Taken while the member name is still the current token, so that hints issued after it is
  // consumed point at the name and not at what follows.
  const tfileposinfo pos = current_token_position;
  if (member == nullptr) {
    emit_message1(sym_e_identifier_idents_no_member, token_original_text.str());
    consume_expected_token(_ID);
    pexpr_postfix_fail(node, again);
    return;
  }
  if (specialize) {
    // The spelling is copied before the consume, which replaces the current token's text.
    const shortstring written = token_original_text;
    consume_expected_token(_ID);
    tspecializationcontext* context = nullptr;
    if (!specialise_symbol_in_expression(member, table, context, written)) {
      pexpr_postfix_fail(node, again);
      return;
    }
    tabstractrecorddef* owner = static_cast<tabstractrecorddef*>(structure);
    read_member(owner, address, member, node, again, tcallnodeflags{}, context);
    return;
  }
  consume_expected_token(_ID);
  // A generic's placeholder followed by `<` cannot be read as a member yet. It is wrapped in a
  // specialize node that remembers whether an address was wanted, and clearing `again` hands the
  // `<` back to the caller unread.
  if (member->sym_kind == typesym && member->options.contains(sp_generic_dummy) &&
      (current_token == _LT || current_token == _LSHARPBRACKET)) {
    node = specializenode_class->create_specialize(node, address ? 1 : 0, member);
    again = false;
    return;
  }
  emit_symbol_hints_at(member, member->options, member->deprecation_message, pos);
  tabstractrecorddef* owner = static_cast<tabstractrecorddef*>(structure);
  // The owner passed on is the structure in whose table the member was found, which may be an
  // ancestor or a helper instead of the operand's own type. The operand's structure serves when
  // the table belongs to neither an object nor a record.
  if (table != nullptr && table->owning_def != nullptr &&
      (table->table_kind == ObjectSymtable || table->table_kind == recordsymtable))
    owner = static_cast<tabstractrecorddef*>(static_cast<tdef*>(table->owning_def));
  read_member(owner, address, member, node, again, tcallnodeflags{}, nullptr);
}

// `.name` on a variant: a dispatch call.
void pexpr_postfix_variant_dispatch(tnode*& node) {
  const shortstring name = token_original_text;
  consume_expected_token(_ID);
  tnode* arguments = nullptr;
  // Tells lower_dispatch_call the form of access: 0 for a bare name or parenthesised arguments, 1
  // for bracketed arguments, and 2 for an assignment, passed directly below.
  std::uint8_t kind = 0;
  if (current_token == _LKLAMMER) {
    consume_expected_token(_LKLAMMER);
    arguments = parse_call_parameters(false, true, _RKLAMMER);
    consume_expected_token_freeing(_RKLAMMER, arguments);
  } else if (current_token == _LECKKLAMMER) {
    consume_expected_token(_LECKKLAMMER);
    arguments = parse_call_parameters(false, true, _RECKKLAMMER);
    consume_expected_token_freeing(_RECKKLAMMER, arguments);
    kind = 1;
  }
  // The assignment is swallowed here because it is part of the dispatch call. In `v.Item[1] := x`
  // the bracketed argument stays in the chain, `x` is put in front of it, and kind 2 replaces kind
  // 1.
  if (current_token == _ASSIGNMENT && !in_value_context) {
    consume_expected_token(_ASSIGNMENT);
    tnode* value = parse_typed_expression(texprflags{ef_accept_equal});
    arguments = callparanode_class->create_para(value, arguments);
    node = lower_dispatch_call(node, arguments, 2, name, -1, nullptr);
    return;
  }
  // A call that stands alone before a semicolon asks for no result and passes a null type. In a
  // value or a parameter list, as in `x := v.Name;`, the result is a variant.
  const bool as_statement = !in_value_context && !in_parameter_list && current_token == _SEMICOLON;
  node =
      lower_dispatch_call(node, arguments, kind, name, -1, as_statement ? nullptr : static_cast<tdef*>(variant_type));
}

// `.selector` on an Objective-C `id`: a message to whatever class answers it.
void pexpr_postfix_objc_id_message(tnode*& node, bool& again, bool address) {
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // The lookup needs the selector's text and so precedes the consume. If the token is no
  // identifier, `sym` stays null and the error below covers that case too.
  if (current_token == _ID) lookup_any_objc_category_method(token_upper_text, sym, table);
  if (current_token == _ID) consume_expected_token(_ID);
  if (sym == nullptr || sym->sym_kind != procsym) {
    emit_message(parser_e_method_identifier_expected);
    pexpr_postfix_fail(node, again);
    return;
  }
  // The address applies to the whole designator. With another `^` or `.` to come, the call has to
  // yield its value, and the address is left to the later qualifier.
  const bool wants_address = address && current_token != _CARET && current_token != _POINT;
  build_routine_call(static_cast<tprocsym*>(sym), table, nullptr, wants_address, again, node,
                     tcallnodeflags{cnf_objc_id_call}, nullptr);
  check_types_report_error(node);
}

// The type whose helpers a string constant's members come from.
tdef* pexpr_postfix_string_constant_type(const tstringconstnode* constant) {
  switch (constant->cst_type) {
    case cst_conststring:
      // An untyped literal has no string type of its own, so the current switches and mode choose
      // which type's helpers apply; the other kinds map to a fixed type.
      return pexpr_postfix_default_string_type();
    case cst_shortstring:
      return shortstring_type;
    case cst_ansistring:
      return default_ansistring_type;
    case cst_widestring:
      return widestring_type;
    case cst_unicodestring:
      return unicodestring_type;
    case cst_longstring:
      report_internal_error(201301111);
    default:
      report_internal_error(2013112903);
  }
  return nullptr;
}

// `.` after a pointer: a message to an Objective-C id, a helper's member,
// or an illegal qualifier (with the hint of a missing dereference).
void pexpr_postfix_pointer_member(tnode*& node, bool& again, bool address, tdef* def) {
  // The `id` type is matched by identity, before any helper search. Other pointers arrive here
  // when automatic dereferencing is off, or when one dereference has uncovered a further pointer,
  // as with a pointer to a pointer.
  if (def == objc_id_type && objc_id_type != nullptr) {
    pexpr_postfix_objc_id_message(node, again, address);
    return;
  }
  if (try_type_helper_member(address, again, node, nullptr)) return;
  emit_message(parser_e_illegal_qualifier);
  tdef* target = static_cast<tpointerdef*>(def)->pointed_def;
  if (target != nullptr &&
      (target->def_kind == recorddef || target->def_kind == objectdef || target->def_kind == classrefdef))
    emit_message(parser_h_may_pointer_dereference_missing);
  // The member name belongs to the failed qualifier.
  if (current_token == _ID) consume_expected_token(_ID);
  skip_designator_rest();
  pexpr_postfix_fail(node, again);
}

// `.` after an enumeration: a value named through its type, or a helper's
// member.
void pexpr_postfix_enum_member(tnode*& node, bool& again, bool address, tdef* def) {
  // Values are reachable only through the type name, as in `TColor.Red`; after an enumeration
  // value just helper members are left. The type node is then replaced by an ordinal constant of
  // the enumeration's own type.
  if (node->nodetype == typen && current_token == _ID) {
    tsym* value = static_cast<tenumdef*>(def)->enum_table != nullptr
                      ? static_cast<tsym*>(static_cast<tenumdef*>(def)->enum_table->find_plain(token_upper_text))
                      : nullptr;
    if (value != nullptr && value->sym_kind == enumsym) {
      emit_symbol_hints(value, value->options, value->deprecation_message);
      consume_expected_token(_ID);
      delete node;
      auto* e = static_cast<tenumsym*>(value);
      node = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(e->value), e->enum_def, true);
      return;
    }
  }
  if (try_type_helper_member(address, again, node, nullptr)) return;
  emit_message1(sym_e_identifier_idents_no_member, token_original_text.str());
  consume_expected_token(_ID);
  pexpr_postfix_fail(node, again);
}

// `.` after a dynamic array: a helper's member, or `Create` after the type.
void pexpr_postfix_dynamic_array_member(tnode*& node, bool& again, bool address, tdef* def) {
  // Helpers are asked first, so a helper member named `Create` takes precedence over the built-in
  // constructor below.
  if (try_type_helper_member(address, again, node, nullptr)) return;
  if (node->nodetype == typen) {
    if (current_token != _ID) {
      consume_expected_token(_ID);
      pexpr_postfix_fail(node, again);
      return;
    }
    if (token_upper_text.str() != "CREATE") {
      // Fatal: the compilation ends here.
      emit_message2(scan_f_syntax_error_expected_but, "CREATE", token_original_text.str());
      throw ECompilerAbort();
    }
    consume_expected_token(_ID);
    delete node;
    // build_dynamic_array_constructor parses expressions and may throw. The empty slot keeps the
    // handler in parse_postfix_operators from deleting the type node again.
    node = nullptr;
    node = build_dynamic_array_constructor(static_cast<tarraydef*>(def));
    return;
  }
  emit_message(parser_e_illegal_qualifier);
  pexpr_postfix_fail(node, again);
}

// `.` after an operand.
void pexpr_postfix_member(tnode*& node, bool& again, bool address) {
  consume_expected_token(_POINT);
  bool auto_dereferenced = false;
  tdef* def = node->resultdef;
  // One pointer level is removed before the type is examined. An Objective-C `id` is exempt
  // because a member after it is a message to the object and needs the pointer itself.
  if (def->def_kind == pointerdef && current_settings.mode_switches.contains(m_autoderef) && def != objc_id_type) {
    node = derefnode_class->create_deref(node);
    check_types_report_error(node);
    def = node->resultdef;
    auto_dereferenced = true;
  }
  // A member of a procedure variable means a member of its result: the variable is called first,
  // and the call's type drives the choices below.
  if (def->def_kind == procvardef) {
    convert_procvar_to_call(node, false);
    check_types_report_error(node);
    def = node->resultdef;
  }
  // The point after an integer constant is ambiguous. A helper member is tried first, so
  // `5.ToString` works where a helper offers it, and only then is the text read as a real. A
  // helper member named `E5` would therefore win over the exponent in `1.E5`. Boolean and
  // enumeration constants are ordinal nodes too, but have no reading as a real.
  if (node->nodetype == ordconstn && !is_boolean_type(def) && def->def_kind != enumdef) {
    if (current_token == _ID && try_type_helper_member(address, again, node, nullptr)) return;
    pexpr_postfix_real_from_integer(node, again);
    return;
  }
  if (node->nodetype == stringconstn && current_token == _ID) {
    auto* constant = static_cast<tstringconstnode*>(node);
    tdef* string_type = pexpr_postfix_string_constant_type(constant);
    // The string type is passed explicitly because a literal's own type need not be the one its
    // helpers extend. If nothing is found, control falls through to the later search by
    // `resultdef`.
    if (try_type_helper_member(address, again, node, string_type)) return;
  }
  switch (def->def_kind) {
    case recorddef:
      pexpr_postfix_structure_member(node, again, address, def, false);
      return;
    case objectdef:
      pexpr_postfix_structure_member(node, again, address, def, true);
      return;
    case classrefdef:
      pexpr_postfix_structure_member(node, again, address, static_cast<tclassrefdef*>(def)->pointed_def, true);
      return;
    case variantdef:
      // A type helper for variants comes before dispatch: once dispatch is chosen, any name is
      // accepted and left to run time.
      if (try_type_helper_member(address, again, node, nullptr)) return;
      if (current_token != _ID) {
        consume_expected_token(_ID);
        pexpr_postfix_fail(node, again);
        return;
      }
      pexpr_postfix_variant_dispatch(node);
      return;
    case pointerdef:
      pexpr_postfix_pointer_member(node, again, address, def);
      return;
    case enumdef:
      pexpr_postfix_enum_member(node, again, address, def);
      return;
    case arraydef:
      // Other arrays have no constructor form and leave the switch for the general helper search.
      if (is_dynamic_array_type(def)) {
        pexpr_postfix_dynamic_array_member(node, again, address, def);
        return;
      }
      break;
    default:
      break;
  }
  if (auto_dereferenced) {
    // A helper of the pointer type itself: the dereference goes.
    tnode* pointer = static_cast<tunarynode*>(node)->left;
    if (try_type_helper_member(address, again, pointer, pointer->resultdef)) {
      // The operand lives on in `pointer`, which the helper call may have rebuilt. The link is cut
      // before the outer node is deleted so that the deletion does not take the operand with it.
      static_cast<tunarynode*>(node)->left = nullptr;
      delete node;
      node = pointer;
      return;
    }
  } else if (try_type_helper_member(address, again, node, nullptr)) {
    return;
  }
  if (!pexpr_postfix_is_undefined(def)) emit_message(parser_e_illegal_qualifier);
  if (current_token == _ID) consume_expected_token(_ID);
  pexpr_postfix_fail(node, again);
}

// What follows a procedure-variable value: a call or, after a type, a cast.
void pexpr_postfix_procvar(tnode*& node, bool& again) {
  tdef* def = node->resultdef;
  // This is the usual way out of the loop: the token is none of `^`, `[` or `.`, and the operand
  // cannot be called.
  if (def->def_kind != procvardef) {
    again = false;
    return;
  }
  if (node->nodetype == typen || (expected_procvar_type != nullptr && expected_procvar_type == def)) {
    if (current_token == _LKLAMMER) {
      consume_expected_token(_LKLAMMER);
      tnode* value = parse_typed_expression(texprflags{ef_accept_equal});
      consume_expected_token_freeing(_RKLAMMER, value);
      delete node;
      node = typeconvnode_class->create_explicit_conversion(value, def);
      return;
    }
    again = false;
    return;
  }
  // A procedure variable without parentheses is left as a value here, not called.
  if (current_token != _LKLAMMER) {
    again = false;
    return;
  }
  consume_expected_token(_LKLAMMER);
  tnode* arguments = parse_call_parameters(false, false, _RKLAMMER);
  consume_expected_token_freeing(_RKLAMMER, arguments);
  // `again` stays set, so the result can be qualified further, as in `p(1)^.x` or a second call in
  // `p(1)(2)`.
  node = callnode_class->create_procvar_call(arguments, node);
  // The result of a call is no assignment target. `p(1)^ := x` is unaffected, because there the
  // token after the call is `^`.
  if (current_token == _ASSIGNMENT) {
    emit_message(parser_e_illegal_expression);
    pexpr_postfix_fail(node, again);
  }
}

// The parenthesised elements of `TDynArr.Create(...)`, each assigned to its
// place in the array temp; `elements` is nil without parentheses.
void pexpr_postfix_read_array_elements(tarraydef* def, ttempcreatenode* array_temp, tblocknode*& elements,
                                       std::int64_t& count) {
  // Leaves `elements` null and `count` at zero, so `Create` without parentheses yields an array of
  // length zero.
  if (current_token != _LKLAMMER) return;
  consume_expected_token(_LKLAMMER);
  tstatementnode* element_cursor = nullptr;
  // Stored through the reference before any element is parsed, so that the caller can free the
  // partly filled block if an expression throws.
  elements = create_internal_block(element_cursor);
  if (current_token != _RKLAMMER) {
    do {
      tnode* value = parse_typed_expression(texprflags{ef_accept_equal});
      // `count` is the index of the element being read and, after the loop, the length:
      // `Create(10, 20)` assigns 10 to index 0 and 20 to index 1 and leaves 2.
      tnode* index = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(count), def->range_def, false);
      tnode* target = vecnode_class->create_index(temprefnode_class->create_temp_ref(array_temp), index);
      chain_statement(element_cursor, assignmentnode_class->create_assignment(target, value));
      ++count;
    } while (consume_token_if(_COMMA));
  }
  consume_expected_token(_RKLAMMER);
}

bool pexpr_postfix_loop(tnode*& node, bool& again, bool address, bool& changed);

}  // namespace

// Reads all qualifiers behind the operand in `node`, whatever `again` held on entry; after a
// normal return `again` is false. The result is true if the type check replaced the node, a
// handler asked for another round, or the designator ended in an error node. An exception leaves
// the slot null, so the caller has nothing to free there.
bool parse_postfix_operators(tnode*& node, bool& again, bool address) {
  bool changed = false;
  again = true;
  try {
    return pexpr_postfix_loop(node, again, address, changed);
  } catch (...) {
    // A fatal error: the designator read so far goes with the unwinding.
    delete node;
    node = nullptr;
    throw;
  }
}

namespace {

bool pexpr_postfix_loop(tnode*& node, bool& again, bool address, bool& changed) {
  while (again) {
    error_already_reported = false;
    bool replaced = false;
    // Checked in every round, as each handler reads the operand's type. On failure the remaining
    // qualifiers are skipped unparsed, since nothing can be said about members or elements of a
    // broken operand.
    if (check_types_report_error_noting_change(node, replaced)) {
      skip_designator_rest();
      if (node->nodetype != errorn) {
        delete node;
        node = pexpr_postfix_error();
      }
      again = false;
      return true;
    }
    if (replaced) changed = true;
    switch (current_token) {
      case _CARET:
        pexpr_postfix_dereference(node, again);
        break;
      case _LECKKLAMMER:
        pexpr_postfix_index(node, again);
        break;
      case _POINT:
        pexpr_postfix_member(node, again, address);
        break;
      default:
        pexpr_postfix_procvar(node, again);
        break;
    }
    // A round that merely finds the end of the designator does not count: for a plain `x` before a
    // semicolon the result stays false unless the type check replaced the node.
    if (again || node->nodetype == errorn) changed = true;
  }
  return changed;
}

}  // namespace

// Looks for the current identifier in the active helpers of `def`, or of the node's own type if
// `def` is null. On false neither the token nor the node has been touched, so callers can go on to
// another reading; on true the name is consumed and `node` holds the member access.
bool try_type_helper_member(bool address, bool& again, tnode*& node, tdef* def) {
  if (current_token != _ID || !pexpr_postfix_type_helper_block()) return false;
  // An address expression is searched as an untyped pointer, whatever it points to.
  if (def == nullptr) def = node->nodetype == addrn ? void_pointer_type : node->resultdef;
  if (def == nullptr) return false;
  tsym* member = nullptr;
  TSymtable* table = nullptr;
  if (!lookup_in_active_helpers(def, current_structure_def, token_upper_text, member, table) || member == nullptr)
    return false;
  tdef* helper = table != nullptr ? static_cast<tdef*>(table->owning_def) : nullptr;
  // The search may only return members of helpers, so a table that belongs to anything else is an
  // internal error, not a mistake in the compiled source.
  if (helper == nullptr || helper->def_kind != objectdef || static_cast<tobjectdef*>(helper)->helper_kind == ht_none)
    report_internal_error(2013011401);
  switch (node->nodetype) {
    case addrn:
    case ordconstn:
    case realconstn:
    case pointerconstn:
    case stringconstn:
    case niln:
    case setconstn:
    case guidconstn: {
      // A value without storage: the method works on a copy.
      tdef* extended = static_cast<tobjectdef*>(helper)->extended_def;
      tstatementnode* cursor = nullptr;
      tblocknode* block = create_internal_block(cursor);
      // The temp has the type the helper extends, not the constant's own, so the assignment below
      // brings the value to the type the method expects.
      ttempcreatenode* temp = tempcreatenode_class->create_temp(extended, extended->byte_size(), tt_persistent, false);
      chain_statement(cursor, temp);
      chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp), node));
      // The release stands before the last reference because a block's value is its final
      // statement; nothing can be placed behind it.
      chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
      chain_statement(cursor, temprefnode_class->create_temp_ref(temp));
      node = block;
      break;
    }
    default:
      break;
  }
  emit_symbol_hints(member, member->options, member->deprecation_message);
  consume_expected_token(_ID);
  read_member(nullptr, address, member, node, again, tcallnodeflags{}, nullptr);
  return true;
}

// Builds the block for `TDynArr.Create(...)`, entered with `Create` already consumed. For
// `Create(7, 8)` it creates the array temp, stores 2 in a count temp, calls
// kzr_dynarray_setlength, assigns 7 and 8, and ends with a reference to the array as its value.
tnode* build_dynamic_array_constructor(tarraydef* def) {
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* array_temp = tempcreatenode_class->create_temp(def, def->byte_size(), tt_persistent, true);
  chain_statement(cursor, array_temp);
  std::int64_t count = 0;
  tblocknode* elements = nullptr;
  try {
    pexpr_postfix_read_array_elements(def, array_temp, elements, count);
  } catch (...) {
    // A fatal error: what was read goes with the unwinding (the temp's
    // record goes with its deletion).
    delete elements;
    chain_statement(cursor, tempdeletenode_class->create_temp_delete(array_temp));
    delete block;
    throw;
  }
  // The length goes into a temp because the runtime helper takes the address of the count, not the
  // count itself. It can only be created now, as the elements had to be parsed to count them.
  ttempcreatenode* count_temp =
      tempcreatenode_class->create_temp(ptr_sint_type, ptr_sint_type->byte_size(), tt_persistent, false);
  chain_statement(cursor, count_temp);
  chain_statement(
      cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(count_temp),
                                                      ordconstnode_class->create_ordinal_constant(
                                                          constexprint_from_int64(count), native_sint_type, false)));
  // Arguments in call order: array, initialisation information, dimension
  // count, address of the count; the chain holds the last first.
  tnode* arguments = callparanode_class->create_para(
      typeconvnode_class->create_internal_conversion(temprefnode_class->create_temp_ref(array_temp), void_pointer_type),
      nullptr);
  arguments = callparanode_class->create_para(
      addrnode_class->create_internal_address_of(rttinode_class->create_rtti(def, initrtti, rdt_normal)), arguments);
  arguments = callparanode_class->create_para(
      ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), native_sint_type, false), arguments);
  arguments = callparanode_class->create_para(
      addrnode_class->create_internal_address_of(temprefnode_class->create_temp_ref(count_temp)), arguments);
  chain_statement(cursor, callnode_class->create_helper_call(shortstring("kzr_dynarray_setlength"), arguments));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(count_temp));
  // The element assignments were parsed first but must run after the array has its length, as
  // before that there is no storage to assign to. This is why they are collected in a block of
  // their own.
  if (elements != nullptr) chain_statement(cursor, elements);
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(array_temp));
  chain_statement(cursor, temprefnode_class->create_temp_ref(array_temp));
  return block;
}

// Entered with the opening bracket consumed; reads the indices, the closing bracket and, if
// present, an assignment. `v[2, 5]` stores 2 and 5 in an array temp and passes its address and the
// count 2 to the runtime. `node` stays in the caller's slot until parsing is done, so an exception
// leaves it for the outer handler to free.
void build_variant_array_access(tnode*& node) {
  std::vector<tnode*> indices;
  try {
    do {
      indices.push_back(parse_typed_expression(texprflags{ef_accept_equal}));
    } while (consume_token_if(_COMMA));
  } catch (...) {
    // The parsed indices belong to no tree yet and are freed one by one. Once the loop below has
    // moved them into the block, deleting the block is enough.
    for (tnode* index : indices) delete index;
    throw;
  }
  const auto count = static_cast<std::int64_t>(indices.size());
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  tarraydef* index_array = tarraydef::shared_array_of(native_sint_type, static_cast<asizeint>(count));
  ttempcreatenode* index_temp =
      tempcreatenode_class->create_temp(index_array, index_array->byte_size(), tt_persistent, false);
  chain_statement(cursor, index_temp);
  for (std::int64_t i = 0; i < count; ++i) {
    tnode* element = vecnode_class->create_index(
        temprefnode_class->create_temp_ref(index_temp),
        ordconstnode_class->create_ordinal_constant(constexprint_from_int64(i), index_array->range_def, false));
    chain_statement(cursor, assignmentnode_class->create_assignment(
                                element, typeconvnode_class->create_conversion(indices[static_cast<std::size_t>(i)],
                                                                               native_sint_type)));
  }
  tnode* value = nullptr;
  try {
    consume_expected_token(_RECKKLAMMER);
    // The assignment has to be recognised here, as writing an element is a different runtime call
    // from reading one and yields no value.
    if (current_token == _ASSIGNMENT) {
      consume_expected_token(_ASSIGNMENT);
      value = parse_typed_expression(texprflags{ef_accept_equal});
    }
  } catch (...) {
    // The deletion is chained before the block is dropped because the temp's record goes with its
    // deletion node.
    chain_statement(cursor, tempdeletenode_class->create_temp_delete(index_temp));
    delete block;
    throw;
  }
  auto index_address = [&]() {
    return addrnode_class->create_internal_address_of(temprefnode_class->create_temp_ref(index_temp));
  };
  auto index_count = [&]() {
    return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(count), native_sint_type, false);
  };
  if (value != nullptr) {
    // The chain holds the last argument first, so the call order is the variant, the new value,
    // the index address and the index count.
    tnode* arguments =
        callparanode_class->create_para(typeconvnode_class->create_conversion(node, variant_type), nullptr);
    arguments = callparanode_class->create_para(typeconvnode_class->create_conversion(value, variant_type), arguments);
    arguments = callparanode_class->create_para(index_address(), arguments);
    arguments = callparanode_class->create_para(index_count(), arguments);
    chain_statement(cursor, callnode_class->create_helper_call(shortstring("kzr_vararray_put"), arguments));
    chain_statement(cursor, tempdeletenode_class->create_temp_delete(index_temp));
  } else {
    ttempcreatenode* result_temp =
        tempcreatenode_class->create_temp(variant_type, variant_type->byte_size(), tt_persistent, true);
    chain_statement(cursor, result_temp);
    // The call order is the result temp, the variant, the index address and the index count. The
    // runtime writes the element into the result temp, and the reference to it at the end is the
    // block's value.
    tnode* arguments = callparanode_class->create_para(temprefnode_class->create_temp_ref(result_temp), nullptr);
    arguments = callparanode_class->create_para(node, arguments);
    arguments = callparanode_class->create_para(index_address(), arguments);
    arguments = callparanode_class->create_para(index_count(), arguments);
    chain_statement(cursor, callnode_class->create_helper_call(shortstring("kzr_vararray_get"), arguments));
    chain_statement(cursor, tempdeletenode_class->create_temp_delete(index_temp));
    chain_statement(cursor, tempdeletenode_class->create_release_to_normal(result_temp));
    chain_statement(cursor, temprefnode_class->create_temp_ref(result_temp));
  }
  // The old operand is now an argument inside the block, so the slot is overwritten without
  // deleting it.
  node = block;
}

// Error recovery: consumes whatever still looks like a qualifier, without parsing or reporting,
// and stops at the first other token. For the rest `[1](2).b^ := 3` it stops at `:=`. If no
// qualifier follows, nothing is consumed.
void skip_designator_rest() {
  for (;;) {
    switch (current_token) {
      case _CARET:
        consume_expected_token(_CARET);
        break;
      case _POINT:
        consume_expected_token(_POINT);
        if (current_token == _ID) consume_expected_token(_ID);
        break;
      case _LECKKLAMMER:
      case _LKLAMMER: {
        // A bracketed or parenthesised list, nested lists included.
        std::int32_t depth = 0;
        // The first token is an opening one, so the depth is 1 after the first pass. Both bracket
        // kinds share one counter: in `[f(1), 2]` it runs 1, 2, 1, 0. The end of input has to
        // leave the loop, since no closing bracket can follow.
        do {
          if (current_token == _LECKKLAMMER || current_token == _LKLAMMER)
            ++depth;
          else if (current_token == _RECKKLAMMER || current_token == _RKLAMMER)
            --depth;
          else if (current_token == _EOF)
            return;
          consume_expected_token(current_token);
        } while (depth > 0);
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace qxc
