// The package object of a package file: search and header checks, the
// descriptive entries, and the unit data behind them.
#include "modules/kzrp.h"

#include <cstdio>
#include <string>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/classes/cstreams.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "modules/packagesupport.h"
#include "modules/pcp.h"

namespace qxc {

namespace {

// Reads and writes package files and keeps the lists of units and required packages that go with
// them. For reading, load tries the directories of the package search path, has each candidate's
// header checked, then fills the lists from the entries; the file stays open so that
// unit_file_stream can hand out windows on it. For writing, add_unit, add_required_package and
// set_library_name have to run before save, which turns the same lists into entries and appends
// the units' data. Reading and writing share package_file, and save closes it when it is done.
std::string pcp_hex8(std::uint32_t v) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string s(8, '0');
  // Digits are filled in from the right, lowest four bits first, so unused places keep their zero:
  // 0x1A2B gives "00001A2B".
  for (int i = 7; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = digits[v & 0xF];
    v >>= 4;
  }
  return s;
}

// A damaged package file: 13020 (fatal), then the code that names the entry
// that was not there.
[[noreturn]] void pcp_damaged(std::int32_t code) {
  emit_message(package_f_error_reading_pcp_file);
  report_internal_error(code);
}

}  // namespace

tpcppackage::tpcppackage(const shortstring& name) : tpackage(name) {
  // The search tries the upper- and lower-case forms of a name, never a
  // mixed one: the file is written under the lower-case form, so that a
  // package named "Pk" is found on hosts whose file names keep their case.
  set_file_name(lowercase_ansistring(name.view()) + ".qxk", true);
}

tpcppackage::~tpcppackage() { free_object(package_file); }

void tpcppackage::set_file_name(const std::string& file_name, bool use_output_directory) {
  std::string dir = extract_file_path(file_name);
  if (use_output_directory) {
    if (!output_unit_dir.empty())
      dir = output_unit_dir;
    else if (!output_exe_dir.empty())
      dir = output_exe_dir;
  }
  // Whatever extension the name had is dropped before ".pcp" is added, so the constructor's
  // "pk.qxk" ends as "pk.pcp". Only the base name is adapted to the host; the directory is used as
  // it stands.
  const std::string base = adapt_file_name_to_host(change_file_ext(extract_file_name(file_name), ""));
  package_file_name = dir + base + ".pcp";
}

// A candidate whose header is refused does not end the search: the loop goes on with the next
// directory, and the first usable file wins.
bool tpcppackage::search_package_file(const std::string& upper_name) {
  if (package_search_path == nullptr) return false;
  const std::string name = upper_name + ".pcp";
  for (auto* item = package_search_path->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next)) {
    const std::string dir = adapt_directory_path(item->str, false);
    emit_message1(package_t_package_search, dir + name);
    std::string found;
    if (!find_file_in_path_text(name, dir, false, found)) continue;
    // The flag is false so that the directory where the file was found is kept, not replaced by an
    // output directory.
    set_file_name(found, false);
    if (open_package_file()) return true;
  }
  return false;
}

bool tpcppackage::open_package_file() {
  emit_message1(package_u_pcp_loading, package_file_name);
  const std::int32_t time = file_time_via_hook(package_file_name);
  // A time of -1 counts as a missing file, and the test comes before any package file already open
  // is given up.
  if (time == -1) return false;
  emit_message1(package_u_pcp_name, package_file_name);
  free_object(package_file);
  package_file = create<tpcpfile>(package_file_name);
  if (!package_file->open_for_reading()) {
    free_and_nil(package_file);
    emit_message(package_u_pcp_file_too_short);
    return false;
  }
  // This refers into package_file, so it must not be used once the file object is freed; the
  // messages at the end are reached only when it was kept.
  const tpcpheader& h = package_file->header;
  bool usable = false;
  // The checks run from the most basic to the most specific and stop at the first mismatch, so one
  // refused file gives one reason.
  if (!package_file->has_valid_magic())
    emit_message(package_u_pcp_invalid_header_no);
  else if (package_file->header_version() != pcp_version)
    emit_message1(package_u_pcp_invalid_version, std::to_string(package_file->header_version()));
  else if ((h.common.cpu & 0xFF) != target_cpu)
    emit_message(package_u_pcp_compiled_another_processor);
  else if ((h.common.target & 0xFF) != target_system.system)
    emit_message(package_u_pcp_compiled_another_target);
  else
    usable = true;
  if (!usable) {
    free_and_nil(package_file);
    return false;
  }
  emit_message1(package_u_pcp_time, format_file_time(time).view());
  emit_message1(package_u_pcp_flags, std::to_string(h.common.flags));
  emit_message1(package_u_pcp_crc, pcp_hex8(h.checksum));
  return true;
}

