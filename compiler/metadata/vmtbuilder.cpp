// The layout of virtual method tables.
#include "metadata/vmtbuilder.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "parser/psub.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The routine as messages name it: owner, name and parameters.
std::string vmtbuilder_full_name(tprocdef* def) { return def->describe_routine(tprocnameoptions{pno_ownername}); }

// Indexed by the numeric value of a visibility, so the order must follow tvisibility. The same
// order runs from narrow to wide, which the < and > comparisons of visibilities in check_vmt_entry
// rely on.
const char* const vmtbuilder_visibility_names[tvisibility_count] = {
    "hidden", "strict private", "private", "strict protected", "protected", "public", "published", "none"};

// The options an overriding routine must share with the routine it
// overrides, and an implementing routine with its interface method.
const tprocoptions vmtbuilder_matching_options{po_classmethod, po_virtualmethod, po_staticmethod,
                                               po_interrupt,   po_iocheck,       po_msgint,
                                               po_exports,     po_varargs,       po_explicitparaloc,
                                               po_nostackframe};
// This is the set above without po_virtualmethod: a class may implement an interface method with a
// virtual or a non-virtual routine, so that option must not decide the match.
const tprocoptions vmtbuilder_interface_options{po_classmethod, po_staticmethod, po_interrupt,
                                                po_iocheck,     po_msgint,       po_exports,
                                                po_varargs,     po_explicitparaloc, po_nostackframe};

// Shared by the loose and the strict comparisons below, which differ in the mode passed beside it:
// cp_none_ asks whether two routines have the same signature, cp_all whether their headers really
// agree.
const tcompare_paras_options vmtbuilder_para_options{cpo_ignorehidden, cpo_ignoreuniv};

// The list holds untyped pointers, so the cast is right only as long as nothing but tvmtentry
// objects is appended to vmt_entries.
tvmtentry* vmtbuilder_entry_at(TKZList* entries, std::int32_t i) {
  return static_cast<tvmtentry*>(entries->item_at(i));
}

// The table owns its entries but not the routines they point to. Each entry is deleted first and
// the list is emptied afterwards, so that no deleted pointer stays behind in it.
void vmtbuilder_clear_entries(TKZList* entries) {
  for (std::int32_t i = 0; i < entries->count; ++i) delete vmtbuilder_entry_at(entries, i);
  entries->release_all();
}

bool vmtbuilder_kind_in(tobjecttyp kind, std::initializer_list<tobjecttyp> kinds) {
  for (tobjecttyp k : kinds)
    if (k == kind) return true;
  return false;
}

bool vmtbuilder_has(tprocdef* def, tprocoption option) { return def->routine_options.contains(option); }

// The position of the type's declaration: where its symbol was declared.
tfileposinfo vmtbuilder_declaration_pos(tobjectdef* def) {
  // A type without a symbol has no declaration position of its own; messages then point at the
  // place the compiler is currently working on.
  return def->type_sym != nullptr ? static_cast<tsym*>(def->type_sym)->file_pos : current_file_position;
}

// The printable name of the type that declares the routine.
std::string vmtbuilder_owner_name(tprocdef* def) {
  return def->owner_struct != nullptr ? def->owner_struct->type_name_with_owner().str() : std::string();
}

// An internal record of that name in the table, as the module's own
// internal records are made.
trecorddef* vmtbuilder_record_in_table(TSymtable* home, const shortstring& name, std::uint8_t align_min,
                                       std::uint8_t max_c_align) {
  // With the stack set to null, the new record is not tied to whichever table is being parsed at
  // the moment. It goes into home explicitly instead, both as a definition and under its type
  // symbol.
  TSymtablestack* saved = symtable_stack;
  symtable_stack = nullptr;
  auto* table = create<trecordsymtable>(name.view(), 0, align_min, max_c_align);
  trecorddef* def = crecorddef->construct(name, table);
  ttypesym* type_symbol = create<ttypesym>(name, def);
  type_symbol->count_use();
  home->add_definition(def);
  home->insert_symbol(type_symbol, true);
  symtable_stack = saved;
  // Marking both tables as written keeps later stages from producing type information for a record
  // that exists just to describe a memory layout.
  def->states.include(ds_rtti_table_written);
  def->states.include(ds_init_table_written);
  def->options.include(df_internal);
  return def;
}

}  // namespace

// The list is created on demand in generate_interface_tables and then reused for each entry, so it
// lives as long as the builder does.
TVMTBuilder::~TVMTBuilder() { free_and_nil(handled_interfaces); }

