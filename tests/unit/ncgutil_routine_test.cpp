// Routine entry, exit and variables on the test machine: where variables and
// parameters live, the incoming parameters moved there, the entry and exit
// code around the body, callee-saved registers, alias symbols, the release
// of variable locations and the register variables that loops synchronise.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "hlcgcall_fixture.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/nld.h"
#include "symbols/defutil.h"
#include "symbols/symsym.h"

namespace qxc::testing_cpu {
namespace {

// The machine's generator with the processor's entry and exit sequences
// shown as comments, so that their arguments and order can be read.
class nroutine_recording_hlcg : public ttesthlcg {
  QXC_CLASS(nroutine_recording_hlcg, ttesthlcg)

  void emit_routine_entry(TAsmList* list, aint frame_size, bool no_stack_frame) override {
    // The arguments become one string, such as "entry 32 nostackframe", with the suffix only when
    // the flag is set. The entry and exit tests compare these strings whole, so a change of
    // wording or spacing here has to be made there too.
    note(list, "entry " + std::to_string(frame_size) + (no_stack_frame ? " nostackframe" : ""));
  }
  void emit_routine_exit(TAsmList* list, aint parameter_size, bool no_stack_frame) override {
    note(list, "exit " + std::to_string(parameter_size) + (no_stack_frame ? " nostackframe" : ""));
  }
  static void note(TAsmList* list, const std::string& text) {
    // The callers pass temporary strings that end with the call, so the list item gets its own
    // heap copy. std::string::copy writes no terminator, which is why one more byte is allocated
    // and set by hand.
    char* owned = new char[text.size() + 1];
    text.copy(owned, text.size());
    owned[text.size()] = '\0';
    list->append_item(tai_comment::create_with_text(owned));
  }
};

// A call-frame writer whose entries show in the list.
class nroutine_recording_cfi : public TAsmCFI {
  QXC_CLASS(nroutine_recording_cfi, TAsmCFI)

  void open_frame_entry(TAsmList* list) override { nroutine_recording_hlcg::note(list, "cfi open"); }
  void close_frame_entry(TAsmList* list) override { nroutine_recording_hlcg::note(list, "cfi close"); }
};

// The expected size of a location that holds an address instead of the value: OS_64 where pointers
// have 8 bytes, otherwise OS_32.
constexpr TCgSize nroutine_pointer_size = build_pointer_size == 8 ? OS_64 : OS_32;

// Base of the tests below. It builds routines, parameters and locals by hand, keeps track of them
// for release, and puts back the global convention sets and the target description that the tests
// change. A typical test creates symbols, hands them to routine(), makes the result the session's
// procdef, and then runs the allocation or code generation step it wants to look at.
class NcgRoutineTest : public HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    ncgutil_initialisation();
    // The old values are taken before the sets are overwritten, because TearDown writes them back
    // for whatever test runs next in the process.
    saved_c_like_ = c_like_conventions;
    saved_caller_cleanup_ = caller_cleanup_conventions;
    c_like_conventions = tproccalloptions{pocall_cdecl, pocall_cppdecl, pocall_mwpascal, pocall_sysv_abi_cdecl,
                                          pocall_ms_abi_cdecl};
    // The caller cleans up for every C-like convention and for pocall_syscall. pocall_stdcall is
    // in neither set, so the tests use it where the callee has to remove its own parameters.
    caller_cleanup_conventions = c_like_conventions + tproccalloptions{pocall_syscall};
    saved_system_ = target_system;
  }
  void TearDown() override {
    // A symbol that was put into a routine's table has an owner and is left to it; only the ones
    // without an owner are freed here. This loop runs before the routines are freed because it
    // reads every symbol, also those that belong to a routine.
    for (tsym* s : loose_)
      if (s->owner == nullptr) free_object(s);
    for (tprocdef* d : routines_) free_object(d);
    c_like_conventions = saved_c_like_;
    caller_cleanup_conventions = saved_caller_cleanup_;
    target_system = saved_system_;
    HlCallFixture::TearDown();
  }

