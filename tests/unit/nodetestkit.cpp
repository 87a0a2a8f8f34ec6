// The node-tree test kit: tree builders, the normalised dump with its table
// of per-kind additions, and the node-tree fixture.
#include "nodetestkit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/procinfo.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/nset.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtype.h"

namespace qxc::testing_nodes {

// ---------------------------------------------------------------------------
// Builders

tnode* ord(std::int64_t value, tdef* type) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), type, false);
}

tnode* nothing() { return nothingnode_class->create_nothing(); }

tnode* error_node() { return errornode_class->create_error_node(); }

tnode* statements(std::initializer_list<tnode*> items) {
  tnode* list = nullptr;
  // Built from the end, so that each element is created with its successor.
  for (auto it = std::rbegin(items); it != std::rend(items); ++it)
    list = statementnode_class->create_statement(*it, list);
  return list;
}

tnode* block(std::initializer_list<tnode*> items) { return blocknode_class->create_block(statements(items)); }

tasmnode* asm_block(int sections) {
  TAsmList* list = TAsmList::create_list();
  for (int i = 0; i < sections; ++i) {
    list->append_item(create<tai_section>(sec_code, shortstring("text"), 16, secorder_default));
    ++list->section_count;
  }
  return asmnode_class->create_asm(list);
}

tasmnode* position_marker() { return asmnode_class->create_position_marker(); }

tloadnode* load(tsym* symbol) { return loadnode_class->create_load(symbol, symbol->owner); }

tloadnode* load_routine(tsym* symbol, tprocdef* routine) {
  return loadnode_class->create_load_of_routine(symbol, routine, symbol->owner);
}

taddrnode* addr(tnode* operand) { return addrnode_class->create_address_of(operand); }

tderefnode* deref(tnode* operand) { return derefnode_class->create_deref(operand); }

tsubscriptnode* subscript(tnode* operand, tfieldvarsym* field) {
  return subscriptnode_class->create_field_access(field, operand);
}

tvecnode* index(tnode* value, tnode* index) { return vecnode_class->create_index(value, index); }

ttempcreatenode* temp(tdef* type, std::int64_t size, ttemptype temptype, bool may_be_in_register) {
  return tempcreatenode_class->create_temp(type, size, temptype, may_be_in_register);
}

ttemprefnode* temp_ref(const ttempcreatenode* creation) { return temprefnode_class->create_temp_ref(creation); }

ttempdeletenode* temp_delete(const ttempcreatenode* creation) {
  return tempdeletenode_class->create_temp_delete(creation);
}

// ---------------------------------------------------------------------------
// Normalised dumps

