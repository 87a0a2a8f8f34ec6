// The debug-information writer base and the debug-format registry.
#include "output/dbgbase.h"

#include "driver/messageout.h"
#include "modules/fmodule.h"

namespace qxc {

namespace {
TDebugInfo* dbgbase_construct_base() { return create<TDebugInfo>(); }
}  // namespace

const TDebugInfo_class TDebugInfo_record = {TDebugInfo::static_class(), &dbgbase_construct_base};

TDebugInfo* current_debug_info = nullptr;

void dbgbase_initialisation() {
  if (debug_info_classes[dbg_none] == nullptr) register_debug_info_writer(tdbginfo{dbg_none, "none"}, &TDebugInfo_record);
}

void create_module_debug_info(tmodule* module, bool make_current) {
  const TDebugInfo_class* cls = debug_info_classes[target_debug_format.id];
  if (cls == nullptr) {
    report_message_text(vl_fatal, "cg_f_debuginfo_output_not_supported");
    return;
  }
  module->debug_writer = cls->construct();
  if (!make_current) return;
  if (current_debug_info != nullptr) report_internal_error(2012032101);
  current_debug_info = module->debug_writer;
}

void free_module_debug_info(tmodule* module, bool& was_current) {
  was_current = module->debug_writer != nullptr && current_debug_info == module->debug_writer;
  if (was_current) current_debug_info = nullptr;
  free_and_nil(module->debug_writer);
}

void reset_dbgbase_state() { current_debug_info = nullptr; }

}  // namespace qxc
