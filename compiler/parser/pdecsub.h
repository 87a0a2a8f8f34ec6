// Routine headings: names, parameter lists, results, the routine directives
// with their table and handlers, and the import and public names of routines.
//
// Routine headings: `parse_routine_declaration`,
// `parse_record_method_declaration`, `parse_routine_name` (qualified method
// names, operator names, 03045, 03047, 03027, 05002, 03081, 03089; generic
// routines and generic methods with their type parameters, the count in the
// name, the placeholder under the plain name and the recorded heading and
// directives (04003, 03297); methods of generic types made generic, 03341 for
// a hand-made method of a specialisation; a specialisation's heading read
// again without a name, its parameters naming the arguments; `specialize
// I<A>.M = N` method resolutions through the specialised interface, and in
// the Delphi mode `I<A>.M = N`, whose list is read as a generic method's
// parameters and then taken as the interface's arguments),
// `parse_result_and_finish` (03083, 03084, 03116, 03234, 03251, 03303),
// `parse_result_type`,
// `push_owner_struct_symtables`/`pop_owner_struct_symtables`,
// `skip_to_semicolon`, the flag `parsing_declarations_only`;
// `pdecsub_params.cpp`: `parse_parameter_list`,
// `parse_default_parameter_value` (03184, 03185, 03337, 04001, 04119, 06012).
//
// `pdecsub_directives.cpp`: the routine directive table
// `routine_directive_table` (52 rows; a convention the processor lacks is
// replaced by stdcall for the run, 03195, and `reset_routine_directive_table`
// puts it back), `find_routine_directive`, `is_routine_directive`,
// `parse_routine_directive` (03094, 03117, 03118, 03119, 03128, 03182),
// `parse_routine_directives` (03251, 03323), `parse_procvar_type_directives`,
// `parse_object_method_directives`, `parse_record_method_directives`;
// `pdecsub_handlers.cpp`: the directive handlers `directive_abstract` ...
// `directive_winapi` (the internal routine number of `internconst` and
// `internproc` within 0 to 65534, 04109); `pdecsub_import.cpp`:
// `directive_external` (library names with the shared-library prefix before
// the file name, 03035, 03136, 03174), `external_import_name`,
// `set_routine_assembler_names` (assembler names of external and compiler
// routines, public aliases by convention and target).
#pragma once

#include <cstdint>
#include <string>

#include "driver/enumset.h"
#include "driver/globtype.h"
#include "driver/shortstr.h"
#include "scanner/tokens.h"
#include "symbols/symconst.h"

