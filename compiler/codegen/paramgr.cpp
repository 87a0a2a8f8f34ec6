// The parameter manager's processor-independent answers: hidden results and
// upper bounds, passing sizes, the start of every result location, argument
// locations for evaluation, explicit register locations, register claims
// and the description of location parts.
#include "codegen/paramgr.h"

#include "codegen/cgobj.h"
#include "codegen/parabase.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/defutil.h"
#include "symbols/symbase.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// Works out how values cross a call and leaves the choice of registers and stack slots to the back
// end's subclass. A result location starts in prepare_result_location, which finishes void and
// hidden-pointer results and leaves other results to the subclass. cached_result_location keeps
// the outcome in the routine itself. For an argument, caller_loc has to be filled first, because
// build_parameter_location mirrors its parts with virtual registers or temporaries. Claiming
// registers and building such places go through current_cg and current_tg, which must exist by
// then.
tparamanager* paramanager = nullptr;

namespace {

// Registers preserved by a routine when the back end names none.
constexpr TSuperRegister no_saved_registers[] = {0xFFFF};

// Returns a reference into the routine, so whoever computes the location fills the routine's own
// slot for that side.
TCGPara& result_location_of(tabstractprocdef* def, tcallercallee side) {
  return def->result_location[side == callerside ? callerside_location : calleeside_location];
}

// Whether the part's register is a processor register, which a call has to
// claim; virtual registers are numbered from the back end's first virtual
// number of their kind upwards.
bool holds_processor_register(const TCGParaLocation& part) {
  // register_ shares its storage with the memory reference, so this number means something only
  // for the register kinds; the switch ignores it for other kinds.
  TSuperRegister super = superregister_of(part.register_);
  switch (part.loc) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      // The bound is exclusive: if virtual numbers started at 32, register 31 would be claimed and
      // register 32 would not.
      return super < first_virtual_int_superregister;
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
      return super < first_virtual_fpu_superregister;
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      return super < first_virtual_mm_superregister;
    default:
      return false;
  }
}

// Relies on the integer sizes lying together in TCgSize between OS_8 and OS_S128; a non-integer
// size inserted there would be taken for an integer.
bool is_integer_size(TCgSize size) { return size >= OS_8 && size <= OS_S128; }

// The type that owns a routine: the structure of a method, nil otherwise.
tdef* owning_structure(tabstractprocdef* def) {
  // The kind test makes the downcast valid; a procedural type has no owner_struct to read and
  // gives null.
  if (def->def_kind != procdef) return nullptr;
  return static_cast<tprocdef*>(def)->owner_struct;
}

// Whether the routine is declared in the member table of a helper type.
bool belongs_to_helper(tabstractprocdef* def) {
  TSymtable* table = def->owner;
  if (table == nullptr || table->table_kind != ObjectSymtable) return false;
  return is_helper_type(static_cast<tdef*>(table->owning_def));
}

}  // namespace

// ---------------------------------------------------------------------------
// Questions about conventions

bool tparamanager::parameter_used_in_place(tparavarsym* /*para*/, tproccalloption /*calloption*/) { return false; }

// The return value tells whether these rules settle the question, and answer counts only then.
// Early returns carry the preset true. An ordinary function with an unmanaged integer result
// returns false, and the caller goes on to decide by type.
bool tparamanager::hidden_result_special_cases(tdef* def, tabstractprocdef* routine, bool& answer) {
  answer = true;
  if (target_system.flags.contains(tf_safecall_exceptions) && routine->calling_convention == pocall_safecall)
    return true;
  const bool constructor = routine->routine_kind == potype_constructor;
  if (constructor) {
    if (is_record_type(def)) return true;
    // A constructor in a helper for a non-object type hands its value back through the hidden
    // parameter, as a record constructor does.
    if (def->def_kind != objectdef && belongs_to_helper(routine)) return true;
  }
  if (def->needs_managed_init()) return true;
  answer = false;
  // A constructor that reaches this point is settled with answer false, so the type switch in the
  // caller cannot send its result through a hidden parameter.
  return constructor;
}

