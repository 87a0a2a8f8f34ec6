// The type check of calls: choosing the routine, checking and binding the
// arguments, and the hidden parameter values.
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

namespace {

tprocdef* first_overload(const tprocsym* sym) {
  if (sym->overloads == nullptr || sym->overloads->item_count() == 0) return nullptr;
  return static_cast<tprocdef*>(sym->overloads->item_at(0));
}

}  // namespace

// For now the call takes its declared result type; resolving the routine
// among overloads and checking its arguments come with the call's type check.
tnode* tcallnode::check_types() {
  if (proc == nullptr && routine_symbol != nullptr) proc = first_overload(routine_symbol);
  if (call_flags.contains(cnf_typedefset))
    resultdef = forced_result_type;
  else if (proc != nullptr && proc->result_def != nullptr)
    resultdef = proc->result_def;
  else
    resultdef = void_type;
  return nullptr;
}

}  // namespace qxc
