// The parameter manager: how values cross a call boundary under a calling
// convention (hidden results and upper bounds, passing sizes, destroyed and
// preserved registers) and, through the back end's subclass, where every
// parameter and result lives.
//
// `tparamanager`, the parameter manager, and `tbasiccpuparamanager`, the
// answers the back ends share until their calling conventions exist: hidden
// results and upper bounds, passing sizes, destroyed and preserved registers
// by convention, the start of every result location
// (`prepare_result_location`), argument locations for evaluation, explicit
// register locations, register claims of locations, the description of
// location parts; the current `paramanager` (created by the back end's
// `cpupara_initialisation`, freed by `paramgr_finalisation`).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codegen/cgbase.h"
#include "driver/globtype.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "symbols/symconst.h"

namespace qxc {

class TAsmList;
class TCGPara;
struct TCGParaLocation;
class tabstractprocdef;
class tdef;
class tparavarsym;
class tvarargsparalist;

// One part of a location as the run-time type information describes it.
struct tparalocationpartdescription {
  // 0x80 for a memory part, 0 for a register part, plus the register type
  // (1 to 6) of the part's register or of a memory part's base register.
  std::uint8_t kind;
  std::uint8_t subregister;     // 0 when the register type is outside 1..6
  std::uint16_t superregister;  // 0 when the register type is outside 1..6
  std::int64_t value;           // a memory part's offset, a register's shift
};

class tparamanager : public TObject {
  QXC_CLASS(tparamanager, TObject)

