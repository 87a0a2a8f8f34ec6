// The stored definitions: the common class of every concrete type definition
// with the common head of definition entries, assembler and import names,
// the scalar, string, file, variant, pointer, set, formal and array types,
// and the error type.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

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
  // the definition has an owner.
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

// Installed by the routine definitions: the part a routine contributes to
// the assembler names of what is declared inside it (its symbol's lookup
// name and the mangled parameter suffix).  Nil while there are none.
using troutinenamepartfunction = shortstring (*)(TDefEntry* routine);
extern troutinenamepartfunction routine_assembler_name_part;

// The built-in definitions these classes build on, filled when the built-in
// types are made; nil until then.
extern tdef* void_pointer_type;
extern tdef* ptr_sint_type;
extern tdef* ptr_uint_type;
extern tdef* default_ansistring_type;
extern tdef* char_type;      // $char
extern tdef* widechar_type;  // $widechar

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
  void set_min_value(asizeint v);
  void set_max_value(asizeint v);
  tenumdef* root_enumeration() { return base_def != nullptr ? base_def : this; }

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

  static tfiledef* construct_text() { return create<tfiledef>(ft_text, nullptr); }
  static tfiledef* construct_untyped() { return create<tfiledef>(ft_untyped, nullptr); }
  static tfiledef* construct_typed(tdef* element) { return create<tfiledef>(ft_typed, element); }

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
  tstoreddef* make_distinct_copy() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
};

// The class references through which pointer and array definitions are
// made, so that a back end can install its own classes.
struct tpointerdef_class {
  const TClassInfo* info;
  tpointerdef* (*construct)(tdef* pointed, bool register_now);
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
};
extern const tarraydef_class tarraydef_record;
extern const tarraydef_class* carraydef;

// ---------------------------------------------------------------------------
// The error type.

// The type of expressions and declarations after a type error.
class terrordef : public tstoreddef {
  QXC_CLASS(terrordef, tstoreddef)

  // Stored size 1.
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

// Enters the load constructors of the definition classes into the tables'
// loaders, and puts the class references back to the base classes.
void register_definition_entry_loaders();

}  // namespace qxc

// ---------------------------------------------------------------------------
// Stand-ins until the routine definitions are built: the parameter table
// (whose level is the routine's nesting level) and the callee-side size of
// the parameter area, which the per-routine state reads; the calling
// convention and the options, which the variables read; the declaration
// position, the forward and external flags, the explicit assembler name and
// the short description, which the routine symbols read.

namespace qxc {

class tabstractprocdef : public tstoreddef {
  QXC_CLASS(tabstractprocdef, tstoreddef)

  explicit tabstractprocdef(tdeftyp kind, bool register_now = true) : tstoreddef(kind, register_now) {}

  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
  // Computes the parameter locations of the sides asked for (1 caller,
  // 2 callee, 3 both); nothing until the parameter manager does it.
  virtual void ensure_parameter_locations(std::uint8_t /*side*/) {}

  TSymtable* parast = nullptr;  // not owned by the stand-in
  std::int64_t callee_para_area_size = 0;
  // What the variables ask of the routine that owns them.
  tproccalloption calling_convention = pocall_none;
  tprocoptions routine_options;
};

class tprocdef : public tabstractprocdef {
  QXC_CLASS(tprocdef, tabstractprocdef)

  tprocdef() : tabstractprocdef(procdef) {}
  tprocdef(std::uint8_t /*level*/, bool register_now) : tabstractprocdef(procdef, register_now) {}

  tfileposinfo declaration_pos = current_file_position;
  pshortstring explicit_asm_name;

  bool is_forward_declared() { return forward_declared_; }
  void set_forward_declared(bool value) { forward_declared_ = value; }
  bool may_assume_external() { return may_assume_external_; }
  virtual void set_may_assume_external(bool value) { may_assume_external_ = value; }
  void assign_assembler_name(const shortstring& name) {
    explicit_asm_name = pshortstring(name);
    routine_options.include(po_has_mangledname);
  }
  shortstring describe_routine_short(bool /*show_hidden*/) { return shortstring(); }

  // What the duplicate checks and unused-symbol hints read.
  tproctypeoption routine_kind = potype_none;
  tsym* result_symbol = nullptr;

 private:
  bool forward_declared_ = true;
  bool may_assume_external_ = false;
};

}  // namespace qxc

// ---------------------------------------------------------------------------
// Least declaration until tobjectdef is built: the object kind, the parent
// and the member table, which the duplicate checks read, and the object-kind
// tests they use.

namespace qxc {

class tobjectdef : public tstoreddef {
  QXC_CLASS(tobjectdef, tstoreddef)

  // The member table is a new object table named as the type; it is owned.
  tobjectdef(tobjecttyp kind, const shortstring& name, tobjectdef* parent, bool register_now);
  ~tobjectdef() override;

  tobjecttyp object_kind;
  tobjectdef* parent;
  TSymtable* symtable;

  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
  TSymtable* symtable_of_kind(tgetsymtable kind) override { return kind == gs_record ? symtable : nullptr; }
  tdef* ancestor_def() override { return parent; }
};

inline bool is_old_object_type(const tdef* def) {
  return def != nullptr && def->def_kind == objectdef && static_cast<const tobjectdef*>(def)->object_kind == odt_object;
}

inline bool is_helper_or_category_type(const tdef* def) {
  if (def == nullptr || def->def_kind != objectdef) return false;
  const tobjecttyp kind = static_cast<const tobjectdef*>(def)->object_kind;
  return kind == odt_helper || kind == odt_objccategory;
}

}  // namespace qxc
