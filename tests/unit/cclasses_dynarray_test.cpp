// Tests of the block-chained dynamic array, the hash sets (plain, tagged and
// with enlarged entry records) and the bit set.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/classes/cclasses.h"
#include "driver/classes/cstreams.h"

using namespace qxc;

namespace {

// ---------------------------------------------------------------------------
// Dynamic array helpers

std::vector<std::uint32_t> block_sizes(const tdynamicarray& a) {
  std::vector<std::uint32_t> sizes;
  for (const tdynamicblock* b = a.first_block; b != nullptr; b = b->next) sizes.push_back(b->size);
  return sizes;
}

std::size_t block_count(const tdynamicarray& a) { return block_sizes(a).size(); }

// The chain invariants: contiguous blocks, every block before the last fully
// used, no block used beyond its size, the position inside its block.
::testing::AssertionResult chain_is_sound(const tdynamicarray& a) {
  std::uint32_t expected_pos = 0;
  bool position_block_seen = false;
  for (const tdynamicblock* b = a.first_block; b != nullptr; b = b->next) {
    if (b->pos != expected_pos) return ::testing::AssertionFailure() << "block at " << b->pos << " expected at " << expected_pos;
    if (b->used > b->size) return ::testing::AssertionFailure() << "block at " << b->pos << " used " << b->used << " of " << b->size;
    if (b->next != nullptr && b->used != b->size)
      return ::testing::AssertionFailure() << "inner block at " << b->pos << " not fully used";
    if (b->next == nullptr && b != a.last_block) return ::testing::AssertionFailure() << "last_block is not the chain's end";
    if (b == a.position_block) {
      position_block_seen = true;
      if (a.position < b->pos || a.position > b->pos + b->size)
        return ::testing::AssertionFailure() << "position " << a.position << " outside its block at " << b->pos;
    }
    expected_pos += b->size;
  }
  if (!position_block_seen) return ::testing::AssertionFailure() << "position_block not in the chain";
  return ::testing::AssertionSuccess();
}

std::vector<unsigned char> pattern(std::size_t n, unsigned seed = 3) {
  std::vector<unsigned char> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 7 + seed);
  return v;
}

std::vector<unsigned char> read_all(tdynamicarray& a) {
  std::vector<unsigned char> v(a.total_size() + 16);
  a.seek_to(0);
  v.resize(a.read_bytes(v.data(), static_cast<std::uint32_t>(v.size())));
  return v;
}

// Fills blocks exactly to their ends until the chain has n blocks.
void grow_to_blocks(tdynamicarray& a, std::size_t n) {
  std::vector<unsigned char> zeros(1 << 16);
  for (int guard = 0; guard < 1000 && block_count(a) < n; ++guard) {
    std::uint32_t room = a.position_block->size - (a.position - a.position_block->pos);
    a.write_bytes(zeros.data(), room);
  }
}

// A stream over a memory stream that records the counts asked for, and can
// deliver fewer bytes than asked or refuse writes.
class ProbeStream : public TCStream {
  QXC_CLASS(ProbeStream, TCStream)

  std::int32_t read_into(void* buffer, std::int32_t count) override {
    asks.push_back(count);
    return inner.read_into(buffer, std::min(count, read_limit_per_call));
  }
  std::int32_t write_from(const void* buffer, std::int32_t count) override {
    ++write_calls;
    std::int32_t n = std::min(count, write_budget);
    write_budget -= n;
    return inner.write_from(buffer, n);
  }
  std::int32_t seek_to_offset(std::int32_t offset, std::int32_t origin) override {
    return inner.seek_to_offset(offset, origin);
  }

  TCMemoryStream inner;
  std::vector<std::int32_t> asks;
  std::int32_t read_limit_per_call = INT32_MAX;
  std::int32_t write_budget = INT32_MAX;
  int write_calls = 0;
};

// ---------------------------------------------------------------------------
// Hash set helpers

int destroyed = 0;

class TCounted : public TObject {
  QXC_CLASS(TCounted, TObject)
  ~TCounted() override { ++destroyed; }
};

