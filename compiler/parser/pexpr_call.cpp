// Routine calls, argument lists, property accesses and member reads.  Not
// built yet: each entry stops the compilation with a text saying so.
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "parser/pexpr.h"

namespace qxc {

namespace {

[[noreturn]] void pexpr_call_not_built() {
  report_message_text(vl_fatal, "Routine calls and member reads cannot be compiled yet");
  throw ECompilerAbort();
}

}  // namespace

void build_routine_call(tprocsym*, TSymtable*, tabstractrecorddef*, bool, bool&, tnode*&, tcallnodeflags,
                        tspecializationcontext*) {
  pexpr_call_not_built();
}

tnode* parse_call_parameters(bool, bool, ttoken) { pexpr_call_not_built(); }

void handle_property_access(tpropertysym*, TSymtable*, tnode*&) { pexpr_call_not_built(); }

void read_member(tabstractrecorddef*, bool, tsym*, tnode*&, bool&, tcallnodeflags, tspecializationcontext*) {
  pexpr_call_not_built();
}

}  // namespace qxc
