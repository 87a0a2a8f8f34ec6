// The i386 parameter manager: by-address passing per calling convention,
// stack slots of at most 4 bytes (or one slot per value where outgoing
// parameters have a fixed area), the register convention's eax, edx and
// ecx, and results in eax, eax:edx, st or through a hidden parameter.
#include "cpu/x86/cpupara.h"

#include "codegen/parabase.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Preserved by a routine, in saving order: ebx, esi, edi, ebp.
constexpr TSuperRegister cpupara_saved_registers[] = {3, 4, 5, 6};
// For the conventions whose calls may destroy eax to edi, which leaves ebp as the one register to
// preserve.
constexpr TSuperRegister cpupara_saved_frame_register[] = {6};
// The register convention's parameter registers: eax, edx, ecx.
constexpr TSuperRegister cpupara_parameter_registers[] = {0, 2, 1};

bool cpupara_is_darwin() {
  return target_system.system == system_i386_darwin || target_system.system == system_i386_iphonesim;
}

// The conventions whose caller removes the parameters, as the passing rules
// know them (the system-call convention is not among them).
bool cpupara_caller_cleans_up(tproccalloption calloption) { return c_like_conventions.contains(calloption); }

// pascal and register lay the parameters out from the last to the first.
bool cpupara_is_left_to_right(tproccalloption calloption) {
  return calloption == pocall_pascal || calloption == pocall_register;
}

// The parent frame pointer of a routine called as a nested routine value:
// always on the stack, in the slot farthest from the return address, so
// that a global routine called through such a value finds its own
// parameters where it expects them (the caller removes the slot).
bool cpupara_is_nested_frame_pointer(const tabstractprocdef* def, const tparavarsym* para) {
  // Both conditions are needed: an ordinary nested routine also has a parent frame pointer, but
  // without po_delphi_nested_cc it follows the normal rules and may travel in a register.
  return para->var_options.contains(vo_is_parentfp) && def->routine_options.contains(po_delphi_nested_cc);
}

// Rounds a non-negative value up to a multiple of the alignment: 10 with alignment 4 gives (10 +
// 3) / 4 * 4 = 12, and 8 stays 8.
std::int64_t cpupara_align(std::int64_t value, std::int64_t alignment) {
  // Also keeps an alignment of 0 away from the division.
  if (alignment <= 1) return value;
  return (value + alignment - 1) / alignment * alignment;
}

// The conventions with eax, ecx and edx destroyed by a call.
bool cpupara_has_standard_volatiles(tproccalloption calloption) {
  // Shared by volatile_integer_registers and callee_saved_integer_registers, so the destroyed and
  // the preserved registers of a convention stay complementary. A convention added here changes
  // both answers.
  switch (calloption) {
    case pocall_cdecl:
    case pocall_cppdecl:
    case pocall_syscall:
    case pocall_pascal:
    case pocall_register:
    case pocall_safecall:
    case pocall_stdcall:
    case pocall_mwpascal:
      return true;
    default:
      return false;
  }
}

// The floating-point type of a record or old-style object whose one field
// is a single or double, nil for any other type.
tdef* cpupara_single_float_field(tdef* def) {
  if (def->def_kind != recorddef && !is_old_object_type(def)) return nullptr;
  TSymtable* table = static_cast<tabstractrecorddef*>(def)->member_table;
  if (table == nullptr || table->symbols == nullptr) return nullptr;
  tdef* field = nullptr;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<TObject*>(table->symbols->item_at(i));
    // Members other than fields, such as methods, do not count.
    if (!sym->is_a(tfieldvarsym::static_class())) continue;
    // A second field of whatever type rules the record out.
    if (field != nullptr) return nullptr;
    field = static_cast<tfieldvarsym*>(sym)->var_def;
  }
  // A record whose single field is itself a record ends here, as the search does not descend into
  // nested records.
  if (field == nullptr || field->def_kind != floatdef) return nullptr;
  const tfloattype kind = static_cast<tfloatdef*>(field)->float_kind;
  return kind == s32real || kind == s64real ? field : nullptr;
}

// Values of these types stay on the stack under the register convention even when they fit in 4
// bytes, such as a single or a 4-byte record. The caller has to rule out passing by address first,
// because an address may use a register.
bool cpupara_is_value_aggregate_or_float(tdef* def) {
  return def->def_kind == recorddef || (def->def_kind == arraydef && !is_dynamic_array_type(def)) ||
         def->def_kind == floatdef;
}

