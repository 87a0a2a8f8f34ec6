// The help pages, the information page and its lists, the single values
// asked for with -i, and the logo.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/versiontext.h"
#include "scanner/options.h"
#include "scanner/switchlists.h"

namespace qxc {

namespace {

// The optimiser switches this deliverable implements.
#if defined(QXC_CPU_I386)
const toptimizerswitches supported_optimizer_switches{
    cs_opt_regvar,  cs_opt_stackframe, cs_opt_peephole,      cs_opt_loopunroll,         cs_opt_tailrecursion,
    cs_opt_nodecse, cs_opt_nodedfa,    cs_useebp,            cs_opt_reorder_fields,     cs_opt_fastmath,
    cs_opt_remove_emtpy_proc, cs_opt_constant_propagate,     cs_opt_use_load_modify_store};
#else
// The set has file scope, so it decides what the list of optimisations shows and not what an
// option accepts. Compared with the i386 set it lacks cs_opt_stackframe, cs_useebp and
// cs_opt_use_load_modify_store.
const toptimizerswitches supported_optimizer_switches{
    cs_opt_regvar,  cs_opt_peephole, cs_opt_loopunroll,     cs_opt_tailrecursion,     cs_opt_nodecse,
    cs_opt_nodedfa, cs_opt_reorder_fields, cs_opt_fastmath, cs_opt_remove_emtpy_proc, cs_opt_constant_propagate};
#endif

// The selector letter of this deliverable's own help lines.
constexpr char help_build_letter = build_cpu == tbuild_cpu::aarch64 ? 'a' : build_cpu == tbuild_cpu::i386 ? '3' : 'p';

// Screen lines before the help pauses.
constexpr int help_page_lines = 22;
// A packed list line is broken before it would reach this length.
constexpr std::size_t packed_line_limit = 71;

// Goes through the message system at normal level, unlike write_quick_info, which writes to stdout
// itself.
void write_plain_line(std::string line) { report_message_text(vl_normal, std::move(line)); }

// The result has at least one element: an empty text gives one empty line, and a separator at the
// end gives an empty last line.
std::vector<std::string> split_lines(std::string_view text, std::string_view separator) {
  std::vector<std::string> lines;
  for (;;) {
    std::size_t p = text.find(separator);
    lines.emplace_back(text.substr(0, p));
    if (p == std::string_view::npos) return lines;
    text.remove_prefix(p + separator.size());
  }
}

// ---------------------------------------------------------------------------
// Information lists.

struct tinfolist {
  // The letter that selects the list after -i.
  char letter;
  // The text in the information page that stands for the items.
  const char* placeholder;
  // True: items are joined with commas on shared lines; false: one output line for each item.
  bool packed;
};

// A letter added here also needs a case in info_items and a place in the letter string of
// interpret_i_option; without the latter -i with that letter is taken as a request for a single
// value and refused. The leading '$' keeps $INSTRUCTIONSETS from being found inside
// $FPUINSTRUCTIONSETS.
const tinfolist info_lists[] = {
    {'a', "$ABITARGETS", false},    {'c', "$INSTRUCTIONSETS", true}, {'f', "$FPUINSTRUCTIONSETS", true},
    {'i', "$ASMMODES", false},      {'o', "$OPTIMIZATIONS", false},  {'r', "$FEATURELIST", true},
    {'t', "$OSTARGETS", false},     {'u', "$CONTROLLERTYPES", false}, {'w', "$WPOPTIMIZATIONS", false},
};

const tinfolist* info_list_of(char letter) {
  for (const tinfolist& list : info_lists)
    if (list.letter == letter) return &list;
  return nullptr;
}

// Table entries with an empty name are left out instead of giving blank lines.
void add_names(std::vector<std::string>& items, const char* const* names, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (names[i][0] != '\0') items.emplace_back(names[i]);
}

// The items of a list; on the information page the targets carry their
// descriptions.
std::vector<std::string> info_items(char letter, bool on_page) {
  std::vector<std::string> items;
  switch (letter) {
    case 'a':
      for (const tabiinfo& abi : abi_info)
        if (abi.supported) items.push_back(abi.name.str());
      break;
    case 'c':
      add_names(items, cpu_type_names, tcputype_count);
      break;
    case 'f':
      add_names(items, fpu_type_names, tfputype_count);
      break;
    case 'i':
      for (const tasmmodeinfo* mode : asm_mode_registry)
        if (mode != nullptr) items.push_back(mode->id_text.str());
      break;
    case 'o':
      for (std::size_t i = 0; i < toptimizerswitch_count; ++i)
        if (supported_optimizer_switches.contains(static_cast<toptimizerswitch>(i)))
          items.emplace_back(optimizer_switch_names[i]);
      break;
    case 'r':
      add_names(items, feature_names, tfeature_count);
      break;
    case 't':
      for (const tsysteminfo* target : system_registry) {
        // The registry can have empty places, for which there is nothing to list.
        if (target == nullptr) continue;
        std::string item = target->short_name.str();
        if (on_page) {
          item += ": " + target->full_name.str();
          if (target->flags.contains(tf_under_development)) item += " {*}";
        }
        items.push_back(item);
      }
      break;
    case 'u':  // no controller types in these builds
      break;
    case 'w':
      add_names(items, wpo_switch_names, twpoptimizerswitch_count);
      break;
    default:
      break;
  }
  return items;
}

// The first placeholder in the text: its position and list, or npos.
std::size_t find_placeholder(std::string_view text, const tinfolist*& found) {
  std::size_t best = std::string_view::npos;
  found = nullptr;
  for (const tinfolist& list : info_lists) {
    // A missing placeholder gives npos, the largest value, so it can't win the comparison below.
    std::size_t p = text.find(list.placeholder);
    if (p < best) {
      best = p;
      found = &list;
    }
  }
  return best;
}

std::string replace_placeholder(const std::string& line, const tinfolist& list, std::string_view item) {
  std::string result = line;
  // The line must contain the placeholder, since replace throws for the position npos.
  // write_info_page_line ensures this by cutting the template around the position where the
  // placeholder was found.
  std::size_t p = result.find(list.placeholder);
  result.replace(p, std::string_view(list.placeholder).size(), item);
  return result;
}

// One line of the information page.  It may consist of sub-lines separated
// by the three characters "$\n"; the sub-line with a placeholder is the
// template of the list's output lines, the text after it is treated the
// same way afterwards.
void write_info_page_line(std::string_view text) {
  static constexpr std::string_view sub_line_separator = "$\\n";
  const tinfolist* list = nullptr;
  // For "A$\nB $ABITARGETS$\nC" the line A is written at once, "B $ABITARGETS" becomes the
  // template and is written once for each ABI, and C is handled by the call at the end.
  std::size_t at = find_placeholder(text, list);
  if (at == std::string_view::npos) {
    for (std::string& line : split_lines(text, sub_line_separator)) write_plain_line(std::move(line));
    return;
  }

  // Sub-lines before the one holding the placeholder.
  std::size_t start = 0;
  for (;;) {
    std::size_t p = text.find(sub_line_separator, start);
    if (p == std::string_view::npos || p >= at) break;
    write_plain_line(std::string(text.substr(start, p - start)));
    start = p + sub_line_separator.size();
  }
  std::size_t end = text.find(sub_line_separator, at);
  std::string line_template(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));

