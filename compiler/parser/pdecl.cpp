// Declaration sections.
#include "parser/pdecl.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "codegen/aasmdata.h"
#include "driver/comphook.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "metadata/vmtbuilder.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ngenutil.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/passdriver.h"
#include "parser/innersource.h"
#include "parser/parsetypedconst.h"
#include "parser/parsetokens.h"
#include "parser/pdecobj.h"
#include "parser/pdecsub.h"
#include "parser/pdecvar.h"
#include "parser/pexpr.h"
#include "parser/pgentype.h"
#include "parser/pparautl.h"
#include "parser/psub.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Whether the entry name just consumed was `generic` and a routine follows:
// the section ends there and the routine read next is generic.
bool pdecl_generic_routine_follows(bool name_was_generic) {
  if (!name_was_generic) return false;
  return current_token == _CLASS || current_token == _FUNCTION || current_token == _PROCEDURE;
}

bool pdecl_name_is_generic() {
  return !current_settings.mode_switches.contains(m_delphi) && current_token == _ID && current_id_token == _GENERIC;
}

bool pdecl_structure_stop() {
  if (current_token != _ID) return true;
  switch (current_id_token) {
    case _PUBLIC:
    case _STRICT:
    case _PRIVATE:
    case _PROTECTED:
    case _PUBLISHED:
      return true;
    case _FINAL:
      return current_settings.mode_switches.contains(m_final_fields);
    default:
      return false;
  }
}

void pdecl_insert(tsym* sym) { symtable_stack->top->symtable->insert_symbol(sym, true); }

// A new[] copy of the characters with a terminating zero, as constant
// symbols take them over.
char* pdecl_copy_text(const char* text, std::int32_t len) {
  char* copy = new char[static_cast<std::size_t>(len) + 1];
  if (len > 0) std::memcpy(copy, text, static_cast<std::size_t>(len));
  copy[len] = '\0';
  return copy;
}

}  // namespace

// The typed constant `name: def = value;`: its static symbol (inside a
// structure the static storage of a field), the directives of an anonymous
// routine type, then the value, read into the typed constants of the
// module.
static void pdecl_read_typed_constant(const shortstring& name, const tfileposinfo& position, tdef* def,
                                      bool in_structure) {
  const tvarspez spez = current_settings.local_switches.contains(cs_typed_const_writable) ? vs_value : vs_const;
  TSymtable* table = symtable_stack->top->symtable;
  const tfileposinfo saved = current_file_position;
  current_file_position = position;
  tstaticvarsym* sym = nullptr;
  if (table->table_kind == recordsymtable || table->table_kind == ObjectSymtable) {
    tfieldvarsym* field = tfieldvarsymclass->construct(name, spez, def, tvaroptions());
    field->visibility = table->current_visibility;
    table->insert_symbol(field, true);
    sym = make_field_static(table, field);
  } else {
    sym = tstaticvarsymclass->construct(name, spez, def, tvaroptions());
    sym->visibility = table->current_visibility;
    table->insert_symbol(sym, true);
  }
  current_file_position = saved;
  if (def->def_kind == procvardef && def->type_sym == nullptr) {
    if (current_token != _SEMICOLON && is_routine_directive(true)) {
      parse_anonymous_procvar_type_directives(def);
    }
    handle_calling_convention(static_cast<tabstractprocdef*>(def), hcc_all_flags);
  }
  consume_expected_token(_EQ);
  TAsmList* list = nullptr;
  if (current_asmdata != nullptr) list = current_asmdata->lists[spez == vs_const ? al_rotypedconsts : al_typedconsts];
  read_typed_constant(list, sym, in_structure);
}

// ---------------------------------------------------------------------------
// Constants.

