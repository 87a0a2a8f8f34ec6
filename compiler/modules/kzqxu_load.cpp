// Reading a compiled unit's file: opening and the header checks, the header
// parts, the used units and the symbol tables.  Every count read from the
// file is bounded by what its entry or the file can hold, so that a damaged
// file ends in 10014 rather than in a huge allocation.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "modules/kzqxu.h"
#include "optimise/wpobase.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The smallest stored forms: a short string is at least its length byte, an
// imported symbol two names, an ordinal and a flag byte, an assembler symbol
// a name and two bytes, a definition or symbol at least an entry header.
inline constexpr std::int32_t kzqxu_min_import_symbol_bytes = 1 + 1 + 4 + 1;
inline constexpr std::int32_t kzqxu_min_asm_symbol_bytes = 1 + 1 + 1;
inline constexpr std::int32_t kzqxu_min_reference_bytes = 4;

[[noreturn]] void kzqxu_damaged_file() { report_damaged_unit_file(); }

// A count read from the entry that cannot be there gives 10014.
std::int32_t kzqxu_read_bounded_count(Tcompilerqxufile& f, std::int32_t min_item_bytes) {
  const std::int32_t n = f.read_int32();
  // Dividing the remaining bytes avoids a product that could overflow. With 28 bytes left and 7
  // per import symbol at most 4 items are accepted; a count of 5 is treated as damage before
  // anything is sized by it.
  if (f.error || n < 0 || n > f.entry_bytes_left() / min_item_bytes) kzqxu_damaged_file();
  return n;
}

void kzqxu_check_read(Tcompilerqxufile& f) {
  if (f.error) kzqxu_damaged_file();
}

std::string kzqxu_hex8(std::uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08" PRIX32, v);
  return text;
}

// Adds nil slots up to n items; a list that is already longer is left as it is.
void kzqxu_grow_list(TKZObjectList* list, std::int32_t n) {
  while (list->item_count() < n) list->append(nullptr);
}

}  // namespace

std::string format_unit_file_time(std::int64_t t) {
  if (t < 0) return "unknown";
  const auto seconds = static_cast<std::time_t>(t);
  std::tm parts{};
  // The time is shown in UTC, so the text does not depend on the local zone; 0 gives 1970/01/01
  // 00:00:00.
  if (gmtime_r(&seconds, &parts) == nullptr) return "unknown";
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &parts);
  return text;
}

// ---------------------------------------------------------------------------
// Queued comments.

void tqxumodule::queue_comment(const std::string& text, std::uint32_t, std::int32_t) {
  if (queued_comments == nullptr) queued_comments = create<TCmdStrList>();
  // New lines go in front, so take_last in flush_queued_comments hands them out oldest first.
  queued_comments->insert_string_first(text);
}

tmsgqueueevent tqxumodule::comment_queue() { return tmsgqueueevent::bind<&tqxumodule::queue_comment>(this); }

void tqxumodule::flush_queued_comments() {
  if (queued_comments == nullptr) return;
  for (;;) {
    std::string text = queued_comments->take_last();
    if (text.empty()) break;
    comment_hook(vl_normal, text);
  }
  free_and_nil(queued_comments);
}

// ---------------------------------------------------------------------------
// Opening and the header.

bool tqxumodule::open_unit_file() {
  emit_message1(unit_u_qxu_loading, unit_file_name, comment_queue());
  const std::int32_t time = file_time_via_hook(unit_file_name);
  if (time == -1) return false;
  emit_message1(unit_u_qxu_name, unit_file_name);
  free_unit_file();
  unit_file = create<Tcompilerqxufile>(unit_file_name);
  if (!unit_file->open_for_reading()) {
    free_unit_file();
    emit_message(unit_u_qxu_file_too_short);
    return false;
  }
  return check_unit_file_header(time);
}

