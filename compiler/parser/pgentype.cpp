// Generic type parameters and constraints, the internal and readable names of
// specialisations, the generic dummies of a module and the constraint check.
#include "parser/pgentype.h"

#include <cstdio>

#include "driver/crcsum.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "parser/parsetokens.h"
#include "parser/psub.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Upper bound, in characters, that both cut_to_limit and unique_specialization_name hold names to.
// The two must share it, or a name made unique by one could be longer than names made by the
// other.
constexpr int specialization_name_limit = 127;

std::string gentype_hex8(std::uint32_t v) {
  // Eight hex digits plus the terminating zero. The fixed width matters because these numbers are
  // joined into names: 18 gives 00000012, so neighbouring parts can't run together.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
  return text;
}

std::uint32_t gentype_crc(const std::string& text) {
  return crc32_accumulate(0, text.data(), static_cast<std::int32_t>(text.size()));
}

void cut_to_limit(std::string& name) {
  if (name.size() > specialization_name_limit) name.resize(specialization_name_limit);
}

}  // namespace

// The false keeps the list from owning its items: the destructor frees the list, while the
// argument definitions in it live on in their own symbol tables.
tspecializationcontext::tspecializationcontext() : type_arguments(create<TKZObjectList>(false)) {}

tspecializationcontext::~tspecializationcontext() { free_object(type_arguments); }

// ---------------------------------------------------------------------------
// Names.

void split_generic_count(const shortstring& name, shortstring& base, std::int32_t& count) {
  const std::string_view text = name.view();
  const std::size_t dollar = text.rfind('$');
  // The results for a name without a count are set first, so that each early return below leaves
  // both outputs valid.
  base = name;
  count = 0;
  if (dollar == std::string_view::npos || dollar + 1 >= text.size()) return;
  std::int32_t value = 0;
  for (std::size_t i = dollar + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return;
    // Stops before the multiplication can overflow: the largest value let through, 100000000,
    // becomes at most 1000000009, which still fits in 32 bits. A longer number makes the whole
    // name count as plain.
    if (value > 100000000) return;
    value = value * 10 + (c - '0');
  }
  base = shortstring(text.substr(0, dollar));
  count = value;
}

// Identifies an argument by the module that owns it and its index there, not by its name, so two
// types with the same name from different units give different suffixes. For module 18 the part
// reads _$00000012$$ followed by the index. The argument must have an owner that leads to a unit
// table; otherwise an internal error is raised.
std::string specialization_suffix_part(tdef* argument) {
  TSymtable* owner = argument->owner;
  if (owner == nullptr) report_internal_error(2016112801);
  TSymtable* unit_table = enclosing_unit_table(owner);
  if (unit_table == nullptr) report_internal_error(2016112802);
  auto* stored = static_cast<tstoreddef*>(argument);
  return "_$" + gentype_hex8(static_cast<std::uint32_t>(unit_table->module_id)) + "$$" +
         stored->index_as_hex().str();
}

// Text for people only: owner prefix plus name, taken from the type symbol when there is one.
// Unlike the suffix part, it carries no module number or index, so it is no key for telling types
// apart.
std::string specialization_readable_argument(tdef* argument) {
  std::string name = argument->owner_record_prefix().str();
  if (argument->type_sym != nullptr)
    name += argument->type_sym->display_name().str();
  else
    name += argument->type_display_name().str();
  return name;
}

// Condenses the argument suffix into a checksum, so TList$1 becomes TList$1$crc plus eight hex
// digits, twelve characters more however many arguments there are. Since the suffix lists the
// arguments in order, swapping two different arguments changes the text that is summed.
shortstring specialization_internal_name(const shortstring& generic_name, const std::string& suffix,
                                         const shortstring& owner_prefix) {
  if (suffix.empty()) report_internal_error(2012061901);
  std::string name = generic_name.str() + "$crc" + gentype_hex8(gentype_crc(suffix));
  cut_to_limit(name);
  // The owner gets a checksum of its own, so the same generic with the same arguments is named
  // differently under a different owner. An empty prefix adds nothing.
  if (owner_prefix.length() != 0) {
    name += "$crc" + gentype_hex8(gentype_crc(owner_prefix.str()));
    cut_to_limit(name);
  }
  return shortstring(name);
}

// Compares the real arguments, because an equal name is no proof: different argument lists can
// share a checksum. The found definition must be a specialisation of exactly this generic, with as
// many arguments, each the same or an equal type at the same index.
bool specialization_matches(tdef* found, tdef* generic, TKZObjectList* type_arguments) {
  if (found == nullptr || !found->is_a(tstoreddef::static_class())) return false;
  auto* stored = static_cast<tstoreddef*>(found);
  if (!found->options.contains(df_specialization) || stored->generic_def != generic) return false;
  if (stored->generic_params == nullptr || stored->generic_params->item_count() != type_arguments->item_count())
    return false;
  for (std::int32_t i = 0; i < type_arguments->item_count(); ++i) {
    // In a specialisation generic_params holds the argument symbols that insert_generic_parameters
    // stored there, so type_def is the actual argument and not the generic's parameter type.
    auto* param = static_cast<ttypesym*>(static_cast<TObject*>(stored->generic_params->item_at(i)));
    auto* argument = static_cast<tdef*>(type_arguments->item_at(i));
    // The pointer test settles the common case of the identical definition without the full type
    // comparison.
    if (param->type_def != argument && !types_are_equal(param->type_def, argument)) return false;
  }
  return true;
}

