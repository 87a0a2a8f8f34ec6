// The index sets of the data-flow analysis.
#include "optimise/optbase.h"

#include <algorithm>

namespace qxc {

// Grows the set just enough for the bit: including 17 in an empty set makes it 3 bytes long and
// sets bit 1 of the last byte.
void dfa_set_include(tdfaset& set, std::uint32_t i) {
  if (set.size() <= i / 8) set.resize(i / 8 + 1, 0);
  set[i / 8] = static_cast<std::uint8_t>(set[i / 8] | (1u << (i % 8)));
}

// An index past the end is already absent, so the set is left as it is and not grown.
void dfa_set_exclude(tdfaset& set, std::uint32_t i) {
  if (i / 8 < set.size()) set[i / 8] = static_cast<std::uint8_t>(set[i / 8] & ~(1u << (i % 8)));
}

bool dfa_set_contains(const tdfaset& set, std::uint32_t i) {
  return i / 8 < set.size() && (set[i / 8] & (1u << (i % 8))) != 0;
}

void dfa_set_include_set(tdfaset& d, const tdfaset& s) {
  if (d.size() < s.size()) d.resize(s.size(), 0);
  for (std::size_t k = 0; k < s.size(); ++k) d[k] = static_cast<std::uint8_t>(d[k] | s[k]);
}

void dfa_set_exclude_set(tdfaset& d, const tdfaset& s) {
  // The loop runs over the length of s, so d must be at least that long; the added zero bytes stay
  // zero.
  if (d.size() < s.size()) d.resize(s.size(), 0);
  for (std::size_t k = 0; k < s.size(); ++k) d[k] = static_cast<std::uint8_t>(d[k] & ~s[k]);
}

void dfa_set_union(tdfaset& d, const tdfaset& s1, const tdfaset& s2) {
  // Copying the longer operand keeps its tail, and building apart from d lets d be s1 or s2
  // itself.
  tdfaset result = s1.size() >= s2.size() ? s1 : s2;
  const tdfaset& shorter = s1.size() >= s2.size() ? s2 : s1;
  for (std::size_t k = 0; k < shorter.size(); ++k) result[k] = static_cast<std::uint8_t>(result[k] | shorter[k]);
  d = std::move(result);
}

void dfa_set_intersection(tdfaset& d, const tdfaset& s1, const tdfaset& s2) {
  // Bytes past the shorter operand would be zero, so they are dropped and d can end up shorter
  // than before.
  tdfaset result(std::min(s1.size(), s2.size()));
  for (std::size_t k = 0; k < result.size(); ++k) result[k] = static_cast<std::uint8_t>(s1[k] & s2[k]);
  d = std::move(result);
}

void dfa_set_difference(tdfaset& d, const tdfaset& s1, const tdfaset& s2) {
  tdfaset result = s1;
  for (std::size_t k = 0; k < std::min(s1.size(), s2.size()); ++k)
    result[k] = static_cast<std::uint8_t>(result[k] & ~s2[k]);
  d = std::move(result);
}

bool dfa_set_not_equal(const tdfaset& s1, const tdfaset& s2) {
  const tdfaset& longer = s1.size() >= s2.size() ? s1 : s2;
  const std::size_t common = std::min(s1.size(), s2.size());
  for (std::size_t k = 0; k < common; ++k)
    if (s1[k] != s2[k]) return true;
  // Only a nonzero tail byte counts: bytes {4} and {4, 0} are equal, while {4} and {4, 1} differ
  // by index 8.
  for (std::size_t k = common; k < longer.size(); ++k)
    if (longer[k] != 0) return true;
  return false;
}

bool dfa_set_is_empty(const tdfaset& set) {
  return std::all_of(set.begin(), set.end(), [](std::uint8_t b) { return b == 0; });
}

std::string dfa_set_text(const tdfaset& set) {
  std::string text;
  // Tests each bit in turn, so bytes {5, 1} give "0,2,8".
  for (std::uint32_t i = 0; i < set.size() * 8; ++i) {
    if (!dfa_set_contains(set, i)) continue;
    if (!text.empty()) text += ",";
    text += std::to_string(i);
  }
  return text;
}

}  // namespace qxc
