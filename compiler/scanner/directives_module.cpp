// The compiler directives of module, target and executable data: search
// paths, files and libraries to link, resources, executable headers and
// versions, and the switches that only some targets have.
#include "scanner/directives.h"

#include "scanner/scanner.h"

namespace qxc {

void register_module_directive_handlers() {}

}  // namespace qxc
