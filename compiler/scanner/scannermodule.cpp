// The scanner's part of a module: its link lists and the lists it owns.
#include "scanner/scannermodule.h"

#include "driver/cfileutl.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Link lists.

void tlinkcontainer::add_name(const std::string& name, std::uint32_t flags, const tfileposinfo& position) {
  // The list's items are all created here as tlinkcontaineritem, which is what the static_casts in
  // the other methods rely on.
  append_item(create<tlinkcontaineritem>(name, flags, position));
}

std::string tlinkcontainer::take_first(std::uint32_t& flags) {
  auto* item = static_cast<tlinkcontaineritem*>(take_first_item());
  // Set before the empty test, so the caller's variable has a defined value in either case.
  flags = 0;
  if (item == nullptr) return std::string();
  // The name must be moved out before the item is freed.
  std::string name = std::move(item->name);
  flags = item->flags;
  free_object(item);
  return name;
}

std::string tlinkcontainer::take_first_matching(std::uint32_t mask, tfileposinfo* position) {
  while (auto* item = static_cast<tlinkcontaineritem*>(take_first_item())) {
    // An item with flags 0 matches no mask, and a mask of 0 matches no item and so empties the
    // whole list.
    bool match = (item->flags & mask) != 0;
    std::string name = std::move(item->name);
    // Stored for a match only; when nothing matches, the caller's position keeps its former value.
    if (match && position != nullptr) *position = item->position;
    free_object(item);
    if (match) return name;
  }
  return std::string();
}

bool tlinkcontainer::contains_name(const std::string& name) const {
  // Flags play no part: a name counts as present whatever its flag word is.
  for (TLinkedListItem* p = first; p != nullptr; p = p->next)
    if (static_cast<tlinkcontaineritem*>(p)->name == name) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The scanner's part of a module.

tscannermodule::tscannermodule(std::string_view name) : tsymbolmodule(name) {
  // The lists exist from construction on, so users of a module can add to them without creating
  // them first.
  local_unit_path = create<TSearchPathList>();
  local_object_path = create<TSearchPathList>();
  local_include_path = create<TSearchPathList>();
  local_library_path = create<TSearchPathList>();
  local_framework_path = create<TSearchPathList>();
  resource_files = create<TCmdStrList>();
  other_object_files = create<tlinkcontainer>();
  other_shared_libraries = create<tlinkcontainer>();
  other_static_libraries = create<tlinkcontainer>();
  other_frameworks = create<tlinkcontainer>();
}

tscannermodule::~tscannermodule() {
  // Frees in the reverse order of creation. A list added to the constructor needs its line here
  // too.
  free_object(other_frameworks);
  free_object(other_static_libraries);
  free_object(other_shared_libraries);
  free_object(other_object_files);
  free_object(resource_files);
  free_object(local_framework_path);
  free_object(local_library_path);
  free_object(local_include_path);
  free_object(local_object_path);
  free_object(local_unit_path);
}

}  // namespace qxc
