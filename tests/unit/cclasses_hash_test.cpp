// Tests of the name hash, the hash lists and the hash object lists: lookup
// through the chains, the growth rules of both buffers, deletion, renaming,
// packing, ownership and the statistics output.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver/classes/cclasses.h"

using namespace qxc;

namespace {

// Runs `action` and returns the text of the EListError it raises ("" when none).
std::string list_error_of(const std::function<void()>& action) {
  try {
    // Only EListError is caught, so an exception of another type still fails the test. An action
    // that raises nothing gives the empty string, which never matches an expected message.
    action();
  } catch (const EListError& e) {
    return e.message();
  }
  return "";
}

// The offset of 1000 keeps the names equally long for the indices used here: numbered(0) is
// "name1000" and numbered(192) is "name1192". Each therefore takes 9 bytes in a name buffer, its
// length byte plus 8 characters.
std::string numbered(int i) { return "name" + std::to_string(1000 + i); }

}  // namespace

// ---------------------------------------------------------------------------
// The name hash

TEST(NameHash, KnownValues) {
  struct Case {
    std::string text;
    std::uint32_t hash;
  };
  // The hash starts at 5381 and for each byte multiplies by 33 and adds the byte. For "a" that is
  // 5381 * 33 + 97 = 177670, and for "ab" it is 177670 * 33 + 98 = 5863208. A signed char would
  // turn "\xff" into -1 and give 177572 instead.
  const Case cases[] = {
      {"", 5381u},
      {"a", 177670u},
      {"ab", 5863208u},
      {"\xff", 177828u},  // bytes are unsigned
      {"The quick brown fox jumps over the lazy dog", 885799134u},  // wraps modulo 2^32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hash_ansistring(c.text), c.hash);
    EXPECT_EQ(hash_shortstring(shortstring(c.text)), c.hash);  // not over the length byte
    EXPECT_EQ(hash_name(c.text.data(), static_cast<std::int32_t>(c.text.size())), c.hash);
  }
  // The third argument is the starting value, so 0 * 33 + 97 leaves just the byte.
  EXPECT_EQ(hash_name_bytes("a", 1, 0), 97u);
  // Hashing can be continued in pieces: the hash of "a" used as the start for "b" equals the hash
  // of "ab" in one go.
  EXPECT_EQ(hash_name_bytes("b", 1, hash_name("a", 1)), hash_ansistring("ab"));
}

// ---------------------------------------------------------------------------
// Hash lists

class HashList : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each TEST_F, so every test begins with an empty list.
  TKZHashList list;
  // The lists store plain pointers. These variables serve as distinct addresses to compare; their
  // values are not read.
  int a = 1, b = 2, c = 3, d = 4;
};

TEST_F(HashList, FindsByExactName) {
  EXPECT_EQ(list.add_named("abc", &a), 0);
  // "ab" is a prefix of "abc", and together with the empty name it shows that a lookup compares
  // the length as well as the characters.
  EXPECT_EQ(list.add_named("ab", &b), 1);
  EXPECT_EQ(list.add_named("", &c), 2);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.find_by_name("abc"), &a);
  EXPECT_EQ(list.find_by_name("ab"), &b);
  EXPECT_EQ(list.find_by_name(""), &c);
  EXPECT_EQ(list.find_index_by_name("ab"), 1);
  EXPECT_EQ(list.find_by_name("ABC"), nullptr);  // no case folding
  EXPECT_EQ(list.find_by_name("abcd"), nullptr);
  EXPECT_EQ(list.find_index_by_name("a"), -1);
  EXPECT_EQ(list.find_by_name_and_hash("abc", hash_ansistring("abc")), &a);
  // The caller's hash is taken as given and not recomputed, so a wrong hash misses an entry whose
  // name is present.
  EXPECT_EQ(list.find_by_name_and_hash("abc", hash_ansistring("abc") + 1), nullptr);
  EXPECT_EQ(list.name_at(0), "abc");
  EXPECT_EQ(list.name_at(2), "");
  EXPECT_EQ(list.hash_at(1), hash_ansistring("ab"));
  EXPECT_EQ(list.item_at(1), &b);
  EXPECT_EQ(list.find_index_of_data(&c), 2);
  EXPECT_EQ(list.find_index_of_data(&d), -1);
}

