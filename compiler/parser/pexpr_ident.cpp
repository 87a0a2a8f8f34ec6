// Identifiers in expressions: what the symbol behind a name makes, the
// implicit `self` of members, type names and casts, and Type.Member
// references of the type reader.
#include "codegen/procinfo.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "parser/pgentype.h"
#include "parser/psub.h"
#include "parser/specialization.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

tnode* pexpr_ident_error() { return errornode_class->create_error_node(); }

// The definition kinds a specialisation in an expression builds as a type.
bool pexpr_ident_is_specialisable_type(const tdef* def) {
  // A procdef is missing on purpose: it falls to the default and pexpr_ident_finish_specialisation
  // handles it apart, since a routine is not built at this point.
  switch (def->def_kind) {
    case arraydef:
    case recorddef:
    case objectdef:
    case procvardef:
      return true;
    default:
      return false;
  }
}

// The result of a first phase in an expression: a built type's symbol, a
// generic routine's symbol (in a body only; the context stays for the
// call), or the error symbol.  False on failure.
bool pexpr_ident_finish_specialisation(tdef* def, tsym*& sym, TSymtable*& table, tspecializationcontext*& context,
                                       std::int32_t internal_error) {
  // A null context counts as failure even when a definition came back, because both ways below
  // need it. Freeing and clearing it here leaves the caller nothing to release.
  if (def == error_definition || context == nullptr) {
    free_object(context);
    context = nullptr;
    sym = error_symbol;
    table = nullptr;
    return false;
  }
  // A type is built at once, so its context is used up and freed whether or not the build worked.
  // Only the routine way below returns with the context still set.
  if (pexpr_ident_is_specialisable_type(def)) {
    def = build_specialization(context, def, false, shortstring());
    free_object(context);
    context = nullptr;
    // The result is handed on as a symbol, so a built definition without a type symbol is as
    // useless as the error definition.
    if (def == error_definition || def->type_sym == nullptr) {
      sym = error_symbol;
      table = nullptr;
      return false;
    }
    sym = def->type_sym;
    table = sym->owner;
    return true;
  }
  // A routine's generic is only named here. On success the context stays non-null and the caller
  // must pass it to read_member or build_routine_call, which take it over.
  if (def->def_kind == procdef) {
    if (block_type != bt_body) {
      emit_message(parser_e_illegal_expression);
      free_object(context);
      context = nullptr;
      sym = error_symbol;
      table = nullptr;
      return false;
    }
    sym = static_cast<tprocdef*>(def)->routine_symbol;
    // The table recorded in the context wins over the symbol's owner. pexpr_ident_routine later
    // looks at the kind of this table to choose between a method call and a plain call.
    table = context->generic_symtable != nullptr ? context->generic_symtable : sym->owner;
    return true;
  }
  // Neither a buildable type nor a routine. Each caller passes a number of its own, so the report
  // tells which one came here.
  report_internal_error(internal_error);
}

// Whether the dummy names the generic being declared or one enclosing it,
// which its own declaration may name without arguments.
bool pexpr_ident_names_generic_in_declaration(const tsym* dummy) {
  if (structure_named_in_own_declaration(dummy) != nullptr) return true;
  // Walks outwards from the generic being declared. With TInner declared inside the generic
  // TOuter, the first round compares the name with TInner and the second with TOuter, so both may
  // be named plainly.
  for (tdef* d = current_generic_def; d != nullptr;) {
    if (d->type_sym != nullptr) {
      shortstring base;
      std::int32_t count = 0;
      // The parameter count is split off and not compared, so the dummy matches on the base name
      // alone, whatever number of parameters the declaration has.
      split_generic_count(d->type_sym->lookup_name(), base, count);
      if (base == dummy->lookup_name()) return true;
    }
    TSymtable* owner = d->owner;
    // Only a structure's table leads to an enclosing definition. A generic owned by any other kind
    // of table is the outermost one, and the walk ends.
    if (owner == nullptr || (owner->table_kind != ObjectSymtable && owner->table_kind != recordsymtable)) break;
    d = static_cast<tdef*>(owner->owning_def);
  }
  return false;
}

// The generic dummy of the generic routine whose result the symbol names
// (the alias of the routine's name in its body, or in a specialisation's);
// nil for any other symbol.
tsym* pexpr_ident_generic_of_result_alias(tsym* sym) {
  if (sym == nullptr || sym->sym_kind != absolutevarsym) return nullptr;
  auto* alias = static_cast<tabstractvarsym*>(sym);
  // Both the alias and the Result variable carry vo_is_funcret; vo_is_result tells them apart.
  // Result must not match, because it does not name the routine.
  if (!alias->var_options.contains(vo_is_funcret) || alias->var_options.contains(vo_is_result)) return nullptr;
  TSymtable* owner = alias->owner;
  auto* routine = owner != nullptr ? static_cast<tdef*>(owner->owning_def) : nullptr;
  if (routine == nullptr || routine->def_kind != procdef) return nullptr;
  auto* generic = static_cast<tprocdef*>(routine);
  // In a specialisation's body the alias belongs to the specialised routine, so the step back to
  // its generic definition comes first; the generic parameters are then tested there.
  if (generic->options.contains(df_specialization) && generic->generic_def != nullptr &&
      generic->generic_def->def_kind == procdef)
    generic = static_cast<tprocdef*>(generic->generic_def);
  if (generic->generic_params == nullptr || generic->routine_symbol == nullptr ||
      generic->routine_symbol->owner == nullptr)
    return nullptr;
  // The dummy is looked up under the alias's name in the table that owns the routine symbol. An
  // ordinary type or routine of that name is turned down by the test that follows.
  auto* dummy = static_cast<tsym*>(generic->routine_symbol->owner->find_plain(sym->lookup_name()));
  if (dummy == nullptr || dummy->sym_kind != typesym || !dummy->options.contains(sp_generic_dummy)) return nullptr;
  return dummy;
}

