// Type information of records, arrays and routine types: the field table
// shared with objects, the management-operator tables, the parameter
// descriptions and their pooled locations.
#include "metadata/rttiwriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/messageout.h"
#include "modules/fmodule.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

void rttirec_add_byte(ttai_typedconstbuilder* builder, std::int64_t value) {
  builder->add_item_value(tai_const::new_int8(value), byte_type);
}

void rttirec_add_nil(ttai_typedconstbuilder* builder) {
  builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
}

// The fields a field table lists, in table order.
std::vector<tfieldvarsym*> rttirec_listed_fields(tabstractrecorddef* def, trttitype kind) {
  std::vector<tfieldvarsym*> fields;
  TKZHashObjectList* symbols = def->member_table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind != fieldvarsym || sym->options.contains(sp_static)) continue;
    auto* field = static_cast<tfieldvarsym*>(sym);
    if (is_objc_class_or_protocol_type(field->var_def)) continue;
    if (kind == initrtti && (field->var_def == nullptr || !field->var_def->needs_managed_init())) continue;
    fields.push_back(field);
  }
  return fields;
}

// The parameters a routine type's table describes: the visible ones.
std::vector<tparavarsym*> rttirec_visible_parameters(tabstractprocdef* def) {
  std::vector<tparavarsym*> paras;
  if (def->parameters == nullptr) return paras;
  for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
    tparavarsym* para = def->parameter_at(i);
    if (!para->var_options.contains(vo_is_hidden_para)) paras.push_back(para);
  }
  return paras;
}

// The method-kind byte of a routine or routine type.
std::uint8_t rttirec_method_kind_of(tabstractprocdef* def) {
  const bool class_method = def->routine_options.contains(po_classmethod);
  switch (def->routine_kind) {
    case potype_constructor: return 2;
    case potype_destructor: return 3;
    case potype_operator: return 8;
    case potype_procedure: return class_method ? 4 : 0;
    case potype_function: return class_method ? 5 : 1;
    case potype_class_constructor: return 6;
    case potype_class_destructor: return 7;
    default: return def->result_def != nullptr && !is_void_type(def->result_def) ? 1 : 0;
  }
}

}  // namespace

tdef* rtti_parameter_type(tparavarsym* para) {
  tdef* type = para->var_def;
  if (type == nullptr || type->def_kind == formaldef) return nullptr;
  if (is_open_array_type(type) || is_array_of_const_type(type)) return static_cast<tarraydef*>(type)->element_def;
  return type;
}

// ---------------------------------------------------------------------------
// Field tables and records

void TRTTIWriter::write_field_table(ttai_typedconstbuilder* builder, tabstractrecorddef* def, trttitype kind) {
  const std::vector<tfieldvarsym*> fields = rttirec_listed_fields(def, kind);
  tobjectdef* parent_entry = nullptr;
  if (def->def_kind == objectdef) {
    auto* object = static_cast<tobjectdef*>(def);
    if (object->object_kind == odt_object && object->parent != nullptr &&
        (kind != initrtti || object->parent->needs_managed_init()))
      parent_entry = object->parent;
  }
  const std::int64_t count = static_cast<std::int64_t>(fields.size()) + (parent_entry != nullptr ? 1 : 0);
  builder->add_sized_integer_constant(count, ulong_type);
  if (parent_entry != nullptr) {
    write_rtti_reference(builder, parent_entry, kind);
    builder->add_sized_integer_constant(0, ptr_uint_type);
  }
  for (tfieldvarsym* field : fields) {
    write_rtti_reference(builder, field->var_def, kind);
    builder->add_sized_integer_constant(field->field_offset, ptr_uint_type);
  }
}

void TRTTIWriter::write_record_rtti(ttai_typedconstbuilder* builder, trecorddef* def, trttitype kind) {
  write_header(builder, def, tkRecord);
  open_aligned_record(builder, shortstring());
  bool has_operators = false;
  if (kind == initrtti) {
    auto* table = def->record_table();
    has_operators = table != nullptr && !table->own_management_operators.empty();
    rttirec_add_nil(builder);
    builder->add_sized_integer_constant(def->byte_size(), ulong_type);
    rttirec_add_nil(builder);
    if (has_operators) {
      shortstring name(internal_type_prefix_names[itp_init_record_operators]);
      name += def->type_info_symbol_name(initrtti).view();
      builder->add_symbol_address(current_asmdata->reference_external_symbol(name, AT_DATA_FORCEINDIRECT), 0,
                                  void_pointer_type);
    } else {
      rttirec_add_nil(builder);
    }
  } else {
    builder->add_symbol_address(ref_rtti(def, initrtti, false), 0, void_pointer_type);
    builder->add_sized_integer_constant(def->byte_size(), ulong_type);
  }
  write_field_table(builder, def, kind);
  builder->close_layout_record();
  if (has_operators) write_record_operators_table(def);
}

