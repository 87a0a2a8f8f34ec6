// Type information of objects, classes and interfaces, byte for byte as
// the assembler lays them out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rttitables_fixture.h"
#include "optimise/wpobase.h"
#include "symbols/defutil.h"

namespace qxc {
namespace {

using testing_rtti::rttibytes;
using testing_rtti::rttiexpect;
using testing_rtti::TypeInfoTables;

constexpr int obj_ptr = rttiexpect::pointer_size();

const char* const object_program =
    "program p;\n{$mode objkzr}\ntype\n"
    "  TEmpty = record end;\n"
    "  {$M+}\n"
    "  TBase = class\n"
    "  private\n"
    "    FA: LongInt;\n"
    "    FB: Byte;\n"
    "    procedure SetB(v: Byte);\n"
    "  published\n"
    "    property A: LongInt read FA write FA;\n"
    "    property B: Byte read FB write SetB;\n"
    "  end;\n"
    "  TDerived = class(TBase)\n"
    "  private\n"
    "    function GetC: LongInt; virtual;\n"
    "  published\n"
    "    property C: LongInt read GetC;\n"
    "    property A;\n"
    "  end;\n"
    "  TPaths = class\n"
    "  private\n"
    "    FE: array[0..3] of TEmpty;\n"
    "    FL: array[1..3] of LongInt;\n"
    "  published\n"
    "    property Second: LongInt read FL[2];\n"
    "    property Empty: LongInt read FL[1];\n"
    "  end;\n"
    "  {$M-}\n"
    "  TNone = class end;\n"
    "  TOld = object s: AnsiString; end;\n"
    "  TOldChild = object(TOld) n: LongInt; end;\n"
    "  IPlain = interface ['{00000001-0002-0003-0405-060708090A0B}'] procedure Run; end;\n"
    "  {$M+}\n"
    "  IPub = interface ['{00000001-0002-0003-0405-060708090A0C}']\n"
    "    procedure First(x: LongInt); cdecl;\n"
    "    procedure Second(y: LongInt); cdecl;\n"
    "  end;\n"
    "  {$M-}\n"
    "  {$interfaces corba}\n"
    "  ICorba = interface ['MyIdent'] end;\n"
    "procedure TBase.SetB(v: Byte); begin end;\n"
    "function TDerived.GetC: LongInt; begin GetC := 0; end;\n"
    "begin end.\n";

class ObjectTables : public TypeInfoTables {
 protected:
  // Only the AArch64 back end computes parameter locations yet.
  static bool parameter_locations_known() { return build_cpu == tbuild_cpu::aarch64; }

