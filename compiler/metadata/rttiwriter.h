// The writer of run-time type information: the tables that tell the
// run-time library the kind, name and layout of a type and how to
// initialise, finalise and copy its values.  Code generation asks it for
// the symbol of a table; the tables themselves are written at the end of
// the module.
//
// rttiwriter_simple.cpp, rttiwriter_record.cpp, rttiwriter_object.cpp:
// `TRTTIWriter`, the writer of run-time type information, and `rtti_writer`
// (made by `start_parser_support`, freed by `stop_parser_support`):
// `write_symtable_rtti` (which tables the types of a symbol table need: every
// named type of an interface table, else those that need managed
// initialisation or were asked for), `write_rtti` (one table once, the tables
// it refers to first, under "RTTI"/"INIT" symbols in `al_rtti` with their
// indirect pointers), `rtti_symbol_for_def` and `ref_rtti*` (the table
// symbols code refers to; another module's recorded as referenced), the
// header, type names and type references; `rttiwriter_simple.cpp`: ordinals,
// floats, enumerations with their "_s2o" and "_o2s" lookup tables, strings,
// sets, pointers, class references, variants; `TPropNameListItem`,
// `TCompilerIntfFlag`; `rtti_module_source_name`.
//
// rttiwriter_record.cpp, rttiwriter_object.cpp: the tables of records (field
// tables; the management-operator table after a record's initialisation
// table; a class's operator-offset table), static and dynamic arrays,
// procedure variables and method pointers (method kinds, calling conventions,
// parameter flags, parameter locations pooled once per module;
// `rtti_parameter_type`, the type a parameter description names); of objects,
// classes, helpers and interfaces (object and class information, published
// properties with their access descriptions, interface information with the
// GUID's parts in place and the method tables).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "codegen/aasmbase.h"
#include "driver/classes/cclasses.h"
#include "driver/constint.h"
#include "driver/enumset.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "symbols/symconst.h"
#include "symbols/symtype.h"

namespace qxc {

class TCGPara;
class TSymtable;
class tabstractprocdef;
class tabstractrecorddef;
class tarraydef;
class tclassrefdef;
class tenumdef;
class tenumsym;
class tfloatdef;
class tobjectdef;
class torddef;
class tparavarsym;
class tpointerdef;
class tprocvardef;
class tpropertysym;
class trecorddef;
class tsetdef;
class tstringdef;
class ttai_typedconstbuilder;

// The type kinds written as the first byte of every table are TTypeKind
// (symbols/defutil.h).

// The flags of an interface's table; bit n of the byte is value n.
enum TCompilerIntfFlag : std::uint8_t { ifHasGuid, ifDispInterface, ifDispatch, ifHasStrGUID };
using TCompilerIntfFlags = enumset<TCompilerIntfFlag, 1>;

// One distinct published property name of a class and its ancestors.
class TPropNameListItem : public TKZHashObject {
  QXC_CLASS(TPropNameListItem, TKZHashObject)

  using TKZHashObject::TKZHashObject;

  std::int32_t property_index = 0;      // position of the name in the list, from 0
  TSymtable* declaring_table = nullptr;  // the member table that first brought the name
};

// Whether the class or an ancestor has what `own` asks of one class; the
// answer for each class met is kept in `known`, so that the classes of a
// long chain ask each ancestor once.
bool answer_along_ancestors(std::unordered_map<const tobjectdef*, bool>& known, tobjectdef* def,
                            bool (*own)(tobjectdef*));

class TRTTIWriter : public TObject {
  QXC_CLASS(TRTTIWriter, TObject)

  // The alignment and packing of aligned table records for the target.
  TRTTIWriter();

  // The tables the definitions of one symbol table need; the interface
  // table of a unit gives every named type both tables.
  void write_symtable_rtti(TSymtable* table, bool is_interface_table);
  // One table of one definition, once per compilation of its module.
  void write_rtti(tdef* def, trttitype kind);

  // The assembler symbol of the definition's table of that kind, followed
  // by the suffix, referenced as external data (in its indirect form when
  // asked).
  TAsmSymbol* rtti_symbol_for_def(tdef* def, trttitype kind, bool indirect, const shortstring& suffix);
  TAsmSymbol* ref_rtti(tdef* def, trttitype kind, bool indirect);
  // The two lookup tables of an enumeration.
  TAsmSymbol* ref_rtti_ord2str(tdef* def, trttitype kind, bool indirect);
  TAsmSymbol* ref_rtti_str2ord(tdef* def, trttitype kind, bool indirect);

  // A data pointer to the other table, through its indirect form; nil for
  // no type, the void type and (outside initialisation tables) Objective-C
  // classes and protocols.
  void write_rtti_reference(ttai_typedconstbuilder* builder, tdef* def, trttitype kind);
  // The packed record of the kind byte and the type name.
  void write_header(ttai_typedconstbuilder* builder, tdef* def, std::uint8_t kind_number);
  // The type symbol's name as a short string (the element type's for an
  // open array), empty without one.
  void write_type_name(ttai_typedconstbuilder* builder, tdef* def);
  // tkUnknown and the type name.
  void write_unknown(ttai_typedconstbuilder* builder, tdef* def);

  // The maximum field alignment and the packing of aligned table records.
  std::uint8_t rtti_alignment = 1;
  std::uint8_t rtti_packing = 1;

  // ---- the frame (rttiwriter.cpp)

