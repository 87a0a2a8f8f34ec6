// Module objects and the current module.
//
// For now a module holds what the scanner and the directives read and write
// of it: its kind, the flags of its header part, its local macros, its
// search paths, the lists of files and libraries its directives name, and
// its namespace and main-routine names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/shortstr.h"
#include "modules/qxu.h"

namespace qxc {

class TSearchPathList;  // driver/cfileutl.h
class tmacrosymtable;   // symbols/symtable.h

// Link flags of the entries of a module's link lists: when an entry is
// linked (always, or with static, smart or shared linking).
inline constexpr std::uint32_t lf_always = 1;
inline constexpr std::uint32_t lf_static = 2;
inline constexpr std::uint32_t lf_smart = 4;
inline constexpr std::uint32_t lf_shared = 8;

// One entry of a link list: a name and its flag word.
class tlinkcontaineritem : public TLinkedListItem {
  QXC_CLASS(tlinkcontaineritem, TLinkedListItem)

  std::string name;
  std::uint32_t flags;

  tlinkcontaineritem(std::string name, std::uint32_t flags) : name(std::move(name)), flags(flags) {}
};

// A list of files or libraries to link, in the order they were named.
class tlinkcontainer : public TLinkedList {
  QXC_CLASS(tlinkcontainer, TLinkedList)

  void add_name(const std::string& name, std::uint32_t flags);
  // The first item's name and flags, the item freed; "" and 0 when empty.
  std::string take_first(std::uint32_t& flags);
  // Frees items from the front until one whose flags share a bit with the
  // mask, which is taken out too and whose name is returned; "" when none.
  std::string take_first_matching(std::uint32_t mask);
  // Exact, case-sensitive comparison.
  bool contains_name(const std::string& name) const;
};

class tmodule : public tmodulebase {
  QXC_CLASS(tmodule, tmodulebase)

  tmodule* loaded_by = nullptr;  // not owned
  bool is_unit = false;
  bool is_library = false;
  bool is_package = false;
  // The interface part is being parsed.
  bool parsing_interface = true;
  // Still before the interface or body: module-wide switches and signatures
  // of included files are allowed.
  bool header_part = true;
  // Directives that change module-wide settings are allowed (until the
  // declarations begin).
  bool global_directives_allowed = true;
  // A mode directive is still accepted.
  bool mode_switch_allowed = true;
  // The unit ends after its interface.
  bool interface_only = false;
  std::uint32_t flags = 0;  // the mf_ flags of modules/qxu.h
  std::int32_t module_number = 0;
  pshortstring file_base_name;

  tmacrosymtable* local_macros = nullptr;  // owned

  // The module's local search paths (owned).
  TSearchPathList* local_unit_path = nullptr;
  TSearchPathList* local_object_path = nullptr;
  TSearchPathList* local_include_path = nullptr;
  TSearchPathList* local_library_path = nullptr;
  TSearchPathList* local_framework_path = nullptr;

  // Named in the source (owned).
  TCmdStrList* resource_files = nullptr;
  tlinkcontainer* other_object_files = nullptr;
  tlinkcontainer* other_shared_libraries = nullptr;
  tlinkcontainer* other_static_libraries = nullptr;
  tlinkcontainer* other_frameworks = nullptr;

  // The module's own name of the main entry routine; nil for none.
  pshortstring entry_name;
  // The dotted namespace of the header part; nil for none.
  pshortstring namespace_name;

  // An empty module name takes the source file's name without directory and
  // extension as its base name; a module that is no unit is named "Program"
  // until its heading names it.
  tmodule(tmodule* loaded_by, const shortstring& name, const std::string& source_file_name, bool is_unit);
  ~tmodule() override;

  // Replaces both name copies.
  void set_module_name(const shortstring& name);
};

// The module being compiled or loaded; nil before the first module and
// between modules.
extern tmodule* active_module;
// The module of the main source file; nil until it is created.
extern tmodule* main_source_module;

// Makes the module current: the global current position is cleared and
// names the module, and no source file is current until a scanner opens
// one.  With nil no module is current and the position is all zero.
void make_module_current(tmodule* module);

// Unit initialisation: the scanner, the macros and the switches reach the
// current module through the hooks this installs.
void fmodule_initialisation();
// No current or main module; the hooks back in place (tests).
void reset_fmodule_state();

}  // namespace qxc
