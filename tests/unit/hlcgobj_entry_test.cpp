// Tests of routine entry and exit code on the test machine: a program's and
// a library's start-up and exit calls, managed and open-array parameters at
// entry and exit, the generic incoming-parameter move, the function result,
// the variable location comments, the entry symbols with Darwin aliases and
// the insertion of a finished routine into the module's lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/tgobj.h"
#include "codegen_fixture.h"
#include "driver/messageout.h"
#include "hlcgcall_fixture.h"
#include "symbols/defutil.h"
#include "symbols/symsym.h"

namespace qxc::testing_cpu {
namespace {

// The machine's generator with a profiling call that shows in the list.
class hentry_profiled_hlcg : public ttesthlcg {
  QXC_CLASS(hentry_profiled_hlcg, ttesthlcg)

  void emit_profiling_call(TAsmList* list) override { current_cg->call_routine_by_name(list, "profile_counter", false); }
};

class HlCgEntryTest : public HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    saved_c_like_ = c_like_conventions;
    c_like_conventions = tproccalloptions{pocall_cdecl, pocall_cppdecl, pocall_mwpascal, pocall_sysv_abi_cdecl,
                                          pocall_ms_abi_cdecl};
    saved_library_ = compiler_status.is_library;
  }
  void TearDown() override {
    for (tparavarsym* p : paras_)
      if (p->owner == nullptr) free_object(p);
    for (tprocdef* d : routines_) free_object(d);
    c_like_conventions = saved_c_like_;
    compiler_status.is_library = saved_library_;
    HlCallFixture::TearDown();
  }

  tprocdef* routine(tproccalloption convention, std::vector<tparavarsym*> parameters = {}) {
    tprocdef* def = create<tprocdef>(2, false);
    routines_.push_back(def);
    def->result_def = void_type;
    def->calling_convention = convention;
    def->assign_assembler_name("MyRoutine");
    for (tparavarsym* p : parameters) def->parameter_table->insert_symbol(p, false);
    def->rebuild_parameter_list();
    return def;
  }
  tparavarsym* parameter(const char* name, tvarspez spez, tdef* def) {
    auto* p = create<tparavarsym>(name, static_cast<std::uint16_t>(10 * (paras_.size() + 1)), spez, def,
                                  tvaroptions{});
    paras_.push_back(p);
    return p;
  }
  // The body keeps the value at the offset from the frame register.
  static void place_in_frame(tabstractnormalvarsym* var, std::int64_t offset, TCgSize size) {
    clear_reference_location(var->initial_loc, LOC_REFERENCE, size, 8, tvolatilityset{});
    var->initial_loc.reference.base = ttestbackend::frame_register();
    var->initial_loc.reference.offset = offset;
    var->local_loc = var->initial_loc;
  }
  static std::vector<std::string> called_names(const TAsmList& list) {
    std::vector<std::string> names;
    for (auto* item = list.first; item != nullptr; item = item->next)
      if (static_cast<tai*>(item)->item_kind == ait_instruction &&
          static_cast<ttestinstruction*>(item)->test_op == tm_call)
        names.push_back(static_cast<ttestinstruction*>(item)->callee);
    return names;
  }

 private:
  std::vector<tparavarsym*> paras_;
  std::vector<tprocdef*> routines_;
  tproccalloptions saved_c_like_;
  bool saved_library_ = false;
};

constexpr TCgSize hentry_pointer_size = build_pointer_size == 8 ? OS_64 : OS_32;

