// Tests of the AArch64 parameter manager: which registers and stack slots
// parameters, results and variadic arguments get on Linux and Darwin/iOS,
// what is passed by address, and the registers a call destroys or a
// routine preserves.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <string>
#include <vector>

#include "cpupara_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using testing_cpupara::cpupara_rows;

// The AArch64 parameter manager on Linux unless a test picks Darwin.
class Aarch64ParaManager : public testing_cpupara::CpuParaFixture {
 protected:
  // The ABI is set after the base set-up and again before each test, so a test that switches to
  // Darwin does not affect the next one.
  void SetUp() override {
    CpuParaFixture::SetUp();
    target_system.abi = abi_default;
  }
};

// ---------------------------------------------------------------------------
// Parameter locations

TEST_F(Aarch64ParaManager, ParametersFillRegistersInOrderThenTheStack) {
  tdef* int64 = int64_type;
  tdef* dbl = s64real_type;
  // Four 4-byte integers make 16 bytes, the largest record without float members that still
  // travels by value here.
  tdef* rec16 = longint_record(4);
  struct tcase {
    const char* what;
    std::vector<tdef*> types;
    // The caller sees stack parameters from sp upwards. The callee sees the same slots from x29 +
    // 16, because the saved frame pair takes the first 16 bytes.
    tcallercallee side;
    std::vector<std::vector<std::string>> expected;  // the rows of the parameters from the first that matters
    // Zero-based index of the parameter that expected[0] describes; the parameters before it only
    // use up registers.
    int first_checked;
    // Bytes of stack the call needs for its parameters, 0 when they fit into registers.
    std::int64_t area;
  };
  const std::vector<std::string> no_rows;
  // A value is not split between registers and stack. As parameter 8 the 16-byte record finds only
  // x7 free, so it goes to sp + 0 whole. The integer after it does not go back to x7 but takes sp
  // + 16, and the area is 16 + 8 = 24.
  const tcase cases[] = {
      {"nine integers, caller", repeated(int64, 9), callerside,
       {cpupara_rows({{LOC_REGISTER, OS_S64, "x0"}}), cpupara_rows({{LOC_REGISTER, OS_S64, "x1"}}),
        cpupara_rows({{LOC_REGISTER, OS_S64, "x2"}}), cpupara_rows({{LOC_REGISTER, OS_S64, "x3"}}),
        cpupara_rows({{LOC_REGISTER, OS_S64, "x4"}}), cpupara_rows({{LOC_REGISTER, OS_S64, "x5"}}),
        cpupara_rows({{LOC_REGISTER, OS_S64, "x6"}}), cpupara_rows({{LOC_REGISTER, OS_S64, "x7"}}),
        cpupara_rows({{LOC_REFERENCE, OS_S64, "sp", 0}})},
       0, 8},
      {"nine integers, callee: the ninth above the saved frame pair", repeated(int64, 9), calleeside,
       {cpupara_rows({{LOC_REGISTER, OS_S64, "x7"}}), cpupara_rows({{LOC_REFERENCE, OS_S64, "x29", 16}})}, 7, 8},
      {"a 16-byte record as parameter 7 takes x6 and x7", joined(repeated(int64, 6), {rec16, int64}), callerside,
       {cpupara_rows({{LOC_REGISTER, OS_64, "x6"}, {LOC_REGISTER, OS_64, "x7"}}),
        cpupara_rows({{LOC_REFERENCE, OS_S64, "sp", 0}})},
       6, 8},
      {"a 16-byte record as parameter 8 goes to the stack, and every integer after it",
       joined(repeated(int64, 7), {rec16, int64}), callerside,
       {cpupara_rows({{LOC_REGISTER, OS_S64, "x6"}}), cpupara_rows({{LOC_REFERENCE, OS_128, "sp", 0}}),
        cpupara_rows({{LOC_REFERENCE, OS_S64, "sp", 16}})},
       6, 24},
      {"integers and doubles count separately", {int64, dbl, int64, dbl}, callerside,
       {cpupara_rows({{LOC_REGISTER, OS_S64, "x0"}}), cpupara_rows({{LOC_MMREGISTER, OS_F64, "d0"}}),
        cpupara_rows({{LOC_REGISTER, OS_S64, "x1"}}), cpupara_rows({{LOC_MMREGISTER, OS_F64, "d1"}})},
       0, 0},
      {"nine doubles: the ninth on the stack", repeated(dbl, 9), calleeside,
       {cpupara_rows({{LOC_MMREGISTER, OS_F64, "d7"}}), cpupara_rows({{LOC_REFERENCE, OS_F64, "x29", 16}})}, 7, 8},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tprocdef* def = routine_of(c.types);
    // This call fills in the locations stored with the routine's parameters, so it must come
    // before location_of. Its return value is the size of the stack area.
    EXPECT_EQ(manager->compute_parameter_locations(def, c.side), c.area);
    // With first_checked = 7, expected[1] is compared with the parameter at index 8, which a
    // failure reports as parameter 9.
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(cpupara_rows(location_of(def, c.first_checked + static_cast<int>(i), c.side)), c.expected[i])
          << "parameter " << c.first_checked + static_cast<int>(i) + 1;
  }
}

