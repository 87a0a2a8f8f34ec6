// Tests of the system-call conventions: lookup by keyword, the default of
// each target and the guard on the default convention.
#include <gtest/gtest.h>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "parser/syscallconv.h"
#include "scanner/tokens.h"

using namespace qxc;

namespace {

class SyscallConv : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_comphook_state();
    reset_messageout_state();
    init_messages();
    create_keyword_index();
    reset_syscallconv_state();
    saved_target_ = target_system.system;
  }
  void TearDown() override {
    target_system.system = saved_target_;
    reset_syscallconv_state();
    reset_messageout_state();
    reset_comphook_state();
  }
  tsystem saved_target_ = system_none;
};

TEST_F(SyscallConv, LookupByName) {
  EXPECT_EQ(find_syscall_convention_by_name("LEGACY"), &syscall_conventions[1]);
  EXPECT_EQ(find_syscall_convention_by_name("BASEREG"), &syscall_conventions[9]);
  EXPECT_EQ(find_syscall_convention_by_name("SYSV_ABI_CDECL"), nullptr);
  EXPECT_EQ(find_syscall_convention_by_name(""), nullptr);
  EXPECT_EQ(find_syscall_convention_by_token(NOTOKEN), &syscall_conventions[0]);
}

TEST_F(SyscallConv, DefaultComesFromTheTargetUntilSet) {
  target_system.system = system_powerpc_MorphOS;
  EXPECT_EQ(get_default_syscall_convention(), syscall_conventions[1].option);  // legacy
  set_default_syscall_convention(syscall_conventions[4].option);
  EXPECT_EQ(get_default_syscall_convention(), syscall_conventions[4].option);
  reset_syscallconv_state();
  target_system.system = system_i386_aros;
  EXPECT_EQ(get_default_syscall_convention(), find_syscall_convention_by_name("BASELAST")->option);
}

TEST_F(SyscallConv, InternalErrors) {
  internal_error_hook = [](std::int32_t) { return false; };
  target_system.system = system_x86_64_linux;
  EXPECT_THROW(get_default_syscall_convention(), ECompilerAbort);
  EXPECT_THROW(set_default_syscall_convention(po_none), ECompilerAbort);
}

}  // namespace
