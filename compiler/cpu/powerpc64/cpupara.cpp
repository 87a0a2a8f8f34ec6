// The PowerPC64 parameter manager and its installation.
#include "cpu/powerpc64/cpupara.h"

#include "codegen/aasmdata.h"
#include "codegen/parabase.h"
#include "codegen/procinfo.h"
#include "cpu/powerpc64/cpubase.h"
#include "cpu/powerpc64/cpupi.h"
#include "cpu/powerpc64/symcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc::powerpc64 {

namespace {

// The last registers that carry parameters, r10 and f13. The counters hold the next free register,
// so a counter above its limit means that the class is used up.
constexpr std::uint16_t cpupara_last_int_register = 10;
constexpr std::uint16_t cpupara_last_fpu_register = 13;

// r1 and r13 are in neither this list nor the volatile set, so neither list offers them on any
// target.
constexpr TSuperRegister cpupara_saved_integer_registers[] = {14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                              23, 24, 25, 26, 27, 28, 29, 30, 31};

bool cpupara_abi(tabi abi) { return target_system.abi == abi; }
bool cpupara_big_endian() { return target_system.endian == endian_big; }

// The operand size of a value of `length` bytes kept as integer data.
TCgSize cpupara_integer_size(std::int64_t length) {
  switch (length) {
    case 1: return OS_8;
    case 2: return OS_16;
    case 4: return OS_32;
    case 8: return OS_64;
    case 16: return OS_128;
    // Lengths such as 3, 5 or 12 have no single integer size. OS_NO tells compute_location_of_type
    // to choose a size for each register by what remains.
    default: return OS_NO;
  }
}

// The float type a record or plain array consists of, for the ELFv2 rules.
bool cpupara_float_aggregate(tdef* def, tdef*& element) {
  // Cleared first, so a type that is neither a record nor a plain array leaves no element behind.
  element = nullptr;
  if (def->def_kind == recorddef) return record_has_homogeneous_floats(static_cast<trecorddef*>(def), element);
  if (def->def_kind == arraydef && !is_special_array_type(def)) return find_homogeneous_float_type(def, element);
  return false;
}

TRegister cpupara_int_register(std::uint16_t n) { return make_register(R_INTREGISTER, n, R_SUBNONE); }
TRegister cpupara_fpu_register(std::uint16_t n) { return make_register(R_FPUREGISTER, n, R_SUBNONE); }

}  // namespace

tcpuparamanager::tcounters tcpuparamanager::initial_register_counters() {
  tcounters counters;
  // Offsets count from the stack pointer with the linkage area included, so the totals returned by
  // the methods below include it too.
  counters.stack_offset = linkage_area_size();
  return counters;
}

// ---------------------------------------------------------------------------
// Questions about conventions.

bool tcpuparamanager::passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) {
  if (varspez == vs_var || varspez == vs_out || varspez == vs_constref) return true;
  if (def == nullptr) return true;
  switch (def->def_kind) {
    case formaldef:
    case variantdef: return true;
    case recorddef:
    case procvardef:
      // Records and procedure variables go by address only as const parameters: when larger than 8
      // bytes under a convention that is not C-like, or at any size under pocall_mwpascal. As
      // plain values they are copied into registers or the stack.
      return varspez == vs_const &&
             ((!c_like_conventions.contains(calloption) && def->byte_size() > 8) || calloption == pocall_mwpascal);
    case arraydef: {
      auto* array = static_cast<tarraydef*>(def);
      // A declared range with at least one element is enough for an address. An array whose high
      // bound lies below its low bound goes by value unless it is one of the three special forms
      // named here.
      return array->high_range >= array->low_range || is_open_array_type(def) || is_array_of_const_type(def) ||
             is_array_constructor_type(def);
    }
    case objectdef: return static_cast<tobjectdef*>(def)->object_kind == odt_object;
    case stringdef: {
      const tstringtype kind = static_cast<tstringdef*>(def)->string_kind;
      return kind == st_shortstring || kind == st_longstring;
    }
    case setdef: return !is_small_set_type(def);
    default: return false;
  }
}

