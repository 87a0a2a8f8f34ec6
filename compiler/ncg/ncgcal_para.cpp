// The code generation of call arguments: each argument evaluated into its
// temporary parameter location.
#include "ncg/ncgcal.h"

#include "driver/rtlprocess.h"

namespace qxc {

tcgcallparanode::~tcgcallparanode() = default;

void tcgcallparanode::pass_argument_code() { tnode::generate_code(); }

bool tcgcallparanode::pass_empty_value() { return false; }

void tcgcallparanode::pass_by_value_copy() { tnode::generate_code(); }

void tcgcallparanode::pass_by_reference() { tnode::generate_code(); }

void tcgcallparanode::pass_special_value() { run_time_error(rte_abstract_method); }

void tcgcallparanode::pass_argument_address() { tnode::generate_code(); }

void reorder_register_arguments(tcgcallnode*) {}

}  // namespace qxc
