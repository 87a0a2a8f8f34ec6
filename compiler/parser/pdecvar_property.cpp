// Property declarations: global properties and the property members of
// records, objects, classes, interfaces and helpers.
#include <algorithm>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/comphook.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "parser/parsetokens.h"
#include "parser/pparautl.h"
#include "parser/pdecvar.h"
#include "parser/pexpr.h"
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

// The property's default when it has none.
constexpr std::int32_t pdecprop_no_default = static_cast<std::int32_t>(0x80000000u);

// True whether the scanner delivers the word as a reserved token or as a plain identifier whose
// current_id_token is that word. Callers therefore step over it with
// consume_expected_token(current_token), since naming either form would fail for the other.
bool pdecprop_is(ttoken t) { return current_token == t || (current_token == _ID && current_id_token == t); }

// A nil structure stands for a global property. Callers cast the structure to tobjectdef after
// this answers true; the test covers every kind of objectdef, so narrower kinds such as
// dispinterfaces are checked separately.
bool pdecprop_in_object(tdef* structure) {
  return structure != nullptr && structure->def_kind == objectdef;
}

// A member that a property reads, writes or stores through is used by the
// property: every use of the property reaches it, also one in another
// module or in a specialisation of a generic.
tsym* pdecprop_find(tdef* structure, const shortstring& name) {
  // Inside a structure the search stays among its members and their ancestors. There is no
  // fallback to the ordinary scopes, so a unit-level routine of the same name cannot become an
  // accessor of a class property.
  if (structure != nullptr) {
    tsym* member = lookup_member_in_ancestors(structure, name);
    if (member != nullptr) record_symbol_use(member);
    return member;
  }
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // sym counts only when the lookup reports success; a failed one gives nil.
  return lookup_symbol(name, sym, table) ? sym : nullptr;
}

// The parameters in brackets, into the property's own parameter table.
void pdecprop_read_parameters(tpropertysym* property) {
  consume_expected_token(_LECKKLAMMER);
  auto* table = create<tparasymtable>(nullptr, static_cast<std::uint8_t>(2));
  property->param_table = table;
  // Parameters are numbered in steps of ten across all groups: `[a, b: Integer; c: Byte]` gives a
  // 10, b 20 and c 30.
  std::uint16_t number = 0;
  for (;;) {
    tvarspez spez = vs_value;
    if (consume_token_if(_VAR)) {
      spez = vs_var;
    } else if (consume_token_if(_CONST)) {
      spez = vs_const;
    }
    // The names are collected first because their type comes after them; the symbols can be built
    // only once it is known.
    std::vector<shortstring> names;
    do {
      names.push_back(token_original_text);
      consume_expected_token(_ID);
    } while (consume_token_if(_COMMA));
    // A group without `: type` keeps the formal type, as untyped parameters do.
    tdef* def = formal_type;
    if (consume_token_if(_COLON)) def = read_anonymous_type();
    for (const shortstring& n : names) {
      number = static_cast<std::uint16_t>(number + 10);
      table->insert_symbol(tparavarsymclass->construct(n, number, spez, def, tvaroptions()), true);
    }
    // A `;` means another group follows. Without one the list is over and the closing bracket must
    // come next.
    if (!consume_token_if(_SEMICOLON)) break;
  }
  consume_expected_token(_RECKKLAMMER);
  if (number > 0) property->property_options.include(ppo_hasparameters);
}

// One access path: a field or routine, then array elements and record fields.
bool pdecprop_read_access_path(tdef* structure, tpropaccesslist* list, tdef*& type) {
  // The type stays error_definition for a routine, whose result is checked by matching its
  // signature rather than through this variable. Only a path that starts at a field or variable
  // reports a real type.
  type = error_definition;
  if (current_token != _ID) {
    emit_message(parser_e_illegal_symbol_property_access);
    return false;
  }
  // Kept for the error message, because consuming the identifier moves the current token on.
  const shortstring written = token_original_text;
  tsym* sym = pdecprop_find(structure, token_upper_text);
  consume_expected_token(_ID);
  // A static variable starts a path only for a global property; within a structure the start must
  // be a field or a routine.
  if (sym != nullptr && (sym->sym_kind == fieldvarsym || (structure == nullptr && sym->sym_kind == staticvarsym))) {
    list->append_entry(sl_load, sym);
    type = static_cast<tabstractvarsym*>(sym)->var_def;
  } else if (sym != nullptr && sym->sym_kind == procsym) {
    list->append_entry(sl_call, sym);
    // The name may have several overloads, so no routine is chosen yet. A nil proc_def means "not
    // matched": `stored` fills it in after its own search, and `implements` gives up quietly on a
    // getter that still has none.
    list->proc_def = nullptr;
    // A routine ends the path at once; no `[i]` or `.field` steps are read after it.
    return true;
  } else {
    emit_message1(parser_e_unknown_class_field_method, written.str());
    return false;
  }
  if (!read_access_path_steps(list, type)) return false;
  // After a path only `;`, an identifier (which may begin the next clause) or `end` may stand. For
  // example, `read FValue + 1` is refused at the `+`.
  if (current_token != _SEMICOLON && current_token != _ID && current_token != _END) {
    emit_message(parser_e_illegal_symbol_property_access);
    return false;
  }
  return true;
}

