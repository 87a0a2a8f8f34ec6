// Symbol search: identifiers along the symbol lookup stack, in a named unit
// and inside records and objects, the visibility rules of their members, and
// the recording of the uses that the unused-symbol hints read.
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"

namespace qxc {

// Resolves names to symbols by walking the symbol table stack from the top, or by searching a
// named unit, a structure with its ancestors, its helpers or the Objective-C categories. The
// searches clear their outputs first; a symbol refused for its kind or visibility is passed over
// and the walk goes on. Accepted hits normally go to record_symbol_use, which asks the scanner
// hook below for its state, so that hook must be installed before names are looked up. Visibility
// depends on the context a caller passes and on the structure now being compiled. The operator
// searches and the resolution of formal classes walk the same stack.
tlookupscannerstatefunction lookup_scanner_state = nullptr;
// While this is null, or answers nil, no structure counts as being compiled; the private and
// protected rules then use their branch for code outside structures.
tcurrentstructurefunction lookup_current_structure = nullptr;
// Read by specialisation_parsed_from. With no hook, or a nil answer, parsing a specialisation
// opens no other module's unit symbols.
tcurrentstructurefunction lookup_generic_being_specialised = nullptr;

namespace {

// Accepting nil lets the loops that climb through enclosing structures use this as their end
// condition.
bool is_structure(const tdef* def) {
  return def != nullptr && (def->def_kind == recorddef || def->def_kind == objectdef);
}

// The visibility rules ask this to tell a type declared directly in a unit from one nested in a
// structure or local to a routine. Nil answers false, so a true answer also proves that the table
// may be dereferenced.
bool is_unit_level_table(const TSymtable* table) {
  return table != nullptr && (table->table_kind == globalsymtable || table->table_kind == staticsymtable);
}

bool is_routine_table(const TSymtable* table) {
  return table != nullptr && (table->table_kind == localsymtable || table->table_kind == parasymtable);
}

tdef* current_structure() { return lookup_current_structure == nullptr ? nullptr : lookup_current_structure(); }

// For the table of a with statement this is the structure the statement opens, which is how the
// stack walk gets its visibility context.
tdef* structure_of(const TSymtable* table) {
  return table == nullptr ? nullptr : static_cast<tdef*>(table->owning_def);
}

// The result can be nil, so the search loops test it and go on to the ancestor instead of ending
// there.
TSymtable* member_table_of(tdef* structure) {
  return structure == nullptr ? nullptr : structure->symtable_of_kind(gs_record);
}

// Whether a is b or one of b's descendants, following the ancestors.
bool derives_from(tdef* a, const tdef* b) {
  // The walk starts at a itself, so a type derives from itself, and a nil a gives false. With C
  // descending from B and B from A, derives_from(C, A) compares C, B and A and answers true, while
  // derives_from(A, C) answers false.
  for (; a != nullptr; a = a->ancestor_def())
    if (a == b) return true;
  return false;
}

// The type a helper or an Objective-C category extends; nil for any other
// definition.
tobjectdef* as_object_type(tdef* def) {
  // The class test comes before the cast, and nil in gives nil out, so callers can chain calls and
  // test just the final result.
  return def != nullptr && def->is_a(tobjectdef::static_class()) ? static_cast<tobjectdef*>(def) : nullptr;
}

// Nil for an object that is neither helper nor category, so a plain class never seems to extend
// anything. The extended type need not be an object type itself; callers that need one pass the
// result through as_object_type.
tdef* extended_type_of(tdef* def) {
  tobjectdef* object = as_object_type(def);
  if (object == nullptr) return nullptr;
  return object->object_kind == odt_helper || is_objc_category_type(object) ? object->extended_def : nullptr;
}

// Whether the definition is a helper whose extended type derives from base.
bool helper_extends(tdef* def, const tdef* base) {
  tobjectdef* object = as_object_type(def);
  // Because the extended type is followed through its ancestors, a helper for TChild also answers
  // true for its ancestor TBase. The protected rules rely on this to let a helper reach inherited
  // members.
  return object != nullptr && object->object_kind == odt_helper && derives_from(object->extended_def, base);
}

// Whether the table is nil-safe and belongs to the module being compiled.
bool in_current_module(TSymtable* table) { return table != nullptr && table->is_in_current_module(); }

// A routine that uses a symbol of an implementation table is marked, so that
// a generic routine of the interface can be refused for it.
void note_use_of_table(const TSymtable* table) {
  // The hook is optional, but the table is dereferenced without a test, so callers pass a table
  // they have just found something in.
  if (table->table_kind == staticsymtable && note_static_symtable_use != nullptr) note_static_symtable_use();
}

// What a specialisation sees of the module its generic comes from: the
// routine being compiled is a nested generic specialisation of the current
// structure, or the current structure specialises a generic declared in
// the module of the table.
bool visible_as_final_resort(const TSymtable* member_table, tdef* here) {
  if (here == nullptr) return false;
  tprocdef* routine = lookup_current_routine == nullptr ? nullptr : lookup_current_routine();
  if (routine != nullptr && routine->owner_struct == here && routine->is_nested_generic_specialization())
    return true;
  // The class test must come before the cast that reads generic_def. Module numbers are compared,
  // not tables, so it doesn't matter which table of the module holds the generic.
  if (!here->options.contains(df_specialization) || !here->is_a(tstoreddef::static_class())) return false;
  tdef* generic = static_cast<tstoreddef*>(here)->generic_def;
  return generic != nullptr && generic->owner != nullptr && generic->owner->module_id == member_table->module_id;
}

// Whether the routine being compiled specialises a generic routine of the
// table's module, whose units it sees.
bool routine_specialises_from(const TSymtable* table) {
  tprocdef* routine = lookup_current_routine == nullptr ? nullptr : lookup_current_routine();
  if (routine == nullptr || !routine->options.contains(df_specialization)) return false;
  tdef* generic = routine->generic_def;
  return generic != nullptr && generic->owner != nullptr && generic->owner->module_id == table->module_id;
}

// Whether the specialisation being parsed specialises a generic of the
// table's module.
bool specialisation_parsed_from(const TSymtable* table) {
  tdef* generic = lookup_generic_being_specialised == nullptr ? nullptr : lookup_generic_being_specialised();
  return generic != nullptr && generic->owner != nullptr && generic->owner->module_id == table->module_id;
}

// A unit or namespace symbol is found only through the tables of the module
// being compiled: a unit used by a used unit stays out of sight.  The
// specialisation being parsed and a specialised routine may also see those
// of their generic's module.
bool unit_symbol_acceptable(const tsym* sym, TSymtable* table, bool for_specialised_routine) {
  // Symbols of other kinds pass at once, so the module tests below restrict nothing but unit and
  // namespace names.
  if (sym->sym_kind != unitsym && sym->sym_kind != namespacesym) return true;
  // The general stack search sets for_specialised_routine and the type search does not, so a type
  // lookup reaches the generic's units just while a specialisation is being parsed.
  return table->is_in_current_module() || specialisation_parsed_from(table) ||
         (for_specialised_routine && routine_specialises_from(table));
}

// The context from which a member found through the table is judged: the
// structure of a with statement over a record or object of this module,
// else the current structure.
tdef* visibility_context_for(TSymtable* table) {
  // Inside a with statement a member is reached through the opened structure, so the protected
  // rules must be judged from that structure and not from the class whose method contains the
  // statement.
  if (table->table_kind == withsymtable) {
    tdef* with_structure = structure_of(table);
    if (is_structure(with_structure)) {
      TSymtable* home = with_structure->owner;
      // A structure declared in another module, or local to a routine, fails this test and leaves
      // the current structure as the context.
      if (home != nullptr &&
          (is_unit_level_table(home) || is_record_or_object_table(home)) && home->is_in_current_module())
        return with_structure;
    }
  }
  return current_structure();
}

// Shared body of the three stack lookups. The topmost table with an acceptable symbol wins. A
// refused symbol does not end the walk, so an outer declaration of the same name can still be
// found. The option argument is read only when the flags contain ssf_search_option.
bool lookup_symbol_on_stack(const shortstring& name, tsymbol_search_flags flags, tsymoption option, tsym*& found,
                            TSymtable*& found_table) {
  found = nullptr;
  found_table = nullptr;
  if (symtable_stack == nullptr) return false;
  // Hashed once, since the same name is sought in table after table.
  const THashedIDString hashed(name.view());
  const bool by_option = flags.contains(ssf_search_option);
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
    TSymtable* table = item->symtable;
    if (table->table_kind == ObjectSymtable) {
      // The class whose method is being compiled: its members and those of
      // its ancestors; an option search never looks past it.
      if (by_option) return false;
      // The helper flag goes into a copy, so it affects this class search and not the rest of the
      // walk. With it set, helpers of the class are asked before the class's own members.
      tsymbol_search_flags member_flags = flags;
      member_flags.include(ssf_search_helper);
      tdef* cls = structure_of(table);
      if (lookup_class_member_visible_from(cls, cls, name, member_flags, found, found_table)) return true;
      // The class search has already covered this table and those of the ancestors, so a miss
      // moves straight on to the enclosing scope.
      continue;
    }
    if (table->table_kind == withsymtable) {
      tdef* with_structure = structure_of(table);
      // A with statement over a value of undefined type is stepped over, and the name resolves in
      // the scopes around it.
      if (with_structure != nullptr && with_structure->def_kind == undefineddef) continue;
    }
    auto* sym = static_cast<tsym*>(table->find_by_name(hashed));
    if (sym == nullptr) continue;
    if (!unit_symbol_acceptable(sym, table, true)) continue;
    // The name of a unit is skipped, not reported as a hit, so a different symbol of that name
    // further down the stack can still answer.
    if (flags.contains(ssf_no_unit_symbols) && (sym->sym_kind == unitsym || sym->sym_kind == namespacesym)) continue;
    if (by_option && !sym->options.contains(option)) continue;
    // The symbol's owner is tested and not the table on the stack: a with table has a kind of its
    // own, yet answers with symbols owned by a record or object table, and those need the
    // visibility check.
    if (is_record_or_object_table(sym->owner) && !is_symbol_visible_from(sym, visibility_context_for(table)))
      continue;
    found = sym;
    found_table = table;
    // Placed after the filters so that a symbol which was found but refused leaves no mark on the
    // routine being compiled.
    note_use_of_table(table);
    if (!flags.contains(ssf_no_addsymref)) record_symbol_use(sym);
    return true;
  }
  return false;
}

// Kinds that never name a type, whatever their name.
bool can_name_type(const tsym* sym) {
  switch (sym->sym_kind) {
    case paravarsym:
    case fieldvarsym:
    case procsym:
    case labelsym:
    case propertysym:
      return false;
    // Unlisted kinds pass, constants and variables of a unit among them, so a hit of the type
    // search is not proven to be a type symbol. The caller still has to check the kind.
    default:
      return true;
  }
}

}  // namespace

