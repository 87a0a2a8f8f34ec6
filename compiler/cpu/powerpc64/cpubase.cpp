// The PowerPC64 register names.  Until the register table exists every register
// is shown by its listing name.
#include "cpu/powerpc64/cpubase.h"

#include "codegen/cgbase.h"

namespace qxc {

shortstring assembler_name_of_register(std::uint32_t r) { return virtual_register_name(r); }

}  // namespace qxc
