// Tests of the range checks of ordinal conversions, run on the test machine
// in and out of range: the conversions that need no test, the ones that
// always fail, and the bounds tested, wide unsigned subranges included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codegen/cgobj.h"
#include "hlcgcall_fixture.h"
#include "symbols/defutil.h"

namespace qxc::testing_cpu {
namespace {

// Follows `next` from `first` until null, so an empty list counts 0 and items of every kind count,
// not just instructions. check() needs only the difference between two such counts.
int hrc_item_count(const TAsmList& list) {
  int n = 0;
  for (auto* item = list.first; item != nullptr; item = item->next) ++n;
  return n;
}

class HlCgRangeCheckTest : public HlCallFixture {
 protected:
  void TearDown() override {
    // Definitions go in reverse order of creation, and before the base fixture's own teardown, so
    // they are freed while what that fixture set up still stands.
    for (auto it = defs_.rbegin(); it != defs_.rend(); ++it) free_object(*it);
    HlCallFixture::TearDown();
  }
  // The fixture keeps the definition in `defs_` and frees it in TearDown, so a test must not free
  // it. Both bounds belong to the range and are given as signed 64-bit numbers, which lets a
  // u32bit subrange end above 2^31-1.
  torddef* subrange(tordtype kind, std::int64_t low, std::int64_t high) {
    auto* d = create<torddef>(kind, constexprint_from_int64(low), constexprint_from_int64(high), false);
    defs_.push_back(d);
    return d;
  }

  // The items the check added after loading the value; the calls the
  // machine made when it ran.
  struct check_result {
    int added_items;
    int range_errors;
  };
  check_result check(tdef* fromdef, tdef* todef, std::int64_t value) {
    ttestcallsession session;
    TRegister r = session.hlcg->new_integer_register(&session.list, fromdef);
    session.hlcg->load_constant_to_register(&session.list, fromdef, static_cast<aint>(value), r);
    // Counted after the constant is loaded, so the load's own items don't appear in `added_items`;
    // a check that emits nothing gives exactly 0.
    const int before = hrc_item_count(session.list);
    tlocation loc;
    clear_location(loc, LOC_REGISTER, tcgsize_of_type(fromdef));
    loc.register_ = r;
    session.hlcg->emit_range_check(&session.list, loc, fromdef, todef);
    check_result result{hrc_item_count(session.list) - before, 0};
    ttestmachine machine(target_system.endian == endian_big, 0x10000);
    // The list is executed and the calls that were made are searched. A check that fits still
    // contains the call but branches around it, so `range_errors` tells what happened at run time,
    // not what was emitted.
    for (const auto& call : run(machine, session.list))
      if (call.name == name_of("kzr_rangeerror")) ++result.range_errors;
    // Kept as text because the session and its list end with this function, while the caller
    // writes its failure messages afterwards.
    last_text = list_text(session.list);
    return result;
  }

  std::string last_text;

