// The storage of static variables and the data tables that tie the units
// of a program together at run time.
#include "nodes/ngenutil.h"

#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/versiontext.h"
#include "modules/fmodule.h"
#include "modules/kzqxu.h"
#include "modules/qxu.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Every table but the identification string may be dropped by the linker
// when nothing refers to it.
const ttcasmlistoptions table_options{tcalo_new_section, tcalo_make_dead_strippable};

// A builder with an open layout record of the packing.
ttai_typedconstbuilder* start_table(std::int8_t packing) {
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(table_options);
  builder->open_layout_record(shortstring(), packing, static_cast<std::int8_t>(build_pointer_size),
                              static_cast<std::int8_t>(target_system.default_alignment.record_align_min),
                              static_cast<std::int8_t>(target_system.default_alignment.max_c_record_align));
  return builder;
}

// Seals the builder's data under the symbol into al_globals and frees the
// builder.
void emit_into_globals(ttai_typedconstbuilder* builder, TAsmSymbol* symbol, tdef* def, TAsmSectiontype section,
                       const shortstring& section_name, std::int32_t alignment) {
  TAsmList* data = builder->finalize_list(symbol, def, section, section_name, alignment);
  TAsmList* globals = current_asmdata->lists[al_globals];
  globals->section_count += data->section_count;
  data->section_count = 0;
  globals->append_list(*data);
  free_object(builder);
}

// Closes the layout record and writes the table as the named symbol.
TAsmSymbol* finish_table(ttai_typedconstbuilder* builder, const shortstring& name, TAsmsymbind binding,
                         TAsmsymtype symbol_type, TAsmSectiontype section) {
  trecorddef* def = builder->close_layout_record();
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition(name, binding, symbol_type, def);
  emit_into_globals(builder, symbol, def, section, name, build_pointer_size);
  return symbol;
}

// One value of its own under a global data symbol, in its own section.
void write_single_value(const shortstring& name, tai* item, tdef* def, TAsmSectiontype section) {
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(table_options);
  builder->add_item_value(item, def);
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition(name, AB_GLOBAL, AT_DATA, def);
  emit_into_globals(builder, symbol, def, section, name, build_pointer_size);
}

// The X name of a unit: qualified by its interface table when it is another
// loaded unit, by its implementation table when it is being compiled.
shortstring unit_name(const shortstring& prefix, tmodule* module) {
  TSymtable* table = module == active_module ? module->implementation_symtable : module->interface_symtable;
  return compose_assembler_name(prefix, table, shortstring());
}

// The other loaded units in load order, then the module being compiled.
// A unit finishes loading after the units it uses, so the program's list of
// used units, which takes each unit as its loading finishes, puts every unit
// after those it relies on: the order in which they must be initialised.
// The list of loaded modules has them in the order they were first named.
// A loaded unit the program's list lacks follows in that order.
template <class Visit>
void visit_units_then_current(Visit visit) {
  std::vector<tmodule*> units;
  std::unordered_set<tmodule*> loaded;
  if (loaded_modules != nullptr) {
    for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
      auto* module = static_cast<tmodule*>(item);
      if (module != active_module && module->is_unit) loaded.insert(module);
    }
  }
  std::unordered_set<tmodule*> placed;
  if (program_used_units != nullptr) {
    for (TLinkedListItem* item = program_used_units->first; item != nullptr; item = item->next) {
      tmodule* module = static_cast<tused_unit*>(item)->module;
      if (loaded.count(module) != 0 && placed.insert(module).second) units.push_back(module);
    }
  }
  if (loaded_modules != nullptr) {
    for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
      auto* module = static_cast<tmodule*>(item);
      if (loaded.count(module) != 0 && placed.insert(module).second) units.push_back(module);
    }
  }
  for (tmodule* module : units) visit(module);
  if (active_module != nullptr) visit(active_module);
}

// A count written in front of its entries and filled in afterwards.
void fill_count(ttypedconstplaceholder* placeholder, tai* value, tdef* def) {
  placeholder->replace(value, def);
  free_object(placeholder);
}

// ---------------------------------------------------------------------------
// INITFINAL entries

