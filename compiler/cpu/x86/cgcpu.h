// The i386 low-level code generator: its register allocators, parameters
// pushed onto the stack, the global-offset-table register of position-
// independent code, the copy of a value open array onto the stack and the
// routine exit with the calling convention's return.
//
// `tcg386`, the i386 low-level code generator, and
// `create_low_level_code_generators` (makes `tcg386` and the pair generator
// `tcg64f386`): the allocators (ebp usable under `cs_useebp` without an ebp
// frame; MMX, vector, x87), parameters pushed by part size and alignment
// where there is no fixed outgoing area (doubles high half first, blocks
// through `allocate_stack_space` and `copy_block`, widening pushes through a
// register, addresses by form with GOT entries under PIC),
// `set_up_got_register` (Darwin's PIC base label; elsewhere
// "kzr_geteipasecx", or "kzr_geteipasebx" with ebx saved when a parameter
// arrives in ecx, recorded in
// `tmodule.calls_geteip_as_ebx`/`calls_geteip_as_ecx`),
// `copy_value_open_array_to_stack` (esp rounded down to the stack alignment
// where that exceeds 4), `emit_routine_exit` (emms, frame release, iret, `ret
// $4` for a hidden result of a caller-cleanup convention, `ret $n`, 06009).
#pragma once

#include <cstdint>

#include "cpu/x86/cgx86.h"

namespace qxc {

class tcg386 : public tcgx86 {
  QXC_CLASS(tcg386, tcgx86)

  tcg386() = default;

  // Integer (ebp too when the optimiser may use it), MMX, vector and x87
  // allocators.
  void set_up_register_allocators() override;
  // Without a fixed outgoing area a stack parameter is pushed; otherwise
  // the shared forms store into the outgoing area.
  void load_register_to_parameter(TAsmList* list, TCgSize size, TRegister r, const TCGPara& location) override;
  void load_constant_to_parameter(TAsmList* list, TCgSize size, aint value, const TCGPara& location) override;
  void load_reference_to_parameter(TAsmList* list, TCgSize size, const treference& ref,
                                   const TCGPara& location) override;
  void load_address_to_parameter(TAsmList* list, const treference& ref, const TCGPara& location) override;
  // emms after MMX use, the frame released, and ret, ret $n or iret.
  void emit_routine_exit(TAsmList* list, aint parameter_size, bool no_stack_frame) override;
  // The GOT's address into the routine's GOT register, when the routine
  // needs it under position-independent code.
  void set_up_got_register(TAsmList* list) override;

  // The parameter's single part is an esp-based stack slot that a push fills.
  static bool parameter_uses_push(const TCGPara& location);
  // Copies a value open array below esp and leaves the copy's address in
  // `destination`; `high` holds the array's high index.
  void copy_value_open_array_to_stack(TAsmList* list, const treference& ref, const tlocation& high,
                                      std::int64_t element_size, TRegister destination);
  // The copy goes with the frame.
  void release_value_open_array_on_stack(TAsmList* list) { (void)list; }

 private:
  // Pushes the parts of a value from the last to the first.
  void push_value_parts(TAsmList* list, const TCGParaLocation* part, std::int8_t alignment, const treference& ref,
                        aint offset);
};

// The push size of a part: its own size when the parameter's alignment is
// smaller, otherwise the integer size of the alignment.
TCgSize tcg386_push_size(TCgSize part_size, std::int8_t alignment);

// Creates tcg386 as the current low-level code generator and tcg64f386 as
// the pair generator beside it.
void create_low_level_code_generators();

}  // namespace qxc
