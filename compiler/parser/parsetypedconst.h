// The one entry through which the parser reads the value of a typed
// constant or of an initialised variable.
#pragma once

namespace qxc {

class TAsmList;
class tstaticvarsym;

// The current token is the value's first token; the data goes to list,
// in_structure is true inside a structure's declaration.
void read_typed_constant(TAsmList* list, tstaticvarsym* sym, bool in_structure);

}  // namespace qxc
