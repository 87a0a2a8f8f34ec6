// Module-definition files.
#include "link/gendef.h"

namespace qxc {

tdeffile* active_def_file = nullptr;

tdeffile::tdeffile(const std::string& name)
    : file_name(name), exports(create<TCmdStrList>()), imports(create<TCmdStrList>()) {}

tdeffile::~tdeffile() {
  free_object(exports);
  free_object(imports);
}

void tdeffile::add_export(const std::string& line) {
  exports->append_string(line);
  is_empty = false;
}

void tdeffile::add_import(const std::string& line) {
  imports->append_string(line);
  is_empty = false;
}

bool tdeffile::nothing_to_write() const { return is_empty; }

void tdeffile::write_file() {}

}  // namespace qxc
