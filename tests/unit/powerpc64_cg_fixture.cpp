// The PowerPC64 code-generator tests' sessions, rows and routine builder.
#include "powerpc64_cg_fixture.h"

#if defined(QXC_CPU_POWERPC64)

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "codegen/aasmtai.h"
#include "codegen/rgobj.h"
#include "cpu/powerpc64/aasmcpu_spill.h"
#include "cpu/powerpc64/agppcgas.h"
#include "cpu/powerpc64/ppcregtables.h"
#include "test_support.h"

namespace qxc::testing_ppc {

// Swaps the compiler's current routine, temporaries, generators and register allocators for test
// ones, and puts the old ones back when the test objects go. On that ground a routine is built in
// a fixed order: arguments are moved out of their registers, the test adds body code and calls,
// and `finish` allocates registers, adds entry and exit code and hands everything to the module's
// code list. The run fixture then writes the module as text, appends a generated `main` that calls
// the routines on input pairs, and compares the doublewords it writes with the expected ones.
tppcroutinestate::tppcroutinestate() {
  saved_info_ = current_procinfo;
  saved_tg_ = current_tg;
  tg_ = create<ttgobj>();
  current_tg = tg_;
  info = create<tcpuprocinfo>(nullptr);
  current_procinfo = info;
  info->set_up_temp_area();
  // The generator may be shared with an enclosing state, so its allocators are put aside and the
  // slots cleared before new ones are set up; otherwise the enclosing routine's allocators would
  // be lost.
  std::copy(std::begin(current_cg->allocators), std::end(current_cg->allocators), std::begin(saved_allocators_));
  std::fill(std::begin(current_cg->allocators), std::end(current_cg->allocators), nullptr);
  current_cg->set_up_register_allocators();
}

tppcroutinestate::~tppcroutinestate() {
  // Has to run before the saved allocators are copied back, or those of the enclosing state would
  // be torn down instead. After `finish` the flag is set and the step is skipped, since it has
  // been done already.
  if (!allocators_released) current_cg->tear_down_register_allocators();
  std::copy(std::begin(saved_allocators_), std::end(saved_allocators_), std::begin(current_cg->allocators));
  current_procinfo = saved_info_;
  current_tg = saved_tg_;
  free_object(info);
  free_object(tg_);
}

tppcsession::tppcsession() {
  saved_cg_ = current_cg;
  cg = create<tcgppc>();
  // Has to be current before the state is created, since the state's constructor works on
  // `current_cg`. For the same reason the destructor deletes the state before it switches back.
  current_cg = cg;
  state_ = new tppcroutinestate();
  info = state_->info;
}

tppcsession::~tppcsession() {
  list.free_all_items();
  delete state_;
  current_cg = saved_cg_;
  free_object(cg);
}

std::vector<std::string> ppc_rows(TAsmList& list) {
  // The writer's instruction texts, without a file.
  auto* writer = create<TPPCGNUAssembler>(ppc_gas_assembler_info, false);
  auto* spell = static_cast<TPPCInstrWriter*>(writer->instr_writer);
  std::vector<std::string> rows;
  // Both maps live for the whole list, so a register keeps its number from row to row. The three
  // register kinds share one count and labels have another.
  std::map<std::string, std::string> virtual_names;
  std::map<std::string, std::string> label_names;
  const std::regex virtual_register("[ifm]reg[0-9]+|\\.L[a-z]*[0-9]+");
  for (auto* p = static_cast<tai*>(list.first); p != nullptr; p = static_cast<tai*>(p->next)) {
    // Labels are items of their own, so a row shows `L1` where it is branched to, not where it
    // stands.
    if (p->item_kind != ait_instruction) continue;
    const auto* i = static_cast<const taicpu*>(p);
    std::string text;
    if (!opcode_transfers_control(i->opcode)) {
      text = opcode_text(i->opcode);
      for (int n = 0; n < i->operand_count; ++n) text += (n == 0 ? " " : ",") + spell->operand_text(*i->operands[n]);
    } else if (i->opcode == a_b || i->opcode == a_bl || i->opcode == a_ba || i->opcode == a_bla) {
      text = std::string(opcode_text(i->opcode)) + " " + spell->jump_operand_text(i->operand_count > 0 ? i->operands[0] : nullptr);
    } else {
      text = spell->branch_mnemonic_text(i->opcode, i->condition).substr(1);
      for (char& c : text)
        if (c == '\t') c = ' ';
      // A text that ends in a space holds just the mnemonic, and the target follows directly, as
      // in `bdnz L1`. `bne+ cr7` already has an operand and needs the comma.
      if (!text.empty() && text.back() != ' ' && i->operand_count > 0) text += ',';
      text += spell->jump_operand_text(i->operand_count > 0 ? i->operands[0] : nullptr);
    }
    // Virtual registers by order of appearance.
    std::string renamed;
    std::sregex_iterator it(text.begin(), text.end(), virtual_register);
    std::size_t last = 0;
    for (; it != std::sregex_iterator(); ++it) {
      renamed += text.substr(last, static_cast<std::size_t>(it->position()) - last);
      const bool is_label = it->str()[0] == '.';
      auto& names = is_label ? label_names : virtual_names;
      // A known name keeps its entry, since emplace does not overwrite. The number comes from the
      // size before insertion: the first register seen, say ireg40, becomes %1 and the next new
      // one %2.
      auto [entry, added] =
          names.emplace(it->str(), (is_label ? "L" : "%") + std::to_string(names.size() + 1));
      renamed += entry->second;
      last = static_cast<std::size_t>(it->position() + it->length());
    }
    renamed += text.substr(last);
    rows.push_back(renamed);
  }
  free_object(writer);
  return rows;
}

// ---------------------------------------------------------------------------
// Routines.

tppcroutine::tppcroutine(const std::string& name, int argument_count)
    : cg(static_cast<tcgppc*>(current_cg)), info(state.info), name_(name) {
  // All argument registers are claimed before the first move and released after the last, so that
  // the register chosen for argument 0 cannot be r4 while r4 still holds argument 1.
  for (int i = 0; i < argument_count; ++i) cg->reserve_cpu_register(&body, r(3 + i));
  for (int i = 0; i < argument_count; ++i) {
    const TRegister v = cg->new_integer_register(&body, OS_64);
    cg->move_register_to_register(&body, OS_64, OS_64, r(3 + i), v);
    arguments.push_back(v);
  }
  for (int i = 0; i < argument_count; ++i) cg->release_cpu_register(&body, r(3 + i));
}

tppcroutine::~tppcroutine() { body.free_all_items(); }

TRegister tppcroutine::call(const std::string& callee, TRegister argument) {
  // What the volatile registers of the ABI are until the parameter manager
  // names them: r0, r3-r12, f0-f13.
  std::vector<TRegister> volatile_registers = {r(0)};
  for (int n = 3; n <= 12; ++n) volatile_registers.push_back(r(n));
  for (int n = 0; n <= 13; ++n) volatile_registers.push_back(f(n));
  // The argument register first, so that the argument need not live on
  // while the others are claimed.
  cg->reserve_cpu_register(&body, r(3));
  cg->move_register_to_register(&body, OS_64, OS_64, argument, r(3));
  // Claiming these keeps values that are needed after the call out of them. r3 is left out here
  // and in the release loop, because it carries the argument in and the result out.
  for (TRegister v : volatile_registers)
    if (v != r(3)) cg->reserve_cpu_register(&body, v);
  cg->call_routine_by_name(&body, shortstring(callee), false);
  for (TRegister v : volatile_registers)
    if (v != r(3)) cg->release_cpu_register(&body, v);
  const TRegister result = cg->new_integer_register(&body, OS_64);
  cg->move_register_to_register(&body, OS_64, OS_64, r(3), result);
  cg->release_cpu_register(&body, r(3));
  return result;
}

void tppcroutine::finish(TRegister result) {
  // Not released again in this method: r3 has to hold the result until the routine returns.
  cg->reserve_cpu_register(&body, r(3));
  cg->move_register_to_register(&body, OS_64, OS_64, result, r(3));
  // No head: every allocation marker, also one before the first instruction,
  // lies after the head, as in the compiler (the routine's entry symbol).
  cg->allocate_registers_in_list(&body, nullptr);
  TAsmList entry;
  TAsmList exit;
  // Register allocation may add spill slots, so the frame size is settled after it and before the
  // entry and exit code is made.
  info->compute_frame_size();
  cg->emit_routine_entry(&entry, 0, false);
  cg->emit_routine_exit(&exit, 0, false);
  entry_rows = ppc_rows(entry);
  exit_rows = ppc_rows(exit);
  TAsmList* code = current_asmdata->lists[al_procedures];
  append_section_with_alignment(code, sec_code, shortstring(name_), 16, secorder_default);
  code->append_item(tai_symbol::start_global_symbol_by_name(shortstring(name_), AT_FUNCTION, 0, nullptr));
  code->append_list(entry);
  code->append_list(body);
  code->append_list(exit);
  code->append_item(tai_symbol_end::end_symbol_by_name(shortstring(name_)));
  cg->tear_down_register_allocators();
  state.allocators_released = true;
}

// ---------------------------------------------------------------------------
// The fixture.

void Ppc64CgFixture::SetUp() {
  PpcAsmFixture::SetUp();
  saved_settings_ = current_settings;
  saved_spill_class_ = spill_instruction_class;
  aasmcpu_spill_initialisation();
  saved_cg_ = current_cg;
  cg = create<tcgppc>();
  current_cg = cg;
  saved_hlcg_ = current_hlcg;
  hlcg = create<thlcgcpu>();
  current_hlcg = hlcg;
}

void Ppc64CgFixture::TearDown() {
  current_hlcg = saved_hlcg_;
  free_object(hlcg);
  current_cg = saved_cg_;
  free_object(cg);
  spill_instruction_class = static_cast<const tspill_instruction_class*>(saved_spill_class_);
  current_settings = saved_settings_;
  PpcAsmFixture::TearDown();
}

// ---------------------------------------------------------------------------
// Runs.

std::string Ppc64RunFixture::driver_text(const std::vector<troutinecase>& cases) {
  std::size_t total = 0;
  for (const troutinecase& c : cases) total += c.inputs.size();
  std::string text = "\t.text\n\t.globl\tmain\n\t.type\tmain,@function\nmain:\n";
  text += "\tmflr 0\n\tstd 0,16(1)\n\tstdu 1,-64(1)\n";
  // Builds a full 64-bit address in five instructions without the TOC. The parts are joined with
  // logical ors, so the unadjusted `@h` fits where an add would need `@ha`: 0x10028000 splits into
  // 0, 0, 0x1002 and 0x8000.
  auto address = [](const std::string& reg, const std::string& symbol) {
    return "\tlis " + reg + "," + symbol + "@highest\n\tori " + reg + "," + reg + "," + symbol + "@higher\n\tsldi " +
           reg + "," + reg + ",32\n\toris " + reg + "," + reg + "," + symbol + "@h\n\tori " + reg + "," + reg + "," +
           symbol + "@l\n";
  };
  text += address("31", "results");
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const std::string n = std::to_string(k);
    text += address("30", "inputs" + n);
    // r29 to r31 hold the count and the two pointers because a called routine must preserve them.
    // The loop tests at its end, so each case needs at least one input pair.
    text += "\tli 29," + std::to_string(cases[k].inputs.size()) + "\n";
    text += ".Ldrive" + n + ":\n\tld 3,0(30)\n\tld 4,8(30)\n\tbl " + cases[k].name +
            "\n\tnop\n\tstd 3,0(31)\n\taddi 30,30,16\n\taddi 31,31,8\n\taddic. 29,29,-1\n\tbne 0,.Ldrive" + n +
            "\n";
  }
  text += address("4", "results");
  // r31 has moved 8 bytes per result, so r31 - r4 is the length: 24 after three pairs.
  text += "\tsubf 5,4,31\n\tli 3,1\n\tli 0,4\n\tsc\n";  // write(1, results, length)
  text += "\tli 3,0\n\taddi 1,1,64\n\tld 0,16(1)\n\tmtlr 0\n\tblr\n";
  text += "\t.data\n";
  for (std::size_t k = 0; k < cases.size(); ++k) {
    text += "\t.balign 8\ninputs" + std::to_string(k) + ":\n";
    for (const auto& [a, b] : cases[k].inputs) text += "\t.quad " + std::to_string(a) + "," + std::to_string(b) + "\n";
  }
  text += "\t.bss\n\t.balign 8\nresults:\n\t.zero " + std::to_string(8 * total) + "\n";
  return text;
}

