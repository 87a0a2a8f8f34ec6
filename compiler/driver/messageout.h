// Message output: every numbered diagnostic of the compiler goes through the
// emit routines here.
#pragma once

#include <cstdint>
#include <string_view>

namespace qxc {

void emit_message(std::int32_t number);
void emit_message1(std::int32_t number, std::string_view a1);
void emit_message2(std::int32_t number, std::string_view a1, std::string_view a2);
void emit_message3(std::int32_t number, std::string_view a1, std::string_view a2, std::string_view a3);
void emit_message4(std::int32_t number, std::string_view a1, std::string_view a2, std::string_view a3,
                   std::string_view a4);

// Reports an internal consistency failure with its code and aborts the
// compilation with ECompilerAbort.
[[noreturn]] void report_internal_error(std::int32_t code);

}  // namespace qxc
