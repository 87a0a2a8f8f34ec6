// Message output.  Until the message table and the verbosity filter exist,
// messages are written as their number and arguments.
#include "driver/messageout.h"

#include <cstdio>
#include <string>

#include "driver/comphook.h"

namespace qxc {

namespace {

void write_message(std::int32_t number, std::initializer_list<std::string_view> args) {
  std::string line = std::to_string(number);
  for (std::string_view a : args) {
    line += ' ';
    line += a;
  }
  std::printf("%s\n", line.c_str());
}

}  // namespace

void emit_message(std::int32_t number) { write_message(number, {}); }
void emit_message1(std::int32_t number, std::string_view a1) { write_message(number, {a1}); }
void emit_message2(std::int32_t number, std::string_view a1, std::string_view a2) {
  write_message(number, {a1, a2});
}
void emit_message3(std::int32_t number, std::string_view a1, std::string_view a2, std::string_view a3) {
  write_message(number, {a1, a2, a3});
}
void emit_message4(std::int32_t number, std::string_view a1, std::string_view a2, std::string_view a3,
                   std::string_view a4) {
  write_message(number, {a1, a2, a3, a4});
}

void report_internal_error(std::int32_t code) {
  std::printf("Internal error %d\n", static_cast<int>(code));
  throw ECompilerAbort();
}

}  // namespace qxc