bool lookup_symbol(const shortstring& name, tsym*& found, TSymtable*& found_table) {
  return lookup_symbol_on_stack(name, {}, sp_none, found, found_table);
}

bool lookup_symbol_with_flags(const shortstring& name, tsymbol_search_flags flags, tsym*& found,
                              TSymtable*& found_table) {
  return lookup_symbol_on_stack(name, flags, sp_none, found, found_table);
}

// The search gives up at the first object table it meets, so symbols lying below a class on the
// stack are not found this way.
bool lookup_symbol_with_option(const shortstring& name, tsymoption option, tsym*& found, TSymtable*& found_table) {
  return lookup_symbol_on_stack(name, {ssf_search_option}, option, found, found_table);
}

// Passes over fields, parameters, routines, labels and properties, so with a field Item in an
// inner scope and a type Item further out, the type is found. Unlike the general search it asks no
// helpers and judges every table from the current structure, tables of with statements included.
bool lookup_type_symbol(const shortstring& name, tsym*& found, TSymtable*& found_table) {
  found = nullptr;
  found_table = nullptr;
  if (symtable_stack == nullptr) return false;
  const THashedIDString hashed(name.view());
  tdef* context = current_structure();
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
    TSymtable* table = item->symtable;
    if (table->table_kind == ObjectSymtable) {
      // The ancestors are walked here and not through the class member search, because that one
      // stops at the first visible member of the name. Here a field of the descendant must not
      // hide a type of an ancestor.
      for (tdef* cls = structure_of(table); cls != nullptr; cls = cls->ancestor_def()) {
        TSymtable* members = member_table_of(cls);
        if (members == nullptr) continue;
        auto* sym = static_cast<tsym*>(members->find_by_name(hashed));
        if (sym == nullptr || !can_name_type(sym) || !is_symbol_visible_from(sym, context)) continue;
        found = sym;
        found_table = members;
        record_symbol_use(sym);
        return true;
      }
      continue;
    }
    auto* sym = static_cast<tsym*>(table->find_by_name(hashed));
    if (sym == nullptr || !unit_symbol_acceptable(sym, table, false) || !can_name_type(sym)) continue;
    if (is_record_or_object_table(sym->owner) && !is_symbol_visible_from(sym, context)) continue;
    found = sym;
    found_table = table;
    note_use_of_table(table);
    record_symbol_use(sym);
    return true;
  }
  return false;
}

// The interface table is asked before the implementation table. No visibility or kind is checked,
// and the stack plays no part, so the module need not be in scope.
bool lookup_symbol_in_module(tsymbolmodule* module, const shortstring& name, tsym*& found,
                             TSymtable*& found_table) {
  found = nullptr;
  found_table = nullptr;
  if (module == nullptr) return false;
  const THashedIDString hashed(name.view());
  // A foreign module offers its interface alone; its implementation entry stays nil and the loop
  // skips it.
  TSymtable* tables[2] = {module->interface_symtable, module == symbol_module() ? module->implementation_symtable : nullptr};
  for (TSymtable* table : tables) {
    if (table == nullptr) continue;
    auto* sym = static_cast<tsym*>(table->find_by_name(hashed));
    if (sym == nullptr) continue;
    found = sym;
    found_table = table;
    record_symbol_use(sym);
    return true;
  }
  return false;
}

// Resolves a name qualified by a unit. The unit's interface table must be on the stack; failing
// that, the name may still be that of the module being compiled, whose implementation table is
// then searched.
bool lookup_symbol_in_named_unit(const shortstring& unit_name, const shortstring& name, tsym*& found,
                                 TSymtable*& found_table) {
  found = nullptr;
  found_table = nullptr;
  const THashedIDString hashed(name.view());
  // The name pointer may be nil, so it is tested before its value is read.
  auto named = [&unit_name](const TSymtable* table) {
    return table != nullptr && !table->name.is_nil() && table->name.value() == unit_name;
  };
  auto take = [&](TSymtable* table) {
    auto* sym = static_cast<tsym*>(table->find_by_name(hashed));
    if (sym == nullptr) return false;
    found = sym;
    found_table = table;
    record_symbol_use(sym);
    return true;
  };
  if (symtable_stack != nullptr) {
    for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
      if (item->symtable->table_kind != globalsymtable || !named(item->symtable)) continue;
      if (take(item->symtable)) return true;
      // The first interface table of that name settles the stack part. A miss is not final: code
      // that qualifies a name with its own unit may mean a symbol of the implementation, which is
      // tried next.
      break;
    }
  }
  tsymbolmodule* module = symbol_module();
  if (module != nullptr && named(module->implementation_symtable)) return take(module->implementation_symtable);
  return false;
}

// ---------------------------------------------------------------------------
// Members of records and objects.

