// The PowerPC spill instructions that the register allocator inserts: the
// reload of a spilled register from its frame temporary and the store into it.
//
// `create_spill_load`/`_store`: `ld`/`std` and `lfd`/`stfd`, installed as the
// allocator's `spill_instruction_class`.
#pragma once

#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"

namespace qxc::powerpc64 {

// ld or lfd (the 8-byte forms whatever the register holds); a register of
// another type is internal error 2005123101.
tai_cpu_abstract* create_spill_load(const treference& ref, TRegister r);
// std or stfd; internal error 2005123102 for another type.
tai_cpu_abstract* create_spill_store(TRegister r, const treference& ref);

// Installs them as the allocator's spill instructions.
void aasmcpu_spill_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::aasmcpu_spill_initialisation;
}  // namespace qxc
