// The per-module facts of whole-program optimisation.
#include "optimise/wpobase.h"

namespace qxc {

tcalledvmtentries::tcalledvmtentries(TObject* object_type, std::int32_t entry_count)
    : object_type(object_type),
      called_entries(tbitset::construct_for_bits(static_cast<std::uint32_t>(entry_count < 0 ? 0 : entry_count))) {}

tcalledvmtentries::~tcalledvmtentries() { free_and_nil(called_entries); }

tunitwpoinfobase::tunitwpoinfobase()
    : created_classes(create<TKZObjectList>(false)),
      classref_created_classes(create<TKZObjectList>(false)),
      vmt_referenced_classes(create<TKZObjectList>(false)),
      called_vmt_entries(create<TKZHashList>()) {}

tunitwpoinfobase::~tunitwpoinfobase() {
  free_and_nil(created_classes);
  free_and_nil(classref_created_classes);
  free_and_nil(vmt_referenced_classes);
  for (std::int32_t i = 0; i < called_vmt_entries->count(); ++i)
    free_object(static_cast<tcalledvmtentries*>(called_vmt_entries->item_at(i)));
  free_and_nil(called_vmt_entries);
}

void tunitwpoinfobase::add_created_class(TObject* object_type) { created_classes->append(object_type); }

void tunitwpoinfobase::add_classref_created_class(TObject* object_type) {
  classref_created_classes->append(object_type);
}

void tunitwpoinfobase::add_vmt_referenced_class(TObject* object_type) { vmt_referenced_classes->append(object_type); }

void tunitwpoinfobase::add_called_vmt_entry(TObject* object_type, const shortstring& vmt_name,
                                            std::int32_t entry_count, std::int32_t entry) {
  auto* entries = static_cast<tcalledvmtentries*>(called_vmt_entries->find_by_name(vmt_name));
  if (entries == nullptr) {
    entries = create<tcalledvmtentries>(object_type, entry_count);
    called_vmt_entries->add_named(vmt_name, entries);
  }
  if (entry >= 0) entries->called_entries->set_bit(static_cast<std::uint32_t>(entry));
}

bool tunitwpoinfobase::vmt_entry_called(const shortstring& vmt_name, std::int32_t entry) const {
  auto* entries = static_cast<tcalledvmtentries*>(called_vmt_entries->find_by_name(vmt_name));
  return entries != nullptr && entry >= 0 && entries->called_entries->bit_is_set(static_cast<std::uint32_t>(entry));
}

bool twpoinfomanagerbase::devirtualised_call_target(TObject*, TObject*, shortstring&) { return false; }

bool twpoinfomanagerbase::devirtualised_vmt_entry_target(TObject*, TObject*, shortstring&) { return false; }

bool twpoinfomanagerbase::symbol_may_be_live(const shortstring&) { return true; }

namespace {
twpoinfomanagerbase default_wpo_manager;
}  // namespace

twpoinfomanagerbase* global_wpo_manager = &default_wpo_manager;

}  // namespace qxc
