// Type information of ordinal, enumeration, float, string, set, pointer,
// class-reference and variant types, and the two lookup tables of an
// enumeration.
#include "metadata/rttiwriter.h"

#include <algorithm>
#include <string>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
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

// The run-time library's ordinal-type code of each ordinal kind.
constexpr std::uint8_t rttisimple_ord_codes[tordtype_count] = {
    1,  // uvoid
    1,  // u8bit
    3,  // u16bit
    5,  // u32bit
    7,  // u64bit
    1,  // u128bit
    0,  // s8bit
    2,  // s16bit
    4,  // s32bit
    6,  // s64bit
    1,  // s128bit
    1,  // pasbool1
    1,  // pasbool8
    3,  // pasbool16
    5,  // pasbool32
    7,  // pasbool64
    0,  // bool8bit
    2,  // bool16bit
    4,  // bool32bit
    6,  // bool64bit
    1,  // uchar
    3,  // uwidechar
    1,  // scurrency
};

// The float-type code of each float kind.
constexpr std::uint8_t rttisimple_float_codes[tfloattype_count] = {0, 1, 2, 2, 3, 4, 5};

// The ordinal-type code of an enumeration or set by its byte size.
std::int32_t rttisimple_code_by_size(asizeint size, bool for_set) {
  switch (size) {
    case 1: return 1;
    case 2: return 3;
    case 4: return 5;
    default: return for_set ? 1 : -1;
  }
}

// The record "$1byte$" holding one byte, after a header.
void rttisimple_one_byte(TRTTIWriter* writer, ttai_typedconstbuilder* builder, std::uint8_t value) {
  writer->open_aligned_record(builder, shortstring("$1byte$"));
  builder->add_item_value(tai_const::new_int8(value), byte_type);
  builder->close_layout_record();
}

// The members of the enumeration's table within its range, in table order.
std::vector<tenumsym*> rttisimple_members_in_range(tenumdef* def) {
  std::vector<tenumsym*> members;
  TSymtable* table = def->enum_table != nullptr ? def->enum_table : def->root_enumeration()->enum_table;
  if (table == nullptr) return members;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym->sym_kind != enumsym) continue;
    auto* member = static_cast<tenumsym*>(sym);
    if (member->value < def->min_value) continue;
    if (member->value > def->max_value) break;
    members.push_back(member);
  }
  return members;
}

// The address of the member's name string inside the enumeration's full
// table.
void rttisimple_name_pointer(TRTTIWriter* writer, ttai_typedconstbuilder* builder, tenumdef* def,
                             trecorddef* table_def, tenumsym* member) {
  builder->start_offset_query(void_pointer_type);
  builder->offset_add_fields_by_name(table_def, {shortstring("size_start_rec"), shortstring("min_max_rec"),
                                                 shortstring("basetype_array_rec"), member->lookup_name()});
  builder->offset_end_with_symbol(writer->ref_rtti(def, fullrtti, false), char_type);
}

// Defines a lookup table under the full table's symbol name and the suffix.
void rttisimple_finish_lookup_table(ttai_typedconstbuilder* builder, tenumdef* def, trecorddef* record,
                                    const char* suffix) {
  shortstring name = def->type_info_symbol_name(fullrtti);
  name.append(suffix);
  TAsmSymbol* sym = current_asmdata->enter_plain_symbol_definition(name, AB_GLOBAL, AT_DATA_NOINDIRECT, record);
  TAsmList* data = builder->finalize_list(sym, record, sec_rodata, lowercase_shortstring(name), 8);
  TAsmList* target = current_asmdata->lists[al_rtti];
  target->section_count += data->section_count;
  data->section_count = 0;
  target->append_list(*data);
  free_object(builder);
  if (active_module != nullptr) active_module->add_defined_asm_symbol(sym);
}

}  // namespace

shortstring rtti_module_source_name() {
  if (active_module == nullptr || active_module->real_module_name.is_nil()) return shortstring();
  return active_module->real_module_name.value();
}

// ---------------------------------------------------------------------------
// Ordinals and floats

void TRTTIWriter::write_ord_rtti(ttai_typedconstbuilder* builder, torddef* def) {
  switch (def->ord_kind) {
    case u64bit:
      write_ordinal_data(builder, def, tkQWord, def->low, def->high);
      break;
    case s64bit:
      write_ordinal_data(builder, def, tkInt64, def->low, def->high);
      break;
    case pasbool1:
    case pasbool8:
    case pasbool16:
    case pasbool32:
    case pasbool64:
      write_ordinal_data(builder, def, tkBool, def->low, def->high);
      break;
    case bool8bit:
    case bool16bit:
    case bool32bit:
      write_ordinal_data(builder, def, tkBool, constexprint_from_int64(INT32_MIN), constexprint_from_int64(INT32_MAX));
      break;
    case bool64bit:
      write_ordinal_data(builder, def, tkBool, constexprint_from_int64(INT64_MIN), constexprint_from_int64(INT64_MAX));
      break;
    case uchar:
      write_ordinal_data(builder, def, tkChar, def->low, def->high);
      break;
    case uwidechar:
      write_ordinal_data(builder, def, tkWChar, def->low, def->high);
      break;
    case scurrency:
      write_header(builder, def, tkFloat);
      rttisimple_one_byte(this, builder, rttisimple_float_codes[s64currency]);
      break;
    default:
      write_ordinal_data(builder, def, tkInteger, def->low, def->high);
      break;
  }
}

