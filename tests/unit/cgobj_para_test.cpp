// Tests of the low-level code generator's unaligned accesses and parameter
// transfers on the test machine, in both byte orders: values and memory
// images of unaligned loads and stores, odd-sized records passed in a
// register and stored back by the callee, parts shifted to the high end of
// a register, and the parts that cannot be passed.
#include "codegen/cgobj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "testcpu.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestmachine;

// The sizes follow the pointer size of the build, so the same tests run with 32-bit and with
// 64-bit registers.
constexpr TCgSize cgpt_address_size = build_pointer_size == 8 ? OS_64 : OS_32;
constexpr TCgSize cgpt_word_size = build_pointer_size == 8 ? OS_64 : OS_32;

class CgObjParaTest : public qxc_test::AsmDataFixture {
 protected:
  // This sets the byte order for the generator alone. The test machine receives its own flag when
  // it is constructed, and the two must agree or the memory images will not match.
  void set_endian(bool big) { target_system.endian = big ? endian_big : endian_little; }

  // A reference to the address, through a register loaded with it.
  static treference at(ttestcgsession& session, std::uint64_t address, std::uint8_t alignment) {
    // The address load is emitted into the session's list at the moment of the call. The reference
    // is therefore usable only by code that comes later in that list.
    TRegister base = session.cg->new_address_register(&session.list, cgpt_address_size);
    session.cg->load_constant_to_register(&session.list, cgpt_address_size, static_cast<aint>(address), base);
    treference ref;
    make_base_reference(ref, base, 0, no_temp_position, alignment, tvolatilityset());
    return ref;
  }

