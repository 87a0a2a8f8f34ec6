// The AArch64 assembler-text writers: GNU syntax for Linux and Android (as)
// and for the Darwin family (clang), their instruction writer, and the
// registration of both assembler descriptions.
//
// The AArch64 text writers `TAArch64Assembler` (GNU `as`, Linux and Android)
// and `TAArch64AppleAssembler` (`clang`, the Darwin family), their
// instruction writer `TAArch64InstrWriter` (operands, references with the ELF
// or Apple relocation operators), the descriptions "AS" and "CLANG",
// registered by `agcpugas_initialisation`.
#pragma once

#include <string>

#include "output/aggas.h"

namespace qxc {

struct treference;
class taicpu;  // cpu/aarch64/aasmcpu.h

// Spells one AArch64 instruction: mnemonic, postfix, condition and operands.
class TAArch64InstrWriter : public TCPUInstrWriter {
  QXC_CLASS(TAArch64InstrWriter, TCPUInstrWriter)

  using TCPUInstrWriter::TCPUInstrWriter;
  void emit_instruction_text(tai_cpu_abstract* instruction) override;
};

// The operand texts of the instruction writer, for the Darwin spelling of
// the relocation operators or the ELF one.
std::string aarch64_reference_text(const treference& ref, bool apple);
std::string aarch64_operand_text(const taicpu& instruction, int n, bool apple);

class TAArch64Assembler : public TGNUAssembler {
  QXC_CLASS(TAArch64Assembler, TGNUAssembler)

  TAArch64Assembler(const tasminfo& description, bool smart);
  TAArch64Assembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file, bool owns_output,
                    bool smart);
};

class TAArch64AppleAssembler : public TAppleGNUAssembler {
  QXC_CLASS(TAArch64AppleAssembler, TAppleGNUAssembler)

  TAArch64AppleAssembler(const tasminfo& description, bool smart);
  TAArch64AppleAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file,
                         bool owns_output, bool smart);
};

extern const TAssembler_class TAArch64Assembler_record;
extern const TAssembler_class TAArch64AppleAssembler_record;

// The two descriptions, "AS" for Linux and Android and "CLANG" for the
// Darwin family.
extern const tasminfo aarch64_gas_assembler_info;
extern const tasminfo aarch64_clang_assembler_info;

// Registers both descriptions with their writers.
void agcpugas_initialisation();

}  // namespace qxc