namespace {

// Whether a symbol of the member table is visible from the context, and so
// a hit of a member search; the use is recorded unless the flags say not.
bool take_visible_member(TSymtable* members, const THashedIDString& hashed, tdef* context,
                         tsymbol_search_flags flags, tsym*& found, TSymtable*& found_table) {
  // A member that is not visible counts as a miss, and the outputs stay untouched, so the caller
  // can go on to the next table, where an ancestor may have a visible member of the same name.
  if (members == nullptr) return false;
  auto* sym = static_cast<tsym*>(members->find_by_name(hashed));
  if (sym == nullptr || !is_symbol_visible_from(sym, context)) return false;
  found = sym;
  found_table = members;
  if (!flags.contains(ssf_no_addsymref)) record_symbol_use(sym);
  return true;
}

// Whether a member search of class_def may be made from the context: the
// context derives from the class, or extends a class that does.
bool reaches(tdef* def, tdef* class_def) {
  // The ancestor walk works for records and objects alike; type_derives_from is asked for object
  // types only, when the walk has failed.
  if (derives_from(def, class_def)) return true;
  return as_object_type(def) != nullptr && type_derives_from(def, class_def);
}

// A nil context is refused, so a caller outside any structure has to name one, for instance the
// class itself, which reaches itself.
bool may_search_from(tdef* context, tdef* class_def) {
  if (context == nullptr) return false;
  if (reaches(context, class_def)) return true;
  // Lets a helper search above its extended type: with a helper for TChild as context and its
  // ancestor TBase as the class, the helper does not reach TBase, but TChild does.
  tdef* extended = extended_type_of(context);
  return as_object_type(extended) != nullptr && reaches(extended, class_def);
}

// The kinds whose helpers are searched together with their own members.
bool searches_helpers_of(const tobjectdef* cls) {
  // Other kinds go without helpers in the class member search. lookup_own_member and
  // lookup_structure_member ask for helpers directly and are not bound by this list.
  switch (cls->object_kind) {
    case odt_class:
    case odt_interfacecom:
    case odt_interfacecorba:
    case odt_dispinterface:
      return true;
    default:
      return false;
  }
}

// A protocol or Java interface: its own members, then those of the
// protocols or interfaces it extends, depth first.
bool lookup_protocol_member(tobjectdef* protocol, tdef* context, const THashedIDString& hashed,
                            const shortstring& name, tsymbol_search_flags flags, tsym*& found,
                            TSymtable*& found_table) {
  if (take_visible_member(protocol->member_table, hashed, context, flags, found, found_table)) return true;
  if (protocol->implemented_interfaces == nullptr) return false;
  flags.exclude(ssf_search_helper);
  // Each branch is finished before the next begins. If P extends Q and R, and Q extends S, the
  // tables are searched in the order P, Q, S, R, so a member of S hides one of R.
  for (std::int32_t i = 0; i < protocol->implemented_interfaces->item_count(); ++i) {
    auto* entry = static_cast<TImplementedInterface*>(protocol->implemented_interfaces->item_at(i));
    // An entry may carry no definition and is then passed over.
    if (entry->interface_def == nullptr) continue;
    if (lookup_protocol_member(entry->interface_def, context, hashed, name, flags, found, found_table)) return true;
  }
  return false;
}

}  // namespace

// The main member search: from class_def upwards, each class's active helpers if the flags ask for
// them, then its own table. Protocols, Java interfaces and helpers have search orders of their own
// and leave early. The context must derive from the class, or extend a type that does; anything
// else is an internal error. A nil class is a plain miss.
bool lookup_class_member_visible_from(tdef* class_def, tdef* context, const shortstring& name,
                                      tsymbol_search_flags flags, tsym*& found, TSymtable*& found_table) {
  found = nullptr;
  found_table = nullptr;
  if (class_def == nullptr) return false;
  // The full class replaces a formal one before the context is checked, so that both the check and
  // the search work on the real ancestors and members.
  class_def = resolve_if_formal_class(class_def, true);
  if (!may_search_from(context, class_def)) {
    report_internal_error(200811161);
    return false;
  }
  const THashedIDString hashed(name.view());
  tobjectdef* object = as_object_type(class_def);
  if (object != nullptr && (object->object_kind == odt_objcprotocol || object->object_kind == odt_interfacejava))
    return lookup_protocol_member(object, context, hashed, name, flags, found, found_table);
  if (object != nullptr && object->object_kind == odt_helper) {
    // With this flag left in, the helper search would skip the helper's own table.
    flags.exclude(ssf_has_inherited);
    return lookup_helper_member(object, context, name, flags, found, found_table);
  }
  for (tdef* cls = class_def; cls != nullptr; cls = cls->ancestor_def()) {
    tobjectdef* cls_object = as_object_type(cls);
    // Helpers are asked level by level. For TChild descending from TBase the order is helpers of
    // TChild, TChild, helpers of TBase, TBase: a helper hides members of the class it extends, but
    // not those a descendant declares itself.
    if (flags.contains(ssf_search_helper) && cls_object != nullptr && searches_helpers_of(cls_object) &&
        lookup_in_active_helpers(cls, context, name, found, found_table))
      return true;
    if (take_visible_member(member_table_of(cls), hashed, context, flags, found, found_table)) return true;
  }
  // Category methods lie in unit-level tables under a special name, so the class tables above
  // cannot answer for them. They come last, after the whole ancestor chain has failed.
  if (object != nullptr && object->object_kind == odt_objcclass)
    return lookup_objc_category_method(object, name, found, found_table);
  return false;
}

// Looks no further than the structure itself and its active helpers; ancestors are left out. The
// structure also serves as the visibility context.
bool lookup_own_member(tdef* structure, const shortstring& name, tsym*& found, TSymtable*& found_table) {
  if (lookup_in_active_helpers(structure, structure, name, found, found_table)) return true;
  return take_visible_member(member_table_of(structure), THashedIDString(name.view()), structure, {}, found,
                             found_table);
}

// Searches helpers first, then the structure and its ancestors, then the categories of an
// Objective-C class. A hit from the ancestor walk comes back without a visibility check and
// without a recorded use, unlike the hits of the other two steps.
tsym* lookup_structure_member(tdef* structure, const shortstring& name) {
  structure = resolve_if_formal_class(structure, true);
  tsym* found = nullptr;
  TSymtable* found_table = nullptr;
  if (lookup_in_active_helpers(structure, structure, name, found, found_table)) return found;
  if (tsym* sym = lookup_member_in_ancestors(structure, name)) return sym;
  if (is_objc_class_type(structure) && lookup_objc_category_method(structure, name, found, found_table)) return found;
  return nullptr;
}

