// The Mach-O vocabulary: the in-memory header, segment, section, routines,
// relocation and symbol records, the record writers of the four flavours
// (little- or big-endian, 32- or 64-bit), the helpers for section flags,
// names, record sizes and relocation words, and a reader of Mach-O files.
//
// The Mach-O records (`TMachHeader`, `TMachoSegment`, `TMachoSection`,
// `TMachoRoutine`, relocation pairs, symbol entries; `TSegmentName` of 16
// characters), the helpers (`macho_section_flags_for`,
// `macho_section_reserved1`/`2`, `macho_symbol_stub_size`,
// `macho_pack_relocation`, `macho_pack_scattered_relocation`,
// `macho_join_`/`macho_split_section_name`, the record sizes by CPU type),
// the raw streams `TRawWriter`/`TRawReader`, the record writers
// `TLE32`/`TLE64`/`TBE32`/`TBE64MachoWriter` chosen by `macho_create_writer`
// (CPU types 7, 12, 18, 0x01000007, 0x01000012), the converters
// `TLEMachoStructConverter`/`TBEMachoStructConverter` (the big-endian one
// reads big-endian fields; `macho_struct_converter_for` knows the four magics
// and nothing else; reserved1 and reserved2 are taken over) and
// `TMachoReader`. The reader counts every position from its start position:
// the first load command lies 28 or 32 bytes after it, each further one
// cmdsize bytes after the one before, and `symbol_entry` takes a position
// from it too (the file's own offsets, symoff and the like, are relative to
// the image, so an image inside a larger stream reads as one on its own); it
// grows its load-command table with the commands it could read, so a count
// the file cannot hold, a command shorter than 8 bytes, or a magic it does
// not know fail the header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

// ---------------------------------------------------------------------------
// CPU types and codes.

inline constexpr std::int32_t macho_cpu_arch_abi64 = 0x01000000;
inline constexpr std::int32_t macho_cpu_type_x86 = 7;
inline constexpr std::int32_t macho_cpu_type_arm = 12;
inline constexpr std::int32_t macho_cpu_type_powerpc = 18;
inline constexpr std::int32_t macho_cpu_type_x86_64 = macho_cpu_type_x86 | macho_cpu_arch_abi64;
inline constexpr std::int32_t macho_cpu_type_powerpc64 = macho_cpu_type_powerpc | macho_cpu_arch_abi64;

inline constexpr std::uint32_t macho_magic_32 = 0xFEEDFACE;
inline constexpr std::uint32_t macho_magic_64 = 0xFEEDFACF;
// The magics as a reader of the other byte order sees them.
inline constexpr std::uint32_t macho_swapped_magic_32 = 0xCEFAEDFE;
inline constexpr std::uint32_t macho_swapped_magic_64 = 0xCFFAEDFE;

// Load commands.
inline constexpr std::uint32_t macho_lc_segment = 1;
inline constexpr std::uint32_t macho_lc_symtab = 2;
inline constexpr std::uint32_t macho_lc_dysymtab = 11;
inline constexpr std::uint32_t macho_lc_routines = 17;
inline constexpr std::uint32_t macho_lc_segment_64 = 25;
inline constexpr std::uint32_t macho_lc_routines_64 = 0x1A;

inline constexpr std::uint32_t macho_symtab_command_size = 24;
inline constexpr std::uint32_t macho_dysymtab_command_size = 80;
inline constexpr std::uint32_t macho_relocation_size = 8;

// Section types (the low byte of a section's flags).
inline constexpr std::uint32_t macho_section_type_mask = 0xFF;
inline constexpr std::uint32_t macho_s_zerofill = 1;
inline constexpr std::uint32_t macho_s_non_lazy_symbol_pointers = 6;
inline constexpr std::uint32_t macho_s_lazy_symbol_pointers = 7;
inline constexpr std::uint32_t macho_s_symbol_stubs = 8;

// ---------------------------------------------------------------------------
// In-memory records.

struct TMachHeader {
  std::int32_t cputype = 0;
  std::int32_t cpusubtype = 0;
  std::uint32_t filetype = 0;
  std::uint32_t ncmds = 0;
  std::uint32_t sizeofcmds = 0;
  std::uint32_t flags = 0;
};

// At most 16 characters; the field on disk holds 16 bytes, NUL-padded, with
// no terminator for a name of 16.
using TSegmentName = sstring<16>;

