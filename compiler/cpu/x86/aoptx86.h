// The x86 peephole optimiser's base: which registers and flags an
// instruction reads and which it loads with a new value (the answers every
// rule's liveness reasoning rests on), the matching and pattern helpers the
// rules share, and the rules themselves as methods of the optimiser.  The
// integer rules live in aoptx86_int.cpp, the move and extension rules in
// aoptx86_mov.cpp.
//
// Rules take the current item by reference.  They answer true when the
// caller must examine the (possibly replaced) current item again, false
// when it moves past it; a rule that replaces the current item stores the
// replacement before it returns.  A rule that removes the current item
// leaves in it the item that followed, which is nil at the list's end.
//
// `TX86AsmOptimizer`, the base of the i386 peephole optimiser: the register
// queries the rules rest on (`instruction_reads_register` by opcode, change
// set and operands, `xor`/`sub`/`sbb` of a register with itself reading
// nothing, flags read one by one by the condition of a jump, `set`cc or
// `cmov`cc; `instruction_loads_new_value` for moves from independent sources,
// pops, products into `ah`/`dx`/`edx`, the fixed-register instructions and
// the flags an instruction writes), the matching helpers
// (`instruction_matches`, `operands_match`, `references_equal`,
// `reference_matches`, `register_covers_register`, `registers_overlap`,
// `is_foldable_arithmetic_on_register`, `is_routine_exit_sequence`,
// `may_read_flags_or_is_label` ...), `remove_result_register_deallocations`,
// and the list surgery and liveness helpers of the rules (`flags_dead_after`:
// the flags an instruction leaves are not read next and not kept allocated);
// `aoptx86_int.cpp`: the pre-pass rules (products by 3, 5, 9 and, for the
// 80386, 6, 10, 12 as `lea`; a right shift and a left shift as masks; `xor`
// of a register with itself as a move of 0) and the main-pass integer rules
// (`and` pairs only where the first mask's bits lie in the second one's
// register, masks before extensions and shifts, `and` before a jump as
// `test`, `cmp` of the smallest number as `neg` and `jo`, `cmp
// $0`/`jbe`/`dec`/`jmp` as `sub`/`jae` only for a register dead at the label,
// `lea` as `mov`, or as `add`/`sub`/`inc`/`dec` only with dead flags, `sub
// $2,%esp` into a register or constant `pushw`, combined stack adjustments
// with dead flags, shifts with the additions that follow as `lea` with dead
// flags, `set`cc/`test`/`j`cc, word pushes of constants); `aoptx86_mov.cpp`:
// the move rules (copies through a dying register, masks after byte and word
// loads as zero extensions, tests of a copy, dead frame stores before the
// return, loads and stores of one location, load-operate-store as one memory
// operation (narrower stores only of low bits, never of right shifts), `bts`
// setting, load and `lea` as `add`) and the extension rules
// (extend-operate-store, extensions of a register's low part as masks, masked
// extensions from the stack or frame as wider loads).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cpu/x86/aasmcpu.h"
#include "driver/enumset.h"
#include "optimise/aopt.h"

namespace qxc {

// A set of operand sizes; the empty set stands for any size.
using topsizeset = enumset<topsize, 4>;

// --- Matching -------------------------------------------------------------

// The item as an instruction, nil for any other item.
inline taicpu* x86_instruction_of(tai* item) {
  return item != nullptr && item->item_kind == ait_instruction ? static_cast<taicpu*>(item) : nullptr;
}
// The instruction has operand n, of that kind.
inline bool is_register_operand(const taicpu* i, int n) {
  return i != nullptr && n < i->operand_count && i->operands[n]->operand_type == top_reg;
}
inline bool is_constant_operand(const taicpu* i, int n) {
  return i != nullptr && n < i->operand_count && i->operands[n]->operand_type == top_const;
}
inline bool is_reference_operand(const taicpu* i, int n) {
  return i != nullptr && n < i->operand_count && i->operands[n]->operand_type == top_ref;
}
inline TRegister operand_register(const taicpu* i, int n) { return i->operands[n]->reg; }
inline std::int64_t operand_constant(const taicpu* i, int n) { return i->operands[n]->val; }

// The label a jump goes to; nil for a jump through a register or memory.
TAsmLabel* x86_jump_label(const taicpu* jump);
// A reference of base, index, scale and offset alone.
treference x86_plain_reference(TRegister base, TRegister index, std::uint8_t scale, aint offset = 0);
// All ones in the low `bits` bits.
std::uint64_t x86_low_bits_mask(int bits);
// The low `bits` bits read as a signed number.
std::int64_t x86_sign_extend(std::uint64_t value, int bits);
// The constant has these bits in an operand of the width, stored either
// sign- or zero-extended.
bool constant_has_bits(std::int64_t value, std::uint64_t pattern, int bits);
// The bits an integer sub-register holds (the high byte counts as 8).
int integer_subregister_bits(TRegister r);
// The rules that trade speed for size apply.
bool peephole_optimises_for_size();

// The item is an instruction with one of the opcodes whose operand size is
// in the set.
bool instruction_matches(const tai* item, TAsmOp op, topsizeset sizes = {});
bool instruction_matches(const tai* item, TAsmOp op1, TAsmOp op2, topsizeset sizes = {});
bool instruction_matches(const tai* item, TAsmOp op1, TAsmOp op2, TAsmOp op3, topsizeset sizes = {});
bool instruction_matches(const tai* item, std::initializer_list<TAsmOp> ops, topsizeset sizes = {});

// A constant operand of exactly this value.
bool operand_is_constant(const toper& operand, std::int64_t value);
// Same kind and equal: register number, reference or constant (other kinds
// are an internal error).
bool operands_match(const toper& a, const toper& b);
// operands_match for operands of any kind: false unless both are registers,
// references or constants.
bool plain_operands_match(const toper& a, const toper& b);
// Every field of the address equal: offset, segment, base, index, scale,
// symbol, addressing mode and relative symbol.
bool references_equal(const treference& a, const treference& b);
// A plain (base, index) reference with offset 0, scale 0 or 1 and no
// segment or symbol; NR_NO for base or index matches anything.
bool reference_matches(const treference& ref, TRegister base, TRegister index);
// The same with any offset.
bool reference_matches_with_offset(const treference& ref, TRegister base, TRegister index);
// A label, or an instruction that may read some flag.
bool may_read_flags_or_is_label(const tai* item);
// eax, ecx, edx and ebx (any size) have byte forms.
bool has_byte_register_form(TRegister r);
// Some memory operand carries a segment register.
bool has_segment_override_reference(const taicpu* instruction);
// A word, long or quad move between two registers.
bool can_become_conditional_move(const tai* item);
// Writing `a` replaces the whole of `b`.
bool register_covers_register(TRegister a, TRegister b);
// `a` and `b` share some bits (al and ah do not).
bool registers_overlap(TRegister a, TRegister b);
// An arithmetic instruction whose destination is `r` and whose source is a
// constant or another register, or a one-operand one on `r`: the middle of
// a load-operate-store sequence.
bool is_foldable_arithmetic_on_register(const taicpu* instruction, TRegister r);
// The item starts the current routine's return: ret, leave; ret, or the
// frame pointer's restore followed by its pop and ret (one nop may come
// first).
bool is_routine_exit_sequence(const tai* item);

class TX86AsmOptimizer;
// Keeps the current routine's result registers allocated after the item:
// removes the first release note of each one before its next use.
void remove_result_register_deallocations(TX86AsmOptimizer& optimiser, tai* item);

// --- The optimiser --------------------------------------------------------

class TX86AsmOptimizer : public TAsmOptimizer {
  QXC_CLASS(TX86AsmOptimizer, TAsmOptimizer)

