// The low-level code generator: for now only the door through which new
// virtual registers are obtained and processor registers are claimed.
#pragma once

#include <cstdint>

#include "codegen/cgbase.h"
#include "driver/pasbase.h"

namespace qxc {

class TAsmList;

// Until the register allocators exist, new registers are numbered per
// register type from the processor's first virtual number upwards, and the
// claimed processor registers are kept as one set per register type.
class tcg : public TObject {
  QXC_CLASS(tcg, TObject)

  tcg();

  // A new virtual register of the size's sub-register.
  virtual TRegister new_integer_register(TAsmList* list, TCgSize size);
  virtual TRegister new_address_register(TAsmList* list, TCgSize size);
  virtual TRegister new_fpu_register(TAsmList* list, TCgSize size);
  virtual TRegister new_mm_register(TAsmList* list, TCgSize size);
  // Claims a processor register for the code being generated, and gives it
  // back.
  virtual void reserve_cpu_register(TAsmList* list, TRegister r);
  virtual void release_cpu_register(TAsmList* list, TRegister r);

  // Whether the processor register (type and super-register) is claimed.
  bool is_reserved(TRegister r) const;

 private:
  TRegister new_virtual_register(TRegisterType type, TCgSize size);

  std::uint16_t next_virtual_[TRegisterType_count];
  tcpuregisterset reserved_[TRegisterType_count];
};

// The low-level code generator of the routine body being compiled; nil
// between bodies.
extern tcg* current_cg;

}  // namespace qxc
