// Tests of the temporary generator: growth in both directions, reuse,
// splitting and merging of free slots, the slot kinds and the markers.
#include "codegen/tgobj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "codegen_fixture.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;

// Gives the generator a current routine whose `stack_alignment` the tests can read back. The frame
// size plays no part here, so computing it does nothing.
class ttestprocinfo : public tprocinfo {
  QXC_CLASS(ttestprocinfo, tprocinfo)

  ttestprocinfo() : tprocinfo(nullptr) {}
  void compute_frame_size() override {}
};

// A type of a given size and alignment.
class ttesttypedef : public tstoreddef {
  // Size and alignment are chosen freely, so two distinct definitions can have the same shape. The
  // name overrides return empty strings because the tests use no symbol names.
  QXC_CLASS(ttesttypedef, tstoreddef)

  ttesttypedef(asizeint bytes, std::int8_t align) : tstoreddef(recorddef), align_(align) { size = bytes; }
  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
  std::int8_t natural_alignment() override { return align_; }

 private:
  std::int8_t align_;
};

// Every test starts with an empty generator, an empty instruction list and a current routine. The
// helpers name a slot by its position, which is enough to release it later, and turn the slot
// list, the free list and the markers into strings that one comparison can check.
class TempGenTest : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    saved_settings = current_settings;
    current_settings.alignment.local_align_min = 0;
    // Larger alignment requests are cut to 16, which the growth test relies on when it asks for
    // 32.
    current_settings.alignment.local_align_max = 16;
    target_system.stack_alignment = 4;
    info = create<ttestprocinfo>();
    current_procinfo = info;
    list = create<TAsmList>();
    tg = create<ttgobj>();
  }
  void TearDown() override {
    free_object(tg);
    free_object(list);
    // The global is cleared before the routine it points to is freed.
    current_procinfo = nullptr;
    free_object(info);
    current_settings = saved_settings;
    AsmDataFixture::TearDown();
  }

  std::int64_t reserve(std::int64_t size, std::int32_t alignment, ttemptype kind = tt_normal) {
    treference ref;
    tg->allocate_temp(list, size, alignment, kind, ref);
    return ref.temp_position;
  }
  // Builds a reference to a slot from its position alone. The offset and the temporary position
  // are both set to `pos`, so the result refers to the start of the slot.
  treference ref_at(std::int64_t pos) {
    treference ref;
    make_base_reference(ref, NR_FRAME_POINTER_REG, static_cast<std::int32_t>(pos), pos, 0, tvolatilityset());
    return ref;
  }
  void release(std::int64_t pos) { tg->release_temp(list, ref_at(pos)); }

  // The slots in list order as "pos:size:kind", kind F for tt_free.
  std::string slots() const {
    // Other freed kinds get no F and print like live slots, so a string such as "4:4 0:4" does not
    // prove that the slots are in use.
    std::string s;
    for (const ttemprecord* r = tg->all_temps; r != nullptr; r = r->next) {
      if (!s.empty()) s += " ";
      s += std::to_string(r->pos) + ":" + std::to_string(r->size) + (r->temptype == tt_free ? "F" : "");
    }
    return s;
  }
  std::string free_slots() const {
    std::string s;
    for (const ttemprecord* r = tg->free_list; r != nullptr; r = r->next_free) {
      if (!s.empty()) s += " ";
      s += std::to_string(r->pos) + ":" + std::to_string(r->size);
    }
    return s;
  }
  // The markers as "+pos:size" and "-pos:size".
  std::string markers() const {
    std::string s;
    for (TLinkedListItem* i = list->first; i != nullptr; i = i->next) {
      // The cast is unchecked, so this helper may only be used while the list holds nothing but
      // the generator's allocation markers.
      auto* m = static_cast<tai_tempalloc*>(i);
      if (!s.empty()) s += " ";
      s += (m->is_allocation ? "+" : "-") + std::to_string(m->temp_position) + ":" + std::to_string(m->temp_size);
    }
    return s;
  }

  tsettings saved_settings{};
  ttestprocinfo* info = nullptr;
  TAsmList* list = nullptr;
  ttgobj* tg = nullptr;
};

TEST_F(TempGenTest, GrowsUpwardsWithAlignmentAndMarkers) {
  EXPECT_EQ(reserve(0, 4), 0);  // a 0-byte request is 4 bytes
  EXPECT_EQ(reserve(2, 2), 4);
  EXPECT_EQ(reserve(8, 8), 8);
  EXPECT_EQ(tg->last_temp, 16);
  // The newest slot stands first. The 2-byte slot ends at 6 and the next one starts at 8; the two
  // bytes skipped for alignment belong to no slot.
  EXPECT_EQ(slots(), "8:8 4:2 0:4");
  EXPECT_EQ(markers(), "+0:4 +4:2 +8:8");
  EXPECT_EQ(info->stack_alignment, 8);
  reserve(4, 32);  // cut to the largest local alignment
  EXPECT_EQ(info->stack_alignment, 16);
  // With the alignment cut to 16, the 4-byte request moves the end of the area from 16 to 32 and
  // not to 20.
  EXPECT_EQ(tg->last_temp, 32);
}

