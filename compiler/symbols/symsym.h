// The symbol classes: the base of the symbols that compiled-unit files hold
// with the common head of their entries, labels, units, program parameters,
// namespaces, routines, properties, the error symbol, constants, enumeration
// members, type names, intrinsic routines and preprocessor macros, with the
// class references through which they are created and loaded.
//
// Stored symbols: `tstoredsym` with the common entry head, `terrorsym`,
// `tlabelsym`, `tunitsym`, `tprogramparasym`, `tnamespacesym`, `tprocsym`
// (overload references, forward bodies, the procedure-variable match),
// `tpropertysym` (entries 21, 27, 29, 30, 32) with their class references,
// `emit_symbol_hints_at`, `find_high_companion_symbol`; the hooks
// `make_symbol_jump_label` and `symbol_jump_label_name` (installed by
// `aasmdata_initialisation`), `rate_routine_against_procvar_hook` and
// `parent_member_table_of`; `symsym_const.cpp`: `tconstsym`, `tenumsym`,
// `ttypesym`, `tsyssym` with the intrinsic registry, the macro symbol
// `tmacro` (entries 20, 23, 24, 31, 35), `register_symbol_entry_loaders`,
// `symsym_initialisation`; `symsym_var.cpp`: the variable symbols
// `tabstractvarsym`, `tfieldvarsym`, `tabstractnormalvarsym`, `tlocalvarsym`,
// `tparavarsym`, `tstaticvarsym`, `tabsolutevarsym` (entries 22, 26, 28, 33,
// 34) with their class references, register kinds and assembler names,
// `register_variable_entry_loaders`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/constint.h"
#include "driver/finput.h"
#include "driver/shortstr.h"
#include "codegen/cgbase.h"
#include "codegen/parabase.h"
#include "driver/widechars.h"
#include "symbols/defcmp.h"
#include "symbols/symbase.h"
#include "symbols/symconst.h"
#include "symbols/symtype.h"

namespace qxc {

// Entry numbers of the symbol classes built so far.
inline constexpr std::uint8_t ibstaticvarsym = 22;
inline constexpr std::uint8_t ibabsolutevarsym = 26;
inline constexpr std::uint8_t ibfieldvarsym = 28;
// Entry numbers of the symbol classes built here.
inline constexpr std::uint8_t ibtypesym = 20;
inline constexpr std::uint8_t ibprocsym = 21;
inline constexpr std::uint8_t ibconstsym = 23;
inline constexpr std::uint8_t ibenumsym = 24;
inline constexpr std::uint8_t ibpropertysym = 27;
inline constexpr std::uint8_t ibunitsym = 29;
inline constexpr std::uint8_t iblabelsym = 30;
inline constexpr std::uint8_t ibsyssym = 31;
inline constexpr std::uint8_t ibnamespacesym = 32;
inline constexpr std::uint8_t iblocalvarsym = 33;
inline constexpr std::uint8_t ibparavarsym = 34;
inline constexpr std::uint8_t ibmacrosym = 35;

// The base of every symbol that is written to and read from compiled-unit
// files.  A new symbol is detached (in no table), named and unregistered,
// and stands at the current source position.
class tstoredsym : public tsym {
  QXC_CLASS(tstoredsym, tsym)

  tstoredsym(tsymtyp kind, const shortstring& name) : tsym(kind, name) {}
  // Reads the common head of an entry: the name, the index (the symbol takes
  // that place in the loading module's symbol list), the position, the
  // visibility, the options and the deprecation message they announce.
  tstoredsym(tsymtyp kind, Tcompilerqxufile& f);

  // Fields of a processor of its own at the end of every entry.
  virtual void write_target_extra(Tcompilerqxufile& /*f*/) {}
  virtual void read_target_extra(Tcompilerqxufile& /*f*/) {}
  // Writes the common head; each class adds its fields and closes the entry
  // with write_entry_end.
  virtual void write_to_unit_file(Tcompilerqxufile& f);

  // Nothing for a registered symbol; -1 without a module being compiled,
  // else the next place in the module's symbol list.
  void register_in_module() override;
  void build_reference_records() override;

  void write_entry_end(Tcompilerqxufile& f, std::uint8_t entry_number);
};

// The symbol that stands in for one whose declaration failed; never stored.
class terrorsym : public tsym {
  QXC_CLASS(terrorsym, tsym)