struct TMachoSegment {
  TSegmentName segname;
  std::uint64_t vmaddr = 0;
  std::uint64_t vmsize = 0;
  std::uint64_t fileoff = 0;
  std::uint64_t filesize = 0;
  std::int32_t maxprot = 0;
  std::int32_t initprot = 0;
  std::uint32_t nsects = 0;
  std::uint32_t flags = 0;
};

struct TMachoSection {
  TSegmentName sectname;
  TSegmentName segname;
  std::uint64_t addr = 0;
  std::uint64_t size = 0;
  std::uint32_t offset = 0;
  std::uint32_t align = 0;
  std::uint32_t reloff = 0;
  std::uint32_t nreloc = 0;
  std::uint32_t flags = 0;
  std::int32_t indirect_index = 0;  // the first entry in the indirect symbol table
  std::int32_t stub_size = 0;       // bytes of one symbol stub
};

struct TMachoRoutine {
  std::uint64_t init_address = 0;
  std::uint64_t init_module = 0;
};

struct TMachoLoadCommand {
  std::uint32_t cmd = 0;
  std::uint32_t cmdsize = 0;
};

struct TMachoSymtabCommand {
  std::uint32_t cmd = 0;
  std::uint32_t cmdsize = 0;
  std::uint32_t symoff = 0;
  std::uint32_t nsyms = 0;
  std::uint32_t stroff = 0;
  std::uint32_t strsize = 0;
};

// A relocation: two 32-bit words.  A plain one holds the address and the
// packed word; a scattered one the value and the packed word (written packed
// word first).
struct TMachoRelocation {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
};

struct TMachoSymbolEntry {
  std::uint32_t n_strx = 0;
  std::uint8_t n_type = 0;
  std::uint8_t n_sect = 0;
  std::uint16_t n_desc = 0;
  std::uint64_t n_value = 0;
};

// The length field of a relocation: 1, 2, 4 or 8 bytes.
enum TRelocInfoLength : std::uint8_t { ril_byte, ril_word, ril_long, ril_quad };

// ---------------------------------------------------------------------------
// Helpers.

// The number of halvings that bring the alignment to 1 (1 gives 0, 16 gives 4).
std::uint32_t macho_align_log2(std::uint64_t alignment);
std::uint32_t macho_section_reserved1(const TMachoSection& section);
std::uint32_t macho_section_reserved2(const TMachoSection& section);
// Bytes of one symbol stub of the CPU type; -1 for an unknown type.
std::int32_t macho_symbol_stub_size(std::int32_t cputype, bool position_independent);
TMachoRelocation macho_pack_relocation(std::uint32_t address, std::uint32_t symbolnum, std::uint32_t type,
                                       TRelocInfoLength length, bool pc_relative, bool is_extern);
TMachoRelocation macho_pack_scattered_relocation(std::uint32_t value, std::uint32_t address, std::uint32_t type,
                                                 TRelocInfoLength length, bool pc_relative);
std::uint32_t macho_section_flags_for(std::string_view segname, std::string_view sectname);
// "segname sectname", or the section name alone without a segment name.
std::string macho_join_section_name(std::string_view segname, std::string_view sectname);
// Before the first blank the segment name, after it the section name.
void macho_split_section_name(std::string_view full_name, std::string& segname, std::string& sectname);
void macho_init_segment(TMachoSegment& segment);
bool macho_is_64bit(std::int32_t cputype);
std::uint64_t macho_align_file_offset(std::int32_t cputype, std::uint64_t offset);
std::uint32_t macho_header_size(std::int32_t cputype);
std::uint32_t macho_segment_command_size(std::int32_t cputype);
std::uint32_t macho_section_record_size(std::int32_t cputype);
std::uint32_t macho_symbol_entry_size(std::int32_t cputype);

// ---------------------------------------------------------------------------
// Raw byte streams.

class TRawWriter : public TObject {
  QXC_CLASS(TRawWriter, TObject)

  virtual void write_raw(const void* bytes, std::uint32_t count) = 0;
};

class TRawReader : public TObject {
  QXC_CLASS(TRawReader, TObject)

  // The number of bytes read.
  virtual std::int64_t read_raw(void* buffer, std::int64_t count) = 0;
  virtual bool seek(std::int64_t position) = 0;
  virtual std::int64_t position() = 0;
};

// ---------------------------------------------------------------------------
// Record writers.

