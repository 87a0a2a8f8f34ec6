// The SIGINT guard: the handler records Ctrl-C, safe points turn the request
// into EControlCAbort.  Nothing is thrown from the signal context.
#include "driver/sigintguard.h"

#include <cstring>

#include "driver/comphook.h"

namespace qxc {

volatile std::sig_atomic_t control_c_requested = 0;
struct sigaction previous_sigint_handler;

namespace {

bool handler_installed = false;

void sigint_entry(int signal_number) { sigint_handler(signal_number); }

}  // namespace

void sigint_handler(std::int32_t signal_number) {
  if (signal_number != SIGINT) return;
  if (control_c_requested != 0) {
    // Only async-signal-safe calls here: the pending SIGINT is delivered with
    // the default disposition as soon as the handler returns.
    struct sigaction default_action;
    std::memset(&default_action, 0, sizeof default_action);
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGINT, &default_action, nullptr);
    raise(SIGINT);
    return;
  }
  control_c_requested = 1;
}

void raise_control_c_abort() {
  control_c_requested = 0;
  throw EControlCAbort();
}

void install_sigint_handler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = &sigint_entry;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and waits resume; the request is seen at the next safe point.
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGINT, &action, &previous_sigint_handler) == 0) handler_installed = true;
}

void sigintguard_initialisation() { install_sigint_handler(); }

void sigintguard_finalisation() {
  if (!handler_installed) return;
  sigaction(SIGINT, &previous_sigint_handler, nullptr);
  handler_installed = false;
}

void reset_sigintguard_state() { control_c_requested = 0; }

}  // namespace qxc