TEST_F(HashList, DuplicatesAreFoundNewestFirst) {
  list.add_named("x", &a);
  list.add_named("y", &c);
  list.add_named("x", &b);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.find_by_name("x"), &b);
  // "x" falls in chain 5 of 8 and "y" in chain 6, so the successor of item 2 is item 0 and not its
  // neighbour in the array. New items go to the head of their chain, which is why the newest
  // duplicate wins.
  EXPECT_EQ(list.chain_successor(2), 0);  // the newer item leads to the older one
  list.delete_at(2);
  // Deletion has to leave the older duplicate reachable, although it stood behind the deleted item
  // in the same chain.
  EXPECT_EQ(list.find_by_name("x"), &a);
  EXPECT_EQ(list.find_by_name("y"), &c);
  EXPECT_EQ(list.remove_data(&a), 0);
  EXPECT_EQ(list.find_by_name("x"), nullptr);
  EXPECT_EQ(list.find_index_by_name("y"), 0);  // indices moved down
}

// An item added with null data takes an index and stores its name but is not linked into a chain.
// Access by index works while both lookups by name report a miss.
TEST_F(HashList, NilDataIsNeverFound) {
  list.add_named("n", nullptr);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.item_at(0), nullptr);
  EXPECT_EQ(list.name_at(0), "n");
  EXPECT_EQ(list.find_by_name("n"), nullptr);
  EXPECT_EQ(list.find_index_by_name("n"), -1);
}

// Setting data by index does not touch the chains. An item that was added as null stays unlinked
// until something rebuilds the table, and each entry below is one operation that does so.
TEST(HashListRebuild, DataSetLaterIsFoundOnlyAfterARebuild) {
  int a = 1, b = 2;
  const std::vector<std::pair<const char*, std::function<void(TKZHashList&)>>> rebuilds = {
      {"deletion", [](TKZHashList& l) { l.delete_at(1); }},
      {"drop_nil_entries", [](TKZHashList& l) { l.drop_nil_entries(); }},
      {"hash capacity change", [](TKZHashList& l) { l.resize_hash_capacity(64); }},
  };
  for (const auto& [what, rebuild] : rebuilds) {
    SCOPED_TRACE(what);
    TKZHashList list;
    list.add_named("n", nullptr);
    list.add_named("other", nullptr);
    list.set_item_at(0, &a);
    EXPECT_EQ(list.item_at(0), &a);
    // The item already holds its data here, yet the name lookup still misses because no chain
    // leads to it.
    EXPECT_EQ(list.find_by_name("n"), nullptr);
    rebuild(list);
    EXPECT_EQ(list.find_by_name("n"), &a);
  }
  // A linked item keeps its place in the chain while its data changes.
  TKZHashList list;
  list.add_named("k", &a);
  list.add_named("k", &b);
  // Both items were linked when they were added. Null data makes the lookup pass over an item
  // without unlinking it, so restoring the pointer further down makes it visible again with no
  // rebuild.
  list.set_item_at(1, nullptr);  // the newer one is skipped, the older one found
  EXPECT_EQ(list.find_by_name("k"), &a);
  list.set_item_at(0, nullptr);
  EXPECT_EQ(list.find_index_by_name("k"), -1);
  list.set_item_at(1, &b);
  EXPECT_EQ(list.find_index_by_name("k"), 1);
}