// The constant of a value that is neither an ordinal nor a string: a real,
// a pointer, nil, a set or an interface's GUID, and inside a generic the
// placeholder of a size; nil after 03203 or 03180 for anything else.
static tconstsym* pdecl_other_constant(const shortstring& name, tnode* n) {
  // A class-like type named in an expression comes wrapped in the load of
  // its method table.
  if (n->nodetype == loadvmtaddrn) {
    tnode* operand = static_cast<tloadvmtaddrnode*>(n)->left;
    if (operand != nullptr && operand->nodetype == typen) n = operand;
  }
  switch (n->nodetype) {
    case realconstn: {
      auto* c = static_cast<trealconstnode*>(n);
      return tconstsymclass->construct_value_reference(name, constreal, new bestreal(c->value_real), c->typedef_);
    }
    case pointerconstn: {
      auto* c = static_cast<tpointerconstnode*>(n);
      return tconstsymclass->construct_value(name, constpointer, c->value, c->typedef_);
    }
    case niln:
      return tconstsymclass->construct_value(name, constnil, 0, n->resultdef);
    case setconstn: {
      auto* c = static_cast<tsetconstnode*>(n);
      auto* set = new std::uint8_t[set_constant_bytes]();
      if (c->value_set != nullptr) std::memcpy(set, c->value_set, set_constant_bytes);
      return tconstsymclass->construct_value_reference(name, constset, set, c->typedef_);
    }
    case typen: {
      tdef* def = static_cast<ttypenode*>(n)->typedef_;
      if (def != nullptr && is_interface_type(def)) {
        auto* interface = static_cast<tobjectdef*>(def);
        if (interface->object_options.contains(oo_has_valid_guid) && interface->guid != nullptr)
          return tconstsymclass->construct_value_reference(name, constguid, new tguid(*interface->guid), def);
        emit_message1(parser_e_interface_no_interface_identification, interface->type_display_name().view());
        return nullptr;
      }
      emit_message(parser_e_illegal_expression);
      return nullptr;
    }
    case inlinen: {
      // In a generic a size is not known before specialisation.
      if (!parsing_generic) emit_message(parser_e_illegal_expression);
      const tinlinenumber number = static_cast<tinlinenode*>(n)->inlinenumber;
      if (number != in_sizeof_x && number != in_bitsizeof_x) {
        if (parsing_generic) emit_message(parser_e_illegal_expression);
        return nullptr;
      }
      const Tconstexprint size = constexprint_from_int64(number == in_sizeof_x ? 1 : 8);
      return tconstsymclass->construct_ordinal(name, constord, size, size_sint_type);
    }
    case errorn:
      return nullptr;
    default:
      emit_message(parser_e_illegal_expression);
      return nullptr;
  }
}

tconstsym* parse_constant_value(const shortstring& name, const tfileposinfo& position) {
  if (name.length() == 0) report_internal_error(9584582);
  tnode* n = parse_typed_expression(texprflags{ef_accept_equal});
  const tfileposinfo saved = current_file_position;
  current_file_position = position;
  tconstsym* sym = nullptr;
  if (n->nodetype == ordconstn) {
    auto* c = static_cast<tordconstnode*>(n);
    if (c->typedef_ != nullptr && c->typedef_->def_kind == pointerdef)
      sym = tconstsymclass->construct_value(name, constpointer, c->value.uvalue, c->typedef_);
    else
      sym = tconstsymclass->construct_ordinal(name, constord, c->value, c->typedef_);
  } else if (n->nodetype == stringconstn) {
    auto* c = static_cast<tstringconstnode*>(n);
    if (c->is_wide()) {
      tcompilerwidecharptr copy = nullptr;
      widestring_create(copy);
      widestring_copy_to(c->as_widestring(), copy);
      sym = tconstsymclass->construct_widestring(name, constwstring, copy);
    } else {
      char* text = pdecl_copy_text(c->as_text(), c->len);
      sym = tconstsymclass->construct_string(name, conststring, text, c->len, nullptr);
    }
  } else {
    sym = pdecl_other_constant(name, n);
  }
  current_file_position = saved;
  delete n;
  return sym;
}

