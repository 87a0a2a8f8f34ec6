// Tests of the AArch64 type-aware code generator: register bit fields through
// the bit-field instructions and interface method wrappers.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "aarch64_cg_fixture.h"
#include "codegen/aasmtai.h"
#include "codegen/parabase.h"
#include "hlcg_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc::testing_a64 {
namespace {

using rows_t = std::vector<a64row>;

// Runs the type-aware generator into an instruction list and compares the list with expected rows.
// The bit-field tests also execute most lists in a64interpreter and compare x0, so that both the
// chosen instructions and their effect are pinned. The wrapper tests take a hand-built class and
// method from method() and check either the rows or the internal error code. The session lives
// from after the base set-up until before the base tear-down, and definitions stay in owned_ until
// then.
class HlCgCpuTest : public testing_hlcg::HlCgFixture {
 protected:
  void SetUp() override {
    HlCgFixture::SetUp();
    session = std::make_unique<a64session>();
  }
  void TearDown() override {
    list.free_all_items();
    session.reset();
    // The methods only claim the class's table as their owner.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
      (*it)->owner = nullptr;
      // The walk goes backwards because method() records the class before its method: the method,
      // which points at the class, is freed while the class still exists.
      free_object(*it);
    }
    HlCgFixture::TearDown();
  }
  thlcgaarch64* hl() { return session->hlcg; }
  std::vector<a64row> rows() const { return rows_of(list); }

  // A method of a class, with "self" arriving in x0 (or as `self_part`
  // says) and the assembler name "TC_M".
  tprocdef* method(bool is_virtual) {
    auto* cls = create<tobjectdef>(odt_class, shortstring("TC"), nullptr, false);
    owned_.push_back(cls);
    auto* def = create<tprocdef>(2, false);
    owned_.push_back(def);
    def->routine_kind = potype_procedure;
    def->owner_struct = cls;
    // The wrapper generator refuses a method whose owner is not a class's table, so the owner is
    // set by hand although the method is never inserted there.
    def->owner = cls->member_table;
    auto* self = create<tparavarsym>(shortstring("$self"), 1, vs_value, cls, tvaroptions{vo_is_self});
    def->parameter_table->insert_symbol(self, false);
    def->rebuild_parameter_list();
    // Self gets exactly one 64-bit register part, the form the wrappers accept. The refusal test
    // changes this part or appends a second one.
    TCGParaLocation* part = self->caller_loc->append_part();
    part->loc = LOC_REGISTER;
    part->size = OS_64;
    part->register_ = x(0);
    def->location_sides = callerside;
    def->assign_assembler_name(shortstring("TC_M"));
    if (is_virtual) {
      def->routine_options.include(po_virtualmethod);
      // This is the only entry of a newly made class, so the method has slot 0, the index the
      // virtual wrapper test asks the class about.
      auto* entry = new tvmtentry();
      entry->routine = def;
      cls->vmt_entries->append(entry);
    }
    return def;
  }

  std::unique_ptr<a64session> session;
  TAsmList list;

 private:
  std::vector<tdef*> owned_;
};

// Describes `length` bits of the container from bit `start`, counted from the least significant:
// start 5 and length 3 mean bits 5 to 7. Both numbers are narrowed to 8 bits, so they must lie in
// 0 to 255.
tsubsetregister hlcgcpu_field(TRegister container, TCgSize size, int start, int length) {
  tsubsetregister field;
  field.subset_register = container;
  field.subset_size = size;
  field.start_bit = static_cast<std::uint8_t>(start);
  field.bit_length = static_cast<std::uint8_t>(length);
  return field;
}

// ---------------------------------------------------------------------------
// Bit fields.

