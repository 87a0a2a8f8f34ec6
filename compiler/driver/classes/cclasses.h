// The compiler's containers: pointer and object lists, hash lists with the
// name hash, linked lists and string lists, dynamic arrays, hash sets and bit
// sets, plus the field splitter and the memory meter.
//
// The containers: name hash; `TKZList`, `TKZObjectList`; `TKZHashList`,
// `TKZHashObject`, `TKZHashObjectList`; `TLinkedList`, `TCmdStrList`;
// `tdynamicarray`, `THashSet`, `TTagHashSet`, `tbitset`; the field splitter
// and the memory meter.  Split into `cclasses.cpp` (hash, pointer lists),
// `cclasses_hash.cpp`, `cclasses_linked.cpp`, `cclasses_dynarray.cpp`,
// `cclasses_util.cpp`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TCStream;  // driver/classes/cstreams.h

// The exception of every container failure.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// ---------------------------------------------------------------------------
// The name hash: h := h * 33 + b over the bytes, modulo 2^32, from a seed
// (5381 for names).

std::uint32_t hash_name_bytes(const void* bytes, std::int32_t length, std::uint32_t seed);
std::uint32_t hash_name(const void* bytes, std::int32_t length);
std::uint32_t hash_shortstring(const shortstring& s);
std::uint32_t hash_ansistring(std::string_view s);

// ---------------------------------------------------------------------------
// Field splitter and memory meter.

template <class E, std::size_t Bytes>
class enumset;  // driver/enumset.h; the sets below are its charset form

// A dynamic array of short strings: the output of the field splitter.
using TDynStringArray = std::vector<shortstring>;

// Splits a zero-terminated text into fields at the separator characters
// (line feed and carriage return always separate; quotes never do).  A part
// in single or double quotes stays whole, quotes included; the skip_set
// characters are skipped at the start and after each separator.  Empty
// fields are kept only with allow_empty.  Appends to `fields` and returns
// the number of fields appended.
std::int32_t split_text_into_fields(const enumset<unsigned char, 32>& separators,
                                    const enumset<unsigned char, 32>& skip_set, const char* text,
                                    TDynStringArray& fields, bool allow_empty);

// The memory meter: sums the heap use released over measured periods
// (negative when memory was allocated) and reports it when destroyed.
class tmemdebug : public TObject {
  QXC_CLASS(tmemdebug, TObject)

  // Stores the label (cut to 40 characters) and starts a period.
  explicit tmemdebug(std::string_view label);
  // Stops, then shows the result.
  ~tmemdebug() override;

  // Notes the heap use at the start of a period.
  void start();
  // Ends the running period, if any, and adds what it released.
  void stop();
  // Writes "memory [<label>] <n> Kb allocated|released" to standard output.
  void show();

  std::int64_t total_bytes = 0;
  std::int64_t start_bytes = 0;
  sstring<40> label;
};

// ---------------------------------------------------------------------------
// Pointer and object lists.

// Sort order of two items: negative when the first goes before the second,
// 0 when equal, positive when it goes after.
using TListSortCompare = std::int32_t (*)(void* item1, void* item2);
// Visit callbacks: (item, user argument).
using TListCallback = method<void(void*, void*)>;
using TListStaticCallback = void (*)(void* item, void* arg);
using TObjectListCallback = method<void(TObject*, void*)>;
using TObjectListStaticCallback = void (*)(TObject* item, void* arg);

// The growable array of untyped pointers.  `items` points to `capacity`
// allocated slots of which the first `count` are in use; slots at or above
// `count` have no defined content.  Read the fields freely; change them only
// through the operations.  Not thread-safe.
class TKZList : public TObject {
  QXC_CLASS(TKZList, TObject)

  // The largest capacity and count a list may have.
  static constexpr std::int32_t max_list_capacity = 0x7FFFFFF;

  void** items = nullptr;  // the slot array; nil while the capacity is 0
  std::int32_t count = 0;
  std::int32_t capacity = 0;

  TKZList() = default;
  ~TKZList() override;

