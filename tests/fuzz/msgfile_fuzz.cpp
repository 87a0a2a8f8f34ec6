// Fuzz target: a message file loaded over the built-in texts as -Fr loads
// it, then every message of the table fetched with arguments and the
// level prefixes taken from it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/msgtable.h"
#include "driver/utilroutines.h"
#include "fuzz_support.h"

namespace {

std::string message_file_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qxc::utilroutines_initialisation();
  message_file_path = qxc_fuzz::make_scratch_dir("qxc_fuzz_msg_") + "/messages.msg";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qxc;
  std::ofstream(message_file_path, std::ios::binary | std::ios::trunc) << qxc_fuzz::input_text(data, size);
  reset_comphook_state();
  qxc_fuzz::install_fuzz_hooks();
  reset_messageout_state();
  init_messages();
  load_message_file(message_file_path);

  const std::string_view arguments[] = {"first", "$2", "third$"};
  for (std::int32_t area = 1; area <= message_table->part_count; ++area)
    for (std::int32_t index = 0; index < message_table->area_size[area - 1]; ++index)
      message_table->get(area * 1000 + index, arguments);
  reset_messageout_state();
  return 0;
}
