// The test back end: the register machine's instructions, the builder that
// feeds one register allocator, and the interpreter.
#include "testcpu.h"

#include <cstring>
#include <unordered_map>

#include "codegen/cgutils.h"
#include "driver/classes/cclasses.h"

namespace qxc::testing_cpu {

namespace {

const char* const testcpu_op_names[] = {"mov", "movi", "ld",   "st",   "add", "sub", "mul",
                                     "xor", "addi", "add3", "bcc", "jmp", "call"};
const char* const testcpu_cond_names[] = {"eq", "ne", "lt", "ge"};

tai_cpu_abstract* testcpu_spill_load(const treference& ref, TRegister r) {
  auto load = create<ttestinstruction>(tm_ld);
  load->set_register_operand(0, r);
  load->set_reference_operand(1, ref);
  return load;
}

tai_cpu_abstract* testcpu_spill_store(TRegister r, const treference& ref) {
  auto store = create<ttestinstruction>(tm_st);
  store->set_register_operand(0, r);
  store->set_reference_operand(1, ref);
  return store;
}

const tspill_instruction_class testcpu_spill_instruction_record = {&testcpu_spill_load, &testcpu_spill_store};

std::uint64_t testcpu_mask_to(int bytes, std::uint64_t value) {
  return bytes >= 8 ? value : value & ((std::uint64_t{1} << (8 * bytes)) - 1);
}

std::int64_t testcpu_signed_of(int bytes, std::uint64_t value) {
  if (bytes >= 8) return static_cast<std::int64_t>(value);
  std::uint64_t sign = std::uint64_t{1} << (8 * bytes - 1);
  value = testcpu_mask_to(bytes, value);
  return static_cast<std::int64_t>((value ^ sign) - sign);
}

std::uint32_t testcpu_register_key(TRegister r) { return r & 0xFF00FFFFu; }

}  // namespace

int register_bytes(TRegister r) {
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
  if (test_op != tm_mov || operand_count != 2) return false;
  const toper& d = *operands[0];
  const toper& s = *operands[1];
  return d.operand_type == top_reg && s.operand_type == top_reg && register_type_of(d.reg) == type &&
         register_type_of(s.reg) == type && superregister_of(d.reg) == superregister_of(s.reg);
}

topertype ttestinstruction::get_operand_access_type(int n) const {
  switch (test_op) {
    case tm_mov:
    case tm_movi:
    case tm_ld:
    case tm_add3: return n == 0 ? operand_write : operand_read;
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
  for (int n = 0; n < instruction.operand_count; ++n) {
    text += n == 0 ? " " : ", ";
    const toper& o = *instruction.operands[n];
    switch (o.operand_type) {
      case top_reg: text += virtual_register_name(o.reg).str(); break;
      case top_const: text += "#" + std::to_string(o.val); break;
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
  if (instruction.target != nullptr) text += std::string(instruction.operand_count > 0 ? ", " : " ") + "L";
  if (!instruction.callee.empty()) text += " " + instruction.callee;
  return text;
}

std::string list_text(const TAsmList& list) {
  std::string text;
  for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
    auto hp = static_cast<tai*>(item);
    switch (hp->item_kind) {
      case ait_instruction: text += instruction_text(*static_cast<ttestinstruction*>(hp)) + "\n"; break;
      case ait_label: text += "L:\n"; break;
      case ait_regalloc: {
        auto marker = static_cast<tai_regalloc*>(hp);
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
  void compute_frame_size() override {}
};

std::vector<TSuperRegister> ttestbackend::usable_order() {
  std::vector<TSuperRegister> order;
  for (int n = 0; n < first_virtual_int_superregister && n <= highest_cpu_superregister; ++n)
    if (n != superregister_of(NR_STACK_POINTER_REG) && n != superregister_of(NR_FRAME_POINTER_REG))
      order.push_back(static_cast<TSuperRegister>(n));
  return order;
}

TRegister ttestbackend::frame_register() { return NR_FRAME_POINTER_REG; }

ttestbackend::ttestbackend(int k) {
  std::vector<TSuperRegister> usable = usable_order();
  usable.resize(static_cast<std::size_t>(k));
  set_up(usable, build_pointer_size == 8 ? R_SUBQ : R_SUBD);
}

ttestbackend::ttestbackend(const std::vector<TSuperRegister>& usable, TSubRegister sub) { set_up(usable, sub); }

void ttestbackend::set_up(const std::vector<TSuperRegister>& usable, TSubRegister sub) {
  sub_ = sub;
  usable_ = usable;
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
  rg = create<trgobj>(R_INTREGISTER, sub, usable.data(), static_cast<std::int32_t>(usable.size()) - 1,
                      first_virtual_int_superregister, tcpuregisterset());
  add_reg_instruction_hook = tadd_reg_instruction_proc::bind<&ttestbackend::note_register>(this);
}

ttestbackend::~ttestbackend() {
  add_reg_instruction_hook = saved_hook_;
  spill_instruction_class = saved_spill_class_;
  list.free_all_items();
  free_object(rg);
  current_tg = saved_tg_;
  free_object(tg_);
  current_procinfo = saved_procinfo_;
  free_object(procinfo_);
}

void ttestbackend::note_register(tai_cpu_abstract* instruction, TRegister r) {
  if (r != 0 && register_type_of(r) == rg->register_type) rg->record_register_use(instruction, r, weight);
}

TRegister ttestbackend::reg() { return rg->new_virtual_register(&list, sub_); }

TRegister ttestbackend::cpu(TSuperRegister n) const { return make_register(R_INTREGISTER, n, sub_); }

ttestinstruction* ttestbackend::add(ttestinstruction* instruction) {
  list.append_item(instruction);
  return instruction;
}

ttestinstruction* ttestbackend::mov(TRegister d, TRegister s, bool record) {
  auto i = create<ttestinstruction>(tm_mov);
  i->set_register_operand(0, d);
  i->set_register_operand(1, s);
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
  make_base_reference(ref, base, static_cast<std::int32_t>(offset), no_temp_position, 1, tvolatilityset());
  ref.index = index;
  ref.scale_factor = scale;
  return ref;
}
}  // namespace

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

ttestinstruction* ttestbackend::call(const std::string& name) {
  auto i = create<ttestinstruction>(tm_call);
  i->callee = name;
  return add(i);
}

void ttestbackend::use_allocator(trgobj* allocator) {
  free_object(rg);
  rg = allocator;
}

TAsmLabel* ttestbackend::new_label() {
  TAsmLabel* label = nullptr;
  current_asmdata->create_jump_label(label);
  return label;
}

void ttestbackend::place(TAsmLabel* label) { list.append_item(tai_label::create_for_label(label)); }

// ---------------------------------------------------------------------------
// The interpreter.

ttestmachine::ttestmachine(bool big_endian, std::size_t memory_size) : big_endian(big_endian), memory(memory_size) {}

bool ttestmachine::has_register(TRegister r) const { return registers.count(testcpu_register_key(r)) != 0; }

std::uint64_t ttestmachine::read_register(TRegister r) {
  auto it = registers.find(testcpu_register_key(r));
  if (it == registers.end()) {
    if (failure.empty()) failure = "read of unset register " + virtual_register_name(r).str();
    return 0;
  }
  return testcpu_mask_to(register_bytes(r), it->second);
}

void ttestmachine::write_register(TRegister r, std::uint64_t value) {
  registers[testcpu_register_key(r)] = testcpu_mask_to(register_bytes(r), value);
}

std::uint64_t ttestmachine::load(std::uint64_t address, int size) {
  if (address > memory.size() || memory.size() - address < static_cast<std::size_t>(size)) {
    if (failure.empty()) failure = "load outside memory at " + std::to_string(address);
    return 0;
  }
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) {
    std::uint64_t byte = memory[address + static_cast<std::size_t>(big_endian ? i : size - 1 - i)];
    value = (value << 8) | byte;
  }
  return value;
}

void ttestmachine::store(std::uint64_t address, int size, std::uint64_t value) {
  if (address > memory.size() || memory.size() - address < static_cast<std::size_t>(size)) {
    if (failure.empty()) failure = "store outside memory at " + std::to_string(address);
    return;
  }
  for (int i = 0; i < size; ++i) {
    memory[address + static_cast<std::size_t>(big_endian ? size - 1 - i : i)] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

std::uint64_t ttestmachine::address_of(const treference& ref) {
  std::uint64_t address = static_cast<std::uint64_t>(static_cast<std::int64_t>(ref.offset));
  if (ref.base != 0) address += read_register(ref.base);
  if (ref.index != 0) address += read_register(ref.index) * (ref.scale_factor == 0 ? 1 : ref.scale_factor);
  return address;
}

bool ttestmachine::run(const TAsmList& list, std::uint64_t step_limit) {
  failure.clear();
  steps = 0;
  std::unordered_map<const TAsmLabel*, TLinkedListItem*> labels;
  for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
    if (static_cast<tai*>(item)->item_kind == ait_label) labels[static_cast<tai_label*>(item)->label] = item;
  TLinkedListItem* item = list.first;
  while (item != nullptr && failure.empty()) {
    auto hp = static_cast<tai*>(item);
    item = item->next;
    if (hp->item_kind != ait_instruction) continue;
    if (++steps > step_limit) {
      failure = "step limit reached";
      break;
    }
    auto& i = *static_cast<ttestinstruction*>(hp);
    auto reg = [&](int n) { return i.operands[n]->reg; };
    auto value = [&](int n) { return read_register(reg(n)); };
    const int bytes = i.operand_count > 0 && i.operands[0]->operand_type == top_reg ? register_bytes(reg(0)) : 8;
    switch (i.test_op) {
      case tm_mov: write_register(reg(0), value(1)); break;
      case tm_movi: write_register(reg(0), static_cast<std::uint64_t>(i.operands[1]->val)); break;
      case tm_ld: {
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
        std::int64_t a = testcpu_signed_of(register_bytes(reg(0)), value(0));
        std::int64_t b = testcpu_signed_of(register_bytes(reg(1)), value(1));
        bool taken = false;
        switch (i.test_cond) {
          case tc_eq: taken = a == b; break;
          case tc_ne: taken = a != b; break;
          case tc_lt: taken = a < b; break;
          case tc_ge: taken = a >= b; break;
        }
        if (!taken) break;
        [[fallthrough]];
      }
      case tm_jmp: {
        auto it = labels.find(i.target);
        if (it == labels.end()) {
          failure = "jump to a label not in the list";
          break;
        }
        item = it->second;
        break;
      }
      case tm_call: {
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

}  // namespace qxc::testing_cpu