  std::int32_t append(void* p);  // returns the index of the new item
  void insert_at(std::int32_t i, void* p);
  void* item_at(std::int32_t i) const;
  void set_item_at(std::int32_t i, void* p);
  void delete_at(std::int32_t i);
  std::int32_t find_index(const void* p) const;  // -1 when absent
  std::int32_t remove_pointer(void* p);          // former index or -1
  void* extract_pointer(void* p);                // p when found, else nil
  void swap_items(std::int32_t i, std::int32_t j);
  void move_item(std::int32_t i, std::int32_t j);
  void* first_pointer() const;  // nil when empty
  void* last_pointer() const;   // nil when empty
  void resize_capacity(std::int32_t n);
  void resize_count(std::int32_t n);  // new slots are nil
  void grow();
  void release_all();
  void drop_nil_entries();
  void sort_by(TListSortCompare compare);
  void copy_from(const TKZList& other);
  // Calls the callback for every non-nil item below the count at the start.
  void visit_with_method(TListCallback proc, void* arg);
  void visit_with_procedure(TListStaticCallback proc, void* arg);

  // Raise EListError with `message` formatted with `value` at its "%d".
  [[noreturn]] static void raise_list_error(std::string_view message, std::int32_t value);
  [[noreturn]] static void raise_index_error(std::int32_t i);
};

// A list of objects around an inner TKZList.  When `free_objects` is set the
// list owns its objects: deleting, overwriting, removing or clearing them
// frees them (with free_object).  extract_pointer hands an object back
// without freeing it.
class TKZObjectList : public TObject {
  QXC_CLASS(TKZObjectList, TObject)

  bool free_objects = false;
  TKZList* list = nullptr;

  explicit TKZObjectList(bool free_objects);
  static TKZObjectList* construct_owning();
  ~TKZObjectList() override;

  void clear_all();
  std::int32_t append(TObject* obj);
  void insert_at(std::int32_t i, TObject* obj);
  TObject* item_at(std::int32_t i) const;
  void set_item_at(std::int32_t i, TObject* obj);
  void delete_at(std::int32_t i);
  std::int32_t find_index(const TObject* obj) const;
  std::int32_t remove_object(TObject* obj);  // former index or -1
  TObject* extract_pointer(TObject* obj);    // obj when found, else nil
  void swap_items(std::int32_t i, std::int32_t j);
  void move_item(std::int32_t i, std::int32_t j);
  TObject* first_pointer() const;
  TObject* last_pointer() const;
  void resize_capacity(std::int32_t n);
  void resize_count(std::int32_t n);
  void grow();
  void drop_nil_entries();
  void sort_by(TListSortCompare compare);
  void copy_from(const TKZObjectList& other);
  void append_all_from(const TKZObjectList& other);  // shares the objects
  // Index of the first object from `start` on whose class is `cls` (exact)
  // or inherits from it; -1 when none.
  std::int32_t find_instance_of(const TClassInfo* cls, bool exact, std::int32_t start) const;
  void visit_with_method(TObjectListCallback proc, void* arg);
  void visit_with_procedure(TObjectListStaticCallback proc, void* arg);

  std::int32_t item_count() const { return list->count; }
  std::int32_t capacity() const { return list->capacity; }
};

// ---------------------------------------------------------------------------
// Hash lists.

// Visit callbacks of the hash lists: a method or a plain procedure called
// with the item's data and the caller's argument.
using THashListCallback = method<void(void*, void*)>;
using THashListStaticCallback = void (*)(void* data, void* arg);

class TKZHashObject;
class TKZHashObjectList;

// The visit callbacks of the hash object lists receive the objects.
using THashObjectListCallback = method<void(TObject*, void*)>;
using THashObjectListStaticCallback = void (*)(TObject* obj, void* arg);

// One item of a hash list.  The items form one array in insertion order.
struct THashItem {
  std::uint32_t hash_value;  // name hash of the item's name
  std::int32_t name_index;   // offset of the name in the name buffer; < 0: no name
  std::int32_t next_index;   // next item of the same chain, -1 at the end
  void* data;
};

// A list of (name, data) items with index access and hashed lookup by name.
// Names are kept in short-string form (length byte, characters) in one
// growing buffer; items with nil data are never found by name.  Duplicate
// names are allowed: the item linked last is found first.
class TKZHashList : public TObject {
  QXC_CLASS(TKZHashList, TObject)

  TKZHashList();
  ~TKZHashList() override;

  [[noreturn]] static void raise_list_error(const char* message, std::int64_t value);
  [[noreturn]] static void raise_index_error(std::int32_t i);

  // Adds an item without any duplicate check; returns its index.
  std::int32_t add_named(const shortstring& name, void* data);

