// Built-in routines whose arguments need more than an intrinsic node.  Not
// read yet: each entry stops the compilation with a text saying so.
#include "parser/parseintrinsic.h"

#include "driver/comphook.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

[[noreturn]] void parseintrinsic_not_built() {
  report_message_text(vl_fatal, "This built-in routine cannot be compiled yet");
  throw ECompilerAbort();
}

}  // namespace

tnode* parse_new_dispose_statement(bool) { parseintrinsic_not_built(); }
void parse_variant_record_tags(bool, tnode*, tdef*, tstatementnode*&) { parseintrinsic_not_built(); }
tnode* parse_new_function() { parseintrinsic_not_built(); }
tnode* parse_setlength() { parseintrinsic_not_built(); }
tnode* parse_setstring() { parseintrinsic_not_built(); }
tnode* parse_initialize_finalize(bool) { parseintrinsic_not_built(); }
tnode* parse_initialize() { return parse_initialize_finalize(true); }
tnode* parse_finalize() { return parse_initialize_finalize(false); }
tnode* parse_simple_intrinsic_call(tinlinenumber) { parseintrinsic_not_built(); }

}  // namespace qxc
