// A weak stand-in for the pending-switch flush that the mode setters call,
// for as long as the local-switch unit brings only its declaration; its own
// definition replaces this one, and this file goes when it is in.
#include "scanner/scanner.h"

namespace qxc {

__attribute__((weak)) void flush_pending_switches() {}

}  // namespace qxc
