// The code-generation drivers and the basic nodes on the test machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/msgidx.h"
#include "hlcg_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/pass_2.h"
#include "nodes/nbas.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestinstruction;
using testing_hlcg::error_of;

// A statement whose code generation does what the test tells it: report a
// failure, or act as an exit statement does on the flow-control state.
class ncgbas_probe_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgbas_probe_node, tcgnothingnode)

  ncgbas_probe_node() = default;
  explicit ncgbas_probe_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // The state is recorded before the probe changes it, so failed_on_entry tells what the driver
  // left behind and never the failure this same node reports on its last line.
  void generate_code() override {
    tcgnothingnode::generate_code();
    ++runs;
    failed_on_entry = code_generation_failed;
    switches_seen = current_settings.local_switches;
    if (acts_as_exit) {
      // A block with its own exit label swaps the label only while its body runs, so this copy is
      // the one trace a test can compare after generation has finished.
      exit_label_seen = current_procinfo->exit_label;
      active_flow_control.include(fc_exit);
      // Inside such a block fc_no_direct_exit is set, and the exit is then also a jump to a label
      // within the routine. Outside it only fc_exit is recorded.
      if (active_flow_control.contains(fc_no_direct_exit)) active_flow_control.include(fc_gotolabel);
    }
    if (fails) code_generation_failed = true;
  }

  // A test sets these two before generation; the members after them are written by generate_code
  // and read back by the test.
  bool fails = false;
  bool acts_as_exit = false;
  int runs = 0;
  bool failed_on_entry = false;
  tlocalswitches switches_seen;
  TAsmLabel* exit_label_seen = nullptr;
};

// Swaps the code-generating node classes into the global class variables for one test and puts the
// earlier ones back afterwards. It also owns the trees the tests build and remembers the assembler
// data's own list, because tests redirect current_list to a list that lives only as long as their
// session.
class NcgBasTest : public testing_hlcg::HlCgFixture {
 protected:
  void SetUp() override {
    HlCgFixture::SetUp();
    // The saving must come before ncgbas_initialisation, which replaces these variables. The class
    // types differ, so they are kept as untyped pointers, and their position here is the only
    // record of which is which.
    saved_classes = {nothingnode_class, asmnode_class, statementnode_class, blocknode_class};
    saved_temp_classes = {tempcreatenode_class, temprefnode_class, tempdeletenode_class};
    ncgbas_initialisation();
    // The pass state is global, so flags left by an earlier test, such as code_generation_failed
    // or fc_exit, would otherwise leak into this one.
    reset_pass_2_state();
    own_list = current_asmdata->current_list;
  }
  void TearDown() override {
    // The trees go first, while the fixture's environment still stands; the base TearDown runs
    // last.
    for (tnode* node : nodes) delete node;
    // Each index must match the order of the initialiser lists in SetUp. A cast from an untyped
    // pointer is not checked, so a changed order would compile and restore the wrong class.
    nothingnode_class = static_cast<const tnothingnode_class*>(saved_classes[0]);
    asmnode_class = static_cast<const tasmnode_class*>(saved_classes[1]);
    statementnode_class = static_cast<const tstatementnode_class*>(saved_classes[2]);
    blocknode_class = static_cast<const tblocknode_class*>(saved_classes[3]);
    tempcreatenode_class = static_cast<const ttempcreatenode_class*>(saved_temp_classes[0]);
    temprefnode_class = static_cast<const ttemprefnode_class*>(saved_temp_classes[1]);
    tempdeletenode_class = static_cast<const ttempdeletenode_class*>(saved_temp_classes[2]);
    reset_pass_2_state();
    // The session of the test body is already destroyed here, so current_list may point into a
    // dead object. It is reset before the base TearDown can use it.
    current_asmdata->current_list = own_list;
    HlCgFixture::TearDown();
  }
  // The result belongs to the caller, who hands it to keep_tree either directly or as part of a
  // larger tree.
  ncgbas_probe_node* probe() { return new ncgbas_probe_node(); }
  // A statement list of the statements, kept for freeing when `keep_tree`.
  tnode* statements(const std::vector<tnode*>& list) {
    tnode* next = nullptr;
    // Each statement is created with its successor, so the chain is built from the back: {a, b, c}
    // makes c with nullptr, then b before c, then a before b, and a's statement is returned. An
    // empty list gives nullptr.
    for (auto it = list.rbegin(); it != list.rend(); ++it) next = statementnode_class->create_statement(*it, next);
    return next;
  }
  // Returns its argument so that it can wrap a creation call. Only the root of a tree is
  // registered, and only once, since TearDown deletes every entry.
  tnode* keep_tree(tnode* node) {
    nodes.push_back(node);
    return node;
  }

