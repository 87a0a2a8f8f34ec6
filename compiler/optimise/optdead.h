// Symbol liveness: which code symbols the linked program still holds, as
// the symbol listing of nm or objdump shows them.
//
// Symbol liveness (section "live_symbols"): `twpodeadcodeinfo` (the live
// names), `twpodeadcodeinfofromexternallinker` (12013, 12014, 12018 at
// start-up; `find_liveness_tool`: "gnm", "nm", on Linux targets "objdump",
// the utilities directory first, 12015; the listing through the shell into
// "KZRWPO.SYM" beside the executable, 12017, the columns of nm and objdump
// found from the first lines, the AIX fields, 12016; the symbol file always
// removed).
//
// The whole-program units (wpoinfo, optvirt, optdead, wposetup) include,
// beyond the rule of optimise/, symbols/ and modules/fmodule.h: the object
// types, their references in compiled-unit files, the loaded modules and the
// executable they read after the link.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "optimise/wpobase.h"

namespace qxc {

// The set of live names and its section "live_symbols".
class twpodeadcodeinfo : public twpodeadcodehandler {
  QXC_CLASS(twpodeadcodeinfo, twpodeadcodehandler)

  twpodeadcodeinfo();
  ~twpodeadcodeinfo() override;

  TKZHashList* live_symbols;  // the names, each with data 1, in insertion order

  void add_live_symbol(const shortstring& name);
  bool is_symbol_live(const shortstring& name) override;
  void load_feedback_section(twposectionreaderintf& reader) override;
  void store_feedback_section(twposectionwriterintf& writer) override;
};

// How the set is gathered: the listing of the linked program through the
// shell into a symbol file, read by its columns.
class twpodeadcodeinfofromexternallinker : public twpodeadcodeinfo {
  QXC_CLASS(twpodeadcodeinfofromexternallinker, twpodeadcodeinfo)

  std::int32_t type_column = 0;  // 1-based: the type letter, or the "F" of "F .text"
  std::int32_t name_column = 0;  // 1-based: where the name starts
  std::FILE* listing = nullptr;
  std::string symbol_file_name;
  std::vector<std::string> aix_fields;
  bool aix_mode = false;

  ~twpodeadcodeinfofromexternallinker() override;

  void collect_from_compilation() override;
  // Reads the listing in the symbol file as nm (or objdump) wrote it for
  // the command; the file is closed and deleted afterwards.
  void read_symbol_file(const std::string& command, bool objdump_mode);

 private:
  bool read_listing_line(shortstring& line);
  void close_and_delete_listing();
  bool prepare_nm(const shortstring& first, const std::string& command);
  bool handle_nm_line(const shortstring& line);
  bool prepare_objdump(shortstring& line, const std::string& command);
  bool handle_objdump_line(const shortstring& line);
};

extern const twpocomponentbase_class wpodeadcodeinfofromexternallinker_class_record;

// A tool for the listing: the cross-tool prefix and the name with the
// host's executable extension, in the utilities directory when one is set,
// else along PATH.
bool find_liveness_tool(const std::string& name, std::string& tried_name, std::string& full_path);

}  // namespace qxc
