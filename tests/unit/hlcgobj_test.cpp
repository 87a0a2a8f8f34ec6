// Tests of the type-aware code generator and its bridge on the test machine:
// register files by type, the location dispatch over every location kind,
// comparisons and jumps executed, and forcing locations into registers.
#include "codegen/hlcgobj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcg2ll.h"
#include "codegen/parabase.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "ncg/ncgutil.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"
#include "testcpu.h"

namespace qxc {
namespace {


// The internal error `f` reports, not counted as an unexpected one.
template <class F>
std::int32_t hlt_error_of(F f) {
  // TearDown adds a failure for every code still in `internal_errors`, so an expected error has to
  // be removed here. The clear empties the whole container, including anything recorded before `f`
  // ran.
  const std::int32_t code = qxc_test::internal_error_of(f);
  testing_symtable::internal_errors.clear();
  return code;
}
using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestmachine;

// Follows the pointer size of the build, not `target_system`, which the tests alter only in its
// byte order.
constexpr TCgSize hlt_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

Tconstexprint hlt_value(std::int64_t v) { return constexprint_from_int64(v); }

// Fixture that gives the tests a set of ordinal types and an assembler data object to draw labels
// from. It changes global compiler state, so SetUp saves the target descriptions and settings and
// TearDown puts them back; tests may change the byte order or the switches without undoing it
// themselves.
class HlCgObjTest : public testing_symtable::SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    cgbase_initialisation();
    // These copies must be taken before the first change below, or TearDown would restore the
    // altered values.
    saved_assembler = target_assembler;
    saved_system = target_system;
    saved_settings = current_settings;
    target_assembler.label_prefix = ".L";
    data = create<TAsmData>(&module_name);
    // The tests create their jump labels through this global, so it has to be set before a test
    // body runs.
    current_asmdata = data;
    current_settings.local_switches.exclude(cs_check_overflow);
    s8 = keep(create<torddef>(s8bit, hlt_value(-128), hlt_value(127), false));
    u8 = keep(create<torddef>(u8bit, hlt_value(0), hlt_value(255), false));
    s16 = keep(create<torddef>(s16bit, hlt_value(-32768), hlt_value(32767), false));
    u16 = keep(create<torddef>(u16bit, hlt_value(0), hlt_value(65535), false));
    s32 = keep(create<torddef>(s32bit, hlt_value(INT32_MIN), hlt_value(INT32_MAX), false));
    u32 = keep(create<torddef>(u32bit, hlt_value(0), hlt_value(UINT32_MAX), false));
    s64 = keep(create<torddef>(s64bit, hlt_value(INT64_MIN), hlt_value(INT64_MAX), false));
    pascal_bool = keep(create<torddef>(pasbool8, hlt_value(0), hlt_value(1), false));
    // The bounds span 64 bits although the value itself occupies 32; the jump test below therefore
    // expects 0xffffffff, not 1, for true.
    c_bool = keep(create<torddef>(bool32bit, hlt_value(INT64_MIN), hlt_value(INT64_MAX), false));
  }
  void TearDown() override {
    // An internal error that no test took out through hlt_error_of() turns into a test failure
    // here.
    for (std::int32_t code : testing_symtable::internal_errors) ADD_FAILURE() << "internal error " << code;
    // Reverse order frees derived types, such as a pointer to `s32` or a set of `u8`, before the
    // types they were built from.
    for (auto it = defs.rbegin(); it != defs.rend(); ++it) free_object(*it);
    // Cleared before the object is freed, so the global never points at freed memory.
    current_asmdata = nullptr;
    free_object(data);
    target_assembler = saved_assembler;
    target_system = saved_system;
    current_settings = saved_settings;
    SymtableFixture::TearDown();
  }
  template <typename T>
  T* keep(T* def) {
    // Hands the definition to the fixture, which frees it in TearDown. Pass a definition only
    // once, since a second entry would free it twice, and don't free it in the test.
    defs.push_back(def);
    return def;
  }
  // The signed or unsigned ordinal of that many bytes.
  torddef* ordinal(int bytes, bool is_signed) {
    // There is one 64-bit type, so 8 gives `s64` whatever `is_signed` says, and so does a size not
    // listed here.
    switch (bytes) {
      case 1: return is_signed ? s8 : u8;
      case 2: return is_signed ? s16 : u16;
      case 4: return is_signed ? s32 : u32;
      default: return s64;
    }
  }
  // A reference with a base register loaded with `address`.
  treference memory_at(TAsmList* list, std::uint64_t address, std::uint8_t alignment) {
    // The base register gets its address from code emitted into `list`, so the reference is good
    // only while that load stays in the list and runs first. After free_all_items() it has to be
    // made again. Needs `current_cg` to be set.
    TRegister base = current_cg->new_address_register(list, hlt_address_size);
    current_cg->load_constant_to_register(list, hlt_address_size, static_cast<aint>(address), base);
    treference ref;
    make_base_reference(ref, base, 0, no_temp_position, alignment, tvolatilityset());
    return ref;
  }