bool tcpuparamanager::returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine) {
  // No result has to be answered here, because passes_by_address says true for a null type and the
  // code below reads the type.
  if (def == nullptr) return false;
  bool answer = false;
  if (hidden_result_special_cases(def, routine, answer)) return answer;
  // Asked as a plain value, for which passes_by_address always says false for records and
  // procedure variables. Each ABI below therefore has to decide about those itself.
  const bool by_address = passes_by_address(vs_value, def, routine->calling_convention);
  switch (target_system.abi) {
    case abi_powerpc_sysv:
    case abi_powerpc_aix:
      if (def->def_kind == recorddef) return true;
      if (def->def_kind == procvardef) return def->byte_size() > 8;
      return by_address;
    case abi_powerpc_darwin:
      if (def->def_kind == recorddef) return def->byte_size() > 64;
      return by_address;
    case abi_powerpc_elfv2: {
      if (by_address) return true;
      if (def->def_kind != recorddef && def->def_kind != arraydef) return false;
      tdef* element = nullptr;
      // A homogeneous float aggregate comes back in registers up to eight elements, so eight
      // doubles (64 bytes) still fit while nine do not. Everything else is limited to two
      // doublewords, 16 bytes.
      if (cpupara_float_aggregate(def, element)) return def->byte_size() > 8 * element->byte_size();
      return def->byte_size() > 16;
    }
    default: return by_address;
  }
}

tcpuregisterset tcpuparamanager::volatile_integer_registers(tproccalloption) {
  tcpuregisterset set;
  set.include(0);
  for (std::uint8_t n = 3; n <= 12; ++n) set.include(n);
  // Elsewhere r2 holds the TOC pointer and must not be offered as a scratch register.
  if (target_system.system == system_powerpc64_darwin) set.include(2);
  return set;
}

tcpuregisterset tcpuparamanager::volatile_fpu_registers(tproccalloption) {
  tcpuregisterset set;
  for (std::uint8_t n = 0; n <= 13; ++n) set.include(n);
  return set;
}

std::span<const TSuperRegister> tcpuparamanager::callee_saved_integer_registers(tproccalloption) {
  return cpupara_saved_integer_registers;
}

// Explicit parameter locations are not supported on this processor; compute_locations_of_list
// likewise stops on a parameter that carries one.
bool tcpuparamanager::set_register_parameter_location(tparavarsym*, const shortstring&) {
  report_internal_error(200404182);
}

// ---------------------------------------------------------------------------
// Locations.

TCGLoc tcpuparamanager::location_kind_of_type(tdef* def) {
  // Short strings, large sets, variants and odt_object objects are LOC_REFERENCE here, but
  // compute_location_of_type has already turned those into pointers before it asks.
  switch (def->def_kind) {
    case floatdef: return LOC_FPUREGISTER;
    case arraydef: return is_dynamic_array_type(def) ? LOC_REGISTER : LOC_REFERENCE;
    case stringdef: {
      const tstringtype kind = static_cast<tstringdef*>(def)->string_kind;
      return kind == st_shortstring || kind == st_longstring ? LOC_REFERENCE : LOC_REGISTER;
    }
    case objectdef: return static_cast<tobjectdef*>(def)->object_kind == odt_object ? LOC_REFERENCE : LOC_REGISTER;
    case setdef: return is_small_set_type(def) ? LOC_REGISTER : LOC_REFERENCE;
    case variantdef: return LOC_REFERENCE;
    case recorddef:
    case pointerdef:
    case orddef:
    case enumdef:
    case errordef:
    case filedef:
    case formaldef:
    case procvardef:
    case classrefdef: return LOC_REGISTER;
    default: report_internal_error(2002071001);
  }
}

