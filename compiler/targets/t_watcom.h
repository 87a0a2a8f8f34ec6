// The target unit of the DOS extenders compatible with the Watcom linker:
// programs linked by "wlink" from a directive file that names the start-up
// object, the objects and the static libraries.
//
// Watcom-compatible extenders: `tlinkerwatcom` (`ld_watcom`: "wlink system
// causeway option quiet option nocaseexact $OPT $STRIP name $EXE @$RES" run
// directly, "debug dwarf all" without -Xs; the directive file of "file" lines
// for "prt0", the objects and the static libraries, names through
// `watcom_directive_name` (double quotes where needed; one with a double
// quote or a control character 09037 and no link), deleted after a successful
// link); the registrations of the linker and the description.
#pragma once

#include <string>

#include "link/link.h"

namespace qxc {

class tlinkerwatcom : public TExternalLinker {
  QXC_CLASS(tlinkerwatcom, TExternalLinker)

  // The external linker's construction; the library lists keep duplicates.
  void after_construction() override;
  void set_default_commands() override;
  bool make_executable() override;

  // The directive file under the response-file name in the output
  // directory; false when a name cannot be held (09037) or the file cannot
  // be written.
  bool write_response_file();
};
extern const TLinker_class tlinkerwatcom_record;

// A file name as the linker's directive file holds it: as it is when made
// of letters, digits and "._-+/\:~", else in double quotes; false for a
// name with a double quote or a control character, which the file cannot
// hold at all.
bool watcom_directive_name(const std::string& name, std::string& word);

// Registers the linker and the Watcom target description.
void t_watcom_initialisation();

}  // namespace qxc
