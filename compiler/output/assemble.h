// The assembler driver: turns the current module's assembler lists into an
// object file through the back end registered for the target's assembler.
#pragma once

#include "driver/pasbase.h"
#include "driver/systems.h"

namespace qxc {

// The back end of one module's object output.
class TAssembler : public TObject {
  QXC_CLASS(TAssembler, TObject)

  TAssembler() = default;
  virtual void produce_object_file() = 0;
};

// The class reference of a back end (the registry, assembler_classes, is in
// driver/systems).
struct TAssembler_class {
  const TClassInfo* info;
  TAssembler* (*create_for_module)(const tasminfo& description, bool smart);
};

// Writes the current module's object file (a smart-linked library's pieces
// with `smart`); without a back end for the current assembler, fatal 08001.
void generate_module_object(bool smart);

}  // namespace qxc
