// Building, assembling, linking and running generated AArch64 routines with
// a C harness under qemu.
#include "aarch64_run_fixture.h"

#if defined(QXC_CPU_AARCH64)

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/rgobj.h"
#include "cpu/aarch64/aasmcpu_spill.h"
#include "cpu/aarch64/agcpugas.h"
#include "cpu/aarch64/cpupara.h"
#include "cpu/aarch64/cpupi.h"
#include "cpu/aarch64/hlcgcpu.h"
#include "driver/globals.h"
#include "ncg/ncgutil.h"
#include "output/assemble.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "test_support.h"

namespace qxc::testing_a64run {

namespace fs = std::filesystem;

namespace {

// The build has to define the macro as a string literal; start.s, support.c and the C sources
// named by the tests are looked up in this directory.
constexpr const char* a64run_harness_dir = QXC_TEST_HARNESS_DIR;

std::string a64run_quoted(const std::string& text) { return qxc_test::shell_quoted(text); }

// Decides whether a value is described as living in a vector register or in a general one, for
// parameters and for results.
bool a64run_is_floating(tdef* def) { return def->def_kind == floatdef; }

}  // namespace

// ---------------------------------------------------------------------------
// One routine

ta64routinebuilder::ta64routinebuilder(tprocdef* routine) : def(routine) {
  // The code generator works on globals, so the previous procedure info and temp generator are
  // remembered here and put back by the destructor. Builders must therefore end in the reverse
  // order of their creation.
  saved_info_ = current_procinfo;
  saved_tg_ = current_tg;
  tg_ = create<ttgobj>();
  current_tg = tg_;
  info = create<tcpuprocinfo>(nullptr);
  info->procdef = def;
  current_procinfo = info;
  info->set_up_temp_area();
  current_cg->set_up_register_allocators();
  // Parameters and locals that are in the tables at this moment get their locations here. A local
  // added to the definition later would have none, so add_local() belongs before the builder.
  allocate_variable_locations(&body, def, def->parameter_table);
  allocate_variable_locations(&body, def, def->local_table);
  // Runs last because it moves the incoming values to the locations that were just assigned.
  current_hlcg->store_incoming_parameters(&body);
}

ta64routinebuilder::~ta64routinebuilder() {
  // finish() tears the allocators down itself. This covers a builder that is destroyed without it,
  // for instance when an ASSERT leaves the test early.
  if (!finished_) current_cg->tear_down_register_allocators();
  body.free_all_items();
  // The globals are reset before the objects are freed, so that they do not point to freed memory
  // in between.
  current_procinfo = saved_info_;
  current_tg = saved_tg_;
  free_object(info);
  free_object(tg_);
}

// The index counts the declared parameters and skips hidden ones. For a routine that returns a
// record in memory, index 0 is still the first declared parameter and not the result's address.
tparavarsym* ta64routinebuilder::parameter(std::size_t index) const {
  std::size_t visible = 0;
  for (std::int32_t i = 0; def->parameters != nullptr && i < def->parameters->item_count(); ++i) {
    tparavarsym* para = def->parameter_at(i);
    if (para->var_options.contains(vo_is_hidden_para)) continue;
    if (visible++ == index) return para;
  }
  ADD_FAILURE() << "no parameter " << index;
  return nullptr;
}

// Finds the address parameter that declare_routine() adds for a result in memory. For any other
// routine it records a failure and returns null.
tparavarsym* ta64routinebuilder::result_parameter() const {
  for (std::int32_t i = 0; def->parameters != nullptr && i < def->parameters->item_count(); ++i)
    if (def->parameter_at(i)->var_options.contains(vo_is_funcret)) return def->parameter_at(i);
  ADD_FAILURE() << "no hidden result parameter";
  return nullptr;
}

TRegister ta64routinebuilder::parameter_value(std::size_t index) {
  tparavarsym* para = parameter(index);
  if (para == nullptr) return 0;
  tdef* type = para->var_def;
  // A copy is used, so forcing the value into a vector register changes this description and not
  // the one stored in the symbol.
  tlocation loc = para->local_loc;
  if (a64run_is_floating(type)) {
    current_hlcg->force_location_into_mm_register(&body, loc, type, true);
    return loc.register_;
  }
  // An integer is loaded into a new register, which the caller may modify without touching the
  // parameter. The value keeps its declared type; nothing is widened here.
  const TRegister r = current_hlcg->new_register_matching_def(&body, type);
  current_hlcg->load_location_to_register(&body, type, type, loc, r);
  return r;
}

TRegister ta64routinebuilder::call_function(tprocdef* callee) {
  // The call may overwrite the volatile registers, so they are reserved around it and the
  // allocator keeps live values elsewhere.
  current_hlcg->reserve_volatile_registers(&body);
  TCGPara result;
  current_hlcg->call_routine_by_name(&body, callee, callee->assembler_name(), {}, nullptr, false, result);
  current_hlcg->release_volatile_registers(&body);
  // The result's registers stay claimed until the value is taken over.
  for (const TCGParaLocation* part = result.first_part; part != nullptr; part = part->next)
    reserve_parameter_part_register(&body, *part);
  tlocation value;
  // The value is described as LOC_REGISTER, which suits integer results; the empty argument list
  // in the call above likewise fits callees without parameters.
  clear_location(value, LOC_REGISTER, tcgsize_of_type(callee->result_def));
  load_parameter_from_incoming_location(&body, callee->result_def, result, value, false);
  result.clear_if_temporary();
  return value.register_;
}

// Moves the value to where the calling convention expects the result. It emits code into the body,
// so it must be called before finish().
void ta64routinebuilder::return_register(tdef* type, TRegister r) {
  tlocation loc;
  clear_location(loc, a64run_is_floating(type) ? LOC_MMREGISTER : LOC_REGISTER, tcgsize_of_type(type));
  loc.register_ = r;
  current_hlcg->load_location_to_result_location(&body, type, loc,
                                                 paramanager->cached_result_location(def, calleeside));
}

void ta64routinebuilder::finish(const std::function<void()>& after_allocation) {
  release_variable_locations(&body, def->parameter_table);
  release_variable_locations(&body, def->local_table);
  TAsmList saves;
  TAsmList restores;
  // The saves go to the front of the body and the restores to its end before allocation, so the
  // allocator sees them together with the code they enclose.
  save_used_callee_saved_registers(&saves);
  restore_used_callee_saved_registers(&restores);
  body.move_list_to_front(saves);
  body.append_list(restores);
  // No head: every allocation marker, also one before the first instruction,
  // lies after the head, as in the compiler (the routine's entry symbol).
  current_cg->allocate_registers_in_list(&body, nullptr);
  // At this point the spill slots and the set of used registers are settled, but the entry code
  // does not exist yet. A callback can inspect them or, by marking more registers as used, still
  // change the frame.
  if (after_allocation) after_allocation();
  TAsmList entry;
  TAsmList exit;
  // Entry and exit code come after allocation because the frame size and the registers to save
  // depend on its outcome. They go into lists of their own and are not allocated again.
  emit_routine_entry_code(&entry);
  emit_routine_exit_code(&exit);
  TAsmList code;
  current_hlcg->emit_routine_entry_symbols(&code);
  code.append_list(entry);
  code.append_list(body);
  code.append_list(exit);
  current_hlcg->emit_routine_end_symbol(&code);
  // The allocators have to last until here, as the entry and exit code depend on their record of
  // used registers. Setting the flag afterwards keeps the destructor from tearing them down a
  // second time.
  current_cg->tear_down_register_allocators();
  finished_ = true;
  current_hlcg->insert_routine_code_into_output(def, &code, nullptr);
}

// ---------------------------------------------------------------------------
// The fixture

void AArch64RunFixture::SetUp() {
  HlCallFixture::SetUp();
  // The base fixture's parameter manager is set aside, not freed; TearDown() frees the AArch64 one
  // and puts this one back.
  saved_manager_ = paramanager;
  paramanager = nullptr;
  cpupara_initialisation();
  saved_c_like_ = c_like_conventions;
  saved_caller_cleanup_ = caller_cleanup_conventions;
  // These sets are global too. They include pocall_cdecl, the convention declare_routine() gives
  // to every routine.
  c_like_conventions = tproccalloptions{pocall_cdecl, pocall_cppdecl, pocall_mwpascal, pocall_sysv_abi_cdecl,
                                        pocall_ms_abi_cdecl};
  caller_cleanup_conventions = c_like_conventions + tproccalloptions{pocall_syscall};
  ncgutil_initialisation();
  saved_spill_class_ = spill_instruction_class;
  aasmcpu_spill_initialisation();
  make_code_generators();
  std::string pattern = (fs::temp_directory_path() / "qxc_a64run_XXXXXX").string();
  // mkdtemp() replaces the X characters in the string itself, so it needs a writable buffer.
  // work_dir is set after it succeeds and otherwise stays empty, which TearDown() checks before
  // deleting.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  work_dir = pattern;
}

void AArch64RunFixture::TearDown() {
  release_code_generators();
  spill_instruction_class = saved_spill_class_;
  for (tprocdef* d : routines_) free_object(d);
  c_like_conventions = saved_c_like_;
  caller_cleanup_conventions = saved_caller_cleanup_;
  free_object(paramanager);
  paramanager = saved_manager_;
  // After a failure the directory stays, with the assembler text and any objects built from it.
  // Otherwise it is removed, and the error_code overload keeps a failed removal from throwing.
  if (!work_dir.empty() && !HasFailure()) {
    std::error_code ignored;
    fs::remove_all(work_dir, ignored);
  }
  HlCallFixture::TearDown();
}

tprocdef* AArch64RunFixture::declare_routine(const std::string& name, tdef* result,
                                             const std::vector<std::pair<std::string, tdef*>>& parameters) {
  tprocdef* def = create<tprocdef>(2, false);
  // The fixture owns the definition and frees it in TearDown(), so it outlives the builders that
  // refer to it.
  routines_.push_back(def);
  def->result_def = result;
  def->calling_convention = pocall_cdecl;
  def->routine_options.include(po_global);
  def->assign_assembler_name(shortstring(name));
  std::uint16_t number = 10;
  // The convention must already be set, since the parameter manager is given the definition when
  // it decides whether the result goes through memory.
  if (result != void_type && paramanager->returns_result_in_hidden_parameter(result, def)) {
    // A result in memory: its address is a hidden first parameter.
    auto* hidden = create<tparavarsym>(shortstring("result"), std::uint16_t(1), vs_out, result,
                                       tvaroptions{vo_is_funcret, vo_is_hidden_para});
    def->parameter_table->insert_symbol(hidden, false);
  }
  for (const auto& [para_name, type] : parameters) {
    auto* para = create<tparavarsym>(shortstring(para_name), number, vs_value, type, tvaroptions{});
    // Declared parameters are numbered 10, 20, 30 and so on, which leaves 1 for the hidden result
    // in front of them.
    number = static_cast<std::uint16_t>(number + 10);
    def->parameter_table->insert_symbol(para, false);
  }
  // parameter() and result_parameter() walk this list and not the symbol table, so it is rebuilt
  // once all symbols are inserted.
  def->rebuild_parameter_list();
  return def;
}

trecorddef* AArch64RunFixture::record_of(const std::string& name, const std::vector<tdef*>& fields) {
  auto* table = create<trecordsymtable>(name, 8, 1, 8);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    tfieldvarsym* field =
        tfieldvarsymclass->construct(shortstring("F" + std::to_string(i)), vs_value, fields[i], tvaroptions());
    table->insert_symbol(field, false);
    table->insert_field(field, vis_public);
  }
  // Rounds the size up to the record's alignment after the last field. Records of bytes get no
  // padding, so seven byte fields stay at 7 bytes.
  table->align_record_size();
  return create<trecorddef>(shortstring(name), table);
}

