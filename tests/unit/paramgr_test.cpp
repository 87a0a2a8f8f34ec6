// Tests of the parameter manager through a small processor class: hidden
// results and upper bounds, result locations, argument locations, explicit
// register locations, register claims and the description of parts.
#include "codegen/paramgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/parabase.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symtable_fixture.h"
#include "testcpu.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/cpupara.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/cpupara.h"
#elif defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/cpupara.h"
#endif

namespace qxc {
namespace {

using testing_symtable::SymtableFixture;
using testing_symtable::ttestmodule;

// The names of the frame-pointer and stack-pointer registers.
#if defined(QXC_CPU_AARCH64)
constexpr const char* frame_pointer_name = "x29";
constexpr const char* stack_pointer_name = "sp";
#elif defined(QXC_CPU_I386)
constexpr const char* frame_pointer_name = "ebp";
constexpr const char* stack_pointer_name = "esp";
#elif defined(QXC_CPU_POWERPC64)
constexpr const char* frame_pointer_name = "r31";
constexpr const char* stack_pointer_name = "r1";
#endif

// A processor whose parameters all travel in the integer registers 0, 1,
// ... and whose results come back in integer register 0, and which passes
// records larger than 16 bytes by address.
class ttestparamanager : public tparamanager {
  QXC_CLASS(ttestparamanager, tparamanager)

  bool passes_by_address(tvarspez varspez, tdef* def, tproccalloption /*calloption*/) override {
    // The type is looked at only when the specifier does not decide, so def may be null for
    // vs_var, vs_out and vs_constref. With vs_value a record of 16 bytes still goes by value and
    // one of 17 bytes by address.
    return varspez == vs_var || varspez == vs_out || varspez == vs_constref || (def->def_kind == recorddef && def->byte_size() > 16);
  }
  // Gives the parameter at index i of the routine's list the integer register i, whatever its
  // type, and fills only the side asked for. The result 0 means that no stack space is needed.
  std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) override {
    ++parameter_computations;
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
      auto* para = static_cast<tparavarsym*>(def->parameters->item_at(i));
      TCGPara& location = side == callerside ? *para->caller_loc : *para->callee_loc;
      // Has to come before the fields are set, because clearing also resets the size. Without it a
      // second computation of the same side would append a second part.
      location.clear_parts();
      location.def = para->var_def;
      location.size = OS_32;
      location.byte_size = 4;
      TCGParaLocation* part = location.append_part();
      part->loc = LOC_REGISTER;
      part->size = OS_32;
      part->register_ = make_register(R_INTREGISTER, static_cast<TSuperRegister>(i), R_SUBD);
    }
    return 0;
  }
  void compute_result_location(tabstractprocdef* def, tcallercallee /*side*/, tdef* explicit_def,
                               TCGPara& location) override {
    TCgSize size;
    // The shared preparation returns true when it has settled the location itself, as for void and
    // hidden results. Going on would then append a second part, so a register is added only when
    // it returns false, with the size that the preparation worked out.
    if (prepare_result_location(def, explicit_def, size, location)) return;
    ++register_results;
    TCGParaLocation* part = location.append_part();
    part->loc = LOC_REGISTER;
    part->size = size;
    part->register_ = make_register(R_INTREGISTER, 0, R_SUBD);
  }
  std::int64_t compute_varargs_locations(tabstractprocdef* /*def*/, tvarargsparalist* /*arguments*/) override {
    return 0;
  }

  int parameter_computations = 0;
  // Counts only results that reached the register step. Tests read it to prove that a location was
  // cached or that the shared preparation was enough.
  int register_results = 0;
};

// A record or other aggregate of a given size.
class taggregatedef : public tstoreddef {
  // The size is set directly instead of being computed from fields, so a test can place a type on
  // either side of a size limit. The type information names are of no interest here and stay
  // empty.
  QXC_CLASS(taggregatedef, tstoreddef)

  taggregatedef(tdeftyp kind, asizeint bytes) : tstoreddef(kind, false) { size = bytes; }
  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
  std::int8_t natural_alignment() override { return 8; }
};

// Supplies the routine context that temporaries and the frame pointer are taken from. It has no
// parent and does no frame layout of its own.
class ttestprocinfo : public tprocinfo {
  QXC_CLASS(ttestprocinfo, tprocinfo)

  ttestprocinfo() : tprocinfo(nullptr) {}
  void compute_frame_size() override {}
};