void TRTTIWriter::write_record_operators_table(trecorddef* def) {
  static constexpr tmanagementoperator table_order[] = {mop_initialize, mop_finalize, mop_addref, mop_copy};
  shortstring name(internal_type_prefix_names[itp_init_record_operators]);
  name += def->type_info_symbol_name(initrtti).view();
  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_make_dead_strippable});
  TAsmSymbol* sym = current_asmdata->enter_plain_symbol_definition(name, AB_GLOBAL, AT_DATA, def);
  open_aligned_record(builder, name);
  const tmanagementoperators own = def->record_table()->own_management_operators;
  for (tmanagementoperator op : table_order) {
    if (!own.contains(op)) {
      builder->add_item_value(tai_const::new_null_pointer(), code_pointer_type);
      continue;
    }
    tdef* routine = find_management_operator(op, def);
    if (routine == nullptr || routine->def_kind != procdef) {
      report_internal_error(201603021);
      continue;
    }
    builder->add_routine_address(static_cast<tprocdef*>(routine));
  }
  trecorddef* layout = builder->close_layout_record();
  TAsmList* data = builder->finalize_list(sym, layout, sec_rodata, lowercase_shortstring(name), 8);
  TAsmList* target = current_asmdata->lists[al_rtti];
  target->section_count += data->section_count;
  data->section_count = 0;
  target->append_list(*data);
  free_object(builder);
}

void TRTTIWriter::write_operator_offset_table(ttai_typedconstbuilder* builder, tabstractrecorddef* def,
                                              tmanagementoperator op) {
  TKZList entries;
  for (tabstractrecorddef* level = def; level != nullptr;) {
    level->member_table->list_operator_fields(op, &entries);
    level = level->def_kind == objectdef ? static_cast<tobjectdef*>(level)->parent : nullptr;
  }
  std::vector<tmanagementoperatorfield> sorted;
  sorted.reserve(static_cast<std::size_t>(entries.count));
  for (std::int32_t i = 0; i < entries.count; ++i) {
    auto* entry = static_cast<tmanagementoperatorfield*>(entries.item_at(i));
    sorted.push_back(*entry);
    delete entry;
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const tmanagementoperatorfield& a,
                                                    const tmanagementoperatorfield& b) { return a.offset < b.offset; });
  if (sorted.empty()) {
    rttirec_add_nil(builder);
    return;
  }
  ttai_typedconstbuilder* nested = nullptr;
  TAsmLabel* label = nullptr;
  builder->start_internal_data(current_asmdata->lists[al_rtti], sec_rodata, shortstring(), nested, label);
  open_aligned_record(nested, shortstring());
  nested->add_sized_integer_constant(static_cast<std::int64_t>(sorted.size()), ulong_type);
  trecorddef* entry_def =
      get_internal_record_def(itp_init_mop_offset_entry, {code_pointer_type, size_uint_type}, rtti_packing);
  for (const tmanagementoperatorfield& entry : sorted) {
    nested->open_aggregate(entry_def);
    nested->add_routine_address(static_cast<tprocdef*>(entry.routine));
    nested->add_sized_integer_constant(entry.offset, size_uint_type);
    nested->close_aggregate(entry_def);
  }
  trecorddef* table_def = nested->close_layout_record();
  builder->finish_internal_data(nested, label, table_def, 8);
  builder->add_symbol_address(label, 0, void_pointer_type);
}

// ---------------------------------------------------------------------------
// Arrays

