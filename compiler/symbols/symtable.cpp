// The concrete symbol tables with their compiled-unit sections, the
// operations over whole tables, the unit's start-up and shutdown, and the
// predefined-macro operations.
#include "symbols/symtable.h"

#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "symbols/defcmp.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"

namespace qxc {

// Both hooks start null and are tested before each call in this unit, so tables can be built and
// macros defined before a module unit exists; the results are then an unset module id and the
// initial macro table.
tlocalmacrotablefunction current_module_local_macros = nullptr;
tcurrentunitindexfunction current_module_unit_index = nullptr;
tmacrosymtable* initial_macro_symtable = nullptr;
terrorsym* error_symbol = nullptr;
terrordef* error_definition = nullptr;
// The index is the entry number itself. It is an eight-bit value, so 256 slots cover every number
// a unit file can hold and the load loops need no range check, only a null test.
tsymbolentryloader symbol_entry_loaders[256] = {};
tdefinitionentryloader definition_entry_loaders[256] = {};

namespace {

// Null stands for both an empty slot and an object of some other class, so write_sections can skip
// with a single test whatever has no unit-file form.
tstoredsym* as_stored_symbol(TObject* obj) {
  return obj != nullptr && obj->is_a(tstoredsym::static_class()) ? static_cast<tstoredsym*>(obj) : nullptr;
}

tstoreddef* as_stored_definition(TObject* obj) {
  return obj != nullptr && obj->is_a(tstoreddef::static_class()) ? static_cast<tstoreddef*>(obj) : nullptr;
}

// The cast is unchecked. Callers rely on the symbol list holding nothing but tsym objects.
tsym* symbol_at(const TSymtable* table, std::int32_t i) { return static_cast<tsym*>(table->symbols->item_at(i)); }

tdef* definition_at(const TSymtable* table, std::int32_t i) {
  return static_cast<tdef*>(table->definitions->item_at(i));
}

bool symbol_is_registered(const tsym* sym) { return sym->is_registered(); }

// An index of -1 already counts as registered here; only values below -1 do not.
bool definition_is_registered(const tdef* def) { return def->index >= -1; }

// The next entry of a section; the end of the unit's part (or the data
// checksum that ends the file) inside a section means the section was cut
// short.
std::uint8_t next_section_entry(Tcompilerqxufile& f) {
  std::uint8_t number = f.next_entry();
  // Both numbers are caught before the caller uses the value as a loader index, so a section that
  // breaks off is reported as damage and not as an unknown entry number.
  if (number == end_entry_number || number == qxu_data_checksum_entry) report_damaged_unit_file();
  return number;
}

void expect_entry(Tcompilerqxufile& f, std::uint8_t number) {
  if (f.next_entry() != number) report_damaged_unit_file();
}

// An entry must be read to its last byte and without a failed read: a
// loader that stopped early or ran past its entry met a damaged file.
void require_entry_consumed(Tcompilerqxufile& f) {
  if (f.error || !f.at_end_of_entry()) report_damaged_unit_file();
}

// The throw makes the function end the load even if the message call returns. The load loops
// depend on that, because the next thing they do is call the loader pointer they have just found
// to be null.
[[noreturn]] void invalid_entry(std::uint8_t number) {
  emit_message1(unit_f_invalid_qxu_file_entry, std::to_string(number));
  throw ECompilerAbort();
}

// Writes the table as sub-entries of the entry being built around it.
class tsubentries {
 public:
  // The previous id is saved rather than assumed, so scopes can nest: an inner scope saves
  // sub_entry_id and puts it back, and only the outermost one restores the id of ordinary entries.
  // Since the destructor does the restoring, this also happens when a write throws.
  explicit tsubentries(tentryfile& f) : file_(f), saved_(f.entry_id_for_writing) {
    f.entry_id_for_writing = sub_entry_id;
  }
  ~tsubentries() { file_.entry_id_for_writing = saved_; }
  tsubentries(const tsubentries&) = delete;
  tsubentries& operator=(const tsubentries&) = delete;

