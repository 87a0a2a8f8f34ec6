// The symbols that name values and types: constants, enumeration members,
// type names, intrinsic routines with their registry, and macros; the entry
// loaders of the symbol classes and the unit's start-up.
#include <cstring>
#include <string>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Creates the symbols, loads them from unit files, writes them back and frees what they own. A
// loader found by entry number calls through a replaceable class record, whose load function runs
// the constructor that reads the fields in the order write_to_unit_file writes them. Types travel
// as references: build_reference_records must run before writing, and after loading a symbol has
// its type only once resolve_reference_records has run. Intrinsic symbols also share one registry,
// which their constructors fill and their destructor clears.
constexpr std::int32_t set_byte_size = 32;

// The class records hold plain function pointers, and C++ gives no way to take the address of a
// constructor, so each constructor a record offers is wrapped in a small function.
tconstsym* load_constsym(Tcompilerqxufile& f) { return create<tconstsym>(f); }
tenumsym* construct_enumsym(const shortstring& name, tdef* def, std::int32_t value) {
  return create<tenumsym>(name, def, value);
}
tenumsym* load_enumsym(Tcompilerqxufile& f) { return create<tenumsym>(f); }
ttypesym* construct_typesym(const shortstring& name, tdef* def) { return create<ttypesym>(name, def); }
ttypesym* load_typesym(Tcompilerqxufile& f) { return create<ttypesym>(f); }
tsyssym* construct_syssym(const shortstring& name, std::int32_t number) { return create<tsyssym>(name, number); }
tsyssym* load_syssym(Tcompilerqxufile& f) { return create<tsyssym>(f); }
tmacro* construct_macro(const shortstring& name) { return create<tmacro>(name); }
tmacro* load_macro(Tcompilerqxufile& f) { return create<tmacro>(f); }

// The intrinsic symbols by the decimal text of their number; not owning.
TKZHashList* intrinsic_registry = nullptr;

// Keeps an existing registry, so register_intrinsic can call it each time, and the start-up call
// does not lose symbols registered earlier.
void create_intrinsic_registry() {
  if (intrinsic_registry == nullptr) intrinsic_registry = create<TKZHashList>();
}

void free_intrinsic_registry() { free_and_nil(intrinsic_registry); }

// Number 42 becomes the key "42". Adding, finding and removing must agree on this text, so they
// take it from here.
shortstring registry_key(std::int32_t number) { return shortstring(std::to_string(number)); }

// The lookup has to come before the add, since afterwards the key would be found every time. Each
// of the two constructors passes its own error code, so a duplicate report tells whether the
// second symbol was newly made or loaded from a unit file.
void register_intrinsic(tsyssym* sym, std::int32_t duplicate_error) {
  create_intrinsic_registry();
  const shortstring key = registry_key(sym->number);
  if (intrinsic_registry->find_by_name(key) != nullptr) report_internal_error(duplicate_error);
  intrinsic_registry->add_named(key, sym);
}

// The length of a text held by a constant comes from the file: more than
// the entry holds means a damaged file, not a block of that size.
std::int32_t read_stored_length(Tcompilerqxufile& f, std::int32_t unit_size) {
  const std::int32_t length = f.read_int32();
  // A negative length needs its own test because it would pass the upper limit. With 10 bytes left
  // and units of 2 bytes, 5 is accepted and 6 is damage. Dividing the bytes left, rather than
  // multiplying the length, keeps a huge length from overflowing the comparison.
  if (length < 0 || length > f.entry_bytes_left() / unit_size) report_damaged_unit_file();
  return length;
}

// Whether a constant of the kind keeps its type as a reference (a wide
// string's type is made again from its length); a kind that is no constant
// is the internal error given.
bool stores_type_reference(tconsttyp kind, std::int32_t error_code) {
  // The answer must agree with the kinds for which the loading constructor reads a reference and
  // write_to_unit_file writes one. A new constant kind therefore needs a case here as well as in
  // those two, and in the destructor if it owns a block.
  switch (kind) {
    case constord:
    case conststring:
    case constresourcestring:
    case constreal:
    case constset:
    case constpointer:
    case constnil:
    case constguid:
      return true;
    case constwstring:
      return false;
    default:
      report_internal_error(error_code);
  }
}

tdef* wide_string_type(std::int32_t length) { return tarraydef::shared_array_of(widechar_type, length); }

