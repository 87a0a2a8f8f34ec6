// The stored definitions: the common class of every concrete type definition
// with the common head of definition entries, assembler and import names,
// the scalar, string, file, variant, pointer, set, formal, array and record
// types, the forward, undefined and error types and the object-kind tests.
//
// Stored definitions: `tstoreddef` with registration, the common entry head
// with generic parameters, constraint data (`tgenericconstraintdata`) and
// recorded tokens, distinct copies and the shared-definition end;
// `compose_assembler_name`, `compose_import_name`, the register-candidate
// predicates; `symdef_scalar.cpp`: `tstringdef`, `tenumdef`, `torddef`,
// `tfloatdef`, `tfiledef`, `tvariantdef` (entries 40, 44, 46, 49, 52, 54 to
// 57, 59); the class references of the kinds without a processor-specific
// part (`corddef`, `cfloatdef`, `cstringdef`, `cenumdef`, `csetdef`,
// `cfiledef`, `cvariantdef`, `cformaldef`, `cclassrefdef`,
// `cimplementedinterface`; the base records and the entry loaders through
// every class reference in `symdef.cpp`); `symdef_ref.cpp`:
// `tabstractpointerdef`, `tpointerdef`, `tclassrefdef`, `tsetdef`,
// `tformaldef`, `tarraydef` (entries 41, 42, 47, 50, 53) with the module's
// pointer and array caches; the class references `cpointerdef`, `carraydef`;
// `symdef_record.cpp`: `tabstractrecorddef` (member table, names, display
// names of generics and specialisations, enumerator members, appended fields)
// and `trecorddef` (entry 45, distinct copies sharing the member table), the
// variant descriptions, the compiler's internal records
// (`get_internal_record_def` and its array and thread-variable forms), the
// system unit's `TGUID`, `JMP_BUF` and `TEXCEPTADDR` records, the record
// tests of the register candidates, the class reference `crecorddef`;
// `symdef_forward.cpp`: `tforwarddef`, `tundefineddef` (entry 58),
// `terrordef` with their class references, the object-kind tests and
// `floats_in_vector_registers`; `symdef_proc.cpp`: `tabstractprocdef`,
// `tprocvardef`, `tprocdef` (entries 43, 51) with parameter-list texts,
// mangled suffixes, signature copies, parameter locations through the
// parameter manager, routine descriptions and assembler, C++ and Objective-C
// names, the module's procedure-variable cache, the class references
// `cprocdef`, `cprocvardef`; `symdef_stack.cpp`: the lookup stack
// `tdefawaresymtablestack` with `tgenericdummyentry` and the parser's hook
// `register_generic_dummy_hook`; `register_definition_entry_loaders`.
//
// symdef_object.cpp: object, class and interface types: `tobjectdef` (entry
// 48) with parents and the inherited layout, the hidden table-pointer field,
// virtual-method slots (`tvmtentry`; a routine's `virtual_slot_number`, taken
// again from the entry list on loading) and their byte offsets, the layout
// record's name (`vmt_layout_record_name`) and lookup, GUIDs, helpers'
// extended types, distinct copies sharing the member table, the well-known
// root classes and interfaces registered on loading (`class_tobject_type`,
// `interface_iunknown_type`, ..., `java_jlstring_type`);
// `TImplementedInterface` records (offsets, delegation, name mappings,
// routine lists, shared method prefixes, the entry whose table one shares);
// the class reference `cobjectdef`.
//
// symdef_objc.cpp: the foreign object models: Objective-C metadata names by
// run-time ABI (`objc_nonfragile_targets` of `driver/systems.h`), the unit's
// "CH$" selector routine symbols, the completion and type check of
// Objective-C methods (03266, 05070, 03178, 04092), the binding unit's types
// (`objc_id_type`, `objc_sel_type`, `objc_class_pointer_type`, ..., the
// fast-enumeration types), the mangled names and imports of C++ methods
// (under the class's import library, which `package_path` holds for a C++
// class).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "codegen/parabase.h"
#include "driver/classes/cclasses.h"
#include "driver/globtype.h"
#include "driver/shortstr.h"
#include "symbols/symconst.h"
#include "symbols/symtype.h"

namespace qxc {

// The largest size integer of the build.
inline constexpr asizeint max_asizeint = std::numeric_limits<asizeint>::max();

// ---------------------------------------------------------------------------
// Constraints of generic parameters.

class tgenericconstraintdata : public TObject {
  QXC_CLASS(tgenericconstraintdata, TObject)

  tgenericconstraintdata();
  ~tgenericconstraintdata() override;

  TKZObjectList* interfaces;  // not owning
  TKZList* interface_refs;    // heap tderef records
  tgenericconstraintflags flags;

  // The flags, the count and one reference per interface.
  void read_from_unit_file(Tcompilerqxufile& f);
  void write_to_unit_file(Tcompilerqxufile& f);
  void build_reference_records();
  void resolve_reference_records();
};

// ---------------------------------------------------------------------------
// The lookup stack of a compiled source file.

// A generic dummy symbol and the symbol (the generic's type symbol, or a
// routine symbol) it stands for.
class tgenericdummyentry : public TObject {
  QXC_CLASS(tgenericdummyentry, TObject)

  tgenericdummyentry(tsym* dummy, tsym* resolved) : dummy_sym(dummy), resolved_sym(resolved) {}

  tsym* dummy_sym;
  tsym* resolved_sym;
};

// The symbol lookup stack that keeps the current module's helper and
// generic-dummy tables in step with the tables on it.  A table takes part
// when it has generics (sto_has_generic), or helpers (sto_has_helper) at
// unit level: its symbols are registered before it is pushed or inserted and
// taken out of the module's tables after it is popped.
class tdefawaresymtablestack : public TSymtablestack {
  QXC_CLASS(tdefawaresymtablestack, TSymtablestack)

  tdefawaresymtablestack() = default;

  void push_table(TSymtable* table) override;
  void insert_after(TSymtable* table, TSymtable* reference) override;
  void pop_table(TSymtable* table) override;
};

// Installed by the parser: records a symbol marked sp_generic_dummy in the
// current module's table of generic dummies.
using tgenericdummyregistration = void (*)(tsym* sym);
extern tgenericdummyregistration register_generic_dummy_hook;

// ---------------------------------------------------------------------------
// tstoreddef

// The recorded tokens of a generic in a compiled-unit file: their length,
// then the bytes.  The reader fills the buffer given with `length` bytes.
void write_generic_token_buffer(Tcompilerqxufile& f, tdynamicarray* buffer);
void read_generic_token_bytes(Tcompilerqxufile& f, std::uint32_t length, tdynamicarray* buffer);

class tstoreddef : public tdef {
  QXC_CLASS(tstoreddef, tdef)

  // Registers at once unless the kind is forwarddef or register_now is
  // false: in a module's interface part in the module, elsewhere only in the
  // current table.
  explicit tstoreddef(tdeftyp kind, bool register_now = true);
  // Reads the common head of an entry: the definition takes its index in
  // the loading module's definition list; generic data follows the options.
  tstoreddef(tdeftyp kind, Tcompilerqxufile& f);
  ~tstoreddef() override;
  // Internal error 200612311 while the definition is still in a table.
  void before_destruction() override;

  pshortstring owner_prefix_cache;
  tderef type_sym_ref;
  tdef* generic_def = nullptr;
  tderef generic_def_ref;
  tdynamicarray* generic_tokens = nullptr;
  TKZHashObjectList* generic_params = nullptr;  // not owning
  TKZList* generic_param_refs = nullptr;        // heap tderef records
  tgenericconstraintdata* generic_constraints = nullptr;
  asizeint size = 0;

