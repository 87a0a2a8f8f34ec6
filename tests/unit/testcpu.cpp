// The test back end: the register machine's instructions, the builder that
// feeds one register allocator, and the interpreter.
#include "testcpu.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "codegen/cg128.h"
#include "codegen/cg64.h"
#include "codegen/cgutils.h"
#include "codegen_fixture.h"
#include "driver/classes/cclasses.h"
#include "driver/messageout.h"
#include "driver/systems.h"

namespace qxc::testing_cpu {

namespace {

// Indexed directly by test_op in instruction_text, so the names must stay in the order of the
// enumeration and a new operation needs its entry at the same position.
const char* const testcpu_op_names[] = {"mov",  "movi", "ld",    "st",   "add",  "sub",   "mul",  "xor",
                                        "addi", "add3", "bcc",   "jmp",  "call", "ldx",   "stx",  "movx",
                                        "opr",  "opc",  "mulhi", "cmpb", "lea",  "copy",  "callr", "jf"};
// Indexed by test_cond in the same way. The name is appended to "bcc", so a less-than branch
// prints as "bcclt".
const char* const testcpu_cond_names[] = {"eq", "ne", "lt", "ge"};

// Builds the reload of a spilled register. The instruction is returned without being put in a
// list, so placing it is left to the caller. It has the same operand layout as ttestbackend::ld,
// which lets the interpreter run spill code like ordinary code.
tai_cpu_abstract* testcpu_spill_load(const treference& ref, TRegister r) {
  auto load = create<ttestinstruction>(tm_ld);
  load->set_register_operand(0, r);
  load->set_reference_operand(1, ref);
  return load;
}

// The register goes into operand 0 here too, although it is the source, because run takes the
// width of the access from operand 0.
tai_cpu_abstract* testcpu_spill_store(TRegister r, const treference& ref) {
  auto store = create<ttestinstruction>(tm_st);
  store->set_register_operand(0, r);
  store->set_reference_operand(1, ref);
  return store;
}

// ttestbackend installs this record as the global spill class while it lives, which is how
// spilling gets to build instructions of this machine.
const tspill_instruction_class testcpu_spill_instruction_record = {&testcpu_spill_load, &testcpu_spill_store};

// Keeps the low bytes of a value: 0x12345 at 2 bytes gives 0x2345. Eight bytes are returned
// unchanged, because a shift by 64 is undefined in C++.
std::uint64_t testcpu_mask_to(int bytes, std::uint64_t value) {
  return bytes >= 8 ? value : value & ((std::uint64_t{1} << (8 * bytes)) - 1);
}

// Sign-extends without branches: flipping the sign bit and subtracting it again spreads it
// upwards. For 0xF0 at 1 byte the sign is 0x80, the xor gives 0x70, and 0x70 - 0x80 is -16.
std::int64_t testcpu_signed_of(int bytes, std::uint64_t value) {
  if (bytes >= 8) return static_cast<std::int64_t>(value);
  std::uint64_t sign = std::uint64_t{1} << (8 * bytes - 1);
  value = testcpu_mask_to(bytes, value);
  return static_cast<std::int64_t>((value ^ sign) - sign);
}

// Clears bits 16 to 23 of the register number, so registers that differ only there share one entry
// in the machine's register map. This is how a value written at one width can be read back at
// another.
std::uint32_t testcpu_register_key(TRegister r) { return r & 0xFF00FFFFu; }

// The value read at `from` bytes (sign- or zero-extended), then cut to `to`
// bytes and extended again by the destination's signedness.
std::uint64_t testcpu_convert(std::uint64_t value, int from, bool from_signed, int to, bool to_signed) {
  // The order matters: the source's signedness decides how the value widens, and the destination's
  // how the cut value is extended. For 0xFF from 1 to 2 bytes with an unsigned destination, a
  // signed source gives 0xFFFF and an unsigned one 0x00FF.
  std::uint64_t v = from_signed ? static_cast<std::uint64_t>(testcpu_signed_of(from, value)) : testcpu_mask_to(from, value);
  return to_signed ? static_cast<std::uint64_t>(testcpu_signed_of(to, v)) : testcpu_mask_to(to, v);
}

// x op y at the width; false on a division by zero or an operation the
// machine lacks.
bool testcpu_operate(topcg op, int bytes, std::uint64_t x, std::uint64_t y, std::uint64_t& result) {
  const int bits = 8 * bytes;
  const std::uint64_t ux = testcpu_mask_to(bytes, x);
  const std::uint64_t uy = testcpu_mask_to(bytes, y);
  const std::int64_t sx = testcpu_signed_of(bytes, x);
  const std::int64_t sy = testcpu_signed_of(bytes, y);
  // Shift counts wrap at the width, which also keeps the C++ shifts defined. At 4 bytes a count of
  // 35 becomes 35 & 31 = 3.
  const int count = static_cast<int>(uy & static_cast<std::uint64_t>(bits - 1));
  switch (op) {
    case OP_MOVE: result = uy; break;
    case OP_ADD: result = ux + uy; break;
    case OP_SUB: result = ux - uy; break;
    case OP_AND: result = ux & uy; break;
    case OP_OR: result = ux | uy; break;
    case OP_XOR: result = ux ^ uy; break;
    case OP_MUL:
    // One case serves both multiplications, since the low half of a product is the same for signed
    // and unsigned operands. The high half is where they differ, and tm_mulhi handles that.
    case OP_IMUL: result = ux * uy; break;
    // The one-operand operations work on y and ignore x, which is why run can pass 0 for x.
    case OP_NEG: result = 0 - uy; break;
    case OP_NOT: result = ~uy; break;
    case OP_SHL: result = ux << count; break;
    case OP_SHR: result = ux >> count; break;
    case OP_SAR: result = static_cast<std::uint64_t>(sx >> count); break;
    // A count of zero is taken out first, because the other half of the rotation would then shift
    // by the full width, which is undefined at 64 bits. At 1 byte, 0x81 rotated left by 1 gives
    // 0x102 | 0x01 = 0x103, and the mask below leaves 0x03.
    case OP_ROL: result = count == 0 ? ux : (ux << count) | (ux >> (bits - count)); break;
    case OP_ROR: result = count == 0 ? ux : (ux >> count) | (ux << (bits - count)); break;
    case OP_DIV:
      if (uy == 0) return false;
      result = ux / uy;
      break;
    case OP_IDIV:
      // Besides zero, this refuses the lowest value divided by -1, such as -128 / -1 at 1 byte.
      // The quotient 128 does not fit the width, and at 8 bytes the C++ division itself would be
      // undefined.
      if (sy == 0 || (sy == -1 && sx == testcpu_signed_of(bytes, std::uint64_t{1} << (bits - 1)))) return false;
      result = static_cast<std::uint64_t>(sx / sy);
      break;
    default: return false;
  }
  // The cases above may leave bits beyond the width; this cut makes results wrap. At 1 byte, 0xFF
  // + 1 is 0x100 and becomes 0.
  result = testcpu_mask_to(bytes, result);
  return true;
}

// Both readings of the operands are prepared because the conditions divide into signed and
// unsigned ones. With a = 0xFF and b = 1 at 1 byte, OC_GT sees -1 > 1 and is false, while OC_A
// sees 255 > 1 and is true.
bool testcpu_compare(TOpCmp cmp, int bytes, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t ua = testcpu_mask_to(bytes, a), ub = testcpu_mask_to(bytes, b);
  const std::int64_t sa = testcpu_signed_of(bytes, a), sb = testcpu_signed_of(bytes, b);
  switch (cmp) {
    case OC_EQ: return ua == ub;
    case OC_NE: return ua != ub;
    case OC_GT: return sa > sb;
    case OC_LT: return sa < sb;
    case OC_GTE: return sa >= sb;
    case OC_LTE: return sa <= sb;
    case OC_A: return ua > ub;
    case OC_B: return ua < ub;
    case OC_AE: return ua >= ub;
    case OC_BE: return ua <= ub;
    // A condition outside the list counts as not met, so the branch falls through to the next
    // instruction.
    default: return false;
  }
}

}  // namespace

// The interpreter takes operand widths from here. Sub-registers without a case of their own count
// as 8 bytes, and that includes whole vector registers, so the machine carries 64 bits of them.
int register_bytes(TRegister r) {
  // Floating-point registers hold any real whatever their sub-register
  // (the x87 names its doubles by R_SUBD).
  if (register_type_of(r) == R_FPUREGISTER) return 8;
  switch (subregister_of(r)) {
    case R_SUBL:
    case R_SUBH: return 1;
    case R_SUBW: return 2;
    case R_SUBD: return 4;
    default: return 8;
  }
}

// ---------------------------------------------------------------------------
// Instructions.

bool ttestinstruction::is_move_to_same_register(TRegisterType type) const {
  // Converting moves (tm_movx) are not reported even when both registers agree, because they can
  // change the value and must not be dropped as redundant.
  if (test_op != tm_mov || operand_count != 2) return false;
  const toper& d = *operands[0];
  const toper& s = *operands[1];
  // The superregisters are compared without their sub-registers, so a move between two widths of
  // one register counts as a move to itself.
  return d.operand_type == top_reg && s.operand_type == top_reg && register_type_of(d.reg) == type &&
         register_type_of(s.reg) == type && superregister_of(d.reg) == superregister_of(s.reg);
}

// Tells the register allocator which operands an instruction reads and writes, so it has to agree
// with what run does. A spilled operand needs a reload when it is read and a store when it is
// written. Stores, branches and calls reach the default: their operand 0 is a source, so it is
// read.
topertype ttestinstruction::get_operand_access_type(int n) const {
  switch (test_op) {
    case tm_mov:
    case tm_movi:
    case tm_ld:
    case tm_add3:
    case tm_ldx:
    case tm_movx:
    case tm_mulhi:
    case tm_lea: return n == 0 ? operand_write : operand_read;
    case tm_opr:
      // These three replace the destination without looking at its old value, so it is a pure
      // write. This matches the unary test in run, which does not read operand 0 for them.
      if (cg_op == OP_NEG || cg_op == OP_NOT || cg_op == OP_MOVE) return n == 0 ? operand_write : operand_read;
      return n == 0 ? operand_readwrite : operand_read;
    case tm_opc:
    case tm_add:
    case tm_sub:
    case tm_mul:
    case tm_xor:
    case tm_addi: return n == 0 ? operand_readwrite : operand_read;
    default: return operand_read;
  }
}

std::string instruction_text(const ttestinstruction& instruction) {
  std::string text = testcpu_op_names[instruction.test_op];
  if (instruction.test_op == tm_bcc) text += testcpu_cond_names[instruction.test_cond];
  if (instruction.test_op == tm_opr || instruction.test_op == tm_opc) {
    // Indexed by cg_op, so the order must follow the topcg enumeration.
    static const char* const op_names[] = {"none", "move", "add", "and", "div", "idiv", "imul", "mul", "neg",
                                           "not",  "or",   "sar", "shl", "shr", "sub",  "xor",  "rol", "ror"};
    text += std::string(".") + op_names[instruction.cg_op];
  }
  // Loads and converting moves show the width they read from, the others the width they work at. A
  // 1-byte load extended to 4 bytes starts with "ldx1", a 4-byte addition with "opr.add4".
  if (instruction.test_op == tm_ldx || instruction.test_op == tm_stx || instruction.test_op == tm_movx ||
      instruction.test_op == tm_opr || instruction.test_op == tm_opc)
    text += std::to_string(instruction.test_op == tm_ldx || instruction.test_op == tm_movx
                               ? instruction.from_bytes
                               : instruction.to_bytes);
  for (int n = 0; n < instruction.operand_count; ++n) {
    text += n == 0 ? " " : ", ";
    const toper& o = *instruction.operands[n];
    switch (o.operand_type) {
      case top_reg: text += virtual_register_name(o.reg).str(); break;
      case top_const: text += "#" + std::to_string(o.val); break;
      // The offset is printed even when it is zero, and a negative one follows the plus sign, as
      // in "+-8". The scale factor is not part of the text, so two references that differ only in
      // scale look the same.
      case top_ref: {
        text += "[";
        if (o.ref->base != 0) text += virtual_register_name(o.ref->base).str();
        if (o.ref->index != 0) text += "+" + virtual_register_name(o.ref->index).str();
        text += "+" + std::to_string(o.ref->offset) + "]";
        break;
      }
      default: text += "?"; break;
    }
  }
  // Every target prints as a plain "L", so the expected text in a test does not depend on label
  // numbering. Which label is meant cannot be told from the text.
  if (instruction.target != nullptr) text += std::string(instruction.operand_count > 0 ? ", " : " ") + "L";
  if (!instruction.callee.empty()) text += " " + instruction.callee;
  return text;
}

// Gives one line per item for comparing whole lists in tests. Item kinds without a case are
// skipped silently, so their presence does not show in the text.
std::string list_text(const TAsmList& list) {
  std::string text;
  for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
    auto hp = static_cast<tai*>(item);
    switch (hp->item_kind) {
      case ait_instruction: text += instruction_text(*static_cast<ttestinstruction*>(hp)) + "\n"; break;
      case ait_label: text += "L:\n"; break;
      case ait_regalloc: {
        auto marker = static_cast<tai_regalloc*>(hp);
        // Indexed by allocation_type and therefore bound to the order of that enumeration.
        static const char* const kinds[] = {"alloc", "dealloc", "sync", "resize", "markused"};
        text += std::string(kinds[marker->allocation_type]) + " " + virtual_register_name(marker->register_).str() +
                "\n";
        break;
      }
      case ait_comment: text += std::string("# ") + static_cast<tai_comment*>(hp)->text + "\n"; break;
      default: break;
    }
  }
  return text;
}

