// The COFF object reader and the reader of a DLL's export names.  What a
// file says is outside input: every count, offset and index is checked
// against the file before it is used, and a file that does not hold
// together is a read error naming it.
#include <cstdio>
#include <cstring>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "formats/ogcoff.h"
#include "output/owbase.h"

namespace qxc {

namespace {

// Whether `length` bytes from `offset` on lie inside the input.
bool coff_fits(const tobjectreader& reader, std::uint64_t offset, std::uint64_t length) {
  // A negative or zero end counts as an empty input, so the conversion to unsigned cannot turn it
  // into a huge limit.
  const std::uint64_t end = static_cast<std::uint64_t>(reader.read_end > 0 ? reader.read_end : 0);
  // The length is compared with what remains, since a sum of offset and length could wrap around.
  // With an end of 100, offset 90 and length 20 fail because 20 > 10.
  return offset <= end && length <= end - offset;
}

// Reads `length` bytes at `offset`; false when they are not all there.
bool coff_read_at(tobjectreader& reader, std::uint64_t offset, void* destination, std::uint64_t length) {
  // The range is checked before the reader moves. A successful read leaves the position right
  // behind the bytes, which read_headers relies on for the string table.
  return coff_fits(reader, offset, length) && reader.seek(static_cast<std::int64_t>(offset)) &&
         reader.read(destination, static_cast<std::int64_t>(length));
}

// The text of a fixed field up to its first zero byte.
std::string coff_field_text(const std::uint8_t* field, std::size_t length) {
  const char* start = reinterpret_cast<const char*>(field);
  // A field that is filled completely has no zero byte; the length limit then takes all of it,
  // such as the eight characters of a full section name.
  return std::string(start, strnlen(start, length));
}

// A name shorter than the prefix simply compares unequal.
bool coff_name_starts(const std::string& name, const char* prefix) {
  return name.compare(0, std::strlen(prefix), prefix) == 0;
}

// Indexed by the selection number of the section's auxiliary record less one: 1 (no duplicates)
// gives oscs_none, 2 gives oscs_any, 6 gives oscs_largest. The order must follow the COFF
// numbering.
const TObjSectionComdatSelection coff_comdat_selections[] = {oscs_none,        oscs_any,         oscs_same_size,
                                                             oscs_exact_match, oscs_associative, oscs_largest};

}  // namespace

TCoffObjInput::TCoffObjInput(bool pe) : object_data_class(pe ? &TPECoffObjData_record : &TDJCoffObjData_record),
                                        pe_flavour(pe) {}

// Only a quick test of the first fields. A big object is accepted here by its 0 and 0xFFFF marker
// alone; its class id, version and machine are checked in read_headers.
bool TCoffObjInput::can_read_file(tobjectreader* input) {
  std::uint8_t header[coff_file_header_size] = {};
  const bool ok = coff_read_at(*input, 0, header, sizeof header) &&
                  (coff_get16(header) == coff_machine_i386 || (coff_get16(header) == 0 && coff_get16(header + 2) == 0xFFFF));
  // The test must not consume input, so the position goes back to the start whatever the result.
  input->seek(0);
  return ok;
}

// Section numbers start at 1, and slot 0 of the table stays null. The special numbers for
// undefined (0), absolute (-1) and debug (-2) end as read errors here, so callers must sort out
// those they accept beforehand.
TObjSection* TCoffObjInput::section_by_number(std::int32_t number) {
  if (number < 1 || number > section_count) {
    report_read_error("Failed reading coff file, invalid section index");
    return nullptr;
  }
  return section_table[static_cast<std::size_t>(number)];
}

// Offsets count from the start of the string table, including its four-byte size field. The buffer
// holds zeros in those four bytes, so offsets 0 to 3 give an empty name and false. The extra zero
// byte at the end of the buffer terminates a last name that has no terminator.
bool TCoffObjInput::string_at(std::uint32_t offset, std::string& name) {
  if (string_table.empty() || offset >= string_table_size) return false;
  name = coff_field_text(string_table.data() + offset, string_table.size() - offset);
  if (name.size() > 255) name.resize(255);
  return !name.empty();
}

// A name that fits stands in the field itself. "/123" refers to decimal offset 123 of the string
// table, and "//" introduces an offset in base64 digits for tables too large for seven decimal
// digits. A failed lookup still sets a name, "error", next to the reported error.
bool TCoffObjInput::read_section_name(const std::uint8_t* field, std::string& name) {
  name = coff_field_text(field, 8);
  if (name.empty() || name[0] != '/') return true;
  std::uint32_t offset = 0;
  bool valid = false;
  if (name.size() >= 2 && name[1] == '/') {
    valid = decode_base64_string_offset(std::string_view(name).substr(2), offset);
  } else if (name.size() >= 2) {
    valid = true;
    for (std::size_t i = 1; i < name.size(); ++i) {
      // At most seven digits follow the slash, so the largest offset is 9999999 and the sum cannot
      // overflow 32 bits.
      if (name[i] < '0' || name[i] > '9') valid = false;
      else offset = offset * 10 + static_cast<std::uint32_t>(name[i] - '0');
    }
  }
  if (valid && string_at(offset, name)) return true;
  report_read_error("Error reading COFF Section Headers");
  name = "error";
  return false;
}

// Fills the tables the later steps depend on: symbol records and string table first, because a
// long section name is looked up in the string table while the section headers are read.
bool TCoffObjInput::read_headers(TObjData& data) {
  std::uint8_t header[coff_big_header_size] = {};
  if (!coff_read_at(*reader, 0, header, coff_file_header_size)) {
    report_read_error("Can't read COFF Header");
    return false;
  }
  std::uint64_t symbol_position = 0;
  std::uint64_t symbol_records = 0;
  std::uint64_t section_headers = 0;
  // Machine 0 with 0xFFFF in the place of the section count marks a big object. Its longer header
  // is read again from the start, since only the plain header's length has been read so far.
  if (coff_get16(header) == 0 && coff_get16(header + 2) == 0xFFFF) {
    if (!coff_read_at(*reader, 0, header, coff_big_header_size)) {
      report_read_error("Can't read Big Obj COFF Header");
      return false;
    }
    if (std::memcmp(header + 12, coff_big_object_class_id, sizeof coff_big_object_class_id) != 0) {
      report_read_error("Illegal Big Obj COFF Magic");
      return false;
    }
    if (coff_get16(header + 4) != 2) {
      report_read_error("Illegal Big Obj COFF Version");
      return false;
    }
    if (coff_get16(header + 6) != coff_machine_i386) {
      report_read_error("Illegal COFF Machine type");
      return false;
    }
    big_object = true;
    // A count above 0x7FFFFFFF becomes negative here and is refused by the check in front of the
    // section headers.
    section_count = static_cast<std::int32_t>(coff_get32(header + 44));
    symbol_position = coff_get32(header + 48);
    symbol_records = coff_get32(header + 52);
    section_headers = coff_big_header_size;
  } else {
    if (coff_get16(header) != coff_machine_i386) {
      report_read_error("Illegal COFF Magic");
      return false;
    }
    section_count = coff_get16(header + 2);
    symbol_position = coff_get32(header + 8);
    symbol_records = coff_get32(header + 12);
    // The section headers follow the optional header, whose size the file header gives; it is
    // usually 0 in an object file.
    section_headers = coff_file_header_size + coff_get16(header + 16);
  }
  // The symbols and the string table after them.  A file without symbols
  // may name offset 0, which is its header.
  if (symbol_position != 0 || symbol_records != 0) {
    // Both factors are at most 32 bits wide and the product is formed in 64 bits, so it cannot
    // wrap. The range check comes before the buffer is sized, so a false record count cannot cause
    // a huge allocation.
    const std::uint64_t length = symbol_records * symbol_record_size();
    if (!coff_fits(*reader, symbol_position, length)) {
      report_read_error("Error reading coff symbol table");
      return false;
    }
    symbol_buffer.resize(length);
    if (!coff_read_at(*reader, symbol_position, symbol_buffer.data(), length)) {
      report_read_error("Error reading coff symbol table");
      return false;
    }
    // The size field directly follows the last symbol record and must be present even when there
    // are no long names.
    std::uint8_t size_field[4];
    if (!coff_read_at(*reader, symbol_position + length, size_field, 4)) {
      report_read_error("Error reading COFF string table");
      return false;
    }
    string_table_size = coff_get32(size_field);
    // The size includes its own four bytes, so 4 or less means that no strings follow.
    if (string_table_size > 4) {
      if (!coff_fits(*reader, symbol_position + length + 4, string_table_size - 4)) {
        report_read_error("Error reading COFF string table");
        return false;
      }
      // One byte more than the file's table, all zero at first: the first four bytes stay zero and
      // the last one terminates the final string.
      string_table.assign(static_cast<std::size_t>(string_table_size) + 1, 0);
      // Continues at the position where reading the size field ended, so no other read or seek may
      // come between the two.
      if (!reader->read(string_table.data() + 4, string_table_size - 4)) {
        report_read_error("Error reading COFF string table");
        return false;
      }
    }
  }
  // The section headers.
  if (section_count < 0 ||
      !coff_fits(*reader, section_headers, coff_section_header_size * static_cast<std::uint64_t>(section_count))) {
    report_read_error("Error reading COFF Section Headers");
    return false;
  }
  // One extra slot lets the file's section numbers, which start at 1, index the table directly.
  section_table.assign(static_cast<std::size_t>(section_count) + 1, nullptr);
  for (std::int32_t number = 1; number <= section_count; ++number) {
    std::uint8_t entry[coff_section_header_size];
    if (!coff_read_at(*reader, section_headers + coff_section_header_size * static_cast<std::uint64_t>(number - 1),
                      entry, sizeof entry)) {
      report_read_error("Error reading COFF Section Headers");
      return false;
    }
    std::string name;
    read_section_name(entry, name);
    const std::uint32_t flags = coff_get32(entry + 36);
    TObjSectionOptions options;
    std::int32_t alignment = 4;
    if (pe_flavour) {
      // All bits of the alignment field set is a value without a defined alignment, so the file is
      // refused before the flags are decoded.
      if ((flags & pe_section_alignment_mask) == pe_section_alignment_mask) {
        report_read_error("Illegal COFF section alignment");
        return false;
      }
      decode_pe_section_flags(flags, options, alignment);
    } else {
      options = decode_go32_section_flags(flags);
    }
    // The names of the kept sections have one of these second characters.
    if (name.size() > 3 && std::strchr("eikpr", name[1]) != nullptr) {
      // Only the start of the name is compared, so grouped names such as ".rsrc$01" are kept as
      // well.
      if (coff_name_starts(name, ".edata") || coff_name_starts(name, ".rsrc") || coff_name_starts(name, ".pdata") ||
          coff_name_starts(name, ".kzr")) {
        options.include(oso_keep);
      } else if (coff_name_starts(name, ".idata")) {
        options.include(oso_keep);
        // The object's file name makes import sections of different objects distinguishable:
        // ".idata$2" from a.o becomes ".idata$2.a.o". The front part is unchanged, so matching and
        // sorting by it still work.
        name += "." + extract_file_name(object_file_name);
      }
    }
    auto* section = static_cast<TCoffObjSection*>(data.create_section(name, alignment, options, false));
    section_table[static_cast<std::size_t>(number)] = section;
    const std::uint32_t address = coff_get32(entry + 12);
    // In go32 objects symbol values and relocation addresses include the section's address, and
    // both are later reduced by this position. With a section at 0x100, a symbol value of 0x120
    // becomes offset 0x20.
    if (!pe_flavour) section->memory_position = address;
    section->original_address = address;
    section->coff_relocation_count = coff_get16(entry + 32);
    // The 16-bit count field is too small for this section, and the real count stands in its first
    // relocation record. The value -1 cannot be mistaken for a header count, which lies between 0
    // and 65535; read_relocations resolves it.
    if (pe_flavour && (flags & pe_section_relocation_overflow) != 0) section->coff_relocation_count = -1;
    section->coff_relocation_position = coff_get32(entry + 24);
    section->data_position = coff_get32(entry + 20);
    section->size = coff_get32(entry + 16);
  }
  return true;
}

// Turns symbol records into object symbols. The table has one slot per record, auxiliary records
// included, because relocations name symbols by record number; slots of auxiliary records and of
// symbols that are not created stay null.
bool TCoffObjInput::read_symbols(TObjData& data) {
  const std::uint32_t record_size = symbol_record_size();
  const std::size_t count = symbol_buffer.size() / record_size;
  symbol_table.assign(count, nullptr);
  for (std::size_t i = 0; i < count;) {
    const std::uint8_t* record = symbol_buffer.data() + i * record_size;
    std::string name;
    // Four zero bytes at the start mean that the next four hold a string table offset; otherwise
    // the name stands in the eight bytes themselves.
    if (coff_get32(record) != 0) {
      name = coff_field_text(record, 8);
      if (name.empty()) {
        report_read_error("Failed reading coff file, empty symbol name");
        return false;
      }
    } else if (!string_at(coff_get32(record + 4), name)) {
      report_read_error("Failed reading coff file, invalid string table offset");
      return false;
    }
    const std::uint32_t value = coff_get32(record + 8);
    // The plain format's 16-bit number is sign-extended, so 0xFFFF becomes -1, the absolute
    // section. Big objects store a full 32-bit number.
    const std::int32_t section_number = big_object ? static_cast<std::int32_t>(coff_get32(record + 12))
                                                   : static_cast<std::int16_t>(coff_get16(record + 12));
    // The storage class and the auxiliary count are the last two bytes of either record: 16 and 17
    // of 18 bytes, or 18 and 19 of 20 in a big object.
    const std::uint8_t storage_class = record[record_size - 2];
    const std::uint8_t aux_count = record[record_size - 1];
    TAsmsymbind bind = AB_LOCAL;
    TObjSection* section = nullptr;
    std::uint64_t size = 0;
    bool creates = true;
    switch (storage_class) {
      case coff_class_external:
        // An undefined external with a nonzero value is a common symbol, and the value is its
        // size: 64 asks for 64 bytes, 0 is a plain reference.
        if (section_number == coff_section_undefined) {
          bind = value == 0 ? AB_EXTERNAL : AB_COMMON;
          size = value;
        } else {
          bind = AB_GLOBAL;
          section = section_by_number(section_number);
          if (section == nullptr) return false;
        }
        break;
      case coff_class_static:
      case coff_class_label:
        // An absolute static or label has no section to belong to and gets no symbol; a relocation
        // that names it is refused in read_relocations.
        if (section_number == coff_section_absolute) {
          creates = false;
        } else {
          section = section_by_number(section_number);
          if (section == nullptr) return false;
        }
        break;
      // Unlike the classes above, a section symbol with an unusable number is passed over without
      // an error.
      case coff_class_section:
        if (section_number >= 1 && section_number <= section_count)
          section = section_table[static_cast<std::size_t>(section_number)];
        else
          creates = false;
        break;
      case coff_class_function:
      case coff_class_file: creates = false; break;
      default:
        report_message_text(vl_fatal, "Unsupported COFF symbol type " + std::to_string(storage_class) + " at index " +
                                          std::to_string(i) + " while reading " + object_file_name);
        return false;
    }
    TObjSymbol* symbol = nullptr;
    if (creates) {
      symbol = data.create_symbol(name);
      // The type field of the record is not read; each symbol created here gets this type.
      symbol->symbol_type = AT_FUNCTION;
      symbol->bind = bind;
      symbol->section = section;
      // Symbol offsets are relative to the section. A value below the section's position gives 0,
      // and so do undefined and common symbols, whose value is not an address.
      symbol->offset =
          section != nullptr && value >= section->memory_position ? value - section->memory_position : 0;
      symbol->size = size;
      symbol_table[i] = symbol;
    }
    // A static symbol with value 0 and one auxiliary record describes its section. For a COMDAT
    // section that record tells how duplicates are treated. The test of i + 1 keeps the auxiliary
    // record inside the buffer when the file ends early.
    if (storage_class == coff_class_static && aux_count == 1 && value == 0 && symbol != nullptr &&
        section != nullptr && section->options.contains(oso_comdat) && i + 1 < count) {
      const std::uint8_t* aux = record + record_size;
      const std::uint8_t selection_number = aux[14];
      TObjSectionComdatSelection selection = oscs_none;
      const std::string section_name(section->name_text().view());
      if (selection_number >= 1 && selection_number <= 6) {
        selection = coff_comdat_selections[selection_number - 1];
      } else {
        // An unknown number is reported and then handled as oscs_none; reading goes on.
        emit_message2(exec_e_invalid_comdat_section_selection, std::to_string(selection_number), section_name);
      }
      if (selection == oscs_exact_match || selection == oscs_associative) {
        report_message_text(vl_error,
                            "Associative or exact match COMDAT sections are not yet supported (symbol: " +
                                section_name + ")");
      } else if (section->comdat_selection != oscs_none && selection != oscs_none &&
                 selection != section->comdat_selection) {
        // A section described twice with different modes keeps the first one.
        emit_message2(exec_e_comdat_section_selection_mode, section_name, name);
      } else {
        section->comdat_selection = selection;
        const std::int32_t associated = coff_get16(aux + 12);
        // The first associated section named is kept; 0 means that there is none.
        if (associated != 0 && section->associative_section == nullptr) {
          if (associated <= section_count)
            section->associative_section = section_table[static_cast<std::size_t>(associated)];
          else
            emit_message1(exec_e_associative_comdat_section_section, section_name);
        }
      }
    }
    // Steps over the auxiliary records too. A count that points past the end just finishes the
    // loop.
    i += 1 + aux_count;
  }
  return true;
}

// Needs the symbol table already filled, since each relocation is tied to its symbol here. A
// section without relocations is left out by the caller.
bool TCoffObjInput::read_relocations(TCoffObjSection& section) {
  std::uint64_t position = section.coff_relocation_position;
  std::uint64_t count = static_cast<std::uint32_t>(section.coff_relocation_count);
  std::uint8_t record[coff_relocation_size];
  if (section.coff_relocation_count == -1) {
    if (!coff_read_at(*reader, position, record, sizeof record)) {
      report_read_error("Error reading COFF relocations");
      return false;
    }
    // The total stands in the address field of the first record and includes that record: 70001
    // means that 70000 relocations follow. A stored 0 wraps around here and is caught by its own
    // test below.
    count = static_cast<std::uint64_t>(coff_get32(record)) - 1;
    // The record counts itself; with a count that fits the header it is
    // no overflow record.
    if (coff_get32(record) == 0 || count <= coff_max_header_relocations) {
      report_read_error("Failed reading coff file, illegal relocation overflow count");
      return false;
    }
    position += coff_relocation_size;
  }
  // The whole table is checked before the first relocation is added. The count fits in 32 bits, so
  // the product cannot wrap in 64.
  if (!coff_fits(*reader, position, count * coff_relocation_size)) {
    report_read_error("Error reading COFF relocations");
    return false;
  }
  for (std::uint64_t k = 0; k < count; ++k) {
    if (!coff_read_at(*reader, position + k * coff_relocation_size, record, sizeof record)) {
      report_read_error("Error reading COFF relocations");
      return false;
    }
    const std::uint16_t coff_type = coff_get16(record + 8);
    TObjRelocationType type = RELOC_NONE;
    if (!relocation_type_of_coff(coff_type, type)) {
      char digits[8];
      std::snprintf(digits, sizeof digits, "%04X", coff_type);
      report_read_error(std::string("Failed reading coff file, illegal reloctype $") + digits);
      return false;
    }
    const std::uint32_t index = coff_get32(record + 4);
    // Refuses an index past the table as well as one that names an auxiliary record or a symbol
    // that was not created.
    if (index >= symbol_table.size() || symbol_table[index] == nullptr) {
      report_read_error("Failed reading coff file, can't resolve symbol of relocation");
      return false;
    }
    // Held in 64 bits so that adding the field's four bytes cannot wrap. In a 16-byte section,
    // offset 12 is the last one accepted.
    const std::uint64_t address = coff_get32(record);
    // The 32-bit field lies inside the section.
    if (address < section.memory_position || address - section.memory_position + 4 > section.size) {
      report_read_error("Failed reading coff file, relocation outside its section");
      return false;
    }
    section.add_symbol_reloc(address - section.memory_position, symbol_table[index], type);
  }
  return true;
}

// The reader's state is reset first, so one instance can read several files in turn. The object is
// handed out through the parameter before anything is read, so it is set even when the result is
// false. Headers must come before symbols, which need the section table, and symbols before
// relocations, which need the symbol table.
bool TCoffObjInput::read_object_data(tobjectreader* input, TObjData*& data) {
  reader = input;
  object_file_name = input->display_name();
  input_name = object_file_name;
  data = object_data_class->construct(object_file_name);
  big_object = false;
  section_count = 0;
  symbol_buffer.clear();
  string_table.clear();
  string_table_size = 0;
  symbol_table.clear();
  section_table.clear();
  if (!read_headers(*data) || !read_symbols(*data) || !read_section_contents(data)) return false;
  // Relocations of debug sections are skipped only when debug information is stripped and no
  // separate debug file is wanted.
  const bool skip_debug = current_settings.global_switches.contains(cs_link_strip) &&
                          !current_settings.global_switches.contains(cs_link_separate_dbg_file);
  for (std::int32_t number = 1; number <= section_count; ++number) {
    TCoffObjSection& section = *section_table[static_cast<std::size_t>(number)];
    if (skip_debug && section.options.contains(oso_debug)) continue;
    if (section.coff_relocation_count != 0 && !read_relocations(section)) return false;
  }
  // The raw records and strings are needed only during reading. Clearing alone would keep their
  // memory, hence the request to shrink.
  string_table.clear();
  string_table.shrink_to_fit();
  symbol_buffer.clear();
  symbol_buffer.shrink_to_fit();
  return true;
}

TDJCoffObjInput::TDJCoffObjInput() : TCoffObjInput(false) {}

const TObjInput_class TDJCoffObjInput_record = {TDJCoffObjInput::static_class(),
                                                []() -> TObjInput* { return create<TDJCoffObjInput>(); }};

TPECoffObjInput::TPECoffObjInput() : TCoffObjInput(true) {}

const TObjInput_class TPECoffObjInput_record = {TPECoffObjInput::static_class(),
                                                []() -> TObjInput* { return create<TPECoffObjInput>(); }};

// ---------------------------------------------------------------------------
// The export names of a DLL.

namespace {

// Follows the DOS header to the PE header, finds the section that holds the export directory and
// passes each entry of its name table to the callback. Exports that have only an ordinal do not
// appear. An error in the middle ends the scan, but names already passed on stay delivered.
void dll_scan(tobjectreader& reader, const std::string& dll_name, const tdllexportcallback& callback) {
  std::uint8_t dos_header[128];
  if (!coff_read_at(reader, 0, dos_header, sizeof dos_header) || dos_header[0] != 'M' || dos_header[1] != 'Z') {
    report_message_text(vl_error, "Invalid DLL " + dll_name + ", Dos Header invalid");
    return;
  }
  // The field at offset 60 of the DOS header gives the file offset of the PE signature.
  const std::uint64_t pe_header = coff_get32(dos_header + 60);
  std::uint8_t signature[4];
  if (!coff_read_at(reader, pe_header, signature, 4) || std::memcmp(signature, "PE\0\0", 4) != 0) {
    report_message_text(vl_error, "Invalid DLL " + dll_name + ": invalid magic code");
    return;
  }
  std::uint8_t file_header[coff_file_header_size];
  std::uint8_t optional_header[224];
  // The file header starts behind the four signature bytes and the optional header 20 bytes later,
  // hence 4 and 24. The size of 224 admits only 32-bit images.
  if (!coff_read_at(reader, pe_header + 4, file_header, sizeof file_header) ||
      coff_get16(file_header) != coff_machine_i386 || coff_get16(file_header + 16) != sizeof optional_header ||
      !coff_read_at(reader, pe_header + 24, optional_header, sizeof optional_header)) {
    report_message_text(vl_error, "Invalid DLL " + dll_name + ", invalid header size");
    return;
  }
  // The first data directory entry, at offset 96 of the optional header, holds the export
  // directory's address relative to the image base.
  const std::uint32_t export_address = coff_get32(optional_header + 96);
  const std::uint32_t sections = coff_get16(file_header + 2);
  const std::uint64_t section_headers = pe_header + 24 + sizeof optional_header;
  std::uint32_t section_address = 0, virtual_size = 0, raw_offset = 0;
  bool found = false;
  // The loop stops at the section that contains the export directory, and its three values then
  // serve to turn addresses into file offsets. With a section at 0x5000 stored at 0x2400, address
  // 0x5010 lies at 0x2410.
  for (std::uint32_t n = 0; n < sections && !found; ++n) {
    std::uint8_t entry[coff_section_header_size];
    if (!coff_read_at(reader, section_headers + coff_section_header_size * n, entry, sizeof entry)) {
      report_message_text(vl_error, "Error reading coff file " + dll_name);
      return;
    }
    section_address = coff_get32(entry + 12);
    virtual_size = coff_get32(entry + 8);
    raw_offset = coff_get32(entry + 20);
    found = section_address <= export_address &&
            static_cast<std::uint64_t>(export_address) < static_cast<std::uint64_t>(section_address) + virtual_size;
  }
  if (!found) {
    report_message_text(vl_warning, "DLL " + dll_name + " does not contain any exports");
    return;
  }
  std::uint8_t directory[40];
  if (!coff_read_at(reader, static_cast<std::uint64_t>(raw_offset) + (export_address - section_address), directory,
                    sizeof directory)) {
    report_message_text(vl_error, "Error reading coff file " + dll_name);
    return;
  }
  // The directory holds the number of names at offset 24 and the address of the table of name
  // addresses at 32.
  const std::uint32_t name_count = coff_get32(directory + 24);
  const std::uint32_t names_address = coff_get32(directory + 32);
  for (std::uint32_t i = 0; i < name_count; ++i) {
    std::uint8_t field[4];
    // The subtraction may wrap when the table lies before the section; the test below rejects that
    // case before the offset is used.
    const std::uint64_t at = static_cast<std::uint64_t>(raw_offset) +
                             (static_cast<std::uint64_t>(names_address) - section_address) + 4ull * i;
    if (names_address < section_address || !coff_read_at(reader, at, field, 4)) {
      report_message_text(vl_error, "Error reading coff file " + dll_name);
      return;
    }
    const std::uint32_t address = coff_get32(field);
    // A name must lie in the same section as the directory, because only that section's file
    // offset is known here.
    if (address < section_address || address - section_address > virtual_size) {
      report_message_text(vl_error, "DLL does contains invalid exports");
      return;
    }
    const std::uint64_t name_at = static_cast<std::uint64_t>(raw_offset) + (address - section_address);
    std::uint8_t text[253] = {};
    // The zero-length check establishes that the name starts within the file, so the subtraction
    // cannot wrap. Near the end of the file fewer than 253 bytes may remain, and just those are
    // read.
    const std::uint64_t available =
        coff_fits(reader, name_at, 0) ? static_cast<std::uint64_t>(reader.read_end) - name_at : 0;
    const std::uint64_t length = available < sizeof text ? available : sizeof text;
    if (length == 0 || !coff_read_at(reader, name_at, text, length)) {
      report_message_text(vl_error, "Error reading coff file " + dll_name);
      return;
    }
    // The text ends at its first zero byte; a name longer than the buffer is cut to 253
    // characters.
    callback(dll_name, coff_field_text(text, static_cast<std::size_t>(length)));
  }
}

}  // namespace

// When the file cannot be opened the callback is not called. The reader is closed and freed on
// either path.
void read_dll_exports(const std::string& dll_name, const tdllexportcallback& callback) {
  auto* reader = create<tobjectreader>();
  if (reader->open_file(dll_name)) dll_scan(*reader, dll_name, callback);
  reader->close_file();
  free_object(reader);
}

}  // namespace qxc