// Appends a register part to the location.
void cpupara_append_register_part(TCGPara& location, TCGLoc kind, TCgSize size, tdef* def, TRegister r) {
  // Parts are kept in the order of the calls, so a value split over two registers must append its
  // low half first.
  TCGParaLocation* part = location.append_part();
  part->loc = kind;
  part->size = size;
  part->def = def;
  part->register_ = r;
}

// Returns a reference into the parameter itself, so what the callers write is stored directly in
// its caller or callee location.
TCGPara& cpupara_side_location(tparavarsym* para, tcallercallee side) {
  return side == callerside ? *para->caller_loc : *para->callee_loc;
}

}  // namespace

// ---------------------------------------------------------------------------
// Questions about conventions

bool tcpuparamanager::parameter_used_in_place(tparavarsym* para, tproccalloption /*calloption*/) {
  // Needs the callee side to be computed already; a location without parts is an internal error.
  // One part outside memory is enough for the answer false.
  const TCGParaLocation* part = para->callee_loc->first_part;
  if (part == nullptr) report_internal_error(200410102);
  for (; part != nullptr; part = part->next)
    if (part->loc != LOC_REFERENCE) return false;
  return true;
}

bool tcpuparamanager::returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine) {
  if (def == nullptr) return false;
  bool answer;
  // The answer variable is set by the call and is meaningful just when the call returns true.
  if (hidden_result_special_cases(def, routine, answer)) return answer;
  const tproccalloption calloption = routine->calling_convention;
  const bool record = def->def_kind == recorddef;
  const std::int64_t size = def->byte_size();
  // The cases below return false for results that travel in registers. Whatever they do not settle
  // falls through to the general rule at the end.
  switch (target_system.system) {
    case system_i386_OS2:
    case system_i386_EMX:
      if (record && size >= 1 && size <= 4 && cpupara_caller_cleans_up(calloption)) return false;
      break;
    case system_i386_Win32:
      // Sizes must be exact here: a 3-byte record under stdcall goes on to the general rule, while
      // the next test accepts it for the caller-cleanup conventions, which take sizes 1 to 8.
      if (record && (size == 1 || size == 2 || size == 4) &&
          (calloption == pocall_register || calloption == pocall_stdcall))
        return false;
      if (record && size >= 1 && size <= 8 && cpupara_caller_cleans_up(calloption)) return false;
      break;
    case system_i386_freebsd:
    case system_i386_openbsd:
    case system_i386_darwin:
    case system_i386_iphonesim:
      // A procedure variable is accepted whatever its size, so a method pointer of two addresses
      // also comes back in registers.
      if (cpupara_caller_cleans_up(calloption) &&
          ((record && (size == 1 || size == 2 || size == 4 || size == 8)) || def->def_kind == procvardef))
        return false;
      break;
    default:
      break;
  }
  return tparamanager::returns_result_in_hidden_parameter(def, routine);
}

bool tcpuparamanager::passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) {
  // From here on the specifier is by value or const, and the type decides.
  if (varspez == vs_var || varspez == vs_out || varspez == vs_constref) return true;
  // An untyped value is passed as its address.
  if (def == nullptr) return true;
  const bool caller_cleanup = cpupara_caller_cleans_up(calloption);
  switch (def->def_kind) {
    case arraydef: {
      // C-like conventions pass arrays as addresses whatever their size. The two exceptions are
      // left to travel as values here.
      if (caller_cleanup) return !is_array_of_const_type(def) && !is_dynamic_array_type(def);
      // Must precede the special-array test below, which would otherwise answer false for these
      // kinds.
      if (is_open_array_type(def) || is_array_of_const_type(def) || is_array_constructor_type(def)) return true;
      if (is_special_array_type(def)) return false;
      auto* array = static_cast<tarraydef*>(def);
      // An array with high below low has no elements and is not passed by address. Otherwise 4
      // bytes is the limit: array[0..3] of byte goes by value, array[0..4] of byte by address.
      return array->high_range >= array->low_range && def->byte_size() > 4;
    }
    case recorddef:
      // Comes before the size test, so that a large record passed by value to a stdcall routine on
      // Win32 is copied to the stack instead of being replaced by its address.
      if (varspez == vs_value && calloption == pocall_stdcall && target_system.system == system_i386_Win32)
        return false;
      if (!caller_cleanup && def->byte_size() > 4) return true;
      // What remains is a small record, or one of any size under a caller-cleanup convention. It
      // goes by address just as a const parameter, under mwpascal or on wince.
      return varspez == vs_const && (calloption == pocall_mwpascal || target_system.system == system_i386_wince);
    case stringdef: {
      const tstringtype kind = static_cast<tstringdef*>(def)->string_kind;
      return kind == st_shortstring || kind == st_longstring;
    }
    case objectdef:
      return is_old_object_type(def);
    case formaldef:
      return true;
    case setdef:
      return !caller_cleanup && !is_small_set_type(def);
    case procvardef:
      // A plain code address fits one slot. A method pointer or nested routine value is larger and
      // goes by address, unless the convention is C-like.
      return !caller_cleanup && !static_cast<tabstractprocdef*>(def)->is_plain_address();
    case variantdef:
      // Leaves by-value variants of these two conventions to the return below, which answers false
      // for them.
      if (varspez == vs_const && (calloption == pocall_safecall || calloption == pocall_stdcall) &&
          target_system.system == system_i386_Win32)
        return true;
      return calloption == pocall_register;
    default:
      return false;
  }
}

