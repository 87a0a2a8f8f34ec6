// The interface half of the method-table writer: the identifier data of
// interfaces, a class's interface table with one method table per
// implemented interface, and the wrapper routines those tables point to.
#include <string>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/hlcgobj.h"
#include "driver/crcsum.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "metadata/vmtwriter.h"
#include "modules/fmodule.h"
#include "output/dbgbase.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Wrapper names longer than this keep their first characters and a
// checksum of the rest.
constexpr std::size_t wrapper_name_plain_length = 100;

// The name a class or interface was declared under, in the upper case of
// every other symbol name of its tables.
shortstring intf_declared_name(tobjectdef* def) {
  // A definition without a recorded name gives an empty string, so the symbol names built from it
  // still compose.
  return def->record_name.is_nil() ? shortstring() : def->record_name.value();
}

// The interface's identifier string; an interface without one has the
// empty string.
shortstring intf_identifier_text(tobjectdef* intf) {
  // Serves both the IIDSTR data itself and the array length in the interface entry, so the two
  // agree on the text.
  return intf->guid_text.is_nil() ? shortstring() : intf->guid_text.value();
}

// Fills the eight digits from the right, four bits at a time, so short values keep leading zeros:
// 0x1A2B gives "00001A2B". The fixed width keeps the length of a cut wrapper name constant.
std::string intf_hex8(std::uint32_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = digits[value & 15u];
    value >>= 4;
  }
  return text;
}

// A field of the run-time library's interface-entry record by name.
tfieldvarsym* intf_entry_field(trecorddef* entry_def, const char* name) {
  // The lookup takes the name as written, and the callers pass it in upper case. A missing field,
  // or a member that is not a field, stops the compiler instead of producing a misplaced value.
  TSymEntry* sym = entry_def->member_table->find_plain(shortstring(name));
  if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != fieldvarsym) report_internal_error(2027011080);
  return static_cast<tfieldvarsym*>(sym);
}

// Fetches a record type that the system unit must declare. The table layout follows that
// declaration, so there is no fallback when the symbol is missing or names something other than a
// record.
trecorddef* intf_system_record(const char* name) {
  ttypesym* sym = find_system_type_symbol(shortstring(name));
  if (sym == nullptr || sym->type_def == nullptr || sym->type_def->def_kind != recorddef)
    report_internal_error(2027011081);
  return static_cast<trecorddef*>(sym->type_def);
}

// The routine that reads a delegating property.
tprocdef* intf_getter_routine(TImplementedInterface* entry) {
  // The implementing symbol must be a property whose read access ends in a routine. A property
  // read straight from a field belongs to the field kinds, which write an offset and never come
  // here.
  tsym* sym = entry->implementing_symbol;
  if (sym == nullptr || sym->sym_kind != propertysym) report_internal_error(2027011082);
  tpropaccesslist* read = static_cast<tpropertysym*>(sym)->access[palt_read];
  if (read == nullptr || read->proc_def == nullptr || read->proc_def->def_kind != procdef)
    report_internal_error(2027011083);
  return static_cast<tprocdef*>(read->proc_def);
}

// Builds the data of one global symbol: a builder with the options every
// identifier uses, filled by fill, defined under the name and appended to
// the module's global data.
template <class Fill>
void intf_write_global_data(const shortstring& name, Fill fill) {
  // The order matters: fill runs first because its result is the type that both the symbol
  // definition and the finished list are given.
  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder({tcalo_make_dead_strippable, tcalo_data_force_indirect});
  tdef* def = fill(builder);
  TAsmSymbol* sym = current_asmdata->enter_plain_symbol_definition(name, AB_GLOBAL, AT_DATA_NOINDIRECT, def);
  TAsmList* data = builder->finalize_list(sym, def, sec_rodata, lowercase_shortstring(name), 8);
  TAsmList* target = current_asmdata->lists[al_globals];
  // The section count is moved by hand, added to the target and cleared in the source before the
  // items are appended. A target with 5 sections and data with 1 end as 6 and 0.
  target->section_count += data->section_count;
  data->section_count = 0;
  target->append_list(*data);
  free_object(builder);
  // The module records the symbol as one it defines; write_interface_entry does the opposite for
  // identifiers that belong to another unit.
  if (active_module != nullptr) active_module->add_defined_asm_symbol(sym);
}

}  // namespace

