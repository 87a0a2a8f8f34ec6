// The typed-constant entry.  Not built yet: a fatal text.
#include "parser/parsetypedconst.h"

#include "driver/comphook.h"
#include "driver/messageout.h"

namespace qxc {

void read_typed_constant(TAsmList* /*list*/, tstaticvarsym* /*sym*/, bool /*in_structure*/) {
  report_message_text(vl_fatal, "Typed constants cannot be compiled yet");
  throw ECompilerAbort();
}

}  // namespace qxc
