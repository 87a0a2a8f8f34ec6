// Tests of the per-routine state: construction, the nested-routine tree and
// the growing sizes.
#include "codegen/procinfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "codegen/aasmdata.h"
#include "codegen_fixture.h"
#include "paramgr_fixture.h"
#include "driver/globals.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

// Counts destructor runs, so that a test can tell how many routines one free call took with it.
// SetUp sets it back to 0.
int freed_routines = 0;

class ttestprocinfo : public tprocinfo {
  QXC_CLASS(ttestprocinfo, tprocinfo)

  explicit ttestprocinfo(tprocinfo* parent_info) : tprocinfo(parent_info) {}
  ~ttestprocinfo() override { ++freed_routines; }
  void compute_frame_size() override {}
  void creation_hook() override { hooked = true; }

  // This initialiser runs after the base constructor, and a virtual call from that constructor
  // would not reach the override above. The true that the tests expect therefore has to come from
  // a hook call made once construction is complete.
  bool hooked = false;
};

// The class record through which the generation code makes its per-routine objects; with it
// installed, they are of the test type and are counted when freed.
const tprocinfo_class ttestprocinfo_record = {
    ttestprocinfo::static_class(), [](tprocinfo* parent) -> tprocinfo* { return create<ttestprocinfo>(parent); }};

// What the parser's routine creation was asked, and the routines it made.
struct tgeneratedrequest {
  std::string name;
  tdef* owner;
  tproctypeoption kind;
  tdef* result;
};
std::vector<tgeneratedrequest> generated_requests;
std::vector<tprocdef*> generated_defs;

// Stands in for the parser's routine creation: it records the arguments and returns a new
// definition at level 3, whatever was asked for. The definition is kept in generated_defs, from
// which TearDown frees it.
tprocdef* generate_routine(const shortstring& name_prefix, tdef* owner, tproctypeoption kind, tdef* result_def) {
  generated_requests.push_back({name_prefix.str(), owner, kind, result_def});
  generated_defs.push_back(tprocdef::construct(3, false));
  return generated_defs.back();
}

class ProcInfoTest : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    freed_routines = 0;
    // Set before a routine is made, as the constructor takes its starting stack alignment from
    // here.
    target_system.stack_alignment = 16;
  }
  void TearDown() override {
    // The tests free their routine objects themselves; the definitions behind them are freed here,
    // so a routine never has to outlive its test to keep its definition valid.
    for (tprocdef* d : defs) free_object(d);
    for (tprocdef* d : generated_defs) free_object(d);
    generated_defs.clear();
    generated_requests.clear();
    procinfo_class = nullptr;
    internal_routine_creator = nullptr;
    AsmDataFixture::TearDown();
  }

  // A routine whose parameter table stands at `level`, created below `parent`.
  ttestprocinfo* routine(std::uint8_t level, tprocinfo* parent) {
    // The definition is attached only after construction, so the constructor cannot know the new
    // routine's level. Whether it joins the parent's list is decided by the parent, whose
    // definition is already in place.
    ttestprocinfo* info = create<ttestprocinfo>(parent);
    tprocdef* def = tprocdef::construct(level, false);
    defs.push_back(def);
    info->procdef = def;
    return info;
  }

  std::vector<tprocdef*> defs;
};

TEST_F(ProcInfoTest, ConstructionSetsUpListsLabelsAndRegisters) {
  ttestprocinfo* info = routine(1, nullptr);
  EXPECT_TRUE(info->hooked);
  EXPECT_EQ(info->stack_alignment, 16);
  EXPECT_EQ(info->frame_pointer, NR_FRAME_POINTER_REG);
  ASSERT_NE(info->code, nullptr);
  EXPECT_TRUE(info->code->is_empty());
  ASSERT_NE(info->data, nullptr);
  ASSERT_NE(info->exit_label, nullptr);
  ASSERT_NE(info->extra_jump_label, nullptr);
  EXPECT_NE(info->exit_label, info->extra_jump_label);
  // Break and continue have no target until a loop is entered, unlike the exit label, which exists
  // from the start.
  EXPECT_EQ(info->break_label, nullptr);
  EXPECT_EQ(info->continue_label, nullptr);
  EXPECT_EQ(info->save_area.alignment, build_pointer_size);
  EXPECT_EQ(info->save_area.base, 0u);
  EXPECT_TRUE(info->flags.empty());
  free_object(info);
}

