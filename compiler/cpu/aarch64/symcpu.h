// The AArch64 symbol and definition classes: subclasses of every symbol and
// definition kind that the symbol code creates through its class variables,
// so that the back end can add to them; they add nothing yet.
//
// The 34 processor symbol and definition classes (`tcpuprocdef`,
// `tcpuparavarsym`, ...) of `symbols/symcpuclasses.h`, which add nothing yet;
// `install_cpu_symbol_classes` puts them into the class variables, and
// `symcpu_initialisation` also makes it `back_end_symbol_class_installer`,
// which `symtable_init` runs after resetting the variables.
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
