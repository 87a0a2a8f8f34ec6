// Type information of objects, classes, helpers and interfaces: class and
// object information, published properties and interface method tables.
#include "metadata/rttiwriter.h"

#include <climits>
#include <cstdint>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/parabase.h"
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

// Writes the table bodies of classes, old-style objects, helpers and interfaces. write_object_rtti
// puts out the kind byte and the name, opens a record and passes control to the writer for that
// kind of object. Classes, helpers and interfaces first collect the distinct published property
// names of the ancestor chain, because each property record carries its number in that list. The
// properties follow, with the kinds of their accesses packed into one byte, and interfaces add a
// method table. Items land in the table in the order of the calls, so moving a call changes the
// layout.
void rttiobj_add_byte(ttai_typedconstbuilder* builder, std::int64_t value) {
  builder->add_item_value(tai_const::new_int8(value), byte_type);
}

void rttiobj_add_nil(ttai_typedconstbuilder* builder) {
  builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
}

shortstring rttiobj_text(const pshortstring& s) { return s.is_nil() ? shortstring() : s.value(); }

// The published property symbols of a member table, in table order.
template <typename Visit>
void rttiobj_for_published_properties(TSymtable* table, Visit visit) {
  TKZHashObjectList* symbols = table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind == propertysym && sym->visibility == vis_published) visit(static_cast<tpropertysym*>(sym));
  }
}

// The byte offset a field access path leads to, from the start of the
// object.  An index counts from the array's low bound; elements of size 0
// add nothing.
std::int64_t rttiobj_field_path_offset(const tpropaccesslist* list) {
  // For a path Rec.Items[3], with Rec at offset 8, Items at 4 inside it, a low bound of 1 and
  // elements of 2 bytes, the offset grows from 8 to 12 to 16.
  std::int64_t offset = 0;
  tdef* current = nullptr;
  for (const tpropaccesslistitem* item = list->first; item != nullptr; item = item->next) {
    switch (item->kind) {
      case sl_load:
      case sl_subscript: {
        // The step before must have ended in a record or an old-style object, whose fields lie in
        // place. A class field holds a reference, so adding an offset behind it would not lead to
        // the other instance.
        if (item->kind == sl_subscript && !is_record_type(current) && !is_old_object_type(current))
          report_internal_error(200402171);
        if (item->sym == nullptr || item->sym->sym_kind != fieldvarsym) {
          report_internal_error(200402171);
          return offset;
        }
        auto* field = static_cast<tfieldvarsym*>(item->sym);
        offset += field->field_offset;
        current = field->var_def;
        break;
      }
      case sl_vec: {
        if (current == nullptr || current->def_kind != arraydef) {
          report_internal_error(200402172);
          return offset;
        }
        auto* array = static_cast<tarraydef*>(current);
        const std::int64_t element_size = array->element_byte_size();
        current = array->element_def;
        // This leaves the switch, not the loop. The current type is already the element type, so
        // later steps of the path go on from it.
        if (element_size <= 0) break;
        const std::int64_t index = item->value.svalue - array->low_range;
        // Dividing keeps the test itself from overflowing, and the line above has ruled out a
        // divisor of zero. At offset 8 with elements of 4 bytes the largest index allowed is
        // (2147483647 - 8) / 4 = 536870909.
        if (index < 0 || index > (INT32_MAX - offset) / element_size) {
          report_internal_error(200706101);
          return offset;
        }
        offset += index * element_size;
        break;
      }
      default:
        break;
    }
  }
  return offset;
}

}  // namespace

// ---------------------------------------------------------------------------
// The object writer