 private:
  std::vector<tdef*> defs_;
};

TEST_F(HlCgRangeCheckTest, ConversionsThatAlwaysFitEmitNothing) {
  current_settings.local_switches.include(cs_check_range);
  struct fit_case {
    const char* what;
    tdef* from;
    tdef* to;
    std::int64_t value;
  };
  // Each value fits its destination, so even the item count must stay 0. The 7 for the C-style
  // Boolean shows that such a type isn't held to 0 and 1.
  std::vector<fit_case> cases = {
      {"byte to word", byte_type, word_type, 200},
      {"longint to a C-style Boolean", longint_type, longbool_type, 7},
      {"shortint to smallint", shortint_type, smallint_type, -100},
      {"word to longword", word_type, ulong_type, 65535},
  };
  // check() hands over a single register, and the i386 compiler needs a register pair for a 64-bit
  // value, so this case is left to the other targets.
  if (build_cpu != tbuild_cpu::i386) cases.push_back({"int64 to int64", int64_type, int64_type, -1});
  for (const auto& c : cases) {
    const check_result r = check(c.from, c.to, c.value);
    EXPECT_EQ(r.added_items, 0) << c.what << "\n" << last_text;
    EXPECT_EQ(r.range_errors, 0) << c.what;
  }
  // With range checking off nothing is tested, even out of range.
  current_settings.local_switches.exclude(cs_check_range);
  const check_result off = check(word_type, byte_type, 300);
  EXPECT_EQ(off.added_items, 0);
  EXPECT_EQ(off.range_errors, 0);
}

TEST_F(HlCgRangeCheckTest, ValuesInAndOutOfRangeReachTheRangeErrorOnlyWhenOutside) {
  current_settings.local_switches.include(cs_check_range);
  // No value of -5..-1 lies in 0..255, so a conversion to byte fails whatever the register holds.
  torddef* negative = subrange(s8bit, -5, -1);
  torddef* digit = subrange(u8bit, 0, 9);
  // The upper bound lies above 2^31-1. Read as a signed 32-bit number, 3000000000 would be
  // -1294967296, so only an unsigned comparison puts 2147483648 inside this range.
  torddef* wide = subrange(u32bit, 0, 3000000000LL);
  torddef* middle = subrange(s32bit, -1000, 1000);
  struct range_case {
    const char* what;
    tdef* from;
    tdef* to;
    std::int64_t value;
    bool fails;
  };
  // Cases sit on a bound and one step beyond it. For -1000..1000 the value -1001 less the low
  // bound is -1, which is 4294967295 unsigned and far above the width 2000; 1001 gives 2001, also
  // above it.
  const range_case cases[] = {
      {"word 255 to byte", word_type, byte_type, 255, false},
      {"word 256 to byte", word_type, byte_type, 256, true},
      {"word 0 to byte", word_type, byte_type, 0, false},
      {"-3 of -5..-1 to byte", negative, byte_type, -3, true},
      {"longword 0 to longint", ulong_type, longint_type, 0, false},
      {"longword 2^31-1 to longint", ulong_type, longint_type, 2147483647, false},
      {"longword 2^31 to longint", ulong_type, longint_type, 2147483648LL, true},
      {"longint 9 to 0..9", longint_type, digit, 9, false},
      {"longint 10 to 0..9", longint_type, digit, 10, true},
      {"longint -1 to 0..9", longint_type, digit, -1, true},
      {"longword 3000000000 to 0..3000000000", ulong_type, wide, 3000000000LL, false},
      {"longword 3000000001 to 0..3000000000", ulong_type, wide, 3000000001LL, true},
      {"longword 2^31 to 0..3000000000", ulong_type, wide, 2147483648LL, false},
      {"longint -1000 to -1000..1000", longint_type, middle, -1000, false},
      {"longint -1001 to -1000..1000", longint_type, middle, -1001, true},
      {"longint 1001 to -1000..1000", longint_type, middle, 1001, true},
  };
  for (const auto& c : cases) {
    const check_result r = check(c.from, c.to, c.value);
    // Exactly one call is expected on failure, so a check that reported the same value twice would
    // fail here too.
    EXPECT_EQ(r.range_errors, c.fails ? 1 : 0) << c.what << "\n" << last_text;
  }
}

TEST_F(HlCgRangeCheckTest, BoundsAreTestedWithOneUnsignedComparison) {
  current_settings.local_switches.include(cs_check_range);
  struct bound_case {
    const char* what;
    tdef* from;
    tdef* to;
    std::int64_t width;  // the constant compared with; -1: no comparison
  };
  // The width is the high bound less the low bound of the destination; with a low bound of 0 it
  // equals the high bound, as in 255 for byte.
  const bound_case cases[] = {
      {"word to byte", word_type, byte_type, 255},
      {"longword to longint", ulong_type, longint_type, 2147483647},
      {"-5..-1 to byte", subrange(s8bit, -5, -1), byte_type, -1},
  };
  for (const auto& c : cases) {
    std::int64_t compared = -1;
    int comparisons = 0;
    ttestcallsession session;
    // The register gets no value, because this list is only inspected and never run.
    TRegister r = session.hlcg->new_integer_register(&session.list, c.from);
    tlocation loc;
    clear_location(loc, LOC_REGISTER, tcgsize_of_type(c.from));
    loc.register_ = r;
    session.hlcg->emit_range_check(&session.list, loc, c.from, c.to);
    for (auto* item = session.list.first; item != nullptr; item = item->next) {
      // Only after this test is the cast to an instruction valid; the list may hold other kinds of
      // items.
      if (static_cast<tai*>(item)->item_kind != ait_instruction) continue;
      auto* i = static_cast<ttestinstruction*>(item);
      if (i->test_op == tm_cmpb) {
        ++comparisons;
        // OC_BE is the unsigned "below or equal", so the jump is taken for values within the
        // width. The comparison is four bytes wide even when the source is a word.
        EXPECT_EQ(i->cmp, OC_BE) << c.what;
        EXPECT_EQ(i->to_bytes, 4) << c.what;
      }
      // The last immediate moved wins, so the width has to be the final constant the check loads.
      // Where no comparison is expected, `compared` isn't looked at.
      if (i->test_op == tm_movi) compared = i->operands[1]->val;
    }
    EXPECT_EQ(comparisons, c.width < 0 ? 0 : 1) << c.what << "\n" << list_text(session.list);
    if (c.width >= 0) {
      EXPECT_EQ(compared, c.width) << c.what << "\n" << list_text(session.list);
    }
  }
}

}  // namespace
}  // namespace qxc::testing_cpu
