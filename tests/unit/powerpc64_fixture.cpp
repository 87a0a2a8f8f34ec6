// The PowerPC64 tests' writer, assembler and run helpers.
#include "powerpc64_fixture.h"

#if defined(QXC_CPU_POWERPC64)

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "codegen/cgutils.h"
#include "cpu/powerpc64/agppcgas.h"
#include "link/targetdesclinux.h"
#include "test_support.h"

namespace qxc::testing_ppc {

namespace {

namespace fs = std::filesystem;

// A path that cannot be opened reads as the empty string, with no error of its own, so a caller
// that has to tell the two apart checks for the file itself.
std::string ppcfixture_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TExternalAssembler* ppcfixture_new_writer(ppcwriter kind) {
  switch (kind) {
    case ppcwriter::apple: return create<TPPCAppleGNUAssembler>(ppc_darwin_assembler_info, false);
    case ppcwriter::aix: return create<TPPCAIXAssembler>(ppc_xcoff_assembler_info, false);
    default: return create<TPPCGNUAssembler>(ppc_gas_assembler_info, false);
  }
}

}  // namespace

treference ppc_reference(TRegister base, std::int64_t offset, trefaddr kind, TAsmSymbol* symbol) {
  treference ref;
  clear_reference(ref, 8, tvolatilityset());
  ref.base = base;
  ref.offset = offset;
  ref.address_kind = kind;
  ref.symbol = symbol;
  return ref;
}

void PpcAsmFixture::SetUp() {
  AsmDataFixture::SetUp();
  // host_system is a global that outlives the test, so it is saved before the newline is forced to
  // one line feed; the texts are compared byte for byte.
  saved_host_ = host_system;
  host_system.newline = "\n";
  target_system = build_linux_system_info();
  target_assembler = ppc_gas_assembler_info;
  // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a writable
  // array. When it fails, the assertion leaves SetUp with work_dir still empty.
  char pattern[] = "/tmp/qxc_ppc_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  work_dir = pattern;
}

void PpcAsmFixture::TearDown() {
  host_system = saved_host_;
  std::error_code ignored;
  fs::remove_all(work_dir, ignored);
  AsmDataFixture::TearDown();
}

namespace {

// What the writer of the kind writes to a file of its own.
template <class F>
std::string ppcfixture_written_text(const std::string& path, ppcwriter kind, F write) {
  TExternalAssembler* writer = ppcfixture_new_writer(kind);
  writer->asm_file_name = path;
  writer->writer->open_output(cut_normal);
  // A writer can stop at an internal error, which arrives here as an exception; the output and the
  // writer are given up before it goes on to the test.
  try {
    write(*writer);
  } catch (...) {
    writer->writer->abandon_output();
    free_object(writer);
    throw;
  }
  // The output is closed before the file is read back, or text still buffered in the writer could
  // be lacking from the result.
  writer->writer->close_output();
  free_object(writer);
  return ppcfixture_read_file(path);
}

}  // namespace

std::string PpcAsmFixture::lines_of(std::initializer_list<taicpu*> instructions, ppcwriter kind) {
  // A copy, because the elements of an initializer_list are const and each entry is set to null
  // once its instruction is freed. If the second of three instructions throws, pending holds null,
  // the second and the third, so the handler frees no instruction twice.
  std::vector<taicpu*> pending(instructions);
  try {
    return ppcfixture_written_text(work_dir + "/lines.s", kind, [&](TExternalAssembler& w) {
      for (taicpu*& instruction : pending) {
        static_cast<TGNUAssembler&>(w).instr_writer->emit_instruction_text(instruction);
        free_object(instruction);
        instruction = nullptr;
      }
    });
  } catch (...) {
    for (taicpu* instruction : pending) free_object(instruction);
    throw;
  }
}

std::string PpcAsmFixture::list_text(TAsmList& list, ppcwriter kind) {
  return ppcfixture_written_text(work_dir + "/list.s", kind, [&](TExternalAssembler& w) { w.write_list(&list); });
}

std::string PpcAsmFixture::file_text(ppcwriter kind) {
  return ppcfixture_written_text(work_dir + "/file.s", kind, [](TExternalAssembler& w) { w.write_assembler_file(); });
}

void PpcAsmFixture::expect_golden(const std::string& name, const std::string& text) {
  const std::string path = std::string(QXC_PPC_GOLDEN_DIR) + "/" + name;
  // The stream is a temporary, so the file is flushed and closed at the end of the statement and
  // the checks below already read the new text.
  if (std::getenv("QXC_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << text;
  // Needed beside the comparison: an empty text would equal the empty string read from a missing
  // file.
  EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(text, ppcfixture_read_file(path)) << name;
}

bool PpcAsmFixture::tools_present(std::initializer_list<const char*> tools) {
  for (const char* tool : tools) {
    // ADD_FAILURE records the failure without leaving the test, so callers have to stop on false
    // themselves. The first missing tool ends the search.
    if (qxc_test::run_command(std::string("command -v ") + tool).exit_code != 0) {
      ADD_FAILURE() << "missing tool " << tool;
      return false;
    }
  }
  return true;
}

std::vector<std::string> PpcAsmFixture::disassembled(const std::string& text) {
  std::vector<std::string> lines;
  if (!tools_present({"powerpc64le-linux-gnu-as", "powerpc64le-linux-gnu-objdump"})) return lines;
  const std::string source = work_dir + "/disassembled.s";
  const std::string object = work_dir + "/disassembled.o";
  // A fragment of a module: the writer's start of the file names the registers.
  const std::string start = ppcfixture_written_text(work_dir + "/start.s", ppcwriter::gnu, [](TExternalAssembler& w) {
    static_cast<TGNUAssembler&>(w).write_start_of_file();
  });
  std::ofstream(source, std::ios::binary) << start << text;
  const qxc_test::tcommandrun as = qxc_test::run_command(
      "powerpc64le-linux-gnu-as -a64 -mlittle -o " + qxc_test::shell_quoted(object) + " " + qxc_test::shell_quoted(source));
  if (as.exit_code != 0) {
    ADD_FAILURE() << "the assembler refused:\n" << as.output << "\n" << text;
    return lines;
  }
  const qxc_test::tcommandrun dump =
      qxc_test::run_command("powerpc64le-linux-gnu-objdump -d --no-show-raw-insn " + qxc_test::shell_quoted(object));
  std::istringstream in(dump.output);
  std::string line;
  // Instruction lines are "   offset:\tmnemonic operands".
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(":\t");
    // Headings and label lines such as "0000000000000000 <main>:" have no colon followed by a tab,
    // or do not start with a space, and are passed over.
    if (colon == std::string::npos || line.empty() || line[0] != ' ') continue;
    std::string instruction;
    // Tabs count as spaces, leading ones are dropped and runs shrink to one: "   4:\tld
    // r3,8(r1)" gives "ld r3,8(r1)".
    for (char c : line.substr(colon + 2)) {
      if (c == '\t') c = ' ';
      if (c != ' ' || (!instruction.empty() && instruction.back() != ' ')) instruction += c;
    }
    while (!instruction.empty() && instruction.back() == ' ') instruction.pop_back();
    lines.push_back(instruction);
  }
  return lines;
}

bool PpcAsmFixture::link_program(const std::string& text, const std::string& program) {
  if (!tools_present({"powerpc64le-linux-gnu-as", "powerpc64le-linux-gnu-ld"})) return false;
  const std::string source = work_dir + "/program.s";
  // Unlike in disassembled, no start of file is put before the text, so it has to be a whole
  // module that names its registers itself.
  std::ofstream(source, std::ios::binary) << text;
  const std::string start = std::string(QXC_LINK_HARNESS_DIR) + "/start_powerpc64.s";
  for (const auto& [in, out] : {std::pair{start, work_dir + "/start.o"}, std::pair{source, work_dir + "/program.o"}}) {
    const qxc_test::tcommandrun as = qxc_test::run_command("powerpc64le-linux-gnu-as -a64 -mlittle -o " +
                                                           qxc_test::shell_quoted(out) + " " + qxc_test::shell_quoted(in));
    if (as.exit_code != 0) {
      ADD_FAILURE() << "the assembler refused " << in << ":\n" << as.output;
      return false;
    }
  }
  const qxc_test::tcommandrun ld = qxc_test::run_command(
      "powerpc64le-linux-gnu-ld -o " + qxc_test::shell_quoted(program) + " " +
      qxc_test::shell_quoted(work_dir + "/start.o") + " " + qxc_test::shell_quoted(work_dir + "/program.o"));
  if (ld.exit_code != 0) {
    ADD_FAILURE() << "the linker refused:\n" << ld.output;
    return false;
  }
  return true;
}

int PpcAsmFixture::run_program(const std::string& text) {
  const std::string program = work_dir + "/program";
  // The link runs only when the emulator is there. A process exit status lies between 0 and 255,
  // so -1 stands apart from what the program returns.
  if (!tools_present({"qemu-ppc64le-static"}) || !link_program(text, program)) return -1;
  return qxc_test::run_command("qemu-ppc64le-static " + qxc_test::shell_quoted(program)).exit_code;
}

}  // namespace qxc::testing_ppc

#endif
