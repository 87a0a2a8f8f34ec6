// Option processing.  For now only the source file name and the verbosity
// letters (-v) are taken; any other option is an illegal parameter.
#include "scanner/options.h"

#include <vector>

#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"

namespace qxc {

namespace {

std::vector<std::string> split_at_blanks(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

void read_arguments(const std::string& command) {
  std::vector<std::string> parameters;
  if (command.empty()) {
    for (std::int32_t i = 1; i <= param_count(); ++i) parameters.push_back(param_str(i));
  } else {
    parameters = split_at_blanks(command);
  }

  std::string source;
  for (const std::string& p : parameters) {
    if (p.empty()) continue;
    bool accepted = false;
    if (p[0] == '-')
      accepted = p.size() > 2 && p[1] == 'v' && apply_verbosity_letters(std::string_view(p).substr(2));
    else if (source.empty()) {
      source = p;
      accepted = true;
    }
    if (!accepted) {
      emit_message1(11006, p);
      emit_message(11007);
      throw ECompilerAbortSilent();
    }
  }
  if (source.empty()) {
    emit_message(11004);
    throw ECompilerAbortSilent();
  }
  main_source_dir = extract_file_path(source);
  main_source_name = extract_file_name(source);
}

}  // namespace qxc