void parse_const_entries(bool in_structure, bool allow_typed_const, bool& generic_follows) {
  const tblocktypeguard block_guard(bt_const);
  generic_follows = false;
  bool first = true;
  while (current_token == _ID) {
    const bool name_was_generic = pdecl_name_is_generic();
    const shortstring written = token_original_text;
    const tfileposinfo pos = current_token_position;
    consume_expected_token(_ID);
    if (!first && pdecl_generic_routine_follows(name_was_generic)) {
      generic_follows = true;
      break;
    }
    first = false;
    if (current_token == _COLON) {
      if (!allow_typed_const) {
        emit_message(parser_e_typed_constants_not_allowed);
        skip_tokens_until(_SEMICOLON);
      }
      block_type = bt_const_type;
      consume_expected_token(_COLON);
      tdef* def = read_anonymous_type();
      block_type = bt_const;
      pdecl_read_typed_constant(written, pos, def, in_structure);
      if (in_structure && pdecl_structure_stop()) break;
      continue;
    }
    consume_expected_token(_EQ);
    tconstsym* sym = parse_constant_value(written, pos);
    tsymoptions hints;
    pshortstring deprecation;
    parse_symbol_hint_directives(hints, deprecation);
    if (sym != nullptr) {
      sym->options += hints;
      sym->deprecation_message = std::move(deprecation);
      sym->visibility = symtable_stack->top->symtable->current_visibility;
      pdecl_insert(sym);
    }
    consume_expected_token(_SEMICOLON);
    if (in_structure && pdecl_structure_stop()) break;
  }
}

void parse_const_section(bool& generic_follows) {
  consume_expected_token(_CONST);
  parse_const_entries(false, true, generic_follows);
}

// ---------------------------------------------------------------------------
// Property sections of a module.

void parse_module_property_section() {
  consume_expected_token(current_token);
  const TSymtabletype kind = symtable_stack->top->symtable->table_kind;
  if (kind != globalsymtable && kind != staticsymtable) emit_message(parser_e_properties_can_only_static);
  const tblocktypeguard block_guard(bt_const);
  while (current_token == _ID) {
    read_property_declaration(false, nullptr, symtable_stack->top->symtable->current_visibility);
    consume_expected_token(_SEMICOLON);
  }
}

// ---------------------------------------------------------------------------
// Resource strings.

void parse_resourcestring_section(bool& generic_follows) {
  consume_expected_token(current_token);
  generic_follows = false;
  const TSymtabletype kind = symtable_stack->top->symtable->table_kind;
  if (kind != globalsymtable && kind != staticsymtable) emit_message(parser_e_resourcestrings_can_only_static);
  const tblocktypeguard block_guard(bt_const);
  bool first = true;
  while (current_token == _ID) {
    const bool name_was_generic = pdecl_name_is_generic();
    const shortstring written = token_original_text;
    const tfileposinfo pos = current_token_position;
    consume_expected_token(_ID);
    if (!first && pdecl_generic_routine_follows(name_was_generic)) {
      generic_follows = true;
      break;
    }
    first = false;
    consume_expected_token(_EQ);
    tnode* n = parse_typed_expression(texprflags{ef_accept_equal});
    // A wide text or character is kept in the module's 8-bit string encoding.
    if ((n->nodetype == stringconstn && static_cast<tstringconstnode*>(n)->is_wide()) ||
        node_is_widechar_constant(n)) {
      wrap_in_type_conversion(n, current_ansistring_type());
      check_types_report_error(n);
    }
    const tfileposinfo saved = current_file_position;
    current_file_position = pos;
    tconstsym* sym = nullptr;
    if (n->nodetype == stringconstn && !static_cast<tstringconstnode*>(n)->is_wide()) {
      auto* c = static_cast<tstringconstnode*>(n);
      sym = tconstsymclass->construct_string(written, constresourcestring, pdecl_copy_text(c->as_text(), c->len),
                                             c->len, nullptr);
    } else if (n->nodetype == ordconstn && is_char_type(static_cast<tordconstnode*>(n)->typedef_)) {
      const char one = static_cast<char>(static_cast<tordconstnode*>(n)->value.uvalue);
      sym = tconstsymclass->construct_string(written, constresourcestring, pdecl_copy_text(&one, 1), 1, nullptr);
    } else if (n->nodetype != errorn) {
      emit_message(parser_e_illegal_expression);
    }
    current_file_position = saved;
    delete n;
    tsymoptions hints;
    pshortstring deprecation;
    parse_symbol_hint_directives(hints, deprecation);
    if (sym != nullptr) {
      sym->options += hints;
      sym->deprecation_message = std::move(deprecation);
      sym->visibility = symtable_stack->top->symtable->current_visibility;
      pdecl_insert(sym);
    }
    consume_expected_token(_SEMICOLON);
  }
}

