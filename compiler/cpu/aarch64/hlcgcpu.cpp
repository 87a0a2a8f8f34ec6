// The AArch64 type-aware code generator: register bit fields through the
// bit-field instructions, and interface method wrappers.
#include "cpu/aarch64/hlcgcpu.h"

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/cgcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool hlcgcpu_is_64bit(TCgSize size) { return size == OS_64 || size == OS_S64; }

// The downcast is unchecked, so it holds only while current_cg is the AArch64 generator.
tcgaarch64* hlcgcpu_cg() { return static_cast<tcgaarch64*>(current_cg); }

void hlcgcpu_emit(TAsmList* list, taicpu* instruction) { list->append_item(instruction); }

// The slot of the class's method table that holds the routine, or -1.
std::int32_t hlcgcpu_vmt_slot(tobjectdef* structure, tprocdef* routine) {
  // A class without a method table gives the same -1 as a routine missing from it; the wrapper
  // code turns both into an internal error. Entries match by identity of the routine, not by name
  // or signature.
  if (structure->vmt_entries == nullptr) return -1;
  for (std::int32_t i = 0; i < structure->vmt_entries->count; ++i)
    if (static_cast<tvmtentry*>(structure->vmt_entries->item_at(i))->routine == routine) return i;
  return -1;
}

// Whether the wrapper must be visible outside its object file.
bool hlcgcpu_wrapper_is_global(tprocdef* procdef) {
  // The module accessor is itself a pointer that may be unset; with no accessor or no current
  // module the wrapper counts as global.
  tsymbolmodule* module = symbol_current_module != nullptr ? symbol_current_module() : nullptr;
  if (module == nullptr || module->is_program_module()) return true;
  const bool smart_library = current_settings.module_switches.contains(cs_create_smart) &&
                             target_system.flags.contains(tf_smartlink_library) &&
                             !(target_assembler.flags.contains(af_smartlink_sections) &&
                               target_system.flags.contains(tf_smartlink_sections));
  // In a smart-linked library that cannot rely on sections, the wrapper is global whatever table
  // owns the structure.
  if (smart_library) return true;
  const TSymtable* owner = procdef->owner_struct != nullptr ? procdef->owner_struct->owner : nullptr;
  return owner != nullptr && owner->table_kind == globalsymtable;
}

}  // namespace

// Bit-field instructions need both registers at one width. The registers are passed by reference,
// so the caller goes on with the 64-bit ones; when both sizes are already 64-bit, or neither is,
// nothing changes.
void widen_register_pair_to_common_size(TAsmList* list, TCgSize size_a, TCgSize size_b, TRegister& a,
                                        TRegister& b) {
  if (hlcgcpu_is_64bit(size_a) == hlcgcpu_is_64bit(size_b)) return;
  a = current_cg->resize_register(list, a, OS_64);
  b = current_cg->resize_register(list, b, OS_64);
}

void thlcgaarch64::load_register_bitfield_to_register(TAsmList* list, tdef* fielddef, tdef* todef,
                                                      const tsubsetregister& sreg, TRegister r) {
  const TCgSize container = sreg.subset_size;
  const TCgSize fieldsize = tcgsize_of_type(fielddef);
  const TCgSize tosize = tcgsize_of_type(todef);
  // A field that is its whole container needs no extraction, so an ordinary typed move converts
  // it. A 32-bit field at bit 0 of a 64-bit container does not qualify and is extracted below.
  if (sreg.start_bit == 0 && ((sreg.bit_length == 32 && (container == OS_32 || container == OS_S32)) ||
                              (sreg.bit_length == 64 && hlcgcpu_is_64bit(container)))) {
    move_register_to_register(list, fielddef, todef, sreg.subset_register, r);
    return;
  }
  const bool is_signed = is_signed_type(fielddef);
  const bool container64 = hlcgcpu_is_64bit(container);
  const bool to64 = hlcgcpu_is_64bit(tosize);
  // The extraction must write a register as wide as the container. If r has the other width, the
  // field lands in a temporary first and a move converts it afterwards.
  TRegister t = r;
  if (container64 && !to64) t = current_cg->new_integer_register(list, OS_64);
  else if (!container64 && to64) t = current_cg->new_integer_register(list, OS_32);
  // The extraction shifts the field down to bit 0 and extends it over all of t. With bit 4 as
  // start and a length of 3, a container of 0x50 holds 101 there: UBFX gives 5, SBFX gives -3.
  hlcgcpu_emit(list, taicpu::create_reg_reg_const_const(is_signed ? A_SBFX : A_UBFX, t, sreg.subset_register,
                                                        sreg.start_bit, sreg.bit_length));
  // The source size of each move describes what t holds after extraction. A signed field has
  // filled the upper bits with its sign, -3 being 0xFFFFFFFD in 32 bits, so for an 8-bit or 16-bit
  // target it is moved as OS_32, even when t is already r. Otherwise a move is needed only if a
  // temporary was used.
  if (container == OS_S64 && !to64)
    current_cg->move_register_to_register(list, OS_S64, tosize, t, r);
  else if (is_signed && (tosize == OS_8 || tosize == OS_16))
    current_cg->move_register_to_register(list, OS_32, tosize, t, r);
  else if (t != r)
    current_cg->move_register_to_register(list, fieldsize, tosize, t, r);
}