class TMachoWriter : public TObject {
  QXC_CLASS(TMachoWriter, TObject)

  TMachoWriter(TRawWriter* raw, bool owns) : raw_writer(raw), owns_raw_writer(owns) {}
  ~TMachoWriter() override;

  virtual void write_uint16(std::uint16_t value) = 0;
  virtual void write_uint32(std::uint32_t value) = 0;
  virtual void write_uint64(std::uint64_t value) = 0;
  virtual void write_pointer(std::uint64_t value) = 0;
  virtual void write_header(const TMachHeader& header) = 0;
  virtual void write_segment_command(const TMachoSegment& segment, std::uint32_t cmdsize) = 0;
  virtual void write_section(const TMachoSection& section) = 0;
  virtual void write_routines_command(const TMachoRoutine& routine) = 0;
  virtual void write_load_command(const TMachoLoadCommand& command) = 0;
  void write_load_command(std::uint32_t cmd, std::uint32_t cmdsize) { write_load_command(TMachoLoadCommand{cmd, cmdsize}); }
  virtual void write_relocation(const TMachoRelocation& relocation) = 0;
  virtual void write_scattered_relocation(const TMachoRelocation& relocation) = 0;
  virtual void write_symbol_entry(const TMachoSymbolEntry& entry) = 0;

  TRawWriter* raw_writer;
  bool owns_raw_writer;

 protected:
  // Passes the bytes to the raw writer; dropped without one.
  void put(const void* bytes, std::uint32_t count);
};

class TLE32MachoWriter : public TMachoWriter {
  QXC_CLASS(TLE32MachoWriter, TMachoWriter)

  using TMachoWriter::TMachoWriter;
  using TMachoWriter::write_load_command;

  void write_uint16(std::uint16_t value) override;
  void write_uint32(std::uint32_t value) override;
  void write_uint64(std::uint64_t value) override;
  void write_pointer(std::uint64_t value) override;
  void write_header(const TMachHeader& header) override;
  void write_segment_command(const TMachoSegment& segment, std::uint32_t cmdsize) override;
  void write_section(const TMachoSection& section) override;
  void write_routines_command(const TMachoRoutine& routine) override;
  void write_load_command(const TMachoLoadCommand& command) override;
  void write_relocation(const TMachoRelocation& relocation) override;
  void write_scattered_relocation(const TMachoRelocation& relocation) override;
  void write_symbol_entry(const TMachoSymbolEntry& entry) override;
};

class TLE64MachoWriter : public TLE32MachoWriter {
  QXC_CLASS(TLE64MachoWriter, TLE32MachoWriter)

  using TLE32MachoWriter::TLE32MachoWriter;

  void write_pointer(std::uint64_t value) override;
  void write_header(const TMachHeader& header) override;
  void write_segment_command(const TMachoSegment& segment, std::uint32_t cmdsize) override;
  void write_section(const TMachoSection& section) override;
  void write_routines_command(const TMachoRoutine& routine) override;
  void write_symbol_entry(const TMachoSymbolEntry& entry) override;
};

class TBE32MachoWriter : public TMachoWriter {
  QXC_CLASS(TBE32MachoWriter, TMachoWriter)

  using TMachoWriter::TMachoWriter;
  using TMachoWriter::write_load_command;

  void write_uint16(std::uint16_t value) override;
  void write_uint32(std::uint32_t value) override;
  void write_uint64(std::uint64_t value) override;
  void write_pointer(std::uint64_t value) override;
  void write_header(const TMachHeader& header) override;
  void write_segment_command(const TMachoSegment& segment, std::uint32_t cmdsize) override;
  void write_section(const TMachoSection& section) override;
  void write_routines_command(const TMachoRoutine& routine) override;
  void write_load_command(const TMachoLoadCommand& command) override;
  void write_relocation(const TMachoRelocation& relocation) override;
  void write_scattered_relocation(const TMachoRelocation& relocation) override;
  void write_symbol_entry(const TMachoSymbolEntry& entry) override;
};

class TBE64MachoWriter : public TBE32MachoWriter {
  QXC_CLASS(TBE64MachoWriter, TBE32MachoWriter)

  using TBE32MachoWriter::TBE32MachoWriter;

