// The x86 register names.  Until the register table exists every register
// is shown by its listing name.
#include "cpu/x86/cpubase.h"

#include "codegen/cgbase.h"

namespace qxc {

shortstring assembler_name_of_register(std::uint32_t r) { return virtual_register_name(r); }

std::uint32_t find_register_by_name(const shortstring& name) {
  if (name == "ebp") return NR_FRAME_POINTER_REG;
  if (name == "esp") return NR_STACK_POINTER_REG;
  return 0;
}

TSubRegister subregister_for_tcgsize(TRegisterType type, TCgSize size) {
  switch (type) {
    case R_INTREGISTER:
    case R_ADDRESSREGISTER:
    case R_TEMPREGISTER:
      switch (tcgsize_byte_size[size]) {
        case 1: return R_SUBL;
        case 2: return R_SUBW;
        case 4: return R_SUBD;
        case 8: return R_SUBQ;
        default: return R_SUBD;
      }
    case R_FPUREGISTER:
      if (size == OS_F32) return R_SUBFS;
      if (size == OS_F64) return R_SUBFD;
      return R_SUBNONE;
    case R_MMREGISTER:
      if (size == OS_F32) return R_SUBMMS;
      if (size == OS_F64) return R_SUBMMD;
      return R_SUBMMWHOLE;
    default: return R_SUBNONE;
  }
}

TCgSize tcgsize_of_register(std::uint32_t r) {
  switch (subregister_of(r)) {
    case R_SUBL:
    case R_SUBH: return OS_8;
    case R_SUBW: return OS_16;
    case R_SUBD: return OS_32;
    case R_SUBQ: return OS_64;
    case R_SUBFS:
    case R_SUBMMS: return OS_F32;
    case R_SUBFD:
    case R_SUBMMD: return OS_F64;
    case R_SUBMMWHOLE: return OS_M128;
    default: return OS_NO;
  }
}

}  // namespace qxc