// The special rules come first and override the choice by type; answer is read only when they
// report a decision. A null type means no hidden parameter.
bool tparamanager::returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine) {
  if (def == nullptr) return false;
  bool answer;
  if (hidden_result_special_cases(def, routine, answer)) return answer;
  switch (def->def_kind) {
    case arraydef:
    case recorddef:
    case stringdef:
      return true;
    case procvardef:
      return !static_cast<tabstractprocdef*>(def)->is_plain_address();
    case objectdef:
      return is_old_object_type(def);
    case setdef:
      return !is_small_set_type(def);
    default:
      return false;
  }
}

bool tparamanager::check_assembler_routine(tabstractprocdef* routine) {
  if (!routine->routine_options.contains(po_assembler)) report_internal_error(2018021501);
  return true;
}

bool tparamanager::has_hidden_high_parameter(tvarspez /*varspez*/, tdef* def, tproccalloption calloption) {
  // The convention is tested before the type, so an open array under a C-like convention gets no
  // upper bound although its type qualifies.
  if (c_like_conventions.contains(calloption)) return false;
  return is_open_array_type(def) || is_open_shortstring_type(def) || is_array_of_const_type(def);
}

bool tparamanager::has_hidden_high_parameter_forwarded(tvarspez varspez, tdef* def, tproccalloption calloption) {
  // The call is virtual, so a back end that overrides has_hidden_high_parameter changes this
  // answer too.
  return has_hidden_high_parameter(varspez, def, calloption);
}

bool tparamanager::uses_target_specific_argument_passing(tproccalloption /*calloption*/) { return false; }

std::int64_t tparamanager::parameter_passing_size(tvarspez varspez, tdef* def, tproccalloption calloption) {
  switch (varspez) {
    case vs_var:
    case vs_out:
    case vs_constref:
      return build_pointer_size;
    case vs_value:
    case vs_const:
      // Address passing is tested first, so the 0 for an array of const applies only in a manager
      // that does not pass it by address. A 12-byte record passed by value counts 12, or the
      // pointer size when it goes by address. A null def must be answered with true by
      // passes_by_address, since byte_size is called on it otherwise.
      if (passes_by_address(varspez, def, calloption)) return build_pointer_size;
      if (is_array_of_const_type(def)) return 0;
      return def->byte_size();
    default:
      return -1;
  }
}

std::int32_t tparamanager::parameter_stack_alignment(tproccalloption /*calloption*/) { return build_pointer_size; }

tcpuregisterset tparamanager::volatile_integer_registers(tproccalloption /*calloption*/) { return {}; }
tcpuregisterset tparamanager::volatile_address_registers(tproccalloption /*calloption*/) { return {}; }
tcpuregisterset tparamanager::volatile_fpu_registers(tproccalloption /*calloption*/) { return {}; }
tcpuregisterset tparamanager::volatile_mmx_registers(tproccalloption /*calloption*/) { return {}; }
tcpuregisterset tparamanager::volatile_mm_registers(tproccalloption /*calloption*/) { return {}; }

std::span<const TSuperRegister> tparamanager::callee_saved_integer_registers(tproccalloption /*calloption*/) {
  // The span points at an array with static lifetime, so callers may keep it after the call.
  return no_saved_registers;
}
std::span<const TSuperRegister> tparamanager::callee_saved_address_registers(tproccalloption /*calloption*/) {
  return no_saved_registers;
}
std::span<const TSuperRegister> tparamanager::callee_saved_fpu_registers(tproccalloption /*calloption*/) {
  return no_saved_registers;
}
std::span<const TSuperRegister> tparamanager::callee_saved_mm_registers(tproccalloption /*calloption*/) {
  return no_saved_registers;
}

bool tparamanager::has_fixed_outgoing_area() {
#if defined(QXC_CPU_I386)
  // A stack alignment of 16 selects the fixed area, while 4 selects pushing.
  return target_system.stack_alignment > 4;
#else
  return true;
#endif
}

// ---------------------------------------------------------------------------
// Locations of routines

