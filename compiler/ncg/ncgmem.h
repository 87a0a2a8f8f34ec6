// The code generation of the nodes that compute and use addresses: method-table
// addresses, enclosing frames, address-of, dereference, fields and indexing.
//
// The code-generating classes of the memory-access nodes, installed by
// `ncgmem_initialisation` (after `ncgcnv`): the method-table address of a
// class (its table symbol, recorded as referenced when the class is another
// module's, through the import indirection of package targets of the Windows
// family; an Objective-C class through its entry in the module's
// class-reference pool, completed as a class or a class-name reference by
// run-time ABI), the frame of an enclosing routine (the own frame register,
// or the hidden `parentfp` parameters read outwards one level at a time),
// address-of (a value not in memory forced there only for compiler-made
// nodes), dereference (a constant added to or subtracted from the pointer
// taken out of the tree into the offset; the heap-tracing check
// "KZR_CHECKPOINTER" of unit HEAPTRC with the address, only with heap
// tracing, pointer checks and outside the system unit), field access
// (instances through their pointer with the same check, records in registers
// as subset registers of one register or one half of a pair, fields across
// the halves and records that cannot live in registers forced into memory,
// bit-packed fields in memory as subset references, non-fragile Objective-C
// instance variables through their offset symbol; `back_end_field_hook`);
// `ncgmem_vec.cpp`: `tcgvecnode`, indexing of static, open, dynamic and
// bit-packed arrays and of ansi, wide and unicode strings (from index 1
// unless `cs_zerobasedstrings`): the low bound and constant indexes folded
// into the offset (wrapping), a constant added to the index folded too at
// `-O1` without range checks, register indexes scaled by the element size,
// bit-packed elements of sizes that are no whole power-of-two bytes as subset
// references of a 1-, 2-, 4- or 8-byte unit with a bit-index register (or a
// constant start bit); under `{$R+}` "kzr_dynarray_rangecheck" and "kzr_" +
// string kind + "_rangecheck" called with the pointer and the index.
#pragma once

#include "codegen/cgbase.h"
#include "nodes/nmem.h"

namespace qxc {

class tobjectdef;

class tcgloadvmtaddrnode : public tloadvmtaddrnode {
  QXC_NODE_CLASS(tcgloadvmtaddrnode, tloadvmtaddrnode)

 public:
  explicit tcgloadvmtaddrnode(tnode* operand) : tloadvmtaddrnode(operand) {}
  explicit tcgloadvmtaddrnode(tnode_empty_tag e) : tloadvmtaddrnode(e) {}

  void generate_code() override;

 private:
  // The class's entry in the module's pool of class references, loaded.
  void load_objc_class_reference(tobjectdef* objc_class);
};

class tcgloadparentfpnode : public tloadparentfpnode {
  QXC_NODE_CLASS(tcgloadparentfpnode, tloadparentfpnode)

 public:
  tcgloadparentfpnode(tprocdef* parentpd, tloadparentfpkind kind) : tloadparentfpnode(parentpd, kind) {}
  explicit tcgloadparentfpnode(tnode_empty_tag e) : tloadparentfpnode(e) {}

  void generate_code() override;
};

class tcgaddrnode : public taddrnode {
  QXC_NODE_CLASS(tcgaddrnode, taddrnode)

 public:
  explicit tcgaddrnode(tnode* operand) : taddrnode(operand) {}
  explicit tcgaddrnode(tnode_empty_tag e) : taddrnode(e) {}

  void generate_code() override;
};

class tcgderefnode : public tderefnode {
  QXC_NODE_CLASS(tcgderefnode, tderefnode)

 public:
  explicit tcgderefnode(tnode* operand) : tderefnode(operand) {}
  explicit tcgderefnode(tnode_empty_tag e) : tderefnode(e) {}

  void generate_code() override;

 private:
  // Takes a constant added to or subtracted from the pointer out of the
  // tree; the displacement it contributes.
  aint fold_constant_displacement();
};

class tcgsubscriptnode : public tsubscriptnode {
  QXC_NODE_CLASS(tcgsubscriptnode, tsubscriptnode)

 public:
  tcgsubscriptnode(tfieldvarsym* fieldsym, tnode* operand) : tsubscriptnode(fieldsym, operand) {}
  explicit tcgsubscriptnode(tnode_empty_tag e) : tsubscriptnode(e) {}

  void generate_code() override;

  // True when the back end has applied the field offset itself.
  virtual bool back_end_field_hook() { return false; }

 private:
  void access_instance_field();
  void access_field_of_value();
  void access_field_in_register();
  void access_field_in_subset_register();
  void access_field_in_memory();
  void access_objc_nonfragile_field();
};

class tcgvecnode : public tvecnode {
  QXC_NODE_CLASS(tcgvecnode, tvecnode)

 public:
  tcgvecnode(tnode* value, tnode* index) : tvecnode(value, index) {}
  explicit tcgvecnode(tnode_empty_tag e) : tvecnode(e) {}

  void generate_code() override;

  // The index register scaled by the element size, added to the location's
  // reference.
  virtual void add_register_index_to_reference(TRegister index, tdef* index_def, aint element_size);
  // The same for a bit-packed array, whose element size is in bits.
  virtual void add_bitpacked_index_to_reference(TRegister index, tdef* index_def, aint element_bits);
  virtual void add_constant_index_to_reference(treference& ref, aint index, aint element_size);
  // Whether an index register of the size is used as it is.
  virtual bool index_register_usable(TCgSize size);

  // In bits for a bit-packed array, else in bytes.
  aint element_size();
  void emit_dynamic_array_range_check();
  void emit_string_range_check();

 protected:
  // Whether the element of a bit-packed array is a bit field rather than
  // whole bytes of a power-of-two count.
  bool element_needs_subset_reference();

 private:
  void set_up_string_location();
  void set_up_dynamic_array_location();
  void index_by_constant(aint byte_step);
  void index_by_variable(aint byte_step);
  // Folds a constant added to or subtracted from the index into the offset.
  void fold_constant_index_part(aint element_bytes);
  // The helper called with the indexed pointer and the index.
  void call_range_check_helper(const shortstring& name);
};

// Installs the classes in the node class variables.
void ncgmem_initialisation();

}  // namespace qxc
