// The state of the routine whose body is being compiled: its lists, labels,
// frame sizes and flags, and the tree of the routines nested in it.
//
// `tprocinfo`, the state of the routine being compiled (lists, labels, frame
// and parameter-area sizes, `pi_*` flags, save area, whether a constructor
// calls another constructor of its object) and the tree of its nested
// routines; the class variable `procinfo_class` (nil until the routine-body
// driver's class is installed, as `tprocinfo` is abstract) and
// `current_procinfo`; `procinfo_initialisation` installs the hooks through
// which the symbol lookups reach the current routine;
// `current_routine_is_generic`; `frame_size_of_temporaries`.
#pragma once

#include <cstdint>

#include "codegen/cgbase.h"
#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/globtype.h"

namespace qxc {

class TAsmList;
class TAsmLabel;
class TAsmSymbol;
class tdef;
class tlabelsym;
class tprocdef;

// The size of the current routine's frame: the extent of the temporaries,
// rounded away from zero to the largest alignment of local variables.  What
// the frame size is while the routine information computes none itself.
std::int64_t frame_size_of_temporaries();

class tprocinfo : public TLinkedListItem {
  QXC_CLASS(tprocinfo, TLinkedListItem)

  explicit tprocinfo(tprocinfo* parent_info);
  ~tprocinfo() override;
  // The creation hook, then the entry into the parent's nested routines.
  void after_construction() override;

  TLinkedList* nested_routines = nullptr;  // owned; nil until the first one
  std::int32_t stack_alignment;
  tprocinfo* parent;
  tprocdef* procdef = nullptr;
  tprocinfo* finally_filter_routine = nullptr;
  tfileposinfo entry_position{};
  tfileposinfo exit_position{};
  tlocalswitches entry_switches;
  tlocalswitches exit_switches;
  std::int64_t parameter_area_size = 0;
  std::uint32_t temps_extent_after_entry = 0;
  tprocinfoflags flags;
  TRegister frame_pointer;
  TRegister got_register = 0;
  TAsmLabel* extra_jump_label = nullptr;
  treference save_area;
  TLinkedListItem* prologue_end = nullptr;
  std::uint32_t saved_register_area_size = 0;
  TAsmLabel* break_label = nullptr;
  TAsmLabel* continue_label = nullptr;
  TAsmLabel* exit_label = nullptr;
  // The label "$nestedexit" that an exit naming this routine from a nested
  // routine jumps to; nil until such an exit is read.
  tlabelsym* nested_exit_label = nullptr;
  TAsmList* code = nullptr;
  TAsmList* data = nullptr;
  std::int64_t max_outgoing_parameter_area = 0;
  // The bytes the entry code reserved below the saved registers; the exit
  // code gives them back.
  std::int64_t final_local_size = 0;
  std::uint32_t estimated_temp_size = 0;
  bool node_pass_flag = false;  // set by the first pass of the nodes
  // A constructor being compiled calls another constructor of its object.
  bool constructor_calls_own_constructor = false;
  bool fpu_work_pending = false;
  // The bytes of jump buffers that the routine's exception frames need.
  std::uint32_t exception_frame_space = 0;

  virtual void compute_frame_size() = 0;
  // The frame the entry allocates, after compute_frame_size: the
  // temporaries' extent unless the processor's routine information keeps
  // its own answer.
  virtual std::int64_t computed_frame_size() const { return frame_size_of_temporaries(); }
  virtual void set_up_temp_area() {}
  virtual void compute_parameter_area_size();
  virtual void reserve_got_base_register() {}
  virtual void creation_hook() {}
  virtual void post_process_code() {}

  void add_nested_routine(tprocinfo* info);
  // The parent's nesting level below 2 keeps the constructor from adding a
  // routine there; a generated routine is added here instead.
  void add_generated_to_parent();
  // Frees the root of this tree, and with it every routine of the tree.
  void free_routine_tree();
  void raise_stack_alignment(std::int32_t n);
  tprocinfo* first_nested_routine() const;
  bool has_nested_routines() const;
  tprocinfo* outermost_routine();
  void note_outgoing_parameter_area(std::int32_t n);
  // The state of a routine that the compiler generates inside `parent`: an
  // object of the installed class, entered below the parent, with a new
  // generated routine definition.  It starts at the given position and
  // switches and ends at the current position and switches.
  static tprocinfo* create_for_generated_routine(tprocinfo* parent, const shortstring& name_prefix, tdef* owner,
                                                 tproctypeoption kind, tdef* result_def,
                                                 const tfileposinfo& entry_at,
                                                 const tlocalswitches& entry_switches_at);
  // The level of the routine's parameter table; 0 without a definition.
  std::uint8_t nesting_level() const;
};

// The routine-information class the body driver instantiates; the back end
// installs its own at start-up.
struct tprocinfo_class {
  const TClassInfo* info;
  tprocinfo* (*create)(tprocinfo* parent);
};
extern const tprocinfo_class* procinfo_class;

// Installed by the parser: a new compiler-generated routine definition with
// its routine symbol, named from the prefix, belonging to `owner` (a record
// or object, or nil).  Nil until the parser installs it.
using tinternalroutinefunction = tprocdef* (*)(const shortstring& name_prefix, tdef* owner, tproctypeoption kind,
                                               tdef* result_def);
extern tinternalroutinefunction internal_routine_creator;

// The routine whose body is being compiled; nil between bodies.
extern tprocinfo* current_procinfo;
// Whether that routine is a generic (or a method of one): its body is only
// checked, and its specialisations are compiled.
bool current_routine_is_generic();
// The current routine or one it is nested in is a generic: parameters
// there may have a type parameter's type, which has no location.
bool current_routine_within_generic();

// Unit initialisation: the symbol lookups reach the current routine through
// the hooks this installs.
void procinfo_initialisation();

}  // namespace qxc