namespace {

// What a node kind adds to its dump line: a detail text after the type,
// and children beyond the structural ones.  One row per kind that has
// fields of its own; kinds without a row print kind, type and children.
struct tdumpkindrow {
  tnodetype kind;
  std::string (*detail)(const tnode* node);
  void (*extra_children)(const tnode* node, std::vector<const tnode*>& children);
};

// The loop flags that change what a loop does, e.g. "backward,testatbegin".
std::string loop_flags_detail(const tnode* node) {
  static const struct {
    tloopflag flag;
    const char* name;
  } shown[] = {{lnf_backward, "backward"}, {lnf_testatbegin, "testatbegin"}, {lnf_checknegate, "checknegate"}};
  const tloopflags flags = static_cast<const tloopnode*>(node)->loopflags;
  std::string text;
  for (const auto& f : shown)
    if (flags.contains(f.flag)) text += (text.empty() ? "" : ",") + std::string(f.name);
  return text;
}

// A loop node's children beyond left and right.
void loop_extra_children(const tnode* node, std::vector<const tnode*>& children) {
  const auto* loop = static_cast<const tloopnode*>(node);
  children.insert(children.end(), {loop->third, loop->fourth});
}

const tdumpkindrow dump_kind_rows[] = {
    {ordconstn,
     [](const tnode* node) -> std::string {
       return constexprint_to_text(static_cast<const tordconstnode*>(node)->value).str();
     },
     nullptr},
    {asmn,
     [](const tnode* node) -> std::string {
       const auto* a = static_cast<const tasmnode*>(node);
       if (a->is_position_marker()) return "marker";
       return a->asm_list == nullptr ? "nolist" : "items=" + std::to_string(a->asm_list->count);
     },
     nullptr},
    {loadn,
     [](const tnode* node) -> std::string {
       return std::string(static_cast<const tloadnode*>(node)->symbol->source_name().view());
     },
     nullptr},
    {subscriptn,
     [](const tnode* node) -> std::string {
       const tfieldvarsym* field = static_cast<const tsubscriptnode*>(node)->fieldsym;
       return field != nullptr ? std::string(field->source_name().view()) : "";
     },
     nullptr},
    {addrn,
     [](const tnode* node) -> std::string {
       return static_cast<const taddrnode*>(node)->addrnodeflags.contains(anf_typedaddr) ? "typed" : "";
     },
     nullptr},
    {pointerconstn,
     [](const tnode* node) -> std::string {
       return std::to_string(static_cast<const tpointerconstnode*>(node)->value);
     },
     nullptr},
    // A temp's creation shows its size and its initialisation code.
    {tempcreaten,
     [](const tnode* node) -> std::string {
       return "size=" + std::to_string(static_cast<const ttempcreatenode*>(node)->size);
     },
     [](const tnode* node, std::vector<const tnode*>& children) {
       const ttempinfo* info = static_cast<const ttempcreatenode*>(node)->tempinfo;
       children.push_back(info != nullptr ? info->tempinitcode : nullptr);
     }},
    // A call shows the routine it names; after its argument chain and
    // procedure-variable expression come the method pointer, the result
    // location and the blocks run before and after it.
    {calln,
     [](const tnode* node) -> std::string {
       const tprocsym* sym = static_cast<const tcallnode*>(node)->routine_symbol;
       return sym != nullptr ? std::string(sym->name_text().view()) : "";
     },
     [](const tnode* node, std::vector<const tnode*>& children) {
       const auto* call = static_cast<const tcallnode*>(node);
       children.insert(children.end(),
                       {call->methodpointer, call->funcretnode, call->callinitblock, call->callcleanupblock});
     }},
    // An intrinsic shows its number by name.
    {inlinen,
     [](const tnode* node) -> std::string {
       const std::int32_t number = static_cast<const tinlinenode*>(node)->inlinenumber;
       const char* name = inline_number_name(number);
       return name != nullptr ? std::string(name) : std::to_string(number);
     },
     nullptr},
    // A cast keeps its lowered helper call after its operands.
    {asn, nullptr,
     [](const tnode* node, std::vector<const tnode*>& children) {
       children.push_back(static_cast<const tasnode*>(node)->helper_call);
     }},
    // Loops show their flags; if, while and for nodes have a third and a
    // fourth child.
    {ifn, nullptr, loop_extra_children},
    {whilerepeatn, loop_flags_detail, loop_extra_children},
    {forn, loop_flags_detail, loop_extra_children},
    {tempdeleten,
     [](const tnode* node) -> std::string {
       return static_cast<const ttempdeletenode*>(node)->release_to_normal != 0 ? "to-normal" : "";
     },
     nullptr},
    // A set constant shows its members, e.g. "[1,3,4]".
    {setconstn,
     [](const tnode* node) -> std::string {
       const std::uint8_t* data = static_cast<const tsetconstnode*>(node)->value_set;
       if (data == nullptr) return "nodata";
       std::string members;
       for (int v = 0; v < 256; ++v)
         if ((data[v / 8] & (1u << (v % 8))) != 0) members += (members.empty() ? "" : ",") + std::to_string(v);
       return "[" + members + "]";
     },
     nullptr},
    // A case shows its blocks' statements by block number, then its else
    // statement.
    {casen, nullptr,
     [](const tnode* node, std::vector<const tnode*>& children) {
       const auto* c = static_cast<const tcasenode*>(node);
       for (std::int32_t i = 0; i < c->blocks->count; ++i) {
         const auto* b = static_cast<const tcaseblock*>(c->blocks->item_at(i));
         children.push_back(b != nullptr ? b->statement : nullptr);
       }
       children.push_back(c->else_block);
     }},
    // A real constant shows its value with up to 17 significant digits.
    {realconstn,
     [](const tnode* node) -> std::string {
       char text[40];
       std::snprintf(text, sizeof text, "%.17Lg", static_cast<long double>(static_cast<const trealconstnode*>(node)->value_real));
       return text;
     },
     nullptr},
    // A narrow string constant shows its text in quotes, a wide one its
    // number of units.
    {stringconstn,
     [](const tnode* node) -> std::string {
       const auto* s = static_cast<const tstringconstnode*>(node);
       if (s->is_wide()) return "units=" + std::to_string(s->len);
       return "'" + std::string(s->as_text(), static_cast<std::size_t>(s->len)) + "'";
     },
     nullptr},
};

const tdumpkindrow* row_of(tnodetype kind) {
  for (const tdumpkindrow& row : dump_kind_rows)
    if (row.kind == kind) return &row;
  return nullptr;
}

const tstatementnode* as_element(const tnode* node) {
  if (node == nullptr || node->nodetype != statementn) return nullptr;
  return static_cast<const tstatementnode*>(node);
}

void dump_node(const tnode* node, std::string& out);

// The children of the node in print order, with trailing missing ones
// dropped.  An element of a statement list shows only its statement; the
// list's further elements are its siblings (see dump_sequence).
std::vector<const tnode*> children_of(const tnode* node) {
  std::vector<const tnode*> children;
  if (node->is_a(tunarynode::static_class())) children.push_back(static_cast<const tunarynode*>(node)->left);
  if (as_element(node) == nullptr) {
    if (node->is_a(tbinarynode::static_class())) children.push_back(static_cast<const tbinarynode*>(node)->right);
    if (node->is_a(ttertiarynode::static_class()))
      children.push_back(static_cast<const ttertiarynode*>(node)->third);
  }
  if (const tdumpkindrow* row = row_of(node->nodetype); row != nullptr && row->extra_children != nullptr)
    row->extra_children(node, children);
  while (!children.empty() && children.back() == nullptr) children.pop_back();
  return children;
}

// The node, and for a list element every element after it, separated by
// ", ".
void dump_sequence(const tnode* node, std::string& out) {
  dump_node(node, out);
  for (const tstatementnode* element = as_element(node); element != nullptr && element->right != nullptr;
       element = as_element(element->right)) {
    out += ", ";
    dump_node(element->right, out);
  }
}

void dump_node(const tnode* node, std::string& out) {
  if (node == nullptr) {
    out += "nil";
    return;
  }
  out += node_type_names[node->nodetype];
  if (node->flags.contains(nf_error)) out += '!';
  if (node->resultdef != nullptr) {
    out += ':';
    out += node->resultdef->type_display_name().view();
  }
  if (const tdumpkindrow* row = row_of(node->nodetype); row != nullptr && row->detail != nullptr) {
    std::string detail = row->detail(node);
    if (!detail.empty()) out += ' ' + detail;
  }
  std::vector<const tnode*> children = children_of(node);
  if (children.empty()) return;
  out += '(';
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i > 0) out += ", ";
    dump_sequence(children[i], out);
  }
  out += ')';
}

}  // namespace

