// Export libraries: one entry of an exports clause, the per-target writer of
// a module's exports with its registry, and the helpers the exports reader calls.
//
// `texported_item` (one export entry), `texportlib` (the generic writer:
// exporting or writing the table reports 09019 once; `prepare_exports` only
// keeps the module name; the library's initialisation and exit routine names;
// `report_duplicate_export`, 03008), the registry of export-library classes,
// the compilation's `active_export_library`, and the helpers of the exports
// reader (`export_routine_by_name`, `export_variable_by_name`,
// `export_name_only`, `export_routine_names`, `export_all_routine_names`,
// `export_symbol_name`).
//
// Beyond the rule of link/ the export writers (export, expunix) include
// symbols/, codegen/ and modules/fmodule.h: the exported symbols, the
// forwarding routines, the module's export list.
#pragma once

#include <cstdint>
#include <string>

#include "driver/classes/cclasses.h"
#include "driver/enumset.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "driver/systems.h"

namespace qxc {

class TAsmList;  // codegen/aasmdata.h
class tsym;      // symbols/symbase.h
class tprocsym;  // symbols/symsym.h
class tprocdef;  // symbols/symdef.h

enum texportoption : std::uint8_t { eo_resident, eo_index, eo_name, eo_no_sym_name };
using texportoptions = enumset<texportoption, 4>;

// One export entry.
class texported_item : public TLinkedListItem {
  QXC_CLASS(texported_item, TLinkedListItem)

  tsym* symbol = nullptr;  // a routine or variable symbol; nil for a name-only export (not owned)
  std::int32_t index = -1;  // -1: none
  pshortstring name;        // nil until set
  texportoptions options;
  bool is_variable = false;
};

// The generic writer: exporting and writing the table report 09019 once.  The export operations take the item over (freeing it when they do
// not keep it).
class texportlib : public TObject {
  QXC_CLASS(texportlib, TObject)

  bool not_supported_reported = false;  // 09019 has been given
  bool allow_duplicate_exports = false;
  shortstring init_routine_name;
  shortstring exit_routine_name;
  // The name of the module whose exports are written, as written.
  std::string exports_module_name;

  virtual void prepare_exports(const std::string& module_name);
  virtual void export_routine(texported_item* item);
  virtual void export_variable(texported_item* item);
  virtual void generate_export_table();
  // The list is where a target writer adds data for the routine.
  virtual void set_library_init_routine(TAsmList* list, const std::string& name);
  virtual void set_library_exit_routine(TAsmList* list, const std::string& name);

  // 03008 with the name, unless duplicates are allowed.
  void report_duplicate_export(const std::string& name);

 protected:
  // 09019 the first time on this object.
  void report_not_supported();
};

struct texportlib_class {
  const TClassInfo* info;
  texportlib* (*create)();
};
extern const texportlib_class texportlib_record;

// The registry, by system; nil where nothing is registered.
extern const texportlib_class* export_library_classes[tsystem_count];
void register_export_library_class(tsystem system, const texportlib_class* export_class);

// The object of the compilation, from create_export_library to free_export_library.
extern texportlib* active_export_library;

// The class registered for the target's system, else the generic one.
void create_export_library();
void free_export_library();

// Helpers of the exports reader; all go through active_export_library.
void export_routine_by_name(tsym* symbol, const shortstring& name, std::int32_t index, texportoptions options);
void export_variable_by_name(tsym* symbol, const shortstring& name, std::int32_t index, texportoptions options);
void export_name_only(const shortstring& name, texportoptions options);
// The routine's assembler name, then each alias name that differs from it.
void export_routine_names(tsym* symbol, tprocdef* routine, texportoptions options);
// export_routine_names for every routine definition of the symbol, in order.
void export_all_routine_names(tprocsym* symbol, texportoptions options);

// Exports the assembler symbol as a variable (by name only).
void export_symbol_name(const std::string& assembler_name);

}  // namespace qxc