// The caller keeps ownership of the stream and must free it when this returns false. On success
// the stream must outlive unit_file, which reads from it.
bool tqxumodule::open_unit_file_on_stream(TCStream* stream) {
  emit_message1(unit_u_qxu_name, unit_file_name);
  free_unit_file();
  unit_file = create<Tcompilerqxufile>(unit_file_name);
  if (stream == nullptr || !unit_file->open_on_stream(stream)) {
    free_unit_file();
    emit_message(unit_u_qxu_file_too_short);
    return false;
  }
  // No file time is known for a unit read from a stream, so the time message shows it as unknown.
  return check_unit_file_header(-1);
}

void tqxumodule::reject_damaged_unit_file(const std::string& where) {
  emit_message2(unit_u_recompiling_checksum_changed, real_module_name.view(), where, comment_queue());
  damaged_unit_file = where;
  free_unit_file();
}

// Copies the header fields into the module after the last check passes, so a rejected file leaves
// the module's flags and checksums untouched. On each failure the open file is freed before false
// is returned, and a damaged one is also remembered by name for the message that ends a load
// without sources.
bool tqxumodule::check_unit_file_header(std::int64_t file_time) {
  // Any byte changed since the file was written, a file cut short or one
  // shorter than its header fails the data checksum; the header's checks
  // then tell a file of another version or target.
  if (!unit_file->data_checksum_matches()) {
    reject_damaged_unit_file(unit_file_name);
    return false;
  }
  if (!unit_file->check_header(comment_queue())) {
    free_unit_file();
    return false;
  }
  const tqxuheader& h = unit_file->header;
  // The counts size the module's lists: each item needs at least an entry
  // header in the file.
  const std::int32_t most_items = unit_file->stream_file_size() / entry_header_size;
  // A file cut short or grown since it was written is damaged, too.
  const bool size_differs = static_cast<std::int64_t>(h.common.size) + qxu_header_size != unit_file->stream_file_size();
  // For example, a stored size of 1000 calls for a file of 1000 bytes plus the header; one byte
  // more or less is rejected. Negative counts are refused too, since the lists are later grown to
  // these numbers.
  if (size_differs || h.definition_count < 0 || h.symbol_count < 0 || h.definition_count > most_items ||
      h.symbol_count > most_items) {
    reject_damaged_unit_file(unit_file_name);
    return false;
  }
  flags = h.common.flags;
  checksum = h.checksum;
  interface_checksum = h.interface_checksum;
  indirect_checksum = h.indirect_checksum;
  byte_order_differs = unit_file->byte_order_differs;
  emit_message1(unit_u_qxu_time, format_unit_file_time(file_time));
  emit_message1(unit_u_qxu_flags, std::to_string(flags));
  emit_message1(unit_u_qxu_crc, kzqxu_hex8(checksum));
  emit_message1(unit_u_qxu_crc, kzqxu_hex8(interface_checksum) + " (intfc)");
  emit_message1(unit_u_qxu_crc, kzqxu_hex8(indirect_checksum) + " (indc)");
  if (verbosity_level_enabled(vl_used)) {
    report_message_text(vl_used, "Number of definitions: " + std::to_string(h.definition_count));
    report_message_text(vl_used, "Number of symbols: " + std::to_string(h.symbol_count));
  }
  // A usable file withdraws an earlier decision to compile; read_source_files can raise it again
  // when a source has changed.
  compile_needed = false;
  return true;
}

// ---------------------------------------------------------------------------
// The interface header part.