// The entry loaders go through the class pointers instead of creating the symbols directly, so
// that pointing a class pointer at another record also changes what is loaded from unit files.
tstoredsym* load_type_entry(Tcompilerqxufile& f) { return ttypesymclass->load(f); }
tstoredsym* load_proc_entry(Tcompilerqxufile& f) { return tprocsymclass->load(f); }
tstoredsym* load_const_entry(Tcompilerqxufile& f) { return tconstsymclass->load(f); }
tstoredsym* load_enum_entry(Tcompilerqxufile& f) { return tenumsymclass->load(f); }
tstoredsym* load_property_entry(Tcompilerqxufile& f) { return tpropertysymclass->load(f); }
tstoredsym* load_unit_entry(Tcompilerqxufile& f) { return tunitsymclass->load(f); }
tstoredsym* load_label_entry(Tcompilerqxufile& f) { return tlabelsymclass->load(f); }
tstoredsym* load_sys_entry(Tcompilerqxufile& f) { return tsyssymclass->load(f); }
tstoredsym* load_namespace_entry(Tcompilerqxufile& f) { return tnamespacesymclass->load(f); }
tstoredsym* load_macro_entry(Tcompilerqxufile& f) { return tmacroclass->load(f); }

}  // namespace

// The initialisers are matched by position, so their order has to follow the fields of
// tconstsym_class.
const tconstsym_class tconstsym_record{tconstsym::static_class(),       tconstsym::construct_ordinal,
                                       tconstsym::construct_value,      tconstsym::construct_value_reference,
                                       tconstsym::construct_string,     tconstsym::construct_widestring,
                                       load_constsym};
const tconstsym_class* tconstsymclass = &tconstsym_record;
const tenumsym_class tenumsym_record{tenumsym::static_class(), construct_enumsym, load_enumsym};
const tenumsym_class* tenumsymclass = &tenumsym_record;
const ttypesym_class ttypesym_record{ttypesym::static_class(), construct_typesym, load_typesym};
const ttypesym_class* ttypesymclass = &ttypesym_record;
const tsyssym_class tsyssym_record{tsyssym::static_class(), construct_syssym, load_syssym};
const tsyssym_class* tsyssymclass = &tsyssym_record;
const tmacro_class tmacro_record{tmacro::static_class(), construct_macro, load_macro};
const tmacro_class* tmacroclass = &tmacro_record;

// ---------------------------------------------------------------------------
// tconstsym

tconstsym* tconstsym::construct_ordinal(const shortstring& name, tconsttyp kind, const Tconstexprint& v, tdef* def) {
  auto* sym = create<tconstsym>(name, kind, def);
  sym->value.ordinal = v;
  return sym;
}

// The number goes into pointer_ordinal, which is the field written for a constpointer. A constord
// is written from value.ordinal instead, so it has to come from construct_ordinal.
tconstsym* tconstsym::construct_value(const shortstring& name, tconsttyp kind, std::uint64_t v, tdef* def) {
  auto* sym = create<tconstsym>(name, kind, def);
  sym->value.pointer_ordinal = v;
  return sym;
}

// The symbol takes over the block, and the destructor frees it according to the kind. It must
// therefore come from the matching new: a bestreal for constreal, a byte array for constset, a
// tguid for constguid. The caller must not free it afterwards.
tconstsym* tconstsym::construct_value_reference(const shortstring& name, tconsttyp kind, void* data, tdef* def) {
  auto* sym = create<tconstsym>(name, kind, def);
  sym->value.data = data;
  return sym;
}

// Takes over text, which must come from new char[] because the destructor uses delete[]. The
// length leaves out any terminator. Without a type, a text of length 3 gets the shared array type
// of char for length 3.
tconstsym* tconstsym::construct_string(const shortstring& name, tconsttyp kind, char* text, std::int32_t length,
                                       tdef* def) {
  if (def == nullptr) def = tarraydef::shared_array_of(char_type, length);
  auto* sym = create<tconstsym>(name, kind, def);
  sym->value.data = text;
  sym->value.length = length;
  return sym;
}

// Takes over ws, which the destructor releases with widestring_free. The length is counted in
// units, not bytes, and is kept because both the writing loop and the type made after loading
// depend on it.
tconstsym* tconstsym::construct_widestring(const shortstring& name, tconsttyp kind, tcompilerwidecharptr ws) {
  const auto length = static_cast<std::int32_t>(widestring_unit_count(ws));
  auto* sym = create<tconstsym>(name, kind, wide_string_type(length));
  sym->value.data = ws;
  sym->value.length = length;
  return sym;
}

