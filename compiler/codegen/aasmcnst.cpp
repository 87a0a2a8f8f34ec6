// The typed-constant builder: typed-constant items, the state of open
// aggregates, the padding of records, the sealing of the data into a list
// (sections, symbols, indirect symbols, linker-collected sections) and the
// nested builders of internal data.
#include "codegen/aasmcnst.h"

#include <cstring>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Records and old-style objects: the aggregates made of fields.
bool tcb_is_record_or_object(tdef* def) {
  // A null type is allowed and counts as no record, so callers can pass the type of an aggregate
  // or value without testing it first.
  return def != nullptr && (def->def_kind == recorddef || (def->def_kind == objectdef && is_old_object_type(def)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Typed-constant items

void tai_abstracttypedconst::set_def(tdef* new_def) {
  // A type can be given only to a constant that has none; a second call is an error even with the
  // same type.
  if (def != nullptr) report_internal_error(2014080203);
  def = new_def;
}

// The constant owns the assembler item it wraps.
tai_simpletypedconst::~tai_simpletypedconst() { free_object(value); }

// The list owns its elements, so freeing an aggregate also frees the constants nested in it.
tai_aggregatetypedconst::tai_aggregatetypedconst(ttypedconstkind kind, tdef* def)
    : tai_abstracttypedconst(kind, def), values(TKZObjectList::construct_owning()) {}

tai_aggregatetypedconst::~tai_aggregatetypedconst() { free_object(values); }

// Moves on only while another element exists; after a false result the position is unchanged.
// current() is meant to be read after a true result.
bool tai_aggregatetypedconst::tadeenumerator::move_next() {
  if (position_ + 1 >= aggregate_->value_count()) return false;
  ++position_;
  return true;
}

tai_abstracttypedconst* tai_aggregatetypedconst::tadeenumerator::current() const {
  return aggregate_->value_at(position_);
}

tai_abstracttypedconst* tai_aggregatetypedconst::value_at(std::int32_t index) const {
  return static_cast<tai_abstracttypedconst*>(values->item_at(index));
}

// Replaces the values collected so far by one string item holding their bytes in order. Only
// strings and 8-bit constants can be joined: the constant 65 followed by the string "bc" becomes
// "Abc". Anything else is an internal error.
void tai_aggregatetypedconst::convert_to_string() {
  std::string joined;
  for (std::int32_t i = 0; i < value_count(); ++i) {
    tai_abstracttypedconst* value = value_at(i);
    if (value->kind != tck_simple || value->item_kind != ait_typedconst ||
        !value->is_a(tai_simpletypedconst::static_class()))
      report_internal_error(2014070103);
    tai* item = static_cast<tai_simpletypedconst*>(value)->value;
    if (item == nullptr) report_internal_error(2014070102);
    if (item->item_kind == ait_string) {
      auto* text = static_cast<tai_string*>(item);
      joined.append(text->bytes, static_cast<std::size_t>(text->length));
    } else if (item->item_kind == ait_const) {
      auto* constant = static_cast<tai_const*>(item);
      if (constant->const_type != aitconst_8bit) report_internal_error(2014070101);
      joined.push_back(static_cast<char>(constant->value));
    } else {
      report_internal_error(2014070102);
    }
  }
  // The bytes already have their own copy in joined, so the old values can go before the new item
  // is made.
  values->clear_all();
  // One byte more than the text, for a terminating zero that the item's length does not count.
  char* buffer = new char[joined.size() + 1];
  std::memcpy(buffer, joined.data(), joined.size());
  buffer[joined.size()] = '\0';
  values->append(create<tai_simpletypedconst>(
      tck_simple, nullptr, tai_string::create_from_buffer(buffer, static_cast<std::int32_t>(joined.size()))));
}

void tai_aggregatetypedconst::add_value(tai_abstracttypedconst* item) {
  // The item is the aggregate's from here on, also when it is refused.
  try {
    add_value_or_join(item);
  } catch (...) {
    free_object(item);
    throw;
  }
}

// Values are simply appended until the first string item arrives. From then on the aggregate is a
// string and holds exactly one item, into which later bytes are merged. For example, the 8-bit
// constant 72, the string "i" and the 8-bit constant 33 end as the single item "Hi!".
void tai_aggregatetypedconst::add_value_or_join(tai_abstracttypedconst* item) {
  const bool string_item = item->is_a(tai_simpletypedconst::static_class()) &&
                           static_cast<tai_simpletypedconst*>(item)->value != nullptr &&
                           static_cast<tai_simpletypedconst*>(item)->value->item_kind == ait_string;
  if (!is_string && !string_item) {
    values->append(item);
    return;
  }
  // Needed only at the change to a string, when earlier values may still be separate items.
  if (!is_string && value_count() > 0) convert_to_string();
  is_string = true;
  // The first string item is kept as it is and becomes the one that later values are merged into.
  if (value_count() == 0) {
    values->append(item);
    return;
  }
  if (value_count() != 1) report_internal_error(2014070104);
  auto* joined = static_cast<tai_string*>(static_cast<tai_simpletypedconst*>(value_at(0))->value);
  tai* added = item->is_a(tai_simpletypedconst::static_class()) ? static_cast<tai_simpletypedconst*>(item)->value
                                                                 : nullptr;
  // The old text is copied out first, because its buffer is deleted below before the new one takes
  // its place.
  std::string bytes(joined->bytes, static_cast<std::size_t>(joined->length));
  if (added != nullptr && added->item_kind == ait_string) {
    auto* text = static_cast<tai_string*>(added);
    bytes.append(text->bytes, static_cast<std::size_t>(text->length));
  } else if (added != nullptr && added->item_kind == ait_const &&
             static_cast<tai_const*>(added)->const_type == aitconst_8bit) {
    bytes.push_back(static_cast<char>(static_cast<tai_const*>(added)->value));
  } else {
    report_internal_error(2014070101);
  }
  char* buffer = new char[bytes.size() + 1];
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  // The item's buffer is released with delete[], so the text of a string item must come from an
  // array new, as it does here and in convert_to_string().
  delete[] joined->bytes;
  joined->bytes = buffer;
  joined->length = static_cast<std::int32_t>(bytes.size());
  // Only the bytes of the added item were kept, so the item itself is freed. This must stay the
  // last step: add_value() frees the item when an error is thrown earlier, and a second free would
  // follow.
  free_object(item);
}

// Goes straight to the list, without the joining of strings that add_value() does.
void tai_aggregatetypedconst::insert_value_at(tai_abstracttypedconst* item, std::int32_t index) {
  values->insert_at(index, item);
}

// The old element is fetched before its slot is overwritten, as it is the result of the call.
tai_abstracttypedconst* tai_aggregatetypedconst::replace_value_at(tai_abstracttypedconst* item, std::int32_t index) {
  tai_abstracttypedconst* old = value_at(index);
  values->set_item_at(index, item);
  return old;
}

// Only the view of the data changes, so a known old type must have the same byte size as the
// record; without an old type there is nothing to compare.
void tai_aggregatetypedconst::change_to_record(tdef* record_def) {
  if (def != nullptr && record_def->byte_size() != def->byte_size()) report_internal_error(2015122402);
  def = record_def;
  kind = tck_record;
}

// The length of a string aggregate is known only after its last value, so the char array type is
// set here. Other aggregates are left alone.
void tai_aggregatetypedconst::finish() {
  if (!is_string) return;
  if (value_count() != 1) report_internal_error(2014070105);
  auto* value = static_cast<tai_simpletypedconst*>(value_at(0));
  const auto* text = static_cast<tai_string*>(value->value);
  // Written directly to the field, because set_def() would refuse an item that already has a type.
  value->def = tarraydef::shared_array_of(char_type, text->length);
}

// ---------------------------------------------------------------------------
// Open aggregates

taggregateinformation::taggregateinformation(tdef* def, ttypedconstkind kind) : def(def), kind(kind) {}

// The function that taggregateinformation_record points to; push_aggregate() creates its entries
// through such a record, so another class of information can take the place of this one.
taggregateinformation* taggregateinformation::create_info(tdef* def, ttypedconstkind kind) {
  return create<taggregateinformation>(def, kind);
}

// Byte offset just behind the last field filled: a field at offset 8 with 4 bytes gives 12. Before
// the first field it is 0, so padding is then counted from the start of the record.
std::int64_t taggregateinformation::end_of_current_field() {
  tfieldvarsym* field = current_field;
  if (field == nullptr && current_index != -1) {
    auto* record = static_cast<tabstractrecorddef*>(def);
    field = static_cast<tfieldvarsym*>(record->member_table->symbols->item_at(current_index));
  }
  if (field == nullptr) return 0;
  return field->field_offset + field->var_def->byte_size();
}

// A name may be given only for a record whose fields are being made up as values arrive, and only
// once for each field.
void taggregateinformation::set_next_field_name(const shortstring& name) {
  if (!next_field_name.empty() || !anonymous) report_internal_error(2015071503);
  next_field_name = sstring<127>(name.view());
}

// Moves to the field the next value belongs to and returns the number of bytes to fill before it.
// After a 1-byte field at offset 0, a field at offset 4 gives 3. The field is the one chosen
// explicitly, a newly appended one in an anonymous record, or the next one in declaration order.
std::int64_t taggregateinformation::prepare_next_field(tdef* next_value_type) {
  if (next_field != nullptr) {
    // Computed before current_field changes, since end_of_current_field() reads that field.
    const std::int64_t padding = next_field->field_offset - end_of_current_field();
    current_field = next_field;
    return padding;
  }
  auto* record = static_cast<tabstractrecorddef*>(def);
  // Declaration order is not used for objects or for records with variant parts; there the caller
  // has to choose the field.
  if (def->def_kind == objectdef || record->member_table->has_variant_parts) report_internal_error(2014091202);
  // The field is appended before the search below, which then finds it with its offset already
  // assigned. The name is used up, so the next field needs its own.
  if (anonymous) {
    record->append_field(shortstring(next_field_name.view()), next_value_type);
    next_field_name = sstring<127>();
  } else if (!next_field_name.empty()) {
    report_internal_error(2015071501);
  }
  // Taken before the loop, which overwrites the current field and index that this value depends
  // on.
  const std::int64_t end = end_of_current_field();
  auto* symbols = record->member_table->symbols;
  for (std::int32_t i = current_index + 1; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    // Static fields and other members take no room in the record's data, so they are passed over.
    if (sym->sym_kind != fieldvarsym || sym->options.contains(sp_static)) continue;
    current_field = static_cast<tfieldvarsym*>(sym);
    current_index = i;
    return current_field->field_offset - end;
  }
  // More values than the record has fields.
  report_internal_error(2027010181);
  return 0;
}

const taggregateinformation_class taggregateinformation_record{taggregateinformation::static_class(),
                                                               taggregateinformation::create_info};

// ---------------------------------------------------------------------------
// The builder

ttai_typedconstbuilder::ttai_typedconstbuilder(ttcasmlistoptions options)
    : list(TAsmList::create_list()), options(options), query_offset(no_offset_query) {}

void ttai_typedconstbuilder::before_destruction() {
  // Freed in the middle of an address computation: a producer lost track.
  if (offset_query_active()) report_internal_error(2014062901);
  TObject::before_destruction();
}

ttai_typedconstbuilder::~ttai_typedconstbuilder() {
  free_object(aggregates);
  // The builder still owns its list after sealing, so users of the data must move the items to
  // another list before they free the builder.
  free_object(list);
}

// Decides which types need an open aggregate around their values. A shortstring is an array, while
// the other string types are simple; files and variants count as records. For a simple type
// push_aggregate() and pop_aggregate() do nothing.
ttypedconstkind ttai_typedconstbuilder::structured_kind_of(tdef* def) {
  // Some producers leave the type of a plain address unset.
  if (def == nullptr) return tck_simple;
  switch (def->def_kind) {
    case recorddef:
    case filedef:
    case variantdef:
      return tck_record;
    case objectdef:
      return is_old_object_type(def) ? tck_record : tck_simple;
    case procvardef:
      // A procedural variable that is more than a plain address is filled as a record, except for
      // block types, which stay simple.
      return !static_cast<tabstractprocdef*>(def)->is_plain_address() && !is_block_type(def) ? tck_record
                                                                                             : tck_simple;
    case arraydef:
      return is_dynamic_array_type(def) ? tck_simple : tck_array;
    case setdef:
      return is_small_set_type(def) ? tck_simple : tck_array;
    case stringdef:
      return is_shortstring_type(def) ? tck_array : tck_simple;
    default:
      return tck_simple;
  }
}

void ttai_typedconstbuilder::append_item(tai* item) { list->append_item(item); }

// Filling by whole bytes does not suit bit-packed records, so they get no padding here.
bool ttai_typedconstbuilder::record_gets_padding(tdef* def) {
  return tcb_is_record_or_object(def) && !static_cast<tabstractrecorddef*>(def)->uses_bit_packing();
}

// Null both before the first aggregate is opened and after the last one is closed, as the list of
// aggregates is created on demand.
taggregateinformation* ttai_typedconstbuilder::current_aggregate() const {
  if (aggregates == nullptr || aggregates->item_count() == 0) return nullptr;
  return static_cast<taggregateinformation*>(aggregates->last_pointer());
}

bool ttai_typedconstbuilder::offset_query_active() const { return query_offset != no_offset_query; }

// Needs an open record or object, which callers check first. A difference of zero or less writes
// nothing.
void ttai_typedconstbuilder::pad_before_next_field(tdef* def) {
  const std::int64_t padding = current_aggregate()->prepare_next_field(def);
  for (std::int64_t i = 0; i < padding; ++i) append_item(tai_const::new_int8(0));
}

void ttai_typedconstbuilder::add_item_value(tai* item, tdef* def) {
  // The item is the builder's from here on, also when it is refused.
  try {
    taggregateinformation* current = current_aggregate();
    const ttypedconstkind kind = structured_kind_of(def);
    // A structured value may be added as one item only inside an open aggregate of the same kind.
    if (kind != tck_simple && (current == nullptr || current->kind != kind)) report_internal_error(2014091001);
    // The parts of an address computation belong to one field, so no padding is written between
    // them while such a computation is active.
    if (current != nullptr && !offset_query_active() && record_gets_padding(current->def)) pad_before_next_field(def);
  } catch (...) {
    free_object(item);
    throw;
  }
  // Outside the try block on purpose: once appended, the item belongs to the list and the handler
  // must not free it.
  append_item(item);
}

// Fills the innermost aggregate up to the full size of its type: in a 16-byte record whose last
// field ends at 12, four zero bytes follow. The type must be that of the aggregate opened last, so
// aggregates have to be closed in reverse order.
void ttai_typedconstbuilder::pad_aggregate_to_end(tdef* def) {
  taggregateinformation* current = current_aggregate();
  if (current == nullptr) report_internal_error(2014091002);
  if (current->def != def) report_internal_error(2014091205);
  if (!record_gets_padding(def)) return;
  const std::int64_t padding = def->byte_size() - current->end_of_current_field();
  for (std::int64_t i = 0; i < padding; ++i) append_item(tai_const::new_int8(0));
}

void ttai_typedconstbuilder::push_aggregate(tdef* def, bool anonymous) {
  const ttypedconstkind kind = structured_kind_of(def);
  if (kind == tck_simple) return;
  if (aggregates == nullptr) {
    aggregates = TKZObjectList::construct_owning();
  } else if (taggregateinformation* current = current_aggregate(); current != nullptr) {
    // The alignment of an anonymous record is not settled until its fields are known, so inside
    // another record only its starting place is remembered. close_layout_record() deals with the
    // outer record later.
    if (anonymous && tcb_is_record_or_object(def)) {
      // The padding in front of the anonymous record waits for its alignment.
      if (tcb_is_record_or_object(current->def)) remember_aggregate_start();
    } else if (record_gets_padding(current->def)) {
      if (offset_query_active()) report_internal_error(2015073001);
      pad_before_next_field(def);
    }
  }
  // Appended only after the padding above, which must be worked out for the outer aggregate while
  // that is still the current one.
  aggregates->append(aggregate_information_class->create_info(def, kind));
}

// Mirrors push_aggregate(): simple types were never pushed. The list owns the entry, so a pointer
// taken from current_aggregate() is no longer valid after this call.
void ttai_typedconstbuilder::pop_aggregate(tdef* def, bool) {
  if (structured_kind_of(def) == tck_simple) return;
  pad_aggregate_to_end(def);
  aggregates->delete_at(aggregates->item_count() - 1);
}

// Overrides declaration order for the next value, which records with variant parts and objects
// depend on.
void ttai_typedconstbuilder::choose_next_field(tfieldvarsym* field) {
  taggregateinformation* current = current_aggregate();
  if (current == nullptr) report_internal_error(2014091206);
  current->next_field = field;
}

void ttai_typedconstbuilder::name_next_field(const shortstring& name) {
  taggregateinformation* current = current_aggregate();
  if (current == nullptr) report_internal_error(2015071502);
  // The added "$" makes the name "count" into "$count", so it cannot clash with a name written in
  // source.
  shortstring field_name("$");
  field_name.append(name.view());
  current->set_next_field_name(field_name);
}

// ---------------------------------------------------------------------------
// Layout records

trecorddef* ttai_typedconstbuilder::open_layout_record(const shortstring& name, std::int8_t packing,
                                                       std::int8_t record_alignment, std::int8_t min_record_alignment,
                                                       std::int8_t max_c_record_alignment) {
  // The same named layout (a string record of one length) is defined once
  // per module; later uses fill its fields.
  if (!name.empty()) {
    // Here the record already has its fields, so the packing and alignment arguments are not used
    // and the entry is not marked anonymous.
    if (ttypesym* existing = find_type_in_current_module(name); existing != nullptr) {
      if (existing->type_def == nullptr || existing->type_def->def_kind != recorddef)
        report_internal_error(2015071401);
      auto* record = static_cast<trecorddef*>(existing->type_def);
      open_aggregate(record);
      return record;
    }
  }
  trecorddef* record = crecorddef->construct_internal(name, packing, static_cast<std::uint8_t>(min_record_alignment),
                                                      static_cast<std::uint8_t>(max_c_record_alignment));
  record->member_table->record_alignment = static_cast<std::uint8_t>(record_alignment);
  // The new entry must be pushed first, as the next line marks whatever aggregate is then current;
  // the true passed here does not set the mark itself.
  push_aggregate(record, true);
  current_aggregate()->anonymous = true;
  return record;
}

trecorddef* ttai_typedconstbuilder::close_layout_record() {
  taggregateinformation* current = current_aggregate();
  if (current == nullptr || current->def->def_kind != recorddef) report_internal_error(2014080201);
  auto* record = static_cast<trecorddef*>(current->def);
  // Saved now because pop_aggregate() deletes the entry that current points to.
  const bool anonymous = current->anonymous;
  // The final size has to be fixed before the pop, which pads the data up to the size of the
  // record.
  if (anonymous) record->member_table->align_record_size();
  pop_aggregate(record, anonymous);
  if (anonymous) {
    // After the pop this is the enclosing aggregate. Only now is the inner record's layout
    // complete, so its place in the outer record can be settled.
    taggregateinformation* outer = current_aggregate();
    if (outer != nullptr && tcb_is_record_or_object(outer->def)) insert_before_aggregate(record);
  }
  return record;
}

// ---------------------------------------------------------------------------
// Sealing

void ttai_typedconstbuilder::seal_into_list(TAsmSymbol* sym, tdef*, TAsmSectiontype section,
                                            const shortstring& section_name, std::int32_t alignment,
                                            ttcasmlistoptions list_options) {
  if (list_options.contains(tcalo_apply_constalign)) alignment = bound_constant_alignment(alignment);
  // After a user error a producer may leave its aggregates open.
  if (current_aggregate() != nullptr && current_error_count() == 0) report_internal_error(2015072301);
  // The options for parts of a collected section are valid only through
  // seal_into_collected_section(), which sets this flag.
  if (!collected && (list_options.contains(tcalo_vectorized_dead_strip_start) ||
                     list_options.contains(tcalo_vectorized_dead_strip_item) ||
                     list_options.contains(tcalo_vectorized_dead_strip_end)))
    report_internal_error(2015110602);
  const bool darwin = is_darwin_family(target_system.system);
  if (list_options.contains(tcalo_no_dead_strip) && !darwin && section != sec_kzr) report_internal_error(2015101402);
  const auto align = static_cast<std::uint8_t>(alignment);
  // The data is already in the list, so everything that must precede it is gathered separately and
  // moved to the front at the end.
  TAsmList* prologue = TAsmList::create_list();
  // Three cases: data that can be kept or dropped by itself gets a cut marker and a section; a
  // plain new section gets the marker only where the target cannot smartlink by sections;
  // otherwise the data continues the current section and is only aligned.
  if (list_options.contains(tcalo_make_dead_strippable) || list_options.contains(tcalo_no_dead_strip)) {
    append_cut_marker_if_smartlinking(prologue);
    append_section_with_alignment(prologue, section, section_name, align, secorder_default);
  } else if (list_options.contains(tcalo_new_section)) {
    if (!target_system.flags.contains(tf_smartlink_sections)) append_cut_marker_if_smartlinking(prologue);
    // A section directive that continues a section opened before does not
    // align, so the data is aligned by an item of its own.
    append_section_with_alignment(prologue, section, section_name, align, secorder_default);
  } else {
    prologue->append_item(alignment_item_class->create_with_alignment(align));
  }
  if (list_options.contains(tcalo_no_dead_strip) && darwin && (section < sec_objc_class || section > sec_objc_protolist))
    prologue->append_item(tai_directive::create_with_text(asd_reference, sym->name_text().str()));
  // With this option the symbol must really be a TAsmLabel, as the cast is not checked.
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
  // Comes after all the data, so it marks where the symbol's data ends.
  list->append_item(tai_symbol_end::create_for_symbol(sym));
}

void ttai_typedconstbuilder::add_indirect_symbol(TAsmSymbol* sym, tdef* def, TAsmSectiontype section,
                                                 const shortstring& section_name, std::int32_t,
                                                 ttcasmlistoptions list_options) {
  // Applies only on request, and only to common or global data symbols. The result is a second
  // symbol with the same name but AB_INDIRECT binding, whose data is a pointer to the first.
  if (!list_options.contains(tcalo_data_force_indirect)) return;
  if ((sym->binding != AB_COMMON && sym->binding != AB_GLOBAL) || sym->symbol_type != AT_DATA) return;
  tdef* pointer = tpointerdef::shared_pointer_to(def);
  // The qualified call reads the name without counting a use, should the symbol be a label.
  const shortstring name = sym->TKZHashObject::name_text();
  TAsmSymbol* indirect = current_asmdata->enter_plain_symbol_definition(name, AB_INDIRECT, AT_DATA, pointer);
  // The nested builder gets only tcalo_new_section. Without tcalo_data_force_indirect its own
  // finalize_list() stops at the first test here, so the pointer does not get an indirect symbol
  // in turn.
  ttai_typedconstbuilder* builder = builder_class()->create_builder(ttcasmlistoptions{tcalo_new_section});
  builder->add_item_value(tai_const::new_symbol_address(sym), pointer);
  const shortstring indirect_section =
      section == sec_rodata ? section_name : lowercase_shortstring(indirect->TKZHashObject::name_text());
  TAsmList* data = builder->finalize_list(indirect, pointer, sec_rodata, indirect_section, pointer->natural_alignment());
  TAsmList* target = current_asmdata->lists[al_indirectglobals];
  target->section_count += data->section_count;
  // The count moves along with the items, so the emptied list must not claim the sections any
  // longer.
  data->section_count = 0;
  target->append_list(*data);
  free_object(builder);
  if (!is_windows_family(target_system.system) && active_module != nullptr)
    active_module->add_defined_asm_symbol_name(indirect->TKZHashObject::name_text(), AB_INDIRECT, AT_DATA);
}

TAsmList* ttai_typedconstbuilder::finalize_list(TAsmSymbol* sym, tdef* def, TAsmSectiontype section,
                                                const shortstring& section_name, std::int32_t alignment) {
  // Sealing happens once. Later calls return the same list and ignore their arguments; the builder
  // remains the owner of that list.
  if (!finished) {
    seal_into_list(sym, def, section, section_name, alignment, options);
    add_indirect_symbol(sym, def, section, section_name, alignment, options);
    finished = true;
  }
  return list;
}

// ---------------------------------------------------------------------------
// Linker-collected sections

bool ttai_typedconstbuilder::target_collects_sections(const shortstring&, TSymtable*, shortstring&) { return false; }

void ttai_typedconstbuilder::seal_into_collected_section(tdef* def, const shortstring& base_name,
                                                         const shortstring& item_name, TSymtable* owner,
                                                         std::int32_t alignment, ttcasmlistoptions list_options) {
  // Has to be set before seal_into_list(), which refuses the start, item and end options
  // otherwise.
  collected = true;
  shortstring section_name;
  const bool target_named = target_collects_sections(base_name, owner, section_name);
  ttcdeadstripsectionsymboloptions symbol_options{tcdssso_define};
  if (list_options.contains(tcalo_is_public_asm)) symbol_options.include(tcdssso_register_asmsym);
  if (list_options.contains(tcalo_data_force_indirect)) symbol_options.include(tcdssso_use_indirect);
  TAsmSymbol* sym = nullptr;
  if (list_options.contains(tcalo_vectorized_dead_strip_start)) {
    // The start and end parts only mark the borders of the section, so they take no item name; an
    // item part puts its name into symbol and section.
    if (!item_name.empty()) report_internal_error(2015110801);
    sym = builder_class()->make_start_symbol(base_name, owner, symbol_options);
    // The digits in "1_START", "2_" plus the item name and "3_END" make the section names sort
    // with the start first, the items between and the end last.
    if (!target_named) section_name = compose_assembler_name(base_name, owner, "1_START");
  } else if (list_options.contains(tcalo_vectorized_dead_strip_end)) {
    if (!item_name.empty()) report_internal_error(2015110802);
    sym = builder_class()->make_end_symbol(base_name, owner, symbol_options);
    if (!target_named) section_name = compose_assembler_name(base_name, owner, "3_END");
  } else if (list_options.contains(tcalo_vectorized_dead_strip_item)) {
    sym = current_asmdata->enter_plain_symbol_definition(
        compose_assembler_name(base_name, owner, item_name), AB_GLOBAL,
        list_options.contains(tcalo_data_force_indirect) ? AT_DATA_FORCEINDIRECT : AT_DATA, void_pointer_type);
    if (list_options.contains(tcalo_is_public_asm) && active_module != nullptr)
      active_module->add_defined_asm_symbol(sym);
    if (!target_named) {
      shortstring suffix("2_");
      suffix.append(item_name.view());
      section_name = compose_assembler_name(base_name, owner, suffix);
    }
    list_options.exclude(tcalo_vectorized_dead_strip_item);
  } else {
    // Sealing into a collected section names the part of it.
    report_internal_error(2027010182);
  }
  if (active_module != nullptr) active_module->linker_collected_symbols.push_back(sym->TKZHashObject::name_text());
  // A section named by the target is passed as sec_user so that its name is kept apart from the
  // ordinary data sections.
  seal_into_list(sym, def, target_named ? sec_user : sec_data, section_name, alignment, list_options);
}

TAsmList* ttai_typedconstbuilder::finalize_collected_list(tdef* def, const shortstring& base_name,
                                                          const shortstring& item_name, TSymtable* owner,
                                                          std::int32_t alignment) {
  // Shares the finished flag with finalize_list(), so a builder is sealed in one of the two ways,
  // not both.
  if (!finished) {
    seal_into_collected_section(def, base_name, item_name, owner, alignment, options);
    finished = true;
  }
  return list;
}

// Definition and reference compose the same name, ending in START or END, so code that walks the
// section can refer to borders defined elsewhere. Only with tcdssso_define is a symbol defined;
// otherwise an external one is referenced, and the module records it accordingly.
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
  // Goes through the class reference, so the builder class installed for the target decides how
  // the symbol is made.
  return typed_const_builder_class->make_boundary_symbol(base_name, owner, symbol_options, true);
}

TAsmSymbol* ttai_typedconstbuilder::make_end_symbol(const shortstring& base_name, TSymtable* owner,
                                                    ttcdeadstripsectionsymboloptions symbol_options) {
  return typed_const_builder_class->make_boundary_symbol(base_name, owner, symbol_options, false);
}

// ---------------------------------------------------------------------------
// Internal data

TAsmLabel* ttai_typedconstbuilder::new_data_label() {
  TAsmLabel* label = nullptr;
  // Cut into pieces, the module's data is reached across them by name.
  if (current_settings.module_switches.contains(cs_create_smart) &&
      target_system.flags.contains(tf_smartlink_library) && !target_system.flags.contains(tf_smartlink_sections))
    current_asmdata->create_data_label(label);
  else
    current_asmdata->create_local_data_label(label);
  return label;
}

TAsmLabel* ttai_typedconstbuilder::new_string_data_label() {
  // Only Darwin targets use a module-local label for strings; the others share the choice made for
  // ordinary data.
  if (!is_darwin_family(target_system.system)) return typed_const_builder_class->new_data_label();
  TAsmLabel* label = nullptr;
  current_asmdata->create_module_local_data_label(label);
  return label;
}

// A null result means this builder has not yet placed internal data in a section of that kind.
ttcinternalsection* ttai_typedconstbuilder::internal_section_entry(TAsmSectiontype section) {
  for (ttcinternalsection& entry : internal_sections)
    if (entry.section_type == section) return &entry;
  return nullptr;
}

void ttai_typedconstbuilder::start_internal_data(TAsmList* target_list, TAsmSectiontype section,
                                                 const shortstring& section_name, ttai_typedconstbuilder*& builder,
                                                 TAsmLabel*& label) {
  // Only one piece of internal data can be open at a time. The field stays set until
  // finish_internal_data() resets it, so each start needs its finish before the next.
  if (internal_section != sec_none) report_internal_error(2016082801);
  internal_section = section;
  label = nullptr;
  ttcasmlistoptions nested_options{tcalo_is_lab, tcalo_new_section};
  const bool smart = current_settings.module_switches.contains(cs_create_smart);
  if (internal_section_entry(section) == nullptr) {
    bool own_section = false;
    if (smartlink_by_sections()) {
      own_section = true;
    } else if (smart && target_system.flags.contains(tf_smartlink_library)) {
      // With smartlinking by library only the first internal section gets the option; the test
      // works because the new entry is pushed further down.
      own_section = internal_sections.empty();
    }
    if (own_section) {
      nested_options.include(tcalo_make_dead_strippable);
      if (is_darwin_family(target_system.system)) label = builder_class()->new_string_data_label();
    }
    internal_sections.push_back(ttcinternalsection{shortstring(), section});
  }
  // All internal data of a builder goes to one list.
  if (internal_list == nullptr) {
    // The first internal data of a smartlinked builder gets a string data label, unless the Darwin
    // case above has already made one.
    if (smart && label == nullptr) label = builder_class()->new_string_data_label();
    internal_list = target_list;
  }
  // A null list is refused even on the first call, where internal_list has just been set from it.
  if (target_list == nullptr || target_list != internal_list) report_internal_error(2015032101);
  if (label == nullptr) label = builder_class()->new_data_label();
  // Looked up after the push above, so an entry exists by now.
  ttcinternalsection* entry = internal_section_entry(section);
  if (entry->section_name.empty()) {
    // Without a given name the section is called after the label, and name_text() also counts as a
    // use of that label. Later data of the same kind may leave the name empty or must repeat it.
    entry->section_name = section_name.empty() ? label->name_text() : section_name;
  } else if (!section_name.empty() && section_name != entry->section_name) {
    report_internal_error(2015032401);
  }
  builder = builder_class()->create_builder(nested_options);
}

// Takes the builder and label from start_internal_data(). It seals the data, moves it to the
// shared list and frees the builder, so the caller must not use the builder afterwards.
void ttai_typedconstbuilder::finish_internal_data(ttai_typedconstbuilder* builder, TAsmLabel* label, tdef* def,
                                                  std::int32_t alignment) {
  const ttcinternalsection* entry = internal_section_entry(internal_section);
  if (entry == nullptr) report_internal_error(2027010183);
  TAsmList* data = builder->finalize_list(label, def, internal_section, entry->section_name, alignment);
  internal_list->section_count += data->section_count;
  data->section_count = 0;
  internal_list->append_list(*data);
  free_object(builder);
  // Cleared last, because the lookup and the sealing above still need the section kind.
  internal_section = sec_none;
}

// Installs the low-level classes that aggregates and builders are made through. It must run before
// push_aggregate() or the label and boundary symbol functions, which use these references without
// a test.
void aasmcnst_initialisation() {
  aggregate_information_class = &tlowlevelaggregateinformation_record;
  typed_const_builder_class = &ttai_lowleveltypedconstbuilder_record;
}

}  // namespace qxc
