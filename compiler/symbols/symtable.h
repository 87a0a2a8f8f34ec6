// The concrete symbol-table classes with their compiled-unit entries, the
// operations the module compiler runs over whole tables, the start-up and
// shutdown of the symbol tables, and the define, undefine and lookup
// operations of the preprocessor macros.
//
// The symbol-table classes (stored, record and object, local and parameter,
// unit, specialisation, with, exception, macro, enumeration and array tables)
// with their compiled-unit sections (91, 94, 248 to 251), reference building
// and resolving, registration and the management options; the duplicate
// checks of each table kind with the dialect exceptions (hiding, renaming out
// of reach, generic placeholders), the undefined-label and unused-symbol
// hints, `count_referenced_variables` (`symtable_dup.cpp`); the entry loaders
// by number (each entry must be read whole and without a failed read, else
// 10014; a second entry under an index already taken is 10014 too;
// `load_owned_table` for the tables a loading object owns); the record and
// object layout in the member tables (`symtable_layout.cpp`): field offsets
// under packing limits, the C, Macintosh and bit-packed layouts, variant
// parts (which mark their record, `has_variant_parts`), the fields that need
// a management operator (`list_operator_fields`), field reordering, padding,
// single-field records; the error symbol and definition;
// `symtable_init`/`symtable_done` (`symtable_init` runs the back end's
// `back_end_symbol_class_installer` after it has reset the class variables);
// the predefined-macro operations; the symbol search (`symtable_lookup.cpp`):
// lookups along the stack, in a module, a named unit and in records and
// objects, member visibility, the recording of uses with the unit map, the
// system-unit and unit-qualified types, type names for messages and 04001,
// qualified structure names, `helper_list_key` and
// `register_extended_type_helper` (the module's helpers per extended type),
// the member search through active helpers and their parents
// (`find_active_helper_for_type`, `lookup_in_active_helpers`,
// `lookup_helper_member`) and through Objective-C categories
// (`lookup_objc_category_method`, `lookup_any_objc_category_method`), the
// operator-name table by token ordinal (`overloaded_operator_names`; the
// scanner's `tokens.cpp` checks the ordinals against `ttoken`), the
// management operators' tokens and `find_management_operator`, the conversion
// and enumerator operator searches along the stack
// (`search_conversion_operator`, which `symtable_init` installs as the type
// comparison's `conversion_operator_search`, `search_operator_overload`,
// `search_enumerator_operator`); the hooks through which it asks the scanner
// (`lookup_scanner_state`, installed by `init_scanner`), the parser
// (`lookup_current_structure`, `lookup_generic_being_specialised` for the
// unit-symbol rule of a specialisation being parsed, which the parser
// start-up installs as `generic_being_specialised` of `specialization`: the
// generic being replayed, else that of the specialisation whose method body
// is compiled) and the per-routine state (`lookup_current_routine`,
// `note_static_symtable_use`, installed by `procinfo_initialisation`).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/enumset.h"
#include "driver/shortstr.h"
#include "symbols/symbase.h"
#include "symbols/symconst.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtype.h"

namespace qxc {

class tsymbolmodule;  // symbols/symmodule.h
class tprocdef;       // symbols/symdef.h

// Entry numbers of the table sections.
inline constexpr std::uint8_t ibsymtableoptions = 91;
inline constexpr std::uint8_t ibrecsymtableoptions = 94;
inline constexpr std::uint8_t ibstartdefs = 248;
inline constexpr std::uint8_t ibenddefs = 249;
inline constexpr std::uint8_t ibstartsyms = 250;
inline constexpr std::uint8_t ibendsyms = 251;

// ---------------------------------------------------------------------------
// Table classes.

// A table that belongs to a module and is written to its compiled-unit file.
class tstoredsymtable : public TSymtable {
  QXC_CLASS(tstoredsymtable, TSymtable)

  // module_id becomes the unit index of the module being compiled; without
  // one a debug comment says so and module_id stays unset.
  explicit tstoredsymtable(std::string_view table_name);

  // The options sto_needs_init_final and sto_has_non_trivial_init are up to
  // date; every insertion or removal clears it, loading sets it.
  bool contents_flags_known = false;