// Growing downwards, a position is still the lowest address of its slot. The third request would
// start at -12 - 8 = -20, which is rounded down to -24 for the 8-byte alignment, leaving a gap
// from -16 to -12.
TEST_F(TempGenTest, GrowsDownwards) {
  tg->direction = -1;
  EXPECT_EQ(reserve(8, 8), -8);
  EXPECT_EQ(reserve(4, 4), -12);
  EXPECT_EQ(reserve(8, 8), -24);
  EXPECT_EQ(tg->last_temp, -24);
  EXPECT_EQ(slots(), "-24:8 -12:4 -8:8");
}

// Alignment is judged on position plus offset. Without the offset the second slot would have to
// move up to 8.
TEST_F(TempGenTest, AlignmentOffsetShiftsPositions) {
  tg->set_alignment_offset(4);
  EXPECT_EQ(reserve(4, 4), 0);
  EXPECT_EQ(reserve(8, 8), 4);  // 4 + offset 4 is a multiple of 8
}

TEST_F(TempGenTest, AreaStart) {
  struct Case {
    std::int8_t direction;
    std::int32_t offset;
    std::int32_t start;
  };
  // The start is rounded away from zero, in the direction of growth: 7 becomes 8 and -7 becomes
  // -8, while aligned values and 0 stay. A start whose sign goes against the direction is an
  // internal error.
  const Case cases[] = {{1, 7, 8}, {1, 8, 8}, {-1, -7, -8}, {-1, 0, 0}};
  for (const Case& c : cases) {
    tg->direction = c.direction;
    tg->set_temp_area_start(c.offset);
    EXPECT_EQ(tg->first_temp, c.start) << c.offset;
    EXPECT_EQ(tg->last_temp, c.start) << c.offset;
  }
  tg->direction = 1;
  EXPECT_EQ(internal_error_of([&] { tg->set_temp_area_start(-4); }), 200204221);
  tg->direction = -1;
  EXPECT_EQ(internal_error_of([&] { tg->set_temp_area_start(4); }), 200204221);
}

TEST_F(TempGenTest, FreedSlotIsReused) {
  std::int64_t a = reserve(8, 8);
  reserve(4, 4);
  release(a);
  EXPECT_EQ(free_slots(), "0:8");
  EXPECT_EQ(reserve(8, 8), a);
  EXPECT_EQ(free_slots(), "");
  // Reuse writes a fresh allocation marker, so the list shows two separate lifetimes for the same
  // 8 bytes.
  EXPECT_EQ(markers(), "+0:8 +8:4 -0:8 +0:8");
}

TEST_F(TempGenTest, LargerFreeSlotIsSplitAndTheRestReused) {
  std::int64_t a = reserve(16, 4);
  reserve(4, 4);
  release(a);
  EXPECT_EQ(reserve(4, 4), 0);  // the start of the free slot
  EXPECT_EQ(slots(), "16:4 4:12F 0:4");
  EXPECT_EQ(free_slots(), "4:12");
  // The 12-byte remainder fits this request exactly, so the free list empties and the area still
  // ends at 20, where the second slot put it.
  EXPECT_EQ(reserve(12, 4), 4);
  EXPECT_EQ(free_slots(), "");
  EXPECT_EQ(tg->last_temp, 20);
}

TEST_F(TempGenTest, SplitPicksTheBetterAlignedEnd) {
  std::int64_t a = reserve(12, 4);  // 0..12
  reserve(4, 4);
  release(a);
  // An 8-aligned request fits only at the slot's start: 0 is 8-aligned, 4 is not.
  EXPECT_EQ(reserve(8, 8), 0);
  EXPECT_EQ(free_slots(), "8:4");
  // Where both ends fit, the part is placed so that the remainder starts
  // at the better aligned offset: -8 rather than -4.
  tg->reset();
  tg->direction = -1;
  std::int64_t b = reserve(12, 4);  // -12..0
  reserve(4, 4);
  release(b);
  // The request could also sit at -4, but that would leave a remainder starting at -12, which is
  // only 4-aligned.
  EXPECT_EQ(reserve(4, 4), -12);
  EXPECT_EQ(slots(), "-16:4 -12:4 -8:8F");
  EXPECT_EQ(free_slots(), "-8:8");
}

