// The AArch64 generator fixture of the operation, frame and copy tests: the
// set-up, the rows of a list and the interpreter that runs it.
#include "aarch64_cgops_fixture.h"

#if defined(QXC_CPU_AARCH64)

#include <bit>

#include "codegen/rgobj.h"

namespace qxc::testing_a64 {

namespace {

const char* a64fx_shift_text(tshiftmode mode) {
  static const char* const names[] = {"",     "lsl",  "lsr",  "asr",  "uxtb", "uxth",
                                      "uxtw", "uxtx", "sxtb", "sxth", "sxtw", "sxtx"};
  return names[mode];
}

const char* a64fx_address_kind_text(trefaddr kind) {
  switch (kind) {
    case addr_page: return "@page";
    case addr_pageoffset: return "@pageoff";
    case addr_gotpage: return "@gotpage";
    case addr_gotpageoffset: return "@gotpageoff";
    default: return "";
  }
}

bool a64fx_is_virtual(TRegister r) {
  const TSuperRegister super = superregister_of(r);
  switch (register_type_of(r)) {
    case R_INTREGISTER: return super >= first_virtual_int_superregister;
    case R_MMREGISTER: return super >= first_virtual_mm_superregister;
    default: return false;
  }
}

char a64fx_view_letter(TRegister r) {
  switch (subregister_of(r)) {
    case R_SUBQ: return 'x';
    case R_SUBD: return 'w';
    case R_SUBMMD: return 'd';
    case R_SUBMMS: return 's';
    default: return '?';
  }
}

// Names the virtual registers of one list by their order of appearance.
class a64fx_namer {
 public:
  std::string name(TRegister r) {
    if (r == 0) return "<none>";
    if (!a64fx_is_virtual(r)) return assembler_name_of_register(r).str();
    const std::uint32_t key = (static_cast<std::uint32_t>(register_type_of(r)) << 16) | superregister_of(r);
    auto [it, added] = numbers_.try_emplace(key, static_cast<int>(numbers_.size()) + 1);
    return std::string("%") + a64fx_view_letter(r) + std::to_string(it->second);
  }

  std::string reference(const treference& ref) {
    std::string text;
    if (ref.symbol != nullptr) {
      text = ref.symbol->name_text().str() + a64fx_address_kind_text(ref.address_kind);
      if (ref.base == 0 && ref.index == 0) {
        if (ref.offset != 0) text += (ref.offset > 0 ? "+" : "") + std::to_string(ref.offset);
        return text;
      }
    }
    std::string inner = "[" + name(ref.base);
    if (ref.index != 0) {
      inner += ", " + name(ref.index);
      if (ref.shift_mode != SM_None)
        inner += std::string(", ") + a64fx_shift_text(ref.shift_mode) + " #" + std::to_string(ref.shift_amount);
    }
    if (!text.empty()) inner += ", " + text;
    const std::string offset = "#" + std::to_string(ref.offset);
    switch (ref.address_mode) {
      case AM_OFFSET: return inner + (ref.offset != 0 ? ", " + offset : "") + "]";
      case AM_PREINDEXED: return inner + ", " + offset + "]!";
      case AM_POSTINDEXED: return inner + "], " + offset;
    }
    return inner;
  }

  std::string operand(const toper& o) {
    switch (o.operand_type) {
      case top_reg: return name(o.reg);
      case top_const: return "#" + std::to_string(o.val);
      case top_ref: return reference(*o.ref);
      case top_shifterop: {
        const auto* so = static_cast<const tshifterop*>(o.shifterop);
        return std::string(a64fx_shift_text(so->shiftmode)) + " #" + std::to_string(so->shiftimm);
      }
      case top_conditioncode: return condition_text(o.cc);
      default: return "?";
    }
  }

