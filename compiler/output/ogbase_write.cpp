// The last steps of the internal linker: merging the inputs' stabs without
// the entries of removed code, the relocation fix-up, the debug link, the
// writing of section contents and the memory map.
#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "output/ogbase.h"
#include "output/ogmap.h"
#include "output/owbase.h"

namespace qxc {

namespace {

// These two types steer the skipping in merge_stabs: an N_FUN entry of a removed function can open
// it, and the next N_RBRAC entry closes it and is itself dropped.
constexpr std::uint8_t stab_n_fun = 0x24;
constexpr std::uint8_t stab_n_rbrac = 0xE0;

// Bytes of a section's data; false when the data holds fewer.
bool stab_read_bytes(TObjSection* section, std::uint64_t offset, void* bytes, std::uint32_t length) {
  // The offset is compared with the size first, so that the subtraction cannot wrap below zero.
  // With 24 bytes of data, offset 12 and length 12 pass (24 - 12 = 12), while offset 24 leaves 0
  // bytes and fails.
  if (section->data == nullptr || offset > section->data->total_size() ||
      section->data->total_size() - offset < length)
    return false;
  section->data->seek_to(static_cast<std::uint32_t>(offset));
  return section->data->read_bytes(bytes, length) == length;
}

// Up to `limit` bytes of a zero-terminated string (without the zero).
std::string stab_string_at(TObjSection* strings, std::uint64_t offset, std::uint32_t limit) {
  std::string text;
  if (strings->data == nullptr || offset >= strings->data->total_size()) return text;
  const std::uint64_t available = strings->data->total_size() - offset;
  // The read is cut to what the data still holds. If no zero turns up in that range, the caller
  // gets the cut text, so the result is a prefix and not necessarily the whole string.
  const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(available, limit));
  text.resize(length);
  strings->data->seek_to(static_cast<std::uint32_t>(offset));
  strings->data->read_bytes(text.data(), length);
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

// Copies the string at the offset, with its terminating zero, in pieces of
// 1,024 bytes.  A string that runs to the end of its section is closed with
// a zero of its own.
void stab_copy_string(TObjSection* from, std::uint64_t offset, TObjSection* to) {
  char piece[1024];
  std::uint64_t at = offset;
  const std::uint64_t end = from->data != nullptr ? from->data->total_size() : 0;
  // A string of 1,500 characters takes two rounds: the first piece holds 1,024 bytes without a
  // zero and is written whole, the second finds the zero at index 476 and writes 477 bytes.
  while (at < end) {
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(end - at, sizeof piece));
    from->data->seek_to(static_cast<std::uint32_t>(at));
    from->data->read_bytes(piece, length);
    const void* zero = std::memchr(piece, 0, length);
    if (zero != nullptr) {
      to->write_data(piece, static_cast<std::uint64_t>(static_cast<const char*>(zero) - piece) + 1);
      return;
    }
    to->write_data(piece, length);
    at += length;
  }
  // Reached when no zero was found before the end. An offset at or past the end, or a source
  // without data, also comes here and yields an empty string.
  const char terminator = 0;
  to->write_data(&terminator, 1);
}

// Compares addresses alone. Which section a symbol belongs to among equal addresses is settled
// later, in print_memory_map.
bool map_symbol_address_less(TObjSymbol* a, TObjSymbol* b) { return a->address() < b->address(); }

}  // namespace

// ---------------------------------------------------------------------------
// Stabs.