// ---------------------------------------------------------------------------
// The whole job

void TVMTBuilder::generate_vmt() {
  // The checks below run with objdef as the current structure. The previous value is put back on
  // both ways out, including when an exception passes through.
  tdef* saved_structure = current_structure_def;
  current_structure_def = objdef;
  try {
    // The table is rebuilt from nothing, so entries left from an earlier run cannot be mixed with
    // the new ones.
    vmtbuilder_clear_entries(objdef->vmt_entries);
    if (objdef->parent != nullptr) {
      TKZList* inherited = objdef->parent->vmt_entries;
      // The parent's list has to exist by now, because its slots are the starting point of this
      // table.
      if (inherited == nullptr) report_internal_error(200810281);
      for (std::int32_t i = 0; i < inherited->count; ++i) {
        // Each inherited entry is copied and keeps its index, so slot 3 of the parent is slot 3
        // here and code compiled against the parent finds the right routine. Since it is a copy,
        // replacing the routine or hiding the entry leaves the parent's table as it was.
        auto* entry = new tvmtentry(*vmtbuilder_entry_at(inherited, i));
        // The copied reference belongs to the parent's entry; this one starts with an empty
        // reference.
        entry->routine_ref = tderef();
        objdef->vmt_entries->append(entry);
      }
    }
    TKZObjectList* definitions = objdef->member_table->definitions;
    // Routines are taken in the order of their definitions, which therefore also fixes the order
    // of new slots after the inherited ones.
    for (std::int32_t i = 0; i < definitions->item_count(); ++i) {
      auto* def = static_cast<tdef*>(definitions->item_at(i));
      if (def->def_kind != procdef) continue;
      auto* p = static_cast<tprocdef*>(def);
      bool override_allowed = false;
      // True means that an existing slot now belongs to p. Otherwise p goes to add_vmt_entry,
      // which appends a slot if p is virtual and reports an override that found nothing to
      // override.
      if (!check_new_method(p, override_allowed)) add_vmt_entry(p, override_allowed);
    }
    generate_interface_tables();
    if (objdef->implemented_interfaces != nullptr && objdef->implemented_interfaces->item_count() > 0 &&
        !is_objc_class_or_protocol_type(objdef) && !is_java_class_or_interface_type(objdef)) {
      // Sharing must be settled before slots are allocated, since an entry that shares another's
      // table gets no pointer field of its own. Both steps need the routine lists filled by
      // generate_interface_tables.
      share_interface_tables();
      allocate_interface_slots();
    }
    // This comes last because the record gets one field per entry, so the number of slots and
    // their routines must be final.
    build_vmt_record_type();
  } catch (...) {
    current_structure_def = saved_structure;
    throw;
  }
  current_structure_def = saved_structure;
}

// ---------------------------------------------------------------------------
// Slots

bool TVMTBuilder::check_new_method(tprocdef* p, bool& override_allowed) {
  override_allowed = false;
  // True when the symbol of p carries two or more routines. Together with is_overload it lets a
  // routine with other parameters stand beside an inherited one instead of hiding it.
  bool has_overloads = p->routine_symbol != nullptr && p->routine_symbol->overloads != nullptr &&
                       p->routine_symbol->overloads->item_count() > 1;
  // Passed by reference: once an inherited overload with this name is met, the value stays true
  // for all later slots of the loop.
  bool is_overload = vmtbuilder_has(p, po_overload);
  // The entries that p itself appends are examined too.
  for (std::int32_t i = 0; i < objdef->vmt_entries->count; ++i)
    if (check_vmt_entry(vmtbuilder_entry_at(objdef->vmt_entries, i), i, p, has_overloads, is_overload, true))
      return true;
  return false;
}

