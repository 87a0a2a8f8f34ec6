// Tests of the typed-constant readers on compiled programs: the data items
// of each constant on targets of both byte orders (bit streams, sets),
// where a constant declared with a section goes, the offsets of nested
// values, and the assignments of the node-tree builder.
#include "metadata/ngtcon.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "modulecompile_fixture.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/ncon.h"
#include "nodes/node.h"
#include "parser/parsestart.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// One data item of a constant: its size in bytes and its value.
struct tngtconitem {
  std::int32_t size;
  std::int64_t value;
  friend bool operator==(const tngtconitem&, const tngtconitem&) = default;
};

struct tngtconrecord {
  std::vector<tngtconitem> items;
  std::vector<bool> addresses;  // per item: whether it is a symbol's address
  TAsmSectiontype section = sec_none;
  std::string section_name;
};

// What the recording readers saw, by the constant's source name.
std::map<std::string, tngtconrecord>& ngtcon_records() {
  static std::map<std::string, tngtconrecord> records;
  return records;
}
std::map<std::string, std::string>& ngtcon_trees() {
  static std::map<std::string, std::string> trees;
  return trees;
}

// The assembler-data builder, recording the items and the section of every
// constant it finishes.
class trecordingasmreader : public tasmlisttypedconstbuilder {
  QXC_CLASS(trecordingasmreader, tasmlisttypedconstbuilder)

  explicit trecordingasmreader(tstaticvarsym* symbol) : tasmlisttypedconstbuilder(symbol) {}

  void finish_constant(TAsmList*& data_list, TAsmList*& internal_data) override {
    tasmlisttypedconstbuilder::finish_constant(data_list, internal_data);
    tngtconrecord& record = ngtcon_records()[tcsym->source_name().str()];
    for (TLinkedListItem* link = data_list->first; link != nullptr; link = link->next) {
      auto* item = static_cast<tai*>(link);
      if (item->item_kind == ait_const) {
        auto* value = static_cast<tai_const*>(item);
        record.items.push_back({value->get_byte_size(), value->value});
        record.addresses.push_back(value->symbol != nullptr);
      } else if (item->item_kind == ait_section && record.section == sec_none) {
        auto* section = static_cast<tai_section*>(item);
        record.section = section->section_type;
        record.section_name = section->section_name.is_nil() ? std::string() : std::string(section->section_name.view());
      }
    }
  }
};

// "destination := value" per assignment of the block, joined by "; ".
std::string describe_value(tnode* node) {
  switch (node->nodetype) {
    case loadn:
      return static_cast<tloadnode*>(node)->symbol->source_name().str();
    case vecn: {
      auto* index = static_cast<tvecnode*>(node);
      return describe_value(index->left) + "[" + describe_value(index->right) + "]";
    }
    case subscriptn: {
      auto* field = static_cast<tsubscriptnode*>(node);
      return describe_value(field->left) + "." + field->fieldsym->source_name().str();
    }
    case ordconstn:
      return constexprint_to_text(static_cast<tordconstnode*>(node)->value).str();
    default:
      return "?";
  }
}

std::string describe_statements(tnode* block) {
  std::string text;
  for (tnode* n = static_cast<tunarynode*>(block)->left; n != nullptr; n = static_cast<tbinarynode*>(n)->right) {
    tnode* statement = static_cast<tunarynode*>(n)->left;
    if (statement == nullptr || statement->nodetype != assignn) continue;
    auto* assignment = static_cast<tbinarynode*>(statement);
    if (!text.empty()) text += "; ";
    text += describe_value(assignment->left) + " := " + describe_value(assignment->right);
  }
  return text;
}

// The node-tree builder, recording the statements of every constant.
class trecordingnodereader : public tnodetreetypedconstbuilder {
  QXC_CLASS(trecordingnodereader, tnodetreetypedconstbuilder)

  explicit trecordingnodereader(tstaticvarsym* symbol) : tnodetreetypedconstbuilder(symbol, nullptr) {}