// ---------------------------------------------------------------------------
// Labels.

shortstring label_name_of_digits(const shortstring& digits, bool by_value) {
  if (!by_value) return digits;
  std::string text = digits.str();
  const std::size_t first = text.find_first_not_of('0');
  // All zeros: the label is "0", not an empty name.
  if (first == std::string::npos) return shortstring("0");
  return shortstring(text.substr(first));
}

// In modes with gotos out of nested routines a label gets the jump buffer
// the goto returns through: a local of the routine, or a global variable.
void pdecl_add_label_jump_buffer(tlabelsym* label) {
  ttypesym* buffer_type = find_system_type_symbol(shortstring("JMP_BUF"));
  const shortstring name = shortstring("LABEL$_") + label->name_text();
  TSymtable* top = symtable_stack->top->symtable;
  tabstractvarsym* buffer = nullptr;
  if (top->table_kind == localsymtable) {
    buffer = tlocalvarsymclass->construct(name, vs_value, buffer_type->type_def, tvaroptions());
  } else {
    buffer = tstaticvarsymclass->construct(name, vs_value, buffer_type->type_def, tvaroptions());
  }
  buffer->options += sp_internal;
  buffer->var_state = vs_written;
  top->insert_symbol(buffer, true);
  if (buffer->sym_kind == staticvarsym && current_asmdata != nullptr)
    nodeutils_class->allocate_static_variable(static_cast<tstaticvarsym*>(buffer));
  label->jump_buffer = buffer;
}

void parse_label_section() {
  consume_expected_token(_LABEL);
  if (!current_settings.module_switches.contains(cs_support_goto)) emit_message(sym_e_goto_label_not_supported);
  const bool by_value = current_settings.mode_switches.contains(m_iso) || current_settings.mode_switches.contains(m_extpas);
  const bool non_local = current_settings.mode_switches.contains(m_non_local_goto);
  for (;;) {
    if (current_token == _ID || current_token == _INTCONST) {
      const shortstring name =
          current_token == _ID ? token_original_text : label_name_of_digits(token_upper_text, by_value);
      // A label declared twice (the insertion reports it) keeps its first buffer.
      const bool declared = symtable_stack->top->symtable->find_plain(symbol_lookup_name(name)) != nullptr;
      tlabelsym* label = tlabelsymclass->construct(name);
      pdecl_insert(label);
      if (non_local && !declared) pdecl_add_label_jump_buffer(label);
    } else {
      consume_expected_token(_ID);
      return;
    }
    consume_expected_token(current_token);
    if (current_token == _SEMICOLON) break;
    consume_expected_token(_COMMA);
  }
  consume_expected_token(_SEMICOLON);
}

// ---------------------------------------------------------------------------
// Types.

