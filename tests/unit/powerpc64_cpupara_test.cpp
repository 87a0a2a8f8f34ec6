// Tests of the PowerPC64 parameter manager: where parameters and results go
// under ELFv2 (float aggregates, records as integer data, the save area
// above the 32-byte linkage area), the rows of the other ABIs and of
// big-endian targets, variable arguments, helper-call locations and the
// registers a call destroys or a routine preserves.
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <cstdint>
#include <string>
#include <vector>

#include "cpupara_fixture.h"
#include "symbols/defutil.h"

namespace qxc {
namespace {

using testing_cpupara::cpupara_rows;
using qxc_test::internal_error_of;

// Checks where the parameter manager puts each argument and result, by building a routine from
// types, laying it out for one side and comparing the parts with rows of kind, size, register and
// offset. Most tests are tables of cases run under a trace. The layout call comes first, because
// it fills in the locations that are read back and also returns the size of the stack area. The
// target's ABI and byte order are global state read during layout, so a test for another target
// changes them before it builds its routine.
class Ppc64ParaManager : public testing_cpupara::CpuParaFixture {
 protected:
  // ELFv2 is set after the base set-up, so it holds whatever that step leaves in the field. Tests
  // that need another ABI overwrite it themselves.
  void SetUp() override {
    CpuParaFixture::SetUp();
    target_system.abi = abi_powerpc_elfv2;
  }
  // Reads back what an earlier layout call stored for the same side, so
  // compute_parameter_locations must have run for that side. The index counts from 0.
  std::vector<std::string> rows_of(tprocdef* def, int i, tcallercallee side = callerside) {
    return cpupara_rows(location_of(def, i, side));
  }
};

// ---------------------------------------------------------------------------
// ELFv2 parameter locations

TEST_F(Ppc64ParaManager, ElfV2ParametersByKindAndTheSaveArea) {
  tdef* i64 = int64_type;
  tdef* dbl = s64real_type;
  tdef* sgl = s32real_type;
  // A case checks a run of consecutive parameters rather than the whole list: first_checked is the
  // zero-based index of the first one, so long lists of fillers need no rows of their own.
  struct tcase {
    const char* what;
    std::vector<tdef*> types;
    tcallercallee side;
    int first_checked;
    std::vector<std::vector<std::string>> expected;  // the rows from parameter first_checked + 1 on
    // The returned size counts from the stack pointer: 32 bytes of linkage area plus 8 for each
    // doubleword the parameters take, including those that travel in registers.
    std::int64_t area;
  };
  // Worked example for fourteen doubles: the fourteenth has slot 13, at 32 + 13 * 8 = 136, and the
  // area ends at 144. For three singles after twelve doubles, the record starts at 32 + 12 * 8 =
  // 128; f13 takes its first four bytes, the other two singles start at 132, and the next integer
  // goes to 144 because the 12 bytes fill two doublewords.
  const tcase cases[] = {
      {"nine integers: the ninth above the linkage area and eight slots", repeated(i64, 9), callerside, 7,
       {cpupara_rows({{LOC_REGISTER, OS_S64, "r10"}}), cpupara_rows({{LOC_REFERENCE, OS_64, "r1", 96}})}, 104},
      {"nine integers, callee: the ninth through the caller's stack pointer", repeated(i64, 9), calleeside, 8,
       {cpupara_rows({{LOC_REFERENCE, OS_64, "r12", 96}})}, 104},
      {"two doubles in f1 and f2 take r3 and r4 with them", {record_of({dbl, dbl}), i64}, callerside, 0,
       {cpupara_rows({{LOC_FPUREGISTER, OS_F64, "f1"}, {LOC_FPUREGISTER, OS_F64, "f2"}}),
        cpupara_rows({{LOC_REGISTER, OS_S64, "r5"}})},
       56},
      // Two doublewords of the save area, so the next integer is in r5, as
      // callers and callees of the standard have it.
      {"three singles in f1-f3 take two doublewords", {record_of({sgl, sgl, sgl}), i64}, callerside, 0,
       {cpupara_rows({{LOC_FPUREGISTER, OS_F32, "f1"}, {LOC_FPUREGISTER, OS_F32, "f2"}, {LOC_FPUREGISTER, OS_F32, "f3"}}),
        cpupara_rows({{LOC_REGISTER, OS_S64, "r5"}})},
       56},
      {"five doubles, three singles, an integer in r10", joined(repeated(dbl, 5), {record_of({sgl, sgl, sgl}), i64}),
       callerside, 5,
       {cpupara_rows({{LOC_FPUREGISTER, OS_F32, "f6"}, {LOC_FPUREGISTER, OS_F32, "f7"}, {LOC_FPUREGISTER, OS_F32, "f8"}}),
        cpupara_rows({{LOC_REGISTER, OS_S64, "r10"}})},
       96},
      {"nine doubles are no aggregate: eight registers and a slot at 96", {record_of(
           {dbl, dbl, dbl, dbl, dbl, dbl, dbl, dbl, dbl})},
       callerside, 0,
       {cpupara_rows({{LOC_REGISTER, OS_64, "r3"},
                      {LOC_REGISTER, OS_64, "r4"},
                      {LOC_REGISTER, OS_64, "r5"},
                      {LOC_REGISTER, OS_64, "r6"},
                      {LOC_REGISTER, OS_64, "r7"},
                      {LOC_REGISTER, OS_64, "r8"},
                      {LOC_REGISTER, OS_64, "r9"},
                      {LOC_REGISTER, OS_64, "r10"},
                      {LOC_REFERENCE, OS_64, "r1", 96}})},
       104},
      {"a plain double takes an integer register's place", {dbl, i64}, callerside, 0,
       {cpupara_rows({{LOC_FPUREGISTER, OS_F64, "f1"}}), cpupara_rows({{LOC_REGISTER, OS_S64, "r4"}})}, 48},
      {"fourteen doubles: the fourteenth in the save area", repeated(dbl, 14), callerside, 12,
       {cpupara_rows({{LOC_FPUREGISTER, OS_F64, "f13"}}), cpupara_rows({{LOC_REFERENCE, OS_F64, "r1", 136}})}, 144},
      // f13 holds the first single and the rest stays at its place in the
      // save area, where a caller of the standard writes the whole record.
      {"three singles after twelve doubles: f13 and the save area",
       joined(repeated(dbl, 12), {record_of({sgl, sgl, sgl}), i64}), callerside, 12,
       {cpupara_rows({{LOC_FPUREGISTER, OS_F32, "f13"}, {LOC_REFERENCE, OS_F32, "r1", 132}}),
        cpupara_rows({{LOC_REFERENCE, OS_64, "r1", 144}})},
       152},
      {"24 bytes in r3-r5", {longint_record(6)}, callerside, 0,
       {cpupara_rows({{LOC_REGISTER, OS_64, "r3"}, {LOC_REGISTER, OS_64, "r4"}, {LOC_REGISTER, OS_64, "r5"}})}, 56},
      {"12 bytes as a 64-bit and a 32-bit part", {longint_record(3)}, callerside, 0,
       {cpupara_rows({{LOC_REGISTER, OS_64, "r3"}, {LOC_REGISTER, OS_32, "r4"}})}, 48},
      {"3 bytes: one 32-bit part without a shift", {record_of({byte_type, byte_type, byte_type})}, callerside, 0,
       {cpupara_rows({{LOC_REGISTER, OS_32, "r3"}})}, 40},
      {"a record of nothing", {record_of({}), i64}, callerside, 0,
       {cpupara_rows({{LOC_VOID, OS_NO, "-"}}), cpupara_rows({{LOC_REGISTER, OS_S64, "r3"}})}, 40},
      {"a 32-byte set by address", {owned(create<tsetdef>(byte_type, 0, 255, false))}, callerside, 0,
       {cpupara_rows({{LOC_REGISTER, OS_64, "r3"}})}, 40},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tprocdef* def = routine_of(c.types);
    // The layout runs before any row is read, and its result is the size of the area. It covers
    // the whole list, so it also catches a slot miscounted at a parameter whose row is not
    // compared.
    EXPECT_EQ(manager->compute_parameter_locations(def, c.side), c.area);
    // Compares just the listed rows; the message adds 1 so that it names parameters by their
    // position counted from one.
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(rows_of(def, c.first_checked + static_cast<int>(i), c.side), c.expected[i])
          << "parameter " << c.first_checked + static_cast<int>(i) + 1;
  }
}

// The table's row for such a record shows the register and the 32-bit size but neither the shift
// nor the type of the part. A signed type or a non-zero shift would leave that row the same, so
// both are checked here.
TEST_F(Ppc64ParaManager, TheThreeBytesOfARecordTravelAsAnUnsigned32BitValue) {
  tprocdef* def = routine_of({record_of({byte_type, byte_type, byte_type})});
  manager->compute_parameter_locations(def, callerside);
  const TCGParaLocation* part = location_of(def, 0, callerside).first_part;
  EXPECT_EQ(part->shiftval, 0);
  EXPECT_EQ(part->def, integer_type_for_ordtype(u32bit));
}

// A 16-byte constant record goes by address under the register and mwpascal conventions, which
// takes one register for the pointer, but by value in two registers under cdecl. The convention
// therefore changes which registers later parameters get.
TEST_F(Ppc64ParaManager, ConstRecordsByAddressOutsideTheCConventions) {
  tdef* rec16 = longint_record(4);
  struct tcase {
    tproccalloption convention;
    std::vector<std::string> rows;
  };
  const tcase cases[] = {
      {pocall_register, cpupara_rows({{LOC_REGISTER, OS_64, "r3"}})},
      {pocall_cdecl, cpupara_rows({{LOC_REGISTER, OS_64, "r3"}, {LOC_REGISTER, OS_64, "r4"}})},
      {pocall_mwpascal, cpupara_rows({{LOC_REGISTER, OS_64, "r3"}})},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.convention);
    tprocdef* def = routine({{rec16, vs_const}}, c.convention);
    manager->compute_parameter_locations(def, callerside);
    EXPECT_EQ(rows_of(def, 0), c.rows);
  }
  // The size matters as well as the const: an 8-byte record fits one register and stays a value
  // even under the convention that passes the 16-byte one by address.
  EXPECT_FALSE(manager->passes_by_address(vs_const, longint_record(2), pocall_register)) << "8 bytes by value";
}

TEST_F(Ppc64ParaManager, PassingByAddress) {
  // The array is built as an open array and turned into a dynamic one by the option. The case
  // expects it by value, unlike the static array and the array of const, so the option has to be
  // looked at before the kind of type.
  tarraydef* dynamic = tarraydef::construct_open();
  dynamic->array_options.include(ado_IsDynamicArray);
  dynamic->assign_element_def(longint_type);
  struct tcase {
    const char* what;
    tvarspez spez;
    tdef* type;
    bool by_address;
  };
  // For var, out and constref the mode alone decides, so even a byte goes by address. For plain
  // values the type decides: records of 24 bytes stay values while a static array of 8 bytes does
  // not, and an empty array is a value because it has no contents to point to.
  const tcase cases[] = {
      {"var", vs_var, int64_type, true},
      {"out", vs_out, int64_type, true},
      {"constref", vs_constref, byte_type, true},
      {"value record of 24 bytes", vs_value, longint_record(6), false},
      {"static array", vs_value, array_of(longint_type, 2), true},
      {"empty array", vs_value, empty_array(), false},
      {"dynamic array", vs_value, dynamic, false},
      {"array of const", vs_value, array_of_const(), true},
      {"short string", vs_value, shortstring_type, true},
      {"ansistring", vs_value, default_ansistring_type, false},
      {"variant", vs_value, variant_type, true},
      {"set of 4 bytes", vs_value, owned(create<tsetdef>(byte_type, 0, 31, false)), false},
      {"double", vs_value, s64real_type, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(manager->passes_by_address(c.spez, c.type, pocall_register), c.by_address);
  }
}

// ---------------------------------------------------------------------------
// Results

TEST_F(Ppc64ParaManager, ResultsByAbi) {
  tdef* dbl = s64real_type;
  tdef* sgl = s32real_type;
  struct tcase {
    const char* what;
    tabi abi;
    tdef* type;
    bool hidden;
    // Left empty for a hidden result, which has no rows to compare; the loop stops before reading
    // the field in that case.
    std::vector<std::string> rows;  // when not hidden
  };
  // Under ELFv2 a record comes back in registers if it is up to eight floats of one kind or at
  // most 16 bytes: eight doubles fill f1 to f8 although they are 64 bytes, nine go through memory,
  // and so do 24 bytes of integers. The ELF and AIX cases return even a 4-byte record in memory,
  // and Darwin fills r3 to r10, so 64 bytes fit and 68 do not.
  const tcase cases[] = {
      {"ELFv2 two doubles", abi_powerpc_elfv2, record_of({dbl, dbl}), false,
       cpupara_rows({{LOC_FPUREGISTER, OS_F64, "f1"}, {LOC_FPUREGISTER, OS_F64, "f2"}})},
      {"ELFv2 eight doubles", abi_powerpc_elfv2, record_of({dbl, dbl, dbl, dbl, dbl, dbl, dbl, dbl}), false,
       cpupara_rows({{LOC_FPUREGISTER, OS_F64, "f1"},
                     {LOC_FPUREGISTER, OS_F64, "f2"},
                     {LOC_FPUREGISTER, OS_F64, "f3"},
                     {LOC_FPUREGISTER, OS_F64, "f4"},
                     {LOC_FPUREGISTER, OS_F64, "f5"},
                     {LOC_FPUREGISTER, OS_F64, "f6"},
                     {LOC_FPUREGISTER, OS_F64, "f7"},
                     {LOC_FPUREGISTER, OS_F64, "f8"}})},
      {"ELFv2 nine doubles", abi_powerpc_elfv2, record_of({dbl, dbl, dbl, dbl, dbl, dbl, dbl, dbl, dbl}), true, {}},
      {"ELFv2 three singles", abi_powerpc_elfv2, record_of({sgl, sgl, sgl}), false,
       cpupara_rows({{LOC_FPUREGISTER, OS_F32, "f1"}, {LOC_FPUREGISTER, OS_F32, "f2"}, {LOC_FPUREGISTER, OS_F32, "f3"}})},
      {"ELFv2 16 bytes", abi_powerpc_elfv2, longint_record(4), false,
       cpupara_rows({{LOC_REGISTER, OS_64, "r3"}, {LOC_REGISTER, OS_64, "r4"}})},
      {"ELFv2 24 bytes", abi_powerpc_elfv2, longint_record(6), true, {}},
      {"ELFv2 a double", abi_powerpc_elfv2, dbl, false, cpupara_rows({{LOC_FPUREGISTER, OS_F64, "f1"}})},
      {"ELFv2 a short string", abi_powerpc_elfv2, shortstring_type, true, {}},
      {"ELF 4 bytes", abi_powerpc_sysv, longint_record(1), true, {}},
      {"ELF an integer", abi_powerpc_sysv, int64_type, false, cpupara_rows({{LOC_REGISTER, OS_S64, "r3"}})},
      {"ELF a single", abi_powerpc_sysv, sgl, false, cpupara_rows({{LOC_FPUREGISTER, OS_F32, "f1"}})},
      {"AIX 4 bytes", abi_powerpc_aix, longint_record(1), true, {}},
      {"Darwin 64 bytes", abi_powerpc_darwin, longint_record(16), false,
       cpupara_rows({{LOC_REGISTER, OS_64, "r3"},
                     {LOC_REGISTER, OS_64, "r4"},
                     {LOC_REGISTER, OS_64, "r5"},
                     {LOC_REGISTER, OS_64, "r6"},
                     {LOC_REGISTER, OS_64, "r7"},
                     {LOC_REGISTER, OS_64, "r8"},
                     {LOC_REGISTER, OS_64, "r9"},
                     {LOC_REGISTER, OS_64, "r10"}})},
      {"Darwin 68 bytes", abi_powerpc_darwin, longint_record(17), true, {}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the routine is built and asked about, since the same record type gives different
    // answers under different ABIs.
    target_system.abi = c.abi;
    tprocdef* def = routine({}, pocall_register, c.type);
    EXPECT_EQ(manager->returns_result_in_hidden_parameter(c.type, def), c.hidden);
    // A hidden result is an ordinary address parameter, so there is no register location to
    // compare.
    if (c.hidden) continue;
    EXPECT_EQ(cpupara_rows(manager->cached_result_location(def, callerside)), c.rows);
  }
}

TEST_F(Ppc64ParaManager, AHiddenResultTakesR3AndMovesTheParameters) {
  tdef* rec24 = longint_record(6);
  // The hidden result is written into the list by hand as an out parameter in front of the
  // integer. Its address takes r3 and pushes the integer to r4, and the two doublewords give 32 +
  // 2 * 8 = 48.
  tprocdef* def = routine({{rec24, vs_out, tvaroptions{vo_is_funcret, vo_is_hidden_para}}, {int64_type}},
                          pocall_register, rec24);
  EXPECT_EQ(manager->compute_parameter_locations(def, callerside), 48);
  EXPECT_EQ(rows_of(def, 0), cpupara_rows({{LOC_REGISTER, OS_64, "r3"}}));
  EXPECT_EQ(rows_of(def, 1), cpupara_rows({{LOC_REGISTER, OS_S64, "r4"}}));
}

// ---------------------------------------------------------------------------
// The other ABIs and big-endian targets

TEST_F(Ppc64ParaManager, RowsOfTheOtherAbisAndOfBigEndianTargets) {
  tdef* sgl = s32real_type;
  struct tcase {
    const char* what;
    tabi abi;
    tendian endian;
    tdef* type;
    tcallercallee side;
    std::vector<std::string> rows;
    // One shift for each part, in order. They are kept apart from the rows, which do not show
    // them, and the cases differ in sign: a positive count where the value is shifted, a negative
    // one where the bytes are followed by tail padding.
    std::vector<std::int8_t> shifts;
    std::int64_t area;
  };
  // The counts follow from the unused bits of the last doubleword: 3 bytes leave 64 - 24 = 40, 6
  // bytes leave 16, and the second part of 12 bytes leaves 32. The areas of the ABIs other than
  // ELFv2 start from a 48-byte linkage area, so one doubleword ends at 56.
  const tcase cases[] = {
      {"ELF a record of one single in f1", abi_powerpc_sysv, endian_big, record_of({sgl}), callerside,
       cpupara_rows({{LOC_FPUREGISTER, OS_F32, "f1"}}), {0}, 56},
      {"AIX an array-wrapped single", abi_powerpc_aix, endian_big, record_of({array_of(sgl, 1)}), callerside,
       cpupara_rows({{LOC_FPUREGISTER, OS_F32, "f1"}}), {0}, 56},
      {"ELFv2 big-endian 3 bytes: tail padding", abi_powerpc_elfv2, endian_big,
       record_of({byte_type, byte_type, byte_type}), callerside, cpupara_rows({{LOC_REGISTER, OS_64, "r3"}}), {-40},
       40},
      {"ELF big-endian 3 bytes: shifted", abi_powerpc_sysv, endian_big, record_of({byte_type, byte_type, byte_type}),
       callerside, cpupara_rows({{LOC_REGISTER, OS_64, "r3"}}), {40}, 56},
      {"ELF big-endian 12 bytes: tail padding of the second part", abi_powerpc_sysv, endian_big, longint_record(3),
       callerside, cpupara_rows({{LOC_REGISTER, OS_64, "r3"}, {LOC_REGISTER, OS_64, "r4"}}), {0, -32}, 64},
      {"Darwin big-endian 6 bytes: tail padding", abi_powerpc_darwin, endian_big,
       record_of({smallint_type, smallint_type, smallint_type}), callerside,
       cpupara_rows({{LOC_REGISTER, OS_64, "r3"}}), {-16}, 56},
      {"Darwin a byte widened by the caller", abi_powerpc_darwin, endian_big, byte_type, callerside,
       cpupara_rows({{LOC_REGISTER, OS_S64, "r3"}}), {0}, 56},
      {"Darwin a byte as it arrives", abi_powerpc_darwin, endian_big, byte_type, calleeside,
       cpupara_rows({{LOC_REGISTER, OS_8, "r3"}}), {0}, 56},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.abi = c.abi;
    target_system.endian = c.endian;
    tprocdef* def = routine_of({c.type});
    EXPECT_EQ(manager->compute_parameter_locations(def, c.side), c.area);
    EXPECT_EQ(rows_of(def, 0, c.side), c.rows);
    std::vector<std::int8_t> shifts;
    // Follows the chain of parts and collects every shift, so the comparison also fails if the
    // number of parts is wrong.
    for (const TCGParaLocation* part = location_of(def, 0, c.side).first_part; part != nullptr; part = part->next)
      shifts.push_back(part->shiftval);
    EXPECT_EQ(shifts, c.shifts);
  }
}

TEST_F(Ppc64ParaManager, DarwinOrdinalsInTheSaveAreaSitInTheirSlotsLastBytes) {
  target_system.abi = abi_powerpc_darwin;
  target_system.endian = endian_big;
  // Eight integers use up r3 to r10 and the slots from 48 to 111, so the 32-bit value has the slot
  // at 112. In big-endian order its four bytes are the last of the slot, at 116, and the next
  // integer follows at 120, ending the area at 128.
  tprocdef* def = routine_of(joined(repeated(int64_type, 8), {longint_type, int64_type}));
  EXPECT_EQ(manager->compute_parameter_locations(def, calleeside), 128);
  EXPECT_EQ(rows_of(def, 8, calleeside), cpupara_rows({{LOC_REFERENCE, OS_32, "r12", 116}}));
  EXPECT_EQ(rows_of(def, 9, calleeside), cpupara_rows({{LOC_REFERENCE, OS_64, "r12", 120}}));
  // Laid out again for the caller, which writes the widened 64-bit value; that fills the whole
  // slot and so starts at 112 instead of 116.
  manager->compute_parameter_locations(def, callerside);
  EXPECT_EQ(rows_of(def, 8), cpupara_rows({{LOC_REFERENCE, OS_64, "r1", 112}}));
}

TEST_F(Ppc64ParaManager, BigEndianSinglesInTheSaveAreaSitInTheSecondHalf) {
  target_system.abi = abi_powerpc_sysv;
  target_system.endian = endian_big;
  // Thirteen doubles take f1 to f13, which leaves the single to memory. Its slot starts at 48 + 13
  // * 8 = 152 and the value sits at 156, while the integer after it starts at 160, as the single
  // still takes a full doubleword.
  tprocdef* def = routine_of(joined(repeated(s64real_type, 13), {s32real_type, int64_type}));
  EXPECT_EQ(manager->compute_parameter_locations(def, callerside), 48 + 13 * 8 + 8 + 8);
  EXPECT_EQ(rows_of(def, 13), cpupara_rows({{LOC_REFERENCE, OS_F32, "r1", 48 + 13 * 8 + 4}}));
  EXPECT_EQ(rows_of(def, 14), cpupara_rows({{LOC_REFERENCE, OS_64, "r1", 48 + 14 * 8}}));
}

// ---------------------------------------------------------------------------
// Lists, variable arguments and helper calls

TEST_F(Ppc64ParaManager, ACStyleArrayOfConstHoldsAPlaceAndEndsTheList) {
  // The array of const gets r0, which is outside the argument registers r3 to r10 and so marks a
  // place rather than a real argument. Layout ends there: the integer behind it has no rows at
  // all.
  tprocdef* def = routine({{int64_type}, {array_of_const()}, {int64_type}}, pocall_cdecl);
  manager->compute_parameter_locations(def, callerside);
  EXPECT_EQ(rows_of(def, 0), cpupara_rows({{LOC_REGISTER, OS_S64, "r3"}}));
  EXPECT_EQ(rows_of(def, 1), cpupara_rows({{LOC_REGISTER, OS_64, "r0"}}));
  EXPECT_TRUE(rows_of(def, 2).empty());
}

TEST_F(Ppc64ParaManager, AParentFrameOfDelphiNestedRoutinesGoesToTheSaveArea) {
  tprocdef* def = routine({{void_pointer_type, vs_value, tvaroptions{vo_is_parentfp, vo_is_hidden_para}},
                           {int64_type}});
  // With this option the frame pointer goes to the first slot, at 32, without using up a register,
  // so the integer still gets r3. Both have a doubleword in the area, hence 32 + 2 * 8 = 48.
  def->routine_options.include(po_delphi_nested_cc);
  EXPECT_EQ(manager->compute_parameter_locations(def, calleeside), 48);
  EXPECT_EQ(rows_of(def, 0, calleeside), cpupara_rows({{LOC_REFERENCE, OS_64, "r12", 32}}));
  EXPECT_EQ(rows_of(def, 1, calleeside), cpupara_rows({{LOC_REGISTER, OS_S64, "r3"}}));
}

TEST_F(Ppc64ParaManager, VariableArguments) {
  struct tcase {
    const char* what;
    tproccalloption convention;
    std::vector<tdef*> extra;
    // Rows for the last of the extra arguments; a shorter list than extra means that the earlier
    // ones are not compared.
    std::vector<std::vector<std::string>> rows;
    std::int64_t area;
    bool uses_float_registers;
  };
  // One fixed integer comes first, in r3. Two more would end the area at 32 + 3 * 8 = 56, which is
  // raised to 64. With eight more, seven take r4 to r10 and the last goes to 96. Under the
  // register convention the extras start at 40, and the byte at 48 adds a single byte, giving 49.
  const tcase cases[] = {
      {"two integers: the area is at least 64", pocall_cdecl, {int64_type, int64_type},
       {cpupara_rows({{LOC_REGISTER, OS_S64, "r4"}}), cpupara_rows({{LOC_REGISTER, OS_S64, "r5"}})}, 64, false},
      {"doubles and singles in integer registers", pocall_cdecl, {s64real_type, s32real_type},
       {cpupara_rows({{LOC_REGISTER, OS_64, "r4"}}), cpupara_rows({{LOC_REGISTER, OS_32, "r5"}})}, 64, false},
      {"beyond r10 into the save area", pocall_cdecl, repeated(int64_type, 8),
       {cpupara_rows({{LOC_REGISTER, OS_S64, "r10"}}), cpupara_rows({{LOC_REFERENCE, OS_64, "r1", 96}})}, 104, false},
      // Each by its passing size: the byte takes one.
      {"other conventions put every argument on the stack", pocall_register, {int64_type, byte_type},
       {cpupara_rows({{LOC_REFERENCE, OS_S64, "r1", 40}}), cpupara_rows({{LOC_REFERENCE, OS_8, "r1", 48}})}, 49,
       false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tprocdef* def = routine({{int64_type}}, c.convention);
    tvarargsparalist arguments(true);
    std::uint16_t n = 1;
    // The numbering goes on from the fixed parameter, so the first extra argument is number 2.
    for (tdef* type : c.extra) arguments.append(create<tparavarsym>("A", ++n, vs_value, type, tvaroptions{}));
    // This call lays out the fixed parameters together with the extra ones, which is why the row
    // of the fixed integer can be read next without a separate layout call.
    EXPECT_EQ(manager->compute_varargs_locations(def, &arguments), c.area);
    EXPECT_EQ(rows_of(def, 0), cpupara_rows({{LOC_REGISTER, OS_S64, "r3"}}));
    // Lines the rows up with the end of the argument list: with eight extras and two rows,
    // comparison starts at index 6, the seventh extra.
    const std::size_t first = c.rows.size() < c.extra.size() ? c.extra.size() - c.rows.size() : 0;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(cpupara_rows(*static_cast<tparavarsym*>(arguments.item_at(static_cast<std::int32_t>(first + i)))->caller_loc),
                c.rows[i])
          << "argument " << first + i + 1;
    // The flag stays clear even for the doubles and singles, because those travel in integer
    // registers.
    EXPECT_EQ(arguments.varargs_info.contains(va_uses_float_reg), c.uses_float_registers);
  }
}

TEST_F(Ppc64ParaManager, HelperCallLocationsByNumber) {
  tprocdef* def = routine_of(repeated(int64_type, 10));
  struct tcase {
    std::int32_t n;
    std::vector<std::string> rows;
  };
  // Numbers count from one. The first eight map to r3 to r10, and from there the offset is 8 for
  // each number past the eighth, so 9 is at 8 and 10 at 16; unlike a full layout, these offsets
  // start without the linkage area.
  const tcase cases[] = {
      {1, cpupara_rows({{LOC_REGISTER, OS_S64, "r3"}})},
      {8, cpupara_rows({{LOC_REGISTER, OS_S64, "r10"}})},
      {9, cpupara_rows({{LOC_REFERENCE, OS_S64, "r1", 8}})},
      {10, cpupara_rows({{LOC_REFERENCE, OS_S64, "r1", 16}})},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.n);
    TCGPara location;
    manager->parameter_location_by_index(def, c.n, location);
    EXPECT_EQ(cpupara_rows(location), c.rows);
  }
  TCGPara location;
  // Zero is below the first valid number and must raise the internal error rather than give a
  // location.
  EXPECT_EQ(internal_error_of([&] { manager->parameter_location_by_index(def, 0, location); }), 200309271);
  // The error was provoked on purpose, so it is taken out of the shared record before the test
  // ends.
  testing_symtable::internal_errors.clear();
}

TEST_F(Ppc64ParaManager, ExplicitParameterRegistersAreNotSupported) {
  // The flag alone is enough to make the layout fail; naming a register directly fails too, with
  // an error number of its own.
  tprocdef* def = routine({{int64_type, vs_value, tvaroptions{vo_has_explicit_paraloc}}});
  EXPECT_EQ(internal_error_of([&] { manager->compute_parameter_locations(def, callerside); }), 200412153);
  EXPECT_EQ(internal_error_of([&] { manager->set_register_parameter_location(def->parameter_at(0), "r3"); }),
            200404182);
  testing_symtable::internal_errors.clear();
}

TEST_F(Ppc64ParaManager, DestroyedAndPreservedRegisters) {
  for (tsystem system : {system_powerpc64_linux, system_powerpc64_darwin}) {
    SCOPED_TRACE(system);
    target_system.system = system;
    const tcpuregisterset integers = manager->volatile_integer_registers(pocall_cdecl);
    // Walks all 32 registers, so a register wrongly added fails as well as a missing one. r2
    // counts as destroyed on Darwin but not on Linux, and r1 and r13 are in the set on neither.
    for (std::uint8_t r = 0; r <= 31; ++r)
      EXPECT_EQ(integers.contains(r), r == 0 || (r >= 3 && r <= 12) || (r == 2 && system == system_powerpc64_darwin))
          << "r" << int(r);
  }
  const tcpuregisterset floats = manager->volatile_fpu_registers(pocall_cdecl);
  for (std::uint8_t r = 0; r <= 31; ++r) EXPECT_EQ(floats.contains(r), r <= 13) << "f" << int(r);
  EXPECT_TRUE(manager->volatile_mm_registers(pocall_cdecl).empty());
  const auto saved = manager->callee_saved_integer_registers(pocall_cdecl);
  std::vector<TSuperRegister> expected;
  // The saved registers are compared as a sequence, so their ascending order from r14 to r31 is
  // checked along with the membership.
  for (TSuperRegister r = 14; r <= 31; ++r) expected.push_back(r);
  EXPECT_EQ(std::vector<TSuperRegister>(saved.begin(), saved.end()), expected);
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_POWERPC64