  void finish_constant(TAsmList*& data_list, TAsmList*& internal_data) override {
    data_list = nullptr;
    internal_data = nullptr;
    tnode* statements = take_statements();
    ngtcon_trees()[sym->source_name().str()] = describe_statements(statements);
    delete statements;
  }
};

const ttypedconstbuilder_class recording_asm_reader{
    trecordingasmreader::static_class(),
    [](tstaticvarsym* sym) -> ttypedconstbuilder* { return create<trecordingasmreader>(sym); }, nullptr};
const ttypedconstbuilder_class recording_node_reader{
    trecordingnodereader::static_class(),
    [](tstaticvarsym* sym) -> ttypedconstbuilder* { return create<trecordingnodereader>(sym); }, nullptr};

class TypedConstReaders : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    saved_endian_ = target_system.endian;
    ngtcon_records().clear();
    ngtcon_trees().clear();
  }

  void TearDown() override {
    typed_const_reader_class = &tasmlisttypedconstbuilder_record;
    target_system.endian = saved_endian_;
    ngtcon_records().clear();
    ngtcon_trees().clear();
    ModuleFixture::TearDown();
  }

  // Compiles the program with the reader class (once per test: the
  // in-memory system unit is built once); the output stage or the errors
  // end it with a fatal message.
  void compile_program(const std::string& source, const ttypedconstbuilder_class* reader) {
    shown_messages.clear();
    compiler_status.error_count = 0;
    typed_const_reader_class = reader;
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
    set_aside_declaration_messages();
  }

  // The errors and warnings about the source.
  static std::vector<std::int32_t> source_messages() {
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages)
      if (m.number != 8001 && m.number != 10026 && m.number != 2032 && m.number != 3101 && m.number != 3104 &&
          m.number != 3106)
        numbers.push_back(m.number);
    return numbers;
  }

  static std::vector<std::int64_t> values_of(const std::string& name) {
    std::vector<std::int64_t> values;
    for (const tngtconitem& item : ngtcon_records()[name].items) values.push_back(item.value);
    return values;
  }

 private:
  tendian saved_endian_ = endian_little;
};

// The data of bit-packed arrays: elements fill the stream from the least
// significant bit on little-endian targets and from the most significant
// bit on big-endian ones; the 22nd element of 3 bits straddles the first
// 64 bits.  Small sets are one integer, byte-swapped for a big-endian
// target; set bytes are mirrored for a target of the other byte order.
struct tngtconbyteorder {
  tendian endian;
  std::vector<std::int64_t> three;
  std::vector<std::int64_t> straddling;
  std::int64_t small_set;
  std::vector<std::int64_t> large_set_head;
};

const tngtconbyteorder ngtcon_little_endian{
    endian_little, {0xD1, 0x00}, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x03}, 0x0201, {0x01, 0x02, 0x00}};
const tngtconbyteorder ngtcon_big_endian{
    endian_big, {0x29, 0x80}, {0, 0, 0, 0, 0, 0, 0, 0x01, 0xC0}, static_cast<std::int32_t>(0x80400000u),
    {0x80, 0x40, 0x00}};

class TypedConstByteOrder : public TypedConstReaders, public testing::WithParamInterface<tngtconbyteorder> {};

