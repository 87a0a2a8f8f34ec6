// The typed-constant builder: producers of constant data emit values in
// field order and get back a finished assembler list with section and symbol.
#pragma once

#include <cstdint>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/constint.h"
#include "driver/enumset.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TSymtable;
class tdef;
class tprocdef;
class trecorddef;
class tstaticvarsym;

// How the data of a builder is placed; bit n of the set is option n.
enum ttcasmlistoption : std::uint8_t {
  tcalo_is_lab,                        // the data starts with a label, not a symbol
  tcalo_new_section,                   // a new section before the data
  tcalo_make_dead_strippable,          // a section of its own, so that the linker can drop it
  tcalo_no_dead_strip,                 // the data is never dropped
  tcalo_vectorized_dead_strip_start,   // the start boundary of a linker-collected section
  tcalo_vectorized_dead_strip_item,    // one item of it
  tcalo_vectorized_dead_strip_end,     // its end boundary
  tcalo_weak,                          // a weak definition
  tcalo_is_public_asm,                 // the symbol is recorded with the module as public
  tcalo_data_force_indirect,           // an indirect pointer to the data as well
  tcalo_apply_constalign               // the alignment bounded by the constant-alignment settings
};
using ttcasmlistoptions = enumset<ttcasmlistoption, 4>;

// How a boundary symbol of a linker-collected section is made.
enum ttcdeadstripsectionsymboloption : std::uint8_t {
  tcdssso_define,           // defined here, else referenced
  tcdssso_register_asmsym,  // recorded with the module
  tcdssso_use_indirect      // its indirect form
};
using ttcdeadstripsectionsymboloptions = enumset<ttcdeadstripsectionsymboloption, 1>;

// A value emitted ahead of time, filled in once it is known.
class ttypedconstplaceholder : public TObject {
  QXC_CLASS(ttypedconstplaceholder, TObject)

  explicit ttypedconstplaceholder(tdef* def) : def(def) {}
  // Puts the item where the placeholder stands.
  virtual void replace(tai* item, tdef* item_def) = 0;

  tdef* def;  // the type of the value to come
};

// The placeholder of a builder's list: a position marker that the item
// takes the place of.
class tlowleveltypedconstplaceholder : public ttypedconstplaceholder {
  QXC_CLASS(tlowleveltypedconstplaceholder, ttypedconstplaceholder)

  tlowleveltypedconstplaceholder(TAsmList* list, tai_marker* marker, tdef* def)
      : ttypedconstplaceholder(def), list(list), marker(marker) {}
  // The item goes in before the marker, which is removed and freed.
  void replace(tai* item, tdef* item_def) override;

  TAsmList* list;      // not owned
  tai_marker* marker;  // owned by the list until replaced
};

// The builder.  Values are appended in order; an open layout record gets
// one field per value emitted at its level.
class ttai_typedconstbuilder : public TObject {
  QXC_CLASS(ttai_typedconstbuilder, TObject)

  explicit ttai_typedconstbuilder(ttcasmlistoptions options);
  ~ttai_typedconstbuilder() override;

  virtual void append_item(tai* item);
  // Emits the item as the next value, of type def.
  virtual void add_item_value(tai* item, tdef* def);
  virtual void add_routine_address_item(tai* item, tdef* def) { add_item_value(item, def); }

  // A record type the builder defines field by field from the values
  // emitted at its level; close returns it.
  virtual void open_layout_record(const shortstring& name, std::int8_t packing, std::int8_t record_alignment,
                                  std::int8_t min_record_alignment, std::int8_t max_c_record_alignment);
  virtual trecorddef* close_layout_record();

  // A value of type def to be replaced later; the caller frees the
  // placeholder after replacing it.
  virtual ttypedconstplaceholder* add_value_placeholder(tdef* def);

  // An address computed as a base plus an offset: start, add steps, end.
  virtual void start_offset_query(tdef* def);
  virtual void offset_add_array_index(tdef* array_def, const Tconstexprint& index);
  virtual void offset_add_type_conversion(tdef* from_def, tdef* to_def);
  // Emits the address of the variable plus the offset gathered.
  virtual void offset_end_with_static_variable(tstaticvarsym* variable);
  bool offset_query_active() const;

  // Puts the section, alignment and symbol items in front of the data and
  // the symbol end after it.
  virtual void seal_into_list(TAsmSymbol* sym, tdef* def, TAsmSectiontype section, const shortstring& section_name,
                              std::int32_t alignment, ttcasmlistoptions list_options);

  // The boundary symbols of the linker-collected section named base_name
  // of the owner table (class methods; called through the class variable).
  static TAsmSymbol* make_boundary_symbol(const shortstring& base_name, TSymtable* owner,
                                          ttcdeadstripsectionsymboloptions symbol_options, bool is_start);
  static TAsmSymbol* make_start_symbol(const shortstring& base_name, TSymtable* owner,
                                       ttcdeadstripsectionsymboloptions symbol_options);
  static TAsmSymbol* make_end_symbol(const shortstring& base_name, TSymtable* owner,
                                     ttcdeadstripsectionsymboloptions symbol_options);

  void open_aggregate(tdef* def);
  void close_aggregate(tdef* def);
  // An 8-, 16-, 32- or 64-bit constant by the type's size.
  void add_sized_integer_constant(std::int64_t value, tdef* def);
  // The routine's address, typed as the routine-variable type of its signature.
  void add_routine_address(tprocdef* routine);

  // On the first call seals the list with the builder's options; every call
  // returns the list, which the caller moves elsewhere before freeing the
  // builder.
  TAsmList* finalize_list(TAsmSymbol* sym, tdef* def, TAsmSectiontype section, const shortstring& section_name,
                          std::int32_t alignment);

  TAsmList* list;  // owned
  ttcasmlistoptions options;
  std::int64_t query_offset;
  bool finished = false;

  // The layout record being defined, nil when none is open.
  trecorddef* layout_record = nullptr;
  // Open aggregates inside the layout record (values inside them add no
  // fields of their own).
  std::int32_t aggregate_depth = 0;

 private:
  // The field of a value emitted at the level of the layout record.
  void note_field(tdef* def);
};

inline constexpr std::int64_t no_offset_query = INT64_MIN;

struct ttai_typedconstbuilder_class {
  const TClassInfo* info;
  ttai_typedconstbuilder* (*create_builder)(ttcasmlistoptions options);
  TAsmSymbol* (*make_start_symbol)(const shortstring& base_name, TSymtable* owner,
                                   ttcdeadstripsectionsymboloptions symbol_options);
  TAsmSymbol* (*make_end_symbol)(const shortstring& base_name, TSymtable* owner,
                                 ttcdeadstripsectionsymboloptions symbol_options);
};
extern const ttai_typedconstbuilder_class ttai_typedconstbuilder_record;
// Every producer creates its builders through this class variable.
extern const ttai_typedconstbuilder_class* typed_const_builder_class;

}  // namespace qxc
