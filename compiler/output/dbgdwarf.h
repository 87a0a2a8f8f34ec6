// The DWARF debug-information writer: debugging-information entries with
// shared abbreviations, the attribute forms, the labels of type definitions,
// the file table, the descriptions of types and symbols, the compile unit
// and the line-number program.  TDebugInfoDwarf2, 3 and 4 choose the
// version.
//
// `TDebugInfoDwarf` and its versions `TDebugInfoDwarf2`, `TDebugInfoDwarf3`
// (names as written in the source, references of 32 bits, strings and dynamic
// arrays with computed bounds, sets always as set types, file types) and
// `TDebugInfoDwarf4` (section offsets in their own form), registered for
// `dbg_dwarf2`, 3 and 4 by `dbgdwarf_initialisation`: entries whose
// abbreviation codes are shared through the abbreviation tree
// (`append_entry`, `append_attribute` and the other attribute writers,
// `abbrev_step`, `finish_entry`, `finish_children`), the forms' encodings,
// the labels of definitions (`def_label`, `def_ref_label`,
// `def_struct_label`: global "DBG", "DBGREF" and "DBG2" labels for a type of
// the compiled unit's interface, marked `ds_dwarf_dbg_info_written` so that
// the units and programs compiled later refer to them instead of describing
// the type again; labels local to the object for every other type and on
// targets with `tf_dwarf_only_local_labels`), the line table's directories
// and files (`file_index_of`, `debug_directory_name`); `dbgdwarf_types.cpp`:
// the framing of definitions (typedef of a named type, reference type after
// every one), ordinals, floats, enumerations, pointers, short, long, ansi and
// wide strings, arrays, routine types and method pointers, untyped
// parameters, records with their fields (bit fields of bit-packed records),
// objects and classes with inheritance, the table pointer and their methods,
// interfaces, sets, files and variants (the system unit's `TVARDATA`; in
// version 3 its 27 variant parts); `dbgdwarf_module.cpp`: routines with their
// parameters, locals, nested routines and address range, variables with their
// location expressions (address, base register and offset, register,
// by-address parameters), constants, properties and absolute variables
// (`resolve_access_path`), the compile unit with its header, address ranges,
// start and end markers and the references to the used units' markers, the
// line-number program of every routine and the line section's header.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codegen/aasmtai.h"
#include "output/dbgbase.h"