// One to four floats of the same type take one vector register each, also when they sit in a
// nested array. Other values go by size: up to 16 bytes in integer registers, above that as an
// address in one integer register.
TEST_F(Aarch64ParaManager, RecordsAndArraysByTheirFloatsAndSize) {
  tdef* dbl = s64real_type;
  tdef* sgl = s32real_type;
  struct tcase {
    const char* what;
    tdef* type;
    std::vector<std::string> rows;
  };
  // Two singles and a double are 16 bytes but mix float types, so they use x0 and x1. Five doubles
  // are 40 bytes and go by address. Twelve bytes split into 8 in x0 and 4 in w1. Empty types get a
  // void location and use no register.
  const tcase cases[] = {
      {"four doubles in four vector registers", record_of({dbl, dbl, dbl, dbl}),
       cpupara_rows({{LOC_MMREGISTER, OS_F64, "d0"},
                {LOC_MMREGISTER, OS_F64, "d1"},
                {LOC_MMREGISTER, OS_F64, "d2"},
                {LOC_MMREGISTER, OS_F64, "d3"}})},
      {"five doubles by address", record_of({dbl, dbl, dbl, dbl, dbl}), cpupara_rows({{LOC_REGISTER, OS_64, "x0"}})},
      {"two singles and a double in integer registers", record_of({sgl, sgl, dbl}),
       cpupara_rows({{LOC_REGISTER, OS_64, "x0"}, {LOC_REGISTER, OS_64, "x1"}})},
      {"12 bytes as a 64-bit and a 32-bit part", longint_record(3),
       cpupara_rows({{LOC_REGISTER, OS_64, "x0"}, {LOC_REGISTER, OS_32, "w1"}})},
      {"3 bytes in one 32-bit part", record_of({byte_type, byte_type, byte_type}),
       cpupara_rows({{LOC_REGISTER, OS_32, "w0"}})},
      {"an array of two singles in s views", array_of(sgl, 2),
       cpupara_rows({{LOC_MMREGISTER, OS_F32, "s0"}, {LOC_MMREGISTER, OS_F32, "s1"}})},
      {"a record holding an array of three doubles", record_of({array_of(dbl, 3)}),
       cpupara_rows({{LOC_MMREGISTER, OS_F64, "d0"}, {LOC_MMREGISTER, OS_F64, "d1"}, {LOC_MMREGISTER, OS_F64, "d2"}})},
      {"an array of five singles is no aggregate: 20 bytes by address", array_of(sgl, 5),
       cpupara_rows({{LOC_REGISTER, OS_64, "x0"}})},
      {"a record of nothing", record_of({}), cpupara_rows({{LOC_VOID, OS_NO, "-"}})},
      {"an empty array", empty_array(), cpupara_rows({{LOC_VOID, OS_NO, "-"}})},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new routine with a single parameter means that register numbering starts at 0 in each
    // case.
    tprocdef* def = routine_of({c.type});
    manager->compute_parameter_locations(def, callerside);
    EXPECT_EQ(cpupara_rows(location_of(def, 0, callerside)), c.rows);
  }
}

