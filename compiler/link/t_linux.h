// The Linux target unit: the external Linux linker that drives GNU ld with a
// linker script as its response file, the Linux import and export libraries,
// and the registration of the Linux target of the build's processor.
//
// The Linux target unit: `tlinkerlinux`, the external linker driving GNU ld
// with the build's emulation (`set_default_commands`), the start-up choice
// (`init_startup_settings`: prt0, dllprt0 or the C library's start-up objects
// by `libc_kind`), the link-order weights of the standard libraries, the ld
// script it writes as its response file (`write_response_file`: SEARCH_DIR
// lines, the version block of a library, INPUT and GROUP blocks, the C
// start-up files (09034), the short SECTIONS script, or with a system root
// the build's complete script of `t_linux_script.cpp`) and the ld, debug-file
// and strip runs of `make_executable` and `make_shared_library` (placeholders
// expanded in one pass); `add_linux_library_directories`,
// `detect_linux_dynamic_linker`, `modules_link_libc` (a module importing from
// the C library or naming it among its shared libraries);
// `linux_script_word`: a name the ld script syntax cannot hold (a double
// quote, a control character; for `-l` libraries anything but one bare word)
// is refused with 09037 and the script is not written; the frame the GNU ld
// linkers of the Unix targets share (`module_is_library`,
// `exported_symbol_names`, `add_linker_script_file`,
// `add_linker_script_library`, `add_static_library_group`,
// `shared_library_stem`, `add_search_dir_lines`, `add_version_node_lines`,
// `expand_command_template`, `link_imported_libraries_as_shared`);
// `timportliblinux` (each library a module imports from becomes one of its
// other shared libraries, linked always) and `texportliblinux` (the Unix
// export writer; a library's exit routine is referenced from the "links" data
// section so that smart linking keeps it); `TInternalLinkerLinux`, the
// internal linker of Linux (the same start-up choice, library directories and
// dynamic linker; its script: the start-up and C start-up objects found, the
// inputs, each shared library through `add_library_to_script` (the shared one
// on the library path unless linking statically, else the static one, else
// 09043), the C library's group, the entry or ISSHAREDLIBRARY, and the
// section layout of a Linux ELF image; the dynamic linker becomes the image's
// interpreter); the initialisation registers the linker classes of `ld_linux`
// and `ld_int_linux`, the import and export classes of the build's Linux
// system, the ELF resource handler and the build's description, and installs
// `internal_linker_on_request` (driver/systems), through which -Xi links with
// `ld_int_linux` on a Linux target whose processor registers an ELF image
// writer (qxc386), although the description names no internal linker: the
// default stays GNU ld.
//
// Beyond the rule of link/ it includes, for the internal linker's Linux
// script, output/ and modules/fmodule.h; codegen/ (the exit routine's
// reference in a library) and symbols/symmodule.h (whether the module linked
// is a library).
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
