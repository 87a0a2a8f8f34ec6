// The PowerPC64 register names.  Until the register table exists every register
// is shown by its listing name.
#include "cpu/powerpc64/cpubase.h"

#include "codegen/cgbase.h"

namespace qxc {

shortstring assembler_name_of_register(std::uint32_t r) { return virtual_register_name(r); }

std::uint32_t find_register_by_name(const shortstring& name) {
  if (name == "r31") return NR_FRAME_POINTER_REG;
  if (name == "r1") return NR_STACK_POINTER_REG;
  return 0;
}

TSubRegister subregister_for_tcgsize(TRegisterType type, TCgSize size) {
  return common_subregister_for_tcgsize(type, size);
}

TCgSize tcgsize_of_register(std::uint32_t r) { return common_tcgsize_of_register(r); }

}  // namespace qxc
