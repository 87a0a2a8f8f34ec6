// The i386 AT&T-syntax reader's class record and its registration under the
// modes "ATT" and "STANDARD".
#include "cpu/x86/ra386att.h"

namespace qxc {

const tbaseasmreader_class ti386attreader_record{ti386attreader::static_class(),
                                                 []() -> tbaseasmreader* { return create<ti386attreader>(); }};

void ra386att_initialisation() {
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_i386_att, "ATT", &ti386attreader_record});
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_standard, "STANDARD", &ti386attreader_record});
}

}  // namespace qxc