  shortstring module_name{"MYUNIT"};
  TAsmData* data = nullptr;
  tasminfo saved_assembler{};
  tsysteminfo saved_system{};
  tsettings saved_settings;
  std::vector<tdef*> defs;
  torddef *s8 = nullptr, *u8 = nullptr, *s16 = nullptr, *u16 = nullptr, *s32 = nullptr, *u32 = nullptr,
          *s64 = nullptr, *pascal_bool = nullptr, *c_bool = nullptr;
};

// ---------------------------------------------------------------------------
// Register files by type.

TEST_F(HlCgObjTest, EachKindOfTypeHasItsRegisterFile) {
  auto* table = create<trecordsymtable>("TREC", 0, 1, 8);
  tdef* record = keep(create<trecorddef>("TREC", table));
  tdef* cls = keep(create<tobjectdef>(odt_class, shortstring("TC"), nullptr, false));
  tdef* pointer = keep(create<tpointerdef>(s32, false));
  tdef* set = keep(create<tsetdef>(u8, 0, 7, false));
  tdef* real = keep(create<tfloatdef>(s64real, false));
  tdef* variant = keep(create<tvariantdef>(vt_normalvariant));
  tdef* file = keep(create<tfiledef>(ft_text, nullptr));
  tdef* forward = keep(create<tforwarddef>(shortstring("TF"), tfileposinfo{}));
#if defined(QXC_CPU_AARCH64)
  // Floats live in the vector registers on AArch64 and in the floating-point registers on the
  // other targets; both expectations below depend on this choice.
  const TRegisterType float_file = R_MMREGISTER;
#else
  const TRegisterType float_file = R_FPUREGISTER;
#endif
  struct kind_case {
    const char* what;
    tdef* def;
    TRegisterType want;
  };
  // R_INVALIDREGISTER marks the kinds that can't be held in a register: variants, files and
  // forward definitions.
  const std::vector<kind_case> cases = {
      {"ordinal", s32, R_INTREGISTER},     {"record", record, R_INTREGISTER},
      {"set", set, R_INTREGISTER},         {"class", cls, R_ADDRESSREGISTER},
      {"pointer", pointer, R_ADDRESSREGISTER}, {"float", real, float_file},
      {"variant", variant, R_INVALIDREGISTER}, {"file", file, R_INVALIDREGISTER},
      {"forward", forward, R_INVALIDREGISTER},
  };
  for (const kind_case& c : cases) EXPECT_EQ(register_type_for_def(c.def), c.want) << c.what;

  // Emulated floating point keeps floats in integer registers unless the
  // target keeps them in vector registers.
  current_settings.module_switches.include(cs_fp_emulation);
  EXPECT_EQ(register_type_for_def(real), float_file == R_MMREGISTER ? R_MMREGISTER : R_INTREGISTER);

  ttestcgsession session;
  // The kinds without a register file must stop with an internal error when a register is asked
  // for, instead of returning an unusable one.
  for (tdef* none : {variant, file, forward})
    EXPECT_EQ(hlt_error_of([&] { session.hlcg->new_register_matching_def(&session.list, none); }),
              2010122901);
  EXPECT_EQ(register_type_of(session.hlcg->new_register_matching_def(&session.list, record)), R_INTREGISTER);
}

TEST_F(HlCgObjTest, ReleasingTheGeneratorsClearsTheirVariables) {
  // The generators in place are set aside so that the release acts on two throwaway ones. They are
  // put back at the end, as other code reaches its generator through these globals.
  thlcgobj* saved_hlcg = current_hlcg;
  tcg* saved_cg = current_cg;
  current_hlcg = create<testing_cpu::ttesthlcg>();
  current_cg = create<testing_cpu::ttestcg>();
  release_code_generators();
  EXPECT_EQ(current_hlcg, nullptr);
  EXPECT_EQ(current_cg, nullptr);
  current_hlcg = saved_hlcg;
  current_cg = saved_cg;
}

TEST_F(HlCgObjTest, AVectorRegisterTakesFloatingPointSizes) {
  // No session is needed: the size is worked out from the register's type and the given size
  // alone, without emitting code.
  testing_cpu::ttesthlcg bridge;
  const TRegister mm = make_register(R_MMREGISTER, 40, R_SUBNONE);
  const TRegister integer = make_register(R_INTREGISTER, 40, R_SUBQ);
  // Integer sizes of 32, 64 and 128 bits turn into the float or vector size of the same width.
  // OS_16 has no such partner and stays, and a size that is already a float stays too.
  const std::vector<std::pair<TCgSize, TCgSize>> mm_sizes = {
      {OS_32, OS_F32}, {OS_64, OS_F64}, {OS_128, OS_M128}, {OS_16, OS_16}, {OS_F64, OS_F64}};
  for (auto [given, want] : mm_sizes) {
    EXPECT_EQ(bridge.float_size_for_mm_register(mm, given), want) << tcgsize_name(given).str();
    // The same sizes with an integer register come back unchanged, so the mapping depends on the
    // register's type and not on the size alone.
    EXPECT_EQ(bridge.float_size_for_mm_register(integer, given), given) << tcgsize_name(given).str();
  }
}

