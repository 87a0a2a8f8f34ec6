// Tests of the virtual method table writer on a compiled program's classes:
// abstract and empty methods in the slots, abstract published methods, one
// table per class however often the walk reaches it, the alignment of the
// auxiliary tables, and the internal errors of damaged slot lists and
// missing layouts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "driver/buildcfg.h"
#include "metadata/vmtwriter.h"
#include "rttitables_fixture.h"
#include "symbols/symconst.h"

namespace qxc {
namespace {

using testing_rtti::TypeInfoTables;

// The directive of a pointer-sized value.
const std::string vmt_pointer = build_pointer_size == 8 ? ".quad\t" : ".long\t";

const char* const vmt_program =
    "program p;\n{$mode objkzr}\ntype\n"
    "  {$M+}\n"
    "  TAbs = class\n"
    "  published\n"
    "    procedure Gone; virtual;\n"
    "    procedure Here; virtual;\n"
    "  end;\n"
    "  TF1 = class end;\n"
    "  TF2 = class end;\n"
    "  TFields = class\n"
    "  published\n"
    "    A: TF1;\n"
    "    B: TF1;\n"
    "    C: TF2;\n"
    "  end;\n"
    "  {$M-}\n"
    "  TEmpty = class\n"
    "    procedure Regs(a, b: LongInt); virtual;\n"
    "    procedure Stack(a, b, c, d, e, f, g, h, i: LongInt); virtual;\n"
    "  end;\n"
    "procedure TAbs.Gone; begin end;\n"
    "procedure TAbs.Here; begin end;\n"
    "procedure TEmpty.Regs(a, b: LongInt); begin end;\n"
    "procedure TEmpty.Stack(a, b, c, d, e, f, g, h, i: LongInt); begin end;\n"
    "begin end.\n";

class VMTWriterTables : public TypeInfoTables {
 protected:
  // The first method of TAbs is made abstract after the compilation: the
  // body that calls the abstract error is parsed in the unit that declares
  // it, which this system unit is not.
  void SetUp() override {
    TypeInfoTables::SetUp();
    compile_program(vmt_program);
    own_slot(class_named("TAbs"), 0)->routine_options.include(po_abstractmethod);
  }

  // Writes the class's table again into the test's assembler data.
  void write_table_of(tobjectdef* def) {
    TVMTWriter* writer = vmt_writer_class->create_writer(def);
    try {
      writer->write_vmt();
    } catch (const ECompilerAbort&) {
      ADD_FAILURE() << "stopped: " << shown_texts();
    }
    free_object(writer);
  }

  static tobjectdef* class_named(const char* name) { return static_cast<tobjectdef*>(type_named(name)); }

  // The routine in the class's slot after the root class's.
  static tprocdef* own_slot(tobjectdef* def, std::int32_t n) {
    return static_cast<tvmtentry*>(def->vmt_entries->item_at(class_tobject_type->vmt_entries->count + n))->routine;
  }

