// Tests of the node utilities: the walkers' orders, answers and child
// fields, the walks built on them (copies, exit search, counts, side
// effects), the cost estimate, the hidden-symbol loads and the predicates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "nodeshape_fixture.h"
#include "nodetestkit.h"

using namespace qxc;
using namespace qxc::testing_nodes;
using namespace qxc::testing_nodeshapes;

namespace {

// Gives the trees of these tests symbols that stay alive until the base fixture has finished its
// TearDown. Load nodes point at these symbols, so a test registers a symbol here instead of
// freeing it itself.
class Nutils : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    nflw_initialisation();
  }
  void TearDown() override {
    // The base teardown has to come first: symbols freed before it would leave load nodes in kept
    // trees pointing at released memory.
    NodeTreeFixture::TearDown();
    for (tsym* s : symbols_) free_object(s);
  }

  static tnode* real(double v) { return realconstnode_class->create_real_constant(s64real_type, v); }
  static tnode* shape(tnodetype kind, tnode* l = nullptr, tnode* r = nullptr) {
    return new tbinaryshape(kind, l, r);
  }

  // Returns the pointer it was given, so a symbol can be created, registered for release and used
  // within one expression, as local_load does.
  template <class T>
  T* symbol(T* s) {
    symbols_.push_back(s);
    return s;
  }
  tnode* load_of(tsym* s) { return loadnode_class->create_load(s, nullptr); }
  // Makes a new symbol on each call, even for a repeated name: two loads of "A" in a cost table
  // refer to two different variables.
  tnode* local_load(const char* name) {
    return load_of(symbol(create<tlocalvarsym>(shortstring(name), vs_value, longint_type, tvaroptions{})));
  }

 private:
  std::vector<tsym*> symbols_;
};

// ---------------------------------------------------------------------------
// Walkers

// Notes each node it meets by a short name: an ordinal constant by its
// value, any other node by its kind.
struct trecorder {
  std::vector<std::string> seen;
  // With the default null no visited node can match, so the recorder answers fen_false throughout
  // and a walk just lists its nodes.
  const tnode* answer_at = nullptr;  // the node that gets `answer`
  foreachnoderesult answer = fen_false;

  static std::string name_of(const tnode* n) {
    if (n->nodetype == ordconstn)
      return constexprint_to_text(static_cast<const tordconstnode*>(n)->value).str();
    return node_type_names[n->nodetype];
  }
  // Records the node before choosing the answer, so the node that stops the descent still appears
  // in the text. The match is by node identity, not by kind or value.
  static foreachnoderesult note(tnode*& n, void* arg) {
    auto* r = static_cast<trecorder*>(arg);
    r->seen.push_back(name_of(n));
    return n == r->answer_at ? r->answer : fen_false;
  }
  // Passes this object as the argument of the static callback and ignores its own second
  // parameter. That is why the method walk can hand over nullptr.
  foreachnoderesult note_method(tnode*& n, void*) { return note(n, this); }
  std::string text() const {
    std::string out;
    for (const std::string& s : seen) out += (out.empty() ? "" : " ") + s;
    return out;
  }
};

// The order names refer to the children: pm_preprocess handles them before their parent,
// pm_postprocess after it. pm_postandagain calls back both before and after the children, so a
// leaf, having none, shows up twice in a row, as "1 1" does here.
TEST_F(Nutils, EachOrderVisitsParentsAndChildrenInItsTurn) {
  struct tcase {
    tforeachprocmethod order;
    const char* expected;
  };
  const tcase cases[] = {
      {pm_preprocess, "1 notn 2 addn"},
      {pm_postprocess, "addn notn 1 2"},
      {pm_postandagain, "addn notn 1 1 notn 2 2 addn"},
  };
  tnode*& tree = keep(shape(addn, new tunaryshape(notn, ord(1, longint_type)), ord(2, longint_type)));
  for (const tcase& c : cases) {
    trecorder r;
    // False is the expected result because no callback in this walk answers true.
    EXPECT_FALSE(walk_node_tree(c.order, tree, trecorder::note, &r));
    EXPECT_EQ(r.text(), c.expected) << int(c.order);
    trecorder m;
    walk_node_tree_method(c.order, tree, foreachnodemethod::bind<&trecorder::note_method>(&m), nullptr);
    EXPECT_EQ(m.text(), c.expected) << "method walk, order " << int(c.order);
  }
}