void TRTTIWriter::write_array_rtti(ttai_typedconstbuilder* builder, tarraydef* def, trttitype kind) {
  if (def->array_options.contains(ado_IsDynamicArray)) {
    rttirec_add_byte(builder, tkDynArray);
    write_type_name(builder, def);
    tdef* element = def->element_def;
    open_aligned_record(builder, shortstring(internal_type_prefix_names[itp_rtti_dyn_array]));
    builder->add_sized_integer_constant(def->element_byte_size(), size_uint_type);
    write_rtti_reference(builder, element, kind);
    builder->add_sized_integer_constant(element != nullptr ? element->variant_type_code() : 0, longint_type);
    write_rtti_reference(builder, element != nullptr && element->needs_managed_init() ? element : nullptr, kind);
    builder->add_shortstring(rtti_module_source_name());
    builder->close_layout_record();
    return;
  }
  rttirec_add_byte(builder, tkArray);
  write_type_name(builder, def);
  // The nested static arrays are the further dimensions.
  std::vector<tarraydef*> dimensions;
  std::int64_t element_count = 1;
  tarraydef* current = def;
  for (;;) {
    dimensions.push_back(current);
    element_count = wrap_mul(element_count, static_cast<std::int64_t>(current->number_of_elements()));
    tdef* element = current->element_def;
    if (element == nullptr || element->def_kind != arraydef ||
        static_cast<tarraydef*>(element)->array_options.contains(ado_IsDynamicArray))
      break;
    current = static_cast<tarraydef*>(element);
  }
  open_aligned_record(builder, shortstring(internal_type_prefix_names[itp_rtti_normal_array]) +
                                   std::to_string(dimensions.size()));
  const auto outer_count = static_cast<std::int64_t>(def->number_of_elements());
  const std::int64_t total_size = wrap_mul(outer_count, static_cast<std::int64_t>(def->element_byte_size()));
  builder->add_sized_integer_constant(total_size, size_uint_type);
  builder->add_sized_integer_constant(element_count, size_uint_type);
  builder->add_symbol_address(ref_rtti(current->element_def, kind, true), 0, void_pointer_type);
  rttirec_add_byte(builder, static_cast<std::int64_t>(dimensions.size()));
  for (tarraydef* dimension : dimensions) write_rtti_reference(builder, dimension->range_def, kind);
  builder->close_layout_record();
}

// ---------------------------------------------------------------------------
// Routine types

void TRTTIWriter::write_procvar_rtti(ttai_typedconstbuilder* builder, tprocvardef* def, trttitype) {
  const std::vector<tparavarsym*> paras = rttirec_visible_parameters(def);
  if (paras.size() > 255) report_internal_error(2027010360);
  if (def->routine_options.contains(po_methodpointer)) {
    write_header(builder, def, tkMethod);
    open_aligned_record(builder, shortstring());
    write_method_kind(builder, def);
    rttirec_add_byte(builder, static_cast<std::int64_t>(paras.size()));
    for (tparavarsym* para : paras) {
      write_para_flags(builder, para);
      builder->add_shortstring(para->source_name());
      write_type_name(builder, para->var_def);
    }
    const std::uint8_t method_kind = rttirec_method_kind_of(def);
    if (method_kind == 1 || method_kind == 5) {
      write_type_name(builder, def->result_def);
      write_rtti_reference(builder, def->result_def, fullrtti);
    }
    write_calling_convention(builder, def);
    for (tparavarsym* para : paras) write_rtti_reference(builder, rtti_parameter_type(para), fullrtti);
    builder->close_layout_record();
    return;
  }
  write_header(builder, def, tkProcVar);
  open_aligned_record(builder, shortstring());
  rttirec_add_byte(builder, 0);
  write_calling_convention(builder, def);
  write_rtti_reference(builder, def->result_def, fullrtti);
  rttirec_add_byte(builder, static_cast<std::int64_t>(paras.size()));
  for (tparavarsym* para : paras) {
    const shortstring name = para->source_name();
    open_aligned_record(builder, shortstring(internal_type_prefix_names[itp_rtti_proc_param]) +
                                     std::to_string(name.length()));
    write_para_flags(builder, para);
    write_rtti_reference(builder, rtti_parameter_type(para), fullrtti);
    builder->add_shortstring(name);
    builder->close_layout_record();
  }
  builder->close_layout_record();
}

void TRTTIWriter::write_method_kind(ttai_typedconstbuilder* builder, tabstractprocdef* def) {
  rttirec_add_byte(builder, rttirec_method_kind_of(def));
}

