// The embedded target unit: bare-metal i386 images linked by GNU ld through
// a complete linker script, and the section sizes of the image reported.
//
// `TlinkerEmbedded` (`ld_embedded`): the complete linker script (SEARCH_DIR
// lines for the module's and the global directories, "cprt0" and the C
// library's crt files only with "c", the inputs (off the target a name that
// is no file as it stands looked up on the object path), the libraries as
// "lib....a" or on the target as "-l" lines in an INPUT block, the fixed
// layout from 0x100000), ld with "--gc-sections" always and the image
// "....elf"; `report_image_sizes` reads the ELF32 section headers, every
// offset checked against the file, and reports 09130 to 09132 (09129, fatal,
// for a file that is missing or no whole little-endian ELF32 image); the
// registrations of embedded i386.
#pragma once

#include <string>

#include "link/link.h"

namespace qxc {

class TlinkerEmbedded : public TExternalLinker {
  QXC_CLASS(TlinkerEmbedded, TExternalLinker)

  // The external linker's construction; the library lists keep duplicates.
  void after_construction() override;
  void set_default_commands() override;
  bool make_executable() override;

  // Writes the linker script "output directory + response file name";
  // false when a name cannot be held (09037) or the file cannot be written.
  bool write_response_file();
  // Reports the sizes of ".text", ".data" and ".bss" of the linked ELF
  // file (09130, 09131, 09132) and keeps them as the program's code and
  // data size.  A file that cannot be opened is fatal (09129); one that is
  // cut short or malformed is reported as such (09129 as well).
  void report_image_sizes(const std::string& elf_name);
};
extern const TLinker_class TlinkerEmbedded_record;

// Registers the linker and the embedded target.
void t_embed_initialisation();

}  // namespace qxc
