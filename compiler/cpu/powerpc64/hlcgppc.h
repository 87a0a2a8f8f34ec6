// The PowerPC layer of the type-aware code generator: the merge of memory
// bit fields split over two loads on big-endian targets, interface method
// wrappers (a virtual method reached through its VMT slot at any 32-bit
// offset), tail jumps by name in a minimal frame on Linux and AIX, and r12
// kept while incoming parameters are copied from the caller's frame.
//
// `thlcgppcgen` (the big-endian merge of split memory bit fields, interface
// wrappers: self adjusted, a virtual method through r11/r12 with `addis` for
// VMT offsets beyond 16 bits and the descriptor load under the old ABI and
// AIX, else a branch to the method or its Darwin stub; the tail jump by name
// in a 112-byte frame on Linux and AIX; r12 reserved while parameters are
// copied when the callee reads them through it) and `thlcgcpu` (register bit
// fields by `rldicl`, sign extension and `insrdi`), `make_code_generators`.
#pragma once

#include "codegen/hlcg2ll.h"

namespace qxc::powerpc64 {

class thlcgppcgen : public thlcg2ll {
  QXC_CLASS(thlcgppcgen, thlcg2ll)

  thlcgppcgen() = default;

  void merge_split_memory_bitfield(TAsmList* list, tdef* fielddef, std::int32_t unit_bits,
                                   const tsubsetreference& sref, TRegister v, TRegister w) override;
  void emit_interface_method_wrapper(TAsmList* list, tprocdef* procdef, const shortstring& labelname,
                                     aint ioffset) override;
  void jump_to_symbol(TAsmList* list, const shortstring& name) override;
  void emit_forwarding_entry(TAsmList* list, const shortstring& symbol_name) override;
  void store_incoming_parameters(TAsmList* list) override;
};

}  // namespace qxc::powerpc64
