// The i386 register allocator's constraint on byte registers.
#include "cpu/x86/rgcpu.h"

namespace qxc {

void trgcpu::constrain_new_register(TRegister r) {
  const TSubRegister sub = subregister_of(r);
  if (sub != R_SUBL && sub != R_SUBH) return;
  // esi, edi and ebp have no byte part.
  for (TSuperRegister super : {TSuperRegister{4}, TSuperRegister{5}, TSuperRegister{6}})
    add_edge(superregister_of(r), super);
}

}  // namespace qxc