class ParaManagerTest : public SymtableFixture {
 protected:
  // Saves the globals it changes before touching them, then builds the environment in order of
  // dependence: the module first, because integer_def registers its type in the module's table,
  // and the code generator before its register allocators. The manager under test is installed
  // last.
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_system = target_system;
    saved_settings = current_settings;
    saved_c_like = c_like_conventions;
    // Starts without any target feature, so a test switches on just the one it is about, such as
    // tf_safecall_exceptions.
    target_system.flags = tsystemflagset();
    target_system.stack_alignment = 16;
    // Conventions in this set suppress the hidden upper bound of open parameters. pocall_register
    // and pocall_stdcall are left out on purpose of comparison: with them the bound is expected.
    c_like_conventions = tproccalloptions{pocall_cdecl, pocall_cppdecl, pocall_mwpascal, pocall_sysv_abi_cdecl,
                                          pocall_ms_abi_cdecl};
    module = new_module("U", 1);
    saved_ptr_sint = ptr_sint_type;
    ptr_sint_type = integer_def();
    cgbase_initialisation();
    asmdata = create<TAsmData>(&module_name);
    current_asmdata = asmdata;
    current_procinfo = create<ttestprocinfo>();
    current_tg = create<ttgobj>();
    current_cg = create<testing_cpu::ttestcg>();
    current_cg->set_up_register_allocators();
    list = create<TAsmList>();
    manager = create<ttestparamanager>();
    paramanager = manager;
  }
  // Undoes SetUp roughly in reverse. The global manager pointer is cleared before the object is
  // freed, and the allocators are torn down while the code generator that holds them still exists.
  void TearDown() override {
    paramanager = nullptr;
    free_object(manager);
    free_object(list);
    current_cg->tear_down_register_allocators();
    free_and_nil(current_cg);
    free_and_nil(current_tg);
    free_and_nil(current_procinfo);
    current_asmdata = nullptr;
    free_object(asmdata);
    // Parameters given to a routine go with its parameter table.
    for (tparavarsym* p : paras)
      if (p->owner == nullptr) free_object(p);
    // Must follow the loop above: freeing a routine frees the parameters in its table, and the
    // loop still reads the owner of every parameter in paras.
    for (tprocdef* d : routines) free_object(d);
    c_like_conventions = saved_c_like;
    // Put back before the base class tears down, since the type it points to until now belongs to
    // the test module's table.
    ptr_sint_type = saved_ptr_sint;
    current_settings = saved_settings;
    target_system = saved_system;
    SymtableFixture::TearDown();
  }

  // Definitions belong to the module's table, which frees them.
  template <class T>
  T* owned(T* def) {
    // The table takes ownership, so a definition passed here must not be freed by the test as
    // well.
    module->interface_symtable->add_definition(def);
    return def;
  }
  // A signed 32-bit type of 4 bytes. Each call creates a new definition, so a test that compares
  // definitions by address has to keep the pointer from one call. The lower bound is written as a
  // subtraction because 2147483648 does not fit a 32-bit int before the minus sign is applied.
  tdef* integer_def() {
    return owned(create<torddef>(s32bit, constexprint_from_int64(-2147483647 - 1),
                                 constexprint_from_int64(2147483647), false));
  }
  tdef* void_def() {
    return owned(create<torddef>(uvoid, constexprint_from_int64(0), constexprint_from_int64(0), false));
  }
  tdef* record_def(asizeint bytes) { return owned(create<taggregatedef>(recorddef, bytes)); }
  // Index bounds 0 to 3 give four elements of 4 bytes, 16 bytes in all. That is small enough to go
  // by value, so a hidden result for this type cannot be due to its size.
  tdef* fixed_array_def() {
    tarraydef* a = create<tarraydef>(0, 3, integer_def());
    a->assign_element_def(integer_def());
    return owned(a);
  }
  tdef* open_array_def() {
    tarraydef* a = tarraydef::construct_open();
    a->assign_element_def(integer_def());
    return owned(a);
  }
  // The same array as open_array_def with one more option. The option is set after the table has
  // taken the definition, which works because the table holds the same object.
  tdef* array_of_const_def() {
    auto* a = static_cast<tarraydef*>(open_array_def());
    a->array_options.include(ado_IsArrayOfConst);
    return a;
  }
  // The upper bound sets the size at one bit per element: 31 gives 32 elements in 4 bytes, 255
  // gives 256 elements in 32 bytes.
  tdef* set_def(asizeint high) { return owned(create<tsetdef>(integer_def(), 0, high, false)); }
  // An old-style object is a value of 24 bytes, while the other kinds are handled as references
  // and get the size of a pointer. The size is set by hand, as no fields are added.
  tobjectdef* object_def(tobjecttyp kind) {
    auto* o = owned(create<tobjectdef>(kind, shortstring("TOBJ"), nullptr, false));
    o->size = kind == odt_object ? 24 : build_pointer_size;
    return o;
  }

  // A routine with the result type, convention and parameters.
  tprocdef* routine(tdef* result, tproccalloption convention, std::vector<tparavarsym*> parameters = {}) {
    tprocdef* def = create<tprocdef>(2, false);
    // Recorded at once, so that TearDown frees the routine even if the test stops at a failed
    // assertion.
    routines.push_back(def);
    def->result_def = result;
    def->calling_convention = convention;
    for (tparavarsym* p : parameters) def->parameter_table->insert_symbol(p, false);
    // The location code walks the parameter list, not the symbol table, so the list has to be
    // rebuilt after the last symbol has been inserted.
    def->rebuild_parameter_list();
    return def;
  }
  // A parameter symbol; the routine it is given to owns it, else the test.
  tparavarsym* parameter(const char* name, tvarspez spez, tdef* def, tvaroptions options = {}) {
    // Numbers follow the order of creation, starting at 1: the first parameter of a test gets 1,
    // the second 2. They set the order within the routine's list and so the register that
    // ttestparamanager assigns.
    auto* p = create<tparavarsym>(name, static_cast<std::uint16_t>(paras.size() + 1), spez, def, options);
    paras.push_back(p);
    return p;
  }

  ttestmodule* module = nullptr;
  // The assembler data is given the address of this string, so it is a member that outlives
  // asmdata and not a local of SetUp.
  shortstring module_name{"U"};
  TAsmData* asmdata = nullptr;
  TAsmList* list = nullptr;
  ttestparamanager* manager = nullptr;
  // Holds every parameter made by the test, whether or not a routine owns it. TearDown tells the
  // two apart by the owner.
  std::vector<tparavarsym*> paras;
  std::vector<tprocdef*> routines;
  tsysteminfo saved_system{};
  tsettings saved_settings{};
  tproccalloptions saved_c_like;
  tdef* saved_ptr_sint = nullptr;
};

