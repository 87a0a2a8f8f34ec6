// The low-level code generator's routine support: saving and restoring the
// callee-saved registers, the self adjustment of method thunks, indirect
// symbol entries and division by a constant.
#include "codegen/cgobj.h"

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Processor registers below this number are the ones a save area holds.
constexpr int cgrt_processor_bound = highest_cpu_superregister + 1;
constexpr int cgrt_word_bytes = build_pointer_size;
constexpr TCgSize cgrt_word_size = build_pointer_size == 8 ? OS_64 : OS_32;
constexpr TSubRegister cgrt_word_subregister = build_pointer_size == 8 ? R_SUBQ : R_SUBD;
// A vector register takes 16 bytes of the save area whatever the word size is, because it is
// stored whole as OS_M128.
constexpr int cgrt_vector_bytes = 16;  // the byte size of OS_M128

// The bound test comes before the cast to eight bits. Without it, a larger register number would
// be cut down and could match an unrelated member of the set. 0xFFFF marks a list entry that holds
// no register, and a missing allocator counts as nothing used.
bool cgrt_used(const trgobj* allocator, TSuperRegister n) {
  return n != 0xFFFF && n < cgrt_processor_bound && allocator != nullptr &&
         allocator->used_in_routine.contains(static_cast<std::uint8_t>(n));
}

// Rounds a non-negative value up to a multiple and leaves exact multiples alone: with 16, 24
// becomes 32 and 32 stays 32.
aint cgrt_round_up(aint value, aint multiple) { return (value + multiple - 1) / multiple * multiple; }

}  // namespace

// Saving and restoring share one walk over the save area: the integer
// registers, then the address registers, then the vector registers from the
// next multiple of the vector size.
void tcg::walk_callee_saved_registers(TAsmList* list, bool restore) {
  // The register lists depend on the convention of the routine being compiled, so saving and
  // restoring look them up in the same way. Code without a procdef uses the lists of pocall_none.
  const tproccalloption convention =
      current_procinfo->procdef != nullptr ? current_procinfo->procdef->calling_convention : pocall_none;
  const auto integers = paramanager->callee_saved_integer_registers(convention);
  const auto addresses = paramanager->callee_saved_address_registers(convention);
  const auto vectors = paramanager->callee_saved_mm_registers(convention);
  const bool with_addresses = register_type_in_use(R_ADDRESSREGISTER);
  const bool with_vectors = register_type_in_use(R_MMREGISTER);
  trgobj* int_rg = allocators[R_INTREGISTER];
  trgobj* address_rg = allocators[R_ADDRESSREGISTER];
  trgobj* mm_rg = allocators[R_MMREGISTER];

  if (!restore) {
    // The size must be known before the temp is allocated, so this pass counts the used registers
    // by the same test that the walk applies later.
    aint size = 0;
    for (TSuperRegister n : integers)
      if (cgrt_used(int_rg, n)) size += cgrt_word_bytes;
    if (with_addresses)
      for (TSuperRegister n : addresses)
        if (cgrt_used(address_rg, n)) size += cgrt_word_bytes;
    if (with_vectors) {
      // The extra 16 bytes cover the gap that rounding up may leave before the first vector
      // register. Three saved 8-byte integers take 24 bytes and the vectors start at 32, so 8 of
      // the 16 are spent. They are counted even if no listed vector register is used, and the area
      // is then still allocated.
      size += cgrt_vector_bytes;
      for (TSuperRegister n : vectors)
        if (cgrt_used(mm_rg, n)) size += cgrt_vector_bytes;
    }
    if (size <= 0) return;
    current_tg->allocate_temp(list, size, cgrt_word_bytes, tt_noreuse, current_procinfo->save_area);
    // The flag tells the restoring pass that save_area is valid. It stays unset when there was
    // nothing to save, and restoring then emits no code.
    current_procinfo->flags.include(pi_has_saved_regs);
  } else if (!current_procinfo->flags.contains(pi_has_saved_regs)) {
    return;
  }

  // The walk advances a copy, so save_area keeps its starting offset for the restoring pass and
  // for release_temp.
  treference ref = current_procinfo->save_area;
  const aint start = ref.offset;
  auto walk = [&](std::span<const TSuperRegister> registers, trgobj* rg, TRegisterType type, TSubRegister sub,
                  TCgSize size, aint step) {
    for (TSuperRegister n : registers) {
      if (n == 0xFFFF) continue;
      // Offsets are not recorded per register: they follow from the list order and from which
      // registers are used. The used set must therefore be the same at saving and restoring, or
      // registers would be reloaded from the wrong slots.
      if (cgrt_used(rg, n)) {
        const TRegister r = make_register(type, n, sub);
        if (restore) {
          mark_register_allocated(list, r);
          if (type == R_MMREGISTER) load_reference_to_mm_register(list, size, size, ref, r, nullptr);
          else load_reference_to_register(list, size, size, ref, r);
        } else if (type == R_MMREGISTER) {
          store_mm_register_to_reference(list, size, size, r, ref, nullptr);
        } else {
          store_register_to_reference(list, size, size, r, ref);
        }
        ref.offset += step;
      }
      // This stands outside the test for use, so a listed processor register is marked as
      // preserved even when the routine never touches it and no slot was written for it.
      if (rg != nullptr && n < cgrt_processor_bound) rg->preserved_by_routine.include(static_cast<std::uint8_t>(n));
    }
  };
  walk(integers, int_rg, R_INTREGISTER, cgrt_word_subregister, cgrt_word_size, cgrt_word_bytes);
  if (with_addresses)
    walk(addresses, address_rg, R_ADDRESSREGISTER, cgrt_word_subregister, cgrt_word_size, cgrt_word_bytes);
  if (with_vectors) {
    // The rounding applies to the distance from the start of the area, not to the offset itself,
    // which need not be a multiple of 16. Both passes compute the same gap.
    ref.offset = start + cgrt_round_up(ref.offset - start, cgrt_vector_bytes);
    walk(vectors, mm_rg, R_MMREGISTER, R_SUBMMWHOLE, OS_M128, cgrt_vector_bytes);
  }
  // The area goes back to the temp allocator once the reloads have been emitted, so nothing may
  // rely on its contents after this.
  if (restore) current_tg->release_temp(list, current_procinfo->save_area);
}