  void build_reference_records() override;
  void build_body_reference_records() override {}
  void resolve_reference_records() override;
  void resolve_body_reference_records() override {}
  // "RTTI" or "INIT" with the type symbol's name, or "def" and the hex index
  // for an anonymous type; marks the table used.
  shortstring type_info_symbol_name(trttitype rt) override;
  shortstring owner_record_prefix() override;
  shortstring full_owner_prefix(bool routine_form) override;
  asizeint byte_size() override { return size; }
  std::int8_t natural_alignment() override;
  std::int32_t variant_type_code() override { return -1; }
  bool can_be_published() override { return false; }
  bool needs_managed_init() override { return false; }
  bool init_beyond_zeroing() override { return false; }
  bool has_distinct_init_table() override { return false; }
  // Nothing for a definition with an index of -1 or more; -1 without a
  // module; else its tables' contents first, then a provisional index
  // becomes its position, or the definition takes the next place in the
  // module's definition list; then it goes into the current table.
  void register_in_module() override;

  virtual void write_target_extra(Tcompilerqxufile& /*f*/) {}
  virtual void read_target_extra(Tcompilerqxufile& /*f*/) {}
  // The definition of a distinct type ("type T" declarations).  Error 05056
  // and a new error type for kinds that have none.
  virtual tstoreddef* make_distinct_copy();
  // Writes the common head; each class adds its fields and closes the entry
  // with finish_entry.
  virtual void write_to_unit_file(Tcompilerqxufile& f);

  bool has_index() const { return index >= -1; }
  void finish_entry(Tcompilerqxufile& f, std::uint8_t entry_number);
  // Internal error 200512131 when the buffer exists already.
  void create_generic_token_buffer();
  // Adds the definition to the first table of the lookup stack that is
  // neither a with nor an exception table; nothing without a stack or when
  // the definition has an owner.  Internal error 2015022301 when that table
  // is closed to definitions (a unit's completed interface).
  void insert_into_current_table();
  // The index as 8 hexadecimal digits, a provisional one for an unregistered
  // definition.
  shortstring index_as_hex();
  bool is_own_generic();
  bool is_nested_generic_specialization();
  bool belongs_to_current_module();

  // The common end of the shared-definition caches: the new definition goes
  // into the cache entry and into the home table of the origin's owner, and
  // the lookup stack the caller cleared comes back.
  static void attach_shared_definition(tdef* origin, tstoreddef* def, THashSetItem* entry,
                                       TSymtablestack* saved_stack);
};

// Whether a variable of the type may live in an integer register, in a
// floating-point register, and whether the language manages the pointer.
bool is_register_candidate_type(tdef* def);
bool is_fpu_register_candidate_type(tdef* def);
bool is_language_managed_pointer_type(tdef* def);

// The assembler name of an entity named suffix declared in the table.
shortstring compose_assembler_name(const shortstring& prefix, TSymtable* table, const shortstring& suffix);
// The name under which a routine imported from a library is called.
shortstring compose_import_name(const std::string& library, const shortstring& import_name,
                                std::int32_t import_index, tproccalloption calling_convention);
// The name of a variable imported from a library: library-qualified on the
// targets that import by library name, the name itself elsewhere.
shortstring library_import_name(const std::string& library, const shortstring& name);

// Installed by the routine definitions: the part a routine contributes to
// the assembler names of what is declared inside it (its symbol's lookup
// name and the mangled parameter suffix).  Nil while there are none.
using troutinenamepartfunction = shortstring (*)(TDefEntry* routine);
extern troutinenamepartfunction routine_assembler_name_part;

// The built-in definitions these classes build on ($void_pointer, the
// pointer-sized integers, $ansistring, $char, $widechar), defined with the
// other built-in types in symbols/builtinsyms; nil until those are made or
// loaded.
extern tdef* void_pointer_type;
extern tdef* ptr_sint_type;
extern tdef* ptr_uint_type;
extern tdef* default_ansistring_type;
extern tdef* char_type;
extern tdef* widechar_type;
extern tdef* code_pointer_type;  // set with the built-in types (builtinsyms)

// ---------------------------------------------------------------------------
// Strings.

class tstringdef : public tstoreddef {
  QXC_CLASS(tstringdef, tstoreddef)

  tstringdef(tdeftyp kind, bool register_now) : tstoreddef(kind, register_now) {}
  // Reads an entry of the given kind.
  tstringdef(tstringtype kind, Tcompilerqxufile& f);

  static tstringdef* construct_short(std::uint8_t length, bool register_now);
  static tstringdef* construct_long(asizeint length, bool register_now);
  static tstringdef* construct_ansi(std::uint16_t code_page, bool register_now);
  static tstringdef* construct_wide(bool register_now);
  static tstringdef* construct_unicode(bool register_now);

  std::uint16_t code_page = 0;
  tstringtype string_kind = st_shortstring;
  asizeint max_length = 0;

  shortstring type_display_name() override;
  shortstring parameter_mangling_name() override { return "STRING"; }
  asizeint byte_size() override;
  std::int8_t natural_alignment() override;
  std::int32_t variant_type_code() override;
  bool can_be_published() override { return true; }
  bool needs_managed_init() override;
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;

  // 65535 (no code page) reads as 0.
  std::uint16_t effective_code_page() const { return code_page == 65535 ? 0 : code_page; }
  // The fragment of the run-time helper names for this kind.
  shortstring helper_name_part() const;
};

// The source code page when an explicit or system code page is in force,
// else 0.
std::uint16_t current_string_code_page();
// The default ansistring type, or the module's ansistring of the current
// code page.
tdef* current_ansistring_type();

// ---------------------------------------------------------------------------
// Enumerations.

class tenumdef : public tstoreddef {
  QXC_CLASS(tenumdef, tstoreddef)

  tenumdef();
  explicit tenumdef(Tcompilerqxufile& f);
  // Shares the base's element table.
  static tenumdef* construct_subrange(tenumdef* base, asizeint low, asizeint high);
  // Frees or unshares the element table.
  ~tenumdef() override;

  asizeint min_value = 0;
  asizeint max_value = 0;
  tenumdef* base_def = nullptr;
  tderef base_def_ref;
  TSymtable* enum_table = nullptr;
  bool has_gaps = false;

  void build_reference_records() override;
  void resolve_reference_records() override;
  shortstring type_display_name() override { return "<enumeration type>"; }
  asizeint bits_when_packed() override;
  bool can_be_published() override { return true; }
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;

  // The byte size for the range with the enumeration packing in force.
  void compute_size();
  // The storage size from the range alone: the smallest of 1, 2, 4 and 8
  // bytes that holds it, not below `minimum`.
  void set_storage_size(asizeint minimum);
  void set_min_value(asizeint v);
  void set_max_value(asizeint v);
  tenumdef* root_enumeration() { return base_def != nullptr ? base_def : this; }
  // The first member of the root enumeration with the value; nil outside
  // min_value..max_value or when no member has it.
  tsym* symbol_of_value(asizeint value);
  // The first member, in table order, whose value is min_value; nil when none.
  tsym* first_value_symbol();

  // Registered, with its own element table or (for copies) none yet.
  explicit tenumdef(bool with_table);
};

// ---------------------------------------------------------------------------
// Ordinals and floats.

class torddef : public tstoreddef {
  QXC_CLASS(torddef, tstoreddef)

  torddef(tordtype kind, Tconstexprint low, Tconstexprint high, bool register_now);
  explicit torddef(Tcompilerqxufile& f);

  Tconstexprint low;
  Tconstexprint high;
  tordtype ord_kind;

