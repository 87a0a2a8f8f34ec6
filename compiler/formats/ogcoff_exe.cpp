// The COFF executable writer: the header passes, the relocation fix-up and
// the file of PE images and go32 executables, the import tables and jump
// stubs made from the DLL imports, and the base relocations of PE images.
#include "formats/ogcoff_exe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "output/ogmap.h"
#include "output/owbase.h"

namespace qxc {

namespace {

bool coffexe_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

bool coffexe_has_prefix(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string coffexe_name_of(const TKZHashObject* object) { return std::string(object->name_text().view()); }

// The first input section of the image section whose name begins with the
// prefix, from the index on; -1 when none.
std::int32_t coffexe_find_input_section(const TExeSection* section, std::string_view prefix, std::int32_t from) {
  for (std::int32_t i = from; i < section->object_sections->item_count(); ++i)
    if (coffexe_has_prefix(coffexe_name_of(static_cast<TObjSection*>(section->object_sections->item_at(i))), prefix))
      return i;
  return -1;
}

// Does no bounds or type check: the index must lie below the item count, and the list must hold
// input sections.
TObjSection* coffexe_input_section_at(const TExeSection* section, std::int32_t i) {
  return static_cast<TObjSection*>(section->object_sections->item_at(i));
}

// Addresses are kept in 64 bits, while the COFF fields hold 32. The cut drops the upper half
// without an error, so unsigned sums in the relocation code wrap modulo 2^32, which is what
// negative distances rely on.
std::uint32_t coffexe_low32(std::uint64_t value) { return static_cast<std::uint32_t>(value & 0xFFFFFFFFu); }

// The bytes of a 32-bit field in an input section's data.
std::uint32_t coffexe_read_field(TObjSection* section, std::uint64_t offset) {
  // Sections without stored bytes (uninitialised data) and fields that cross the end of the data
  // both stop here. A field at offset 12 of 16 bytes passes, one at 13 does not.
  if (section->data == nullptr || offset + 4 > section->data->total_size()) report_internal_error(200205183);
  std::uint8_t bytes[4] = {};
  section->data->seek_to(static_cast<std::uint32_t>(offset));
  section->data->read_bytes(bytes, 4);
  return coff_get32(bytes);
}

// Overwrites four existing bytes in place and leaves the section size as it is. There is no range
// check here, so the caller must have made one, and the data position ends up behind the field.
void coffexe_write_field(TObjSection* section, std::uint64_t offset, std::uint32_t value) {
  std::uint8_t bytes[4];
  coff_put32(bytes, value);
  section->data->seek_to(static_cast<std::uint32_t>(offset));
  section->data->write_bytes(bytes, 4);
}

// Appends at the data's current position, unlike coffexe_write_field, so that position must be at
// the end of the section when this is called.
void coffexe_write_u16(TObjSection* section, std::uint32_t value) {
  std::uint8_t bytes[2];
  coff_put16(bytes, value);
  section->write_data(bytes, 2);
}

void coffexe_write_u32(TObjSection* section, std::uint32_t value) {
  std::uint8_t bytes[4];
  coff_put32(bytes, value);
  section->write_data(bytes, 4);
}

// Grows the section until its size is a multiple of the given number, which must not be zero. A
// size already on the boundary adds nothing; size 13 with multiple 4 adds three bytes.
void coffexe_pad(TObjSection* section, std::uint64_t multiple, std::uint8_t fill) {
  while (section->size % multiple != 0) section->write_data(&fill, 1);
}

void coffexe_map_line(const std::string& text) {
  // The map file is optional, and without one the text is dropped.
  if (exemap != nullptr) exemap->add_line(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// The fixed blocks.

// A DOS program of 128 bytes: the 64-byte header (the load module starts at
// paragraph 4, the new header at 0x80) and code that prints the line below
// and ends with exit code 1.
const std::uint8_t pe_dos_stub[pe_dos_stub_size] = {
    // Header.
    'M', 'Z', 0x80, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x10, 0x00, 0xFF, 0xFF, 0x00, 0x00,  //
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00,  //
    // push cs; pop ds; mov dx, 14; mov ah, 9; int 21h; mov ax, 4C01h; int 21h
    0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21,
    // The line, ended by "$" for the DOS print service.
    'T', 'h', 'i', 's', ' ', 'p', 'r', 'o', 'g', 'r', 'a', 'm', ' ', 'c', 'a', 'n', 'n', 'o', 't', ' ', 'b', 'e',
    ' ', 'r', 'u', 'n', ' ', 'i', 'n', ' ', 'D', 'O', 'S', ' ', 'm', 'o', 'd', 'e', '.', '\r', '\r', '\n', '$',
    // Zero padding to 128 bytes.
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The go32 stub loader, assembled from formats/go32stub.s (see
// docs/go32stub.md).
const std::uint8_t go32_stub[go32_stub_size] = {
#include "formats/go32stub.inc"
};

// ---------------------------------------------------------------------------
// TCoffexeoutput.

TCoffexeoutput::TCoffexeoutput(bool pe) : pe_flavour(pe) {
  // The highest address the layout may reach: just under 32 MB for i386 WinCE, just under 2 GB for
  // the other targets.
  max_memory_position = target_system.system == system_i386_wince ? 0x1FFFFFF : 0x7FFFFFFF;
}

// write_executable frees the string buffer and sets it to nil itself, so this matters for a run
// that did not get to its end.
TCoffexeoutput::~TCoffexeoutput() { free_object(string_buffer); }

std::uint32_t TCoffexeoutput::total_header_size() const {
  return pe_flavour ? pe_total_header_size : go32_total_header_size;
}

// Orders input sections matched by a grouped pattern by their full names, so the part behind "$"
// decides: ".idata$4" lands before ".idata$5" whatever the link order was. Patterns without "$"
// keep the order in which the sections were found.
void TCoffexeoutput::sort_matched_object_sections(TKZObjectList* sections, const std::string& pattern) {
  if (pattern.find('$') == std::string::npos) return;
  // The sorted order is built in a separate vector and then written back slot by slot, so the list
  // keeps its length and its set of objects.
  std::vector<TObjSection*> ordered;
  ordered.reserve(static_cast<std::size_t>(sections->item_count()));
  for (std::int32_t i = 0; i < sections->item_count(); ++i)
    ordered.push_back(static_cast<TObjSection*>(sections->item_at(i)));
  // The sort must be stable: sections with equal names, such as the ".idata$5" parts of several
  // objects, keep their link order. Parallel tables spread over sections would otherwise stop
  // matching entry by entry.
  std::stable_sort(ordered.begin(), ordered.end(), [](const TObjSection* a, const TObjSection* b) {
    return coffexe_name_of(a) < coffexe_name_of(b);
  });
  for (std::size_t i = 0; i < ordered.size(); ++i) sections->set_item_at(static_cast<std::int32_t>(i), ordered[i]);
}

void TCoffexeoutput::reserve_header_data() {
  const std::int64_t sections = exe_sections->item_count();
  // Computed in signed arithmetic and clamped at zero, because the subtraction goes negative for
  // fewer than two sections and would wrap as unsigned. Five sections give the header size plus
  // 120 bytes.
  set_current_memory_position(static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, static_cast<std::int64_t>(total_header_size()) + 40 * (sections - 2))));
}

// Fixes the section numbers and the file position behind the headers. The list of image sections
// must not change afterwards, since the header count, the symbol records and the reserved room
// depend on it.
void TCoffexeoutput::reserve_header_memory() {
  const std::int32_t count = exe_sections->item_count();
  // COFF numbers sections from 1, as 0 means undefined. write_symbol reads this number back from
  // format_word.
  for (std::int32_t i = 0; i < count; ++i)
    static_cast<TExeSection*>(exe_sections->item_at(i))->format_word = static_cast<std::uint32_t>(i + 1);
  section_count = static_cast<std::uint16_t>(count);
  current_data_position = total_header_size() + static_cast<std::uint64_t>(coff_section_header_size) * count;
}

// Reserves the place of the symbol table behind the section contents. The file header carries this
// position before the table is written, so write_executable compares it with the real file size
// later.
void TCoffexeoutput::place_symbol_table() {
  symbol_count = exe_symbols->item_count();
  // With an alignment of 0x200, a data position of 0x1234 puts the table at 0x1400;
  // write_executable fills the gap with zeros.
  symbol_table_position = coffexe_low32(align_up_qword(current_data_position, section_data_alignment));
  current_data_position = symbol_table_position + static_cast<std::uint64_t>(coff_symbol_size) * symbol_count;
}

// Patches the section's bytes in place. What a field holds beforehand is its addend, so running
// this twice over one section would add the target addresses twice. Memory positions must be
// final, and the list of live image sections must be current.
void TCoffexeoutput::apply_section_relocations(TObjSection* section) {
  for (std::int32_t i = 0; i < section->relocations->item_count(); ++i) {
    auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(i));
    const TObjRelocationType type = relocation->effective_type();
    if (type == RELOC_NONE) continue;
    // The field is cleared without looking at a target, so such a relocation may have neither
    // symbol nor section. As no read comes first, the range check is made here.
    if (type == RELOC_ZERO) {
      if (section->data == nullptr || relocation->data_offset + 4 > section->data->total_size())
        report_internal_error(200205183);
      coffexe_write_field(section, relocation->data_offset, 0);
      continue;
    }
    std::uint32_t value = coffexe_read_field(section, relocation->data_offset);
    TObjSection* target = nullptr;
    std::uint64_t target_value = 0;
    if (relocation->symbol != nullptr) {
      // The symbol's section serves as the target for the checks below, while the value is the
      // symbol's own address. A relocation by section uses the section's start instead.
      target = relocation->symbol->section;
      target_value = relocation->symbol->address();
    } else if (relocation->section != nullptr) {
      target = relocation->section;
      target_value = target->memory_position;
    }
    // A symbol that belongs to no section ends here as well, since the code below needs the
    // target's object and its used flag.
    if (target == nullptr) report_internal_error(200205183);
    // An unused target was left out of the image and has no address. Debug information may still
    // refer to it and gets zero; a reference from any other section means that the marking of used
    // sections went wrong.
    if (!target->used) {
      if (!section->options.contains(oso_debug)) report_internal_error(200603061);
      value = 0;
    } else {
      // Within one object the field may already include the address that the object's own header
      // gave the target section, so that address is taken off before the new one is added. Between
      // objects there is no such share.
      const bool same_object = target->object_data == section->object_data;
      auto* coff_target = target->is_a(TCoffObjSection::static_class()) ? static_cast<TCoffObjSection*>(target) : nullptr;
      const std::uint32_t original_address = coff_target != nullptr ? coff_target->original_address : 0;
      const std::uint32_t target32 = coffexe_low32(target_value);
      switch (type) {
        // PE measures from the end of the four-byte field. With the section at 0x1000, the field
        // at offset 0x11, an addend of 0 and the target at 0x1100, the result is 0x1100 - 0x1000 -
        // 0x15 = 0xEB, and 0x1015 + 0xEB gives 0x1100 again. For go32 the field's offset is not
        // subtracted here.
        case RELOC_RELATIVE:
          value = value - coffexe_low32(section->memory_position) + target32;
          if (pe_flavour) value -= coffexe_low32(relocation->data_offset + 4);
          break;
        // An address relative to the image base, so image_base stays out of the sum; that is the
        // one difference from the general absolute case below.
        case RELOC_RVA:
          if (same_object) value -= original_address;
          value += target32;
          break;
        case RELOC_SECREL32: {
          // The offset from the start of the image section that holds the
          // target, whichever object the reference comes from.
          TExeSection* target_exe = live_exe_section_of(target);
          value = value + target32 - (target_exe != nullptr ? coffexe_low32(target_exe->memory_position) : 0);
          break;
        }
        // Example for a reference by section inside one object: original address 0x100, field
        // 0x120, new address 0x2000 and image base 0x400000 give 0x120 - 0x100 + 0x2000 + 0x400000
        // = 0x402020. In go32 a common symbol's field carries the symbol's size instead, so that
        // is taken off and the original address is left alone.
        case RELOC_ABSOLUTE:
          if (!pe_flavour && relocation->symbol != nullptr && relocation->symbol->bind == AB_COMMON)
            value -= coffexe_low32(relocation->symbol->size);
          else if (same_object)
            value -= original_address;
          value += target32 + coffexe_low32(image_base);
          break;
        default: report_internal_error(200604014);
      }
    }
    coffexe_write_field(section, relocation->data_offset, value);
  }
}

// Takes a sorted snapshot of the image sections for the binary search in live_exe_section_of. It
// must be taken again after sections are added or removed, which is why both the relocation pass
// and write_executable begin with it.
void TCoffexeoutput::note_live_exe_sections() {
  live_exe_sections_.clear();
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i)
    live_exe_sections_.push_back(static_cast<const TExeSection*>(exe_sections->item_at(i)));
  std::sort(live_exe_sections_.begin(), live_exe_sections_.end());
}

// Returns the image section of an input section if it is still part of the image, else nil. The
// stored pointer is compared by value and not followed, so a pointer to a section that has since
// been removed does no harm here.
TExeSection* TCoffexeoutput::live_exe_section_of(const TObjSection* section) const {
  auto* exe = static_cast<TExeSection*>(section->exe_section);
  return exe != nullptr && std::binary_search(live_exe_sections_.begin(), live_exe_sections_.end(), exe) ? exe
                                                                                                       : nullptr;
}

// The inherited pass reaches apply_section_relocations, whose section-relative case looks up live
// sections, so the snapshot has to exist first.
void TCoffexeoutput::fix_up_all_relocations() {
  note_live_exe_sections();
  TExeOutput::fix_up_all_relocations();
}

// Symbol records go into a file of debug information alone, and into a full executable unless
// stripping is requested.
bool TCoffexeoutput::symbols_kept() const {
  return write_mode == ewm_dbgonly || (write_mode == ewm_exefull && !coffexe_switch(cs_link_strip));
}

// Wider than symbols_kept: an executable whose debug information goes to a separate file still
// gets a string table, because its section names may be longer than 8 characters, but no symbol
// records.
bool TCoffexeoutput::debug_strings_kept() const {
  return symbols_kept() || (write_mode == ewm_exeonly && coffexe_switch(cs_link_separate_dbg_file));
}

std::uint32_t TCoffexeoutput::add_long_name(const std::string& name) {
  // Offsets count from the start of the string table, whose first four bytes are its length. The
  // buffer does not hold those bytes, so the first name gets offset 4; after "abcdefghi" and its
  // zero byte the next one gets 14.
  const std::uint32_t offset = string_buffer->total_size() + 4;
  string_buffer->seek_to(string_buffer->total_size());
  string_buffer->write_bytes(name.data(), static_cast<std::uint32_t>(name.size()));
  const std::uint8_t zero = 0;
  string_buffer->write_bytes(&zero, 1);
  return offset;
}

void TCoffexeoutput::write_file_header(TExeSection*, TExeSection*, TExeSection*) {
  std::uint8_t header[coff_file_header_size] = {};
  coff_put16(header, coff_machine_i386);
  coff_put16(header + 2, section_count);
  // The position is also set when there are no symbol records. Readers find the string table
  // behind the records, so a count of zero makes it begin right at this position. The shift makes
  // the offset count from behind the go32 stub.
  if (debug_strings_kept()) coff_put32(header + 8, symbol_table_position - data_position_shift);
  if (symbols_kept()) coff_put32(header + 12, static_cast<std::uint32_t>(symbol_count));
  coff_put16(header + 16, pe_flavour ? pe_optional_header_size : go32_optional_header_size);
  // Several bits depend on which sections are in the image at this moment, so ".reloc" and the
  // debug sections must be settled before the header is written. Flags given by the user are added
  // by OR and cannot clear a bit set here.
  std::uint32_t characteristics;
  if (pe_flavour) {
    characteristics = 0x0006 | 0x0100;
    if (is_shared_library) characteristics |= 0x2000;
    if (find_exe_section(".reloc") == nullptr) characteristics |= 0x0001;
    if (find_exe_section(".stab") == nullptr && find_exe_section(".debug_info") == nullptr &&
        find_exe_section(".gnu_debuglink") == nullptr)
      characteristics |= 0x0200;
    if (!symbols_kept()) characteristics |= 0x0008;
    if (pe_flags_given) characteristics |= pe_flags;
  } else {
    characteristics = 0x0107;
  }
  coff_put16(header + 18, characteristics);
  writer->write(header, sizeof header);
}

// The fields both optional headers begin with: the magic, the sizes of
// code, data and uninitialised data, the entry and the bases of code and data.
void TCoffexeoutput::put_standard_optional_fields(std::uint8_t* header, TExeSection* text, TExeSection* data,
                                                  TExeSection* bss) const {
  coff_put16(header, 0x10B);
  coff_put32(header + 4, coffexe_low32(text->size));
  coff_put32(header + 8, coffexe_low32(data->size));
  // Uninitialised data may be missing altogether, while write_executable has made sure that the
  // text and data sections exist.
  coff_put32(header + 12, bss != nullptr ? coffexe_low32(bss->size) : 0);
  // Without an entry symbol the field stays zero.
  coff_put32(header + 16, entry_symbol != nullptr ? coffexe_low32(entry_symbol->address()) : 0);
  coff_put32(header + 20, coffexe_low32(text->memory_position));
  coff_put32(header + 24, coffexe_low32(data->memory_position));
}

// Fills the fields behind the standard ones from the finished layout; versions, flags and stack
// sizes given by the user take precedence over the defaults. Fields not set here stay zero from
// the initialisation.
void TCoffexeoutput::write_pe_optional_header(TExeSection* text, TExeSection* data, TExeSection* bss) {
  std::uint8_t header[pe_optional_header_size] = {};
  const bool wince = target_system.system == system_i386_wince;
  const bool nativent = target_system.system == system_i386_nativent;
  put_standard_optional_fields(header, text, data, bss);
  header[2] = 3;
  header[3] = 22;
  coff_put32(header + 28, coffexe_low32(image_base));
  coff_put32(header + 32, coffexe_low32(section_memory_alignment));
  coff_put32(header + 36, coffexe_low32(section_data_alignment));
  coff_put16(header + 40, pe_os_version_given ? pe_os_version_major : 4);
  coff_put16(header + 42, pe_os_version_given ? pe_os_version_minor : 0);
  coff_put16(header + 44, pe_user_version_given ? pe_user_version_major : version_major);
  coff_put16(header + 46, pe_user_version_given ? pe_user_version_minor : version_minor);
  coff_put16(header + 48, pe_subsys_version_given ? pe_subsys_version_major : (wince ? 3 : 4));
  coff_put16(header + 50, pe_subsys_version_given ? pe_subsys_version_minor : 0);
  // The image size is the end of the last section in memory, rounded up to a whole memory
  // alignment unit: 0x5234 with an alignment of 0x1000 gives 0x6000.
  coff_put32(header + 56, coffexe_low32(align_up_qword(current_memory_position, section_memory_alignment)));
  // The header size is taken from the file offset of the text section, which assumes that its
  // contents come first behind the headers.
  coff_put32(header + 60, coffexe_low32(text->data_position));
  std::uint16_t subsystem;
  // The order of the tests matters. A shared library for native NT takes the first branch only
  // when the application type is native too; otherwise it is classed by the later tests. On WinCE
  // the graphical or console type makes no difference.
  if (nativent && (!is_shared_library || app_type == app_native))
    subsystem = 1;
  else if (wince)
    subsystem = 9;
  else if (app_type == app_gui)
    subsystem = 2;
  else
    subsystem = 3;
  coff_put16(header + 68, subsystem);
  coff_put16(header + 70, pe_opt_flags_given ? pe_opt_flags : 0);
  // A stack size of zero means that none was chosen, so the target's default applies. An explicit
  // maximum overrides both.
  const std::uint32_t stack = stack_size != 0 ? stack_size : static_cast<std::uint32_t>(target_system.default_stack_size);
  coff_put32(header + 72, max_stack_size_given ? max_stack_size : stack);
  coff_put32(header + 76, min_stack_size_given ? min_stack_size : 0x1000);
  coff_put32(header + 80, 0x100000);
  coff_put32(header + 84, 0x1000);
  coff_put32(header + 92, 16);
  // A directory entry is eight bytes, address then size, starting at offset 96: entry 1 fills
  // offsets 104 to 111. Entries without a matching section stay zero, which marks them as absent.
  const auto directory = [&](std::uint32_t index, std::uint64_t address, std::uint64_t size) {
    coff_put32(header + 96 + 8 * index, coffexe_low32(address));
    coff_put32(header + 100 + 8 * index, coffexe_low32(size));
  };
  const auto whole_section = [&](std::uint32_t index, const char* name) {
    if (TExeSection* s = find_exe_section(name)) directory(index, s->memory_position, s->size);
  };
  if (TExeSection* idata = find_exe_section(".idata")) {
    const std::int32_t lookup = coffexe_find_input_section(idata, ".idata$4", 0);
    // The import directory ends where the lookup tables begin, so its size is the distance to the
    // first ".idata$4" section. Without one, the whole section is reported.
    const std::uint64_t size =
        lookup >= 0 ? coffexe_input_section_at(idata, lookup)->memory_position - idata->memory_position : idata->size;
    directory(1, idata->memory_position, size);
    const std::int32_t first = coffexe_find_input_section(idata, ".idata$5", 0);
    if (first >= 0) {
      // The address table may be spread over several adjacent ".idata$5" sections, which is why
      // the run is followed to its end. Its size is the distance to the next section, so the entry
      // is set only if something follows the run. Both steps need the input sections in name
      // order.
      std::int32_t after = first + 1;
      while (after < idata->object_sections->item_count() &&
             coffexe_has_prefix(coffexe_name_of(coffexe_input_section_at(idata, after)), ".idata$5"))
        ++after;
      if (after < idata->object_sections->item_count()) {
        const std::uint64_t start = coffexe_input_section_at(idata, first)->memory_position;
        directory(12, start, coffexe_input_section_at(idata, after)->memory_position - start);
      }
    }
  }
  // The thread-local directory is located by symbol and not by section. The name gets the target's
  // C prefix, so with the prefix "_" the search is for "__tls_used".
  const std::string tls_name = std::string(target_system.c_prefix.view()) + "_tls_used";
  if (auto* tls = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(tls_name))))
    if (tls->object_symbol != nullptr) directory(9, tls->object_symbol->address(), 24);
  whole_section(0, ".edata");
  whole_section(2, ".rsrc");
  whole_section(3, ".pdata");
  whole_section(5, ".reloc");
  writer->write(header, sizeof header);
}

void TCoffexeoutput::write_go32_optional_header(TExeSection* text, TExeSection* data, TExeSection* bss) {
  std::uint8_t header[go32_optional_header_size] = {};
  put_standard_optional_fields(header, text, data, bss);
  writer->write(header, sizeof header);
}

// Builds one 40-byte header. Long names enter the string buffer here, so the headers have to be
// written before the string table is put out.
void TCoffexeoutput::write_section_header(TExeSection* section) {
  std::uint8_t header[coff_section_header_size] = {};
  const std::string name = coffexe_name_of(section);
  if (name.size() > 8) {
    // A long name is replaced by "/" and the decimal offset of its text in the string table: the
    // first one added becomes "/4".
    const std::string field = "/" + std::to_string(add_long_name(name));
    std::memcpy(header, field.data(), std::min<std::size_t>(field.size(), 8));
  } else {
    // A name of exactly 8 characters fills the field and has no zero byte behind it.
    std::memcpy(header, name.data(), name.size());
  }
  std::uint32_t flags;
  if (pe_flavour) {
    // PE keeps two sizes: the exact size in memory here, and the size in the file, rounded up to
    // the file alignment, further down. Uninitialised data has no bytes in the file, so its second
    // size stays zero.
    coff_put32(header + 8, coffexe_low32(section->size));
    coff_put32(header + 12, coffexe_low32(section->memory_position));
    if (section->options.contains(oso_Data))
      coff_put32(header + 16, coffexe_low32(align_up_qword(section->size, section_data_alignment)));
    flags = encode_pe_section_flags(section->options, section->alignment);
    if (target_system.system == system_i386_nativent && app_type == app_native) flags |= pe_section_not_paged;
    // The mask clears the alignment field, the COMDAT flag and the two linker flags 0x200 and
    // 0x800. They describe sections of object files and have no place in an image.
    flags &= 0xFF0FE5FF;
  } else {
    // For go32 the physical and the virtual address are the same number. Debug sections are not
    // loaded and keep address zero.
    if (!section->options.contains(oso_debug)) {
      coff_put32(header + 8, coffexe_low32(section->memory_position));
      coff_put32(header + 12, coffexe_low32(section->memory_position));
    }
    coff_put32(header + 16, coffexe_low32(section->size));
    flags = encode_go32_section_flags(section->options);
  }
  // A section without contents in the file (uninitialised data) has no
  // file offset, also behind the go32 stub.
  if (section->size != 0 && section->options.contains(oso_Data))
    coff_put32(header + 20, coffexe_low32(section->data_position) - data_position_shift);
  coff_put32(header + 36, flags);
  writer->write(header, sizeof header);
}

// Writes one 18-byte record. Long names are added to the string buffer behind those of the section
// headers, and the table is written after the last symbol.
void TCoffexeoutput::write_symbol(TObjSymbol* symbol) {
  std::uint8_t record[coff_symbol_size] = {};
  const std::string name = coffexe_name_of(symbol);
  // For a long name the first four bytes stay zero, which tells readers that the next four are a
  // string-table offset and not text.
  if (name.size() > 8)
    coff_put32(record + 4, add_long_name(name));
  else
    std::memcpy(record, name.data(), name.size());
  std::uint64_t value = symbol->address();
  // A symbol without a section, or whose image section is gone, is written as absolute with its
  // plain address.
  std::int32_t number = coff_section_absolute;
  if (symbol->section != nullptr) {
    if (TExeSection* exe = live_exe_section_of(symbol->section)) {
      number = static_cast<std::int32_t>(exe->format_word);
      // PE stores the offset within the section, go32 the full address: a symbol at 0x1010 in a
      // section at 0x1000 becomes 0x10 or stays 0x1010.
      if (pe_flavour) value -= exe->memory_position;
    }
  }
  coff_put32(record + 8, coffexe_low32(value));
  coff_put16(record + 12, static_cast<std::uint32_t>(number) & 0xFFFF);
  record[16] = symbol->bind == AB_LOCAL ? coff_class_static : coff_class_external;
  writer->write(record, sizeof record);
}

// Writes the file front to back in one pass, so every position used in a header must already be
// fixed by the layout passes. Names are collected while headers and symbols go out, and the string
// table therefore comes last.
bool TCoffexeoutput::write_executable() {
  note_live_exe_sections();
  string_buffer = create<tdynamicarray>(8192u);
  TExeSection* text = find_exe_section(".text");
  TExeSection* data = find_exe_section(".data");
  TExeSection* bss = find_exe_section(".bss");
  // The optional headers read both sections without a further test; only the uninitialised data
  // may be missing.
  if (text == nullptr || data == nullptr) report_internal_error(200602231);
  if (pe_flavour) {
    writer->write(pe_dos_stub, pe_dos_stub_size);
    const std::uint8_t signature[4] = {'P', 'E', 0, 0};
    writer->write(signature, sizeof signature);
  } else {
    writer->write(go32_stub, go32_stub_size);
  }
  write_file_header(text, data, bss);
  if (pe_flavour)
    write_pe_optional_header(text, data, bss);
  else
    write_go32_optional_header(text, data, bss);
  // Must happen before the section headers are written, because their flags are computed from
  // these options.
  if (target_system.system == system_i386_wince)
    if (TExeSection* idata = find_exe_section(".idata")) idata->options.exclude(oso_write);
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i)
    write_section_header(static_cast<TExeSection*>(exe_sections->item_at(i)));
  write_exe_section_contents();
  // Fills up to the alignment that place_symbol_table assumed. The check after it catches contents
  // whose written length differs from the layout, which would make the offset in the file header
  // point to the wrong place.
  const std::uint32_t end = coffexe_low32(align_up_qword(writer->file_size, section_data_alignment));
  writer->write_zeros(end - writer->file_size);
  if (writer->file_size != symbol_table_position) report_internal_error(200602252);
  if (symbols_kept()) {
    // Writes as many records as the file header announced, since both come from the length of
    // exe_symbols. A symbol without an object symbol cannot be written and is an internal error.
    for (std::int32_t i = 0; i < exe_symbols->item_count(); ++i) {
      auto* symbol = static_cast<TExeSymbol*>(exe_symbols->item_at(i));
      if (symbol->object_symbol == nullptr) report_internal_error(200603053);
      write_symbol(symbol->object_symbol);
    }
  }
  if (debug_strings_kept()) {
    std::uint8_t size[4];
    // The length at the front of the string table counts its own four bytes, so an empty table is
    // written as the number 4. This matches the offsets handed out by add_long_name.
    coff_put32(size, string_buffer->total_size() + 4);
    writer->write(size, sizeof size);
    writer->write_dynamic_array(*string_buffer);
  }
  free_and_nil(string_buffer);
  return true;
}