  // Makes a routine without a result, called "MyRoutine", with the given symbols in its tables.
  // Tests that need a result type, options or another routine kind set them on the returned
  // definition before they generate code.
  tprocdef* routine(tproccalloption convention, std::vector<tparavarsym*> parameters = {},
                    std::vector<tlocalvarsym*> locals = {}) {
    tprocdef* def = create<tprocdef>(2, false);
    routines_.push_back(def);
    def->result_def = void_type;
    def->calling_convention = convention;
    def->assign_assembler_name("MyRoutine");
    for (tparavarsym* p : parameters) def->parameter_table->insert_symbol(p, false);
    for (tlocalvarsym* l : locals) def->local_table->insert_symbol(l, false);
    // The list is derived from the parameter table, so it is rebuilt only after the last
    // insertion. Properties such as var_spez or var_options are therefore set on a parameter
    // before it is passed to this method.
    def->rebuild_parameter_list();
    return def;
  }
  tparavarsym* parameter(const char* name, tvarspez spez, tdef* def, tvaroptions options = {}) {
    // The parameter number comes from the count of symbols made so far: the first gets 10, the
    // second 20, and so on. Locals count as well because they share the list, so numbers may have
    // gaps but rise in order of creation.
    auto* p = create<tparavarsym>(name, static_cast<std::uint16_t>(10 * (loose_.size() + 1)), spez, def, options);
    loose_.push_back(p);
    return p;
  }
  tlocalvarsym* local(const char* name, tdef* def, tvaroptions options = {}) {
    auto* l = create<tlocalvarsym>(name, vs_value, def, options);
    loose_.push_back(l);
    return l;
  }
  // Parameters a0 .. a(n-1) of the type, Int64 unless given.
  std::vector<tparavarsym*> int64_parameters(int n, tdef* type = nullptr) {
    // Parameters are created in index order, so their numbers rise with the index and a8 of nine
    // is the last one, the one the tests expect on the stack.
    std::vector<tparavarsym*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(parameter(("a" + std::to_string(i)).c_str(), vs_value, type != nullptr ? type : int64_type));
    return out;
  }
  // Parameters come first, then locals, each table by its own call. Tests that look at one table
  // only call the allocation directly.
  static void allocate_all(TAsmList* list, tprocdef* def) {
    allocate_variable_locations(list, def, def->parameter_table);
    allocate_variable_locations(list, def, def->local_table);
  }
  static bool is_frame_temporary(const tlocation& loc) {
    // The base register alone would not be enough, since a stack parameter used in place can also
    // be addressed from a frame register. Only a location that carries a temporary's position
    // counts as a slot handed out by the temporary generator.
    return loc.kind == LOC_REFERENCE && loc.reference.base == ttestbackend::frame_register() &&
           loc.reference.temp_position != no_temp_position;
  }
  // Collects the comment texts in list order and passes over every other item, so a test can
  // compare the sequence of recorded calls without depending on the instructions between them.
  static std::vector<std::string> comments(const TAsmList& list) {
    std::vector<std::string> out;
    for (auto* item = list.first; item != nullptr; item = item->next)
      if (static_cast<tai*>(item)->item_kind == ait_comment) out.emplace_back(static_cast<tai_comment*>(item)->text);
    return out;
  }
  // Returns the registers of the ra_sync markers in list order, repeats included. Allocation and
  // release markers have the same item kind and are told apart by their allocation type.
  static std::vector<TRegister> synchronised(const TAsmList& list) {
    std::vector<TRegister> out;
    for (auto* item = list.first; item != nullptr; item = item->next) {
      auto* hp = static_cast<tai*>(item);
      if (hp->item_kind == ait_regalloc && static_cast<tai_regalloc*>(hp)->allocation_type == ra_sync)
        out.push_back(static_cast<tai_regalloc*>(hp)->register_);
    }
    return out;
  }

 private:
  // Holds each symbol made by parameter() and local(), whether or not it was put into a table. Its
  // size also determines the next parameter number.
  std::vector<tsym*> loose_;
  std::vector<tprocdef*> routines_;
  tproccalloptions saved_c_like_;
  tproccalloptions saved_caller_cleanup_;
  // A copy of the whole target description, so that a test may change its flags or ABI without
  // those changes reaching later tests.
  tsysteminfo saved_system_{};
};

// ---------------------------------------------------------------------------
// Variable locations