// ---------------------------------------------------------------------------
// The builder.

class ttestbackend::tbackendprocinfo : public tprocinfo {
  QXC_CLASS(tbackendprocinfo, tprocinfo)

  tbackendprocinfo() : tprocinfo(nullptr) {}
  // The builder lays out no stack frame, so there is no size to work out.
  void compute_frame_size() override {}
};

// Lists the machine registers that an allocator may hand out, in ascending order. The stack and
// frame pointers are left out, because giving them to a variable would destroy the addresses of
// the spill slots. Both limits are needed: the numbers must stay below the first virtual register
// and within the CPU's register set.
std::vector<TSuperRegister> ttestbackend::usable_order() {
  std::vector<TSuperRegister> order;
  for (int n = 0; n < first_virtual_int_superregister && n <= highest_cpu_superregister; ++n)
    if (n != superregister_of(NR_STACK_POINTER_REG) && n != superregister_of(NR_FRAME_POINTER_REG))
      order.push_back(static_cast<TSuperRegister>(n));
  return order;
}

TRegister ttestbackend::frame_register() { return NR_FRAME_POINTER_REG; }

// Limits the allocator to the first k usable registers, so a small k forces spills. k must not
// exceed the length of usable_order, since resize would fill the rest with zeros and list register
// 0 again.
ttestbackend::ttestbackend(int k) {
  std::vector<TSuperRegister> usable = usable_order();
  usable.resize(static_cast<std::size_t>(k));
  set_up(usable, build_pointer_size == 8 ? R_SUBQ : R_SUBD);
}