void TExeOutput::merge_stabs() {
  // Copies the surviving entries of the inputs into one new pair of sections, giving each copied
  // string a new offset and each moved relocation a new place, and then puts that pair in the
  // place of the inputs.
  TExeSection* stab_exe = find_exe_section(".stab");
  TExeSection* stabstr_exe = find_exe_section(".stabstr");
  if (stab_exe == nullptr || stabstr_exe == nullptr || stab_exe->object_sections->item_count() == 0) return;
  TObjSection* merged_stab = internal_object_data->create_section_of_type(sec_stab, "", secorder_default);
  TObjSection* merged_strings = internal_object_data->create_section_of_type(sec_stabstr, "", secorder_default);
  // Entry 0 is reserved for the header, whose counts are known only after the loop. The single
  // zero byte in the strings makes offset 0 the empty string, so real strings start at 1.
  merged_stab->write_zeros(12);
  merged_strings->write_zeros(1);
  std::uint32_t next_entry = 1;
  bool skipping_function = false;

  for (std::int32_t i = 0; i < stab_exe->object_sections->item_count(); ++i) {
    auto* stab = static_cast<TObjSection*>(stab_exe->object_sections->item_at(i));
    // String offsets are relative to the string section of the same object data. Without that
    // section the entries cannot be resolved, and the input is dropped whole.
    TObjSection* strings = stab->object_data != nullptr ? stab->object_data->find_section(".stabstr") : nullptr;
    if (strings != nullptr) {
      TKZObjectList* relocations = stab->relocations;
      std::vector<bool> moved(static_cast<std::size_t>(relocations->item_count()), false);
      // The cursor moves forward only, so the relocations must be in ascending order of
      // data_offset; one that stands after a higher offset would be missed.
      std::int32_t cursor = 0;
      const std::uint64_t entry_count = stab->size / 12;
      for (std::uint64_t j = 0; j < entry_count; ++j) {
        tstabentry entry;
        if (!stab_read_bytes(stab, 12 * j, &entry, 12)) break;
        // Swapped to host order for the tests and changes below, and swapped back just before the
        // entry is written.
        swap_stab_entry(entry);
        // Entries of type 0 are not carried over, which includes the headers of the inputs; the
        // merged section gets a single header of its own at the end.
        if (entry.type == 0) continue;
        if (skipping_function) {
          if (entry.type == stab_n_rbrac) skipping_function = false;
          continue;
        }
        // The value field lies 8 bytes into a 12-byte entry, so entry 3 has its value at 12 * 3 +
        // 8 = 44. A relocation at exactly that offset belongs to this entry.
        const std::uint64_t value_offset = 12 * j + 8;
        // This also passes the relocations of entries that were dropped or skipped before this
        // one.
        while (cursor < relocations->item_count() &&
               static_cast<TObjRelocation*>(relocations->item_at(cursor))->data_offset < value_offset)
          ++cursor;
        TObjRelocation* relocation = nullptr;
        if (cursor < relocations->item_count() &&
            static_cast<TObjRelocation*>(relocations->item_at(cursor))->data_offset == value_offset)
          relocation = static_cast<TObjRelocation*>(relocations->item_at(cursor));
        if (relocation != nullptr) {
          // A relocation names either a symbol or a section. If neither leads to a section, there
          // is no way to tell whether the code was kept, and linking stops.
          TObjSection* target = relocation->symbol != nullptr ? relocation->symbol->section : relocation->section;
          if (target == nullptr) report_internal_error(200603302);
          if (!target->used) {
            // Dropping this entry alone would leave the function's following lines and variables
            // behind. A text such as "main:F1" has F right after the first colon and starts the
            // skipping; with other texts just this entry goes.
            if (entry.type == stab_n_fun && entry.string_offset != 0) {
              const std::string text = stab_string_at(strings, entry.string_offset, 1024);
              const std::size_t colon = text.find(':');
              if (colon != std::string::npos && colon + 1 < text.size() && text[colon + 1] == 'F')
                skipping_function = true;
            }
            continue;
          }
        }
        if (entry.string_offset != 0) {
          // The size before the copy is where the string will start. Equal strings are not shared:
          // each entry gets its own copy.
          const std::uint64_t start = merged_strings->size;
          stab_copy_string(strings, entry.string_offset, merged_strings);
          entry.string_offset = static_cast<std::uint32_t>(start);
        }
        if (relocation != nullptr) {
          // Its offset is the merged section's now: the cursor moves past
          // it, so that no later entry of this section takes it again.
          moved[static_cast<std::size_t>(cursor)] = true;
          // next_entry is still the index of the entry about to be written, so entry 5 gets its
          // value relocated at 12 * 5 + 8 = 68. It must not be raised before this.
          relocation->data_offset = 12 * static_cast<std::uint64_t>(next_entry) + 8;
          merged_stab->relocations->append(relocation);
          ++cursor;
        }
        swap_stab_entry(entry);
        merged_stab->write_data(&entry, 12);
        ++next_entry;
      }
      // The moved relocations belong to the merged section now.
      for (std::size_t k = 0; k < moved.size(); ++k)
        if (moved[k]) relocations->list->set_item_at(static_cast<std::int32_t>(k), nullptr);
      // Moved relocations were first replaced by nil, which keeps the indexes in `moved` valid
      // during the loop; the list closes up here.
      relocations->drop_nil_entries();
      // The strings that are needed have been copied by now, so the input's data can go.
      strings->used = false;
      strings->release_data();
    }
    stab->used = false;
    stab->release_data();
  }

  if (merged_stab->size > 0) {
    tstabentry header{};
    header.string_offset = 1;
    // The header counts the entries without itself: after three copied entries next_entry is 4 and
    // the description is 3. The value is the size of the merged strings.
    header.description = static_cast<std::uint16_t>(next_entry - 1);
    header.value = static_cast<std::uint32_t>(merged_strings->size);
    swap_stab_entry(header);
    merged_stab->data->seek_to(0);
    merged_stab->data->write_bytes(&header, 12);
  }
  // The input lists are emptied before the merged sections are added, since clearing later would
  // remove those too.
  stab_exe->object_sections->clear_all();
  stabstr_exe->object_sections->clear_all();
  stab_exe->add_object_section(merged_stab, false);
  stabstr_exe->add_object_section(merged_strings, false);
}