TEST_F(HlCgEntryTest, ProgramBodyStartsTheUnitsAfterProfilingAndEndsWithTheExit) {
  struct body_case {
    const char* what;
    tproctypeoption kind;
    bool library;
    bool profiling;
    std::vector<std::string> calls;
  };
  const std::string init = name_of("kzr_initializeunits");
  const std::string lib_init = name_of("kzr_libinitializeunits");
  const std::string do_exit = name_of("kzr_do_exit");
  const body_case cases[] = {
      {"program", potype_proginit, false, false, {init, do_exit}},
      {"program with profiling", potype_proginit, false, true, {"profile_counter", init, do_exit}},
      {"library", potype_proginit, true, false, {lib_init}},
      {"unit initialisation", potype_unitinit, false, false, {}},
      {"routine with profiling", potype_none, false, true, {"profile_counter"}},
  };
  for (const auto& c : cases) {
    ttestcallsession session;
    hentry_profiled_hlcg profiled;
    thlcgobj* saved = current_hlcg;
    current_hlcg = &profiled;
    tprocdef* def = routine(pocall_stdcall);
    def->routine_kind = c.kind;
    session.routine->procdef = def;
    compiler_status.is_library = c.library;
    if (c.profiling) current_settings.module_switches.include(cs_profile);
    profiled.emit_body_start_code(&session.list);
    profiled.emit_body_end_code(&session.list);
    current_settings.module_switches.exclude(cs_profile);
    current_hlcg = saved;
    EXPECT_EQ(called_names(session.list), c.calls) << c.what;
    bool forced_line = false;
    for (auto* item = session.list.first; item != nullptr; item = item->next)
      forced_line |= static_cast<tai*>(item)->item_kind == ait_force_line;
    EXPECT_TRUE(forced_line) << c.what;
  }
}

TEST_F(HlCgEntryTest, ValueAnsistringParameterIsCountedAtEntryAndFinalisedAtExit) {
  ttestcallsession session;
  tparavarsym* s = parameter("s", vs_value, default_ansistring_type);
  tprocdef* def = routine(pocall_stdcall, {s});
  session.routine->procdef = def;
  place_in_frame(s, -8, hentry_pointer_size);
  session.hlcg->thlcgobj::store_incoming_parameters(&session.list);
  session.hlcg->finalize_at_routine_exit(&session.list);
  EXPECT_TRUE(session.routine->flags.contains(pi_needs_implicit_finally));
  ttestmachine machine(target_system.endian == endian_big, 0x10000);
  machine.write_register(make_register(R_INTREGISTER, 0, build_pointer_size == 8 ? R_SUBQ : R_SUBD), 0x7777);
  const auto calls = run(machine, session.list);
  ASSERT_EQ(calls.size(), 2u) << list_text(session.list);
  EXPECT_EQ(calls[0].name, name_of("kzr_ansistr_incr_ref"));
  EXPECT_EQ(calls[0].arguments, std::vector<std::uint64_t>{0x7777});
  EXPECT_EQ(calls[1].name, name_of("kzr_ansistr_decr_ref"));
  EXPECT_EQ(calls[1].arguments, std::vector<std::uint64_t>{ttestcallsession::frame_address - 8});
  EXPECT_EQ(machine.load(ttestcallsession::frame_address - 8, build_pointer_size), 0x7777u);
}

TEST_F(HlCgEntryTest, ManagedOutParameterIsInitialisedOnly) {
  ttestcallsession session;
  tparavarsym* o = parameter("o", vs_out, default_ansistring_type);
  tprocdef* def = routine(pocall_stdcall, {o});
  session.routine->procdef = def;
  place_in_frame(o, -8, hentry_pointer_size);
  session.hlcg->thlcgobj::store_incoming_parameters(&session.list);
  session.hlcg->finalize_at_routine_exit(&session.list);
  EXPECT_FALSE(session.routine->flags.contains(pi_needs_implicit_finally));
  ttestmachine machine(target_system.endian == endian_big, 0x10000);
  machine.write_register(make_register(R_INTREGISTER, 0, build_pointer_size == 8 ? R_SUBQ : R_SUBD), 0x500);
  machine.store(0x500, build_pointer_size, 0xABCD);
  const auto calls = run(machine, session.list);
  EXPECT_TRUE(calls.empty()) << list_text(session.list);
  EXPECT_EQ(machine.load(0x500, build_pointer_size), 0u);
}

