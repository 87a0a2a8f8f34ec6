// The 64-bit PowerPC type-aware code generator: register bit fields through
// rotate-and-mask and insert instructions, and the creation of all
// code-generator objects of this back end.
//
// `thlcgppcgen` (the big-endian merge of split memory bit fields, interface
// wrappers: self adjusted, a virtual method through r11/r12 with `addis` for
// VMT offsets beyond 16 bits and the descriptor load under the old ABI and
// AIX, else a branch to the method or its Darwin stub; the tail jump by name
// in a 112-byte frame on Linux and AIX; r12 reserved while parameters are
// copied when the callee reads them through it) and `thlcgcpu` (register bit
// fields by `rldicl`, sign extension and `insrdi`), `make_code_generators`.
#pragma once

#include "cpu/powerpc64/hlcgppc.h"

namespace qxc::powerpc64 {

class thlcgcpu : public thlcgppcgen {
  QXC_CLASS(thlcgcpu, thlcgppcgen)

  thlcgcpu() = default;

  void load_register_bitfield_to_register(TAsmList* list, tdef* fielddef, tdef* todef, const tsubsetregister& sreg,
                                          TRegister r) override;
  void load_constant_to_register_bitfield(TAsmList* list, tdef* fielddef, aint value,
                                          const tsubsetregister& sreg) override;
  void store_to_register_bitfield_with_option(TAsmList* list, tdef* fromdef, tdef* fielddef, TRegister source,
                                              const tsubsetregister& sreg, tsubsetloadopt option) override;
};

// Creates thlcgcpu as the current type-aware generator, then the low-level
// ones.
void make_code_generators();

}  // namespace qxc::powerpc64

namespace qxc {
// The main program installs it as the code generator maker.
using powerpc64::make_code_generators;
}  // namespace qxc
