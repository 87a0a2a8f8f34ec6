// The AArch64 symbol and definition classes' installation in the class
// variables of the symbol code.
#include "cpu/aarch64/symcpu.h"

namespace qxc {

void install_cpu_symbol_classes() { tprocessorsymbolrecords<taarch64symbolclasses>::install(); }

void symcpu_initialisation() {
  back_end_symbol_class_installer = &install_cpu_symbol_classes;
  install_cpu_symbol_classes();
}

}  // namespace qxc