// Decides what p means for one slot. True says that p takes the slot and ends the search; false
// lets the caller try the next one, also after this entry has been hidden. With updating false the
// entry, the slot numbers and the abstract count stay unchanged, but messages are still given and
// p may still gain options, a calling convention or a message name.
bool TVMTBuilder::check_vmt_entry(tvmtentry* entry, std::int32_t slot, tprocdef* p, bool& has_overloads,
                                  bool& is_overload, bool updating) {
  tprocdef* v = entry->routine;
  if (v == nullptr || entry->visibility == vis_hidden || v->routine_symbol == nullptr || p->routine_symbol == nullptr)
    return false;
  if (v->routine_symbol->lookup_name() != p->routine_symbol->lookup_name()) return false;
  // The visibility of the entry is used, not that of v, because an override further up may have
  // widened it. A method that objdef cannot see is unrelated to p, even under the same name.
  if (!is_member_visible(v->owner, entry->visibility, objdef)) return false;

  // Overloading is inherited: a routine that meets an overloaded ancestor of the same name counts
  // as an overload even without saying so.
  if (vmtbuilder_has(v, po_overload)) {
    p->routine_options.include(po_overload);
    is_overload = true;
  }
  // Just the signature is compared here. The strict comparison follows once p is known to take
  // over the slot, so that a differing header is reported as a mismatch and not taken for another
  // method.
  const bool paras_equal = rate_parameter_lists(v->parameters, p->parameters, cp_none_, vmtbuilder_para_options) >= te_equal;
  const bool v_virtual = vmtbuilder_has(v, po_virtualmethod);
  const bool p_virtual = vmtbuilder_has(p, po_virtualmethod);
  const bool p_overrides = vmtbuilder_has(p, po_overridingmethod);

  // A final method cannot be overridden.
  if (vmtbuilder_has(v, po_finalmethod) && paras_equal &&
      (p_overrides || (is_java_class_type(objdef) && p->assembler_name() == v->assembler_name())) &&
      (is_class_type(objdef) || is_helper_type(objdef) || is_java_class_type(objdef))) {
    emit_message1_at(p->declaration_pos, parser_e_final_method_cannot_overridden, vmtbuilder_full_name(p));
    return false;
  }

  // A routine that does not take over a virtual slot hides it.
  const bool category = is_objc_category_type(objdef);
  // There are three ways to hide a virtual method: p is not virtual; p is in a category and is not
  // reintroduced; or the type is a reference kind or helper and p lacks the override option. So in
  // a class, a second "virtual" with the same parameters hides the inherited method instead of
  // replacing it.
  const bool hides = v_virtual && (!p_virtual || (category && !vmtbuilder_has(p, po_reintroduce)) ||
                                   ((is_reference_kind_object_type(objdef) || is_helper_type(objdef)) && !category &&
                                    !p_overrides));
  if (hides) {
    // Overloads with different parameters coexist, so the inherited slot stays visible and p may
    // get a slot of its own.
    if ((has_overloads || is_overload) && !paras_equal) return false;
    if (vmtbuilder_has(p, po_reintroduce) || vmtbuilder_has(v, po_java_nonvirtual)) {
      // Hiding keeps the slot and its routine, so calls through the ancestor type still reach v.
      // Descendants copy the hidden mark, and the test at the top of this method then skips the
      // slot for them.
      if (updating) entry->visibility = vis_hidden;
      return false;
    }
    // In these types a method of the same name replaces the inherited one even without the
    // override option. The missing option is an error in a type declared here, but just a hint in
    // an external one.
    if (is_objc_class_or_protocol_type(objdef)) {
      if (paras_equal) {
        const std::string owner_name = vmtbuilder_owner_name(v);
        const bool external = objdef->object_options.contains(oo_is_external);
        if (!category) {
          if (!external)
            emit_message1_at(p->declaration_pos, parser_e_inherited_methods_can_only, owner_name);
          else
            emit_message1_at(p->declaration_pos, parser_h_inherited_methods_can_only, owner_name);
        } else if (!external) {
          emit_message1_at(p->declaration_pos, parser_e_replaced_methods_can_only, owner_name);
        } else {
          emit_message1_at(p->declaration_pos, parser_h_replaced_methods_can_only, owner_name);
        }
        check_message_names(v, p, true);
      }
      // The slot is taken over whether or not the parameters agree; their equality decides only
      // about the messages above.
      if (updating) {
        if (vmtbuilder_has(v, po_abstractmethod)) --objdef->abstract_method_count;
        // A routine's slot number must equal the index of its entry. A difference means that the
        // inherited list was not copied position by position.
        if (v->virtual_slot_number != slot) report_internal_error(2011083101);
        p->virtual_slot_number = static_cast<std::uint16_t>(slot);
        entry->routine = p;
        entry->routine_ref = tderef();
      }
      return true;
    }
    emit_message1_at(p->declaration_pos, parser_w_inherited_method_hidden, vmtbuilder_full_name(p));
    // The message is a warning, so compilation goes on: the old slot is closed to descendants and
    // p, if virtual, gets a new one at the end.
    if (updating) entry->visibility = vis_hidden;
    return false;
  }

  // A virtual routine of the same signature takes over the slot.
  if (v_virtual && p_virtual && paras_equal && type_equal_or_derived(v->result_def, p->result_def)) {
    // An override that names no calling convention takes the inherited one. This must happen
    // before the comparison below, which would otherwise reject p for a convention it never
    // stated.
    if (vmtbuilder_has(v, po_hascallingconvention) && !vmtbuilder_has(p, po_hascallingconvention)) {
      p->calling_convention = v->calling_convention;
      p->routine_options.include(po_hascallingconvention);
    }
    // The product of two option sets is their intersection, so just the options in
    // vmtbuilder_matching_options count. If v has po_varargs and p does not, the results differ
    // and the header is reported; a difference in po_overridingmethod does not matter. The slot is
    // taken over even after the error, so later checks see a complete table.
    if (rate_parameter_lists(v->parameters, p->parameters, cp_all, vmtbuilder_para_options) < te_equal ||
        v->calling_convention != p->calling_convention || v->routine_kind != p->routine_kind ||
        !((v->routine_options * vmtbuilder_matching_options) == (p->routine_options * vmtbuilder_matching_options))) {
      emit_message1_at(p->declaration_pos, parser_e_function_header_doesnt_match, vmtbuilder_full_name(p));
      p->routine_symbol->report_other_declarations(p);
    }
    check_message_names(v, p, true);
    // The entry keeps the widest visibility seen so far. A protected override of a public entry
    // leaves it public and gives a note, unless the visibility of v was raised automatically, in
    // which case p is raised too. A public override of a protected entry widens the entry to
    // public.
    if (p->visibility < entry->visibility) {
      if (vmtbuilder_has(v, po_auto_raised_visibility) && updating) {
        p->visibility = entry->visibility;
        p->routine_options.include(po_auto_raised_visibility);
      } else {
        emit_message4_at(p->declaration_pos, parser_n_virtual_method_lower_visibility, vmtbuilder_full_name(p),
                         vmtbuilder_visibility_names[p->visibility], vmtbuilder_owner_name(v),
                         vmtbuilder_visibility_names[entry->visibility]);
      }
    } else if (p->visibility > entry->visibility && updating) {
      entry->visibility = p->visibility;
    }
    if (updating) {
      // An abstract method that gets a body here no longer counts as abstract in this type.
      if (p_overrides && vmtbuilder_has(v, po_abstractmethod)) --objdef->abstract_method_count;
      if (v->virtual_slot_number != slot) report_internal_error(200611084);
      p->virtual_slot_number = static_cast<std::uint16_t>(slot);
      entry->routine = p;
      // The old reference stood for the replaced routine and must not outlive it.
      entry->routine_ref = tderef();
    }
    return true;
  }

  // The same name without a valid override.
  if (!p_overrides && !has_overloads) {
    if (!vmtbuilder_has(p, po_reintroduce)) {
      if (is_old_object_type(objdef) || is_objc_class_or_protocol_type(objdef) ||
          is_java_class_or_interface_type(objdef))
        emit_message1_at(p->declaration_pos, parser_e_function_header_doesnt_match, vmtbuilder_full_name(v));
      else
        emit_message1_at(p->declaration_pos, parser_w_inherited_method_hidden, vmtbuilder_full_name(p));
    }
    if (updating) entry->visibility = vis_hidden;
  }
  return false;
}