// ---------------------------------------------------------------------------
// Debug link.

void TExeOutput::add_debug_link(const shortstring& file_name, std::uint32_t checksum) {
  // The zero fill supplies both the terminating zero of the name and the padding behind it.
  std::uint8_t buffer[1024] = {};
  const std::uint32_t name_length = static_cast<std::uint32_t>(file_name.length());
  std::memcpy(buffer, file_name.data(), name_length);
  // The name and its zero are rounded up to a multiple of 4, where the checksum goes. A name of 9
  // characters gives (9 + 1 + 3) & ~3 = 12, so the checksum lies at 12 and the section is 16 bytes
  // long.
  std::uint32_t length = (name_length + 1 + 3) & ~std::uint32_t{3};
  const std::uint32_t stored = object_byte_order_differs() ? swap_object_u32(checksum) : checksum;
  std::memcpy(buffer + length, &stored, 4);
  length += 4;
  TExeSection* exe_section = find_exe_section(".gnu_debuglink");
  if (exe_section == nullptr) exe_section = exe_section_class->construct(exe_sections, shortstring(".gnu_debuglink"));
  const TObjSectionOptions options{oso_Data, oso_keep};
  exe_section->options = options;
  exe_section->alignment = 4;
  TObjSection* section = internal_section(".gnu_debuglink", 1, options);
  section->write_data(buffer, length);
  exe_section->add_object_section(section, false);
}

// ---------------------------------------------------------------------------
// Relocations and writing.

void TExeOutput::fix_up_all_relocations() {
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* exe_section = static_cast<TExeSection*>(exe_sections->item_at(i));
    for (std::int32_t j = 0; j < exe_section->object_sections->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(exe_section->object_sections->item_at(j));
      // Removed sections must have left the lists of the output sections before this step.
      if (!section->used) report_internal_error(200603301);
      // Relocations patch bytes in place, so a section without data may not have any.
      if (section->relocations->item_count() > 0 && section->data == nullptr) report_internal_error(200205183);
      apply_section_relocations(section);
      // Positions are laid out from the size, so data of another length would shift what follows
      // it in the file.
      if (section->data != nullptr && section->data->total_size() != section->size)
        report_internal_error(2010092801);
    }
  }
}

bool TExeOutput::write_exe_file(const std::string& file_name) {
  if (!writer->create_file(file_name)) {
    report_message_text(vl_fatal, "Can't create executable " + file_name);
    return false;
  }
  bool result = true;
  try {
    // With errors already counted, the file is created and closed again without any content being
    // written, and the result stays true; the error count tells of that case.
    if (current_error_count() == 0) result = write_executable();
  } catch (...) {
    // The file is closed on this path too before the exception goes on to the caller.
    writer->close_file();
    throw;
  }
  writer->close_file();
  return result;
}