// Skips a parenthesised list after a failed specialisation.
void pexpr_ident_skip_parenthesised() {
  // Does nothing when no list follows. Otherwise the arguments are parsed as usual and their tree
  // is thrown away, which leaves the parser behind the closing parenthesis.
  if (current_token != _LKLAMMER) return;
  consume_expected_token(_LKLAMMER);
  delete parse_call_parameters(false, false, _RKLAMMER);
  consume_expected_token(_RKLAMMER);
}

// A with table answers false here, so callers that accept one test for it separately. Null is
// allowed.
bool pexpr_ident_is_structure_table(const TSymtable* table) {
  return table != nullptr && (table->table_kind == ObjectSymtable || table->table_kind == recordsymtable);
}

// The table must not be null, and its owning definition must be a tdef; neither is checked.
tdef* pexpr_ident_table_structure(const TSymtable* table) { return static_cast<tdef*>(table->owning_def); }

// A plain odt_object answers false: handle_type_symbol_in_expression treats it like a record,
// whose members are read straight from the type node.
bool pexpr_ident_is_class_like(tdef* def) {
  if (def->def_kind != objectdef) return false;
  switch (static_cast<tobjectdef*>(def)->object_kind) {
    case odt_class:
    case odt_objcclass:
    case odt_javaclass:
    case odt_interfacejava:
    case odt_interfacecom:
    case odt_interfacecorba:
    case odt_dispinterface:
      return true;
    default:
      return false;
  }
}

// In these blocks a class name stays a bare type node and a generic is specialised on the spot. In
// a body the same names become a class reference load and a specialise node.
bool pexpr_ident_in_type_block() {
  return block_type == bt_type || block_type == bt_const_type || block_type == bt_var_type;
}

// The routine whose `self` members are reached through: the outermost one.
tprocdef* pexpr_ident_outermost_routine() {
  // Null when no routine is being compiled. Callers must test for it before they read the
  // routine's options.
  if (current_procinfo == nullptr) return nullptr;
  tprocinfo* outer = current_procinfo->outermost_routine();
  return outer != nullptr ? outer->procdef : nullptr;
}

// Answers for an instance self only. A class method answers false although it has a class as its
// self, so pexpr_ident_member_method_pointer tests for that case again.
bool pexpr_ident_routine_has_self(tprocdef* routine) {
  if (routine == nullptr || routine->owner_struct == nullptr) return false;
  if (routine->routine_options.contains(po_staticmethod) || routine->routine_options.contains(po_classmethod))
    return false;
  return routine->routine_kind != potype_operator && routine->routine_kind != potype_class_constructor &&
         routine->routine_kind != potype_class_destructor;
}

// A type node of the structure, wrapped in a class reference load for
// classes and objects.
tnode* pexpr_ident_structure_type_node(tdef* structure) {
  // A record keeps the bare type node; the class reference load is put only around an objectdef.
  tnode* n = typenode_class->create_type_node(structure);
  if (structure->def_kind == objectdef) n = loadvmtaddrnode_class->create_load_vmt_address(n);
  return n;
}

// The method pointer of a member found in a structure's own table.
tnode* pexpr_ident_member_method_pointer(tsym* sym, tdef* structure) {
  tdef* current = current_structure_def;
  // True when code in a nested structure names a member of an enclosing one, as code of
  // TOuter.TInner naming a member of TOuter. The self there is a TInner, so the member is reached
  // through the type TOuter instead, just as a static member is.
  const bool nested_reach = current != nullptr && current != structure && is_nested_within(current, structure);
  if (!nested_reach && !sym->options.contains(sp_static)) {
    tprocdef* outer = pexpr_ident_outermost_routine();
    if (outer == nullptr || pexpr_ident_routine_has_self(outer)) return make_self_load();
    // A class method's self is the class it was called for: a member
    // called from it sees that class, not the one declaring the method.
    if (outer->owner_struct != nullptr && outer->owner_struct->def_kind == objectdef &&
        outer->routine_options.contains(po_classmethod) && !outer->routine_options.contains(po_staticmethod) &&
        outer->routine_kind != potype_class_constructor && outer->routine_kind != potype_class_destructor)
      return make_self_load();
    // The routines left here, such as static methods, operators and class constructors, have no
    // self to load. The member is reached through the type that owns the routine.
    if (outer->owner_struct != nullptr) return pexpr_ident_structure_type_node(outer->owner_struct);
    return make_self_load();
  }
  if (structure->def_kind == recorddef) return typenode_class->create_type_node(structure);
  return pexpr_ident_structure_type_node(structure);
}

// The node of an absolute variable that names another variable.
tnode* pexpr_ident_absolute(tabsolutevarsym* sym, TSymtable* table) {
  // Only an absolute variable laid over another variable is expanded into that variable's nodes.
  // Any other kind is loaded by its own symbol.
  if (sym->abs_kind != tovar || sym->ref == nullptr) return loadnode_class->create_load(sym, table);
  tnode* n = nullptr;
  // The stored access path is turned back into nodes, so a variable declared absolute over a field
  // becomes an access to that field.
  property_access_list_to_node(n, nullptr, sym->ref);
  if (n == nullptr) return pexpr_ident_error();
  // The target keeps its place but is read with the type of the absolute variable: a byte laid
  // over a word gives the word's nodes converted to byte. nf_absolute marks this conversion apart
  // from an ordinary one.
  n = typeconvnode_class->create_internal_conversion(n, sym->var_def);
  n->flags.include(nf_absolute);
  return n;
}

