// Tests of the type-aware code generator's location conversions and its
// floating-point and vector moves, run on the test machine: values forced
// into memory, into floating-point and vector registers, the reference of
// the data a location designates, and the copy that shares no register
// with a variable.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcg2ll.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "hlcg_fixture.h"
#include "ncg/ncgutil.h"
#include "nodes/ncon.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/nld.h"
#include "nodes/node.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestinstruction;
using testing_cpu::ttestmachine;
using testing_hlcg::error_of;

// The machine's type-aware generator with the generic conversions and
// copies in place of the bridge's.
class hlcv_generic_hlcg : public testing_cpu::ttesthlcg {
  QXC_CLASS(hlcv_generic_hlcg, testing_cpu::ttesthlcg)

  void force_location_into_memory(TAsmList* list, tlocation& loc, tdef* def) override {
    // The qualified name reaches the generic body directly. Without it the call would be virtual
    // and come straight back to this override.
    thlcgobj::force_location_into_memory(list, loc, def);
  }
  void copy_fpu_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                       const treference& destination) override {
    thlcgobj::copy_fpu_reference_to_reference(list, fromdef, todef, source, destination);
  }
  void load_location_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc, TRegister r,
                                    pmmshuffle shuffle) override {
    thlcgobj::load_location_to_mm_register(list, fromdef, todef, loc, r, shuffle);
  }
};

// The tests emit code into a session's list, run it on a machine of the chosen byte order and read
// the outcome from its registers or memory. Where two implementations must agree, the same cases
// are run on the session's own generator and on the generic one. The byte order is set before a
// session is opened, and the machine is made with the same order.
class HlCgConvertTest : public testing_hlcg::HlCgFixture {
 protected:
  tarraydef* dynamic_array_of(tdef* element) {
    // The bounds 0 to -1 hold no elements; the option set below is what marks the array as
    // dynamic. Its value is then a pointer, whatever the element type.
    auto* a = keep(create<tarraydef>(0, -1, ptr_sint_type));
    a->assign_element_def(element);
    a->array_options.include(ado_IsDynamicArray);
    return a;
  }
  tarraydef* open_array_of(tdef* element) {
    auto* a = keep(tarraydef::construct_open());
    a->assign_element_def(element);
    return a;
  }
  // Stores a 64-bit pattern at the reference in the target's byte order,
  // as two halves where a constant holds 32 bits.
  static void store_pattern64(TAsmList* list, const treference& ref, std::uint64_t pattern) {
    // The condition is known at compile time and selects one store of the whole pattern or two
    // stores of 32 bits.
    if constexpr (build_word_size == 8) {
      current_cg->store_constant_to_reference(list, OS_64, static_cast<aint>(pattern), ref);
    } else {
      // The half that goes 4 bytes further on is the low one in big-endian order and the high one
      // in little-endian order. For 0x1122334455667788 a big-endian target gets 0x11223344 at the
      // reference and 0x55667788 four bytes later.
      treference low = ref;
      treference high = ref;
      (target_system.endian == endian_big ? low : high).offset += 4;
      current_cg->store_constant_to_reference(list, OS_32, static_cast<aint>(pattern & 0xffffffffu), low);
      current_cg->store_constant_to_reference(list, OS_32, static_cast<aint>(pattern >> 32), high);
    }
  }
  // The instructions of the list of one kind.
  static std::vector<ttestinstruction*> instructions_of(const TAsmList& list, testing_cpu::ttestop op) {
    std::vector<ttestinstruction*> found;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
      // Items that are not test instructions give null here and are passed over, so the list may
      // hold allocations and notes as well.
      auto* i = dynamic_cast<ttestinstruction*>(item);
      if (i != nullptr && i->test_op == op) found.push_back(i);
    }
    return found;
  }
};

// ---------------------------------------------------------------------------
// Into memory.

