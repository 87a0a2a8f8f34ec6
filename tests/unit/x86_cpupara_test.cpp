// Tests of the i386 parameter manager: the register convention's eax, edx
// and ecx, stack slots on both sides of a call with and without a fixed
// outgoing area, results in eax, eax:edx, st or through a hidden
// parameter per target, what is passed by address, and the registers a
// call destroys or a routine preserves.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/cgbase.h"
#include "codegen/parabase.h"
#include "codegen_fixture.h"
#include "cpupara_fixture.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/cpupara.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "fixturesystem.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;

// A location as text, one row per part: "reg OS_32 eax", "ref OS_8 esp+4",
// "fpu OS_F64 st", "void".
std::vector<std::string> x86para_rows(const TCGPara& location) {
  // The parts are a linked list walked in its own order, so a value split over two stack places
  // gives two rows, and a location without parts gives an empty vector.
  std::vector<std::string> rows;
  for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next) {
    const std::string size = tcgsize_name(part->size).str();
    switch (part->loc) {
      case LOC_VOID: rows.push_back("void"); break;
      case LOC_REFERENCE:
        // The plus sign is fixed text: offset 4 from esp prints as esp+4, and a negative offset
        // would print with both signs, as in +-4.
        rows.push_back("ref " + size + " " + x86_register_name(part->reference.base).str() + "+" +
                       std::to_string(part->reference.offset));
        break;
      case LOC_REGISTER: rows.push_back("reg " + size + " " + x86_register_name(part->register_).str()); break;
      case LOC_FPUREGISTER: rows.push_back("fpu " + size + " " + x86_register_name(part->register_).str()); break;
      default: rows.push_back("other"); break;
    }
  }
  return rows;
}

using rows = std::vector<std::string>;

// The i386 parameter manager over the shared fixture's Linux system unit
// (which restores the target afterwards), at stack alignment 16.
class X86ParaManager : public testing_cpupara::CpuParaFixture {
 protected:
  // The base set-up runs first and the target fields are changed after it, so these are the values
  // in force when a test body starts. Tests then overwrite them freely for their own cases.
  void SetUp() override {
    CpuParaFixture::SetUp();
    target_system.system = system_i386_linux;
    // The value selects the call style: with 16 the rows below show a fixed outgoing area and one
    // part per stack value, while tests that need no fixed area lower it to 4.
    target_system.stack_alignment = 16;
    // Eight bytes are the return address (4) and the saved ebp (4), so the first stack parameter
    // of a callee with a frame is expected at ebp+8.
    target_system.first_param_offset = 8;
  }

  // A record of `size` bytes.
  trecorddef* bytes_record(int size) {
    // The trailing ones keep the alignment at one byte, so the record's size is the number of its
    // fields and odd sizes such as 3 and 7 can be built without padding.
    auto* table = create<trecordsymtable>("R", current_settings.record_packing, 1, 1);
    trecorddef* record = crecorddef->construct(shortstring("R"), table);
    // One byte field is added per byte of size, named F0, F1 and so on, because field names within
    // a record have to differ.
    for (int i = 0; i < size; ++i) record->append_field(shortstring(("F" + std::to_string(i)).c_str()), byte_type);
    return record;
  }
  // Every parameter's rows on one side, after computing them; `area` gets
  // the stack area.
  std::vector<rows> all_rows(tprocdef* def, tcallercallee side, std::int64_t& area) {
    // The computation has to come first, since it fills in the locations that the loop then reads
    // for the same side. Its return value is the size of the stack area in bytes.
    area = manager->compute_parameter_locations(def, side);
    std::vector<rows> result;
    // The index counts from 0 over the routine's parameter list, hidden parameters included, so
    // the result has one entry per parameter in list order, even for a parameter held in a
    // register.
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) result.push_back(x86para_rows(location_of(def, i, side)));
    return result;
  }
};

// ---------------------------------------------------------------------------
// Parameter locations

