// The bases of every type definition (tdef) and every symbol (tsym), the
// property access paths, the reference records with which symbols and
// definitions point at each other inside compiled-unit files, and the
// compiled-unit file with typed access to the compiler's records.
//
// `tdef` and `tsym` with their virtual operations, `tderef` and the reference
// records (`resolve_reference<T>`, which every resolution of a stored
// reference uses: a record that does not parse or names an object of another
// class is a damaged file, 10014), `tpropaccesslist`, the table walks
// (`enclosing_unit_table`, `definition_home_table`, `outermost_table_of`),
// `tchecksumpause`, and `Tcompilerqxufile` with positions, references, GUIDs,
// constant integers and access lists; damaged files: the file a loader reads
// (`unit_file_being_read`, `tunitfilereading`), `report_damaged_unit_file`
// (`EUnitFileDamaged` for a loader that compiles the unit from source
// instead, else 10014 naming the file and the entry).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "driver/buildcfg.h"
#include "driver/constint.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/shortstr.h"
#include "modules/qxu.h"
#include "symbols/symbase.h"
#include "symbols/symconst.h"

namespace qxc {

class tsym;

// Signed sizes of values of the target: 64-bit in the 64-bit builds, 32-bit
// in the i386 build.
using asizeint = std::conditional_t<build_pointer_size == 8, std::int64_t, std::int32_t>;

// ---------------------------------------------------------------------------
// Reference records.

// The items of a reference record.
enum tdereftype : std::uint8_t { deref_nil, deref_unit, deref_symid, deref_defid };

// A symbol or definition named inside a compiled-unit file: the offset of
// its reference record in the current module's reference data.  A record is
// a length byte and items, all numbers big-endian: deref_nil alone, or an
// optional deref_unit with a 16-bit unit number followed by deref_symid or
// deref_defid with a 32-bit index.
struct tderef {
  std::int32_t data_index = -1;  // -1: unset

  void reset() { data_index = -1; }
  // Builds the record of the symbol or definition (nil allowed), registering
  // it first when needed, and appends it to the module's reference data.
  void record_target(TObject* target);
  // The symbol or definition the record designates, or nil.
  TObject* look_up_target() const;
};

// The object a reference read from a compiled-unit file designates, which
// must be of the class wanted (nil passes): a reference that names another
// kind of object (a symbol where a definition is wanted, a definition of
// another class), or a record that does not exist, comes from a damaged or
// foreign file and ends the compilation with 10014.
TObject* look_up_checked_target(const tderef& ref, const TClassInfo* wanted);

template <class T>
T* resolve_reference(const tderef& ref) {
  return static_cast<T*>(look_up_checked_target(ref, T::static_class()));
}

// ---------------------------------------------------------------------------
// Type definitions.

// Which of its tables a definition is asked for.
enum tgetsymtable : std::uint8_t { gs_none, gs_record, gs_local, gs_para };

// Kinds of type-information table.
enum trttitype : std::uint8_t { fullrtti, initrtti, objcmetartti, objcmetarortti, objcclassrtti, objcclassrortti };

// The abstract base of every type definition.  Operations without a base
// behaviour are pure virtual.
class tdef : public TDefEntry {
  QXC_CLASS(tdef, TDefEntry)

  // Unowned, anonymous, unused by the debug writer, empty sets, not
  // registered.
  explicit tdef(tdeftyp kind) : TDefEntry(kind) {}

  tsym* type_sym = nullptr;  // the type symbol that names it; nil when anonymous
  tdefdbgstatus debug_state = dbg_state_unused;
  tdefoptions options;
  tdefstates states;

  // Pointers into tderef records before writing, and back after loading;
  // the body forms cover member, parameter and local tables and inline bodies.
  virtual void build_reference_records() = 0;
  virtual void build_body_reference_records() = 0;
  virtual void resolve_reference_records() = 0;
  virtual void resolve_body_reference_records() = 0;
  // The type's name in messages.
  virtual shortstring type_display_name();
  // The owner prefix and the display name of the type symbol.
  virtual shortstring qualified_type_name();
  // The short name used inside mangled routine names.
  virtual shortstring parameter_mangling_name();
  virtual shortstring type_info_symbol_name(trttitype rt) = 0;
  // The enclosing records and objects, each followed by ".".
  virtual shortstring owner_record_prefix() = 0;
  // The same through enclosing routines; routine_form selects the form that
  // routine names take.
  virtual shortstring full_owner_prefix(bool routine_form) = 0;
  virtual asizeint byte_size() = 0;
  virtual asizeint bits_when_packed();
  virtual std::int8_t natural_alignment() = 0;
  virtual std::int8_t member_alignment();
  virtual std::int8_t nested_member_alignment();
  virtual std::int32_t variant_type_code() = 0;
  virtual tdef* ancestor_def();
  virtual TSymtable* symtable_of_kind(tgetsymtable kind);
  virtual bool can_be_published() = 0;
  virtual bool needs_managed_init() = 0;
  virtual bool init_beyond_zeroing() = 0;
  virtual bool has_distinct_init_table() = 0;
  virtual void record_class_instantiation() {}
  // Gives the definition its index in the current module's definition list.
  virtual void register_in_module() = 0;

