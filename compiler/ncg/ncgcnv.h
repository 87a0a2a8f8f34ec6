// The code generation of type conversions and of the as operator: most
// conversions only retype their operand's location, the others extend or
// narrow integers, normalise booleans, move reals between register files,
// load addresses or build routine values.
//
// The code-generating conversion and `as` classes `tcgtypeconvnode`,
// `tcgasnode`, installed by `ncgcnv_initialisation` (after `ncgcal`); the
// operand generated first except for the Boolean kinds; most kinds adopt the
// operand's location with the new size (a float value that is not in a
// floating-point register, or a non-float value that is, forced into memory);
// integers: a range check for implicit conversions, equal sizes retyped (a
// register of another size moved), memory narrowed in place (offset grown on
// big-endian targets), a 64-bit register narrowed to 32 bits renamed to its
// low word, every other register narrowing moved into a new register of the
// new size so that it holds the value extended from that size; Booleans: a
// cast of the same size keeps the value, otherwise 0/1 (all ones for the
// kinds where any non-zero value is true) set on the two sides of a branch on
// the value, a jump kept for a Pascal Boolean; string constants and arrays as
// addresses, a nil ansistring as the address of "KZR_EMPTYCHAR" (recorded as
// referenced), pointers as memory, a character into a short-string temporary,
// reals moved between the floating-point and vector registers, routine
// addresses and method-pointer or nested-routine records with a nil data
// half, nil method pointers as two zero registers, classes to interfaces
// offset unless nil; `system_data_is_indirect`; the kinds that never reach
// code generation internal errors.
#pragma once

#include "nodes/ncnv.h"

namespace qxc {

class tcgtypeconvnode : public ttypeconvnode {
  QXC_NODE_CLASS(tcgtypeconvnode, ttypeconvnode)

 public:
  tcgtypeconvnode(tnode* node, tdef* def) : ttypeconvnode(node, def) {}
  explicit tcgtypeconvnode(tnode_empty_tag e) : ttypeconvnode(e) {}

  void generate_code() override;

  void generate_code_int_2_int() override;
  void generate_code_cstring_2_pchar() override;
  void generate_code_cstring_2_int() override;
  void generate_code_string_2_chararray() override;
  void generate_code_array_2_pointer() override;
  void generate_code_pointer_2_array() override;
  void generate_code_char_2_string() override;
  void generate_code_real_2_real() override;
  void generate_code_cord_2_pointer() override;
  void generate_code_proc_2_procvar() override;
  void generate_code_nil_2_methodprocvar() override;
  void generate_code_bool_2_int() override;
  void generate_code_int_2_bool() override;
  void generate_code_bool_2_bool() override;
  void generate_code_ansistring_2_pchar() override;
  void generate_code_class_2_intf() override;
  void generate_code_char_2_char() override;
  void generate_code_elem_2_openarray() override;
  void generate_code_nothing() override;

  // Loads the address of the empty character string into `r`.
  void load_empty_string_address(TRegister r);
};

class tcgasnode : public tasnode {
  QXC_NODE_CLASS(tcgasnode, tasnode)

 public:
  tcgasnode(tnode* left, tnode* right) : tasnode(left, right) {}
  explicit tcgasnode(tnode_empty_tag e) : tasnode(e) {}

  void generate_code() override;
};

// Whether data of other modules is reached through an import indirection:
// packages on the Windows-like targets, outside the system unit.
bool system_data_is_indirect();

// Installs the classes in the node class variables.
void ncgcnv_initialisation();

}  // namespace qxc
