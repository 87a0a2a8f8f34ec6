// The Haiku target unit: its classes over the steps it shares with BeOS,
// and the unit's initialisation.
#include "targets/t_haiku.h"

#include "link/t_linux.h"
#include "targets/t_beos.h"
#include "targets/targetdeschaiku.h"

namespace qxc {

// The base construction comes first, so the shared step adds its directories to an object that is
// already set up.
void tlinkerhaiku::after_construction() {
  TExternalLinker::after_construction();
  beos_family_add_library_directories(true);
}

void tlinkerhaiku::set_default_commands() { beos_family_set_default_commands(*this); }

void tlinkerhaiku::init_startup_settings() {
  // Chosen by the kind of the current module: a library gets "si_dllc", anything else "si_c".
  sys_init_unit = module_is_library(linker_current_module()) ? "si_dllc" : "si_c";
}

bool tlinkerhaiku::make_executable() { return beos_family_make_executable(*this, true); }

bool tlinkerhaiku::make_shared_library() { return beos_family_make_shared_library(*this, true); }

const TLinker_class tlinkerhaiku_record{tlinkerhaiku::static_class(),
                                        []() -> TLinker* { return create<tlinkerhaiku>(); }};

// Nothing is generated for imports here; the imported libraries are handed to the link as shared
// libraries.
void timportlibhaiku::generate_import_data() { link_imported_libraries_as_shared(); }

const timportlib_class timportlibhaiku_record{timportlibhaiku::static_class(),
                                              []() -> timportlib* { return create<timportlibhaiku>(); }};

// Deliberately empty: exports need no preparation by module name, as each item goes through
// export_routine.
void texportlibhaiku::prepare_exports(const std::string& /*module_name*/) {}

void texportlibhaiku::export_routine(texported_item* item) { beos_family_export_routine(*this, item, "haiku"); }

void texportlibhaiku::export_variable(texported_item* item) {
  // The mark is set before the item is passed on, because from there a variable takes the same
  // path as a routine and the flag alone tells them apart.
  item->is_variable = true;
  export_routine(item);
}

void texportlibhaiku::generate_export_table() { beos_family_generate_export_table("haiku"); }

const texportlib_class texportlibhaiku_record{texportlibhaiku::static_class(),
                                              []() -> texportlib* { return create<texportlibhaiku>(); }};

void t_haiku_initialisation() {
  // The linker is registered under its own identifier, the import and export classes under the
  // target system's.
  register_linker_class(ld_haiku, &tlinkerhaiku_record);
  register_import_library_class(system_i386_haiku, &timportlibhaiku_record);
  register_export_library_class(system_i386_haiku, &texportlibhaiku_record);
  add_target_to_registry(system_i386_haiku_info);
}

}  // namespace qxc
