// The index sets of the data-flow analysis: sets of different lengths
// stand for the same indexes when the longer one has only zero bytes
// beyond the shorter, and every operation keeps the lengths it promises.
#include <gtest/gtest.h>

#include "optimise/optbase.h"

namespace qxc {
namespace {

tdfaset set_of(std::initializer_list<std::uint32_t> indexes) {
  tdfaset s;
  for (std::uint32_t i : indexes) dfa_set_include(s, i);
  return s;
}

TEST(DfaSets, IncludeExcludeAndContains) {
  tdfaset s;
  EXPECT_FALSE(dfa_set_contains(s, 0));
  dfa_set_include(s, 17);
  EXPECT_EQ(s.size(), 3u) << "grows to the byte of the index";
  EXPECT_TRUE(dfa_set_contains(s, 17));
  EXPECT_FALSE(dfa_set_contains(s, 16));
  EXPECT_FALSE(dfa_set_contains(s, 900)) << "beyond the set";
  dfa_set_exclude(s, 900);
  EXPECT_EQ(s.size(), 3u) << "excluding beyond the set changes nothing";
  dfa_set_exclude(s, 17);
  EXPECT_FALSE(dfa_set_contains(s, 17));
  EXPECT_EQ(s.size(), 3u) << "sets never shrink";
  EXPECT_TRUE(dfa_set_is_empty(s));
}

TEST(DfaSets, EqualityIgnoresTrailingZeroBytes) {
  struct Case {
    const char* what;
    tdfaset a, b;
    bool not_equal;
  } cases[] = {
      {"both empty", {}, {}, false},
      {"empty and zero bytes", {}, {0, 0, 0}, false},
      {"same bits, longer second", {0x05}, {0x05, 0x00}, false},
      {"same bits, longer first", {0x05, 0x00, 0x00}, {0x05}, false},
      {"a bit beyond the shorter", {0x05}, {0x05, 0x01}, true},
      {"a different common byte", {0x05, 0x00}, {0x04}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dfa_set_not_equal(c.a, c.b), c.not_equal) << c.what;
    EXPECT_EQ(dfa_set_not_equal(c.b, c.a), c.not_equal) << c.what << " (swapped)";
  }
}

TEST(DfaSets, OperationsOnSetsOfDifferentLengths) {
  const tdfaset short_set = set_of({1, 3});
  const tdfaset long_set = set_of({3, 20});
  tdfaset d;
  dfa_set_union(d, short_set, long_set);
  EXPECT_EQ(dfa_set_text(d), "1,3,20");
  EXPECT_EQ(d.size(), long_set.size());
  dfa_set_intersection(d, short_set, long_set);
  EXPECT_EQ(dfa_set_text(d), "3");
  EXPECT_EQ(d.size(), short_set.size()) << "as long as the shorter";
  dfa_set_difference(d, long_set, short_set);
  EXPECT_EQ(dfa_set_text(d), "20") << "bytes beyond the second set stay";
  dfa_set_difference(d, short_set, long_set);
  EXPECT_EQ(dfa_set_text(d), "1");

  tdfaset grown = short_set;
  dfa_set_include_set(grown, long_set);
  EXPECT_EQ(dfa_set_text(grown), "1,3,20");
  dfa_set_exclude_set(grown, set_of({20}));
  EXPECT_EQ(dfa_set_text(grown), "1,3");

  // Sets are values: the copy's change leaves the source.
  tdfaset copy = short_set;
  dfa_set_include(copy, 40);
  EXPECT_EQ(dfa_set_text(short_set), "1,3");
  EXPECT_EQ(dfa_set_text(tdfaset{}), "");
}

}  // namespace
}  // namespace qxc
