// Tests of managed values on the test machine: initialisation, reference
// counting and finalisation of each managed kind with the helper and
// arguments it gets, the nil-object check under its switches, the runs of
// array elements, and the private copy of a value open array.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/cgobj.h"
#include "codegen_fixture.h"
#include "hlcgcall_fixture.h"
#include "symbols/defutil.h"
#include "symbols/symsym.h"

namespace qxc::testing_cpu {
namespace {

// Picks which generator call apply makes, so that one table can hold rows for initialising,
// counting and finalising.
enum class hman_operation { initialise, increment, finalise };

class HlCgManagedTest : public HlCallFixture {
 protected:
  // The symbol found is dereferenced at once, so the name has to be one that the system unit
  // resolves.
  tdef* system_type(const char* name) { return find_system_type_symbol(name)->type_def; }
  // The bounds 0 to -1 describe an empty range; the option included last is what marks the array
  // as dynamic.
  tarraydef* dynamic_array() {
    auto* a = create<tarraydef>(0, -1, ptr_sint_type);
    a->assign_element_def(longint_type);
    a->array_options.include(ado_IsDynamicArray);
    return a;
  }
  tarraydef* open_array_of(tdef* element) {
    tarraydef* a = tarraydef::construct_open();
    a->assign_element_def(element);
    return a;
  }
  // The high bound is count - 1: a count of 12 gives the range 0..11 and so 12 bytes, the element
  // size that the open array copy test reckons with.
  tarraydef* bytes_type(asizeint count) {
    auto* a = create<tarraydef>(0, count - 1, longint_type);
    a->assign_element_def(byte_type);
    return a;
  }
  // Appends the code for one operation to the session's list. Memory changes when a test runs that
  // list on a machine, not here.
  static void apply(ttestcallsession& session, hman_operation op, tdef* def, const treference& ref) {
    switch (op) {
      case hman_operation::initialise: session.hlcg->initialize_managed_value(&session.list, def, ref); break;
      case hman_operation::increment: session.hlcg->increment_reference_count(&session.list, def, ref); break;
      case hman_operation::finalise: session.hlcg->finalize_managed_value(&session.list, def, ref); break;
    }
  }
};

// The address and the content differ, so an argument of 0x100 or 0x4242 tells whether a helper was
// handed the place of the value or what is stored there.
constexpr std::uint64_t hman_value_address = 0x100;
constexpr std::uint64_t hman_value = 0x4242;

TEST_F(HlCgManagedTest, EachKindGetsItsHelperWithItsArguments) {
  struct managed_case {
    const char* what;
    tdef* def;
    hman_operation op;
    const char* helper;  // nil: a store of 0 and no call
    std::size_t arguments;
    bool by_address;     // the first argument is the value's address, else the value
    // When set, the initrtti symbol of the type must exist in the data once the code has been
    // generated.
    bool type_information;
  };
  tdef* record = system_type("TMANAGEDPAIR");
  tdef* dynarray = dynamic_array();
  tdef* interface = system_type("IUNKNOWN");
  // The Linux targets' widestring is the unicodestring; a real one is made.
  tdef* widestring = tstringdef::construct_wide(true);
  const managed_case cases[] = {
      {"ansistring initialised", default_ansistring_type, hman_operation::initialise, nullptr, 0, false, false},
      {"dynamic array initialised", dynarray, hman_operation::initialise, nullptr, 0, false, false},
      {"interface initialised", interface, hman_operation::initialise, nullptr, 0, false, false},
      {"variant initialised", variant_type, hman_operation::initialise, "kzr_variant_init", 1, true, false},
      {"record initialised", record, hman_operation::initialise, "kzr_initialize", 2, true, true},
      {"ansistring counted", default_ansistring_type, hman_operation::increment, "kzr_ansistr_incr_ref", 1, false,
       false},
      {"widestring counted", widestring, hman_operation::increment, "kzr_widestr_incr_ref", 1, true, false},
      {"unicodestring counted", unicodestring_type, hman_operation::increment, "kzr_unicodestr_incr_ref", 1, false,
       false},
      {"dynamic array counted", dynarray, hman_operation::increment, "kzr_dynarray_incr_ref", 1, false, false},
      {"interface counted", interface, hman_operation::increment, "kzr_intf_incr_ref", 1, false, false},
      {"record counted", record, hman_operation::increment, "kzr_addref", 2, true, true},
      {"ansistring finalised", default_ansistring_type, hman_operation::finalise, "kzr_ansistr_decr_ref", 1, true,
       false},
      {"widestring finalised", widestring, hman_operation::finalise, "kzr_widestr_decr_ref", 1, true, false},
      {"variant finalised", variant_type, hman_operation::finalise, "kzr_variant_clear", 1, true, false},
      {"dynamic array finalised", dynarray, hman_operation::finalise, "kzr_dynarray_clear", 2, true, true},
      {"record finalised", record, hman_operation::finalise, "kzr_finalize", 2, true, true},
  };
  // A row is generated in its own session and run on its own machine, so calls and registers of an
  // earlier row cannot count towards it.
  for (const auto& c : cases) {
    ttestcallsession session;
    apply(session, c.op, c.def, at(session, hman_value_address));
    ttestmachine machine(target_system.endian == endian_big, 0x10000);
    // The slot starts out non-zero. If it held 0 beforehand, the rows without a helper would pass
    // even with no store emitted.
    machine.store(hman_value_address, 8, hman_value);
    const auto calls = run(machine, session.list);
    // Rows without a helper end in this branch: their list of calls is empty, and the checks
    // further down index calls[0].
    if (c.helper == nullptr) {
      EXPECT_TRUE(calls.empty()) << c.what << "\n" << list_text(session.list);
      EXPECT_EQ(machine.load(hman_value_address, build_pointer_size), 0u) << c.what;
      continue;
    }
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0].name, name_of(c.helper)) << c.what;
    ASSERT_EQ(calls[0].arguments.size(), c.arguments) << c.what;
    // With 4-byte pointers the comparison keeps the low 32 bits of the argument and ignores
    // whatever the 64-bit value holds above them.
    const std::uint64_t pointer_mask = build_pointer_size == 8 ? ~std::uint64_t{0} : 0xFFFFFFFFu;
    // Counting an ansistring expects the content 0x4242 and finalising it the address 0x100, while
    // a widestring goes by address in both operations.
    EXPECT_EQ(calls[0].arguments[0] & pointer_mask, c.by_address ? hman_value_address : hman_value) << c.what;
    if (c.type_information) {
      EXPECT_NE(data->find_symbol(c.def->type_info_symbol_name(initrtti)), nullptr) << c.what;
    }
  }
}