void tcg::save_callee_saved_registers(TAsmList* list) { walk_callee_saved_registers(list, false); }

void tcg::restore_callee_saved_registers(TAsmList* list) { walk_callee_saved_registers(list, true); }

// Subtracts offset from the incoming self where the caller left it, in a register or on the stack,
// so that the method reached afterwards sees the adjusted pointer. The def must have a parameter
// named self, otherwise an internal error is reported.
void tcg::adjust_self_parameter(TAsmList* list, tabstractprocdef* def, aint offset) {
  // The locations have to be computed before caller_loc is read below.
  def->ensure_parameter_locations(callerside);
  tsym* self = def->parameter_table != nullptr
                   ? static_cast<tsym*>(def->parameter_table->find_plain(shortstring("self")))
                   : nullptr;
  if (self == nullptr || self->sym_kind != paravarsym) report_internal_error(200305251);
  const TCGPara& location = *static_cast<tparavarsym*>(self)->caller_loc;
  for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next) {
    switch (part->loc) {
      case LOC_REGISTER: operation_constant_register(list, OP_SUB, part->size, offset, part->register_); break;
      case LOC_REFERENCE: {
        // The stack slot is addressed one word beyond its caller-side offset, which is where it
        // lies once a call has pushed a return address.
        treference ref;
        make_base_reference(ref, part->reference.base,
                            static_cast<std::int32_t>(part->reference.offset + cgrt_word_bytes), no_temp_position,
                            cgrt_word_bytes, tvolatilityset());
        operation_constant_reference(list, OP_SUB, part->size, offset, ref);
        break;
      }
      default: report_internal_error(200309189);
    }
  }
}

