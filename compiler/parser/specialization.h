// Building specialisations from a generic's recorded tokens in the context
// of the generic's own unit, and their routine bodies at the end of a module.
//
// The second phase of specialisations: `specialize_type`,
// `build_specialization` (the current structure and the specialisations being
// built, then the receiving table and the module's interface by the cut
// internal name; a hit must be for the very generic and argument definitions,
// else the build goes under a counted name free in the module; the replay of
// the generic's tokens in a `tspecializesymtable`: a type's definition read
// with the generic and the arguments by parameter name
// (`specialization_parameter_map`), a routine's heading above a table naming
// the parameters; the declarations moved to the receiving table, the type
// added to the module's `pending_specializations`, the generic's hints at
// each use; a generic routine's heading, directives, calling convention and
// hidden parameters read again into a routine symbol of the internal name and
// added to the pending bodies; a specialised record's or object's methods
// paired with the generic's by place, a routine type's calling convention
// settled, an object's method table built; an enclosing specialisation of the
// generic with equal arguments found from the current generic outwards, and
// inside its declaration the generic named with its own parameters is the
// generic itself); `specialization_bodies.cpp`: the generic context
// (`tgenericcontextstate`, `enter_generic_context`, `leave_generic_context`),
// `register_generic_dependency`, `clear_forward_flags`,
// `register_pending_specialization`, `generate_pending_specializations`,
// `specialize_routine_body` (05005, also when the generic never got a body),
// `specialize_method_bodies` (at the module's end nothing of the module's own
// generics is left waiting), and `current_specialization_for_nodes`, which
// the parser start-up installs as the nodes' `lookup_current_specialization`.
#pragma once

#include "driver/shortstr.h"
#include "parser/pgentype.h"

namespace qxc {

class tdef;
class tprocdef;
class TSymtablestack;
class TKZHashList;

// What enter_generic_context replaces and leave_generic_context restores.
struct tgenericcontextstate {
  TSymtablestack* symtable_stack = nullptr;
  TKZHashList* extended_type_helpers = nullptr;
  TKZHashList* generic_dummy_symbols = nullptr;
};

// Specialisations nest: reading a generic's declaration again specialises
// the types of its fields and routine headings, a specialised routine's
// body those of its locals, and a body's specialisations get their bodies
// before the routine's code is made.  A generic whose specialisations keep
// making deeper ones would never end: beyond max_specialization_nesting
// levels of building and of bodies together the source is too deep (fatal
// 03001 at the specialisation that went beyond), as for any other reading.
inline constexpr std::int32_t max_specialization_nesting = 1000;
extern std::int32_t specialization_nesting_depth;
class tspecializationnestingguard {
 public:
  tspecializationnestingguard();
  ~tspecializationnestingguard() { --specialization_nesting_depth; }
  tspecializationnestingguard(const tspecializationnestingguard&) = delete;
  tspecializationnestingguard& operator=(const tspecializationnestingguard&) = delete;
};

// The first and second phase in one: def becomes the specialisation or
// the error type.
void specialize_type(tdef*& def, bool parse_class_parent, const shortstring& symbol_name, tdef* generic_def,
                     tdef* first_argument);
// The second phase: an existing specialisation of the generic for the
// context's arguments, or a new one; the error type on failure.
tdef* build_specialization(tspecializationcontext* context, tdef* generic_def, bool parse_class_parent,
                           const shortstring& symbol_name);
void enter_generic_context(tdef* generic_def, tgenericcontextstate& state);
void leave_generic_context(tgenericcontextstate& state);
void register_generic_dependency(tdef* generic_def);
// The routine bodies of the module's pending specialisations.  At the end
// of the module a body whose generic belongs to the module and never got
// one is 05005.
void generate_pending_specializations(bool module_end = true);
void register_pending_specialization(tdef* def);
// Marks every routine of the definition, through nested records and
// objects, as no longer declared ahead of its body.
void clear_forward_flags(tdef* def);
// The body of a specialised routine, replayed from its generic's body
// tokens; 05005 when neither exists.
void specialize_routine_body(tprocdef* def);
// The bodies of a specialised record's or object's methods; false when a
// generic body is not parsed yet and a method is left for later.
bool specialize_method_bodies(tdef* def, bool module_end = false);
// The specialisation being built, for the node tree's hook.
tdef* current_specialization_for_nodes();
// The node tree's queue of the routine specialisations calls choose: their
// bodies come with the module's pending ones, except inside a generic,
// where no code is made.
void queue_call_specialization(tdef* def);
// The generic whose specialisation is being parsed: the one whose
// declaration is being replayed, else that of the specialisation whose
// method body is compiled; nil outside both.
tdef* generic_being_specialised();

}  // namespace qxc
