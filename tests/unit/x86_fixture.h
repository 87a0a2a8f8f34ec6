// The x86 tests' kit (i386 build): register helpers, references, the AT&T
// text of instructions through the real writer, and one instance of every
// template of the instruction table (registers, a base+index+displacement
// reference, immediates at their bounds), which the tests against the host
// assembler print and assemble.
//
// (i386 build) register and reference helpers, `X86WriterFixture` (the AT&T
// writer's lines of instructions for a description of the registry) and
// `x86_template_instances`, one instance of every template of the instruction
// table (registers of its classes, the reference 8(%ebx,%esi,4), immediates
// at their bounds, jump targets at the label after the instance), with a
// second instance holding a register for a register-or-memory operand
// (immediates of a template's byte and word code steps at their bounds);
// `x86_templates_as_test.cpp` prints them, assembles them with `as --32` and
// compares objdump's disassembly, the templates as refuses being rows with
// their reason, then assembles the same instances with the internal assembler
// and compares `objdump -dr` of both objects instance by instance, and does
// the same for references to symbols (the relocation types as writes
// otherwise being rows).
#pragma once

#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"

namespace qxc_test {

// Registers by size and super-register number (eax 0 ... esp 7).
constexpr qxc::TRegister x86_reg32(int n) {
  return qxc::make_register(qxc::R_INTREGISTER, static_cast<qxc::TSuperRegister>(n), qxc::R_SUBD);
}
constexpr qxc::TRegister x86_reg16(int n) {
  return qxc::make_register(qxc::R_INTREGISTER, static_cast<qxc::TSuperRegister>(n), qxc::R_SUBW);
}
constexpr qxc::TRegister x86_reg8(int n) {
  return qxc::make_register(qxc::R_INTREGISTER, static_cast<qxc::TSuperRegister>(n), qxc::R_SUBL);
}
constexpr qxc::TRegister x86_xmm(int n) {
  return qxc::make_register(qxc::R_MMREGISTER, static_cast<qxc::TSuperRegister>(n), qxc::R_SUBMMX);
}
constexpr qxc::TRegister x86_ymm(int n) {
  return qxc::make_register(qxc::R_MMREGISTER, static_cast<qxc::TSuperRegister>(n), qxc::R_SUBMMY);
}
constexpr qxc::TRegister x86_st(int n) {
  return qxc::make_register(qxc::R_FPUREGISTER, static_cast<qxc::TSuperRegister>(n), qxc::R_SUBNONE);
}
constexpr qxc::TRegister x86_mm(int n) {
  return qxc::make_register(qxc::R_MMXREGISTER, static_cast<qxc::TSuperRegister>(n), qxc::R_SUBNONE);
}

// A cleared reference with base, index, scale and offset.
qxc::treference x86_reference(qxc::TRegister base, qxc::TRegister index = 0, std::uint8_t scale = 0,
                              std::int32_t offset = 0);

// The writer's text of instructions (freed afterwards) for a description
// of the registry's kind: "AS", "AS-DARWIN", "AS-SOL" ...
class X86WriterFixture : public AsmDataFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string lines_of(std::initializer_list<qxc::taicpu*> instructions, const qxc::tasminfo& description);
  std::string lines_of(std::initializer_list<qxc::taicpu*> instructions);
  std::string line_of(qxc::taicpu* instruction) { return lines_of({instruction}); }
  // The lines of the list's instructions; the list is emptied.
  std::string lines_of_list(qxc::TAsmList& list);

  std::string dir_;
};

// One instance of a template: the template's number and the instruction
// (owned by the caller).  `rm_as_register` tells the second instance of a
// template with a register-or-memory operand, which has a register there.
struct x86templateinstance {
  int template_index;
  qxc::taicpu* instruction;
  bool rm_as_register;
};

// Why a template has no instance for the 32-bit host assembler, or
// nullptr when it has one.
const char* x86_template_without_instance(int template_index);

// The instances of every template that has them: one with memory for its
// register-or-memory operand, and for such templates a second one with a
// register.  The target of a jump or call is the symbol `label_after` gives
// for the instance's number in the list, which the text defines after it.
std::vector<x86templateinstance> x86_template_instances(
    const std::function<qxc::TAsmSymbol*(int)>& label_after);

}  // namespace qxc_test

#endif
