// The AArch64 spill instructions that the register allocator inserts: the
// reload of a spilled register from its frame temporary and the store into it.
//
// `spilling_create_load`/`_store`: `ldur`/`stur` for small offsets without
// index, else `ldr`/`str`, with the size and offset checks.
#pragma once

#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"

namespace qxc {

tai_cpu_abstract* spilling_create_load(const treference& ref, TRegister r);
tai_cpu_abstract* spilling_create_store(TRegister r, const treference& ref);

// Installs them as the allocator's spill instructions.
void aasmcpu_spill_initialisation();

}  // namespace qxc
