// The stored-definition base with its entry head and generic data, the
// constraint data of generic parameters, assembler and import names,
// register candidates and the definition entry loaders.
#include "symbols/symdef.h"

#include "driver/cfileutl.h"
#include "driver/crcsum.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"

namespace qxc {

// Builds the common part of each stored definition and turns it into unit-file entries and back. A
// definition is registered in its module, has its object links recorded as reference records, and
// is then written; loading reads those records first and turns them into pointers in a later pass.
// The index links these steps, because writing refuses a negative one. The rest derives assembler
// and import names from the chain of owning tables, decides which types may live in registers, and
// fills the loader table. The hook routine_assembler_name_part must be set before anything nested
// in a routine is named.
troutinenamepartfunction routine_assembler_name_part = nullptr;

namespace {

// Generic token buffers grow, and are copied, in pieces of this size.
constexpr std::uint32_t generic_token_block = 256;

// Fills the digits from the right, so the result has a fixed width of eight with leading zeros: 31
// gives "0000001F". The text has no terminator, hence the explicit length.
shortstring hex8(std::uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  char text[8];
  for (int i = 7; i >= 0; --i) {
    text[i] = digits[v & 15];
    v >>= 4;
  }
  return shortstring(std::string_view(text, 8));
}

std::uint32_t crc_of(const shortstring& s) { return crc32_accumulate(0, s.data(), s.length()); }

// The reference records are deleted one by one before the list that holds them. A null list is
// accepted, since definitions without generic data never create one.
void free_deref_list(TKZList*& list) {
  if (list == nullptr) return;
  for (std::int32_t i = 0; i < list->count; ++i) delete static_cast<tderef*>(list->item_at(i));
  free_and_nil(list);
}

bool imports_by_library_name(tsystem system) {
  return system == system_i386_OS2 || system == system_i386_EMX || is_windows_family(system);
}

bool is_unit_table(const TSymtable* t) {
  return t->table_kind == globalsymtable || t->table_kind == staticsymtable;
}

}  // namespace

// ---------------------------------------------------------------------------
// tgenericconstraintdata

tgenericconstraintdata::tgenericconstraintdata()
    : interfaces(create<TKZObjectList>(false)), interface_refs(create<TKZList>()) {}

// Deletes the reference records it created, then the interface list. The interfaces themselves are
// definitions with owners of their own.
tgenericconstraintdata::~tgenericconstraintdata() {
  free_deref_list(interface_refs);
  free_and_nil(interfaces);
}

// Reads in the order of write_to_unit_file: flags, count, references. The interface list stays
// empty until resolve_reference_records runs, and a read error ends the loop whatever count the
// file announced.
void tgenericconstraintdata::read_from_unit_file(Tcompilerqxufile& f) {
  f.read_small_set(flags);
  const std::int32_t count = f.read_int32();
  for (std::int32_t i = 0; i < count && !f.error; ++i) interface_refs->append(new tderef(f.read_reference()));
}

void tgenericconstraintdata::write_to_unit_file(Tcompilerqxufile& f) {
  f.write_small_set(flags);
  // The count comes from the reference records and not from the interfaces, so
  // build_reference_records has to run before writing or the constraints are stored without
  // interfaces.
  f.write_int32(interface_refs->count);
  for (std::int32_t i = 0; i < interface_refs->count; ++i)
    f.write_reference(*static_cast<tderef*>(interface_refs->item_at(i)));
}

// Adds one record per interface in list order. It appends without clearing, so it is meant to run
// once on data built from source.
void tgenericconstraintdata::build_reference_records() {
  for (std::int32_t i = 0; i < interfaces->item_count(); ++i) {
    auto* ref = new tderef;
    ref->record_target(interfaces->item_at(i));
    interface_refs->append(ref);
  }
}

// Appends to the interface list in stored order, so a second run on the same data would enter the
// interfaces twice.
void tgenericconstraintdata::resolve_reference_records() {
  for (std::int32_t i = 0; i < interface_refs->count; ++i)
    interfaces->append(resolve_reference<tdef>(*static_cast<tderef*>(interface_refs->item_at(i))));
}

// ---------------------------------------------------------------------------
// tstoreddef: life cycle and the entry head

tstoreddef::tstoreddef(tdeftyp kind, bool register_now) : tdef(kind) {
  // Forward definitions are placeholders and get neither an index nor a table here, whatever the
  // caller asks.
  if (kind == forwarddef || !register_now) return;
  tsymbolmodule* module = symbol_module();
  // In the interface part the definition gets its index at once, and registration also puts it
  // into the current table. Elsewhere it just joins the table; the index follows when
  // build_reference_records or index_as_hex needs one.
  if (module != nullptr && module->in_interface_part())
    register_in_module();
  else
    insert_into_current_table();
}

// Reads the fields in exactly the order write_to_unit_file stores them. The options decide which
// optional parts follow, so they must be read before those parts; a change to one side needs the
// same change to the other.
tstoreddef::tstoreddef(tdeftyp kind, Tcompilerqxufile& f) : tdef(kind) {
  index = f.read_int32();
  if (tsymbolmodule* module = symbol_module()) {
    // The index comes from the file: one outside the definition count that
    // the header announced means a damaged file.
    if (index < 0 || index >= module->definitions->item_count()) report_damaged_unit_file();
    // A second entry under an index already taken: a damaged file.
    if (module->definitions->item_at(index) != nullptr) report_damaged_unit_file();
    // The slot is filled before the rest of the entry is read, so the definition keeps the place
    // it had when the unit was written. No table is entered here.
    module->definitions->set_item_at(index, this);
  }
  type_sym_ref = f.read_reference();
  f.read_small_set(options);
  f.read_small_set(states);
  if (options.contains(df_genconstraint)) {
    generic_constraints = create<tgenericconstraintdata>();
    generic_constraints->read_from_unit_file(f);
  }
  if (options.contains(df_generic) || options.contains(df_specialization)) {
    const std::int32_t count = f.read_int32();
    // A count of zero leaves both lists null, and the other methods take a null parameter list to
    // mean no parameters.
    if (count > 0) {
      generic_params = create<TKZHashObjectList>(false);
      generic_param_refs = create<TKZList>();
      for (std::int32_t i = 0; i < count && !f.error; ++i) {
        // The name is known now but the symbol is not, so the slot holds null until
        // resolve_reference_records fills it. The reference goes to the same position in the
        // parallel list, which is what pairs the two later.
        generic_params->add_named(f.read_shortstring(), nullptr);
        generic_param_refs->append(new tderef(f.read_reference()));
      }
    }
  }
  if (options.contains(df_generic)) {
    std::uint32_t length = f.read_uint32();
    // An empty token text is stored as length 0 and leaves the buffer null, which
    // write_generic_token_buffer again writes as 0.
    if (length > 0) {
      create_generic_token_buffer();
      read_generic_token_bytes(f, length, generic_tokens);
    }
  }
  if (options.contains(df_specialization)) generic_def_ref = f.read_reference();
}

void tstoreddef::before_destruction() {
  // A definition still owned by a table must not be deleted, since the table would keep a dangling
  // pointer. The owner has to be cleared first.
  if (owner != nullptr) report_internal_error(200612311);
  tdef::before_destruction();
}

tstoreddef::~tstoreddef() {
  free_and_nil(generic_tokens);
  free_and_nil(generic_params);
  free_deref_list(generic_param_refs);
  free_and_nil(generic_constraints);
}

void tstoreddef::write_to_unit_file(Tcompilerqxufile& f) {
  // Negative values mean unregistered, registered without a module or provisional. None of them
  // could serve as a position when the entry is loaded, where the index selects a slot.
  if (index < 0) report_internal_error(2015101401);
  f.write_int32(index);
  f.write_reference(type_sym_ref);
  f.write_small_set(options);
  {
    // Nothing from the states to the token bytes enters the checksums.
    tchecksumpause guard(f.count_crc);
    f.write_small_set(states);
    if (options.contains(df_genconstraint) && generic_constraints != nullptr)
      generic_constraints->write_to_unit_file(f);
    if (options.contains(df_generic) || options.contains(df_specialization)) {
      // Parameters without reference records mean that build_reference_records was not run; the
      // loop below takes one record for each name.
      if (generic_params != nullptr && generic_param_refs == nullptr) report_internal_error(2014052305);
      const std::int32_t count = generic_params != nullptr ? generic_params->item_count() : 0;
      f.write_int32(count);
      for (std::int32_t i = 0; i < count; ++i) {
        f.write_shortstring(generic_params->name_at(i));
        f.write_reference(*static_cast<tderef*>(generic_param_refs->item_at(i)));
      }
    }
    if (options.contains(df_generic)) {
      write_generic_token_buffer(f, generic_tokens);
    }
  }
  // Written after the pause has ended, so the link to the generic does enter the checksums, unlike
  // the parameters and tokens before it.
  if (options.contains(df_specialization)) f.write_reference(generic_def_ref);
}

// Target-specific data goes in as the last part of the entry, because completing the entry closes
// it under its number.
void tstoreddef::finish_entry(Tcompilerqxufile& f, std::uint8_t entry_number) {
  write_target_extra(f);
  f.complete_entry(entry_number);
}

void tstoreddef::create_generic_token_buffer() {
  // A definition records its tokens once. A second buffer would leak the first and lose its text.
  if (generic_tokens != nullptr) report_internal_error(200512131);
  generic_tokens = create<tdynamicarray>(generic_token_block);
}

// ---------------------------------------------------------------------------
// tstoreddef: references

void tstoreddef::build_reference_records() {
  // Definitions made outside the interface part may still lack an index, and this is the last step
  // that can give them one before the entry is written.
  if (!has_index()) register_in_module();
  type_sym_ref.record_target(type_sym);
  generic_def_ref.record_target(generic_def);
  if (generic_constraints != nullptr) generic_constraints->build_reference_records();
  if (generic_params != nullptr) {
    if (generic_param_refs == nullptr) generic_param_refs = create<TKZList>();
    for (std::int32_t i = 0; i < generic_params->item_count(); ++i) {
      auto* ref = new tderef;
      ref->record_target(generic_params->item_at(i));
      // Records are appended in parameter order, so position i here describes parameter i, as both
      // writing and resolving expect.
      generic_param_refs->append(ref);
    }
  }
}

// Runs after loading, once the targets can be looked up. It replaces the stored references by
// pointers and must not change the order or number of the generic parameters.
void tstoreddef::resolve_reference_records() {
  type_sym = resolve_reference<tsym>(type_sym_ref);
  if (options.contains(df_specialization)) generic_def = resolve_reference<tdef>(generic_def_ref);
  if (generic_constraints != nullptr) generic_constraints->resolve_reference_records();
  if (generic_params != nullptr) {
    if (generic_param_refs == nullptr) report_internal_error(2014052302);
    // The two lists are matched by position alone, so a difference in length would give parameters
    // the wrong symbols or read past the shorter list.
    if (generic_param_refs->count != generic_params->item_count()) report_internal_error(2014052303);
    for (std::int32_t i = 0; i < generic_params->item_count(); ++i)
      generic_params->set_item_at(i, resolve_reference<tsym>(*static_cast<tderef*>(generic_param_refs->item_at(i))));
  }
}

// ---------------------------------------------------------------------------
// tstoreddef: registration

void tstoreddef::register_in_module() {
  // Makes repeated calls harmless, which matters because the recursion below and
  // build_reference_records may both reach the same definition.
  if (has_index()) return;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) {
    index = -1;
    return;
  }
  options.exclude(df_not_registered_no_free);
  // The contents of the definition's own tables are registered first, so they normally get lower
  // indices than the definition around them. If two inner definitions take 10 and 11, the outer
  // one is appended as 12.
  for (tgetsymtable kind : {gs_none, gs_record, gs_local, gs_para}) {
    TSymtable* table = symtable_of_kind(kind);
    if (table == nullptr) continue;
    for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
      static_cast<tsym*>(table->symbols->item_at(i))->register_in_module();
    for (std::int32_t i = 0; i < table->definitions->item_count(); ++i)
      static_cast<tdef*>(table->definitions->item_at(i))->register_in_module();
  }
  // Below -2 the index is provisional: index_as_hex has already appended this definition. Its
  // place is taken over, because a second append would list it twice and break names already built
  // from the first position.
  if (index < -2)
    index = position_in_module();
  else
    index = module->definitions->append(this);
  insert_into_current_table();
}

