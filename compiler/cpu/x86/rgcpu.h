// The i386 register allocator: 8-bit virtual registers stay away from the
// registers without an 8-bit part.
#pragma once

#include "cpu/x86/rgx86.h"

namespace qxc {

class trgcpu : public trgx86 {
  QXC_CLASS(trgcpu, trgx86)

  using trgx86::trgx86;

  // A new low- or high-byte register interferes with esi, edi and ebp.
  void constrain_new_register(TRegister r) override;
};

}  // namespace qxc