 private:
  tentryfile& file_;
  std::uint8_t saved_;
};

// An enumeration type declared inside a record, object or array belongs to
// the table that holds the enclosing type.
TSymtable* home_of_enumeration(TSymtable* table, TDefEntry* def) {
  // This climbs one level only. The caller then uses the virtual add_definition of the table
  // returned, which may climb again: an enumeration declared in a record nested in another record
  // goes from the inner member table to the outer one, and from there to the table holding the
  // outer record. Without an owning definition, or when that definition has no owner yet, the
  // enumeration stays where it was declared.
  if (def->def_kind != enumdef || table->owning_def == nullptr || table->owning_def->owner == nullptr) return table;
  return table->owning_def->owner;
}

tsymbolmodule* current_symbol_module() { return symbol_module(); }

}  // namespace

void load_owned_table(tstoredsymtable* table, Tcompilerqxufile& f) {
  try {
    table->load_from_unit_file(f);
  } catch (...) {
    TSymtable::release(table);
    throw;
  }
}

// ---------------------------------------------------------------------------
// tstoredsymtable

tstoredsymtable::tstoredsymtable(std::string_view table_name) : TSymtable(table_name) {
  std::int32_t unit_index = 0;
  if (current_module_unit_index != nullptr && current_module_unit_index(unit_index))
    module_id = unit_index;
  else
    report_message_text(vl_debug, "Current module not available for module id");
}

void tstoredsymtable::insert_symbol(TSymEntry* sym, bool check_duplicate) {
  TSymtable::insert_symbol(sym, check_duplicate);
  // The new symbol may be a variable of a managed type, so the stored options no longer describe
  // the table. The next question about them, or the next write, computes them again.
  contents_flags_known = false;
}

void tstoredsymtable::remove_symbol(TSymEntry* sym) {
  TSymtable::remove_symbol(sym);
  contents_flags_known = false;
}

// The order of entries must mirror write_sections exactly: options, definitions between their
// start and end entries, then symbols between theirs. The item counts stored in the two start
// entries are not read; the end entries alone close the loops.
void tstoredsymtable::load_from_unit_file(Tcompilerqxufile& f) {
  expect_entry(f, ibsymtableoptions);
  f.read_small_set(table_options);
  require_entry_consumed(f);

  expect_entry(f, ibstartdefs);
  for (;;) {
    const std::uint8_t number = next_section_entry(f);
    if (number == ibenddefs) break;
    tdefinitionentryloader load = definition_entry_loaders[number];
    if (load == nullptr) invalid_entry(number);
    add_definition(load(f));
    // Checking after every single entry ties the failure to the loader that misread it. Otherwise
    // the next entry would be read from a wrong position or with the read error still pending.
    require_entry_consumed(f);
  }

  expect_entry(f, ibstartsyms);
  for (;;) {
    const std::uint8_t number = next_section_entry(f);
    if (number == ibendsyms) break;
    tsymbolentryloader load = symbol_entry_loaders[number];
    if (load == nullptr) invalid_entry(number);
    // The duplicate check is off because these symbols already stood together in one table when it
    // was written. The call is virtual, so an enumeration's table also updates its bounds while
    // loading.
    insert_symbol(load(f), false);
    require_entry_consumed(f);
  }
  // This has to follow the symbol loop, since every insertion clears the flag. The options came
  // from the file; without this line the first question about them would recompute them from
  // variables whose type references this method has not resolved.
  contents_flags_known = true;
}

void tstoredsymtable::write_to_unit_file(Tcompilerqxufile& f) {
  // The call is made for its side effect and its answer is dropped. It is virtual, so a unit table
  // can add its class constructor check before the options go into the file.
  if (!contents_flags_known) contents_need_management();
  write_sections(f);
}

// complete_entry names and closes whatever was written just before it, so the values of an entry
// come first and its number last. The end entries have nothing written before them and are empty
// markers.
void tstoredsymtable::write_sections(Tcompilerqxufile& f) {
  f.write_small_set(table_options);
  f.complete_entry(ibsymtableoptions);

  std::int32_t count = 0;
  for (std::int32_t i = 0; i < definitions->item_count(); ++i)
    if (as_stored_definition(definitions->item_at(i)) != nullptr && definition_is_registered(definition_at(this, i)))
      ++count;
  f.write_int32(count);
  f.complete_entry(ibstartdefs);
  for (std::int32_t i = 0; i < definitions->item_count(); ++i) {
    tstoreddef* def = as_stored_definition(definitions->item_at(i));
    if (def != nullptr && def->has_index()) def->write_to_unit_file(f);
  }
  f.complete_entry(ibenddefs);

  count = 0;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i)
    if (as_stored_symbol(symbols->item_at(i)) != nullptr && symbol_at(this, i)->is_registered()) ++count;
  f.write_int32(count);
  f.complete_entry(ibstartsyms);
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    tstoredsym* sym = as_stored_symbol(symbols->item_at(i));
    if (sym != nullptr && sym->is_registered()) sym->write_to_unit_file(f);
  }
  f.complete_entry(ibendsyms);
}

