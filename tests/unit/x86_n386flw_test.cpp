// The Win32 registration records of try..finally and try..except as
// lists: the handler named in each record, the routes of exit out of a
// protected block and the filter table of the on-clauses.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "cpu/x86/cgcpu.h"
#include "cpu/x86/cpupara.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/n386flw.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "ncg/pass_2.h"
#include "nodes/nbas.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"
#include "targets/targetdescwindows.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

// A statement that leaves the routine: a jump to the exit label.
class n386flwtest_exit_node : public tnothingnode {
  QXC_NODE_CLASS(n386flwtest_exit_node, tnothingnode)
  n386flwtest_exit_node() = default;
  explicit n386flwtest_exit_node(tnode_empty_tag e) : tnothingnode(e) {}
  void generate_code() override {
    // The statement has no value, so its location is void and nothing may read a result from it.
    clear_location(location, LOC_VOID, OS_NO);
    // Records that this block leaves through exit. The tests read the flag back after the whole
    // statement has been generated.
    active_flow_control.include(fc_exit);
    // The label is taken from the current routine at the time code is generated, not when the node
    // is built, so this jump goes wherever exit_label points while the protected block is being
    // compiled.
    current_cg->jump_always(current_asmdata->current_list, current_procinfo->exit_label);
  }
};

// A statement without code. It fills the blocks of a try statement when only the code of the
// surrounding frame matters to the test.
class n386flwtest_empty_node : public tnothingnode {
  QXC_NODE_CLASS(n386flwtest_empty_node, tnothingnode)
  n386flwtest_empty_node() = default;
  explicit n386flwtest_empty_node(tnode_empty_tag e) : tnothingnode(e) {}
  void generate_code() override { clear_location(location, LOC_VOID, OS_NO); }
};

class X86TryFrames : public qxc_test::X86WriterFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first, because the label made further down needs its current_asmdata.
    X86WriterFixture::SetUp();
    saved_target_ = target_system;
    saved_procinfo_ = current_procinfo;
    saved_cg_ = current_cg;
    saved_flow_ = active_flow_control;
    saved_manager_ = paramanager;
    manager_ = create<tcpuparamanager>();
    paramanager = manager_;
    routine = create<tcpuprocinfo>(nullptr);
    routine->frame_pointer = NR_EBP;
    // The exit node jumps to this label, so it must exist before any node generates code.
    current_asmdata->create_jump_label(routine->exit_label);
    current_procinfo = routine;
    cg = create<tcg386>();
    current_cg = cg;
    cg->set_up_register_allocators();
    reset_pass_2_state();
  }
  void TearDown() override {
    // A test that has deleted its node has also set the pointer to null, and deleting null does
    // nothing.
    delete node;
    // The allocators belong to cg, so they are torn down while it still exists.
    cg->tear_down_register_allocators();
    free_object(cg);
    current_cg = saved_cg_;
    current_procinfo = saved_procinfo_;
    delete routine->data;
    // Cleared before the routine is freed, so that the routine holds no pointer to the deleted
    // list.
    routine->data = nullptr;
    free_object(routine);
    target_system = saved_target_;
    paramanager = saved_manager_;
    free_object(manager_);
    active_flow_control = saved_flow_;
    current_except_end_label = nullptr;
    X86WriterFixture::TearDown();
  }

  // Replaces the whole target description. TearDown puts the saved copy back, so a test can call
  // this without undoing it.
  void use_win32() { target_system = system_i386_Win32_info; }

  // Generates the code of one statement and returns the assembler text of the current list. The
  // fixture takes over the node and deletes it in TearDown. The flow control starts empty, so
  // flags found afterwards come from this statement.
  std::string code_of(tnode* n) {
    node = n;
    active_flow_control = tflowcontrol{};
    n->generate_code();
    return lines_of_list(*current_asmdata->current_list);
  }

  tcpuprocinfo* routine = nullptr;
  tcg386* cg = nullptr;
  tnode* node = nullptr;

 private:
  tsysteminfo saved_target_;
  tprocinfo* saved_procinfo_ = nullptr;
  tcg* saved_cg_ = nullptr;
  tflowcontrol saved_flow_;
  tparamanager* saved_manager_ = nullptr;
  tcpuparamanager* manager_ = nullptr;
};

