// The PowerPC low-level code generator's common part and the module data
// with its table of contents.
#include "cpu/powerpc64/cgppc.h"

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cpupi.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc::powerpc64 {

namespace {

// The 32-bit and the 64-bit targets both count, here and in the AIX test below, because this
// generator part serves both word sizes.
bool cgppc_is_darwin() {
  return target_system.system == system_powerpc64_darwin || target_system.system == system_powerpc_darwin;
}
bool cgppc_is_aix() {
  return target_system.system == system_powerpc64_aix || target_system.system == system_powerpc_aix;
}
// Relies on the order of the size enumeration: the unsigned sizes from OS_8 to OS_64 and the
// signed ones from OS_S8 to OS_S64 must each stay one unbroken run.
bool cgppc_is_integer_size(TCgSize size) { return (size >= OS_8 && size <= OS_64) || (size >= OS_S8 && size <= OS_S64); }

// The bits of a CR field: LT, GT, EQ.
constexpr int cr_lt_bit = 0;
constexpr int cr_gt_bit = 1;
constexpr int cr_eq_bit = 2;

// The condition register is numbered from its most significant bit, four bits to a field, while
// flags.cr counts fields from 1. With flags.cr = 1 the EQ bit is 4 * 0 + 2 = 2; with flags.cr = 8,
// which is CR7, it is 4 * 7 + 2 = 30.
int cr_bit_number(const TResFlags& flags, int bit) { return 4 * (flags.cr - 1) + bit; }

// The store and floating-point tables: plain and indexed forms.
TAsmOp cgppc_store_opcode(TCgSize size, bool indexed) {
  // Only the unsigned sizes are listed, so a signed size must be mapped to its unsigned partner
  // first, as store_register_to_reference does. Otherwise OS_S8 would end in the default and store
  // 64 bits.
  switch (size) {
    case OS_8: return indexed ? a_stbx : a_stb;
    case OS_16: return indexed ? a_sthx : a_sth;
    case OS_32: return indexed ? a_stwx : a_stw;
    default: return indexed ? A_STDX : A_STD;
  }
}
TAsmOp cgppc_fpu_load_opcode(TCgSize size, bool indexed) {
  // Any size other than OS_F32 is taken as a double. The callers refuse other sizes with an
  // internal error before they pick an opcode from this table or the next.
  if (size == OS_F32) return indexed ? a_lfsx : a_lfs;
  return indexed ? a_lfdx : a_lfd;
}
TAsmOp cgppc_fpu_store_opcode(TCgSize size, bool indexed) {
  if (size == OS_F32) return indexed ? a_stfsx : a_stfs;
  return indexed ? a_stfdx : a_stfd;
}


}  // namespace

// ---------------------------------------------------------------------------
// Module data and TOC symbols.

namespace {
// These two factories give the class records below plain function pointers, so that code knowing
// only the base classes can create the PowerPC variants.
TAsmData* cgppc_create_asm_data(const shortstring* name) { return create<TPPCAsmData>(name); }
TAsmSymbol* cgppc_create_toc_symbol(TKZHashObjectList* owner, const shortstring& name, TAsmsymbind binding,
                                    TAsmsymtype symbol_type) {
  return create<TTOCAsmSymbol>(owner, name, binding, symbol_type);
}
}  // namespace

const TAsmSymbolClass TTOCAsmSymbol_record = {TTOCAsmSymbol::static_class(), &cgppc_create_toc_symbol};
const TAsmDataClass TPPCAsmData_record = {TPPCAsmData::static_class(), &cgppc_create_asm_data};

void TPPCAsmData::next_subtable_slot(std::int32_t& table, std::int32_t& entry) {
  // The wrap happens on the request after the last slot, not when that slot is handed out. Once
  // table 0 has given out entry 8191 the counter stands at 8192, and the next call resets it and
  // returns table 1, entry 0. A returned entry of 0 therefore tells the caller that a new
  // sub-table begins.
  if (subtable_entries > 8191) {
    subtable_entries = 0;
    ++current_subtable;
  }
  table = current_subtable;
  entry = subtable_entries;
  ++subtable_entries;
}

// This has to run before any module's assembler data is created: toc_entry_reference casts
// current_asmdata to TPPCAsmData without a check and uses its counters.
void cgppc_initialisation() { asm_data_class = &TPPCAsmData_record; }

// ---------------------------------------------------------------------------
// Helpers.

TAsmCondFlag condition_of_comparison(TOpCmp cmp) {
  switch (cmp) {
    case OC_EQ: return C_EQ;
    case OC_GT: case OC_A: return C_GT;
    case OC_LT: case OC_B: return C_LT;
    case OC_GTE: case OC_AE: return C_GE;
    case OC_LTE: case OC_BE: return C_LE;
    case OC_NE: return C_NE;
    // A comparison without a branch condition gives C_None instead of an error, so the caller has
    // to pass a real comparison.
    default: return C_None;
  }
}

taicpu* emit_conditional_jump(TAsmList* list, TAsmOp op, TAsmCondFlag cond, std::uint8_t field, TAsmLabel* label) {
  taicpu* jump = taicpu::create_sym(op, label);
  // An unconditional branch ignores cond and field. For the other opcodes the field counts from 0,
  // unlike TResFlags::cr, which counts from 1.
  if (op != a_b) {
    TAsmCond c = no_condition;
    condition_for_cr_field(cond, field, c);
    jump->condition = c;
  }
  jump->is_jump = true;
  list->append_item(jump);
  return jump;
}

void emit_jump_on_comparison(TAsmList* list, TOpCmp cmp, TAsmLabel* label) {
  emit_conditional_jump(list, a_bc, condition_of_comparison(cmp), 0, label);
}

bool lr_saved_in_prologue() {
  const tmoduleswitches& module = current_settings.module_switches;
  // Debug and line information decide first, so the answer is true even for an assembler routine
  // or when there is no current routine.
  if (module.contains(cs_debuginfo) || module.contains(cs_lineinfo)) return true;
  if (current_procinfo == nullptr) return false;
  if (current_procinfo->procdef != nullptr && current_procinfo->procdef->routine_options.contains(po_assembler))
    return false;
  // The call flag is set while calls are generated, for instance by call_routine_by_register, so
  // the answer is final only once the routine's calls have been emitted.
  return current_procinfo->flags.contains(pi_do_call) || initial_settings.module_switches.contains(cs_profile);
}

// The base and index of the reference are left out on purpose: the callers pass the base as a
// separate operand of addis or addi, and the piece supplies only the immediate.
treference ppc_symbol_piece(const treference& ref, trefaddr kind, aint extra_offset) {
  treference piece;
  clear_reference(piece, 8, tvolatilityset());
  piece.symbol = ref.symbol;
  piece.relative_symbol = ref.relative_symbol;
  piece.offset = ref.offset + extra_offset;
  piece.address_kind = kind;
  return piece;
}

treference ppc_based_reference(TRegister base, aint offset) {
  treference ref;
  clear_reference(ref, 8, tvolatilityset());
  ref.base = base;
  ref.offset = offset;
  return ref;
}

taicpu* tcgppcgen::emit(TAsmList* list, taicpu* instruction) {
  list->append_item(instruction);
  return instruction;
}

void tcgppcgen::add_register_to_reference(TAsmList* list, treference& ref, TRegister r) {
  if (ref.base == 0) {
    ref.base = r;
  } else if (ref.index == 0) {
    ref.index = r;
  } else {
    // The sum goes into r itself, so r must be a register whose old value nobody else needs. The
    // old base register keeps its value and the index stays in place.
    operation_register_register_to_register(list, OP_ADD, OS_64, ref.base, r, r);
    ref.base = r;
  }
}

// ---------------------------------------------------------------------------
// References.

bool tcgppcgen::fix_reference(TAsmList* list, treference& ref) {
  // References that already go through the TOC or a PIC base are left alone. This also ends the
  // cycle with load_toc_symbol_address and toc_entry_reference, whose results carry these address
  // kinds.
  if (ref.address_kind == addr_pic || ref.address_kind == addr_pic_no_got) return false;
  if (ref.symbol != nullptr && ref.relative_symbol == nullptr) {
    if (cgppc_is_darwin()) {
      const TAsmsymbind binding = ref.symbol->binding;
      // Symbols with these bindings are reached through an indirection that holds their address.
      // The remaining ones are addressed directly, relative to the PIC base, when
      // position-independent code is on.
      if (binding == AB_EXTERNAL || binding == AB_COMMON || binding == AB_WEAK_EXTERNAL ||
          binding == AB_PRIVATE_EXTERN || binding == AB_GLOBAL) {
        const TRegister r = load_indirect_symbol(list, ref.symbol->name_text(), indirect_symbol_flags(ref.symbol));
        ref.symbol = nullptr;
        add_register_to_reference(list, ref, r);
      } else if (current_settings.module_switches.contains(cs_create_pic) && current_procinfo != nullptr) {
        // set_up_got_register emits the PIC base only for routines with this flag. Without it the
        // GOT register copied below would never be loaded.
        current_procinfo->flags.include(pi_needs_got);
        const TRegister r = new_address_register(list, OS_64);
        move_register_to_register(list, OS_64, OS_64, current_procinfo->got_register, r);
        if (ref.relative_symbol != nullptr) report_internal_error(2007093501);
        // The symbol stays in the reference and becomes a distance from the PIC base label, the
        // same label whose run-time address set_up_got_register puts into the GOT register.
        ref.relative_symbol = pic_base_label(current_procinfo);
        add_register_to_reference(list, ref, r);
      }
    } else if (target_system.system == system_powerpc64_linux || cgppc_is_aix()) {
      // Linux takes the address from the symbol's entry in the table the
      // TOC pointer addresses also without position-independent code: one
      // load instead of five instructions that build the 64-bit address.
      // The routine's entry then sets the TOC pointer up.
      if (target_system.system == system_powerpc64_linux && current_procinfo != nullptr)
        current_procinfo->flags.include(pi_needs_got);
      const TRegister r = load_toc_symbol_address(list, ref.symbol->name_text(), indirect_symbol_flags(ref.symbol));
      // The register now holds the symbol's full address, so only the offset remains. For
      // symbol+16 with a base b, the loaded register r becomes the index, and the step below forms
      // t = b + r, leaving 16(t).
      ref.symbol = nullptr;
      add_register_to_reference(list, ref, r);
    }
  }
  // A lone index moves to the base, because the later steps look for a single register there.
  if (ref.index != 0 && ref.base == 0) {
    ref.base = ref.index;
    ref.index = 0;
  }
  bool combined = false;
  // An instruction has either an index register or a displacement, never both. Base and index are
  // added into a new register, so the caller's registers keep their values. Afterwards an index
  // can remain only when there is neither symbol nor offset, which the check below enforces and
  // load_store relies on.
  if (ref.base != 0 && ref.index != 0 && (ref.offset != 0 || ref.symbol != nullptr)) {
    const TRegister t = new_integer_register(list, OS_64);
    emit(list, taicpu::create_reg_reg_reg(a_add, t, ref.base, ref.index));
    ref.base = t;
    ref.index = 0;
    combined = true;
  }
  if (ref.index != 0 && (ref.symbol != nullptr || ref.offset != 0)) report_internal_error(200208102);
  return combined;
}

TRegister tcgppcgen::load_toc_symbol_address(TAsmList* list, const shortstring& name, tindsymflags flags) {
  treference ref;
  clear_reference(ref, 8, tvolatilityset());
  if (target_system.system == system_powerpc64_linux) {
    ref.symbol = flags.contains(is_weak) ? current_asmdata->reference_weak_external_symbol(name, AT_DATA)
                                         : current_asmdata->reference_external_symbol(name, AT_DATA);
    // The reference names the symbol's table entry relative to the TOC pointer, not the symbol's
    // own storage. The load below therefore yields the address of the symbol, not its contents.
    ref.address_kind = addr_pic;
    ref.base = NR_RTOC;
  } else if (cgppc_is_aix()) {
    toc_entry_reference(list, name, flags, ref, false);
  } else {
    report_internal_error(2007102010);
  }
  const TRegister r = new_address_register(list, OS_64);
  emit(list, taicpu::create_reg_ref(A_LD, r, ref));
  return r;
}

void tcgppcgen::toc_entry_reference(TAsmList* list, const shortstring& name, tindsymflags flags, treference& ref,
                                    bool force_main_toc) {
  auto* data = static_cast<TPPCAsmData*>(current_asmdata);
  // The entry's label doubles as the key for finding it again, so each symbol gets one entry per
  // module. For a symbol foo the label is LC..foo and the directive text further down is
  // LC..foo[TC],foo.
  const shortstring entry_name("LC.." + name.str());
  clear_reference(ref, 8, tvolatilityset());
  TAsmSymbol* existing = data->find_symbol(entry_name);
  // Makes the target known to the assembler data as an external or weak symbol. On AIX the plain
  // name of a routine denotes its descriptor and the name with a leading dot its code, so a weak
  // routine is referenced by the dotted name and weak data by the plain one.
  auto reference_target = [&](TAsmList* into) {
    if (!flags.contains(is_weak)) {
      data->reference_external_symbol(name, AT_DATA);
    } else if (flags.contains(is_data)) {
      data->reference_weak_external_symbol(name, AT_DATA);
    } else {
      data->reference_weak_external_symbol(shortstring("." + name.str()), AT_FUNCTION);
    }
    (void)into;
  };
  // The class of an existing symbol records where it lives: a TTOCAsmSymbol belongs to a
  // sub-table, any other class to the main table. An entry made in the main table is thus still
  // found there after that table has filled up.
  const bool plain_existing = existing != nullptr && !existing->is_a(TTOCAsmSymbol::static_class());
  if (plain_existing || force_main_toc ||
      (!current_settings.target_switches.contains(ts_small_toc) && data->main_toc_entries < 3595)) {
    if (existing == nullptr) {
      // Forced entries count too, so the sub-tables' own entries can take the counter past 3595.
      // The limit only steers ordinary symbols to the sub-tables.
      ++data->main_toc_entries;
      TAsmList*& picdata = data->lists[al_picdata];
      if (picdata == nullptr) picdata = create<TAsmList>();
      append_section_with_alignment(picdata, sec_toc, shortstring(), 8, secorder_default);
      TAsmSymbol* entry = data->enter_plain_symbol_definition(entry_name, AB_LOCAL, AT_DATA, nullptr);
      picdata->append_item(tai_symbol::start_local_symbol(entry, 0));
      reference_target(picdata);
      const std::string text = entry_name.str() + "[TC]," + name.str();
      picdata->append_item(tai_directive::create_with_text(asd_toc_entry, text));
      existing = entry;
    }
    ref.symbol = existing;
    ref.address_kind = addr_pic_no_got;
    // The TOC register is the base, so an entry in the main table costs no extra instruction.
    ref.base = NR_RTOC;
    return;
  }
  std::int32_t table = 0;
  if (existing == nullptr) {
    std::int32_t entry = 0;
    data->next_subtable_slot(table, entry);
    TAsmList*& indirect = data->lists[al_indirectpicdata];
    if (indirect == nullptr) indirect = create<TAsmList>();
    const shortstring table_name("tocsubtable" + std::to_string(table));
    // The first slot opens a new sub-table: its start label must be placed before any of its
    // entries, as their offsets are measured from it. The forced call is made for its side effect
    // of creating the sub-table's entry in the main table; the reference it returns is not used.
    if (entry == 0) {
      treference forced;
      // This recursion is one level deep, because force_main_toc sends the inner call into the
      // branch above, which returns.
      toc_entry_reference(list, table_name, tindsymflags{is_data}, forced, true);
      append_section_with_alignment(indirect, sec_rodata, shortstring(), 8, secorder_default);
      TAsmSymbol* start = data->enter_plain_symbol_definition(table_name, AB_LOCAL, AT_DATA, nullptr);
      indirect->append_item(tai_symbol::start_local_symbol(start, 0));
    }
    reference_target(indirect);
    auto* symbol =
        static_cast<TTOCAsmSymbol*>(data->enter_symbol_definition(&TTOCAsmSymbol_record, entry_name, AB_LOCAL,
                                                                 AT_DATA, nullptr));
    // The table number is kept on the symbol so that a later reference to the same entry, which
    // skips this block, can find the right sub-table base again.
    symbol->subtable = table;
    indirect->append_item(tai_symbol::start_local_symbol(symbol, 0));
    indirect->append_item(tai_const::new_address_of_named_symbol(name, 0));
    existing = symbol;
  } else {
    table = static_cast<TTOCAsmSymbol*>(existing)->subtable;
  }
  const shortstring table_name("tocsubtable" + std::to_string(table));
  treference table_entry;
  // Reaching the entry takes two steps. The sub-table's address is loaded from its main entry into
  // a new register, and the result is then the entry's label relative to the table's start. With
  // 8-byte entries, slot 5 lies 40 bytes past that base. The register is loaded anew on each call,
  // also for an entry that already exists.
  toc_entry_reference(list, table_name, tindsymflags{is_data}, table_entry, true);
  const TRegister base = new_address_register(list, OS_64);
  load_reference_to_register(list, OS_64, OS_64, table_entry, base);
  clear_reference(ref, 8, tvolatilityset());
  ref.symbol = existing;
  ref.base = base;
  ref.address_kind = addr_pic;
  ref.relative_symbol = current_asmdata->reference_external_symbol(table_name, AT_DATA);
}

void tcgppcgen::check_low_address(TAsmList* list, const treference& ref, aint limit) {
  if (!current_settings.local_switches.contains(cs_check_low_addr_load)) return;
  // A defined symbol has a real address, but a weak external one may be unresolved and so be zero,
  // which is why it is still checked. References through the stack or frame pointer are left out
  // as well.
  if (ref.symbol != nullptr && ref.symbol->binding != AB_WEAK_EXTERNAL) return;
  const TRegister frame = current_procinfo != nullptr ? current_procinfo->frame_pointer : NR_NO;
  if (ref.base == NR_R1 || ref.index == NR_R1 || (frame != 0 && (ref.base == frame || ref.index == frame))) return;
  TRegister checked;
  bool uses_r0 = false;
  // A plain register with no offset can be compared as it is. Any other form needs its address
  // computed first, and r0 is used for that so that no new register is needed.
  if (ref.symbol == nullptr && ref.offset == 0 && !(ref.base != 0 && ref.index != 0)) {
    checked = ref.base != 0 ? ref.base : ref.index;
  } else {
    mark_register_allocated(list, NR_R0);
    load_address_to_register(list, ref, NR_R0);
    checked = NR_R0;
    uses_r0 = true;
  }
  TAsmLabel* past = nullptr;
  current_asmdata->create_jump_label(past);
  if (uses_r0) mark_register_released(list, NR_R0);
  // The branch skips the error call when the address is above limit - 1, compared unsigned. With a
  // limit of 65536, address 65535 reaches the call and 65536 goes past it.
  compare_constant_register_and_branch(list, OS_64, OC_A, limit - 1, checked, past);
  call_routine_by_name(list, shortstring("KZR_INVALIDPOINTER"), false);
  emit_label(list, past);
}

// ---------------------------------------------------------------------------
// Parameters, loads and stores.

void tcgppcgen::load_address_to_parameter(TAsmList* list, const treference& ref, const TCGPara& location) {
  // An address fits one register or one stack slot, so a location split into several parts is an
  // error here.
  location.require_single_part();
  paramanager->reserve_parameter_registers(list, location);
  const TCGParaLocation& part = *location.first_part;
  switch (part.loc) {
    case LOC_REGISTER:
    case LOC_CREGISTER: load_address_to_register(list, ref, part.register_); break;
    case LOC_REFERENCE: {
      // A stack parameter cannot be written directly with an address, so the address is built in a
      // temporary register and then stored in the slot.
      const TRegister r = new_integer_register(list, OS_64);
      load_address_to_register(list, ref, r);
      store_register_to_reference(list, OS_64, OS_64, r, ppc_based_reference(part.reference.base, part.reference.offset));
      break;
    }
    default: report_internal_error(2002080701);
  }
}

void tcgppcgen::store_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                            const treference& ref) {
  if (!cgppc_is_integer_size(fromsize)) report_internal_error(2002090904);
  if (!cgppc_is_integer_size(tosize)) report_internal_error(2002090905);
  treference fixed = ref;
  fix_reference(list, fixed);
  // The opcode depends on tosize alone: a store writes the low bytes of the register, which
  // narrows the value without further code. The form is chosen after fix_reference, since that may
  // remove the index.
  load_store(list, cgppc_store_opcode(tcgsize_unsigned[tosize], fixed.index != 0), r, fixed);
}