TEST_F(HlCgCpuTest, ExtractingFieldsFromRegisters) {
  // The field's type decides whether the bits are sign-extended, and `to` decides how far the
  // value must be valid. The result is all of x0, so stray upper bits count as a failure.
  struct extract_case {
    const char* what;
    tdef* field;
    tdef* to;
    tsubsetregister sreg;
    std::uint64_t container;
    rows_t expected;
    std::uint64_t result;  // x0 afterwards
  };
  // In the first two cases 0x80 has bits 5 to 7 equal to 100 in binary, which is -4 as a signed
  // field. An unsigned word target needs the extra UXTH to cut it to 0xFFFC, while a signed word
  // keeps the sign bits through w0. In the last case the 20 bits at bit 32 are all ones, so -1 is
  // extracted in 64 bits and then cut to 0xFFFFFFFF.
  const std::vector<extract_case> cases = {
      {"signed 3 bits into an unsigned word", s8, u16, hlcgcpu_field(w(1), OS_32, 5, 3), 0x80,
       {{A_SBFX, PF_None, C_None, "w0, w1, #5, #3"}, {A_UXT, PF_H, C_None, "w0, w0"}}, 0xFFFC},
      {"signed 3 bits into a signed word", s8, s16, hlcgcpu_field(w(1), OS_32, 5, 3), 0x80,
       {{A_SBFX, PF_None, C_None, "w0, w1, #5, #3"}}, 0xFFFFFFFC},
      {"unsigned byte of a 64-bit container into 32 bits", u8, u32, hlcgcpu_field(x(1), OS_64, 40, 8),
       0x00AB000000000000ull >> 8,
       {{A_UBFX, PF_None, C_None, "x%1, x1, #40, #8"}, {A_MOV, PF_None, C_None, "w0, w%1"}}, 0xAB},
      {"the whole 32-bit container", u32, u32, hlcgcpu_field(w(1), OS_32, 0, 32), 0x89ABCDEF,
       {{A_MOV, PF_None, C_None, "w0, w1"}}, 0x89ABCDEF},
      {"signed field of a 32-bit container into 64 bits", s8, s64, hlcgcpu_field(w(1), OS_32, 4, 8), 0xF00,
       {{A_SBFX, PF_None, C_None, "w%1, w1, #4, #8"}, {A_SXT, PF_W, C_None, "x0, w%1"}}, 0xFFFFFFFFFFFFFFF0ull},
      {"field of a signed 64-bit container into 32 bits", s32, s32, hlcgcpu_field(x(1), OS_S64, 32, 20),
       0x000FFFFF00000000ull,
       {{A_SBFX, PF_None, C_None, "x%1, x1, #32, #20"}, {A_UBFIZ, PF_None, C_None, "x0, x%1, #0, #32"}},
       0xFFFFFFFF},
  };
  for (const extract_case& c : cases) {
    TAsmList out;
    // A 64-bit target needs the x view of register 0; the narrower ones are written through the w
    // view, which clears the upper half.
    const bool wide = c.to == s64 || c.to == u64;
    hl()->load_register_bitfield_to_register(&out, c.field, c.to, c.sreg, wide ? x(0) : w(0));
    EXPECT_EQ(rows_of(out), c.expected) << c.what;
    a64interpreter run;
    run.set(x(1), c.container);
    ASSERT_TRUE(run.run(out)) << run.failure << " " << c.what;
    EXPECT_EQ(run.value(x(0)), c.result) << c.what;
    out.free_all_items();
  }
}

