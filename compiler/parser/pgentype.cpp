// Generic type parameters and constraints, the internal and readable names of
// specialisations, the generic dummies of a module and the constraint check.
#include "parser/pgentype.h"

#include <cstdio>

#include "driver/crcsum.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

constexpr int specialization_name_limit = 127;

std::string gentype_hex8(std::uint32_t v) {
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

tspecializationcontext::tspecializationcontext() : type_arguments(create<TKZObjectList>(false)) {}

tspecializationcontext::~tspecializationcontext() { free_object(type_arguments); }

// ---------------------------------------------------------------------------
// Names.

void split_generic_count(const shortstring& name, shortstring& base, std::int32_t& count) {
  const std::string_view text = name.view();
  const std::size_t dollar = text.rfind('$');
  base = name;
  count = 0;
  if (dollar == std::string_view::npos || dollar + 1 >= text.size()) return;
  std::int32_t value = 0;
  for (std::size_t i = dollar + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return;
    if (value > 100000000) return;
    value = value * 10 + (c - '0');
  }
  base = shortstring(text.substr(0, dollar));
  count = value;
}

std::string specialization_suffix_part(tdef* argument) {
  TSymtable* owner = argument->owner;
  if (owner == nullptr) report_internal_error(2016112801);
  TSymtable* unit_table = enclosing_unit_table(owner);
  if (unit_table == nullptr) report_internal_error(2016112802);
  auto* stored = static_cast<tstoreddef*>(argument);
  return "_$" + gentype_hex8(static_cast<std::uint32_t>(unit_table->module_id)) + "$$" +
         stored->index_as_hex().str();
}

std::string specialization_readable_argument(tdef* argument) {
  std::string name = argument->owner_record_prefix().str();
  if (argument->type_sym != nullptr)
    name += argument->type_sym->display_name().str();
  else
    name += argument->type_display_name().str();
  return name;
}

shortstring specialization_internal_name(const shortstring& generic_name, const std::string& suffix,
                                         const shortstring& owner_prefix) {
  if (suffix.empty()) report_internal_error(2012061901);
  std::string name = generic_name.str() + "$crc" + gentype_hex8(gentype_crc(suffix));
  cut_to_limit(name);
  if (owner_prefix.length() != 0) {
    name += "$crc" + gentype_hex8(gentype_crc(owner_prefix.str()));
    cut_to_limit(name);
  }
  return shortstring(name);
}

// ---------------------------------------------------------------------------
// Generic dummies.

void pgentype_initialisation() { register_generic_dummy_hook = &record_generic_dummy; }

void record_generic_dummy(tsym* sym) {
  if (sym == nullptr || !sym->options.contains(sp_generic_dummy)) return;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) return;
  const shortstring name = sym->lookup_name();
  auto* entries = static_cast<TKZObjectList*>(module->generic_dummy_symbols->find_by_name(name));
  if (entries == nullptr) {
    entries = TKZObjectList::construct_owning();
    module->generic_dummy_symbols->add_named(name, entries);
  }
  tsym* resolved = nullptr;
  if (sym->sym_kind == typesym) {
    tdef* def = static_cast<ttypesym*>(sym)->type_def;
    if (def != nullptr && (def->def_kind == undefineddef || static_cast<tstoreddef*>(def)->is_own_generic())) {
      TSymtable* found_in = nullptr;
      lookup_symbol(name, resolved, found_in);
    }
  } else if (sym->sym_kind == procsym && static_cast<tprocsym*>(sym)->overloads->item_count() > 0) {
    resolved = sym;
  }
  entries->append(create<tgenericdummyentry>(sym, resolved));
}

tsym* resolve_generic_dummy(const shortstring& name) {
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) return nullptr;
  auto* entries = static_cast<TKZObjectList*>(module->generic_dummy_symbols->find_by_name(name));
  if (entries == nullptr || entries->item_count() == 0) return nullptr;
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

bool derives_from(tobjectdef* def, tobjectdef* ancestor) {
  for (tobjectdef* d = def; d != nullptr; d = d->parent)
    if (d == ancestor) return true;
  return false;
}