// Both values keep the largest request seen: an alignment of 8 leaves 16 in place and 32 replaces
// it, and an area of 8 after one of 24 leaves 24.
TEST_F(ProcInfoTest, SizesOnlyGrow) {
  ttestprocinfo* info = routine(1, nullptr);
  info->raise_stack_alignment(8);
  EXPECT_EQ(info->stack_alignment, 16);
  info->raise_stack_alignment(32);
  EXPECT_EQ(info->stack_alignment, 32);
  info->note_outgoing_parameter_area(24);
  info->note_outgoing_parameter_area(8);
  EXPECT_EQ(info->max_outgoing_parameter_area, 24);
  free_object(info);
}

// Builds a chain of three routines at levels 1, 2 and 3 and checks when a routine enters its
// parent's list, where the search for the outermost routine stops and what freeing the tree
// covers.
TEST_F(ProcInfoTest, NestedRoutinesJoinTheirParent) {
  ttestprocinfo* unit_level = routine(1, nullptr);
  EXPECT_FALSE(unit_level->has_nested_routines());
  // The constructor leaves out a parent at level 1 ...
  ttestprocinfo* outer = routine(2, unit_level);
  EXPECT_FALSE(unit_level->has_nested_routines());
  EXPECT_EQ(unit_level->first_nested_routine(), nullptr);
  // ... which a generated routine is added to afterwards.
  outer->add_generated_to_parent();
  EXPECT_EQ(unit_level->first_nested_routine(), outer);
  // Below level 2 the constructor adds it, and adding it as generated does not repeat that.
  ttestprocinfo* inner = routine(3, outer);
  inner->add_generated_to_parent();
  ASSERT_TRUE(outer->has_nested_routines());
  EXPECT_EQ(outer->nested_routines->count, 1);
  EXPECT_EQ(outer->first_nested_routine(), inner);

  // The search ends below the level 1 routine: outer is the outermost one although it has a
  // parent. The level 1 routine answers with itself.
  EXPECT_EQ(inner->outermost_routine(), outer);
  EXPECT_EQ(outer->outermost_routine(), outer);
  EXPECT_EQ(unit_level->outermost_routine(), unit_level);

  inner->free_routine_tree();
  // Called on the innermost routine, the call still frees all three, so it goes up to the root,
  // past the routine that outermost_routine gives.
  EXPECT_EQ(freed_routines, 3);
}

TEST_F(ProcInfoTest, EmptyNestedListHasNoRoutines) {
  ttestprocinfo* outer = routine(2, nullptr);
  ttestprocinfo* inner = routine(3, outer);
  // The list object stays behind without entries, so the questions below must look at its contents
  // and not just at whether a list exists. Once unlinked, inner is no longer reached through outer
  // and is freed on its own.
  outer->nested_routines->unlink_item(inner);
  EXPECT_FALSE(outer->has_nested_routines());
  EXPECT_EQ(outer->first_nested_routine(), nullptr);
  free_object(inner);
  free_object(outer);
}

