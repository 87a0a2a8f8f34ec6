// Tests of the i386 routine state: the register of the global offset
// table, the frame size with and without a fixed outgoing parameter area,
// where the temporaries start, and the parameters removed on return.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "codegen_fixture.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/cpupara.h"
#include "cpu/x86/cpupi.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "testcpu.h"

namespace qxc {
namespace {

// A routine with a temporary generator and a definition; the target has a
// fixed outgoing area (stack alignment 16) unless a test lowers it.
class X86RoutineState : public qxc_test::AsmDataFixture {
 protected:
  // The globals are saved before any is replaced, so that the end of the test can put back what
  // was there. The manager, the temporary generator and the routine are then installed as the
  // current ones.
  void SetUp() override {
    AsmDataFixture::SetUp();
    saved_settings_ = current_settings;
    saved_tg_ = current_tg;
    saved_procinfo_ = current_procinfo;
    saved_manager_ = paramanager;
    manager_ = create<tcpuparamanager>();
    paramanager = manager_;
    target_system.stack_alignment = 16;
    target_system.abi = abi_default;
    tg_ = create<ttgobj>();
    current_tg = tg_;
    routine = create<tcpuprocinfo>(nullptr);
    def = tprocdef::construct(2, false);
    routine->procdef = def;
    current_procinfo = routine;
  }
  // Each global is restored before the object it pointed to is freed, so no global is left
  // pointing to freed memory. The base fixture is taken down last, as it was set up first.
  void TearDown() override {
    current_procinfo = saved_procinfo_;
    free_object(routine);
    free_object(def);
    current_tg = saved_tg_;
    tg_->reset();
    free_object(tg_);
    current_settings = saved_settings_;
    paramanager = saved_manager_;
    free_object(manager_);
    AsmDataFixture::TearDown();
  }

  // Temporaries of the given sizes, kept until the end of the test.
  void allocate_temps(std::initializer_list<std::int32_t> sizes) {
    for (std::int32_t size : sizes) {
      treference ref;
      // Alignment 1 adds no padding, so the sizes simply add up and the expected frames can be
      // worked out by hand. The returned reference is not needed.
      current_tg->allocate_temp(&list, size, 1, tt_persistent, ref);
    }
  }

  tcpuprocinfo* routine = nullptr;
  tprocdef* def = nullptr;
  // Shared by all allocations of a test, which empties it at its end.
  TAsmList list;

