// The explicit type arguments of a specialisation and their positions.
#include "parser/specialization.h"

#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

tspecializationcontext::tspecializationcontext() : type_arguments(create<TKZObjectList>(false)) {}

tspecializationcontext::~tspecializationcontext() { free_object(type_arguments); }

// No constraints are checked and nothing is specialised yet: a generic
// routine is used as it stands.
bool check_generic_constraints(tdef*, TKZObjectList*, const std::vector<tfileposinfo>&) { return true; }

tdef* generate_specialization(tprocdef*, tspecializationcontext*) { return error_definition; }

}  // namespace qxc
