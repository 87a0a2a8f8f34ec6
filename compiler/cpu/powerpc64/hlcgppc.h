// The PowerPC layer of the type-aware code generator: the merge of memory
// bit fields split over two loads on big-endian targets, interface method
// wrappers (a virtual method reached through its VMT slot at any 32-bit
// offset), tail jumps by name in a minimal frame on Linux and AIX, and r12
// kept while incoming parameters are copied from the caller's frame.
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
  void emit_forwarding_routine(TAsmList* list, tprocdef* pd, const shortstring& symbol_name,
                               const shortstring& target_name, bool global) override;
  void store_incoming_parameters(TAsmList* list) override;
};

}  // namespace qxc::powerpc64
