// The x86 code generation of the integer, port and segment intrinsics,
// Prefetch, PopCnt, Abs of an integer, Include and Exclude, and the i386
// forms on register pairs.
//
// The integer half of `tx86inlinenode`/`ti386inlinenode`: port input and
// output (al/ax/eax; an immediate port below 256, else dx), CLI, STI, segment
// reads; Prefetch (`prefetchnta` through an address register from the Pentium
// III, pointer checks off for its operand); PopCnt inline with the
// instruction below 64 bits (16-bit form for a byte), else the helper call;
// Abs of an integer by a sign mask or, with CMOV, `neg` and `cmovns`, of a
// 64-bit pair by mask, `xor`, `sub`/`sbb`; Include/Exclude by `or`/`and` with
// a mask on memory or a register variable (200405022 otherwise), by
// `bts`/`btr` for a variable element (32 bits at least); SarInt64 by a
// constant count inline on the pair.
#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cg64.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/n386inl.h"
#include "cpu/x86/nx86inl.h"
#include "cpu/x86/x86emit.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/htypechk.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/nutils.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Integer, port and segment intrinsics are type-checked, given an expected result location and
// then turned into instructions, with anything not handled passed on to the parent class. Each
// generator produces its operands first, stops if code_generation_failed is set, brings the values
// into the registers or memory the instruction demands, and leaves the result in a fresh register
// or changes its target in place. Fixed registers are reserved and released around their use, and
// the flags are marked as allocated where one instruction depends on those of another. The i386
// class adds forms for 64-bit values held in two 32-bit registers and falls back to the x86 class
// for the rest.
TAsmList* nx86inl_int_list() { return current_asmdata->current_list; }

// Looks the capability up by the processor type in the settings, so the choice between instruction
// forms is made at compile time, not when the program runs.
bool nx86inl_int_has(tcpuflags capability) {
  return x86_cpu_capabilities[current_settings.cpu_type].contains(capability);
}

// The integer type whose values a location of that size holds.
tdef* nx86inl_int_type_of_size(TCgSize size) {
  // Sizes not listed, OS_32 among them, yield the unsigned 32-bit type.
  switch (size) {
    case OS_8: return byte_type;
    case OS_S8: return shortint_type;
    case OS_16: return word_type;
    case OS_S16: return smallint_type;
    case OS_S32: return longint_type;
    case OS_64: return qword_type;
    case OS_S64: return int64_type;
    default: return ulong_type;
  }
}

// The fixed data register of a port intrinsic, its operand size and the
// type of the value it moves.
struct tportaccess {
  // Port instructions can transfer data through al, ax or eax only, so the register follows from
  // the width and is not left to the register allocator.
  TRegister data;
  topsize size;
  tdef* type;
};

// Input and output of one width share a row. The default stands for the 32-bit pair, so callers
// must pass port intrinsics only.
tportaccess port_access_of(tinlinenumber number) {
  switch (number) {
    case in_x86_inportb:
    case in_x86_outportb: return {NR_AL, S_B, byte_type};
    case in_x86_inportw:
    case in_x86_outportw: return {NR_AX, S_W, word_type};
    default: return {NR_EAX, S_L, longint_type};
  }
}

// The immediate port number is one unsigned byte: 255 can still be encoded, 256 has to go through
// dx. A port known only at run time has another location kind and fails the first test.
bool is_byte_port_constant(const tlocation& loc) {
  return loc.kind == LOC_CONSTANT && loc.value >= 0 && loc.value <= 255;
}

// Loads a port number that has no immediate form into dx, reserved.
void load_port_into_dx(TAsmList* list, tnode* port) {
  // Reserved before the load so that the allocator places no other value in dx. The caller
  // releases it once the port instruction has been emitted.
  current_cg->reserve_cpu_register(list, NR_DX);
  current_hlcg->load_location_to_register(list, port->resultdef, word_type, port->location, NR_DX);
}

}  // namespace

// ---------------------------------------------------------------------------
// Processor intrinsics

