// The AArch64 code-generator test support: the session, the row form of
// instructions and the interpreter of integer sequences.
#include "aarch64_cg_fixture.h"

#if defined(QXC_CPU_AARCH64)

#include <cstdio>

#include "codegen/aasmtai.h"
#include "codegen/cg128.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/cpupara.h"

namespace qxc::testing_a64 {

// Lets tests look at generated AArch64 code in two ways: as rows of opcode, postfix, condition and
// operand text, or by running the integer instructions on a map of register values. The rows
// number virtual registers by first appearance, so an expectation does not depend on which numbers
// the generator picked. A session object replaces the global code-generator pointers while it
// lives and restores them afterwards; the fixture creates it after the base set-up and deletes it
// before the base tear-down. The interpreter is separate from the session and needs just a list
// and the starting values of the registers that are read.
bool operator==(const a64row& a, const a64row& b) {
  return a.op == b.op && a.postfix == b.postfix && a.cond == b.cond && a.operands == b.operands;
}

// GoogleTest finds this by argument-dependent lookup and uses it to show rows in a failed
// comparison. The condition appears only when one is set.
void PrintTo(const a64row& row, std::ostream* os) {
  *os << "{" << opcode_text(row.op) << postfix_text(row.postfix);
  if (row.cond != C_None) *os << "." << condition_text(row.cond);
  *os << " \"" << row.operands << "\"}";
}

namespace {

// Indexed directly by the shift mode, so the order must match that enumeration, with the empty
// text for its first value.
const char* const a64_shift_names[] = {"",     "lsl",  "lsr",  "asr",  "uxtb", "uxth",
                                       "uxtw", "uxtx", "sxtb", "sxth", "sxtw", "sxtx"};

// Names virtual registers by their order of appearance.
class a64namer {
 public:
  // The number belongs to the register and the letter to the view, so a register used as 32 and as
  // 64 bits shows as "w%1" and "x%1". Physical registers, and registers of other types, keep their
  // assembler names.
  std::string name(TRegister r) {
    const TRegisterType type = register_type_of(r);
    const bool is_virtual = type == R_INTREGISTER   ? superregister_of(r) >= first_virtual_int_superregister
                            : type == R_MMREGISTER ? superregister_of(r) >= first_virtual_mm_superregister
                                                   : false;
    if (!is_virtual) return assembler_name_of_register(r).str();
    // The type goes in the upper half, so an integer and a vector register with the same number
    // stay distinct. The subregister is left out on purpose of sharing: different views give the
    // same key.
    const std::uint32_t key = (static_cast<std::uint32_t>(type) << 16) | superregister_of(r);
    auto it = numbers_.find(key);
    // A new counter starts at zero, so the first register of a type gets 1. The types count
    // separately, and "x%1" and "d%1" can stand in the same row.
    if (it == numbers_.end()) it = numbers_.emplace(key, ++count_[type]).first;
    std::string view;
    switch (subregister_of(r)) {
      case R_SUBD: view = "w"; break;
      case R_SUBQ: view = "x"; break;
      case R_SUBMMS: view = "s"; break;
      case R_SUBMMD: view = "d"; break;
      case R_SUBMMWHOLE: view = "q"; break;
      default: view = "?"; break;
    }
    return view + "%" + std::to_string(it->second);
  }

 private:
  std::map<std::uint32_t, int> numbers_;
  std::map<int, int> count_;
};

// Values from 0 to 65535 are decimal; all others are the 64-bit pattern in hexadecimal. So 65536
// gives "#0x10000" and -1 gives "#0xffffffffffffffff".
std::string a64_constant_text(std::int64_t value) {
  if (value >= 0 && value < 65536) return "#" + std::to_string(value);
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "#0x%llx", static_cast<unsigned long long>(value));
  return buffer;
}

std::string a64_symbol_text(const treference& ref) {
  std::string text = ref.symbol->name_text().str();
  // Indexed by the address kind, so the order must follow that enumeration; the first two kinds
  // add no suffix.
  static const char* const kinds[] = {"", "", "@pic", "@picnogot", "@page", "@pageoffset", "@gotpage",
                                      "@gotpageoffset"};
  text += kinds[ref.address_kind];
  return text;
}

std::string a64_reference_text(const treference& ref, a64namer& names) {
  // A plain symbol address is written bare, without brackets. As soon as a base, an index or
  // another address kind is present, the bracketed form below applies.
  if (ref.symbol != nullptr && ref.address_kind == addr_full && ref.base == 0 && ref.index == 0)
    return ref.symbol->name_text().str() + (ref.offset != 0 ? "+" + std::to_string(ref.offset) : "");
  std::vector<std::string> parts;
  if (ref.base != 0) parts.push_back(names.name(ref.base));
  if (ref.index != 0) {
    parts.push_back(names.name(ref.index));
    if (ref.shift_mode != SM_None)
      parts.push_back(std::string(a64_shift_names[ref.shift_mode]) + " #" + std::to_string(ref.shift_amount));
  }
  if (ref.symbol != nullptr) parts.push_back(a64_symbol_text(ref));
  const std::string offset = "#" + std::to_string(ref.offset);
  // A zero offset is left out unless the brackets would be empty, which gives "[x%1]" but "[#0]".
  // A post-indexed offset is not part of the address, so it goes behind the bracket even when
  // zero: "[sp], #16" against "[sp, #-16]!" for pre-indexed.
  const bool inside = ref.address_mode != AM_POSTINDEXED && (ref.offset != 0 || parts.empty());
  if (inside) parts.push_back(offset);
  std::string text = "[";
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? ", " : "") + parts[i];
  text += "]";
  if (ref.address_mode == AM_PREINDEXED) text += "!";
  if (ref.address_mode == AM_POSTINDEXED) text += ", " + offset;
  return text;
}

