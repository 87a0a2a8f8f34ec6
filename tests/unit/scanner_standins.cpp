// Least bodies of the entries that the scanner's reader and the mode setters
// call and that the conditional-compilation, token-recording, macro and
// local-switch units define.  They are weak: the real bodies replace them as
// soon as those units are linked.
#include "scanner/scanner.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Directive dispatch and conditional compilation: a directive comment is
// skipped like any comment, and no conditional block is ever open.

__attribute__((weak)) void tscannerfile::handle_directive() {}

__attribute__((weak)) void tscannerfile::report_open_conditionals() {}

__attribute__((weak)) void tscannerfile::pop_conditional() {}

// ---------------------------------------------------------------------------
// Token recording and replay: nothing is recorded or replayed.

__attribute__((weak)) void tscannerfile::record_token() {}

__attribute__((weak)) void tscannerfile::replay_token() {}

__attribute__((weak)) void tscannerfile::pop_replay() {}

// ---------------------------------------------------------------------------
// Macros: no identifier is a macro.

__attribute__((weak)) bool tscannerfile::expand_macro_identifier() { return false; }

// ---------------------------------------------------------------------------
// Local switches: nothing is pending.

__attribute__((weak)) void flush_pending_switches() {}

}  // namespace qxc
