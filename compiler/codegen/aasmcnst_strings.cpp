// The typed-constant builder's values of the run-time layout: string
// records, dynamic arrays, short strings, character data, GUIDs, routine
// addresses, pooled literals, and the offset queries.
#include "codegen/aasmcnst.h"

#include <cstring>

#include "driver/buildcfg.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Strings and dynamic arrays

shortstring ttai_typedconstbuilder::string_record_name(tstringtype kind, bool winlike, std::int64_t length) {
  const char* base = nullptr;
  switch (kind) {
    case st_ansistring: base = "ansistrrec"; break;
    case st_unicodestring: base = "unicodestrrec"; break;
    case st_widestring: base = winlike ? "widestrrec" : "unicodestrrec"; break;
    default: report_internal_error(2014080402);
  }
  shortstring name(base);
  name.append(std::to_string(length));
  return name;
}

std::int64_t ttai_typedconstbuilder::string_header_offset(tstringtype kind, bool winlike) {
  if (!is_darwin_family(target_system.system)) return 0;
  switch (kind) {
    case st_ansistring:
    case st_unicodestring:
      return 2 * build_pointer_size + 8;
    case st_widestring:
      return winlike ? 0 : 2 * build_pointer_size + 8;
    default:
      return 0;
  }
}

std::int64_t ttai_typedconstbuilder::dynarray_header_offset() {
  if (!is_darwin_family(target_system.system)) return 0;
  return ptr_sint_type->byte_size() + ptr_sint_type->byte_size();
}

// Not built yet: the string records, dynamic arrays, GUIDs and pooled
// literals come with the constant nodes.
void ttai_typedconstbuilder::add_symbol_address_typed(const tasmlabofs&, std::int64_t, tstringtype, bool, tdef*) {
  report_internal_error(2027010180);
}

tasmlabofs ttai_typedconstbuilder::add_dynarray_data(tdef*, TAsmLabel*&, ttypedconstplaceholder*&) {
  report_internal_error(2027010180);
  return {};
}

trecorddef* ttai_typedconstbuilder::add_high_bound(tdef*, std::int64_t, ttypedconstplaceholder*) {
  report_internal_error(2027010180);
  return nullptr;
}

tasmlabofs ttai_typedconstbuilder::add_ansistring_data(TAsmList*, const char*, std::int64_t, std::uint16_t) {
  report_internal_error(2027010180);
  return {};
}

tasmlabofs ttai_typedconstbuilder::add_unicodestring_data(TAsmList*, const _tcompilerwidestring*, std::uint16_t,
                                                          bool) {
  report_internal_error(2027010180);
  return {};
}

tasmlabofs ttai_typedconstbuilder::add_string_record_header(tstringtype, std::int64_t, std::uint16_t, TAsmLabel*&) {
  report_internal_error(2027010180);
  return {};
}

void ttai_typedconstbuilder::add_guid(const tguid&) { report_internal_error(2027010180); }

void ttai_typedconstbuilder::add_pooled_shortstring_address(const shortstring&) {
  report_internal_error(2027010180);
}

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
    add_item_value(tai_string::create_from_buffer(buffer, static_cast<std::int32_t>(length)), characters);
  }
  close_aggregate(whole);
  return whole;
}

tdef* ttai_typedconstbuilder::add_pchar_data(char* chars, std::int64_t length, bool copy) {
  tdef* whole = tarraydef::shared_array_of(char_type, length + 1);
  open_aggregate(whole);
  if (length == 0) {
    add_item_value(tai_const::new_int8(0), char_type);
    if (!copy) delete[] chars;
  } else {
    char* buffer = chars;
    if (copy) {
      buffer = new char[length + 1];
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
  add_routine_address_item(tai_const::new_address_of_typed_named_symbol(routine->assembler_name(), AT_FUNCTION, 0),
                           tprocvardef::shared_procvar_for(routine));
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

// ---------------------------------------------------------------------------
// Offset queries

void ttai_typedconstbuilder::start_offset_query(tdef* def) {
  if (offset_query_active()) report_internal_error(2014062101);
  taggregateinformation* current = current_aggregate();
  if (current != nullptr && record_gets_padding(current->def)) pad_before_next_field(def);
  query_offset = 0;
}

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

void ttai_typedconstbuilder::offset_add_field(tdef*, tfieldvarsym* field) { query_offset += field->field_offset; }

void ttai_typedconstbuilder::offset_add_type_conversion(tdef*, tdef*) {}

tdef* ttai_typedconstbuilder::offset_add_fields_by_name(tabstractrecorddef*, const std::vector<shortstring>&) {
  report_internal_error(2027010180);
  return nullptr;
}

void ttai_typedconstbuilder::offset_end_with_routine(tprocdef* routine) {
  if (query_offset != 0) report_internal_error(2014092101);
  query_offset = no_offset_query;
  add_routine_address(routine);
}

void ttai_typedconstbuilder::offset_end_with_static_variable(tstaticvarsym* variable) {
  const std::int64_t offset = query_offset;
  query_offset = no_offset_query;
  add_item_value(tai_const::new_address_of_typed_named_symbol(variable->assembler_name(), AT_DATA, offset),
                 tpointerdef::shared_pointer_to(variable->var_def));
}

void ttai_typedconstbuilder::offset_end_with_label(tlabelsym* label) {
  const std::int64_t offset = query_offset;
  query_offset = no_offset_query;
  add_item_value(tai_const::new_address_of_named_symbol(label->assembler_name(), offset), code_pointer_type);
}

void ttai_typedconstbuilder::offset_end_with_resource_string(tconstsym*) { report_internal_error(2027010180); }

void ttai_typedconstbuilder::offset_end_with_symbol(TAsmSymbol* sym, tdef* def) {
  const std::int64_t offset = query_offset;
  query_offset = no_offset_query;
  add_item_value(tai_const::new_symbol_address_plus_offset(sym, offset), tpointerdef::shared_pointer_to(def));
}

void ttai_typedconstbuilder::offset_end_with_ordinal(std::int64_t value, tdef* def) {
  query_offset = no_offset_query;
  add_sized_integer_constant(value, def);
}

}  // namespace qxc
