// Tests of the x86 code generator's moves, loads, stores and addresses:
// the opcode and size of each load, widening stores, moves onto themselves,
// addresses by register move, lea or mov, position-independent and Darwin
// references, indirect symbols and thread variables.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <functional>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/rgobj.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/rgcpu.h"
#include "cpu/x86/rgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;

constexpr TSuperRegister cgx86_test_usable[] = {0, 2, 1, 3, 4, 5};

// The integer operations come later; an address with an offset needs only
// the addition of a constant.
class tcgx86_test_generator : public tcgx86 {
  QXC_CLASS(tcgx86_test_generator, tcgx86)

  void operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r) override {
    if (op != OP_ADD) report_internal_error(1);
    list->append_item(taicpu::create_with_constant_then_register(A_ADD, tcgsize_to_opsize[size],
                                                                static_cast<std::int32_t>(value), r));
  }
};

// A code generator with an integer allocator and a routine whose GOT
// register is ebx; the settings are restored afterwards.
class X86Moves : public qxc_test::X86WriterFixture {
 protected:
  void SetUp() override {
    X86WriterFixture::SetUp();
    saved_settings_ = current_settings;
    saved_procinfo_ = current_procinfo;
    current_settings.module_switches.exclude(cs_create_pic);
    cg = create<tcgx86_test_generator>();
    fresh_integer_allocator();
    const TSuperRegister vector_usable[] = {0, 1, 2, 3};
    cg->allocators[R_MMREGISTER] =
        create<trgcpu>(R_MMREGISTER, R_SUBMMX, vector_usable, 3, first_virtual_mm_superregister, tcpuregisterset());
    routine = create<tcpuprocinfo>(nullptr);
    routine->frame_pointer = NR_EBP;
    current_procinfo = routine;
  }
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
    free_object(cg->allocators[R_INTREGISTER]);
    cg->allocators[R_INTREGISTER] = create<trgcpu>(R_INTREGISTER, R_SUBD, cgx86_test_usable, 5,
                                                   first_virtual_int_superregister, tcpuregisterset());
  }
  // The lines the operation appends.
  std::string lines(const std::function<void()>& operation) {
    operation();
    return lines_of_list(list);
  }
  TAsmSymbol* global(const char* name, TAsmsymbind binding = AB_GLOBAL) {
    return current_asmdata->enter_plain_symbol_definition(name, binding, AT_DATA, nullptr);
  }
  static treference symbol_reference(TAsmSymbol* s, std::int32_t offset = 0) {
    treference ref = x86_reference(0, 0, 0, offset);
    ref.symbol = s;
    return ref;
  }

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
  const tfault faults[] = {{OS_32, OS_8, 200109221}, {OS_16, OS_S8, 200109221}, {OS_32, OS_16, 200109222},
                           {OS_64, OS_32, 200109223}, {OS_8, OS_64, 200109227}, {OS_F32, OS_F32, 200109227}};
  for (const tfault& f : faults) {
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
    fresh_integer_allocator();
    EXPECT_EQ(lines(c.operation), c.text);
  }
  EXPECT_EQ(internal_error_of([&] { cg->load_constant_to_register(&list, OS_16, 1, NR_EAX); }), 200306031);
  EXPECT_EQ(internal_error_of([&] { cg->load_reference_to_register(&list, OS_32, OS_8, frame, NR_AL); }), 200109221);
  list.free_all_items();
}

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
  treference with_base = symbol_reference(g, 4);
  with_base.base = NR_EDX;
  treference with_both = with_base;
  with_both.index = NR_ECX;
  with_both.scale_factor = 4;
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
    fresh_integer_allocator();
    EXPECT_EQ(lines([&] { cg->load_reference_to_register(&list, OS_32, OS_32, c.ref, NR_EAX); }), c.text);
  }
}

TEST_F(X86Moves, DarwinReachesExternalsThroughTheirPointersAndLocalsFromThePicBase) {
  target_system.system = system_i386_darwin;
  TAsmSymbol* external = current_asmdata->reference_external_symbol("E", AT_DATA);
  TAsmSymbol* local = global("L", AB_LOCAL);
  current_asmdata->create_jump_label(routine->pic_base_label);
  EXPECT_EQ(lines([&] { cg->load_reference_to_register(&list, OS_32, OS_32, symbol_reference(external, 4), NR_EAX); }),
            "\tmovl\tLE$non_lazy_ptr,%ireg16d\n\tmovl\t4(%ireg16d),%eax\n");
  current_settings.module_switches.include(cs_create_pic);
  fresh_integer_allocator();
  const std::string base = routine->pic_base_label->name_text().str();
  EXPECT_EQ(lines([&] { cg->load_reference_to_register(&list, OS_32, OS_32, symbol_reference(local, 4), NR_EAX); }),
            "\tmovl\t%ebx,%ireg16d\n\tmovl\tL-" + base + "+4(%ireg16d),%eax\n")
      << "the GOT register holds the PIC base's address";
  EXPECT_TRUE(routine->flags.contains(pi_needs_got));
}

TEST_F(X86Moves, IndirectSymbolsAreReadThroughTheirCell) {
  TAsmSymbol* cell = global("C", AB_INDIRECT);
  treference ref = symbol_reference(cell, 12);
  EXPECT_EQ(lines([&] { cg->load_reference_to_register(&list, OS_32, OS_32, ref, NR_EAX); }),
            "\tmovl\tC$indirect,%ireg16d\n\tmovl\t12(%ireg16d),%eax\n");
}

TEST_F(X86Moves, ThreadVariablesAddTheirOffsetOrAreRefused) {
  TAsmSymbol* t = global("T");
  treference ref = symbol_reference(t, 0);
  ref.segment = NR_GS;
  target_system.flags.include(tf_section_threadvars);
  target_system.system = system_i386_linux;
  EXPECT_EQ(lines([&] { cg->load_address_to_register(&list, ref, NR_EAX); }),
            "\tmovl\t$T,%eax\n\taddl\t%gs:___kzr_threadvar_offset,%eax\n");
  target_system.flags.exclude(tf_section_threadvars);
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
  const tcase cases[] = {{OS_F32, R_SUBMMS}, {OS_F64, R_SUBMMD}, {OS_M64, R_SUBQ},
                         {OS_M128, R_SUBMMX}, {OS_MD256, R_SUBMMY}, {OS_MF512, R_SUBMMZ}};
  for (const tcase& c : cases) EXPECT_EQ(subregister_of(cg->new_mm_register(&list, c.size)), c.sub) << int(c.size);
  EXPECT_EQ(internal_error_of([&] { cg->new_mm_register(&list, OS_MS128); }), 200506041);
  EXPECT_EQ(internal_error_of([&] { cg->new_mmx_register(&list); }), 2003121214);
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
  current_settings.optimizer_switches.include(cs_opt_size);
  EXPECT_TRUE(x86_prefer_inc_dec());
  current_settings.fpu_type = fpu_avx;
  EXPECT_TRUE(x86_avx_available());
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_I386