// A label: its definition, or with `@` its address.
tnode* pexpr_ident_label(tlabelsym* label, bool address) {
  // Taking the address neither reads a colon nor marks the label as defined, so the definition may
  // come before or after it.
  if (address) {
    TSymtable* top = symtable_stack != nullptr ? symtable_stack->top_table() : nullptr;
    if (label->owner != nullptr && top != nullptr && label->owner->level != top->level)
      emit_message(parser_e_taking_address_labels_defined);
    return loadnode_class->create_load(label, label->owner);
  }
  consume_expected_token(_COLON);
  // A second definition is reported but still goes on: the label's code is then replaced by the
  // newer node.
  if (label->defined) emit_message(sym_e_label_already_defined);
  TSymtable* top = symtable_stack != nullptr ? symtable_stack->top_table() : nullptr;
  if (label->owner != nullptr && top != nullptr && label->owner->level != top->level) {
    // The levels differ when the label was declared in another nesting level than the code that
    // defines it. The routine then loses po_inline, and the start and end blocks of a unit may not
    // hold such a label at all.
    label->nonlocal = true;
    if (current_procinfo != nullptr && current_procinfo->procdef != nullptr) {
      tprocdef* routine = current_procinfo->procdef;
      routine->routine_options.exclude(po_inline);
      if (routine->routine_kind == potype_unitinit || routine->routine_kind == potype_unitfinalize)
        emit_message(sym_e_gotos_initialization_finalization_blocks);
    }
  }
  label->defined = true;
  tlabelnode* n = labelnode_class->create_label(nullptr, label);
  // Symbol and node refer to each other: the node was made with the label, and the label now finds
  // its place in the code through the node.
  label->code = n;
  return n;
}

// Whether the function-result variable stands for a recursive call here.
bool pexpr_ident_result_name_is_call() {
  // An opening parenthesis makes it a call in every mode: inside Fact, Fact(n - 1) recurses.
  // Without one the mode and the place decide.
  if (current_token == _LKLAMMER) return true;
  const tmodeswitches& modes = current_settings.mode_switches;
  const bool value_modes = modes.contains(m_delphi) || modes.contains(m_tp7) || modes.contains(m_mac) ||
                           modes.contains(m_iso) || modes.contains(m_extpas);
  // In these modes the bare name is a call where a value is read, but still the result variable
  // elsewhere. Inside Foo, Foo := 1 sets the result as long as neither flag is set.
  return value_modes && (in_parameter_list || in_value_context);
}

// An object counts as derived from itself, and a null object derives from nothing.
bool pexpr_ident_derives_from(tobjectdef* object, tdef* ancestor) {
  for (; object != nullptr; object = object->parent)
    if (object == ancestor) return true;
  return false;
}

// What the reader of an identifier found: the symbol and its table, and
// the name as read.
struct tpexpr_ident_found {
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // Set when a unit qualifier stood before the name. It becomes cnf_unit_specified on a plain call
  // and rules out reading the name as a named argument.
  bool unit_prefix = false;
  bool is_specialize = false;
  // The upper-case form, used for lookups; written keeps the spelling of the source for messages.
  shortstring name;
  shortstring written;
  tfileposinfo pos;
  // Set only while a routine's specialisation waits for its call. Whoever passes it on must clear
  // it, because parse_identifier_factor ends with an internal error when it is still set.
  tspecializationcontext* context = nullptr;

  // The symbol becomes the error symbol and not null, so later steps can read its kind without a
  // test. The context is left alone and must be released separately.
  void set_error() {
    sym = error_symbol;
    table = nullptr;
  }
};

// `specialize`, the name and a unit qualifier before it.  False (with the
// error node) when no name follows.
bool pexpr_ident_read_name(texprflags flags, tpexpr_ident_found& found, tnode*& node) {
  // Mode delphi writes specialisations without the keyword. With ef_had_specialize the caller has
  // already read it, so a second one is not accepted.
  const bool specialize_allowed = !current_settings.mode_switches.contains(m_delphi) &&
                                  !flags.contains(ef_had_specialize) &&
                                  (pexpr_ident_in_type_block() || block_type == bt_body);
  found.is_specialize = flags.contains(ef_had_specialize);
  if (specialize_allowed && current_id_token == _SPECIALIZE) {
    // The keyword arrives as an ordinary identifier token and is told apart only by
    // current_id_token, hence the _ID here.
    consume_expected_token(_ID);
    found.is_specialize = true;
    if (current_token != _ID) {
      // The current token is known not to be an identifier, so this call serves to report the
      // missing name.
      consume_expected_token(_ID);
      node = pexpr_ident_error();
      return false;
    }
  }
  if (flags.contains(ef_type_only))
    lookup_type_symbol(token_upper_text, found.sym, found.table);
  else
    lookup_symbol(token_upper_text, found.sym, found.table);
  ttoken next = _ID;
  found.name = token_upper_text;
  found.written = token_original_text;
  found.pos = current_token_position;
  // After the keyword no unit qualifier is resolved here. Otherwise a qualifier moves the reader
  // on to the name behind it, and the symbol and table change with it.
  if (!found.is_specialize)
    found.unit_prefix = resolve_unit_qualifier(found.sym, found.table, next, true, specialize_allowed,
                                               found.is_specialize, token_upper_text);
  // A token other than NOTOKEN is the name itself, still unread, so text and position are taken
  // again before it is consumed: behind a qualifier they differ from those taken above. With
  // NOTOKEN the earlier values stand.
  if (next != NOTOKEN) {
    found.name = token_upper_text;
    found.written = token_original_text;
    found.pos = current_token_position;
    consume_expected_token(next);
  }
  return true;
}