tnode* tx86inlinenode::check_types_cpu_intrinsic() {
  // Records a read of the first count arguments, with the demand that a variable used there holds
  // a valid value. It stops early if the chain is shorter.
  auto mark_read = [this](int count) {
    tnode* p = left;
    for (int i = 0; i < count && p != nullptr; ++i) {
      // A lone argument need not be wrapped in a parameter node; it is then recorded itself, and
      // there is no further link to follow.
      if (p->nodetype != callparan) {
        record_variable_access(p, vs_read, tvarstateflags{vsf_must_be_valid});
        break;
      }
      record_variable_access(static_cast<tcallparanode*>(p)->left, vs_read, tvarstateflags{vsf_must_be_valid});
      p = static_cast<tcallparanode*>(p)->right;
    }
  };
  switch (inlinenumber) {
    case in_x86_inportb:
    case in_x86_inportw:
    case in_x86_inportl:
      mark_read(1);
      // The result type comes from the same table as the data register, so the width read from the
      // port and the type of the expression cannot drift apart.
      resultdef = port_access_of(inlinenumber).type;
      return nullptr;
    case in_x86_outportb:
    case in_x86_outportw:
    case in_x86_outportl:
      mark_read(2);
      resultdef = void_type;
      return nullptr;
    case in_x86_cli:
    case in_x86_sti:
      resultdef = void_type;
      return nullptr;
    case in_x86_get_cs:
    case in_x86_get_ss:
    case in_x86_get_ds:
    case in_x86_get_es:
    case in_x86_get_fs:
    case in_x86_get_gs:
      // A selector has 16 bits, but the result is a 32-bit integer, and that size also decides the
      // width of the move in generate_cpu_intrinsic.
      resultdef = longint_type;
      return nullptr;
    default:
      return tcginlinenode::check_types_cpu_intrinsic();
  }
}

tnode* tx86inlinenode::first_pass_cpu_intrinsic() {
  switch (inlinenumber) {
    case in_x86_inportb:
    case in_x86_inportw:
    case in_x86_inportl:
    case in_x86_get_cs:
    case in_x86_get_ss:
    case in_x86_get_ds:
    case in_x86_get_es:
    case in_x86_get_fs:
    case in_x86_get_gs:
      // Input and segment reads deliver a value in a register, while the group below works for its
      // effect alone and has no result location.
      expectloc = LOC_REGISTER;
      return nullptr;
    case in_x86_outportb:
    case in_x86_outportw:
    case in_x86_outportl:
    case in_x86_cli:
    case in_x86_sti:
      expectloc = LOC_VOID;
      return nullptr;
    default:
      return tcginlinenode::first_pass_cpu_intrinsic();
  }
}

