// The definition and symbol bases, access paths, reference records and the
// typed records of the compiler's compiled-unit file.
#include "symbols/symtype.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "symbols/crefs.h"
#include "symbols/symmodule.h"

namespace qxc {

// ---------------------------------------------------------------------------
// tdef

shortstring tdef::type_display_name() { return "<unknown type>"; }

// The owner prefix is added only when there is a type symbol; without one the fixed text comes
// back alone.
shortstring tdef::qualified_type_name() {
  if (type_sym == nullptr) return "<no type symbol>";
  return owner_record_prefix() + type_sym->display_name();
}

shortstring tdef::parameter_mangling_name() { return "<unknown type>"; }

// The default leaves no bits out: a type of 3 bytes counts as 24 bits even when packed.
asizeint tdef::bits_when_packed() { return byte_size() * 8; }

std::int8_t tdef::member_alignment() { return natural_alignment(); }

// Climbs from the definition to the one that owns its table and so on, and returns the largest
// member alignment met on the way. With alignments 2 inside 8 inside 4 the result is 8. The climb
// stops at a table without an owner, at a definition that owns its own table, and at an owner that
// is not a tdef, which the cast below relies on.
std::int8_t tdef::nested_member_alignment() {
  TDefEntry* outer = owner != nullptr ? owner->owning_def : nullptr;
  if (outer == nullptr || outer == this || !outer->is_a(tdef::static_class())) return member_alignment();
  return std::max(static_cast<tdef*>(outer)->nested_member_alignment(), member_alignment());
}

tdef* tdef::ancestor_def() { return nullptr; }

TSymtable* tdef::symtable_of_kind(tgetsymtable /*kind*/) { return nullptr; }

// The symbol's own name is used unless it starts with '$' or the definition is a procdef or
// procvardef; those cases fall back to type_display_name. A shortstring counts its characters from
// 1, so name[1] is the first one, and the empty check has to come before it.
shortstring tdef::type_name_with_owner() {
  shortstring result = owner_record_prefix();
  if (type_sym != nullptr && def_kind != procdef && def_kind != procvardef) {
    shortstring name = type_sym->source_name();
    if (name.empty() || name[1] != '$') return result + name;
  }
  return result + type_display_name();
}

// Unlike type_name_with_owner this takes lookup_name, not source_name, and makes no exception for
// '$' names or procedure types. Without a type symbol the name rests on parameter_mangling_name,
// which a descendant has to override to get something distinct.
shortstring tdef::mangling_type_name() {
  shortstring result = owner_record_prefix();
  if (type_sym == nullptr) return result + parameter_mangling_name();
  return result + type_sym->lookup_name();
}

// Undoes the negative coding of a position: -3 stands for 0, -4 for 1, and so on, while an index
// of 0 or more is the position itself. The values -1 and -2 hold no position and end in an
// internal error.
std::int32_t tdef::position_in_module() const {
  if (index < -2) return -index - 3;
  if (index < 0) report_internal_error(2015102502);
  return index;
}

// Sets both directions of the link together: the walks up the tables follow owner, while the table
// finds the definition through its list.
void tdef::attach_to_table(TSymtable* table) {
  owner = table;
  table->definitions->append(this);
}

// ---------------------------------------------------------------------------
// Walks up the tables.

namespace {

// The table that holds the owning definition of a member, local, parameter,
// enumeration or array table; nil at the top.
TSymtable* table_above(const TSymtable* table) {
  return table->owning_def != nullptr ? table->owning_def->owner : nullptr;
}

}  // namespace

// For callers that cannot go on without a unit table: a null table, or a chain that ends before
// reaching one, is an internal error here instead of a null result.
TSymtable* enclosing_unit_table(TSymtable* table) {
  TSymtable* unit_table = enclosing_unit_table_if_any(table);
  if (unit_table == nullptr) report_internal_error(200602034);
  return unit_table;
}

// Follows owning definitions upwards until a unit-level or macro table is found. A local table
// inside a procedure in a static table, for example, takes two or more steps. Null comes back for
// a null table or when an owning definition is missing or has no owner.
TSymtable* enclosing_unit_table_if_any(TSymtable* table) {
  while (table != nullptr) {
    switch (table->table_kind) {
      case globalsymtable:
      case staticsymtable:
      case exportedmacrosymtable:
      case localmacrosymtable:
        return table;
      case recordsymtable:
      case ObjectSymtable:
      case localsymtable:
      case parasymtable:
      case enumsymtable:
      case arraysymtable:
        table = table_above(table);
        break;
      // These kinds are not part of a chain of owning definitions, so meeting one here means the
      // caller passed the wrong table.
      case withsymtable:
      case stt_excepTSymtable:
      case abstractsymtable:
        report_internal_error(200602035);
    }
  }
  return nullptr;
}

// Stops at the nearest local table, so a definition made inside a procedure stays with it. Record,
// parameter and similar tables are passed over on the way up. Null comes back if the chain ends
// first.
TSymtable* definition_home_table(TSymtable* table) {
  while (table != nullptr) {
    switch (table->table_kind) {
      case localsymtable:
        return table;
      case globalsymtable:
      case staticsymtable: {
        // At unit level the choice depends on symbol_module(), not on the table reached: its
        // implementation table if there is one, else its interface table. The reached table itself
        // is returned only when there is no module.
        tsymbolmodule* module = symbol_module();
        if (module == nullptr) return table;
        return module->implementation_symtable != nullptr ? module->implementation_symtable : module->interface_symtable;
      }
      case stt_excepTSymtable:
        report_internal_error(2015111701);
      default:
        table = table_above(table);
        break;
    }
  }
  return nullptr;
}

// Looks at no table kind, only at whether there is a table above, so it raises no internal error
// for unusual tables. The result is null only when the definition has no owner.
TSymtable* outermost_table_of(const tdef* def) {
  TSymtable* table = def->owner;
  while (table != nullptr && table_above(table) != nullptr) table = table_above(table);
  return table;
}

// ---------------------------------------------------------------------------
// tsym

tsym::tsym(tsymtyp kind, const shortstring& name) {
  // The position is taken from the compiler's current one, so a symbol must be created while that
  // still points at its declaration.
  sym_kind = kind;
  change_name(name);
  file_pos = current_file_position;
}

tsym::~tsym() { free_and_nil(ref_list); }

// A symbol class that has an assembler name must override this; asking any other symbol for one is
// an internal error.
shortstring tsym::assembler_name() { report_internal_error(200204171); }

shortstring tsym::display_name() { return source_name(); }

// The count goes up on each call, but positions are stored only while cs_browser is on. The list
// is created at the first stored use, so ref_list stays null for symbols never used under that
// switch, and it can hold fewer items than ref_count says.
void tsym::count_use() {
  ++ref_count;
  if (!current_settings.module_switches.contains(cs_browser)) return;
  if (ref_list == nullptr) ref_list = create<TRefLinkedList>();
  ref_list->append_item(create<TrefItem>(current_file_position));
}

void tsym::move_to_table(TSymtable* table) {
  owner = table;
  add_to_other_list(table->symbols);
}

// ---------------------------------------------------------------------------
// Reference records.

namespace {

// Fills from the last byte backwards, so 0x0123 with width 2 becomes 01 23. Bits above the width
// are dropped silently; the caller picks a width that holds the value.
void put_big_endian(std::uint8_t* out, std::uint32_t v, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<std::uint8_t>(v & 0xFF);
    v >>= 8;
  }
}

// The inverse of put_big_endian: each step shifts the earlier bytes up, so 01 23 gives 0x01 and
// then 0x0123. The fixed byte order keeps the records independent of the host.
std::uint32_t get_big_endian(const std::uint8_t* in, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | in[i];
  return v;
}

// The module that holds reference data; a reference needs one.
tsymbolmodule* reference_module() {
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) report_internal_error(2024120401);
  return module;
}

}  // namespace