void tcgppcgen::load_reference_to_fpu_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                               const treference& ref, TRegister r) {
  if (cgppc_is_aix()) check_low_address(list, ref, 65536);
  if ((fromsize != OS_F32 && fromsize != OS_F64) || (tosize != OS_F32 && tosize != OS_F64))
    report_internal_error(200201121);
  treference fixed = ref;
  fix_reference(list, fixed);
  load_store(list, cgppc_fpu_load_opcode(fromsize, fixed.index != 0), r, fixed);
  // The load converts from the format in memory, given by fromsize. Only a double wanted as a
  // single needs rounding, which is done in place; a single is already held in double format in
  // the register.
  if (tcgsize_byte_size[fromsize] > tcgsize_byte_size[tosize]) move_fpu_register_to_register(list, fromsize, tosize, r, r);
}

void tcgppcgen::store_fpu_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                                const treference& ref) {
  if ((fromsize != OS_F32 && fromsize != OS_F64) || (tosize != OS_F32 && tosize != OS_F64))
    report_internal_error(200201122);
  // A single-precision store of a double takes its bits as they are, without
  // rounding, on every processor: a narrowed value is rounded first.
  TRegister stored = r;
  if (tcgsize_byte_size[tosize] < tcgsize_byte_size[fromsize]) {
    // The rounded value goes into a new register, because the caller may still need r at full
    // precision.
    stored = new_fpu_register(list, tosize);
    move_fpu_register_to_register(list, fromsize, tosize, r, stored);
  }
  treference fixed = ref;
  fix_reference(list, fixed);
  load_store(list, cgppc_fpu_store_opcode(tosize, fixed.index != 0), stored, fixed);
}