  terrorsym() : tsym(errorsym, shortstring()) {}
  // Internal error 2015101801.
  void register_in_module() override;
};

// A label of a routine or of the main block.  The label statement node and
// the assembler label belong to the layers above; the symbol only holds them.
class tlabelsym : public tstoredsym {
  QXC_CLASS(tlabelsym, tstoredsym)

  // Not defined, not used, not non-local, no node.
  explicit tlabelsym(const shortstring& name) : tstoredsym(labelsym, name) {}
  // A loaded label counts as used; it holds no fields of its own.
  explicit tlabelsym(Tcompilerqxufile& f);

  bool defined = false;
  bool used = false;
  bool nonlocal = false;         // the target of a goto from a nested routine
  TObject* code = nullptr;       // the label statement node that defines it
  TObject* asm_label = nullptr;  // the TAsmLabel, made on first use
  // The variable holding the jump buffer through which gotos from nested
  // routines reach the label, or nil.  Not owned.
  tsym* jump_buffer = nullptr;

  // A label cannot be declared in an interface: 05016 there, and nothing is
  // written.
  void write_to_unit_file(Tcompilerqxufile& f) override;
  // The name of the assembler label, made on first use: a non-local label
  // carries the module prefix so that other routines can reach it.
  shortstring assembler_name() override;
};

// Installed by the assembler data: makes a jump label of the current
// module (with the module's label prefix when reachable from other
// routines), and gives the name of one.  Nil until installed: a label's
// assembler name is then internal error 200204171.
using tmakejumplabelfunction = TObject* (*)(bool prefixed);
using tjumplabelnamefunction = shortstring (*)(TObject* label);
extern tmakejumplabelfunction make_symbol_jump_label;
extern tjumplabelnamefunction symbol_jump_label_name;

// A unit named in a uses clause.
class tunitsym : public tstoredsym {
  QXC_CLASS(tunitsym, tstoredsym)

  tunitsym(const shortstring& name, TObject* unit_module) : tstoredsym(unitsym, name), module(unit_module) {}
  // The head only; the module is found again by the module loader.
  explicit tunitsym(Tcompilerqxufile& f);

  TObject* module = nullptr;  // the module the symbol stands for

  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// A parameter of a program header; never stored.
class tprogramparasym : public tstoredsym {
  QXC_CLASS(tprogramparasym, tstoredsym)

  tprogramparasym(const shortstring& name, std::int32_t position) : tstoredsym(programparasym, name), number(position) {}
  // Internal error 2015050102.
  explicit tprogramparasym(Tcompilerqxufile& f);

  std::int32_t number = 0;  // position in the header's parameter list

  // Internal error 2015050101.
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// A routine name with its overloads.
class tprocsym : public tstoredsym {
  QXC_CLASS(tprocsym, tstoredsym)

  // On targets with ts_lowercase_proc_start the leading capitals of the
  // name are lowered first (see lower_routine_name_start).
  explicit tprocsym(const shortstring& name);
  // The head, then the references of the overloads stored with the symbol.
  explicit tprocsym(Tcompilerqxufile& f);
  ~tprocsym() override;

  // The routine definitions that carry the name here and, after loading,
  // in other scopes; not owned.
  TKZObjectList* overloads = nullptr;
  // The references of the overloads declared in the symbol's own table; nil
  // until they are built or read.
  std::vector<tderef>* overload_refs = nullptr;

  // Internal error 2013121801 before the references are built.
  void write_to_unit_file(Tcompilerqxufile& f) override;
  // Only overloads of the symbol's own table are recorded.
  void build_reference_records() override;
  // Internal error 200611031 when no references were read or built.
  void resolve_reference_records() override;