// Each later group finds the earlier ones resolved: a variable symbol, handled in the last pass,
// comes after the definitions of this table that it may be typed with. Merging the two symbol
// passes would lose that.
void tstoredsymtable::resolve_reference_records(bool only_registered) {
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    tsym* sym = symbol_at(this, i);
    if (sym->sym_kind == typesym && (!only_registered || symbol_is_registered(sym))) sym->resolve_reference_records();
  }
  for (std::int32_t i = 0; i < definitions->item_count(); ++i) {
    tdef* def = definition_at(this, i);
    if (!only_registered || definition_is_registered(def)) def->resolve_reference_records();
  }
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    tsym* sym = symbol_at(this, i);
    if (sym->sym_kind != typesym && (!only_registered || symbol_is_registered(sym))) sym->resolve_reference_records();
  }
}

void tstoredsymtable::resolve_body_reference_records(bool only_registered) {
  for (std::int32_t i = 0; i < definitions->item_count(); ++i) {
    tdef* def = definition_at(this, i);
    if (!only_registered || definition_is_registered(def)) def->resolve_body_reference_records();
  }
}

void tstoredsymtable::verify_forwards_resolved() {
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    tsym* sym = symbol_at(this, i);
    if (sym->sym_kind == procsym) {
      static_cast<tprocsym*>(sym)->check_forward_bodies();
      continue;
    }
    if (sym->sym_kind != typesym) continue;
    tdef* def = static_cast<ttypesym*>(sym)->type_def;
    // Several type symbols can name one definition, as an alias does. Only the symbol that the
    // definition itself points back to triggers the check, so a record's members are checked once
    // and not again for each alias.
    if (def != nullptr && def->type_sym == sym && def->is_a(tabstractrecorddef::static_class()))
      static_cast<tabstractrecorddef*>(def)->check_forward_declarations();
  }
}

void tstoredsymtable::build_reference_records() {
  for (std::int32_t i = 0; i < definitions->item_count(); ++i) definition_at(this, i)->build_reference_records();
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) symbol_at(this, i)->build_reference_records();
}

void tstoredsymtable::build_body_reference_records() {
  for (std::int32_t i = 0; i < definitions->item_count(); ++i) definition_at(this, i)->build_body_reference_records();
}

void tstoredsymtable::build_registered_reference_records() {
  // Building records registers further items, in this table (which then
  // grows) and elsewhere in the module: repeat until a pass neither builds
  // anything nor changes the module's counts.
  std::vector<bool> definition_done;
  // The flags go by position in the list, so building may append items but must not remove or
  // reorder them. A definition's body records wait here until both the definition and the symbol
  // loops of the pass are done.
  std::vector<bool> body_pending;
  std::vector<bool> symbol_done;
  tsymbolmodule* module = current_symbol_module();
  auto module_counts = [module] {
    // Without a module the counts are equal on every pass, and the changed flag alone decides when
    // to stop.
    if (module == nullptr) return std::pair<std::int32_t, std::int32_t>(0, 0);
    return std::pair(module->definitions->item_count(), module->symbols->item_count());
  };
  // Suppose definitions 0, 1 and 2 exist, only 2 is registered, and building 2 registers 0. Pass
  // one builds 2 and its body; index 0 was already passed over. Pass two builds 0 and its body.
  // Pass three builds nothing, the module counts stay equal, and the loop ends with 1 untouched.
  for (;;) {
    const auto counts_before = module_counts();
    bool changed = false;
    for (std::int32_t i = 0; i < definitions->item_count(); ++i) {
      // The list may have grown since the flags were sized, even within this loop. With three
      // flags and i at 3, the vectors grow to four; earlier flags keep their values and the new
      // item starts as not built.
      if (definition_done.size() <= static_cast<std::size_t>(i)) {
        definition_done.resize(i + 1, false);
        body_pending.resize(i + 1, false);
      }
      tdef* def = definition_at(this, i);
      if (definition_done[i] || !definition_is_registered(def)) continue;
      def->build_reference_records();
      definition_done[i] = true;
      body_pending[i] = true;
      changed = true;
    }
    for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
      if (symbol_done.size() <= static_cast<std::size_t>(i)) symbol_done.resize(i + 1, false);
      tsym* sym = symbol_at(this, i);
      if (symbol_done[i] || !symbol_is_registered(sym)) continue;
      sym->build_reference_records();
      symbol_done[i] = true;
      changed = true;
    }
    // The bound is the number of flags and not of definitions, so definitions appended during this
    // loop wait for the next pass. Clearing the flag before the build makes sure a body is built
    // once.
    for (std::size_t i = 0; i < body_pending.size(); ++i) {
      if (!body_pending[i]) continue;
      body_pending[i] = false;
      definition_at(this, static_cast<std::int32_t>(i))->build_body_reference_records();
      changed = true;
    }
    if (!changed && module_counts() == counts_before) break;
  }
}