// The routine-level operations reach the code-generation utilities through
// their hooks, with the arguments as given.
struct hlt_routed_call {
  // Tells which hook ran last: 1 for the branch on a Boolean node, 2 for storing all incoming
  // parameters, 3 for a single one, and 0 for none yet.
  int which = 0;
  TAsmList* list = nullptr;
  tnode* node = nullptr;
  TAsmLabel* true_label = nullptr;
  TAsmLabel* false_label = nullptr;
  tdef* def = nullptr;
  // The address is kept, not a copy, so the test can prove that the very object the caller passed
  // came through.
  const TCGPara* parameter = nullptr;
  tlocation* destination = nullptr;
  bool reuse = false;
};
// The hooks are plain function pointers, so their lambdas can't capture anything and have to
// record into a global. Each one resets the record first, so fields left by an earlier call can't
// satisfy a later check.
hlt_routed_call hlt_routed;

TEST_F(HlCgObjTest, TheBridgeRoutesRoutineOperationsThroughTheUtilityHooks) {
  // The hooks are process-wide and are restored at the end of the test. The checks in between are
  // EXPECT and not ASSERT, because an early return would skip that restoring and leave the
  // recording lambdas installed.
  const auto saved_branch = branch_on_boolean_location_hook;
  const auto saved_store = store_incoming_parameter_values_hook;
  const auto saved_load = load_parameter_from_incoming_location_hook;
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  auto* node = reinterpret_cast<tnode*>(&session);  // only passed on, never read
  TAsmLabel* t = nullptr;
  TAsmLabel* f = nullptr;
  current_asmdata->create_jump_label(t);
  current_asmdata->create_jump_label(f);
  TCGPara parameter;
  tlocation destination;
  clear_location(destination, LOC_REGISTER, OS_32);

  // With no routine installed, each operation must stop with the internal error instead of calling
  // through a null pointer.
  branch_on_boolean_location_hook = nullptr;
  store_incoming_parameter_values_hook = nullptr;
  load_parameter_from_incoming_location_hook = nullptr;
  EXPECT_EQ(hlt_error_of([&] { hl->branch_on_boolean_node(list, node, t, f); }), 2026122851);
  EXPECT_EQ(hlt_error_of([&] { hl->store_incoming_parameters(list); }), 2026122851);
  EXPECT_EQ(hlt_error_of([&] { hl->store_incoming_parameter(list, s32, parameter, destination, true); }), 2026122851);

  branch_on_boolean_location_hook = [](TAsmList* l, tnode* n, TAsmLabel* tl, TAsmLabel* fl) {
    hlt_routed = {};
    hlt_routed.which = 1;
    hlt_routed.list = l;
    hlt_routed.node = n;
    hlt_routed.true_label = tl;
    hlt_routed.false_label = fl;
  };
  store_incoming_parameter_values_hook = [](TAsmList* l) {
    hlt_routed = {};
    hlt_routed.which = 2;
    hlt_routed.list = l;
  };
  load_parameter_from_incoming_location_hook = [](TAsmList* l, tdef* d, const TCGPara& p, tlocation& dest, bool r) {
    hlt_routed = {};
    hlt_routed.which = 3;
    hlt_routed.list = l;
    hlt_routed.def = d;
    hlt_routed.parameter = &p;
    hlt_routed.destination = &dest;
    hlt_routed.reuse = r;
  };
  hl->branch_on_boolean_node(list, node, t, f);
  EXPECT_EQ(hlt_routed.which, 1);
  EXPECT_EQ(hlt_routed.list, list);
  EXPECT_EQ(hlt_routed.node, node);
  EXPECT_EQ(hlt_routed.true_label, t);
  EXPECT_EQ(hlt_routed.false_label, f);
  hl->store_incoming_parameters(list);
  EXPECT_EQ(hlt_routed.which, 2);
  EXPECT_EQ(hlt_routed.list, list);
  hl->store_incoming_parameter(list, s32, parameter, destination, true);
  EXPECT_EQ(hlt_routed.which, 3);
  EXPECT_EQ(hlt_routed.def, s32);
  EXPECT_EQ(hlt_routed.parameter, &parameter);
  EXPECT_EQ(hlt_routed.destination, &destination);
  EXPECT_TRUE(hlt_routed.reuse);

  // The utilities' own unit installs its routines.
  ncgutil_initialisation();
  EXPECT_EQ(branch_on_boolean_location_hook, &branch_on_boolean_location);
  EXPECT_EQ(store_incoming_parameter_values_hook, &store_incoming_parameter_values);
  EXPECT_EQ(load_parameter_from_incoming_location_hook, &load_parameter_from_incoming_location);

  branch_on_boolean_location_hook = saved_branch;
  store_incoming_parameter_values_hook = saved_store;
  load_parameter_from_incoming_location_hook = saved_load;
}

