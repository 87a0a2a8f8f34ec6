// Tests of the assembler symbols a module records and of the list of
// loaded modules.
#include <gtest/gtest.h>

#include <functional>

#include "codegen/aasmbase.h"
#include "modules/fmodule.h"
#include "symtable_fixture.h"

using namespace qxc;

namespace {

class ModuleAsmSymbols : public testing_symtable::SymtableFixture {
 protected:
  // The modules are freed before the list because a registered module leaves loaded_modules when
  // it is freed. A test may free a module itself: free_and_nil leaves nil in the member, so it is
  // not freed twice.
  void TearDown() override {
    free_and_nil(unit_);
    free_and_nil(program_);
    free_and_nil(loaded_modules);
    testing_symtable::SymtableFixture::TearDown();
  }
  tmodule* unit_ = create<tmodule>(nullptr, shortstring("UNITA"), std::string(), true);
  tmodule* program_ = create<tmodule>(nullptr, shortstring("PROG"), std::string(), false);
};

TEST_F(ModuleAsmSymbols, EachNameIsRecordedOnceAndAConflictIsAnInternalError) {
  unit_->add_defined_asm_symbol_name("TABLE", AB_GLOBAL, AT_DATA);
  unit_->add_defined_asm_symbol_name("TABLE", AB_GLOBAL, AT_DATA);
  // Definitions and references are kept in separate lists, so TABLE counts once in each.
  unit_->add_referenced_asm_symbol_name("TABLE", AB_EXTERNAL, AT_DATA);
  EXPECT_EQ(unit_->defined_asm_symbols->item_count(), 1);
  EXPECT_EQ(unit_->referenced_asm_symbols->item_count(), 1);

  struct tcase {
    std::function<void()> action;
    std::int32_t code;
  };
  // Each case repeats TABLE with one property changed from what was recorded: the binding of the
  // definition, its type, then the binding of the reference.
  const tcase cases[] = {
      {[&] { unit_->add_defined_asm_symbol_name("TABLE", AB_LOCAL, AT_DATA); }, 2016070101},
      {[&] { unit_->add_defined_asm_symbol_name("TABLE", AB_GLOBAL, AT_FUNCTION); }, 2016070101},
      {[&] { unit_->add_referenced_asm_symbol_name("TABLE", AB_EXTERNAL_INDIRECT, AT_DATA); }, 2016070102},
  };
  for (const tcase& c : cases) EXPECT_EQ(internal_error_of(c.action), c.code);
}

// Numbers follow registration, not creation: unit_ is created first but registered second, so it
// gets 1.
TEST_F(ModuleAsmSymbols, LoadedModulesAreNumberedInLoadOrderAndLeaveTheListWhenFreed) {
  register_loaded_module(program_);
  register_loaded_module(unit_);
  EXPECT_EQ(program_->module_number, 0);
  EXPECT_EQ(unit_->module_number, 1);
  EXPECT_EQ(loaded_modules->first, program_);
  free_and_nil(program_);
  EXPECT_EQ(loaded_modules->count, 1);
  EXPECT_EQ(loaded_modules->first, unit_);
}

}  // namespace