// ---------------------------------------------------------------------------
// Results

TEST_F(ParaManagerTest, AggregateResultsGoThroughAHiddenParameterUnderEveryConvention) {
  struct tcase {
    const char* what;
    tdef* def;
    bool hidden;
  };
  const tcase cases[] = {
      {"record", record_def(4), true},
      {"fixed array", fixed_array_def(), true},
      {"short string", owned(tstringdef::construct_short(255, false)), true},
      {"set of 4 bytes", set_def(31), false},
      {"set of 32 bytes", set_def(255), true},
      {"integer", integer_def(), false},
      {"class", object_def(odt_class), false},
      {"old-style object", object_def(odt_object), true},
  };
  for (const tcase& c : cases) {
    // Each convention gets a new routine, because a result location is cached per routine and
    // side. The safecall convention fits the table only because SetUp cleared the target flags.
    for (std::size_t cc = 0; cc < tproccalloption_count; ++cc) {
      auto convention = static_cast<tproccalloption>(cc);
      SCOPED_TRACE(std::string(c.what) + ", convention " + std::to_string(cc));
      tprocdef* def = routine(c.def, convention);
      EXPECT_EQ(manager->returns_result_in_hidden_parameter(c.def, def), c.hidden);
      TCGPara& result = manager->cached_result_location(def, callerside);
      ASSERT_NE(result.first_part, nullptr);
      EXPECT_EQ(result.first_part->next, nullptr);
      if (c.hidden) {
        EXPECT_EQ(result.first_part->loc, LOC_REFERENCE);
        // For a hidden result the location describes the address that is passed: its type is a
        // pointer to the result type, and the part has the same pointer type.
        ASSERT_EQ(result.def->def_kind, pointerdef);
        EXPECT_EQ(static_cast<tpointerdef*>(result.def)->pointed_def, c.def);
        EXPECT_EQ(result.first_part->def, result.def);
      } else {
        EXPECT_EQ(result.first_part->loc, LOC_REGISTER);
        EXPECT_EQ(result.def, c.def);
      }
      EXPECT_EQ(result.alignment, build_pointer_size);
      // The byte size stays that of the result type even when the location holds a pointer. For
      // the 4-byte record it is 4, also where pointers have 8 bytes.
      EXPECT_EQ(result.byte_size, c.def->byte_size());
    }
  }
}

