// The part of the PowerPC low-level code generator that does not depend on
// the word size: references made addressable per ABI, loads and stores of
// floating-point values, indirect calls with the TOC pointer, jumps on
// flags and flags as values, overflow checks, Darwin call stubs and PIC
// base, and the AIX table of contents with its module data class.
//
// `tcgppcgen`, the word-size-independent part of the low-level generator:
// `fix_reference` (Darwin indirections and PIC base, GOT entries on Linux
// (also without `cs_create_pic`: one load relative to the TOC pointer
// instead of the five instructions of a full address), TOC entries on AIX,
// base and index combined),
// `load_toc_symbol_address`, `toc_entry_reference` (the main TOC of 3,595
// entries, then sub-tables of 8,192 reached through their own main entry),
// the AIX low-address check, `load_address_to_parameter`, integer and
// floating-point stores and loads through `load_store` (addis of the high
// part beyond 16 bits), `frsp`/`fmr`, indirect calls (AIX descriptors, ELFv2
// through r12 with the TOC slot at 24(r1), Darwin), `bit_scan_register` (255
// for 0), `jump_on_flags` (the float flags reduced by `cror`),
// `flags_to_register` (`mfcr`, `rlwinm`), `emit_overflow_check`
// ("KZR_OVERFLOW"), the Darwin call stubs and PIC base;
// `emit_conditional_jump`, `emit_jump_on_comparison`,
// `condition_of_comparison`, `lr_saved_in_prologue`; `TPPCAsmData` (the TOC
// counters, the modules' assembler data class, installed by
// `cgppc_initialisation`) and `TTOCAsmSymbol`.
#pragma once

#include <cstdint>

#include "codegen/aasmdef.h"
#include "codegen/cgobj.h"
#include "cpu/powerpc64/cpubase.h"

namespace qxc::powerpc64 {

class taicpu;

// A TOC entry symbol, with the sub-table that holds it.
class TTOCAsmSymbol : public TAsmSymbol {
  QXC_CLASS(TTOCAsmSymbol, TAsmSymbol)

  using TAsmSymbol::TAsmSymbol;

  std::int32_t subtable = 0;
};
extern const TAsmSymbolClass TTOCAsmSymbol_record;

// The module's assembler data with the counters of its table of contents.
class TPPCAsmData : public TAsmDataDef {
  QXC_CLASS(TPPCAsmData, TAsmDataDef)

  using TAsmDataDef::TAsmDataDef;

  // The next entry of the current sub-table (8,192 entries each, 0 .. 8191);
  // a full sub-table is followed by the next one.
  void next_subtable_slot(std::int32_t& table, std::int32_t& entry);

  std::int32_t main_toc_entries = 0;
  std::int32_t current_subtable = 0;
  std::int32_t subtable_entries = 0;
};
extern const TAsmDataClass TPPCAsmData_record;

// Installs TPPCAsmData as the modules' assembler data class.
void cgppc_initialisation();

// The branch condition of a comparison; signed and unsigned comparisons
// share conditions (the compare instruction carries the signedness).
TAsmCondFlag condition_of_comparison(TOpCmp cmp);

// Appends a branch with its jump flag; unless it is `b`, its condition is
// the flag on CR field `field`.
taicpu* emit_conditional_jump(TAsmList* list, TAsmOp op, TAsmCondFlag cond, std::uint8_t field, TAsmLabel* label);
// A branch on CR0 by the comparison.
void emit_jump_on_comparison(TAsmList* list, TOpCmp cmp, TAsmLabel* label);

// A reference of a base register and an offset.
treference ppc_based_reference(TRegister base, aint offset);
// The symbol (and relative symbol) plus offset of a reference, with
// `extra_offset` added, as an address piece of `kind`.
treference ppc_symbol_piece(const treference& ref, trefaddr kind, aint extra_offset = 0);

// Whether the routine's entry saves the link register: it is not pure
// assembler and makes calls or is profiled, or debug or line information is
// on.
bool lr_saved_in_prologue();

class tcgppcgen : public tcg {
  QXC_CLASS(tcgppcgen, tcg)

  tcgppcgen() = default;

  void load_address_to_parameter(TAsmList* list, const treference& ref, const TCGPara& location) override;
  void call_routine_by_register(TAsmList* list, TRegister r) override;
  void store_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                   const treference& ref) override;
  void load_address_to_register(TAsmList* list, const treference& ref, TRegister r) override;
  void bit_scan_register(TAsmList* list, bool reverse, TCgSize sourcesize, TCgSize destinationsize,
                         TRegister source, TRegister destination) override;
  void move_fpu_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                     TRegister destination) override;
  void load_reference_to_fpu_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                      TRegister r) override;
  void store_fpu_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                       const treference& ref) override;
  void jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) override;
  void flags_to_register(TAsmList* list, TCgSize size, const TResFlags& flags, TRegister r) override;
  void emit_overflow_check(TAsmList* list, const tlocation& loc, tdef* def) override;
  void set_up_got_register(TAsmList* list) override;
  TRegister load_indirect_symbol(TAsmList* list, const shortstring& name, tindsymflags flags) override;

  // One load or store of a register at a reference: references with a
  // symbol or an offset beyond 16 bits through addis of the high part.
  virtual void load_store(TAsmList* list, TAsmOp op, TRegister r, treference ref);

  // Makes the reference addressable on the target's ABI (Darwin
  // indirections and PIC base, TOC entries); true when it combined base and
  // index into a new register.
  bool fix_reference(TAsmList* list, treference& ref);
  // A new address register loaded with the symbol's address from its GOT
  // (Linux) or TOC (AIX) entry.
  TRegister load_toc_symbol_address(TAsmList* list, const shortstring& name, tindsymflags flags);
  // The reference of the AIX TOC entry of a symbol, in the main TOC or a
  // sub-table.
  void toc_entry_reference(TAsmList* list, const shortstring& name, tindsymflags flags, treference& ref,
                           bool force_main_toc);
  // The AIX check of a load address against the low page (with
  // cs_check_low_addr_load).
  void check_low_address(TAsmList* list, const treference& ref, aint limit);
  // The Darwin call stub of a routine, made once per module.
  TAsmSymbol* darwin_call_stub(TAsmList* list, const shortstring& name, bool weak);

 protected:
  // The instruction, appended.
  static taicpu* emit(TAsmList* list, taicpu* instruction);
  // Adds a register to the reference: as its base, else its index, else
  // added to the base.
  void add_register_to_reference(TAsmList* list, treference& ref, TRegister r);
  // r := the address of a fixed reference without symbol: base plus
  // offset, base plus index, the base, or 0.
  void load_address_without_symbol(TAsmList* list, const treference& fixed, TRegister r);
};

}  // namespace qxc::powerpc64
