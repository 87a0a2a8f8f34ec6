// Type information of records, arrays and routine types, byte for byte as
// the assembler lays them out, with the tables they refer to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rttitables_fixture.h"
#include "symbols/defutil.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_rtti::rttibytes;
using testing_rtti::rttiexpect;
using testing_rtti::TypeInfoTables;

constexpr int rec_ptr = rttiexpect::pointer_size();

const char* const record_program =
    "program p;\n{$mode objkzr}\ntype\n"
    "  TMixed = record s: AnsiString; i: LongInt; end;\n"
    "  TPlain = record a, b: Byte; end;\n"
    "  TGrid = array[0..1, 0..2] of Word;\n"
    "  TInts = array of LongInt;\n"
    "  TStrs = array of AnsiString;\n"
    "  TOnObject = procedure(o: TObject) of object; cdecl;\n"
    "  TGetText = function(var n: LongInt): AnsiString of object; cdecl;\n"
    "  TOnArray = procedure(const a: array of LongInt); cdecl;\n"
    "  {$modeswitch advancedrecords}\n"
    "  TCounted = record\n"
    "    n: LongInt;\n"
    "    class operator Initialize(var r: TCounted);\n"
    "  end;\n"
    "  TCountedParent = class x: TCounted; end;\n"
    "  TCountedChild = class(TCountedParent) y: TCounted; end;\n"
    "class operator TCounted.Initialize(var r: TCounted); begin end;\n"
    "begin end.\n";

class RecordTables : public TypeInfoTables {
 protected:
  void SetUp() override {
    TypeInfoTables::SetUp();
    compile_program(record_program);
  }
};

struct recordtablecase {
  const char* type_name;
  trttitype kind;
  std::function<void(rttiexpect&)> layout;
  // Lines the assembler text must hold: the tables referred to.
  std::vector<std::string> references;
};

TEST_F(RecordTables, TablesAsAssembled) {
  const std::int64_t mixed_size = rec_ptr == 8 ? 16 : 8;
  const std::vector<recordtablecase> cases{
      // The initialisation table lists the managed field only.
      {"TMixed", initrtti,
       [&](rttiexpect& e) {
         e.u8(tkRecord).str("TMixed").align_ptr();
         e.ptr().u32(mixed_size).align_ptr().ptr().ptr();
         e.u32(1).align_ptr().ptr().ptr(0);
       },
       {std::string(rec_ptr == 8 ? ".quad" : ".long") + "\tRTTI_$SYSTEM_$$_ANSISTRING$indirect"}},
      // The full table points at the initialisation table directly and
      // lists both fields with their offsets.
      {"TMixed", fullrtti,
       [&](rttiexpect& e) {
         e.u8(tkRecord).str("TMixed").align_ptr();
         e.ptr().u32(mixed_size).u32(2);
         e.ptr().ptr(0).ptr().ptr(rec_ptr);
       },
       {std::string(rec_ptr == 8 ? ".quad" : ".long") + "\tINIT_$P$P_$$_TMIXED",
        std::string(rec_ptr == 8 ? ".quad" : ".long") + "\tRTTI_$SYSTEM_$$_LONGINT$indirect"}},
      // No managed field: an initialisation table all the same, with no
      // fields.
      {"TPlain", initrtti,
       [](rttiexpect& e) {
         e.u8(tkRecord).str("TPlain").align_ptr();
         e.ptr().u32(2).align_ptr().ptr().ptr().u32(0).align_ptr();
       },
       {}},
      // Two dimensions, 12 bytes, 6 elements, the element type and one
      // range type per dimension.
      {"TGrid", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkArray).str("TGrid").align_ptr();
         e.ptr(12).ptr(6).ptr().u8(2).align_ptr().ptr().ptr();
       },
       {std::string(rec_ptr == 8 ? ".quad" : ".long") + "\tRTTI_$SYSTEM_$$_WORD$indirect"}},
      // An unmanaged element: nil as the managed element type.
      {"TInts", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkDynArray).str("TInts").align_ptr();
         e.ptr(4).ptr().u32(3).align_ptr().ptr(0).str("p").align_ptr();
       },
       {std::string(rec_ptr == 8 ? ".quad" : ".long") + "\tRTTI_$SYSTEM_$$_LONGINT$indirect"}},
      // A managed element is referred to twice.
      {"TStrs", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkDynArray).str("TStrs").align_ptr();
         e.ptr(rec_ptr).ptr().u32(0x100).align_ptr().ptr().str("p").align_ptr();
       },
       {}},
      // A class parameter: flags 0x8; a procedure: method kind 0 and no
      // result.
      {"TOnObject", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkMethod).str("TOnObject").align_ptr();
         e.u8(0).u8(1).u16(0x8).str("o").str("TObject").u8(1).align_ptr().ptr().align_ptr();
       },
       {std::string(rec_ptr == 8 ? ".quad" : ".long") + "\tRTTI_$SYSTEM_$$_TOBJECT$indirect"}},
      // A function: kind 1, the result's name and table before the
      // convention.
      {"TGetText", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkMethod).str("TGetText").align_ptr();
         e.u8(1).u8(1).u16(0x1).str("n").str("LongInt").str("AnsiString").align_ptr().ptr().u8(1).align_ptr();
         e.ptr().align_ptr();
       },
       {}},
      // A const open array: 0x2 and 0x14; the element type is described.
      {"TOnArray", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkProcVar).str("TOnArray").align_ptr();
         e.u8(0).u8(1).align_ptr().ptr(0).u8(1).align_ptr();
         e.u16(0x16).align_ptr().ptr().str("a").align_ptr();
       },
       {std::string(rec_ptr == 8 ? ".quad" : ".long") + "\tRTTI_$SYSTEM_$$_LONGINT$indirect"}},
  };
  for (const recordtablecase& c : cases) {
    SCOPED_TRACE(std::string(c.type_name) + (c.kind == initrtti ? " INIT" : " RTTI"));
    tdef* def = type_named(c.type_name);
    ASSERT_NE(def, nullptr);
    rttiexpect expected = expect();
    c.layout(expected);
    EXPECT_EQ(testing_rtti::rtti_hex(table_bytes(def, c.kind)), testing_rtti::rtti_hex(expected.bytes));
    const std::string text = assembler_text();
    for (const std::string& line : c.references) EXPECT_TRUE(text_has(text, line)) << line << "\n" << text;
  }
}

