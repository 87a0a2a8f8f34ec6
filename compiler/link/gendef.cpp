// Module-definition files: the header lines of the OS/2 and Windows-like
// targets, then the import and export sections.
#include "link/gendef.h"

#include <cstdio>
#include <fstream>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/systems.h"

namespace qxc {

tdeffile* active_def_file = nullptr;

namespace {
constexpr tsystemset deffile_os2_targets{system_i386_OS2, system_i386_EMX};
constexpr tsystemset deffile_windows_targets{system_i386_Win32, system_i386_wdosx,          system_x86_64_win64,
                                             system_arm_wince,  obsolete_system_ia64_win64, system_i386_wince};

void write_deffile_header(std::ofstream& out) {
  const tsystem system = target_system.system;
  if (deffile_os2_targets.contains(system)) {
    out << "NAME " << change_file_ext(extract_file_name(main_source_name), "");
    if (presentation_manager_app) out << " WINDOWAPI";
    out << '\n'
        << "PROTMODE\n"
        << "DESCRIPTION '" << description_text.view() << "'\n"
        << "DATA\tMULTIPLE\n"
        << "STACKSIZE\t" << stack_size << '\n'
        << "HEAPSIZE\t" << heap_size << '\n';
  } else if (deffile_windows_targets.contains(system)) {
    if (!description_text.view().empty()) out << "DESCRIPTION '" << description_text.view() << "'\n";
    if (!library_version_text.view().empty()) out << "VERSION " << library_version_text.view() << '\n';
  }
}

// An empty line, the section's keyword, then each entry after a tab; the
// entries are consumed.
void write_deffile_section(std::ofstream& out, const char* keyword, TCmdStrList& entries) {
  if (entries.is_empty()) return;
  out << '\n' << keyword << '\n';
  while (!entries.is_empty()) out << '\t' << entries.take_first() << '\n';
}
}  // namespace

tdeffile::tdeffile(const std::string& name)
    : file_name(name), exports(create<TCmdStrList>()), imports(create<TCmdStrList>()) {}

tdeffile::~tdeffile() {
  // The file stays only for a link that the script runs later.
  if (written && !current_settings.global_switches.contains(cs_link_nolink)) std::remove(file_name.c_str());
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

// An explicit description is written with the entries, so it does not keep
// a file with entries from being written.
bool tdeffile::nothing_to_write() const { return is_empty; }

void tdeffile::write_file() {
  if (written) return;
  std::ofstream out(file_name, std::ios::trunc);
  if (!out) return;
  write_deffile_header(out);
  write_deffile_section(out, "IMPORTS", *imports);
  write_deffile_section(out, "EXPORTS", *exports);
  written = true;
}

}  // namespace qxc