tsym* lookup_member_in_ancestors(tdef* structure, const shortstring& name) {
  const THashedIDString hashed(name.view());
  // Only objects lead on to an ancestor; a record ends the loop after its own table.
  for (tdef* def = structure; def != nullptr; def = def->def_kind == objectdef ? def->ancestor_def() : nullptr) {
    TSymtable* members = member_table_of(def);
    if (members == nullptr) continue;
    if (auto* sym = static_cast<tsym*>(members->find_by_name(hashed))) return sym;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Helpers and Objective-C categories.

namespace {

// The parent helper of a helper; nil at the end of the chain.
tobjectdef* parent_helper_of(tobjectdef* helper) {
  tobjectdef* parent = helper->parent;
  return parent != nullptr && parent->object_kind == odt_helper ? parent : nullptr;
}

// Whether a helper registered for a type is in force from the context: one
// declared at unit level always is, a nested one when its type symbol can
// be seen.
bool helper_in_force(tobjectdef* helper, tdef* context) {
  if (is_unit_level_table(helper->owner)) return true;
  // The visibility of a nested helper is that of its type symbol, which therefore must exist and
  // belong to a record or object. A helper declared inside a routine fails here.
  if (helper->type_sym == nullptr || !is_record_or_object_table(helper->type_sym->owner)) return false;
  return is_symbol_visible_from(helper->type_sym, context);
}

// The enclosing table that is no record or object table.
TSymtable* enclosing_non_structure_table(TSymtable* table) {
  // A type nested in a record that is nested in a class of a unit climbs two steps and ends at the
  // unit's table. A missing owner ends the climb with nil.
  while (is_record_or_object_table(table))
    table = table->owning_def == nullptr ? nullptr : table->owning_def->owner;
  return table;
}

// A symbol a helper's table answers with: its data members directly, a
// routine through its first overload that the context may call.  Nil when
// the routine has no such overload.
tsym* helper_hit(tsym* sym, tdef* context, TSymtable*& table) {
  switch (sym->sym_kind) {
    case fieldvarsym:
    case staticvarsym:  // class variables of the helper
    case typesym:
    case constsym:
    case enumsym:
    case propertysym:
    case undefinedsym:
      return sym;
    case procsym: {
      auto* routines = static_cast<tprocsym*>(sym);
      if (routines->overloads == nullptr) return nullptr;
      for (std::int32_t i = 0; i < routines->overloads->item_count(); ++i) {
        auto* overload = static_cast<tprocdef*>(routines->overloads->item_at(i));
        if (overload->owner == nullptr || !is_record_or_object_table(overload->owner) ||
            !is_member_visible(overload->owner, overload->visibility, context))
          continue;
        // The overload's own symbol and table become the answer, because the overload list may
        // include routines of other tables than the one the name was found in.
        tsym* own = overload->routine_symbol != nullptr ? overload->routine_symbol : sym;
        table = own->owner != nullptr ? own->owner : table;
        return own;
      }
      return nullptr;
    }
    default:
      // Any other kind in a helper's table is treated as an internal error, so a new kind of
      // helper member has to be added to the cases above.
      report_internal_error(2014041101);
      return nullptr;
  }
}

// The category that an overload was declared in; nil when it belongs to
// no Objective-C category.
tobjectdef* category_of(tprocdef* routine) {
  tdef* owner = routine->owner_struct;
  if (owner == nullptr && routine->owner != nullptr) owner = structure_of(routine->owner);
  return is_objc_category_type(owner) ? static_cast<tobjectdef*>(owner) : nullptr;
}

// The routine symbol that the table of the stack holds under a category
// name; internal error when something else holds it or the table is no
// unit-level table.
tprocsym* category_symbol_in(TSymtable* table, const THashedIDString& hashed, std::int32_t wrong_place_error) {
  auto* sym = static_cast<tsym*>(table->find_by_name(hashed));
  if (sym == nullptr) return nullptr;
  if (!is_unit_level_table(table) || sym->sym_kind != procsym || !sym->is_a(tprocsym::static_class()))
    report_internal_error(wrong_place_error);
  return static_cast<tprocsym*>(sym);
}

// The prefix keeps category methods apart from ordinary symbols in the same unit table: the method
// init is sought as CH$init. Both category searches build their key here, and the code that enters
// the methods must use the same form.
shortstring category_method_name(const shortstring& name) {
  shortstring key("CH$");
  key.append(name.view());
  return key;
}

// The overload's own symbol and table as the answer of a category search.
bool take_category_method(tprocdef* routine, TSymtable* stack_table, tsym*& found, TSymtable*& found_table) {
  tprocsym* sym = routine->routine_symbol;
  // An overload without a symbol is a miss, with the outputs still nil from the caller.
  if (sym == nullptr) return false;
  found = sym;
  found_table = sym->owner != nullptr ? sym->owner : stack_table;
  // The mark is made for the unit-level table on the stack, while found_table names the table that
  // owns the symbol; the two may differ.
  note_use_of_table(stack_table);
  record_symbol_use(sym);
  return true;
}

}  // namespace

// Search order for a helper: its own members, the extended type, the parent helpers, then what an
// extended class inherits. With ssf_has_inherited the helper's own table is left out, so the
// search begins at the extended type. Passing a definition that is no helper is an internal error.
bool lookup_helper_member(tdef* helper, tdef* context, const shortstring& name, tsymbol_search_flags flags,
                          tsym*& found, TSymtable*& found_table) {
  found = nullptr;
  found_table = nullptr;
  tobjectdef* own = as_object_type(helper);
  if (own == nullptr || own->object_kind != odt_helper) {
    report_internal_error(2011030101);
    return false;
  }
  const THashedIDString hashed(name.view());
  if (!flags.contains(ssf_has_inherited) &&
      take_visible_member(own->member_table, hashed, context, flags, found, found_table))
    return true;
  tdef* extended = own->extended_def;
  // A helper may extend a type that is neither record nor object; that type has no member table to
  // search.
  if (is_structure(extended) &&
      take_visible_member(member_table_of(extended), hashed, context, flags, found, found_table))
    return true;
  for (tobjectdef* parent = parent_helper_of(own); parent != nullptr; parent = parent_helper_of(parent))
    if (take_visible_member(parent->member_table, hashed, context, flags, found, found_table)) return true;
  // What an extended class inherits, with the helpers of its ancestors.
  tobjectdef* extended_class = as_object_type(extended);
  if (extended_class == nullptr || extended_class->object_kind != odt_class) return false;
  tdef* ancestor = extended_class->ancestor_def();
  if (ancestor == nullptr) return false;
  // Set whatever the caller asked for, so that helpers of the ancestors take part too. The flags
  // are passed by value, so the caller's set is unchanged.
  flags.include(ssf_search_helper);
  return lookup_class_member_visible_from(ancestor, context, name, flags, found, found_table);
}

// At most one helper is active for a type: the latest registered one that is in force from the
// context. On failure helper is nil, which also ends the loops that callers run over the parent
// helpers.
bool find_active_helper_for_type(tdef* type, tdef* context, tobjectdef*& helper) {
  helper = nullptr;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr || module->extended_type_helpers->count() == 0 || type == nullptr) return false;
  // A constraint type stands for what it derives from.
  if (type->options.contains(df_genconstraint)) {
    if (type->def_kind != objectdef) return false;
    type = type->ancestor_def();
    if (type == nullptr) return false;
  }
  if (type->type_sym == nullptr) return false;
  if (is_structure(type)) {
    // Helper lists are found by name, so an unnamed record or object has no entry to look for.
    const auto* record = static_cast<tabstractrecorddef*>(type);
    if (record->record_name.is_nil() || record->record_name.value().empty()) return false;
  }
  // Types local to a routine have no helpers.
  TSymtable* home = enclosing_non_structure_table(type->owner);
  if (home == nullptr || home->table_kind == localsymtable) return false;
  auto* helpers = static_cast<TKZObjectList*>(module->extended_type_helpers->find_by_name(helper_list_key(type)));
  if (helpers == nullptr) return false;
  // Registration appends, so walking backwards tries the newest helper first. With A registered
  // before B, B at index 1 is tried first, and A is reached only if B is not in force.
  for (std::int32_t i = helpers->item_count() - 1; i >= 0; --i) {
    tobjectdef* candidate = as_object_type(static_cast<tdef*>(helpers->item_at(i)));
    if (candidate == nullptr || !helper_in_force(candidate, context)) continue;
    helper = candidate;
    return true;
  }
  return false;
}

// Searches the active helper and then its parents. Other helpers registered for the same type are
// not consulted, even when the active one lacks the name.
bool lookup_in_active_helpers(tdef* type, tdef* context, const shortstring& name, tsym*& found,
                              TSymtable*& found_table) {
  found = nullptr;
  found_table = nullptr;
  tobjectdef* helper = nullptr;
  if (!find_active_helper_for_type(type, context, helper)) return false;
  const THashedIDString hashed(name.view());
  for (; helper != nullptr; helper = parent_helper_of(helper)) {
    TSymtable* members = helper->member_table;
    if (members == nullptr) continue;
    auto* sym = static_cast<tsym*>(members->find_by_name(hashed));
    if (sym == nullptr) continue;
    // Starts as the helper's own table; helper_hit replaces it when the chosen overload belongs
    // elsewhere.
    TSymtable* table = members;
    tsym* hit = helper_hit(sym, context, table);
    // A routine with no overload that the context may call does not end the search; a parent
    // helper may have one.
    if (hit == nullptr) continue;
    found = hit;
    found_table = table;
    note_use_of_table(table);
    record_symbol_use(hit);
    return true;
  }
  return false;
}

// Finds the category method whose extended class lies nearest to class_def. The whole stack has to
// be walked, since a nearer category may sit in a lower table than the first match.
bool lookup_objc_category_method(tdef* class_def, const shortstring& name, tsym*& found, TSymtable*& found_table) {
  found = nullptr;
  found_table = nullptr;
  if (symtable_stack == nullptr || class_def == nullptr) return false;
  const THashedIDString hashed(category_method_name(name).view());
  tprocdef* best = nullptr;
  tdef* best_extended = nullptr;
  TSymtable* best_table = nullptr;
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
    tprocsym* sym = category_symbol_in(item->symtable, hashed, 2009111505);
    if (sym == nullptr || sym->overloads == nullptr) continue;
    for (std::int32_t i = 0; i < sym->overloads->item_count(); ++i) {
      auto* routine = static_cast<tprocdef*>(sym->overloads->item_at(i));
      tobjectdef* category = category_of(routine);
      tdef* extended = category == nullptr ? nullptr : category->extended_def;
      if (extended == nullptr || !type_derives_from(class_def, extended)) continue;
      // A category of the class itself is as near as it gets.
      if (extended == class_def) return take_category_method(routine, item->symtable, found, found_table);
      // Let C descend from B and B from A, with C searched. A match on A is kept until one on B
      // turns up, which replaces it because B derives from A; a match on C has already returned
      // above. For two categories of the same class the first one met stays.
      if (best == nullptr || (extended != best_extended && type_derives_from(extended, best_extended))) {
        best = routine;
        best_extended = extended;
        best_table = item->symtable;
      }
    }
  }
  return best != nullptr && take_category_method(best, best_table, found, found_table);
}

