// Writing a compiled unit's file, and the checksum-only pass over its
// interface.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "modules/kzqxu.h"
#include "optimise/wpobase.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The compiler identification of the files this build writes.
inline constexpr std::uint16_t qxu_compiler_id = 1;

// Each number closes an entry and tells a reader what it holds, so changing one changes the file
// format. The link lists use 5 to 10 and 100 as plain literals in `write_unit_file_entries`, so
// those are taken too.
inline constexpr std::uint8_t qxu_entry_module_name = 1;
inline constexpr std::uint8_t qxu_entry_source_files = 2;
inline constexpr std::uint8_t qxu_entry_used_units = 3;
inline constexpr std::uint8_t qxu_entry_import_libraries = 11;
inline constexpr std::uint8_t qxu_entry_features = 14;
inline constexpr std::uint8_t qxu_entry_deref_data = 17;
inline constexpr std::uint8_t qxu_entry_macro_table = 18;
inline constexpr std::uint8_t qxu_entry_unit_map = 19;
inline constexpr std::uint8_t qxu_entry_asm_symbols = 81;
inline constexpr std::uint8_t qxu_entry_resource_files = 82;
inline constexpr std::uint8_t qxu_entry_wpo_info = 83;
inline constexpr std::uint8_t qxu_entry_wpo_feedback = 84;
inline constexpr std::uint8_t qxu_entry_module_options = 85;
inline constexpr std::uint8_t qxu_entry_foreign_symbols = 86;
inline constexpr std::uint8_t qxu_entry_ordered_symbols = 87;
inline constexpr std::uint8_t qxu_entry_entry_name = 90;
inline constexpr std::uint8_t qxu_entry_namespace = 101;
inline constexpr std::uint8_t qxu_entry_end_interface = 252;
inline constexpr std::uint8_t qxu_entry_end_implementation = 253;

// The deref data from `from` to `to` into the open entry.
void kzqxu_write_deref_range(Tcompilerqxufile& f, tdynamicarray& data, std::uint32_t from, std::uint32_t to) {
  // Copying goes through a fixed buffer: 2500 bytes are written as 1024, 1024 and 452. An empty
  // range writes nothing, a short read is an internal error, and closing the entry is left to the
  // caller.
  std::uint8_t chunk[1024];
  data.seek_to(from);
  while (from < to) {
    const std::uint32_t n = std::min<std::uint32_t>(sizeof chunk, to - from);
    if (data.read_bytes(chunk, n) != n) report_internal_error(200310224);
    f.append_bytes(chunk, static_cast<std::int32_t>(n));
    from += n;
  }
}

// Defined and referenced symbols share one entry number; the leading byte, 0 or 1, tells them
// apart. The count precedes the symbols, so an empty list still gives a valid entry.
void kzqxu_write_asm_symbols(Tcompilerqxufile& f, TKZHashObjectList* list, std::uint8_t kind) {
  f.write_uint8(kind);
  f.write_int32(list->item_count());
  for (std::int32_t i = 0; i < list->item_count(); ++i) {
    auto* sym = static_cast<tmoduleasmsymbol*>(list->item_at(i));
    f.write_shortstring(sym->name_text());
    f.write_uint8(sym->binding);
    f.write_uint8(sym->symbol_type);
  }
  f.complete_entry(qxu_entry_asm_symbols);
}

}  // namespace

// Called once for the interface units and once for the implementation units, with the same entry
// number, so a reader tells the two by their position in the file.
void tqxumodule::write_used_units(bool interface_units) {
  for (TLinkedListItem* item = used_units->first; item != nullptr; item = item->next) {
    auto* used = static_cast<tused_unit*>(item);
    if (used->in_interface != interface_units) continue;
    unit_file->write_shortstring(used->module->real_module_name.value());
    {
      // The used units' checksums are stored in the file but kept out of this unit's own checksum.
      tchecksumpause pause(unit_file->count_crc);
      unit_file->write_uint32(used->checksum);
      unit_file->write_uint32(used->interface_checksum);
      unit_file->write_uint32(used->indirect_checksum);
    }
    // The indirect checksum is folded in by exclusive or, so the order of the used units does not
    // matter: 5 and 3 give 6 either way round.
    if (interface_units) unit_file->indirect_crc ^= used->indirect_checksum;
  }
  // Set before the entry is closed, and only in the interface pass. The full write and the
  // checksum pass both come through here, so both switch it on at the same point.
  if (interface_units) unit_file->count_interface_crc = true;
  unit_file->complete_entry(qxu_entry_used_units);
}

