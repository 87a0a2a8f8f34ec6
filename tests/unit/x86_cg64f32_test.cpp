// Tests of 64-bit pairs made of 32-bit operations: the pair load that keeps
// its address, locations refused where memory must go through a pair,
// whole bit-packed fields, parameters half by half (the higher half first),
// the split of a parameter's parts, vector transfers, the constant
// simplifier and the range checks by the high half.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <string>

#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "cpu/x86/cg64f32.h"
#include "driver/globals.h"
#include "x86_pair_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_mm;
using qxc_test::x86_reference;
using qxc_test::x86_reg32;

// The pair operations of the 32-bit generator; the carrying operations
// are not its business and are written as notes.
class tcg64f32_test_pairs : public tcg64f32 {
  QXC_CLASS(tcg64f32_test_pairs, tcg64f32)

  void operation_register_pair_register_pair(TAsmList* list, topcg op, TCgSize, tregister64 source,
                                             tregister64 destination) override {
    // OP_ADD is written as an add and every other operation as a no-op, with the low registers
    // alone as operands. The high halves therefore leave no trace in a listing made through this
    // override.
    list->append_item(taicpu::create_with_two_registers(op == OP_ADD ? A_ADD : A_NOP, S_L, source.reglo,
                                                        destination.reglo));
  }
  // The empty body leaves the list untouched, so a constant operation that ends up here shows as
  // an empty text.
  void operation_constant_register_pair(TAsmList*, topcg, TCgSize, std::int64_t, tregister64) override {}
};

class X86Pairs32 : public qxc_test::X86PairFixture {
 protected:
  // The base fixture comes up before the generator is created, and TearDown undoes this in
  // reverse, freeing the generator while the base fixture is still in place.
  void SetUp() override {
    X86PairFixture::SetUp();
    pairs = create<tcg64f32_test_pairs>();
  }
  void TearDown() override {
    free_object(pairs);
    X86PairFixture::TearDown();
  }
  // Builds an OS_64 location of the given kind. The caller still has to fill in what the kind
  // needs: the constant's value, the two registers or the memory reference.
  static tlocation location_of_kind(TCGLoc kind) {
    tlocation loc;
    const bool memory = kind == LOC_REFERENCE || kind == LOC_CREFERENCE;
    // The two memory kinds are cleared as LOC_VOID and get their real kind on the next line, so
    // clear_location is not asked to clear a memory location.
    clear_location(loc, memory ? LOC_VOID : kind, OS_64);
    loc.kind = kind;
    return loc;
  }
  static tlocation register_location(TRegister low, TRegister high) {
    tlocation loc = location_of_kind(LOC_REGISTER);
    loc.register_ = low;
    loc.register_high = high;
    return loc;
  }
  // Describes a bit field relative to %ebp. The defaults give a whole 64-bit field without a bit
  // index register; the length is a plain byte count of bits, so out-of-range lengths such as 0
  // and 65 can be built for the refusal checks.
  static tsubsetreference field(std::int32_t offset, std::uint8_t start_bit, std::uint8_t length = 64,
                                TRegister index = 0) {
    tsubsetreference sref{};
    sref.ref = x86_reference(NR_EBP, 0, 0, offset);
    sref.bit_index_register = index;
    sref.start_bit = start_bit;
    sref.bit_length = length;
    return sref;
  }

  tcg64f32* pairs = nullptr;
};

// The low half is loaded first, so a low register that is also base or index would lose the
// address before the high half is read. The load then copies that register to a new one and
// addresses through the copy. A high register needs no copy, because it is overwritten by the last
// load, after its final use as an address.
TEST_F(X86Pairs32, PairLoadsKeepTheirAddressWhenTheFirstRegisterAddressesThem) {
  struct tcase {
    const char* what;
    treference ref;
    const char* text;
  };
  // The cases share one generator, so their order matters: the first copy takes ireg16 and the
  // second ireg17. A case that needs a copy, put in front of these, would shift the expected
  // names.
  const tcase cases[] = {
      {"base is the low register", x86_reference(NR_EBX, 0, 0, 8),
       "\tmovl\t%ebx,%ireg16d\n\tmovl\t8(%ireg16d),%ebx\n\tmovl\t12(%ireg16d),%ecx\n"},
      {"index is the low register", x86_reference(NR_ESI, NR_EBX, 4, 8),
       "\tmovl\t%ebx,%ireg17d\n\tmovl\t8(%esi,%ireg17d,4),%ebx\n\tmovl\t12(%esi,%ireg17d,4),%ecx\n"},
      {"only the high register addresses it", x86_reference(NR_ECX, 0, 0, 8),
       "\tmovl\t8(%ecx),%ebx\n\tmovl\t12(%ecx),%ecx\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(listing([&] { pairs->load_reference_to_register_pair(&list, c.ref, make_register_pair(NR_EBX, NR_ECX)); }),
              c.text);
  }
}