// ---------------------------------------------------------------------------
// Names

shortstring TVMTWriter::interface_iid_name(tobjectdef* intf) {
  // Composed from the interface's own owner, not from the class that implements it, so the unit
  // defining the GUID and a unit referring to it arrive at the same symbol.
  return compose_assembler_name(shortstring("IID"), intf->owner, intf_declared_name(intf));
}

// Must stay in step between write_interface_ids, which defines the symbol, and
// write_interface_entry, which refers to it.
shortstring TVMTWriter::interface_iidstr_name(tobjectdef* intf) {
  return compose_assembler_name(shortstring("IIDSTR"), intf->owner, intf_declared_name(intf));
}

// Builds the name that write_interface_vtable refers to and write_interface_wrappers defines. Both
// call it with the same entry, routine and index, so a change here reaches both; a difference
// between the callers would leave a table pointing at an undefined symbol.
shortstring TVMTWriter::wrapper_name(tobjectdef* def, TImplementedInterface* entry, tprocdef* routine,
                                     std::int32_t index) {
  std::string text(intf_declared_name(def).view());
  text += "_$_";
  text += intf_declared_name(entry->interface_def).view();
  text += "_$_";
  // The index keeps two slots of one interface apart when the same routine implements both.
  text += std::to_string(index);
  text += "_$_";
  text += routine->assembler_name().view();
  if (text.size() > wrapper_name_plain_length) {
    // A text of 130 characters keeps its first 100, and the other 30 go into the checksum. The
    // result has 100 + 4 + 8 = 112 characters, so names differing only in their tails still get
    // different endings unless the checksums collide.
    const std::string rest = text.substr(wrapper_name_plain_length);
    const std::uint32_t crc = crc32_accumulate(0, rest.data(), static_cast<std::int32_t>(rest.size()));
    text = text.substr(0, wrapper_name_plain_length) + "$CRC" + intf_hex8(crc);
  }
  return compose_assembler_name(shortstring("WRPR"), def->owner, shortstring(text));
}

// ---------------------------------------------------------------------------
// Identifiers

void TVMTWriter::write_interface_ids() {
  tobjectdef* intf = def;
  // An interface without a GUID gets no IID symbol. The interface table refers to an IID just for
  // COM interfaces and writes a null pointer for the others.
  if (intf->guid != nullptr) {
    intf_write_global_data(interface_iid_name(intf), [intf](ttai_typedconstbuilder* builder) -> tdef* {
      builder->add_guid(*intf->guid);
      return guid_record_type;
    });
  }
  // Written even when the text is empty, because every interface entry refers to the IIDSTR symbol
  // whatever the kind of interface.
  const shortstring text = intf_identifier_text(intf);
  intf_write_global_data(interface_iidstr_name(intf),
                         [&text](ttai_typedconstbuilder* builder) { return builder->add_shortstring(text); });
}

// ---------------------------------------------------------------------------
// Interface table