// The calling convention a getter of an `implements` property must use: the
// default one of the build.
constexpr tproccalloption pdecprop_implements_convention = build_pointer_size == 4 ? pocall_register : pocall_stdcall;

// The routine level of the accessor templates: that of a routine declared
// at unit level.
constexpr std::uint8_t pdecprop_routine_level = 2;

// An accessor template: a routine of the property's structure that a
// getter or setter must match.  Not registered: it is discarded after the
// declaration.
tprocdef* pdecprop_new_template(tdef* structure, bool is_class_property) {
  tprocdef* def = cprocdef->construct(pdecprop_routine_level, false);
  def->owner_struct = structure;
  // Accessors of a class property are called without an instance, so its templates carry both the
  // class-method and the static-method option.
  if (is_class_property && structure != nullptr) {
    def->routine_options.include(po_classmethod);
    def->routine_options.include(po_staticmethod);
  }
  return def;
}

// The number the next parameter of a template takes.
std::uint16_t pdecprop_next_parameter_number(tprocdef* def) {
  // New numbers go ten above the highest present: an empty table gives 10, one holding 10 and 20
  // gives 30. Symbols that are not parameters are passed over.
  std::uint16_t highest = 0;
  TSymtable* table = def->parameter_table;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym->sym_kind == paravarsym) highest = std::max(highest, static_cast<tparavarsym*>(sym)->para_number);
  }
  return static_cast<std::uint16_t>(highest + 10);
}

// The getter or setter template completed for a routine accessor: a
// function of the property's type, or a procedure taking "$value".
void pdecprop_complete_template(tpropertysym* property, tprocdef* def, tpropaccesslisttypes kind) {
  // Any kind other than palt_read is completed as a setter. "$value" takes the next free number,
  // so it comes after the property's parameters and the index, which must already be in the
  // template.
  if (kind == palt_read) {
    def->result_def = property->prop_def;
  } else {
    def->result_def = void_type;
    def->parameter_table->insert_symbol(tparavarsymclass->construct(shortstring("$value"),
                                                                    pdecprop_next_parameter_number(def), vs_value,
                                                                    property->prop_def, tvaroptions()),
                                        true);
  }
  // The parameter list is built from the parameter table, so this has to follow the insertion of
  // "$value"; the calling convention is then applied to the finished signature.
  def->rebuild_parameter_list();
  handle_calling_convention(def, hcc_all_flags);
}

