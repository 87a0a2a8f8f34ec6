// Type definitions and anonymous types; forward pointer targets.
#include "parser/ptype.h"

#include <algorithm>
#include <string>
#include <utility>

#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/comphook.h"
#include "driver/classes/cclasses.h"
#include "modules/fmodule.h"
#include "parser/parsetokens.h"
#include "parser/pdecl.h"
#include "parser/pdecobj.h"
#include "parser/pdecsub.h"
#include "parser/pdecvar.h"
#include "parser/pexpr.h"
#include "parser/pgentype.h"
#include "parser/pparautl.h"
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
// Type sections being read, nested ones included.
int open_type_sections = 0;
// The list of a section read with no current module (tests of the reader).
TKZObjectList* moduleless_pending_types = nullptr;

// Returns the slot itself and not the list, so the guard below can replace what is in it. The slot
// is picked again on each call: a guard's constructor and destructor reach the same one only while
// active_module stays unchanged between them.
TKZObjectList*& installed_pending_types() {
  return active_module != nullptr ? active_module->pending_types : moduleless_pending_types;
}
}  // namespace

// Null outside a type section, even if the slot still holds a list. Readers take null as the sign
// that a name must be found at once, because no section end will come to resolve it.
TKZObjectList* pending_type_list() { return open_type_sections > 0 ? installed_pending_types() : nullptr; }

// The enclosing section's list is put aside and a new empty one installed, so forward names of a
// nested section are resolved at its own end and do not mix with those of the section around it.
ttypesectionguard::ttypesectionguard() : saved_list(installed_pending_types()) {
  installed_pending_types() = create<TKZObjectList>(false);
  ++open_type_sections;
}

// The list is freed without being resolved. resolve_type_forwards must therefore run while the
// guard is alive, or the pointers still in the list would keep their forward types as targets.
ttypesectionguard::~ttypesectionguard() {
  --open_type_sections;
  TKZObjectList*& installed = installed_pending_types();
  free_object(installed);
  installed = saved_list;
}

// Only takes a copy of the four globals; enter() changes them. The guard has to be built before
// the new type is entered, since enter() reads saved_structure and saved_generic as the context
// around that type.
tgenericcontextguard::tgenericcontextguard()
    : saved_structure(current_structure_def),
      saved_generic(current_generic_def),
      saved_specialization(current_specialization_def),
      saved_parsing_generic(parsing_generic) {}

tgenericcontextguard::~tgenericcontextguard() {
  current_structure_def = saved_structure;
  current_generic_def = saved_generic;
  current_specialization_def = saved_specialization;
  parsing_generic = saved_parsing_generic;
}

// A counterpart makes def a specialisation, params without one make it a generic, and with neither
// it is an ordinary type. A counterpart wins when both are given. The caller must pass a
// tstoreddef, because the cast is not checked.
void tgenericcontextguard::enter(tdef* def, tdef* counterpart, TKZHashObjectList* params) {
  auto* stored = static_cast<tstoreddef*>(def);
  const bool structure = def->def_kind == recorddef || def->def_kind == objectdef;
  current_generic_def = nullptr;
  current_specialization_def = nullptr;
  if (counterpart != nullptr)
    current_specialization_def = def;
  else if (params != nullptr)
    current_generic_def = def;
  // A structure declared inside a generic or a specialisation is one too.
  if (structure && saved_structure != nullptr) {
    // Copying both flags downwards means that a record nested two levels deep in a generic is
    // marked as well: its direct parent received the flag in the same way.
    if (saved_structure->options.contains(df_specialization)) stored->options += df_specialization;
    if (saved_structure->options.contains(df_generic)) stored->options += df_generic;
  }
  // This also reaches types that are no structures. An array type written as a field of a generic
  // record becomes generic here, though the inheritance above is for records and objects alone.
  if (saved_parsing_generic) stored->options += df_generic;
  if (counterpart != nullptr || params != nullptr) insert_generic_parameters(def, counterpart, params);
  // Derived from the flags on the definition, so it has to follow the lines that set them. A type
  // with no parameters of its own still switches parsing_generic on if it inherited df_generic.
  parsing_generic = stored->options.contains(df_generic);
  // Inside a generic, a structure is the generic its own members see; an
  // array or routine type keeps the one it is part of.
  if (parsing_generic && current_generic_def == nullptr) current_generic_def = structure ? def : saved_generic;
  // Arrays and routine types leave current_structure_def alone, so while their parts are read the
  // record or class around them is still the current structure.
  if (structure) current_structure_def = def;
}

