// Export libraries.  For now every target gets the generic object.
#include "link/export.h"

#include "driver/messageout.h"

namespace qxc {

texportlib* active_export_library = nullptr;

void create_export_library() { active_export_library = create<texportlib>(); }

void free_export_library() { free_and_nil(active_export_library); }

void texportlib::export_variable(const std::string& assembler_name) { exported_variables.push_back(assembler_name); }

void export_symbol_name(const std::string& assembler_name) {
  if (active_export_library == nullptr) report_internal_error(2026122842);  // no export library is active
  active_export_library->export_variable(assembler_name);
}

}  // namespace qxc
