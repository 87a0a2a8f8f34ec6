// The SIGINT guard: Ctrl-C ends the compilation in an orderly way.  The
// handler only records the request; the safe points raise EControlCAbort.
#pragma once

#include <signal.h>

#include <csignal>
#include <cstdint>

namespace qxc {

// Set by sigint_handler; cleared when a safe point raises EControlCAbort for it.
extern volatile std::sig_atomic_t control_c_requested;

// The disposition of SIGINT that install_sigint_handler replaced.
extern struct sigaction previous_sigint_handler;

// Installs sigint_handler for SIGINT and keeps the previous disposition.
void install_sigint_handler();

// For SIGINT: records the request.  A second SIGINT while a request is still
// pending (no safe point was reached) puts back the default disposition and
// ends the process at once, so that a stuck compiler can still be stopped.
// Other signal numbers are ignored.
void sigint_handler(std::int32_t signal_number);

// The unit's initialisation installs the handler; the finalisation puts the
// previous disposition back.
void sigintguard_initialisation();
void sigintguard_finalisation();
// No request pending (tests).
void reset_sigintguard_state();

// Clears the request and raises EControlCAbort.
[[noreturn]] void raise_control_c_abort();

// The safe point: raises EControlCAbort when Ctrl-C was pressed since the
// last safe point.  The scanner reaches it through check_for_abort_request.
inline void check_control_c_abort() {
  if (control_c_requested != 0) raise_control_c_abort();
}

}  // namespace qxc
