// The linker driver.  For now every target gets the base linker.
#include "link/link.h"

namespace qxc {

TLinker* active_linker = nullptr;

void create_target_linker() { active_linker = create<TLinker>(); }

void free_target_linker() { free_and_nil(active_linker); }

}  // namespace qxc
