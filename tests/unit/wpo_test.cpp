// Whole-program optimisation: the feedback file as the components see it
// (sections, comments, cut lines, repeated kinds), the devirtualisation
// section read, written and read back, and the symbol listings of nm and
// objdump with their columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/globals.h"
#include "driver/systems.h"
#include "optimise/optdead.h"
#include "optimise/optvirt.h"
#include "optimise/wpobase.h"
#include "symtable_fixture.h"
#include "test_support.h"

namespace qxc {
namespace {

using testing_symtable::SymtableFixture;

// A component that keeps the lines of its section; two section names share
// one kind so that a repeated kind can be seen.
std::vector<std::vector<std::string>> wpo_test_loaded;

class twpotestcomponent : public twpocomponentbase {
  QXC_CLASS(twpotestcomponent, twpocomponentbase)

  void load_feedback_section(twposectionreaderintf& reader) override {
    // Added before the first line is read, so a section without lines still leaves an empty entry
    // and the outer size is the number of sections loaded.
    wpo_test_loaded.emplace_back();
    shortstring line;
    while (reader.read_section_line(line)) wpo_test_loaded.back().push_back(line.str());
  }
  // The tests use this component for reading only; writing is tested with the real components
  // further down.
  void store_feedback_section(twposectionwriterintf&) override {}
  void collect_from_compilation() override {}
};

twpocomponentbase* wpo_test_construct() { return create<twpotestcomponent>(); }
twpotype wpo_test_kind() { return wpo_live_symbol_information; }
// Serves as both switch functions in the records below. SetUp puts the same set into
// wpo_use_switches, which makes the sections of these components wanted.
twpoptimizerswitches wpo_test_switches() {
  twpoptimizerswitches s;
  s.include(cs_wpo_symbol_liveness);
  return s;
}
void wpo_test_validate() {}
shortstring wpo_test_name_a() { return shortstring("alpha"); }
shortstring wpo_test_name_b() { return shortstring("beta"); }

// Differs from the second record only in the name function, so "alpha" and "beta" lead to the same
// component type and the same kind.
const twpocomponentbase_class wpo_test_class_a = {twpotestcomponent::static_class(), &wpo_test_construct,
                                                  &wpo_test_kind, &wpo_test_switches, &wpo_test_switches,
                                                  &wpo_test_name_a, &wpo_test_validate};
const twpocomponentbase_class wpo_test_class_b = {twpotestcomponent::static_class(), &wpo_test_construct,
                                                  &wpo_test_kind, &wpo_test_switches, &wpo_test_switches,
                                                  &wpo_test_name_b, &wpo_test_validate};

class WpoTest : public SymtableFixture {
 protected:
  // The base fixture is set up first and torn down last, so its state is there for as long as this
  // class works with it.
  void SetUp() override {
    SymtableFixture::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "qxc_wpo_XXXXXX").string();
    // mkdtemp writes the chosen name into pattern, so dir_ can be taken from it only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    // A copy of the whole settings, so a test may change the switches freely and TearDown undoes
    // it.
    saved_settings_ = initial_settings;
    initial_settings.wpo_use_switches = wpo_test_switches();
    wpo_test_loaded.clear();
  }
  void TearDown() override {
    initial_settings = saved_settings_;
    std::filesystem::remove_all(dir_);
    SymtableFixture::TearDown();
  }

  // Binary mode keeps the line ends exactly as the case wrote them. The temporary stream is closed
  // before the path is returned, so the file is complete when it is opened for reading.
  std::string write_file(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + name, std::ios::binary) << text;
    return dir_ + name;
  }

  // Reads the text as a feedback file with the test components registered.
  void process(const std::string& text) {
    // Declared ahead of the reader, which holds its address, so the manager is destroyed after it.
    twpoinfomanagerbase manager;
    manager.register_component_class(&wpo_test_class_a);
    manager.register_component_class(&wpo_test_class_b);
    twpofilereader reader(write_file("in.wpo", text), &manager);
    reader.process_file();
  }

  std::string dir_;
  tsettings saved_settings_;
};