tconstsym::tconstsym(Tcompilerqxufile& f) : tstoredsym(constsym, f) {
  // The kind comes first because it decides which fields follow. For the kinds with a type, only
  // the reference is read here; const_def is filled in later by resolve_reference_records.
  const std::uint8_t kind = f.read_uint8();
  switch (kind) {
    case constord:
      const_def_ref = f.read_reference();
      value.ordinal = f.read_constexprint();
      break;
    case conststring:
    case constresourcestring: {
      const_def_ref = f.read_reference();
      const std::int32_t length = read_stored_length(f, 1);
      // The extra byte is for the terminator, which is not in the file: a length of 3 allocates 4
      // bytes and puts the zero at index 3. An empty text still gets a one-byte block.
      auto* text = new char[static_cast<std::size_t>(length) + 1];
      f.read_bytes(text, length);
      text[length] = '\0';
      value.data = text;
      value.length = length;
      break;
    }
    case constreal:
      const_def_ref = f.read_reference();
      value.data = new bestreal(f.read_real());
      break;
    case constset: {
      const_def_ref = f.read_reference();
      auto* set = new std::uint8_t[set_byte_size];
      f.read_normal_set(set);
      value.data = set;
      break;
    }
    case constpointer:
      const_def_ref = f.read_reference();
      value.pointer_ordinal = f.read_target_ptruint();
      break;
    case constnil:
      const_def_ref = f.read_reference();
      break;
    case constwstring: {
      // No type reference precedes the length, since the type is made again from it. Each unit
      // takes two bytes in the file, hence the unit size of 2 in the length check.
      const std::int32_t length = read_stored_length(f, 2);
      tcompilerwidecharptr ws = nullptr;
      widestring_create(ws);
      widestring_ensure_capacity(ws, length);
      for (std::int32_t i = 0; i < length; ++i) widestring_append_unit(ws, f.read_uint16());
      value.data = ws;
      value.length = length;
      break;
    }
    case constguid: {
      const_def_ref = f.read_reference();
      value.data = new tguid(f.read_guid());
      break;
    }
    default:
      // The layout of an unknown kind is unknown too, so the rest of the entry cannot be read in
      // step and loading is aborted.
      emit_message1(unit_f_invalid_qxu_file_entry, std::to_string(kind));
      throw ECompilerAbort();
  }
  const_kind = static_cast<tconsttyp>(kind);
  read_target_extra(f);
}

// The kind is the only record of what value.data points to, so it selects the form of delete that
// matches the allocation. Ordinals, pointer values and nil own no block and fall to the default
// case.
tconstsym::~tconstsym() {
  switch (const_kind) {
    case conststring:
    case constresourcestring:
      delete[] static_cast<char*>(value.data);
      break;
    case constreal:
      delete static_cast<bestreal*>(value.data);
      break;
    case constset:
      delete[] static_cast<std::uint8_t*>(value.data);
      break;
    case constwstring: {
      auto* ws = static_cast<tcompilerwidecharptr>(value.data);
      widestring_free(ws);
      break;
    }
    case constguid:
      delete static_cast<tguid*>(value.data);
      break;
    default:
      break;
  }
  value.data = nullptr;
}

void tconstsym::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_uint8(const_kind);
  switch (const_kind) {
    case constord:
      f.write_reference(const_def_ref);
      f.write_constexprint(value.ordinal);
      break;
    case conststring:
    case constresourcestring:
      f.write_reference(const_def_ref);
      f.write_int32(value.length);
      // A length of zero is still written, with no bytes after it, so the loader reads the 0 and
      // makes an empty text.
      if (value.length > 0) f.append_bytes(value.data, value.length);
      break;
    case constreal:
      f.write_reference(const_def_ref);
      f.write_real(*static_cast<bestreal*>(value.data));
      break;
    case constset:
      f.write_reference(const_def_ref);
      f.write_normal_set(value.data);
      break;
    case constpointer:
      f.write_reference(const_def_ref);
      f.write_target_ptruint(value.pointer_ordinal);
      break;
    case constnil:
      f.write_reference(const_def_ref);
      break;
    case constwstring: {
      const auto* ws = static_cast<const _tcompilerwidestring*>(value.data);
      f.write_int32(value.length);
      for (std::int32_t i = 0; i < value.length; ++i) f.write_uint16(widestring_unit_at(ws, i));
      break;
    }
    case constguid:
      f.write_reference(const_def_ref);
      f.write_guid(*static_cast<tguid*>(value.data));
      break;
    default:
      report_internal_error(13);
  }
  write_entry_end(f, ibconstsym);
}