ttestbackend::ttestbackend(const std::vector<TSuperRegister>& usable, TSubRegister sub) { set_up(usable, sub); }

void ttestbackend::set_up(const std::vector<TSuperRegister>& usable, TSubRegister sub) {
  sub_ = sub;
  usable_ = usable;
  // The globals are saved before they are replaced, and the destructor puts them back. Builders
  // that overlap must therefore be destroyed in the reverse order of their creation.
  saved_procinfo_ = current_procinfo;
  saved_tg_ = current_tg;
  saved_spill_class_ = spill_instruction_class;
  saved_hook_ = add_reg_instruction_hook;
  procinfo_ = create<tbackendprocinfo>();
  procinfo_->frame_pointer = frame_register();
  current_procinfo = procinfo_;
  tg_ = create<ttgobj>();
  current_tg = tg_;
  spill_instruction_class = &testcpu_spill_instruction_record;
  // The allocator is given the index of the last usable register and not the count, hence the
  // minus one: four registers are passed as 3.
  rg = create<trgobj>(R_INTREGISTER, sub, usable.data(), static_cast<std::int32_t>(usable.size()) - 1,
                      first_virtual_int_superregister, tcpuregisterset());
  // From here on the hook leads to note_register, which needs rg, so it is installed after the
  // allocator exists.
  add_reg_instruction_hook = tadd_reg_instruction_proc::bind<&ttestbackend::note_register>(this);
}

ttestbackend::~ttestbackend() {
  // The hook goes first because it is bound to this object and uses rg, which is freed a few lines
  // below.
  add_reg_instruction_hook = saved_hook_;
  spill_instruction_class = saved_spill_class_;
  list.free_all_items();
  free_object(rg);
  // Each global gets its old value back before the object it pointed to is freed, so it does not
  // dangle in between.
  current_tg = saved_tg_;
  free_object(tg_);
  current_procinfo = saved_procinfo_;
  free_object(procinfo_);
}

// Register 0 means "no register" and is skipped, as are registers of another type, for which rg is
// not responsible. The builder's current weight is recorded with the use, so a test can set it
// before adding instructions.
void ttestbackend::note_register(tai_cpu_abstract* instruction, TRegister r) {
  if (r != 0 && register_type_of(r) == rg->register_type) rg->record_register_use(instruction, r, weight);
}

TRegister ttestbackend::reg() { return rg->new_virtual_register(&list, sub_); }

// Names a fixed machine register without asking the allocator, in contrast to reg, which makes a
// new virtual one.
TRegister ttestbackend::cpu(TSuperRegister n) const { return make_register(R_INTREGISTER, n, sub_); }

// The list owns the instruction from here on and the destructor frees it. The returned pointer is
// for inspecting or adjusting it, and must not be freed by the test.
ttestinstruction* ttestbackend::add(ttestinstruction* instruction) {
  list.append_item(instruction);
  return instruction;
}

ttestinstruction* ttestbackend::mov(TRegister d, TRegister s, bool record) {
  auto i = create<ttestinstruction>(tm_mov);
  i->set_register_operand(0, d);
  i->set_register_operand(1, s);
  // Without this call the allocator does not learn of the instruction as a move, so a test can
  // have a copy that is not a candidate for merging its two registers.
  if (record) rg->record_move(i);
  return add(i);
}

ttestinstruction* ttestbackend::movi(TRegister d, std::int64_t c) {
  auto i = create<ttestinstruction>(tm_movi);
  i->set_register_operand(0, d);
  i->set_constant_operand(1, c);
  return add(i);
}

namespace {
treference testcpu_reference(TRegister base, TRegister index, std::int64_t offset, std::uint8_t scale) {
  treference ref;
  // The offset is narrowed to 32 bits here, so larger offsets cannot be expressed. Index and scale
  // are filled in afterwards, and a scale of 0 counts as 1 when the address is computed.
  make_base_reference(ref, base, static_cast<std::int32_t>(offset), no_temp_position, 1, tvolatilityset());
  ref.index = index;
  ref.scale_factor = scale;
  return ref;
}
}  // namespace

// No size is given: the interpreter loads as many bytes as the sub-register of d holds.
ttestinstruction* ttestbackend::ld(TRegister d, TRegister base, TRegister index, std::int64_t offset,
                                   std::uint8_t scale) {
  auto i = create<ttestinstruction>(tm_ld);
  i->set_register_operand(0, d);
  i->set_reference_operand(1, testcpu_reference(base, index, offset, scale));
  return add(i);
}

ttestinstruction* ttestbackend::st(TRegister s, TRegister base, TRegister index, std::int64_t offset,
                                   std::uint8_t scale) {
  auto i = create<ttestinstruction>(tm_st);
  i->set_register_operand(0, s);
  i->set_reference_operand(1, testcpu_reference(base, index, offset, scale));
  return add(i);
}