// Tells whether two routines agree on message names. Outside the Objective-C types both must have
// a string message or both must lack one. Within them p may be changed: without a name of its own
// it receives the inherited one, even when report is false.
bool TVMTBuilder::check_message_names(tprocdef* inherited, tprocdef* p, bool report) {
  if (!is_objc_class_or_protocol_type(objdef)) {
    if (vmtbuilder_has(inherited, po_msgstr) == vmtbuilder_has(p, po_msgstr)) return true;
    if (report) {
      emit_message1_at(p->declaration_pos, parser_e_function_header_doesnt_match, vmtbuilder_full_name(p));
      p->routine_symbol->report_other_declarations(p);
    }
    return false;
  }
  if (inherited->message_string.is_nil()) report_internal_error(2009070601);
  if (p->message_string.is_nil()) {
    p->message_string = pshortstring(inherited->message_string.value().view());
    p->routine_options.include(po_msgstr);
    return true;
  }
  if (inherited->message_string.value() == p->message_string.value()) return true;
  if (report)
    emit_message2_at(p->declaration_pos, parser_e_message_name_inherited_class,
                     inherited->message_string.value().view(), p->message_string.value().view());
  return false;
}

// Runs for routines that took over no slot, virtual or not.
void TVMTBuilder::add_vmt_entry(tprocdef* p, bool override_allowed) {
  // The flag is cleared in check_new_method and not set again on that path, so an override that
  // arrives here has found no ancestor method to replace.
  if (vmtbuilder_has(p, po_overridingmethod) && !override_allowed)
    emit_message1_at(p->declaration_pos, parser_e_there_no_method_ancestor, vmtbuilder_full_name(p));
  if (!current_settings.mode_switches.contains(m_kzr)) {
    for (std::int32_t i = 0; i < objdef->vmt_entries->count; ++i) {
      tprocdef* other = vmtbuilder_entry_at(objdef->vmt_entries, i)->routine;
      // Comparing symbols rather than names limits the check to routines declared together; an
      // inherited method of the same name has a symbol of its own.
      if (other == nullptr || other->routine_symbol != p->routine_symbol) continue;
      if (vmtbuilder_has(other, po_overload) && vmtbuilder_has(p, po_overload)) continue;
      emit_message1_at(p->declaration_pos, parser_e_not_all_declarations_declared,
                       other->routine_symbol->source_name().view());
      // Both routines are marked as overloads after the error, so the same pair is not reported
      // again.
      other->routine_options.include(po_overload);
      p->routine_options.include(po_overload);
    }
  }
  if (!vmtbuilder_has(p, po_virtualmethod)) return;
  // The next free index is the current length: with five entries, 0 to 4, the new slot is 5. A
  // number that p already carries must be this very one, otherwise the table would disagree with
  // what was fixed before.
  const std::int32_t slot = objdef->vmt_entries->count;
  if (p->virtual_slot_number != no_virtual_slot && p->virtual_slot_number != slot)
    report_internal_error(200810283);
  p->virtual_slot_number = static_cast<std::uint16_t>(slot);
  auto* entry = new tvmtentry;
  entry->routine = p;
  entry->visibility = p->visibility;
  objdef->vmt_entries->append(entry);
}