void TRTTIWriter::write_object_rtti(ttai_typedconstbuilder* builder, tobjectdef* def, trttitype kind) {
  switch (def->object_kind) {
    case odt_class: rttiobj_add_byte(builder, tkClass); break;
    case odt_object: rttiobj_add_byte(builder, tkObject); break;
    case odt_interfacecom:
    case odt_dispinterface: rttiobj_add_byte(builder, tkInterface); break;
    case odt_interfacecorba: rttiobj_add_byte(builder, tkInterfaceRaw); break;
    case odt_helper: rttiobj_add_byte(builder, tkHelper); break;
    // The return comes before a record is opened, so the open and close calls below stay paired.
    default: report_internal_error(200611034); return;
  }
  builder->add_shortstring(rttiobj_text(def->record_source_name));
  open_aligned_record(builder, shortstring());
  if (kind == initrtti) {
    // For an interface nothing is written in this branch: its initialisation table is the kind
    // byte, the name and an empty record.
    if (def->object_kind == odt_class || def->object_kind == odt_helper || def->object_kind == odt_object)
      write_object_information(builder, def, initrtti);
  } else if (def->object_kind == odt_class || def->object_kind == odt_helper) {
    write_class_information(builder, def);
  } else if (def->object_kind == odt_object) {
    write_object_information(builder, def, fullrtti);
  } else {
    write_interface_information(builder, def);
  }
  builder->close_layout_record();
}

void TRTTIWriter::write_object_information(ttai_typedconstbuilder* builder, tobjectdef* def, trttitype kind) {
  if (kind == initrtti) {
    rttiobj_add_nil(builder);
  } else {
    if (def->object_kind != odt_object) report_internal_error(2017011801);
    // This takes the direct symbol, unlike write_rtti_reference, which takes the indirect one.
    // write_child_rtti has already asked for the initialisation table of the object.
    builder->add_symbol_address(ref_rtti(def, initrtti, false), 0, void_pointer_type);
  }
  // The size of an instance: for a class that is not the size of its
  // references, which the definition's size is.
  builder->add_sized_integer_constant(def->member_table->data_size, ulong_type);
  // These two pointers stand in initialisation tables alone; a full table goes from the size
  // straight to the fields. An old-style object or helper gets nil for the first one, so the field
  // table stays in the same place for each kind of object.
  if (kind == initrtti) {
    if (def->object_kind == odt_class)
      write_operator_offset_table(builder, def, mop_initialize);
    else
      rttiobj_add_nil(builder);
    rttiobj_add_nil(builder);
  }
  write_field_table(builder, def, kind);
}

void TRTTIWriter::write_class_information(ttai_typedconstbuilder* builder, tobjectdef* def) {
  TKZHashObjectList names(true);
  // The names are collected before anything is written, because their count stands ahead of the
  // property records that use their numbers.
  collect_property_names(&names, def);
  if (def->object_kind != odt_helper) {
    // A class without a VMT gets nil so that the items after it keep their places. A helper has no
    // such slot at all; it has a reference to the extended type after its parent instead.
    if (def->object_options.contains(oo_has_vmt)) {
      TAsmSymbol* vmt = current_asmdata->reference_external_symbol(def->vmt_assembler_name(), AT_DATA_FORCEINDIRECT);
      builder->add_symbol_address(vmt, 0, tpointerdef::shared_pointer_to(def->vmt_layout_record_def()));
    } else {
      rttiobj_add_nil(builder);
    }
  }
  write_rtti_reference(builder, def->parent, fullrtti);
  if (def->object_kind == odt_helper) {
    if (def->extended_def == nullptr) report_internal_error(2011033001);
    write_rtti_reference(builder, def->extended_def, fullrtti);
  }
  // This counts the distinct names of the class and its ancestors. write_published_properties
  // writes the number of properties the class itself publishes: with 5 inherited names and 2 new
  // ones that is 7 here and 2 there.
  builder->add_sized_integer_constant(names.item_count(), word_type);
  builder->add_shortstring(rtti_module_source_name());
  write_published_properties(builder, &names, def->member_table);
}