namespace qxc {

class TAsmSymbol;
class tinputfile;
class tabstractrecorddef;
class tabstractnormalvarsym;
class tabstractvarsym;
class tpropaccesslist;

// Tags, attributes, forms and the other codes carry the values of the
// debugging format itself.
enum tdwarf_tag : std::uint16_t {
  DW_TAG_array_type = 0x01,
  DW_TAG_class_type = 0x02,
  DW_TAG_enumeration_type = 0x04,
  DW_TAG_formal_parameter = 0x05,
  DW_TAG_member = 0x0d,
  DW_TAG_pointer_type = 0x0f,
  DW_TAG_reference_type = 0x10,
  DW_TAG_compile_unit = 0x11,
  DW_TAG_structure_type = 0x13,
  DW_TAG_subroutine_type = 0x15,
  DW_TAG_typedef = 0x16,
  DW_TAG_variant = 0x19,
  DW_TAG_inheritance = 0x1c,
  DW_TAG_subrange_type = 0x21,
  DW_TAG_base_type = 0x24,
  DW_TAG_enumerator = 0x28,
  DW_TAG_file_type = 0x29,
  DW_TAG_set_type = 0x20,
  DW_TAG_subprogram = 0x2e,
  DW_TAG_variable = 0x34,
  DW_TAG_variant_part = 0x33,
  DW_TAG_interface_type = 0x38,
  DW_TAG_unspecified_type = 0x3b
};

enum tdwarf_attribute : std::uint16_t {
  DW_AT_location = 0x02,
  DW_AT_name = 0x03,
  DW_AT_byte_size = 0x0b,
  DW_AT_bit_offset = 0x0c,
  DW_AT_bit_size = 0x0d,
  DW_AT_stmt_list = 0x10,
  DW_AT_low_pc = 0x11,
  DW_AT_high_pc = 0x12,
  DW_AT_language = 0x13,
  DW_AT_discr = 0x15,
  DW_AT_discr_value = 0x16,
  DW_AT_comp_dir = 0x1b,
  DW_AT_const_value = 0x1c,
  DW_AT_upper_bound = 0x2f,
  DW_AT_producer = 0x25,
  DW_AT_prototyped = 0x27,
  DW_AT_lower_bound = 0x22,
  DW_AT_accessibility = 0x32,
  DW_AT_artificial = 0x34,
  DW_AT_calling_convention = 0x36,
  DW_AT_data_member_location = 0x38,
  DW_AT_declaration = 0x3c,
  DW_AT_encoding = 0x3e,
  DW_AT_external = 0x3f,
  DW_AT_identifier_case = 0x42,
  DW_AT_stride_size = 0x2e,
  DW_AT_type = 0x49,
  DW_AT_virtuality = 0x4c,
  DW_AT_vtable_elem_location = 0x4d,
  DW_AT_allocated = 0x4e,
  DW_AT_data_location = 0x50,
  DW_AT_byte_stride = 0x51,
  DW_AT_linkage_name = 0x6e,
  DW_AT_APPLE_runtime_class = 0x3fe6
};

enum Tdwarf_form : std::uint8_t {
  DW_FORM_addr = 0x01,
  DW_FORM_block2 = 0x03,
  DW_FORM_block4 = 0x04,
  DW_FORM_data2 = 0x05,
  DW_FORM_data4 = 0x06,
  DW_FORM_data8 = 0x07,
  DW_FORM_string = 0x08,
  DW_FORM_block = 0x09,
  DW_FORM_block1 = 0x0a,
  DW_FORM_data1 = 0x0b,
  DW_FORM_flag = 0x0c,
  DW_FORM_sdata = 0x0d,
  DW_FORM_udata = 0x0f,
  DW_FORM_ref_addr = 0x10,
  DW_FORM_ref4 = 0x13,
  DW_FORM_sec_offset = 0x17
};

enum tdwarf_encoding : std::uint8_t {
  DW_ATE_boolean = 0x02,
  DW_ATE_float = 0x04,
  DW_ATE_signed = 0x05,
  DW_ATE_unsigned = 0x07,
  DW_ATE_unsigned_char = 0x08
};

// Location-expression operations.
enum tdwarf_operation : std::uint8_t {
  DW_OP_addr = 0x03,
  DW_OP_deref = 0x06,
  DW_OP_const1s = 0x09,
  DW_OP_constu = 0x10,
  DW_OP_dup = 0x12,
  DW_OP_minus = 0x1c,
  DW_OP_plus = 0x22,
  DW_OP_plus_uconst = 0x23,
  DW_OP_shr = 0x25,
  DW_OP_skip = 0x2f,
  DW_OP_bra = 0x28,
  DW_OP_lit0 = 0x30,
  DW_OP_lit1 = 0x31,
  DW_OP_lit4 = 0x34,
  DW_OP_reg0 = 0x50,
  DW_OP_breg0 = 0x70,
  DW_OP_regx = 0x90,
  DW_OP_bregx = 0x92,
  DW_OP_piece = 0x93,
  DW_OP_deref_size = 0x94,
  DW_OP_push_object_address = 0x97
};

// An attribute value: an integer (32-bit, 64-bit signed or unsigned), a
// text or a boolean.
struct TDwarfValue {
  enum kind_t : std::uint8_t { v_int32, v_int64, v_uint64, v_text, v_bool };
  kind_t kind;
  std::int64_t integer = 0;
  std::string text;

  TDwarfValue(std::int32_t v) : kind(v_int32), integer(v) {}  // NOLINT: implicit by design
  TDwarfValue(std::int64_t v) : kind(v_int64), integer(v) {}  // NOLINT
  TDwarfValue(std::uint64_t v) : kind(v_uint64), integer(static_cast<std::int64_t>(v)) {}  // NOLINT
  TDwarfValue(bool v) : kind(v_bool), integer(v ? 1 : 0) {}  // NOLINT
  TDwarfValue(std::string v) : kind(v_text), text(std::move(v)) {}  // NOLINT
  TDwarfValue(const char* v) : kind(v_text), text(v) {}  // NOLINT
};

// One attribute of an entry: the attribute, its form and its value.
struct TDwarfAttr {
  std::uint32_t attribute;
  std::uint32_t form;
  TDwarfValue value;
};

// A node of the abbreviation tree: one item of an abbreviation (the tag,
// the children flag, an attribute or a form), the code of the abbreviation
// that ends here (0: none) and the tree links.
struct TDwarfAbbrevNode {
  std::uint64_t value = 0;
  std::uint32_t code = 0;
  TDwarfAbbrevNode* next = nullptr;
  TDwarfAbbrevNode* first_child = nullptr;
  TDwarfAbbrevNode* parent = nullptr;
  bool one_byte = false;
};

// The three labels of a definition: its entry, its reference-type entry and
// the structure behind a class-like type.
struct TDwarfHashSetItem {
  TAsmSymbol* lab = nullptr;
  TAsmSymbol* ref_lab = nullptr;
  TAsmSymbol* struct_lab = nullptr;
};

// The labels of the module's definitions, by definition.
class TDwarfLabHashSet {
 public:
  TDwarfHashSetItem& find_or_add(tdef* def, bool& added) {
    auto [it, inserted] = items_.try_emplace(def);
    added = inserted;
    return it->second;
  }

