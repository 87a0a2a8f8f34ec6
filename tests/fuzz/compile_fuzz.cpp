// Fuzz target: a whole compilation of the input, as the compiler runs one.
// The units' start-up runs once; then each input goes through the compile
// entry with the options of a user's command line: the scanner, the parser
// and type check with the in-memory system unit, the routine passes with
// the first pass and, for a program without errors, the AArch64 code
// generation and assembler text; the assembler and the linker are only
// written into the script (-s).  The compilation runs on a thread with the
// stack of the compiler's main block, as in the compiler.
//
// Lines "//--- name" split the input into the main source and the files it
// may use (units, include files).  A main source that is a unit is compiled
// through a program that uses it, twice: the first compilation compiles the
// unit and writes its unit file, the second loads that file.
//
// Only messages may come out: an internal error is a crash.
//
// A run over the seeds checks that they still reach code generation: with
// QXC_FUZZ_SEED_CHECK set in the environment, some input of the run must
// compile without an error, else the target fails when it ends.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/compileentry.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/rtlprocess.h"
#include "driver/unitstartup.h"
#include "driver/utilroutines.h"
#include "fuzz_support.h"

namespace {

std::string work_dir;  // the sources and what the compilations write
std::int32_t compiled_without_error = 0;

void check_seeds_compile() {
  if (compiled_without_error > 0) return;
  std::fprintf(stderr, "seed check: no input of the run compiled without an error\n");
  std::_Exit(1);
}

bool is_word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_word_char(char c) { return is_word_start(c) || (c >= '0' && c <= '9') || c == '.'; }

// Past blanks and comments.
std::size_t skip_layout(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '{') {
      const std::size_t end = text.find('}', i);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (text.substr(i, 2) == "(*") {
      const std::size_t end = text.find("*)", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
    } else if (text.substr(i, 2) == "//") {
      const std::size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      break;
    }
  }
  return i;
}

// The name of the unit when the text begins with `unit Name`, in lower
// case; empty for any other text.
std::string unit_name_of(std::string_view text) {
  std::size_t i = skip_layout(text, 0);
  std::string word;
  while (i < text.size() && is_word_char(text[i])) word += static_cast<char>(qxc::lowercase_char(text[i++]));
  if (word != "unit") return std::string();
  i = skip_layout(text, i);
  std::string name;
  if (i < text.size() && is_word_start(text[i]))
    while (i < text.size() && is_word_char(text[i])) name += static_cast<char>(qxc::lowercase_char(text[i++]));
  // A name the file system or the search would take apart is no unit here.
  if (name.empty() || name.size() > 60 || name.front() == '.' || name.back() == '.') return std::string();
  return name;
}

void write_file(const std::string& name, const std::string& contents) {
  std::ofstream(work_dir + name, std::ios::binary | std::ios::trunc) << contents;
}

void empty_work_dir() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(work_dir, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

struct tcompilation {
  std::string command;
  std::int32_t result = 0;
};

void* run_compilation(void* data) {
  auto* compilation = static_cast<tcompilation*>(data);
  qxc_fuzz::install_fuzz_hooks();
  compilation->result = qxc::run_compiler(compilation->command);
  return nullptr;
}

// One compilation of the file, on a thread with the compiler's stack.
void compile(const std::string& main_file) {
  tcompilation compilation;
  compilation.command = "-s -Fu" + work_dir + " -Fi" + work_dir + " -FU" + work_dir + " -FE" + work_dir + " " +
                        work_dir + main_file;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, qxc::main_block_stack_size);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, &run_compilation, &compilation) != 0) std::abort();
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  if (compilation.result == 0) ++compiled_without_error;
}

}  // namespace

// A whole compilation leaves some of what it built unfreed (the compiler's
// process ends after one compilation): the target looks for crashes and
// internal errors, not for leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Nothing of the machine's configuration, and no run-time library: the
  // in-memory system unit.
  const std::string empty = qxc_fuzz::make_scratch_dir("qxc_fuzz_compile_empty_");
  setenv("HOME", empty.c_str(), 1);
  setenv("QXC_CONFIG_PATH", empty.c_str(), 1);
  setenv("QXC_EXEC_PATH", empty.c_str(), 1);
  unsetenv("QXC_ERROR_FILE");
  unsetenv("KZRDIR");
  work_dir = qxc_fuzz::make_scratch_dir("qxc_fuzz_compile_") + "/";
  static char program_name[] = "qxca64";
  static char* arguments[] = {program_name, nullptr};
  qxc::set_process_parameters(1, arguments);
  qxc::program_path = program_name;
  qxc::initialise_compiler_units();
  if (std::getenv("QXC_FUZZ_SEED_CHECK") != nullptr) std::atexit(check_seeds_compile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  empty_work_dir();
  std::vector<qxc_fuzz::input_file> files = qxc_fuzz::split_files(qxc_fuzz::input_text(data, size), "main.pp");
  const std::string unit = unit_name_of(files[0].contents);
  if (!unit.empty()) files[0].name = unit + ".pp";
  for (const qxc_fuzz::input_file& f : files) write_file(f.name, f.contents);
  if (unit.empty()) {
    compile(files[0].name);
  } else {
    write_file("fuzzprogram.pp", "program fuzzprogram;\nuses " + unit + ";\nbegin\nend.\n");
    compile("fuzzprogram.pp");
    compile("fuzzprogram.pp");
  }
  return 0;
}
