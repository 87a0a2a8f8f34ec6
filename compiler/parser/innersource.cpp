// Routines and symbols the compiler builds for itself.
#include "parser/innersource.h"

#include <string>

#include "driver/comphook.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

[[noreturn]] void innersource_not_built_yet() {
  report_message_text(vl_fatal, "Compiler-made routines cannot be compiled yet");
  throw ECompilerAbort();
}

}  // namespace

void finish_copied_routine(tprocdef*&, const shortstring&, TSymtable*, tabstractrecorddef*) {
  innersource_not_built_yet();
}
tstaticvarsym* make_field_static(TSymtable*, tfieldvarsym*) { innersource_not_built_yet(); }
void make_external_redirect(tprocdef*, const shortstring&) { innersource_not_built_yet(); }
tnode* build_dll_entry_body(tprocdef*) { innersource_not_built_yet(); }

}  // namespace qxc