// The two norecurse answers at the root cut off all children, so "addn" is the whole record. Plain
// fen_true does not end the walk: the root's children are still visited. In the last row the true
// comes from the final node visited, after three false answers, and still becomes the result.
TEST_F(Nutils, TheCallbacksAnswerDecideTheResultAndTheDescent) {
  tnode*& tree = keep(shape(addn, new tunaryshape(notn, ord(1, longint_type)), ord(2, longint_type)));
  // The right operand is the last node in this order, which shows that a late true is not lost.
  tnode* leaf = static_cast<tbinarynode*>(tree)->right;
  struct tcase {
    bool at_root;
    foreachnoderesult answer;
    bool result;
    const char* seen;
  };
  const tcase cases[] = {
      {true, fen_norecurse_true, true, "addn"},
      {true, fen_norecurse_false, false, "addn"},
      {true, fen_true, true, "addn notn 1 2"},
      {false, fen_true, true, "addn notn 1 2"},
  };
  for (const tcase& c : cases) {
    trecorder r;
    r.answer_at = c.at_root ? tree : leaf;
    r.answer = c.answer;
    EXPECT_EQ(walk_node_tree_preorder(tree, trecorder::note, &r), c.result) << int(c.answer);
    EXPECT_EQ(r.text(), c.seen) << int(c.answer);
  }
}

// The third child of a raise and a temp's initialisation code are walked;
// the third child of other tertiary nodes is not.
TEST_F(Nutils, KindsWithFurtherChildrenHaveThemWalked) {
  ttempcreatenode* t = tempcreatenode_class->create_reference_temp(longint_type, 4, tt_normal, false,
                                                                    ord(3, longint_type), false);
  tnode*& tree = keep(block({new ttertiaryshape(raisen, nullptr, nullptr, ord(1, longint_type)),
                             new ttertiaryshape(inn, nullptr, nullptr, ord(2, longint_type)), t, temp_delete(t)}));
  trecorder r;
  walk_node_tree(pm_preprocess, tree, trecorder::note, &r);
  // The 2 below inn is missing while the 1 below raisen and the temp's initial value 3 are there.
  // The four statementn come after all the elements because this order finishes a statement's
  // element and its successor before the statement itself.
  EXPECT_EQ(r.text(), "1 raisen inn 3 tempcreaten tempdeleten statementn statementn statementn statementn blockn");
  // Eleven are the nodes listed above: the four elements, the constants 1 and 3, four statements
  // and the block.
  EXPECT_EQ(count_nodes(tree), 11);
  // Six is what remains of the eleven without the four statements and the block. The global
  // node_counter holds the same number after the call.
  EXPECT_EQ(count_code_nodes(tree), 6);
  EXPECT_EQ(node_counter, 6);
}

// A long statement list is walked without one nested call per element.
TEST_F(Nutils, ALongStatementListIsWalkedNodeFirst) {
  // Each round puts a new statement in front of the list. The total is 200000 statements, as many
  // empty elements and the block, so 400001. A walker that recursed along the successor link would
  // nest 200000 calls deep here and could exhaust the stack.
  tnode* list = nullptr;
  for (int i = 0; i < 200000; ++i) list = statementnode_class->create_statement(nothing(), list);
  tnode*& tree = keep(blocknode_class->create_block(list));
  EXPECT_EQ(count_nodes(tree), 400001);
  EXPECT_TRUE(tree_has_no_exit(tree));
}

