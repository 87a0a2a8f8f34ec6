// A tool runner for tests: it records every program a linker or the
// external assembler would start, with the files its arguments name as
// they are at that moment, and answers per program without running it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/pasbase.h"

namespace qxc {

class trecordingtoolrunner final : public ttoolrunner {
 public:
  enum class tanswer { success, failure, cannot_start };

  struct trun {
    std::string program;  // as it was asked for (the found path)
    std::string parameters;
    bool through_shell = false;
    bool link_step = false;
    // The existing files among the arguments, by name, with their bytes.
    std::map<std::string, std::string> files;
  };

  std::vector<trun> runs;
  // By the program's file name without directory; success when not named.
  std::map<std::string, tanswer> answers;
  // Files kept at every run besides those the arguments name: what a
  // script that is run reads.  The program itself is kept when it is a
  // file (a script).
  std::vector<std::string> watched_files;

  // Installed for its lifetime.
  trecordingtoolrunner() : before_(install_tool_runner(this)) {}
  ~trecordingtoolrunner() override { install_tool_runner(before_); }
  trecordingtoolrunner(const trecordingtoolrunner&) = delete;
  trecordingtoolrunner& operator=(const trecordingtoolrunner&) = delete;

  std::int32_t run_tool(const std::string& program, const std::string& parameters, bool through_shell,
                        bool link_step) override {
    trun run{program, parameters, through_shell, link_step, {}};
    std::vector<std::string> names = split_command_line_arguments(requote_single_quoted_parts(parameters));
    names.push_back(program);
    names.insert(names.end(), watched_files.begin(), watched_files.end());
    for (const std::string& name : names) {
      std::error_code ignored;
      if (!std::filesystem::is_regular_file(name, ignored)) continue;
      std::ifstream in(name, std::ios::binary);
      run.files[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    runs.push_back(std::move(run));
    const auto answer = answers.find(extract_file_name(program));
    if (answer == answers.end() || answer->second == tanswer::success) return 0;
    if (answer->second == tanswer::failure) return 1;
    throw EOSError("cannot start " + program, 2);
  }

 private:
  ttoolrunner* before_;
};

}  // namespace qxc