TEST_F(X86Pairs32, LocationsGoToMemoryHalfByHalfButNeverFromMemory) {
  tlocation constant = location_of_kind(LOC_CONSTANT);
  // The low half 0x55667788 is 1432778632 and goes to offset -8; the high half 0x11223344 is
  // 287454020 and goes four bytes higher, to -4.
  constant.value = 0x1122334455667788;
  const treference ref = x86_reference(NR_EBP, 0, 0, -8);
  EXPECT_EQ(listing([&] { pairs->store_location_to_reference(&list, constant, ref); }),
            "\tmovl\t$1432778632,-8(%ebp)\n\tmovl\t$287454020,-4(%ebp)\n");
  EXPECT_EQ(listing([&] { pairs->store_location_to_reference(&list, register_location(NR_EAX, NR_EDX), ref); }),
            "\tmovl\t%eax,-8(%ebp)\n\tmovl\t%edx,-4(%ebp)\n");
  tlocation memory = location_of_kind(LOC_CREFERENCE);
  memory.reference = x86_reference(NR_EBP, 0, 0, 8);
  EXPECT_EQ(internal_error_of([&] { pairs->store_location_to_reference(&list, memory, ref); }), 200203288);
  // Drops whatever the refused call may have put on the list, so that it cannot show up in the
  // next listing.
  list.free_all_items();
  EXPECT_EQ(listing([&] { pairs->store_register_pair_to_location(&list, make_register_pair(NR_EAX, NR_EDX),
                                                                 register_location(NR_ESI, NR_EDI)); }),
            "\tmovl\t%eax,%esi\n\tmovl\t%edx,%edi\n");
}

TEST_F(X86Pairs32, WholeBitPackedFieldsAtBitZeroArePlainMemory) {
  const tregister64 pair = make_register_pair(NR_EAX, NR_EDX);
  EXPECT_EQ(listing([&] { pairs->load_subset_reference_to_register_pair(&list, field(16, 0), pair); }),
            "\tmovl\t16(%ebp),%eax\n\tmovl\t20(%ebp),%edx\n");
  EXPECT_EQ(listing([&] { pairs->store_register_pair_to_subset_reference(&list, pair, field(16, 0)); }),
            "\tmovl\t%eax,16(%ebp)\n\tmovl\t%edx,20(%ebp)\n");
  // As two 32-bit halves, -2 is 0xFFFFFFFE below and 0xFFFFFFFF above, which print as -2 and -1.
  // Unlike the register forms, the constant form takes no shortcut to plain moves at bit 0.
  EXPECT_EQ(listing([&] { pairs->store_constant_to_subset_reference(&list, std::int64_t{-2}, field(16, 0)); }),
            "\t; field const 16 bit 0 length 32 -2\n\t; field const 20 bit 0 length 32 -1\n")
      << "a constant always goes through two 32-bit fields";
  // A start bit other than 0 is kept for both halves and the byte offset moves instead: the low
  // half covers bits 3 to 34 from byte 16, and the high half starts at bit 35, which is bit 3 of
  // byte 20.
  EXPECT_EQ(listing([&] { pairs->load_subset_reference_to_register_pair(&list, field(16, 3), pair); }),
            "\t; field load 16 bit 3 length 32 %eax\n\t; field load 20 bit 3 length 32 %edx\n");
  EXPECT_EQ(listing([&] { pairs->store_register_pair_to_subset_reference(&list, pair, field(16, 3)); }),
            "\t; field store 16 bit 3 length 32 %eax\n\t; field store 20 bit 3 length 32 %edx\n");
  // Each row pairs a refused field with the error numbers of the three operations, which differ so
  // that a failure tells which one refused.
  struct tfault {
    tsubsetreference sref;
    std::int32_t load, store, constant;
  };
  // Fields of 1 to 64 bits, at any start and indexed, are read and written
  // (the run tests check their values); none has no bits or more than 64.
  const tfault faults[] = {{field(0, 0, 0), 2006082310, 2006082311, 2006082312},
                           {field(0, 0, 65, NR_ECX), 2006082310, 2006082311, 2006082312}};
  for (const tfault& f : faults) {
    EXPECT_EQ(internal_error_of([&] { pairs->load_subset_reference_to_register_pair(&list, f.sref, pair); }), f.load);
    EXPECT_EQ(internal_error_of([&] { pairs->store_register_pair_to_subset_reference(&list, pair, f.sref); }),
              f.store);
    EXPECT_EQ(internal_error_of([&] { pairs->store_constant_to_subset_reference(&list, 1, f.sref); }), f.constant);
  }
  list.free_all_items();
}

