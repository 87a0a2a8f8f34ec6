// The PowerPC instruction items and the processor's assembler support: the
// instruction class with its operand forms and the answers about operand
// access, the fix-up of conditional branches whose target is out of reach,
// and the alignment item class, installed into the class variables through
// which processor-independent code makes such items.
//
// `taicpu` (the constructors of every operand pattern, `set_bool_operand`,
// moves onto the same register, operand and update-form base access,
// compiled-unit storage of the whole condition and of Boolean operands),
// `fix_out_of_range_branches` (lists above 8,191 items: a conditional branch
// to a label 8,192 or more instructions away becomes the inverted branch over
// `b` to the target, repeated until nothing changes), `tai_align` and the
// installation of both; empty
// `init_processor_assembler`/`done_processor_assembler`.
#pragma once

#include "codegen/aasmsym.h"
#include "codegen/cgbase.h"
#include "cpu/powerpc64/cpubase.h"

namespace qxc {
class TAsmList;  // codegen/aasmdata.h
}  // namespace qxc

namespace qxc::powerpc64 {

// An instruction: the opcode, the four-byte branch condition (simple and
// empty unless set) and up to five operands.
class taicpu : public tai_cpu_abstract_sym {
  QXC_CLASS(taicpu, tai_cpu_abstract_sym)

  explicit taicpu(TAsmOp opcode) : tai_cpu_abstract_sym(opcode) { condition = no_condition; }
  taicpu(const taicpu& other) = default;
  static tai_cpu_abstract* create_with_opcode(TAsmOp opcode) { return create<taicpu>(opcode); }
  TLinkedListItem* make_copy() const override { return create<taicpu>(*this); }

  // One constructor per operand pattern; a symbol operand is a reference
  // to the symbol plus the offset.  None sets the jump flag.
  static taicpu* create_none(TAsmOp op);
  static taicpu* create_reg(TAsmOp op, TRegister r);
  static taicpu* create_const(TAsmOp op, std::int64_t c);
  static taicpu* create_reg_reg(TAsmOp op, TRegister r1, TRegister r2);
  static taicpu* create_reg_const(TAsmOp op, TRegister r, std::int64_t c);
  static taicpu* create_const_reg(TAsmOp op, std::int64_t c, TRegister r);
  static taicpu* create_reg_ref(TAsmOp op, TRegister r, const treference& ref);
  static taicpu* create_const_const(TAsmOp op, std::int64_t c1, std::int64_t c2);
  static taicpu* create_reg_reg_const_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c1,
                                            std::int64_t c2);
  static taicpu* create_reg_reg_reg(TAsmOp op, TRegister r1, TRegister r2, TRegister r3);
  static taicpu* create_reg_reg_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c);
  static taicpu* create_reg_reg_symofs(TAsmOp op, TRegister r1, TRegister r2, TAsmSymbol* symbol,
                                       std::int32_t offset);
  static taicpu* create_reg_reg_ref(TAsmOp op, TRegister r1, TRegister r2, const treference& ref);
  static taicpu* create_const_reg_reg(TAsmOp op, std::int64_t c, TRegister r1, TRegister r2);
  static taicpu* create_const_reg_const(TAsmOp op, std::int64_t c1, TRegister r, std::int64_t c2);
  static taicpu* create_const_const_const(TAsmOp op, std::int64_t c1, std::int64_t c2, std::int64_t c3);
  static taicpu* create_reg_reg_reg_reg(TAsmOp op, TRegister r1, TRegister r2, TRegister r3, TRegister r4);
  static taicpu* create_reg_bool_reg_reg(TAsmOp op, TRegister r1, bool b, TRegister r2, TRegister r3);
  static taicpu* create_reg_bool_reg_const(TAsmOp op, TRegister r1, bool b, TRegister r2, std::int64_t c);
  static taicpu* create_reg_reg_reg_const(TAsmOp op, TRegister r1, TRegister r2, TRegister r3, std::int64_t c);
  static taicpu* create_reg_reg_reg_const_const(TAsmOp op, TRegister r1, TRegister r2, TRegister r3,
                                                std::int64_t c1, std::int64_t c2);
  static taicpu* create_reg_reg_const_const_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c1,
                                                  std::int64_t c2, std::int64_t c3);
  static taicpu* create_cond_sym(TAsmOp op, const TAsmCond& cond, TAsmSymbol* symbol);
  static taicpu* create_const_const_sym(TAsmOp op, std::int64_t bo, std::int64_t bi, TAsmSymbol* symbol);
  static taicpu* create_sym(TAsmOp op, TAsmSymbol* symbol);
  static taicpu* create_symofs(TAsmOp op, TAsmSymbol* symbol, std::int32_t offset);
  static taicpu* create_reg_symofs(TAsmOp op, TRegister r, TAsmSymbol* symbol, std::int32_t offset);
  static taicpu* create_symofs_ref(TAsmOp op, TAsmSymbol* symbol, std::int32_t offset, const treference& ref);

  // Makes operand n a Boolean; a reference standing there is freed first.
  void set_bool_operand(int n, bool value);

  // mr of integer and fmr of floating-point registers onto themselves.
  bool is_move_to_same_register(TRegisterType type) const override;
  // Compares, stores and the moves to special registers only read; the
  // bit-field inserts read and write operand 0; every other instruction
  // writes operand 0 and reads the rest.  lmw and stmw are internal error
  // 2005021805.
  topertype get_operand_access_type(int n) const override;
  // The base of an update-form store or load is read and written.
  topertype get_reference_register_access_type(int n, TRegister r) const override;

  // Compiled-unit storage: the condition's last three bytes after the
  // common data, and Boolean operands beside the common kinds.
  void write_to_unit_file(Tcompilerqxufile& file) const override;
  void write_operand_to_unit_file(Tcompilerqxufile& file, const toper& operand) const override;
  void load_operand_from_unit_file(Tcompilerqxufile& file, toper& operand) override;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};
extern const tai_cpu_class taicpu_record;
extern const tai_class taicpu_item_record;

// Rewrites every conditional branch whose target label lies 8,192 or more
// instructions away as the inverted branch over an unconditional one to
// the target, until no branch changes; lists of at most 8,191 items are
// left alone.  A constant other than 32 bits in the code is internal error
// 2008052101.
void fix_out_of_range_branches(TAsmList* list);

// An alignment item.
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

}  // namespace qxc::powerpc64

namespace qxc {
// The item classes processor-independent code and its tests name, and the
// start-up and shutdown that the compile entry and the main program call.
using powerpc64::tai_align;
using powerpc64::tai_align_item_record;
using powerpc64::taicpu;
using powerpc64::taicpu_item_record;
using powerpc64::aasmcpu_initialisation;
using powerpc64::done_processor_assembler;
using powerpc64::init_processor_assembler;
}  // namespace qxc