std::string normalised_dump(const tnode* node) {
  std::string out;
  dump_sequence(node, out);
  return out;
}

// ---------------------------------------------------------------------------
// NodeTreeFixture

namespace {

// A routine whose frame nothing lays out.
class ttestroutineinfo : public tprocinfo {
  QXC_CLASS(ttestroutineinfo, tprocinfo)

  ttestroutineinfo() : tprocinfo(nullptr) {}
  void compute_frame_size() override {}
};

}  // namespace

void NodeTreeFixture::SetUp() {
  SystemUnitFixture::SetUp();
  std::memcpy(saved_node_classes_, node_classes, sizeof saved_node_classes_);
  error_already_reported = false;
  current_procinfo = nullptr;
}

void NodeTreeFixture::TearDown() {
  for (tnode* node : kept_) delete node;
  kept_.clear();
  std::memcpy(node_classes, saved_node_classes_, sizeof saved_node_classes_);
  error_already_reported = false;
  current_procinfo = nullptr;
  free_and_nil(routine_);
  if (asmdata_ != nullptr) current_asmdata = nullptr;
  free_and_nil(asmdata_);
  SystemUnitFixture::TearDown();
}

tprocinfo& NodeTreeFixture::enter_routine() {
  if (asmdata_ == nullptr) {
    asmdata_ = create<TAsmData>(&asmdata_name_);
    current_asmdata = asmdata_;
  }
  free_object(routine_);
  routine_ = create<ttestroutineinfo>();
  current_procinfo = routine_;
  return *routine_;
}

tnode* NodeTreeFixture::stored_and_reloaded(tnode* root) {
  register_node_classes();
  auto* saved_module = testing_symtable::current_test_module;
  testing_symtable::current_test_module = system_module;
  root->build_deref_data();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write_node_tree_entry(out, root); });
  tnode* loaded = keep(load_node_tree_entry(*f));
  loaded->resolve_deref_data();
  testing_symtable::current_test_module = saved_module;
  return loaded;
}

tnode*& NodeTreeFixture::keep(tnode* node) {
  kept_.push_back(node);
  return kept_.back();
}

// ---------------------------------------------------------------------------
// Messages and routine bodies

tenumdef* enumeration(std::initializer_list<std::pair<const char*, std::int32_t>> members, bool gaps) {
  auto* e = create<tenumdef>();
  std::int32_t low = members.begin()->second;
  std::int32_t high = low;
  for (const auto& [name, value] : members) {
    e->enum_table->insert_symbol(new tenumsym(name, e, value), false);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  e->set_min_value(low);
  e->set_max_value(high);
  e->has_gaps = gaps;
  return e;
}

std::string shown_message_numbers() {
  std::string out;
  for (const auto& m : testing_scanner::shown_messages)
    if (m.number / 1000 != 5) out += std::to_string(m.number) + ";";
  return out;
}

void RoutineBodyFixture::SetUp() {
  NodeTreeFixture::SetUp();
  saved_settings_ = current_settings;
  routine = create<tprocdef>(2, false);
  enter_routine().procdef = routine;
  symtable_stack->push_table(test_module->interface_symtable);
}

void RoutineBodyFixture::TearDown() {
  symtable_stack->pop_table(test_module->interface_symtable);
  NodeTreeFixture::TearDown();
  free_and_nil(routine);
  current_settings = saved_settings_;
}

tlocalvarsym* RoutineBodyFixture::local(const char* name, tdef* type) {
  auto* v = create<tlocalvarsym>(name, vs_value, type, tvaroptions{});
  v->var_state = vs_written;
  routine->local_table->insert_symbol(v, false);
  return v;
}

}  // namespace qxc::testing_nodes