TEST_F(HlCgConvertTest, ForcingIntoMemoryStoresTheValueInATemporaryOfTheType) {
  tdef* pointer_sized = ptr_uint_type;
  struct memory_case {
    const char* what;
    TCGLoc kind;
    tdef* def;
    tdef* read_def;  // the type the temporary is read back as
    aint value;
    std::int64_t temp_bytes;
  };
  // The array cases carry a pointer-sized value in a register and expect a temporary of pointer
  // size, not of the size of their elements. -3855 is 0xf0f1 in 16 bits, which makes the constant
  // case cover a negative value.
  const std::vector<memory_case> cases = {
      {"constant", LOC_CONSTANT, s16, s16, -3855, 2},
      {"register", LOC_REGISTER, s32, s32, 0x12345678, 4},
      {"register variable", LOC_CREGISTER, u8, u8, 0xab, 1},
      {"dynamic array", LOC_REGISTER, dynamic_array_of(s32), pointer_sized, 0x1234, build_pointer_size},
      {"open array", LOC_REGISTER, open_array_of(s32), pointer_sized, 0x2345, build_pointer_size},
  };
  for (bool generic : {false, true}) {
    for (bool big : {false, true}) {
      set_byte_order(big);
      for (const memory_case& c : cases) {
        ttestcgsession session;
        TAsmList* list = &session.list;
        hlcv_generic_hlcg generic_hlcg;
        // Both generators go through the same base pointer, so the virtual call below picks either
        // the session's conversion or the generic one.
        thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
        const std::string what = std::string(c.what) + (generic ? " generic" : " bridge") + (big ? " big" : " little");
        tlocation loc;
        // The size comes from the type the value is read back as, because for the array cases the
        // register holds an address rather than the array that the definition describes.
        const TCgSize size = tcgsize_of_type(c.read_def);
        clear_location(loc, c.kind, size);
        if (c.kind == LOC_CONSTANT) {
          loc.value = c.value;
        } else {
          // The register is chosen from the definition, but it is filled through the low-level
          // generator with the size computed above, so the array cases need no type-aware constant
          // load.
          loc.register_ = hl->new_register_matching_def(list, c.def);
          current_cg->load_constant_to_register(list, size, c.value, loc.register_);
        }
        hl->force_location_into_memory(list, loc, c.def);
        // The checks that follow use the reference, which has a meaning only once the location has
        // become memory.
        ASSERT_EQ(loc.kind, LOC_REFERENCE) << what;
        EXPECT_EQ(loc.size, size) << what;
        EXPECT_EQ(loc.reference.alignment, c.def->natural_alignment()) << what;
        EXPECT_EQ(current_tg->temp_size(loc.reference), c.temp_bytes) << what;
        // Reading the temporary back through emitted code checks the stored value in either byte
        // order without working out the temporary's address.
        const TRegister result = hl->new_register_matching_def(list, c.read_def);
        hl->load_reference_to_register(list, c.read_def, c.read_def, loc.reference, result);
        testing_cpu::ttestmachine machine = machine_for(big);
        ASSERT_TRUE(machine.run(*list)) << what << ": " << machine.failure << "\n" << list_text(*list);
        // Just the bits that belong to the value are compared, so whatever an extension leaves
        // above them does not matter. The pointer-sized test values are below 2^32, so the 32-bit
        // mask loses nothing of them.
        const std::uint64_t mask = size == OS_S16 ? 0xffff : size == OS_8 ? 0xff : 0xffffffff;
        EXPECT_EQ(machine.read_register(result) & mask, static_cast<std::uint64_t>(c.value) & mask)
            << what << "\n" << list_text(*list);
      }
    }
  }
}

TEST_F(HlCgConvertTest, MemoryStaysAndKindsWithoutAPlaceStopWithTheirInternalError) {
  // Four singles make 16 bytes, which matches the OS_M128 register used for the vector case below.
  tdef* vector = keep(create<tarraydef>(0, 3, s32));
  static_cast<tarraydef*>(vector)->assign_element_def(single_type);
  for (bool generic : {false, true}) {
    ttestcgsession session;
    TAsmList* list = &session.list;
    hlcv_generic_hlcg generic_hlcg;
    thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
    // Memory is already where it should be.
    tlocation memory;
    clear_reference_location(memory, LOC_CREFERENCE, OS_32, 4, tvolatilityset());
    memory.reference = memory_at(list, 0x100, 4);
    // Building the reference may have emitted code. The list is emptied so that finding it empty
    // afterwards means the conversion itself added nothing.
    list->free_all_items();
    // The conversion changes the location in place, so a copy is needed to show that the reference
    // stayed the same.
    const tlocation before = memory;
    hl->force_location_into_memory(list, memory, s32);
    EXPECT_TRUE(list->is_empty()) << list_text(*list);
    EXPECT_TRUE(same_reference(memory.reference, before.reference));
    EXPECT_EQ(memory.kind, LOC_CREFERENCE);

    tlocation mm;
    // A whole vector in a vector register is refused with its own number, while flags and an empty
    // location share another, because the conversion has no memory form for them.
    clear_location(mm, LOC_MMREGISTER, OS_M128);
    mm.register_ = current_cg->new_mm_register(list, OS_M128);
    EXPECT_EQ(error_of([&] { hl->force_location_into_memory(list, mm, vector); }), 2012062301)
        << (generic ? "generic" : "bridge");
    tlocation flags;
    clear_location(flags, LOC_FLAGS, OS_8);
    EXPECT_EQ(error_of([&] { hl->force_location_into_memory(list, flags, u8); }), 2011010304);
    tlocation nothing;
    clear_location(nothing, LOC_VOID, OS_NO);
    EXPECT_EQ(error_of([&] { hl->force_location_into_memory(list, nothing, u8); }), 2011010304);
  }
}

// ---------------------------------------------------------------------------
// Into floating-point and vector registers.

