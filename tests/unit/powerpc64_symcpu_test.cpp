// Tests of the records of one floating-point type that the ELFv2 parameter
// manager passes as homogeneous aggregates: fields, nested records, arrays
// and the types that spoil a record.
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <initializer_list>
#include <string>

#include "cpu/powerpc64/symcpu.h"
#include "fixturesystem.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using namespace qxc::powerpc64;

class Ppc64HomogeneousFloats : public testing_nodes::SystemUnitFixture {
 protected:
  void SetUp() override {
    SystemUnitFixture::SetUp();
    // The unit's interface table is on top of the symbol table stack while the tests construct
    // their types.
    symtable_stack->push_table(test_module->interface_symtable);
  }

  trecorddef* record_of(std::initializer_list<tdef*> fields) {
    auto* table = create<trecordsymtable>("R", current_settings.record_packing, 1, 1);
    trecorddef* record = crecorddef->construct(shortstring("R"), table);
    int n = 0;
    // Fields are named F1, F2 and so on in the order given, so a type may appear more than once
    // without a clash of names. An empty list gives a record with no fields.
    for (tdef* type : fields) record->append_field(shortstring(("F" + std::to_string(++n)).c_str()), type);
    return record;
  }
  tarraydef* array_of(tdef* element, asizeint count) {
    // The bounds are inclusive: a count of 3 gives the range 0..2.
    tarraydef* a = carraydef->construct(0, count - 1, longint_type);
    a->assign_element_def(element);
    return a;
  }
  tarraydef* dynamic_array_of(tdef* element) {
    // Built like a one-element static array and then marked dynamic, so the option is what makes
    // the difference: its element type alone would be accepted.
    tarraydef* a = array_of(element, 1);
    a->array_options.include(ado_IsDynamicArray);
    return a;
  }
};

TEST_F(Ppc64HomogeneousFloats, RecordsOfOneFloatType) {
  tdef* dbl = s64real_type;
  tdef* sgl = s32real_type;
  trecorddef* two_doubles = record_of({dbl, dbl});
  trecorddef* with_static = record_of({dbl, dbl});
  // A longint would spoil the record if it were counted as a field, so the row that uses this
  // record passes only when static fields are skipped.
  tfieldvarsym* shared = with_static->append_field(shortstring("S"), longint_type);
  shared->options.include(sp_static);
  struct tcase {
    const char* what;
    tdef* def;
    tdef* element;  // nil: not homogeneous
  };
  // Nested records and static arrays are opened up until single fields remain. An array of two
  // arrays of two singles, followed by a single, holds singles throughout and yields s32real_type;
  // one field of another type, or a nested record with nothing in it, refuses the whole record.
  const tcase cases[] = {
      {"two doubles", two_doubles, dbl},
      {"a double and a single", record_of({dbl, sgl}), nullptr},
      {"a nested record of two doubles and a double", record_of({two_doubles, dbl}), dbl},
      {"no fields", record_of({}), nullptr},
      {"four singles", record_of({sgl, sgl, sgl, sgl}), sgl},
      {"nine doubles: no limit here", record_of({dbl, dbl, dbl, dbl, dbl, dbl, dbl, dbl, dbl}), dbl},
      {"an array of three doubles", record_of({array_of(dbl, 3)}), dbl},
      {"an array of arrays of singles", record_of({array_of(array_of(sgl, 2), 2), sgl}), sgl},
      {"an array of records of doubles", record_of({array_of(two_doubles, 2)}), dbl},
      {"a dynamic array of doubles", record_of({dynamic_array_of(dbl), dbl}), nullptr},
      {"a double and a longint", record_of({dbl, longint_type}), nullptr},
      {"a nested record that is not homogeneous", record_of({record_of({dbl, sgl}), dbl}), nullptr},
      {"a nested record of nothing", record_of({record_of({}), dbl}), nullptr},
      {"a static field is no part of an instance", with_static, dbl},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The output starts as a pointer that is neither null nor a real type, so a refused record
    // passes only if the function itself writes null.
    tdef* element = reinterpret_cast<tdef*>(1);
    EXPECT_EQ(record_has_homogeneous_floats(static_cast<trecorddef*>(c.def), element), c.element != nullptr);
    EXPECT_EQ(element, c.element);
    // Reset so that the second function cannot pass on what the first one left behind. Both must
    // agree on every row.
    element = reinterpret_cast<tdef*>(1);
    EXPECT_EQ(find_homogeneous_float_type(c.def, element), c.element != nullptr);
    EXPECT_EQ(element, c.element);
  }
}

TEST_F(Ppc64HomogeneousFloats, TypesOtherThanRecords) {
  tdef* dbl = s64real_type;
  struct tcase {
    const char* what;
    tdef* def;
    tdef* element;
  };
  // A floating-point type counts as its own element, and a static array is judged by its elements
  // without a record around it.
  const tcase cases[] = {
      {"a double", dbl, dbl},
      {"an array of singles", array_of(s32real_type, 4), s32real_type},
      {"a dynamic array of doubles", dynamic_array_of(dbl), nullptr},
      {"a longint", longint_type, nullptr},
  };
  for (const tcase& c : cases) {
    tdef* element = nullptr;
    EXPECT_EQ(find_homogeneous_float_type(c.def, element), c.element != nullptr) << c.what;
    EXPECT_EQ(element, c.element) << c.what;
  }
}

}  // namespace
}  // namespace qxc

#endif