TAsmLabel* TVMTWriter::write_interface_table(ttai_typedconstbuilder* vmt_builder) {
  TKZObjectList* entries = def->implemented_interfaces;
  // A class without a list is treated like one with an empty list: the table then consists of the
  // count 0 alone.
  const std::int32_t count = entries != nullptr ? entries->item_count() : 0;
  // All labels start as null. A label that neither pass below fills in is caught by
  // write_interface_entry.
  interface_labels.assign(static_cast<std::size_t>(count), nullptr);

  // The method tables: each entry that owns one writes it, the others take
  // the label of the entry they share with.
  for (std::int32_t i = 0; i < count; ++i) {
    auto* entry = static_cast<TImplementedInterface*>(entries->item_at(i));
    // Sharing entries wait for the second pass, since the entry they share with may come later in
    // the list and have no label yet.
    if (entry->shared_table_entry != nullptr) continue;
    TAsmLabel* label = nullptr;
    write_interface_vtable(vmt_builder, entry, label);
    interface_labels[static_cast<std::size_t>(i)] = label;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    auto* entry = static_cast<TImplementedInterface*>(entries->item_at(i));
    if (entry->shared_table_entry == nullptr) continue;
    const std::int32_t owner_index = entries->find_index(entry->shared_table_entry);
    // The owner must be in this same list and must own its table itself. A chain of shared entries
    // is refused, because the second pass copies a label just one step and could copy one that is
    // still null.
    if (owner_index < 0 || entry->shared_table_entry->shared_table_entry != nullptr) report_internal_error(2027011084);
    interface_labels[static_cast<std::size_t>(i)] = interface_labels[static_cast<std::size_t>(owner_index)];
  }

  ttai_typedconstbuilder* builder = nullptr;
  TAsmLabel* label = nullptr;
  vmt_builder->start_internal_data(current_asmdata->lists[al_const], sec_rodata, shortstring(), builder, label);
  builder->open_layout_record(shortstring(), default_settings.record_packing, 1,
                              static_cast<std::int8_t>(target_system.default_alignment.record_align_min),
                              static_cast<std::int8_t>(target_system.default_alignment.max_c_record_align));
  // The count comes first and has the width of a native unsigned integer. For two interfaces the
  // record holds 2 and then an array of two entries.
  builder->add_sized_integer_constant(count, native_uint_type);
  if (count > 0) {
    // The array is left out for a count of zero, so the system record type is not even looked up
    // then.
    trecorddef* entry_def = intf_system_record("TINTERFACEENTRY");
    tarraydef* array = tarraydef::shared_array_of(entry_def, count);
    builder->open_aggregate(array);
    for (std::int32_t i = 0; i < count; ++i) {
      builder->open_aggregate(entry_def);
      write_interface_entry(builder, static_cast<TImplementedInterface*>(entries->item_at(i)),
                            interface_labels[static_cast<std::size_t>(i)]);
      builder->close_aggregate(entry_def);
    }
    builder->close_aggregate(array);
  }
  trecorddef* table = builder->close_layout_record();
  // The alignment comes from the finished record, which is known only after the layout record has
  // been closed.
  vmt_builder->finish_internal_data(builder, label, table, table->natural_alignment());
  return label;
}

// Writes one pointer per routine in list order, so a routine's position in the list is its slot in
// the interface's method table. The label is handed back through the reference parameter for the
// caller to store.
void TVMTWriter::write_interface_vtable(ttai_typedconstbuilder* vmt_builder, TImplementedInterface* entry,
                                        TAsmLabel*& label) {
  ttai_typedconstbuilder* builder = nullptr;
  label = nullptr;
  vmt_builder->start_internal_data(current_asmdata->lists[al_const], sec_rodata, shortstring(), builder, label);
  builder->open_layout_record(shortstring(), 0, 1,
                              static_cast<std::int8_t>(target_system.default_alignment.record_align_min),
                              static_cast<std::int8_t>(target_system.default_alignment.max_c_record_align));
  if (entry->routines != nullptr) {
    for (std::int32_t j = 0; j < entry->routines->item_count(); ++j) {
      auto* routine = static_cast<tprocdef*>(entry->routines->item_at(j));
      // The pointer goes to the wrapper, not to the routine itself, since a caller passes the
      // interface pointer and the wrapper has to turn it back into the object. The symbol may be
      // referred to here before the wrapper's code exists.
      builder->add_routine_address_item(
          tai_const::new_address_of_typed_named_symbol(wrapper_name(def, entry, routine, j), AT_FUNCTION, 0),
          tprocvardef::shared_procvar_for(routine));
    }
  } else {
    // Keeps the record from being empty, so the label still has data behind it.
    // write_interface_wrappers skips the same entries, so no wrapper is expected.
    builder->add_item_value(tai_const::new_pointer_sized_value(0), ptr_uint_type);
  }
  trecorddef* table = builder->close_layout_record();
  vmt_builder->finish_internal_data(builder, label, table, 8);
}