// n distinct keys whose name hashes agree in the bits of mask.
std::vector<std::string> colliding_keys(std::size_t n, std::uint32_t mask) {
  std::map<std::uint32_t, std::vector<std::string>> by_bucket;
  for (int i = 0;; ++i) {
    std::string k = std::string("c").append(std::to_string(i));
    auto& v = by_bucket[hash_ansistring(k) & mask];
    v.push_back(k);
    if (v.size() == n) return v;
  }
}

THashSetItem* insert(THashSet& set, const std::string& key) {
  return set.look_up_or_insert(key.data(), static_cast<std::int32_t>(key.size()));
}

THashSetItem* find(THashSet& set, const std::string& key) {
  return set.look_up_entry(key.data(), static_cast<std::int32_t>(key.size()));
}

// Position of an entry in its bucket's chain, -1 when absent.
int chain_index(const THashSet& set, const THashSetItem* e) {
  int i = 0;
  for (const THashSetItem* p = set.buckets[e->hash_value & (set.bucket_count - 1)]; p != nullptr; p = p->next, ++i)
    if (p == e) return i;
  return -1;
}

// A descendant whose entry records carry more than the tagged record.
struct TWideItem : TTagHashSetItem {
  std::uint64_t extra[4];
};

int wide_disposed = 0;

class TWideSet : public TTagHashSet {
  QXC_CLASS(TWideSet, TTagHashSet)
  using TTagHashSet::TTagHashSet;

  void dispose_entry(THashSetItem* entry) const override {
    ++wide_disposed;
    TTagHashSet::dispose_entry(entry);
  }
  std::size_t entry_record_size() const override { return sizeof(TWideItem); }
};

}  // namespace

// ---------------------------------------------------------------------------
// tdynamicarray