void tqxumodule::load_interface_header() {
  Tcompilerqxufile& f = *unit_file;
  for (;;) {
    // Entries are dispatched by number until 252 closes the interface part; the file then stands
    // where load_used_units goes on with the symbol tables.
    const std::uint8_t number = f.next_entry();
    // 0: no entry could be read; 254 or 255: the file ended inside the part.
    if (f.error || number == 0 || number == qxu_data_checksum_entry || number == end_entry_number)
      kzqxu_damaged_file();
    if (number == 252) break;
    switch (number) {
      case 1: {
        const shortstring name = f.read_shortstring();
        kzqxu_check_read(f);
        if (current_settings.global_switches.contains(cs_check_unit_name) &&
            upcase_shortstring(name) != module_name.value())
          emit_message2(unit_f_unit_searched_but_found, real_module_name.view(), name.str());
        set_module_name(name);
        break;
      }
      case 2: read_source_files(); break;
      case 3: read_used_units(); break;
      case 5: case 6: case 7: case 8: case 9: case 10: case 100: {
        // Seven entry numbers share one record layout, a name and its link flags, and differ just
        // in the list they fill.
        tlinkcontainer* list = number == 5   ? unit_object_files
                               : number == 6 ? unit_static_libraries
                               : number == 7 ? unit_shared_libraries
                               : number == 8 ? other_object_files
                               : number == 9 ? other_static_libraries
                               : number == 10 ? other_shared_libraries
                                              : other_frameworks;
        while (!f.at_end_of_entry()) {
          std::string name = f.read_ansistring();
          const std::uint32_t link_flags = f.read_uint32();
          kzqxu_check_read(f);
          list->add_name(name, link_flags);
        }
        break;
      }
      case 11:
        while (!f.at_end_of_entry()) {
          const shortstring library_name = f.read_shortstring();
          const std::int32_t n = kzqxu_read_bounded_count(f, kzqxu_min_import_symbol_bytes);
          // The library may exist already, in which case it is extended; a symbol name it already
          // holds is skipped, so the first record stays.
          auto* library = static_cast<TImportLibrary*>(import_libraries->find_by_name(library_name));
          if (library == nullptr) library = create<TImportLibrary>(import_libraries, library_name);
          for (std::int32_t i = 0; i < n; ++i) {
            const shortstring name = f.read_shortstring();
            const shortstring mangled = f.read_shortstring();
            const std::int32_t ordinal = f.read_int32();
            const bool is_variable = f.read_uint8() != 0;
            kzqxu_check_read(f);
            if (library->import_symbols->find_by_name(name) == nullptr)
              create<TImportSymbol>(library->import_symbols, name, mangled, ordinal, is_variable);
          }
        }
        break;
      case 14:
        f.read_small_set(features);
        kzqxu_check_read(f);
        break;
      case 17: {
        deref_data->reset_contents();
        std::uint8_t chunk[1024];
        while (!f.at_end_of_entry()) {
          const std::int32_t n = f.read_available_bytes(chunk, sizeof chunk);
          // Without this exit a read that delivers nothing would repeat forever. With full reads
          // an entry of 2500 bytes arrives in chunks of 1024, 1024 and 452.
          if (n <= 0) kzqxu_damaged_file();
          deref_data->write_bytes(chunk, static_cast<std::uint32_t>(n));
        }
        kzqxu_check_read(f);
        break;
      }
      case 19: {
        const std::int32_t n = kzqxu_read_bounded_count(f, 1);
        deref_map.clear();
        deref_map.resize(static_cast<std::size_t>(n));
        deref_map_count = n;
        for (std::int32_t i = 0; i < n; ++i) deref_map[static_cast<std::size_t>(i)].name = f.read_heap_shortstring();
        kzqxu_check_read(f);
        break;
      }
      case 82:
        while (!f.at_end_of_entry()) {
          std::string name = f.read_ansistring();
          kzqxu_check_read(f);
          // Inserting at the front reverses the stored order: A followed by B ends up as B, A.
          resource_files->insert_string_first(name);
        }
        break;
      case 84: check_wpo_feedback_file(); break;
      case 85: {
        std::uint8_t options[4] = {};
        f.read_small_set(options);
        module_options = options[0];
        // The text is present just when its option bit is set; reading it without the bit would
        // run past the options.
        if ((module_options & mo_has_deprecated_msg) != 0) deprecation_text = f.read_heap_shortstring();
        kzqxu_check_read(f);
        break;
      }
      case 87:
        while (!f.at_end_of_entry()) {
          shortstring name = f.read_shortstring();
          kzqxu_check_read(f);
          linker_collected_symbols.push_back(name);
        }
        break;
      case 90: {
        entry_name = f.read_heap_shortstring();
        kzqxu_check_read(f);
        if (main_routine_name != shortstring("main"))
          emit_message1(scan_w_overriding_name_main_procedure, main_routine_name.str());
        main_routine_name = entry_name.value();
        break;
      }
      case 101:
        namespace_name = f.read_heap_shortstring();
        kzqxu_check_read(f);
        break;
      default: emit_message1(unit_f_invalid_qxu_file_entry, std::to_string(number)); kzqxu_damaged_file();
    }
    // A changed source makes the rest of the file pointless: leaving here spares reading further
    // entries, and load_unit_in_place sees compile_needed and goes on to the compilation.
    if (compile_needed) break;
  }
}