// A specialisation named with `specialize`, or a generic's dummy named
// without one: the symbol it stands for.
void pexpr_ident_resolve_generic(tpexpr_ident_found& found) {
  // In mode delphi a generic function's name followed by type arguments in
  // its own body calls a specialisation; without them it is the result.
  if (!found.is_specialize && current_settings.mode_switches.contains(m_delphi) &&
      (current_token == _LT || current_token == _LSHARPBRACKET))
    if (tsym* dummy = pexpr_ident_generic_of_result_alias(found.sym)) {
      // The dummy is a type symbol, so the name now goes to pexpr_ident_type, which makes the
      // specialise node for it. The table must change too, as the alias lives in the routine's own
      // table.
      found.sym = dummy;
      found.table = dummy->owner;
    }
  tsym* sym = found.sym;
  if (found.is_specialize) {
    if (sym == nullptr) {
      report_identifier_not_found_at(found.pos, found.written);
      found.set_error();
    } else if (current_token == _NE) {
      // `<>` outside a type block is one token: an empty argument list.
      emit_message(type_e_type_identifier_expected);
      consume_expected_token(_NE);
      found.set_error();
    } else {
      // No definition is passed, so the generic is found by its written name.
      tdef* generic = find_generic_for_specialization(found.context, nullptr, nullptr, found.written, found.pos);
      // The answer can be ignored: on failure the symbol has already become the error symbol and
      // the context is gone.
      pexpr_ident_finish_specialisation(generic, found.sym, found.table, found.context, 2015061204);
    }
  } else if (sym != nullptr && sym->sym_kind == typesym && sym->options.contains(sp_generic_dummy) &&
             !pexpr_ident_names_generic_in_declaration(sym)) {
    const bool bracket = current_token == _LT || current_token == _LSHARPBRACKET;
    const tdef* type = static_cast<ttypesym*>(sym)->type_def;
    // In mode delphi, TList<Integer> is not a plain use and is left for pexpr_ident_type, and
    // neither is TList when the dummy also stands for a real type. Only a bare name with an
    // undefined type is. In the other modes a dummy without the keyword is a plain use even before
    // a bracket.
    const bool plain_use = current_settings.mode_switches.contains(m_delphi)
                               ? !bracket && type != nullptr && type->def_kind == undefineddef
                               : true;
    if (plain_use) {
      // Another symbol of the same name may be what is meant. Getting null or the dummy itself
      // back means that only the generic exists, which cannot be used without arguments.
      tsym* resolved = resolve_generic_dummy(found.name);
      if (resolved != nullptr && resolved != sym) {
        found.sym = resolved;
        found.table = resolved->owner;
      } else {
        emit_message_at(found.pos, parser_e_generics_without_specialization_cannot);
        found.set_error();
      }
    }
  }
}

// A name not found, the hints of the symbol found, the current function's
// name standing for a recursive call, and a routine type's parameter, which
// names no variable.
void pexpr_ident_check_found(tpexpr_ident_found& found) {
  tsym* sym = found.sym;
  // This is where a null symbol from the lookup ends; from here on the symbol can be read without
  // a test.
  if (sym == nullptr) {
    report_identifier_not_found_at(found.pos, found.written);
    found.set_error();
  } else if (!found.is_specialize && !(sym->sym_kind == typesym && sym->options.contains(sp_generic_dummy) &&
                                       (current_token == _LT || current_token == _LSHARPBRACKET))) {
    // Given at the position of the name, as the token has moved on. A dummy with type arguments
    // still ahead is left out, because it is not the symbol that will be used in the end.
    emit_symbol_hints_at(sym, sym->options, sym->deprecation_message, found.pos);
  }
  // Read again, since the error path above may have replaced it.
  sym = found.sym;
  if (sym->sym_kind == localvarsym || sym->sym_kind == paravarsym || sym->sym_kind == absolutevarsym) {
    auto* var = static_cast<tabstractvarsym*>(sym);
    // Result is left out, so Result(…) does not turn into a recursive call, while the routine's
    // own name does.
    if (var->var_options.contains(vo_is_funcret) && !var->var_options.contains(vo_is_result) &&
        pexpr_ident_result_name_is_call()) {
      TSymtable* owner = var->owner;
      auto* routine = owner != nullptr ? static_cast<tdef*>(owner->owning_def) : nullptr;
      if (routine == nullptr || routine->def_kind != procdef ||
          static_cast<tprocdef*>(routine)->routine_symbol == nullptr) {
        emit_message(parser_e_illegal_expression);
        found.set_error();
      } else {
        auto* pd = static_cast<tprocdef*>(routine);
        // With the routine's symbol in place of the variable, parse_identifier_factor takes the
        // path of a call.
        found.sym = pd->routine_symbol;
        found.table = pd->routine_symbol->owner;
      }
    }
  }
  sym = found.sym;
  // The parameters of a real routine belong to a procdef and pass; those of a routine type belong
  // to a procvardef and have no storage to load.
  if (sym->sym_kind == paravarsym && sym->owner != nullptr && sym->owner->owning_def != nullptr &&
      static_cast<tdef*>(sym->owner->owning_def)->def_kind == procvardef) {
    emit_message_at(found.pos, parser_e_illegal_expression);
    found.set_error();
  }
}

// A variable or field: its load, or a member of the structure of `self` or
// of a `with`.
void pexpr_ident_variable(const tpexpr_ident_found& found, bool address, tnode*& node, bool& again) {
  tabstractrecorddef* structure = nullptr;
  tnode* method_pointer = nullptr;
  if (implicit_member_context(found.sym, found.table, method_pointer, structure)) {
    // The symbol's owner is tested and not the table found: a field found through a with has a
    // with table there, although it belongs to a structure.
    if (pexpr_ident_is_structure_table(found.sym->owner)) {
      // read_member takes the node as the base of the access and replaces it with the result, so
      // it must be set first.
      node = method_pointer;
      read_member(structure, address, found.sym, node, again, tcallnodeflags{}, nullptr);
    } else {
      node = subscriptnode_class->create_field_access(static_cast<tfieldvarsym*>(found.sym), method_pointer);
    }
  } else {
    node = loadnode_class->create_load(found.sym, found.table);
  }
}

