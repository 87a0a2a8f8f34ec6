// Tests of the i386 type-aware code generator: stack temporaries pushed and
// popped where parameters are pushed, the GOT register in ebx for external
// calls from position-independent code outside Darwin, jumps to named
// routines and an unassigned floating-point result.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <string>

#include "codegen/parabase.h"
#include "cpu/x86/hlcgcpu.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "x86_pair_fixture.h"

namespace qxc {
namespace {

using qxc_test::x86_reference;

// The calls' result locations are not these tests' business.
class thlcgcpu_test_generator : public thlcgcpu {
  QXC_CLASS(thlcgcpu_test_generator, thlcgcpu)

  void call_result_location(tabstractprocdef*, tdef*, TCGPara&) override {}
};

class X86TypeAwareGenerator : public qxc_test::X86PairFixture {
 protected:
  void SetUp() override {
    X86PairFixture::SetUp();
    saved_system_ = target_system;
    hlcg = create<thlcgcpu_test_generator>();
  }
  void TearDown() override {
    free_object(hlcg);
    target_system = saved_system_;
    X86PairFixture::TearDown();
  }
  void parameters_pushed(bool pushed) { target_system.stack_alignment = pushed ? 4 : 16; }

  thlcgcpu* hlcg = nullptr;

 private:
  tsysteminfo saved_system_;
};

TEST_F(X86TypeAwareGenerator, StackTemporariesArePushedAndPoppedWhereParametersArePushed) {
  const treference temp = x86_reference(NR_ESP, 0, 0, 8);
  parameters_pushed(true);
  EXPECT_EQ(listing([&] {
              hlcg->store_register_to_stack_temp(&list, s32, s32, NR_ECX, temp);
              hlcg->store_constant_to_stack_temp(&list, s32, 7, temp);
              hlcg->load_stack_temp_to_register(&list, s32, s32, temp, NR_EDX);
              hlcg->discard_stack_temp(&list, temp);
            }),
            "\tpushl\t%ecx\n\tpushl\t$7\n\tpopl\t%edx\n\tpopl\t%eax\n");
  parameters_pushed(false);
  EXPECT_EQ(listing([&] {
              hlcg->store_register_to_stack_temp(&list, s32, s32, NR_ECX, temp);
              hlcg->discard_stack_temp(&list, temp);
            }),
            "\tmovl\t%ecx,8(%esp)\n")
      << "with a fixed outgoing area the temporary is memory";
}

TEST_F(X86TypeAwareGenerator, ExternalCallsFromPicCodeGetTheGotInEbxOutsideDarwin) {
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
    EXPECT_EQ(text.find("\tmovl\t%esi,%ebx\n") == 0, c.got_moved) << c.what << ":\n" << text;
    EXPECT_NE(text.find("call"), std::string::npos) << c.what << ":\n" << text;
  }
  free_object(external);
  free_object(local);
}

TEST_F(X86TypeAwareGenerator, JumpsToNamedRoutinesAndUnassignedFloatResults) {
  EXPECT_EQ(listing([&] { hlcg->jump_to_symbol(&list, "TARGET"); }), "\tjmp\tTARGET\n");
  current_settings.module_switches.include(cs_create_pic);
  EXPECT_EQ(listing([&] { hlcg->jump_to_symbol(&list, "TARGET"); }), "\tjmp\tTARGET@PLT\n");
  TCGPara in_fpu;
  in_fpu.append_part()->loc = LOC_FPUREGISTER;
  EXPECT_EQ(listing([&] { hlcg->result_never_assigned_hook(&list, nullptr, nullptr, in_fpu); }), "\tfldz\n");
  TCGPara in_register;
  in_register.append_part()->loc = LOC_REGISTER;
  EXPECT_EQ(listing([&] { hlcg->result_never_assigned_hook(&list, nullptr, nullptr, in_register); }), "");
}

}  // namespace
}  // namespace qxc

#endif