void tstoredsymtable::register_all() {
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) symbol_at(this, i)->register_in_module();
  for (std::int32_t i = 0; i < definitions->item_count(); ++i) definition_at(this, i)->register_in_module();
}

// Both options are cleared first because they may hold results from before a symbol was removed.
// They are computed together and share contents_flags_known, so asking for either one settles
// both.
void tstoredsymtable::compute_management_options() {
  table_options.exclude(sto_needs_init_final);
  table_options.exclude(sto_has_non_trivial_init);
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    if (table_options.contains(sto_needs_init_final) && table_options.contains(sto_has_non_trivial_init)) break;
    tsym* sym = symbol_at(this, i);
    // A static member has its storage outside the instance, so its type says nothing about how the
    // instance must be initialised.
    if (sym->options.contains(sp_static)) continue;
    if (sym->sym_kind != staticvarsym && sym->sym_kind != localvarsym && sym->sym_kind != paravarsym &&
        sym->sym_kind != fieldvarsym)
      continue;
    if (!sym->is_a(tabstractvarsym::static_class())) continue;
    tdef* type = static_cast<tabstractvarsym*>(sym)->var_def;
    if (type == nullptr) continue;
    if (type->needs_managed_init()) table_options.include(sto_needs_init_final);
    // From here on only a variable whose type is directly a record matters. The stronger option
    // needs an initialize operator that this record type declares itself; other managed types set
    // only sto_needs_init_final above.
    if (type->def_kind != recorddef) continue;
    TSymtable* members = type->symtable_of_kind(gs_record);
    if (members != nullptr && members->is_a(trecordsymtable::static_class()) &&
        static_cast<trecordsymtable*>(members)->own_management_operators.contains(mop_initialize))
      table_options.include(sto_has_non_trivial_init);
  }
  contents_flags_known = true;
}

bool tstoredsymtable::contents_need_management() {
  if (!contents_flags_known) compute_management_options();
  return table_options.contains(sto_needs_init_final);
}

bool tstoredsymtable::init_beyond_zeroing() {
  if (!contents_flags_known) compute_management_options();
  return table_options.contains(sto_has_non_trivial_init);
}

// ---------------------------------------------------------------------------
// Record and object tables

tabstractrecordsymtable::tabstractrecordsymtable(std::string_view table_name, std::int8_t mode,
                                                 std::uint8_t record_align_min, std::uint8_t max_c_record_align)
    : tstoredsymtable(table_name),
      field_alignment_mode(mode),
      record_align_min(record_align_min),
      max_c_record_align(max_c_record_align) {
  // Positive modes are taken as the limit itself, so mode 4 gives 4. Mode -3 gives 2, the
  // remaining negative modes -1 and -2 give 1, and mode 0 gives 0.
  if (mode > 0)
    field_alignment = static_cast<std::uint8_t>(mode);
  else if (mode == -3)
    field_alignment = 2;
  else if (mode < 0)
    field_alignment = 1;
  else
    field_alignment = 0;
}

void tabstractrecordsymtable::add_definition(TDefEntry* def) {
  TSymtable* home = home_of_enumeration(this, def);
  if (home == this)
    TSymtable::add_definition(def);
  else
    home->add_definition(def);
}

// Member tables are matched by module id, unlike unit tables, which compare themselves with the
// module's own two tables. Without the hook, or while no module is being compiled, the answer is
// false.
bool tabstractrecordsymtable::is_in_current_module() {
  std::int32_t unit_index = 0;
  return current_module_unit_index != nullptr && current_module_unit_index(unit_index) && module_id == unit_index;
}

void tabstractrecordsymtable::load_from_unit_file(Tcompilerqxufile& f) {
  expect_entry(f, ibrecsymtableoptions);
  record_alignment = f.read_uint8();
  // The mode travels as an unsigned byte: -1 is written as 255 and the cast turns it back into -1.
  // It must be known before the next test, because only the C layout stores a field_alignment
  // byte. For other modes field_alignment keeps the value it had.
  field_alignment_mode = static_cast<std::int8_t>(f.read_uint8());
  record_align_min = f.read_uint8();
  if (field_alignment_mode == -1) field_alignment = f.read_uint8();
  f.read_small_set(management_operators);
  require_entry_consumed(f);
  tstoredsymtable::load_from_unit_file(f);
}

