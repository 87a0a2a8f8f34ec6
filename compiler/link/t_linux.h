// The Linux target unit: the external Linux linker that drives GNU ld with a
// linker script as its response file, the Linux import and export libraries,
// and the registration of the Linux target of the build's processor.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "driver/shortstr.h"
#include "link/expunix.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class TLinkRes;

// The external linker of Linux: GNU ld with the build's emulation, a
// start-up object, and a response file that is a GNU ld script.
class tlinkerlinux : public TExternalLinker {
  QXC_CLASS(tlinkerlinux, TExternalLinker)

  // The C library the dynamic-linker detection found: 1 and 2 the two
  // generations of the GNU C library, 3 uClibc; 0 names as 1 does.
  std::uint8_t libc_kind = 0;
  sstring<80> startup_object;      // without extension ("prt0", "cprt0", ...)
  bool reorder_libraries = false;  // shared libraries in link-order weight order
  bool link_libc = false;          // the program is linked against the C library

  // The external linker's construction, then the Linux library directories.
  void after_construction() override;
  void set_default_commands() override;
  void set_library_link_order() override;
  void init_startup_settings() override;
  bool make_executable() override;
  bool make_shared_library() override;

  // Writes the linker script "output directory + response file name".  A
  // name that the script syntax cannot hold is refused (error 09037) and
  // nothing is written; false then, and when the file cannot be written.
  bool write_response_file(bool is_library);

 private:
  // The SECTIONS part: the short script, or the complete one with a system root.
  void write_sections_part(TLinkRes& script) const;
};

extern const TLinker_class tlinkerlinux_record;

// The internal linker of Linux: the libraries, dynamic linker, start-up
// objects and library order of the external one, written as an internal
// link script followed by the section layout of a Linux ELF image.
class TInternalLinkerLinux : public TInternalLinker {
  QXC_CLASS(TInternalLinkerLinux, TInternalLinker)

  TInternalLinkerLinux();

  std::uint8_t libc_kind = 0;
  bool reorder_libraries = false;
  bool link_libc = false;
  sstring<20> startup_object;
  sstring<100> dynamic_linker;

  void init_startup_settings() override;
  void set_default_script() override;
  // The library as a READSTATICLIBRARY line: the shared library on the
  // library path unless linking statically, else the static one; error
  // 09043 when neither is found.
  void add_library_to_script(const std::string& name);
};
extern const TLinker_class TInternalLinkerLinux_record;

// Linux import data: the libraries a module imports from are linked as
// shared libraries.
class timportliblinux : public timportlib {
  QXC_CLASS(timportliblinux, timportlib)

  void generate_import_data() override;
};
extern const timportlib_class timportliblinux_record;

// The Unix export writer; a library's exit routine is also referenced
// from a data section, so that smart linking keeps it.
class texportliblinux : public texportlibunix {
  QXC_CLASS(texportliblinux, texportlibunix)

  void set_library_exit_routine(TAsmList* list, const std::string& name) override;
};
extern const texportlib_class texportliblinux_record;

// Adds the build's default library directories at the front of the library
// search path (below the system root), unless the user asked to skip them.
void add_linux_library_directories();
// The build's dynamic linker below the system root and the C library it belongs to.
void detect_linux_dynamic_linker(std::string& name, std::uint8_t& libc_kind);
// Whether a loaded module links the C library.
bool modules_link_libc();

// The name as one GNU ld script word: unchanged when it holds only
// characters that need no quotes, else in double quotes.  False for a name
// that the script syntax cannot hold at all (a double quote or a control
// character: the script has no escape).
bool linux_script_word(const std::string& name, std::string& word);

// The frame that the GNU ld linkers of the Unix targets share.

// The targets whose start-up code is part of the system-initialisation
// unit, so that no start-up object is linked.
bool linux_target_without_startup_object(tsystem system);
// Whether the module is a library.
bool module_is_library(tmodulebase* module);
// The names the library being linked exports (nil when it has no Unix export writer).
TCmdStrList* exported_symbol_names();
// Each library the current module imports from becomes one of its other
// shared libraries, linked whatever the link mode.
void link_imported_libraries_as_shared();
// Reports 09037 for a name the script cannot hold.
void refuse_linker_script_name(const std::string& name);
// A file of an INPUT or GROUP block: a name that could be read as an option
// is taken from the current directory, the rest is written as one script
// word.  False (09037) when the script cannot hold it.
bool add_linker_script_file(TLinkRes& script, const std::string& name);
// A library of a block as "-l" + name, which ld reads only as a bare word.
bool add_linker_script_library(TLinkRes& script, const std::string& name);
// A GROUP block of the static libraries, taken from the list; nothing when
// it is empty.
bool add_static_library_group(TLinkRes& script, TCmdStrList& libraries);
// Ends the open INPUT or GROUP list with the shared libraries, taken from
// the list: on the target as "-l" words in an INPUT block of their own ("c"
// and "gcc" once more after the others when "c" was among them), off it as
// the archives "lib" + name + the static-library extension inside the list.
bool add_shared_library_lines(TLinkRes& script, TCmdStrList& libraries, bool on_target);
// The library name for "-l": everything from the target's shared-library
// extension on is cut.
std::string shared_library_stem(std::string name);
// One SEARCH_DIR line per directory of the list.
bool add_search_dir_lines(TLinkRes& script, const TSearchPathList* list);
// The version node of a library: "  {", the exported names under
// "    global:" (taken from the export list, which ends up empty), the
// local part and "  };".
bool add_version_node_lines(TLinkRes& script);
// One pass over a command template: every placeholder (letter case
// ignored, the longest that matches) is replaced by its value, and the
// values are not looked at again, so that a name holding "$" text stays
// as it is.
std::string expand_command_template(std::string_view text,
                                    std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// Registers the Linux linker, import and export classes, the ELF resource
// handler and the Linux target description of the build's processor.
void t_linux_initialisation();

// The complete linker script that replaces the short one when a system
// root is set: the build's own (t_linux_script.cpp).
std::span<const char* const> linux_complete_linker_script();

}  // namespace qxc
