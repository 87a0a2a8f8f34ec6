// The AArch64 instruction items and the processor's assembler support: the
// instruction class with its operand forms and the answers about operand
// access, the rules that say whether an instruction can encode a memory
// reference directly, the checks of shifter operands, and the alignment item
// class, installed into the class variables through which
// processor-independent code makes such items.
//
// `taicpu` (postfix, one constructor per operand pattern, owned shifter
// operands, condition operands, operand access for spilling, compiled-unit
// storage of every operand kind with the postfix and the AArch64 address
// parts), `classify_reference`/`classify_symbol_reference`,
// `is_valid_shifter_operand`, `shifter_operand_position_allowed`, `tai_align`
// and their installation; `init_processor_assembler` and
// `done_processor_assembler` (the assembler-support start-up and shutdown; no
// instruction table on this processor).
#pragma once

#include "codegen/aasmsym.h"
#include "codegen/cgbase.h"

namespace qxc {

// An instruction.  Beside the opcode, condition and operands it holds the
// postfix (flag-setting form or access width).  A shifter operand owns its
// two-byte record.
class taicpu : public tai_cpu_abstract_sym {
  QXC_CLASS(taicpu, tai_cpu_abstract_sym)

  explicit taicpu(TAsmOp opcode) : tai_cpu_abstract_sym(opcode) {}
  taicpu(const taicpu& other);
  ~taicpu() override;
  static tai_cpu_abstract* create_with_opcode(TAsmOp opcode) { return create<taicpu>(opcode); }
  TLinkedListItem* make_copy() const override { return create<taicpu>(*this); }

  // One constructor per operand pattern.
  static taicpu* create_none(TAsmOp op);
  static taicpu* create_reg(TAsmOp op, TRegister r);
  static taicpu* create_reg_reg(TAsmOp op, TRegister r1, TRegister r2);
  static taicpu* create_reg_const(TAsmOp op, TRegister r, std::int64_t c);
  static taicpu* create_reg_const_shift(TAsmOp op, TRegister r, std::int64_t c, const tshifterop& so);
  static taicpu* create_reg_ref(TAsmOp op, TRegister r, const treference& ref);
  static taicpu* create_reg_cond(TAsmOp op, TRegister r, TAsmCond cond);
  static taicpu* create_reg_reg_reg(TAsmOp op, TRegister r1, TRegister r2, TRegister r3);
  static taicpu* create_reg_reg_reg_reg(TAsmOp op, TRegister r1, TRegister r2, TRegister r3, TRegister r4);
  static taicpu* create_reg_reg_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c);
  static taicpu* create_reg_reg_const_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c1,
                                            std::int64_t c2);
  static taicpu* create_reg_reg_const_shift(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c,
                                            const tshifterop& so);
  static taicpu* create_reg_reg_ref(TAsmOp op, TRegister r1, TRegister r2, const treference& ref);
  static taicpu* create_reg_reg_reg_shift(TAsmOp op, TRegister r1, TRegister r2, TRegister r3,
                                          const tshifterop& so);
  static taicpu* create_reg_reg_reg_cond(TAsmOp op, TRegister r1, TRegister r2, TRegister r3, TAsmCond cond);
  static taicpu* create_cond_sym(TAsmOp op, TAsmCond cond, TAsmSymbol* symbol);
  static taicpu* create_sym(TAsmOp op, TAsmSymbol* symbol);
  static taicpu* create_reg_sym_offset(TAsmOp op, TRegister r, TAsmSymbol* symbol, std::int32_t offset);

  taicpu* set_postfix(TOpPostfix pf);
  void set_shifter_operand(int n, const tshifterop& so);
  void set_condition_operand(int n, TAsmCond cond);
  void set_operand_from(int n, const toper& operand) override;
  void clear_operand(int n) override;

  bool is_move_to_same_register(TRegisterType type) const override;
  topertype get_operand_access_type(int n) const override;
  topertype get_reference_register_access_type(int n, TRegister r) const override;

  // Compiled-unit storage: the postfix with the instruction; shifter and
  // condition operands beside the common kinds, and the address mode, shift
  // mode and shift amount with a reference.
  void write_to_unit_file(Tcompilerqxufile& file) const override;
  void write_operand_to_unit_file(Tcompilerqxufile& file, const toper& operand) const override;
  void load_operand_from_unit_file(Tcompilerqxufile& file, toper& operand) override;

  TOpPostfix oppostfix = PF_None;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};
extern const tai_cpu_class taicpu_record;
extern const tai_class taicpu_item_record;

// Whether an instruction can encode a reference as it is.
enum tsimplereftype : std::uint8_t {
  sr_simple,            // encodable unchanged
  sr_internal_illegal,  // must never be produced
  sr_complex            // encodable after address arithmetic into a register
};
tsimplereftype classify_reference(TAsmOp op, TCgSize size, TOpPostfix pf, const treference& ref);
// The vector structure loads and stores (LD1 to ST4): the code generator
// never makes them, and they address memory by a base register alone,
// post-indexed or not.
bool is_aarch64_vector_structure_access(TAsmOp op);
tsimplereftype classify_symbol_reference(TAsmOp op, TOpPostfix pf, const treference& ref);

// Whether a shifter operand of the mode and amount is valid for the opcode,
// and whether the opcode takes a shifter operand at operand n.
bool is_valid_shifter_operand(TAsmOp op, bool uses_zero_register, bool uses_stack_pointer, bool is_64bit,
                              tshiftmode mode, std::uint32_t amount);
bool shifter_operand_position_allowed(TAsmOp op, int n);

// An alignment item; the code alignment patterns come with the writer.
class tai_align : public tai_align_abstract {
  QXC_CLASS(tai_align, tai_align_abstract)

  tai_align(std::uint8_t a, std::uint8_t fill, bool use_fill) : tai_align_abstract(a, fill, use_fill) {}
  tai_align(const tai_align& other) = default;
  static tai_align_abstract* create_with_alignment(std::uint8_t a) { return create<tai_align>(a, 0, false); }
  static tai_align_abstract* create_with_alignment_and_fill(std::uint8_t a, std::uint8_t fill) {
    return create<tai_align>(a, fill, true);
  }
  static tai_align_abstract* create_with_zero_fill(std::uint8_t a) { return create<tai_align>(a, 0, true); }
  TLinkedListItem* make_copy() const override { return create<tai_align>(*this); }
};
extern const tai_align_class tai_align_record;
extern const tai_class tai_align_item_record;

// Stores the processor's item classes into the class variables; the item
// class table takes their stored-item classes when the parser starts.
void aasmcpu_initialisation();

// Start-up and shutdown of the processor's assembler support, called by the
// compile entry after the linker object exists and at shutdown.  This back
// end keeps no instruction table, so neither has anything to do.
void init_processor_assembler();
void done_processor_assembler();

}  // namespace qxc