// Each wrapper is built three times: around an exit, around an asm block and around a harmless
// constant. The constant proves that the wrapper itself does not trigger either answer, so a hit
// in the other two must come from the inner node.
TEST_F(Nutils, AnExitOrASideEffectIsFoundUnderEveryChildField) {
  struct tcase {
    const char* what;
    tnode* (*make)(tnode* inner);
  };
  // The raise lambda spells out its return type because a deduced ttertiaryshape* would keep it
  // from converting to the function pointer in the table.
  const tcase cases[] = {
      {"statement", [](tnode* inner) { return block({nothing(), inner}); }},
      {"raise frame", [](tnode* inner) -> tnode* { return new ttertiaryshape(raisen, nullptr, nullptr, inner); }},
      {"temp initialisation",
       [](tnode* inner) {
         // The inner node hangs on the temp's record as initialisation code, not on an ordinary
         // child link of a statement, so a search that follows just left and right would miss it.
         ttempcreatenode* t = tempcreatenode_class->create_reference_temp(longint_type, 4, tt_normal, false, inner, false);
         return block({t, temp_delete(t)});
       }},
  };
  for (const tcase& c : cases) {
    tnode*& with_exit = keep(c.make(new tunaryshape(exitn, nullptr)));
    EXPECT_FALSE(tree_has_no_exit(with_exit)) << c.what;
    tnode*& with_asm = keep(c.make(asm_block()));
    EXPECT_TRUE(tree_has_side_effects(with_asm)) << c.what;
    tnode*& plain = keep(c.make(ord(1, longint_type)));
    EXPECT_TRUE(tree_has_no_exit(plain)) << c.what;
    EXPECT_FALSE(tree_has_side_effects(plain)) << c.what;
  }
}

// A label reached only through a temp's initialisation code: each copy of
// the tree gets a label of its own, and the original keeps no link.
TEST_F(Nutils, ALabelUnderATempIsCopiedAnewByEachTreeCopy) {
  tlabelnode* label = labelnode_class->create_label(nothing(), create<tlabelsym>(shortstring("L")));
  ttempcreatenode* t = tempcreatenode_class->create_reference_temp(longint_type, 4, tt_normal, false, label, false);
  tnode*& tree = keep(block({t, temp_delete(t)}));
  tnode*& first = keep(copy_node_tree(tree));
  // A link left behind by the first copy could make the second copy point to the first copy's
  // label, so it is checked after both copies.
  EXPECT_EQ(label->copy_link, nullptr);
  tnode*& second = keep(copy_node_tree(tree));
  EXPECT_EQ(label->copy_link, nullptr);
  // Follows the block to its first statement and from there to the temp's initialisation code. It
  // relies on the temp creation being the first element, since the casts are unchecked.
  auto init_of = [](tnode* b) {
    auto* element = static_cast<tstatementnode*>(static_cast<tblocknode*>(b)->left);
    return static_cast<ttempcreatenode*>(element->left)->tempinfo->tempinitcode;
  };
  EXPECT_NE(init_of(first), label);
  // Different nodes in the two copies show that neither tree shares its label with the other.
  EXPECT_NE(init_of(first), init_of(second));
  EXPECT_EQ(init_of(first)->nodetype, labeln);
}

TEST_F(Nutils, TreeWideChangesReachEveryNode) {
  ttempcreatenode* t = tempcreatenode_class->create_reference_temp(longint_type, 4, tt_normal, false,
                                                                    ord(3, longint_type), false);
  tnode*& tree = keep(block({t, temp_delete(t)}));
  // The initialisation code is the node hardest to reach, so most of the checks below look at it
  // rather than at the root.
  tnode* init = t->tempinfo->tempinitcode;
  init->flags.include(nf_write);
  init->flags.include(nf_modify);
  // Starting from nf_write and nf_modify, just nf_write may go. The comparison with the whole set
  // also catches a flag cleared by mistake.
  exclude_node_flags_in_tree(tree, {nf_write});
  EXPECT_EQ(init->flags, tnodeflags{nf_modify});
  set_local_switch_in_tree(tree, cs_check_range, true);
  EXPECT_TRUE(init->localswitches.contains(cs_check_range));
  set_local_switch_in_tree(tree, cs_check_range, false);
  EXPECT_FALSE(tree->localswitches.contains(cs_check_range));
  tfileposinfo pos{};
  pos.line = 77;
  set_tree_position(tree, pos);
  EXPECT_EQ(init->pos.line, 77);
  check_tree_node_types(tree, {blockn, statementn, tempcreaten, tempdeleten, ordconstn});
  // The same list without ordconstn. The tree's one constant is the initialisation code, so the
  // internal error also proves that this check descends into the temp.
  EXPECT_EQ(internal_error_of([&] { check_tree_node_types(tree, {blockn, statementn, tempcreaten, tempdeleten}); }),
            200610141);
}