TEST_F(ParaManagerTest, ResultLocationIsComputedOnceAndAnExplicitTypeMakesItTemporary) {
  tprocdef* def = routine(integer_def(), pocall_register);
  TCGPara& first = manager->cached_result_location(def, calleeside);
  TCGParaLocation* part = first.first_part;
  // The second call has to return the same object with the same part. A recomputation would
  // replace the part and raise the counter to 2.
  EXPECT_EQ(&manager->cached_result_location(def, calleeside), &first);
  EXPECT_EQ(first.first_part, part);
  EXPECT_EQ(manager->register_results, 1);
  EXPECT_FALSE(first.temporary);
  EXPECT_EQ(first.size, OS_S32);

  TCGPara explicit_location;
  tdef* record = record_def(32);
  // The explicit type replaces the routine's integer result. Its location is hidden, as it is for
  // any record, and is marked temporary because it does not describe the routine's own result.
  manager->compute_result_location(def, callerside, record, explicit_location);
  EXPECT_TRUE(explicit_location.temporary);
  EXPECT_EQ(static_cast<tpointerdef*>(explicit_location.def)->pointed_def, record);
}

TEST_F(ParaManagerTest, SafecallResultsAreHiddenOnTargetsWithSafecallExceptions) {
  tdef* integer = integer_def();
  tprocdef* safecall = routine(integer, pocall_safecall);
  EXPECT_FALSE(manager->returns_result_in_hidden_parameter(integer, safecall));
  // The flag is read on each query, so the answer for the same routine changes from false to true.
  // An integer result under pocall_cdecl is not affected.
  target_system.flags.include(tf_safecall_exceptions);
  EXPECT_TRUE(manager->returns_result_in_hidden_parameter(integer, safecall));
  EXPECT_FALSE(manager->returns_result_in_hidden_parameter(integer, routine(integer, pocall_cdecl)));
}

TEST_F(ParaManagerTest, ConstructorResultsFollowTheOwningType) {
  tobjectdef* class_type = object_def(odt_class);
  tprocdef* class_constructor = routine(class_type, pocall_register);
  class_constructor->routine_kind = potype_constructor;
  // The type that owns the constructor decides how its result comes back, so both the routine kind
  // and the owner have to be set before the location is first asked for.
  class_constructor->owner_struct = class_type;
  TCGPara& by_class = manager->cached_result_location(class_constructor, callerside);
  EXPECT_EQ(by_class.def, class_type);
  ASSERT_NE(by_class.first_part, nullptr);
  EXPECT_EQ(by_class.first_part->loc, LOC_REGISTER) << "a class reference comes back in a register";

  tobjectdef* object_type = object_def(odt_object);
  // The declared integer result is overridden: an old-style object's constructor returns a pointer
  // to the object in a register. That is why the byte size below is that of a pointer and not the
  // object's 24.
  tprocdef* object_constructor = routine(integer_def(), pocall_register);
  object_constructor->routine_kind = potype_constructor;
  object_constructor->owner_struct = object_type;
  TCGPara& by_object = manager->cached_result_location(object_constructor, callerside);
  ASSERT_EQ(by_object.def->def_kind, pointerdef);
  EXPECT_EQ(static_cast<tpointerdef*>(by_object.def)->pointed_def, object_type);
  EXPECT_EQ(by_object.first_part->loc, LOC_REGISTER);
  EXPECT_EQ(by_object.byte_size, build_pointer_size);

  tdef* record = record_def(4);
  tprocdef* record_constructor = routine(record, pocall_register);
  record_constructor->routine_kind = potype_constructor;
  record_constructor->owner_struct = record;
  EXPECT_EQ(manager->cached_result_location(record_constructor, callerside).first_part->loc, LOC_REFERENCE)
      << "a record constructor fills a hidden result even when the record fits a register";
}

