// The PowerPC instruction class, the fix-up of out-of-range conditional
// branches and the installation of the item classes.
#include "cpu/powerpc64/aasmcpu.h"

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "codegen/aasmdata.h"
#include "driver/messageout.h"
#include "modules/qxu.h"

namespace qxc::powerpc64 {

namespace {

// One operand of a constructor's pattern: a register, a constant, a
// Boolean, a reference or a symbol with offset.
struct tppcoperand {
  toptype kind;
  TRegister reg = 0;
  // Serves three kinds: the constant itself, a Boolean as 0 or 1, or the offset that goes with
  // `symbol`.
  std::int64_t value = 0;
  // Borrowed from the caller, so the reference has to outlive the pattern. The create functions
  // build and consume a pattern within one expression, which keeps that true.
  const treference* ref = nullptr;
  TAsmSymbol* symbol = nullptr;
};

tppcoperand ppc_reg(TRegister r) { return {top_reg, r}; }
tppcoperand ppc_const(std::int64_t c) { return {top_const, 0, c}; }
tppcoperand ppc_bool(bool b) { return {top_bool, 0, b ? 1 : 0}; }
tppcoperand ppc_ref(const treference& ref) { return {top_ref, 0, 0, &ref}; }
// A symbol plus offset (a full reference to it).
tppcoperand ppc_symofs(TAsmSymbol* symbol, std::int32_t offset) { return {top_none, 0, offset, nullptr, symbol}; }

// The position in the list becomes the operand index, so the order of the pattern is the order of
// the operands. An empty list leaves the new instruction with the opcode alone.
taicpu* ppc_instruction(TAsmOp op, std::initializer_list<tppcoperand> operands) {
  taicpu* p = create<taicpu>(op);
  int n = 0;
  for (const tppcoperand& o : operands) {
    switch (o.kind) {
      case top_reg: p->set_register_operand(n, o.reg); break;
      case top_const: p->set_constant_operand(n, o.value); break;
      case top_bool: p->set_bool_operand(n, o.value != 0); break;
      case top_ref: p->set_reference_operand(n, *o.ref); break;
      // A symbol pattern carries the kind `top_none` and so arrives here. The offset came in as 32
      // bits and was widened for `value`, so narrowing it back loses nothing.
      default: p->set_symbol_operand(n, o.symbol, static_cast<std::int32_t>(o.value)); break;
    }
    ++n;
  }
  return p;
}

}  // namespace

// The create functions list their operands in argument order, the first one becoming operand 0.
// That order carries meaning: `get_operand_access_type` takes operand 0 as the destination unless
// the opcode is listed there as an exception.
taicpu* taicpu::create_none(TAsmOp op) { return ppc_instruction(op, {}); }
taicpu* taicpu::create_reg(TAsmOp op, TRegister r) { return ppc_instruction(op, {ppc_reg(r)}); }
taicpu* taicpu::create_const(TAsmOp op, std::int64_t c) { return ppc_instruction(op, {ppc_const(c)}); }
taicpu* taicpu::create_reg_reg(TAsmOp op, TRegister r1, TRegister r2) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2)});
}
taicpu* taicpu::create_reg_const(TAsmOp op, TRegister r, std::int64_t c) {
  return ppc_instruction(op, {ppc_reg(r), ppc_const(c)});
}
taicpu* taicpu::create_const_reg(TAsmOp op, std::int64_t c, TRegister r) {
  return ppc_instruction(op, {ppc_const(c), ppc_reg(r)});
}
taicpu* taicpu::create_reg_ref(TAsmOp op, TRegister r, const treference& ref) {
  return ppc_instruction(op, {ppc_reg(r), ppc_ref(ref)});
}
taicpu* taicpu::create_const_const(TAsmOp op, std::int64_t c1, std::int64_t c2) {
  return ppc_instruction(op, {ppc_const(c1), ppc_const(c2)});
}
taicpu* taicpu::create_reg_reg_const_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c1,
                                           std::int64_t c2) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2), ppc_const(c1), ppc_const(c2)});
}
taicpu* taicpu::create_reg_reg_reg(TAsmOp op, TRegister r1, TRegister r2, TRegister r3) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2), ppc_reg(r3)});
}
taicpu* taicpu::create_reg_reg_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2), ppc_const(c)});
}
taicpu* taicpu::create_reg_reg_symofs(TAsmOp op, TRegister r1, TRegister r2, TAsmSymbol* symbol,
                                      std::int32_t offset) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2), ppc_symofs(symbol, offset)});
}
taicpu* taicpu::create_reg_reg_ref(TAsmOp op, TRegister r1, TRegister r2, const treference& ref) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2), ppc_ref(ref)});
}
taicpu* taicpu::create_const_reg_reg(TAsmOp op, std::int64_t c, TRegister r1, TRegister r2) {
  return ppc_instruction(op, {ppc_const(c), ppc_reg(r1), ppc_reg(r2)});
}
taicpu* taicpu::create_const_reg_const(TAsmOp op, std::int64_t c1, TRegister r, std::int64_t c2) {
  return ppc_instruction(op, {ppc_const(c1), ppc_reg(r), ppc_const(c2)});
}
taicpu* taicpu::create_const_const_const(TAsmOp op, std::int64_t c1, std::int64_t c2, std::int64_t c3) {
  return ppc_instruction(op, {ppc_const(c1), ppc_const(c2), ppc_const(c3)});
}
taicpu* taicpu::create_reg_reg_reg_reg(TAsmOp op, TRegister r1, TRegister r2, TRegister r3, TRegister r4) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2), ppc_reg(r3), ppc_reg(r4)});
}
// The Boolean becomes operand 1 and keeps its own kind, `top_bool`, instead of turning into the
// constant 0 or 1. The unit-file methods below store that kind in a layout of their own.
taicpu* taicpu::create_reg_bool_reg_reg(TAsmOp op, TRegister r1, bool b, TRegister r2, TRegister r3) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_bool(b), ppc_reg(r2), ppc_reg(r3)});
}
taicpu* taicpu::create_reg_bool_reg_const(TAsmOp op, TRegister r1, bool b, TRegister r2, std::int64_t c) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_bool(b), ppc_reg(r2), ppc_const(c)});
}
taicpu* taicpu::create_reg_reg_reg_const(TAsmOp op, TRegister r1, TRegister r2, TRegister r3, std::int64_t c) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2), ppc_reg(r3), ppc_const(c)});
}
taicpu* taicpu::create_reg_reg_reg_const_const(TAsmOp op, TRegister r1, TRegister r2, TRegister r3,
                                               std::int64_t c1, std::int64_t c2) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2), ppc_reg(r3), ppc_const(c1), ppc_const(c2)});
}
taicpu* taicpu::create_reg_reg_const_const_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c1,
                                                 std::int64_t c2, std::int64_t c3) {
  return ppc_instruction(op, {ppc_reg(r1), ppc_reg(r2), ppc_const(c1), ppc_const(c2), ppc_const(c3)});
}
// The condition is a property of the instruction and takes no operand slot, so the target symbol
// is operand 0. `conditional_branch_label` looks for it there, and `rewrite_far_branch` inverts
// the condition in place.
taicpu* taicpu::create_cond_sym(TAsmOp op, const TAsmCond& cond, TAsmSymbol* symbol) {
  taicpu* p = ppc_instruction(op, {ppc_symofs(symbol, 0)});
  p->condition = cond;
  return p;
}
// Here the branch condition is spelled out as the two leading constants, the `condition` member is
// not set, and the symbol ends up as operand 2.
taicpu* taicpu::create_const_const_sym(TAsmOp op, std::int64_t bo, std::int64_t bi, TAsmSymbol* symbol) {
  return ppc_instruction(op, {ppc_const(bo), ppc_const(bi), ppc_symofs(symbol, 0)});
}
taicpu* taicpu::create_sym(TAsmOp op, TAsmSymbol* symbol) { return ppc_instruction(op, {ppc_symofs(symbol, 0)}); }
taicpu* taicpu::create_symofs(TAsmOp op, TAsmSymbol* symbol, std::int32_t offset) {
  return ppc_instruction(op, {ppc_symofs(symbol, offset)});
}
taicpu* taicpu::create_reg_symofs(TAsmOp op, TRegister r, TAsmSymbol* symbol, std::int32_t offset) {
  return ppc_instruction(op, {ppc_reg(r), ppc_symofs(symbol, offset)});
}
taicpu* taicpu::create_symofs_ref(TAsmOp op, TAsmSymbol* symbol, std::int32_t offset, const treference& ref) {
  return ppc_instruction(op, {ppc_symofs(symbol, offset), ppc_ref(ref)});
}