TEST_F(HlCgConvertTest, AFloatingPointRegisterGoesToMemoryAndBackWithItsBitPattern) {
  const std::uint64_t pattern = 0x400921fb54442d18ull;  // pi as a double
  for (bool big : {false, true}) {
    set_byte_order(big);
    ttestcgsession session;
    TAsmList* list = &session.list;
    thlcgobj* hl = session.hlcg;
    tlocation loc;
    clear_location(loc, LOC_FPUREGISTER, OS_F64);
    loc.register_ = hl->new_fpu_register(list, double_type);
    const treference source = memory_at(list, 0x100, 8);
    // This store is emitted ahead of the load from the same address, so the list sets up its own
    // input when it runs.
    store_pattern64(list, source, pattern);
    hl->load_reference_to_fpu_register(list, double_type, double_type, source, loc.register_);
    hl->force_location_into_memory(list, loc, double_type);
    ASSERT_EQ(loc.kind, LOC_REFERENCE);
    EXPECT_EQ(current_tg->temp_size(loc.reference), 8);
    // The reference is kept because the next conversion overwrites the location. Trying to retype
    // it afterwards fails if the temporary has already been given back, and that is how its
    // release is observed.
    const treference temp = loc.reference;
    hl->force_location_into_fpu_register(list, loc, double_type, false);
    ASSERT_EQ(loc.kind, LOC_FPUREGISTER);
    EXPECT_EQ(loc.size, OS_F64);
    // The temporary was released once the value left it.
    EXPECT_FALSE(current_tg->retype_temp(temp, tt_normal));
    testing_cpu::ttestmachine machine = machine_for(big);
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    EXPECT_EQ(machine.read_register(loc.register_), pattern) << list_text(*list);
  }
}

TEST_F(HlCgConvertTest, AFloatingPointRegisterStaysWhenItMayAndAVectorRegisterGoesThroughMemory) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  tlocation loc;
  // This kind denotes a register variable. When the last argument is true, the location may stay
  // as it is and no code is emitted. When it is false, the value must be moved to a register of
  // its own, so that later changes do not reach the variable.
  clear_location(loc, LOC_CFPUREGISTER, OS_F64);
  loc.register_ = hl->new_fpu_register(list, double_type);
  const TRegister own = loc.register_;
  list->free_all_items();
  hl->force_location_into_fpu_register(list, loc, double_type, true);
  EXPECT_TRUE(list->is_empty());
  EXPECT_EQ(loc.register_, own);
  hl->force_location_into_fpu_register(list, loc, double_type, false);
  EXPECT_EQ(loc.kind, LOC_FPUREGISTER);
  EXPECT_NE(loc.register_, own);

  tlocation mm;
  clear_location(mm, LOC_MMREGISTER, OS_F64);
  mm.register_ = hl->new_mm_register(list, double_type);
  hl->force_location_into_fpu_register(list, mm, double_type, false);
  EXPECT_EQ(mm.kind, LOC_FPUREGISTER);
  EXPECT_EQ(register_type_of(mm.register_), R_FPUREGISTER);
  // One store in the whole list shows that the vector value was written to memory once on its way;
  // the register copy made earlier adds none.
  EXPECT_EQ(instructions_of(*list, testing_cpu::tm_stx).size(), 1u) << list_text(*list);
}

TEST_F(HlCgConvertTest, A32BitIntegerForcedIntoAVectorRegisterBecomesASingleBitPattern) {
  for (bool generic : {false, true}) {
    for (bool big : {false, true}) {
      set_byte_order(big);
      ttestcgsession session;
      TAsmList* list = &session.list;
      hlcv_generic_hlcg generic_hlcg;
      thlcgobj* hl = generic ? static_cast<thlcgobj*>(&generic_hlcg) : session.hlcg;
      tlocation loc;
      clear_location(loc, LOC_REGISTER, OS_32);
      loc.register_ = hl->new_register_matching_def(list, u32);
      hl->load_constant_to_register(list, u32, 0x40490fdb, loc.register_);
      // The definition is passed by reference and replaced by the conversion. A local copy keeps
      // the fixture's own u32 pointer unchanged.
      tdef* def = u32;
      hl->force_location_into_mm_register(list, loc, def, false);
      // The 32 bits are carried over without a numeric conversion, so both the definition and the
      // location size must now say single, or later code would treat the register as an integer.
      EXPECT_EQ(def, single_type);
      ASSERT_EQ(loc.kind, LOC_MMREGISTER);
      EXPECT_EQ(loc.size, OS_F32);
      EXPECT_EQ(register_type_of(loc.register_), R_MMREGISTER);
      testing_cpu::ttestmachine machine = machine_for(big);
      ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
      // The mask leaves out the upper part of the vector register, about which a 32-bit value says
      // nothing.
      EXPECT_EQ(machine.read_register(loc.register_) & 0xffffffff, 0x40490fdbu) << list_text(*list);
    }
  }
}

TEST_F(HlCgConvertTest, AFloatingPointRegisterForcedIntoAVectorRegisterKeepsItsType) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  tlocation loc;
  clear_location(loc, LOC_FPUREGISTER, OS_F64);
  loc.register_ = hl->new_fpu_register(list, double_type);
  const treference source = memory_at(list, 0x100, 8);
  store_pattern64(list, source, 0x1122334455667788);
  hl->load_reference_to_fpu_register(list, double_type, double_type, source, loc.register_);
  // Unlike the integer case, a double is already a floating-point type, so the definition comes
  // back unchanged while just the register file differs.
  tdef* def = double_type;
  hl->force_location_into_mm_register(list, loc, def, false);
  EXPECT_EQ(def, double_type);
  ASSERT_EQ(loc.kind, LOC_MMREGISTER);
  EXPECT_EQ(loc.size, OS_F64);
  testing_cpu::ttestmachine machine = machine_for(false);
  ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
  EXPECT_EQ(machine.read_register(loc.register_), 0x1122334455667788u) << list_text(*list);

  // A vector register variable stays when it may.
  clear_location(loc, LOC_CMMREGISTER, OS_F64);
  loc.register_ = hl->new_mm_register(list, double_type);
  // The earlier code has already been run, and clearing it lets the empty list prove that the
  // register variable needed no move.
  list->free_all_items();
  hl->force_location_into_mm_register(list, loc, def, true);
  EXPECT_TRUE(list->is_empty());
  EXPECT_EQ(loc.kind, LOC_CMMREGISTER);
}