void TRTTIWriter::write_ordinal_data(ttai_typedconstbuilder* builder, torddef* def, std::uint8_t kind,
                                     const Tconstexprint& low, const Tconstexprint& high) {
  write_header(builder, def, kind);
  const std::uint8_t code = rttisimple_ord_codes[def->ord_kind];
  const char* digit = code == 6 || code == 7 ? "8" : "4";
  open_aligned_record(builder, shortstring("$rtti_ord_outer$") + digit);
  builder->add_item_value(tai_const::new_int8(code), byte_type);
  open_aligned_record(builder, shortstring("$rtti_ord_inner$") + digit);
  if (code == 6) {
    builder->add_item_value(tai_const::new_int64(low.svalue), int64_type);
    builder->add_item_value(tai_const::new_int64(high.svalue), int64_type);
  } else if (code == 7) {
    builder->add_item_value(tai_const::new_int64(static_cast<std::int64_t>(low.uvalue)), qword_type);
    builder->add_item_value(tai_const::new_int64(static_cast<std::int64_t>(high.uvalue)), qword_type);
  } else {
    // The low 32 bits of the bounds: an unsigned high bound of 4294967295
    // reads as -1.
    builder->add_item_value(tai_const::new_int32(static_cast<std::int32_t>(static_cast<std::uint32_t>(low.uvalue))),
                            longint_type);
    builder->add_item_value(tai_const::new_int32(static_cast<std::int32_t>(static_cast<std::uint32_t>(high.uvalue))),
                            longint_type);
  }
  builder->close_layout_record();
  builder->close_layout_record();
}

void TRTTIWriter::write_float_rtti(ttai_typedconstbuilder* builder, tfloatdef* def) {
  write_header(builder, def, tkFloat);
  rttisimple_one_byte(this, builder, rttisimple_float_codes[def->float_kind]);
}

// ---------------------------------------------------------------------------
// Enumerations

void TRTTIWriter::write_enum_rtti(ttai_typedconstbuilder* builder, tenumdef* def, trttitype kind) {
  write_header(builder, def, tkEnumeration);
  const shortstring index = def->index_as_hex();
  builder->name_next_field(shortstring("size_start_rec"));
  open_aligned_record(builder, shortstring("$rtti_enum_size_start_rec$") + index.view());
  const std::int32_t code = rttisimple_code_by_size(def->byte_size(), false);
  if (code >= 0) builder->add_item_value(tai_const::new_int8(code), byte_type);
  builder->name_next_field(shortstring("min_max_rec"));
  open_aligned_record(builder, shortstring("$rtti_enum_min_max_rec$") + index.view());
  builder->add_item_value(tai_const::new_int32(static_cast<std::int32_t>(def->min_value)), longint_type);
  builder->add_item_value(tai_const::new_int32(static_cast<std::int32_t>(def->max_value)), longint_type);
  builder->name_next_field(shortstring("basetype_array_rec"));
  open_packed_record(builder, shortstring("$rtti_enum_basetype_array_rec$") + index.view());
  write_rtti_reference(builder, def->base_def, kind);
  for (tenumsym* member : rttisimple_members_in_range(def)) {
    builder->name_next_field(member->lookup_name());
    builder->add_shortstring(member->source_name());
  }
  builder->add_shortstring(rtti_module_source_name());
  builder->add_item_value(tai_const::new_int8(0), byte_type);
  builder->close_layout_record();
  builder->close_layout_record();
  builder->close_layout_record();
}

void TRTTIWriter::write_enum_lookup_tables(tenumdef* def) {
  std::vector<tenumsym*> members = rttisimple_members_in_range(def);
  shortstring record_name("$rttidef$");
  record_name.append(def->type_info_symbol_name(fullrtti).view());
  ttypesym* record_sym = find_type_in_current_module(record_name);
  if (record_sym == nullptr || record_sym->type_def == nullptr || record_sym->type_def->def_kind != recorddef)
    report_internal_error(2015071402);
  auto* table_def = static_cast<trecorddef*>(record_sym->type_def);
  std::stable_sort(members.begin(), members.end(), [](tenumsym* a, tenumsym* b) {
    const shortstring an = a->lookup_name();
    const shortstring bn = b->lookup_name();
    return an.view() < bn.view();
  });
  write_str2ord_table(def, table_def, members);
  std::stable_sort(members.begin(), members.end(), [](tenumsym* a, tenumsym* b) { return a->value < b->value; });
  write_ord2str_table(def, table_def, members);
}

