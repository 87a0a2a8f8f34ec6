// Parameter lists of routine headings and procedure types.
#include "parser/pdecsub.h"

#include <string>

#include "driver/comphook.h"
#include "driver/messageout.h"

namespace qxc {

void parse_parameter_list(tabstractprocdef*) {
  report_message_text(vl_fatal, "Parameter lists cannot be compiled yet");
  throw ECompilerAbort();
}
void parse_default_parameter_value(tparametergroup&, bool&) {}

}  // namespace qxc