  shortstring type_display_name() override;
  asizeint bits_when_packed() override;
  std::int8_t natural_alignment() override;
  std::int32_t variant_type_code() override;
  bool can_be_published() override { return ord_kind != uvoid; }
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// The byte size of a value of the ordinal kind.
std::int32_t ordinal_kind_size(tordtype kind);

class tfloatdef : public tstoreddef {
  QXC_CLASS(tfloatdef, tstoreddef)

  tfloatdef(tfloattype kind, bool register_now);
  explicit tfloatdef(Tcompilerqxufile& f);

  tfloattype float_kind;

  shortstring type_display_name() override;
  std::int8_t natural_alignment() override;
  std::int8_t member_alignment() override;
  std::int32_t variant_type_code() override;
  bool can_be_published() override { return true; }
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;

 private:
  void set_size();
};

// ---------------------------------------------------------------------------
// Files and variants.

// Installed by the lookup: the system unit's record type of that name, a
// fatal message when it is missing.  Nil while there is none.
using tsystemtypefunction = tdef* (*)(const shortstring& name);
extern tsystemtypefunction system_type_definition;

class tfiledef : public tstoreddef {
  QXC_CLASS(tfiledef, tstoreddef)

  tfiledef(tfiletyp kind, tdef* element);
  explicit tfiledef(Tcompilerqxufile& f);

  static tfiledef* construct_text();
  static tfiledef* construct_untyped();
  static tfiledef* construct_typed(tdef* element);

  tfiletyp file_kind;
  tdef* element_def;
  tderef element_def_ref;

  void build_reference_records() override;
  void resolve_reference_records() override;
  shortstring type_display_name() override;
  shortstring parameter_mangling_name() override;
  // Computed on first use from the system unit's file records.
  asizeint byte_size() override;
  std::int8_t natural_alignment() override;
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

class tvariantdef : public tstoreddef {
  QXC_CLASS(tvariantdef, tstoreddef)

  explicit tvariantdef(tvarianttype kind);
  explicit tvariantdef(Tcompilerqxufile& f);

  tvarianttype variant_kind;

  shortstring type_display_name() override;
  std::int8_t natural_alignment() override;
  std::int32_t variant_type_code() override { return 12; }
  bool can_be_published() override { return true; }
  bool needs_managed_init() override { return true; }
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// ---------------------------------------------------------------------------
// Pointers and class references.

class tabstractpointerdef : public tstoreddef {
  QXC_CLASS(tabstractpointerdef, tstoreddef)

  tabstractpointerdef(tdeftyp kind, tdef* pointed, bool register_now);
  tabstractpointerdef(tdeftyp kind, Tcompilerqxufile& f);

  tdef* pointed_def;
  tderef pointed_def_ref;

  void build_reference_records() override;
  void resolve_reference_records() override;
  asizeint byte_size() override { return build_pointer_size; }
  std::int8_t natural_alignment() override;
  // The head and the pointed definition's reference; the entry stays open.
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

class tpointerdef : public tabstractpointerdef {
  QXC_CLASS(tpointerdef, tabstractpointerdef)

  explicit tpointerdef(tdef* pointed, bool register_now = true);
  explicit tpointerdef(Tcompilerqxufile& f);

  bool has_pointer_math = false;

  // The module's one pointer definition to the definition, made on the first
  // request in the home table of the definition's scope.
  static tpointerdef* shared_pointer_to(tdef* def);
  // The same, marked when it has no index yet.
  static tpointerdef* shared_pointer_keep_unregistered(tdef* def);

  tdef* integer_companion_def() { return ptr_sint_type; }
  tdef* alternate_integer_def() { return ptr_uint_type; }
  tdef* range_integer_def() { return ptr_sint_type; }
  bool same_address_kind(tpointerdef* /*other*/) { return true; }
  tdef* offset_integer_def() { return ptr_sint_type; }

  shortstring type_display_name() override;
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

class tclassrefdef : public tabstractpointerdef {
  QXC_CLASS(tclassrefdef, tabstractpointerdef)

  explicit tclassrefdef(tdef* class_def);
  explicit tclassrefdef(Tcompilerqxufile& f);

  shortstring type_display_name() override;
  bool can_be_published() override { return true; }
  // A reference to an Objective-C class names the class's metaclass.
  shortstring type_info_symbol_name(trttitype rt) override;
  // Creating through a class reference is recorded for its class.
  void record_class_instantiation() override;
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// The class references through which pointer and array definitions are
// made, so that a back end can install its own classes.
struct tpointerdef_class {
  const TClassInfo* info;
  tpointerdef* (*construct)(tdef* pointed, bool register_now);
  tpointerdef* (*load)(Tcompilerqxufile& f);
};
extern const tpointerdef_class tpointerdef_record;
extern const tpointerdef_class* cpointerdef;

// ---------------------------------------------------------------------------
// Sets and formal types.

class tsetdef : public tstoreddef {
  QXC_CLASS(tsetdef, tstoreddef)

  // The size follows from the high bound and the set packing in force.
  tsetdef(tdef* element, asizeint low, asizeint high, bool register_now);
  explicit tsetdef(Tcompilerqxufile& f);

  tdef* element_def;
  tderef element_def_ref;
  asizeint set_base = 0;
  asizeint set_max = 0;

  void build_reference_records() override;
  void resolve_reference_records() override;
  shortstring type_display_name() override;
  std::int8_t natural_alignment() override;
  bool can_be_published() override { return size == 1 || size == 2 || size == 4; }
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

class tformaldef : public tstoreddef {
  QXC_CLASS(tformaldef, tstoreddef)

  explicit tformaldef(bool typed);
  explicit tformaldef(Tcompilerqxufile& f);

  bool is_typed;

  shortstring type_display_name() override { return is_typed ? "<Typed formal type>" : "<Formal type>"; }
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// ---------------------------------------------------------------------------
// Arrays.

class tarraydef : public tstoreddef {
  QXC_CLASS(tarraydef, tstoreddef)

  tarraydef(asizeint low, asizeint high, tdef* index_def);
  explicit tarraydef(Tcompilerqxufile& f);
  ~tarraydef() override;

  // Bounds 0..-1 indexed by the signed pointer-width integer.
  static tarraydef* construct_open();
  // The array view of a pointer: as many elements as the address space holds.
  static tarraydef* construct_from_pointer(tpointerdef* pointer);
  // The module's one array of count elements of the type.
  static tarraydef* shared_array_of(tdef* element, asizeint count);
  static tarraydef* shared_array_keep_unregistered(tdef* element, asizeint count);

  asizeint low_range;
  asizeint high_range;
  tdef* range_def;
  tderef range_def_ref;
  tarraydefoptions array_options;
  TSymtable* array_table;
  tdef* element_def = nullptr;
  tderef element_def_ref;

  void build_reference_records() override;
  void resolve_reference_records() override;
  shortstring type_display_name() override;
  shortstring parameter_mangling_name() override;
  // -1 when the size cannot be represented.
  asizeint byte_size() override;
  std::int8_t natural_alignment() override;
  bool can_be_published() override { return array_options.contains(ado_IsDynamicArray); }
  bool needs_managed_init() override;
  bool has_distinct_init_table() override;
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;