// ---------------------------------------------------------------------------
// Interfaces

void TVMTBuilder::generate_interface_tables() {
  TKZObjectList* list = objdef->implemented_interfaces;
  if (list == nullptr || list->item_count() == 0) return;
  // Protocols and Java interfaces declare methods without implementing them, so there is nothing
  // to look up.
  if (vmtbuilder_kind_in(objdef->object_kind, {odt_objcprotocol, odt_interfacejava})) return;
  if (objdef->object_kind == odt_javaclass && objdef->object_options.contains(oo_is_external)) return;
  switch (objdef->object_kind) {
    case odt_class:
      for (std::int32_t i = 0; i < list->item_count(); ++i) {
        auto* entry = static_cast<TImplementedInterface*>(list->item_at(i));
        // The root interface first, the interface itself last.
        std::vector<tobjectdef*> chain;
        // For an interface C derived from B derived from A the chain is C, B, A and is mapped as
        // A, B, C. The methods of an ancestor thus form the beginning of the descendant's list,
        // which is what lets share_interface_tables serve both with one table.
        for (tobjectdef* def = entry->interface_def; def != nullptr; def = def->parent) chain.push_back(def);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) map_interface_methods(entry, *it);
      }
      return;
    case odt_objcclass:
    case odt_javaclass:
      for (std::int32_t i = 0; i < list->item_count(); ++i) {
        auto* entry = static_cast<TImplementedInterface*>(list->item_at(i));
        if (handled_interfaces == nullptr) handled_interfaces = create<TKZObjectList>(false);
        // The list guards against repeats within one entry. It is cleared for the next entry,
        // which needs its own complete list even where the interfaces overlap.
        handled_interfaces->clear_all();
        map_interfaces_of(entry, entry->interface_def);
      }
      return;
    default:
      report_internal_error(2009091801);
  }
}

void TVMTBuilder::map_interfaces_of(TImplementedInterface* entry, tobjectdef* interface_def) {
  if (interface_def == nullptr || handled_interfaces->find_index(interface_def) >= 0) return;
  handled_interfaces->append(interface_def);
  TKZObjectList* inherited = interface_def->implemented_interfaces;
  for (std::int32_t i = 0; inherited != nullptr && i < inherited->item_count(); ++i)
    map_interfaces_of(entry, static_cast<TImplementedInterface*>(inherited->item_at(i))->interface_def);
  map_interface_methods(entry, interface_def);
}