void tqxumodule::write_link_list(tlinkcontainer* list, std::uint8_t entry_number, bool keep_directory) {
  // The items are taken out and put back with their full names, so that the
  // list is the same afterwards.
  std::vector<std::pair<std::string, std::uint32_t>> items;
  // Taking items out is how both name and flags are obtained, which empties the list until the
  // loop below refills it in the same order.
  while (list->first != nullptr) {
    std::uint32_t flags = 0;
    std::string name = list->take_first(flags);
    items.emplace_back(std::move(name), flags);
  }
  for (const auto& [name, flags] : items) {
    // The file gets the bare name unless `keep_directory` is set, while the list gets back its
    // full name: `lib/x.o` is stored as `x.o`.
    unit_file->write_ansistring(keep_directory ? name : extract_file_name(name));
    unit_file->write_uint32(flags);
    list->add_name(name, flags);
  }
  unit_file->complete_entry(entry_number);
}

// Runs after `update_unit_map`, which both callers do before recording references. Entries are
// written in index order and outside the checksum. A name comes from the module if there is one,
// else from the stored name; having neither is an internal error.
void tqxumodule::write_unit_map_entry() {
  tchecksumpause pause(unit_file->count_crc);
  unit_file->write_int32(deref_map_count);
  for (std::int32_t i = 0; i < deref_map_count; ++i) {
    const tderefmapentry& entry = deref_map[static_cast<std::size_t>(i)];
    if (entry.module != nullptr)
      unit_file->write_shortstring(entry.module->module_name.value());
    else if (!entry.name.is_nil() && !entry.name.view().empty())
      unit_file->write_shortstring(entry.name.value());
    else
      report_internal_error(2005011512);
  }
  unit_file->complete_entry(qxu_entry_unit_map);
}

// Only the interface part counts towards the checksum. With 500 bytes and an interface length of
// 300, bytes 0 to 299 count and 300 to 499 are written under the pause. In the checksum pass the
// length equals the size, so the second range is empty.
void tqxumodule::write_deref_data_entry() {
  tdynamicarray& data = *deref_data;
  const std::uint32_t size = data.total_size();
  const auto interface_length = static_cast<std::uint32_t>(deref_interface_length);
  if (size < interface_length) report_internal_error(200310223);
  kzqxu_write_deref_range(*unit_file, data, 0, interface_length);
  {
    tchecksumpause pause(unit_file->count_crc);
    kzqxu_write_deref_range(*unit_file, data, interface_length, size);
  }
  // The size must not have changed during the copy, or the entry would not hold all the data.
  if (data.total_size() != size) report_internal_error(200310224);
  unit_file->complete_entry(qxu_entry_deref_data);
}

// Shared by the full write and the checksum pass, so a change here affects both. The namespace
// entry is left out when there is none.
void tqxumodule::write_interface_head() {
  if (!namespace_name.is_nil()) {
    unit_file->write_shortstring(namespace_name.value());
    unit_file->complete_entry(qxu_entry_namespace);
  }
  unit_file->write_shortstring(real_module_name.value());
  unit_file->complete_entry(qxu_entry_module_name);
  std::uint8_t options[4] = {module_options, 0, 0, 0};
  unit_file->write_small_set(options);
  // The text follows only when its option bit is set, so a reader has to test the bit first. A
  // missing text is written as an empty string to keep the field present.
  if ((module_options & mo_has_deprecated_msg) != 0)
    unit_file->write_shortstring(deprecation_text.is_nil() ? shortstring() : deprecation_text.value());
  unit_file->complete_entry(qxu_entry_module_options);
}

// The end marker comes before the symbol table. The macro entry is always written, with 1 or 0
// saying whether a macro table follows.
void tqxumodule::write_interface_table_and_macros() {
  unit_file->complete_entry(qxu_entry_end_interface);
  static_cast<tstoredsymtable*>(interface_symtable)->write_to_unit_file(*unit_file);
  const bool with_macros = exported_macros != nullptr && exported_macros->symbols->item_count() > 0;
  unit_file->write_uint8(with_macros ? 1 : 0);
  unit_file->complete_entry(qxu_entry_macro_table);
  if (with_macros) exported_macros->write_to_unit_file(*unit_file);
}

void tqxumodule::write_unit_file() {
  try {
    write_unit_file_entries();
  } catch (...) {
    // A compilation that ends while the file is written leaves no file.
    if (unit_file != nullptr && !unit_file->checksum_only) {
      // The file object is released before the file is removed. When `unit_file` is already null,
      // as after a failed open, there is nothing to clean up and the exception just passes on.
      free_unit_file();
      std::remove(unit_file_name.c_str());
    }
    throw;
  }
}