  std::vector<const void*> saved_classes;
  std::vector<const void*> saved_temp_classes;
  std::vector<tnode*> nodes;
  TAsmList* own_list = nullptr;  // the assembler data's, which it frees
};

// ---------------------------------------------------------------------------
// The drivers

TEST_F(NcgBasTest, TheClassVariablesMakeCodeGeneratingNodes) {
  ttestcgsession session;
  tnode* made[] = {nothingnode_class->create_nothing(), statementnode_class->create_statement(nullptr, nullptr),
                   blocknode_class->create_block(nullptr), asmnode_class->create_asm(TAsmList::create_list()),
                   asmnode_class->create_position_marker()};
  for (tnode* node : made) keep_tree(node);
  EXPECT_TRUE(made[0]->is_a(tcgnothingnode::static_class()));
  EXPECT_TRUE(made[1]->is_a(tcgstatementnode::static_class()));
  EXPECT_TRUE(made[2]->is_a(tcgblocknode::static_class()));
  EXPECT_TRUE(made[3]->is_a(tcgasmnode::static_class()));
  EXPECT_TRUE(made[4]->is_a(tcgasmnode::static_class()));
  // A position marker and an assembler block share one class, so this flag is what tells them
  // apart.
  EXPECT_TRUE(made[4]->flags.contains(nf_get_asm_position));
  auto* temp = tempcreatenode_class->create_temp(u32, 4, tt_normal, false);
  auto* with_value = tempcreatenode_class->create_temp_for_node(u32, 4, tt_normal, false, nullptr);
  tnode* temps[] = {temp, with_value, temprefnode_class->create_temp_ref(temp),
                    tempdeletenode_class->create_temp_delete(with_value), tempdeletenode_class->create_temp_delete(temp)};
  for (tnode* node : temps) keep_tree(node);
  EXPECT_TRUE(temps[0]->is_a(tcgtempcreatenode::static_class()));
  EXPECT_TRUE(temps[1]->is_a(tcgtempcreatenode::static_class()));
  EXPECT_TRUE(temps[2]->is_a(tcgtemprefnode::static_class()));
  EXPECT_TRUE(temps[3]->is_a(tcgtempdeletenode::static_class()));
}

TEST_F(NcgBasTest, AFailureMarksTheNodeAndReachesEveryParent) {
  ttestcgsession session;
  // Generated code goes to current_list. Pointing it at the session's list starts the test with an
  // empty list, which generate_tree_code demands, and lets a test inspect the result.
  current_asmdata->current_list = &session.list;
  ncgbas_probe_node* first = probe();
  ncgbas_probe_node* failing = probe();
  ncgbas_probe_node* after = probe();
  failing->fails = true;
  tnode* body = keep_tree(blocknode_class->create_block(statements({first, failing, after})));
  // True means that something failed. The failure does not stop the walk: the third statement is
  // still generated, as its run count shows below.
  EXPECT_TRUE(generate_tree_code(body));
  EXPECT_TRUE(failing->flags.contains(nf_error));
  EXPECT_TRUE(body->flags.contains(nf_error));
  // The mark travels from the failing node up to its parents, not sideways to the siblings before
  // or after it.
  EXPECT_FALSE(first->flags.contains(nf_error));
  EXPECT_FALSE(after->flags.contains(nf_error));
  // Each node starts clear, whatever its elder siblings did.
  EXPECT_FALSE(after->failed_on_entry);
  EXPECT_EQ(after->runs, 1);

  // A node already marked is skipped and still counts as failed.
  code_generation_failed = false;
  // The global flag was cleared by hand just above, so only this call can set it again. The run
  // count staying at 1 shows that the node's own code was not entered a second time.
  generate_node_code(failing);
  EXPECT_EQ(failing->runs, 1);
  EXPECT_TRUE(code_generation_failed);
}

