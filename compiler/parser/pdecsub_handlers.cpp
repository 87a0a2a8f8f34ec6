// The handlers of the routine directives: their arguments and the effects
// beyond the table row's convention and options.
#include "parser/pdecsub.h"

namespace qxc {

// Not reached while the directive table is empty.
void directive_abstract(tabstractprocdef* /*def*/) {}
void directive_alias(tabstractprocdef* /*def*/) {}
void directive_asmname(tabstractprocdef* /*def*/) {}
void directive_compilerproc(tabstractprocdef* /*def*/) {}
void directive_dispid(tabstractprocdef* /*def*/) {}
void directive_enumerator(tabstractprocdef* /*def*/) {}
void directive_export(tabstractprocdef* /*def*/) {}
void directive_far(tabstractprocdef* /*def*/) {}
void directive_final(tabstractprocdef* /*def*/) {}
void directive_forward(tabstractprocdef* /*def*/) {}
void directive_hardfloat(tabstractprocdef* /*def*/) {}
void directive_internconst(tabstractprocdef* /*def*/) {}
void directive_internproc(tabstractprocdef* /*def*/) {}
void directive_interrupt(tabstractprocdef* /*def*/) {}
void directive_message(tabstractprocdef* /*def*/) {}
void directive_near(tabstractprocdef* /*def*/) {}
void directive_overload(tabstractprocdef* /*def*/) {}
void directive_override(tabstractprocdef* /*def*/) {}
void directive_public(tabstractprocdef* /*def*/) {}
void directive_reintroduce(tabstractprocdef* /*def*/) {}
void directive_static(tabstractprocdef* /*def*/) {}
void directive_routine_syscall(tabstractprocdef* /*def*/) {}
void directive_virtual(tabstractprocdef* /*def*/) {}
void directive_weakexternal(tabstractprocdef* /*def*/) {}
void directive_winapi(tabstractprocdef* /*def*/) {}

}  // namespace qxc