// Tries $1, $2 and so on until the table has no symbol of that name. Only the given table is
// asked, not the ones around it; with a null table the first candidate is returned untested.
shortstring unique_specialization_name(const shortstring& name, TSymtable* table) {
  for (std::uint32_t counter = 1;; ++counter) {
    const std::string tail = "$" + std::to_string(counter);
    std::string candidate = name.str();
    // Shortens the name rather than the counter, since a clipped counter would make candidates
    // repeat and the loop might not end. A name of 127 characters with the tail $10 is cut to 124
    // before the tail goes on.
    if (candidate.size() + tail.size() > specialization_name_limit)
      candidate.resize(specialization_name_limit - tail.size());
    candidate += tail;
    const shortstring result(candidate);
    if (table == nullptr || table->find_plain(symbol_lookup_name(result)) == nullptr) return result;
  }
}

// ---------------------------------------------------------------------------
// Generic dummies.

void pgentype_initialisation() { register_generic_dummy_hook = &record_generic_dummy; }

// Files a dummy under its lookup name in the current module, with the symbol that the plain name
// stands for at this moment. Symbols without sp_generic_dummy are ignored, as is a call with no
// current module.
void record_generic_dummy(tsym* sym) {
  if (sym == nullptr || !sym->options.contains(sp_generic_dummy)) return;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) return;
  const shortstring name = sym->lookup_name();
  auto* entries = static_cast<TKZObjectList*>(module->generic_dummy_symbols->find_by_name(name));
  // One name can be recorded more than once, so each name has a list in order of recording. The
  // list owns its entries.
  if (entries == nullptr) {
    entries = TKZObjectList::construct_owning();
    module->generic_dummy_symbols->add_named(name, entries);
  }
  tsym* resolved = nullptr;
  if (sym->sym_kind == typesym) {
    tdef* def = static_cast<ttypesym*>(sym)->type_def;
    // The dummy's own type is either undefined or a generic, so it can't serve as the meaning of
    // the plain name; the name is looked up instead. With any other type, resolved stays null.
    if (def != nullptr && (def->def_kind == undefineddef || static_cast<tstoreddef*>(def)->is_own_generic())) {
      TSymtable* found_in = nullptr;
      lookup_symbol(name, resolved, found_in);
    }
  } else if (sym->sym_kind == procsym && static_cast<tprocsym*>(sym)->overloads->item_count() > 0) {
    resolved = sym;
  }
  entries->append(create<tgenericdummyentry>(sym, resolved));
}

// Finds the structure that a plain name means inside its own declaration: within TLIST$1, the
// dummy TLIST stands for the structure being read. Walks outward from the current structure and
// returns the innermost match, or null. For a specialisation the generic's name is compared, but
// the specialisation itself is returned.
tdef* structure_named_in_own_declaration(const tsym* dummy) {
  auto names_dummy = [dummy](const tdef* generic) {
    if (generic == nullptr || generic->type_sym == nullptr) return false;
    shortstring base;
    std::int32_t count = 0;
    split_generic_count(generic->type_sym->lookup_name(), base, count);
    // A count of 0 means the definition's name carries no parameter count, so it can't be what the
    // dummy stands for, even if the base is equal.
    return count > 0 && base == dummy->lookup_name();
  };
  for (tdef* d = current_structure_def; d != nullptr;) {
    if (d->def_kind != recorddef && d->def_kind != objectdef) break;
    if (d->options.contains(df_generic) && names_dummy(d)) return d;
    if (d->options.contains(df_specialization) && names_dummy(static_cast<tstoreddef*>(d)->generic_def)) return d;
    TSymtable* owner = d->owner;
    // Goes outward only while the owner is an object or record table. Any other owner, such as a
    // unit's table, ends the nesting and with it the search.
    if (owner == nullptr || (owner->table_kind != ObjectSymtable && owner->table_kind != recordsymtable)) break;
    d = static_cast<tdef*>(owner->owning_def);
  }
  return nullptr;
}

// Null has two meanings here: the name was not recorded, or it was recorded without a plain
// meaning. is_generic_dummy_name tells the two apart.
tsym* resolve_generic_dummy(const shortstring& name) {
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) return nullptr;
  auto* entries = static_cast<TKZObjectList*>(module->generic_dummy_symbols->find_by_name(name));
  if (entries == nullptr || entries->item_count() == 0) return nullptr;
  // The newest entry wins, as later recordings are appended to the end of the list.
  return static_cast<tgenericdummyentry*>(entries->last_pointer())->resolved_sym;
}

bool is_generic_dummy_name(const shortstring& name) {
  if (name.length() == 0) return false;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) return false;
  auto* entries = static_cast<TKZObjectList*>(module->generic_dummy_symbols->find_by_name(name));
  return entries != nullptr && entries->item_count() > 0;
}

}  // namespace qxc

