// The exports clause of libraries: each entry's internal and exported names,
// its line of the module-definition file, and the hand-over to the target's
// export library; the order of export items.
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
