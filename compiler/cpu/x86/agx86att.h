// The x86 writers of GNU assembler text in AT&T syntax: the instruction
// writer that turns one x86 instruction into one line, the ELF, Darwin and
// a.out writer classes, and the registration of the seven assembler
// descriptions the i386 build offers for them.
//
// `Tx86InstrWriter` (one AT&T line per instruction: mnemonic, condition, size
// suffix, operands, references, jump targets; the Solaris and Darwin
// spellings) and the writers `Tx86ATTAssembler` (with `$FORMAT`),
// `Tx86AppleGNUAssembler`, `Tx86AoutGNUAssembler`; `agx86att_initialisation`
// registers the seven descriptions "AS", "GAS", "YASM", "AS-DARWIN", "CLANG",
// "AS_AOUT", "AS-SOL".
#pragma once

#include <string>

#include "output/aggas.h"

namespace qxc {

struct treference;
class taicpu;  // cpu/x86/aasmcpu.h

// Spells one x86 instruction in AT&T syntax.  The Darwin writer sets both
// flags: popcnt without a size suffix, and the 64-bit moves between a
// vector and a general register written as movd.
class Tx86InstrWriter : public TCPUInstrWriter {
  QXC_CLASS(Tx86InstrWriter, TCPUInstrWriter)

  Tx86InstrWriter(TGNUAssembler* owner, bool apple)
      : TCPUInstrWriter(owner), no_popcnt_suffix(apple), movd_for_general_registers(apple) {}
  void emit_instruction_text(tai_cpu_abstract* instruction) override;

  // The operand texts: a plain operand, the target of a jump or call, and a
  // memory reference.
  std::string write_operand(const taicpu& instruction, int n) const;
  std::string write_jump_operand(const taicpu& instruction, int n) const;
  std::string write_reference(const treference& ref) const;

  bool no_popcnt_suffix;
  bool movd_for_general_registers;

 private:
  bool solaris_assembler() const;
};

class Tx86ATTAssembler : public TGNUAssembler {
  QXC_CLASS(Tx86ATTAssembler, TGNUAssembler)

  Tx86ATTAssembler(const tasminfo& description, bool smart);
  Tx86ATTAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file, bool owns_output,
                   bool smart);
  // The inherited expansion, then $FORMAT: the object format of the target.
  std::string build_command_line() override;
};

class Tx86AppleGNUAssembler : public TAppleGNUAssembler {
  QXC_CLASS(Tx86AppleGNUAssembler, TAppleGNUAssembler)

  Tx86AppleGNUAssembler(const tasminfo& description, bool smart);
  Tx86AppleGNUAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file, bool owns_output,
                        bool smart);
};

class Tx86AoutGNUAssembler : public TAoutGNUAssembler {
  QXC_CLASS(Tx86AoutGNUAssembler, TAoutGNUAssembler)

  Tx86AoutGNUAssembler(const tasminfo& description, bool smart);
  Tx86AoutGNUAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file, bool owns_output,
                       bool smart);
};

extern const TAssembler_class Tx86ATTAssembler_record;
extern const TAssembler_class Tx86AppleGNUAssembler_record;
extern const TAssembler_class Tx86AoutGNUAssembler_record;

// The seven descriptions, in the order they are registered.
extern const tasminfo x86_att_assembler_infos[7];

// The object-format name that $FORMAT stands for on a target.
const char* x86_att_object_format(tsystem system);

// Registers the descriptions with their writers.
void agx86att_initialisation();

}  // namespace qxc