TEST_F(TempGenTest, AdjacentFreeSlotsMerge) {
  std::int64_t a = reserve(4, 4);
  std::int64_t b = reserve(4, 4);
  std::int64_t c = reserve(4, 4);
  reserve(4, 4);
  release(a);
  release(c);
  // The slots at 0 and 8 cannot merge yet because the live slot at 4 lies between them. Freeing
  // that one closes the gap and gives a single slot of 12 bytes.
  EXPECT_EQ(free_slots(), "8:4 0:4");
  release(b);  // joins both neighbours
  EXPECT_EQ(slots(), "12:4 0:12F");
  EXPECT_EQ(free_slots(), "0:12");
  EXPECT_EQ(reserve(12, 4), 0);
}

TEST_F(TempGenTest, MergingKeepsOtherFreeKindsInTheFreeList) {
  std::int64_t low = reserve(4, 4);
  std::int64_t mid = reserve(4, 4);
  std::int64_t ra = reserve(4, 4, tt_regallocator);
  reserve(4, 4);
  release(low);
  // The freed register-allocator slot joins the free list under its own kind, which is why `slots`
  // later prints it as 8:4 without an F.
  tg->release_temp(list, ref_at(ra));
  EXPECT_EQ(free_slots(), "8:4 0:4");
  // No tt_free slot stands before it, so it goes to the front, ahead of the
  // register-allocator slot, and absorbs the slot below it.
  release(mid);
  EXPECT_EQ(slots(), "12:4 8:4 0:8F");
  EXPECT_EQ(free_slots(), "0:8 8:4");
  // The request passes over the larger slot at the front of the free list and takes the one of its
  // own kind. The normal request after it gets the merged 8 bytes at 0.
  EXPECT_EQ(reserve(4, 4, tt_regallocator), ra);
  EXPECT_EQ(reserve(8, 4), low);
}

TEST_F(TempGenTest, NoReuseSlotsAreNeverHandedOutAgain) {
  // A slot of this kind is refused to a later request of the same kind as well as to a normal one.
  // The reset makes each round start from an empty area.
  for (ttemptype kind : {tt_noreuse, tt_normal}) {
    tg->reset();
    std::int64_t a = reserve(8, 4, tt_noreuse);
    release(a);
    EXPECT_NE(reserve(8, 4, kind), a) << static_cast<int>(kind);
  }
  // Freed neighbours of that kind do not merge either.
  tg->reset();
  std::int64_t a = reserve(4, 4, tt_noreuse);
  std::int64_t b = reserve(4, 4, tt_noreuse);
  release(a);
  release(b);
  // Both slots are free here but keep their own entries. They show no F because their kind is not
  // tt_free.
  EXPECT_EQ(slots(), "4:4 0:4");
}

TEST_F(TempGenTest, TypedSlotsAreReusedOnlyForTheSameType) {
  // Both types have the same size and alignment, so only the identity of the type can explain a
  // different outcome.
  ttesttypedef t1(8, 8), t2(8, 8);
  struct Case {
    tdef* def;
    bool bound;  // reserved with finalisation for the type
    bool reused;
  };
  // The first slot is always bound to t1. Only a bound request for t1 gets it back; the last row
  // shows that naming the same type without binding is not enough.
  const Case cases[] = {
      {&t1, true, true},
      {&t2, true, false},
      {nullptr, false, false},
      {&t1, false, false},
  };
  for (const Case& c : cases) {
    tg->reset();
    treference first;
    tg->allocate_temp_bound_to_type(list, &t1, tt_normal, first);
    EXPECT_EQ(tg->temp_size(first), 8);
    reserve(4, 4);
    tg->release_temp(list, first);
    treference again;
    if (c.bound)
      tg->allocate_temp_bound_to_type(list, c.def, tt_normal, again);
    else if (c.def != nullptr)
      tg->allocate_temp_for_type(list, 8, c.def, tt_normal, again);
    else
      tg->allocate_temp(list, 8, 8, tt_normal, again);
    EXPECT_EQ(again.temp_position == first.temp_position, c.reused) << (c.def == &t1) << c.bound;
  }
}

TEST_F(TempGenTest, ReleasingWhatIsNoLiveTempChangesNothing) {
  std::int64_t a = reserve(4, 4);
  release(a);
  std::string before = markers();
  release(a);
  release(100);
  treference plain;
  // The offset is 0, the same as the freed slot's position, but without a temporary position the
  // reference does not count as that slot.
  make_base_reference(plain, NR_FRAME_POINTER_REG, 0, no_temp_position, 4, tvolatilityset());
  tg->release_temp(list, plain);
  tg->free_if_normal_temp(list, plain);
  EXPECT_EQ(markers(), before);
  EXPECT_EQ(free_slots(), "0:4");
}

