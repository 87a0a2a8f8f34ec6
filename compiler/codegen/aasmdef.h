// The assembler data class that modules instantiate: it adds indirection
// symbols (a pointer to a global data symbol) where data may be reached
// through packages.
//
// `TAsmDataDef`, the assembler data class modules instantiate: indirection
// symbols of global data.
#pragma once

#include "codegen/aasmdata.h"

namespace qxc {

class TAsmDataDef : public TAsmData {
  QXC_CLASS(TAsmDataDef, TAsmData)

  using TAsmData::TAsmData;

  // After the definition, a new common or global symbol gets its
  // "$indirect" companion when its type forces one, or when it is data on a
  // package-supporting target whose data is reached through indirection.
  TAsmSymbol* enter_symbol_definition(const TAsmSymbolClass* cls, const shortstring& name, TAsmsymbind binding,
                                      TAsmsymtype symbol_type, tdef* def) override;

 private:
  void make_indirection_symbol(TAsmSymbol* symbol, tdef* def, bool record_with_module);
};
extern const TAsmDataClass TAsmDataDef_record;

// Installs TAsmDataDef as the assembler data class unless one is set already.
void aasmdef_initialisation();

}  // namespace qxc