// Seven doubles occupy d0 to d6. The pair needs two registers and only d7 is left, so both halves
// go to the stack, and the double after it follows them there.
TEST_F(Aarch64ParaManager, AnAggregateThatNoLongerFitsTheVectorRegistersClosesThem) {
  tdef* dbl = s64real_type;
  tdef* pair = record_of({dbl, dbl});
  tprocdef* def = routine_of(joined(repeated(dbl, 7), {pair, dbl}));
  // The pair takes 16 bytes and the last double 8.
  EXPECT_EQ(manager->compute_parameter_locations(def, callerside), 24);
  EXPECT_EQ(cpupara_rows(location_of(def, 6, callerside)), cpupara_rows({{LOC_MMREGISTER, OS_F64, "d6"}}));
  EXPECT_EQ(cpupara_rows(location_of(def, 7, callerside)), cpupara_rows({{LOC_REFERENCE, OS_128, "sp", 0}}));
  tdef* part_type = location_of(def, 7, callerside).first_part->def;
  // Stops the test if the kind is wrong, since the cast on the next line is valid only for an
  // array definition.
  ASSERT_EQ(part_type->def_kind, arraydef) << "the stack part holds the aggregate as an array of its floats";
  EXPECT_EQ(static_cast<tarraydef*>(part_type)->element_def, dbl);
  EXPECT_EQ(part_type->byte_size(), 16);
  EXPECT_EQ(cpupara_rows(location_of(def, 8, callerside)), cpupara_rows({{LOC_REFERENCE, OS_F64, "sp", 16}}))
      << "d7 stays unused once a value went to the stack";
}

// Linux gives each of these stack values a slot of 8 bytes, while Darwin packs them by their own
// size and alignment.
TEST_F(Aarch64ParaManager, StackSlotsAreExactOnlyForDarwinNonVariadicValues) {
  // Eight integers use up x0 to x7, so the last three parameters must be on the stack.
  const std::vector<tdef*> types = joined(repeated(int64_type, 8), {byte_type, byte_type, int64_type});
  struct tcase {
    tabi abi;
    std::int64_t offsets[3];
    std::int64_t area;
  };
  // On Linux two bytes and an integer lie at 0, 8 and 16. On Darwin the bytes lie at 0 and 1, the
  // integer moves from 2 up to 8, and the area ends at 16.
  const tcase cases[] = {
      {abi_default, {0, 8, 16}, 24},
      // The 8-byte value is aligned to its natural alignment.
      {abi_aarch64_darwin, {0, 1, 8}, 16},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.abi == abi_default ? "Linux" : "Darwin");
    target_system.abi = c.abi;
    tprocdef* def = routine_of(types);
    EXPECT_EQ(manager->compute_parameter_locations(def, callerside), c.area);
    for (int i = 0; i < 3; ++i) {
      const TCGParaLocation* part = location_of(def, 8 + i, callerside).first_part;
      // The offset is read from the reference part, which has meaning only for a memory location,
      // so any other kind ends the test here.
      ASSERT_EQ(part->loc, LOC_REFERENCE);
      EXPECT_EQ(part->reference.offset, c.offsets[i]) << "parameter " << 9 + i;
    }
  }
}