// No class narrows this search: the first overload in the topmost table that holds the name is the
// answer.
bool lookup_any_objc_category_method(const shortstring& name, tsym*& found, TSymtable*& found_table) {
  found = nullptr;
  found_table = nullptr;
  if (symtable_stack == nullptr) return false;
  const THashedIDString hashed(category_method_name(name).view());
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
    tprocsym* sym = category_symbol_in(item->symtable, hashed, 2009112005);
    if (sym == nullptr || sym->overloads == nullptr || sym->overloads->item_count() == 0) continue;
    return take_category_method(static_cast<tprocdef*>(sym->overloads->item_at(0)), item->symtable, found,
                                found_table);
  }
  return false;
}

// A message handler of the class or an ancestor: the first routine of a
// member table that answers the message.
namespace {

template <typename Test>
bool lookup_message_handler(tdef* class_def, const Test& answers, tprocdef*& routine, tprocsym*& routine_symbol,
                            TSymtable*& found_table) {
  routine = nullptr;
  routine_symbol = nullptr;
  found_table = nullptr;
  // A nil class ends the loop before it begins, which makes it a plain miss.
  for (tdef* cls = resolve_if_formal_class(class_def, true); cls != nullptr; cls = cls->ancestor_def()) {
    TSymtable* members = member_table_of(cls);
    if (members == nullptr || members->definitions == nullptr) continue;
    for (std::int32_t i = 0; i < members->definitions->item_count(); ++i) {
      auto* def = static_cast<tdef*>(members->definitions->item_at(i));
      // The kind is tested before the cast, so the test passed in only receives routines.
      if (def->def_kind != procdef || !answers(static_cast<tprocdef*>(def))) continue;
      routine = static_cast<tprocdef*>(def);
      routine_symbol = routine->routine_symbol;
      found_table = members;
      // A handler without a symbol is still a hit; routine_symbol is then nil and no use is
      // recorded.
      if (routine_symbol != nullptr) record_symbol_use(routine_symbol);
      return true;
    }
  }
  return false;
}

// The name a formal or full class is imported under, for comparing them.
// A foreign class's external name; with qualified, its import library (none
// gives an empty one), "." and that name.
shortstring imported_class_name(tobjectdef* def, bool qualified) {
  const shortstring name = def->external_name.is_nil() ? shortstring() : def->external_name.value();
  if (!qualified) return name;
  // With library lib and external name Foo the result is lib.Foo; without a library it is .Foo, so
  // the two compare as different.
  return (def->package_path.is_nil() ? shortstring() : def->package_path.value()) + "." + name;
}

}  // namespace

bool lookup_message_handler_by_number(tdef* class_def, std::int32_t number, tprocdef*& routine,
                                      tprocsym*& routine_symbol, TSymtable*& found_table) {
  return lookup_message_handler(
      class_def,
      [number](tprocdef* def) { return def->routine_options.contains(po_msgint) && def->message_number == number; },
      routine, routine_symbol, found_table);
}

bool lookup_message_handler_by_name(tdef* class_def, const shortstring& message, tprocdef*& routine,
                                    tprocsym*& routine_symbol, TSymtable*& found_table) {
  return lookup_message_handler(
      class_def,
      [&message](tprocdef* def) {
        // The option and the nil test come before the value is read. The text is compared exactly,
        // without folding case.
        return def->routine_options.contains(po_msgstr) && !def->message_string.is_nil() &&
               def->message_string.value().view() == message.view();
      },
      routine, routine_symbol, found_table);
}

namespace {

// The first marked property in symbol order is taken. The kind must be tested before the cast that
// reads the property options.
tpropertysym* default_property_in(TSymtable* members) {
  if (members == nullptr) return nullptr;
  for (std::int32_t i = 0; i < members->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(members->symbols->item_at(i));
    if (sym->sym_kind == propertysym &&
        static_cast<tpropertysym*>(sym)->property_options.contains(ppo_defaultproperty))
      return static_cast<tpropertysym*>(sym);
  }
  return nullptr;
}

}  // namespace

// The active helper and its parents come before the structure and its ancestors, so a helper can
// replace the default property of a class. Helpers of the ancestors are not asked, and visibility
// is not checked.
tpropertysym* find_default_property(tdef* structure) {
  tobjectdef* helper = nullptr;
  if (find_active_helper_for_type(structure, structure, helper))
    for (; helper != nullptr; helper = parent_helper_of(helper))
      if (tpropertysym* property = default_property_in(helper->member_table)) return property;
  for (tdef* def = structure; def != nullptr; def = def->def_kind == objectdef ? def->ancestor_def() : nullptr)
    if (tpropertysym* property = default_property_in(member_table_of(def))) return property;
  return nullptr;
}

// Finds the full class behind a formal declaration by its name on the stack. When there is none,
// the formal class itself is returned, so the result is nil only for a nil argument; a caller that
// needs the full class must look at oo_is_formal again.
tobjectdef* resolve_formal_class(tobjectdef* class_def, bool report) {
  if (class_def == nullptr || !class_def->object_options.contains(oo_is_formal)) return class_def;
  if (class_def->type_sym != nullptr && symtable_stack != nullptr) {
    const THashedIDString hashed(class_def->type_sym->lookup_name().view());
    for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
      TSymtable* table = item->symtable;
      if (table->table_kind == recordsymtable || table->table_kind == parasymtable) continue;
      auto* sym = static_cast<tsym*>(table->find_by_name(hashed));
      if (sym == nullptr || sym->sym_kind != typesym) continue;
      tdef* type = static_cast<ttypesym*>(sym)->type_def;
      tobjectdef* full = as_object_type(type);
      if (full == nullptr) continue;
      // A class of another object kind, or a second formal declaration, does not end the search;
      // the full definition may lie further down the stack.
      if (full->object_kind != class_def->object_kind || full->object_options.contains(oo_is_formal)) continue;
      // The names are compared where a report is asked for; a type
      // comparison resolves silently.
      if (report && !full->object_options.contains(oo_is_forward)) {
        // With an import library on either side, the libraries take part.
        const bool qualified = !class_def->package_path.is_nil() || !full->package_path.is_nil();
        const shortstring formal_name = imported_class_name(class_def, qualified);
        const shortstring full_name = imported_class_name(full, qualified);
        // A formal class with library a and name Foo against a full one without a library compares
        // a.Foo with .Foo and is reported at both declarations. The full class is still returned,
        // so compilation can go on with it.
        if (formal_name.view() != full_name.view()) {
          emit_message2_at(class_def->type_sym->file_pos, sym_e_invalid_external_name_formal, formal_name.view(),
                           class_def->type_sym->source_name().view());
          emit_message1_at(sym->file_pos, sym_e_complete_class_definition_external, full_name.view());
        }
      }
      note_use_of_table(table);
      record_symbol_use(sym);
      return full;
    }
  }
  if (report) {
    const shortstring shown =
        class_def->type_sym != nullptr ? class_def->type_sym->source_name() : class_def->type_display_name();
    emit_message1(sym_e_no_full_definition_formally, shown.view());
  }
  return class_def;
}

