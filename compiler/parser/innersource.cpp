// Symbols the compiler makes itself while declarations are read.
#include "parser/innersource.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

tstaticvarsym* make_field_static(tabstractrecordsymtable* table, tfieldvarsym* field) {
  field->options.include(sp_static);
  // The structure's qualified name in lower case, then the field's name as
  // its table holds it.
  const shortstring name = lowercase_shortstring(qualified_structure_name(table, "_")) + shortstring("_") +
                           field->lookup_name();
  tstaticvarsym* variable = tstaticvarsym::construct_from_variable(name, field);
  variable->var_options = field->var_options;
  variable->visibility = field->visibility;
  variable->options.include(sp_internal);
  TSymtable* outer = table->owning_def != nullptr ? table->owning_def->owner : nullptr;
  if (outer == nullptr) report_internal_error(2026122940);
  outer->insert_symbol(variable, true);
  auto* path = new tpropaccesslist();
  path->append_entry(sl_load, variable);
  tabsolutevarsym* alias =
      tabsolutevarsym::construct_with_reference(shortstring("$") + name, field->var_def, path);
  alias->abs_kind = tovar;
  alias->options.include(sp_internal);
  table->insert_symbol(alias, true);
  return variable;
}

}  // namespace qxc
