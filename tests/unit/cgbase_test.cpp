// Tests of the code-generator base types: register numbers and names, the
// super-register work list, size tables, comparisons and shuffles.
#include "codegen/cgbase.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "codegen_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;

// The packed word has three fields. 0x0104000C reads as type 0x01 in the top byte, subregister
// 0x04 in the next byte and number 0x000C in the low sixteen bits, and each accessor must return
// its own field unchanged.
TEST(CgBaseRegisters, PackingKeepsTypeSubregisterAndNumberApart) {
  TRegister r = make_register(R_INTREGISTER, 12, R_SUBD);
  EXPECT_EQ(r, 0x0104000Cu);
  EXPECT_EQ(superregister_of(r), 12);
  EXPECT_EQ(subregister_of(r), R_SUBD);
  EXPECT_EQ(register_type_of(r), R_INTREGISTER);

  // Each setter replaces its own field in place. The number 0xFFFE uses nearly the full
  // sixteen-bit range, so a carry into the subregister byte would show in the comparison with a
  // freshly packed register.
  set_subregister(r, R_SUBQ);
  set_superregister(r, 0xFFFE);
  EXPECT_EQ(r, make_register(R_INTREGISTER, 0xFFFE, R_SUBQ));
}

TEST(CgBaseRegisters, ListingNames) {
  struct Case {
    TRegister r;
    const char* name;
  } cases[] = {
      {make_register(R_INTREGISTER, 12, R_SUBD), "ireg12d"},
      {make_register(R_MMREGISTER, 40, R_SUBMMWHOLE), "mreg40ma"},
      {make_register(R_FPUREGISTER, 7, R_SUBNONE), "freg7"},
      {make_register(R_ADDRESSREGISTER, 65535, R_SUBMMZ), "areg65535mz"},
      {make_register(R_TEMPREGISTER, 3, R_SUBFLAGZERO), "INVALID"},
      {make_register(R_INVALIDREGISTER, 3, R_SUBD), "INVALID"},
      {0xFF000001u, "INVALID"},
  };
  // A listing name is built from a prefix for the type, the number and a suffix for the
  // subregister; R_SUBNONE adds no suffix, as in freg7. The three INVALID rows return that text
  // and raise no internal error, even for a type byte of 0xFF.
  for (const Case& c : cases) EXPECT_EQ(virtual_register_name(c.r).str(), c.name) << std::hex << c.r;
}

TEST(CgBaseRegisters, SubregistersWithoutSuffixAreInternalErrors) {
  // Here the register type is a valid one, so the name fails on the subregister alone. That case
  // raises an internal error and does not fall back to the INVALID text.
  for (TSubRegister sub : {R_SUBFQ, R_SUBFLAGCARRY, R_SUBFLAGDIRECTION})
    EXPECT_EQ(internal_error_of([&] { virtual_register_name(make_register(R_INTREGISTER, 1, sub)); }), 200308252)
        << int(sub);
}

TEST(CgBaseRegisterSets, FillCoversWholeBytesOfTheCount) {
  static tsuperregisterset set;
  superregister_set_fill(set, false, 65536);
  // The count is rounded up to whole bytes: 9 members need two bytes, so numbers 9 to 15 become
  // members as well. The first fill has cleared the set, which is why byte 2 must still be zero.
  superregister_set_fill(set, true, 9);
  EXPECT_EQ(set.bits[0], 0xFF);
  EXPECT_EQ(set.bits[1], 0xFF);
  EXPECT_EQ(set.bits[2], 0x00);
  superregister_set_exclude(set, 3);
  // 65535 is the highest number a register can carry, so this reaches the last bit of the set.
  superregister_set_include(set, 65535);
  EXPECT_FALSE(superregister_set_contains(set, 3));
  EXPECT_TRUE(superregister_set_contains(set, 65535));
  // 16 is the first number beyond the two filled bytes.
  EXPECT_FALSE(superregister_set_contains(set, 16));
}

class WorkList : public testing::Test {
 protected:
  void SetUp() override { list.init(); }
  void TearDown() override { list.done(); }
  Tsuperregisterworklist list;
};

TEST_F(WorkList, CapacityGrowsByADoublingGrowthCappedAt256) {
  // The increments are 16, 32, 64, 128, 256 and then 256 again, so the capacity runs 16, 48, 112,
  // 240, 496, 752, 1008.
  const std::uint32_t expected[] = {16, 48, 112, 240, 496, 752, 1008};
  std::size_t next = 0;
  std::uint32_t last_capacity = 0;
  for (std::uint32_t n = 0; n < 1000; ++n) {
    list.add(static_cast<TSuperRegister>(n));
    // There is a spare slot after each add. The sixteenth entry therefore already raises the
    // capacity from 16 to 48 and does not leave a full list behind.
    EXPECT_GT(list.capacity, list.length);
    if (list.capacity != last_capacity) {
      // This has to be an ASSERT: an extra growth step would otherwise index past the end of the
      // expected table.
      ASSERT_LT(next, std::size(expected));
      EXPECT_EQ(list.capacity, expected[next++]);
      last_capacity = list.capacity;
    }
  }
  EXPECT_EQ(list.growth, 256u);
}

