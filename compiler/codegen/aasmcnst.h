// The typed-constant builder: producers of constant data open aggregates,
// emit values in field order and get back a finished, padded assembler list
// with its section, alignment and symbol.
//
// The typed-constant builder `ttai_typedconstbuilder` created through
// `typed_const_builder_class`: the typed-constant items
// (`tai_abstracttypedconst` family, string joining), the state of each open
// aggregate (`taggregateinformation`, created through
// `aggregate_information_class`), values checked against their aggregate and
// records padded as their types' layouts say, chosen and named fields, layout
// records defined field by field, the sealing of the data into a list
// (`finalize_list`: sections, alignment, symbols, indirect symbols),
// linker-collected sections with their boundary symbols
// (`finalize_collected_list`), nested builders of internal data
// (`aasmcnst.cpp`); the low-level builder `ttai_lowleveltypedconstbuilder`
// that every producer gets, with position markers for nested anonymous
// records and placeholders (`aasmcnst_lowlevel.cpp`); string records, dynamic
// arrays, short strings, character data, GUIDs, routine addresses, pooled
// literals and offset queries (`aasmcnst_strings.cpp`).
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/classes/cclasses.h"
#include "driver/constint.h"
#include "driver/enumset.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "symbols/symconst.h"

namespace qxc {

class TSymtable;
class tabstractrecorddef;
class tconstsym;
class tdef;
class tfieldvarsym;
class tlabelsym;
class tprocdef;
class trecorddef;
class tstaticvarsym;
struct _tcompilerwidestring;
struct tguid;

// The aggregate kind of a type.
enum ttypedconstkind : std::uint8_t { tck_simple, tck_array, tck_record };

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

// A label and a byte offset from it: where the characters of a string or
// the elements of a dynamic array start when the label sits in front of a
// header.
struct tasmlabofs {
  TAsmLabel* lab = nullptr;
  std::int64_t ofs = 0;
};

// ---------------------------------------------------------------------------
// Typed-constant items.  The builders append plain items; these keep a
// value together with its type for whoever wants them.

class tai_abstracttypedconst : public tai {
  QXC_CLASS(tai_abstracttypedconst, tai)

  tai_abstracttypedconst(ttypedconstkind kind, tdef* def) : tai(ait_typedconst), kind(kind), def(def) {}
  // Sets the type once; internal error 2014080203 when one is set already.
  void set_def(tdef* new_def);

  ttypedconstkind kind;
  tdef* def;
};

class tai_simpletypedconst : public tai_abstracttypedconst {
  QXC_CLASS(tai_simpletypedconst, tai_abstracttypedconst)

  tai_simpletypedconst(ttypedconstkind kind, tdef* def, tai* value)
      : tai_abstracttypedconst(kind, def), value(value) {}
  ~tai_simpletypedconst() override;
  // Replaces the value; the old one is the caller's.
  void set_value(tai* new_value) { value = new_value; }

  tai* value;  // owned
};

class tai_aggregatetypedconst : public tai_abstracttypedconst {
  QXC_CLASS(tai_aggregatetypedconst, tai_abstracttypedconst)

  tai_aggregatetypedconst(ttypedconstkind kind, tdef* def);
  ~tai_aggregatetypedconst() override;

  // Walks the values: positioned before the first, move_next false once
  // the position is at the last.
  class tadeenumerator {
   public:
    explicit tadeenumerator(tai_aggregatetypedconst* aggregate) : aggregate_(aggregate) {}
    static tadeenumerator create(tai_aggregatetypedconst* aggregate) { return tadeenumerator(aggregate); }
    bool move_next();
    tai_abstracttypedconst* current() const;

   private:
    tai_aggregatetypedconst* aggregate_;
    std::int32_t position_ = -1;
  };

  // Appends the value; string values are joined into one string item.
  void add_value(tai_abstracttypedconst* item);
  std::int32_t value_count() const { return values->item_count(); }
  tai_abstracttypedconst* value_at(std::int32_t index) const;
  void insert_value_at(tai_abstracttypedconst* item, std::int32_t index);
  // Gives back the old value.
  tai_abstracttypedconst* replace_value_at(tai_abstracttypedconst* item, std::int32_t index);
  // A record type of the same size (internal error 2015122402 otherwise).
  void change_to_record(tdef* record_def);
  // Types a joined string as an array of its characters.
  void finish();
  tadeenumerator get_enumerator() { return tadeenumerator(this); }

  TKZObjectList* values;  // owned, with the items
  bool is_string = false;

 private:
  // Joins the values into one simple string value.
  void convert_to_string();
  void add_value_or_join(tai_abstracttypedconst* item);
};

// ---------------------------------------------------------------------------
// The state of one open aggregate.

class taggregateinformation : public TObject {
  QXC_CLASS(taggregateinformation, TObject)