// `stored` and its symbol or constant.
void pdecprop_read_stored(tpropertysym* property, tdef* structure) {
  // Switched on first, so that a bare `stored`, a true constant, a field or a function all leave
  // it on. Only a constant false switches it off again below.
  property->property_options.include(ppo_stored);
  property->access[palt_stored]->clear();
  // `default` here begins the next clause and is not the name of a storage symbol, so `stored
  // default 5` reads as a bare `stored` followed by a default value.
  if (current_token != _ID || current_id_token == _DEFAULT) return;
  // Members take precedence: a constant from the surrounding scopes is considered only when the
  // structure and its ancestors have no member of that name. A name that is neither falls through
  // to the access path, which reports it.
  if (lookup_structure_member(structure, token_upper_text) == nullptr &&
      lookup_member_in_ancestors(structure, token_upper_text) == nullptr) {
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    if (lookup_symbol(token_upper_text, sym, table) && sym->sym_kind == constsym) {
      auto* c = static_cast<tconstsym*>(sym);
      if (c->const_def != nullptr && is_boolean_type(c->const_def) && c->const_kind == constord) {
        // With `stored False` the ordinal is 0 and the option is cleared; with `stored True` it is
        // 1 and the option stays.
        if (c->value.ordinal.uvalue == 0)
          property->property_options.exclude(ppo_stored);
      } else {
        emit_message(parser_e_type_storage_symbol_must);
      }
      // The identifier is consumed after a constant of the wrong type as well, so parsing goes on
      // at the next clause.
      consume_expected_token(_ID);
      return;
    }
  }
  tdef* type = nullptr;
  if (!pdecprop_read_access_path(structure, property->access[palt_stored], type)) return;
  tpropaccesslistitem* first = property->access[palt_stored]->first;
  if (first == nullptr) return;
  if (first->kind == sl_call) {
    // A function returning a boolean, with the index of an indexed property.
    tprocdef* wanted = pdecprop_new_template(structure, false);
    // The search compares signatures, so the wanted one is built as a throwaway routine: a boolean
    // result and, for an indexed property, the index as its single declared parameter, hence the
    // fixed number 10.
    wanted->result_def = boolean_type;
    if (property->property_options.contains(ppo_indexed))
      wanted->parameter_table->insert_symbol(
          tparavarsymclass->construct(shortstring("$index"), 10, vs_value, property->index_def, tvaroptions()), true);
    wanted->rebuild_parameter_list();
    handle_calling_convention(wanted, hcc_all_flags);
    // Hidden parameters are ignored and parameters with default values may be left out, so
    // `function IsStored(Deep: Boolean = False): Boolean` can still match.
    tprocdef* found = static_cast<tprocsym*>(first->sym)->find_matching_routine(
        wanted->parameters, wanted->result_def, tcompare_paras_options{cpo_allowdefaults, cpo_ignorehidden});
    // The template can go as soon as the search is over; the routine found belongs to the
    // accessor's symbol and is not the template.
    free_object(wanted);
    if (found == nullptr)
      emit_message(parser_e_symbol_isnt_allowed_storage);
    else
      property->access[palt_stored]->proc_def = found;
    return;
  }
  // Routines have returned above, so this is a path from a field or variable, which must have left
  // a type.
  if (type == nullptr) report_internal_error(200310073);
  // A property with parameters cannot take its storage state from a field, not even a boolean one.
  if (!is_boolean_type(type) || property->property_options.contains(ppo_hasparameters))
    emit_message(parser_e_type_storage_symbol_must);
}

// Decides by the property's type and shape alone, before any constant is read. Array properties
// have no single value to compare with a default, and so are refused whatever their type.
bool pdecprop_allows_default(tpropertysym* property) {
  tdef* t = property->prop_def;
  if (t == nullptr || property->property_options.contains(ppo_hasparameters)) return false;
  if (property->property_options.contains(ppo_indexed) && t->def_kind == arraydef) return false;
  if (is_ordinal_type(t) || is_class_type(t) || is_single_type(t) || is_pointer_type(t) || t->def_kind == classrefdef)
    return true;
  // The default is kept in 32 bits, so only sets of 1, 2 or 4 bytes qualify; a 32-byte set does
  // not.
  if (is_set_type(t)) {
    const asizeint size = t->byte_size();
    return size == 1 || size == 2 || size == 4;
  }
  return false;
}

// The types whose properties start with a default of zero rather than with "no default", when the
// property is not an override. A written `default` or `nodefault` comes later and replaces it.
bool pdecprop_default_is_zero(tdef* t) {
  return is_string_type(t) || is_single_double_or_extended_type(t) || is_pointer_type(t);
}

// `default` and a constant.
void pdecprop_read_default(tpropertysym* property) {
  const tfileposinfo pos = current_token_position;
  const bool allowed = pdecprop_allows_default(property);
  // The error does not stop the reading: the constant is still parsed, so its tokens are out of
  // the way of the next clause, and then dropped.
  if (!allowed) emit_message_at(pos, parser_e_property_cannot_default_value);
  tconstoperand value = parse_constant_operand();
  if (!allowed || value.kind == tconstoperandkind::none) return;
  if (value.kind != tconstoperandkind::ordinal) {
    emit_message_at(pos, parser_e_default_value_property_must);
    return;
  }
  const Tconstexprint& v = value.value;
  // The accepted range joins the signed and the unsigned 32-bit ranges, from -2147483648 to
  // 4294967295. The signedness flag picks the member to compare, since a large unsigned value
  // would look negative as a signed one.
  const bool too_low = v.is_signed && v.svalue < -2147483648LL;
  const bool too_high = v.is_signed ? v.svalue > 4294967295LL : v.uvalue > 4294967295ULL;
  if (too_low || too_high) {
    emit_message3_at(pos, type_e_range_check_error_while, constexprint_to_text(v).str(), "-2147483648", "4294967295");
    return;
  }
  // The low 32 bits are kept as a pattern, so 4294967295 and -1 are both stored as -1.
  property->default_value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v.uvalue & 0xffffffffu));
}