namespace {

// Calls through the interface reach a routine that implements one of its
// methods: it is used, also where it is private.  The routine of a
// specialisation stands for its generic's, whose symbol the checks at the
// end of the declarations look at.
void vmtbuilder_note_interface_use(tprocdef* routine) {
  tprocsym* sym = routine->routine_symbol;
  if (sym == nullptr) return;
  sym->count_use();
  tdef* owner = routine->owner_struct;
  // A generic's own symbol gets no use through its specialisations, so the use is passed on to the
  // symbol of the same name in the generic.
  if (owner == nullptr || !owner->options.contains(df_specialization)) return;
  tdef* generic = static_cast<tstoreddef*>(owner)->generic_def;
  if (generic == nullptr || generic->def_kind != objectdef) return;
  if (auto* same = static_cast<tsym*>(static_cast<tobjectdef*>(generic)->member_table->find_plain(sym->lookup_name())))
    same->count_use();
}

}  // namespace

// Finds for each method of the interface the routine of objdef that implements it, and appends it
// to the entry in the order of the interface's definitions.
void TVMTBuilder::map_interface_methods(TImplementedInterface* entry, tobjectdef* interface_def) {
  TKZObjectList* definitions = interface_def->member_table->definitions;
  // Method resolutions name the methods of the entry's own interface.
  const bool own_interface = interface_def == entry->interface_def;
  for (std::int32_t i = 0; i < definitions->item_count(); ++i) {
    auto* def = static_cast<tdef*>(definitions->item_at(i));
    if (def->def_kind != procdef) continue;
    auto* method = static_cast<tprocdef*>(def);
    if (method->routine_symbol == nullptr) continue;
    const shortstring name = method->routine_symbol->lookup_name();
    const shortstring mapped = own_interface ? entry->find_name_mapping(name) : shortstring();
    tprocdef* found = nullptr;
    if (!mapped.empty()) found = find_interface_implementation(mapped, method);
    // The method's own name is tried only without a resolution. If a resolution names a routine
    // that does not fit, the method counts as missing even if one with its own name would match.
    if (found == nullptr && mapped.empty()) found = find_interface_implementation(name, method);
    if (found == nullptr) {
      // An entry of another type, or an optional method, may remain without a routine; it is
      // passed over silently.
      if (entry->entry_type != etStandard || vmtbuilder_has(method, po_optional)) continue;
      emit_message1_at(vmtbuilder_declaration_pos(objdef), sym_e_no_matching_implementation_interface,
                       vmtbuilder_full_name(method));
      continue;
    }
    if (is_objc_class_type(objdef)) check_message_names(method, found, true);
    vmtbuilder_note_interface_use(found);
    entry->add_routine(found);
  }
}

bool TVMTBuilder::implements_interface_method(tprocdef* candidate, tprocdef* method) {
  // Stricter than an override in one point: the result types must be equal, where a virtual method
  // may return a derived type. The message names come last because that check can give the
  // candidate a name, which should happen only after everything else has matched.
  return rate_parameter_lists(candidate->parameters, method->parameters, cp_all, vmtbuilder_para_options) >= te_equal &&
         types_are_equal(candidate->result_def, method->result_def) &&
         candidate->calling_convention == method->calling_convention &&
         candidate->routine_kind == method->routine_kind &&
         (candidate->routine_options * vmtbuilder_interface_options) ==
             (method->routine_options * vmtbuilder_interface_options) &&
         check_message_names(method, candidate, false);
}

tprocdef* TVMTBuilder::find_interface_implementation(const shortstring& name, tprocdef* method) {
  // The search starts in the class itself and climbs to its ancestors, so the nearest declaration
  // wins. An ancestor's symbol that objdef cannot see is skipped, while a visible one that is not
  // a routine ends the search.
  for (tobjectdef* def = objdef; def != nullptr; def = def->parent) {
    auto* sym = static_cast<tsym*>(def->member_table->find_plain(name));
    if (sym == nullptr) continue;
    if (def != objdef && !is_symbol_visible_from(sym, objdef)) continue;
    if (sym->sym_kind != procsym) return nullptr;
    auto* routines = static_cast<tprocsym*>(sym);
    bool overloaded = false;
    for (std::int32_t i = 0; routines->overloads != nullptr && i < routines->overloads->item_count(); ++i) {
      auto* candidate = static_cast<tprocdef*>(routines->overloads->item_at(i));
      // The list may also hold routines that belong to another symbol; those are left to the level
      // that declares them.
      if (candidate->routine_symbol != routines) continue;
      // Noted before the match is tested, since a candidate that does not fit still allows the
      // search to go on in the parent. With an overloaded Foo(Integer) in the class, a Foo(String)
      // in its parent can be found.
      if (vmtbuilder_has(candidate, po_overload)) overloaded = true;
      if (!implements_interface_method(candidate, method)) continue;
      if (candidate->visibility < method->visibility)
        emit_message2_at(candidate->declaration_pos, type_w_interface_method_raises_visibility,
                         vmtbuilder_full_name(method), vmtbuilder_full_name(candidate));
      return candidate;
    }
    // Without overloads the name ends the search.
    if (!overloaded) return nullptr;
  }
  return nullptr;
}