 private:
  std::unordered_map<tdef*, TDwarfHashSetItem> items_;
};

// A file of the line table: its directory's and its own index.
struct TFileIndexItem {
  std::uint32_t dir_index;
  std::uint32_t file_index;
  std::string name;
};

// A directory of the line table with its files.
struct TDirIndexItem {
  std::string name;
  std::uint32_t dir_index;
  std::vector<TFileIndexItem> files;
};

class TDebugInfoDwarf : public TDebugInfo {
  QXC_CLASS(TDebugInfoDwarf, TDebugInfo)

  TDebugInfoDwarf();
  ~TDebugInfoDwarf() override;

  // Framing and the kinds of definitions.
  void begin_def_entry(TAsmList* list, tdef* def) override;
  void end_def_entry(TAsmList* list, tdef* def) override;
  void append_orddef(TAsmList* list, torddef* def) override;
  void append_floatdef(TAsmList* list, tfloatdef* def) override;
  void append_enumdef(TAsmList* list, tenumdef* def) override;
  void append_arraydef(TAsmList* list, tarraydef* def) override;
  void append_recorddef(TAsmList* list, trecorddef* def) override;
  void append_pointerdef(TAsmList* list, tpointerdef* def) override;
  void append_stringdef(TAsmList* list, tstringdef* def) override;
  void append_procvardef(TAsmList* list, tprocvardef* def) override;
  void append_procdef(TAsmList* list, tprocdef* def) override;

  // Symbols.
  void begin_sym_entry(TAsmList* list, tsym* sym) override;
  void append_staticvarsym(TAsmList* list, tstaticvarsym* sym) override;
  void append_paravarsym(TAsmList* list, tparavarsym* sym) override;
  void append_localvarsym(TAsmList* list, tlocalvarsym* sym) override;
  void append_field_symbol(TAsmList* list, tfieldvarsym* sym) override;
  void append_constsym(TAsmList* list, tconstsym* sym) override;
  void append_typesym(TAsmList* list, ttypesym* sym) override;
  void append_absolutevarsym(TAsmList* list, tabsolutevarsym* sym) override;
  void append_propertysym(TAsmList* list, tpropertysym* sym) override;

  // The module.
  void write_module_debug_info() override;
  void write_module_markers_and_line_header() override;
  void append_routine_line_info(TAsmList* code) override;
  void reference_used_unit_sections(TAsmList* list) override;

  // What the versions change.
  virtual void append_label_reference(TAsmSymbol* label);
  virtual shortstring symbol_name(tsym* sym);
  virtual std::string debugger_symbol_name(tsym* sym, bool for_label);
  virtual std::int32_t dwarf_version() = 0;

  // Entries: append_entry, further attributes, finish_entry; an entry with
  // children is followed by them and finish_children.
  void append_entry(std::uint32_t tag, bool has_children, std::initializer_list<TDwarfAttr> attributes);
  void append_attribute(std::uint32_t attribute, std::uint32_t form, const TDwarfValue& value);
  void append_block1(std::uint32_t attribute, std::int32_t length);
  void append_label_address(std::uint32_t attribute, TAsmSymbol* symbol);
  void append_reference(std::uint32_t attribute, TAsmSymbol* label);
  void append_section_offset(std::uint32_t attribute, TAsmSymbol* symbol);
  void append_section_offset_relative(std::uint32_t attribute, TAsmSymbol* start, TAsmSymbol* end);
  void finish_entry();
  void finish_children();
  void abbrev_step(std::uint64_t value, bool one_byte);

  // The labels of a definition, made on first use (the definition becomes
  // used and waits to be written).
  TAsmSymbol* def_label(tdef* def);
  TAsmSymbol* def_ref_label(tdef* def);
  TAsmSymbol* def_struct_label(tdef* def);
  // The line-table index of the file, registered when new.
  std::uint32_t file_index_of(tinputfile* file);