void tabstractrecordsymtable::write_to_unit_file(Tcompilerqxufile& f) {
  // The scope must last until the function returns, so that the sections written by the base class
  // at the end become sub-entries as well. Writer and loader must agree on the optional alignment
  // byte, or all later values of the entry shift by one.
  tsubentries sub(f);
  f.write_uint8(record_alignment);
  f.write_uint8(static_cast<std::uint8_t>(field_alignment_mode));
  f.write_uint8(record_align_min);
  if (field_alignment_mode == -1) f.write_uint8(field_alignment);
  f.write_small_set(management_operators);
  f.complete_entry(ibrecsymtableoptions);
  tstoredsymtable::write_to_unit_file(f);
}

trecordsymtable::trecordsymtable(std::string_view table_name, std::int8_t mode, std::uint8_t record_align_min,
                                 std::uint8_t max_c_record_align)
    : tabstractrecordsymtable(table_name, mode, record_align_min, max_c_record_align) {
  table_kind = recordsymtable;
}

tObjectSymtable::tObjectSymtable(TDefEntry* owner_def, std::string_view table_name, std::int8_t mode,
                                 std::uint8_t record_align_min, std::uint8_t max_c_record_align)
    : tabstractrecordsymtable(table_name, mode, record_align_min, max_c_record_align) {
  table_kind = ObjectSymtable;
  owning_def = owner_def;
}

// ---------------------------------------------------------------------------
// Sub-entry tables: locals, parameters, enumerations, arrays

void tabstractsubsymtable::write_to_unit_file(Tcompilerqxufile& f) {
  tsubentries sub(f);
  tstoredsymtable::write_to_unit_file(f);
}

// The question travels outward. The locals of a nested routine ask the table holding that routine,
// which may itself be a local table and ask further, until a table that decides for itself is
// reached. A table without an owner or holder answers false.
bool tabstractlocalsymtable::is_in_current_module() {
  TSymtable* holder = owning_def != nullptr ? owning_def->owner : nullptr;
  return holder != nullptr && holder->is_in_current_module();
}

tlocalsymtable::tlocalsymtable(TDefEntry* owner_def, std::uint8_t level) : tabstractlocalsymtable("") {
  table_kind = localsymtable;
  owning_def = owner_def;
  this->level = level;
}

tparasymtable::tparasymtable(TDefEntry* owner_def, std::uint8_t level) : tabstractlocalsymtable("") {
  table_kind = parasymtable;
  owning_def = owner_def;
  this->level = level;
}

void tparasymtable::add_definition(TDefEntry* def) {
  TSymtable* holder = owning_def != nullptr ? owning_def->owner : nullptr;
  // Without a holding table the definition stays here even when defs_to_owner is set, so it always
  // ends up in some table.
  if (defs_to_owner && holder != nullptr)
    holder->add_definition(def);
  else
    TSymtable::add_definition(def);
}

tenumsymtable::tenumsymtable(TDefEntry* enum_def) : tabstractsubsymtable("") {
  table_kind = enumsymtable;
  owning_def = enum_def;
}

void tenumsymtable::insert_symbol(TSymEntry* sym, bool check_duplicate) {
  if (owning_def != nullptr && owning_def->is_a(tenumdef::static_class()) && sym->is_a(tenumsym::static_class())) {
    auto* def = static_cast<tenumdef*>(owning_def);
    const asizeint v = static_cast<tenumsym*>(sym)->value;
    // The bounds are updated before the symbol is inserted, because an empty list is what marks
    // the first value. For the values 1, 2 and 5: 1 sets both bounds to 1 and flags a gap below
    // it, 2 equals the old maximum plus one and only raises the maximum, and 5 exceeds 3, so it
    // flags a gap and makes the maximum 5.
    if (symbols->item_count() > 0) {
      if (v > def->max_value + 1) def->has_gaps = true;
      if (v < def->min_value) def->set_min_value(v);
      if (v > def->max_value) def->set_max_value(v);
    } else {
      // A first value above 0 leaves the values from 0 up unnamed.
      if (v > 0) def->has_gaps = true;
      def->set_min_value(v);
      def->set_max_value(v);
    }
  }
  tabstractsubsymtable::insert_symbol(sym, check_duplicate);
}

