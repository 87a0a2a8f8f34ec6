// The NetWare target unit of the i386 build (clib runtime): NetWare
// Loadable Modules linked by the internal linker through the NLM writer.
#pragma once

#include <string>
#include <vector>

#include "formats/ognlm.h"
#include "link/link.h"

namespace qxc {

// ---------------------------------------------------------------------------
// The internal linker.

// Links NLMs itself: the prelude object and the inputs, the entry, the
// layout of the two images and the loader tables, then the NLM options of
// the directives and the linker options, which the NLM writer reads from
// the same script; the prelude's import file names routines of the C
// library.  Every symbol the script defines is entered into the link-script
// symbols with the image it lies in.
class TInternalLinkerNetware : public TInternalLinker {
  QXC_CLASS(TInternalLinkerNetware, TInternalLinker)

  // Reads objects and archives as NLM COFF and writes an NLM.
  TInternalLinkerNetware();
  ~TInternalLinkerNetware() override;

  // Not made by this target: an error, false.
  bool make_shared_library() override;
  void set_default_script() override;
  // "ISSHAREDLIBRARY" for a library, then the entry.
  virtual void add_entry_lines();

  // The prelude named by a "PRELUDE name" linker option (in the option
  // text or in an options file), else the runtime's own.
  std::string find_prelude_name();
  // The linker options as script lines; tells which of the directive
  // options they gave.
  struct tgivenoptions {
    bool copyright = false, screen_name = false, thread_name = false, version = false, description = false,
         stack_size = false;
  };
  tgivenoptions add_linker_option_lines();
  // The routines the prelude's import file names, as imports of the C library.
  void add_prelude_imports();

  std::string prelude_object_name;

 private:
  // The option parts of the linker-option text, blanks around them removed.
  static std::vector<std::string> option_parts();
  // The lines of a linker options file; false (after the error, given once
  // per name) when it is not found.
  bool read_options_file(const std::string& name, std::vector<std::string>& lines);
  void add_script_symbol_lines(const char* const* lines, std::size_t count, TsecType kind);

  std::vector<std::string> missing_option_files_;
};
extern const TLinker_class TInternalLinkerNetware_record;

}  // namespace qxc
