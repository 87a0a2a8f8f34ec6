// The enumerations of the symbol and definition classes and of the symbol
// tables: kinds, visibilities, options, with their set types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/enumset.h"

namespace qxc {

// The ordinal values below are written into compiled-unit files: the order
// is part of the file format.  New values go at the end.

// Kinds of symbol.
enum tsymtyp : std::uint8_t {
  abstractsym,
  staticvarsym,
  localvarsym,
  paravarsym,
  fieldvarsym,
  typesym,
  procsym,
  unitsym,
  constsym,
  enumsym,
  errorsym,
  syssym,
  labelsym,
  absolutevarsym,
  propertysym,
  macrosym,
  namespacesym,
  undefinedsym,
  programparasym
};
inline constexpr std::size_t tsymtyp_count = static_cast<std::size_t>(programparasym) + 1;
static_assert(tsymtyp_count == 19);

// Kinds of type definition.
enum tdeftyp : std::uint8_t {
  abstractdef,
  arraydef,
  recorddef,
  pointerdef,
  orddef,
  stringdef,
  enumdef,
  procdef,
  objectdef,
  errordef,
  filedef,
  formaldef,
  setdef,
  procvardef,
  floatdef,
  classrefdef,
  forwarddef,
  variantdef,
  undefineddef
};
inline constexpr std::size_t tdeftyp_count = static_cast<std::size_t>(undefineddef) + 1;
static_assert(tdeftyp_count == 19);

// Visibility of a symbol or member.
enum tvisibility : std::uint8_t {
  vis_hidden,
  vis_strictprivate,
  vis_private,
  vis_strictprotected,
  vis_protected,
  vis_public,
  vis_published,
  vis_none
};
inline constexpr std::size_t tvisibility_count = static_cast<std::size_t>(vis_none) + 1;
static_assert(tvisibility_count == 8);

// Options of a symbol.
enum tsymoption : std::uint8_t {
  sp_none,
  sp_static,
  sp_hint_deprecated,
  sp_hint_platform,
  sp_hint_library,
  sp_hint_unimplemented,
  sp_has_overloaded,
  sp_internal,
  sp_implicitrename,
  sp_hint_experimental,
  sp_generic_para,
  sp_has_deprecated_msg,
  sp_generic_dummy,
  sp_explicitrename
};
inline constexpr std::size_t tsymoption_count = static_cast<std::size_t>(sp_explicitrename) + 1;
static_assert(tsymoption_count == 14);
using tsymoptions = enumset<tsymoption, 4>;

// Options of a type definition.
enum tdefoption : std::uint8_t {
  df_none,
  df_unique,
  df_generic,
  df_specialization,
  df_copied_def,
  df_genconstraint,
  df_not_registered_no_free,
  df_llvm_no_struct_packing,
  df_internal
};
inline constexpr std::size_t tdefoption_count = static_cast<std::size_t>(df_internal) + 1;
static_assert(tdefoption_count == 9);
using tdefoptions = enumset<tdefoption, 4>;

// States of a type definition kept by the table and debug writers.
enum tdefstate : std::uint8_t {
  ds_none,
  ds_vmt_written,
  ds_rtti_table_used,
  ds_init_table_used,
  ds_rtti_table_written,
  ds_init_table_written,
  ds_dwarf_dbg_info_used,
  ds_dwarf_dbg_info_written
};
inline constexpr std::size_t tdefstate_count = static_cast<std::size_t>(ds_dwarf_dbg_info_written) + 1;
static_assert(tdefstate_count == 8);
using tdefstates = enumset<tdefstate, 4>;

// Progress of the debug-information writer on a definition.
enum tdefdbgstatus : std::uint8_t {
  dbg_state_unused,
  dbg_state_used,
  dbg_state_writing,
  dbg_state_written,
  dbg_state_queued
};
inline constexpr std::size_t tdefdbgstatus_count = static_cast<std::size_t>(dbg_state_queued) + 1;
static_assert(tdefdbgstatus_count == 5);

// Kinds of symbol table.
enum TSymtabletype : std::uint8_t {
  abstractsymtable,
  globalsymtable,
  staticsymtable,
  ObjectSymtable,
  recordsymtable,
  localsymtable,
  parasymtable,
  withsymtable,
  stt_excepTSymtable,
  exportedmacrosymtable,
  localmacrosymtable,
  enumsymtable,
  arraysymtable
};
inline constexpr std::size_t TSymtabletype_count = static_cast<std::size_t>(arraysymtable) + 1;
static_assert(TSymtabletype_count == 13);

// Options of a symbol table.
enum tsymtableoption : std::uint8_t {
  sto_has_helper,
  sto_has_generic,
  sto_has_operator,
  sto_needs_init_final,
  sto_has_non_trivial_init
};
inline constexpr std::size_t tsymtableoption_count = static_cast<std::size_t>(sto_has_non_trivial_init) + 1;
static_assert(tsymtableoption_count == 5);
using tsymtableoptions = enumset<tsymtableoption, 4>;

}  // namespace qxc
