// The layout of records and objects in their member tables: field offsets,
// alignment and padding under packing limits, the C layout, the 68000
// Macintosh layout, bit-packed records, variant parts and field reordering.
#include <cstdint>
#include <limits>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

constexpr std::int64_t max_offset = std::numeric_limits<std::int64_t>::max();
constexpr std::int8_t c_layout = -1;
constexpr std::int8_t mac68k_layout = -3;

// The largest power of two up to 16 that divides both the offset and the
// alignment, b when the offset is a multiple of it.
std::int32_t aligned_to(std::int64_t offset, std::int32_t b) {
  if (b <= 1) return 1;
  if (offset % b == 0) return b;
  for (std::int32_t candidate : {16, 8, 4, 2})
    if (candidate <= b && offset % candidate == 0 && b % candidate == 0) return candidate;
  return 1;
}

// The next multiple of the alignment at or above the offset, negative
// offsets included; saturates at the largest offset.
std::int64_t round_up(std::int64_t offset, std::int64_t alignment) {
  const std::int64_t rest = offset % alignment;
  if (rest == 0) return offset;
  const std::int64_t step = rest > 0 ? alignment - rest : -rest;
  return offset > max_offset - step ? max_offset : offset + step;
}

// The sum, or the largest offset with error 05040 when it does not fit.
std::int64_t checked_end(std::int64_t offset, std::int64_t size) {
  std::int64_t end = 0;
  if (__builtin_add_overflow(offset, size, &end) || end < 0) {
    emit_message(sym_e_data_element_too_large);
    return max_offset;
  }
  return end;
}

// A field's offset has the target's size width: in the 32-bit build an
// offset past its range is too large as well, not cut.
void store_field_offset(tfieldvarsym* field, std::int64_t offset) {
  if (offset > max_asizeint) {
    if (offset != max_offset) emit_message(sym_e_data_element_too_large);
    field->field_offset = max_asizeint;
    return;
  }
  field->field_offset = static_cast<asizeint>(offset);
}

// A field of the table, nil for any other symbol.
tfieldvarsym* field_at(TSymtable* table, std::int32_t i) {
  auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
  return sym->sym_kind == fieldvarsym ? static_cast<tfieldvarsym*>(sym) : nullptr;
}

tfieldvarsym* list_field(TKZList* fields, std::int32_t i) { return static_cast<tfieldvarsym*>(fields->item_at(i)); }

bool is_static_field(const tfieldvarsym* field) { return field->options.contains(sp_static); }

// Where a field placed at `start` goes, with the alignment it needs; the
// current packing may grow (C layout) or change (Macintosh layout).
struct taligned_field {
  std::int64_t offset;
  std::int32_t alignment;
};

taligned_field field_alignment_offset(const tabstractrecordsymtable& table, tfieldvarsym* field,
                                      std::int64_t start, std::uint8_t& current) {
  const std::int64_t s = field->value_byte_size();
  std::int32_t a = field->var_def != nullptr ? field->var_def->member_alignment() : 1;
  if (table.field_alignment_mode == mac68k_layout) {
    current = s < 2 ? 1 : 2;
    a = 2;
  } else if (table.uses_bit_packing()) {
    report_internal_error(2012071301);
  } else if (table.field_alignment_mode == c_layout) {
    if (a > 4 && a % 4 != 0 && field->var_def->def_kind == arraydef)
      emit_message1(sym_w_type_not_aligned_correctly, field->var_def->type_name_with_owner().view());
    if (a == 0) a = static_cast<std::int32_t>(s);
    if (current < table.max_c_record_align) {
      if (a >= 17 && current <= 31)
        current = 32;
      else if (a >= 13 && current <= 15)
        current = 16;
      else if (a >= 9 && current <= 11)
        current = 12;
      else if (a >= 5 && current <= 7)
        current = 8;
      else if (a > 2 && current < 4)
        current = 4;
      else if (a > 1 && current < 2)
        current = 2;
      if (current > table.max_c_record_align) current = table.max_c_record_align;
    }
  }
  if (a == 0) a = size_alignment_class(s);
  const std::int32_t effective = bound_alignment(a, table.record_align_min, current);
  return {effective > 1 ? round_up(start, effective) : start, a};
}