  // Error 05040 when a static array of the element is too large.
  void assign_element_def(tdef* def);
  asizeint element_byte_size();
  asizeint element_bit_size();
  // 0 for a dynamic array or a count that cannot be represented.
  asizeint number_of_elements();
};

struct tarraydef_class {
  const TClassInfo* info;
  tarraydef* (*construct)(asizeint low, asizeint high, tdef* index_def);
  tarraydef* (*load)(Tcompilerqxufile& f);
};
extern const tarraydef_class tarraydef_record;
extern const tarraydef_class* carraydef;

// ---------------------------------------------------------------------------
// Records.

class tabstractrecordsymtable;  // symbols/symtable.h
class trecordsymtable;          // symbols/symtable.h
class tfieldvarsym;             // symbols/symsym.h
struct tguid;                   // driver/globals.h
class tpropertysym;             // symbols/symsym.h
class tprocdef;
enum tproctypeoption : std::uint8_t;

// The variant parts of a record as the declaration gave them: the tag field
// (nil without one) and one branch per case, each with its labels and the
// variant part nested inside it.
struct tvariantrecdesc;
using pvariantrecdesc = tvariantrecdesc*;

struct tvariantrecbranch {
  std::vector<Tconstexprint> values;
  pvariantrecdesc nested_variant = nullptr;
};

struct tvariantrecdesc {
  tsym* variant_selector = nullptr;
  tderef variant_selector_ref;
  std::vector<tvariantrecbranch> branches;
};

// Frees the description with the descriptions nested in its branches.
void free_variant_record_desc(pvariantrecdesc& desc);

// Installed by the node tree: a deep copy of a node tree.  Nil while there
// are no nodes.
using tnodetreecopyfunction = TObject* (*)(TObject* tree);
extern tnodetreecopyfunction copy_node_tree_hook;

// The common part of record and object types: the member table, the names
// and the object options.
class tabstractrecorddef : public tstoreddef {
  QXC_CLASS(tabstractrecorddef, tstoreddef)

  // The member table is the subclass's to supply.  package_path is the
  // current module's namespace with "/" for ".", nil without one.
  tabstractrecorddef(const shortstring& name, tdeftyp kind, bool register_now);
  // The common head, the source name (the upper-case name follows from
  // it), the package path and the object options.
  tabstractrecorddef(tdeftyp kind, Tcompilerqxufile& f);
  // Frees the names and the attached node tree.
  ~tabstractrecorddef() override;

  shortstring display_name_cache;
  pshortstring record_name;         // upper case
  pshortstring record_source_name;  // as written
  pshortstring package_path;
  tabstractrecordsymtable* member_table = nullptr;  // shared with cloned_def for a copy
  tabstractrecorddef* cloned_def = nullptr;
  tderef cloned_def_ref;
  tobjectoptions object_options;
  TObject* attached_tree = nullptr;  // owned; never written

  // After the declaration is complete: the member table's forward
  // declarations must be resolved (not asked of a copy).
  virtual void check_forward_declarations();
  // The members a for-in loop over a value of the type calls: the
  // GETENUMERATOR function, an enumerator's move-next function and its
  // current-value property; nil when the type has none.
  virtual tprocdef* find_enumerator_getter();
  virtual tprocdef* find_enumerator_move_next();
  virtual tpropertysym* find_enumerator_current();

  // Nothing for a copy, whose table belongs to its original.
  void build_body_reference_records() override;
  void resolve_body_reference_records() override;
  TSymtable* symtable_of_kind(tgetsymtable kind) override;
  // The common head, the source name, the package path and the object
  // options; the subclass goes on.
  void write_to_unit_file(Tcompilerqxufile& f) override;

  // The first routine of that kind among the member table's routines, in
  // table order; nil when there is none.
  tprocdef* find_member_routine_of_kind(tproctypeoption kind);
  bool uses_bit_packing();
  // The name for messages, with the generic parameters or arguments of a
  // generic or a specialisation; computed once.
  shortstring cached_display_name();
  // "unit.type" per generic argument, joined by ",", cut with "..." so that
  // the text stays within the maximum; internal error 2014121203 for a
  // maximum below 3.
  shortstring generic_argument_text(std::int32_t maximum);
  // A new field of the type, placed at the end of the layout and hidden; an
  // empty name becomes "$f" and the number of members so far.
  tfieldvarsym* append_field(const shortstring& name, tdef* type);
  void append_fields(const std::vector<tdef*>& types);

 protected:
  // The shared member table follows the original's when it has its own.
  void take_member_table_of(tabstractrecorddef* original);
};

// A record type.
class trecorddef : public tabstractrecorddef {
  QXC_CLASS(trecorddef, tabstractrecorddef)

  // Registered; the record becomes the owner of a table it does not share.
  trecorddef(const shortstring& name, tabstractrecordsymtable* table);
  explicit trecorddef(Tcompilerqxufile& f);
  // A record of the compiler's own, in the module's implementation table
  // (its interface table when it has none), named by a type symbol when
  // name is not empty, and without type information.  An empty name becomes
  // "$InternalRec" and the module's number of definitions.
  static trecorddef* construct_internal(const shortstring& name, std::int8_t field_alignment_mode,
                                        std::uint8_t record_align_min, std::uint8_t max_c_record_align);
  // Frees the variant description and lets go of the member table.
  ~trecorddef() override;

  pvariantrecdesc variant_desc = nullptr;  // built by the record parser
  bool is_union = false;                   // never written

  trecordsymtable* record_table() const;

  void build_reference_records() override;
  // A copy takes its original's table; the system unit's TGUID, JMP_BUF and
  // TEXCEPTADDR records are recognised here.
  void resolve_reference_records() override;
  shortstring type_display_name() override { return "<record type>"; }
  asizeint byte_size() override;
  std::int8_t natural_alignment() override;
  bool needs_managed_init() override;
  bool init_beyond_zeroing() override;
  bool has_distinct_init_table() override { return true; }
  // A registered record sharing this one's table.
  tstoreddef* make_distinct_copy() override;
  // Entry 45: the common part, then the original's reference for a copy or
  // the layout values, then the member table of a record that is no copy.
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// The class reference through which records are made and loaded.
struct trecorddef_class {
  const TClassInfo* info;
  trecorddef* (*construct)(const shortstring& name, tabstractrecordsymtable* table);
  trecorddef* (*construct_internal)(const shortstring& name, std::int8_t field_alignment_mode,
                                    std::uint8_t record_align_min, std::uint8_t max_c_record_align);
  trecorddef* (*load)(Tcompilerqxufile& f);
};
extern const trecorddef_class trecorddef_record;
extern const trecorddef_class* crecorddef;

// The system unit's records that the compiler knows by name, nil until met.
extern trecorddef* guid_record_type;
extern trecorddef* jmp_buf_record_type;
extern trecorddef* exception_address_record_type;
// The built-in unsigned 32-bit integer; nil until the built-in types exist.
extern tdef* ulong_type;

// Whether a field of the record is a floating-point value, and whether a
// field straddles the boundary between two integer registers (fields of
// nested records count).
bool record_has_fpu_field(trecorddef* record);
bool record_field_crosses_register_boundary(trecorddef* record);

// The name prefixes of the compiler's own records, by kind.
extern const char* const internal_type_prefix_names[tinternaltypeprefix_count];

// The module's record of that kind of the field types, made on the first
// request.
trecorddef* get_internal_record_def(tinternaltypeprefix kind, const std::vector<tdef*>& field_types,
                                    std::int8_t packing);
// The module's record of that kind of a first field and an array of count
// elements; array_def is that array, nil for a count below 1.
trecorddef* get_internal_record_with_array_def(tinternaltypeprefix kind, tdef* first_type, tdef* element_type,
                                               asizeint count, std::int8_t packing, tdef*& array_def);
// The module's record of a thread variable of the type: an unsigned 32-bit
// field, then the variable's value.
trecorddef* get_threadvar_record_def(tdef* variable_type, tfieldvarsym*& index_field, tfieldvarsym*& value_field);
// The module's record of one byte followed by a field of the type, made on
// the first request.
trecorddef* get_byte_prefixed_record_def(tdef* field_type);

// ---------------------------------------------------------------------------
// Forward, undefined and error types.

// A type used before its declaration (a pointer to a type declared later in
// the same block); the parser replaces it when the declaration comes.
class tforwarddef : public tstoreddef {
  QXC_CLASS(tforwarddef, tstoreddef)