TEST_F(WpoTest, FeedbackFileSectionsAsComponentsSeeThem) {
  const std::string long_line(300, 'x');
  // The messages are what remains after the loop below has left out 12001, 12002 and 12005. Three
  // alpha sections give 12012 twice, because the first one repeats nothing.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::vector<std::string>> sections;
    std::vector<std::int32_t> messages;
  } cases[] = {
      {"comments and empty lines load nothing", "# a\n\n# b\n\n", {}, {}},
      {"blanks after the percent sign", "%alpha\n1\n% alpha\n2\n%   alpha\n3\n", {{"1"}, {"2"}, {"3"}},
       {12012, 12012}},
      {"comments inside a section never arrive, empty lines do", "% alpha\n# c\na\n\nb\n", {{"a", "", "b"}}, {}},
      {"an empty last line is no line", "% alpha\na\n\n", {{"a"}}, {}},
      {"a header after a header gives an empty section", "% alpha\n% beta\nz\n", {{}, {"z"}}, {12012}},
      {"a line is cut at 255 characters", "% alpha\n" + long_line + "\nnext\n",
       {{std::string(255, 'x'), "next"}}, {}},
      {"an unknown section is skipped", "% gamma\nq\n% alpha\nr\n", {{"r"}}, {12004}},
      {"a percent sign alone names the empty section", "%\nq\n", {}, {12004}},
      {"a stray line stops the reading", "\nstray\n% alpha\nr\n", {}, {12003}},
  };
  for (const Case& c : cases) {
    // Lists and error flag live outside the fixture object and would carry over from the case
    // before.
    wpo_test_loaded.clear();
    testing_scanner::shown_messages.clear();
    error_already_reported = false;
    process(c.text);
    // In the case with 300 characters, 255 arrive and the other 45 are dropped; they do not come
    // as a line of their own, so "next" is the second entry.
    EXPECT_EQ(wpo_test_loaded, c.sections) << c.what;
    std::vector<std::int32_t> numbers;
    for (std::int32_t n : message_numbers())
      if (n != 12001 && n != 12002 && n != 12005) numbers.push_back(n);
    EXPECT_EQ(numbers, c.messages) << c.what;
  }
}

TEST_F(WpoTest, SectionsNotNeededAreSkipped) {
  initial_settings.wpo_use_switches = {};
  // The set now holds a different switch from the one the component asks for, so alpha is known
  // but not wanted. It is passed over with message 12011 and nothing is loaded.
  initial_settings.wpo_use_switches.include(cs_wpo_devirtualize_calls);
  process("% alpha\na\n");
  EXPECT_TRUE(wpo_test_loaded.empty());
  // Kept in a variable because both iterators have to come from the same list.
  const auto numbers = message_numbers();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 12011), numbers.end());
}

// Collects what a component writes.
class twpotestwriter : public twposectionwriterintf {
 public:
  // Builds the header as it stands in a feedback file, so that a written text can be compared with
  // a literal.
  void begin_section(const shortstring& name) override { text += "% " + name.str() + "\n"; }
  // Lines come without their end, which is added here.
  void write_section_line(std::string_view line) override {
    text += line;
    text += "\n";
  }
  std::string text;
};

// Hands the lines of a text to a component as its section.
class twpotestreader : public twposectionreaderintf {
 public:
  // Drops comment lines up front, since a component never gets to see them, but keeps empty ones,
  // which have a meaning in the sections.
  explicit twpotestreader(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
      if (line.empty() || line[0] != '#') lines.push_back(line);
  }
  // At the end it returns false and leaves the line untouched.
  bool read_section_line(shortstring& line) override {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  }
  std::vector<std::string> lines;
  std::size_t next = 0;
};