void TVMTBuilder::share_interface_tables() {
  TKZObjectList* list = objdef->implemented_interfaces;
  const std::int32_t count = list->item_count();
  if (count > 999) report_internal_error(200006135);
  auto at = [list](std::int32_t i) { return static_cast<TImplementedInterface*>(list->item_at(i)); };
  // All three hold -1 for "none". shares[b] is an earlier entry with an equal list, uses[a] an
  // entry whose longer list begins with that of a, and use_length the length of the best such
  // match so far.
  std::vector<std::int32_t> shares(count, -1), uses(count, -1), use_length(count, -1);
  for (std::int32_t a = 0; a < count; ++a) {
    if (at(a)->entry_type != etStandard) continue;
    for (std::int32_t b = a + 1; b < count; ++b) {
      if (at(b)->entry_type != etStandard) continue;
      std::int32_t a_length = 0;
      std::int32_t b_length = 0;
      const bool a_starts_b = at(a)->shares_method_prefix(at(b), a_length);
      const bool b_starts_a = at(b)->shares_method_prefix(at(a), b_length);
      // Each list being a prefix of the other means that they are equal. The first equal entry is
      // kept, so duplicates point back to the earliest one.
      if (a_starts_b && b_starts_a) {
        if (shares[b] == -1) shares[b] = a;
      } else if (a_starts_b) {
        if (a_length > use_length[a]) {
          uses[a] = b;
          use_length[a] = a_length;
        }
      } else if (b_starts_a) {
        if (b_length > use_length[b]) {
          uses[b] = a;
          use_length[b] = b_length;
        }
      }
    }
  }
  // Share links lead to earlier equal lists, use links to strictly longer
  // ones, so every walk ends.
  for (std::int32_t i = 0; i < count; ++i) {
    // Take lists 0: A B, 1: A B C and 2: A B. Then uses[0] is 1 and shares[2] is 0, so entry 2
    // walks to 0 and on to 1. Entries 0 and 2 use the table of entry 1, which stops at once and
    // keeps its own.
    std::int32_t j = i;
    for (;;) {
      if (shares[j] != -1)
        j = shares[j];
      else if (uses[j] != -1)
        j = uses[j];
      else
        break;
    }
    at(i)->shared_table_entry = j != i ? at(j) : nullptr;
  }
}

void TVMTBuilder::allocate_interface_slots() {
  TKZObjectList* list = objdef->implemented_interfaces;
  tabstractrecordsymtable* table = objdef->member_table;
  const std::int64_t pointer_size = void_pointer_type->byte_size();
  const std::int64_t pointer_alignment = void_pointer_type->natural_alignment();
  for (std::int32_t i = 0; i < list->item_count(); ++i) {
    auto* entry = static_cast<TImplementedInterface*>(list->item_at(i));
    if (entry->entry_type != etStandard || entry->shared_table_entry != nullptr) continue;
    // Each table that is not shared needs a pointer field in the instance, placed after the data
    // laid out so far. With 8-byte pointers and a data size of 20, the first field is at 24 and
    // the size becomes 32; the next field is at 32.
    const std::int64_t offset = align_up_int64(table->data_size, pointer_alignment);
    entry->interface_offset = static_cast<std::int32_t>(offset);
    table->store_record_size(offset + pointer_size);
  }
  // A second pass is needed because an entry may share the table of a later one, whose offset is
  // not known until the first loop has finished.
  for (std::int32_t i = 0; i < list->item_count(); ++i) {
    auto* entry = static_cast<TImplementedInterface*>(list->item_at(i));
    if (entry->shared_table_entry != nullptr) entry->interface_offset = entry->shared_table_entry->effective_offset();
  }
}

// ---------------------------------------------------------------------------
// The layout record