  // Reports every overload of the own table that is still declared ahead of
  // its body (05005, or under m_mac 05064 and an external name), and marks
  // it as no longer forward.
  virtual void check_forward_bodies();
  // 05088 at every other overload with its short description.
  void report_other_declarations(const tdef* except);
  // The first overload whose routine options contain all of the set.
  tdef* find_routine_with_options(const tprocoptions& wanted);
  // The first overload of the routine kind, or nil.
  tprocdef* find_routine_of_kind(tproctypeoption kind);
  // The first overload that routine_matches accepts, of any kind or of the
  // one given.
  tprocdef* find_matching_routine(tparalist* parameters, tdef* result, tcompare_paras_options options);
  tprocdef* find_matching_routine_of_kind(tproctypeoption kind, tparalist* parameters, tdef* result,
                                          tcompare_paras_options options);
  // def when the given result type (unless nil) converts to def's result
  // and the given parameters match def's (cp_value_equal_const with the
  // options), both at least equal, or with cpo_allowconvert at all; else nil.
  static tprocdef* routine_matches(tprocdef* def, tparalist* parameters, tdef* result,
                                   tcompare_paras_options options);
  // The overload best suited as an assignment (or, explicit, an explicit
  // conversion) operator from one type to another, with its rating; nil and
  // te_incompatible when none fits, or when several short-string results
  // make the choice for a short-string target ambiguous.
  tprocdef* find_conversion_operator(tdef* from, tdef* to, tequaltype& rating, bool explicit_conversion);
  // The overload best suited as the enumerator of from whose current value
  // has the type to, with its rating.
  tprocdef* find_enumerator_operator(tdef* from, tdef* to, tequaltype& rating);
  // The overload that fits the procedure-variable type best, looking into
  // the parents of an object while nothing exact was found; nil when none
  // fits or two fit equally well with nothing better found.
  tdef* find_procvar_match(tdef* procvar_def);
};

// The leading capitals of a routine name in lower case, as targets with
// ts_lowercase_proc_start name routines: URLEncode becomes urlEncode, Foo
// becomes foo, ABC becomes abc.
shortstring lower_routine_name_start(const shortstring& name);

// The rating of a routine against a procedure-variable type: the type
// comparison's, which the tests may replace; nil: nothing fits.
using tprocvarratingfunction = tequaltype (*)(tdef* routine, tdef* procvar_def);
extern tprocvarratingfunction rate_routine_against_procvar_hook;
extern tprocvarratingfunction const default_procvar_rating;
// Installed by the object types: the member table of the parent of the
// object or class whose member table is given; nil for a table that belongs
// to no object, or to one without parent.
using tparentmembertablefunction = TSymtable* (*)(TSymtable* member_table);
extern tparentmembertablefunction parent_member_table_of;
// The object types' answer, which the hook holds unless a test replaces it.
TSymtable* object_parent_member_table(TSymtable* member_table);

// A property of a record, object or class.
class tpropertysym : public tstoredsym {
  QXC_CLASS(tpropertysym, tstoredsym)

  // Empty options, no types, index and default 0, four empty access lists,
  // no parameter table.
  explicit tpropertysym(const shortstring& name);
  // The fields; a property with parameters of its own loads its parameter
  // table from the entries that follow.
  explicit tpropertysym(Tcompilerqxufile& f);
  // Frees the access lists and lets go of the parameter table.
  ~tpropertysym() override;

  tpropertyoptions property_options;
  tpropertysym* overridden = nullptr;
  tderef overridden_ref;
  tdef* prop_def = nullptr;
  tderef prop_def_ref;
  tdef* index_def = nullptr;  // the index type of an indexed property
  tderef index_def_ref;
  std::int32_t index_value = 0;
  std::int32_t default_value = 0;
  tpropaccesslist* access[tpropaccesslisttypes_count] = {};
  TSymtable* param_table = nullptr;  // a tparasymtable, possibly shared; nil without parameters

  // A property with parameters of its own writes its parameter table right
  // after its entry.
  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  // An overriding property with parameters shares the overridden one's
  // parameter table.
  void resolve_reference_records() override;