  tforwarddef(const shortstring& name, const tfileposinfo& pos);
  ~tforwarddef() override;

  pshortstring forward_name;
  tfileposinfo forward_pos;

  shortstring type_display_name() override;
  tstoreddef* make_distinct_copy() override;
};

struct tforwarddef_class {
  const TClassInfo* info;
  tforwarddef* (*construct)(const shortstring& name, const tfileposinfo& pos);
};
extern const tforwarddef_class tforwarddef_record;
extern const tforwarddef_class* cforwarddef;

// The placeholder type of generic parameters while a generic is declared.
class tundefineddef : public tstoreddef {
  QXC_CLASS(tundefineddef, tstoreddef)

  explicit tundefineddef(bool register_now);
  explicit tundefineddef(Tcompilerqxufile& f);

  shortstring type_display_name() override { return "<undefined type>"; }
  // Entry 58: the common head only.
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

struct tundefineddef_class {
  const TClassInfo* info;
  tundefineddef* (*construct)(bool register_now);
  tundefineddef* (*load)(Tcompilerqxufile& f);
};
extern const tundefineddef_class tundefineddef_record;
extern const tundefineddef_class* cundefineddef;

// The type of expressions and declarations after a type error.
class terrordef : public tstoreddef {
  QXC_CLASS(terrordef, tstoreddef)

  // Registered; stored size 1.
  terrordef();

  shortstring type_display_name() override { return "<erroneous type>"; }
  shortstring parameter_mangling_name() override { return "error"; }
  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
  // Internal error 200411063: an error type never reaches a compiled-unit
  // file.
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// The class reference through which error types are created.
struct terrordef_class {
  const TClassInfo* info;
  terrordef* (*construct)();
};
extern const terrordef_class terrordef_record;
extern const terrordef_class* terrordefclass;

// Whether values of the float type live in vector registers on this
// processor with the floating-point unit selected.
bool floats_in_vector_registers(tfloatdef* def);

// ---------------------------------------------------------------------------
// Tests of object kinds.  Each is false for nil and for definitions that are
// no object types, unless it says otherwise.

bool is_class_type(tdef* def);
bool is_old_object_type(tdef* def);
bool is_class_or_object_type(tdef* def);
bool is_cpp_class_type(tdef* def);
bool is_interfacecom_type(tdef* def);
bool is_corba_interface_type(tdef* def);
bool is_interface_type(tdef* def);
bool is_dispinterface_type(tdef* def);
// The reference-counted interfaces: COM and dispatch interfaces.
bool is_com_interface_type(tdef* def);
bool is_interface_like_type(tdef* def);
bool is_class_or_interface_type(tdef* def);
bool is_class_object_or_interface_type(tdef* def);
bool is_class_interface_or_objc_type(tdef* def);
// The kinds whose values are pointers to instances.
bool is_reference_kind_object_type(tdef* def);
bool is_reference_kind_object_or_dispinterface_type(tdef* def);
// The same with helpers, and on the Java targets every record.
bool is_implicit_reference_type(tdef* def);
bool is_publishable_object_type(tdef* def);
bool is_helper_type(tdef* def);
bool is_objc_class_type(tdef* def);
bool is_objc_protocol_type(tdef* def);
bool is_objc_class_or_protocol_type(tdef* def);
// Categories are also Objective-C classes marked as class helpers.
bool is_objc_category_type(tdef* def);
bool is_objc_protocol_or_category_type(tdef* def);
bool is_helper_or_category_type(tdef* def);
bool is_java_class_type(tdef* def);
bool is_java_interface_type(tdef* def);
bool is_java_class_or_interface_type(tdef* def);
// Class references (not object types) to Objective-C, respectively Java,
// classes.
bool is_objc_classref_type(tdef* def);
bool is_java_classref_type(tdef* def);
bool is_record_type(tdef* def);
bool is_dynamic_array_or_managed_string_type(tdef* def);

// ---------------------------------------------------------------------------
// Routine signatures and procedure-variable types.

class tprocsym;
class tparavarsym;
class tprocdef;

// Where the parameter manager placed the result, as caller and callee see it.
enum : std::uint8_t { callerside_location = 0, calleeside_location = 1 };

// The common part of routines and procedure-variable types: the parameters,
// the result, the kind, the calling convention and the options, and the
// parameter locations that the parameter manager computes.
class tabstractprocdef : public tstoreddef {
  QXC_CLASS(tabstractprocdef, tstoreddef)

  // A parameter table at the level; the void result; pointer size.
  tabstractprocdef(tdeftyp kind, std::uint8_t level, bool register_now);
  // The common head and the signature fields; the subclass makes and loads
  // the parameter table.
  tabstractprocdef(tdeftyp kind, Tcompilerqxufile& f);
  ~tabstractprocdef() override;

  tdef* result_def = nullptr;
  tderef result_def_ref;
  TSymtable* parameter_table = nullptr;  // a tparasymtable, owned
  tparalist* parameters = nullptr;       // parameter_table's parameters, not owning
  tproctypeoption routine_kind = potype_none;
  tproccalloption calling_convention = pocall_none;
  tprocoptions routine_options;
  std::int64_t caller_param_area_size = 0;
  std::int64_t callee_param_area_size = 0;
  // By callerside_location and calleeside_location.
  TCGPara result_location[2];
  tcallercallee location_sides = callnoside;
  std::uint8_t max_param_count = 0;
  std::uint8_t min_param_count = 0;

  void build_reference_records() override;
  void resolve_reference_records() override;
  // The signature fields after the head; the subclass completes the entry.
  void write_to_unit_file(Tcompilerqxufile& f) override;

  virtual bool needs_self_reference() { return false; }
  // Whether the code address alone stands for the routine.
  virtual bool is_plain_address() { return true; }
  // A new routine (procdef) or procedure variable (procvardef) with the same
  // signature; parameter names get the prefix.
  virtual tabstractprocdef* copy_signature_as(tdeftyp new_kind, tproccopytyp copy_kind, const shortstring& prefix);
  virtual bool is_compatible_with_pointer(tdef* /*pointer*/) { return is_plain_address(); }
  virtual bool uses_far_call_model() { return false; }
  virtual tdef* code_address_def() { return code_pointer_type; }
  virtual tdef* code_offset_def() { return code_address_def(); }
  // Warning 03005: no near and far code on these processors.
  virtual void apply_far_directive();
  virtual void apply_near_directive();

  // The parameter list in parameter order and the two counts, anew from
  // the parameter table.
  void rebuild_parameter_list();
  // "(LongInt;var Char)" and the like: the visible parameters (hidden ones
  // too with pno_showhidden), with names under pno_paranames.
  std::string parameter_list_text(tprocnameoptions flags);
  // The parameter part of mangled names, for a name of the given length:
  // "$" and the type per visible parameter, "$$" and the result type; a
  // checksum stands in when that would make the name too long.
  shortstring mangled_parameter_suffix(std::int32_t name_length);
  // Static class methods, operators and class constructors and destructors.
  bool has_no_self() const;
  // Computes what is missing of the side's (or both sides') locations
  // through the parameter manager (internal error 2026122704 while there
  // is none).
  void ensure_parameter_locations(tcallercallee side);
  void release_parameter_locations(tcallercallee side);
  // Whether a parameter goes over the stack on that side.
  bool has_stack_parameters(tcallercallee side);
  // The parameter at the position of the parameter list.
  tparavarsym* parameter_at(std::int32_t i) const;