// The accessor routine of a dispinterface property: the prefix and the
// property's name in lower case, a global routine that carries the dispatch
// identifier, called through the access list of that kind.
void pdecprop_add_dispinterface_accessor(tpropertysym* property, tprocdef* routine, const char* prefix,
                                         tpropaccesslisttypes kind) {
  handle_calling_convention(routine, hcc_all_flags);
  // A property named `Count` gets `get$count` and `put$count`. The `$` cannot occur in a Pascal
  // identifier, so these names do not collide with declared members.
  tprocsym* sym = tprocsymclass->construct(shortstring(prefix) + lowercase_shortstring(property->source_name()));
  symtable_stack->top_table()->insert_symbol(sym, true);
  routine->routine_symbol = sym;
  routine->routine_options.include(po_dispid);
  routine->routine_options.include(po_global);
  // The routine is tied to its symbol and carries its options before it is registered.
  add_routine_definition(routine);
  property->access[kind]->append_entry(sl_call, sym);
  // The routine was made for this property, so it is bound directly, with no search through
  // overloads as for written accessors.
  property->access[kind]->proc_def = routine;
}

// `readonly` or `writeonly` and `dispid` of a dispinterface property: its
// getter and setter routines with the dispatch identifier.
void pdecprop_read_dispinterface_access(tpropertysym* property, tobjectdef* structure) {
  property->access[palt_read]->clear();
  property->access[palt_write]->clear();
  // Without either word the property gets both routines. At most one of the two words is read, so
  // at least one routine is made.
  bool has_getter = true;
  bool has_setter = true;
  if (pdecprop_is(_READONLY)) {
    consume_expected_token(current_token);
    has_setter = false;
  } else if (pdecprop_is(_WRITEONLY)) {
    consume_expected_token(current_token);
    has_getter = false;
  }
  std::int32_t dispatch_id = 0;
  if (pdecprop_is(_DISPID)) {
    consume_expected_token(current_token);
    const tfileposinfo pos = current_token_position;
    tconstoperand id = parse_constant_operand();
    // An ordinal is not enough: the constant must be of an integer type, so a character or a
    // boolean is refused.
    if (id.kind == tconstoperandkind::ordinal && is_integer_type(id.def)) {
      const Tconstexprint& v = id.value;
      // The identifier has to fit a signed 32-bit integer: -1 passes, 4294967295 does not. After a
      // refused constant the identifier remains 0 and the accessors are still made, so the
      // property stays usable for further parsing.
      const bool in_range = v.is_signed ? v.svalue >= INT32_MIN && v.svalue <= INT32_MAX : v.uvalue <= INT32_MAX;
      if (in_range)
        dispatch_id = static_cast<std::int32_t>(v.svalue);
      else
        emit_message3_at(pos, type_e_range_check_error_while, constexprint_to_text(v).str(), "-2147483648",
                         "2147483647");
    } else if (id.kind != tconstoperandkind::none) {
      emit_message_at(pos, parser_e_dispatch_ids_must_ordinal);
    }
  } else {
    // A number is drawn from the structure only when no `dispid` is written. Getter and setter
    // then share it.
    dispatch_id = structure->next_dispatch_id();
  }
  // Unlike the templates, these routines are constructed with true and are not freed here: they
  // become real members of the dispinterface. A nil one stands for the direction that `readonly`
  // or `writeonly` took away.
  tprocdef* getter = has_getter ? cprocdef->construct(pdecprop_routine_level, true) : nullptr;
  tprocdef* setter = has_setter ? cprocdef->construct(pdecprop_routine_level, true) : nullptr;
  for (tprocdef* routine : {getter, setter})
    if (routine != nullptr) routine->owner_struct = structure;
  if (property->property_options.contains(ppo_hasparameters)) property->add_parameters_to_accessors(getter, setter);
  std::int32_t count = 0;
  if (property->param_table != nullptr)
    for (std::int32_t i = 0; i < property->param_table->symbols->item_count(); ++i) ++count;
  if (property->property_options.contains(ppo_indexed)) property->add_index_parameter(count, getter, setter);
  if (getter != nullptr) {
    getter->result_def = property->prop_def;
    getter->routine_kind = potype_propgetter;
    getter->dispatch_id = dispatch_id;
    getter->rebuild_parameter_list();
    pdecprop_add_dispinterface_accessor(property, getter, "get$", palt_read);
  }
  if (setter != nullptr) {
    const auto number = static_cast<std::uint16_t>((count + 1) * 10);
    setter->parameter_table->insert_symbol(
        tparavarsymclass->construct(shortstring("$value"), number, vs_value, property->prop_def, tvaroptions()), false);
    setter->routine_kind = potype_propsetter;
    setter->dispatch_id = dispatch_id;
    setter->rebuild_parameter_list();
    pdecprop_add_dispinterface_accessor(property, setter, "put$", palt_write);
  }
}

