// The parameter manager: where the parameters and the result of a routine
// are passed, computed by the processor back end.
#pragma once

#include <cstdint>

#include "driver/pasbase.h"
#include "symbols/symconst.h"

namespace qxc {

class tabstractprocdef;  // symbols/symdef.h

// ---------------------------------------------------------------------------
// Least declaration until tparamanager is built: the computation of a
// side's parameter locations, which routine signatures ask for.

class tparamanager : public TObject {
  QXC_CLASS(tparamanager, TObject)

  // Fills the side's result location and the side's location of every
  // parameter; the size of the side's parameter area.
  virtual std::int32_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) = 0;
};

// The back end's parameter manager; nil until a back end creates it.
inline tparamanager* paramanager = nullptr;

}  // namespace qxc
