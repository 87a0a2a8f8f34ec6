// The linker driver: the one linker object of a compilation.
#pragma once

#include "driver/pasbase.h"

namespace qxc {

// The base of every linker; on its own it produces nothing.
class TLinker : public TObject {
  QXC_CLASS(TLinker, TObject)
};

// The linker of the compilation, from create_target_linker to free_target_linker.
extern TLinker* active_linker;

void create_target_linker();
void free_target_linker();

}  // namespace qxc