// The entry of the class's implemented interfaces (its ancestors' too)
// whose interface is or derives from the one given; nil when none.
TImplementedInterface* pdecprop_implementing_entry(tobjectdef* cls, tobjectdef* intf) {
  // The class's own entries come before those of its ancestors, and the first match wins. The
  // entry found may name a descendant of the wanted interface, so the caller compares it again for
  // identity.
  for (tobjectdef* c = cls; c != nullptr; c = c->parent) {
    if (c->implemented_interfaces == nullptr) continue;
    for (std::int32_t i = 0; i < c->implemented_interfaces->item_count(); ++i) {
      auto* entry = static_cast<TImplementedInterface*>(c->implemented_interfaces->item_at(i));
      if (entry->interface_def != nullptr && type_derives_from(entry->interface_def, intf)) return entry;
    }
  }
  return nullptr;
}

// `implements` and its interfaces: the structure delegates each to the
// property.  The first failed check ends the list.
void pdecprop_read_implements(tpropertysym* property, tobjectdef* structure, bool read_written, bool stored_written) {
  for (;;) {
    // Taken anew for each interface in the list, so that every message points at the interface it
    // concerns.
    const tfileposinfo pos = current_token_position;
    tdef* named = read_anonymous_type();
    if (!is_interface_type(named)) {
      // An erroneous type ends the list without a further message.
      if (named != error_definition) emit_message_at(pos, parser_e_type_used_implements_must);
      return;
    }
    auto* intf = static_cast<tobjectdef*>(named);
    tdef* type = property->prop_def;
    if (is_interface_type(type)) {
      // A property of an interface type may be of a descendant of the interface it implements.
      if (!type_derives_from(type, intf)) {
        emit_message2_at(pos, parser_e_implements_property_must_implement, type_name_for_message(intf, nullptr).str(),
                         type_name_for_message(type, nullptr).str());
        return;
      }
    } else if (!is_class_type(type)) {
      emit_message_at(pos, parser_e_implements_property_must_class);
      return;
    } else {
      TImplementedInterface* entry = pdecprop_implementing_entry(static_cast<tobjectdef*>(type), intf);
      if (entry == nullptr) {
        emit_message2_at(pos, parser_e_class_does_not_implement, type_name_for_message(type, nullptr).str(),
                         type_name_for_message(intf, nullptr).str());
        return;
      }
      // For a class type deriving is not enough: the class must list exactly this interface. If
      // the entry found names IChild while the clause names its ancestor IBase, the clause is
      // refused.
      if (entry->interface_def != intf) {
        emit_message2_at(pos, parser_e_implements_property_must_implement,
                         type_name_for_message(entry->interface_def, nullptr).str(),
                         type_name_for_message(intf, nullptr).str());
        return;
      }
    }
    tpropaccesslist* read = property->access[palt_read];
    if (!read_written) {
      emit_message_at(pos, parser_e_implements_property_must_read);
      return;
    }
    // A read clause whose accessor failed has been reported already.
    if (read->is_empty()) return;
    // Nil both for a field and for a routine that was not matched; the next line tells the two
    // apart and leaves quietly for the latter.
    auto* getter = read->first->kind == sl_call ? static_cast<tprocdef*>(read->proc_def) : nullptr;
    if (read->first->kind == sl_call && getter == nullptr) return;
    // Only routine getters have a convention to check: register where pointers have 4 bytes,
    // stdcall otherwise. A field passes this test.
    if (getter != nullptr && getter->calling_convention != pdecprop_implements_convention) {
      emit_message_at(pos, parser_e_getter_implements_interface_must);
      return;
    }
    if (!property->access[palt_write]->is_empty()) {
      emit_message_at(pos, parser_e_implements_property_must_not);
      return;
    }
    if (stored_written) {
      emit_message_at(pos, parser_e_implements_property_must_not_stored);
      return;
    }
    // Only the structure's own list counts. An interface listed just by an ancestor cannot be
    // delegated here.
    TImplementedInterface* own = nullptr;
    if (structure->implemented_interfaces != nullptr)
      for (std::int32_t i = 0; i < structure->implemented_interfaces->item_count(); ++i) {
        auto* entry = static_cast<TImplementedInterface*>(structure->implemented_interfaces->item_at(i));
        if (entry->interface_def == intf) own = entry;
      }
    if (own == nullptr) {
      emit_message1_at(pos, parser_e_implements_property_used_unimplemented, type_name_for_message(intf, nullptr).str());
      return;
    }
    // An entry has one delegate. Naming the interface twice in a list, or in the clauses of two
    // properties, ends here on the second occurrence.
    if (own->implementing_symbol != nullptr) {
      emit_message1_at(pos, parser_e_duplicate_implements_clause_interface, type_name_for_message(intf, nullptr).str());
      return;
    }
    // An interface whose methods were already mapped to others by name cannot also be handed over
    // as a whole.
    if (own->name_mappings != nullptr && own->name_mappings->count() > 0) {
      emit_message2_at(pos, parser_e_interface_cannot_delegated_already, type_name_for_message(intf, nullptr).str(),
                       type_name_for_message(structure, nullptr).str());
      return;
    }
    // The entry is changed only after all the checks have passed. Interfaces earlier in the list
    // remain delegated when a later one fails.
    own->implementing_symbol = property;
    const bool class_typed = is_class_type(type);
    // The entry type combines how the value is reached with whether it is a class or an interface.
    // For example, a class-typed property with a non-virtual getter gives etStaticMethodClass, and
    // an interface-typed one over a field gives etFieldValue. In a helper even a virtual getter
    // counts as static.
    if (read->first->sym != nullptr && read->first->sym->sym_kind == fieldvarsym) {
      own->entry_type = class_typed ? etFieldValueClass : etFieldValue;
      own->implementing_field = static_cast<tfieldvarsym*>(read->first->sym);
    } else if (getter != nullptr && getter->routine_options.contains(po_virtualmethod) && !is_helper_type(structure)) {
      own->entry_type = class_typed ? etVirtualMethodClass : etVirtualMethodResult;
    } else if (getter != nullptr) {
      own->entry_type = class_typed ? etStaticMethodClass : etStaticMethodResult;
    } else {
      // Cannot be reached while a path inside a structure starts with a field or a routine, as
      // pdecprop_read_access_path ensures.
      report_internal_error(200912101);
    }
    property->property_options.include(ppo_implements);
    if (!consume_token_if(_COMMA)) return;
  }
}

}  // namespace