std::int32_t tcpuparamanager::parameter_stack_alignment(tproccalloption calloption) {
  // This decides both the rounding of slots and the alignment recorded in the location, so caller
  // and callee must get the same value.
  if (calloption == pocall_oldkzrcall &&
      (target_system.system == system_i386_GO32V2 || target_system.system == system_i386_watcom))
    return 2;
  return 4;
}

tcpuregisterset tcpuparamanager::volatile_integer_registers(tproccalloption calloption) {
  tcpuregisterset set;
  if (cpupara_has_standard_volatiles(calloption)) {
    set.include(0);  // eax
    set.include(1);  // ecx
    set.include(2);  // edx
    return set;
  }
  switch (calloption) {
    case pocall_far16:
    case pocall_oldkzrcall:
      for (std::uint8_t r = 0; r <= 5; ++r) set.include(r);  // eax ... edi
      return set;
    // An internal routine destroys none of these registers, which matches the full list that
    // callee_saved_integer_registers gives for it.
    case pocall_internproc:
      return set;
    default:
      report_internal_error(200309071);
  }
}

tcpuregisterset tcpuparamanager::volatile_fpu_registers(tproccalloption /*calloption*/) {
  tcpuregisterset set;
  for (std::uint8_t r = 0; r <= 8; ++r) set.include(r);  // st(0) ... st(7) and st
  return set;
}

tcpuregisterset tcpuparamanager::volatile_mm_registers(tproccalloption /*calloption*/) {
  tcpuregisterset set;
  for (std::uint8_t r = 0; r <= 7; ++r) set.include(r);
  return set;
}

std::span<const TSuperRegister> tcpuparamanager::callee_saved_integer_registers(tproccalloption calloption) {
  // The spans returned here refer to constant arrays of this unit, so they stay valid after the
  // call.
  if (cpupara_has_standard_volatiles(calloption) || calloption == pocall_internproc) return cpupara_saved_registers;
  if (calloption == pocall_far16 || calloption == pocall_oldkzrcall) return cpupara_saved_frame_register;
  report_internal_error(2018050401);
}

// ---------------------------------------------------------------------------
// Locations

