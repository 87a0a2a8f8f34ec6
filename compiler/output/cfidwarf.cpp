// The DWARF call-frame writer: recording the frame code's events per
// routine and writing the module's .debug_frame section, or the assembler's
// call-frame directives.
#include "output/cfidwarf.h"

#include "codegen/aasmcfi.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"

namespace qxc {

namespace {

// What a routine's frame looks like at its first instruction on this
// build's processor, in DWARF register numbers: the frame address is the
// stack pointer plus an offset, and the return address is either in its
// own register or saved just below the frame address.
struct tcfitarget {
  // Register number under which unwinding rules describe the return address.
  std::uint8_t return_address_column;
  std::uint8_t stack_pointer_column;
  // Distance from the stack pointer to the frame address before the routine has changed the stack.
  std::int64_t entry_frame_offset;
  bool return_address_on_stack;
  // Saved-register offsets are divided by this before they are recorded; being negative, it turns
  // slots below the frame address into positive numbers.
  std::int8_t data_alignment_factor;
};

#if defined(QXC_CPU_I386)
// The call has pushed a return address of 4 bytes, so the frame address is esp + 4 and the saved
// eip lies at the frame address minus 4.
constexpr tcfitarget cfi_target{8, 4, 4, true, -4};  // eip below the frame address, esp
#elif defined(QXC_CPU_POWERPC64)
constexpr tcfitarget cfi_target{65, 1, 0, false, -8};  // lr, r1
#else
// The call leaves the return address in x30 and the stack untouched, so the offset is 0 and no
// save rule is needed at entry.
constexpr tcfitarget cfi_target{30, 31, 0, false, -8};  // x30, sp
#endif

TAsmLabel* cfi_new_label() {
  TAsmLabel* label = nullptr;
  current_asmdata->create_label_of_type(label, alt_dbgframe);
  return label;
}

// Picks the constant's width from the encoding. Must agree with cfi_constant_type, which makes the
// same choice for label distances.
tai_const* cfi_constant(tdwarfoperenc encoding, std::int64_t value) {
  switch (encoding) {
    case doe_uleb: return tai_const::new_unsigned_leb128(value);
    case doe_sleb: return tai_const::new_signed_leb128(value);
    case doe_ptr:
    case doe_32bit: return tai_const::new_unaligned_int32(value);
    case doe_16bit: return tai_const::new_unaligned_int16(value);
    case doe_8bit: return tai_const::new_int8(value);
  }
  return tai_const::new_int8(value);
}

taiconst_type cfi_constant_type(tdwarfoperenc encoding) {
  switch (encoding) {
    case doe_uleb: return aitconst_uleb128bit;
    case doe_sleb: return aitconst_sleb128bit;
    case doe_ptr:
    case doe_32bit: return aitconst_32bit_unaligned;
    case doe_16bit: return aitconst_16bit_unaligned;
    case doe_8bit: return aitconst_8bit;
  }
  return aitconst_8bit;
}

// Decides between the two ways of working: when true, the high-level class puts directives
// straight into the routine's list and records no items.
bool cfi_uses_directives() { return target_system.flags.contains(tf_use_hlcfi); }

}  // namespace

// ---------------------------------------------------------------------------
// Items.

tdwarfitem::tdwarfitem(std::uint8_t operation, tdwarfoperenc encoding, TRegister r) : operation(operation) {
  // Only the fields that belong to the operand's kind are set; append_item_code reads no others
  // for that kind.
  operand_count = 1;
  operands[0].encoding = encoding;
  operands[0].kind = dop_reg;
  operands[0].register_ = r;
}

tdwarfitem::tdwarfitem(std::uint8_t operation, tdwarfoperenc encoding, std::int64_t value) : operation(operation) {
  operand_count = 1;
  operands[0].encoding = encoding;
  operands[0].kind = dop_const;
  operands[0].value = value;
}

tdwarfitem::tdwarfitem(std::uint8_t operation, tdwarfoperenc encoding, TAsmSymbol* begin, TAsmSymbol* end)
    : operation(operation) {
  operand_count = 1;
  operands[0].encoding = encoding;
  operands[0].kind = dop_reloffset;
  operands[0].begin_label = begin;
  operands[0].end_label = end;
}

tdwarfitem::tdwarfitem(std::uint8_t operation, tdwarfoperenc register_encoding, TRegister r,
                       tdwarfoperenc value_encoding, std::int64_t value)
    : operation(operation) {
  // Operands are written in array order, so the register must come first, as
  // DW_CFA_offset_extended expects.
  operand_count = 2;
  operands[0].encoding = register_encoding;
  operands[0].kind = dop_reg;
  operands[0].register_ = r;
  operands[1].encoding = value_encoding;
  operands[1].kind = dop_const;
  operands[1].value = value;
}

// ---------------------------------------------------------------------------
// Recording.

TDwarfAsmCFILowLevel::TDwarfAsmCFILowLevel()
    : instructions(create<TLinkedList>()),
      code_alignment_factor(1),
      data_alignment_factor(cfi_target.data_alignment_factor) {}

// The writer owns the list, including items that were never written out.
TDwarfAsmCFILowLevel::~TDwarfAsmCFILowLevel() { free_object(instructions); }

// Starts a routine's entry: places the start label in the code and records a marker with both
// labels. The end label exists from here on, but close_frame_entry places it.
void TDwarfAsmCFILowLevel::open_frame_entry(TAsmList* list) {
  if (!call_frame_information_wanted()) return;
  // Entries do not nest; a start label still set means the previous routine was not closed.
  if (frame_start_label != nullptr) report_internal_error(200404129);
  frame_start_label = cfi_new_label();
  frame_end_label = cfi_new_label();
  // The first advance is measured from the routine's start.
  last_label = frame_start_label;
  list->append_item(tai_label::create_for_label(frame_start_label));
  instructions->append_item(
      create<tdwarfitem>(dwarf_cfi_start_frame, doe_32bit, frame_start_label, frame_end_label));
}

void TDwarfAsmCFILowLevel::close_frame_entry(TAsmList* list) {
  if (!call_frame_information_wanted()) return;
  if (frame_start_label == nullptr) report_internal_error(2004041213);
  instructions->append_item(create<tdwarfitem>(dwarf_cfi_end_frame));
  list->append_item(tai_label::create_for_label(frame_end_label));
  // Clearing the labels lets the next routine open, and makes an event recorded between routines
  // stop in advance with an internal error.
  frame_start_label = nullptr;
  frame_end_label = nullptr;
  last_label = nullptr;
}

// Marks the current place in the code and records the distance from the previous mark. Events at 4
// and 12 bytes into a routine give advances of 4 and 8. It has to come before the rule it belongs
// to, since a rule holds from the location reached so far.
void TDwarfAsmCFILowLevel::advance(TAsmList* list) {
  if (last_label == nullptr) report_internal_error(200404082);
  TAsmLabel* here = cfi_new_label();
  list->append_item(tai_label::create_for_label(here));
  // The distance between labels is known only once the code is laid out, so the form with a fixed
  // four-byte operand is used. It counts in units of the code alignment factor, which is 1, so
  // plain bytes are right.
  instructions->append_item(create<tdwarfitem>(DW_CFA_advance_loc4, doe_32bit, last_label, here));
  last_label = here;
}

// The offset is in bytes from the frame address and is stored divided by the data alignment
// factor: with a factor of -8, a register saved at -16 is recorded as 2. The offset should be a
// multiple of the factor, as the division drops any remainder, and must not give a negative
// result, as the operand is unsigned.
void TDwarfAsmCFILowLevel::note_register_saved_at_offset(TAsmList* list, TRegister r, std::int64_t offset) {
  if (!call_frame_information_wanted()) return;
  advance(list);
  instructions->append_item(
      create<tdwarfitem>(DW_CFA_offset_extended, doe_uleb, r, doe_uleb, offset / data_alignment_factor));
}

// The register goes back to the rule it had after the common entry's initial instructions.
void TDwarfAsmCFILowLevel::note_register_restored(TAsmList* list, TRegister r) {
  if (!call_frame_information_wanted()) return;
  advance(list);
  instructions->append_item(create<tdwarfitem>(DW_CFA_restore_extended, doe_uleb, r));
}

// Changes only the register the frame address is computed from; the offset in force stays.
void TDwarfAsmCFILowLevel::note_frame_register(TAsmList* list, TRegister r) {
  if (!call_frame_information_wanted()) return;
  advance(list);
  instructions->append_item(create<tdwarfitem>(DW_CFA_def_cfa_register, doe_uleb, r));
}

// Changes only the offset and keeps the register. Unlike a saved register's offset, this one is
// stored in plain bytes, not divided.
void TDwarfAsmCFILowLevel::note_frame_offset(TAsmList* list, std::int64_t offset) {
  if (!call_frame_information_wanted()) return;
  advance(list);
  instructions->append_item(create<tdwarfitem>(DW_CFA_def_cfa_offset, doe_uleb, offset));
}

// ---------------------------------------------------------------------------
// The section.

void TDwarfAsmCFILowLevel::write_initial_instructions(TAsmList* list) {
  // The operands are the register and then the byte offset; together they give the frame address
  // at a routine's first instruction.
  list->append_item(tai_const::new_int8(DW_CFA_def_cfa));
  list->append_item(tai_const::new_unsigned_leb128(cfi_target.stack_pointer_column));
  list->append_item(tai_const::new_unsigned_leb128(cfi_target.entry_frame_offset));
  if (cfi_target.return_address_on_stack) {
    list->append_item(tai_const::new_int8(DW_CFA_offset_extended));
    list->append_item(tai_const::new_unsigned_leb128(cfi_target.return_address_column));
    // On i386 this is -4 / -4 = 1: the return address lies one slot below the frame address.
    list->append_item(tai_const::new_unsigned_leb128(-build_pointer_size / data_alignment_factor));
  }
}

// Writes one recorded instruction as its opcode byte followed by its operands. The two frame
// markers must not get here: they are no DWARF opcodes, and generate_frame_section handles them
// itself.
void TDwarfAsmCFILowLevel::append_item_code(TAsmList* list, const tdwarfitem& item) const {
  list->append_item(tai_const::new_int8(item.operation));
  for (int i = 0; i < item.operand_count; ++i) {
    const tdwarfoperand& operand = item.operands[i];
    switch (operand.kind) {
      case dop_reg:
        // The checked lookup stops with an internal error rather than writing -1 for a register
        // without a DWARF number.
        list->append_item(cfi_constant(operand.encoding, dwarf_number_of_register(operand.register_, true)));
        break;
      case dop_const: list->append_item(cfi_constant(operand.encoding, operand.value)); break;
      case dop_sym:
        // A symbol's address is written address-sized, so no other encoding is accepted.
        if (operand.encoding != doe_ptr) report_internal_error(200404127);
        list->append_item(tai_const::new_typed_symbol_address(aitconst_ptr_unaligned, operand.symbol));
        break;
      case dop_reloffset:
        list->append_item(tai_const::new_symbol_distance(cfi_constant_type(operand.encoding), operand.begin_label,
                                                         operand.end_label));
        break;
      default: report_internal_error(200404128);
    }
  }
}

// Writes the common entry and then walks the recorded items, turning each pair of start and end
// markers into one frame entry with the instructions between them as its body. With nothing
// recorded, the section holds the common entry alone.
void TDwarfAsmCFILowLevel::generate_frame_section(TAsmList* list) {
  // Entries are padded to the size of an address, with the no-operation
  // instruction 0.
  constexpr std::uint8_t entry_alignment = build_pointer_size;
  append_section_with_alignment(list, sec_debug_frame, shortstring(), 0, secorder_default);
  TAsmLabel* common = cfi_new_label();
  list->append_item(tai_label::create_for_label(common));
  TAsmLabel* start = cfi_new_label();
  TAsmLabel* end = cfi_new_label();
  // The length does not count its own four bytes, so the start label follows it.
  list->append_item(tai_const::new_symbol_distance(aitconst_32bit_unaligned, start, end));
  list->append_item(tai_label::create_for_label(start));
  // In .debug_frame this value, in the place where a frame entry has its common-entry pointer,
  // marks the common entry itself.
  list->append_item(tai_const::new_unaligned_int32(0xFFFFFFFF));
  // Format version 1, in which the return-address column below is a single byte rather than a
  // LEB128 number.
  list->append_item(tai_const::new_int8(1));
  // The terminating zero of an empty augmentation string.
  list->append_item(tai_const::new_int8(0));
  list->append_item(tai_const::new_unsigned_leb128(code_alignment_factor));
  list->append_item(tai_const::new_signed_leb128(data_alignment_factor));
  list->append_item(tai_const::new_int8(cfi_target.return_address_column));
  write_initial_instructions(list);
  // The padding comes before the end label, so the entry's length includes it and the next entry
  // starts where a reader expects it.
  list->append_item(alignment_item_class->create_with_zero_fill(entry_alignment));
  list->append_item(tai_label::create_for_label(end));

  // The common entry is referred to by its offset in the section: 32 bits
  // in this format whatever the address size, and the frame's range is an
  // address-sized value like its start.
  const bool section_relative = target_system.system == system_i386_Win32 ||
                                target_system.system == system_x86_64_win64 ||
                                target_system.system == system_arm_wince || target_system.system == system_i386_wince;
  // Also tells whether a frame entry is open: set by a start marker, null again after the end
  // marker.
  TAsmLabel* entry_end = nullptr;
  for (auto* item = static_cast<tdwarfitem*>(instructions->first); item != nullptr;
       item = static_cast<tdwarfitem*>(item->next)) {
    switch (item->operation) {
      case dwarf_cfi_start_frame: {
        if (entry_end != nullptr) report_internal_error(200404125);
        if (item->operand_count != 1 || item->operands[0].kind != dop_reloffset) report_internal_error(200404126);
        TAsmLabel* entry_start = cfi_new_label();
        entry_end = cfi_new_label();
        list->append_item(tai_const::new_symbol_distance(aitconst_32bit_unaligned, entry_start, entry_end));
        list->append_item(tai_label::create_for_label(entry_start));
        // The Windows targets need a section-relative reference to get the offset of the common
        // entry instead of its address.
        list->append_item(tai_const::new_typed_symbol_address(
            section_relative ? aitconst_secrel32_symbol : aitconst_32bit_unaligned, common));
        // The routine's first address and its length in bytes tell a reader which code addresses
        // the entry covers.
        list->append_item(tai_const::new_typed_symbol_address(aitconst_ptr_unaligned, item->operands[0].begin_label));
        list->append_item(tai_const::new_symbol_distance(aitconst_ptr_unaligned, item->operands[0].begin_label,
                                                         item->operands[0].end_label));
        break;
      }
      case dwarf_cfi_end_frame:
        // As in the common entry, the padding must precede the end label to be counted in the
        // length.
        list->append_item(alignment_item_class->create_with_zero_fill(entry_alignment));
        if (entry_end != nullptr) list->append_item(tai_label::create_for_label(entry_end));
        entry_end = nullptr;
        break;
      default: append_item_code(list, *item); break;
    }
  }
  // A routine still open after the last item would leave its length pointing to a label that was
  // never placed.
  if (entry_end != nullptr) report_internal_error(2004041210);
  // The items are used up, so a later call does not write the same routines again.
  instructions->free_all_items();
}

// ---------------------------------------------------------------------------
// Directives for the assembler.

void TDwarfAsmCFIHighLevel::generate_frame_section(TAsmList* list) {
  // With directives the assembler builds the section itself; a second one from here would describe
  // the same frames twice.
  if (!cfi_uses_directives()) TDwarfAsmCFILowLevel::generate_frame_section(list);
}

void TDwarfAsmCFIHighLevel::open_frame_entry(TAsmList* list) {
  // The base method asks call_frame_information_wanted itself, so the call is passed on before
  // that check. The other event methods follow the same pattern.
  if (!cfi_uses_directives()) return TDwarfAsmCFILowLevel::open_frame_entry(list);
  if (call_frame_information_wanted()) list->append_item(create<tai_cfi_op_none>(cfi_startproc));
}

void TDwarfAsmCFIHighLevel::close_frame_entry(TAsmList* list) {
  if (!cfi_uses_directives()) return TDwarfAsmCFILowLevel::close_frame_entry(list);
  if (call_frame_information_wanted()) list->append_item(create<tai_cfi_op_none>(cfi_endproc));
}

void TDwarfAsmCFIHighLevel::note_register_saved_at_offset(TAsmList* list, TRegister r, std::int64_t offset) {
  if (!cfi_uses_directives()) return TDwarfAsmCFILowLevel::note_register_saved_at_offset(list, r, offset);
  // The directive takes the byte offset as it is, and the assembler does the division: -16 stays
  // -16 here, where the base class would record 2 for a factor of -8.
  if (call_frame_information_wanted()) list->append_item(create<tai_cfi_op_reg_val>(cfi_offset, r, offset));
}

void TDwarfAsmCFIHighLevel::note_register_restored(TAsmList* list, TRegister r) {
  if (!cfi_uses_directives()) return TDwarfAsmCFILowLevel::note_register_restored(list, r);
  if (call_frame_information_wanted()) list->append_item(create<tai_cfi_op_reg>(cfi_restore, r));
}

void TDwarfAsmCFIHighLevel::note_frame_register(TAsmList* list, TRegister r) {
  if (!cfi_uses_directives()) return TDwarfAsmCFILowLevel::note_frame_register(list, r);
  if (call_frame_information_wanted()) list->append_item(create<tai_cfi_op_reg>(cfi_def_cfa_register, r));
}

void TDwarfAsmCFIHighLevel::note_frame_offset(TAsmList* list, std::int64_t offset) {
  if (!cfi_uses_directives()) return TDwarfAsmCFILowLevel::note_frame_offset(list, offset);
  // No label or advance is needed: the assembler takes the location from the directive's place in
  // the list.
  if (call_frame_information_wanted()) list->append_item(create<tai_cfi_op_val>(cfi_def_cfa_offset, offset));
}

// ---------------------------------------------------------------------------

bool call_frame_information_wanted() {
  // The target's need comes first and holds even for modules without debug information.
  if (target_system.flags.contains(tf_needs_dwarf_cfi)) return true;
  if (!current_settings.module_switches.contains(cs_debuginfo)) return false;
  // Debug information in another format than these DWARF versions does not ask for call frames.
  const tdbg format = target_debug_format.id;
  return format == dbg_dwarf2 || format == dbg_dwarf3 || format == dbg_dwarf4;
}

int dwarf_number_of_register(TRegister r, bool checked) {
#if defined(QXC_CPU_I386)
  const std::uint8_t n = x86_dwarf_register_number_or_none(r);
  // The value 255 means that the register has no DWARF number; unchecked callers get -1 and must
  // test for it before using the result.
  if (n == 255) {
    if (checked) report_internal_error(200603251);
    return -1;
  }
  return n;
#elif defined(QXC_CPU_POWERPC64)
  return checked ? powerpc64::dwarf_register_number(r) : powerpc64::dwarf_register_number_unchecked(r);
#else
  return checked ? dwarf_register_number(r) : dwarf_register_number_unchecked(r);
#endif
}

namespace {
TAsmCFI* create_dwarf_cfi() { return create<TDwarfAsmCFIHighLevel>(); }
}  // namespace

// The header's extern declaration gives this constant external linkage, so other sources can refer
// to the record.
const TAsmCFIClass TDwarfAsmCFIHighLevel_record = {TDwarfAsmCFIHighLevel::static_class(), &create_dwarf_cfi};

void cfidwarf_initialisation() {
#if defined(QXC_CPU_AARCH64)
  cfi_class = &TDwarfAsmCFIHighLevel_record;
#endif
}

}  // namespace qxc