TEST(DynamicArray, BlockSizesFollowTheTargetLayout) {
  struct Case {
    std::uint32_t block_size;
    std::vector<std::uint32_t> sizes_64bit;
    std::vector<std::uint32_t> sizes_i386;
  };
  const Case cases[] = {
      {4096, {64, 128, 192, 256, 384, 544, 736, 992, 1312, 1696}, {28, 60, 92, 124, 156, 188, 220, 252, 348, 476}},
      {300, {64, 128, 192, 256, 304, 304}, {28, 60, 92, 124, 156, 188, 220, 252, 300, 300}},
      // The largest block is at least eight pointers.
      {0, {64, 64, 64}, {28, 28, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block_size);
    const auto& expected = build_is_64bit ? c.sizes_64bit : c.sizes_i386;
    tdynamicarray a(c.block_size);
    EXPECT_EQ(a.total_size(), 0u);
    EXPECT_EQ(block_sizes(a), std::vector<std::uint32_t>{expected[0]});
    grow_to_blocks(a, expected.size());
    EXPECT_EQ(block_sizes(a), expected);
    EXPECT_TRUE(chain_is_sound(a));
  }
}

TEST(DynamicArray, WriteEndingAtABlockEndAddsTheNextBlock) {
  tdynamicarray probe(4096);
  const std::uint32_t first = probe.first_block->size;
  const struct {
    std::uint32_t length;
    std::size_t blocks;
  } cases[] = {{first - 1, 1}, {first, 2}, {first + 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    tdynamicarray a(4096);
    auto data = pattern(c.length);
    a.write_bytes(data.data(), c.length);
    EXPECT_EQ(block_count(a), c.blocks);
    EXPECT_EQ(a.total_size(), c.length);
    EXPECT_EQ(a.position, c.length);
    EXPECT_TRUE(chain_is_sound(a));
    EXPECT_EQ(read_all(a), data);
  }
}

TEST(DynamicArray, UnevenWritesAndReadsAcrossBlocks) {
  tdynamicarray a(256);
  auto data = pattern(3000);
  for (std::size_t done = 0, step = 1; done < data.size(); done += step, step = step * 3 % 97 + 1)
    a.write_bytes(data.data() + done, static_cast<std::uint32_t>(std::min(step, data.size() - done)));
  a.write_shortstring(shortstring("tail"));
  EXPECT_EQ(a.total_size(), 3004u);
  EXPECT_TRUE(chain_is_sound(a));

  a.seek_to(0);
  std::vector<unsigned char> back;
  unsigned char buf[200];
  for (std::uint32_t step = 5;; step = step * 5 % 193 + 1) {
    std::uint32_t n = a.read_bytes(buf, step);
    back.insert(back.end(), buf, buf + n);
    if (n < step) break;
  }
  data.insert(data.end(), {'t', 'a', 'i', 'l'});
  EXPECT_EQ(back, data);
  EXPECT_EQ(a.read_bytes(buf, 10), 0u);
}

TEST(DynamicArray, SeekBeyondTheEndReadsZeros) {
  tdynamicarray probe(4096);
  const std::uint32_t first = probe.first_block->size;
  probe.seek_to(first);
  const std::uint32_t second = probe.first_block->next->size;
  // Offsets inside a later block, at the exact end of the first block and at
  // the exact end of the second.
  for (std::uint32_t offset : {1000u, first, first + second, 0u}) {
    SCOPED_TRACE(offset);
    tdynamicarray a(4096);
    a.seek_to(offset);
    EXPECT_EQ(a.total_size(), offset);
    EXPECT_TRUE(chain_is_sound(a));
    const unsigned char mark = 0xAB;
    a.write_bytes(&mark, 1);
    EXPECT_EQ(a.total_size(), offset + 1);
    EXPECT_TRUE(chain_is_sound(a));
    std::vector<unsigned char> expected(offset, 0);
    expected.push_back(mark);
    EXPECT_EQ(read_all(a), expected);
    unsigned char buf[4];
    EXPECT_EQ(a.read_bytes(buf, 4), 0u);
  }
}

TEST(DynamicArray, SeekBackOverwritesWithoutGrowing) {
  tdynamicarray a(4096);
  auto data = pattern(500);
  a.write_bytes(data.data(), 500);
  const std::uint32_t first = a.first_block->size;
  const unsigned char ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // Across the first block boundary, then back into the first block from a later one.
  for (std::uint32_t offset : {first - 2, 400u, 10u}) {
    a.seek_to(offset);
    a.write_bytes(ff, 4);
    std::fill_n(data.begin() + offset, 4, 0xFF);
  }
  EXPECT_EQ(a.total_size(), 500u);
  EXPECT_TRUE(chain_is_sound(a));
  EXPECT_EQ(read_all(a), data);
}

TEST(DynamicArray, PadToMultiple) {
  const struct {
    std::uint32_t start, n, end;
  } cases[] = {{20, 16, 32}, {32, 16, 32}, {0, 8, 0}, {1, 1, 1}, {5, 3, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " to " << c.n);
    tdynamicarray a(4096);
    std::vector<unsigned char> expected(c.start, 0x11);
    a.write_bytes(expected.data(), c.start);
    a.pad_to_multiple(c.n);
    EXPECT_EQ(a.position, c.end);
    EXPECT_EQ(a.total_size(), c.end);
    expected.resize(c.end, 0);
    EXPECT_EQ(read_all(a), expected);
  }
  tdynamicarray a(4096);
  EXPECT_THROW(a.pad_to_multiple(0), EDivByZero);
}

TEST(DynamicArray, PadFillsTheBlockAndCountsTheRestInANewOne) {
  tdynamicarray a(4096);
  const std::uint32_t first = a.first_block->size;
  std::vector<unsigned char> ones(first - 4, 0x11);
  a.write_bytes(ones.data(), first - 4);
  a.pad_to_multiple(2 * first);
  ASSERT_EQ(block_count(a), 2u);
  EXPECT_EQ(a.first_block->used, first);
  EXPECT_EQ(a.last_block->used, first);
  EXPECT_EQ(a.position_block, a.last_block);
  EXPECT_EQ(a.position, 2 * first);
  EXPECT_TRUE(chain_is_sound(a));
  const unsigned char mark = 0x5A;
  a.write_bytes(&mark, 1);
  ones.resize(2 * first, 0);
  ones.push_back(mark);
  EXPECT_EQ(read_all(a), ones);
}

TEST(DynamicArray, PadLargerThanTheNextBlockSpansSeveralBlocks) {
  tdynamicarray a(4096);
  std::vector<unsigned char> expected(60, 0x11);
  a.write_bytes(expected.data(), 60);
  a.pad_to_multiple(4096);
  EXPECT_EQ(a.position, 4096u);
  EXPECT_EQ(a.total_size(), 4096u);
  EXPECT_GT(block_count(a), 2u);
  EXPECT_TRUE(chain_is_sound(a));
  const unsigned char mark = 0x5A;
  a.write_bytes(&mark, 1);
  expected.resize(4096, 0);
  expected.push_back(mark);
  EXPECT_EQ(read_all(a), expected);
}

TEST(DynamicArray, ResetKeepsTheReachedBlockSize) {
  tdynamicarray a(1024);
  auto data = pattern(100);
  while (a.current_block_size < 1024) a.write_bytes(data.data(), 100);
  a.write_bytes(data.data(), 100);
  a.reset_contents();
  EXPECT_EQ(block_sizes(a), std::vector<std::uint32_t>{build_is_64bit ? 1024u : 1020u});
  EXPECT_EQ(a.current_block_size, 1024u);
  EXPECT_EQ(a.total_size(), 0u);
  EXPECT_EQ(a.position, 0u);
  EXPECT_EQ(a.position_block, a.first_block);
  unsigned char buf[4];
  EXPECT_EQ(a.read_bytes(buf, 4), 0u);
  a.write_bytes(data.data(), 100);
  EXPECT_EQ(read_all(a), data);
}

TEST(DynamicArray, StreamRoundTrip) {
  tdynamicarray a(4096);
  auto data = pattern(1000);
  a.write_bytes(data.data(), 1000);

  TCMemoryStream ms;
  a.write_to_stream(ms);
  EXPECT_EQ(stream_error, 0);
  EXPECT_EQ(ms.seek_to_offset(0, 2), 1000);
  std::vector<unsigned char> written(1000);
  ms.seek_to_offset(0, 0);
  ms.read_buffer(written.data(), 1000);
  EXPECT_EQ(stream_error, 0);
  EXPECT_EQ(written, data);

  for (std::uint32_t max_length : {5000u, 1000u, 300u}) {
    SCOPED_TRACE(max_length);
    ms.seek_to_offset(0, 0);
    tdynamicarray b(4096);
    b.read_from_stream(ms, max_length);
    std::uint32_t expected_size = std::min(max_length, 1000u);
    EXPECT_EQ(b.total_size(), expected_size);
    EXPECT_EQ(b.position, 0u);
    EXPECT_TRUE(chain_is_sound(b));
    EXPECT_EQ(read_all(b), std::vector<unsigned char>(data.begin(), data.begin() + expected_size));
  }
}

TEST(DynamicArray, ReadFromStreamAsksForTheRoomOfEachBlock) {
  ProbeStream s;
  auto data = pattern(1000);
  s.inner.write_buffer(data.data(), 1000);
  s.inner.seek_to_offset(0, 0);

  // Appends after the bytes already there, one block's room at a time,
  // until the stream runs dry.
  tdynamicarray a(4096);
  a.write_bytes(data.data(), 10);
  a.seek_to(0);
  a.read_from_stream(s, 100000);
  auto sizes = block_sizes(a);
  ASSERT_GE(s.asks.size(), 2u);
  EXPECT_EQ(s.asks[0], static_cast<std::int32_t>(sizes[0] - 10));
  for (std::size_t i = 1; i < s.asks.size(); ++i) EXPECT_EQ(s.asks[i], static_cast<std::int32_t>(sizes[i])) << i;
  EXPECT_EQ(a.total_size(), 1010u);
  EXPECT_EQ(a.position, 0u);
  EXPECT_EQ(a.position_block, a.first_block);
  EXPECT_TRUE(chain_is_sound(a));

  // The allowed length bounds what is taken from the stream.
  s.inner.seek_to_offset(0, 0);
  s.asks.clear();
  tdynamicarray b(4096);
  b.read_from_stream(s, 100);
  std::int32_t asked = 0;
  for (std::int32_t n : s.asks) asked += n;
  EXPECT_EQ(asked, 100);
  EXPECT_EQ(s.inner.seek_to_offset(0, 1), 100);
  EXPECT_EQ(b.total_size(), 100u);

  // A short delivery ends the transfer.
  s.inner.seek_to_offset(0, 0);
  s.asks.clear();
  s.read_limit_per_call = 10;
  tdynamicarray c(4096);
  c.read_from_stream(s, 1000);
  EXPECT_EQ(s.asks.size(), 1u);
  EXPECT_EQ(c.total_size(), 10u);
}

TEST(DynamicArray, WriteToStreamStopsAtAFailedWrite) {
  tdynamicarray a(4096);
  grow_to_blocks(a, 4);
  ProbeStream s;
  s.write_budget = static_cast<std::int32_t>(a.first_block->size + 1);
  a.write_to_stream(s);
  EXPECT_EQ(stream_error, 103);
  EXPECT_EQ(s.write_calls, 2);
  stream_error = 0;
}

// ---------------------------------------------------------------------------
// THashSet and TTagHashSet

TEST(HashSet, BucketCountIsAPowerOfTwoOfAtLeast64) {
  const struct {
    std::uint32_t initial, buckets;
  } cases[] = {{0, 64}, {64, 64}, {65, 128}, {100, 128}, {1000, 1024}};
  for (const auto& c : cases) {
    THashSet* set = create<THashSet>(c.initial, false, false);
    EXPECT_EQ(set->bucket_count, c.buckets) << c.initial;
    free_object(set);
  }
}

TEST(HashSet, GrowsWhenBucketsAreFewerThanEntriesBeforeAnInsertion) {
  THashSet* set = create<THashSet>(100, true, false);
  std::vector<std::string> keys;
  for (int i = 0; i < 130; ++i) keys.push_back("key" + std::to_string(i));
  for (int i = 0; i < 129; ++i) insert(*set, keys[i]);
  EXPECT_EQ(set->count, 129u);
  EXPECT_EQ(set->bucket_count, 128u);
  // A look-up that finds its key never resizes.
  insert(*set, keys[0]);
  EXPECT_EQ(set->bucket_count, 128u);
  insert(*set, keys[129]);
  EXPECT_EQ(set->count, 130u);
  EXPECT_EQ(set->bucket_count, 256u);
  for (const auto& k : keys) EXPECT_NE(find(*set, k), nullptr) << k;
  free_object(set);
}

TEST(HashSet, ResizeReversesChainOrder) {
  auto pair = colliding_keys(2, 127);
  THashSet* set = create<THashSet>(64, true, false);
  THashSetItem* a = insert(*set, pair[0]);
  THashSetItem* b = insert(*set, pair[1]);
  EXPECT_LT(chain_index(*set, a), chain_index(*set, b));
  for (int i = 0; set->count < 66; ++i) insert(*set, std::string("f").append(std::to_string(i)));
  ASSERT_EQ(set->bucket_count, 128u);
  EXPECT_GT(chain_index(*set, a), chain_index(*set, b));
  free_object(set);
}

TEST(HashSet, LookUpAndInsert) {
  THashSet* set = create<THashSet>(64, true, false);
  EXPECT_EQ(find(*set, "abc"), nullptr);
  EXPECT_EQ(set->count, 0u);

  bool found = true;
  THashSetItem* e = set->look_up_or_insert_reporting("abc", 3, found);
  EXPECT_FALSE(found);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->data, nullptr);
  EXPECT_EQ(e->key_length, 3);
  EXPECT_EQ(e->hash_value, hash_name("abc", 3));
  EXPECT_EQ(set->count, 1u);
  EXPECT_EQ(set->look_up_or_insert_reporting("abc", 3, found), e);
  EXPECT_TRUE(found);
  EXPECT_EQ(set->look_up_or_insert("abc", 3), e);
  EXPECT_EQ(set->count, 1u);

  // Keys differ by length as well as by bytes; the empty key is a key.
  TCounted value;
  e->data = &value;
  EXPECT_EQ(set->data_for_key("abc", 3), &value);
  EXPECT_EQ(set->data_for_key("ab", 2), nullptr);
  EXPECT_EQ(set->data_for_key("abd", 3), nullptr);
  THashSetItem* empty = set->look_up_or_insert(nullptr, 0);
  EXPECT_NE(empty, e);
  EXPECT_EQ(set->look_up_entry("", 0), empty);
  EXPECT_EQ(set->count, 2u);
  free_object(set);
}

TEST(HashSet, RemoveEntry) {
  auto keys = colliding_keys(3, 63);
  THashSet* set = create<THashSet>(64, true, false);
  THashSet* other = create<THashSet>(64, true, false);
  for (const auto& k : keys) insert(*set, k);
  THashSetItem* foreign = insert(*other, keys[1]);

  EXPECT_FALSE(set->remove_entry(foreign));
  EXPECT_FALSE(set->remove_entry(nullptr));
  EXPECT_EQ(set->count, 3u);
  EXPECT_EQ(other->count, 1u);

  // Unlinking from the middle of a chain keeps its neighbours.
  EXPECT_TRUE(set->remove_entry(find(*set, keys[1])));
  EXPECT_EQ(set->count, 2u);
  EXPECT_EQ(find(*set, keys[1]), nullptr);
  EXPECT_NE(find(*set, keys[0]), nullptr);
  EXPECT_NE(find(*set, keys[2]), nullptr);
  EXPECT_EQ(find(*other, keys[1]), foreign);
  free_object(set);
  free_object(other);
}

TEST(HashSet, OwnershipOfKeysAndObjects) {
  for (bool owns_keys : {false, true}) {
    for (bool owns_objects : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "keys " << owns_keys << " objects " << owns_objects);
      destroyed = 0;
      std::vector<TObject*> made;
      char keys[4][8] = {"alpha", "beta", "gamma", "delta"};
      THashSet* set = create<THashSet>(64, owns_keys, owns_objects);
      auto add = [&](char* key) {
        THashSetItem* e = set->look_up_or_insert(key, static_cast<std::int32_t>(std::strlen(key)));
        e->data = create<TCounted>();
        made.push_back(e->data);
        EXPECT_EQ(e->key == key, !owns_keys);
        return e;
      };
      THashSetItem* alpha = add(keys[0]);
      add(keys[1]);
      add(keys[2]);
      if (owns_keys) {
        // The set's copy is independent of the caller's bytes.
        keys[1][0] = 'B';
        EXPECT_NE(set->data_for_key("beta", 4), nullptr);
      }
      const int per_step = owns_objects ? 1 : 0;
      EXPECT_TRUE(set->remove_entry(alpha));
      EXPECT_EQ(destroyed, per_step);
      set->clear_all();
      EXPECT_EQ(set->count, 0u);
      EXPECT_EQ(destroyed, 3 * per_step);
      add(keys[3]);
      free_object(set);
      EXPECT_EQ(destroyed, 4 * per_step);
      if (!owns_objects)
        for (TObject* o : made) free_object(o);
    }
  }
}

