// Least bodies of the directive, conditional-compilation, pending-switch and
// token-recording entries that the scanner's reader calls, for as long as
// their own units are not there: a directive comment is skipped like any
// comment, no block is ever open, nothing is pending, recorded or replayed.
#include "scanner/scanner.h"

namespace qxc {

void tscannerfile::handle_directive() {}

void tscannerfile::report_open_conditionals() {}

void tscannerfile::pop_conditional() {}

void tscannerfile::record_token() {}

void tscannerfile::replay_token() {}

void tscannerfile::pop_replay() {}

void flush_pending_switches() {}

}  // namespace qxc