// Larger natural alignments first, the declaration order kept among equal
// ones; a static field stays where it is relative to its neighbours.
void sort_by_alignment(TKZList* fields) {
  auto goes_before = [](tfieldvarsym* a, tfieldvarsym* b) {
    if (is_static_field(a) || is_static_field(b)) return false;
    return a->var_def->natural_alignment() > b->var_def->natural_alignment();
  };
  for (std::int32_t i = 1; i < fields->count; ++i) {
    tfieldvarsym* moving = list_field(fields, i);
    std::int32_t j = i;
    while (j > 0 && goes_before(moving, list_field(fields, j - 1))) --j;
    if (j != i) fields->move_item(i, j);
  }
}

// One pass of gap filling: later, smaller fields move into the padding in
// front of a field.  Whether anything moved.
bool fill_alignment_gaps(const tabstractrecordsymtable& table, TKZList* fields) {
  bool moved = false;
  std::int64_t running = table.data_size;
  std::uint8_t current = table.field_alignment;
  for (std::int32_t i = 0; i < fields->count; ++i) {
    tfieldvarsym* field = list_field(fields, i);
    if (is_static_field(field)) continue;
    std::uint8_t probe = current;
    const std::int64_t field_offset = field_alignment_offset(table, field, running, probe).offset;
    std::int64_t gap = field_offset - running;
    while (gap > 0) {
      std::int32_t best = -1;
      std::int64_t best_rest = gap;
      for (std::int32_t j = i + 1; j < fields->count; ++j) {
        tfieldvarsym* candidate = list_field(fields, j);
        if (is_static_field(candidate)) continue;
        const std::int64_t size = candidate->value_byte_size();
        if (size > gap) continue;
        std::uint8_t candidate_alignment = current;
        const std::int64_t at = field_alignment_offset(table, candidate, running, candidate_alignment).offset;
        if (at + size > field_offset) continue;
        const std::int64_t rest = field_offset - (at + size);
        if (best < 0 || rest < best_rest) {
          best = j;
          best_rest = rest;
          if (rest == 0) break;
        }
      }
      if (best < 0) break;
      fields->move_item(best, i);
      moved = true;
      tfieldvarsym* filler = list_field(fields, i);
      running = field_alignment_offset(table, filler, running, current).offset + filler->value_byte_size();
      gap = field_offset - running;
      ++i;  // the field itself is now one further on
    }
    const std::int64_t placed = field_alignment_offset(table, field, running, current).offset;
    if (placed < running) report_internal_error(2012071302);
    running = placed + field->value_byte_size();
  }
  return moved;
}

}  // namespace

void tabstractrecordsymtable::insert_field(tfieldvarsym* field, tvisibility field_visibility) {
  if (field->owner != this) report_internal_error(200602031);
  if (field->field_offset != -1) report_internal_error(200602032);
  field->visibility = field_visibility;
  field->var_regable = vr_none;
  if (tdef* type = field->var_def; type != nullptr && (type->def_kind == recorddef || type->def_kind == objectdef)) {
    TSymtable* members = type->symtable_of_kind(gs_record);
    if (members != nullptr && members->is_a(tabstractrecordsymtable::static_class()))
      management_operators = management_operators + static_cast<tabstractrecordsymtable*>(members)->management_operators;
    if (members != nullptr && members->is_a(trecordsymtable::static_class()))
      management_operators = management_operators + static_cast<trecordsymtable*>(members)->own_management_operators;
  }

  if (!uses_bit_packing()) {
    const taligned_field placed = field_alignment_offset(*this, field, data_size, field_alignment);
    store_field_offset(field, placed.offset);
    data_size = checked_end(placed.offset, field->value_byte_size());
    std::int32_t needed;
    if (field_alignment_mode == mac68k_layout)
      needed = 2;
    else if (field_alignment_mode == c_layout)
      needed = bound_alignment(placed.alignment, record_align_min, max_c_record_align);
    else
      needed = aligned_to(placed.offset, placed.alignment);
    if (needed > record_alignment) record_alignment = static_cast<std::uint8_t>(needed);
    return;
  }

  // Bit-packed: ordinals follow each other bit by bit, anything else starts
  // at the next whole byte.
  std::int64_t bit_size;
  if (field->var_def != nullptr && is_ordinal_type(field->var_def)) {
    bit_size = field->packed_bit_size();
  } else {
    data_bit_size = data_size > max_offset / 8 ? max_offset : data_size * 8;
    const std::int64_t s = field->value_byte_size();
    if (s > (std::int64_t{1} << 60) - 1) {
      emit_message(sym_e_data_element_too_large);
      bit_size = max_offset - data_bit_size;
    } else {
      bit_size = s * 8;
    }
  }
  const std::int64_t offset = data_bit_size;
  store_field_offset(field, offset);
  std::int32_t a = field->var_def != nullptr ? field->var_def->member_alignment() : 1;
  if (a == 0) a = size_alignment_class(bit_size);
  const std::int32_t needed = aligned_to(data_bit_size % 8, a);
  if (needed > record_alignment) record_alignment = static_cast<std::uint8_t>(needed);
  data_bit_size = checked_end(offset, bit_size);
  data_size = data_bit_size == max_offset ? max_offset : (data_bit_size + 7) / 8;
}