void tcgppcgen::move_fpu_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                              TRegister destination) {
  if ((fromsize != OS_F32 && fromsize != OS_F64) || (tosize != OS_F32 && tosize != OS_F64))
    report_internal_error(2006123110);
  // Only narrowing changes the value, so it needs frsp. Same-size and widening moves are plain
  // copies and are reported to the register allocator as moves; frsp is not, as its two registers
  // do not hold the same value.
  if (tcgsize_byte_size[tosize] < tcgsize_byte_size[fromsize]) {
    emit(list, taicpu::create_reg_reg(a_frsp, destination, source));
    return;
  }
  taicpu* move = emit(list, taicpu::create_reg_reg(a_fmr, destination, source));
  if (allocators[R_FPUREGISTER] != nullptr) allocators[R_FPUREGISTER]->record_move(move);
}

void tcgppcgen::load_store(TAsmList* list, TAsmOp op, TRegister r, treference ref) {
  // The displacement of a load or store is a signed 16-bit number. Beyond it, addis adds the high
  // part, adjusted for the sign of the low part: for offset 40000 the high part is 1 and the low
  // part -25536, and 65536 - 25536 = 40000.
  const bool far = ref.offset < -32768 || ref.offset > 32767;
  if (ref.symbol != nullptr || far) {
    const TRegister t = new_integer_register(list, OS_64);
    if (ref.base != 0)
      emit(list, taicpu::create_reg_reg_ref(a_addis, t, ref.base, ppc_symbol_piece(ref, addr_higha)));
    else
      emit(list, taicpu::create_reg_ref(a_lis, t, ppc_symbol_piece(ref, addr_higha)));
    // The symbol and offset stay in the reference, which now stands for their low part only. No
    // index can be present here, since fix_reference leaves none beside a symbol or offset, and
    // the caller's non-indexed opcode stays right.
    ref.base = t;
    ref.address_kind = addr_low;
  }
  emit(list, taicpu::create_reg_ref(op, r, ref));
}