TEST_F(WorkList, SeventeenEntriesAndTakeFirst) {
  for (TSuperRegister n = 100; n < 117; ++n) list.add(n);
  EXPECT_EQ(list.capacity, 48u);
  // growth holds the increment for the next enlargement. After the steps of 16 and 32 it stands at
  // 64.
  EXPECT_EQ(list.growth, 64u);
  EXPECT_EQ(list.take_first(), 100);
  // Taking the first entry moves the last one into slot 0, so the list does not keep its order:
  // 116 now comes before 101.
  EXPECT_EQ(list.item_at(0), 116);
  EXPECT_EQ(list.length, 16u);
}

TEST_F(WorkList, HoldsMoreEntriesThanSixteenBitCountersCouldCount) {
  // Every virtual register number can be on the list; the counters must not wrap.
  for (std::uint32_t n = 0; n < 70000; ++n) list.add(static_cast<TSuperRegister>(n));
  EXPECT_EQ(list.length, 70000u);
  EXPECT_GT(list.capacity, list.length);
  // The stored value is compared after the same cast that add() received, because 69999 is beyond
  // the largest register number, 65535.
  EXPECT_EQ(list.item_at(69999), static_cast<TSuperRegister>(69999));
}

TEST_F(WorkList, RemoveAddUniqueAndCopies) {
  for (TSuperRegister n : {5, 6, 7, 8}) list.add(n);
  // add_unique() reports whether it added the entry. A duplicate leaves the list unchanged, so it
  // now holds 5, 6, 7, 8 and, after the next call, 9.
  EXPECT_FALSE(list.add_unique(6));
  EXPECT_TRUE(list.add_unique(9));
  EXPECT_TRUE(list.remove(6));  // the last entry takes its place
  EXPECT_EQ(list.item_at(1), 9);
  EXPECT_FALSE(list.remove(6));

  Tsuperregisterworklist copy;
  // copy_from() works on a list that had no init() call, and the copy needs its own done() at the
  // end.
  copy.copy_from(list);
  list.clear();
  // This overwrites slot 0 of the original. The copy still reads 5 there, which shows that the two
  // lists do not share storage.
  list.add(1);
  EXPECT_EQ(copy.length, 4u);
  EXPECT_EQ(copy.item_at(0), 5);
  EXPECT_EQ(copy.item_at(1), 9);
  copy.done();
}

TEST_F(WorkList, IndexesOutsideTheListAreInternalErrors) {
  EXPECT_EQ(internal_error_of([&] { list.take_first(); }), 200310142);
  list.add(1);
  // With one entry, index 1 is the first one outside the list, although the allocated capacity
  // reaches further. The check must use the length.
  EXPECT_EQ(internal_error_of([&] { list.item_at(1); }), 2005010601);
  EXPECT_EQ(internal_error_of([&] { list.delete_at(1); }), 200310144);
  EXPECT_EQ(list.length, 1u);
}

TEST(CgBaseSizes, IntegerAndVectorSizesFromBytes) {
  // A size with no fitting entry gives OS_NO, not an error. The vector functions fall back to the
  // integer size where they have no vector of their own: 4 bytes give OS_32 for doubles, and 8
  // bytes give OS_64 for singles.
  struct Case {
    aint bytes;
    TCgSize integer, single_vector, double_vector;
  } cases[] = {
      {1, OS_8, OS_8, OS_8},        {2, OS_16, OS_16, OS_16},       {3, OS_NO, OS_NO, OS_NO},
      {4, OS_32, OS_MF32, OS_32},   {8, OS_64, OS_64, OS_MD64},     {16, OS_128, OS_MF128, OS_MD128},
      {32, OS_NO, OS_MF256, OS_MD256}, {64, OS_NO, OS_MF512, OS_MD512}, {0, OS_NO, OS_NO, OS_NO},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer_tcgsize(c.bytes), c.integer) << c.bytes;
    EXPECT_EQ(single_vector_tcgsize(c.bytes), c.single_vector) << c.bytes;
    EXPECT_EQ(double_vector_tcgsize(c.bytes), c.double_vector) << c.bytes;
  }
}