void taicpu::set_bool_operand(int n, bool value) {
  // Setting a constant grows the operands and frees what stood there.
  set_constant_operand(n, 0);
  // The kind has to be set after the call above, which leaves the operand marked as a constant.
  operands[n]->operand_type = top_bool;
  operands[n]->b = value;
}

// A copy of a register onto itself, such as `mr r3,r3`, counts only when asked about the register
// type that the opcode moves: `mr` for integer and `fmr` for floating-point registers. With
// another type the answer is false even if both operands are equal.
bool taicpu::is_move_to_same_register(TRegisterType type) const {
  return ((opcode == a_mr && type == R_INTREGISTER) || (opcode == a_fmr && type == R_FPUREGISTER)) &&
         operand_count >= 2 && operands[0]->operand_type == top_reg && operands[1]->operand_type == top_reg &&
         operands[0]->reg == operands[1]->reg;
}

// Tells whether operand n is read, written or both. The default is the usual PowerPC form,
// destination first and sources after it, so an opcode that only reads operand 0 must be listed in
// the first group; otherwise its source register would be taken as overwritten.
topertype taicpu::get_operand_access_type(int n) const {
  switch (opcode) {
    case a_cmp: case a_cmpi: case a_cmpl: case a_cmpli: case a_cmpwi: case a_cmpw: case a_cmplwi: case a_cmplw:
    case A_CMPD: case A_CMPDI: case A_CMPLD: case A_CMPLDI: case a_fcmpo: case a_fcmpu:
    case a_dcba: case a_dcbf: case a_dcbi: case a_dcbst: case a_dcbt: case a_dcbtst: case a_dcbz: case a_ecowx:
    case a_icbi: case a_mtmsr: case a_tlbie: case a_tw: case a_twi:
    case a_mt: case a_mtlr: case a_mtctr:
    case a_stb: case a_stbu: case a_stbux: case a_stbx: case a_stfd: case a_stfdu: case a_stfdux: case a_stfdx:
    case a_stfiwx: case a_stfs: case a_stfsu: case a_stfsux: case a_stfsx: case a_sth: case a_sthbrx: case a_sthu:
    case a_sthux: case a_sthx: case a_stw: case a_stwbrx: case a_stwcx_: case a_stwu: case a_stwux: case a_stwx:
    case A_STD: case A_STDU: case A_STDX: case A_STDUX: case A_STDCX_:
      return operand_read;
    // These transfer a run of registers from the named one up to r31, which an answer about a
    // single operand cannot express.
    case a_lmw:
    case a_stmw:
      report_internal_error(2005021805);
    // The insert instructions replace some bits of the destination and keep the others, so its old
    // value is an input as well.
    case a_rlwimi: case a_rlwimi_: case a_inslwi: case a_inslwi_: case a_insrwi: case a_insrwi_: case A_RLDIMI:
    case A_INSRDI: case A_INSRDI_:
      return n == 0 ? operand_readwrite : operand_read;
    default:
      return n == 0 ? operand_write : operand_read;
  }
}