tarraysymtable::tarraysymtable(TDefEntry* array_def) : tabstractsubsymtable("") {
  table_kind = arraysymtable;
  owning_def = array_def;
}

void tarraysymtable::add_definition(TDefEntry* def) {
  TSymtable* home = home_of_enumeration(this, def);
  if (home == this)
    TSymtable::add_definition(def);
  else
    home->add_definition(def);
}

// ---------------------------------------------------------------------------
// Unit tables

tabstractuniTSymtable::tabstractuniTSymtable(std::string_view table_name, std::int32_t unit_index)
    : tstoredsymtable(table_name) {
  // This replaces the id that the base constructor took from the module being compiled, so the
  // table belongs to the unit index given by the caller.
  module_id = unit_index;
  level = 1;
}

namespace {

// A record or object definition of the table, not generic, or one nested in
// their member tables, with a class constructor or destructor.
bool table_has_class_constructors(const TSymtable* table) {
  for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
    auto* def = static_cast<tdef*>(table->definitions->item_at(i));
    // A generic is skipped together with everything nested in it, since the recursion below is not
    // reached for it.
    if (!def->is_a(tabstractrecorddef::static_class()) || def->options.contains(df_generic)) continue;
    auto* record = static_cast<tabstractrecorddef*>(def);
    if (record->object_options.contains(oo_has_class_constructor) ||
        record->object_options.contains(oo_has_class_destructor))
      return true;
    if (record->member_table != nullptr && table_has_class_constructors(record->member_table)) return true;
  }
  return false;
}

}  // namespace

bool tabstractuniTSymtable::contents_need_management() {
  // The state must be saved first, because the base call computes the options and sets the flag.
  // If the options were already known, the base answer stands. If not, and no variable needs
  // management, the class constructors are searched once and a hit is stored in the option, so
  // later calls return true from the base test.
  const bool was_known = contents_flags_known;
  if (tstoredsymtable::contents_need_management()) return true;
  if (was_known || !table_has_class_constructors(this)) return false;
  table_options.include(sto_needs_init_final);
  return true;
}

bool tabstractuniTSymtable::is_in_current_module() {
  tsymbolmodule* module = current_symbol_module();
  return module != nullptr && (module->interface_symtable == this || module->implementation_symtable == this);
}

tnamespacesym* tabstractuniTSymtable::lookup_namespace_symbol(const shortstring& name) {
  TSymEntry* sym = find_plain(name);
  return sym != nullptr && sym->sym_kind == namespacesym ? static_cast<tnamespacesym*>(sym) : nullptr;
}

// Positions in the string start at 1. For a unit A.B.C the dots are at 2 and 4, giving the
// namespaces A and A.B; the full name belongs to the unit symbol alone. The lookup uses the
// upper-case form while the symbol keeps the source spelling. It is also virtual, so an
// implementation table does not repeat a namespace its interface table has.
void tabstractuniTSymtable::insert_unit_with_namespaces(tsym* unit_sym) {
  insert_symbol(unit_sym, true);
  const shortstring name = unit_sym->source_name();
  for (int i = 1; i <= name.length(); ++i) {
    if (name[i] != '.') continue;
    const shortstring part = name.substr(1, i - 1);
    if (lookup_namespace_symbol(upcase_shortstring(part)) == nullptr)
      insert_symbol(tnamespacesymclass->construct(part), true);
  }
}

void tabstractuniTSymtable::load_and_resolve(Tcompilerqxufile& f) {
  // The class name in front is essential: a plain call would go to the override in the derived
  // table, which calls this method again without end. Passing false afterwards resolves every
  // item, registered or not.
  tstoredsymtable::load_from_unit_file(f);
  resolve_reference_records(false);
}

tglobalsymtable::tglobalsymtable(std::string_view table_name, std::int32_t unit_index)
    : tabstractuniTSymtable(table_name, unit_index) {
  table_kind = globalsymtable;
}

void tglobalsymtable::load_from_unit_file(Tcompilerqxufile& f) { load_and_resolve(f); }

void tglobalsymtable::write_to_unit_file(Tcompilerqxufile& f) { tstoredsymtable::write_to_unit_file(f); }

tstaticsymtable::tstaticsymtable(std::string_view table_name, std::int32_t unit_index)
    : tabstractuniTSymtable(table_name, unit_index) {
  table_kind = staticsymtable;
  current_visibility = vis_private;
}

void tstaticsymtable::load_from_unit_file(Tcompilerqxufile& f) { load_and_resolve(f); }

