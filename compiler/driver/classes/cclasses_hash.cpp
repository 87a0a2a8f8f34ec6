// Containers: the hash lists (name-hashed item lists with a shared name
// buffer) and the hash object lists with their named objects.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/classes/cclasses.h"

namespace qxc {

namespace {

// Largest item capacity and count of a list.
constexpr std::int64_t max_list_size = 134217727;

constexpr const char* capacity_reached_text = "The maximum list capacity is reached (%d)";
constexpr const char* power_of_two_text = "The capacity has to be a power of 2, but is set to %d";
constexpr const char* count_too_large_text = "List count too large (%d)";
constexpr const char* index_bounds_text = "List index exceeds bounds (%d)";

// Reallocates a block to `bytes` bytes; 0 releases it and gives nil.  The
// block is unchanged when memory runs out.
void* reallocate_block(void* block, std::size_t bytes) {
  // A zero size is kept away from realloc, whose result for it varies between C libraries: a null
  // answer could not be told from running out of memory.
  if (bytes == 0) {
    std::free(block);
    return nullptr;
  }
  void* p = std::realloc(block, bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// TKZHashList

TKZHashList::TKZHashList() { resize_hash_capacity(1); }

TKZHashList::~TKZHashList() {
  clear_all();
  // clear_all shrinks the hash table to one slot but keeps it, so that a cleared list can be
  // filled again. The table itself is released only here.
  std::free(hash_table_);
  hash_table_ = nullptr;
}

void TKZHashList::raise_list_error(const char* message, std::int64_t value) {
  std::string text(message);
  std::size_t at = text.find("%d");
  // Only the first %d is replaced. The value is 64 bits wide because resize_capacity can report a
  // rounded capacity beyond 32 bits: a request for 2147483647 rounds to 3221225472.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  throw EListError(text);
}

void TKZHashList::raise_index_error(std::int32_t i) { raise_list_error(index_bounds_text, i); }

void TKZHashList::check_index(std::int32_t i) const {
  if (i < 0 || i >= count_) raise_index_error(i);
}

// A name lies in the buffer as one length byte followed by its characters, so "ab" takes three
// bytes. An index or a length that reaches past names_used_ gives a default shortstring, not an
// error.
shortstring TKZHashList::stored_name(std::int32_t name_index) const {
  shortstring s;
  if (name_index < 0 || name_index >= names_used_) return s;
  const unsigned char* p = names_ + name_index;
  std::int32_t len = p[0];
  if (name_index + 1 + len > names_used_) return s;
  s.assign(std::string_view(reinterpret_cast<const char*>(p + 1), len));
  return s;
}

bool TKZHashList::stored_name_equals(std::int32_t name_index, const shortstring& name) const {
  std::int32_t len = name.length();
  if (name_index < 0 || name_index + 1 + len > names_used_) return false;
  // The length byte is compared along with the characters, so names of different length already
  // differ at the first byte and a prefix does not match. The test above keeps the len + 1 bytes
  // read inside the used part of the buffer.
  return std::memcmp(names_ + name_index, name.raw(), static_cast<std::size_t>(len) + 1) == 0;
}

// Names need not be unique: the new item goes to the head of its chain, so a search meets it
// before an older item of the same name. An item with nil data takes up an index but enters no
// chain, and no search by name finds it.
std::int32_t TKZHashList::add_named(const shortstring& name, void* data) {
  if (count_ == capacity_) grow();
  // The name is stored first: should the buffer not grow, nothing has changed.
  std::int32_t name_index = store_name(name);
  THashItem& item = items_[count_];
  item.hash_value = hash_shortstring(name);
  item.name_index = name_index;
  // This value stays for an item with nil data, which link_into_chain leaves alone.
  item.next_index = -1;
  item.data = data;
  link_into_chain(count_);
  // count_ is raised last: grow can lead to rehash, which reads the entries below count_, and at
  // that time the new one was not yet filled in.
  return count_++;
}

void* TKZHashList::item_at(std::int32_t i) const {
  check_index(i);
  return items_[i].data;
}

// Only the data pointer changes. Name, hash and chain links stay, so new data stored over a linked
// item is found under the old name. Storing nil leaves the item in its chain, where search_chain
// steps over it.
void TKZHashList::set_item_at(std::int32_t i, void* data) {
  check_index(i);
  items_[i].data = data;
}

shortstring TKZHashList::name_at(std::int32_t i) const {
  check_index(i);
  return stored_name(items_[i].name_index);
}

std::uint32_t TKZHashList::hash_at(std::int32_t i) const {
  check_index(i);
  return items_[i].hash_value;
}

// An index out of range gives -1, the same as the end of a chain, where item_at, name_at and
// hash_at raise an error.
std::int32_t TKZHashList::chain_successor(std::int32_t i) const {
  if (i < 0 || i >= count_) return -1;
  return items_[i].next_index;
}

void* TKZHashList::find_by_name(const shortstring& name) const {
  return find_by_name_and_hash(name, hash_shortstring(name));
}

std::int32_t TKZHashList::find_index_by_name(const shortstring& name) const {
  std::int32_t previous;
  return search_chain(hash_shortstring(name), name, previous);
}

// The hash must be the one hash_shortstring gives for this name, since search_chain compares it
// before the text. Callers that already have it save computing it again.
void* TKZHashList::find_by_name_and_hash(const shortstring& name, std::uint32_t hash) const {
  std::int32_t previous;
  std::int32_t i = search_chain(hash, name, previous);
  return i < 0 ? nullptr : items_[i].data;
}

// Compares pointers in a linear scan and gives the lowest matching index. Searching for nil finds
// the first empty entry.
std::int32_t TKZHashList::find_index_of_data(const void* data) const {
  for (std::int32_t i = 0; i < count_; ++i)
    if (items_[i].data == data) return i;
  return -1;
}

void* TKZHashList::extract_data(void* data) {
  std::int32_t i = find_index_of_data(data);
  if (i < 0) return nullptr;
  delete_at(i);
  return data;
}

std::int32_t TKZHashList::remove_data(void* data) {
  std::int32_t i = find_index_of_data(data);
  if (i >= 0) delete_at(i);
  return i;
}

// Removal keeps the order of the remaining items but lowers each index above i by one, so indexes
// held by callers go stale. The cost grows with the list and the hash table, since the chains are
// rebuilt each time. The bytes of the name stay in the buffer.
void TKZHashList::delete_at(std::int32_t i) {
  check_index(i);
  // The count drops first, so count_ - i is the number of items to move: deleting index 1 of 5
  // leaves count_ at 4 and moves 3.
  --count_;
  if (i < count_)
    std::memmove(items_ + i, items_ + i + 1, static_cast<std::size_t>(count_ - i) * sizeof(THashItem));
  // Every index above i has changed: rebuild the chains.
  rehash();
  // Halving keeps the capacity at three times a power of two and leaves room to grow: with
  // capacity 384 and 95 items left it becomes 192. The hash table keeps its size.
  if (capacity_ > 256 && count_ < capacity_ / 4) reallocate_items(capacity_ / 2);
}

// Renames the first match in the chain and keeps its index; gives -1 when the old name is not
// found. The old name's bytes remain unused in the buffer.
std::int32_t TKZHashList::rename_item(const shortstring& old_name, const shortstring& new_name) {
  std::int32_t previous;
  std::uint32_t old_hash = hash_shortstring(old_name);
  std::int32_t i = search_chain(old_hash, old_name, previous);
  if (i < 0) return -1;
  // The new name is stored before the item is unlinked, so that a failure
  // to grow the buffer leaves the chains intact.
  std::int32_t name_index = store_name(new_name);
  // No predecessor means the item is the head of its chain, so the slot of the old hash must be
  // redirected. The chains are singly linked, which is why search_chain also reports the
  // predecessor.
  if (previous < 0)
    hash_table_[old_hash & hash_mask_] = items_[i].next_index;
  else
    items_[previous].next_index = items_[i].next_index;
  // The new hash has to be in place before link_into_chain, which picks the slot from it.
  items_[i].hash_value = hash_shortstring(new_name);
  items_[i].name_index = name_index;
  link_into_chain(i);
  return i;
}

// Closes the gaps in one pass and keeps the order: data A, nil, B becomes A, B with a count of 2.
// Indexes after the first gap change, hence the rehash. Item array and name buffer are then
// trimmed.
void TKZHashList::drop_nil_entries() {
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < count_; ++i) {
    if (items_[i].data == nullptr) continue;
    if (kept != i) items_[kept] = items_[i];
    ++kept;
  }
  count_ = kept;
  rehash();
  resize_capacity(count_);
  resize_name_capacity(names_used_);
}

void TKZHashList::clear_all() {
  if (items_ != nullptr) {
    // The count must be zero before the array goes, because resize_hash_capacity below runs rehash
    // over the counted items.
    count_ = 0;
    reallocate_items(0);
  }
  resize_hash_capacity(1);
  // With a table that already has one slot, resize_hash_capacity returns without a rehash, and the
  // old chain head would remain.
  hash_table_[0] = -1;
  if (names_ != nullptr) {
    names_used_ = 0;
    std::free(names_);
    names_ = nullptr;
    names_capacity_ = 0;
  }
}

// The capacity is recorded only after the reallocation has succeeded. Nothing is checked against
// count_ here, so callers must not pass less than the items in use.
void TKZHashList::reallocate_items(std::int32_t n) {
  items_ = static_cast<THashItem*>(reallocate_block(items_, static_cast<std::size_t>(n) * sizeof(THashItem)));
  capacity_ = n;
}

void TKZHashList::resize_capacity(std::int32_t n) {
  // A negative capacity is below every count; it is reported as given.
  if (n < 0) raise_list_error(capacity_reached_text, n);
  // Capacities are rounded up to three times a power of two. For n = 16, (16 + 2) / 3 is 6, p
  // becomes 8 and the capacity 24; the next growth asks for 40 and gets 48.
  std::int64_t rounded = 0;
  if (n != 0) {
    std::int64_t p = 1;
    while (p < (static_cast<std::int64_t>(n) + 2) / 3) p *= 2;
    rounded = 3 * p;
  }
  // The limit applies to the rounded value, so the largest capacity that passes is 3 * 2^25 =
  // 100663296.
  if (rounded < count_ || rounded > max_list_size) raise_list_error(capacity_reached_text, rounded);
  if (rounded == capacity_) return;
  reallocate_items(static_cast<std::int32_t>(rounded));
  // Keeps at least one hash slot for every three items of capacity. Since the capacity is three
  // times a power of two, the quotient is a valid table size: 24 gives 8 slots. Shrinking the list
  // does not shrink the table.
  if (static_cast<std::int64_t>(hash_capacity_) * 3 < capacity_) resize_hash_capacity(capacity_ / 3);
}

void TKZHashList::resize_count(std::int32_t n) {
  if (n < 0 || n > max_list_size) raise_list_error(count_too_large_text, n);
  if (n > count_) {
    if (n > capacity_) resize_capacity(n);
    // Zeroed entries have nil data, so they belong to no chain and the visits skip them.
    std::memset(static_cast<void*>(items_ + count_), 0, static_cast<std::size_t>(n - count_) * sizeof(THashItem));
    count_ = n;
  } else if (n < count_) {
    // The chains may lead to the items cut off; relinking keeps them out of
    // every search and keeps later additions from closing a chain on itself.
    count_ = n;
    rehash();
  }
}

void TKZHashList::resize_hash_capacity(std::int32_t n) {
  if (n < 1) raise_list_error(capacity_reached_text, n);
  if (n == hash_capacity_) return;
  // A power of two has a single bit set, so clearing the lowest one leaves zero: 8 & 7 is 0, while
  // 12 & 11 is 8 and is refused.
  if ((n & (n - 1)) != 0) raise_list_error(power_of_two_text, n);
  hash_table_ = static_cast<std::int32_t*>(
      reallocate_block(hash_table_, static_cast<std::size_t>(n) * sizeof(std::int32_t)));
  hash_capacity_ = n;
  // The mask selects the low bits of a hash: with 8 slots it is 7, and hash 29 falls into slot 5.
  hash_mask_ = static_cast<std::uint32_t>(n) - 1;
  // Slots gained by the reallocation are uninitialised and the new mask sends items to other
  // slots, so the chains must be rebuilt before the next search.
  rehash();
}

void TKZHashList::resize_name_capacity(std::int32_t n) {
  if (n < names_used_) raise_list_error(capacity_reached_text, n);
  if (n == names_capacity_) return;
  names_ = static_cast<unsigned char*>(reallocate_block(names_, static_cast<std::size_t>(n)));
  names_capacity_ = n;
}

void TKZHashList::grow() {
  if (count_ >= capacity_) resize_capacity(capacity_ + 16);
}

void TKZHashList::grow_names(std::int32_t m) {
  if (names_used_ + m < names_capacity_) return;
  // The reserve grows with the buffer to keep reallocations rare. With an empty buffer and a name
  // of four characters, m is 5 and the new capacity 0 + 5 + 64 = 69; at capacity 400 the reserve
  // is 100 + 64 = 164.
  std::int32_t extra = names_capacity_ < 256 ? 64 : names_capacity_ / 4 + 64;
  resize_name_capacity(names_capacity_ + m + extra);
}

// Items are linked in rising index order, each at the head of its chain, so among equal names the
// highest index is found first.
void TKZHashList::rehash() {
  for (std::int32_t h = 0; h < hash_capacity_; ++h) hash_table_[h] = -1;
  for (std::int32_t i = 0; i < count_; ++i) link_into_chain(i);
}

// Appends the length byte and the characters and gives the offset of the length byte. Items hold
// this offset and not a pointer, because the buffer may move when it grows.
std::int32_t TKZHashList::store_name(const shortstring& name) {
  std::int32_t len = name.length();
  if (len + names_used_ + 1 >= names_capacity_) grow_names(len + 1);
  std::int32_t at = names_used_;
  std::memcpy(names_ + at, name.raw(), static_cast<std::size_t>(len) + 1);
  names_used_ += len + 1;
  return at;
}

void TKZHashList::link_into_chain(std::int32_t i) {
  THashItem& item = items_[i];
  // Nil entries stay out of the chains, so the empty entries made by resize_count are not linked
  // under their zero hash.
  if (item.data == nullptr) return;
  std::int32_t& head = hash_table_[item.hash_value & hash_mask_];
  item.next_index = head;
  head = i;
}

// On a hit, previous is the item before the result in its chain, or -1 when the result is the
// head. On a miss it is merely the last item passed.
std::int32_t TKZHashList::search_chain(std::uint32_t hash, const shortstring& name, std::int32_t& previous) const {
  previous = -1;
  std::int32_t i = hash_table_[hash & hash_mask_];
  while (i >= 0) {
    const THashItem& item = items_[i];
    // The full hash is compared first, since different hashes share a slot; the text is then read
    // only for likely matches. Data may have become nil after linking, so that is tested too.
    if (item.data != nullptr && item.hash_value == hash && stored_name_equals(item.name_index, name)) return i;
    previous = i;
    i = item.next_index;
  }
  return -1;
}

// The visits read the data afresh at every step: a callback may add items
// and so move the array.  Items a callback deletes are not read.
void TKZHashList::visit_with_method(THashListCallback callback, void* arg) {
  // The count is fixed at the start, so items added by the callback are not visited; the second
  // loop condition covers a count that shrinks meanwhile.
  std::int32_t n = count_;
  for (std::int32_t i = 0; i < n && i < count_; ++i)
    if (void* data = items_[i].data) callback(data, arg);
}

void TKZHashList::visit_with_procedure(THashListStaticCallback callback, void* arg) {
  std::int32_t n = count_;
  for (std::int32_t i = 0; i < n && i < count_; ++i)
    if (void* data = items_[i].data) callback(data, arg);
}

void TKZHashList::visit_including_added_with_method(THashListCallback callback, void* arg) {
  // The count is read again at each step, so added items are visited too. A callback that adds an
  // item on every call keeps prolonging the loop.
  for (std::int32_t i = 0; i < count_; ++i)
    if (void* data = items_[i].data) callback(data, arg);
}

void TKZHashList::visit_including_added(THashListStaticCallback callback, void* arg) {
  for (std::int32_t i = 0; i < count_; ++i)
    if (void* data = items_[i].data) callback(data, arg);
}

void TKZHashList::show_statistics() const {
  double sum = 0.0;
  double sum_of_squares = 0.0;
  for (std::int32_t h = 0; h < hash_capacity_; ++h) {
    double length = 0.0;
    for (std::int32_t i = hash_table_[h]; i >= 0; i = items_[i].next_index) length += 1.0;
    sum += length;
    sum_of_squares += length * length;
  }
  double mean = sum / hash_capacity_;
  double deviation = 0.0;
  // The sample deviation divides by slots minus one, so a single slot reports 0. Chains of length
  // 2 and 0 give mean 1, variance (4 - 2) / 1 = 2 and deviation 1.4142. Rounding can push the
  // variance slightly below zero, which the root must not see.
  if (hash_capacity_ > 1) {
    double variance = (sum_of_squares - hash_capacity_ * mean * mean) / (hash_capacity_ - 1);
    deviation = variance > 0.0 ? std::sqrt(variance) : 0.0;
  }
  std::printf("HashSize   : %d\n", static_cast<int>(hash_capacity_));
  std::printf("HashMean   : %.4f\n", mean);
  std::printf("HashStdDev : %.4f\n", deviation);
  std::printf("ListSize   : %d/%d\n", static_cast<int>(count_), static_cast<int>(capacity_));
  std::printf("StringSize : %d/%d\n", static_cast<int>(names_used_), static_cast<int>(names_capacity_));
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// TKZHashObject

TKZHashObject::TKZHashObject(TKZHashObjectList* list, const shortstring& name) { enter_into_list(list, name); }

TKZHashObject* TKZHashObject::construct_in_list(TKZHashObjectList* list, const shortstring& name) {
  return create<TKZHashObject>(list, name);
}

TKZHashObject* TKZHashObject::construct_detached() { return create<TKZHashObject>(); }

// The list stores the pointer and the name; the object keeps only its owner and the offset of its
// name in that list's buffer. The list must not be nil.
void TKZHashObject::enter_into_list(TKZHashObjectList* list, const shortstring& name) {
  owner_ = list;
  std::int32_t i = list->add_named(name, this);
  // The items are fetched after the addition, since add_named may have moved the array.
  name_index_ = list->hash_list()->items()[i].name_index;
}

void TKZHashObject::change_owner_and_name(TKZHashObjectList* list, const shortstring& name) {
  enter_into_list(list, name);
}

void TKZHashObject::add_to_other_list(TKZHashObjectList* list) {
  // The name must be copied out first: enter_into_list changes owner_, and the old offset means
  // nothing in the new list's buffer. The entry in the previous list remains, so at most one of
  // the two lists may free the object.
  shortstring name = stored_name();
  enter_into_list(list, name);
}

std::int32_t TKZHashObject::rename_to(const shortstring& name) {
  if (owner_ == nullptr) return -1;
  shortstring old_name = stored_name();
  std::int32_t i = owner_->rename_item(old_name, name);
  // The rename stored the text at a new place in the buffer, so the object's own offset has to
  // follow.
  if (i >= 0) name_index_ = owner_->hash_list()->items()[i].name_index;
  return i;
}

shortstring TKZHashObject::stored_name() const {
  if (owner_ == nullptr) return shortstring();
  return owner_->hash_list()->stored_name(name_index_);
}

shortstring TKZHashObject::name_text() const { return stored_name(); }

std::uint32_t TKZHashObject::name_hash() const {
  // An object without an owner has no stored name to hash; this fixed value stands in for it.
  if (owner_ == nullptr) return 0xFFFFFFFFu;
  return hash_shortstring(stored_name());
}

// ---------------------------------------------------------------------------
// TKZHashObjectList

TKZHashObjectList::TKZHashObjectList(bool free_objects)
    : free_objects_(free_objects), hash_list_(create<TKZHashList>()) {}

TKZHashObjectList::~TKZHashObjectList() {
  if (hash_list_ != nullptr) {
    // The objects are reached through the hash list, so they must be freed before it is.
    clear_all();
    free_and_nil(hash_list_);
  }
}

std::int32_t TKZHashObjectList::add_named(const shortstring& name, TKZHashObject* obj) {
  // The pointer goes in as a TKZHashObject*, which is what makes the casts back from the untyped
  // data valid in item_at and the searches.
  return hash_list_->add_named(name, obj);
}

TKZHashObject* TKZHashObjectList::item_at(std::int32_t i) const {
  return static_cast<TKZHashObject*>(hash_list_->item_at(i));
}

void TKZHashObjectList::set_item_at(std::int32_t i, TKZHashObject* obj) {
  // item_at checks the index, so a wrong one raises an error before any object is freed.
  TKZHashObject* old = item_at(i);
  // Storing the object already held must not free it.
  if (free_objects_ && old != obj) free_object(old);
  hash_list_->set_item_at(i, obj);
}

shortstring TKZHashObjectList::name_at(std::int32_t i) const { return hash_list_->name_at(i); }

std::uint32_t TKZHashObjectList::hash_at(std::int32_t i) const { return hash_list_->hash_at(i); }

std::int32_t TKZHashObjectList::chain_successor(std::int32_t i) const { return hash_list_->chain_successor(i); }

void TKZHashObjectList::resize_capacity(std::int32_t n) { hash_list_->resize_capacity(n); }

// Entries cut off by a lower count are dropped without freeing their objects, even when
// free_objects_ is set.
void TKZHashObjectList::resize_count(std::int32_t n) { hash_list_->resize_count(n); }

void TKZHashObjectList::grow() { hash_list_->grow(); }

TKZHashObject* TKZHashObjectList::find_by_name(const shortstring& name) const {
  return static_cast<TKZHashObject*>(hash_list_->find_by_name(name));
}

std::int32_t TKZHashObjectList::find_index_by_name(const shortstring& name) const {
  return hash_list_->find_index_by_name(name);
}

TKZHashObject* TKZHashObjectList::find_by_name_and_hash(const shortstring& name, std::uint32_t hash) const {
  return static_cast<TKZHashObject*>(hash_list_->find_by_name_and_hash(name, hash));
}

std::int32_t TKZHashObjectList::find_index(const TKZHashObject* obj) const {
  return hash_list_->find_index_of_data(obj);
}

// Takes the entry out without freeing the object, whatever free_objects_ says; the caller is then
// responsible for it. Gives nil when the object is not in the list.
TKZHashObject* TKZHashObjectList::extract_pointer(TKZHashObject* obj) {
  return static_cast<TKZHashObject*>(hash_list_->extract_data(obj));
}

std::int32_t TKZHashObjectList::remove_object(TKZHashObject* obj) {
  // The index is looked up before the object is freed, and the entry is then deleted by index.
  // Deleting only tests the stored pointer for nil and does not follow it.
  std::int32_t i = hash_list_->find_index_of_data(obj);
  if (i >= 0) {
    if (free_objects_) free_object(obj);
    hash_list_->delete_at(i);
  }
  return i;
}

void TKZHashObjectList::delete_at(std::int32_t i) {
  TKZHashObject* obj = item_at(i);
  if (free_objects_) free_object(obj);
  hash_list_->delete_at(i);
}

std::int32_t TKZHashObjectList::rename_item(const shortstring& old_name, const shortstring& new_name) {
  return hash_list_->rename_item(old_name, new_name);
}

void TKZHashObjectList::drop_nil_entries() { hash_list_->drop_nil_entries(); }

void TKZHashObjectList::clear_all() {
  // Without free_objects_ only the entries and names go, and the objects live on.
  if (free_objects_)
    for (std::int32_t i = 0; i < hash_list_->count(); ++i) free_object(item_at(i));
  hash_list_->clear_all();
}

// Gives the first match at or after start, or -1. To go through all matches, pass the last result
// plus one. With exact set, subclasses do not count.
std::int32_t TKZHashObjectList::find_instance_of(const TClassInfo* cls, bool exact, std::int32_t start) const {
  for (std::int32_t i = start; i < hash_list_->count(); ++i) {
    TKZHashObject* obj = item_at(i);
    if (obj == nullptr) continue;
    if (exact ? obj->class_type() == cls : obj->class_type()->inherits_from(cls)) return i;
  }
  return -1;
}

void TKZHashObjectList::show_statistics() const { hash_list_->show_statistics(); }

void TKZHashObjectList::visit_with_method(THashObjectListCallback callback, void* arg) {
  // As in the hash list, the starting count bounds the visit, and item_at fetches each object anew
  // in case the array has moved.
  std::int32_t n = hash_list_->count();
  for (std::int32_t i = 0; i < n && i < hash_list_->count(); ++i)
    if (TKZHashObject* obj = item_at(i)) callback(obj, arg);
}

void TKZHashObjectList::visit_with_procedure(THashObjectListStaticCallback callback, void* arg) {
  std::int32_t n = hash_list_->count();
  for (std::int32_t i = 0; i < n && i < hash_list_->count(); ++i)
    if (TKZHashObject* obj = item_at(i)) callback(obj, arg);
}

void TKZHashObjectList::visit_including_added_with_method(THashObjectListCallback callback, void* arg) {
  for (std::int32_t i = 0; i < hash_list_->count(); ++i)
    if (TKZHashObject* obj = item_at(i)) callback(obj, arg);
}

void TKZHashObjectList::visit_including_added(THashObjectListStaticCallback callback, void* arg) {
  for (std::int32_t i = 0; i < hash_list_->count(); ++i)
    if (TKZHashObject* obj = item_at(i)) callback(obj, arg);
}

}  // namespace qxc
