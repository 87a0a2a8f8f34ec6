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

  // The module whose exports are written (its name as written), and a
  // library's initialisation and exit routines; the per-target writers use them.
  virtual void prepare_exports(const std::string& module_name) { exports_module_name = module_name; }
  virtual void set_library_init_routine(const std::string& name) { library_init_routine = name; }
  virtual void set_library_exit_routine(const std::string& name) { library_exit_routine = name; }
  std::string exports_module_name;
  std::string library_init_routine;
  std::string library_exit_routine;
};

// The object of the compilation, from create_export_library to free_export_library.
extern texportlib* active_export_library;

void create_export_library();
void free_export_library();

// Exports the assembler symbol as a variable through the active writer.
void export_symbol_name(const std::string& assembler_name);

}  // namespace qxc
