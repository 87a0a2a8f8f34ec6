// The part of a module that the scanner and its directives read and write:
// header flags, module flags, local search paths, link lists, resource
// files and the names the source gives; the module class builds on it.
//
// `tscannermodule`, the part of a module that the scanner and its directives
// read and write (header flags, module flags, local search paths, resource
// files, entry and namespace names), and the link lists `tlinkcontainer`
// (each entry with the place of the directive that named it); the scanner
// reaches the current module only as this class, through `scanner_module()`.
//
// Beyond the rule of scanner/ it includes link/link.h: the link flags of the
// link lists (an exception still to be removed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/shortstr.h"
#include "link/link.h"
#include "symbols/symmodule.h"

namespace qxc {

class TSearchPathList;  // driver/cfileutl.h

// The link flags of the entries of the link lists (lf_always, ...) are the
// linker driver's (link/link.h).

// One entry of a link list: a name, its flag word, and the place of the
// directive that named it (line 0 for an entry of a unit file or the
// compiler's own).
class tlinkcontaineritem : public TLinkedListItem {
  QXC_CLASS(tlinkcontaineritem, TLinkedListItem)

  std::string name;
  std::uint32_t flags;
  tfileposinfo position;

  tlinkcontaineritem(std::string name, std::uint32_t flags, const tfileposinfo& position = tfileposinfo{})
      : name(std::move(name)), flags(flags), position(position) {}
};

// A list of files or libraries to link, in the order they were named.
class tlinkcontainer : public TLinkedList {
  QXC_CLASS(tlinkcontainer, TLinkedList)

  void add_name(const std::string& name, std::uint32_t flags, const tfileposinfo& position = tfileposinfo{});
  // The first item's name and flags, the item freed; "" and 0 when empty.
  std::string take_first(std::uint32_t& flags);
  // Frees items from the front until one whose flags share a bit with the
  // mask, which is taken out too and whose name (and position, when asked
  // for) is returned; "" when none.
  std::string take_first_matching(std::uint32_t mask, tfileposinfo* position = nullptr);
  // Exact, case-sensitive comparison.
  bool contains_name(const std::string& name) const;
};

// The scanner reaches the current module as this class (scanner_module(),
// installed by the module unit), so that it needs nothing of the layers
// above it.
class tscannermodule : public tsymbolmodule {
  QXC_CLASS(tscannermodule, tsymbolmodule)

  // Still before the interface or body: module-wide switches and signatures
  // of included files are allowed.
  bool header_part = true;
  // Directives that change module-wide settings are allowed (until the
  // declarations begin).
  bool global_directives_allowed = true;
  // A mode directive is still accepted.
  bool mode_switch_allowed = true;
  std::uint32_t flags = 0;  // the mf_ flags of the compiled-unit file
  // Where the module first named a variant type, which makes it use the
  // variants unit implicitly (line 0 before).
  tfileposinfo first_variant_use{};

  // The module's local search paths (owned).
  TSearchPathList* local_unit_path = nullptr;
  TSearchPathList* local_object_path = nullptr;
  TSearchPathList* local_include_path = nullptr;
  TSearchPathList* local_library_path = nullptr;
  TSearchPathList* local_framework_path = nullptr;

  // Named in the source (owned).
  TCmdStrList* resource_files = nullptr;
  // Where each of resource_files was named, in its order, for the messages
  // about the file; the names read from a compiled unit have none.
  std::vector<tfileposinfo> resource_file_positions;
  tlinkcontainer* other_object_files = nullptr;
  tlinkcontainer* other_shared_libraries = nullptr;
  tlinkcontainer* other_static_libraries = nullptr;
  tlinkcontainer* other_frameworks = nullptr;

  // The module's own name of the main entry routine; nil for none.
  pshortstring entry_name;
  // The dotted namespace of the header part; nil for none.
  pshortstring namespace_name;

  explicit tscannermodule(std::string_view name);
  ~tscannermodule() override;

  bool module_namespace(shortstring& text) const override {
    if (namespace_name.is_nil()) return false;
    text = namespace_name.value();
    return true;
  }
};

}  // namespace qxc
