// The typed-constant builder's values of the run-time layout: string
// records, dynamic arrays, short strings, character data, GUIDs, routine
// addresses, pooled literals, and the offset queries.
#include "codegen/aasmcnst.h"

#include <cstring>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/msgidx.h"
#include "driver/widechars.h"
#include "modules/fmodule.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Strings and dynamic arrays

shortstring ttai_typedconstbuilder::string_record_name(tstringtype kind, bool winlike, std::int64_t length) {
  // The length is part of the name because the character array, and so the record type, differs
  // with it. An ansistring of 5 characters gives "ansistrrec5"; add_string_record_header puts a
  // "$" in front.
  const char* base = nullptr;
  switch (kind) {
    case st_ansistring: base = "ansistrrec"; break;
    case st_unicodestring: base = "unicodestrrec"; break;
    // A wide string that is not winlike has the same layout as a unicode string, so it shares that
    // record name.
    case st_widestring: base = winlike ? "widestrrec" : "unicodestrrec"; break;
    default: report_internal_error(2014080402);
  }
  shortstring name(base);
  name.append(std::to_string(length));
  return name;
}

// Distance from the symbol to the first character. Zero means that a label can be placed right at
// the characters. On Darwin the symbol stands at the start of the record instead, and references
// add this offset.
std::int64_t ttai_typedconstbuilder::string_header_offset(tstringtype kind, bool winlike) {
  if (!is_darwin_family(target_system.system)) return 0;
  switch (kind) {
    case st_ansistring:
    case st_unicodestring:
      // Two words and a 32-bit filler make 8 bytes, followed by two pointer-sized fields: 24 with
      // 8-byte pointers. This must match the fields written by add_string_record_header, which
      // compares the two.
      return 2 * build_pointer_size + 8;
    case st_widestring:
      // The winlike form gets a label at its characters on Darwin as well; add_unicodestring_data
      // depends on this.
      return winlike ? 0 : 2 * build_pointer_size + 8;
    default:
      return 0;
  }
}

// Covers the two pointer-sized fields that add_dynarray_data writes before the elements, 16 bytes
// when each takes 8. Elsewhere than on Darwin a label marks the elements and no offset is needed.
std::int64_t ttai_typedconstbuilder::dynarray_header_offset() {
  if (!is_darwin_family(target_system.system)) return 0;
  return ptr_sint_type->byte_size() + ptr_sint_type->byte_size();
}

namespace {

// Null gives false, and of the object types only the old style counts, because only these types
// can be stepped through by field name in an offset path.
bool tcb_strings_is_record_or_object(tdef* def) {
  return def != nullptr && (def->def_kind == recorddef || (def->def_kind == objectdef && is_old_object_type(def)));
}

// A label named like the given one with the suffix appended, of the same
// binding and type: the data symbol of a record whose label sits inside it.
TAsmLabel* tcbs_suffixed_label(TAsmLabel* label, const char* suffix) {
  shortstring name = label->TKZHashObject::name_text();
  name.append(suffix);
  TAsmLabel* renamed = create<TAsmLabel>(current_asmdata->symbol_dictionary, name, label->binding,
                                         label->symbol_type, label->label_number, label->label_type);
  // Its definition is written even though nothing refers to it by name: the
  // record's size is measured from it.
  renamed->count_reference();
  return renamed;
}

// The bytes of the layout record emitted so far at the current level.
std::int64_t tcbs_emitted_size(taggregateinformation* current) {
  // With no aggregate open there is nothing to measure, so the size is 0.
  return current == nullptr ? 0 : current->end_of_current_field();
}

}  // namespace

// The label and offset come from one of the string data routines, so the address lands on the
// characters whether they have their own label or are reached by an offset. The unnamed parameters
// play no part; the string kind alone decides the type of the item.
void ttai_typedconstbuilder::add_symbol_address_typed(const tasmlabofs& ll, std::int64_t, tstringtype kind,
                                                      bool winlike, tdef*) {
  tdef* string_def = nullptr;
  switch (kind) {
    case st_ansistring: string_def = default_ansistring_type; break;
    case st_unicodestring: string_def = unicodestring_type; break;
    case st_widestring: string_def = winlike ? widestring_type : unicodestring_type; break;
    default: report_internal_error(2015122101);
  }
  add_item_value(tai_const::new_symbol_address_plus_offset(ll.lab, ll.ofs), string_def);
}