  static std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

TEST_F(VMTWriterTables, AbstractMethodsPointAtTheAbstractError) {
  tobjectdef* def = class_named("TAbs");
  write_table_of(def);
  const std::string text = assembler_text();
  EXPECT_TRUE(text_has(text, vmt_pointer + "KZR_ABSTRACTERROR")) << text;
  EXPECT_TRUE(text_has(text, vmt_pointer + "P$P$_$TABS_$__$$_HERE")) << text;
  // This system unit's helper has a "$" name, which no generated body can
  // call: the method keeps no body of its own.
  EXPECT_EQ(own_slot(def, 0)->synthetic_kind, tsk_none);
  // The published method table lists the abstract method with a nil
  // address: its name's address, then 0, then the next entry.
  const std::size_t gone_name = text.find("\t.ascii\t\"Gone\"");
  ASSERT_NE(gone_name, std::string::npos) << text;
  const std::size_t here_entry = text.find("\t" + vmt_pointer + "P$P$_$TABS_$__$$_HERE\n", gone_name);
  ASSERT_NE(here_entry, std::string::npos) << text;
  const std::size_t nil_entry = text.rfind("\t" + vmt_pointer + "0\n", here_entry);
  EXPECT_NE(nil_entry, std::string::npos);
  EXPECT_GT(nil_entry, gone_name);
}

TEST_F(VMTWriterTables, EmptyMethodsWithRegisterParametersShareTheEmptyMethod) {
  if (build_cpu != tbuild_cpu::aarch64) GTEST_SKIP() << "parameter locations are only computed on AArch64";
  tobjectdef* def = class_named("TEmpty");
  own_slot(def, 0)->set_empty_body();
  own_slot(def, 1)->set_empty_body();
  const toptimizerswitches saved = current_settings.optimizer_switches;
  current_settings.optimizer_switches.include(cs_opt_remove_emtpy_proc);
  write_table_of(def);
  current_settings.optimizer_switches = saved;
  const std::string text = assembler_text();
  EXPECT_EQ(occurrences(text, "\t" + vmt_pointer + "KZR_EMPTYMETHOD\n"), 1U) << text;
  EXPECT_EQ(occurrences(text, "_$$_REGS"), 0U) << text;
  // Nine parameters: the last one is on the stack, so the method keeps its
  // own address.
  EXPECT_EQ(occurrences(text, "\t" + vmt_pointer + "P$P$_$TEMPTY_$__$$_STACK"), 1U) << text;
}

TEST_F(VMTWriterTables, TheWalkWritesEachTableOnce) {
  tobjectdef* def = class_named("TAbs");
  def->states.exclude(ds_vmt_written);
  TVMTWriter::write_symtable_vmts(main_source_module->implementation_symtable, false);
  TVMTWriter::write_symtable_vmts(main_source_module->implementation_symtable, false);
  EXPECT_TRUE(def->states.contains(ds_vmt_written));
  const std::string text = assembler_text();
  EXPECT_EQ(occurrences(text, ".globl\tVMT_$P$P_$$_TABS\n"), 1U) << text;
  // TEmpty was written by the compilation itself and is not written again.
  EXPECT_EQ(occurrences(text, ".globl\tVMT_$P$P_$$_TEMPTY\n"), 0U) << text;
}

TEST_F(VMTWriterTables, TablesAfterAnOddLengthClassNameAreAligned) {
  // "TAbs" takes five bytes; the method names and the method table that
  // follow it in the same section each start on an 8-byte boundary.
  write_table_of(class_named("TAbs"));
  const testing_rtti::rttibytes expected =
      testing_rtti::rttiexpect(true).str("TAbs").align(8).str("Gone").align(8).str("Here").align(8).u32(2).bytes;
  bool found = false;
  for (const auto& [section, bytes] : assembled_sections()) {
    if (bytes.size() < 5 || bytes[0] != 4 || bytes[1] != 'T' || bytes[2] != 'A') continue;
    found = true;
    ASSERT_GE(bytes.size(), expected.size()) << section;
    const testing_rtti::rttibytes start(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(testing_rtti::rtti_hex(start), testing_rtti::rtti_hex(expected)) << section;
  }
  EXPECT_TRUE(found) << assembler_text();
}

TEST_F(VMTWriterTables, FieldTablesNameTheirLayoutsByClassCountAndNameLength) {
  // Three fields of two classes: the class table's layout is named by the
  // number of classes less one, each field's by the length of its name.
  for (const char* name : {"$kzr_intern_classtable_1", "$kzr_intern_fieldinfo_1"}) {
    SCOPED_TRACE(name);
    ttypesym* sym = find_type_in_current_module(shortstring(name));
    ASSERT_NE(sym, nullptr);
    ASSERT_NE(sym->type_def, nullptr);
    EXPECT_EQ(sym->type_def->def_kind, recorddef);
  }
  EXPECT_EQ(find_type_in_current_module(shortstring("$kzr_intern_classtable_2")), nullptr);
  tobjectdef* def = class_named("TFields");
  def->states.exclude(ds_vmt_written);
  write_table_of(def);
  const std::string text = assembler_text();
  // The class table: two classes through their indirect symbols.
  const std::size_t classes = text.find("\t.short\t2\n");
  ASSERT_NE(classes, std::string::npos) << text;
  const std::size_t first = text.find("\t" + vmt_pointer + "VMT_$P$P_$$_TF1$indirect\n", classes);
  const std::size_t second = text.find("\t" + vmt_pointer + "VMT_$P$P_$$_TF2$indirect\n", classes);
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_LT(first, second) << text;
  // The fields' class indexes 1, 1, 2 after their offsets.
  std::vector<std::string> indexes;
  for (const char* field : {"\"A\"", "\"B\"", "\"C\""}) {
    const std::size_t at = text.find(std::string("\t.ascii\t") + field);
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t index_line = text.rfind("\t.short\t", at);
    indexes.push_back(text.substr(index_line + 8, text.find('\n', index_line) - index_line - 8));
  }
  EXPECT_EQ(indexes, (std::vector<std::string>{"1", "1", "2"})) << text;
}

TEST_F(VMTWriterTables, DamagedSlotsAndMissingLayoutsAreInternalErrors) {
  tobjectdef* def = class_named("TAbs");
  tprocdef* here = own_slot(def, 1);
  tobjectdef* unlaid = tobjectdef::construct(odt_class, shortstring("TUnlaid"), class_tobject_type, true);
  unlaid->object_options.include(oo_has_vmt);
  main_source_module->implementation_symtable->add_definition(unlaid);
  struct damagecase {
    const char* what;
    std::function<void()> damage;
    std::function<void()> repair;
    tobjectdef* target;
    std::int32_t code;
  };
  const damagecase cases[] = {
      {"not virtual", [&] { here->routine_options.exclude(po_virtualmethod); },
       [&] { here->routine_options.include(po_virtualmethod); }, def, 200611082},
      {"slot number", [&] { ++here->virtual_slot_number; }, [&] { --here->virtual_slot_number; }, def, 200611083},
      // The lookup of the layout record reports its absence itself.
      {"no layout record", [] {}, [] {}, unlaid, 2015052501},
  };
  for (const damagecase& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    TVMTWriter* writer = vmt_writer_class->create_writer(c.target);
    EXPECT_EQ(qxc_test::internal_error_of([&] { writer->write_vmt(); }), c.code);
    free_object(writer);
    c.repair();
  }
}

}  // namespace
}  // namespace qxc