// ---------------------------------------------------------------------------
// Estimates

TEST_F(Nutils, TheCostEstimateRatesEachKind) {
  auto* thread_var = symbol(create<tstaticvarsym>(shortstring("TV"), vs_value, longint_type, tvaroptions{vo_is_thread_var}));
  ttempcreatenode* t = temp(longint_type, 4);
  // The creation and deletion of the temp are kept in a tree of their own, so the temp reference
  // in the table below has a temp to refer to.
  keep(block({t, temp_delete(t)}));
  tnode* deep = local_load("D");
  // Nests 40 multiplications along the right operand. Going by the "a * b" row, each level would
  // add 6 for the operator and 1 for its load, giving 1 + 40 * 7 = 281; the expected answer stays
  // at 255.
  for (int i = 0; i < 40; ++i) deep = shape(muln, local_load("E"), deep);
  struct tcase {
    const char* what;
    tnode* tree;
    int cost;
  };
  // The rows build on each other. "a * b" is 1 + 1 for the loads plus 6, and "a - 1" is 1 + 0 + 1.
  // For "a + 1.0" a plain sum would be 1 + 2 + 1 = 4, but the real constant's 2 takes the place of
  // what was counted so far. Two statements cost 2 + 2, so neither the list nor the block adds
  // anything.
  const tcase cases[] = {
      {"nil", nullptr, 0},
      {"ordinal constant", ord(1, longint_type), 0},
      {"real constant", real(1), 2},
      {"local load", local_load("A"), 1},
      {"thread-variable load", load_of(thread_var), 5},
      {"temp reference", temp_ref(t), 1},
      {"a * b", shape(muln, local_load("A"), local_load("B")), 8},
      {"a + 1.0: the constant replaces the count", shape(addn, local_load("A"), real(1)), 2},
      {"a - 1", shape(subn, local_load("A"), ord(1, longint_type)), 2},
      {"two statements", block({real(1), real(2)}), 4},
      {"label", labelnode_class->create_label(real(1), nullptr), 2},
      {"exit", new tunaryshape(exitn, local_load("A")), 3},
      {"not", new tunaryshape(notn, local_load("A")), 2},
      {"unrated kind", shape(casen), 255},
      {"too deep", deep, 255},
  };
  for (const tcase& c : cases) {
    if (c.tree != nullptr) keep(c.tree);
    EXPECT_EQ(estimate_tree_cost(c.tree), c.cost) << c.what;
  }
}

// The operands alone need 1 and 0 registers. The sum's own location makes a difference of one: 3
// when its result is expected in a floating-point register, 2 when in memory.
TEST_F(Nutils, FloatingPointRegisterNeedGrowsWithOperandsInRegisters) {
  tnode* a = real(1);
  tnode* b = real(2);
  a->expectloc = LOC_FPUREGISTER;
  b->expectloc = LOC_REFERENCE;
  tnode*& sum = keep(shape(addn, a, b));
  sum->expectloc = LOC_FPUREGISTER;
  EXPECT_EQ(estimate_fpu_register_need(sum), 3);
  sum->expectloc = LOC_REFERENCE;
  EXPECT_EQ(estimate_fpu_register_need(sum), 2);
  EXPECT_EQ(estimate_fpu_register_need(a), 1);
  EXPECT_EQ(estimate_fpu_register_need(b), 0);
  // The call has no children and no expected location set, so the 32 comes from its kind.
  tnode*& call = keep(shape(calln));
  EXPECT_EQ(estimate_fpu_register_need(call), 32);
}

// ---------------------------------------------------------------------------
// Hidden symbols and predicates

TEST_F(Nutils, AHiddenSymbolOutsideAnyRoutineIsAnIllegalExpression) {
  // Dropping earlier messages lets the comparison below demand exactly one message.
  testing_symtable::shown_messages.clear();
  tnode*& self = keep(make_self_load());
  EXPECT_EQ(self->nodetype, errorn);
  EXPECT_TRUE(self->flags.contains(nf_error));
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{3203});
  auto* parameter = symbol(create<tparavarsym>(shortstring("A"), 1, vs_value, longint_type, tvaroptions{}));
  // The three helpers report failure differently: the self load yields an error node with a
  // message, while the high load and the scope search return null, so callers of those two must
  // test for it.
  EXPECT_EQ(make_high_load(parameter), nullptr);
  EXPECT_EQ(find_routine_scope_symbol("result"), nullptr);
}