namespace {

// A complete object type declared under its own name gets its virtual
// method table laid out at once.
void pdecl_lay_out_vmt(tobjectdef* def, ttypesym* sym) {
  if (def->type_sym != sym || def->object_options.contains(oo_is_forward)) return;
  TVMTBuilder builder(def);
  builder.generate_vmt();
}

// The class, interface or dispinterface declared ahead under that symbol,
// when the current token starts its body; nil otherwise.

tobjectdef* pdecl_forward_class_to_complete(TSymEntry* existing) {
  if (existing == nullptr || static_cast<tsym*>(existing)->sym_kind != typesym) return nullptr;
  if (current_token != _CLASS && current_token != _INTERFACE && current_token != _DISPINTERFACE &&
      current_token != _OBJCCLASS && current_token != _OBJCCATEGORY && current_token != _OBJCPROTOCOL)
    return nullptr;
  tdef* def = static_cast<ttypesym*>(existing)->type_def;
  if (def == nullptr || def->def_kind != objectdef) return nullptr;
  auto* object = static_cast<tobjectdef*>(def);
  if (!object->object_options.contains(oo_is_forward) || !is_reference_kind_object_or_dispinterface_type(object))
    return nullptr;
  return object;
}

// The system unit's records that the compiler itself uses, recognised by
// name while the system unit is compiled: the GUID (only with its size of
// 16 bytes), the jump buffer and the exception frame.
void pdecl_take_system_record(const shortstring& upper, tdef* def) {
  if (!current_settings.module_switches.contains(cs_compilesystem) || def->def_kind != recorddef) return;
  auto* record = static_cast<trecorddef*>(def);
  auto take = [record](trecorddef*& global) {
    if (global == nullptr) global = record;
  };
  if (upper == "TGUID" && record->byte_size() == 16)
    take(guid_record_type);
  else if (upper == "JMP_BUF")
    take(jmp_buf_record_type);
  else if (upper == "TEXCEPTADDR")
    take(exception_address_record_type);
}

// A generic type entry after its "=": the plain name gets a dummy that
// stands for the generics of that name, the definition is read with the
// parameters, which its reader puts into its own table, and its tokens are
// recorded for the specialisations.
void pdecl_read_generic_type_entry(const shortstring& written, const shortstring& plain_written,
                                   const tfileposinfo& pos, TKZHashObjectList* params) {
  TSymtable* top = symtable_stack->top->symtable;
  const shortstring plain_upper = symbol_lookup_name(plain_written);
  TSymEntry* plain = top->find_plain(plain_upper);
  ttypesym* dummy = nullptr;
  bool new_dummy = false;
  if (plain != nullptr) {
    if (current_settings.mode_switches.contains(m_delphi)) {
      static_cast<tsym*>(plain)->options += sp_generic_dummy;
      record_generic_dummy(static_cast<tsym*>(plain));
    } else {
      // Outside mode delphi one name has one generic: a second one of
      // another parameter count is a duplicate as well.
      emit_message1_at(pos, sym_e_duplicate_identifier, written.str());
    }
  } else {
    auto* undefined = create<tundefineddef>(true);
    dummy = ttypesymclass->construct(plain_written, undefined);
    dummy->options += sp_generic_dummy;
    dummy->visibility = top->current_visibility;
    top->insert_symbol(dummy, true);
    undefined->type_sym = dummy;
    new_dummy = true;
  }
  const tfileposinfo saved = current_file_position;
  current_file_position = pos;
  ttypesym* sym = ttypesymclass->construct(written, error_definition);
  sym->visibility = top->current_visibility;
  top->insert_symbol(sym, true);
  current_file_position = saved;
  auto* buffer = create<tdynamicarray>(256);
  active_scanner->begin_token_capture(buffer);
  const std::int32_t errors_before = current_error_count();
  tdef* def = error_definition;
  // The parameters a reader did not take are freed here.
  auto free_unowned_parameters = [params]() {
    for (std::int32_t i = 0; i < params->item_count(); ++i) {
      auto* param = static_cast<tsym*>(static_cast<TObject*>(params->item_at(i)));
      if (param->owner == nullptr) delete param;
    }
    free_object(params);
  };
  try {
    def = read_type_definition(sym, nullptr, params);
  } catch (...) {
    if (active_scanner->is_capturing()) active_scanner->end_token_capture();
    free_object(buffer);
    free_unowned_parameters();
    throw;
  }
  if (active_scanner->is_capturing()) active_scanner->end_token_capture();
  // Only arrays, records, objects other than helpers and routine types can
  // be specialised.
  const bool can_be_generic =
      def != error_definition && def->options.contains(df_generic) &&
      (def->def_kind == arraydef || def->def_kind == recorddef || def->def_kind == procvardef ||
       (def->def_kind == objectdef && static_cast<tobjectdef*>(def)->object_kind != odt_helper));
  if (can_be_generic) {
    // A generic whose declaration had errors keeps no tokens: it is not
    // specialised, so that its messages are not repeated at each use.
    auto* stored = static_cast<tstoreddef*>(def);
    if (stored->generic_tokens == nullptr && current_error_count() == errors_before)
      stored->generic_tokens = buffer;
    else
      free_object(buffer);
    if (def->owner != nullptr) def->owner->set_option_upwards(sto_has_generic);
  } else {
    free_object(buffer);
    if (def != error_definition) {
      emit_message_at(pos, parser_e_type_cannot_generic);
      def = error_definition;
    }
  }
  free_unowned_parameters();
  if (def->type_sym == nullptr && def != error_definition) def->type_sym = sym;
  sym->type_def = def;
  if (dummy != nullptr && dummy->type_def != nullptr && dummy->type_def->def_kind == undefineddef &&
      !current_settings.mode_switches.contains(m_delphi))
    dummy->type_def = def;
  // The module knows the plain name as one of its generics from now on.
  if (new_dummy) record_generic_dummy(dummy);
  tsymoptions hints;
  pshortstring deprecation;
  parse_symbol_hint_directives(hints, deprecation);
  consume_expected_token(_SEMICOLON);
  sym->options += hints;
  if (deprecation) sym->deprecation_message = std::move(deprecation);
}

// A reference to a routine can refer to any kind of routine, so it is
// neither a method pointer nor nested; of the references only C blocks are
// implemented.
void pdecl_check_routine_reference(tprocvardef* def) {
  if (def->parameter_table->level > 2 || def->routine_options.contains(po_methodpointer))
    emit_message(type_e_subroutine_references_cannot_declared);
  else if (!def->routine_options.contains(po_is_block))
    emit_message(type_e_function_references_not_yet);
}

}  // namespace