namespace {

// False while the type of a parameter or function result is read, until
// the first reader that would define a type asks (the types inside it are
// free again).
bool ptype_type_definitions_allowed = true;

// Reading the permission also gives it back. For a parameter written `file of T`, ptype_read_file
// gets false and reports the definition, while T after it is read with the flag true again and
// causes no second message.
bool ptype_take_type_definition() {
  const bool allowed = ptype_type_definitions_allowed;
  ptype_type_definitions_allowed = true;
  return allowed;
}

// The common result after a failed read. Callers compare with error_definition or test for
// errordef to stay silent about a type that already failed, and they can go on using it as a
// normal definition.
tdef* ptype_error_type() { return error_definition; }

// `specialize Name<...>` outside mode delphi, or in mode delphi the name of
// a generic followed by its type arguments.
bool ptype_specialisation_follows() {
  // Expects the current token to be an identifier. In mode delphi the name alone decides, before
  // it is known whether arguments follow, so ptype_read_specialisation must also cope with a plain
  // use of such a name.
  if (!current_settings.mode_switches.contains(m_delphi)) return current_id_token == _SPECIALIZE;
  return is_generic_dummy_name(token_upper_text);
}

tdef* ptype_read_specialisation() {
  if (current_id_token == _SPECIALIZE && !current_settings.mode_switches.contains(m_delphi))
    consume_expected_token(_ID);
  // The name, its upper-case form and its position are copied before the token is consumed,
  // because the token variables describe the next token afterwards.
  const shortstring name = token_original_text;
  const shortstring upper = token_upper_text;
  const tfileposinfo pos = current_token_position;
  consume_expected_token(_ID);
  // Without type arguments the name can only stand for a non-generic type that shares it. It is
  // looked up like an ordinary identifier, and a dummy whose type is undefined or a routine is
  // refused.
  if (current_token != _LT && current_token != _LSHARPBRACKET) {
    // A plain use of a name that generics share with a non-generic type.
    tsym* found = nullptr;
    TSymtable* table = nullptr;
    lookup_symbol(upper, found, table);
    // In mode delphi a non-generic type keeps its name when generics share
    // it: only a dummy without a type of its own stands for none.
    // The dummy of a generic routine stands for no type either.
    if (found != nullptr && found->sym_kind == typesym &&
        !(found->options.contains(sp_generic_dummy) && static_cast<ttypesym*>(found)->type_def != nullptr &&
          (static_cast<ttypesym*>(found)->type_def->def_kind == undefineddef ||
           static_cast<ttypesym*>(found)->type_def->def_kind == procdef))) {
      found->count_use();
      return static_cast<ttypesym*>(found)->type_def;
    }
    emit_message(type_e_type_identifier_expected);
    return ptype_error_type();
  }
  tdef* def = nullptr;
  // The null arguments tell that no generic has been found yet: it is looked for by the name
  // passed here. The definition comes back through def, which stays null if nothing could be
  // built.
  specialize_type(def, false, name, nullptr, nullptr);
  // A specialised routine is no type.
  if (def != nullptr && def->def_kind == procdef) {
    emit_message_at(pos, type_e_type_identifier_expected);
    return ptype_error_type();
  }
  // Null is turned into the error type, so callers may read def_kind of the result without a
  // check.
  return def != nullptr ? def : ptype_error_type();
}

// A type given by its name, or a subrange of two constants.
// The name of a generic routine, which generics share as a dummy type
// symbol without a type of its own: no type.
bool ptype_names_generic_routine() {
  // Looks at the current token without consuming it, so the caller can still read the same name as
  // a type or constant when the answer is no.
  if (current_token != _ID) return false;
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  if (!lookup_symbol(token_upper_text, sym, table) || sym->sym_kind != typesym ||
      !sym->options.contains(sp_generic_dummy))
    return false;
  // A dummy counts as a routine's name only if its type is undefined or a procdef and carries
  // neither generic flag. Without those two tests a generic type or a constrained parameter would
  // be turned away as if it were a routine.
  tdef* def = static_cast<ttypesym*>(sym)->type_def;
  // A generic structure named in its own declaration shares that kind of
  // dummy while its declaration is read.
  return def != nullptr && (def->def_kind == undefineddef || def->def_kind == procdef) &&
         !def->options.contains(df_generic) && !def->options.contains(df_genconstraint) &&
         structure_named_in_own_declaration(sym) == nullptr;
}

// The last resort of read_type_definition, for text that no keyword introduces. One operand is
// read first, and only the token after it tells a type name from the lower bound of a subrange:
// `T` ends there, `1..9` goes on.
tdef* ptype_read_expression_type() {
  // Has to come before the operand is parsed, since that would consume the name and treat the
  // dummy as a type.
  if (ptype_names_generic_routine()) {
    emit_message(type_e_type_identifier_expected);
    consume_expected_token(_ID);
    return ptype_error_type();
  }
  tconstoperand low = parse_constant_operand();
  if (low.kind == tconstoperandkind::type_name && current_token == _POINT) parse_qualified_type_reference(low.def);
  if (current_token != _POINTPOINT) {
    // In mode delphi a generic's name followed by type arguments, also
    // inside the generic's own declaration.
    if (low.kind == tconstoperandkind::type_name && current_settings.mode_switches.contains(m_delphi) &&
        (current_token == _LT || current_token == _LSHARPBRACKET) && low.def != nullptr &&
        low.def->is_a(tstoreddef::static_class()) && static_cast<tstoreddef*>(low.def)->generic_params != nullptr) {
      // The generic is already known from the operand, so it is handed over as a definition with
      // an empty name, unlike in ptype_read_specialisation, where only the name is known.
      tdef* def = nullptr;
      specialize_type(def, false, shortstring(), low.def, nullptr);
      return def != nullptr ? def : ptype_error_type();
    }
    // A type name is returned as it is. A constant without `..` is no type and is reported; kind
    // none gives the error type with no message from here.
    if (low.kind == tconstoperandkind::type_name) return low.def;
    if (low.kind != tconstoperandkind::none) emit_message(sym_e_error_type_definition);
    return ptype_error_type();
  }
  consume_expected_token(_POINTPOINT);
  tconstoperand high = parse_constant_operand();
  if (low.kind != tconstoperandkind::ordinal || high.kind != tconstoperandkind::ordinal) {
    emit_message(sym_e_error_type_definition);
    return ptype_error_type();
  }
  // After the message the range is closed to one value, so `9..3` is built as 9..9. The caller
  // gets a usable type and later uses of it cause no further errors.
  if (constexprint_less(high.value, low.value)) {
    emit_message(parser_e_high_range_limit_low);
    high.value = low.value;
  }
  // Built on the root enumeration, so a subrange whose bounds come from another subrange still
  // refers to the full list of members and not to a chain of subranges.
  if (low.def != nullptr && low.def->def_kind == enumdef) {
    auto* base = static_cast<tenumdef*>(low.def);
    return tenumdef::construct_subrange(base->root_enumeration(), static_cast<asizeint>(low.value.svalue),
                                        static_cast<asizeint>(high.value.svalue));
  }
  // Characters and booleans keep their own kind instead of becoming integers: `'a'..'z'` yields a
  // uchar type with the bounds 97 and 122, and `False..True` a pasbool1 type.
  if (low.def != nullptr && is_char_type(low.def))
    return corddef->construct(uchar, low.value, high.value, true);
  if (low.def != nullptr && is_boolean_type(low.def))
    return corddef->construct(pasbool1, low.value, high.value, true);
  // No 64-bit integer holds both a negative number and one above INT64_MAX.
  // `-1..9223372036854775808` would need a signed type for its low end and an unsigned one for its
  // high end, so it is refused.
  if (low.value.is_signed && low.value.svalue < 0 && !high.value.is_signed &&
      high.value.uvalue > static_cast<std::uint64_t>(INT64_MAX)) {
    emit_message(type_e_cant_evaluate_constant_expression);
    return ptype_error_type();
  }
  return corddef->construct(integer_kind_for_range(low.value, high.value), low.value, high.value, true);
}

// A member becomes two symbols: one in the enumeration's own table, used to find repeats, and one
// in the scope around the type, so that it can be written without a prefix. With scoped
// enumerations the second is left out.
tdef* ptype_read_enumeration() {
  consume_expected_token(_LKLAMMER);
  auto* def = cenumdef->construct(true);
  TSymtable* owner = symtable_stack->top->symtable;
  // In the ISO modes the members of an enumeration written as a field's
  // type belong to the scope of the record's definition, outside its
  // fields and variants.
  if (current_settings.mode_switches.contains(m_iso) || current_settings.mode_switches.contains(m_extpas)) {
    // Several records may be open inside one another, so the walk continues until a table that is
    // no record's is met. The bottom item of the stack is taken if there is none.
    const TSymtablestackitem* item = symtable_stack->top;
    while (item->next != nullptr && item->symtable->table_kind == recordsymtable) item = item->next;
    owner = item->symtable;
  }
  // Starts at -1 so that the first member without a value gets 0. For `(A, B = 5, C)` the values
  // are 0, 5 and 6, since counting continues from the last value given.
  std::int64_t running = -1;
  bool first = true;
  bool ascending_reported = false;
  for (;;) {
    const shortstring name = token_original_text;
    const tfileposinfo pos = current_token_position;
    consume_expected_token(_ID);
    std::int64_t value = running + 1;
    // The form `A := 5` is accepted in mode kzr alone; `A = 5` works wherever mode tp7 is off. In
    // mode tp7 neither is read here, and the list then expects a comma or the closing bracket.
    const bool kzr_assign = current_token == _ASSIGNMENT && current_settings.mode_switches.contains(m_kzr);
    if (!current_settings.mode_switches.contains(m_tp7) && (current_token == _EQ || kzr_assign)) {
      consume_expected_token(current_token);
      tconstoperand v = parse_constant_operand();
      if (v.kind == tconstoperandkind::ordinal) {
        value = v.value.svalue;
        // An equal value counts as not ascending too. The message comes once for an enumeration,
        // however many members go backwards, and the value is used all the same.
        if (!first && value <= running && !ascending_reported) {
          emit_message(parser_n_values_enumeration_types_ascending);
          ascending_reported = true;
        }
      } else if (v.kind != tconstoperandkind::none) {
        emit_message(parser_e_illegal_expression);
      }
      // Set as soon as a member has `=` or `:=` after it, whatever the value turns out to be.
      // ptype_set_index_range looks at it on the root enumeration when such a type indexes an
      // array in mode kzr.
      def->has_gaps = true;
    }
    // Both ends are tested for each member because values may go down: `(A = 5, B = 2)` ends with
    // a minimum of 2 and a maximum of 5. The first member sets both without a comparison.
    if (first || value < def->min_value) def->set_min_value(static_cast<asizeint>(value));
    if (first || value > def->max_value) def->set_max_value(static_cast<asizeint>(value));
    running = value;
    first = false;
    // The scanner is already past the name and perhaps past its value. Moving the file position
    // back for the insertions ties them, and messages that use the current position, to the name
    // itself.
    const tfileposinfo saved = current_file_position;
    current_file_position = pos;
    // A member named twice is reported once, by the enumeration's own table.
    const bool repeated = def->enum_table->find_plain(symbol_lookup_name(name)) != nullptr;
    def->enum_table->insert_symbol(tenumsymclass->construct(name, def, static_cast<std::int32_t>(value)), true);
    if (!repeated && !current_settings.local_switches.contains(cs_scopedenums))
      owner->insert_symbol(tenumsymclass->construct(name, def, static_cast<std::int32_t>(value)), true);
    current_file_position = saved;
    if (current_token != _COMMA) break;
    consume_expected_token(_COMMA);
  }
  consume_expected_token(_RKLAMMER);
  // Comes after the last member, when the smallest and largest values are final.
  def->compute_size();
  return def;
}

// Where a message about a pending type goes: its symbol, else the current
// position.
tfileposinfo ptype_pending_position(tdef* def) {
  return def->type_sym != nullptr ? def->type_sym->file_pos : current_file_position;
}

// The target of a pointer that names a generic (through the plain name of
// generics, the generic of that name): inside the generic's own
// declaration the generic itself (the pointer is generic too), inside a
// specialisation of it that specialisation; anywhere else the generic is
// used without arguments (03236, the error type).  Any other target stays.
tdef* ptype_generic_pointer_target(tabstractpointerdef* pointer, tsym* sym, tdef* target) {
  // The shared plain name has no type of its own, so the real generic is fetched first. If none is
  // found the undefined target stays and falls through the next test unchanged.
  if (sym != nullptr && sym->options.contains(sp_generic_dummy) && target != nullptr &&
      target->def_kind == undefineddef) {
    tsym* real = resolve_generic_dummy(sym->lookup_name());
    if (real != nullptr && real->sym_kind == typesym) target = static_cast<ttypesym*>(real)->type_def;
  }
  if (target == nullptr || !target->is_a(tstoreddef::static_class()) ||
      !static_cast<tstoreddef*>(target)->is_own_generic())
    return target;
  tdef* generic = target;
  // Goes outwards from the table that owns the pointer to the definition owning that table, then
  // to the table of that definition, and so on. It stops at a table that belongs to no definition.
  for (TSymtable* table = pointer->owner; table != nullptr;) {
    auto* enclosing = static_cast<tdef*>(table->owning_def);
    if (enclosing == nullptr) break;
    if (enclosing == generic) {
      pointer->options += df_generic;
      return generic;
    }
    // In a specialisation built from the generic, `^TNode` inside TNode's body has to mean that
    // specialisation; pointing at the generic would leave its parameters open.
    if (enclosing->options.contains(df_specialization) && static_cast<tstoreddef*>(enclosing)->generic_def == generic)
      return enclosing;
    table = enclosing->owner;
  }
  // The pointer's own symbol gives the position where it has one, because this may run at the end
  // of the section, far behind the declaration.
  emit_message_at(ptype_pending_position(pointer), parser_e_generics_without_specialization_cannot);
  return error_definition;
}

// The type named after `^` or `class of`: inside a type section a forward
// type that the section's end resolves, else the type found (and its
// symbol).
tdef* ptype_read_reference_target(tsym*& sym) {
  // A null symbol on return means a forward type, a specialisation or an error. Only a name that
  // was looked up and found here is handed back with its symbol, which
  // ptype_generic_pointer_target needs.
  sym = nullptr;
  if (current_token != _ID) {
    emit_message(type_e_type_identifier_expected);
    return ptype_error_type();
  }
  const bool delphi = current_settings.mode_switches.contains(m_delphi);
  // A specialisation is built at once, also in a type section.
  if (!delphi && current_id_token == _SPECIALIZE) return ptype_read_specialisation();
  const shortstring name = token_upper_text;
  const shortstring written = token_original_text;
  const tfileposinfo pos = current_token_position;
  consume_expected_token(_ID);
  if (delphi && (current_token == _LT || current_token == _LSHARPBRACKET)) {
    tdef* def = nullptr;
    specialize_type(def, false, written, nullptr, nullptr);
    return def != nullptr ? def : ptype_error_type();
  }
  TSymtable* table = nullptr;
  // The name is not looked up even if it is already known outside: in `P = ^T; T = record ...
  // end;` the T declared later in the section must win over an outer one. The spelling and
  // position are kept for the message at the end.
  if (block_type == bt_type && pending_type_list() != nullptr) return cforwarddef->construct(written, pos);
  // Outside a type section nothing can be declared later to fill the gap, so an unknown name is an
  // error at once.
  if (!lookup_type_symbol(name, sym, table)) {
    report_identifier_not_found(written);
    return ptype_error_type();
  }
  if (sym->sym_kind != typesym) {
    emit_message(type_e_type_identifier_expected);
    return ptype_error_type();
  }
  return static_cast<ttypesym*>(sym)->type_def;
}

// Serves both `^` and, in the ISO modes, `@`; that is why the current token is consumed instead of
// a fixed one.
tdef* ptype_read_pointer() {
  consume_expected_token(current_token);
  if (current_token != _ID) {
    emit_message(type_e_type_identifier_expected);
    return ptype_error_type();
  }
  tsym* sym = nullptr;
  tdef* target = ptype_read_reference_target(sym);
  // The pointer is created before its target is checked, because ptype_generic_pointer_target
  // walks outwards from the pointer's owner. A forward target is left in place and the pointer is
  // queued; the list exists, as a forward type is only created when there is one.
  tpointerdef* def = cpointerdef->construct(target, true);
  if (target->def_kind == forwarddef)
    pending_type_list()->append(def);
  else
    def->pointed_def = ptype_generic_pointer_target(def, sym, target);
  return def;
}

// Used by both ways to a class reference: at once in ptype_read_class_reference, and at the end of
// the section in resolve_type_forwards. The two must accept the same kinds.
bool ptype_class_reference_target(tdef* def) {
  return is_class_type(def) || is_objc_class_type(def) || is_java_class_type(def);
}

// `class of` and the class: a class reference type.
tdef* ptype_read_class_reference() {
  consume_expected_token(_OF);
  const tfileposinfo pos = current_token_position;
  tsym* sym = nullptr;
  tdef* target = ptype_read_reference_target(sym);
  // Nothing is known about the target yet except its name, so whether it is a class is checked
  // when the section ends.
  if (target->def_kind == forwarddef) {
    auto* def = cclassrefdef->construct(target);
    pending_type_list()->append(def);
    return def;
  }
  if (ptype_class_reference_target(target)) {
    auto* def = cclassrefdef->construct(target);
    def->pointed_def = ptype_generic_pointer_target(def, sym, target);
    return def;
  }
  // A target that already failed is not reported a second time. The position is that of the name,
  // which has been consumed by now.
  if (target != error_definition)
    emit_message1_at(pos, type_e_class_objcclass_type_expected, type_name_for_message(target, nullptr).str());
  return ptype_error_type();
}

// The index range of an array from its index type.
void ptype_set_index_range(tarraydef* array, tdef* index) {
  // On failure the array keeps the bounds it was constructed with, 0 and 0, so it remains a usable
  // type. An index type running from 0 to 255 gives an array of 256 elements with that type as its
  // range_def.
  if (index->def_kind == orddef) {
    auto* ord = static_cast<torddef*>(index);
    switch (ord->ord_kind) {
      case u64bit:
      case u128bit:
      case s128bit:
      case uvoid:
      case scurrency:
        emit_message1(parser_e_type_cannot_used_array, index->type_display_name().str());
        return;
      default:
        array->low_range = static_cast<asizeint>(ord->low.svalue);
        array->high_range = static_cast<asizeint>(ord->high.svalue);
        array->range_def = index;
        return;
    }
  }
  if (index->def_kind == enumdef) {
    auto* e = static_cast<tenumdef*>(index);
    // The message does not stop the range from being set: the array still covers the span from the
    // smallest to the largest member, holes included.
    if (current_settings.mode_switches.contains(m_kzr) && e->root_enumeration()->has_gaps)
      emit_message(type_e_enums_assignments_cannot_used);
    array->low_range = e->min_value;
    array->high_range = e->max_value;
    array->range_def = index;
    return;
  }
  if (index->def_kind != errordef) emit_message(sym_e_error_type_definition);
}

// One index of a static array: a type, or a range of two constants.
void ptype_read_array_index(tarraydef* array) {
  // An enumeration may be written in place, as in `array[(Red, Green)] of T`. Its bracket must be
  // caught here, before the constant reader takes it for the start of an expression.
  if (current_token == _LKLAMMER) {
    ptype_set_index_range(array, ptype_read_enumeration());
    return;
  }
  tconstoperand low = parse_constant_operand();
  if (current_token != _POINTPOINT) {
    if (low.kind == tconstoperandkind::type_name) {
      ptype_set_index_range(array, low.def);
    } else if (low.kind != tconstoperandkind::none) {
      emit_message(sym_e_error_type_definition);
    }
    return;
  }
  consume_expected_token(_POINTPOINT);
  tconstoperand high = parse_constant_operand();
  if (low.kind != tconstoperandkind::ordinal || high.kind != tconstoperandkind::ordinal) {
    emit_message(sym_e_error_type_definition);
    return;
  }
  // `[5..1]` is reported and then built as 5..5, an array of one element, so that reading can go
  // on to the element type.
  if (constexprint_less(high.value, low.value)) {
    emit_message(parser_e_upper_bound_range_less);
    high.value = low.value;
  }
  // The bounds are stored signed. An unsigned upper bound above INT64_MAX would turn negative in
  // the cast, so the range is left at its initial 0..0 instead.
  if (!high.value.is_signed && high.value.uvalue > static_cast<std::uint64_t>(INT64_MAX)) {
    emit_message(parser_e_range_array_too_large);
    return;
  }
  array->low_range = static_cast<asizeint>(low.value.svalue);
  array->high_range = static_cast<asizeint>(high.value.svalue);
  // Bounds of an enumeration, character or boolean type keep that type as the index. For integers
  // the type of the constants says little, so the smallest one that holds both bounds is chosen.
  if (low.def != nullptr && !is_integer_type(low.def))
    array->range_def = low.def;
  else
    array->range_def = smallest_integer_type_for_range(low.value, high.value);
}

// The bounds, `of` and the element type of an array.
void ptype_read_array_body(tarraydef* outer, bool bit_packed);

tdef* ptype_read_array(bool bit_packed, tdef* counterpart = nullptr, TKZHashObjectList* params = nullptr) {
  tgenericcontextguard context;
  consume_expected_token(_ARRAY);
  tarraydef* outer = carraydef->construct(0, 0, native_sint_type);
  // Entered before the table is pushed and the body read, so the parameters or arguments are in
  // place when the element type names them.
  context.enter(outer, counterpart, params);
  // A generic array's parameters, or a specialisation's arguments, are seen
  // through its own table while its element type is read.
  const bool own_table = counterpart != nullptr || params != nullptr;
  if (own_table) symtable_stack->push_table(outer->array_table);
  try {
    ptype_read_array_body(outer, bit_packed);
  } catch (...) {
    // The symbol stack must come back to its old height on the error path as well, or later
    // lookups would still see this array's table.
    if (own_table) symtable_stack->pop_table(outer->array_table);
    throw;
  }
  if (own_table) symtable_stack->pop_table(outer->array_table);
  return outer;
}

// Several indexes are a short form for nested arrays. `array[1..2, 1..3] of T` becomes an outer
// array 1..2 whose element is an array 1..3 of T; inner follows the deepest one, which receives T
// at the end.
void ptype_read_array_body(tarraydef* outer, bool bit_packed) {
  tarraydef* inner = outer;
  if (current_token == _LECKKLAMMER) {
    consume_expected_token(_LECKKLAMMER);
    for (;;) {
      ptype_read_array_index(inner);
      // Set for every dimension and not just the outer one, because each is an array definition of
      // its own.
      if (bit_packed) inner->array_options.include(ado_IsBitPacked);
      if (current_token != _COMMA) break;
      consume_expected_token(_COMMA);
      tarraydef* next = carraydef->construct(0, 0, native_sint_type);
      inner->assign_element_def(next);
      inner = next;
    }
    consume_expected_token(_RECKKLAMMER);
  } else {
    // No bounds means a dynamic array. Low 0 with high -1 describes an empty range, so the type
    // itself claims no elements.
    outer->low_range = 0;
    outer->high_range = -1;
    outer->array_options.include(ado_IsDynamicArray);
    if (bit_packed) emit_message(parser_e_dynamic_arrays_cannot_packed);
  }
  consume_expected_token(_OF);
  tdef* element = read_anonymous_type();
  inner->assign_element_def(element);
  if (bit_packed && is_managed_type(element)) emit_message(type_e_elements_packed_arrays_cannot);
}

tdef* ptype_read_set() {
  consume_expected_token(_SET);
  consume_expected_token(_OF);
  tdef* base = read_anonymous_type();
  if (base->def_kind == orddef) {
    auto* ord = static_cast<torddef*>(base);
    // The members must lie within 0..255, so `set of 1..300` fails. The upper end is compared
    // according to its own signedness, and uwidechar is refused even if its range would fit.
    if (ord->ord_kind != uvoid && ord->ord_kind != uwidechar && !(ord->low.is_signed && ord->low.svalue < 0) &&
        ((ord->high.is_signed && ord->high.svalue <= 255) || (!ord->high.is_signed && ord->high.uvalue <= 255)))
      return csetdef->construct(base, static_cast<asizeint>(ord->low.svalue), static_cast<asizeint>(ord->high.svalue),
                             true);
  } else if (base->def_kind == enumdef) {
    auto* e = static_cast<tenumdef*>(base);
    if (e->min_value >= 0 && e->max_value <= 255) return csetdef->construct(base, e->min_value, e->max_value, true);
  }
  if (base->def_kind != errordef) emit_message(sym_e_illegal_type_declaration_set);
  return ptype_error_type();
}

// Words such as `private` or `property` are keywords only in some places and may arrive as plain
// identifiers; both forms are accepted, so the member reader need not know which one the scanner
// delivers.
bool ptype_is(ttoken t) { return current_token == t || (current_token == _ID && current_id_token == t); }


// What an identifier among a record's members stands for.
enum class tptype_member_kind : std::uint8_t { fields, types, constants };

// The members of a record in a mode with advanced records: visibility
// sections, fields and class fields, nested types and constants, and
// properties, up to `end` (not consumed).  local_or_anonymous: the record
// has no name or is declared inside a routine.
// Constructors and destructors of a record, said before the heading.
void ptype_check_record_structor(trecorddef* record, bool class_method, tvisibility visibility) {
  const std::string name =
      record->record_source_name.is_nil() ? std::string() : record->record_source_name.value().str();
  if (current_token == _CONSTRUCTOR) {
    if (!class_method && visibility != vis_public) emit_message(parser_w_constructor_should_public);
    // The flag is set by ptype_read_record_members after the heading has been parsed. The first
    // class constructor therefore passes here and the second is reported.
    if (class_method && record->object_options.contains(oo_has_class_constructor))
      emit_message1(parser_e_only_one_class_constructor, name);
  } else if (current_token == _DESTRUCTOR) {
    if (!class_method) emit_message(parser_e_destructors_not_allowed_records);
    if (class_method && record->object_options.contains(oo_has_class_destructor))
      emit_message1(parser_e_only_one_class_destructor, name);
  }
}

// A loop with a small state: member_kind says what a bare identifier declares, and the class and
// generic prefixes are remembered until the member they belong to is reached in a later round.
void ptype_read_record_members(trecorddef* record, bool local_or_anonymous) {
  auto* table = static_cast<tabstractrecordsymtable*>(record->member_table);
  table->current_visibility = vis_public;
  tptype_member_kind member_kind = tptype_member_kind::fields;
  bool fields_allowed = true;
  bool class_prefix = false;
  bool class_fields = false;
  // `generic` read before a method heading.
  bool pending_generic = false;
  bool thread_fields = false;
  // A visibility word starts afresh: whatever `type`, `const` or `class var` was in force before
  // it ends, and fields are allowed again even after a method.
  auto new_section = [&](tvisibility visibility) {
    table->current_visibility = visibility;
    member_kind = tptype_member_kind::fields;
    fields_allowed = true;
    class_prefix = false;
    class_fields = false;
    thread_fields = false;
  };
  while (current_token != _END && current_token != _EOF) {
    if (ptype_is(_PUBLIC)) {
      consume_expected_token(current_token);
      new_section(vis_public);
    } else if (ptype_is(_STRICT)) {
      consume_expected_token(current_token);
      if (ptype_is(_PRIVATE)) {
        consume_expected_token(current_token);
        record->object_options.include(oo_has_strictprivate);
        new_section(vis_strictprivate);
      } else if (ptype_is(_PROTECTED)) {
        // Reported, but then carried out like a permitted section, so the members after it are
        // still declared and do not cause follow-up errors.
        emit_message1(parser_e_visibility_section_not_allowed, "STRICT PROTECTED");
        consume_expected_token(current_token);
        record->object_options.include(oo_has_strictprotected);
        new_section(vis_strictprotected);
      } else {
        emit_message(parser_e_protected_private_expected);
        if (current_token == _ID) consume_expected_token(_ID);
      }
    } else if (ptype_is(_PRIVATE)) {
      consume_expected_token(current_token);
      record->object_options.include(oo_has_private);
      new_section(vis_private);
    } else if (ptype_is(_PROTECTED)) {
      emit_message1(parser_e_visibility_section_not_allowed, "PROTECTED");
      consume_expected_token(current_token);
      record->object_options.include(oo_has_protected);
      new_section(vis_protected);
    } else if (ptype_is(_PUBLISHED)) {
      emit_message(parser_e_record_types_cannot_published);
      consume_expected_token(current_token);
      new_section(vis_published);
    } else if (current_token == _VAR || current_token == _THREADVAR) {
      const bool thread = current_token == _THREADVAR;
      // A `threadvar` without `class` is reported and still treated as a class field, as thread
      // storage cannot be part of a single record value.
      if (thread && !class_prefix) emit_message(parser_e_thread_variables_inside_classes);
      consume_expected_token(current_token);
      member_kind = tptype_member_kind::fields;
      fields_allowed = true;
      class_fields = class_prefix || thread;
      thread_fields = thread;
      class_prefix = false;
    } else if (current_token == _TYPE) {
      if (local_or_anonymous) emit_message(parser_e_type_declarations_not_allowed);
      consume_expected_token(_TYPE);
      member_kind = tptype_member_kind::types;
      class_prefix = false;
    } else if (current_token == _CONST) {
      if (local_or_anonymous) emit_message(parser_e_constants_declarations_not_allowed);
      consume_expected_token(_CONST);
      member_kind = tptype_member_kind::constants;
      class_prefix = false;
    } else if (current_token == _ID && current_id_token == _GENERIC && member_kind != tptype_member_kind::types &&
               !current_settings.mode_switches.contains(m_delphi)) {
      // In a `type` section the word is left alone, because there it belongs to the next type
      // entry and is read with it. Elsewhere it can only introduce a method heading.
      consume_expected_token(_ID);
      pending_generic = true;
      if (current_token != _CLASS && current_token != _FUNCTION && current_token != _PROCEDURE) {
        emit_message(parser_e_procedure_function_expected);
        pending_generic = false;
      }
    } else if (current_token == _CLASS) {
      consume_expected_token(_CLASS);
      if (current_token == _ID && current_id_token == _GENERIC && !current_settings.mode_switches.contains(m_delphi)) {
        consume_expected_token(_ID);
        pending_generic = true;
      }
      const bool member_follows = current_token == _VAR || current_token == _FUNCTION || current_token == _OPERATOR ||
                                  ptype_is(_PROPERTY) || current_token == _PROCEDURE ||
                                  current_token == _THREADVAR || current_token == _DESTRUCTOR ||
                                  current_token == _CONSTRUCTOR || ptype_is(_OPERATOR);
      if (!member_follows) emit_message(parser_e_procedure_function_expected);
      if (local_or_anonymous) emit_message(parser_e_class_member_declarations_not);
      // `class` is only noted here; the next round of the loop meets the keyword after it and its
      // branch uses and clears the prefix.
      class_prefix = true;
    } else if (current_token == _FUNCTION || current_token == _PROCEDURE || current_token == _CONSTRUCTOR ||
               current_token == _DESTRUCTOR || current_token == _OPERATOR || (class_prefix && ptype_is(_OPERATOR))) {
      if (local_or_anonymous) emit_message(parser_e_method_declarations_not_allowed);
      ptype_check_record_structor(record, class_prefix, table->current_visibility);
      // Kept because the heading is consumed by the method parser, while the flags below still
      // depend on which keyword began it.
      const ttoken kind_token = current_token;
      const bool generic_method = pending_generic && (current_token == _FUNCTION || current_token == _PROCEDURE);
      if (pending_generic && !generic_method) emit_message(parser_e_procedure_function_expected);
      pending_generic = false;
      tprocdef* method = parse_record_method_declaration(record, class_prefix, generic_method);
      if (method != nullptr && method->generic_params != nullptr && method->options.contains(df_generic))
        table->set_option_upwards(sto_has_generic);
      if (class_prefix && kind_token == _CONSTRUCTOR) record->object_options.include(oo_has_class_constructor);
      if (class_prefix && kind_token == _DESTRUCTOR) record->object_options.include(oo_has_class_destructor);
      // Once a method or property has appeared, a plain field is reported until `var` or a
      // visibility word allows fields again: `procedure P; X: Integer;` is wrong, `procedure P;
      // var X: Integer;` is not.
      fields_allowed = false;
      class_prefix = false;
    } else if (ptype_is(_PROPERTY)) {
      if (local_or_anonymous) emit_message(parser_e_property_declarations_not_allowed);
      parse_structure_property(class_prefix, record, table->current_visibility);
      fields_allowed = false;
      class_prefix = false;
    } else if (current_token == _ID || current_token == _CASE) {
      bool generic_follows = false;
      if (member_kind == tptype_member_kind::types && current_token == _ID) {
        parse_type_entries(true, generic_follows);
      } else if (member_kind == tptype_member_kind::constants && current_token == _ID) {
        parse_const_entries(true, true, generic_follows);
      } else {
        if (!fields_allowed && current_token != _CASE) emit_message(parser_e_fields_cannot_appear_after);
        if (class_fields || class_prefix) {
          if (current_token == _CASE) {
            consume_expected_token(_ID);
          } else {
            tvar_dec_options options{vd_record, vd_class};
            if (thread_fields) options.include(vd_threadvar);
            read_object_field_entry(table, table->current_visibility, options, nullptr);
          }
        } else {
          read_record_fields(table, false);
        }
      }
      // The entry readers may stop at a `generic` that belongs to a following method. The mark is
      // carried over so the next heading is still parsed as a generic one.
      if (generic_follows) pending_generic = true;
      class_prefix = false;
    } else {
      consume_expected_token(_ID);
    }
  }
}

// keyword_read is true when the caller has consumed `record` in order to look for `helper` behind
// it; otherwise the keyword is still the current token.
tdef* ptype_read_record(ttypesym* sym, tdef* counterpart, TKZHashObjectList* params, bool keyword_read = false) {
  tgenericcontextguard context;
  if (!keyword_read) consume_expected_token(_RECORD);
  const talignmentinfo& a = current_settings.alignment;
  const std::string name = sym != nullptr ? sym->source_name().str() : std::string();
  // Packing is taken from the current settings at this moment. ptype_read_packed relies on that:
  // it changes the setting just before it calls this method.
  auto* table = create<trecordsymtable>(name, current_settings.record_packing,
                                        static_cast<std::uint8_t>(a.record_align_min),
                                        static_cast<std::uint8_t>(a.max_c_record_align));
  trecorddef* record = crecorddef->construct(shortstring(name), table);
  // The record's own name stands for the record inside it, so that a
  // dynamic array of it can be a field; a direct field of it is incomplete.
  tdef* saved_sym_type = sym != nullptr ? sym->type_def : nullptr;
  if (sym != nullptr) {
    sym->type_def = record;
    record->type_sym = sym;
  }
  // Taken before the record's own table is pushed, since it must show the scope in which the
  // record is declared. A routine's local table matches none of the four kinds, so such a record
  // counts as local.
  const TSymtable* below = symtable_stack->top->symtable;
  const bool local_or_anonymous =
      name.empty() || !(below->table_kind == globalsymtable || below->table_kind == staticsymtable ||
                        below->table_kind == ObjectSymtable || below->table_kind == recordsymtable);
  push_declared_structure(record);
  symtable_stack->push_table(table);
  try {
    context.enter(record, counterpart, params);
    add_generic_short_name(shortstring(name), params);
    if (current_settings.mode_switches.contains(m_advanced_records) && current_token != _SEMICOLON)
      ptype_read_record_members(record, local_or_anonymous);
    else
      read_record_fields(table, false);
    consume_expected_token(_END);
    handle_struct_method_conventions(record);
  } catch (...) {
    symtable_stack->pop_table(table);
    pop_declared_structure();
    // The symbol held the record only while its members were read. Its former type is put back on
    // both paths, and linking the name to the result is left to the caller.
    if (sym != nullptr) sym->type_def = saved_sym_type;
    throw;
  }
  symtable_stack->pop_table(table);
  pop_declared_structure();
  if (sym != nullptr) sym->type_def = saved_sym_type;
  // Waits until the members are complete, because the final size depends on the last field and on
  // the largest alignment among them.
  table->align_record_size();
  if (table->uses_bit_packing() && is_managed_type(record)) emit_message(type_e_elements_packed_arrays_cannot);
  return record;
}

// `file`, the system's untyped file, or `file of` a type that needs no
// initialisation.
tdef* ptype_read_file() {
  consume_expected_token(_FILE);
  // Plain `file` names an existing type, so it returns before the permission is asked for and is
  // valid for a parameter. Only `file of` defines something new.
  if (current_token != _OF) return file_type;
  if (!ptype_take_type_definition()) emit_message(parser_e_parameters_result_types_cannot);
  consume_expected_token(_OF);
  tdef* element = read_anonymous_type();
  if (element == error_definition) return element;
  if (is_managed_type(element)) {
    emit_message(parser_e_typed_files_cannot_contain);
    return error_definition;
  }
  return tfiledef::construct_typed(element);
}

tdef* ptype_read_packed(ttypesym* sym, tdef* counterpart, TKZHashObjectList* params) {
  // `packed` means bit packing too when the local switch asks for it. The choice is made before
  // the keyword is consumed, as it depends on which of the two words was written.
  const bool bit_packed =
      current_token == _BITPACKED || current_settings.local_switches.contains(cs_bitpacking);
  consume_expected_token(current_token);
  if (current_token == _ARRAY) return ptype_read_array(bit_packed, counterpart, params);
  if (current_token == _SET) return ptype_read_set();
  if (current_token == _FILE) return ptype_read_file();
  const std::int8_t saved_packing = current_settings.record_packing;
  // Stays in force while the fields are read, so a record written inside a packed record is packed
  // in the same way. Arrays, sets and files have returned by now; arrays get the choice as an
  // argument.
  current_settings.record_packing = bit_packed ? static_cast<std::int8_t>(-2) : static_cast<std::int8_t>(1);
  tdef* result = nullptr;
  try {
    if (current_token == _RECORD) {
      result = ptype_read_record(sym, counterpart, params);
    } else {
      consume_expected_token(_RECORD);
      result = ptype_error_type();
    }
  } catch (...) {
    current_settings.record_packing = saved_packing;
    throw;
  }
  current_settings.record_packing = saved_packing;
  return result;
}

// The object types: the keyword that names the kind, then the declaration.
// `class of` is a class reference, which is not read here.
tdef* ptype_read_object_type(ttypesym* sym, tobjecttyp kind, tdef* counterpart, TKZHashObjectList* params) {
  const shortstring written = sym != nullptr ? sym->source_name() : shortstring();
  consume_expected_token(current_token);
  // Outside a type section mode delphi does not take `of` as the start of a class reference, and
  // the text goes to the object declaration instead.
  if (kind == odt_class && current_token == _OF &&
      (!current_settings.mode_switches.contains(m_delphi) || block_type == bt_type))
    return ptype_read_class_reference();
  if (kind == odt_class && current_token == _ID && current_id_token == _HELPER) {
    consume_expected_token(_ID);
    return parse_object_declaration(odt_helper, written, sym, counterpart, params, nullptr, ht_class);
  }
  return parse_object_declaration(kind, written, sym, counterpart, params, nullptr, ht_none);
}

// A helper after `record` or `class` and `helper`.
tdef* ptype_read_helper(ttypesym* sym, thelpertype helper, tdef* counterpart, TKZHashObjectList* params) {
  consume_expected_token(_ID);
  const shortstring written = sym != nullptr ? sym->source_name() : shortstring();
  return parse_object_declaration(odt_helper, written, sym, counterpart, params, nullptr, helper);
}

// A routine type: `procedure` or `function`, the parameters and result,
// `of object` or `is nested`.  A type of a type section takes its
// directives and calling convention from the entry reader; any other one
// reads the directives that follow at once and is completed here.
tdef* ptype_read_routine_type(ttypesym* sym, bool function_reference, tdef* counterpart = nullptr,
                              TKZHashObjectList* params = nullptr, bool routine_directives = true) {
  tgenericcontextguard context;
  const bool is_function = current_token == _FUNCTION;
  consume_expected_token(current_token);
  tprocvardef* def = cprocvardef->construct(2, true);
  if (function_reference) def->routine_options.include(po_is_function_ref);
  context.enter(def, counterpart, params);
  symtable_stack->push_table(def->parameter_table);
  try {
    if (current_token == _LKLAMMER) parse_parameter_list(def);
    if (is_function) {
      consume_expected_token(_COLON);
      // The result type is read under the same limits as a parameter's, so `function: Integer`
      // works while an enumeration written in place is refused.
      def->result_def = read_parameter_type();
    }
    if (current_token == _OF) {
      consume_expected_token(_OF);
      consume_expected_token(_OBJECT);
      def->routine_options.include(po_methodpointer);
    } else if (current_settings.mode_switches.contains(m_nested_procvars) &&
               (current_token == _OP_IS || (current_token == _ID && current_id_token == _IS))) {
      // `is` may come as an operator or as an identifier, so whichever is current gets consumed.
      // Without the nested-procvars mode neither form is looked at and the token is left to the
      // caller.
      consume_expected_token(current_token);
      consume_expected_token(_NESTED);
      def->parameter_table->level = 3;
      def->routine_options.include(po_delphi_nested_cc);
    }
  } catch (...) {
    symtable_stack->pop_table(def->parameter_table);
    throw;
  }
  symtable_stack->pop_table(def->parameter_table);
  if (sym == nullptr && routine_directives) {
    if (is_routine_directive(true)) {
      parse_anonymous_procvar_type_directives(def);
    }
    // Applied after the directives, because one of them may name the convention that is completed
    // here.
    handle_calling_convention(def, hcc_all_flags);
  }
  return def;
}

}  // namespace

