// The AArch64 instruction class, reference classification, shifter-operand
// checks and the installation of the item classes.
#include "cpu/aarch64/aasmcpu.h"

#include "driver/messageout.h"
#include "modules/qxu.h"

namespace qxc {

namespace {

// A copied operand gets its own shifter record.
void own_aarch64_shifterop(toper& operand) {
  // Only shifter operands are cloned, and the record the pointer held before is left alone because
  // it still belongs to the source operand. Calling this on an operand that already owns its
  // record would leak that record.
  if (operand.operand_type == top_shifterop)
    operand.shifterop = new tshifterop(*static_cast<const tshifterop*>(operand.shifterop));
}

// A range test, so it depends on the extend modes lying side by side in the enumeration from
// SM_UXTB to SM_SXTX. A mode inserted between them counts as an extend mode too.
bool is_aarch64_extend_mode(tshiftmode mode) { return mode >= SM_UXTB && mode <= SM_SXTX; }

}  // namespace

// After the base copy a shifter slot can still point at the record of `other`. Cloning it at once
// keeps the two destructors from deleting the same record. The loop runs over the whole capacity,
// not just the operands in use, to match the destructor.
taicpu::taicpu(const taicpu& other) : tai_cpu_abstract_sym(other), oppostfix(other.oppostfix) {
  for (int i = 0; i < operand_capacity; ++i) own_aarch64_shifterop(*operands[i]);
}

// Runs before the base destructor, at a point where the shifter records are still recognisable by
// their operand type. A virtual call made from the base destructor would no longer reach this
// class's `clear_operand`, so the records have to go here.
taicpu::~taicpu() {
  // The base destructor releases the operands without knowing shifter
  // records.
  for (int i = 0; i < operand_capacity; ++i)
    if (operands[i]->operand_type == top_shifterop) {
      delete static_cast<tshifterop*>(operands[i]->shifterop);
      // With the type reset, the base destructor finds an empty operand and does not interpret the
      // deleted pointer.
      operands[i]->operand_type = top_none;
    }
}

// Deletes an owned shifter record first and marks the slot empty, then lets the base class do its
// usual clearing. The range test covers only the shifter step; `n` goes on to the base unchanged.
void taicpu::clear_operand(int n) {
  if (n >= 0 && n < operand_capacity && operands[n]->operand_type == top_shifterop) {
    delete static_cast<tshifterop*>(operands[n]->shifterop);
    operands[n]->shifterop = nullptr;
    operands[n]->operand_type = top_none;
  }
  tai_cpu_abstract_sym::clear_operand(n);
}

// The base call has to come first: it puts the source's fields in the slot, and the clone then
// replaces the shared shifter pointer with a private one. In the other order the slot would end up
// sharing the record of `operand`.
void taicpu::set_operand_from(int n, const toper& operand) {
  tai_cpu_abstract_sym::set_operand_from(n, operand);
  own_aarch64_shifterop(*operands[n]);
}

taicpu* taicpu::create_none(TAsmOp op) { return create<taicpu>(op); }

taicpu* taicpu::create_reg(TAsmOp op, TRegister r) {
  taicpu* p = create<taicpu>(op);
  p->set_register_operand(0, r);
  return p;
}

taicpu* taicpu::create_reg_reg(TAsmOp op, TRegister r1, TRegister r2) {
  taicpu* p = create_reg(op, r1);
  p->set_register_operand(1, r2);
  return p;
}

taicpu* taicpu::create_reg_const(TAsmOp op, TRegister r, std::int64_t c) {
  taicpu* p = create_reg(op, r);
  p->set_constant_operand(1, c);
  return p;
}

// The shifter goes to operand 2, the position `shifter_operand_position_allowed` gives for MOVZ,
// MOVN and MOVK, as in a move of a constant shifted left by 16.
taicpu* taicpu::create_reg_const_shift(TAsmOp op, TRegister r, std::int64_t c, const tshifterop& so) {
  taicpu* p = create_reg_const(op, r, c);
  p->set_shifter_operand(2, so);
  return p;
}

taicpu* taicpu::create_reg_ref(TAsmOp op, TRegister r, const treference& ref) {
  taicpu* p = create_reg(op, r);
  p->set_reference_operand(1, ref);
  return p;
}

taicpu* taicpu::create_reg_cond(TAsmOp op, TRegister r, TAsmCond cond) {
  taicpu* p = create_reg(op, r);
  p->set_condition_operand(1, cond);
  return p;
}

taicpu* taicpu::create_reg_reg_reg(TAsmOp op, TRegister r1, TRegister r2, TRegister r3) {
  taicpu* p = create_reg_reg(op, r1, r2);
  p->set_register_operand(2, r3);
  return p;
}

taicpu* taicpu::create_reg_reg_reg_reg(TAsmOp op, TRegister r1, TRegister r2, TRegister r3, TRegister r4) {
  taicpu* p = create_reg_reg_reg(op, r1, r2, r3);
  p->set_register_operand(3, r4);
  return p;
}

taicpu* taicpu::create_reg_reg_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c) {
  taicpu* p = create_reg_reg(op, r1, r2);
  p->set_constant_operand(2, c);
  return p;
}

