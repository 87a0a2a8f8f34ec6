// The code generation of calls: the argument nodes that evaluate each
// argument into a temporary parameter location, and the call node that moves
// them to their final places, emits the call and takes the result.
//
// The code-generating classes of calls and their arguments, installed by
// `ncgcal_initialisation` (after `ncgld`: `tcgcallparanode`, then
// `tcgcallnode`); each argument evaluated into its temporary parameter
// location (`ncgcal_para.cpp`: its initialisation first, a register
// variable's register renamed; a stack part built in its outgoing slot unless
// a later argument's call needs the stack; by address the result parameter,
// the hidden `self` of a C++-style class, by-reference kinds and what the
// convention passes by address, the caller's own reference parameter passed
// on as its pointer register, a dynamic array for an array of const by value;
// untyped parameters by address, an untyped const given a constant or
// register through a temporary; variable arguments by the value's type; the
// rest by value, jumps, flags and bit fields through a register, values of
// size 0 not at all; the result parameter and a record constructor's `self`
// become the call's location; `reorder_register_arguments` moves the register
// arguments before the last one behind it), then the call (`ncgcal.cpp`): the
// registers the convention destroys and the result's registers reserved, the
// arguments moved to their final registers and stack slots after all are
// evaluated (memory arguments first), the call direct by name (inherited
// calls static, `po_weakexternal` weak, a fixed target name or a
// whole-program devirtualisation direct), through the virtual method table
// (the entry at the slot's offset loaded into a fresh code-address register;
// the slot's use recorded for whole-program optimisation) or through a
// routine variable (the code half of a method pointer in a register pair by
// byte order); the result taken from its registers into fresh registers or a
// temporary, or left in the memory of the hidden result argument, moved to a
// result node when there is one; an unused result finalised when managed and
// its registers released; argument copy-back, temporaries freed,
// `KZR_SAFECALLCHECK` with the result register on targets with
// `tf_safecall_exceptions`, "kzr_iocheck" after a `po_iocheck` routine unless
// the caller is one or the call is indirect or virtual; the back-end hooks
// empty (AArch64 uses the class as it is); a call of a block is internal
// error 2027010540 (no block-literal records on these targets).
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/parabase.h"
#include "nodes/ncal.h"

namespace qxc {

class tabstractprocdef;
class tprocvardef;
class TAsmList;
struct tcallregistersets;

class tcgcallparanode : public tcallparanode {
  QXC_NODE_CLASS(tcgcallparanode, tcallparanode)

 public:
  tcgcallparanode(tnode* value, tnode* next) : tcallparanode(value, next) {}
  explicit tcgcallparanode(tnode_empty_tag e) : tcallparanode(e) {}
  ~tcgcallparanode() override;

  // Evaluates this argument into its temporary location, then the rest of
  // the chain.  Reads the called routine from `current_call_node`.
  void pass_argument_code() override;

  // Whether a value of size 0 is passed all the same; it never is here.
  virtual bool pass_empty_value();
  virtual void pass_by_value_copy();
  // Formal (untyped) parameters.
  virtual void pass_by_reference();
  // Passing the parameter manager asks for on its own; no target of these
  // builds does.  Run-time error 211 here.
  virtual void pass_special_value();

  // Passes the address of the value, which must be in memory.
  void pass_argument_address();

  // Where the argument is evaluated to before the call moves it to its
  // final place.
  TCGPara temp_para_location;

 private:
  // The evaluation of one argument with a value, and how each kind of
  // argument is passed once its value is there.
  void evaluate_into_temporary_location();
  void pass_variable_argument();
  void pass_hidden_argument();
  void pass_declared_argument();
};

class tcgcallnode : public tcallnode {
  QXC_NODE_CLASS(tcgcallnode, tcallnode)

 public:
  tcgcallnode(tnode* arguments, tprocsym* routine_symbol, TSymtable* routine_table, tnode* methodpointer,
              tcallnodeflags call_flags, tspecializationcontext* specialization_context)
      : tcallnode(arguments, routine_symbol, routine_table, methodpointer, call_flags, specialization_context) {}
  tcgcallnode(tnode* arguments, tnode* procvar_expression) : tcallnode(arguments, procvar_expression) {}
  explicit tcgcallnode(tnode_empty_tag e) : tcallnode(e) {}
  ~tcgcallnode() override;

  void generate_code() override;

  // Hooks for the back ends, in slot order; the empty ones do nothing here.
  // Removes `size` bytes of outgoing parameters after the call.
  virtual void release_parameter_stack(std::int64_t size);
  // Before calling a `po_interrupt` routine.
  virtual void before_call_hook_with_option();
  // First of all.
  virtual void prepare_special_routine_call();
  // Right before and right after the call instruction.
  virtual void at_call_hook();
  virtual void after_call_hook();
  // The first part of the caller-side location of the "syscalllib" parameter.
  virtual TCGParaLocation* find_syscall_library_symbol();
  // Makes `ref` address the called routine's entry from the library base,
  // using `work_register` when the base is in memory.
  virtual void load_syscall_library_base(treference& ref, TRegister work_register);
  // `pocall_syscall` calls; run-time error 211 here.
  virtual void generate_syscall();
  virtual void choose_result_location(tdef* def);
  virtual void drop_unused_result();
  // Whether the code address at `ref` may be called without loading it.
  virtual bool may_call_via_memory(treference& ref);
  virtual void before_call_via_memory(treference& ref);
  virtual void emit_call_via_memory(treference& ref);
  virtual void move_parameters_to_locations();
  // Loads the code address of the routine-variable value into a fresh
  // register `reg`; `def` becomes the address-only routine type.
  virtual void fetch_procvar_target(TRegister& reg, tabstractprocdef*& def);
  virtual TRegister new_code_address_register();
  virtual void after_indirect_call(TRegister reg);

  void handle_call_result();
  void release_unused_result();
  void generate_copy_back_code();
  void free_argument_temps();
  // Puts the code address of an indirect call in `reg`; `def` becomes the
  // routine type the call goes through.
  void load_call_target(TRegister& reg, tabstractprocdef*& def);
  void load_block_invoke_target(TRegister& reg, tabstractprocdef*& def);
  void release_argument_registers();

  // Where the called routine leaves its result.
  TCGPara result_para_location;
  // The caller-side location of every parameter of the called routine, in
  // parameter order; filled for the call emitters, emptied after the call.
  std::vector<TCGPara*> parameter_locations;

 private:
  // The steps of the call's code generation.
  void move_and_release_arguments();
  void emit_indirect_call(TAsmList* list, const tcallregistersets& sets);
  // True when the call went through the virtual method table.
  bool emit_direct_or_virtual_call(TAsmList* list, const tcallregistersets& sets);
  void record_virtual_slot_use();
  bool convention_is_syscall() const;
  void release_parameter_space();
  void emit_safecall_check(TAsmList* list);
  void emit_io_check(TAsmList* list, bool through_vmt);
  void move_parameter_part(TAsmList* list, const TCGParaLocation& temp_part, const TCGParaLocation& final_part,
                           const TCGPara& temp, const TCGPara& final_location, std::int64_t bytes_left,
                           bool not_in_place);
};

// Moves every argument passed in registers that stands before the last one
// passed in registers to just behind it, so that the arguments passed in
// memory are stored before the argument registers are loaded.
void reorder_register_arguments(tcgcallnode* call);

// Installs the argument and call classes in the node class variables.
void ncgcal_initialisation();

}  // namespace qxc
