// The x86 real constant node and its installation.
#include "cpu/x86/nx86con.h"

#include <cmath>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/cpubase.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

// Loads the constants 1.0 and 0.0 onto the x87 stack by instruction instead of from memory, and
// leaves other values to the parent class. The first pass and the code generator ask the same
// test, so the announced location matches the code. Installation puts a changed copy of the
// current class record in place.
bool tx86realconstnode::loaded_by_instruction(bool& one) const {
  // The whole value: an extended just above 1.0 is no fld1.
  const bestreal value = value_real;
  one = false;
  if (!std::isfinite(value) || resultdef == nullptr || resultdef->def_kind != floatdef) return false;
  auto* def = static_cast<tfloatdef*>(resultdef);
  if (floats_in_vector_registers(def)) return false;
  // A currency value lives on the stack times 10000: its 1.0 is no fld1.
  if (value == 1.0 && def->float_kind != s64currency) {
    one = true;
    return true;
  }
  // Zero needs no currency exception, as 0 times 10000 is still 0. Negative zero compares equal
  // too and is accepted.
  return value == 0.0;
}

tnode* tx86realconstnode::first_pass() {
  bool one = false;
  if (loaded_by_instruction(one)) {
    expectloc = LOC_FPUREGISTER;
    return nullptr;
  }
  return tcgrealconstnode::first_pass();
}

void tx86realconstnode::generate_code() {
  bool one = false;
  if (!loaded_by_instruction(one)) {
    tcgrealconstnode::generate_code();
    return;
  }
  TAsmList* list = current_asmdata->current_list;
  if (one) {
    list->append_item(taicpu::create_without_operands(A_FLD1, S_NO));
  } else {
    list->append_item(taicpu::create_without_operands(A_FLDZ, S_NO));
    // The load gives +0.0, so a negative zero has its sign flipped afterwards.
    if (std::signbit(value_real)) list->append_item(taicpu::create_without_operands(A_FCHS, S_NO));
  }
  clear_location(location, LOC_FPUREGISTER, tcgsize_of_type(resultdef));
  location.register_ = NR_ST;
  // The new value must be counted, or later stack positions would be off by one.
  static_cast<tcgx86*>(current_cg)->increment_fpu_stack_depth();
}

namespace {
trealconstnode_class nx86con_real_record{};
}  // namespace

void nx86con_initialisation() {
  // Copied before the changes, so entries not replaced below carry over.
  nx86con_real_record = *realconstnode_class;
  static_cast<tnode_class&>(nx86con_real_record) = {tx86realconstnode::static_class(), &bare_node<tx86realconstnode>,
                                                    &load_node<tx86realconstnode>};
  nx86con_real_record.create_real_constant = [](tdef* def, bestreal value) -> trealconstnode* {
    return new tx86realconstnode(value, def);
  };
  realconstnode_class = &nx86con_real_record;
}

}  // namespace qxc