void tstoreddef::insert_into_current_table() {
  // An owned definition stays where it is, which lets registration call this again for one that
  // joined its table earlier. Without a table stack there is nowhere to insert.
  if (symtable_stack == nullptr || owner != nullptr) return;
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
    TSymtable* table = item->symtable;
    // With and exception tables are scopes for lookup and do not keep definitions, so the search
    // goes on to the next table down the stack. If no table remains, that is an internal error.
    if (table->table_kind == withsymtable || table->table_kind == stt_excepTSymtable) continue;
    if (table->closed_to_definitions) report_internal_error(2015022301);
    table->add_definition(this);
    return;
  }
  report_internal_error(200602044);
}

// Asking for the name has a side effect: an unregistered definition is appended to the module's
// list. The name therefore stays the same before and after registration.
shortstring tstoreddef::index_as_hex() {
  // Not registered (-2) or registered outside a module (-1): a provisional
  // index, the next free place, which registration keeps.  Without a module
  // being compiled there is no place to give.
  if (index == -2 || index == -1) {
    tsymbolmodule* module = symbol_module();
    if (module == nullptr) report_internal_error(2015102505);
    const std::int32_t position = module->definitions->append(this);
    // The shift by 3 keeps provisional values clear of -1 and -2: position 0 becomes -3 and
    // position 5 becomes -8. The position can be recovered from the value, so the text for -8 is
    // "00000005".
    index = -position - 3;
  }
  return hex8(static_cast<std::uint32_t>(index < -2 ? position_in_module() : index));
}

