// The writer of run-time type information: which tables a module writes,
// under which symbols, and the frame every table shares.
#include "metadata/rttiwriter.h"

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"

namespace qxc {

TRTTIWriter* rtti_writer = nullptr;

TRTTIWriter::TRTTIWriter() {}

void TRTTIWriter::write_symtable_rtti(TSymtable*, bool) {}
void TRTTIWriter::write_rtti(tdef*, trttitype) {}

TAsmSymbol* TRTTIWriter::rtti_symbol_for_def(tdef* def, trttitype kind, bool indirect, const shortstring& suffix) {
  shortstring name = def->type_info_symbol_name(kind);
  name += suffix.view();
  return current_asmdata->reference_external_symbol(name, AT_DATA, indirect);
}

TAsmSymbol* TRTTIWriter::ref_rtti(tdef* def, trttitype kind, bool indirect) {
  return rtti_symbol_for_def(def, kind, indirect, shortstring());
}
TAsmSymbol* TRTTIWriter::ref_rtti_ord2str(tdef* def, trttitype kind, bool indirect) {
  return rtti_symbol_for_def(def, kind, indirect, shortstring("_o2s"));
}
TAsmSymbol* TRTTIWriter::ref_rtti_str2ord(tdef* def, trttitype kind, bool indirect) {
  return rtti_symbol_for_def(def, kind, indirect, shortstring("_s2o"));
}

void TRTTIWriter::write_rtti_reference(ttai_typedconstbuilder*, tdef*, trttitype) {}
void TRTTIWriter::write_header(ttai_typedconstbuilder*, tdef*, std::uint8_t) {}
void TRTTIWriter::write_type_name(ttai_typedconstbuilder*, tdef*) {}
void TRTTIWriter::write_unknown(ttai_typedconstbuilder*, tdef*) {}
void TRTTIWriter::write_child_rtti(tdef*, trttitype) {}
void TRTTIWriter::write_rtti_data(ttai_typedconstbuilder*, tdef*, trttitype) {}
void TRTTIWriter::open_aligned_record(ttai_typedconstbuilder*, const shortstring&) {}
void TRTTIWriter::open_packed_record(ttai_typedconstbuilder*, const shortstring&) {}

}  // namespace qxc