TEST_F(NcgRoutineTest, LocalVariablesLiveInFrameTemporariesRegistersOrTheResultLocation) {
  // The order matters: the test treats every kind from lk_nostackframe_result onwards as a
  // function result, so a new kind for an ordinary variable belongs before it.
  enum local_kind { lk_plain, lk_register, lk_nostackframe_result, lk_unused_delphi_result, lk_used_delphi_result };
  struct local_case {
    const char* what;
    local_kind kind;
    TCGLoc loc;
    bool temporary;
  };
  const local_case cases[] = {
      {"a plain variable takes a frame temporary", lk_plain, LOC_REFERENCE, true},
      {"a register variable takes a register", lk_register, LOC_CREGISTER, false},
      {"the result of a frameless assembler function stays where the caller expects it", lk_nostackframe_result,
       LOC_REGISTER, false},
      {"an unused result of a Delphi-mode assembler function lives in register 0", lk_unused_delphi_result,
       LOC_REGISTER, false},
      {"a used one takes a frame temporary", lk_used_delphi_result, LOC_REFERENCE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    // The register variable and Delphi switches are cleared for each case and set again only where
    // the case calls for them, so the result does not depend on the cases that ran before.
    current_settings.optimizer_switches.exclude(cs_opt_regvar);
    current_settings.mode_switches.exclude(m_delphi);
    const bool result = c.kind >= lk_nostackframe_result;
    tlocalvarsym* v = local(result ? "result" : "v", int64_type, result ? tvaroptions{vo_is_funcret} : tvaroptions{});
    tprocdef* def = routine(pocall_stdcall, {}, {v});
    session.routine->procdef = def;
    // All three result cases are assembler functions. They differ only in the frameless option,
    // the Delphi mode and whether the result is used.
    if (result) {
      def->result_def = int64_type;
      def->routine_options.include(po_assembler);
    }
    switch (c.kind) {
      case lk_register:
        current_settings.optimizer_switches.include(cs_opt_regvar);
        v->var_regable = vr_intreg;
        break;
      case lk_nostackframe_result:
        def->routine_options.include(po_nostackframe);
        break;
      case lk_used_delphi_result:
        // A single reference is the only difference between the used and the unused Delphi result,
        // and it moves the expected location from register 0 to a frame temporary. The case then
        // falls through to share the mode switch.
        v->ref_count = 1;
        [[fallthrough]];
      case lk_unused_delphi_result:
        current_settings.mode_switches.include(m_delphi);
        break;
      default:
        break;
    }
    allocate_variable_locations(&session.list, def, def->local_table);
    EXPECT_EQ(v->initial_loc.kind, c.loc);
    EXPECT_EQ(is_frame_temporary(v->initial_loc), c.temporary);
    // Equal bounds mean that the temporary generator handed out nothing, so this also catches a
    // slot that was reserved although the variable ended up in a register.
    EXPECT_EQ(current_tg->last_temp != current_tg->first_temp, c.temporary) << "no frame slot unless it is used";
    if (c.loc == LOC_CREGISTER) {
      EXPECT_NE(v->initial_loc.register_, 0u);
    }
    // Covers both the frameless result and the unused Delphi result: each is expected in integer
    // register number 0. The comparison uses the number and the file only, not the register's
    // width.
    if (c.loc == LOC_REGISTER) {
      EXPECT_EQ(superregister_of(v->initial_loc.register_), 0u);
      EXPECT_EQ(register_type_of(v->initial_loc.register_), R_INTREGISTER);
    }
    if (c.temporary) {
      EXPECT_EQ(current_tg->temp_type(v->initial_loc.reference), tt_persistent);
    }
    EXPECT_EQ(v->local_loc.kind, c.loc) << "the body starts from the initial location";
  }
}

TEST_F(NcgRoutineTest, ParametersLiveInTemporariesRegistersOrWhereTheCallerPutThem) {
  // Each kind selects a parameter, its options and the routine's options in the loop below. The
  // filter and assembler kinds change the routine itself, while the others change the parameter or
  // the manager's settings.
  enum para_kind { pk_register_value, pk_stack_in_place, pk_stack_copied, pk_by_address, pk_assembler,
                   pk_register_variable, pk_filter_parent_frame };
  struct para_case {
    const char* what;
    para_kind kind;
    TCGLoc loc;
    bool temporary;
    TCgSize size;
  };
  const para_case cases[] = {
      {"a value in a register gets a frame copy", pk_register_value, LOC_REFERENCE, true, OS_S64},
      {"a stack value is used in place", pk_stack_in_place, LOC_REFERENCE, false, OS_S64},
      {"a stack value that cannot be used in place gets a copy", pk_stack_copied, LOC_REFERENCE, true, OS_S64},
      {"a var parameter keeps its address in a pointer-sized slot", pk_by_address, LOC_REFERENCE, true,
       nroutine_pointer_size},
      {"an assembler routine sees the incoming location itself", pk_assembler, LOC_REGISTER, false, OS_S64},
      {"a register variable waits for its incoming value", pk_register_variable, LOC_CREGISTER, false, OS_S64},
      {"the parent frame of a filter is the frame register, an address", pk_filter_parent_frame, LOC_REGISTER, false,
       nroutine_pointer_size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    current_settings.optimizer_switches.exclude(cs_opt_regvar);
    // Nine parameters: the last one arrives on the stack.
    std::vector<tparavarsym*> paras = int64_parameters(9);
    // The stack cases look at a8, the ninth parameter; the rest look at a0, which arrives in a
    // register. All nine are declared in either case, so the incoming layout is the same.
    tparavarsym* p = (c.kind == pk_stack_in_place || c.kind == pk_stack_copied) ? paras[8] : paras[0];
    if (c.kind == pk_by_address) p->var_spez = vs_var;
    if (c.kind == pk_filter_parent_frame) p->var_options.include(vo_is_parentfp);
    tprocdef* def = routine(pocall_stdcall, paras);
    session.routine->procdef = def;
    // Only the copy case forbids using the incoming slot. With the setting on, a8 stays where the
    // caller stored it and no frame slot is taken.
    session.manager->stack_parameters_in_place = c.kind != pk_stack_copied;
    if (c.kind == pk_assembler) def->routine_options.include(po_assembler);
    if (c.kind == pk_filter_parent_frame) def->routine_kind = potype_exceptfilter;
    if (c.kind == pk_register_variable) {
      current_settings.optimizer_switches.include(cs_opt_regvar);
      p->var_regable = vr_intreg;
    }
    allocate_variable_locations(&session.list, def, def->parameter_table);
    EXPECT_EQ(p->initial_loc.kind, c.loc);
    // The size shows whether the value or its address is kept. With 4-byte pointers a var
    // parameter of type Int64 has the size OS_32, while the value cases keep OS_S64.
    EXPECT_EQ(p->initial_loc.size, c.size);
    EXPECT_EQ(is_frame_temporary(p->initial_loc), c.temporary);
    switch (c.kind) {
      case pk_stack_in_place:
        // Base and offset both equal those of the incoming location's first part, which shows that
        // the variable is the caller's slot itself and not a copy elsewhere.
        EXPECT_EQ(p->initial_loc.reference.base, p->callee_loc->first_part->reference.base);
        EXPECT_EQ(p->initial_loc.reference.offset, p->callee_loc->first_part->reference.offset);
        break;
      case pk_by_address:
        EXPECT_EQ(current_tg->temp_size(p->initial_loc.reference), build_pointer_size);
        break;
      case pk_assembler:
        EXPECT_EQ(p->initial_loc.register_, p->callee_loc->first_part->register_);
        break;
      case pk_register_variable:
        EXPECT_EQ(p->initial_loc.register_, 0u) << "registers come with the incoming values";
        break;
      case pk_filter_parent_frame:
        // The parent frame needs neither a slot nor a move: the location names the frame pointer
        // register directly, although the parameter is declared like the other Int64 ones.
        EXPECT_EQ(p->initial_loc.register_, NR_FRAME_POINTER_REG);
        break;
      default:
        break;
    }
  }
}

TEST_F(NcgRoutineTest, AnOpenArrayKeepsItsUpperBoundAliveAndALocationCommentFollows) {
  ttestcallsession session;
  // The location comments read at the end of the test are expected because this switch is on;
  // without it the list could not be checked this way.
  current_settings.global_switches.include(cs_asm_source);
  tarraydef* open = tarraydef::construct_open();
  open->assign_element_def(longint_type);
  tparavarsym* a = parameter("a", vs_const, open);
  tparavarsym* high = parameter("$highA", vs_value, size_sint_type, tvaroptions{vo_is_high_para});
  tprocdef* def = routine(pocall_stdcall, {a, high});
  session.routine->procdef = def;
  // The rest of the test rests on the pair being recognised, so a failed lookup stops here instead
  // of showing up as a wrong reference count later.
  ASSERT_EQ(find_high_companion_symbol(a), high);
  // The count is compared with its value just before the allocation, so only the reference added
  // by that call matters. That reference keeps the bound from being treated as unused although no
  // code in the routine reads it.
  const std::int32_t before = high->ref_count;
  allocate_variable_locations(&session.list, def, def->parameter_table);
  EXPECT_EQ(high->ref_count, before + 1);
  // Both live in frame temporaries, and each says where.
  const std::vector<std::string> notes = comments(session.list);
  ASSERT_EQ(notes.size(), 2u);
  // rfind with position 0 is a test for a prefix. The address after "located at" differs between
  // targets and is left open.
  EXPECT_EQ(notes[0].rfind("Var a located at ", 0), 0u) << notes[0];
  EXPECT_EQ(notes[1].rfind("Var $highA located at ", 0), 0u) << notes[1];
}

// ---------------------------------------------------------------------------
// Incoming parameters

TEST_F(NcgRoutineTest, IncomingParametersArriveInTheirLocalLocations) {
  // Checks the moves twice: first by reading the list, for the order of claims and moves, then by
  // running the list on the simulated machine and comparing the values that arrive.
  ttestcallsession session;
  current_settings.optimizer_switches.include(cs_opt_regvar);
  // Integers of the target's word, each in one register or stack slot.
  tdef* word = build_word_size == 8 ? static_cast<tdef*>(int64_type) : static_cast<tdef*>(longint_type);
  const int bytes = build_word_size == 8 ? 8 : 4;
  std::vector<tparavarsym*> paras = int64_parameters(9, word);
  // One parameter is made a register variable so that both kinds of target appear: a move into a
  // register and a store into the frame.
  paras[1]->var_regable = vr_intreg;
  tprocdef* def = routine(pocall_stdcall, paras);
  session.routine->procdef = def;
  // Forces the ninth parameter to be copied from its incoming slot, so the run below also covers a
  // move from memory.
  session.manager->stack_parameters_in_place = false;
  allocate_all(&session.list, def);
  TAsmList moves;
  store_incoming_parameter_values(&moves);
  // Every incoming register is claimed before the first move.
  int claimed = 0;
  // Becomes true at the first instruction and stays so. A claim of registers 0 to 7 after that
  // point fails: a register not yet claimed could be handed out as a scratch register for an
  // earlier move, and its incoming value would be lost.
  bool moved = false;
  for (auto* item = moves.first; item != nullptr; item = item->next) {
    auto* hp = static_cast<tai*>(item);
    if (hp->item_kind == ait_instruction) moved = true;
    if (hp->item_kind == ait_regalloc && static_cast<tai_regalloc*>(hp)->allocation_type == ra_alloc &&
        superregister_of(static_cast<tai_regalloc*>(hp)->register_) < 8) {
      EXPECT_FALSE(moved) << list_text(moves);
      ++claimed;
    }
  }
  // Nine parameters less the one on the stack leave eight registers, each claimed exactly once.
  EXPECT_EQ(claimed, 8) << list_text(moves);
  ASSERT_EQ(paras[1]->initial_loc.kind, LOC_CREGISTER);
  EXPECT_NE(paras[1]->initial_loc.register_, 0u);
  // The register is chosen only while the incoming values are stored, so it has to reach the
  // body's current location as well as the initial one.
  EXPECT_EQ(paras[1]->local_loc.register_, paras[1]->initial_loc.register_);
  // The moves follow the code from the allocation, so the machine runs both as one sequence.
  session.list.append_list(moves);

  ttestmachine machine(false, 0x10000);
  ttestcallrecorder::prepare(machine);
  // On some targets the stack or frame register is one of the machine's
  // parameter registers: that parameter's value cannot be given.
  const auto is_machine_base = [](TSuperRegister n) {
    return n == superregister_of(NR_STACK_POINTER_REG) || n == superregister_of(ttestbackend::frame_register());
  };
  // Register n receives 100 + n and the stack slot receives 108, so parameter i must end up as 100
  // + i. For example, a3 arrives in register 3 as 103. Distinct values make a swapped or
  // overwritten parameter visible.
  for (TSuperRegister n = 0; n < 8; ++n)
    if (!is_machine_base(n)) machine.write_register(make_register(R_INTREGISTER, n, R_SUBQ), 100 + n);
  machine.store(ttestcallsession::stack_address, bytes, 108);
  ASSERT_TRUE(machine.run(session.list)) << machine.failure << "\n" << list_text(session.list);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    if (i < 8 && is_machine_base(static_cast<TSuperRegister>(i))) continue;
    const tlocation& loc = paras[static_cast<std::size_t>(i)]->local_loc;
    std::uint64_t value;
    // The value is read from wherever the variable lives now: straight from its register, or from
    // memory at the base register's run-time content plus the offset.
    if (loc.kind == LOC_CREGISTER) {
      value = machine.read_register(loc.register_);
    } else {
      ASSERT_EQ(loc.kind, LOC_REFERENCE);
      const std::uint64_t base = machine.read_register(loc.reference.base);
      value = machine.load(base + static_cast<std::uint64_t>(loc.reference.offset), bytes);
    }
    EXPECT_EQ(value, 100u + static_cast<unsigned>(i));
  }
}

TEST_F(NcgRoutineTest, AssemblerRoutinesAndFiltersTakeNoIncomingParameters) {
  // Each turn sets only one of the two conditions, so either of them on its own must be enough to
  // leave the list empty.
  for (bool filter : {false, true}) {
    ttestcallsession session;
    tprocdef* def = routine(pocall_stdcall, int64_parameters(2));
    session.routine->procdef = def;
    if (filter)
      def->routine_kind = potype_exceptfilter;
    else
      def->routine_options.include(po_assembler);
    allocate_all(&session.list, def);
    TAsmList moves;
    store_incoming_parameter_values(&moves);
    EXPECT_TRUE(moves.is_empty()) << list_text(moves);
  }
}

// ---------------------------------------------------------------------------
// Entry and exit code

TEST_F(NcgRoutineTest, EntryAndExitCodeSurroundTheFrameAndRemoveTheCalleesParameters) {
  // One routine per case, always with a parameter area of 24 bytes. The expected number is what
  // the exit sequence is told to remove from the stack.
  struct exit_case {
    const char* what;
    tproccalloption convention;
    tprocoptions options;
    bool hidden_result;
    bool safecall_exceptions;
    // -1: the area less the frame pointer's slot unless outgoing parameters
    // have a fixed area; -2: the hidden result's address (one pointer).
    std::int64_t removed;
  };
  const exit_case cases[] = {
      {"the callee removes its parameter area", pocall_stdcall, {}, false, false, 24},
      {"a Delphi-nested routine leaves the frame pointer's slot", pocall_stdcall, {po_delphi_nested_cc}, false,
       false, -1},
      {"the caller removes C parameters", pocall_cdecl, {}, false, false, 0},
      {"a hidden result's address is removed by the callee", pocall_cdecl, {}, true, false, -2},
      {"not for safecall with safecall exceptions", pocall_safecall, {}, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    // The recording generator and call-frame writer are local objects installed in globals, so
    // both must be taken out again before the turn ends. The checks in between use EXPECT, because
    // a failing ASSERT would return from the test and leave the globals pointing at dead objects.
    nroutine_recording_hlcg recording;
    thlcgobj* saved_hlcg = current_hlcg;
    current_hlcg = &recording;
    TAsmCFI* saved_cfi = data->cfi;
    nroutine_recording_cfi cfi;
    data->cfi = &cfi;
    // Makes safecall a convention where the caller cleans up, so that its expected 0 depends only
    // on how the hidden result is treated. TearDown restores the set.
    caller_cleanup_conventions.include(pocall_safecall);
    // The i386 target's own ABI keeps the frame pointer's slot too: the
    // cases are written for the default one, whichever target ran before.
    const tabi saved_abi = target_system.abi;
    target_system.abi = abi_default;
    if (c.safecall_exceptions) target_system.flags.include(tf_safecall_exceptions);
    tprocdef* def = routine(c.convention);
    def->routine_options = c.options;
    // A short string is returned through an address passed as a hidden parameter, which gives the
    // cdecl case something for the callee to remove.
    if (c.hidden_result) def->result_def = shortstring_type;
    session.routine->procdef = def;
    session.routine->parameter_area_size = 24;
    TAsmList entry;
    TAsmList exit;
    emit_routine_entry_code(&entry);
    emit_routine_exit_code(&exit);
    EXPECT_EQ(comments(entry), (std::vector<std::string>{"cfi open", "entry 0"}));
    // Turns the markers into bytes. With 8-byte pointers, -2 gives 8 and -1 gives 24 - 8 = 16;
    // with 4-byte pointers they give 4 and 20. Where outgoing parameters have a fixed area, -1
    // gives the full 24.
    const std::int64_t removed = c.removed >= 0    ? c.removed
                                 : c.removed == -2 ? build_pointer_size
                                 : paramanager->has_fixed_outgoing_area() ? 24
                                                                          : 24 - build_pointer_size;
    // The call-frame entry is opened before the entry sequence and closed after the exit sequence,
    // so it encloses both.
    EXPECT_EQ(comments(exit), (std::vector<std::string>{"exit " + std::to_string(removed), "cfi close"}));
    entry.free_all_items();
    exit.free_all_items();
    data->cfi = saved_cfi;
    current_hlcg = saved_hlcg;
    target_system.flags.exclude(tf_safecall_exceptions);
    target_system.abi = saved_abi;
  }
}

TEST_F(NcgRoutineTest, AFramelessRoutineWithLocalsIsWarnedAboutAndStillGenerated) {
  struct frame_case {
    std::int64_t temps;
    bool nostackframe;
    std::string entry;
    bool warned;
  };
  // With a local alignment of 16, the 24 bytes of temporaries are rounded up to 32, the number
  // seen in both the entry text and the warning. Without temporaries a frameless routine gets no
  // warning, and neither does a routine that has a frame.
  const frame_case cases[] = {
      {24, true, "entry 32 nostackframe", true},
      {0, true, "entry 0 nostackframe", false},
      {24, false, "entry 32", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    ttestcallsession session;
    nroutine_recording_hlcg recording;
    thlcgobj* saved_hlcg = current_hlcg;
    current_hlcg = &recording;
    // Messages are collected globally, so those of an earlier case are dropped first; otherwise
    // the cases that expect no warning would still find the old one.
    testing_scanner::shown_messages.clear();
    current_settings.alignment.local_align_max = 16;
    tprocdef* def = routine(pocall_stdcall);
    if (c.nostackframe) def->routine_options.include(po_nostackframe);
    session.routine->procdef = def;
    if (c.temps > 0) {
      treference temp;
      current_tg->allocate_temp(&session.list, c.temps, 8, tt_persistent, temp);
    }
    TAsmList entry;
    emit_routine_entry_code(&entry);
    EXPECT_EQ(comments(entry), std::vector<std::string>{c.entry});
    EXPECT_EQ(has_message(3324), c.warned);
    if (c.warned) {
      EXPECT_NE(testing_scanner::shown_messages.back().text.find("NOSTACKFRAME but local stack size is 32"),
                std::string::npos)
          << testing_scanner::shown_messages.back().text;
    }
    entry.free_all_items();
    current_hlcg = saved_hlcg;
  }
}

TEST_F(NcgRoutineTest, TheTemporariesCommentShowsTheRangeFromTheFrameRegister) {
  const std::string r = assembler_name_of_register(ttestbackend::frame_register()).str();
  struct temps_case {
    std::int8_t direction;
    std::int64_t bytes;
    bool asm_source;
    std::vector<std::string> texts;
  };
  // The direction decides on which side of the frame register the 24 bytes lie: +0 to +24 when it
  // is 1, -24 to +0 when it is -1. The range is left out when there are no temporaries or when
  // assembler comments are off.
  const temps_case cases[] = {
      {1, 24, true, {"Temps allocated between " + r + "+0 and " + r + "+24", "entry 24"}},
      {-1, 24, true, {"Temps allocated between " + r + "-24 and " + r + "+0", "entry 24"}},
      {1, 0, true, {"entry 0"}},
      {1, 24, false, {"entry 24"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.front());
    ttestcallsession session;
    nroutine_recording_hlcg recording;
    thlcgobj* saved_hlcg = current_hlcg;
    current_hlcg = &recording;
    // 24 is already a multiple of 8, so the frame size stays equal to the bytes requested and the
    // texts need no rounding.
    current_settings.alignment.local_align_max = 8;
    if (c.asm_source)
      current_settings.global_switches.include(cs_asm_source);
    else
      current_settings.global_switches.exclude(cs_asm_source);
    session.routine->procdef = routine(pocall_stdcall);
    // Set before the temporary is allocated, since the direction determines where the slot is
    // placed.
    current_tg->direction = c.direction;
    if (c.bytes > 0) {
      treference temp;
      current_tg->allocate_temp(&session.list, c.bytes, 8, tt_persistent, temp);
    }
    TAsmList entry;
    emit_routine_entry_code(&entry);
    EXPECT_EQ(comments(entry), c.texts);
    entry.free_all_items();
    current_hlcg = saved_hlcg;
  }
}

TEST_F(NcgRoutineTest, AFunctionsResultRegistersAreReleasedAtExit) {
  ttestcallsession session;
  tprocdef* def = routine(pocall_stdcall);
  // Set after routine(), which gives each routine a void result. Without a result type there would
  // be no result register to release.
  def->result_def = int64_type;
  session.routine->procdef = def;
  TAsmList exit;
  emit_routine_exit_code(&exit);
  bool released = false;
  for (auto* item = exit.first; item != nullptr; item = item->next) {
    auto* hp = static_cast<tai*>(item);
    // Looks for a release of register number 0, at whatever width. One is enough, so a target that
    // returns Int64 in two registers passes as well.
    if (hp->item_kind == ait_regalloc && static_cast<tai_regalloc*>(hp)->allocation_type == ra_dealloc &&
        superregister_of(static_cast<tai_regalloc*>(hp)->register_) == 0)
      released = true;
  }
  EXPECT_TRUE(released) << list_text(exit);
  exit.free_all_items();
}

TEST_F(NcgRoutineTest, CalleeSavedRegistersAreSavedAndRestoredExceptInAssemblerRoutines) {
  for (bool assembler : {false, true}) {
    SCOPED_TRACE(assembler ? "assembler routine" : "compiled routine");
    ttestcallsession session;
    tprocdef* def = routine(pocall_stdcall);
    if (assembler) def->routine_options.include(po_assembler);
    session.routine->procdef = def;
    // Marks register 9 as used in the body, as the register allocator would, so that there is
    // something to save. The assembler turn sets it too, which shows that the routine's option and
    // not a lack of used registers keeps the lists empty.
    session.cg->allocators[R_INTREGISTER]->used_in_routine.include(9);
    TAsmList saves;
    TAsmList restores;
    save_used_callee_saved_registers(&saves);
    restore_used_callee_saved_registers(&restores);
    EXPECT_EQ(saves.is_empty(), assembler) << list_text(saves);
    EXPECT_EQ(restores.is_empty(), assembler) << list_text(restores);
    // The flag records that registers were saved, so it must agree with the code: set for the
    // compiled routine and still clear for the assembler one.
    EXPECT_EQ(current_procinfo->flags.contains(pi_has_saved_regs), !assembler);
    saves.free_all_items();
    restores.free_all_items();
  }
}

// ---------------------------------------------------------------------------
// Alias symbols

TEST_F(NcgRoutineTest, AliasNamesBecomeFunctionSymbolsGlobalOnlyWhenExportedOrProfiled) {
  struct alias_case {
    const char* what;
    bool global_option;
    bool profile;
    TAsmsymbind binding;
  };
  const alias_case cases[] = {
      {"a plain routine", false, false, AB_LOCAL},
      {"a global routine", true, false, AB_GLOBAL},
      {"under profiling", false, true, AB_GLOBAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tprocdef* def = routine(pocall_stdcall);
    def->alias_names->append_string("FIRST_ALIAS");
    def->alias_names->append_string("SECOND_ALIAS");
    // Either condition alone is enough for a global binding: the routine's own option, or
    // profiling, which is a switch of the module and so is set or cleared in every turn.
    if (c.global_option) def->routine_options.include(po_global);
    if (c.profile)
      current_settings.module_switches.include(cs_profile);
    else
      current_settings.module_switches.exclude(cs_profile);
    emit_routine_alias_symbols(def);
    for (const char* name : {"FIRST_ALIAS", "SECOND_ALIAS"}) {
      TAsmSymbol* symbol = data->find_symbol(name);
      ASSERT_NE(symbol, nullptr) << name;
      EXPECT_EQ(symbol->binding, c.binding);
      EXPECT_EQ(symbol->symbol_type, AT_FUNCTION);
    }
    // Each case uses the same two names, so they must be gone before the next turn defines them
    // with another binding.
    remove_routine_alias_symbols(def);
    EXPECT_EQ(data->find_symbol("FIRST_ALIAS"), nullptr);
    EXPECT_EQ(data->find_symbol("SECOND_ALIAS"), nullptr);
    // Removing what is gone already is harmless.
    remove_routine_alias_symbols(def);
  }
  current_settings.module_switches.exclude(cs_profile);
}

// ---------------------------------------------------------------------------
// Releasing variable locations

TEST_F(NcgRoutineTest, ReleasingFreesFrameTemporariesAndSynchronisesRegisterVariablesWhereLabelsAre) {
  for (bool has_label : {false, true}) {
    SCOPED_TRACE(has_label ? "routine with labels" : "routine without labels");
    ttestcallsession session;
    current_settings.optimizer_switches.include(cs_opt_regvar);
    // One variable of each kind: "f" is kept out of registers and must give back its slot, while
    // "r" lives in a register and matters only when the routine has labels.
    tlocalvarsym* in_frame = local("f", int64_type);
    in_frame->var_regable = vr_none;
    tlocalvarsym* in_register = local("r", int64_type);
    in_register->var_regable = vr_intreg;
    tprocdef* def = routine(pocall_stdcall, {}, {in_frame, in_register});
    session.routine->procdef = def;
    allocate_all(&session.list, def);
    if (has_label) current_procinfo->flags.include(pi_has_label);
    ASSERT_TRUE(is_frame_temporary(in_frame->local_loc));
    TAsmList released;
    release_variable_locations(&released, def->local_table);
    // A slot can only be retyped while it is allocated, so a refusal shows that the release has
    // returned it to the temporary generator.
    EXPECT_FALSE(current_tg->retype_temp(in_frame->local_loc.reference, tt_persistent)) << "the slot is free";
    // On i386 the 64-bit variable lives in a pair: both halves.
    std::vector<TRegister> expected;
    // Control can come back to a label from further down, so a register variable must stay alive
    // up to the release. Without labels no markers are expected and the list stays empty.
    if (has_label) {
      expected.push_back(in_register->local_loc.register_);
      if (build_pointer_size == 4) expected.push_back(in_register->local_loc.register_high);
    }
    EXPECT_EQ(synchronised(released), expected) << list_text(released);
    released.free_all_items();
  }
}

// ---------------------------------------------------------------------------
// Register variables around loops

TEST_F(NcgRoutineTest, ALoopsRegisterVariablesAreSynchronisedOncePerRegisterInFileOrder) {
  ttestcgsession session(true);
  TAsmList* list = &session.list;
  // Builds a load node for a new variable with a location put together by hand, so the test
  // decides exactly which register file, size and register the collector sees. The last argument
  // is used only for values that take two registers.
  auto variable = [&](TCGLoc kind, TCgSize size, TRegister r, TRegister high = 0) {
    tlocalvarsym* v = local("v", int64_type);
    if (kind == LOC_REFERENCE) {
      clear_reference_location(v->initial_loc, kind, size, 8, tvolatilityset{});
      v->initial_loc.reference.base = ttestbackend::frame_register();
    } else {
      clear_location(v->initial_loc, kind, size);
    }
    // The size alone decides whether the location holds one register or a pair. OS_64 is a pair
    // with 4-byte pointers but a single register with 8-byte ones, so the choice depends on the
    // target.
    const bool pair_size = size == OS_128 || size == OS_S128 || (build_pointer_size == 4 && size == OS_64);
    if (kind == LOC_CREGISTER && pair_size) {
      v->initial_loc.register128.reglo = r;
      v->initial_loc.register128.reghi = high;
    } else if (kind != LOC_REFERENCE) {
      v->initial_loc.register_ = r;
    }
    v->local_loc = v->initial_loc;  // the body starts from the initial location
    tnode* load = loadnode_class->create_load(v, nullptr);
    load->resultdef = int64_type;
    return load;
  };
  // A register of the processor's width, and a pair of them (128-bit
  // values on the 64-bit processors, 64-bit ones on i386).
  const TCgSize word = build_pointer_size == 8 ? OS_64 : OS_32;
  const TRegister integer = current_cg->new_integer_register(list, word);
  const TRegister address = current_cg->new_address_register(list, word);
  const TRegister fpu = current_cg->new_fpu_register(list, OS_F64);
  const TRegister mm = current_cg->new_mm_register(list, OS_M64);
  const std::vector<TRegister> pair = {current_cg->new_integer_register(list, word),
                                       current_cg->new_integer_register(list, word)};
  // The integer variable is read twice, the variable in memory adds nothing.
  tnode* tree = variable(LOC_CREGISTER, word, integer);
  // The order in the tree deliberately differs from the expected output: the vector register comes
  // before the second integer read, the floating-point and the address register. Markers written
  // in tree order would fail.
  for (tnode* more : {variable(LOC_CMMREGISTER, OS_M64, mm), variable(LOC_CREGISTER, word, integer),
                      variable(LOC_CFPUREGISTER, OS_F64, fpu), variable(LOC_CREGISTER, word, address),
                      variable(LOC_REFERENCE, OS_64, 0)})
    tree = addnode_class->create_binary_operator(addn, tree, more);
  tree = addnode_class->create_binary_operator(
      addn, tree, variable(LOC_CREGISTER, build_pointer_size == 8 ? OS_128 : OS_64, pair[0], pair[1]));
  tloopregistersets sets;
  collect_loop_register_variables(tree, sets);
  TAsmList synced;
  synchronise_register_sets(&synced, sets);
  // The integer register is listed once although two loads read it. Together with both halves of
  // the pair that makes three integer markers, followed by one each for the address,
  // floating-point and vector files, six in all.
  std::vector<TSuperRegister> expected_integers{superregister_of(integer)};
  for (TRegister r : pair) expected_integers.push_back(superregister_of(r));
  std::vector<TSuperRegister> seen_integers;
  std::vector<TRegisterType> order;
  for (TRegister r : synchronised(synced)) {
    order.push_back(register_type_of(r));
    if (register_type_of(r) == R_INTREGISTER) seen_integers.push_back(superregister_of(r));
  }
  EXPECT_EQ(seen_integers, expected_integers);
  std::vector<TRegisterType> expected_order(expected_integers.size(), R_INTREGISTER);
  for (TRegisterType t : {R_ADDRESSREGISTER, R_FPUREGISTER, R_MMREGISTER}) expected_order.push_back(t);
  EXPECT_EQ(order, expected_order) << list_text(synced);
  // The comparison of the order covers only the register files; this loop checks that the right
  // register of each remaining file was named.
  for (TRegister r : synchronised(synced)) {
    if (register_type_of(r) == R_ADDRESSREGISTER) {
      EXPECT_EQ(superregister_of(r), superregister_of(address));
    }
    if (register_type_of(r) == R_FPUREGISTER) {
      EXPECT_EQ(superregister_of(r), superregister_of(fpu));
    }
    if (register_type_of(r) == R_MMREGISTER) {
      EXPECT_EQ(superregister_of(r), superregister_of(mm));
    }
  }
  synced.free_all_items();
  delete tree;
}

// An assignment before the loop moves a variable out of the register it
// had on entry; the loop must keep the register it has now alive, or the
// register is free for temporaries between the variable's last read in the
// body and the next turn's first.
TEST_F(NcgRoutineTest, ALoopSynchronisesTheRegisterAVariableWasMovedToBeforeIt) {
  // One case per register file a variable can live in, since each file has its own set in the
  // collected registers.
  struct moved_case {
    const char* what;
    tdef* type;
    tvarregable regable;
  };
  const moved_case cases[] = {
      // One register of the processor's width.
      {"an integer variable", build_pointer_size == 8 ? static_cast<tdef*>(int64_type) : longint_type, vr_intreg},
      {"a floating-point variable", s64real_type, vr_fpureg},
      {"a variable in a vector register", s64real_type, vr_mmreg},
  };
  for (const moved_case& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcallsession session;
    TAsmList* list = &session.list;
    current_settings.optimizer_switches.include(cs_opt_regvar);
    tlocalvarsym* v = local("v", c.type);
    v->var_regable = c.regable;
    tprocdef* def = routine(pocall_stdcall, {}, {v});
    session.routine->procdef = def;
    allocate_all(list, def);
    // The entry register is remembered so that the move can be proved. If both numbers were equal,
    // the final comparison could not tell the current location from the initial one.
    const TRegister on_entry = v->initial_loc.register_;
    ASSERT_NE(on_entry, 0u);
    ASSERT_EQ(v->local_loc.register_, on_entry);

    // The assignment's target, in straight code before the loop.
    active_flow_control = tflowcontrol();
    tnode* target = loadnode_class->create_load(v, nullptr);
    target->resultdef = c.type;
    // The node must carry the variable's present location, because the next call replaces the
    // register of a node that stands for this variable.
    target->location = v->local_loc;
    current_hlcg->give_register_variable_new_register(list, target, false);
    const TRegister moved = v->local_loc.register_;
    ASSERT_NE(moved, on_entry);

    // A single read stands for the whole loop body. The collector has to take the register from
    // the variable's current location, as the initial one still names the register from before the
    // assignment.
    tnode* body = loadnode_class->create_load(v, nullptr);
    body->resultdef = c.type;
    tloopregistersets sets;
    collect_loop_register_variables(body, sets);
    TAsmList synced;
    synchronise_register_sets(&synced, sets);
    const std::vector<TRegister> seen = synchronised(synced);
    // Exactly one marker is expected: a second one would mean that the entry register is being
    // kept alive along with the new one.
    ASSERT_EQ(seen.size(), 1u) << list_text(synced);
    EXPECT_EQ(register_type_of(seen[0]), register_type_of(moved));
    EXPECT_EQ(superregister_of(seen[0]), superregister_of(moved)) << list_text(synced);
    synced.free_all_items();
    delete body;
    delete target;
    // Clears the state the code generation pass keeps between calls, so that each case starts
    // afresh.
    reset_pass_2_state();
  }
}

}  // namespace
}  // namespace qxc::testing_cpu
