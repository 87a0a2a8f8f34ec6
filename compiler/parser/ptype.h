// Type definitions: the right-hand side of a type declaration, anonymous
// types written where a type is expected, and the resolution of the forward
// types of a type section at its end.
#pragma once

#include <vector>

namespace qxc {

class tdef;
class ttypesym;

// The pointer types of the type section being read whose target is still a
// forward type; the section installs its own list and resolves it at its end.
extern std::vector<tdef*>* pending_forward_types;

// Reads one type definition; the symbol is the type symbol being declared
// (nil for an anonymous type). Never gives back nil: a failed definition is
// the error type.
tdef* read_type_definition(ttypesym* sym);
tdef* read_anonymous_type();
// Resolves the pointer targets of pending_forward_types (05009 when the name
// is no type) and empties the list.
void resolve_type_forwards();

}  // namespace qxc