TEST(TagHashSet, TheTagIsPartOfTheKeyAndTheHashSeed) {
  TTagHashSet* set = create<TTagHashSet>(64, true, false);
  bool found = true;
  TTagHashSetItem* one = set->look_up_or_insert_tagged_reporting("name", 4, 1, found);
  EXPECT_FALSE(found);
  TTagHashSetItem* two = set->look_up_or_insert_tagged("name", 4, 2);
  EXPECT_NE(one, two);
  EXPECT_EQ(set->count, 2u);
  EXPECT_EQ(one->tag, 1);
  EXPECT_EQ(two->tag, 2);
  EXPECT_EQ(one->hash_value, hash_name_bytes("name", 4, 1));
  EXPECT_EQ(two->hash_value, hash_name_bytes("name", 4, 2));

  EXPECT_EQ(set->look_up_or_insert_tagged_reporting("name", 4, 2, found), two);
  EXPECT_TRUE(found);
  EXPECT_EQ(set->look_up_entry_tagged("name", 4, 1), one);
  EXPECT_EQ(set->look_up_entry_tagged("name", 4, 3), nullptr);
  TCounted value;
  two->data = &value;
  EXPECT_EQ(set->data_for_tagged_key("name", 4, 2), &value);
  EXPECT_EQ(set->data_for_tagged_key("name", 4, 1), nullptr);

  // A negative tag is a seed like any other.
  TTagHashSetItem* neg = set->look_up_or_insert_tagged("name", 4, -1);
  EXPECT_EQ(neg->hash_value, hash_name_bytes("name", 4, 0xFFFFFFFFu));
  EXPECT_TRUE(set->remove_entry(one));
  EXPECT_EQ(set->look_up_entry_tagged("name", 4, 1), nullptr);
  EXPECT_EQ(set->look_up_entry_tagged("name", 4, 2), two);
  free_object(set);
}

