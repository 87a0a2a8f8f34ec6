// Tests of the AArch64 routine state: the frame is addressed from sp and
// temporaries start above the outgoing stack parameters; the back end's
// routine-state class is installed at start-up.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "codegen_fixture.h"
#include "cpu/aarch64/cpubase.h"
#include "cpu/aarch64/cpupi.h"

namespace qxc {
namespace {

// Gives each test its own temporary allocator and routine state, installed as the current ones.
// The code under test reaches them through these globals, so the fixture saves the old values and
// puts them back afterwards.
class Aarch64RoutineState : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    saved_tg_ = current_tg;
    saved_procinfo_ = current_procinfo;
    tg_ = create<ttgobj>();
    // The allocator is current before the routine exists, because set_up_temp_area stores its
    // result there.
    current_tg = tg_;
    routine = create<tcpuprocinfo>(nullptr);
    current_procinfo = routine;
  }
  void TearDown() override {
    // The globals are restored before their objects are freed, so they never point to freed
    // memory.
    current_procinfo = saved_procinfo_;
    free_object(routine);
    current_tg = saved_tg_;
    tg_->reset();
    free_object(tg_);
    AsmDataFixture::TearDown();
  }

  tcpuprocinfo* routine = nullptr;
  TAsmList list;

 private:
  ttgobj* tg_ = nullptr;
  ttgobj* saved_tg_ = nullptr;
  tprocinfo* saved_procinfo_ = nullptr;
};

TEST_F(Aarch64RoutineState, TheFrameIsAddressedFromSp) { EXPECT_EQ(routine->frame_pointer, NR_SP); }

TEST_F(Aarch64RoutineState, TemporariesStartAboveTheOutgoingParametersAtAMultipleOf16) {
  struct tcase {
    std::int32_t outgoing;
    std::int32_t first_temp;
  };
  // Rounds up to 16, the alignment AArch64 requires of sp: 24 + 15 = 39, cut down to 32. A
  // multiple of 16 stays unchanged.
  const tcase cases[] = {{0, 0}, {8, 16}, {16, 16}, {24, 32}, {40, 48}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.outgoing);
    // Clears what the previous case noted, so the cases stay independent.
    routine->max_outgoing_parameter_area = 0;
    routine->note_outgoing_parameter_area(c.outgoing);
    routine->set_up_temp_area();
    EXPECT_EQ(current_tg->first_temp, c.first_temp);
  }
}

TEST_F(Aarch64RoutineState, AnOutgoingAreaThatRoundsBeyondTheFrameRangeIsAnInternalError) {
  // Rounding this up to a multiple of 16 gives 0x80000000, one more than a signed 32-bit offset
  // can hold.
  routine->note_outgoing_parameter_area(0x7FFFFFF9);
  EXPECT_EQ(qxc_test::internal_error_of([&] { routine->set_up_temp_area(); }), 2026123180);
  // The largest multiple of 16 that fits; it needs no rounding, so no error is raised.
  routine->max_outgoing_parameter_area = 0x7FFFFFF0;
  EXPECT_EQ(qxc_test::internal_error_of([&] { routine->set_up_temp_area(); }), 0);
  EXPECT_EQ(current_tg->first_temp, 0x7FFFFFF0);
}

TEST_F(Aarch64RoutineState, AfterCallsPassing24BytesOnTheStackTheFirstTemporaryIsAtSpPlus32) {
  routine->note_outgoing_parameter_area(8);
  routine->note_outgoing_parameter_area(24);
  routine->set_up_temp_area();
  treference ref;
  // The first temporary lands at the start of the area, and 24 rounded up is 32.
  current_tg->allocate_temp(&list, 8, 8, tt_normal, ref);
  EXPECT_EQ(ref.base, NR_SP);
  EXPECT_EQ(ref.offset, 32);
  current_tg->release_temp(&list, ref);
  list.free_all_items();
}

TEST(Aarch64RoutineStateClass, IsInstalledAtStartUp) {
  const tprocinfo_class* saved = procinfo_class;
  // Clearing the pointer first proves that the call below installs the class.
  procinfo_class = nullptr;
  set_procinfo_class();
  ASSERT_NE(procinfo_class, nullptr);
  EXPECT_EQ(procinfo_class->info, tcpuprocinfo::static_class());
  EXPECT_TRUE(procinfo_class->info->inherits_from(tcgprocinfo::static_class()));
  procinfo_class = saved;
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_AARCH64