TEST_F(WpoTest, DevirtualisationSectionReadsBackAsWritten) {
  // Entry numbers need not follow each other; a class without targets and
  // a unit after it.
  const std::string body =
      "U1^\nTA&\n0\nbasevmt\n3\nTARGET3\n12\nKZR_ABSTRACTERROR\n\nTB&\n1\n\nOUTER.INNER&\n1\nbasevmt\n0\nX\n\n"
      "P$^\nTC&\n1\n\n";
  // In the body a unit name ends in ^ and a class name in &. A line with 0 or 1 follows for
  // instantiated, then optionally basevmt with pairs of entry number and target, and an empty line
  // closes the class. A second empty line is an empty target list or the end of a unit, so both
  // have to survive the round trip.
  tprogdevirtinfo info;
  twpotestreader reader(body);
  info.load_feedback_section(reader);
  twpotestwriter writer;
  info.store_feedback_section(writer);
  std::string written = writer.text;
  // The header, the format's comments, then the body as it was read.
  ASSERT_EQ(written.rfind("% contextinsensitive_devirtualization\n# section format:\n", 0), 0u);
  std::string uncommented;
  std::istringstream in(written);
  std::string line;
  // Skips the header, which begins with a percent sign and would pass the filter for comments
  // below.
  std::getline(in, line);
  while (std::getline(in, line))
    if (line.empty() || line[0] != '#') uncommented += line + "\n";
  EXPECT_EQ(uncommented, body);

  // The marks ^ and & are not part of the stored names, so the lookups go without them. The lists
  // return a base type, hence the casts.
  auto* unit = static_cast<tunitdevirtinfo*>(info.units->find_by_name(shortstring("U1")));
  ASSERT_NE(unit, nullptr);
  auto* a = static_cast<tclassdevirtinfo*>(unit->classes->find_by_name(shortstring("TA")));
  ASSERT_NE(a, nullptr);
  shortstring name;
  EXPECT_TRUE(a->get_target(3, name));
  EXPECT_EQ(name, "TARGET3");
  // The entries read are 3 and 12, so 4 is a gap inside the list, while 400 lies past its end.
  // Both have to answer false.
  EXPECT_FALSE(a->get_target(4, name)) << "a missing entry has no target";
  EXPECT_FALSE(a->get_target(400, name)) << "beyond the list";
  EXPECT_FALSE(a->instantiated);
}

TEST_F(WpoTest, EmptyDevirtualisationSectionHasOnlyItsHeader) {
  tprogdevirtinfo info;
  twpotestreader reader("");
  info.load_feedback_section(reader);
  // The list of units is made only when a unit is read. Storing has to cope with null and then
  // leaves out the format's comments as well.
  EXPECT_EQ(info.units, nullptr);
  twpotestwriter writer;
  info.store_feedback_section(writer);
  EXPECT_EQ(writer.text, "% contextinsensitive_devirtualization\n");
}

// Each body departs from the layout at one point, and each point has its own error number, so the
// test also tells which check fired.
TEST_F(WpoTest, BrokenDevirtualisationSectionsAreInternalErrors) {
  struct Case {
    const char* what;
    const char* body;
    std::int32_t error;
  } cases[] = {
      {"no unit line", "TA&\n1\n", 2008100502},
      {"a unit without class", "U^\n", 2008100505},
      {"no class line", "U^\nTA\n1\n", 2008100503},
      {"no instantiated line", "U^\nTA&\n", 2008101901},
      {"no basevmt", "U^\nTA&\n1\nintfvmt\n", 2008100507},
      {"an entry that is no number", "U^\nTA&\n1\nbasevmt\nx\nT\n", 2008100504},
      {"an entry without target", "U^\nTA&\n1\nbasevmt\n1\n\n", 2008100508},
      {"a class twice", "U^\nTA&\n1\n\nTA&\n1\n", 2008100501},
  };
  for (const Case& c : cases) {
    // The objects are made inside the lambda, so each case starts with empty lists and the error
    // of one leaves nothing to the next.
    EXPECT_EQ(internal_error_of([&] {
                tprogdevirtinfo info;
                twpotestreader reader(c.body);
                info.load_feedback_section(reader);
              }),
              c.error)
        << c.what;
  }
}