tpropertysym* read_property_declaration(bool is_class_property, tdef* structure, tvisibility visibility) {
  if (current_token != _ID) consume_expected_token(_ID);
  const tfileposinfo name_pos = current_token_position;
  tpropertysym* property = tpropertysymclass->construct(token_original_text);
  consume_expected_token(_ID);
  property->visibility = visibility;
  property->default_value = pdecprop_no_default;
  if (is_class_property) property->options.include(sp_static);
  {
    // The name has already been consumed, so the position is set back to it while the symbol is
    // entered; a message from the insertion then points at the name and not at the token after it.
    const tfileposinfo saved = current_file_position;
    current_file_position = name_pos;
    symtable_stack->top_table()->insert_symbol(property, true);
    current_file_position = saved;
  }
  // The getter and setter that routine accessors must match; discarded at
  // the end.
  struct tpdecprop_templates {
    tprocdef* getter;
    tprocdef* setter;
    // The destructor frees both templates on every way out, including the early return for
    // dispinterfaces. Nothing may therefore keep a pointer to them after this function.
    ~tpdecprop_templates() {
      free_object(getter);
      free_object(setter);
    }
  } templates{pdecprop_new_template(structure, is_class_property), pdecprop_new_template(structure, is_class_property)};
  std::int32_t template_parameters = 0;
  if (current_token == _LECKKLAMMER) {
    if (visibility == vis_published && !current_settings.mode_switches.contains(m_delphi))
      emit_message(parser_e_kind_property_cannot_published);
    pdecprop_read_parameters(property);
    if (property->property_options.contains(ppo_hasparameters)) {
      // The order in the templates is the property's parameters, then the index, then "$value".
      // For `Items[i: Integer]: T index 3` a setter must thus take i, the index and the value, in
      // that order.
      property->add_parameters_to_accessors(templates.getter, templates.setter);
      template_parameters = property->param_table->symbols->item_count();
    }
  }
  const bool has_parameters = property->property_options.contains(ppo_hasparameters);
  // Without a `:` the declaration takes its type from an inherited property. A property with
  // parameters and a global property cannot do that, so for them the colon is demanded.
  if (current_token == _COLON || has_parameters || structure == nullptr) {
    consume_expected_token(_COLON);
    const tfileposinfo type_pos = current_token_position;
    property->prop_def = read_anonymous_type();
    if (is_dispinterface_type(structure) && property->prop_def != error_definition &&
        !is_automation_compatible_type(property->prop_def))
      emit_message1_at(type_pos, type_e_type_not_automatable,
                       type_name_for_message(property->prop_def, nullptr).str());
    if (pdecprop_is(_INDEX)) {
      consume_expected_token(current_token);
      tconstoperand index = parse_constant_operand();
      // The index is stored in 32 bits, so constants of a 64-bit integer type are refused.
      if (index.kind == tconstoperandkind::ordinal && index.def != nullptr && !is_64bit_integer_type(index.def)) {
        property->index_value = static_cast<std::int32_t>(index.value.uvalue & 0xffffffffu);
        // An integer index is passed as the native signed integer whatever the constant's own
        // type, while an enumeration value keeps its type; accessors are matched against this
        // type.
        property->index_def = is_integer_type(index.def) ? native_sint_type : index.def;
      } else {
        if (index.kind != tconstoperandkind::none) emit_message(parser_e_value_property_index_must);
        // A type is set even after an error, because the index parameter of the templates is built
        // from it just below.
        property->index_def = index.def != nullptr ? index.def : native_sint_type;
      }
      property->property_options.include(ppo_indexed);
      property->add_index_parameter(template_parameters, templates.getter, templates.setter);
    }
  } else {
    tsym* inherited = nullptr;
    // The search begins at the ancestor, so it cannot return the property that was entered above
    // under the same name.
    if (pdecprop_in_object(structure) && !is_dispinterface_type(structure) && structure->ancestor_def() != nullptr)
      inherited = lookup_member_in_ancestors(structure->ancestor_def(), symbol_lookup_name(property->source_name()));
    if (inherited == nullptr || inherited->sym_kind != propertysym) {
      emit_message(parser_e_no_property_found_override);
      // The error type lets the remaining clauses be read as usual.
      property->prop_def = error_definition;
    } else {
      auto* overridden = static_cast<tpropertysym*>(inherited);
      property->inherit_from_overridden(overridden, templates.getter, templates.setter, template_parameters);
      property->set_overridden(overridden);
      // From here on this option means that missing clauses are inherited: `read` and `write` are
      // not demanded, and the storage state and the default are not reset to their starting
      // values.
      property->property_options.include(ppo_overrides);
    }
  }
  if (property->visibility == vis_published && property->prop_def != nullptr &&
      (!property->prop_def->can_be_published() || is_class_property) && !is_interface_type(structure)) {
    // The property is not dropped: after the message it continues as a public one.
    emit_message(parser_e_kind_property_cannot_published);
    property->visibility = vis_public;
  }
  bool has_read = false;
  bool has_write = false;
  // Dispinterface properties have accessors of their own making and none of the clauses below, so
  // the declaration ends here.
  if (is_dispinterface_type(structure)) {
    pdecprop_read_dispinterface_access(property, static_cast<tobjectdef*>(structure));
    return property;
  }
  if (pdecprop_is(_READ)) {
    consume_expected_token(current_token);
    // A written clause replaces whatever the list held.
    property->access[palt_read]->clear();
    tdef* type = nullptr;
    if (pdecprop_read_access_path(structure, property->access[palt_read], type)) {
      tpropaccesslistitem* first = property->access[palt_read]->first;
      const bool routine = first != nullptr && first->kind == sl_call;
      // Only a routine needs the completed signature; a field is judged by the type its path ended
      // with.
      if (routine) pdecprop_complete_template(property, templates.getter, palt_read);
      property->bind_accessor(palt_read, first != nullptr ? first->sym : nullptr, type,
                              routine ? templates.getter : nullptr);
    }
    // Records that the clause was written, even if its path failed. Otherwise the failure would be
    // followed by a second complaint about a missing `read`.
    has_read = true;
  }
  // The clauses are read in a fixed order, so a `read` that follows `write` is not picked up.
  if (pdecprop_is(_WRITE)) {
    consume_expected_token(current_token);
    property->access[palt_write]->clear();
    tdef* type = nullptr;
    if (pdecprop_read_access_path(structure, property->access[palt_write], type)) {
      tpropaccesslistitem* first = property->access[palt_write]->first;
      const bool routine = first != nullptr && first->kind == sl_call;
      if (routine) pdecprop_complete_template(property, templates.setter, palt_write);
      property->bind_accessor(palt_write, first != nullptr ? first->sym : nullptr, type,
                              routine ? templates.setter : nullptr);
    }
    has_write = true;
  }
  // A new property needs at least one direction. Overrides may inherit theirs, and interface types
  // are exempt; asking for `read` produces the message.
  if (!has_read && !has_write && !property->property_options.contains(ppo_overrides) && !is_interface_type(structure))
    consume_expected_token(_READ);
  bool stored_written = false;
  const bool object_storage = pdecprop_in_object(structure) && !is_dispinterface_type(structure) && !is_class_property;
  if (object_storage) {
    // Instance properties of objects count as stored unless a clause says otherwise. An override
    // is left alone so that its inherited state survives.
    if (!property->property_options.contains(ppo_overrides)) property->property_options.include(ppo_stored);
    if (pdecprop_is(_STORED)) {
      consume_expected_token(current_token);
      pdecprop_read_stored(property, structure);
      stored_written = true;
    }
  }
  if (!property->property_options.contains(ppo_overrides) && pdecprop_default_is_zero(property->prop_def))
    property->default_value = 0;
  // Here `default` introduces a value. The `default;` that marks an array property comes after the
  // `;` and is read by parse_structure_property.
  if (!is_record_type(structure)) {
    if (current_token == _ID && current_id_token == _DEFAULT) {
      consume_expected_token(_ID);
      pdecprop_read_default(property);
    } else if (pdecprop_is(_NODEFAULT)) {
      consume_expected_token(current_token);
      // Cancels an inherited default as well as the automatic zero.
      property->default_value = pdecprop_no_default;
    }
  }
  // Comes last because its checks need the outcome of the `read`, `write` and `stored` clauses.
  if (pdecprop_in_object(structure) && pdecprop_is(_IMPLEMENTS)) {
    consume_expected_token(current_token);
    pdecprop_read_implements(property, static_cast<tobjectdef*>(structure), has_read, stored_written);
  }
  return property;
}