TKZList* build_initfinal_entries() {
  auto* entries = create<TKZList>();
  visit_units_then_current([&](tmodule* module) {
    if ((module->flags & (mf_init | mf_finalize)) == 0) return;
    auto* entry = new tinitfinalentry;
    if ((module->flags & mf_init) != 0) entry->init_name = unit_name("INIT$", module);
    if ((module->flags & mf_finalize) != 0) entry->final_name = unit_name("FINALIZE$", module);
    entry->module = module;
    entries->append(entry);
  });
  return entries;
}

void free_initfinal_entries(TKZList*& entries) {
  if (entries == nullptr) report_internal_error(2017051901);
  for (std::int32_t i = 0; i < entries->count; ++i) delete static_cast<tinitfinalentry*>(entries->item_at(i));
  free_and_nil(entries);
}

// The routine of another unit that carries the assembler name; its symbol
// is recorded as used by the module being compiled.
void note_unit_routine_use(tmodule* module, const shortstring& name) {
  TKZObjectList* definitions = module->definitions;
  for (std::int32_t i = 0; definitions != nullptr && i < definitions->item_count(); ++i) {
    auto* def = static_cast<tdef*>(definitions->item_at(i));
    if (def == nullptr || def->def_kind != procdef) continue;
    auto* routine = static_cast<tprocdef*>(def);
    if (!routine->has_assembler_name(name)) continue;
    if (routine->routine_symbol != nullptr) active_module->note_external_symbol_use(routine->routine_symbol);
    return;
  }
  report_internal_error(2016041401);
}

bool has_routines(const tinitfinalentry& entry) {
  return entry.init_routine != nullptr || entry.final_routine != nullptr;
}

// The routines of other units that the table refers to are uses of those
// units' symbols.
void note_initfinal_uses(const tinitfinalentry& entry) {
  if (entry.module == active_module) return;
  if (has_routines(entry)) {
    for (tprocdef* routine : {entry.init_routine, entry.final_routine})
      if (routine != nullptr && routine->routine_symbol != nullptr)
        active_module->note_external_symbol_use(routine->routine_symbol);
    return;
  }
  for (const shortstring* name : {&entry.init_name, &entry.final_name})
    if (!name->empty()) note_unit_routine_use(entry.module, *name);
}

void add_initfinal_address(ttai_typedconstbuilder* builder, const tinitfinalentry& entry, tprocdef* routine,
                           const shortstring& name) {
  tai* item;
  if (has_routines(entry))
    item = routine == nullptr
               ? tai_const::new_null_pointer()
               : tai_const::new_address_of_typed_named_symbol(routine->assembler_name(), AT_FUNCTION, 0);
  else
    item = name.empty() ? tai_const::new_null_pointer()
                        : tai_const::new_address_of_typed_named_symbol(name, AT_FUNCTION, 0);
  builder->add_item_value(item, code_pointer_type);
}

// Frees the entry list when the table is left by an internal error.
struct tinitfinalentries_guard {
  TKZList*& entries;
  ~tinitfinalentries_guard() {
    if (entries != nullptr) free_initfinal_entries(entries);
  }
};

// ---------------------------------------------------------------------------
// Thread variables

void collect_thread_variables(TSymtable* table, std::vector<tstaticvarsym*>& variables) {
  if (table == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym->sym_kind != staticvarsym) continue;
    auto* variable = static_cast<tstaticvarsym*>(sym);
    if (variable->var_options.contains(vo_is_thread_var)) variables.push_back(variable);
  }
}