  // Writes the tables this one refers to, so that they precede it.
  void write_child_rtti(tdef* def, trttitype kind);
  // The body of one table, by the definition's kind.
  void write_rtti_data(ttai_typedconstbuilder* builder, tdef* def, trttitype kind);
  // Opens an aligned (packing rtti_packing) or packed (packing 1) layout
  // record; the alignment is rtti_alignment.
  void open_aligned_record(ttai_typedconstbuilder* builder, const shortstring& name);
  void open_packed_record(ttai_typedconstbuilder* builder, const shortstring& name);

  // ---- ordinal, enumeration, float, string, set, pointer and variant
  // types (rttiwriter_simple.cpp)

  void write_ord_rtti(ttai_typedconstbuilder* builder, torddef* def);
  // The header of the kind, then the ordinal-type code and the bounds.
  void write_ordinal_data(ttai_typedconstbuilder* builder, torddef* def, std::uint8_t kind, const Tconstexprint& low,
                          const Tconstexprint& high);
  void write_float_rtti(ttai_typedconstbuilder* builder, tfloatdef* def);
  void write_enum_rtti(ttai_typedconstbuilder* builder, tenumdef* def, trttitype kind);
  void write_string_rtti(ttai_typedconstbuilder* builder, tstringdef* def);
  void write_set_rtti(ttai_typedconstbuilder* builder, tsetdef* def, trttitype kind);
  // Pointers and class references.
  void write_pointer_rtti(ttai_typedconstbuilder* builder, tdef* def, trttitype kind);
  void write_variant_rtti(ttai_typedconstbuilder* builder, tdef* def);
  // The string-to-ordinal and ordinal-to-string tables after an
  // enumeration's full table.
  void write_enum_lookup_tables(tenumdef* def);
  // The symbols are sorted by name for the first, by value for the second;
  // table_def is the layout record of the enumeration's full table.
  void write_str2ord_table(tenumdef* def, trecorddef* table_def, const std::vector<tenumsym*>& symbols);
  void write_ord2str_table(tenumdef* def, trecorddef* table_def, const std::vector<tenumsym*>& symbols);

  // ---- records, arrays and routine types (rttiwriter_record.cpp)

  // The number of fields and per field a type reference and the offset.
  void write_field_table(ttai_typedconstbuilder* builder, tabstractrecorddef* def, trttitype kind);
  void write_record_rtti(ttai_typedconstbuilder* builder, trecorddef* def, trttitype kind);
  // The four management-operator routines of a record, after its
  // initialisation table.
  void write_record_operators_table(trecorddef* def);
  // The routines of the operator with the field offsets they apply to, for
  // the fields of the class and its ancestors.
  void write_operator_offset_table(ttai_typedconstbuilder* builder, tabstractrecorddef* def,
                                   tmanagementoperator op);
  void write_array_rtti(ttai_typedconstbuilder* builder, tarraydef* def, trttitype kind);
  void write_procvar_rtti(ttai_typedconstbuilder* builder, tprocvardef* def, trttitype kind);
  void write_method_kind(ttai_typedconstbuilder* builder, tabstractprocdef* def);
  void write_calling_convention(ttai_typedconstbuilder* builder, tabstractprocdef* def);
  void write_para_flags(ttai_typedconstbuilder* builder, tparavarsym* para);
  // A pointer to the location's table, pooled per module; nil without parts.
  void write_para_locations(ttai_typedconstbuilder* builder, const TCGPara& location);

  // ---- objects, classes and interfaces (rttiwriter_object.cpp)

  void write_object_rtti(ttai_typedconstbuilder* builder, tobjectdef* def, trttitype kind);
  // Old-style objects, and the initialisation tables of classes, objects
  // and helpers.
  void write_object_information(ttai_typedconstbuilder* builder, tobjectdef* def, trttitype kind);
  // The full table of classes and helpers.
  void write_class_information(ttai_typedconstbuilder* builder, tobjectdef* def);
  // The full table of interfaces.
  void write_interface_information(ttai_typedconstbuilder* builder, tobjectdef* def);
  // Numbers every distinct published property name of the class and its
  // ancestors (TPropNameListItem).
  void collect_property_names(TKZHashObjectList* list, tobjectdef* def);
  // Whether the class or an ancestor declares published properties.  While
  // write_symtable_rtti walks a module's tables each class's answer is kept
  // (published_in_chain), so that the classes of a long chain do not each
  // look at all their ancestors' tables; outside the walk (a table written
  // on demand) the answer is true and the names are collected as they are.
  bool chain_has_published_properties(tobjectdef* def);
  std::unordered_map<const tobjectdef*, bool> published_in_chain;
  std::int32_t table_walk_depth = 0;
  void write_published_properties(ttai_typedconstbuilder* builder, TKZHashObjectList* list, TSymtable* table);
  // One access of a property; its two bits go into access_bits at shift.
  void write_property_access(ttai_typedconstbuilder* builder, tpropertysym* property,
                             tpropaccesslisttypes access_kind, std::uint8_t shift, std::int64_t value_when_absent,
                             std::uint8_t& access_bits);
  void write_interface_method_table(ttai_typedconstbuilder* builder, tobjectdef* def,
                                    enumset<tvisibility, 1> visibilities);
};

// The name of the module being compiled as written in its source; empty
// without one.
shortstring rtti_module_source_name();
// The type a parameter's description refers to: the element type of an
// open array or array of const, nil for an untyped parameter.
tdef* rtti_parameter_type(tparavarsym* para);

// The writer of the compilation; nil until it is made.
extern TRTTIWriter* rtti_writer;

}  // namespace qxc
