// The GNU assembler text writer: turns a module's assembler lists into GNU
// assembler source, with the Apple and a.out variants of its section naming.
//
// The GNU assembler text writer `TGNUAssembler` (the whole file with its list
// comments, weak declarations and stack note; every list item as text:
// alignment, strings, constants packed in data sections, data blocks, symbols
// with types and sizes, labels, directives, comments, register and variable
// notes, smart-link cuts, exception and call-frame directives), the Apple
// variant `TAppleGNUAssembler`, `TAoutGNUAssembler`, the instruction-writer
// base `TCPUInstrWriter`, the target families it tells apart;
// `write_handed_over_routines` (after each routine's hand-over, the items of
// `al_procedures` that nothing later changes become `tai_written_text` and
// are freed; the module's `TAsmData.early_routine_writer` writes them; off
// with debug or line information, source or allocation comments, smart-linked
// libraries, Darwin and AIX); `aggas_sections.cpp`: section names and section
// directives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/shortstr.h"
#include "driver/systems.h"
#include "output/assemble.h"

namespace qxc {

class TGNUAssembler;

// Spells the processor's instructions for a GNU writer; each processor's
// writer derives from it.
class TCPUInstrWriter : public TObject {
  QXC_CLASS(TCPUInstrWriter, TObject)

  explicit TCPUInstrWriter(TGNUAssembler* owner) : owner(owner) {}
  // Writes one instruction line to the owner's output.
  virtual void emit_instruction_text(tai_cpu_abstract* instruction) = 0;

  TGNUAssembler* owner;
};

// The writer of GNU assembler text.  The processor subclasses create
// `instr_writer` in their constructor; the writer owns it.
class TGNUAssembler : public TExternalAssembler {
  QXC_CLASS(TGNUAssembler, TExternalAssembler)

  using TExternalAssembler::TExternalAssembler;
  ~TGNUAssembler() override;

  void write_list(TAsmList* list) override;
  void write_assembler_file() override;
  std::string build_command_line() override;

  // Section names and directives.
  virtual shortstring compose_section_name(TAsmSectiontype type, const shortstring& name, TAsmSectionOrder order);
  virtual shortstring section_flags_text(TAsmSectiontype type);
  virtual shortstring coff_section_flags(TAsmSectiontype type);
  virtual void write_section_directive(TAsmSectiontype type, const shortstring& name, TAsmSectionOrder order,
                                       std::int32_t alignment, TSectionFlags flags, TSectionProgbits progbits);
  // Text written before the first and after the last list; empty here.
  virtual void write_start_of_file();
  virtual void write_end_of_file();
  virtual void emit_weak_declaration(const TAsmSymbol* symbol);
  // The keyword part of a directive, without a line end.
  virtual void emit_directive_keyword(TAsmDirective kind);

  // The base-2 logarithm of the alignment, written after an AIX section's
  // name; empty for no alignment and for sections other than code and data.
  static std::string alignment_exponent_text(TAsmSectiontype type, std::int32_t alignment);
  // Whether a section of the type gets the smart-link name suffix.
  bool uses_smartlink_section_names(TAsmSectiontype type) const;

  TCPUInstrWriter* instr_writer = nullptr;  // owned
  std::uint32_t set_count = 0;  // numbers the "$set$" labels of Darwin DWARF deltas

 private:
  void write_string_item(const tai_string* item);
  void write_aix_string_item(const tai_string* item);
  // Returns the item last consumed (packed constants).
  tai* write_constant_item(tai_const* item, bool rewrite_names);
  void write_aix_constant(std::int64_t value, int size);
  void write_datablock_item(const tai_datablock* item, std::int32_t last_alignment, bool rewrite_names);
  void write_symbol_item(const tai_symbol* item, bool rewrite_names);
  void write_symbol_end_item(const tai_symbol_end* item, bool rewrite_names);
  void write_alignment_item(const tai_align_abstract* item, std::int32_t& last_alignment);
  tai* write_cut_item(tai* item, std::int32_t last_alignment);
  tai* write_regalloc_items(tai_regalloc* item);
  void write_seh_item(const tai_seh_directive* item);
  void write_cfi_item(const tai* item);
};

// The text of items of al_procedures written before the module's end, in
// their place in the list.  It carries the section the writer was in after
// them, for the items written after it.
class tai_written_text : public tai_marker {
  QXC_CLASS(tai_written_text, tai_marker)

  tai_written_text(std::string text, TAsmSectiontype section_after)
      : tai_marker(mark_Position), text(std::move(text)), section_after(section_after) {}

  std::string text;
  TAsmSectiontype section_after;
};

// Writes the items of the module's al_procedures that no later item can
// change into text and frees them, so that the module's memory does not
// grow with its routines.  Called after each routine is handed over; does
// nothing where the module's text is not written by a GNU writer on its
// own, or where debug information, line information, source or allocation
// comments, smart-linking pieces or Darwin and AIX alignment rules read the
// items at the module's end.  Kept as items: symbol ends (numbered in the
// order of the whole file), labels not referenced yet and the last item.
void write_handed_over_routines();

// The writer for the Darwin family: Mach-O section names, weak references and
// definitions.
class TAppleGNUAssembler : public TGNUAssembler {
  QXC_CLASS(TAppleGNUAssembler, TGNUAssembler)

  using TGNUAssembler::TGNUAssembler;

  shortstring compose_section_name(TAsmSectiontype type, const shortstring& name, TAsmSectionOrder order) override;
  void emit_weak_declaration(const TAsmSymbol* symbol) override;
  void emit_directive_keyword(TAsmDirective kind) override;
};

// The writer for a.out targets: every section folded into text, data or bss.
class TAoutGNUAssembler : public TGNUAssembler {
  QXC_CLASS(TAoutGNUAssembler, TGNUAssembler)

  using TGNUAssembler::TGNUAssembler;

  shortstring compose_section_name(TAsmSectiontype type, const shortstring& name, TAsmSectionOrder order) override;
};

// Target families the writer distinguishes (the Darwin family is
// is_darwin_family of driver/systems).
bool is_aix_family(tsystem system);
bool is_embedded_family(tsystem system);
// Alignment is written as a power of two there (Darwin and AIX).
bool is_power_of_two_alignment_family(tsystem system);
// Linux-like targets whose files say that the stack need not be executable.
bool is_non_executable_stack_family(tsystem system);

// A name with every '$' replaced by the assembler's substitute, and a
// symbol's name so when `rewrite` is set.
std::string gas_rewritten_name(std::string_view name, char dollar_sign);
std::string gas_symbol_name_text(const TAsmSymbol* symbol, bool rewrite, char dollar_sign);
// "+value" for a positive value, the value with its sign for a negative one,
// nothing for 0.
std::string gas_offset_suffix(std::int64_t value);

// The section name of a type in position-dependent code ("" where a type
// has none of its own).
const char* gas_standard_section_name(TAsmSectiontype type);

// The name a list type has in the "Begin asmlist" comments.
const char* asm_list_type_name(TAsmListType type);

// The symbol-end counter that numbers the end labels of a file.
extern std::uint32_t symbol_end_counter;

}  // namespace qxc