void tcpuparamanager::create_stack_location(tabstractprocdef* def, tcallercallee side, tparavarsym* para,
                                            std::int64_t& stack_size, bool register_rules) {
  // Places one parameter at the current stack_size and moves stack_size past it, rounded to the
  // alignment. The order in which parameters are handed in is therefore their order in memory,
  // from the lowest offset up.
  const tproccalloption calloption = def->calling_convention;
  const std::int32_t alignment = parameter_stack_alignment(calloption);
  const bool darwin = cpupara_is_darwin();
  tdef* type = para->var_def;
  std::int64_t length;
  TCgSize size;
  if (passes_by_address(para->var_spez, type, calloption)) {
    length = 4;
    size = OS_32;
    type = tpointerdef::shared_pointer_keep_unregistered(type);
  } else {
    length = parameter_passing_size(para->var_spez, type, calloption);
    size = tcgsize_of_type(type);
    // On Darwin the caller fills a whole slot for a value of 1 to 3 bytes. The callee side keeps
    // the real size, so it reads just the bytes that belong to the parameter.
    if (darwin && side == callerside && length >= 1 && length <= 3) {
      length = 4;
      size = OS_S32;
      type = integer_type_for_ordtype(s32bit);
    }
  }
  TCGPara& location = cpupara_side_location(para, side);
  // Drops parts of an earlier computation, which would otherwise stay in front of the new ones.
  location.clear_parts();
  location.size = size;
  location.byte_size = length;
  location.def = type;
  location.alignment = static_cast<std::int8_t>(alignment);

  // Parameters left over by the register rules are addressed through ebp even in a routine marked
  // po_nostackframe.
  const bool no_stack_frame = !register_rules && def->routine_options.contains(po_nostackframe);
  // A value without a register size cannot be cut into typed parts, and a fixed outgoing area
  // wants one slot for each value. Both get a single memory part that covers the whole length.
  if (size == OS_NO || has_fixed_outgoing_area()) {
    TCGParaLocation* part = location.append_part();
    part->loc = LOC_REFERENCE;
    part->size = size;
    part->def = type;
    if (side == callerside) {
      part->reference.base = NR_ESP;
      part->reference.offset = stack_size;
    } else {
      part->reference.base = NR_EBP;
      // On entry the parameters lie beyond the return address and the saved frame pointer, hence
      // the offset that the target system supplies.
      part->reference.offset = stack_size + target_system.first_param_offset;
    }
    std::int64_t slot = length;
    // Just the distance to the next parameter grows to 16; byte_size in the location still tells
    // the length of the value.
    if (!register_rules && size == OS_F80 && darwin) slot = 16;
    stack_size = cpupara_align(stack_size + slot, alignment);
    return;
  }

  // An empty value with a register size would leave the location without parts, since the loop
  // below would not run.
  if (length == 0) report_internal_error(200501163);
  std::int64_t remaining = length;
  // Cuts the value into slots from its lowest address up. A 10-byte OS_F80 value starting at
  // offset 0 gives parts of 4, 4 and 2 bytes at offsets 0, 4 and 8, and stack_size ends at 12. An
  // Int64 gives two parts of 4.
  while (remaining > 0) {
    TCGParaLocation* part = location.append_part();
    part->loc = LOC_REFERENCE;
    std::int64_t part_length;
    // Singles and doubles stay whole, so a double is one 8-byte part and not two integer halves.
    if (size == OS_F32 || size == OS_F64) {
      part_length = length;
      part->size = size;
      part->def = type;
      remaining = 0;
    } else if (remaining >= 4) {
      part_length = 4;
      part->size = OS_32;
      part->def = integer_type_for_ordtype(u32bit);
      remaining -= 4;
    } else {
      part_length = remaining;
      part->size = integer_tcgsize(static_cast<aint>(remaining));
      // The last argument tells whether this part is the entire value, as for a word parameter, or
      // the tail of a longer one.
      part->def = type_for_location_size(type, remaining, remaining == length);
      remaining = 0;
    }
    if (side == callerside || no_stack_frame) {
      part->reference.base = NR_ESP;
      part->reference.offset = stack_size;
    } else {
      part->reference.base = NR_EBP;
      part->reference.offset = stack_size;
    }
    // Without a frame the callee still sees the return address at esp, so its parameters start 4
    // bytes higher than on the caller's side.
    if (side == calleeside)
      part->reference.offset += no_stack_frame ? 4 : target_system.first_param_offset;
    stack_size = cpupara_align(stack_size + part_length, alignment);
  }
}

