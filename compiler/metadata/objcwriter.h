// The Objective-C metadata of a module: the string pools and reference
// entries that code generation shares, and the writer of classes,
// categories, protocols and their method and protocol lists.
//
// The Objective-C metadata of a module: `write_objc_metadata` (called by the
// module compiler at the end of a unit or program; nothing without
// `m_objectivec1`; the image-info record, then a writer by run-time ABI over
// the interface and implementation tables), the string pools
// `objc_pool_string`/`objc_pool_shortstring` (each text once per pool in its
// own section of `al_objc_pools`), the reference entries
// `objc_make_string_reference` (class-name and selector references, with the
// lazy class reference of the fragile run time) and
// `objc_make_class_reference` (the non-fragile class reference to
// "_OBJC_CLASS_$_" + name), the protocol symbols
// (`objc_lookup_protocol_symbol`, `objc_remember_protocol_symbol`); the
// writer base `tobjcrttiwriter`: the classes and categories of a table (04092
// through the type check, external classes skipped), method lists of classes
// and categories, the four method-description lists of a protocol, protocol
// lists (each protocol written once), and the helpers the two writers share;
// `objcwriter_fragile.cpp`: `tobjcrttiwriter_fragile`, protocols with their
// extension of optional methods, categories, classes with their metaclasses
// (info flags 1 and 2, 0x20000 in a unit's implementation part, metaclass
// instance size 48) and instance-variable lists, the symbol table and the
// module information (version 7, four pointer-sized fields), one lazy
// reference per distinct parent and the
// ".objc_class_name_"/".objc_category_name_" symbols;
// `objcwriter_nonfragile.cpp`: `tobjcrttiwriter_nonfragile`, weak protocol
// records with their list entries, categories, classes and metaclasses with
// their read-only parts (flags 1, 2 and 0x10; global symbols for classes of a
// unit's interface, private-extern ones otherwise; nil vtables where the run
// time has none), instance variables with one offset symbol each (the
// alignment as a power of two), the class, non-lazy class, category and
// non-lazy category lists.
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "driver/classes/cclasses.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TAsmList;
class TSymtable;
class tdef;
class tfieldvarsym;
class tobjectdef;
class ttai_typedconstbuilder;

// Writes the image information and every Objective-C class and category
// the two tables define; nothing unless the module is compiled with
// m_objectivec1.
void write_objc_metadata(TSymtable* interface_table, TSymtable* implementation_table);

// The label of the zero-terminated copy of the text in the pool, created
// on first use in its own section of that kind; `pointer_def` becomes the
// type of a pointer to the character array holding it.
TAsmLabel* objc_pool_string(const char* text, std::int32_t length, TConstPoolType pool, TAsmSectiontype section,
                            tdef*& pointer_def);
TAsmLabel* objc_pool_shortstring(const shortstring& text, TConstPoolType pool, TAsmSectiontype section,
                                 tdef*& pointer_def);

// Gives the pool entry (keyed by a class name or a selector) its reference:
// a pointer-sized slot in `reference_section` holding the address of the
// key's pooled string.  Class references and selector references of code
// generation go through here.
void objc_make_string_reference(THashSetItem* entry, TConstPoolType string_pool, TAsmSectiontype reference_section,
                                TAsmSectiontype string_section);
// The class reference of the non-fragile run time: a slot holding the
// address of the class's own class symbol.
void objc_make_class_reference(THashSetItem* entry, tobjectdef* class_def);

// The symbol written for a protocol, keyed by its Objective-C name; nil
// until it is remembered.
TAsmSymbol* objc_lookup_protocol_symbol(tobjectdef* protocol);
void objc_remember_protocol_symbol(tobjectdef* protocol, TAsmSymbol* symbol);

// The writer of one run-time ABI's metadata.
class tobjcrttiwriter : public TObject {
  QXC_CLASS(tobjcrttiwriter, TObject)

  explicit tobjcrttiwriter(std::uint8_t is_nonfragile);
  ~tobjcrttiwriter() override;

  // Writes each Objective-C class and category the table defines; a class
  // whose types cannot be encoded is reported (04092) and left out.
  void write_symtable_classes(TSymtable* table);

  // The class's (or category's) method list of the requested kind, nil
  // when it declares no such method.
  TAsmSymbol* write_method_list(TAsmList* list, tobjectdef* def, bool class_methods, bool category);
  // The four method-description lists of a protocol, each nil when empty.
  void write_protocol_method_lists(TAsmList* list, tobjectdef* protocol, TAsmSymbol*& required_instance,
                                   TAsmSymbol*& optional_instance, TAsmSymbol*& required_class,
                                   TAsmSymbol*& optional_class);
  TAsmSymbol* write_protocol_method_list(TAsmList* list, TKZList* methods, bool class_methods);
  // The list of the adopted protocols (`TKZObjectList` of the implemented
  // interfaces), nil when there are none; unwritten protocols are written.
  TAsmSymbol* write_protocol_list(TAsmList* list, TKZObjectList* implemented);

  virtual TAsmSymbol* write_protocol(TAsmList* list, tobjectdef* protocol) = 0;
  virtual void write_category(TAsmList* list, tobjectdef* category, TAsmSymbol*& symbol, tdef*& record_def) = 0;
  virtual void write_class(TAsmList* list, tobjectdef* class_def, TAsmSymbol*& symbol, tdef*& record_def) = 0;
  virtual void write_module_tables(TAsmList* list) = 0;