TEST_F(ParaManagerTest, VoidResultIsOneVoidPartWithoutBackEndWork) {
  tdef* v = void_def();
  tprocdef* def = routine(v, pocall_cdecl);
  TCGPara location;
  // Starts with a wrong value, so the check below proves that the preparation writes OS_NO and
  // does not leave the variable alone.
  TCgSize size = OS_64;
  EXPECT_TRUE(manager->prepare_result_location(def, nullptr, size, location));
  EXPECT_EQ(size, OS_NO);
  ASSERT_NE(location.first_part, nullptr);
  EXPECT_EQ(location.first_part->next, nullptr);
  EXPECT_EQ(location.first_part->loc, LOC_VOID);
  EXPECT_EQ(location.first_part->def, v);
  EXPECT_EQ(location.size, OS_NO);
  EXPECT_EQ(location.byte_size, 0);
  manager->cached_result_location(def, callerside);
  // The cached query went through the manager's own result method, which returned early because
  // the preparation had settled the void result.
  EXPECT_EQ(manager->register_results, 0);
}

TEST_F(ParaManagerTest, AssemblerRoutinesAndExplicitResultRegisters) {
  tprocdef* def = routine(integer_def(), pocall_register);
  EXPECT_EQ(internal_error_of([&] { manager->check_assembler_routine(def); }), 2018021501);
  def->routine_options.include(po_assembler);
  EXPECT_TRUE(manager->check_assembler_routine(def));
  EXPECT_EQ(internal_error_of([&] { manager->unsupported_location_request(def, "x0"); }), 200807236);
  // Nothing has been cached for this routine so far, so the query has to compute the location and
  // meets the null type.
  def->result_def = nullptr;
  EXPECT_EQ(internal_error_of([&] { manager->cached_result_location(def, callerside); }), 2026122713)
      << "a routine without a result type is refused, not followed";
}

// ---------------------------------------------------------------------------
// Parameters

TEST_F(ParaManagerTest, OpenParametersGetAHiddenUpperBoundExceptUnderCLikeConventions) {
  struct tcase {
    const char* what;
    tdef* def;
    bool high;
  };
  const tcase cases[] = {
      {"open array", open_array_def(), true},
      {"array of const", array_of_const_def(), true},
      {"open short string", owned(tstringdef::construct_short(0, false)), true},
      {"fixed array", fixed_array_def(), false},
      {"short string", owned(tstringdef::construct_short(255, false)), false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(manager->has_hidden_high_parameter(vs_value, c.def, pocall_register), c.high);
    // A by-reference specifier makes no difference, and neither does pocall_stdcall, which is not
    // among the C-like conventions. The answer depends on the type and on the convention alone in
    // these cases.
    EXPECT_EQ(manager->has_hidden_high_parameter_forwarded(vs_var, c.def, pocall_stdcall), c.high);
    EXPECT_FALSE(manager->has_hidden_high_parameter(vs_value, c.def, pocall_cdecl));
    EXPECT_FALSE(manager->has_hidden_high_parameter(vs_value, c.def, pocall_cppdecl));
  }
}

TEST_F(ParaManagerTest, PassingSizes) {
  struct tcase {
    tvarspez spez;
    tdef* def;
    std::int64_t size;
  };
  // Whatever goes by address counts as one pointer: a vs_const record of 40 bytes does so because
  // 40 is over the limit of 16. An integer by value takes its own 4 bytes. An array of const by
  // value gives 0, and vs_final gives -1.
  const tcase cases[] = {
      {vs_var, record_def(40), build_pointer_size},  {vs_out, integer_def(), build_pointer_size},
      {vs_constref, integer_def(), build_pointer_size}, {vs_value, integer_def(), 4},
      {vs_const, record_def(40), build_pointer_size},   {vs_value, array_of_const_def(), 0},
      {vs_final, integer_def(), -1},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.spez));
    EXPECT_EQ(manager->parameter_passing_size(c.spez, c.def, pocall_register), c.size);
  }
}

TEST_F(ParaManagerTest, ParameterLocationByIndexCopiesTheCallerSide) {
  tdef* integer = integer_def();
  tprocdef* def =
      routine(void_def(), pocall_register, {parameter("A", vs_value, integer), parameter("B", vs_var, integer)});
  // Positions count from 1, so with two parameters 0 and 3 are the nearest values outside the
  // range.
  for (std::int32_t n : {0, 3}) {
    SCOPED_TRACE(n);
    TCGPara location;
    EXPECT_EQ(internal_error_of([&] { manager->parameter_location_by_index(def, n, location); }), 2013060101);
  }
  TCGPara second;
  manager->parameter_location_by_index(def, 2, second);
  ASSERT_NE(second.first_part, nullptr);
  // Position 2 is B, which has index 1 in the list and therefore register 1. Mixing up position
  // and index would give register 2 or fail.
  EXPECT_EQ(second.first_part->register_, make_register(R_INTREGISTER, 1, R_SUBD));
  second.clear_parts();
  EXPECT_NE(paras[1]->caller_loc->first_part, nullptr) << "the copy owns its parts";
}

