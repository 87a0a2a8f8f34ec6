// Import libraries: the per-target generator of the import data of a module.
#pragma once

#include "driver/pasbase.h"

namespace qxc {

class timportlib : public TObject {
  QXC_CLASS(timportlib, TObject)

  bool not_supported_reported = false;  // the once-only report was given
};

// The object of the compilation, from create_import_library to free_import_library.
extern timportlib* active_import_library;

void create_import_library();
void free_import_library();

}  // namespace qxc
