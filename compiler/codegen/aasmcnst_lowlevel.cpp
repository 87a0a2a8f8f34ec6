// The low-level typed-constant builder, the one every producer gets:
// position markers in the list stand where a nested anonymous record
// starts and where a placeholder's value goes.
#include "codegen/aasmcnst.h"

#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/symdef.h"

namespace qxc {

taggregateinformation* tlowlevelaggregateinformation::create_info(tdef* def, ttypedconstkind kind) {
  return create<tlowlevelaggregateinformation>(def, kind);
}

// Pairs the class reference with its factory, and the pointer below starts out at this record, so
// code that goes through the pointer gets the low-level aggregate information.
const taggregateinformation_class tlowlevelaggregateinformation_record{tlowlevelaggregateinformation::static_class(),
                                                                       tlowlevelaggregateinformation::create_info};
const taggregateinformation_class* aggregate_information_class = &tlowlevelaggregateinformation_record;

// Fills the reserved slot once. The type has to be the one the slot was made with, because the
// layout was already advanced for that type. The value goes in front of the marker before the
// marker is unlinked, since the marker is the only record of the position. Afterwards the marker
// is null and the placeholder is spent.
void tlowleveltypedconstplaceholder::replace(tai* item, tdef* item_def) {
  if (item_def != def) report_internal_error(2015091007);
  list->link_before(item, marker);
  list->unlink_item(marker);
  free_object(marker);
  marker = nullptr;
}

ttai_typedconstbuilder* ttai_lowleveltypedconstbuilder::create_builder(ttcasmlistoptions options) {
  return create<ttai_lowleveltypedconstbuilder>(options);
}

const ttai_typedconstbuilder_class* ttai_lowleveltypedconstbuilder::builder_class() const {
  return &ttai_lowleveltypedconstbuilder_record;
}

void ttai_lowleveltypedconstbuilder::seal_into_list(TAsmSymbol* sym, tdef* def, TAsmSectiontype section,
                                                    const shortstring& section_name, std::int32_t alignment,
                                                    ttcasmlistoptions list_options) {
  ttai_typedconstbuilder::seal_into_list(sym, def, section, section_name, alignment, list_options);
  // There the end boundary of a collected section points to itself, so
  // that the linker keeps a non-empty section.
  const tsystem system = target_system.system;
  if (list_options.contains(tcalo_vectorized_dead_strip_end) &&
      (is_darwin_family(system) || system == system_powerpc_aix || system == system_powerpc64_aix))
    list->append_item(tai_const::new_symbol_address(sym));
}

// Needs an open aggregate. The marker goes in through append_item rather than add_item_value, so
// it is not counted as a field. insert_before_aggregate later uses it to get back to this spot.
taggregateinformation* ttai_lowleveltypedconstbuilder::remember_aggregate_start() {
  auto* current = static_cast<tlowlevelaggregateinformation*>(current_aggregate());
  tai_marker* marker = tai_marker::create_of_kind(mark_Position);
  append_item(marker);
  current->anon_marker = marker;
  return current;
}

// Second half of remember_aggregate_start, which must have run for the same aggregate. Once the
// type is known, the padding it needs is put in front of the items already emitted, and the marker
// is consumed.
void ttai_lowleveltypedconstbuilder::insert_before_aggregate(tdef* def) {
  auto* current = static_cast<tlowlevelaggregateinformation*>(current_aggregate());
  if (current == nullptr || current->anon_marker == nullptr) report_internal_error(2014091401);
  // Also advances the aggregate's field state. A result of 4 puts four zero bytes before the
  // marker.
  const std::int64_t padding = current->prepare_next_field(def);
  for (std::int64_t i = 0; i < padding; ++i) list->link_before(tai_const::new_int8(0), current->anon_marker);
  list->unlink_item(current->anon_marker);
  free_object(current->anon_marker);
  current->anon_marker = nullptr;
}

// Reserves room for a value that is not known yet. It is allowed only inside an aggregate, outside
// an offset query and for a simple type, since exactly one item will take the marker's place.
ttypedconstplaceholder* ttai_lowleveltypedconstbuilder::add_value_placeholder(tdef* def) {
  if (current_aggregate() == nullptr || offset_query_active() || structured_kind_of(def) != tck_simple)
    report_internal_error(2015091001);
  tai_marker* marker = tai_marker::create_of_kind(mark_Position);
  // Passing the marker as a value of the type makes the layout count the field now, so later
  // fields get their offsets before replace runs.
  add_item_value(marker, def);
  return create<tlowleveltypedconstplaceholder>(list, marker, def);
}

// The entries are positional and must keep the order of the class record's members. Only the class
// and the factory are specific to this builder; the rest are the base class's static routines.
const ttai_typedconstbuilder_class ttai_lowleveltypedconstbuilder_record{
    ttai_lowleveltypedconstbuilder::static_class(),
    ttai_lowleveltypedconstbuilder::create_builder,
    ttai_typedconstbuilder::new_string_data_label,
    ttai_typedconstbuilder::new_data_label,
    ttai_typedconstbuilder::make_boundary_symbol,
    ttai_typedconstbuilder::make_start_symbol,
    ttai_typedconstbuilder::make_end_symbol,
    ttai_typedconstbuilder::string_header_offset,
    ttai_typedconstbuilder::dynarray_header_offset};
// Code that needs a fresh builder asks through this pointer, as add_pooled_shortstring_address
// does, so changing it changes the builder they get.
const ttai_typedconstbuilder_class* typed_const_builder_class = &ttai_lowleveltypedconstbuilder_record;

}  // namespace qxc