// A type name: a cast, a type node or, in mode delphi, a specialisation.
void pexpr_ident_type(const tpexpr_ident_found& found, bool address, tnode*& node, bool& again) {
  tsym* sym = found.sym;
  auto* type_sym = static_cast<ttypesym*>(sym);
  tdef* def = type_sym->type_def;
  // A generic's plain name inside its declaration and its methods stands
  // for the generic, or in a specialisation for that.
  if (sym->options.contains(sp_generic_dummy) && current_token != _LT && current_token != _LSHARPBRACKET)
    if (tdef* own = structure_named_in_own_declaration(sym)) def = own;
  if (def == nullptr) {
    // The node stays null here, which is why parse_identifier_factor tests it before setting its
    // position.
    again = false;
    return;
  }
  if (def == variant_type || def == olevariant_type) {
    auto* module = static_cast<tmodule*>(symbol_current_module != nullptr ? symbol_current_module() : nullptr);
    // Outside the system unit, which holds the variant types.
    if (module != nullptr && system_unit_symtable != nullptr) {
      // The position is stored only while the flag is still clear. Setting the flag first would
      // lose the place of the first use.
      if ((module->flags & mf_uses_variants) == 0) module->first_variant_use = found.pos;
      module->flags |= mf_uses_variants;
    }
  }
  if (current_settings.mode_switches.contains(m_delphi) && sym->options.contains(sp_generic_dummy) &&
      (current_token == _LT || current_token == _LSHARPBRACKET)) {
    if (!pexpr_ident_in_type_block()) {
      // In a body `<` may also be a comparison, so the arguments stay unread and the node carries
      // the symbol on to whoever reads them.
      node = specializenode_class->create_specialize(nullptr, address ? 1 : 0, sym);
      return;
    }
    tsym* special = sym;
    TSymtable* special_table = found.table;
    tspecializationcontext* type_context = nullptr;
    // Finding a routine is a failure too, as only a type fits in a type block.
    if (!specialise_symbol_in_expression(special, special_table, type_context, found.written) ||
        special->sym_kind != typesym) {
      // A routine symbol comes back with its context still set, and nothing will call it here, so
      // it is released now.
      free_object(type_context);
      node = pexpr_ident_error();
      // A cast's parenthesis after the failed name would otherwise be read as something new and
      // raise further errors.
      pexpr_ident_skip_parenthesised();
      again = false;
      return;
    }
    node = handle_type_symbol_in_expression(static_cast<ttypesym*>(special)->type_def, address, again,
                                            static_cast<ttypesym*>(special), false);
    return;
  }
  if (def == error_definition) {
    // The type is used inside its own declaration.
    emit_message1(type_e_type_not_completely_defined, found.written.str());
    node = pexpr_ident_error();
    again = false;
    return;
  }
  node = handle_type_symbol_in_expression(def, address, again, type_sym, false);
}

// A routine's name: a call, or its address, of a method through the
// structure it is found in, or of a plain routine.  Takes the context of a
// specialisation.
void pexpr_ident_routine(tpexpr_ident_found& found, bool address, tnode*& node, bool& again) {
  tsym* sym = found.sym;
  TSymtable* table = found.table;
  tabstractrecorddef* structure = nullptr;
  tnode* method_pointer = nullptr;
  if (pexpr_ident_is_structure_table(table) || (table != nullptr && table->table_kind == withsymtable)) {
    if (table->table_kind == withsymtable) {
      // The answer is not needed: a with table always gives true. The call fills in the structure
      // and a copy of the with expression.
      implicit_member_context(sym, table, method_pointer, structure);
      if (!pexpr_ident_is_structure_table(sym->owner)) report_internal_error(2007012006);
    } else {
      structure = static_cast<tabstractrecorddef*>(pexpr_ident_table_structure(table));
      tdef* current = current_structure_def;
      // Code in a nested structure has no self of the enclosing one, so the method is reached
      // through the enclosing type.
      if (current != nullptr && current != structure && is_nested_within(current, structure))
        method_pointer = loadvmtaddrnode_class->create_load_vmt_address(typenode_class->create_type_node(structure));
      else
        method_pointer = pexpr_ident_member_method_pointer(sym, structure);
    }
    node = method_pointer;
    read_member(structure, address, sym, node, again, tcallnodeflags{}, found.context);
    // read_member now has the context. Clearing the field keeps it from being passed on twice and
    // satisfies the check at the end of parse_identifier_factor.
    found.context = nullptr;
    return;
  }
  tcallnodeflags call_flags;
  if (found.unit_prefix) call_flags.include(cnf_unit_specified);
  // In @F[0] or @F.x the address belongs to the element or member, so F itself is called first.
  // The same holds for @F^ unless m_tp_procvar is set; with it the address of F is taken.
  bool wants_address = address && current_token != _LECKKLAMMER && current_token != _POINT;
  if (!current_settings.mode_switches.contains(m_tp_procvar)) wants_address = wants_address && current_token != _CARET;
  node = nullptr;
  build_routine_call(static_cast<tprocsym*>(sym), table, nullptr, wants_address, again, node, call_flags,
                     found.context);
  found.context = nullptr;
}