void tstaticsymtable::write_to_unit_file(Tcompilerqxufile& f) { tstoredsymtable::write_to_unit_file(f); }

tnamespacesym* tstaticsymtable::lookup_namespace_symbol(const shortstring& name) {
  tnamespacesym* found = tabstractuniTSymtable::lookup_namespace_symbol(name);
  if (found != nullptr) return found;
  tsymbolmodule* module = current_symbol_module();
  // Only the implementation table of the module being compiled may ask the interface table. Any
  // other static table answers from its own symbols.
  if (module == nullptr || module->implementation_symtable != this || module->interface_symtable == nullptr ||
      !module->interface_symtable->is_a(tabstractuniTSymtable::static_class()))
    return nullptr;
  return static_cast<tabstractuniTSymtable*>(module->interface_symtable)->lookup_namespace_symbol(name);
}

tspecializesymtable::tspecializesymtable(std::string_view table_name, std::int32_t unit_index)
    : tglobalsymtable(table_name, unit_index) {
  // The list made by the base constructor is still empty, so nothing is lost by replacing it.
  // Afterwards neither list frees its items, and destroying this table leaves the specialisation's
  // symbols and definitions alive.
  free_and_nil(symbols);
  symbols = create<TKZHashObjectList>(false);
  definitions->free_objects = false;
}

// ---------------------------------------------------------------------------
// With and exception tables

twithsymtable::twithsymtable(TDefEntry* structure, TKZHashObjectList* structure_symbols, TObject* with_node)
    : TSymtable(""), with_node(with_node) {
  table_kind = withsymtable;
  // The base constructor has made a list of its own, which must go before the pointer is
  // redirected to the structure's list, or it would leak.
  free_and_nil(symbols);
  symbols = structure_symbols;
  owning_def = structure;
}

twithsymtable::~twithsymtable() {
  free_and_nil(with_node);
  // The pointer must be dropped before the base destructor runs, so that the base class cannot
  // free a list that belongs to the structure.
  symbols = nullptr;
}

void twithsymtable::add_definition(TDefEntry* /*def*/) { report_internal_error(200602046); }

tstt_excepTSymtable::tstt_excepTSymtable() : TSymtable("") { table_kind = stt_excepTSymtable; }

// ---------------------------------------------------------------------------
// tmacrosymtable

