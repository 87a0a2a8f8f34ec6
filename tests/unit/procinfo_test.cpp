// Tests of the per-routine state: construction, the nested-routine tree and
// the growing sizes.
#include "codegen/procinfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

int freed_routines = 0;

class ttestprocinfo : public tprocinfo {
  QXC_CLASS(ttestprocinfo, tprocinfo)

  explicit ttestprocinfo(tprocinfo* parent_info) : tprocinfo(parent_info) {}
  ~ttestprocinfo() override { ++freed_routines; }
  void compute_frame_size() override {}
  void creation_hook() override { hooked = true; }

  bool hooked = false;
};

class ProcInfoTest : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    freed_routines = 0;
    target_system.stack_alignment = 16;
  }
  void TearDown() override {
    for (tprocdef* d : defs) free_object(d);
    AsmDataFixture::TearDown();
  }

  // A routine whose parameter table stands at `level`, created below `parent`.
  ttestprocinfo* routine(std::uint8_t level, tprocinfo* parent) {
    ttestprocinfo* info = create<ttestprocinfo>(parent);
    tables.push_back(std::make_unique<TSymtable>(""));
    tables.back()->level = level;
    tprocdef* def = new tprocdef();
    def->parast = tables.back().get();
    defs.push_back(def);
    info->procdef = def;
    return info;
  }

  std::vector<std::unique_ptr<TSymtable>> tables;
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
  EXPECT_EQ(info->break_label, nullptr);
  EXPECT_EQ(info->continue_label, nullptr);
  EXPECT_EQ(info->save_area.alignment, build_pointer_size);
  EXPECT_EQ(info->save_area.base, 0u);
  EXPECT_TRUE(info->flags.empty());
  free_object(info);
}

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

  EXPECT_EQ(inner->outermost_routine(), outer);
  EXPECT_EQ(outer->outermost_routine(), outer);
  EXPECT_EQ(unit_level->outermost_routine(), unit_level);

  inner->free_routine_tree();
  EXPECT_EQ(freed_routines, 3);
}

TEST_F(ProcInfoTest, EmptyNestedListHasNoRoutines) {
  ttestprocinfo* outer = routine(2, nullptr);
  ttestprocinfo* inner = routine(3, outer);
  outer->nested_routines->unlink_item(inner);
  EXPECT_FALSE(outer->has_nested_routines());
  EXPECT_EQ(outer->first_nested_routine(), nullptr);
  free_object(inner);
  free_object(outer);
}

TEST_F(ProcInfoTest, ParameterAreaComesFromTheCalleeSide) {
  class tsizedprocdef : public tprocdef {
   public:
    void ensure_parameter_locations(std::uint8_t side) override {
      asked = side;
      callee_para_area_size = 48;
    }
    std::uint8_t asked = 0;
  };
  ttestprocinfo* info = create<ttestprocinfo>(nullptr);
  tsizedprocdef def;
  info->procdef = &def;
  info->compute_parameter_area_size();
  EXPECT_EQ(def.asked, 2);
  EXPECT_EQ(info->parameter_area_size, 48);
  free_object(info);
}

TEST_F(ProcInfoTest, TheLookupHooksReachTheCurrentRoutine) {
  procinfo_initialisation();
  tprocdef def;
  ttestprocinfo* info = create<ttestprocinfo>(nullptr);
  info->procdef = &def;
  EXPECT_EQ(lookup_current_routine(), nullptr);
  note_static_symtable_use();  // between bodies: nothing to mark
  current_procinfo = info;
  EXPECT_EQ(lookup_current_routine(), &def);
  note_static_symtable_use();
  EXPECT_TRUE(info->flags.contains(pi_uses_static_symtable));
  current_procinfo = nullptr;
  lookup_current_routine = nullptr;
  note_static_symtable_use = nullptr;
  free_object(info);
}

}  // namespace
}  // namespace qxc