// Appends one record to the module's deref_data and keeps its offset in data_index. A record is a
// length byte, then either deref_nil alone or an optional unit part of 3 bytes and an item part of
// 5. A symbol with index 5 in unit number 2 gives length 8, deref_unit, 0 2, deref_symid, 0 0 0 5:
// nine bytes, the full size of the buffer.
void tderef::record_target(TObject* target) {
  tsymbolmodule* module = reference_module();
  std::uint8_t record[1 + 3 + 5];
  std::uint8_t length = 0;
  if (target == nullptr) {
    record[1] = deref_nil;
    length = 1;
  } else {
    TSymtable* table;
    std::int32_t item_index;
    std::uint8_t kind;
    if (target->is_a(tsym::static_class())) {
      auto* sym = static_cast<tsym*>(target);
      if (sym->index == -1) report_internal_error(2015102504);
      // Registration has to come before the index is read below, as the index stored in the record
      // must be the one that finds the symbol in its module's list.
      if (!sym->is_registered()) sym->register_in_module();
      table = sym->owner;
      item_index = sym->index;
      kind = deref_symid;
    } else {
      if (!target->is_a(tdef::static_class())) report_internal_error(2016090201);
      auto* def = static_cast<tdef*>(target);
      if (def->index == -1) report_internal_error(2015102505);
      // Any index below -1 is not yet a list position, including the negative codes that
      // position_in_module understands, so the definition is registered first and its index read
      // afterwards.
      if (def->index < -1) def->register_in_module();
      table = def->owner;
      item_index = def->index;
      kind = deref_defid;
    }
    TSymtable* unit_table = enclosing_unit_table(table);
    // The unit part is left out for items of the current module; the reader starts from that
    // module, so its absence carries the meaning.
    if (!unit_table->is_in_current_module()) {
      record[1 + length] = deref_unit;
      put_big_endian(&record[2 + length], module->unit_number_for_module(unit_table->module_id), 2);
      length += 3;
    }
    record[1 + length] = kind;
    put_big_endian(&record[2 + length], static_cast<std::uint32_t>(item_index), 4);
    length += 5;
  }
  record[0] = length;
  tdynamicarray* data = module->deref_data;
  data->seek_to(data->total_size());
  // The offset must be taken before the write, because writing at the end moves total_size past
  // the new record.
  data_index = static_cast<std::int32_t>(data->total_size());
  data->write_bytes(record, length + 1u);
}