  void insert_symbol(TSymEntry* sym, bool check_duplicate) override;
  void remove_symbol(TSymEntry* sym) override;
  // A symbol of that name in this table is a duplicate (report_duplicate).
  bool name_already_used(THashedIDString& hashed_id, TSymEntry* sym) override;

  // Reads the options, the definition section and the symbol section.  A
  // missing section is fatal error 10014, an entry number that no class of
  // the section has is fatal error 10016.
  virtual void load_from_unit_file(Tcompilerqxufile& f);
  // Brings the management options up to date, then writes the sections.
  virtual void write_to_unit_file(Tcompilerqxufile& f);
  // Type symbols first, then the definitions, then the other symbols; with
  // only_registered, unregistered items are left alone.
  virtual void resolve_reference_records(bool only_registered);
  virtual void resolve_body_reference_records(bool only_registered);
  // Whether a variable of the table needs initialisation and finalisation,
  // and whether one needs more than zeroing.
  virtual bool contents_need_management();
  virtual bool init_beyond_zeroing();

  // After the declarations of the scope: every routine declared ahead
  // without a body is reported, and every record or object named here
  // checks its own members.
  virtual void verify_forwards_resolved();

  void build_reference_records();
  void build_body_reference_records();
  // The reference records of the registered items, repeated until building
  // them registers nothing new.
  void build_registered_reference_records();
  // Every symbol, then every definition, registered in the module.
  void register_all();

  // Warning 05014 for each label declared but neither defined nor used,
  // error 05015 for one used but not defined.
  void report_undefined_labels();
  // check_unused_symbol for every symbol of the table.
  void report_unused_symbols();
  // check_unused_symbol for the private and strict-private members of the
  // records and objects that the table's type symbols name.
  void report_unused_private_members();

 protected:
  // The three sections, each as entries of the file's current entry id.
  void write_sections(Tcompilerqxufile& f);
  // Recomputes the two management options from the variables.
  void compute_management_options();
};

// The member table of a record or object, with its layout fields.
class tabstractrecordsymtable : public tstoredsymtable {
  QXC_CLASS(tabstractrecordsymtable, tstoredsymtable)

  tabstractrecordsymtable(std::string_view table_name, std::int8_t mode, std::uint8_t record_align_min,
                          std::uint8_t max_c_record_align);

  // A positive mode is the packing limit, 0 no limit; -1 C layout, -2
  // bit-packed, -3 the 68000 Macintosh layout.
  std::int8_t field_alignment_mode;
  std::uint8_t record_alignment = 1;
  std::uint8_t field_alignment;
  std::uint8_t pad_alignment = 1;
  std::uint8_t record_align_min;
  std::uint8_t max_c_record_align;
  tmanagementoperators management_operators;
  std::int64_t data_size = 0;
  std::int64_t data_bit_size = 0;
  std::int64_t padding_size = 0;
  // Set when a variant part was inserted into a record's table.
  bool has_variant_parts = false;

  // An enumeration type goes to the table that holds the record, so that
  // its members are reachable from there.
  void add_definition(TDefEntry* def) override;
  bool is_in_current_module() override;
  // Entry 94 with the layout options, then the table's sections.
  void load_from_unit_file(Tcompilerqxufile& f) override;
  // Entry 94 and the sections, all as sub-entries.
  void write_to_unit_file(Tcompilerqxufile& f) override;

