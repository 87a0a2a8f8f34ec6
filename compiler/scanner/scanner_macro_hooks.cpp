// Least body of the macro expansion that the token reader calls, for as long
// as the macro handling is not there: no identifier is a macro.
#include "scanner/scanner.h"

namespace qxc {

bool tscannerfile::expand_macro_identifier() { return false; }

}  // namespace qxc
