// Export libraries: the per-target writer of the exports of a module.
#pragma once

#include <string>
#include <vector>

#include "driver/pasbase.h"

namespace qxc {

class texportlib : public TObject {
  QXC_CLASS(texportlib, TObject)

  bool not_supported_reported = false;  // the once-only report was given
  bool allow_duplicate_exports = false;

  // Exports an assembler symbol as a variable.  The generic writer keeps
  // the names in order; the per-target writers come later.
  virtual void export_variable(const std::string& assembler_name);
  std::vector<std::string> exported_variables;
};

// The object of the compilation, from create_export_library to free_export_library.
extern texportlib* active_export_library;

void create_export_library();
void free_export_library();

// Exports the assembler symbol as a variable through the active writer.
void export_symbol_name(const std::string& assembler_name);

}  // namespace qxc