TEST(HashListCapacity, RoundsToThreeTimesAPowerOfTwo) {
  struct Case {
    std::int32_t asked, capacity, hash_capacity;
  };
  // The capacity is the smallest 3 * 2^n that holds the request, and the hash table gets the 2^n.
  // For 25, 24 is too small, so the result is 48 = 3 * 16 with 16 chains.
  const Case cases[] = {
      {1, 3, 1}, {2, 3, 1}, {3, 3, 1}, {4, 6, 2}, {7, 12, 4}, {24, 24, 8}, {25, 48, 16}, {49, 96, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    TKZHashList list;
    list.resize_capacity(c.asked);
    EXPECT_EQ(list.capacity(), c.capacity);
    EXPECT_EQ(list.hash_capacity(), c.hash_capacity);
    // Because the hash capacity is a power of two, capacity - 1 works as a bit mask that selects
    // the chain.
    EXPECT_EQ(list.hash_mask(), static_cast<std::uint32_t>(c.hash_capacity - 1));
    EXPECT_NE(list.items(), nullptr);
  }
  TKZHashList list;
  list.resize_capacity(25);
  // Zero is allowed because the list is empty. It releases the item array only.
  list.resize_capacity(0);
  EXPECT_EQ(list.capacity(), 0);
  EXPECT_EQ(list.items(), nullptr);
  EXPECT_EQ(list.hash_capacity(), 16);  // the table keeps its size
}

TEST(HashListCapacity, RejectsCapacitiesBelowTheCountOrTooLarge) {
  TKZHashList list;
  int v = 0;
  for (int i = 0; i < 7; ++i) list.add_named(numbered(i), &v);
  // The request is rounded before it is checked, and the message shows the rounded number: 5
  // becomes 6, which is still below the 7 stored items.
  EXPECT_EQ(list_error_of([&] { list.resize_capacity(5); }), "The maximum list capacity is reached (6)");
  EXPECT_EQ(list_error_of([&] { list.resize_capacity(0); }), "The maximum list capacity is reached (0)");
  EXPECT_EQ(list_error_of([&] { list.resize_capacity(-1); }), "The maximum list capacity is reached (-1)");
  // 134217727 lies above 3 * 2^25 = 100663296, so it rounds up to 3 * 2^26 = 201326592, which is
  // over the limit.
  EXPECT_EQ(list_error_of([&] { list.resize_capacity(134217727); }),
            "The maximum list capacity is reached (201326592)");
  // The rejected calls left the capacity as the first add had set it.
  EXPECT_EQ(list.capacity(), 24);
  list.resize_capacity(7);
  EXPECT_EQ(list.capacity(), 12);
  EXPECT_EQ(list.find_index_by_name(numbered(6)), 6);
}

TEST(HashListCapacity, GrowsByDoublingWithThreeItemsPerChain) {
  TKZHashList list;
  EXPECT_EQ(list.capacity(), 0);
  EXPECT_EQ(list.hash_capacity(), 1);
  std::vector<std::pair<int, int>> steps;
  // The vector has its full size from the start, so the element addresses given to the list stay
  // valid throughout the test.
  std::vector<int> values(200);
  for (int i = 0; i < 200; ++i) {
    list.add_named(numbered(i), &values[i]);
    // A pair is recorded only when the capacity changes, so the steps list each growth once,
    // starting with the jump from 0 to 24 at the first add.
    if (steps.empty() || steps.back().first != list.capacity())
      steps.emplace_back(list.capacity(), list.hash_capacity());
  }
  // A growth happens when the array is full, and the 193rd item causes the last one. The hash
  // capacity stays at a third of the item capacity, an average of at most three items per chain.
  const std::vector<std::pair<int, int>> expected = {{24, 8}, {48, 16}, {96, 32}, {192, 64}, {384, 128}};
  EXPECT_EQ(steps, expected);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(list.find_by_name(numbered(i)), &values[i]) << i;
}

TEST(HashListCapacity, HashCapacityMustBeAPositivePowerOfTwo) {
  TKZHashList list;
  int v = 0;
  list.add_named("kept", &v);
  EXPECT_EQ(list_error_of([&] { list.resize_hash_capacity(12); }),
            "The capacity has to be a power of 2, but is set to 12");
  // Zero and negative sizes are reported with the capacity message; the power of two message is
  // for positive sizes such as 12.
  EXPECT_EQ(list_error_of([&] { list.resize_hash_capacity(0); }), "The maximum list capacity is reached (0)");
  EXPECT_EQ(list_error_of([&] { list.resize_hash_capacity(-4); }), "The maximum list capacity is reached (-4)");
  EXPECT_EQ(list.hash_capacity(), 8);
  // One chain is the smallest table. The mask becomes 0, so each hash maps to chain 0 and lookups
  // turn into a walk over that chain.
  list.resize_hash_capacity(1);
  EXPECT_EQ(list.hash_mask(), 0u);
  EXPECT_EQ(list.find_by_name("kept"), &v);
}

TEST_F(HashList, ResizeCountAddsEmptyItemsAndChecksTheCount) {
  list.add_named("a", &a);
  // Thirty items do not fit in 24, so the capacity goes to the next step, 48. The new items have
  // null data and hash 0.
  list.resize_count(30);
  EXPECT_EQ(list.count(), 30);
  EXPECT_EQ(list.capacity(), 48);
  for (int i = 1; i < 30; ++i) {
    EXPECT_EQ(list.item_at(i), nullptr);
    EXPECT_EQ(list.hash_at(i), 0u);
  }
  EXPECT_EQ(list.find_by_name("a"), &a);
  EXPECT_EQ(list_error_of([&] { list.resize_count(-1); }), "List count too large (-1)");
  EXPECT_EQ(list_error_of([&] { list.resize_count(134217728); }), "List count too large (134217728)");
  // A refused count leaves the list as it was.
  EXPECT_EQ(list.count(), 30);
}

TEST_F(HashList, ResizeCountDownDropsTheCutItemsFromTheChains) {
  list.add_named("x", &a);
  list.add_named("x", &b);
  // The cut item 1 was the head of the chain for "x". If the chain still began there, the lookup
  // would start at an index beyond the count.
  list.resize_count(1);
  EXPECT_EQ(list.find_by_name("x"), &a);
  // This add reuses index 1, so a stale link to the old item 1 would show up as a wrong result or
  // an endless walk in the lookups that follow.
  list.add_named("x", &c);
  list.add_named("x", &d);
  EXPECT_EQ(list.find_by_name("x"), &d);
  list.delete_at(2);
  EXPECT_EQ(list.find_by_name("x"), &c);
  EXPECT_EQ(list.find_by_name("missing"), nullptr);
}

TEST(HashListNames, BufferHoldsShortStringsAndGrowsByTheRule) {
  TKZHashList list;
  int v = 0;
  std::vector<int> capacities;
  for (int i = 0; i < 45; ++i) {
    list.add_named("abcdefgh" + std::to_string(i % 10), &v);  // 10 bytes each
    if (capacities.empty() || capacities.back() != list.names_capacity())
      capacities.push_back(list.names_capacity());
  }
  // + 64 while below 256 bytes, then + a quarter + 64; never filled up.
  const std::vector<int> expected = {74, 148, 222, 296, 444, 629};
  EXPECT_EQ(capacities, expected);
  EXPECT_EQ(list.names_used(), 450);
  // The literals are split after "\x09" because a hex escape takes in every hex digit that
  // follows, and the letters a to f would become part of it.
  EXPECT_EQ(std::memcmp(list.names(), "\x09" "abcdefgh0" "\x09" "abcdefgh1", 20), 0);
}

TEST(HashListNames, EachNameIsLengthByteThenCharacters) {
  TKZHashList list;
  int v = 0;
  list.add_named("ab", &v);
  list.add_named("", &v);
  list.add_named("xyz", &v);
  EXPECT_EQ(list.names_used(), 3 + 1 + 4);
  EXPECT_EQ(list.names_capacity(), 0 + 3 + 64);
  // The stored bytes contain a zero for the empty name, so they are compared with memcmp and an
  // explicit length, not as a C string.
  EXPECT_EQ(std::memcmp(list.names(), "\x02" "ab" "\x00" "\x03" "xyz", 8), 0);
  // name_index is the offset of the length byte: 3 bytes for "ab" and 1 for the empty name put
  // "xyz" at 4.
  EXPECT_EQ(list.items()[2].name_index, 4);
  // Eight bytes are in use, so 7 is refused while exactly 8 is accepted.
  EXPECT_EQ(list_error_of([&] { list.resize_name_capacity(7); }), "The maximum list capacity is reached (7)");
  list.resize_name_capacity(8);
  EXPECT_EQ(list.names_capacity(), 8);
  EXPECT_EQ(list.name_at(2), "xyz");
}

TEST_F(HashList, RenameMovesTheItemToItsNewName) {
  list.add_named("old", &a);
  list.add_named("other", &b);
  std::int32_t used = list.names_used();
  // Renaming keeps the index and the data. The new name is appended to the buffer and the item is
  // relinked under its new hash.
  EXPECT_EQ(list.rename_item("old", "new"), 0);
  EXPECT_EQ(list.find_by_name("old"), nullptr);
  EXPECT_EQ(list.find_by_name("new"), &a);
  EXPECT_EQ(list.find_index_by_name("new"), 0);
  EXPECT_EQ(list.name_at(0), "new");
  EXPECT_EQ(list.hash_at(0), hash_ansistring("new"));
  EXPECT_EQ(list.names_used(), used + 4);  // the old bytes stay
  EXPECT_EQ(list.rename_item("old", "again"), -1);
  EXPECT_EQ(list.find_by_name("other"), &b);
}

TEST_F(HashList, RenameUnlinksFromAnyPlaceInTheChain) {
  list.add_named("p", &a);
  list.add_named("q", &b);
  list.add_named("r", &c);
  // With a single chain, each rename must unlink from a known position. A renamed item returns at
  // the head, so after the first rename the order is q2 -> r -> p, and "q2" is then the head case.
  list.resize_hash_capacity(1);  // one chain for all: r -> q -> p
  EXPECT_EQ(list.rename_item("q", "q2"), 1);  // middle
  EXPECT_EQ(list.rename_item("q2", "q3"), 1);  // head
  EXPECT_EQ(list.rename_item("p", "p2"), 0);   // tail
  EXPECT_EQ(list.find_by_name("p2"), &a);
  EXPECT_EQ(list.find_by_name("q3"), &b);
  EXPECT_EQ(list.find_by_name("r"), &c);
  for (const char* gone : {"p", "q", "q2"}) EXPECT_EQ(list.find_by_name(gone), nullptr) << gone;
  int length = 0;
  // Walking the raw chain to its -1 end proves that no item was lost or linked twice, which
  // lookups by name alone could miss.
  for (std::int32_t i = list.hash_table()[0]; i >= 0; i = list.chain_successor(i)) ++length;
  EXPECT_EQ(length, 3);
}

// The array is halved when its capacity is above 256 and the count falls below a quarter of it.
// For 384 the quarter is 96, so 96 items still keep the array and 95 shrink it.
TEST(HashListDelete, HalvesTheArrayOnlyAboveTwoHundredFiftySixItems) {
  TKZHashList list;
  std::vector<int> values(193);
  for (int i = 0; i < 193; ++i) list.add_named(numbered(i), &values[i]);
  EXPECT_EQ(list.capacity(), 384);
  while (list.count() > 96) list.delete_at(0);
  EXPECT_EQ(list.capacity(), 384);
  list.delete_at(0);
  EXPECT_EQ(list.capacity(), 192);
  // Shrinking the array leaves the hash table alone: 128 chains remain, although 192 items would
  // call for only 64.
  EXPECT_EQ(list.hash_capacity(), 128);
  EXPECT_EQ(list.find_by_name(numbered(192)), &values[192]);
  EXPECT_EQ(list.find_index_by_name(numbered(192)), 94);
  while (list.count() > 0) list.delete_at(list.count() - 1);
  // At 192 the capacity is no longer above 256, so even an empty list keeps the array.
  EXPECT_EQ(list.capacity(), 192);
}

TEST_F(HashList, ExtractAndRemoveByData) {
  list.add_named("a", &a);
  list.add_named("b", &b);
  EXPECT_EQ(list.extract_data(&a), &a);
  // A second extraction finds nothing and returns null, whereas remove_data reports a miss as -1.
  EXPECT_EQ(list.extract_data(&a), nullptr);
  EXPECT_EQ(list.remove_data(&c), -1);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.find_index_by_name("b"), 0);
}

