// The walk over a module's types and the virtual method tables with their
// message, published-method, field and class tables.
#include "metadata/vmtwriter.h"

#include <string>
#include <unordered_map>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/hlcgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "metadata/rttiwriter.h"
#include "modules/fmodule.h"
#include "optimise/wpobase.h"
#include "parser/psub.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// The table walk reaches the writer only through this record: write_symtable_vmts asks writes_vmts
// whether there is anything to do and calls create_writer once per type to be written. Pointing
// vmt_writer_class at another record therefore changes the writer without touching the walk.
const TVMTWriter_class TVMTWriter_record = {TVMTWriter::static_class(), &TVMTWriter::create_writer,
                                            &TVMTWriter::writes_vmts};
const TVMTWriter_class* vmt_writer_class = &TVMTWriter_record;

namespace {

// The symbol of a type-information table of the class, referenced directly;
// the table is marked used so that the module writes it.
TAsmSymbol* vmtwriter_rtti_symbol(tobjectdef* def, trttitype kind) {
  // The mark is set before either return, so it holds whichever way the symbol is found. Without
  // an rtti_writer the symbol is looked up by the name the type itself gives for that table. A
  // kind other than fullrtti counts as the initialisation table.
  def->states.include(kind == fullrtti ? ds_rtti_table_used : ds_init_table_used);
  if (rtti_writer != nullptr) return rtti_writer->rtti_symbol_for_def(def, kind, false, shortstring());
  return current_asmdata->reference_external_symbol(def->type_info_symbol_name(kind), AT_DATA);
}

void vmtwriter_add_nil(ttai_typedconstbuilder* builder, tdef* def) {
  builder->add_item_value(tai_const::new_null_pointer(), def);
}

// The address of internal data under its label, or nil without it.
void vmtwriter_add_label_or_nil(ttai_typedconstbuilder* builder, TAsmLabel* label, tdef* def) {
  // A null label is the normal result for a class without that table, so callers can pass the
  // result of a table method straight on without testing it.
  if (label == nullptr) {
    vmtwriter_add_nil(builder, def);
  } else {
    builder->add_symbol_address(label, 0, def);
  }
}

// The system type of that name (fatal when the system unit has none).
tdef* vmtwriter_system_type(const char* name) {
  ttypesym* sym = find_system_type_symbol(shortstring(name));
  // A symbol without a type falls back to the untyped pointer, which keeps the caller's item
  // pointer-typed.
  return sym != nullptr && sym->type_def != nullptr ? sym->type_def : void_pointer_type;
}

TAsmList* vmtwriter_const_list() { return current_asmdata->lists[al_const]; }

// Negative when a orders before b.
std::int32_t vmtwriter_compare_keys(tprocdef* a, tprocdef* b, bool string_messages) {
  // The sign convention is shared by the branches: negative, zero, positive. Zero means the same
  // message and is what collect_message_handlers treats as a duplicate. The numbers are compared,
  // not subtracted, because a difference of two far-apart integers can overflow and turn the order
  // round.
  if (string_messages) {
    const shortstring sa = a->message_string.value();
    const shortstring sb = b->message_string.value();
    return compare_shortstrings(sa, sb);
  }
  if (a->message_number < b->message_number) return -1;
  return a->message_number > b->message_number ? 1 : 0;
}

// Left subtree, node, right subtree: the visits come in ascending key order. The visitor is taken
// by reference, so one lambda with its captured state serves the whole recursion. The tree is not
// balanced, and handlers declared in sorted order give a chain as deep as their count.
template <class Visit>
void vmtwriter_in_order(message_tree_node* node, Visit& visit) {
  if (node == nullptr) return;
  vmtwriter_in_order(node->left, visit);
  visit(node);
  vmtwriter_in_order(node->right, visit);
}

// The interface wrappers are code: the module-level generators are made for
// the first class with interfaces and released at the end of write_vmts.
bool vmtwriter_generators_made = false;

// Does nothing when generators already exist, whether made here or, as a set current_hlcg shows,
// by someone else. In the second case the flag stays false, so vmtwriter_release_generators leaves
// the other owner's generators alone.
void vmtwriter_make_generators_for(tobjectdef* def) {
  if (vmtwriter_generators_made || code_generator_maker == nullptr || current_hlcg != nullptr) return;
  if (def->implemented_interfaces == nullptr || def->implemented_interfaces->item_count() == 0) return;
  code_generator_maker();
  vmtwriter_generators_made = true;
}

// While write_vmts walks a module's tables: whether a class or an ancestor
// implements interfaces, kept per class, so that the classes of a long chain
// do not each walk to the root.  Outside the walk nothing is kept.
bool vmtwriter_walk_active = false;
// Keyed by the address of the class definition. The answers hold only as long as the definitions
// and their interface lists stay as they are, which is why the map is emptied at the end of the
// walk.
std::unordered_map<const tobjectdef*, bool> vmtwriter_interface_entries;

// During a walk the answer for a class comes from its own interface list or from an ancestor's,
// and is stored for reuse. Outside a walk the class is asked directly, so no stale answer can be
// met.
bool vmtwriter_has_interface_entries(tobjectdef* def) {
  if (!vmtwriter_walk_active) return def->has_interface_entries();
  return answer_along_ancestors(vmtwriter_interface_entries, def, [](tobjectdef* d) {
    return d->implemented_interfaces != nullptr && d->implemented_interfaces->item_count() > 0;
  });
}

// Must run on each way out of write_vmts. If the flag stayed set, later queries would go on
// filling and reading the map after its definitions may have changed or gone.
void vmtwriter_end_walk() {
  vmtwriter_walk_active = false;
  vmtwriter_interface_entries.clear();
}

// The flag is cleared before the release, so a second call finds nothing to do.
void vmtwriter_release_generators() {
  if (!vmtwriter_generators_made) return;
  vmtwriter_generators_made = false;
  release_code_generators();
}

}  // namespace

