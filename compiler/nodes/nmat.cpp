// The div, mod, shift, unary minus, unary plus and not nodes: their type
// checks, constant folding and first-pass lowering.
#include "nodes/nmat.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Constructors

tmoddivnode::tmoddivnode(tnodetype nodetype, tnode* left, tnode* right) : tbinopnode(nodetype, left, right) {}
tmoddivnode::tmoddivnode(tnode_empty_tag e) : tbinopnode(e) {}

tshlshrnode::tshlshrnode(tnodetype nodetype, tnode* left, tnode* right) : tbinopnode(nodetype, left, right) {}
tshlshrnode::tshlshrnode(tnode_empty_tag e) : tbinopnode(e) {}

tunaryminusnode::tunaryminusnode(tnode* operand) : tunarynode(unaryminusn, operand) {}
tunaryminusnode::tunaryminusnode(tnode_empty_tag e) : tunarynode(e) {}

tunaryplusnode::tunaryplusnode(tnode* operand) : tunarynode(unaryplusn, operand) {}
tunaryplusnode::tunaryplusnode(tnode_empty_tag e) : tunarynode(e) {}

tnotnode::tnotnode(tnode* operand) : tunarynode(notn, operand) {}
tnotnode::tnotnode(tnode_empty_tag e) : tunarynode(e) {}

// ---------------------------------------------------------------------------
// Class records

namespace {

template <class T>
tnode* load_node_of(tnodetype t, Tcompilerqxufile& f) {
  return finish_loading_node(new T(tnode_empty), t, f);
}

}  // namespace

const tmoddivnode_class tmoddivnode_class_record{
    {{tmoddivnode::static_class(), []() -> tnode* { return new tmoddivnode(tnode_empty); },
      load_node_of<tmoddivnode>},
     [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* { return new tmoddivnode(t, l, r); }}};

const tshlshrnode_class tshlshrnode_class_record{
    {{tshlshrnode::static_class(), []() -> tnode* { return new tshlshrnode(tnode_empty); },
      load_node_of<tshlshrnode>},
     [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* { return new tshlshrnode(t, l, r); }}};

const tunaryminusnode_class tunaryminusnode_class_record{
    {tunaryminusnode::static_class(), []() -> tnode* { return new tunaryminusnode(tnode_empty); },
     load_node_of<tunaryminusnode>},
    [](tnode* operand) { return new tunaryminusnode(operand); }};

const tunaryplusnode_class tunaryplusnode_class_record{
    {tunaryplusnode::static_class(), []() -> tnode* { return new tunaryplusnode(tnode_empty); },
     load_node_of<tunaryplusnode>},
    [](tnode* operand) { return new tunaryplusnode(operand); }};

const tnotnode_class tnotnode_class_record{
    {tnotnode::static_class(), []() -> tnode* { return new tnotnode(tnode_empty); }, load_node_of<tnotnode>},
    [](tnode* operand) { return new tnotnode(operand); }};

const tmoddivnode_class* moddivnode_class = &tmoddivnode_class_record;
const tshlshrnode_class* shlshrnode_class = &tshlshrnode_class_record;
const tunaryminusnode_class* unaryminusnode_class = &tunaryminusnode_class_record;
const tunaryplusnode_class* unaryplusnode_class = &tunaryplusnode_class_record;
const tnotnode_class* notnode_class = &tnotnode_class_record;

// ---------------------------------------------------------------------------
// Passes (filled in below)

tnode* tmoddivnode::check_types() { return nullptr; }
tnode* tmoddivnode::try_simplify(bool) { return nullptr; }
tnode* tmoddivnode::first_pass() { return nullptr; }
bool tmoddivnode::use_helper_call() { return false; }
tnode* tmoddivnode::first_pass_helper_call() { return nullptr; }
tnode* tmoddivnode::first_pass_by_constant() { return nullptr; }
tnode* tmoddivnode::first_pass_inline() { return nullptr; }
tnode* tshlshrnode::check_types() { return nullptr; }
tnode* tshlshrnode::try_simplify(bool) { return nullptr; }
tnode* tshlshrnode::first_pass() { return nullptr; }
#if defined(QXC_CPU_I386)
tnode* tshlshrnode::first_pass_64bit_helper_call() { return nullptr; }
#endif
tnode* tunaryminusnode::check_types() { return nullptr; }
tnode* tunaryminusnode::try_simplify(bool) { return nullptr; }
tnode* tunaryminusnode::first_pass() { return nullptr; }
tnode* tunaryplusnode::check_types() { return nullptr; }
tnode* tunaryplusnode::first_pass() { return nullptr; }
tnode* tnotnode::check_types() { return nullptr; }
tnode* tnotnode::try_simplify(bool) { return nullptr; }
tnode* tnotnode::first_pass() { return nullptr; }

}  // namespace qxc
