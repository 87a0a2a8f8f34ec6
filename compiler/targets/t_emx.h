// The target unit of OS/2 programs on the EMX runtime: import archives of
// tiny a.out members written by the compiler itself, and the two-step link
// (ld makes an a.out file, emxbind turns it into an OS/2 executable).  The
// native OS/2 target (t_os2) shares the archive writer and the link.
//
// OS/2 programs on the EMX runtime, and the pieces both OS/2 targets share:
// `TOS2ImportArchive` (the import archive of a.out members written by the
// compiler: "!<arch>", members "IMPORT#1" ... with the DOS-packed local time,
// mode "100666", magic 0x107, the routine's mangled name as a symbol of type
// 0x69 and its import text of type 0x6B, an odd member padded by one byte
// that its size leaves out; a table overflow is the internal error the unit
// names, a file that cannot be written an input/output error),
// `TImportLibEMX` (one archive per import library in the output directory,
// named after the library without its directory, imports by name or by
// ordinal), `os2_write_response_file` (the `@` file of ld: "-L" lines, prt0,
// objects, static libraries, "-l" names, each word escaped for ld's reading
// of response files), `os2_make_executable` (ld to the ".out" file, then
// emxbind with the strip, map, "-p"/"-f"/"-w" and "-r" texts and the stack in
// KB, "del" on a DOS host only; a failing step ends the link), `TLinkerEMX`
// (`ld_emx`), `res_watcom_wrc_os2_info` ("wrc"); the initialisation registers
// the linker, the import class, the resource description and the EMX
// description.
#pragma once

#include <cstdint>
#include <string>

#include "driver/systems.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

// The builder of one import member: the a.out symbol and string tables of
// the routine being imported, then the member written into an archive.
// Adding beyond the tables is an internal error with the unit's own codes.
class TOS2ImportArchive : public TObject {
  QXC_CLASS(TOS2ImportArchive, TObject)

  static constexpr std::uint32_t string_table_size = 2048;
  static constexpr std::int32_t max_symbols = 6;

  // The codes of an overflowing string table and symbol table.
  TOS2ImportArchive(std::int32_t string_table_full_code, std::int32_t symbol_table_full_code);

  // Creates the archive file and writes its signature; the member counter
  // starts at 1.  A file that cannot be created or written ends the
  // compilation through the input/output error handling.
  void create_archive(const std::string& file_name);
  // One member of the two symbols: the mangled name (type 0x69) and the
  // import record text (type 0x6B).
  void add_import_member(const std::string& mangled_name, const std::string& import_text);
  void close_archive();
  ~TOS2ImportArchive() override;

  // The member's tables, reset before every member.
  void reset_member();
  void add_symbol(const std::string& name, std::uint8_t type);

  // The DOS-packed local time written into the member headers.
  static std::int32_t dos_packed_time_now();

  std::uint8_t strings[string_table_size]{};
  std::uint32_t string_length = 4;
  struct aoutsymbol {
    std::uint32_t string_offset;
    std::uint8_t type;
    std::uint8_t other;
    std::uint16_t description;
    std::uint32_t value;
  };
  aoutsymbol symbols[max_symbols]{};
  std::int32_t symbol_count = 0;
  std::uint32_t member_size = 0;
  std::int32_t member_counter = 1;

 private:
  void write_bytes(const void* bytes, std::size_t count);

  std::int32_t string_table_full_code_;
  std::int32_t symbol_table_full_code_;
  std::string file_name_;
  void* file_ = nullptr;  // the open archive (a FILE)
};

class TLinkerEMX : public TExternalLinker {
  QXC_CLASS(TLinkerEMX, TExternalLinker)

  TLinkerEMX();
  void set_default_commands() override;
  bool make_executable() override;
};
extern const TLinker_class TLinkerEMX_record;

class TImportLibEMX : public timportlib {
  QXC_CLASS(TImportLibEMX, timportlib)

  // One archive per import library, named after it.
  void generate_import_data() override;
};
extern const timportlib_class TImportLibEMX_record;

// The link of both OS/2 targets: the response file, then ld, emxbind and
// (on a DOS host) the deletion of the a.out file, stopping at the first
// command that fails.  The native target clamps the stack to 64 KB to
// 512 MB.
bool os2_make_executable(TExternalLinker& linker, bool clamp_stack);
// The response file: -L lines, prt0, objects, static and shared libraries.
// False when a name cannot be written or the file cannot be made.
bool os2_write_response_file(TExternalLinker& linker);
// The name as one word of ld's response file: blanks, quotes and
// backslashes escaped, a leading "-" kept from being an option.
std::string os2_response_word(const std::string& name);

// The resource description of both targets: the OS/2 resource compiler.
extern const tresinfo res_watcom_wrc_os2_info;

// Registers the linker, the import class, the resource description and the
// description of EMX.
void t_emx_initialisation();

}  // namespace qxc
