// Building specialisations and their routine bodies.
#include "parser/specialization.h"

#include "driver/globals.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

// Least bodies until the replay of recorded tokens lands: nothing is built,
// a specialisation is the error type.
void specialize_type(tdef*& def, bool parse_class_parent, const shortstring& symbol_name, tdef* generic_def,
                     tdef* first_argument) {
  tspecializationcontext* context = nullptr;
  def = find_generic_for_specialization(context, generic_def, first_argument, symbol_name, current_file_position);
  if (def != error_definition && context != nullptr)
    def = build_specialization(context, def, parse_class_parent, symbol_name);
  free_object(context);
}

tdef* build_specialization(tspecializationcontext* context, tdef* generic_def, bool, const shortstring&) {
  if (context == nullptr) report_internal_error(2015052203);
  if (!check_generic_constraints(generic_def, context->type_arguments, context->positions)) return error_definition;
  return error_definition;
}

}  // namespace qxc