// Starts a dynamic array's record and leaves it open: the caller adds the elements and then calls
// add_high_bound, which fills the placeholder and closes the record. The result locates the first
// element. The label parameter may be changed on return, and it is the returned label that has to
// name the whole record.
tasmlabofs ttai_typedconstbuilder::add_dynarray_data(tdef* element_def, TAsmLabel*& label,
                                                     ttypedconstplaceholder*& high_placeholder) {
  open_layout_record(shortstring(), 1, 8, 1, 1);
  add_item_value(tai_const::new_pointer_sized_value(-1), ptr_sint_type);
  high_placeholder = add_value_placeholder(ptr_sint_type);
  const std::int64_t header = dynarray_header_offset();
  tasmlabofs result;
  if (header == 0) {
    // A label takes no bytes: it adds no field to the layout record.
    (void)element_def;
    append_item(create<tai_label>(label));
    result.lab = label;
    result.ofs = 0;
    // The original label now sits inside the record, so the record's own start needs another
    // symbol.
    label = tcbs_suffixed_label(label, "$dynarrlab");
  } else {
    result.lab = label;
    result.ofs = tcbs_emitted_size(current_aggregate());
    // Catches a header that was changed here without changing dynarray_header_offset, which would
    // make references miss the first element.
    if (result.ofs != header) report_internal_error(2018020601);
  }
  return result;
}

// Completes what add_dynarray_data began, once the number of elements is known. The field holds
// the highest index, not the count: 3 elements store 2, and an empty array stores -1.
trecorddef* ttai_typedconstbuilder::add_high_bound(tdef*, std::int64_t element_count,
                                                   ttypedconstplaceholder* high_placeholder) {
  // The type must equal the one given to add_value_placeholder, or the replacement is rejected.
  high_placeholder->replace(tai_const::new_pointer_sized_value(element_count - 1),
                            ptr_sint_type);
  return close_layout_record();
}

// Writes the fields in front of the characters and leaves the record open, so the caller adds the
// character array and closes it. As in add_dynarray_data, the result locates the payload while the
// label parameter comes back as the symbol for the whole record.
tasmlabofs ttai_typedconstbuilder::add_string_record_header(tstringtype kind, std::int64_t length,
                                                            std::uint16_t code_page, TAsmLabel*& label) {
  shortstring name("$");
  name.append(string_record_name(kind, false, length).view());
  open_layout_record(name, 1, 8, 1, 1);
  std::int64_t element_size = 0;
  switch (kind) {
    case st_ansistring: element_size = 1; break;
    // The size of one character unit in bytes, stored next to the code page.
    case st_unicodestring: element_size = 2; break;
    default: report_internal_error(2014080401);
  }
  add_item_value(tai_const::new_int16(code_page), word_type);
  add_item_value(tai_const::new_int16(element_size), word_type);
  // Fills the space after the two words, so the pointer-sized fields start at offset 8.
  add_item_value(tai_const::new_int32(0), ulong_type);
  add_item_value(tai_const::new_pointer_sized_value(-1), ptr_sint_type);
  // The length counts character units and leaves out the terminator.
  add_item_value(tai_const::new_pointer_sized_value(length), ptr_sint_type);
  const std::int64_t header = string_header_offset(kind, false);
  tasmlabofs result;
  if (header == 0) {
    // A label takes no bytes: it adds no field to the layout record.
    append_item(create<tai_label>(label));
    result.lab = label;
    result.ofs = 0;
    label = tcbs_suffixed_label(label, "$strlab");
  } else {
    result.lab = label;
    result.ofs = tcbs_emitted_size(current_aggregate());
    // Keeps string_header_offset in step with the fields above.
    if (result.ofs != header) report_internal_error(2012051701);
  }
  return result;
}