// ---------------------------------------------------------------------------
// Location dispatch, executed.

TEST_F(HlCgObjTest, LoadsAndStoresOverEveryLocationKindGiveTheValue) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  const std::uint64_t address = 0x100;
  struct dispatch_case {
    const char* what;
    // Emits code that leaves the value 0x..f1 (as the 16-bit type) in `result`.
    std::function<void(TRegister result)> emit;
  };
  // As 16 bits, -3855 is 65536 - 3855 = 61681 = 0xf0f1. The two bytes differ, so a swap would show
  // as 0xf1f0, and the top bit is set, so the value is negative as an s16.
  const aint value = -3855;  // 0xf0f1
  // The lambdas capture by reference and emit into the shared list when called, not here, so each
  // case can be replayed for both byte orders.
  const std::vector<dispatch_case> cases = {
      {"constant location",
       [&](TRegister result) {
         tlocation loc;
         clear_location(loc, LOC_CONSTANT, OS_S16);
         loc.value = value;
         hl->load_location_to_register(list, s16, s16, loc, result);
       }},
      {"register location",
       [&](TRegister result) {
         tlocation loc;
         clear_location(loc, LOC_REGISTER, OS_S16);
         loc.register_ = hl->new_register_matching_def(list, s16);
         // The constant goes in through the location, so this case covers both directions of the
         // dispatch: writing a register location and reading it back.
         hl->load_constant_to_location(list, s16, value, loc);
         hl->load_location_to_register(list, s16, s16, loc, result);
       }},
      {"memory location",
       [&](TRegister result) {
         tlocation loc;
         clear_reference_location(loc, LOC_REFERENCE, OS_S16, 1, tvolatilityset());
         loc.reference = memory_at(list, address, 2);
         hl->load_constant_to_location(list, s16, value, loc);
         hl->load_location_to_register(list, s16, s16, loc, result);
       }},
      {"register stored to memory",
       [&](TRegister result) {
         TRegister r = hl->new_register_matching_def(list, s16);
         hl->load_constant_to_register(list, s16, value, r);
         tlocation loc;
         clear_reference_location(loc, LOC_REFERENCE, OS_S16, 1, tvolatilityset());
         loc.reference = memory_at(list, address, 2);
         // Written through the location but read back through its plain reference, so a wrong
         // store can't be hidden by a matching mistake in the location load.
         hl->store_register_to_location(list, s16, s16, r, loc);
         hl->load_reference_to_register(list, s16, s16, loc.reference, result);
       }},
      {"location stored to memory",
       [&](TRegister result) {
         tlocation loc;
         clear_location(loc, LOC_REGISTER, OS_S16);
         loc.register_ = hl->new_register_matching_def(list, s16);
         hl->load_constant_to_register(list, s16, value, loc.register_);
         treference ref = memory_at(list, address, 2);
         hl->store_location_to_reference(list, s16, s16, loc, ref);
         hl->load_reference_to_register(list, s16, s16, ref, result);
       }},
      {"memory widened to 32 bits",
       [&](TRegister result) {
         tlocation loc;
         clear_reference_location(loc, LOC_REFERENCE, OS_S16, 1, tvolatilityset());
         loc.reference = memory_at(list, address, 2);
         hl->store_constant_to_reference(list, s16, value, loc.reference);
         // Widening makes 0xfffff0f1 of the value, and the move back to 16 bits leaves 0xf0f1, the
         // same result as in the other cases.
         TRegister wide = hl->new_register_matching_def(list, s32);
         hl->load_location_to_register(list, s16, s32, loc, wide);
         hl->move_register_to_register(list, s32, s16, wide, result);
       }},
  };
  for (bool big : {false, true}) {
    // The generator looks at the target's byte order while emitting and the machine uses its own
    // while running, so both have to be set from the same `big`.
    target_system.endian = big ? endian_big : endian_little;
    for (const dispatch_case& c : cases) {
      // The list is shared by the cases. Emptying it first keeps the code of earlier cases from
      // running again, and the result register is asked for after that.
      list->free_all_items();
      TRegister result = hl->new_register_matching_def(list, s16);
      c.emit(result);
      // A new machine for each case, so a value left in memory by an earlier case can't make a
      // missing store look right.
      ttestmachine machine(big, 0x1000);
      ASSERT_TRUE(machine.run(*list)) << c.what << ": " << machine.failure << "\n" << list_text(*list);
      // Only the low 16 bits belong to an s16; the mask leaves out whatever the register holds
      // above them.
      EXPECT_EQ(machine.read_register(result) & 0xffff, 0xf0f1u) << c.what << (big ? " big" : " little") << "\n"
                                                                 << list_text(*list);
    }
  }
}