// Finishes a definition that is shared through a hash set: stores it in its entry, gives it a home
// and puts back the table stack the caller had saved. The definition must arrive without an owner,
// or it would end up in two places.
void tstoreddef::attach_shared_definition(tdef* origin, tstoreddef* def, THashSetItem* entry,
                                          TSymtablestack* saved_stack) {
  if (def->owner != nullptr) report_internal_error(2015111503);
  entry->data = def;
  if (origin->owner != nullptr) {
    // The shared definition lives in the home table derived from its origin's owner and not in
    // whatever table is current, so it does not depend on the scope that happened to ask first.
    definition_home_table(origin->owner)->add_definition(def);
  } else if (tsymbolmodule* module = symbol_module(); module != nullptr) {
    // Without an owner on the origin there is no table to join, so the module's list keeps hold of
    // the definition.
    module->ownerless_shared_definitions->append(def);
  }
  symtable_stack = saved_stack;
}

void write_generic_token_buffer(Tcompilerqxufile& f, tdynamicarray* buffer) {
  const std::uint32_t length = buffer != nullptr ? buffer->total_size() : 0;
  // The length goes first, and a null buffer counts as empty. The reader needs it to know where
  // the tokens end and whether to make a buffer at all.
  f.write_uint32(length);
  if (length == 0) return;
  // Recording leaves the position at the end, so reading has to start over from the front. A text
  // of 600 bytes then goes out in pieces of 256, 256 and 88.
  buffer->seek_to(0);
  unsigned char piece[generic_token_block];
  for (std::uint32_t left = length; left > 0;) {
    const std::uint32_t n = buffer->read_bytes(piece, left < generic_token_block ? left : generic_token_block);
    if (n == 0) break;
    for (std::uint32_t i = 0; i < n; ++i) f.write_uint8(piece[i]);
    left -= n;
  }
}

