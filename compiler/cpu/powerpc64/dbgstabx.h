// The debug-information writer of XCOFF assemblers: the stabs writer with
// the assembler's own directives.  Type and symbol stabs are .stabx items
// whose fields are the value, the XCOFF storage class and 0; a routine is
// announced by a .function item and bracketed by .bf and .ef; static
// variables sit in .bs/.es blocks; line numbers are .line items counted
// from the routine's first line, with .bi/.ei around included code.  The
// module markers, label stabs, VMT symbol stabs and the unit links of the
// stabs writer are not written.
//
// `TDebugInfoStabx`, the XCOFF flavour of the stabs writer, registered as
// "STABX" by `dbgstabx_initialisation`: `.stabx` items whose fields are the
// value, the XCOFF storage class and 0; a tagged type of another unit's
// interface as a tagged stab under a fresh number and a named one equal to
// it; static variables in `.bs`/`.es` blocks (".data[RW]" for a global,
// "_data.bss_" otherwise); `.line` items counted from the line before the
// routine's first one, `.bi`/`.ei` around included runs, `.bf`/`.ef` around
// each function; the routine's `.function` item with its size up to the local
// end symbol "LT.." + name, its global symbols, include begin and `.bf` moved
// in front of its stabs; no module markers, label or VMT stabs, no "links"
// section.
#pragma once

#include <string>

#include "formats/dbgstabs.h"

namespace qxc::powerpc64 {

class TDebugInfoStabx : public TDebugInfoStabs {
  QXC_CLASS(TDebugInfoStabx, TDebugInfoStabs)

 public:
  TDebugInfoStabx();

  void append_staticvarsym(TAsmList* list, tstaticvarsym* sym) override;
  void append_labelsym(TAsmList* list, tlabelsym* sym) override;
  void write_module_markers_and_line_header() override;
  void append_routine_line_info(TAsmList* code) override;
  void reference_used_unit_sections(TAsmList* list) override;

  std::string static_var_assembler_name(tstaticvarsym* sym) override;
  void append_vmt_symbol(TAsmList* list, tobjectdef* def) override;
  void write_type_stab(TAsmList* list, tdef* def, const std::string& description) override;
  std::string stab_fields_text(const std::string& code, const std::string& other, const std::string& desc,
                               const std::string& value) override;
  TAsmList* routine_start_stabs(tprocdef* def) override;
  TAsmList* routine_end_stabs(tprocdef* def) override;
};

// The writer's class reference.
extern const TDebugInfo_class TDebugInfoStabx_record;

// Unit initialisation: registers the writer as "STABX".
void dbgstabx_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::dbgstabx_initialisation;
using powerpc64::TDebugInfoStabx;
}  // namespace qxc