taicpu* taicpu::create_reg_reg_const_const(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c1,
                                           std::int64_t c2) {
  taicpu* p = create_reg_reg_const(op, r1, r2, c1);
  p->set_constant_operand(3, c2);
  return p;
}

// Here the shifter is operand 3, behind two registers and the constant, which is where ADD and SUB
// accept it.
taicpu* taicpu::create_reg_reg_const_shift(TAsmOp op, TRegister r1, TRegister r2, std::int64_t c,
                                           const tshifterop& so) {
  taicpu* p = create_reg_reg_const(op, r1, r2, c);
  p->set_shifter_operand(3, so);
  return p;
}

taicpu* taicpu::create_reg_reg_ref(TAsmOp op, TRegister r1, TRegister r2, const treference& ref) {
  taicpu* p = create_reg_reg(op, r1, r2);
  p->set_reference_operand(2, ref);
  return p;
}

taicpu* taicpu::create_reg_reg_reg_shift(TAsmOp op, TRegister r1, TRegister r2, TRegister r3,
                                         const tshifterop& so) {
  taicpu* p = create_reg_reg_reg(op, r1, r2, r3);
  p->set_shifter_operand(3, so);
  return p;
}

// The condition is an ordinary operand here, as a conditional select needs it; the instruction's
// own `condition` field stays as the constructor left it.
taicpu* taicpu::create_reg_reg_reg_cond(TAsmOp op, TRegister r1, TRegister r2, TRegister r3, TAsmCond cond) {
  taicpu* p = create_reg_reg_reg(op, r1, r2, r3);
  p->set_condition_operand(3, cond);
  return p;
}

// Unlike the forms ending in `_cond`, this one stores the condition in the instruction itself, as
// for a conditional branch, so the symbol is operand 0.
taicpu* taicpu::create_cond_sym(TAsmOp op, TAsmCond cond, TAsmSymbol* symbol) {
  taicpu* p = create<taicpu>(op);
  p->condition = cond;
  p->set_symbol_operand(0, symbol, 0);
  return p;
}

taicpu* taicpu::create_sym(TAsmOp op, TAsmSymbol* symbol) {
  taicpu* p = create<taicpu>(op);
  p->set_symbol_operand(0, symbol, 0);
  return p;
}

taicpu* taicpu::create_reg_sym_offset(TAsmOp op, TRegister r, TAsmSymbol* symbol, std::int32_t offset) {
  taicpu* p = create_reg(op, r);
  p->set_symbol_operand(1, symbol, offset);
  return p;
}

// Returns the instruction itself so that the call can be chained onto one of the `create_`
// functions.
taicpu* taicpu::set_postfix(TOpPostfix pf) {
  oppostfix = pf;
  return this;
}