std::string a64_operand_text(const toper& o, a64namer& names) {
  switch (o.operand_type) {
    case top_reg: return names.name(o.reg);
    case top_const: return a64_constant_text(o.val);
    case top_ref: return a64_reference_text(*o.ref, names);
    case top_shifterop: {
      const auto* so = static_cast<const tshifterop*>(o.shifterop);
      // A shift is an operand of its own, so it appears in the row after a comma, as in "x%1, x%2,
      // x%3, lsl #2".
      return std::string(a64_shift_names[so->shiftmode]) + " #" + std::to_string(so->shiftimm);
    }
    case top_conditioncode: return condition_text(o.cc);
    default: return "?";
  }
}

class a64sessionprocinfo : public tprocinfo {
  QXC_CLASS(a64sessionprocinfo, tprocinfo)

  a64sessionprocinfo() : tprocinfo(nullptr) {}
  // Does nothing, so a call leaves the frame size as it was.
  void compute_frame_size() override {}
};

}  // namespace

std::vector<a64row> rows_of(const TAsmList& list) {
  std::vector<a64row> rows;
  // One namer serves the whole list, so a register keeps its number from row to row.
  a64namer names;
  for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
    auto* hp = static_cast<tai*>(item);
    if (hp->item_kind == ait_label) {
      // A label becomes a row without opcode, which lets a test check its position among the
      // instructions.
      rows.push_back({A_NONE, PF_None, C_None, static_cast<tai_label*>(hp)->label->name_text().str() + ":"});
      continue;
    }
    // Register notes, comments, markers and the like give no row, so expectations need not mention
    // them.
    if (hp->item_kind != ait_instruction) continue;
    auto* instruction = static_cast<taicpu*>(hp);
    std::string text;
    // Operands are named from left to right, so in an instruction with only new registers the
    // first operand gets the lowest number.
    for (int i = 0; i < instruction->operand_count; ++i)
      text += (i > 0 ? ", " : "") + a64_operand_text(*instruction->operands[i], names);
    rows.push_back({instruction->opcode, instruction->oppostfix, instruction->condition, text});
  }
  return rows;
}

// The old pointers are all saved before the first is replaced. Each new object is installed before
// the next is created, and the register allocators are set up last, when all the globals point at
// this session's objects.
a64session::a64session() {
  saved_procinfo_ = current_procinfo;
  saved_tg_ = current_tg;
  saved_cg_ = current_cg;
  saved_pairs_ = current_cg128;
  saved_hlcg_ = current_hlcg;
  saved_manager_ = paramanager;
  procinfo_ = create<a64sessionprocinfo>();
  procinfo_->frame_pointer = NR_SP;
  current_procinfo = procinfo_;
  tg_ = create<ttgobj>();
  current_tg = tg_;
  manager_ = create<tcpuparamanager>();
  paramanager = manager_;
  cg = create<tcgaarch64>();
  current_cg = cg;
  pairs_ = create<tcg128>();
  current_cg128 = pairs_;
  hlcg = create<thlcgaarch64>();
  current_hlcg = hlcg;
  cg->set_up_register_allocators();
}

// Runs the constructor backwards. The allocators go while the session's globals are still
// installed, and each global is restored before its object is freed, so none is left pointing at
// freed memory. Nested sessions must end in reverse order of creation for the same reason.
a64session::~a64session() {
  cg->tear_down_register_allocators();
  current_hlcg = saved_hlcg_;
  free_object(hlcg);
  current_cg128 = saved_pairs_;
  free_object(pairs_);
  current_cg = saved_cg_;
  free_object(cg);
  paramanager = saved_manager_;
  free_object(manager_);
  current_tg = saved_tg_;
  free_object(tg_);
  current_procinfo = saved_procinfo_;
  free_object(procinfo_);
}

