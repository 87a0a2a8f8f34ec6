// The Solaris target unit: i386 Solaris programs and libraries linked by
// GNU ld through a linker script, or with -Xn by the system's own linker,
// which takes every input on its command line.
//
// `tlinkersolaris`: gld with its linker script, or with -Xn the native ld
// with every input pasted into the command (`native_inputs`, never on disk; a
// library's version file under the response-file name); the C library always
// linked, "crti.o" and "crtn.o" only as a pair; -Xm through a redirect and
// the shell on the native linker, beside -Xs on gld; init and fini names
// quoted when scripting or redirecting; gstrip after a library;
// `timportlibsolaris`, `texportlibsolaris`; the initialisation registers the
// linker of `ld_solaris`, the classes and description of i386 Solaris and the
// ELF resource handler.
#pragma once

#include "link/expunix.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class TLinkRes;

class tlinkersolaris : public TExternalLinker {
  QXC_CLASS(tlinkersolaris, TExternalLinker)

  bool use_gnu_ld = true;             // false with -Xn
  TLinkRes* native_inputs = nullptr;  // the native linker's inputs between writing and use; never on disk

  ~tlinkersolaris() override;

  // The external linker's construction, then the Solaris library directories.
  void after_construction() override;
  void set_default_commands() override;
  bool make_executable() override;
  bool make_shared_library() override;

  // GNU ld: the linker script under the response-file name.  Native: the
  // inputs collected in native_inputs, and for a library the version file
  // under the response-file name.  False when a name cannot be held (09037)
  // or a file cannot be written.
  bool write_inputs(bool is_library);

 private:
  bool write_gnu_script(bool is_library);
  bool collect_native_inputs(bool is_library);
  // The collected inputs, each behind a blank; the collector is freed.
  std::string take_native_input_text();
  // Looks the program up (unless it is a path) and runs it as a link step.
  bool run_link_command(const std::string& command, bool through_shell);
};
extern const TLinker_class tlinkersolaris_record;

class timportlibsolaris : public timportlib {
  QXC_CLASS(timportlibsolaris, timportlib)

  void generate_import_data() override;
};
extern const timportlib_class timportlibsolaris_record;

class texportlibsolaris : public texportlibunix {
  QXC_CLASS(texportlibsolaris, texportlibunix)
};
extern const texportlib_class texportlibsolaris_record;

// Registers the linker, the import and export classes and the description
// of i386 Solaris, and the ELF resource handler.
void t_sunos_initialisation();

}  // namespace qxc