TEST(HashListPacking, DropNilEntriesKeepsOrderAndTrimsBothBuffers) {
  TKZHashList list;
  std::vector<int> values(30);
  // Items 0, 6, 12, 18 and 24 carry data; the other 25 are null.
  for (int i = 0; i < 30; ++i) list.add_named(numbered(i), i % 6 == 0 ? &values[i] : nullptr);
  std::int32_t used = list.names_used();
  list.drop_nil_entries();
  EXPECT_EQ(list.count(), 5);
  EXPECT_EQ(list.capacity(), 6);
  // The item array shrinks to 6 for the five survivors, but the table keeps the 16 chains it had
  // reached with 30 items.
  EXPECT_EQ(list.hash_capacity(), 16);
  EXPECT_EQ(list.names_used(), used);  // trimmed, not compacted
  // The names of dropped items stay in the buffer, so the used size is still 30 * 9 = 270 bytes.
  // Only the spare room behind them is given back.
  EXPECT_EQ(list.names_capacity(), used);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(list.name_at(k).view(), numbered(6 * k));
    EXPECT_EQ(list.find_index_by_name(numbered(6 * k)), k);
  }
  int extra = 0;
  list.add_named("extra", &extra);
  EXPECT_EQ(list.find_by_name("extra"), &extra);
  // The trimmed buffer has no room left, so this add must grow it: 270 + 6 + 67 + 64 = 407.
  EXPECT_EQ(list.names_capacity(), used + 6 + used / 4 + 64);  // 270 bytes: above 256

  TKZHashList empty;
  empty.add_named("gone", nullptr);
  empty.drop_nil_entries();
  EXPECT_EQ(empty.count(), 0);
  EXPECT_EQ(empty.items(), nullptr);
  EXPECT_EQ(empty.names_capacity(), 5);  // the dropped name stays
}

