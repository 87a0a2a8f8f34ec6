// Containers: the doubly linked list with its items, and the string list
// built on it.
#include <string>

#include "driver/classes/cclasses.h"
#include "driver/utilroutines.h"

namespace qxc {

namespace {

// Equality of two texts with the letters a-z and A-Z taken as equal.
bool same_text_ignoring_case(std::string_view a, std::string_view b) {
  // Case folding maps one character to one character here, so texts of different size cannot
  // match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upcase_char(a[i]) != upcase_char(b[i])) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Linked lists

TLinkedListItem* TLinkedListItem::make_copy() const {
  // A subclass that does not override this cannot be copied here.
  if (class_type() != static_class()) return nullptr;
  return create<TLinkedListItem>(*this);
}

TLinkedList::~TLinkedList() {
  // With no_clear set the items outlive the list, and whoever else holds them must free them.
  if (!no_clear) free_all_items();
}

// Both links of the item are overwritten, so it must not be in a list at this time. The list keeps
// first->previous and last->next nil, and an empty list has both ends nil.
void TLinkedList::prepend_item(TLinkedListItem* item) {
  item->previous = nullptr;
  item->next = first;
  if (first == nullptr)
    last = item;
  else
    first->previous = item;
  first = item;
  ++count;
}

void TLinkedList::append_item(TLinkedListItem* item) {
  item->next = nullptr;
  item->previous = last;
  if (last == nullptr)
    first = item;
  else
    last->next = item;
  last = item;
  ++count;
}

void TLinkedList::link_before(TLinkedListItem* item, TLinkedListItem* place) {
  // The old neighbour must be read before place->previous is redirected below. The place has to
  // belong to this list, since its ends and count are adjusted.
  item->previous = place->previous;
  item->next = place;
  if (place->previous == nullptr)
    first = item;
  else
    place->previous->next = item;
  place->previous = item;
  ++count;
}

void TLinkedList::link_after(TLinkedListItem* item, TLinkedListItem* place) {
  item->next = place->next;
  item->previous = place;
  if (place->next == nullptr)
    last = item;
  else
    place->next->previous = item;
  place->next = item;
  ++count;
}

// Takes the item out without freeing it. It must belong to this list: an item with both links nil
// is taken for the only one, and unlinking it sets first and last to nil.
void TLinkedList::unlink_item(TLinkedListItem* item) {
  if (item == nullptr) return;
  if (item->previous == nullptr)
    first = item->next;
  else
    item->previous->next = item->next;
  if (item->next == nullptr)
    last = item->previous;
  else
    item->next->previous = item->previous;
  item->previous = nullptr;
  item->next = nullptr;
  --count;
}

TLinkedListItem* TLinkedList::take_first_item() {
  TLinkedListItem* item = first;
  if (item == nullptr) return nullptr;
  first = item->next;
  if (first == nullptr)
    last = nullptr;
  else
    first->previous = nullptr;
  // The previous link of a first item is already nil, so only next needs clearing. The caller now
  // owns the item.
  item->next = nullptr;
  --count;
  return item;
}

TLinkedListItem* TLinkedList::take_last_item() {
  TLinkedListItem* item = last;
  if (item == nullptr) return nullptr;
  last = item->previous;
  if (last == nullptr)
    first = nullptr;
  else
    last->next = nullptr;
  item->previous = nullptr;
  --count;
  return item;
}

void TLinkedList::free_all_items() {
  TLinkedListItem* item = first;
  while (item != nullptr) {
    // The successor is read before the item is freed, because its links are gone afterwards.
    TLinkedListItem* following = item->next;
    free_object(item);
    item = following;
  }
  forget_all_items();
}

// Drops the items without freeing them. The functions that move a whole list call this on the
// source, so that each item ends up in one list only.
void TLinkedList::forget_all_items() {
  first = nullptr;
  last = nullptr;
  count = 0;
}

// Relinks the ends only, so the cost does not depend on the lengths. The other list ends up empty
// and must not be this same list.
void TLinkedList::append_list(TLinkedList& other) {
  if (other.first == nullptr) return;
  if (first == nullptr) {
    first = other.first;
  } else {
    last->next = other.first;
    other.first->previous = last;
  }
  last = other.last;
  count += other.count;
  other.forget_all_items();
}

void TLinkedList::move_list_to_front(TLinkedList& other) {
  if (other.first == nullptr) return;
  if (first == nullptr) {
    last = other.last;
  } else {
    other.last->next = first;
    first->previous = other.last;
  }
  first = other.first;
  count += other.count;
  other.forget_all_items();
}

void TLinkedList::move_list_before(TLinkedListItem* place, TLinkedList& other) {
  // Beyond this test the place has a predecessor, so place->previous can be followed. Moving X, Y
  // before B in A, B gives A, X, Y, B.
  if (place == nullptr || place == first) {
    move_list_to_front(other);
    return;
  }
  if (other.first == nullptr) return;
  other.first->previous = place->previous;
  place->previous->next = other.first;
  other.last->next = place;
  place->previous = other.last;
  count += other.count;
  other.forget_all_items();
}

void TLinkedList::move_list_after(TLinkedListItem* place, TLinkedList& other) {
  // No place means the front, as in move_list_before. The test for the last item that follows
  // ensures that place->next exists for the general case.
  if (place == nullptr) {
    move_list_to_front(other);
    return;
  }
  if (place == last) {
    append_list(other);
    return;
  }
  if (other.first == nullptr) return;
  other.last->next = place->next;
  place->next->previous = other.last;
  other.first->previous = place;
  place->next = other.first;
  count += other.count;
  other.forget_all_items();
}

void TLinkedList::append_copies_of_list(const TLinkedList& other) {
  // Items whose make_copy gives nil are left out. The list must not be copied onto itself, as each
  // appended copy would prolong the walk.
  for (TLinkedListItem* item = other.first; item != nullptr; item = item->next)
    if (TLinkedListItem* copy = item->make_copy()) append_item(copy);
}

void TLinkedList::prepend_copies_of_list(const TLinkedList& other) {
  // Walking backwards keeps the order, since each copy goes to the very front: A, B before X gives
  // first B, X and then A, B, X.
  for (TLinkedListItem* item = other.last; item != nullptr; item = item->previous)
    if (TLinkedListItem* copy = item->make_copy()) prepend_item(copy);
}

// ---------------------------------------------------------------------------
// String lists

TLinkedListItem* TCmdStrListItem::make_copy() const {
  // An item of a derived class gives nil, so the list copies skip it unless that class overrides
  // this method.
  if (class_type() != static_class()) return nullptr;
  return create<TCmdStrListItem>(*this);
}

TCmdStrList* TCmdStrList::construct_unique() { return create<TCmdStrList>(false); }

// Empty text is refused with nil. Without duplicates, an equal string already present is returned
// where it stands and is not moved to the front. The comparison is case-sensitive.
TCmdStrListItem* TCmdStrList::insert_string_first(const std::string& s) {
  if (s.empty()) return nullptr;
  if (!allow_duplicates)
    if (TCmdStrListItem* existing = find_string(s)) return existing;
  TCmdStrListItem* item = create<TCmdStrListItem>(s);
  prepend_item(item);
  return item;
}

TCmdStrListItem* TCmdStrList::append_string(const std::string& s) {
  if (s.empty()) return nullptr;
  if (!allow_duplicates)
    if (TCmdStrListItem* existing = find_string(s)) return existing;
  TCmdStrListItem* item = create<TCmdStrListItem>(s);
  append_item(item);
  return item;
}

// Removes only the first equal string; further duplicates stay. Empty text matches nothing.
void TCmdStrList::remove_string(const std::string& s) {
  TCmdStrListItem* item = find_string(s);
  if (item == nullptr) return;
  unlink_item(item);
  free_object(item);
}

std::string TCmdStrList::take_first() {
  TLinkedListItem* item = take_first_item();
  if (item == nullptr) return std::string();
  // The text is moved out before the item that holds it is freed. An empty list gives an empty
  // string.
  std::string s = std::move(static_cast<TCmdStrListItem*>(item)->str);
  free_object(item);
  return s;
}

std::string TCmdStrList::take_last() {
  TLinkedListItem* item = take_last_item();
  if (item == nullptr) return std::string();
  std::string s = std::move(static_cast<TCmdStrListItem*>(item)->str);
  free_object(item);
  return s;
}

TCmdStrListItem* TCmdStrList::find_string(std::string_view s) const {
  if (s.empty()) return nullptr;
  for (TLinkedListItem* item = first; item != nullptr; item = item->next) {
    // The cast is unchecked, so the list may hold only TCmdStrListItem objects or ones derived
    // from it.
    TCmdStrListItem* str_item = static_cast<TCmdStrListItem*>(item);
    if (str_item->str == s) return str_item;
  }
  return nullptr;
}

// Gives the first match from the front; strings that differ only in case can both be in the list,
// even without duplicates, because the insertions compare exactly.
TCmdStrListItem* TCmdStrList::find_string_ignoring_case(std::string_view s) const {
  if (s.empty()) return nullptr;
  for (TLinkedListItem* item = first; item != nullptr; item = item->next) {
    TCmdStrListItem* str_item = static_cast<TCmdStrListItem*>(item);
    if (same_text_ignoring_case(str_item->str, s)) return str_item;
  }
  return nullptr;
}

}  // namespace qxc
