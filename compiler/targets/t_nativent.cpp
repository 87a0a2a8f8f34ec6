// The native NT target unit: the internal linker's entry points, the import
// and export classes and the target description.
#include "targets/t_nativent.h"

#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/systems.h"
#include "targets/targetdescnativent.h"

namespace qxc {

const timportlib_class TImportLibNativeNT_record{TImportLibNativeNT::static_class(),
                                                 []() -> timportlib* { return create<TImportLibNativeNT>(); }};
const texportlib_class TExportLibNativeNT_record{TExportLibNativeNT::static_class(),
                                                 []() -> texportlib* { return create<TExportLibNativeNT>(); }};

// A library is a driver when the application type is native; a native
// program starts at the process entry.  The library line was written once
// by the script already.
void TInternalLinkerNativeNT::add_entry_name() {
  if (is_shared_library)
    link_script->append_string(app_type == app_native ? "ENTRYNAME _NtDriverEntry" : "ENTRYNAME _DLLMainStartup");
  else
    link_script->append_string("ENTRYNAME _NtProcessStartup");
}

const TLinker_class TInternalLinkerNativeNT_record{TInternalLinkerNativeNT::static_class(),
                                                   []() -> TLinker* { return create<TInternalLinkerNativeNT>(); }};

void t_nativent_initialisation() {
  register_linker_class(ld_int_nativent, &TInternalLinkerNativeNT_record);
  register_import_library_class(system_i386_nativent, &TImportLibNativeNT_record);
  register_export_library_class(system_i386_nativent, &TExportLibNativeNT_record);
  add_target_to_registry(system_i386_nativent_info);
}

}  // namespace qxc
