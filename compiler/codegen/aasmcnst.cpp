// The typed-constant builder: values appended in order, layout records
// defined field by field, and the sealing of the data into a list.
#include "codegen/aasmcnst.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Placeholders

void tlowleveltypedconstplaceholder::replace(tai* item, tdef*) {
  list->link_before(item, marker);
  list->unlink_item(marker);
  free_object(marker);
  marker = nullptr;
}

// ---------------------------------------------------------------------------
// The builder

ttai_typedconstbuilder::ttai_typedconstbuilder(ttcasmlistoptions options)
    : list(TAsmList::create_list()), options(options), query_offset(no_offset_query) {}

ttai_typedconstbuilder::~ttai_typedconstbuilder() {
  // Freed in the middle of an address computation: a producer lost track.
  if (offset_query_active()) report_internal_error(2014062901);
  free_object(list);
}

void ttai_typedconstbuilder::append_item(tai* item) { list->append_item(item); }

void ttai_typedconstbuilder::note_field(tdef* def) {
  if (layout_record != nullptr && aggregate_depth == 0 && !offset_query_active()) layout_record->append_field({}, def);
}

void ttai_typedconstbuilder::add_item_value(tai* item, tdef* def) {
  note_field(def);
  append_item(item);
}

void ttai_typedconstbuilder::open_layout_record(const shortstring& name, std::int8_t packing,
                                                std::int8_t record_alignment, std::int8_t min_record_alignment,
                                                std::int8_t max_c_record_alignment) {
  // A layout record inside another is not needed by any producer yet.
  if (layout_record != nullptr) report_internal_error(2026122811);
  layout_record = crecorddef->construct_internal(name, packing, static_cast<std::uint8_t>(min_record_alignment),
                                                 static_cast<std::uint8_t>(max_c_record_alignment));
  if (record_alignment > layout_record->member_table->record_alignment)
    layout_record->member_table->record_alignment = static_cast<std::uint8_t>(record_alignment);
  aggregate_depth = 0;
}

trecorddef* ttai_typedconstbuilder::close_layout_record() {
  if (layout_record == nullptr || aggregate_depth != 0) report_internal_error(2026122812);
  trecorddef* result = layout_record;
  result->member_table->align_record_size();
  layout_record = nullptr;
  return result;
}

ttypedconstplaceholder* ttai_typedconstbuilder::add_value_placeholder(tdef* def) {
  tai_marker* marker = tai_marker::create_of_kind(mark_Position);
  add_item_value(marker, def);
  return create<tlowleveltypedconstplaceholder>(list, marker, def);
}

void ttai_typedconstbuilder::start_offset_query(tdef*) { query_offset = 0; }

void ttai_typedconstbuilder::offset_add_array_index(tdef* array_def, const Tconstexprint& index) {
  std::int64_t element_size = 1;
  std::int64_t low_bound = 0;
  if (array_def != nullptr && array_def->def_kind == arraydef) {
    auto* array = static_cast<tarraydef*>(array_def);
    element_size = array->element_byte_size();
    low_bound = array->low_range;
  }
  query_offset += element_size * (constexprint_to_int64(index) - low_bound);
}

void ttai_typedconstbuilder::offset_add_type_conversion(tdef*, tdef*) {}

void ttai_typedconstbuilder::offset_end_with_static_variable(tstaticvarsym* variable) {
  const std::int64_t offset = query_offset;
  query_offset = no_offset_query;
  add_item_value(tai_const::new_address_of_typed_named_symbol(variable->assembler_name(), AT_DATA, offset),
                 tpointerdef::shared_pointer_to(variable->var_def));
}

bool ttai_typedconstbuilder::offset_query_active() const { return query_offset != no_offset_query; }

void ttai_typedconstbuilder::open_aggregate(tdef* def) {
  note_field(def);
  ++aggregate_depth;
}

void ttai_typedconstbuilder::close_aggregate(tdef*) {
  if (aggregate_depth > 0) --aggregate_depth;
}

void ttai_typedconstbuilder::add_sized_integer_constant(std::int64_t value, tdef* def) {
  tai_const* item = nullptr;
  switch (def->byte_size()) {
    case 1: item = tai_const::new_int8(value); break;
    case 2: item = tai_const::new_int16(value); break;
    case 4: item = tai_const::new_int32(value); break;
    case 8: item = tai_const::new_int64(value); break;
    default: report_internal_error(2014100501);
  }
  add_item_value(item, def);
}

void ttai_typedconstbuilder::add_routine_address(tprocdef* routine) {
  add_routine_address_item(tai_const::new_address_of_typed_named_symbol(routine->assembler_name(), AT_FUNCTION, 0),
                           tprocvardef::shared_procvar_for(routine));
}

