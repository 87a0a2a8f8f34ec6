// Type information of ordinal, enumeration, float, string, set, pointer,
// class-reference and variant types, and the two lookup tables of an
// enumeration.
#include "metadata/rttiwriter.h"

#include "codegen/aasmcnst.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

void TRTTIWriter::write_ord_rtti(ttai_typedconstbuilder*, torddef*) {}
void TRTTIWriter::write_ordinal_data(ttai_typedconstbuilder*, torddef*, std::uint8_t, const Tconstexprint&,
                                     const Tconstexprint&) {}
void TRTTIWriter::write_float_rtti(ttai_typedconstbuilder*, tfloatdef*) {}
void TRTTIWriter::write_enum_rtti(ttai_typedconstbuilder*, tenumdef*, trttitype) {}
void TRTTIWriter::write_string_rtti(ttai_typedconstbuilder*, tstringdef*) {}
void TRTTIWriter::write_set_rtti(ttai_typedconstbuilder*, tsetdef*, trttitype) {}
void TRTTIWriter::write_pointer_rtti(ttai_typedconstbuilder*, tdef*, trttitype) {}
void TRTTIWriter::write_variant_rtti(ttai_typedconstbuilder*, tdef*) {}
void TRTTIWriter::write_enum_lookup_tables(tenumdef*) {}
void TRTTIWriter::write_str2ord_table(tenumdef*, trecorddef*, const std::vector<tenumsym*>&) {}
void TRTTIWriter::write_ord2str_table(tenumdef*, trecorddef*, const std::vector<tenumsym*>&) {}

}  // namespace qxc