void tparamanager::parameter_location_by_index(tabstractprocdef* def, std::int32_t n, TCGPara& location) {
  // A routine without a parameter list counts as having none, so every n is rejected. n starts at
  // 1 and the list at 0: n = 1 reads entry 0.
  const std::int32_t count = def->parameters != nullptr ? def->parameters->item_count() : 0;
  if (n < 1 || n > count) report_internal_error(2013060101);
  def->ensure_parameter_locations(callerside);
  def->parameter_at(n - 1)->caller_loc->copy(location);
}

std::int64_t tparamanager::parameter_area_size(tabstractprocdef* def) {
  def->ensure_parameter_locations(callbothsides);
  return def->callee_param_area_size;
}

TCGPara& tparamanager::cached_result_location(tabstractprocdef* def, tcallercallee side) {
  TCGPara& location = result_location_of(def, side);
  // An empty part list is the mark for "not computed yet". Every compute_result_location must
  // therefore leave at least one part, even for void, or the work is repeated at each call.
  // Clearing the parts forces a new computation.
  if (location.first_part == nullptr) compute_result_location(def, side, nullptr, location);
  return location;
}

bool tparamanager::prepare_result_location(tabstractprocdef* def, tdef* explicit_def, TCgSize& size,
                                           TCGPara& location) {
  // clear_parts leaves def and temporary as they were, so both are set again below; otherwise a
  // reused location would carry them over from its previous result.
  location.clear_parts();
  location.def_reference.reset();
  location.temporary = explicit_def != nullptr;
  tdef* result = explicit_def != nullptr ? explicit_def : def->result_def;
  // Every routine has a result type, the void type for procedures.
  if (result == nullptr) report_internal_error(2026122713);
  location.def = result;
  // The field is a signed byte, so a back end's stack alignment must not exceed 127.
  location.alignment = static_cast<std::int8_t>(parameter_stack_alignment(def->calling_convention));
  size = OS_NO;
  // The void part keeps the list non-empty, which cached_result_location depends on. The sizes
  // stay at zero and OS_NO.
  if (is_void_type(result)) {
    TCGParaLocation* part = location.append_part();
    part->loc = LOC_VOID;
    part->size = OS_NO;
    part->def = result;
    return true;
  }
  // For a constructor the owning structure replaces the type chosen above, even an explicitly
  // given one.
  if (def->routine_kind == potype_constructor) {
    result = owning_structure(def);
    // A constructor belongs to the record or object it creates.
    if (result == nullptr) report_internal_error(2026122713);
    // An old-style object that is not an implicit reference is replaced by a pointer to it. The
    // size and the hidden-parameter question below then concern the pointer, which comes back
    // directly unless the safecall rule applies.
    if (is_old_object_type(result) && !is_implicit_reference_type(result))
      result = tpointerdef::shared_pointer_keep_unregistered(result);
    location.def = result;
  }
  // The sizes are taken before def may become a pointer, so they describe the value: a 24-byte
  // record returned through a hidden parameter keeps byte_size 24.
  size = tcgsize_of_type(result);
  location.size = size;
  location.byte_size = result->byte_size();
  // On false the location has type and sizes but no parts; the back end has to append them.
  if (!returns_result_in_hidden_parameter(result, def)) return false;
  tdef* pointer = tpointerdef::shared_pointer_keep_unregistered(result);
  location.def = pointer;
  // Only kind, size and type are set here; base and offset keep the zeros from append_part.
  TCGParaLocation* part = location.append_part();
  part->loc = LOC_REFERENCE;
  part->size = size;
  part->def = pointer;
  return true;
}

// For example, a 4-byte record passed whole keeps its record type, a 4-byte piece of a larger
// value becomes u32bit, and a 3-byte tail becomes an array of three bytes.
tdef* tparamanager::type_for_location_size(tdef* def, std::int64_t size, bool whole) {
  if (whole) return def;
  switch (size) {
    case 1: return integer_type_for_ordtype(u8bit);
    case 2: return integer_type_for_ordtype(u16bit);
    case 4: return integer_type_for_ordtype(u32bit);
    case 8: return integer_type_for_ordtype(u64bit);
    default: return tarraydef::shared_array_keep_unregistered(integer_type_for_ordtype(u8bit), size);
  }
}

