// The x86 instruction and alignment item classes and their installation.
#include "cpu/x86/aasmcpu.h"

namespace qxc {

const tai_class taicpu_item_record = {taicpu::static_class(), [](taitype kind, Tcompilerqxufile& file) {
  return finish_loading_item(create<taicpu>(A_NONE), kind, file);
}};

const tai_class tai_align_item_record = {tai_align::static_class(), [](taitype kind, Tcompilerqxufile& file) {
  return finish_loading_item(create<tai_align>(1, 0, false), kind, file);
}};

const tai_cpu_class taicpu_record = {taicpu::static_class(), &taicpu::create_with_opcode,
                                     &taicpu_item_record};

const tai_align_class tai_align_record = {tai_align::static_class(), &tai_align::create_with_alignment,
                                          &tai_align::create_with_alignment_and_fill,
                                          &tai_align::create_with_zero_fill, &tai_align_item_record};

void aasmcpu_initialisation() {
  instruction_item_class = &taicpu_record;
  alignment_item_class = &tai_align_record;
}

// Nothing to set up or free yet.
void init_processor_assembler() {}

void done_processor_assembler() {}

}  // namespace qxc