void TRTTIWriter::collect_property_names(TKZHashObjectList* list, tobjectdef* def) {
  if (!chain_has_published_properties(def)) return;
  // Ancestors go first, so a name keeps the number its first declarer gave it. If the parent
  // publishes Caption and Tag as 0 and 1, and the child publishes Tag again and adds Color, Tag
  // stays 1 and Color becomes 2.
  if (def->parent != nullptr) collect_property_names(list, def->parent);
  rttiobj_for_published_properties(def->member_table, [list](tpropertysym* property) {
    const shortstring name = property->lookup_name();
    if (list->find_by_name(name) != nullptr) return;
    auto* item = create<TPropNameListItem>(list, name);
    // The new item is already in the list when it is numbered, hence the subtraction; the first
    // name gets 0.
    item->property_index = list->item_count() - 1;
    item->declaring_table = property->owner;
  });
}

bool answer_along_ancestors(std::unordered_map<const tobjectdef*, bool>& known, tobjectdef* def,
                            bool (*own)(tobjectdef*)) {
  // The classes up to the first one with a known answer, then the answers
  // from the top down.
  std::vector<tobjectdef*> unknown;
  bool answer = false;
  for (tobjectdef* d = def; d != nullptr; d = d->parent) {
    auto found = known.find(d);
    if (found != known.end()) {
      answer = found->second;
      break;
    }
    unknown.push_back(d);
  }
  for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) {
    // Once an ancestor has said yes, own is not asked again. For C below B below A, with nothing
    // known and just B publishing, the answers kept are A false, B true and C true. A class below
    // C then stops at C and takes its answer.
    answer = answer || own(*it);
    known.emplace(*it, answer);
  }
  return answer;
}

bool TRTTIWriter::chain_has_published_properties(tobjectdef* def) {
  // Outside a walk nothing would clear the map, so no answer is kept. Answering true costs time
  // but not correctness: a chain without published properties still yields an empty list.
  if (table_walk_depth == 0) return true;
  // An answer holds until the outermost walk ends, so a published property added to a class after
  // it was asked about would go unnoticed.
  return answer_along_ancestors(published_in_chain, def, [](tobjectdef* d) {
    bool found = false;
    rttiobj_for_published_properties(d->member_table, [&found](tpropertysym*) { found = true; });
    return found;
  });
}

void TRTTIWriter::write_published_properties(ttai_typedconstbuilder* builder, TKZHashObjectList* list,
                                             TSymtable* table) {
  open_aligned_record(builder, shortstring());
  std::int64_t count = 0;
  // The count precedes the records, so the symbols are gone through twice under the same test.
  rttiobj_for_published_properties(table, [&count](tpropertysym*) { ++count; });
  builder->add_sized_integer_constant(count, word_type);
  rttiobj_for_published_properties(table, [this, builder, list](tpropertysym* property) {
    const shortstring source_name = property->source_name();
    const bool stored = property->property_options.contains(ppo_stored);
    open_packed_record(builder, stored ? shortstring()
                                       : shortstring(internal_type_prefix_names[itp_rtti_prop]) +
                                             std::to_string(source_name.length()));
    // Bits 0 and 1 hold the kind of the read access, 2 and 3 of the write access, 4 and 5 of the
    // stored access, and bit 6 marks an indexed property. A field read, a write by a non-virtual
    // method and no stored option give 0 + 4 + 48 = 0x34; with an index it is 0x74.
    std::uint8_t access_bits = 0;
    write_rtti_reference(builder, property->prop_def, fullrtti);
    write_property_access(builder, property, palt_read, 0, 0, access_bits);
    write_property_access(builder, property, palt_write, 2, 0, access_bits);
    if (stored) {
      write_property_access(builder, property, palt_stored, 4, 1, access_bits);
    } else {
      // Without the stored option the value is 0. With the option but no access list,
      // write_property_access writes 1 instead. Both are marked with kind 3.
      builder->add_sized_integer_constant(0, code_ptr_uint_type);
      access_bits = static_cast<std::uint8_t>(access_bits | (3 << 4));
    }
    // The casts keep the low 32 bits, so an index of -1 is written as 4294967295.
    builder->add_sized_integer_constant(static_cast<std::uint32_t>(property->index_value), ulong_type);
    builder->add_sized_integer_constant(static_cast<std::uint32_t>(property->default_value), ulong_type);
    auto* item = static_cast<TPropNameListItem*>(list->find_by_name(property->lookup_name()));
    // The list was built from the same member table with lookup_name as the key, so a published
    // property has to be found in it.
    if (item == nullptr) report_internal_error(200512201);
    builder->add_sized_integer_constant(item != nullptr ? item->property_index : 0, word_type);
    if (property->property_options.contains(ppo_indexed)) access_bits = static_cast<std::uint8_t>(access_bits | 0x40);
    rttiobj_add_byte(builder, access_bits);
    builder->add_shortstring(source_name);
    builder->close_layout_record();
  });
  builder->close_layout_record();
}

