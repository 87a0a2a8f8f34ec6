// Block literals: what a routine passed as a block needs, the flags word of
// its literal record, the names of the generated invoke routine, descriptor
// and literal constant, and the source texts of the constants' values.
#pragma once

#include <cstdint>
#include <string>

namespace qxc {

class tprocdef;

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

}  // namespace qxc