  void* item_at(std::int32_t i) const;
  // Replaces the data pointer; the chains are not touched.
  void set_item_at(std::int32_t i, void* data);
  shortstring name_at(std::int32_t i) const;
  std::uint32_t hash_at(std::int32_t i) const;
  // The item's next_index; -1 for an index outside the list (no error).
  std::int32_t chain_successor(std::int32_t i) const;

  void* find_by_name(const shortstring& name) const;
  std::int32_t find_index_by_name(const shortstring& name) const;
  void* find_by_name_and_hash(const shortstring& name, std::uint32_t hash) const;
  std::int32_t find_index_of_data(const void* data) const;
  void* extract_data(void* data);
  std::int32_t remove_data(void* data);
  void delete_at(std::int32_t i);
  // Gives the first item found under old_name the name new_name; returns its
  // index or -1.  The old name's bytes stay in the buffer.
  std::int32_t rename_item(const shortstring& old_name, const shortstring& new_name);
  void drop_nil_entries();
  void clear_all();

  void resize_capacity(std::int32_t n);
  void resize_count(std::int32_t n);
  void resize_hash_capacity(std::int32_t n);
  void resize_name_capacity(std::int32_t n);
  void grow();
  void grow_names(std::int32_t m);
  void rehash();
  std::int32_t store_name(const shortstring& name);
  void link_into_chain(std::int32_t i);
  std::int32_t search_chain(std::uint32_t hash, const shortstring& name, std::int32_t& previous) const;

  // Visit the non-nil data of the items below the count read at the start.
  void visit_with_method(THashListCallback callback, void* arg);
  void visit_with_procedure(THashListStaticCallback callback, void* arg);
  // The same, reading the count again before each step, so that items
  // appended by the callback are visited too.
  void visit_including_added_with_method(THashListCallback callback, void* arg);
  void visit_including_added(THashListStaticCallback callback, void* arg);

  // Writes the chain statistics and the fill of both buffers to standard output.
  void show_statistics() const;

  const THashItem* items() const { return items_; }
  std::int32_t count() const { return count_; }
  std::int32_t item_count() const { return count_; }
  std::int32_t capacity() const { return capacity_; }
  std::uint32_t hash_mask() const { return hash_mask_; }
  const std::int32_t* hash_table() const { return hash_table_; }
  std::int32_t hash_capacity() const { return hash_capacity_; }
  const unsigned char* names() const { return names_; }
  std::int32_t names_used() const { return names_used_; }
  std::int32_t names_capacity() const { return names_capacity_; }

 private:
  void check_index(std::int32_t i) const;
  void reallocate_items(std::int32_t n);
  shortstring stored_name(std::int32_t name_index) const;
  bool stored_name_equals(std::int32_t name_index, const shortstring& name) const;

  friend class TKZHashObject;

  THashItem* items_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t capacity_ = 0;
  std::uint32_t hash_mask_ = 0;
  std::int32_t* hash_table_ = nullptr;
  std::int32_t hash_capacity_ = 0;
  unsigned char* names_ = nullptr;
  std::int32_t names_used_ = 0;
  std::int32_t names_capacity_ = 0;
};

// An object that keeps no name of its own: it reads its name from the name
// buffer of the hash object list it is entered in (its owner).
class TKZHashObject : public TObject {
  QXC_CLASS(TKZHashObject, TObject)

  // Detached: no owner, no name.
  TKZHashObject() = default;
  // Entered into `list` under `name`.
  TKZHashObject(TKZHashObjectList* list, const shortstring& name);

  static TKZHashObject* construct_in_list(TKZHashObjectList* list, const shortstring& name);
  static TKZHashObject* construct_detached();

  void enter_into_list(TKZHashObjectList* list, const shortstring& name);
  void change_owner_and_name(TKZHashObjectList* list, const shortstring& name);
  // Enters the object into `list` under its current name; `list` becomes the
  // owner while the previous owner still lists the object.
  void add_to_other_list(TKZHashObjectList* list);
  // Renames the owner's item of the current name; returns its index or -1.
  std::int32_t rename_to(const shortstring& name);

  // The name in the owner's buffer; empty without an owner.
  virtual shortstring name_text() const;
  // The name hash of that name; 0xFFFFFFFF without an owner.
  virtual std::uint32_t name_hash() const;

  TKZHashObjectList* owner() const { return owner_; }
  std::int32_t name_index() const { return name_index_; }

 protected:
  TKZHashObjectList* owner_ = nullptr;
  std::int32_t name_index_ = -1;