// Fills one record whose fields are selected by name, so the position of each value comes from the
// system unit's declaration and not from this code. The caller opens and closes the record.
void TVMTWriter::write_interface_entry(ttai_typedconstbuilder* builder, TImplementedInterface* entry,
                                       TAsmLabel* vtable_label) {
  trecorddef* entry_def = intf_system_record("TINTERFACEENTRY");
  tobjectdef* intf = entry->interface_def;
  // Both must be settled before the entry is written; a null label means that neither pass of
  // write_interface_table gave this entry a method table.
  if (intf == nullptr || vtable_label == nullptr) report_internal_error(2027011085);
  const bool com = intf->object_kind == odt_interfacecom;

  // The interface's identity, through the indirect forms of its symbols.
  builder->choose_next_field(intf_entry_field(entry_def, "IIDREF"));
  if (com) {
    TAsmSymbol* iid = current_asmdata->reference_external_symbol(interface_iid_name(intf), AT_DATA, true);
    builder->add_item_value(tai_const::new_symbol_address(iid), tpointerdef::shared_pointer_to(guid_record_type));
  } else {
    // A non-COM interface is identified by its string alone, so the GUID reference stays null.
    builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
  }

  builder->choose_next_field(intf_entry_field(entry_def, "VTABLE"));
  builder->add_item_value(tai_const::new_symbol_address(vtable_label), void_pointer_type);

  // Where the interface is found, by the kind of the entry that owns the
  // method table.
  TImplementedInterface* owner = entry->shared_table_entry != nullptr ? entry->shared_table_entry : entry;
  // The owner's wrappers were generated with the owner's offset. An entry sharing that method
  // table must therefore lead to the same place, or the wrappers would compute a wrong object
  // address.
  switch (owner->entry_type) {
    case etVirtualMethodResult:
    case etVirtualMethodClass: {
      tprocdef* getter = intf_getter_routine(owner);
      // The slot offset is calculated from the layout of the class that declares the getter, so a
      // getter outside an object type cannot be handled.
      if (getter->owner_struct == nullptr || getter->owner_struct->def_kind != objectdef)
        report_internal_error(2027011086);
      auto* getter_class = static_cast<tobjectdef*>(getter->owner_struct);
      builder->choose_next_field(intf_entry_field(entry_def, "IOFFSET"));
      // Stores the byte offset of the getter's slot in the method table, not its slot number, so
      // the getter can be reached through the table of the actual object.
      builder->add_item_value(
          tai_const::new_pointer_sized_value(getter_class->virtual_slot_byte_offset(getter->virtual_slot_number)),
          native_uint_type);
      break;
    }
    case etStaticMethodResult:
    case etStaticMethodClass: {
      tprocdef* getter = intf_getter_routine(owner);
      // These kinds have no slot to go through, so the getter's code address itself is stored, in
      // the field typed for a code pointer.
      builder->choose_next_field(intf_entry_field(entry_def, "IOFFSETASCODEPTR"));
      builder->add_item_value(tai_const::new_address_of_typed_named_symbol(getter->assembler_name(), AT_FUNCTION, 0),
                              code_ptr_uint_type);
      break;
    }
    case etStandard:
    case etFieldValue:
    case etFieldValueClass:
      builder->choose_next_field(intf_entry_field(entry_def, "IOFFSET"));
      // The interface lies in the instance or is reached through a field of it, so a plain offset
      // is enough.
      builder->add_sized_integer_constant(owner->effective_offset(), native_uint_type);
      break;
    default:
      report_internal_error(200802162);
  }

  const shortstring text = intf_identifier_text(intf);
  builder->choose_next_field(intf_entry_field(entry_def, "IIDSTRREF"));
  TAsmSymbol* iidstr = current_asmdata->reference_external_symbol(interface_iidstr_name(intf), AT_DATA, true);
  // The array type covers the length byte as well as the characters: an identifier of 38
  // characters gives 39 elements.
  builder->add_item_value(tai_const::new_symbol_address(iidstr),
                          tpointerdef::shared_pointer_to(tarraydef::shared_array_of(char_type, text.length() + 1)));

  tfieldvarsym* type_field = intf_entry_field(entry_def, "ITYPE");
  builder->choose_next_field(type_field);
  ttypesym* type_sym = find_system_type_symbol(shortstring("TINTERFACEENTRYTYPE"));
  // Prefers the system unit's enumeration type and falls back on the type of the field itself when
  // that symbol cannot be found.
  tdef* type_def = type_sym != nullptr && type_sym->type_def != nullptr ? type_sym->type_def : type_field->var_def;
  builder->add_sized_integer_constant(static_cast<std::int64_t>(entry->entry_type), type_def);

  // The identifiers of an interface of another unit are that unit's data.
  if (!intf->belongs_to_current_module() && active_module != nullptr) {
    // Follows the same test as the IIDREF field above, so an IID is recorded as external just when
    // the entry really refers to one.
    if (com) active_module->add_referenced_asm_symbol_name(interface_iid_name(intf), AB_EXTERNAL, AT_DATA);
    active_module->add_referenced_asm_symbol_name(interface_iidstr_name(intf), AB_EXTERNAL, AT_DATA);
  }
}