void tx86inlinenode::generate_cpu_intrinsic() {
  TAsmList* list = nx86inl_int_list();
  switch (inlinenumber) {
    case in_x86_inportb:
    case in_x86_inportw:
    case in_x86_inportl: {
      const tportaccess access = port_access_of(inlinenumber);
      tnode* port = argument_value(0);
      if (port == nullptr) report_internal_error(2017110104);
      generate_node_code(port);
      if (code_generation_failed) return;
      if (is_byte_port_constant(port->location)) {
        current_cg->reserve_cpu_register(list, access.data);
        emit_x86_constant_register(A_IN, access.size, static_cast<std::int32_t>(port->location.value), access.data);
      } else {
        // The port number is brought into dx before the data register is reserved, so loading it
        // can still make use of eax. For the immediate form dx is not touched at all.
        load_port_into_dx(list, port);
        current_cg->reserve_cpu_register(list, access.data);
        emit_x86_register_register(A_IN, access.size, NR_DX, access.data);
        current_cg->release_cpu_register(list, NR_DX);
      }
      clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
      // The value is moved on to an ordinary register, because the fixed data register must become
      // free again for the code that follows.
      location.register_ = current_hlcg->new_integer_register(list, resultdef);
      current_cg->release_cpu_register(list, access.data);
      current_hlcg->move_register_to_register(list, access.type, resultdef, access.data, location.register_);
      return;
    }
    case in_x86_outportb:
    case in_x86_outportw:
    case in_x86_outportl: {
      const tportaccess access = port_access_of(inlinenumber);
      // The argument chain holds the value first, then the port.
      tnode* value = argument_value(0);
      tnode* port = argument_value(1);
      if (value == nullptr || port == nullptr) report_internal_error(2017110105);
      // Both arguments are generated before any fixed register is reserved. The port expression
      // may contain a call or a division that needs eax or dx itself.
      generate_node_code(value);
      if (code_generation_failed) return;
      generate_node_code(port);
      if (code_generation_failed) return;
      current_cg->reserve_cpu_register(list, access.data);
      // Converts the value to the width of the port while loading it, so the data register holds
      // exactly what the instruction sends.
      current_hlcg->load_location_to_register(list, value->resultdef, access.type, value->location, access.data);
      if (is_byte_port_constant(port->location)) {
        list->append_item(taicpu::create_with_register_then_constant(
            A_OUT, access.size, access.data, static_cast<std::int32_t>(port->location.value)));
      } else {
        // Done with the data register already filled and reserved, so loading the port cannot
        // displace the value to be written.
        load_port_into_dx(list, port);
        emit_x86_register_register(A_OUT, access.size, access.data, NR_DX);
        current_cg->release_cpu_register(list, NR_DX);
      }
      current_cg->release_cpu_register(list, access.data);
      return;
    }
    case in_x86_cli: emit_x86_none(A_CLI, S_NO); return;
    case in_x86_sti: emit_x86_none(A_STI, S_NO); return;
    case in_x86_get_cs:
    case in_x86_get_ss:
    case in_x86_get_ds:
    case in_x86_get_es:
    case in_x86_get_fs:
    case in_x86_get_gs: {
      // Indexed by the distance from in_x86_get_cs, so the order here must equal that of the six
      // enumerators, which have to be consecutive. in_x86_get_ds, two after in_x86_get_cs, picks
      // NR_DS.
      static const TRegister segments[] = {NR_CS, NR_SS, NR_DS, NR_ES, NR_FS, NR_GS};
      const TCgSize size = tcgsize_of_type(resultdef);
      clear_location(location, LOC_REGISTER, size);
      location.register_ = current_hlcg->new_integer_register(list, resultdef);
      // Appended as it is: a segment register is no candidate for coalescing.
      list->append_item(taicpu::create_with_two_registers(A_MOV, tcgsize_to_topsize[size],
                                                          segments[inlinenumber - in_x86_get_cs], location.register_));
      return;
    }
    default: tcginlinenode::generate_cpu_intrinsic(); return;
  }
}

// ---------------------------------------------------------------------------
// Prefetch

void tx86inlinenode::generate_prefetch() {
  // On an older processor nothing is emitted, not even code for the operand.
  if (current_settings.cpu_type < cpu_Pentium3) return;
  TAsmList* list = nx86inl_int_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2017110106);
  // A prefetch of a bad address does no harm: no pointer check for it.
  const bool checked = current_settings.local_switches.contains(cs_checkpointer);
  if (checked) set_local_switch_in_tree(operand, cs_checkpointer, false);
  generate_node_code(operand);
  // Switched back on before the failure test, so the tree regains its setting on either outcome.
  if (checked) set_local_switch_in_tree(operand, cs_checkpointer, true);
  if (code_generation_failed) return;
  // A value that is not in memory has no address to prefetch, so the intrinsic ends here without
  // an instruction.
  if (operand->location.kind != LOC_REFERENCE && operand->location.kind != LOC_CREFERENCE) return;
  const treference& source = operand->location.reference;
  // The address is computed into a register first, so the prefetch needs a plain base reference
  // only, whatever form the operand's own reference has. Alignment and volatility are carried
  // over.
  const TRegister address = current_cg->new_integer_register(list, OS_32);
  current_cg->load_address_to_register(list, source, address);
  treference ref;
  make_base_reference(ref, address, 0, source.temp_position, source.alignment, source.volatility);
  emit_x86_reference(A_PREFETCHNTA, S_NO, ref);
}

// ---------------------------------------------------------------------------
// PopCnt

tnode* tx86inlinenode::first_pass_popcnt() {
  tnode* operand = argument_value(0);
  // generate_popcnt is written for operands of up to 32 bits in one register; a 64-bit value goes
  // to the inherited version, as does any operand on a processor without the instruction.
  if (nx86inl_int_has(CPUX86_HAS_POPCNT) && operand != nullptr && !is_64bit_ordinal_type(operand->resultdef)) {
    expectloc = LOC_REGISTER;
    return nullptr;
  }
  return tcginlinenode::first_pass_popcnt();
}