TVMTWriter::TVMTWriter(tobjectdef* def) : def(def) {}

// write_message_table_record normally leaves the tree empty. This frees what remains when an
// exception ends the work between collecting the handlers and writing their table.
TVMTWriter::~TVMTWriter() { free_message_tree(message_root); }

TVMTWriter* TVMTWriter::create_writer(tobjectdef* def) { return create<TVMTWriter>(def); }

bool TVMTWriter::writes_vmts() { return true; }

// ---------------------------------------------------------------------------
// The walk

void TVMTWriter::write_vmts(TSymtable* table, bool is_interface_table) {
  // Starting from false means that this walk releases only what it made itself. The walk flag is
  // raised before the first table is visited, so that the interface answers are kept from the
  // start.
  vmtwriter_generators_made = false;
  vmtwriter_walk_active = true;
  try {
    write_symtable_vmts(table, is_interface_table);
  } catch (...) {
    // The same two calls as on the normal way out, made before the exception travels on. Otherwise
    // the cached answers and the generators would outlive the failed walk.
    vmtwriter_end_walk();
    vmtwriter_release_generators();
    throw;
  }
  vmtwriter_end_walk();
  vmtwriter_release_generators();
}

void TVMTWriter::write_symtable_vmts(TSymtable* table, bool is_interface_table) {
  // A null table is accepted here, so the recursive calls below pass member and parameter tables
  // without testing them first.
  if (table == nullptr || !vmt_writer_class->writes_vmts()) return;
  // Writing adds layout records to the module's tables; they are no class
  // types, so the walk passes over them.
  for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
    // The loop goes by index and reads item_count anew on each turn, because the list may grow
    // while it is walked. An iterator or a count taken beforehand would not fit a growing list.
    auto* d = static_cast<tdef*>(table->definitions->item_at(i));
    switch (d->def_kind) {
      case recorddef:
        // A record has no method table of its own here, but types declared inside it may need one,
        // so its members are walked.
        write_symtable_vmts(static_cast<trecorddef*>(d)->member_table, is_interface_table);
        break;
      case procdef: {
        auto* routine = static_cast<tprocdef*>(d);
        // Types declared inside a routine are reached through its local table. A null table or one
        // of another kind is passed over.
        if (routine->local_table != nullptr && routine->local_table->table_kind == localsymtable)
          write_symtable_vmts(routine->local_table, false);
        write_symtable_vmts(routine->parameter_table, false);
        break;
      }
      case objectdef: {
        auto* object = static_cast<tobjectdef*>(d);
        // Generic types, constraint types and types still only announced by a forward declaration
        // are left out whole. The break comes before the member walk, so types nested in them are
        // not visited either, and ds_vmt_written stays unset.
        if (object->options.contains(df_generic) || object->options.contains(df_genconstraint) ||
            object->object_options.contains(oo_is_forward))
          break;
        // Nested types come first, and they are walked even when the enclosing type is already
        // marked as written. Their own marks keep them from being written twice.
        write_symtable_vmts(object->member_table, is_interface_table);
        if (!object->states.contains(ds_vmt_written)) {
          TVMTWriter* writer = vmt_writer_class->create_writer(object);
          try {
            // The two conditions are independent: an interface gets its identifiers even when it
            // has no method table, and gets both when it has one.
            if (is_interface_type(object)) writer->write_interface_ids();
            if (object->object_options.contains(oo_has_vmt)) writer->write_vmt();
          } catch (...) {
            // The writer is owned here. It is freed on the failing way too, and ds_vmt_written is
            // then not set, as the table was not completed.
            free_object(writer);
            throw;
          }
          free_object(writer);
          object->states.include(ds_vmt_written);
          // The wrappers are code defined under global names: written with
          // the class's table, once, however often the walk reaches it.
          if (is_class_type(object)) {
            // The generators have to exist before the wrappers are written, since wrappers are
            // code and not data. The call is cheap for later classes, because it returns at once
            // when they have been made.
            vmtwriter_make_generators_for(object);
            write_interface_wrappers(object);
          }
        }
        break;
      }
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// The table

void TVMTWriter::write_vmt() {
  // Null when there is no symbol module or no symbol table stack. The same pointer decides about
  // the push here and about the pops below, so push and pop stay paired on both ways out.
  TSymtable* implementation_table = symbol_module() != nullptr && symtable_stack != nullptr
                                        ? symbol_module()->implementation_symtable
                                        : nullptr;
  if (implementation_table != nullptr) symtable_stack->push_table(implementation_table);
  // Null marks "nothing to free" for the catch block. It is set back to null after the builder is
  // freed at the end, so that the builder cannot be freed twice.
  ttai_typedconstbuilder* builder = nullptr;
  try {
    builder = typed_const_builder_class->create_builder(
        ttcasmlistoptions{tcalo_make_dead_strippable, tcalo_data_force_indirect});
    const bool is_class = is_class_type(def);
    TAsmLabel* name_label = nullptr;
    TAsmLabel* interface_label = nullptr;
    TAsmLabel* method_label = nullptr;
    TAsmLabel* field_label = nullptr;
    TAsmLabel* string_message_label = nullptr;
    TAsmLabel* int_message_label = nullptr;
    // The side tables are written before the main record is opened, because that record holds only
    // their labels. A label that stays null becomes a nil word. Interfaces and plain object types
    // skip this and get just the two size words and the parent word ahead of their slots.
    if (is_class) {
      name_label = write_class_name(builder);
      if (vmtwriter_has_interface_entries(def)) interface_label = write_interface_table(builder);
      method_label = write_published_method_table(builder);
      field_label = write_field_tables(builder);
      if (def->object_options.contains(oo_has_msgstr)) string_message_label = write_string_message_table(builder);
      if (def->object_options.contains(oo_has_msgint)) int_message_label = write_int_message_table(builder);
    }

    // The layout is computed earlier by TVMTBuilder and looked up here. The items added below must
    // follow the fields of this record one for one, in the same order, up to close_aggregate.
    trecorddef* layout = def->vmt_layout_record_def();
    if (layout == nullptr || layout->def_kind != recorddef) report_internal_error(2015071403);
    builder->open_aggregate(layout);
    // The size of an instance: a class's own size is that of its references.
    const std::int64_t size = static_cast<std::int64_t>(def->member_table->data_size);
    // The size is stored twice, the second time negated: an instance of 24 bytes gives the words
    // 24 and -24.
    builder->add_item_value(tai_const::new_pointer_sized_value(size), ptr_sint_type);
    builder->add_item_value(tai_const::new_pointer_sized_value(wrap_neg(size)), ptr_sint_type);
    tdef* parent_type = is_class ? static_cast<tdef*>(pvmt_type) : void_pointer_type;
    if (parent_type == nullptr) parent_type = void_pointer_type;
    tobjectdef* parent = def->parent;
    if (parent != nullptr && parent->object_options.contains(oo_has_vmt)) {
      // The parent's table may lie in another module, so it is referenced by name, here in the
      // indirect form. For a parent from outside, the plain symbol is also recorded with the
      // active module. A parent without a method table is treated like no parent and gives nil.
      TAsmSymbol* parent_vmt = current_asmdata->reference_external_symbol(parent->vmt_assembler_name(), AT_DATA, true);
      builder->add_symbol_address(parent_vmt, 0, parent_type);
      if (!parent->belongs_to_current_module() && active_module != nullptr)
        active_module->add_referenced_asm_symbol(
            current_asmdata->reference_external_symbol(parent->vmt_assembler_name(), AT_DATA));
    } else {
      vmtwriter_add_nil(builder, parent_type);
    }
    if (is_class) {
      // The order of these words is fixed by the layout record. Most of them share the untyped
      // pointer type, so two swapped lines would still agree with the field types and show up only
      // when a program reads the wrong table.
      vmtwriter_add_label_or_nil(builder, name_label, void_pointer_type);
      vmtwriter_add_label_or_nil(builder, int_message_label, void_pointer_type);
      vmtwriter_add_label_or_nil(builder, method_label, void_pointer_type);
      vmtwriter_add_label_or_nil(builder, field_label, void_pointer_type);
      builder->add_symbol_address(vmtwriter_rtti_symbol(def, fullrtti), 0, void_pointer_type);
      // The initialisation word is filled only when the instance has contents that need
      // management. A class without a distinct initialisation table then points at its full type
      // information, and otherwise the word is nil.
      if (def->member_table->contents_need_management()) {
        const trttitype init_kind = def->has_distinct_init_table() ? initrtti : fullrtti;
        builder->add_symbol_address(vmtwriter_rtti_symbol(def, init_kind), 0, void_pointer_type);
      } else {
        vmtwriter_add_nil(builder, void_pointer_type);
      }
      // This word is nil for every class written here. It still has to be added, or the interface
      // and string message words would move up by one field.
      vmtwriter_add_nil(builder, void_pointer_type);
      vmtwriter_add_label_or_nil(builder, interface_label, vmtwriter_system_type("PINTERFACETABLE"));
      vmtwriter_add_label_or_nil(builder, string_message_label,
                                 vmtwriter_system_type("PSTRINGMESSAGETABLE"));
    }
    // The slots follow the header directly, and a nil code pointer closes the table after the last
    // one. A type with no virtual methods has just the header and that nil.
    write_vmt_entries(builder);
    builder->add_item_value(tai_const::new_null_pointer(), code_pointer_type);
    builder->close_aggregate(layout);

    // The symbol is defined under the name that descendants use to reference their parent's table,
    // so both sides must take it from vmt_assembler_name.
    TAsmSymbol* sym =
        current_asmdata->enter_plain_symbol_definition(def->vmt_assembler_name(), AB_GLOBAL, AT_DATA_NOINDIRECT, layout);
    if (active_module != nullptr) active_module->add_defined_asm_symbol(sym);
    TAsmList* data =
        builder->finalize_list(sym, layout, sec_rodata, lowercase_shortstring(def->vmt_assembler_name()), 8);
    TAsmList* target = current_asmdata->lists[al_globals];
    // The section count is carried over by hand and cleared in the source before the lists are
    // joined, so that the sections are counted once in the target and not a second time.
    target->section_count += data->section_count;
    data->section_count = 0;
    target->append_list(*data);
    free_object(builder);
    builder = nullptr;
  } catch (...) {
    // Reached with a null builder when its creation failed, and with a live one when any later
    // step did. The symbol table pushed above is popped in either case.
    if (builder != nullptr) free_object(builder);
    if (implementation_table != nullptr) symtable_stack->pop_table(implementation_table);
    throw;
  }
  if (implementation_table != nullptr) symtable_stack->pop_table(implementation_table);
}

// Chooses the address for each slot, testing in this order: an abstract method gives the abstract
// error routine, an empty one may give the shared empty routine, then whole-program optimisation
// may name a target, and otherwise the method's own assembler name is used.
void TVMTWriter::write_vmt_entries(ttai_typedconstbuilder* builder) {
  for (std::int32_t i = 0; i < def->vmt_entries->count; ++i) {
    auto* entry = static_cast<tvmtentry*>(def->vmt_entries->item_at(i));
    tprocdef* routine = entry->routine;
    // Slot i must hold a virtual routine whose own slot number is i. Calls go by the routine's
    // number while the table is written by position, so a disagreement would make a call reach the
    // wrong method; it stops the compiler instead.
    if (routine == nullptr || !routine->routine_options.contains(po_virtualmethod)) report_internal_error(200611082);
    if (routine->virtual_slot_number != i) report_internal_error(200611083);
    shortstring name;
    if (routine->routine_options.contains(po_abstractmethod)) {
      name = shortstring("KZR_ABSTRACTERROR");
      alias_abstract_method(current_asmdata->lists[al_procedures], routine);
    } else if (current_settings.optimizer_switches.contains(cs_opt_remove_emtpy_proc) &&
               can_use_empty_method(routine)) {
      name = shortstring("KZR_EMPTYMETHOD");
      if (!current_settings.module_switches.contains(cs_compilesystem) && active_module != nullptr)
        active_module->add_referenced_asm_symbol_name(name, AB_EXTERNAL, AT_FUNCTION);
    } else if (global_wpo_manager == nullptr ||
               !global_wpo_manager->devirtualised_vmt_entry_target(def, routine, name)) {
      name = routine->assembler_name();
      if (!routine->belongs_to_current_module() && symbol_module() != nullptr && routine->routine_symbol != nullptr)
        symbol_module()->note_external_symbol_use(routine->routine_symbol);
    } else if (!current_settings.module_switches.contains(cs_compilesystem) && active_module != nullptr &&
               name == "KZR_ABSTRACTERROR") {
      // An entry the whole program never reaches: the run-time library's
      // abstract error stands in it.
      active_module->add_referenced_asm_symbol_name(name, AB_EXTERNAL, AT_FUNCTION);
    }
    builder->add_routine_address_item(tai_const::new_address_of_typed_named_symbol(name, AT_FUNCTION, 0),
                                      tprocvardef::shared_procvar_for(routine));
  }
}

// Gives an abstract method a body that calls the run-time abstract error, for uses of its symbol
// outside the table. No code is emitted here: the routine is only marked with the kind of body and
// its target.
void TVMTWriter::alias_abstract_method(TAsmList* /*list*/, tprocdef* routine) {
  // A global method inherited from another type is left alone. It is handled when def is its
  // owner, so descendants do not each try to give it a body.
  if (routine->routine_options.contains(po_global) && routine->owner_struct != def) return;
  tprocdef* target = find_runtime_helper_routine(shortstring("ABSTRACTERROR"));
  if (target == nullptr || target->routine_symbol == nullptr) return;
  // The body is source text: a helper entered under a "$" name, which no
  // source reaches (the system unit held in memory), leaves the routine
  // without one; its table slot calls the abstract error all the same.
  if (target->routine_symbol->source_name().view().starts_with('$')) return;
  // Kind, target and forward state belong together. They are set only after the checks above have
  // passed, so a routine is never left half marked. Setting them again for the same routine gives
  // the same result.
  routine->synthetic_kind = tsk_call_no_parameters;
  routine->set_generated_body_target(target->routine_symbol);
  routine->set_forward_declared(true);
}

// One empty routine can stand for many methods only if it need not know their parameters. A
// parameter on the stack may have to be removed by the called routine, and the shared one cannot
// know how much to remove, so a single part outside a register rules the method out.
bool TVMTWriter::can_use_empty_method(tprocdef* routine) {
  if (!routine->is_empty_body()) return false;
  // The caller-side locations are read in the loop below and must have been computed first. A
  // parameter that still has none counts as unsuitable.
  routine->ensure_parameter_locations(callerside);
  for (std::int32_t i = 0; i < routine->parameters->item_count(); ++i) {
    tparavarsym* para = routine->parameter_at(i);
    // One parameter can be split over several parts. With a first part in a register and a second
    // in memory, the inner loop reaches the second and answers false.
    if (para->caller_loc == nullptr) return false;
    for (TCGParaLocation* part = para->caller_loc->first_part; part != nullptr; part = part->next)
      if (part->loc != LOC_REGISTER && part->loc != LOC_FPUREGISTER && part->loc != LOC_MMREGISTER) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Class name, message, published-method, field and class tables

TAsmLabel* TVMTWriter::write_class_name(ttai_typedconstbuilder* vmt_builder) {
  ttai_typedconstbuilder* nested = nullptr;
  TAsmLabel* label = nullptr;
  // This call sets nested and label, and finish_internal_data must be given the same pair. The
  // label is what the main table stores; the text itself lies apart from it.
  vmt_builder->start_internal_data(vmtwriter_const_list(), sec_rodata, shortstring(), nested, label);
  tdef* string_def = nested->add_shortstring(def->cached_display_name());
  vmt_builder->finish_internal_data(nested, label, string_def, 8);
  return label;
}

// Builds a search tree of the class's own handlers of one kind in message_root and returns its
// size. Inherited handlers are not included, since only the symbols of this class's member table
// are searched. The tree stays in the writer until write_message_table_record uses it up.
std::int32_t TVMTWriter::collect_message_handlers(bool string_messages) {
  // Both kinds of handlers use the same root, so what an earlier call left is dropped first and
  // cannot mix with the new keys.
  free_message_tree(message_root);
  message_root = nullptr;
  std::int32_t count = 0;
  const tprocoption wanted = string_messages ? po_msgstr : po_msgint;
  TKZHashObjectList* symbols = def->member_table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind != procsym) continue;
    TKZObjectList* overloads = static_cast<tprocsym*>(sym)->overloads;
    if (overloads == nullptr) continue;
    for (std::int32_t j = 0; j < overloads->item_count(); ++j) {
      auto* routine = static_cast<tprocdef*>(overloads->item_at(j));
      if (!routine->routine_options.contains(wanted)) continue;
      // slot is the address of the link to fill, so an empty tree and a free child need no
      // separate cases. With message numbers 5, 3 and 8 in that order, 5 goes to the root, 3 to
      // its left and 8 to its right, and an in-order visit gives 3, 5, 8.
      message_tree_node** slot = &message_root;
      bool duplicate = false;
      while (*slot != nullptr) {
        const std::int32_t order = vmtwriter_compare_keys(routine, (*slot)->routine, string_messages);
        if (order == 0) {
          duplicate = true;
          break;
        }
        slot = order < 0 ? &(*slot)->left : &(*slot)->right;
      }
      if (duplicate) {
        // Reported at the second handler's declaration.
        if (string_messages) {
          emit_message1_at(routine->declaration_pos, parser_e_duplicate_message_label, routine->message_string.view());
        } else {
          emit_message1_at(routine->declaration_pos, parser_e_duplicate_message_label,
                           std::to_string(routine->message_number));
        }
        // The first handler keeps its place and the second is left out of both the tree and the
        // count, so the count written to the table still matches its entries.
        continue;
      }
      auto* node = new message_tree_node;
      node->routine = routine;
      *slot = node;
      ++count;
    }
  }
  return count;
}

// Needs the tree just built by collect_message_handlers, and count must be the value it returned.
// The tree is freed at the end, so message keys and labels have to be taken from the nodes before
// this returns.
TAsmLabel* TVMTWriter::write_message_table_record(ttai_typedconstbuilder* vmt_builder, trecorddef* table_def,
                                                  tdef* array_def, tdef* entry_def, std::int32_t count,
                                                  tmessagekeywriter write_key) {
  ttai_typedconstbuilder* nested = nullptr;
  TAsmLabel* label = nullptr;
  vmt_builder->start_internal_data(vmtwriter_const_list(), sec_rodata, shortstring(), nested, label);
  nested->open_aggregate(table_def);
  nested->add_sized_integer_constant(count, longint_type);
  // Without an array type the record consists of the count alone. Otherwise each entry is a key,
  // written by write_key, followed by the routine's address.
  if (array_def != nullptr) {
    nested->open_aggregate(array_def);
    auto write_entry = [&](message_tree_node* node) {
      nested->open_aggregate(entry_def);
      write_key(nested, node);
      nested->add_routine_address(node->routine);
      nested->close_aggregate(entry_def);
    };
    vmtwriter_in_order(message_root, write_entry);
    nested->close_aggregate(array_def);
  }
  nested->close_aggregate(table_def);
  vmt_builder->finish_internal_data(nested, label, table_def, 8);
  free_message_tree(message_root);
  message_root = nullptr;
  return label;
}

// Works in two passes over one tree: the first writes the texts and keeps each label in its node,
// the second writes the table that points to them. Both visit in key order, so entries come out
// sorted by message text.
TAsmLabel* TVMTWriter::write_string_message_table(ttai_typedconstbuilder* vmt_builder) {
  const std::int32_t count = collect_message_handlers(true);
  // The strings first, each under its own label.
  auto write_string = [&](message_tree_node* node) {
    ttai_typedconstbuilder* nested = nullptr;
    vmt_builder->start_internal_data(vmtwriter_const_list(), sec_rodata, shortstring(), nested, node->data_label);
    tdef* string_def = nested->add_shortstring(node->routine->message_string.value());
    vmt_builder->finish_internal_data(nested, node->data_label, string_def, 8);
  };
  vmtwriter_in_order(message_root, write_string);

  tdef* entry_def = vmtwriter_system_type("TMSGSTRTABLE");
  tdef* array_def = nullptr;
  trecorddef* table_def =
      get_internal_record_with_array_def(itp_vmt_tstringmesssagetable, longint_type, entry_def, count, 0, array_def);
  return write_message_table_record(vmt_builder, table_def, array_def, entry_def, count,
                                    [](ttai_typedconstbuilder* builder, message_tree_node* node) {
                                      builder->add_symbol_address(node->data_label, 0, void_pointer_type);
                                    });
}

TAsmLabel* TVMTWriter::write_int_message_table(ttai_typedconstbuilder* vmt_builder) {
  const std::int32_t count = collect_message_handlers(false);
  trecorddef* entry_def = get_internal_record_def(itp_vmt_intern_msgint_table, {ulong_type, code_pointer_type}, 0);
  tdef* array_def = nullptr;
  trecorddef* table_def =
      get_internal_record_with_array_def(itp_vmt_msgint_table_entries, longint_type, entry_def, count, 0, array_def);
  return write_message_table_record(vmt_builder, table_def, array_def, entry_def, count,
                                    [](ttai_typedconstbuilder* builder, message_tree_node* node) {
                                      // The step through the unsigned 32-bit type keeps a negative
                                      // number from being widened with its sign: a message number
                                      // of -1 is written as 4294967295.
                                      builder->add_sized_integer_constant(
                                          static_cast<std::int64_t>(static_cast<std::uint32_t>(node->routine->message_number)),
                                          ulong_type);
                                    });
}

// Lists the published methods declared in this class as pairs of name and code address. It returns
// null before any data is started when there are none, and the main table then holds nil.
TAsmLabel* TVMTWriter::write_published_method_table(ttai_typedconstbuilder* vmt_builder) {
  std::vector<tprocdef*> routines;
  TKZHashObjectList* symbols = def->member_table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind != procsym) continue;
    TKZObjectList* overloads = static_cast<tprocsym*>(sym)->overloads;
    if (overloads == nullptr) continue;
    for (std::int32_t j = 0; j < overloads->item_count(); ++j) {
      auto* routine = static_cast<tprocdef*>(overloads->item_at(j));
      // An overload list can hold routines that belong to another symbol. Taking only those whose
      // own symbol is this one keeps them out of this class's list.
      if (routine->routine_symbol == sym && routine->visibility == vis_published) routines.push_back(routine);
    }
  }
  if (routines.empty()) return nullptr;

  // The names first, each under its own label.
  std::vector<TAsmLabel*> name_labels;
  // The labels are collected in the order of the routines, so name_labels[i] belongs to
  // routines[i]. The table loop below relies on that.
  for (tprocdef* routine : routines) {
    ttai_typedconstbuilder* nested = nullptr;
    TAsmLabel* label = nullptr;
    vmt_builder->start_internal_data(vmtwriter_const_list(), sec_rodata, shortstring(), nested, label);
    tdef* string_def = nested->add_shortstring(routine->routine_symbol->source_name());
    vmt_builder->finish_internal_data(nested, label, string_def, 8);
    name_labels.push_back(label);
  }
  const auto count = static_cast<std::int32_t>(routines.size());
  trecorddef* entry_def = get_internal_record_def(itp_vmt_intern_tmethodnamerec, {void_pointer_type, code_pointer_type}, 0);
  tdef* array_def = nullptr;
  trecorddef* table_def =
      get_internal_record_with_array_def(itp_vmt_intern_tmethodnametable, ulong_type, entry_def, count, 0, array_def);
  ttai_typedconstbuilder* nested = nullptr;
  TAsmLabel* label = nullptr;
  vmt_builder->start_internal_data(vmtwriter_const_list(), sec_rodata, shortstring(), nested, label);
  nested->open_aggregate(table_def);
  nested->add_sized_integer_constant(count, ulong_type);
  nested->open_aggregate(array_def);
  for (std::int32_t i = 0; i < count; ++i) {
    nested->open_aggregate(entry_def);
    nested->add_symbol_address(name_labels[static_cast<std::size_t>(i)], 0, void_pointer_type);
    tprocdef* routine = routines[static_cast<std::size_t>(i)];
    // An abstract method keeps its entry and its name but gets a nil address, so the number of
    // entries still equals the count written at the front.
    if (routine->routine_options.contains(po_abstractmethod)) {
      vmtwriter_add_nil(nested, code_pointer_type);
    } else {
      nested->add_routine_address(routine);
    }
    nested->close_aggregate(entry_def);
  }
  nested->close_aggregate(array_def);
  nested->close_aggregate(table_def);
  vmt_builder->finish_internal_data(nested, label, table_def, 8);
  return label;
}