TEST_F(X86ParaManager, ParameterLocationsByConvention) {
  tdef* rec8 = bytes_record(8);
  tdef* dbl = s64real_type;
  // In the expected value the outer list has one entry per parameter and the inner one a row per
  // part. Two strings within one inner list are thus one value in two parts, not two parameters.
  struct tcase {
    const char* what;
    std::vector<tparam> params;
    tproccalloption convention;
    tcallercallee side;
    std::int32_t stack_alignment;
    std::vector<rows> expected;
    std::int64_t area;
  };
  // Offsets follow from slots rounded up to 4 bytes. Under cdecl a byte at 0 takes 4 bytes, so the
  // int64 starts at 4 and the area is 4 + 8 = 12. Under register the order is reversed: the double
  // comes first and lies at 8, the int64 after it at 0, area 16. For the records of 7 and 3 bytes
  // behind a double, 8 + 8 + 4 gives 20. The callee sees the same layout shifted by 8.
  const tcase cases[] = {
      {"register: three registers, then the stack",
       {{longint_type}, {longint_type}, {longint_type}, {longint_type}},
       pocall_register,
       callerside,
       16,
       {{"reg OS_S32 eax"}, {"reg OS_S32 edx"}, {"reg OS_S32 ecx"}, {"ref OS_S32 esp+0"}},
       4},
      {"register, callee: the stack parameter above the return address and ebp",
       {{longint_type}, {longint_type}, {longint_type}, {longint_type}},
       pocall_register,
       calleeside,
       16,
       {{"reg OS_S32 eax"}, {"reg OS_S32 edx"}, {"reg OS_S32 ecx"}, {"ref OS_S32 ebp+8"}},
       4},
      {"register: an 8-byte record by address in eax", {{rec8}}, pocall_register, callerside, 16, {{"reg OS_32 eax"}}, 0},
      {"register: small values keep their sub-registers", {{byte_type}, {smallint_type}}, pocall_register, callerside,
       16, {{"reg OS_8 al"}, {"reg OS_S16 dx"}}, 0},
      {"register: doubles and int64 skip the registers, later stack values lie lower",
       {{dbl}, {longint_type}, {int64_type}, {longint_type}},
       pocall_register,
       callerside,
       16,
       {{"ref OS_F64 esp+8"}, {"reg OS_S32 eax"}, {"ref OS_S64 esp+0"}, {"reg OS_S32 edx"}},
       16},
      {"register, no fixed area: an int64 in two 4-byte parts",
       {{int64_type}},
       pocall_register,
       callerside,
       4,
       {{"ref OS_32 esp+0", "ref OS_32 esp+4"}},
       8},
      {"cdecl, fixed area: one part per value",
       {{byte_type}, {int64_type}},
       pocall_cdecl,
       callerside,
       16,
       {{"ref OS_8 esp+0"}, {"ref OS_S64 esp+4"}},
       12},
      {"cdecl, no fixed area: the int64 in two parts",
       {{byte_type}, {int64_type}},
       pocall_cdecl,
       callerside,
       4,
       {{"ref OS_8 esp+0"}, {"ref OS_32 esp+4", "ref OS_32 esp+8"}},
       12},
      {"cdecl, no fixed area, callee", {{byte_type}, {int64_type}}, pocall_cdecl, calleeside, 4,
       {{"ref OS_8 ebp+8"}, {"ref OS_32 ebp+12", "ref OS_32 ebp+16"}}, 12},
      {"cdecl, no fixed area: a double stays whole, a 7-byte record without operand size too",
       {{dbl}, {bytes_record(7)}, {bytes_record(3)}},
       pocall_cdecl,
       callerside,
       4,
       {{"ref OS_F64 esp+0"}, {"ref OS_NO esp+8"}, {"ref OS_NO esp+16"}},
       20},
      {"cdecl, no fixed area: an 8-byte record in two parts", {{rec8}}, pocall_cdecl, callerside, 4,
       {{"ref OS_32 esp+0", "ref OS_32 esp+4"}}, 8},
      {"cdecl: an 8-byte record by value", {{rec8}}, pocall_cdecl, callerside, 16, {{"ref OS_64 esp+0"}}, 8},
      {"pascal: the first parameter farthest from the return address", {{longint_type}, {byte_type}}, pocall_pascal,
       callerside, 16, {{"ref OS_S32 esp+4"}, {"ref OS_8 esp+0"}}, 8},
      {"stdcall: an 8-byte record by address", {{rec8}}, pocall_stdcall, callerside, 16, {{"ref OS_32 esp+0"}}, 4},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The alignment is set for each case, since the manager reads the global target and would
    // otherwise still see the value of the case before.
    target_system.stack_alignment = c.stack_alignment;
    // The routine starts without parameters because their number varies from case to case. The
    // loop below adds them one at a time from the case's vector.
    tprocdef* def = routine({}, c.convention);
    // Parameter numbers start at 1: the counter is raised before use, so the first symbol is P1
    // with number 1, while positions in the parameter list start at 0.
    std::uint16_t n = 0;
    for (const tparam& p : c.params) {
      ++n;
      def->parameter_table->insert_symbol(
          create<tparavarsym>(("P" + std::to_string(n)).c_str(), n, p.spez, p.type, p.options), false);
    }
    // The symbols went into the parameter table, but all_rows walks the parameter list. Without
    // this step the list would not show the new parameters and the rows could not match.
    def->rebuild_parameter_list();
    std::int64_t area = -1;
    // The area is filled in by this call through a reference, so it can be compared only in the
    // next statement, not within the same one.
    EXPECT_EQ(all_rows(def, c.side, area), c.expected);
    EXPECT_EQ(area, c.area);
  }
}