// A result above 16 bytes without a float aggregate is written through an address supplied by the
// caller. That address has its own register, x8, and takes none of x0 to x7.
TEST_F(Aarch64ParaManager, HiddenResultAddressTravelsInX8) {
  tdef* rec24 = longint_record(6);
  EXPECT_TRUE(manager->returns_result_in_hidden_parameter(rec24, routine({})));
  EXPECT_FALSE(manager->returns_result_in_hidden_parameter(longint_record(4), routine({})))
      << "16 bytes come back in x0 and x1";
  // The hidden parameter comes first in the list, followed by eight integers. If it counted as an
  // ordinary parameter, the last integer would be pushed to the stack and the area would be 8, not
  // 0.
  tprocdef* def = routine({{rec24, vs_out, tvaroptions{vo_is_funcret, vo_is_hidden_para}}, {int64_type},
                           {int64_type}, {int64_type}, {int64_type}, {int64_type}, {int64_type}, {int64_type},
                           {int64_type}},
                          pocall_register, rec24);
  for (tcallercallee side : {callerside, calleeside}) {
    SCOPED_TRACE(side == callerside ? "caller" : "callee");
    EXPECT_EQ(manager->compute_parameter_locations(def, side), 0);
    const TCGPara& result = location_of(def, 0, side);
    EXPECT_EQ(cpupara_rows(result), cpupara_rows({{LOC_REGISTER, OS_64, "x8"}}));
    // The location describes the address and not the record, so its definition is a pointer to the
    // record type. The check must precede the cast.
    ASSERT_EQ(result.def->def_kind, pointerdef);
    EXPECT_EQ(static_cast<tpointerdef*>(result.def)->pointed_def, rec24);
    // Index 1 is the first declared integer and still starts at x0; index 8 is the last one and
    // ends at x7.
    EXPECT_EQ(cpupara_rows(location_of(def, 1, side)), cpupara_rows({{LOC_REGISTER, OS_S64, "x0"}}));
    EXPECT_EQ(cpupara_rows(location_of(def, 8, side)), cpupara_rows({{LOC_REGISTER, OS_S64, "x7"}}));
  }
}

// The list has a location, but assigning it does not advance the register count, so both
// parameters show x0.
TEST_F(Aarch64ParaManager, ArrayOfConstUnderCConventionsHoldsOnlyAPlace) {
  tprocdef* def = routine({{array_of_const()}, {int64_type}}, pocall_cdecl);
  manager->compute_parameter_locations(def, callerside);
  EXPECT_EQ(cpupara_rows(location_of(def, 0, callerside)), cpupara_rows({{LOC_REGISTER, OS_64, "x0"}}));
  EXPECT_EQ(cpupara_rows(location_of(def, 1, callerside)), cpupara_rows({{LOC_REGISTER, OS_S64, "x0"}}))
      << "the placeholder leaves x0 to the next parameter";
}

// With this option the parent frame pointer takes a stack slot and no integer register, so the
// first declared parameter keeps x0.
TEST_F(Aarch64ParaManager, ParentFramePointerOfDelphiNestedRoutinesGoesOnTheStack) {
  tprocdef* def = routine({{void_pointer_type, vs_value, tvaroptions{vo_is_parentfp, vo_is_hidden_para}},
                           {int64_type}});
  // The option must be set before the locations are computed, because they depend on it.
  def->routine_options.include(po_delphi_nested_cc);
  // Only the pointer is on the stack, which makes 8 bytes. The callee finds it at x29 + 16, above
  // the saved frame pair.
  EXPECT_EQ(manager->compute_parameter_locations(def, calleeside), 8);
  EXPECT_EQ(cpupara_rows(location_of(def, 0, calleeside)), cpupara_rows({{LOC_REFERENCE, OS_64, "x29", 16}}));
  EXPECT_EQ(cpupara_rows(location_of(def, 1, calleeside)), cpupara_rows({{LOC_REGISTER, OS_S64, "x0"}}));
}