void tqxumodule::write_unit_file_entries() {
  emit_message1(unit_u_writing_unit_file, real_module_name.value().str());
  // These bits must be set before `fill_unit_header` copies `flags` into the header.
  if (release_unit) flags |= mf_release;
  if (implementation_symtable != nullptr) flags |= mf_local_symtable;
  if (current_settings.module_switches.contains(cs_checkpointer_called)) flags |= mf_checkpointer_called;
  const bool compiling_system = current_settings.module_switches.contains(cs_compilesystem);

  free_unit_file();
  unit_file = create<Tcompilerqxufile>(unit_file_name);
  if (!unit_file->open_for_writing()) {
    free_unit_file();
    emit_message(unit_f_cant_write_qxu_file);
    return;
  }
  Tcompilerqxufile& f = *unit_file;
  write_interface_head();
  if (!entry_name.is_nil()) {
    f.write_shortstring(entry_name.value());
    f.complete_entry(qxu_entry_entry_name);
  }
  if (compiling_system) {
    f.write_small_set(features);
    f.complete_entry(qxu_entry_features);
  }
  // Source files, oldest first; they never count.
  f.count_crc = false;
  {
    // The list is walked from its head, collected, and then written in reverse.
    std::vector<tinputfile*> files;
    for (tinputfile* file = source_files->first_file; file != nullptr; file = file->next) files.push_back(file);
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      f.write_shortstring(shortstring((*it)->path + (*it)->name));
      f.write_int32((*it)->modification_time());
    }
    f.complete_entry(qxu_entry_source_files);
  }
  // Counting is on again for the used units, so the names of the interface units affect the
  // checksum.
  f.count_crc = true;
  write_used_units(true);

  // Linking data, resources and the feedback file's time stay out of the checksum, so a change in
  // them alone does not alter it.
  f.count_crc = false;
  if (!wpo_feedback_input.empty()) {
    f.write_ansistring(wpo_feedback_input);
    f.write_int32(file_time_via_hook(wpo_feedback_input));
    f.complete_entry(qxu_entry_wpo_feedback);
  }
  write_link_list(unit_object_files, 5, false);
  write_link_list(unit_static_libraries, 6, false);
  write_link_list(unit_shared_libraries, 7, false);
  // The one list whose names keep their directory.
  write_link_list(other_object_files, 8, true);
  write_link_list(other_static_libraries, 9, false);
  write_link_list(other_shared_libraries, 10, false);
  write_link_list(other_frameworks, 100, false);
  // All libraries share one entry without an overall count; each carries the count of its own
  // symbols. The resource and ordered-symbol entries below have no count either.
  for (std::int32_t i = 0; i < import_libraries->item_count(); ++i) {
    auto* library = static_cast<TImportLibrary*>(import_libraries->item_at(i));
    f.write_shortstring(library->name_text());
    f.write_int32(library->import_symbols->item_count());
    for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j) {
      auto* sym = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
      f.write_shortstring(sym->name_text());
      f.write_shortstring(sym->mangled_name);
      f.write_int32(sym->ordinal);
      f.write_uint8(sym->is_variable ? 1 : 0);
    }
  }
  f.complete_entry(qxu_entry_import_libraries);
  if (resource_files != nullptr)
    for (TCmdStrListItem* item = resource_files->first_item(); item != nullptr;
         item = static_cast<TCmdStrListItem*>(item->next))
      f.write_ansistring(item->str);
  f.complete_entry(qxu_entry_resource_files);
  for (const shortstring& name : linker_collected_symbols) f.write_shortstring(name);
  f.complete_entry(qxu_entry_ordered_symbols);

  f.count_crc = true;
  update_unit_map();
  auto* interface_table = static_cast<tstoredsymtable*>(interface_symtable);
  // A system unit, or one without an earlier checksum pass, starts the deref data afresh. The
  // length is taken right after the interface records, because it marks where the counted part
  // ends.
  if (compiling_system || !interface_references_built) {
    deref_data->reset_contents();
    interface_table->build_reference_records();
    deref_interface_length = static_cast<std::int32_t>(deref_data->total_size());
  } else {
    // The interface records from the checksum pass are kept, with their length, and the position
    // moves to the end so that later records are appended rather than written over them.
    deref_data->seek_to(deref_data->total_size());
  }
  // From here on the records lie beyond `deref_interface_length`, so bodies, macros and the
  // implementation do not affect the checksum through the deref data.
  interface_table->build_body_reference_records();
  if (exported_macros != nullptr && exported_macros->symbols->item_count() > 0)
    exported_macros->build_reference_records();
  if (implementation_symtable != nullptr) {
    auto* implementation_table = static_cast<tstoredsymtable*>(implementation_symtable);
    implementation_table->build_reference_records();
    implementation_table->build_body_reference_records();
  }
  // The references are recorded now, before the unit map and deref data are written, and held here
  // until their own entry follows the assembler symbols.
  std::vector<tderef> foreign_refs(static_cast<std::size_t>(foreign_symbols_used->item_count()));
  for (std::size_t i = 0; i < foreign_refs.size(); ++i)
    foreign_refs[i].record_target(foreign_symbols_used->item_at(static_cast<std::int32_t>(i)));

  if (wpo_info != nullptr) wpo_info->build_deref();

  write_unit_map_entry();
  write_deref_data_entry();
  write_interface_table_and_macros();

  // Nothing in the implementation part counts, so changing it alone leaves the checksum as it was.
  f.count_crc = false;
  write_used_units(false);
  kzqxu_write_asm_symbols(f, defined_asm_symbols, 0);
  kzqxu_write_asm_symbols(f, referenced_asm_symbols, 1);
  f.write_int32(static_cast<std::int32_t>(foreign_refs.size()));
  for (const tderef& ref : foreign_refs) f.write_reference(ref);
  f.complete_entry(qxu_entry_foreign_symbols);
  f.complete_entry(qxu_entry_end_implementation);
  // Present only when there is an implementation table, which `mf_local_symtable` in the header
  // flags records.
  if (implementation_symtable != nullptr) static_cast<tstoredsymtable*>(implementation_symtable)->write_to_unit_file(f);
  // The unit's whole-program facts come last.
  if (wpo_info != nullptr)
    wpo_info->write_to_unit_file(f);
  else
    f.complete_entry(qxu_entry_wpo_info);

  // The order matters: pending data is flushed first, then the header is filled from the checksums
  // and stored.
  f.flush();
  fill_unit_header();
  f.store_header();
  // Checksums and error state are copied out while the file object still exists; `f` refers to
  // `*unit_file` and is dangling after `free_unit_file`.
  checksum = f.crc;
  interface_checksum = f.interface_crc;
  indirect_checksum = f.indirect_crc;
  const bool write_failed = f.error;

  // The stream is closed before a failed file is removed below.
  f.release_stream();
  free_unit_file();
  if (write_failed) {
    // A half-written file must not be taken for a unit later.
    std::remove(unit_file_name.c_str());
    emit_message(unit_f_cant_write_qxu_file);
  }
}

