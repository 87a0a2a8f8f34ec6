// The per-module facts of whole-program optimisation: which object types the
// module creates or whose virtual-method tables it references, and which
// virtual-method entries it calls.
#pragma once

#include <cstdint>

#include "driver/classes/cclasses.h"
#include "driver/shortstr.h"

namespace qxc {

// The entries of one object type's virtual-method table that the module
// calls.  The type is not owned.
class tcalledvmtentries : public TObject {
  QXC_CLASS(tcalledvmtentries, TObject)

  // One bit per table entry, all clear.
  tcalledvmtentries(TObject* object_type, std::int32_t entry_count);
  ~tcalledvmtentries() override;

  TObject* object_type;
  tbitset* called_entries;
};

// One per module.  The optimisers do not know the object types, so the
// types come as objects and a called entry comes with the name and size of
// the type's table.
class tunitwpoinfobase : public TObject {
  QXC_CLASS(tunitwpoinfobase, TObject)

  tunitwpoinfobase();
  ~tunitwpoinfobase() override;

  // Not owning.
  TKZObjectList* created_classes;
  TKZObjectList* classref_created_classes;
  TKZObjectList* vmt_referenced_classes;
  // The called entries under the assembler name of each type's table; owns
  // the records.
  TKZHashList* called_vmt_entries;

  void add_created_class(TObject* object_type);
  void add_classref_created_class(TObject* object_type);
  void add_vmt_referenced_class(TObject* object_type);
  // Marks the entry of the type's table called; the record of the type is
  // made on its first call, with a bit for each of its entry_count entries.
  void add_called_vmt_entry(TObject* object_type, const shortstring& vmt_name, std::int32_t entry_count,
                            std::int32_t entry);
  // Whether the entry of the table of that name is called; false for a
  // table the module calls nothing of.
  bool vmt_entry_called(const shortstring& vmt_name, std::int32_t entry) const;
};

// The compiler's one access point to whole-program information, asked by
// the code generation of calls and loads and by the table writers.  The
// object types and routines come as objects, as above.  Without feedback
// components every symbol is live and no call is devirtualised.
class twpoinfomanagerbase : public TObject {
  QXC_CLASS(twpoinfomanagerbase, TObject)

  // True with the name of the one routine a virtual call of `routine`
  // through `object_type` can reach.
  virtual bool devirtualised_call_target(TObject* object_type, TObject* routine, shortstring& name);
  // True with a replacement name for the entry of `routine` in the table of
  // `object_type`.
  virtual bool devirtualised_vmt_entry_target(TObject* object_type, TObject* routine, shortstring& name);
  // Whether the symbol of that assembler name can be reached at run time.
  virtual bool symbol_may_be_live(const shortstring& name);
};

// The manager while the compiler runs; never nil.
extern twpoinfomanagerbase* global_wpo_manager;

}  // namespace qxc