// nm is read by the width of its address: with 16 digits or with 8 the type letter stands in a
// different column. T and t are kept, D and B are not. In the objdump listing the lines with an F
// for function are kept.
TEST_F(WpoTest, SymbolListingsByTheirColumns) {
  struct Case {
    const char* what;
    bool objdump;
    std::string listing;
    std::vector<std::string> live;
    // Tells whether message 12016 is expected. The short nm line shows that names read before the
    // fault stay, while reading stops there: main is kept and after is not.
    bool error;
  } cases[] = {
      {"nm, a 16-digit address", false,
       "0000000000401000 T main\n0000000000401010 t local_text\n0000000000402000 D data\n"
       "0000000000401020 T P$PROG_$$_RUN\n",
       {"main", "local_text", "P$PROG_$$_RUN"}, false},
      {"nm, an 8-digit address", false, "08048000 T start\n08049000 B bss\n", {"start"}, false},
      {"nm, a line too short", false, "0000000000401000 T main\nxx\n0000000000401010 T after\n", {"main"}, true},
      {"objdump, data and undefined symbols ignored", true,
       "\nprog:     file format elf64-littleaarch64\n\nSYMBOL TABLE:\n"
       "0000000000400120 l    d  .text\t0000000000000000 .text\n"
       "0000000000401000 g     F .text\t0000000000000010 main\n"
       "0000000000402000 g     O .data\t0000000000000008 counter\n"
       "0000000000000000       *UND*\t0000000000000000 puts\n"
       "0000000000401010 l     F .text\t0000000000000020 helper\n",
       {"main", "helper"}, false},
      {"objdump without function symbols", true, "SYMBOL TABLE:\n0 l d .data x\n", {}, true},
  };
  for (const Case& c : cases) {
    testing_scanner::shown_messages.clear();
    error_already_reported = false;
    twpodeadcodeinfofromexternallinker info;
    // The listing is written by hand under the name that info reads, so the result does not depend
    // on a real tool's output.
    info.symbol_file_name = write_file("KZRWPO.SYM", c.listing);
    info.read_symbol_file("lister", c.objdump);
    std::vector<std::string> live;
    // Collected by index, so the order of the listing is part of the comparison.
    for (std::int32_t i = 0; i < info.live_symbols->count(); ++i) live.push_back(info.live_symbols->name_at(i).str());
    EXPECT_EQ(live, c.live) << c.what;
    const auto numbers = message_numbers();
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), 12016) != numbers.end(), c.error) << c.what;
    // This holds in the failing cases too: the file is gone after reading, whatever became of its
    // content.
    EXPECT_FALSE(std::filesystem::exists(info.symbol_file_name)) << c.what << ": the symbol file is removed";
  }
}

TEST_F(WpoTest, LiveSymbolsSectionRoundTrip) {
  twpodeadcodeinfofromexternallinker info;
  twpotestreader reader("main\n\nP$PROG_$$_RUN\n");
  info.load_feedback_section(reader);
  EXPECT_TRUE(info.is_symbol_live(shortstring("main")));
  EXPECT_TRUE(info.is_symbol_live(shortstring(""))) << "an empty line is an empty name";
  EXPECT_FALSE(info.is_symbol_live(shortstring("other")));
  // Names are written in the order they were read, and the empty name comes out as an empty line
  // again.
  twpotestwriter writer;
  info.store_feedback_section(writer);
  EXPECT_EQ(writer.text,
            "% live_symbols\n# section format:\n# symbol1_that_is_live\n# symbol2_that_is_live\n# ...\n#\n"
            "main\n\nP$PROG_$$_RUN\n");
}

TEST_F(WpoTest, LivenessToolsPreferGnmAndTheUtilitiesDirectory) {
  const std::string utilities = dir_ + "utils/";
  const std::string path_dir = dir_ + "path/";
  std::filesystem::create_directories(utilities);
  std::filesystem::create_directories(path_dir);
  // nm exists in both directories and gnm only in the one on PATH, so the path found tells which
  // directory was used.
  for (const std::string& tool : {utilities + "nm", path_dir + "gnm", path_dir + "nm"}) {
    std::ofstream(tool) << "#!/bin/sh\n";
    // A file made by ofstream has no execute permission; owner_all adds it.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  }
  const std::string saved_utilities = utilities_directory;
  const std::string saved_prefix = cross_tool_prefix;
  cross_tool_prefix.clear();
  reset_systems_state();
  // The host is described by hand after the reset, so the lookup does not depend on the machine
  // that runs the test.
  host_system.system = system_x86_64_linux;
  host_system.dir_sep = '/';
  host_system.flags.include(tf_files_case_sensitive);
  // PATH names just the test's own directory, so an nm installed on the machine cannot be found by
  // chance.
  qxc_test::ScopedEnv path("PATH", path_dir.c_str());
  std::string tried;
  std::string found;
  // With no utilities directory set, the search is left with PATH.
  utilities_directory.clear();
  EXPECT_TRUE(find_liveness_tool("gnm", tried, found));
  EXPECT_EQ(found, path_dir + "gnm");
  utilities_directory = utilities;
  EXPECT_TRUE(find_liveness_tool("nm", tried, found));
  EXPECT_EQ(found, utilities + "nm") << "the utilities directory comes first";
  cross_tool_prefix = "aarch64-linux-gnu-";
  // The prefix goes in front of the tool name, and no file of that name exists. The name that was
  // tried is still returned, although nothing was found.
  EXPECT_FALSE(find_liveness_tool("nm", tried, found));
  EXPECT_EQ(tried, "aarch64-linux-gnu-nm");
  utilities_directory = saved_utilities;
  cross_tool_prefix = saved_prefix;
  reset_systems_state();
}

}  // namespace
}  // namespace qxc

