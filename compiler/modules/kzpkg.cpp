// Packages: the package object with its contained units and required
// packages.
#include "modules/kzpkg.h"

#include "driver/classes/cclasses.h"
#include "driver/utilroutines.h"

namespace qxc {

// Sets up a package under its written and upper-case names, with empty lists for contained units
// and required packages, and frees those lists with it. Lookups go by position or upper-case name.
tpackage::tpackage(const shortstring& name)
    : package_name(name.view()),
      upper_case_name(upcase_shortstring(name).view()),
      contained_units(create<TKZHashList>()),
      required_packages(create<TKZHashList>()) {}

tpackage::~tpackage() {
  // The unit records are deleted before the list through which they are reached; the required
  // packages are left alone.
  for (std::int32_t i = 0; i < contained_units->count(); ++i)
    delete static_cast<tcontainedunit*>(contained_units->item_at(i));
  free_object(contained_units);
  free_object(required_packages);
}

std::int32_t tpackage::contained_unit_count() const { return contained_units->count(); }

tcontainedunit* tpackage::contained_unit_at(std::int32_t i) const {
  return static_cast<tcontainedunit*>(contained_units->item_at(i));
}

std::int32_t tpackage::required_package_index(const shortstring& upper_name) const {
  for (std::int32_t i = 0; i < required_packages->count(); ++i)
    if (required_packages->name_at(i) == upper_name) return i;
  return -1;
}

}  // namespace qxc
