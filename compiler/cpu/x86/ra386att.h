// The i386 inline-assembler reader in AT&T syntax and its registration
// under the modes "ATT" and "STANDARD".
#pragma once

#include "cpu/x86/rax86att.h"

namespace qxc {

class ti386attreader : public tx86attreader {
  QXC_CLASS(ti386attreader, tx86attreader)
};

extern const tbaseasmreader_class ti386attreader_record;

// Enters the modes "ATT" and "STANDARD" (in that order) with the reader.
void ra386att_initialisation();

}  // namespace qxc