void TRTTIWriter::write_property_access(ttai_typedconstbuilder* builder, tpropertysym* property,
                                        tpropaccesslisttypes access_kind, std::uint8_t shift,
                                        std::int64_t value_when_absent, std::uint8_t& access_bits) {
  tpropaccesslist* list = nullptr;
  // Kind 3 says that the value is neither an offset, an address nor a slot. It stays in force when
  // the access list is missing or empty, and when the list leads to neither a field nor a routine.
  std::uint8_t bits = 3;
  if (!property->effective_access_list(access_kind, list) || list == nullptr || list->is_empty()) {
    builder->add_sized_integer_constant(value_when_absent, code_ptr_uint_type);
  } else if (list->first->sym != nullptr && list->first->sym->sym_kind == fieldvarsym) {
    builder->add_sized_integer_constant(rttiobj_field_path_offset(list), code_ptr_uint_type);
    bits = 0;
  } else if (list->proc_def != nullptr && list->proc_def->def_kind == procdef) {
    auto* routine = static_cast<tprocdef*>(list->proc_def);
    // A virtual method is given by its slot, so that an override in a descendant is reached
    // through the VMT. Methods of a helper are given by address even when they are virtual.
    if (!routine->routine_options.contains(po_virtualmethod) || is_helper_type(routine->owner_struct)) {
      builder->add_routine_address(routine);
      bits = 1;
    } else {
      auto* owner = static_cast<tobjectdef*>(routine->owner_struct);
      const std::int32_t slot = routine->virtual_slot_number;
      builder->add_sized_integer_constant(owner->virtual_slot_byte_offset(slot), code_ptr_uint_type);
      // The table names the method by slot offset alone, so the use of the slot is reported to the
      // owner separately.
      owner->record_called_vmt_entry(slot);
      bits = 2;
    }
  } else {
    builder->add_sized_integer_constant(value_when_absent, code_ptr_uint_type);
  }
  // The bits are merged without clearing, so the caller must start from 0 and give each access its
  // own shift. A virtual write method gives 2 << 2 = 8.
  access_bits = static_cast<std::uint8_t>(access_bits | (bits << shift));
}

// ---------------------------------------------------------------------------
// Interfaces

void TRTTIWriter::write_interface_information(ttai_typedconstbuilder* builder, tobjectdef* def) {
  TKZHashObjectList names(true);
  collect_property_names(&names, def);
  open_aligned_record(builder, shortstring());
  write_rtti_reference(builder, def->parent, fullrtti);
  TCompilerIntfFlags flags;
  // A GUID that is present but not marked valid is still written below; the flag, not the bytes,
  // tells that it counts. A dispatch interface with a valid GUID has bits 0 and 1 set, which makes
  // 3.
  if (def->guid != nullptr && def->object_options.contains(oo_has_valid_guid)) flags.include(ifHasGuid);
  const bool corba = def->object_kind == odt_interfacecorba;
  if (corba && !def->guid_text.is_nil() && !def->guid_text.value().empty()) flags.include(ifHasStrGUID);
  if (def->object_kind == odt_dispinterface) flags.include(ifDispInterface);
  std::uint8_t flag_byte = flags.bytes()[0];
  if (target_system.endian == endian_big) flag_byte = mirror_byte_bits(flag_byte);
  rttiobj_add_byte(builder, flag_byte);
  // The GUID's four parts in the layout of the GUID record (32-bit,
  // 16-bit, 16-bit, 8 bytes); zeros for an interface without one.
  const tguid guid = def->guid != nullptr ? *def->guid : tguid{};
  builder->add_sized_integer_constant(guid.data1, ulong_type);
  builder->add_sized_integer_constant(guid.data2, word_type);
  builder->add_sized_integer_constant(guid.data3, word_type);
  for (std::uint8_t b : guid.data4) rttiobj_add_byte(builder, b);
  builder->add_shortstring(rtti_module_source_name());
  open_aligned_record(builder, shortstring());
  if (corba) {
    // Nil is an internal error, while an empty text is written as an empty string with
    // ifHasStrGUID left clear.
    if (def->guid_text.is_nil()) report_internal_error(2016021901);
    builder->add_shortstring(rttiobj_text(def->guid_text));
  }
  write_published_properties(builder, &names, def->member_table);
  write_interface_method_table(builder, def, enumset<tvisibility, 1>{vis_published});
  builder->close_layout_record();
  builder->close_layout_record();
}