void tcpuparamanager::create_stack_locations(tabstractprocdef* def, tcallercallee side, tparalist* parameters,
                                             std::int64_t& stack_size) {
  // Lets compute_varargs_locations be called without an argument list.
  if (parameters == nullptr) return;
  // Just the callee's view shifts by 40 bytes; the caller side of the same routine starts where
  // stack_size stood.
  if (def->routine_options.contains(po_interrupt) && side == calleeside) stack_size += 40;
  const std::int32_t count = parameters->item_count();
  const bool backwards = cpupara_is_left_to_right(def->calling_convention);
  tparavarsym* frame_pointer = nullptr;
  for (std::int32_t n = 0; n < count; ++n) {
    // The first parameter visited gets the lowest offset. With three parameters, pascal visits 2,
    // 1, 0, so the last one lies nearest the return address.
    auto* para = static_cast<tparavarsym*>(parameters->item_at(backwards ? count - 1 - n : n));
    // Such a parameter already has its place, so it gets no slot and stack_size does not move. On
    // this path the system-call library parameter is the one kind allowed to have it.
    if (para->var_options.contains(vo_has_explicit_paraloc)) {
      if (!para->var_options.contains(vo_is_syscall_lib)) report_internal_error(2016090105);
      continue;
    }
    if (backwards && cpupara_is_nested_frame_pointer(def, para)) {
      frame_pointer = para;
      continue;
    }
    create_stack_location(def, side, para, stack_size, false);
  }
  // Placing it last gives it the highest offset. Forward conventions do not need this step, since
  // there the pointer keeps its position in the list.
  if (frame_pointer != nullptr) create_stack_location(def, side, frame_pointer, stack_size, false);
}

// Works in three passes: clear the old locations, hand out registers from first to last, then put
// what is left on the stack.
void tcpuparamanager::create_register_locations(tabstractprocdef* def, tcallercallee side, std::int64_t& stack_size,
                                                tparalist* parameters) {
  if (parameters == nullptr) return;
  const tproccalloption calloption = def->calling_convention;
  const std::int32_t count = parameters->item_count();
  for (std::int32_t i = 0; i < count; ++i) {
    auto* para = static_cast<tparavarsym*>(parameters->item_at(i));
    // Must be done for the whole list before registers are assigned, because the last pass takes
    // an empty location to mean that the parameter got no register.
    if (!para->var_options.contains(vo_has_explicit_paraloc)) cpupara_side_location(para, side).clear_parts();
  }
  std::size_t used = 0;
  for (std::int32_t i = 0; i < count && used < std::size(cpupara_parameter_registers); ++i) {
    auto* para = static_cast<tparavarsym*>(parameters->item_at(i));
    if (para->var_options.contains(vo_has_explicit_paraloc)) continue;
    tdef* type = para->var_def;
    const bool by_address = passes_by_address(para->var_spez, type, calloption);
    if (!by_address && type != nullptr && cpupara_is_value_aggregate_or_float(type)) continue;
    if (cpupara_is_nested_frame_pointer(def, para)) continue;
    const std::int64_t length = by_address ? 4 : parameter_passing_size(para->var_spez, type, calloption);
    // A value that is too long goes to the stack without using up a register. For a longint, an
    // Int64, then two pointers, the registers go eax to the first, edx to the third and ecx to the
    // fourth, and the Int64 is stored in memory.
    if (length > 4) continue;
    TCgSize size = OS_32;
    if (by_address)
      type = tpointerdef::shared_pointer_keep_unregistered(type);
    else
      size = tcgsize_of_type(type);
    TCGPara& location = cpupara_side_location(para, side);
    location.size = size;
    location.byte_size = length;
    location.def = type;
    location.alignment = static_cast<std::int8_t>(parameter_stack_alignment(calloption));
    // The sub-register follows the size, so a one-byte first parameter is in al and a pointer in
    // eax.
    cpupara_append_register_part(location, LOC_REGISTER, size, type,
                                 make_register(R_INTREGISTER, cpupara_parameter_registers[used],
                                               subregister_for_tcgsize(R_INTREGISTER, size)));
    ++used;
  }
  tparavarsym* frame_pointer = nullptr;
  // Goes backwards, so that the last parameter on the stack gets the lowest offset. Internal
  // routines come through here too and get the same layout.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    auto* para = static_cast<tparavarsym*>(parameters->item_at(i));
    if (para->var_options.contains(vo_has_explicit_paraloc)) continue;
    if (cpupara_side_location(para, side).first_part != nullptr) continue;
    if (cpupara_is_nested_frame_pointer(def, para)) {
      frame_pointer = para;
      continue;
    }
    create_stack_location(def, side, para, stack_size, true);
  }
  // Comes after the others for the highest offset, as in create_stack_locations.
  if (frame_pointer != nullptr) create_stack_location(def, side, frame_pointer, stack_size, true);
}

std::int64_t tcpuparamanager::compute_parameter_locations(tabstractprocdef* def, tcallercallee side) {
  std::int64_t stack_size = 0;
  if (def->calling_convention == pocall_internproc || def->calling_convention == pocall_register)
    create_register_locations(def, side, stack_size, def->parameters);
  else
    create_stack_locations(def, side, def->parameters, stack_size);
  // Called for its effect; the value it returns is not used. The result is settled with the
  // parameters, for the same side.
  cached_result_location(def, side);
  return stack_size;
}