tdef* find_generic_counterpart_type(const shortstring& name) {
  tdef* structure = current_structure_def;
  if (structure == nullptr || !structure->options.contains(df_specialization)) return nullptr;
  tdef* generic = static_cast<tstoreddef*>(structure)->generic_def;
  // A structure inside a specialisation that is no type entry of the
  // generic (an anonymous record) has no counterpart for its types.
  if (generic == nullptr) return nullptr;
  if (generic->def_kind != recorddef && generic->def_kind != objectdef) report_internal_error(2011052301);
  const shortstring upper = symbol_lookup_name(name);
  TSymtable* top = symtable_stack->top->symtable;
  if (top->table_kind == localsymtable) {
    auto* routine = static_cast<tdef*>(top->owning_def);
    if (routine == nullptr || routine->def_kind != procdef) report_internal_error(2011120701);
    tdef* generic_routine = static_cast<tstoreddef*>(routine)->generic_def;
    if (generic_routine == nullptr || generic_routine->def_kind != procdef) report_internal_error(2011120702);
    TSymtable* locals = static_cast<tprocdef*>(generic_routine)->local_table;
    TSymEntry* found = locals != nullptr ? locals->find_plain(upper) : nullptr;
    if (found != nullptr && static_cast<tsym*>(found)->sym_kind == typesym)
      return static_cast<ttypesym*>(found)->type_def;
  }
  TSymtable* members = static_cast<tabstractrecorddef*>(generic)->member_table;
  TSymEntry* found = members != nullptr ? members->find_plain(upper) : nullptr;
  if (found != nullptr && static_cast<tsym*>(found)->sym_kind == typesym)
    return static_cast<ttypesym*>(found)->type_def;
  // A faulty generic may lack the entry; the replay repeats its messages.
  if (current_error_count() > 0) return nullptr;
  report_internal_error(2011052302);
}

