// The exports clause of libraries: each entry's internal and exported names,
// its line of the module-definition file, and the hand-over to the target's
// export library; the order of export items.
//
// The exports clause: `parse_exports_clause` (internal names by symbol kind,
// 03056 for overloaded, local, unmarked (`tf_need_export`) routines and other
// symbols; `index` 04109, `name`, `resident`; the definition-file line with
// 03159, 03160, 03161; the export names by target and convention; Objective-C
// classes; routines with several names exported under each),
// `export_item_before`, `target_exports_from_programs` (a target that
// registers an export library).
//
// Beyond the rule of parser/ it includes link/export.h and link/gendef.h: the
// export library and the definition file it hands the entries to.
#pragma once

namespace qxc {

class texported_item;

// Reads from `exports` up to and with the closing `;`.
void parse_exports_clause();

// Whether a program may have an exports clause: the target registers an
// export library of its own.
bool target_exports_from_programs();

// Whether b comes before a: a has no index and b has one, or both have
// indexes and b's is smaller.
bool export_item_before(const texported_item* a, const texported_item* b);

}  // namespace qxc
