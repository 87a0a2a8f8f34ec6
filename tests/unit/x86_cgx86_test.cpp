// Tests of the x86 code generator's moves, loads, stores and addresses:
// the opcode and size of each load, widening stores, moves onto themselves,
// addresses by register move, lea or mov, position-independent and Darwin
// references, indirect symbols and thread variables.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <functional>
#include <regex>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/rgcpu.h"
#include "cpu/x86/rgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;

// The order is part of what the allocator receives and isn't sorted: 2 stands before 1. The array
// goes to it together with 5, the index of its last entry, just as the four vector entries below
// go with 3, so a change in length needs a change of that number too.
constexpr TSuperRegister cgx86_test_usable[] = {0, 2, 1, 3, 4, 5};

// A code generator with an integer allocator and a routine whose GOT
// register is ebx; the settings are restored afterwards.
class X86Moves : public qxc_test::X86WriterFixture {
 protected:
  // The base fixture is set up first, and the globals are saved after it, so TearDown puts back
  // the state the base left. PIC is switched off here because most expected texts are plain
  // absolute code; a test that wants GOT code switches it on itself.
  void SetUp() override {
    X86WriterFixture::SetUp();
    saved_settings_ = current_settings;
    saved_procinfo_ = current_procinfo;
    current_settings.module_switches.exclude(cs_create_pic);
    cg = create<tcgx86>();
    fresh_integer_allocator();
    const TSuperRegister vector_usable[] = {0, 1, 2, 3};
    cg->allocators[R_MMREGISTER] =
        create<trgcpu>(R_MMREGISTER, R_SUBMMX, vector_usable, 3, first_virtual_mm_superregister, tcpuregisterset());
    // The code generator records its needs in the current routine, such as pi_needs_got, so the
    // tests read the flags of this object after an operation. With ebp as frame pointer, the
    // references at -8(%ebp) in the tests look like ordinary locals.
    routine = create<tcpuprocinfo>(nullptr);
    routine->frame_pointer = NR_EBP;
    current_procinfo = routine;
  }
  // The order runs from user to owner: the instructions go first, then the register allocators,
  // then the code generator that holds them. current_procinfo is put back before the routine is
  // freed, so the global doesn't point to a deleted object.
  void TearDown() override {
    list.free_all_items();
    cg->tear_down_register_allocators();
    free_object(cg);
    current_procinfo = saved_procinfo_;
    free_object(routine);
    current_settings = saved_settings_;
    X86WriterFixture::TearDown();
  }

  // A new integer allocator: its first virtual register is number 16.
  void fresh_integer_allocator() {
    // Replacing the allocator restarts the numbering. Loops call this before each case that names
    // a virtual register, so a case can expect %ireg16d whatever the cases before it allocated.
    // The old allocator is freed here because the slot is about to be overwritten.
    free_object(cg->allocators[R_INTREGISTER]);
    cg->allocators[R_INTREGISTER] = create<trgcpu>(R_INTREGISTER, R_SUBD, cgx86_test_usable, 5,
                                                   first_virtual_int_superregister, tcpuregisterset());
  }
  // The lines the operation appends.
  std::string lines(const std::function<void()>& operation) {
    // Successive calls yield just the text of their own operation, so the list has to be empty
    // again after it has been turned into text. Operations run through internal_error_of don't
    // pass through here, and what they wrote before failing stays in the list until
    // free_all_items.
    operation();
    return lines_of_list(list);
  }
  // The binding decides how code reaches the symbol: the default is addressed directly or through
  // the GOT, AB_LOCAL relative to the PIC base on Darwin, and AB_INDIRECT through a cell that
  // holds the address.
  TAsmSymbol* global(const char* name, TAsmsymbind binding = AB_GLOBAL) {
    return current_asmdata->enter_plain_symbol_definition(name, binding, AT_DATA, nullptr);
  }
  // The four arguments of x86_reference are base, index, scale and offset. Here base and index are
  // empty, so the address is the symbol plus the offset: G with 8 prints as G+8.
  static treference symbol_reference(TAsmSymbol* s, std::int32_t offset = 0) {
    treference ref = x86_reference(0, 0, 0, offset);
    ref.symbol = s;
    return ref;
  }

  // The fixture owns both objects and frees them in TearDown. The routine is also visible to the
  // code generator as current_procinfo, so a flag set during one operation is still set for the
  // next one in the same test.
  tcgx86* cg = nullptr;
  tcpuprocinfo* routine = nullptr;
  TAsmList list;

 private:
  tsettings saved_settings_;
  tprocinfo* saved_procinfo_ = nullptr;
};

TEST_F(X86Moves, LoadOpcodesBySize) {
  struct tcase {
    TCgSize from;
    TCgSize to;
    topsize size;
    TAsmOp opcode;
  };
  // The sign of the source picks the extension and that of the target doesn't matter: OS_16 to
  // OS_S32 zero-extends, OS_S16 to OS_32 sign-extends. Equal widths give a plain mov of that
  // width. OS_NO on one side takes the width of the other, so OS_NO to OS_16 is a word move.
  const tcase cases[] = {
      {OS_8, OS_32, S_BL, A_MOVZX},  {OS_S8, OS_32, S_BL, A_MOVSX},  {OS_16, OS_S32, S_WL, A_MOVZX},
      {OS_S16, OS_32, S_WL, A_MOVSX}, {OS_S8, OS_16, S_BW, A_MOVSX}, {OS_32, OS_S32, S_L, A_MOV},
      {OS_S16, OS_16, S_W, A_MOV},    {OS_8, OS_S8, S_B, A_MOV},     {OS_NO, OS_16, S_W, A_MOV},
      {OS_8, OS_NO, S_B, A_MOV},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::string(tcgsize_name(c.from).str()) + " to " + tcgsize_name(c.to).str());
    topsize size = S_NO;
    TAsmOp opcode = A_NONE;
    tcgx86::choose_load_opcode(c.from, c.to, size, opcode);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(opcode, c.opcode);
  }
  struct tfault {
    TCgSize from;
    TCgSize to;
    std::int32_t code;
  };
  // A load can't narrow, and the code of the internal error tells the width of the target: 8 bits
  // end in 221, 16 in 222, 32 in 223. A 64-bit target and a float size have no entry in the choice
  // and end in 227.
  const tfault faults[] = {{OS_32, OS_8, 200109221}, {OS_16, OS_S8, 200109221}, {OS_32, OS_16, 200109222},
                           {OS_64, OS_32, 200109223}, {OS_8, OS_64, 200109227}, {OS_F32, OS_F32, 200109227}};
  for (const tfault& f : faults) {
    // Both stay unset because the call is expected to fail and nothing reads them afterwards.
    topsize size;
    TAsmOp opcode;
    EXPECT_EQ(internal_error_of([&] { tcgx86::choose_load_opcode(f.from, f.to, size, opcode); }), f.code)
        << tcgsize_name(f.from).str() << " to " << tcgsize_name(f.to).str();
  }
}