void tx86inlinenode::generate_popcnt() {
  TAsmList* list = nx86inl_int_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2017110107);
  generate_node_code(operand);
  if (code_generation_failed) return;
  // The instruction has no 8-bit form.
  TCgSize size = tcgsize_unsigned[operand->location.size];
  if (size == OS_8) size = OS_16;
  // An operand in a register or in memory can be read by the instruction directly, provided its
  // size already equals the unsigned size chosen above. A byte does not meet this, so it is first
  // widened to a 16-bit register.
  const bool in_place = operand->location.kind == LOC_REGISTER || operand->location.kind == LOC_CREGISTER ||
                        operand->location.kind == LOC_REFERENCE || operand->location.kind == LOC_CREFERENCE;
  if (!in_place || operand->location.size != size)
    current_hlcg->force_location_into_register(list, operand->location, operand->resultdef,
                                               nx86inl_int_type_of_size(size), true);
  // Set from the instruction's size, not the result type's; the difference is settled at the end.
  clear_location(location, LOC_REGISTER, size);
  location.register_ = current_cg->new_integer_register(list, size);
  const topsize opsize = tcgsize_to_topsize[size];
  switch (operand->location.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      emit_x86_register_register(A_POPCNT, opsize, operand->location.register_, location.register_);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      emit_x86_reference_register(A_POPCNT, opsize, operand->location.reference, location.register_);
      break;
    default:
      // A constant that stayed constant.
      current_cg->load_constant_to_register(list, size, operand->location.value, location.register_);
      // Source and destination may be the same register here, since the constant was loaded into
      // the result's register and is not needed after counting.
      emit_x86_register_register(A_POPCNT, opsize, location.register_, location.register_);
      break;
  }
  // A byte's count is read as a byte.
  const TCgSize result_size = tcgsize_of_type(resultdef);
  // The count is at most 32, so it fits the low part of the register, and viewing the register at
  // the smaller size loses nothing. A 32-bit operand with a byte result ends with a byte-sized
  // location.
  if (tcgsize_byte_size[result_size] < tcgsize_byte_size[size]) {
    location.register_ = current_cg->resize_register(list, location.register_, result_size);
    location.size = result_size;
  }
}

// ---------------------------------------------------------------------------
// Abs of an integer

void tx86inlinenode::generate_abs_long() {
  TAsmList* list = nx86inl_int_list();
  tnode* operand = argument_value(0);
  if (operand == nullptr) report_internal_error(2027010687);
  generate_node_code(operand);
  if (code_generation_failed) return;
  tdef* def = operand->resultdef;
  const TCgSize size = tcgsize_of_type(def);
  if (!nx86inl_int_has(CPUX86_HAS_CMOV)) {
    // (x xor mask) - mask, the mask the sign spread over the value.
    current_hlcg->force_location_into_register(list, operand->location, def, def, false);
    // The result gets its own register, because the operand's register is about to be turned into
    // the mask. The value must be copied before the shift destroys it.
    duplicate_location(location, operand->location);
    location.kind = LOC_REGISTER;
    location.register_ = current_cg->new_integer_register(list, size);
    current_cg->move_register_to_register(list, size, size, operand->location.register_, location.register_);
    // Shifts by the width less one, 31 for a 32-bit value, which leaves -1 for a negative number
    // and 0 otherwise.
    current_cg->operation_constant_register(list, OP_SAR, size, static_cast<aint>(8 * def->byte_size() - 1),
                                            operand->location.register_);
    // For -5 the mask is -1: the exclusive or gives 4, and subtracting -1 gives 5. For 5 the mask
    // is 0 and both steps change nothing. The lowest value has no positive counterpart and comes
    // out unchanged.
    current_cg->operation_register_register(list, OP_XOR, size, operand->location.register_, location.register_);
    current_cg->operation_register_register(list, OP_SUB, size, operand->location.register_, location.register_);
    return;
  }
  current_hlcg->force_location_into_register(list, operand->location, def, def, true);
  const TRegister negated = current_cg->new_integer_register(list, size);
  clear_location(location, LOC_REGISTER, size);
  location.register_ = current_cg->new_integer_register(list, size);
  // An operand may still be a constant after the call above, and then has no register to copy
  // from; both registers are loaded with the value instead.
  if (operand->location.kind == LOC_CONSTANT) {
    current_cg->load_constant_to_register(list, size, static_cast<aint>(operand->location.value), negated);
    current_cg->load_constant_to_register(list, size, static_cast<aint>(operand->location.value), location.register_);
  } else {
    current_cg->move_register_to_register(list, size, size, operand->location.register_, negated);
    current_cg->move_register_to_register(list, size, size, operand->location.register_, location.register_);
  }
  const topsize opsize = tcgsize_to_topsize[size];
  // cmovns reads the sign flag set by neg. Marking the flags as in use for the whole span keeps
  // other code from being placed between them that would change them.
  current_cg->mark_register_allocated(list, NR_EFLAGS);
  emit_x86_register(A_NEG, opsize, negated);
  // The negation is not negative exactly when the value was not positive.
  taicpu* move = taicpu::create_with_two_registers(A_CMOVcc, opsize, negated, location.register_);
  // The result register starts with the original value and is replaced by the negation if that is
  // not negative. For -5, neg gives 5 and the move happens; for 5, neg gives -5 and the 5 stays.
  move->condition = C_NS;
  list->append_item(move);
  current_cg->mark_register_released(list, NR_EFLAGS);
}

