// The stabs debug-information writer: type numbers, the templates every
// stab text is built from, the descriptions of types, and the stabs of
// symbols, routines, lines and modules.  Each stab is a tai_stab item whose
// text is the operand of the assembler's .stabs, .stabn or .stabd
// directive; the assembler writers print it and the internal assemblers
// turn it into a .stab record.
//
// `TDebugInfoStabs`, the stabs writer registered as "STABS" (`-gs`) by
// `dbgstabs_initialisation` (i386 and PowerPC builds; the registers' stabs
// numbers through `stabs_register_number_hook`, which the start-up fills with
// the lookup of the back end's own table): `expand_stab_template` ("$$",
// "${variable}", "$1".."$9", a lone "$" dropped; 200509263, 200411152,
// 200802031) with the type and symbol variables, type numbers per module (a
// class owns two: its record part and its pointer) kept in the writer,
// `write_type_stab` (the description is not expanded again, so "$vf" reaches
// the debugger), the descriptions of every type kind with the dependencies
// written first and a class queued behind an ancestor being written; a class
// reference under its own number; `dbgstabs_syms.cpp`: variables, parameters
// (incoming slot and frame copy), constants with escaped strings, type names,
// labels, routine start and end stabs moved around the routine's code, line
// stabs (stabn relative to the function name, stabd with absolute addresses)
// with N_SOL for included files, the module's N_SO markers in
// DEBUGSTART/DEBUGEND sections, the al_stabs section with DEBUGINFO, and the
// "links" section of weak references to every unit's three markers.
//
// A debug writer like output/dbgdwarf, it includes, beyond the rule of
// formats/, symbols/, codegen/ and modules/ (the module's tables, flags,
// source files and used units) but no back end: each back end that writes
// stabs installs the lookup of its registers' stabs numbers
// (stabs_register_number_hook) at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "codegen/aasmtai.h"
#include "output/dbgbase.h"

namespace qxc {

class TSymtable;
class tabstractrecorddef;

// Up to nine texts that "$1" to "$9" of a template stand for.
struct tstabparams {
  const std::string* texts = nullptr;
  std::int32_t count = -1;  // -1: none given
};

// The value of a "${name}" variable of a template.
using tstabvariablesource = std::string (*)(void* context, std::string_view name);

// Expands a template: "$$" gives "$", "${name}" the variable's value, "$1" to
// "$9" the parameter, "$" before any other character nothing.  Internal
// errors 200509263 (a parameter beyond those given), 200411152 (the values
// of the variables exceed their area), 200802031 (the counted and filled
// lengths differ).
std::string expand_stab_template(std::string_view text, tstabvariablesource variables, void* context,
                                 const tstabparams& params);

class TDebugInfoStabs : public TDebugInfo {
  QXC_CLASS(TDebugInfoStabs, TDebugInfo)

 public:
  TDebugInfoStabs();

  tdbg format_id = dbg_stabs;
  TStabType stab_directive_kind = stab_stabs;
  std::uint8_t type_stab_code = 128;
  std::uint8_t register_var_stab_code = 64;
  std::uint8_t routine_stab_code = 36;
  std::uint8_t constant_stab_code = 36;
  std::uint8_t type_name_stab_code = 128;
  std::uint8_t public_var_stab_code = 38;
  std::uint8_t public_const_var_stab_code = 40;
  std::uint8_t static_var_stab_code = 38;
  std::uint8_t static_const_var_stab_code = 40;
  std::uint8_t local_in_frame_stab_code = 160;
  std::uint8_t param_in_frame_stab_code = 160;
  std::uint16_t last_type_number = 0;
  tdef* variant_data_record = nullptr;
  std::string tag_prefix = "Tt";

  // Types.
  void begin_def_entry(TAsmList* list, tdef* def) override;
  void append_orddef(TAsmList* list, torddef* def) override;
  void append_floatdef(TAsmList* list, tfloatdef* def) override;
  void append_filedef(TAsmList* list, tfiledef* def) override;
  void append_enumdef(TAsmList* list, tenumdef* def) override;
  void append_arraydef(TAsmList* list, tarraydef* def) override;
  void append_recorddef(TAsmList* list, trecorddef* def) override;
  void append_objectdef(TAsmList* list, tobjectdef* def) override;
  void append_classrefdef(TAsmList* list, tclassrefdef* def) override;
  void append_pointerdef(TAsmList* list, tpointerdef* def) override;
  void append_stringdef(TAsmList* list, tstringdef* def) override;
  void append_procvardef(TAsmList* list, tprocvardef* def) override;
  void append_variantdef(TAsmList* list, tvariantdef* def) override;
  void append_setdef(TAsmList* list, tsetdef* def) override;
  void append_formaldef(TAsmList* list, tformaldef* def) override;
  void append_undefineddef(TAsmList* list, tundefineddef* def) override;