// ---------------------------------------------------------------------------
// Addresses.

void tcgppcgen::load_address_to_register(TAsmList* list, const treference& ref, TRegister r) {
  treference fixed = ref;
  fix_reference(list, fixed);
  if (fixed.symbol != nullptr) {
    // The same high and low split as in load_store, with addi adding the low part in place of a
    // memory access. The register r must not be r0 here, because addi reads r0 as the constant
    // zero.
    if (fixed.base != 0)
      emit(list, taicpu::create_reg_reg_ref(a_addis, r, fixed.base, ppc_symbol_piece(fixed, addr_higha)));
    else
      emit(list, taicpu::create_reg_ref(a_lis, r, ppc_symbol_piece(fixed, addr_higha)));
    emit(list, taicpu::create_reg_reg_ref(a_addi, r, r, ppc_symbol_piece(fixed, addr_low)));
    return;
  }
  load_address_without_symbol(list, fixed, r);
}

void tcgppcgen::load_address_without_symbol(TAsmList* list, const treference& fixed, TRegister r) {
  // The order of the tests rests on fix_reference: an offset and an index never occur together, so
  // the offset branch can ignore the index. An empty reference ends in the last branch and gives
  // address 0.
  if (fixed.offset != 0) {
    if (fixed.base != 0)
      operation_constant_register_to_register(list, OP_ADD, OS_64, fixed.offset, fixed.base, r);
    else
      load_constant_to_register(list, OS_64, fixed.offset, r);
  } else if (fixed.index != 0) {
    emit(list, taicpu::create_reg_reg_reg(a_add, r, fixed.base, fixed.index));
  } else if (fixed.base != 0) {
    if (fixed.base != r) move_register_to_register(list, OS_64, OS_64, fixed.base, r);
  } else {
    emit(list, taicpu::create_reg_const(a_li, r, 0));
  }
}

