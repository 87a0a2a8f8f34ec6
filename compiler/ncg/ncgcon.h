// The code generation of the constant nodes: ordinals, pointers, nil and
// small sets become immediate constants; reals, strings, large sets and
// GUIDs are written once per module as read-only data and referred to.
//
// The code-generating classes of the constant nodes, installed by
// `ncgcon_initialisation`: ordinals, pointers, nil and small sets (1, 2 or 4
// bytes; mirrored for a target of the other byte order) as `LOC_CONSTANT`;
// reals, short and constant strings, large sets and GUIDs written once per
// module into `al_typedconsts` through the typed-constant builder and shared
// through the constant pools (`LOC_CREFERENCE` to the label);
// reference-counted strings as their string records, the characters' address
// loaded into a register (`tcgstringconstnode.load_string_data_address`);
// empty reference-counted strings nil; comp and currency values from 2^63 up
// (and below -2^63) error 03035 with the label and no data.
#pragma once

#include "nodes/ncon.h"

namespace qxc {

class tcgrealconstnode : public trealconstnode {
  QXC_NODE_CLASS(tcgrealconstnode, trealconstnode)
  tcgrealconstnode(bestreal value, tdef* def) : trealconstnode(value, def) {}
  explicit tcgrealconstnode(tnode_empty_tag e) : trealconstnode(e) {}
  void generate_code() override;
};

class tcgordconstnode : public tordconstnode {
  QXC_NODE_CLASS(tcgordconstnode, tordconstnode)
  tcgordconstnode(Tconstexprint value, tdef* def, bool rangecheck) : tordconstnode(value, def, rangecheck) {}
  explicit tcgordconstnode(tnode_empty_tag e) : tordconstnode(e) {}
  void generate_code() override;
};

class tcgpointerconstnode : public tpointerconstnode {
  QXC_NODE_CLASS(tcgpointerconstnode, tpointerconstnode)
  tcgpointerconstnode(aword value, tdef* def) : tpointerconstnode(value, def) {}
  explicit tcgpointerconstnode(tnode_empty_tag e) : tpointerconstnode(e) {}
  void generate_code() override;
};

class tcgstringconstnode : public tstringconstnode {
  QXC_NODE_CLASS(tcgstringconstnode, tstringconstnode)
  explicit tcgstringconstnode(const shortstring& s) : tstringconstnode(s) {}
  tcgstringconstnode(char* buffer, std::int32_t len, tdef* def) : tstringconstnode(buffer, len, def) {}
  explicit tcgstringconstnode(const _tcompilerwidestring* w) : tstringconstnode(w) {}
  explicit tcgstringconstnode(tnode_empty_tag e) : tstringconstnode(e) {}
  void generate_code() override;
  // Loads the address of the characters of a reference-counted string
  // constant into the location's register.
  virtual void load_string_data_address(tdef* pointer_def, tdef* char_def, bool winlike);
};

class tcgsetconstnode : public tsetconstnode {
  QXC_NODE_CLASS(tcgsetconstnode, tsetconstnode)
  tcgsetconstnode(const std::uint8_t* data, tdef* def) : tsetconstnode(data, def) {}
  explicit tcgsetconstnode(tnode_empty_tag e) : tsetconstnode(e) {}
  void generate_code() override;
  // Writes a large set's bytes as read-only data; the new label.
  virtual TAsmLabel* emit_set_data();
};

class tcgnilnode : public tnilnode {
  QXC_NODE_CLASS(tcgnilnode, tnilnode)
  tcgnilnode() = default;
  explicit tcgnilnode(tnode_empty_tag e) : tnilnode(e) {}
  void generate_code() override;
};

class tcgguidconstnode : public tguidconstnode {
  QXC_NODE_CLASS(tcgguidconstnode, tguidconstnode)
  explicit tcgguidconstnode(const tguid& guid) : tguidconstnode(guid) {}
  explicit tcgguidconstnode(tnode_empty_tag e) : tguidconstnode(e) {}
  void generate_code() override;
};

// Installs the classes in the node class variables.
void ncgcon_initialisation();

}  // namespace qxc