// The three operations refuse an open array as a whole with an internal error. Each has its own
// code, so the number also shows which of them stopped.
TEST_F(HlCgManagedTest, OpenArraysAreHandledPerElementOnly) {
  tarraydef* open = open_array_of(default_ansistring_type);
  struct open_case {
    hman_operation op;
    std::int32_t code;
  };
  const open_case cases[] = {{hman_operation::increment, 201103054},
                             {hman_operation::initialise, 201103052},
                             {hman_operation::finalise, 201103051}};
  for (const auto& c : cases) {
    ttestcallsession session;
    const treference ref = at(session, hman_value_address);
    EXPECT_EQ(qxc_test::internal_error_of([&] { apply(session, c.op, open, ref); }), c.code);
    // Drops the error just provoked, so that it does not stay recorded for the next row or after
    // the test.
    testing_symtable::internal_errors.clear();
  }
}

// The helper takes a number of elements but the caller has the highest index, so the generator
// must add one: a high of 4 covers elements 0..4 and is passed as 5, whether it is a constant or
// known only when the code runs.
TEST_F(HlCgManagedTest, ArrayHelpersGetTheElementCount) {
  struct count_case {
    bool in_register;
    std::uint64_t expected;
  };
  for (const count_case& c : {count_case{false, 5}, count_case{true, 5}}) {
    ttestcallsession session;
    tlocation high;
    if (c.in_register) {
      clear_location(high, LOC_REGISTER, tcgsize_of_type(size_sint_type));
      high.register_ = session.hlcg->new_integer_register(&session.list, size_sint_type);
      session.hlcg->load_constant_to_register(&session.list, size_sint_type, 4, high.register_);
    } else {
      clear_location(high, LOC_CONSTANT, tcgsize_of_type(size_sint_type));
      high.value = 4;
    }
    session.hlcg->call_managed_array_helper(&session.list, default_ansistring_type, at(session, hman_value_address),
                                            high, "kzr_finalize_array");
    ttestmachine machine(target_system.endian == endian_big, 0x10000);
    const auto calls = run(machine, session.list);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, name_of("kzr_finalize_array"));
    ASSERT_EQ(calls[0].arguments.size(), 3u);
    EXPECT_EQ(calls[0].arguments[0], hman_value_address);
    EXPECT_EQ(calls[0].arguments[2], c.expected) << (c.in_register ? "register" : "constant");
  }
}