void tcpuparamanager::compute_result_location(tabstractprocdef* def, tcallercallee side, tdef* explicit_def,
                                              TCGPara& location) {
  // An explicit type takes the place of the declared result type for this computation.
  tdef* result = explicit_def != nullptr ? explicit_def : def->result_def;
  switch (target_system.system) {
    case system_i386_OS2:
    case system_i386_freebsd:
    case system_i386_openbsd:
    case system_i386_EMX:
    case system_i386_darwin:
    case system_i386_iphonesim:
      if (result != nullptr) {
        // On these systems a record that just wraps a single or double is returned like the bare
        // number, in NR_ST through the floatdef case below.
        if (tdef* field = cpupara_single_float_field(result)) result = field;
      }
      break;
    default:
      break;
  }
  TCgSize size;
  const bool replaced = result != (explicit_def != nullptr ? explicit_def : def->result_def);
  // The type is passed as explicit when the caller gave one or when the field has replaced the
  // record; otherwise a null goes through and the declared result type applies.
  const bool settled = prepare_result_location(def, replaced ? result : explicit_def, size, location);
  // Depends on the caller's argument, so the replacement of a record by its field does not mark
  // the location as temporary. It is set before the early return so that settled locations carry
  // it too.
  location.temporary = explicit_def != nullptr;
  // True means the location is already complete, and appending a register part would spoil it.
  if (settled) return;
  // The callee widens a small result to a full register; the caller's side keeps the declared
  // size.
  if (cpupara_is_darwin() && side == calleeside && location.byte_size >= 1 && location.byte_size <= 3) {
    size = OS_S32;
    location.size = OS_S32;
    location.byte_size = 4;
  }
  tdef* type = location.def;
  if (type->def_kind == floatdef) {
    cpupara_append_register_part(location, LOC_FPUREGISTER, size, type, NR_ST);
    return;
  }
  // The low half comes first, in eax, and the high half in edx.
  if (size == OS_64 || size == OS_S64) {
    tdef* half = integer_type_for_ordtype(u32bit);
    cpupara_append_register_part(location, LOC_REGISTER, OS_32, half, NR_EAX);
    cpupara_append_register_part(location, LOC_REGISTER, OS_32, half, NR_EDX);
    return;
  }
  // Other results use super-register 0 in the form that fits the size: al for a byte, ax for a
  // word, eax for 32 bits.
  cpupara_append_register_part(location, LOC_REGISTER, size, type,
                               make_register(R_INTREGISTER, 0, subregister_for_tcgsize(R_INTREGISTER, size)));
}

std::int64_t tcpuparamanager::compute_varargs_locations(tabstractprocdef* def, tvarargsparalist* arguments) {
  std::int64_t stack_size = 0;
  // The declared parameters come first and the variable ones continue from the same stack_size. If
  // the declared ones take 8 bytes, the first extra argument is at offset 8 from esp. Register
  // placement plays no part here, whatever the convention.
  create_stack_locations(def, callerside, def->parameters, stack_size);
  create_stack_locations(def, callerside, arguments, stack_size);
  return stack_size;
}

void tcpuparamanager::build_parameter_location(TAsmList* list, tproccalloption calloption, tparavarsym* para,
                                               bool direct_to_stack, TCGPara& location) {
  // Without a fixed outgoing area the flag is forced to true, so the caller's choice matters just
  // on systems that have one.
  tparamanager::build_parameter_location(list, calloption, para, direct_to_stack || !has_fixed_outgoing_area(),
                                         location);
}

void cpupara_initialisation() {
  // The previous manager is released before the new one is stored, so calling this again does not
  // leave two, but a pointer kept to the old one becomes invalid.
  free_object(paramanager);
  paramanager = create<tcpuparamanager>();
}

void tcpuparamanager::reserve_parameter_registers(TAsmList* list, const TCGPara& location) {
  // Parts in x87 registers are passed over; the other kinds of part, memory included, go on to
  // reserve_parameter_part.
  for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next)
    if (part->loc != LOC_FPUREGISTER && part->loc != LOC_CFPUREGISTER) reserve_parameter_part(list, *part);
}

}  // namespace qxc