// Writes a copy of `so` into operand `n`. A slot that already holds a shifter keeps its record and
// is overwritten in place, so no second record is allocated; any other slot is converted first.
void taicpu::set_shifter_operand(int n, const tshifterop& so) {
  // Growing the operand count is what setting a constant does; the slot is
  // then turned into a shifter operand.
  if (n >= operand_capacity || operands[n]->operand_type != top_shifterop) {
    set_constant_operand(n, 0);
    operands[n]->shifterop = new tshifterop();
    operands[n]->operand_type = top_shifterop;
  } else if (operand_count <= n) {
    // A slot can still hold a shifter record while lying beyond the operand count; reusing it must
    // make it count again. With a count of 2 and `n` of 3, the count becomes 4.
    operand_count = static_cast<std::uint8_t>(n + 1);
  }
  *static_cast<tshifterop*>(operands[n]->shifterop) = so;
}

// Uses the constant setter to make the slot exist and be counted, then changes its kind. The type
// is written last because the constant setter would otherwise overwrite it.
void taicpu::set_condition_operand(int n, TAsmCond cond) {
  set_constant_operand(n, 0);
  operands[n]->cc = cond;
  operands[n]->operand_type = top_conditioncode;
}

// True just for a plain two-operand move whose source is its destination. A third operand, such as
// a shifter, can change the value, and a postfix can alter the width of the move, so either one
// rules the instruction out.
bool taicpu::is_move_to_same_register(TRegisterType type) const {
  return ((opcode == A_MOV && type == R_INTREGISTER) || (opcode == A_FMOV && type == R_MMREGISTER)) &&
         oppostfix == PF_None && condition == C_None && operand_count == 2 &&
         operands[0]->operand_type == top_reg && operands[1]->operand_type == top_reg &&
         operands[0]->reg == operands[1]->reg;
}

topertype taicpu::get_operand_access_type(int n) const {
  switch (opcode) {
    case A_B: case A_CBZ: case A_CBNZ: case A_BL: case A_BLR: case A_BR: case A_RET: case A_STR: case A_STUR:
    case A_STP: case A_CMP: case A_CMN: case A_TST: case A_CCMN: case A_CCMP: case A_FCMP: case A_FCMPE:
      return operand_read;
    // A load pair has two destinations, operands 0 and 1; the memory reference in operand 2 is
    // read.
    case A_LDP: case A_LDXP: return n <= 1 ? operand_write : operand_read;
    // Store-exclusive instructions write a status result to operand 0, while the stored registers
    // and the address are read.
    case A_STXR: case A_STXP: case A_STLXR: case A_STLXP: return n == 0 ? operand_write : operand_read;
    // Both instructions replace only some bits of the destination and keep the rest, so its old
    // value matters. Reported as a pure write, the register could be treated as dead before the
    // instruction.
    case A_MOVK: case A_BFI: return n == 0 ? operand_readwrite : operand_read;
    default: return n == 0 ? operand_write : operand_read;
  }
}

// Pre- and post-indexed addressing write the updated address back to the base register, so the
// base is both read and changed. An index register, or a base in plain offset mode, is only read.
topertype taicpu::get_reference_register_access_type(int n, TRegister r) const {
  if (n >= 0 && n < operand_count && operands[n]->operand_type == top_ref) {
    const treference& ref = *operands[n]->ref;
    if (ref.base == r && (ref.address_mode == AM_PREINDEXED || ref.address_mode == AM_POSTINDEXED))
      return operand_readwrite;
  }
  return operand_read;
}

// ---------------------------------------------------------------------------
// Compiled-unit storage.

void taicpu::write_to_unit_file(Tcompilerqxufile& file) const {
  // The postfix follows the base data, and `read_from_unit_file` takes them in the same order; a
  // change to one needs the same change in the other.
  tai_cpu_abstract_sym::write_to_unit_file(file);
  file.write_uint8(oppostfix);
}

void taicpu::read_from_unit_file(Tcompilerqxufile& file) {
  tai_cpu_abstract_sym::read_from_unit_file(file);
  std::uint8_t pf = file.read_uint8();
  // A postfix outside the enumeration marks the file damaged and falls back to PF_None, so the
  // cast below never yields an undefined postfix.
  if (pf >= TOpPostfix_count) {
    file.error = true;
    pf = PF_None;
  }
  oppostfix = static_cast<TOpPostfix>(pf);
}