namespace {

// The target of a reference record.  A record that is not there or does not
// parse is an internal error of the record's maker, or, for a reference read
// back from a compiled-unit file (from_file), a damaged file: 10014.
TObject* target_of_reference(const tderef& ref, bool from_file) {
  auto fail = [from_file](std::int32_t code) {
    if (from_file) report_damaged_unit_file();
    report_internal_error(code);
  };
  if (ref.data_index < 0) fail(200306067);
  tsymbolmodule* current = reference_module();
  tdynamicarray* data = current->deref_data;
  // Checked before seeking: a seek past the end would grow the data.
  if (static_cast<std::uint32_t>(ref.data_index) >= data->total_size()) fail(200310221);
  data->seek_to(static_cast<std::uint32_t>(ref.data_index));
  std::uint8_t length = 0;
  if (data->read_bytes(&length, 1) != 1) fail(200310221);
  // The length is a single byte, so 255 places are enough for whatever value it has.
  std::uint8_t record[255];
  if (data->read_bytes(record, length) != length) fail(200310222);

  tsymbolmodule* module = current;
  TObject* result = nullptr;
  std::uint32_t i = 0;
  // An item whose number does not fit in the record is a short record too.
  auto take = [&](int width) {
    if (i + width > length) fail(200310222);
    std::uint32_t v = get_big_endian(&record[i], width);
    i += width;
    return v;
  };
  while (i < length) {
    std::uint8_t kind = record[i++];
    switch (kind) {
      case deref_nil:
        // Nil must be the whole record; combined with a unit or an item it would contradict
        // itself.
        if (length != 1) fail(200306232);
        result = nullptr;
        break;
      case deref_unit:
        // The number is looked up in the current module, not in the one chosen so far, since
        // record_target numbered it there.
        module = current->module_for_unit_number(static_cast<std::uint16_t>(take(2)));
        if (module == nullptr) report_damaged_unit_file();
        break;
      case deref_symid:
      case deref_defid: {
        auto item_index = static_cast<std::int32_t>(take(4));
        TKZObjectList* list = kind == deref_symid ? module->symbols : module->definitions;
        // The reference data comes from a compiled-unit file: an index
        // beyond the unit's lists means a damaged file.
        if (item_index < 0 || item_index >= list->item_count()) report_damaged_unit_file();
        result = list->item_at(item_index);
        break;
      }
      default:
        fail(200212277);
    }
  }
  return result;
}

}  // namespace

TObject* tderef::look_up_target() const { return target_of_reference(*this, false); }