  static int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches are counted as well.
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

// Copies the bytes from address up to, but not including, address + count. The range is not
// checked, so it must lie inside the machine's memory.
std::vector<std::uint8_t> cgpt_bytes(const ttestmachine& machine, std::size_t address, std::size_t count) {
  return std::vector<std::uint8_t>(machine.memory.begin() + static_cast<std::ptrdiff_t>(address),
                                   machine.memory.begin() + static_cast<std::ptrdiff_t>(address + count));
}

// ---------------------------------------------------------------------------
// Unaligned accesses.

TEST_F(CgObjParaTest, UnalignedStoresWriteTheValueByteByByteInTheTargetOrder) {
  // The alignment is what the reference claims, not what the address has: 0x101 is odd in each
  // case. A claim of 2 still splits a 32-bit store into four byte stores, while a claim of 4 gives
  // one whole store, which the machine carries out at the odd address too.
  struct store_case {
    TCgSize size;
    std::uint8_t alignment;
    std::uint64_t value;
    int byte_stores;
  };
  const store_case cases[] = {
      {OS_16, 1, 0xA1B2, 2},
      {OS_32, 1, 0x11223344, 4},
      {OS_S32, 2, 0x8899AABB, 4},
      {OS_32, 4, 0x55667788, 0},
  };
  for (bool big : {false, true}) {
    set_endian(big);
    for (const auto& c : cases) {
      ttestcgsession session;
      const int bytes = tcgsize_byte_size[c.size];
      treference ref = at(session, 0x101, c.alignment);
      TRegister r = session.cg->new_integer_register(&session.list, c.size);
      session.cg->load_constant_to_register(&session.list, c.size, static_cast<aint>(c.value), r);
      session.cg->store_register_to_unaligned_reference(&session.list, c.size, c.size, r, ref);
      ttestmachine machine(big, 0x200);
      ASSERT_TRUE(machine.run(session.list)) << machine.failure;
      std::vector<std::uint8_t> want;
      // Builds the expected image from the lowest address up. For 0xA1B2 the big-endian order
      // shifts by 8 and then 0, giving A1 B2; the little-endian order gives B2 A1.
      for (int i = 0; i < bytes; ++i)
        want.push_back(static_cast<std::uint8_t>(c.value >> (8 * (big ? bytes - 1 - i : i))));
      EXPECT_EQ(cgpt_bytes(machine, 0x101, static_cast<std::size_t>(bytes)), want)
          << (big ? "big" : "little") << " " << tcgsize_name(c.size).str() << "\n"
          << list_text(session.list);
      // The bytes on both sides of the value must keep their initial zero, so a store that is too
      // wide or starts too early is caught.
      EXPECT_EQ(machine.memory[0x100], 0);
      EXPECT_EQ(machine.memory[0x101 + static_cast<std::size_t>(bytes)], 0);
      // The blank after stx1 limits the count to instructions with exactly that name.
      EXPECT_EQ(count_of(list_text(session.list), "stx1 "), c.byte_stores) << tcgsize_name(c.size).str();
    }
  }
}

TEST_F(CgObjParaTest, UnalignedLoadsGiveTheValueWithItsExtension) {
  struct load_case {
    TCgSize fromsize;
    std::uint8_t alignment;
    std::vector<std::uint8_t> memory_little;  // lowest address first
    std::uint64_t want;                       // at the word size
  };
  // A mask of the register width. For the bytes of 0x8001 it gives the sign-extended
  // 0xFFFFFFFFFFFF8001 on 64 bits and 0xFFFF8001 on 32 bits.
  const std::uint64_t all = build_pointer_size == 8 ? ~std::uint64_t{0} : 0xFFFFFFFFu;
  const std::vector<load_case> cases = {
      {OS_16, 1, {0x34, 0x12}, 0x1234},
      {OS_S16, 1, {0x01, 0x80}, ((all << 16) | 0x8001) & all},
      {OS_S16, 1, {0xFF, 0x7F}, 0x7FFF},
      {OS_32, 1, {0x44, 0x33, 0x22, 0x11}, 0x11223344},
      {OS_S32, 1, {0x01, 0x00, 0x00, 0x80}, build_pointer_size == 8 ? 0xFFFFFFFF80000001 : 0x80000001},
      {OS_32, 2, {0xDD, 0xCC, 0xBB, 0xAA}, 0xAABBCCDD},
      {OS_S32, 2, {0x00, 0x00, 0x00, 0xF0}, build_pointer_size == 8 ? 0xFFFFFFFFF0000000 : 0xF0000000},
  };
  for (bool big : {false, true}) {
    set_endian(big);
    for (const auto& c : cases) {
      ttestcgsession session;
      const std::size_t bytes = c.memory_little.size();
      treference ref = at(session, 0x103, c.alignment);
      TRegister r = session.cg->new_integer_register(&session.list, cgpt_word_size);
      // The destination is the signed word size in all cases, so the extension has to follow from
      // the source size: OS_32 with its upper bits clear, OS_S32 with its sign repeated. OS_S16
      // with 0x7FFF shows that a positive value stays positive.
      session.cg->load_unaligned_reference_to_register(&session.list, c.fromsize, tcgsize_signed[cgpt_word_size],
                                                       ref, r);
      ttestmachine machine(big, 0x200);
      // The table lists the bytes in little-endian order. The big-endian run stores them reversed,
      // so both runs expect the same register value.
      for (std::size_t i = 0; i < bytes; ++i) machine.memory[0x103 + i] = c.memory_little[big ? bytes - 1 - i : i];
      ASSERT_TRUE(machine.run(session.list)) << machine.failure;
      EXPECT_EQ(machine.read_register(r), c.want)
          << (big ? "big " : "little ") << tcgsize_name(c.fromsize).str() << " alignment "
          << int(c.alignment) << "\n"
          << list_text(session.list);
    }
  }
}

// ---------------------------------------------------------------------------
// Odd-sized records in a register, there and back.

TEST_F(CgObjParaTest, OddSizedRecordsPassedInARegisterAreStoredBackWithTheirOriginalBytes) {
  // The record must fit in one register. Three bytes is the one odd size below a 32-bit word, and
  // a 64-bit register also takes 5, 6 and 7.
  std::vector<int> counts = {3};
  if (build_pointer_size == 8) counts = {3, 5, 6, 7};
  const std::uint8_t record[] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x17};
  for (bool big : {false, true}) {
    set_endian(big);
    for (int c : counts) {
      ttestcgsession session;
      TCGPara location;
      location.byte_size = c;
      location.alignment = 1;
      // No integer size has three, five, six or seven bytes, so the location as a whole has OS_NO,
      // and the length is carried by byte_size. The part still names the full register size.
      location.size = OS_NO;
      TCGParaLocation* part = location.append_part();
      part->loc = LOC_REGISTER;
      part->size = cgpt_word_size;
      part->register_ = make_register(R_INTREGISTER, 0, build_pointer_size == 8 ? R_SUBQ : R_SUBD);
      // Caller and callee code go into one list and meet in the part's register. In each call at()
      // runs while the arguments are evaluated, so its address load comes before the transfer that
      // uses it.
      session.cg->load_reference_to_parameter(&session.list, OS_NO, at(session, 0x100, 1), location);
      session.cg->store_parameter_part_to_reference(&session.list, *part, at(session, 0x181, 1), c, 1);
      ttestmachine machine(big, 0x200);
      for (int i = 0; i < c; ++i) machine.memory[0x100 + static_cast<std::size_t>(i)] = record[i];
      ASSERT_TRUE(machine.run(session.list)) << machine.failure;
      // The register's content differs between the byte orders. What must hold is that the callee
      // undoes the caller's arrangement, so the check is on memory.
      EXPECT_EQ(cgpt_bytes(machine, 0x181, static_cast<std::size_t>(c)),
                std::vector<std::uint8_t>(record, record + c))
          << (big ? "big " : "little ") << c << " bytes\n"
          << list_text(session.list);
      EXPECT_EQ(machine.memory[0x180], 0);
      // Storing the whole register would run past the record. With three bytes, the byte at 0x184
      // must remain zero.
      EXPECT_EQ(machine.memory[0x181 + static_cast<std::size_t>(c)], 0) << c << " bytes";
    }
  }
}

