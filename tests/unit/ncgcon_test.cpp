// The code generation of the constant nodes: their locations and the data
// they write into the module's typed constants, shared by equal constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen_fixture.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "ncg/ncgcon.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_nodes;

namespace {

using ncbytes = std::vector<std::uint8_t>;

class ConstantNodes : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    enter_routine();
    saved_target_ = target_system;
    saved_settings_ = current_settings;
    // A fixed little-endian target, so that the expected locations and bytes do not depend on the
    // target the tests were started with. TearDown puts the saved target and settings back.
    target_system.system = system_aarch64_linux;
    target_system.endian = endian_little;
    module_ = create<tmodule>(nullptr, shortstring("CONSTS"), std::string(), true);
    module_->interface_symtable = create<tglobalsymtable>("CONSTS", 7);
    module_->implementation_symtable = create<tstaticsymtable>("CONSTS", 7);
    active_module = module_;
    // The module's static symbol table has to be on the stack while constants are generated, and
    // is popped again before the module that owns it is freed.
    symtable_stack->push_table(module_->implementation_symtable);
  }

  void TearDown() override {
    // The nodes go first, while the module and its tables still exist.
    for (tnode* node : nodes_) delete node;
    symtable_stack->pop_table(module_->implementation_symtable);
    active_module = nullptr;
    free_object(module_);
    target_system = saved_target_;
    current_settings = saved_settings_;
    NodeTreeFixture::TearDown();
  }

  // Gives the node its type by hand and generates it at once. The node is recorded before
  // generate_code(), so TearDown deletes it even when generation ends in an internal error.
  template <class T>
  T* generated(T* node, tdef* def) {
    nodes_.push_back(node);
    node->resultdef = def;
    node->generate_code();
    return node;
  }

  static TAsmList* typed_consts() { return current_asmdata->lists[al_typedconsts]; }

  // The bytes of the typed constants after the label, up to the next label
  // or section; reals as the assembler writes them, little-endian.
  static ncbytes data_at(const TAsmSymbol* label) {
    ncbytes bytes;
    bool inside = false;
    for (TLinkedListItem* link = typed_consts()->first; link != nullptr; link = link->next) {
      if (auto* at = dynamic_cast<tai_label*>(link)) {
        // A second label ends the data even if nothing came between the two, which is how a label
        // without data yields no bytes.
        if (inside) break;
        inside = at->label == label;
        continue;
      }
      if (!inside) continue;
      // Reached only after the wanted label, so sections in front of it are passed over.
      if (dynamic_cast<tai_section*>(link) != nullptr) break;
      auto append = [&bytes](const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
      };
      if (auto* value = dynamic_cast<tai_const*>(link)) {
        // Low byte first, whatever the target: a four-byte 0xA1B2C3D4 becomes D4 C3 B2 A1.
        for (std::int32_t i = 0; i < value->get_byte_size(); ++i)
          bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value->value) >> (8 * i)));
      } else if (auto* text = dynamic_cast<tai_string*>(link)) {
        // Goes by the stored length and not by a terminator, so zero bytes inside the text are
        // kept.
        append(text->bytes, static_cast<std::size_t>(text->length));
      } else if (auto* real = dynamic_cast<tai_realconst*>(link)) {
        switch (real->real_type) {
          case aitrealconst_s32bit: append(&real->value.s32val, 4); break;
          case aitrealconst_s64bit: append(&real->value.s64val, 8); break;
          case aitrealconst_s64comp: append(&real->value.s64compval, 8); break;
          // Fails the test but lets the walk go on, so the remaining bytes are still collected.
          default: ADD_FAILURE() << "unexpected real kind";
        }
      }
    }
    return bytes;
  }

  // A constant that is written gets a label of its own and a shared one adds none, so the count
  // tells how many were written.
  static std::int32_t labels_in_typed_consts() {
    std::int32_t count = 0;
    for (TLinkedListItem* link = typed_consts()->first; link != nullptr; link = link->next)
      if (dynamic_cast<tai_label*>(link) != nullptr) ++count;
    return count;
  }

  tmodule* module_ = nullptr;

 private:
  std::vector<tnode*> nodes_;
  tsysteminfo saved_target_;
  tsettings saved_settings_;
};

// The size expected of pointers, of nil and of the empty ansistring, which is nil as well.
constexpr TCgSize ncon_test_address_size = build_pointer_size == 8 ? OS_64 : OS_32;

