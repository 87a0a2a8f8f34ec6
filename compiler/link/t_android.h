// The Android target unit: the external linker that drives a GNU ld with a
// linker script as its response file, Android's start-up objects and the
// system dynamic linker; the import libraries; the export library with the
// JNI entry of libraries loaded from Java; the registration of the Android
// target of the build's processor (the PowerPC64 build has none).
//
// The Android target unit: `tlinkerandroid`, a GNU ld with a linker script
// (`write_response_file`: SEARCH_DIR lines, the version block of a library or
// PIE, the start-up object and Android's crtbegin and crtend files by kind,
// static libraries, the C library, the kept .kzr sections inserted after
// .data1, `KZR_JNI_ON_LOAD` and `KZR_LIB_MAIN_ANDROID`) and `run_link` (the
// link options kept whole, an `ld.bfd` beside the found ld preferred, the
// separate debug file's objcopy and strip runs); `timportlibandroid`,
// `texportlibandroid` (a library's one `JNI_OnLoad` becomes the linker's
// `jni_onload_target`, and the exported "JNI_OnLoad" is a forwarding routine
// to `KZR_JNI_ON_LOAD_PROXY`); the initialisation registers the linker of
// `ld_android`, the classes and description of the build's Android system
// (none in the PowerPC64 build) and the ELF resource handler.
#pragma once

#include <string>

#include "driver/shortstr.h"
#include "link/import.h"
#include "link/link.h"
#include "link/t_linux.h"

namespace qxc {

class tlinkerandroid : public TExternalLinker {
  QXC_CLASS(tlinkerandroid, TExternalLinker)

  sstring<80> startup_object;   // "prt0" or "dllprt0"
  bool reorder_libraries = false;  // a library link order was requested
  // The assembler name of the library's own "JNI_OnLoad" routine; empty when none.
  sstring<255> jni_onload_target;

  void set_default_commands() override;
  void set_library_link_order() override;
  void init_startup_settings() override;
  bool make_executable() override;
  bool make_shared_library() override;

  // Writes the linker script "output directory + response file name"; false
  // when a name cannot be held (09037) or the file cannot be written.
  bool write_response_file(bool is_library);
  // The script, then ld (a "ld.bfd" beside it preferred) and the separate
  // debug file's tools.
  bool run_link(bool is_library);
};
extern const TLinker_class tlinkerandroid_record;

class timportlibandroid : public timportlib {
  QXC_CLASS(timportlibandroid, timportlib)

  void generate_import_data() override;
};
extern const timportlib_class timportlibandroid_record;

// The Linux export writer; a library's own "JNI_OnLoad" is called through
// the run-time library, which gets the routine from the linker script.
class texportlibandroid : public texportliblinux {
  QXC_CLASS(texportlibandroid, texportliblinux)

  // A library's one "JNI_OnLoad" routine becomes the linker's
  // jni_onload_target instead of an export; everything else as on Unix.
  void export_routine(texported_item* item) override;
  // The Unix table, then the exported "JNI_OnLoad" that jumps to the
  // run-time library's proxy.
  void generate_export_table() override;
};
extern const texportlib_class texportlibandroid_record;

// Registers the linker, import and export classes, the ELF resource
// handler and the Android description of the build's processor.
void t_android_initialisation();

}  // namespace qxc
