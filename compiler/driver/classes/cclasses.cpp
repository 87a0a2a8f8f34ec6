// Containers: the name hash and the pointer and object lists.
#include "driver/classes/cclasses.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "driver/buildcfg.h"

namespace qxc {

// Computes a multiplicative name hash over raw bytes and implements two growable lists, one of
// untyped pointers and one of objects. The hash starts from a seed and takes h * 33 + byte in
// 32-bit wrapping arithmetic, so "a" from 5381 gives 177670. In the pointer list, adding an item
// calls grow when the slots are full, and resize_capacity is the one place that reallocates or
// frees the slot array. The object list forwards storage work to an inner pointer list and adds
// ownership: with free_objects set, it frees objects on overwriting, deleting and clearing. An
// index out of range raises EListError before the list is changed.
std::uint32_t hash_name_bytes(const void* bytes, std::int32_t length, std::uint32_t seed) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  std::uint32_t h = seed;
  for (std::int32_t i = 0; i < length; ++i) h = h * 33u + p[i];
  return h;
}

std::uint32_t hash_name(const void* bytes, std::int32_t length) { return hash_name_bytes(bytes, length, 5381u); }

std::uint32_t hash_shortstring(const shortstring& s) { return hash_name(s.data(), s.length()); }

// Uses the same seed and byte loop as hash_shortstring, so a name hashes alike in either string
// form.
std::uint32_t hash_ansistring(std::string_view s) {
  return hash_name(s.data(), static_cast<std::int32_t>(s.size()));
}

// ---------------------------------------------------------------------------
// Pointer and object lists

