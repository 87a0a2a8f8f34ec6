// The optimiser object that works on one block of an assembler list, with
// the per-instruction hooks of its passes.  It builds on the back end's
// register queries where the back end has them.
#pragma once

#include "codegen/aasmdata.h"
#include "optimise/aoptbase.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aoptcpub.h"
#elif defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/aoptcpub.h"
#endif

namespace qxc {

#if defined(QXC_CPU_AARCH64)
using TAOptObjParent = TAoptBaseCpu;
#elif defined(QXC_CPU_POWERPC64)
using TAOptObjParent = powerpc64::TAoptBaseCpu;
#else
using TAOptObjParent = TAoptBase;
#endif

class TAOptObj : public TAOptObjParent {
  QXC_CLASS(TAOptObj, TAOptObjParent)

  explicit TAOptObj(TAsmList* list) : asm_list(list) {}

  // The main-pass hook: gets the current item, may change the list and move
  // the item, and answers whether it changed something.
  virtual bool main_pass_instruction(tai*& p);

  TAsmList* asm_list;
};

}  // namespace qxc