  // The list of that kind, taken from the overridden properties up the
  // chain while the own one is empty; false (with the last empty list) when
  // every one is empty.
  bool effective_access_list(tpropaccesslisttypes kind, tpropaccesslist*& list);
  void set_overridden(tpropertysym* property);
  // Takes the types, index, default and options of the overridden property
  // and, with parameters, shares its parameter table and gives its
  // parameters to the accessors; count is the number of parameters the
  // accessors got (the index parameter included).
  void inherit_from_overridden(tpropertysym* property, tdef* read_routine, tdef* write_routine, std::int32_t& count);
  // A copy of every parameter of the parameter table (name, number, passing
  // kind, type) in the parameter table of each accessor given (nil: none).
  void add_parameters_to_accessors(tdef* read_routine, tdef* write_routine);
  // One more parameter: "$index" of the index type, a value parameter
  // numbered count * 10, in each accessor given.
  void add_index_parameter(std::int32_t& count, tdef* read_routine, tdef* write_routine);
  // Accepts the field or routine named as the accessor of that kind: a
  // field of a type the property's converts to (else the incompatible-types
  // error), static exactly when the property is and only for a property
  // without parameters; a routine symbol whose overload matches the
  // parameters and result of the routine given becomes the list's routine,
  // to be accepted without self exactly when the property is static.
  // Anything else is error 03061.  Internal error 200310071 for a field
  // without type.
  void bind_accessor(tpropaccesslisttypes kind, tsym* sym, tdef* type, tdef* routine);
  // The index of an indexed property is an integer constant: an accessor
  // of the routine symbol that takes it as any integer type holding it, and
  // otherwise matches the template; nil when none does.
  tprocdef* find_accessor_taking_index(tprocsym* sym, tabstractprocdef* wanted, tcompare_paras_options options);

  // Called when an accessor has been accepted and when a part of the
  // declaration has been processed; empty here.
  virtual void on_accessor_bound(tpropaccesslisttypes /*kind*/, tsym* /*sym*/, tdef* /*def*/, tdef* /*routine*/) {}
  virtual void on_access_finished(tpropaccesslisttypes /*kind*/) {}

 private:
  bool has_own_parameters() const {
    return property_options.contains(ppo_hasparameters) && !property_options.contains(ppo_overrides);
  }
};

// The hints a symbol's directives ask for (deprecated, experimental,
// platform, library, unimplemented), reported at the position in that order
// with the source name; a nil symbol is internal error 200602051.
void emit_symbol_hints_at(const tsym* sym, const tsymoptions& options, const pshortstring& deprecation_message,
                          const tfileposinfo& pos);
void emit_symbol_hints(const tsym* sym, const tsymoptions& options, const pshortstring& deprecation_message);
// The hidden upper-bound parameter of an open-array parameter: "high"
// followed by its lookup name, in its own table.
tsym* find_high_companion_symbol(const tsym* parameter);

// A leading part of a dotted unit name, entered beside the unit symbol.
class tnamespacesym : public tstoredsym {
  QXC_CLASS(tnamespacesym, tstoredsym)

  explicit tnamespacesym(const shortstring& name) : tstoredsym(namespacesym, name) {}
  // The head, then the reference of the linked symbol.
  explicit tnamespacesym(Tcompilerqxufile& f);

  tsym* linked_sym = nullptr;
  tderef linked_sym_ref;

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
};

struct tnamespacesym_class {
  const TClassInfo* info;
  tnamespacesym* (*construct)(const shortstring& name);
  tnamespacesym* (*load)(Tcompilerqxufile& f);
};
extern const tnamespacesym_class tnamespacesym_record;
extern const tnamespacesym_class* tnamespacesymclass;

// ---------------------------------------------------------------------------
// Symbols that name values and types (symsym_const.cpp).

// The value of a named constant: by kind, the ordinal, the pointer-sized
// ordinal, or owned data with its length (characters followed by a zero for
// strings, the best real, a 32-byte set, a wide string in units, a GUID).
struct tconstvalue {
  Tconstexprint ordinal{};
  std::uint64_t pointer_ordinal = 0;
  void* data = nullptr;
  std::int32_t length = 0;
};

class tconstsym : public tstoredsym {
  QXC_CLASS(tconstsym, tstoredsym)

  // Every constructor zeroes the value and leaves the type reference unset.
  tconstsym(const shortstring& name, tconsttyp kind, tdef* def)
      : tstoredsym(constsym, name), const_def(def), const_kind(kind) {}
  static tconstsym* construct_ordinal(const shortstring& name, tconsttyp kind, const Tconstexprint& v, tdef* def);
  static tconstsym* construct_value(const shortstring& name, tconsttyp kind, std::uint64_t v, tdef* def);
  // Takes over the block: the best real, the set or the GUID.
  static tconstsym* construct_value_reference(const shortstring& name, tconsttyp kind, void* data, tdef* def);
  // Takes over the characters (length of them and a terminating zero, in a
  // new[] block); without a type the type is the shared array of that many
  // characters.
  static tconstsym* construct_string(const shortstring& name, tconsttyp kind, char* text, std::int32_t length,
                                     tdef* def);
  // Takes over the wide string; the type is the shared array of as many
  // wide characters.
  static tconstsym* construct_widestring(const shortstring& name, tconsttyp kind, tcompilerwidecharptr ws);
  // An unknown kind is fatal error 10016.
  explicit tconstsym(Tcompilerqxufile& f);
  // Frees what the kind owns.
  ~tconstsym() override;