TEST_F(X86ParaManager, NoStackFrameRoutinesFindTheirParametersAboveEsp) {
  // Alignment 4 means no fixed outgoing area, which is why the int64 is expected in two 4-byte
  // parts here.
  target_system.stack_alignment = 4;
  tprocdef* def = routine({{longint_type}, {int64_type}}, pocall_cdecl);
  // Without a frame no ebp is saved, so only the 4-byte return address lies below the parameters:
  // the longint is at esp+4, and the int64 follows at 4 + 4 = 8 with its second part at 12.
  def->routine_options.include(po_nostackframe);
  std::int64_t area = 0;
  EXPECT_EQ(all_rows(def, calleeside, area), (std::vector<rows>{{"ref OS_32 esp+4"}, {"ref OS_32 esp+8", "ref OS_32 esp+12"}}));
  // The area counts parameter bytes alone, 4 + 8 = 12. The return address shifts the offsets but
  // is not part of the size.
  EXPECT_EQ(area, 12);
}

TEST_F(X86ParaManager, InterruptRoutinesSkipTheSavedRegisters) {
  tprocdef* def = routine({{longint_type}}, pocall_cdecl);
  // The option moves the callee's view by 40 bytes: 8 + 40 gives ebp+48 for the first parameter.
  // Those 40 bytes are counted in the area too, so it is 40 + 4 = 44.
  def->routine_options.include(po_interrupt);
  std::int64_t area = 0;
  EXPECT_EQ(all_rows(def, calleeside, area), (std::vector<rows>{{"ref OS_S32 ebp+48"}}));
  EXPECT_EQ(area, 44);
  // The caller's side is computed for the same definition and keeps its plain offset 0, so the
  // skipped bytes belong to the callee's side alone.
  EXPECT_EQ(all_rows(def, callerside, area), (std::vector<rows>{{"ref OS_S32 esp+0"}}));
}

TEST_F(X86ParaManager, DarwinCallersWidenSmallValuesToFourBytes) {
  target_system.system = system_i386_darwin;
  // The last argument is the result type. A byte there lets the same routine also show how a small
  // result is widened.
  tprocdef* def = routine({{byte_type}, {byte_type}}, pocall_cdecl, byte_type);
  std::int64_t area = 0;
  // The two sides describe the same slots with different sizes: the caller writes a full 4 bytes
  // at offsets 0 and 4, and the callee reads one byte at 0 + 8 and 4 + 8.
  EXPECT_EQ(all_rows(def, callerside, area), (std::vector<rows>{{"ref OS_S32 esp+0"}, {"ref OS_S32 esp+4"}}));
  EXPECT_EQ(all_rows(def, calleeside, area), (std::vector<rows>{{"ref OS_8 ebp+8"}, {"ref OS_8 ebp+12"}}));
  EXPECT_EQ(x86para_rows(manager->cached_result_location(def, calleeside)), rows{"reg OS_S32 eax"})
      << "the callee widens a byte result";
}