TEST_F(ConstantNodes, OrdinalsPointersNilAndSmallSetsAreImmediate) {
  auto* ordinal = generated(new tcgordconstnode(constexprint_from_int64(-300), longint_type, false), longint_type);
  EXPECT_EQ(ordinal->location.kind, LOC_CONSTANT);
  EXPECT_EQ(ordinal->location.size, OS_S32);
  EXPECT_EQ(ordinal->location.value, -300);

  // Read through uvalue because the number lies beyond the signed 64-bit range.
  auto* big = generated(new tcgordconstnode(constexprint_from_qword(UINT64_MAX), qword_type, false), qword_type);
  EXPECT_EQ(big->location.uvalue, UINT64_MAX) << "all 64 value bits";

  auto* pointer = generated(new tcgpointerconstnode(0x1234, void_pointer_type), void_pointer_type);
  EXPECT_EQ(pointer->location.kind, LOC_CONSTANT);
  EXPECT_EQ(pointer->location.size, ncon_test_address_size);
  EXPECT_EQ(pointer->location.value, 0x1234);

  auto* nil = generated(new tcgnilnode(), void_pointer_type);
  EXPECT_EQ(nil->location.kind, LOC_CONSTANT);
  EXPECT_EQ(nil->location.size, ncon_test_address_size);
  EXPECT_EQ(nil->location.value, 0);

  // The elements 0, 2, 15 and 16: bits 0 and 2 of the first byte, bit 7 of the second and bit 0 of
  // the third. With the first byte lowest that is 0x00018005.
  std::uint8_t members[set_constant_bytes] = {0x05, 0x80, 0x01, 0x00};
  auto* set_def = create<tsetdef>(byte_type, 0, 31, false);
  auto* small = generated(new tcgsetconstnode(members, set_def), set_def);
  EXPECT_EQ(small->location.kind, LOC_CONSTANT);
  EXPECT_EQ(small->location.size, OS_32);
  EXPECT_EQ(small->location.value, 0x00018005) << "the first 32 bits unchanged";
  // Covers all the nodes above: an immediate constant must leave the typed constants empty.
  EXPECT_EQ(typed_consts()->first, nullptr) << "no data";
  free_object(set_def);
}

TEST_F(ConstantNodes, SmallSetsOfABigEndianTargetAreMirrored) {
  target_system.endian = endian_big;
  std::uint8_t members[set_constant_bytes] = {0x01, 0x02, 0x00, 0x00};
  struct Case {
    asizeint high;
    TCgSize size;
    std::int64_t value;
  };
  // Bytes swapped and each byte's bits reversed, then shifted down to the
  // set's size.
  current_settings.set_packing = 1;
  // The elements are 0 and 9, so the bytes are 01 02 00 00. Reversing the bits within each gives
  // 80 40 00 00, read as 0x80400000. Shifting down by 16 leaves 0x8040 for the set 0..15, and by
  // 24 leaves 0x80 for 0..7, where element 9 drops out.
  for (const Case& c : std::vector<Case>{{31, OS_32, 0x80400000}, {15, OS_16, 0x8040}, {7, OS_8, 0x80}}) {
    auto* set_def = create<tsetdef>(byte_type, 0, c.high, false);
    auto* node = generated(new tcgsetconstnode(members, set_def), set_def);
    EXPECT_EQ(node->location.size, c.size) << c.high;
    EXPECT_EQ(node->location.value, c.value) << c.high;
    free_object(set_def);
  }
}

TEST_F(ConstantNodes, RealsAreDataKeyedByValueAndKind) {
  tfloatdef* single = s32real_type;
  tfloatdef* dbl = s64real_type;
  auto* as_single = generated(new tcgrealconstnode(0.1, single), single);
  auto* as_double = generated(new tcgrealconstnode(0.1, dbl), dbl);
  auto* again = generated(new tcgrealconstnode(0.1, dbl), dbl);
  EXPECT_EQ(as_single->location.kind, LOC_CREFERENCE);
  EXPECT_EQ(as_single->location.size, OS_F32);
  EXPECT_NE(as_single->lab_real, as_double->lab_real) << "single and double are two items";
  EXPECT_EQ(as_double->lab_real, again->lab_real) << "the same double shares its label";
  EXPECT_EQ(again->location.reference.symbol, again->lab_real);
  // Three nodes but two labels, since the second double adds nothing.
  EXPECT_EQ(labels_in_typed_consts(), 2);
  // 0.1 rounded to single precision is 0x3DCCCCCD, here with its low byte first.
  EXPECT_EQ(data_at(as_single->lab_real), (ncbytes{0xCD, 0xCC, 0xCC, 0x3D}));
  EXPECT_EQ(data_at(as_double->lab_real).size(), 8u);
}

