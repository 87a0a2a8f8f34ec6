// Containers: the field splitter and the memory meter.
#include <malloc.h>

#include <cstdio>
#include <cstring>

#include "driver/classes/cclasses.h"
#include "driver/enumset.h"
#include "driver/utilroutines.h"

namespace qxc {

namespace {

// Bytes of heap currently in use, as the platform's heap status reports them.
std::int64_t heap_bytes_in_use() { return static_cast<std::int64_t>(mallinfo2().uordblks); }

}  // namespace

// ---------------------------------------------------------------------------
// Field splitter

std::int32_t split_text_into_fields(const charset& separators, const charset& skip_set, const char* text,
                                    TDynStringArray& fields, bool allow_empty) {
  // Works on a copy, so the caller's set stays as it was. Line ends separate fields whatever the
  // caller passes; quote characters never do.
  charset seps = separators;
  seps.include('\n');
  seps.include('\r');
  seps.exclude('\'');
  seps.exclude('"');
  std::int32_t added = 0;
  if (text == nullptr) return 0;

  auto add_field = [&](const char* from, const char* to) {
    std::size_t n = static_cast<std::size_t>(to - from);
    fields.emplace_back(std::string_view(from, n));  // cut at 255 characters
    ++added;
  };

  const char* p = text;
  while (*p != '\0' && in_charset(*p, skip_set)) ++p;
  const char* start = p;
  char quote = '\0';
  // Quotes only shield separators and stay in the field text. With ',' as separator and a blank in
  // skip_set, the text " a,'b,c' ,d" gives three fields: a, then 'b,c' with its quotes and the
  // blank after it, then d.
  while (*p != '\0') {
    char c = *p;
    if (quote != '\0') {
      if (c == quote) {
        // Reading p[1] stays inside the text because *p is not the terminator. Stepping over both
        // characters keeps the quoted part open.
        if (p[1] == quote) {
          p += 2;  // a doubled quote stands for itself
          continue;
        }
        quote = '\0';
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (in_charset(c, seps)) {
      // "a,,b" gives three fields with allow_empty and two without.
      if (p > start || allow_empty) add_field(start, p);
      ++p;
      while (*p != '\0' && in_charset(*p, skip_set)) ++p;
      start = p;
      continue;
    }
    ++p;
  }
  // The last field has no separator after it. An unclosed quote runs to here, and an empty tail is
  // dropped even with allow_empty.
  if (p > start) add_field(start, p);
  return added;
}

// ---------------------------------------------------------------------------
// Memory meter

tmemdebug::tmemdebug(std::string_view label) : label(label) {
  total_bytes = 0;
  start();
}

tmemdebug::~tmemdebug() {
  stop();
  show();
}

void tmemdebug::start() { start_bytes = heap_bytes_in_use(); }

void tmemdebug::stop() {
  // Zero marks a meter that is not running, so a second stop adds nothing. Growth counts as
  // negative: from 5,000 to 7,048 bytes adds -2,048, which show prints as 2 Kb allocated.
  if (start_bytes != 0) {
    total_bytes = wrap_add<std::int64_t>(total_bytes, start_bytes - heap_bytes_in_use());
    start_bytes = 0;
  }
}

void tmemdebug::show() {
  // Negated as unsigned, because the smallest 64-bit value has no positive counterpart.
  std::uint64_t magnitude = total_bytes < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(total_bytes)
                                            : static_cast<std::uint64_t>(total_bytes);
  shortstring kib = format_with_thousand_dots(static_cast<std::int32_t>(magnitude >> 10));
  std::printf("memory [%.*s] %.*s%s\n", label.length(), label.data(), kib.length(), kib.data(),
              total_bytes <= 0 ? " Kb allocated" : " Kb released");
}

}  // namespace qxc
