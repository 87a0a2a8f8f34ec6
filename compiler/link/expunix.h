// The export writer of the Unix-like targets: a sorted export list,
// forwarding routines for names that differ from the routine's own, and
// the names for the linker's version script.
//
// `texportlibunix`: the module's export list (`tmodule.export_list`) in byte
// order of name, indexed exports refused (03163), duplicates (03008); the
// export table with global forwarding routines for names no routine
// definition carries and the refused renamed variables (03247);
// `exported_names`, the names of the linker's version script;
// `make_export_code_generators`, the back end's generator factory for a table
// written outside a routine.
//
// Beyond the rule of link/ the export writers (export, expunix) include
// symbols/, codegen/ and modules/fmodule.h: the exported symbols, the
// forwarding routines, the module's export list.
#pragma once

#include "link/export.h"

namespace qxc {

class texportlibunix : public texportlib {
  QXC_CLASS(texportlibunix, texportlib)

  // The names the linker script exports (no duplicates), owned.  After
  // generate_export_table they stand in descending order of the export list.
  TCmdStrList* exported_names;

  texportlibunix();
  ~texportlibunix() override;

  // Keeps the module name; nothing to report on these targets.
  void prepare_exports(const std::string& module_name) override;
  // 03163 for an indexed entry; otherwise the entry joins the current
  // module's export list in ascending order of name (03008 for a duplicate).
  void export_routine(texported_item* item) override;
  void export_variable(texported_item* item) override;
  // Forwarding routines for export names that no routine definition carries,
  // and exported_names.
  void generate_export_table() override;
};
extern const texportlib_class texportlibunix_record;

// How the back end makes its code generators when the export table is
// written outside a routine; nil in a build without a code generator.
extern void (*make_export_code_generators)();

}  // namespace qxc