  taggregateinformation(tdef* def, ttypedconstkind kind);
  static taggregateinformation* create_info(tdef* def, ttypedconstkind kind);

  // The padding in bytes before the next value, of the type given; moves
  // to the next field (appending one in an anonymous record).
  virtual std::int64_t prepare_next_field(tdef* next_value_type);

  // The end of the field emitted last, 0 before the first.
  std::int64_t end_of_current_field();
  // The pending name of the next field of an anonymous record
  // (internal error 2015071503 when one is pending or not anonymous).
  void set_next_field_name(const shortstring& name);

  sstring<127> next_field_name;
  tdef* def;
  ttypedconstkind kind;
  tfieldvarsym* current_field = nullptr;
  tfieldvarsym* next_field = nullptr;
  std::int32_t current_index = -1;
  bool anonymous = false;
};

struct taggregateinformation_class {
  const TClassInfo* info;
  taggregateinformation* (*create_info)(tdef* def, ttypedconstkind kind);
};
extern const taggregateinformation_class taggregateinformation_record;
// The builder creates the state of each open aggregate through it.
extern const taggregateinformation_class* aggregate_information_class;

// A value emitted ahead of time, filled in once it is known.
class ttypedconstplaceholder : public TObject {
  QXC_CLASS(ttypedconstplaceholder, TObject)

  explicit ttypedconstplaceholder(tdef* def) : def(def) {}
  // Puts the item where the placeholder stands.
  virtual void replace(tai* item, tdef* item_def) = 0;

  tdef* def;  // the type of the value to come
};

// One section type used for internal data and the name its data goes in.
struct ttcinternalsection {
  shortstring section_name;
  TAsmSectiontype section_type = sec_none;
};

class ttai_typedconstbuilder;

// The class record of the builders: the constructor and the class methods.
struct ttai_typedconstbuilder_class {
  const TClassInfo* info;
  ttai_typedconstbuilder* (*create_builder)(ttcasmlistoptions options);
  TAsmLabel* (*new_string_data_label)();
  TAsmLabel* (*new_data_label)();
  TAsmSymbol* (*make_boundary_symbol)(const shortstring& base_name, TSymtable* owner,
                                      ttcdeadstripsectionsymboloptions symbol_options, bool is_start);
  TAsmSymbol* (*make_start_symbol)(const shortstring& base_name, TSymtable* owner,
                                   ttcdeadstripsectionsymboloptions symbol_options);
  TAsmSymbol* (*make_end_symbol)(const shortstring& base_name, TSymtable* owner,
                                 ttcdeadstripsectionsymboloptions symbol_options);
  std::int64_t (*string_header_offset)(tstringtype kind, bool winlike);
  std::int64_t (*dynarray_header_offset)();
};

// The builder.  Values are emitted through add_item_value; the builder pads
// records as their types' layouts say and checks values against the open
// aggregate.  Three operations are left to the builder class installed in
// typed_const_builder_class.
class ttai_typedconstbuilder : public TObject {
  QXC_CLASS(ttai_typedconstbuilder, TObject)

  explicit ttai_typedconstbuilder(ttcasmlistoptions options);
  ~ttai_typedconstbuilder() override;
  // Internal error 2014062901 in the middle of an offset query.
  void before_destruction() override;

  // The record of this builder's own class (nested builders are made
  // through it).
  virtual const ttai_typedconstbuilder_class* builder_class() const = 0;

  static ttypedconstkind structured_kind_of(tdef* def);
  // Section, alignment and symbol in front of the data, symbol end after it.
  virtual void seal_into_list(TAsmSymbol* sym, tdef* def, TAsmSectiontype section, const shortstring& section_name,
                              std::int32_t alignment, ttcasmlistoptions list_options);
  // The indirect pointer to the data, with tcalo_data_force_indirect.
  virtual void add_indirect_symbol(TAsmSymbol* sym, tdef* def, TAsmSectiontype section,
                                   const shortstring& section_name, std::int32_t alignment,
                                   ttcasmlistoptions list_options);
  // Sealing into a section that the linker collects with those of the
  // other modules.
  virtual void seal_into_collected_section(tdef* def, const shortstring& base_name, const shortstring& item_name,
                                           TSymtable* owner, std::int32_t alignment, ttcasmlistoptions list_options);
  virtual void append_item(tai* item);

  static TAsmLabel* new_string_data_label();
  static TAsmLabel* new_data_label();