// With the parameter at (%esp), the high half belongs at 4(%esp) and is written first. The
// comparison is on the exact text, so swapping the two moves fails the test even though memory
// would end up the same.
TEST_F(X86Pairs32, ParametersPassTheHigherHalfFirst) {
  TCGPara para;
  para.size = OS_64;
  para.byte_size = 8;
  para.alignment = 4;
  TCGParaLocation* part = para.append_part();
  part->loc = LOC_REFERENCE;
  part->size = OS_64;
  part->reference.base = NR_ESP;
  part->reference.offset = 0;
  EXPECT_EQ(listing([&] { pairs->load_register_pair_to_parameter(&list, make_register_pair(NR_EAX, NR_EDX), para); }),
            "\tmovl\t%edx,4(%esp)\n\tmovl\t%eax,(%esp)\n");
  // 0x100000002 splits into 1 for the high half and 2 for the low half.
  EXPECT_EQ(listing([&] { pairs->load_constant_to_parameter(&list, 0x100000002, para); }),
            "\tmovl\t$1,4(%esp)\n\tmovl\t$2,(%esp)\n");
}

TEST_F(X86Pairs32, ParameterPartsSplitIntoHalves) {
  struct tcase {
    const char* what;
    TCgSize size;
    std::int32_t parts;
    TCgSize part_size;
    std::int8_t alignment;
    TCgSize low_sizes[4];
    TCgSize high_sizes[4];
    std::int8_t high_alignment;
  };
  // The sign of the whole shows up in the last high part alone: OS_S64 in four 16-bit parts gives
  // OS_16, OS_16 below and OS_16, OS_S16 above. The high half's alignment is capped at 4, so 8
  // becomes 4 while 2 stays 2.
  const tcase cases[] = {
      {"one stack part", OS_S64, 1, OS_S64, 8, {OS_32}, {OS_S32}, 4},
      {"one part of low alignment", OS_64, 1, OS_64, 2, {OS_32}, {OS_32}, 2},
      {"two registers", OS_S64, 2, OS_32, 4, {OS_32}, {OS_S32}, 4},
      {"four 16-bit parts", OS_S64, 4, OS_16, 4, {OS_16, OS_16}, {OS_16, OS_S16}, 4},
      {"eight bytes", OS_64, 8, OS_8, 4, {OS_8, OS_8, OS_8, OS_8}, {OS_8, OS_8, OS_8, OS_8}, 4},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    TCGPara whole, low, high;
    whole.size = c.size;
    whole.alignment = c.alignment;
    for (std::int32_t i = 0; i < c.parts; ++i) {
      TCGParaLocation* part = whole.append_part();
      part->size = c.part_size;
      if (c.parts == 1) {
        part->loc = LOC_REFERENCE;
        part->reference.base = NR_ESP;
        part->reference.offset = 12;
      } else {
        part->loc = LOC_REGISTER;
        // Registers are numbered by part, which lets the checks below tell both the half and the
        // position a part ended up in.
        part->register_ = x86_reg32(i);
      }
    }
    split_64bit_parameter_location(whole, low, high);
    EXPECT_EQ(low.byte_size, 4);
    EXPECT_EQ(high.alignment, c.high_alignment);
    EXPECT_EQ(high.size, c.size == OS_S64 ? OS_S32 : OS_32);
    std::int32_t n = 0;
    for (const TCGParaLocation* p = low.first_part; p != nullptr; p = p->next, ++n) {
      EXPECT_EQ(p->size, c.low_sizes[n]) << "low part " << n;
      if (c.parts > 1) {
        EXPECT_EQ(p->register_, x86_reg32(n));
      }
    }
    // A single stack part yields one part in each half; otherwise the parts are shared equally, so
    // eight bytes give four and four. Without this count, a half with too few parts would pass the
    // loop above.
    EXPECT_EQ(n, c.parts == 1 ? 1 : c.parts / 2);
    n = 0;
    for (const TCGParaLocation* p = high.first_part; p != nullptr; p = p->next, ++n) {
      EXPECT_EQ(p->size, c.high_sizes[n]) << "high part " << n;
      if (c.parts == 1) {
        // The high half of a stack part lies four bytes above the low one, 12 + 4.
        EXPECT_EQ(p->reference.offset, 16);
      } else {
        EXPECT_EQ(p->register_, x86_reg32(c.parts / 2 + n));
      }
    }
    if (c.parts == 1) {
      EXPECT_EQ(low.first_part->reference.offset, 12);
    }
  }
  // Four shapes are refused, each with its own number: a parameter that is not 64 bits wide, one
  // without parts, a single part held in a register instead of memory, and three parts, which do
  // not divide into two equal halves.
  TCGPara low, high;
  TCGPara narrow;
  narrow.size = OS_32;
  narrow.append_part()->loc = LOC_REFERENCE;
  EXPECT_EQ(internal_error_of([&] { split_64bit_parameter_location(narrow, low, high); }), 200408231);
  TCGPara none;
  none.size = OS_64;
  EXPECT_EQ(internal_error_of([&] { split_64bit_parameter_location(none, low, high); }), 200408201);
  TCGPara in_register;
  in_register.size = OS_64;
  in_register.append_part()->loc = LOC_REGISTER;
  EXPECT_EQ(internal_error_of([&] { split_64bit_parameter_location(in_register, low, high); }), 200408282);
  TCGPara three;
  three.size = OS_64;
  for (int i = 0; i < 3; ++i) three.append_part()->loc = LOC_REGISTER;
  EXPECT_EQ(internal_error_of([&] { split_64bit_parameter_location(three, low, high); }), 2013051901);
}