namespace qxc {
namespace {

// The entry states of class hierarchies, as the section records them.  The
// root class TBASE has two entries; each class of a case overrides the
// entries its row names (an entry given as abstract is declared abstract
// there).
struct tdevirtclassrow {
  const char* name;
  // A parent has to stand in an earlier row, because analyse takes it from the definitions made so
  // far.
  int parent;  // row index, -1 for the root
  bool instantiated;
  std::vector<int> overrides;
  std::vector<int> abstract;
  std::vector<int> published;
  // The last field, so that most rows can leave it out. A class may not have more entries than its
  // parent, since those it does not override are fetched from the parent by index.
  int entries = 2;
};

// Turns rows into class definitions with method tables, feeds them and the calls to an inheritance
// tree, and returns the section text, which the test compares as a whole.
class DevirtTree : public WpoTest {
 protected:
  tobjectdef* add_class(const tdevirtclassrow& row, tobjectdef* parent) {
    tobjectdef* def = tobjectdef::construct(odt_class, shortstring(row.name), parent, false);
    module_->interface_symtable->add_definition(def);
    for (int i = 0; i < row.entries; ++i) {
      tprocdef* routine = nullptr;
      // The root has no one to inherit from, so it owns each of its entries. An entry listed as
      // abstract counts as owned without being listed under overrides.
      const bool own = parent == nullptr || std::count(row.overrides.begin(), row.overrides.end(), i) > 0 ||
                       std::count(row.abstract.begin(), row.abstract.end(), i) > 0;
      if (own) {
        routine = create<tprocdef>(2, false);
        module_->interface_symtable->add_definition(routine);
        routine->routine_options.include(po_virtualmethod);
        if (std::count(row.abstract.begin(), row.abstract.end(), i) > 0)
          routine->routine_options.include(po_abstractmethod);
        if (std::count(row.published.begin(), row.published.end(), i) > 0) routine->visibility = vis_published;
        // Entries are appended in loop order, so the slot number equals the index in vmt_entries.
        routine->virtual_slot_number = static_cast<std::uint16_t>(i);
        // This is the name that appears as a target in the section, such as TA_M0 for entry 0 of
        // TA.
        routine->assign_assembler_name(shortstring(std::string(row.name) + "_M" + std::to_string(i)));
      } else {
        // An inherited entry points to the very routine of the parent, which is why TBASE_M1 can
        // stand as the target under TA.
        routine = static_cast<tvmtentry*>(parent->vmt_entries->item_at(i))->routine;
      }
      def->vmt_entries->append(new tvmtentry{routine, tderef(), routine->visibility});
    }
    return def;
  }

  // The section body the analysis records.
  std::string analyse(const std::vector<tdevirtclassrow>& rows, const std::vector<std::pair<int, int>>& calls) {
    // Has to come before add_class, which enters its definitions in the symbol table of this
    // module.
    module_ = new_module("UNITA", 1);
    std::vector<tobjectdef*> defs;
    for (const tdevirtclassrow& row : rows) defs.push_back(add_class(row, row.parent < 0 ? nullptr : defs[row.parent]));
    tinheritancetree tree;
    // Only created classes are added. A class never created can still appear in the section,
    // marked 0, when a created descendant is added: TBASE above TA.
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].instantiated) tree.add_class(defs[i], true);
    std::vector<tcalledvmtentries*> records;
    for (auto [row, entry] : calls) {
      auto* record = create<tcalledvmtentries>(defs[row], rows[row].entries);
      // Each record marks a single entry of the class through which the call is made, so two calls
      // give two records.
      record->called_entries->set_bit(static_cast<std::uint32_t>(entry));
      tree.mark_called_entries(record);
      records.push_back(record);
    }
    tprogdevirtinfo info;
    info.record_tree(tree);
    // The records are released only after record_tree has finished with the tree they were marked
    // in.
    for (tcalledvmtentries* record : records) free_object(record);
    twpotestwriter writer;
    info.store_feedback_section(writer);
    std::string body;
    std::istringstream in(writer.text);
    std::string line;
    // Drops the header; the comments of the format go in the loop below.
    std::getline(in, line);
    while (std::getline(in, line))
      if (line.empty() || line[0] != '#') body += line + "\n";
    return body;
  }