// Whether the class, or one of its ancestors, implements the interface
// (an interface derived from the one asked for counts).
bool implements_interface(tobjectdef* cls, tobjectdef* intf) {
  for (tobjectdef* d = cls; d != nullptr; d = d->parent) {
    if (d->implemented_interfaces == nullptr) continue;
    for (std::int32_t i = 0; i < d->implemented_interfaces->item_count(); ++i) {
      auto* entry = static_cast<TImplementedInterface*>(d->implemented_interfaces->item_at(i));
      if (derives_from(entry->interface_def, intf)) return true;
    }
  }
  return false;
}

std::string gentype_type_name(tdef* def) { return def->type_name_with_owner().str(); }

bool check_interface_constraint(tobjectdef* argument, tobjectdef* constraint, const tfileposinfo& pos) {
  if (is_class_kind(argument->object_kind)) {
    if (implements_interface(argument, constraint)) return true;
    emit_message2_at(pos, parser_e_class_does_not_implement, gentype_type_name(argument),
                     gentype_type_name(constraint));
    return false;
  }
  if (is_interface_kind(argument->object_kind)) {
    if (argument->object_options.contains(oo_is_forward) && argument->object_kind == constraint->object_kind &&
        constraint == interface_iunknown_type)
      return true;
    if (constraint->object_kind == odt_interfacecorba && constraint->parent == nullptr) return true;
    if (derives_from(argument, constraint)) return true;
    emit_message2_at(pos, type_e_incompatible_types_got_expected, gentype_type_name(argument),
                     gentype_type_name(constraint));
    return false;
  }
  emit_message1_at(pos, type_e_class_interface_type_expected, gentype_type_name(argument));
  return false;
}

bool check_class_constraint(tobjectdef* argument, tobjectdef* constraint, const tfileposinfo& pos) {
  if (!is_class_kind(argument->object_kind)) {
    emit_message1_at(pos, type_e_class_type_expected_but, gentype_type_name(argument));
    return false;
  }
  bool ok = true;
  const bool plain_root = constraint->parent == class_tobject_type &&
                          (constraint->implemented_interfaces == nullptr ||
                           constraint->implemented_interfaces->item_count() == 0);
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

bool check_one_constraint(tdef* argument, tdef* constraint, const tfileposinfo& pos) {
  if (argument->def_kind != constraint->def_kind) {
    switch (constraint->def_kind) {
      case recorddef:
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
  if (constraint->def_kind != objectdef) return true;
  auto* cons = static_cast<tobjectdef*>(constraint);
  auto* arg = static_cast<tobjectdef*>(argument);
  if (is_interface_kind(cons->object_kind)) return check_interface_constraint(arg, cons, pos);
  if (is_class_kind(cons->object_kind)) return check_class_constraint(arg, cons, pos);
  report_internal_error(2012101102);
}

}  // namespace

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
    if (constraint == nullptr || constraint->def_kind == undefineddef) continue;
    if (static_cast<tstoreddef*>(constraint)->generic_constraints == nullptr) report_internal_error(2013021602);
    auto* argument = static_cast<tdef*>(type_arguments->item_at(i));
    if (!check_one_constraint(argument, constraint, positions[static_cast<std::size_t>(i)])) ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Reading.

TKZHashObjectList* parse_generic_parameters(bool) { return create<TKZHashObjectList>(false); }

void insert_generic_parameters(tdef*, tdef*, TKZHashObjectList*) {}

void add_generic_short_name(const shortstring&, TKZHashObjectList*) {}

bool parse_specialization_parameters(tspecializationcontext*, tdef*) { return false; }

bool parse_specialization_parameter_list(TKZObjectList*&, std::string&, std::string&) { return false; }

tdef* find_generic_for_specialization(tspecializationcontext*& context, tdef*, tdef*, const shortstring&,
                                      const tfileposinfo&) {
  context = nullptr;
  return error_definition;
}

}  // namespace qxc