// Chooses a reader by the first token and falls through to names and subranges when no keyword
// fits. The readers call back into it for element types and fields, so one call may go many levels
// deep.
tdef* read_type_definition(ttypesym* sym, tdef* counterpart, TKZHashObjectList* params, bool* is_unique,
                           bool routine_directives) {
  tparsernestingguard guard;
  // The caller has read `type` and assumed a distinct copy of a type. The word `helper` shows that
  // a helper is meant, so the flag is cleared to keep the caller from making such a copy.
  if (is_unique != nullptr && *is_unique && current_token == _ID && current_id_token == _HELPER &&
      current_settings.mode_switches.contains(m_type_helpers)) {
    *is_unique = false;
    return ptype_read_helper(sym, ht_type, counterpart, params);
  }
  const bool iso_like = current_settings.mode_switches.contains(m_iso) || current_settings.mode_switches.contains(m_extpas);
  switch (current_token) {
    case _CARET:
      return ptype_read_pointer();
    case _KLAMMERAFFE:
      if (iso_like) return ptype_read_pointer();
      break;
    case _LKLAMMER:
      return ptype_read_enumeration();
    case _SET:
      return ptype_read_set();
    case _ARRAY:
      return ptype_read_array(false, counterpart, params);
    case _RECORD:
      // `record` is consumed before it is known what follows, since only the next token separates
      // a record helper from a record.
      consume_expected_token(_RECORD);
      if (current_token == _ID && current_id_token == _HELPER) return ptype_read_helper(sym, ht_record, counterpart, params);
      return ptype_read_record(sym, counterpart, params, true);
    case _CLASS:
      return ptype_read_object_type(sym, odt_class, counterpart, params);
    case _OBJECT:
      return ptype_read_object_type(sym, odt_object, counterpart, params);
    case _INTERFACE:
    case _DISPINTERFACE: {
      if (!current_settings.mode_switches.contains(m_class)) emit_message(parser_f_you_need_objkzr_s2);
      if (current_token == _DISPINTERFACE) return ptype_read_object_type(sym, odt_dispinterface, counterpart, params);
      tobjecttyp kind = odt_interfacecom;
      // The same source word gives different kinds of interface depending on a setting.
      // `dispinterface` has returned above and does not depend on it.
      switch (current_settings.interface_type) {
        case it_interfacecom:
          kind = odt_interfacecom;
          break;
        case it_interfacecorba:
          kind = odt_interfacecorba;
          break;
        case it_interfacejava:
          kind = odt_interfacejava;
          break;
        default:
          report_internal_error(2010122612);
      }
      return ptype_read_object_type(sym, kind, counterpart, params);
    }
    case _PROCEDURE:
    case _FUNCTION:
      return ptype_read_routine_type(sym, false, counterpart, params, routine_directives);
    case _CPPCLASS:
      return ptype_read_object_type(sym, odt_cppclass, counterpart, params);
    case _OBJCCLASS:
    case _OBJCCATEGORY:
    case _OBJCPROTOCOL: {
      if (!current_settings.mode_switches.contains(m_objectivec1)) emit_message(parser_f_module_requires_objective_c);
      const tobjecttyp kind = current_token == _OBJCCLASS      ? odt_objcclass
                              : current_token == _OBJCCATEGORY ? odt_objccategory
                                                               : odt_objcprotocol;
      return ptype_read_object_type(sym, kind, counterpart, params);
    }
    case _PACKED:
    case _BITPACKED:
      return ptype_read_packed(sym, counterpart, params);
    case _FILE:
      return ptype_read_file();
    case _STRING: {
      tdef* def = nullptr;
      // The permission is taken here and passed on, so the string reader can tell whether a form
      // that defines a new type is allowed in this place.
      parse_string_type_declaration(def, ptype_take_type_definition());
      return def;
    }
    default:
      break;
  }
  if (current_token == _ID && current_id_token == _REFERENCE && current_settings.mode_switches.contains(m_blocks)) {
    consume_expected_token(_ID);
    consume_expected_token(_TO);
    if (current_token == _PROCEDURE || current_token == _FUNCTION)
      return ptype_read_routine_type(sym, true, counterpart, params, routine_directives);
    // Neither routine keyword followed, so one is demanded to get the message out; reading then
    // goes on below with whatever token is current.
    consume_expected_token(_PROCEDURE);
  }
  if (current_token == _ID && ptype_specialisation_follows()) return ptype_read_specialisation();
  return ptype_read_expression_type();
}