// The class is checked before the result goes back, so a caller can cast to the wanted class. A
// null target passes, because a nil reference is a valid record.
TObject* look_up_checked_target(const tderef& ref, const TClassInfo* wanted) {
  TObject* target = target_of_reference(ref, true);
  if (target != nullptr && !target->is_a(wanted)) report_damaged_unit_file();
  return target;
}

// ---------------------------------------------------------------------------
// Damaged compiled-unit files.

Tcompilerqxufile* unit_file_being_read = nullptr;

namespace {

bool unit_file_damage_recoverable = false;

}  // namespace

// Saves the previous setting and the destructor puts it back, so these objects can be nested; they
// must end in the reverse order of their creation, as local variables do.
tunitfilereading::tunitfilereading(bool recoverable) : saved_recoverable_(unit_file_damage_recoverable) {
  unit_file_damage_recoverable = recoverable;
}

tunitfilereading::~tunitfilereading() { unit_file_damage_recoverable = saved_recoverable_; }

// Walks the links themselves instead of the files, so taking out the head and taking out a middle
// file are the same assignment. A file that never loaded its header is not found and the chain
// stays as it is.
Tcompilerqxufile::~Tcompilerqxufile() {
  // Files need not go in the order they came.
  for (Tcompilerqxufile** link = &unit_file_being_read; *link != nullptr; link = &(*link)->read_before_)
    if (*link == this) {
      *link = read_before_;
      break;
    }
}

std::int32_t Tcompilerqxufile::load_header() {
  const std::int32_t result = tqxufile::load_header();
  // A file already at the head must not be linked again: its read_before_ would point to itself
  // and the walk in the destructor could run in a circle.
  if (unit_file_being_read != this) {
    read_before_ = unit_file_being_read;
    unit_file_being_read = this;
  }
  return result;
}

// Gives the file name followed by the entry being read, as in "name (entry 12)". Entry number 0
// adds nothing, and without an open file the text is empty.
std::string damaged_unit_file_text() {
  if (unit_file_being_read == nullptr) return std::string();
  std::string text = unit_file_being_read->file_name();
  const std::uint8_t entry = unit_file_being_read->current_entry().number;
  if (entry != 0) text += " (entry " + std::to_string(entry) + ")";
  return text;
}

// Leaves by an exception on either path, which callers rely on when they go on to use a value they
// have just checked. While a tunitfilereading has made damage recoverable, no message is emitted
// and the catcher decides what happens.
void report_damaged_unit_file() {
  const std::string where = damaged_unit_file_text();
  if (unit_file_damage_recoverable) throw EUnitFileDamaged(where);
  emit_message1(unit_f_error_reading_qxu_file, where);
  // The message ends the compilation; should its level be switched to one
  // that does not, the file is still not used.
  throw ECompilerAbort();
}

// ---------------------------------------------------------------------------
// tpropaccesslist

tpropaccesslist::~tpropaccesslist() { clear(); }

// Frees the items but not the symbols and definitions they point to, which the list only refers
// to. The next pointer is read before the item is deleted, and last is reset so that a later
// append starts a new chain instead of writing to a freed item.
void tpropaccesslist::clear() {
  while (first != nullptr) {
    tpropaccesslistitem* item = first;
    first = item->next;
    delete item;
  }
  last = nullptr;
  proc_def = nullptr;
}

// Keeps first and last both null or both set: the first item becomes both, later ones are hung on
// last. Order matters, since the items form an access path and are written and read back in this
// order.
tpropaccesslistitem* tpropaccesslist::append_item(tsltype kind) {
  auto* item = new tpropaccesslistitem;
  item->kind = kind;
  if (last != nullptr)
    last->next = item;
  else
    first = item;
  last = item;
  return item;
}

void tpropaccesslist::append_entry(tsltype kind, tsym* sym) { append_item(kind)->sym = sym; }

void tpropaccesslist::append_typed_entry(tsltype kind, Tconstexprint value, tdef* def) {
  tpropaccesslistitem* item = append_item(kind);
  item->value = value;
  item->def = def;
}

void tpropaccesslist::append_def_entry(tsltype kind, tdef* def) { append_item(kind)->def = def; }

// For lists read from a file: only the reference is stored, and sym or def is filled in later by
// resolve_reference_records.
void tpropaccesslist::append_entry_by_reference(tsltype kind, const tderef& ref) { append_item(kind)->ref = ref; }