TEST_F(HlCgEntryTest, ValueOpenArrayIsCopiedAndFreedExceptUnderCStyleConventions) {
  // The AArch64 targets copy only parameters marked for it.
  target_system.system = system_x86_64_linux;
  tarraydef* open = tarraydef::construct_open();
  open->assign_element_def(longint_type);
  struct open_case {
    tproccalloption convention;
    std::vector<const char*> calls;
  };
  const open_case cases[] = {{pocall_cdecl, {}}, {pocall_stdcall, {"kzr_getmem", "MOVE", "kzr_freemem"}}};
  for (const auto& c : cases) {
    ttestcallsession session;
    tparavarsym* a = parameter("a", vs_value, open);
    std::vector<tparavarsym*> paras{a};
    tparavarsym* high = nullptr;
    if (!c_like_conventions.contains(c.convention)) {
      high = parameter("$highA", vs_value, size_sint_type);
      paras.push_back(high);
    }
    tprocdef* def = routine(c.convention, paras);
    session.routine->procdef = def;
    place_in_frame(a, -8, hentry_pointer_size);
    if (high != nullptr) place_in_frame(high, -16, hentry_pointer_size);
    session.hlcg->thlcgobj::store_incoming_parameters(&session.list);
    session.hlcg->finalize_at_routine_exit(&session.list);
    std::vector<std::string> want;
    for (const char* helper_name : c.calls) want.push_back(name_of(helper_name));
    EXPECT_EQ(called_names(session.list), want) << static_cast<int>(c.convention) << "\n" << list_text(session.list);
  }
}

TEST_F(HlCgEntryTest, GenericIncomingParameterMoveCopiesFromTheStackSlotOnly) {
  ttestcallsession session;
  TCGPara para;
  para.def = qword_type;
  para.alignment = 8;
  TCGParaLocation* part = para.append_part();
  part->loc = LOC_REFERENCE;
  part->size = OS_64;
  part->def = qword_type;
  part->reference.base = NR_STACK_POINTER_REG;
  part->reference.offset = 16;
  tlocation destination;
  clear_reference_location(destination, LOC_REFERENCE, OS_64, 8, tvolatilityset{});
  destination.reference.base = ttestbackend::frame_register();
  destination.reference.offset = -8;
  session.hlcg->thlcgobj::store_incoming_parameter(&session.list, qword_type, para, destination, true);
  EXPECT_EQ(session.list.first, nullptr) << "a parameter used in place is not moved";
  session.hlcg->thlcgobj::store_incoming_parameter(&session.list, qword_type, para, destination, false);
  ttestmachine machine(target_system.endian == endian_big, 0x10000);
  machine.store(ttestcallsession::stack_address + 16, 8, 0x1122334455667788);
  run(machine, session.list);
  EXPECT_EQ(machine.load(ttestcallsession::frame_address - 8, 8), 0x1122334455667788u);

  struct error_case {
    TCGLoc part_kind;
    TCGLoc destination_kind;
    std::int32_t code;
  };
  const error_case errors[] = {{LOC_REFERENCE, LOC_REGISTER, 2011010308}, {LOC_REGISTER, LOC_REFERENCE, 2013102301}};
  for (const auto& e : errors) {
    TCGPara bad;
    bad.def = qword_type;
    TCGParaLocation* p = bad.append_part();
    p->loc = e.part_kind;
    p->size = OS_64;
    p->def = qword_type;
    if (e.part_kind == LOC_REGISTER) p->register_ = make_register(R_INTREGISTER, 1, R_SUBQ);
    tlocation d = destination;
    if (e.destination_kind == LOC_REGISTER) {
      clear_location(d, LOC_REGISTER, OS_64);
      d.register_ = make_register(R_INTREGISTER, 2, R_SUBQ);
    }
    EXPECT_EQ(qxc_test::internal_error_of(
                  [&] { session.hlcg->thlcgobj::store_incoming_parameter(&session.list, qword_type, bad, d, false); }),
              e.code);
    testing_symtable::internal_errors.clear();
  }
}