// Works in two stages. First it settles the type, register class, size and length of the value;
// then it cuts the length into parts, taking registers while they last and putting the rest in one
// stack part. The counters are shared by the whole parameter list and advance with each value, so
// the calls must follow parameter order.
void tcpuparamanager::compute_location_of_type(TCGPara& location, tvarspez varspez, tdef* def, tcounters& counters,
                                               bool variadic, bool force_to_memory, tcallercallee side,
                                               tabstractprocdef* routine) {
  location.clear_parts();
  tdef* paradef = def;
  TCGLoc kind;
  TCgSize size;
  std::int64_t length;
  tdef* element = nullptr;  // the base type of a homogeneous float aggregate
  bool tail_padding = false;
  std::int8_t shift = 0;
  const tproccalloption calloption = routine != nullptr ? routine->calling_convention : pocall_none;
  if (passes_by_address(varspez, def, calloption)) {
    // From here on the value is an 8-byte pointer, whatever the size of the type it points to.
    paradef = tpointerdef::shared_pointer_keep_unregistered(def);
    kind = LOC_REGISTER;
    size = OS_64;
    length = 8;
  } else {
    // The size of a special array's own value comes from its operand size, not from the byte size
    // of the type.
    length = is_special_array_type(def) ? tcgsize_byte_size[tcgsize_of_type(def)] : def->byte_size();
    tdef* single = nullptr;
    // On ELFv2 up to eight floats of one type travel one per register: three singles are 12 bytes
    // against a limit of 32. A longer aggregate fails the test and is passed as integer data.
    if (cpupara_abi(abi_powerpc_elfv2) && cpupara_float_aggregate(def, element) && element->def_kind == floatdef &&
        length <= 8 * element->byte_size()) {
      kind = LOC_FPUREGISTER;
      size = tcgsize_of_type(def);
    } else if ((cpupara_abi(abi_powerpc_sysv) || cpupara_abi(abi_powerpc_aix)) && def->def_kind == recorddef &&
               static_cast<trecorddef*>(def)->member_table->single_field_type(single) && single->def_kind == floatdef) {
      // The failed test above may have set element, and the part loop treats a non-null element as
      // a float aggregate. This branch and the two after it therefore clear it.
      element = nullptr;
      paradef = single;
      kind = LOC_FPUREGISTER;
      size = tcgsize_of_type(single);
    } else if (def->def_kind == recorddef || (def->def_kind == arraydef && !is_special_array_type(def))) {
      element = nullptr;
      kind = LOC_REGISTER;
      size = cpupara_integer_size(length);
      // Big-endian targets must say where a value that does not fill its register sits. Under AIX
      // and ELFv2 rules, and for the longer values of the other two, the last partial doubleword
      // is padded at its tail. A short odd-sized value instead gets a positive shift: 3 bytes
      // under SysV give (8 - 3) * 8 = 40.
      if (cpupara_big_endian()) {
        if (cpupara_abi(abi_powerpc_aix) || cpupara_abi(abi_powerpc_elfv2) ||
            (cpupara_abi(abi_powerpc_sysv) && length > 8) ||
            (cpupara_abi(abi_powerpc_darwin) && length != 1 && length != 2 && length != 4))
          tail_padding = true;
        else if (length == 3 || length == 5 || length == 6 || length == 7)
          shift = static_cast<std::int8_t>((8 - length) * 8);
      }
    } else {
      element = nullptr;
      kind = location_kind_of_type(def);
      size = tcgsize_of_type(def);
      // A type without an operand size is treated as one doubleword.
      if (size == OS_NO) {
        size = OS_64;
        length = 8;
      }
    }
  }
  // A float among the variadic arguments moves to the integer registers, so its size becomes the
  // integer size of the same width for a double.
  if (variadic && paradef->def_kind == floatdef) {
    kind = LOC_REGISTER;
    size = static_cast<tfloatdef*>(paradef)->float_kind == s64real ? OS_64 : OS_32;
  }
  bool bare_length = false;
  // With the float registers used up, a single takes the second half of its big-endian doubleword.
  // The offset moves 4 bytes ahead here and, as bare_length prevents rounding, 4 more after the
  // value, which makes 8 in total.
  if (cpupara_big_endian() && paradef->def_kind == floatdef && static_cast<tfloatdef*>(paradef)->float_kind == s32real &&
      counters.next_fpu > cpupara_last_fpu_register) {
    counters.stack_offset += 4;
    bare_length = true;
  }
  // On Darwin the caller widens a short ordinal to a signed 64-bit value. The callee keeps the
  // declared type and, when the value is in memory, skips to its low-order bytes: for 2 bytes the
  // offset moves 6 ahead and then 2 past the value. A callee that still has an integer register
  // needs no adjustment.
  if (cpupara_abi(abi_powerpc_darwin) && (paradef->def_kind == orddef || paradef->def_kind == enumdef) &&
      length < 8 && (side == callerside || force_to_memory || counters.next_int > cpupara_last_int_register)) {
    if (side == callerside) {
      paradef = integer_type_for_ordtype(s64bit);
      length = 8;
      size = OS_S64;
    } else {
      counters.stack_offset += 8 - length;
      bare_length = true;
    }
  }
  location.alignment = 8;
  location.size = size;
  location.byte_size = length;
  location.def = paradef;
  // Only an empty record may have no bytes. It gets a void part and leaves the counters alone, so
  // the next parameter takes the register it would have had anyway.
  if (length == 0) {
    if (def->def_kind != recorddef) report_internal_error(2005011310);
    TCGParaLocation* part = location.append_part();
    part->loc = LOC_VOID;
    part->size = OS_NO;
    part->def = paradef;
    return;
  }
  // A float aggregate takes its doublewords of the save area and their
  // integer registers whatever its floats used: three singles leave the
  // next integer value in the third register after them, not the second.
  const tcounters aggregate_start = counters;
  // The parts of a float aggregate are single elements, while other values start from the size of
  // the whole.
  tdef* part_def = element != nullptr ? element : paradef;
  TCgSize part_size = element != nullptr ? tcgsize_of_type(element) : size;
  bool first = true;
  std::int64_t remaining = length;
  // Each pass adds one part. The remainder can drop below zero when the last register is wider
  // than the data left, so the test has to be "greater than" and not "unequal".
  while (remaining > 0) {
    TCGParaLocation* part = location.append_part();
    if (element != nullptr && tcgsize_byte_size[part_size] == 4 && counters.next_fpu == cpupara_last_fpu_register &&
        remaining > 4 && counters.next_int <= cpupara_last_int_register) {
      // The singles beyond f13 go on in integer registers.  With the integer
      // registers used up, f13 takes its single and the rest stays in the
      // save area at its own place, where callers of the standard put it.
      kind = LOC_REGISTER;
      part_size = OS_64;
      part_def = integer_type_for_ordtype(u64bit);
    }
    // force_to_memory blocks only this branch; an integer value then falls through to the stack
    // part even while registers are free.
    if (kind == LOC_REGISTER && counters.next_int <= cpupara_last_int_register && !force_to_memory) {
      TCgSize this_size = part_size;
      tdef* this_def = part_def;
      // Recomputed for each register because the remainder shrinks: a 16-byte record is OS_128 on
      // the first pass, which is split below into an OS_64, and OS_64 on the second.
      if (this_size != OS_NO && paradef->def_kind != orddef && element == nullptr) {
        this_size = cpupara_integer_size(remaining);
        this_def = type_for_location_size(paradef, remaining, first);
      }
      std::int8_t this_shift = shift;
      // The last piece of a padded value still fills a whole register, with a negative shift for
      // the unused bytes. A 12-byte record under AIX takes a full doubleword first, then 4 bytes
      // with shift -(8 - 4) * 8 = -32.
      if (tail_padding && remaining < 8) {
        this_size = OS_64;
        this_def = integer_type_for_ordtype(u64bit);
        this_shift = static_cast<std::int8_t>(-(8 - remaining) * 8);
      } else if (this_size == OS_NO || this_size == OS_128 || this_size == OS_S128) {
        // A shift is computed against 8 bytes, so a shifted value needs the 64-bit size even when
        // it has only 3 bytes.
        const bool wide = remaining > 4 || this_shift != 0;
        this_size = wide ? OS_64 : OS_32;
        this_def = integer_type_for_ordtype(wide ? u64bit : u32bit);
      }
      part->loc = LOC_REGISTER;
      part->size = this_size;
      part->def = this_def;
      part->shiftval = this_shift;
      part->register_ = cpupara_int_register(counters.next_int++);
      remaining -= tcgsize_byte_size[this_size];
      // Each register also has a doubleword in the save area, so the offset advances although
      // nothing is placed on the stack. This keeps later stack parts at their right place.
      counters.stack_offset += 8;
    } else if (kind == LOC_FPUREGISTER && counters.next_fpu <= cpupara_last_fpu_register) {
      const std::uint16_t used = counters.next_fpu++;
      part->loc = LOC_FPUREGISTER;
      part->size = part_size;
      part->def = part_def;
      part->register_ = cpupara_fpu_register(used);
      const std::int32_t bytes = tcgsize_byte_size[part_size];
      // A lone float uses up the integer register of its doubleword too: a double followed by an
      // integer, from fresh counters, leaves the integer one register further on.
      if (element == nullptr) {
        ++counters.next_int;
        counters.stack_offset += 8;
      } else {
        counters.stack_offset += bytes;
        // Two singles share one doubleword, so the integer counter moves only after the
        // even-numbered register: not after f1, but after f2.
        if (bytes == 8 || used % 2 == 0) ++counters.next_int;
      }
      remaining -= bytes;
    } else if (kind == LOC_MMREGISTER) {
      report_internal_error(200510192);
    } else {
      // Whatever is left goes into one stack part, even if earlier pieces of the same value are in
      // registers.
      part->loc = LOC_REFERENCE;
      if (kind == LOC_REGISTER || kind == LOC_REFERENCE) {
        part->size = cpupara_integer_size(remaining);
        part->def = type_for_location_size(paradef, remaining, first);
      } else if (kind == LOC_FPUREGISTER) {
        if (element != nullptr) {
          part->size = tcgsize_of_type(element);
          part->def = element;
        } else if (remaining == 4 || remaining == 8) {
          part->size = remaining == 4 ? OS_F32 : OS_F64;
          part->def = remaining == 4 ? static_cast<tdef*>(s32real_type) : static_cast<tdef*>(s64real_type);
        } else {
          report_internal_error(2013060122);
        }
      } else {
        report_internal_error(2006011101);
      }
      if (side == callerside) {
        part->reference.base = NR_STACK_POINTER_REG;
      } else {
        // The callee reaches the same offsets through r12. When the routine being laid out is the
        // one now being generated, its procedure info is told to keep the caller's stack pointer;
        // locations computed for another routine must not set that flag.
        part->reference.base = NR_R12;
        if (current_procinfo != nullptr && current_procinfo->procdef == routine &&
            current_procinfo->is_a(tcpuprocinfo::static_class()))
          static_cast<tcpuprocinfo*>(current_procinfo)->keeps_caller_stack_pointer = true;
      }
      part->reference.offset = counters.stack_offset;
      // The stack area advances in whole doublewords, so 12 bytes take 16. The exception is a
      // value already moved to the end of its doubleword, where rounding would count the skipped
      // bytes twice.
      counters.stack_offset += bare_length ? remaining : (remaining + 7) / 8 * 8;
      remaining = 0;
    }
    first = false;
  }
  if (element != nullptr) {
    // Replaces the running counts of the loop: three singles starting at r3 are (12 + 7) / 8 = 2
    // doublewords, so the next integer register is r5 and the offset is 16 further on, although
    // the loop added only 12.
    const std::int64_t doublewords = (length + 7) / 8;
    counters.next_int = static_cast<std::uint16_t>(aggregate_start.next_int + doublewords);
    counters.stack_offset = aggregate_start.stack_offset + 8 * doublewords;
  }
}