void tpropaccesslist::append_typed_entry_by_reference(tsltype kind, Tconstexprint value, const tderef& ref) {
  tpropaccesslistitem* item = append_item(kind);
  item->value = value;
  item->ref = ref;
}

void tpropaccesslist::append_def_entry_by_reference(tsltype kind, const tderef& ref) { append_item(kind)->ref = ref; }

// Has to run before write_access_list, which writes the offsets made here. A missing proc_def is
// fine and becomes a nil record. Which pointer is recorded depends on the kind: sym for load, call
// and subscript, def for the other three.
void tpropaccesslist::build_reference_records() {
  proc_def_ref.record_target(proc_def);
  for (tpropaccesslistitem* item = first; item != nullptr; item = item->next) {
    switch (item->kind) {
      case sl_load:
      case sl_call:
      case sl_subscript:
        item->ref.record_target(item->sym);
        break;
      case sl_vec:
      case sl_typeconv:
      case sl_absolutetype:
        item->ref.record_target(item->def);
        break;
      default:
        report_internal_error(200110205);
    }
  }
}

// The counterpart of build_reference_records, with the same split of kinds; a kind moved in one
// must be moved in the other, or a symbol would be looked up as a definition.
void tpropaccesslist::resolve_reference_records() {
  proc_def = resolve_reference<tdef>(proc_def_ref);
  for (tpropaccesslistitem* item = first; item != nullptr; item = item->next) {
    switch (item->kind) {
      case sl_load:
      case sl_call:
      case sl_subscript:
        item->sym = resolve_reference<tsym>(item->ref);
        break;
      case sl_vec:
      case sl_typeconv:
      case sl_absolutetype:
        item->def = resolve_reference<tdef>(item->ref);
        break;
      default:
        report_internal_error(200110205);
    }
  }
}

// ---------------------------------------------------------------------------
// Tcompilerqxufile

namespace {

// Width codes of a compressed position: one byte, 16 bits, 8 + 16 bits, 32 bits.
std::uint8_t position_width_code(std::int64_t v) {
  if (v <= 0xFF) return 0;
  if (v <= 0xFFFF) return 1;
  if (v <= 0xFFFFFF) return 2;
  return 3;
}

}  // namespace


void Tcompilerqxufile::write_file_position(const tfileposinfo& pos) {
  tchecksumpause guard(count_crc);
  const std::uint8_t file_code = pos.file_index > 0xFF ? 1 : 0;
  const std::uint8_t line_code = position_width_code(pos.line);
  const std::uint8_t column_code = pos.column > 0xFF ? 1 : 0;
  write_uint8(static_cast<std::uint8_t>(file_code | (line_code << 2) | (column_code << 4)));
  const std::uint32_t values[3] = {pos.file_index, static_cast<std::uint32_t>(pos.line), pos.column};
  const std::uint8_t codes[3] = {file_code, line_code, column_code};
  for (int i = 0; i < 3; ++i) {
    switch (codes[i]) {
      case 0:
        write_uint8(static_cast<std::uint8_t>(values[i]));
        break;
      case 1:
        write_uint16(static_cast<std::uint16_t>(values[i]));
        break;
      case 2:
        write_uint8(static_cast<std::uint8_t>(values[i] >> 16));
        write_uint16(static_cast<std::uint16_t>(values[i]));
        break;
      default:
        write_uint32(values[i]);
        break;
    }
  }
}

tfileposinfo Tcompilerqxufile::read_file_position() {
  const std::uint8_t lead = read_uint8();
  std::uint32_t values[3];
  for (int i = 0; i < 3; ++i) {
    // Shifts by 0, 2 and 4 to reach the codes in the order the writer packed them.
    switch ((lead >> (2 * i)) & 3) {
      case 0:
        values[i] = read_uint8();
        break;
      case 1:
        values[i] = read_uint16();
        break;
      case 2: {
        // The high byte is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated; two reads in one expression could swap.
        std::uint32_t high = read_uint8();
        values[i] = (high << 16) | read_uint16();
        break;
      }
      default:
        values[i] = read_uint32();
        break;
    }
  }
  tfileposinfo pos;
  pos.file_index = static_cast<std::uint16_t>(values[0]);
  pos.line = static_cast<std::int32_t>(values[1]);
  pos.column = static_cast<std::uint16_t>(values[2]);
  // The module index is not stored in the file. It comes from the module at hand when reading, or
  // is 0 without one.
  tsymbolmodule* module = symbol_module();
  pos.module_index = module != nullptr ? static_cast<std::uint16_t>(module->module_index) : 0;
  return pos;
}