// What gets written is const_def_ref, not const_def, so this has to run before write_to_unit_file.
// A wide string has no reference to record.
void tconstsym::build_reference_records() {
  tstoredsym::build_reference_records();
  if (stores_type_reference(const_kind, 2015120802)) const_def_ref.record_target(const_def);
}

// A wide string of 5 units asks wide_string_type for length 5, the same call construct_widestring
// makes, so loaded and newly built constants get their type in the same way.
void tconstsym::resolve_reference_records() {
  if (stores_type_reference(const_kind, 2015120801))
    const_def = resolve_reference<tdef>(const_def_ref);
  else
    const_def = wide_string_type(value.length);
}

// ---------------------------------------------------------------------------
// tenumsym

tenumsym::tenumsym(Tcompilerqxufile& f) : tstoredsym(enumsym, f) {
  enum_def_ref = f.read_reference();
  value = f.read_int32();
  read_target_extra(f);
}

void tenumsym::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_reference(enum_def_ref);
  f.write_int32(value);
  write_entry_end(f, ibenumsym);
}

void tenumsym::build_reference_records() {
  tstoredsym::build_reference_records();
  enum_def_ref.record_target(enum_def);
}

void tenumsym::resolve_reference_records() { enum_def = resolve_reference<tdef>(enum_def_ref); }

// ---------------------------------------------------------------------------
// ttypesym

ttypesym::ttypesym(const shortstring& name, tdef* def) : tstoredsym(typesym, name), type_def(def) {
  // The first type symbol made for a type becomes the type's own symbol. A second name for the
  // same type still points to it through type_def, but leaves type_sym on the first. A null type
  // is accepted, and the error type is never tied to a name.
  if (def != nullptr && def->def_kind != errordef && def->type_sym == nullptr) def->type_sym = this;
}

ttypesym::ttypesym(Tcompilerqxufile& f) : tstoredsym(typesym, f) {
  type_def_ref = f.read_reference();
  pretty_name = f.read_ansistring();
  read_target_extra(f);
}

void ttypesym::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_reference(type_def_ref);
  f.write_ansistring(pretty_name);
  write_entry_end(f, ibtypesym);
}

void ttypesym::build_reference_records() {
  tstoredsym::build_reference_records();
  type_def_ref.record_target(type_def);
}

void ttypesym::resolve_reference_records() { type_def = resolve_reference<tdef>(type_def_ref); }

shortstring ttypesym::display_name() {
  if (pretty_name.empty()) return source_name();
  return shortstring(pretty_name);
}

// ---------------------------------------------------------------------------
// tsyssym

tsyssym::tsyssym(const shortstring& name, std::int32_t intrinsic_number)
    : tstoredsym(syssym, name), number(intrinsic_number) {
  register_intrinsic(this, 2016060303);
}

tsyssym::tsyssym(Tcompilerqxufile& f) : tstoredsym(syssym, f) {
  number = f.read_int32();
  read_target_extra(f);
  // Registration has to follow the reading of number, because the registry key is made from it.
  register_intrinsic(this, 2016060304);
}

// The registry may already be freed, or may hold a different symbol under the same number, for
// instance after a reset. Comparing the entry with this makes sure that a symbol removes only its
// own entry.
tsyssym::~tsyssym() {
  // A freed symbol must not stay findable by its number.
  if (intrinsic_registry != nullptr && intrinsic_registry->find_by_name(registry_key(number)) == this)
    intrinsic_registry->remove_data(this);
}

void tsyssym::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_int32(number);
  write_entry_end(f, ibsyssym);
}

// Gives null both when there is no registry and when no symbol has the number, so callers have to
// test the result. The cast is valid because register_intrinsic adds nothing but tsyssym pointers.
tsyssym* tsyssym::find_by_number(std::int32_t intrinsic_number) {
  if (intrinsic_registry == nullptr) return nullptr;
  return static_cast<tsyssym*>(intrinsic_registry->find_by_name(registry_key(intrinsic_number)));
}