TEST_F(NcgBasTest, EachNodeRunsUnderItsOwnLocalSwitchesAndTheOldOnesComeBack) {
  ttestcgsession session;
  current_asmdata->current_list = &session.list;
  // The switch is taken out of the global settings first, so the probe can see it only if the
  // driver installed the node's own set.
  current_settings.local_switches.exclude(cs_check_range);
  const tlocalswitches before = current_settings.local_switches;
  ncgbas_probe_node* node = probe();
  keep_tree(node);
  // Starting from a copy of the global set leaves exactly one switch different.
  node->localswitches = before;
  node->localswitches.include(cs_check_range);
  generate_node_code(node);
  EXPECT_TRUE(node->switches_seen.contains(cs_check_range));
  EXPECT_TRUE(current_settings.local_switches == before);
}

TEST_F(NcgBasTest, TheDriversRefuseNilAndANonEmptyList) {
  ttestcgsession session;
  current_asmdata->current_list = &session.list;
  EXPECT_EQ(error_of([] { generate_node_code(nullptr); }), 200208221);
  // One item of any kind makes the list non-empty. Only generate_tree_code minds that;
  // generate_node_code is called on lists that already hold items in the tests below.
  session.list.append_item(tai_directive::create_with_text(asd_cpu, "ARMV8"));
  tnode* body = keep_tree(probe());
  EXPECT_EQ(error_of([&] { generate_tree_code(body); }), 200405201);
}

// ---------------------------------------------------------------------------
// Blocks with their own exit label

TEST_F(NcgBasTest, ABlockWithItsOwnExitLabelSwapsItAndTurnsAnExitIntoAGoto) {
  ttestcgsession session;
  current_asmdata->current_list = &session.list;
  TAsmLabel* routine_exit = nullptr;
  current_asmdata->create_jump_label(routine_exit);
  current_procinfo->exit_label = routine_exit;
  ncgbas_probe_node* exit_statement = probe();
  exit_statement->acts_as_exit = true;
  tnode* block = keep_tree(blocknode_class->create_block(statements({exit_statement})));
  block->flags.include(nf_block_with_exit);
  // This flag is set before the block runs and must survive it, which shows that the block merges
  // its result with the outer state instead of overwriting it.
  active_flow_control.include(fc_inflowcontrol);
  EXPECT_FALSE(generate_tree_code(block));

  // The body saw a label the block made for itself, and the routine's label is back in place once
  // the block is done.
  EXPECT_NE(exit_statement->exit_label_seen, routine_exit);
  EXPECT_EQ(current_procinfo->exit_label, routine_exit);
  // Seen from outside, the exit only leaves the block, so fc_exit must not escape; fc_gotolabel
  // stays to report the jump.
  EXPECT_FALSE(active_flow_control.contains(fc_exit));
  EXPECT_FALSE(active_flow_control.contains(fc_no_direct_exit));
  EXPECT_TRUE(active_flow_control.contains(fc_gotolabel));
  EXPECT_TRUE(active_flow_control.contains(fc_inflowcontrol));
  // The block's label has to stand after the body so that the exit lands behind it. The cast gives
  // nullptr for any other kind of item, and the assertion then prints the list.
  auto* label = dynamic_cast<tai_label*>(session.list.last);
  ASSERT_NE(label, nullptr) << list_text(session.list);
  EXPECT_EQ(label->label, exit_statement->exit_label_seen);

  // Without the flag the exit goes to the routine's own label.
  session.list.free_all_items();
  // Without this reset fc_gotolabel from the first half would still be set, and the last
  // expectation would fail for the wrong reason.
  reset_pass_2_state();
  ncgbas_probe_node* plain_exit = probe();
  plain_exit->acts_as_exit = true;
  tnode* plain = keep_tree(blocknode_class->create_block(statements({plain_exit})));
  generate_tree_code(plain);
  EXPECT_EQ(plain_exit->exit_label_seen, routine_exit);
  EXPECT_TRUE(active_flow_control.contains(fc_exit));
  EXPECT_FALSE(active_flow_control.contains(fc_gotolabel));
}

// ---------------------------------------------------------------------------
// Temporaries

