// The AArch64 symbol and definition classes: subclasses of every symbol and
// definition kind that the symbol code creates through its class variables,
// so that the back end can add to them; they add nothing yet.
#pragma once

#include "symbols/symcpuclasses.h"

namespace qxc {

QXC_PROCESSOR_SYMBOL_CLASSES(QXC_DECLARE_PROCESSOR_SYMBOL_CLASS)

// The classes by the kind they stand for.
struct taarch64symbolclasses {
  QXC_PROCESSOR_SYMBOL_CLASSES(QXC_NAME_PROCESSOR_SYMBOL_CLASS)
};

// Makes the class variables create (and load) the classes above where the
// symbol code has a class variable for the kind.
void install_cpu_symbol_classes();
// The unit initialisation: installs them, and has the symbol tables'
// initialisation install them again after it has reset the variables.
void symcpu_initialisation();

}  // namespace qxc