 private:
  shortstring stored_name() const;
};

// A hash list of TKZHashObject instances that, when free_objects is set, owns
// them and frees them when they leave it.
class TKZHashObjectList : public TObject {
  QXC_CLASS(TKZHashObjectList, TObject)

  explicit TKZHashObjectList(bool free_objects);
  ~TKZHashObjectList() override;

  std::int32_t add_named(const shortstring& name, TKZHashObject* obj);
  TKZHashObject* item_at(std::int32_t i) const;
  // Frees the object at i first when owning.
  void set_item_at(std::int32_t i, TKZHashObject* obj);
  shortstring name_at(std::int32_t i) const;
  std::uint32_t hash_at(std::int32_t i) const;
  std::int32_t chain_successor(std::int32_t i) const;
  void resize_capacity(std::int32_t n);
  void resize_count(std::int32_t n);
  void grow();
  TKZHashObject* find_by_name(const shortstring& name) const;
  std::int32_t find_index_by_name(const shortstring& name) const;
  TKZHashObject* find_by_name_and_hash(const shortstring& name, std::uint32_t hash) const;
  std::int32_t find_index(const TKZHashObject* obj) const;
  // Takes the object out without freeing it; nil when it is not listed.
  TKZHashObject* extract_pointer(TKZHashObject* obj);
  // Deletes the object's item, freeing the object when owning; the former
  // index or -1.
  std::int32_t remove_object(TKZHashObject* obj);
  void delete_at(std::int32_t i);
  std::int32_t rename_item(const shortstring& old_name, const shortstring& new_name);
  void drop_nil_entries();
  void clear_all();
  // Index of the first object from `start` on whose class is `cls` (exact)
  // or `cls` or a descendant; -1 when none.
  std::int32_t find_instance_of(const TClassInfo* cls, bool exact, std::int32_t start) const;
  void show_statistics() const;

  void visit_with_method(THashObjectListCallback callback, void* arg);
  void visit_with_procedure(THashObjectListStaticCallback callback, void* arg);
  void visit_including_added_with_method(THashObjectListCallback callback, void* arg);
  void visit_including_added(THashObjectListStaticCallback callback, void* arg);

  std::int32_t item_count() const { return hash_list_->count(); }
  std::int32_t capacity() const { return hash_list_->capacity(); }
  bool free_objects() const { return free_objects_; }
  TKZHashList* hash_list() const { return hash_list_; }

 private:
  bool free_objects_;
  TKZHashList* hash_list_;
};

// ---------------------------------------------------------------------------
// Linked lists and string lists.

// An item of a doubly linked list; both links are nil while it is in no list.
class TLinkedListItem : public TObject {
  QXC_CLASS(TLinkedListItem, TObject)

  TLinkedListItem* previous = nullptr;
  TLinkedListItem* next = nullptr;

  TLinkedListItem() = default;
  // The field-by-field copy that make_copy is built on (links included).
  TLinkedListItem(const TLinkedListItem& other) : TObject(), previous(other.previous), next(other.next) {}

  // A new item of the same class holding a copy of this one.  Every class
  // that wants its items copied overrides this; the base version copies only
  // plain TLinkedListItem objects and gives nil for any subclass that does
  // not override it (the list copies skip nil).
  virtual TLinkedListItem* make_copy() const;
};

// A doubly linked list that owns its items: the destructor (unless
// `no_clear` is set) and free_all_items free them; the operations that take
// an item out hand it back without freeing it.  An item is in at most one
// list at a time (not checked).
class TLinkedList : public TObject {
  QXC_CLASS(TLinkedList, TObject)

  std::int32_t count = 0;
  TLinkedListItem* first = nullptr;
  TLinkedListItem* last = nullptr;
  bool no_clear = false;

  TLinkedList() = default;
  ~TLinkedList() override;

  bool is_empty() const { return first == nullptr; }
  void prepend_item(TLinkedListItem* item);
  void append_item(TLinkedListItem* item);
  // `place` must be an item of this list.
  void link_before(TLinkedListItem* item, TLinkedListItem* place);
  virtual void link_after(TLinkedListItem* item, TLinkedListItem* place);
  void unlink_item(TLinkedListItem* item);  // nothing for nil
  TLinkedListItem* take_first_item();       // nil when empty
  TLinkedListItem* take_last_item();        // nil when empty
  void free_all_items();
  void forget_all_items();
  // Splicing: all items of `other` move into this list and `other` is left
  // empty; a nil `place` means the front.
  void append_list(TLinkedList& other);
  void move_list_to_front(TLinkedList& other);
  void move_list_before(TLinkedListItem* place, TLinkedList& other);
  void move_list_after(TLinkedListItem* place, TLinkedList& other);
  // Copies of the items of `other` (which stays unchanged) at the end or the
  // front, in the order of `other`.
  void append_copies_of_list(const TLinkedList& other);
  void prepend_copies_of_list(const TLinkedList& other);
};

