// Tests of the system-call conventions: lookup by keyword, the default of
// each target and the guard on the default convention.
#include <gtest/gtest.h>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "parser/syscallconv.h"
#include "parser/parsestart.h"
#include "routine_fixture.h"
#include "scanner/localswitch.h"
#include "scanner/tokens.h"
#include "symbols/symdef.h"

using namespace qxc;

namespace {

// The tests overwrite target_system.system, which is global, so SetUp saves it and TearDown puts
// it back. The convention state is reset at both ends, since a default set by one test would
// otherwise hide the target's default in the next.
class SyscallConv : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_comphook_state();
    reset_messageout_state();
    init_messages();
    create_keyword_index();
    reset_syscallconv_state();
    saved_target_ = target_system.system;
  }
  void TearDown() override {
    target_system.system = saved_target_;
    reset_syscallconv_state();
    reset_messageout_state();
    reset_comphook_state();
  }
  tsystem saved_target_ = system_none;
};

TEST_F(SyscallConv, LookupByName) {
  // The lookups return addresses inside syscall_conventions, so pointers are compared, not
  // contents. An unknown or empty name gives nullptr, while NOTOKEN finds entry 0.
  EXPECT_EQ(find_syscall_convention_by_name("LEGACY"), &syscall_conventions[1]);
  EXPECT_EQ(find_syscall_convention_by_name("BASEREG"), &syscall_conventions[9]);
  EXPECT_EQ(find_syscall_convention_by_name("SYSV_ABI_CDECL"), nullptr);
  EXPECT_EQ(find_syscall_convention_by_name(""), nullptr);
  EXPECT_EQ(find_syscall_convention_by_token(NOTOKEN), &syscall_conventions[0]);
}

TEST_F(SyscallConv, DefaultComesFromTheTargetUntilSet) {
  target_system.system = system_powerpc_MorphOS;
  EXPECT_EQ(get_default_syscall_convention(), syscall_conventions[1].option);  // legacy
  set_default_syscall_convention(syscall_conventions[4].option);
  EXPECT_EQ(get_default_syscall_convention(), syscall_conventions[4].option);
  // A default that was set wins over the target. Without this reset the AROS check below would
  // still see the option of entry 4.
  reset_syscallconv_state();
  target_system.system = system_i386_aros;
  EXPECT_EQ(get_default_syscall_convention(), find_syscall_convention_by_name("BASELAST")->option);
}

TEST_F(SyscallConv, InternalErrors) {
  // With a hook that returns false, an internal error ends in ECompilerAbort. It is raised both
  // for a target that has no default convention and for an attempt to set po_none as the default.
  internal_error_hook = [](std::int32_t) { return false; };
  target_system.system = system_x86_64_linux;
  EXPECT_THROW(get_default_syscall_convention(), ECompilerAbort);
  EXPECT_THROW(set_default_syscall_convention(po_none), ECompilerAbort);
}

// Routines declared `syscall` on the targets of the tests; the default
// convention is chosen afresh for each program.
class SyscallRoutines : public qxc::testing_routines::RoutineFixture {
 protected:
  void SetUp() override {
    RoutineFixture::SetUp();
    reset_syscallconv_state();
    // add_target_calling_conventions changes this global set, so the state before any target was
    // added is kept as the starting point for each program and for TearDown.
    saved_conventions_ = supported_calling_conventions;
  }
  void TearDown() override {
    supported_calling_conventions = saved_conventions_;
    reset_syscallconv_state();
    RoutineFixture::TearDown();
  }
  // A program on the target, with the conventions the parser's start-up
  // gives the target.
  void compile_on(tsystem system, const std::string& source) {
    // A test may compile many programs in a row and compares the complete message list each time,
    // so the messages and symbols of the previous program must be gone first.
    reset_fixture();
    reset_syscallconv_state();
    // Conventions added for the previous target are dropped before those of the new one are added;
    // otherwise they would pile up from row to row. The target has to be set before
    // add_target_calling_conventions, which takes it from there.
    supported_calling_conventions = saved_conventions_;
    target_system.system = system;
    add_target_calling_conventions();
    compile_program(source);
  }
  tproccalloptions saved_conventions_;
  // The system-call options of a routine, in declaration order.
  static std::string syscall_options(tprocdef* def) {
    static const std::pair<tprocoption, const char*> names[] = {
        {po_syscall, "plain"},          {po_syscall_legacy, "legacy"},      {po_syscall_basenone, "basenone"},
        {po_syscall_basefirst, "basefirst"}, {po_syscall_baselast, "baselast"}, {po_syscall_basereg, "basereg"},
        {po_syscall_has_libsym, "libsym"}, {po_syscall_has_importnr, "importnr"}};
    // The names are joined by single spaces in the order of the table above, so a routine with
    // basefirst and a library symbol gives "basefirst libsym" and one without any of these options
    // gives an empty text.
    std::string out;
    for (const auto& [option, name] : names)
      if (def->routine_options.contains(option)) out += std::string(out.empty() ? "" : " ") + name;
    return out;
  }
};