  tdef* const_def = nullptr;
  tderef const_def_ref;
  tconsttyp const_kind = constnone;
  tconstvalue value;

  // Internal error 13 for a kind that cannot be stored.
  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  // A wide-string constant gets its type made again from its length.
  void resolve_reference_records() override;
};

struct tconstsym_class {
  const TClassInfo* info;
  tconstsym* (*construct_ordinal)(const shortstring& name, tconsttyp kind, const Tconstexprint& v, tdef* def);
  tconstsym* (*construct_value)(const shortstring& name, tconsttyp kind, std::uint64_t v, tdef* def);
  tconstsym* (*construct_value_reference)(const shortstring& name, tconsttyp kind, void* data, tdef* def);
  tconstsym* (*construct_string)(const shortstring& name, tconsttyp kind, char* text, std::int32_t length, tdef* def);
  tconstsym* (*construct_widestring)(const shortstring& name, tconsttyp kind, tcompilerwidecharptr ws);
  tconstsym* (*load)(Tcompilerqxufile& f);
};
extern const tconstsym_class tconstsym_record;
extern const tconstsym_class* tconstsymclass;

// A member of an enumeration type.
class tenumsym : public tstoredsym {
  QXC_CLASS(tenumsym, tstoredsym)

  tenumsym(const shortstring& name, tdef* def, std::int32_t v) : tstoredsym(enumsym, name), enum_def(def), value(v) {}
  explicit tenumsym(Tcompilerqxufile& f);

  tdef* enum_def = nullptr;
  tderef enum_def_ref;
  std::int32_t value = 0;

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
};

// A type name.
class ttypesym : public tstoredsym {
  QXC_CLASS(ttypesym, tstoredsym)

  // The symbol becomes the definition's type symbol when the definition
  // exists, is no error type and has none yet.
  ttypesym(const shortstring& name, tdef* def);
  explicit ttypesym(Tcompilerqxufile& f);

  tdef* type_def = nullptr;
  tderef type_def_ref;
  std::string pretty_name;  // the name for messages; empty when not set

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
  // The pretty name (cut to 255 characters) when there is one.
  shortstring display_name() override;
};

// An intrinsic routine of the compiler, entered in the registry by its
// number.
class tsyssym : public tstoredsym {
  QXC_CLASS(tsyssym, tstoredsym)

  // Internal error 2016060303 when the number is registered already.
  tsyssym(const shortstring& name, std::int32_t intrinsic_number);
  // Internal error 2016060304 when the number is registered already.
  explicit tsyssym(Tcompilerqxufile& f);
  // Leaves the registry.
  ~tsyssym() override;

  std::int32_t number = 0;

  void write_to_unit_file(Tcompilerqxufile& f) override;