void TRTTIWriter::write_interface_method_table(ttai_typedconstbuilder* builder, tobjectdef* def,
                                               enumset<tvisibility, 1> visibilities) {
  std::vector<tprocdef*> selected;
  std::int64_t total = 0;
  TKZHashObjectList* symbols = def->member_table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind != procsym) continue;
    TKZObjectList* overloads = static_cast<tprocsym*>(sym)->overloads;
    if (overloads == nullptr) continue;
    for (std::int32_t j = 0; j < overloads->item_count(); ++j) {
      auto* routine = static_cast<tprocdef*>(overloads->item_at(j));
      // The total includes overloads that the visibility test rejects, and each overload counts as
      // a method of its own.
      ++total;
      if (visibilities.contains(routine->visibility)) selected.push_back(routine);
    }
  }
  open_aligned_record(builder, shortstring());
  builder->add_sized_integer_constant(total, word_type);
  if (selected.empty()) {
    // With three methods and none selected the two words are 3 and 65535, and the table ends
    // there. With two of the three selected they are 3 and 2, and two method records follow.
    builder->add_sized_integer_constant(65535, word_type);
    builder->close_layout_record();
    return;
  }
  builder->add_sized_integer_constant(static_cast<std::int64_t>(selected.size()), word_type);
  for (tprocdef* routine : selected) {
    // This must come before the parameter area size, the parameter locations and the result
    // location are read below, as those belong to the caller's side of the call.
    routine->ensure_parameter_locations(callerside);
    open_aligned_record(builder, shortstring());
    write_rtti_reference(builder, routine->result_def, fullrtti);
    write_calling_convention(builder, routine);
    write_method_kind(builder, routine);
    const std::int32_t para_count = routine->parameters != nullptr ? routine->parameters->item_count() : 0;
    // Parameters are counted and described without a filter, so hidden ones are included; the
    // count must match the number of records written by the loop below.
    builder->add_sized_integer_constant(para_count, word_type);
    builder->add_sized_integer_constant(routine->caller_param_area_size, ptr_sint_type);
    // The name is kept in a string pool and the record holds just its address, so the length of
    // the name does not affect the layout of the record.
    builder->add_pooled_shortstring_address(routine->routine_symbol != nullptr ? routine->routine_symbol->source_name()
                                                                               : shortstring());
    for (std::int32_t i = 0; i < para_count; ++i) {
      tparavarsym* para = routine->parameter_at(i);
      open_aligned_record(builder, shortstring());
      write_rtti_reference(builder, rtti_parameter_type(para), fullrtti);
      write_para_flags(builder, para);
      builder->add_pooled_shortstring_address(para->source_name());
      write_para_locations(builder, *para->caller_loc);
      builder->close_layout_record();
    }
    // A routine without a result leaves this pointer out altogether instead of writing nil, so the
    // length of a method record depends on its result type.
    if (routine->result_def != nullptr && !is_void_type(routine->result_def))
      write_para_locations(builder, routine->result_location[callerside_location]);
    builder->close_layout_record();
  }
  builder->close_layout_record();
}

}  // namespace qxc