TEST_F(CgObjParaTest, ThreeAndFiveByteTransfersHaveTheirShapes) {
  struct shape_case {
    bool big;
    bool callee;
    int count;
    std::vector<std::string> steps;  // the instructions after the address loads, by their opening words
  };
  // For the bytes A1 B2 C3, little-endian loads 0xB2A1 and adds 0xC3 shifted by 16, giving
  // 0xC3B2A1. Big-endian shifts 0xA1B2 up by 8 and adds 0xC3, giving 0xA1B2C3. The stores take the
  // value apart from its low end, so in big-endian order the single last byte is written first.
  const std::vector<shape_case> cases = {
      {false, false, 3, {"ldx2", "ldx1", "opc.shl", "#16", "opr.or"}},
      {true, false, 3, {"ldx2", "opc.shl", "#8", "ldx1", "opr.or"}},
      {false, true, 3, {"stx2", "opc.shr", "#16", "stx1"}},
      {false, true, 5, {"stx4", "opc.shr", "#32", "stx1"}},
      {true, true, 5, {"stx1", "opc.shr", "#8", "stx4"}},
  };
  for (const auto& c : cases) {
    // Five bytes do not fit in one 32-bit register.
    if (c.count > 3 && build_pointer_size != 8) continue;
    set_endian(c.big);
    ttestcgsession session;
    TCGPara location;
    location.byte_size = c.count;
    location.alignment = 1;
    TCGParaLocation* part = location.append_part();
    part->loc = LOC_REGISTER;
    part->size = cgpt_word_size;
    part->register_ = make_register(R_INTREGISTER, 0, build_pointer_size == 8 ? R_SUBQ : R_SUBD);
    treference ref = at(session, 0x100, 1);
    // Drops the address load so that the listing holds the transfer alone. The list is never run
    // here, so the base register needs no value.
    session.list.free_all_items();
    if (c.callee) session.cg->store_parameter_part_to_reference(&session.list, *part, ref, c.count, 1);
    else session.cg->load_reference_to_parameter(&session.list, OS_NO, ref, location);
    const std::string text = list_text(session.list);
    // Each step is looked for after the end of the previous one. This fixes the order but allows
    // other text, such as operands, in between.
    std::size_t position = 0;
    for (const std::string& step : c.steps) {
      std::size_t found = text.find(step, position);
      ASSERT_NE(found, std::string::npos) << step << " in\n" << text;
      position = found + step.size();
    }
    // The prefix without a width counts accesses of every size, so a transfer done byte by byte
    // would fail here even if the steps were found.
    EXPECT_EQ(count_of(text, c.callee ? "stx" : "ldx"), 2) << text;
  }
}

// ---------------------------------------------------------------------------
// Shifted parts and the transfers that cannot be made.

