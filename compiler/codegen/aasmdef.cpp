// Indirection symbols of global data.
#include "codegen/aasmdef.h"

#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {

namespace {

TAsmData* create_asm_data_def(const shortstring* name) { return create<TAsmDataDef>(name); }

// The targets whose packages reach data through indirection symbols.
bool indirect_data_system(tsystem system) {
  return is_windows_family(system);
}

}  // namespace

const TAsmDataClass TAsmDataDef_record = {TAsmDataDef::static_class(), &create_asm_data_def};

void aasmdef_initialisation() {
  if (asm_data_class == nullptr) asm_data_class = &TAsmDataDef_record;
}

TAsmSymbol* TAsmDataDef::enter_symbol_definition(const TAsmSymbolClass* cls, const shortstring& name,
                                                 TAsmsymbind binding, TAsmsymtype symbol_type, tdef* def) {
  bool was_defined;
  TAsmSymbol* symbol = apply_symbol_definition(cls, name, binding, symbol_type, def, was_defined);
  if (was_defined || (binding != AB_COMMON && binding != AB_GLOBAL) || symbol_type == AT_DATA_NOINDIRECT)
    return symbol;
  bool wanted = symbol_type == AT_DATA_FORCEINDIRECT ||
                (symbol_type == AT_DATA && target_system.flags.contains(tf_supports_packages) &&
                 indirect_data_system(target_system.system));
  if (wanted) make_indirection_symbol(symbol, def);
  return symbol;
}

// The indirection symbol holds the address of the real one, in read-only
// data of its own section.
void TAsmDataDef::make_indirection_symbol(TAsmSymbol* symbol, tdef* def) {
  bool was_defined;
  TAsmSymbol* indirect =
      apply_symbol_definition(&TAsmSymbol_record, symbol->TKZHashObject::name_text(), AB_INDIRECT, AT_DATA, def,
                              was_defined);
  TAsmList* list = lists[al_indirectglobals];
  append_section_with_alignment(list, sec_rodata, lowercase_shortstring(indirect->TKZHashObject::name_text()),
                                build_pointer_size, secorder_default);
  list->append_item(tai_symbol::start_global_symbol(indirect, build_pointer_size));
  list->append_item(tai_const::new_symbol_address(symbol));
  list->append_item(tai_symbol_end::create_for_symbol(indirect));
}

}  // namespace qxc