  void SetUp() override {
    TypeInfoTables::SetUp();
    compile_program(object_program);
  }
};

struct objecttablecase {
  const char* type_name;
  trttitype kind;
  std::function<void(rttiexpect&)> layout;
  // Lines the assembler text must hold: the tables referred to.
  std::vector<std::string> references;
};

std::string pointer_line(const std::string& symbol) {
  return std::string(obj_ptr == 8 ? ".quad" : ".long") + "\t" + symbol;
}

// The published-property entry of a property with the default "stored".
void published_entry(rttiexpect& e, std::uint64_t read, std::uint64_t write, std::uint16_t name_index,
                     std::uint8_t access_bits, const char* name) {
  e.ptr().ptr(read).ptr(write).ptr(1).u32(0).u32(0x80000000).u16(name_index).u8(access_bits).str(name).align_ptr();
}

// One parameter of an interface method: type, flags, name, location.
void method_parameter(rttiexpect& e, std::uint16_t flags) { e.ptr().u16(flags).align_ptr().ptr().ptr(); }

TEST_F(ObjectTables, TablesAsAssembled) {
  auto* getter = static_cast<tprocdef*>(
      static_cast<tprocsym*>(static_cast<tobjectdef*>(type_named("TDerived"))->member_table->find_plain(
                                 shortstring("GETC")))
          ->overloads->item_at(0));
  ASSERT_NE(getter->virtual_slot_number, no_virtual_slot);
  // The class table's header holds twelve pointers before the slots.
  const std::uint64_t getter_slot_offset = 12 * obj_ptr + getter->virtual_slot_number * obj_ptr;
  const std::vector<objecttablecase> cases{
      // A field read and written (bits 0), a static setter (bits 2-3 = 1),
      // the constant "stored" (bits 4-5 = 3).
      {"TBase", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkClass).str("TBase").align_ptr();
         e.ptr().ptr().u16(2).str("p").align_ptr();
         e.u16(2).align_ptr();
         published_entry(e, obj_ptr, obj_ptr, 0, 0x30, "A");
         published_entry(e, obj_ptr + 4, 0, 1, 0x34, "B");
       },
       {pointer_line("VMT_$P$P_$$_TBASE"), pointer_line("RTTI_$SYSTEM_$$_TOBJECT$indirect"),
        pointer_line("P$P$_$TBASE_$__$$_SETB$BYTE")}},
      // Three names over the hierarchy, two own properties: C is name 2,
      // the redeclared A keeps name 0; C's virtual getter is its slot's
      // offset (bits 2), no writer is the constant 0 (bits 3).
      {"TDerived", fullrtti,
       [&](rttiexpect& e) {
         e.u8(tkClass).str("TDerived").align_ptr();
         e.ptr().ptr().u16(3).str("p").align_ptr();
         e.u16(2).align_ptr();
         published_entry(e, getter_slot_offset, 0, 2, 0x3e, "C");
         published_entry(e, obj_ptr, obj_ptr, 0, 0x30, "A");
       },
       {pointer_line("RTTI_$P$P_$$_TBASE$indirect")}},
      // No published property: a count of 0, the module name and an empty
      // table.
      {"TNone", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkClass).str("TNone").align_ptr();
         e.ptr().ptr().u16(0).str("p").align_ptr();
         e.u16(0).align_ptr();
       },
       {}},
      // A class's initialisation table: no operator offsets, no managed
      // field.
      {"TBase", initrtti,
       [](rttiexpect& e) {
         e.u8(tkClass).str("TBase").align_ptr();
         e.ptr().u32(obj_ptr == 8 ? 16 : 12).align_ptr().ptr().ptr().u32(0).align_ptr();
       },
       {}},
      // An old-style object points at its initialisation table.
      {"TOld", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkObject).str("TOld").align_ptr();
         e.ptr().u32(obj_ptr).u32(1).ptr().ptr(0);
       },
       {pointer_line("INIT_$P$P_$$_TOLD")}},
      // Its parent is a first entry at offset 0.
      {"TOldChild", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkObject).str("TOldChild").align_ptr();
         e.ptr().u32(2 * obj_ptr).u32(2).ptr().ptr(0).ptr().ptr(obj_ptr);
       },
       {pointer_line("RTTI_$P$P_$$_TOLD$indirect")}},
      // In the initialisation table only because the parent is managed.
      {"TOldChild", initrtti,
       [](rttiexpect& e) {
         e.u8(tkObject).str("TOldChild").align_ptr();
         e.ptr().u32(2 * obj_ptr).align_ptr().ptr().ptr().u32(1).align_ptr().ptr().ptr(0);
       },
       {pointer_line("INIT_$P$P_$$_TOLD$indirect")}},
      // A GUID; no published method: the total, then 65535.
      {"IPlain", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkInterface).str("IPlain").align_ptr();
         e.ptr().u8(1).align(4).u32(1).u16(2).u16(3);
         for (std::uint8_t b : {4, 5, 6, 7, 8, 9, 10, 11}) e.u8(b);
         e.str("p").align_ptr();
         e.u16(0).align_ptr();
         e.u16(1).u16(65535).align_ptr();
       },
       {pointer_line("RTTI_$SYSTEM_$$_IUNKNOWN$indirect")}},
      // A CORBA identifier: ifHasStrGUID, no GUID, the identifier after
      // the module name.
      {"ICorba", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkInterfaceRaw).str("ICorba").align_ptr();
         e.ptr(0).u8(8).align(4).u32(0).u16(0).u16(0);
         for (int i = 0; i < 8; ++i) e.u8(0);
         e.str("p").align_ptr();
         e.str("MyIdent").align_ptr();
         e.u16(0).align_ptr();
         e.u16(0).u16(65535).align_ptr();
       },
       {}},
      // Published methods: each with its hidden self (0x80, 0x200, an
      // interface 0x8) and its value parameter.
      {"IPub", fullrtti,
       [](rttiexpect& e) {
         e.u8(tkInterface).str("IPub").align_ptr();
         e.ptr().u8(1).align(4).u32(1).u16(2).u16(3);
         for (std::uint8_t b : {4, 5, 6, 7, 8, 9, 10, 12}) e.u8(b);
         e.str("p").align_ptr();
         e.u16(0).align_ptr();
         e.u16(2).u16(2).align_ptr();
         for (int method = 0; method < 2; ++method) {
           e.ptr(0).u8(1).u8(0).u16(2).align_ptr().ptr(0).ptr();
           method_parameter(e, 0x288);
           method_parameter(e, 0);
         }
       },
       {pointer_line("RTTI_$P$P_$$_IPUB$indirect")}},
  };
  for (const objecttablecase& c : cases) {
    if (!parameter_locations_known() && std::string(c.type_name) == "IPub") continue;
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

TEST_F(ObjectTables, VirtualGetterMarksItsSlotCalled) {
  auto* derived = static_cast<tobjectdef*>(type_named("TDerived"));
  auto* getter = static_cast<tprocdef*>(
      static_cast<tprocsym*>(derived->member_table->find_plain(shortstring("GETC")))->overloads->item_at(0));
  tunitwpoinfobase* info = main_source_module->wpo_info;
  ASSERT_NE(info, nullptr);
  const shortstring vmt_name = derived->vmt_assembler_name();
  EXPECT_FALSE(info->vmt_entry_called(vmt_name, getter->virtual_slot_number));
  write_table(derived, fullrtti);
  EXPECT_TRUE(info->vmt_entry_called(vmt_name, getter->virtual_slot_number));
}

// A property's field path: an index counts from the array's low bound, and
// indexing elements of size 0 adds nothing (and divides by nothing).
TEST_F(ObjectTables, FieldPathOffsets) {
  auto* paths = static_cast<tobjectdef*>(type_named("TPaths"));
  auto* empty_elements = static_cast<tfieldvarsym*>(paths->member_table->find_plain(shortstring("FE")));
  auto* longints = static_cast<tfieldvarsym*>(paths->member_table->find_plain(shortstring("FL")));
  auto* property = static_cast<tpropertysym*>(paths->member_table->find_plain(shortstring("EMPTY")));
  ASSERT_TRUE(empty_elements && longints && property);
  // FE[2]: the parser would not take it as a LongInt property's reader.
  tpropaccesslist* read = property->access[palt_read];
  read->clear();
  read->append_entry(sl_load, empty_elements);
  read->append_typed_entry(sl_vec, constexprint_from_int64(2),
                           static_cast<tarraydef*>(empty_elements->var_def)->range_def);
  rttiexpect expected = expect();
  expected.u8(tkClass).str("TPaths").align_ptr().ptr().ptr().u16(2).str("p").align_ptr().u16(2).align_ptr();
  published_entry(expected, longints->field_offset + 4, 0, 0, 0x3c, "Second");
  published_entry(expected, empty_elements->field_offset, 0, 1, 0x3c, "Empty");
  EXPECT_EQ(testing_rtti::rtti_hex(table_bytes(paths, fullrtti)), testing_rtti::rtti_hex(expected.bytes));
}

TEST_F(ObjectTables, EqualParameterLocationsArePooledOnce) {
  if (!parameter_locations_known()) GTEST_SKIP() << "no parameter locations on this target yet";
  write_table(type_named("IPub"), fullrtti);
  // Two methods, each with self in the first register and one value in
  // the second: four locations, two tables.
  EXPECT_EQ(current_asmdata->get_constant_pool(sp_paraloc)->count, 2u);
}

// The interface flags are written with their bit order reversed for a
// big-endian target.
TEST_F(ObjectTables, BigEndianTargetsMirrorTheInterfaceFlags) {
  target_system.endian = endian_big;
  const rttibytes bytes = table_bytes(type_named("ICorba"), fullrtti);
  target_system.endian = endian_little;
  const std::size_t flags_at = aligned() ? 16 : 8 + obj_ptr;
  ASSERT_GT(bytes.size(), flags_at);
  EXPECT_EQ(bytes[flags_at], 0x10);
}

}  // namespace
}  // namespace qxc
