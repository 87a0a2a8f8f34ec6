// The frame of the linker tests: one program or library module in a
// scratch directory, read by the linker through the test's module hooks,
// with the messages captured and the link settings put back afterwards;
// the real host tools that assemble and link the harness's objects.
//
// The frame of the linker tests: `tlinksession<linker class>` (one program or
// library module in a scratch directory for a given target description, read
// through test module hooks, messages captured, the link settings put back),
// `LinkerTest`, and the host tools that assemble and link the harness's
// objects (`link_assemble`, `link_shell`).
// `tests/unit/recording_tool_runner.h`: `trecordingtoolrunner`, installed for
// its lifetime, records each run (program, parameters, shell and link-step
// flags, the bytes of the files its arguments name at that moment, the
// program itself when it is a file, and its `watched_files`: what a script
// that is run reads) and answers per program with success, failure or
// cannot-start; the BSD, Solaris, Darwin and Android linkers are checked
// through it.
//
// The harness folder `tests/unit/link_harness/` holds what the linker tests
// link and run: per processor a start-up object from a test source
// (`prt0_aarch64.s`, found as "prt0" on the object path; `start_i386.s`,
// `start_powerpc64.s`, passed as objects) that calls `main` and exits with
// its result, the main routines of the i386 and PowerPC64 tests
// (`main_<cpu>.s`, result 42), the Android test's main object
// (`main_android_aarch64.s`: `main` enters `KZR_LIB_MAIN_ANDROID`, the
// script's name for its `PASCALMAIN`, result 42) and an empty object
// (`empty_aarch64.s`) for the C files, and `tools/`: fake linkers `ld`,
// `gld`, `ld.bfd` (fail, or with `QXC_FAKE_LD_SUCCEEDS=1` write the file
// after `-o`), `gstrip`, `dsymutil`, `windres`, `vivovi` and `nlmconv` (write
// the file after `-o`, if any) for a `-FD` directory, each logging its name
// and every argument in brackets, one per line, to `$QXC_FAKE_TOOL_LOG`
// (default "tools.log"). `t_linux_test.cpp` links with the build's real ld
// and runs the program natively (i386) or under `qemu-aarch64-static` /
// `qemu-ppc64le-static`; `t_bsd_test.cpp` gives the BSD scripts of programs
// without the C library to the host's ld with its own emulation and runs the
// result; `t_embed_test.cpp` links an embedded image of the i386 objects with
// the host's ld (`-m elf_i386` among the extra options) and compares the
// sizes reported with readelf's; `t_beos_test.cpp` links a Haiku library
// through the real shell with the fake ld and assembles the export stubs with
// `as --32`; `t_android_test.cpp` links a static program's script with
// `aarch64-linux-gnu-ld` and runs it under `qemu-aarch64-static`.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "link/link.h"
#include "link/targetdesclinux.h"
#include "modules/fmodule.h"
#include "scanner_fixture.h"