  // The name used in messages: the owner prefix, then the type symbol's
  // name, or the display name for routine types, anonymous types and type
  // symbols with an internal ("$") name.
  shortstring type_name_with_owner();
  // The owner prefix, then the type symbol's lookup name, or the parameter
  // mangling name for an anonymous type.
  shortstring mangling_type_name();
  // The position the index codes (a provisional index -p-3 gives p);
  // internal error 2015102502 for an unregistered definition.
  std::int32_t position_in_module() const;
  // Makes the table the owner and appends the definition to its list,
  // bypassing the table's add_definition.
  void attach_to_table(TSymtable* table);
};

// The unit-level table (global, static or macro) above the table, through
// the owners of record, object, local, parameter, enumeration and array
// tables.  Internal errors 200602035 for a with, exception or abstract
// table on the way, 200602034 when the walk ends at nil.
TSymtable* enclosing_unit_table(TSymtable* table);
// The same, nil when the walk ends at nil: a table that is still being
// built and belongs to no definition yet (a variant part's fields).
TSymtable* enclosing_unit_table_if_any(TSymtable* table);
// The table in which definitions made for the table's scope are kept: a
// local table itself; for a unit table the current module's implementation
// table (its interface table when it has none).  Internal error 2015111701
// for an exception table.
TSymtable* definition_home_table(TSymtable* table);
// The last table reached from the definition's owner through owning
// definitions; nil for a definition without owner.
TSymtable* outermost_table_of(const tdef* def);

// ---------------------------------------------------------------------------
// Symbols.

// The abstract base of every symbol.
class tsym : public TSymEntry {
  QXC_CLASS(tsym, TSymEntry)

  // Detached (in no table), named, at the current source position, public,
  // unused, not registered.
  tsym(tsymtyp kind, const shortstring& name);
  ~tsym() override;

  tfileposinfo file_pos;  // where the symbol was declared
  tvisibility visibility = vis_public;
  bool debug_written = false;
  tsymoptions options;
  std::int32_t ref_count = 0;
  TLinkedList* ref_list = nullptr;  // TrefItem of the uses; nil until the first one
  pshortstring deprecation_message;

  // Internal error 200204171 in the base.
  virtual shortstring assembler_name();
  // The source name.
  virtual shortstring display_name();
  virtual void build_reference_records() {}
  virtual void resolve_reference_records() {}
  virtual void register_in_module() = 0;

  bool is_registered() const { return index >= -1; }
  // Counts a use; with cross references on (cs_browser) also records its
  // position.
  void count_use();
  void add_uses(std::int32_t n) { ref_count += n; }
  // Makes the table the owner and adds the symbol, under its present lookup
  // name, to the table's symbols.
  void move_to_table(TSymtable* table);
};

// ---------------------------------------------------------------------------
// Property access paths.

enum tsltype : std::uint8_t { sl_none, sl_load, sl_call, sl_subscript, sl_vec, sl_typeconv, sl_absolutetype };
inline constexpr std::size_t tsltype_count = static_cast<std::size_t>(sl_absolutetype) + 1;
static_assert(tsltype_count == 7);

// One step of an access path: a symbol (sl_load, sl_call, sl_subscript), an
// index value with its type (sl_vec) or a definition (sl_typeconv,
// sl_absolutetype), each with its reference record.
struct tpropaccesslistitem {
  tsltype kind = sl_none;
  tpropaccesslistitem* next = nullptr;
  tsym* sym = nullptr;
  Tconstexprint value{};
  tdef* def = nullptr;  // the value type of sl_vec, the definition of the type steps
  tderef ref;
};

// The access path of a property or an absolute variable.
class tpropaccesslist : public TObject {
  QXC_CLASS(tpropaccesslist, TObject)

  tpropaccesslist() = default;
  ~tpropaccesslist() override;

  tdef* proc_def = nullptr;  // the routine reached at the end of the path
  tderef proc_def_ref;
  tpropaccesslistitem* first = nullptr;
  tpropaccesslistitem* last = nullptr;