// ---------------------------------------------------------------------------
// TDJCoffexeoutput.

TDJCoffexeoutput::TDJCoffexeoutput() : TCoffexeoutput(false) {
  // The COFF part of a go32 executable starts behind the stub, and the file offsets in its headers
  // count from there, so the stub's size is taken off when they are written.
  data_position_shift = go32_stub_size;
  exe_section_class = &TExeSection_record;
  object_data_class = &TDJCoffObjData_record;
}

// The first section starts at a fixed address, so unlike in PE the number of sections has no
// influence on it.
void TDJCoffexeoutput::reserve_header_data() { set_current_memory_position(0x1000); }

const TExeOutput_class TDJCoffexeoutput_record = {TDJCoffexeoutput::static_class(),
                                                  []() -> TExeOutput* { return create<TDJCoffexeoutput>(); }};

// ---------------------------------------------------------------------------
// TPECoffexeoutput: imports.

TPECoffexeoutput::TPECoffexeoutput() : TCoffexeoutput(true) {
  exe_section_class = &TExeSection_record;
  object_data_class = &TPECoffObjData_record;
}

// First of two import steps: creates the import sections and settles which undefined symbols come
// from DLLs. No table entries are made yet, as it is not known which of the symbols end up used;
// finish_section_layout makes them.
void TPECoffexeoutput::generate_library_imports(TKZHashObjectList* libraries) {
  import_libraries = libraries;
  TObjData* data = internal_object_data;
  // The sections are still empty and nothing refers to them at this point, so they are marked to
  // be kept.
  const TObjSectionOptions keep{oso_keep};
  const auto make = [&](TAsmSectiontype type) {
    TObjSection* section = data->create_section_of_type(type, "", secorder_default);
    section->set_options(keep);
    return section;
  };
  stub_section = make(sec_code);
  directory_section = make(sec_idata2);
  lookup_section = make(sec_idata4);
  address_section = make(sec_idata5);
  name_section = make(sec_idata6);
  dll_name_section = make(sec_idata7);
  resolved_imports_.clear();
  if (libraries == nullptr) return;
  for (std::int32_t i = 0; i < libraries->item_count(); ++i) {
    auto* library = static_cast<TImportLibrary*>(libraries->item_at(i));
    for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j) {
      auto* import = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
      auto* symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(import->mangled_name));
      // Symbols that the program does not mention, or that an object already defines, are passed
      // over. As a match is marked defined at once, the first library that offers a name wins.
      if (symbol == nullptr || symbol->state == symstate_defined) continue;
      resolved_imports_.emplace_back(import, symbol);
      symbol->state = symstate_defined;
    }
  }
  // The imported symbols now count as defined, so pruning takes them off the list of unresolved
  // ones.
  prune_unresolved_list("after DLL imports");
}

