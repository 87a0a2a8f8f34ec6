// The references of the operands that name symbols of the symbol tables.
#include "codegen/aasmsym.h"

#include "symbols/symtype.h"

namespace qxc {

void tai_cpu_abstract_sym::prepare_operand_references(toper& operand) {
  if (operand.operand_type != top_local) return;
  tlocaloper& local = *operand.localoper;
  local.local_symbol_ref.record_target(local.local_symbol);
}

void tai_cpu_abstract_sym::resolve_operand_references(toper& operand) {
  if (operand.operand_type != top_local) return;
  tlocaloper& local = *operand.localoper;
  local.local_symbol = resolve_reference<tsym>(local.local_symbol_ref);
}

}  // namespace qxc