// The range is that of a signed 64-bit integer, so its two ends differ: -2^63 can be stored, 2^63
// is one more than the largest value. A double holds both exactly, so the cases sit right on the
// limits.
TEST_F(ConstantNodes, CompValuesAreSixtyFourBitIntegersUpToButExcludingTwoToTheSixtyThree) {
  auto* comp = create<tfloatdef>(s64comp, false);
  struct Case {
    double value;
    bool fits;
    // Not looked at when the value does not fit.
    std::int64_t stored;
  };
  const std::vector<Case> cases{
      {12345.0, true, 12345},
      {-9.223372036854775808e18, true, INT64_MIN},
      {9.223372036854775808e18, false, 0},
      {1e19, false, 0},
      {-1e19, false, 0},
  };
  for (const Case& c : cases) {
    // The message numbers pile up over the test, so the text from before is cut off to leave those
    // of this node.
    const std::string before = shown_message_numbers();
    auto* node = generated(new tcgrealconstnode(c.value, comp), comp);
    const std::string messages = shown_message_numbers().substr(before.size());
    // Holds for values that do not fit too: the error is reported, yet the node still has a label
    // for its location to refer to.
    ASSERT_NE(node->lab_real, nullptr);
    EXPECT_EQ(node->location.reference.symbol, node->lab_real) << c.value;
    if (c.fits) {
      ncbytes expected(8);
      std::memcpy(expected.data(), &c.stored, 8);
      EXPECT_EQ(data_at(node->lab_real), expected) << c.value;
      EXPECT_EQ(messages, "") << c.value;
    } else {
      EXPECT_EQ(data_at(node->lab_real), ncbytes{}) << c.value << ": the label without data";
      EXPECT_EQ(messages, "3035;") << c.value;
    }
  }
  auto* wide = create<tfloatdef>(s128real, false);
  // The node is built as a double and generated() then replaces its type, so the error comes from
  // the result type and not from the type given to the constructor.
  EXPECT_EQ(qxc_test::internal_error_of([&] { generated(new tcgrealconstnode(1.0, s64real_type), wide); }), 10120);
  free_object(wide);
  free_object(comp);
}

TEST_F(ConstantNodes, StringsAreSharedDataOrNil) {
  struct Case {
    const char* what;
    std::string text;
    tconststringtype kind;
    tdef* def;
    ncbytes expected;  // empty: the constant nil
  };
  std::string long_text(300, 'x');
  // The length byte 255, then 255 characters, then the closing zero: 257 bytes in all.
  ncbytes kept_255{255};
  kept_255.insert(kept_255.end(), 255, 'x');
  kept_255.push_back(0);
  // A short string carries its length in front and a zero behind, so the empty one is still two
  // bytes. A constant string has the zero but no length byte.
  const std::vector<Case> cases{
      {"an empty ansistring is nil", "", cst_ansistring, default_ansistring_type, {}},
      {"an empty short string is data", "", cst_shortstring, shortstring_type, {0, 0}},
      {"a short string", "ab", cst_shortstring, shortstring_type, {2, 'a', 'b', 0}},
      {"300 characters as short string keep 255", long_text, cst_shortstring, shortstring_type, kept_255},
      {"a constant string", "ab", cst_conststring, shortstring_type, {'a', 'b', 0}},
  };
  for (const Case& c : cases) {
    auto* node = new tcgstringconstnode(shortstring(c.text.substr(0, 255)));
    if (c.text.size() > 255) {
      // Longer than a short string holds: the buffer form.
      char* buffer = new char[c.text.size() + 1];
      std::memcpy(buffer, c.text.data(), c.text.size() + 1);
      // This node has not been through generated(), so TearDown does not know it and it has to be
      // deleted here.
      delete node;
      node = new tcgstringconstnode(buffer, static_cast<std::int32_t>(c.text.size()), nullptr);
    }
    // Has to be set before generated(), which generates at once and chooses the form of the data
    // by this kind.
    node->cst_type = c.kind;
    generated(node, c.def);
    if (c.expected.empty()) {
      EXPECT_EQ(node->location.kind, LOC_CONSTANT) << c.what;
      EXPECT_EQ(node->location.value, 0) << c.what;
      EXPECT_EQ(node->location.size, ncon_test_address_size) << c.what;
      // Nil has no label, so the checks of the data below do not apply.
      continue;
    }
    EXPECT_EQ(node->location.kind, LOC_CREFERENCE) << c.what;
    EXPECT_EQ(node->location.reference.symbol, node->lab_str) << c.what;
    EXPECT_EQ(data_at(node->lab_str), c.expected) << c.what;
  }
  // Equal short strings share one label; a constant string of the same
  // characters is another pool.
  auto* first = generated(new tcgstringconstnode(shortstring("ab")), shortstring_type);
  // generated() has already run with the kind the constructor sets, cst_conststring. Changing the
  // kind is not enough: the label of that first run is cleared too, so that the second run finds
  // the one for short strings.
  first->cst_type = cst_shortstring;
  first->lab_str = nullptr;
  first->generate_code();
  auto* other = generated(new tcgstringconstnode(shortstring("ab")), shortstring_type);
  EXPECT_EQ(other->cst_type, cst_conststring);
  auto* second = generated(new tcgstringconstnode(shortstring("ab")), shortstring_type);
  second->cst_type = cst_shortstring;
  second->lab_str = nullptr;
  second->generate_code();
  EXPECT_EQ(first->lab_str, second->lab_str);
  // The two cannot share data: one is 2, 'a', 'b', 0 and the other 'a', 'b', 0.
  EXPECT_NE(first->lab_str, other->lab_str);

  auto* wrong = new tcgstringconstnode(shortstring("ab"));
  wrong->cst_type = cst_longstring;
  EXPECT_EQ(qxc_test::internal_error_of([&] { generated(wrong, shortstring_type); }), 2014032803);
}

