// Tests of the i386 code generator's frames and its own operations: the
// locals aligned with the frame, stack probes, callee-saved pushes and
// their restore, the return by convention, parameters pushed by size and
// alignment, the GOT register set-up and value open arrays copied below
// esp.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <cstdlib>
#include <sys/wait.h>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "cpu/x86/cgcpu.h"
#include "cpu/x86/cpupara.h"
#include "cpu/x86/cpupi.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::x86_reference;

// The real i386 rules, with the hidden-result answer chosen by the test.
class tcgcpu_test_manager : public tcpuparamanager {
  QXC_CLASS(tcgcpu_test_manager, tcpuparamanager)

  bool returns_result_in_hidden_parameter(tdef* /*def*/, tabstractprocdef* /*routine*/) override {
    // Both arguments are ignored, so a test can switch the answer without building a real result
    // type.
    return hidden_result;
  }
  bool hidden_result = false;
};

// A tcg386 with its allocators for a routine with an ebp frame on i386
// Linux (stack alignment 16); the settings, the target and the globals are
// restored afterwards.
class X86Frames : public qxc_test::X86WriterFixture {
 protected:
  void SetUp() override {
    X86WriterFixture::SetUp();
    // The globals are saved before anything below replaces them, and TearDown puts these values
    // back.
    saved_settings_ = current_settings;
    saved_procinfo_ = current_procinfo;
    saved_cg_ = current_cg;
    saved_manager_ = paramanager;
    saved_cleanup_ = caller_cleanup_conventions;
    // cdecl is in this set while stdcall and register are not; the exit tests expect the routine
    // to remove its parameters for stdcall and to leave them for cdecl.
    caller_cleanup_conventions = tproccalloptions{pocall_cdecl, pocall_cppdecl, pocall_syscall, pocall_mwpascal,
                                                  pocall_sysv_abi_cdecl, pocall_ms_abi_cdecl};
    current_settings.module_switches.exclude(cs_create_pic);
    current_settings.optimizer_switches.exclude(cs_opt_size);
    // The processor matters for the frame release: the Pentium II gets movl and popl where the
    // Pentium gets leave.
    current_settings.optimize_cpu_type = cpu_Pentium2;
    target_system.system = system_i386_linux;
    target_system.stack_alignment = 16;
    target_system.abi = abi_default;
    manager = create<tcgcpu_test_manager>();
    paramanager = manager;
    def = tprocdef::construct(2, false);
    def->calling_convention = pocall_cdecl;
    routine = create<tcpuprocinfo>(nullptr);
    routine->procdef = def;
    routine->frame_pointer = NR_EBP;
    current_procinfo = routine;
    cg = create<tcg386>();
    current_cg = cg;
    cg->set_up_register_allocators();
  }
  // The allocators are torn down while their code generator still exists, and the current routine
  // and parameter manager are switched back to the saved ones before the objects of this test are
  // freed.
  void TearDown() override {
    list.free_all_items();
    cg->tear_down_register_allocators();
    free_object(cg);
    current_cg = saved_cg_;
    current_procinfo = saved_procinfo_;
    free_object(routine);
    free_object(def);
    paramanager = saved_manager_;
    free_object(manager);
    caller_cleanup_conventions = saved_cleanup_;
    current_settings = saved_settings_;
    X86WriterFixture::TearDown();
  }

  // Reading the list also empties it, so consecutive calls in one test compare just the output of
  // their own operation.
  std::string lines(const std::function<void()>& operation) {
    operation();
    return lines_of_list(list);
  }
  // The target of the Win32 rows: 4-byte stack alignment, so no fixed
  // outgoing area and parameters pushed.
  static void win32() {
    target_system.system = system_i386_Win32;
    target_system.stack_alignment = 4;
  }
  // Marks the registers as used, as the allocators would for a real routine. The entry code reads
  // this set to decide which callee-saved registers to push.
  void uses(std::initializer_list<TRegister> registers) {
    for (TRegister r : registers)
      cg->allocators[R_INTREGISTER]->used_in_routine.include(static_cast<std::uint8_t>(superregister_of(r)));
  }
  // A parameter of one stack part at esp + 0.
  static void stack_parameter(TCGPara& para, TCgSize size, std::int8_t alignment, std::int64_t bytes) {
    // The one part has the size of the whole parameter. For a record, whose size is OS_NO, the
    // byte count is what tells how much to copy.
    para.size = size;
    para.alignment = alignment;
    para.byte_size = bytes;
    TCGParaLocation* part = para.append_part();
    part->size = size;
    part->loc = LOC_REFERENCE;
    part->reference.base = NR_ESP;
    part->reference.offset = 0;
  }

