// The PowerPC64 code-generator tests' sessions, rows and routine builder.
#include "powerpc64_cg_fixture.h"

#if defined(QXC_CPU_POWERPC64)

#include <map>
#include <regex>
#include <sstream>

#include "codegen/aasmtai.h"
#include "codegen/rgobj.h"
#include "cpu/powerpc64/aasmcpu_spill.h"
#include "cpu/powerpc64/agppcgas.h"
#include "cpu/powerpc64/ppcregtables.h"

namespace qxc::testing_ppc {

tppcroutinestate::tppcroutinestate() {
  saved_info_ = current_procinfo;
  saved_tg_ = current_tg;
  tg_ = create<ttgobj>();
  current_tg = tg_;
  info = create<tcpuprocinfo>(nullptr);
  current_procinfo = info;
  info->set_up_temp_area();
  current_cg->set_up_register_allocators();
}

tppcroutinestate::~tppcroutinestate() {
  if (!allocators_released) current_cg->tear_down_register_allocators();
  current_procinfo = saved_info_;
  current_tg = saved_tg_;
  free_object(info);
  free_object(tg_);
}

tppcsession::tppcsession() {
  saved_cg_ = current_cg;
  cg = create<tcgppc>();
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
  std::map<std::string, std::string> virtual_names;
  std::map<std::string, std::string> label_names;
  const std::regex virtual_register("[ifm]reg[0-9]+|\\.L[a-z]*[0-9]+");
  for (auto* p = static_cast<tai*>(list.first); p != nullptr; p = static_cast<tai*>(p->next)) {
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
  cg->reserve_cpu_register(&body, r(3));
  cg->move_register_to_register(&body, OS_64, OS_64, result, r(3));
  cg->allocate_registers_in_list(&body, static_cast<tai*>(body.first));
  TAsmList entry;
  TAsmList exit;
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
}

void Ppc64CgFixture::TearDown() {
  current_cg = saved_cg_;
  free_object(cg);
  spill_instruction_class = static_cast<const tspill_instruction_class*>(saved_spill_class_);
  current_settings = saved_settings_;
  PpcAsmFixture::TearDown();
}

}  // namespace qxc::testing_ppc

#endif
