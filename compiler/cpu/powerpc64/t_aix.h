// The AIX target unit: 64-bit AIX programs and shared libraries linked by
// GNU ld through a linker script or by the AIX system linker through a plain
// response file, with the link run from a generated shell script; a shared
// library is linked into "shr_64.o" and put into its archive with ar.
//
// `TLinkerAIX`: GNU ld (with the cross-tool prefix, "gld" on an AIX host)
// unless -Xn on AIX or on the target picks the system linker; the library
// directories and start-up object below the system root ("/usr/lib/profiled"
// and "gcrt0_64.o" when profiling); the response file as a GNU ld script,
// read by name, or the system linker's lines of arguments, read through a
// back-quoted `cat`; -Xm's "-bmap:" in place of "-s"; the "qxaslink" script
// that runs the link (and for a library: ld into "shr_64.o" with
// "-binitfini:", the old archive deleted, ar "-X32_64 -q"), the export list
// "linksyms.kzr" passed by "-bE:"; `timportlibaix`, `texportlibaix`,
// `res_xcoff_info`; the initialisation registers the linker of `ld_aix`, the
// classes and description of 64-bit AIX and the XCOFF resource handler.
#pragma once

#include <string>

#include "driver/systems.h"
#include "link/expunix.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class TLinkRes;

class TLinkerAIX : public TExternalLinker {
  QXC_CLASS(TLinkerAIX, TExternalLinker)

  // Below the system root: "/lib/crt0_64.o", or "/lib/gcrt0_64.o" when
  // profiling; the root comes from the user and is kept whole.
  std::string startup_object;
  bool use_gnu_ld = true;      // false only for the native linker on AIX or on the target

  // The external linker's construction, then the AIX library directories.
  void after_construction() override;
  void set_default_commands() override;
  bool make_executable() override;
  bool make_shared_library() override;

  // The response file under the response-file name in the output directory:
  // a GNU ld script, or the native linker's plain list of arguments.  False
  // when a name cannot be held (09037) or the file cannot be written.
  bool write_response_file();

 private:
  // The program of a command template's first word, with the cross-tool
  // prefix, looked up as a utility.
  std::string resolve_program(const std::string& word);
  // What the template's $CATRES stands for.
  std::string response_argument();
  bool write_gnu_script(TLinkRes& res);
  bool write_native_arguments(TLinkRes& res);
};
extern const TLinker_class TLinkerAIX_record;

class timportlibaix : public timportlib {
  QXC_CLASS(timportlibaix, timportlib)

  // The libraries the module imports from are linked as shared libraries.
  void generate_import_data() override;
};
extern const timportlib_class timportlibaix_record;

class texportlibaix : public texportlibunix {
  QXC_CLASS(texportlibaix, texportlibunix)
};
extern const texportlib_class texportlibaix_record;

// The XCOFF resource description.
extern const tresinfo res_xcoff_info;

// Whether the compiler itself runs on AIX.
bool host_is_aix();

// Registers the AIX linker, the import and export classes and the 64-bit
// description of AIX, and the XCOFF resource handler.
void t_aix_initialisation();

}  // namespace qxc