TEST_F(HlCgConvertTest, CopiesBetweenSingleAndDoubleInMemoryGoThroughTheDouble) {
  // The first pair spells out its type so that the list has one element type for the loop to
  // deduce. Both directions are tried because the widening belongs to the load and the narrowing
  // to the store.
  for (auto [from, to] : {std::pair<tdef*, tdef*>{single_type, double_type}, {double_type, single_type}}) {
    ttestcgsession session;
    TAsmList* list = &session.list;
    hlcv_generic_hlcg generic;
    const treference source = memory_at(list, 0x100, 8);
    const treference destination = memory_at(list, 0x200, 8);
    // Code from building the references is dropped, so the counts below cover the copy alone.
    list->free_all_items();
    generic.copy_fpu_reference_to_reference(list, from, to, source, destination);
    const auto loads = instructions_of(*list, testing_cpu::tm_ldx);
    const auto stores = instructions_of(*list, testing_cpu::tm_stx);
    ASSERT_EQ(loads.size(), 1u) << list_text(*list);
    ASSERT_EQ(stores.size(), 1u) << list_text(*list);
    // From single to double the load goes from 4 to 8 bytes and the store from 8 to 8. In the
    // other direction the load goes from 8 to 8 and the store from 8 to 4. The register in between
    // holds 8 bytes in both cases.
    EXPECT_EQ(loads[0]->from_bytes, from->byte_size()) << list_text(*list);
    EXPECT_EQ(loads[0]->to_bytes, 8) << list_text(*list);
    EXPECT_EQ(stores[0]->from_bytes, 8) << list_text(*list);
    EXPECT_EQ(stores[0]->to_bytes, to->byte_size()) << list_text(*list);
    EXPECT_EQ(register_type_of(loads[0]->operands[0]->reg), R_FPUREGISTER);
  }
}

TEST_F(HlCgConvertTest, FloatingPointAndVectorDispatchesStopOnKindsTheyCannotTake) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  hlcv_generic_hlcg generic;
  const TRegister fpu = hl->new_fpu_register(list, double_type);
  const TRegister mm = hl->new_mm_register(list, double_type);
  tlocation integer;
  clear_location(integer, LOC_REGISTER, OS_32);
  // The location is 32 bits wide. The last two table entries pair it with a 16-bit definition, so
  // they fail on the size check although an integer register may be an acceptable kind there.
  integer.register_ = hl->new_register_matching_def(list, s32);
  tlocation flags;
  clear_location(flags, LOC_FLAGS, OS_8);
  tlocation constant;
  clear_location(constant, LOC_CONSTANT, OS_32);
  const treference ref = memory_at(list, 0x100, 8);
  struct error_case {
    const char* what;
    std::int32_t error;
    std::function<void()> run;
  };
  // The entries hold lambdas instead of results, so that each error is raised inside error_of and
  // the next case can still run. They capture the locals above by reference and so must be called
  // within this test.
  const std::vector<error_case> cases = {
      {"float load from an integer register", 2010120412,
       [&] { generic.thlcgobj::load_fpu_location_to_register(list, double_type, double_type, integer, fpu); }},
      {"float store of a constant", 2014080802,
       [&] { hl->store_fpu_location_to_reference(list, double_type, double_type, constant, ref); }},
      {"float register into an integer register", 2010120413,
       [&] { generic.thlcgobj::store_fpu_register_to_location(list, double_type, double_type, fpu, integer); }},
      {"flags into a vector register", 2010120414,
       [&] { generic.load_location_to_mm_register(list, u8, double_type, flags, mm, nullptr); }},
      {"vector register into an integer register", 2010120415,
       [&] { generic.thlcgobj::store_mm_register_to_location(list, double_type, double_type, mm, integer, nullptr); }},
      {"flags into memory through a vector register", 2014080803,
       [&] { hl->store_location_to_reference_via_mm(list, u8, double_type, flags, ref, nullptr); }},
      {"vector load whose location size disagrees", 2012071226,
       [&] { hl->load_location_to_mm_register(list, s16, double_type, integer, mm, nullptr); }},
      {"vector store whose location size disagrees", 2012071216,
       [&] { hl->store_mm_register_to_location(list, double_type, s16, mm, integer, nullptr); }},
  };
  for (const error_case& c : cases) EXPECT_EQ(error_of(c.run), c.error) << c.what;
}

// ---------------------------------------------------------------------------
// The reference of the data.

