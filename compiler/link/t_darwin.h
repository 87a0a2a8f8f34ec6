// The Darwin and iOS target unit: the external linker that drives Apple's
// ld with an option file, an object file list and, for a dynamic library,
// an exported-symbols file, run through a generated link script; the
// Darwin import and export libraries; the registration of the Darwin, iOS
// and simulator targets of the build's processor.
//
// The Darwin and iOS target unit: `tlinkerdarwin`, Apple's ld with an option
// file (`write_response_file`: -syslibroot, -arch, the deployment version, -L
// and -F directories, static libraries, "-l" lines and frameworks; a name the
// shell's `cat` expansion would split or expand, or a line break in a listed
// object, is refused with 09037 and nothing is written), the object file
// list, the exported-symbols file of a dynamic library, the start-up object
// by system, output kind and deployment version (`darwin_startup_object`,
// `darwin_compare_version`: equal versions compare as 0), and the link script
// `qxaslink.sh` that runs ld and `dsymutil` through the shell (in script mode
// the commands go to the assemble-and-link script), `strip -x` run directly;
// `timportlibdarwin` (no import data) and `texportlibdarwin` (the library's
// start and exit routines as pointers in the init and term function
// sections); the initialisation registers the linker of `ld_darwin`, the
// classes and descriptions of the build's Darwin-family systems and the
// Mach-O and external resource handlers.
#pragma once

#include <cstdint>
#include <string>

#include "link/expunix.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class TLinkRes;

class tlinkerdarwin : public TExternalLinker {
  QXC_CLASS(tlinkerdarwin, TExternalLinker)

  std::string file_list_name;              // the object file list, without directory
  std::string exported_symbols_file_name;  // without directory; empty when none

  // The external linker's construction, then "=/usr/lib" at the front of
  // the library search path (unless default library paths are off).
  void after_construction() override;
  void set_default_commands() override;
  void set_library_link_order() override;
  void init_startup_settings() override;
  bool make_executable() override;
  bool make_shared_library() override;

  // Writes the option file "output directory + response file name" and the
  // object file list.  A name that would not reach ld as one argument is
  // refused (09037) and neither file is written; false then, and when a
  // file cannot be written.
  bool write_response_file(bool is_library);

 private:
  // Writes the link script, runs it (or, in script mode, the commands),
  // then the dSYM tool where one is asked for.
  bool run_link_commands(const std::string& program, const std::string& parameters, const std::string& dsym_tool,
                         const std::string& dsym_parameters, std::string& script_name);
  // The response file, symbol-order file, link script, exported-symbols
  // file and file list of a finished link.
  void delete_link_files(const std::string& order_file, const std::string& script_name);
};
extern const TLinker_class tlinkerdarwin_record;

// The Darwin linker resolves imported names itself: no import data.
class timportlibdarwin : public timportlib {
  QXC_CLASS(timportlibdarwin, timportlib)

  void generate_import_data() override;
};
extern const timportlib_class timportlibdarwin_record;

// The Unix export writer; a library's start and exit routines are called
// from the Mach-O initialisation and termination pointer sections.
class texportlibdarwin : public texportlibunix {
  QXC_CLASS(texportlibdarwin, texportlibunix)

  void set_library_init_routine(TAsmList* list, const std::string& name) override;
  void set_library_exit_routine(TAsmList* list, const std::string& name) override;
};
extern const texportlib_class texportlibdarwin_record;

// The deployment version compared with a fixed version text: negative,
// zero for the same version (10.8 and 10.8.0 too), or positive.
std::int32_t darwin_compare_version(const std::string& version, const char* fixed);
// The start-up object of the program, library or bundle being linked on
// the target (empty for none); no_new_main tells that a profiled program
// needs " -no_new_main".  Internal errors 2019050709 to 2019050711 for a
// system outside the family.
std::string darwin_startup_object(bool is_library, bool& no_new_main);
// The start-up object found on the library search path, else in
// "/usr/lib/", shell-quoted; empty for none.
std::string darwin_startup_object_path(bool is_library, bool& no_new_main);
// The "-arch" name of the target; internal error 2014121801 outside the family.
std::string darwin_architecture_name();

// Registers the linker, import and export classes and the Darwin-family
// descriptions of the build's processor, and the Mach-O and external
// resource handlers.
void t_darwin_initialisation();

}  // namespace qxc