TEST_F(ConstantNodes, LargeSetsAndGuidsAreWrittenOnce) {
  std::uint8_t members[set_constant_bytes];
  // The bytes run 1, 8, 15 and so on, so neighbours differ and a swapped or dropped byte would
  // show.
  for (int i = 0; i < set_constant_bytes; ++i) members[i] = static_cast<std::uint8_t>(i * 7 + 1);
  // 256 elements are too many for an immediate value, so the set becomes data and its location has
  // no register size, OS_NO.
  auto* set_def = create<tsetdef>(byte_type, 0, 255, false);
  auto* first = generated(new tcgsetconstnode(members, set_def), set_def);
  auto* second = generated(new tcgsetconstnode(members, set_def), set_def);
  EXPECT_EQ(first->location.kind, LOC_CREFERENCE);
  EXPECT_EQ(first->location.size, OS_NO);
  EXPECT_EQ(first->lab_set, second->lab_set);
  EXPECT_EQ(second->location.reference.symbol, first->lab_set);
  EXPECT_EQ(data_at(first->lab_set), ncbytes(members, members + set_constant_bytes));

  // The GUID record type is a global, replaced by one built here and put back at the end of the
  // test.
  trecorddef* saved_guid = guid_record_type;
  trecorddef* guid = crecorddef->construct_internal(shortstring("TGUID"), 4, 1, 8);
  guid->append_field(shortstring("DATA1"), ulong_type);
  guid->append_field(shortstring("DATA2"), word_type);
  guid->append_field(shortstring("DATA3"), word_type);
  guid->append_field(shortstring("DATA4"), tarraydef::shared_array_of(byte_type, 8));
  // Comes after the last field, as it settles the size of the finished record: 4 + 2 + 2 + 8 = 16
  // bytes.
  guid->member_table->align_record_size();
  guid_record_type = guid;
  const tguid value{0xA1B2C3D4, 0x1122, 0x3344, {1, 2, 3, 4, 5, 6, 7, 8}};
  auto* g1 = generated(new tcgguidconstnode(value), guid);
  auto* g2 = generated(new tcgguidconstnode(value), guid);
  EXPECT_EQ(g1->lab_guid, g2->lab_guid);
  EXPECT_EQ(g1->location.kind, LOC_CREFERENCE);
  EXPECT_EQ(g1->location.reference.alignment, bound_constant_alignment(16));
  // The first three fields are numbers and appear low byte first, so 0x1122 becomes 22 11; the
  // last eight are single bytes and keep their order.
  EXPECT_EQ(data_at(g1->lab_guid), (ncbytes{0xD4, 0xC3, 0xB2, 0xA1, 0x22, 0x11, 0x44, 0x33, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Four nodes, two labels: one for the set and one for the GUID.
  EXPECT_EQ(labels_in_typed_consts(), 2);
  guid_record_type = saved_guid;
  free_object(set_def);
}

}  // namespace