namespace qxc {

class TKZObjectList;
class TKZHashObjectList;
class tabstractprocdef;
class tabstractrecorddef;
class tdef;
class tprocdef;
class tsym;
class tparavarsym;
class tconstsym;

// Where a heading or directive is read.
enum tpdflag : std::uint8_t {
  pd_body,
  pd_implemen,
  pd_interface,
  pd_object,
  pd_record,
  pd_procvar,
  pd_notobject,
  pd_notrecord,
  pd_notobjintf,
  pd_notprocvar,
  pd_dispinterface,
  pd_cppobject,
  pd_objcclass,
  pd_objcprot,
  pd_nothelper,
  pd_javaclass,
  pd_intfjava
};
inline constexpr std::size_t tpdflag_count = static_cast<std::size_t>(pd_intfjava) + 1;
static_assert(tpdflag_count == 17);
using tpdflags = enumset<tpdflag, 4>;

// ---------------------------------------------------------------------------
// Headings.

// The operator the heading being read declares; NOTOKEN when none.
extern ttoken current_operator_token;
// Set while declarations without bodies are read (structured types, and a
// unit interface through the routine reader).
extern bool parsing_declarations_only;

// One complete heading from `function`, `procedure`, `constructor`,
// `destructor` or `operator` (a `class` before it already consumed); nil
// when no definition resulted.
tprocdef* parse_routine_declaration(bool is_class_method, tabstractrecorddef* owner, bool is_generic);
// The method heading inside a record declaration with its directives.
tprocdef* parse_record_method_declaration(tabstractrecorddef* owner, bool is_class_method, bool is_generic);
// The name part of a heading; false when the name could not be used.  The
// definition is nil after an interface method resolution.  With a generic
// definition to copy, no name is read and the given generic parameters are
// taken.
bool parse_routine_name(tabstractrecorddef* owner, tproctypeoption kind, bool is_generic, tprocdef* generic_definition,
                        TKZHashObjectList* generic_parameters, tprocdef*& definition);
// The result part, the operator checks and the closing `;` of a heading.
void parse_result_and_finish(tprocdef* def, bool is_class_method, tabstractrecorddef* owner);

// Pushes the tables of the structured type and of the types that contain
// it, outermost first; gives how many were pushed.
std::int32_t push_owner_struct_symtables(tabstractrecorddef* owner);
// Pops them again; gives how many were popped.
std::int32_t pop_owner_struct_symtables(tabstractrecorddef* owner);
// The result type of the heading, read in the scope of the owner.
tdef* parse_result_type(tprocdef* def);
// Skips the tokens up to `;` (03251 at a `:`) and consumes the `;`.
void skip_to_semicolon();

// ---------------------------------------------------------------------------
// Parameter lists.

// Reads `( ... )` into the parameter table of the definition, which is the
// top of the symbol-table stack.
void parse_parameter_list(tabstractprocdef* def);

// The state one parameter group shares with the default-value reader.
struct tparametergroup {
  tparavarsym* first = nullptr;  // the group's first symbol (nil: not inserted)
  shortstring last_name;         // the group's last name, upper case
  std::int32_t name_count = 0;
  tvarspez kind = vs_value;
  tdef* type = nullptr;
  tconstsym* default_value = nullptr;  // out
};
// Reads `= value` after the group's type; `default_required` says that an
// earlier group had one, and becomes true once one is read.
void parse_default_parameter_value(tparametergroup& group, bool& default_required);

// ---------------------------------------------------------------------------
// Routine directives.

struct troutinedirective {
  ttoken directive;
  tpdflags allowed;
  void (*handler)(tabstractprocdef* def);
  tproccalloption calling_convention;
  tprocoptions options;
  tproccalloptions excluded_conventions;
  tproctypeoptions excluded_kinds;
  tprocoptions excluded_options;
};
inline constexpr int routine_directive_count = 52;
// Writable: a convention the processor lacks is replaced in the row.
extern troutinedirective routine_directive_table[routine_directive_count];

// The index 1 to 52 of the row of the token; -1 when none.
std::int32_t find_routine_directive(ttoken token);
// Whether the current identifier is a directive that may follow here.
bool is_routine_directive(bool for_procedure_type);
// One directive; true when the identifier was taken as one.
bool parse_routine_directive(tabstractprocdef* def, tpdflags& context_flags);
// The whole directive list after a heading.
void parse_routine_directives(tabstractprocdef* def, tpdflags& context_flags);
// The directives after a procedure type; the symbol's type is the
// procedure type.
void parse_procvar_type_directives(tsym* sym);
// The directives of a routine type that has no type symbol, read through a
// stand-in symbol named "unnamed" that goes afterwards.
void parse_anonymous_procvar_type_directives(tdef* def);
void parse_object_method_directives(tprocdef* def);
void parse_record_method_directives(tprocdef* def);
// The table's conventions as at start-up (tests).
void reset_routine_directive_table();

// The directive handlers.
void directive_abstract(tabstractprocdef* def);
void directive_alias(tabstractprocdef* def);
void directive_asmname(tabstractprocdef* def);
void directive_compilerproc(tabstractprocdef* def);
void directive_dispid(tabstractprocdef* def);
void directive_enumerator(tabstractprocdef* def);
void directive_export(tabstractprocdef* def);
void directive_far(tabstractprocdef* def);
void directive_final(tabstractprocdef* def);
void directive_forward(tabstractprocdef* def);
void directive_hardfloat(tabstractprocdef* def);
void directive_internconst(tabstractprocdef* def);
void directive_internproc(tabstractprocdef* def);
void directive_interrupt(tabstractprocdef* def);
void directive_message(tabstractprocdef* def);
void directive_near(tabstractprocdef* def);
void directive_overload(tabstractprocdef* def);
void directive_override(tabstractprocdef* def);
void directive_public(tabstractprocdef* def);
void directive_reintroduce(tabstractprocdef* def);
void directive_static(tabstractprocdef* def);
void directive_routine_syscall(tabstractprocdef* def);
void directive_virtual(tabstractprocdef* def);
void directive_weakexternal(tabstractprocdef* def);
void directive_winapi(tabstractprocdef* def);

// ---------------------------------------------------------------------------
// Import and public names.

// The library named after `external` (of a routine or a C++ class): the
// target's shared-library extension when it has none, and the target's
// prefix in front of the file name (not in front of a directory part).
std::string external_library_file_name(const std::string& written);
void directive_external(tabstractprocdef* def);
// The import name of an external routine (possibly empty).
shortstring external_import_name(tprocdef* def);
// The assembler name and the public alias of the routine.
void set_routine_assembler_names(tprocdef* def);

}  // namespace qxc