TEST_F(X86Pairs32, VectorTransfersGoThroughAnEightByteTemporary) {
  const tregister64 pair = make_register_pair(NR_EAX, NR_EDX);
  const std::string text = listing([&] { pairs->move_register_pair_to_mm_register(&list, OS_M64, pair, x86_mm(1)); });
  EXPECT_NE(text.find("\tmovl\t%eax,"), std::string::npos) << text;
  // Both halves have to be in memory before the eight-byte read, so the store of %edx must stand
  // before the movq. The texts are searched for piecewise, which leaves the temporary's address
  // open.
  EXPECT_LT(text.find("\tmovl\t%edx,"), text.find("movq")) << text;
  // Each direction checks the vector size and has its own error number.
  EXPECT_EQ(internal_error_of([&] { pairs->move_register_pair_to_mm_register(&list, OS_M128, pair, x86_mm(1)); }),
            2009112501);
  EXPECT_EQ(internal_error_of([&] { pairs->move_mm_register_to_register_pair(&list, OS_32, x86_mm(1), pair); }),
            2009112502);
  list.free_all_items();
}

// A true result means the operation is complete, with whatever code it needed already on the list;
// false leaves it to the caller. For AND and OR, a half whose constant changes nothing gets no
// instruction: OR with 0x100000000 touches %edx alone. XOR with 0 is not simplified, although it
// would change nothing.
TEST_F(X86Pairs32, ConstantOperationsSimplifyHalfByHalf) {
  struct tcase {
    topcg op;
    std::uint64_t value;
    bool done;
    const char* text;
    // Set where the two registers trade roles. Shifting left by 40 makes the new high half the old
    // low half shifted by 8, so %eax is shifted in place and becomes the high register, while %edx
    // is zeroed and becomes the low one. No move between them is needed.
    bool swapped;
  };
  const tcase cases[] = {
      {OP_AND, 0xFFFFFFFF00000000, true, "\tmovl\t$0,%eax\n", false},
      {OP_AND, 0xFFFFFFFFFFFFFFFF, true, "", false},
      {OP_OR, 0, true, "", false},
      {OP_OR, 0x0000000100000000, true, "\torl\t$1,%edx\n", false},
      {OP_ADD, 0, true, "", false},
      {OP_SUB, 7, false, "", false},
      {OP_XOR, 0, false, "", false},
      {OP_IMUL, 1, true, "", false},
      {OP_DIV, 2, false, "", false},
      {OP_SHL, 0, true, "", false},
      {OP_SHL, 31, false, "", false},
      {OP_SHL, 40, true, "\tmovl\t$0,%edx\n\tshll\t$8,%eax\n", true},
      {OP_SHR, 32, true, "\tmovl\t$0,%eax\n", true},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::to_string(c.op) + " " + std::to_string(c.value));
    // The operation, value and pair are local copies because the call works on variables of the
    // caller: the pair may come back with its registers exchanged, and code after the call must
    // use it as returned.
    topcg op = c.op;
    std::int64_t value = static_cast<std::int64_t>(c.value);
    tregister64 pair = make_register_pair(NR_EAX, NR_EDX);
    bool done = false;
    EXPECT_EQ(listing([&] { done = pairs->simplify_constant_operation(&list, op, value, pair); }), c.text);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(pair.reglo, c.swapped ? NR_EDX : NR_EAX);
  }
  // SAR is refused here although SHL and SHR are accepted, so a caller has to handle arithmetic
  // shifts elsewhere.
  for (topcg op : {OP_NEG, OP_NOT, OP_SAR, OP_ROL, OP_MOVE}) {
    std::int64_t value = 1;
    tregister64 pair = make_register_pair(NR_EAX, NR_EDX);
    EXPECT_EQ(internal_error_of([&] { pairs->simplify_constant_operation(&list, op, value, pair); }), 20020817) << op;
  }
}