// The machine's type-aware generator with the generic composite copies and
// constant stores instead of the bridge's.
class hlt_generic_hlcg : public testing_cpu::ttesthlcg {
  QXC_CLASS(hlt_generic_hlcg, testing_cpu::ttesthlcg)

  void copy_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                   const treference& destination) override {
    // The qualified name calls the base implementation directly. A plain call would come back to
    // this override and never end.
    thlcgobj::copy_reference_to_reference(list, fromdef, todef, source, destination);
  }
  void store_constant_to_reference(TAsmList* list, tdef* def, aint value, const treference& ref) override {
    thlcgobj::store_constant_to_reference(list, def, value, ref);
  }
};

TEST_F(HlCgObjTest, GenericCopiesGoThroughARegisterOfTheDestinationTypeAndSkipIdenticalReferences) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  hlt_generic_hlcg generic;
  const treference source = memory_at(list, 0x100, 4);
  // memory_at() has emitted the load of the base register. Removing it makes the list empty before
  // the copy, so the check below sees only what the copy adds; nothing is run here, so the missing
  // load does no harm.
  list->free_all_items();
  generic.copy_reference_to_reference(list, s32, s32, source, source);
  EXPECT_TRUE(list->is_empty()) << list_text(*list);

  for (bool big : {false, true}) {
    target_system.endian = big ? endian_big : endian_little;
    list->free_all_items();
    // Both references are made anew in each round, because emptying the list also removed the code
    // that loads their base registers.
    const treference from = memory_at(list, 0x100, 2);
    const treference to = memory_at(list, 0x200, 4);
    // -2 is stored as 0xfffe in two bytes. Copied to a 32-bit destination it has to be
    // sign-extended to 0xfffffffe; a copy that only moved two bytes or filled with zeros would
    // give another value at 0x200.
    generic.store_constant_to_reference(list, s16, -2, from);
    generic.copy_reference_to_reference(list, s16, s32, from, to);
    ttestmachine machine(big, 0x1000);
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    EXPECT_EQ(machine.load(0x100, 2), 0xfffeu) << list_text(*list);
    EXPECT_EQ(machine.load(0x200, 4), 0xfffffffeu) << list_text(*list);
  }
}

TEST_F(HlCgObjTest, AFieldReferenceKeepsTheAlignmentThatHoldsAtTheFieldOffset) {
  ttestcgsession session;
  struct field_case {
    asizeint offset;
    std::uint8_t alignment;
    std::uint8_t want;
  };
  // The wanted alignment is the largest power of two that divides both the field offset and the
  // given alignment: offset 6 with 8 gives 2, offset 3 gives 1, and offset 12 with 16 gives 4.
  // Offset 0 keeps the alignment as it is.
  const std::vector<field_case> cases = {{6, 8, 2}, {0, 8, 8}, {8, 4, 4}, {3, 8, 1}, {12, 16, 4}};
  // A symbol and not a definition, so it can't go through keep(); the test frees it itself at the
  // end.
  tfieldvarsym* field = tfieldvarsymclass->construct(shortstring("F"), vs_value, s32, tvaroptions());
  for (const field_case& c : cases) {
    field->field_offset = c.offset;
    treference ref;
    clear_reference(ref, c.alignment, tvolatilityset());
    // The starting offset shows that the field offset is added and does not replace it. It plays
    // no part in the alignment: field offset 6 gives 16 in total, yet the result is still 2.
    ref.offset = 10;
    session.hlcg->point_reference_at_field(&session.list, nullptr, field, ref);
    EXPECT_EQ(ref.offset, 10 + c.offset);
    EXPECT_EQ(ref.alignment, c.want) << "offset " << c.offset << " alignment " << int(c.alignment);
  }
  free_object(field);
}

TEST_F(HlCgObjTest, KindsADispatchCannotTakeStopWithTheirInternalError) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  TRegister r = hl->new_register_matching_def(list, s32);
  tlocation flags;
  // A flags location names a condition and holds no value in a register or in memory, so neither a
  // load nor a store can take it directly.
  clear_location(flags, LOC_FLAGS, OS_32);
  treference ref = memory_at(list, 0x100, 4);
  struct error_case {
    const char* what;
    std::int32_t error;
    std::function<void()> run;
  };
  const std::vector<error_case> cases = {
      {"flags into a register", 200109092, [&] { hl->load_location_to_register(list, s32, s32, flags, r); }},
      {"flags into memory", 200109302, [&] { hl->store_location_to_reference(list, s32, s32, flags, ref); }},
  };
  // The codes differ for the two directions, so the test also tells which dispatch refused the
  // location.
  for (const error_case& c : cases) EXPECT_EQ(hlt_error_of(c.run), c.error) << c.what;
}

// ---------------------------------------------------------------------------
// Comparisons, executed.