void A64CgFixture::SetUp() {
  AsmDataFixture::SetUp();
  session = new a64session();
  // Borrowed pointers: the session frees both objects, so they must not be used once it is
  // deleted.
  cg = session->cg;
  hlcg = session->hlcg;
}

// The list is emptied while the session still exists, and the session ends before the base
// fixture's data does.
void A64CgFixture::TearDown() {
  list.free_all_items();
  delete session;
  AsmDataFixture::TearDown();
}

// ---------------------------------------------------------------------------
// The interpreter.

namespace {

bool a64_is_wide(TRegister r) { return subregister_of(r) != R_SUBD; }
// Cuts a value to 32 bits for a w view. As set() applies it too, writing a w register clears the
// upper half, as the processor does.
std::uint64_t a64_view(TRegister r, std::uint64_t v) { return a64_is_wide(r) ? v : v & 0xFFFFFFFFull; }
// A width of 64 is handled apart because shifting a 64-bit value by 64 is undefined. A width of 8
// gives 0xFF.
std::uint64_t a64_field_mask(std::int64_t width) { return width >= 64 ? ~0ull : (1ull << width) - 1; }

}  // namespace

// For looking at results: an unwritten register gives 0 here and, unlike in read(), is not
// recorded as a failure.
std::uint64_t a64interpreter::value(TRegister r) const {
  auto it = registers_.find(superregister_of(r));
  return it == registers_.end() ? 0 : a64_view(r, it->second);
}

void a64interpreter::set(TRegister r, std::uint64_t v) { registers_[superregister_of(r)] = a64_view(r, v); }

// The zero registers read as 0 without ever being set. Any other register must have been written,
// by set() before the run or by an earlier instruction; otherwise the run stops with a failure.
std::uint64_t a64interpreter::read(TRegister r) {
  if (r == NR_XZR || r == NR_WZR) return 0;
  auto it = registers_.find(superregister_of(r));
  if (it == registers_.end()) {
    failure = "read of unwritten " + assembler_name_of_register(r).str();
    return 0;
  }
  return a64_view(r, it->second);
}

std::uint64_t a64interpreter::operand(const toper& o) {
  if (o.operand_type == top_reg) return read(o.reg);
  if (o.operand_type == top_const) return static_cast<std::uint64_t>(o.val);
  failure = "unexpected operand";
  return 0;
}