TEST_F(HlCgConvertTest, TheReferenceOfTheDataFollowsAPointerOnlyWhenTheLocationHoldsOne) {
  for (bool big : {false, true}) {
    set_byte_order(big);
    ttestcgsession session;
    TAsmList* list = &session.list;
    thlcgobj* hl = session.hlcg;
    // Memory at 0x100 holds the pointer 0x200; the data there is 0x5a5a1234.
    const treference cell = memory_at(list, 0x100, build_pointer_size);
    // The pointer and the data are written by emitted code, placed before the loads that depend on
    // them.
    hl->store_constant_to_reference(list, ptr_uint_type, 0x200, cell);
    const treference data_ref = memory_at(list, 0x200, 4);
    hl->store_constant_to_reference(list, u32, 0x5a5a1234, data_ref);
    tlocation memory;
    clear_reference_location(memory, LOC_REFERENCE, testing_hlcg::address_size, build_pointer_size, tvolatilityset());
    memory.reference = cell;
    treference through;
    // With the flag true the memory cell is taken to hold a pointer, which is loaded into a
    // register that becomes the new base. With it false, the cell itself is the data and its
    // reference comes back unchanged.
    hl->reference_from_location(list, u32, memory, through, true, 4);
    EXPECT_EQ(through.alignment, 4);
    EXPECT_NE(through.base, cell.base);
    treference itself;
    hl->reference_from_location(list, u32, memory, itself, false, 4);
    EXPECT_TRUE(same_reference(itself, cell));
    tlocation in_register;
    clear_location(in_register, LOC_REGISTER, testing_hlcg::address_size);
    in_register.register_ = hl->new_register_matching_def(list, ptr_uint_type);
    hl->load_constant_to_register(list, ptr_uint_type, 0x200, in_register.register_);
    treference from_register;
    // The pointer is already in a register here, so that register becomes the base at offset 0,
    // and the alignment comes from the last argument.
    hl->reference_from_location(list, u32, in_register, from_register, true, 2);
    EXPECT_EQ(from_register.base, in_register.register_);
    EXPECT_EQ(from_register.offset, 0);
    EXPECT_EQ(from_register.alignment, 2);
    const TRegister a = hl->new_register_matching_def(list, u32);
    const TRegister b = hl->new_register_matching_def(list, u32);
    // Both loads must arrive at the same data at 0x200, one through the pointer in memory and one
    // through the pointer in the register.
    hl->load_reference_to_register(list, u32, u32, through, a);
    hl->load_reference_to_register(list, u32, u32, from_register, b);
    testing_cpu::ttestmachine machine = machine_for(big);
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    EXPECT_EQ(machine.read_register(a) & 0xffffffff, 0x5a5a1234u) << list_text(*list);
    EXPECT_EQ(machine.read_register(b) & 0xffffffff, 0x5a5a1234u) << list_text(*list);

    // With the flag false the register would have to be the data itself, and a register has no
    // address to refer to. A constant is refused even with the flag true.
    EXPECT_EQ(error_of([&] { hl->reference_from_location(list, u32, in_register, from_register, false, 4); }),
              200410231);
    tlocation constant;
    clear_location(constant, LOC_CONSTANT, OS_32);
    EXPECT_EQ(error_of([&] { hl->reference_from_location(list, u32, constant, from_register, true, 4); }),
              200309181);
  }
}

// ---------------------------------------------------------------------------
// The copy that shares no register with a variable.

