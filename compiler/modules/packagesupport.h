// Package support: the list of packages a compilation uses and the adding
// of package names to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/shortstr.h"

namespace qxc {

class TKZHashList;  // driver/classes/cclasses.h
class tpackage;     // modules/kzpkg.h

// One package of the list: nil package until it is loaded.
struct tpackageentry {
  tpackage* package = nullptr;
  shortstring realpkgname;       // the name as given
  std::int32_t usage_count = 0;  // units of the compilation loaded from it
  bool direct = false;           // named by the compilation itself
};

// The packages of the compilation, keyed by upper-case name; the entries
// are owned by the list (nil until the first package name is added).
extern TKZHashList* package_list;

// Appends a package name unless its upper-case form is listed already; a
// duplicate is error 13003 unless `quiet` is set.
void add_package_name(std::string_view name, bool quiet, bool direct);

// The entry of a package name (any case), nil when it is not listed.
tpackageentry* find_package_entry(std::string_view name);

// Unit life cycle: the finalisation frees the list and its entries (the
// loaded package objects belong to their loader).
void packagesupport_finalisation();
void reset_packagesupport_state();

}  // namespace qxc
