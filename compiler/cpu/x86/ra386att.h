// The i386 inline-assembler reader in AT&T syntax and its registration
// under the modes "ATT" and "STANDARD".
//
// The AT&T reader `tx86attreader` over `tattreader` (`ti386attreader` adds
// nothing): the opcode table with the first of opcodes that share a name,
// mnemonics with the 13 suffixes and the condition families cmov, j and set,
// registers after "%" with `%st(n)` (07064, 07063) and "%" before a digit as
// modulo, prefixes and segment overrides as instructions of their own (also
// on the instruction's line), operands (immediates,
// displacement(base,index,scale) with 07019, 07070, 07014, segment overrides
// 07071 and 07111, `*` targets 07049, local and Pascal labels, constants,
// type casts, variables with `-symbol` and `@GOT` (07014 on Darwin),
// `__HIGH`, `__RESULT`, `__SELF`, `__OLDEBP`, fields 07069, 07028), 07057
// (the fourth operand kept), 07054, the sized string instructions with
// operands in their generic form and their operands against (%esi) and (%edi)
// 07133, 07132, 07134; `Tx86attInstruction` (the suffix's size for the memory
// of vector instructions of several sizes); `ra386att_initialisation`
// registers the modes "ATT" and "STANDARD".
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