// Writes two linked tables for the published fields: the distinct classes of the fields, and the
// fields themselves, each with offset, class position and name. Fields A: TFoo, B: TBar, C: TFoo
// give the classes TFoo, TBar and the positions 1, 2, 1.
TAsmLabel* TVMTWriter::write_field_tables(ttai_typedconstbuilder* vmt_builder) {
  std::vector<tfieldvarsym*> fields;
  std::vector<tobjectdef*> classes;
  TKZHashObjectList* symbols = def->member_table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind != fieldvarsym || sym->options.contains(sp_static) || sym->visibility != vis_published)
      continue;
    auto* field = static_cast<tfieldvarsym*>(sym);
    // The tables can describe only fields of an object type, as the cast below assumes. Anything
    // else should have been refused before this point, so it is an internal error and not a
    // message to the user.
    if (field->var_def == nullptr || field->var_def->def_kind != objectdef) report_internal_error(200611032);
    auto* field_class = static_cast<tobjectdef*>(field->var_def);
    bool known = false;
    for (tobjectdef* c : classes) known = known || c == field_class;
    if (!known) classes.push_back(field_class);
    fields.push_back(field);
  }
  if (fields.empty()) return nullptr;
  // Targets that fault on or forbid unaligned access get naturally aligned records; on the others
  // the fields are packed to bytes. The same values are used for both tables and for the records
  // inside them.
  const std::int8_t packing = target_system.flags.contains(tf_requires_proper_alignment) ? 0 : 1;
  const auto align_min = static_cast<std::int8_t>(target_system.default_alignment.record_align_min);
  const auto max_c_align = static_cast<std::int8_t>(target_system.default_alignment.max_c_record_align);

  // The class table.
  ttai_typedconstbuilder* nested = nullptr;
  TAsmLabel* class_label = nullptr;
  vmt_builder->start_internal_data(vmtwriter_const_list(), sec_rodata, shortstring(), nested, class_label);
  shortstring class_table_name("$kzr_intern_classtable_");
  // The number of classes determines the size of the record, so it goes into the name as the
  // highest index: two classes give the ending 1. The subtraction cannot wrap, because at least
  // one field, and so one class, exists here.
  class_table_name += std::to_string(classes.size() - 1);
  nested->open_layout_record(class_table_name, packing, 1, align_min, max_c_align);
  nested->add_sized_integer_constant(static_cast<std::int64_t>(classes.size()), word_type);
  for (tobjectdef* c : classes)
    nested->add_symbol_address(current_asmdata->reference_external_symbol(c->vmt_assembler_name(), AT_DATA, true), 0,
                               void_pointer_type);
  trecorddef* class_table_def = nested->close_layout_record();
  vmt_builder->finish_internal_data(nested, class_label, class_table_def, 8);

  // The field table.
  TAsmLabel* label = nullptr;
  vmt_builder->start_internal_data(vmtwriter_const_list(), sec_rodata, shortstring(), nested, label);
  nested->open_layout_record(shortstring(), packing, 1, align_min, max_c_align);
  nested->add_sized_integer_constant(static_cast<std::int64_t>(fields.size()), word_type);
  // The field table points to the class table, which is why that one is written first and its
  // label is already known.
  nested->add_symbol_address(class_label, 0, void_pointer_type);
  for (tfieldvarsym* field : fields) {
    const shortstring field_name = field->source_name();
    shortstring info_name("$kzr_intern_fieldinfo_");
    // The name is stored inside the record, so the record's size depends on its length. A field
    // called Edit1 gives the type name ending 5, and fields with names of equal length can share
    // one record type.
    info_name += std::to_string(field_name.length());
    nested->open_layout_record(info_name, packing, 1, align_min, max_c_align);
    nested->add_item_value(tai_const::new_pointer_sized_value(field->field_offset), ptr_uint_type);
    std::int64_t position = 0;
    // Positions count from 1, which leaves 0 free to mean "not found" and also to end the loop at
    // the first match. As the classes were collected from these same fields, a remaining 0 means
    // the two lists disagree.
    for (std::size_t c = 0; c < classes.size() && position == 0; ++c)
      if (classes[c] == field->var_def) position = static_cast<std::int64_t>(c) + 1;
    if (position == 0) report_internal_error(200611033);
    nested->add_sized_integer_constant(position, word_type);
    nested->add_shortstring(field_name);
    nested->close_layout_record();
  }
  trecorddef* field_table_def = nested->close_layout_record();
  vmt_builder->finish_internal_data(nested, label, field_table_def, 8);
  return label;
}

// The children go before the node, since their links are read from it. The root is passed by value
// and is not cleared here, so a caller that goes on using message_root has to set it to null
// itself.
void TVMTWriter::free_message_tree(message_tree_node* node) {
  if (node == nullptr) return;
  free_message_tree(node->left);
  free_message_tree(node->right);
  delete node;
}

}  // namespace qxc