// A record with a management operator points its initialisation table at
// the table of its four operator routines, written after it.
TEST_F(RecordTables, ManagementOperatorsGetTheirTable) {
  auto* counted = static_cast<trecorddef*>(type_named("TCounted"));
  ASSERT_NE(counted, nullptr);
  counted->record_table()->add_own_management_operator(mop_initialize);
  auto* routine = static_cast<tprocdef*>(find_management_operator(mop_initialize, counted));
  ASSERT_NE(routine, nullptr);
  rttiexpect expected = expect();
  expected.u8(tkRecord).str("TCounted").align_ptr();
  expected.ptr().u32(4).align_ptr().ptr().ptr().u32(0).align_ptr();
  EXPECT_EQ(testing_rtti::rtti_hex(table_bytes(counted, initrtti)), testing_rtti::rtti_hex(expected.bytes));
  const std::string table = "$init_record_operators$INIT_$P$P_$$_TCOUNTED";
  const std::string text = assembler_text();
  EXPECT_TRUE(text_has(text, std::string(rec_ptr == 8 ? ".quad" : ".long") + "\t" + table)) << text;
  // Initialize, Finalize, AddRef, Copy: only the first is declared.
  const std::string routine_line =
      std::string(rec_ptr == 8 ? ".quad" : ".long") + "\t" + routine->assembler_name().str();
  const std::size_t start = text.find(table + ":");
  ASSERT_NE(start, std::string::npos) << text;
  EXPECT_NE(text.find(routine_line, start), std::string::npos) << text;
  EXPECT_EQ(section_of(table), rttibytes(4 * static_cast<std::size_t>(rec_ptr), 0));
}

// A class's initialisation table points at the offsets of its and its
// ancestors' fields whose records declare Initialize, in offset order.
TEST_F(RecordTables, ClassesListTheirInitializeOperators) {
  auto* counted = static_cast<trecorddef*>(type_named("TCounted"));
  auto* parent = static_cast<tobjectdef*>(type_named("TCountedParent"));
  auto* child = static_cast<tobjectdef*>(type_named("TCountedChild"));
  ASSERT_TRUE(counted && parent && child);
  // The declarations do not record the operator yet: the tables are told.
  counted->record_table()->add_own_management_operator(mop_initialize);
  parent->member_table->management_operators.include(mop_initialize);
  child->member_table->management_operators.include(mop_initialize);
  auto* routine = static_cast<tprocdef*>(find_management_operator(mop_initialize, counted));
  ASSERT_NE(routine, nullptr);
  write_table(child, initrtti);
  const std::string text = assembler_text();
  const std::string word = std::string("\t") + (rec_ptr == 8 ? ".quad" : ".long") + "\t";
  auto offset_of = [](tobjectdef* def, const char* field) {
    return static_cast<tfieldvarsym*>(def->member_table->find_plain(shortstring(field)))->field_offset;
  };
  // The child's own field comes first in the collection; the table is
  // sorted.
  ASSERT_LT(offset_of(parent, "X"), offset_of(child, "Y"));
  const std::string routine_line = word + routine->assembler_name().str() + "\n";
  const std::vector<std::string> entries{routine_line, word + std::to_string(offset_of(parent, "X")) + "\n",
                                         routine_line, word + std::to_string(offset_of(child, "Y")) + "\n"};
  std::size_t at = text.find("\t.long\t2\n");
  ASSERT_NE(at, std::string::npos) << text;
  for (const std::string& line : entries) {
    at = text.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << text;
    at += line.size();
  }
  // The class's initialisation table points at it.
  rttiexpect expected = expect();
  expected.u8(tkClass).str("TCountedChild").align_ptr().ptr().u32(3 * rec_ptr).align_ptr().ptr().ptr();
  expected.u32(1).align_ptr().ptr().ptr(offset_of(child, "Y"));
  EXPECT_EQ(testing_rtti::rtti_hex(table_bytes(child, initrtti)), testing_rtti::rtti_hex(expected.bytes));
}

// Parameter flags are written with their bit order reversed for a
// big-endian target.
TEST_F(RecordTables, BigEndianTargetsMirrorTheParameterFlags) {
  target_system.endian = endian_big;
  const rttibytes bytes = table_bytes(type_named("TOnArray"), fullrtti);
  target_system.endian = endian_little;
  // Header, the flag and convention bytes, the result, the count.
  const std::size_t flags_at = aligned() ? 40 : 10 + 2 + rec_ptr + 1;
  ASSERT_GT(bytes.size(), flags_at + 1);
  EXPECT_EQ(bytes[flags_at] | bytes[flags_at + 1] << 8, 0x6800);
}

}  // namespace
}  // namespace qxc