// Serves the two-operand forms, where d is both first source and result: tm_sub computes d = d -
// s.
ttestinstruction* ttestbackend::op2(ttestop op, TRegister d, TRegister s) {
  auto i = create<ttestinstruction>(op);
  i->set_register_operand(0, d);
  i->set_register_operand(1, s);
  return add(i);
}

ttestinstruction* ttestbackend::addi(TRegister d, std::int64_t c) {
  auto i = create<ttestinstruction>(tm_addi);
  i->set_register_operand(0, d);
  i->set_constant_operand(1, c);
  return add(i);
}

ttestinstruction* ttestbackend::add3(TRegister d, TRegister a, TRegister b) {
  auto i = create<ttestinstruction>(tm_add3);
  i->set_register_operand(0, d);
  i->set_register_operand(1, a);
  i->set_register_operand(2, b);
  return add(i);
}

// Branches to target when the signed comparison of a with b holds. The label has to be placed in
// the same list before the code is run, or run ends with a failure.
ttestinstruction* ttestbackend::bcc(ttestcond cond, TRegister a, TRegister b, TAsmLabel* target) {
  auto i = create<ttestinstruction>(tm_bcc);
  i->set_register_operand(0, a);
  i->set_register_operand(1, b);
  i->test_cond = cond;
  i->target = target;
  i->is_jump = true;
  return add(i);
}

ttestinstruction* ttestbackend::jmp(TAsmLabel* target) {
  auto i = create<ttestinstruction>(tm_jmp);
  i->target = target;
  i->is_jump = true;
  return add(i);
}

// The call has no operands. The routine registered under this name gets the whole machine and
// finds its arguments in registers or memory by itself.
ttestinstruction* ttestbackend::call(const std::string& name) {
  auto i = create<ttestinstruction>(tm_call);
  i->callee = name;
  return add(i);
}

// Takes ownership of the new allocator and frees the old one together with the uses and moves it
// had recorded. It should therefore be called before any register is requested or instruction
// added.
void ttestbackend::use_allocator(trgobj* allocator) {
  free_object(rg);
  rg = allocator;
}

// The label exists but marks no position until place puts it in the list, so a forward branch can
// refer to it first.
TAsmLabel* ttestbackend::new_label() {
  TAsmLabel* label = nullptr;
  current_asmdata->create_jump_label(label);
  return label;
}

void ttestbackend::place(TAsmLabel* label) { list.append_item(tai_label::create_for_label(label)); }

// ---------------------------------------------------------------------------
// The interpreter.

ttestmachine::ttestmachine(bool big_endian, std::size_t memory_size) : big_endian(big_endian), memory(memory_size) {}

// Asks whether a register was ever written, without recording a failure as read_register would.
bool ttestmachine::has_register(TRegister r) const { return registers.count(testcpu_register_key(r)) != 0; }

std::uint64_t ttestmachine::read_register(TRegister r) {
  auto it = registers.find(testcpu_register_key(r));
  if (it == registers.end()) {
    // The first failure is kept, since later ones are often just its consequences. The zero lets
    // the current instruction finish, and run stops before the next one.
    if (failure.empty()) failure = "read of unset register " + virtual_register_name(r).str();
    return 0;
  }
  // The stored value is cut at the reading register's width, so a value written at 8 bytes and
  // read through a 1-byte sub-register gives its low byte.
  return testcpu_mask_to(register_bytes(r), it->second);
}

// Replaces the whole stored value and does not merge: after a 1-byte write of 0xFF, reading the
// same register at 8 bytes gives 0xFF, whatever it held before.
void ttestmachine::write_register(TRegister r, std::uint64_t value) {
  registers[testcpu_register_key(r)] = testcpu_mask_to(register_bytes(r), value);
}

std::uint64_t ttestmachine::load(std::uint64_t address, int size) {
  // Compares the room left with the size instead of adding address and size, because that sum
  // could wrap for a huge address. With 16 bytes of memory, a load of 8 at address 12 has 4 left
  // and fails.
  if (address > memory.size() || memory.size() - address < static_cast<std::size_t>(size)) {
    if (failure.empty()) failure = "load outside memory at " + std::to_string(address);
    return 0;
  }
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) {
    // The value is built from its most significant byte, which lies first in big-endian memory and
    // last in little-endian. The bytes 0x34, 0x12 load as 0x1234 on a little-endian machine and as
    // 0x3412 on a big-endian one.
    std::uint64_t byte = memory[address + static_cast<std::size_t>(big_endian ? i : size - 1 - i)];
    value = (value << 8) | byte;
  }
  return value;
}

