// Devirtualisation information: which virtual-method-table entries of
// which classes can reach only one routine in the whole program, and which
// none.
//
// Devirtualisation information `tprogdevirtinfo` (section
// "contextinsensitive_devirtualization"): the inheritance tree
// (`tinheritancetree`, `tinheritancetreenode`), the merge of every loaded
// module's facts, the entry states from the leaves (kept beside the analysis,
// the classes' entry lists untouched), the unit and class information
// (`tunitdevirtinfo`, `tclassdevirtinfo`; "P$" for the program's classes,
// dotted keys; a class no unit table holds is not recorded), the section
// written and read (2008100501 to 2008101901), `lookup_static_target`
// ("KZR_ABSTRACTERROR" for the entries of classes never instantiated, class
// methods and published methods kept; calls of class methods stay virtual).
//
// The whole-program units (wpoinfo, optvirt, optdead, wposetup) include,
// beyond the rule of optimise/, symbols/ and modules/fmodule.h: the object
// types, their references in compiled-unit files, the loaded modules and the
// executable they read after the link.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "optimise/wpobase.h"

namespace qxc {

class tobjectdef;
class tprocdef;

// A class of the program's inheritance tree.
class tinheritancetreenode : public TObject {
  QXC_CLASS(tinheritancetreenode, TObject)

  tinheritancetreenode(tinheritancetreenode* parent, tobjectdef* def, bool instantiated);
  ~tinheritancetreenode() override;

  tobjectdef* def;  // the class; nil for the root
  tinheritancetreenode* parent;
  TKZObjectList* children = nullptr;  // owning, made with the first child
  // Entry n is called through this class or an ancestor; none for the
  // root.
  tbitset* called_entries = nullptr;
  bool instantiated;

  std::int32_t child_count() const { return children == nullptr ? 0 : children->item_count(); }
  tinheritancetreenode* child_at(std::int32_t i) const {
    return static_cast<tinheritancetreenode*>(children->item_at(i));
  }
  tinheritancetreenode* find_child(tobjectdef* def) const;
  tinheritancetreenode* add_child(tobjectdef* def, bool instantiated);
};

// The entry states of one class during the analysis: 0 undecided, 1 one
// routine (kept in targets), 2 several, 3 never called through the class.
struct tdevirtentrystates {
  std::vector<std::uint8_t> states;
  std::vector<tprocdef*> targets;
};

class tinheritancetree : public TObject {
  QXC_CLASS(tinheritancetree, TObject)

  tinheritancetree();
  ~tinheritancetree() override;

  tinheritancetreenode* root;
  TKZObjectList* classref_classes;  // not owning

  tinheritancetreenode* add_class(tobjectdef* def, bool instantiated);
  tinheritancetreenode* find_class(tobjectdef* def);
  void add_classref_class(tobjectdef* def);
  // Instantiated when it is or derives from a class created through a
  // class reference.
  void add_if_classref_descendant(tobjectdef* def);
  // The record's bits, in its class's node and every node below.
  void mark_called_entries(tcalledvmtentries* entries);
  // Pre-order, root excluded.
  void for_each_node(const std::function<void(tinheritancetreenode*)>& visit);
  void for_each_leaf(const std::function<void(tinheritancetreenode*)>& visit);
};

// The static targets of one class, by entry number.
class tclassdevirtinfo : public TKZHashObject {
  QXC_CLASS(tclassdevirtinfo, TKZHashObject)

  tclassdevirtinfo(TKZHashObjectList* owner, const shortstring& key, bool instantiated);

  std::vector<std::string> static_targets;  // empty: no target
  std::vector<bool> has_target;
  bool instantiated;

  void set_target(std::int32_t entry, const shortstring& name);
  bool get_target(std::int32_t entry, shortstring& name) const;
};

class tunitdevirtinfo : public TKZHashObject {
  QXC_CLASS(tunitdevirtinfo, TKZHashObject)

  tunitdevirtinfo(TKZHashObjectList* owner, const shortstring& name);
  ~tunitdevirtinfo() override;

  TKZHashObjectList* classes;  // owning

  // Internal error 2008100501 for a key the unit has already.
  tclassdevirtinfo* add_class(const shortstring& key, bool instantiated);
};

// The component of devirtualisation, section
// "contextinsensitive_devirtualization".
class tprogdevirtinfo : public twpodevirtualisationhandler {
  QXC_CLASS(tprogdevirtinfo, twpodevirtualisationhandler)

  ~tprogdevirtinfo() override;

  TKZHashObjectList* units = nullptr;  // owning, made with the first unit

  tunitdevirtinfo* find_or_add_unit(const shortstring& name);
  void load_feedback_section(twposectionreaderintf& reader) override;
  void store_feedback_section(twposectionwriterintf& writer) override;
  // The analysis of the program just compiled, from every loaded module's
  // facts.
  void collect_from_compilation() override;
  bool static_target_for_call(TObject* object_type, TObject* routine, shortstring& name) override;
  bool static_target_for_vmt_entry(TObject* object_type, TObject* routine, shortstring& name) override;
  bool covers_created_classes(tunitwpoinfobase* info) override;
  bool lookup_static_target(bool vmt_entry, TObject* object_type, tprocdef* routine, shortstring& name);
  // The analysis on a tree already filled: entry states from the leaves,
  // then the information of every class.
  void record_tree(tinheritancetree& tree);
};

extern const twpocomponentbase_class progdevirtinfo_class_record;

// The names under which a class is kept: the unit's ("P$" for the
// program's own classes while the program is compiled) and the key (the
// enclosing types' names and its own, dotted, upper case).  False for a
// class held by no unit table.
bool devirt_class_names(tobjectdef* def, shortstring& unit_name, shortstring& key);

}  // namespace qxc