// The counters come from the caller and go on from where they stand, which lets
// compute_varargs_locations place a second list behind the first. A null list changes nothing and
// returns the current offset.
std::int64_t tcpuparamanager::compute_locations_of_list(tabstractprocdef* routine, tcallercallee side,
                                                        tparalist* parameters, tcounters& counters,
                                                        bool variadic) {
  for (std::int32_t i = 0; parameters != nullptr && i < parameters->item_count(); ++i) {
    auto* para = static_cast<tparavarsym*>(parameters->item_at(i));
    if (para->var_options.contains(vo_has_explicit_paraloc)) report_internal_error(200412153);
    TCGPara& location = side == callerside ? *para->caller_loc : *para->callee_loc;
    if (c_like_conventions.contains(routine->calling_convention) && is_array_of_const_type(para->var_def)) {
      // The caller pushes the elements itself; the part only holds the place.
      location.clear_parts();
      location.def = void_pointer_type;
      location.size = OS_64;
      location.alignment = 8;
      location.byte_size = 8;
      TCGParaLocation* part = location.append_part();
      part->loc = LOC_REGISTER;
      part->size = OS_64;
      part->def = void_pointer_type;
      part->register_ = NR_R0;
      // Ends the whole list, so parameters after an array of const get no location here and the
      // counters stay as they were before it.
      break;
    }
    // The hidden parent frame pointer of a routine with po_delphi_nested_cc must be on the stack,
    // even when integer registers are free.
    const bool force_to_memory =
        para->var_options.contains(vo_is_parentfp) && routine->routine_options.contains(po_delphi_nested_cc);
    compute_location_of_type(location, para->var_spez, para->var_def, counters, variadic, force_to_memory, side,
                             routine);
  }
  return counters.stack_offset;
}

