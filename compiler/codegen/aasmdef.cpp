// Indirection symbols of global data.
#include "codegen/aasmdef.h"

#include "codegen/aasmcnst.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"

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
  const bool package_data = target_system.flags.contains(tf_supports_packages) &&
                            indirect_data_system(target_system.system);
  const bool forced = symbol_type == AT_DATA_FORCEINDIRECT;
  // A forced companion outside the systems whose packages reach data this
  // way is announced with the module's own symbols, so that users of the
  // unit can refer to it.
  if (forced || (symbol_type == AT_DATA && package_data))
    make_indirection_symbol(symbol, def, forced && !indirect_data_system(target_system.system));
  return symbol;
}

// The indirection symbol holds the address of the real one, typed as the
// shared pointer to its type, in read-only data of its own section.
void TAsmDataDef::make_indirection_symbol(TAsmSymbol* symbol, tdef* def, bool record_with_module) {
  tdef* pointer = def != nullptr ? static_cast<tdef*>(tpointerdef::shared_pointer_to(def)) : nullptr;
  bool was_defined;
  TAsmSymbol* indirect =
      apply_symbol_definition(&TAsmSymbol_record, symbol->TKZHashObject::name_text(), AB_INDIRECT, AT_DATA, pointer,
                              was_defined);
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_new_section});
  builder->add_item_value(tai_const::new_symbol_address(symbol), pointer);
  const std::int32_t alignment = pointer != nullptr ? pointer->natural_alignment() : build_pointer_size;
  TAsmList* data = builder->finalize_list(indirect, pointer, sec_rodata,
                                          lowercase_shortstring(indirect->TKZHashObject::name_text()), alignment);
  TAsmList* list = lists[al_indirectglobals];
  list->section_count += data->section_count;
  data->section_count = 0;
  list->append_list(*data);
  free_object(builder);
  if (record_with_module && active_module != nullptr)
    active_module->add_defined_asm_symbol_name(indirect->TKZHashObject::name_text(), AB_INDIRECT, AT_DATA);
}

}  // namespace qxc
