// The PowerPC assembler-text writers: GNU syntax for ELF targets (with the
// ELFv2 ABI version and the register aliases), the Apple variant for Darwin,
// the AIX variant for XCOFF, their instruction writer, and the registration
// of the six assembler descriptions.
//
// `TPPCInstrWriter` (operands, references with `@l` ... `@highesta` or the
// Darwin `lo16`/`hi16`/`ha16`, branch mnemonics built from the condition and
// the branch mode, the traps `tw` and `twi` as plain instructions, Boolean
// operands as 1 and 0), `TPPCGNUAssembler` (ELF: `.abiversion 2` under ELFv2
// and the `.set` aliases of r0-r31 and f0-f31; `$ARCH` as "-a64"),
// `TPPCAppleGNUAssembler` (`$ARCH` as "ppc64"), `TPPCAIXAssembler` (csects
// aligned to the largest alignment their items ask, found by a survey before
// writing, the CR aliases, the TOC and the text position), the six
// descriptions "AS", "AS-LEGACY", "AS-DARWIN", "AS-AIX", "GAS" and "CLANG",
// registered by `agppcgas_initialisation`.
#pragma once

#include <array>
#include <string>

#include "codegen/aasmtai.h"
#include "output/aggas.h"

namespace qxc::powerpc64 {

class taicpu;  // cpu/powerpc64/aasmcpu.h

// Spells one PowerPC instruction: the mnemonic (for branches built from the
// condition) and the operands.
class TPPCInstrWriter : public TCPUInstrWriter {
  QXC_CLASS(TPPCInstrWriter, TCPUInstrWriter)

  using TCPUInstrWriter::TCPUInstrWriter;
  void emit_instruction_text(tai_cpu_abstract* instruction) override;

  // A memory operand: displacement(base), base,index, or a symbol with its
  // relocation suffix (ELF, AIX) or operator (Darwin).
  std::string reference_text(const treference& ref) const;
  std::string operand_text(const toper& operand) const;
  // The target of a branch: a register, a constant or symbol+offset.
  std::string jump_operand_text(const toper* operand) const;
  // "ctr"/"lr" by the target register, then "l" and "a" by the link and
  // absolute forms.
  static std::string branch_mode_suffix(TAsmOp op);
  // The mnemonic part of a conditional branch: plain, by BO and BI, or as
  // the extended mnemonic of a simple condition with its field or bit.
  std::string branch_mnemonic_text(TAsmOp op, const TAsmCond& condition) const;

 private:
  std::string symbol_text(const TAsmSymbol* symbol) const;
};

// What the ELF and Darwin writers share (instantiated for their two bases
// in agppcgas.cpp): the instruction writer, ".abiversion 2" under ELFv2 and
// the register aliases r0 .. r31 and f0 .. f31 at the start, and the
// architecture option in place of $ARCH.
template <class Base>
class tppcwriter : public Base {
 public:
  using Base::Base;
  void after_construction() override;
  std::string build_command_line() override;
  void write_start_of_file() override;

 protected:
  virtual const char* architecture_option() const = 0;
};

class TPPCGNUAssembler : public tppcwriter<TGNUAssembler> {
  QXC_CLASS(TPPCGNUAssembler, TGNUAssembler)

  using tppcwriter<TGNUAssembler>::tppcwriter;

 protected:
  const char* architecture_option() const override { return "-a64"; }
};

class TPPCAppleGNUAssembler : public tppcwriter<TAppleGNUAssembler> {
  QXC_CLASS(TPPCAppleGNUAssembler, TAppleGNUAssembler)

  using tppcwriter<TAppleGNUAssembler>::tppcwriter;

 protected:
  const char* architecture_option() const override { return "ppc64"; }
};

// The AIX writer: csects in place of sections, each csect aligned to the
// largest alignment any of its items asks.
class TPPCAIXAssembler : public TPPCGNUAssembler {
  QXC_CLASS(TPPCAIXAssembler, TPPCGNUAssembler)

  using TPPCGNUAssembler::TPPCGNUAssembler;
  // Every recorded alignment starts at 8.
  void after_construction() override;

  // The alignment survey of every list, then the file.
  void write_assembler_file() override;
  // The csect of a section type; internal error 2011122601 for a type
  // without one.
  shortstring compose_section_name(TAsmSectiontype type, const shortstring& name, TAsmSectionOrder order) override;
  // With the largest alignment recorded for the type.
  void write_section_directive(TAsmSectiontype type, const shortstring& name, TAsmSectionOrder order,
                               std::int32_t alignment, TSectionFlags flags, TSectionProgbits progbits) override;
  // The GNU start, the CR field aliases, the four csects and the TOC.
  void write_start_of_file() override;
  void write_end_of_file() override;
  void emit_directive_keyword(TAsmDirective kind) override;

  // The largest alignment seen per section type (8 at the start).
  std::array<std::int32_t, TAsmSectiontype_count> max_alignment{};

 private:
  void survey_alignments();
};

extern const TAssembler_class TPPCGNUAssembler_record;
extern const TAssembler_class TPPCAppleGNUAssembler_record;
extern const TAssembler_class TPPCAIXAssembler_record;

// The six descriptions: "AS", "AS-LEGACY", "AS-DARWIN", "AS-AIX", "GAS" and
// "CLANG".
extern const tasminfo ppc_gas_assembler_info;
extern const tasminfo ppc_gas_legacy_assembler_info;
extern const tasminfo ppc_darwin_assembler_info;
extern const tasminfo ppc_xcoff_assembler_info;
extern const tasminfo ppc_gas_xcoff_assembler_info;
extern const tasminfo ppc_clang_darwin_assembler_info;

// Registers the six descriptions with their writers.
void agppcgas_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::agppcgas_initialisation;
}  // namespace qxc
