// Resource compilation with stand-in tools that log their arguments: a
// unit's resource script compiled, a program's compiled resources collected
// through a list file into one object to link, and the failures that leave
// the tool calls to the assemble-and-link script.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "link/comprsrc.h"
#include "link/cscript.h"
#include "link/targetdesclinux.h"
#include "modulecompile_fixture.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Logs its name, then each argument in brackets, into "tools.log" beside
// it; an argument "@file" adds the file's lines after "<".  Writes an empty
// file at the name after "-o" and exits with the code in
// $QXC_RESOURCE_TOOL_EXIT (0 when unset).  Shell built-ins only: the tests
// run it with an empty PATH.
constexpr const char* resource_fake_tool = R"sh(#!/bin/sh
log="${0%/*}/tools.log"
echo "${0##*/}" >> "$log"
out=""
prev=""
for arg in "$@"; do
  printf '[%s]\n' "$arg" >> "$log"
  case "$arg" in
    @*) while IFS= read -r line; do echo "<$line" >> "$log"; done < "${arg#@}" ;;
  esac
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
[ -n "$out" ] && : > "$out"
exit ${QXC_RESOURCE_TOOL_EXIT:-0}
)sh";

// The processor as the resource tool's "-a" names it, and as the collected
// object's name carries it (without the byte order).
#if defined(QXC_CPU_AARCH64)
constexpr const char* resource_arch = "aarch64";
constexpr const char* resource_cpu = "aarch64";
#elif defined(QXC_CPU_I386)
constexpr const char* resource_arch = "i386";
constexpr const char* resource_cpu = "i386";
#else
constexpr const char* resource_arch = "powerpc64le";
constexpr const char* resource_cpu = "powerpc64";
#endif

class ResourceCompilation : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    saved_target_ = target_system;
    saved_resources_ = target_resource_compiler;
    saved_host_ = host_system;
    target_system = build_linux_system_info();
    host_system = target_system;  // file names and tool searches as on a Linux host
#if defined(QXC_CPU_POWERPC64)
    target_system.endian = endian_little;
#endif
    target_resource_compiler = res_elf_info;
    target_resource_compiler.resource_file_class = &TWinLikeResourceFile_record;
    tools_ = dir() + "tools/";
    std::filesystem::create_directory(tools_);
    empty_path_ = dir() + "nothing/";
    std::filesystem::create_directory(empty_path_);
    const char* path = std::getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    setenv("PATH", empty_path_.c_str(), 1);  // the machine's own tools stay out of the search
    utilities_directory = tools_;
    asm_link_script = create<TAsmScriptUnix>(dir() + "qxas");
  }

  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    unsetenv("QXC_RESOURCE_TOOL_EXIT");
    free_assemble_and_link_script();
    target_resource_compiler = saved_resources_;
    target_system = saved_target_;
    host_system = saved_host_;
    ModuleFixture::TearDown();
  }

  void install_tool(const std::string& name) {
    const std::string path = tools_ + name;
    std::ofstream(path) << resource_fake_tool;
    chmod(path.c_str(), 0755);
  }

  std::string tool_log() const { return read_text(tools_ + "tools.log"); }

  static std::string read_text(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A module whose source lies in `source_dir` (below the scratch
  // directory) and whose output goes to "out/".
  tmodule* module_in(const std::string& name, const std::string& source_dir, bool is_unit) {
    std::filesystem::create_directories(dir() + source_dir);
    std::filesystem::create_directories(dir() + "out");
    auto* m = create<tmodule>(nullptr, shortstring(name), dir() + source_dir + name + ".pp", is_unit);
    m->output_path = dir() + "out/";
    m->unit_file_name = m->output_path + name + ".qxu";
    register_loaded_module(m);
    return m;
  }

  std::vector<std::string> linked_objects(tmodule* m) const {
    std::vector<std::string> names;
    for (TLinkedListItem* i = m->other_object_files->first; i != nullptr; i = i->next)
      names.push_back(static_cast<tlinkcontaineritem*>(i)->name +
                      (static_cast<tlinkcontaineritem*>(i)->flags == lf_always ? "" : " (flags)"));
    return names;
  }

  // The messages but the information and debug lines of each tool run.
  static std::vector<std::int32_t> message_numbers() {
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages)
      if (m.number != 9022 && m.number != 9028) numbers.push_back(m.number);
    return numbers;
  }

  std::string script_text() {
    std::string text;
    for (auto* i = asm_link_script->lines->first_item(); i != nullptr; i = static_cast<TCmdStrListItem*>(i->next))
      text += i->str + "\n";
    return text;
  }

  std::string tools_;
  std::string empty_path_;
  std::string saved_path_;
  tsysteminfo saved_target_{};
  tsysteminfo saved_host_{};
  tresinfo saved_resources_{};
};