  // Layout (symtable_layout.cpp).  Fields are placed in the order they are
  // inserted; align_record_size closes the layout.
  //
  // Places the field, which this table owns already, after the fields so
  // far: at its aligned offset, or at the next bit in a bit-packed record.
  // A size past the largest offset is error 05040 and saturates.
  void insert_field(tfieldvarsym* field, tvisibility field_visibility);
  // Places the fields of the list in order; with may_reorder and the
  // optimiser's field reordering on, larger alignments come first and
  // smaller fields fill the gaps.
  void insert_field_list(TKZList* fields, bool may_reorder);
  // Takes over the symbols and definitions of one variant part, whose
  // fields were laid out from 0, and places them at the offset.
  void insert_variant_part(tabstractrecordsymtable* variant, std::int64_t offset);
  // Rounds the size up to the padding alignment, worked out on the first
  // call.
  void align_record_size();
  // A size given directly, for types whose layout is fixed.
  void store_record_size(std::int64_t size);
  bool uses_bit_packing() const { return field_alignment_mode == -2; }
  // The first non-static field at or after the offset, in table order.
  tfieldvarsym* field_at_or_after_offset(std::int64_t offset);
  // The first table outward that is no record or object table.
  TSymtable* outer_non_record_table();
  // Whether the record holds exactly one non-static field, through arrays
  // of one element and nested records; the innermost type of that field.
  bool single_field_type(tdef*& field_type);
  // Appends to the list a new tmanagementoperatorfield for every field, at
  // any depth of nested records, objects and C++ classes, whose record type
  // declares the operator: its routine and the field's offset from the
  // start of this table.  Internal error 2018082301 for a nil list.
  void list_operator_fields(tmanagementoperator op, TKZList* list);

 private:
  // The fields of each operator, gathered on first use.
  std::vector<struct tmanagementoperatorfield> operator_fields_[tmanagementoperator_count];
  bool operator_fields_known_[tmanagementoperator_count] = {};
};

// One field that needs a management operator: the record's operator routine
// and the field's offset (an item of list_operator_fields' lists, which the
// caller frees with delete).
struct tmanagementoperatorfield {
  tdef* routine;
  std::int64_t offset;
};

class trecordsymtable : public tabstractrecordsymtable {
  QXC_CLASS(trecordsymtable, tabstractrecordsymtable)

  trecordsymtable(std::string_view table_name, std::int8_t mode, std::uint8_t record_align_min,
                  std::uint8_t max_c_record_align);

  // The management operators the record declares itself.
  tmanagementoperators own_management_operators;

  void add_own_management_operator(tmanagementoperator op) { own_management_operators.include(op); }
};

class tObjectSymtable : public tabstractrecordsymtable {
  QXC_CLASS(tObjectSymtable, tabstractrecordsymtable)

  tObjectSymtable(TDefEntry* owner_def, std::string_view table_name, std::int8_t mode,
                  std::uint8_t record_align_min, std::uint8_t max_c_record_align);

  // Routines and properties are checked in this table only; other members
  // also against the class's helpers and ancestors, where the dialect lets
  // a member hide an inherited one that this class cannot see.
  bool name_already_used(THashedIDString& hashed_id, TSymEntry* sym) override;
};

// Tables written as sub-entries of their definition's entry.
class tabstractsubsymtable : public tstoredsymtable {
  QXC_CLASS(tabstractsubsymtable, tstoredsymtable)

  using tstoredsymtable::tstoredsymtable;

  void write_to_unit_file(Tcompilerqxufile& f) override;
};

class tabstractlocalsymtable : public tabstractsubsymtable {
  QXC_CLASS(tabstractlocalsymtable, tabstractsubsymtable)

  using tabstractsubsymtable::tabstractsubsymtable;

  // The table that holds the owning routine answers.
  bool is_in_current_module() override;

  // The local and parameter variables, without the current routine's
  // result; a parent-frame parameter counts only when it is referenced.
  std::int32_t count_referenced_variables();
};

// The locals of a routine.
class tlocalsymtable : public tabstractlocalsymtable {
  QXC_CLASS(tlocalsymtable, tabstractlocalsymtable)

  tlocalsymtable(TDefEntry* owner_def, std::uint8_t level);

  // Checked against the routine's parameters too, and for a method against
  // its type's members; in mode m_duplicate_names the function result gives
  // way to a symbol of its name.
  bool name_already_used(THashedIDString& hashed_id, TSymEntry* sym) override;
};

// The parameters of a routine or procedure-variable type.
class tparasymtable : public tabstractlocalsymtable {
  QXC_CLASS(tparasymtable, tabstractlocalsymtable)

  tparasymtable(TDefEntry* owner_def, std::uint8_t level);

  // Definitions go to the table that holds the routine definition.
  bool defs_to_owner = false;