  // Records and their members.
  void append_record_named(tabstractrecorddef* def, const std::string& name);
  void append_member_symbol(tsym* sym);
  void append_field_with_name_offset(tfieldvarsym* sym, const std::string& name, tdef* type,
                                     std::int64_t extra_offset);
  void append_accessibility(tvisibility visibility);
  void append_variable(tabstractnormalvarsym* sym);
  void append_variable_with_name_type_offset(tabstractnormalvarsym* sym, const std::string& name, tdef* type,
                                             std::int64_t offset, bool force_local);
  void append_constant(tconstsym* sym, bool member);
  // The base variable and the byte offset that a property's or an absolute
  // variable's access path reaches; false when it cannot be described.
  bool resolve_access_path(tpropaccesslist* path, tabstractvarsym*& base, std::int64_t& offset);

  std::uint32_t abbrev_count = 0;
  std::vector<TDirIndexItem> dirs;
  std::uint32_t file_count = 0;
  TAsmList* line_program = nullptr;
  TDwarfLabHashSet* def_labels = nullptr;
  tai_const* entry_code_item = nullptr;
  TDwarfAbbrevNode* abbrev_root = nullptr;
  TDwarfAbbrevNode* abbrev_node = nullptr;
  bool abbrev_in_progress = false;
  taiconst_type offset_rel_type = aitconst_32bit_unaligned;
  taiconst_type offset_abs_type = aitconst_32bit_unaligned;
  bool line_info_written = false;
  tdef* variant_record_def = nullptr;
  // The variables of the generic types' class variables, which have no storage.
  std::unordered_set<const tsym*> generic_class_variables;

 protected:
  static void append_comment(TAsmList* list, const std::string& text);
  TDwarfHashSetItem& def_labels_of(tdef* def);
  std::uint32_t finish_abbrev();
  std::uint32_t section_offset_form();
  void append_attribute_value(std::uint32_t form, const TDwarfValue& value);
  // Appends raw bytes of a location expression to the entries.
  void append_expression_byte(std::uint8_t b);
  void append_expression_uleb(std::uint64_t v);
  void append_expression_sleb(std::int64_t v);
  void append_counted_string(tstringdef* def, const char* name, tdef* length_type, std::int64_t maximum);
  void place_label(TAsmSymbol* label);
  TAsmSymbol* new_label();
  TAsmList* info_list();
  void append_empty_line_sequence();
  shortstring marker_name(bool end);
};

class TDebugInfoDwarf2 : public TDebugInfoDwarf {
  QXC_CLASS(TDebugInfoDwarf2, TDebugInfoDwarf)

  void append_filedef(TAsmList* list, tfiledef* def) override;
  void append_objectdef(TAsmList* list, tobjectdef* def) override;
  void append_variantdef(TAsmList* list, tvariantdef* def) override;
  void append_setdef(TAsmList* list, tsetdef* def) override;
  void append_formaldef(TAsmList* list, tformaldef* def) override;
  void append_undefineddef(TAsmList* list, tundefineddef* def) override;
  std::int32_t dwarf_version() override { return 2; }

  void append_object_structure(tobjectdef* def, bool place_struct_label, const std::string& name);
  void append_set(tsetdef* def, bool force_set_tag);
};

class TDebugInfoDwarf3 : public TDebugInfoDwarf2 {
  QXC_CLASS(TDebugInfoDwarf3, TDebugInfoDwarf2)

  void append_filedef(TAsmList* list, tfiledef* def) override;
  void append_objectdef(TAsmList* list, tobjectdef* def) override;
  void append_variantdef(TAsmList* list, tvariantdef* def) override;
  void append_setdef(TAsmList* list, tsetdef* def) override;
  void append_formaldef(TAsmList* list, tformaldef* def) override;
  void append_undefineddef(TAsmList* list, tundefineddef* def) override;
  void append_arraydef(TAsmList* list, tarraydef* def) override;
  void append_stringdef(TAsmList* list, tstringdef* def) override;
  void append_label_reference(TAsmSymbol* label) override;
  shortstring symbol_name(tsym* sym) override;
  std::int32_t dwarf_version() override { return 3; }

  void append_object_header(tobjectdef* def, std::uint32_t tag);
  void append_parent_inheritance(tobjectdef* def);
};

class TDebugInfoDwarf4 : public TDebugInfoDwarf3 {
  QXC_CLASS(TDebugInfoDwarf4, TDebugInfoDwarf3)

  std::int32_t dwarf_version() override { return 4; }
};

// The directory text used in debug information: absolute, then relative to
// the current directory, without a trailing separator, '/' separators.
std::string debug_directory_name(const std::string& path);

// The number of bytes of the value in ULEB128.
std::int32_t uleb128_size(std::uint64_t value);

// Unit initialisation: registers the three DWARF writers.
void dbgdwarf_initialisation();

}  // namespace qxc