std::int64_t tcpuparamanager::compute_parameter_locations(tabstractprocdef* def, tcallercallee side) {
  tcounters counters = initial_register_counters();
  const std::int64_t area = compute_locations_of_list(def, side, def->parameters, counters, false);
  // The result is computed after the parameters but with counters of its own, so it does not
  // change the returned area.
  cached_result_location(def, side);
  return area;
}

void tcpuparamanager::compute_result_location(tabstractprocdef* def, tcallercallee side, tdef* explicit_def,
                                              TCGPara& location) {
  TCgSize size;
  // True means that the location is already complete. Otherwise size and location.def have been
  // filled in for the code below.
  if (prepare_result_location(def, explicit_def, size, location)) return;
  tdef* result = location.def;
  if (cpupara_abi(abi_powerpc_darwin) || cpupara_abi(abi_powerpc_elfv2)) {
    // These two ABIs can return a value in several registers, so the parameter rules are reused.
    // Fresh counters make the result begin at the first registers, independent of the routine's
    // own parameters.
    tcounters counters = initial_register_counters();
    compute_location_of_type(location, vs_value, result, counters, false, false, side, def);
    return;
  }
  // The other ABIs use one register, f1 for floats and r3 for the rest;
  // returns_result_in_hidden_parameter has records returned through memory there, apart from its
  // special cases.
  TCGParaLocation* part = location.append_part();
  part->size = size;
  part->def = result;
  if (result->def_kind == floatdef) {
    part->loc = LOC_FPUREGISTER;
    part->register_ = cpupara_fpu_register(1);
  } else {
    part->loc = LOC_REGISTER;
    part->register_ = NR_R3;
  }
}

