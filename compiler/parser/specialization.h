// The explicit type arguments of one specialisation written in the source
// (Foo<LongInt, Char>), with the position of each argument.
#pragma once

#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/pasbase.h"

namespace qxc {

class tspecializationcontext : public TObject {
  QXC_CLASS(tspecializationcontext, TObject)

 public:
  tspecializationcontext();
  ~tspecializationcontext() override;

  tspecializationcontext(const tspecializationcontext&) = delete;
  tspecializationcontext& operator=(const tspecializationcontext&) = delete;

  // The type definitions of the arguments in source order; not owning.
  TKZObjectList* type_arguments;
  // positions[i] is where type_arguments[i] was written.
  std::vector<tfileposinfo> positions;
};

class tdef;
class tprocdef;

// Whether the generic accepts the type arguments at their positions.
bool check_generic_constraints(tdef* generic, TKZObjectList* type_arguments,
                               const std::vector<tfileposinfo>& positions);
// The routine specialised from the generic routine for the type arguments of
// the context, or the error definition when none can be made.
tdef* generate_specialization(tprocdef* generic, tspecializationcontext* context);

}  // namespace qxc
