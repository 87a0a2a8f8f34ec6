// The writer of run-time type information: for now only the symbols of the
// tables that code generation refers to.
#include "metadata/rttiwriter.h"

#include "codegen/aasmdata.h"

namespace qxc {

TRTTIWriter* rtti_writer = nullptr;

TAsmSymbol* TRTTIWriter::rtti_symbol_for_def(tdef* def, trttitype kind, bool indirect, const shortstring& suffix) {
  shortstring name = def->type_info_symbol_name(kind);
  name += suffix.view();
  return current_asmdata->reference_external_symbol(name, AT_DATA, indirect);
}

}  // namespace qxc
