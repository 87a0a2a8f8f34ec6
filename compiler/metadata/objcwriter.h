// The Objective-C metadata of a module: the string pools and reference
// entries that code generation shares, and the writer of classes,
// categories, protocols and their method and protocol lists.
#pragma once

#include <cstdint>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "driver/classes/cclasses.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TAsmList;
class TSymtable;
class tdef;
class tobjectdef;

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
};

// The non-fragile run time's writer.
class tobjcrttiwriter_nonfragile : public tobjcrttiwriter {
  QXC_CLASS(tobjcrttiwriter_nonfragile, tobjcrttiwriter)

  tobjcrttiwriter_nonfragile() : tobjcrttiwriter(1) {}

  TAsmSymbol* write_protocol(TAsmList* list, tobjectdef* protocol) override;
  void write_category(TAsmList* list, tobjectdef* category, TAsmSymbol*& symbol, tdef*& record_def) override;
  void write_class(TAsmList* list, tobjectdef* class_def, TAsmSymbol*& symbol, tdef*& record_def) override;
  void write_module_tables(TAsmList* list) override;

  TAsmSymbol* empty_cache_symbol = nullptr;
  TAsmSymbol* empty_vtable_symbol = nullptr;
};

}  // namespace qxc
