// The embedded target unit: bare-metal i386 images linked by GNU ld through
// a complete linker script, and the section sizes of the image reported.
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
