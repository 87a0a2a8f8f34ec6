// The DWARF call-frame writer: the frame code's events (frame address,
// saved and restored registers) recorded as call-frame instructions and
// written as a .debug_frame section of the module's own (one common entry,
// one frame entry per routine), or, on targets whose assembler builds the
// section, as assembler call-frame directives.
//
// The call-frame writer `TDwarfAsmCFIHighLevel` (base `TDwarfAsmCFILowLevel`,
// `TDwarfAsmCFI`), installed as `cfi_class` by `cfidwarf_initialisation` in
// the AArch64 build (the i386 and PowerPC64 frame code reports no events yet,
// so those builds keep the empty base): the frame code's events recorded per
// routine as `tdwarfitem` call-frame instructions behind labels in the
// routine's list, the module's `.debug_frame` (one common entry with the
// build's return-address column, stack pointer and data alignment factor; one
// frame entry per routine, its common-entry pointer 32 bits and its range
// address-sized), or the assembler's directives on `tf_use_hlcfi` targets;
// `call_frame_information_wanted` (targets with `tf_needs_dwarf_cfi`, else
// only modules compiled with DWARF debug information);
// `dwarf_number_of_register`, the build's DWARF register numbers.
#pragma once

#include <cstdint>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/cgbase.h"

namespace qxc {

class TAsmLabel;
class TAsmSymbol;

enum tdwarfoperenc : std::uint8_t { doe_uleb, doe_sleb, doe_ptr, doe_32bit, doe_16bit, doe_8bit };
enum tdwarfopertype : std::uint8_t { dop_reg, dop_const, dop_sym, dop_reloffset };

// The call-frame opcodes the writer records, and its two markers of a frame
// entry's start and end.
enum : std::uint8_t {
  DW_CFA_advance_loc4 = 0x04,
  DW_CFA_offset_extended = 0x05,
  DW_CFA_restore_extended = 0x06,
  DW_CFA_def_cfa = 0x0c,
  DW_CFA_def_cfa_register = 0x0d,
  DW_CFA_def_cfa_offset = 0x0e,
  dwarf_cfi_start_frame = 240,
  dwarf_cfi_end_frame = 241
};

struct tdwarfoperand {
  tdwarfoperenc encoding = doe_uleb;
  tdwarfopertype kind = dop_const;
  TRegister register_ = 0;
  std::int64_t value = 0;
  TAsmSymbol* symbol = nullptr;
  TAsmSymbol* begin_label = nullptr;  // dop_reloffset: end minus begin
  TAsmSymbol* end_label = nullptr;
};

// One recorded call-frame instruction.
class tdwarfitem : public TLinkedListItem {
  QXC_CLASS(tdwarfitem, TLinkedListItem)

  explicit tdwarfitem(std::uint8_t operation) : operation(operation) {}
  tdwarfitem(std::uint8_t operation, tdwarfoperenc encoding, TRegister r);
  tdwarfitem(std::uint8_t operation, tdwarfoperenc encoding, std::int64_t value);
  tdwarfitem(std::uint8_t operation, tdwarfoperenc encoding, TAsmSymbol* begin, TAsmSymbol* end);
  tdwarfitem(std::uint8_t operation, tdwarfoperenc register_encoding, TRegister r, tdwarfoperenc value_encoding,
             std::int64_t value);

  std::uint8_t operation;
  std::uint8_t operand_count = 0;
  tdwarfoperand operands[2];
};

class TDwarfAsmCFI : public TAsmCFI {
  QXC_CLASS(TDwarfAsmCFI, TAsmCFI)
};

class TDwarfAsmCFILowLevel : public TDwarfAsmCFI {
  QXC_CLASS(TDwarfAsmCFILowLevel, TDwarfAsmCFI)

  TDwarfAsmCFILowLevel();
  ~TDwarfAsmCFILowLevel() override;

  void generate_frame_section(TAsmList* list) override;
  void open_frame_entry(TAsmList* list) override;
  void close_frame_entry(TAsmList* list) override;
  void note_register_saved_at_offset(TAsmList* list, TRegister r, std::int64_t offset) override;
  void note_register_restored(TAsmList* list, TRegister r) override;
  void note_frame_register(TAsmList* list, TRegister r) override;
  void note_frame_offset(TAsmList* list, std::int64_t offset) override;
  // The rules every frame starts from: the frame address and where the
  // return address is at a routine's first instruction.
  virtual void write_initial_instructions(TAsmList* list);

  TLinkedList* instructions;
  TAsmLabel* frame_start_label = nullptr;
  TAsmLabel* frame_end_label = nullptr;
  TAsmLabel* last_label = nullptr;
  std::uint8_t code_alignment_factor;
  std::int8_t data_alignment_factor;

 private:
  void advance(TAsmList* list);
  void append_item_code(TAsmList* list, const tdwarfitem& item) const;
};

class TDwarfAsmCFIHighLevel : public TDwarfAsmCFILowLevel {
  QXC_CLASS(TDwarfAsmCFIHighLevel, TDwarfAsmCFILowLevel)

  void generate_frame_section(TAsmList* list) override;
  void open_frame_entry(TAsmList* list) override;
  void close_frame_entry(TAsmList* list) override;
  void note_register_saved_at_offset(TAsmList* list, TRegister r, std::int64_t offset) override;
  void note_register_restored(TAsmList* list, TRegister r) override;
  void note_frame_register(TAsmList* list, TRegister r) override;
  void note_frame_offset(TAsmList* list, std::int64_t offset) override;
};

extern const TAsmCFIClass TDwarfAsmCFIHighLevel_record;

// Whether the module describes its frames: always on targets that need the
// call-frame information, else when it is compiled with DWARF debug
// information (so that output without it stays unchanged).
bool call_frame_information_wanted();

// The DWARF number of a register of this build's processor; -1 for a
// register without one, or internal error 200603251 when `checked`.
int dwarf_number_of_register(TRegister r, bool checked);

// Installs TDwarfAsmCFIHighLevel as the call-frame writer of every module's
// assembler data, in the builds whose frame code reports its events.
void cfidwarf_initialisation();

}  // namespace qxc