TEST_F(HashList, ClearAllReleasesEverythingAndTheListStaysUsable) {
  for (int i = 0; i < 30; ++i) list.add_named(numbered(i), &a);
  list.clear_all();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.capacity(), 0);
  EXPECT_EQ(list.items(), nullptr);
  // Unlike resize_capacity(0), clearing also takes the table back to one empty chain, marked by
  // -1.
  EXPECT_EQ(list.hash_capacity(), 1);
  EXPECT_EQ(list.hash_table()[0], -1);
  EXPECT_EQ(list.names(), nullptr);
  EXPECT_EQ(list.names_used(), 0);
  EXPECT_EQ(list.names_capacity(), 0);
  EXPECT_EQ(list.find_by_name(numbered(0)), nullptr);
  list.add_named("again", &b);
  EXPECT_EQ(list.find_by_name("again"), &b);
  EXPECT_EQ(list.capacity(), 24);
}

TEST_F(HashList, IndexErrorsNameTheIndex) {
  list.add_named("a", &a);
  list.add_named("b", &b);
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"List index exceeds bounds (-1)", [&] { list.item_at(-1); }},
      {"List index exceeds bounds (2)", [&] { list.item_at(2); }},
      {"List index exceeds bounds (2)", [&] { list.set_item_at(2, &c); }},
      {"List index exceeds bounds (5)", [&] { list.name_at(5); }},
      {"List index exceeds bounds (-1)", [&] { list.hash_at(-1); }},
      {"List index exceeds bounds (2)", [&] { list.delete_at(2); }},
  };
  for (const auto& [text, action] : cases) EXPECT_EQ(list_error_of(action), text);
  EXPECT_EQ(list.count(), 2);
  // chain_successor answers -1 for an index out of range and does not raise, so -1 can mean either
  // a bad index or the end of a chain.
  EXPECT_EQ(list.chain_successor(-1), -1);
  EXPECT_EQ(list.chain_successor(2), -1);
}

