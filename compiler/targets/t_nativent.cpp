// The native NT target unit: the import and export classes and the target
// description.
#include "targets/t_nativent.h"

#include "driver/systems.h"
#include "targets/targetdescnativent.h"

namespace qxc {

const timportlib_class TImportLibNativeNT_record{TImportLibNativeNT::static_class(),
                                                 []() -> timportlib* { return create<TImportLibNativeNT>(); }};
const texportlib_class TExportLibNativeNT_record{TExportLibNativeNT::static_class(),
                                                 []() -> texportlib* { return create<TExportLibNativeNT>(); }};

void t_nativent_initialisation() {
  register_import_library_class(system_i386_nativent, &TImportLibNativeNT_record);
  register_export_library_class(system_i386_nativent, &TExportLibNativeNT_record);
  add_target_to_registry(system_i386_nativent_info);
}

}  // namespace qxc