  // The registered intrinsic symbol of that number, or nil.
  static tsyssym* find_by_number(std::int32_t intrinsic_number);
};

// The class references of the symbol classes; each holds the base class's
// record unless a back end installs its own.
struct tlabelsym_class {
  const TClassInfo* info;
  tlabelsym* (*construct)(const shortstring& name);
  tlabelsym* (*load)(Tcompilerqxufile& f);
};
struct tunitsym_class {
  const TClassInfo* info;
  tunitsym* (*construct)(const shortstring& name, TObject* unit_module);
  tunitsym* (*load)(Tcompilerqxufile& f);
};
struct tprogramparasym_class {
  const TClassInfo* info;
  tprogramparasym* (*construct)(const shortstring& name, std::int32_t number);
};
struct tprocsym_class {
  const TClassInfo* info;
  tprocsym* (*construct)(const shortstring& name);
  tprocsym* (*load)(Tcompilerqxufile& f);
};
struct tpropertysym_class {
  const TClassInfo* info;
  tpropertysym* (*construct)(const shortstring& name);
  tpropertysym* (*load)(Tcompilerqxufile& f);
};
struct tenumsym_class {
  const TClassInfo* info;
  tenumsym* (*construct)(const shortstring& name, tdef* def, std::int32_t value);
  tenumsym* (*load)(Tcompilerqxufile& f);
};
struct ttypesym_class {
  const TClassInfo* info;
  ttypesym* (*construct)(const shortstring& name, tdef* def);
  ttypesym* (*load)(Tcompilerqxufile& f);
};
struct tsyssym_class {
  const TClassInfo* info;
  tsyssym* (*construct)(const shortstring& name, std::int32_t number);
  tsyssym* (*load)(Tcompilerqxufile& f);
};
extern const tlabelsym_class tlabelsym_record;
extern const tlabelsym_class* tlabelsymclass;
extern const tunitsym_class tunitsym_record;
extern const tunitsym_class* tunitsymclass;
extern const tprogramparasym_class tprogramparasym_record;
extern const tprogramparasym_class* tprogramparasymclass;
extern const tprocsym_class tprocsym_record;
extern const tprocsym_class* tprocsymclass;
extern const tpropertysym_class tpropertysym_record;
extern const tpropertysym_class* tpropertysymclass;
extern const tenumsym_class tenumsym_record;
extern const tenumsym_class* tenumsymclass;
extern const ttypesym_class ttypesym_record;
extern const ttypesym_class* ttypesymclass;
extern const tsyssym_class tsyssym_record;
extern const tsyssym_class* tsyssymclass;

// A preprocessor macro or compile-time variable, kept in a macro table.
class tmacro : public tstoredsym {
  QXC_CLASS(tmacro, tstoredsym)

  // No owner table, undefined, unused, without text.
  explicit tmacro(const shortstring& name);
  // The head, the two flags, the length and the text; unused.
  explicit tmacro(Tcompilerqxufile& f);
  ~tmacro() override;

  bool defined = false;
  bool is_compile_time_variable = false;  // a compile-time variable, not a define
  bool is_used = false;
  // The value's characters (value_length of them, then a zero); nil for no
  // value.  Allocated with new[].
  char* value_text = nullptr;
  std::int32_t value_length = 0;

  void write_to_unit_file(Tcompilerqxufile& f) override;

  // A new macro (through the class reference) with the same name, the same
  // defined and compile-time-variable flags and a copy of the text; it is
  // unused.
  tmacro* copy() const;
  // Replaces the value by a copy of the text (an empty text is a value too).
  void set_value(std::string_view text);
  // Frees the value; the macro has no value afterwards.
  void free_value();
  // The value as a view (empty without a value).
  std::string_view value() const {
    return value_text == nullptr ? std::string_view() : std::string_view(value_text, value_length);
  }
};

// The class reference through which macros are created and loaded.
struct tmacro_class {
  const TClassInfo* info;
  tmacro* (*construct)(const shortstring& name);
  tmacro* (*load)(Tcompilerqxufile& f);
};
extern const tmacro_class tmacro_record;
extern const tmacro_class* tmacroclass;  // tmacro_record unless a back end installs its own

// Enters the load constructors of the symbol classes built here into the
// tables' loaders, each calling through its class reference.
void register_symbol_entry_loaders();

// The unit's start-up: records the creation and freeing of the intrinsic
// registry with the unit start-up procedures.
void symsym_initialisation();
// Puts the class references back to the base classes and empties the
// intrinsic registry.
void reset_symsym_state();

}  // namespace qxc

// ---------------------------------------------------------------------------
// Variables, fields and parameters: the symbols that stand for storage.

namespace qxc {

// The common part of every variable.  A new variable is declared
// (vs_declared); a loaded one counts as read and written.
class tabstractvarsym : public tstoredsym {
  QXC_CLASS(tabstractvarsym, tstoredsym)