void read_generic_token_bytes(Tcompilerqxufile& f, std::uint32_t length, tdynamicarray* buffer) {
  unsigned char piece[generic_token_block];
  // The error test stops the loop on a damaged file, whose announced length could be far larger
  // than the data present.
  while (length > 0 && !f.error) {
    const std::uint32_t n = length < generic_token_block ? length : generic_token_block;
    f.read_bytes(piece, static_cast<std::int32_t>(n));
    buffer->write_bytes(piece, n);
    length -= n;
  }
}

// True when each parameter symbol is owned by a table of this very definition. One parameter from
// an outer generic makes the answer false, as for a type nested in a generic that merely uses the
// outer parameters.
bool tstoreddef::is_own_generic() {
  if (generic_params == nullptr || generic_params->item_count() == 0 || !options.contains(df_generic)) return false;
  for (std::int32_t i = 0; i < generic_params->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(generic_params->item_at(i));
    if (sym->sym_kind != typesym) report_internal_error(2014050903);
    if (sym->owner == nullptr || sym->owner->owning_def != this) return false;
  }
  return true;
}

// The counterpart for specializations: one parameter owned elsewhere is enough. The loop does not
// stop at the first, so the symbol kind of each parameter is still checked.
bool tstoreddef::is_nested_generic_specialization() {
  if (generic_params == nullptr || generic_params->item_count() == 0 || !options.contains(df_specialization))
    return false;
  bool foreign = false;
  for (std::int32_t i = 0; i < generic_params->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(generic_params->item_at(i));
    if (sym->sym_kind != typesym) report_internal_error(2014050904);
    if (sym->owner == nullptr || sym->owner->owning_def != this) foreign = true;
  }
  return foreign;
}

// Climbs from the owner through the enclosing records and routines to a unit table, and asks that
// table. A definition whose chain ends before one, or which has no owner, does not belong.
bool tstoreddef::belongs_to_current_module() {
  TSymtable* table = owner;
  while (table != nullptr && !is_unit_table(table)) {
    auto* outer = static_cast<tdef*>(table->owning_def);
    table = outer != nullptr ? outer->owner : nullptr;
  }
  return table != nullptr && table->is_in_current_module();
}

// ---------------------------------------------------------------------------
// tstoreddef: names and default answers

shortstring tstoreddef::type_info_symbol_name(trttitype rt) {
  shortstring prefix;
  // A separate INIT table is named just when the caller does not want full type information and
  // the type has a distinct one. In all other cases both requests share the RTTI name, and the
  // matching state records which table was used.
  if (rt != fullrtti && has_distinct_init_table()) {
    prefix = "INIT";
    states.include(ds_init_table_used);
  } else {
    prefix = "RTTI";
    states.include(ds_rtti_table_used);
  }
  // A type symbol at unit level is unique by name. Local, nested and unnamed types are named after
  // their index instead, for example "def0000000C" for index 12, which may reserve a place in the
  // module's definition list.
  if (type_sym != nullptr && type_sym->owner != nullptr && is_unit_table(type_sym->owner))
    return compose_assembler_name(prefix, type_sym->owner, type_sym->lookup_name());
  return compose_assembler_name(prefix, enclosing_unit_table(owner), shortstring("def") + index_as_hex());
}