// A 32-bit value's upper half is unspecified in the register it arrives in:
// on Linux the receiving side takes every small ordinal as the whole 64-bit
// register, unsigned, and narrows it itself; Darwin/iOS widens small
// ordinals to 32 bits on the sending side.
TEST_F(Aarch64ParaManager, SmallOrdinalsAreWidenedOnTheReceivingSide) {
  // Sender and receiver swap between parameters and results: the caller sends parameters but
  // receives the result, so the widened entry moves to the other column.
  struct tcase {
    tabi abi;
    tdef* type;
    const char* caller_param;
    const char* callee_param;
    const char* caller_result;
    const char* callee_result;
  };
  // For a Linux byte the caller sends OS_8 in w0 and the callee reads OS_64 from x0; for the
  // result the callee sends OS_8 and the caller reads OS_64. Darwin sends OS_32 and receives OS_8.
  // A 64-bit integer is never widened and keeps its signed size on both sides.
  const tcase cases[] = {
      {abi_default, byte_type, "reg OS_8 w0", "reg OS_64 x0", "reg OS_64 x0", "reg OS_8 w0"},
      {abi_default, smallint_type, "reg OS_S16 w0", "reg OS_64 x0", "reg OS_64 x0", "reg OS_S16 w0"},
      {abi_default, longint_type, "reg OS_S32 w0", "reg OS_64 x0", "reg OS_64 x0", "reg OS_S32 w0"},
      {abi_default, boolean_type, "reg OS_8 w0", "reg OS_64 x0", "reg OS_64 x0", "reg OS_8 w0"},
      {abi_default, int64_type, "reg OS_S64 x0", "reg OS_S64 x0", "reg OS_S64 x0", "reg OS_S64 x0"},
      {abi_aarch64_darwin, byte_type, "reg OS_32 w0", "reg OS_8 w0", "reg OS_8 w0", "reg OS_32 w0"},
      {abi_aarch64_darwin, longint_type, "reg OS_S32 w0", "reg OS_S32 w0", "reg OS_S32 w0", "reg OS_S32 w0"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::string(c.abi == abi_default ? "Linux " : "Darwin ") + c.type->type_display_name().str());
    target_system.abi = c.abi;
    // The type serves as both parameter and result, so one routine covers the four locations.
    tprocdef* def = routine({{c.type}}, pocall_register, c.type);
    // The two sides are kept separately, and computing the second must leave the first as it was.
    manager->compute_parameter_locations(def, callerside);
    manager->compute_parameter_locations(def, calleeside);
    EXPECT_EQ(cpupara_rows(location_of(def, 0, callerside)), std::vector<std::string>{c.caller_param});
    EXPECT_EQ(cpupara_rows(location_of(def, 0, calleeside)), std::vector<std::string>{c.callee_param});
    EXPECT_EQ(cpupara_rows(manager->cached_result_location(def, callerside)), std::vector<std::string>{c.caller_result});
    EXPECT_EQ(cpupara_rows(manager->cached_result_location(def, calleeside)), std::vector<std::string>{c.callee_result});
  }
}

// Results follow the same split as parameters: up to four equal floats in vector registers, other
// small values in integer registers.
TEST_F(Aarch64ParaManager, ResultsInVectorAndIntegerRegisters) {
  tdef* dbl = s64real_type;
  struct tcase {
    const char* what;
    tdef* type;
    std::vector<std::string> rows;
  };
  const tcase cases[] = {
      {"a double", dbl, cpupara_rows({{LOC_MMREGISTER, OS_F64, "d0"}})},
      {"three doubles", record_of({dbl, dbl, dbl}),
       cpupara_rows({{LOC_MMREGISTER, OS_F64, "d0"}, {LOC_MMREGISTER, OS_F64, "d1"}, {LOC_MMREGISTER, OS_F64, "d2"}})},
      {"16 bytes", longint_record(4), cpupara_rows({{LOC_REGISTER, OS_64, "x0"}, {LOC_REGISTER, OS_64, "x1"}})},
      {"a pointer", void_pointer_type, cpupara_rows({{LOC_REGISTER, OS_64, "x0"}})},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The integer and double parameters show that results are numbered on their own: they start
    // again at x0 or d0, although the parameters already use those registers.
    tprocdef* def = routine({{int64_type}, {dbl}}, pocall_register, c.type);
    manager->compute_parameter_locations(def, callerside);
    EXPECT_EQ(cpupara_rows(manager->cached_result_location(def, callerside)), c.rows);
  }
}

// ---------------------------------------------------------------------------
// Variadic calls