void TVMTBuilder::build_vmt_record_type() {
  const tobjecttyp kind = objdef->object_kind;
  // These kinds get no layout record, and neither does a generic. The range test depends on the
  // order of the object kinds in their enumeration.
  if (vmtbuilder_kind_in(kind, {odt_interfacecom_property, odt_interfacecom_function, odt_cppclass}) ||
      (kind >= odt_objcclass && kind <= odt_interfacejava) || objdef->options.contains(df_generic))
    return;
  const shortstring name = objdef->vmt_layout_record_name();
  // The record goes where the type's table finds it: into the module being
  // compiled, or into the unit table of a type that the compiler makes for
  // another unit (the root class of the system unit held in memory).
  TSymtable* home = enclosing_unit_table(objdef->owner);
  tsymbolmodule* module = symbol_module();
  const bool in_current_module = module != nullptr && owning_module_of_symtable(home) == module;
  // A record that already exists under this name is kept, so asking again for the same type adds
  // no duplicate.
  if (in_current_module ? find_type_in_current_module(name) != nullptr
                        : home->find_plain(symbol_lookup_name(name)) != nullptr)
    return;

  // The header of a class's table is that of the system unit's record.
  trecorddef* system_vmt = nullptr;
  if (kind == odt_class) {
    ttypesym* sym = find_optional_system_type(shortstring("TVMT"));
    if (sym == nullptr) {
      emit_message1(unit_f_internal_type_not_found, "TVMT");
      return;
    }
    tdef* def = sym->type_def;
    // The loop below picks header fields by position, so a system record of any other shape is
    // refused before anything is built from it.
    if (def == nullptr || def->def_kind != recorddef ||
        static_cast<trecorddef*>(def)->member_table->symbols->item_count() != 27) {
      emit_message1(unit_f_internal_type_does_not, "TVMT");
      return;
    }
    system_vmt = static_cast<trecorddef*>(def);
  } else if (!vmtbuilder_kind_in(kind, {odt_object, odt_interfacecom, odt_interfacecorba, odt_dispinterface})) {
    report_internal_error(2015052605);
  }

  const auto align_min = static_cast<std::uint8_t>(target_system.default_alignment.record_align_min);
  const auto max_c_align = static_cast<std::uint8_t>(target_system.default_alignment.max_c_record_align);
  trecorddef* record = in_current_module ? crecorddef->construct_internal(name, 0, align_min, max_c_align)
                                         : vmtbuilder_record_in_table(home, name, align_min, max_c_align);
  if (system_vmt != nullptr) {
    TKZHashObjectList* symbols = system_vmt->member_table->symbols;
    // Methods and properties take no room in the record and are passed over, so the header may
    // have fewer fields than symbols examined. The fields are copied by type alone, without names.
    for (std::int32_t i = 0; i < 12; ++i) {
      auto* sym = static_cast<tsym*>(symbols->item_at(i));
      if (sym->sym_kind == procsym || sym->sym_kind == propertysym) continue;
      if (sym->sym_kind != fieldvarsym) report_internal_error(2015052602);
      record->append_field(shortstring(), static_cast<tfieldvarsym*>(sym)->var_def);
    }
  } else if (kind == odt_object) {
    // An object type has a header of its own, made of these three fields. The interface kinds get
    // none, so their first slot is at the start of the record.
    record->append_field(shortstring("vInstanceSize"), ptr_sint_type);
    record->append_field(shortstring("vInstanceSize2"), ptr_sint_type);
    record->append_field(shortstring("vParent"), void_pointer_type);
  }
  // Hidden entries get a field as well; leaving one out would shift all later slots away from
  // their numbers.
  for (std::int32_t i = 0; i < objdef->vmt_entries->count; ++i) {
    tprocdef* routine = vmtbuilder_entry_at(objdef->vmt_entries, i)->routine;
    tdef* slot_type = nullptr;
    if (in_current_module) {
      slot_type = tprocvardef::shared_procvar_for(routine);
    } else {
      TSymtablestack* saved = symtable_stack;
      // As with the record itself, the copied signature is made without a current stack and then
      // added to home, so that record and slot types are in the same table.
      symtable_stack = nullptr;
      slot_type = routine->copy_signature_as(procvardef, pc_address_only, shortstring());
      symtable_stack = saved;
      home->add_definition(slot_type);
    }
    record->append_field(shortstring(), slot_type);
  }
  // One more code pointer closes the record, also when the type has no virtual methods.
  record->append_field(shortstring(), code_pointer_type);
}

}  // namespace qxc