// Builds the constant with a separate nested builder, so this builder's open aggregates are not
// touched. The caller gets the location of the characters and can pass it to
// add_symbol_address_typed.
tasmlabofs ttai_typedconstbuilder::add_ansistring_data(TAsmList* target_list, const char* chars,
                                                       std::int64_t length, std::uint16_t code_page) {
  ttai_typedconstbuilder* nested = nullptr;
  TAsmLabel* label = nullptr;
  start_internal_data(target_list, sec_rodata_norel, shortstring(), nested, label);
  const tasmlabofs result = nested->add_string_record_header(st_ansistring, length, code_page, label);
  // One more than the length, for the terminating zero: "hello" has length 5 and takes 6
  // characters.
  tdef* characters = tarraydef::shared_array_of(char_type, length + 1);
  nested->open_aggregate(characters);
  char* buffer = new char[length + 1];
  // With length 0 the source is not read, and only the terminator is emitted.
  if (length > 0) std::memcpy(buffer, chars, static_cast<std::size_t>(length));
  buffer[length] = '\0';
  nested->add_item_value(tai_string::create_from_buffer(buffer, static_cast<std::int32_t>(length + 1)),
                         characters);
  nested->close_aggregate(characters);
  trecorddef* record = nested->close_layout_record();
  // The label here may be the suffixed one that add_string_record_header put in its place, while
  // the result still names the characters.
  finish_internal_data(nested, label, record, bound_constant_alignment(void_pointer_type->natural_alignment()));
  return result;
}

// Emits one of two layouts. The winlike form has just a 32-bit size before the text and does not
// use the code page; the other form has the full string header. The character array and the
// closing steps are shared.
tasmlabofs ttai_typedconstbuilder::add_unicodestring_data(TAsmList* target_list, const _tcompilerwidestring* text,
                                                          std::uint16_t code_page, bool winlike) {
  ttai_typedconstbuilder* nested = nullptr;
  TAsmLabel* label = nullptr;
  start_internal_data(target_list, sec_rodata_norel, shortstring(), nested, label);
  const std::int64_t length = widestring_unit_count(text);
  tasmlabofs result;
  if (winlike) {
    shortstring name("$");
    name.append(string_record_name(st_widestring, true, length).view());
    nested->open_layout_record(name, 4, 4, static_cast<std::int8_t>(target_system.default_alignment.record_align_min),
                               static_cast<std::int8_t>(target_system.default_alignment.max_c_record_align));
    // This size is in bytes, unlike the unit count in the other header: 3 characters of 2 bytes
    // store 6, without the terminator.
    nested->add_item_value(tai_const::new_int32(length * widechar_type->byte_size()), longint_type);
    // The label is placed directly at the characters below, which is right only while references
    // add no offset.
    if (string_header_offset(st_widestring, true) != 0) report_internal_error(2015031502);
    nested->append_item(create<tai_label>(label));
    result.lab = label;
    result.ofs = 0;
    label = tcbs_suffixed_label(label, "$strlab");
  } else {
    result = nested->add_string_record_header(st_unicodestring, length, code_page, label);
  }
  // The units are written as 16-bit items, so any other character size would not match the array
  // type.
  if (widechar_type->byte_size() != 2) report_internal_error(200904271);
  tdef* characters = tarraydef::shared_array_of(widechar_type, length + 1);
  nested->open_aggregate(characters);
  // Each unit is a separate 16-bit item rather than part of a byte string. The zero after the loop
  // fills the last of the length + 1 elements.
  for (std::int64_t i = 0; i < length; ++i)
    nested->add_item_value(tai_const::new_int16(widestring_unit_at(text, i)), widechar_type);
  nested->add_item_value(tai_const::new_int16(0), widechar_type);
  nested->close_aggregate(characters);
  trecorddef* record = nested->close_layout_record();
  finish_internal_data(nested, label, record, bound_constant_alignment(void_pointer_type->natural_alignment()));
  return result;
}

// Emits the value through the record type's own fields, selecting each field before its value so
// that the layout follows the declaration. The last part is an array and needs a nested aggregate,
// closed before the record.
void ttai_typedconstbuilder::add_guid(const tguid& guid) {
  trecorddef* record = guid_record_type;
  open_aggregate(record);
  // The lookup includes ancestors. A name that is absent or is not a field stops with an internal
  // error, as the value would have no place to go.
  auto field_named = [record](const char* name) -> tfieldvarsym* {
    tsym* sym = lookup_member_in_ancestors(record, shortstring(name));
    if (sym == nullptr || sym->sym_kind != fieldvarsym) report_internal_error(2027010200);
    return static_cast<tfieldvarsym*>(sym);
  };
  choose_next_field(field_named("DATA1"));
  add_item_value(tai_const::new_int32(guid.data1), ulong_type);
  choose_next_field(field_named("DATA2"));
  add_item_value(tai_const::new_int16(guid.data2), word_type);
  choose_next_field(field_named("DATA3"));
  add_item_value(tai_const::new_int16(guid.data3), word_type);
  tfieldvarsym* data4 = field_named("DATA4");
  choose_next_field(data4);
  open_aggregate(data4->var_def);
  for (std::uint8_t value : guid.data4) add_item_value(tai_const::new_int8(value), byte_type);
  close_aggregate(data4->var_def);
  close_aggregate(record);
}