  // Emits the item as the next value, of type def.
  virtual void add_item_value(tai* item, tdef* def);
  virtual void add_routine_address_item(tai* item, tdef* def) { add_item_value(item, def); }
  // Zero bytes up to the size of the current record.
  virtual void pad_aggregate_to_end(tdef* def);
  virtual void push_aggregate(tdef* def, bool anonymous);
  virtual void pop_aggregate(tdef* def, bool anonymous);
  // Where an anonymous record nested in the current aggregate starts.
  virtual taggregateinformation* remember_aggregate_start() = 0;
  // The padding before the anonymous record of the type, just closed.
  virtual void insert_before_aggregate(tdef* def) = 0;

  static TAsmSymbol* make_boundary_symbol(const shortstring& base_name, TSymtable* owner,
                                          ttcdeadstripsectionsymboloptions symbol_options, bool is_start);
  // True when the target names the section of collected data itself.
  virtual bool target_collects_sections(const shortstring& base_name, TSymtable* owner, shortstring& section_name);
  static TAsmSymbol* make_start_symbol(const shortstring& base_name, TSymtable* owner,
                                       ttcdeadstripsectionsymboloptions symbol_options);
  static TAsmSymbol* make_end_symbol(const shortstring& base_name, TSymtable* owner,
                                     ttcdeadstripsectionsymboloptions symbol_options);

  // Strings, dynamic arrays and layout records (aasmcnst_strings.cpp).
  //
  // The label plus offset, typed as the string type of the kind.
  virtual void add_symbol_address_typed(const tasmlabofs& ll, std::int64_t string_length, tstringtype kind,
                                        bool winlike, tdef* char_pointer_def);
  virtual void add_symbol_address(TAsmSymbol* sym, std::int64_t offset, tdef* def);
  // Begins a dynamic-array constant; the producer emits the elements and
  // then add_high_bound with the placeholder given back.
  virtual tasmlabofs add_dynarray_data(tdef* element_def, TAsmLabel*& label,
                                       ttypedconstplaceholder*& high_placeholder);
  virtual trecorddef* add_high_bound(tdef* array_def, std::int64_t element_count,
                                     ttypedconstplaceholder* high_placeholder);
  // A record type the builder defines field by field from the values
  // emitted at its level; close returns it.
  virtual trecorddef* open_layout_record(const shortstring& name, std::int8_t packing, std::int8_t record_alignment,
                                         std::int8_t min_record_alignment, std::int8_t max_c_record_alignment);
  virtual trecorddef* close_layout_record();

  // A value of type def to be replaced later; the caller frees the
  // placeholder after replacing it.
  virtual ttypedconstplaceholder* add_value_placeholder(tdef* def) = 0;

  // An address computed as a base plus an offset: start, add steps, end.
  virtual void start_offset_query(tdef* def);
  virtual void offset_add_array_index(tdef* array_def, const Tconstexprint& index);
  virtual void offset_add_field(tdef* record_def, tfieldvarsym* field);
  virtual void offset_add_type_conversion(tdef* from_def, tdef* to_def);
  virtual void offset_end_with_routine(tprocdef* routine);
  virtual void offset_end_with_static_variable(tstaticvarsym* variable);
  virtual void offset_end_with_label(tlabelsym* label);
  virtual void offset_end_with_resource_string(tconstsym* constant);
  virtual void offset_end_with_symbol(TAsmSymbol* sym, tdef* def);
  virtual void offset_end_with_ordinal(std::int64_t value, tdef* def);

  // The bytes from a string's or dynamic array's data symbol to its
  // characters or elements: the header size on Darwin, else 0.
  static std::int64_t string_header_offset(tstringtype kind, bool winlike);
  static std::int64_t dynarray_header_offset();
  // "ansistrrec" + length and the like (without the leading "$").
  static shortstring string_record_name(tstringtype kind, bool winlike, std::int64_t length);

  void open_aggregate(tdef* def) { push_aggregate(def, false); }
  void close_aggregate(tdef* def) { pop_aggregate(def, false); }

  // On the first call seals the list with the builder's options; every call
  // returns the list, which the caller moves elsewhere before freeing the
  // builder.
  TAsmList* finalize_list(TAsmSymbol* sym, tdef* def, TAsmSectiontype section, const shortstring& section_name,
                          std::int32_t alignment);
  TAsmList* finalize_collected_list(tdef* def, const shortstring& base_name, const shortstring& item_name,
                                    TSymtable* owner, std::int32_t alignment);
  // The field of the current aggregate that the next value goes in.
  void choose_next_field(tfieldvarsym* field);
  // The name of the next field of the current anonymous record.
  void name_next_field(const shortstring& name);
  // A nested builder for data the constant points to, collected in the
  // caller's target list.
  void start_internal_data(TAsmList* target_list, TAsmSectiontype section, const shortstring& section_name,
                           ttai_typedconstbuilder*& builder, TAsmLabel*& label);
  void finish_internal_data(ttai_typedconstbuilder* builder, TAsmLabel* label, tdef* def, std::int32_t alignment);
  taggregateinformation* current_aggregate() const;
  void pad_before_next_field(tdef* def);
  bool offset_query_active() const;