TEST_F(NcgBasTest, ATempInAPlainRegisterCanBeReadOnceOnly) {
  ttestcgsession session;
  current_asmdata->current_list = &session.list;
  // The last argument allows a register. With true the temporary lands in LOC_REGISTER, with
  // false, as in the next test, in memory.
  auto* temp = tempcreatenode_class->create_temp(u32, 4, tt_normal, true);
  tnode* first = keep_tree(temprefnode_class->create_temp_ref(temp));
  tnode* second = keep_tree(temprefnode_class->create_temp_ref(temp));
  tnode* deletion = keep_tree(tempdeletenode_class->create_temp_delete(temp));
  keep_tree(temp);
  // The creation node has to run before its references, because it fills in the location they
  // copy.
  generate_node_code(temp);
  EXPECT_EQ(temp->tempinfo->location.kind, LOC_REGISTER);
  generate_node_code(first);
  EXPECT_EQ(first->location.kind, LOC_REGISTER);
  EXPECT_EQ(first->location.register_, temp->tempinfo->location.register_);
  // The first reference has already used up the register's value, so a second one is an internal
  // error and not a silent read.
  EXPECT_EQ(error_of([&] { generate_node_code(second); }), 200108231);
  (void)deletion;
}

TEST_F(NcgBasTest, ATempInMemoryIsReadOftenAndFreedByItsDeletion) {
  ttestcgsession session;
  current_asmdata->current_list = &session.list;
  auto* temp = tempcreatenode_class->create_temp(u32, 4, tt_normal, false);
  keep_tree(temp);
  tnode* refs[] = {keep_tree(temprefnode_class->create_temp_ref(temp)),
                   keep_tree(temprefnode_class->create_temp_ref(temp))};
  tnode* deletion = keep_tree(tempdeletenode_class->create_temp_delete(temp));
  generate_node_code(temp);
  ASSERT_EQ(temp->tempinfo->location.kind, LOC_REFERENCE);
  for (tnode* ref : refs) {
    generate_node_code(ref);
    EXPECT_EQ(ref->location.kind, LOC_REFERENCE);
    EXPECT_TRUE(same_reference(ref->location.reference, temp->tempinfo->location.reference));
  }
  // A copy is taken because the slot's offset is compared again after the deletion has run.
  const treference where = temp->tempinfo->location.reference;
  EXPECT_TRUE(current_tg->is_temp_reference(where));
  generate_node_code(deletion);
  EXPECT_FALSE(temp->tempinfo->flags.contains(ti_valid));
  // The slot is free again: the next temporary of the size reuses it.
  treference next;
  // Same size, alignment and type as the temporary just deleted, so getting the same offset back
  // proves that its slot was released.
  current_tg->allocate_temp(&session.list, 4, 4, tt_normal, next);
  EXPECT_EQ(next.offset, where.offset);
  // A second creation of a valid temp is an inconsistency.
  include_temp_info_flag(temp, ti_valid);
  // The deletion had cleared ti_valid, so the flag is set by hand to imitate a temporary that is
  // still alive.
  EXPECT_EQ(error_of([&] { generate_node_code(temp); }), 200108222);
}

TEST_F(NcgBasTest, APersistentTempReleasedToNormalStaysAndAMovedTempTakesTheNewMemory) {
  ttestcgsession session;
  auto* temp = tempcreatenode_class->create_temp(u32, 4, tt_persistent, false);
  keep_tree(temp);
  tnode* release = keep_tree(tempdeletenode_class->create_release_to_normal(temp));
  generate_node_code(temp);
  const treference first = temp->tempinfo->location.reference;
  generate_node_code(release);
  // The release changes only how the slot is treated: the temporary can still be used, but the
  // generator now counts its memory as tt_normal.
  EXPECT_TRUE(temp->tempinfo->flags.contains(ti_valid));
  EXPECT_EQ(current_tg->temp_type(first), tt_normal);

  // The temp moves into another temporary, which takes its type; the old
  // one is free again.
  treference other;
  current_tg->allocate_temp(&session.list, 4, 4, tt_normal, other);
  // The release left both slots normal. Making the temporary persistent again gives the two
  // different types, so the check below can tell that the target was retyped.
  temp->tempinfo->temptype = tt_persistent;
  move_temp_to_reference(temp, other);
  EXPECT_TRUE(same_reference(temp->tempinfo->location.reference, other));
  EXPECT_EQ(current_tg->temp_type(other), tt_persistent);
  treference reused;
  current_tg->allocate_temp(&session.list, 4, 4, tt_normal, reused);
  // While first was still in use, other had to be placed elsewhere; getting first's offset now
  // shows that the move freed the old slot.
  EXPECT_EQ(reused.offset, first.offset);

  exclude_temp_info_flag(temp, ti_valid);
  // Only a valid temporary has a location to move, so without ti_valid the move is refused.
  EXPECT_EQ(error_of([&] { move_temp_to_reference(temp, other); }), 200306081);
}