void TRTTIWriter::write_calling_convention(ttai_typedconstbuilder* builder, tabstractprocdef* def) {
  static constexpr std::uint8_t convention_bytes[tproccalloption_count] = {
      0,   // pocall_none
      1,   // pocall_cdecl
      5,   // pocall_cppdecl
      6,   // pocall_far16
      7,   // pocall_oldkzrcall
      8,   // pocall_internproc
      9,   // pocall_syscall
      2,   // pocall_pascal
      0,   // pocall_register
      4,   // pocall_safecall
      3,   // pocall_stdcall
      10,  // pocall_softfloat
      11,  // pocall_mwpascal
      12,  // pocall_interrupt
      13,  // pocall_hardfloat
      14,  // pocall_sysv_abi_default
      15,  // pocall_sysv_abi_cdecl
      16,  // pocall_ms_abi_default
      17,  // pocall_ms_abi_cdecl
      18,  // pocall_vectorcall
  };
  rttirec_add_byte(builder, convention_bytes[def->calling_convention]);
}

void TRTTIWriter::write_para_flags(ttai_typedconstbuilder* builder, tparavarsym* para) {
  std::uint16_t flags = 0;
  switch (para->var_spez) {
    case vs_value: break;
    case vs_const: flags = 0x2; break;
    case vs_var: flags = 0x1; break;
    case vs_out: flags = 0x20; break;
    case vs_constref: flags = 0x40; break;
    default: report_internal_error(2013112904);
  }
  tdef* type = para->var_def;
  if (is_open_array_type(type) || is_array_of_const_type(type)) flags |= 0x14;
  if (is_class_type(type) || is_interfacecom_type(type) || is_corba_interface_type(type)) flags |= 0x8;
  if (para->var_options.contains(vo_is_hidden_para)) flags |= 0x80;
  if (para->var_options.contains(vo_is_high_para)) flags |= 0x100;
  if (para->var_options.contains(vo_is_self)) flags |= 0x200;
  if (para->var_options.contains(vo_is_vmt)) flags |= 0x400;
  if (para->var_options.contains(vo_is_funcret)) flags |= 0x800;
  if (target_system.endian == endian_big) flags = mirror_word_bits(flags);
  builder->add_sized_integer_constant(flags, word_type);
}

void TRTTIWriter::write_para_locations(ttai_typedconstbuilder* builder, const TCGPara& location) {
  std::vector<tparalocationpartdescription> parts;
  for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next)
    parts.push_back(paramanager->describe_location_part(*part));
  if (parts.size() > 255) report_internal_error(2017010601);
  if (parts.empty()) {
    rttirec_add_nil(builder);
    return;
  }
  // The key: the entries' bytes, each kind, sub-register, register and offset.
  std::string key;
  for (const tparalocationpartdescription& part : parts) {
    char bytes[12];
    bytes[0] = static_cast<char>(part.kind);
    bytes[1] = static_cast<char>(part.subregister);
    std::memcpy(bytes + 2, &part.superregister, 2);
    std::memcpy(bytes + 4, &part.value, 8);
    key.append(bytes, sizeof bytes);
  }
  THashSet* pool = current_asmdata->get_constant_pool(sp_paraloc);
  THashSetItem* entry = pool->look_up_or_insert(key.data(), static_cast<std::int32_t>(key.size()));
  if (entry->data == nullptr) {
    TAsmLabel* label = nullptr;
    current_asmdata->create_data_label(label);
    ttai_typedconstbuilder* pooled = typed_const_builder_class->create_builder(
        ttcasmlistoptions{tcalo_is_lab, tcalo_make_dead_strippable, tcalo_apply_constalign});
    open_aligned_record(pooled, shortstring());
    rttirec_add_byte(pooled, static_cast<std::int64_t>(parts.size()));
    for (const tparalocationpartdescription& part : parts) {
      open_aligned_record(pooled, shortstring());
      rttirec_add_byte(pooled, part.kind);
      rttirec_add_byte(pooled, part.subregister);
      pooled->add_sized_integer_constant(part.superregister, word_type);
      pooled->add_sized_integer_constant(part.value, size_sint_type);
      pooled->close_layout_record();
    }
    trecorddef* layout = pooled->close_layout_record();
    TAsmList* data =
        pooled->finalize_list(label, layout, sec_rodata_norel, label->name_text(), bound_constant_alignment(8));
    TAsmList* target = current_asmdata->lists[al_typedconsts];
    target->section_count += data->section_count;
    data->section_count = 0;
    target->append_list(*data);
    free_object(pooled);
    entry->data = label;
  }
  builder->add_symbol_address(static_cast<TAsmLabel*>(entry->data), 0, void_pointer_type);
}

}  // namespace qxc