// One instruction is enough when the lengths match and one field starts at bit 0: BFI when that is
// the source, BFXIL when it is the destination.
TEST_F(HlCgCpuTest, CopyingBetweenFieldsInsertsOrExtracts) {
  struct copy_case {
    const char* what;
    tsubsetregister source, destination;
    rows_t expected;
  };
  // In the last case the source bits start at 40, which a w register does not have, so both
  // operands are named as x registers although the destination container has 32 bits.
  const std::vector<copy_case> cases = {
      {"into bit 12", hlcgcpu_field(w(1), OS_32, 0, 4), hlcgcpu_field(w(0), OS_32, 12, 4),
       {{A_BFI, PF_None, C_None, "w0, w1, #12, #4"}}},
      {"from bit 12", hlcgcpu_field(w(1), OS_32, 12, 4), hlcgcpu_field(w(0), OS_32, 0, 4),
       {{A_BFXIL, PF_None, C_None, "w0, w1, #12, #4"}}},
      {"from a 64-bit container", hlcgcpu_field(x(1), OS_64, 40, 4), hlcgcpu_field(w(0), OS_32, 0, 4),
       {{A_BFXIL, PF_None, C_None, "x0, x1, #40, #4"}}},
  };
  for (const copy_case& c : cases) {
    TAsmList out;
    hl()->copy_register_bitfield_to_register_bitfield(&out, u8, u8, c.source, c.destination);
    EXPECT_EQ(rows_of(out), c.expected) << c.what;
    out.free_all_items();
  }
  // A shorter source, or a field at neither bit 0, takes the general way.
  for (auto [source, destination] : {std::pair{hlcgcpu_field(w(1), OS_32, 0, 3), hlcgcpu_field(w(0), OS_32, 4, 4)},
                                     std::pair{hlcgcpu_field(w(1), OS_32, 8, 4), hlcgcpu_field(w(0), OS_32, 4, 4)}}) {
    // Here the instruction choice is left open and only the value is checked.
    TAsmList out;
    hl()->copy_register_bitfield_to_register_bitfield(&out, u8, u8, source, destination);
    a64interpreter run;
    run.set(x(0), 0x12345678);
    run.set(x(1), 0xF5A);
    ASSERT_TRUE(run.run(out)) << run.failure;
    // The source field is zero-extended to the four destination bits. From 0xF5A, 3 bits at bit 0
    // give 2 and x0 becomes 0x12345628; 4 bits at bit 8 give 0xF and x0 becomes 0x123456F8.
    const std::uint64_t field = (0xF5Au >> source.start_bit) & ((1u << source.bit_length) - 1);
    EXPECT_EQ(run.value(x(0)), (0x12345678u & ~0xF0u) | (field << 4));
    out.free_all_items();
  }
}

TEST_F(HlCgCpuTest, StoringIntoFieldsKeepsTheRestOfTheContainer) {
  struct store_case {
    const char* what;
    tdef* from;
    tdef* field;
    TRegister source;
    tsubsetregister sreg;
    rows_t expected;
    std::uint64_t result;  // x0 afterwards, from 0xAAAAAAAABBBBBBBB and source 0x12345678
  };
  // First case traced: the low 5 bits of 0x12345678 are 0x18, which at bit 3 make 0xC0; the
  // container keeps its low bits 011, so the last byte is 0xC3. The upper half of x0 reads as zero
  // because the insert writes w0.
  const std::vector<store_case> cases = {
      {"5 bits at bit 3", u32, u8, w(2), hlcgcpu_field(w(0), OS_32, 3, 5), {{A_BFI, PF_None, C_None, "w0, w2, #3, #5"}},
       0xBBBBBBC3},
      {"the whole 32-bit container", u32, u32, w(2), hlcgcpu_field(w(0), OS_32, 0, 32),
       {{A_MOV, PF_None, C_None, "w0, w2"}}, 0x12345678},
      // A 32-bit field at bit 0 of a 64-bit container is not the whole
      // container: a move of the w view would clear the field above it.
      {"32 bits at bit 0 of a 64-bit container", u32, u32, w(2), hlcgcpu_field(x(0), OS_64, 0, 32),
       {{A_BFI, PF_None, C_None, "x0, x2, #0, #32"}}, 0xAAAAAAAA12345678ull},
      {"a narrower source into a whole 64-bit field", u32, u64, w(2), hlcgcpu_field(x(0), OS_64, 0, 64),
       {{A_BFI, PF_None, C_None, "x0, x2, #0, #64"}}, 0x12345678},
  };
  for (const store_case& c : cases) {
    TAsmList out;
    hl()->store_to_register_bitfield_with_option(&out, c.from, c.field, c.source, c.sreg, SL_REG);
    EXPECT_EQ(rows_of(out), c.expected) << c.what;
    a64interpreter run;
    run.set(x(0), 0xAAAAAAAABBBBBBBBull);
    run.set(x(2), 0x12345678);
    ASSERT_TRUE(run.run(out)) << run.failure << " " << c.what;
    EXPECT_EQ(run.value(x(0)), c.result) << c.what;
    out.free_all_items();
  }
  // With SL_SETZERO the field receives zeros and not the bits of w2, so no insert from a register
  // may appear.
  hl()->store_to_register_bitfield_with_option(&list, u8, u8, w(2), hlcgcpu_field(w(0), OS_32, 3, 5), SL_SETZERO);
  for (const a64row& row : rows()) EXPECT_NE(row.op, A_BFI);
}