class TCmdStrListItem : public TLinkedListItem {
  QXC_CLASS(TCmdStrListItem, TLinkedListItem)

  std::string str;

  explicit TCmdStrListItem(std::string s) : str(std::move(s)) {}
  TCmdStrListItem(const TCmdStrListItem& other) : TLinkedListItem(other), str(other.str) {}

  TLinkedListItem* make_copy() const override;
  const std::string& text() const { return str; }
};

// A linked list of strings that can refuse duplicates.  The empty string is
// never stored: the operations given one do nothing.
class TCmdStrList : public TLinkedList {
  QXC_CLASS(TCmdStrList, TLinkedList)

  bool allow_duplicates;

  explicit TCmdStrList(bool allow_duplicates = true) : allow_duplicates(allow_duplicates) {}
  static TCmdStrList* construct_unique();  // refuses duplicates

  TCmdStrListItem* first_item() const { return static_cast<TCmdStrListItem*>(first); }
  TCmdStrListItem* last_item() const { return static_cast<TCmdStrListItem*>(last); }

  // Both return the new item, or the equal item already present when
  // duplicates are refused, or nil for the empty string.
  TCmdStrListItem* insert_string_first(const std::string& s);
  TCmdStrListItem* append_string(const std::string& s);
  void remove_string(const std::string& s);
  std::string take_first();  // "" when empty
  std::string take_last();   // "" when empty
  TCmdStrListItem* find_string(std::string_view s) const;
  // Letters a-z and A-Z are taken as equal, other bytes compared exactly.
  TCmdStrListItem* find_string_ignoring_case(std::string_view s) const;
  // A ready item, without the duplicate test.
  void prepend_item(TCmdStrListItem* item) { TLinkedList::prepend_item(item); }
  void append_item(TCmdStrListItem* item) { TLinkedList::append_item(item); }
};

// ---------------------------------------------------------------------------
// Dynamic arrays, hash sets and bit sets.

// One block of a dynamic array, allocated as one piece: this header followed
// by `size` bytes of data (reached through data()).
struct tdynamicblock {
  std::uint32_t pos;   // offset of the block's first byte within the array
  std::uint32_t size;  // data bytes in the block
  std::uint32_t used;  // data bytes written so far
  tdynamicblock* next;

  unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};

// A growable byte buffer made of a chain of blocks with one read/write
// position.  Written bytes never move; every byte from 0 to total_size() is
// readable (bytes skipped by a seek or a pad read as zeros).
class tdynamicarray : public TObject {
  QXC_CLASS(tdynamicarray, TObject)

  explicit tdynamicarray(std::uint32_t block_size);
  ~tdynamicarray() override;

  // Frees every block and starts again with one block as large as the
  // current nominal block size.
  void reset_contents();
  std::uint32_t total_size() const;
  void seek_to(std::uint32_t offset);
  void write_bytes(const void* buffer, std::uint32_t length);
  // Writes the characters of the text, without its length byte.
  void write_shortstring(const shortstring& text);
  // Copies at most `length` bytes from the position on; never reads beyond
  // the written data.  Returns the number of bytes copied.
  std::uint32_t read_bytes(void* buffer, std::uint32_t length);
  // Appends zero bytes at the position (expected to be the end of the data)
  // until it is a multiple of n.  n = 0 raises EDivByZero.
  void pad_to_multiple(std::uint32_t n);
  // Appends at most max_length bytes read from the stream after the used
  // part of the position's block; the position does not change.
  void read_from_stream(TCStream& stream, std::uint32_t max_length);
  // Writes the whole contents to the stream; stops at the first block the
  // stream does not take whole (stream_error tells).
  void write_to_stream(TCStream& stream);
  // Contents are not compared: always false.
  bool equal(const tdynamicarray& other) const;
  // Appends a block of the next nominal size to the chain.
  void add_block();