TEST_F(Nutils, EmptyStatementTrees) {
  struct tcase {
    const char* what;
    tnode* tree;
    bool empty;
  };
  // Emptiness is decided through nested blocks and null elements alike, and a bare statement list
  // needs no block around it. A constant makes a tree non-empty even though it has no side effect,
  // so this is a different question from tree_has_side_effects.
  const tcase cases[] = {
      {"nil", nullptr, true},
      {"nothing", nothing(), true},
      {"empty block", block({}), true},
      {"block of empty statements", block({nothing(), block({nothing()}), nullptr}), true},
      {"list of empty statements", statements({nothing(), nothing()}), true},
      {"block with a value", block({nothing(), ord(1, longint_type)}), false},
      {"asm block", asm_block(), false},
  };
  for (const tcase& c : cases) {
    if (c.tree != nullptr) keep(c.tree);
    EXPECT_EQ(is_empty_statement_tree(c.tree), c.empty) << c.what;
  }
}

TEST_F(Nutils, ReadOnlyValuesAndSelfLoads) {
  ttempcreatenode* constant = temp(longint_type, 4);
  // The flag is set on the creating node, yet the predicate is asked about a reference to the
  // temp, so the answer has to travel through what the two share.
  include_temp_info_flag(constant, ti_const);
  ttempcreatenode* plain = temp(longint_type, 4);
  keep(block({constant, plain, temp_delete(constant), temp_delete(plain)}));
  // All parameters carry the same name "P", so the predicates can tell them apart just by their
  // passing mode and options. That is why the self row depends on vo_is_self, and being passed by
  // value it is not read-only.
  auto parameter = [&](tvarspez spez, tvaroptions options) {
    return load_of(symbol(create<tparavarsym>(shortstring("P"), 1, spez, longint_type, options)));
  };
  struct tcase {
    const char* what;
    tnode* node;
    bool read_only;
    bool self;
  };
  const tcase cases[] = {
      {"constant", ord(1, longint_type), true, false},
      {"const temp", temp_ref(constant), true, false},
      {"temp", temp_ref(plain), false, false},
      {"const parameter", parameter(vs_const, {}), true, false},
      {"constref parameter", parameter(vs_constref, {}), true, false},
      {"value parameter", parameter(vs_value, {}), false, false},
      {"self parameter", parameter(vs_value, {vo_is_self}), false, true},
      {"local", local_load("L"), false, false},
  };
  for (const tcase& c : cases) {
    keep(c.node);
    EXPECT_EQ(node_is_read_only_value(c.node), c.read_only) << c.what;
    EXPECT_EQ(node_is_self_parameter_load(c.node), c.self) << c.what;
  }
}

TEST_F(Nutils, ShortCircuitBooleansAndNodeReplacement) {
  tnode*& both = keep(shape(andn));
  both->localswitches.include(cs_full_boolean_eval);
  EXPECT_FALSE(is_short_circuit_and_or(both));
  // The node's own flag wins over the switch for full evaluation, which is still on here. The orn
  // below has no such flag set by the test and qualifies because the switch is off.
  both->flags.include(nf_short_bool);
  EXPECT_TRUE(is_short_circuit_and_or(both));
  tnode*& either = keep(shape(orn));
  either->localswitches.exclude(cs_full_boolean_eval);
  EXPECT_TRUE(is_short_circuit_and_or(either));
  tnode*& other = keep(shape(addn));
  EXPECT_FALSE(is_short_circuit_and_or(other));

  tnode* source = ord(2, longint_type);
  tnode*& slot = keep(ord(1, longint_type));
  // The replacement takes over the source node and clears the caller's pointer, so it cannot be
  // released twice. The slot is the reference returned by keep, so the kept tree is the new node
  // afterwards.
  replace_node_by(slot, source);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(normalised_dump(slot), "ordconstn 2");
}

// ---------------------------------------------------------------------------
// Builders of method-table loads and access paths