// A large record or a hidden result arrives as an address, a small record as its contents. Asking
// the parameter manager lets one helper return a reference to the data in both cases.
treference AArch64RunFixture::parameter_data(ta64routinebuilder& routine, tparavarsym* para) {
  const bool by_address =
      paramanager->passes_by_address(para->var_spez, para->var_def, routine.def->calling_convention);
  treference ref;
  current_hlcg->reference_from_location(&routine.body, para->var_def, para->local_loc, ref, by_address, 1);
  return ref;
}

tlocalvarsym* AArch64RunFixture::add_local(tprocdef* def, const std::string& name, tdef* type) {
  auto* var = create<tlocalvarsym>(shortstring(name), vs_value, type, tvaroptions{});
  def->local_table->insert_symbol(var, false);
  return var;
}

std::string AArch64RunFixture::write_assembler_text() {
  const std::string path = work_dir + "/routines.s";
  TAArch64Assembler* writer = create<TAArch64Assembler>(aarch64_gas_assembler_info, false);
  writer->asm_file_name = path;
  writer->writer->open_output(cut_normal);
  writer->write_assembler_file();
  // The output is closed before the file is read back, so that buffered text is on disk by then.
  writer->writer->close_output();
  free_object(writer);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A missing tool counts as a test failure and not as a skip. The lookup uses the shell's own
// "command -v", so it needs no further program.
bool AArch64RunFixture::require_tool(const std::string& tool) {
  if (run_tool("command -v " + tool).exit_code == 0) return true;
  ADD_FAILURE() << "the tool \"" << tool << "\" is not installed";
  return false;
}

ta64toolrun AArch64RunFixture::run_tool(const std::string& command) {
  const qxc_test::tcommandrun run = qxc_test::run_command(command);
  return {run.exit_code, run.output};
}

bool AArch64RunFixture::assemble_routines() {
  if (!require_tool("aarch64-linux-gnu-as")) return false;
  const std::string text = write_assembler_text();
  const ta64toolrun as = run_tool("aarch64-linux-gnu-as -o " + a64run_quoted(work_dir + "/routines.o") + " " +
                                  a64run_quoted(work_dir + "/routines.s"));
  if (as.exit_code != 0) {
    // The generated text is included because the assembler's messages refer to lines in it.
    ADD_FAILURE() << "the assembler refused the routines:\n" << as.output << "\n" << text;
    return false;
  }
  return true;
}

std::string AArch64RunFixture::disassembly() {
  if (!require_tool("aarch64-linux-gnu-objdump")) return "";
  const ta64toolrun dump =
      run_tool("aarch64-linux-gnu-objdump -d --no-show-raw-insn " + a64run_quoted(work_dir + "/routines.o"));
  std::string out;
  std::istringstream lines(dump.output);
  std::string line;
  while (std::getline(lines, line)) {
    // "   4:\tmov\tx29, sp" : address, colon, tab, mnemonic, tab, operands.
    const std::size_t colon = line.find(":\t");
    // Instruction lines have nothing but blanks and hex digits before the colon. Headings such as
    // "0000000000000000 <qx_empty>:" have no tab after the colon and are dropped by the first
    // test.
    if (colon == std::string::npos || line.find_first_not_of(" 0123456789abcdef") != colon) continue;
    std::string instruction = line.substr(colon + 2);
    // objdump may add a remark after "//", for example the value of an immediate in another base;
    // it is no part of the instruction.
    const std::size_t comment = instruction.find("//");
    if (comment != std::string::npos) instruction.erase(comment);
    std::string spaced;
    for (char c : instruction) {
      const char d = c == '\t' ? ' ' : c;
      // Leading blanks and runs of blanks collapse, so the example line above becomes "mov x29,
      // sp", and the tests do not depend on the column layout.
      if (d == ' ' && (spaced.empty() || spaced.back() == ' ')) continue;
      spaced += d;
    }
    while (!spaced.empty() && spaced.back() == ' ') spaced.pop_back();
    out += spaced + "\n";
  }
  return out;
}

// Returns the program's own exit code, or -1 when something fails before it runs. A test that
// expects 0 or 200 therefore fails in that case as well.
int AArch64RunFixture::run_with_harness(const std::vector<std::string>& harness_sources) {
  for (const char* tool : {"clang-14", "aarch64-linux-gnu-ld", "qemu-aarch64-static"})
    if (!require_tool(tool)) return -1;
  if (!assemble_routines()) return -1;
  std::vector<std::string> objects{work_dir + "/routines.o"};
  const std::string start = work_dir + "/start.o";
  const ta64toolrun as_start = run_tool("aarch64-linux-gnu-as -o " + a64run_quoted(start) + " " +
                                        a64run_quoted(std::string(a64run_harness_dir) + "/start.s"));
  if (as_start.exit_code != 0) {
    ADD_FAILURE() << "the start-up file does not assemble:\n" << as_start.output;
    return -1;
  }
  objects.push_back(start);
  std::vector<std::string> sources = harness_sources;
  sources.push_back("support.c");
  for (const std::string& source : sources) {
    // Objects are named after the stem of their source, records.c giving records.o. A harness
    // called routines.c or start.c would overwrite an object that is already on the list.
    const std::string object = work_dir + "/" + fs::path(source).stem().string() + ".o";
    // The harness is compiled as freestanding code because no C library is linked. -fno-builtin
    // keeps the compiler from treating functions with library names as the library's own.
    const ta64toolrun cc = run_tool("clang-14 --target=aarch64-linux-gnu -ffreestanding -fno-builtin -O1 -c -o " +
                                    a64run_quoted(object) + " " +
                                    a64run_quoted(std::string(a64run_harness_dir) + "/" + source));
    if (cc.exit_code != 0) {
      ADD_FAILURE() << "the harness " << source << " does not compile:\n" << cc.output;
      return -1;
    }
    objects.push_back(object);
  }
  const std::string program = work_dir + "/program";
  // The linker is called directly, so the entry point has to be named; _start must come from one
  // of the linked objects. A static program needs no AArch64 loader or shared libraries on the
  // host.
  std::string link = "aarch64-linux-gnu-ld -static -e _start -o " + a64run_quoted(program);
  for (const std::string& object : objects) link += " " + a64run_quoted(object);
  const ta64toolrun ld = run_tool(link);
  if (ld.exit_code != 0) {
    ADD_FAILURE() << "the program does not link:\n" << ld.output;
    return -1;
  }
  const ta64toolrun run = run_tool("qemu-aarch64-static " + a64run_quoted(program));
  // What the program printed goes to the test log even on success, because the exit code alone
  // does not tell which comparison failed.
  if (!run.output.empty()) std::fputs(run.output.c_str(), stdout);
  return run.exit_code;
}

}  // namespace qxc::testing_a64run

#endif