 private:
  tsettings saved_settings_;
  ttgobj* tg_ = nullptr;
  ttgobj* saved_tg_ = nullptr;
  tprocinfo* saved_procinfo_ = nullptr;
  tparamanager* manager_ = nullptr;
  tparamanager* saved_manager_ = nullptr;
};

TEST_F(X86RoutineState, TheGlobalOffsetTableIsInEbxUnlessCodeIsPositionIndependent) {
  // The register is already set by the constructor, before any request is made.
  EXPECT_EQ(routine->got_register, NR_EBX);
  current_settings.module_switches.exclude(cs_create_pic);
  routine->reserve_got_base_register();
  EXPECT_EQ(routine->got_register, NR_EBX);

  // A fresh register comes from the current code generator, so a test generator stands in for it,
  // with its allocators set up before the first request and taken down before it is freed.
  tcg* saved_cg = current_cg;
  current_cg = create<testing_cpu::ttestcg>();
  current_cg->set_up_register_allocators();
  current_settings.module_switches.include(cs_create_pic);
  routine->reserve_got_base_register();
  EXPECT_NE(routine->got_register, NR_EBX);
  const TRegister first = routine->got_register;
  routine->reserve_got_base_register();
  EXPECT_NE(routine->got_register, first) << "each request is a fresh register";
  current_cg->tear_down_register_allocators();
  free_object(current_cg);
  current_cg = saved_cg;
  routine->code->free_all_items();
}

TEST_F(X86RoutineState, FrameSize) {
  struct tcase {
    const char* what;
    std::int32_t stack_alignment;
    std::int32_t local_align_max;
    std::int64_t outgoing;
    std::initializer_list<std::int32_t> temps;
    std::int64_t frame;
  };
  // With a fixed area the two sizes are added without rounding: 10 + 12 = 22. Without one the
  // outgoing 12 bytes are left out and the temporaries are rounded to 4 or to the local maximum if
  // that is smaller: 10 becomes 12, 7 becomes 8 with a maximum of 2, and stays 7 with 1.
  const tcase cases[] = {
      {"fixed area: temporaries plus the largest outgoing area", 16, 16, 12, {10}, 22},
      {"fixed area, no temporaries", 16, 16, 8, {}, 8},
      {"no fixed area: rounded to 4", 4, 16, 12, {10}, 12},
      {"no fixed area, local alignment 2", 4, 2, 0, {7}, 8},
      {"no fixed area, local alignment 1: exact", 4, 1, 0, {7}, 7},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.stack_alignment = c.stack_alignment;
    current_settings.alignment.local_align_max = c.local_align_max;
    // The generator is shared by the cases, so the temporaries of the one before must be dropped
    // and the start put back to 0, or they would count in this frame.
    current_tg->reset();
    current_tg->set_temp_area_start(0);
    routine->max_outgoing_parameter_area = c.outgoing;
    allocate_temps(c.temps);
    routine->compute_frame_size();
    EXPECT_EQ(routine->frame_size, c.frame);
  }
  list.free_all_items();
}

TEST_F(X86RoutineState, TemporariesGrowDownFromEbpAndUpFromEsp) {
  struct tcase {
    const char* what;
    TRegister frame;
    std::int32_t stack_alignment;
    bool assembler;
    std::int8_t direction;
    std::int32_t first;
    std::int32_t alignment_offset;
  };
  // The offset of -8 stands for the return address and the saved ebp, 4 bytes each, which lie
  // between an aligned stack and the place ebp points to.
  const tcase cases[] = {
      {"ebp frame, fixed area: below ebp, 8 off the alignment", NR_EBP, 16, false, -1, 0, -8},
      {"esp frame, fixed area: above the outgoing area", NR_ESP, 16, false, 1, 24, 0},
      {"esp frame, assembler routine: at the area's start", NR_ESP, 16, true, 1, 0, 0},
      {"ebp frame, no fixed area", NR_EBP, 4, false, -1, 0, 0},
  };
  // The same 24 bytes apply to all cases, yet they move the first temporary only for the esp frame
  // of a routine that is not an assembler one.
  routine->max_outgoing_parameter_area = 24;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    current_tg->reset();
    // The direction starts at 1, so the -1 expected for ebp frames has to come from the call under
    // test.
    current_tg->direction = 1;
    routine->frame_pointer = c.frame;
    target_system.stack_alignment = c.stack_alignment;
    // The definition is shared by the cases, so the option is set or cleared each time and does
    // not carry over.
    if (c.assembler) def->routine_options.include(po_assembler);
    else def->routine_options.exclude(po_assembler);
    routine->set_up_temp_area();
    EXPECT_EQ(current_tg->direction, c.direction);
    EXPECT_EQ(current_tg->first_temp, c.first);
    EXPECT_EQ(current_tg->alignment_offset, c.alignment_offset);
  }
  // A temporary of an ebp frame lies below the saved frame pointer.
  current_tg->reset();
  routine->frame_pointer = NR_EBP;
  // The last case left the alignment at 4, so the fixed area is switched on again for the frame
  // size checked below.
  target_system.stack_alignment = 16;
  routine->set_up_temp_area();
  treference ref;
  current_tg->allocate_temp(&list, 4, 4, tt_normal, ref);
  EXPECT_EQ(ref.base, NR_EBP);
  EXPECT_LT(ref.offset, 0);
  routine->compute_frame_size();
  // The 4 bytes of the temporary plus the outgoing area of 24 set before the loop, 28 in all.
  EXPECT_EQ(routine->frame_size, 4 + 24);
  list.free_all_items();
}

TEST_F(X86RoutineState, WithAFixedOutgoingAreaTheRoutineRemovesNoParameters) {
  struct tcase {
    std::int32_t stack_alignment;
    tabi abi;
    bool removes;
  };
  // Alignment 16 occurs twice: the ABI with a dynamically aligned stack makes the routine remove
  // its parameters although the alignment is that of a fixed area.
  const tcase cases[] = {{16, abi_default, false}, {16, abi_i386_dynalignedstack, true}, {4, abi_default, true}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.stack_alignment);
    target_system.stack_alignment = c.stack_alignment;
    target_system.abi = c.abi;
    tprocdef* routine_def = tprocdef::construct(2, false);
    // As if its locations were computed: 4 bytes of parameters.
    routine_def->callee_param_area_size = 4;
    // Marking the callee's side as done makes the size set above count as computed, so no real
    // parameters are needed.
    routine_def->location_sides = calleeside;
    routine->procdef = routine_def;
    routine->compute_parameter_area_size();
    EXPECT_EQ(routine->parameter_area_size, c.removes ? 4 : 0);
    // The fixture's definition is put back before this one is freed, so the routine does not keep
    // a pointer to freed memory.
    routine->procdef = def;
    free_object(routine_def);
  }
}

TEST(X86RoutineStateClass, IsInstalledAtStartUp) {
  const tprocinfo_class* saved = procinfo_class;
  // Cleared first, so that a class installed earlier cannot make the check below pass.
  procinfo_class = nullptr;
  set_procinfo_class();
  ASSERT_NE(procinfo_class, nullptr);
  EXPECT_EQ(procinfo_class->info, tcpuprocinfo::static_class());
  // There is no fixture here, so the test puts the global back itself.
  procinfo_class = saved;
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_I386