void TRTTIWriter::write_str2ord_table(tenumdef* def, trecorddef* table_def, const std::vector<tenumsym*>& symbols) {
  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_make_dead_strippable, tcalo_data_force_indirect});
  open_aligned_record(builder, shortstring());
  builder->add_item_value(tai_const::new_int32(static_cast<std::int32_t>(symbols.size())), longint_type);
  open_aligned_record(builder, shortstring());
  for (tenumsym* member : symbols) {
    builder->add_item_value(tai_const::new_int32(member->value), longint_type);
    rttisimple_name_pointer(this, builder, def, table_def, member);
  }
  builder->close_layout_record();
  trecorddef* record = builder->close_layout_record();
  rttisimple_finish_lookup_table(builder, def, record, "_s2o");
}

void TRTTIWriter::write_ord2str_table(tenumdef* def, trecorddef* table_def, const std::vector<tenumsym*>& symbols) {
  // The direct form unless two members share a value or the gaps between
  // the values add up to more than there are values.
  bool search = false;
  float gaps = 0.0F;
  for (std::size_t i = 1; i < symbols.size(); ++i) {
    const std::int64_t distance = std::int64_t{symbols[i]->value} - symbols[i - 1]->value;
    if (distance == 0) {
      search = true;
      break;
    }
    gaps += static_cast<float>(distance - 1);
  }
  if (!search && gaps > static_cast<float>(symbols.size())) search = true;

  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_make_dead_strippable, tcalo_data_force_indirect});
  open_aligned_record(builder, shortstring());
  builder->add_item_value(tai_const::new_int32(search ? 1 : 0), ulong_type);
  open_aligned_record(builder, shortstring());
  if (search) {
    builder->add_item_value(tai_const::new_int32(static_cast<std::int64_t>(symbols.size())), ulong_type);
    open_aligned_record(builder, shortstring());
    for (tenumsym* member : symbols) {
      builder->add_item_value(tai_const::new_int32(member->value), longint_type);
      rttisimple_name_pointer(this, builder, def, table_def, member);
    }
    builder->close_layout_record();
  } else if (!symbols.empty()) {
    std::size_t next = 0;
    for (std::int64_t value = symbols.front()->value; value <= symbols.back()->value; ++value) {
      if (next < symbols.size() && symbols[next]->value == value) {
        rttisimple_name_pointer(this, builder, def, table_def, symbols[next]);
        ++next;
      } else {
        builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
      }
    }
  }
  builder->close_layout_record();
  trecorddef* record = builder->close_layout_record();
  rttisimple_finish_lookup_table(builder, def, record, "_o2s");
}

// ---------------------------------------------------------------------------
// Strings, sets, pointers and variants

void TRTTIWriter::write_string_rtti(ttai_typedconstbuilder* builder, tstringdef* def) {
  switch (def->string_kind) {
    case st_shortstring:
      write_header(builder, def, tkSString);
      builder->add_item_value(tai_const::new_int8(static_cast<std::int64_t>(def->max_length)), byte_type);
      break;
    case st_longstring:
      write_header(builder, def, tkLString);
      break;
    case st_ansistring:
      write_header(builder, def, tkAString);
      open_aligned_record(builder, shortstring("$rtti_ansistr$"));
      builder->add_item_value(tai_const::new_int16(def->code_page), word_type);
      builder->close_layout_record();
      break;
    case st_widestring:
      write_header(builder, def, tkWString);
      break;
    case st_unicodestring:
      write_header(builder, def, tkUString);
      break;
  }
}

void TRTTIWriter::write_set_rtti(ttai_typedconstbuilder* builder, tsetdef* def, trttitype kind) {
  write_header(builder, def, tkSet);
  open_aligned_record(builder, shortstring("$rtti_set_outer$"));
  builder->add_item_value(tai_const::new_int8(rttisimple_code_by_size(def->byte_size(), true)), byte_type);
  open_aligned_record(builder, shortstring("$rtti_set_inner$"));
  builder->add_sized_integer_constant(def->byte_size(), native_sint_type);
  write_rtti_reference(builder, def->element_def, kind);
  builder->close_layout_record();
  builder->close_layout_record();
}

void TRTTIWriter::write_pointer_rtti(ttai_typedconstbuilder* builder, tdef* def, trttitype kind) {
  write_header(builder, def, def->def_kind == classrefdef ? tkClassRef : tkPointer);
  open_aligned_record(builder, shortstring("$rtti_ref$"));
  write_rtti_reference(builder, static_cast<tabstractpointerdef*>(def)->pointed_def, kind);
  builder->close_layout_record();
}

void TRTTIWriter::write_variant_rtti(ttai_typedconstbuilder* builder, tdef* def) { write_header(builder, def, tkVariant); }

}  // namespace qxc