// Label numbers run on through the whole test, from .Lj3 to .Lj9. Adding, removing or reordering a
// check that emits code changes the labels expected by those after it.
TEST_F(X86Pairs32, RangeChecksLookAtTheHighHalf) {
  current_settings.local_switches.include(cs_check_range);
  const tlocation pair = register_location(NR_EAX, NR_EDX);
  // Take 5000000000: the high half is 1, neither jump is taken and the error is called. For -5 the
  // high half is -1 and the low half is negative, so it passes. For -3000000000 the high half is
  // also -1, but the low half is 1294967296, not negative, which is an error.
  EXPECT_EQ(listing([&] { pairs->emit_range_check(&list, pair, s64, s32); }),
            "\t+eflags\n\ttestl\t%edx,%edx\n\tje\t.Lj3\n\t-eflags\n"
            "\t+eflags\n\tcmpl\t$-1,%edx\n\tje\t.Lj4\n\t-eflags\n"
            "\tcall\tkzr_rangeerror\n"
            ".Lj3:\n\t; check u32bit [0,4294967295] reg to s32bit\n\tjmp\t.Lj5\n"
            ".Lj4:\n\t+eflags\n\ttestl\t%eax,%eax\n\tjl\t.Lj6\n\t-eflags\n\tcall\tkzr_rangeerror\n"
            ".Lj6:\n\t; check s32bit [-2147483648,-1] reg to s32bit\n.Lj5:\n")
      << "high half 0: the low half unsigned; -1: a negative low half; otherwise an error";
  // An unsigned source has no negative values, so the branch for a high half of -1 is gone and a
  // nonzero high half is an error at once.
  EXPECT_EQ(listing([&] { pairs->emit_range_check(&list, pair, u64, s32); }),
            "\t+eflags\n\ttestl\t%edx,%edx\n\tje\t.Lj7\n\t-eflags\n\tcall\tkzr_rangeerror\n"
            ".Lj7:\n\t; check u32bit [0,4294967295] reg to s32bit\n");
  // Between s64 and u64 the shared values are 0 to 2^63-1, so testing the top bit of the high half
  // is enough, and the low half is not looked at.
  const char* top_bit = "\t+eflags\n\ttestl\t%edx,%edx\n\tjge\t.Lj8\n\t-eflags\n\tcall\tkzr_rangeerror\n.Lj8:\n";
  EXPECT_EQ(listing([&] { pairs->emit_range_check(&list, pair, s64, u64); }), top_bit);
  tlocation memory = location_of_kind(LOC_REFERENCE);
  memory.reference = x86_reference(NR_EBP, 0, 0, -8);
  // For a value in memory, just the high half is loaded, from -8 + 4 = -4; the low half cannot
  // affect the outcome.
  EXPECT_EQ(listing([&] { pairs->emit_range_check(&list, memory, u64, s64); }),
            "\tmovl\t-4(%ebp),%ireg16d\n\t+eflags\n\ttestl\t%ireg16d,%ireg16d\n\tjge\t.Lj9\n\t-eflags\n"
            "\tcall\tkzr_rangeerror\n.Lj9:\n");
  tlocation longword = location_of_kind(LOC_REGISTER);
  longword.size = OS_32;
  longword.register_ = NR_EAX;
  EXPECT_EQ(listing([&] { pairs->emit_range_check(&list, longword, u32, s64); }), "") << "always in range";
  EXPECT_EQ(listing([&] { pairs->emit_range_check(&list, pair, s64, s64); }), "");
  EXPECT_EQ(listing([&] { pairs->emit_range_check(&list, pair, u64, u64); }), "");
}

}  // namespace
}  // namespace qxc

#endif