// Executes a straight sequence and stops after the first instruction that records a failure.
// Register values are kept from before the call, which is how a test passes its inputs in. An
// empty list succeeds with zero steps.
bool a64interpreter::run(const TAsmList& list) {
  failure.clear();
  steps = 0;
  for (TLinkedListItem* item = list.first; item != nullptr && failure.empty(); item = item->next) {
    auto* hp = static_cast<tai*>(item);
    if (hp->item_kind == ait_regalloc) continue;
    // Labels end the run as well, since there is no support for jumps; only the register notes are
    // passed over.
    if (hp->item_kind != ait_instruction) {
      failure = "not an instruction";
      break;
    }
    auto* in = static_cast<taicpu*>(hp);
    ++steps;
    const int n = in->operand_count;
    // Gives null when the operand is absent or is not a shift, so callers can treat the shift as
    // optional.
    auto shifter_at = [&](int i) -> const tshifterop* {
      return i < n && in->operands[i]->operand_type == top_shifterop
                 ? static_cast<const tshifterop*>(in->operands[i]->shifterop)
                 : nullptr;
    };
    // Operand 0 is taken as the destination register for every opcode, and its view decides the
    // operation width.
    const TRegister dst = in->operands[0]->reg;
    const int width = a64_is_wide(dst) ? 64 : 32;
    auto shifted = [&](std::uint64_t v, const tshifterop* so) -> std::uint64_t {
      if (so == nullptr) return v;
      switch (so->shiftmode) {
        case SM_LSL: return v << so->shiftimm;
        case SM_UXTW: return (v & 0xFFFFFFFFull) << so->shiftimm;
        case SM_SXTW:
          // Sign-extends the low 32 bits, then shifts as unsigned: 0xFFFFFFFF with a shift of 2
          // gives 0xFFFFFFFFFFFFFFFC.
          return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v))) << so->shiftimm;
        default: failure = "unsupported shifter"; return 0;
      }
    };
    switch (in->opcode) {
      case A_MOVZ: set(dst, shifted(operand(*in->operands[1]), shifter_at(2))); break;
      // The inversion comes after the shift, so the bits around the immediate become ones: an
      // immediate of 0 gives all ones.
      case A_MOVN: set(dst, ~shifted(operand(*in->operands[1]), shifter_at(2))); break;
      case A_MOVK: {
        const tshifterop* so = shifter_at(2);
        const int shift = so != nullptr ? so->shiftimm : 0;
        // Only 16 bits are replaced, so the register must already hold a value. With 0x1111 in it,
        // an immediate of 0x2222 shifted by 16 gives 0x22221111.
        const std::uint64_t old = read(dst);
        set(dst, (old & ~(0xFFFFull << shift)) | ((operand(*in->operands[1]) & 0xFFFF) << shift));
        break;
      }
      case A_MOV: set(dst, operand(*in->operands[1])); break;
      case A_AND:
      case A_ORR:
      case A_ADD:
      case A_SUB: {
        const std::uint64_t a = operand(*in->operands[1]);
        // The second source may carry a shift as operand 3. Sums and differences wrap at 64 bits,
        // and set() cuts them for a w destination.
        const std::uint64_t b = shifted(operand(*in->operands[2]), shifter_at(3));
        set(dst, in->opcode == A_AND   ? a & b
                 : in->opcode == A_ORR ? a | b
                 : in->opcode == A_ADD ? a + b
                                       : a - b);
        break;
      }
      case A_LSL:
      case A_LSR:
      case A_ASR: {
        const std::uint64_t a = operand(*in->operands[1]);
        // The amount counts modulo the width, as in the processor's register shifts: 33 on a w
        // register shifts by 1.
        const int amount = static_cast<int>(operand(*in->operands[2]) & static_cast<std::uint64_t>(width - 1));
        std::uint64_t r;
        // A 32-bit asr must take its sign from bit 31, hence the narrowing casts below: 0x80000000
        // shifted by 4 gives 0xF8000000 with the upper half clear.
        if (in->opcode == A_LSL) r = a << amount;
        else if (in->opcode == A_LSR) r = a >> amount;
        else if (width == 64) r = static_cast<std::uint64_t>(static_cast<std::int64_t>(a) >> amount);
        else r = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(a)) >> amount);
        set(dst, r);
        break;
      }
      case A_UBFIZ: {
        // The low bits of the source move up to lsb and everything else becomes zero: 0x1FF with
        // lsb 4 and width 8 gives 0xFF0.
        const std::uint64_t lsb = operand(*in->operands[2]);
        const std::uint64_t bits = operand(*in->operands[3]);
        set(dst, (operand(*in->operands[1]) & a64_field_mask(static_cast<std::int64_t>(bits))) << lsb);
        break;
      }
      case A_BFI: {
        const std::uint64_t lsb = operand(*in->operands[2]);
        // The mask covers the field in the destination, whose other bits are kept. With lsb 8 and
        // width 8, inserting 0xAB into 0x12345678 gives 0x1234AB78.
        const std::uint64_t mask = a64_field_mask(static_cast<std::int64_t>(operand(*in->operands[3]))) << lsb;
        set(dst, (read(dst) & ~mask) | ((operand(*in->operands[1]) << lsb) & mask));
        break;
      }
      case A_UBFX:
      case A_SBFX: {
        const std::uint64_t lsb = operand(*in->operands[2]);
        const std::int64_t bits = static_cast<std::int64_t>(operand(*in->operands[3]));
        std::uint64_t v = (operand(*in->operands[1]) >> lsb) & a64_field_mask(bits);
        // Copies the field's top bit into all bits above it: an 8-bit field of 0x80 becomes
        // 0xFFFFFFFFFFFFFF80. The width must be at least 1 for this shift.
        if (in->opcode == A_SBFX && ((v >> (bits - 1)) & 1) != 0) v |= ~a64_field_mask(bits);
        set(dst, v);
        break;
      }
      case A_BFXIL: {
        const std::uint64_t lsb = operand(*in->operands[2]);
        // Here lsb applies to the source, and the field lands at bit 0 of the destination: lsb 8
        // and width 8 take 0xAB out of 0xABCD and replace only the lowest byte.
        const std::uint64_t mask = a64_field_mask(static_cast<std::int64_t>(operand(*in->operands[3])));
        set(dst, (read(dst) & ~mask) | ((operand(*in->operands[1]) >> lsb) & mask));
        break;
      }
      case A_UXT:
      case A_SXT: {
        // Any postfix other than B or H counts as a 32-bit extension.
        const int bits = in->oppostfix == PF_B ? 8 : in->oppostfix == PF_H ? 16 : 32;
        std::uint64_t v = operand(*in->operands[1]) & a64_field_mask(bits);
        if (in->opcode == A_SXT && ((v >> (bits - 1)) & 1) != 0) v |= ~a64_field_mask(bits);
        set(dst, v);
        break;
      }
      // An opcode not modelled above ends the run with its name in the failure text, so a test
      // cannot pass on a skipped instruction.
      default: failure = std::string("unsupported ") + opcode_text(in->opcode); break;
    }
  }
  return failure.empty();
}

}  // namespace qxc::testing_a64

#endif