TEST_F(X86TryFrames, TryFinallyLeavesThroughTheLibraryOnlyWhenItExits) {
  use_win32();
  struct tcase {
    const char* name;
    bool exits;
    bool implicit;
    bool leaves;  // through "_KZR_leave"
  };
  // An implicit frame's exit lands on its own finally label, which pops
  // the record and runs the finally code before the routine's exit.
  for (const tcase& c : {tcase{"with exit", true, false, true}, tcase{"without exit", false, false, false},
                         tcase{"implicit frame left by exit", true, true, false}}) {
    SCOPED_TRACE(c.name);
    tnode* protected_block = c.exits ? static_cast<tnode*>(new n386flwtest_exit_node())
                                     : static_cast<tnode*>(new n386flwtest_empty_node());
    const std::string text =
        code_of(new ti386tryfinallynode(protected_block, new n386flwtest_empty_node(), c.implicit));
    EXPECT_NE(text.find("__KZR_finally_handler"), std::string::npos) << text;
    EXPECT_NE(text.find("%fs:"), std::string::npos) << text;
    // Only an explicit frame left by exit calls the library: of the three cases just the first,
    // with exits true and implicit false, expects the name.
    EXPECT_EQ(text.find("_KZR_leave") != std::string::npos, c.leaves) << text;
    // One pop of the record: after the protected code, at the finally label.
    ASSERT_NE(text.find("$12,%esp"), std::string::npos) << text;
    // The first and the last match are at the same position, so the record is popped exactly once.
    EXPECT_EQ(text.find("$12,%esp"), text.rfind("$12,%esp")) << text;
    // The exit stays visible outside the statement, also for the implicit frame, so that enclosing
    // code still learns of it.
    EXPECT_TRUE(active_flow_control.contains(fc_exit) == c.exits);
    // code_of overwrites the pointer in the next round, so this round's node is deleted here. The
    // null keeps TearDown from deleting the last one twice.
    delete node;
    node = nullptr;
  }
}

TEST_F(X86TryFrames, TryExceptWithoutClausesNamesTheExceptHandlerAndNoTable) {
  use_win32();
  const std::string text =
      code_of(new ti386tryexceptnode(new n386flwtest_empty_node(), nullptr, new n386flwtest_empty_node()));
  EXPECT_NE(text.find("__KZR_except_handler"), std::string::npos) << text;
  EXPECT_NE(text.find("KZR_DONEEXCEPTION"), std::string::npos) << text;
  // Without on-clauses there is nothing to filter, so no table goes into the routine's data.
  EXPECT_TRUE(routine->data->is_empty());
}

// Two on-clauses and an else part: the count, two class and label pairs,
// then -1 and the else label.
TEST_F(X86TryFrames, FilterTableCountsTheClausesAndTheElsePart) {
  use_win32();
  auto* unit = create<tglobalsymtable>("Main", 1);
  auto* cls = create<tobjectdef>(odt_class, shortstring("EFOO"), nullptr, false);
  // The definition is added only if its constructor gave it no owner. Either way the unit is its
  // owner afterwards.
  if (cls->owner == nullptr) unit->add_definition(cls);
  cls->owner = unit;
  cls->object_options.include(oo_has_vmt);
  // The clauses form a chain in which each node takes its successor, so the last clause is built
  // first.
  auto* second = new ti386onnode(nullptr, new n386flwtest_empty_node());
  auto* first = new ti386onnode(second, new n386flwtest_empty_node());
  // Both clauses catch the same class, so entries 1 and 3 of the table must name the same symbol.
  first->excepttype = cls;
  second->excepttype = cls;
  const std::string text =
      code_of(new ti386tryexceptnode(new n386flwtest_empty_node(), first, new n386flwtest_empty_node()));
  EXPECT_NE(text.find("__KZR_on_handler"), std::string::npos) << text;
  // With on-clauses the record names the on-handler in place of the except handler, not in
  // addition to it.
  EXPECT_EQ(text.find("__KZR_except_handler"), std::string::npos) << text;

  std::vector<tai_const*> items;
  bool section = false;
  for (TLinkedListItem* item = routine->data->first; item != nullptr; item = item->next) {
    // Each section item overwrites the flag, so it is the last section in the list that has to be
    // read-only data.
    if (static_cast<TObject*>(item)->is_a(tai_section::static_class()))
      section = static_cast<tai_section*>(item)->section_type == sec_rodata;
    if (static_cast<TObject*>(item)->is_a(tai_const::static_class())) items.push_back(static_cast<tai_const*>(item));
  }
  EXPECT_TRUE(section);
  // One count, two pairs for the clauses and one pair for the else part make 1 + 4 + 2 = 7
  // constants. The assertion stops the test here, as the indices below rely on it.
  ASSERT_EQ(items.size(), 7u);
  // The else part counts as an entry: two clauses and one else give 3.
  EXPECT_EQ(items[0]->value, 3);
  // A pair starts at index 1 and at index 3: the class comes first and its label follows at 2 and
  // 4.
  for (int i : {1, 3}) {
    ASSERT_NE(items[i]->symbol, nullptr);
    EXPECT_EQ(items[i]->symbol->name_text().str(), cls->vmt_assembler_name().str());
    EXPECT_NE(items[i + 1]->symbol, nullptr);
  }
  EXPECT_EQ(items[5]->value, -1);
  // The else entry holds the plain number -1 where a clause has a class symbol. Its label follows
  // at index 6.
  EXPECT_EQ(items[5]->symbol, nullptr);
  // Every clause ends the exception and leaves for the end label.
  std::size_t done = 0;
  for (std::size_t at = text.find("KZR_DONEEXCEPTION"); at != std::string::npos;
       at = text.find("KZR_DONEEXCEPTION", at + 1))
    ++done;
  // Two clauses and the else part each call it once, which gives three.
  EXPECT_EQ(done, 3u) << text;
  free_object(unit);
}

}  // namespace
}  // namespace qxc

#endif