  tcg386* cg = nullptr;
  tcgcpu_test_manager* manager = nullptr;
  tprocdef* def = nullptr;
  tcpuprocinfo* routine = nullptr;
  TAsmList list;

 private:
  tsettings saved_settings_;
  tprocinfo* saved_procinfo_ = nullptr;
  tcg* saved_cg_ = nullptr;
  tparamanager* saved_manager_ = nullptr;
  tproccalloptions saved_cleanup_;
};

TEST_F(X86Frames, EntryAlignsTheLocalsWithTheFrame) {
  struct tcase {
    const char* what;
    aint locals;
    bool calls;
    bool win32;
    const char* text;
    std::int64_t final_size;
  };
  // The return address and the saved ebp take 8 bytes, so with 16-byte alignment the locals plus 8
  // must be a multiple of 16: 10 + 8 = 18 rounds up to 32, leaving 24. Without locals a call still
  // needs 8 to fill the boundary, and a routine that calls nothing needs none.
  const tcase cases[] = {
      {"10 bytes of locals give 24", 10, false, false, "\tpushl\t%ebp\n\tmovl\t%esp,%ebp\n\tleal\t-24(%esp),%esp\n", 24},
      {"no locals and a call give 8", 0, true, false, "\tpushl\t%ebp\n\tmovl\t%esp,%ebp\n\tleal\t-8(%esp),%esp\n", 8},
      {"no locals and no call give nothing", 0, false, false, "\tpushl\t%ebp\n\tmovl\t%esp,%ebp\n", 0},
      {"4-byte alignment keeps the size", 10, true, true, "\tpushl\t%ebp\n\tmovl\t%esp,%ebp\n\tleal\t-10(%esp),%esp\n",
       10},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The switch to Win32 is not undone inside the loop, which is why the row that needs it comes
    // last.
    if (c.win32) win32();
    // The rows share one routine object. The entry code writes its final size there, and the call
    // flag is set or cleared for each row so that an earlier one cannot leak through.
    routine->final_local_size = 0;
    if (c.calls) routine->flags.include(pi_do_call);
    else routine->flags.exclude(pi_do_call);
    EXPECT_EQ(lines([&] { cg->emit_routine_entry(&list, c.locals, false); }), c.text);
    EXPECT_EQ(routine->final_local_size, c.final_size);
  }
}

// Windows commits stack pages in order, so each page must be touched before going further down. In
// the loop case 24676 bytes are asked for: 4 for the saved edi, 6 rounds of 4092 + 4 for the
// pages, and 96 for the rest. edi then lies at 24672(%esp) and is reloaded from there, its slot
// being part of the space allocated.
TEST_F(X86Frames, StackAllocationProbesPagesOnlyOnWindows) {
  // Linux: one lea, whatever the size.
  EXPECT_EQ(lines([&] { cg->allocate_stack_space(&list, 1 << 20); }), "\tleal\t-1048576(%esp),%esp\n");
  win32();
  EXPECT_EQ(lines([&] { cg->allocate_stack_space(&list, 4095); }), "\tleal\t-4095(%esp),%esp\n");
  // A full page is where probing starts. The closing push both touches the stack and supplies the
  // last 4 bytes: 4092 + 4 = 4096.
  EXPECT_EQ(lines([&] { cg->allocate_stack_space(&list, 4096); }),
            "\tleal\t-4092(%esp),%esp\n\tmovl\t%eax,(%esp)\n\tpushl\t%eax\n");
  // 8200 bytes are 8196 by lea and 4 by the push. The two stores hit 4092 and 8188 bytes below the
  // old esp, one page apart.
  EXPECT_EQ(lines([&] { cg->allocate_stack_space(&list, 2 * 4096 + 8); }),
            "\tleal\t-8196(%esp),%esp\n\tmovl\t%eax,4104(%esp)\n\tmovl\t%eax,8(%esp)\n\tpushl\t%eax\n");
  // Six pages and more: a loop counting the pages in edi.
  EXPECT_EQ(std::regex_replace(lines([&] { cg->allocate_stack_space(&list, 6 * 4096 + 100); }),
                               std::regex("\\.Lj[0-9]+"), ".L"),
            "\tpushl\t%edi\n\tmovl\t$6,%edi\n\tleal\t-4092(%esp),%esp\n\tpushl\t%eax\n\tsubl\t$1,%edi\n"
            "\tjne\t.L\n\tleal\t-96(%esp),%esp\n\tmovl\t24672(%esp),%edi\n");
  // A request for nothing emits nothing, not even a lea of 0.
  EXPECT_EQ(lines([&] { cg->allocate_stack_space(&list, 0); }), "");
}

