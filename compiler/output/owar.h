// Static libraries in the ar format (with a "/" symbol index and a "//"
// table of long member names): the writer into which the internal
// assembler puts the smartlink objects of a unit, and the reader that finds
// the member defining a symbol and serves it like a file of its own.
//
// Ar archives: `tarobjectwriter` (the "/" index with offsets of member
// headers, counting the index's padding byte, the "//" table of names over 15
// characters, 09004) and `tarobjectreader` (the index and long names, members
// through a symbol, relative positions, its four read errors).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/classes/cclasses.h"
#include "output/owbase.h"

namespace qxc {

class tarobjectwriter : public tobjectwriter {
  QXC_CLASS(tarobjectwriter, tobjectwriter)

  // construct_library_writer: nothing reaches the disk before destruction.
  explicit tarobjectwriter(const std::string& archive_name);
  // Writes the archive unless errors were counted (09004 when it cannot be
  // created).
  ~tarobjectwriter() override;

  // A member starts (the name is that of its object file).
  bool create_file(const std::string& name) override;
  // The member ends: padded to an even length, its header filled in.
  void close_file() override;
  // The current member defines the symbol.
  void write_symbol(const shortstring& name) override;
  void write(const void* bytes, std::uint32_t length) override;

  // The archive's bytes as they will be written (tests).
  std::vector<std::uint8_t> archive_image() const;

  std::string archive_name;
  tdynamicarray* member_data;      // owned
  tdynamicarray* symbol_offsets;   // owned, native order
  tdynamicarray* symbol_names;     // owned
  tdynamicarray* long_names;       // owned
  std::string member_name;
  std::uint32_t member_start = 0;
  std::string creation_time;

 private:
  static std::vector<std::uint8_t> contents_of(const tdynamicarray& data);
};

// A name of an archive's symbol index with the offset of its member's header.
class TArSymbol : public TKZHashObject {
  QXC_CLASS(TArSymbol, TKZHashObject)

  TArSymbol(TKZHashObjectList* owner, const shortstring& name, std::uint32_t offset)
      : TKZHashObject(owner, name), member_offset(offset) {}
  std::uint32_t member_offset;
};

class tarobjectreader : public tobjectreader {
  QXC_CLASS(tarobjectreader, tobjectreader)

  // construct_library_reader: reads the file and, when it is an archive, its
  // symbol index; "Not a ar file, illegal magic: " unless failure is allowed.
  tarobjectreader(const std::string& file_name, bool failure_allowed);
  // The same on bytes already in memory (tests, fuzzing).
  tarobjectreader(std::vector<std::uint8_t> contents, const std::string& file_name, bool failure_allowed);
  ~tarobjectreader() override;

  std::string display_name() const override;
  std::int32_t position() const override;
  bool is_archive() const override;
  // Makes the member that defines the symbol current; false (silently)
  // when the index does not list it.
  bool open_file(const std::string& symbol_name) override;
  void close_file() override;
  // Relative to the current member.
  bool seek(std::int64_t offset) override;

  TKZHashObjectList* symbols;  // owned, of TArSymbol
  bool archive = false;
  std::vector<std::uint8_t> long_name_table;
  std::int32_t member_start = 0;
  std::int32_t member_size = 0;
  std::string member_name;

 private:
  void read_archive(bool failure_allowed);
  bool read_symbol_index();
  // The member header at the offset: its name and size; false on a
  // malformed header (reported).
  bool read_member_header(std::int64_t offset, std::string& name, std::int32_t& size);
};

extern const tobjectwriter_class tarobjectwriter_record;
extern const tobjectreader_class tarobjectreader_record;

}  // namespace qxc