namespace {

// The kind of a class declared ahead that the body starting at the current
// token completes.
tobjecttyp pdecl_forward_class_kind() {
  switch (current_token) {
    case _DISPINTERFACE:
      return odt_dispinterface;
    case _INTERFACE:
      switch (current_settings.interface_type) {
        case it_interfacecom:
          return odt_interfacecom;
        case it_interfacecorba:
          return odt_interfacecorba;
        case it_interfacejava:
          return odt_interfacejava;
        default:
          break;
      }
      report_internal_error(2010122611);
    case _OBJCCLASS:
    case _OBJCCATEGORY:
      return odt_objcclass;
    case _OBJCPROTOCOL:
      return odt_objcprotocol;
    default:
      return odt_class;
  }
}

// The body of a class declared ahead completes that class in place.
void pdecl_complete_forward_class(tobjectdef* forward, ttypesym* sym, const shortstring& written) {
  const tobjecttyp kind = pdecl_forward_class_kind();
  consume_expected_token(current_token);
  parse_object_declaration(kind, written, sym, find_generic_counterpart_type(written), nullptr, forward, ht_none);
  tsymoptions hints;
  pshortstring deprecation;
  parse_symbol_hint_directives(hints, deprecation);
  sym->options += hints;
  if (deprecation) sym->deprecation_message = std::move(deprecation);
  consume_expected_token(_SEMICOLON);
  pdecl_lay_out_vmt(forward, sym);
}

// `type T`: a distinct copy of the type read, with an ansi string's code
// page; a copied reference to a type declared later takes the original's
// place among the pending forward types.
tdef* pdecl_distinct_type(tdef* def, TKZObjectList& pending) {
  tstoreddef* copy = static_cast<tstoreddef*>(def)->make_distinct_copy();
  if (copy == nullptr) return def;
  copy->options += df_unique;
  if (copy->def_kind == stringdef && static_cast<tstringdef*>(copy)->string_kind == st_ansistring &&
      current_token == _LKLAMMER) {
    consume_expected_token(_LKLAMMER);
    tconstoperand cp = parse_constant_operand();
    std::uint16_t code_page = 0;
    if (cp.kind == tconstoperandkind::ordinal && cp.value.svalue >= 0 && cp.value.svalue <= 65535)
      code_page = static_cast<std::uint16_t>(cp.value.svalue);
    else if (cp.kind == tconstoperandkind::ordinal)
      emit_message(parser_e_invalid_codepage);
    else if (cp.kind != tconstoperandkind::none)
      emit_message(parser_e_illegal_expression);
    static_cast<tstringdef*>(copy)->code_page = code_page;
    consume_expected_token(_RKLAMMER);
  }
  if ((copy->def_kind == pointerdef || copy->def_kind == classrefdef) &&
      static_cast<tabstractpointerdef*>(copy)->pointed_def->def_kind == forwarddef) {
    // The copy stands for the reference read: only the copy's target is resolved.
    auto* original = static_cast<tabstractpointerdef*>(def);
    if (original->pointed_def != static_cast<tabstractpointerdef*>(copy)->pointed_def) {
      free_object(original->pointed_def);
      original->pointed_def = error_definition;
    }
    pending.remove_object(def);
    pending.append(copy);
  }
  return copy;
}

// The end of a type entry: hints and `;`; a routine type's directives and
// calling convention; an object type's method table laid out.
void pdecl_finish_type_entry(ttypesym* sym, tdef* def) {
  tsymoptions hints;
  pshortstring deprecation;
  if (def->def_kind == procvardef && def->type_sym == sym) {
    // A routine type: hints and `;`, then its directives and convention.
    bool semicolon_read = false;
    if (!is_routine_directive(true)) {
      parse_symbol_hint_directives(hints, deprecation);
      consume_expected_token(_SEMICOLON);
      semicolon_read = true;
    }
    parse_procvar_type_directives(sym);
    auto* routine_type = static_cast<tprocvardef*>(def);
    const bool reference = routine_type->routine_options.contains(po_is_function_ref);
    if (reference) pdecl_check_routine_reference(routine_type);
    handle_calling_convention(routine_type, hcc_all_flags);
    if (reference && routine_type->routine_options.contains(po_is_block) &&
        routine_type->calling_convention != pocall_cdecl && routine_type->calling_convention != pocall_mwpascal)
      emit_message(type_e_c_block_reference_must);
    if (parse_symbol_hint_directives(hints, deprecation) || !semicolon_read) consume_token_if(_SEMICOLON);
  } else {
    parse_symbol_hint_directives(hints, deprecation);
    consume_expected_token(_SEMICOLON);
    if (def->def_kind == objectdef) pdecl_lay_out_vmt(static_cast<tobjectdef*>(def), sym);
  }
  sym->options += hints;
  if (deprecation) sym->deprecation_message = std::move(deprecation);
}

}  // namespace

