// The optimisers' per-node record that a node allocates on request and frees
// with itself.
#pragma once

#include <cstdint>

namespace qxc {

// A node allocates the record value-initialised and deletes it in its
// destructor; the optimisers own the layout and add its fields.
struct toptinfo {
  // How often the node runs relative to its routine, in hundredths; the
  // register allocator weighs register uses by it.
  std::int32_t execution_weight = 100;
};

}  // namespace qxc