namespace {

// Records what a visit passes and appends one item while visiting the first.
struct VisitRecorder {
  TKZHashList* list = nullptr;
  std::vector<void*> seen;
  int added = 0;
  void record(void* data, void* arg) {
    EXPECT_EQ(arg, this);
    seen.push_back(data);
    // The size check limits this to one append. Without it, a visit that includes added items
    // would keep feeding itself and never end.
    if (seen.size() == 1) list->add_named("added", &added);
  }
};

// The recorder travels in arg here, because a plain function has no object bound to it.
void record_statically(void* data, void* arg) { static_cast<VisitRecorder*>(arg)->record(data, arg); }

}  // namespace

// The plain visits stop at the count they started with, while the "including added" ones follow
// the count as it grows. Both pass over null data.
TEST(HashListVisit, SkipsNilAndSeesAddedItemsOnlyWhenAsked) {
  using Visit = std::function<void(TKZHashList&, VisitRecorder&)>;
  struct Case {
    const char* name;
    Visit visit;
    bool sees_added;
  };
  const Case cases[] = {
      {"method",
       [](TKZHashList& l, VisitRecorder& r) {
         l.visit_with_method(THashListCallback::bind<&VisitRecorder::record>(&r), &r);
       },
       false},
      {"procedure", [](TKZHashList& l, VisitRecorder& r) { l.visit_with_procedure(record_statically, &r); }, false},
      {"method including added",
       [](TKZHashList& l, VisitRecorder& r) {
         l.visit_including_added_with_method(THashListCallback::bind<&VisitRecorder::record>(&r), &r);
       },
       true},
      {"procedure including added",
       [](TKZHashList& l, VisitRecorder& r) { l.visit_including_added(record_statically, &r); }, true},
  };
  int a = 1, b = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKZHashList list;
    VisitRecorder recorder;
    recorder.list = &list;
    list.add_named("a", &a);
    list.add_named("nil", nullptr);
    list.add_named("b", &b);
    c.visit(list, recorder);
    std::vector<void*> expected = {&a, &b};
    // The appended entry has the address of recorder.added as its data, so that pointer comes last
    // when the visit reaches it.
    if (c.sees_added) expected.push_back(&recorder.added);
    EXPECT_EQ(recorder.seen, expected);
    // The item was appended in each case, including those where the visit did not see it.
    EXPECT_EQ(list.count(), 4);
  }
}

TEST(HashListStatistics, WritesFiveLines) {
  TKZHashList empty;
  testing::internal::CaptureStdout();
  // An empty list still has one chain, so a deviation divided by size - 1 would be 0 / 0. The
  // expected output is 0.0000.
  empty.show_statistics();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "HashSize   : 1\n"
            "HashMean   : 0.0000\n"
            "HashStdDev : 0.0000\n"
            "ListSize   : 0/0\n"
            "StringSize : 0/0\n");

  // With 8 chains, a and i share chain 6 and b has chain 7.
  TKZHashList list;
  int v = 0;
  list.add_named("a", &v);
  list.add_named("b", &v);
  list.add_named("i", &v);
  testing::internal::CaptureStdout();
  // Chain lengths are 2, 1 and six zeros, so the mean is 3 / 8 = 0.375. The deviation divides by
  // 7, not 8: sqrt((5 - 9 / 8) / 7) = 0.7440. The three names take 2 bytes each, in a buffer of 0
  // + 2 + 64 = 66.
  list.show_statistics();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "HashSize   : 8\n"
            "HashMean   : 0.3750\n"
            "HashStdDev : 0.7440\n"
            "ListSize   : 3/24\n"
            "StringSize : 6/66\n");
}

// ---------------------------------------------------------------------------
// Hash objects and hash object lists