TEST_F(SyscallRoutines, TheLibraryBaseRegisterAndTheBaseParameterFollowTheConvention) {
  struct {
    tsystem system;
    tprocoption convention;
    const char* register_name;  // nil: the convention passes the base in no named register
    // Kept apart from register_name because the two do not follow from each other: basereg on ARM
    // AROS and basenone on i386 AROS mark an explicit location although no register name can be
    // given. For basefirst and baselast there is neither.
    bool explicit_location;
  } cases[] = {
      {system_m68k_Amiga, po_syscall_legacy, "a6", true},
      {system_powerpc_MorphOS, po_syscall_basenone, "r12", true},
      {system_powerpc_MorphOS, po_syscall_basereg, "r12", true},
      {system_i386_aros, po_syscall_basereg, "eax", true},
      {system_x86_64_aros, po_syscall_basereg, "rax", true},
      {system_powerpc_MorphOS, po_syscall_basefirst, nullptr, false},
      {system_i386_aros, po_syscall_baselast, nullptr, false},
      {system_arm_aros, po_syscall_basereg, nullptr, true},
      {system_i386_aros, po_syscall_basenone, nullptr, true},
  };
  internal_error_hook = [](std::int32_t) { return false; };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.system) + " " + std::to_string(c.convention));
    target_system.system = c.system;
    // A new definition for each row, because include only adds and the conventions of earlier rows
    // would stay in the set.
    tprocdef* def = cprocdef->construct(2, false);
    def->routine_options.include(c.convention);
    const tvaroptions options = syscall_base_parameter_options(def);
    EXPECT_TRUE(options.contains(vo_is_hidden_para));
    EXPECT_TRUE(options.contains(vo_is_syscall_lib));
    EXPECT_EQ(options.contains(vo_has_explicit_paraloc), c.explicit_location);
    if (c.register_name != nullptr) {
      EXPECT_EQ(syscall_base_register_name(def).str(), c.register_name);
    } else {
      // Asking for a name where the convention has none is an internal error, not an empty result,
      // so callers must know the convention first.
      EXPECT_THROW(syscall_base_register_name(def), ECompilerAbort);
    }
    free_object(def);
  }
}

// The AArch64 processor has no system-call convention: the directive's
// convention is replaced by stdcall, and nothing after it is read.
TEST_F(SyscallRoutines, OnAArch64ASyscallRoutineBecomesStdcall) {
  // build_cpu is the processor this compiler was built for, not the target, so setting
  // target_system could not make the test run elsewhere.
  if (build_cpu != tbuild_cpu::aarch64) GTEST_SKIP() << "the AArch64 compiler's conventions";
  compile_program("program t;\nprocedure p; syscall;\nbegin end.\n");
  // Exactly one message may appear, and its text must name the directive. The routine is still
  // declared, with stdcall in place of the convention.
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{3195})) << shown_texts();
  EXPECT_NE(shown_texts().find("\"SysCall\""), std::string::npos) << shown_texts();
  ASSERT_NE(program_routine("p"), nullptr);
  EXPECT_EQ(program_routine("p")->calling_convention, pocall_stdcall);
}

// The i386 compiler reads the convention, the library base and the numbers.
TEST_F(SyscallRoutines, TheI386CompilerReadsConventionBaseAndNumberByTarget) {
  if (build_cpu != tbuild_cpu::i386) GTEST_SKIP() << "only the i386 compiler serves system-call targets";
  struct {
    const char* what;
    tsystem system;
    const char* heading;
    std::vector<std::int32_t> messages;
    const char* options;
    std::uint32_t number;
    std::uint16_t second_number;
    const char* parameters;
  } cases[] = {
      {"a keyword of the target", system_powerpc_MorphOS, "procedure p(a: longint); syscall basesysv base 7;", {},
       "basefirst libsym", 7, 0, "$syscalllib 9 value hidden; a 10 value"},
      {"the default convention", system_i386_aros, "procedure p(a: longint); syscall base 5;", {},
       "baselast libsym", 20, 0, "a 10 value; $syscalllib 65532 value hidden"},
      {"a number without base", system_i386_aros, "procedure p; syscall 5;", {}, "baselast", 20, 0, ""},
      // sysv is no keyword on AROS: it stays, and is read as the base.
      {"a keyword of another target", system_i386_aros, "procedure p; syscall sysv 5;", {5000}, "", 20, 0, ""},
      {"a base of the wrong type", system_i386_aros, "procedure p; syscall small 5;", {3200}, "baselast", 20, 0, ""},
      {"a number out of range", system_i386_aros, "procedure p; syscall 65536;", {4109}, "baselast", 0, 0, ""},
      {"PalmOS numbers", system_m68k_PalmOS, "procedure p; syscall 3, 4;", {}, "plain importnr", 3, 4, ""},
      {"a PalmOS number out of range", system_m68k_PalmOS, "procedure p; syscall 65536;", {3035}, "plain", 0, 0,
       ""},
      {"Atari numbers", system_m68k_Atari, "procedure p; syscall 14 300;", {}, "plain", 14, 300, ""},
      {"an Atari trap out of range", system_m68k_Atari, "procedure p; syscall 16 1;", {3035}, "plain", 0, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both variables are declared in every program: base is a pointer and is accepted as the
    // library base, small is a word and serves the row that expects 3200.
    compile_on(c.system, std::string("program t;\nvar base: pointer; small: word;\n") + c.heading +
                             "\nbegin end.\n");
    EXPECT_EQ(message_numbers(), c.messages) << shown_texts();
    tprocdef* p = program_routine("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(syscall_options(p), c.options);
    EXPECT_EQ(p->syscall_number, c.number);
    EXPECT_EQ(p->syscall_second_number, c.second_number);
    // An empty text in the table means that the parameters are not compared, not that the routine
    // must have none.
    if (*c.parameters != 0) {
      EXPECT_EQ(parameter_listing(p), c.parameters);
    }
  }
}

}  // namespace