// Widening only renames the register: w1 beside a 64-bit partner becomes x1, through the reference
// parameter. A 32-bit and a 16-bit value both live in w registers, so that pair stays unchanged.
TEST_F(HlCgCpuTest, WideningAPairToACommonSize) {
  TRegister a = w(1);
  TRegister b = x(2);
  widen_register_pair_to_common_size(&list, OS_32, OS_64, a, b);
  EXPECT_EQ(a, x(1));
  EXPECT_EQ(b, x(2));
  TRegister c = w(3);
  TRegister d = w(4);
  widen_register_pair_to_common_size(&list, OS_32, OS_16, c, d);
  EXPECT_EQ(c, w(3));
  EXPECT_EQ(d, w(4));
}

// ---------------------------------------------------------------------------
// Vector values into parameters go to the back end's vector moves.

TEST_F(HlCgCpuTest, VectorParameterLoadsUseTheBackEndsMoves) {
  // The same double goes to two kinds of place: an integer register needs a UMOV across the
  // register files, while a stack slot takes a direct store of d1.
  TCGPara in_register;
  in_register.size = OS_64;
  TCGParaLocation* part = in_register.append_part();
  part->loc = LOC_REGISTER;
  part->size = OS_64;
  part->register_ = x(0);
  hl()->load_mm_register_to_parameter(&list, double_type, d(1), in_register, nullptr);
  TCGPara in_memory;
  in_memory.size = OS_F64;
  part = in_memory.append_part();
  part->loc = LOC_REFERENCE;
  part->size = OS_F64;
  part->reference.base = NR_SP;
  part->reference.offset = 8;
  hl()->load_mm_register_to_parameter(&list, double_type, d(1), in_memory, nullptr);
  EXPECT_EQ(rows(), (rows_t{{A_UMOV, PF_None, C_None, "x0, d1"}, {A_STR, PF_None, C_None, "d1, [sp, #8]"}}));
  // A location of size F32 does not fit the double type and the F64 parameter, so the load must
  // end in an internal error instead of passing s1 on unconverted.
  tlocation single;
  clear_location(single, LOC_MMREGISTER, OS_F32);
  single.register_ = s(1);
  EXPECT_EQ(testing_hlcg::error_of([&] { hl()->load_mm_location_to_parameter(&list, double_type, single, in_memory, nullptr); }),
            2012071220);
}

// ---------------------------------------------------------------------------
// Interface method wrappers.

TEST_F(HlCgCpuTest, WrappersOfStaticMethodsAdjustSelfAndBranch) {
  struct wrapper_case {
    aint offset;
    rows_t expected;
  };
  // SUB takes a 12-bit immediate, optionally shifted left by 12. 16 fits directly and 8192 is 2
  // shifted by 12, but 5000 exceeds 4095 and has low bits set, so it goes through x16. The
  // procedure-call standard lets such a stub overwrite x16, so no argument is lost.
  const std::vector<wrapper_case> cases = {
      {16, {{A_SUB, PF_None, C_None, "x0, x0, #16"}, {A_B, PF_None, C_None, "TC_M"}}},
      {8192, {{A_SUB, PF_None, C_None, "x0, x0, #2, lsl #12"}, {A_B, PF_None, C_None, "TC_M"}}},
      {5000,
       {{A_MOVZ, PF_None, C_None, "x16, #5000"},
        {A_SUB, PF_None, C_None, "x0, x0, x16"},
        {A_B, PF_None, C_None, "TC_M"}}},
  };
  tprocdef* def = method(false);
  for (const wrapper_case& c : cases) {
    TAsmList out;
    const shortstring name("WRAPPER_" + std::to_string(c.offset));
    hl()->emit_interface_method_wrapper(&out, def, name, c.offset);
    EXPECT_EQ(rows_of(out), c.expected) << c.offset;
    // rows_of gives no rows for the symbol items, so both ends of the list are examined directly:
    // the wrapper must open with its own function symbol and close it.
    auto* first = static_cast<tai*>(out.first);
    auto* last = static_cast<tai*>(out.last);
    ASSERT_EQ(first->item_kind, ait_symbol);
    EXPECT_EQ(static_cast<tai_symbol*>(first)->symbol->name_text(), name);
    EXPECT_EQ(static_cast<tai_symbol*>(first)->symbol->symbol_type, AT_FUNCTION);
    EXPECT_EQ(last->item_kind, ait_symbol_end);
    out.free_all_items();
  }
}