  std::uint8_t is_nonfragile;

 protected:
  // Seals the builder's data under the symbol at the end of the list and
  // frees the builder.
  static void finish_data(ttai_typedconstbuilder* builder, TAsmList* list, TAsmSymbol* symbol, tdef* def,
                          TAsmSectiontype section, const char* section_name, std::int32_t alignment);
  // A record laid out as C lays out its fields.
  static void open_record(ttai_typedconstbuilder* builder, const char* name);
  static void add_u16(ttai_typedconstbuilder* builder, std::int64_t value);
  static void add_u32(ttai_typedconstbuilder* builder, std::int64_t value);
  // The symbol's address, or a nil pointer.
  static void add_address(ttai_typedconstbuilder* builder, TAsmSymbol* symbol);
  // The address of the name in the pool of class, category and protocol
  // names.
  static void add_name_pointer(ttai_typedconstbuilder* builder, const shortstring& name);
  static shortstring objc_name(tobjectdef* def);
  // The class a category extends; for a class its parent (nil for a root).
  static tobjectdef* parent_class(tobjectdef* def);
  // The last ancestor, or the class itself.
  static tobjectdef* root_class(tobjectdef* def);
  // Declared in the implementation part of a unit.
  static bool declared_in_implementation(tobjectdef* def);
  // The byte size of a type of the binding unit "OBJC" (0 without it).
  static std::int64_t binding_type_size(const char* name);
  // The fields the class declares itself, in table order.
  static std::vector<tfieldvarsym*> own_fields(tobjectdef* def);
  // The field's type encoding; internal error `failure` when it has none.
  // Its name and encoding are pooled.
  static void pool_field_strings(tfieldvarsym* field, std::int32_t failure);
  // The name as written, and its encoded type.
  static shortstring field_name(tfieldvarsym* field);
  static shortstring field_encoding(tfieldvarsym* field, std::int32_t failure);
  // The address of a pooled method or field name, and of a pooled type
  // encoding.
  static void add_var_name_pointer(ttai_typedconstbuilder* builder, const shortstring& name);
  static void add_var_type_pointer(ttai_typedconstbuilder* builder, const shortstring& encoding);

 public:
  // The written classes and categories: definitions, symbols, layout types.
  TKZList* class_defs;
  TKZList* class_symbols;
  TKZList* class_record_defs;
  TKZList* category_defs;
  TKZList* category_symbols;
  TKZList* category_record_defs;
};

// The fragile run time's writer.
class tobjcrttiwriter_fragile : public tobjcrttiwriter {
  QXC_CLASS(tobjcrttiwriter_fragile, tobjcrttiwriter)

  tobjcrttiwriter_fragile() : tobjcrttiwriter(0) {}

  TAsmSymbol* write_protocol(TAsmList* list, tobjectdef* protocol) override;
  void write_category(TAsmList* list, tobjectdef* category, TAsmSymbol*& symbol, tdef*& record_def) override;
  void write_class(TAsmList* list, tobjectdef* class_def, TAsmSymbol*& symbol, tdef*& record_def) override;
  void write_module_tables(TAsmList* list) override;

  // The record of a protocol's optional methods; nil when it has none.
  TAsmSymbol* write_protocol_extension(TAsmList* list, TAsmSymbol* optional_instance, TAsmSymbol* optional_class);
  // The class's instance-variable list, nil without fields.
  TAsmSymbol* write_ivars(TAsmList* list, tobjectdef* class_def);
};

// The non-fragile run time's writer.
class tobjcrttiwriter_nonfragile : public tobjcrttiwriter {
  QXC_CLASS(tobjcrttiwriter_nonfragile, tobjcrttiwriter)

  tobjcrttiwriter_nonfragile() : tobjcrttiwriter(1) {}

  TAsmSymbol* write_protocol(TAsmList* list, tobjectdef* protocol) override;
  void write_category(TAsmList* list, tobjectdef* category, TAsmSymbol*& symbol, tdef*& record_def) override;
  void write_class(TAsmList* list, tobjectdef* class_def, TAsmSymbol*& symbol, tdef*& record_def) override;
  void write_module_tables(TAsmList* list) override;

  // The read-only part of the class or of its metaclass.
  TAsmSymbol* write_class_ro_part(TAsmList* list, tobjectdef* class_def, TAsmSymbol* protocols, bool metaclass);
  // The class's instance-variable list with one offset symbol per field,
  // nil without fields.
  TAsmSymbol* write_ivars(TAsmList* list, tobjectdef* class_def);
  // The written classes (or categories) with a class method "load".
  static std::vector<tobjectdef*> classes_with_load_method(TKZList* defs);
  // An array of the definitions' record addresses under the symbol, nothing
  // for an empty list.
  void write_reference_list(TAsmList* list, const std::vector<tobjectdef*>& defs, const char* name,
                            TAsmSectiontype section);
  TAsmSymbol* empty_cache();
  TAsmSymbol* empty_vtable();

  TAsmSymbol* empty_cache_symbol = nullptr;
  TAsmSymbol* empty_vtable_symbol = nullptr;
};

}  // namespace qxc