void TPECoffexeoutput::mark_extra_referenced_sections(TKZObjectList*) {}

// Second import step: writes table entries and stubs for the imports that are used, walking
// libraries and symbols in the same order as generate_library_imports. The sections grow here, so
// this has to come before addresses are assigned.
void TPECoffexeoutput::finish_section_layout() {
  if (import_libraries != nullptr) {
    std::size_t next = 0;
    for (std::int32_t i = 0; i < import_libraries->item_count(); ++i) {
      auto* library = static_cast<TImportLibrary*>(import_libraries->item_at(i));
      bool started = false;
      for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j) {
        auto* import = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
        // The remembered symbols come in the order of the libraries.
        if (next >= resolved_imports_.size() || resolved_imports_[next].first != import) continue;
        // The index moves on even when the symbol turns out unused; otherwise the next comparison
        // would stay on this entry and the imports behind it would be missed.
        TExeSymbol* symbol = resolved_imports_[next++].second;
        if (!symbol->used) continue;
        // The directory entry is started at the first used symbol, so a DLL from which nothing is
        // used leaves no trace in the tables.
        if (!started) {
          start_import_library(coffexe_name_of(library));
          started = true;
        }
        // From here on the import has an address like any other symbol, which relocations and the
        // symbol table can use.
        symbol->object_symbol = add_import_entry(coffexe_name_of(import), std::string(import->mangled_name.view()),
                                                 import->ordinal, import->is_variable);
      }
      if (started) end_import_library();
    }
  }
  // Runs without import libraries too.
  report_undefined_symbols();
}

