// Object types of the foreign object models: Objective-C metadata names,
// selector routine symbols, the completion and type check of Objective-C
// methods, the binding unit's types, and the names of imported C++ methods.
#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/defutil.h"
#include "symbols/objcdef.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Names Objective-C metadata, gathers methods under selector symbols, completes and checks the
// methods of foreign classes, and gives C++ methods their mangled names. The passes over methods
// share for_each_routine, which walks the member table's definitions, and
// for_each_counted_parameter, which decides what counts as a parameter. finish_objc_methods makes
// sure each method has a selector before the assembler name is made from it. The type pointers
// start null, are filled by the two load functions, and stay null for a type that is not found.
tdef* objc_class_pointer_type = nullptr;
tdef* objc_super_pointer_type = nullptr;
tdef* objc_id_type = nullptr;
tdef* objc_sel_type = nullptr;
tdef* objc_object_type = nullptr;
tdef* objc_fast_enumeration_protocol_type = nullptr;
tdef* objc_fast_enumeration_state_type = nullptr;

namespace {

// Longest name of a selector routine symbol.
constexpr std::int32_t selector_symbol_max_length = 127;

shortstring text_of(const pshortstring& s) { return s.is_nil() ? shortstring() : s.value(); }

// The routines among the member table's definitions, in order.
template <typename Action>
void for_each_routine(tabstractrecordsymtable* table, Action action) {
  // A type without a member table simply has no routines. The count is read again on each turn, so
  // definitions that the action appends are visited too.
  if (table == nullptr) return;
  for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
    auto* def = static_cast<tdef*>(table->definitions->item_at(i));
    if (def != nullptr && def->def_kind == procdef) action(static_cast<tprocdef*>(def));
  }
}

// The parameters that the source shows, arrays of const left out.
template <typename Action>
void for_each_counted_parameter(tabstractprocdef* routine, Action action) {
  if (routine->parameters == nullptr) return;
  for (std::int32_t i = 0; i < routine->parameters->item_count(); ++i) {
    tparavarsym* para = routine->parameter_at(i);
    if (para->var_options.contains(vo_is_hidden_para) || is_array_of_const_type(para->var_def)) continue;
    action(para);
  }
}

tdef* type_of_unit(const char* unit, const char* name, bool report) {
  // Null comes back when the type is not found; report is passed on to the lookup.
  ttypesym* sym = find_type_in_unit(unit, name, report);
  return sym != nullptr ? sym->type_def : nullptr;
}

// 04092 at the position when the type has no encoding.
bool check_reported(tdef* def, const tfileposinfo& pos) {
  tdef* failing = nullptr;
  // A null type passes, so a routine without a result type needs no test by the caller. When the
  // check fails, failing must have been set, since the message names that type, which can differ
  // from def.
  if (def == nullptr || check_objc_type(def, failing)) return true;
  emit_message1_at(pos, type_e_type_not_supported_interaction, failing->type_name_with_owner().view());
  return false;
}

}  // namespace