void tpcppackage::load() {
  const std::string upper(upper_case_name.view());
  bool found = search_package_file(upper);
  // A long name is tried once more in the 8-character form that file
  // systems with short names keep.
  if (!found && upper.size() >= 9) found = search_package_file(upper.substr(0, 8));
  if (!found) emit_message1(package_f_cant_find_package, package_name.view());
  emit_message1(package_u_pcp_file_package_found, package_name.view());
  // A successful search leaves the file open, and read_package_entries uses the pointer without a
  // test of its own.
  if (package_file == nullptr) report_internal_error(2013053101);
  read_package_entries();
}

// The entries are expected in exactly the order in which save writes them, so a change to the
// order or content of one must be made in both.
void tpcppackage::read_package_entries() {
  tpcpfile& f = *package_file;
  if (f.next_entry() != pcp_entry_package_name) emit_message1(package_f_failed_read_pcp_file, package_name.view());
  const shortstring stored = f.read_shortstring();
  if (upcase_shortstring(stored) != upper_case_name.value())
    report_message_text(vl_error, "Package was renamed: " + std::string(package_name.view()));

  if (f.next_entry() != pcp_entry_library_name) pcp_damaged(424242);
  library_file_name = std::string(f.read_shortstring().view());
  emit_message1(package_u_qxl_filename, library_file_name);

  // The counts come from outside: each name takes at least its length byte
  // and each unit two names, so an entry bounds its count.
  if (f.next_entry() != pcp_entry_required_count) pcp_damaged(2014110901);
  const std::int32_t required = f.read_int32();
  if (f.error) pcp_damaged(2014110901);
  if (f.next_entry() != pcp_entry_required_names) pcp_damaged(2014110902);
  if (required < 0 || required > f.entry_size()) pcp_damaged(2014110902);
  for (std::int32_t i = 0; i < required; ++i) {
    const shortstring name = f.read_shortstring();
    if (f.error) pcp_damaged(2014110902);
    emit_message1(package_d_required_package, name.view());
    const shortstring upper_name = upcase_shortstring(name);
    // Names that differ only in case count as one package; the first spelling is the one kept.
    if (required_package_index(upper_name) >= 0) continue;
    // The null marks a slot whose package object is not known yet; add_required_package fills it
    // later.
    required_packages->add_named(upper_name, nullptr);
    required_names.push_back(name);
  }

  if (f.next_entry() != pcp_entry_unit_count) pcp_damaged(424242);
  const std::int32_t units = f.read_int32();
  if (f.error) pcp_damaged(424242);
  if (f.next_entry() != pcp_entry_unit_names) pcp_damaged(424242);
  // Two names need at least two length bytes, so an entry of 12 bytes allows no more than 6 units.
  if (units < 0 || units > f.entry_size() / 2) pcp_damaged(424242);
  for (std::int32_t i = 0; i < units; ++i) {
    const shortstring name = f.read_shortstring();
    const shortstring file_name = f.read_shortstring();
    if (f.error) pcp_damaged(424242);
    // Only the file name is known at this point; offset and size follow from the offsets entry.
    auto* unit = new tcontainedunit;
    unit->unit_file_name = std::string(file_name.view());
    contained_units->add_named(name, unit);
    emit_message1(package_d_contained_unit, name.view());
  }

  if (f.next_entry() != pcp_entry_unit_offsets) pcp_damaged(2015103001);
  const std::int64_t file_size = f.stream_file_size();
  // The pairs carry no names and belong to units by position, so the list has to hold this file's
  // units in the order of the names entry.
  for (std::int32_t i = 0; i < contained_unit_count(); ++i) {
    tcontainedunit* unit = contained_unit_at(i);
    unit->offset = f.read_int32();
    unit->size = f.read_int32();
    // Each unit lies behind the descriptive entries and inside the file.
    if (f.error || unit->offset < pcp_header_size || unit->size < 0 ||
        static_cast<std::int64_t>(unit->offset) + unit->size > file_size)
      pcp_damaged(2015103001);
  }
}