TEST_F(HlCgConvertTest, TheSafeCopyGivesVariablesRegistersNewOnesAndKeepsTheFramePointer) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  // A register variable holding 77 and a frame slot at frame - 16 + index 8
  // holding 0x4242.
  tlocation variable;
  clear_location(variable, LOC_CREGISTER, OS_32);
  variable.register_ = hl->new_register_matching_def(list, s32);
  hl->load_constant_to_register(list, s32, 77, variable.register_);
  tlocation frame_slot;
  clear_reference_location(frame_slot, LOC_REFERENCE, OS_32, 4, tvolatilityset());
  // The frame pointer does not change while the routine's body runs, so a copy may share it as a
  // base; the index can change and must be copied.
  frame_slot.reference.base = current_procinfo->frame_pointer;
  frame_slot.reference.index = hl->new_register_matching_def(list, ptr_uint_type);
  frame_slot.reference.offset = -16;
  hl->load_constant_to_register(list, ptr_uint_type, 8, frame_slot.reference.index);
  // The slot lies at frame - 16 + 8, which is frame - 8. The index is loaded before this store
  // because the address depends on it.
  hl->store_constant_to_reference(list, s32, 0x4242, frame_slot.reference);
  tlocation pointed;
  clear_reference_location(pointed, LOC_CREFERENCE, OS_32, 4, tvolatilityset());
  pointed.reference = memory_at(list, 0x300, 4);
  hl->store_constant_to_reference(list, s32, 0x777, pointed.reference);

  tlocation copy;
  // The copy keeps the variable kind but gets another register, unlike the forced conversions
  // above, which turn a variable into a temporary.
  hl->copy_location_to_new_registers(list, s32, variable, copy);
  EXPECT_EQ(copy.kind, LOC_CREGISTER);
  EXPECT_NE(copy.register_, variable.register_);
  tlocation frame_copy;
  hl->copy_location_to_new_registers(list, s32, frame_slot, frame_copy);
  EXPECT_EQ(frame_copy.reference.base, frame_slot.reference.base);
  EXPECT_NE(frame_copy.reference.index, frame_slot.reference.index);
  EXPECT_EQ(frame_copy.reference.offset, -16);
  tlocation pointed_copy;
  hl->copy_location_to_new_registers(list, s32, pointed, pointed_copy);
  // An ordinary base register is treated like the index and replaced, since the code may assign to
  // it later.
  EXPECT_NE(pointed_copy.reference.base, pointed.reference.base);
  tlocation constant;
  clear_location(constant, LOC_CONSTANT, OS_32);
  constant.value = 9;
  tlocation constant_copy;
  // A constant occupies no register, so copying its kind and value is enough.
  hl->copy_location_to_new_registers(list, s32, constant, constant_copy);
  EXPECT_EQ(constant_copy.kind, LOC_CONSTANT);
  EXPECT_EQ(constant_copy.value, 9);

  // The copies hold the values even after the variables change.
  hl->load_constant_to_register(list, s32, 1, variable.register_);
  // A copy that shared this index would now read at frame - 16 instead of frame - 8, and one that
  // shared the base below would read near address 0 instead of 0x300.
  hl->load_constant_to_register(list, ptr_uint_type, 0, frame_slot.reference.index);
  hl->load_constant_to_register(list, ptr_uint_type, 0, pointed.reference.base);
  const TRegister a = hl->new_register_matching_def(list, s32);
  const TRegister b = hl->new_register_matching_def(list, s32);
  const TRegister c = hl->new_register_matching_def(list, s32);
  // These loads follow the changes to the variables in the list, so they show what the copies hold
  // at that later point.
  hl->load_location_to_register(list, s32, s32, copy, a);
  hl->load_location_to_register(list, s32, s32, frame_copy, b);
  hl->load_location_to_register(list, s32, s32, pointed_copy, c);
  testing_cpu::ttestmachine machine = machine_for(false);
  ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
  EXPECT_EQ(machine.read_register(a) & 0xffffffff, 77u) << list_text(*list);
  EXPECT_EQ(machine.read_register(b) & 0xffffffff, 0x4242u) << list_text(*list);
  EXPECT_EQ(machine.read_register(c) & 0xffffffff, 0x777u) << list_text(*list);

  struct error_case {
    const char* what;
    TCGLoc kind;
    std::int32_t error;
  };
  // The temporary registers fail with one number and the kinds that hold no value in a register or
  // memory with another, so the two reasons can be told apart.
  const std::vector<error_case> cases = {{"temporary register", LOC_REGISTER, 2012012702},
                                         {"temporary float register", LOC_FPUREGISTER, 2012012702},
                                         {"jump", LOC_JUMP, 2012012701},
                                         {"flags", LOC_FLAGS, 2012012701},
                                         {"void", LOC_VOID, 2012012701},
                                         {"invalid", LOC_INVALID, 2012012701}};
  for (const error_case& e : cases) {
    tlocation source;
    // A jump location is described by its labels and has its own set-up function. Null labels will
    // do because the copy is refused because of the kind.
    if (e.kind == LOC_JUMP)
      make_jump_location(source, nullptr, nullptr);
    else
      clear_location(source, e.kind, OS_32);
    tlocation out;
    EXPECT_EQ(error_of([&] { hl->copy_location_to_new_registers(list, s32, source, out); }), e.error) << e.what;
  }
  TRegister out = 0;
  // The source is an integer register and the requested register type is a vector one, a pairing
  // that the copy to a new register must refuse.
  EXPECT_EQ(error_of([&] {
              hl->copy_to_new_register_of_type(list, s32, variable.register_, out, R_MMREGISTER);
            }),
            2013112910);
}

// ---------------------------------------------------------------------------
// Record fields by name.

