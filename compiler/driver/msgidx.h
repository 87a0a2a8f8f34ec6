// Named constants of the message numbers, one per row of the built-in message
// table, so that a message the code needs and the table lacks fails to build.
#pragma once

#include <cstdint>

namespace qxc {

enum tmsgnumber : std::int32_t {
#define QXC_MSG(name, number, levels, text) name = number,
#include "driver/msgtable_texts.def"
};

}  // namespace qxc