// Places every value in a register; the helper calls of the object checks
// need their parameters placed.
class tbuilderparamanager : public tparamanager {
  QXC_CLASS(tbuilderparamanager, tparamanager)

 public:
  std::int64_t compute_parameter_locations(tabstractprocdef*, tcallercallee) override { return 0; }
  // Anything but a plain value parameter counts as passed by address, whatever its type or calling
  // convention.
  bool passes_by_address(tvarspez spez, tdef*, tproccalloption) override { return spez != vs_value; }
  bool returns_result_in_hidden_parameter(tdef*, tabstractprocdef*) override { return false; }
  void compute_result_location(tabstractprocdef*, tcallercallee, tdef*, TCGPara&) override {}
  std::int64_t compute_varargs_locations(tabstractprocdef*, tvarargsparalist*) override { return 0; }
};

// Runs the builders with global state replaced: the parameter manager, the scanner-state hook and
// the check switches. A test that needs a check turns it on itself.
class NodeBuilders : public RoutineBodyFixture {
 protected:
  void SetUp() override {
    RoutineBodyFixture::SetUp();
    saved_manager_ = paramanager;
    paramanager = &manager_;
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    test_module->unit_map.resize(3);
    current_settings.local_switches.exclude(cs_check_range);
    current_settings.local_switches.exclude(cs_check_object);
  }
  // The globals are reset before the base teardown. The manager is a member of the fixture, so a
  // global pointer left on it would dangle once the test object is gone.
  void TearDown() override {
    lookup_scanner_state = nullptr;
    paramanager = saved_manager_;
    RoutineBodyFixture::TearDown();
  }

  // A type of the test unit under its name; `registered` when making it
  // put it into the unit's table already.
  template <class T>
  T* declared(T* def, const char* name, bool registered = false) {
    // A definition that its constructor has already entered must not be added a second time;
    // callers pass true for records made through crecorddef.
    if (!registered) test_module->interface_symtable->add_definition(def);
    test_module->interface_symtable->insert_symbol(ttypesymclass->construct(shortstring(name), def), false);
    return def;
  }

  // An object type of the kind with its method-table layout record, as the
  // declaration of a type with virtual methods leaves it.
  tobjectdef* with_vmt(tobjecttyp kind, const char* name) {
    tobjectdef* def = declared(tobjectdef::construct(kind, shortstring(name), nullptr, false), name);
    def->insert_vmt_field();
    auto* table = create<trecordsymtable>("vmt", current_settings.record_packing, 1, 1);
    trecorddef* layout = crecorddef->construct(shortstring("vmt"), table);
    layout->append_field(shortstring("SIZE"), native_sint_type);
    // The layout's symbol name is built from the type's mangled name, so the layout belongs to
    // this one type. The expected trees show a pointer to it as ^<record type>.
    const std::string layout_name = "$vmtdef$" + def->mangling_type_name().str();
    declared(layout, layout_name.c_str(), true);
    return def;
  }

  // Hands the tree to the fixture before dumping it, so callers need not release it even when the
  // comparison fails.
  std::string built(tnode* tree) {
    tnode*& slot = keep(tree);
    return normalised_dump(slot);
  }

 private:
  tbuilderparamanager manager_;
  tparamanager* saved_manager_ = nullptr;
};

TEST_F(NodeBuilders, WithoutChecksTheMethodTableIsAPlainConversion) {
  tobjectdef* base = with_vmt(odt_class, "TBase");
  tlocalvarsym* o = local("o", base);
  tlocalvarsym* c = local("c", new tclassrefdef(base));
  struct tcase {
    const char* what;
    tlocalvarsym* variable;
    const char* tree;
  };
  // An instance has to be read through its hidden field to reach the table, whereas a class
  // reference already holds the table's address and just changes type.
  const tcase cases[] = {
      {"an instance reads its hidden field", o, "typeconvn:^<record type>(subscriptn:^untyped $hidden_vptr$TBASE(loadn:TBase o))"},
      {"a class reference is the table", c, "typeconvn:^<record type>(loadn:Class Of TBase c)"},
  };
  for (const tcase& t : cases) {
    testing_symtable::shown_messages.clear();
    EXPECT_EQ(built(make_checked_vmt_load(load(t.variable))), t.tree) << t.what;
    EXPECT_EQ(shown_message_numbers(), "") << t.what;
  }
}