// The layout is a type byte, a 32-bit flags field, then data that depends on the kind.
// `load_operand_from_unit_file` must consume exactly the same bytes, or everything behind this
// operand is read out of step.
void taicpu::write_operand_to_unit_file(Tcompilerqxufile& file, const toper& operand) const {
  file.write_uint8(operand.operand_type);
  file.write_int32(operand.operand_flags);
  switch (operand.operand_type) {
    case top_shifterop: {
      const auto& so = *static_cast<const tshifterop*>(operand.shifterop);
      file.write_uint8(so.shiftmode);
      file.write_uint8(so.shiftimm);
      break;
    }
    case top_conditioncode: file.write_uint8(operand.cc); break;
    case top_ref:
      // The common reference data goes first, because on loading the reference record must exist
      // before the three AArch64 fields can be put into it.
      write_operand_data(file, operand);
      file.write_uint8(operand.ref->address_mode);
      file.write_uint8(operand.ref->shift_mode);
      file.write_uint8(operand.ref->shift_amount);
      break;
    default: write_operand_data(file, operand);
  }
}

void taicpu::load_operand_from_unit_file(Tcompilerqxufile& file, toper& operand) {
  std::uint8_t type = file.read_uint8();
  operand.operand_flags = file.read_int32();
  // Values outside their kinds mark the file damaged and read as the first.
  auto checked = [&file](std::uint8_t value, int count) -> std::uint8_t {
    if (value < count) return value;
    file.error = true;
    return 0;
  };
  switch (type) {
    case top_shifterop: {
      // The new record belongs to the operand and is deleted by `clear_operand` or the destructor.
      auto* so = new tshifterop();
      so->shiftmode = static_cast<tshiftmode>(checked(file.read_uint8(), SM_SXTX + 1));
      so->shiftimm = file.read_uint8();
      operand.shifterop = so;
      operand.operand_type = top_shifterop;
      break;
    }
    case top_conditioncode:
      operand.cc = static_cast<TAsmCond>(checked(file.read_uint8(), C_NV + 1));
      operand.operand_type = top_conditioncode;
      break;
    case top_ref: {
      load_operand_data(file, type, operand);
      treference& ref = *operand.ref;
      ref.address_mode = static_cast<taddressmode>(checked(file.read_uint8(), AM_POSTINDEXED + 1));
      ref.shift_mode = static_cast<tshiftmode>(checked(file.read_uint8(), SM_SXTX + 1));
      ref.shift_amount = file.read_uint8();
      break;
    }
    default: load_operand_data(file, type, operand);
  }
}

// ---------------------------------------------------------------------------
// Reference classification.

tsimplereftype classify_symbol_reference(TAsmOp op, TOpPostfix pf, const treference& ref) {
  const trefaddr kind = ref.address_kind;
  const bool paged = kind == addr_pic || kind == addr_page || kind == addr_pageoffset || kind == addr_gotpage ||
                     kind == addr_gotpageoffset;
  // A reference with no `symbol_data` and an ordinary address kind cannot be encoded directly; its
  // address has to be computed into a register first.
  if (ref.symbol_data == nullptr && !paged) return sr_complex;
  // Symbol references have no write-back form. This is tested before the rules for each kind, so
  // such a reference is complex even where those rules would call it illegal.
  if (ref.address_mode != AM_OFFSET) return sr_complex;
  switch (kind) {
    case addr_pic:
      if ((op != A_B && op != A_BL && op != A_LDR) || (pf != PF_None && pf != PF_W && pf != PF_SW) ||
          (ref.symbol == nullptr && ref.symbol_data == nullptr))
        return sr_complex;
      break;
    case addr_pageoffset:
    case addr_gotpageoffset:
      // An ADD of a page offset passes with either a symbol or a base. Loads, stores and the GOT
      // page offset need both, since the low part of the address is added to a base holding the
      // page.
      if (op == A_ADD && kind == addr_pageoffset) {
        if (ref.symbol == nullptr && ref.base == 0) return sr_internal_illegal;
      } else if (ref.symbol == nullptr || ref.base == 0) {
        return sr_internal_illegal;
      }
      // The relocation fills the instruction's immediate field, so no index or extra offset fits
      // beside it.
      if (ref.index != 0 || ref.offset != 0) return sr_internal_illegal;
      break;
    case addr_page:
    case addr_gotpage:
      // Forming a page address takes no base register. An index is refused by the common test
      // after the switch.
      if (ref.base != 0) return sr_internal_illegal;
      break;
    default: break;
  }
  if (ref.index != 0) return sr_internal_illegal;
  return sr_simple;
}