// Definitions that are no object types, nil among them, come back unchanged, so callers need not
// sort them out first.
tdef* resolve_if_formal_class(tdef* def, bool report) {
  tobjectdef* object = as_object_type(def);
  return object == nullptr ? def : resolve_formal_class(object, report);
}

// ---------------------------------------------------------------------------
// Visibility.

bool is_member_visible(TSymtable* member_table, tvisibility visibility, tdef* context) {
  if (!is_record_or_object_table(member_table)) {
    report_internal_error(200810285);
    return false;
  }
  // Four things decide: declared_in owns the member, holder is the table that declares this
  // structure, here is the structure being compiled, and context is the type the member is reached
  // through. The unit-wide rules turn on holder, the strict ones on here.
  tdef* declared_in = structure_of(member_table);
  TSymtable* holder = declared_in == nullptr ? nullptr : declared_in->owner;
  tdef* here = current_structure();
  const bool here_in_module = here != nullptr && in_current_module(here->owner);
  switch (visibility) {
    case vis_hidden:
    case vis_none:
      return false;
    case vis_strictprivate:
      // Being in the same unit is not enough. With TInner nested in TOuter, code of TInner sees
      // the strict private members of TOuter, because climbing from TInner meets TOuter; code of
      // TOuter does not see those of TInner.
      return here != nullptr && is_nested_within(here, declared_in);
    case vis_private:
      // Private reaches as far as the module: a structure declared at its unit level opens its
      // private members to all code of that module.
      if (is_unit_level_table(holder) && holder->is_in_current_module()) return true;
      if (is_record_or_object_table(holder) && here != nullptr && (here == declared_in || here_in_module))
        return true;
      // Code outside any structure, such as a plain routine, is judged by the module that holds
      // the declaring structure.
      if (here == nullptr && in_current_module(holder)) return true;
      return visible_as_final_resort(member_table, here);
    case vis_strictprotected:
      if (here != nullptr && is_nested_within(here, declared_in)) return true;
      // Access must go through the current class or one of its ancestors. With TLeaf below TMid
      // below TBase, code of TLeaf reaches a member of TBase through TMid; code of TMid does not
      // through TLeaf, as TMid does not derive from it.
      if (context != nullptr && here != nullptr && derives_from(context, declared_in) && derives_from(here, context))
        return true;
      // A helper sees the protected members of what it extends.
      return helper_extends(context, declared_in) || helper_extends(here, declared_in);
    case vis_protected: {
      if (is_unit_level_table(holder) && holder->is_in_current_module()) return true;
      TSymtable* context_home = context == nullptr ? nullptr : context->owner;
      // A descendant declared in this module opens the protected members it inherits to the
      // module's code, even when the ancestor comes from another unit.
      if (context_home != nullptr && (is_unit_level_table(context_home) || is_record_or_object_table(context_home)) &&
          context_home->is_in_current_module() && derives_from(context, declared_in))
        return true;
      if (is_record_or_object_table(holder) && here != nullptr && (here == declared_in || here_in_module))
        return true;
      if (here == nullptr && in_current_module(holder)) return true;
      if (helper_extends(context, declared_in)) return true;
      return visible_as_final_resort(member_table, here);
    }
    case vis_public:
    case vis_published:
      return true;
  }
  return false;
}

bool is_definition_visible_from(tprocdef* routine, tdef* context) {
  return is_member_visible(routine->owner, routine->visibility, context);
}

bool is_symbol_visible_from(tsym* sym, tdef* context) {
  // A routine is as visible as the most visible of its overloads declared
  // with it; overloads of other tables have their own symbols.
  if (sym->sym_kind == procsym && sym->is_a(tprocsym::static_class())) {
    TKZObjectList* overloads = static_cast<tprocsym*>(sym)->overloads;
    bool any_here = false;
    for (std::int32_t i = 0; overloads != nullptr && i < overloads->item_count(); ++i) {
      auto* routine = static_cast<tprocdef*>(overloads->item_at(i));
      if (routine->owner != sym->owner) continue;
      any_here = true;
      if (is_definition_visible_from(routine, context)) return true;
    }
    // Overloads declared here were found but none can be seen, and that settles it. The symbol's
    // own visibility is asked only when no overload belongs to its table, or when it is no
    // routine.
    if (any_here) return false;
  }
  return is_member_visible(sym->owner, sym->visibility, context);
}

// A definition counts as nested within itself, and nil within nothing. The climb goes from each
// definition to the structure owning its table.
bool is_nested_within(tdef* a, tdef* b) {
  while (a != nullptr) {
    if (a == b) return true;
    TSymtable* table = a->owner;
    // A routine's table ends the climb: a type local to a method is not nested in the method's
    // class.
    if (table == nullptr || is_routine_table(table)) return false;
    a = structure_of(table);
  }
  return false;
}

namespace {

// The structure that holds the table's owner, nil outside records and
// objects.
tdef* enclosing_structure(tdef* def) {
  TSymtable* table = def->owner;
  return is_record_or_object_table(table) ? structure_of(table) : nullptr;
}

// The outermost of the generic structures that enclose the definition, or
// the definition itself.
tdef* generic_origin(tdef* def) {
  // The climb stops at the first encloser that is not generic. A type two levels deep in generic
  // structures gives the outer one; a type in an ordinary class gives itself.
  for (tdef* outer = enclosing_structure(def); outer != nullptr && outer->options.contains(df_generic);
       outer = enclosing_structure(outer))
    def = outer;
  return def;
}

}  // namespace

// Two types at different depths of the same outer generic are reduced to the same definition and
// compare equal. Neither argument may be nil.
bool share_generic_origin(tdef* a, tdef* b) { return generic_origin(a) == generic_origin(b); }

tdef* find_outer_generic_by_name(tsym* sym, tdef* structure) {
  if (!is_structure(structure)) report_internal_error(2012051501);
  // Record names are matched against the upper-case form of the source name, so they must be
  // stored in upper case to be found.
  const shortstring wanted = upcase_shortstring(sym->source_name());
  for (tdef* def = structure; is_structure(def); def = enclosing_structure(def)) {
    if (!def->is_a(tabstractrecorddef::static_class())) continue;
    const auto* record = static_cast<tabstractrecorddef*>(def);
    if (record->record_name.is_nil()) continue;
    const std::string_view name = record->record_name.view();
    // The part from the dollar sign on is cut off: a record named LIST$1 matches a symbol written
    // List. Without a dollar sign find yields npos, and substr keeps the whole name.
    const std::size_t dollar = name.find('$');
    if (name.substr(0, dollar) == wanted.view()) return def;
  }
  return nullptr;
}

// Climbs from the structure outwards and takes the innermost one made from this very generic;
// definitions are compared by identity, not by name.
bool find_outer_specialization_of(tdef* structure, tdef* generic, tdef*& specialization) {
  specialization = nullptr;
  if (!is_structure(structure)) report_internal_error(2012051601);
  for (tdef* def = structure; is_structure(def); def = enclosing_structure(def)) {
    if (static_cast<tstoreddef*>(def)->generic_def != generic) continue;
    specialization = def;
    return true;
  }
  return false;
}

