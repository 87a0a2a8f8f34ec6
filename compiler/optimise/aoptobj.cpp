// The optimiser object's hooks; without processor rules they change nothing.
#include "optimise/aoptobj.h"

namespace qxc {

bool TAOptObj::main_pass_instruction(tai*&) { return false; }

}  // namespace qxc
