// The compiler's containers: pointer and object lists, hash lists with the
// name hash, linked lists and string lists, dynamic arrays, hash sets and bit
// sets, plus the field splitter and the memory meter.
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
// [region: field splitter and memory meter]
// [end region: field splitter and memory meter]

// ---------------------------------------------------------------------------
// [region: pointer and object lists]
// [end region: pointer and object lists]

// ---------------------------------------------------------------------------
// [region: hash lists]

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

// [end region: hash lists]

// ---------------------------------------------------------------------------
// [region: linked lists and string lists]
// [end region: linked lists and string lists]

// ---------------------------------------------------------------------------
// [region: dynamic arrays, hash sets and bit sets]
// [end region: dynamic arrays, hash sets and bit sets]

}  // namespace qxc