// Writes one directory entry of 20 bytes: the lookup table's address, two zero fields, the DLL
// name's address and the address table's address. The current section sizes serve as the targets'
// offsets, so this must come before the library's first entry and before its name is appended.
void TPECoffexeoutput::start_import_library(const std::string& dll_name) {
  coffexe_map_line("");
  coffexe_map_line("Importing from DLL " + dll_name);
  // The loader looks for the DLL by name, so any directory part is cut off.
  const std::string base_name = extract_file_name(dll_name);
  directory_section->add_section_relocation(lookup_section, static_cast<std::int64_t>(lookup_section->size), 4,
                                            RELOC_RVA);
  directory_section->write_zeros(8);
  directory_section->add_section_relocation(dll_name_section, static_cast<std::int64_t>(dll_name_section->size), 4,
                                            RELOC_RVA);
  directory_section->add_section_relocation(address_section, static_cast<std::int64_t>(address_section->size), 4,
                                            RELOC_RVA);
  dll_name_section->write_data(base_name.data(), base_name.size());
  dll_name_section->write_zeros(1);
}

// A name import stores the address of the hint and name about to be appended, so both calls for
// one symbol must come before name_section grows. An import by ordinal sets the top bit instead:
// ordinal 5 becomes 0x80000005.
void TPECoffexeoutput::write_lookup_entry(TObjSection* section, std::int32_t ordinal) {
  if (ordinal <= 0)
    section->add_section_relocation(name_section, static_cast<std::int64_t>(name_section->size), 4, RELOC_RVA);
  else
    coffexe_write_u32(section, static_cast<std::uint32_t>(ordinal) | 0x80000000u);
}