// A property: read through `self` or a `with`, or accessed as such.
void pexpr_ident_property(const tpexpr_ident_found& found, bool address, tnode*& node, bool& again) {
  tabstractrecorddef* structure = nullptr;
  tnode* method_pointer = nullptr;
  if (implicit_member_context(found.sym, found.table, method_pointer, structure)) {
    // A property reached through a structure or a with must belong to a structure, since
    // read_member needs one.
    if (!pexpr_ident_is_structure_table(found.sym->owner)) report_internal_error(2009111510);
    node = method_pointer;
    read_member(structure, address, found.sym, node, again, tcallnodeflags{}, nullptr);
  } else {
    // With no structure around it the property has no object to be read from, so the access starts
    // from a null node.
    node = nullptr;
    handle_property_access(static_cast<tpropertysym*>(found.sym), found.table, node);
  }
}

// A constant's node; a resource string is loaded as an ansi string.
tnode* pexpr_ident_constant(const tpexpr_ident_found& found) {
  auto* c = static_cast<tconstsym*>(found.sym);
  if (c->const_kind != constresourcestring) return create_constant_node_for_symbol(c);
  tnode* node = loadnode_class->create_load(found.sym, found.table);
  check_types_report_error(node);
  // Set after the type check, which works out a result type of its own and would otherwise have
  // the last word.
  node->resultdef = default_ansistring_type;
  return node;
}

}  // namespace

// Reads one name in three steps before the switch: the name and its qualifier, then generics, then
// the checks. Each step may replace the symbol, and the switch relies on the last one leaving it
// non-null. Whatever branch is taken, the node returned is the caller's.
void parse_identifier_factor(bool address, texprflags flags, tnode*& node, bool& again) {
  // Starts as true; branches that give up on the name clear it so that nothing more is read onto
  // their node.
  again = true;
  node = nullptr;
  if (current_token != _ID) {
    consume_expected_token(_ID);
    node = pexpr_ident_error();
    return;
  }
  tpexpr_ident_found found;
  if (!pexpr_ident_read_name(flags, found, node)) return;

  // `Name :=` inside the arguments of a dispatch call.
  if (!found.unit_prefix && !found.is_specialize && in_named_parameter && current_token == _ASSIGNMENT) {
    // Done before the name is checked, because an argument's name need not be a declared symbol
    // and would be reported as not found. The result is the upper-case name as a string constant;
    // the value after `:=` is left for the caller.
    last_argument_was_named = true;
    node = stringconstnode_class->create_from_shortstring(found.name);
    consume_expected_token(_ASSIGNMENT);
    return;
  }
  // Generics come first: the check gives the hints and looks at the symbol kind, and both must see
  // the symbol that is finally meant.
  pexpr_ident_resolve_generic(found);
  pexpr_ident_check_found(found);

  tsym* sym = found.sym;
  switch (sym->sym_kind) {
    case staticvarsym:
    case localvarsym:
    case paravarsym:
    case fieldvarsym:
      pexpr_ident_variable(found, address, node, again);
      break;
    case typesym:
      pexpr_ident_type(found, address, node, again);
      break;
    case procsym:
      pexpr_ident_routine(found, address, node, again);
      break;
    case constsym:
      node = pexpr_ident_constant(found);
      break;
    case enumsym: {
      auto* e = static_cast<tenumsym*>(sym);
      node = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(e->value), e->enum_def, true);
      break;
    }
    case errorsym:
      // No message here, as the error was reported when the symbol was replaced. An argument list
      // after the name is read and dropped, so that one unknown routine does not cause a string of
      // errors.
      node = pexpr_ident_error();
      if (current_token == _LKLAMMER) {
        consume_expected_token(_LKLAMMER);
        delete parse_call_parameters(false, false, _RKLAMMER);
        consume_expected_token(_RKLAMMER);
      }
      break;
    case syssym:
      node = parse_builtin_routine_call(static_cast<tinlinenumber>(static_cast<tsyssym*>(sym)->number),
                                        found.written, &found.pos);
      break;
    case labelsym:
      node = pexpr_ident_label(static_cast<tlabelsym*>(sym), address);
      break;
    case absolutevarsym:
      node = pexpr_ident_absolute(static_cast<tabsolutevarsym*>(sym), found.table);
      break;
    case propertysym:
      pexpr_ident_property(found, address, node, again);
      break;
    case undefinedsym:
      node = nothingnode_class->create_nothing();
      node->resultdef = cundefineddef->construct(true);
      break;
    default:
      emit_message(parser_e_illegal_expression);
      node = pexpr_ident_error();
      break;
  }
  // Only a routine's specialisation leaves a context, and the routine branch passes it on. One
  // that is still here would be lost.
  if (found.context != nullptr) report_internal_error(2015061207);
  // The current token may be far behind the name by now, so the node is moved back to it. An error
  // node keeps the position it was made with.
  if (node != nullptr && node->nodetype != errorn) node->pos = found.pos;
}

// Says whether the table reaches its symbols through an object, and gives the structure and the
// node to start from. For any other table it answers false, with a null structure and the node
// untouched.
bool implicit_member_context(tsym* sym, TSymtable* table, tnode*& node, tabstractrecorddef*& structure) {
  structure = nullptr;
  if (table == nullptr) return false;
  switch (table->table_kind) {
    case ObjectSymtable:
    case recordsymtable:
      structure = static_cast<tabstractrecorddef*>(pexpr_ident_table_structure(table));
      // A node passed in by the caller is kept; only a null one is filled.
      if (node == nullptr) node = pexpr_ident_member_method_pointer(sym, structure);
      return true;
    case withsymtable: {
      auto* with = static_cast<twithsymtable*>(table);
      structure = static_cast<tabstractrecorddef*>(pexpr_ident_table_structure(table));
      // Unlike above, a with brings its own object, so a node passed in would compete with it.
      if (node != nullptr) report_internal_error(2007012002);
      // Each access needs its own copy, since the with expression is used again for other members
      // and the trees made here are deleted on their own.
      if (with->with_node != nullptr) node = copy_node_tree(static_cast<tnode*>(with->with_node));
      return true;
    }
    default:
      return false;
  }
}