void ti386inlinenode::generate_abs_long() {
  tnode* operand = argument_value(0);
  // Anything but a 64-bit ordinal fits one register and takes the x86 version, which also reports
  // a null operand.
  if (operand == nullptr || !is_64bit_ordinal_type(operand->resultdef)) {
    tx86inlinenode::generate_abs_long();
    return;
  }
  TAsmList* list = nx86inl_int_list();
  generate_node_code(operand);
  if (code_generation_failed) return;
  tdef* def = operand->resultdef;
  // The operand's high register is overwritten with the mask below, so the call asks for registers
  // that need not keep the value.
  current_hlcg->force_location_into_register(list, operand->location, def, def, false);
  duplicate_location(location, operand->location);
  location.kind = LOC_REGISTER;
  location.register_ = current_cg->new_integer_register(list, OS_32);
  location.register_high = current_cg->new_integer_register(list, OS_32);
  current_cg64->move_register_pair_to_register_pair(
      list, tregister64{operand->location.register_, operand->location.register_high},
      tregister64{location.register_, location.register_high});
  const TRegister mask = operand->location.register_high;
  // The high half carries the sign, so shifting it by 31 gives the mask for both halves. The value
  // was copied to the result pair before this.
  current_cg->operation_constant_register(list, OP_SAR, OS_32, 31, mask);
  current_cg->operation_register_register(list, OP_XOR, OS_32, mask, location.register_);
  current_cg->operation_register_register(list, OP_XOR, OS_32, mask, location.register_high);
  // The borrow of the low subtraction passes to sbb through the carry flag, so nothing may alter
  // the flags in between. For -5 the halves after the exclusive or are 4 and 0; the low one
  // becomes 5 with a borrow, and the high one 0 - (-1) - 1 = 0.
  current_cg->mark_register_allocated(list, NR_EFLAGS);
  emit_x86_register_register(A_SUB, S_L, mask, location.register_);
  emit_x86_register_register(A_SBB, S_L, mask, location.register_high);
  current_cg->mark_register_released(list, NR_EFLAGS);
}

// ---------------------------------------------------------------------------
// Include and Exclude