void tabstractrecordsymtable::insert_field_list(TKZList* fields, bool may_reorder) {
  // A bit-packed record keeps its order: its fields are placed by bits, not
  // by alignment.
  if (may_reorder && !uses_bit_packing() &&
      current_settings.optimizer_switches.contains(cs_opt_reorder_fields)) {
    sort_by_alignment(fields);
    // Each pass moves a field forward into a gap, so the passes end; the
    // bound only guards against a field that fits nowhere twice.
    for (std::int32_t pass = 0; pass <= fields->count; ++pass)
      if (!fill_alignment_gaps(*this, fields)) break;
  }
  for (std::int32_t i = 0; i < fields->count; ++i) list_field(fields, i)->field_offset = -1;
  for (std::int32_t i = 0; i < fields->count; ++i) {
    tfieldvarsym* field = list_field(fields, i);
    if (!is_static_field(field)) insert_field(field, field->visibility);
  }
}

void tabstractrecordsymtable::insert_variant_part(tabstractrecordsymtable* variant, std::int64_t offset) {
  const std::int64_t saved_size = data_size;
  const std::uint8_t saved_alignment = field_alignment;
  data_size = offset;
  const std::int64_t bit_base = offset > max_offset / 8 ? max_offset : offset * 8;
  if (uses_bit_packing()) data_bit_size = bit_base;
  // The variant's symbols move over in their order; its definitions follow
  // below.
  variant->definitions->free_objects = false;
  while (variant->symbols->item_count() > 0) {
    tfieldvarsym* field = field_at(variant, 0);
    if (field == nullptr) {
      // The members of an enumeration declared in the variant part go with
      // its fields, as those of one declared for a field of the record.
      auto* member = static_cast<tsym*>(variant->symbols->item_at(0));
      if (member->sym_kind != enumsym) report_internal_error(200601272);
      variant->symbols->extract_pointer(member);
      insert_symbol(member, true);
      continue;
    }
    variant->symbols->extract_pointer(field);
    if (field->field_offset == 0) field->var_options.include(vo_is_first_field);
    insert_symbol(field, true);
    if (uses_bit_packing()) {
      data_bit_size = checked_end(bit_base, field->field_offset);
      store_field_offset(field, data_bit_size);
      data_size = data_bit_size == max_offset ? max_offset : (data_bit_size + 7) / 8;
    } else {
      store_field_offset(field, checked_end(offset, field->field_offset));
    }
    if (field_alignment_mode != c_layout && field_alignment_mode != mac68k_layout) {
      std::int32_t a = field->var_def != nullptr ? field->var_def->member_alignment() : 0;
      if (a == 0) a = size_alignment_class(field->value_byte_size());
      const std::int32_t needed = aligned_to(field->field_offset, a);
      if (needed > record_alignment) record_alignment = static_cast<std::uint8_t>(needed);
    }
  }
  if (field_alignment_mode == c_layout && variant->record_alignment > record_alignment)
    record_alignment = variant->record_alignment;
  for (std::int32_t i = 0; i < variant->definitions->item_count(); ++i)
    static_cast<tdef*>(variant->definitions->item_at(i))->attach_to_table(this);
  data_size = saved_size;
  field_alignment = saved_alignment;
  if (owning_def != nullptr && owning_def->def_kind == recorddef) has_variant_parts = true;
}