// ---------------------------------------------------------------------------
// tmacro

tmacro::tmacro(const shortstring& name) : tstoredsym(macrosym, name) {}

tmacro::tmacro(Tcompilerqxufile& f) : tstoredsym(macrosym, f) {
  defined = f.read_uint8() != 0;
  is_compile_time_variable = f.read_uint8() != 0;
  const std::int32_t length = f.read_int32();
  if (length > 0) {
    // The length comes from the file: more than the entry holds means a
    // damaged file, not a buffer of that size.
    if (length > f.entry_bytes_left()) report_damaged_unit_file();
    value_text = new char[static_cast<std::size_t>(length) + 1];
    f.read_bytes(value_text, length);
    value_text[length] = '\0';
    value_length = length;
  }
  read_target_extra(f);
}

tmacro::~tmacro() { free_value(); }

void tmacro::write_to_unit_file(Tcompilerqxufile& f) {
  tstoredsym::write_to_unit_file(f);
  f.write_uint8(defined ? 1 : 0);
  f.write_uint8(is_compile_time_variable ? 1 : 0);
  f.write_int32(value_length);
  if (value_length > 0) f.append_bytes(value_text, value_length);
  write_entry_end(f, ibmacrosym);
}

// Constructs through tmacroclass, so a replaced macro class is used for copies too. set_value
// gives the copy a text of its own, which lets each macro free its value independently. A macro
// without a text yields a copy without one.
tmacro* tmacro::copy() const {
  tmacro* result = tmacroclass->construct(source_name_copy.value());
  result->defined = defined;
  result->is_compile_time_variable = is_compile_time_variable;
  if (value_text != nullptr) result->set_value(value());
  return result;
}

// The old value is freed before the new one is copied, so text must not point into this macro's
// own value. "abc" takes 4 bytes with a length of 3. An empty text gets a block holding just the
// terminator, and memcpy is skipped because an empty view may have a null pointer.
void tmacro::set_value(std::string_view text) {
  free_value();
  value_text = new char[text.size() + 1];
  if (!text.empty()) std::memcpy(value_text, text.data(), text.size());
  value_text[text.size()] = '\0';
  value_length = static_cast<std::int32_t>(text.size());
}

// Clearing the pointer and the length allows repeated calls: deleting null has no effect, and
// set_value and the destructor can both call this without checking for a value.
void tmacro::free_value() {
  delete[] value_text;
  value_text = nullptr;
  value_length = 0;
}

// ---------------------------------------------------------------------------
// Entry loaders and start-up.

void register_symbol_entry_loaders() {
  symbol_entry_loaders[ibtypesym] = load_type_entry;
  symbol_entry_loaders[ibprocsym] = load_proc_entry;
  symbol_entry_loaders[ibconstsym] = load_const_entry;
  symbol_entry_loaders[ibenumsym] = load_enum_entry;
  symbol_entry_loaders[ibpropertysym] = load_property_entry;
  symbol_entry_loaders[ibunitsym] = load_unit_entry;
  symbol_entry_loaders[iblabelsym] = load_label_entry;
  symbol_entry_loaders[ibsyssym] = load_sys_entry;
  symbol_entry_loaders[ibnamespacesym] = load_namespace_entry;
  symbol_entry_loaders[ibmacrosym] = load_macro_entry;
}

void symsym_initialisation() { record_unit_init_and_done(create_intrinsic_registry, free_intrinsic_registry); }

void reset_symsym_state() {
  // Freeing must come first, as creating keeps a registry that already exists. Symbols still alive
  // after this can no longer be found by number. The assignments below drop replacement classes
  // and put the hooks back to their defaults, null for the two jump label hooks.
  free_intrinsic_registry();
  create_intrinsic_registry();
  tlabelsymclass = &tlabelsym_record;
  tunitsymclass = &tunitsym_record;
  tprogramparasymclass = &tprogramparasym_record;
  tprocsymclass = &tprocsym_record;
  tpropertysymclass = &tpropertysym_record;
  tconstsymclass = &tconstsym_record;
  tenumsymclass = &tenumsym_record;
  ttypesymclass = &ttypesym_record;
  tsyssymclass = &tsyssym_record;
  make_symbol_jump_label = nullptr;
  symbol_jump_label_name = nullptr;
  rate_routine_against_procvar_hook = default_procvar_rating;
  parent_member_table_of = object_parent_member_table;
}

}  // namespace qxc
