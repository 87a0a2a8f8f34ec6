// The instruction class between the processor-independent instruction and
// each processor's own: the base of every back end's `taicpu`.
#pragma once

#include "codegen/aasmtai.h"

namespace qxc {

// Operands that name symbols of the symbol tables belong to this class: a
// local-variable operand is to be stored through the reference of its
// symbol.  Register, reference and constant operands are stored as the
// base class stores them.
class tai_cpu_abstract_sym : public tai_cpu_abstract {
  QXC_CLASS(tai_cpu_abstract_sym, tai_cpu_abstract)

  explicit tai_cpu_abstract_sym(TAsmOp opcode) : tai_cpu_abstract(opcode) {}
  tai_cpu_abstract_sym(const tai_cpu_abstract_sym& other) = default;
  TLinkedListItem* make_copy() const override { return create<tai_cpu_abstract_sym>(*this); }
};

}  // namespace qxc
