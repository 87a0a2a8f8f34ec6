// Export libraries.  For now every target gets the generic object.
#include "link/export.h"

namespace qxc {

texportlib* active_export_library = nullptr;

void create_export_library() { active_export_library = create<texportlib>(); }

void free_export_library() { free_and_nil(active_export_library); }

}  // namespace qxc
