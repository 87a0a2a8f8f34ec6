// The module object of every unit the compiler loads or compiles: the search
// for its compiled-unit file or sources, loading, the reload and recompile
// decisions, and writing the compiled-unit file of a compiled unit.
//
// The unit module object `tqxumodule` (every unit the compiler loads or
// compiles, and the main module): `register_unit` (10057, 10020), `load_unit`
// (10027, 10052 to 10059, 10021, 10022 after the queued lines at the loader's
// place, compiling through `unit_source_compiler`; a damaged file, found by
// its data checksum at the header checks or by a reader, is not used: the
// unit is compiled from its source, without one 10014 names the file), the
// search (`kzqxu_search.cpp`: ".", the output directory, the main module's
// directory, the unit paths and the unit scopes, compiled-unit file before
// source, the 8-character name, the "in" file name with ".qx" first), opening
// and the header checks, the interface and implementation header parts, used
// units and symbol tables (`kzqxu_load.cpp`: every stored count bounded by
// its entry, a damaged file 10014), `reload_flagged_modules` and the load
// stamps, the queued comments, and the writer of the compiled-unit file and
// the checksum pass (`kzqxu_write.cpp`); `program_used_units` ;
// `load_from_package`: a unit of a loaded package read from the package
// file's window on it (10064; 2013053103, 2015103002).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/messageout.h"
#include "driver/shortstr.h"
#include "modules/fmodule.h"

namespace qxc {

class Tcompilerqxufile;  // symbols/symtype.h
class TCmdStrList;       // driver/classes/cclasses.h
class TCStream;          // driver/classes/cstreams.h
class TKZList;           // driver/classes/cclasses.h

// Added to every load and compilation of a unit; load stamps order reloads.
extern std::int32_t unit_load_counter;
// The units of the compilation in the order they were loaded or compiled
// (tused_unit records); nil until the first.
extern TLinkedList* program_used_units;

class tqxumodule : public tmodule {
  QXC_CLASS(tqxumodule, tmodule)

  // The loading module, the unit name as written, the file name given after
  // "in" in the uses clause (empty otherwise) and whether it is a unit.
  tqxumodule(tmodule* loaded_by, const shortstring& name, const std::string& uses_file_name, bool is_unit);
  ~tqxumodule() override;

  // The open compiled-unit file while the unit is read or written.
  Tcompilerqxufile* unit_file = nullptr;
  // The window on a package file the unit file reads from; owned.
  TCStream* package_stream = nullptr;
  std::string uses_file_name;
  // Unit messages held back while their level is not shown, newest first.
  TCmdStrList* queued_comments = nullptr;
  // The unit scope the unit was found under; empty under its own name.
  std::string found_unit_scope;
  // The stored references of the foreign symbols (32-bit data indices),
  // between loading and resolving.
  TKZList* foreign_symbol_references = nullptr;
  std::int32_t load_stamp = 0;
  // The last compiled-unit file of the unit found damaged ("name" or
  // "name (entry N)"), empty when none: with no sources to compile the unit
  // from, the fatal 10014 names it.
  std::string damaged_unit_file;
  // The place of the loader where the latest load began (its uses clause,
  // or where it made an implicit use): the position of the messages that
  // end the load when the unit has none of its own.
  tfileposinfo loaded_at{};
  // The length of the interface's part of the reference data, and whether
  // the checksum pass built that part already.
  std::int32_t deref_interface_length = 0;
  bool interface_references_built = false;

  void reinitialise() override;
  void discard_parse_data() override;

  // Loads the unit from its compiled-unit file, or compiles it when that
  // cannot be used; the current module is the calling one again afterwards.
  void load_unit();
  // Writes the compiled-unit file of the current module (a unit compiled
  // without errors).
  void write_unit_file();
  // The writing sequence of the interface, for its checksums only.
  void compute_interface_checksums();
  void take_load_stamp();
  // Loads again every flagged module stamped before this one.
  void reload_flagged_modules();
  // Whether a used unit's checksums differ from those recorded.
  bool used_unit_checksums_changed();

  // The file search: true when a compiled-unit file or a source was found.
  bool search_unit_files(bool only_sources);
  bool open_unit_file();
  bool open_unit_file_on_stream(TCStream* stream);
  // file_time -1: unknown.
  bool check_unit_file_header(std::int64_t file_time);
  void load_interface_header();
  void load_used_units();
  bool load_from_package();
  // The queued comments at the normal level, oldest first.
  void flush_queued_comments();

 private:
  void load_unit_in_place();
  // The record of this unit among the loader's used units, nil when none.
  tused_unit* used_unit_record_in(tmodule* loader);
  // The queue callback for the unit messages that are held back.
  tmsgqueueevent comment_queue();
  // A damaged compiled-unit file is not used: the queued 10028 names it, it
  // is kept as damaged_unit_file and freed.
  void reject_damaged_unit_file(const std::string& where);
  bool search_unit(bool only_sources, bool short_name);
  bool search_unit_file_in(const std::string& dir, const std::string& file_name, const std::string& scope);
  bool search_sources_in(const std::string& dir, const std::string& file_name, const std::string& scope);
  bool try_uses_file_name();
  // With a unit scope the module's names become the scope, a point and the
  // name.
  void apply_found_scope(const std::string& scope);
  void load_implementation_header();
  void read_source_files();
  void read_used_units();
  void check_wpo_feedback_file();
  void resolve_foreign_symbol_references();
  void free_unit_file();
  void free_foreign_symbol_references();
  // Queues or shows one unit message (the queue callback of the emit routines).
  void queue_comment(const std::string& text, std::uint32_t level, std::int32_t number);
  void write_unit_file_entries();
  void write_used_units(bool interface_units);
  void write_interface_head();
  void write_unit_map_entry();
  void write_deref_data_entry();
  void write_interface_table_and_macros();
  void fill_unit_header();
  void write_link_list(tlinkcontainer* list, std::uint8_t entry_number, bool keep_directory);
};

// Compiles a unit from its main source (the compile-one-module entry);
// tests and the fuzz target put their own step here.
using tunitsourcecompiler = void (*)(const std::string& source_file_name);
extern tunitsourcecompiler unit_source_compiler;

// A file time as the unit messages show it; "unknown" for -1.
std::string format_unit_file_time(std::int64_t time);

// The unit's module, registered on first use (10057); 10020 when a cycle of
// interfaces closes.
tqxumodule* register_unit(tmodule* caller, const shortstring& name, const std::string& uses_file_name);

// Unit start-up: installs the hooks the lower layers reach the loader by.
void kzqxu_initialisation();
// The load counter back to 0 (tests).
void reset_kzqxu_state();

}  // namespace qxc
