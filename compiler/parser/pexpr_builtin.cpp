// Built-in routine calls in expressions.  Not built yet: the entry stops the
// compilation with a text saying so.
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "parser/pexpr.h"

namespace qxc {

tnode* parse_builtin_routine_call(tinlinenumber) {
  report_message_text(vl_fatal, "Built-in routines cannot be compiled yet");
  throw ECompilerAbort();
}

}  // namespace qxc
