// Tests of the fixture system unit: its helpers and system types are found
// as lowering finds them, and a name it lacks is not.
#include "fixturesystem.h"

#include <gtest/gtest.h>

#include <string>

#include "codegen/parabase.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::find_fixture_helper;
using testing_nodes::fixture_system_rows;
using testing_nodes::tfixturekind;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class FixtureSystemUnit : public testing_nodes::SystemUnitFixture {};

// Both helpers used here come from the in-memory system unit's rows and not from
// fixture_system_rows, so the test also shows that SetUp entered that first table.
TEST_F(FixtureSystemUnit, HelperIsACompilerRoutineWithItsParameters) {
  tprocsym* concat = find_fixture_helper("kzr_ansistr_concat");
  ASSERT_NE(concat, nullptr);
  // An assertion, not an expectation, because item 0 is read next. The count of 1 also shows that
  // the row made a single overload.
  ASSERT_EQ(concat->overloads->item_count(), 1);
  auto* def = static_cast<tprocdef*>(concat->overloads->item_at(0));
  EXPECT_TRUE(def->routine_options.contains(po_compilerproc));
  // A routine without a result has void_type here, not a null pointer.
  EXPECT_EQ(def->result_def, void_type);
  // Stops the test before items 0 and 3 are read from a shorter list.
  ASSERT_EQ(def->parameters->item_count(), 4);
  auto* dest = static_cast<tparavarsym*>(def->parameters->item_at(0));
  EXPECT_EQ(dest->var_spez, vs_var);
  EXPECT_EQ(dest->var_def, default_ansistring_type);
  EXPECT_EQ(static_cast<tparavarsym*>(def->parameters->item_at(3))->var_def, word_type);

  tprocsym* compare = find_fixture_helper("kzr_ansistr_compare");
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(static_cast<tprocdef*>(compare->overloads->item_at(0))->result_def, size_sint_type);
}

TEST_F(FixtureSystemUnit, SystemTypesAreFoundByName) {
  // Compares addresses, so the alias must lead to the very same definition and not to an equal
  // copy.
  EXPECT_EQ(find_system_type_symbol("VALSINT")->type_def, native_sint_type);
  tdef* guid = find_system_type_symbol("TGUID")->type_def;
  EXPECT_EQ(guid->def_kind, recorddef);
  tdef* pvardata = find_system_type_symbol("PVARDATA")->type_def;
  // The cast below is valid only for a pointer definition, so another kind ends the test here.
  ASSERT_EQ(pvardata->def_kind, pointerdef);
  EXPECT_EQ(static_cast<tpointerdef*>(pvardata)->pointed_def, find_system_type_symbol("TVARDATA")->type_def);
}

TEST_F(FixtureSystemUnit, MissingNamesAreNotFound) {
  EXPECT_EQ(find_fixture_helper("kzr_no_such_helper"), nullptr);
  EXPECT_EQ(find_fixture_helper("KZR_ANSISTR_CONCAT"), nullptr) << "source identifiers cannot reach a helper";
  EXPECT_EQ(find_fixture_helper("TGUID"), nullptr) << "a type is no helper";
  // Unlike find_fixture_helper, which returns nil, this lookup aborts on an unknown name, so the
  // test compares the messages collected from the abort.
  EXPECT_EQ(abort_messages([] { find_system_type_symbol("NOSUCHTYPE"); }),
            std::vector<std::string>{
                "6047 Cannot find system type \"NOSUCHTYPE\". Check if you use the correct run time library."});
}

TEST_F(FixtureSystemUnit, EveryRowIsEntered) {
  for (std::size_t i = 0; i < testing_nodes::fixture_system_row_count; ++i) {
    const testing_nodes::tfixturerow& row = fixture_system_rows[i];
    // Names the current row in a failure message; the checks below are expectations, so the loop
    // goes on and reports every row that is lacking.
    SCOPED_TRACE(row.name);
    // Aliases and records both take the else branch, as both are found as types.
    if (row.kind == tfixturekind::routine)
      EXPECT_NE(find_fixture_helper(row.name), nullptr);
    else
      EXPECT_NE(find_optional_system_type(row.name), nullptr);
  }
}

}  // namespace
}  // namespace qxc
