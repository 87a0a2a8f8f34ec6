// The i386 case statement's limit of label tests, and the installation of
// its node class.
#include "cpu/x86/n386set.h"

#include "driver/globals.h"
#include "nodes/nset.h"

namespace qxc {

void ti386casenode::set_case_costs(std::int32_t& max_linear_list, std::int64_t& /*max_spread*/) {
  switch (current_settings.optimize_cpu_type) {
    case cpu_386: max_linear_list += 3; break;
    case cpu_Pentium: max_linear_list += 6; break;
    case cpu_Pentium4: max_linear_list += 14; break;
    default: max_linear_list += 9; break;
  }
}

namespace {
tcasenode_class n386set_case_record{};
}  // namespace

void n386set_initialisation() {
  n386set_case_record = {{ti386casenode::static_class(), bare_node<ti386casenode>, load_node<ti386casenode>},
                         [](tnode* selector) -> tcasenode* { return new ti386casenode(selector); }};
  casenode_class = &n386set_case_record;
}

}  // namespace qxc