// Tells how the instruction uses register `r` inside the reference operand n. The forms with
// update write the effective address back to the base: `stwux r3,r1,r4` reads and writes r1 but
// only reads r4. Without update, base and index are both just read.
topertype taicpu::get_reference_register_access_type(int n, TRegister r) const {
  switch (opcode) {
    case a_stbu: case a_stbux: case a_stfdu: case a_stfdux: case a_stfsu: case a_stfsux: case a_sthu: case a_sthux:
    case a_stwu: case a_stwux: case A_STDU: case A_STDUX:
    // The loads with update write their base as well: a spilled base must
    // be stored again after them.
    case a_lbzu: case a_lbzux: case a_lhzu: case a_lhzux: case a_lhau: case a_lhaux: case a_lwzu: case a_lwzux:
    case A_LDU: case A_LDUX: case a_lfdu: case a_lfdux: case a_lfsu: case a_lfsux: case A_LWAUX:
      if (n >= 0 && n < operand_count && operands[n]->operand_type == top_ref && operands[n]->ref->base == r)
        return operand_readwrite;
      return operand_read;
    default:
      return operand_read;
  }
}

// ---------------------------------------------------------------------------
// Compiled-unit storage.

void taicpu::write_to_unit_file(Tcompilerqxufile& file) const {
  // The common data holds the condition's first byte, the hint.
  tai_cpu_abstract_sym::write_to_unit_file(file);
  // These three bytes follow the common data, and `read_from_unit_file` takes them in the same
  // order; a change here needs the same change there.
  file.write_uint8(condition.simple ? 1 : 0);
  file.write_uint8(condition.bo);
  file.write_uint8(condition.bi);
}