std::int64_t tcpuparamanager::compute_varargs_locations(tabstractprocdef* def, tvarargsparalist* arguments) {
  tcounters counters = initial_register_counters();
  const std::uint16_t fpu_before = counters.next_fpu;
  compute_locations_of_list(def, callerside, def->parameters, counters, false);
  if (c_like_conventions.contains(def->calling_convention)) {
    // The same counters go on, so variadic arguments take the registers the fixed parameters left
    // over.
    compute_locations_of_list(def, callerside, arguments, counters, true);
    if (counters.stack_offset < 64) counters.stack_offset = 64;
  } else {
    // Without a C-like convention the extra arguments use no registers at all: each gets one stack
    // part behind the area of the fixed parameters, even if registers are free.
    for (std::int32_t i = 0; arguments != nullptr && i < arguments->item_count(); ++i) {
      auto* para = static_cast<tparavarsym*>(arguments->item_at(i));
      TCGPara& location = *para->caller_loc;
      location.clear_parts();
      location.alignment = 8;
      location.def = para->var_def;
      location.size = tcgsize_of_type(para->var_def);
      location.byte_size = para->var_def->byte_size();
      TCGParaLocation* part = location.append_part();
      part->loc = LOC_REFERENCE;
      part->size = location.size;
      part->def = para->var_def;
      part->reference.base = NR_STACK_POINTER_REG;
      part->reference.offset = counters.stack_offset;
      counters.stack_offset += parameter_passing_size(para->var_spez, para->var_def, def->calling_convention);
    }
  }
  // The comparison covers both lists, so a float register taken by a fixed parameter is enough to
  // set the flag.
  if (counters.next_fpu != fpu_before && arguments != nullptr) arguments->varargs_info.include(va_uses_float_reg);
  return counters.stack_offset;
}

void tcpuparamanager::parameter_location_by_index(tabstractprocdef* def, std::int32_t n, TCGPara& location) {
  // n counts from 1, so it is reduced by one for the lookup below. Zero has an error number of its
  // own, apart from the one for an index outside the list.
  if (n == 0) report_internal_error(200309271);
  const std::int32_t count = def->parameters != nullptr ? def->parameters->item_count() : 0;
  if (n < 1 || n > count) report_internal_error(2013060101);
  tparavarsym* para = def->parameter_at(n - 1);
  tdef* type = para->var_def;
  if (passes_by_address(para->var_spez, type, def->calling_convention))
    type = tpointerdef::shared_pointer_keep_unregistered(type);
  location.clear_parts();
  location.def = type;
  location.size = tcgsize_of_type(type);
  location.byte_size = type->byte_size();
  location.alignment = static_cast<std::int8_t>(parameter_stack_alignment(def->calling_convention));
  TCGParaLocation* part = location.append_part();
  part->size = location.size;
  part->def = type;
  // The position alone decides, without regard to type or to earlier parameters: parameter 1 is in
  // r3 and parameter 8 in r10.
  if (n <= 8) {
    part->loc = LOC_REGISTER;
    part->register_ = cpupara_int_register(static_cast<std::uint16_t>(n + 2));
  } else {
    part->loc = LOC_REFERENCE;
    part->reference.base = NR_STACK_POINTER_REG;
    part->reference.offset = 8 * (n - 8);
  }
}

void cpupara_initialisation() {
  // The old manager has to go before the pointer is overwritten; installing again therefore
  // replaces it and does not leave a second one behind.
  free_object(paramanager);
  paramanager = create<tcpuparamanager>();
}

}  // namespace qxc::powerpc64
