// Tests of the PowerPC64 type-aware code generator and routine information:
// register bit fields as rows and run under qemu, interface wrappers on
// each target (the VMT slot beyond the 16-bit displacement), the tail jump
// in its own frame, r12 kept while parameters are copied, and the frame
// size and temporaries of routine information (the 288 bytes below the
// stack pointer).
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmtai.h"
#include "codegen/parabase.h"
#include "codegen/tgobj.h"
#include "powerpc64_cg_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

namespace qxc {
namespace {

using namespace qxc::powerpc64;
using namespace qxc::testing_ppc;
using qxc_test::internal_error_of;
using rows = std::vector<std::string>;

// Each test gets fresh definitions from this class: ordinal, keep and method record what they
// create in owned_, and TearDown frees it. The tests pass these definitions to the hlcg calls and
// compare the instructions as text rows; two of the bit-field tests also collect routines that
// expect_results runs.
class Ppc64HlCg : public Ppc64RunFixture {
 protected:
  void SetUp() override {
    Ppc64RunFixture::SetUp();
    u8 = ordinal(u8bit, 0, 255);
    s8 = ordinal(s8bit, -128, 127);
    s16 = ordinal(s16bit, -32768, 32767);
    u32 = ordinal(u32bit, 0, UINT32_MAX);
    s32 = ordinal(s32bit, INT32_MIN, INT32_MAX);
    u64 = ordinal(u64bit, 0, INT64_MAX);
    s64 = ordinal(s64bit, INT64_MIN, INT64_MAX);
  }
  void TearDown() override {
    // The newest definition goes first, so a routine is freed before the class it points at.
    // method sets the routine's owner by hand without inserting it into that table, and the link
    // is cut before the routine is freed.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
      if ((*it)->def_kind == procdef) (*it)->owner = nullptr;
      free_object(*it);
    }
    Ppc64RunFixture::TearDown();
  }
  tdef* ordinal(tordtype kind, std::int64_t low, std::int64_t high) {
    return keep(create<torddef>(kind, constexprint_from_int64(low), constexprint_from_int64(high), false));
  }
  template <class T>
  T* keep(T* def) {
    owned_.push_back(def);
    return def;
  }

  // A method "TC_M" of a class with self arriving in r3; virtual in the
  // given slot of the class's table.
  tprocdef* method(std::int32_t virtual_slot = -1) {
    auto* cls = keep(create<tobjectdef>(odt_class, shortstring("TC"), nullptr, false));
    auto* def = keep(create<tprocdef>(2, false));
    def->routine_kind = potype_procedure;
    def->owner_struct = cls;
    def->owner = cls->member_table;
    auto* self = create<tparavarsym>(shortstring("$self"), 1, vs_value, cls, tvaroptions{vo_is_self});
    def->parameter_table->insert_symbol(self, false);
    def->rebuild_parameter_list();
    // Nothing here computes parameter locations, so self's single register part is filled in by
    // hand; location_sides then marks the caller side as present.
    TCGParaLocation* part = self->caller_loc->append_part();
    part->loc = LOC_REGISTER;
    part->size = OS_64;
    part->register_ = r(3);
    def->location_sides = callerside;
    def->assign_assembler_name(shortstring("TC_M"));
    // Slot 0 is a valid slot, so a negative number is what stands for a method that is not
    // virtual.
    if (virtual_slot >= 0) {
      def->routine_options.include(po_virtualmethod);
      def->virtual_slot_number = static_cast<std::uint16_t>(virtual_slot);
    }
    return def;
  }

  tdef *u8 = nullptr, *s8 = nullptr, *s16 = nullptr, *u32 = nullptr, *s32 = nullptr, *u64 = nullptr, *s64 = nullptr;