TEST_F(ProcInfoTest, GeneratedRoutinesJoinTheirParentOnce) {
  // The creation hook is still null here, as TearDown clears it after each test, and the
  // generation stops with an internal error.
  EXPECT_EQ(qxc_test::internal_error_of([] {
              tprocinfo::create_for_generated_routine(nullptr, "$fin$", nullptr, potype_exceptfilter, nullptr, {},
                                                      tlocalswitches());
            }),
            2026122715)
      << "without the parser's routine creation";
  procinfo_class = &ttestprocinfo_record;
  internal_routine_creator = &generate_routine;
  tlocalswitches entry_switches;
  entry_switches.include(cs_check_range);
  tlocalswitches saved_switches = current_settings.local_switches;
  tfileposinfo saved_position = current_file_position;
  current_settings.local_switches = tlocalswitches();
  current_settings.local_switches.include(cs_check_overflow);
  current_file_position.line = 40;
  tfileposinfo entry{};
  entry.line = 12;
  entry.column = 3;

  // Level 1: the constructor leaves the routine out, the generation adds it.
  ttestprocinfo* shallow = routine(1, nullptr);
  tprocinfo* first = tprocinfo::create_for_generated_routine(shallow, "$fin$", nullptr, potype_exceptfilter,
                                                             nullptr, entry, entry_switches);
  EXPECT_EQ(shallow->first_nested_routine(), first);
  EXPECT_EQ(first->parent, shallow);
  EXPECT_EQ(first->procdef, generated_defs.back());
  // One request in total, so the failed call at the top of the test never got as far as the hook.
  ASSERT_EQ(generated_requests.size(), 1u);
  EXPECT_EQ(generated_requests[0].name, "$fin$");
  EXPECT_EQ(generated_requests[0].kind, potype_exceptfilter);
  EXPECT_EQ(first->entry_position.line, 12);
  EXPECT_EQ(first->entry_position.column, 3);
  EXPECT_TRUE(first->entry_switches.contains(cs_check_range));
  // The exit position and switches come from the compiler's current state at the time of the call,
  // not from the arguments.
  EXPECT_EQ(first->exit_position.line, 40);
  EXPECT_TRUE(first->exit_switches.contains(cs_check_overflow));
  EXPECT_FALSE(first->exit_switches.contains(cs_check_range));

  // Level 2: the constructor adds it, the generation does not add it again.
  ttestprocinfo* deep = routine(2, nullptr);
  tprocinfo* second = tprocinfo::create_for_generated_routine(deep, "$fin$", nullptr, potype_exceptfilter,
                                                              nullptr, entry, entry_switches);
  EXPECT_EQ(deep->first_nested_routine(), second);
  // A second entry would follow the first in the list, so a null next shows there is just one.
  EXPECT_EQ(second->next, nullptr) << "entered once";

  current_settings.local_switches = saved_switches;
  current_file_position = saved_position;
  free_object(shallow);
  free_object(deep);
  // Two calls free four routines: shallow and deep each take along the generated routine in their
  // list.
  EXPECT_EQ(freed_routines, 4);
}

TEST_F(ProcInfoTest, ParameterAreaComesFromTheCalleeSide) {
  qxc_test::tsiderecordingparamanager manager;
  // The manager is a local of this test, so the global must be cleared again before the test ends.
  paramanager = &manager;
  ttestprocinfo* info = routine(1, nullptr);
  info->compute_parameter_area_size();
  // The second call must find the work already done; the manager's record would otherwise hold
  // calleeside twice.
  info->compute_parameter_area_size();
  EXPECT_EQ(manager.asked, std::vector<tcallercallee>{calleeside}) << "the callee side is computed once";
  EXPECT_EQ(info->parameter_area_size, 48);
  paramanager = nullptr;
  free_object(info);
}

TEST_F(ProcInfoTest, TheLookupHooksReachTheCurrentRoutine) {
  procinfo_initialisation();
  // Made without the fixture's helper, so this definition is not in defs and the test frees it
  // itself at the end.
  auto* def = create<tprocdef>(1, false);
  ttestprocinfo* info = create<ttestprocinfo>(nullptr);
  info->procdef = def;
  EXPECT_EQ(lookup_current_routine(), nullptr);
  note_static_symtable_use();  // between bodies: nothing to mark
  // Both hooks read this global at the time of the call, so changing it is enough to move them to
  // another routine; with null the lookup gives null and the mark is ignored.
  current_procinfo = info;
  EXPECT_EQ(lookup_current_routine(), def);
  note_static_symtable_use();
  EXPECT_TRUE(info->flags.contains(pi_uses_static_symtable));
  // Cleared before the routine is freed, so the global does not point at a freed object; the two
  // hooks are taken out as well so that later tests start without them.
  current_procinfo = nullptr;
  lookup_current_routine = nullptr;
  note_static_symtable_use = nullptr;
  free_object(info);
  free_object(def);
}

}  // namespace
}  // namespace qxc
