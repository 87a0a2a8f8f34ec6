// The whole-program facts of a module in its compiled-unit file (entry 83).
#include "optimise/wpoinfo.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "symbols/symbase.h"
#include "symbols/symdef.h"

namespace qxc {

// Carries a module's whole-program facts through entry 83 of its compiled-unit file. On the way
// out, build_deref turns the object types into references and write_to_unit_file stores those, so
// it must run first. On the way in, read_from_unit_file keeps bare references, and resolve_deref
// later turns them into types and fills the lists and the hash list. The flag entry_read links the
// two reading steps and decides who owns the called-entry records. Types that this function
// refuses are left out of the entry.
bool wpo_type_has_unit_table(tobjectdef* def) {
  TSymtable* table = def->owner;
  // Climbs out of nested types: a class declared in a record of a unit's interface starts at the
  // record's table, moves to the table holding that record, finds globalsymtable and gives true. A
  // class declared inside a routine stops at a table of another kind and gives false, as does a
  // chain that ends in null.
  while (table != nullptr && (table->table_kind == ObjectSymtable || table->table_kind == recordsymtable)) {
    auto* outer = static_cast<tdef*>(table->owning_def);
    table = outer == nullptr ? nullptr : outer->owner;
  }
  return table != nullptr && (table->table_kind == globalsymtable || table->table_kind == staticsymtable);
}

namespace {

tunitwpoinfobase* make_unit_wpo_info() { return create<tunitwpoinfo>(); }

tunitwpoinfobase* load_unit_wpo_info(Tcompilerqxufile& f) {
  auto* info = create<tunitwpoinfo>();
  try {
    info->read_from_unit_file(f);
  } catch (...) {
    // Reading can raise on a damaged entry; the half-filled object has no other holder yet, and
    // its destructor also frees the records read so far.
    free_object(info);
    throw;
  }
  return info;
}

// The object types of a list that the file can name.
void wpo_build_list_refs(TKZObjectList* list, std::vector<tderef>& refs) {
  refs.clear();
  for (std::int32_t i = 0; i < list->item_count(); ++i) {
    auto* def = static_cast<tobjectdef*>(list->item_at(i));
    if (!wpo_type_has_unit_table(def)) continue;
    tderef ref;
    ref.record_target(def);
    refs.push_back(ref);
  }
}

void wpo_write_refs(Tcompilerqxufile& f, const std::vector<tderef>& refs) {
  f.write_int32(static_cast<std::int32_t>(refs.size()));
  for (const tderef& ref : refs) f.write_reference(ref);
}

// A count that the rest of the entry can hold, each item at least
// item_bytes long; another is a damaged file.
std::int32_t wpo_read_count(Tcompilerqxufile& f, std::int32_t item_bytes) {
  // The bound is taken after the count itself was read. With 20 bytes left and items of at least 8
  // bytes, 20 / 8 allows 2, so a count of 3 is refused before anything is allocated for it.
  // Dividing the rest, not multiplying the count, keeps a huge count from overflowing.
  const std::int32_t n = f.read_int32();
  if (f.error || n < 0 || n > f.entry_bytes_left() / item_bytes) report_damaged_unit_file();
  return n;
}

void wpo_read_refs(Tcompilerqxufile& f, std::vector<tderef>& refs) {
  refs.clear();
  const std::int32_t n = wpo_read_count(f, 4);
  for (std::int32_t i = 0; i < n; ++i) refs.push_back(f.read_reference());
  if (f.error) report_damaged_unit_file();
}

void wpo_resolve_list(const std::vector<tderef>& refs, TKZObjectList* list) {
  // Replaces what the list held. A reference that resolves to null is dropped, so the list can end
  // up shorter than refs.
  list->clear_all();
  for (const tderef& ref : refs) {
    auto* def = resolve_reference<tobjectdef>(ref);
    if (def != nullptr) list->append(def);
  }
}

}  // namespace

// The base knows no types: four empty counts, and nothing read back.
void tunitwpoinfobase::write_to_unit_file(Tcompilerqxufile& f) {
  // The four zeros stand where tunitwpoinfo writes the counts of its three lists and of its
  // called-entry records, so its reader takes such an entry as empty.
  for (int part = 0; part < 4; ++part) f.write_int32(0);
  f.complete_entry(83);
}

void tunitwpoinfobase::read_from_unit_file(Tcompilerqxufile&) {}

const tunitwpoinfobase_class unitwpoinfo_class_record = {tunitwpoinfo::static_class(), &make_unit_wpo_info,
                                                         &load_unit_wpo_info};

tunitwpoinfo::tunitwpoinfo() : stored_called_entries(create<TKZObjectList>(false)) {}

tunitwpoinfo::~tunitwpoinfo() {
  // Records read but never taken into the hash list are still ours.
  if (entry_read)
    for (std::int32_t i = 0; i < stored_called_entries->item_count(); ++i)
      free_object(stored_called_entries->item_at(i));
  free_and_nil(stored_called_entries);
}

void tunitwpoinfo::build_deref() {
  wpo_build_list_refs(created_classes, created_class_refs);
  wpo_build_list_refs(classref_created_classes, classref_created_class_refs);
  wpo_build_list_refs(vmt_referenced_classes, vmt_referenced_class_refs);
  stored_called_entries->clear_all();
  for (std::int32_t i = 0; i < called_vmt_entries->count(); ++i) {
    auto* entries = static_cast<tcalledvmtentries*>(called_vmt_entries->item_at(i));
    auto* def = static_cast<tobjectdef*>(entries->object_type);
    if (def == nullptr || !wpo_type_has_unit_table(def)) continue;
    tderef ref;
    ref.record_target(def);
    // The reference is kept in the record itself, because write_to_unit_file sees only the records
    // and rebuilds each tderef from this index.
    entries->object_type_ref = ref.data_index;
    stored_called_entries->append(entries);
  }
}

void tunitwpoinfo::write_to_unit_file(Tcompilerqxufile& f) {
  wpo_write_refs(f, created_class_refs);
  wpo_write_refs(f, classref_created_class_refs);
  wpo_write_refs(f, vmt_referenced_class_refs);
  f.write_int32(stored_called_entries->item_count());
  for (std::int32_t i = 0; i < stored_called_entries->item_count(); ++i) {
    auto* entries = static_cast<tcalledvmtentries*>(stored_called_entries->item_at(i));
    tderef ref;
    ref.data_index = entries->object_type_ref;
    f.write_reference(ref);
    const tbitset* bits = entries->called_entries;
    // The size goes before the bytes, so the reader can build a set of the same byte length
    // without knowing the type's table.
    f.write_int32(bits->data_size);
    for (std::int32_t j = 0; j < bits->data_size; ++j) f.write_uint8(bits->data[j]);
  }
  f.complete_entry(83);
}

void tunitwpoinfo::read_from_unit_file(Tcompilerqxufile& f) {
  // Without gathering nothing reads the facts: they are skipped.
  if (initial_settings.wpo_generate_switches.empty()) return;
  wpo_read_refs(f, created_class_refs);
  wpo_read_refs(f, classref_created_class_refs);
  wpo_read_refs(f, vmt_referenced_class_refs);
  // Set before the first record is read: if a later one is damaged, the destructor then frees
  // those already appended.
  entry_read = true;
  // A record takes at least 8 bytes: 4 for the reference and 4 for the size of its set, which may
  // be zero.
  const std::int32_t n = wpo_read_count(f, 8);
  for (std::int32_t i = 0; i < n; ++i) {
    const tderef ref = f.read_reference();
    const std::int32_t size = wpo_read_count(f, 1);
    tbitset* bits = tbitset::construct_for_bytes(size);
    if (bits == nullptr) report_internal_error(2009060301);
    for (std::int32_t j = 0; j < size; ++j) bits->data[j] = f.read_uint8();
    auto* entries = create<tcalledvmtentries>(nullptr, 0);
    // The constructor made a set of its own for zero entries; it is released before the set that
    // was read takes its place.
    free_object(entries->called_entries);
    entries->called_entries = bits;
    entries->object_type_ref = ref.data_index;
    stored_called_entries->append(entries);
  }
  if (f.error) report_damaged_unit_file();
}

void tunitwpoinfo::resolve_deref() {
  if (!entry_read || initial_settings.wpo_generate_switches.empty()) return;
  wpo_resolve_list(created_class_refs, created_classes);
  wpo_resolve_list(classref_created_class_refs, classref_created_classes);
  wpo_resolve_list(vmt_referenced_class_refs, vmt_referenced_classes);
  // The records made while the unit was compiled (none after loading) are
  // dropped; the ones read take their place.
  called_vmt_entries->clear_all();
  for (std::int32_t i = 0; i < stored_called_entries->item_count(); ++i) {
    auto* entries = static_cast<tcalledvmtentries*>(stored_called_entries->item_at(i));
    tderef ref;
    ref.data_index = entries->object_type_ref;
    auto* def = resolve_reference<tobjectdef>(ref);
    entries->object_type = def;
    // The hash list is keyed by table name and holds one record for each. A record whose type did
    // not resolve, or whose table already has one, is freed here because nobody else will own it.
    if (def == nullptr || called_vmt_entries->find_by_name(def->vmt_assembler_name()) != nullptr) {
      free_object(entries);
      continue;
    }
    called_vmt_entries->add_named(def->vmt_assembler_name(), entries);
  }
  // The list does not own its items, so this only forgets the pointers. With entry_read false
  // again, the destructor leaves the records to called_vmt_entries, and another call returns at
  // once.
  stored_called_entries->clear_all();
  entry_read = false;
}

void tunitwpoinfo::reset_registration_flags() {
  // Each list clears its own flag, as one type can stand in several lists.
  for (std::int32_t i = 0; i < created_classes->item_count(); ++i)
    static_cast<tobjectdef*>(created_classes->item_at(i))->created_recorded = false;
  for (std::int32_t i = 0; i < classref_created_classes->item_count(); ++i)
    static_cast<tobjectdef*>(classref_created_classes->item_at(i))->classref_created_recorded = false;
  for (std::int32_t i = 0; i < vmt_referenced_classes->item_count(); ++i)
    static_cast<tobjectdef*>(vmt_referenced_classes->item_at(i))->vmt_reference_recorded = false;
}

}  // namespace qxc