// ---------------------------------------------------------------------------
// Calls.

void tcgppcgen::call_routine_by_register(TAsmList* list, TRegister r) {
  auto at = [](aint offset) { return ppc_based_reference(NR_R1, offset); };
  auto in = ppc_based_reference;
  if (cgppc_is_aix()) {
    // On AIX r points to a descriptor: the code address at 0, the callee's TOC pointer at 8 and
    // its environment pointer at 16. The caller's TOC pointer must be saved at 40(r1) before r2 is
    // replaced, and it is reloaded after the call. As r is still read after r2 has changed, it
    // cannot be r2 itself.
    emit(list, taicpu::create_reg_ref(A_LD, NR_R0, in(r, 0)));
    emit(list, taicpu::create_reg_ref(A_STD, NR_RTOC, at(40)));
    emit(list, taicpu::create_reg(a_mtctr, NR_R0));
    emit(list, taicpu::create_reg_ref(A_LD, NR_RTOC, in(r, 8)));
    emit(list, taicpu::create_reg_ref(A_LD, NR_R11, in(r, 16)));
    emit(list, taicpu::create_none(a_bctrl));
    emit(list, taicpu::create_reg_ref(A_LD, NR_RTOC, at(40)));
  } else if (target_system.abi == abi_powerpc_elfv2) {
    emit(list, taicpu::create_reg(a_mtctr, r));
    emit(list, taicpu::create_reg_ref(A_STD, NR_RTOC, at(24)));
    // Under ELFv2 the callee's global entry derives its own TOC pointer from r12, so r12 must hold
    // the address being called. A target already in r12 needs neither the copy nor the
    // reservation.
    const bool through_r12 = r != NR_R12;
    if (through_r12) {
      reserve_cpu_register(list, NR_R12);
      emit(list, taicpu::create_reg_reg(a_mr, NR_R12, r));
    }
    emit(list, taicpu::create_none(a_bctrl));
    if (through_r12) release_cpu_register(list, NR_R12);
    emit(list, taicpu::create_reg_ref(A_LD, NR_RTOC, at(24)));
  } else {
    emit(list, taicpu::create_reg(a_mtctr, r));
    emit(list, taicpu::create_none(a_bctrl));
  }
  // Marks the routine as a non-leaf, which lr_saved_in_prologue uses to decide on saving the link
  // register.
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);
}

