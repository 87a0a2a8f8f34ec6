// The explicit type arguments of a specialisation and their positions.
#include "parser/specialization.h"

namespace qxc {

tspecializationcontext::tspecializationcontext() : type_arguments(create<TKZObjectList>(false)) {}

tspecializationcontext::~tspecializationcontext() { free_object(type_arguments); }

}  // namespace qxc