  tabstractvarsym(tsymtyp kind, const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  // The common head, the passing kind, the register kind and the two
  // marks, the type's reference and the options.
  tabstractvarsym(tsymtyp kind, Tcompilerqxufile& f);

  tvaroptions var_options;
  tvarspez var_spez = vs_value;
  tvarregable var_regable = vr_none;
  tvarstate var_state = vs_declared;
  bool addr_taken = false;       // the address is taken somewhere
  bool different_scope = false;  // a nested routine reaches the variable
  tdef* var_def = nullptr;
  tderef var_def_ref;

  // The register kind, the address mark and the scope mark are stored
  // outside the checksums: they follow from routine bodies, not from the
  // interface.
  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  // Sets the type back without recomputing the register kind, which was
  // loaded.
  void resolve_reference_records() override;

  // Sets the type and works out which register file it may live in.
  void assign_type(tdef* def);
  void compute_register_kind();
  // Whether the variable may be kept in a register under the current
  // settings; with check_only a variable whose address is taken still may.
  bool may_use_register(bool check_only);
  // 0 without a type and for a static array with no elements.
  asizeint value_byte_size();
  // The bits of a packed ordinal; internal error 2006082010 for any other
  // type.
  asizeint packed_bit_size();
};

// A field of a record or object.
class tfieldvarsym : public tabstractvarsym {
  QXC_CLASS(tfieldvarsym, tabstractvarsym)

  // Not placed yet: the offset is -1.
  tfieldvarsym(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  explicit tfieldvarsym(Tcompilerqxufile& f);

  // In bytes, or in bits in a bit-packed record.
  asizeint field_offset = -1;
  pshortstring external_name;  // with vo_has_mangledname
  pshortstring ivar_name;      // the cached instance-variable symbol

  void write_to_unit_file(Tcompilerqxufile& f) override;
  // A class-level field names the static variable that holds it; internal
  // error 2007012501 when there is none, 200204171 for an instance field.
  shortstring assembler_name() override;
  // Internal error 2014033001: no processor class implements it.
  virtual void unsupported_hook();
};

// The common part of the variables that live in a routine or a unit.
class tabstractnormalvarsym : public tabstractvarsym {
  QXC_CLASS(tabstractnormalvarsym, tabstractvarsym)

  tabstractnormalvarsym(tsymtyp kind, const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  // The variable's part, then the default value's reference.
  tabstractnormalvarsym(tsymtyp kind, Tcompilerqxufile& f);

  tsym* default_const = nullptr;  // the constant of a default parameter value
  tderef default_const_ref;
  // Where the variable lives on entry and while code is generated; zeroed
  // at creation and after loading, filled by the code generators.
  tlocation initial_loc;
  tlocation local_loc;

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
};

// A variable local to a routine.
class tlocalvarsym : public tabstractnormalvarsym {
  QXC_CLASS(tlocalvarsym, tabstractnormalvarsym)

