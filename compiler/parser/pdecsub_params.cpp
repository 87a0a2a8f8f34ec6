// Parameter lists of routine headings and procedure types.
#include "parser/pdecsub.h"

#include <vector>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "parser/parsetokens.h"
#include "parser/pdecl.h"
#include "parser/pparautl.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Some words reach the parser either as a token of their own or as an identifier carrying the word
// in current_id_token; both forms count.
bool pdecsub_params_is(ttoken t) { return current_token == t || (current_token == _ID && current_id_token == t); }

// The declared type of a group after `:`.
tdef* pdecsub_params_read_type(bool& univ) {
  // `packed array` is taken as an open array only while bit packing is off. With cs_bitpacking on,
  // the text goes to read_parameter_type, and the check at the end of this function handles an
  // array with bounds.
  if (current_token == _ARRAY ||
      (current_token == _PACKED && !current_settings.local_switches.contains(cs_bitpacking))) {
    consume_token_if(_PACKED);
    consume_expected_token(_ARRAY);
    consume_expected_token(_OF);
    tarraydef* open = tarraydef::construct_open();
    // `array of const` becomes an open array of TVARREC marked with ado_IsArrayOfConst. Without
    // m_objpas, `const` is left for read_parameter_type to deal with.
    if (current_token == _CONST && current_settings.mode_switches.contains(m_objpas)) {
      consume_expected_token(_CONST);
      open->assign_element_def(find_system_type_symbol(shortstring("TVARREC"))->type_def);
      open->array_options.include(ado_IsArrayOfConst);
    } else {
      open->assign_element_def(read_parameter_type());
    }
    return open;
  }
  // `univ` is a keyword of the Macintosh mode.
  if (current_settings.mode_switches.contains(m_mac) &&
      (current_token == _UNIV || (current_token == _ID && current_id_token == _UNIV))) {
    consume_expected_token(current_token);
    univ = true;
  }
  if (current_token == _TYPE) {
    consume_expected_token(_TYPE);
    return typedformal_type;
  }
  // block_type is global parser state, so it is put back on the normal path and also when reading
  // the type throws.
  const tblock_type saved = block_type;
  block_type = bt_var_type;
  tdef* t = nullptr;
  const tfileposinfo type_pos = current_token_position;
  try {
    t = read_parameter_type();
  } catch (...) {
    block_type = saved;
    throw;
  }
  block_type = saved;
  // Only a `packed array[...]` of the bit-packing modes gets here as an array
  // with bounds: a parameter takes such an array through a type name.
  if (t->def_kind == arraydef && t->type_sym == nullptr && !is_open_array_type(t) && !is_dynamic_array_type(t)) {
    emit_message_at(type_pos, type_e_type_identifier_expected);
    return error_definition;
  }
  return t;
}

// Among arrays only dynamic ones may have a default, and among object types the old-style `object`
// is the one refused; classes and interfaces pass.
bool pdecsub_params_no_default_for(tdef* t) {
  switch (t->def_kind) {
    case recorddef:
    case filedef:
    case formaldef:
    case variantdef:
      return true;
    case arraydef:
      return !is_dynamic_array_type(t);
    case objectdef:
      return static_cast<tobjectdef*>(t)->object_kind == odt_object;
    default:
      return false;
  }
}

// The routine type of a parameter written as a heading: its parameters,
// the result of a function and its directives.
tdef* pdecsub_params_inline_routine_type(bool is_function) {
  // In the ISO modes, which have no routine variables, the parameter takes
  // nested routines as well as global ones: its type is nested, one level
  // above a routine's.
  const bool iso_like =
      current_settings.mode_switches.contains(m_iso) || current_settings.mode_switches.contains(m_extpas);
  // Level 3, one above a routine's 2, needs both an ISO-like mode and m_nested_procvars; in every
  // other case the type is an ordinary one.
  const std::uint8_t level = iso_like && current_settings.mode_switches.contains(m_nested_procvars) ? 3 : 2;
  tprocvardef* type = cprocvardef->construct(level, true);
  // The new type's own table is on top while its heading is read, so default constants of the
  // inner parameters are inserted there and not in the outer routine's table. Both exits pop it.
  symtable_stack->push_table(type->parameter_table);
  const tblock_type saved = block_type;
  try {
    if (current_token == _LKLAMMER) parse_parameter_list(type);
    if (is_function) {
      consume_expected_token(_COLON);
      block_type = bt_var_type;
      type->result_def = read_parameter_type();
    }
  } catch (...) {
    block_type = saved;
    symtable_stack->pop_table(type->parameter_table);
    throw;
  }
  block_type = saved;
  symtable_stack->pop_table(type->parameter_table);
  if (is_routine_directive(true)) {
    parse_anonymous_procvar_type_directives(type);
  }
  // Settled last, because the directives just read can still change the convention.
  handle_calling_convention(type, hcc_all_flags);
  return type;
}