TEST_F(X86ParaManager, ParentFramePointerOfDelphiNestedRoutinesGoesOnTheStack) {
  // The frame pointer is declared first, yet the longint after it still gets eax. A parameter sent
  // to the stack this way uses up no register, and the area holds just its 4 bytes.
  tprocdef* def = routine({{void_pointer_type, vs_value, tvaroptions{vo_is_parentfp, vo_is_hidden_para}},
                           {longint_type}});
  def->routine_options.include(po_delphi_nested_cc);
  std::int64_t area = 0;
  EXPECT_EQ(all_rows(def, callerside, area), (std::vector<rows>{{"ref OS_32 esp+0"}, {"reg OS_S32 eax"}}));
  EXPECT_EQ(area, 4);
}

TEST_F(X86ParaManager, ExplicitLocationsMustBeSystemCallLibraries) {
  // Both options are needed: the first says that the location is given from outside, the second
  // that it is the library base, the one kind accepted here.
  tprocdef* library = routine({{void_pointer_type, vs_value, tvaroptions{vo_has_explicit_paraloc, vo_is_syscall_lib}},
                               {longint_type}},
                              pocall_cdecl);
  std::int64_t area = 0;
  // Only the entry at index 1 is compared, the longint behind the library base. Its offset 0 shows
  // that the base did not push it up by 4.
  EXPECT_EQ(all_rows(library, callerside, area)[1], rows{"ref OS_S32 esp+0"}) << "the library base takes no slot";
  // The same parameter without the library option has to stop the computation with an internal
  // error instead of getting some default place.
  tprocdef* other = routine({{void_pointer_type, vs_value, tvaroptions{vo_has_explicit_paraloc}}}, pocall_cdecl);
  EXPECT_EQ(internal_error_of([&] { manager->compute_parameter_locations(other, callerside); }), 2016090105);
  // The list of internal errors is shared between tests, so the one provoked on purpose is removed
  // again.
  testing_symtable::internal_errors.clear();
}

TEST_F(X86ParaManager, VariadicArgumentsFollowTheDeclaredOnes) {
  tprocdef* def = routine({{longint_type}}, pocall_cdecl);
  tvarargsparalist arguments(true);
  // The numbers 2 and 3 continue after the declared parameter's number 1, and the arguments are
  // appended in the order in which they are to lie on the stack.
  arguments.append(create<tparavarsym>("A1", 2, vs_value, s64real_type, tvaroptions{}));
  arguments.append(create<tparavarsym>("A2", 3, vs_value, byte_type, tvaroptions{}));
  // One call places the declared parameter and the extra arguments together, so no separate
  // computation comes before it. The sum is 4 for the longint, 8 for the double and 4 for the
  // byte's slot, 16 in all.
  EXPECT_EQ(manager->compute_varargs_locations(def, &arguments), 16);
  EXPECT_EQ(x86para_rows(location_of(def, 0, callerside)), rows{"ref OS_S32 esp+0"});
  // An extra argument is not in the definition's parameter list, so its place is read from the
  // symbol's own caller location and not through location_of.
  EXPECT_EQ(x86para_rows(*static_cast<tparavarsym*>(arguments.item_at(0))->caller_loc), rows{"ref OS_F64 esp+4"});
  EXPECT_EQ(x86para_rows(*static_cast<tparavarsym*>(arguments.item_at(1))->caller_loc), rows{"ref OS_8 esp+12"});
}

// ---------------------------------------------------------------------------
// Results