TEST_P(TypedConstByteOrder, BitStreamsAndSetsFollowTheTargetsByteOrder) {
  const tngtconbyteorder& c = GetParam();
  target_system.endian = c.endian;
  compile_program(
      "program p;\n"
      "type TBits = bitpacked array[0..23] of 0..7;\n"
      "  TSmall = set of 0..31; TLarge = set of 0..200;\n"
      "const three: bitpacked array[0..2] of 0..7 = (1, 2, 3);\n"
      "  straddling: TBits = (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0);\n"
      "  small: TSmall = [0, 9];\n"
      "  large: TLarge = [0, 9];\n"
      "begin end.\n",
      &recording_asm_reader);
  EXPECT_EQ(source_messages(), std::vector<std::int32_t>{});
  EXPECT_EQ(values_of("three"), c.three);
  EXPECT_EQ(values_of("straddling"), c.straddling);
  ASSERT_EQ(ngtcon_records()["small"].items.size(), 1u);
  EXPECT_EQ(ngtcon_records()["small"].items[0], (tngtconitem{4, c.small_set}));
  std::vector<std::int64_t> large = values_of("large");
  ASSERT_GE(large.size(), 3u);
  large.resize(3);
  EXPECT_EQ(large, c.large_set_head);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, TypedConstByteOrder, testing::Values(ngtcon_little_endian, ngtcon_big_endian),
                         [](const testing::TestParamInfo<tngtconbyteorder>& info) {
                           return std::string(info.param.endian == endian_big ? "BigEndian" : "LittleEndian");
                         });

// Read-only constants without addresses go to the relocation-free
// read-only data, with addresses to the read-only data, writable ones and
// initialised variables to the data.
TEST_F(TypedConstReaders, TheSectionFollowsWritabilityAndAddresses) {
  compile_program(
      "program p;\n"
      "{$J-}\n"
      "const plain: LongInt = 1;\n"
      "  address: ^LongInt = @plain;\n"
      "{$J+}\n"
      "  writable: LongInt = 2;\n"
      "var initialised: LongInt = 3;\n"
      "begin end.\n",
      &recording_asm_reader);
  EXPECT_EQ(source_messages(), std::vector<std::int32_t>{});
  EXPECT_EQ(ngtcon_records()["plain"].section, sec_rodata_norel);
  EXPECT_EQ(ngtcon_records()["address"].section, sec_rodata);
  EXPECT_EQ(ngtcon_records()["writable"].section, sec_data);
  EXPECT_EQ(ngtcon_records()["initialised"].section, sec_data);
  EXPECT_EQ(values_of("initialised"), std::vector<std::int64_t>{3});
}

// A constant declared with a section (on the targets that name sections)
// lies in that section under its name.
TEST_F(TypedConstReaders, ADeclaredSectionHoldsTheConstant) {
  target_system.system = system_aarch64_embedded;
  compile_program("program p;\nconst placed: LongInt = 5; section 'mysect';\nbegin end.\n", &recording_asm_reader);
  EXPECT_EQ(source_messages(), std::vector<std::int32_t>{});
  EXPECT_EQ(ngtcon_records()["placed"].section, sec_user);
  EXPECT_EQ(ngtcon_records()["placed"].section_name, "mysect");
  EXPECT_EQ(values_of("placed"), std::vector<std::int64_t>{5});
}

// Out-of-range currency values are reported and give 0 instead of a
// wrapped 64-bit value.
TEST_F(TypedConstReaders, CurrencyOutsideItsRangeIsReportedAndZero) {
  compile_program(
      "program p;\n"
      "const big: Currency = 922337203685478;\n"
      "  real: Currency = 1e19;\n"
      "  negative: Currency = -922337203685477;\n"
      "  half: Currency = -0.5;\n"
      "begin end.\n",
      &recording_asm_reader);
  EXPECT_EQ(source_messages(), (std::vector<std::int32_t>{4109, 4109}));
  EXPECT_EQ(values_of("big"), std::vector<std::int64_t>{0});
  EXPECT_EQ(values_of("real"), std::vector<std::int64_t>{0});
  EXPECT_EQ(values_of("negative"), std::vector<std::int64_t>{-9223372036854770000});
  EXPECT_EQ(values_of("half"), std::vector<std::int64_t>{-5000});
}

// On targets with Windows-compatible wide strings a wide-string constant is
// allocated at start-up: the constant holds nil and the module's list gets
// an item at the string's offset in it, which the unit's table writes out;
// elsewhere the constant points at its data.
// Each target compiles its own program, so each runs in a fresh fixture.
class TypedConstWideStrings : public TypedConstReaders, public testing::WithParamInterface<bool> {};