void tparamanager::copy_caller_side_location(tparavarsym* para, TCGPara& location) {
  para->caller_loc->copy(location);
}

// ---------------------------------------------------------------------------
// Parts of locations

bool tparamanager::location_is_on_stack(const TCGParaLocation* part) {
  // The kind is tested before the base because the reference is valid only for memory parts. A
  // slot addressed from another register does not count as being on the stack.
  return part != nullptr && part->loc == LOC_REFERENCE && part->reference.base == NR_STACK_POINTER_REG;
}

void tparamanager::reserve_parameter_part(TAsmList* list, const TCGParaLocation& part) {
  // Memory parts and virtual registers are passed over silently.
  if (holds_processor_register(part)) current_cg->reserve_cpu_register(list, part.register_);
}

void tparamanager::reserve_parameter_registers(TAsmList* list, const TCGPara& location) {
  for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next)
    reserve_parameter_part(list, *part);
}

void tparamanager::release_parameter_registers(TAsmList* list, const TCGPara& location) {
  for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next) {
    if (holds_processor_register(*part)) {
      current_cg->release_cpu_register(list, part->register_);
      continue;
    }
    // Void parts, memory parts and virtual registers have nothing to give back and pass this test;
    // only a foreign kind stops here.
    if (part->loc != LOC_VOID && part->loc != LOC_REFERENCE && part->loc != LOC_CREFERENCE &&
        !is_register_location_kind(part->loc))
      report_internal_error(2004110212);
  }
}

void tparamanager::build_parameter_location(TAsmList* list, tproccalloption calloption, tparavarsym* para,
                                            bool direct_to_stack, TCGPara& location) {
  // The caller-side location must already be computed, and location must not be that same object,
  // because clear_parts would free the parts about to be read.
  const TCGPara& source = *para->caller_loc;
  location.clear_parts();
  location.size = source.size;
  location.byte_size = source.byte_size;
  location.alignment = source.alignment;
  location.def = source.def;
  for (const TCGParaLocation* from = source.first_part; from != nullptr; from = from->next) {
    // A part of size OS_NO has no entry of its own to go by, so the passing size of the whole
    // parameter is used.
    const std::int64_t bytes =
        from->size != OS_NO ? tcgsize_byte_size[from->size] : parameter_passing_size(para->var_spez, para->var_def, calloption);
    // Without a fixed outgoing area a value that goes to the stack is pushed
    // from wherever it is evaluated, so only the other parts get a place.
    const bool gets_own_place = (!direct_to_stack && has_fixed_outgoing_area()) || !location_is_on_stack(from);
    TCGParaLocation* part = location.append_part();
    *part = *from;
    // The assignment above also copied the source's link. Without this reset the new list would
    // run into the source's parts, and both owners would free them.
    part->next = nullptr;
    // A stack slot holding a small integer is evaluated in a register instead of memory. With
    // 8-byte words, an 8-byte integer slot becomes a register, while a 16-byte slot or a
    // floating-point one stays a reference and gets a temporary below.
    if (gets_own_place && bytes <= build_word_size && is_integer_size(from->size)) part->loc = LOC_REGISTER;
    switch (part->loc) {
      case LOC_REGISTER:
        // For a former memory slot the shared storage holds base and offset, not a shift, so the
        // shift starts at 0.
        part->shiftval = from->loc == LOC_REFERENCE ? 0 : from->shiftval;
        // An address register is used only if the source named one for this parameter; the kind
        // test keeps register_ from being read out of a memory part.
        if (para->var_options.contains(vo_has_explicit_paraloc) && is_register_location_kind(from->loc) &&
            register_type_of(from->register_) == R_ADDRESSREGISTER)
          part->register_ = current_cg->new_address_register(list, from->size);
        else
          part->register_ = current_cg->new_integer_register(list, from->size);
        break;
      case LOC_FPUREGISTER:
        part->register_ = current_cg->new_fpu_register(list, from->size);
        break;
      case LOC_MMREGISTER:
        part->register_ = current_cg->new_mm_register(list, from->size);
        break;
      case LOC_REFERENCE:
        // Without a place of its own the part keeps the copied base and offset, which name the
        // outgoing stack slot itself.
        if (gets_own_place) {
          treference ref;
          if (location.def != nullptr)
            current_tg->allocate_temp_for_type(list, bytes, location.def, tt_persistent, ref);
          else
            current_tg->allocate_temp(list, bytes, location.alignment, tt_persistent, ref);
          part->reference.base = ref.base;
          part->reference.offset = ref.offset;
        }
        break;
      default:
        break;
    }
  }
}