// ---------------------------------------------------------------------------
// Inline assembler blocks

class NcgAsmTest : public NcgBasTest {
 protected:
  void SetUp() override {
    NcgBasTest::SetUp();
    routine = create<tprocdef>(2, false);
  }
  void TearDown() override {
    free_object(routine);
    NcgBasTest::TearDown();
  }
  // A block `label: op [label]; .quad label`.
  tnode* block_with_label(TAsmLabel*& label) {
    // The label is named in three different ways, by its definition, by a memory operand and by an
    // address constant, so a copy that misses one of them shows up in named_labels. The caller
    // gets the label back for comparison.
    current_asmdata->create_jump_label(label);
    TAsmList* list = TAsmList::create_list();
    list->append_item(tai_label::create_for_label(label));
    auto* instruction = create<ttestinstruction>(testing_cpu::tm_ld);
    treference ref;
    make_symbol_reference(ref, label, 0, 1, tvolatilityset());
    instruction->set_reference_operand(0, ref);
    list->append_item(instruction);
    list->append_item(tai_const::new_symbol_address(label));
    return keep_tree(asmnode_class->create_asm(list));
  }
  // The labels that the items of `list` name, in order.
  static std::vector<TAsmSymbol*> named_labels(const TAsmList& list) {
    std::vector<TAsmSymbol*> out;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
      auto* i = static_cast<tai*>(item);
      if (i->item_kind == ait_label) out.push_back(static_cast<tai_label*>(i)->label);
      // Operand 0 is read as a memory reference without a check, which holds for the instruction
      // block_with_label builds. Directives and register allocation items are passed over.
      if (i->item_kind == ait_instruction) out.push_back(static_cast<tai_cpu_abstract*>(i)->operands[0]->ref->symbol);
      if (i->item_kind == ait_const) out.push_back(static_cast<tai_const*>(i)->symbol);
    }
    return out;
  }
  static std::vector<std::string> directives(const TAsmList& list) {
    std::vector<std::string> out;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
      if (static_cast<tai*>(item)->item_kind == ait_directive)
        out.push_back(static_cast<tai_directive*>(item)->directive_text);
    return out;
  }

  tprocdef* routine = nullptr;
};

TEST_F(NcgAsmTest, AnInlineRoutinesBlockIsCopiedWithFreshLabelsPerExpansion) {
  ttestcgsession session;
  current_asmdata->current_list = &session.list;
  current_procinfo->procdef = routine;
  // This option makes generation copy the block's items instead of moving them, which is what
  // allows the same block to be expanded twice.
  routine->routine_options.include(po_inline);
  current_settings.asm_cpu_type = static_cast<tcputype>(1);  // ARMV8 on AArch64
  TAsmLabel* label = nullptr;
  tnode* block = block_with_label(label);
  std::vector<TAsmSymbol*> seen;
  for (int expansion = 0; expansion < 2; ++expansion) {
    session.list.free_all_items();
    reset_pass_2_state();
    generate_tree_code(block);
    const std::vector<TAsmSymbol*> labels = named_labels(session.list);
    ASSERT_EQ(labels.size(), 3u) << list_text(session.list);
    EXPECT_NE(labels[0], label);
    // Within one expansion all three uses must agree on the new label, or the copied operand and
    // constant would refer to another place than the copied definition.
    EXPECT_EQ(labels[1], labels[0]);
    EXPECT_EQ(labels[2], labels[0]);
    // On the first pass seen is empty; on the second the label must differ from the first
    // expansion's, since both copies could stand in one assembler output.
    for (TAsmSymbol* earlier : seen) EXPECT_NE(labels[0], earlier);
    seen.push_back(labels[0]);
  }
  // The routine's own block is unchanged.
  const std::vector<TAsmSymbol*> own = named_labels(*static_cast<tasmnode*>(block)->asm_list);
  ASSERT_EQ(own.size(), 3u);
  for (TAsmSymbol* symbol : own) EXPECT_EQ(symbol, label);
  const std::vector<std::string> cpu_names = directives(session.list);
  // One directive selects the block's assembler CPU type and a second one returns to the general
  // CPU type, so that later code is not assembled under the block's setting.
  ASSERT_EQ(cpu_names.size(), 2u);
  EXPECT_EQ(cpu_names[0], cpu_type_names[current_settings.asm_cpu_type]);
  // What the type with index 1 is called depends on the target, so the literal name is checked on
  // AArch64 only.
  if (build_cpu == tbuild_cpu::aarch64) {
    EXPECT_EQ(cpu_names[0], "ARMV8");
  }
  EXPECT_EQ(cpu_names[1], cpu_type_names[current_settings.cpu_type]);

}

