// Object, class, interface and helper declarations.
//
// Object types: `parse_object_declaration` for classes, old-style objects,
// COM, CORBA and Java interfaces, dispinterfaces, C++ classes (external
// names), Objective-C classes, protocols and categories (external names,
// formal classes, protocols 04091, new roots 03270, categories 04094,
// `required`/`optional`, 03271) and class, record and type helpers: a new or
// completed forward definition (03249, 03022), `abstract`/`sealed` (03253),
// the parent (03254, 03093, 03216, 04009, 04099, 03115; by default `TObject`,
// `IUnknown`, `IDispatch`, which while the system unit is compiled are its
// own declarations of those names) and implemented interfaces (04034, 03298,
// 05002), the GUID (03165, 03217), a helper's extended type (04009, 04100,
// 04120 for what a type helper cannot extend; a derived helper's 04101,
// 04102), 03021 outside a global, static, object or record table for a type
// without type parameters, the generic context (no method-table field inside
// a generic), the members (visibility sections 03172, 03214; fields 03173,
// 03114, 03251, 03133, 03156, laid out at the class's end with reordering
// under the optimiser switch; `class var`, `class threadvar` and `static;`
// class fields 03348, 03212, 03194; nested `type` and `const` sections 03224;
// properties; methods through the routine headings, dispinterface methods
// taking the next dispatch identifier), the method-table field and 03100, the
// registration of a module-level helper for its extended type (05087); a
// class declared ahead goes on the section's pending list.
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
