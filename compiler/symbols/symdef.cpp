// The stored-definition base and the error type.
#include "symbols/symdef.h"

#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "symbols/symmodule.h"

namespace qxc {

namespace {

terrordef* construct_errordef() { return create<terrordef>(); }

}  // namespace

const terrordef_class terrordef_record{terrordef::static_class(), construct_errordef};
const terrordef_class* terrordefclass = &terrordef_record;

// ---------------------------------------------------------------------------
// tstoreddef

tstoreddef::tstoreddef(tdeftyp kind, Tcompilerqxufile& f) : tdef(kind) {
  index = f.read_int32();
  if (tsymbolmodule* module = symbol_module()) {
    // The index comes from the file: one outside the definition count that
    // the header announced means a damaged file.
    if (index < 0 || index >= module->definition_list->item_count()) emit_message(unit_f_error_reading_qxu_file);
    module->definition_list->set_item_at(index, this);
  }
  type_sym_ref = f.read_reference();
  f.read_small_set(options);
  f.read_small_set(states);
}

tstoreddef::~tstoreddef() = default;

void tstoreddef::build_reference_records() {
  if (!has_index()) register_in_module();
  type_sym_ref.record_target(type_sym);
}

void tstoreddef::resolve_reference_records() { type_sym = static_cast<tsym*>(type_sym_ref.look_up_target()); }

shortstring tstoreddef::owner_record_prefix() {
  shortstring prefix;
  for (TSymtable* table = owner;
       table != nullptr && (table->table_kind == ObjectSymtable || table->table_kind == recordsymtable);) {
    auto* record = static_cast<tdef*>(table->owning_def);
    if (record == nullptr) break;
    shortstring name = record->type_sym != nullptr ? record->type_sym->source_name() : shortstring();
    prefix = name + "." + prefix;
    table = record->owner;
  }
  return prefix;
}

std::int8_t tstoreddef::natural_alignment() {
  const std::int32_t alignment = size_alignment_class(size);
  return static_cast<std::int8_t>(alignment == 0 ? 1 : alignment);
}

void tstoreddef::register_in_module() {
  if (has_index()) return;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) {
    index = -1;
    return;
  }
  options.exclude(df_not_registered_no_free);
  if (index < -2)
    index = position_in_module();
  else
    index = module->definition_list->append(this);
}

void tstoreddef::write_to_unit_file(Tcompilerqxufile& f) {
  if (index < 0) report_internal_error(2015101401);
  f.write_int32(index);
  f.write_reference(type_sym_ref);
  f.write_small_set(options);
  tchecksumpause guard(f.count_crc);
  f.write_small_set(states);
}

void tstoreddef::finish_entry(Tcompilerqxufile& f, std::uint8_t entry_number) {
  write_target_extra(f);
  f.complete_entry(entry_number);
}

// ---------------------------------------------------------------------------
// terrordef

terrordef::terrordef() : tstoreddef(errordef) { size = 1; }

void terrordef::write_to_unit_file(Tcompilerqxufile& /*f*/) { report_internal_error(200411063); }

}  // namespace qxc
