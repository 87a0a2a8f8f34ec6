// Least bodies of the entries that the scanner's reader calls and that the
// macro unit defines.  They are weak: the real bodies replace them as soon
// as that unit is linked.
#include "scanner/scanner.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Macros: no identifier is a macro.

__attribute__((weak)) bool tscannerfile::expand_macro_identifier() { return false; }

}  // namespace qxc
