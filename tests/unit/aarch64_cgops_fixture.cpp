// The set-up helpers of the AArch64 operation, frame and copy tests and the
// interpreter that runs their lists.
#include "aarch64_cgops_fixture.h"

#if defined(QXC_CPU_AARCH64)

#include <bit>

#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/rgobj.h"
#include "cpu/aarch64/aasmcpu.h"

namespace qxc::testing_a64 {

namespace {

// Holds the set-up helpers of the generator tests and a small interpreter for the instruction
// lists they produce. The run method walks the list and hands each instruction to step, which
// reads registers and memory, computes at the width of the first operand and may redirect the
// walk. Registers live in a map keyed by type and super-register without the view, so the w and x
// views of one register share an entry. Registers, flags, memory and recorded calls persist
// between runs, so a test can load values first and inspect the results afterwards.
std::uint32_t a64fx_register_key(TRegister r) {
  return (static_cast<std::uint32_t>(register_type_of(r)) << 16) | superregister_of(r);
}

// Any view other than these two is treated as 32 bits wide by read, write and the access size.
bool a64fx_is_64bit(TRegister r) { return subregister_of(r) == R_SUBQ || subregister_of(r) == R_SUBMMD; }

// A postfix fixes the memory size on its own. Without one, the view of the transferred register
// decides, so an x register moves 8 bytes and a w register 4.
int a64fx_access_bytes(const taicpu& instruction) {
  switch (instruction.oppostfix) {
    case PF_B:
    case PF_SB: return 1;
    case PF_H:
    case PF_SH: return 2;
    case PF_SW: return 4;
    default: return a64fx_is_64bit(instruction.operands[0]->reg) ? 8 : 4;
  }
}

// Bits above the field are dropped first, then the xor and subtraction spread its sign. With 8
// bits, 0x80 becomes 0 and then 0xFFFFFFFFFFFFFF80, while 0x7F becomes 0xFF and then 0x7F again.
// The early return avoids shifting the sign bit by a full 64.
std::uint64_t a64fx_sign_extend(std::uint64_t value, int bits) {
  if (bits >= 64) return value;
  const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
  value &= (sign << 1) - 1;
  return (value ^ sign) - sign;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up helpers.

a64settingsguard::a64settingsguard() : saved_(current_settings) {
  current_settings.local_switches.exclude(cs_check_overflow);
  current_settings.local_switches.exclude(cs_check_fpu_exceptions);
  current_settings.optimizer_switches.exclude(cs_opt_size);
}

// Puts back the whole saved copy, so switches a test changed in the meantime are undone too.
// Nested guards must therefore end in the reverse order of their creation.
a64settingsguard::~a64settingsguard() { current_settings = saved_; }

treference a64_base_reference(tcgaarch64* cg, TAsmList* list, std::int32_t offset, std::uint8_t alignment) {
  treference ref;
  make_base_reference(ref, cg->new_address_register(list, OS_64), offset, no_temp_position, alignment,
                      tvolatilityset());
  return ref;
}

void a64_use_registers(tcgaarch64* cg, TRegisterType type, std::initializer_list<int> supers) {
  // Marks are only added, and the allocator of this type must already exist because it is
  // dereferenced here.
  for (int n : supers) cg->allocators[type]->used_in_routine.include(static_cast<std::uint8_t>(n));
}

// ---------------------------------------------------------------------------
// The interpreter.

std::uint64_t a64machine::read(TRegister r) const {
  const TSuperRegister super = superregister_of(r);
  if (register_type_of(r) == R_INTREGISTER && super == 31) return 0;  // the zero register
  // A register that was never written reads as zero instead of failing.
  auto it = registers_.find(a64fx_register_key(r));
  const std::uint64_t value = it == registers_.end() ? 0 : it->second;
  return a64fx_is_64bit(r) ? value : value & 0xFFFFFFFFu;
}

void a64machine::write(TRegister r, std::uint64_t value) {
  if (register_type_of(r) == R_INTREGISTER && superregister_of(r) == 31) return;
  // Narrow writes replace the whole entry, so the upper half is cleared and a later x read sees
  // the zero-extended value.
  registers_[a64fx_register_key(r)] = a64fx_is_64bit(r) ? value : value & 0xFFFFFFFFu;
}

std::uint64_t a64machine::load(std::uint64_t address, int bytes) const {
  std::uint64_t value = 0;
  // Little-endian: the highest address is taken first, so bytes 34 12 in memory give 0x1234. An
  // address outside the memory makes the at call throw, and nothing here catches it.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | memory.at(address + static_cast<std::uint64_t>(i));
  return value;
}

void a64machine::store(std::uint64_t address, int bytes, std::uint64_t value) {
  for (int i = 0; i < bytes; ++i) memory.at(address + static_cast<std::uint64_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

bool a64machine::condition_holds(TAsmCond cond) const {
  switch (cond) {
    // An instruction without a condition counts as unconditional, which lets plain and conditional
    // branches share one path.
    case C_None:
    case C_AL: return true;
    case C_EQ: return z;
    case C_NE: return !z;
    case C_HS: return c;
    case C_LO: return !c;
    case C_MI: return n;
    case C_PL: return !n;
    case C_VS: return v;
    case C_VC: return !v;
    case C_HI: return c && !z;
    case C_LS: return !c || z;
    case C_GE: return n == v;
    case C_LT: return n != v;
    case C_GT: return !z && n == v;
    case C_LE: return z || n != v;
    default: return false;
  }
}

// A constant, optionally shifted by a following shifter operand, or a register.
std::uint64_t a64machine::operand_value(const toper& operand, bool is64) const {
  const std::uint64_t value =
      operand.operand_type == top_const ? static_cast<std::uint64_t>(operand.val) : read(operand.reg);
  return is64 ? value : value & 0xFFFFFFFFu;
}

std::uint64_t a64machine::address_of(const treference& ref, std::uint64_t& writeback, bool& has_writeback) const {
  std::uint64_t base = read(ref.base);
  // Register 0 stands for no index. Only an LSL shift mode scales the index.
  if (ref.index != 0) base += read(ref.index) << (ref.shift_mode == SM_LSL ? ref.shift_amount : 0);
  // Widening through the signed type keeps negative offsets right under modular addition: base
  // 0x110 with offset -16 gives 0x100.
  const std::uint64_t offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(ref.offset));
  has_writeback = ref.address_mode != AM_OFFSET;
  writeback = base + offset;
  // Post-indexed access uses the old base and moves it afterwards. With base 0x100 and offset 16,
  // the access is at 0x100 and the written-back base is 0x110; pre-indexed, both are 0x110.
  return ref.address_mode == AM_POSTINDEXED ? base : base + offset;
}

// On entry next already holds the following item, so an ordinary instruction leaves it alone, a
// taken branch replaces it, and null ends the run successfully. A false result aborts the run.
bool a64machine::step(const taicpu& ins, const tai*& next, const TAsmList& list) {
  const auto reg = [&ins](int i) { return ins.operands[i]->reg; };
  const int count = ins.operand_count;
  // The count is tested first because an instruction may have no operands, and a label operand has
  // no register to inspect.
  const bool is64 = count > 0 && ins.operands[0]->operand_type == top_reg && a64fx_is_64bit(reg(0));
  const int width = is64 ? 64 : 32;
  const std::uint64_t mask = is64 ? ~std::uint64_t{0} : 0xFFFFFFFFu;
  // The last operand of an arithmetic instruction, with its shift.
  const auto last_operand = [&](int i) {
    std::uint64_t value = operand_value(*ins.operands[i], is64);
    if (i + 1 < count && ins.operands[i + 1]->operand_type == top_shifterop) {
      const auto* so = static_cast<const tshifterop*>(ins.operands[i + 1]->shifterop);
      if (so->shiftmode == SM_LSL) value <<= so->shiftimm;
    }
    // Masked again because the left shift can push bits of a 32-bit value past bit 31.
    return value & mask;
  };
  // Subtraction arrives here as a plus the inverted b plus one, so carry means no borrow. For
  // 32-bit 5 - 3 the sum is 5 + 0xFFFFFFFC + 1 = 0x100000002: the result is 2 and c is set, so
  // C_HS holds.
  const auto add_with_flags = [&](std::uint64_t a, std::uint64_t b, bool carry_in, bool set) {
    const std::uint64_t result = (a + b + (carry_in ? 1 : 0)) & mask;
    if (set) {
      const std::uint64_t sign = std::uint64_t{1} << (width - 1);
      n = (result & sign) != 0;
      z = result == 0;
      // A 64-bit sum has no spare bit for the carry, so wrap-around is detected by comparison.
      // Equality with a carry-in means b was all ones, which also wraps.
      if (is64) c = result < a || (carry_in && result == a);
      else c = ((a + b + (carry_in ? 1 : 0)) >> 32) != 0;
      // Overflow needs both inputs to have the same sign and the result the opposite one.
      v = ((~(a ^ b) & (a ^ result)) & sign) != 0;
    }
    return result;
  };
  // Labels are matched by symbol pointer, not by name. Null means that the target is not in this
  // list.
  const auto label_item = [&list](const treference* ref) -> const tai* {
    for (auto* item = list.first; item != nullptr; item = item->next) {
      const auto* ai = static_cast<const tai*>(item);
      if (ai->item_kind == ait_label && static_cast<const tai_label*>(ai)->label == ref->symbol) return ai;
    }
    return nullptr;
  };
  const bool set = ins.oppostfix == PF_S;
  switch (ins.opcode) {
    case A_MOVZ:
    case A_MOVN:
    case A_MOVK: {
      // MOVK replaces only its 16-bit field: 0x5678 shifted by 16 into a register holding 0x1234
      // gives 0x56781234. MOVZ and MOVN overwrite the whole register.
      std::uint64_t value = static_cast<std::uint64_t>(ins.operands[1]->val);
      int shift = 0;
      if (count > 2) shift = static_cast<const tshifterop*>(ins.operands[2]->shifterop)->shiftimm;
      value <<= shift;
      if (ins.opcode == A_MOVZ) write(reg(0), value & mask);
      else if (ins.opcode == A_MOVN) write(reg(0), ~value & mask);
      else write(reg(0), ((read(reg(0)) & ~(std::uint64_t{0xFFFF} << shift)) | value) & mask);
      return true;
    }
    case A_MOV:
      if (ins.operands[1]->operand_type == top_const) write(reg(0), static_cast<std::uint64_t>(ins.operands[1]->val) & mask);
      else write(reg(0), read(reg(1)) & mask);
      return true;
    case A_ADD:
    case A_SUB:
    case A_CMP:
    case A_CMN: {
      const bool compare = ins.opcode == A_CMP || ins.opcode == A_CMN;
      // Compares have no destination, so their first source is operand 0 instead of 1, and they
      // set the flags even without the S postfix.
      const int first = compare ? 0 : 1;
      const std::uint64_t a = read(reg(first)) & mask;
      const std::uint64_t b = last_operand(first + 1);
      const bool subtract = ins.opcode == A_SUB || ins.opcode == A_CMP;
      const std::uint64_t result =
          subtract ? add_with_flags(a, ~b & mask, true, set || compare) : add_with_flags(a, b, false, set || compare);
      if (!compare) write(reg(0), result);
      return true;
    }
    case A_AND:
    case A_ORR:
    case A_EOR: {
      const std::uint64_t a = read(reg(1)) & mask;
      const std::uint64_t b = last_operand(2);
      write(reg(0), ins.opcode == A_AND ? a & b : ins.opcode == A_ORR ? a | b : a ^ b);
      return true;
    }
    case A_MUL: write(reg(0), (read(reg(1)) * read(reg(2))) & mask); return true;
    case A_SMULH: {
      // The signedness of the factors changes the high half: all ones times one gives all ones
      // here but zero in the unsigned case.
      const __int128 p = static_cast<__int128>(static_cast<std::int64_t>(read(reg(1)))) *
                         static_cast<std::int64_t>(read(reg(2)));
      write(reg(0), static_cast<std::uint64_t>(p >> 64));
      return true;
    }
    case A_UMULH: {
      const unsigned __int128 p = static_cast<unsigned __int128>(read(reg(1))) * read(reg(2));
      write(reg(0), static_cast<std::uint64_t>(p >> 64));
      return true;
    }
    case A_ASR: {
      // A w value is stored zero-extended, so its sign must be spread to 64 bits before the signed
      // shift.
      const std::uint64_t value = a64fx_sign_extend(read(reg(1)), width);
      write(reg(0), static_cast<std::uint64_t>(static_cast<std::int64_t>(value) >> ins.operands[2]->val) & mask);
      return true;
    }
    case A_LSL: write(reg(0), (read(reg(1)) << ins.operands[2]->val) & mask); return true;
    case A_LSR: write(reg(0), (read(reg(1)) & mask) >> ins.operands[2]->val); return true;
    case A_ROR: {
      const int amount = static_cast<int>(ins.operands[2]->val) % width;
      const std::uint64_t value = read(reg(1)) & mask;
      // A zero amount is split off because the other shift would then be by the full width, which
      // is undefined for 64 bits.
      write(reg(0), amount == 0 ? value : ((value >> amount) | (value << (width - amount))) & mask);
      return true;
    }
    case A_CLZ: {
      const std::uint64_t value = read(reg(1)) & mask;
      // The 32-bit count needs the narrow type: the value 1 has 31 leading zeros in a w register
      // but 63 in an x register.
      write(reg(0), is64 ? static_cast<std::uint64_t>(std::countl_zero(value))
                         : static_cast<std::uint64_t>(std::countl_zero(static_cast<std::uint32_t>(value))));
      return true;
    }
    case A_RBIT: {
      std::uint64_t value = read(reg(1)), reversed = 0;
      for (int i = 0; i < width; ++i) reversed |= ((value >> i) & 1) << (width - 1 - i);
      write(reg(0), reversed);
      return true;
    }
    case A_CSINV: {
      const TAsmCond cond = count > 3 && ins.operands[3]->operand_type == top_conditioncode ? ins.operands[3]->cc
                                                                                               : ins.condition;
      write(reg(0), condition_holds(cond) ? read(reg(1)) : ~read(reg(2)) & mask);
      return true;
    }
    case A_CSET:
      write(reg(0), condition_holds(ins.operands[1]->operand_type == top_conditioncode ? ins.operands[1]->cc
                                                                                       : ins.condition));
      return true;
    case A_UXT:
    case A_SXT: {
      const int bits = ins.oppostfix == PF_B ? 8 : ins.oppostfix == PF_H ? 16 : 32;
      const std::uint64_t value = read(reg(1));
      const std::uint64_t low = value & ((std::uint64_t{1} << bits) - 1);
      write(reg(0), (ins.opcode == A_UXT ? low : a64fx_sign_extend(value, bits)) & mask);
      return true;
    }
    case A_LDR:
    case A_LDUR:
    case A_STR:
    case A_STUR:
    case A_LDP:
    case A_STP: {
      const bool pair = ins.opcode == A_LDP || ins.opcode == A_STP;
      const bool is_load = ins.opcode == A_LDR || ins.opcode == A_LDUR || ins.opcode == A_LDP;
      // A pair has two transfer registers ahead of the reference, a single access has one.
      const treference& ref = *ins.operands[pair ? 2 : 1]->ref;
      std::uint64_t writeback = 0;
      bool has_writeback = false;
      const std::uint64_t address = address_of(ref, writeback, has_writeback);
      const int bytes = a64fx_access_bytes(ins);
      for (int i = 0; i < (pair ? 2 : 1); ++i) {
        const std::uint64_t at = address + static_cast<std::uint64_t>(i * bytes);
        if (is_load) {
          std::uint64_t value = load(at, bytes);
          if (ins.oppostfix == PF_SB || ins.oppostfix == PF_SH || ins.oppostfix == PF_SW)
            value = a64fx_sign_extend(value, 8 * bytes) & mask;
          write(reg(i), value);
        } else {
          store(at, bytes, read(reg(i)));
        }
      }
      // Written last, so a store of the base register itself saves its old value.
      if (has_writeback) write(ref.base, writeback);
      return true;
    }
    case A_B: {
      // An untaken branch still succeeds and falls through to the next item.
      if (!condition_holds(ins.condition)) return true;
      const tai* target = label_item(ins.operands[0]->ref);
      if (target == nullptr) {
        // A jump out of the list is recorded with a prefix that tells it from a call, and it ends
        // the run.
        calls.push_back("jump " + ins.operands[0]->ref->symbol->name_text().str());
        next = nullptr;
        return true;
      }
      next = target;
      return true;
    }
    case A_CBZ:
    case A_CBNZ: {
      // The read follows the register view, so a w operand is tested on its low 32 bits only.
      const bool zero = read(reg(0)) == 0;
      if (zero != (ins.opcode == A_CBZ)) return true;
      next = label_item(ins.operands[1]->ref);
      return next != nullptr;
    }
    case A_RET: next = nullptr; return true;
    // The callee is not executed: no register changes, and the walk goes on after the call.
    case A_BL: calls.push_back(ins.operands[0]->ref->symbol->name_text().str()); return true;
    case A_MRS: write(reg(0), read(reg(1))); return true;
    default: failure = std::string("unknown instruction ") + opcode_text(ins.opcode); return false;
  }
}

bool a64machine::run(const TAsmList& list) {
  int steps = 0;
  for (const tai* item = static_cast<const tai*>(list.first); item != nullptr;) {
    // Stops endless loops. Every visited item counts, labels included, and the limit is checked
    // before the item is executed.
    if (++steps > 100000) {
      failure = "step limit";
      return false;
    }
    const tai* next = static_cast<const tai*>(item->next);
    // Items other than instructions are stepped over, which is how a branch landing on a label
    // goes on to the code behind it.
    if (item->item_kind == ait_instruction && !step(*static_cast<const taicpu*>(item), next, list)) return false;
    item = next;
  }
  return true;
}

}  // namespace qxc::testing_a64

#endif