TEST_F(CgObjParaTest, AConstantForAPartAtTheHighEndIsShiftedBeforeItIsLoaded) {
  if (build_pointer_size != 8) GTEST_SKIP() << "a 32-bit shift to the high end needs 64-bit registers";
  ttestcgsession session;
  TCGPara location;
  location.byte_size = 4;
  TCGParaLocation* part = location.append_part();
  part->loc = LOC_REGISTER;
  part->size = OS_64;
  // A negative shift means the value sits at the high end: loading moves it up by 32 bits, so
  // 0x12345678 becomes 0x1234567800000000.
  part->shiftval = -32;
  part->register_ = make_register(R_INTREGISTER, 2, R_SUBQ);
  session.cg->load_constant_to_parameter(&session.list, OS_32, 0x12345678, location);
  ttestmachine machine(false, 0x100);
  ASSERT_TRUE(machine.run(session.list)) << machine.failure;
  EXPECT_EQ(machine.read_register(part->register_), 0x1234567800000000u);

  // The callee takes it back down before storing it.
  session.list.free_all_items();
  // The same machine runs this second list, so the part's register still holds the shifted
  // constant from the first run.
  session.cg->store_parameter_part_to_reference(&session.list, *part, at(session, 0x40, 4), 4, 4);
  ASSERT_TRUE(machine.run(session.list)) << machine.failure;
  EXPECT_EQ(machine.load(0x40, 4), 0x12345678u);
  // The store must write four bytes and no more. Writing the whole register would also reach 0x44.
  EXPECT_EQ(machine.load(0x44, 4), 0u);
}

TEST_F(CgObjParaTest, TransfersThatCannotBeMadeStopWithTheirInternalErrors) {
  ttestcgsession session;
  // The odd size fits in a single register, so the failure below comes from the second part and
  // not from the length.
  const int odd = build_pointer_size == 8 ? 7 : 3;
  // An odd-sized value in a register part that another part follows.
  TCGPara split;
  split.byte_size = odd;
  TCGParaLocation* first = split.append_part();
  first->loc = LOC_REGISTER;
  first->size = cgpt_word_size;
  first->register_ = make_register(R_INTREGISTER, 0, build_pointer_size == 8 ? R_SUBQ : R_SUBD);
  TCGParaLocation* second = split.append_part();
  second->loc = LOC_REGISTER;
  second->size = cgpt_word_size;
  second->register_ = make_register(R_INTREGISTER, 1, build_pointer_size == 8 ? R_SUBQ : R_SUBD);
  treference ref = at(session, 0x100, 1);
  EXPECT_EQ(internal_error_of([&] { session.cg->load_reference_to_parameter(&session.list, OS_NO, ref, split); }),
            2010052907);

  TCGPara in_integer;
  in_integer.byte_size = 4;
  TCGParaLocation* part = in_integer.append_part();
  part->loc = LOC_REGISTER;
  part->size = OS_32;
  part->register_ = make_register(R_INTREGISTER, 0, R_SUBD);
  // The bytes are laid out as a shuffle with length 1 and the entry 0x10. Its nibbles differ, so
  // it reorders, and an integer register part cannot take a reordering transfer.
  std::uint8_t shuffle_bytes[2] = {1, 0x10};
  auto* reordering = reinterpret_cast<tmmshuffle*>(shuffle_bytes);
  TRegister mm = session.cg->new_mm_register(&session.list, OS_F32);
  EXPECT_EQ(internal_error_of([&] {
              session.cg->load_mm_register_to_parameter(&session.list, OS_F32, mm, in_integer, reordering);
            }),
            2009112510);
  // The result 0 means that no internal error was raised. The counts 9 and 5 are one more than the
  // register's 8 or 4 bytes.
  EXPECT_EQ(internal_error_of([&] {
              session.cg->store_parameter_part_to_reference(&session.list, *first, ref, build_pointer_size == 8 ? 9 : 5,
                                                            1);
            }),
            0)
      << "a count at least the register's size is one store";
  // Copying a part that is accepted leaves the location kind as the sole difference, so the error
  // must come from LOC_JUMP.
  TCGParaLocation bad = *first;
  bad.loc = LOC_JUMP;
  EXPECT_EQ(internal_error_of([&] { session.cg->store_parameter_part_to_reference(&session.list, bad, ref, 4, 1); }),
            2002081302);
}

}  // namespace
}  // namespace qxc
