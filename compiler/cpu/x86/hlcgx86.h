// The x86 part of the type-aware code generator: jumps to named routines
// through their global symbol, and a floating-point result that was never
// assigned left on the x87 stack as 0.0.
#pragma once

#include "codegen/hlcg2ll.h"

namespace qxc {

class thlcgx86 : public thlcg2ll {
  QXC_CLASS(thlcgx86, thlcg2ll)

  // A jmp to the global function symbol (PIC form where the target needs
  // it); i386 Darwin as the base.
  void jump_to_symbol(TAsmList* list, const shortstring& name) override;
  void result_never_assigned_hook(TAsmList* list, tprocdef* pd, tdef* result_def, const TCGPara& result) override;
};

}  // namespace qxc