TEST_F(ParaManagerTest, ExplicitRegisterLocations) {
  tdef* integer = integer_def();
  tparavarsym* frame = parameter("A", vs_value, integer);
  EXPECT_TRUE(manager->set_register_parameter_location(frame, frame_pointer_name));
  // One register name sets the caller and the callee side alike. The register is the full frame
  // pointer, while the part keeps the size of the 4-byte integer type.
  for (TCGPara* side : {frame->caller_loc, frame->callee_loc}) {
    ASSERT_NE(side->first_part, nullptr);
    EXPECT_EQ(side->first_part->loc, LOC_REGISTER);
    EXPECT_EQ(side->first_part->register_, NR_FRAME_POINTER_REG);
    EXPECT_EQ(side->first_part->size, OS_S32);
    EXPECT_EQ(side->first_part->def, integer);
  }
  // The sides hold separate parts, so clearing one cannot leave the other with a freed part.
  EXPECT_NE(frame->caller_loc->first_part, frame->callee_loc->first_part);
  EXPECT_EQ(frame->caller_loc->alignment, build_pointer_size);

  // The stack pointer is a real register but may not carry a parameter, whereas the other name is
  // unknown. Both are refused with false and no internal error, and neither side is left half
  // filled.
  for (const char* refused : {stack_pointer_name, "nosuchregister"}) {
    SCOPED_TRACE(refused);
    tparavarsym* p = parameter("B", vs_value, integer);
    EXPECT_FALSE(manager->set_register_parameter_location(p, refused));
    EXPECT_EQ(p->caller_loc->first_part, nullptr);
    EXPECT_EQ(p->callee_loc->first_part, nullptr);
  }
}

TEST_F(ParaManagerTest, ArgumentLocationsGetFreshRegistersAndTemporaries) {
  tdef* integer = integer_def();
  tdef* record = record_def(16);
  tparavarsym* para = parameter("A", vs_value, record);
  TCGPara& caller = *para->caller_loc;
  caller.def = record;
  // A 16-byte record has no single operand size here, so the location has OS_NO and the byte size
  // carries the length.
  caller.size = OS_NO;
  caller.byte_size = 16;
  caller.alignment = 8;
  // A processor register, a 4-byte stack slot and a 16-byte stack slot.
  TCGParaLocation* in_register = caller.append_part();
  in_register->loc = LOC_REGISTER;
  in_register->size = OS_32;
  in_register->def = integer;
  in_register->shiftval = -8;
  in_register->register_ = make_register(R_INTREGISTER, 2, R_SUBD);
  TCGParaLocation* small_slot = caller.append_part();
  small_slot->loc = LOC_REFERENCE;
  small_slot->size = OS_32;
  small_slot->reference.base = NR_STACK_POINTER_REG;
  small_slot->reference.offset = 16;
  TCGParaLocation* large_slot = caller.append_part();
  large_slot->loc = LOC_REFERENCE;
  large_slot->size = OS_NO;
  large_slot->reference.base = NR_STACK_POINTER_REG;
  large_slot->reference.offset = 24;

  TCGPara built;
  // The false argument asks for places where the argument can be evaluated first, which are not
  // necessarily the ones it is passed in. Registers become new virtual ones, so evaluating one
  // argument does not tie up the processor register meant for another.
  manager->build_parameter_location(list, pocall_register, para, false, built);
  EXPECT_EQ(built.def, record);
  EXPECT_EQ(built.byte_size, 16);
  EXPECT_EQ(built.alignment, 8);
  const TCGParaLocation* first = built.first_part;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->loc, LOC_REGISTER);
  EXPECT_EQ(register_type_of(first->register_), R_INTREGISTER);
  EXPECT_GE(superregister_of(first->register_), first_virtual_int_superregister) << "a new virtual register";
  EXPECT_EQ(first->shiftval, -8);
  EXPECT_EQ(first->def, integer);
  const TCGParaLocation* second = first->next;
  ASSERT_NE(second, nullptr);
  const TCGParaLocation* third = second->next;
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->next, nullptr);
  // The large slot becomes a persistent temporary of the routine's frame.
  EXPECT_EQ(third->loc, LOC_REFERENCE);
  EXPECT_EQ(third->reference.base, current_procinfo->frame_pointer);
  treference temp{};
  // The temporary generator finds a slot by its position, so a reference with just the offset of
  // the built part is enough to ask for its type and size. The size is 16 because a 16-byte record
  // is still passed by value; by address it would be that of a pointer.
  temp.temp_position = third->reference.offset;
  EXPECT_EQ(current_tg->temp_type(temp), tt_persistent);
  EXPECT_EQ(current_tg->temp_size(temp), 16) << "an OS_NO part takes the parameter's passing size";
  // Which branch runs depends on the target the test is built for. With a fixed outgoing area the
  // small value goes through a register of its own; otherwise it keeps its stack reference.
  if (manager->has_fixed_outgoing_area()) {
    EXPECT_EQ(second->loc, LOC_REGISTER) << "a small stack value is evaluated into a register first";
    EXPECT_NE(second->register_, first->register_);
  } else {
    EXPECT_EQ(second->loc, LOC_REFERENCE) << "a pushed value is evaluated where it is";
    EXPECT_EQ(second->reference.base, NR_STACK_POINTER_REG);
  }

  TCGPara direct;
  // With true the large value is built in its final stack slot, so base and offset 24 are kept and
  // no temporary replaces the slot.
  manager->build_parameter_location(list, pocall_register, para, true, direct);
  ASSERT_NE(direct.first_part, nullptr);
  const TCGParaLocation* direct_large = direct.first_part->next->next;
  EXPECT_EQ(direct_large->loc, LOC_REFERENCE);
  EXPECT_EQ(direct_large->reference.base, NR_STACK_POINTER_REG) << "straight to the stack: the slot stays";
  EXPECT_EQ(direct_large->reference.offset, 24);
}