// Walks the stored source names, finds out where the files now lie and whether their times still
// match, and sets main_source, sources_available and compile_needed from that. The first entry is
// the main source; the later ones are looked up as include files.
void tqxumodule::read_source_files() {
  Tcompilerqxufile& f = *unit_file;
  sources_available = (flags & mf_release) == 0;
  bool first = true;
  std::string main_dir;
  while (!f.at_end_of_entry()) {
    std::string stored = backslashes_to_slashes(f.read_shortstring().str());
    const std::int32_t stored_time = f.read_int32();
    kzqxu_check_read(f);
    const std::string stored_dir = extract_file_path(stored);
    const std::string bare = extract_file_name(stored);
    std::string name = stored;
    std::string note;
    // Once one file is missing, sources_available stays false, so the later entries are recorded
    // as not available without a lookup. If the second of three files is gone, the third is not
    // searched for.
    if (!sources_available) {
      note = " not available";
    } else if ((flags & mf_in_library) != 0) {
      sources_available = false;
      note = " library";
      name.clear();
    } else if (stored.compare(0, 6, "Macro ") == 0) {
      name.clear();
    } else {
      std::string found;
      // The places are tried in turn: the unit's source path, for later entries the directory
      // where the main source was found, the stored name as it stands, then the search paths, unit
      // paths for the main source and include paths for the others.
      bool ok = file_time_via_hook(source_path + bare) != -1;
      if (ok) found = source_path + bare;
      if (!ok && !first && !main_dir.empty()) {
        ok = file_time_via_hook(main_dir + bare) != -1;
        if (ok) found = main_dir + bare;
      }
      if (!ok) {
        ok = file_time_via_hook(stored) != -1;
        if (ok) found = stored;
      }
      if (!ok) {
        const TSearchPathList* paths = first ? unit_search_path : include_search_path;
        if (paths != nullptr) ok = paths->locate_file(bare, true, found);
      }
      if (!ok) {
        sources_available = false;
        note = " not found";
      } else {
        name = found;
        if (first) main_dir = extract_file_path(found);
        const std::int32_t now = file_time_via_hook(found);
        note = " time " + format_unit_file_time(now);
        // Any difference counts, so an older source put in place of the current one triggers a
        // compile as well; a stored time of -1 is unknown and is not compared.
        if (stored_time != -1 && stored_time != now) {
          compile_needed = true;
          recompile_reason = rr_sourcenewer;
          emit_message2(unit_u_file_newer_one_used, found, unit_file_name, comment_queue());
          note += " *";
        }
      }
    }
    // Unavailable sources are enlisted under their stored name; a macro entry or the one noted as
    // library, whose name was emptied, is not.
    if (!name.empty() || note == " not available") {
      auto* file = create<tdosinputfile>(name.empty() ? stored : name);
      file->path = stored_dir;
      source_files->enlist_file(file);
    }
    if (first) main_source = name.empty() ? stored : name;
    emit_message1(unit_u_qxu_source, (name.empty() ? stored : name) + note, comment_queue());
    first = false;
  }
  // A full build compiles despite an up-to-date file, but just when the sources were found;
  // otherwise the file is used.
  if (build_all_modules && sources_available) {
    compile_needed = true;
    recompile_reason = rr_build;
  }
}

