// Import libraries.  For now every target gets the generic object.
#include "link/import.h"

namespace qxc {

timportlib* active_import_library = nullptr;

void create_import_library() { active_import_library = create<timportlib>(); }

void free_import_library() { free_and_nil(active_import_library); }

}  // namespace qxc
