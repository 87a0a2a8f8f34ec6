// The Mach-O records: the helpers, the four record writers and the reader
// with its two byte-order converters.
#include "formats/machoutils.h"

#include <cstring>

namespace qxc {

// ---------------------------------------------------------------------------
// Helpers.

std::uint32_t macho_align_log2(std::uint64_t alignment) {
  std::uint32_t result = 0;
  while (alignment > 1) {
    alignment >>= 1;
    ++result;
  }
  return result;
}

std::uint32_t macho_section_reserved1(const TMachoSection& section) {
  switch (section.flags & macho_section_type_mask) {
    case macho_s_non_lazy_symbol_pointers:
    case macho_s_lazy_symbol_pointers:
    case macho_s_symbol_stubs: return static_cast<std::uint32_t>(section.indirect_index);
    default: return 0;
  }
}

std::uint32_t macho_section_reserved2(const TMachoSection& section) {
  if ((section.flags & macho_section_type_mask) == macho_s_symbol_stubs)
    return static_cast<std::uint32_t>(section.stub_size);
  return 0;
}

std::int32_t macho_symbol_stub_size(std::int32_t cputype, bool position_independent) {
  switch (cputype) {
    case macho_cpu_type_x86:
    case macho_cpu_type_x86_64: return 5;
    case macho_cpu_type_arm: return position_independent ? 16 : 12;
    case macho_cpu_type_powerpc:
    case macho_cpu_type_powerpc64: return position_independent ? 32 : 16;
    default: return -1;
  }
}

TMachoRelocation macho_pack_relocation(std::uint32_t address, std::uint32_t symbolnum, std::uint32_t type,
                                       TRelocInfoLength length, bool pc_relative, bool is_extern) {
  TMachoRelocation result;
  result.first = address;
  result.second = (symbolnum & 0xFFFFFFu) | (pc_relative ? 1u << 24 : 0u) |
                  ((static_cast<std::uint32_t>(length) & 3u) << 25) | (is_extern ? 1u << 27 : 0u) | (type << 28);
  return result;
}

TMachoRelocation macho_pack_scattered_relocation(std::uint32_t value, std::uint32_t address, std::uint32_t type,
                                                 TRelocInfoLength length, bool pc_relative) {
  TMachoRelocation result;
  result.first = value;
  result.second = 0x80000000u | (pc_relative ? 1u << 30 : 0u) | ((static_cast<std::uint32_t>(length) & 3u) << 28) |
                  ((type & 0xFu) << 24) | (address & 0xFFFFFFu);
  return result;
}

std::uint32_t macho_section_flags_for(std::string_view segname, std::string_view sectname) {
  if (segname == "__DATA") {
    if (sectname == "__nl_symbol_ptr") return macho_s_non_lazy_symbol_pointers;
    if (sectname == "__la_symbol_ptr") return macho_s_lazy_symbol_pointers;
    if (sectname == "__common") return macho_s_zerofill;
  } else if (segname == "__TEXT") {
    if (sectname == "__text") return 0x80000400;
    if (sectname == "__textcoal_nt") return 0x8000040B;
    if (sectname == ".kzr") return 0x10000000;
    if (sectname == "__cstring") return 2;
  } else if (segname == "__IMPORT") {
    if (sectname == "__jump_table") return 0x04000408;
  } else if (segname == "__OBJC") {
    if (sectname == "__message_refs" || sectname == "__cls_refs") return 0x10000005;
    return 0x10000000;
  }
  return 0;
}

std::string macho_join_section_name(std::string_view segname, std::string_view sectname) {
  if (segname.empty()) return std::string(sectname);
  std::string result(segname);
  result += ' ';
  result += sectname;
  return result;
}

void macho_split_section_name(std::string_view full_name, std::string& segname, std::string& sectname) {
  const std::size_t blank = full_name.find(' ');
  if (blank == std::string_view::npos) {
    segname.clear();
    sectname = std::string(full_name);
  } else {
    segname = std::string(full_name.substr(0, blank));
    sectname = std::string(full_name.substr(blank + 1));
  }
}

void macho_init_segment(TMachoSegment& segment) {
  segment = TMachoSegment{};
  segment.maxprot = 7;
  segment.initprot = 7;
}

bool macho_is_64bit(std::int32_t cputype) { return (cputype & macho_cpu_arch_abi64) != 0; }

std::uint64_t macho_align_file_offset(std::int32_t cputype, std::uint64_t offset) {
  const std::uint64_t align = macho_is_64bit(cputype) ? 8 : 4;
  return (offset + align - 1) / align * align;
}

std::uint32_t macho_header_size(std::int32_t cputype) { return macho_is_64bit(cputype) ? 32 : 28; }
std::uint32_t macho_segment_command_size(std::int32_t cputype) { return macho_is_64bit(cputype) ? 72 : 56; }
std::uint32_t macho_section_record_size(std::int32_t cputype) { return macho_is_64bit(cputype) ? 80 : 68; }
std::uint32_t macho_symbol_entry_size(std::int32_t cputype) { return macho_is_64bit(cputype) ? 16 : 12; }

// ---------------------------------------------------------------------------
// Record encoding, shared by the four writers: each record is built in a
// buffer in the flavour's byte order and field widths, then written whole.

namespace {

class tmachorecord {
 public:
  explicit tmachorecord(bool big) : big_(big) {}

