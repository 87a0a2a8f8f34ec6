// Tests of jumps between routines, which source cannot declare yet: a goto
// to a label of the enclosing routine and a label defined from a nested
// routine.
#include "parser/parsestatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "modulecompile_fixture.h"
#include "nodes/nflw.h"
#include "nodes/node.h"
#include "parser/psub.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// An outer routine (locals at level 2) with label 7 and a routine nested in
// it (level 3) whose statements are read.
class NestedRoutineJumps : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // Saved before the goto switch is added; the tests change further mode switches, and TearDown
    // undoes them together by restoring the whole record.
    saved_settings_ = current_settings;
    current_settings.module_switches.include(cs_support_goto);
    outer = create<tprocdef>(2, false);
    inner = create<tprocdef>(3, false);
    label = tlabelsymclass->construct(shortstring("7"));
    // The label sits in the outer routine's table alone, so a statement of the inner routine finds
    // it by searching past its own table.
    outer->local_table->insert_symbol(label, false);
    asmdata_ = create<TAsmData>(&asmdata_name_);
    current_asmdata = asmdata_;
    info = create<tcgprocinfo>(nullptr);
    info->procdef = inner;
  }
  void TearDown() override {
    // The tables are on the stack only once read_statement has run, so a test that fails earlier
    // must not pop them. They come off in reverse order, inner before outer.
    if (pushed_) {
      symtable_stack->pop_table(inner->local_table);
      symtable_stack->pop_table(outer->local_table);
    }
    current_procinfo = nullptr;
    // The procinfo refers to inner, so it is freed before the two routines.
    free_object(info);
    current_asmdata = nullptr;
    free_object(asmdata_);
    free_object(inner);
    free_object(outer);
    current_settings = saved_settings_;
    ModuleFixture::TearDown();
  }

  // The node of the first statement of source, read in the nested routine.
  tnode* read_statement(const std::string& source) {
    start_caller(source, 1);
    symtable_stack->push_table(outer->local_table);
    // Pushed last, so the inner table is searched first: label 8 is found there, label 7 in the
    // outer table below it.
    symtable_stack->push_table(inner->local_table);
    // This is a flag and not a count, and TearDown pops one pair of tables, so a test may call
    // read_statement once.
    pushed_ = true;
    current_procinfo = info;
    // Messages from setting up the scanner and the tables are dropped, leaving those of the
    // statement itself.
    shown_messages.clear();
    return parse_statement();
  }

  std::vector<std::int32_t> numbers() const {
    std::vector<std::int32_t> result;
    for (const auto& m : shown_messages) result.push_back(m.number);
    return result;
  }

  tprocdef* outer = nullptr;
  tprocdef* inner = nullptr;
  tlabelsym* label = nullptr;
  tprocinfo* info = nullptr;

 private:
  tsettings saved_settings_;
  bool pushed_ = false;
  shortstring asmdata_name_{"P"};
  TAsmData* asmdata_ = nullptr;
};

// One mode setting with the message numbers expected under it, in order; an empty vector means
// that nothing is reported.
struct tgotocase {
  bool non_local_goto;
  std::vector<std::int32_t> numbers;
};

class GotoIntoEnclosingRoutine : public NestedRoutineJumps, public ::testing::WithParamInterface<tgotocase> {};

TEST_P(GotoIntoEnclosingRoutine, ReportedUnlessTheModeAllowsIt) {
  // Both branches set the switch explicitly, so the result doesn't depend on the fixture's default
  // mode. It has to be settled before the statement is read.
  if (GetParam().non_local_goto)
    current_settings.mode_switches.include(m_non_local_goto);
  else
    current_settings.mode_switches.exclude(m_non_local_goto);
  tnode* n = read_statement("goto 7;");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->nodetype, goton);
  EXPECT_EQ(numbers(), GetParam().numbers);
  // Either way the routine is marked, for the long jump its code needs.
  EXPECT_TRUE(info->flags.contains(pi_has_global_goto));
  EXPECT_TRUE(label->used);
  delete n;
}

// Without the mode switch the jump costs message 3201; with it the same source passes silently.
INSTANTIATE_TEST_SUITE_P(Modes, GotoIntoEnclosingRoutine,
                         ::testing::Values(tgotocase{false, {3201}}, tgotocase{true, {}}));

// The routine starts out as inline to show that defining an outer label takes that option away,
// besides marking the label as non-local.
TEST_F(NestedRoutineJumps, LabelDefinedFromNestedRoutineIsNonLocal) {
  inner->routine_options.include(po_inline);
  tnode* n = read_statement("7: ;");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->nodetype, labeln);
  EXPECT_TRUE(numbers().empty());
  EXPECT_TRUE(label->defined);
  EXPECT_TRUE(label->nonlocal);
  EXPECT_EQ(label->code, n);
  EXPECT_FALSE(inner->routine_options.contains(po_inline));
  delete n;
}

// The same source as in the test before, but the routine kind alone turns it into message 5081.
TEST_F(NestedRoutineJumps, LabelDefinedFromUnitInitialisationIsRejected) {
  inner->routine_kind = potype_unitinit;
  tnode* n = read_statement("7: ;");
  EXPECT_EQ(numbers(), (std::vector<std::int32_t>{5081}));
  delete n;
}

// The counterpart of the jumps above: label 8 is in the inner routine's own table, so neither the
// routine nor the label gets a non-local mark.
TEST_F(NestedRoutineJumps, GotoToOwnLabelIsPlain) {
  tlabelsym* own = tlabelsymclass->construct(shortstring("8"));
  inner->local_table->insert_symbol(own, false);
  tnode* n = read_statement("goto 8;");
  EXPECT_TRUE(numbers().empty());
  EXPECT_FALSE(info->flags.contains(pi_has_global_goto));
  EXPECT_FALSE(own->nonlocal);
  delete n;
}

}  // namespace
}  // namespace qxc
