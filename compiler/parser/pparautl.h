// Calling conventions and hidden parameters of routine definitions, the
// result local, compiler-made routines, and the matching of a routine
// heading against the earlier declarations of its name.
//
// Calling conventions and hidden parameters: `handle_calling_convention`
// (`thccflags`: the convention settled and checked, 03005, 03016, 03124,
// 03178, 03187, 03188, 03190, 03191), the hidden parameters
// `insert_high_and_typinfo_parameter`, `insert_self_and_vmt_parameters` (a
// block's first parameter "$_block_literal", a pointer to its literal record,
// read in a routine as `KZR_BLOCK_SELF`), `insert_result_parameter`,
// `insert_parentfp_parameter`, the result local with its aliases
// `insert_result_local`, `handle_struct_method_conventions`,
// `create_internal_routine`, `pparautl_initialisation` (installs the node
// utilities' hidden-result insertion); `pparautl_match.cpp`: forward and
// overload matching, `add_routine_definition` (03006, 03088, 03028, 03029,
// 03030, 03098, 03120, 03128, 03129, 03210, 03227, 04077),
// `generic_routine_signatures_match`, `check_generic_parameter_names_equal`.
#pragma once

#include <cstdint>

#include "driver/enumset.h"
#include "driver/shortstr.h"
#include "symbols/symconst.h"

namespace qxc {

class tabstractprocdef;
class tabstractrecorddef;
class tdef;
class tparavarsym;
class tprocdef;

// What handle_calling_convention does: the heading is a declaration being
// read now; settle and check the convention; insert the hidden parameters.
enum thccflag : std::uint8_t { hcc_declaration, hcc_check, hcc_insert_hidden_paras };
using thccflags = enumset<thccflag, 1>;
inline constexpr thccflags hcc_all_flags = thccflags{hcc_declaration, hcc_check, hcc_insert_hidden_paras};

// Completes a routine or procedure-type definition; ends by rebuilding the
// ordered parameter list.
void handle_calling_convention(tabstractprocdef* def, thccflags flags);
// The hidden-parameter steps.
void insert_high_and_typinfo_parameter(tparavarsym* para, tabstractprocdef* def);
void insert_self_and_vmt_parameters(tabstractprocdef* def);
void insert_result_parameter(tabstractprocdef* def);
void insert_parentfp_parameter(tabstractprocdef* def);
// The result local "$result" with its aliases, before the body is read.
void insert_result_local(tprocdef* def);
// handle_calling_convention with {declaration, insert} for every routine of
// the type's table.
void handle_struct_method_conventions(tabstractrecorddef* def);
// A new compiler-generated routine.
tprocdef* create_internal_routine(const shortstring& name_prefix, tabstractrecorddef* owner, tproctypeoption kind,
                                  tdef* result);
// Installs the hidden-result insertion that the node utilities' entry
// stubs call.
void pparautl_initialisation();

// Adds the freshly read definition to its routine symbol: true when it was
// merged with an earlier forward declaration (def then is that one), was in
// the list already, or matched a forward one by name but not by heading
// (03029; def stays the new one, which is not added).
bool add_routine_definition(tprocdef*& def);
bool generic_routine_signatures_match(tprocdef* earlier, tprocdef* later);
// Reports the generic parameter names that differ (05096, 05097).
bool check_generic_parameter_names_equal(tprocdef* earlier, tprocdef* later);

}  // namespace qxc
