// Assembler lists of the i386 peephole optimiser written as text: a list is
// built from AT&T-style lines, optimised, and written back the same way, so
// that a rule's case reads as its list in and its list out.
#pragma once

#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <map>
#include <string>

#include "codegen/procinfo.h"
#include "codegen_fixture.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/globals.h"
#include "symbols/symdef.h"

namespace qxc_test {

// The notation, items separated by "; ":
//   "movl %eax,%ebx", "addl $4,%esp", "movl 8(%ebp),%eax", "leal (,%eax,4),%edx",
//   "movl %fs:(%eax),%edx", "jne L3", "jmp L3", "call f", "ret $8", "fldl 8(%ebp)",
//   "faddp %st,%st(1)", "cmove %edx,%eax"  instructions (a name that is no
//       register or label stands for a global symbol; "$f" its address)
//   "L3:"                   the jump label 3
//   "align"                 a code alignment
//   "alloc %eax", "dealloc %eax"  allocation notes ("alloc %flags" the flags)
//   "asm{", "}asm"          inline assembler block markers
//   "comment"               a comment
// The written list uses the same notation; the notes are left out of it
// unless `with_notes` is set.
class X86PeepholeFixture : public AsmDataFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  qxc::TAsmLabel* label(int number);
  void fresh_labels();
  qxc::TAsmSymbol* symbol(const std::string& name);
  void build(const std::string& text);
  std::string written(bool with_notes = false) const;
  // The list of the text after the installed optimiser ran over it.
  std::string optimised(const std::string& text, bool with_notes = false);
  std::string item_text(const qxc::tai* item) const;
  // The reference count of a label of the notation.
  std::int32_t references_of(int number) { return label(number)->get_reference_count(); }

  qxc::TAsmList list;
  qxc::tsettings saved_settings{};
  qxc::tprocinfo* saved_procinfo = nullptr;
  qxc::tprocinfo* routine = nullptr;
  qxc::tprocdef* def = nullptr;
  std::map<int, qxc::TAsmLabel*> labels;
  std::map<std::string, qxc::TAsmSymbol*> symbols;
  int label_base = 0;
};

}  // namespace qxc_test

#endif