// Returns a register holding the address read from a pointer entry for the symbol, creating that
// entry on first use. On targets outside the list it returns 0 and emits nothing, so callers must
// test for 0 and address the symbol another way.
TRegister tcg::load_indirect_symbol(TAsmList* list, const shortstring& name, tindsymflags flags) {
  switch (target_system.system) {
    case system_powerpc_darwin:
    case system_i386_darwin:
    case system_powerpc64_darwin:
    case system_arm_ios:
    case system_i386_iphonesim: break;
    default: return 0;
  }
  shortstring entry_name("L");
  entry_name += name;
  entry_name += "$non_lazy_ptr";
  TAsmSymbol* entry = current_asmdata->find_symbol(entry_name);
  // The entry is found again by name, so later requests for a symbol share one pointer. The flags
  // matter only for the request that creates it: a later call with other flags does not change the
  // entry.
  if (entry == nullptr) {
    TAsmList* indirect = current_asmdata->lists[al_indirectglobals];
    indirect->append_item(create<tai_section>(sec_data_nonlazy, shortstring(), cgrt_word_bytes, secorder_default));
    entry = current_asmdata->enter_plain_symbol_definition(entry_name, AB_LOCAL, AT_DATA, nullptr);
    indirect->append_item(tai_symbol::start_local_symbol(entry, build_pointer_size));
    const TAsmsymtype type = flags.contains(is_data) ? AT_DATA : AT_FUNCTION;
    if (flags.contains(is_weak)) current_asmdata->reference_weak_external_symbol(name, type);
    else current_asmdata->reference_external_symbol(name, type);
    // The directive names the real symbol for the zero word that follows it. The dynamic linker
    // fills in that word at load time, so the directive and the word must stay together.
    indirect->append_item(tai_directive::create_with_text(asd_indirect_symbol, name.str()));
    indirect->append_item(tai_const::create_of_type(aitconst_ptr, 0));
  }
  // The pointer is as wide as an address of the target.
  TRegister r = new_address_register(list, cgrt_word_size);
  treference ref;
  make_symbol_reference(ref, entry, 0, cgrt_word_bytes, tvolatilityset());
  load_reference_to_register(list, cgrt_word_size, cgrt_word_size, ref, r);
  return r;
}

// The magic-number division works at the operand's own width, so that the
// sign of a 32-bit dividend is the sign of its low 32 bits.
void tcg::divide_by_constant(TAsmList* list, TCgSize size, aint value, TRegister source, TRegister destination) {
  const int n = 8 * tcgsize_byte_size[size];
  if (size == OS_32 || size == OS_64) {
    aword magic = 0;
    bool add = false;
    std::uint8_t shift = 0;
    // Dividing by 7 at 32 bits gives magic 0x24924925, add true and shift 3. The full multiplier
    // is 0x124924925, whose 33rd bit does not fit the register and is made up for by the longer
    // sequence below.
    unsigned_division_magic(n, static_cast<aword>(value), magic, add, shift);
    TRegister t = new_integer_register(list, size);
    load_constant_to_register(list, size, static_cast<aint>(magic), t);
    multiply_high_registers(list, size, source, t, destination);
    if (!add) {
      operation_constant_register_to_register(list, OP_SHR, size, shift, destination, destination);
      return;
    }
    // The source is read again after the destination was written, so the two must be different
    // registers here. Adding the source directly could carry out of the register; halving the
    // difference first avoids that. For 100 / 7 the high half is 14, (100 - 14) / 2 is 43, 43 + 14
    // is 57, and 57 shifted by the remaining 2 gives 14.
    operation_register_register_to_register(list, OP_SUB, size, destination, source, t);
    operation_constant_register_to_register(list, OP_SHR, size, 1, t, t);
    operation_register_register_to_register(list, OP_ADD, size, destination, t, t);
    operation_constant_register_to_register(list, OP_SHR, size, shift - 1, t, destination);
    return;
  }
  if (size == OS_S32 || size == OS_S64) {
    aint magic = 0;
    std::uint8_t shift = 0;
    signed_division_magic(n, value, magic, shift);
    // The magic number arrives in a native word. Cutting it to 32 bits with its sign makes the
    // sign tests below see what the multiplication sees: 0x92492493 for 7 becomes negative.
    if (size == OS_S32) magic = static_cast<std::int32_t>(magic);
    TRegister t = new_integer_register(list, size);
    load_constant_to_register(list, size, magic, t);
    multiply_high_registers(list, size, source, t, destination);
    // A magic number whose sign differs from the divisor's is off by 2**n, which adding or
    // subtracting the source corrects. The source must thus survive the multiplication in a
    // register of its own.
    if (value > 0 && magic < 0)
      operation_register_register_to_register(list, OP_ADD, size, source, destination, destination);
    else if (value < 0 && magic > 0)
      operation_register_register_to_register(list, OP_SUB, size, source, destination, destination);
    operation_constant_register_to_register(list, OP_SAR, size, shift, destination, destination);
    // The arithmetic shift rounds down while the division truncates, so a negative quotient needs
    // one more. For -8 / 7 the high half is 3, adding -8 gives -5, shifting by 2 gives -2, and the
    // sign bit makes it -1. With a negative divisor the dividend's sign says the opposite, so the
    // sign is taken from the quotient.
    operation_constant_register_to_register(list, OP_SHR, size, n - 1, value < 0 ? destination : source, t);
    operation_register_register_to_register(list, OP_ADD, size, t, destination, destination);
    return;
  }
  report_internal_error(2014060601);
}

}  // namespace qxc
