// Scanner throughput: reads a generated source of about 100,000 lines token
// by token and reports tokens and bytes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "scanner_fixture.h"

namespace {

using qxc::testing_scanner::ScannerFixture;
using qxc::testing_scanner::shown_messages;

// A block of source lines in the common shapes of a program: declarations,
// statements, every kind of comment, numbers in each base, strings with
// quotes and control characters, and most operators.  The routine and
// variable names carry the block's number, so identifiers differ as in a
// real source.
void append_block(std::string& out, int n) {
  const std::string i = std::to_string(n);
  out += "{ routine " + i + ": a brace comment over\n  two lines }\n";
  out += "function compute_" + i + "(const values: array of longint; count_" + i + ": integer): int64;\n";
  out += "var\n  total, index_" + i + ": int64; ratio: double; name: string; p: ^longint;\n";
  out += "begin\n";
  out += "  total := 0; ratio := 3.25e-2 * " + i + ".5; // a line comment\n";
  out += "  for index_" + i + " := low(values) to high(values) - 1 do\n";
  out += "    if (values[index_" + i + "] >= $FF) and not (total <> %1010) or (ratio <= &17) then\n";
  out += "      total := total + values[index_" + i + "] shl 2 div 3 mod 7 xor 1\n";
  out += "    else\n";
  out += "      total := total - 1;\n";
  out += "  (* a parenthesised comment *) p := @total; name := 'it''s line " + i + "'#13#10;\n";
  out += "  case count_" + i + " of 1..9: inc(total); 10, 11: dec(total) else total := total * 2 end;\n";
  out += "  compute_" + i + " := total;\n";
  out += "end;\n\n";
}

// About `lines` lines of source text (whole blocks), as one program.
std::string generated_source(int lines) {
  std::string out = "program generated;\n\n";
  int block = 0;
  while (lines > 0) {
    append_block(out, block++);
    lines -= 17;
  }
  out += "begin\nend.\n";
  return out;
}

// The unit tests' scanner fixture outside GoogleTest: its set-up and
// tear-down around the whole benchmark, a fresh scanner for every pass.
class scanner_bench : public ScannerFixture {
 public:
  void TestBody() override {}

  void prepare(const std::string& source) {
    SetUp();
    path_ = write_file("generated.pas", source);
  }

  void finish() { TearDown(); }

  // Reads the whole file; returns the number of tokens before the end of
  // file, or -1 when the scanner stopped on a fatal message.
  std::int64_t scan() {
    scanner = qxc::create<qxc::tscannerfile>(path_);
    qxc::active_scanner = scanner;
    scanner->open_first_file();
    std::int64_t tokens = 0;
    for (;;) {
      if (!next()) {
        tokens = -1;
        break;
      }
      if (qxc::current_token == qxc::_EOF) break;
      ++tokens;
    }
    qxc::free_object(scanner);
    scanner = nullptr;
    qxc::active_scanner = nullptr;
    return tokens;
  }

 private:
  std::string path_;
};

void BM_scanner_generated_source(benchmark::State& state) {
  static const bool initialised = [] {
    qxc::utilroutines_initialisation();
    qxc::fmodule_initialisation();
    return true;
  }();
  (void)initialised;

  const std::string source = generated_source(static_cast<int>(state.range(0)));
  scanner_bench bench;
  bench.prepare(source);
  std::int64_t tokens = 0;
  for (auto _ : state) {
    std::int64_t read = bench.scan();
    // Every pass must read the same clean source the same way; a message or
    // a changed count means the benchmark measures something else.
    if (read < 0 || !shown_messages.empty() || (tokens != 0 && read != tokens)) {
      state.SkipWithError(read < 0                 ? "the scanner stopped on a fatal message"
                          : !shown_messages.empty() ? "the scanner gave a message on the generated source"
                                                    : "passes read different numbers of tokens");
      break;
    }
    tokens = read;
  }
  bench.finish();

  const auto iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(source.size()) * state.iterations());
  state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens) * iterations, benchmark::Counter::kIsRate);
  state.counters["lines"] = benchmark::Counter(static_cast<double>(std::count(source.begin(), source.end(), '\n')));
}

BENCHMARK(BM_scanner_generated_source)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