TEST_F(X86Frames, CalleeSavedRegistersArePushedBelowTheLocalsAndRestored) {
  win32();
  // eax is marked as used too, but is not expected among the pushes: a routine may change it
  // freely.
  uses({NR_EBX, NR_ESI, NR_EAX});
  EXPECT_EQ(lines([&] { cg->emit_routine_entry(&list, 8, false); }),
            "\tpushl\t%ebp\n\tmovl\t%esp,%ebp\n\tleal\t-8(%esp),%esp\n\tpushl\t%ebx\n\tpushl\t%esi\n");
  // The locals end at -8, ebx lands at -12 and esi at -16. The save area is named by its lowest
  // address, that of the last push.
  EXPECT_EQ(routine->save_area.base, NR_EBP);
  EXPECT_EQ(routine->save_area.offset, -16);
  // Pops run in the reverse order of the pushes, and can do so because esp still points at the
  // saved esi.
  EXPECT_EQ(lines([&] { cg->emit_routine_exit(&list, 0, false); }),
            "\tpopl\t%esi\n\tpopl\t%ebx\n\tmovl\t%ebp,%esp\n\tpopl\t%ebp\n\tret\n");
  // After stack allocations esp is not where the pushes left it: the
  // registers are reloaded from where they were saved.
  routine->flags.include(pi_has_stack_allocs);
  EXPECT_EQ(lines([&] { cg->emit_routine_exit(&list, 0, false); }),
            "\tmovl\t-16(%ebp),%esi\n\tmovl\t-12(%ebp),%ebx\n\tmovl\t%ebp,%esp\n\tpopl\t%ebp\n\tret\n");
  // With a fixed outgoing area the registers go to temporaries instead.
  target_system.stack_alignment = 16;
  EXPECT_EQ(lines([&] { cg->emit_routine_entry(&list, 0, false); }), "\tpushl\t%ebp\n\tmovl\t%esp,%ebp\n");
}