void ttestmachine::store(std::uint64_t address, int size, std::uint64_t value) {
  // The range is checked before the first byte is written, so a refused store leaves memory as it
  // was.
  if (address > memory.size() || memory.size() - address < static_cast<std::size_t>(size)) {
    if (failure.empty()) failure = "store outside memory at " + std::to_string(address);
    return;
  }
  for (int i = 0; i < size; ++i) {
    // Works the other way round from load: the lowest byte is written first and the value shifted
    // down, starting at the far end for big-endian memory.
    memory[address + static_cast<std::size_t>(big_endian ? size - 1 - i : i)] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

std::uint64_t ttestmachine::address_of(const treference& ref) {
  // The offset is sign-extended before it becomes unsigned, so negative offsets work through
  // wrap-around: base 100 with offset -8 gives 92.
  std::uint64_t address = static_cast<std::uint64_t>(static_cast<std::int64_t>(ref.offset));
  if (ref.base != 0) address += read_register(ref.base);
  if (ref.index != 0) address += read_register(ref.index) * (ref.scale_factor == 0 ? 1 : ref.scale_factor);
  return address;
}

// Executes the list from its first item and returns true when it runs off the end without a
// failure. Failure text and step count start afresh, but registers and memory are kept, so a test
// can set inputs beforehand, read results afterwards, and must clear leftovers itself between
// runs.
bool ttestmachine::run(const TAsmList& list, std::uint64_t step_limit) {
  failure.clear();
  steps = 0;
  // Labels are collected in a pass of their own, so that a jump can reach one that stands further
  // down the list.
  std::unordered_map<const TAsmLabel*, TLinkedListItem*> labels;
  for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
    if (static_cast<tai*>(item)->item_kind == ait_label) labels[static_cast<tai_label*>(item)->label] = item;
  TLinkedListItem* item = list.first;
  while (item != nullptr && failure.empty()) {
    auto hp = static_cast<tai*>(item);
    // Moves on before the instruction is executed, so that a jump can simply overwrite item with
    // its target.
    item = item->next;
    if (hp->item_kind != ait_instruction) continue;
    // Guards against endless loops. Labels and markers were skipped above and do not count. With a
    // limit of 100, a hundred instructions run and the next one fails.
    if (++steps > step_limit) {
      failure = "step limit reached";
      break;
    }
    auto& i = *static_cast<ttestinstruction*>(hp);
    auto reg = [&](int n) { return i.operands[n]->reg; };
    auto value = [&](int n) { return read_register(reg(n)); };
    // Operand 0 sets the access width for plain loads and stores. Calls have no operands and block
    // copies start with a reference; they get 8, which they do not use.
    const int bytes = i.operand_count > 0 && i.operands[0]->operand_type == top_reg ? register_bytes(reg(0)) : 8;
    switch (i.test_op) {
      case tm_mov: write_register(reg(0), value(1)); break;
      case tm_movi: write_register(reg(0), static_cast<std::uint64_t>(i.operands[1]->val)); break;
      case tm_ld: {
        // The address is worked out before the destination is written, so a load may overwrite its
        // own base register.
        std::uint64_t address = address_of(*i.operands[1]->ref);
        std::uint64_t loaded = load(address, bytes);
        write_register(reg(0), loaded);
        break;
      }
      case tm_st: store(address_of(*i.operands[1]->ref), bytes, value(0)); break;
      case tm_add: write_register(reg(0), value(0) + value(1)); break;
      case tm_sub: write_register(reg(0), value(0) - value(1)); break;
      case tm_mul: write_register(reg(0), value(0) * value(1)); break;
      case tm_xor: write_register(reg(0), value(0) ^ value(1)); break;
      case tm_addi: write_register(reg(0), value(0) + static_cast<std::uint64_t>(i.operands[1]->val)); break;
      case tm_add3: {
        std::uint64_t sum = value(1) + value(2);
        write_register(reg(0), sum);
        break;
      }
      case tm_bcc: {
        // Each side is sign-extended from its own register's width, so the four conditions compare
        // as signed numbers even between registers of different widths.
        std::int64_t a = testcpu_signed_of(register_bytes(reg(0)), value(0));
        std::int64_t b = testcpu_signed_of(register_bytes(reg(1)), value(1));
        bool taken = false;
        switch (i.test_cond) {
          case tc_eq: taken = a == b; break;
          case tc_ne: taken = a != b; break;
          case tc_lt: taken = a < b; break;
          case tc_ge: taken = a >= b; break;
        }
        // A branch not taken leaves the switch here. A taken one falls through the flags case,
        // whose test applies to tm_jf alone, into the common jump code.
        if (!taken) break;
        [[fallthrough]];
      }
      case tm_jf:
        // The test on the operation is needed because taken tm_bcc branches pass through here too.
        // A flags jump is taken when its condition number is listed in flags_holding, which a test
        // fills.
        if (i.test_op == tm_jf &&
            std::find(flags_holding.begin(), flags_holding.end(), i.flags_condition) == flags_holding.end())
          break;
        [[fallthrough]];
      case tm_jmp: {
        auto it = labels.find(i.target);
        if (it == labels.end()) {
          failure = "jump to a label not in the list";
          break;
        }
        // Continues at the label item itself, which the loop then skips as a non-instruction.
        item = it->second;
        break;
      }
      case tm_ldx: {
        // Reads the source width from memory and then converts. A signed byte 0x80 loaded into a
        // 4-byte signed destination becomes 0xFFFFFF80 in a 4-byte register.
        std::uint64_t loaded = load(address_of(*i.operands[1]->ref), i.from_bytes);
        write_register(reg(0), testcpu_convert(loaded, i.from_bytes, i.from_signed, i.to_bytes, i.to_signed));
        break;
      }
      // Stores the low to_bytes of the register. The source size plays no part, as narrowing only
      // drops the upper bytes.
      case tm_stx: store(address_of(*i.operands[1]->ref), i.to_bytes, value(0)); break;
      case tm_movx:
        write_register(reg(0), testcpu_convert(value(1), i.from_bytes, i.from_signed, i.to_bytes, i.to_signed));
        break;
      case tm_opr:
      case tm_opc: {
        // The destination of a one-operand operation may still be unset, and reading it would
        // count as a failure, so x is 0 in that case.
        const bool unary = i.cg_op == OP_NEG || i.cg_op == OP_NOT || i.cg_op == OP_MOVE;
        std::uint64_t x = unary ? 0 : value(0);
        std::uint64_t y = i.test_op == tm_opr ? value(1) : static_cast<std::uint64_t>(i.operands[1]->val);
        std::uint64_t result = 0;
        // A division that cannot be done becomes a failure of the simulated program and does not
        // trap in the test process.
        if (!testcpu_operate(i.cg_op, i.to_bytes, x, y, result)) {
          failure = "operation the machine cannot do";
          break;
        }
        write_register(reg(0), result);
        break;
      }
      // Forms the full product in 128 bits and keeps the half above the operand width. At 4 bytes,
      // 0xFFFFFFFF times itself gives 0xFFFFFFFE when unsigned; signed it is -1 * -1 = 1, so the
      // high half is 0.
      case tm_mulhi: {
        const int bits = 8 * i.to_bytes;
        std::uint64_t result;
        if (i.to_signed) {
          __int128 product = static_cast<__int128>(testcpu_signed_of(i.to_bytes, value(1))) *
                             static_cast<__int128>(testcpu_signed_of(i.to_bytes, value(2)));
          result = static_cast<std::uint64_t>(static_cast<unsigned __int128>(product >> bits));
        } else {
          unsigned __int128 product = static_cast<unsigned __int128>(testcpu_mask_to(i.to_bytes, value(1))) *
                                      static_cast<unsigned __int128>(testcpu_mask_to(i.to_bytes, value(2)));
          result = static_cast<std::uint64_t>(product >> bits);
        }
        write_register(reg(0), testcpu_mask_to(i.to_bytes, result));
        break;
      }
      case tm_lea: write_register(reg(0), address_of(*i.operands[1]->ref)); break;
      case tm_copy: {
        std::uint64_t from = address_of(*i.operands[0]->ref);
        std::uint64_t to = address_of(*i.operands[1]->ref);
        std::uint64_t length = static_cast<std::uint64_t>(i.operands[2]->val);
        // Copies upwards one byte at a time, so each byte is written before the next is read,
        // which shows when the blocks overlap. The failure test ends the loop at the first access
        // outside memory.
        for (std::uint64_t n = 0; n < length && failure.empty(); ++n) store(to + n, 1, load(from + n, 1));
        break;
      }
      case tm_cmpb: {
        // The second operand is the left side: the test reads "operand 1 cmp operand 0". With 5 in
        // operand 0 and 3 in operand 1, OC_LT asks whether 3 < 5 and the branch is taken.
        if (!testcpu_compare(i.cmp, i.to_bytes, value(1), value(0))) break;
        auto it = labels.find(i.target);
        if (it == labels.end()) {
          failure = "jump to a label not in the list";
          break;
        }
        item = it->second;
        break;
      }
      // The register's value is not looked at: indirect calls go to the routine registered under
      // "*".
      case tm_callr: {
        auto it = routines.find("*");
        if (it == routines.end()) {
          failure = "indirect call without a routine";
          break;
        }
        it->second(*this);
        break;
      }
      case tm_call: {
        // Routines are C++ callbacks supplied by the test. One may set failure itself, which stops
        // the run after the call.
        auto it = routines.find(i.callee);
        if (it == routines.end()) {
          failure = "call of unknown routine " + i.callee;
          break;
        }
        it->second(*this);
        break;
      }
    }
  }
  return failure.empty();
}

// ---------------------------------------------------------------------------
// The machine's low-level code generator.

namespace {

// Relies on the signed sizes standing next to each other in the enumeration. A size outside that
// range is treated as unsigned.
bool testcpu_is_signed(TCgSize size) { return size >= OS_S8 && size <= OS_S128; }

// Sizes without a usable byte count, and those over 8 bytes, are treated as 8, because a machine
// register holds 64 bits. A 16-byte size therefore moves 8 bytes.
std::uint8_t testcpu_bytes_of(TCgSize size) {
  std::int32_t bytes = tcgsize_byte_size[size];
  return static_cast<std::uint8_t>(bytes <= 0 || bytes > 8 ? 8 : bytes);
}

// Both ends are included, and an empty list results when from is greater than to.
std::vector<TSuperRegister> testcpu_numbers(int from, int to) {
  std::vector<TSuperRegister> numbers;
  for (int n = from; n <= to; ++n) numbers.push_back(static_cast<TSuperRegister>(n));
  return numbers;
}

trgobj* testcpu_allocator(TRegisterType type, TSubRegister sub, const std::vector<TSuperRegister>& usable,
                          std::uint16_t first_virtual) {
  return create<trgobj>(type, sub, usable.data(), static_cast<std::int32_t>(usable.size()) - 1, first_virtual,
                        tcpuregisterset());
}

constexpr TSubRegister testcpu_word_sub = build_pointer_size == 8 ? R_SUBQ : R_SUBD;

}  // namespace

void ttestcg::set_up_register_allocators() {
  // The base class sets up first and the machine's own allocators are then put in place; tearing
  // down goes the opposite way.
  tcg::set_up_register_allocators();
  allocators[R_INTREGISTER] =
      testcpu_allocator(R_INTREGISTER, testcpu_word_sub, ttestbackend::usable_order(), first_virtual_int_superregister);
  // For these two classes the machine numbers are those below the first virtual one, with nothing
  // reserved, unlike the integers, where the stack and frame pointers are left out.
  allocators[R_FPUREGISTER] = testcpu_allocator(R_FPUREGISTER, R_SUBNONE,
                                                testcpu_numbers(0, first_virtual_fpu_superregister - 1),
                                                first_virtual_fpu_superregister);
  allocators[R_MMREGISTER] = testcpu_allocator(R_MMREGISTER, R_SUBMMWHOLE,
                                               testcpu_numbers(0, first_virtual_mm_superregister - 1),
                                               first_virtual_mm_superregister);
  // Address registers get an allocator of their own on request, with the same numbers as the
  // integer one, for tests of code that keeps the two classes apart.
  if (with_address_allocator_)
    allocators[R_ADDRESSREGISTER] = testcpu_allocator(R_ADDRESSREGISTER, testcpu_word_sub, ttestbackend::usable_order(),
                                                      first_virtual_int_superregister);
}

void ttestcg::tear_down_register_allocators() {
  // Each slot is set to null as it is freed, so no pointer to a dead allocator is left for the
  // base class's tear-down.
  for (auto& a : allocators) free_and_nil(a);
  tcg::tear_down_register_allocators();
}

ttestinstruction* ttestcg::emit(TAsmList* list, ttestinstruction* instruction) {
  list->append_item(instruction);
  return instruction;
}

// Common to loads, stores and converting moves. r is operand 0 throughout: the destination of a
// load or move, but the source of a store. With a null ref, operand 1 is the register source.
void ttestcg::emit_convert(TAsmList* list, ttestop op, TCgSize fromsize, TCgSize tosize, TRegister r,
                           const treference* ref, TRegister source) {
  auto i = create<ttestinstruction>(op);
  i->from_bytes = testcpu_bytes_of(fromsize);
  i->from_signed = testcpu_is_signed(fromsize);
  i->to_bytes = testcpu_bytes_of(tosize);
  i->to_signed = testcpu_is_signed(tosize);
  i->set_register_operand(0, r);
  if (ref != nullptr) i->set_reference_operand(1, *ref);
  else i->set_register_operand(1, source);
  emit(list, i);
  // A move between equal sizes keeps the value, so the allocator may merge its registers. A move
  // that changes the size converts and has to stay, so it is not recorded.
  if (op == tm_movx && fromsize == tosize) record_move_instruction(i);
}

void ttestcg::call_routine_by_name(TAsmList* list, const shortstring& name, bool /*weak*/) {
  auto i = create<ttestinstruction>(tm_call);
  i->callee = name.str();
  emit(list, i);
}

void ttestcg::call_routine_by_register(TAsmList* list, TRegister r) {
  auto i = create<ttestinstruction>(tm_callr);
  i->set_register_operand(0, r);
  emit(list, i);
}

void ttestcg::load_constant_to_register(TAsmList* list, TCgSize size, aint value, TRegister r) {
  auto i = create<ttestinstruction>(tm_movi);
  i->set_register_operand(0, r);
  // Brings the constant into the form a register of that size would hold: -1 becomes 255 for an
  // unsigned byte, and 255 becomes -1 for a signed one.
  i->set_constant_operand(1, testcpu_is_signed(size) ? testcpu_signed_of(testcpu_bytes_of(size), static_cast<std::uint64_t>(value))
                                                     : static_cast<std::int64_t>(testcpu_mask_to(testcpu_bytes_of(size), static_cast<std::uint64_t>(value))));
  emit(list, i);
}

void ttestcg::store_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                          const treference& ref) {
  emit_convert(list, tm_stx, fromsize, tosize, r, &ref, 0);
}

void ttestcg::move_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                        TRegister destination) {
  emit_convert(list, tm_movx, fromsize, tosize, destination, nullptr, source);
}