// Works in two passes, because a unit's size is known only after its rewrite and decides where the
// next one starts: entries with zeroed offsets, header and units come first, then the real offsets
// are written over the zeros.
bool tpcppackage::save() {
  package_file = create<tpcpfile>(package_file_name);
  tpcpfile& f = *package_file;
  if (!f.open_for_writing()) {
    free_and_nil(package_file);
    emit_message2(package_f_failed_create_pcp_file, package_name.view(), package_file_name);
  }
  f.write_shortstring(package_name.value());
  f.complete_entry(pcp_entry_package_name);
  f.write_shortstring(shortstring(library_file_name));
  f.complete_entry(pcp_entry_library_name);
  f.write_int32(required_packages->count());
  f.complete_entry(pcp_entry_required_count);
  for (std::int32_t i = 0; i < required_packages->count(); ++i) {
    auto* required = static_cast<tpackage*>(required_packages->item_at(i));
    // A slot without a package object falls back on the name in the list, which is the upper-case
    // form.
    f.write_shortstring(required != nullptr ? required->package_name.value() : required_packages->name_at(i));
  }
  f.complete_entry(pcp_entry_required_names);
  f.write_int32(contained_unit_count());
  f.complete_entry(pcp_entry_unit_count);
  for (std::int32_t i = 0; i < contained_unit_count(); ++i) {
    tcontainedunit* unit = contained_unit_at(i);
    f.write_shortstring(unit->module != nullptr ? unit->module->module_name.value() : contained_units->name_at(i));
    f.write_shortstring(shortstring(unit->unit_file_name));
  }
  f.complete_entry(pcp_entry_unit_names);

  // The offsets entry stays out of the checksum: its zeros are replaced after the header with the
  // checksum has been stored.
  f.count_crc = false;
  f.flush();
  const std::int32_t offsets_position = f.write_position();
  // Reserves eight bytes per unit, so the later patch changes no positions.
  for (std::int32_t i = 0; i < contained_unit_count(); ++i) {
    f.write_int32(0);
    f.write_int32(0);
  }
  f.complete_entry(pcp_entry_unit_offsets);
  f.count_crc = true;
  f.flush();

  f.header.common.compiler = pcp_compiler_id;
  f.header.common.cpu = static_cast<std::uint16_t>(target_cpu);
  f.header.common.target = static_cast<std::uint16_t>(target_system.system);
  f.header.checksum = f.crc;
  f.header.unit_count = contained_unit_count();
  f.header.required_count = required_packages->count();
  f.store_header();

  bool rewritten = true;
  for (std::int32_t i = 0; i < contained_unit_count() && rewritten; ++i) {
    tcontainedunit* unit = contained_unit_at(i);
    unit->offset = f.pad_to_alignment();
    // The length is still open, hence -1; the window's position after the rewrite tells how much
    // was written.
    TCStream* window = f.make_substream(unit->offset, -1);
    // The module's own name is preferred, since add_unit keeps only the part without the
    // directory.
    const std::string& source = unit->module != nullptr ? unit->module->unit_file_name : unit->unit_file_name;
    rewritten = rewrite_unit_file_for_library(source, window);
    unit->size = window != nullptr ? static_cast<TCRangeStream*>(window)->position() : 0;
    free_object(window);
    // The unit went through the window, so the file's own position must be moved past it. A unit
    // of 500 bytes at 1008 ends at 1508, and with 16-byte alignment the next starts at 1520.
    f.continue_writing_at(unit->offset + unit->size);
  }
  if (!rewritten) {
    // The library form of a unit is incomplete: no package file stays
    // behind for a link to use.
    free_and_nil(package_file);
    // The file object is freed first because some hosts refuse to delete an open file.
    std::remove(package_file_name.c_str());
    return false;
  }
  f.pad_to_alignment();

  for (std::int32_t i = 0; i < contained_unit_count(); ++i) {
    const tcontainedunit* unit = contained_unit_at(i);
    const std::int32_t pair[2] = {unit->offset, unit->size};
    // Each pair takes eight bytes, so the unit at index 2 is patched 16 bytes after the start of
    // the pairs.
    f.overwrite_at(offsets_position + i * 8, pair, 8);
  }
  // The error flag lives in the file object and has to be copied before that is freed.
  const bool written = !f.error;
  free_and_nil(package_file);
  return written;
}

void tpcppackage::add_unit(tmodulebase* module) {
  auto* unit = new tcontainedunit;
  // The module pointer gives save the full file name and is what unit_file_stream compares.
  unit->module = module;
  unit->unit_file_name = extract_file_name(module->unit_file_name);
  contained_units->add_named(module->module_name.value(), unit);
}

// Packages are matched by upper-case name. Adding the same object again changes nothing, while a
// different object under a name already filled is an internal error.
void tpcppackage::add_required_package(tpackage* package) {
  const shortstring& upper = package->upper_case_name.value();
  const std::int32_t i = required_package_index(upper);
  if (i < 0) {
    required_packages->add_named(upper, package);
    return;
  }
  // A slot read from a package file is filled once.
  if (required_packages->item_at(i) == nullptr)
    required_packages->set_item_at(i, package);
  else if (required_packages->item_at(i) != package)
    report_internal_error(2015112302);
}

void tpcppackage::set_library_name(tmodulebase* module) {
  library_file_name = extract_file_name(module->shared_library_file_name);
}

// Units are matched by module pointer, not by name. The result is also null while no package file
// is open, as before load or after save.
TCStream* tpcppackage::unit_file_stream(tmodulebase* module) {
  if (package_file == nullptr) return nullptr;
  for (std::int32_t i = 0; i < contained_unit_count(); ++i) {
    const tcontainedunit* unit = contained_unit_at(i);
    if (unit->module == module) return package_file->make_substream(unit->offset, unit->size);
  }
  return nullptr;
}

}  // namespace qxc
