// The OS/2 target unit: the import archive of the module, the linker's
// commands, and the unit's initialisation.
#include "targets/t_os2.h"

#include <string>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "modules/fmodule.h"
#include "targets/t_emx.h"
#include "targets/targetdescos2.h"

namespace qxc {

// One archive serves every import library of the active module. It is entered in
// other_static_libraries before it is built, and the contains_name test keeps a repeated call from
// entering it twice. Without an active module nothing is created.
void timportlibos2::generate_import_data() {
  tmodule* module = active_module;
  if (module == nullptr) return;
  const std::string archive_name = module->import_library_file_name;
  if (!module->other_static_libraries->contains_name(archive_name))
    module->other_static_libraries->add_name(archive_name, lf_always);
  TOS2ImportArchive archive(200504245, 200504246);
  try {
    archive.create_archive(archive_name);
    for (std::int32_t i = 0; i < module->import_libraries->item_count(); ++i) {
      auto* library = static_cast<TImportLibrary*>(module->import_libraries->item_at(i));
      // The module name loses its directory and extension, so "dll/KERNEL.DLL" gives "KERNEL".
      const std::string module_name = change_file_ext(extract_file_name(library->name_text().str()), "");
      for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j) {
        auto* imported = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
        const std::string name = imported->name_text().str();
        const std::string mangled = imported->mangled_name.str();
        // With module KERNEL and name Beep, ordinal 7 gives "Beep=KERNEL.7". Ordinal 0 with
        // mangled name "_Beep" and C prefix "_" gives "_Beep=KERNEL._Beep". Both kinds of member
        // are added under the mangled name.
        const std::string text = imported->ordinal != 0
                                     ? name + "=" + module_name + "." + std::to_string(imported->ordinal)
                                     : mangled + "=" + module_name + "." + target_system.c_prefix.str() + name;
        archive.add_import_member(mangled, text);
      }
    }
    archive.close_archive();
  } catch (...) {
    // An EInOutError from this second close is swallowed, so that the rethrow below still reports
    // the failure that ended the work.
    try {
      archive.close_archive();
    } catch (const EInOutError&) {
    }
    throw;
  }
}

const timportlib_class timportlibos2_record{timportlibos2::static_class(),
                                            []() -> timportlib* { return create<timportlibos2>(); }};

tlinkeros2::tlinkeros2() {
  shared_lib_files->allow_duplicates = true;
  static_lib_files->allow_duplicates = true;
}

void tlinkeros2::set_default_commands() {
  // ld writes $OUT, which emxbind then reads to make $EXE, so the order of the commands matters.
  exe_commands[0] = "ld $OPT -o $OUT @$RES";
  exe_commands[1] = "emxbind -b $STRIP $MAP $APPTYPE $RSRC -k$STACKKB -h1 -q -o $EXE $OUT -ai -s8";
  // The intermediate $OUT is deleted by a command of its own only when the host uses DOS scripts;
  // for other hosts the entry stays empty.
  exe_commands[2] = host_system.script_type == script_dos ? "del $OUT" : "";
}

bool tlinkeros2::make_executable() { return os2_make_executable(*this, true); }

const TLinker_class tlinkeros2_record{tlinkeros2::static_class(), []() -> TLinker* { return create<tlinkeros2>(); }};

void t_os2_initialisation() {
  // The registries get the addresses of the records, which works because these are namespace-scope
  // constants that live as long as the program.
  register_linker_class(ld_os2, &tlinkeros2_record);
  register_import_library_class(system_i386_OS2, &timportlibos2_record);
  add_target_to_registry(system_i386_OS2_info);
}

}  // namespace qxc