TEST_F(Aarch64ParaManager, VariadicArgumentsFollowTheDeclaredOnesOrTheDarwinStack) {
  // The rows are for the three extra arguments; the declared integer is in x0 under both ABIs.
  struct tcase {
    tabi abi;
    std::vector<std::string> extra_int;
    std::vector<std::string> extra_double;
    std::vector<std::string> extra_byte;
    std::int64_t area;
  };
  // On Linux the extras continue the two register counts: x1, then d0, then w2 for the byte. On
  // Darwin they go to the stack although registers are free, and the byte also takes 8 bytes, so
  // the offsets are 0, 8 and 16 and the area is 24.
  const tcase cases[] = {
      {abi_default, cpupara_rows({{LOC_REGISTER, OS_S64, "x1"}}), cpupara_rows({{LOC_MMREGISTER, OS_F64, "d0"}}),
       cpupara_rows({{LOC_REGISTER, OS_8, "w2"}}), 0},
      {abi_aarch64_darwin, cpupara_rows({{LOC_REFERENCE, OS_S64, "sp", 0}}), cpupara_rows({{LOC_REFERENCE, OS_F64, "sp", 8}}),
       cpupara_rows({{LOC_REFERENCE, OS_8, "sp", 16}}), 24},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.abi == abi_default ? "Linux" : "Darwin");
    target_system.abi = c.abi;
    // Variadic arguments need a C convention such as this one; the test after this one shows the
    // error for another.
    tprocdef* def = routine({{int64_type}}, pocall_cdecl);
    tvarargsparalist arguments(true);
    arguments.append(create<tparavarsym>("A1", 2, vs_value, int64_type, tvaroptions{}));
    arguments.append(create<tparavarsym>("A2", 3, vs_value, s64real_type, tvaroptions{}));
    arguments.append(create<tparavarsym>("A3", 4, vs_value, byte_type, tvaroptions{}));
    // One call places the declared parameter and the extra arguments, since the extras depend on
    // the registers already used.
    EXPECT_EQ(manager->compute_varargs_locations(def, &arguments), c.area);
    EXPECT_EQ(cpupara_rows(location_of(def, 0, callerside)), cpupara_rows({{LOC_REGISTER, OS_S64, "x0"}}));
    // Extra arguments are not part of the routine definition, so their locations are read from the
    // argument symbols themselves.
    EXPECT_EQ(cpupara_rows(*static_cast<tparavarsym*>(arguments.item_at(0))->caller_loc), c.extra_int);
    EXPECT_EQ(cpupara_rows(*static_cast<tparavarsym*>(arguments.item_at(1))->caller_loc), c.extra_double);
    EXPECT_EQ(cpupara_rows(*static_cast<tparavarsym*>(arguments.item_at(2))->caller_loc), c.extra_byte);
  }
}

// A convention that cannot take variadic arguments must end in an internal error before any
// locations are used.
TEST_F(Aarch64ParaManager, VariadicCallsNeedACConvention) {
  tprocdef* def = routine({{int64_type}}, pocall_register);
  tvarargsparalist arguments(true);
  EXPECT_EQ(internal_error_of([&] { manager->compute_varargs_locations(def, &arguments); }), 200410231);
  // The error was provoked on purpose, so the shared list is emptied before the test ends.
  testing_symtable::internal_errors.clear();
}

// ---------------------------------------------------------------------------
// Conventions

