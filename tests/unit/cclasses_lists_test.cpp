// Tests of the pointer and object lists, the linked lists and the string
// lists of cclasses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/classes/cclasses.h"

using namespace qxc;

namespace {

// Distinct fake pointers for the untyped lists.
char slots[1024];
// `i` must lie in 0..1023. The largest tag used is 999, from the scrambled sort list.
void* ptr(int i) { return &slots[i]; }
// Inverse of `ptr`: the distance from the start of `slots`. It is meaningful only for pointers
// into that array, so callers test for nil first or pass lists without nil entries.
int tag_of(void* p) { return static_cast<int>(static_cast<char*>(p) - slots); }

// Renders the list as numbers for comparison, with -1 for a nil entry, a value that no slot
// yields. It reads `items` up to `count`, so leftovers between the count and the capacity stay out
// of sight.
std::vector<int> tags(const TKZList& list) {
  std::vector<int> out;
  for (std::int32_t i = 0; i < list.count; ++i) out.push_back(list.items[i] ? tag_of(list.items[i]) : -1);
  return out;
}

// On an empty list this gives the item at index i the tag i, which lets later checks read a tag as
// the item's former position.
void fill(TKZList& list, int n) {
  for (int i = 0; i < n; ++i) list.append(ptr(i));
}

// Runs `action` and expects an EListError with exactly `text`.
void expect_list_error(const std::function<void()>& action, const std::string& text) {
  // There are three outcomes: the matching error, no error, which is recorded as a failure, or
  // another exception type, which passes through to the test framework. The failures are
  // non-fatal, so the caller's checks of the list afterwards still run.
  try {
    action();
    ADD_FAILURE() << "no EListError, expected \"" << text << "\"";
  } catch (const EListError& e) {
    EXPECT_EQ(e.message(), text);
  }
}

// Objects that count their destructions.
class TCounted : public TObject {
  QXC_CLASS(TCounted, TObject)
  static inline int destroyed = 0;
  explicit TCounted(int tag = 0) : tag(tag) {}
  // Destroying a subclass object runs this destructor too, so it also counts once in the shared
  // `destroyed`.
  ~TCounted() override { ++destroyed; }
  int tag;
};

// Together with the grandchild this forms a three-level chain, needed to tell an exact class match
// from an inherited one in `find_instance_of`.
class TCountedChild : public TCounted {
  QXC_CLASS(TCountedChild, TCounted)
  using TCounted::TCounted;
};

class TCountedGrandchild : public TCountedChild {
  QXC_CLASS(TCountedGrandchild, TCountedChild)
  using TCountedChild::TCountedChild;
};

}  // namespace

// ---------------------------------------------------------------------------
// TKZList

TEST(KZList, AppendInsertDeleteAndSearch) {
  TKZList list;
  EXPECT_EQ(list.first_pointer(), nullptr);
  EXPECT_EQ(list.last_pointer(), nullptr);
  EXPECT_EQ(list.items, nullptr);
  EXPECT_EQ(list.append(ptr(1)), 0);
  EXPECT_EQ(list.append(ptr(2)), 1);
  // The contents go from 1,2 to 1,2,3, then 0,1,2,3, then 0,1,nil,2,3. The insertions thus cover
  // the end, the front and the middle.
  list.insert_at(2, ptr(3));  // at count: appends
  list.insert_at(0, ptr(0));
  list.insert_at(2, nullptr);
  EXPECT_EQ(tags(list), (std::vector<int>{0, 1, -1, 2, 3}));
  EXPECT_EQ(list.first_pointer(), ptr(0));
  EXPECT_EQ(list.last_pointer(), ptr(3));

  list.append(ptr(2));
  EXPECT_EQ(list.find_index(ptr(2)), 3);  // the first of two
  EXPECT_EQ(list.find_index(nullptr), 2);
  EXPECT_EQ(list.find_index(ptr(9)), -1);
  // `remove_pointer` answers with the index the item had, or -1. `extract_pointer` below answers
  // with the pointer itself, or nil. Of the two entries with tag 2 just the one at index 3 goes;
  // the last one stays.
  EXPECT_EQ(list.remove_pointer(ptr(2)), 3);
  EXPECT_EQ(list.remove_pointer(ptr(9)), -1);
  EXPECT_EQ(list.extract_pointer(ptr(1)), ptr(1));
  EXPECT_EQ(list.extract_pointer(ptr(9)), nullptr);
  EXPECT_EQ(tags(list), (std::vector<int>{0, -1, 3, 2}));
  // Removing tag 0 leaves nil,3,2, so the assignment that follows overwrites a nil entry and does
  // not add one.
  list.delete_at(0);
  list.set_item_at(0, ptr(7));
  EXPECT_EQ(tags(list), (std::vector<int>{7, 3, 2}));
  EXPECT_EQ(list.item_at(2), ptr(2));
}