void TExeOutput::write_exe_section_contents() {
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* exe_section = static_cast<TExeSection*>(exe_sections->item_at(i));
    if (write_mode == ewm_dbgonly && !exe_section->options.contains(oso_debug) &&
        !exe_section->options.contains(oso_debug_copy))
      continue;
    if (!exe_section->options.contains(oso_Data)) continue;
    // The file is written front to back, so output sections with data must come in ascending
    // data_position. The gap before each is filled with zeros.
    if (exe_section->data_position < writer->file_size) report_internal_error(2012103001);
    writer->write_zeros(static_cast<std::uint32_t>(exe_section->data_position - writer->file_size));
    for (std::int32_t j = 0; j < exe_section->object_sections->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(exe_section->object_sections->item_at(j));
      if (!section->options.contains(oso_Data)) continue;
      if (section->data == nullptr) report_internal_error(200603042);
      // A section keeps the same distance from the start of its output section in the file as in
      // memory. At address 4128 in an output section at 4096 with file position 512, it goes to
      // 544.
      const std::uint64_t position =
          section->memory_position + exe_section->data_position - exe_section->memory_position;
      // Only alignment padding may lie between two sections: with alignment 16 the gap is at most
      // 15 bytes. An alignment of 0 counts as 1 and allows no gap.
      const std::uint64_t gap_limit = section->alignment > 0 ? static_cast<std::uint64_t>(section->alignment) : 1;
      if (writer->file_size > position || position - writer->file_size >= gap_limit)
        report_internal_error(200602251);
      writer->write_zeros(static_cast<std::uint32_t>(position - writer->file_size));
      writer->write_dynamic_array(*section->data);
    }
  }
}

// ---------------------------------------------------------------------------
// Memory map.

void TExeOutput::print_memory_map() {
  if (exemap == nullptr) return;
  std::vector<TObjSymbol*> symbols;
  symbols.reserve(static_cast<std::size_t>(exe_symbols->item_count()));
  // Only symbols of placed sections: the others (undefined and dynamic
  // ones) all sort to address 0 and would end the listing of a section
  // there before its own symbols.
  for (std::int32_t i = 0; i < exe_symbols->item_count(); ++i) {
    TObjSymbol* symbol = static_cast<TExeSymbol*>(exe_symbols->item_at(i))->object_symbol;
    if (symbol->section != nullptr && symbol->section->used && symbol->section->exe_section != nullptr)
      symbols.push_back(symbol);
  }
  // The sort is stable, so symbols with equal addresses start out in the order of exe_symbols.
  std::stable_sort(symbols.begin(), symbols.end(), map_symbol_address_less);
  exemap->add_memory_map_header(image_base);
  // One cursor serves the whole listing and never goes back, which relies on the sections coming
  // in ascending memory order.
  std::size_t cursor = 0;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* exe_section = static_cast<TExeSection*>(exe_sections->item_at(i));
    exemap->add_exe_section(exe_section);
    for (std::int32_t j = 0; j < exe_section->object_sections->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(exe_section->object_sections->item_at(j));
      exemap->add_object_section(section);
      while (cursor < symbols.size() && symbols[cursor]->address() < section->memory_position) ++cursor;
      // The end address is included, so that a label just behind the last byte is listed with its
      // section. The same address may be the start of the next section, hence the section test
      // below.
      while (cursor < symbols.size() && symbols[cursor]->address() <= section->memory_position + section->size) {
        if (symbols[cursor]->section != section) {
          // A symbol of this section may follow at the same address.
          std::size_t k = cursor + 1;
          while (k < symbols.size() && symbols[k]->address() == symbols[cursor]->address() &&
                 symbols[k]->section != section)
            ++k;
          if (k >= symbols.size() || symbols[k]->address() != symbols[cursor]->address()) break;
          // Swapping stays within one address and keeps the sort intact. The other section's
          // symbol remains ahead of the cursor and can be listed when its own section comes.
          std::swap(symbols[cursor], symbols[k]);
        }
        exemap->add_symbol(symbols[cursor]);
        ++cursor;
      }
    }
  }
}

}  // namespace qxc