  // Symbols and routines.
  void append_procdef(TAsmList* list, tprocdef* def) override;
  void append_staticvarsym(TAsmList* list, tstaticvarsym* sym) override;
  void append_paravarsym(TAsmList* list, tparavarsym* sym) override;
  void append_localvarsym(TAsmList* list, tlocalvarsym* sym) override;
  void append_field_symbol(TAsmList* list, tfieldvarsym* sym) override;
  void append_constsym(TAsmList* list, tconstsym* sym) override;
  void append_typesym(TAsmList* list, ttypesym* sym) override;
  void append_labelsym(TAsmList* list, tlabelsym* sym) override;

  // The module.
  void write_module_debug_info() override;
  void write_module_markers_and_line_header() override;
  void append_routine_line_info(TAsmList* code) override;
  void reference_used_unit_sections(TAsmList* list) override;

  virtual std::string static_var_assembler_name(tstaticvarsym* sym);
  virtual void append_vmt_symbol(TAsmList* list, tobjectdef* def);
  // Appends the stab of a type description; the description is taken as
  // it is (the kind writers have expanded their templates already).
  virtual void write_type_stab(TAsmList* list, tdef* def, const std::string& description);
  virtual std::string stab_fields_text(const std::string& code, const std::string& other, const std::string& desc,
                                       const std::string& value);
  virtual TAsmList* routine_start_stabs(tprocdef* def);
  virtual TAsmList* routine_end_stabs(tprocdef* def);

  // The definition's number, handed out on first use; for a class the
  // number of its record part (one below the class's own).
  std::string type_number_text(tdef* def);
  std::string class_record_number_text(tdef* def);
  std::string stab_fields_from_code(std::uint32_t code, const std::string& other, const std::string& desc,
                                    const std::string& value);
  std::string expand_type_template(tdef* def, std::string_view text, const tstabparams& params = {});
  std::string expand_symbol_template(tsym* sym, std::string_view text, const tstabparams& params = {});
  std::string enum_values_text(tenumdef* def, std::int64_t lower_bound);
  // Appends the stab when the text is not empty.
  void append_symbol_stab(TAsmList* list, const std::string& text);

  // The number a definition holds in this module; 0 when none.
  std::uint16_t number_of(const tdef* def) const;
  // Whether the class's record part is being described (not its pointer).
  bool describes_record_part(const tdef* def) const { return record_part_defs.count(def) != 0; }

 private:
  std::unordered_map<const tdef*, std::uint16_t> type_numbers;
  // Classes whose record part is being described.
  std::unordered_set<const tdef*> record_part_defs;

  void append_field_type(TAsmList* list, TSymtable* table);
  std::string field_stab(tsym* sym);
  std::string method_stab(tsym* sym);
  std::string object_body(tobjectdef* def);
  std::string record_body(tabstractrecorddef* def);
  void append_register_param_stab(TAsmList* list, tparavarsym* sym, std::string letter, const std::string& type,
                                  TRegister reg);
};

// The stabs text of a symbol: its lookup name, or its source name under
// cs_stabs_preservecase, "$" replaced by the assembler's character.
std::string stabs_symbol_name(tsym* sym);
std::string stabs_table_name(TSymtable* table);
// Record, enumeration, object, file and variant types, short and long strings.
bool uses_tag_prefix(tdef* def);
// The stabs number of a register in the processor's register table, -1
// when it has none.  Each back end that writes stabs installs the lookup of
// its own table at start-up; without one no register has a stabs number
// (and a variable held in a register gets no stab).
using tstabsregisternumber = std::int32_t (*)(TRegister reg);
extern tstabsregisternumber stabs_register_number_hook;

// A symbol or type name with '$' replaced by the assembler's own dollar
// character, where it has one.
std::string stabs_replace_dollar(std::string text);
// True for the register locations a stab describes by register number.
bool stabs_in_register(TCGLoc kind);
std::int32_t stabs_number_of_register(TRegister reg);

// The writer's class reference.
extern const TDebugInfo_class TDebugInfoStabs_record;

// Unit initialisation: registers the writer as "STABS".
void dbgstabs_initialisation();

}  // namespace qxc