// Adds one import to the lookup and the address table and returns the symbol the program links to.
// The order inside matters, since the sizes of address_section and name_section are used as the
// offsets of entries that are written further down.
TObjSymbol* TPECoffexeoutput::add_import_entry(const std::string& name, const std::string& mangled_name,
                                               std::int32_t ordinal, bool is_variable) {
  coffexe_map_line(" Importing Function " + name + (ordinal > 0 ? " (OrdNr=" + std::to_string(ordinal) + ")" : ""));
  write_lookup_entry(lookup_section, ordinal);
  TObjData* data = internal_object_data;
  TObjSymbol* result;
  data->set_current_section(address_section);
  // A variable's symbol is the address table slot itself, so the program reads the variable's
  // address from there. A function's symbol is a small stub that jumps through the slot.
  if (is_variable) {
    result = data->define_symbol_here(mangled_name, AB_GLOBAL, AT_DATA);
  } else {
    data->set_current_section(stub_section);
    coffexe_pad(stub_section, 16, 0);
    result = data->define_symbol_here("_" + mangled_name, AB_GLOBAL, AT_FUNCTION);
    // The two bytes are an indirect jump through a 32-bit address, here that of the slot about to
    // be written. The address is absolute, so it also gets a base relocation when the image has
    // them.
    const std::uint8_t jump[2] = {0xFF, 0x25};
    stub_section->write_data(jump, sizeof jump);
    stub_section->add_section_relocation(address_section, static_cast<std::int64_t>(address_section->size), 4,
                                         RELOC_ABSOLUTE);
    coffexe_pad(stub_section, 2, 0x90);
  }
  write_lookup_entry(address_section, ordinal);
  if (ordinal <= 0) {
    // A negative ordinal means an import by name with its magnitude as the hint: -7 gives hint 7,
    // and zero gives hint 0. Negating in 64 bits keeps the smallest 32-bit value from overflowing.
    const std::uint32_t hint = static_cast<std::uint32_t>(ordinal < 0 ? -static_cast<std::int64_t>(ordinal) : ordinal);
    coffexe_write_u16(name_section, hint & 0xFFFF);
    name_section->write_data(name.data(), name.size());
    name_section->write_zeros(1);
    // Hint and name entries start on even offsets. "Exit" takes 2 + 4 + 1 = 7 bytes and gets one
    // more.
    coffexe_pad(name_section, 2, 0);
  }
  return result;
}

