// Shared set-up of the code-generator tests: catching internal errors, a
// current assembler data with a fixed label prefix, and the item classes of
// the deliverable's processor.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgbase.h"
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/systems.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aasmcpu.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/aasmcpu.h"
#elif defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/aasmcpu.h"
#endif

namespace qxc_test {

// A flag condition and an instruction condition of the build's processor
// told apart by a small number, for the processor-independent tests (the
// test machine compares flag conditions as numbers).
#if defined(QXC_CPU_POWERPC64)
inline qxc::TResFlags numbered_flags(int n) { return {1, static_cast<qxc::powerpc64::TResFlagsEnum>(n)}; }
inline int flags_number(const qxc::TResFlags& flags) { return flags.flag; }
inline qxc::TAsmCond numbered_condition(int n) {
  qxc::TAsmCond c = qxc::powerpc64::no_condition;
  c.cond = static_cast<qxc::powerpc64::TAsmCondFlag>(n);
  return c;
}
#else
inline qxc::TResFlags numbered_flags(int n) { return static_cast<qxc::TResFlags>(n); }
inline int flags_number(const qxc::TResFlags& flags) { return static_cast<int>(flags); }
inline qxc::TAsmCond numbered_condition(int n) { return static_cast<qxc::TAsmCond>(n); }
#endif

// The code of the internal error that `f` reports (also one that clean-up
// stopped), or 0 when there is none.
template <class F>
std::int32_t internal_error_of(F f) {
  static std::int32_t code;
  code = 0;
  qxc::tinternalerrorfunction saved_hook = qxc::internal_error_hook;
  std::int32_t saved_errors = qxc::compiler_status.error_count;
  qxc::internal_error_hook = [](std::int32_t c) {
    code = c;
    return true;
  };
  try {
    f();
  } catch (const qxc::ECompilerAbort&) {
  }
  qxc::internal_error_hook = saved_hook;
  qxc::compiler_status.error_count = saved_errors;
  // A fault that clean-up stopped ends with the case.
  qxc::fault_in_clean_up = false;
  return code;
}

// A current assembler data for module "MYUNIT" on an assembler whose label
// prefix is ".L".
class AsmDataFixture : public testing::Test {
 protected:
  void SetUp() override {
    qxc::cgbase_initialisation();
    saved_assembler = qxc::target_assembler;
    saved_system = qxc::target_system;
    qxc::target_assembler.label_prefix = ".L";
    data = qxc::create<qxc::TAsmData>(&module_name);
    qxc::current_asmdata = data;
  }
  void TearDown() override {
    qxc::current_asmdata = nullptr;
    qxc::free_object(data);
    qxc::target_assembler = saved_assembler;
    qxc::target_system = saved_system;
  }

  qxc::shortstring module_name{"MYUNIT"};
  qxc::TAsmData* data = nullptr;
  qxc::tasminfo saved_assembler{};
  qxc::tsysteminfo saved_system{};
};

}  // namespace qxc_test