// The answer does not tell whether a node was made: a with over an object fills the node and still
// answers false. Callers must look at the node as well. A node already set is never replaced.
bool implicit_self_node(TSymtable* table, tnode*& node) {
  if (node != nullptr || table == nullptr) return false;
  switch (table->table_kind) {
    case withsymtable: {
      auto* with = static_cast<twithsymtable*>(table);
      tdef* def = pexpr_ident_table_structure(table);
      // A with over a record leaves the node null.
      if (def != nullptr && def->def_kind == objectdef && with->with_node != nullptr)
        node = copy_node_tree(static_cast<tnode*>(with->with_node));
      return false;
    }
    case ObjectSymtable:
    case recordsymtable: {
      tprocdef* outer = pexpr_ident_outermost_routine();
      if (current_procinfo == nullptr || outer == nullptr || pexpr_ident_routine_has_self(outer)) {
        node = make_self_load();
      } else if (outer->owner_struct != nullptr) {
        // The type is the one that owns the routine, which may differ from the structure of the
        // table, as with a member found in an ancestor.
        tnode* type = typenode_class->create_type_node(outer->owner_struct);
        node = table->table_kind == recordsymtable ? type : loadvmtaddrnode_class->create_load_vmt_address(type);
      } else {
        // Reached when the outermost routine belongs to no structure.
        node = make_self_load();
      }
      return true;
    }
    default:
      return false;
  }
}

// Replaces a generic's symbol and table by those of its specialisation, reading the arguments from
// the current token. After success the context is null for a type and still set for a routine,
// which the caller must then pass on.
bool specialise_symbol_in_expression(tsym*& sym, TSymtable*& table, tspecializationcontext*& context,
                                     const shortstring& written) {
  if (sym == nullptr) {
    emit_message1(sym_e_identifier_idents_no_member, written.str());
    sym = error_symbol;
    table = nullptr;
    return false;
  }
  if (sym->sym_kind != typesym && sym->sym_kind != procsym) {
    emit_message(type_e_type_identifier_expected);
    // Symbol, table and context keep their values on this failure, so a caller must go by the
    // answer and not by the symbol.
    return false;
  }
  tdef* generic = nullptr;
  shortstring name;
  if (sym->sym_kind == typesym) {
    generic = static_cast<ttypesym*>(sym)->type_def;
    // A dummy that stands for no definition of its own is found by its name.
    if (sym->options.contains(sp_generic_dummy) &&
        (generic == nullptr || generic == error_definition || generic->def_kind == undefineddef))
      name = sym->source_name();
  } else {
    auto* overloads = static_cast<tprocsym*>(sym)->overloads;
    // The first overload stands for the whole routine as the generic to look from.
    if (overloads != nullptr && overloads->item_count() > 0) generic = static_cast<tdef*>(overloads->item_at(0));
  }
  // Taken before the arguments are read, because the hints are given only once the specialised
  // symbol is known.
  const tfileposinfo pos = current_token_position;
  tdef* def = find_generic_for_specialization(context, generic, nullptr, name, pos);
  if (!pexpr_ident_finish_specialisation(def, sym, table, context, 2015070302)) return false;
  emit_symbol_hints_at(sym, sym->options, sym->deprecation_message, pos);
  return true;
}