bool is_embedded_target(tsystem system) {
  switch (system) {
    case system_i386_embedded:
    case system_m68k_embedded:
    case system_powerpc_embedded:
    case system_sparc_embedded:
    case system_x86_64_embedded:
    case system_arm_embedded:
    case system_powerpc64_embedded:
    case system_avr_embedded:
    case system_mipseb_embedded:
    case system_mipsel_embedded:
    case system_i8086_embedded:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Static variables

void tnodeutils::emit_static_variable_storage(TAsmList* list, tstaticvarsym* symbol, asizeint size, std::int32_t) {
  if (!symbol->needs_global_symbol()) {
    list->append_item(tai_datablock::create_local(symbol->assembler_name(), size, symbol->var_def));
    return;
  }
  const shortstring plain_name = symbol->display_name();
  if (target_debug_format.id == dbg_stabx && current_settings.module_switches.contains(cs_debuginfo) &&
      current_asmdata->find_symbol(plain_name) == nullptr) {
    TAsmSymbol* local = current_asmdata->enter_plain_symbol_definition(plain_name, AB_LOCAL, AT_DATA, symbol->var_def);
    list->append_item(tai_symbol::start_local_symbol(local, 0));
    list->append_item(tai_directive::create_with_text(asd_reference, plain_name.str()));
  }
  list->append_item(tai_datablock::create_global(symbol->assembler_name(), size, symbol->var_def));
}

void tnodeutils::allocate_static_variable(tstaticvarsym* symbol) {
  const tfileposinfo saved_position = current_file_position;
  current_file_position = symbol->file_pos;
  asizeint size = symbol->value_byte_size();
  const std::int8_t own_alignment = symbol->var_def->natural_alignment();
  std::int32_t alignment =
      own_alignment > 0 ? bound_variable_alignment(own_alignment) : bounded_variable_alignment_of_size(size);
  const bool thread_variable = symbol->var_options.contains(vo_is_thread_var);
  TAsmSectiontype section = sec_bss;
  TAsmList* list = current_asmdata->lists[al_globals];
  if (!target_system.flags.contains(tf_section_threadvars)) {
    // The run time keeps the variable's slot index in front of its value,
    // which sits where the record of the accesses puts it (at 8, also
    // where the pointer is smaller).
    if (thread_variable) {
      tfieldvarsym* index_field = nullptr;
      tfieldvarsym* value_field = nullptr;
      get_threadvar_record_def(symbol->var_def, index_field, value_field);
      size += value_field->field_offset;
      alignment = build_pointer_size;
    }
  } else if (thread_variable) {
    section = sec_threadvar;
    list = current_asmdata->lists[al_threadvars];
  }
  append_cut_marker_if_smartlinking(list);
  shortstring section_name;
  if (symbol->var_options.contains(vo_has_section)) {
    section_name = shortstring(symbol->section_name);
    section = sec_user;
  } else {
    section_name = lowercase_shortstring(symbol->assembler_name());
  }
  append_section_with_alignment(list, section, section_name, static_cast<std::uint8_t>(alignment), secorder_default);
  nodeutils_class->emit_static_variable_storage(list, symbol, size, alignment);
  current_file_position = saved_position;
}

// ---------------------------------------------------------------------------
// Unit and program tables

void tnodeutils::write_unit_item_table(const std::string& prefix, TLinkedList* items, std::uint32_t module_flag) {
  if (items == nullptr || items->is_empty()) return;
  ttai_typedconstbuilder* builder = start_table(initial_settings.record_packing);
  for (TLinkedListItem* link = items->first; link != nullptr; link = link->next) {
    auto* item = static_cast<TTCInitItem*>(link);
    auto* variable = static_cast<tstaticvarsym*>(item->constant_symbol);
    // An implementation variable nobody refers to is never initialised.
    const bool in_interface = variable->owner != nullptr && variable->owner->table_kind == globalsymtable;
    if (variable->ref_count == 0 && !in_interface) continue;
    tdef* bytes = tarraydef::shared_array_of(char_type, variable->value_byte_size());
    // The query is started with the type of the address that ends it, the
    // field the table's layout gets.
    builder->start_offset_query(tpointerdef::shared_pointer_to(variable->var_def));
    builder->offset_add_array_index(bytes, constexprint_from_int64(item->constant_offset));
    builder->offset_add_type_conversion(tpointerdef::shared_pointer_to(bytes),
                                        tpointerdef::shared_pointer_to(variable->var_def));
    builder->offset_end_with_static_variable(variable);
    builder->add_item_value(tai_const::new_symbol_address(item->data_label), item->data_def);
  }
  builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
  finish_table(builder, unit_name(shortstring(prefix), active_module), AB_GLOBAL, AT_DATA, sec_data);
  active_module->flags |= module_flag;
}

void tnodeutils::write_program_unit_tables(const std::string& prefix, const std::string& table_name,
                                           std::uint32_t module_flag) {
  ttai_typedconstbuilder* builder = start_table(initial_settings.record_packing);
  ttypedconstplaceholder* count_slot = builder->add_value_placeholder(ptr_sint_type);
  std::int64_t count = 0;
  visit_units_then_current([&](tmodule* module) {
    if ((module->flags & module_flag) == 0) return;
    builder->add_item_value(tai_const::new_address_of_named_symbol(unit_name(shortstring(prefix), module), 0),
                            void_pointer_type);
    ++count;
  });
  fill_count(count_slot, tai_const::new_machine_word(count), ptr_sint_type);
  finish_table(builder, shortstring(table_name), AB_GLOBAL, AT_DATA, sec_data);
}

void tnodeutils::write_initfinal_table(TKZList* entries) {
  // Every name is checked before the table is begun.
  for (std::int32_t i = 0; i < entries->count; ++i)
    note_initfinal_uses(*static_cast<tinitfinalentry*>(entries->item_at(i)));
  ttai_typedconstbuilder* builder = start_table(initial_settings.record_packing);
  builder->add_item_value(tai_const::new_machine_word(entries->count), native_uint_type);
  builder->add_item_value(tai_const::new_machine_word(0), native_uint_type);
  for (std::int32_t i = 0; i < entries->count; ++i) {
    const auto& entry = *static_cast<tinitfinalentry*>(entries->item_at(i));
    add_initfinal_address(builder, entry, entry.init_routine, entry.init_name);
    add_initfinal_address(builder, entry, entry.final_routine, entry.final_name);
  }
  finish_table(builder, "INITFINAL", AB_GLOBAL, AT_DATA, sec_data);
}

void write_program_initfinal_table(const tnodeutils_class* cls) {
  TKZList* entries = build_initfinal_entries();
  tinitfinalentries_guard guard{entries};
  cls->write_initfinal_table(entries);
  free_initfinal_entries(entries);
}

void tnodeutils::write_threadvar_tables() {
  if (target_system.flags.contains(tf_section_threadvars)) return;
  ttai_typedconstbuilder* builder = start_table(1);
  ttypedconstplaceholder* count_slot = builder->add_value_placeholder(ulong_type);
  std::int64_t count = 0;
  visit_units_then_current([&](tmodule* module) {
    if ((module->flags & mf_threadvars) == 0) return;
    TAsmSymbol* list_symbol =
        current_asmdata->reference_external_symbol(unit_name("THREADVARLIST", module), AT_DATA, true);
    if (module != active_module) active_module->add_referenced_asm_symbol(list_symbol);
    builder->add_item_value(tai_const::new_symbol_address(list_symbol), void_pointer_type);
    ++count;
  });
  fill_count(count_slot, tai_const::new_int32(count), ulong_type);
  finish_table(builder, "KZR_THREADVARTABLES", AB_GLOBAL, AT_DATA, sec_data);
}

void tnodeutils::write_unit_threadvar_list() {
  if (target_system.flags.contains(tf_section_threadvars)) return;
  std::vector<tstaticvarsym*> variables;
  collect_thread_variables(active_module->interface_symtable, variables);
  collect_thread_variables(active_module->implementation_symtable, variables);
  if (variables.empty()) return;
  ttai_typedconstbuilder* builder = start_table(1);
  for (tstaticvarsym* variable : variables) {
    builder->add_item_value(tai_const::new_address_of_typed_named_symbol(variable->assembler_name(), AT_DATA, 0),
                            tpointerdef::shared_pointer_to(get_byte_prefixed_record_def(variable->var_def)));
    builder->add_sized_integer_constant(variable->value_byte_size(), ulong_type);
  }
  builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
  TAsmSymbol* symbol = finish_table(builder, unit_name("THREADVARLIST", active_module), AB_GLOBAL,
                                    AT_DATA_FORCEINDIRECT, sec_data);
  active_module->flags |= mf_threadvars;
  active_module->add_defined_asm_symbol(symbol);
}

void tnodeutils::write_wideinit_tables() {
  nodeutils_class->write_program_unit_tables("WIDEINITS", "KZR_WIDEINITTABLES", mf_wideinits);
}

void tnodeutils::write_unit_wideinit_list() {
  nodeutils_class->write_unit_item_table("WIDEINITS", current_asmdata->wide_string_inits, mf_wideinits);
}

void tnodeutils::write_unit_resstrinit_list() {
  nodeutils_class->write_unit_item_table("RESSTRINITS", current_asmdata->resource_string_inits, mf_resstrinits);
}

void tnodeutils::write_resstrinit_tables() {
  nodeutils_class->write_program_unit_tables("RESSTRINITS", "KZR_RESSTRINITTABLES", mf_resstrinits);
}

void tnodeutils::write_resourcestring_tables() {
  ttai_typedconstbuilder* builder = start_table(initial_settings.record_packing);
  ttypedconstplaceholder* count_slot = builder->add_value_placeholder(ptr_sint_type);
  std::int64_t count = 0;
  for (TLinkedListItem* item = loaded_modules != nullptr ? loaded_modules->first : nullptr; item != nullptr;
       item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    if ((module->flags & mf_has_resourcestrings) == 0) continue;
    TAsmSymbol* start = typed_const_builder_class->make_start_symbol("RESSTR", module->implementation_symtable, {});
    TAsmSymbol* end = typed_const_builder_class->make_end_symbol("RESSTR", module->implementation_symtable, {});
    builder->add_item_value(tai_const::new_symbol_address(start), void_pointer_type);
    builder->add_item_value(tai_const::new_symbol_address(end), void_pointer_type);
    ++count;
  }
  fill_count(count_slot, tai_const::new_machine_word(count), ptr_sint_type);
  finish_table(builder, "KZR_RESOURCESTRINGTABLES", AB_GLOBAL, AT_DATA, sec_rodata);
}

void tnodeutils::write_resource_symbols(bool has_resources) {
  tai* pointer = nullptr;
  switch (target_system.resource_compiler) {
    case res_elf:
    case res_xcoff:
    case res_macho:
      pointer = has_resources ? tai_const::new_address_of_named_symbol("KZR_RESSYMBOL", 0)
                              : tai_const::new_null_pointer();
      break;
    case res_ext:
      if (is_darwin_family(target_system.system)) pointer = tai_const::new_null_pointer();
      break;
    default:
      break;
  }
  if (pointer == nullptr) return;
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(table_options);
  builder->add_item_value(pointer, void_pointer_type);
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition("KZR_RESLOCATION", AB_GLOBAL, AT_DATA,
                                                                      void_pointer_type);
  emit_into_globals(builder, symbol, void_pointer_type, sec_rodata, "KZR_RESLOCATION", build_pointer_size);
}

void tnodeutils::write_identification_string() {
  std::string text = "KZR " + compiler_version_label().str() + " [" + build_date_text + "] for " +
                     cpu_names[target_system.cpu] + " - " + target_system.short_name.str();
  if (text.size() > 255) text.resize(255);
  const shortstring ident(text);
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder({tcalo_no_dead_strip});
  tdef* text_def = tarraydef::shared_array_of(char_type, static_cast<asizeint>(text.size()));
  builder->open_aggregate(text_def);
  builder->add_item_value(tai_string::create_from_shortstring(ident), text_def);
  builder->close_aggregate(text_def);
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition("__kzr_ident", AB_LOCAL, AT_DATA, text_def);
  emit_into_globals(builder, symbol, text_def, sec_kzr, "version", bound_constant_alignment(32));

  if (target_system.flags.contains(tf_emit_stklen) || !target_system.flags.contains(tf_no_generic_stackcheck))
    write_single_value("__stklen", tai_const::new_machine_word(stack_size), ptr_uint_type, sec_data);
  write_single_value("__heapsize", tai_const::new_machine_word(heap_size), ptr_uint_type, sec_data);

  if (is_embedded_target(target_system.system)) {
    TAsmList* globals = current_asmdata->lists[al_globals];
    append_cut_marker_if_smartlinking(globals);
    append_section_with_alignment(globals, sec_bss, "__kzr_initialheap",
                                  static_cast<std::uint8_t>(current_settings.alignment.var_align_max),
                                  secorder_default);
    globals->append_item(tai_datablock::create_global("__kzr_initialheap", heap_size,
                                                      tarraydef::shared_array_of(byte_type, heap_size)));
  }

  const bool valgrind = current_settings.global_switches.contains(cs_gdb_valgrind);
  write_single_value("__kzr_valgrind", tai_const::new_int8(valgrind ? 1 : 0), byte_type, sec_data);
}

}  // namespace qxc