  void write_pointer(std::uint64_t value) override;
  void write_header(const TMachHeader& header) override;
  void write_segment_command(const TMachoSegment& segment, std::uint32_t cmdsize) override;
  void write_section(const TMachoSection& section) override;
  void write_routines_command(const TMachoRoutine& routine) override;
  void write_symbol_entry(const TMachoSymbolEntry& entry) override;
};

// A new writer of the CPU type's flavour holding the raw writer; nil for an
// unknown CPU type (an owned raw writer is then freed).
TMachoWriter* macho_create_writer(std::int32_t cputype, TRawWriter* raw, bool owns);

// ---------------------------------------------------------------------------
// Reading.

// Turns the bytes of records read from a file into the in-memory records.
// Addresses and sizes of the 32-bit records widen with zero high halves;
// names are cut to TSegmentName.
class TLEMachoStructConverter : public TObject {
  QXC_CLASS(TLEMachoStructConverter, TObject)

  // The six fields after the magic.
  virtual void convert_header_32(const std::uint8_t* bytes, TMachHeader& header);
  virtual void convert_header_64(const std::uint8_t* bytes, TMachHeader& header);
  virtual void convert_load_command(const std::uint8_t* bytes, TMachoLoadCommand& command);
  virtual void convert_segment_32(const std::uint8_t* bytes, TMachoSegment& segment);
  virtual void convert_segment_64(const std::uint8_t* bytes, TMachoSegment& segment);
  virtual void convert_section_32(const std::uint8_t* bytes, TMachoSection& section);
  virtual void convert_section_64(const std::uint8_t* bytes, TMachoSection& section);
  virtual std::uint16_t convert_uint16(const std::uint8_t* bytes);
  virtual std::uint32_t convert_uint32(const std::uint8_t* bytes);
  virtual std::uint64_t convert_uint64(const std::uint8_t* bytes);
};

// The same records in the other byte order.
class TBEMachoStructConverter : public TLEMachoStructConverter {
  QXC_CLASS(TBEMachoStructConverter, TLEMachoStructConverter)

  std::uint16_t convert_uint16(const std::uint8_t* bytes) override;
  std::uint32_t convert_uint32(const std::uint8_t* bytes) override;
  std::uint64_t convert_uint64(const std::uint8_t* bytes) override;
};

// A new converter for the magic as read in little-endian order: the
// little-endian one for FEEDFACE and FEEDFACF, the big-endian one for their
// byte-swapped forms, nil for anything else.
TLEMachoStructConverter* macho_struct_converter_for(std::uint32_t magic);

// Reads a Mach-O image that starts at a position of a raw reader.  Every
// operation reads the header first when it has not been read.  Positions
// in the file (load commands, symbol entries) count from the start
// position; offsets stored in the file (symoff, fileoff, ...) are handed on
// unchanged.  A failed seek, a short read, an index past the tables or a
// load command of the wrong kind make an operation false.
class TMachoReader : public TObject {
  QXC_CLASS(TMachoReader, TObject)

  TMachoReader(TRawReader* raw, std::int64_t start) : raw_reader(raw), start_position(start) {}
  ~TMachoReader() override;

  bool read_header(TMachHeader& result);
  // 0 when the header cannot be read.
  std::uint32_t load_command_count();
  bool load_command(std::uint32_t index, TMachoLoadCommand& result);
  bool segment_command(std::uint32_t index, TMachoSegment& result);
  // The section of the segment of a load command.
  bool section(std::uint32_t command_index, std::uint32_t section_index, TMachoSection& result);
  // The first load command 2; the reader's position does not change.
  bool symbol_table_command(TMachoSymtabCommand& result);
  // The symbol entry at a file position (from the start position).
  bool symbol_entry(std::int64_t position, TMachoSymbolEntry& result);
  // A 32-bit value at the current position.
  bool read_uint32(std::uint32_t& value);
  bool is_64bit();
  std::int64_t read_raw(void* buffer, std::int64_t count);

  TRawReader* raw_reader;  // not owned
  std::int64_t start_position;
  TLEMachoStructConverter* converter = nullptr;  // owned, made with the header
  TMachHeader header;
  bool wide = false;
  std::vector<TMachoLoadCommand> load_commands;
  std::vector<std::int64_t> load_command_positions;  // stream positions

 private:
  bool ensure_header();
  bool read_exactly(std::int64_t position, void* buffer, std::int64_t count);
  bool header_read_ = false;
  bool header_failed_ = false;
};

}  // namespace qxc
