// Containers: the block-chained dynamic array, the hash sets keyed by byte
// strings (plain and tagged) and the growable bit set.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/buildcfg.h"
#include "driver/classes/cclasses.h"
#include "driver/classes/cstreams.h"

namespace qxc {

namespace {

// The target's pointer size and the size of a block header as the target
// lays it out (three 32-bit fields and a pointer): block data sizes are
// chosen so that header and data fill whole 16-byte units on the target.
constexpr std::uint32_t target_pointer_size = static_cast<std::uint32_t>(build_pointer_size);
// The three integer fields take 12 bytes, rounded up to a multiple of the pointer size, and the
// pointer follows. With 8-byte pointers that gives 16 + 8 = 24, with 4-byte pointers 12 + 4 = 16.
constexpr std::uint32_t target_block_header_size =
    (3 * 4 + target_pointer_size - 1) / target_pointer_size * target_pointer_size + target_pointer_size;
static_assert(target_block_header_size == (build_is_64bit ? 24u : 16u));

// Serves both as the lower limit for an array's maximum block size and as the fixed step by which
// blocks grow: 64 bytes with 8-byte pointers, 32 with 4-byte ones.
constexpr std::uint32_t min_max_block_size = 8 * target_pointer_size;

// Returns zeroed memory or throws. A zero count or size is raised to 1 because calloc may answer
// null for an empty request, which would look like a failure here.
void* checked_calloc(std::size_t count, std::size_t size) {
  void* p = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
  if (p == nullptr) throw EOutOfMemory();
  return p;
}

// Empty keys match without a look at the pointers, so memcmp is never handed a null key.
bool keys_equal(const void* a, const void* b, std::int32_t length) {
  return length <= 0 || std::memcmp(a, b, static_cast<std::size_t>(length)) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// tdynamicarray

tdynamicarray::tdynamicarray(std::uint32_t block_size)
    : max_block_size(std::max(block_size, min_max_block_size)) {
  add_block();
}

tdynamicarray::~tdynamicarray() { free_blocks(); }

// Leaves all three block pointers null, a state in which seeking, reading and writing would
// dereference null. Apart from the destructor, a caller has to add a block again before the array
// is used.
void tdynamicarray::free_blocks() {
  tdynamicblock* b = first_block;
  while (b != nullptr) {
    // The link lives inside the block, so it has to be read before the block is freed.
    tdynamicblock* next = b->next;
    std::free(b);
    b = next;
  }
  first_block = nullptr;
  last_block = nullptr;
  position_block = nullptr;
}

// Block growth is not restarted: current_block_size keeps its value, so the new first block is
// sized as the next one in the old chain would have been.
void tdynamicarray::reset_contents() {
  free_blocks();
  position = 0;
  add_block();
}

// Appends an empty block to the chain. Since a block's pos is derived from the full size of its
// predecessor, callers fill the last block (used equal to size) before they add another; offsets
// and total_size depend on that.
void tdynamicarray::add_block() {
  if (current_block_size < max_block_size) {
    std::uint32_t grown = current_block_size + min_max_block_size;
    // Larger blocks also grow by a quarter. With a step of 64, a size of 256 becomes 256 + 64 + 64
    // = 384 and then 384 + 64 + 96 = 544, as far as max_block_size permits.
    if (current_block_size >= 256) grown += current_block_size / 4;
    current_block_size = std::min(grown, max_block_size);
  }
  // Rounds block and header up to 16, then takes off the header and one more pointer. For a size
  // of 64 with a 24-byte header: 103 / 16 * 16 = 96, less 32, leaves 64 data bytes.
  std::uint32_t data_size = (current_block_size + target_block_header_size + 15) / 16 * 16 -
                            (target_block_header_size + target_pointer_size);
  // Header and data share one allocation, so a single free releases both. The data starts out
  // zeroed, which gives skipped or padded bytes their value.
  auto* b = static_cast<tdynamicblock*>(checked_calloc(1, sizeof(tdynamicblock) + data_size));
  b->size = data_size;
  b->used = 0;
  b->next = nullptr;
  // Only the first block becomes the position block; later ones are entered by the caller that
  // needs them.
  if (first_block == nullptr) {
    b->pos = 0;
    first_block = b;
    position_block = b;
  } else {
    b->pos = last_block->pos + last_block->size;
    last_block->next = b;
  }
  last_block = b;
}

std::uint32_t tdynamicarray::total_size() const {
  return last_block == nullptr ? 0 : last_block->pos + last_block->used;
}

// Moves the position to any offset, also past the end. The search starts at the current block,
// which makes short forward moves cheap.
void tdynamicarray::seek_to(std::uint32_t offset) {
  tdynamicblock* b = position_block;
  if (offset < b->pos || offset - b->pos >= b->size) {
    // Blocks are linked forwards only, so a move back has to start again from the first one.
    if (offset < b->pos) b = first_block;
    while (b != nullptr && offset - b->pos >= b->size) b = b->next;
    if (b == nullptr) {
      // Beyond the last block: the skipped room counts as written.
      do {
        last_block->used = last_block->size;
        add_block();
      } while (offset - last_block->pos > last_block->size);
      b = last_block;
    }
  }
  position_block = b;
  position = offset;
  // A seek past the written part of the block extends it, so total_size grows even if nothing is
  // written afterwards.
  if (offset - b->pos > b->used) b->used = offset - b->pos;
}

void tdynamicarray::write_bytes(const void* buffer, std::uint32_t length) {
  const unsigned char* p = static_cast<const unsigned char*>(buffer);
  while (length > 0) {
    tdynamicblock* b = position_block;
    std::uint32_t i = position - b->pos;
    // The comparison is strict so that a write which exactly fills the block takes the path below
    // and leaves position_block on the following block.
    if (i + length < b->size) {
      std::memcpy(b->data() + i, p, length);
      position += length;
      // Overwriting earlier data must not shrink the block, so used is only ever raised.
      if (i + length > b->used) b->used = i + length;
      return;
    }
    std::uint32_t n = b->size - i;
    std::memcpy(b->data() + i, p, n);
    position += n;
    p += n;
    length -= n;
    b->used = b->size;
    if (b->next == nullptr) add_block();
    position_block = b->next;
  }
}

void tdynamicarray::write_shortstring(const shortstring& text) {
  write_bytes(text.data(), static_cast<std::uint32_t>(text.length()));
}

// Returns the number of bytes copied, which is less than length when the written data ends first.
// The limit within a block is used, not size.
std::uint32_t tdynamicarray::read_bytes(void* buffer, std::uint32_t length) {
  unsigned char* p = static_cast<unsigned char*>(buffer);
  std::uint32_t done = 0;
  while (length > 0) {
    tdynamicblock* b = position_block;
    std::uint32_t i = position - b->pos;
    if (i + length < b->used) {
      std::memcpy(p, b->data() + i, length);
      position += length;
      return done + length;
    }
    std::uint32_t n = b->used - i;
    if (n > 0) std::memcpy(p, b->data() + i, n);
    position += n;
    p += n;
    length -= n;
    done += n;
    // At the end of the chain position_block stays where it is, so data appended later can still
    // be read from this position.
    if (b->next == nullptr) break;
    position_block = b->next;
  }
  return done;
}

// Expects the position to be at the end of the written data, because the padding is added to used
// rather than to the position's offset in the block. Position 13 with n = 8 leaves rest 5, so k =
// 3 and the position becomes 16.
void tdynamicarray::pad_to_multiple(std::uint32_t n) {
  if (n == 0) throw EDivByZero();
  std::uint32_t rest = position % n;
  if (rest == 0) return;
  std::uint32_t k = n - rest;
  position += k;
  // Padding may span more than one new block when n is large.
  while (position_block->used + k > position_block->size) {
    tdynamicblock* b = position_block;
    k -= b->size - b->used;
    b->used = b->size;
    if (b->next == nullptr) add_block();
    position_block = b->next;
  }
  position_block->used += k;
}

// Appends up to max_length bytes after the written part and leaves position unchanged. Starting in
// a full block is fine: room is 0, nothing is asked for, and the loop goes on to the next block.
void tdynamicarray::read_from_stream(TCStream& stream, std::uint32_t max_length) {
  tdynamicblock* b = position_block;
  std::uint32_t left = max_length;
  for (;;) {
    std::uint32_t room = b->size - b->used;
    std::uint32_t asked = std::min(room, left);
    std::int32_t got = stream.read_into(b->data() + b->used, static_cast<std::int32_t>(asked));
    // A negative result counts as nothing delivered; a short delivery ends the loop below.
    std::uint32_t delivered = got > 0 ? static_cast<std::uint32_t>(got) : 0;
    if (delivered > asked) delivered = asked;
    b->used += delivered;
    left -= delivered;
    if (b->used == b->size) {
      if (b->next == nullptr) add_block();
      b = b->next;
    }
    if (delivered < asked || left == 0) break;
  }
}

// Writes the used part of each block from the start of the array, whatever the position, and gives
// up at the first stream error.
void tdynamicarray::write_to_stream(TCStream& stream) {
  for (tdynamicblock* b = first_block; b != nullptr; b = b->next) {
    stream.write_buffer(b->data(), static_cast<std::int32_t>(b->used));
    if (stream_error != 0) return;
  }
}

bool tdynamicarray::equal(const tdynamicarray&) const { return false; }

// ---------------------------------------------------------------------------
// THashSet

THashSet::THashSet(std::uint32_t initial_size, bool owns_keys, bool owns_objects)
    : owns_objects(owns_objects), owns_keys(owns_keys) {
  // The bucket count has to be a power of two because buckets are picked with the mask
  // bucket_count - 1. An initial size of 100 gives 128.
  bucket_count = 64;
  while (bucket_count < initial_size && bucket_count < 0x80000000u) bucket_count *= 2;
  buckets = static_cast<THashSetItem**>(checked_calloc(bucket_count, sizeof(THashSetItem*)));
}

// Entries are released here, where dispose_entry still reaches the
// descendant; the destructor only frees what is left after a plain delete.
void THashSet::before_destruction() { clear_all(); }

THashSet::~THashSet() {
  clear_all();
  std::free(buckets);
}

void THashSet::dispose_entry(THashSetItem* entry) const { std::free(entry); }

std::size_t THashSet::entry_record_size() const { return sizeof(THashSetItem); }

// The data and key are reached through the entry, so the entry itself goes last.
void THashSet::free_entry(THashSetItem* entry) {
  if (owns_objects) free_object(entry->data);
  if (owns_keys) std::free(const_cast<void*>(entry->key));
  dispose_entry(entry);
}

// Keeps the bucket array at its present size and leaves it empty, so the set can be used again and
// a second call finds nothing to free.
void THashSet::clear_all() {
  for (std::uint32_t i = 0; i < bucket_count; ++i) {
    THashSetItem* e = buckets[i];
    while (e != nullptr) {
      THashSetItem* next = e->next;
      free_entry(e);
      e = next;
    }
  }
  std::memset(buckets, 0, bucket_count * sizeof(THashSetItem*));
  count = 0;
}

// Common path for all lookups, with a null tag for plain sets. On a miss it returns null, or a new
// entry with null data if may_create is set; found tells an existing entry from a new one.
THashSetItem* THashSet::look_up_keyed(const void* key, std::int32_t length, const std::int32_t* tag, bool& found,
                                      bool may_create) {
  if (length < 0) length = 0;
  for (;;) {
    // The tag seeds the hash, so equal keys under different tags normally land in different
    // chains; the tag is still compared below.
    std::uint32_t h = hash_name_bytes(key, length, tag == nullptr ? 5381u : static_cast<std::uint32_t>(*tag));
    // link follows the pointer that leads to e. After a miss it is the null at the chain's end,
    // where the new entry is hung.
    THashSetItem** link = &buckets[h & (bucket_count - 1)];
    for (THashSetItem* e = *link; e != nullptr; link = &e->next, e = e->next) {
      if (e->hash_value == h && e->key_length == length &&
          (tag == nullptr || static_cast<TTagHashSetItem*>(e)->tag == *tag) && keys_equal(e->key, key, length)) {
        found = true;
        return e;
      }
    }
    found = false;
    if (!may_create) return nullptr;
    // Growth is checked only before an insertion: with 64 buckets it happens when 65 entries are
    // present and another is added. The search then restarts, because link and the bucket index
    // belong to the old array.
    if (bucket_count < count) {
      resize(bucket_count * 2);
      continue;
    }
    // The record size comes from the set's own class, since a tagged entry needs room for the tag
    // stored below.
    auto* e = static_cast<THashSetItem*>(checked_calloc(1, entry_record_size()));
    if (owns_keys) {
      void* copy = checked_calloc(static_cast<std::size_t>(length), 1);
      if (length > 0) std::memcpy(copy, key, static_cast<std::size_t>(length));
      e->key = copy;
    } else {
      // Without ownership only the pointer is kept, so the caller's key bytes must stay alive and
      // unchanged as long as the entry exists.
      e->key = key;
    }
    e->key_length = length;
    e->hash_value = h;
    if (tag != nullptr) static_cast<TTagHashSetItem*>(e)->tag = *tag;
    e->data = nullptr;
    e->next = nullptr;
    *link = e;
    ++count;
    return e;
  }
}

THashSetItem* THashSet::look_up(const void* key, std::int32_t length, bool& found, bool may_create) {
  return look_up_keyed(key, length, nullptr, found, may_create);
}

// Takes a power of two. The stored hashes are reused and entries are relinked, not copied, so
// pointers to them remain valid; the order within a chain may change.
void THashSet::resize(std::uint32_t n) {
  // Allocated before anything is relinked, so a failure leaves the set as it was.
  auto* fresh = static_cast<THashSetItem**>(checked_calloc(n, sizeof(THashSetItem*)));
  for (std::uint32_t i = 0; i < bucket_count; ++i) {
    THashSetItem* e = buckets[i];
    while (e != nullptr) {
      THashSetItem* next = e->next;
      THashSetItem** head = &fresh[e->hash_value & (n - 1)];
      e->next = *head;
      *head = e;
      e = next;
    }
  }
  std::free(buckets);
  buckets = fresh;
  bucket_count = n;
}

THashSetItem* THashSet::look_up_entry(const void* key, std::int32_t length) {
  bool found;
  return look_up(key, length, found, false);
}

THashSetItem* THashSet::look_up_or_insert_reporting(const void* key, std::int32_t length, bool& found) {
  return look_up(key, length, found, true);
}

THashSetItem* THashSet::look_up_or_insert(const void* key, std::int32_t length) {
  bool found;
  return look_up(key, length, found, true);
}

// Null can mean either a missing key or an entry whose data was never set.
TObject* THashSet::data_for_key(const void* key, std::int32_t length) {
  bool found;
  THashSetItem* e = look_up(key, length, found, false);
  return e == nullptr ? nullptr : e->data;
}

// Finds the entry by address, not by key, in the chain its stored hash selects. It must still be
// allocated, since that hash is read first; an entry not in this set gives false.
bool THashSet::remove_entry(THashSetItem* entry) {
  if (entry == nullptr) return false;
  THashSetItem** link = &buckets[entry->hash_value & (bucket_count - 1)];
  while (*link != nullptr && *link != entry) link = &(*link)->next;
  if (*link == nullptr) return false;
  *link = entry->next;
  free_entry(entry);
  --count;
  return true;
}

// ---------------------------------------------------------------------------
// TTagHashSet

void TTagHashSet::dispose_entry(THashSetItem* entry) const { std::free(entry); }

std::size_t TTagHashSet::entry_record_size() const { return sizeof(TTagHashSetItem); }

TTagHashSetItem* TTagHashSet::look_up_tagged(const void* key, std::int32_t length, std::int32_t tag, bool& found,
                                             bool may_create) {
  return static_cast<TTagHashSetItem*>(look_up_keyed(key, length, &tag, found, may_create));
}

TTagHashSetItem* TTagHashSet::look_up_entry_tagged(const void* key, std::int32_t length, std::int32_t tag) {
  bool found;
  return look_up_tagged(key, length, tag, found, false);
}

TTagHashSetItem* TTagHashSet::look_up_or_insert_tagged(const void* key, std::int32_t length, std::int32_t tag) {
  bool found;
  return look_up_tagged(key, length, tag, found, true);
}

TTagHashSetItem* TTagHashSet::look_up_or_insert_tagged_reporting(const void* key, std::int32_t length,
                                                                 std::int32_t tag, bool& found) {
  return look_up_tagged(key, length, tag, found, true);
}

TObject* TTagHashSet::data_for_tagged_key(const void* key, std::int32_t length, std::int32_t tag) {
  bool found;
  TTagHashSetItem* e = look_up_tagged(key, length, tag, found, false);
  return e == nullptr ? nullptr : e->data;
}

// ---------------------------------------------------------------------------
// tbitset

tbitset::tbitset(std::int32_t n) { resize_bytes(n); }

tbitset* tbitset::construct_for_bits(std::uint32_t n) {
  // Rounds up to whole bytes, so 9 bits take (9 + 7) / 8 = 2. The sum is done in 64 bits because n
  // + 7 could wrap in 32.
  return construct_for_bytes(static_cast<std::int32_t>((static_cast<std::uint64_t>(n) + 7) / 8));
}

tbitset* tbitset::construct_for_bytes(std::int32_t n) { return create<tbitset>(n); }

tbitset::~tbitset() { std::free(data); }

void tbitset::clear_all_bits() {
  if (data_size > 0) std::memset(data, 0, static_cast<std::size_t>(data_size));
}

void tbitset::set_bit(std::uint32_t i) {
  std::uint32_t byte = i / 8;
  // Grows beyond the byte needed to spare repeated reallocation: bit 200 is in byte 25, so the set
  // becomes 41 bytes long.
  if (byte >= static_cast<std::uint32_t>(data_size)) resize_bytes(static_cast<std::int32_t>(byte + 16));
  data[byte] = static_cast<unsigned char>(data[byte] | (1u << (i % 8)));
}

// Bits past the end count as clear, so there is nothing to do for them and the set does not grow.
void tbitset::clear_bit(std::uint32_t i) {
  std::uint32_t byte = i / 8;
  if (byte < static_cast<std::uint32_t>(data_size)) data[byte] = static_cast<unsigned char>(data[byte] & ~(1u << (i % 8)));
}

bool tbitset::bit_is_set(std::uint32_t i) const {
  std::uint32_t byte = i / 8;
  return byte < static_cast<std::uint32_t>(data_size) && (data[byte] & (1u << (i % 8))) != 0;
}

void tbitset::include_all_of(const tbitset& other) {
  if (data_size < other.data_size) resize_bytes(other.data_size);
  for (std::int32_t i = 0; i < other.data_size; ++i) data[i] = static_cast<unsigned char>(data[i] | other.data[i]);
}

// Only the common length matters: bytes missing from other remove nothing, and bytes missing here
// are already clear.
void tbitset::exclude_all_of(const tbitset& other) {
  std::int32_t n = std::min(data_size, other.data_size);
  for (std::int32_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(data[i] & ~other.data[i]);
}

// Sets the exact size in bytes. Bits in the kept part survive, and shrinking drops those beyond
// the new end.
void tbitset::resize_bytes(std::int32_t n) {
  if (n < 0) n = 0;  // a negative size stands for an empty set
  // Handled apart because realloc with size 0 does not behave the same everywhere.
  if (n == 0) {
    std::free(data);
    data = nullptr;
    data_size = 0;
    return;
  }
  auto* p = static_cast<unsigned char*>(std::realloc(data, static_cast<std::size_t>(n)));
  // data still owns the old block when realloc fails, so the set is unchanged when this throws.
  if (p == nullptr) throw EOutOfMemory();
  // realloc leaves the added bytes undefined; they must be zeroed to read as clear bits.
  if (n > data_size) std::memset(p + data_size, 0, static_cast<std::size_t>(n - data_size));
  data = p;
  data_size = n;
}

}  // namespace qxc
