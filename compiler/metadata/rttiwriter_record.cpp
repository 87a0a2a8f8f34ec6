// Type information of records, arrays and routine types: the field table
// shared with objects, the management-operator tables, the parameter
// descriptions and their pooled locations.
#include "metadata/rttiwriter.h"

#include "codegen/aasmcnst.h"
#include "codegen/parabase.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// Least bodies until the record, array and routine-type tables are written.
void TRTTIWriter::write_field_table(ttai_typedconstbuilder*, tabstractrecorddef*, trttitype) {}
void TRTTIWriter::write_record_rtti(ttai_typedconstbuilder*, trecorddef*, trttitype) {}
void TRTTIWriter::write_record_operators_table(trecorddef*) {}
void TRTTIWriter::write_operator_offset_table(ttai_typedconstbuilder*, tabstractrecorddef*, tmanagementoperator) {}
void TRTTIWriter::write_array_rtti(ttai_typedconstbuilder*, tarraydef*, trttitype) {}
void TRTTIWriter::write_procvar_rtti(ttai_typedconstbuilder*, tprocvardef*, trttitype) {}
void TRTTIWriter::write_method_kind(ttai_typedconstbuilder*, tabstractprocdef*) {}
void TRTTIWriter::write_calling_convention(ttai_typedconstbuilder*, tabstractprocdef*) {}
void TRTTIWriter::write_para_flags(ttai_typedconstbuilder*, tparavarsym*) {}
void TRTTIWriter::write_para_locations(ttai_typedconstbuilder*, const TCGPara&) {}

}  // namespace qxc