// A zero entry ends the DLL's run in both tables. They grow in step, so entry n of one belongs to
// entry n of the other.
void TPECoffexeoutput::end_import_library() {
  lookup_section->write_zeros(4);
  address_section->write_zeros(4);
}

// ---------------------------------------------------------------------------
// TPECoffexeoutput: base relocations.

void TPECoffexeoutput::begin_data_position_pass() {
  // ".reloc" receives its contents only when its turn comes in this pass, so it may have been
  // disabled while empty. It has to be enabled again before the pass starts, or it would be left
  // out.
  if (relocation_section) {
    TExeSection* reloc = find_exe_section(".reloc");
    if (reloc == nullptr) report_internal_error(2012072401);
    reloc->disabled = false;
  }
  TCoffexeoutput::begin_data_position_pass();
}

void TPECoffexeoutput::position_exe_section_data(const std::string& name) {
  // The entries must exist before the section is positioned, because its size in the file depends
  // on them.
  if (name == ".reloc") generate_base_relocations();
  TCoffexeoutput::position_exe_section_data(name);
}

// Lists the places that hold absolute addresses, so that the loader can move the image. They are
// grouped in blocks of one 4096-byte page: page address, block size, then 16-bit entries. Memory
// positions must be final by now; a second call does nothing.
void TPECoffexeoutput::generate_base_relocations() {
  if (!relocation_section || relocations_generated) return;
  TExeSection* reloc = find_exe_section(".reloc");
  if (reloc == nullptr) return;
  // The section is created without oso_load, so the loop below passes over it.
  reloc_section_ = internal_object_data->create_section(".reloc", 0, TObjSectionOptions{oso_Data, oso_keep}, true);
  reloc->add_object_section(reloc_section_, false);
  relocation_page_ = -1;
  relocation_block_ = -1;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* exe = static_cast<TExeSection*>(exe_sections->item_at(i));
    for (std::int32_t j = 0; j < exe->object_sections->item_count(); ++j) {
      TObjSection* section = coffexe_input_section_at(exe, j);
      // Only loaded sections need correcting. Relative, image-relative and section-relative fields
      // do not change when the image moves, so absolute ones alone are listed.
      if (!section->options.contains(oso_load)) continue;
      for (std::int32_t k = 0; k < section->relocations->item_count(); ++k) {
        auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(k));
        if (relocation->effective_type() != RELOC_ABSOLUTE) continue;
        const auto address = static_cast<std::int64_t>(section->memory_position + relocation->data_offset);
        // Blocks are written in rising page order, which the walk yields only if sections and
        // relocations come in address order. Going back to an earlier page is an internal error;
        // going back within the current page is fine.
        if (relocation_page_ >= 0 && address < relocation_page_) report_internal_error(2007062701);
        if (relocation_page_ < 0 || address - relocation_page_ >= 4096) {
          finish_relocation_block();
          // Rounds down to the page: address 0x1234 opens the block of page 0x1000, and its entry
          // below is 0x3000 | 0x234 = 0x3234.
          relocation_page_ = address & ~static_cast<std::int64_t>(0xFFF);
          relocation_block_ = static_cast<std::int64_t>(reloc_section_->size);
          coffexe_write_u32(reloc_section_, static_cast<std::uint32_t>(relocation_page_));
          // Holds the place of the block size, which finish_relocation_block fills in once the
          // last entry is known.
          coffexe_write_u32(reloc_section_, 0);
        }
        coffexe_write_u16(reloc_section_, 0x3000u | static_cast<std::uint32_t>(address - relocation_page_));
      }
    }
  }
  // No further page comes along to close the last block, so it is closed here.
  finish_relocation_block();
  relocations_generated = true;
}

// Closes the open block, if there is one; the first page finds none. Blocks are padded to a
// multiple of four, and the padding counts: three entries make 8 + 6 = 14 bytes, padded to a size
// of 16.
void TPECoffexeoutput::finish_relocation_block() {
  if (relocation_block_ < 0) return;
  coffexe_pad(reloc_section_, 4, 0);
  const auto block = static_cast<std::uint64_t>(relocation_block_);
  coffexe_write_field(reloc_section_, block + 4, static_cast<std::uint32_t>(reloc_section_->size - block));
  // Writing the size left the data position inside the block. Without the move back to the end,
  // the next block would overwrite this one's entries.
  reloc_section_->data->seek_to(static_cast<std::uint32_t>(reloc_section_->size));
  relocation_block_ = -1;
}

const TExeOutput_class TPECoffexeoutput_record = {TPECoffexeoutput::static_class(),
                                                  []() -> TExeOutput* { return create<TPECoffexeoutput>(); }};

}  // namespace qxc