// Registers the used units by name without loading them and keeps the three checksums stored for
// each; load_used_units compares them with the real ones after loading. The interface and the
// implementation part both go through here.
void tqxumodule::read_used_units() {
  Tcompilerqxufile& f = *unit_file;
  while (!f.at_end_of_entry()) {
    const shortstring name = f.read_shortstring();
    const std::uint32_t full = f.read_uint32();
    const std::uint32_t intf = f.read_uint32();
    const std::uint32_t indirect = f.read_uint32();
    kzqxu_check_read(f);
    if (name.length() == 0) kzqxu_damaged_file();
    tqxumodule* unit = register_unit(this, name, std::string());
    tused_unit* used = add_used_unit(unit, false, nullptr);
    used->checksum = full;
    used->interface_checksum = intf;
    used->indirect_checksum = indirect;
  }
  // load_used_units sets the flag again while it loads the interface units, because
  // register_unit's circle check follows it along the loaders.
  parsing_interface = false;
}

void tqxumodule::check_wpo_feedback_file() {
  Tcompilerqxufile& f = *unit_file;
  const std::string stored = f.read_ansistring();
  const std::int32_t stored_time = f.read_int32();
  kzqxu_check_read(f);
  bool matches = extract_file_name(stored) == extract_file_name(wpo_feedback_input);
  // Directories are ignored in the name check, and the time is looked up just when the names
  // agree. This method does nothing about a mismatch beyond reporting it.
  if (matches) matches = stored_time == file_time_via_hook(stored);
  if (!matches)
    emit_message3(unit_e_unit_compiled_using_different, unit_file_name, stored, format_unit_file_time(stored_time));
}

// ---------------------------------------------------------------------------
// Used units and the symbol tables.

void tqxumodule::load_used_units() {
  // The order follows the file and the dependencies: interface units, own interface table and
  // macros, implementation header, implementation units, own implementation table, and then the
  // references. Taking a step early would meet the wrong entry or a unit that is not loaded.
  if (active_module != this) report_internal_error(200212284);
  parsing_interface = true;
  for (TLinkedListItem* item = used_units->first; item != nullptr; item = item->next) {
    auto* used = static_cast<tused_unit*>(item);
    if (!used->in_interface) continue;
    static_cast<tqxumodule*>(used->module)->load_unit();
    // Loading a used unit can lead back to this one and finish it, as with units that use each
    // other; what is left here would then be done a second time.
    if (state == ms_compiled) return;
    used->module->add_dependent_unit(this);
    // Interface and indirect checksums must match in either case. The full checksum is compared as
    // well unless this unit carries mf_release, so a release unit accepts a used unit that differs
    // in the full checksum alone.
    if (used->module->interface_checksum != used->interface_checksum ||
        used->module->indirect_checksum != used->indirect_checksum ||
        ((flags & mf_release) == 0 && used->module->checksum != used->checksum)) {
      emit_message2(unit_u_recompiling_checksum_changed, real_module_name.view(), used->module->unit_file_name,
                    comment_queue());
      recompile_reason = rr_crcchanged;
      compile_needed = true;
      return;
    }
  }
  if (active_module != this) report_internal_error(200208187);
  Tcompilerqxufile& f = *unit_file;
  // Both lists get their full length, as nil slots, before the tables are read; the counts were
  // bounded in check_unit_file_header.
  kzqxu_grow_list(definitions, f.header.definition_count);
  kzqxu_grow_list(symbols, f.header.symbol_count);
  if (interface_symtable != nullptr) TSymtable::release(interface_symtable);
  auto* interface_table = create<tglobalsymtable>(module_name.view(), module_number);
  interface_symtable = interface_table;
  interface_table->load_from_unit_file(f);
  if (f.next_entry() != 18 || f.error) kzqxu_damaged_file();
  const std::uint8_t with_macros = f.read_uint8();
  kzqxu_check_read(f);
  if (with_macros != 0) {
    if (exported_macros == nullptr) exported_macros = create<tmacrosymtable>(true);
    load_owned_table(exported_macros, f);
  }
  // Set before the implementation units load, since one of them may use this unit's interface and
  // come back to it.
  interface_done = true;
  parsing_interface = false;
  load_implementation_header();
  for (TLinkedListItem* item = used_units->first; item != nullptr; item = item->next) {
    auto* used = static_cast<tused_unit*>(item);
    if (used->in_interface) continue;
    static_cast<tqxumodule*>(used->module)->load_unit();
    if (state == ms_compiled) return;
    used->module->add_dependent_unit(this);
    // The full checksum is left out here, as in used_unit_checksums_changed: for an implementation
    // use it may differ.
    if (used->module->interface_checksum != used->interface_checksum ||
        used->module->indirect_checksum != used->indirect_checksum) {
      emit_message2(unit_u_recompiling_checksum_changed, real_module_name.view(),
                    used->module->unit_file_name + " {impl}", comment_queue());
      recompile_reason = rr_crcchanged;
      compile_needed = true;
      return;
    }
  }
  if ((flags & mf_local_symtable) != 0) {
    if (implementation_symtable != nullptr) TSymtable::release(implementation_symtable);
    auto* implementation_table = create<tstaticsymtable>(module_name.view(), module_number);
    implementation_symtable = implementation_table;
    implementation_table->load_from_unit_file(f);
  }
  // Bodies can refer to units of both uses clauses and to the implementation table, so this waits
  // until they are loaded.
  static_cast<tstoredsymtable*>(interface_symtable)->resolve_body_reference_records(false);
  if (implementation_symtable != nullptr) static_cast<tstoredsymtable*>(implementation_symtable)->resolve_body_reference_records(false);
  resolve_foreign_symbol_references();
  // The whole-program facts: the entry must be there.
  if (f.next_entry() != 83 || f.error) kzqxu_damaged_file();
  tunitwpoinfobase* loaded = unitwpoinfo_class->create_from_unit_file(f);
  // The new facts are read before the old ones are freed, so a damaged entry does not leave
  // wpo_info pointing at a freed object.
  free_object(wpo_info);
  wpo_info = loaded;
  wpo_info->resolve_deref();
}