bool tparamanager::set_register_parameter_location(tparavarsym* para, const shortstring& register_name) {
  const TRegister r = find_register_by_name(register_name);
  // The name is checked before anything is changed, so a refusal leaves both sides untouched.
  if (r == 0 || r == NR_STACK_POINTER_REG) return false;
  para->caller_loc->alignment = build_pointer_size;
  TCGParaLocation* part = para->caller_loc->append_part();
  part->loc = LOC_REGISTER;
  part->size = tcgsize_of_type(para->var_def);
  part->def = para->var_def;
  part->register_ = r;
  // Each side frees its own parts, so the callee gets a separate record with the same contents and
  // its own end of list.
  TCGParaLocation* copy = para->callee_loc->append_part();
  *copy = *part;
  copy->next = nullptr;
  return true;
}

bool tparamanager::unsupported_location_request(tabstractprocdef* /*def*/, const shortstring& /*register_name*/) {
  report_internal_error(200807236);
}

tparalocationpartdescription tparamanager::describe_location_part(const TCGParaLocation& part) {
  tparalocationpartdescription description{};
  const bool memory = part.loc == LOC_REFERENCE || part.loc == LOC_CREFERENCE;
  // Only the union member that matches the kind is read: the base register for memory, the
  // register itself otherwise.
  const TRegister r = memory ? part.reference.base : part.register_;
  const std::uint8_t type = register_type_of(r);
  description.kind = memory ? 0x80 : 0;
  // A memory part whose base register has type 1 gives kind 0x81, a register part of type 2 gives
  // 2. Outside the range the type is left out and the kind stays 0x80 or 0.
  if (type >= 1 && type <= 6) {
    description.kind = static_cast<std::uint8_t>(description.kind + type);
    description.subregister = subregister_of(r);
    description.superregister = superregister_of(r);
  }
  description.value = memory ? part.reference.offset : part.shiftval;
  return description;
}

std::vector<tparalocationpartdescription> tparamanager::describe_all_location_parts(const TCGPara& location) {
  std::vector<tparalocationpartdescription> descriptions;
  for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next)
    descriptions.push_back(describe_location_part(*part));
  return descriptions;
}

void paramgr_finalisation() {
  free_object(paramanager);
  // Cleared so that later code finds no manager instead of a freed one.
  paramanager = nullptr;
}

// ---------------------------------------------------------------------------
// tbasiccpuparamanager

bool tbasiccpuparamanager::passes_by_address(tvarspez varspez, tdef* def, tproccalloption /*calloption*/) {
  if (varspez == vs_var || varspez == vs_out || varspez == vs_constref) return true;
  // The null test stands first because the tests after it read the type; a missing type is treated
  // like an untyped parameter.
  return def == nullptr || def->def_kind == formaldef || is_open_array_type(def) || is_array_of_const_type(def);
}

std::int64_t tbasiccpuparamanager::compute_parameter_locations(tabstractprocdef* /*def*/, tcallercallee /*side*/) {
  report_internal_error(2026122714);
}

void tbasiccpuparamanager::compute_result_location(tabstractprocdef* def, tcallercallee /*side*/, tdef* explicit_def,
                                                   TCGPara& location) {
  TCgSize size;
  // Procedures and hidden-parameter results succeed, since prepare_result_location completes them;
  // a plain integer result needs a register and ends in the internal error.
  if (!prepare_result_location(def, explicit_def, size, location)) report_internal_error(2026122714);
}

std::int64_t tbasiccpuparamanager::compute_varargs_locations(tabstractprocdef* /*def*/,
                                                             tvarargsparalist* /*arguments*/) {
  report_internal_error(2026122714);
}

}  // namespace qxc
