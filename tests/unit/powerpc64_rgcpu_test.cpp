// Tests of the PowerPC register allocators: spill slots within the 16-bit
// displacement are reached directly, slots beyond it through addis into a
// helper register, whose instructions the cross assembler takes as the
// expected forms.
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <string>
#include <vector>

#include "codegen/rgobj.h"
#include "cpu/powerpc64/aasmcpu_spill.h"
#include "cpu/powerpc64/rgcpu.h"
#include "powerpc64_fixture.h"
#include "testcpu.h"

namespace qxc {
namespace {

using namespace qxc::powerpc64;
using namespace qxc::testing_ppc;
using qxc_test::internal_error_of;

// Register numbers handed to both allocators. The array has ten entries and both constructors are
// given 9, its last index, so a change to the list has to change that argument too.
constexpr TSuperRegister rgcpu_test_usable[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Holds an integer and a floating-point allocator and the list that receives the spill code. The
// tests call the spill insertion directly with slots they make up, so no allocation run comes
// before it.
class Ppc64Allocators : public PpcAsmFixture {
 protected:
  void SetUp() override {
    PpcAsmFixture::SetUp();
    // The spill class is a global, so its value is kept before the initialisation that may replace
    // it, and TearDown puts it back for the tests that follow.
    saved_spill_class_ = spill_instruction_class;
    aasmcpu_spill_initialisation();
    session_ = new testing_cpu::ttestcgsession();
    integers = create<trgintcpu>(R_INTREGISTER, R_SUBNONE, rgcpu_test_usable, 9, first_virtual_int_superregister,
                                 tcpuregisterset());
    floats = create<trgcpu>(R_FPUREGISTER, R_SUBNONE, rgcpu_test_usable, 9, first_virtual_fpu_superregister,
                            tcpuregisterset());
    for (trgobj* rg : {static_cast<trgobj*>(integers), static_cast<trgobj*>(floats)})
      rg->interference = create<Tinterferencebitmap>();
  }
  void TearDown() override {
    list.free_all_items();
    free_object(integers);
    free_object(floats);
    // The session goes after both allocators, the reverse of the order in which SetUp made them.
    delete session_;
    spill_instruction_class = saved_spill_class_;
    PpcAsmFixture::TearDown();
  }

  static treference frame_slot(std::int64_t offset) { return ppc_reference(r(31), offset); }

  // The instructions of the list as written, every virtual integer register
  // named r11 (the one helper) so that the assembler takes the text.
  std::string assembler_text() {
    std::string text = "\t.text\n";
    for (auto* p = static_cast<tai*>(list.first); p != nullptr; p = static_cast<tai*>(p->next)) {
      // Register allocation markers stand in the same list but are not instructions, so they are
      // left out of the text.
      if (p->item_kind != ait_instruction) continue;
      // The renaming works on a copy because the tests still compare the virtual helper register
      // in the list after calling this.
      auto* copy = static_cast<taicpu*>(p->make_copy());
      for (int i = 0; i < copy->operand_count; ++i) {
        toper& o = *copy->operands[i];
        // Real registers are numbered below the first virtual one and keep their names, so r3, r31
        // and f5 pass through. Two different helpers would both turn into r11, so the text alone
        // cannot show that the two instructions share one; the tests compare the operands for
        // that.
        if (o.operand_type == top_reg && superregister_of(o.reg) >= first_virtual_int_superregister)
          o.reg = r(11);
        if (o.operand_type == top_ref && superregister_of(o.ref->base) >= first_virtual_int_superregister)
          o.ref->base = r(11);
      }
      text += line_of(copy);
    }
    return text;
  }

  std::vector<taicpu*> instructions() const {
    std::vector<taicpu*> result;
    // The pointers still belong to the list and are valid until its items are freed.
    for (auto* p = static_cast<tai*>(list.first); p != nullptr; p = static_cast<tai*>(p->next))
      if (p->item_kind == ait_instruction) result.push_back(static_cast<taicpu*>(p));
    return result;
  }

  TAsmList list;
  trgintcpu* integers = nullptr;
  trgcpu* floats = nullptr;

 private:
  testing_cpu::ttestcgsession* session_ = nullptr;
  const tspill_instruction_class* saved_spill_class_ = nullptr;
};

TEST_F(Ppc64Allocators, SpillSlotsNearAndFar) {
  struct tcase {
    std::int64_t offset;
    bool store;
    std::vector<std::string> disassembly;
  };
  // A far offset is split into a high half for addis and a signed 16-bit low half for the load or
  // store. 40000 is 1 * 65536 - 25536, -40000 is -1 * 65536 + 25536, and 32768, the first offset
  // past the limit, is 1 * 65536 - 32768. 32760 and -32768 are still reached directly.
  const tcase cases[] = {
      {8, false, {"ld r3,8(r31)"}},
      {8, true, {"std r3,8(r31)"}},
      {32760, false, {"ld r3,32760(r31)"}},
      {-32768, true, {"std r3,-32768(r31)"}},
      {32768, false, {"addis r11,r31,1", "ld r3,-32768(r11)"}},
      {40000, false, {"addis r11,r31,1", "ld r3,-25536(r11)"}},
      {40000, true, {"addis r11,r31,1", "std r3,-25536(r11)"}},
      {-40000, true, {"addis r11,r31,-1", "std r3,25536(r11)"}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + (c.store ? " store" : " load"));
    list.free_all_items();
    // The nop is the position the spill code is inserted after, which is why it leads the expected
    // text.
    list.append_item(taicpu::create_none(a_nop));
    if (c.store)
      integers->insert_spill_store(&list, static_cast<tai*>(list.first), frame_slot(c.offset), r(3), 0);
    else
      integers->insert_spill_load(&list, static_cast<tai*>(list.first), frame_slot(c.offset), r(3), 0);
    std::vector<std::string> expected = {"nop"};
    expected.insert(expected.end(), c.disassembly.begin(), c.disassembly.end());
    EXPECT_EQ(disassembled(assembler_text()), expected);
    const std::vector<taicpu*> code = instructions();
    // A near slot gives the nop and one instruction, so there is no helper to look at.
    if (code.size() != 3) continue;
    // The helper is a new register of the integer allocator, confined to the
    // two instructions by its allocation before the first and its release at
    // the second.
    const TRegister helper = code[1]->operands[0]->reg;
    EXPECT_GE(superregister_of(helper), first_virtual_int_superregister);
    EXPECT_EQ(code[1]->operands[1]->reg, r(31));
    // The high half must be the adjusted one. The low half of 40000 is read as -25536, so the
    // plain high half, 40000 >> 16 = 0, would miss the slot by 65536.
    EXPECT_EQ(code[1]->operands[2]->ref->address_kind, addr_higha);
    EXPECT_EQ(code[2]->operands[1]->ref->base, helper);
    EXPECT_EQ(code[2]->operands[1]->ref->address_kind, addr_low);
    int allocations = 0;
    int releases = 0;
    for (auto* p = static_cast<tai*>(list.first); p != nullptr; p = static_cast<tai*>(p->next)) {
      if (p->item_kind != ait_regalloc) continue;
      const auto* marker = static_cast<tai_regalloc*>(p);
      if (marker->register_ != helper) continue;
      // A marker counts only when it names the helper and is tied to the expected instruction. One
      // tied to a different instruction leaves the count at 0 and fails the test.
      if (marker->allocation_type == ra_alloc && marker->instruction == code[1]) ++allocations;
      if (marker->allocation_type == ra_dealloc && marker->instruction == code[2]) ++releases;
    }
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(releases, 1);
  }
}

// A floating-point register's far spill takes its helper from the integer
// allocator of the current code generator, not from its own allocator.
TEST_F(Ppc64Allocators, AFloatingPointSpillTakesAnIntegerHelper) {
  list.append_item(taicpu::create_none(a_nop));
  const std::uint16_t float_next = floats->next_virtual;
  floats->insert_spill_load(&list, static_cast<tai*>(list.first), frame_slot(40000), f(5), 0);
  // A helper taken from the floating-point allocator would have moved its next virtual number.
  EXPECT_EQ(floats->next_virtual, float_next);
  const std::vector<taicpu*> code = instructions();
  ASSERT_EQ(code.size(), 3u);
  EXPECT_EQ(code[2]->opcode, a_lfd);
  const TRegister helper = code[1]->operands[0]->reg;
  // The helper serves as the base of an address, and lfd takes its base from a general register.
  EXPECT_EQ(register_type_of(helper), R_INTREGISTER);
  EXPECT_EQ(code[2]->operands[1]->ref->base, helper);
  EXPECT_EQ(disassembled(assembler_text()),
            (std::vector<std::string>{"nop", "addis r11,r31,1", "lfd f5,-25536(r11)"}));
}

TEST_F(Ppc64Allocators, ASpillTemporaryWithAnIndexIsAnInternalError) {
  treference indexed = frame_slot(40000);
  // The index is all that sets this reference apart from the far slot of the other tests. The
  // insertion position can be null because the call is expected to end in the internal error.
  indexed.index = r(4);
  EXPECT_EQ(internal_error_of([&] { integers->insert_spill_store(&list, nullptr, indexed, r(3), 0); }), 200704201);
}

}  // namespace
}  // namespace qxc

#endif