void pdecsub_params_read_list(tabstractprocdef* def) {
  // Numbers run on across the groups in steps of 10: `a, b: integer; c: byte` gives 10, 20 and 30.
  // A duplicate name uses up a number too.
  std::uint16_t number = 0;
  bool default_required = false;
  std::vector<tparavarsym*> group_syms;
  for (;;) {
    tparametergroup group;
    ttoken inline_type = NOTOKEN;  // `procedure` or `function` of an inline routine type
    if (current_token == _VAR) {
      consume_expected_token(_VAR);
      group.kind = vs_var;
    } else if (current_token == _CONST) {
      consume_expected_token(_CONST);
      // `out` is a modifier only with m_out. In other modes it falls through and is read as the
      // parameter's name.
      group.kind = vs_const;
    } else if (current_settings.mode_switches.contains(m_out) && current_token == _ID && current_id_token == _OUT) {
      consume_expected_token(_ID);
      group.kind = vs_out;
    } else if (pdecsub_params_is(_CONSTREF)) {
      consume_expected_token(_CONSTREF);
      group.kind = vs_constref;
    } else if (current_settings.mode_switches.contains(m_mac) && current_token == _POINTPOINTPOINT) {
      // `...` leaves the loop without reading a name, so it can only end the list;
      // parse_parameter_list then expects `)`.
      consume_expected_token(_POINTPOINTPOINT);
      def->routine_options.include(po_varargs);
      break;
    } else if (current_settings.mode_switches.contains(m_nested_procvars) &&
               (current_token == _PROCEDURE || current_token == _FUNCTION)) {
      inline_type = current_token;
      consume_expected_token(current_token);
      // An inline routine parameter is passed as const. Its heading follows the name directly, so
      // no colon is consumed for it below.
      group.kind = vs_const;
    }
    group_syms.clear();
    do {
      const shortstring written = token_original_text;
      group.last_name = token_upper_text;
      consume_expected_token(_ID);
      number = static_cast<std::uint16_t>(number + 10);
      // The type comes after all names of the group, so each symbol starts with error_definition
      // and gets its real type at the end of the round.
      tparavarsym* sym = tparavarsymclass->construct(written, number, group.kind, error_definition, tvaroptions());
      THashedIDString key(symbol_lookup_name(written).view());
      if (def->parameter_table->name_already_used(key, sym)) {
        // A duplicate was not inserted, so nothing else holds the symbol and it is freed here. It
        // still counts in name_count, and when it is the group's first name, group.first stays
        // null.
        delete sym;
      } else {
        def->parameter_table->insert_symbol(sym, false);
        group_syms.push_back(sym);
        if (group.first == nullptr && group.name_count == 0) group.first = sym;
      }
      ++group.name_count;
    } while (consume_token_if(_COMMA));

    bool univ = false;
    tfileposinfo type_pos = current_token_position;
    if (inline_type != NOTOKEN) {
      group.type = pdecsub_params_inline_routine_type(inline_type == _FUNCTION);
    } else if (group.kind != vs_value && current_token != _COLON) {
      group.type = formal_type;
    } else {
      consume_expected_token(_COLON);
      type_pos = current_token_position;
      group.type = pdecsub_params_read_type(univ);
      // With cs_openstring, `var s: string` accepts strings of any declared length. A type such as
      // `string[20]` has another max_length and keeps its own size.
      if ((group.kind == vs_var || group.kind == vs_out) && is_shortstring_type(group.type) &&
          static_cast<tstringdef*>(group.type)->max_length == 255 &&
          current_settings.module_switches.contains(cs_openstring))
        group.type = openshortstring_type;
      // An open string has a meaning only by reference, so by value it is a plain short string.
      if (group.kind == vs_value && group.type == openshortstring_type) group.type = shortstring_type;
    }

    // Read after the type, since the constant is checked against it, and before the symbols are
    // filled in, since they share the value. default_required carries over from group to group.
    if (current_settings.mode_switches.contains(m_default_para)) parse_default_parameter_value(group, default_required);

    if (group.type->def_kind == filedef && group.kind != vs_var && group.kind != vs_out)
      emit_message(cg_e_file_types_must_var);
    // A type that failed to parse has been reported already, so the checks on it are skipped.
    if (group.type != error_definition) {
      // What a dispatch interface passes must fit an automation variant.
      tdef* structure = def->def_kind == procdef ? static_cast<tprocdef*>(def)->owner_struct : nullptr;
      if (structure != nullptr && is_dispinterface_type(structure) && !is_automation_compatible_type(group.type))
        emit_message1_at(type_pos, type_e_type_not_automatable, type_name_for_message(group.type, nullptr).str());
      if (univ && !has_compile_time_size(group.type))
        emit_message1_at(type_pos, parser_e_type_cannot_used_univ, type_name_for_message(group.type, nullptr).str());
    }

    for (tparavarsym* sym : group_syms) {
      sym->assign_type(group.type);
      sym->univ_para = univ;
      sym->default_const = group.default_value;
    }
    // A `;` promises another group, so `(a: byte;)` fails at the name expected next.
    if (!consume_token_if(_SEMICOLON)) break;
  }
}

