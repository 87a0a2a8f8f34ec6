// The i386 reader of Intel-syntax assembler blocks and its registration as
// the inline-assembler mode "INTEL".
//
// `ti386intreader`, and `ra386int_initialisation`, which registers it as the
// inline-assembler mode "INTEL".
#pragma once

#include "cpu/x86/rax86int.h"

namespace qxc {

class ti386intreader : public tx86intreader {
  QXC_CLASS(ti386intreader, tx86intreader)
};

extern const tbaseasmreader_class ti386intreader_record;

// Enters the mode "INTEL" with the reader.
void ra386int_initialisation();

}  // namespace qxc