void thlcgaarch64::copy_register_bitfield_to_register_bitfield(TAsmList* list, tdef* fromfielddef,
                                                               tdef* tofielddef, const tsubsetregister& source,
                                                               const tsubsetregister& destination) {
  // One instruction can do the copy only if one of the two fields starts at bit 0 and the source
  // has enough bits to fill the destination. Other cases go to the inherited code.
  if (source.bit_length < destination.bit_length || (destination.start_bit != 0 && source.start_bit != 0)) {
    thlcg2ll::copy_register_bitfield_to_register_bitfield(list, fromfielddef, tofielddef, source, destination);
    return;
  }
  TRegister from = source.subset_register;
  TRegister to = destination.subset_register;
  widen_register_pair_to_common_size(list, source.subset_size, destination.subset_size, from, to);
  // BFXIL takes bits from any position into the low end, BFI takes low bits to any position, and
  // both keep the other destination bits. A 5-bit copy from bit 8 to bit 0 is BFXIL with 8 and 5;
  // from bit 0 to bit 8 it is BFI with the same numbers.
  if (destination.start_bit == 0)
    hlcgcpu_emit(list, taicpu::create_reg_reg_const_const(A_BFXIL, to, from, source.start_bit, destination.bit_length));
  else
    hlcgcpu_emit(list, taicpu::create_reg_reg_const_const(A_BFI, to, from, destination.start_bit,
                                                          destination.bit_length));
}

void thlcgaarch64::store_to_register_bitfield_with_option(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                          TRegister source, const tsubsetregister& sreg,
                                                          tsubsetloadopt option) {
  // These two options store a constant pattern rather than the value of a source register, so they
  // are left to the inherited code.
  if (option == SL_SETZERO || option == SL_SETMAX) {
    thlcg2ll::store_to_register_bitfield_with_option(list, fromdef, fielddef, source, sreg, option);
    return;
  }
  // A plain move only when the field is the whole container: a 32-bit field
  // at bit 0 of a 64-bit container leaves the upper half to its neighbours.
  const TCgSize container = sreg.subset_size;
  const bool fills_container = sreg.start_bit == 0 &&
                               ((sreg.bit_length == 32 && (container == OS_32 || container == OS_S32)) ||
                                (sreg.bit_length == 64 && hlcgcpu_is_64bit(container)));
  // A source whose subregister ranks below the container's does not take the plain move; it goes
  // through the insertion below, after the widths are matched.
  if (fills_container && subregister_of(source) >= subregister_of(sreg.subset_register)) {
    move_register_to_register(list, fromdef, fielddef, source, sreg.subset_register);
    return;
  }
  TRegister from = source;
  TRegister to = sreg.subset_register;
  widen_register_pair_to_common_size(list, tcgsize_of_register(source), container, from, to);
  // Only the field's bits change: start 3 and length 5 replace bits 3 to 7. Higher bits of the
  // source are ignored, so it needs no masking first.
  hlcgcpu_emit(list, taicpu::create_reg_reg_const_const(A_BFI, to, from, sreg.start_bit, sreg.bit_length));
}

