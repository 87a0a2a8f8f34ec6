// The optimisers' per-node record that a node allocates on request and frees
// with itself.
#pragma once

namespace qxc {

// A node allocates the record value-initialised and deletes it in its
// destructor; the optimisers own the layout and add its fields.
struct toptinfo {};

}  // namespace qxc