// The node kind the constant's value had.
tnodetype pdecsub_params_node_of(tconstsym* c) {
  // The implicit conversion rating also depends on the node kind of the source, but only a symbol
  // is at hand here. Wide and resource strings count as string constants.
  switch (c->const_kind) {
    case constord:
      return ordconstn;
    case conststring:
    case constwstring:
    case constresourcestring:
      return stringconstn;
    case constreal:
      return realconstn;
    case constset:
      return setconstn;
    case constnil:
      return niln;
    case constpointer:
      return pointerconstn;
    default:
      return nothingn;
  }
}

}  // namespace

void parse_parameter_list(tabstractprocdef* def) {
  consume_expected_token(_LKLAMMER);
  if (current_token == _RKLAMMER) {
    // An empty list: not in the classic dialect.
    if (current_settings.mode_switches.contains(m_tp7)) consume_expected_token(_ID);
    consume_expected_token(_RKLAMMER);
    return;
  }
  const tblock_type saved = block_type;
  block_type = bt_var;
  try {
    pdecsub_params_read_list(def);
  } catch (...) {
    block_type = saved;
    throw;
  }
  block_type = saved;
  consume_expected_token(_RKLAMMER);
}

void parse_default_parameter_value(tparametergroup& group, bool& default_required) {
  if (current_token != _EQ) {
    // Once one parameter has a default, the later ones need theirs: `(a: byte = 1; b: byte)` is
    // reported at b.
    if (default_required) emit_message1(parser_e_default_parameter_required, group.last_name.view());
    return;
  }
  if (pdecsub_params_no_default_for(group.type))
    emit_message1(type_e_not_possible_define_default, group.type->type_display_name().view());
  // The errors about the group do not stop the reading: the constant is still parsed, so the list
  // stays in step.
  if (group.name_count > 1) emit_message(parser_e_default_value_can_only);
  if (group.kind == vs_var || group.kind == vs_out) emit_message(parser_e_default_values_can_only);
  consume_expected_token(_EQ);
  const tfileposinfo pos = current_token_position;
  const tblock_type saved = block_type;
  block_type = bt_const;
  tconstsym* value = nullptr;
  // A parameter whose lookup name is COUNT gets the constant "$defCOUNT"; the `$` keeps it apart
  // from names a program can declare. If the group's first name was a duplicate, the last name is
  // used.
  const shortstring name =
      shortstring("$def") + (group.first != nullptr ? group.first->lookup_name() : group.last_name);
  try {
    value = parse_constant_value(name, pos);
  } catch (...) {
    block_type = saved;
    throw;
  }
  block_type = saved;
  // Set before the null test, so a default that failed to parse still obliges the parameters after
  // it.
  default_required = true;
  if (value == nullptr) return;
  value->options.include(sp_internal);
  symtable_stack->top_table()->insert_symbol(value, true);
  group.default_value = value;
  const tequaltype rating = rate_implicit_conversion(value->const_def, group.type, pdecsub_params_node_of(value));
  // A conversion that would need a conversion operator is refused just like no conversion at all.
  if (rating == te_convert_operator || rating == te_incompatible)
    emit_message2_at(pos, type_e_incompatible_types_got_expected, value->const_def->type_display_name().view(),
                     group.type->type_display_name().view());
}

}  // namespace qxc
