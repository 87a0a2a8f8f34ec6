// The PowerPC64 instruction items and the processor's assembler support: the
// instruction class and the alignment item class, installed into the class
// variables through which processor-independent code makes such items.
#pragma once

#include "codegen/aasmsym.h"

namespace qxc {

// An instruction.  The instruction model adds its operand forms and answers
// the questions about operand access.
class taicpu : public tai_cpu_abstract_sym {
  QXC_CLASS(taicpu, tai_cpu_abstract_sym)

  explicit taicpu(TAsmOp opcode) : tai_cpu_abstract_sym(opcode) {}
  taicpu(const taicpu& other) = default;
  static tai_cpu_abstract* create_with_opcode(TAsmOp opcode) { return create<taicpu>(opcode); }
  TLinkedListItem* make_copy() const override { return create<taicpu>(*this); }
};
extern const tai_cpu_class taicpu_record;
extern const tai_class taicpu_item_record;

// An alignment item; the code alignment patterns come with the instruction model.
class tai_align : public tai_align_abstract {
  QXC_CLASS(tai_align, tai_align_abstract)

  tai_align(std::uint8_t a, std::uint8_t fill, bool use_fill) : tai_align_abstract(a, fill, use_fill) {}
  tai_align(const tai_align& other) = default;
  static tai_align_abstract* create_with_alignment(std::uint8_t a) { return create<tai_align>(a, 0, false); }
  static tai_align_abstract* create_with_alignment_and_fill(std::uint8_t a, std::uint8_t fill) {
    return create<tai_align>(a, fill, true);
  }
  static tai_align_abstract* create_with_zero_fill(std::uint8_t a) { return create<tai_align>(a, 0, true); }
  TLinkedListItem* make_copy() const override { return create<tai_align>(*this); }
};
extern const tai_align_class tai_align_record;
extern const tai_class tai_align_item_record;

// Stores the processor's item classes into the class variables; the item
// class table takes their stored-item classes when the parser starts.
void aasmcpu_initialisation();

// Start-up and shutdown of the processor's assembler support, called by the
// compile entry after the linker object exists and at shutdown.
void init_processor_assembler();
void done_processor_assembler();

}  // namespace qxc