TEST(TagHashSet, DescendantsEnlargeAndDisposeTheirOwnRecords) {
  wide_disposed = 0;
  TWideSet* set = create<TWideSet>(64, false, false);
  std::vector<TWideItem*> items;
  for (int tag = 0; tag < 3; ++tag) {
    auto* e = static_cast<TWideItem*>(set->look_up_or_insert_tagged("k", 1, tag));
    for (std::uint64_t x : e->extra) EXPECT_EQ(x, 0u);
    std::fill(std::begin(e->extra), std::end(e->extra), 0xFEEDu + tag);
    items.push_back(e);
  }
  for (int tag = 0; tag < 3; ++tag) EXPECT_EQ(items[tag]->extra[3], 0xFEEDu + tag);
  EXPECT_TRUE(set->remove_entry(items[1]));
  EXPECT_EQ(wide_disposed, 1);
  free_object(set);
  EXPECT_EQ(wide_disposed, 3);
}

// ---------------------------------------------------------------------------
// tbitset

TEST(BitSet, SizesAndBitLayout) {
  const struct {
    std::uint32_t bits;
    std::int32_t bytes;
  } cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {32, 4}};
  for (const auto& c : cases) {
    tbitset* s = tbitset::construct_for_bits(c.bits);
    EXPECT_EQ(s->data_size, c.bytes) << c.bits;
    free_object(s);
  }
  tbitset* s = tbitset::construct_for_bytes(2);
  EXPECT_EQ(s->data[0], 0);
  for (std::uint32_t i : {0u, 9u, 15u}) s->set_bit(i);
  EXPECT_EQ(s->data[0], 0x01);
  EXPECT_EQ(s->data[1], 0x82);
  EXPECT_TRUE(s->bit_is_set(9));
  EXPECT_FALSE(s->bit_is_set(8));
  s->clear_bit(15);
  EXPECT_EQ(s->data[1], 0x02);
  s->clear_all_bits();
  EXPECT_EQ(s->data[0] | s->data[1], 0);
  EXPECT_EQ(s->data_size, 2);
  free_object(s);
}

