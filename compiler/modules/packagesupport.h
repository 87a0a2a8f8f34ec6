// Package support: the list of packages a compilation uses and the adding
// of package names to it.
//
// The packages of a compilation: the list of packages (`add_package_name`,
// 13003; `find_package_entry`), `load_packages` (each listed package's file
// and those it requires, appended while loading; 2013053104, 2015111301 to
// 2015111303; on a target without packages 03344 and the list dropped),
// `mark_package_used` (2015100301), `add_package_libraries` (the libraries of
// used packages without the target's prefix and extension; none on the
// Windows-like targets), `warn_indirect_package_units` (13028, 2015112304),
// `rewrite_unit_file_for_library` (a unit's compiled-unit file copied into a
// package with `mf_in_library` and `mf_shared_linked` or, for GO32V2 units,
// `mf_static_linked`, its library as entry 7 or 6 "imp" + the package's name,
// its objects and shared libraries given to the package module; the six error
// texts); `packagesupport_symbols.cpp`: `create_package_imports` (the foreign
// symbols a module of no package uses from a unit in a library, variables and
// resource strings as "$indirect" variables, routines under their assembler
// or alias names, external library routines as declared; then its external
// assembler symbols that a package's unit defines globally; 2014101001,
// 2014101002, 2016062401) and `export_unit_for_package` (interface symbols,
// public implementation variables and routines, resource strings, record and
// object members with virtual-method tables, the type-information and
// initialisation-table names of types whose tables were written, an
// interface's "IID" (with a GUID) and "IIDSTR" names, the unit's
// initialisation, finalisation and thread-variable names and the bounds of
// its resource-string table, its indirect symbols except on the Windows-like
// targets).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/shortstr.h"

namespace qxc {

class TCStream;      // driver/classes/cstreams.h
class TKZHashList;   // driver/classes/cclasses.h
class TLinkedList;   // driver/classes/cclasses.h
class TLinker;       // link/link.h
class tmodule;       // modules/fmodule.h
class tpackage;      // modules/kzpkg.h

// One package of the list: nil package until it is loaded.
struct tpackageentry {
  tpackage* package = nullptr;
  shortstring name;              // the name as given
  std::int32_t usage_count = 0;  // units of the compilation loaded from it
  bool required_directly = false;  // named by the compilation itself
};

// The packages of the compilation, keyed by upper-case name; the entries
// are owned by the list (nil until the first package name is added).
extern TKZHashList* package_list;

// Appends a package name unless its upper-case form is listed already; a
// duplicate is error 13003 unless `quiet` is set.
void add_package_name(std::string_view name, bool quiet, bool required_directly);

// The entry of a package name (any case), nil when it is not listed.
tpackageentry* find_package_entry(std::string_view name);

// Loads the package file of every listed package (and of the packages they
// require, appended as they are found), then links each package to those it
// requires.  Only on targets with packages.
void load_packages();
// One more unit of the compilation came from the package.
void mark_package_used(tpackage* package);
// The libraries of the packages the compilation took units from, without the
// target's library prefix and extension.
void add_package_libraries(TLinker* linker);
// 13028 for each of the used units (tused_unit) that comes from a package
// the compilation does not name itself.
void warn_indirect_package_units(TLinkedList* used_units);
// Every symbol that a loaded module of no package takes from a unit of a
// loaded package becomes an import of the current module from that
// package's library: the foreign symbols it uses, then the external
// assembler symbols it references that a package's unit defines globally.
void create_package_imports();
// The symbols of a unit that a package being built holds go to the export
// table of the package's library.
void export_unit_for_package(tmodule* module);
// The targets that link packages through their own library mechanism: no
// package library is added to the link, no indirect symbol is exported.
bool is_windows_like_package_target();
// Copies a unit's compiled-unit file into the output stream in the form of a
// unit that lives in the current module's library; the unit's object files
// go to the current module's link lists.  False after an error text.
bool rewrite_unit_file_for_library(const std::string& unit_file_name, TCStream* output);

// Unit life cycle: the finalisation frees the list, its entries and the
// package objects loaded into them.
void packagesupport_finalisation();
void reset_packagesupport_state();

}  // namespace qxc