void ttestcg::load_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                         TRegister r) {
  emit_convert(list, tm_ldx, fromsize, tosize, r, &ref, 0);
}

void ttestcg::load_address_to_register(TAsmList* list, const treference& ref, TRegister r) {
  // Computes the address without touching memory, so it also works for a reference that lies
  // outside the machine's memory.
  auto i = create<ttestinstruction>(tm_lea);
  i->set_register_operand(0, r);
  i->set_reference_operand(1, ref);
  emit(list, i);
}

void ttestcg::multiply_high_registers(TAsmList* list, TCgSize size, TRegister source1, TRegister source2,
                                      TRegister destination) {
  auto i = create<ttestinstruction>(tm_mulhi);
  i->to_bytes = testcpu_bytes_of(size);
  i->to_signed = testcpu_is_signed(size);
  i->set_register_operand(0, destination);
  i->set_register_operand(1, source1);
  i->set_register_operand(2, source2);
  emit(list, i);
}

void ttestcg::move_fpu_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                            TRegister destination) {
  // Floating-point values travel as bit patterns through the same instructions as integers. Sizes
  // matter as byte counts, and no rounding or change of format takes place.
  emit_convert(list, tm_movx, fromsize, tosize, destination, nullptr, source);
}

void ttestcg::load_reference_to_fpu_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                             const treference& ref, TRegister r) {
  emit_convert(list, tm_ldx, fromsize, tosize, r, &ref, 0);
}