void tqxumodule::load_implementation_header() {
  Tcompilerqxufile& f = *unit_file;
  // Same scheme as the interface part, with 253 as the closing entry and a smaller set of entry
  // numbers; another number is damage.
  for (;;) {
    const std::uint8_t number = f.next_entry();
    // 0: no entry could be read; 254 or 255: the file ended inside the part.
    if (f.error || number == 0 || number == qxu_data_checksum_entry || number == end_entry_number)
      kzqxu_damaged_file();
    if (number == 253) break;
    switch (number) {
      case 3: read_used_units(); break;
      case 81: {
        const std::uint8_t kind = f.read_uint8();
        kzqxu_check_read(f);
        // Only the two lists exist; another kind is a damaged file.
        if (kind > 1) kzqxu_damaged_file();
        const std::int32_t n = kzqxu_read_bounded_count(f, kzqxu_min_asm_symbol_bytes);
        for (std::int32_t i = 0; i < n; ++i) {
          const shortstring name = f.read_shortstring();
          const std::uint8_t binding = f.read_uint8();
          const std::uint8_t type = f.read_uint8();
          kzqxu_check_read(f);
          if (kind == 0)
            add_defined_asm_symbol_name(name, binding, type);
          else
            add_referenced_asm_symbol_name(name, binding, type);
        }
        break;
      }
      case 86: {
        const std::int32_t n = kzqxu_read_bounded_count(f, kzqxu_min_reference_bytes);
        for (std::int32_t i = 0; i < n; ++i) {
          const tderef ref = f.read_reference();
          kzqxu_check_read(f);
          foreign_symbol_references->append(new std::int32_t(ref.data_index));
        }
        break;
      }
      default: emit_message1(unit_f_invalid_qxu_file_entry, std::to_string(number)); kzqxu_damaged_file();
    }
  }
}

// Runs near the end of load_used_units, once the used units are loaded and can supply the targets.
// A reference without a target is skipped, and the stored indices are freed because they are not
// needed after that.
void tqxumodule::resolve_foreign_symbol_references() {
  for (std::int32_t i = 0; i < foreign_symbol_references->count; ++i) {
    tderef ref;
    ref.data_index = *static_cast<std::int32_t*>(foreign_symbol_references->items[i]);
    TObject* sym = look_up_checked_target(ref, TSymEntry::static_class());
    if (sym != nullptr) foreign_symbols_used->append(sym);
  }
  free_foreign_symbol_references();
}

}  // namespace qxc
