// The 128-bit pair generator of the 64-bit compilers: values in two 64-bit
// registers, handled through the current low-level code generator.
//
// `tcg128`, the 128-bit pair generator of the 64-bit compilers, and
// `current_cg128`.
#pragma once

#include "codegen/cgbase.h"
#include "driver/pasbase.h"

namespace qxc {

class TAsmList;
class TCGPara;

#if !defined(QXC_CPU_I386)
class tcg128 : public TObject {
  QXC_CLASS(tcg128, TObject)

  virtual void move_register_pair(TAsmList* list, tregister128 source, tregister128 destination);
  virtual void store_register_pair_to_reference(TAsmList* list, tregister128 pair, const treference& ref);
  virtual void load_reference_to_register_pair(TAsmList* list, const treference& ref, tregister128 pair);
  virtual void store_register_pair_location_to_reference(TAsmList* list, const tlocation& loc,
                                                         const treference& ref);
  virtual void store_register_pair_to_location(TAsmList* list, tregister128 pair, const tlocation& loc);
  virtual void load_constant_to_register_pair(TAsmList* list, aint low, aint high, tregister128 pair);
  virtual void load_register_pair_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location);
};

// The pair generator of the routine body being compiled; nil between bodies.
extern tcg128* current_cg128;
#endif

}  // namespace qxc