TEST_F(NodeBuilders, ObjectChecksTestTheInstanceAndTheTable) {
  tobjectdef* base = with_vmt(odt_class, "TBase");
  tlocalvarsym* o = local("o", base);
  struct tcase {
    const char* what;
    tlocalswitch check;
    const char* call;  // the chain's head is the last argument
  };
  // Both checks work on a temp that holds the table pointer. The extended helper receives the
  // class's own table as well; as the chain is reversed, the object's table is its first argument
  // and the class's table its second.
  const tcase cases[] = {
      {"range checks", cs_check_range,
       "calln:untyped kzr_check_object(callparan:^untyped(typeconvn:^untyped(temprefn:^<record type>)))"},
      {"object checks compare with the class", cs_check_object,
       "calln:untyped kzr_check_object_ext(callparan:^untyped(typeconvn:^untyped(loadvmtaddrn:Class Of TBase("
       "typen:TBase)), callparan:^untyped(typeconvn:^untyped(temprefn:^<record type>))))"},
  };
  for (const tcase& t : cases) {
    // Both switches are cleared in each round, since the one set by the previous row would
    // otherwise still be on and change the tree.
    current_settings.local_switches.exclude(cs_check_range);
    current_settings.local_switches.exclude(cs_check_object);
    current_settings.local_switches.include(t.check);
    const std::string tree = built(make_checked_vmt_load(load(o)));
    // Searching backwards from position 0 can match just at the start, so this is a prefix test:
    // with checks on, the result is a block that yields the table pointer.
    EXPECT_EQ(tree.rfind("blockn:^<record type>(", 0), 0u) << t.what << ": " << tree;
    // A nil instance is reported before its table is read.
    EXPECT_NE(tree.find("ifn:untyped(equaln:Boolean(typeconvn:^Char(typeconvn:^untyped(temprefn:TBase)), niln:^Char),"
                        " calln:untyped kzr_objecterror)"),
              std::string::npos)
        << t.what << ": " << tree;
    EXPECT_NE(tree.find(t.call), std::string::npos) << t.what << ": " << tree;
    EXPECT_EQ(shown_message_numbers(), "") << t.what;
  }
}

TEST_F(NodeBuilders, InterfacesAreNeverCheckedAndOtherTypesHaveNoTable) {
  // The switch is on, yet the tree must start with the bare conversion seen without checks, not
  // with a block.
  current_settings.local_switches.include(cs_check_object);
  tobjectdef* thing = with_vmt(odt_interfacecom, "IThing");
  const std::string tree = built(make_checked_vmt_load(load(local("i", thing))));
  EXPECT_EQ(tree.rfind("typeconvn:^<record type>(", 0), 0u) << tree;

  tnode*& plain = keep(load(local("n", longint_type)));
  EXPECT_THROW(make_checked_vmt_load(plain), ECompilerAbort);
  EXPECT_EQ(testing_symtable::internal_errors, std::vector<std::int32_t>{2015052701});
}