shortstring tstoreddef::owner_record_prefix() {
  shortstring prefix;
  for (TSymtable* table = owner;
       table != nullptr && (table->table_kind == ObjectSymtable || table->table_kind == recordsymtable);) {
    auto* record = static_cast<tdef*>(table->owning_def);
    if (record == nullptr) break;
    shortstring name = record->type_sym != nullptr ? record->type_sym->source_name() : shortstring();
    // Each step outwards puts the outer name in front, so a type inside TInner inside TOuter gets
    // "TOuter.TInner." with the closing dot. The walk stops at the first table that is not a
    // record's or object's.
    prefix = name + "." + prefix;
    table = record->owner;
  }
  return prefix;
}

shortstring tstoreddef::full_owner_prefix(bool routine_form) {
  // The cache holds the form with parameters, so the routine form neither reads nor fills it. Once
  // filled, it does not follow later changes of owner or name.
  if (!routine_form && !owner_prefix_cache.is_nil()) return owner_prefix_cache.value();
  shortstring prefix;
  TSymtable* table = owner;
  while (table != nullptr && table->owning_def != nullptr) {
    auto* outer = static_cast<tdef*>(table->owning_def);
    // Records and objects contribute their names, routines their
    // descriptions.
    if (outer->def_kind == recorddef || outer->def_kind == objectdef) {
      shortstring name = outer->type_sym != nullptr ? outer->type_sym->source_name() : shortstring();
      prefix = name + "." + prefix;
    } else if (outer->def_kind == procdef) {
      tprocnameoptions flags{pno_proctypeoption, pno_paranames};
      if (routine_form) flags.include(pno_noparams);
      prefix = shortstring(static_cast<tprocdef*>(outer)->describe_routine(flags)) + "." + prefix;
    }
    table = outer->owner;
  }
  // The walk ends at a table without an owning definition. Its source name, if it has one, becomes
  // the outermost part, as in "Classes.TList.".
  if (table != nullptr && !table->source_name.is_nil()) prefix = table->source_name.value() + "." + prefix;
  if (!routine_form) owner_prefix_cache = pshortstring(prefix);
  return prefix;
}

std::int8_t tstoreddef::natural_alignment() {
  const std::int32_t alignment = size_alignment_class(size);
  // An alignment class of 0 is turned into 1, so callers can divide by the result or round up to
  // it.
  return static_cast<std::int8_t>(alignment == 0 ? 1 : alignment);
}

// The default for kinds that cannot be copied as a distinct type. It reports the error and returns
// an error definition instead of null, so the caller can carry on.
tstoreddef* tstoreddef::make_distinct_copy() {
  emit_message(sym_e_cant_create_unique_type);
  return terrordefclass->construct();
}

// ---------------------------------------------------------------------------
// Register candidates

bool is_register_candidate_type(tdef* def) {
  switch (def->def_kind) {
    case pointerdef:
    case orddef:
    case enumdef:
    case classrefdef:
      return true;
    case setdef: {
      // Small sets only: an 8-byte set is not one.
      const asizeint size = def->byte_size();
      return size == 1 || size == 2 || size == 4;
    }
    case recorddef: {
      // A record of one register, or of two when no field needs the other
      // register file and none is split between the two registers.
      const asizeint size = def->byte_size();
      std::int32_t power = 0;
      // With 8-byte words, sizes 1, 2, 4 and 8 pass at once, 16 goes on to the field checks, and 3
      // or 12 is refused here. The exponent is not used; just the power-of-two test counts.
      if (def->needs_managed_init() || !log2_if_power_of_two(size, power)) return false;
      if (size <= build_word_size) return true;
      // The field checks need a real trecorddef, so the class is tested before the cast; the
      // definition kind alone does not prove it.
      if (!def->is_a(trecorddef::static_class())) return false;
      auto* record = static_cast<trecorddef*>(def);
      return size == 2 * build_word_size && !record_has_fpu_field(record) &&
             !record_field_crosses_register_boundary(record);
    }
    case procvardef: {
      auto* procvar = static_cast<tprocvardef*>(def);
      // A plain address fits one register. A method pointer is accepted as well, although it pairs
      // a code address with an instance.
      return procvar->is_plain_address() || procvar->routine_options.contains(po_methodpointer);
    }
    case objectdef:
      // A class or interface value is one pointer, unless reference counting
      // needs it in memory.
      return is_implicit_reference_type(def) && !def->needs_managed_init();
    default:
      return false;
  }
}