// Emits a pointer to a short string and shares the data between equal texts. The first request for
// a text writes the data to the typed constants list; later ones find the label in the pool and
// emit just the address.
void ttai_typedconstbuilder::add_pooled_shortstring_address(const shortstring& text) {
  THashSet* pool = current_asmdata->get_constant_pool(sp_shortstr);
  const std::string_view bytes = text.view();
  // The key is the bytes with their count, so the texts are compared by content, and a new entry
  // has no data yet.
  THashSetItem* entry = pool->look_up_or_insert(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (entry->data == nullptr) {
    TAsmLabel* label = nullptr;
    current_asmdata->create_data_label(label);
    ttai_typedconstbuilder* pooled = typed_const_builder_class->create_builder(
        ttcasmlistoptions{tcalo_is_lab, tcalo_make_dead_strippable, tcalo_apply_constalign});
    const std::int64_t length = static_cast<std::int64_t>(bytes.size());
    // Adds a length byte in front and a zero at the end: "abc" becomes 3, 'a', 'b', 'c', 0, which
    // is 5 bytes.
    tdef* whole = tarraydef::shared_array_of(char_type, length + 2);
    pooled->open_aggregate(whole);
    char* buffer = new char[length + 2];
    buffer[0] = static_cast<char>(length);
    if (length > 0) std::memcpy(buffer + 1, bytes.data(), bytes.size());
    buffer[length + 1] = '\0';
    pooled->add_item_value(tai_string::create_from_buffer(buffer, static_cast<std::int32_t>(length + 2)), whole);
    pooled->close_aggregate(whole);
    TAsmList* data = pooled->finalize_list(label, whole, sec_rodata_norel, label->name_text(),
                                           bound_constant_alignment(8));
    // The list was obtained from the nested builder, so its items are handed over before that
    // builder is freed.
    current_asmdata->lists[al_typedconsts]->append_list(*data);
    free_object(pooled);
    // Marks the text as emitted; without this the next request would write the data again.
    entry->data = label;
  }
  add_item_value(tai_const::new_symbol_address_plus_offset(static_cast<TAsmLabel*>(entry->data), 0),
                 char_pointer_type);
}

// Writes the text in place as a length byte and its characters, and returns the array type that
// was used. There is no trailing zero in the data: "abc" takes 4 bytes, and an empty text is the
// single byte 0.
tdef* ttai_typedconstbuilder::add_shortstring(const shortstring& text) {
  const std::int64_t length = text.length();
  tdef* whole = tarraydef::shared_array_of(char_type, length + 1);
  open_aggregate(whole);
  add_item_value(tai_const::new_int8(length), byte_type);
  if (length > 0) {
    tdef* characters = tarraydef::shared_array_of(char_type, length);
    char* buffer = new char[length + 1];
    std::memcpy(buffer, text.view().data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    // The count leaves out the buffer's final zero, so the item fits the array of exactly length
    // characters.
    add_item_value(tai_string::create_from_buffer(buffer, static_cast<std::int32_t>(length)), characters);
  }
  close_aggregate(whole);
  return whole;
}

// Emits length + 1 characters and returns their array type. With copy set, the caller keeps its
// buffer. Without it, the buffer is taken over and must come from new[], because the empty case
// deletes it here.
tdef* ttai_typedconstbuilder::add_pchar_data(char* chars, std::int64_t length, bool copy) {
  tdef* whole = tarraydef::shared_array_of(char_type, length + 1);
  open_aggregate(whole);
  if (length == 0) {
    // An empty text still needs its terminator, so the array has one zero character.
    add_item_value(tai_const::new_int8(0), char_type);
    if (!copy) delete[] chars;
  } else {
    char* buffer = chars;
    if (copy) {
      buffer = new char[length + 1];
      // Reads one character past the length, so a non-empty source must hold its terminator too.
      std::memcpy(buffer, chars, static_cast<std::size_t>(length + 1));
    }
    add_item_value(tai_string::create_from_buffer(buffer, static_cast<std::int32_t>(length + 1)), whole);
  }
  close_aggregate(whole);
  return whole;
}

// ---------------------------------------------------------------------------
// Addresses and ordinals

void ttai_typedconstbuilder::add_symbol_address(TAsmSymbol* sym, std::int64_t offset, tdef* def) {
  add_item_value(tai_const::new_symbol_address_plus_offset(sym, offset), def);
}

void ttai_typedconstbuilder::add_routine_address(tprocdef* routine) {
  // The address is marked as a function symbol and typed as a procedural variable that matches the
  // routine, then goes through the routine-specific path instead of plain add_item_value.
  add_routine_address_item(tai_const::new_address_of_typed_named_symbol(routine->assembler_name(), AT_FUNCTION, 0),
                           tprocvardef::shared_procvar_for(routine));
}

// The width comes from the type, not from the value, so the item fills exactly the room the layout
// gives it. Sizes other than 1, 2, 4 and 8, such as 3, stop with an internal error.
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

// ---------------------------------------------------------------------------
// Offset queries

void ttai_typedconstbuilder::start_offset_query(tdef* def) {
  // A query collects the offset of one address expression: start it, add indexes and fields, then
  // finish with one of the offset_end routines, which emits the item. Queries do not nest, since
  // there is one query_offset.
  if (offset_query_active()) report_internal_error(2014062101);
  taggregateinformation* current = current_aggregate();
  // The padding has to be in place before the address item that ends the query.
  if (current != nullptr && record_gets_padding(current->def)) pad_before_next_field(def);
  query_offset = 0;
}

// Moves the offset by (index - low bound) * element size. For an array starting at 1 with 8-byte
// elements, index 4 adds 24. An index whose offset cannot be held is reported and leaves
// query_offset as it was.
void ttai_typedconstbuilder::offset_add_array_index(tdef* array_def, const Tconstexprint& index) {
  // These defaults serve strings, which are indexed by byte from 0: index 5 moves the offset by 5.
  std::int64_t element_size = 1;
  std::int64_t low_bound = 0;
  if (array_def != nullptr && array_def->def_kind == arraydef) {
    if (is_bitpacked_array_type(array_def)) {
      emit_message(parser_e_dynamic_arrays_cannot_packed);
    } else {
      auto* array = static_cast<tarraydef*>(array_def);
      element_size = array->element_byte_size();
      low_bound = array->low_range;
    }
  } else if (array_def == nullptr || array_def->def_kind != stringdef) {
    emit_message(parser_e_illegal_expression);
  }
  const Tconstexprint distance = constexprint_subtract(index, constexprint_from_int64(low_bound));
  // The distance is read as a signed value below, so an unsigned one above INT64_MAX has to be
  // refused first.
  const bool fits_int64 =
      !distance.overflow && (distance.is_signed || distance.uvalue <= static_cast<std::uint64_t>(INT64_MAX));
  if (!fits_int64) {
    emit_message3(type_e_range_check_error_while, constexprint_to_text(distance).view(), "-9223372036854775808",
                  "9223372036854775807");
    return;
  }
  // Elements of no size (an array of empty records) move no offset.
  if (element_size == 0) return;
  // The product and the sum are checked themselves: a bound on the index
  // alone lets a large element size carry the offset out of range.
  const std::int64_t d = distance.svalue;
  std::int64_t moved = 0;
  std::int64_t sum = 0;
  // Works on locals, so query_offset changes only when both steps fit.
  if (!__builtin_mul_overflow(element_size, d, &moved) && !__builtin_add_overflow(query_offset, moved, &sum)) {
    query_offset = sum;
    return;
  }
  // For the message, the highest usable index is the low bound plus the number of whole elements
  // that fit between the current offset and INT64_MAX.
  const Tconstexprint room =
      constexprint_subtract(constexprint_from_int64(INT64_MAX), constexprint_from_int64(query_offset));
  const Tconstexprint upper = constexprint_add(constexprint_from_int64(low_bound),
                                               constexprint_divide(room, constexprint_from_int64(element_size)));
  emit_message3(type_e_range_check_error_while, constexprint_to_text(index).view(), std::to_string(low_bound),
                constexprint_to_text(upper).view());
}

// The record type is not needed, as the field carries its own offset within it.
void ttai_typedconstbuilder::offset_add_field(tdef*, tfieldvarsym* field) { query_offset += field->field_offset; }

// A conversion changes how the address is typed, not where it points, so nothing is added.
void ttai_typedconstbuilder::offset_add_type_conversion(tdef*, tdef*) {}

// Follows a path of field names from the outer record inwards and adds all their offsets. With
// fields at 8 and then 4 the query moves by 12. The result is the type of the last field, and an
// empty path is an internal error.
tdef* ttai_typedconstbuilder::offset_add_fields_by_name(tabstractrecorddef* record_def,
                                                        const std::vector<shortstring>& names) {
  if (names.empty()) report_internal_error(2015071601);
  std::vector<tfieldvarsym*> fields;
  tdef* current = record_def;
  for (std::size_t i = 0; i < names.size(); ++i) {
    tsym* sym = lookup_member_in_ancestors(current, names[i]);
    if (sym == nullptr || sym->sym_kind != fieldvarsym) report_internal_error(2015071505);
    auto* field = static_cast<tfieldvarsym*>(sym);
    fields.push_back(field);
    current = field->var_def;
    // Each field except the last must itself have members, or the next name could not be looked up
    // in it.
    if (i + 1 < names.size() && !tcb_strings_is_record_or_object(current)) report_internal_error(2015071505);
  }
  // Starts after the whole path is resolved. The sum does not depend on the order.
  for (std::size_t i = fields.size(); i-- > 0;) offset_add_field(nullptr, fields[i]);
  return fields.back()->var_def;
}

// A routine's address can take no offset, so a query that has moved is an internal error.
void ttai_typedconstbuilder::offset_end_with_routine(tprocdef* routine) {
  if (query_offset != 0) report_internal_error(2014092101);
  query_offset = no_offset_query;
  add_routine_address(routine);
}

void ttai_typedconstbuilder::offset_end_with_static_variable(tstaticvarsym* variable) {
  // Saved before the reset, because ending the query overwrites it. The other endings that use the
  // offset do the same.
  const std::int64_t offset = query_offset;
  query_offset = no_offset_query;
  add_item_value(tai_const::new_address_of_typed_named_symbol(variable->assembler_name(), AT_DATA, offset),
                 tpointerdef::shared_pointer_to(variable->var_def));
}

// The item gets the code pointer type, since a label marks a place in code and has no data type to
// point to.
void ttai_typedconstbuilder::offset_end_with_label(tlabelsym* label) {
  const std::int64_t offset = query_offset;
  query_offset = no_offset_query;
  add_item_value(tai_const::new_address_of_named_symbol(label->assembler_name(), offset), code_pointer_type);
}

// Refers to the string's current value inside its resource record. The query must still be at 0,
// because the only offset used is that of the CURRENTVALUE field, added here.
void ttai_typedconstbuilder::offset_end_with_resource_string(tconstsym* constant) {
  if (constant->const_kind != constresourcestring) report_internal_error(2014062102);
  if (query_offset != 0) report_internal_error(2014062103);
  ttypesym* record_sym = find_system_type_symbol(shortstring("TRESOURCESTRINGRECORD"));
  auto* record = static_cast<tabstractrecorddef*>(record_sym->type_def);
  offset_add_fields_by_name(record, {shortstring("CURRENTVALUE")});
  const std::int64_t offset = query_offset;
  query_offset = no_offset_query;
  // The symbol is only referenced, as external data, so the composed name has to match the one
  // under which the record is defined.
  const shortstring name = compose_assembler_name(shortstring("RESSTR"), constant->owner, constant->name_text());
  TAsmSymbol* sym = current_asmdata->reference_external_symbol(name, AT_DATA);
  add_item_value(tai_const::new_symbol_address_plus_offset(sym, offset), tpointerdef::shared_pointer_to(record));
}

// The given type describes what the symbol points to; the item itself is typed as a pointer to it.
void ttai_typedconstbuilder::offset_end_with_symbol(TAsmSymbol* sym, tdef* def) {
  const std::int64_t offset = query_offset;
  query_offset = no_offset_query;
  add_item_value(tai_const::new_symbol_address_plus_offset(sym, offset), tpointerdef::shared_pointer_to(def));
}

// Ends the query with a plain number. The value is emitted as passed, with the accumulated offset
// dropped rather than added, and the type must have a size that add_sized_integer_constant
// accepts.
void ttai_typedconstbuilder::offset_end_with_ordinal(std::int64_t value, tdef* def) {
  query_offset = no_offset_query;
  add_sized_integer_constant(value, def);
}

}  // namespace qxc