 protected:
  // Copies the signature fields into a definition made for the copy.
  void copy_signature_into(tabstractprocdef* copy, tproccopytyp copy_kind, const shortstring& prefix);
};

// The convention as routine descriptions and messages show it ("CDecl").
shortstring calling_convention_display_name(tproccalloption convention);

// The type of a procedure variable: a code address, a method pointer ("of
// object"), a nested routine reference ("is nested") or a block reference.
class tprocvardef : public tabstractprocdef {
  QXC_CLASS(tprocvardef, tabstractprocdef)

  tprocvardef(std::uint8_t level, bool register_now) : tabstractprocdef(procvardef, level, register_now) {}
  // The signature, the level, the target extra and the parameter table.
  explicit tprocvardef(Tcompilerqxufile& f);

  // Registered at the level.
  static tprocvardef* construct(std::uint8_t level);
  // The module's one procedure-variable type of the routine's address.
  static tprocvardef* shared_procvar_for(tabstractprocdef* routine);
  static tprocvardef* shared_procvar_keep_unregistered(tabstractprocdef* routine);

  shortstring type_display_name() override;
  shortstring parameter_mangling_name() override;
  asizeint byte_size() override;
  TSymtable* symtable_of_kind(tgetsymtable kind) override;
  bool can_be_published() override { return routine_options.contains(po_methodpointer); }
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
  bool needs_self_reference() override { return routine_options.contains(po_methodpointer); }
  bool is_plain_address() override;
  tabstractprocdef* copy_signature_as(tdeftyp new_kind, tproccopytyp copy_kind, const shortstring& prefix) override;
};

struct tprocvardef_class {
  const TClassInfo* info;
  tprocvardef* (*construct)(std::uint8_t level, bool register_now);
};
extern const tprocvardef_class tprocvardef_record;
extern const tprocvardef_class* cprocvardef;

// ---------------------------------------------------------------------------
// Routine definitions.

// The data kept while a routine's body is compiled.
struct tprocdefimpldata {
  pshortstring result_name;
  tsym* nested_vars_symbol = nullptr;
  tdef* nested_vars_pointer_def = nullptr;
  TObject* nested_vars_code = nullptr;
  TObject* code_start_item = nullptr;
  TObject* code_end_item = nullptr;
  tsym* generated_body_target = nullptr;
  std::uintptr_t spare_value = 0;
  bool forward_declared = false;
  bool may_assume_external = false;
  bool matched_redeclaration = false;
};

// The body kept for inlining in other units.
struct tinlinebody {
  TObject* inline_code = nullptr;  // the node tree
  tprocinfoflags inline_flags;
};

inline constexpr std::uint16_t no_virtual_slot = 0xFFFF;

class tprocdef : public tabstractprocdef {
  QXC_CLASS(tprocdef, tabstractprocdef)

  // The local table at the level, implementation data, the current position.
  tprocdef(std::uint8_t level, bool register_now);
  explicit tprocdef(Tcompilerqxufile& f);
  ~tprocdef() override;

 protected:
  // A routine class whose target extra its own `read_target_extra` must
  // read loads through this constructor, which stops before the target
  // extra: the constructor of that class reads it and then calls
  // `load_tables`.
  struct tdefer_target_extra {};
  tprocdef(Tcompilerqxufile& f, tdefer_target_extra);
  // The parameter table, the local table and body of an inline routine,
  // which follow the target extra.
  void load_tables(Tcompilerqxufile& f);

 private:
  // The fields of the entry after the base class's, up to the target
  // extra; what the destructor frees.
  void load_own_fields(Tcompilerqxufile& f);
  void free_own_parts();
  // The stored level of the tables, from the fields to the tables.
  std::uint8_t loaded_table_level = 0;

 public:
  void after_construction() override;

  static tprocdef* construct(std::uint8_t level, bool register_now);

  pshortstring explicit_asm_name;
  tprocdefimpldata* impl_data = nullptr;
  pshortstring message_string;  // with po_msgstr
  std::int32_t message_number = 0;  // with po_msgint
  std::int32_t dispatch_id = 0;
  tfileposinfo declaration_pos;
  tsymoptions symbol_options;
  pshortstring deprecated_message;
  tdynamicarray* generic_token_buffer = nullptr;
  tprocsym* routine_symbol = nullptr;
  tderef routine_symbol_ref;
  TCmdStrList* alias_names = nullptr;
  TSymtable* local_table = nullptr;  // a tlocalsymtable
  tsym* result_symbol = nullptr;
  tderef result_symbol_ref;
  tdef* owner_struct = nullptr;
  tderef owner_struct_ref;
  timplprocoptions impl_options;
  pshortstring import_library;
  pshortstring import_name;
  tinlinebody* inline_body = nullptr;
  std::uint16_t import_index = 0;
  std::uint16_t intrinsic_number = 65535;
  // A system-call routine's call number (a byte offset on AROS), its second
  // number and the global variable holding its library base (not owned).
  std::uint32_t syscall_number = 0;
  std::uint16_t syscall_second_number = 0;
  tsym* syscall_library_symbol = nullptr;
  tsynthetickind synthetic_kind = tsk_none;
  tvisibility visibility = vis_public;
  // The method's slot in its structure's virtual method table
  // (no_virtual_slot until the table is laid out); not stored, but taken
  // again from the structure's entry list when a unit is loaded.
  std::uint16_t virtual_slot_number = no_virtual_slot;

  void build_reference_records() override;
  void build_body_reference_records() override;
  void resolve_reference_records() override;
  void resolve_body_reference_records() override;
  shortstring type_display_name() override { return describe_routine_short(false); }
  TSymtable* symtable_of_kind(tgetsymtable kind) override;
  tstoreddef* make_distinct_copy() override { return copy_signature_as(procdef, pc_normal, shortstring()); }
  void write_to_unit_file(Tcompilerqxufile& f) override;
  bool needs_self_reference() override;
  bool is_plain_address() override;
  tabstractprocdef* copy_signature_as(tdeftyp new_kind, tproccopytyp copy_kind, const shortstring& prefix) override;
  virtual void set_may_assume_external(bool value);
  // The explicit name, or the default name computed and kept.
  virtual shortstring assembler_name();

  // The implementation data; each accessor reports its internal error when
  // the data was released.
  shortstring result_name();
  void set_result_name(const shortstring& name);
  tsym* nested_vars_symbol();
  void set_nested_vars_symbol(tsym* sym);
  tdef* nested_vars_pointer_def();
  void set_nested_vars_pointer_def(tdef* def);
  TObject* nested_vars_code();
  void set_nested_vars_code(TObject* code);
  TObject* code_start_item();
  void set_code_start_item(TObject* item);
  TObject* code_end_item();
  void set_code_end_item(TObject* item);
  tsym* generated_body_target();
  void set_generated_body_target(tsym* target);
  std::uintptr_t spare_value();
  void set_spare_value(std::uintptr_t value);
  bool is_forward_declared();
  void set_forward_declared(bool value);
  bool may_assume_external();
  bool has_matched_redeclaration();
  void set_matched_redeclaration(bool value);
  void release_impl_data();