// Without a symbol the type has no name: a routine type then reads its own directives unless the
// flag forbids it, and a record counts as anonymous and may not declare methods.
tdef* read_anonymous_type(bool routine_directives) {
  return read_type_definition(nullptr, nullptr, nullptr, nullptr, routine_directives);
}

tdef* read_parameter_type(bool routine_directives) {
  // Only a type's name, `file` or `string` names a type here: what would
  // define one (an enumeration, a subrange, a record, a set, a pointer, a
  // class) has no name that a caller's argument could be written in.
  const tfileposinfo type_pos = current_token_position;
  if (current_token != _ID && current_token != _FILE && current_token != _STRING) {
    emit_message(type_e_type_identifier_expected);
    return ptype_error_type();
  }
  // Saved and put back, not simply set to true, because parameter types can nest: the parameters
  // of a routine type may be read while an outer one is in progress.
  const bool saved = ptype_type_definitions_allowed;
  ptype_type_definitions_allowed = false;
  tdef* def = nullptr;
  try {
    def = read_anonymous_type(routine_directives);
  } catch (...) {
    ptype_type_definitions_allowed = saved;
    throw;
  }
  ptype_type_definitions_allowed = saved;
  // A subrange of two named constants.
  if ((def->def_kind == orddef || def->def_kind == enumdef) && def->type_sym == nullptr) {
    // `Low..High` begins with an identifier and so passes the first test. The result gives it
    // away: a subrange built in place has no type symbol. The message goes to the first token, as
    // the text is already consumed.
    emit_message_at(type_pos, type_e_type_identifier_expected);
    return ptype_error_type();
  }
  return def;
}