namespace qxc {

// ---------------------------------------------------------------------------
// The constraint check.

namespace {

bool is_interface_kind(tobjecttyp kind) {
  return kind == odt_interfacecom || kind == odt_interfacecorba || kind == odt_dispinterface ||
         kind == odt_interfacejava;
}

bool is_class_kind(tobjecttyp kind) { return kind == odt_class || kind == odt_javaclass; }

// A definition counts as derived from itself, which the checks below rely on to accept the
// constraint type itself as an argument. A null definition or a null ancestor gives false.
bool derives_from(tobjectdef* def, tobjectdef* ancestor) {
  for (tobjectdef* d = def; d != nullptr; d = d->parent)
    if (d == ancestor) return true;
  return false;
}

// Whether the class, or one of its ancestors, implements the interface
// (an interface derived from the one asked for counts).
bool implements_interface(tobjectdef* cls, tobjectdef* intf) {
  for (tobjectdef* d = cls; d != nullptr; d = d->parent) {
    // A class that lists no interfaces of its own may still inherit some, so the walk goes on to
    // its parent rather than giving up.
    if (d->implemented_interfaces == nullptr) continue;
    for (std::int32_t i = 0; i < d->implemented_interfaces->item_count(); ++i) {
      auto* entry = static_cast<TImplementedInterface*>(d->implemented_interfaces->item_at(i));
      if (derives_from(entry->interface_def, intf)) return true;
    }
  }
  return false;
}

std::string gentype_type_name(tdef* def) { return def->type_name_with_owner().str(); }

// The interface a constraint asks for: the one the made constraint type
// derives from.
tobjectdef* constraint_interface(tobjectdef* constraint) {
  return constraint->parent != nullptr ? constraint->parent : constraint;
}

// An argument may meet an interface constraint in two ways: a class must implement the interface,
// itself or through an ancestor, and an interface must be it or derive from it. Any other object
// kind is refused. Each refusal is reported here, so callers need only the result.
bool check_interface_constraint(tobjectdef* argument, tobjectdef* constraint, const tfileposinfo& pos) {
  tobjectdef* wanted = constraint_interface(constraint);
  if (is_class_kind(argument->object_kind)) {
    if (implements_interface(argument, wanted)) return true;
    emit_message2_at(pos, parser_e_class_does_not_implement, gentype_type_name(argument), gentype_type_name(wanted));
    return false;
  }
  if (is_interface_kind(argument->object_kind)) {
    // A forward declared interface doesn't show its ancestors yet, so derivation can't be tested.
    // It is accepted only when the constraint asks for no more than the IUnknown root and both are
    // of the same interface kind.
    if (argument->object_options.contains(oo_is_forward) && argument->object_kind == constraint->object_kind &&
        wanted == interface_iunknown_type)
      return true;
    // A CORBA constraint without a parent names no interface to derive from, so any interface
    // argument meets it.
    if (constraint->object_kind == odt_interfacecorba && constraint->parent == nullptr) return true;
    if (derives_from(argument, wanted)) return true;
    emit_message2_at(pos, type_e_incompatible_types_got_expected, gentype_type_name(argument),
                     gentype_type_name(wanted));
    return false;
  }
  emit_message1_at(pos, type_e_class_interface_type_expected, gentype_type_name(argument));
  return false;
}

// Checks the class, its required ancestor and the required interfaces. It doesn't stop at the
// first missing ancestor or interface, so a single call can report several.
bool check_class_constraint(tobjectdef* argument, tobjectdef* constraint, const tfileposinfo& pos) {
  if (!is_class_kind(argument->object_kind)) {
    emit_message1_at(pos, type_e_class_type_expected_but, gentype_type_name(argument));
    return false;
  }
  bool ok = true;
  // True when the constraint asks for nothing beyond being a class: the parent is TObject and no
  // interfaces are listed. That is what read_constraint_list builds for a bare class item.
  const bool plain_root = constraint->parent == class_tobject_type &&
                          (constraint->implemented_interfaces == nullptr ||
                           constraint->implemented_interfaces->item_count() == 0);
  // A forward declared class has no usable ancestors or interfaces yet. Against a plain constraint
  // that doesn't matter, so both tests are skipped; against a stricter one the forward class is
  // tested like any other.
  if (!(argument->object_options.contains(oo_is_forward) && plain_root)) {
    if (constraint->parent != nullptr && !derives_from(argument, constraint->parent)) {
      emit_message2_at(pos, type_e_incompatible_types_got_expected, gentype_type_name(argument),
                       gentype_type_name(constraint->parent));
      ok = false;
    }
    if (constraint->implemented_interfaces != nullptr) {
      for (std::int32_t i = 0; i < constraint->implemented_interfaces->item_count(); ++i) {
        tobjectdef* intf =
            static_cast<TImplementedInterface*>(constraint->implemented_interfaces->item_at(i))->interface_def;
        if (implements_interface(argument, intf)) continue;
        emit_message2_at(pos, parser_e_class_does_not_implement, gentype_type_name(argument),
                         gentype_type_name(intf));
        ok = false;
      }
    }
  }
  return ok;
}

// Compares the kinds of definition first, since the casts further down hold only when both sides
// are objects. Kinds that differ end in an error, apart from the Delphi case for records.
bool check_one_constraint(tdef* argument, tdef* constraint, const tfileposinfo& pos) {
  if (argument->def_kind != constraint->def_kind) {
    switch (constraint->def_kind) {
      case recorddef:
        // In Delphi mode the record constraint acts as a value type constraint: ordinals,
        // enumerations, floats and old style objects pass as well as records. In other modes only
        // a record does.
        if (current_settings.mode_switches.contains(m_delphi) &&
            (is_ordinal_type(argument) || is_enumeration_type(argument) || argument->def_kind == floatdef ||
             is_old_object_type(argument)))
          return true;
        emit_message_at(pos, type_e_record_type_expected);
        return false;
      case objectdef: {
        const tobjecttyp kind = static_cast<tobjectdef*>(constraint)->object_kind;
        if (is_class_kind(kind))
          emit_message1_at(pos, type_e_class_type_expected_but, gentype_type_name(argument));
        else if (is_interface_kind(kind))
          emit_message1_at(pos, type_e_interface_type_expected_but, gentype_type_name(argument));
        else
          report_internal_error(2012101003);
        return false;
      }
      case errordef:
        return false;
      default:
        report_internal_error(2012101004);
    }
  }
  // Both sides are now of one kind. For a record that is the whole requirement; only classes and
  // interfaces have ancestors to compare.
  if (constraint->def_kind != objectdef) return true;
  auto* cons = static_cast<tobjectdef*>(constraint);
  auto* arg = static_cast<tobjectdef*>(argument);
  if (is_interface_kind(cons->object_kind)) return check_interface_constraint(arg, cons, pos);
  if (is_class_kind(cons->object_kind)) return check_class_constraint(arg, cons, pos);
  report_internal_error(2012101102);
}

}  // namespace

// Parameters, arguments and positions are matched by index, so all three must have the same
// length; a mismatch is an internal error and not a user's mistake. The loop goes on after a
// failure so that each argument that doesn't fit is reported at its own position.
bool check_generic_constraints(tdef* generic, TKZObjectList* type_arguments,
                               const std::vector<tfileposinfo>& positions) {
  auto* stored = static_cast<tstoreddef*>(generic);
  if (stored->generic_params == nullptr) report_internal_error(2012101001);
  const std::int32_t count = stored->generic_params->item_count();
  if (count != type_arguments->item_count()) report_internal_error(2012101002);
  if (static_cast<std::size_t>(count) != positions.size()) report_internal_error(2012120801);
  bool ok = true;
  for (std::int32_t i = 0; i < count; ++i) {
    auto* param = static_cast<ttypesym*>(stored->generic_params->item_at(i));
    tdef* constraint = param->type_def;
    // A constraint that named no type was reported where it stood.
    if (constraint == nullptr || constraint->def_kind == undefineddef || constraint->def_kind == errordef) continue;
    // Beyond the kinds skipped above, a parameter's type comes from read_constraint_list, which
    // attaches this data to each definition it returns except the error one. Its absence means
    // that some other type got into the list.
    if (static_cast<tstoreddef*>(constraint)->generic_constraints == nullptr) report_internal_error(2013021602);
    auto* argument = static_cast<tdef*>(type_arguments->item_at(i));
    if (!check_one_constraint(argument, constraint, positions[static_cast<std::size_t>(i)])) ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

// Numbers the name by how many definitions the module holds at the moment: with 41 of them the
// result is $gendef41. Without a current module the number is 0.
shortstring gentype_constraint_def_name() {
  tsymbolmodule* module = symbol_module();
  const std::int32_t count = module != nullptr ? module->definitions->item_count() : 0;
  return shortstring("$gendef" + std::to_string(count));
}

bool is_interface_def(tdef* def) {
  return def->def_kind == objectdef && is_interface_kind(static_cast<tobjectdef*>(def)->object_kind);
}

// The keyword may come as an identifier in a type block.
bool constraint_keyword(ttoken keyword) {
  return current_token == keyword || (current_token == _ID && current_id_token == keyword);
}

// Reads the items after ":" and builds the constraint definition.
tdef* read_constraint_list() {
  tgenericconstraintflags flags;
  tobjectdef* class_constraint = nullptr;
  std::vector<tobjectdef*> interfaces;
  tdef* record_def = nullptr;
  while (true) {
    if (constraint_keyword(_CLASS)) {
      // The bare word class and a named class exclude each other in either order; the named class
      // branch below makes the mirrored test.
      if (flags.contains(gcf_class) || class_constraint != nullptr || flags.contains(gcf_record))
        emit_message(parser_e_illegal_expression);
      else
        flags += gcf_class;
      consume_expected_token(current_token);
    } else if (constraint_keyword(_RECORD)) {
      // A record constraint must stand alone: it is refused after any other accepted item, and
      // each branch refuses its item once gcf_record is set. The internal error further down, for
      // a record together with an interface, depends on this.
      if (flags.contains(gcf_constructor) || flags.contains(gcf_class) || !interfaces.empty() ||
          flags.contains(gcf_record) || class_constraint != nullptr) {
        emit_message(parser_e_illegal_expression);
      } else {
        const talignmentinfo& a = current_settings.alignment;
        const shortstring name = gentype_constraint_def_name();
        auto* table = create<trecordsymtable>(name.view(), current_settings.record_packing,
                                              static_cast<std::uint8_t>(a.record_align_min),
                                              static_cast<std::uint8_t>(a.max_c_record_align));
        record_def = crecorddef->construct(name, table);
        flags += gcf_record;
      }
      consume_expected_token(current_token);
    } else if (constraint_keyword(_CONSTRUCTOR)) {
      if (!current_settings.mode_switches.contains(m_delphi) || flags.contains(gcf_constructor) ||
          flags.contains(gcf_record))
        emit_message(parser_e_illegal_expression);
      else
        flags += gcf_constructor;
      consume_expected_token(current_token);
    } else {
      tdef* def = read_anonymous_type();
      if (flags.contains(gcf_record)) {
        emit_message(parser_e_illegal_expression);
      } else if (def->def_kind == objectdef && is_class_kind(static_cast<tobjectdef*>(def)->object_kind)) {
        if (class_constraint != nullptr || flags.contains(gcf_class))
          emit_message(parser_e_illegal_expression);
        else
          class_constraint = static_cast<tobjectdef*>(def);
      } else if (is_interface_def(def)) {
        interfaces.push_back(static_cast<tobjectdef*>(def));
      } else if (def != error_definition) {
        emit_message1(type_e_class_interface_type_expected, def->type_display_name().str());
      }
    }
    if (current_token != _COMMA) break;
    consume_expected_token(_COMMA);
  }
  tdef* result = error_definition;
  // Two interfaces are enough to force a class, since the made interface type could derive from
  // only one of them. So a constraint of IFoo accepts interfaces and classes, while IFoo, IBar
  // accepts classes only.
  if (flags.contains(gcf_constructor) || flags.contains(gcf_class) || interfaces.size() > 1 ||
      class_constraint != nullptr) {
    // Without a named class the made type derives from TObject. check_class_constraint recognises
    // this parent as the plain case.
    tobjectdef* parent = class_constraint != nullptr ? class_constraint : class_tobject_type;
    if (parent != nullptr && !is_class_kind(parent->object_kind)) report_internal_error(2012101101);
    auto* def = tobjectdef::construct(parent != nullptr ? parent->object_kind : odt_class,
                                      gentype_constraint_def_name(), parent, true);
    if (def->implemented_interfaces == nullptr) def->implemented_interfaces = TKZObjectList::construct_owning();
    for (tobjectdef* intf : interfaces) def->implemented_interfaces->append(cimplementedinterface->construct(intf));
    result = def;
  } else if (interfaces.size() == 1) {
    if (record_def != nullptr) report_internal_error(2013021601);
    tobjectdef* intf = interfaces.front();
    // The interface is now the parent of the made type. Clearing the list keeps it from being
    // recorded a second time in the constraint data below.
    interfaces.clear();
    result = tobjectdef::construct(intf->object_kind, gentype_constraint_def_name(), intf, true);
  } else if (record_def != nullptr) {
    result = record_def;
  }
  // The error definition is shared, so no constraint data or option may be hung on it.
  if (result != error_definition) {
    auto* stored = static_cast<tstoreddef*>(result);
    stored->generic_constraints = create<tgenericconstraintdata>();
    stored->generic_constraints->flags = flags;
    for (tobjectdef* intf : interfaces) stored->generic_constraints->interfaces->append(intf);
    stored->options += df_genconstraint;
  }
  return result;
}

}  // namespace

// Reads parameters up to the first token that doesn't continue the list; the brackets are left to
// the caller. For K, V: class; T the first two share one constraint type and T gets a placeholder
// of its own. A list is returned even after an error, and it may then be empty.
TKZHashObjectList* parse_generic_parameters(bool constraints_allowed) {
  const tblocktypeguard block_guard(bt_type);
  auto* params = create<TKZHashObjectList>(false);
  // Parameters still waiting for a constraint, while group holds all those since the last
  // semicolon. One constraint applies to every waiting name before it, as with K and V in K, V:
  // class.
  std::vector<ttypesym*> since_constraint;
  std::vector<ttypesym*> group;
  while (true) {
    if (current_token != _ID) {
      consume_expected_token(_ID);
      break;
    }
    // Visible by name inside the generic (a renamed hidden symbol would not be).
    auto* sym = ttypesymclass->construct(token_original_text, undefined_type);
    sym->options += sp_generic_para;
    params->add_named(sym->lookup_name(), sym);
    since_constraint.push_back(sym);
    group.push_back(sym);
    consume_expected_token(_ID);
    if (current_token == _COLON) {
      consume_expected_token(_COLON);
      if (!constraints_allowed) emit_message(parser_e_illegal_expression);
      // read_constraint_list takes commas as separators of its own, so no comma is left after it.
      // A parameter that follows a constraint therefore has to come after a semicolon.
      tdef* constraint = read_constraint_list();
      for (ttypesym* p : since_constraint) p->type_def = constraint;
      // The made type takes its name from the first parameter it applies to. The error definition
      // is left out because it is shared and must not be named after a parameter.
      if (!since_constraint.empty() && constraint->type_sym == nullptr && constraint != error_definition)
        constraint->type_sym = since_constraint.front();
      since_constraint.clear();
    }
    if (current_token == _COMMA) {
      consume_expected_token(_COMMA);
      continue;
    }
    const bool more = current_token == _SEMICOLON;
    // Each unconstrained parameter gets a placeholder definition of its own; if T and U both kept
    // undefined_type they would count as the same type. A parameter whose constraint failed holds
    // the error definition and keeps it.
    for (ttypesym* p : group) {
      if (p->type_def != undefined_type) continue;
      auto* own = create<tundefineddef>(true);
      p->type_def = own;
      own->type_sym = p;
    }
    group.clear();
    since_constraint.clear();
    if (!more) break;
    consume_expected_token(_SEMICOLON);
  }
  return params;
}

// Serves both directions. With a null generic_def the definition is itself a generic and params
// are its parameters; otherwise it is a specialisation and params are its arguments. Null params
// record only the link to the generic, with no options and no symbols.
void insert_generic_parameters(tdef* def, tdef* generic_def, TKZHashObjectList* params) {
  auto* stored = static_cast<tstoreddef*>(def);
  stored->generic_def = generic_def;
  if (params == nullptr) return;
  if (generic_def != nullptr)
    stored->options += df_specialization;
  else if (params->item_count() > 0)
    stored->options += df_generic;
  TSymtable* table = nullptr;
  switch (def->def_kind) {
    case arraydef:
      table = static_cast<tarraydef*>(def)->array_table;
      break;
    case recorddef:
    case objectdef:
      table = def->symtable_of_kind(gs_record);
      break;
    case procdef:
    case procvardef:
      table = def->symtable_of_kind(gs_para);
      break;
    default:
      break;
  }
  if (table == nullptr) report_internal_error(201101020);
  if (stored->generic_params == nullptr) stored->generic_params = create<TKZHashObjectList>(false);
  // A specialisation's arguments are named in its table by the generic's
  // parameters, as written.
  TKZHashObjectList* names = generic_def != nullptr ? static_cast<tstoreddef*>(generic_def)->generic_params : nullptr;
  // With unequal counts the indexes would pair names and arguments wrongly, so the names in params
  // are used instead.
  if (names != nullptr && names->item_count() != params->item_count()) names = nullptr;
  for (std::int32_t i = 0; i < params->item_count(); ++i) {
    auto* param = static_cast<ttypesym*>(static_cast<TObject*>(params->item_at(i)));
    // A symbol that already belongs to a table can't be inserted in a second one, and a
    // specialisation's arguments are existing types, so a copy goes in. Specialising a generic
    // with parameter T for Integer gives a symbol T whose type is Integer.
    if (param->owner != nullptr || generic_def != nullptr) {
      const shortstring name =
          names != nullptr ? static_cast<tsym*>(static_cast<TObject*>(names->item_at(i)))->source_name() : params->name_at(i);
      auto* copy = ttypesymclass->construct(name, param->type_def);
      table->insert_symbol(copy, true);
      copy->options += sp_generic_para;
    } else {
      tdef* type = param->type_def;
      // The placeholder of an unconstrained parameter moves to the generic's own table along with
      // its symbol. It is taken out of the old list first, so that two tables don't both hold it.
      // The shared undefined_type, which a parameter keeps after a syntax error, must stay where
      // it is.
      if (type != nullptr && type->def_kind == undefineddef && type != undefined_type && type->owner != nullptr) {
        type->owner->definitions->extract_pointer(type);
        type->owner = nullptr;
        table->add_definition(type);
      }
      table->insert_symbol(param, true);
      param->options += sp_generic_para;
    }
    // The list keeps the original symbol even where the table got a copy. Its order is that of
    // params, which specialization_matches and check_generic_constraints count on when they go by
    // index.
    stored->generic_params->add_named(params->name_at(i), param);
  }
}

// Lets the code inside TList$1 call the type just TList. It applies while a generic with
// parameters is parsed or a specialisation is being made, and only within a record or object. The
// symbol goes into the table on top of the stack, so the structure's table has to be there at the
// time of the call.
void add_generic_short_name(const shortstring& name, TKZHashObjectList* params) {
  if (current_settings.mode_switches.contains(m_delphi)) return;
  const bool applies =
      (parsing_generic && params != nullptr && params->item_count() > 0) || current_specialization_def != nullptr;
  if (!applies || current_structure_def == nullptr) return;
  tdef* generic = static_cast<tstoreddef*>(current_structure_def)->generic_def;
  if (generic == nullptr && !current_structure_def->options.contains(df_generic)) return;
  if (current_structure_def->def_kind != recorddef && current_structure_def->def_kind != objectdef) return;
  // Searches for the first dollar, not the last, as a specialisation has more than one:
  // TList$1$crc0000ABCD must come down to TList and not to TList$1.
  const std::size_t dollar = name.view().find('$');
  if (dollar == std::string_view::npos) return;
  // The name must stay findable, or the declaration could not name itself
  // with it: it is a private member, not a hidden one (those are renamed out
  // of every lookup and seen by none).
  auto* sym = ttypesymclass->construct(shortstring(name.view().substr(0, dollar)), current_structure_def);
  sym->visibility = vis_private;
  sym->options += sp_internal;
  symtable_stack->top->symtable->insert_symbol(sym, true);
}

}  // namespace qxc

namespace qxc {

// ---------------------------------------------------------------------------
// The first phase of a specialisation.

namespace {

bool is_closing_bracket(ttoken t) { return t == _GT || t == _RSHARPBRACKET; }

void consume_opening_bracket() {
  if (current_token == _LT)
    consume_expected_token(_LT);
  else
    consume_expected_token(_LSHARPBRACKET);
}

void consume_closing_bracket() {
  if (current_token == _GT)
    consume_expected_token(_GT);
  else
    consume_expected_token(_RSHARPBRACKET);
}

// Whether the definition is a generic whose parameters are all its own
// and that is the generic being declared (or declared inside it).
bool is_current_own_generic(tdef* def) {
  if (!parsing_generic || current_generic_def == nullptr) return false;
  // Starts at the generic being declared and goes out through its owners, so a nested generic may
  // also name the ones around it.
  for (tdef* d = current_generic_def; d != nullptr;) {
    if (d == def) return true;
    TSymtable* owner = d->owner;
    d = owner != nullptr && owner->owning_def != nullptr ? static_cast<tdef*>(owner->owning_def) : nullptr;
  }
  return false;
}

// Appends one argument to the lists; false when it cannot be one.
bool add_specialization_argument(tdef* def, TKZObjectList* arguments, std::string& readable, std::string& suffix) {
  if (def == error_definition || def->def_kind == errordef) return false;
  // A generic without arguments is not a complete type. The exception is inside its own
  // declaration, where its name stands for the type being declared.
  if (def->is_a(tstoreddef::static_class()) && static_cast<tstoreddef*>(def)->is_own_generic() &&
      !is_current_own_generic(def)) {
    emit_message(parser_e_generics_cannot_used_parameters);
    return false;
  }
  if (def->type_sym == nullptr) {
    emit_message(type_e_type_parameters_specializations_generics);
    return false;
  }
  if (suffix.empty()) suffix = "$";
  suffix += specialization_suffix_part(def);
  if (!readable.empty()) readable += ",";
  readable += specialization_readable_argument(def);
  arguments->append(def);
  return true;
}

// Reads up to the closing bracket but doesn't consume it. A refused argument only makes the result
// false; the rest is still read, so that parsing can resume after the list. An empty list returns
// true, so callers must test for that themselves.
bool read_specialization_arguments(TKZObjectList* arguments, std::vector<tfileposinfo>* positions,
                                   std::string& readable, std::string& suffix, bool first_given) {
  if (arguments == nullptr) report_internal_error(2012061401);
  bool ok = true;
  bool first = !first_given;
  while (!is_closing_bracket(current_token)) {
    if (!first) {
      // Neither a comma nor a closing bracket follows the argument. Asking for the closing bracket
      // here makes consume_expected_token deal with the unexpected token, and reading ends.
      if (current_token != _COMMA) {
        consume_expected_token(_GT);
        return false;
      }
      consume_expected_token(_COMMA);
    }
    first = false;
    const tfileposinfo pos = current_token_position;
    tdef* def = nullptr;
    {
      const tblocktypeguard block_guard(bt_type);
      def = read_anonymous_type();
    }
    // The position is stored before the argument is judged, so after a refusal there are more
    // positions than arguments. The result is then false, and the lists must not be passed on to
    // check_generic_constraints, which needs equal lengths.
    if (positions != nullptr) positions->push_back(pos);
    if (!add_specialization_argument(def, arguments, readable, suffix)) ok = false;
    // At the end of the source no closing bracket will come, so the loop has to be left here.
    if (current_token == _EOF) return false;
  }
  return ok;
}

}  // namespace

// Expects the opening bracket to be consumed already and leaves the closing one in place. A first
// argument, if given, was read by the caller, so the current token's position is recorded for it,
// and reading goes on with a comma or the closing bracket.
bool parse_specialization_parameters(tspecializationcontext* context, tdef* first_argument) {
  if (context == nullptr) report_internal_error(2012061401);
  context->readable_arguments.clear();
  context->specialization_suffix.clear();
  if (first_argument != nullptr) {
    context->positions.push_back(current_token_position);
    if (!add_specialization_argument(first_argument, context->type_arguments, context->readable_arguments,
                                     context->specialization_suffix))
      return false;
  }
  return read_specialization_arguments(context->type_arguments, &context->positions, context->readable_arguments,
                                       context->specialization_suffix, first_argument != nullptr);
}

// Consumes both brackets itself. The list is created before anything can fail, so the caller has
// one to free whether the result is true or false.
bool parse_specialization_parameter_list(TKZObjectList*& arguments, std::string& readable_arguments,
                                         std::string& suffix) {
  arguments = create<TKZObjectList>(false);
  readable_arguments.clear();
  suffix.clear();
  consume_opening_bracket();
  const bool ok = read_specialization_arguments(arguments, nullptr, readable_arguments, suffix, false);
  // Only an empty list that raised no error gets this message; after another error it would be a
  // second report of the same mistake.
  if (arguments->item_count() == 0 && ok) {
    emit_message(type_e_type_identifier_expected);
    consume_closing_bracket();
    return false;
  }
  consume_closing_bracket();
  return ok;
}

namespace {

// The generic named in the context: inside the owning record or object of
// the given generic, else along the lookup stack.
tsym* find_generic_symbol(const shortstring& upper, tdef* generic_def, TSymtable*& table) {
  tsym* sym = nullptr;
  table = nullptr;
  // A generic nested in a structure is looked for there first, so a member is preferred to a
  // symbol of the same name on the lookup stack. If the owner is neither object nor record, or has
  // no such member, the stack decides.
  if (generic_def != nullptr && generic_def->owner != nullptr && generic_def->owner->owning_def != nullptr) {
    auto* structure = static_cast<tdef*>(generic_def->owner->owning_def);
    // From outside the class and its descendants its members are searched
    // as a member access through the class searches them.
    tdef* context = current_structure_def;
    if (context == nullptr || !type_derives_from(context, structure)) context = structure;
    if (structure->def_kind == objectdef)
      lookup_class_member_visible_from(structure, context, upper, {}, sym, table);
    else if (structure->def_kind == recorddef)
      lookup_own_member(structure, upper, sym, table);
    if (sym != nullptr) return sym;
  }
  lookup_symbol(upper, sym, table);
  return sym;
}

}  // namespace

// Reads the arguments, works out the generic's name from their number and looks it up. On success
// the caller receives a new context and must free it; on every error path context is null and the
// result is error_definition. A given first argument means that the opening bracket has been
// consumed already.
tdef* find_generic_for_specialization(tspecializationcontext*& context, tdef* generic_def, tdef* first_argument,
                                      const shortstring& symbol_name, const tfileposinfo& position) {
  context = nullptr;
  tsym* generic_own_sym = nullptr;
  if (generic_def != nullptr && generic_def->def_kind == procdef)
    generic_own_sym = static_cast<tprocdef*>(generic_def)->routine_symbol;
  else if (generic_def != nullptr)
    generic_own_sym = generic_def->type_sym;
  const bool known_through_symbol = generic_own_sym != nullptr;
  // With neither a name nor a symbol there is nothing to look up. The arguments are still read,
  // into lists that are thrown away, so that the parser ends up behind the closing bracket.
  if (symbol_name.length() == 0 && !known_through_symbol) {
    if (first_argument == nullptr) consume_opening_bracket();
    TKZObjectList skipped(false);
    std::string readable;
    std::string suffix;
    read_specialization_arguments(&skipped, nullptr, readable, suffix, first_argument != nullptr);
    if (skipped.item_count() == 0 && first_argument == nullptr) emit_message(type_e_type_identifier_expected);
    consume_closing_bracket();
    return error_definition;
  }
  if (first_argument == nullptr) {
    consume_opening_bracket();
    if (is_closing_bracket(current_token)) {
      emit_message(type_e_type_identifier_expected);
      consume_closing_bracket();
      return error_definition;
    }
  }
  context = create<tspecializationcontext>();
  if (!parse_specialization_parameters(context, first_argument)) {
    free_object(context);
    context = nullptr;
    consume_closing_bracket();
    return error_definition;
  }
  shortstring base = symbol_name;
  if (base.length() == 0) base = generic_own_sym->source_name();
  if (generic_def != nullptr && symbol_name.length() == 0 &&
      (generic_def->options.contains(df_generic) || generic_def->options.contains(df_specialization))) {
    // A generic's name loses one part, TList$1 to TList. A specialisation loses its checksum as
    // well, TList$1$crc0000ABCD to TList.
    const int cuts = generic_def->options.contains(df_specialization) ? 2 : 1;
    for (int i = 0; i < cuts; ++i) {
      const std::size_t dollar = base.view().rfind('$');
      if (dollar != std::string_view::npos) base = shortstring(base.view().substr(0, dollar));
    }
  } else {
    // A name given by the caller may or may not carry a count; split_generic_count removes one if
    // present and leaves a plain name such as TList unchanged.
    std::int32_t ignored = 0;
    shortstring plain;
    split_generic_count(base, plain, ignored);
    base = plain;
  }
  // The number of arguments picks the generic: TList with two arguments becomes TList$2, so
  // declarations that differ only in their parameter count stay apart.
  context->generic_name = shortstring(base.str() + "$" + std::to_string(context->type_arguments->item_count()));
  TSymtable* table = nullptr;
  tsym* sym = find_generic_symbol(upcase_shortstring(context->generic_name), generic_def, table);
  tdef* result = nullptr;
  if (sym != nullptr && sym->sym_kind == typesym) {
    result = static_cast<ttypesym*>(sym)->type_def;
  } else if (sym != nullptr && sym->sym_kind == procsym) {
    auto* overloads = static_cast<tprocsym*>(sym)->overloads;
    if (overloads->item_count() == 0) report_internal_error(2015061203);
    // The first overload stands for the whole routine; generic_sym in the context still leads to
    // the others.
    result = static_cast<tdef*>(overloads->item_at(0));
  }
  if (result == nullptr) {
    report_identifier_not_found_at(position, context->generic_name);
    consume_closing_bracket();
    free_object(context);
    context = nullptr;
    return error_definition;
  }
  consume_closing_bracket();
  context->generic_sym = sym;
  context->generic_symtable = table;
  return result;
}

}  // namespace qxc

namespace qxc {

// Handles arguments that were read as plain parameter names. Each is looked up again as an
// existing type, so K and V after TPair must both name types and lead to TPair$2. No tokens are
// consumed here. An empty list of names is an internal error.
tdef* find_generic_for_named_arguments(tspecializationcontext*& context, const shortstring& base_name,
                                       TKZHashObjectList* names, const tfileposinfo& position) {
  context = nullptr;
  if (names == nullptr || names->item_count() == 0) report_internal_error(2027011320);
  // Built apart from the output parameter, which is set only at the very end, so a caller sees
  // null in context after any failure.
  auto* made = create<tspecializationcontext>();
  bool ok = true;
  for (std::int32_t i = 0; i < names->item_count(); ++i) {
    auto* param = static_cast<tsym*>(static_cast<TObject*>(names->item_at(i)));
    const shortstring written = param->source_name();
    // Each name's own position is kept, one for each argument, so a later constraint check can
    // point at the name that doesn't fit.
    made->positions.push_back(param->file_pos);
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    lookup_symbol(upcase_shortstring(written), sym, table);
    if (sym == nullptr) {
      report_identifier_not_found_at(param->file_pos, written);
      ok = false;
    } else if (sym->sym_kind != typesym) {
      emit_message_at(param->file_pos, type_e_type_identifier_expected);
      ok = false;
    } else if (!add_specialization_argument(static_cast<ttypesym*>(sym)->type_def, made->type_arguments,
                                            made->readable_arguments, made->specialization_suffix)) {
      ok = false;
    }
  }
  // Tested after the loop so that all wrong names are reported in one go.
  if (!ok) {
    free_object(made);
    return error_definition;
  }
  made->generic_name = shortstring(base_name.str() + "$" + std::to_string(names->item_count()));
  TSymtable* table = nullptr;
  tsym* sym = find_generic_symbol(upcase_shortstring(made->generic_name), nullptr, table);
  // The name must lead to a type that is itself a generic with this number of parameters. Routines
  // don't count here, unlike in find_generic_for_specialization.
  if (sym == nullptr || sym->sym_kind != typesym || !static_cast<ttypesym*>(sym)->type_def->options.contains(df_generic)) {
    emit_message1_at(position, type_e_generic_declaration_differs_previous, base_name.view());
    free_object(made);
    return error_definition;
  }
  made->generic_sym = sym;
  made->generic_symtable = table;
  context = made;
  return static_cast<ttypesym*>(sym)->type_def;
}

}  // namespace qxc