TEST_F(X86ParaManager, ResultLocations) {
  struct tcase {
    const char* what;
    tdef* type;
    tsystem system;
    tproccalloption convention;
    rows expected;
  };
  tdef* rec4 = bytes_record(4);
  // Small records are the cases that vary by target and convention. On Win32 4 bytes fit eax and 8
  // fit eax:edx, but 3 bytes match no register size and are returned through memory, and Linux
  // returns even 4 bytes that way.
  const tcase cases[] = {
      {"int64 in eax:edx", int64_type, system_i386_linux, pocall_register, {"reg OS_32 eax", "reg OS_32 edx"}},
      {"double in st", s64real_type, system_i386_linux, pocall_register, {"fpu OS_F64 st"}},
      {"extended in st", s80real_type, system_i386_linux, pocall_cdecl, {"fpu OS_F80 st"}},
      {"a word in ax", word_type, system_i386_linux, pocall_register, {"reg OS_16 ax"}},
      {"nothing", void_type, system_i386_linux, pocall_register, {"void"}},
      {"a 4-byte stdcall record on Win32 in eax", rec4, system_i386_Win32, pocall_stdcall, {"reg OS_32 eax"}},
      {"an 8-byte cdecl record on Win32 in eax:edx", bytes_record(8), system_i386_Win32, pocall_cdecl,
       {"reg OS_32 eax", "reg OS_32 edx"}},
      {"a 3-byte stdcall record on Win32 is hidden", bytes_record(3), system_i386_Win32, pocall_stdcall, {"ref OS_NO -+0"}},
      {"a 4-byte stdcall record on Linux is hidden", rec4, system_i386_linux, pocall_stdcall, {"ref OS_32 -+0"}},
      {"a 4-byte cdecl record on Linux is hidden", rec4, system_i386_linux, pocall_cdecl, {"ref OS_32 -+0"}},
      {"a record of one double on Darwin in st", record_of({s64real_type}), system_i386_darwin, pocall_cdecl,
       {"fpu OS_F64 st"}},
      {"a record of one double on Linux is hidden", record_of({s64real_type}), system_i386_linux, pocall_cdecl,
       {"ref OS_64 -+0"}},
      {"an 8-byte record on FreeBSD under cdecl in eax:edx", bytes_record(8), system_i386_freebsd, pocall_cdecl,
       {"reg OS_32 eax", "reg OS_32 edx"}},
      {"a 2-byte record on OS/2 under cdecl in ax", bytes_record(2), system_i386_OS2, pocall_cdecl, {"reg OS_16 ax"}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The system is chosen before the routine is built and its result is placed, since the place
    // of a record depends on it.
    target_system.system = c.system;
    tprocdef* def = routine({}, c.convention, c.type);
    rows got = x86para_rows(manager->cached_result_location(def, callerside));
    // A hidden result's part has no base register yet.
    for (std::string& row : got)
      if (row.rfind("ref ", 0) == 0) row = row.substr(0, row.find(' ', 4)) + " -+0";
    // The rewriting above keeps the first two words of a memory row and replaces the rest. For
    // hidden results the test therefore checks that the value is in memory and its operand size,
    // but not the base or offset.
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(X86ParaManager, AForcedResultTypeMakesATemporaryLocation) {
  tprocdef* def = routine({}, pocall_register, longint_type);
  TCGPara location;
  // The routine is declared with a longint result, but the int64 passed here takes precedence, so
  // the location gets two registers and is marked as temporary.
  manager->compute_result_location(def, callerside, int64_type, location);
  EXPECT_TRUE(location.temporary);
  EXPECT_EQ(x86para_rows(location), (rows{"reg OS_32 eax", "reg OS_32 edx"}));
  // A null type means the declared one. The location object is used a second time on purpose: old
  // parts must be replaced, not added to, and the temporary mark must be cleared.
  manager->compute_result_location(def, callerside, nullptr, location);
  EXPECT_FALSE(location.temporary);
  EXPECT_EQ(x86para_rows(location), rows{"reg OS_S32 eax"});
}

// ---------------------------------------------------------------------------
// Conventions

TEST_F(X86ParaManager, PassingByAddress) {
  tarraydef* dynamic = tarraydef::construct_open();
  // A dynamic array is built as an open array and told apart by this option alone. The difference
  // matters: the open array is passed by address, the dynamic one by value.
  dynamic->array_options.include(ado_IsDynamicArray);
  dynamic->assign_element_def(longint_type);
  tarraydef* open = tarraydef::construct_open();
  open->assign_element_def(longint_type);
  // A set over 0 to 255 needs 256 bits, which is 32 bytes, whereas 0 to 7 needs 8 bits. The pair
  // lies on both sides of the size limit of the register convention.
  tdef* big_set = create<tsetdef>(byte_type, 0, 255, false);
  tdef* small_set = create<tsetdef>(byte_type, 0, 7, false);
  test_module->interface_symtable->add_definition(big_set);
  test_module->interface_symtable->add_definition(small_set);
  struct tcase {
    const char* what;
    tvarspez spez;
    tdef* type;
    tproccalloption convention;
    tsystem system;
    bool by_address;
  };
  // Under register, records and static arrays are compared at 4 and 8 bytes: 4 still goes by
  // value, 8 by address. Under cdecl the kind decides instead: a record of 8 bytes goes by value,
  // but a static array goes by address even at 4 bytes. An untyped parameter has a null type.
  const tcase cases[] = {
      {"var", vs_var, longint_type, pocall_cdecl, system_i386_linux, true},
      {"constref", vs_constref, byte_type, pocall_register, system_i386_linux, true},
      {"untyped", vs_const, nullptr, pocall_cdecl, system_i386_linux, true},
      {"8-byte record, register", vs_value, bytes_record(8), pocall_register, system_i386_linux, true},
      {"4-byte record, register", vs_value, bytes_record(4), pocall_register, system_i386_linux, false},
      {"8-byte record, cdecl", vs_value, bytes_record(8), pocall_cdecl, system_i386_linux, false},
      {"8-byte record, stdcall on Win32", vs_value, bytes_record(8), pocall_stdcall, system_i386_Win32, false},
      {"const 2-byte record, mwpascal", vs_const, bytes_record(2), pocall_mwpascal, system_i386_linux, true},
      {"const 2-byte record on WinCE", vs_const, bytes_record(2), pocall_register, system_i386_wince, true},
      {"static array of 8 bytes, register", vs_value, array_of(longint_type, 2), pocall_register, system_i386_linux,
       true},
      {"static array of 4 bytes, register", vs_value, array_of(longint_type, 1), pocall_register, system_i386_linux,
       false},
      {"static array of 4 bytes, cdecl", vs_value, array_of(longint_type, 1), pocall_cdecl, system_i386_linux, true},
      {"open array, register", vs_value, open, pocall_register, system_i386_linux, true},
      {"dynamic array, cdecl", vs_value, dynamic, pocall_cdecl, system_i386_linux, false},
      {"dynamic array, register", vs_value, dynamic, pocall_register, system_i386_linux, false},
      {"short string", vs_value, shortstring_type, pocall_cdecl, system_i386_linux, true},
      {"ansistring", vs_value, default_ansistring_type, pocall_register, system_i386_linux, false},
      {"set of 32 bytes, register", vs_value, big_set, pocall_register, system_i386_linux, true},
      {"set of 32 bytes, cdecl", vs_value, big_set, pocall_cdecl, system_i386_linux, false},
      {"small set, register", vs_value, small_set, pocall_register, system_i386_linux, false},
      {"variant, register", vs_value, variant_type, pocall_register, system_i386_linux, true},
      {"variant, cdecl", vs_value, variant_type, pocall_cdecl, system_i386_linux, false},
      {"const variant, stdcall on Win32", vs_const, variant_type, pocall_stdcall, system_i386_Win32, true},
      {"const variant, stdcall on Linux", vs_const, variant_type, pocall_stdcall, system_i386_linux, false},
      {"double", vs_value, s64real_type, pocall_register, system_i386_linux, false},
      {"int64", vs_value, int64_type, pocall_register, system_i386_linux, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.system = c.system;
    // The question is answered from the kind of parameter, type, convention and target alone, so
    // no routine is built and no locations are computed.
    EXPECT_EQ(manager->passes_by_address(c.spez, c.type, c.convention), c.by_address);
  }
}

TEST_F(X86ParaManager, IncomingMemoryIsUsedInPlace) {
  target_system.stack_alignment = 4;
  // The three longints use up the registers, and with alignment 4 the int64 lies on the stack in
  // two parts. Index 0 is thus a register parameter and index 3 a memory one.
  tprocdef* def = routine({{longint_type}, {longint_type}, {longint_type}, {int64_type}});
  // The callee's side has to be computed first, because the answers below depend on the callee
  // location of each parameter.
  manager->compute_parameter_locations(def, calleeside);
  EXPECT_FALSE(manager->parameter_used_in_place(def->parameter_at(0), pocall_register));
  EXPECT_TRUE(manager->parameter_used_in_place(def->parameter_at(3), pocall_register)) << "both parts are memory";
  // Emptying the location imitates a parameter that was never placed. The question then has no
  // answer and must end in an internal error, not in a plain false.
  def->parameter_at(0)->callee_loc->clear_parts();
  EXPECT_EQ(internal_error_of([&] { manager->parameter_used_in_place(def->parameter_at(0), pocall_register); }),
            200410102);
  testing_symtable::internal_errors.clear();
}

TEST_F(X86ParaManager, DestroyedAndPreservedRegisters) {
  // The set is turned into an ascending list by testing the numbers 0 to 31, so that a failed
  // comparison prints the members.
  auto members = [](const tcpuregisterset& set) {
    std::vector<int> list;
    for (int r = 0; r < 32; ++r)
      if (set.contains(static_cast<std::uint8_t>(r))) list.push_back(r);
    return list;
  };
  // The manager returns a span, which is copied into a vector to be compared with a literal list.
  // Here the order of the registers counts as well.
  auto saved = [&](tproccalloption c) {
    const auto span = manager->callee_saved_integer_registers(c);
    return std::vector<TSuperRegister>(span.begin(), span.end());
  };
  // For these conventions the two answers complement each other: 0 to 2 are destroyed and 3 to 6
  // preserved, with no number in both.
  for (tproccalloption c : {pocall_cdecl, pocall_register, pocall_stdcall, pocall_safecall, pocall_pascal}) {
    EXPECT_EQ(members(manager->volatile_integer_registers(c)), (std::vector<int>{0, 1, 2})) << int(c);
    EXPECT_EQ(saved(c), (std::vector<TSuperRegister>{3, 4, 5, 6})) << int(c);
  }
  EXPECT_EQ(members(manager->volatile_integer_registers(pocall_oldkzrcall)), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(saved(pocall_far16), (std::vector<TSuperRegister>{6}));
  EXPECT_TRUE(manager->volatile_integer_registers(pocall_internproc).empty());
  // The two answers are independent: for this convention nothing is reported as destroyed, yet 3
  // to 6 are still listed as preserved, so one must not be derived from the other.
  EXPECT_EQ(saved(pocall_internproc), (std::vector<TSuperRegister>{3, 4, 5, 6}));
  EXPECT_EQ(members(manager->volatile_fpu_registers(pocall_cdecl)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(members(manager->volatile_mm_registers(pocall_cdecl)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // A convention without a register set is an internal error, not an empty set, which would
  // wrongly mean that nothing is destroyed. The two queries have different error numbers.
  EXPECT_EQ(internal_error_of([&] { manager->volatile_integer_registers(pocall_none); }), 200309071);
  EXPECT_EQ(internal_error_of([&] { manager->volatile_integer_registers(pocall_interrupt); }), 200309071);
  EXPECT_EQ(internal_error_of([&] { manager->callee_saved_integer_registers(pocall_none); }), 2018050401);
  testing_symtable::internal_errors.clear();
}

TEST_F(X86ParaManager, StackAlignmentIsTwoOnlyForTheOldConventionOnDos) {
  EXPECT_EQ(manager->parameter_stack_alignment(pocall_cdecl), 4);
  EXPECT_EQ(manager->parameter_stack_alignment(pocall_oldkzrcall), 4);
  // The target is switched halfway to show that both conditions are needed: the old convention
  // alone gives 4 above, and the system alone gives 4 for cdecl below.
  target_system.system = system_i386_GO32V2;
  EXPECT_EQ(manager->parameter_stack_alignment(pocall_oldkzrcall), 2);
  EXPECT_EQ(manager->parameter_stack_alignment(pocall_cdecl), 4);
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_I386
