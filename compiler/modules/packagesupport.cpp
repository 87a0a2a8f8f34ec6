// Package support: the list of packages a compilation uses.
#include "modules/packagesupport.h"

#include "driver/classes/cclasses.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"

namespace qxc {

TKZHashList* package_list = nullptr;

tpackageentry* find_package_entry(std::string_view name) {
  if (package_list == nullptr || name.size() > 255) return nullptr;
  return static_cast<tpackageentry*>(package_list->find_by_name(upcase_shortstring(shortstring(name))));
}

void add_package_name(std::string_view name, bool quiet, bool required_directly) {
  if (name.size() > 255) {
    // Package names are short strings: a longer one is never cut to another name.
    emit_message1(option_f_malformed_parameter, name);
    return;
  }
  if (package_list == nullptr) package_list = create<TKZHashList>();
  if (find_package_entry(name) != nullptr) {
    if (!quiet) emit_message1(package_e_duplicate_package, name);
    return;
  }
  auto* entry = new tpackageentry;
  entry->name = shortstring(name);
  entry->required_directly = required_directly;
  package_list->add_named(upcase_shortstring(shortstring(name)), entry);
}

void packagesupport_finalisation() {
  if (package_list == nullptr) return;
  for (std::int32_t i = 0; i < package_list->count(); ++i)
    delete static_cast<tpackageentry*>(package_list->item_at(i));
  free_object(package_list);
  package_list = nullptr;
}

void reset_packagesupport_state() { packagesupport_finalisation(); }

}  // namespace qxc
