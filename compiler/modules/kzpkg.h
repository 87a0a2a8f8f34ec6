// Packages: a named set of units built into one shared library, with the
// packages it needs.
//
// `tpackage`: a package's name, its contained units (`tcontainedunit`:
// module, compiled-unit file name, offset and size in the package file) and
// required packages.
#pragma once

#include <cstdint>
#include <string>

#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TKZHashList;  // driver/classes/cclasses.h
class tmodulebase;  // driver/finput.h

// One unit of a package: where its compiled-unit file lies in the package
// file, and its module once the unit is loaded or compiled.
struct tcontainedunit {
  tmodulebase* module = nullptr;  // not owned
  std::string unit_file_name;     // without directory
  std::int32_t offset = 0;
  std::int32_t size = 0;
};

class tpackage : public TObject {
  QXC_CLASS(tpackage, TObject)

  explicit tpackage(const shortstring& name);
  ~tpackage() override;

  pshortstring package_name;     // as written
  pshortstring upper_case_name;
  // tcontainedunit records (owned) under the unit's upper-case name, in the
  // order they were added.
  TKZHashList* contained_units;
  // The packages this one needs (tpackage, not owned) under their upper-case
  // names; a slot is nil until the package is loaded.
  TKZHashList* required_packages;

  std::int32_t contained_unit_count() const;
  tcontainedunit* contained_unit_at(std::int32_t i) const;
  // The index of a required package's upper-case name, -1 when absent (the
  // slot may still be nil, which the name lookup of the list does not find).
  std::int32_t required_package_index(const shortstring& upper_name) const;
};

}  // namespace qxc