  testing_symtable::ttestmodule* module_ = nullptr;
};

// An entry has three outcomes: one possible routine is written by name, an entry that cannot be
// reached gets KZR_ABSTRACTERROR, and one with several candidates is left out. In the first case
// entry 0 called through TBASE may reach TBASE_M0 or TA_M0, so TBASE lists only entry 1, while TA,
// with nothing below it, names TA_M0.
TEST_F(DevirtTree, EntryStatesOfHierarchies) {
  struct Case {
    const char* what;
    std::vector<tdevirtclassrow> rows;
    std::vector<std::pair<int, int>> calls;  // (class row, entry) called through that class
    const char* section;
  } cases[] = {
      {"an instantiated base overridden by an instantiated descendant: several in the base",
       {{"TBASE", -1, true, {}, {}, {}}, {"TA", 0, true, {0}, {}, {}}},
       {{0, 0}, {0, 1}},
       "UNITA^\nTBASE&\n1\nbasevmt\n1\nTBASE_M1\n\nTA&\n1\nbasevmt\n0\nTA_M0\n1\nTBASE_M1\n\n"},
      {"two siblings under a base never created: several in the base, one in each; uncalled entries "
       "unreachable",
       {{"TBASE", -1, false, {}, {}, {}}, {"TA", 0, true, {0}, {}, {}}, {"TB", 0, true, {0}, {}, {}}},
       {{0, 0}},
       "UNITA^\nTBASE&\n0\nbasevmt\n1\nKZR_ABSTRACTERROR\n\nTA&\n1\nbasevmt\n0\nTA_M0\n1\nKZR_ABSTRACTERROR\n\n"
       "TB&\n1\nbasevmt\n0\nTB_M0\n1\nKZR_ABSTRACTERROR\n\n"},
      {"a base never created with one created descendant: the descendant's routine in the base",
       {{"TBASE", -1, false, {}, {}, {}}, {"TA", 0, true, {0}, {}, {}}},
       {{0, 0}, {1, 1}},
       "UNITA^\nTBASE&\n0\nbasevmt\n0\nTA_M0\n1\nKZR_ABSTRACTERROR\n\nTA&\n1\nbasevmt\n0\nTA_M0\n1\nTBASE_M1\n\n"},
      {"a published method is never unreachable",
       {{"TBASE", -1, true, {}, {}, {1}}},
       {},
       "UNITA^\nTBASE&\n1\nbasevmt\n0\nKZR_ABSTRACTERROR\n1\nTBASE_M1\n\n"},
      {"an abstract entry of a leaf leaves its ancestors' entry alone",
       {{"TBASE", -1, false, {}, {}, {}}, {"TA", 0, true, {}, {0}, {}}},
       {{0, 0}, {0, 1}},
       "UNITA^\nTBASE&\n0\nbasevmt\n1\nTBASE_M1\n\nTA&\n1\nbasevmt\n1\nTBASE_M1\n\n"},
      {"classes without entries: only the instantiated one",
       {{"TNONE", -1, false, {}, {}, {}, 0}, {"TX", 0, true, {}, {}, {}, 0}},
       {},
       "UNITA^\nTX&\n1\n\n"},
  };
  // A call counts for the class it goes through and those below it. In the third case entry 1 is
  // called through TA alone, so TA names TBASE_M1 while TBASE itself keeps KZR_ABSTRACTERROR.
  for (const Case& c : cases) EXPECT_EQ(analyse(c.rows, c.calls), c.section) << c.what;
}

}  // namespace
}  // namespace qxc