  std::vector<std::string> items = info_items(list->letter, true);
  // The comma is added before the length test, so a broken line ends in a comma. With 65
  // characters collected the comma makes 66: an item of 4 still fits (70), one of 5 starts a new
  // line (71). Only the items are measured, not the rest of the template.
  if (list->packed) {
    std::string joined;
    for (const std::string& item : items) {
      if (!joined.empty()) {
        joined += ',';
        if (joined.size() + item.size() >= packed_line_limit) {
          write_plain_line(replace_placeholder(line_template, *list, joined));
          joined.clear();
        }
      }
      joined += item;
    }
    if (!joined.empty()) write_plain_line(replace_placeholder(line_template, *list, joined));
  } else {
    // An empty list writes nothing here, not even the template without its placeholder.
    for (const std::string& item : items) write_plain_line(replace_placeholder(line_template, *list, item));
  }

  // The remaining text is shorter with each call, so the recursion ends. It may hold further
  // placeholders.
  if (end != std::string_view::npos) write_info_page_line(text.substr(end + sub_line_separator.size()));
}

// ---------------------------------------------------------------------------
// Help pages.

struct thelplayout {
  int indentation;
  // Width of the option column including the blank after the option; a longer option is not cut
  // but pushes its description to the right.
  std::size_t option_width;
};
// Indexed by the level digit of a help line, 0 to 3.
constexpr thelplayout help_layouts[4] = {{0, 0}, {2, 7}, {6, 11}, {9, 11}};

std::string running_program_path() {
  if (!program_path.empty()) return program_path;
  char buffer[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure gives an empty path.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Reads the answer to the pause prompt; true when it asks to quit.
bool help_quit_requested() {
  char buffer[256];
  // At the end of the input, for example with stdin redirected, the answer counts as "go on" and
  // the help is written to its end.
  if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) return false;
  std::string answer(buffer);
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return upcase_ansistring(answer) == "Q";
}

}  // namespace

void TOption::write_logo() {
  if (logo_written) return;
  for (std::string& line : split_lines(message_text(option_x_compiler_logo), "\n")) write_plain_line(std::move(line));
  logo_written = true;
}

void TOption::write_help_pages() {
  write_logo();
  // With -?F or -hF the name given there stands in the usage line in place of the compiler's own
  // file name.
  emit_message1(option_o_usage_line, help_for_driver ? help_program_name : extract_file_name(running_program_path()));

  // Rows are counted from 4, so the first page has room for 18 rows of help before the limit of
  // 22; later pages start from 0.
  int screen_lines_used = 4;
  int last_level = 0;
  for (const std::string& line : split_lines(message_text(option_x_option_help_pages), "\n")) {
    if (line.size() < 3) continue;
    // A help line starts with three selector characters: the build, a second filter and the level.
    // The option and its description follow, separated by the first '_'. So "**1a_text" is shown
    // in each build at level 1 and becomes "  -a     text": indented by 2, with the option filled
    // up to 7 characters.
    bool shown_for_build = line[0] == '*' || line[0] == help_build_letter || (line[0] == 'F' && help_for_driver);
    bool shown_by_second = line[1] == '*' || line[1] == 'L' || line[1] == 'g';
    if (!shown_for_build || !shown_by_second) continue;
    // Keeps the index into help_layouts within its four entries.
    if (line[2] < '0' || line[2] > '3') report_internal_error(2013112906);
    int level = line[2] - '0';

    std::string_view rest = std::string_view(line).substr(3);
    std::size_t underscore = rest.find('_');
    std::string option(rest.substr(0, underscore));
    std::string_view description =
        underscore == std::string_view::npos ? std::string_view() : rest.substr(underscore + 1);
    // "*" means no option column at all, so the description starts at the indentation. A single
    // blank gets no hyphen but is filled up to the column width, which lines the text up under the
    // descriptions above. An option starting with '@' also stays without a hyphen.
    if (option == "*")
      option.clear();
    else if (option != " " && (option.empty() || option[0] != '@'))
      option.insert(0, "-");
    const thelplayout& layout = help_layouts[level];
    if (!option.empty()) {
      option += ' ';
      if (option.size() < layout.option_width) option.resize(layout.option_width, ' ');
    }

    // A blank line separates a new top-level entry from the sub-options before it, and it counts
    // as a row.
    if (level == 0 && last_level != 0) {
      write_plain_line("");
      ++screen_lines_used;
    }
    last_level = level;

    std::string output(static_cast<std::size_t>(layout.indentation), ' ');
    output += option;
    output += description;
    // Rows on a screen of 80 columns: 79 characters take one row, 80 are counted as two.
    int screen_lines = static_cast<int>(output.size() / 80) + 1;
    // The pause comes before the line that would no longer fit. With help_no_pause only the count
    // starts again.
    if (screen_lines_used + screen_lines > help_page_lines) {
      if (!help_no_pause) {
        emit_message(option_o_press_enter);
        if (help_quit_requested()) stop_options();
      }
      screen_lines_used = 0;
    }
    write_plain_line(std::move(output));
    screen_lines_used += screen_lines;
  }
  stop_options();
}

void TOption::write_info(std::string_view letters) {
  if (letters.empty()) {
    for (const std::string& line : split_lines(message_text(option_x_information_page), "\n")) write_info_page_line(line);
    stop_options();
  }
  // The whole list of letters is checked before any output, so "-iaz" is refused without first
  // writing the list for 'a'.
  for (char letter : letters)
    if (info_list_of(letter) == nullptr) illegal_parameter("-i" + std::string(letters));
  bool first = true;
  for (char letter : letters) {
    // Lists are separated by a blank line; "-iat" gives the ABIs, an empty line and the targets,
    // here with their short names alone.
    if (!first) write_plain_line("");
    first = false;
    for (std::string& item : info_items(letter, false)) write_plain_line(std::move(item));
  }
  stop_options();
}

// The letters of several -i options arrive here joined. D, V and W stand alone, SO, SP, TO and TP
// are pairs, and '_' is passed over. "VTO" therefore gives the full version and the target name on
// one line with a blank between them. Output is collected first, so an illegal letter ends the run
// before anything is printed.
void TOption::write_quick_info() {
  const std::string letters = quick_info_letters;
  std::string output;
  auto append = [&output](std::string_view value) {
    if (!output.empty()) output += ' ';
    output += value;
  };
  for (std::size_t i = 0; i < letters.size(); ++i) {
    char letter = letters[i];
    char next = i + 1 < letters.size() ? letters[i + 1] : '\0';
    if (letter == 'D') {
      append(build_date_text);
    } else if (letter == 'V') {
      append(compiler_full_version_label().view());
    } else if (letter == 'W') {
      append(compiler_version_label().view());
    } else if (letter == '_') {
    } else if (letter == 'S' && next == 'O') {
      append(lowercase_ansistring(host_system.short_name.view()));
      // The second letter of the pair is used up and must not be read as a letter of its own.
      ++i;
    } else if (letter == 'S' && next == 'P') {
      append(build_cpu_name);
      ++i;
    } else if (letter == 'T' && next == 'O') {
      append(lowercase_ansistring(target_system.short_name.view()));
      ++i;
    } else if (letter == 'T' && next == 'P') {
      append(cpu_names[target_system.cpu]);
      ++i;
    } else {
      illegal_parameter("-i" + letters);
    }
  }
  if (!output.empty()) {
    output += '\n';
    std::fputs(output.c_str(), stdout);
    std::fflush(stdout);
  }
  stop_options();
}

}  // namespace qxc