 private:
  std::vector<tdef*> owned_;
};

// start counts from the least significant bit: 0x8000 with start 8 and length 8 holds the field
// value 0x80. The container is taken as 64 bits wide.
tsubsetregister hlcgcpu_test_field(TRegister container, int start, int length) {
  return tsubsetregister{container, static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(length), OS_64};
}

// ---------------------------------------------------------------------------
// Register bit fields

TEST_F(Ppc64HlCg, ExtractingFieldsFromRegisters) {
  struct tcase {
    const char* what;
    tdef* field;
    tdef* to;
    int start, length;
    rows expected;  // r4 the container, r3 the destination
    std::vector<std::pair<std::uint64_t, std::uint64_t>> values;  // container, result
  };
  // rldicl rotates left by 64 - start and clears the bits above the field, so its last number is
  // 64 - length: 5 bits at bit 3 give 61 and 59. The container 0xF8 then leaves 0x1F, and the
  // shifts left and right by 59 turn that into -1. A signed field as wide as a byte takes extsb
  // instead of the two shifts, and at bit 0 the rotation drops out as well.
  const tcase cases[] = {
      {"a signed byte at bit 8", s8, s64, 8, 8, {"rldicl r3,r4,56,56", "extsb r3,r3"},
       {{0x8000, 0xFFFFFFFFFFFFFF80}, {0x7F00, 0x7F}, {0x123456789ABCDEF0, 0xFFFFFFFFFFFFFFDE}}},
      {"an unsigned byte at bit 8", u8, u64, 8, 8, {"rldicl r3,r4,56,56"}, {{0x8000, 0x80}, {0xFFFF, 0xFF}}},
      {"signed 5 bits at bit 3", s8, s32, 3, 5, {"rldicl r3,r4,61,59", "sldi r3,r3,59", "sradi r3,r3,59"},
       {{0xF8, 0xFFFFFFFFFFFFFFFF}, {0x78, 15}, {0x80, 0xFFFFFFFFFFFFFFF0}}},
      {"a signed byte at bit 0", s8, s64, 0, 8, {"extsb r3,r4"}, {{0xFF, 0xFFFFFFFFFFFFFFFF}, {0x17F, 0x7F}}},
      {"the top 32 bits", u32, u64, 32, 32, {"rldicl r3,r4,32,32"}, {{0x89ABCDEF01234567, 0x89ABCDEF}}},
      // Only the destination's bits stay.
      {"signed 12 bits into a byte", s16, u8, 4, 12,
       {"rldicl r3,r4,60,52", "sldi r3,r3,52", "sradi r3,r3,52", "rldicl r3,r3,0,56"},
       {{0xFFF0, 0xFF}, {0x8120, 0x12}}},
  };
  std::vector<troutinecase> runs;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tppcsession s;
    hlcg->load_register_bitfield_to_register(&s.list, c.field, c.to, hlcgcpu_test_field(r(4), c.start, c.length),
                                             r(3));
    EXPECT_EQ(ppc_rows(s.list), c.expected);
    troutinecase run{"extract" + std::to_string(runs.size()), c.what, {}, {}};
    for (auto [container, result] : c.values) {
      run.inputs.emplace_back(container, 0);
      run.expected.push_back(result);
    }
    tppcroutine routine(run.name, 1);
    // The same load is generated a second time into a routine body, from its first argument into a
    // new register, and finish makes that register the result.
    const TRegister v = routine.cg->new_integer_register(&routine.body, OS_64);
    hlcg->load_register_bitfield_to_register(&routine.body, c.field, c.to,
                                             hlcgcpu_test_field(routine.arguments[0], c.start, c.length), v);
    routine.finish(v);
    runs.push_back(run);
  }
  expect_results(runs);
}

// insrdi counts its position from the most significant bit, so it is 64 - start - length: 5 bits
// at bit 3 give 56. There the low byte 0xBB keeps its lowest three bits, 011, and takes 11000 from
// the source byte 0x78, which makes 0xC3. A field of 64 bits leaves nothing to keep and becomes a
// plain move.
TEST_F(Ppc64HlCg, StoringIntoFieldsKeepsTheRestOfTheContainer) {
  struct tcase {
    const char* what;
    tdef* from;
    tdef* field;
    int start, length;
    rows expected;  // r3 the container, r4 the source
    std::uint64_t result;  // from the container 0xAAAAAAAABBBBBBBB and the source 0x12345678
  };
  const tcase cases[] = {
      {"5 bits at bit 3", u32, u8, 3, 5, {"insrdi r3,r4,5,56"}, 0xAAAAAAAABBBBBBC3},
      {"32 bits at bit 32", u32, u32, 32, 32, {"insrdi r3,r4,32,0"}, 0x12345678BBBBBBBB},
      {"the whole container", u64, u64, 0, 64, {"mr r3,r4"}, 0x12345678},
  };
  std::vector<troutinecase> runs;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tppcsession s;
    hlcg->store_to_register_bitfield_with_option(&s.list, c.from, c.field, r(4),
                                                 hlcgcpu_test_field(r(3), c.start, c.length), SL_REG);
    EXPECT_EQ(ppc_rows(s.list), c.expected);
    troutinecase run{"store" + std::to_string(runs.size()), c.what, {{0xAAAAAAAABBBBBBBB, 0x12345678}}, {c.result}};
    tppcroutine routine(run.name, 2);
    // The container is the first argument and is changed in place, so the routine returns that
    // same register.
    hlcg->store_to_register_bitfield_with_option(&routine.body, c.from, c.field, routine.arguments[1],
                                                 hlcgcpu_test_field(routine.arguments[0], c.start, c.length), SL_REG);
    routine.finish(routine.arguments[0]);
    runs.push_back(run);
  }
  expect_results(runs);
}

