// The AArch64 parameter manager: integer values in x0 to x7, floating-point
// values and homogeneous float aggregates in v0 to v7, the rest on the
// stack in 8-byte slots (exact sizes for Darwin/iOS non-variadic values),
// results in x0/v0 or through x8.
#include "cpu/aarch64/cpupara.h"

#include "codegen/parabase.h"
#include "cpu/aarch64/cpubase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Preserved by a routine, in saving order.
constexpr TSuperRegister cpupara_saved_integer_registers[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
constexpr TSuperRegister cpupara_saved_vector_registers[] = {8, 9, 10, 11, 12, 13, 14, 15};

// The integer and vector registers through which arguments pass.
constexpr std::uint16_t cpupara_argument_registers = 8;

bool cpupara_is_darwin_abi() { return target_system.abi == abi_aarch64_darwin; }
bool cpupara_is_big_endian() { return target_system.endian == endian_big; }

// The conventions under which a routine may take a variable argument list.
bool cpupara_allows_varargs(tproccalloption calloption) {
  switch (calloption) {
    case pocall_cdecl:
    case pocall_cppdecl:
    case pocall_mwpascal:
    case pocall_sysv_abi_cdecl:
    case pocall_ms_abi_cdecl:
      return true;
    default:
      return false;
  }
}

// Counts the float values of a record or array into `count`; false when the
// type holds anything else or floats of two kinds.
bool cpupara_count_float_elements(tdef* def, tdef*& element, std::int64_t& count) {
  switch (def->def_kind) {
    case floatdef:
      if (element == nullptr)
        element = def;
      else if (static_cast<tfloatdef*>(element)->float_kind != static_cast<tfloatdef*>(def)->float_kind)
        return false;
      ++count;
      return true;
    case recorddef: {
      TSymtable* table = static_cast<tabstractrecorddef*>(def)->member_table;
      if (table == nullptr || table->symbols == nullptr) return true;
      for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
        auto* sym = static_cast<TObject*>(table->symbols->item_at(i));
        if (!sym->is_a(tfieldvarsym::static_class())) continue;
        if (!cpupara_count_float_elements(static_cast<tfieldvarsym*>(sym)->var_def, element, count)) return false;
      }
      return true;
    }
    case arraydef: {
      if (is_special_array_type(def)) return false;
      auto* array = static_cast<tarraydef*>(def);
      if (array->element_def == nullptr || array->element_def->byte_size() == 0) return true;
      std::int64_t per_element = 0;
      if (!cpupara_count_float_elements(array->element_def, element, per_element)) return false;
      count += static_cast<std::int64_t>(array->number_of_elements()) * per_element;
      return count <= 4;
    }
    default:
      return false;
  }
}

// The homogeneous float aggregate notion for the records and arrays whose
// parts it decides; plain float types are no aggregate here.
bool cpupara_aggregate_element(tdef* def, tdef*& element) {
  element = nullptr;
  if (def->def_kind != recorddef && def->def_kind != arraydef) return false;
  return is_homogeneous_float_aggregate(def, element);
}

// A static array whose high bound lies below its low bound: no bytes.
bool cpupara_is_empty_array(tdef* def) {
  if (def->def_kind != arraydef || is_special_array_type(def)) return false;
  auto* array = static_cast<tarraydef*>(def);
  return array->high_range < array->low_range;
}

// The bytes of a value of the type; 0 for an empty array.
std::int64_t cpupara_value_bytes(tdef* def) { return cpupara_is_empty_array(def) ? 0 : def->byte_size(); }