bool is_fpu_register_candidate_type(tdef* def) {
  // With floating-point emulation there are no such registers to use, so the module switch
  // overrules the type.
  return def->def_kind == floatdef && !current_settings.module_switches.contains(cs_fp_emulation);
}

// Covers dynamic arrays and the ansi, wide and unicode strings, whose values are pointers to
// managed data. Short and long strings, and other kinds of array, give false.
bool is_language_managed_pointer_type(tdef* def) {
  if (def->def_kind == arraydef) return static_cast<tarraydef*>(def)->array_options.contains(ado_IsDynamicArray);
  if (def->def_kind == stringdef) {
    const tstringtype kind = static_cast<tstringdef*>(def)->string_kind;
    return kind == st_ansistring || kind == st_widestring || kind == st_unicodestring;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Assembler and import names

shortstring compose_assembler_name(const shortstring& prefix, TSymtable* table, const shortstring& suffix) {
  if (table == nullptr) report_internal_error(200204212);
  shortstring nested;
  while (table->table_kind == localsymtable || table->table_kind == parasymtable) {
    auto* routine = static_cast<tdef*>(table->owning_def);
    if (routine == nullptr || routine->def_kind != procdef || routine_assembler_name_part == nullptr)
      report_internal_error(200204173);
    const shortstring part = routine_assembler_name_part(routine);
    // Outer parts go in front. When the text passes 100 characters it shrinks to "$CRC" and eight
    // digits, 12 characters in all, and further outer routines are added to that short form.
    nested = nested.empty() ? part : part + "_" + nested;
    // Long nestings would overflow the name: their checksum stands in.
    if (nested.length() > 100) nested = shortstring("$CRC") + hex8(crc_of(nested));
    table = routine->owner;
    if (table == nullptr) report_internal_error(200204175);
  }
  while (table->table_kind == ObjectSymtable || table->table_kind == recordsymtable) {
    auto* record = static_cast<tdef*>(table->owning_def);
    if (record == nullptr || (record->def_kind != recorddef && record->def_kind != objectdef))
      report_internal_error(200204174);
    // The record definition's own name, upper case: a type symbol may name
    // the record under another name.  A definition of record kind outside
    // the record classes has no name of its own but its type symbol's.
    shortstring record_name;
    if (record->is_a(tabstractrecorddef::static_class())) {
      const pshortstring& own_name = static_cast<tabstractrecorddef*>(record)->record_name;
      if (!own_name.is_nil()) record_name = own_name.value();
    } else if (record->type_sym != nullptr) {
      record_name = record->type_sym->lookup_name();
    }
    nested = upcase_shortstring(record_name) + "_$_" + nested;
    table = record->owner;
    if (table == nullptr) report_internal_error(200204175);
  }
  if (!is_unit_table(table)) report_internal_error(200204175);

  shortstring result;
  if (!prefix.empty()) result = prefix + "_$";
  const shortstring table_name = table->name.is_nil() ? shortstring() : table->name.value();
  tsymbolmodule* module = symbol_module();
  // The main program's own table gets "P$", so program DEMO yields "P$DEMO" and cannot clash with
  // a unit called DEMO.
  const bool program_table = table->table_kind == staticsymtable && module != nullptr && module->is_program_module() && module->implementation_symtable == table;
  if (program_table) result += "P$";
  result += table_name;
  if (!nested.empty()) result += shortstring("$_$") + nested;
  if (!suffix.empty()) result += shortstring("_$$_") + suffix;
  // Darwin symbols carry a leading underscore. It is added last so that it stands before the
  // prefix and everything else.
  if (is_darwin_family(target_system.system)) result = shortstring("_") + result;
  return result;
}

shortstring compose_import_name(const std::string& library, const shortstring& import_name,
                                std::int32_t import_index, tproccalloption calling_convention) {
  if (imports_by_library_name(target_system.system) && !library.empty()) {
    // Path and letter case are dropped, so different spellings of one library lead to the same
    // symbol. "User32.dll" with import MessageBoxA becomes "_$dll$user32$MessageBoxA".
    std::string dll = lowercase_ansistring(extract_file_name(library));
    if (dll.size() >= 4 && dll.compare(dll.size() - 4, 4, ".dll") == 0) dll.resize(dll.size() - 4);
    bool plain = true;
    // One character other than a letter, digit or underscore switches to the checksum form. Just
    // ".dll" was removed before, so the dot in "winspool.drv" is enough.
    for (char c : dll)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) plain = false;
    shortstring result;
    if (plain)
      result = shortstring("_$dll$") + dll + "$";
    else
      result = shortstring("_$dll$crc$") +
               hex8(crc32_accumulate(0, dll.data(), static_cast<std::int32_t>(dll.size()))) + "$";
    if (import_name.empty())
      result += shortstring("_index_") + std::to_string(import_index);
    else
      result += import_name;
    // C++ names such as "?f@@YA" start with a question mark, which is replaced throughout the
    // finished name.
    replace_all_ignoring_case_short(result, "?", "__q$$");
    return result;
  }
  // From here on the library plays no part in the name. An import by number 7 becomes "_index_7",
  // and the C conventions put the target's prefix before the name.
  if (import_name.empty()) return shortstring("_index_") + std::to_string(import_index);
  if (calling_convention == pocall_cdecl || calling_convention == pocall_cppdecl)
    return shortstring(target_system.c_prefix) + import_name;
  return import_name;
}

// Leaves the name alone unless the target builds the library into import symbols. The index 0
// passed on has no effect as long as the name is not empty.
shortstring library_import_name(const std::string& library, const shortstring& name) {
  if (!imports_by_library_name(target_system.system) || library.empty()) return name;
  return compose_import_name(library, name, 0, pocall_none);
}

}  // namespace qxc