// Decides by the token after the type name: a parenthesis makes a cast, a point on a record or
// object a member access. A class becomes a class reference, or with `@` and a point a method's
// address; the rest stays a type node.
tnode* handle_type_symbol_in_expression(tdef* def, bool address, bool& again, ttypesym* sym, bool ordinal_casts_only) {
  if (sym == nullptr) sym = static_cast<ttypesym*>(def->type_sym);
  // With ordinal_casts_only a parenthesis after any other type is left unread for the caller.
  if ((!ordinal_casts_only || is_ordinal_type(def)) && current_token == _LKLAMMER) {
    consume_expected_token(_LKLAMMER);
    // ef_accept_equal lets a comparison stand inside the cast, as in Boolean(a = b).
    tnode* value = parse_typed_expression(texprflags{ef_accept_equal});
    consume_expected_token_freeing(_RKLAMMER, value);
    // Tested after the operand is read, so the parser stands behind the cast either way; the
    // operand is then deleted, as no conversion takes it over.
    if (def->def_kind == objectdef && static_cast<tobjectdef*>(def)->helper_kind != ht_none) {
      emit_message(parser_e_objective_c_categories_object);
      delete value;
      return pexpr_ident_error();
    }
    return typeconvnode_class->create_explicit_conversion(value, def);
  }
  const bool record_like = def->def_kind == recorddef ||
                           (def->def_kind == objectdef && static_cast<tobjectdef*>(def)->object_kind == odt_object);
  if (current_token == _POINT && record_like) {
    consume_expected_token(_POINT);
    ttypenode* type_node = typenode_class->create_type_node(def);
    // The symbol is kept beside the definition, so the node still knows the name the type was
    // written with.
    type_node->typesym = sym;
    tnode* n = type_node;
    bool member_specialize = false;
    if (current_token == _ID && !current_settings.mode_switches.contains(m_delphi) &&
        current_id_token == _SPECIALIZE && (pexpr_ident_in_type_block() || block_type == bt_body)) {
      consume_expected_token(_ID);
      // Remembered until the member is found, since the keyword stands before the name, as in
      // TRec.specialize Foo<Integer>.
      member_specialize = true;
    }
    if (current_token != _ID) {
      emit_message(type_e_type_identifier_expected);
      delete n;
      again = false;
      return pexpr_ident_error();
    }
    tsym* member = nullptr;
    TSymtable* table = nullptr;
    tdef* current = current_structure_def;
    // Code of a descendant that names its ancestor, as TBase.Foo inside TDerived, looks the member
    // up as seen from the descendant. With `@`, for a record or from unrelated code, the type's
    // own lookup is used.
    if (current != nullptr && current != def && !address && def->def_kind == objectdef &&
        current->def_kind == objectdef && pexpr_ident_derives_from(static_cast<tobjectdef*>(current), def))
      lookup_class_member_visible_from(def, current, token_upper_text, tsymbol_search_flags{}, member, table);
    else
      lookup_own_member(def, token_upper_text, member, table);
    if (member == nullptr) {
      emit_message1(sym_e_identifier_idents_no_member, token_original_text.str());
      // The unknown name is skipped after the message, so the parser does not stop at it again.
      consume_expected_token(_ID);
      delete n;
      again = false;
      return pexpr_ident_error();
    }
    if (member_specialize) {
      // Copied before the name is consumed, as the token text then belongs to the next token.
      const shortstring member_written = token_original_text;
      consume_expected_token(_ID);
      tspecializationcontext* member_context = nullptr;
      if (!specialise_symbol_in_expression(member, table, member_context, member_written)) {
        delete n;
        again = false;
        return pexpr_ident_error();
      }
      read_member(static_cast<tabstractrecorddef*>(def), address, member, n, again, tcallnodeflags{}, member_context);
      return n;
    }
    // Given before the name is consumed, while the current position is still that of the member.
    emit_symbol_hints_at(member, member->options, member->deprecation_message, current_token_position);
    consume_expected_token(_ID);
    // The arguments stay unread and the type node goes along as the qualifier.
    // parse_qualified_type_reference picks up such a node and reads them.
    if (member->sym_kind == typesym && member->options.contains(sp_generic_dummy) &&
        (current_token == _LT || current_token == _LSHARPBRACKET))
      return specializenode_class->create_specialize(n, address ? 1 : 0, member);
    read_member(static_cast<tabstractrecorddef*>(def), address, member, n, again, tcallnodeflags{}, nullptr);
    return n;
  }
  if (pexpr_ident_is_class_like(def)) {
    const bool java_interface = static_cast<tobjectdef*>(def)->object_kind == odt_interfacejava;
    // A point without `@` is not read here: the class reference is returned and the postfix
    // operators read the member. A Java interface takes this way even with `@`.
    if (!address || current_token != _POINT || java_interface) {
      ttypenode* type_node = typenode_class->create_type_node(def);
      type_node->typesym = sym;
      // A reader of types accepts only a type node as its result, so the class reference load
      // would turn a valid name into an error there.
      if (pexpr_ident_in_type_block()) return type_node;
      return loadvmtaddrnode_class->create_load_vmt_address(type_node);
    }
    // @TClass.Method
    consume_expected_token(_POINT);
    tsym* member = nullptr;
    TSymtable* table = nullptr;
    // Without an identifier the member stays null, and the same message covers both cases.
    if (current_token == _ID) lookup_own_member(def, token_upper_text, member, table);
    if (member == nullptr) {
      emit_message1(sym_e_identifier_idents_no_member, token_original_text.str());
      consume_expected_token(_ID);
      again = false;
      return pexpr_ident_error();
    }
    emit_symbol_hints(member, member->options, member->deprecation_message);
    consume_expected_token(_ID);
    ttypenode* type_node = typenode_class->create_type_node(def);
    type_node->typesym = sym;
    tnode* n = type_node;
    // With `^` or a point behind the name the method itself is used, not just its address, and it
    // is then reached through the class reference.
    if (member->sym_kind == procsym && (current_token == _CARET || current_token == _POINT) &&
        !pexpr_ident_in_type_block())
      n = loadvmtaddrnode_class->create_load_vmt_address(n);
    read_member(static_cast<tabstractrecorddef*>(def), address, member, n, again, tcallnodeflags{}, nullptr);
    return n;
  }
  // Ordinals, strings, arrays and the other remaining types. A point after one of them is left
  // unread.
  ttypenode* type_node = typenode_class->create_type_node(def);
  type_node->typesym = sym;
  return type_node;
}

bool with_table_on_stack() {
  if (symtable_stack == nullptr) return false;
  // The whole stack is searched, because other tables may lie on top of the with table.
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next)
    if (item->symtable != nullptr && item->symtable->table_kind == withsymtable) return true;
  return false;
}

// Takes the type read so far and replaces it by the type its qualifiers lead to. It must not be
// null on entry, and on return it is a type or the error definition.
void parse_qualified_type_reference(tdef*& def) {
  if (def == nullptr) report_internal_error(2011053001);
  bool again = true;
  tnode* n = typenode_class->create_type_node(def);
  // Kept and put back below, so that reading the qualifiers cannot leave the caller in another
  // kind of block.
  const tblock_type old_block = block_type;
  parse_postfix_operators(n, again, false);
  // Outer.Name<...> in mode delphi: the member is specialised here, then
  // the qualifiers after it follow.
  if (n->nodetype == specializen && (current_token == _LT || current_token == _LSHARPBRACKET)) {
    tsym* generic_sym = static_cast<tspecializenode*>(n)->sym;
    tdef* generic = nullptr;
    // A symbol that is not a type leaves the generic null.
    if (generic_sym->sym_kind == typesym) generic = static_cast<ttypesym*>(generic_sym)->type_def;
    const tfileposinfo pos = current_token_position;
    n = parse_inline_specialisation(generic, n, pos, nullptr, nullptr, nullptr);
  }
  block_type = old_block;
  // Outer.Inner ends in a type node and gives Inner; Outer.SomeConst ends in another node and
  // gives the error definition, without a message from here. The definition is read before the
  // node is deleted.
  def = n->nodetype == typen ? static_cast<ttypenode*>(n)->typedef_ : static_cast<tdef*>(error_definition);
  delete n;
}

}  // namespace qxc
