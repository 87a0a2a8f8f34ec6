// The i386 address-of and index nodes and their installation.
#include "cpu/x86/n386mem.h"

#include "cpu/x86/cpubase.h"
#include "cpu/x86/symx86.h"
#include "symbols/builtinsyms.h"

namespace qxc {

// Makes segment-based accesses FS-relative by giving address-of nodes a near-FS pointer type and
// indexed references the FS segment, and installs both node classes. The type is set through
// set_segment_address_type, which the type check of ti86addrnode calls; the segment register is
// set during code generation. Both records start as copies of the installed ones, so
// addrnode_class and vecnode_class must be filled first.
void ti386addrnode::generate_code() { ti86addrnode::generate_code(); }

void ti386addrnode::set_segment_address_type() {
  if (!addrnodeflags.contains(anf_typedaddr))
    resultdef = tx86pointerdef::shared_pointer_of_kind(void_type, x86pt_near_fs);
  else
    resultdef = tx86pointerdef::construct_with_kind(left->resultdef, x86pt_near_fs);
}

void ti386vecnode::generate_code() {
  tx86vecnode::generate_code();
  // Done after the inherited indexing, so that the segment goes into the finished reference.
  if (flags.contains(nf_memseg)) location.reference.segment = NR_FS;
}

namespace {

taddrnode_class n386mem_addr_record{};
tvecnode_class n386mem_vec_record{};

// Shared by both internal creators, so that they differ in mark_read_written alone.
taddrnode* n386mem_internal_address_of(tnode* operand) {
  auto* node = new ti386addrnode(operand);
  node->flags.include(nf_internal);
  return node;
}

}  // namespace

void n386mem_initialisation() {
  n386mem_addr_record = *addrnode_class;
  static_cast<tnode_class&>(n386mem_addr_record) = {ti386addrnode::static_class(), &bare_node<ti386addrnode>,
                                                    &load_node<ti386addrnode>};
  n386mem_addr_record.create_address_of = [](tnode* operand) -> taddrnode* { return new ti386addrnode(operand); };
  n386mem_addr_record.create_internal_address_of = &n386mem_internal_address_of;
  // Clears mark_read_written right after construction, before the caller sees the node.
  n386mem_addr_record.create_internal_address_of_unmarked = [](tnode* operand) -> taddrnode* {
    taddrnode* node = n386mem_internal_address_of(operand);
    node->mark_read_written = false;
    return node;
  };
  addrnode_class = &n386mem_addr_record;

  n386mem_vec_record = *vecnode_class;
  static_cast<tnode_class&>(n386mem_vec_record) = {ti386vecnode::static_class(), &bare_node<ti386vecnode>,
                                                   &load_node<ti386vecnode>};
  n386mem_vec_record.create_index = [](tnode* value, tnode* index) -> tvecnode* {
    return new ti386vecnode(value, index);
  };
  vecnode_class = &n386mem_vec_record;
}

}  // namespace qxc