void Tcompilerqxufile::write_reference(const tderef& ref) {
  // After record_target the index is an offset of 0 or more, so -1 means no record was built for
  // this reference.
  if (ref.data_index == -1) report_internal_error(2019022201);
  tchecksumpause guard(count_crc);
  write_int32(ref.data_index);
}

// Brings back only the offset; finding the target is a separate step, so references can be read
// before the items they name are loaded.
tderef Tcompilerqxufile::read_reference() {
  tderef ref;
  ref.data_index = read_int32();
  return ref;
}

// Holds the place of a pointer with four zero bytes. skip_stored_pointer must consume the same
// four, or the fields after them would be read from the wrong position.
void Tcompilerqxufile::write_pointer_placeholder() { write_int32(0); }

void* Tcompilerqxufile::skip_stored_pointer() {
  (void)read_int32();
  return nullptr;
}

// Written field by field, not as one block, so the integers go through the same routines as other
// numbers. read_guid must keep this order and these widths.
void Tcompilerqxufile::write_guid(const tguid& guid) {
  write_uint32(guid.data1);
  write_uint16(guid.data2);
  write_uint16(guid.data3);
  append_bytes(guid.data4, sizeof(guid.data4));
}

tguid Tcompilerqxufile::read_guid() {
  tguid guid{};
  guid.data1 = read_uint32();
  guid.data2 = read_uint16();
  guid.data3 = read_uint16();
  read_bytes(guid.data4, sizeof(guid.data4));
  return guid;
}

// Takes nine bytes: a sign flag and the 64-bit value. The overflow mark has no place in the file,
// so a constant carrying it is refused instead of being stored as a plausible number.
void Tcompilerqxufile::write_constexprint(const Tconstexprint& v) {
  if (v.overflow) report_internal_error(200706102);
  write_uint8(v.is_signed ? 1 : 0);
  write_uint64(v.uvalue);
}

Tconstexprint Tcompilerqxufile::read_constexprint() {
  Tconstexprint v;
  v.is_signed = read_uint8() != 0;
  v.uvalue = read_uint64();
  return v;
}

// Layout: the procedure reference, then for each item its kind and reference, with the constant
// between them for sl_vec, and sl_none at the end. No count is stored, so sl_none can never be the
// kind of an item.
void Tcompilerqxufile::write_access_list(const tpropaccesslist& list) {
  write_reference(list.proc_def_ref);
  for (const tpropaccesslistitem* item = list.first; item != nullptr; item = item->next) {
    switch (item->kind) {
      case sl_load:
      case sl_call:
      case sl_subscript:
      case sl_typeconv:
      case sl_absolutetype:
        write_uint8(item->kind);
        write_reference(item->ref);
        break;
      case sl_vec:
        // The whole constant, not 32 bits of it: an index beyond the 32-bit
        // range must come back as it was written.
        write_uint8(item->kind);
        write_constexprint(item->value);
        write_reference(item->ref);
        break;
      default:
        report_internal_error(200110205);
    }
  }
  write_uint8(sl_none);
}

// On success the caller gets a new list whose items hold references only, and must call
// resolve_reference_records before using sym or def. An unknown kind gives null, after the partly
// filled list has been freed.
tpropaccesslist* Tcompilerqxufile::read_access_list() {
  auto* list = create<tpropaccesslist>();
  list->proc_def_ref = read_reference();
  for (;;) {
    const std::uint8_t kind = read_uint8();
    if (kind == sl_none) break;
    if (kind >= tsltype_count) {
      // An unknown item kind is a damaged file.
      free_object(list);
      flag_read_error(200110204);
      return nullptr;
    }
    const auto sl = static_cast<tsltype>(kind);
    if (sl == sl_vec) {
      // The constant is read in its own statement because the order in which call arguments are
      // evaluated is not fixed, and it comes before the reference in the file.
      Tconstexprint value = read_constexprint();
      list->append_typed_entry_by_reference(sl, value, read_reference());
    } else if (sl == sl_typeconv || sl == sl_absolutetype) {
      list->append_def_entry_by_reference(sl, read_reference());
    } else {
      list->append_entry_by_reference(sl, read_reference());
    }
  }
  return list;
}

}  // namespace qxc