// Called at the end of a type section, before its guard is destroyed. Each queued pointer or class
// reference gets the type its forward name now finds, or the error type.
void resolve_type_forwards() {
  TKZObjectList* pending = pending_type_list();
  if (pending == nullptr) return;
  // A distinct copy of a pointer shares its original's forward target: each
  // forward type is freed once, after every pointer to it is resolved.
  std::vector<tforwarddef*> resolved;
  for (std::int32_t i = 0; i < pending->item_count(); ++i) {
    auto* def = static_cast<tdef*>(pending->item_at(i));
    if (def->def_kind == objectdef) {
      // A class declared ahead whose body never came; mode kzr checks its
      // forward classes at the end of the declarations instead.
      auto* object = static_cast<tobjectdef*>(def);
      if (!current_settings.mode_switches.contains(m_kzr) && object->object_options.contains(oo_is_forward))
        emit_message1_at(ptype_pending_position(def), type_e_type_not_completely_defined,
                         object->type_display_name().str());
      continue;
    }
    if (def->def_kind != pointerdef && def->def_kind != classrefdef) report_internal_error(200811071);
    auto* pointer = static_cast<tabstractpointerdef*>(def);
    // The target may have been replaced already, so only a pointer that still has a forward type
    // is worked on.
    if (pointer->pointed_def == nullptr || pointer->pointed_def->def_kind != forwarddef) continue;
    auto* forward = static_cast<tforwarddef*>(pointer->pointed_def);
    if (forward->forward_name.is_nil()) report_internal_error(200211201);
    const shortstring written = forward->forward_name.value();
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    if (lookup_type_symbol(symbol_lookup_name(written), sym, table) && sym->sym_kind == typesym) {
      tdef* target = static_cast<ttypesym*>(sym)->type_def;
      sym->ref_count++;
      target = ptype_generic_pointer_target(pointer, sym, target);
      // The check that ptype_read_class_reference had to put off. It comes after the generic has
      // been replaced, so what is tested is the type the reference will really hold.
      if (def->def_kind == classrefdef && !ptype_class_reference_target(target)) {
        emit_message1_at(ptype_pending_position(def), type_e_class_type_expected_but,
                         type_name_for_message(target, nullptr).str());
        target = error_definition;
      }
      pointer->pointed_def = target;
    } else {
      // Several pointers can share one missing name. The first finds its forward type absent from
      // the list and reports it; the others get the error type silently.
      const bool reported = std::find(resolved.begin(), resolved.end(), forward) != resolved.end();
      if (!reported) emit_message1_at(forward->forward_pos, sym_e_forward_type_not_resolved, written.str());
      pointer->pointed_def = error_definition;
    }
    if (std::find(resolved.begin(), resolved.end(), forward) == resolved.end()) resolved.push_back(forward);
  }
  // Freed only after the loop, because a later pointer may still hold the same forward type and
  // its kind and name are read there.
  for (tforwarddef* forward : resolved) free_object(forward);
  // The list stays installed, now empty, so the same section can queue further types; the guard
  // frees it.
  pending->clear_all();
}

}  // namespace qxc