TEST_F(X86Moves, MovesLoadsAndStores) {
  const treference frame = x86_reference(NR_EBP, 0, 0, -8);
  struct tcase {
    const char* what;
    std::function<void()> operation;
    const char* text;
  };
  // A zero is loaded by mov, which leaves the flags alone, where an xor would change them. Moving
  // eax to al needs no code, since al already is the low byte of eax, while a move to cl has to
  // name %al as its source. A widening store must write all four bytes, but ax supplies two, so
  // the value is first extended in a new register and then stored whole.
  const tcase cases[] = {
      {"a zero constant by mov", [&] { cg->load_constant_to_register(&list, OS_32, 0, NR_EAX); }, "\tmovl\t$0,%eax\n"},
      {"a constant into memory", [&] { cg->store_constant_to_reference(&list, OS_16, 7, frame); },
       "\tmovw\t$7,-8(%ebp)\n"},
      {"a byte loaded into 32 bits", [&] { cg->load_reference_to_register(&list, OS_8, OS_32, frame, NR_EAX); },
       "\tmovzbl\t-8(%ebp),%eax\n"},
      {"a signed word loaded into 32 bits",
       [&] { cg->load_reference_to_register(&list, OS_S16, OS_32, frame, NR_EAX); }, "\tmovswl\t-8(%ebp),%eax\n"},
      {"a move onto itself is nothing", [&] { cg->move_register_to_register(&list, OS_32, OS_S32, NR_EAX, NR_EAX); },
       ""},
      {"a narrowing move onto its own low byte is nothing",
       [&] { cg->move_register_to_register(&list, OS_32, OS_8, NR_EAX, NR_AL); }, ""},
      {"a narrowing move uses the sub-register",
       [&] { cg->move_register_to_register(&list, OS_32, OS_8, NR_EAX, NR_CL); }, "\tmovb\t%al,%cl\n"},
      {"a widening move", [&] { cg->move_register_to_register(&list, OS_S8, OS_32, NR_AL, NR_ECX); },
       "\tmovsbl\t%al,%ecx\n"},
      {"a narrowing store", [&] { cg->store_register_to_reference(&list, OS_32, OS_8, NR_EAX, frame); },
       "\tmovb\t%al,-8(%ebp)\n"},
      {"a widening store goes through a new register",
       [&] { cg->store_register_to_reference(&list, OS_16, OS_32, NR_AX, frame); },
       "\tmovzwl\t%ax,%ireg16d\n\tmovl\t%ireg16d,-8(%ebp)\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The widening store expects the number 16 for its new register, so the numbering must not
    // depend on its place in the table.
    fresh_integer_allocator();
    EXPECT_EQ(lines(c.operation), c.text);
  }
  // The register must have the width of the operand size: OS_16 with the 32-bit eax is an internal
  // error, not a silent use of ax. The narrowing load on the next line fails with the code that
  // choose_load_opcode gives for an 8-bit target.
  EXPECT_EQ(internal_error_of([&] { cg->load_constant_to_register(&list, OS_16, 1, NR_EAX); }), 200306031);
  EXPECT_EQ(internal_error_of([&] { cg->load_reference_to_register(&list, OS_32, OS_8, frame, NR_AL); }), 200109221);
  list.free_all_items();
}

// Three moves are written but one is counted. Coalescing joins source and target of a move into
// one register, so offering the moves into esp or ebp would let v take over the stack pointer or
// the frame pointer.
TEST_F(X86Moves, OnlyMovesIntoOrdinaryRegistersAreOfferedForCoalescing) {
  auto* integers = cg->allocators[R_INTREGISTER];
  const TRegister v = integers->new_virtual_register(&list, R_SUBD);
  cg->move_register_to_register(&list, OS_32, OS_32, NR_EAX, v);
  cg->move_register_to_register(&list, OS_32, OS_32, v, NR_ESP);
  cg->move_register_to_register(&list, OS_32, OS_32, v, NR_EBP);
  EXPECT_EQ(integers->worklist_moves->count, 1);
  list.free_all_items();
}

TEST_F(X86Moves, Addresses) {
  TAsmSymbol* g = global("G");
  struct tcase {
    const char* what;
    treference ref;
    bool pic;
    const char* text;
  };
  // An index whose scale is 0 counts as unscaled and is as simple as a base, so a move is enough;
  // scale 1 is taken as a real scale and gives an lea. With PIC the GOT entry holds the address of
  // G. The offset can't be folded into that operand, because G@GOT+8 would read a different entry,
  // so 8 is added after the load.
  const tcase cases[] = {
      {"a bare constant", x86_reference(0, 0, 0, 1234), false, "\tmovl\t$1234,%eax\n"},
      {"only an index at scale 0 is a move", x86_reference(0, NR_ECX, 0, 0), false, "\tmovl\t%ecx,%eax\n"},
      {"an index at scale 1 is an lea", x86_reference(0, NR_ECX, 1, 0), false, "\tleal\t(,%ecx,1),%eax\n"},
      {"only a base is a move", x86_reference(NR_EDX, 0, 0, 0), false, "\tmovl\t%edx,%eax\n"},
      {"base and offset", x86_reference(NR_EDX, 0, 0, 4), false, "\tleal\t4(%edx),%eax\n"},
      {"a global without PIC", symbol_reference(g, 8), false, "\tmovl\t$G+8,%eax\n"},
      {"a global with PIC: its GOT entry, then the offset", symbol_reference(g, 8), true,
       "\tmovl\tG@GOT(%ebx),%eax\n\taddl\t$8,%eax\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pic)
      current_settings.module_switches.include(cs_create_pic);
    else
      current_settings.module_switches.exclude(cs_create_pic);
    EXPECT_EQ(lines([&] { cg->load_address_to_register(&list, c.ref, NR_EAX); }), c.text);
  }
  // The flag is read once after the loop and isn't cleared between cases, so it shows that some
  // case asked for the GOT. The PIC case is the one expected to do so.
  EXPECT_TRUE(routine->flags.contains(pi_needs_got));
}

TEST_F(X86Moves, PositionIndependentReferencesAddTheirGotEntry) {
  current_settings.module_switches.include(cs_create_pic);
  TAsmSymbol* g = global("G");
  struct tcase {
    const char* what;
    treference ref;
    const char* text;
  };
  // The references build on each other: with_base adds edx to the symbol and offset, and with_both
  // adds ecx at scale 4 to that.
  treference with_base = symbol_reference(g, 4);
  with_base.base = NR_EDX;
  treference with_both = with_base;
  with_both.index = NR_ECX;
  with_both.scale_factor = 4;
  // An x86 address has room for one base and one scaled index, so the loaded GOT entry takes
  // whichever is free. With both taken, an lea joins base and entry, as the index must keep its
  // scale. If G lies at 1000, edx is 20 and ecx is 3, the lea gives 1020 and the load reads 1020 +
  // 3 * 4 + 4 = 1036.
  const tcase cases[] = {
      {"the entry becomes the base", symbol_reference(g, 4),
       "\tmovl\tG@GOT(%ebx),%ireg16d\n\tmovl\t4(%ireg16d),%eax\n"},
      {"beside a base the entry is the index", with_base,
       "\tmovl\tG@GOT(%ebx),%ireg16d\n\tmovl\t4(%edx,%ireg16d,1),%eax\n"},
      {"beside base and index an lea folds base and entry", with_both,
       "\tmovl\tG@GOT(%ebx),%ireg16d\n\tleal\t(%edx,%ireg16d),%ireg16d\n\tmovl\t4(%ireg16d,%ecx,4),%eax\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The GOT entry goes into a new virtual register, which all three texts call %ireg16d, so the
    // numbering has to start again for each case.
    fresh_integer_allocator();
    EXPECT_EQ(lines([&] { cg->load_reference_to_register(&list, OS_32, OS_32, c.ref, NR_EAX); }), c.text);
  }
}

TEST_F(X86Moves, DarwinReachesExternalsThroughTheirPointersAndLocalsFromThePicBase) {
  // The target must be set before the first operation, because both the names and the way to a
  // symbol depend on it.
  target_system.system = system_i386_darwin;
  TAsmSymbol* external = current_asmdata->reference_external_symbol("E", AT_DATA);
  TAsmSymbol* local = global("L", AB_LOCAL);
  // The local reference is written as a distance from this label, so the label must exist before
  // the second load. Its name is generated, and the expected text is therefore put together from
  // name_text.
  current_asmdata->create_jump_label(routine->pic_base_label);
  // PIC is still off here, yet the external is reached through its pointer. The offset 4 belongs
  // to the variable and is applied after the pointer has been read.
  EXPECT_EQ(lines([&] { cg->load_reference_to_register(&list, OS_32, OS_32, symbol_reference(external, 4), NR_EAX); }),
            "\tmovl\tLE$non_lazy_ptr,%ireg16d\n\tmovl\t4(%ireg16d),%eax\n");
  current_settings.module_switches.include(cs_create_pic);
  fresh_integer_allocator();
  const std::string base = routine->pic_base_label->name_text().str();
  // The base cancels out: register plus L - base + 4 is L + 4. With the base at 4096 and L at 4608
  // the displacement is 516, and 4096 + 516 = 4612.
  EXPECT_EQ(lines([&] { cg->load_reference_to_register(&list, OS_32, OS_32, symbol_reference(local, 4), NR_EAX); }),
            "\tmovl\t%ebx,%ireg16d\n\tmovl\tL-" + base + "+4(%ireg16d),%eax\n")
      << "the GOT register holds the PIC base's address";
  EXPECT_TRUE(routine->flags.contains(pi_needs_got));
}

// Two loads are needed because the cell holds an address, not the value. The offset 12 belongs to
// the second load; added to the first, it would read 12 bytes past the cell.
TEST_F(X86Moves, IndirectSymbolsAreReadThroughTheirCell) {
  TAsmSymbol* cell = global("C", AB_INDIRECT);
  treference ref = symbol_reference(cell, 12);
  EXPECT_EQ(lines([&] { cg->load_reference_to_register(&list, OS_32, OS_32, ref, NR_EAX); }),
            "\tmovl\tC$indirect,%ireg16d\n\tmovl\t12(%ireg16d),%eax\n");
}

TEST_F(X86Moves, ThreadVariablesAddTheirOffsetOrAreRefused) {
  TAsmSymbol* t = global("T");
  treference ref = symbol_reference(t, 0);
  // The gs segment marks the reference as a thread variable. Its address is the symbol's own
  // address plus an offset read through gs, so the result is a linear address that can be used
  // without the segment.
  ref.segment = NR_GS;
  target_system.flags.include(tf_section_threadvars);
  target_system.system = system_i386_linux;
  EXPECT_EQ(lines([&] { cg->load_address_to_register(&list, ref, NR_EAX); }),
            "\tmovl\t$T,%eax\n\taddl\t%gs:___kzr_threadvar_offset,%eax\n");
  target_system.flags.exclude(tf_section_threadvars);
  // Without section thread variables the operation reports an ordinary error, not an internal one,
  // and still writes the plain address, so code generation can go on. The counter is global, which
  // is why its old value is kept and put back at the end of the test.
  const std::int32_t errors = compiler_status.error_count;
  EXPECT_EQ(lines([&] { cg->load_address_to_register(&list, ref, NR_EAX); }), "\tmovl\t$T,%eax\n");
  EXPECT_EQ(compiler_status.error_count, errors + 1) << "06013";
  compiler_status.error_count = errors;
}

TEST_F(X86Moves, VectorRegistersBySize) {
  struct tcase {
    TCgSize size;
    TSubRegister sub;
  };
  // The size given for a new vector register fixes how its name is later written and which part an
  // instruction uses: scalar singles and doubles have sub-registers of their own, and the wider
  // sizes go by width. The signed OS_MS128 is refused with an internal error.
  const tcase cases[] = {{OS_F32, R_SUBMMS}, {OS_F64, R_SUBMMD}, {OS_M64, R_SUBQ},
                         {OS_M128, R_SUBMMX}, {OS_MD256, R_SUBMMY}, {OS_MF512, R_SUBMMZ}};
  for (const tcase& c : cases) EXPECT_EQ(subregister_of(cg->new_mm_register(&list, c.size)), c.sub) << int(c.size);
  EXPECT_EQ(internal_error_of([&] { cg->new_mm_register(&list, OS_MS128); }), 200506041);
  // SetUp creates allocators for integer and vector registers but none for MMX. BlockCopies adds
  // one before it expects an MMX copy.
  EXPECT_EQ(internal_error_of([&] { cg->new_mmx_register(&list); }), 2003121214);
  // Floating-point values live on the x87 stack, so a request for a new register gives its top,
  // NR_ST, and no allocator takes part. For the same reason the stack top can't be reserved like
  // an ordinary register.
  EXPECT_EQ(cg->new_fpu_register(&list, OS_F64), NR_ST);
  EXPECT_EQ(internal_error_of([&] { cg->reserve_cpu_register(&list, NR_ST); }), 2003121210);
  EXPECT_FALSE(cg->register_type_in_use(R_FPUREGISTER));
}

TEST_F(X86Moves, ProcessorPreferences) {
  current_settings.optimizer_switches.exclude(cs_opt_size);
  current_settings.cpu_type = cpu_386;
  EXPECT_TRUE(x86_prefer_inc_dec());
  current_settings.cpu_type = cpu_Pentium4;
  EXPECT_FALSE(x86_prefer_inc_dec());
  // The processor is still the Pentium 4 that has just said no, so this shows that optimising for
  // size outweighs the processor.
  current_settings.optimizer_switches.include(cs_opt_size);
  EXPECT_TRUE(x86_prefer_inc_dec());
  // The processor type is unchanged, so the FPU type alone is enough to make AVX available.
  // VectorMovesLoadsStoresAndOperations takes the other way, with an AVX processor and fpu_sse2.
  current_settings.fpu_type = fpu_avx;
  EXPECT_TRUE(x86_avx_available());
}

// ---------------------------------------------------------------------------
// Integer operations

TEST_F(X86Moves, IntegerOperations) {
  const treference frame = x86_reference(NR_EBP, 0, 0, -8);
  struct tcase {
    const char* what;
    // In this test the flag selects the 386, while cs_opt_size stays off in every case. The effect
    // of size on the same choice is covered by ProcessorPreferences.
    bool size_or_386;
    // An overflow check reads the flags left by the operation. inc and dec leave the carry as it
    // was, and lea sets no flags at all, so with checks on, the short forms give way to add and
    // sub, if need be after a move.
    bool overflow_checks;
    std::function<void()> operation;
    const char* text;
  };
  // Constants decide the form. 9 is 1 + 8, which an lea reaches as ecx + ecx * 8; 6 would need a
  // scale of 5, which x86 lacks, so it stays an imul; 16 is 2 to the 4th, a shift by 4. In 32 bits
  // -1 and $FFFFFFFF are the same pattern and flip every bit, but $FFFF flips just the lower half.
  // A variable shift takes its count from cl, so the count is moved to ecx, a byte count with zero
  // extension, unless it is there already.
  const tcase cases[] = {
      {"add 1 is an add", false, false, [&] { cg->operation_constant_register(&list, OP_ADD, OS_32, 1, NR_EAX); },
       "\taddl\t$1,%eax\n"},
      {"add 1 is an inc for size or the 386", true, false,
       [&] { cg->operation_constant_register(&list, OP_ADD, OS_32, 1, NR_EAX); }, "\tincl\t%eax\n"},
      {"never with overflow checks", true, true,
       [&] { cg->operation_constant_register(&list, OP_SUB, OS_32, 1, NR_EAX); }, "\tsubl\t$1,%eax\n"},
      {"sub 1 from memory is a dec", true, false,
       [&] { cg->operation_constant_reference(&list, OP_SUB, OS_16, 1, frame); }, "\tdecw\t-8(%ebp)\n"},
      {"xor -1 is a not", false, false, [&] { cg->operation_constant_register(&list, OP_XOR, OS_32, -1, NR_EAX); },
       "\tnotl\t%eax\n"},
      {"xor $FFFFFFFF is a not", false, false,
       [&] { cg->operation_constant_register(&list, OP_XOR, OS_32, 0xFFFFFFFF, NR_EAX); }, "\tnotl\t%eax\n"},
      {"xor $FFFF is an xor", false, false,
       [&] { cg->operation_constant_register(&list, OP_XOR, OS_32, 0xFFFF, NR_EAX); }, "\txorl\t$65535,%eax\n"},
      {"times 9 into another register is one lea", false, false,
       [&] { cg->operation_constant_register_to_register(&list, OP_IMUL, OS_32, 9, NR_ECX, NR_EAX); },
       "\tleal\t(%ecx,%ecx,8),%eax\n"},
      {"times 6 is the three-operand imul", false, false,
       [&] { cg->operation_constant_register_to_register(&list, OP_IMUL, OS_32, 6, NR_ECX, NR_EAX); },
       "\timull\t$6,%ecx,%eax\n"},
      {"times 16 is a move and a shift", false, false,
       [&] { cg->operation_constant_register_to_register(&list, OP_IMUL, OS_32, 16, NR_ECX, NR_EAX); },
       "\tmovl\t%ecx,%eax\n\tshll\t$4,%eax\n"},
      {"plus 5 into another register", false, false,
       [&] { cg->operation_constant_register_to_register(&list, OP_ADD, OS_32, 5, NR_ECX, NR_EAX); },
       "\tleal\t5(%ecx),%eax\n"},
      {"minus 5 into another register", false, false,
       [&] { cg->operation_constant_register_to_register(&list, OP_SUB, OS_32, 5, NR_ECX, NR_EAX); },
       "\tleal\t-5(%ecx),%eax\n"},
      {"plus 5 with overflow checks", false, true,
       [&] { cg->operation_constant_register_to_register(&list, OP_ADD, OS_32, 5, NR_ECX, NR_EAX); },
       "\tmovl\t%ecx,%eax\n\taddl\t$5,%eax\n"},
      {"a sum of two registers is an lea", false, false,
       [&] { cg->operation_register_register_to_register(&list, OP_ADD, OS_32, NR_ECX, NR_EDX, NR_EAX); },
       "\tleal\t(%ecx,%edx),%eax\n"},
      {"a shift by a register goes through cl", false, false,
       [&] { cg->operation_register_register(&list, OP_SHL, OS_32, NR_EDX, NR_EAX); },
       "\tmovl\t%edx,%ecx\n\tshll\t%cl,%eax\n"},
      {"even when the count is in ecx", false, false,
       [&] { cg->operation_register_register(&list, OP_SAR, OS_16, NR_ECX, NR_AX); }, "\tsarw\t%cl,%ax\n"},
      {"a shift of memory by a register", false, false,
       [&] { cg->operation_register_reference(&list, OP_SHR, OS_8, NR_DL, frame); },
       "\tmovzbl\t%dl,%ecx\n\tshrb\t%cl,-8(%ebp)\n"},
      {"neg into another register moves first", false, false,
       [&] { cg->operation_register_register(&list, OP_NEG, OS_32, NR_ECX, NR_EAX); },
       "\tmovl\t%ecx,%eax\n\tnegl\t%eax\n"},
      {"memory into a register", false, false,
       [&] { cg->operation_reference_register(&list, OP_AND, OS_32, frame, NR_EAX); }, "\tandl\t-8(%ebp),%eax\n"},
      {"a register into memory", false, false,
       [&] { cg->operation_register_reference(&list, OP_OR, OS_32, NR_EAX, frame); }, "\torl\t%eax,-8(%ebp)\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Processor and switches are set anew for each case, in both directions, so the order of the
    // table has no influence.
    current_settings.cpu_type = c.size_or_386 ? cpu_386 : cpu_Pentium4;
    current_settings.optimizer_switches.exclude(cs_opt_size);
    if (c.overflow_checks)
      current_settings.local_switches.include(cs_check_overflow);
    else
      current_settings.local_switches.exclude(cs_check_overflow);
    EXPECT_EQ(lines(c.operation), c.text);
  }
}

TEST_F(X86Moves, IntegerOperationFaults) {
  const treference frame = x86_reference(NR_EBP, 0, 0, -8);
  current_settings.local_switches.exclude(cs_check_overflow);
  struct tcase {
    std::function<void()> operation;
    std::int32_t code;
  };
  // The refused calls are of three kinds: a shift count beyond 31, operations that these general
  // entry points don't write, such as divisions or a neg with a constant, and a register whose
  // width differs from the operand size, as cx under OS_32.
  const tcase cases[] = {
      {[&] { cg->operation_constant_register(&list, OP_SHL, OS_32, 33, NR_EAX); }, 200609071},
      {[&] { cg->operation_constant_register(&list, OP_IDIV, OS_32, 7, NR_EAX); }, 200109224},
      {[&] { cg->operation_constant_register(&list, OP_NEG, OS_32, 7, NR_EAX); }, 200609072},
      {[&] { cg->operation_constant_reference(&list, OP_SHR, OS_32, 40, frame); }, 2013111002},
      {[&] { cg->operation_constant_reference(&list, OP_DIV, OS_32, 7, frame); }, 200109231},
      {[&] { cg->operation_register_register(&list, OP_IDIV, OS_32, NR_ECX, NR_EAX); }, 200109233},
      {[&] { cg->operation_register_register(&list, OP_ADD, OS_32, NR_CX, NR_EAX); }, 200306031},
      {[&] { cg->operation_reference_register(&list, OP_DIV, OS_32, frame, NR_EAX); }, 200109239},
      {[&] { cg->operation_register_reference(&list, OP_NEG, OS_32, NR_EAX, frame); }, 200109237},
  };
  for (const tcase& c : cases) EXPECT_EQ(internal_error_of(c.operation), c.code);
  // Some of the calls above wrote instructions before they failed. They have to go, because the
  // text compared below must hold the shift alone.
  list.free_all_items();
  // The shift by 33 is written as a shift by 1 before the fault.
  internal_error_of([&] { cg->operation_constant_register(&list, OP_SHL, OS_32, 33, NR_EAX); });
  // The count is reduced to five bits, as the processor does it: 33 and 31 gives 1.
  EXPECT_EQ(lines_of_list(list), "\tshll\t$1,%eax\n");
}

TEST_F(X86Moves, ComparisonsJumpsAndFlags) {
  // create_jump_label takes the pointer by reference and fills it in. The label's number depends
  // on what was created before, so the expected texts are built from its name.
  TAsmLabel* target = nullptr;
  current_asmdata->create_jump_label(target);
  const std::string t = target->name_text().str();
  const treference frame = x86_reference(NR_EBP, 0, 0, -8);
  // Comparing a register with zero becomes a test of the register with itself, which needs no
  // constant. In memory the cmp with $0 stays, as test can't take the same memory operand twice.
  EXPECT_EQ(lines([&] { cg->compare_constant_register_and_branch(&list, OS_32, OC_EQ, 0, NR_EAX, target); }),
            "\ttestl\t%eax,%eax\n\tje\t" + t + "\n");
  EXPECT_EQ(lines([&] { cg->compare_constant_reference_and_branch(&list, OS_32, OC_B, 0, frame, target); }),
            "\tcmpl\t$0,-8(%ebp)\n\tjb\t" + t + "\n");
  // In AT&T order cmpb %al,%cl computes cl - al, so the jump is taken when the second register is
  // greater than the first. Swapping the registers would reverse the condition.
  EXPECT_EQ(lines([&] { cg->compare_register_register_and_branch(&list, OS_8, OC_GT, NR_AL, NR_CL, target); }),
            "\tcmpb\t%al,%cl\n\tjg\t" + t + "\n");
  EXPECT_EQ(lines([&] { cg->jump_always(&list, target); }), "\tjmp\t" + t + "\n");
  // An unordered float comparison sets the parity flag. NaN counts as unequal, so the jp goes to
  // the target as well, before the jne.
  EXPECT_EQ(lines([&] { cg->jump_on_flags(&list, F_FNE, target); }), "\tjp\t" + t + "\n\tjne\t" + t + "\n");
  EXPECT_EQ(lines([&] { cg->jump_on_flags(&list, F_AE, target); }), "\tjae\t" + t + "\n");
  // For equality an unordered result must not jump, although it also sets the zero flag. The jp
  // therefore leads past the je to a label made on the spot; its name isn't known here, so the
  // text is checked in pieces.
  std::string fe = lines([&] { cg->jump_on_flags(&list, F_FE, target); });
  EXPECT_EQ(fe.substr(0, 4), "\tjp\t") << "an unordered result skips the jump";
  EXPECT_NE(fe.find("\tje\t" + t + "\n"), std::string::npos) << fe;

  fresh_integer_allocator();
  // Equality of floats needs two conditions, not unordered and equal, so each is set in a byte of
  // its own and the two are joined by an and. setcc writes one byte, which is why a movzbl follows
  // for 32 bits.
  EXPECT_EQ(lines([&] { cg->flags_to_register(&list, OS_32, F_FE, NR_EAX); }),
            "\tsetnpb\t%ireg16l\n\tseteb\t%al\n\tandb\t%ireg16l,%al\n\tmovzbl\t%al,%eax\n");
  EXPECT_EQ(lines([&] { cg->flags_to_register(&list, OS_8, F_FA, NR_CL); }), "\tsetab\t%cl\n");
  // The low half is cleared before the setb, and by a mov, since that keeps the flags the setb is
  // about to read. The set then changes the lowest byte, and the upper four bytes at -8 + 4 = -4
  // are cleared last.
  EXPECT_EQ(lines([&] { cg->flags_to_reference(&list, OS_64, F_B, frame); }),
            "\tmovl\t$0,-8(%ebp)\n\tsetbb\t-8(%ebp)\n\tmovl\t$0,-4(%ebp)\n");
}

TEST_F(X86Moves, BitScanOfAByteWidensAndGives255ForZero) {
  // bsf has no byte form, so al is widened first. For a zero source bsf sets the zero flag and
  // gives no usable result; the jne skips the load of 255 in the other cases. The low byte then
  // goes to cl, where 255 is still 255. The label between these lines has a generated name, hence
  // the separate searches.
  const std::string text = lines([&] { cg->bit_scan_register(&list, false, OS_8, OS_8, NR_AL, NR_CL); });
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "\tmovzbl\t%al,%ireg16d\n");
  EXPECT_NE(text.find("\tbsfl\t%ireg16d,%ireg17d\n\tjne\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\tmovl\t$255,%ireg17d\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tmovb\t%ireg17l,%cl\n"), std::string::npos) << text;
}

TEST_F(X86Moves, OverflowChecksTestCarryOrOverflowByType) {
  current_settings.local_switches.include(cs_check_overflow);
  // The check works on the flags of the operation before it. This location holds nothing and is
  // passed because the call asks for one.
  tlocation unused;
  clear_location(unused, LOC_VOID, OS_NO);
  struct tcase {
    tordtype kind;
    const char* jump;
  };
  // Unsigned overflow shows in the carry and signed overflow in the overflow flag. Booleans and
  // characters go with the unsigned types. The jump tests for the good case and skips the call of
  // the overflow routine.
  const tcase cases[] = {{u32bit, "jnb"}, {u8bit, "jnb"}, {pasbool8, "jnb"}, {uchar, "jnb"},
                         {uwidechar, "jnb"}, {s32bit, "jno"}, {s8bit, "jno"}, {s64bit, "jno"}};
  for (const tcase& c : cases) {
    // The bounds are left at their defaults for each type, so the kind alone tells signed from
    // unsigned here.
    torddef* type = create<torddef>(c.kind, Tconstexprint{}, Tconstexprint{}, false);
    const std::string text = lines([&] { cg->emit_overflow_check(&list, unused, type); });
    // The text starts with a tab, so the search for the next one begins at position 1 and the
    // piece compared is the tab and the mnemonic, without the generated label.
    EXPECT_EQ(text.substr(0, text.find('\t', 1)), std::string("\t") + c.jump) << int(c.kind);
    EXPECT_NE(text.find("\tcall\tKZR_OVERFLOW\n"), std::string::npos) << text;
    free_object(type);
  }
  current_settings.local_switches.exclude(cs_check_overflow);
  torddef* type = create<torddef>(s32bit, Tconstexprint{}, Tconstexprint{}, false);
  EXPECT_EQ(lines([&] { cg->emit_overflow_check(&list, unused, type); }), "");
  free_object(type);
}

// ---------------------------------------------------------------------------
// Calls and block copies

TEST_F(X86Moves, BlockCopies) {
  // The source address already sits in esi, so the string copies load just edi, with -16(%ebp).
  const treference source = x86_reference(NR_ESI, 0, 0, 0);
  const treference destination = x86_reference(NR_EBP, 0, 0, -16);
  const TSuperRegister mmx_usable[] = {0, 1, 2, 3};
  // The 8-byte MMX case needs this allocator. Just the integer allocator is renewed in the loop,
  // so vector and MMX numbers run on: each is used by one case, which sees number 8, and a further
  // one would get a later number.
  cg->allocators[R_MMXREGISTER] =
      create<trgcpu>(R_MMXREGISTER, R_SUBNONE, mmx_usable, 3, first_virtual_mmx_superregister, tcpuregisterset());
  struct tcase {
    const char* what;
    aint length;
    bool size;
    tcputype cpu;
    bool mmx;
    bool uses_fpu;
    const char* text;
  };
  // For speed, up to 12 bytes go through registers in pieces of 4, 2 and 1: 7 bytes are copied at
  // offsets 0, 4 and 6, the last to -16 + 6 = -10. 13 bytes take the string form, 13 / 4 = 3 words
  // by rep and one byte. For size, 6 bytes are one movsd and one movsw, and 8 already use rep
  // movsb with the full count. MMX registers share their storage with the x87 stack, so a routine
  // that uses the FPU falls back to integer registers.
  const tcase cases[] = {
      {"12 bytes: three words through registers", 12, false, cpu_Pentium4, false, false,
       "\tmovl\t(%esi),%ireg16d\n\tmovl\t%ireg16d,-16(%ebp)\n"
       "\tmovl\t4(%esi),%ireg17d\n\tmovl\t%ireg17d,-12(%ebp)\n"
       "\tmovl\t8(%esi),%ireg18d\n\tmovl\t%ireg18d,-8(%ebp)\n"},
      {"13 bytes: rep movsd and movsb", 13, false, cpu_Pentium4, false, false,
       "\tleal\t-16(%ebp),%edi\n\tmovl\t$3,%ecx\n\trep\n\tmovsl\n\tmovsb\n"},
      {"7 bytes: 4, 2 and 1", 7, false, cpu_Pentium4, false, false,
       "\tmovl\t(%esi),%ireg16d\n\tmovl\t%ireg16d,-16(%ebp)\n"
       "\tmovw\t4(%esi),%ireg17w\n\tmovw\t%ireg17w,-12(%ebp)\n"
       "\tmovb\t6(%esi),%ireg18l\n\tmovb\t%ireg18l,-10(%ebp)\n"},
      {"8 bytes under size: more than 6, so rep movsb", 8, true, cpu_Pentium4, false, false,
       "\tleal\t-16(%ebp),%edi\n\tmovl\t$8,%ecx\n\trep\n\tmovsb\n"},
      {"6 bytes under size: movsd and movsw", 6, true, cpu_Pentium4, false, false,
       "\tleal\t-16(%ebp),%edi\n\tmovsl\n\tmovsw\n"},
      {"4 bytes under size: one register", 4, true, cpu_Pentium4, false, false,
       "\tmovl\t(%esi),%ireg16d\n\tmovl\t%ireg16d,-16(%ebp)\n"},
      {"3 bytes under size: movsw and movsb", 3, true, cpu_Pentium4, false, false,
       "\tleal\t-16(%ebp),%edi\n\tmovsw\n\tmovsb\n"},
      {"100 bytes under size: rep movsb", 100, true, cpu_Pentium4, false, false,
       "\tleal\t-16(%ebp),%edi\n\tmovl\t$100,%ecx\n\trep\n\tmovsb\n"},
      {"8 bytes with AVX: one vmovsd each way", 8, false, cpu_core_avx, false, false,
       "\tvmovsd\t(%esi),%mreg8q\n\tvmovsd\t%mreg8q,-16(%ebp)\n"},
      {"16 bytes with AVX: beyond the limit, the string", 16, false, cpu_core_avx, false, false,
       "\tleal\t-16(%ebp),%edi\n\tmovl\t$4,%ecx\n\trep\n\tmovsl\n"},
      {"8 bytes with MMX", 8, false, cpu_Pentium4, true, false,
       "\tmovq\t(%esi),%xreg8\n\tmovq\t%xreg8,-16(%ebp)\n"},
      {"no MMX beside the FPU", 8, false, cpu_Pentium4, true, true,
       "\tmovl\t(%esi),%ireg16d\n\tmovl\t%ireg16d,-16(%ebp)\n"
       "\tmovl\t4(%esi),%ireg17d\n\tmovl\t%ireg17d,-12(%ebp)\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_integer_allocator();
    current_settings.cpu_type = c.cpu;
    if (c.size)
      current_settings.optimizer_switches.include(cs_opt_size);
    else
      current_settings.optimizer_switches.exclude(cs_opt_size);
    // The MMX switch and the FPU flag are written in both directions, because the last two cases
    // differ in the flag alone.
    if (c.mmx)
      current_settings.local_switches.include(cs_mmx);
    else
      current_settings.local_switches.exclude(cs_mmx);
    if (c.uses_fpu)
      routine->flags.include(pi_uses_fpu);
    else
      routine->flags.exclude(pi_uses_fpu);
    EXPECT_EQ(lines([&] { cg->copy_block(&list, source, destination, c.length); }), c.text);
  }
}

TEST_F(X86Moves, ACopyIntoTheFsSegmentSwapsEs) {
  treference destination = x86_reference(NR_EDX, 0, 0, 0);
  // String instructions write through es, and a segment prefix can't change that. So es is saved,
  // loaded from fs by a push and a pop, and restored after the copy. Without the segment these 8
  // bytes would go through two registers; here they are 8 / 4 = 2 words by rep.
  destination.segment = NR_FS;
  treference source = x86_reference(NR_ESI, 0, 0, 0);
  source.segment = NR_SS;
  EXPECT_EQ(lines([&] { cg->copy_block(&list, source, destination, 8); }),
            "\tmovl\t%edx,%edi\n\tpushl\t%es\n\tpushl\t%fs\n\tpopl\t%es\n"
            "\tmovl\t$2,%ecx\n\trep\n\tmovsl\n\tpopl\t%es\n");
}

TEST_F(X86Moves, Calls) {
  EXPECT_EQ(lines([&] { cg->call_routine_by_name(&list, "f", false); }), "\tcall\tf\n");
  // The order of the calls matters: nothing here clears the flag once it is set, so both checks
  // for its absence must come before the PIC call through the PLT.
  EXPECT_FALSE(routine->flags.contains(pi_needs_got));
  current_settings.module_switches.include(cs_create_pic);
  EXPECT_EQ(lines([&] { cg->call_routine_by_name_static(&list, "g"); }), "\tcall\tg\n");
  EXPECT_FALSE(routine->flags.contains(pi_needs_got)) << "the static call never needs the GOT";
  EXPECT_EQ(lines([&] { cg->call_routine_by_name(&list, "f", false); }), "\tcall\tf@PLT\n");
  EXPECT_TRUE(routine->flags.contains(pi_needs_got));
  EXPECT_EQ(lines([&] { cg->call_routine_by_register(&list, NR_EAX); }), "\tcall\t*%eax\n");
  // PIC is still on, but a jump to a symbol is written without @PLT, unlike the call by name
  // above.
  EXPECT_EQ(lines([&] { cg->jump_to_symbol(&list, "h"); }), "\tjmp\th\n");
}

// The counting call of profiled code: a plain call of the target's counter
// routine, or on the targets that count per routine the address of the
// routine's own counter in edx around it.
TEST_F(X86Moves, ProfilingCallsByTarget) {
  tprocdef* def = tprocdef::construct(2, false);
  def->assign_assembler_name(shortstring("P"));
  routine->procdef = def;
  struct tcase {
    tsystem system;
    const char* text;
  };
  // Where edx carries the address of the counter, it is pushed before and popped after, so its old
  // value survives the call. On Darwin nothing is written.
  const tcase cases[] = {
      {system_i386_linux, "\tcall\tmcount\n"},
      {system_i386_openbsd, "\tcall\t__mcount\n"},
      {system_i386_GO32V2, "\tcall\tMCOUNT\n"},
      {system_i386_Win32, "\tpushl\t%edx\n\tmovl\t$.L,%edx\n\tcall\tmcount\n\tpopl\t%edx\n"},
      {system_i386_freebsd, "\tpushl\t%edx\n\tmovl\t$.L,%edx\n\tcall\t.mcount\n\tpopl\t%edx\n"},
      {system_i386_netbsd, "\tpushl\t%edx\n\tmovl\t$.L,%edx\n\tcall\t__mcount\n\tpopl\t%edx\n"},
      {system_i386_darwin, ""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.text);
    target_system.system = c.system;
    // The counter's label gets a generated number, so each such name is cut down to .L before the
    // comparison. The pattern needs an L after the dot and leaves .mcount as it is.
    EXPECT_EQ(std::regex_replace(lines([&] { cg->emit_profiling_call(&list); }), std::regex("\\.L[a-z]*[0-9]+"), ".L"),
              c.text);
  }
  // The definition is detached before it is freed, because the routine lives on until TearDown.
  routine->procdef = nullptr;
  free_object(def);
}

TEST_F(X86Moves, DarwinCallsShareOneStub) {
  target_system.system = system_i386_darwin;
  EXPECT_EQ(lines([&] {
              cg->call_routine_by_name(&list, "f", true);
              cg->call_routine_by_name(&list, "f", false);
            }),
            "\tcall\tLf$stub\n\tcall\tLf$stub\n");
  TAsmList* imports = current_asmdata->lists[al_imports];
  ASSERT_NE(imports, nullptr);
  // Both calls name the same stub, but that alone wouldn't show that it was written once. One
  // section and five halts belong to one stub; a second one would double the halts to ten.
  int halts = 0;
  int sections = 0;
  for (TLinkedListItem* item = imports->first; item != nullptr; item = item->next) {
    auto* i = static_cast<tai*>(item);
    if (i->item_kind == ait_section) ++sections;
    if (i->item_kind == ait_instruction && static_cast<taicpu*>(i)->opcode == A_HLT) ++halts;
  }
  EXPECT_EQ(sections, 1);
  EXPECT_EQ(halts, 5);
  TAsmSymbol* f = current_asmdata->find_symbol("f");
  ASSERT_NE(f, nullptr);
  // The binding is fixed when the symbol is first made: the second call isn't weak and doesn't
  // turn it into a strong one.
  EXPECT_EQ(f->binding, AB_WEAK_EXTERNAL) << "the first call was weak";
}

TEST_F(X86Moves, X87ValuesMoveThroughTheModelledStack) {
  ttgobj* saved_tg = current_tg;
  // The rounding case needs a temporary in memory, so a generator for temporaries has to be
  // current. It is a local object; the global pointer must be put back before the test ends.
  ttgobj tg;
  current_tg = &tg;
  const treference frame = x86_reference(NR_EBP, 0, 0, -8);
  struct tcase {
    const char* what;
    std::function<void()> operation;
    bool fwait;
    const char* text;
  };
  // Each load pushes a value and each store pops it. The stack holds extended precision, so
  // rounding to single takes a store to memory and a load back, while widening a single needs no
  // code because its value is held exactly. An integer size in the store stands for the float of
  // the same width: OS_32 writes four bytes by fstps and converts nothing.
  const tcase cases[] = {
      {"a double stored as a single",
       [&] {
         cg->load_reference_to_fpu_register(&list, OS_F64, OS_F64, frame, NR_ST);
         cg->store_fpu_register_to_reference(&list, OS_F64, OS_F32, NR_ST, frame);
       },
       false, "\tfldl\t-8(%ebp)\n\tfstps\t-8(%ebp)\n"},
      {"an integer size of a float's width stores the float", [&] {
         cg->load_reference_to_fpu_register(&list, OS_F32, OS_F32, frame, NR_ST);
         cg->store_fpu_register_to_reference(&list, OS_F32, OS_32, NR_ST, frame);
       },
       false, "\tflds\t-8(%ebp)\n\tfstps\t-8(%ebp)\n"},
      {"a double rounded to single in place through a temporary", [&] {
         cg->load_reference_to_fpu_register(&list, OS_F64, OS_F64, frame, NR_ST);
         cg->move_fpu_register_to_register(&list, OS_F64, OS_F32, NR_ST, NR_ST);
         cg->store_fpu_register_to_reference(&list, OS_F32, OS_F32, NR_ST, frame);
       },
       false, "\tfldl\t-8(%ebp)\n\tfstps\t(%ebp)\n\tflds\t(%ebp)\n\tfstps\t-8(%ebp)\n"},
      {"a single widened in place: nothing", [&] {
         cg->load_reference_to_fpu_register(&list, OS_F32, OS_F32, frame, NR_ST);
         cg->move_fpu_register_to_register(&list, OS_F32, OS_F64, NR_ST, NR_ST);
         cg->store_fpu_register_to_reference(&list, OS_F64, OS_F64, NR_ST, frame);
       },
       false, "\tflds\t-8(%ebp)\n\tfstpl\t-8(%ebp)\n"},
      {"fwait after a double's store, not after an extended's", [&] {
         cg->load_reference_to_fpu_register(&list, OS_F64, OS_F64, frame, NR_ST);
         cg->store_fpu_register_to_reference(&list, OS_F64, OS_F64, NR_ST, frame);
         cg->load_reference_to_fpu_register(&list, OS_F80, OS_F80, frame, NR_ST);
         cg->store_fpu_register_to_reference(&list, OS_F80, OS_F80, NR_ST, frame);
       },
       true, "\tfldl\t-8(%ebp)\n\tfstpl\t-8(%ebp)\n\tfwait\n\tfldt\t-8(%ebp)\n\tfstpt\t-8(%ebp)\n"},
      {"a comp loaded and stored as a 64-bit integer", [&] {
         cg->load_reference_to_fpu_register(&list, OS_C64, OS_C64, frame, NR_ST);
         cg->store_fpu_register_to_reference(&list, OS_C64, OS_C64, NR_ST, frame);
       },
       false, "\tfildq\t-8(%ebp)\n\tfistpq\t-8(%ebp)\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fwait)
      current_settings.local_switches.include(cs_fpu_fwait);
    else
      current_settings.local_switches.exclude(cs_fpu_fwait);
    EXPECT_EQ(lines(c.operation), c.text);
    // Loads and stores in each case are balanced, so a depth other than zero means that the count
    // no longer follows the instructions.
    EXPECT_EQ(cg->fpu_allocator->stack_depth, 0);
  }
  // Seven values fit on the stack, the eighth does not; none cannot pop.
  for (int i = 0; i < 7; ++i) cg->increment_fpu_stack_depth();
  EXPECT_EQ(internal_error_of([&] { cg->increment_fpu_stack_depth(); }), 2012062901);
  cg->fpu_allocator->stack_depth = 0;
  EXPECT_EQ(internal_error_of([&] { cg->decrement_fpu_stack_depth(); }), 200604201);
  EXPECT_EQ(internal_error_of([&] { cg->emit_float_load(&list, OS_32, frame); }), 200204043);
  EXPECT_EQ(internal_error_of([&] { cg->emit_float_store(&list, OS_F128, frame); }), 200204042);
  list.free_all_items();
  // Temporaries are released while the generator is still the current one; the saved pointer goes
  // back after that.
  tg.reset();
  current_tg = saved_tg;
}

TEST_F(X86Moves, VectorMovesLoadsStoresAndOperations) {
  // The four references share the address -32(%ebp) and differ in the alignment they state, so
  // that alone accounts for the choice between movaps and movups.
  const treference at16 = x86_reference(NR_EBP, 0, 0, -32);
  treference at8 = at16;
  at8.alignment = 8;
  treference at32 = at16;
  at32.alignment = 32;
  treference aligned16 = at16;
  aligned16.alignment = 16;
  const TRegister x0 = qxc_test::x86_xmm(0);
  const TRegister x1 = qxc_test::x86_xmm(1);
  const TRegister x2 = qxc_test::x86_xmm(2);
  struct tcase {
    const char* what;
    bool avx;
    std::function<void()> operation;
    const char* text;
  };
  // The last argument decides between scalar and packed: scalar_move_shuffle means one element,
  // nullptr the whole register. The aligned move is chosen for alignment 16; at 8 and also at 32
  // the text has movups, which works at any address. A scalar single moves between registers by
  // movaps, since movss would keep the upper part of the old target. The conversion before a
  // narrowing store goes to a new register, so xmm0 keeps its double.
  const tcase cases[] = {
      {"16 bytes from alignment 16: aligned", false,
       [&] { cg->load_reference_to_mm_register(&list, OS_MF128, OS_MF128, aligned16, x0, nullptr); },
       "\tmovaps\t-32(%ebp),%xmm0\n"},
      {"16 bytes from alignment 8: unaligned", false,
       [&] { cg->load_reference_to_mm_register(&list, OS_MF128, OS_MF128, at8, x0, nullptr); },
       "\tmovups\t-32(%ebp),%xmm0\n"},
      {"16 bytes from alignment 32: unaligned", false,
       [&] { cg->store_mm_register_to_reference(&list, OS_MF128, OS_MF128, x0, at32, nullptr); },
       "\tmovups\t%xmm0,-32(%ebp)\n"},
      {"a scalar single register move fills the register", false,
       [&] { cg->move_mm_register_to_register(&list, OS_F32, OS_F32, x0, x1, scalar_move_shuffle); },
       "\tmovaps\t%xmm0,%xmm1\n"},
      {"a double stored as a single converts first", false,
       [&] { cg->store_mm_register_to_reference(&list, OS_F64, OS_F32, x0, at8, scalar_move_shuffle); },
       "\tcvtsd2ss\t%xmm0,%mreg8ms\n\tmovss\t%mreg8ms,-32(%ebp)\n"},
      {"a single loaded as a double", false,
       [&] { cg->load_reference_to_mm_register(&list, OS_F32, OS_F64, at8, x0, scalar_move_shuffle); },
       "\tcvtss2sd\t-32(%ebp),%xmm0\n"},
      {"AVX widening between registers takes three operands", true,
       [&] { cg->move_mm_register_to_register(&list, OS_F32, OS_F64, x0, x1, scalar_move_shuffle); },
       "\tvcvtss2sd\t%xmm0,%xmm1,%xmm1\n"},
      {"a scalar addition", false,
       [&] { cg->mm_operation_register_register(&list, OP_ADD, OS_F64, x0, x1, scalar_move_shuffle); },
       "\taddsd\t%xmm0,%xmm1\n"},
      {"a packed exclusive or from memory", false,
       [&] { cg->mm_operation_reference_register(&list, OP_XOR, OS_F32, at8, x1, nullptr); },
       "\txorps\t-32(%ebp),%xmm1\n"},
      {"AVX's three-operand multiplication", true,
       [&] { cg->mm_operation_register_register_to_register(&list, OP_MUL, OS_F64, x0, x1, x2, scalar_move_shuffle); },
       "\tvmulsd\t%xmm0,%xmm1,%xmm2\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // AVX is switched by the processor type alone, with the FPU type held at SSE2. The
    // three-operand forms and the v prefix follow from that.
    current_settings.cpu_type = c.avx ? cpu_core_avx : cpu_Pentium4;
    current_settings.fpu_type = fpu_sse2;
    EXPECT_EQ(lines(c.operation), c.text);
  }
  // The last case above ran with AVX. The 32-byte operations below are refused just because it is
  // off again.
  current_settings.cpu_type = cpu_Pentium4;
  struct tfault {
    const char* what;
    std::function<void()> operation;
    std::int32_t code;
  };
  // A full-register move can't convert, so its two sizes must agree; a change of size needs the
  // scalar shuffle. Exclusive or exists for packed values but not for a single element, so the
  // same operation that passes above with nullptr fails here with the shuffle.
  const tfault faults[] = {
      {"a 32-byte move without AVX",
       [&] { cg->move_mm_register_to_register(&list, OS_MF256, OS_MF256, x0, x1, nullptr); }, 2018012931},
      {"a full move between sizes",
       [&] { cg->move_mm_register_to_register(&list, OS_F32, OS_F64, x0, x1, nullptr); }, 200312202},
      {"a 32-byte load without AVX",
       [&] { cg->load_reference_to_mm_register(&list, OS_M256, OS_M256, at32, x0, nullptr); }, 2018012936},
      {"a 32-byte store without AVX",
       [&] { cg->store_mm_register_to_reference(&list, OS_MD256, OS_MD256, x0, at32, nullptr); }, 2018012941},
      {"a scalar exclusive or",
       [&] { cg->mm_operation_register_register(&list, OP_XOR, OS_F64, x0, x1, scalar_move_shuffle); }, 2010060102},
      {"a packed shift", [&] { cg->mm_operation_register_register(&list, OP_SHL, OS_F64, x0, x1, nullptr); },
       200312216},
      {"scalar sizes of different widths", [&] { (void)tcgx86::scalar_mm_opcode(OS_M64, OS_M128); }, 2010060104},
  };
  for (const tfault& f : faults) EXPECT_EQ(internal_error_of(f.operation), f.code) << f.what;
  // Operations that fail may have written something first, and that text belongs to no
  // expectation.
  list.free_all_items();
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_I386
