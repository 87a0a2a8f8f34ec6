// The AArch64 type-aware code generator: register bit fields through the
// bit-field instructions, interface method wrappers, and the creation of all
// code-generator objects of this back end.
//
// `thlcgaarch64`, the bridge with register bit fields through `ubfx`/`sbfx`,
// `bfi`, `bfxil` (a plain move only for a field that fills its container) and
// interface method wrappers (self adjusted through x16, then a branch to the
// method or through its method-table slot);
// `widen_register_pair_to_common_size`; `make_code_generators`, which makes
// the current type-aware, low-level and pair generators.
#pragma once

#include "codegen/hlcg2ll.h"

namespace qxc {

class tprocdef;

class thlcgaarch64 : public thlcg2ll {
  QXC_CLASS(thlcgaarch64, thlcg2ll)

  thlcgaarch64() = default;

  void load_register_bitfield_to_register(TAsmList* list, tdef* fielddef, tdef* todef, const tsubsetregister& sreg,
                                          TRegister r) override;
  void copy_register_bitfield_to_register_bitfield(TAsmList* list, tdef* fromfielddef, tdef* tofielddef,
                                                   const tsubsetregister& source,
                                                   const tsubsetregister& destination) override;
  void store_to_register_bitfield_with_option(TAsmList* list, tdef* fromdef, tdef* fielddef, TRegister source,
                                              const tsubsetregister& sreg, tsubsetloadopt option) override;
  void emit_interface_method_wrapper(TAsmList* list, tprocdef* procdef, const shortstring& labelname,
                                     aint ioffset) override;
};

// When exactly one of the sizes is 64-bit, both registers viewed at 64 bits
// (with resize markers); otherwise both unchanged.
void widen_register_pair_to_common_size(TAsmList* list, TCgSize size_a, TCgSize size_b, TRegister& a,
                                        TRegister& b);

// Creates the type-aware generator of this back end, then the low-level ones.
void make_code_generators();

}  // namespace qxc