namespace {

const char* const list_index_error_text = "List index exceeds bounds (%d)";
const char* const list_capacity_error_text = "The maximum list capacity is reached (%d)";
const char* const list_count_error_text = "List count too large (%d)";

// Sorts the inclusive range lo..hi in place by recursing into the left part and looping on the
// right one. Equal items may change their relative order.
void quick_sort(void** slots, std::int32_t lo, std::int32_t hi, TListSortCompare compare) {
  std::int32_t i;
  do {
    i = lo;
    std::int32_t j = hi;
    std::int32_t p = (lo + hi) / 2;
    do {
      // The pivot is tracked by its slot p and read again on each pass, because a swap may move
      // it.
      void* pivot = slots[p];
      while (compare(pivot, slots[i]) > 0) ++i;
      while (compare(pivot, slots[j]) < 0) --j;
      if (i <= j) {
        void* t = slots[i];
        slots[i] = slots[j];
        slots[j] = t;
        // Follows the pivot when the swap has just moved it; otherwise the next pass would compare
        // against a different item.
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (lo < j) quick_sort(slots, lo, j, compare);
    lo = i;
  } while (i < hi);
}

}  // namespace

TKZList::~TKZList() { release_all(); }

void TKZList::raise_list_error(std::string_view message, std::int32_t value) {
  std::string text(message);
  std::size_t at = text.find("%d");
  // Only the first "%d" is replaced; a message without one is thrown as it stands.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  throw EListError(text);
}

void TKZList::raise_index_error(std::int32_t i) { raise_list_error(list_index_error_text, i); }

// Enlarges the array in steps that rise with its capacity, and does nothing while a slot is free.
// With a pointer size of 8, capacity goes 0, 16, 40, 76, 130, 178: from 40, for example, the step
// is 16 + 40 / 2 = 36.
void TKZList::grow() {
  if (count < capacity) return;
  constexpr std::int32_t ptr = build_pointer_size;
  std::int32_t delta = 2 * ptr;
  if (capacity >= 128)
    delta += capacity / 4;
  else if (capacity > 4 * ptr)
    delta += capacity / 2;
  else if (capacity >= ptr)
    delta += ptr;
  resize_capacity(capacity + delta);
}

void TKZList::resize_capacity(std::int32_t n) {
  // A capacity below count would cut off items in use, so it is refused; since count is never
  // negative, this catches negative n too.
  if (n < count || n > max_list_capacity) raise_list_error(list_capacity_error_text, n);
  if (n == capacity) return;
  if (n == 0) {
    std::free(items);
    items = nullptr;
  } else {
    void* block = std::realloc(items, static_cast<std::size_t>(n) * sizeof(void*));
    // A failed realloc leaves the old block valid, and items and capacity still describe it when
    // the exception leaves.
    if (block == nullptr) throw std::bad_alloc();
    items = static_cast<void**>(block);
  }
  capacity = n;
}

// Growing clears the new slots, which would otherwise hold undefined content. Shrinking only
// lowers count: the capacity stays and the pointers cut off are not freed.
void TKZList::resize_count(std::int32_t n) {
  if (n < 0 || n > max_list_capacity) raise_list_error(list_count_error_text, n);
  if (n > count) {
    if (n > capacity) resize_capacity(n);
    std::fill(items + count, items + n, nullptr);
  }
  count = n;
}

void TKZList::release_all() {
  if (items == nullptr) return;
  // The count must drop first, because resize_capacity refuses a capacity smaller than the count.
  count = 0;
  resize_capacity(0);
}

std::int32_t TKZList::append(void* p) {
  if (count == capacity) grow();
  items[count] = p;
  return count++;
}

void TKZList::insert_at(std::int32_t i, void* p) {
  // An index equal to count is accepted and appends the item.
  if (i < 0 || i > count) raise_index_error(i);
  if (count == capacity) grow();
  std::memmove(items + i + 1, items + i, static_cast<std::size_t>(count - i) * sizeof(void*));
  items[i] = p;
  ++count;
}

void* TKZList::item_at(std::int32_t i) const {
  if (i < 0 || i >= count) raise_index_error(i);
  return items[i];
}

void TKZList::set_item_at(std::int32_t i, void* p) {
  if (i < 0 || i >= count) raise_index_error(i);
  items[i] = p;
}

void TKZList::delete_at(std::int32_t i) {
  if (i < 0 || i >= count) raise_index_error(i);
  --count;
  std::memmove(items + i, items + i + 1, static_cast<std::size_t>(count - i) * sizeof(void*));
  // Halves a large array once less than a quarter is used: with capacity 400, the deletion that
  // leaves 99 items reduces it to 200. The gap between the two fractions keeps alternating adds
  // and deletes from reallocating each time.
  if (capacity > 256 && count < capacity / 4) resize_capacity(capacity / 2);
}

std::int32_t TKZList::find_index(const void* p) const {
  for (std::int32_t i = 0; i < count; ++i)
    if (items[i] == p) return i;
  return -1;
}

// Removes only the first occurrence when the pointer is listed more than once.
std::int32_t TKZList::remove_pointer(void* p) {
  std::int32_t i = find_index(p);
  if (i >= 0) delete_at(i);
  return i;
}

void* TKZList::extract_pointer(void* p) {
  std::int32_t i = find_index(p);
  if (i < 0) return nullptr;
  delete_at(i);
  return p;
}

void TKZList::swap_items(std::int32_t i, std::int32_t j) {
  if (i < 0 || i >= count) raise_index_error(i);
  if (j < 0 || j >= count) raise_index_error(j);
  void* t = items[i];
  items[i] = items[j];
  items[j] = t;
}

void TKZList::move_item(std::int32_t i, std::int32_t j) {
  // Both indexes are checked before the item is taken out, so that a bad
  // target leaves the list as it was.
  if (i < 0 || i >= count) raise_index_error(i);
  if (j < 0 || j >= count) raise_index_error(j);
  void* p = items[i];
  delete_at(i);
  // The target counts positions after the removal, so the item ends up at index j: moving 0 to 2
  // in A B C D gives B C A D.
  insert_at(j, p);
}

void* TKZList::first_pointer() const { return count > 0 ? items[0] : nullptr; }

void* TKZList::last_pointer() const { return count > 0 ? items[count - 1] : nullptr; }

// Compacts in place and keeps the order of the remaining items; kept never passes i, so no unread
// slot is overwritten. The capacity is unchanged.
void TKZList::drop_nil_entries() {
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (items[i] != nullptr) items[kept++] = items[i];
  count = kept;
}

void TKZList::sort_by(TListSortCompare compare) {
  // The sort reads a pivot at once, so it needs a non-empty range. Nil entries are passed to
  // compare like other items.
  if (items != nullptr && count > 1) quick_sort(items, 0, count - 1, compare);
}

void TKZList::copy_from(const TKZList& other) {
  release_all();
  for (std::int32_t i = 0; i < other.count; ++i) append(other.items[i]);
}

void TKZList::visit_with_method(TListCallback proc, void* arg) {
  // A callback may append (not visited) or delete items; slots that have
  // dropped out of the list meanwhile are not read.
  std::int32_t n = count;
  for (std::int32_t i = 0; i < n && i < count; ++i)
    if (void* p = items[i]) proc(p, arg);
}

void TKZList::visit_with_procedure(TListStaticCallback proc, void* arg) {
  std::int32_t n = count;
  for (std::int32_t i = 0; i < n && i < count; ++i)
    if (void* p = items[i]) proc(p, arg);
}

TKZObjectList::TKZObjectList(bool free_objects) : free_objects(free_objects), list(create<TKZList>()) {}

TKZObjectList* TKZObjectList::construct_owning() { return create<TKZObjectList>(true); }

TKZObjectList::~TKZObjectList() {
  if (list == nullptr) return;
  clear_all();
  free_and_nil(list);
}

// The slots still point at the freed objects until release_all runs, so a destructor called from
// here must not read this list.
void TKZObjectList::clear_all() {
  if (free_objects)
    for (std::int32_t i = 0; i < list->count; ++i) free_object(static_cast<TObject*>(list->items[i]));
  list->release_all();
}

std::int32_t TKZObjectList::append(TObject* obj) { return list->append(obj); }

void TKZObjectList::insert_at(std::int32_t i, TObject* obj) { list->insert_at(i, obj); }

TObject* TKZObjectList::item_at(std::int32_t i) const { return static_cast<TObject*>(list->item_at(i)); }

void TKZObjectList::set_item_at(std::int32_t i, TObject* obj) {
  // This read also checks the index, which the direct store into the slot below relies on.
  TObject* old = item_at(i);
  // Storing an object over itself must not free it.
  if (free_objects && old != obj) free_object(old);
  list->items[i] = obj;
}

void TKZObjectList::delete_at(std::int32_t i) {
  TObject* old = item_at(i);
  // The object is freed while its slot still exists; item_at has already rejected a bad index, so
  // nothing is freed for one.
  if (free_objects) free_object(old);
  list->delete_at(i);
}

std::int32_t TKZObjectList::find_index(const TObject* obj) const { return list->find_index(obj); }

std::int32_t TKZObjectList::remove_object(TObject* obj) {
  std::int32_t i = list->find_index(obj);
  // Goes through this class's delete_at and so frees the object when the list owns it, whereas
  // extract_pointer calls the inner list directly and leaves it alive.
  if (i >= 0) delete_at(i);
  return i;
}

TObject* TKZObjectList::extract_pointer(TObject* obj) { return static_cast<TObject*>(list->extract_pointer(obj)); }

void TKZObjectList::swap_items(std::int32_t i, std::int32_t j) { list->swap_items(i, j); }

void TKZObjectList::move_item(std::int32_t i, std::int32_t j) { list->move_item(i, j); }

TObject* TKZObjectList::first_pointer() const { return static_cast<TObject*>(list->first_pointer()); }

TObject* TKZObjectList::last_pointer() const { return static_cast<TObject*>(list->last_pointer()); }

void TKZObjectList::resize_capacity(std::int32_t n) { list->resize_capacity(n); }

void TKZObjectList::resize_count(std::int32_t n) { list->resize_count(n); }

void TKZObjectList::grow() { list->grow(); }

void TKZObjectList::drop_nil_entries() { list->drop_nil_entries(); }

void TKZObjectList::sort_by(TListSortCompare compare) { list->sort_by(compare); }

void TKZObjectList::copy_from(const TKZObjectList& other) {
  clear_all();
  append_all_from(other);
}

// Copies pointers, not objects, so at most one of the two lists may own them.
void TKZObjectList::append_all_from(const TKZObjectList& other) {
  // Fixing the count first lets a list be appended to itself: A B becomes A B A B and the loop
  // ends.
  std::int32_t n = other.list->count;
  for (std::int32_t i = 0; i < n; ++i) list->append(other.list->items[i]);
}

// Nil entries are skipped, and a start at or beyond the count gives -1. Passing the last result
// plus 1 as start continues the search.
std::int32_t TKZObjectList::find_instance_of(const TClassInfo* cls, bool exact, std::int32_t start) const {
  for (std::int32_t i = start; i < list->count; ++i) {
    TObject* obj = item_at(i);
    if (obj == nullptr) continue;
    const TClassInfo* c = obj->class_type();
    if (exact ? c == cls : c->inherits_from(cls)) return i;
  }
  return -1;
}

void TKZObjectList::visit_with_method(TObjectListCallback proc, void* arg) {
  std::int32_t n = list->count;
  // The second test rereads the count, so a callback that shortens the list ends the walk early,
  // while objects it appends are not visited.
  for (std::int32_t i = 0; i < n && i < list->count; ++i)
    if (void* p = list->items[i]) proc(static_cast<TObject*>(p), arg);
}

void TKZObjectList::visit_with_procedure(TObjectListStaticCallback proc, void* arg) {
  std::int32_t n = list->count;
  for (std::int32_t i = 0; i < n && i < list->count; ++i)
    if (void* p = list->items[i]) proc(static_cast<TObject*>(p), arg);
}

}  // namespace qxc