// A unit names a resource script; the program that uses it collects the
// compiled file.  Directory and script names hold a blank and a quote: each
// reaches the tools as one argument.
TEST_F(ResourceCompilation, AUnitsScriptIsCompiledAndTheProgramLinksTheCollectedObject) {
  install_tool("windres");
  install_tool("vivovi");
  tmodule* unit = module_in("forms", "src dir/", true);
  write_file("src dir/it's forms.rc", "1 ICON x.ico\n");
  unit->resource_files->append_string("it's forms.rc");
  make_module_current(unit);
  compile_module_resources();
  const std::string src = dir() + "src dir/";
  const std::string out = dir() + "out/";
  EXPECT_EQ(tool_log(), "windres\n[--include]\n[" + src + "]\n[--include]\n[" + tools_ +
                            "]\n[-O]\n[res]\n[-D]\n[KZR]\n[-o]\n[" + out + "it's forms.res]\n[" + src +
                            "it's forms.rc]\n");
  EXPECT_EQ(unit->resource_files->first_item()->str, "it's forms.res");
  EXPECT_TRUE(linked_objects(unit).empty());

  std::filesystem::remove(tools_ + "tools.log");
  tmodule* program = module_in("prog", "", false);
  program->add_used_unit(unit, true, nullptr);
  make_module_current(program);
  collect_resources();
  EXPECT_EQ(tool_log(), "vivovi\n[-o]\n[" + out + "prog.or]\n[-a]\n[" + resource_arch + "]\n[-of]\n[elf]\n[-v]\n[@" +
                            out + "prog.reslst]\n<\"" + out + "it's forms.res\"\n");
  EXPECT_FALSE(std::filesystem::exists(out + "prog.reslst"));
  EXPECT_EQ(linked_objects(program), std::vector<std::string>{out + "prog.or"});
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{});
  EXPECT_FALSE(current_settings.global_switches.contains(cs_link_nolink));
  EXPECT_TRUE(asm_link_script->is_empty());
}

TEST_F(ResourceCompilation, WithoutAnyResourceNothingIsWrittenOrRun) {
  install_tool("vivovi");
  tmodule* program = module_in("prog", "", false);
  make_module_current(program);
  collect_resources();
  EXPECT_EQ(tool_log(), "");
  EXPECT_FALSE(std::filesystem::exists(dir() + "out/prog.reslst"));
  EXPECT_TRUE(linked_objects(program).empty());
}

// A missing tool switches to script mode once (09021); every later tool
// call that cannot run, found or not, goes to the script, and the object it
// would have made is not linked.
TEST_F(ResourceCompilation, MissingToolsLeaveTheirCallsToTheScript) {
  tmodule* unit = module_in("forms", "", true);
  write_file("forms.rc", "");
  unit->resource_files->append_string("forms.rc");
  make_module_current(unit);
  compile_module_resources();
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{9021});
  EXPECT_EQ(message_text(9021), "resource compiler \"windres\" not found, switching to external mode");
  EXPECT_TRUE(current_settings.global_switches.contains(cs_link_nolink));
  EXPECT_NE(script_text().find("windres --include "), std::string::npos) << script_text();

  write_file("out/forms.res", "");
  tmodule* program = module_in("prog", "", false);
  program->add_used_unit(unit, true, nullptr);
  make_module_current(program);
  collect_resources();
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{9021});
  EXPECT_NE(script_text().find("vivovi -o "), std::string::npos) << script_text();
  EXPECT_TRUE(linked_objects(program).empty());
}

// A failing tool: 09029 once; in script mode a found tool still runs and a
// failure adds its call to the script without a second report.
TEST_F(ResourceCompilation, AFailingToolSwitchesToScriptModeOnce) {
  install_tool("vivovi");
  setenv("QXC_RESOURCE_TOOL_EXIT", "2", 1);
  tmodule* program = module_in("prog", "", false);
  write_file("a.res", "");
  write_file("b.res", "");
  make_module_current(program);
  for (const char* name : {"a", "b"}) {
    TWinLikeResourceFile handler(dir() + name + ".res");
    EXPECT_FALSE(handler.run_resource_tool(true, dir() + name + ".or"));
  }
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{9029});
  EXPECT_EQ(tool_log().find("vivovi"), 0u);
  EXPECT_NE(tool_log().find("vivovi", 1), std::string::npos);  // ran again in script mode
  const std::string script = script_text();
  EXPECT_NE(script.find("a.or"), std::string::npos) << script;
  EXPECT_NE(script.find("b.or"), std::string::npos) << script;
  EXPECT_TRUE(linked_objects(program).empty());
}

TEST_F(ResourceCompilation, AMissingResourceFileStopsTheModulesResources) {
  install_tool("windres");
  tmodule* unit = module_in("forms", "", true);
  unit->resource_files->append_string("gone.rc");
  unit->resource_files->append_string("forms.rc");
  write_file("forms.rc", "");
  make_module_current(unit);
  compile_module_resources();
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{9031});
  EXPECT_EQ(message_text(9031), "Can't open resource file \"" + dir() + "gone.rc\"");
  EXPECT_EQ(tool_log(), "");
  EXPECT_TRUE(current_settings.global_switches.contains(cs_link_nolink));
}