TEST_F(NodeBuilders, AccessPathsGoFromNodesToListsAndBack) {
  auto* table = create<trecordsymtable>("R", current_settings.record_packing, 1, 1);
  trecorddef* record = declared(crecorddef->construct(shortstring("R"), table), "R", true);
  record->append_field(shortstring("A"), longint_type);
  // The field is fetched from the table by name because the field access below needs the symbol
  // itself.
  auto* field = static_cast<tfieldvarsym*>(table->find_plain(shortstring("A")));
  tarraydef* array = carraydef->construct(0, 3, longint_type);
  array->assign_element_def(record);
  tlocalvarsym* v = local("v", array);

  // v[2].a, then its conversion to Cardinal.
  tnode* path = typeconvnode_class->create_explicit_conversion(
      subscriptnode_class->create_field_access(field, vecnode_class->create_index(load(v), ord(2, longint_type))),
      ulong_type);
  tnode*& slot = keep(path);
  // The path is typed before it is turned into a list, as the rebuilt tree is before it is dumped,
  // so both dumps compare typed trees.
  check_types_in_place(slot);
  tpropaccesslist* list = node_to_property_access_list(slot);
  std::string kinds;
  for (tpropaccesslistitem* item = list->first; item != nullptr; item = item->next)
    kinds += std::to_string(static_cast<int>(item->kind)) + ";";
  // The list runs from the variable outwards, opposite to the tree: the conversion is the root
  // node but the last item, and the load is the innermost node but the first item.
  EXPECT_EQ(kinds, std::to_string(sl_load) + ";" + std::to_string(sl_vec) + ";" + std::to_string(sl_subscript) + ";" +
                       std::to_string(sl_typeconv) + ";");
  EXPECT_EQ(list->first->next->value.svalue, 2);

  // The list read back gives the same tree.
  tnode* rebuilt = nullptr;
  // No starting node is needed, as the list's first item is a load that supplies it.
  property_access_list_to_node(rebuilt, nullptr, list);
  tnode*& rebuilt_slot = keep(rebuilt);
  check_types_in_place(rebuilt_slot);
  EXPECT_EQ(normalised_dump(rebuilt_slot), normalised_dump(slot));
  delete list;

  // An index that is not constant cannot be kept in a path.
  testing_symtable::shown_messages.clear();
  error_already_reported = false;
  tnode*& variable_index = keep(vecnode_class->create_index(load(v), load(local("k", longint_type))));
  check_types_in_place(variable_index);
  // Even a refused index gives back a list: after the message it ends in an index item with value
  // 0. The caller therefore still owns a list to delete and has to learn of the failure from the
  // message.
  tpropaccesslist* refused = node_to_property_access_list(variable_index);
  EXPECT_EQ(shown_message_numbers(), "3203;");
  EXPECT_EQ(refused->last->kind, sl_vec);
  EXPECT_EQ(refused->last->value.svalue, 0);
  delete refused;

  tnode*& other = keep(ord(1, longint_type));
  // A constant cannot begin an access path, so the call aborts with an internal error. The delete
  // would matter just if a list came back after all.
  EXPECT_THROW(delete node_to_property_access_list(other), ECompilerAbort);
  EXPECT_EQ(testing_symtable::internal_errors, std::vector<std::int32_t>{200310282});
}

TEST_F(NodeBuilders, AStaticMemberIsReachedThroughItsHiddenPath) {
  tobjectdef* cls = declared(tobjectdef::construct(odt_class, shortstring("TCounter"), nullptr, false), "TCounter");
  // The storage the declaration made for the class variable, and the hidden
  // symbol whose path leads to it.
  auto* storage = create<tstaticvarsym>(shortstring("COUNTERSTORAGE"), vs_value, longint_type, tvaroptions{});
  test_module->interface_symtable->insert_symbol(storage, false);
  auto* member = tfieldvarsymclass->construct(shortstring("COUNT"), vs_value, longint_type, tvaroptions{});
  member->options.include(sp_static);
  cls->member_table->insert_symbol(member, true);
  auto* path = new tpropaccesslist();
  path->append_entry(sl_load, storage);
  // Nothing here links the member to this symbol except the name: the class name in lower case, an
  // underscore and the member's name.
  cls->member_table->insert_symbol(
      tabsolutevarsym::construct_with_reference(shortstring("$tcounter_COUNT"), longint_type, path), true);

  tnode* node = load(local("instance", cls));
  // On success the node passed in is replaced through the reference, so it is handed to keep
  // afterwards and not before. The dump shows that the load of the instance is gone and the
  // storage is loaded directly.
  ASSERT_TRUE(handle_static_property_access(member, node));
  tnode*& slot = keep(node);
  check_types_in_place(slot);
  EXPECT_EQ(normalised_dump(slot), "loadn:LongInt COUNTERSTORAGE");

  // A member that is not static is left alone.
  auto* plain = tfieldvarsymclass->construct(shortstring("PLAIN"), vs_value, longint_type, tvaroptions{});
  cls->member_table->insert_symbol(plain, true);
  tnode*& untouched = keep(load(local("other", cls)));
  // Comparing addresses shows that the very same node stays in place, not an equal copy.
  tnode* before = untouched;
  EXPECT_FALSE(handle_static_property_access(plain, untouched));
  EXPECT_EQ(untouched, before);
}

}  // namespace
