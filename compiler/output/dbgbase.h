// The debug-information writer base, the registry of the writers of each
// debug format and the writer of each module.
#pragma once

#include "driver/pasbase.h"
#include "driver/systems.h"

namespace qxc {

class tmodule;
class TAsmList;

// The base writer: it knows no format and writes nothing.
class TDebugInfo : public TObject {
  QXC_CLASS(TDebugInfo, TObject)

  TDebugInfo() = default;

  virtual void write_module_debug_info() {}
  virtual void write_module_markers_and_line_header() {}
  virtual void reference_used_unit_sections(TAsmList* /*list*/) {}
};

// The class reference of a writer (the registry, debug_info_classes, is in
// driver/systems).
struct TDebugInfo_class {
  const TClassInfo* info;
  TDebugInfo* (*construct)();
};
extern const TDebugInfo_class TDebugInfo_record;

// The writer of the current module; nil without one.
extern TDebugInfo* current_debug_info;

// Unit initialisation: registers the base writer for dbg_none ("none").
void dbgbase_initialisation();

// The writer of the target's current debug format for the module (without a
// class: the fatal text "cg_f_debuginfo_output_not_supported"); with
// make_current it becomes current_debug_info, which must be nil.
void create_module_debug_info(tmodule* module, bool make_current);
// Frees the module's writer; `was_current` tells whether it was the current one.
void free_module_debug_info(tmodule* module, bool& was_current);

// No current writer (tests).
void reset_dbgbase_state();

}  // namespace qxc
