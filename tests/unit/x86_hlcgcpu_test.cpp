// Tests of the i386 type-aware code generator: stack temporaries pushed and
// popped where parameters are pushed, the GOT register in ebx for external
// calls from position-independent code outside Darwin, jumps to named
// routines, an unassigned floating-point result, and floating-point and
// memory values passed into parameters.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <string>

#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "cpu/x86/hlcgcpu.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "codegen_fixture.h"
#include "x86_pair_fixture.h"

namespace qxc {
namespace {

using qxc_test::x86_reference;

// The calls' result locations are not these tests' business.
class thlcgcpu_test_generator : public thlcgcpu {
  QXC_CLASS(thlcgcpu_test_generator, thlcgcpu)

  void call_result_location(tabstractprocdef*, tdef*, TCGPara&) override {}
};

// Runs the type-aware generator on single operations and compares the AT&T text that the listing
// helper returns. Each test picks its calling style through the target's stack alignment and
// changes global target and module settings before it emits code. The target description is saved
// after the base fixture has set it up and is put back before the base is torn down, so tests may
// alter it freely. Values are described by hand as locations and parameter parts, with no real
// routine being compiled.
class X86TypeAwareGenerator : public qxc_test::X86PairFixture {
 protected:
  void SetUp() override {
    X86PairFixture::SetUp();
    saved_system_ = target_system;
    hlcg = create<thlcgcpu_test_generator>();
  }
  // Undoes the setup in reverse: the generator goes first, then the target description returns to
  // what the base fixture left, and only then does the base clean up.
  void TearDown() override {
    free_object(hlcg);
    target_system = saved_system_;
    X86PairFixture::TearDown();
  }
  // The alignment is the switch between the two styles: at 4 the generator pushes parameters, at
  // 16 it writes them into a fixed outgoing area.
  void parameters_pushed(bool pushed) { target_system.stack_alignment = pushed ? 4 : 16; }

  thlcgcpu* hlcg = nullptr;