  std::uint32_t position = 0;
  tdynamicblock* position_block = nullptr;
  std::uint32_t current_block_size = 0;  // nominal size of the next block
  std::uint32_t max_block_size = 0;
  tdynamicblock* first_block = nullptr;
  tdynamicblock* last_block = nullptr;

 private:
  void free_blocks();
};

// An entry of a THashSet.  Entry records are allocated zero-filled with the
// set's entry_record_size(), so a descendant set may use a larger record.
struct THashSetItem {
  THashSetItem* next;      // next entry of the same bucket
  const void* key;         // the key bytes (the set's own copy when it owns keys)
  std::int32_t key_length;
  std::uint32_t hash_value;
  TObject* data;
};

struct TTagHashSetItem : THashSetItem {
  std::int32_t tag;
};

// A hash table keyed by byte strings that maps each key to one object.
class THashSet : public TObject {
  QXC_CLASS(THashSet, TObject)

  THashSet(std::uint32_t initial_size, bool owns_keys, bool owns_objects);
  ~THashSet() override;
  void before_destruction() override;

  // Class-level behaviour of the entry records: how large one is and how it
  // is released.  A descendant with a larger record overrides both.
  virtual void dispose_entry(THashSetItem* entry) const;
  virtual std::size_t entry_record_size() const;

  virtual THashSetItem* look_up_entry(const void* key, std::int32_t length);
  virtual THashSetItem* look_up_or_insert_reporting(const void* key, std::int32_t length, bool& found);
  // New entries have nil data.
  virtual THashSetItem* look_up_or_insert(const void* key, std::int32_t length);
  virtual TObject* data_for_key(const void* key, std::int32_t length);

  // Frees every entry (with its data object and key copy when owned).
  void clear_all();
  // Removes an entry of this set; false when the entry is not in it.
  bool remove_entry(THashSetItem* entry);

  std::uint32_t count = 0;
  bool owns_objects;
  bool owns_keys;
  THashSetItem** buckets = nullptr;
  std::uint32_t bucket_count = 0;  // a power of two, at least 64

 protected:
  THashSetItem* look_up(const void* key, std::int32_t length, bool& found, bool may_create);
  // The search behind both forms; tag is nil for the untagged one.
  THashSetItem* look_up_keyed(const void* key, std::int32_t length, const std::int32_t* tag, bool& found,
                              bool may_create);
  void resize(std::uint32_t n);
  void free_entry(THashSetItem* entry);
};

// A hash set whose keys carry an integer tag: the same bytes under two tags
// are two keys.  The tag is the seed of the key's hash.
class TTagHashSet : public THashSet {
  QXC_CLASS(TTagHashSet, THashSet)
  using THashSet::THashSet;

  void dispose_entry(THashSetItem* entry) const override;
  std::size_t entry_record_size() const override;

  TTagHashSetItem* look_up_entry_tagged(const void* key, std::int32_t length, std::int32_t tag);
  TTagHashSetItem* look_up_or_insert_tagged(const void* key, std::int32_t length, std::int32_t tag);
  TTagHashSetItem* look_up_or_insert_tagged_reporting(const void* key, std::int32_t length, std::int32_t tag,
                                                      bool& found);
  TObject* data_for_tagged_key(const void* key, std::int32_t length, std::int32_t tag);

 protected:
  TTagHashSetItem* look_up_tagged(const void* key, std::int32_t length, std::int32_t tag, bool& found,
                                  bool may_create);
};

// A growable set of bits indexed from 0; bit i is bit i mod 8 of byte i div 8.
class tbitset : public TObject {
  QXC_CLASS(tbitset, TObject)

  static tbitset* construct_for_bits(std::uint32_t n);
  static tbitset* construct_for_bytes(std::int32_t n);
  ~tbitset() override;

  void clear_all_bits();
  // Grows the set to (i div 8) + 16 bytes first when bit i lies beyond it.
  void set_bit(std::uint32_t i);
  void clear_bit(std::uint32_t i);
  bool bit_is_set(std::uint32_t i) const;
  void include_all_of(const tbitset& other);
  void exclude_all_of(const tbitset& other);
  // Reallocates to n bytes; bytes beyond the old size are clear.
  void resize_bytes(std::int32_t n);

  unsigned char* data = nullptr;
  std::int32_t data_size = 0;

 private:
  explicit tbitset(std::int32_t n);
  template <class T, class... Args>
  friend T* create(Args&&... args);
};

}  // namespace qxc