  void add_definition(TDefEntry* def) override;
  // For a method also against its type's members, unless in mode
  // m_duplicate_names.
  bool name_already_used(THashedIDString& hashed_id, TSymEntry* sym) override;
};

// A unit-level table.
class tabstractuniTSymtable : public tstoredsymtable {
  QXC_CLASS(tabstractuniTSymtable, tstoredsymtable)

  tabstractuniTSymtable(std::string_view table_name, std::int32_t unit_index);

  // The current module's interface or implementation table.
  bool is_in_current_module() override;
  // Also true, when first computed, for a unit whose records or objects
  // (nested ones too) have class constructors or destructors.
  bool contents_need_management() override;
  // Unit and namespace symbols, generic placeholders and program parameters
  // may give way to a new symbol of their name; anything else is a
  // duplicate.
  bool name_already_used(THashedIDString& hashed_id, TSymEntry* sym) override;
  // The namespace symbol of that lookup name, nil when absent or when the
  // name belongs to another kind of symbol.
  virtual tnamespacesym* lookup_namespace_symbol(const shortstring& name);

  // Inserts the unit symbol, then a namespace symbol for every leading part
  // of a dotted name that has none yet.
  void insert_unit_with_namespaces(tsym* unit_sym);

 protected:
  // Loads the sections and resolves their references at once.
  void load_and_resolve(Tcompilerqxufile& f);
};

// The interface part of a unit.
class tglobalsymtable : public tabstractuniTSymtable {
  QXC_CLASS(tglobalsymtable, tabstractuniTSymtable)

  tglobalsymtable(std::string_view table_name, std::int32_t unit_index);

  void load_from_unit_file(Tcompilerqxufile& f) override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// The implementation part of a unit, or the table of a program.
class tstaticsymtable : public tabstractuniTSymtable {
  QXC_CLASS(tstaticsymtable, tabstractuniTSymtable)

  // Symbols start private.
  tstaticsymtable(std::string_view table_name, std::int32_t unit_index);

  // The implementation table of a unit checks its interface table as well.
  bool name_already_used(THashedIDString& hashed_id, TSymEntry* sym) override;
  void load_from_unit_file(Tcompilerqxufile& f) override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
  // The current module's interface table is asked too when this is its
  // implementation table.
  tnamespacesym* lookup_namespace_symbol(const shortstring& name) override;
};

// The table of a specialisation being built: it owns nothing and always
// counts as the current module's.
class tspecializesymtable : public tglobalsymtable {
  QXC_CLASS(tspecializesymtable, tglobalsymtable)

  tspecializesymtable(std::string_view table_name, std::int32_t unit_index);

  bool is_in_current_module() override { return true; }
};

// The view of a record or object for a with statement: it shares the
// structure's symbol list and owns the node tree of the with expression.
class twithsymtable : public TSymtable {
  QXC_CLASS(twithsymtable, TSymtable)

  twithsymtable(TDefEntry* structure, TKZHashObjectList* structure_symbols, TObject* with_node);
  // Frees the node and gives the shared list back untouched.
  ~twithsymtable() override;

  TObject* with_node = nullptr;

  // The structure's symbols are not this table's to free.
  void clear_contents() override {}
  // Internal error 200602046.
  void add_definition(TDefEntry* def) override;
};

// The scope of an exception handler's variable.
class tstt_excepTSymtable : public TSymtable {
  QXC_CLASS(tstt_excepTSymtable, TSymtable)

  tstt_excepTSymtable();
};

// The macros of a module: the local ones, or those exported with a unit.
class tmacrosymtable : public tstoredsymtable {
  QXC_CLASS(tmacrosymtable, tstoredsymtable)

  // Unnamed, level 1; exportedmacrosymtable or localmacrosymtable.
  explicit tmacrosymtable(bool exported);
};

// The members of an enumeration type.
class tenumsymtable : public tabstractsubsymtable {
  QXC_CLASS(tenumsymtable, tabstractsubsymtable)

  explicit tenumsymtable(TDefEntry* enum_def);

  // Keeps the enumeration's bounds and gap flag with the values inserted.
  void insert_symbol(TSymEntry* sym, bool check_duplicate) override;
};

// The definitions declared inside an array type.
class tarraysymtable : public tabstractsubsymtable {
  QXC_CLASS(tarraysymtable, tabstractsubsymtable)