  // False: the callee copies every value parameter passed in memory.
  virtual bool parameter_used_in_place(tparavarsym* para, tproccalloption calloption);
  // Whether a result of the type goes back through a hidden reference
  // parameter of the routine.
  virtual bool returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine);
  // Whether an assembler routine keeps its result in a local result
  // variable: true; internal error 2018021501 for a routine without
  // po_assembler.
  virtual bool check_assembler_routine(tabstractprocdef* routine);
  // Open arrays, open short strings and arrays of const get a hidden upper
  // bound, except under the C-like conventions.
  virtual bool has_hidden_high_parameter(tvarspez varspez, tdef* def, tproccalloption calloption);
  virtual bool has_hidden_high_parameter_forwarded(tvarspez varspez, tdef* def, tproccalloption calloption);
  virtual bool passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) = 0;
  virtual bool uses_target_specific_argument_passing(tproccalloption calloption);
  // The bytes a parameter occupies: a pointer for by-reference kinds and
  // by-address passing, 0 for an array of const, -1 for vs_final.
  virtual std::int64_t parameter_passing_size(tvarspez varspez, tdef* def, tproccalloption calloption);
  virtual std::int32_t parameter_stack_alignment(tproccalloption calloption);

  // The super-registers of a type that a call destroys: none here.
  virtual tcpuregisterset volatile_integer_registers(tproccalloption calloption);
  virtual tcpuregisterset volatile_address_registers(tproccalloption calloption);
  virtual tcpuregisterset volatile_fpu_registers(tproccalloption calloption);
  virtual tcpuregisterset volatile_mmx_registers(tproccalloption calloption);
  virtual tcpuregisterset volatile_mm_registers(tproccalloption calloption);
  // The registers a routine preserves, in saving order; here the one entry
  // 0xFFFF (no register).
  virtual std::span<const TSuperRegister> callee_saved_integer_registers(tproccalloption calloption);
  virtual std::span<const TSuperRegister> callee_saved_address_registers(tproccalloption calloption);
  virtual std::span<const TSuperRegister> callee_saved_fpu_registers(tproccalloption calloption);
  virtual std::span<const TSuperRegister> callee_saved_mm_registers(tproccalloption calloption);

  // A copy of the caller-side location of the n-th parameter (from 1);
  // internal error 2013060101 for an n outside the parameter list.
  virtual void parameter_location_by_index(tabstractprocdef* def, std::int32_t n, TCGPara& location);
  // Claims the processor registers of the location's parts, and gives them
  // back; releasing stops with internal error 2004110212 at a part kind that
  // no location holds.
  virtual void reserve_parameter_registers(TAsmList* list, const TCGPara& location);
  virtual void release_parameter_registers(TAsmList* list, const TCGPara& location);
  // The side's locations of every parameter of the routine; the size of the
  // side's stack area.
  virtual std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) = 0;
  // The side's result location, for the routine's result type or, when
  // explicit_def is given, for that type (the location is then temporary).
  virtual void compute_result_location(tabstractprocdef* def, tcallercallee side, tdef* explicit_def,
                                       TCGPara& location) = 0;
  // Both sides' locations; the routine's own parameter area size.
  virtual std::int64_t parameter_area_size(tabstractprocdef* def);
  // The locations of a call with a variable argument list; the stack area.
  virtual std::int64_t compute_varargs_locations(tabstractprocdef* def, tvarargsparalist* arguments) = 0;
  // A memory part addressed from the stack pointer.
  virtual bool location_is_on_stack(const TCGParaLocation* part);
  // The location into which an argument for the parameter is evaluated
  // before it is passed: registers become new virtual registers, stack
  // slots new persistent temporaries unless the value goes straight to the
  // stack.
  virtual void build_parameter_location(TAsmList* list, tproccalloption calloption, tparavarsym* para,
                                        bool direct_to_stack, TCGPara& location);
  // A parameter placed in the register named in the source; false for an
  // unknown name or the stack pointer, and the parameter is left alone.
  virtual bool set_register_parameter_location(tparavarsym* para, const shortstring& register_name);
  // A result placed in the register named in the source: internal error
  // 200807236, as no processor supports it.
  virtual bool unsupported_location_request(tabstractprocdef* def, const shortstring& register_name);
  virtual tparalocationpartdescription describe_location_part(const TCGParaLocation& part);

  // The side's result location of the routine, computed on first use.
  TCGPara& cached_result_location(tabstractprocdef* def, tcallercallee side);
  // The first half of every back end's compute_result_location: the
  // location's type, alignment and sizes, the void result and the hidden
  // result parameter.  True when the location is complete; `size` is the
  // result's operand size.
  bool prepare_result_location(tabstractprocdef* def, tdef* explicit_def, TCgSize& size, TCGPara& location);
  // True when the special rules (safecall, constructors, managed types)
  // decide whether the result goes through a hidden parameter.
  bool hidden_result_special_cases(tdef* def, tabstractprocdef* routine, bool& answer);
  // The type recorded in a location part of `size` bytes: the type itself
  // for the whole value, an unsigned integer of 1, 2, 4 or 8 bytes, else an
  // array of bytes.
  tdef* type_for_location_size(tdef* def, std::int64_t size, bool whole);
  // Whether outgoing stack parameters are stored into a fixed area below the
  // stack pointer instead of being pushed.
  bool has_fixed_outgoing_area();
  bool has_no_fixed_outgoing_area() { return !has_fixed_outgoing_area(); }
  void reserve_parameter_part(TAsmList* list, const TCGParaLocation& part);
  std::vector<tparalocationpartdescription> describe_all_location_parts(const TCGPara& location);
  void copy_caller_side_location(tparavarsym* para, TCGPara& location);
};

// The parameter manager of the deliverable's processor, created by the back
// end's start-up; nil before it.
extern tparamanager* paramanager;

// Frees the parameter manager.
void paramgr_finalisation();

// The answers every processor's manager gives until its calling conventions
// are built: values are passed by address only where no convention can pass
// them otherwise (by-reference kinds, untyped parameters, open arrays and
// arrays of const), and asking for a register or stack location is internal
// error 2026122714.  Each back end's `tcpuparamanager` derives from it.
class tbasiccpuparamanager : public tparamanager {
  QXC_CLASS(tbasiccpuparamanager, tparamanager)

  bool passes_by_address(tvarspez varspez, tdef* def, tproccalloption calloption) override;
  std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) override;
  void compute_result_location(tabstractprocdef* def, tcallercallee side, tdef* explicit_def,
                               TCGPara& location) override;
  std::int64_t compute_varargs_locations(tabstractprocdef* def, tvarargsparalist* arguments) override;
};

}  // namespace qxc
