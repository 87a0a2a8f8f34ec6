// Object, class, interface and helper declarations.
#pragma once

#include "driver/shortstr.h"
#include "symbols/symconst.h"
#include "symbols/symdef.h"

namespace qxc {

class ttypesym;

// Reads the declaration of an object type of that kind after the keyword
// that names it (for a helper after `helper`), creating the definition or
// completing the forward one.  The symbol is the type symbol being
// declared; during the members it names the new type.
tobjectdef* parse_object_declaration(tobjecttyp kind, const shortstring& written, ttypesym* sym,
                                     tobjectdef* forward, thelpertype helper);

}  // namespace qxc