 private:
  tsysteminfo saved_system_;
};

TEST_F(X86TypeAwareGenerator, StackTemporariesArePushedAndPoppedWhereParametersArePushed) {
  // The offset of 8 appears only in the fixed-area text. When parameters are pushed, the stack top
  // itself serves as the temporary and the reference is not used as an address.
  const treference temp = x86_reference(NR_ESP, 0, 0, 8);
  parameters_pushed(true);
  // Two pushes are matched by two pops. The load pops the 7, pushed last, into edx, and the
  // discard then drops the value of ecx into eax, so esp ends where it began.
  EXPECT_EQ(listing([&] {
              hlcg->store_register_to_stack_temp(&list, s32, s32, NR_ECX, temp);
              hlcg->store_constant_to_stack_temp(&list, s32, 7, temp);
              hlcg->load_stack_temp_to_register(&list, s32, s32, temp, NR_EDX);
              hlcg->discard_stack_temp(&list, temp);
            }),
            "\tpushl\t%ecx\n\tpushl\t$7\n\tpopl\t%edx\n\tpopl\t%eax\n");
  parameters_pushed(false);
  // Discarding emits nothing here, because storing into the fixed area did not move esp.
  EXPECT_EQ(listing([&] {
              hlcg->store_register_to_stack_temp(&list, s32, s32, NR_ECX, temp);
              hlcg->discard_stack_temp(&list, temp);
            }),
            "\tmovl\t%ecx,8(%esp)\n")
      << "with a fixed outgoing area the temporary is memory";
}

TEST_F(X86TypeAwareGenerator, ExternalCallsFromPicCodeGetTheGotInEbxOutsideDarwin) {
  // All three cases share these settings and the GOT address in esi. On i386 ELF targets a call
  // through the PLT expects that address in ebx, hence the move under test.
  current_settings.module_switches.include(cs_create_pic);
  target_system.flags.include(tf_pic_uses_got);
  routine->got_register = NR_ESI;
  tprocdef* external = create<tprocdef>(1, false);
  external->routine_options.include(po_external);
  tprocdef* local = create<tprocdef>(1, false);
  TCGPara result;
  struct tcase {
    const char* what;
    tsystem system;
    tprocdef* pd;
    bool got_moved;
  };
  const tcase cases[] = {{"external on Linux", system_i386_linux, external, true},
                         {"own routine on Linux", system_i386_linux, local, false},
                         {"external on Darwin", system_i386_darwin, external, false}};
  for (const tcase& c : cases) {
    target_system.system = c.system;
    const std::string text = listing([&] { hlcg->call_routine_by_name(&list, c.pd, "F", {}, nullptr, false, result); });
    // Comparing with 0 demands that the move is the very first line, ahead of the call. A missing
    // move gives npos, which also counts as not moved.
    EXPECT_EQ(text.find("\tmovl\t%esi,%ebx\n") == 0, c.got_moved) << c.what << ":\n" << text;
    EXPECT_NE(text.find("call"), std::string::npos) << c.what << ":\n" << text;
  }
  free_object(external);
  free_object(local);
}

TEST_F(X86TypeAwareGenerator, JumpsToNamedRoutinesAndUnassignedFloatResults) {
  EXPECT_EQ(listing([&] { hlcg->jump_to_symbol(&list, "TARGET"); }), "\tjmp\tTARGET\n");
  // Turned on between two otherwise equal jumps, so the @PLT suffix in the second text comes from
  // this switch alone.
  current_settings.module_switches.include(cs_create_pic);
  EXPECT_EQ(listing([&] { hlcg->jump_to_symbol(&list, "TARGET"); }), "\tjmp\tTARGET@PLT\n");
  TCGPara in_fpu;
  in_fpu.append_part()->loc = LOC_FPUREGISTER;
  // A caller takes a floating-point result off the x87 stack, so an unassigned one still needs a
  // value there, and fldz supplies zero. An integer register always holds something, so that case
  // below expects no code.
  EXPECT_EQ(listing([&] { hlcg->result_never_assigned_hook(&list, nullptr, nullptr, in_fpu); }), "\tfldz\n");
  TCGPara in_register;
  in_register.append_part()->loc = LOC_REGISTER;
  EXPECT_EQ(listing([&] { hlcg->result_never_assigned_hook(&list, nullptr, nullptr, in_register); }), "");
}

// A double, in the x87 stack or in memory, into a parameter slot at esp + 4:
// with a fixed outgoing area into the slot itself; where parameters are
// pushed, the slot is made by lowering esp first.
TEST_F(X86TypeAwareGenerator, FloatingPointValuesReachTheirParameterSlots) {
  // Describes one 8-byte double in a single part at 4(%esp). The pointer to that part is kept
  // because the end of the test changes its location in place.
  TCGPara para;
  para.size = OS_F64;
  para.alignment = 4;
  para.byte_size = 8;
  TCGParaLocation* part = para.append_part();
  part->size = OS_F64;
  part->loc = LOC_REFERENCE;
  part->reference.base = NR_ESP;
  part->reference.offset = 4;
  tlocation on_stack;
  clear_location(on_stack, LOC_FPUREGISTER, OS_F64);
  on_stack.register_ = NR_ST;
  tlocation in_memory;
  clear_reference_location(in_memory, LOC_REFERENCE, OS_F64, 4, tvolatilityset());
  in_memory.reference = x86_reference(NR_EBP, 0, 0, -8);
  // Used only by the last error check, as a source that is neither on the x87 stack nor in memory.
  tlocation bit_pattern;
  clear_location(bit_pattern, LOC_REGISTER, OS_64);
  struct tcase {
    const char* what;
    bool pushed;
    const tlocation* value;
    const char* text;
  };
  // In the pushed case, lowering esp by 8 makes the slot, so the store goes to (%esp) and the
  // offset 4 plays no part. The memory value is copied as two 4-byte halves through integer
  // registers: -8(%ebp) goes to 4(%esp) and -4(%ebp) to 8(%esp).
  const tcase cases[] = {
      {"x87 value, fixed area", false, &on_stack, "\tfstpl\t4(%esp)\n"},
      {"x87 value, pushed", true, &on_stack, "\tleal\t-8(%esp),%esp\n\tfstpl\t(%esp)\n"},
      {"memory value, fixed area", false, &in_memory,
       "\tmovl\t-8(%ebp),%ireg16d\n\tmovl\t%ireg16d,4(%esp)\n\tmovl\t-4(%ebp),%ireg17d\n"
       "\tmovl\t%ireg17d,8(%esp)\n"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    parameters_pushed(c.pushed);
    // Loads a value into st for the x87 cases to store. The emitted code is then thrown away, so
    // the compared text holds only the parameter passing.
    cg->load_reference_to_fpu_register(&list, OS_F64, OS_F64, in_memory.reference, NR_ST);
    list.free_all_items();
    EXPECT_EQ(listing([&] { hlcg->pass_location_value_to_parameter(&list, s64real_type, *c.value, para, 8); }), c.text);
  }
  // From here on the parameter claims a vector register, which none of the three sources can be
  // passed to. Each kind of source reports its own error number, so the checks also tell which
  // branch was reached. This must follow the loop, whose cases need the memory slot.
  part->loc = LOC_MMREGISTER;
  EXPECT_EQ(qxc_test::internal_error_of(
                [&] { hlcg->pass_location_value_to_parameter(&list, s64real_type, on_stack, para, 8); }),
            2010053003);
  EXPECT_EQ(qxc_test::internal_error_of(
                [&] { hlcg->pass_location_value_to_parameter(&list, s64real_type, in_memory, para, 8); }),
            2010053005);
  EXPECT_EQ(qxc_test::internal_error_of(
                [&] { hlcg->pass_location_value_to_parameter(&list, s64real_type, bit_pattern, para, 8); }),
            2002042430)
      << "a value in integer registers is no floating-point value";
  // Drops whatever the interrupted calls may have left on the list before the fixture is torn
  // down.
  list.free_all_items();
}

}  // namespace
}  // namespace qxc

#endif