TEST_F(NcgAsmTest, AnOrdinaryBlockMovesItsItemsAndAPositionMarkerRecordsWhereItStands) {
  ttestcgsession session;
  current_asmdata->current_list = &session.list;
  current_procinfo->procdef = routine;
  TAsmLabel* label = nullptr;
  tnode* body = block_with_label(label);
  auto* block = static_cast<tasmnode*>(body);
  generate_tree_code(body);
  // The items were moved and not copied, so the label in the output is the original one and the
  // block has nothing left to generate again.
  EXPECT_TRUE(block->asm_list->is_empty());
  const std::vector<TAsmSymbol*> labels = named_labels(session.list);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0], label);

  tnode* marker = keep_tree(asmnode_class->create_position_marker());
  // The single-node driver is used because the list already holds the block's items, which
  // generate_tree_code would refuse.
  generate_node_code(marker);
  auto* position = static_cast<tasmnode*>(marker)->position_item;
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position, session.list.last);
  EXPECT_EQ(position->item_kind, ait_marker);
}

TEST_F(NcgAsmTest, ABlockClaimsTheVolatileRegistersUnlessItNamesItsOwn) {
  for (bool names_registers : {false, true}) {
    SCOPED_TRACE(names_registers ? "with a register list" : "without a register list");
    ttestcgsession session;
    current_asmdata->current_list = &session.list;
    current_procinfo->procdef = routine;
    TAsmLabel* label = nullptr;
    tnode* body = block_with_label(label);
    static_cast<tasmnode*>(body)->has_register_list = names_registers ? 1 : 0;
    generate_tree_code(body);
    // Claims before the block's first item, releases after its last.
    int claims = 0, releases = 0;
    // claims_first starts true and can only turn false, so it would also hold with no claims at
    // all; the count is therefore checked to be above zero as well.
    bool in_block = false, claims_first = true, releases_last = true;
    for (TLinkedListItem* item = session.list.first; item != nullptr; item = item->next) {
      auto* i = static_cast<tai*>(item);
      if (i->item_kind == ait_label || i->item_kind == ait_instruction || i->item_kind == ait_const) in_block = true;
      if (i->item_kind != ait_regalloc) continue;
      const TRegAllocType kind = static_cast<tai_regalloc*>(i)->allocation_type;
      if (kind == ra_alloc) {
        ++claims;
        claims_first = claims_first && !in_block;
      } else if (kind == ra_dealloc) {
        ++releases;
        releases_last = releases_last && in_block;
      }
    }
    if (names_registers) {
      // A block that lists its registers speaks for itself, so nothing is claimed on its behalf.
      EXPECT_EQ(claims, 0);
      EXPECT_EQ(releases, 0);
    } else {
      EXPECT_GT(claims, 0) << list_text(session.list);
      EXPECT_EQ(claims, releases);
      EXPECT_TRUE(claims_first);
      EXPECT_TRUE(releases_last);
    }
  }
}

// One operand naming a local, by the local's location.
struct ncgbas_operand_case {
  const char* what;
  TCGLoc kind;
  std::int32_t operand_offset;
  // Asks for the variable's offset as a number instead of its contents. That exists for a variable
  // in memory; for one in a register it brings a message.
  bool get_offset;
  bool force_reference;
  bool function_result;
  // top_local here means that the operand could not be resolved and keeps the form it had before
  // generation.
  toptype expected_type;
  std::int32_t expected_message;  // 0: none
};

