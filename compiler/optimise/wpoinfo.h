// The whole-program facts of a module as its compiled-unit file keeps them.
//
// `tunitwpoinfo`, the unit information of a compilation: entry 83 of the
// compiled-unit file (the three lists and the called-entry records by their
// references, `build_deref`, `write_to_unit_file`, `read_from_unit_file`,
// skipped unless gathering, `resolve_deref`; 10014 for counts the entry
// cannot hold, 2009060301), `reset_registration_flags`; the base's empty
// entry; types that no unit table holds are not stored.
//
// The whole-program units (wpoinfo, optvirt, optdead, wposetup) include,
// beyond the rule of optimise/, symbols/ and modules/fmodule.h: the object
// types, their references in compiled-unit files, the loaded modules and the
// executable they read after the link.
#pragma once

#include <cstdint>
#include <vector>

#include "optimise/wpobase.h"
#include "symbols/symtype.h"

namespace qxc {

class tobjectdef;

// The unit information that modules make: the three lists and the called
// entries go into entry 83 of the compiled-unit file by their references
// and come back from it when the compilation gathers whole-program
// information.
class tunitwpoinfo : public tunitwpoinfobase {
  QXC_CLASS(tunitwpoinfo, tunitwpoinfobase)

  ~tunitwpoinfo() override;

  // The references of the three lists' types, built before writing and
  // read from the file.
  std::vector<tderef> created_class_refs;
  std::vector<tderef> classref_created_class_refs;
  std::vector<tderef> vmt_referenced_class_refs;
  // The called-entry records as written or read, not owned once they are
  // in called_vmt_entries; owned while only read.
  TKZObjectList* stored_called_entries;
  // Entry 83 was read and its references wait to be resolved.
  bool entry_read = false;

  tunitwpoinfo();

  void build_deref() override;
  void write_to_unit_file(Tcompilerqxufile& f) override;
  void read_from_unit_file(Tcompilerqxufile& f) override;
  void resolve_deref() override;
  void reset_registration_flags() override;
};

extern const tunitwpoinfobase_class unitwpoinfo_class_record;

// Whether a type can be named in the module's compiled-unit file: object
// types held, after the types around them, by a unit's interface or
// implementation table.  Types declared inside routines are not.
bool wpo_type_has_unit_table(tobjectdef* def);

}  // namespace qxc
