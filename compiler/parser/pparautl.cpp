// Calling conventions and hidden parameters of routine definitions.
#include "parser/pparautl.h"

#include <string>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

[[noreturn]] void pparautl_not_built_yet(const char* what) {
  report_message_text(vl_fatal, std::string(what) + " cannot be compiled yet");
  throw ECompilerAbort();
}

}  // namespace

// For now only gives a routine without a convention the default one of the
// settings; no hidden parameters are inserted.
void handle_calling_convention(tabstractprocdef* def, thccflags flags) {
  if (flags.contains(hcc_check) && !def->routine_options.contains(po_hascallingconvention))
    def->calling_convention = current_settings.default_calling_convention;
  def->rebuild_parameter_list();
}

void insert_high_and_typinfo_parameter(tparavarsym* /*para*/, tabstractprocdef* /*def*/) {}
void insert_self_and_vmt_parameters(tabstractprocdef* /*def*/) {}
void insert_result_parameter(tabstractprocdef* /*def*/) {}
void insert_parentfp_parameter(tabstractprocdef* /*def*/) {}
void insert_result_local(tprocdef* /*def*/) {}
void handle_struct_method_conventions(tabstractrecorddef* /*def*/) {}

tprocdef* create_internal_routine(const shortstring& /*name_prefix*/, tabstractrecorddef* /*owner*/,
                                  tproctypeoption /*kind*/, tdef* /*result*/) {
  pparautl_not_built_yet("Compiler-made routines");
}

}  // namespace qxc
