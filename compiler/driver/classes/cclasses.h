// The compiler's containers: pointer and object lists, hash lists with the
// name hash, linked lists and string lists, dynamic arrays, hash sets and bit
// sets, plus the field splitter and the memory meter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TCStream;  // driver/classes/cstreams.h

// The exception of every container failure.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// ---------------------------------------------------------------------------
// The name hash: h := h * 33 + b over the bytes, modulo 2^32, from a seed
// (5381 for names).

std::uint32_t hash_name_bytes(const void* bytes, std::int32_t length, std::uint32_t seed);
std::uint32_t hash_name(const void* bytes, std::int32_t length);
std::uint32_t hash_shortstring(const shortstring& s);
std::uint32_t hash_ansistring(std::string_view s);

// ---------------------------------------------------------------------------
// [region: field splitter and memory meter]
// [end region: field splitter and memory meter]

// ---------------------------------------------------------------------------
// [region: pointer and object lists]
// [end region: pointer and object lists]

// ---------------------------------------------------------------------------
// [region: hash lists]
// [end region: hash lists]

// ---------------------------------------------------------------------------
// [region: linked lists and string lists]
// [end region: linked lists and string lists]

// ---------------------------------------------------------------------------
// [region: dynamic arrays, hash sets and bit sets]
// [end region: dynamic arrays, hash sets and bit sets]

}  // namespace qxc
