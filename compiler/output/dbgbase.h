// The debug-information writer base, the registry of the writers of each
// debug format and the writer of each module.
//
// `TDebugInfo`, the debug-information writer base: the per-kind operations a
// format overrides (the base writes nothing, a class reference as the pointer
// to the internal VMT record), `append_definition` and `append_symbol` (once
// each, generic types never, a self-referring type stopped by its writing
// state, internal errors 200601281 and 200601242), the table walks
// (`write_symtable_definitions` repeated until no used definition is left,
// `write_symtable_symbols`, `write_parameter_symbols`,
// `write_symtable_routines`) with their "Defs"/"Syms" comments, the queue
// `write_queued_definitions` (a postponed object waits for its parent), the
// used-unit walk (`reset_unit_type_info`, `write_used_unit_type_info` through
// `tmodule.debug_info_handled`, package units skipped); its class reference
// `TDebugInfo_class` (registered for `dbg_none` as "NONE" by
// `dbgbase_initialisation`, which also lets every new module create the
// writer of the current format, none when the format has no class),
// `current_debug_info`, `create_module_debug_info` and
// `free_module_debug_info`.
#pragma once

#include "driver/pasbase.h"
#include "driver/systems.h"

namespace qxc {

class tmodule;
class TAsmList;
class TKZObjectList;
class TSymtable;
class tparalist;
class tdef;
class tsym;
class torddef;
class tfloatdef;
class tfiledef;
class tenumdef;
class tarraydef;
class trecorddef;
class tobjectdef;
class tclassrefdef;
class tpointerdef;
class tstringdef;
class tprocvardef;
class tvariantdef;
class tsetdef;
class tformaldef;
class tundefineddef;
class tprocdef;
class tstaticvarsym;
class tparavarsym;
class tlocalvarsym;
class tfieldvarsym;
class tunitsym;
class tconstsym;
class ttypesym;
class tlabelsym;
class tabsolutevarsym;
class tpropertysym;

// The base writer: it knows no format and writes nothing.  It walks symbol
// tables in a fixed order, keeps the writing state of every definition and
// symbol, and hands each of them to the operation of its kind, which a
// format overrides.
class TDebugInfo : public TObject {
  QXC_CLASS(TDebugInfo, TObject)

  TDebugInfo() = default;

  // Definitions given debug labels or written for this module, set back to
  // dbg_state_unused at its end; and the definitions still to be written.
  // Neither owns its definitions; a format creates and frees both.
  TKZObjectList* labelled_defs = nullptr;
  TKZObjectList* defs_to_write = nullptr;

  // The per-kind operations; the base writes nothing.
  virtual void begin_def_entry(TAsmList* /*list*/, tdef* /*def*/) {}
  virtual void end_def_entry(TAsmList* /*list*/, tdef* /*def*/) {}
  virtual void append_orddef(TAsmList* /*list*/, torddef* /*def*/) {}
  virtual void append_floatdef(TAsmList* /*list*/, tfloatdef* /*def*/) {}
  virtual void append_filedef(TAsmList* /*list*/, tfiledef* /*def*/) {}
  virtual void append_enumdef(TAsmList* /*list*/, tenumdef* /*def*/) {}
  virtual void append_arraydef(TAsmList* /*list*/, tarraydef* /*def*/) {}
  virtual void append_recorddef(TAsmList* /*list*/, trecorddef* /*def*/) {}
  virtual void append_objectdef(TAsmList* /*list*/, tobjectdef* /*def*/) {}
  // A class reference is described as the pointer to the internal
  // virtual-method-table record.
  virtual void append_classrefdef(TAsmList* list, tclassrefdef* def);
  virtual void append_pointerdef(TAsmList* /*list*/, tpointerdef* /*def*/) {}
  virtual void append_stringdef(TAsmList* /*list*/, tstringdef* /*def*/) {}
  virtual void append_procvardef(TAsmList* /*list*/, tprocvardef* /*def*/) {}
  virtual void append_variantdef(TAsmList* /*list*/, tvariantdef* /*def*/) {}
  virtual void append_setdef(TAsmList* /*list*/, tsetdef* /*def*/) {}
  virtual void append_formaldef(TAsmList* /*list*/, tformaldef* /*def*/) {}
  virtual void append_undefineddef(TAsmList* /*list*/, tundefineddef* /*def*/) {}
  virtual void append_procdef(TAsmList* /*list*/, tprocdef* /*def*/) {}
  virtual void begin_sym_entry(TAsmList* /*list*/, tsym* /*sym*/) {}
  virtual void end_sym_entry(TAsmList* /*list*/, tsym* /*sym*/) {}
  virtual void append_staticvarsym(TAsmList* /*list*/, tstaticvarsym* /*sym*/) {}
  virtual void append_paravarsym(TAsmList* /*list*/, tparavarsym* /*sym*/) {}
  virtual void append_localvarsym(TAsmList* /*list*/, tlocalvarsym* /*sym*/) {}
  virtual void append_field_symbol(TAsmList* /*list*/, tfieldvarsym* /*sym*/) {}
  virtual void append_unitsym(TAsmList* /*list*/, tunitsym* /*sym*/) {}
  virtual void append_constsym(TAsmList* /*list*/, tconstsym* /*sym*/) {}
  virtual void append_typesym(TAsmList* /*list*/, ttypesym* /*sym*/) {}
  virtual void append_labelsym(TAsmList* /*list*/, tlabelsym* /*sym*/) {}
  virtual void append_absolutevarsym(TAsmList* /*list*/, tabsolutevarsym* /*sym*/) {}
  virtual void append_propertysym(TAsmList* /*list*/, tpropertysym* /*sym*/) {}

  // The module-level operations the module compiler and the routine driver
  // call; the base writes nothing.
  virtual void write_module_debug_info() {}
  virtual void write_module_markers_and_line_header() {}
  virtual void append_routine_line_info(TAsmList* /*code*/) {}
  virtual void reference_used_unit_sections(TAsmList* /*list*/) {}

  // Writes one definition once: generic ones never, one that refers to
  // itself stops at its writing state; a format's begin_def_entry may
  // postpone it by queueing it.  Internal error 200601281 for a kind
  // without a writer.
  void append_definition(TAsmList* list, tdef* def);
  // Writes one symbol once; internal error 200601242 for a kind without a
  // writer (fields are written by their record or object).
  void append_symbol(TAsmList* list, tsym* sym);
  // The used and queued definitions of the table, walked again until a
  // walk finds none.
  void write_symtable_definitions(TAsmList* list, TSymtable* table);
  // The table's symbols but the hidden, written, generic dummy ones and
  // the type symbols of generic types.
  void write_symtable_symbols(TAsmList* list, TSymtable* table);
  // The visible parameters, written afresh each time.
  void write_parameter_symbols(TAsmList* list, tparalist* parameters);
  // The routines of the table, of its records and objects and of the
  // routines' own local tables.
  void write_symtable_routines(TAsmList* list, TSymtable* table);
  // Empties defs_to_write; a queued object waits for its parent.
  void write_queued_definitions(TAsmList* list);
  // Clears the handled mark of every loaded module.
  void reset_unit_type_info();
  // The interface definitions of the units the module uses, depth first,
  // each unit once; units of packages are left out.
  void write_used_unit_type_info(TAsmList* list, tmodule* module);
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

// Unit initialisation: registers the base writer for dbg_none ("NONE") and
// lets every new module create the writer of the current debug format (none
// when the format has no writer).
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