tmacrosymtable::tmacrosymtable(bool exported) : tstoredsymtable("") {
  table_kind = exported ? exportedmacrosymtable : localmacrosymtable;
  level = 1;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown.

namespace {

// Types such as "TVARDATA" and "TEXTREC" that definitions take their size
// and alignment from, looked up in the system unit (fatal when missing).
tdef* symtable_system_type_definition(const shortstring& name) {
  ttypesym* sym = find_system_type_symbol(name);
  // A symbol without a type yields the error definition, so between start-up and shutdown the
  // caller gets a definition to take size and alignment from rather than null.
  return sym != nullptr && sym->type_def != nullptr ? sym->type_def : error_definition;
}

}  // namespace

tsymbolclassinstaller back_end_symbol_class_installer = nullptr;

void symtable_init() {
  system_type_definition = symtable_system_type_definition;
  symtable_stack = nullptr;
  renamed_duplicate_count = 0;
  forget_well_known_definitions();
  register_symbol_entry_loaders();
  register_variable_entry_loaders();
  register_definition_entry_loaders();
  if (back_end_symbol_class_installer != nullptr) back_end_symbol_class_installer();
  error_symbol = create<terrorsym>();
  error_definition = terrordefclass->construct();
  conversion_operator_search = search_conversion_operator;
  initial_macro_symtable = create<tmacrosymtable>(false);
  macro_symtable_stack = create<TSymtablestack>();
  // The initial table lies at the bottom of the stack. Lookups walk from the top, so macros in
  // tables pushed later take precedence over it.
  macro_symtable_stack->push_table(initial_macro_symtable);
}

void symtable_done() {
  system_type_definition = nullptr;
  conversion_operator_search = nullptr;
  free_and_nil(error_symbol);
  // Clearing the owner cuts the link to any table that took the error definition in, before the
  // object is freed.
  if (error_definition != nullptr) error_definition->owner = nullptr;
  free_and_nil(error_definition);
  // The macro stack still refers to this table until the stack itself is freed below, so no macro
  // may be looked up in between.
  TSymtable::release(initial_macro_symtable);
  initial_macro_symtable = nullptr;
  free_and_nil(macro_symtable_stack);
}

void reset_symtable_state() {
  symtable_done();
  symtable_stack = nullptr;
  lookup_current_structure = nullptr;
  lookup_generic_being_specialised = nullptr;
  lookup_current_routine = nullptr;
  note_static_symtable_use = nullptr;
  module_by_table_id = nullptr;
  system_unit_symtable = nullptr;
  current_module_local_macros = nullptr;
  current_module_unit_index = nullptr;
  tmacroclass = &tmacro_record;
  tnamespacesymclass = &tnamespacesym_record;
  terrordefclass = &terrordef_record;
  // The loader slots are emptied along with the class variables; the registration calls in
  // symtable_init fill them again.
  for (auto& load : symbol_entry_loaders) load = nullptr;
  for (auto& load : definition_entry_loaders) load = nullptr;
}

// ---------------------------------------------------------------------------
// Macros.

namespace {

tmacrosymtable* local_macro_table() {
  return current_module_local_macros != nullptr ? current_module_local_macros() : nullptr;
}

tmacro* as_macro(TSymEntry* sym) {
  return sym != nullptr && sym->sym_kind == macrosym ? static_cast<tmacro*>(sym) : nullptr;
}

// The macro of that (upper-cased) name, created and inserted into the
// current module's local macro table, or the initial one, when absent.
tmacro* find_or_create_macro(const std::string& upper_name) {
  // A macro found anywhere is reused. Defining a name that exists only in the initial table
  // therefore changes that shared macro and creates no local one, and the change outlasts the
  // current module.
  tmacro* mac = find_macro(upper_name);
  if (mac != nullptr) return mac;
  mac = tmacroclass->construct(shortstring(upper_name));
  macro_definition_table()->insert_symbol(mac, true);
  return mac;
}

void set_macro_value(std::string_view name, std::string_view value, bool compvar) {
  tmacro* mac = find_or_create_macro(upcase_ansistring(name));
  mac->is_compile_time_variable = compvar;
  // The old value goes before the new one is read, so the value passed in must not be a view into
  // this macro's own old text.
  mac->free_value();
  emit_message2(parser_cl_macro_set, mac->source_name().view(), value);
  mac->set_value(value);
  mac->defined = true;
}

}  // namespace

tmacro* find_macro(std::string_view name) {
  // The name is hashed once for all tables. A hit counts even when the macro is currently
  // undefined, so an undefined local entry hides a defined one further down the stack. A symbol of
  // another kind under the name does not end the search.
  THashedIDString hashed_id(name);
  tmacrosymtable* local = local_macro_table();
  if (local != nullptr)
    if (tmacro* mac = as_macro(local->find_by_name(hashed_id))) return mac;
  if (macro_symtable_stack != nullptr)
    for (TSymtablestackitem* item = macro_symtable_stack->top; item != nullptr; item = item->next)
      if (tmacro* mac = as_macro(item->symtable->find_by_name(hashed_id))) return mac;
  return nullptr;
}

tmacrosymtable* macro_definition_table() {
  tmacrosymtable* table = local_macro_table();
  return table != nullptr ? table : initial_macro_symtable;
}

bool is_macro_defined(std::string_view name) {
  tmacro* mac = find_macro(name);
  if (mac == nullptr) return false;
  mac->is_used = true;
  return mac->defined;
}

void define_predefined_macro(std::string_view name) {
  if (name.empty()) report_internal_error(2004121202);
  tmacro* mac = find_or_create_macro(upcase_ansistring(name));
  emit_message1(parser_cl_macro_defined, mac->source_name().view());
  // Only the flag changes. A macro that already had a value or was a compile-time variable keeps
  // both, unlike in set_macro_value, which replaces them.
  mac->defined = true;
}

void set_predefined_macro(std::string_view name, std::string_view value) {
  if (name.empty()) report_internal_error(2004121203);
  set_macro_value(name, value, false);
}

void set_predefined_compvar(std::string_view name, std::string_view value) {
  if (name.empty()) report_internal_error(2004121204);
  set_macro_value(name, value, true);
}

void undefine_predefined_macro(std::string_view name) {
  if (name.empty()) report_internal_error(2004121205);
  tmacro* mac = find_macro(upcase_ansistring(name));
  if (mac == nullptr) return;
  emit_message1(parser_cl_macro_undefined, mac->source_name().view());
  // The entry stays in its table with the flag off, so it goes on hiding macros of that name in
  // lower tables, and a later define reuses the same object. The value is released, so such a
  // define brings the macro back without its old text.
  mac->defined = false;
  mac->is_compile_time_variable = false;
  mac->free_value();
}

}  // namespace qxc
