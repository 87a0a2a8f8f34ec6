// Containers: the name hash and the pointer and object lists.
#include "driver/classes/cclasses.h"

namespace qxc {

std::uint32_t hash_name_bytes(const void* bytes, std::int32_t length, std::uint32_t seed) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  std::uint32_t h = seed;
  for (std::int32_t i = 0; i < length; ++i) h = h * 33u + p[i];
  return h;
}

std::uint32_t hash_name(const void* bytes, std::int32_t length) { return hash_name_bytes(bytes, length, 5381u); }

std::uint32_t hash_shortstring(const shortstring& s) { return hash_name(s.data(), s.length()); }

std::uint32_t hash_ansistring(std::string_view s) {
  return hash_name(s.data(), static_cast<std::int32_t>(s.size()));
}

}  // namespace qxc
