// Export libraries: the per-target writer of the exports of a module.
#pragma once

#include "driver/pasbase.h"

namespace qxc {

class texportlib : public TObject {
  QXC_CLASS(texportlib, TObject)

  bool not_supported_reported = false;  // the once-only report was given
  bool allow_duplicate_exports = false;
};

// The object of the compilation, from create_export_library to free_export_library.
extern texportlib* active_export_library;

void create_export_library();
void free_export_library();

}  // namespace qxc