namespace {

// Shared by the tests of this section and raised by each TCountedObject destructor. A test that
// reads it has to reset it first.
int objects_destroyed = 0;

class TCountedObject : public TKZHashObject {
  QXC_CLASS(TCountedObject, TKZHashObject)
  using TKZHashObject::TKZHashObject;
  ~TCountedObject() override { ++objects_destroyed; }
};

// Adds no behaviour. It exists so that a class search can tell an exact match from a derived one.
class TDerivedObject : public TCountedObject {
  QXC_CLASS(TDerivedObject, TCountedObject)
  using TCountedObject::TCountedObject;
};

}  // namespace

TEST(HashObject, DetachedObjectHasNoName) {
  TKZHashObject* obj = TKZHashObject::construct_detached();
  EXPECT_EQ(obj->owner(), nullptr);
  EXPECT_EQ(obj->name_index(), -1);
  EXPECT_EQ(obj->name_text(), "");
  // Without an owner there is no stored hash to read, so the result has all bits set.
  EXPECT_EQ(obj->name_hash(), 0xFFFFFFFFu);
  free_object(obj);
}

TEST(HashObject, ReadsItsNameFromTheOwnersBuffer) {
  TKZHashObjectList list(true);
  // This entry fills 6 bytes and index 0, which gives the next object a name index and a list
  // index that differ from zero and from each other.
  list.add_named("first", nullptr);
  TKZHashObject* obj = TKZHashObject::construct_in_list(&list, "Name");
  EXPECT_EQ(obj->owner(), &list);
  EXPECT_EQ(obj->name_index(), 6);
  EXPECT_EQ(obj->name_text(), "Name");
  EXPECT_EQ(obj->name_hash(), hash_ansistring("Name"));
  EXPECT_EQ(list.find_by_name("Name"), obj);
  EXPECT_EQ(list.find_index(obj), 1);
  EXPECT_EQ(list.item_count(), 2);
  EXPECT_EQ(list.capacity(), 24);

  // The object asks its owner to rename it and returns its list index, so the list lookup and the
  // object's own name stay in step.
  EXPECT_EQ(obj->rename_to("Other"), 1);
  EXPECT_EQ(obj->name_text(), "Other");
  EXPECT_EQ(obj->name_hash(), hash_ansistring("Other"));
  EXPECT_EQ(list.find_by_name("Name"), nullptr);
  EXPECT_EQ(list.find_by_name("Other"), obj);
  EXPECT_EQ(list.rename_item("Name", "x"), -1);
  TKZHashObject detached;
  // A detached object has no list to be renamed in, which is reported as -1.
  EXPECT_EQ(detached.rename_to("y"), -1);
}

TEST(HashObject, AddToOtherListKeepsTheFirstListing) {
  TKZHashObjectList first(true);
  // Only the first list owns its objects. The shared object sits in both lists, and two owning
  // lists would each free it.
  TKZHashObjectList second(false);
  second.add_named("padding", nullptr);
  TKZHashObject* obj = TKZHashObject::construct_in_list(&first, "shared");
  obj->add_to_other_list(&second);
  EXPECT_EQ(obj->owner(), &second);
  // "padding" takes 8 bytes in the second buffer, so this offset proves that the object now refers
  // to the second list's buffer and not to the first one's.
  EXPECT_EQ(obj->name_index(), 8);
  EXPECT_EQ(obj->name_text(), "shared");
  EXPECT_EQ(first.find_by_name("shared"), obj);
  EXPECT_EQ(second.find_by_name("shared"), obj);
  EXPECT_EQ(second.find_index_by_name("shared"), 1);

  TKZHashObject* moved = TKZHashObject::construct_detached();
  // Besides setting the owner, this enters the object in the list, so the owning list frees it at
  // the end.
  moved->change_owner_and_name(&first, "moved");
  EXPECT_EQ(first.find_by_name("moved"), moved);
  EXPECT_EQ(moved->name_text(), "moved");
}