std::vector<std::uint64_t> Ppc64RunFixture::results_of(const std::vector<troutinecase>& cases) {
  // The driver brings its own `main`, so no routine of the module may have that name.
  const std::string program_text = file_text() + driver_text(cases);
  const std::string output = work_dir + "/results.bin";
  if (run_program_with_output(program_text, output) != 0) return {};
  std::ifstream in(output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint64_t> values(bytes.size() / 8);
  // The bytes are taken as they are: the program writes little-endian doublewords, which read
  // correctly on a little-endian host.
  std::memcpy(values.data(), bytes.data(), values.size() * 8);
  return values;
}

void Ppc64RunFixture::expect_results(const std::vector<troutinecase>& cases) {
  const std::vector<std::uint64_t> got = results_of(cases);
  std::size_t at = 0;
  std::size_t total = 0;
  for (const troutinecase& c : cases) total += c.expected.size();
  // Guards the indexing below: the empty result of a failed run stops here. The order of values
  // also relies on each case having as many expected values as input pairs.
  ASSERT_EQ(got.size(), total);
  int failures = 0;
  for (const troutinecase& c : cases) {
    for (std::size_t i = 0; i < c.expected.size(); ++i, ++at) {
      // A match short-circuits before the counter, so mismatches alone are counted, and those
      // after the twentieth are not printed. `at` still advances, as the loop header does it.
      if (got[at] == c.expected[i] || ++failures > 20) continue;
      ADD_FAILURE() << c.what << " of " << std::hex << c.inputs[i].first << ", " << c.inputs[i].second << ": got "
                    << got[at] << ", expected " << c.expected[i];
    }
  }
}

int Ppc64RunFixture::run_program_with_output(const std::string& text, const std::string& output) {
  const std::string program = work_dir + "/program";
  if (!link_program(text, program)) return -1;
  return qxc_test::run_command("qemu-ppc64le-static " + qxc_test::shell_quoted(program) + " > " +
                               qxc_test::shell_quoted(output))
      .exit_code;
}

}  // namespace qxc::testing_ppc

#endif
