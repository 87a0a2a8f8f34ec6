// Load-modify-store rewriting: assignments of the form x := x op y become
// in-place operations.
#pragma once

#include <cstdint>

namespace qxc {

class tnode;
enum foreachnoderesult : std::uint8_t;

// Rewrites the assignments of the code in place.
foreachnoderesult optimize_load_modify_store(tnode*& code);

}  // namespace qxc