TRegister tcgppcgen::load_indirect_symbol(TAsmList* list, const shortstring& name, tindsymflags flags) {
  // On AIX the address comes from the TOC entry; other targets use the general version of the base
  // class.
  if (cgppc_is_aix()) return load_toc_symbol_address(list, name, flags);
  return tcg::load_indirect_symbol(list, name, flags);
}

TAsmSymbol* tcgppcgen::darwin_call_stub(TAsmList*, const shortstring& name, bool weak) {
  const shortstring stub_name(name.str() + "$stub");
  if (TAsmSymbol* existing = current_asmdata->find_symbol(stub_name); existing != nullptr) return existing;
  TAsmList*& imports = current_asmdata->lists[al_imports];
  if (imports == nullptr) imports = create<TAsmList>();
  const bool pic = current_settings.module_switches.contains(cs_create_pic);
  // The alignment equals the length of the stub at 4 bytes an instruction: eight instructions make
  // 32 bytes with PIC and four make 16 without. A change to the sequence below has to keep these
  // numbers in step.
  append_section_with_alignment(imports, sec_stub, shortstring(), pic ? 32 : 16, secorder_default);
  TAsmSymbol* stub = current_asmdata->enter_plain_symbol_definition(stub_name, AB_LOCAL, AT_FUNCTION, nullptr);
  imports->append_item(tai_symbol::start_local_symbol(stub, 0));
  if (weak) current_asmdata->reference_weak_external_symbol(name, AT_FUNCTION);
  imports->append_item(tai_directive::create_with_text(asd_indirect_symbol, name.str()));
  TAsmSymbol* lazy =
      current_asmdata->enter_plain_symbol_definition(shortstring(name.str() + "$lazy_ptr"), AB_LOCAL, AT_DATA, nullptr);
  treference piece;
  clear_reference(piece, 8, tvolatilityset());
  piece.symbol = lazy;
  if (pic) {
    TAsmLabel* base = nullptr;
    current_asmdata->create_jump_label(base);
    // On entry the link register holds the return address of the stub's caller. The bcl below
    // overwrites it, so it is kept in r0 and put back before the jump.
    imports->append_item(taicpu::create_reg_reg(a_mfspr, NR_R0, NR_LR));
    TAsmCond always = no_condition;
    // BO 20 means branch always, and bcl 20,31 to the next instruction is the usual way to read
    // the current address without upsetting the processor's return prediction.
    condition_from_bo_bi(20, 31, always);
    imports->append_item(taicpu::create_cond_sym(a_bcl, always, base));
    imports->append_item(tai_label::create_for_label(base));
    imports->append_item(taicpu::create_reg_reg(a_mfspr, NR_R11, NR_LR));
    piece.relative_symbol = base;
    piece.address_kind = addr_higha;
    imports->append_item(taicpu::create_reg_reg_ref(a_addis, NR_R11, NR_R11, piece));
    imports->append_item(taicpu::create_reg_reg(a_mtspr, NR_LR, NR_R0));
  } else {
    piece.address_kind = addr_higha;
    imports->append_item(taicpu::create_reg_ref(a_lis, NR_R11, piece));
  }
  piece.address_kind = addr_low;
  piece.base = NR_R11;
  // The load with update does two things: r12 receives the target, and r11 is left pointing at the
  // lazy pointer, which the binding helper needs to know which pointer to fill in.
  imports->append_item(taicpu::create_reg_ref(A_LDU, NR_R12, piece));
  imports->append_item(taicpu::create_reg(a_mtctr, NR_R12));
  imports->append_item(taicpu::create_none(a_bctr));
  append_section_with_alignment(imports, sec_data_lazy, shortstring(), 8, secorder_default);
  imports->append_item(tai_symbol::start_local_symbol(lazy, 0));
  imports->append_item(tai_directive::create_with_text(asd_indirect_symbol, name.str()));
  // The lazy pointer starts out with the address of the dynamic linker's binding helper. The first
  // call through the stub lands there and the pointer is replaced by the routine's address, so
  // later calls go straight to it.
  imports->append_item(tai_const::new_address_of_named_symbol(shortstring("dyld_stub_binding_helper"), 0));
  return stub;
}

