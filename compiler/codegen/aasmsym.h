// The instruction class between the processor-independent instruction and
// each processor's own: the base of every back end's `taicpu`.
//
// `tai_cpu_abstract_sym`, the instruction class every processor's `taicpu`
// derives from: records and resolves the stored reference of a local-variable
// operand's symbol (`local_symbol_ref`).
#pragma once

#include "codegen/aasmtai.h"

namespace qxc {

// Operands that name symbols of the symbol tables belong to this class: a
// local-variable operand is stored through the reference of its symbol.
// Register, reference and constant operands need no references.
class tai_cpu_abstract_sym : public tai_cpu_abstract {
  QXC_CLASS(tai_cpu_abstract_sym, tai_cpu_abstract)

  explicit tai_cpu_abstract_sym(TAsmOp opcode) : tai_cpu_abstract(opcode) {}
  tai_cpu_abstract_sym(const tai_cpu_abstract_sym& other) = default;
  TLinkedListItem* make_copy() const override { return create<tai_cpu_abstract_sym>(*this); }

  // A local-variable operand records the stored reference of its symbol in
  // the current module before writing, and takes its symbol back from that
  // reference after loading.
  void prepare_operand_references(toper& operand) override;
  void resolve_operand_references(toper& operand) override;
};

}  // namespace qxc