  // Strings and other values of the run-time layout (aasmcnst_strings.cpp).
  tasmlabofs add_ansistring_data(TAsmList* target_list, const char* chars, std::int64_t length,
                                 std::uint16_t code_page);
  tasmlabofs add_unicodestring_data(TAsmList* target_list, const _tcompilerwidestring* text,
                                    std::uint16_t code_page, bool winlike);
  tasmlabofs add_string_record_header(tstringtype kind, std::int64_t length, std::uint16_t code_page,
                                      TAsmLabel*& label);
  tdef* add_shortstring(const shortstring& text);
  // Without copy the builder takes over the buffer (new[], length + 1
  // bytes, the last one 0).
  tdef* add_pchar_data(char* chars, std::int64_t length, bool copy);
  void add_guid(const tguid& guid);
  // The routine's address, typed as the routine-variable type of its signature.
  void add_routine_address(tprocdef* routine);
  // An 8-, 16-, 32- or 64-bit constant by the type's size.
  void add_sized_integer_constant(std::int64_t value, tdef* def);
  void add_pooled_shortstring_address(const shortstring& text);
  // Adds the offsets of the fields named in turn; gives the last one's type.
  tdef* offset_add_fields_by_name(tabstractrecorddef* record_def, const std::vector<shortstring>& names);

  TAsmList* list;  // owned
  ttcasmlistoptions options;
  std::int64_t query_offset;
  TKZObjectList* aggregates = nullptr;  // owned, innermost last
  TAsmList* internal_list = nullptr;    // the caller's
  TAsmSectiontype internal_section = sec_none;
  std::vector<ttcinternalsection> internal_sections;
  bool finished = false;
  bool collected = false;

  // Records and old-style objects that are not bit-packed: the aggregates
  // whose gaps the builder fills.
  static bool record_gets_padding(tdef* def);

 protected:
  // The entry of the section type in internal_sections, nil when none.
  ttcinternalsection* internal_section_entry(TAsmSectiontype section);
};

inline constexpr std::int64_t no_offset_query = INT64_MIN;

// The state of an aggregate in the low-level builder: the marker where an
// anonymous record nested in it starts.
class tlowlevelaggregateinformation : public taggregateinformation {
  QXC_CLASS(tlowlevelaggregateinformation, taggregateinformation)

  tlowlevelaggregateinformation(tdef* def, ttypedconstkind kind) : taggregateinformation(def, kind) {}
  static taggregateinformation* create_info(tdef* def, ttypedconstkind kind);

  tai_marker* anon_marker = nullptr;  // in the builder's list
};
extern const taggregateinformation_class tlowlevelaggregateinformation_record;

// The placeholder of the low-level builder: a position marker in its list
// that the item takes the place of.
class tlowleveltypedconstplaceholder : public ttypedconstplaceholder {
  QXC_CLASS(tlowleveltypedconstplaceholder, ttypedconstplaceholder)

  tlowleveltypedconstplaceholder(TAsmList* list, tai_marker* marker, tdef* def)
      : ttypedconstplaceholder(def), list(list), marker(marker) {}
  // The item goes in where the marker stands; the marker is freed.
  // Internal error 2015091007 for a value of another type.
  void replace(tai* item, tdef* item_def) override;

  TAsmList* list;      // not owned
  tai_marker* marker;  // owned by the list until replaced
};

// The builder every producer gets: markers in the list stand for the start
// of nested anonymous records and for placeholders.
class ttai_lowleveltypedconstbuilder : public ttai_typedconstbuilder {
  QXC_CLASS(ttai_lowleveltypedconstbuilder, ttai_typedconstbuilder)

  explicit ttai_lowleveltypedconstbuilder(ttcasmlistoptions options) : ttai_typedconstbuilder(options) {}
  static ttai_typedconstbuilder* create_builder(ttcasmlistoptions options);

  const ttai_typedconstbuilder_class* builder_class() const override;
  void seal_into_list(TAsmSymbol* sym, tdef* def, TAsmSectiontype section, const shortstring& section_name,
                      std::int32_t alignment, ttcasmlistoptions list_options) override;
  taggregateinformation* remember_aggregate_start() override;
  void insert_before_aggregate(tdef* def) override;
  ttypedconstplaceholder* add_value_placeholder(tdef* def) override;
};
extern const ttai_typedconstbuilder_class ttai_lowleveltypedconstbuilder_record;

// Every producer creates its builders through this class variable.
extern const ttai_typedconstbuilder_class* typed_const_builder_class;

// Installs the low-level builder and its aggregate state in the class
// variables.
void aasmcnst_initialisation();

}  // namespace qxc