 private:
  std::map<std::uint32_t, int> numbers_;
};

std::uint32_t a64fx_register_key(TRegister r) {
  return (static_cast<std::uint32_t>(register_type_of(r)) << 16) | superregister_of(r);
}

bool a64fx_is_64bit(TRegister r) { return subregister_of(r) == R_SUBQ || subregister_of(r) == R_SUBMMD; }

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

std::uint64_t a64fx_sign_extend(std::uint64_t value, int bits) {
  if (bits >= 64) return value;
  const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
  value &= (sign << 1) - 1;
  return (value ^ sign) - sign;
}

}  // namespace

void PrintTo(const a64row& row, std::ostream* out) {
  *out << "{" << opcode_text(row.op) << postfix_text(row.postfix);
  if (row.cond != C_None) *out << "." << condition_text(row.cond);
  *out << " " << row.operands << "}";
}

std::vector<a64row> rows_of(const TAsmList& list) {
  std::vector<a64row> rows;
  a64fx_namer namer;
  for (auto* item = list.first; item != nullptr; item = item->next) {
    const auto* ai = static_cast<const tai*>(item);
    if (ai->item_kind == ait_label) {
      rows.push_back({A_NONE, PF_None, C_None, static_cast<const tai_label*>(ai)->label->name_text().str()});
      continue;
    }
    if (ai->item_kind != ait_instruction) continue;
    const auto* instruction = static_cast<const taicpu*>(ai);
    std::string operands;
    for (int i = 0; i < instruction->operand_count; ++i) {
      if (i > 0) operands += ", ";
      operands += namer.operand(*instruction->operands[i]);
    }
    rows.push_back({instruction->opcode, instruction->oppostfix, instruction->condition, operands});
  }
  return rows;
}

// ---------------------------------------------------------------------------
// The fixture.

a64cgsession::a64cgsession() {
  saved_cg_ = current_cg;
  saved_procinfo_ = current_procinfo;
  saved_manager_ = paramanager;
  saved_settings_ = current_settings;
  paramanager = nullptr;
  cpupara_initialisation();
  current_settings.local_switches.exclude(cs_check_overflow);
  current_settings.local_switches.exclude(cs_check_fpu_exceptions);
  current_settings.optimizer_switches.exclude(cs_opt_size);
  cg = create<tcgaarch64>();
  current_cg = cg;
  cg->set_up_register_allocators();
  procinfo = create<tcpuprocinfo>(nullptr);
  current_procinfo = procinfo;
}

a64cgsession::~a64cgsession() {
  current_procinfo = saved_procinfo_;
  free_object(procinfo);
  cg->tear_down_register_allocators();
  current_cg = saved_cg_;
  free_object(cg);
  free_object(paramanager);
  paramanager = saved_manager_;
  current_settings = saved_settings_;
}

treference a64_base_reference(tcgaarch64* cg, TAsmList* list, std::int32_t offset, std::uint8_t alignment) {
  treference ref;
  make_base_reference(ref, cg->new_address_register(list, OS_64), offset, no_temp_position, alignment,
                      tvolatilityset());
  return ref;
}

void a64_use_registers(tcgaarch64* cg, TRegisterType type, std::initializer_list<int> supers) {
  for (int n : supers) cg->allocators[type]->used_in_routine.include(static_cast<std::uint8_t>(n));
}

// ---------------------------------------------------------------------------
// The interpreter.

std::uint64_t a64machine::read(TRegister r) const {
  const TSuperRegister super = superregister_of(r);
  if (register_type_of(r) == R_INTREGISTER && super == 31) return 0;  // the zero register
  auto it = registers_.find(a64fx_register_key(r));
  const std::uint64_t value = it == registers_.end() ? 0 : it->second;
  return a64fx_is_64bit(r) ? value : value & 0xFFFFFFFFu;
}

void a64machine::write(TRegister r, std::uint64_t value) {
  if (register_type_of(r) == R_INTREGISTER && superregister_of(r) == 31) return;
  registers_[a64fx_register_key(r)] = a64fx_is_64bit(r) ? value : value & 0xFFFFFFFFu;
}

std::uint64_t a64machine::load(std::uint64_t address, int bytes) const {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | memory.at(address + static_cast<std::uint64_t>(i));
  return value;
}

void a64machine::store(std::uint64_t address, int bytes, std::uint64_t value) {
  for (int i = 0; i < bytes; ++i) memory.at(address + static_cast<std::uint64_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

bool a64machine::condition_holds(TAsmCond cond) const {
  switch (cond) {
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
  if (ref.index != 0) base += read(ref.index) << (ref.shift_mode == SM_LSL ? ref.shift_amount : 0);
  const std::uint64_t offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(ref.offset));
  has_writeback = ref.address_mode != AM_OFFSET;
  writeback = base + offset;
  return ref.address_mode == AM_POSTINDEXED ? base : base + offset;
}

bool a64machine::step(const taicpu& ins, const tai*& next, const TAsmList& list) {
  const auto reg = [&ins](int i) { return ins.operands[i]->reg; };
  const int count = ins.operand_count;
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
    return value & mask;
  };
  const auto add_with_flags = [&](std::uint64_t a, std::uint64_t b, bool carry_in, bool set) {
    const std::uint64_t result = (a + b + (carry_in ? 1 : 0)) & mask;
    if (set) {
      const std::uint64_t sign = std::uint64_t{1} << (width - 1);
      n = (result & sign) != 0;
      z = result == 0;
      if (is64) c = result < a || (carry_in && result == a);
      else c = ((a + b + (carry_in ? 1 : 0)) >> 32) != 0;
      v = ((~(a ^ b) & (a ^ result)) & sign) != 0;
    }
    return result;
  };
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
      const std::uint64_t value = a64fx_sign_extend(read(reg(1)), width);
      write(reg(0), static_cast<std::uint64_t>(static_cast<std::int64_t>(value) >> ins.operands[2]->val) & mask);
      return true;
    }
    case A_LSL: write(reg(0), (read(reg(1)) << ins.operands[2]->val) & mask); return true;
    case A_LSR: write(reg(0), (read(reg(1)) & mask) >> ins.operands[2]->val); return true;
    case A_ROR: {
      const int amount = static_cast<int>(ins.operands[2]->val) % width;
      const std::uint64_t value = read(reg(1)) & mask;
      write(reg(0), amount == 0 ? value : ((value >> amount) | (value << (width - amount))) & mask);
      return true;
    }
    case A_CLZ: {
      const std::uint64_t value = read(reg(1)) & mask;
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
      if (has_writeback) write(ref.base, writeback);
      return true;
    }
    case A_B: {
      if (!condition_holds(ins.condition)) return true;
      const tai* target = label_item(ins.operands[0]->ref);
      if (target == nullptr) {
        calls.push_back("jump " + ins.operands[0]->ref->symbol->name_text().str());
        next = nullptr;
        return true;
      }
      next = target;
      return true;
    }
    case A_CBZ:
    case A_CBNZ: {
      const bool zero = read(reg(0)) == 0;
      if (zero != (ins.opcode == A_CBZ)) return true;
      next = label_item(ins.operands[1]->ref);
      return next != nullptr;
    }
    case A_RET: next = nullptr; return true;
    case A_BL: calls.push_back(ins.operands[0]->ref->symbol->name_text().str()); return true;
    case A_MRS: write(reg(0), read(reg(1))); return true;
    default: failure = std::string("unknown instruction ") + opcode_text(ins.opcode); return false;
  }
}

bool a64machine::run(const TAsmList& list) {
  int steps = 0;
  for (const tai* item = static_cast<const tai*>(list.first); item != nullptr;) {
    if (++steps > 100000) {
      failure = "step limit";
      return false;
    }
    const tai* next = static_cast<const tai*>(item->next);
    if (item->item_kind == ait_instruction && !step(*static_cast<const taicpu*>(item), next, list)) return false;
    item = next;
  }
  return true;
}

}  // namespace qxc::testing_a64

#endif