TEST(HashObjectList, FreesObjectsOnlyWhenOwning) {
  for (bool owning : {true, false}) {
    SCOPED_TRACE(owning);
    // The counter is global and the loop runs twice, so each round must start from zero.
    objects_destroyed = 0;
    std::vector<TCountedObject*> objs;
    {
      TKZHashObjectList list(owning);
      for (int i = 0; i < 7; ++i) objs.push_back(create<TCountedObject>(&list, numbered(i)));
      TCountedObject* spare = create<TCountedObject>();

      list.delete_at(0);  // objs[0]
      EXPECT_EQ(list.remove_object(objs[1]), 0);
      EXPECT_EQ(list.remove_object(objs[1]), -1);
      // Extraction hands the object back to the caller even when the list owns its items. The test
      // frees it itself after the block.
      EXPECT_EQ(list.extract_pointer(objs[2]), objs[2]);  // never freed
      EXPECT_EQ(list.extract_pointer(objs[2]), nullptr);
      EXPECT_EQ(objects_destroyed, owning ? 2 : 0);

      list.set_item_at(0, spare);  // replaces objs[3]
      EXPECT_EQ(objects_destroyed, owning ? 3 : 0);
      // Storing the same pointer again must not free it, or the list would be left holding a
      // destroyed object.
      list.set_item_at(0, spare);  // the same object again is kept
      EXPECT_EQ(objects_destroyed, owning ? 3 : 0);
      EXPECT_EQ(list.item_at(0), spare);
      EXPECT_EQ(list.find_by_name(numbered(3)), spare);  // the data changed, the name did not

      list.clear_all();  // spare, objs[4] to objs[6]
      EXPECT_EQ(objects_destroyed, owning ? 7 : 0);
      EXPECT_EQ(list.item_count(), 0);
      objs.push_back(create<TCountedObject>(&list, "last"));  // left to the destructor
      if (!owning) free_object(spare);
    }
    // Owning: two removed, one replaced, four cleared and one freed by the list destructor make 8.
    // Not owning: only the spare, freed by hand, has been counted.
    EXPECT_EQ(objects_destroyed, owning ? 8 : 1);
    free_object(objs[2]);
    if (!owning)
      for (int i : {0, 1, 3, 4, 5, 6, 7}) free_object(objs[i]);
  }
}

TEST(HashObjectList, FindInstanceOfExactOrDerived) {
  TKZHashObjectList list(true);
  TKZHashObject::construct_in_list(&list, "plain");
  create<TDerivedObject>(&list, "derived");
  list.add_named("nil", nullptr);
  create<TCountedObject>(&list, "counted");
  struct Case {
    const TClassInfo* cls;
    bool exact;
    std::int32_t start, found;
  };
  // The list holds a plain object at 0, a derived one at 1, null at 2 and a counted one at 3. An
  // exact search for TCountedObject passes over index 1 and finds 3, while the other kind accepts
  // 1. Starting at 4, the item count, finds nothing.
  const Case cases[] = {
      {TCountedObject::static_class(), true, 0, 3},  {TCountedObject::static_class(), false, 0, 1},
      {TCountedObject::static_class(), false, 2, 3}, {TDerivedObject::static_class(), true, 2, -1},
      {TKZHashObject::static_class(), false, 0, 0},  {TKZHashObject::static_class(), true, 1, -1},
      {TObject::static_class(), false, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls->name) + (c.exact ? " exact from " : " from ") + std::to_string(c.start));
    EXPECT_EQ(list.find_instance_of(c.cls, c.exact, c.start), c.found);
  }
}

namespace {

struct ObjectVisitRecorder {
  std::vector<TObject*> seen;
  void record(TObject* obj, void*) { seen.push_back(obj); }
};

void record_object(TObject* obj, void* arg) { static_cast<ObjectVisitRecorder*>(arg)->seen.push_back(obj); }

}  // namespace

TEST(HashObjectList, VisitsPassTheObjects) {
  TKZHashObjectList list(true);
  TKZHashObject* a = TKZHashObject::construct_in_list(&list, "a");
  list.add_named("nil", nullptr);
  TKZHashObject* b = TKZHashObject::construct_in_list(&list, "b");
  const std::vector<TObject*> expected = {a, b};
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(which);
    ObjectVisitRecorder r;
    // The callback is bound to this round's recorder, so it is made anew inside the loop. That is
    // also why the method visits can pass null as their argument.
    auto m = THashObjectListCallback::bind<&ObjectVisitRecorder::record>(&r);
    switch (which) {
      case 0: list.visit_with_method(m, nullptr); break;
      case 1: list.visit_with_procedure(record_object, &r); break;
      case 2: list.visit_including_added_with_method(m, nullptr); break;
      default: list.visit_including_added(record_object, &r); break;
    }
    // Nothing is added during these visits, so the four variants must agree.
    EXPECT_EQ(r.seen, expected);
  }
  list.drop_nil_entries();
  EXPECT_EQ(list.item_count(), 2);
  // Dropping the null entry moves b from index 2 to 1.
  EXPECT_EQ(list.find_index(b), 1);
  EXPECT_EQ(list.chain_successor(5), -1);
  EXPECT_EQ(list.name_at(1), "b");
  EXPECT_EQ(list.hash_at(0), hash_ansistring("a"));
  EXPECT_EQ(list.find_by_name_and_hash("b", hash_ansistring("b")), b);
}