// Whether `second cmp first` holds at the byte width; the ordering
// comparisons are signed, the above and below ones unsigned.
bool hlt_compare_holds(TOpCmp cmp, std::uint64_t first, std::uint64_t second, int bytes) {
  // Shifting up and back down cuts both operands to the width, once with zeros and once with the
  // sign. For one byte the shift is 56, and 0x80 becomes 128 unsigned but -128 signed. `bytes`
  // must be 1 to 8, as 0 would shift by the full 64 bits.
  const int shift = 64 - 8 * bytes;
  const std::uint64_t ua = (first << shift) >> shift;
  const std::uint64_t ub = (second << shift) >> shift;
  const std::int64_t sa = static_cast<std::int64_t>(first << shift) >> shift;
  const std::int64_t sb = static_cast<std::int64_t>(second << shift) >> shift;
  switch (cmp) {
    case OC_EQ: return ua == ub;
    case OC_NE: return ua != ub;
    // The second operand stands on the left: with first 1 and second 2, OC_GT holds and OC_LT
    // doesn't. Swapping them would turn every ordering result around except for equal operands.
    case OC_GT: return sb > sa;
    case OC_LT: return sb < sa;
    case OC_GTE: return sb >= sa;
    case OC_LTE: return sb <= sa;
    case OC_A: return ub > ua;
    case OC_AE: return ub >= ua;
    case OC_B: return ub < ua;
    case OC_BE: return ub <= ua;
    default: return false;
  }
}

TEST_F(HlCgObjTest, ComparisonsJumpExactlyWhenTheSecondOperandComparesToTheFirst) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  // The values lie around the sign limits of the tested widths. At a narrower width the upper bits
  // fall away, so 0x80000000 counts as 0 for a byte. The inner loop picks entries by index, so
  // inserting or reordering values changes which ones it uses.
  const std::vector<std::uint64_t> operands = {0, 1, 2, 0x7f, 0x80, 0xff, 0x7fffffff, 0x80000000, 0xffffffff,
                                               0x8000000000000000ull, ~0ull};
  // The names give the first operand and then the second. In every form `a` is the first and `b`
  // the second, so a single expected result serves all four.
  enum { hlt_register_register, hlt_constant_register, hlt_constant_location, hlt_location_register };
  int checked = 0;
  for (int bytes : {1, 4, 8}) {
    // Where a machine word is smaller than eight bytes, a 64-bit operand doesn't fit one register,
    // and these forms take one register per operand.
    if (bytes == 8 && build_word_size < 8) continue;
    for (bool is_signed : {false, true}) {
      if (bytes == 8 && !is_signed) continue;  // one 64-bit type; OC_A and friends cover the unsigned side
      tdef* def = ordinal(bytes, is_signed);
      // Walks the comparisons by number, so it relies on OC_EQ being the lowest and OC_A the
      // highest of those to test.
      for (int c = OC_EQ; c <= OC_A; ++c) {
        const auto cmp = static_cast<TOpCmp>(c);
        for (std::uint64_t a : operands) {
          // Four fixed values, 1, 0x80, 0xffffffff and all ones, plus `a` itself, so that equal
          // operands occur for each `a`.
          for (std::uint64_t b : {operands[1], operands[4], operands[8], operands[10], a}) {
            for (int form = hlt_register_register; form <= hlt_location_register; ++form) {
              list->free_all_items();
              TAsmLabel* taken = nullptr;
              TAsmLabel* done = nullptr;
              current_asmdata->create_jump_label(taken);
              current_asmdata->create_jump_label(done);
              TRegister ra = hl->new_register_matching_def(list, def);
              TRegister rb = hl->new_register_matching_def(list, def);
              TRegister result = hl->new_register_matching_def(list, s32);
              hl->load_constant_to_register(list, def, static_cast<aint>(a), ra);
              hl->load_constant_to_register(list, def, static_cast<aint>(b), rb);
              tlocation loc;
              clear_location(loc, LOC_REGISTER, tcgsize_of_type(def));
              // Holds the first operand for the location-register form. The constant-location form
              // replaces it, because there the constant is the first operand and the location has
              // to hold `b`.
              loc.register_ = ra;
              switch (form) {
                case hlt_register_register:
                  hl->compare_register_register_and_branch(list, def, cmp, ra, rb, taken);
                  break;
                case hlt_constant_register:
                  hl->compare_constant_register_and_branch(list, def, cmp, static_cast<aint>(a), rb, taken);
                  break;
                case hlt_constant_location:
                  clear_location(loc, LOC_REGISTER, tcgsize_of_type(def));
                  loc.register_ = rb;
                  hl->compare_constant_location_and_branch(list, def, cmp, static_cast<aint>(a), loc, taken);
                  break;
                case hlt_location_register:
                  hl->compare_location_register_and_branch(list, def, cmp, loc, rb, taken);
                  break;
              }
              // Reached only when the branch was not taken: the result becomes 0 and the jump
              // passes over the other load. Without that jump the code at `taken` would turn the 0
              // into 1.
              hl->load_constant_to_register(list, s32, 0, result);
              hl->jump_always(list, done);
              hl->emit_label(list, taken);
              hl->load_constant_to_register(list, s32, 1, result);
              hl->emit_label(list, done);
              ttestmachine machine(false, 0x100);
              ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
              const bool want = hlt_compare_holds(cmp, a, b, bytes);
              // ASSERT ends the test at the first mismatch; otherwise one wrong comparison could
              // repeat its message and listing for thousands of combinations.
              ASSERT_EQ(machine.read_register(result) & 0xffffffff, want ? 1u : 0u)
                  << "cmp " << c << " bytes " << bytes << (is_signed ? " signed" : " unsigned") << " a=" << a
                  << " b=" << b << " form " << form << "\n"
                  << list_text(*list);
              ++checked;
            }
          }
        }
      }
    }
  }
  // Guards against loops that skip everything and pass without testing. For one type and one
  // comparison there are already 11 * 5 * 4 = 220 runs.
  EXPECT_GT(checked, 1000);
}