bool is_aarch64_vector_structure_access(TAsmOp op) { return op >= A_LD1 && op <= A_ST4; }

// The tests run from general to specific: forms no instruction has, then references with symbols,
// then base plus index, and finally base plus offset. Later branches rely on the earlier returns,
// so their order matters.
tsimplereftype classify_reference(TAsmOp op, TCgSize size, TOpPostfix pf, const treference& ref) {
  if (ref.address_mode == AM_POSTINDEXED && !is_aarch64_vector_structure_access(op) &&
      !((op == A_LDR || op == A_STR || op == A_LDP || op == A_STP) && ref.base != 0 && ref.index == 0))
    return sr_internal_illegal;
  // A shift applies to the index register, so it has no meaning without one.
  if (ref.shift_mode != SM_None && ref.index == 0) return sr_internal_illegal;
  // In the index field the encoding of the stack pointer's number stands for the zero register, so
  // SP cannot be an index.
  if (ref.index == NR_SP) return sr_internal_illegal;
  if (ref.index != 0 && ref.base == 0) return sr_complex;
  if (ref.symbol != nullptr || ref.symbol_data != nullptr) return classify_symbol_reference(op, pf, ref);
  // From here on there is no symbol, and an address kind that asks for a page or GOT relocation
  // has nothing to refer to.
  const trefaddr kind = ref.address_kind;
  if (kind == addr_pic || kind == addr_page || kind == addr_pageoffset || kind == addr_gotpage ||
      kind == addr_gotpageoffset)
    return sr_internal_illegal;
  const int log2_size = tcgsize_log2_size(size);
  if (ref.base != 0 && ref.index != 0) {
    if (ref.address_mode != AM_OFFSET) return sr_internal_illegal;
    switch (op) {
      case A_LDR:
      case A_STR:
        // The register-offset form has no room for an immediate, so base, index and offset
        // together need an addition first.
        if (ref.offset != 0) return sr_complex;
        if (ref.shift_mode == SM_None && ref.shift_amount == 0) return sr_simple;
        // The index can be scaled only by the access size. For an 8-byte access `log2_size` is 3,
        // so a left shift of 3 is simple and one of 2 is complex.
        if ((ref.shift_mode == SM_LSL || ref.shift_mode == SM_UXTW || ref.shift_mode == SM_SXTW) &&
            ref.shift_amount == log2_size)
          return sr_simple;
        return sr_complex;
      case A_LDUR: case A_STUR: case A_LDP: case A_STP: return sr_complex;
      default:
        if (is_aarch64_vector_structure_access(op)) report_internal_error(2014110704);
        return sr_internal_illegal;
    }
  }
  // An index without a base has already returned, so this is a bare absolute address, which must
  // be loaded into a register.
  if (ref.base == 0) return sr_complex;
  const std::int64_t s = std::int64_t{1} << log2_size;
  const std::int64_t offset = ref.offset;
  switch (op) {
    case A_LDR:
    case A_STR:
      // The unsigned immediate counts in units of the access size. With `s` of 8, offset 16 is
      // simple, while 12 is not a multiple and -8 is negative, so both are complex.
      if (ref.address_mode == AM_OFFSET && offset >= 0 && offset < 4095 * s && offset % s == 0) return sr_simple;
      // Write-back forms use a signed 9-bit byte offset that is not scaled, hence -256 to 255 for
      // any access size.
      if (offset >= -256 && offset <= 255 && ref.address_mode != AM_OFFSET) return sr_simple;
      return sr_complex;
    case A_LDUR:
    case A_STUR:
      // The unscaled forms take small negative or unaligned offsets that LDR and STR reject above,
      // such as -8, but have no write-back.
      return ref.address_mode == AM_OFFSET && offset >= -256 && offset <= 255 ? sr_simple : sr_complex;
    case A_LDP: case A_STP: case A_LDNP: case A_STNP:
      if (pf != PF_None && pf != PF_W && pf != PF_SW) return sr_internal_illegal;
      // A misaligned pair offset is illegal, not complex, so callers must not produce one: offset
      // 12 with 8-byte registers ends here.
      if (offset % s != 0) return sr_internal_illegal;
      // The pair immediate is a signed 7-bit multiple of the size. For `s` of 8 the multiples from
      // -512 to 504 are simple, and 512 is complex.
      return offset >= -64 * s && offset <= 64 * s - 1 ? sr_simple : sr_complex;
    case A_LDXR: case A_LDXP: case A_STXR: case A_STXP: case A_LDAR: case A_STLR: case A_LDAXR: case A_STLXR:
    case A_STLXP:
      // Exclusive and acquire/release accesses take a bare base register. Anything else is
      // illegal, so the full address must be in the register beforehand.
      return ref.address_mode == AM_OFFSET && offset == 0 ? sr_simple : sr_internal_illegal;
    default:
      if (is_aarch64_vector_structure_access(op)) report_internal_error(2014110907);
      return sr_internal_illegal;
  }
}