TEST_F(ParaManagerTest, OnlyProcessorRegistersAreClaimedAndReleased) {
  TCGPara location;
  // A memory part keeps its register in the reference's base and other parts keep theirs in
  // register_, so the kind decides which field is filled.
  auto add = [&](TCGLoc loc, TRegister r) {
    TCGParaLocation* part = location.append_part();
    part->loc = loc;
    if (loc == LOC_REFERENCE)
      part->reference.base = r;
    else
      part->register_ = r;
  };
  const TRegister cpu_int = make_register(R_INTREGISTER, 3, R_SUBQ);
  // The first virtual number is the closest one that must not be claimed, which tests the border
  // between processor and virtual registers.
  const TRegister virtual_int = make_register(R_INTREGISTER, first_virtual_int_superregister, R_SUBQ);
  const TRegister cpu_fpu = make_register(R_FPUREGISTER, 1, R_SUBNONE);
  const TRegister virtual_mm = make_register(R_MMREGISTER, first_virtual_mm_superregister, R_SUBMMD);
  const TRegister cpu_mm = make_register(R_MMREGISTER, 2, R_SUBMMD);
  add(LOC_VOID, 0);
  add(LOC_REGISTER, cpu_int);
  add(LOC_CREGISTER, virtual_int);
  add(LOC_FPUREGISTER, cpu_fpu);
  add(LOC_MMREGISTER, virtual_mm);
  add(LOC_CMMREGISTER, cpu_mm);
  add(LOC_REFERENCE, NR_STACK_POINTER_REG);

  // A claim reaches the register's allocator, which marks the register
  // allocated in the list; the release marks it released.
  auto marked = [&](const char* kind, TRegister r) {
    // The line end closes the match, so a register name cannot match as the start of a longer one.
    // The word alloc is also the end of dealloc, so the checks for alloc have to run before the
    // release adds its own lines.
    return testing_cpu::list_text(*list).find(std::string(kind) + " " + virtual_register_name(r).str() + "\n") !=
           std::string::npos;
  };
  manager->reserve_parameter_registers(list, location);
  EXPECT_TRUE(marked("alloc", cpu_int));
  EXPECT_TRUE(marked("alloc", cpu_fpu));
  EXPECT_TRUE(marked("alloc", cpu_mm));
  EXPECT_TRUE(current_cg->allocators[R_INTREGISTER]->used_in_routine.contains(3));
  EXPECT_FALSE(marked("alloc", NR_STACK_POINTER_REG)) << "a memory part claims nothing";
  EXPECT_FALSE(marked("alloc", virtual_int));
  EXPECT_FALSE(marked("alloc", virtual_mm));
  EXPECT_TRUE(testing_symtable::internal_errors.empty()) << "virtual registers are never claimed";

  manager->release_parameter_registers(list, location);
  EXPECT_TRUE(marked("dealloc", cpu_int));
  EXPECT_TRUE(marked("dealloc", cpu_fpu));
  EXPECT_TRUE(marked("dealloc", cpu_mm));

  // The refused kind is added last, because the checks above need a release that runs to its end.
  // It is the release that is expected to stop on a constant part.
  add(LOC_CONSTANT, 0);
  manager->reserve_parameter_registers(list, location);
  EXPECT_EQ(internal_error_of([&] { manager->release_parameter_registers(list, location); }), 2004110212);
}