// The last argument of the exit call is true here, and the expected text is the ret alone, without
// a frame release. With a hidden result on Linux, a cdecl routine removes the 4-byte address
// itself, whereas on Win32 it leaves it to the caller.
TEST_F(X86Frames, ExitReturnsByConvention) {
  struct tcase {
    const char* what;
    tproccalloption convention;
    bool hidden;
    bool win32;
    aint parameters;
    const char* ret;
  };
  const tcase cases[] = {
      {"a cdecl record result on Linux", pocall_cdecl, true, false, 0, "\tret\t$4\n"},
      {"a cdecl record result on Win32", pocall_cdecl, true, true, 0, "\tret\n"},
      {"cdecl without a hidden result", pocall_cdecl, false, false, 0, "\tret\n"},
      {"stdcall removes its parameters", pocall_stdcall, false, true, 12, "\tret\t$12\n"},
      {"no parameters to remove", pocall_register, false, true, 0, "\tret\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.win32) win32();
    def->calling_convention = c.convention;
    manager->hidden_result = c.hidden;
    def->result_def = def;  // any type: the manager decides
    EXPECT_EQ(lines([&] { cg->emit_routine_exit(&list, c.parameters, true); }), c.ret);
  }
  win32();
  def->calling_convention = pocall_stdcall;
  // The operand of ret has 16 bits, so 70000 is over the limit of 65535. One error is counted
  // although the instruction is still written.
  const std::int32_t errors = compiler_status.error_count;
  EXPECT_EQ(lines([&] { cg->emit_routine_exit(&list, 70000, true); }), "\tret\t$70000\n");
  EXPECT_EQ(compiler_status.error_count, errors + 1) << "06009";
  // The error count is global and is put back, so that the expected error does not show up outside
  // this test.
  compiler_status.error_count = errors;
}

// leave is expected in two cases, tested one at a time: size optimisation on the Pentium II, then
// the Pentium without size optimisation. Hence the switch is excluded again before the processor
// changes.
TEST_F(X86Frames, FrameReleaseByProcessorAndSize) {
  EXPECT_EQ(lines([&] { cg->emit_frame_release(&list); }), "\tmovl\t%ebp,%esp\n\tpopl\t%ebp\n");
  current_settings.optimizer_switches.include(cs_opt_size);
  EXPECT_EQ(lines([&] { cg->emit_frame_release(&list); }), "\tleave\n");
  current_settings.optimizer_switches.exclude(cs_opt_size);
  current_settings.optimize_cpu_type = cpu_Pentium;
  EXPECT_EQ(lines([&] { cg->emit_frame_release(&list); }), "\tleave\n");
}

// Win32's 4-byte alignment leaves no fixed outgoing area, which is the condition for pushes; with
// 16 the last check finds the same parameter not pushed.
TEST_F(X86Frames, ParametersArePushedBySizeAndAlignment) {
  win32();
  const treference local = x86_reference(NR_EBP, 0, 0, -8);
  struct tcase {
    const char* what;
    TCgSize size;
    std::int8_t alignment;
    std::int64_t bytes;
    std::function<void(const TCGPara&)> operation;
    const char* text;
  };
  // The byte in cl is pushed as the whole of ecx, so the upper 24 bits of the slot are whatever
  // ecx held. A byte in memory is read through movzbl, as a 32-bit push would read three bytes
  // past it. The double goes high half first because the stack grows down, which puts the low half
  // at the lower address. Records get their space first, rounded up to the alignment: 3 bytes take
  // 4, and 12 bytes are copied as dwords at 0, 4 and 8.
  const tcase cases[] = {
      {"a byte register with 4-byte alignment as 32 bits", OS_8, 4, 1,
       [&](const TCGPara& p) { cg->load_register_to_parameter(&list, OS_8, NR_CL, p); }, "\tpushl\t%ecx\n"},
      {"a word with 2-byte alignment as 16 bits", OS_16, 2, 2,
       [&](const TCGPara& p) { cg->load_constant_to_parameter(&list, OS_16, 7, p); }, "\tpushw\t$7\n"},
      {"a double high half first", OS_F64, 4, 8,
       [&](const TCGPara& p) { cg->load_reference_to_parameter(&list, OS_F64, local, p); },
       "\tpushl\t-4(%ebp)\n\tpushl\t-8(%ebp)\n"},
      {"a byte in memory widened through a register", OS_8, 4, 1,
       [&](const TCGPara& p) { cg->load_reference_to_parameter(&list, OS_8, local, p); },
       "\tmovzbl\t-8(%ebp),%ireg16d\n\tpushl\t%ireg16d\n"},
      {"a single pushed as 32 bits", OS_F32, 4, 4,
       [&](const TCGPara& p) { cg->load_reference_to_parameter(&list, OS_F32, local, p); }, "\tpushl\t-8(%ebp)\n"},
      {"a 12-byte record copied below esp", OS_NO, 4, 12,
       [&](const TCGPara& p) { cg->load_reference_to_parameter(&list, OS_NO, local, p); },
       "\tleal\t-12(%esp),%esp\n\tmovl\t-8(%ebp),%ireg16d\n\tmovl\t%ireg16d,(%esp)\n\tmovl\t-4(%ebp),%ireg17d\n"
       "\tmovl\t%ireg17d,4(%esp)\n\tmovl\t(%ebp),%ireg18d\n\tmovl\t%ireg18d,8(%esp)\n"},
      {"a 3-byte record rounded up to its alignment", OS_NO, 4, 3,
       [&](const TCGPara& p) { cg->load_reference_to_parameter(&list, OS_NO, local, p); },
       "\tleal\t-4(%esp),%esp\n\tmovl\t-8(%ebp),%ireg16d\n\tmovl\t%ireg16d,(%esp)\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // New allocators restart the numbering of the scratch registers, so that each row can expect
    // ireg16 as its first.
    cg->tear_down_register_allocators();
    cg->set_up_register_allocators();
    TCGPara para;
    stack_parameter(para, c.size, c.alignment, c.bytes);
    EXPECT_EQ(lines([&] { c.operation(para); }), c.text);
  }
  TCGPara para;
  stack_parameter(para, OS_32, 4, 4);
  // A 16-bit load does not match a parameter of 32 bits and is refused with an internal error.
  EXPECT_EQ(internal_error_of([&] { cg->load_reference_to_parameter(&list, OS_16, local, para); }), 200501161);
  list.free_all_items();
  // With a fixed outgoing area the slot is stored into, not pushed.
  target_system.stack_alignment = 16;
  EXPECT_FALSE(tcg386::parameter_uses_push(para));
}

TEST_F(X86Frames, AddressesArePushedByForm) {
  win32();
  // The system goes back to Linux for the GOT names in the PIC rows, while the 4-byte stack
  // alignment set by win32() stays and keeps the parameters pushed.
  target_system.system = system_i386_linux;
  TAsmSymbol* g = current_asmdata->enter_plain_symbol_definition("G", AB_GLOBAL, AT_DATA, nullptr);
  treference global = x86_reference(0, 0, 0, 0);
  global.symbol = g;
  // The GOT entry holds the address of G itself. An offset cannot be folded into the push of that
  // entry, so the address is loaded and 8 added in a register.
  treference global8 = global;
  global8.offset = 8;
  struct tcase {
    const char* what;
    treference ref;
    bool pic;
    const char* text;
  };
  // The cheapest push that yields the address is expected: an immediate for a constant or a
  // global, the register itself for a lone base or an unscaled index. A sum has to be computed by
  // lea before it can be pushed.
  const tcase cases[] = {
      {"a constant", x86_reference(0, 0, 0, 1234), false, "\tpushl\t$1234\n"},
      {"a global without PIC", global, false, "\tpushl\t$G\n"},
      {"a global with PIC: its GOT entry", global, true, "\tpushl\tG@GOT(%ebx)\n"},
      {"a global + 8 with PIC through a register", global8, true,
       "\tmovl\tG@GOT(%ebx),%ireg16d\n\taddl\t$8,%ireg16d\n\tpushl\t%ireg16d\n"},
      {"only a base", x86_reference(NR_ESI, 0, 0, 0), false, "\tpushl\t%esi\n"},
      {"only an index at scale 0", x86_reference(0, NR_EDI, 0, 0), false, "\tpushl\t%edi\n"},
      {"base and offset through lea", x86_reference(NR_EBP, 0, 0, -4), false,
       "\tleal\t-4(%ebp),%ireg16d\n\tpushl\t%ireg16d\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    cg->tear_down_register_allocators();
    cg->set_up_register_allocators();
    // Pushing an address through the GOT sets this flag on the routine. It is cleared for each
    // row, so the check below sees the effect of that row alone, and PIC rows must set it while
    // the others must not.
    routine->flags.exclude(pi_needs_got);
    if (c.pic) current_settings.module_switches.include(cs_create_pic);
    else current_settings.module_switches.exclude(cs_create_pic);
    TCGPara para;
    stack_parameter(para, OS_32, 4, 4);
    EXPECT_EQ(lines([&] { cg->load_address_to_parameter(&list, c.ref, para); }), c.text);
    EXPECT_EQ(routine->flags.contains(pi_needs_got), c.pic);
  }
}

TEST_F(X86Frames, GotRegisterSetUp) {
  current_settings.module_switches.include(cs_create_pic);
  target_system.flags.include(tf_pic_uses_got);
  // The set-up records in the active module which helper it called. A local module takes the place
  // of the real one to receive those marks, and the real one must be back before the local one
  // goes out of scope.
  tmodule* saved_module = active_module;
  tmodule module(nullptr, "M", "m.pas", false);
  active_module = &module;
  // The GOT address ends up in this register, the first one allocated, which the texts name
  // ireg16. The list is then emptied so that they contain the set-up alone.
  routine->got_register = cg->new_address_register(&list, OS_32);
  list.free_all_items();
  // Not needed: nothing, even under PIC.
  EXPECT_EQ(lines([&] { cg->set_up_got_register(&list); }), "");
  // The flag is what turns the set-up on. The helper called returns an address in ecx, the GOT
  // symbol is added, and the sum is moved to the routine's own GOT register.
  routine->flags.include(pi_needs_got);
  EXPECT_EQ(lines([&] { cg->set_up_got_register(&list); }),
            "\tcall\tkzr_geteipasecx\n\taddl\t$_GLOBAL_OFFSET_TABLE_,%ecx\n\tmovl\t%ecx,%ireg16d\n");
  EXPECT_TRUE(module.calls_geteip_as_ecx);
  EXPECT_FALSE(module.calls_geteip_as_ebx);
  // A parameter arriving in ecx: ebx instead, saved as a callee-saved
  // register.
  auto* para = create<tparavarsym>("P1", 1, vs_value, nullptr, tvaroptions());
  def->parameter_table->insert_symbol(para, false);
  def->rebuild_parameter_list();
  // The callee's location of the parameter names ecx as its register. Calling the helper that
  // returns in ecx would overwrite the argument before the routine has read it.
  TCGParaLocation* part = para->callee_loc->append_part();
  part->size = OS_32;
  part->loc = LOC_REGISTER;
  part->register_ = NR_ECX;
  EXPECT_EQ(lines([&] { cg->set_up_got_register(&list); }),
            "\tcall\tkzr_geteipasebx\n\taddl\t$_GLOBAL_OFFSET_TABLE_,%ebx\n\tmovl\t%ebx,%ireg16d\n");
  EXPECT_TRUE(module.calls_geteip_as_ebx);
  // Marking ebx as used is what makes the entry code push it for the caller.
  EXPECT_TRUE(cg->allocators[R_INTREGISTER]->used_in_routine.contains(static_cast<std::uint8_t>(superregister_of(NR_EBX))));
  active_module = saved_module;
}

// high is the last index, so the element count is high + 1. The copy ends up at esp, and its
// address goes to the register passed last. rep movs takes its count, source and destination from
// ecx, esi and edi, so the former contents of these three are lost.
TEST_F(X86Frames, ValueOpenArraysAreCopiedBelowEsp) {
  tlocation high;
  clear_location(high, LOC_REGISTER, OS_32);
  high.register_ = NR_EDX;
  const treference array = x86_reference(NR_EAX, 0, 0, 0);
  struct tcase {
    const char* what;
    std::int64_t element;
    std::int32_t alignment;
    const char* text;
  };
  // The element size picks the unit of the copy. Multiples of 4 go as dwords: with high = 2,
  // 12-byte elements need 3 * 12 = 36 bytes and shrl $2 makes that 9 dwords, while 8-byte elements
  // double the count of 3 to 6. 2-byte elements go as words and 3-byte ones as bytes. At 16-byte
  // alignment andl rounds esp further down, so 36 bytes may take more stack than that.
  const tcase cases[] = {
      {"3-byte elements byte-wise", 3, 16,
       "\tmovl\t%edx,%edi\n\tincl\t%edi\n\timull\t$3,%edi\n\tmovl\t%edi,%ecx\n\tsubl\t%edi,%esp\n"
       "\tandl\t$-16,%esp\n\tmovl\t%esp,%edi\n\tmovl\t%eax,%esi\n\trep\n\tmovsb\n\tmovl\t%esp,%ebx\n"},
      {"12-byte elements dword-wise", 12, 16,
       "\tmovl\t%edx,%edi\n\tincl\t%edi\n\timull\t$12,%edi\n\tmovl\t%edi,%ecx\n\tsubl\t%edi,%esp\n"
       "\tandl\t$-16,%esp\n\tmovl\t%esp,%edi\n\tmovl\t%eax,%esi\n\tshrl\t$2,%ecx\n\trep\n\tmovsl\n"
       "\tmovl\t%esp,%ebx\n"},
      {"8-byte elements count doubled", 8, 16,
       "\tmovl\t%edx,%edi\n\tincl\t%edi\n\tmovl\t%edi,%ecx\n\tshll\t$3,%edi\n\tsubl\t%edi,%esp\n"
       "\tandl\t$-16,%esp\n\tmovl\t%esp,%edi\n\tmovl\t%eax,%esi\n\tshll\t$1,%ecx\n\trep\n\tmovsl\n"
       "\tmovl\t%esp,%ebx\n"},
      {"2-byte elements at 4-byte stack alignment", 2, 4,
       "\tmovl\t%edx,%edi\n\tincl\t%edi\n\tmovl\t%edi,%ecx\n\tshll\t$1,%edi\n\tsubl\t%edi,%esp\n"
       "\tandl\t$-12,%esp\n\tmovl\t%esp,%edi\n\tmovl\t%eax,%esi\n\trep\n\tmovsw\n\tmovl\t%esp,%ebx\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system.stack_alignment = c.alignment;
    // The copy moves esp by an amount unknown at compile time and must flag that, because the exit
    // code then reloads saved registers relative to ebp and does not pop them. Clearing the flag
    // first shows that each row sets it.
    routine->flags.exclude(pi_has_stack_allocs);
    EXPECT_EQ(lines([&] { cg->copy_value_open_array_to_stack(&list, array, high, c.element, NR_EBX); }), c.text);
    EXPECT_TRUE(routine->flags.contains(pi_has_stack_allocs));
  }
}

// Routines built from the generator's calls, assembled by as --32 and
// linked statically with a C harness compiled by clang for i386, then run:
// the harness's exit status (0: all agreed).
class X86Native : public X86Frames {
 protected:
  void SetUp() override {
    X86Frames::SetUp();
    if (std::system("command -v as >/dev/null 2>&1 && command -v ld >/dev/null 2>&1 && "
                    "command -v clang-14 >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "as, ld or clang-14 missing";
  }
  // The list so far as the global routine `name`; the list is emptied and
  // the routine's state reset for the next one.
  void finish_routine(const char* name) {
    assembler_ += std::string("\t.globl\t") + name + "\n" + name + ":\n" + lines_of_list(list);
    // The calling convention and the hidden-result answer are not reset here; a test that builds
    // several routines sets them itself.
    routine->flags = tprocinfoflags();
    routine->final_local_size = 0;
  }
  // Gives the exit status of the harness. -1, -2 and -3 stand for a failure of as, clang or ld,
  // and 1000 and above for a program that did not exit normally.
  int run_with_harness(const std::string& c_source) {
    const std::string d = dir_;
    {
      // Both streams are closed at the end of this block, so the files are complete when the tools
      // open them.
      std::ofstream assembler(d + "routines.s");
      assembler << "\t.text\n" << assembler_ << "\t.section\t.note.GNU-stack,\"\",@progbits\n";
      std::ofstream c(d + "harness.c");
      c << c_source;
    }
    if (std::system(("as --32 -o " + d + "routines.o " + d + "routines.s").c_str()) != 0) return -1;
    if (std::system(("clang-14 --target=i386-linux-gnu -ffreestanding -fno-pic -O2 -fomit-frame-pointer -c -o " + d +
                     "harness.o " + d + "harness.c")
                        .c_str()) != 0)
      return -2;
    if (std::system(("ld -m elf_i386 -static -o " + d + "run " + d + "harness.o " + d + "routines.o").c_str()) != 0)
      return -3;
    const int status = std::system((d + "run").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
  }
  // esi and edi belong to the C caller: kept in two locals of an ebp frame.
  void save_esi_edi() {
    // The two slots are the 8 bytes of locals, so the routine must have been entered with at least
    // that many.
    cg->store_register_to_reference(&list, OS_32, OS_32, NR_ESI, x86_reference(NR_EBP, 0, 0, -4));
    cg->store_register_to_reference(&list, OS_32, OS_32, NR_EDI, x86_reference(NR_EBP, 0, 0, -8));
  }
  void restore_esi_edi() {
    // The slots are addressed from ebp, which makes them reachable even after an open array copy
    // has moved esp.
    cg->load_reference_to_register(&list, OS_32, OS_32, x86_reference(NR_EBP, 0, 0, -4), NR_ESI);
    cg->load_reference_to_register(&list, OS_32, OS_32, x86_reference(NR_EBP, 0, 0, -8), NR_EDI);
  }
  // The saved ebp and the return address take 8 bytes, so the first parameter is at offset 8 and
  // the next at 12.
  static treference parameter(std::int32_t offset) { return x86_reference(NR_EBP, 0, 0, offset); }

  // The C start-up: exits with `code` (the harness's own failures).
  static constexpr const char* exit_with =
      "static __attribute__((noreturn)) void leave_with(int code) {\n"
      "  __asm__ volatile(\"int $0x80\" : : \"a\"(1), \"b\"(code));\n"
      "  for (;;) {}\n"
      "}\n";

  std::string assembler_;
};

// An i386 Linux call needs esp on a 16-byte boundary.  The routine copies a
// value open array of 1, 2 and 3 dwords below esp and then calls C, which
// reports where esp stood at the call.
TEST_F(X86Native, CallsAfterOpenArrayCopiesFindEspAligned) {
  // The flag has to be set before the entry code runs, which uses it to align the frame for calls.
  // Here 8 bytes of locals plus 8 already make 16.
  routine->flags.include(pi_do_call);
  cg->emit_routine_entry(&list, 8, false);
  save_esi_edi();
  // (high: longint; data: pointer).
  cg->load_reference_to_register(&list, OS_32, OS_32, parameter(12), NR_EAX);
  tlocation high;
  clear_reference_location(high, LOC_REFERENCE, OS_32, 4, tvolatilityset());
  high.reference = parameter(8);
  // The copies take 4, 8 and 12 bytes. Without the rounding in the copy, esp would be off the
  // 16-byte boundary at the call in all three cases. The address of the copy goes to edx and is
  // not used further.
  cg->copy_value_open_array_to_stack(&list, x86_reference(NR_EAX), high, 4, NR_EDX);
  cg->call_routine_by_name(&list, "c_esp_mod16", false);
  restore_esi_edi();
  // The exit code restores esp from ebp, which also drops the copied array whatever its size.
  cg->emit_routine_exit(&list, 0, false);
  finish_routine("qxc_copy_and_call");
  // The frame address is where C saved ebp; the return address lies above it, so adding 8 gives
  // esp as it was before the call. The three remainders become hex digits of one code, 0 when all
  // are aligned. Another code is mapped to 1 to 250, which fits an exit status and cannot be
  // mistaken for success.
  EXPECT_EQ(run_with_harness(std::string(exit_with) +
                             "extern unsigned qxc_copy_and_call(int high, const int* data);\n"
                             "__attribute__((noinline)) unsigned c_esp_mod16(void) {\n"
                             "  return ((unsigned)__builtin_frame_address(0) + 8) & 15;\n"
                             "}\n"
                             "static const int data[3] = {1, 2, 3};\n"
                             "__attribute__((force_align_arg_pointer, noreturn)) void _start(void) {\n"
                             "  unsigned code = 0;\n"
                             "  for (int high = 0; high < 3; ++high) code = code * 16 + qxc_copy_and_call(high, data);\n"
                             "  leave_with(code == 0 ? 0 : 1 + code % 250);\n"
                             "}\n"),
            0)
      << assembler_;
}

// A stdcall routine removes its parameters, a cdecl routine returning a
// record through a hidden address removes that address (the C caller
// relies on both), and a routine passes C its arguments in the outgoing
// area: C's esp is the same before and after a hundred rounds.
TEST_F(X86Native, RoutinesAgreeWithCOnReturnsAndParameters) {
  // stdcall (a, b: longint): longint = a - b.
  def->calling_convention = pocall_stdcall;
  cg->emit_routine_entry(&list, 0, false);
  // a is at offset 8 and b at 12. The exit call is told of 8 bytes of parameters, which stdcall
  // makes the routine remove.
  cg->load_reference_to_register(&list, OS_32, OS_32, parameter(8), NR_EAX);
  cg->operation_reference_register(&list, OP_SUB, OS_32, parameter(12), NR_EAX);
  cg->emit_routine_exit(&list, 8, false);
  finish_routine("qxc_stdcall_sub");
  // cdecl (a: longint): record x, y: longint end = (a, 2a), the record's
  // address in the first slot.
  def->calling_convention = pocall_cdecl;
  // The hidden result makes the exit code remove the 4-byte address, though the parameter size
  // passed to it is 0. The int parameter itself stays for the C caller to remove.
  manager->hidden_result = true;
  def->result_def = def;
  cg->emit_routine_entry(&list, 0, false);
  // The address of the record comes first, which moves a to offset 12. It stays in eax to the end,
  // where the C caller expects it back.
  cg->load_reference_to_register(&list, OS_32, OS_32, parameter(8), NR_EAX);
  cg->load_reference_to_register(&list, OS_32, OS_32, parameter(12), NR_ECX);
  cg->store_register_to_reference(&list, OS_32, OS_32, NR_ECX, x86_reference(NR_EAX));
  // x must be stored before this line, since the addition doubles ecx in place to make y.
  cg->operation_register_register(&list, OP_ADD, OS_32, NR_ECX, NR_ECX);
  cg->store_register_to_reference(&list, OS_32, OS_32, NR_ECX, x86_reference(NR_EAX, 0, 0, 4));
  cg->emit_routine_exit(&list, 0, false);
  finish_routine("qxc_record");
  // cdecl (a: longint): longint = c_mul(a, 3) + 1, the arguments stored
  // into the outgoing area at esp.
  manager->hidden_result = false;
  routine->flags.include(pi_do_call);
  // The 8 bytes of locals serve as the outgoing area: esp is 8 below ebp, and the two arguments go
  // to esp and esp + 4. With 16-byte alignment they are stored there and not pushed.
  cg->emit_routine_entry(&list, 8, false);
  TCGPara first;
  stack_parameter(first, OS_32, 4, 4);
  TCGPara second;
  stack_parameter(second, OS_32, 4, 4);
  // stack_parameter places each parameter at esp + 0, so the second one is moved up past the
  // first.
  second.first_part->reference.offset = 4;
  cg->load_reference_to_register(&list, OS_32, OS_32, parameter(8), NR_EAX);
  cg->load_register_to_parameter(&list, OS_32, NR_EAX, first);
  cg->load_constant_to_parameter(&list, OS_32, 3, second);
  cg->call_routine_by_name(&list, "c_mul", false);
  // C returns the product in eax, where this routine also leaves its own result.
  cg->operation_constant_register(&list, OP_ADD, OS_32, 1, NR_EAX);
  cg->emit_routine_exit(&list, 0, false);
  finish_routine("qxc_calls_c");
  // Each kind of failure has its own bit, so a status of 5 means that the stdcall routine and the
  // call into C both went wrong. Comparing esp before and after the hundred rounds catches a
  // routine that removes too much or too little, even if its results are right.
  EXPECT_EQ(run_with_harness(std::string(exit_with) +
                             "typedef struct { int x, y; } pair;\n"
                             "extern int __attribute__((stdcall)) qxc_stdcall_sub(int a, int b);\n"
                             "extern pair qxc_record(int a);\n"
                             "extern int qxc_calls_c(int a);\n"
                             "__attribute__((noinline)) int c_mul(int a, int b) { return a * b; }\n"
                             "__attribute__((force_align_arg_pointer, noreturn)) void _start(void) {\n"
                             "  unsigned before, after;\n"
                             "  int fails = 0;\n"
                             "  __asm__ volatile(\"movl %%esp,%0\" : \"=r\"(before));\n"
                             "  for (volatile int i = -50; i < 50; ++i) {\n"
                             "    if (qxc_stdcall_sub(i, 7) != i - 7) fails |= 1;\n"
                             "    pair p = qxc_record(i);\n"
                             "    if (p.x != i || p.y != 2 * i) fails |= 2;\n"
                             "    if (qxc_calls_c(i) != 3 * i + 1) fails |= 4;\n"
                             "  }\n"
                             "  __asm__ volatile(\"movl %%esp,%0\" : \"=r\"(after));\n"
                             "  if (before != after) fails |= 8;\n"
                             "  leave_with(fails);\n"
                             "}\n"),
            0)
      << assembler_;
}
}  // namespace
}  // namespace qxc

#endif
