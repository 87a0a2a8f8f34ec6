// Block literals: a routine passed as a block becomes the address of a
// literal record (a global constant for a plain routine, a stack record for
// a method) with its descriptor and the invoke routine the block runtime
// calls; the flags word, the generated names and the constants' texts.
//
// Block literals: `create_block_literal` (the conversion of a routine to a
// block type: a plain routine's block the address of a global constant
// literal, a method's a literal in a persistent temporary with the routine
// value in `PV`), the steps `block_literal_base_type`, `block_isa_symbol`
// (the `BLOCKRTL` records and isa variables), `block_invoke_routine_for` (a
// C-style copy of the routine with `po_is_block`, a call-through or, for a
// method, a call of the literal's routine value through the type
// `__KZR_BLOCK_INVOKE_PV_TYPE`), `block_descriptor_for`,
// `global_block_literal_for`, `build_stack_block_literal`, each made once per
// module and reused; the flags word (`block_literal_flags`: signature always,
// hidden result from the parameter manager, global for a plain routine), the
// generated names (`block_invoke_routine_name` with 60 characters of the
// routine's name, `block_descriptor_name`, `global_block_literal_name`) and
// the constant texts of descriptor and global literal
// (`block_descriptor_text`, `global_block_literal_text`).
#pragma once

#include <cstdint>
#include <string>

namespace qxc {

class tabstractprocdef;
class tdef;
class tnode;
class tprocdef;
class tstaticvarsym;

// Flag bits of a block literal.
inline constexpr std::uint32_t block_has_signature = 0x40000000;
inline constexpr std::uint32_t block_uses_hidden_result = 0x20000000;
inline constexpr std::uint32_t block_is_global = 0x10000000;

// The flags word: a plain routine's block is global; a result returned
// through a hidden pointer is marked.
std::uint32_t block_literal_flags(bool plain_routine, bool hidden_result);
// The same for the invoke routine, asking the parameter manager where its
// result goes.
std::uint32_t block_literal_flags(tprocdef* invoke, bool plain_routine);

// "__KZR_BLOCK_INVOKE_" + the first 60 characters of the routine's name in
// upper case + "_" + module number + "_" + definition index in hexadecimal.
std::string block_invoke_routine_name(const std::string& routine_name, std::int32_t module_number,
                                      std::int32_t definition_index);
// "__KZR_BLOCK_DESCRIPTOR_SIMPLE_" + the invoke routine's definition index
// as 8 hexadecimal digits.
std::string block_descriptor_name(std::int32_t invoke_definition_index);
// "block_literal_for_" + the invoke routine's name.
std::string global_block_literal_name(const std::string& invoke_name);

// The value of a descriptor constant, read as a typed constant.
std::string block_descriptor_text(std::int64_t literal_size, const std::string& signature);
// The value of a global block literal, read as a typed constant.
std::string global_block_literal_text(const std::string& isa_name, std::uint32_t flags,
                                      const std::string& invoke_name, const std::string& descriptor_name);

// The node yielding the block for the load of a routine: the address of its
// literal.  Nested routines and Objective-C methods: internal error
// 2014071401.
tnode* create_block_literal(tnode* routine_load);

// The literal record of a block type (the base record), of a plain routine
// and of a method (with the routine value), from unit BLOCKRTL.
tdef* block_literal_base_type(tabstractprocdef* def);
// The isa variable of a global or a stack block.
tstaticvarsym* block_isa_symbol(bool plain_routine);
// The descriptor constant of the invoke routine, made on the first request.
tstaticvarsym* block_descriptor_for(tprocdef* invoke, std::int64_t literal_size);
// The invoke routine of the routine, made on the first request: a C-style
// copy calling the routine, or for a method the routine value stored in the
// literal, which it sees through the procedure type `procvar_type`.
tprocdef* block_invoke_routine_for(tprocdef* routine, tdef* procvar_type);
// The constant literal of a plain routine's block, made on the first request.
tstaticvarsym* global_block_literal_for(tprocdef* invoke, tdef* literal_type, tstaticvarsym* isa,
                                        std::uint32_t flags, tstaticvarsym* descriptor);
// A method's literal in a temporary of the routine: the fields set and the
// routine value copied in; the block's value is the temporary's address.
// Takes the routine value.
tnode* build_stack_block_literal(tdef* literal_type, tstaticvarsym* isa, std::uint32_t flags, tprocdef* invoke,
                                 tstaticvarsym* descriptor, tnode* routine_value);

}  // namespace qxc