void tcgppcgen::set_up_got_register(TAsmList* list) {
  if (!cgppc_is_darwin() || current_procinfo == nullptr) return;
  if (current_procinfo->procdef != nullptr && current_procinfo->procdef->routine_options.contains(po_assembler)) return;
  // The flag comes from fix_reference, so it must already be set when this runs; a routine that
  // never used the PIC base gets no code.
  if (!current_settings.module_switches.contains(cs_create_pic) || !current_procinfo->flags.contains(pi_needs_got))
    return;
  const bool saved = lr_saved_in_prologue();
  // The bcl below overwrites the link register. When the prologue has not saved it, r0 holds the
  // only copy of the return address until it is restored.
  if (!saved) emit(list, taicpu::create_reg_reg(a_mfspr, NR_R0, NR_LR));
  TAsmLabel* base = pic_base_label(current_procinfo);
  TAsmCond always = no_condition;
  condition_from_bo_bi(20, 31, always);
  emit(list, taicpu::create_cond_sym(a_bcl, always, base));
  emit_label(list, base);
  mark_register_allocated(list, current_procinfo->got_register);
  emit(list, taicpu::create_reg_reg(a_mfspr, current_procinfo->got_register, NR_LR));
  if (!saved || !current_procinfo->flags.contains(pi_do_call)) emit(list, taicpu::create_reg_reg(a_mtspr, NR_LR, NR_R0));
}

// ---------------------------------------------------------------------------
// Bit scans, flags, overflow.

void tcgppcgen::bit_scan_register(TAsmList* list, bool reverse, TCgSize sourcesize, TCgSize, TRegister source,
                                  TRegister destination) {
  const bool wide = sourcesize == OS_64 || sourcesize == OS_S64;
  const TAsmOp count_zeros = wide ? A_CNTLZD : a_cntlzw;
  const int top = wide ? 63 : 31;
  TRegister t = source;
  // A forward scan keeps only the lowest set bit by and-ing the value with its negation, so that
  // counting leading zeros finds that bit. For 12 this gives 12 & -12 = 4. A reverse scan counts
  // on the source itself.
  if (!reverse) {
    t = new_integer_register(list, OS_64);
    emit(list, taicpu::create_reg_reg(a_neg, t, source));
    operation_register_register(list, OP_AND, OS_64, source, t);
  }
  emit(list, taicpu::create_reg_reg(count_zeros, destination, t));
  // Turns the count of leading zeros into a bit index from the low end. In 32 bits, 4 has 29
  // leading zeros and 31 - 29 = 2, the lowest set bit of 12; the reverse scan of 12 counts 28 and
  // gives 3.
  emit(list, taicpu::create_reg_reg_const(a_subfic, destination, destination, top));
  // For a source of 0 the count is 32 or 64, so the subtraction gives -1, and the mask turns that
  // into 255. Valid indexes up to 63 pass unchanged.
  operation_constant_register(list, OP_AND, OS_64, 255, destination);
}