void ttai_typedconstbuilder::seal_into_list(TAsmSymbol* sym, tdef*, TAsmSectiontype section,
                                            const shortstring& section_name, std::int32_t alignment,
                                            ttcasmlistoptions list_options) {
  if (list_options.contains(tcalo_apply_constalign)) alignment = bound_constant_alignment(alignment);
  const auto align = static_cast<std::uint8_t>(alignment);
  TAsmList* prologue = TAsmList::create_list();
  if (list_options.contains(tcalo_make_dead_strippable) || list_options.contains(tcalo_no_dead_strip)) {
    append_cut_marker_if_smartlinking(prologue);
    append_section_with_alignment(prologue, section, section_name, align, secorder_default);
  } else if (list_options.contains(tcalo_new_section)) {
    if (!target_system.flags.contains(tf_smartlink_sections)) append_cut_marker_if_smartlinking(prologue);
    prologue->append_item(create<tai_section>(section, section_name, alignment, secorder_default));
    ++prologue->section_count;
  } else {
    prologue->append_item(alignment_item_class->create_with_alignment(align));
  }
  if (list_options.contains(tcalo_no_dead_strip)) {
    if (is_darwin_family(target_system.system)) {
      if (section < sec_objc_class || section > sec_objc_protolist)
        prologue->append_item(tai_directive::create_with_text(asd_reference, sym->name_text().str()));
    } else if (section != sec_kzr) {
      report_internal_error(2015101402);
    }
  }
  if (list_options.contains(tcalo_is_lab))
    prologue->append_item(tai_label::create_for_label(static_cast<TAsmLabel*>(sym)));
  else if (sym->binding == AB_LOCAL)
    prologue->append_item(tai_symbol::start_local_symbol(sym, 0));
  else
    prologue->append_item(tai_symbol::start_global_symbol(sym, 0));
  if (list_options.contains(tcalo_weak))
    prologue->append_item(tai_directive::create_with_text(asd_weak_definition, sym->name_text().str()));
  list->section_count += prologue->section_count;
  list->move_list_to_front(*prologue);
  free_object(prologue);
  list->append_item(tai_symbol_end::create_for_symbol(sym));
}

TAsmList* ttai_typedconstbuilder::finalize_list(TAsmSymbol* sym, tdef* def, TAsmSectiontype section,
                                                const shortstring& section_name, std::int32_t alignment) {
  if (!finished) {
    seal_into_list(sym, def, section, section_name, alignment, options);
    finished = true;
  }
  return list;
}

TAsmSymbol* ttai_typedconstbuilder::make_boundary_symbol(const shortstring& base_name, TSymtable* owner,
                                                         ttcdeadstripsectionsymboloptions symbol_options,
                                                         bool is_start) {
  const shortstring name = compose_assembler_name(base_name, owner, is_start ? "START" : "END");
  const bool indirect = symbol_options.contains(tcdssso_use_indirect);
  const bool record = symbol_options.contains(tcdssso_register_asmsym) && active_module != nullptr;
  if (symbol_options.contains(tcdssso_define)) {
    TAsmSymbol* sym = current_asmdata->enter_plain_symbol_definition(
        name, AB_GLOBAL, indirect ? AT_DATA_FORCEINDIRECT : AT_DATA, void_pointer_type);
    if (record) active_module->add_defined_asm_symbol(sym);
    return sym;
  }
  TAsmSymbol* sym = current_asmdata->reference_external_symbol(name, AT_DATA, indirect);
  if (record) active_module->add_referenced_asm_symbol(sym);
  return sym;
}

TAsmSymbol* ttai_typedconstbuilder::make_start_symbol(const shortstring& base_name, TSymtable* owner,
                                                      ttcdeadstripsectionsymboloptions symbol_options) {
  return make_boundary_symbol(base_name, owner, symbol_options, true);
}

TAsmSymbol* ttai_typedconstbuilder::make_end_symbol(const shortstring& base_name, TSymtable* owner,
                                                    ttcdeadstripsectionsymboloptions symbol_options) {
  return make_boundary_symbol(base_name, owner, symbol_options, false);
}

namespace {

ttai_typedconstbuilder* create_typedconstbuilder(ttcasmlistoptions options) {
  return create<ttai_typedconstbuilder>(options);
}

}  // namespace

const ttai_typedconstbuilder_class ttai_typedconstbuilder_record{
    ttai_typedconstbuilder::static_class(), create_typedconstbuilder, ttai_typedconstbuilder::make_start_symbol,
    ttai_typedconstbuilder::make_end_symbol};
const ttai_typedconstbuilder_class* typed_const_builder_class = &ttai_typedconstbuilder_record;

}  // namespace qxc