// Once self is adjusted, the first load fetches the method table pointer from the start of the
// object and the second fetches the slot. The final BR leaves the link register alone, so the
// method returns straight to the wrapper's caller.
TEST_F(HlCgCpuTest, WrappersOfVirtualMethodsGoThroughTheMethodTable) {
  tprocdef* def = method(true);
  auto* cls = static_cast<tobjectdef*>(def->owner_struct);
  hl()->emit_interface_method_wrapper(&list, def, shortstring("WRAPPER"), 24);
  // The offset is asked of the class, so the test does not depend on the layout of the table.
  const std::string slot = "#" + std::to_string(cls->virtual_slot_byte_offset(0));
  EXPECT_EQ(rows(), (rows_t{{A_SUB, PF_None, C_None, "x0, x0, #24"},
                            {A_LDR, PF_None, C_None, "x16, [x0]"},
                            {A_LDR, PF_None, C_None, "x16, [x16, " + slot + "]"},
                            {A_BR, PF_None, C_None, "x16"}}));
}

TEST_F(HlCgCpuTest, WrappersRefuseWhatTheyCannotWrap) {
  // `spoil` breaks a method that is otherwise acceptable in one respect, so the code belongs to
  // that one condition.
  struct error_case {
    const char* what;
    std::function<void(tprocdef*)> spoil;
    std::int32_t code;
  };
  // The last case turns the virtual option on only after method(false) has built the class without
  // a table entry, so there is no slot to load from. A class method and a method without a
  // structure share one code.
  const std::vector<error_case> cases = {
      {"constructor", [](tprocdef* d) { d->routine_kind = potype_constructor; }, 200006137},
      {"class method", [](tprocdef* d) { d->routine_options.include(po_classmethod); }, 200006138},
      {"no structure", [](tprocdef* d) { d->owner_struct = nullptr; }, 200006138},
      {"not in a class table", [](tprocdef* d) { d->owner = nullptr; }, 200109191},
      {"self in memory",
       [](tprocdef* d) {
         auto* self = static_cast<tparavarsym*>(d->parameter_table->find_plain(shortstring("self")));
         self->caller_loc->first_part->loc = LOC_REFERENCE;
       },
       2010103102},
      {"self in two parts",
       [](tprocdef* d) {
         auto* self = static_cast<tparavarsym*>(d->parameter_table->find_plain(shortstring("self")));
         self->caller_loc->append_part()->loc = LOC_REGISTER;
       },
       2013020101},
      {"virtual without a slot", [](tprocdef* d) { d->routine_options.include(po_virtualmethod); }, 200006139},
  };
  for (const error_case& c : cases) {
    // A new method for every case keeps one case's damage out of the next.
    tprocdef* def = method(false);
    c.spoil(def);
    TAsmList out;
    EXPECT_EQ(testing_hlcg::error_of([&] { hl()->emit_interface_method_wrapper(&out, def, shortstring("W"), 8); }),
              c.code)
        << c.what;
    out.free_all_items();
  }
}

}  // namespace
}  // namespace qxc::testing_a64

#endif