  void u8(std::uint8_t v) { bytes_[length_++] = v; }
  void u16(std::uint16_t v) { put(v, 2); }
  void u32(std::uint32_t v) { put(v, 4); }
  void u64(std::uint64_t v) { put(v, 8); }
  // An address or size: the low half in the 32-bit flavours.
  void address(std::uint64_t v, bool wide) {
    if (wide)
      u64(v);
    else
      u32(static_cast<std::uint32_t>(v));
  }
  void name(const TSegmentName& n) {
    std::memset(bytes_ + length_, 0, 16);
    std::memcpy(bytes_ + length_, n.view().data(), n.view().size());
    length_ += 16;
  }
  const std::uint8_t* data() const { return bytes_; }
  std::uint32_t length() const { return length_; }

 private:
  void put(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = big_ ? 8 * (size - 1 - i) : 8 * i;
      bytes_[length_++] = static_cast<std::uint8_t>(v >> shift);
    }
  }

  bool big_;
  std::uint8_t bytes_[96] = {};
  std::uint32_t length_ = 0;
};

tmachorecord macho_encode_header(bool big, bool wide, const TMachHeader& header) {
  tmachorecord r(big);
  r.u32(wide ? macho_magic_64 : macho_magic_32);
  r.u32(static_cast<std::uint32_t>(header.cputype));
  r.u32(static_cast<std::uint32_t>(header.cpusubtype));
  r.u32(header.filetype);
  r.u32(header.ncmds);
  r.u32(header.sizeofcmds);
  r.u32(header.flags);
  if (wide) r.u32(0);
  return r;
}

tmachorecord macho_encode_segment(bool big, bool wide, const TMachoSegment& segment, std::uint32_t cmdsize) {
  tmachorecord r(big);
  r.u32(wide ? macho_lc_segment_64 : macho_lc_segment);
  r.u32(cmdsize);
  r.name(segment.segname);
  r.address(segment.vmaddr, wide);
  r.address(segment.vmsize, wide);
  r.address(segment.fileoff, wide);
  r.address(segment.filesize, wide);
  r.u32(static_cast<std::uint32_t>(segment.maxprot));
  r.u32(static_cast<std::uint32_t>(segment.initprot));
  r.u32(segment.nsects);
  r.u32(segment.flags);
  return r;
}

tmachorecord macho_encode_section(bool big, bool wide, const TMachoSection& section) {
  tmachorecord r(big);
  r.name(section.sectname);
  r.name(section.segname);
  r.address(section.addr, wide);
  r.address(section.size, wide);
  r.u32(section.offset);
  r.u32(section.align);
  r.u32(section.reloff);
  r.u32(section.nreloc);
  r.u32(section.flags);
  r.u32(macho_section_reserved1(section));
  r.u32(macho_section_reserved2(section));
  if (wide) r.u32(0);
  return r;
}

tmachorecord macho_encode_routines(bool big, bool wide, const TMachoRoutine& routine) {
  tmachorecord r(big);
  r.u32(wide ? macho_lc_routines_64 : macho_lc_routines);
  r.u32(wide ? 72 : 40);
  r.address(routine.init_address, wide);
  r.address(routine.init_module, wide);
  for (int i = 0; i < 6; ++i) r.address(0, wide);
  return r;
}

tmachorecord macho_encode_pair(bool big, std::uint32_t first, std::uint32_t second) {
  tmachorecord r(big);
  r.u32(first);
  r.u32(second);
  return r;
}

tmachorecord macho_encode_symbol(bool big, bool wide, const TMachoSymbolEntry& entry) {
  tmachorecord r(big);
  r.u32(entry.n_strx);
  r.u8(entry.n_type);
  r.u8(entry.n_sect);
  r.u16(entry.n_desc);
  r.address(entry.n_value, wide);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writers.

TMachoWriter::~TMachoWriter() {
  if (owns_raw_writer) free_object(raw_writer);
}

void TMachoWriter::put(const void* bytes, std::uint32_t count) {
  if (raw_writer != nullptr) raw_writer->write_raw(bytes, count);
}

#define QXC_MACHO_WRITE(record) \
  do {                          \
    const tmachorecord r = (record); \
    put(r.data(), r.length());  \
  } while (false)

void TLE32MachoWriter::write_uint16(std::uint16_t value) {
  tmachorecord r(false);
  r.u16(value);
  put(r.data(), r.length());
}
void TLE32MachoWriter::write_uint32(std::uint32_t value) {
  tmachorecord r(false);
  r.u32(value);
  put(r.data(), r.length());
}
void TLE32MachoWriter::write_uint64(std::uint64_t value) {
  tmachorecord r(false);
  r.u64(value);
  put(r.data(), r.length());
}
void TLE32MachoWriter::write_pointer(std::uint64_t value) { write_uint32(static_cast<std::uint32_t>(value)); }
void TLE32MachoWriter::write_header(const TMachHeader& header) {
  QXC_MACHO_WRITE(macho_encode_header(false, false, header));
}
void TLE32MachoWriter::write_segment_command(const TMachoSegment& segment, std::uint32_t cmdsize) {
  QXC_MACHO_WRITE(macho_encode_segment(false, false, segment, cmdsize));
}
void TLE32MachoWriter::write_section(const TMachoSection& section) {
  QXC_MACHO_WRITE(macho_encode_section(false, false, section));
}
void TLE32MachoWriter::write_routines_command(const TMachoRoutine& routine) {
  QXC_MACHO_WRITE(macho_encode_routines(false, false, routine));
}
void TLE32MachoWriter::write_load_command(const TMachoLoadCommand& command) {
  QXC_MACHO_WRITE(macho_encode_pair(false, command.cmd, command.cmdsize));
}
void TLE32MachoWriter::write_relocation(const TMachoRelocation& relocation) {
  QXC_MACHO_WRITE(macho_encode_pair(false, relocation.first, relocation.second));
}
void TLE32MachoWriter::write_scattered_relocation(const TMachoRelocation& relocation) {
  QXC_MACHO_WRITE(macho_encode_pair(false, relocation.second, relocation.first));
}
void TLE32MachoWriter::write_symbol_entry(const TMachoSymbolEntry& entry) {
  QXC_MACHO_WRITE(macho_encode_symbol(false, false, entry));
}

void TLE64MachoWriter::write_pointer(std::uint64_t value) { write_uint64(value); }
void TLE64MachoWriter::write_header(const TMachHeader& header) {
  QXC_MACHO_WRITE(macho_encode_header(false, true, header));
}
void TLE64MachoWriter::write_segment_command(const TMachoSegment& segment, std::uint32_t cmdsize) {
  QXC_MACHO_WRITE(macho_encode_segment(false, true, segment, cmdsize));
}
void TLE64MachoWriter::write_section(const TMachoSection& section) {
  QXC_MACHO_WRITE(macho_encode_section(false, true, section));
}
void TLE64MachoWriter::write_routines_command(const TMachoRoutine& routine) {
  QXC_MACHO_WRITE(macho_encode_routines(false, true, routine));
}
void TLE64MachoWriter::write_symbol_entry(const TMachoSymbolEntry& entry) {
  QXC_MACHO_WRITE(macho_encode_symbol(false, true, entry));
}

void TBE32MachoWriter::write_uint16(std::uint16_t value) {
  tmachorecord r(true);
  r.u16(value);
  put(r.data(), r.length());
}
void TBE32MachoWriter::write_uint32(std::uint32_t value) {
  tmachorecord r(true);
  r.u32(value);
  put(r.data(), r.length());
}
void TBE32MachoWriter::write_uint64(std::uint64_t value) {
  tmachorecord r(true);
  r.u64(value);
  put(r.data(), r.length());
}
void TBE32MachoWriter::write_pointer(std::uint64_t value) { write_uint32(static_cast<std::uint32_t>(value)); }
void TBE32MachoWriter::write_header(const TMachHeader& header) {
  QXC_MACHO_WRITE(macho_encode_header(true, false, header));
}
void TBE32MachoWriter::write_segment_command(const TMachoSegment& segment, std::uint32_t cmdsize) {
  QXC_MACHO_WRITE(macho_encode_segment(true, false, segment, cmdsize));
}
void TBE32MachoWriter::write_section(const TMachoSection& section) {
  QXC_MACHO_WRITE(macho_encode_section(true, false, section));
}
void TBE32MachoWriter::write_routines_command(const TMachoRoutine& routine) {
  QXC_MACHO_WRITE(macho_encode_routines(true, false, routine));
}
void TBE32MachoWriter::write_load_command(const TMachoLoadCommand& command) {
  QXC_MACHO_WRITE(macho_encode_pair(true, command.cmd, command.cmdsize));
}
void TBE32MachoWriter::write_relocation(const TMachoRelocation& relocation) {
  QXC_MACHO_WRITE(macho_encode_pair(true, relocation.first, relocation.second));
}
void TBE32MachoWriter::write_scattered_relocation(const TMachoRelocation& relocation) {
  QXC_MACHO_WRITE(macho_encode_pair(true, relocation.second, relocation.first));
}
void TBE32MachoWriter::write_symbol_entry(const TMachoSymbolEntry& entry) {
  QXC_MACHO_WRITE(macho_encode_symbol(true, false, entry));
}

void TBE64MachoWriter::write_pointer(std::uint64_t value) { write_uint64(value); }
void TBE64MachoWriter::write_header(const TMachHeader& header) {
  QXC_MACHO_WRITE(macho_encode_header(true, true, header));
}
void TBE64MachoWriter::write_segment_command(const TMachoSegment& segment, std::uint32_t cmdsize) {
  QXC_MACHO_WRITE(macho_encode_segment(true, true, segment, cmdsize));
}
void TBE64MachoWriter::write_section(const TMachoSection& section) {
  QXC_MACHO_WRITE(macho_encode_section(true, true, section));
}
void TBE64MachoWriter::write_routines_command(const TMachoRoutine& routine) {
  QXC_MACHO_WRITE(macho_encode_routines(true, true, routine));
}
void TBE64MachoWriter::write_symbol_entry(const TMachoSymbolEntry& entry) {
  QXC_MACHO_WRITE(macho_encode_symbol(true, true, entry));
}

#undef QXC_MACHO_WRITE

TMachoWriter* macho_create_writer(std::int32_t cputype, TRawWriter* raw, bool owns) {
  switch (cputype) {
    case macho_cpu_type_x86:
    case macho_cpu_type_arm: return create<TLE32MachoWriter>(raw, owns);
    case macho_cpu_type_powerpc: return create<TBE32MachoWriter>(raw, owns);
    case macho_cpu_type_x86_64: return create<TLE64MachoWriter>(raw, owns);
    case macho_cpu_type_powerpc64: return create<TBE64MachoWriter>(raw, owns);
    default:
      if (owns) free_object(raw);
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Converters.

namespace {

TSegmentName macho_name_field(const std::uint8_t* bytes) {
  std::size_t length = 0;
  while (length < 16 && bytes[length] != 0) ++length;
  return TSegmentName(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

}  // namespace

void TLEMachoStructConverter::convert_header_32(const std::uint8_t* bytes, TMachHeader& header) {
  header.cputype = static_cast<std::int32_t>(convert_uint32(bytes + 4));
  header.cpusubtype = static_cast<std::int32_t>(convert_uint32(bytes + 8));
  header.filetype = convert_uint32(bytes + 12);
  header.ncmds = convert_uint32(bytes + 16);
  header.sizeofcmds = convert_uint32(bytes + 20);
  header.flags = convert_uint32(bytes + 24);
}

void TLEMachoStructConverter::convert_header_64(const std::uint8_t* bytes, TMachHeader& header) {
  convert_header_32(bytes, header);
}

void TLEMachoStructConverter::convert_load_command(const std::uint8_t* bytes, TMachoLoadCommand& command) {
  command.cmd = convert_uint32(bytes);
  command.cmdsize = convert_uint32(bytes + 4);
}

void TLEMachoStructConverter::convert_segment_32(const std::uint8_t* bytes, TMachoSegment& segment) {
  segment.segname = macho_name_field(bytes + 8);
  segment.vmaddr = convert_uint32(bytes + 24);
  segment.vmsize = convert_uint32(bytes + 28);
  segment.fileoff = convert_uint32(bytes + 32);
  segment.filesize = convert_uint32(bytes + 36);
  segment.maxprot = static_cast<std::int32_t>(convert_uint32(bytes + 40));
  segment.initprot = static_cast<std::int32_t>(convert_uint32(bytes + 44));
  segment.nsects = convert_uint32(bytes + 48);
  segment.flags = convert_uint32(bytes + 52);
}

void TLEMachoStructConverter::convert_segment_64(const std::uint8_t* bytes, TMachoSegment& segment) {
  segment.segname = macho_name_field(bytes + 8);
  segment.vmaddr = convert_uint64(bytes + 24);
  segment.vmsize = convert_uint64(bytes + 32);
  segment.fileoff = convert_uint64(bytes + 40);
  segment.filesize = convert_uint64(bytes + 48);
  segment.maxprot = static_cast<std::int32_t>(convert_uint32(bytes + 56));
  segment.initprot = static_cast<std::int32_t>(convert_uint32(bytes + 60));
  segment.nsects = convert_uint32(bytes + 64);
  segment.flags = convert_uint32(bytes + 68);
}

// reserved1 and reserved2 are taken over as they stand: a record read and
// written again keeps them for the section types that carry them.
void TLEMachoStructConverter::convert_section_32(const std::uint8_t* bytes, TMachoSection& section) {
  section.sectname = macho_name_field(bytes);
  section.segname = macho_name_field(bytes + 16);
  section.addr = convert_uint32(bytes + 32);
  section.size = convert_uint32(bytes + 36);
  section.offset = convert_uint32(bytes + 40);
  section.align = convert_uint32(bytes + 44);
  section.reloff = convert_uint32(bytes + 48);
  section.nreloc = convert_uint32(bytes + 52);
  section.flags = convert_uint32(bytes + 56);
  section.indirect_index = static_cast<std::int32_t>(convert_uint32(bytes + 60));
  section.stub_size = static_cast<std::int32_t>(convert_uint32(bytes + 64));
}

void TLEMachoStructConverter::convert_section_64(const std::uint8_t* bytes, TMachoSection& section) {
  section.sectname = macho_name_field(bytes);
  section.segname = macho_name_field(bytes + 16);
  section.addr = convert_uint64(bytes + 32);
  section.size = convert_uint64(bytes + 40);
  section.offset = convert_uint32(bytes + 48);
  section.align = convert_uint32(bytes + 52);
  section.reloff = convert_uint32(bytes + 56);
  section.nreloc = convert_uint32(bytes + 60);
  section.flags = convert_uint32(bytes + 64);
  section.indirect_index = static_cast<std::int32_t>(convert_uint32(bytes + 68));
  section.stub_size = static_cast<std::int32_t>(convert_uint32(bytes + 72));
}

std::uint16_t TLEMachoStructConverter::convert_uint16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t TLEMachoStructConverter::convert_uint32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::uint64_t TLEMachoStructConverter::convert_uint64(const std::uint8_t* bytes) {
  return static_cast<std::uint64_t>(TLEMachoStructConverter::convert_uint32(bytes)) |
         (static_cast<std::uint64_t>(TLEMachoStructConverter::convert_uint32(bytes + 4)) << 32);
}

std::uint16_t TBEMachoStructConverter::convert_uint16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

std::uint32_t TBEMachoStructConverter::convert_uint32(const std::uint8_t* bytes) {
  return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
         (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

std::uint64_t TBEMachoStructConverter::convert_uint64(const std::uint8_t* bytes) {
  return (static_cast<std::uint64_t>(TBEMachoStructConverter::convert_uint32(bytes)) << 32) |
         static_cast<std::uint64_t>(TBEMachoStructConverter::convert_uint32(bytes + 4));
}

TLEMachoStructConverter* macho_struct_converter_for(std::uint32_t magic) {
  switch (magic) {
    case macho_magic_32:
    case macho_magic_64: return create<TLEMachoStructConverter>();
    case macho_swapped_magic_32:
    case macho_swapped_magic_64: return create<TBEMachoStructConverter>();
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// The reader.

TMachoReader::~TMachoReader() { free_object(converter); }

bool TMachoReader::read_exactly(std::int64_t position, void* buffer, std::int64_t count) {
  if (!raw_reader->seek(position)) return false;
  return raw_reader->read_raw(buffer, count) == count;
}

bool TMachoReader::ensure_header() {
  if (header_read_) return !header_failed_;
  header_read_ = true;
  header_failed_ = true;
  std::uint8_t bytes[32] = {};
  if (!read_exactly(start_position, bytes, 28)) return false;
  const std::uint32_t magic = TLEMachoStructConverter().convert_uint32(bytes);
  converter = macho_struct_converter_for(magic);
  if (converter == nullptr) return false;
  wide = magic == macho_magic_64 || magic == macho_swapped_magic_64;
  if (wide) {
    if (raw_reader->read_raw(bytes + 28, 4) != 4) return false;
    converter->convert_header_64(bytes, header);
  } else {
    converter->convert_header_32(bytes, header);
  }
  // The load commands follow the header, each cmdsize bytes after the one
  // before; the table grows with the commands actually read, so a count
  // that the file cannot hold ends at its first short read.
  std::int64_t position = start_position + (wide ? 32 : 28);
  for (std::uint32_t i = 0; i < header.ncmds; ++i) {
    std::uint8_t command_bytes[8];
    if (!read_exactly(position, command_bytes, 8)) return false;
    TMachoLoadCommand command;
    converter->convert_load_command(command_bytes, command);
    if (command.cmdsize < 8) return false;
    load_commands.push_back(command);
    load_command_positions.push_back(position);
    position += command.cmdsize;
  }
  header_failed_ = false;
  return true;
}

bool TMachoReader::read_header(TMachHeader& result) {
  if (!ensure_header()) return false;
  result = header;
  return true;
}

std::uint32_t TMachoReader::load_command_count() {
  return ensure_header() ? static_cast<std::uint32_t>(load_commands.size()) : 0;
}

bool TMachoReader::load_command(std::uint32_t index, TMachoLoadCommand& result) {
  if (!ensure_header() || index >= load_commands.size()) return false;
  result = load_commands[index];
  return true;
}

bool TMachoReader::segment_command(std::uint32_t index, TMachoSegment& result) {
  if (!ensure_header() || index >= load_commands.size()) return false;
  const std::uint32_t cmd = load_commands[index].cmd;
  if (cmd != macho_lc_segment && cmd != macho_lc_segment_64) return false;
  const bool wide_command = cmd == macho_lc_segment_64;
  std::uint8_t bytes[72];
  if (!read_exactly(load_command_positions[index], bytes, wide_command ? 72 : 56)) return false;
  if (wide_command)
    converter->convert_segment_64(bytes, result);
  else
    converter->convert_segment_32(bytes, result);
  return true;
}

bool TMachoReader::section(std::uint32_t command_index, std::uint32_t section_index, TMachoSection& result) {
  if (!ensure_header() || command_index >= load_commands.size()) return false;
  const TMachoLoadCommand& command = load_commands[command_index];
  if (command.cmd != macho_lc_segment && command.cmd != macho_lc_segment_64) return false;
  const bool wide_command = command.cmd == macho_lc_segment_64;
  const std::uint32_t segment_size = wide_command ? 72 : 56;
  const std::uint32_t record_size = wide_command ? 80 : 68;
  if (command.cmdsize < segment_size || section_index >= (command.cmdsize - segment_size) / record_size) return false;
  std::uint8_t bytes[80];
  const std::int64_t position = load_command_positions[command_index] + segment_size +
                                static_cast<std::int64_t>(section_index) * record_size;
  if (!read_exactly(position, bytes, record_size)) return false;
  if (wide_command)
    converter->convert_section_64(bytes, result);
  else
    converter->convert_section_32(bytes, result);
  return true;
}

bool TMachoReader::symbol_table_command(TMachoSymtabCommand& result) {
  if (!ensure_header()) return false;
  for (std::size_t i = 0; i < load_commands.size(); ++i) {
    if (load_commands[i].cmd != macho_lc_symtab) continue;
    const std::int64_t previous = raw_reader->position();
    std::uint8_t bytes[macho_symtab_command_size];
    const bool read = read_exactly(load_command_positions[i], bytes, sizeof bytes);
    raw_reader->seek(previous);
    if (!read) return false;
    result.cmd = converter->convert_uint32(bytes);
    result.cmdsize = converter->convert_uint32(bytes + 4);
    result.symoff = converter->convert_uint32(bytes + 8);
    result.nsyms = converter->convert_uint32(bytes + 12);
    result.stroff = converter->convert_uint32(bytes + 16);
    result.strsize = converter->convert_uint32(bytes + 20);
    return true;
  }
  return false;
}

bool TMachoReader::symbol_entry(std::int64_t position, TMachoSymbolEntry& result) {
  if (!ensure_header()) return false;
  std::uint8_t bytes[16];
  if (!read_exactly(start_position + position, bytes, wide ? 16 : 12)) return false;
  result.n_strx = converter->convert_uint32(bytes);
  result.n_type = bytes[4];
  result.n_sect = bytes[5];
  result.n_desc = converter->convert_uint16(bytes + 6);
  result.n_value = wide ? converter->convert_uint64(bytes + 8) : converter->convert_uint32(bytes + 8);
  return true;
}

bool TMachoReader::read_uint32(std::uint32_t& value) {
  if (!ensure_header()) return false;
  std::uint8_t bytes[4];
  if (raw_reader->read_raw(bytes, 4) != 4) return false;
  value = converter->convert_uint32(bytes);
  return true;
}

bool TMachoReader::is_64bit() { return ensure_header() && wide; }

std::int64_t TMachoReader::read_raw(void* buffer, std::int64_t count) { return raw_reader->read_raw(buffer, count); }

}  // namespace qxc
