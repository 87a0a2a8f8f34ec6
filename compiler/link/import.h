// Import libraries: the per-target generator of the import data of a module,
// and the registries of import-library and library-scanner classes.
//
// `timportlib` (the generic one reports 09019 once), `TDLLScanner`, the
// registries of import-library and library-scanner classes by system
// (`register_import_library_class`, `register_dll_scanner_class`) and the
// compilation's `active_import_library` (`create_import_library` takes the
// class registered for the target).
#pragma once

#include <string>

#include "driver/pasbase.h"
#include "driver/systems.h"

namespace qxc {

class timportlib : public TObject {
  QXC_CLASS(timportlib, TObject)

  bool not_supported_reported = false;  // 09019 has been given

  // Generates the import data of the current module's import libraries.
  // The generic object reports 09019 once and does nothing else.
  virtual void generate_import_data();

 protected:
  // 09019 the first time on this object.
  void report_not_supported();
};

struct timportlib_class {
  const TClassInfo* info;
  timportlib* (*create)();
};
extern const timportlib_class timportlib_record;

// Examines a shared library named in the source; targets without such a
// scanner register none.
class TDLLScanner : public TObject {
  QXC_CLASS(TDLLScanner, TObject)

  // False when the library cannot be used.
  virtual bool scan(const std::string& binary_name) = 0;
};

struct TDLLScanner_class {
  const TClassInfo* info;
  TDLLScanner* (*create)();
};

// The registries, by system; nil where nothing is registered.  A later
// registration replaces an earlier one.
extern const timportlib_class* import_library_classes[tsystem_count];
extern const TDLLScanner_class* dll_scanner_classes[tsystem_count];
void register_import_library_class(tsystem system, const timportlib_class* import_class);
void register_dll_scanner_class(tsystem system, const TDLLScanner_class* scanner_class);

// The object of the compilation, from create_import_library to free_import_library.
extern timportlib* active_import_library;

// The class registered for the target's system, else the generic one.
void create_import_library();
void free_import_library();

}  // namespace qxc
