// Calling conventions and hidden parameters of routine definitions.
#include "parser/pparautl.h"

#include "driver/globals.h"
#include "symbols/symdef.h"

namespace qxc {

void handle_calling_convention(tprocdef* def, std::uint8_t /*check_mode*/) {
  if (def->routine_options.contains(po_hascallingconvention)) return;
  def->calling_convention = current_settings.default_calling_convention;
}

}  // namespace qxc