shortstring tobjectdef::type_info_symbol_name(trttitype rt) {
  if (object_kind != odt_objcclass && object_kind != odt_objcprotocol) return tstoreddef::type_info_symbol_name(rt);
  // The initialisation table is that of the untyped pointer. This must stay ahead of the switches
  // below, which treat initrtti as an internal error.
  if (rt == initrtti) return void_pointer_type->type_info_symbol_name(initrtti);
  const shortstring label = target_assembler.label_prefix.str();
  const shortstring e = text_of(external_name);
  const bool category = object_options.contains(oo_is_classhelper);
  // On these targets the label prefix is used as it stands. With prefix "L" and external name
  // "Foo" a class gives "L_OBJC_CLASS_Foo" and a category "L_OBJC_CATEGORY_Foo". A protocol has a
  // single name whatever rt asks for.
  if (!objc_nonfragile_targets.contains(target_system.system)) {
    if (object_kind == odt_objcprotocol) return label + "_OBJC_PROTOCOL_" + e;
    switch (rt) {
      case objcclassrtti: return label + (category ? "_OBJC_CATEGORY_" : "_OBJC_CLASS_") + e;
      case objcmetartti:
        if (category) report_internal_error(2009111511);
        return label + "_OBJC_METACLASS_" + e;
      default: report_internal_error(2009092302);
    }
  }
  // The other targets use the prefix in lower case: "L" and a protocol "Foo" give
  // "l_OBJC_PROTOCOL_$_Foo" for objcmetartti.
  const shortstring local = lowercase_shortstring(label);
  if (object_kind == odt_objcprotocol) {
    switch (rt) {
      case objcmetartti: return local + "_OBJC_PROTOCOL_$_" + e;
      case objcclassrtti: return local + "_OBJC_LABEL_PROTOCOL_$_" + e;
      default: report_internal_error(2009092501);
    }
  }
  // A category has only its own record.
  if (category && rt != objcclassrtti) report_internal_error(2009111512);
  switch (rt) {
    // The class and metaclass names carry no prefix, while the two RO names below do: "Foo" gives
    // "_OBJC_CLASS_$_Foo" but, with prefix "L", "l_OBJC_CLASS_RO_$_Foo".
    case objcmetartti: return shortstring("_OBJC_METACLASS_$_") + e;
    case objcclassrtti: return shortstring(category ? "_OBJC_$_CATEGORY_" : "_OBJC_CLASS_$_") + e;
    case objcmetarortti: return local + "_OBJC_METACLASS_RO_$_" + e;
    case objcclassrortti: return local + "_OBJC_CLASS_RO_$_" + e;
    default: report_internal_error(2009092303);
  }
}

void tobjectdef::register_selector_routine(tdef* routine) {
  // Null and definitions other than routines are passed over, so callers may hand in a whole
  // definition list.
  if (routine == nullptr || routine->def_kind != procdef) return;
  auto* def = static_cast<tprocdef*>(routine);
  TSymtable* table = enclosing_unit_table(owner);
  if (table == nullptr || def->routine_symbol == nullptr) return;
  shortstring name = shortstring("CH$") + def->routine_symbol->lookup_name();
  // The cut comes before both the lookup and the insertion, so a long selector finds its own
  // symbol again. The prefix takes 3 of the 127 characters; selectors that agree in their first
  // 124 share one symbol.
  if (name.length() > selector_symbol_max_length) name = name.substr(1, selector_symbol_max_length);
  // One symbol per unit and selector reaches the methods of every class,
  // protocol and category with that selector.
  TSymEntry* found = table->find_plain(name);
  if (found == nullptr) {
    tprocsym* sym = tprocsymclass->construct(name);
    sym->count_use();
    table->insert_symbol(sym, false);
    found = sym;
  } else if (!found->is_a(tprocsym::static_class())) {
    // The cast below needs a routine symbol, so any other symbol under this name is an internal
    // error.
    report_internal_error(2009111501);
  }
  static_cast<tprocsym*>(found)->overloads->append(def);
}

void tobjectdef::finish_objc_methods() {
  const bool external = object_options.contains(oo_is_external);
  for_each_routine(member_table, [&](tprocdef* def) {
    register_selector_routine(def);
    if (!def->routine_options.contains(po_msgstr)) {
      emit_message_at(def->declaration_pos, parser_e_objective_c_messages_require);
      // Later steps need a selector.
      def->routine_options.include(po_msgstr);
      def->message_string = pshortstring(std::string_view("MissingDeclaration"));
    }
    // This leaves only the lambda, and the next method follows. A method with a given assembler
    // name keeps it and gets no colon check.
    if (def->routine_options.contains(po_has_mangledname)) return;
    // Every counted parameter takes one colon of the selector.
    std::int32_t colons = 0;
    // For "add:to:" the count is 2; two counted parameters bring it back to 0. A third gives -1,
    // and any value but 0 is reported.
    for (char c : def->message_string.view())
      if (c == ':') ++colons;
    for_each_counted_parameter(def, [&](tparavarsym*) { --colons; });
    if (colons != 0) emit_message_at(def->declaration_pos, sym_e_mismatch_between_number_declared);
    def->assign_assembler_name(def->objc_message_name());
    // The checks below concern methods implemented here; an imported one may take variable
    // arguments.
    if (external) return;
    if (def->routine_options.contains(po_varargs)) {
      emit_message_at(def->declaration_pos, parser_e_varargs_directive_macpas_without);
      return;
    }
    if (def->parameters == nullptr) return;
    // Arrays of const were left out of the colon count, so they are looked for here, each reported
    // at its own position.
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
      tparavarsym* para = def->parameter_at(i);
      if (is_array_of_const_type(para->var_def))
        emit_message_at(para->file_pos, parser_e_varargs_directive_macpas_without);
    }
  });
  if (!external || member_table == nullptr) return;
  // The private fields of an imported class are used by the foreign code.
  for (std::int32_t i = 0; i < member_table->symbols->item_count(); ++i) {
    auto* entry = static_cast<TSymEntry*>(member_table->symbols->item_at(i));
    if (entry == nullptr || !entry->is_a(tfieldvarsym::static_class())) continue;
    auto* field = static_cast<tfieldvarsym*>(entry);
    // Counting a use keeps such a field from looking unused when nothing in the source touches it.
    if (field->visibility == vis_strictprivate || field->visibility == vis_private) field->count_use();
  }
}