// insrdi takes its source from a register only, so the constant first goes into a new one, shown
// as %1. Four bits at bit 8 give the position 64 - 8 - 4 = 52.
TEST_F(Ppc64HlCg, AConstantGoesIntoAFieldThroughARegister) {
  tppcsession s;
  hlcg->load_constant_to_register_bitfield(&s.list, u8, 5, hlcgcpu_test_field(r(3), 8, 4));
  EXPECT_EQ(ppc_rows(s.list), (rows{"li %1,5", "insrdi r3,%1,4,52"}));
}

// ---------------------------------------------------------------------------
// Interface wrappers and tail jumps

TEST_F(Ppc64HlCg, InterfaceWrappersByTargetAndSlot) {
  // The class table's methods start after its 12 header fields: slot 4988
  // lies at byte 40000.
  struct tcase {
    const char* what;
    tsystem system;
    tabi abi;
    std::int32_t slot;
    aint offset;
    rows expected;
  };
  // A wrapper first moves self back by the interface's offset, so that the table pointer at 0(r3)
  // is the object's own. The displacement of ld is signed and 16 bits wide: for byte 40000, addis
  // adds 65536 and ld takes off 25536. Slot 2 lies at (12 + 2) * 8 = 112. ELFv2 expects the entry
  // address of the called routine in r12, while the older ELF convention loads it through a
  // descriptor.
  const tcase cases[] = {
      {"ELFv2, a VMT slot beyond 16 bits", system_powerpc64_linux, abi_powerpc_elfv2, 4988, 16,
       {"addi r3,r3,-16", "ld r11,0(r3)", "addis r11,r11,1", "ld r12,-25536(r11)", "mtctr r12", "bctr", "nop"}},
      {"ELFv2, a near slot", system_powerpc64_linux, abi_powerpc_elfv2, 2, 8,
       {"addi r3,r3,-8", "ld r11,0(r3)", "ld r12,112(r11)", "mtctr r12", "bctr", "nop"}},
      {"64-bit ELF: the code address from the descriptor", system_powerpc64_linux, abi_powerpc_sysv, 2, 8,
       {"addi r3,r3,-8", "ld r11,0(r3)", "ld r12,112(r11)", "ld r12,0(r12)", "mtctr r12", "bctr", "nop"}},
      {"Darwin, no nop", system_powerpc64_darwin, abi_powerpc_darwin, 2, 8,
       {"addi r3,r3,-8", "ld r11,0(r3)", "ld r12,112(r11)", "mtctr r12", "bctr"}},
      {"ELFv2, a static method", system_powerpc64_linux, abi_powerpc_elfv2, -1, 8, {"addi r3,r3,-8", "b TC_M"}},
      {"64-bit ELF, a static method by its dot name", system_powerpc64_linux, abi_powerpc_sysv, -1, 8,
       {"addi r3,r3,-8", "b .TC_M"}},
      {"AIX, a static method by its dot name", system_powerpc64_aix, abi_powerpc_aix, -1, 8,
       {"addi r3,r3,-8", "b .TC_M"}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.system = c.system;
    target_system.abi = c.abi;
    tppcsession s;
    hlcg->emit_interface_method_wrapper(&s.list, method(c.slot), shortstring("WRAP"), c.offset);
    EXPECT_EQ(ppc_rows(s.list), c.expected);
    // ppc_rows shows instructions only, so the symbol that opens the wrapper and the item that
    // closes it are checked on the list.
    const auto* first = static_cast<const tai*>(s.list.first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->item_kind, ait_symbol);
    EXPECT_EQ(static_cast<const tai*>(s.list.last)->item_kind, ait_symbol_end);
  }
  target_system.system = system_powerpc64_darwin;
  target_system.abi = abi_powerpc_darwin;
  tppcsession s;
  hlcg->emit_interface_method_wrapper(&s.list, method(), shortstring("WRAP"), 8);
  EXPECT_EQ(ppc_rows(s.list), (rows{"addi r3,r3,-8", "b TC_M$stub"})) << "Darwin branches to the call stub";
}

TEST_F(Ppc64HlCg, WrappersOfRoutinesThatCannotBeReachedSoAreInternalErrors) {
  tppcsession s;
  tprocdef* constructor = method();
  constructor->routine_kind = potype_constructor;
  EXPECT_EQ(internal_error_of([&] { hlcg->emit_interface_method_wrapper(&s.list, constructor, "W", 8); }),
            200006137);
  tprocdef* class_method = method();
  class_method->routine_options.include(po_classmethod);
  EXPECT_EQ(internal_error_of([&] { hlcg->emit_interface_method_wrapper(&s.list, class_method, "W", 8); }),
            200006138);
  // method(0) sets the virtual option, which method() would not; the slot is then taken away
  // again, leaving a virtual method without a place in the table.
  tprocdef* unslotted = method(0);
  unslotted->virtual_slot_number = no_virtual_slot;
  EXPECT_EQ(internal_error_of([&] { hlcg->emit_interface_method_wrapper(&s.list, unslotted, "W", 8); }), 200006139);
  testing_symtable::internal_errors.clear();
}

TEST_F(Ppc64HlCg, TailJumpsBuildTheirOwnFrameOnLinuxAndAix) {
  // bl overwrites the link register, so the return address is stored first, at 16(r1) of the
  // caller's frame, before stdu moves r1 down by 112. Once addi has moved it back, the same 16(r1)
  // finds it again. The nop after bl leaves the linker room to put in a reload of the TOC pointer.
  const rows framed = {"mflr r0", "std r0,16(r1)", "stdu r1,-112(r1)", "bl helper", "nop",
                       "addi r1,r1,112", "ld r0,16(r1)", "mtlr r0", "blr"};
  struct tcase {
    tsystem system;
    tabi abi;
    rows expected;
  };
  const tcase cases[] = {
      {system_powerpc64_linux, abi_powerpc_elfv2, framed},
      {system_powerpc64_aix, abi_powerpc_aix,
       {"mflr r0", "std r0,16(r1)", "stdu r1,-112(r1)", "bl .helper", "nop", "addi r1,r1,112", "ld r0,16(r1)",
        "mtlr r0", "blr"}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.system);
    target_system.system = c.system;
    target_system.abi = c.abi;
    tppcsession s;
    hlcg->jump_to_symbol(&s.list, shortstring("helper"));
    EXPECT_EQ(ppc_rows(s.list), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Routine information

TEST_F(Ppc64HlCg, TheFrameOfALeafRoutineCanStayBelowTheStackPointer) {
  struct tcase {
    const char* what;
    int general, fpu;
    bool calls;
    std::int32_t temporary_bytes;
    std::int64_t size;
    bool frame;
  };
  // Saved registers take 8 bytes each and the sum is rounded up to 16: three make 24, so 32. A
  // temporary or a call adds the 32 bytes of linkage area: 288 + 32 + 1 = 321 gives 336, and 8 +
  // 32 = 40 gives 48.
  const tcase cases[] = {
      {"18 and 18 saved registers fill the 288 bytes", 18, 18, false, 0, 288, false},
      {"a temporary needs a frame", 18, 18, false, 1, 288 + 48, true},
      {"a call needs a frame", 1, 0, true, 0, 16 + 32, true},
      {"nothing to save", 0, 0, false, 0, 0, false},
      {"an odd number of registers is rounded to 16", 3, 0, false, 0, 32, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.abi = abi_powerpc_elfv2;
    tppcroutinestate state;
    if (c.calls) state.info->flags.include(pi_do_call);
    TAsmList scratch;
    treference temporary;
    if (c.temporary_bytes > 0) current_tg->allocate_temp(&scratch, c.temporary_bytes, 1, tt_normal, temporary);
    EXPECT_EQ(state.info->stack_frame_size(c.general, c.fpu), c.size);
    EXPECT_EQ(state.info->needs_stack_frame, c.frame);
    scratch.free_all_items();
  }
}

TEST_F(Ppc64HlCg, TemporariesStartAboveTheLinkageAreaAndTheOutgoingParameters) {
  struct tcase {
    const char* what;
    tabi abi;
    std::int64_t outgoing;
    bool profiled;
    std::int32_t first;
  };
  // The start is the linkage area, 32 bytes for ELFv2 or 48 for AIX, plus the outgoing parameters,
  // rounded up to 16: 32 + 72 = 104 gives 112. With profiling the parameters count for at least 64
  // bytes, so on AIX 8 become 64 and 48 + 64 gives 112.
  const tcase cases[] = {
      {"ELFv2", abi_powerpc_elfv2, 0, false, 32},
      {"ELFv2 with 72 bytes of parameters", abi_powerpc_elfv2, 72, false, 112},
      {"AIX", abi_powerpc_aix, 0, false, 48},
      {"ELFv2 profiled", abi_powerpc_elfv2, 0, true, 96},
      {"AIX profiled", abi_powerpc_aix, 8, true, 112},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.abi = c.abi;
    if (c.profiled) initial_settings.module_switches.include(cs_profile);
    else initial_settings.module_switches.exclude(cs_profile);
    tppcroutinestate state;
    state.info->max_outgoing_parameter_area = c.outgoing;
    state.info->set_up_temp_area();
    EXPECT_EQ(current_tg->first_temp, c.first);
  }
  // initial_settings is global, so the switch is turned off for the tests that follow.
  initial_settings.module_switches.exclude(cs_profile);
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_POWERPC64