TEST_P(TypedConstWideStrings, WindowsCompatibleWideStringsAreInitialisedAtStartUp) {
  const bool winlike = GetParam();
  // WideString is a type of its own only on the Windows targets.
  if (winlike) {
    target_system.system = system_x86_64_win64;
    target_system.flags.include(tf_winlikewidestring);
  } else {
    target_system.flags.exclude(tf_winlikewidestring);
  }
  compile_program(
      "program p;\n"
      "type TR = record n: Int64; a, b: WideString; end;\n"
      "const r: TR = (n: 7; a: 'x'; b: 'yz');\n"
      "  empty: WideString = '';\n"
      "begin end.\n",
      &recording_asm_reader);
  EXPECT_EQ(source_messages(), std::vector<std::int32_t>{});
  TAsmData* data = main_source_module->asm_data;
  ASSERT_NE(data, nullptr);
  std::vector<std::int64_t> offsets;
  for (TLinkedListItem* link = data->wide_string_inits->first; link != nullptr; link = link->next) {
    auto* item = static_cast<TTCInitItem*>(link);
    EXPECT_EQ(item->constant_symbol->source_name().str(), "r");
    EXPECT_NE(item->data_label, nullptr);
    offsets.push_back(item->constant_offset);
  }
  // The two strings follow the Int64 field, one pointer apart.
  EXPECT_EQ(offsets, winlike ? (std::vector<std::int64_t>{8, 8 + build_pointer_size}) : std::vector<std::int64_t>{});
  // The unit's table of them is written and flagged for the program's table.
  EXPECT_EQ((main_source_module->flags & mf_wideinits) != 0, winlike);
  ASSERT_FALSE(values_of("r").empty());
  EXPECT_EQ(values_of("r").front(), 7);
  EXPECT_EQ(ngtcon_records()["r"].addresses, (std::vector<bool>{false, !winlike, !winlike}));
  // An empty string is nil either way and needs no initialisation.
  EXPECT_EQ(values_of("empty"), std::vector<std::int64_t>{0});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, TypedConstWideStrings, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WindowsCompatible" : "ReferenceCounted");
                         });

// Arrays give one assignment per element in index order, records one per
// named field in source order.
TEST_F(TypedConstReaders, TheNodeTreeBuilderAssignsEachElementAndField) {
  compile_program(
      "program p;\n"
      "type TR = record x: Byte; y: LongInt; end;\n"
      "const a: array[0..2] of LongInt = (1, 2, 3);\n"
      "  r: TR = (x: 4; y: 5);\n"
      "  n: LongInt = 6;\n"
      "begin end.\n",
      &recording_node_reader);
  EXPECT_EQ(source_messages(), std::vector<std::int32_t>{});
  EXPECT_EQ(ngtcon_trees()["a"], "a[0] := 1; a[1] := 2; a[2] := 3");
  EXPECT_EQ(ngtcon_trees()["r"], "r.x := 4; r.y := 5");
  EXPECT_EQ(ngtcon_trees()["n"], "n := 6");
}

// A closing parenthesis before the last element: 03285 with the number
// missing, from both builders.
class TypedConstShortArray : public TypedConstReaders,
                             public testing::WithParamInterface<const ttypedconstbuilder_class*> {};

TEST_P(TypedConstShortArray, ReportsTheMissingElements) {
  compile_program("program p;\nconst a: array[1..4] of Byte = (1, 2);\nbegin end.\n", GetParam());
  ASSERT_EQ(source_messages(), std::vector<std::int32_t>{3285});
  for (const auto& m : shown_messages) {
    if (m.number == 3285) {
      EXPECT_NE(m.text.find("another 2 array"), std::string::npos) << m.text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothBuilders, TypedConstShortArray,
                         testing::Values(&recording_asm_reader, &recording_node_reader),
                         [](const testing::TestParamInfo<const ttypedconstbuilder_class*>& info) {
                           return std::string(info.param == &recording_asm_reader ? "Data" : "Statements");
                         });

}  // namespace
}  // namespace qxc