TEST_F(Aarch64ParaManager, PassingByAddress) {
  tdef* dbl = s64real_type;
  tarraydef* empty = empty_array();
  // A dynamic array is built as an open array with an option added. It stands for a pointer to its
  // data, which is why it goes by value even under cdecl.
  tarraydef* dynamic = tarraydef::construct_open();
  dynamic->array_options.include(ado_IsDynamicArray);
  dynamic->assign_element_def(longint_type);
  struct tcase {
    const char* what;
    tvarspez spez;
    tdef* type;
    tproccalloption convention;
    bool by_address;
  };
  // The answer depends on the specifier, type and convention together. An array of two 4-byte
  // integers goes by value under pocall_register, but by address when it is const or under cdecl.
  // A const record of 4 bytes goes by address only under mwpascal among the conventions tried. The
  // empty array stays by value in both of its cases.
  const tcase cases[] = {
      {"var", vs_var, int64_type, pocall_register, true},
      {"constref", vs_constref, int64_type, pocall_register, true},
      {"16-byte record", vs_value, longint_record(4), pocall_register, false},
      {"record of two int64 and a byte", vs_value, record_of({int64_type, int64_type, byte_type}), pocall_register, true},
      {"32-byte float aggregate", vs_value, record_of({dbl, dbl, dbl, dbl}), pocall_register, false},
      {"const record under mwpascal", vs_const, longint_record(1), pocall_mwpascal, true},
      {"const record elsewhere", vs_const, longint_record(1), pocall_cdecl, false},
      {"static array under cdecl", vs_value, array_of(longint_type, 2), pocall_cdecl, true},
      {"dynamic array under cdecl", vs_value, dynamic, pocall_cdecl, false},
      {"const static array", vs_const, array_of(longint_type, 2), pocall_register, true},
      {"const empty array", vs_const, empty, pocall_register, false},
      {"empty array under cdecl", vs_value, empty, pocall_cdecl, false},
      {"value static array of 8 bytes", vs_value, array_of(longint_type, 2), pocall_register, false},
      {"array of const", vs_value, array_of_const(), pocall_register, true},
      {"short string", vs_value, shortstring_type, pocall_register, true},
      {"ansistring", vs_value, default_ansistring_type, pocall_register, false},
      {"variant", vs_value, variant_type, pocall_register, true},
      {"set of 32 bytes", vs_value, owned(create<tsetdef>(byte_type, 0, 255, false)), pocall_register, true},
      {"double", vs_value, dbl, pocall_register, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(manager->passes_by_address(c.spez, c.type, c.convention), c.by_address);
  }
}

// A parameter can stay where the caller put it only if it arrived in memory as one piece; a value
// in a register has no memory to reuse.
TEST_F(Aarch64ParaManager, IncomingMemoryIsUsedInPlaceOnlyAsOnePart) {
  // Eight integers fill x0 to x7, so the record at index 8 and the integer at index 9 arrive on
  // the stack, each as a single part.
  tprocdef* def = routine_of(joined(repeated(int64_type, 8), {longint_record(4), int64_type}));
  manager->compute_parameter_locations(def, calleeside);
  EXPECT_FALSE(manager->parameter_used_in_place(def->parameter_at(0), pocall_register));
  EXPECT_TRUE(manager->parameter_used_in_place(def->parameter_at(8), pocall_register));
  EXPECT_TRUE(manager->parameter_used_in_place(def->parameter_at(9), pocall_register));
}

// Code around a call relies on these sets: a value kept in a destroyed register must be saved by
// the caller, while a routine must restore the preserved ones it uses.
TEST_F(Aarch64ParaManager, DestroyedAndPreservedRegisters) {
  const tcpuregisterset integers = manager->volatile_integer_registers(pocall_cdecl);
  // The loop goes on past x30 to 32, the number of sp, to show that neither 31 nor the stack
  // pointer is listed as destroyed. Register 30 is listed because a call writes the return address
  // into it.
  for (std::uint8_t r = 0; r <= 32; ++r)
    EXPECT_EQ(integers.contains(r), r <= 18 || r == 30) << "x" << int(r);
  const tcpuregisterset vectors = manager->volatile_mm_registers(pocall_register);
  // v8 to v15 are left out here and appear in the preserved list below, so the two sets together
  // cover the 32 vector registers without overlap.
  for (std::uint8_t r = 0; r <= 31; ++r) EXPECT_EQ(vectors.contains(r), r <= 7 || r >= 16) << "v" << int(r);
  // Floats live in the vector registers on this processor, so the separate floating-point set
  // stays empty.
  EXPECT_TRUE(manager->volatile_fpu_registers(pocall_cdecl).empty());
  const auto saved = manager->callee_saved_integer_registers(pocall_cdecl);
  // Comparing vectors checks the order as well as the members. x29 is in neither this list nor the
  // destroyed set.
  EXPECT_EQ(std::vector<TSuperRegister>(saved.begin(), saved.end()),
            (std::vector<TSuperRegister>{19, 20, 21, 22, 23, 24, 25, 26, 27, 28}));
  const auto saved_vectors = manager->callee_saved_mm_registers(pocall_cdecl);
  EXPECT_EQ(std::vector<TSuperRegister>(saved_vectors.begin(), saved_vectors.end()),
            (std::vector<TSuperRegister>{8, 9, 10, 11, 12, 13, 14, 15}));
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_AARCH64