bool symbol_declared_within(tsym* sym, TSymtable* table) {
  if (sym->owner == table) return true;
  for (TSymtable* t = sym->owner; is_record_or_object_table(t);) {
    tdef* structure = structure_of(t);
    if (structure == nullptr || structure->type_sym == nullptr) return false;
    // The climb follows the table of the structure's type symbol, so a structure without one ends
    // the search with false.
    t = structure->type_sym->owner;
    if (t == table) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Uses.

void record_symbol_use(tsym* sym) {
  tlookupscannerstate state = lookup_scanner_state == nullptr ? tlookupscannerstate::no_scanner
                                                              : lookup_scanner_state();
  // Counting needs the scanner's state to know whether the use is real, so a missing scanner is an
  // internal error and nothing is counted.
  if (state == tlookupscannerstate::no_scanner) {
    report_internal_error(2017050601);
    return;
  }
  // A name used only to decide a $IF is no use of the symbol.
  if (state == tlookupscannerstate::evaluating_expression) return;
  sym->count_use();
  // Uses of another unit's interface feed the unused-unit hints and the
  // module's list of foreign symbols.
  TSymtable* table = sym->owner;
  // Members and enumeration elements are traced out to the table that declares their outermost
  // type. Using a method of a class from unit U thus counts as a use of U.
  while (table != nullptr && (is_record_or_object_table(table) || table->table_kind == enumsymtable))
    table = table->owning_def == nullptr ? nullptr : table->owning_def->owner;
  tsymbolmodule* module = symbol_module();
  // Symbols outside an interface table keep just their own count; no unit entry is touched for
  // them.
  if (module == nullptr || table == nullptr || table->table_kind != globalsymtable) return;
  // The module number serves as an index into the unit map of the module being compiled, so it is
  // checked against both ends before use.
  if (table->module_id < 0 || static_cast<std::size_t>(table->module_id) >= module->unit_map.size()) {
    report_internal_error(200501152);
    return;
  }
  ++module->unit_map[static_cast<std::size_t>(table->module_id)].use_count;
  // The table a specialisation is read into belongs to the module itself,
  // and its symbols go away with it.
  if (table != module->interface_symtable && table != module->implementation_symtable && !table->is_in_current_module())
    module->note_external_symbol_use(sym);
}

// ---------------------------------------------------------------------------
// The system unit and unit-qualified types.

TSymtable* system_unit_symtable = nullptr;

namespace {

ttypesym* as_type_symbol(tsym* sym) {
  return sym != nullptr && sym->sym_kind == typesym && sym->is_a(ttypesym::static_class()) ? static_cast<ttypesym*>(sym)
                                                                                           : nullptr;
}

// Records no use and needs no scanner, unlike the stack lookups. Nil means either that no system
// unit is set or that it lacks the name.
tsym* system_unit_symbol(const shortstring& name) {
  if (system_unit_symtable == nullptr) return nullptr;
  return static_cast<tsym*>(system_unit_symtable->find_by_name(THashedIDString(name.view())));
}

}  // namespace

// For types the compiler cannot do without: a missing name and a name that is no type lead to the
// same message.
ttypesym* find_system_type_symbol(const shortstring& name) {
  ttypesym* type_sym = as_type_symbol(system_unit_symbol(name));
  if (type_sym == nullptr) emit_message1(cg_f_cannot_find_system_type, name.view());
  return type_sym;
}

// A missing name is quietly nil, since the system unit may lack the type. A name that exists as
// something else is still reported.
ttypesym* find_optional_system_type(const shortstring& name) {
  tsym* sym = system_unit_symbol(name);
  if (sym == nullptr) return nullptr;
  ttypesym* type_sym = as_type_symbol(sym);
  if (type_sym == nullptr) emit_message1(cg_f_cannot_find_system_type, name.view());
  return type_sym;
}

// The first overload stands for the routine, so a helper with several overloads is represented by
// the first in its list.
tprocdef* find_runtime_helper_routine(const shortstring& name) {
  tsym* sym = system_unit_symbol(name);
  // The system unit itself declares its helpers under their upper-case
  // names while it is compiled.
  if (sym == nullptr && current_settings.module_switches.contains(cs_compilesystem))
    sym = system_unit_symbol(upcase_shortstring(name));
  auto* routines = sym != nullptr && sym->sym_kind == procsym && sym->is_a(tprocsym::static_class())
                       ? static_cast<tprocsym*>(sym)
                       : nullptr;
  if (routines == nullptr || routines->overloads == nullptr || routines->overloads->item_count() == 0) {
    emit_message1(cg_f_unknown_compilerproc_check_if, name.view());
    return nullptr;
  }
  return static_cast<tprocdef*>(routines->overloads->item_at(0));
}

void list_system_routine_overloads(const shortstring& name) {
  tsym* sym = system_unit_symbol(name);
  // A helper that this system unit does not declare has nothing to show.
  if (sym == nullptr || sym->sym_kind != procsym || !sym->is_a(tprocsym::static_class()) ||
      static_cast<tprocsym*>(sym)->overloads == nullptr || static_cast<tprocsym*>(sym)->overloads->item_count() == 0)
    return;
  static_cast<tprocsym*>(sym)->report_other_declarations(nullptr);
}

ttypesym* find_type_in_current_module(const shortstring& name) {
  shortstring key = name;
  // Short strings count from 1, so key[1] is the first character, and the length test protects the
  // access. A key of $TItem is looked up as TItem.
  if (key.length() > 0 && key[1] == '$') key.erase(1, 1);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  if (!lookup_symbol_in_module(symbol_module(), key, sym, table)) return nullptr;
  ttypesym* type_sym = as_type_symbol(sym);
  // Nothing found is an ordinary nil result, but a symbol of another kind under the name is an
  // internal error.
  if (type_sym == nullptr) report_internal_error(2014091207);
  return type_sym;
}

// A symbol of another kind under that name counts as not found. With report off, failure shows
// only in the nil result.
ttypesym* find_type_in_unit(const shortstring& unit_name, const shortstring& name, bool report) {
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  if (lookup_symbol_in_named_unit(unit_name, name, sym, table))
    if (ttypesym* type_sym = as_type_symbol(sym)) return type_sym;
  if (report) emit_message2(cg_f_cannot_find_type_unit, name.view(), unit_name.view());
  return nullptr;
}

// ---------------------------------------------------------------------------
// Names for messages.

namespace {

shortstring plain_type_name(tdef* d) {
  return d->is_a(tabstractrecorddef::static_class()) ? static_cast<tabstractrecorddef*>(d)->cached_display_name()
                                                     : d->type_name_with_owner();
}

}  // namespace

shortstring type_name_for_message(tdef* d, tdef* other) {
  shortstring name = plain_type_name(d);
  // The unit-level test also proves that the owner exists, so it has to come before the owner's
  // source name is read.
  if (other == nullptr || !is_unit_level_table(d->owner) || d->owner->source_name.is_nil()) return name;
  // Two types of the same name from different units: the unit tells them
  // apart.
  if (upcase_shortstring(name) != upcase_shortstring(plain_type_name(other))) return name;
  shortstring qualified = d->owner->source_name.value();
  qualified.append('.');
  qualified.append(name.view());
  return qualified;
}

void report_incompatible_types(tdef* got, tdef* expected) {
  // With an error type on either side nothing is emitted, so one mistake does not bring a second
  // message about the same expression.
  if (got->def_kind == errordef || expected->def_kind == errordef) return;
  emit_message2_guarded(type_e_incompatible_types_got_expected, type_name_for_message(got, expected).view(),
                        type_name_for_message(expected, got).view());
}

// Nil answers false, which ends the loops that climb from a structure to its owner's table.
bool is_record_or_object_table(const TSymtable* table) {
  return table != nullptr && (table->table_kind == recordsymtable || table->table_kind == ObjectSymtable);
}

// Builds the name from the inside out. For Inner in Outer with a dot as separator the first round
// gives Inner, the second puts Outer and the dot in front: Outer.Inner. A table that is no
// structure's gives an empty string.
shortstring qualified_structure_name(TSymtable* table, std::string_view separator) {
  shortstring result;
  for (; is_record_or_object_table(table); table = table->owning_def == nullptr ? nullptr : table->owning_def->owner) {
    shortstring part = table->name.is_nil() ? shortstring() : table->name.value();
    if (!part.empty()) {
      if (!result.empty()) part.append(separator);
      part.append(result.view());
    } else {
      part = shortstring(separator);
      part.append(result.view());
    }
    result = part;
  }
  return result;
}

// Registration and search both take their key from here; a key built in any other way would miss
// the list. Structures are named through their member table, other types through the table that
// owns them and their type symbol.
shortstring helper_list_key(tdef* d) {
  if (d == nullptr) report_internal_error(2013020501);
  if (is_structure(d)) return compose_assembler_name(shortstring(), member_table_of(d), shortstring());
  const shortstring name = d->type_sym == nullptr ? shortstring() : d->type_sym->lookup_name();
  return compose_assembler_name(shortstring(), d->owner, name);
}

// Adds the helper at the end of the list for its extended type, which makes it the first candidate
// when the list is read backwards. Without a module, or with a missing or erroneous extended type,
// nothing is registered.
void register_extended_type_helper(tobjectdef* helper) {
  tsymbolmodule* module = symbol_module();
  tdef* extended = helper->extended_def;
  if (module == nullptr || extended == nullptr || extended->def_kind == errordef) return;
  const shortstring key = helper_list_key(extended);
  emit_message1(sym_d_adding_helper, key.view());
  auto* helpers = static_cast<TKZObjectList*>(module->extended_type_helpers->find_by_name(key));
  // The list is made with the first helper of a type, so a type without helpers has no entry and a
  // search ends early.
  if (helpers == nullptr) {
    helpers = create<TKZObjectList>(false);
    module->extended_type_helpers->add_named(key, helpers);
  }
  helpers->append(helper);
}

// ---------------------------------------------------------------------------
// Overloaded operators.

const sstring<16> overloaded_operator_names[operator_token_count] = {
    "error",      "plus",       "minus",    "star",  "slash",  "equal", "greater",          "lower",
    "greater_or_equal", "lower_or_equal", "not_equal", "sym_diff", "starstar", "as", "in", "is",
    "or",         "and",        "div",      "mod",   "not",    "shl",   "shr",              "xor",
    "assign",     "explicit",   "enumerator", "initialize", "finalize", "addref", "copy", "inc",
    "dec"};

// Indexed by tmanagementoperator, so the order must follow that enumeration. Entry 0 stands for no
// operator and fails the range check in find_management_operator.
const std::uint8_t management_operator_tokens[tmanagementoperator_count] = {
    0, initialize_operator_token, finalize_operator_token, addref_operator_token, copy_operator_token};

// Looks in the record's own member table alone, under the operator's name from the table above.
// Nil means that the record does not declare the operator.
tdef* find_management_operator(tmanagementoperator op, tdef* record) {
  const std::uint8_t token = management_operator_tokens[op];
  // Testing the two ends is enough only while the initialize, finalize, addref and copy tokens
  // stay adjacent and in this order.
  if (token < initialize_operator_token || token > copy_operator_token) report_internal_error(201602280);
  if (record == nullptr || record->def_kind != recorddef) report_internal_error(201602281);
  TSymtable* members = member_table_of(record);
  auto* sym = members == nullptr ? nullptr
                                 : static_cast<tsym*>(members->find_plain(shortstring(overloaded_operator_names[token].view())));
  if (sym == nullptr) return nullptr;
  if (sym->sym_kind != procsym || !sym->is_a(tprocsym::static_class())) report_internal_error(201602282);
  return static_cast<tprocsym*>(sym)->find_routine_of_kind(potype_operator);
}

namespace {

// 255 is the greatest length a short string can have, so any other length means a shorter type
// such as string[20].
bool is_short_shortstring(tdef* def) {
  return is_shortstring_type(def) && static_cast<tstringdef*>(def)->max_length != 255;
}

// The routine symbol that the table holds under an operator's name; nil
// when it holds none, internal error when it holds another kind.
tprocsym* operator_symbol_in(TSymtable* table, std::uint8_t token, std::int32_t wrong_kind_error) {
  auto* sym = static_cast<tsym*>(table->find_plain(shortstring(overloaded_operator_names[token].view())));
  if (sym == nullptr) return nullptr;
  if (sym->sym_kind != procsym || !sym->is_a(tprocsym::static_class())) report_internal_error(wrong_kind_error);
  return static_cast<tprocsym*>(sym);
}

// The member table of a record or object type; nil for other types.
TSymtable* structure_members(tdef* def) {
  if (def == nullptr || (def->def_kind != recorddef && def->def_kind != objectdef)) return nullptr;
  return member_table_of(def);
}

}  // namespace

// Looks through the stack for the overload that converts source to target with the best rating. A
// later match must be strictly better to replace an earlier one, so among equals the topmost table
// wins, and an incompatible rating never does.
tprocdef* search_operator_overload(std::uint8_t token, tdef* source, tdef* target) {
  if (symtable_stack == nullptr) return nullptr;
  const bool explicit_conversion = token == explicit_operator_token;
  const bool short_target = token == assignment_operator_token && is_short_shortstring(target);
  tprocdef* best = nullptr;
  tequaltype best_rating = te_incompatible;
  std::int32_t short_results = 0;
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
    tprocsym* sym = operator_symbol_in(item->symtable, token, 200402031);
    if (sym == nullptr) continue;
    tequaltype rating = te_incompatible;
    tprocdef* def = sym->find_conversion_operator(source, target, rating, explicit_conversion);
    if (def == nullptr) continue;
    // Towards a shorter short string only a 255-character result ends the
    // search; the other short-string results must stay alone to count.
    bool counted = false;
    if (short_target && is_shortstring_type(def->result_def)) {
      if (static_cast<tstringdef*>(def->result_def)->max_length == 255) return def;
      // For a string[20] target, one operator returning string[10] and another returning
      // string[20] bring the count to 2, and the search ends with nil. A single one is returned if
      // its rating makes it the best, and a 255-character result returns at once even after others
      // were counted.
      ++short_results;
      counted = true;
    }
    if (rating > best_rating) {
      best_rating = rating;
      best = def;
      // An exact match with a counted short-string result does not stop the walk: a lower table
      // may still hold a 255-character result, or a second short one that rules both out.
      if (rating == te_exact && !counted) break;
    }
  }
  if (short_target && short_results > 1) return nullptr;
  return best;
}

// Puts the member tables of both types on the stack for the time of the search, so that operators
// declared inside records and objects are found by the ordinary walk. The target is pushed last
// and so is met first, which favours its operators among equal ratings.
tprocdef* search_conversion_operator(tdef* source, tdef* target, bool explicit_conversion) {
  TSymtable* pushed[2] = {structure_members(source), structure_members(target)};
  for (TSymtable* table : pushed)
    if (table != nullptr && symtable_stack != nullptr) symtable_stack->push_table(table);
  tprocdef* found = nullptr;
  try {
    if (explicit_conversion) found = search_operator_overload(explicit_operator_token, source, target);
    // An explicit conversion falls back to the assignment operators, while an implicit one never
    // looks at the explicit ones.
    if (found == nullptr) found = search_operator_overload(assignment_operator_token, source, target);
  } catch (...) {
    // Tables come off in the reverse order of pushing, on this path too; otherwise an exception
    // would leave them on the stack and later lookups would see these members. If source and
    // target are the same type, its table was pushed twice and is popped twice.
    for (std::int32_t i = 1; i >= 0; --i)
      if (pushed[i] != nullptr && symtable_stack != nullptr) symtable_stack->pop_table(pushed[i]);
    throw;
  }
  for (std::int32_t i = 1; i >= 0; --i)
    if (pushed[i] != nullptr && symtable_stack != nullptr) symtable_stack->pop_table(pushed[i]);
  return found;
}

// Same best-rating walk as for conversions, without the short-string rule. No member tables are
// pushed here, so an operator counts only if its table is already on the stack.
tprocdef* search_enumerator_operator(tdef* source, tdef* target) {
  if (symtable_stack == nullptr) return nullptr;
  tprocdef* best = nullptr;
  tequaltype best_rating = te_incompatible;
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
    tprocsym* sym = operator_symbol_in(item->symtable, enumerator_operator_token, 200910241);
    if (sym == nullptr) continue;
    tequaltype rating = te_incompatible;
    tprocdef* def = sym->find_enumerator_operator(source, target, rating);
    if (def != nullptr && rating > best_rating) {
      best_rating = rating;
      best = def;
      if (rating == te_exact) break;
    }
  }
  return best;
}

}  // namespace qxc