// The wrapper turns the incoming interface pointer into the object pointer, then jumps to the
// method. It jumps rather than calls, so x30 and the other arguments stay as the caller set them
// and the method returns straight to that caller.
void thlcgaarch64::emit_interface_method_wrapper(TAsmList* list, tprocdef* procdef, const shortstring& labelname,
                                                 aint ioffset) {
  check_interface_wrapper_routine(procdef);
  const tprocoptions& options = procdef->routine_options;

  if (hlcgcpu_wrapper_is_global(procdef))
    list->append_item(tai_symbol::start_global_symbol_by_name(labelname, AT_FUNCTION, 0, procdef));
  else
    list->append_item(tai_symbol::start_local_symbol_by_name(labelname, AT_FUNCTION, 0, procdef));

  // This must run before caller_loc is read below. The caller's side is the right one because the
  // wrapper runs at entry, with no frame of its own.
  procdef->ensure_parameter_locations(callerside);
  tsym* self = procdef->parameter_table != nullptr
                   ? static_cast<tsym*>(procdef->parameter_table->find_plain(shortstring("self")))
                   : nullptr;
  if (self == nullptr || self->sym_kind != paravarsym) report_internal_error(2010103101);
  const TCGPara& location = *static_cast<tparavarsym*>(self)->caller_loc;
  // The adjustment below works on one register, so a self that is split or on the stack is an
  // internal error.
  if (location.part_count() != 1) report_internal_error(2013020101);
  if (location.first_part->loc != LOC_REGISTER) report_internal_error(2010103102);
  const TRegister self_register = location.first_part->register_;

  tcgaarch64* cg = hlcgcpu_cg();
  // An interface pointer of 0x1018 with an ioffset of 24 becomes 0x1000. This has to come before
  // the method table load, which reads at offset 0 of the object. x16 serves as scratch because it
  // carries no argument.
  cg->emit_immediate_operation(list, A_SUB, OS_64, self_register, ioffset, self_register, NR_X16, false, true);

  // Non-virtual methods and those of helper types have a fixed target, so no table lookup is
  // needed.
  if (!options.contains(po_virtualmethod) || is_helper_type(procdef->owner_struct)) {
    cg->jump_to_symbol(list, procdef->assembler_name());
  } else {
    if (procdef->owner_struct->def_kind != objectdef) report_internal_error(200006139);
    auto* structure = static_cast<tobjectdef*>(procdef->owner_struct);
    const std::int32_t slot = hlcgcpu_vmt_slot(structure, procdef);
    if (slot < 0) report_internal_error(200006139);
    // x16 is reserved by hand because it is a fixed register, used first for the method table
    // address and then for the routine address.
    cg->reserve_cpu_register(list, NR_X16);
    treference ref;
    make_base_reference(ref, self_register, 0, no_temp_position, 8, tvolatilityset());
    cg->load_reference_to_register(list, OS_64, OS_64, ref, NR_X16);
    make_base_reference(ref, NR_X16, structure->virtual_slot_byte_offset(slot), no_temp_position, 8,
                        tvolatilityset());
    // Both op and ref may be rewritten here when the slot offset does not suit a plain load, so
    // the instruction must be built from them afterwards. x16 can be base, scratch and result
    // because the table address is not needed after the load.
    TAsmOp op = A_LDR;
    cg->make_simple_reference(list, op, OS_64, PF_None, ref, NR_X16);
    hlcgcpu_emit(list, taicpu::create_reg_ref(op, NR_X16, ref));
    // The branch still reads x16 after this release, so no code that allocates registers may be
    // put between them.
    cg->release_cpu_register(list, NR_X16);
    hlcgcpu_emit(list, taicpu::create_reg(A_BR, NR_X16));
  }
  list->append_item(tai_symbol_end::end_symbol_by_name(labelname));
}

void make_code_generators() {
  // The previous generator is freed before its pointer is overwritten.
  free_object(current_hlcg);
  current_hlcg = create<thlcgaarch64>();
  create_low_level_code_generators();
}

}  // namespace qxc