namespace qxc {

inline constexpr const char* link_harness_dir = QXC_LINK_HARNESS_DIR;

inline tmodule* link_session_module = nullptr;

// The hooks through which the linker reads the test's one module.
inline tlinkermodulehooks link_session_hooks() {
  tlinkermodulehooks h;
  h.current_module = []() -> tmodulebase* { return link_session_module; };
  h.first_loaded_module = []() -> tmodulebase* { return link_session_module; };
  h.contains_name = [](tmodulebase* m, tmodulelinklist list, const std::string& name) {
    auto* module = static_cast<tmodule*>(m);
    return list == mll_other_shared_libraries && module->other_shared_libraries->contains_name(name);
  };
  h.local_path = [](tmodulebase* m, tmodulelocalpath which) -> TSearchPathList* {
    auto* module = static_cast<tmodule*>(m);
    return which == mlp_library_path ? module->local_library_path : nullptr;
  };
  return h;
}

inline std::vector<std::string> link_file_lines(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

inline std::string link_joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The state of one link: a program module in a scratch directory, the
// linker reading it through the test hooks, messages captured, the link
// switches and tool settings of the test.  Everything is put back at the end.
template <class L>
class tlinksession {
 public:
  explicit tlinksession(const tsysteminfo& target = build_linux_system_info()) {
    saved_settings_ = current_settings;
    saved_target_ = target_system;
    saved_host_ = host_system;
    saved_hooks_ = linker_module_hooks;
    saved_comment_hook_ = comment_hook;
    saved_verbosity_ = compiler_status.verbosity;
    // Errors, warnings and the link's information; not the tools tried and used.
    compiler_status.verbosity = vl_fatal | vl_error | vl_warning | vl_info;
    if (library_search_path == nullptr) {
      owns_paths_ = true;
      library_search_path = create<TSearchPathList>();
      object_search_path = create<TSearchPathList>();
      unit_search_path = create<TSearchPathList>();
    }
    saved_library_path_ = create<TSearchPathList>();
    saved_library_path_->extend_from_list(*library_search_path, false);
    library_search_path->free_all_items();
    target_system = target;
    host_system = build_linux_system_info();
    host_system.flags.include(tf_files_case_sensitive);
    current_settings.global_switches.exclude(cs_link_on_target);
    current_settings.global_switches.exclude(cs_link_nolink);
    current_settings.global_switches.exclude(cs_link_strip);
    current_settings.global_switches.exclude(cs_link_staticflag);
    current_settings.global_switches.exclude(cs_link_pre_binutils_2_19);
    current_settings.global_switches.exclude(cs_link_smart);
    current_settings.module_switches.exclude(cs_profile);
    current_settings.module_switches.exclude(cs_create_pic);
    compiler_status.show_message_numbers = true;
    comment_hook = testing_scanner::capture_message;
    testing_scanner::shown_messages.clear();
    std::string pattern = (std::filesystem::temp_directory_path() / "qxc_tlink_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir = pattern + "/";
    no_default_library_path = true;
    output_exe_dir = dir;
    system_root_directory.clear();
    cross_tool_prefix.clear();
    utilities_directory.clear();
    module = create<tmodule>(nullptr, shortstring(), dir + "prog.pp", false);
    module->executable_file_name = dir + "prog";
    module->shared_library_file_name = dir + "libprog.so";
    link_session_module = module;
    linker_module_hooks = link_session_hooks();
    create_assemble_and_link_script(dir + "qxas");
  }

  ~tlinksession() {
    free_object(linker);
    free_assemble_and_link_script();
    link_session_module = nullptr;
    free_object(module);
    linker_module_hooks = saved_hooks_;
    library_search_path->free_all_items();
    library_search_path->extend_from_list(*saved_library_path_, false);
    free_object(saved_library_path_);
    if (owns_paths_) {
      free_and_nil(library_search_path);
      free_and_nil(object_search_path);
      free_and_nil(unit_search_path);
    }
    no_default_library_path = false;
    output_exe_dir.clear();
    system_root_directory.clear();
    cross_tool_prefix.clear();
    utilities_directory.clear();
    comment_hook = saved_comment_hook_;
    compiler_status.verbosity = saved_verbosity_;
    current_settings = saved_settings_;
    target_system = saved_target_;
    host_system = saved_host_;
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }

  tlinksession(const tlinksession&) = delete;
  tlinksession& operator=(const tlinksession&) = delete;

  // The linker, made once the test's settings stand (its construction
  // reads them).
  L& make_linker() {
    linker = create<L>();
    return *linker;
  }

  // A start-up object on the object path, where the AArch64 build finds "prt0".
  std::string provide_prt0() {
    object_search_path->add_one_directory(dir + "rtl/", false);
    return write("rtl/prt0.o");
  }

  void set(tglobalswitch s) { current_settings.global_switches.include(s); }

  std::string write(const std::string& name, const std::string& contents = "") {
    const std::string path = dir + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  std::string response_file() const { return dir + linker->response_file_name; }
  std::vector<std::string> response_lines() const { return link_file_lines(response_file()); }

  // The commands the script mode recorded: the line after each IFS pair.
  std::vector<std::string> recorded_commands() const {
    std::vector<std::string> out;
    const TCmdStrListItem* item = asm_link_script->lines->first_item();
    for (bool take = false; item != nullptr; item = static_cast<const TCmdStrListItem*>(item->next)) {
      if (take) out.push_back(item->str);
      take = item->str == "\"";
    }
    return out;
  }

  // A recorded command without its program, which is where the tool was found.
  static std::string arguments_of(const std::string& command) {
    const std::size_t blank = command.find(' ');
    return blank == std::string::npos ? std::string() : command.substr(blank + 1);
  }

  std::string dir;
  tmodule* module = nullptr;
  L* linker = nullptr;

 private:
  tsettings saved_settings_{};
  tsysteminfo saved_target_{};
  tsysteminfo saved_host_{};
  tlinkermodulehooks saved_hooks_{};
  decltype(comment_hook) saved_comment_hook_{};
  TSearchPathList* saved_library_path_ = nullptr;
  std::uint32_t saved_verbosity_ = 0;
  bool owns_paths_ = false;
};

// The numbers of the messages given, each followed by a blank.
inline std::string link_messages() {
  std::string out;
  for (const auto& m : testing_scanner::shown_messages) out += std::to_string(m.number) + " ";
  return out;
}

// Every linker test starts from fresh global settings and message state.
class LinkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals_state();
    init_globals();
    reset_comphook_state();
    reset_messageout_state();
    reset_cscript_state();
    reset_fmodule_state();
    init_messages();
  }

  void TearDown() override {
    reset_cscript_state();
    reset_fmodule_state();
    reset_messageout_state();
    reset_comphook_state();
    reset_globals_state();
  }

  static std::string messages() { return link_messages(); }
};

struct tlinktools {
  std::string assembler;  // with its options
  std::string prefix;     // the cross-tool prefix of ld
  std::string runner;     // empty: the program runs natively
};

inline tlinktools link_build_tools() {
  if constexpr (build_cpu == tbuild_cpu::aarch64)
    return {"aarch64-linux-gnu-as", "aarch64-linux-gnu-", "qemu-aarch64-static"};
  if constexpr (build_cpu == tbuild_cpu::i386) return {"as --32", "", ""};
  return {"powerpc64le-linux-gnu-as", "powerpc64le-linux-gnu-", "qemu-ppc64le-static"};
}

inline int link_shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool link_require_tool(const std::string& tool) {
  const std::string program = tool.substr(0, tool.find(' '));
  if (link_shell("command -v " + program + " >/dev/null 2>&1") == 0) return true;
  ADD_FAILURE() << "tool not installed: " << program;
  return false;
}

// Assembles a source of the harness folder into the object.
inline bool link_assemble(const std::string& source, const std::string& object) {
  const tlinktools tools = link_build_tools();
  if (!link_require_tool(tools.assembler)) return false;
  const int rc = link_shell(tools.assembler + " -o " + shell_quote_ansistring(object) + " " +
                            shell_quote_ansistring(std::string(link_harness_dir) + "/" + source));
  EXPECT_EQ(rc, 0) << "assembling " << source;
  return rc == 0;
}

}  // namespace qxc