TEST(CgBaseSizes, FloatSizes) {
  EXPECT_EQ(float_tcgsize(4), OS_F32);
  EXPECT_EQ(float_tcgsize(10), OS_F80);
  EXPECT_EQ(float_tcgsize(16), OS_F128);
  // Unlike the integer lookup, an unknown float size stops with an internal error.
  EXPECT_EQ(internal_error_of([] { float_tcgsize(12); }), 200603211);
  EXPECT_EQ(float_type_tcgsize[sc80real], OS_F80);
  EXPECT_EQ(float_type_tcgsize[s64currency], OS_C64);
}

TEST(CgBaseSizes, CounterpartsKeepTheByteSizeAndNamesFollowTheEnumeration) {
  for (std::size_t i = 0; i < TCgSize_count; ++i) {
    TCgSize s = static_cast<TCgSize>(i);
    EXPECT_EQ(tcgsize_byte_size[tcgsize_unsigned[s]], tcgsize_byte_size[s]) << i;
    EXPECT_EQ(tcgsize_byte_size[tcgsize_signed[s]], tcgsize_byte_size[s]) << i;
    // Going to the signed counterpart first must not change which unsigned size is reached, so
    // both directions agree on the pairs.
    EXPECT_EQ(tcgsize_unsigned[tcgsize_signed[s]], tcgsize_unsigned[s]) << i;
  }
  EXPECT_EQ(tcgsize_signed[OS_M512], OS_MS512);
  EXPECT_EQ(tcgsize_unsigned[OS_S16], OS_16);
  EXPECT_EQ(tcgsize_byte_size[OS_F80], 10);
  EXPECT_EQ(tcgsize_name(OS_32).str(), "OS_32");
  EXPECT_EQ(tcgsize_name(OS_MD512).str(), "OS_MD512");
}

TEST(CgBaseComparisons, InverseAndSwappedAreInvolutions) {
  for (std::size_t i = 0; i < TOpCmp_count; ++i) {
    TOpCmp c = static_cast<TOpCmp>(i);
    EXPECT_EQ(inverse_comparison(inverse_comparison(c)), c);
    EXPECT_EQ(swapped_comparison(swapped_comparison(c)), c);
  }
  // The inverse negates the result, so a > b becomes a <= b. The swapped form exchanges the
  // operands, so a >= b becomes b <= a; equality tests such as OC_NE stay as they are.
  EXPECT_EQ(inverse_comparison(OC_GT), OC_LTE);
  EXPECT_EQ(inverse_comparison(OC_B), OC_AE);
  EXPECT_EQ(swapped_comparison(OC_GTE), OC_LTE);
  EXPECT_EQ(swapped_comparison(OC_BE), OC_AE);
  EXPECT_EQ(swapped_comparison(OC_NE), OC_NE);
  EXPECT_TRUE(is_commutative_operation(OP_XOR));
  EXPECT_FALSE(is_commutative_operation(OP_SUB));
  EXPECT_FALSE(is_commutative_operation(OP_SHL));
}

TEST(CgBaseShuffles, ReorderingAndStripping) {
  auto make = [](std::initializer_list<std::uint8_t> entries) {
    // The entries follow the structure in the same block, so their count is added to the size.
    // calloc sets len to zero, which the loop relies on when it appends. The caller frees the
    // block.
    auto* s = static_cast<tmmshuffle*>(std::calloc(1, sizeof(tmmshuffle) + entries.size()));
    for (std::uint8_t e : entries) s->shuffles[s->len++] = e;
    return s;
  };
  tmmshuffle* same = make({0x00, 0x11, 0x22});
  // An entry moves something when its two nibbles differ. 0x11 at index 1 stays in place, while
  // 0x10 does not. A null shuffle counts as no reordering.
  tmmshuffle* moved = make({0x00, 0x10});
  EXPECT_FALSE(shuffle_reorders(same));
  EXPECT_TRUE(shuffle_reorders(moved));
  EXPECT_FALSE(shuffle_reorders(nullptr));
  cgbase_initialisation();
  EXPECT_TRUE(shuffle_is_empty(scalar_move_shuffle));
  EXPECT_FALSE(shuffle_reorders(scalar_move_shuffle));
  strip_shuffle(moved);
  EXPECT_EQ(moved->shuffles[1], 0x01);  // the high nibble is folded into the low one
  std::free(same);
  std::free(moved);
}

TEST(CgBaseLocations, NamesAndRegisterVariableKinds) {
  // The listing names are texts of their own and not the enumerator spellings, so they have to be
  // checked literally.
  EXPECT_STREQ(location_kind_names[LOC_CSUBSETREF], "LOC_CSSETREF");
  EXPECT_STREQ(location_kind_names[LOC_REFERENCE], "LOC_REF");
  EXPECT_EQ(register_variable_location[vr_addr], LOC_CREGISTER);
  EXPECT_EQ(register_variable_location[vr_mmreg], LOC_CMMREGISTER);
  EXPECT_EQ(register_variable_location[vr_none], LOC_VOID);
}

}  // namespace
}  // namespace qxc