  explicit tarraysymtable(TDefEntry* array_def);

  // An enumeration type goes to the table that holds the array.
  void add_definition(TDefEntry* def) override;
};

// ---------------------------------------------------------------------------
// Duplicate identifiers and unused-symbol hints.

// Numbers the unreachable names given to duplicates; 0 at start-up.
extern std::int32_t renamed_duplicate_count;

// Error 05002 (warning 05095 when warning_only) with the existing symbol's
// name, hint 05003 with the place of its declaration; then the identifier
// becomes "dup" + counter + identifier, which no source identifier reaches,
// and the new symbol is marked sp_implicitrename.
void report_duplicate(THashedIDString& hashed_id, TSymEntry* new_sym, tsym* existing, bool warning_only);
// Renames the symbol to "$hidden" + its name, out of reach of the source,
// and makes it vis_hidden.
void hide_symbol(tsym* sym);
// In mode m_delphi, the placeholder type of a generic of the same name gives
// way: it is re-keyed under "dup_" + counter + name and the new symbol's
// options gain sp_generic_dummy.  Internal error 2011081101 unless the
// existing symbol is a stored symbol.
bool hide_generic_dummy(tsym* existing, tsymoptions& new_options);
// The unused and assigned-but-unused hints and notes for one symbol of the
// table; nothing once an error was counted.
void check_unused_symbol(TSymtable* table, tsym* sym);


// Installed by the per-routine state: the routine whose body is being
// compiled, nil between bodies (or without the hook).
using tcurrentroutinefunction = tprocdef* (*)();
extern tcurrentroutinefunction lookup_current_routine;
// Installed by the per-routine state: notes that the routine being compiled
// uses a symbol of an implementation (static) table; nothing between bodies.
using tstaticsymtableusefunction = void (*)();
extern tstaticsymtableusefunction note_static_symtable_use;

// ---------------------------------------------------------------------------
// Load constructors of the entries of the table sections, by entry number.
// The units of the symbol and definition classes install them, each calling
// through its class reference; nil where no class of that number is built.

using tsymbolentryloader = tstoredsym* (*)(Tcompilerqxufile& f);
using tdefinitionentryloader = tstoreddef* (*)(Tcompilerqxufile& f);
extern tsymbolentryloader symbol_entry_loaders[256];
extern tdefinitionentryloader definition_entry_loaders[256];

// ---------------------------------------------------------------------------
// Services of the module unit, which builds on this one; it installs them at
// start-up.  Nil, or a nil result, means that no module is being compiled.

// The local macro table of the module being compiled.
using tlocalmacrotablefunction = tmacrosymtable* (*)();
extern tlocalmacrotablefunction current_module_local_macros;
// The unit index of the module being compiled; false when there is none.
using tcurrentunitindexfunction = bool (*)(std::int32_t& unit_index);
extern tcurrentunitindexfunction current_module_unit_index;

// ---------------------------------------------------------------------------
// Global tables and objects.

// The macros defined before any module exists (the predefined macros and
// those of the options); every module's macro lookup stack holds it.
extern tmacrosymtable* initial_macro_symtable;
// What lookups and declarations find after an error, from start-up to
// shutdown.
extern terrorsym* error_symbol;
extern terrordef* error_definition;

// Start-up: no symbol lookup stack; the error symbol and definition; the
// loaders of the classes built so far; the initial macro table on a new
// macro lookup stack.  Shutdown frees them.
void symtable_init();
// The back end's installation of its symbol and definition classes, which
// symtable_init runs after it has put the class variables back to the base
// classes (and before it makes the error definition); nil without one.
using tsymbolclassinstaller = void (*)();
extern tsymbolclassinstaller back_end_symbol_class_installer;

// Loads the entries of a table that an object being loaded owns.  Should the
// loading end the compilation, the table is released first: the destructor
// of an object whose load constructor failed does not run.
void load_owned_table(tstoredsymtable* table, Tcompilerqxufile& f);
void symtable_done();
// Every global of the unit back to its start-up value, freeing what exists
// (tests).
void reset_symtable_state();

// ---------------------------------------------------------------------------
// Macros.  Names are looked up as given; the define and undefine operations
// upper-case them first.

// The current module's local macro table first, then the macro lookup stack
// from the top; nil when absent.
tmacro* find_macro(std::string_view name);
// The table that new macros of the source go in: the current module's local
// macro table, or the initial one while no module is being compiled.
tmacrosymtable* macro_definition_table();
// A macro found is marked used; the answer is whether it is defined.
bool is_macro_defined(std::string_view name);
// Defines the macro (created in the current module's local macro table, or
// in the initial one, when absent); message 03101.  Internal error
// 2004121202 for an empty name.
void define_predefined_macro(std::string_view name);
// Defines the macro with a value (message 03103); internal error 2004121203
// for an empty name.
void set_predefined_macro(std::string_view name, std::string_view value);
// The same for a compile-time variable; internal error 2004121204.
void set_predefined_compvar(std::string_view name, std::string_view value);
// An existing macro becomes undefined and loses its value (message 03102);
// an absent one is left alone.  Internal error 2004121205 for an empty name.
void undefine_predefined_macro(std::string_view name);

// ---------------------------------------------------------------------------
// Symbol search.  Every identifier of the source is resolved here, along the
// symbol lookup stack or inside a structure, with the visibility rules of
// records and objects; a symbol found is recorded as used.

enum tsymbol_search_flag : std::uint8_t {
  ssf_search_option,  // only symbols carrying the given option count
  ssf_search_helper,  // the active helpers of class-like types are searched too
  ssf_has_inherited,  // an inherited call: a helper does not search itself first
  ssf_no_addsymref,   // the use is not recorded
  ssf_no_unit_symbols // unit and namespace symbols are passed over
};
using tsymbol_search_flags = enumset<tsymbol_search_flag, 1>;

// Services of the layers above the symbol tables, installed by them.
// Whether a scanner exists and whether it is evaluating a compile-time
// expression (the uses made there are not counted).
enum class tlookupscannerstate : std::uint8_t { no_scanner, reading_source, evaluating_expression };
using tlookupscannerstatefunction = tlookupscannerstate (*)();
extern tlookupscannerstatefunction lookup_scanner_state;
// The record or object being declared or whose method is being compiled;
// nil (or no hook) outside one.
using tcurrentstructurefunction = tdef* (*)();
extern tcurrentstructurefunction lookup_current_structure;
// The generic of the specialisation being parsed (its module lends the
// specialisation its unit symbols); nil (or no hook) outside one.
extern tcurrentstructurefunction lookup_generic_being_specialised;

// Along the stack, from the top table down.  Each gives the symbol and the
// table it was found in, both nil when the name is not found.
bool lookup_symbol(const shortstring& name, tsym*& found, TSymtable*& found_table);
bool lookup_symbol_with_flags(const shortstring& name, tsymbol_search_flags flags, tsym*& found,
                              TSymtable*& found_table);
bool lookup_symbol_with_option(const shortstring& name, tsymoption option, tsym*& found, TSymtable*& found_table);
// Only symbols that can name a type.
bool lookup_type_symbol(const shortstring& name, tsym*& found, TSymtable*& found_table);
// The module's interface table, then, for the module being compiled, its
// implementation table.
bool lookup_symbol_in_module(tsymbolmodule* module, const shortstring& name, tsym*& found,
                             TSymtable*& found_table);
// The first interface table on the stack named as the unit; then the current
// module's implementation table when it has that name.
bool lookup_symbol_in_named_unit(const shortstring& unit_name, const shortstring& name, tsym*& found,
                                 TSymtable*& found_table);

// The class's own member table, with visibility from the context.
bool lookup_class_member_visible_from(tdef* class_def, tdef* context, const shortstring& name,
                                      tsymbol_search_flags flags, tsym*& found, TSymtable*& found_table);
// The structure's own member table, visible from the structure itself.
bool lookup_own_member(tdef* structure, const shortstring& name, tsym*& found, TSymtable*& found_table);
// The structure's member table, without visibility test; nil when absent.
tsym* lookup_structure_member(tdef* structure, const shortstring& name);
tsym* lookup_member_in_ancestors(tdef* structure, const shortstring& name);
// A member of a helper: its own table (not for an inherited call), the own
// members of the record or object it extends, its parent helpers' tables,
// and for an extended class that class's ancestors with their helpers.
// Internal error 2011030101 when the first argument is no helper.
bool lookup_helper_member(tdef* helper, tdef* context, const shortstring& name, tsymbol_search_flags flags,
                          tsym*& found, TSymtable*& found_table);
// A member of the helper active for the type, or of its parent helpers; a
// routine counts through its first overload visible from the context.
bool lookup_in_active_helpers(tdef* type, tdef* context, const shortstring& name, tsym*& found,
                              TSymtable*& found_table);
// The helper in scope for the type: of the helpers registered for it, the
// one declared last that is declared at unit level or visible from the
// context.
bool find_active_helper_for_type(tdef* type, tdef* context, tobjectdef*& helper);
// A method that an Objective-C category adds to the class or an ancestor:
// a category of the class itself wins, else the one extending the most
// derived ancestor.
bool lookup_objc_category_method(tdef* class_def, const shortstring& name, tsym*& found, TSymtable*& found_table);
// The first category method of that name on the stack, whatever it extends.
bool lookup_any_objc_category_method(const shortstring& name, tsym*& found, TSymtable*& found_table);
// The routine of the class or an ancestor that handles the message number
// (respectively the message string), with its symbol and member table.
bool lookup_message_handler_by_number(tdef* class_def, std::int32_t number, tprocdef*& routine,
                                      tprocsym*& routine_symbol, TSymtable*& found_table);
bool lookup_message_handler_by_name(tdef* class_def, const shortstring& message, tprocdef*& routine,
                                    tprocsym*& routine_symbol, TSymtable*& found_table);
// The first default property of the structure or, for objects, of an
// ancestor; nil when none.
tpropertysym* find_default_property(tdef* structure);
// The full definition in scope of a formally declared class (errors 05082
// and 05083 when its external name differs, 05080 with report when there is
// none, then the formal class itself); other classes unchanged.
tobjectdef* resolve_formal_class(tobjectdef* class_def, bool report);
// The same for object types; other definitions unchanged.
tdef* resolve_if_formal_class(tdef* def, bool report);

// Whether a member of a record or object table with that visibility can be
// seen from the context structure (nil for none).  Internal error 200810285
// for a table that is no record or object table.
bool is_member_visible(TSymtable* member_table, tvisibility visibility, tdef* context);
bool is_definition_visible_from(tprocdef* routine, tdef* context);
// A routine symbol through the overloads declared with it: visible when one
// of them is.
bool is_symbol_visible_from(tsym* sym, tdef* context);
// Whether a is b or declared inside b (not through routines).
bool is_nested_within(tdef* a, tdef* b);
// Whether the symbol, or a record or object enclosing it, is owned by the table.
bool symbol_declared_within(tsym* sym, TSymtable* table);
// Whether the two definitions lie in the same outermost generic structure
// (or are the same definition outside generics).
bool share_generic_origin(tdef* a, tdef* b);
// The structure itself or the first enclosing record or object whose name,
// up to its first "$", is the symbol's name; nil when none.  Internal error
// 2012051501 for a definition that is no record or object.
tdef* find_outer_generic_by_name(tsym* sym, tdef* structure);
// The structure itself or the first enclosing one that specialises the
// generic; internal error 2012051601 for a definition that is no record or
// object.
bool find_outer_specialization_of(tdef* structure, tdef* generic, tdef*& specialization);

// Counts a use of the symbol; nothing while the scanner evaluates a
// compile-time expression; internal error 2017050601 without a scanner.
void record_symbol_use(tsym* sym);

// The interface table of the system unit; nil until the module start-up
// sets it.
extern TSymtable* system_unit_symtable;
// A type of the system unit; fatal 06047 when absent or no type.
ttypesym* find_system_type_symbol(const shortstring& name);
// The same, nil when absent; 06047 only for a symbol of another kind.
ttypesym* find_optional_system_type(const shortstring& name);
// The first overload of a run-time helper routine of the system unit (its
// upper-case name too while the system unit itself is compiled); fatal
// 06046 when there is none.
tprocdef* find_runtime_helper_routine(const shortstring& name);
// 05088 at every overload of the system unit's routine of that name;
// nothing when the system unit has none.
void list_system_routine_overloads(const shortstring& name);
// A type of the module being compiled (a leading "$" is dropped); nil when
// absent, internal error 2014091207 for a symbol of another kind.
ttypesym* find_type_in_current_module(const shortstring& name);
// A type of the named unit; nil when absent, with fatal 06050 when report.
ttypesym* find_type_in_unit(const shortstring& unit_name, const shortstring& name, bool report);

// The type's name in messages; when the other type's name is the same, the
// name of the unit that declares it goes in front.
shortstring type_name_for_message(tdef* d, tdef* other);
// Error 04001 with both names, unless either is the error type or an error
// of the same expression is already reported.
void report_incompatible_types(tdef* got, tdef* expected);

// The key under which the module keeps the helpers of a type: the
// assembler-level name of a record's or object's member table, else that of
// the type's name in its owner table.  Internal error 2013020501 for nil.
shortstring helper_list_key(tdef* d);
// Files the helper in the current module under the key of the type it
// extends (debug message 05087), after those registered before it.  A
// helper whose extended type is missing or the error type is left out.
void register_extended_type_helper(tobjectdef* helper);

// ---------------------------------------------------------------------------
// Overloaded operators.  An overloaded operator is a routine symbol whose
// lookup name is the name of its operator token here (an internal "$" name,
// out of reach of source identifiers).  The scanner's tokens NOTOKEN to _OP_DEC are the
// first operator_token_count values of its token list; this table speaks of
// them by their ordinals, and the scanner's token unit checks that both
// orders agree.

inline constexpr std::size_t operator_token_count = 33;
// The ordinals of the operator tokens that the searches name.
inline constexpr std::uint8_t assignment_operator_token = 24;   // _ASSIGNMENT
inline constexpr std::uint8_t explicit_operator_token = 25;     // _OP_EXPLICIT
inline constexpr std::uint8_t enumerator_operator_token = 26;   // _OP_ENUMERATOR
inline constexpr std::uint8_t initialize_operator_token = 27;   // _OP_INITIALIZE
inline constexpr std::uint8_t finalize_operator_token = 28;     // _OP_FINALIZE
inline constexpr std::uint8_t addref_operator_token = 29;       // _OP_ADDREF
inline constexpr std::uint8_t copy_operator_token = 30;         // _OP_COPY

// The routine-symbol name of each operator token ("error" for NOTOKEN).
extern const sstring<16> overloaded_operator_names[operator_token_count];
// The operator token of each management operator: NOTOKEN for mop_none,
// then _OP_INITIALIZE, _OP_FINALIZE, _OP_ADDREF and _OP_COPY.
extern const std::uint8_t management_operator_tokens[tmanagementoperator_count];

// The record's own operator of that management kind: its routine symbol's
// overload of kind potype_operator, nil when the record declares none.
// Internal errors 201602280 for an operator without token (mop_none),
// 201602281 for a definition that is no record, 201602282 when the name
// belongs to something other than a routine.
tdef* find_management_operator(tmanagementoperator op, tdef* record);

// The best user conversion from source to target along the lookup stack,
// with the member tables of a record or object source and target pushed
// for the search (source first): with explicit the explicit operators are
// tried first, then the assignment operators.  Nil when none applies.
tprocdef* search_conversion_operator(tdef* source, tdef* target, bool explicit_conversion);
// The best overload of the assignment or explicit operator (the token)
// from source to target in the tables of the stack; te_exact ends the
// search.  An implicit conversion to a short string shorter than 255 takes
// an operator returning a 255-character short string at once and gives
// nil when several others return short strings.
tprocdef* search_operator_overload(std::uint8_t token, tdef* source, tdef* target);
// The best enumerator operator from source giving elements of target.
tprocdef* search_enumerator_operator(tdef* source, tdef* target);

// The names of the nested records and objects from the table outward,
// outermost first, joined by the separator; an unnamed table adds only the
// separator.
shortstring qualified_structure_name(TSymtable* table, std::string_view separator);

// Whether the table is the member table of a record or an object type.
bool is_record_or_object_table(const TSymtable* table);

}  // namespace qxc