void ttestcg::store_fpu_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                              const treference& ref) {
  emit_convert(list, tm_stx, fromsize, tosize, r, &ref, 0);
}

void ttestcg::move_mm_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                           TRegister destination, pmmshuffle /*shuffle*/) {
  // The shuffle is ignored: a vector move carries the low bytes of the register, up to eight.
  emit_convert(list, tm_movx, fromsize, tosize, destination, nullptr, source);
}

void ttestcg::load_reference_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                            const treference& ref, TRegister r, pmmshuffle /*shuffle*/) {
  emit_convert(list, tm_ldx, fromsize, tosize, r, &ref, 0);
}

void ttestcg::store_mm_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                             const treference& ref, pmmshuffle /*shuffle*/) {
  emit_convert(list, tm_stx, fromsize, tosize, r, &ref, 0);
}

void ttestcg::mm_operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                             TRegister destination, pmmshuffle /*shuffle*/) {
  // Vector operations run as integer operations on one value of the given size, not element by
  // element.
  operation_register_register(list, op, size, source, destination);
}

void ttestcg::operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r) {
  // The call may rewrite both op and value, so the tests for "nothing to do" and "just load a
  // constant" have to come after it.
  simplify_constant_operation(size, op, value);
  if (op == OP_NONE) return;
  if (op == OP_MOVE) {
    load_constant_to_register(list, size, value, r);
    return;
  }
  auto i = create<ttestinstruction>(tm_opc);
  i->cg_op = op;
  i->to_bytes = testcpu_bytes_of(size);
  i->to_signed = testcpu_is_signed(size);
  i->set_register_operand(0, r);
  i->set_constant_operand(1, value);
  emit(list, i);
}

// Computes destination = destination op source; the one-operand operations take source alone and
// overwrite destination.
void ttestcg::operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                          TRegister destination) {
  auto i = create<ttestinstruction>(tm_opr);
  i->cg_op = op;
  i->to_bytes = testcpu_bytes_of(size);
  i->to_signed = testcpu_is_signed(size);
  i->set_register_operand(0, destination);
  i->set_register_operand(1, source);
  emit(list, i);
}

void ttestcg::compare_register_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r1,
                                                   TRegister r2, TAsmLabel* label) {
  auto i = create<ttestinstruction>(tm_cmpb);
  i->cmp = cmp;
  i->to_bytes = testcpu_bytes_of(size);
  // r1 goes into operand 0, which the interpreter reads as the right side, so the branch is taken
  // when "r2 cmp r1" holds. Swapping the two operands would turn the ordered conditions around.
  i->set_register_operand(0, r1);
  i->set_register_operand(1, r2);
  i->target = label;
  i->is_jump = true;
  emit(list, i);
}

void ttestcg::jump_to_symbol(TAsmList* list, const shortstring& name) {
  auto i = create<ttestinstruction>(tm_jmp);
  // The symbol's name is kept as text and no label is set, so this jump shows up in listings by
  // name and leads to no position in the list.
  i->callee = name.str();
  emit(list, i);
}

void ttestcg::jump_always(TAsmList* list, TAsmLabel* label) {
  auto i = create<ttestinstruction>(tm_jmp);
  i->target = label;
  i->is_jump = true;
  emit(list, i);
}

// The machine has no flags: a flags condition is never true.
void ttestcg::jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) {
  auto i = create<ttestinstruction>(tm_jf);
  // The condition is stored as a plain number, which run looks up in flags_holding. While that
  // list does not contain it, the jump is not taken.
  i->flags_condition = qxc_test::flags_number(flags);
  i->target = label;
  i->is_jump = true;
  emit(list, i);
}

void ttestcg::flags_to_register(TAsmList* list, TCgSize size, const TResFlags& /*flags*/, TRegister r) {
  // In keeping with a machine without flags, the result is a constant 0 whatever condition is
  // asked for.
  load_constant_to_register(list, size, 0, r);
}

void ttestcg::copy_block(TAsmList* list, const treference& source, const treference& destination, aint length) {
  auto i = create<ttestinstruction>(tm_copy);
  i->set_reference_operand(0, source);
  i->set_reference_operand(1, destination);
  i->set_constant_operand(2, length);
  emit(list, i);
}

// These three emit nothing, so a test's list holds the body of the code without checks or frame
// handling around it.
void ttestcg::emit_overflow_check(TAsmList* /*list*/, const tlocation& /*loc*/, tdef* /*def*/) {}
void ttestcg::emit_routine_entry(TAsmList* /*list*/, aint /*local_size*/, bool /*no_stack_frame*/) {}
void ttestcg::emit_routine_exit(TAsmList* /*list*/, aint /*parameter_size*/, bool /*no_stack_frame*/) {}

// ---------------------------------------------------------------------------
// The machine's parameter manager.

namespace {
// The registers named in these three tables lie outside the volatile sets returned below, and must
// stay so: a register cannot be both preserved by the callee and free for it to destroy.
const TSuperRegister testcpu_saved_integers[] = {9, 10, 0xFFFF};
const TSuperRegister testcpu_saved_addresses[] = {11};
const TSuperRegister testcpu_saved_vectors[] = {4, 5};

tcpuregisterset testcpu_set_of(std::initializer_list<std::pair<int, int>> ranges) {
  tcpuregisterset set;
  // Ranges include both ends and are cut at the CPU's highest register number, so {16, 31} adds
  // nothing on a build whose set ends below 16.
  for (auto [from, to] : ranges)
    for (int n = from; n <= to && n <= highest_cpu_superregister; ++n) set.include(static_cast<std::uint8_t>(n));
  return set;
}
}  // namespace

bool ttestparamanager_cpu::passes_by_address(tvarspez varspez, tdef* /*def*/, tproccalloption /*calloption*/) {
  // The kind of parameter alone decides; its type and the calling convention have no influence.
  return varspez == vs_var || varspez == vs_out || varspez == vs_constref;
}