  tlocalvarsym(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  explicit tlocalvarsym(Tcompilerqxufile& f);

  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// A parameter of a routine or procedure-variable type.
class tparavarsym : public tabstractnormalvarsym {
  QXC_CLASS(tparavarsym, tabstractnormalvarsym)

  // Parameters passed by value, const, var or constref arrive initialised,
  // a function result does not.  Both locations start empty.
  tparavarsym(const shortstring& name, std::uint16_t number, tvarspez spez, tdef* def, tvaroptions options);
  explicit tparavarsym(Tcompilerqxufile& f);
  // Releases both locations.
  ~tparavarsym() override;

  // Owned; never nil.
  TCGPara* caller_loc;
  TCGPara* callee_loc;
  std::uint16_t para_number = 0;  // position in the parameter list
  bool univ_para = false;         // declared with the univ modifier

  // The state and the use mark are stored outside the checksums; an
  // explicitly located parameter stores its caller-side location, which
  // must have one part.
  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;

  // Whether the callee must copy a value parameter: one of a managed type,
  // and an open array or array of const outside the C-like conventions.
  // False for a parameter of no routine.
  bool needs_callee_copy();
};

// A global or static variable of a unit or program, or the storage of a
// class-level field.
class tstaticvarsym : public tabstractnormalvarsym {
  QXC_CLASS(tstaticvarsym, tabstractnormalvarsym)

  tstaticvarsym(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  explicit tstaticvarsym(Tcompilerqxufile& f);
  ~tstaticvarsym() override;

  // A variable imported from a library (vo_is_dll_var).
  static tstaticvarsym* construct_dll_variable(const shortstring& name, tvarspez spez, tdef* def);
  // A variable with a given assembler name.
  static tstaticvarsym* construct_with_assembler_name(const shortstring& name, const shortstring& asm_name,
                                                      tvarspez spez, tdef* def);
  // The storage of the class-level field: named "$_static_" and the name,
  // with the field's passing kind and type.
  static tstaticvarsym* construct_from_variable(const shortstring& name, tabstractvarsym* field);

  pshortstring mangled_base_name;  // used instead of the lookup name in the assembler name
  pshortstring mangled_name;       // the assembler name once built or given
  std::string section_name;        // with vo_has_section
  tsym* static_field = nullptr;    // the class-level field this variable holds
  tderef static_field_ref;
  // The position of a file variable among the ISO program parameters of the
  // program heading; 0 for none.  Not stored: only a program has them.
  std::uint32_t program_para_number = 0;

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
  // Built once from "TC" (typed constants) or "U", the owner table and the
  // base name, then kept.
  shortstring assembler_name() override;

  virtual void assign_assembler_name(const shortstring& name);
  void set_mangled_base_name(const shortstring& name);
  // Whether the variable's symbol must be visible outside its object file.
  bool needs_global_symbol();
};

// A variable declared at a fixed place: over another variable, at an
// assembler symbol or at an address.
class tabsolutevarsym : public tabstractvarsym {
  QXC_CLASS(tabsolutevarsym, tabstractvarsym)

  // Over a variable whose access path is given later (ref is nil).
  tabsolutevarsym(const shortstring& name, tdef* def);
  explicit tabsolutevarsym(Tcompilerqxufile& f);
  ~tabsolutevarsym() override;

  // Over the variable that the access path reaches; the symbol takes the
  // path over.
  static tabsolutevarsym* construct_with_reference(const shortstring& name, tdef* def, tpropaccesslist* path);

  absolutetyp abs_kind = tovar;
  pshortstring asm_name;                // toasm
  std::uint64_t address = 0;            // toaddr, of the target's address width
  tpropaccesslist* ref = nullptr;       // tovar, owned

  void write_to_unit_file(Tcompilerqxufile& f) override;
  void build_reference_records() override;
  void resolve_reference_records() override;
  // The assembler symbol, or "$" and the address in decimal; internal error
  // 200411062 over a variable.
  shortstring assembler_name() override;
};

// The class references through which the variable classes are created and
// loaded, so that a back end can install its own subclasses.
struct tfieldvarsym_class {
  const TClassInfo* info;
  tfieldvarsym* (*construct)(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  tfieldvarsym* (*load)(Tcompilerqxufile& f);
};
struct tlocalvarsym_class {
  const TClassInfo* info;
  tlocalvarsym* (*construct)(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  tlocalvarsym* (*load)(Tcompilerqxufile& f);
};
struct tparavarsym_class {
  const TClassInfo* info;
  tparavarsym* (*construct)(const shortstring& name, std::uint16_t number, tvarspez spez, tdef* def,
                            tvaroptions options);
  tparavarsym* (*load)(Tcompilerqxufile& f);
};
struct tstaticvarsym_class {
  const TClassInfo* info;
  tstaticvarsym* (*construct)(const shortstring& name, tvarspez spez, tdef* def, tvaroptions options);
  tstaticvarsym* (*load)(Tcompilerqxufile& f);
};
struct tabsolutevarsym_class {
  const TClassInfo* info;
  tabsolutevarsym* (*construct)(const shortstring& name, tdef* def);
  tabsolutevarsym* (*load)(Tcompilerqxufile& f);
};
extern const tfieldvarsym_class tfieldvarsym_record;
extern const tlocalvarsym_class tlocalvarsym_record;
extern const tparavarsym_class tparavarsym_record;
extern const tstaticvarsym_class tstaticvarsym_record;
extern const tabsolutevarsym_class tabsolutevarsym_record;
extern const tfieldvarsym_class* tfieldvarsymclass;
extern const tlocalvarsym_class* tlocalvarsymclass;
extern const tparavarsym_class* tparavarsymclass;
extern const tstaticvarsym_class* tstaticvarsymclass;
extern const tabsolutevarsym_class* tabsolutevarsymclass;

// Puts the variable class references back to the base classes and enters
// their load constructors into the tables' entry loaders.
void register_variable_entry_loaders();

}  // namespace qxc