namespace qxc {

// Pairs the class with its two ways of creation, from values and from a unit-file entry. The
// pointer that follows is what callers go through, so pointing it at another record changes which
// class gets created.
const tfiledef_class tfiledef_record{
    tfiledef::static_class(), [](tfiletyp kind, tdef* element) { return create<tfiledef>(kind, element); },
    [](Tcompilerqxufile& f) { return create<tfiledef>(f); }};
const tfiledef_class* cfiledef = &tfiledef_record;
const tvariantdef_class tvariantdef_record{tvariantdef::static_class(),
                                           [](tvarianttype kind) { return create<tvariantdef>(kind); },
                                           [](Tcompilerqxufile& f) { return create<tvariantdef>(f); }};
const tvariantdef_class* cvariantdef = &tvariantdef_record;
const tformaldef_class tformaldef_record{tformaldef::static_class(),
                                         [](bool typed) { return create<tformaldef>(typed); },
                                         [](Tcompilerqxufile& f) { return create<tformaldef>(f); }};
const tformaldef_class* cformaldef = &tformaldef_record;
const tclassrefdef_class tclassrefdef_record{tclassrefdef::static_class(),
                                             [](tdef* class_def) { return create<tclassrefdef>(class_def); },
                                             [](Tcompilerqxufile& f) { return create<tclassrefdef>(f); }};
const tclassrefdef_class* cclassrefdef = &tclassrefdef_record;
const torddef_class torddef_record{
    torddef::static_class(),
    [](tordtype kind, Tconstexprint low, Tconstexprint high, bool register_now) {
      return create<torddef>(kind, low, high, register_now);
    },
    [](Tcompilerqxufile& f) { return create<torddef>(f); }};
const torddef_class* corddef = &torddef_record;
const tfloatdef_class tfloatdef_record{
    tfloatdef::static_class(), [](tfloattype kind, bool register_now) { return create<tfloatdef>(kind, register_now); },
    [](Tcompilerqxufile& f) { return create<tfloatdef>(f); }};
const tfloatdef_class* cfloatdef = &tfloatdef_record;
// The loader also takes the string kind, because a separate entry number exists for each kind and
// the loader function chosen by that number supplies it.
const tstringdef_class tstringdef_record{
    tstringdef::static_class(), [](bool register_now) { return create<tstringdef>(stringdef, register_now); },
    [](tstringtype kind, Tcompilerqxufile& f) { return create<tstringdef>(kind, f); }};
const tstringdef_class* cstringdef = &tstringdef_record;
const tenumdef_class tenumdef_record{tenumdef::static_class(),
                                     [](bool with_table) { return create<tenumdef>(with_table); },
                                     [](Tcompilerqxufile& f) { return create<tenumdef>(f); }};
const tenumdef_class* cenumdef = &tenumdef_record;
const tsetdef_class tsetdef_record{tsetdef::static_class(),
                                   [](tdef* element, asizeint low, asizeint high, bool register_now) {
                                     return create<tsetdef>(element, low, high, register_now);
                                   },
                                   [](Tcompilerqxufile& f) { return create<tsetdef>(f); }};
const tsetdef_class* csetdef = &tsetdef_record;
// The second creator works from two reference records instead of a unit-file entry, so this class
// has no loader of its own in the table below.
const TImplementedInterface_class TImplementedInterface_record{
    TImplementedInterface::static_class(),
    [](tobjectdef* implemented) { return create<TImplementedInterface>(implemented); },
    [](const tderef& interface_ref, const tderef& symbol_ref) {
      return create<TImplementedInterface>(interface_ref, symbol_ref);
    }};
const TImplementedInterface_class* cimplementedinterface = &TImplementedInterface_record;

namespace {

// These functions read the class pointer at the time of the call. A pointer changed after
// registration therefore takes effect for entries loaded from then on.
tstoreddef* load_orddef(Tcompilerqxufile& f) { return corddef->load(f); }
tstoreddef* load_shortstring(Tcompilerqxufile& f) { return cstringdef->load(st_shortstring, f); }
tstoreddef* load_longstring(Tcompilerqxufile& f) { return cstringdef->load(st_longstring, f); }
tstoreddef* load_ansistring(Tcompilerqxufile& f) { return cstringdef->load(st_ansistring, f); }
tstoreddef* load_widestring(Tcompilerqxufile& f) { return cstringdef->load(st_widestring, f); }
tstoreddef* load_unicodestring(Tcompilerqxufile& f) { return cstringdef->load(st_unicodestring, f); }
tstoreddef* load_filedef(Tcompilerqxufile& f) { return cfiledef->load(f); }
tstoreddef* load_enumdef(Tcompilerqxufile& f) { return cenumdef->load(f); }
tstoreddef* load_floatdef(Tcompilerqxufile& f) { return cfloatdef->load(f); }
tstoreddef* load_variantdef(Tcompilerqxufile& f) { return cvariantdef->load(f); }
tstoreddef* load_pointerdef(Tcompilerqxufile& f) { return cpointerdef->load(f); }
tstoreddef* load_arraydef(Tcompilerqxufile& f) { return carraydef->load(f); }
tstoreddef* load_formaldef(Tcompilerqxufile& f) { return cformaldef->load(f); }
tstoreddef* load_setdef(Tcompilerqxufile& f) { return csetdef->load(f); }
tstoreddef* load_classrefdef(Tcompilerqxufile& f) { return cclassrefdef->load(f); }
tstoreddef* load_recorddef(Tcompilerqxufile& f) { return crecorddef->load(f); }
tstoreddef* load_undefineddef(Tcompilerqxufile& f) { return cundefineddef->load(f); }

}  // namespace

// Sets the class pointers back to the base records, so a replacement made before this call is lost
// and has to come after it.
void register_definition_entry_loaders() {
  cpointerdef = &tpointerdef_record;
  carraydef = &tarraydef_record;
  cfiledef = &tfiledef_record;
  cvariantdef = &tvariantdef_record;
  cformaldef = &tformaldef_record;
  cclassrefdef = &tclassrefdef_record;
  corddef = &torddef_record;
  cfloatdef = &tfloatdef_record;
  cstringdef = &tstringdef_record;
  cenumdef = &tenumdef_record;
  csetdef = &tsetdef_record;
  cimplementedinterface = &TImplementedInterface_record;
  crecorddef = &trecorddef_record;
  cobjectdef = &tobjectdef_record;
  cforwarddef = &tforwarddef_record;
  cundefineddef = &tundefineddef_record;
  // The positions are entry numbers and must agree with the numbers under which the definitions
  // are written; a mismatch would hand an entry to a constructor that reads other fields.
  definition_entry_loaders[40] = load_orddef;
  definition_entry_loaders[41] = load_pointerdef;
  definition_entry_loaders[42] = load_arraydef;
  definition_entry_loaders[44] = load_shortstring;
  definition_entry_loaders[45] = load_recorddef;
  definition_entry_loaders[46] = load_filedef;
  definition_entry_loaders[47] = load_formaldef;
  // Object entries go straight to the base record, so changing cobjectdef does not affect how they
  // are loaded.
  definition_entry_loaders[ibobjectdef] = [](Tcompilerqxufile& f) -> tstoreddef* { return tobjectdef_record.load(f); };
  definition_entry_loaders[49] = load_enumdef;
  definition_entry_loaders[50] = load_setdef;
  definition_entry_loaders[52] = load_floatdef;
  definition_entry_loaders[53] = load_classrefdef;
  definition_entry_loaders[54] = load_longstring;
  definition_entry_loaders[55] = load_ansistring;
  definition_entry_loaders[56] = load_widestring;
  definition_entry_loaders[57] = load_variantdef;
  definition_entry_loaders[58] = load_undefineddef;
  definition_entry_loaders[59] = load_unicodestring;
  // Routine definitions have loaders of their own, which are entered separately after the ones
  // above.
  register_routine_entry_loaders();
}

}  // namespace qxc

// ---------------------------------------------------------------------------
// Least definition until the Java class types are built.

namespace qxc {

tdef* java_jlstring_type = nullptr;

}  // namespace qxc
