// The unit module object: construction, registration, loading and the
// reload decisions.
#include "modules/kzqxu.h"

#include "driver/classes/cclasses.h"
#include "driver/messageout.h"
#include "symbols/symtype.h"

namespace qxc {

std::int32_t unit_load_counter = 0;

tqxumodule::tqxumodule(tmodule* loaded_by, const shortstring& name, const std::string& uses_file_name, bool is_unit)
    : tmodule(loaded_by, name, std::string(), is_unit), uses_file_name(uses_file_name) {
  foreign_symbol_references = create<TKZList>();
}

tqxumodule::~tqxumodule() {
  free_unit_file();
  if (queued_comments != nullptr) free_and_nil(queued_comments);
  free_foreign_symbol_references();
  free_and_nil(foreign_symbol_references);
}

void tqxumodule::discard_parse_data() {
  state = ms_compiled;
  free_unit_file();
  tmodule::discard_parse_data();
}

void tqxumodule::free_unit_file() {
  if (unit_file != nullptr) free_and_nil(unit_file);
}

void tqxumodule::free_foreign_symbol_references() {
  if (foreign_symbol_references == nullptr) return;
  for (std::int32_t i = 0; i < foreign_symbol_references->count; ++i)
    delete static_cast<std::uint32_t*>(foreign_symbol_references->items[i]);
  foreign_symbol_references->resize_count(0);
}

void tqxumodule::load_unit() {}
void tqxumodule::write_unit_file() {}
void tqxumodule::compute_interface_checksums() {}
void tqxumodule::take_load_stamp() {
  load_stamp = unit_load_counter;
  ++unit_load_counter;
}
void tqxumodule::reload_flagged_modules() {}
bool tqxumodule::used_unit_checksums_changed() { return false; }
bool tqxumodule::search_unit_files(bool) { return false; }
bool tqxumodule::open_unit_file() { return false; }
bool tqxumodule::open_unit_file_on_stream(TCStream*) { return false; }
bool tqxumodule::check_unit_file_header(std::int64_t) { return false; }
void tqxumodule::load_interface_header() {}
void tqxumodule::load_used_units() {}
bool tqxumodule::load_from_package() { return false; }
void tqxumodule::flush_queued_comments() {}

tqxumodule* register_unit(tmodule* caller, const shortstring& name, const std::string& uses_file_name) {
  auto* module = create<tqxumodule>(caller, name, uses_file_name, true);
  module->loaded_by = caller;
  register_loaded_module(module);
  return module;
}

void kzqxu_initialisation() {}
void reset_kzqxu_state() { unit_load_counter = 0; }

}  // namespace qxc
