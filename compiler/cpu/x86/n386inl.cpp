// The registration of the i386 intrinsic node class.
#include "cpu/x86/n386inl.h"

namespace qxc {

namespace {

// Fills one static record with creators for ti386inlinenode and points inlinenode_class at it, so
// that intrinsic nodes created through that variable afterwards are of the i386 class.
tinlinenode_class n386inl_record{};

}  // namespace

void n386inl_initialisation() {
  static_cast<tnode_class&>(n386inl_record) = {ti386inlinenode::static_class(), &bare_node<ti386inlinenode>,
                                               &load_node<ti386inlinenode>};
  n386inl_record.create_intrinsic = [](tinlinenumber number, bool is_constant, tnode* argument) -> tinlinenode* {
    return new ti386inlinenode(number, is_constant, argument);
  };
  n386inl_record.create_internal_intrinsic = [](tinlinenumber number, bool is_constant,
                                                tnode* argument) -> tinlinenode* {
    // Goes through the class variable, so the node comes from whichever class is installed at the
    // time of the call.
    tinlinenode* node = inlinenode_class->create_intrinsic(number, is_constant, argument);
    node->flags.include(nf_internal);
    return node;
  };
  inlinenode_class = &n386inl_record;
}

}  // namespace qxc