// ---------------------------------------------------------------------------
// Forcing a location into a register.

TEST_F(HlCgObjTest, AJumpLocationBecomesOneOrZeroAndAllOnesForACStyleBoolean) {
  struct jump_case {
    tdef* def;
    bool truth;
    std::uint64_t want;
  };
  // True is 1 for a Pascal Boolean but has all 32 bits set for the C-style one; false is 0 for
  // both.
  const std::vector<jump_case> cases = {
      {pascal_bool, true, 1}, {pascal_bool, false, 0}, {c_bool, true, 0xffffffff}, {c_bool, false, 0}};
  for (const jump_case& c : cases) {
    ttestcgsession session;
    TAsmList* list = &session.list;
    thlcgobj* hl = session.hlcg;
    tlocation loc;
    TAsmLabel* true_label = nullptr;
    TAsmLabel* false_label = nullptr;
    current_asmdata->create_jump_label(true_label);
    current_asmdata->create_jump_label(false_label);
    make_jump_location(loc, true_label, false_label);
    // Stands for a condition whose outcome is known: control goes straight to one of the two
    // labels. The labels themselves are placed by the call that follows, which has to turn the
    // arrival at either one into a value.
    hl->jump_always(list, c.truth ? loc.true_label : loc.false_label);
    hl->force_location_into_register(list, loc, c.def, c.def, false);
    // The location is rewritten in place. If it were still a jump, `loc.register_` would name no
    // result, so the test stops here.
    ASSERT_EQ(loc.kind, LOC_REGISTER);
    EXPECT_EQ(loc.size, tcgsize_of_type(c.def));
    ttestmachine machine(false, 0x100);
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    // Only the bits of the type are compared: 32 for the C-style Boolean and 8 for the Pascal one.
    const std::uint64_t mask = c.def == c_bool ? 0xffffffffu : 0xffu;
    EXPECT_EQ(machine.read_register(loc.register_) & mask, c.want) << list_text(*list);
  }
}

TEST_F(HlCgObjTest, AFlagsLocationReleasesTheFlagsRegister) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  tlocation loc;
  clear_location(loc, LOC_FLAGS, OS_8);
  session.hlcg->force_location_into_register(list, loc, pascal_bool, pascal_bool, false);
  EXPECT_EQ(loc.kind, LOC_REGISTER);
  // The release has to be the very last item, after the flags have been turned into a value; an
  // earlier release would let the flags register be reused too soon. The cast gives null for any
  // other kind of item, which the ASSERT reports with the listing.
  auto* last = dynamic_cast<tai_regalloc*>(list->last);
  ASSERT_NE(last, nullptr) << list_text(*list);
  EXPECT_EQ(last->register_, 0x05000000u);
  EXPECT_EQ(last->allocation_type, ra_dealloc);
}

TEST_F(HlCgObjTest, ANarrowedMemoryLocationReadsTheLowPartInBothByteOrders) {
  // The widest integer the compiler keeps in one register, read as 16 bits.
  tdef* wide = build_word_size == 8 ? static_cast<tdef*>(s64) : static_cast<tdef*>(s32);
  // Where `aint` has 32 bits the cast leaves 0x55667788. The low 16 bits are 0x7788 either way, so
  // a single expectation holds for both word sizes.
  const aint value = static_cast<aint>(std::uint64_t{0x1122334455667788});
  for (bool big : {false, true}) {
    target_system.endian = big ? endian_big : endian_little;
    ttestcgsession session;
    TAsmList* list = &session.list;
    thlcgobj* hl = session.hlcg;
    tlocation loc;
    clear_reference_location(loc, LOC_REFERENCE, tcgsize_of_type(wide), 1, tvolatilityset());
    loc.reference = memory_at(list, 0x100, static_cast<std::uint8_t>(build_word_size));
    hl->store_constant_to_reference(list, wide, value, loc.reference);
    // The low part lies at the start of the value in little-endian memory but at its end in
    // big-endian memory. For eight bytes at 0x100 the read has to move to 0x106; reading at 0x100
    // would give 0x1122.
    hl->force_location_into_register(list, loc, s16, s16, false);
    EXPECT_EQ(loc.kind, LOC_REGISTER);
    EXPECT_EQ(loc.size, OS_S16);
    ttestmachine machine(big, 0x1000);
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    EXPECT_EQ(machine.read_register(loc.register_) & 0xffff, 0x7788u) << (big ? "big" : "little") << "\n"
                                                                      << list_text(*list);
  }
}

