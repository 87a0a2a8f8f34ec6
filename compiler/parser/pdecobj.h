// Object, class, interface and helper declarations.
#pragma once

#include "driver/shortstr.h"
#include "symbols/symconst.h"
#include "symbols/symdef.h"

namespace qxc {

class ttypesym;
class TKZHashObjectList;

// Reads the declaration of an object type of that kind after the keyword
// that names it (for a helper after `helper`), creating the definition or
// completing the forward one.  The symbol is the type symbol being
// declared; during the members it names the new type.  A generic's
// declaration has its parameters, a specialisation's the generic it
// specialises (`counterpart`, with the arguments by parameter name in
// `params`).
tobjectdef* parse_object_declaration(tobjecttyp kind, const shortstring& written, ttypesym* sym, tdef* counterpart,
                                     TKZHashObjectList* params, tobjectdef* forward, thelpertype helper);

}  // namespace qxc
