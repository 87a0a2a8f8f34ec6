// The PowerPC symbol and definition classes: subclasses of every symbol and
// definition kind that the symbol code creates through its class variables,
// which add nothing; and the analysis of records made only of floating-point
// values that the ELFv2 parameter manager asks.
//
// The processor symbol classes of `symbols/symcpuclasses.h` and their
// installation; `find_homogeneous_float_type`,
// `record_has_homogeneous_floats`.
#pragma once

#include "symbols/symcpuclasses.h"

namespace qxc::powerpc64 {

QXC_PROCESSOR_SYMBOL_CLASSES(QXC_DECLARE_PROCESSOR_SYMBOL_CLASS)

// The classes by the kind they stand for.
struct tppcsymbolclasses {
  QXC_PROCESSOR_SYMBOL_CLASSES(QXC_NAME_PROCESSOR_SYMBOL_CLASS)
};

// Makes the class variables create (and load) the classes above where the
// symbol code has a class variable for the kind.
void install_cpu_symbol_classes();
// The unit initialisation: installs them, and has the symbol tables'
// initialisation install them again after it has reset the variables.
void symcpu_initialisation();

// The floating-point type a type is made of: arrays (but the special ones)
// are looked through, a record is analysed by record_has_homogeneous_floats,
// a floating-point type is its own element; anything else fails.
bool find_homogeneous_float_type(tdef* def, tdef*& element);
// Whether every instance field of the record is (an array of, a record of)
// the one floating-point type, of which there is at least one; the number
// of values is not limited here.
bool record_has_homogeneous_floats(trecorddef* record, tdef*& element);

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::symcpu_initialisation;
}  // namespace qxc