void parse_type_entries(bool in_structure, bool& generic_follows) {
  const tblocktypeguard block_guard(bt_type);
  const ttypesectionguard section_guard;
  generic_follows = false;
  bool first = true;
  while (current_token == _ID) {
    const bool name_was_generic = pdecl_name_is_generic();
    shortstring upper = token_upper_text;
    shortstring written = token_original_text;
    tfileposinfo pos = current_token_position;
    consume_expected_token(_ID);
    if (!first && pdecl_generic_routine_follows(name_was_generic)) {
      generic_follows = true;
      break;
    }
    bool is_generic = false;
    if (name_was_generic && current_token == _ID) {
      upper = token_upper_text;
      written = token_original_text;
      pos = current_token_position;
      consume_expected_token(_ID);
      is_generic = true;
    } else if (current_settings.mode_switches.contains(m_delphi) &&
               (current_token == _LT || current_token == _LSHARPBRACKET)) {
      is_generic = true;
    }
    first = false;
    TKZHashObjectList* generic_params = nullptr;
    const shortstring plain_written = written;
    if (is_generic) {
      if (parsing_generic) emit_message(parser_f_declaration_generic_inside_another);
      consume_expected_token(current_token == _LT ? _LT : _LSHARPBRACKET);
      generic_params = parse_generic_parameters(true);
      consume_expected_token(current_token == _GT ? _GT : _RSHARPBRACKET);
      const std::string count = "$" + std::to_string(generic_params->item_count());
      upper += count;
      written += count;
    }
    consume_expected_token(_EQ);
    bool is_unique = false;
    if (current_token == _TYPE) {
      consume_expected_token(_TYPE);
      is_unique = true;
    }
    if (is_generic) {
      pdecl_read_generic_type_entry(written, plain_written, pos, generic_params);
      if (in_structure && pdecl_structure_stop()) break;
      continue;
    }
    // The Macintosh object model: `object` declares a class.
    if (current_token == _OBJECT && current_settings.mode_switches.contains(m_mac)) current_token = _CLASS;
    TSymtable* top = symtable_stack->top->symtable;
    TSymEntry* existing = top->find_plain(upper);
    if (tobjectdef* forward = pdecl_forward_class_to_complete(existing)) {
      pdecl_complete_forward_class(forward, static_cast<ttypesym*>(existing), written);
      if (in_structure && pdecl_structure_stop()) break;
      continue;
    }
    if (existing != nullptr && static_cast<tsym*>(existing)->sym_kind == typesym)
      emit_message1(parser_h_type_redefinition, written.str());
    const tfileposinfo saved = current_file_position;
    current_file_position = pos;
    ttypesym* sym = ttypesymclass->construct(written, error_definition);
    sym->visibility = top->current_visibility;
    top->insert_symbol(sym, true);
    current_file_position = saved;
    tdef* def = read_type_definition(sym, find_generic_counterpart_type(written), nullptr, &is_unique);
    if (def->type_sym != nullptr && def->type_sym != sym) sym->options += sp_explicitrename;
    if (is_unique && def != error_definition) def = pdecl_distinct_type(def, *pending_type_list());
    if (def->type_sym == nullptr) def->type_sym = sym;
    sym->type_def = def;
    pdecl_take_system_record(upper, def);
    pdecl_finish_type_entry(sym, def);
    if (in_structure && pdecl_structure_stop()) break;
  }
  resolve_type_forwards();
}

void parse_type_section(bool& generic_follows) {
  consume_expected_token(_TYPE);
  parse_type_entries(false, generic_follows);
}

// ---------------------------------------------------------------------------
// Variables.

void parse_var_section(bool& generic_follows) {
  consume_expected_token(_VAR);
  parse_var_entries(tvar_dec_options{vd_check_generic}, generic_follows);
}

void parse_threadvar_section(bool& generic_follows) {
  consume_expected_token(_THREADVAR);
  generic_follows = false;
  const TSymtabletype kind = symtable_stack->top->symtable->table_kind;
  if (kind != globalsymtable && kind != staticsymtable) emit_message(parser_e_threadvars_can_only_static);
  if (!features.contains(f_threading)) {
    emit_message1(parser_f_use_unsupported_feature, "THREADING");
    throw ECompilerAbort();
  }
  parse_var_entries(tvar_dec_options{vd_threadvar, vd_check_generic}, generic_follows);
}

}  // namespace qxc