TEST(BitSet, GrowsOnlyWhenSettingBeyondTheEnd) {
  tbitset* s = tbitset::construct_for_bytes(4);
  s->set_bit(100);
  EXPECT_EQ(s->data_size, 28);
  EXPECT_TRUE(s->bit_is_set(100));
  EXPECT_FALSE(s->bit_is_set(101));
  EXPECT_FALSE(s->bit_is_set(10000));
  s->clear_bit(10000);
  EXPECT_EQ(s->data_size, 28);
  s->clear_bit(100);
  EXPECT_FALSE(s->bit_is_set(100));

  // Bytes regained after shrinking are clear.
  s->set_bit(20);
  s->resize_bytes(2);
  EXPECT_FALSE(s->bit_is_set(20));
  s->resize_bytes(4);
  EXPECT_FALSE(s->bit_is_set(20));
  EXPECT_EQ(s->data_size, 4);
  free_object(s);
}

TEST(BitSet, IncludeAndExcludeOtherSets) {
  tbitset* a = tbitset::construct_for_bytes(2);
  tbitset* big = tbitset::construct_for_bytes(10);
  tbitset* small = tbitset::construct_for_bytes(1);
  a->set_bit(3);
  big->set_bit(70);
  a->include_all_of(*big);
  EXPECT_EQ(a->data_size, 10);
  EXPECT_TRUE(a->bit_is_set(3));
  EXPECT_TRUE(a->bit_is_set(70));

  small->set_bit(3);
  small->set_bit(4);
  a->exclude_all_of(*small);
  EXPECT_FALSE(a->bit_is_set(3));
  EXPECT_TRUE(a->bit_is_set(70));
  // Only the bytes both sets have take part; the smaller set never grows.
  small->exclude_all_of(*a);
  EXPECT_EQ(small->data_size, 1);
  EXPECT_TRUE(small->bit_is_set(4));
  a->set_bit(4);
  small->exclude_all_of(*a);
  EXPECT_FALSE(small->bit_is_set(4));
  free_object(a);
  free_object(big);
  free_object(small);
}