TEST_F(ParaManagerTest, PartDescriptions) {
  TCGPara location;
  TCGParaLocation* in_register = location.append_part();
  in_register->loc = LOC_REGISTER;
  in_register->shiftval = -16;
  in_register->register_ = make_register(R_INTREGISTER, 5, R_SUBD);
  TCGParaLocation* in_memory = location.append_part();
  in_memory->loc = LOC_REFERENCE;
  in_memory->reference.base = NR_STACK_POINTER_REG;
  in_memory->reference.offset = -40;
  TCGParaLocation* odd = location.append_part();
  odd->loc = LOC_REGISTER;
  odd->shiftval = 3;
  odd->register_ = make_register(R_TEMPREGISTER, 9, R_SUBQ);

  const std::vector<tparalocationpartdescription> d = manager->describe_all_location_parts(location);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].kind, R_INTREGISTER);
  EXPECT_EQ(d[0].subregister, R_SUBD);
  EXPECT_EQ(d[0].superregister, 5);
  // The shift is a signed byte in the part, and widening it without the sign would give 240 here
  // instead of -16.
  EXPECT_EQ(d[0].value, -16) << "the shift widened with its sign";
  // A memory part is told from a register part by 0x80 added to the type of its base register. The
  // superregister is then that of the base, and the value holds the offset instead of a shift.
  EXPECT_EQ(d[1].kind, 0x80 + register_type_of(NR_STACK_POINTER_REG));
  EXPECT_EQ(d[1].superregister, superregister_of(NR_STACK_POINTER_REG));
  EXPECT_EQ(d[1].value, -40);
  EXPECT_EQ(d[2].kind, 0) << "register types outside 1..6 are not described";
  EXPECT_EQ(d[2].subregister, 0);
  EXPECT_EQ(d[2].superregister, 0);
  // An undescribed register type clears the kind and both register numbers, but the shift is still
  // reported and the part keeps its place, so the result has one entry per part.
  EXPECT_EQ(d[2].value, 3);
  EXPECT_TRUE(manager->location_is_on_stack(in_memory));
  EXPECT_FALSE(manager->location_is_on_stack(in_register));
  // A null part is allowed and counts as not on the stack.
  EXPECT_FALSE(manager->location_is_on_stack(nullptr));
}

TEST_F(ParaManagerTest, PreservedAndDestroyedRegistersDefaultToNone) {
  for (auto saved : {manager->callee_saved_integer_registers(pocall_cdecl),
                     manager->callee_saved_mm_registers(pocall_register)}) {
    ASSERT_EQ(saved.size(), 1u);
    // None is expressed by one entry of 0xFFFF, not by an empty list, so a caller that walks the
    // list has to allow for this value. The volatile registers below do use an empty list.
    EXPECT_EQ(saved[0], 0xFFFF);
  }
  EXPECT_TRUE(manager->volatile_integer_registers(pocall_cdecl).empty());
  EXPECT_EQ(manager->parameter_stack_alignment(pocall_cdecl), build_pointer_size);
}

// ---------------------------------------------------------------------------
// The processor's parameter manager

TEST(CpuParaManager, IsInstalledAtStartUpAndFreedAtShutdown) {
  tparamanager* saved = paramanager;
  // Cleared first, so that a non-null pointer afterwards can only come from the initialisation.
  paramanager = nullptr;
  cpupara_initialisation();
  ASSERT_NE(paramanager, nullptr);
  EXPECT_TRUE(paramanager->is_a(tcpuparamanager::static_class()));
  // The null type shows that vs_var is decided by the specifier alone, without reading the type.
  EXPECT_TRUE(paramanager->passes_by_address(vs_var, nullptr, pocall_cdecl));
  paramgr_finalisation();
  EXPECT_EQ(paramanager, nullptr);
  // Finalisation frees the installed manager and clears the pointer, so the earlier one is put
  // back only after that; restoring it sooner would hand it to the finalisation.
  paramanager = saved;
}

}  // namespace
}  // namespace qxc
