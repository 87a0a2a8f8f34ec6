// The register and list queries of the assembler-list optimiser, which a
// back end overrides where it knows better.
#pragma once

#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "driver/pasbase.h"

namespace qxc {

class TAoptBase : public TObject {
  QXC_CLASS(TAoptBase, TObject)

  // Whether the item may write the register; without knowledge of the
  // processor every item may.
  virtual bool instruction_writes_register(TRegister r, const tai* item) const;
};

}  // namespace qxc