  bool has_inline_body() const { return impl_options.contains(pio_has_inlininginfo); }
  void set_has_inline_body(bool value);
  bool is_empty_body() const { return impl_options.contains(pio_empty); }
  void set_empty_body() { impl_options.include(pio_empty); }
  void mark_external();
  // Internal error 2015061901 when the buffer exists already.
  tdynamicarray* create_generic_token_buffer();
  bool has_assembler_name(const shortstring& name);
  // Internal error 200411171 when a name exists, except for a routine that
  // may be taken as external in the Macintosh mode.
  void assign_assembler_name(const shortstring& name);
  // The name under the C++ scheme of imported classes, e.g. _ZN4TFoo3BarERi.
  shortstring itanium_mangled_name();
  // "-[NSObject init]" and the like, in double quotes; error 03269 when it
  // would exceed 255 characters.
  shortstring objc_message_name();
  // Renames the routine's symbol to "$" and its name in lower case.
  void hide_routine_symbol();
  // The routine for messages: "procedure Foo(LongInt);" and the like.
  std::string describe_routine(tprocnameoptions flags);
  shortstring describe_routine_short(bool show_hidden);

 private:
  tprocdefimpldata* impl_or_error(std::int32_t code);
  shortstring default_assembler_name();
};

struct tprocdef_class {
  const TClassInfo* info;
  tprocdef* (*construct)(std::uint8_t level, bool register_now);
};
extern const tprocdef_class tprocdef_record;
extern const tprocdef_class* cprocdef;

// The node tree of an inline body in compiled-unit files; installed by the
// node tree, nil until then (an inline body then cannot be stored: internal
// error 2026122731, nor read: 2026122732).
using tinlinetreewriter = void (*)(TObject* tree, Tcompilerqxufile& f);
using tinlinetreeloader = TObject* (*)(Tcompilerqxufile& f);
using tinlinetreereferences = void (*)(TObject* tree);
extern tinlinetreewriter inline_tree_writer;
extern tinlinetreeloader inline_tree_loader;
extern tinlinetreereferences inline_tree_build_references;
extern tinlinetreereferences inline_tree_resolve_references;

// The class references, the name part of routines in nested assembler
// names and the load constructors of entries 43 and 51.
void register_routine_entry_loaders();

// Entry numbers of the routine and procedure-variable entries.
inline constexpr std::uint8_t ibprocdef = 43;
inline constexpr std::uint8_t ibprocvardef = 51;

// Enters the load constructors of the definition classes into the tables'
// loaders, and puts the class references back to the base classes.
void register_definition_entry_loaders();

}  // namespace qxc



// ---------------------------------------------------------------------------
// Object, class and interface types (symdef_object.cpp).

namespace qxc {

// What a helper extends.
enum thelpertype : std::uint8_t { ht_none, ht_class, ht_record, ht_type };

// What whole-program devirtualisation learnt of a virtual-method entry.
enum tvmcallstatic : std::uint8_t { vmcs_default, vmcs_yes, vmcs_no, vmcs_unreachable };
using pmvcallstaticinfo = tvmcallstatic*;

// How a class reaches an interface it implements: directly, or through the
// result of a method, the value of a field, or a class of either.
enum tinterfaceentrytype : std::uint8_t {
  etStandard,
  etVirtualMethodResult,
  etStaticMethodResult,
  etFieldValue,
  etVirtualMethodClass,
  etStaticMethodClass,
  etFieldValueClass
};

class tobjectdef;

// One interface a class implements.
class TImplementedInterface : public TObject {
  QXC_CLASS(TImplementedInterface, TObject)

  explicit TImplementedInterface(tobjectdef* implemented);
  // While loading: the interface and the implementing symbol are known by
  // their references only.
  TImplementedInterface(const tderef& interface_ref, const tderef& symbol_ref);
  ~TImplementedInterface() override;

  std::int32_t interface_offset = -1;  // -1 until laid out
  tobjectdef* interface_def = nullptr;
  tderef interface_def_ref;
  tinterfaceentrytype entry_type = etStandard;
  TKZHashList* name_mappings = nullptr;  // owned heap short strings; made on first use
  TKZObjectList* routines = nullptr;     // not owning; made on first use
  tsym* implementing_symbol = nullptr;
  tderef implementing_symbol_ref;
  tfieldvarsym* implementing_field = nullptr;
  // The entry whose method table this one uses (nil: its own table).
  TImplementedInterface* shared_table_entry = nullptr;

  // The offset, or for an interface held by a field and not laid out yet
  // the field's offset.
  std::int32_t effective_offset();
  void build_reference_records();
  void resolve_reference_records();
  // The method resolution clauses: method name -> implementing name.
  void add_name_mapping(const shortstring& method_name, const shortstring& target_name);
  // Empty when the method is not mapped.
  shortstring find_name_mapping(const shortstring& method_name);
  void add_routine(tprocdef* routine);
  // Whether this entry's routines start the other's, both being direct
  // implementations with routine lists; count is then this entry's number
  // of routines.  Count is left alone when either entry does not qualify.
  bool shares_method_prefix(TImplementedInterface* other, std::int32_t& count);
};

// One virtual-method slot: the routine (nil until resolved after loading)
// and its visibility.
struct tvmtentry {
  tprocdef* routine = nullptr;
  tderef routine_ref;
  tvisibility visibility = vis_public;
};

class tobjectdef : public tabstractrecorddef {
  QXC_CLASS(tobjectdef, tabstractrecorddef)

  // The member table is an object table of the current packing and
  // alignment settings; a helper marks its table and those above it as
  // holding helpers.
  tobjectdef(tobjecttyp kind, const shortstring& name, tobjectdef* parent, bool register_now);
  tobjectdef(tobjecttyp kind, bool register_now) : tobjectdef(kind, shortstring(), nullptr, register_now) {}
  // Entry 48; well-known root classes and interfaces register themselves.
  explicit tobjectdef(Tcompilerqxufile& f);
  ~tobjectdef() override;

 private:
  // The fields of the entry after the base class's; what the destructor
  // frees.
  void load_own_parts(Tcompilerqxufile& f);
  void free_own_parts();

 public:

  static tobjectdef* construct(tobjecttyp kind, const shortstring& name, tobjectdef* parent, bool register_now);

  std::int32_t last_dispatch_id = 0;
  tobjectdef* parent = nullptr;
  tderef parent_ref;
  tdef* extended_def = nullptr;  // what a helper extends
  tderef extended_def_ref;
  thelpertype helper_kind = ht_none;
  pshortstring external_name;
  TKZList* vmt_entries;  // owned tvmtentry records in slot order
  pmvcallstaticinfo static_call_info = nullptr;  // one byte per slot; owned
  tfieldvarsym* vmt_field = nullptr;
  tderef vmt_field_ref;
  tguid* guid = nullptr;  // owned
  pshortstring guid_text;
  TKZObjectList* implemented_interfaces = nullptr;  // owning; only for the kinds that have them
  std::int32_t abstract_method_count = 0;
  bool spare_flag = false;
  bool created_recorded = false;
  bool vmt_reference_recorded = false;
  bool classref_created_recorded = false;
  tobjecttyp object_kind;

  // Takes the parent once: its inheritable options and abstract count, and
  // for the kinds with instances its layout, which the own fields follow.
  void set_parent(tobjectdef* new_parent);
  void prepare_guid();
  // Appends the hidden field that points to the virtual-method table.
  void insert_vmt_field();
  std::int64_t vmt_field_offset();
  std::int32_t virtual_slot_byte_offset(std::int32_t slot);
  shortstring vmt_assembler_name();
  // "$vmtdef$" and the mangling name, uncut: the layout record's name.
  shortstring vmt_layout_record_name();
  trecorddef* vmt_layout_record_def();
  tprocdef* locate_destructor();
  bool has_interface_entries();
  bool members_need_management();
  std::int32_t next_dispatch_id();
  // Whole-program records in the current module, each type once per list:
  // created through a class reference; its table referenced (not when it
  // is created anyway); entry slot of its table called (classes and
  // old-style objects only).
  void record_classref_instantiation();
  void record_vmt_reference();
  void record_called_vmt_entry(std::int32_t slot);