void tx86inlinenode::generate_include_exclude() {
  TAsmList* list = nx86inl_int_list();
  tnode* set = argument_value(0);
  tnode* element = argument_value(1);
  if (set == nullptr || element == nullptr) report_internal_error(2027010686);
  tdef* set_def = set->resultdef;
  const asizeint set_bytes = set_def->byte_size();
  tdef* optype = ulong_type;
  TCgSize opsize = OS_32;
  // A set of 1, 2 or 4 bytes is handled as one integer of that size, which also fits a register.
  // Any other size is treated as a row of 32-bit units in memory.
  if (set_bytes == 1 || set_bytes == 2 || set_bytes == 4) {
    optype = set_def;
    opsize = set_bytes == 1 ? OS_8 : set_bytes == 2 ? OS_16 : OS_32;
  }
  // Number of elements in one unit: 8, 16 or 32. It splits a constant element's index into a unit
  // and a bit within it.
  const aint bits = static_cast<aint>(8 * tcgsize_byte_size[opsize]);
  // The element first: a call in it that is passed a set held in a
  // register moves the set to a new register, the one to change.
  generate_node_code(element);
  if (code_generation_failed) return;
  generate_node_code(set);
  if (code_generation_failed) return;
  // Bit 0 of the set stands for the element equal to the base, so the base is subtracted from an
  // element before it selects a bit. With a base of 8, element 13 is bit 5.
  const aint base = set_def->def_kind == setdef ? static_cast<aint>(static_cast<tsetdef*>(set_def)->set_base) : 0;
  const bool include = inlinenumber == in_include_x_y;

  if (is_ordinal_constant(element)) {
    const aint index = static_cast<aint>(static_cast<tordconstnode*>(element)->value.svalue) - base;
    // For index 37 and 32-bit units the bit is 37 % 32 = 5, giving the mask 0x20. The shift is
    // done on an unsigned 64-bit value, so bit 31 is reached without overflow.
    aint mask = static_cast<aint>(static_cast<std::uint64_t>(1) << (index % bits));
    const topcg op = include ? OP_OR : OP_AND;
    // Exclude keeps all other bits by an AND with the complement; with 0x20 that clears bit 5
    // alone.
    if (!include) mask = ~mask;
    switch (set->location.kind) {
      case LOC_REFERENCE: {
        treference ref = set->location.reference;
        // Moves to the unit that holds the element: index 37 lies in unit 37 / 32 = 1, so 4 bytes
        // are added. The change is made on a copy, and the set node's reference stays as it was.
        ref.offset += (index / bits) * static_cast<aint>(tcgsize_byte_size[opsize]);
        current_cg->operation_constant_reference(list, op, opsize, mask, ref);
        break;
      }
      // A register variable is changed in place. A set in a mere temporary register is refused
      // below, since a change made there would not reach the variable.
      case LOC_CREGISTER:
        current_cg->operation_constant_register(list, op, set->location.size, mask, set->location.register_);
        break;
      default: report_internal_error(200405022);
    }
    return;
  }

  // The bit instructions have no 8-bit form.
  const TCgSize size_before = opsize;
  if (opsize == OS_8 || opsize == OS_S8) {
    optype = ulong_type;
    opsize = OS_32;
  }
  const TAsmOp op = include ? A_BTS : A_BTR;
  // A variable element must be widened to the operand size of the bit instruction, as the index
  // register and the size suffix have to match.
  current_hlcg->force_location_into_register(list, element->location, element->resultdef, optype, true);
  // Has to come after the conversion, so that the subtraction is done in the wider type and the
  // result is the bit index itself.
  subtract_constant_from_register_location(list, optype, element->location, base);
  const topsize size = tcgsize_to_topsize[opsize];
  if (element->location.kind == LOC_CONSTANT) {
    // A constant that stayed constant (folded in the set's base).
    const TRegister r = current_cg->new_integer_register(list, opsize);
    current_cg->load_constant_to_register(list, opsize, static_cast<aint>(element->location.value), r);
    element->location.kind = LOC_REGISTER;
    element->location.register_ = r;
  }
  current_cg->mark_register_allocated(list, NR_EFLAGS);
  // With a memory target the index in a register may exceed 31: the processor itself moves to the
  // unit that holds the bit. Index 37 reaches bit 5 of the second 32-bit unit, so no division is
  // emitted for large sets.
  if (set->location.kind == LOC_REFERENCE) {
    emit_x86_register_reference(op, size, element->location.register_, set->location.reference);
  } else {
    TRegister target = set->location.register_;
    // The same register is addressed by its 32-bit name to match the widened instruction; the set
    // itself still occupies the low 8 bits.
    if (size_before == OS_8 || size_before == OS_S8) target = current_cg->resize_register(list, target, OS_32);
    emit_x86_register_register(op, size, element->location.register_, target);
  }
  current_cg->mark_register_released(list, NR_EFLAGS);
}