TEST_F(HlCgConvertTest, NamedFieldsAreReadAndWrittenAtTheirOffsets) {
  trecorddef* record = keep(crecorddef->construct("TDESC", create<trecordsymtable>("TDESC", 0, 0, 8)));
  tfieldvarsym* a = record->append_field(shortstring("A"), u16);
  tfieldvarsym* b = record->append_field(shortstring("B"), s32);
  // The offsets are taken from the record rather than written down, so the test does not depend on
  // its padding. This just makes sure that the two fields lie apart.
  ASSERT_GT(b->field_offset, a->field_offset);
  for (bool big : {false, true}) {
    set_byte_order(big);
    ttestcgsession session;
    TAsmList* list = &session.list;
    thlcgobj* hl = session.hlcg;
    const treference record_ref = memory_at(list, 0x100, 8);
    hl->store_constant_to_named_field(list, record, 0x1234, shortstring("A"), record_ref);
    const TRegister minus_seven = hl->new_register_matching_def(list, s32);
    hl->load_constant_to_register(list, s32, -7, minus_seven);
    hl->store_register_to_named_field(list, s32, record, minus_seven, shortstring("B"), record_ref);
    // Field A has 16 bits and is read into a 32-bit register, so the load has to clear the upper
    // half: the check compares 32 bits and expects 0x1234.
    const TRegister wide = hl->new_register_matching_def(list, u32);
    hl->load_named_field_to_register(list, record, u32, shortstring("A"), record_ref, wide);
    tdef* field_type = nullptr;
    TRegister loaded = 0;
    // The caller supplies neither the type nor the register; both come back through the last two
    // arguments, the type being the field's own.
    hl->load_named_field_to_new_register(list, record, shortstring("B"), record_ref, field_type, loaded);
    EXPECT_EQ(field_type, s32);
    treference b_ref;
    tdef* b_type = nullptr;
    hl->named_field_reference(list, record, shortstring("B"), record_ref, b_ref, b_type);
    EXPECT_EQ(b_ref.offset, record_ref.offset + b->field_offset);
    EXPECT_EQ(b_type, s32);
    testing_cpu::ttestmachine machine = machine_for(big);
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    // Memory is read directly from the machine, so a wrong offset in a store cannot be hidden by
    // the same wrong offset in a load. -7 in 32 bits is 0xfffffff9.
    EXPECT_EQ(machine.load(0x100 + static_cast<std::uint64_t>(a->field_offset), 2), 0x1234u);
    EXPECT_EQ(machine.load(0x100 + static_cast<std::uint64_t>(b->field_offset), 4), 0xfffffff9u);
    EXPECT_EQ(machine.read_register(wide) & 0xffffffff, 0x1234u) << list_text(*list);
    EXPECT_EQ(machine.read_register(loaded) & 0xffffffff, 0xfffffff9u) << list_text(*list);
    // An unknown field name is an internal error, not a silent access at some default offset.
    EXPECT_EQ(error_of([&] {
                hl->store_constant_to_named_field(list, record, 1, shortstring("MISSING"), record_ref);
              }),
              2015111901);
  }
}

// ---------------------------------------------------------------------------
// A register variable into a new register.

class HlCgRenameTest : public HlCgConvertTest {
 protected:
  void SetUp() override {
    HlCgConvertTest::SetUp();
    // The global hooks are noted before ncgutil_initialisation runs, because afterwards they may
    // hold the values it installs, and putting those back would not undo it.
    saved_jump = node_jump_access;
    saved_rename = register_variable_access;
    saved_branch = branch_on_boolean_location_hook;
    saved_store = store_incoming_parameter_values_hook;
    saved_load = load_parameter_from_incoming_location_hook;
    ncgutil_initialisation();
    variable = tlocalvarsymclass->construct(shortstring("V"), vs_value, s32, tvaroptions());
  }
  void TearDown() override {
    // The tree goes before the variable because its load node refers to it. Deleting a null tree
    // is harmless. The hooks are put back next and the base class is torn down last, in the
    // reverse order of the set-up.
    delete tree;
    free_object(variable);
    node_jump_access = saved_jump;
    register_variable_access = saved_rename;
    branch_on_boolean_location_hook = saved_branch;
    store_incoming_parameter_values_hook = saved_store;
    load_parameter_from_incoming_location_hook = saved_load;
    HlCgConvertTest::TearDown();
  }
  tnode* load_of_variable() {
    tnode* load = loadnode_class->create_load(variable, nullptr);
    // The result type is set by hand, as the tests go straight to the generator with this node.
    load->resultdef = s32;
    return load;
  }
  tnode* constant(std::int64_t value) {
    return ordconstnode_class->create_ordinal_constant(testing_hlcg::ordinal_value(value), s32, false);
  }

  const tnodejumpaccess* saved_jump = nullptr;
  const tregistervariableaccess* saved_rename = nullptr;
  tbranch_on_boolean_location_proc saved_branch = nullptr;
  tstore_incoming_parameter_values_proc saved_store = nullptr;
  tload_parameter_from_incoming_location_proc saved_load = nullptr;
  tlocalvarsym* variable = nullptr;
  // The current tree belongs to the fixture, so it is freed even when a failed assertion leaves a
  // test early.
  tnode* tree = nullptr;
};