void tabstractrecordsymtable::align_record_size() {
  if (pad_alignment == 1) {
    if (field_alignment_mode == mac68k_layout)
      pad_alignment = 2;
    else if (uses_bit_packing())
      pad_alignment = 1;
    else if (field_alignment_mode == c_layout)
      pad_alignment = field_alignment;
    else if (field_alignment_mode > 0 && record_alignment > field_alignment_mode)
      pad_alignment = static_cast<std::uint8_t>(field_alignment_mode);
    else
      pad_alignment = record_alignment;
  }
  if (pad_alignment <= 1) return;
  const std::int64_t padded = round_up(data_size, pad_alignment);
  padding_size = padded - data_size;
  data_size = padded;
}

void tabstractrecordsymtable::store_record_size(std::int64_t size) {
  data_size = size;
  if (uses_bit_packing()) data_bit_size = size * 8;
}

tfieldvarsym* tabstractrecordsymtable::field_at_or_after_offset(std::int64_t offset) {
  // Fields of variant parts overlap: no field is "the" one at an offset.
  if (has_variant_parts) report_internal_error(2014090403);
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    tfieldvarsym* field = field_at(this, i);
    if (field != nullptr && !is_static_field(field) && field->field_offset >= offset) return field;
  }
  return nullptr;
}

TSymtable* tabstractrecordsymtable::outer_non_record_table() {
  TSymtable* table = this;
  while (is_record_or_object_table(table)) {
    if (table->owning_def == nullptr) return nullptr;
    table = table->owning_def->owner;
  }
  return table;
}

bool tabstractrecordsymtable::single_field_type(tdef*& field_type) {
  if (has_variant_parts) return false;
  TSymtable* table = this;
  for (;;) {
    tfieldvarsym* single = nullptr;
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
      tfieldvarsym* field = field_at(table, i);
      if (field == nullptr || is_static_field(field)) continue;
      if (single != nullptr) return false;
      single = field;
    }
    if (single == nullptr || single->var_def == nullptr) return false;
    tdef* type = single->var_def;
    while (type->def_kind == arraydef) {
      auto* array = static_cast<tarraydef*>(type);
      if (is_special_array_type(array)) break;
      if (array->number_of_elements() != 1) return false;
      type = array->element_def;
      if (type == nullptr) return false;
    }
    if (type->def_kind == recorddef) {
      table = type->symtable_of_kind(gs_record);
      if (table == nullptr) return false;
      continue;
    }
    field_type = type;
    return true;
  }
}

// ---------------------------------------------------------------------------
// Fields that need management operators

namespace {

// The member table of a field type that brings management operators along:
// a record, an old-style object or a C++ class.
tabstractrecordsymtable* managed_member_table_of(tdef* type) {
  if (type == nullptr || !type->is_a(tabstractrecorddef::static_class())) return nullptr;
  if (type->def_kind == objectdef) {
    const tobjecttyp kind = static_cast<tobjectdef*>(type)->object_kind;
    if (kind != odt_object && kind != odt_cppclass) return nullptr;
  } else if (type->def_kind != recorddef) {
    return nullptr;
  }
  return static_cast<tabstractrecorddef*>(type)->member_table;
}

}  // namespace

void tabstractrecordsymtable::list_operator_fields(tmanagementoperator op, TKZList* list) {
  if (list == nullptr) report_internal_error(2018082301);
  if (op == mop_none || !management_operators.contains(op)) return;
  if (!operator_fields_known_[op]) {
    std::vector<tmanagementoperatorfield>& fields = operator_fields_[op];
    for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
      tfieldvarsym* field = field_at(this, i);
      if (field == nullptr) continue;
      tdef* type = field->var_def;
      tabstractrecordsymtable* members = managed_member_table_of(type);
      if (members == nullptr) continue;
      if (type->def_kind == recorddef && members->is_a(trecordsymtable::static_class()) &&
          static_cast<trecordsymtable*>(members)->own_management_operators.contains(op)) {
        tdef* routine = find_management_operator(op, type);
        if (routine == nullptr) report_internal_error(2018082302);
        fields.push_back({routine, field->field_offset});
      }
      TKZList nested;
      members->list_operator_fields(op, &nested);
      for (std::int32_t j = 0; j < nested.count; ++j) {
        auto* inner = static_cast<tmanagementoperatorfield*>(nested.item_at(j));
        fields.push_back({inner->routine, inner->offset + field->field_offset});
        delete inner;
      }
    }
    operator_fields_known_[op] = true;
  }
  for (const tmanagementoperatorfield& f : operator_fields_[op]) list->append(new tmanagementoperatorfield(f));
}

}  // namespace qxc
