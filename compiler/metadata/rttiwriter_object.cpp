// Type information of objects, classes, helpers and interfaces: class and
// object information, published properties and interface method tables.
#include "metadata/rttiwriter.h"

#include "codegen/aasmcnst.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// Least bodies until the object, class and interface tables are written.
void TRTTIWriter::write_object_rtti(ttai_typedconstbuilder*, tobjectdef*, trttitype) {}
void TRTTIWriter::write_object_information(ttai_typedconstbuilder*, tobjectdef*, trttitype) {}
void TRTTIWriter::write_class_information(ttai_typedconstbuilder*, tobjectdef*) {}
void TRTTIWriter::write_interface_information(ttai_typedconstbuilder*, tobjectdef*) {}
void TRTTIWriter::collect_property_names(TKZHashObjectList*, tobjectdef*) {}
void TRTTIWriter::write_published_properties(ttai_typedconstbuilder*, TKZHashObjectList*, TSymtable*) {}
void TRTTIWriter::write_property_access(ttai_typedconstbuilder*, tpropertysym*, tpropaccesslisttypes, std::uint8_t,
                                        std::int64_t, std::uint8_t&) {}
void TRTTIWriter::write_interface_method_table(ttai_typedconstbuilder*, tobjectdef*, enumset<tvisibility, 1>) {}

}  // namespace qxc
