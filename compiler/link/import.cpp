// Import libraries: the generic generator and the class registries.
#include "link/import.h"

#include "driver/messageout.h"

namespace qxc {

// Picks the import-library generator of a compilation: registered classes sit in a table indexed
// by system, create_import_library instantiates the target's entry or the generic one, and
// free_import_library ends that object.
timportlib* active_import_library = nullptr;
const timportlib_class* import_library_classes[tsystem_count] = {};
const TDLLScanner_class* dll_scanner_classes[tsystem_count] = {};

namespace {
timportlib* create_generic_import_library() { return create<timportlib>(); }
}  // namespace

const timportlib_class timportlib_record = {timportlib::static_class(), &create_generic_import_library};

void timportlib::report_not_supported() {
  // The flag lives in the object, so a newly created generator reports again.
  if (not_supported_reported) return;
  not_supported_reported = true;
  emit_message(exec_e_creation_dynamic_shared_libraries);
}

void timportlib::generate_import_data() { report_not_supported(); }

// Keeps only the pointer, so the class record must outlive the table entry; system indexes the
// array unchecked.
void register_import_library_class(tsystem system, const timportlib_class* import_class) {
  import_library_classes[system] = import_class;
}

void register_dll_scanner_class(tsystem system, const TDLLScanner_class* scanner_class) {
  dll_scanner_classes[system] = scanner_class;
}

void create_import_library() {
  const timportlib_class* cls = import_library_classes[target_system.system];
  if (cls == nullptr) cls = &timportlib_record;
  active_import_library = cls->create();
}

void free_import_library() { free_and_nil(active_import_library); }

}  // namespace qxc