std::int64_t ttestparamanager_cpu::compute_parameter_locations(tabstractprocdef* /*def*/, tcallercallee /*side*/) {
  // No locations are assigned and the stack size is 0, so the session suits code that passes no
  // parameters.
  return 0;
}

std::int64_t ttestparamanager_cpu::compute_varargs_locations(tabstractprocdef* /*def*/,
                                                             tvarargsparalist* /*arguments*/) {
  return 0;
}

void ttestparamanager_cpu::compute_result_location(tabstractprocdef* /*def*/, tcallercallee /*side*/,
                                                  tdef* /*explicit_def*/, TCGPara& /*location*/) {}

tcpuregisterset ttestparamanager_cpu::volatile_integer_registers(tproccalloption) {
  return testcpu_set_of({{0, 7}});
}
tcpuregisterset ttestparamanager_cpu::volatile_fpu_registers(tproccalloption) { return testcpu_set_of({{0, 7}}); }
tcpuregisterset ttestparamanager_cpu::volatile_mm_registers(tproccalloption) {
  return testcpu_set_of({{0, 3}, {16, 31}});
}
std::span<const TSuperRegister> ttestparamanager_cpu::callee_saved_integer_registers(tproccalloption) {
  return testcpu_saved_integers;
}
std::span<const TSuperRegister> ttestparamanager_cpu::callee_saved_address_registers(tproccalloption) {
  return testcpu_saved_addresses;
}
std::span<const TSuperRegister> ttestparamanager_cpu::callee_saved_mm_registers(tproccalloption) {
  return testcpu_saved_vectors;
}

// ---------------------------------------------------------------------------
// A code-generation session.

class ttestcgsession::tsessionprocinfo : public tprocinfo {
  QXC_CLASS(tsessionprocinfo, tprocinfo)

  tsessionprocinfo() : tprocinfo(nullptr) {}
  // As with the builder, a session has no frame whose size would have to be computed.
  void compute_frame_size() override {}
};

ttestcgsession::ttestcgsession(bool with_address_allocator) {
  // The session replaces the code generator's globals and keeps the old values for the destructor,
  // so sessions that overlap must end in the reverse order of their creation.
  saved_procinfo_ = current_procinfo;
  saved_tg_ = current_tg;
  saved_cg_ = current_cg;
  saved_manager_ = paramanager;
  procinfo_ = create<tsessionprocinfo>();
  procinfo_->frame_pointer = ttestbackend::frame_register();
  current_procinfo = procinfo_;
  tg_ = create<ttgobj>();
  current_tg = tg_;
  manager_ = create<ttestparamanager_cpu>();
  paramanager = manager_;
  cg = create<ttestcg>(with_address_allocator);
  current_cg = cg;
#if defined(QXC_CPU_I386)
  saved_pairs_ = current_cg64;
  // Values wider than a register are handled in pairs: 64 bits on i386, 128 bits elsewhere. Just
  // one of the two pair generators is replaced, so the destructor uses the same condition to
  // restore it.
  pairs_ = create<ttestcg64>();
  current_cg64 = static_cast<tcg64*>(pairs_);
#else
  saved_pairs_ = current_cg128;
  pairs_ = create<tcg128>();
  current_cg128 = static_cast<tcg128*>(pairs_);
#endif
  // Runs once the routine, temporaries, parameter manager and generators of this session are the
  // current ones, so that setting up does not meet those of an earlier session.
  cg->set_up_register_allocators();
  saved_hlcg_ = current_hlcg;
  hlcg = create<ttesthlcg>();
  current_hlcg = hlcg;
}

ttestcgsession::~ttestcgsession() {
  current_hlcg = saved_hlcg_;
  free_object(hlcg);
  // The allocators belong to cg, so they are taken down while it still exists.
  cg->tear_down_register_allocators();
  list.free_all_items();
#if defined(QXC_CPU_I386)
  // The old pair generator is put back before the session's own is freed.
  current_cg64 = static_cast<tcg64*>(saved_pairs_);
#else
  current_cg128 = static_cast<tcg128*>(saved_pairs_);
#endif
  free_object(pairs_);
  free_object(cg);
  current_cg = saved_cg_;
  paramanager = saved_manager_;
  free_object(manager_);
  current_tg = saved_tg_;
  free_object(tg_);
  current_procinfo = saved_procinfo_;
  free_object(procinfo_);
}

#if defined(QXC_CPU_I386)
void ttestcg64::move_register_pair_to_register_pair(TAsmList* list, tregister64 source, tregister64 destination) {
  current_cg->move_register_to_register(list, OS_32, OS_32, source.reglo, destination.reglo);
  current_cg->move_register_to_register(list, OS_32, OS_32, source.reghi, destination.reghi);
}

void ttestcg64::load_location_to_register_pair(TAsmList* list, const tlocation& loc, tregister64 pair) {
  // Chooses by the kind of location: a register pair is moved, a constant split and memory read in
  // two halves.
  if (is_integer_register_kind(loc.kind)) {
    move_register_pair_to_register_pair(list, make_register_pair(loc.register_, loc.register_high), pair);
  } else if (loc.kind == LOC_CONSTANT) {
    // Splits the constant into its halves: 0x0000000500000007 puts 7 into reglo and 5 into reghi.
    current_cg->load_constant_to_register(list, OS_32, static_cast<aint>(loc.value & 0xffffffff), pair.reglo);
    current_cg->load_constant_to_register(list, OS_32, static_cast<aint>(loc.value >> 32), pair.reghi);
  } else if (is_memory_kind(loc.kind)) {
    // Both halves start from the same reference and one is moved up by 4 bytes: the high half on
    // little-endian targets, the low half on big-endian ones.
    treference low = loc.reference;
    treference high = loc.reference;
    (target_system.endian == endian_big ? low : high).offset += 4;
    current_cg->load_reference_to_register(list, OS_32, OS_32, low, pair.reglo);
    current_cg->load_reference_to_register(list, OS_32, OS_32, high, pair.reghi);
  } else {
    // Other kinds of location, such as flags, have no pair form here and are reported as an
    // internal error.
    report_internal_error(2026122855);
  }
}

void ttestcg64::operation_register_pair_register_pair(TAsmList* list, topcg op, TCgSize /*size*/,
                                                      tregister64 source, tregister64 destination) {
  // The halves are worked on independently, which gives the full 64-bit result for bitwise
  // operations such as and, or and xor.
  current_cg->operation_register_register(list, op, OS_32, source.reglo, destination.reglo);
  current_cg->operation_register_register(list, op, OS_32, source.reghi, destination.reghi);
}

void ttestcg64::load_location_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location) {
  // Hands the whole location to the ordinary generator without splitting it into halves.
  current_cg->load_location_to_parameter(list, loc, location);
}
#endif

}  // namespace qxc::testing_cpu