bool tobjectdef::check_objc_compatible_types() {
  bool result = true;
  if (member_table == nullptr) return result;
  for (std::int32_t i = 0; i < member_table->symbols->item_count(); ++i) {
    auto* entry = static_cast<TSymEntry*>(member_table->symbols->item_at(i));
    if (entry == nullptr || !entry->is_a(tfieldvarsym::static_class())) continue;
    auto* field = static_cast<tfieldvarsym*>(entry);
    if (!check_reported(field->var_def, field->file_pos)) result = false;
  }
  // Every failure is reported, not only the first.
  for_each_routine(member_table, [&](tprocdef* def) {
    for_each_counted_parameter(def, [&](tparavarsym* para) {
      if (!check_reported(para->var_def, para->file_pos)) result = false;
    });
    // A routine without a result symbol gets the message at its declaration.
    const tfileposinfo& result_pos =
        def->result_symbol != nullptr ? def->result_symbol->file_pos : def->declaration_pos;
    if (!check_reported(def->result_def, result_pos)) result = false;
  });
  return result;
}

void tobjectdef::assign_cpp_assembler_names() {
  for_each_routine(member_table, [&](tprocdef* def) {
    // The target's C prefix goes before the mangled name: "_" and "_ZN3Foo3barEv" give
    // "__ZN3Foo3barEv".
    const shortstring name = shortstring(target_system.c_prefix.view()) + def->itanium_mangled_name();
    def->assign_assembler_name(name);
    if (!object_options.contains(oo_is_external)) return;
    tsymbolmodule* module = symbol_module();
    if (module == nullptr) return;
    // With a known library the routine becomes an import at once. Otherwise, on targets with the
    // scanner flag, the name is kept with its routine in a list made on first use.
    if (!package_path.is_nil()) {
      module->record_library_import(package_path.value(), name, name, 0, false, false);
    } else if (target_system.flags.contains(tf_has_dllscanner)) {
      if (module->library_scan_names == nullptr) module->library_scan_names = create<TKZHashList>();
      module->library_scan_names->add_named(name, def);
    }
  });
}

void load_objc_base_types() {
  objc_class_pointer_type = type_of_unit("OBJC", "POBJC_CLASS", true);
  objc_super_pointer_type = type_of_unit("OBJC", "POBJC_SUPER", true);
  objc_id_type = type_of_unit("OBJC", "ID", true);
  objc_sel_type = type_of_unit("OBJC", "SEL", true);
  objc_object_type = type_of_unit("OBJC", "OBJC_OBJECT", true);
}

void load_objc_fast_enumeration_types() {
  // Only a protocol that was found ends the search for good; while it is null, each call looks
  // again.
  if (objc_fast_enumeration_protocol_type != nullptr) return;
  const tsystem system = target_system.system;
  const bool ios = system == system_arm_ios || system == system_i386_iphonesim || system == system_aarch64_ios ||
                   system == system_x86_64_iphonesim;
  const char* unit = ios ? "IPHONEALL" : "COCOAALL";
  // Nothing is asked to be reported here, so a missing unit or type just leaves null.
  objc_fast_enumeration_protocol_type = type_of_unit(unit, "NSFASTENUMERATIONPROTOCOL", false);
  objc_fast_enumeration_state_type = type_of_unit(unit, "NSFASTENUMERATIONSTATE", false);
}

}  // namespace qxc