  explicit TX86AsmOptimizer(TAsmList* list) : TAsmOptimizer(list) {}

  bool instruction_reads_register(TRegister r, const tai* item) const override;
  bool instruction_loads_new_value(TRegister r, const tai* item) const override;

  // The next instruction after the item (labels and data end the search:
  // nil then), and the list surgery the rules share.  Removing frees the
  // item; replacing puts the new instruction in the old one's place with
  // its source position, frees the old one and makes `p` the new one.
  static taicpu* next_instruction_after(tai* item);
  static taicpu* previous_instruction_before(tai* item);
  void remove_instruction(tai* item);
  void replace_instruction(tai*& p, taicpu* replacement);
  void insert_instruction_after(tai* place, taicpu* instruction);

  // Whether the flags are dead after the instruction: not used after it on
  // a copy of the pass's sets brought up to date across the given items,
  // and not read by the instruction that follows it.
  bool flags_dead_after(tai* instruction, std::initializer_list<tai*> advance_over);

  // Whether the register is used after the instruction, judged on a copy of
  // the pass's sets brought up to date across each of the given list items
  // (update_used_register_sets); the copy is released.
  bool register_used_after_advancing(TRegister r, tai* instruction, std::initializer_list<tai*> advance_over);

  // Pre-pass rules.
  bool pre_pass_imul(tai*& p);         // multiplication by a small constant
  bool pre_pass_shift_right(tai*& p);  // shr/sar followed by shl
  bool pre_pass_xor(tai*& p);          // xor of a register with itself

  // Main-pass integer rules.
  bool main_pass_and(tai*& p);
  bool main_pass_cmp(tai*& p);
  bool main_pass_lea(tai*& p);
  bool main_pass_sub(tai*& p);
  bool main_pass_shift_left(tai*& p);  // sal and shl
  bool main_pass_setcc(tai*& p);
  bool main_pass_push(tai*& p);

  // Main-pass move and extension rules.
  bool main_pass_mov(tai*& p);
  bool main_pass_extension(tai*& p);  // movzx and movsx

  // --- The floating-point, second-pass and post-pass rules ---------------
  // (aoptx86_fpu.cpp and aoptx86_pass2.cpp)

  // Main-pass x87 and SSE/AVX rules.
  bool main_pass_fld(tai*& p);                 // fld feeding a popping operation
  bool store_before_exit(tai*& p);             // fstp/fistp reloaded before the return (also pass 2)
  bool main_pass_scalar_move(tai*& p);         // movsd/movss and their AVX forms moved back
  bool main_pass_commutative_scalar(tai*& p);  // addss/mulss/addsd/mulsd then movapX
  bool main_pass_aligned_move(tai*& p);        // movapX around an operation
  bool main_pass_avx_aligned_move(tai*& p);    // vmovapX
  bool main_pass_avx_operation(tai*& p);       // AVX operation then vmovapX

  // Whether nothing reads the flags after the instruction: the flags are
  // not held, and on every way on (a conditional jump's both) an
  // instruction sets them all, or the routine returns, before any reads
  // them.  A look that ends nowhere within a few instructions says no.
  bool flags_unused_after(tai* p);
  bool flags_unused_from(tai* start, int& budget);

  // Second-pass rules.
  bool second_pass_mov(tai*& p);
  bool second_pass_imul(tai*& p);
  bool second_pass_jmp(tai*& p);
  bool second_pass_jcc(tai*& p);

  // Post-pass rules.
  bool post_pass_call(tai*& p);
  bool post_pass_cmp(tai*& p);
  bool post_pass_lea(tai*& p);
  bool post_pass_mov(tai*& p);
  void post_pass_movzx(tai*& p);
  bool post_pass_or_test(tai*& p);
};

}  // namespace qxc
