// The i386 pair generator: 64-bit operations whose low half carries into
// the high half (add/adc, sub/sbb, neg/sbb), shifts across the halves, and
// the forms that operate on memory directly.
//
// `tcg64f386`, the i386 pair generator (part of the i386 code generator unit,
// beside `tcg386`): add/adc, sub/sbb and neg/sbb with the flags register
// marked held, `x86_64bit_opcode_pair`, shifts by cl with both branches (ecx
// reserved), constant shifts by processor and size optimisation, the memory
// forms in place (complement and negation ignore the source pair).
#pragma once

#include <cstdint>

#include "cpu/x86/cg64f32.h"

namespace qxc {

class tcg64f386 : public tcg64f32 {
  QXC_CLASS(tcg64f386, tcg64f32)

  // Not for shifts, multiplications or divisions (200203241).
  void operation_reference_register_pair(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                         tregister64 pair) override;
  // Shifts take their count from the source's low register, through cl.
  void operation_register_pair_register_pair(TAsmList* list, topcg op, TCgSize size, tregister64 source,
                                             tregister64 destination) override;
  // Complement and negation of memory ignore the source pair.
  void operation_register_pair_reference(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                         const treference& ref) override;
  void operation_constant_register_pair(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                        tregister64 pair) override;
  void operation_constant_reference(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                    const treference& ref) override;
};

// The instructions of the low and high halves of an operation
// (200203241 for an operation that has none).
void x86_64bit_opcode_pair(topcg op, TAsmOp& low, TAsmOp& high);

}  // namespace qxc