// ---------------------------------------------------------------------------
// Wrappers

void TVMTWriter::write_interface_wrappers(tobjectdef* def) {
  TKZObjectList* entries = def->implemented_interfaces;
  // A compiler without a code generator writes no code: its module output
  // stops at the missing writer.
  if (entries == nullptr || current_hlcg == nullptr) return;
  for (std::int32_t i = 0; i < entries->item_count(); ++i) {
    auto* entry = static_cast<TImplementedInterface*>(entries->item_at(i));
    // Entries that share a table use the wrappers of its owner; generating them again would define
    // further routines that no table points to.
    if (entry->shared_table_entry != nullptr || entry->routines == nullptr) continue;
    // The index must run exactly as in write_interface_vtable, because it is part of the wrapper's
    // name.
    for (std::int32_t j = 0; j < entry->routines->item_count(); ++j) {
      auto* routine = static_cast<tprocdef*>(entry->routines->item_at(j));
      // 1
      if (routine->routine_options.contains(po_virtualmethod) && routine->owner_struct != nullptr &&
          routine->owner_struct->def_kind == objectdef && !is_helper_type(routine->owner_struct))
        static_cast<tobjectdef*>(routine->owner_struct)->record_called_vmt_entry(routine->virtual_slot_number);
      // 2
      const shortstring name = wrapper_name(def, entry, routine, j);
      // The position is global state that the code generator and line information may read, so it
      // is saved for each wrapper and restored at the end of the round.
      const tfileposinfo saved_position = current_file_position;
      if (routine->owner != nullptr && routine->owner->is_in_current_module()) {
        current_file_position = routine->declaration_pos;
      } else {
        current_file_position = tfileposinfo{};
        current_file_position.line = 1;
        current_file_position.column = 1;
        current_file_position.file_index = 1;
        if (active_module != nullptr)
          current_file_position.module_index = static_cast<std::uint16_t>(active_module->module_index);
      }
      // 3
      TAsmList* list = TAsmList::create_list();
      // The wrapper gets a code section under its own name, aligned as a procedure.
      append_section_with_alignment(list, sec_code, name,
                                    static_cast<std::uint8_t>(target_system.default_alignment.proc_align),
                                    secorder_default);
      list->append_item(tai_function_name::create_with_name(name));
      // 4
      current_hlcg->set_up_register_allocators();
      // The entry's offset is what the wrapper needs to get from the interface pointer back to the
      // object. The register allocators are set up and torn down around each wrapper, so no
      // register state passes from one to the next.
      current_hlcg->emit_interface_method_wrapper(list, routine, name, entry->effective_offset());
      current_hlcg->tear_down_register_allocators();
      // 5
      if ((current_settings.module_switches.contains(cs_debuginfo) ||
           current_settings.global_switches.contains(cs_use_lineinfo)) &&
          target_debug_format.id != dbg_stabx && current_debug_info != nullptr)
        current_debug_info->append_routine_line_info(list);
      // 6
      TAsmList* target = current_asmdata->lists[al_procedures];
      // As with the identifier data, the section count is transferred before the items, and the
      // emptied list is then freed.
      target->section_count += list->section_count;
      list->section_count = 0;
      target->append_list(*list);
      free_object(list);
      current_file_position = saved_position;
    }
  }
}

}  // namespace qxc
