// The x86 code generation of the integer, port and segment intrinsics,
// Prefetch, PopCnt, Abs of an integer, Include and Exclude, and the i386
// forms on register pairs.
#include "cpu/x86/n386inl.h"
#include "cpu/x86/nx86inl.h"

namespace qxc {

tnode* tx86inlinenode::check_types_cpu_intrinsic() { return tcginlinenode::check_types_cpu_intrinsic(); }
tnode* tx86inlinenode::first_pass_popcnt() { return tcginlinenode::first_pass_popcnt(); }
tnode* tx86inlinenode::first_pass_cpu_intrinsic() { return tcginlinenode::first_pass_cpu_intrinsic(); }
void tx86inlinenode::generate_cpu_intrinsic() { tcginlinenode::generate_cpu_intrinsic(); }
void tx86inlinenode::generate_include_exclude() { tcginlinenode::generate_include_exclude(); }
void tx86inlinenode::generate_prefetch() { tcginlinenode::generate_prefetch(); }
void tx86inlinenode::generate_abs_long() { tcginlinenode::generate_abs_long(); }
void tx86inlinenode::generate_popcnt() { tcginlinenode::generate_popcnt(); }

tnode* ti386inlinenode::first_pass_sar() { return tx86inlinenode::first_pass_sar(); }
void ti386inlinenode::generate_abs_long() { tx86inlinenode::generate_abs_long(); }
void ti386inlinenode::generate_rotate_sar() { tx86inlinenode::generate_rotate_sar(); }

}  // namespace qxc
