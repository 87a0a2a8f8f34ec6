// The assembler driver.
#include "output/assemble.h"

#include "driver/messageout.h"
#include "driver/msgidx.h"

namespace qxc {

void generate_module_object(bool smart) {
  const TAssembler_class* cls = assembler_classes[target_assembler.id];
  if (cls == nullptr) {
    emit_message(asmw_f_selected_assembler_output_not);
    return;
  }
  TAssembler* back_end = cls->create_for_module(target_assembler, smart);
  try {
    back_end->produce_object_file();
  } catch (...) {
    free_object(back_end);
    throw;
  }
  free_object(back_end);
}

}  // namespace qxc
