// Node utilities.  The side-effect set and the counter are here; the
// walkers, estimates, loads and rewrites are built by a later step.
#include "nodes/nutils.h"

namespace qxc {

std::int32_t node_counter = 0;

const tinlinenumberset side_effect_intrinsics{
    in_write_x,        in_writeln_x,      in_read_x,         in_readln_x,
    in_str_x_string,   in_val_x,          in_reset_x,        in_rewrite_x,
    in_reset_typedfile, in_rewrite_typedfile, in_settextbuf_file_x, in_inc_x,
    in_dec_x,          in_include_x_y,    in_exclude_x_y,    in_break,
    in_continue,       in_setlength_x,    in_finalize_x,     in_new_x,
    in_dispose_x,      in_exit,           in_copy_x,         in_initialize_x,
    in_leave,          in_cycle,          in_reset_typedfile_name, in_rewrite_typedfile_name,
    in_and_assign_x_y, in_or_assign_x_y,  in_xor_assign_x_y, in_sar_assign_x_y,
    in_shl_assign_x_y, in_shr_assign_x_y, in_rol_assign_x_y, in_ror_assign_x_y,
    in_neg_assign_x,   in_not_assign_x};

void reset_nutils_state() { node_counter = 0; }

// Least body until the estimates are built: every tree counts as not rated.
std::uint8_t estimate_tree_cost(tnode*) { return 255; }

}  // namespace qxc