bool cpupara_is_structured(tdef* def) {
  switch (def->def_kind) {
    case arraydef:
    case recorddef:
    case objectdef:
    case setdef:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool is_homogeneous_float_aggregate(tdef* def, tdef*& element) {
  element = nullptr;
  std::int64_t count = 0;
  if (!cpupara_count_float_elements(def, element, count)) {
    element = nullptr;
    return false;
  }
  if (count < 1 || count > 4 || element == nullptr || def->byte_size() != element->byte_size() * count) {
    element = nullptr;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Questions about conventions

bool tcpuparamanager::parameter_used_in_place(tparavarsym* para, tproccalloption /*calloption*/) {
  const TCGParaLocation* part = para->callee_loc->first_part;
  return part != nullptr && part->loc == LOC_REFERENCE && part->next == nullptr;
}

bool tcpuparamanager::returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine) {
  if (def == nullptr) return false;
  bool answer;
  if (hidden_result_special_cases(def, routine, answer)) return answer;
  return passes_by_address(vs_value, def, routine->calling_convention);
}

bool tcpuparamanager::passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) {
  if (varspez == vs_var || varspez == vs_out || varspez == vs_constref) return true;
  // An untyped value is passed as its address.
  if (def == nullptr) return true;
  tdef* element = nullptr;
  switch (def->def_kind) {
    case arraydef: {
      if (is_open_array_type(def) || is_array_of_const_type(def) || is_array_constructor_type(def)) return true;
      // An empty array (high bound below low bound) holds nothing to point at.
      if (cpupara_is_empty_array(def)) return false;
      if (c_like_conventions.contains(calloption) && !is_dynamic_array_type(def)) return true;
      if (varspez == vs_const) return true;
      return !is_homogeneous_float_aggregate(def, element) && def->byte_size() > 16;
    }
    case recorddef:
      if (varspez == vs_const && calloption == pocall_mwpascal) return true;
      return !is_homogeneous_float_aggregate(def, element) && def->byte_size() > 16;
    case stringdef: {
      const tstringtype kind = static_cast<tstringdef*>(def)->string_kind;
      return kind == st_shortstring || kind == st_longstring;
    }
    case objectdef:
      return is_old_object_type(def);
    case formaldef:
    case variantdef:
      return true;
    case setdef:
      return def->byte_size() > 16;
    default:
      return false;
  }
}

tcpuregisterset tcpuparamanager::volatile_integer_registers(tproccalloption /*calloption*/) {
  tcpuregisterset set;
  for (std::uint8_t r = 0; r <= 18; ++r) set.include(r);
  set.include(30);
  return set;
}

tcpuregisterset tcpuparamanager::volatile_fpu_registers(tproccalloption /*calloption*/) { return {}; }

tcpuregisterset tcpuparamanager::volatile_mm_registers(tproccalloption /*calloption*/) {
  tcpuregisterset set;
  for (std::uint8_t r = 0; r <= 7; ++r) set.include(r);
  for (std::uint8_t r = 16; r <= 31; ++r) set.include(r);
  return set;
}

std::span<const TSuperRegister> tcpuparamanager::callee_saved_integer_registers(tproccalloption /*calloption*/) {
  return cpupara_saved_integer_registers;
}

std::span<const TSuperRegister> tcpuparamanager::callee_saved_mm_registers(tproccalloption /*calloption*/) {
  return cpupara_saved_vector_registers;
}

// ---------------------------------------------------------------------------
// Locations

void tcpuparamanager::reset_parameter_counters() {
  next_int_register = 0;
  next_mm_register = 0;
  stack_offset = 0;
}

TCGLoc tcpuparamanager::parameter_location_kind(tdef* def) {
  tdef* element = nullptr;
  switch (def->def_kind) {
    case orddef:
    case enumdef:
    case pointerdef:
    case formaldef:
    case classrefdef:
    case objectdef:
    case procvardef:
    case filedef:
    case setdef:
    case variantdef:
    case errordef:
      return LOC_REGISTER;
    case floatdef:
      return LOC_MMREGISTER;
    case recorddef:
    case arraydef:
      return is_homogeneous_float_aggregate(def, element) ? LOC_MMREGISTER : LOC_REGISTER;
    case stringdef: {
      const tstringtype kind = static_cast<tstringdef*>(def)->string_kind;
      return kind == st_shortstring || kind == st_longstring ? LOC_REFERENCE : LOC_REGISTER;
    }
    default:
      report_internal_error(2002071001);
  }
}

namespace {

// A part of a value in the next integer register; the bytes it takes.  The
// side that receives a small ordinal sees it widened: on Darwin/iOS the
// caller widens it to 32 bits; elsewhere the upper bits of a register are
// unspecified, so the callee takes the whole register and zero-extends from
// it.
std::int64_t cpupara_place_in_register(TCGParaLocation& part, TCgSize part_size, tdef* part_def, tdef* type,
                                       bool ordinal, tcallercallee side, std::uint16_t& next_int_register) {
  if (ordinal) {
    const std::int32_t bytes = tcgsize_byte_size[part_size];
    if (cpupara_is_darwin_abi()) {
      if (side == callerside && bytes < 4) {
        part_size = OS_32;
        part_def = integer_type_for_ordtype(u32bit);
      }
    } else if (side == calleeside && bytes < 8) {
      part_size = OS_64;
      part_def = integer_type_for_ordtype(u64bit);
    }
  }
  const std::int32_t bytes = tcgsize_byte_size[part_size];
  part.loc = LOC_REGISTER;
  part.size = part_size;
  part.def = part_def;
  part.register_ = make_register(R_INTREGISTER, static_cast<TSuperRegister>(next_int_register),
                                 subregister_for_tcgsize(R_INTREGISTER, part_size));
  if (cpupara_is_big_endian() && cpupara_is_structured(type) && bytes < 8)
    part.shiftval = static_cast<std::int8_t>(-(8 - bytes) * 8);
  ++next_int_register;
  return bytes;
}

// A single or double part in the next vector register; the bytes it takes.
std::int64_t cpupara_place_in_vector_register(TCGParaLocation& part, TCgSize part_size, tdef* part_def,
                                              std::uint16_t& next_mm_register) {
  TSubRegister sub = R_SUBNONE;
  if (part_size == OS_F32)
    sub = R_SUBMMS;
  else if (part_size == OS_F64)
    sub = R_SUBMMD;
  else
    report_internal_error(2009112701);
  part.loc = LOC_MMREGISTER;
  part.size = part_size;
  part.def = part_def;
  part.register_ = make_register(R_MMREGISTER, static_cast<TSuperRegister>(next_mm_register), sub);
  ++next_mm_register;
  return tcgsize_byte_size[part_size];
}

// The rest of a value (length bytes of type part_def) in the next stack
// slot: 8-byte slots, on Darwin/iOS the value's own alignment and, outside
// variadic calls, its own size; the callee finds it above the saved x29/x30
// pair.
void cpupara_place_on_stack(TCGParaLocation& part, TCgSize size, tdef* part_def, std::int64_t length,
                            tcallercallee side, bool variadic, std::int64_t& stack_offset) {
  const bool darwin = cpupara_is_darwin_abi();
  part.loc = LOC_REFERENCE;
  part.size = size;
  part.def = part_def;
  if (darwin) {
    const std::int64_t alignment = part.def->natural_alignment();
    if (alignment > 1) stack_offset = align_up_int64(stack_offset, alignment);
  }
  const std::int64_t slot = darwin && !variadic ? length : align_up_int64(length, 8);
  const std::int64_t offset = stack_offset + (cpupara_is_big_endian() ? slot - length : 0);
  if (side == callerside) {
    part.reference.base = NR_SP;
    part.reference.offset = offset;
  } else {
    part.reference.base = NR_X29;
    part.reference.offset = offset + 16;
  }
  stack_offset += slot;
}

}  // namespace

void tcpuparamanager::compute_location_for_type(TCGPara& location, tabstractprocdef* def, tvarspez varspez,
                                                tcallercallee side, tdef* def_of_value, bool variadic,
                                                bool stack_only) {
  location.clear_parts();
  tdef* type = def_of_value;
  const tproccalloption calloption = def->calling_convention;
  if (c_like_conventions.contains(calloption) && is_array_of_const_type(type)) {
    // The elements are passed by the caller's own code; the part only holds the place.
    location.def = type;
    TCGParaLocation* part = location.append_part();
    part->loc = LOC_REGISTER;
    part->size = OS_64;
    part->def = type;
    part->register_ = NR_X0;
    return;
  }

  TCGLoc kind;
  TCgSize size;
  std::int64_t length;
  if (passes_by_address(varspez, type, calloption)) {
    type = tpointerdef::shared_pointer_keep_unregistered(type);
    kind = LOC_REGISTER;
    size = OS_64;
    length = 8;
  } else {
    const bool special = is_special_array_type(type);
    length = special ? tcgsize_byte_size[tcgsize_of_type(type)] : cpupara_value_bytes(type);
    kind = parameter_location_kind(type);
    // A set of a packed layout may have any size up to 32 bytes: one that
    // fits registers is passed in them whole, as a record is.
    const bool structured = (type->def_kind == arraydef && !special) || type->def_kind == recorddef ||
                            type->def_kind == objectdef || type->def_kind == setdef;
    if (structured && (varspez == vs_value || varspez == vs_const)) {
      size = length == 16 ? OS_128 : length > 8 ? OS_NO : integer_tcgsize(length);
    } else {
      size = tcgsize_of_type(type);
      if (size == OS_NO) {
        size = OS_64;
        length = 8;
        type = void_pointer_type;
      }
    }
  }

  tdef* element = nullptr;
  const bool aggregate = cpupara_aggregate_element(type, element);
  const std::int64_t element_bytes = aggregate ? element->byte_size() : 0;

  location.size = size;
  location.alignment = 8;
  location.byte_size = length;
  location.def = type;
  if (cpupara_value_bytes(type) == 0 && !is_special_array_type(type)) {
    TCGParaLocation* part = location.append_part();
    part->loc = LOC_VOID;
    part->size = OS_NO;
    part->def = type;
    return;
  }

  // A value never straddles registers and stack; once a register file is
  // exhausted no later parameter uses it.
  if (kind == LOC_REGISTER) {
    if (stack_only) {
      kind = LOC_REFERENCE;
    } else if ((length - 1) / 8 + next_int_register > cpupara_argument_registers - 1) {
      next_int_register = cpupara_argument_registers;
      kind = LOC_REFERENCE;
    }
  } else if (kind == LOC_MMREGISTER) {
    if ((aggregate && (length - 1) / element_bytes + next_mm_register > cpupara_argument_registers - 1) ||
        (length - 1) / 8 + next_mm_register > cpupara_argument_registers - 1) {
      next_mm_register = cpupara_argument_registers;
      kind = LOC_REFERENCE;
    }
  }

  const bool ordinal = is_ordinal_type(type);
  const std::int64_t total = length;
  while (length > 0) {
    TCGParaLocation* part = location.append_part();
    TCgSize part_size;
    tdef* part_def;
    if (aggregate) {
      part_size = tcgsize_of_type(element);
      part_def = element;
    } else if (kind == LOC_REGISTER && !ordinal) {
      part_size = integer_tcgsize(length);
      part_def = type_for_location_size(type, length, length == total);
    } else {
      part_size = size;
      part_def = type;
    }
    if (part_size == OS_NO || part_size == OS_128 || part_size == OS_S128) {
      const bool wide = length > 4;
      part_size = wide ? OS_64 : OS_32;
      part_def = integer_type_for_ordtype(wide ? u64bit : u32bit);
    }
    switch (kind) {
      case LOC_REGISTER:
        length -= cpupara_place_in_register(*part, part_size, part_def, type, ordinal, side, next_int_register);
        break;
      case LOC_MMREGISTER:
        length -= cpupara_place_in_vector_register(*part, part_size, part_def, next_mm_register);
        break;
      case LOC_REFERENCE:
        cpupara_place_on_stack(*part, size, aggregate ? tarraydef::shared_array_keep_unregistered(
                                                            element, length / element_bytes)
                                                      : type,
                               length, side, variadic, stack_offset);
        length = 0;
        break;
      default:
        report_internal_error(2002071002);
    }
  }
}

void tcpuparamanager::compute_parameter_list_locations(tabstractprocdef* def, tcallercallee side,
                                                       tparalist* parameters, bool variadic) {
  if (parameters == nullptr) return;
  for (std::int32_t i = 0; i < parameters->item_count(); ++i) {
    auto* para = static_cast<tparavarsym*>(parameters->item_at(i));
    TCGPara& location = side == callerside ? *para->caller_loc : *para->callee_loc;
    if (para->var_options.contains(vo_is_funcret) && !para->var_def->needs_managed_init()) {
      // The result's address travels in x8, outside the argument registers.
      location.clear_parts();
      location.size = OS_64;
      location.alignment = static_cast<std::int8_t>(void_pointer_type != nullptr
                                                        ? void_pointer_type->natural_alignment()
                                                        : build_pointer_size);
      location.byte_size = void_pointer_type != nullptr ? void_pointer_type->byte_size() : build_pointer_size;
      location.def = tpointerdef::shared_pointer_keep_unregistered(para->var_def);
      TCGParaLocation* part = location.append_part();
      part->loc = LOC_REGISTER;
      part->size = OS_64;
      part->def = location.def;
      part->register_ = NR_X8;
      continue;
    }
    const bool stack_only =
        para->var_options.contains(vo_is_parentfp) && def->routine_options.contains(po_delphi_nested_cc);
    compute_location_for_type(location, def, para->var_spez, side, para->var_def, variadic, stack_only);
  }
}

std::int64_t tcpuparamanager::compute_parameter_locations(tabstractprocdef* def, tcallercallee side) {
  reset_parameter_counters();
  compute_parameter_list_locations(def, side, def->parameters, false);
  const std::int64_t area = stack_offset;
  cached_result_location(def, side);
  return area;
}

void tcpuparamanager::compute_result_location(tabstractprocdef* def, tcallercallee side, tdef* explicit_def,
                                              TCGPara& location) {
  TCgSize size;
  if (prepare_result_location(def, explicit_def, size, location)) return;
  reset_parameter_counters();
  // The receiving side of a result is the other side of the call.
  const tcallercallee receiving = side == callerside ? calleeside : callerside;
  compute_location_for_type(location, def, vs_value, receiving, location.def, false, false);
  const TCGLoc kind = location.first_part->loc;
  if (kind != LOC_VOID && kind != LOC_REGISTER && kind != LOC_MMREGISTER) report_internal_error(2014113001);
}

std::int64_t tcpuparamanager::compute_varargs_locations(tabstractprocdef* def, tvarargsparalist* arguments) {
  reset_parameter_counters();
  compute_parameter_list_locations(def, callerside, def->parameters, false);
  if (!cpupara_allows_varargs(def->calling_convention)) report_internal_error(200410231);
  // Darwin/iOS passes every variadic argument on the stack.
  if (cpupara_is_darwin_abi()) {
    next_int_register = cpupara_argument_registers;
    next_mm_register = cpupara_argument_registers;
  }
  compute_parameter_list_locations(def, callerside, arguments, true);
  return stack_offset;
}

tparamanager* create_parameter_manager() { return create<tcpuparamanager>(); }

void cpupara_initialisation() {
  free_object(paramanager);
  paramanager = create_parameter_manager();
}

}  // namespace qxc
