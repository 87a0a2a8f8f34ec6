// Module-definition files: the ".def" file of a library's imports and
// exports for the targets whose linkers read one.
//
// `tdeffile`, the module-definition file: OS/2 and Windows-like header lines,
// IMPORTS and EXPORTS sections, written once, removed by its destructor
// unless the link is left to the script; `active_def_file`, made at parser
// start-up.
#pragma once

#include <string>

#include "driver/classes/cclasses.h"
#include "driver/pasbase.h"

namespace qxc {

class tdeffile : public TObject {
  QXC_CLASS(tdeffile, TObject)

  std::string file_name;
  bool is_empty = true;
  bool written = false;
  TCmdStrList* exports;  // entry lines, duplicates allowed, owned
  TCmdStrList* imports;  // likewise

  explicit tdeffile(const std::string& name);
  // Deletes a written file unless linking is left to the script; frees the lists.
  ~tdeffile() override;

  void add_export(const std::string& line);
  void add_import(const std::string& line);
  // True when no entry was added.
  bool nothing_to_write() const;
  // Writes the file once (silently nothing when it cannot be created); the
  // entry lines are consumed.
  void write_file();
};

// The definition file of the compilation; nil outside one.
extern tdeffile* active_def_file;

}  // namespace qxc