TEST_F(HlCgEntryTest, FunctionResultIsLoadedOnlyWhenUsedOrManaged) {
  struct result_case {
    const char* what;
    std::int32_t uses;
    bool loaded;
  };
  for (const auto& c : {result_case{"never referenced", 0, false}, result_case{"referenced", 1, true}}) {
    ttestcallsession session;
    tprocdef* def = routine(pocall_stdcall);
    def->result_def = longint_type;
    auto* result = create<tlocalvarsym>("result", vs_value, longint_type, tvaroptions{});
    def->parameter_table->insert_symbol(result, false);
    def->result_symbol = result;
    result->add_uses(c.uses);
    place_in_frame(result, -8, OS_S32);
    session.routine->procdef = def;
    session.hlcg->load_function_result(&session.list);
    EXPECT_EQ(session.list.first != nullptr, c.loaded) << c.what;
    if (!c.loaded) continue;
    ttestmachine machine(target_system.endian == endian_big, 0x10000);
    machine.store(ttestcallsession::frame_address - 8, 4, 0x12345);
    run(machine, session.list);
    EXPECT_EQ(machine.read_register(make_register(R_INTREGISTER, 0, R_SUBD)), 0x12345u) << list_text(session.list);
  }
}

TEST_F(HlCgEntryTest, VariableLocationCommentNamesTheBaseRegisterAndOffset) {
  const std::string base = assembler_name_of_register(ttestbackend::frame_register()).str();
  struct comment_case {
    std::int64_t offset;
    bool asm_source;
    std::string text;  // empty: no comment
  };
  const comment_case cases[] = {
      {-16, true, "Var i located at " + base + "-16, size=OS_64"},
      {8, true, "Var i located at " + base + "+8, size=OS_64"},
      {0, true, "Var i located at " + base + "+0, size=OS_64"},
      {-16, false, ""},
  };
  for (const auto& c : cases) {
    ttestcallsession session;
    auto* i = create<tlocalvarsym>("i", vs_value, int64_type, tvaroptions{});
    clear_reference_location(i->initial_loc, LOC_REFERENCE, OS_64, 8, tvolatilityset{});
    i->initial_loc.reference.base = ttestbackend::frame_register();
    i->initial_loc.reference.offset = c.offset;
    if (c.asm_source)
      current_settings.global_switches.include(cs_asm_source);
    else
      current_settings.global_switches.exclude(cs_asm_source);
    session.hlcg->emit_variable_location_comment(&session.list, i);
    const std::string text = list_text(session.list);
    EXPECT_EQ(text, c.text.empty() ? "" : "# " + c.text + "\n");
    EXPECT_EQ(i->local_loc.reference.offset, c.offset) << "the body uses the variable where it was placed";
    free_object(i);
  }
}

TEST_F(HlCgEntryTest, EntrySymbolsChainDarwinAliases) {
  struct alias_case {
    tsystem system;
    std::vector<std::string> references;
  };
  const alias_case cases[] = {{system_aarch64_darwin, {"Second", "MyRoutine", "Third", "Second"}},
                              {testing_nodes::build_linux_target(), {}}};
  for (const auto& c : cases) {
    target_system.system = c.system;
    ttestcallsession session;
    tprocdef* def = routine(pocall_stdcall);
    def->alias_names->append_string("Second");
    def->alias_names->append_string("Third");
    session.routine->procdef = def;
    session.hlcg->emit_routine_entry_symbols(&session.list);
    std::vector<std::string> references;
    int symbols = 0;
    for (auto* item = session.list.first; item != nullptr; item = item->next) {
      auto* hp = static_cast<tai*>(item);
      if (hp->item_kind == ait_directive && static_cast<tai_directive*>(hp)->directive == asd_reference)
        references.push_back(static_cast<tai_directive*>(hp)->directive_text);
      if (hp->item_kind == ait_symbol) ++symbols;
    }
    EXPECT_EQ(references, c.references);
    EXPECT_EQ(symbols, 3);
    EXPECT_EQ(def->code_start_item(), session.list.last);
  }
}