// A compiled resource is copied into the output directory under its file
// name, unless the module's source lies there already.
TEST_F(ResourceCompilation, CompiledResourcesAreCopiedUnlessAlreadyInTheOutputDirectory) {
  install_tool("windres");
  tmodule* elsewhere = module_in("a", "src/", true);
  std::filesystem::create_directories(dir() + "src/sub");
  write_file("src/sub/icons.res", "data");
  elsewhere->resource_files->append_string("sub/icons.res");
  make_module_current(elsewhere);
  compile_module_resources();
  EXPECT_EQ(elsewhere->resource_files->first_item()->str, "icons.res");
  EXPECT_EQ(read_text(dir() + "out/icons.res"), "data");

  tmodule* in_place = module_in("b", "out/", true);
  std::filesystem::create_directories(dir() + "out/sub");
  write_file("out/sub/more.res", "");
  in_place->resource_files->append_string("sub/more.res");
  make_module_current(in_place);
  compile_module_resources();
  EXPECT_EQ(in_place->resource_files->first_item()->str, "sub/more.res");
  EXPECT_FALSE(std::filesystem::exists(dir() + "out/more.res"));
  EXPECT_EQ(tool_log(), "");
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(ResourceCompilation, ACompiledResourceIsKnownByItsExtensionOrItsEmptyFirstEntry) {
  std::string header(32, '\0');
  header[4] = 0x20;
  header[8] = header[9] = header[12] = header[13] = static_cast<char>(0xFF);
  struct tcase {
    const char* name;
    std::string contents;
    bool compiled;
  } cases[] = {
      {"a.RES", "", true},
      {"a.Lfm", "", true},
      {"a.tlb", "", true},
      {"a.bin", header, true},
      {"b.bin", header.substr(0, 31), false},
      {"a.rc", "", false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = write_file(c.name, c.contents);
    TWinLikeResourceFile handler(name);
    EXPECT_EQ(handler.is_compiled_resource(name), c.compiled);
  }
}

// The tool is looked for with the cross-tool prefix first; without it only
// for a compile, or a conversion whose template names the processor.
TEST_F(ResourceCompilation, TheUnprefixedToolServesOnlyWhereThePrefixCannotMatter) {
  install_tool("vivovi");
  utilities_directory.clear();
  setenv("PATH", tools_.c_str(), 1);
  cross_tool_prefix = "cross-";
  struct tcase {
    const char* what;
    const char* command;
    bool runs;
  } cases[] = {
      {"template with $ARCH", "-o $OBJ -a $ARCH", true},
      {"template without it", "-o $OBJ", false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(tools_ + "tools.log");
    current_settings.global_switches.exclude(cs_link_nolink);
    shown_messages.clear();
    target_resource_compiler.resource_tool_command = c.command;
    tmodule* program = module_in("prog", "", false);
    make_module_current(program);
    TWinLikeResourceFile handler(dir() + "x.res");
    EXPECT_EQ(handler.run_resource_tool(true, dir() + "x.or"), c.runs);
    EXPECT_EQ(tool_log().empty(), !c.runs);
    EXPECT_EQ(message_numbers(), c.runs ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{9021});
    if (!c.runs) {
      EXPECT_EQ(message_text(9021), "resource compiler \"cross-vivovi\" not found, switching to external mode");
    }
  }
  cross_tool_prefix.clear();
}

TEST_F(ResourceCompilation, ParametersFollowTheTemplates) {
  tmodule* program = module_in("prog", "", false);
  make_module_current(program);
  TWinLikeResourceFile handler(dir() + "x.rc");
  bool object_made = true;
  EXPECT_EQ(handler.set_tool_parameters(false, "o.res", "", object_made),
            "--include " + dir() + " --include . -O res -D KZR -o o.res " + dir() + "x.rc");
  EXPECT_FALSE(object_made);
  EXPECT_EQ(handler.set_tool_parameters(true, "o.or", "", object_made),
            std::string("-o o.or -a ") + resource_arch + " -of elf -v " + dir() + "x.rc");
  EXPECT_TRUE(object_made);
  target_resource_compiler = res_ext_info;
  EXPECT_EQ(handler.set_tool_parameters(true, "o.or", "", object_made),
            std::string("-o o.or -a ") + (target_system.endian == endian_little ? "littleendian" : "bigendian") +
                " -of external -v " + dir() + "x.rc");
  EXPECT_FALSE(object_made);  // an external resource file is not linked
}

TEST_F(ResourceCompilation, TheCollectedObjectCanCarryTheProcessorName) {
  install_tool("vivovi");
  target_resource_compiler.resource_flags.include(res_arch_in_file_name);
  tmodule* program = module_in("prog", "", false);
  write_file("out/x.res", "");
  program->resource_files->append_string("x.res");
  make_module_current(program);
  collect_resources();
  EXPECT_EQ(linked_objects(program),
            std::vector<std::string>{dir() + "out/prog." + std::string(resource_cpu) + ".or"});
}

}  // namespace
}  // namespace qxc