// Needs an open `unit_file` whose checksums are final, since it copies them as they stand. Both
// passes call it just before `store_header`.
void tqxumodule::fill_unit_header() {
  tqxuheader& h = unit_file->header;
  h.common.compiler = qxu_compiler_id;
  h.common.cpu = static_cast<std::uint16_t>(target_cpu);
  h.common.target = static_cast<std::uint16_t>(target_system.system);
  h.common.flags = flags;
  h.checksum = unit_file->crc;
  h.interface_checksum = unit_file->interface_crc;
  h.indirect_checksum = unit_file->indirect_crc;
  h.definition_count = definitions->item_count();
  h.symbol_count = symbols->item_count();
}

// Runs the same interface writers as the full write, in the same order but without the linking
// data, to get the checksums before the implementation is written. It also leaves the interface
// references in `deref_data` for `write_unit_file_entries` to reuse.
void tqxumodule::compute_interface_checksums() {
  free_unit_file();
  unit_file = create<Tcompilerqxufile>(unit_file_name);
  // Set before opening, and also tested by `write_unit_file` when it decides whether a file has to
  // be removed.
  unit_file->checksum_only = true;
  if (!unit_file->open_for_writing()) {
    free_unit_file();
    emit_message(unit_f_cant_write_qxu_file);
    return;
  }
  write_interface_head();
  write_used_units(true);
  update_unit_map();
  // Old records are dropped so that the deref data holds the interface alone and its size is the
  // interface length.
  deref_data->reset_contents();
  static_cast<tstoredsymtable*>(interface_symtable)->build_reference_records();
  deref_interface_length = static_cast<std::int32_t>(deref_data->total_size());
  // Tells the full write that it can append to these records; a system unit rebuilds them all the
  // same.
  interface_references_built = true;
  write_unit_map_entry();
  write_deref_data_entry();
  write_interface_table_and_macros();
  // The checksums are taken before the closing entry is written, so that entry has no part in
  // them.
  checksum = unit_file->crc;
  interface_checksum = unit_file->interface_crc;
  indirect_checksum = unit_file->indirect_crc;
  unit_file->complete_entry(qxu_entry_end_implementation);
  fill_unit_header();
  unit_file->store_header();
  unit_file->release_stream();
  free_unit_file();
}

}  // namespace qxc
