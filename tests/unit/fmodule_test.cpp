// Tests of the module objects: the names derived from the source file and
// the link lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "driver/finput.h"
#include "driver/globals.h"
#include "modules/fmodule.h"

using namespace qxc;

namespace {

class ModuleObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals_state();
    reset_fmodule_state();
  }
  void TearDown() override {
    reset_fmodule_state();
    reset_globals_state();
  }
};

TEST_F(ModuleObjects, NamesComeFromTheSourceFile) {
  // Names long enough to live on the heap: the source name is kept while
  // the file names are derived from it.
  const std::string dir = "/some/rather/long/directory/of/sources/";
  tmodule* unit = create<tmodule>(nullptr, shortstring(), dir + "mylibrary.pp", true);
  EXPECT_EQ(unit->main_source, dir + "mylibrary.pp");
  EXPECT_EQ(unit->source_path, dir);
  EXPECT_EQ(unit->file_base_name.view(), "mylibrary");
  free_object(unit);

  tmodule* program = create<tmodule>(nullptr, shortstring("Tool"), dir + "tool.pp", false);
  EXPECT_EQ(program->real_module_name.view(), "Program");
  EXPECT_EQ(program->source_path, dir);
  free_object(program);
}

// A module made current names itself in the current position and has no
// source file read yet; with no module everything is cleared.
TEST_F(ModuleObjects, MakingAModuleCurrent) {
  tmodule* first = create<tmodule>(nullptr, shortstring("first"), "first.pp", true);
  tmodule* second = create<tmodule>(nullptr, shortstring("second"), "second.pp", true);
  ASSERT_NE(first->module_index, second->module_index);
  current_file_position = tfileposinfo{12, 3, 2, 7};
  current_source_file_name = "other.pp";
  make_module_current(second);
  EXPECT_EQ(active_module, second);
  EXPECT_EQ(current_file_position.module_index, second->module_index);
  EXPECT_EQ(current_file_position.line, 0);
  EXPECT_EQ(current_file_position.file_index, 0);
  EXPECT_EQ(current_source_file_name, "");

  make_module_current(nullptr);
  EXPECT_EQ(active_module, nullptr);
  EXPECT_EQ(current_file_position.module_index, 0);
  free_object(second);
  free_object(first);
}

TEST_F(ModuleObjects, LinkListsAreTakenFromTheFront) {
  tlinkcontainer* list = create<tlinkcontainer>();
  list->add_name("a.o", lf_always);
  list->add_name("b.a", lf_static);
  list->add_name("c.so", lf_shared);
  EXPECT_TRUE(list->contains_name("b.a"));
  EXPECT_FALSE(list->contains_name("B.a"));
  EXPECT_EQ(list->take_first_matching(lf_static | lf_shared), "b.a");
  std::uint32_t flags = 0;
  EXPECT_EQ(list->take_first(flags), "c.so");
  EXPECT_EQ(flags, lf_shared);
  // No item matches: the list is emptied.
  list->add_name("d.o", lf_always);
  EXPECT_EQ(list->take_first_matching(lf_smart), "");
  EXPECT_TRUE(list->is_empty());
  EXPECT_EQ(list->take_first(flags), "");
  EXPECT_EQ(flags, 0u);
  free_object(list);
}

}  // namespace