void taicpu::read_from_unit_file(Tcompilerqxufile& file) {
  tai_cpu_abstract_sym::read_from_unit_file(file);
  // The common data has already put the raw byte into `dirhint`, so it is checked here before it
  // is accepted as a hint.
  std::uint8_t hint = static_cast<std::uint8_t>(condition.dirhint);
  const std::uint8_t simple = file.read_uint8();
  const std::uint8_t third = file.read_uint8();
  const std::uint8_t fourth = file.read_uint8();
  // Values outside their kinds mark the file damaged and read as no condition.
  if (hint > DH_Plus || simple > 1 || (simple == 1 && third >= TAsmCondFlag_count) || third > 31 || fourth > 31) {
    file.error = true;
    condition = no_condition;
    return;
  }
  condition.dirhint = static_cast<TDirHint>(hint);
  condition.simple = simple == 1;
  condition.bo = third;
  condition.bi = fourth;
}

void taicpu::write_operand_to_unit_file(Tcompilerqxufile& file, const toper& operand) const {
  if (operand.operand_type != top_bool) {
    tai_cpu_abstract_sym::write_operand_to_unit_file(file, operand);
    return;
  }
  // Kind, flags, then value: the loader reads the kind and flags before it knows which sort of
  // operand follows, so a Boolean must begin with the same two fields.
  file.write_uint8(operand.operand_type);
  file.write_int32(operand.operand_flags);
  file.write_uint8(operand.b ? 1 : 0);
}

void taicpu::load_operand_from_unit_file(Tcompilerqxufile& file, toper& operand) {
  const std::uint8_t type = file.read_uint8();
  operand.operand_flags = file.read_int32();
  if (type == top_bool) {
    operand.b = file.read_uint8() != 0;
    operand.operand_type = top_bool;
    return;
  }
  // Kind and flags are already consumed, so the shared code is handed the kind and reads just the
  // rest.
  load_operand_data(file, type, operand);
}

// ---------------------------------------------------------------------------
// Conditional branches out of reach.

namespace {

// A conditional branch reaches this many instructions either way.
constexpr std::int64_t conditional_branch_reach = 8191;

// The positions of the labels, by label number (0: not seen).
class tlabelpositions {
 public:
  void record(const TAsmLabel* label, std::int64_t position) {
    const auto number = static_cast<std::size_t>(label->label_number);
    // Growing to twice the number keeps a run of rising label numbers from resizing at each step:
    // label 100 makes 201 entries. The added entries are 0, which reads as not seen.
    if (number >= positions_.size()) positions_.resize(number * 2 + 1, 0);
    positions_[number] = position;
  }
  // Used for labels made during the rewriting. It grows by a small margin: label 500 beyond the
  // end gives 510 entries, room for nine more numbers.
  void record_new(const TAsmLabel* label, std::int64_t position) {
    const auto number = static_cast<std::size_t>(label->label_number);
    if (number >= positions_.size()) positions_.resize(number + 10, 0);
    positions_[number] = position;
  }
  std::int64_t position_of(const TAsmLabel* label) const {
    const auto number = static_cast<std::size_t>(label->label_number);
    // A number beyond the table is a label that was never recorded, the same answer as an entry of
    // 0.
    return number < positions_.size() ? positions_[number] : 0;
  }