TEST_F(HlCgObjTest, AConstantRegisterStaysWhenAllowedAndOtherwiseIsCopied) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  // The last argument allows the location to keep its LOC_CREGISTER. When it is false, the value
  // must end up in a different register, so that later changes to the result leave `own` as it
  // was.
  for (bool may_stay : {true, false}) {
    tlocation loc;
    clear_location(loc, LOC_CREGISTER, OS_S32);
    const TRegister own = hl->new_register_matching_def(list, s32);
    loc.register_ = own;
    hl->force_location_into_register(list, loc, s32, s32, may_stay);
    EXPECT_EQ(loc.kind, may_stay ? LOC_CREGISTER : LOC_REGISTER);
    // Checks both directions: the same register when it may stay, and a different one when it may
    // not.
    EXPECT_EQ(loc.register_ == own, may_stay);
  }
}

#if defined(QXC_CPU_I386)
TEST_F(HlCgObjTest, A64BitValueInThe386CompilerTakesARegisterPairExtendedBySign) {
  struct pair_case {
    const char* what;
    tdef* def;
    TCGLoc kind;
    aint value;
    std::uint64_t want;
  };
  // The type the value comes from decides the upper half, not the 64-bit type it goes to. -5 in 32
  // bits is 0xfffffffb: from `s32` the high register becomes all ones, from `u32` it becomes 0.
  // From `u16` the same -5 is 0xfffb, with zeros above.
  const std::vector<pair_case> cases = {
      {"signed register", s32, LOC_REGISTER, -5, 0xfffffffffffffffbull},
      {"unsigned register", u32, LOC_REGISTER, -5, 0x00000000fffffffbull},
      {"positive signed register", s32, LOC_REGISTER, 7, 7},
      {"negative constant", s32, LOC_CONSTANT, -5, 0xfffffffffffffffbull},
      {"positive constant", s32, LOC_CONSTANT, 5, 5},
      {"signed memory", s16, LOC_REFERENCE, -5, 0xfffffffffffffffbull},
      {"unsigned memory", u16, LOC_REFERENCE, -5, 0xfffbull},
      {"64-bit memory", s64, LOC_REFERENCE, -5, 0xfffffffffffffffbull},
  };
  for (bool big : {false, true}) {
    target_system.endian = big ? endian_big : endian_little;
    for (const pair_case& c : cases) {
      ttestcgsession session;
      TAsmList* list = &session.list;
      thlcgobj* hl = session.hlcg;
      tlocation loc;
      const TCgSize size = tcgsize_of_type(c.def);
      if (c.kind == LOC_REFERENCE) {
        clear_reference_location(loc, LOC_REFERENCE, size, 4, tvolatilityset());
        loc.reference = memory_at(list, 0x100, 4);
        if (c.def == s64) {
          // Means the higher address, not the upper half of the value. In little-endian order the
          // low half -5 is at offset 0 and the sign half -1 at offset 4; in big-endian order the
          // two change places.
          treference high = loc.reference;
          high.offset += 4;
          hl->store_constant_to_reference(list, s32, big ? -1 : c.value, loc.reference);
          hl->store_constant_to_reference(list, s32, big ? c.value : -1, high);
        } else {
          hl->store_constant_to_reference(list, c.def, c.value, loc.reference);
        }
      } else {
        clear_location(loc, c.kind, size);
        if (c.kind == LOC_CONSTANT) {
          loc.value = c.value;
        } else {
          loc.register_ = hl->new_register_matching_def(list, c.def);
          hl->load_constant_to_register(list, c.def, c.value, loc.register_);
        }
      }
      hl->force_location_into_register(list, loc, c.def, s64, false);
      // The pair is read below, which makes sense only once the location is a register location,
      // so the test stops here otherwise.
      ASSERT_EQ(loc.kind, LOC_REGISTER) << c.what;
      EXPECT_EQ(loc.size, OS_S64) << c.what;
      ttestmachine machine(big, 0x1000);
      ASSERT_TRUE(machine.run(*list)) << c.what << ": " << machine.failure << "\n" << list_text(*list);
      // Joins the two halves into one value. The low register is masked so that bits above its 32
      // can't spill into the upper half and hide a wrong high register.
      const std::uint64_t got = (machine.read_register(loc.register_high) << 32) |
                                (machine.read_register(loc.register_) & 0xffffffffu);
      EXPECT_EQ(got, c.want) << c.what << (big ? " big" : " little") << "\n" << list_text(*list);
    }
  }
}
#endif

}  // namespace
}  // namespace qxc