TEST_F(HlCgEntryTest, FinishedRoutineGoesIntoItsListAfterASectionOfItsLowerCaseName) {
  for (bool assembler : {false, true}) {
    ttestcallsession session;
    tprocdef* def = routine(pocall_stdcall);
    if (assembler) def->routine_options.include(po_assembler);
    TAsmList code;
    TAsmList body_data;
    code.append_item(tai_comment::create_with_text([] {
      char* t = new char[5];
      std::memcpy(t, "body", 5);
      return t;
    }()));
    body_data.append_item(tai_comment::create_with_text([] {
      char* t = new char[5];
      std::memcpy(t, "data", 5);
      return t;
    }()));
    session.hlcg->insert_routine_code_into_output(def, &code, &body_data);
    TAsmList* target = data->lists[assembler ? al_pure_assembler : al_procedures];
    TAsmList* other = data->lists[assembler ? al_procedures : al_pure_assembler];
    EXPECT_TRUE(other->is_empty());
    auto* section = static_cast<tai*>(target->first);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->item_kind, ait_section);
    EXPECT_EQ(static_cast<tai_section*>(section)->section_name.value().str(), "myroutine");
    EXPECT_EQ(list_text(*target), "# body\n# data\n");
    EXPECT_TRUE(code.is_empty());
    target->free_all_items();
  }
}

TEST_F(HlCgEntryTest, UnitLevelRegisterVariablesStartAtZero) {
  struct zero_case {
    const char* what;
    TCGLoc kind;
    tdef* def;
    std::int32_t error;  // 0: none
  };
  const zero_case cases[] = {
      {"integer register", LOC_CREGISTER, longint_type, 0},
      {"vector register", LOC_CMMREGISTER, s64real_type, 0},
      {"not placed", LOC_INVALID, longint_type, 0},
      {"in memory", LOC_REFERENCE, longint_type, 200410124},
  };
  for (const auto& c : cases) {
    ttestcallsession session;
    auto* var = create<tstaticvarsym>("v", vs_value, c.def, tvaroptions{});
    const TCgSize size = c.kind == LOC_CMMREGISTER ? OS_F64 : OS_S32;
    if (c.kind == LOC_REFERENCE) {
      clear_reference_location(var->initial_loc, LOC_REFERENCE, size, 4, tvolatilityset{});
    } else if (c.kind != LOC_INVALID) {
      clear_location(var->initial_loc, c.kind, size);
      var->initial_loc.register_ = c.kind == LOC_CMMREGISTER ? session.hlcg->new_mm_register(&session.list, c.def)
                                                             : session.hlcg->new_integer_register(&session.list, c.def);
    }
    if (c.kind == LOC_CMMREGISTER) {
      // The register holds a value before it is cleared.
      session.hlcg->load_reference_to_mm_register(&session.list, c.def, c.def, at(session, 0x300), var->initial_loc.register_,
                                                  scalar_move_shuffle);
    }
    const std::int32_t error =
        qxc_test::internal_error_of([&] { session.hlcg->zero_register_variable(var, &session.list); });
    testing_symtable::internal_errors.clear();
    EXPECT_EQ(error, c.error) << c.what;
    if (c.error == 0 && c.kind != LOC_INVALID) {
      ttestmachine machine(target_system.endian == endian_big, 0x10000);
      machine.store(0x300, 8, 0x4009000000000000u);
      run(machine, session.list);
      EXPECT_EQ(machine.read_register(var->initial_loc.register_), 0u) << c.what << "\n" << list_text(session.list);
    }
    if (c.kind == LOC_INVALID) {
      EXPECT_EQ(session.list.first, nullptr) << c.what;
    }
    free_object(var);
  }
}

}  // namespace
}  // namespace qxc::testing_cpu