  bool is_empty() const { return first == nullptr; }
  void clear();
  void append_entry(tsltype kind, tsym* sym);
  void append_typed_entry(tsltype kind, Tconstexprint value, tdef* def);
  void append_def_entry(tsltype kind, tdef* def);
  // The same items with nil pointers and the given reference, for loading.
  void append_entry_by_reference(tsltype kind, const tderef& ref);
  void append_typed_entry_by_reference(tsltype kind, Tconstexprint value, const tderef& ref);
  void append_def_entry_by_reference(tsltype kind, const tderef& ref);
  // Internal error 200110205 for an item of another kind.
  void build_reference_records();
  void resolve_reference_records();

 private:
  tpropaccesslistitem* append_item(tsltype kind);
};

// ---------------------------------------------------------------------------
// The compiled-unit file of the compiler.

// Turns one checksum switch of a compiled-unit file off while it lives and
// puts its former value back: writers keep single fields out of a checksum.
class tchecksumpause {
 public:
  explicit tchecksumpause(bool& checksum_switch) : switch_(checksum_switch), saved_(checksum_switch) {
    checksum_switch = false;
  }
  ~tchecksumpause() { switch_ = saved_; }
  tchecksumpause(const tchecksumpause&) = delete;
  tchecksumpause& operator=(const tchecksumpause&) = delete;

 private:
  bool& switch_;
  bool saved_;
};

class Tcompilerqxufile : public tqxufile {
  QXC_CLASS(Tcompilerqxufile, tqxufile)

  explicit Tcompilerqxufile(std::string_view file_name) : tqxufile(file_name) {}
  // The file read last is the one that damage is reported in, until it goes
  // (the one read before it again).
  ~Tcompilerqxufile() override;
  std::int32_t load_header() override;

  // Bad data found by a reader sets the error flag (the entry file's own
  // behaviour): the loader that reads the entry ends the compilation with
  // 10014 once the entry is read, when what it loaded is owned and can be
  // freed.

  // A compressed position: a lead byte of three 2-bit width codes (file
  // index, line, column), then the three values.  Positions never change the
  // checksums.  Reading gives the module index of the module being loaded.
  void write_file_position(const tfileposinfo& pos);
  tfileposinfo read_file_position();
  // The reference's 32-bit data_index, outside the checksums; an unset
  // reference is internal error 2019022201.
  void write_reference(const tderef& ref);
  tderef read_reference();
  // A 32-bit zero where a pointer field stands; it reads back as nil.
  void write_pointer_placeholder();
  void* skip_stored_pointer();
  void write_guid(const tguid& guid);
  tguid read_guid();
  // The signed flag and the 64-bit value; an overflowed value is internal
  // error 200706102.  Reading gives a value without overflow.
  void write_constexprint(const Tconstexprint& v);
  Tconstexprint read_constexprint();
  // The routine's reference, then per item its kind and its reference (an
  // index step: its value and the value type's reference), closed by a 0
  // byte.  Reading creates the list; a kind of 7 or more is a damaged file
  // (10014).
  void write_access_list(const tpropaccesslist& list);
  tpropaccesslist* read_access_list();

 private:
  Tcompilerqxufile* read_before_ = nullptr;
};

// ---------------------------------------------------------------------------
// Damaged compiled-unit files.

// The compiled-unit file opened for reading last and not yet freed: the
// file whose damage a reader reports.
extern Tcompilerqxufile* unit_file_being_read;

// Damage that a reader found while a loader can still compile the unit from
// its source instead: the loader catches it.  Its text names the file and,
// where known, the entry.
class EUnitFileDamaged : public Exception {
 public:
  explicit EUnitFileDamaged(std::string where) : Exception(std::move(where)) {}
};

// The loader's reading of one unit's file: while it lives, damage becomes
// EUnitFileDamaged (else the fatal 10014); the former state comes back when
// it goes.
class tunitfilereading {
 public:
  explicit tunitfilereading(bool recoverable);
  ~tunitfilereading();
  tunitfilereading(const tunitfilereading&) = delete;
  tunitfilereading& operator=(const tunitfilereading&) = delete;

 private:
  bool saved_recoverable_;
};

// The file being read and the entry read now, for the message: "name" or
// "name (entry N)"; empty without a file.
std::string damaged_unit_file_text();

// A compiled-unit file whose data are damaged (a count, a reference or an
// entry that cannot be): EUnitFileDamaged for a loader that can recover,
// else the fatal 10014 naming the file.
[[noreturn]] void report_damaged_unit_file();

}  // namespace qxc
