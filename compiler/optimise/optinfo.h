// The optimisers' per-node record that a node allocates on request and frees
// with itself.
//
// `toptinfo`, the optimisers' record that a node allocates on request: index,
// def, use, life and definition-summary sets, successor and a counting loop's
// iteration point (its destructor is in `optutils.cpp`).
#pragma once

#include <cstdint>

#include "driver/pasbase.h"
#include "optimise/optbase.h"

namespace qxc {

class tnode;

// A node allocates the record value-initialised and deletes it in its
// destructor; the optimisers own the layout.
struct toptinfo {
  toptinfo() = default;
  toptinfo(const toptinfo&) = delete;
  toptinfo& operator=(const toptinfo&) = delete;
  ~toptinfo();

  // The node's position in its routine's indexed node set (nodes that
  // denote a variable or temporary only).
  std::uint64_t index = 0;
  // What the node's own expressions write and read, what is live when
  // control reaches it, and what its whole subtree writes.
  tdfaset def;
  tdfaset use;
  tdfaset life;
  tdfaset defsum;
  tdfaset avail;
  // The statement that runs next (not owned; nil where control does not go on).
  tnode* successor = nullptr;
  // Of a counting loop: the point where its next iteration starts (owned).
  tnode* loop_iteration = nullptr;

  QXC_POOLED_RECORD
};

}  // namespace qxc
