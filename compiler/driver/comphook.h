// Compiler hooks and the exceptions that end a compilation.
#pragma once

#include "driver/pasbase.h"

namespace qxc {

// Raised by the SIGINT handling at the next safe point.
class EControlCAbort : public Exception {
 public:
  EControlCAbort() : Exception("Ctrl-C Signaled!") {}
};

// Raised by fatal messages, the error limit and internal errors.
class ECompilerAbort : public Exception {
 public:
  ECompilerAbort() : Exception("Compilation Aborted") {}
};

// Raised by callers that have already reported everything.
class ECompilerAbortSilent : public Exception {
 public:
  ECompilerAbortSilent() : Exception("Compilation Aborted") {}
};

}  // namespace qxc