TEST_F(NcgAsmTest, ALocalOperandResolvesByTheVariablesLocation) {
  const ncgbas_operand_case cases[] = {
      {"register", LOC_REGISTER, 0, false, false, false, top_reg, 0},
      {"register with an offset", LOC_REGISTER, 8, false, false, false, top_ref, 0},
      {"register forced to memory", LOC_REGISTER, 0, false, true, false, top_ref, 0},
      {"offset of a register", LOC_REGISTER, 0, true, false, false, top_local, 7014},
      {"vector register", LOC_MMREGISTER, 0, false, false, false, top_reg, 0},
      {"vector register in memory", LOC_MMREGISTER, 4, false, false, false, top_local, 7125},
      {"memory", LOC_REFERENCE, 6, false, false, false, top_ref, 0},
      {"offset of memory", LOC_REFERENCE, 6, true, false, false, top_const, 0},
      {"unplaced function result", LOC_INVALID, 0, false, false, true, top_reg, 7116},
  };
  for (const ncgbas_operand_case& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcgsession session;
    current_asmdata->current_list = &session.list;
    current_procinfo->procdef = routine;
    tvaroptions options;
    if (c.function_result) options.include(vo_is_funcret);
    auto* variable = create<tlocalvarsym>("v", vs_value, u64, options);
    // The unplaced function result gets an integer register too, though its operand must not use
    // it; that makes a wrong choice visible in the comparison with r.
    TRegister r = c.kind == LOC_MMREGISTER ? session.cg->new_mm_register(&session.list, OS_M64)
                                           : session.cg->new_integer_register(&session.list, OS_64);
    if (c.kind == LOC_REFERENCE) {
      // The variable sits at frame register - 16 with an alignment of 8. The memory rows add their
      // operand offset to this.
      clear_reference_location(variable->local_loc, LOC_REFERENCE, OS_64, 8, tvolatilityset());
      variable->local_loc.reference.base = testing_cpu::ttestbackend::frame_register();
      variable->local_loc.reference.offset = -16;
    } else {
      clear_location(variable->local_loc, c.kind, c.kind == LOC_MMREGISTER ? OS_M64 : OS_64);
      variable->local_loc.register_ = r;
    }
    auto* instruction = create<ttestinstruction>(testing_cpu::tm_ld);
    instruction->set_local_variable_operand(0, variable, c.operand_offset, 0, 1, c.get_offset, c.force_reference);
    TAsmList* list = TAsmList::create_list();
    list->append_item(instruction);
    tnode* block = keep_tree(asmnode_class->create_asm(list));
    // Messages shown earlier would be counted against this case.
    testing_scanner::shown_messages.clear();
    generate_tree_code(block);
    const std::vector<std::int32_t> numbers = message_numbers();
    if (c.expected_message == 0) {
      EXPECT_TRUE(numbers.empty());
    } else {
      ASSERT_EQ(numbers.size(), 1u);
      EXPECT_EQ(numbers[0], c.expected_message);
    }
    // The routine is not inline, so the block's own instruction is moved into the session's list,
    // and this pointer still names the generated one.
    const toper& operand = *instruction->operands[0];
    EXPECT_EQ(operand.operand_type, c.expected_type);
    if (c.expected_type == top_reg) {
      // With no place assigned, the function result falls back to integer register 0 in full
      // width, next to the message.
      EXPECT_EQ(operand.reg, c.function_result ? make_register(R_INTREGISTER, 0, R_SUBQ) : r);
    }
    if (c.expected_type == top_ref && c.kind == LOC_REFERENCE) {
      // Here -16 + 6 = -10. The alignment falls from 8 to 2, because 2 is the largest power of two
      // that divides both 8 and 6.
      EXPECT_EQ(operand.ref->offset, -16 + c.operand_offset);
      EXPECT_EQ(operand.ref->alignment, 2);  // 8 and an offset of 6
    } else if (c.expected_type == top_ref) {
      // The register is taken as an address: an operand offset of 8 gives base r plus 8, and the
      // forced reference gives base r plus 0.
      EXPECT_EQ(operand.ref->base, r);
      EXPECT_EQ(operand.ref->offset, c.operand_offset);
    }
    if (c.expected_type == top_const) {
      // The same sum as for the memory operand, -16 + 6 = -10, but as an immediate value without
      // the base register.
      EXPECT_EQ(operand.val, -16 + c.operand_offset);
    }
    testing_scanner::shown_messages.clear();
    free_object(variable);
  }
}

}  // namespace
}  // namespace qxc