// ---------------------------------------------------------------------------
// 64-bit arithmetic shift right

namespace {

// A 64-bit SarInt64 whose count is known: the form kept inline.
bool is_inline_int64_sar(const tinlinenode* node, tnode* count) {
  // Used by first_pass_sar and generate_rotate_sar alike, so that the location announced and the
  // code emitted follow from one decision.
  const tdef* type = node->resultdef;
  if (type == nullptr || type->def_kind != orddef) return false;
  const tordtype kind = static_cast<const torddef*>(type)->ord_kind;
  if (kind != u64bit && kind != s64bit) return false;
  // The form without a count shifts by one, so it is as well known as a constant and needs no look
  // at count.
  if (node->inlinenumber == in_sar_x) return true;
  return node->inlinenumber == in_sar_x_y && is_ordinal_constant(count);
}

// Tells the form with a count from the one without, which decides whether argument_value(0) is the
// count or the value.
bool has_two_arguments(const tnode* chain) {
  return chain != nullptr && chain->nodetype == callparan && static_cast<const tcallparanode*>(chain)->right != nullptr;
}

}  // namespace

tnode* ti386inlinenode::first_pass_sar() {
  // The count is passed only when there are two arguments; with one, argument_value(0) would be
  // the value being shifted.
  if (is_inline_int64_sar(this, has_two_arguments(left) ? argument_value(0) : nullptr)) {
    expectloc = LOC_REGISTER;
    return nullptr;
  }
  return tx86inlinenode::first_pass_sar();
}

void ti386inlinenode::generate_rotate_sar() {
  const bool counted = has_two_arguments(left);
  // With two arguments the chain holds the count first, then the value.
  tnode* count = counted ? argument_value(0) : nullptr;
  // Rotates, shifts of narrower types and variable counts all arrive here too and go to the x86
  // version.
  if (!is_inline_int64_sar(this, count)) {
    tx86inlinenode::generate_rotate_sar();
    return;
  }
  TAsmList* list = nx86inl_int_list();
  tnode* value = counted ? argument_value(1) : argument_value(0);
  if (value == nullptr) report_internal_error(2027010688);
  std::int32_t n = 1;
  if (count != nullptr) {
    generate_node_code(count);
    if (code_generation_failed) return;
    // Only the low six bits count for a 64-bit shift: a count of 65 shifts by 1, and 64 by 0.
    n = static_cast<std::int32_t>(static_cast<tordconstnode*>(count)->value.svalue & 63);
  }
  generate_node_code(value);
  if (code_generation_failed) return;
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  // The shifts below work in place on this pair and end up as the result, so the registers must
  // not belong to a variable.
  current_hlcg->force_location_into_register(list, value->location, value->resultdef, resultdef, false);
  const TRegister hi = value->location.register_high;
  const TRegister lo = value->location.register_;
  // Every result bit is the sign bit, so after the high half is filled with it, the low half is
  // simply a copy. This takes one instruction less than the general case for large counts.
  if (n == 63) {
    emit_x86_constant_register(A_SAR, S_L, 31, hi);
    emit_x86_register_register(A_MOV, S_L, hi, lo);
  } else if (n >= 32) {
    // From 32 on the low half comes entirely from the high one, which must be copied before it is
    // filled with the sign. A count of 40 shifts the copy by 40 & 31 = 8.
    emit_x86_register_register(A_MOV, S_L, hi, lo);
    emit_x86_constant_register(A_SAR, S_L, 31, hi);
    emit_x86_constant_register(A_SAR, S_L, n & 31, lo);
  } else if (n != 0) {
    // shrd moves the lowest bits of hi into the top of lo, so it must run while hi still has its
    // original value; only then is hi shifted. A count of 0 emits nothing and leaves the pair as
    // it is.
    emit_x86_constant_register_register(A_SHRD, S_L, n & 31, hi, lo);
    emit_x86_constant_register(A_SAR, S_L, n & 31, hi);
  }
  // The result takes over the value's register pair, because all the cases above left the shifted
  // halves there.
  location.register_ = lo;
  location.register_high = hi;
}

}  // namespace qxc
