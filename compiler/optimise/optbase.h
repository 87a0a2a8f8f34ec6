// The sets of the data-flow analysis: sets of small indexes held as bytes,
// index i being bit (i mod 8) of byte (i div 8).  A shorter set stands for
// the same set padded with zero bytes; sets only grow.
//
// `tdfaset`, the byte sets of the data-flow analysis, and their operations
// (`dfa_set_include` ... `dfa_set_not_equal`, `dfa_set_text`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxc {

using tdfaset = std::vector<std::uint8_t>;
using PDFASet = tdfaset*;

void dfa_set_include(tdfaset& set, std::uint32_t i);
void dfa_set_exclude(tdfaset& set, std::uint32_t i);
bool dfa_set_contains(const tdfaset& set, std::uint32_t i);
void dfa_set_include_set(tdfaset& d, const tdfaset& s);
void dfa_set_exclude_set(tdfaset& d, const tdfaset& s);
void dfa_set_union(tdfaset& d, const tdfaset& s1, const tdfaset& s2);
void dfa_set_intersection(tdfaset& d, const tdfaset& s1, const tdfaset& s2);
void dfa_set_difference(tdfaset& d, const tdfaset& s1, const tdfaset& s2);
// False when both hold the same indexes, whatever their lengths.
bool dfa_set_not_equal(const tdfaset& s1, const tdfaset& s2);
bool dfa_set_is_empty(const tdfaset& set);
// The indexes in ascending order separated by ",".
std::string dfa_set_text(const tdfaset& set);

}  // namespace qxc