 private:
  std::vector<std::int64_t> positions_;
};

// The label a conditional branch targets, or nil when its operand is no
// label.
TAsmLabel* conditional_branch_label(const taicpu& instruction) {
  if (instruction.opcode != a_bc || instruction.operand_count == 0) return nullptr;
  const toper& target = *instruction.operands[0];
  if (target.operand_type != top_ref || target.ref->symbol == nullptr) return nullptr;
  TAsmSymbol* symbol = target.ref->symbol;
  // A symbol that is no label has no position in the list, and the cast below is valid only after
  // this test.
  if (!symbol->is_a(TAsmLabel::static_class())) return nullptr;
  return static_cast<TAsmLabel*>(symbol);
}

// Makes `branch` the inverted branch over an unconditional branch to its
// old target, followed by the new label.
void rewrite_far_branch(TAsmList* list, taicpu* branch, TAsmLabel* target, tlabelpositions& labels,
                        std::int64_t position) {
  // Turns `beq far` into `bne over; b far; over:`. The unconditional branch has a much longer
  // reach, and the conditional one now skips a single instruction.
  TAsmLabel* over = nullptr;
  current_asmdata->create_jump_label(over);
  // The scan in `fix_out_of_range_branches` goes on at position + 2, counts the inserted jump, and
  // so meets this label at position + 3. With the branch at 100, that is 103.
  labels.record_new(over, position + 3);
  // The label is linked first and the jump afterwards, both directly behind the branch, which
  // yields the order branch, jump, label.
  list->link_after(tai_label::create_for_label(over), branch);
  taicpu* jump = taicpu::create_sym(a_b, target);
  jump->is_jump = true;
  jump->position = branch->position;
  list->link_after(jump, branch);
  // The jump counted its use of the target; the branch's use moves to L.
  target->drop_reference();
  branch->operands[0]->ref->symbol = over;
  over->count_reference();
  branch->condition = invert_condition(branch->condition);
}

}  // namespace

void fix_out_of_range_branches(TAsmList* list) {
  // An item takes up at most one instruction, so a list this short cannot hold a branch that is
  // out of reach.
  if (list->count <= conditional_branch_reach) return;
  tlabelpositions labels;
  // Positions count instructions and start at 1, because 0 marks a label that has not been seen.
  std::int64_t position = 1;
  for (auto* item = static_cast<tai*>(list->first); item != nullptr; item = static_cast<tai*>(item->next)) {
    switch (item->item_kind) {
      // A label takes no space; it gets the position of the instruction or constant that comes
      // next.
      case ait_label: labels.record(static_cast<tai_label*>(item)->label, position); break;
      case ait_instruction: ++position; break;
      case ait_const:
        // A 32-bit constant is as long as one instruction. Another size would make the count of
        // positions wrong.
        if (static_cast<tai_const*>(item)->const_type != aitconst_32bit) report_internal_error(2008052101);
        ++position;
        break;
      default: break;
    }
  }
  // A rewrite adds an instruction and may push other branches out of reach, so passes repeat until
  // one changes nothing. This ends, since a rewritten branch targets a label just behind its jump
  // and the jump itself is not conditional.
  bool changed = true;
  while (changed) {
    changed = false;
    position = 1;
    for (auto* item = static_cast<tai*>(list->first); item != nullptr; item = static_cast<tai*>(item->next)) {
      switch (item->item_kind) {
        case ait_instruction: {
          auto* instruction = static_cast<taicpu*>(item);
          std::int64_t next = position + 1;
          if (TAsmLabel* target = conditional_branch_label(*instruction); target != nullptr) {
            const std::int64_t target_position = labels.position_of(target);
            // The distance is measured from the position after the branch: from 100 to a label at
            // 9000 it is 8899, which exceeds 8191. A target at 0 is not in this list, so its
            // branch is left alone.
            if (target_position != 0 && std::llabs(target_position - next) > conditional_branch_reach) {
              rewrite_far_branch(list, instruction, target, labels, position);
              changed = true;
              next = position + 2;
            }
          }
          position = next;
          break;
        }
        // Refreshes the position with the insertions made so far. Labels further on still hold
        // older values, which the next pass corrects.
        case ait_label: labels.record(static_cast<tai_label*>(item)->label, position); break;
        case ait_const: ++position; break;
        default: break;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Item classes.

const tai_class taicpu_item_record = {taicpu::static_class(), [](taitype kind, Tcompilerqxufile& file) {
  // An instruction read from a unit file must exist before its contents can be loaded, so it is
  // created with `A_None` first.
  return finish_loading_item(create<taicpu>(A_None), kind, file);
}};

const tai_cpu_class taicpu_record = {taicpu::static_class(), &taicpu::create_with_opcode, &taicpu_item_record};

// Code that creates items through these two class variables gets the PowerPC classes only once
// this has run. The records are static, so the pointers stay valid.
void aasmcpu_initialisation() {
  instruction_item_class = &taicpu_record;
  alignment_item_class = &tai_align_record;
}

void init_processor_assembler() {}

void done_processor_assembler() {}

}  // namespace qxc::powerpc64