TEST(KZList, SwapAndMove) {
  TKZList list;
  fill(list, 5);
  list.swap_items(0, 4);
  EXPECT_EQ(tags(list), (std::vector<int>{4, 1, 2, 3, 0}));
  // The target is the index the item has in the finished list. Taking 4 out of 4,1,2,3,0 leaves
  // 1,2,3,0, and putting it back at 3 gives 1,2,3,4,0.
  list.move_item(0, 3);
  EXPECT_EQ(tags(list), (std::vector<int>{1, 2, 3, 4, 0}));
  list.move_item(4, 0);
  EXPECT_EQ(tags(list), (std::vector<int>{0, 1, 2, 3, 4}));
  list.move_item(2, 2);
  EXPECT_EQ(tags(list), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Every bad index is reported with the offending number and leaves the list
// as it was; for a move with a bad target the item must not be lost.
TEST(KZList, IndexErrorsNameTheBadIndexAndChangeNothing) {
  // `bad` is the number the message must carry, which matters where a call takes two indexes.
  struct Case {
    const char* what;
    std::function<void(TKZList&)> action;
    int bad;
  };
  // With five items the valid indexes are 0..4, while `insert_at` also accepts 5, so 6 is its
  // first bad value. When both swap indexes are bad, the first one is reported: 9, not 7.
  const Case cases[] = {
      {"item_at -1", [](TKZList& l) { l.item_at(-1); }, -1},
      {"item_at count", [](TKZList& l) { l.item_at(5); }, 5},
      {"set_item_at count", [](TKZList& l) { l.set_item_at(5, nullptr); }, 5},
      {"delete_at count", [](TKZList& l) { l.delete_at(5); }, 5},
      {"delete_at -1", [](TKZList& l) { l.delete_at(-1); }, -1},
      {"insert_at count+1", [](TKZList& l) { l.insert_at(6, nullptr); }, 6},
      {"insert_at -1", [](TKZList& l) { l.insert_at(-1, nullptr); }, -1},
      {"swap second bad", [](TKZList& l) { l.swap_items(1, 7); }, 7},
      {"swap both bad", [](TKZList& l) { l.swap_items(9, 7); }, 9},
      {"move bad source", [](TKZList& l) { l.move_item(7, 1); }, 7},
      {"move bad target", [](TKZList& l) { l.move_item(1, 5); }, 5},
      {"move negative target", [](TKZList& l) { l.move_item(0, -1); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh list per case keeps one failing case from disturbing the next.
    TKZList list;
    fill(list, 5);
    expect_list_error([&] { c.action(list); }, "List index exceeds bounds (" + std::to_string(c.bad) + ")");
    EXPECT_EQ(tags(list), (std::vector<int>{0, 1, 2, 3, 4}));
  }
  TKZList empty;
  expect_list_error([&] { empty.item_at(0); }, "List index exceeds bounds (0)");
}

TEST(KZList, GrowthSequenceFollowsTargetPointerSize) {
  // The expected capacities depend on the pointer size of the target. The steps do not rise
  // steadily: for 8 bytes 76 to 130 adds 54, but 130 to 178 adds 48. The table therefore has to
  // spell out each value, and one growth factor would not reproduce it.
  const std::vector<std::int32_t> expected = build_pointer_size == 8
                                                 ? std::vector<std::int32_t>{16, 40, 76, 130, 178, 238, 313}
                                                 : std::vector<std::int32_t>{8, 20, 38, 65, 105, 165, 214};
  TKZList list;
  std::vector<std::int32_t> seen;
  while (seen.size() < expected.size()) {
    std::int32_t before = list.capacity;
    // The tag is the number of growths seen so far, so it stays below 7 and pointers repeat. Only
    // the count and the capacity matter here.
    list.append(ptr(seen.size()));
    if (list.capacity != before) {
      EXPECT_EQ(list.count, before + 1);  // grows only when full
      seen.push_back(list.capacity);
    }
  }
  EXPECT_EQ(seen, expected);

  // grow() while there is room does nothing; insert_at grows a full list too.
  list.resize_capacity(list.count + 1);
  // One slot is free at this point. The first insertion below uses it up, and the second meets a
  // full array and has to grow it.
  list.grow();
  EXPECT_EQ(list.capacity, list.count + 1);
  list.insert_at(0, nullptr);
  list.insert_at(0, nullptr);
  EXPECT_GT(list.capacity, list.count);
}

TEST(KZList, CapacityAndCountLimits) {
  TKZList list;
  fill(list, 3);
  // A capacity below the count of 3 is refused, as it would cut off items. The message carries the
  // requested number, not the current one.
  expect_list_error([&] { list.resize_capacity(2); }, "The maximum list capacity is reached (2)");
  expect_list_error([&] { list.resize_capacity(134217728); }, "The maximum list capacity is reached (134217728)");
  expect_list_error([&] { list.resize_count(-1); }, "List count too large (-1)");
  expect_list_error([&] { list.resize_count(134217728); }, "List count too large (134217728)");
  EXPECT_EQ(tags(list), (std::vector<int>{0, 1, 2}));

  list.resize_capacity(3);  // down to the count keeps the contents
  EXPECT_EQ(list.capacity, 3);
  EXPECT_EQ(tags(list), (std::vector<int>{0, 1, 2}));
  // The array is exactly full after the resize to 3, so this append must grow it and carry the
  // three items over.
  list.append(ptr(3));
  EXPECT_EQ(tags(list), (std::vector<int>{0, 1, 2, 3}));

  TKZList empty;
  // Reserving room allocates the array even though the count is still 0. Going back to capacity 0
  // gives the array up and resets `items` to nil, the state of a new list.
  empty.resize_capacity(10);
  EXPECT_NE(empty.items, nullptr);
  empty.resize_capacity(0);
  EXPECT_EQ(empty.items, nullptr);
  EXPECT_EQ(empty.capacity, 0);
}

TEST(KZList, ResizeCountClearsNewSlotsAndKeepsCapacity) {
  TKZList list;
  // Ten items leave the capacity at 16 or 20, depending on the pointer size, so resizing to 6
  // further down stays inside the existing array.
  fill(list, 10);
  std::int32_t capacity = list.capacity;
  list.resize_count(2);  // smaller: capacity stays, old contents remain above
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.capacity, capacity);
  list.resize_count(6);  // the former slots 2..5 must come back as nil
  EXPECT_EQ(tags(list), (std::vector<int>{0, 1, -1, -1, -1, -1}));
  list.resize_count(capacity + 5);  // beyond the capacity: raised to the count
  EXPECT_EQ(list.capacity, capacity + 5);
  // Index capacity + 4 is the last one of the enlarged list. It shows that slots gained by
  // reallocation are cleared as well.
  EXPECT_EQ(list.item_at(capacity + 4), nullptr);
}

TEST(KZList, DeletingShrinksOnlyLargeSparseArrays) {
  TKZList list;
  // Reserving first makes the capacity exactly 512. Growth by appending would end at some other
  // number, and the quarter limit tested below would shift.
  list.resize_capacity(512);
  fill(list, 512);
  while (list.count > 128) list.delete_at(0);
  // 128 is exactly a quarter of 512, and the array shrinks only when the count is below a quarter.
  EXPECT_EQ(list.capacity, 512);
  list.delete_at(0);  // 127 < 512 / 4
  EXPECT_EQ(list.capacity, 256);
  // Going from 512 items to 127 took 385 deletions at the front, so tag 385 now leads. The check
  // proves that the shrink to 256 kept the remaining items.
  EXPECT_EQ(list.first_pointer(), ptr(385));
  EXPECT_EQ(list.last_pointer(), ptr(511));
  while (list.count > 0) list.delete_at(list.count - 1);
  // On the way down the count falls below 64, a quarter of 256, so the ratio alone does not
  // decide: the capacity must also be above 256.
  EXPECT_EQ(list.capacity, 256);  // 256 is never halved
  // Removing pointers goes through the same deletion.
  TKZList other;
  // A quarter of 300 is 75, so 75 items are just enough to keep the array. Removing one leaves 74,
  // and the capacity is halved to 150.
  other.resize_capacity(300);
  fill(other, 75);
  other.remove_pointer(ptr(0));
  EXPECT_EQ(other.capacity, 150);
  // No other operation shrinks the array.
  other.drop_nil_entries();
  other.resize_count(0);
  EXPECT_EQ(other.capacity, 150);
  other.release_all();
  EXPECT_EQ(other.items, nullptr);
  EXPECT_EQ(other.capacity, 0);
  EXPECT_EQ(other.count, 0);
}

TEST(KZList, DropNilEntriesKeepsOrder) {
  TKZList list;
  // Nil entries stand at the front, as a pair in the middle and at the end, so the compaction has
  // to handle each position.
  for (void* p : std::vector<void*>{nullptr, ptr(1), nullptr, nullptr, ptr(2), ptr(3), nullptr}) list.append(p);
  std::int32_t capacity = list.capacity;
  list.drop_nil_entries();
  EXPECT_EQ(tags(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.capacity, capacity);
}

TEST(KZList, CopyFromReplacesContents) {
  TKZList from, to;
  fill(from, 3);
  // Tag 9 must be gone afterwards, which tells a replacement from an append.
  to.append(ptr(9));
  to.copy_from(from);
  EXPECT_EQ(tags(to), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(tags(from), (std::vector<int>{0, 1, 2}));
}

namespace {

// Sort keys: slot tag / 10, so that tags with equal keys show the order the
// unstable sort leaves them in.
int sort_calls = 0;
// Compares by the difference of the keys, which cannot overflow because tags stay below 1000. Each
// call is counted so that a test can show that no comparison took place.
std::int32_t by_key(void* a, void* b) {
  ++sort_calls;
  return tag_of(a) / 10 - tag_of(b) / 10;
}

}  // namespace

TEST(KZList, SortOrdersAndFixesTheOrderOfEqualKeys) {
  // In the first case tags 11 and 12 share key 1 and come out as 12, 11. Replacing the sort by a
  // stable one, or changing its pivot or exchanges, would break these expectations even though the
  // result is still ordered.
  struct Case {
    std::vector<int> input;
    std::vector<int> expected;
  };
  // Tags 10a+b have key a; the order of equal keys is the one the
  // quicksort's exchanges produce, not the input order.
  const Case cases[] = {
      {{11, 12, 3}, {3, 12, 11}},
      {{21, 12, 23, 14, 5, 26, 17}, {5, 14, 17, 12, 21, 26, 23}},
      {{90, 80, 70, 60, 50, 40, 30, 20, 10, 0}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {{0, 10, 20, 30, 40}, {0, 10, 20, 30, 40}},
      {{50, 50, 50, 50}, {50, 50, 50, 50}},
  };
  for (const Case& c : cases) {
    TKZList list;
    for (int t : c.input) list.append(ptr(t));
    list.sort_by(by_key);
    EXPECT_EQ(tags(list), c.expected);
  }

  // A larger scrambled list comes out ordered with every item kept.
  TKZList big;
  // A fixed seed gives the same sequence in every run. The unsigned multiplication wraps around by
  // definition, so the sequence is also the same on each platform.
  std::uint32_t seed = 12345;
  std::vector<int> counts(100, 0);
  for (int i = 0; i < 700; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The remainder keeps tags in 0..999, which fits both the 1024 slots and the 100 keys counted
    // below.
    int t = static_cast<int>((seed >> 16) % 1000);
    ++counts[t / 10];
    big.append(ptr(t));
  }
  big.sort_by(by_key);
  std::vector<int> after(100, 0);
  for (std::int32_t i = 0; i < big.count; ++i) {
    ++after[tag_of(big.items[i]) / 10];
    if (i > 0) {
      EXPECT_LE(tag_of(big.items[i - 1]) / 10, tag_of(big.items[i]) / 10);
    }
  }
  // Order alone would not reveal an item lost or overwritten by a neighbour. Comparing the number
  // of items per key before and after does.
  EXPECT_EQ(after, counts);

  // Fewer than two items: the comparison is never called.
  sort_calls = 0;
  TKZList empty, one;
  one.append(ptr(1));
  empty.sort_by(by_key);
  one.sort_by(by_key);
  EXPECT_EQ(sort_calls, 0);
}

namespace {

// `list` must be set before the visit starts, because the first call appends to the list that is
// being walked.
struct Visitor {
  TKZList* list = nullptr;
  std::vector<int> seen;
  void* last_arg = nullptr;
  void visit(void* p, void* arg) {
    seen.push_back(tag_of(p));
    last_arg = arg;
    // Holds just during the first call. The five entries plus these two make seven, which fits the
    // first capacity step of 8 or 16, so the array does not move during the visit.
    if (seen.size() == 1) {
      list->append(ptr(99));  // not visited
      list->append(ptr(98));
    }
  }
};

std::vector<int> static_seen;
// Adds the value behind `arg` to the tag, so the result proves that the argument arrived. A plain
// procedure has no object to store into, hence the vector outside, which the test clears
// beforehand.
void static_visit(void* p, void* arg) {
  static_seen.push_back(tag_of(p) + *static_cast<int*>(arg));
}

}  // namespace

TEST(KZList, VisitsSkipNilAndItemsAppendedMeanwhile) {
  TKZList list;
  for (void* p : std::vector<void*>{ptr(1), nullptr, ptr(2), nullptr, ptr(3)}) list.append(p);
  Visitor v;
  v.list = &list;
  int arg = 100;
  // The callback refers to `v` by address, so `v` has to live until the visit is over.
  list.visit_with_method(TListCallback::bind<&Visitor::visit>(&v), &arg);
  EXPECT_EQ(v.seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(v.last_arg, &arg);
  EXPECT_EQ(list.count, 7);

  static_seen.clear();
  list.visit_with_procedure(static_visit, &arg);
  // The second visit starts with seven entries, so tags 99 and 98, appended during the first one,
  // are now reached: 99 + 100 = 199 and 98 + 100 = 198.
  EXPECT_EQ(static_seen, (std::vector<int>{101, 102, 103, 199, 198}));
}

// ---------------------------------------------------------------------------
// TKZObjectList

class KZObjectList : public ::testing::Test {
 protected:
  // The counter is static and shared by the tests, so each one must start from zero for its
  // absolute numbers to hold.
  void SetUp() override { TCounted::destroyed = 0; }
};

TEST_F(KZObjectList, OwningListFreesObjectsThatLeaveIt) {
  TKZObjectList* list = TKZObjectList::construct_owning();
  EXPECT_TRUE(list->free_objects);
  TCounted* objs[6];
  for (int i = 0; i < 6; ++i) {
    objs[i] = create<TCounted>(i);
    list->append(objs[i]);
  }
  list->delete_at(0);
  EXPECT_EQ(TCounted::destroyed, 1);
  // With objs[0] gone the list is 1,2,3,4,5, so objs[3] sits at index 2.
  EXPECT_EQ(list->remove_object(objs[3]), 2);
  EXPECT_EQ(TCounted::destroyed, 2);
  EXPECT_EQ(list->remove_object(objs[3]), -1);
  // Ownership returns to the test with this call. The object is appended again further down so
  // that the list frees it in the end.
  EXPECT_EQ(list->extract_pointer(objs[5]), objs[5]);  // handed back, not freed
  EXPECT_EQ(TCounted::destroyed, 2);
  TCounted* replacement = create<TCounted>(7);
  list->set_item_at(0, replacement);  // frees objs[1]
  EXPECT_EQ(TCounted::destroyed, 3);
  list->set_item_at(0, replacement);  // over itself: must stay alive
  EXPECT_EQ(TCounted::destroyed, 3);
  EXPECT_EQ(static_cast<TCounted*>(list->item_at(0))->tag, 7);

  // A bad index frees nothing.
  TCounted* stray = create<TCounted>(8);
  // The list holds tags 7, 2 and 4, so 3 is the first bad index. `stray` was not taken over and
  // still belongs to the test.
  expect_list_error([&] { list->set_item_at(3, stray); }, "List index exceeds bounds (3)");
  expect_list_error([&] { list->delete_at(3); }, "List index exceeds bounds (3)");
  EXPECT_EQ(TCounted::destroyed, 3);
  EXPECT_EQ(list->item_count(), 3);

  list->clear_all();
  // Three were destroyed before, and clearing frees the three that are left.
  EXPECT_EQ(TCounted::destroyed, 6);
  EXPECT_EQ(list->item_count(), 0);
  EXPECT_EQ(list->capacity(), 0);
  list->append(objs[5]);
  list->append(stray);
  free_object(list);
  // Eight objects were created: the six of the array, `replacement` and `stray`. A total of 8
  // means that each was freed once.
  EXPECT_EQ(TCounted::destroyed, 8);
}

TEST_F(KZObjectList, NonOwningListFreesNothing) {
  // These objects live on the stack, so a list that freed them would be destroying memory it does
  // not own.
  TCounted a(1), b(2), c(3);
  {
    TKZObjectList list(false);
    list.append(&a);
    list.append(&b);
    list.append(&c);
    list.delete_at(0);
    list.set_item_at(0, &a);
    list.remove_object(&c);
    list.clear_all();
    // Leaves one item in the list when the block ends, so the list's destructor is covered too.
    list.append(&b);
  }
  EXPECT_EQ(TCounted::destroyed, 0);
}

TEST_F(KZObjectList, CopiesShareTheObjects) {
  TKZObjectList* owner = TKZObjectList::construct_owning();
  TKZObjectList view(false);
  for (int i = 0; i < 3; ++i) owner->append(create<TCounted>(i));
  // One item is already there before the copy, so a count of 3 afterwards, not 4, shows that it
  // was replaced.
  view.append(owner->item_at(0));
  view.copy_from(*owner);
  ASSERT_EQ(view.item_count(), 3);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(view.item_at(i), owner->item_at(i));
  view.append_all_from(*owner);
  EXPECT_EQ(view.item_count(), 6);
  EXPECT_EQ(view.item_at(5), owner->item_at(2));

  // copy_from into an owning list frees what it owned before.
  TKZObjectList* second = TKZObjectList::construct_owning();
  second->append(create<TCounted>(9));
  second->append(create<TCounted>(9));
  TKZObjectList source(false);
  // The object is extracted from `owner` first, because `second` will own it after the copy. Left
  // in both owning lists it would be freed twice.
  source.append(owner->extract_pointer(owner->item_at(0)));
  second->copy_from(source);
  EXPECT_EQ(TCounted::destroyed, 2);
  EXPECT_EQ(second->item_count(), 1);
  EXPECT_EQ(static_cast<TCounted*>(second->first_pointer())->tag, 0);
  free_object(second);
  free_object(owner);
  // The two objects with tag 9 went during the copy, one went with `second` and the last two with
  // `owner`: 2 + 1 + 2 = 5.
  EXPECT_EQ(TCounted::destroyed, 5);
}

TEST_F(KZObjectList, FindInstanceOfExactAndInherited) {
  TCounted base(0);
  TCountedChild child(1);
  TCountedGrandchild grandchild(2);
  TObject plain;
  TKZObjectList list(false);
  // The indexes are plain 0, nil 1, grandchild 2, base 3 and child 4. The table below relies on
  // this order.
  for (TObject* o : {static_cast<TObject*>(&plain), static_cast<TObject*>(nullptr), static_cast<TObject*>(&grandchild),
                     static_cast<TObject*>(&base), static_cast<TObject*>(&child)})
    list.append(o);
  struct Case {
    const TClassInfo* cls;
    bool exact;
    std::int32_t start;
    std::int32_t expected;
  };
  // For TCountedChild an exact search passes over the grandchild at 2 and finds index 4, while an
  // inherited one stops at 2. The start index is itself examined, nil entries are skipped, and a
  // start of 5, equal to the count, finds nothing.
  const Case cases[] = {
      {TCountedChild::static_class(), true, 0, 4},   {TCountedChild::static_class(), false, 0, 2},
      {TCounted::static_class(), true, 0, 3},        {TCounted::static_class(), false, 3, 3},
      {TCountedChild::static_class(), false, 3, 4},  {TCountedGrandchild::static_class(), true, 3, -1},
      {TObject::static_class(), false, 1, 2},        {TObject::static_class(), true, 0, 0},
      {TKZList::static_class(), false, 0, -1},       {TCounted::static_class(), false, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls->name) + (c.exact ? " exact from " : " from ") + std::to_string(c.start));
    EXPECT_EQ(list.find_instance_of(c.cls, c.exact, c.start), c.expected);
  }
}

namespace {

struct ObjectVisitor {
  std::vector<int> seen;
  // The cast is unchecked, so this visitor fits only lists whose non-nil entries are TCounted
  // objects.
  void visit(TObject* obj, void* arg) { seen.push_back(static_cast<TCounted*>(obj)->tag + *static_cast<int*>(arg)); }
};

std::vector<int> static_object_seen;
void static_object_visit(TObject* obj, void*) { static_object_seen.push_back(static_cast<TCounted*>(obj)->tag); }

}  // namespace

TEST_F(KZObjectList, ForwardedOperations) {
  TCounted a(1), b(2), c(3);
  TKZObjectList list(false);
  list.resize_count(4);  // sized first, then filled at the indexes
  list.set_item_at(3, &c);
  list.set_item_at(1, &a);
  EXPECT_EQ(list.first_pointer(), nullptr);
  EXPECT_EQ(list.last_pointer(), &c);
  // The list is now b,nil,a,nil,c. With 10 added to the tags and the nil entries skipped, the
  // visit yields 12, 11, 13.
  list.insert_at(0, &b);
  ObjectVisitor v;
  int arg = 10;
  list.visit_with_method(TObjectListCallback::bind<&ObjectVisitor::visit>(&v), &arg);
  EXPECT_EQ(v.seen, (std::vector<int>{12, 11, 13}));
  list.drop_nil_entries();
  EXPECT_EQ(list.item_count(), 3);
  list.sort_by([](void* x, void* y) -> std::int32_t {
    return static_cast<TCounted*>(x)->tag - static_cast<TCounted*>(y)->tag;
  });
  static_object_seen.clear();
  list.visit_with_procedure(static_object_visit, nullptr);
  EXPECT_EQ(static_object_seen, (std::vector<int>{1, 2, 3}));
  // Sorting left a,b,c. The swap gives c,b,a, and moving index 0 to 1 gives b,c,a.
  list.swap_items(0, 2);
  list.move_item(0, 1);
  EXPECT_EQ(list.item_at(0), &b);
  EXPECT_EQ(list.item_at(1), &c);
  EXPECT_EQ(list.find_index(&a), 2);
  expect_list_error([&] { list.move_item(0, 3); }, "List index exceeds bounds (3)");
  EXPECT_EQ(list.item_count(), 3);
  expect_list_error([&] { list.resize_capacity(1); }, "The maximum list capacity is reached (1)");
  list.resize_capacity(50);
  EXPECT_EQ(list.capacity(), 50);
}

// ---------------------------------------------------------------------------
// TLinkedList

namespace {

class TTagItem : public TLinkedListItem {
  QXC_CLASS(TTagItem, TLinkedListItem)
  static inline int destroyed = 0;
  explicit TTagItem(char tag) : tag(tag) {}
  TTagItem(const TTagItem& other) : TLinkedListItem(other), tag(other.tag) {}
  ~TTagItem() override { ++destroyed; }
  // The copy is a new heap object, which the caller or the list it is put into has to free.
  TLinkedListItem* make_copy() const override { return create<TTagItem>(*this); }
  char tag;
};

// A subclass that does not know how to copy itself.
class TUncopyableItem : public TTagItem {
  QXC_CLASS(TUncopyableItem, TTagItem)
  using TTagItem::TTagItem;
  // Goes back to the inherited method, which copies a plain TLinkedListItem. For an item of this
  // subclass the list-copying methods get nothing to insert.
  TLinkedListItem* make_copy() const override { return TLinkedListItem::make_copy(); }
};

// The item belongs to nobody until a list takes it. The caller must link it into one or free it.
TTagItem* tag_item(char c) { return create<TTagItem>(c); }

// The tags from first to last, after checking the links both ways, the ends
// and the count.
std::string walk(const TLinkedList& list) {
  // Builds the string in both directions. The backward walk inserts at the front, so both strings
  // agree when the `next` and `previous` links describe the same chain. Items must be TTagItem
  // objects, as the casts are unchecked.
  std::string forward, backward;
  const TLinkedListItem* prev = nullptr;
  for (const TLinkedListItem* i = list.first; i != nullptr; i = i->next) {
    EXPECT_EQ(i->previous, prev);
    forward += static_cast<const TTagItem*>(i)->tag;
    prev = i;
  }
  EXPECT_EQ(list.last, prev);
  for (const TLinkedListItem* i = list.last; i != nullptr; i = i->previous)
    backward.insert(backward.begin(), static_cast<const TTagItem*>(i)->tag);
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(list.count, static_cast<std::int32_t>(forward.size()));
  EXPECT_EQ(list.is_empty(), forward.empty());
  return forward;
}

// Returns the first item with the tag, or nil. Tests use it to name a position by letter.
TLinkedListItem* item_tagged(const TLinkedList& list, char c) {
  for (TLinkedListItem* i = list.first; i != nullptr; i = i->next)
    if (static_cast<TTagItem*>(i)->tag == c) return i;
  return nullptr;
}

void fill(TLinkedList& list, const std::string& tags) {
  for (char c : tags) list.append_item(tag_item(c));
}

class LinkedList : public ::testing::Test {
 protected:
  void SetUp() override { TTagItem::destroyed = 0; }
};

}  // namespace

TEST_F(LinkedList, InsertingAtEndsAndAroundItems) {
  TLinkedList list;
  EXPECT_EQ(walk(list), "");
  list.append_item(tag_item('c'));
  list.prepend_item(tag_item('a'));
  list.append_item(tag_item('e'));
  EXPECT_EQ(walk(list), "ace");
  // Linking before the first item has to move `first`, and linking after the last one further down
  // has to move `last`. The two calls in between leave the ends alone.
  list.link_before(tag_item('0'), list.first);
  list.link_before(tag_item('b'), item_tagged(list, 'c'));
  list.link_after(tag_item('d'), item_tagged(list, 'c'));
  list.link_after(tag_item('f'), list.last);
  EXPECT_EQ(walk(list), "0abcdef");
  EXPECT_EQ(static_cast<TTagItem*>(list.first)->tag, '0');
  EXPECT_EQ(static_cast<TTagItem*>(list.last)->tag, 'f');
}

TEST_F(LinkedList, TakingItemsOutHandsThemBack) {
  TLinkedList list;
  fill(list, "abcde");
  struct Case {
    char tag;
    const char* left;
  };
  // The order covers the different positions: c from the middle, a from the front, e from the end,
  // b as the first of two, and d as the sole item, where both ends must become nil.
  for (const Case& c : {Case{'c', "abde"}, Case{'a', "bde"}, Case{'e', "bd"}, Case{'b', "d"}, Case{'d', ""}}) {
    TLinkedListItem* item = item_tagged(list, c.tag);
    list.unlink_item(item);
    EXPECT_EQ(walk(list), c.left);
    // An item that was taken out must not keep links to its former neighbours.
    EXPECT_EQ(item->previous, nullptr);
    EXPECT_EQ(item->next, nullptr);
    free_object(item);
  }
  // Unlinking nil is accepted and changes nothing.
  list.unlink_item(nullptr);
  EXPECT_EQ(walk(list), "");
  EXPECT_EQ(list.take_first_item(), nullptr);
  EXPECT_EQ(list.take_last_item(), nullptr);

  fill(list, "x");
  TLinkedListItem* only = list.take_first_item();
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  free_object(only);

  fill(list, "xyz");
  TLinkedListItem* z = list.take_last_item();
  EXPECT_EQ(static_cast<TTagItem*>(z)->tag, 'z');
  EXPECT_EQ(z->previous, nullptr);
  EXPECT_EQ(walk(list), "xy");
  TLinkedListItem* x = list.take_first_item();
  EXPECT_EQ(static_cast<TTagItem*>(x)->tag, 'x');
  EXPECT_EQ(x->next, nullptr);
  EXPECT_EQ(walk(list), "y");
  // Five items were freed in the loop and one as `only`. At this point z and x are still alive in
  // the test's hands, and y is in the list.
  EXPECT_EQ(TTagItem::destroyed, 6);  // nothing taken out was freed by the list
  free_object(z);
  free_object(x);
}

TEST_F(LinkedList, SplicingMovesEveryItemAndEmptiesTheOther) {
  enum op { append, to_front, before, after };
  struct Case {
    const char* mine;
    const char* other;
    op what;
    // A nil place means the front for both operations: "abc" with "xy" gives "xyabc" before nil
    // and also after nil.
    char place;  // tag of the place item, 0 for nil
    const char* expected;
  };
  const Case cases[] = {
      {"abc", "", append, 0, "abc"},        {"", "xy", append, 0, "xy"},
      {"abc", "xy", append, 0, "abcxy"},    {"abc", "", to_front, 0, "abc"},
      {"", "xy", to_front, 0, "xy"},        {"abc", "xy", to_front, 0, "xyabc"},
      {"abc", "xy", before, 0, "xyabc"},    {"abc", "xy", before, 'a', "xyabc"},
      {"abc", "xy", before, 'c', "abxyc"},  {"abc", "", before, 'b', "abc"},
      {"", "xy", before, 0, "xy"},          {"abc", "xy", after, 0, "xyabc"},
      {"abc", "xy", after, 'a', "axybc"},   {"abc", "xy", after, 'c', "abcxy"},
      {"abc", "", after, 'b', "abc"},       {"abc", "x", after, 'b', "abxc"},
  };
  int created = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mine) + " + " + c.other + " -> " + c.expected);
    // One item is made per letter, so the string lengths add up to the number of destructions
    // expected at the end.
    created += static_cast<int>(std::string(c.mine).size() + std::string(c.other).size());
    // Both lists end with each pass of the loop, so the items of a case are freed before the next
    // case starts.
    TLinkedList mine, other;
    fill(mine, c.mine);
    fill(other, c.other);
    TLinkedListItem* place = c.place ? item_tagged(mine, c.place) : nullptr;
    switch (c.what) {
      case append: mine.append_list(other); break;
      case to_front: mine.move_list_to_front(other); break;
      case before: mine.move_list_before(place, other); break;
      case after: mine.move_list_after(place, other); break;
    }
    EXPECT_EQ(walk(mine), c.expected);
    EXPECT_EQ(walk(other), "");
    EXPECT_EQ(other.first, nullptr);
    EXPECT_EQ(other.last, nullptr);
  }
  // Every item was freed exactly once, by the list it ended in.
  EXPECT_EQ(TTagItem::destroyed, created);
}

TEST_F(LinkedList, CopiesKeepTheOrderOfTheOther) {
  TLinkedList source, front, back;
  fill(source, "xy");
  fill(front, "z");
  fill(back, "z");
  // The copies go in front as a block. Prepending them one by one from the start of the source
  // would give "yxz" instead of "xyz".
  front.prepend_copies_of_list(source);
  back.append_copies_of_list(source);
  EXPECT_EQ(walk(front), "xyz");
  EXPECT_EQ(walk(back), "zxy");
  EXPECT_EQ(walk(source), "xy");
  EXPECT_NE(front.first, source.first);
  EXPECT_NE(back.last, source.last);

  // Items that cannot copy themselves are skipped.
  TLinkedList mixed, copies;
  mixed.append_item(tag_item('a'));
  mixed.append_item(create<TUncopyableItem>('u'));
  mixed.append_item(tag_item('b'));
  copies.append_copies_of_list(mixed);
  EXPECT_EQ(walk(copies), "ab");
  // Here the target is not empty: the copies of a and b go before the "ab" already there, and u is
  // left out again.
  copies.prepend_copies_of_list(mixed);
  EXPECT_EQ(walk(copies), "abab");

  TLinkedListItem plain;
  TLinkedListItem* copy = plain.make_copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->class_type(), TLinkedListItem::static_class());
  free_object(copy);
}

TEST_F(LinkedList, ListOwnsItsItems) {
  {
    TLinkedList list;
    fill(list, "abc");
  }
  EXPECT_EQ(TTagItem::destroyed, 3);

  TLinkedList kept;
  fill(kept, "de");
  TLinkedListItem* d = kept.first;
  TLinkedListItem* e = kept.last;
  {
    TLinkedList borrowed;
    // Must be set before the block ends, otherwise the list's destructor would free the items.
    // `append_list` has moved d and e out of `kept`, so the two pointers saved above are what the
    // test reaches them by afterwards.
    borrowed.no_clear = true;
    borrowed.append_list(kept);
  }
  EXPECT_EQ(TTagItem::destroyed, 3);
  kept.forget_all_items();
  EXPECT_EQ(walk(kept), "");
  EXPECT_EQ(TTagItem::destroyed, 3);
  kept.append_item(d);
  kept.append_item(e);
  kept.free_all_items();
  // Three from the first block and now d and e, which `kept` owns again since they were appended
  // to it.
  EXPECT_EQ(TTagItem::destroyed, 5);
  EXPECT_EQ(walk(kept), "");
}

// ---------------------------------------------------------------------------
// TCmdStrList

namespace {

// Puts a semicolon after each string, so boundaries between items stay visible in the comparison.
std::string strings(const TCmdStrList& list) {
  std::string out;
  for (TCmdStrListItem* i = list.first_item(); i != nullptr; i = static_cast<TCmdStrListItem*>(i->next))
    out += i->text() + ";";
  return out;
}

}  // namespace

TEST(CmdStrList, DuplicatesAndEmptyStrings) {
  TCmdStrList* unique = TCmdStrList::construct_unique();
  TCmdStrList plain;
  EXPECT_TRUE(plain.allow_duplicates);
  EXPECT_FALSE(unique->allow_duplicates);
  for (TCmdStrList* list : {unique, &plain}) {
    TCmdStrListItem* a = list->append_string("a");
    list->append_string("b");
    TCmdStrListItem* again = list->append_string("a");
    // In the list without duplicates "b" exists already, so the existing item is returned and
    // keeps its place at the end. The other list goes from a,b,a to b,a,b,a.
    TCmdStrListItem* front = list->insert_string_first("b");
    EXPECT_EQ(list->append_string(""), nullptr);
    EXPECT_EQ(list->insert_string_first(""), nullptr);
    if (list == unique) {
      EXPECT_EQ(strings(*list), "a;b;");
      EXPECT_EQ(again, a);  // the item already there
      EXPECT_EQ(front, list->last_item());
    } else {
      EXPECT_EQ(strings(*list), "b;a;b;a;");
      EXPECT_NE(again, a);
    }
    EXPECT_EQ(list->find_string(""), nullptr);
  }
  // A ready item goes in without the duplicate test.
  unique->append_item(create<TCmdStrListItem>("a"));
  unique->prepend_item(create<TCmdStrListItem>("b"));
  EXPECT_EQ(strings(*unique), "b;a;b;a;");
  free_object(unique);
}

TEST(CmdStrList, TakeRemoveAndFind) {
  TCmdStrList list;
  // Taking from an empty list gives an empty string. As empty strings are never added by
  // `append_string` or `insert_string_first`, the two cases cannot be confused there.
  EXPECT_EQ(list.take_first(), "");
  EXPECT_EQ(list.take_last(), "");
  for (const char* s : {"one", "Two", "three", "two", "one"}) list.append_string(s);
  list.insert_string_first("zero");
  EXPECT_EQ(list.take_first(), "zero");
  EXPECT_EQ(list.take_last(), "one");
  // Taking the last item has already removed one of the two "one" entries, so this call meets the
  // single one left at the front. Removing a missing or an empty string changes nothing.
  list.remove_string("one");
  list.remove_string("missing");
  list.remove_string("");
  EXPECT_EQ(strings(list), "Two;three;two;");
  EXPECT_EQ(list.count, 3);

  // The exact search passes over "Two" at the front. The search that ignores case stops there,
  // since it returns the first match.
  EXPECT_EQ(list.find_string("two"), list.last_item());
  EXPECT_EQ(list.find_string("TWO"), nullptr);
  EXPECT_EQ(list.find_string_ignoring_case("tWO"), list.first_item());
  EXPECT_EQ(list.find_string_ignoring_case("THREE")->text(), "three");
  EXPECT_EQ(list.find_string_ignoring_case("thre"), nullptr);
  EXPECT_EQ(list.find_string_ignoring_case(""), nullptr);
}

// Only the letters a-z and A-Z fold; bytes that differ by the same bit but
// are not ASCII letters stay distinct.
TEST(CmdStrList, IgnoringCaseFoldsOnlyAsciiLetters) {
  struct Case {
    const char* stored;
    const char* searched;
    bool found;
  };
  // The characters [ and { differ by the bit 0x20, as do @ and `, and the bytes C4 and E4. Folding
  // by setting that bit without checking for a letter would wrongly match them. The last case
  // makes sure that a mere prefix does not count as equal.
  const Case cases[] = {
      {"Path/To/Unit", "pATH/tO/uNIT", true}, {"a[b", "A{B", false},  {"x@y", "X`Y", false},
      {"\xC4gypten", "\xE4GYPTEN", false},    {"\xC4gypten", "\xC4GYPTEN", true},
      {"abc", "abcd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.searched);
    TCmdStrList list;
    list.append_string(c.stored);
    EXPECT_EQ(list.find_string_ignoring_case(c.searched) != nullptr, c.found);
  }
}

TEST(CmdStrList, ItemCopiesOwnTheirString) {
  TCmdStrList source, target;
  source.append_string("alpha");
  source.append_string("beta");
  target.append_string("gamma");
  target.prepend_copies_of_list(source);
  // Changing the original after the copy shows that the copy does not follow it: the target keeps
  // "alpha" while the source reads "changed".
  source.first_item()->str = "changed";
  EXPECT_EQ(strings(target), "alpha;beta;gamma;");
  EXPECT_EQ(strings(source), "changed;beta;");
}