TEST_F(HlCgManagedTest, NilObjectCheckOnlyUnderObjectOrRangeChecking) {
  struct check_case {
    bool object_checks;
    bool range_checks;
    std::uint64_t object;
    bool emitted;
    bool fails;
  };
  // With both switches off, even a nil pointer passes without code. With either on, the check is
  // emitted for nil and for 0x500 alike, and the pointer's value decides at run time whether the
  // error call happens.
  const check_case cases[] = {
      {false, false, 0, false, false}, {true, false, 0, true, true},   {false, true, 0, true, true},
      {true, false, 0x500, true, false}, {false, true, 0x500, true, false},
  };
  for (const auto& c : cases) {
    // The settings are global and still hold the previous row's switches, so both are cleared
    // before this row's are set.
    current_settings.local_switches.exclude(cs_check_object);
    current_settings.local_switches.exclude(cs_check_range);
    if (c.object_checks) current_settings.local_switches.include(cs_check_object);
    if (c.range_checks) current_settings.local_switches.include(cs_check_range);
    ttestcallsession session;
    TRegister r = session.hlcg->new_address_register(&session.list, void_pointer_type);
    session.hlcg->load_constant_to_register(&session.list, void_pointer_type, static_cast<aint>(c.object), r);
    // Taken after the pointer has been loaded, so a changed tail can only come from the check
    // itself.
    TLinkedListItem* before = session.list.last;
    session.hlcg->emit_nil_object_check(&session.list, void_pointer_type, r);
    EXPECT_EQ(session.list.last != before, c.emitted);
    ttestmachine machine(target_system.endian == endian_big, 0x10000);
    const auto calls = run(machine, session.list);
    ASSERT_EQ(calls.size(), c.fails ? 1u : 0u);
    if (c.fails) {
      EXPECT_EQ(calls[0].name, name_of("kzr_handleerror"));
      EXPECT_EQ(calls[0].arguments, std::vector<std::uint64_t>{210});
    }
  }
}

TEST_F(HlCgManagedTest, ValueOpenArrayIsCopiedToTheHeapAndFreedFromThere) {
  // The address that the simulated kzr_getmem returns. It lies apart from the source at 0x100, so
  // the later arguments show where the result of the allocation went.
  constexpr std::uint64_t heap = 0x3000;
  tarraydef* open = open_array_of(bytes_type(12));
  ttestcallsession session;
  tlocation high;
  clear_location(high, LOC_CONSTANT, tcgsize_of_type(ptr_sint_type));
  // A high of 4 means 5 elements of 12 bytes, hence the 60 bytes expected for both the allocation
  // and the move.
  high.value = 4;
  TRegister copy = session.hlcg->new_address_register(&session.list, void_pointer_type);
  session.hlcg->copy_value_open_array_to_heap(&session.list, at(session, hman_value_address), high, open, copy);
  EXPECT_TRUE(session.routine->flags.contains(pi_has_open_array_parameter));
  tlocation pointer;
  clear_location(pointer, LOC_REGISTER, build_pointer_size == 8 ? OS_64 : OS_32);
  pointer.register_ = copy;
  // The release goes into the same list as the copy, so one run shows allocation, move and release
  // in that order.
  session.hlcg->free_value_open_array_copy(&session.list, open, pointer);
  ttestmachine machine(target_system.endian == endian_big, 0x10000);
  // The callback supplies the result of each simulated call. The heap address has to come from
  // here, since no real allocator stands behind kzr_getmem.
  const auto calls = run(machine, session.list, [](const ttestcall& call, ttestmachine&) -> std::uint64_t {
    return call.name == name_of("kzr_getmem") ? heap : 0;
  });
  ASSERT_EQ(calls.size(), 3u) << list_text(session.list);
  EXPECT_EQ(calls[0].name, name_of("kzr_getmem"));
  EXPECT_EQ(calls[0].arguments, std::vector<std::uint64_t>{60});
  EXPECT_EQ(calls[1].name, name_of("MOVE"));
  EXPECT_EQ(calls[1].arguments, (std::vector<std::uint64_t>{hman_value_address, heap, 60}));
  EXPECT_EQ(calls[2].name, name_of("kzr_freemem"));
  EXPECT_EQ(calls[2].arguments, std::vector<std::uint64_t>{heap});
  // The register still holds the heap address at the end, so neither the move nor the release has
  // overwritten it.
  EXPECT_EQ(machine.read_register(copy), heap);
}

}  // namespace
}  // namespace qxc::testing_cpu
