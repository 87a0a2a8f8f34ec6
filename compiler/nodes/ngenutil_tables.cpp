// The storage of static variables and the data tables that tie the units
// of a program together at run time.
#include "nodes/ngenutil.h"

#include "driver/messageout.h"

namespace qxc {

// Least bodies until the tables are built.
void tnodeutils::emit_static_variable_storage(TAsmList*, tstaticvarsym*, asizeint, std::int32_t) {
  report_internal_error(2026122810);
}
void tnodeutils::allocate_static_variable(tstaticvarsym*) { report_internal_error(2026122810); }
void tnodeutils::write_unit_item_table(const std::string&, TLinkedList*, std::uint32_t) {
  report_internal_error(2026122810);
}
void tnodeutils::write_program_unit_tables(const std::string&, const std::string&, std::uint32_t) {
  report_internal_error(2026122810);
}
void tnodeutils::write_initfinal_table(TKZList*) { report_internal_error(2026122810); }
void tnodeutils::write_threadvar_tables() { report_internal_error(2026122810); }
void tnodeutils::write_unit_threadvar_list() { report_internal_error(2026122810); }
void tnodeutils::write_wideinit_tables() { report_internal_error(2026122810); }
void tnodeutils::write_unit_wideinit_list() { report_internal_error(2026122810); }
void tnodeutils::write_unit_resstrinit_list() { report_internal_error(2026122810); }
void tnodeutils::write_resstrinit_tables() { report_internal_error(2026122810); }
void tnodeutils::write_resourcestring_tables() { report_internal_error(2026122810); }
void tnodeutils::write_resource_symbols(bool) { report_internal_error(2026122810); }
void tnodeutils::write_identification_string() { report_internal_error(2026122810); }

void write_program_initfinal_table(const tnodeutils_class*) { report_internal_error(2026122810); }

}  // namespace qxc