void parse_structure_property(bool is_class_property, tdef* structure, tvisibility visibility) {
  bool accepted = structure != nullptr && structure->def_kind == recorddef;
  if (structure != nullptr && structure->def_kind == objectdef) {
    const tobjecttyp kind = static_cast<tobjectdef*>(structure)->object_kind;
    // Old-style objects have properties except in Turbo Pascal mode; the other listed kinds, like
    // records, have them in every mode.
    accepted = kind == odt_class || kind == odt_interfacecom || kind == odt_interfacecorba ||
               kind == odt_dispinterface || kind == odt_helper || kind == odt_javaclass ||
               (kind == odt_object && !current_settings.mode_switches.contains(m_tp7));
  }
  // The declaration is read even when properties are not allowed here, which brings the parser
  // past it.
  if (!accepted) emit_message(parser_e_parser_syntax_error);
  consume_expected_token(current_token);  // `property`
  tpropertysym* property = read_property_declaration(is_class_property, structure, visibility);
  consume_expected_token(_SEMICOLON);
  if (current_token == _ID && current_id_token == _DEFAULT) {
    consume_expected_token(_ID);
    // `default:` looks like a field of that name after a property. The text up to the `;` is
    // skipped, with the end of the file as a second stop so that the loop terminates.
    if (current_token == _COLON) {
      emit_message(parser_e_fields_cannot_appear_after);
      while (current_token != _SEMICOLON && current_token != _EOF) consume_expected_token(current_token);
    } else {
      auto* record = static_cast<tabstractrecorddef*>(structure);
      // A second default property, or one without parameters, is reported but still marked, and
      // parsing goes on.
      if (record->object_options.contains(oo_has_default_property)) emit_message(parser_e_only_one_default_property);
      record->object_options.include(oo_has_default_property);
      property->property_options.include(ppo_defaultproperty);
      if (!property->property_options.contains(ppo_hasparameters)) emit_message(parser_e_default_property_must_array);
    }
    consume_expected_token(_SEMICOLON);
  }
  if (pdecprop_is(_ENUMERATOR)) {
    consume_expected_token(current_token);
    if (current_token == _ID) {
      auto* record = static_cast<tabstractrecorddef*>(structure);
      // Compared in upper case, so `current` and `Current` are alike. The structure can have one
      // such property, and it must be readable; only when all three tests pass are both the
      // structure and the property marked.
      if (token_upper_text != shortstring("CURRENT")) {
        emit_message1(parser_e_invalid_enumerator_identifier, token_original_text.str());
      } else if (record->object_options.contains(oo_has_enumerator_current)) {
        emit_message(parser_e_only_one_enumerator_current);
      } else if (property->access[palt_read]->is_empty()) {
        emit_message(parser_e_enumerator_current_pattern_property);
      } else {
        record->object_options.include(oo_has_enumerator_current);
        property->property_options.include(ppo_enumerator_current);
      }
      consume_expected_token(_ID);
    } else {
      emit_message(parser_e_enumerator_identifier_required);
      // One wrong token is dropped so that the `;` can be found, but a `;` or the end of the file
      // is left in place.
      if (current_token != _SEMICOLON && current_token != _EOF) consume_expected_token(current_token);
    }
    consume_expected_token(_SEMICOLON);
  }
  tsymoptions hints;
  pshortstring deprecation;
  parse_symbol_hint_directives(hints, deprecation);
  property->options += hints;
  // The `;` belongs to the hints: without a hint the token is left to the caller, and with one a
  // missing `;` is tolerated.
  if (!hints.empty()) consume_token_if(_SEMICOLON);
}

}  // namespace qxc
