// The first pass of calls: result locations, argument order and the
// binding of virtual and static calls.
#include "nodes/ncal.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "nodes/nbas.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/specialization.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// For now only the value's location kind; lowering comes with the call's
// first pass.
tnode* tcallnode::first_pass() {
  expectloc = resultdef == nullptr || is_void_type(resultdef) ? LOC_VOID : LOC_REGISTER;
  return nullptr;
}

void tcallnode::build_virtual_entry_load() { report_internal_error(2026122762); }

}  // namespace qxc
