// The COFF object writer: the symbol records and names are built first,
// then the header, the section headers, the contents, the relocations and
// last the symbol and string tables.
#include <cstring>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "formats/ogcoff.h"
#include "modules/fmodule.h"
#include "output/owbase.h"

namespace qxc {

namespace {

// The list counts from 0 while the object file numbers its sections from 1, so item i is section
// number i + 1.
TCoffObjSection* coff_section_at(TObjData* data, std::int32_t i) {
  return static_cast<TCoffObjSection*>(data->sections->item_at(i));
}

// The module's main source file name without its directory.
std::string coff_main_source_name() {
  // Without an active module the name is empty, and the auxiliary record of ".file" then stays
  // zero-filled.
  if (active_module == nullptr) return {};
  return extract_file_name(active_module->main_source);
}

}  // namespace

TCoffObjOutput::TCoffObjOutput(tobjectwriter* writer, bool pe) : TObjOutput(writer), pe_flavour(pe) {}

// A completed write_object_data has already freed both buffers and set the pointers to null, so
// this matters for a write that was left early.
TCoffObjOutput::~TCoffObjOutput() {
  free_object(symbol_buffer);
  free_object(string_buffer);
}

// Appends a zero-terminated name and returns its offset in the string table. The 4 added stands
// for the table's own size field, which goes to the file just before the buffer. The first name
// gets offset 4; if it has 10 characters it takes 11 bytes and the next name gets 15.
std::uint32_t TCoffObjOutput::add_long_name(const std::string& name) {
  const std::uint32_t offset = string_buffer->total_size() + 4;
  string_buffer->write_bytes(name.data(), static_cast<std::uint32_t>(name.size()));
  const std::uint8_t zero = 0;
  string_buffer->write_bytes(&zero, 1);
  return offset;
}

// Builds one symbol record in a buffer of the larger format's size and stores symbol_record_size()
// bytes of it. A caller that passes a nonzero aux_count must append that many auxiliary records
// itself and count them in symbol_count.
void TCoffObjOutput::write_symbol_record(const std::string& name, std::uint32_t value, std::int32_t section,
                                         std::uint8_t storage_class, std::uint8_t aux_count) {
  std::uint8_t record[coff_big_symbol_size] = {};
  // Up to 8 characters stand in the record itself, with no terminator when the name has exactly 8.
  // For a longer name bytes 0 to 3 stay zero and bytes 4 to 7 hold the string table offset.
  if (name.size() > 8)
    coff_put32(record + 4, add_long_name(name));
  else
    std::memcpy(record, name.data(), name.size());
  coff_put32(record + 8, value);
  std::uint32_t at = 12;
  // The section number takes four bytes in a big object and two otherwise, which moves the fields
  // behind it: the storage class lands at 18 or at 16.
  if (big_object) {
    coff_put32(record + at, static_cast<std::uint32_t>(section));
    at += 4;
  } else {
    // Just the upper bound is checked, because special section numbers are negative. Masking keeps
    // their low 16 bits, so -2 is stored as 0xFFFE.
    if (section > 32767) report_internal_error(2017020302);
    coff_put16(record + at, static_cast<std::uint32_t>(section) & 0xFFFF);
    at += 2;
  }
  at += 2;  // the type is 0
  record[at] = storage_class;
  record[at + 1] = aux_count;
  symbol_buffer->write_bytes(record, symbol_record_size());
  ++symbol_count;
}

// Stores the numbers that later steps read: index for the symbols defined in the section,
// section_symbol_index for relocations against the section or its local symbols. It has to run for
// the sections before the other symbols are written.
void TCoffObjOutput::write_section_symbol(TCoffObjSection* section, std::int32_t number) {
  section->index = number;
  // Taken before the record is written, since writing it advances symbol_count.
  section->section_symbol_index = symbol_count;
  write_symbol_record(std::string(section->name_text().view()), static_cast<std::uint32_t>(section->memory_position),
                      number, coff_class_static, 1);
  std::uint8_t aux[coff_big_symbol_size] = {};
  coff_put32(aux, static_cast<std::uint32_t>(section->size));
  const std::uint32_t count = static_cast<std::uint32_t>(section->relocations->item_count());
  // The field has 16 bits, so a larger count is capped here exactly as in the section header.
  coff_put16(aux + 4, count > coff_max_header_relocations ? coff_max_header_relocations : count);
  symbol_buffer->write_bytes(aux, symbol_record_size());
  ++symbol_count;
}

// Fills symbol_buffer and hands out the symbol indexes. Auxiliary records count too: ".file" takes
// 0 and 1, the first section symbol is 2 and the second is 4.
void TCoffObjOutput::write_symbol_table(TObjData* data) {
  symbol_count = 0;
  // The source file.
  write_symbol_record(".file", 0, coff_section_debug, coff_class_file, 1);
  std::uint8_t aux[coff_big_symbol_size] = {};
  std::string source = coff_main_source_name();
  if (source.size() > 20) source.resize(20);
  std::memcpy(aux, source.data(), source.size());
  symbol_buffer->write_bytes(aux, symbol_record_size());
  ++symbol_count;
  // The sections.
  for (std::int32_t i = 0; i < data->sections->item_count(); ++i) write_section_symbol(coff_section_at(data, i), i + 1);
  // The symbols but the local ones.
  for (std::int32_t i = 0; i < data->symbols->item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(data->symbols->item_at(i));
    // Local symbols get no record; write_section_relocations refers to them through the symbol of
    // their section.
    if (symbol->bind == AB_LOCAL) continue;
    std::int32_t section = 0;
    std::uint32_t value = 0;
    // A global symbol must have a section and is entered with that section's number and its
    // address. Any other binding keeps section 0 with the size as value, where a nonzero value
    // denotes a common symbol and zero an undefined one.
    if (symbol->bind == AB_GLOBAL) {
      if (symbol->section == nullptr) report_internal_error(200602232);
      section = symbol->section->index;
      value = static_cast<std::uint32_t>(symbol->address());
    } else {
      value = static_cast<std::uint32_t>(symbol->size);
    }
    // write_section_relocations reads this index, so the symbol table has to be complete before
    // relocations are written.
    symbol->symbol_index = symbol_count;
    write_symbol_record(std::string(symbol->name_text().view()), value, section, coff_class_external, 0);
  }
}

// Reserves file space for the section's relocations and moves the shared position past them. At 10
// bytes a record, three relocations move it by 30. The space must match what
// write_section_relocations emits, or the position check in write_object_data fails.
void TCoffObjOutput::assign_relocation_position(TCoffObjSection* section, std::uint64_t& position) {
  section->coff_relocation_position = static_cast<std::uint32_t>(position);
  const std::uint64_t count = static_cast<std::uint64_t>(section->relocations->item_count());
  position += coff_relocation_size * count;
  // Too many relocations for the 16-bit header field need one more record in the PE flavour, which
  // carries the real count. The other flavour reports a message instead.
  if (count > coff_max_header_relocations) {
    if (pe_flavour)
      position += coff_relocation_size;
    else
      emit_message1(asmw_f_relocation_count_section_exceeds, section->full_name());
  }
}

// Needs the data and relocation positions, so it runs after both have been assigned. A long name
// is added to the string table a second time here, apart from the copy made for the section
// symbol; the string table's size is therefore not final until the headers are out.
void TCoffObjOutput::write_section_header(TCoffObjSection* section) {
  std::uint8_t header[coff_section_header_size] = {};
  const std::string name(section->name_text().view());
  if (name.size() > 8) {
    const std::string field = coff_long_name_field(add_long_name(name));
    std::memcpy(header, field.data(), field.size());
  } else {
    std::memcpy(header, name.data(), name.size());
  }
  const bool has_data = section->options.contains(oso_Data);
  if (pe_flavour) {
    // In the PE flavour this field carries the size of a section without data and is 0 otherwise.
    // The other flavour stores the memory position in both address fields.
    coff_put32(header + 8, has_data ? 0 : static_cast<std::uint32_t>(section->size));
  } else {
    coff_put32(header + 8, static_cast<std::uint32_t>(section->memory_position));
    coff_put32(header + 12, static_cast<std::uint32_t>(section->memory_position));
  }
  coff_put32(header + 16, static_cast<std::uint32_t>(section->size));
  // A section that is empty or has no data occupies no file space and gets offset 0.
  coff_put32(header + 20, section->size != 0 && has_data ? static_cast<std::uint32_t>(section->data_position) : 0);
  coff_put32(header + 24, section->coff_relocation_position);
  const std::uint32_t count = static_cast<std::uint32_t>(section->relocations->item_count());
  coff_put16(header + 32, count > coff_max_header_relocations ? coff_max_header_relocations : count);
  std::uint32_t flags = 0;
  if (pe_flavour) {
    flags = encode_pe_section_flags(section->options, section->alignment);
    // The flag tells a reader that the capped count is not the real one and that the first
    // relocation record holds it.
    if (count > coff_max_header_relocations) flags |= pe_section_relocation_overflow;
  } else {
    flags = encode_go32_section_flags(section->options);
  }
  coff_put32(header + 36, flags);
  writer->write(header, sizeof header);
}

void TCoffObjOutput::write_section_relocations(TCoffObjSection* section) {
  std::uint8_t record[coff_relocation_size] = {};
  const std::uint32_t count = static_cast<std::uint32_t>(section->relocations->item_count());
  // The leading record stores the count including itself: 70000 relocations give 70001. The loop
  // below overwrites the whole record, so nothing of it carries over.
  if (count > coff_max_header_relocations) {
    coff_put32(record, count + 1);
    writer->write(record, sizeof record);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(static_cast<std::int32_t>(i)));
    std::int32_t symbol_index = 0;
    if (relocation->symbol != nullptr) {
      TObjSymbol* symbol = relocation->symbol;
      // A local symbol has no record of its own, so its section's symbol stands in for it.
      if (symbol->bind == AB_LOCAL) {
        if (symbol->section == nullptr) report_internal_error(200602233);
        symbol_index = symbol->section->section_symbol_index;
      } else {
        symbol_index = symbol->symbol_index;
      }
      if (symbol_index < 0) report_internal_error(200602233);
    } else if (relocation->section != nullptr) {
      symbol_index = relocation->section->section_symbol_index;
    }
    std::uint16_t type = 0;
    // Raw relocations and types without a COFF equivalent cannot be expressed in a record and stop
    // the write.
    if ((relocation->flags & TObjRelocation::flag_raw) != 0 ||
        !coff_relocation_type_of(static_cast<TObjRelocationType>(relocation->reloc_type), type))
      report_internal_error(200905071);
    coff_put32(record, static_cast<std::uint32_t>(relocation->data_offset));
    coff_put32(record + 4, static_cast<std::uint32_t>(symbol_index));
    coff_put16(record + 8, type);
    writer->write(record, sizeof record);
  }
}