TEST_F(TempGenTest, KindsDecideWhichReleaseFrees) {
  treference persistent;
  tg->allocate_temp(list, 4, 4, tt_persistent, persistent);
  tg->free_if_normal_temp(list, persistent);
  EXPECT_EQ(tg->temp_type(persistent), tt_persistent);
  tg->release_persistent_temp(list, persistent);
  EXPECT_EQ(free_slots(), "0:4");
  // The slot is still known but free, so asking for its kind is an internal error. A position that
  // never had a slot, such as 100 below, gives tt_none instead.
  EXPECT_EQ(internal_error_of([&] { tg->temp_type(persistent); }), 2007020810);

  treference normal;
  tg->allocate_temp(list, 8, 8, tt_normal, normal);
  // After the change of kind `free_if_normal_temp` leaves the slot alone, while `release_temp`
  // frees it although it is persistent.
  EXPECT_TRUE(tg->retype_temp(normal, tt_persistent));
  tg->free_if_normal_temp(list, normal);
  EXPECT_EQ(tg->temp_type(normal), tt_persistent);
  tg->release_temp(list, normal);
  EXPECT_FALSE(tg->retype_temp(normal, tt_normal));  // free now
  EXPECT_FALSE(tg->retype_temp(ref_at(100), tt_normal));
  EXPECT_EQ(tg->temp_type(ref_at(100)), tt_none);
}

TEST_F(TempGenTest, WholeTempReference) {
  treference ref;
  tg->allocate_temp(list, 8, 8, tt_normal, ref);
  EXPECT_TRUE(tg->is_temp_reference(ref));
  EXPECT_EQ(ref.base, NR_FRAME_POINTER_REG);
  EXPECT_EQ(ref.alignment, 8);
  EXPECT_TRUE(tg->reference_is_whole_temp(ref));
  treference inner = ref;
  // Only the offset moves; the temporary position still names the slot. The reference thus points
  // inside the temporary and no longer covers it from its start.
  inner.offset += 4;
  EXPECT_FALSE(tg->reference_is_whole_temp(inner));
  EXPECT_FALSE(tg->reference_is_whole_temp(ref_at(no_temp_position)));
  // A reference with no temporary position simply gives false, but one that claims position 64,
  // where no slot exists, is an internal error.
  EXPECT_EQ(internal_error_of([&] { tg->reference_is_whole_temp(ref_at(64)); }), 2018042601);
}

TEST_F(TempGenTest, LocationTempsAreFreedOnlyForMemoryLocations) {
  // `release_location_temp` is not passed a generator, so the global one has to be set for this
  // test. It is cleared at the end because TearDown frees the object.
  current_tg = tg;
  treference ref;
  tg->allocate_temp(list, 4, 4, tt_normal, ref);
  tlocation reg;
  clear_location(reg, LOC_REGISTER, OS_32);
  release_location_temp(list, reg);
  EXPECT_EQ(free_slots(), "");
  tlocation mem;
  clear_reference_location(mem, LOC_REFERENCE, OS_32, 4, tvolatilityset());
  mem.reference = ref;
  release_location_temp(list, mem);
  EXPECT_EQ(free_slots(), "0:4");
  current_tg = nullptr;
}

TEST_F(TempGenTest, FreeKindsCannotBeReserved) {
  // These kinds describe slots that are not in use, so a request for one is refused with an
  // internal error.
  for (ttemptype kind : {tt_none, tt_free, tt_freenoreuse, tt_freeregallocator}) {
    treference ref;
    EXPECT_EQ(internal_error_of([&] { tg->allocate_temp(list, 4, 4, kind, ref); }), 200208201)
        << static_cast<int>(kind);
  }
}

TEST_F(TempGenTest, OversizedTempIsAnErrorAndEmpty) {
  reset_comphook_state();
  reset_messageout_state();
  init_messages();
  // The hook keeps the expected error message out of the test output, and the counter is zeroed so
  // that exactly one error can be checked.
  comment_hook = [](std::uint32_t, const std::string&) { return false; };
  compiler_status.error_count = 0;
  treference ref;
  // The request is reported as an ordinary error, not an internal one, and the caller still gets a
  // reference, whose temporary has size 0.
  tg->allocate_temp(list, 0x7FFFFFF1, 1, tt_normal, ref);
  EXPECT_EQ(compiler_status.error_count, 1);
  EXPECT_EQ(tg->temp_size(ref), 0);
  // The area too: a slot that would end past the limit.
  tg->set_temp_area_start(0x7FFFFF00);
  // The size is harmless by itself, but 0x7FFFFF00 + 0x100 is 0x80000000, one more than a signed
  // 32-bit offset can hold.
  tg->allocate_temp(list, 0x100, 1, tt_normal, ref);
  EXPECT_EQ(tg->temp_size(ref), 0);
  // Resetting both states drops the hook and the messages, so later tests do not inherit them.
  reset_messageout_state();
  reset_comphook_state();
}

}  // namespace
}  // namespace qxc