void tcgppcgen::jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) {
  TResFlags f = flags;
  switch (f.flag) {
    case F_FA: f.flag = F_GT; break;
    case F_FAE:
      // Greater-or-equal on floats cannot be tested as "not less", because an unordered result
      // would pass. EQ is merged into the GT bit and GT is tested instead. This changes the
      // condition field itself, so its GT bit no longer tells greater from equal afterwards; the
      // case for F_FBE does the same to LT.
      emit(list, taicpu::create_const_const_const(a_cror, cr_bit_number(f, cr_gt_bit), cr_bit_number(f, cr_gt_bit),
                                                  cr_bit_number(f, cr_eq_bit)));
      f.flag = F_GT;
      break;
    case F_FB: f.flag = F_LT; break;
    case F_FBE:
      emit(list, taicpu::create_const_const_const(a_cror, cr_bit_number(f, cr_lt_bit), cr_bit_number(f, cr_lt_bit),
                                                  cr_bit_number(f, cr_eq_bit)));
      f.flag = F_LT;
      break;
    default: break;
  }
  const TAsmCond c = condition_from_flags(f);
  // The condition counts its field from 1 and emit_conditional_jump from 0, hence the subtraction.
  emit_conditional_jump(list, a_bc, c.cond, static_cast<std::uint8_t>(c.cr - 1), label);
}

void tcgppcgen::flags_to_register(TAsmList* list, TCgSize, const TResFlags& flags, TRegister r) {
  int bit = 0;
  // The flag is described by one bit of the field, whether that bit is wanted set or clear, and
  // whether EQ is joined to it. The float forms F_FAE and F_FBE take the joined way, so an
  // unordered result gives 0.
  bool sense = true;
  bool with_eq = false;
  switch (flags.flag) {
    case F_EQ: bit = cr_eq_bit; break;
    case F_NE: bit = cr_eq_bit; sense = false; break;
    case F_LT: case F_FB: bit = cr_lt_bit; break;
    case F_GE: bit = cr_lt_bit; sense = false; break;
    case F_GT: case F_FA: bit = cr_gt_bit; break;
    case F_LE: bit = cr_gt_bit; sense = false; break;
    case F_FAE: bit = cr_gt_bit; with_eq = true; break;
    case F_FBE: bit = cr_lt_bit; with_eq = true; break;
    default: report_internal_error(200112261);
  }
  emit(list, taicpu::create_reg(a_mfcr, r));
  TRegister t = 0;
  // The EQ bit has to be taken out first, since the next extraction overwrites r, which holds the
  // only copy of the condition register.
  if (with_eq) {
    t = new_integer_register(list, OS_64);
    emit(list, taicpu::create_reg_reg_const_const_const(a_rlwinm, t, r, (cr_bit_number(flags, cr_eq_bit) + 1) % 32,
                                                        31, 31));
  }
  // Rotating left by the bit number plus one brings that bit to the lowest place, and the mask
  // 31..31 clears the rest. For EQ in CR0, bit 2, the rotation is 3; for EQ in CR7, bit 30, it is
  // 31. The result is 0 or 1.
  emit(list,
       taicpu::create_reg_reg_const_const_const(a_rlwinm, r, r, (cr_bit_number(flags, bit) + 1) % 32, 31, 31));
  if (with_eq)
    emit(list, taicpu::create_reg_reg_reg(a_or, r, r, t));
  else if (!sense)
    emit(list, taicpu::create_reg_reg_const(a_xori, r, r, 1));
}

void tcgppcgen::emit_overflow_check(TAsmList* list, const tlocation&, tdef* def) {
  if (!current_settings.local_switches.contains(cs_check_overflow)) return;
  TAsmLabel* past = nullptr;
  current_asmdata->create_jump_label(past);
  // Pointers count as unsigned, as do the unsigned ordinals, the listed booleans and uchar. Any
  // other type, and a missing one, is checked as signed.
  bool is_unsigned = def != nullptr && def->def_kind == pointerdef;
  if (def != nullptr && def->def_kind == orddef) {
    const tordtype kind = static_cast<torddef*>(def)->ord_kind;
    is_unsigned = (kind >= u8bit && kind <= u64bit) || (kind >= pasbool1 && kind <= pasbool64) || kind == uchar;
  }
  if (is_unsigned) {
    // No compare is emitted here, so the code before this check must already have left the
    // deciding comparison in CR0.
    emit_jump_on_comparison(list, OC_AE, past);
  } else if (current_settings.cpu_type > cpu_none || current_settings.optimize_cpu_type > cpu_none) {
    emit(list, taicpu::create_reg(A_MFXER, NR_R0));
    // The mask 128 selects CR0, which receives the top four bits of XER: SO lands in LT, OV in GT
    // and CA in EQ. "Not greater" therefore means OV is clear and skips the error call. The
    // checked instruction must be of a form that records OV.
    emit(list, taicpu::create_const_reg(a_mtcrf, 128, NR_R0));
    jump_on_flags(list, TResFlags{1, F_LE}, past);
  } else {
    // Copies the same XER bits, but into CR7 in one instruction, so OV is again the GT bit and the
    // branch tests field 7.
    emit(list, taicpu::create_reg(a_mcrxr, NR_CR7));
    emit_conditional_jump(list, a_bc, C_NG, 7, past);
  }
  call_routine_by_name(list, shortstring("KZR_OVERFLOW"), false);
  emit_label(list, past);
}

}  // namespace qxc::powerpc64