  void build_reference_records() override;
  void resolve_reference_records() override;
  void resolve_body_reference_records() override;
  shortstring type_display_name() override;
  asizeint byte_size() override;
  std::int8_t natural_alignment() override;
  tdef* ancestor_def() override;
  bool can_be_published() override;
  bool needs_managed_init() override;
  // An instance holds its ancestors' fields too, so they count.
  bool init_beyond_zeroing() override { return init_beyond_zeroing_from(true); }
  bool has_distinct_init_table() override;
  // The type is created: it enters the module's list of created types once.
  void record_class_instantiation() override;
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
  void check_forward_declarations() override;
  tprocdef* find_enumerator_getter() override;
  tprocdef* find_enumerator_move_next() override;
  tpropertysym* find_enumerator_current() override;

  // With include_parents the ancestors' answer counts too.
  bool init_beyond_zeroing_from(bool include_parents);

  // Objective-C and C++ classes (symdef_objc.cpp).
  // The metadata symbols of Objective-C classes and protocols by run-time
  // ABI; other kinds are named as every stored definition.
  shortstring type_info_symbol_name(trttitype rt) override;
  // Enters the routine into the "CH$" selector symbol of its unit's table.
  void register_selector_routine(tdef* routine);
  // Selectors, their parameter counts and the assembler names of the
  // methods of an Objective-C class.
  void finish_objc_methods();
  // 04092 at every field, parameter and result whose type the Objective-C
  // run time cannot describe; false when there was one.
  bool check_objc_compatible_types();
  // The mangled names of the methods of an imported C++ class, and the
  // imports of an external one.
  void assign_cpp_assembler_names();
  // The root class and interfaces (parentless "TOBJECT" and "IUNKNOWN",
  // "IDISPATCH" without a parent or deriving from IUnknown) and the Java
  // base classes become the compiler's own when they are not yet known: on
  // loading, and while the system unit is compiled.
  void register_well_known_class();
};

// The class reference through which object types are made and loaded, so
// that a back end can install its own class.
struct tobjectdef_class {
  const TClassInfo* info;
  tobjectdef* (*construct)(tobjecttyp kind, const shortstring& name, tobjectdef* parent, bool register_now);
  tobjectdef* (*load)(Tcompilerqxufile& f);
};
extern const tobjectdef_class tobjectdef_record;
extern const tobjectdef_class* cobjectdef;

// The class references of the other kinds, through which the symbol code
// makes and loads them, so that a back end can install its own classes.
struct tfiledef_class {
  const TClassInfo* info;
  tfiledef* (*construct)(tfiletyp kind, tdef* element);
  tfiledef* (*load)(Tcompilerqxufile& f);
};
struct tvariantdef_class {
  const TClassInfo* info;
  tvariantdef* (*construct)(tvarianttype kind);
  tvariantdef* (*load)(Tcompilerqxufile& f);
};
struct tformaldef_class {
  const TClassInfo* info;
  tformaldef* (*construct)(bool typed);
  tformaldef* (*load)(Tcompilerqxufile& f);
};
struct tclassrefdef_class {
  const TClassInfo* info;
  tclassrefdef* (*construct)(tdef* class_def);
  tclassrefdef* (*load)(Tcompilerqxufile& f);
};
struct torddef_class {
  const TClassInfo* info;
  torddef* (*construct)(tordtype kind, Tconstexprint low, Tconstexprint high, bool register_now);
  torddef* (*load)(Tcompilerqxufile& f);
};
struct tfloatdef_class {
  const TClassInfo* info;
  tfloatdef* (*construct)(tfloattype kind, bool register_now);
  tfloatdef* (*load)(Tcompilerqxufile& f);
};
struct tstringdef_class {
  const TClassInfo* info;
  tstringdef* (*construct)(bool register_now);
  tstringdef* (*load)(tstringtype kind, Tcompilerqxufile& f);
};
struct tenumdef_class {
  const TClassInfo* info;
  // A new enumeration with its element table, or (false) a copy that
  // gets the table of the one it copies.
  tenumdef* (*construct)(bool with_table);
  tenumdef* (*load)(Tcompilerqxufile& f);
};
struct tsetdef_class {
  const TClassInfo* info;
  tsetdef* (*construct)(tdef* element, asizeint low, asizeint high, bool register_now);
  tsetdef* (*load)(Tcompilerqxufile& f);
};
struct TImplementedInterface_class {
  const TClassInfo* info;
  TImplementedInterface* (*construct)(tobjectdef* implemented);
  TImplementedInterface* (*load)(const tderef& interface_ref, const tderef& symbol_ref);
};
extern const tfiledef_class tfiledef_record;
extern const tfiledef_class* cfiledef;
extern const tvariantdef_class tvariantdef_record;
extern const tvariantdef_class* cvariantdef;
extern const tformaldef_class tformaldef_record;
extern const tformaldef_class* cformaldef;
extern const tclassrefdef_class tclassrefdef_record;
extern const tclassrefdef_class* cclassrefdef;
extern const torddef_class torddef_record;
extern const torddef_class* corddef;
extern const tfloatdef_class tfloatdef_record;
extern const tfloatdef_class* cfloatdef;
extern const tstringdef_class tstringdef_record;
extern const tstringdef_class* cstringdef;
extern const tenumdef_class tenumdef_record;
extern const tenumdef_class* cenumdef;
extern const tsetdef_class tsetdef_record;
extern const tsetdef_class* csetdef;
extern const TImplementedInterface_class TImplementedInterface_record;
extern const TImplementedInterface_class* cimplementedinterface;

// Entry number of object types.
inline constexpr std::uint8_t ibobjectdef = 48;

// The root class and interfaces the compiler knows by name; nil until a
// unit that declares them is loaded.
extern tobjectdef* class_tobject_type;
extern tobjectdef* interface_iunknown_type;
extern tobjectdef* interface_idispatch_type;
extern tobjectdef* objc_protocol_class_type;
// The types of the Objective-C binding unit "OBJC" (POBJC_CLASS,
// POBJC_SUPER, ID, SEL, OBJC_OBJECT) and the fast-enumeration protocol and
// state types; nil until looked up.
extern tdef* objc_class_pointer_type;
extern tdef* objc_super_pointer_type;
extern tdef* objc_id_type;
extern tdef* objc_sel_type;
extern tdef* objc_object_type;
extern tdef* objc_fast_enumeration_protocol_type;
extern tdef* objc_fast_enumeration_state_type;
// Looks up the types of the unit "OBJC" (fatal 06050 when one is missing).
void load_objc_base_types();
// Looks up the fast-enumeration types once, nil where the unit lacks them.
void load_objc_fast_enumeration_types();
// The Java classes the compiler knows by name.
extern tobjectdef* java_jlobject_type;
extern tobjectdef* java_jlthrowable_type;
extern tobjectdef* java_base_record_type;
extern tobjectdef* java_ansistring_class_type;
extern tobjectdef* java_shortstring_class_type;
extern tobjectdef* java_jlenum_type;
extern tobjectdef* java_enumset_type;
extern tobjectdef* java_bitset_type;
extern tobjectdef* java_base_procvar_type;
// Start-up: the special definitions recognised while units are loaded are
// forgotten (root classes and interfaces, system records, Objective-C and
// Java types), so that no compilation sees those of an earlier one.
void forget_well_known_definitions();

}  // namespace qxc

// ---------------------------------------------------------------------------
// Least declaration until the Java class types are built: the class of Java
// strings, which the string predicates read; nil until then.

namespace qxc {

extern tdef* java_jlstring_type;

}  // namespace qxc
