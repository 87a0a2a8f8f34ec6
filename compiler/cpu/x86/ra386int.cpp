// The i386 Intel-syntax reader: the x86 reader as it is, under the mode
// "INTEL".
#include "cpu/x86/ra386int.h"

#include "driver/systems.h"

namespace qxc {

const tbaseasmreader_class ti386intreader_record{ti386intreader::static_class(),
                                                 []() -> tbaseasmreader* { return create<ti386intreader>(); }};

void ra386int_initialisation() {
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_i386_intel, "INTEL", &ti386intreader_record});
}

}  // namespace qxc
