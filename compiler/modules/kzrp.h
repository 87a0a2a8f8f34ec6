// The package object of a package file: searching, reading and writing the
// ".pcp" file and handing out the compiled-unit files it carries.
//
// `tpcppackage`: the package object of a `.pcp` file: `set_file_name`, `load`
// (the search along the package path, then the 8-character name of a long
// one; the header checks 13013 to 13017, 13001, 13002, 13007, 13020 with
// 424242, 2014110901, 2014110902, 2015103001; counts and unit ranges bounded
// by their entry and the file; "Package was renamed: "), `save` (entries 93,
// 92, 244 to 247 under the checksum, 243 patched with the units' ranges,
// units aligned to 16 bytes; a unit the rewrite refuses removes the file and
// `save` fails), `add_unit`, `add_required_package` (2015112302),
// `set_library_name`, `unit_file_stream`; the file is written under the
// package's lower-case name, which the search tries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modules/kzpkg.h"

namespace qxc {

class tmodulebase;  // driver/finput.h
class TCStream;     // driver/classes/cstreams.h
class tpcpfile;     // modules/pcp.h

// The compiler identification in the headers of package files.
inline constexpr std::uint16_t pcp_compiler_id = 1;

class tpcppackage : public tpackage {
  QXC_CLASS(tpcppackage, tpackage)

  // The package file name follows the name, in the output directory.
  explicit tpcppackage(const shortstring& name);
  ~tpcppackage() override;

  std::string package_file_name;
  // The package's shared library, without directory.
  std::string library_file_name;
  // The required packages' names as the package file writes them, in order.
  std::vector<shortstring> required_names;
  // Open while the package is read (until the object is freed) or written.
  tpcpfile* package_file = nullptr;

  // Directory + base name + ".pcp": the directory of the name, or with the
  // flag the unit output directory, else the executable output directory,
  // when one of them is set.
  void set_file_name(const std::string& file_name, bool use_output_directory);
  // Finds and reads the package file; its units are read from it on demand.
  // Missing and damaged files are fatal.
  void load();
  // Writes the package file with the library form of every contained unit.
  // False after an error of the rewrite: the package file is removed again.
  bool save();
  void add_unit(tmodulebase* module);
  void add_required_package(tpackage* package);
  void set_library_name(tmodulebase* module);
  // A window on the package file over the unit's compiled-unit file (the
  // caller frees it); nil when the package does not contain the module.
  TCStream* unit_file_stream(tmodulebase* module);

 private:
  bool search_package_file(const std::string& upper_name);
  bool open_package_file();
  void read_package_entries();
};

}  // namespace qxc
