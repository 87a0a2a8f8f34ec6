// Option processing: the command line, the configuration file, option files
// and environment options, the information and help output, and the
// predefined macros, all read before the first source line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qxc {

// [region: option processing and command-line options]
// Reads the options of the run: from the command text, or from the process's
// parameters when it is empty.  Sets the main source directory and name;
// ends the run through ECompilerAbortSilent or ECompilerAbort on errors.
void read_arguments(const std::string& command);
// [end region: option processing and command-line options]

// [region: information, help and logo output]
// [end region: information, help and logo output]

// [region: predefined macros and target-dependent defaults]
// [end region: predefined macros and target-dependent defaults]

}  // namespace qxc