TEST_F(HlCgRenameTest, TheVariableMovesUnlessItsLoadIsBelowANewValue) {
  struct rename_case {
    const char* what;
    std::function<tnode*()> build;
    bool renamed;
  };
  // Each entry builds its tree when called, so a fresh one is made for both values of copy. The
  // load moves when it is the tree or sits below a statement. An addition, subtraction or
  // comparison yields a new value, so the register in its location is not to be taken for the
  // variable's.
  const std::vector<rename_case> cases = {
      {"the load itself", [&] { return load_of_variable(); }, true},
      {"below a statement", [&] { return statementnode_class->create_statement(load_of_variable(), nullptr); },
       true},
      {"below an addition",
       [&] { return addnode_class->create_binary_operator(addn, load_of_variable(), constant(1)); }, false},
      {"below a subtraction",
       [&] { return addnode_class->create_binary_operator(subn, constant(1), load_of_variable()); }, false},
      {"below a comparison",
       [&] { return addnode_class->create_binary_operator(equaln, load_of_variable(), constant(1)); }, false},
      {"below an ordering",
       [&] { return addnode_class->create_binary_operator(ltn, load_of_variable(), constant(1)); }, false},
  };
  for (bool copy : {true, false}) {
    for (const rename_case& c : cases) {
      ttestcgsession session;
      TAsmList* list = &session.list;
      thlcgobj* hl = session.hlcg;
      const TRegister old = hl->new_register_matching_def(list, s32);
      hl->load_constant_to_register(list, s32, 77, old);
      // The variable and the tree are given the same register. This shared register is what ties
      // the tree's value to the variable, and a move has to update both places.
      clear_location(variable->local_loc, LOC_CREGISTER, OS_S32);
      variable->local_loc.register_ = old;
      // The tree of the previous case is freed before the member is overwritten; in the first pass
      // it is null.
      delete tree;
      tree = c.build();
      tree->resultdef = s32;
      clear_location(tree->location, LOC_CREGISTER, OS_S32);
      tree->location.register_ = old;
      // The count is taken after the constant load, so that an unchanged count means the call
      // itself added nothing.
      const std::size_t before = list->count;
      hl->give_register_variable_new_register(list, tree, copy);
      const std::string what = std::string(c.what) + (copy ? " with copy" : "");
      if (!c.renamed) {
        EXPECT_EQ(list->count, before) << what << "\n" << list_text(*list);
        EXPECT_EQ(tree->location.register_, old) << what;
        EXPECT_EQ(variable->local_loc.register_, old) << what;
        continue;
      }
      const TRegister now = tree->location.register_;
      EXPECT_NE(now, old) << what;
      EXPECT_EQ(variable->local_loc.register_, now) << what;
      // The note that tells where the variable now lives must be the last item, after any copy,
      // since the new register holds the value from that point on.
      auto* note = dynamic_cast<tai_varloc*>(list->last);
      ASSERT_NE(note, nullptr) << what << "\n" << list_text(*list);
      EXPECT_EQ(note->variable, variable);
      EXPECT_EQ(note->new_location, now);
      // Without the copy no code fills the new register, so its contents are checked just in the
      // case with one.
      if (copy) {
        ttestmachine machine(false, 0x100);
        ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
        EXPECT_EQ(machine.read_register(now) & 0xffffffff, 77u) << what << "\n" << list_text(*list);
      }
    }
  }
}

TEST_F(HlCgRenameTest, OnlyRegisterVariablesOfOrdinaryVariablesMove) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  const TRegister old = hl->new_register_matching_def(list, s32);
  list->free_all_items();
  clear_location(variable->local_loc, LOC_CREGISTER, OS_S32);
  variable->local_loc.register_ = old;
  tree = load_of_variable();
  // A temporary value is no variable.
  clear_location(tree->location, LOC_REGISTER, OS_S32);
  tree->location.register_ = old;
  hl->give_register_variable_new_register(list, tree, true);
  // The location has the right register but not the variable kind, and the kind alone is enough to
  // leave it where it is.
  EXPECT_TRUE(list->is_empty());
  EXPECT_EQ(tree->location.register_, old);
  // A thread variable stays where the thread's block holds it.
  variable->var_options.include(vo_is_thread_var);
  // The location is made a register variable again, so the thread option is now the one thing that
  // can stop the move.
  clear_location(tree->location, LOC_CREGISTER, OS_S32);
  tree->location.register_ = old;
  hl->give_register_variable_new_register(list, tree, true);
  EXPECT_TRUE(list->is_empty());
  EXPECT_EQ(variable->local_loc.register_, old);
}

TEST_F(HlCgRenameTest, AValueInARegisterPairMovesBothHalves) {
  ttestcgsession session;
  TAsmList* list = &session.list;
  thlcgobj* hl = session.hlcg;
  // A pair is two native words: 128 bits with 8-byte words and 64 bits with the smaller ones.
  const TCgSize pair_size = build_word_size == 8 ? OS_128 : OS_S64;
  const TRegister low = hl->new_register_matching_def(list, native_unsigned());
  const TRegister high = hl->new_register_matching_def(list, native_unsigned());
  // The halves get different values, so a move that swapped them would show up in the final
  // register checks.
  hl->load_constant_to_register(list, native_unsigned(), 11, low);
  hl->load_constant_to_register(list, native_unsigned(), 22, high);
  clear_location(variable->local_loc, LOC_CREGISTER, pair_size);
  variable->local_loc.register_ = low;
  variable->local_loc.register_high = high;
  tree = load_of_variable();
  clear_location(tree->location, LOC_CREGISTER, pair_size);
  tree->location.register_ = low;
  tree->location.register_high = high;
  hl->give_register_variable_new_register(list, tree, true);
  EXPECT_NE(tree->location.register_, low);
  EXPECT_NE(tree->location.register_high, high);
  // The variable and the tree have to agree on the high half too, or later code would read one new
  // half and one old one.
  EXPECT_EQ(variable->local_loc.register_high, tree->location.register_high);
  auto* note = dynamic_cast<tai_varloc*>(list->last);
  ASSERT_NE(note, nullptr) << list_text(*list);
  // The note carries the high register separately, so whoever reads it can follow both halves.
  EXPECT_EQ(note->new_location_high, tree->location.register_high);
  ttestmachine machine(false, 0x100);
  ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
  EXPECT_EQ(machine.read_register(tree->location.register_), 11u) << list_text(*list);
  EXPECT_EQ(machine.read_register(tree->location.register_high), 22u) << list_text(*list);
}

}  // namespace
}  // namespace qxc