// ---------------------------------------------------------------------------
// Shifter operands.

bool is_valid_shifter_operand(TAsmOp op, bool uses_zero_register, bool uses_stack_pointer, bool is_64bit,
                              tshiftmode mode, std::uint32_t amount) {
  switch (op) {
    case A_ADD: case A_SUB: case A_CMP: case A_CMN: case A_AND: case A_TST: case A_NEG: {
      const bool extended = !uses_zero_register && (mode == SM_LSL || is_aarch64_extend_mode(mode)) &&
                            amount < (is_64bit ? 64u : 32u);
      if (uses_stack_pointer) return extended;
      return extended || ((mode == SM_LSL || mode == SM_LSR || mode == SM_ASR) && amount < 5);
    }
    case A_EOR: case A_ORR: case A_ORN: case A_BIC: case A_EON: case A_MVN:
      return (mode == SM_LSL || is_aarch64_extend_mode(mode)) && amount <= (is_64bit ? 63u : 31u);
    case A_MOVZ: case A_MOVN: case A_MOVK:
      // The shift selects which 16-bit part of the register the constant goes to. A 32-bit
      // register has two such parts, so 32 and 48 need the 64-bit form.
      return mode == SM_LSL && (amount == 0 || amount == 16 || (is_64bit && (amount == 32 || amount == 48)));
    default: return false;
  }
}

// The position follows from the operands in front of the shifter: ADD has a destination and two
// sources, giving 3, while CMP has no destination and MOVZ just one source, giving 2.
bool shifter_operand_position_allowed(TAsmOp op, int n) {
  switch (op) {
    case A_ADD: case A_SUB: case A_AND: case A_EOR: case A_ORR: case A_ORN: case A_EON: return n == 3;
    case A_CMP: case A_CMN: case A_TST: case A_MOVZ: case A_MOVN: case A_MOVK: case A_BIC: case A_NEG: case A_MVN:
      return n == 2;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Item classes.

const tai_class taicpu_item_record = {taicpu::static_class(), [](taitype kind, Tcompilerqxufile& file) {
  // The instruction starts with the placeholder opcode A_NONE, and `finish_loading_item` completes
  // it from the file.
  return finish_loading_item(create<taicpu>(A_NONE), kind, file);
}};

// Ties both ways of making an instruction together: from an opcode through `create_with_opcode`,
// and from a unit file through the item record above.
const tai_cpu_class taicpu_record = {taicpu::static_class(), &taicpu::create_with_opcode,
                                     &taicpu_item_record};

void aasmcpu_initialisation() {
  instruction_item_class = &taicpu_record;
  alignment_item_class = &tai_align_record;
}

void init_processor_assembler() {}

void done_processor_assembler() {}

}  // namespace qxc
