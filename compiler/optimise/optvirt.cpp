// Devirtualisation information: the analysis of the linked program's class
// hierarchy, its feedback-file section and the lookups of the optimising
// compilation.
#include "optimise/optvirt.h"

#include <functional>

#include "driver/messageout.h"
#include "modules/fmodule.h"
#include "optimise/wpoinfo.h"
#include "symbols/defcmp.h"
#include "symbols/symbase.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"

namespace qxc {

namespace {

inline constexpr const char* devirt_section_name = "contextinsensitive_devirtualization";
// Stands in for a routine that no call reaches: `record_tree` stores it for uncalled entries and
// `lookup_static_target` answers with it for table entries of classes without instances.
inline constexpr const char* devirt_abstract_error = "KZR_ABSTRACTERROR";

std::int32_t devirt_entry_count(tobjectdef* def) { return def->vmt_entries->count; }

tprocdef* devirt_entry_routine(tobjectdef* def, std::int32_t i) {
  return static_cast<tvmtentry*>(def->vmt_entries->item_at(i))->routine;
}

bool devirt_entry_published(tobjectdef* def, std::int32_t i) {
  auto* entry = static_cast<tvmtentry*>(def->vmt_entries->item_at(i));
  return entry->visibility == vis_published || (entry->routine != nullptr && entry->routine->visibility == vis_published);
}

}  // namespace

// Builds the pair under which a class is stored and looked up. A class INNER nested in OUTER gets
// the key OUTER.INNER and the name of the unit table at the end of the owner chain. False means
// the chain does not end in a unit's table; `key` may be partly built by then, so the outputs
// count only on true.
bool devirt_class_names(tobjectdef* def, shortstring& unit_name, shortstring& key) {
  key = def->record_name.value();
  TSymtable* table = def->owner;
  while (table != nullptr && (table->table_kind == ObjectSymtable || table->table_kind == recordsymtable)) {
    auto* outer = static_cast<tdef*>(table->owning_def);
    if (outer == nullptr) return false;
    shortstring outer_name;
    if (outer->def_kind == objectdef || outer->def_kind == recorddef) {
      auto* record = static_cast<tabstractrecorddef*>(outer);
      outer_name = record->record_name.value();
    }
    shortstring dotted = outer_name;
    dotted += '.';
    dotted += key;
    key = dotted;
    table = outer->owner;
  }
  if (table == nullptr || (table->table_kind != globalsymtable && table->table_kind != staticsymtable)) return false;
  tsymbolmodule* module = symbol_module();
  // The static table of the program being compiled gets a fixed name in place of its own. Writer
  // and lookups both come through here, so they agree on it.
  if (table->table_kind == staticsymtable && module != nullptr && module->is_program_module() &&
      table->is_in_current_module()) {
    unit_name = shortstring("P$");
  } else {
    if (table->name.is_nil()) return false;
    unit_name = table->name.value();
  }
  return true;
}

// ---------------------------------------------------------------------------
// The inheritance tree.

tinheritancetreenode::tinheritancetreenode(tinheritancetreenode* parent, tobjectdef* def, bool instantiated)
    : def(def), parent(parent), instantiated(instantiated) {
  // The root has no class and so no bit set; code that touches `called_entries` must keep away
  // from it.
  if (def != nullptr)
    called_entries = tbitset::construct_for_bits(static_cast<std::uint32_t>(devirt_entry_count(def)));
}

tinheritancetreenode::~tinheritancetreenode() {
  // The list owns the child nodes, so this frees the whole subtree. The class definitions and the
  // parent are only referred to.
  free_and_nil(children);
  free_and_nil(called_entries);
}

tinheritancetreenode* tinheritancetreenode::find_child(tobjectdef* def) const {
  for (std::int32_t i = 0; i < child_count(); ++i)
    if (child_at(i)->def == def) return child_at(i);
  return nullptr;
}

tinheritancetreenode* tinheritancetreenode::add_child(tobjectdef* def, bool child_instantiated) {
  if (children == nullptr) children = TKZObjectList::construct_owning();
  auto* node = create<tinheritancetreenode>(this, def, child_instantiated);
  children->append(node);
  return node;
}

tinheritancetree::tinheritancetree()
    : root(create<tinheritancetreenode>(nullptr, nullptr, false)), classref_classes(create<TKZObjectList>(false)) {}

tinheritancetree::~tinheritancetree() {
  free_and_nil(root);
  free_and_nil(classref_classes);
}

tinheritancetreenode* tinheritancetree::add_class(tobjectdef* def, bool instantiated) {
  // Ancestors are added first, as not instantiated, which puts every class below its full chain of
  // parents. A flag that is already set is never cleared: adding a parent as instantiated and then
  // its child leaves the parent instantiated, and the other order gives the same tree.
  tinheritancetreenode* parent_node = def->parent == nullptr ? root : add_class(def->parent, false);
  if (parent_node != root && def->parent != parent_node->def) report_internal_error(2008092201);
  if (parent_node != root && def->parent == nullptr) report_internal_error(2008092202);
  tinheritancetreenode* node = parent_node->find_child(def);
  if (node != nullptr) {
    if (instantiated) node->instantiated = true;
    return node;
  }
  return parent_node->add_child(def, instantiated);
}

tinheritancetreenode* tinheritancetree::find_class(tobjectdef* def) {
  // No class means the root, which ends the recursion. A class with an ancestor missing from the
  // tree gives nil, so callers have to tell three results apart: a node, the root and nil.
  if (def == nullptr) return root;
  tinheritancetreenode* parent_node = find_class(def->parent);
  return parent_node == nullptr ? nullptr : parent_node->find_child(def);
}

void tinheritancetree::add_classref_class(tobjectdef* def) { classref_classes->append(def); }

void tinheritancetree::add_if_classref_descendant(tobjectdef* def) {
  for (std::int32_t i = 0; i < classref_classes->item_count(); ++i)
    if (type_derives_from(def, static_cast<tobjectdef*>(classref_classes->item_at(i)))) {
      // One matching class is enough: an instance may be made through a reference to the base, so
      // the descendant counts as instantiated. The list must be complete before this is asked.
      add_class(def, true);
      return;
    }
}

namespace {

void devirt_or_bits_below(tinheritancetreenode* node, const tbitset& bits) {
  // A virtual call through a class can land in any class derived from it, so the called entries
  // are passed on to the whole subtree.
  node->called_entries->include_all_of(bits);
  for (std::int32_t i = 0; i < node->child_count(); ++i) devirt_or_bits_below(node->child_at(i), bits);
}

void devirt_visit_pre_order(tinheritancetreenode* node, const std::function<void(tinheritancetreenode*)>& visit,
                            bool leaves_only) {
  // A parent is visited before its children. The root is skipped because it has no class, so
  // visitors can use `def` unchecked.
  if (node->def != nullptr && (!leaves_only || node->child_count() == 0)) visit(node);
  for (std::int32_t i = 0; i < node->child_count(); ++i) devirt_visit_pre_order(node->child_at(i), visit, leaves_only);
}

}  // namespace

void tinheritancetree::mark_called_entries(tcalledvmtentries* entries) {
  auto* def = static_cast<tobjectdef*>(entries->object_type);
  if (def == nullptr) return;
  tinheritancetreenode* node = find_class(def);
  // A class missing from the tree is neither instantiated nor an ancestor of an instantiated one,
  // so calls through it add nothing.
  if (node != nullptr && node != root) devirt_or_bits_below(node, *entries->called_entries);
}

void tinheritancetree::for_each_node(const std::function<void(tinheritancetreenode*)>& visit) {
  devirt_visit_pre_order(root, visit, false);
}

void tinheritancetree::for_each_leaf(const std::function<void(tinheritancetreenode*)>& visit) {
  devirt_visit_pre_order(root, visit, true);
}

// ---------------------------------------------------------------------------
// The information kept per unit and class.

tclassdevirtinfo::tclassdevirtinfo(TKZHashObjectList* owner, const shortstring& key, bool instantiated)
    : TKZHashObject(owner, key), instantiated(instantiated) {}

void tclassdevirtinfo::set_target(std::int32_t entry, const shortstring& name) {
  if (entry < 0) return;
  const auto i = static_cast<std::size_t>(entry);
  // Grows with ten spare places: entry 12 in an empty list makes 22. `has_target` tells the
  // entries that were set from those that only came with the growth.
  if (i >= static_targets.size()) {
    static_targets.resize(i + 10);
    has_target.resize(i + 10, false);
  }
  static_targets[i] = name.str();
  has_target[i] = true;
}

bool tclassdevirtinfo::get_target(std::int32_t entry, shortstring& name) const {
  // On false `name` is left as it was; `lookup_static_target` puts a name there before it asks.
  if (entry < 0 || static_cast<std::size_t>(entry) >= has_target.size() || !has_target[entry]) return false;
  name = static_targets[static_cast<std::size_t>(entry)];
  return true;
}

tunitdevirtinfo::tunitdevirtinfo(TKZHashObjectList* owner, const shortstring& name)
    : TKZHashObject(owner, name), classes(create<TKZHashObjectList>(true)) {}

tunitdevirtinfo::~tunitdevirtinfo() { free_and_nil(classes); }

tclassdevirtinfo* tunitdevirtinfo::add_class(const shortstring& key, bool instantiated) {
  // A class may be entered once per unit. This also stops the loading of a section that names the
  // same class twice in one unit.
  if (classes->find_by_name(key) != nullptr) report_internal_error(2008100501);
  return create<tclassdevirtinfo>(classes, key, instantiated);
}

tprogdevirtinfo::~tprogdevirtinfo() { free_and_nil(units); }

tunitdevirtinfo* tprogdevirtinfo::find_or_add_unit(const shortstring& name) {
  // The list is made with the first unit, so a nil list means that there is no information at all;
  // the section writer and the lookups test for that.
  if (units == nullptr) units = create<TKZHashObjectList>(true);
  auto* unit = static_cast<tunitdevirtinfo*>(units->find_by_name(name));
  if (unit == nullptr) unit = create<tunitdevirtinfo>(units, name);
  return unit;
}

// ---------------------------------------------------------------------------
// The section.

namespace {

const char* const devirt_format_lines[] = {
    "# section format:",
    "# unit1^",
    "# class1&                ; classname&",
    "# 1                      ; instantiated or not",
    "# basevmt                ; vmt type (base or some interface)",
    "# # vmt entry nr",
    "# 0                      ; vmt entry nr",
    "# staticvmtentryforslot0 ; name or routine to call instead",
    "# 5",
    "# staticvmtentryforslot5",
    "# intfvmt1",
    "# 0",
    "# staticvmtentryforslot0",
    "#",
    "# class2&",
    "# 0                      ; non-instantiated class (can be variables of this type, e.g. TObject)",
    "# basevmt",
    "# 1",
    "# staticvmtentryforslot1",
    "#",
    "# class3&                ; instantiated class without optimisable virtual methods",
    "# 1",
    "#",
    "# unit2^",
    "# 1",
    "# class3&",
    "# ...",
    "#",
    "# currently, only basevmt is supported (no interfaces yet)",
    "#",
};

// Positions in a shortstring start at 1, so the last character is at `length()`, and an empty line
// has none.
bool devirt_ends_with(const shortstring& line, char c) { return !line.empty() && line[line.length()] == c; }

shortstring devirt_without_last(const shortstring& line) { return line.substr(1, line.length() - 1); }

// A decimal 32-bit number, as written.
bool devirt_parse_entry_number(const shortstring& line, std::int32_t& value) {
  if (line.empty()) return false;
  std::int64_t v = 0;
  int i = 1;
  bool negative = false;
  if (line[1] == '-' || line[1] == '+') {
    negative = line[1] == '-';
    i = 2;
    if (line.length() < 2) return false;
  }
  for (; i <= line.length(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    v = v * 10 + (line[i] - '0');
    // The check after each digit keeps the 64-bit sum from overflowing on long input. It lets
    // 2147483648 pass, because with a minus sign that is the lowest 32-bit value; without the sign
    // the range check below rejects it.
    if (v > 0x80000000LL) return false;
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFF || v < -0x7FFFFFFFLL - 1) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

void tprogdevirtinfo::store_feedback_section(twposectionwriterintf& writer) {
  // The section is begun even when there are no units, and then stays empty, which the loader
  // accepts.
  writer.begin_section(shortstring(devirt_section_name));
  if (units == nullptr) return;
  for (const char* line : devirt_format_lines) writer.write_section_line(line);
  for (std::int32_t u = 0; u < units->item_count(); ++u) {
    auto* unit = static_cast<tunitdevirtinfo*>(units->item_at(u));
    writer.write_section_line(unit->name_text().str() + "^");
    for (std::int32_t c = 0; c < unit->classes->item_count(); ++c) {
      auto* cls = static_cast<tclassdevirtinfo*>(unit->classes->item_at(c));
      writer.write_section_line(cls->name_text().str() + "&");
      writer.write_section_line(cls->instantiated ? "1" : "0");
      bool any = false;
      for (std::size_t i = 0; i < cls->has_target.size(); ++i) {
        if (!cls->has_target[i]) continue;
        // The heading is written only before the first target. A class without targets has its
        // empty line right after the flag, and the loader tells the two forms apart by that.
        if (!any) writer.write_section_line("basevmt");
        any = true;
        writer.write_section_line(std::to_string(i));
        writer.write_section_line(cls->static_targets[i]);
      }
      // The empty line ends the class block; the loader reads entry and target pairs until it
      // meets one.
      writer.write_section_line("");
    }
  }
}

void tprogdevirtinfo::load_feedback_section(twposectionreaderintf& reader) {
  shortstring line;
  // An empty section is valid and leaves `units` nil. From here on `line` holds the next unread
  // line whenever a loop starts over.
  if (!reader.read_section_line(line)) return;
  for (;;) {
    // A unit.
    if (!devirt_ends_with(line, '^')) report_internal_error(2008100502);
    tunitdevirtinfo* unit = find_or_add_unit(devirt_without_last(line));
    // A unit line must be followed by a class. The writer keeps to this, since `record_tree`
    // enters a unit only together with a class.
    if (!reader.read_section_line(line)) report_internal_error(2008100505);
    for (;;) {
      // A class block.
      if (!devirt_ends_with(line, '&')) report_internal_error(2008100503);
      const shortstring key = devirt_without_last(line);
      shortstring instantiated_line;
      if (!reader.read_section_line(instantiated_line)) report_internal_error(2008101901);
      // Only the exact text 1 means instantiated; any other line reads as not instantiated.
      tclassdevirtinfo* cls = unit->add_class(key, instantiated_line == "1");
      if (!reader.read_section_line(line)) return;
      if (!line.empty()) {
        if (line != "basevmt") report_internal_error(2008100507);
        for (;;) {
          if (!reader.read_section_line(line)) return;
          if (line.empty()) break;
          std::int32_t entry = 0;
          if (!devirt_parse_entry_number(line, entry)) report_internal_error(2008100504);
          shortstring target;
          // An entry number must have its target on the next line, so a section that ends between
          // the two, or has an empty line there, is an error, while one that ends after a complete
          // pair is not.
          if (!reader.read_section_line(target) || target.empty()) report_internal_error(2008100508);
          cls->set_target(entry, target);
        }
      }
      if (!reader.read_section_line(line)) return;
      // A unit line stays in `line` for the outer loop to take up; any other line that is not
      // empty is checked as the next class.
      if (line.empty() || devirt_ends_with(line, '^')) break;
    }
  }
}

// ---------------------------------------------------------------------------
// The analysis.

namespace {

using devirt_state_map = std::vector<std::pair<tobjectdef*, tdevirtentrystates>>;

// The states of a class, made zero-filled on the first question.  Few
// classes in a program: a list searched from the end (the class asked
// last) serves.
tdevirtentrystates& devirt_states_of(devirt_state_map& map, tobjectdef* def) {
  for (auto it = map.rbegin(); it != map.rend(); ++it)
    if (it->first == def) return it->second;
  tdevirtentrystates states;
  const auto n = static_cast<std::size_t>(devirt_entry_count(def));
  states.states.assign(n, 0);
  states.targets.assign(n, nullptr);
  // Appending may move the items, so a reference returned earlier is valid only until the next new
  // class is asked for. `record_tree` asks again at each step and keeps none.
  map.emplace_back(def, std::move(states));
  return map.back().second;
}

tdevirtentrystates* devirt_find_states(devirt_state_map& map, tobjectdef* def) {
  for (auto& item : map)
    if (item.first == def) return &item.second;
  return nullptr;
}

tobjectdef* devirt_object_type(TObject* item, std::int32_t not_object_error) {
  if (item == nullptr || !item->is_a(tobjectdef::static_class())) report_internal_error(not_object_error);
  return static_cast<tobjectdef*>(item);
}

}  // namespace

// Works in two passes. The first takes every entry of each leaf class and carries the leaf's
// routine up through the ancestors, leaving a state per class and entry: 0 not reached, 1 one
// target, 2 several targets, 3 not called. The second writes the states 1 and 3 as targets; an
// entry in state 0 or 2 gets none and stays virtual. The called entries must already be marked in
// the tree.
void tprogdevirtinfo::record_tree(tinheritancetree& tree) {
  devirt_state_map states;
  // The entry states, from each leaf up.
  tree.for_each_leaf([&](tinheritancetreenode* leaf) {
    tobjectdef* leaf_class = leaf->def;
    for (std::int32_t i = 0; i < devirt_entry_count(leaf_class); ++i) {
      tprocdef* p = devirt_entry_routine(leaf_class, i);
      if (p == nullptr || p->routine_options.contains(po_abstractmethod)) continue;
      // A published method can be reached by name, without a virtual call in the code, so it
      // counts as called whatever the bits say.
      const bool published = devirt_entry_published(leaf_class, i);
      bool several = false;
      for (tinheritancetreenode* n = leaf; n != nullptr && n->def != nullptr; n = n->parent) {
        tobjectdef* c = n->def;
        // A descendant's table extends its parent's, so once an ancestor is too short for this
        // entry, the ones above it are too.
        if (i >= devirt_entry_count(c)) break;
        tdevirtentrystates& st = devirt_states_of(states, c);
        const auto k = static_cast<std::size_t>(i);
        if (!published && !n->called_entries->bit_is_set(static_cast<std::uint32_t>(i))) {
          st.states[k] = 3;
          continue;
        }
        // When an entry became ambiguous here, the same walk went on and marked the ancestors too,
        // so there is nothing left to do above.
        if (st.states[k] == 2) break;
        if (st.states[k] == 3) continue;
        tprocdef* current = st.targets[k] != nullptr ? st.targets[k] : devirt_entry_routine(c, i);
        // Say B derives from A and overrides its method. Coming from leaf B, A's own routine
        // differs from B's: if A is instantiated, both can run and A gets state 2; if not, A gets
        // state 1 with B's routine. A second leaf C with its own override then finds B's routine
        // recorded at A and turns the state to 2. From there `several` marks the called entries
        // further up as well.
        if (several || (current != p && (n->instantiated || st.states[k] != 0))) {
          several = true;
          st.states[k] = 2;
        } else {
          st.states[k] = 1;
          st.targets[k] = p;
        }
      }
    }
  });
  // The information of every class.
  tree.for_each_node([&](tinheritancetreenode* node) {
    tobjectdef* c = node->def;
    // An instantiated class without virtual methods is still recorded, because lookups and
    // `covers_created_classes` need its flag.
    if (!node->instantiated && devirt_entry_count(c) == 0) return;
    shortstring unit_name;
    shortstring key;
    // A class no unit table holds cannot be named in the file; its calls
    // and table stay as they are.
    if (!devirt_class_names(c, unit_name, key)) return;
    tclassdevirtinfo* info = find_or_add_unit(unit_name)->add_class(key, node->instantiated);
    tdevirtentrystates* st = devirt_find_states(states, c);
    // No leaf gave this class a state, for example because their entries are abstract; only its
    // flag is recorded.
    if (st == nullptr) return;
    for (std::int32_t i = 0; i < devirt_entry_count(c); ++i) {
      tprocdef* routine = devirt_entry_routine(c, i);
      if (routine == nullptr || !routine->routine_options.contains(po_virtualmethod)) continue;
      const auto k = static_cast<std::size_t>(i);
      if (st->states[k] == 1)
        info->set_target(i, st->targets[k]->assembler_name());
      else if (st->states[k] == 3)
        info->set_target(i, shortstring(devirt_abstract_error));
    }
  });
}

void tprogdevirtinfo::collect_from_compilation() {
  tsymbolmodule* program = symbol_module();
  if (program == nullptr || program->wpo_info == nullptr || loaded_modules == nullptr) return;
  // Every module's facts, registered into the program's once each.
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    tunitwpoinfobase* info = static_cast<tmodule*>(item)->wpo_info;
    // The program's own facts are the destination of this loop, so they are not registered again.
    if (info == nullptr || info == program->wpo_info) continue;
    for (std::int32_t i = 0; i < info->created_classes->item_count(); ++i)
      static_cast<tdef*>(info->created_classes->item_at(i))->record_class_instantiation();
    for (std::int32_t i = 0; i < info->classref_created_classes->item_count(); ++i)
      devirt_object_type(info->classref_created_classes->item_at(i), 2008101401)->record_classref_instantiation();
    for (std::int32_t i = 0; i < info->vmt_referenced_classes->item_count(); ++i)
      devirt_object_type(info->vmt_referenced_classes->item_at(i), 2008101101)->record_vmt_reference();
  }
  tunitwpoinfobase* own = program->wpo_info;
  tinheritancetree tree;
  // After the loop above, the program's lists stand for all modules, so the tree is built from
  // them alone.
  for (std::int32_t i = 0; i < own->created_classes->item_count(); ++i) {
    TObject* item = own->created_classes->item_at(i);
    if (item == nullptr || !item->is_a(tdef::static_class())) report_internal_error(2008092102);
    tobjectdef* def = devirt_object_type(item, 2008092401);
    if (def->object_kind != odt_class && def->object_kind != odt_object) report_internal_error(2008092101);
    tree.add_class(def, true);
  }
  // The classes created through references go in before the next loop, which tests each class with
  // a referenced table against this list.
  for (std::int32_t i = 0; i < own->classref_created_classes->item_count(); ++i)
    tree.add_classref_class(devirt_object_type(own->classref_created_classes->item_at(i), 2008101401));
  for (std::int32_t i = 0; i < own->vmt_referenced_classes->item_count(); ++i) {
    tobjectdef* def = devirt_object_type(own->vmt_referenced_classes->item_at(i), 2008101101);
    if (def->object_kind == odt_class || def->object_kind == odt_object) tree.add_if_classref_descendant(def);
  }
  // Calls are marked only once the tree is complete: the bits go to the nodes present at that
  // moment, and a class added later would miss them. The program's own calls are included here.
  for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
    tunitwpoinfobase* info = static_cast<tmodule*>(item)->wpo_info;
    if (info == nullptr) continue;
    for (std::int32_t i = 0; i < info->called_vmt_entries->count(); ++i)
      tree.mark_called_entries(static_cast<tcalledvmtentries*>(info->called_vmt_entries->item_at(i)));
  }
  record_tree(tree);
}

// ---------------------------------------------------------------------------
// The lookups.

bool tprogdevirtinfo::static_target_for_call(TObject* object_type, TObject* routine, shortstring& name) {
  return lookup_static_target(false, object_type, static_cast<tprocdef*>(routine), name);
}

bool tprogdevirtinfo::static_target_for_vmt_entry(TObject* object_type, TObject* routine, shortstring& name) {
  return lookup_static_target(true, object_type, static_cast<tprocdef*>(routine), name);
}

// Serves two questions. With `vmt_entry` false it asks which routine a call can go to directly,
// with true what a table entry should hold. False means that the call or entry stays as it is, and
// `name` is then not to be used.
bool tprogdevirtinfo::lookup_static_target(bool vmt_entry, TObject* object_type, tprocdef* routine,
                                           shortstring& name) {
  if (units == nullptr || object_type == nullptr || routine == nullptr) return false;
  tobjectdef* def = nullptr;
  bool through_classref = false;
  if (object_type->is_a(tclassrefdef::static_class())) {
    tdef* pointed = static_cast<tclassrefdef*>(object_type)->pointed_def;
    if (pointed == nullptr || pointed->def_kind != objectdef) return false;
    def = static_cast<tobjectdef*>(pointed);
    through_classref = true;
  } else if (object_type->is_a(tobjectdef::static_class())) {
    def = static_cast<tobjectdef*>(object_type);
  }
  if (def == nullptr || (def->object_kind != odt_class && def->object_kind != odt_object)) return false;
  // A published method can be called without a virtual call that the analysis sees, so its table
  // entry is kept.
  if (vmt_entry && routine->visibility == vis_published) return false;
  // A class reference can hold a class that was never instantiated and so
  // is missing from the hierarchy: its class methods can run without an
  // instance, so calls of class methods stay virtual.
  if (!vmt_entry && routine->routine_options.contains(po_classmethod)) return false;
  if (routine->virtual_slot_number == no_virtual_slot) report_internal_error(2008100509);
  const std::int32_t entry = routine->virtual_slot_number;
  shortstring unit_name;
  shortstring key;
  // A class that cannot be named has no information, and no default
  // either: its calls and entries stay.
  if (!devirt_class_names(def, unit_name, key)) return false;
  const bool class_method = routine->routine_options.contains(po_classmethod);
  // What to answer when the class is not in the information. No instance of it is known, so an
  // instance method's table entry can hold the error routine; calls and class methods, which need
  // no instance, stay unchanged.
  const bool default_result = vmt_entry && !class_method;
  name = shortstring(devirt_abstract_error);
  auto* unit = static_cast<tunitdevirtinfo*>(units->find_by_name(unit_name));
  if (unit == nullptr) return default_result;
  auto* cls = static_cast<tclassdevirtinfo*>(unit->classes->find_by_name(key));
  if (cls == nullptr) return default_result;
  // The class is known but was never instantiated, so its instance methods cannot run through its
  // own table and `name` keeps the error routine. A question through a class reference goes on to
  // the recorded target.
  if (vmt_entry && !through_classref && !cls->instantiated && !class_method) return true;
  return cls->get_target(entry, name);
}

// Whether the loaded information knows every class this unit creates as instantiated; one that it
// lacks makes the answer false. Classes that cannot be named are passed over, as `record_tree`
// does not record them either. With no units loaded, the answer is true only if the unit creates
// no class that counts here.
bool tprogdevirtinfo::covers_created_classes(tunitwpoinfobase* info) {
  for (std::int32_t i = 0; i < info->created_classes->item_count(); ++i) {
    TObject* item = info->created_classes->item_at(i);
    if (item == nullptr || !item->is_a(tobjectdef::static_class())) continue;
    auto* def = static_cast<tobjectdef*>(item);
    if (def->object_kind != odt_class && def->object_kind != odt_object) continue;
    shortstring unit_name;
    shortstring key;
    if (!devirt_class_names(def, unit_name, key)) continue;
    auto* unit = units == nullptr ? nullptr : static_cast<tunitdevirtinfo*>(units->find_by_name(unit_name));
    auto* cls = unit == nullptr ? nullptr : static_cast<tclassdevirtinfo*>(unit->classes->find_by_name(key));
    if (cls == nullptr || !cls->instantiated) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The class reference.

namespace {

twpocomponentbase* devirt_construct() { return create<tprogdevirtinfo>(); }
twpotype devirt_info_kind() { return wpo_devirtualization_context_insensitive; }
twpoptimizerswitches devirt_switches() {
  twpoptimizerswitches s;
  s.include(cs_wpo_devirtualize_calls);
  s.include(cs_wpo_optimize_vmts);
  return s;
}
shortstring devirt_section() { return shortstring(devirt_section_name); }
void devirt_validate_settings() {}

}  // namespace

// The same function fills both switch fields, so the two optimisations share one analysis and one
// section.
const twpocomponentbase_class progdevirtinfo_class_record = {
    tprogdevirtinfo::static_class(), &devirt_construct, &devirt_info_kind, &devirt_switches, &devirt_switches,
    &devirt_section, &devirt_validate_settings};

}  // namespace qxc
