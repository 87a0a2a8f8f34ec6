// The x86 spill instructions that the register allocator inserts: the
// reload of a spilled register from its frame temporary and the store into it.
//
// The spill load and store
// `create_spill_load_instruction`/`_store_instruction`: mov of the register's
// size (a high byte one above its slot), movq/movss/movsd or their VEX forms
// with AVX for vector registers.
#pragma once

#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"

namespace qxc {

tai_cpu_abstract* create_spill_load_instruction(const treference& ref, TRegister r);
tai_cpu_abstract* create_spill_store_instruction(TRegister r, const treference& ref);

// Installs them as the allocator's spill instructions.
void aasmcpu_spill_initialisation();

}  // namespace qxc