// Fixes every position before the first byte goes out, since the headers hold offsets of parts
// that follow them. The symbols are built first because relocations need their indexes, but they
// are written near the end.
bool TCoffObjOutput::write_object_data(TObjData* data) {
  symbol_buffer = create<tdynamicarray>(3600);
  string_buffer = create<tdynamicarray>(8192);
  const std::int32_t section_count = data->sections->item_count();
  // Must be set before write_symbol_table, because the record layout depends on it.
  big_object = pe_flavour && section_count > 32767;
  write_symbol_table(data);
  // The contents start behind the file header and the section headers: with three sections in the
  // ordinary format that is 20 + 3 * 40 = 140.
  std::uint64_t position = (big_object ? coff_big_header_size : coff_file_header_size) +
                           coff_section_header_size * static_cast<std::uint64_t>(section_count);
  data->assign_data_positions(position);
  for (std::int32_t i = 0; i < section_count; ++i) assign_relocation_position(coff_section_at(data, i), position);
  const std::uint64_t symbol_table_position = position;
  // The headers store this position in 32 bits.
  if (symbol_table_position > 0xFFFFFFFFu) report_internal_error(2026122910);
  // The file header.
  std::uint8_t header[coff_big_header_size] = {};
  if (big_object) {
    // The first two bytes stay 0; together with 0xFFFF in the place of the section count they mark
    // the big object format.
    coff_put16(header + 2, 0xFFFF);
    coff_put16(header + 4, 2);
    coff_put16(header + 6, coff_machine_i386);
    std::memcpy(header + 12, coff_big_object_class_id, sizeof coff_big_object_class_id);
    coff_put32(header + 44, static_cast<std::uint32_t>(section_count));
    coff_put32(header + 48, static_cast<std::uint32_t>(symbol_table_position));
    coff_put32(header + 52, static_cast<std::uint32_t>(symbol_count));
    writer->write(header, coff_big_header_size);
  } else {
    coff_put16(header, coff_machine_i386);
    coff_put16(header + 2, static_cast<std::uint32_t>(section_count) & 0xFFFF);
    coff_put32(header + 8, static_cast<std::uint32_t>(symbol_table_position));
    coff_put32(header + 12, static_cast<std::uint32_t>(symbol_count));
    coff_put16(header + 18, coff_object_characteristics);
    writer->write(header, coff_file_header_size);
  }
  for (std::int32_t i = 0; i < section_count; ++i) write_section_header(coff_section_at(data, i));
  write_section_contents(data);
  for (std::int32_t i = 0; i < section_count; ++i) write_section_relocations(coff_section_at(data, i));
  // The bytes written so far must end exactly where the header says the symbol table starts.
  if (writer->object_size != symbol_table_position) report_internal_error(200603051);
  writer->write_dynamic_array(*symbol_buffer);
  std::uint8_t size_field[4];
  // The size field counts its own four bytes, so a table without names has size 4.
  coff_put32(size_field, string_buffer->total_size() + 4);
  writer->write(size_field, 4);
  writer->write_dynamic_array(*string_buffer);
  free_object(symbol_buffer);
  symbol_buffer = nullptr;
  free_object(string_buffer);
  string_buffer = nullptr;
  return true;
}

// Selects the non-PE layout in the base class and the object data class that goes with it; the two
// have to match.
TDJCoffObjOutput::TDJCoffObjOutput(tobjectwriter* writer) : TCoffObjOutput(writer, false) {
  object_data_class = &TDJCoffObjData_record;
}

const TObjOutput_class TDJCoffObjOutput_record = {
    TDJCoffObjOutput::static_class(),
    [](tobjectwriter* writer) -> TObjOutput* { return create<TDJCoffObjOutput>(writer); }};

// Selects the PE layout, which also permits big objects and the relocation overflow record.
TPECoffObjOutput::TPECoffObjOutput(tobjectwriter* writer) : TCoffObjOutput(writer, true) {
  object_data_class = &TPECoffObjData_record;
}

const TObjOutput_class TPECoffObjOutput_record = {
    TPECoffObjOutput::static_class(),
    [](tobjectwriter* writer) -> TObjOutput* { return create<TPECoffObjOutput>(writer); }};

}  // namespace qxc
