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
template <class E, std::size_t Bytes>
class enumset;  // driver/enumset.h; the sets below are its charset form

// A dynamic array of short strings: the output of the field splitter.
using TDynStringArray = std::vector<shortstring>;

// Splits a zero-terminated text into fields at the separator characters
// (line feed and carriage return always separate; quotes never do).  A part
// in single or double quotes stays whole, quotes included; the skip_set
// characters are skipped at the start and after each separator.  Empty
// fields are kept only with allow_empty.  Appends to `fields` and returns
// the number of fields appended.
std::int32_t split_text_into_fields(const enumset<unsigned char, 32>& separators,
                                    const enumset<unsigned char, 32>& skip_set, const char* text,
                                    TDynStringArray& fields, bool allow_empty);

// The memory meter: sums the heap use released over measured periods
// (negative when memory was allocated) and reports it when destroyed.
class tmemdebug : public TObject {
  QXC_CLASS(tmemdebug, TObject)

  // Stores the label (cut to 40 characters) and starts a period.
  explicit tmemdebug(std::string_view label);
  // Stops, then shows the result.
  ~tmemdebug() override;

  // Notes the heap use at the start of a period.
  void start();
  // Ends the running period, if any, and adds what it released.
  void stop();
  // Writes "memory [<label>] <n> Kb allocated|released" to standard output.
  void show();

  std::int64_t total_bytes = 0;
  std::int64_t start_bytes = 0;
  sstring<40> label;
};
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
