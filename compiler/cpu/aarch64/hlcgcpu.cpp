// The AArch64 type-aware code generator: register bit fields through the
// bit-field instructions, and interface method wrappers.
#include "cpu/aarch64/hlcgcpu.h"

#include "cpu/aarch64/cgcpu.h"

namespace qxc {

void thlcgaarch64::load_register_bitfield_to_register(TAsmList* list, tdef* fielddef, tdef* todef,
                                                      const tsubsetregister& sreg, TRegister r) {
  thlcg2ll::load_register_bitfield_to_register(list, fielddef, todef, sreg, r);
}
void thlcgaarch64::copy_register_bitfield_to_register_bitfield(TAsmList* list, tdef* fromfielddef,
                                                               tdef* tofielddef, const tsubsetregister& source,
                                                               const tsubsetregister& destination) {
  thlcg2ll::copy_register_bitfield_to_register_bitfield(list, fromfielddef, tofielddef, source, destination);
}
void thlcgaarch64::store_to_register_bitfield_with_option(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                          TRegister source, const tsubsetregister& sreg,
                                                          tsubsetloadopt option) {
  thlcg2ll::store_to_register_bitfield_with_option(list, fromdef, fielddef, source, sreg, option);
}
void thlcgaarch64::emit_interface_method_wrapper(TAsmList* list, tprocdef* procdef, const shortstring& labelname,
                                                 aint ioffset) {
  thlcg2ll::emit_interface_method_wrapper(list, procdef, labelname, ioffset);
}

void widen_register_pair_to_common_size(TAsmList*, TCgSize, TCgSize, TRegister&, TRegister&) {}

void make_code_generators() {
  free_object(current_hlcg);
  current_hlcg = create<thlcgaarch64>();
  create_low_level_code_generators();
}

}  // namespace qxc
