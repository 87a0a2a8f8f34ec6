// Type conversions on the test machine: integers widened, narrowed and
// retyped from registers and memory of both byte orders, Booleans
// normalised from every kind of operand, and the conversion kinds that
// must never reach code generation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "driver/globals.h"
#include "hlcg_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcnv.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "symbols/symdef.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_hlcg::error_of;
using testing_hlcg::ordinal_value;

// A value whose code is already in place: generating it only gives it the
// location the test chose.
class ncgcnv_value_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgcnv_value_node, tcgnothingnode)

  ncgcnv_value_node(const tlocation& loc, tdef* def) : preset(loc) {
    // The type is set by hand, so the node skips type checking, and expectloc repeats the kind of
    // the preset so that expectation and location agree.
    resultdef = def;
    expectloc = loc.kind;
  }
  explicit ncgcnv_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // Emits no instructions. The ones that fill the location were put into the session's list by
  // operand(), which therefore has to run before generate().
  void generate_code() override { location = preset; }

  tlocation preset;
};

// A Boolean that a register equals a constant, left as a jump.
class ncgcnv_compare_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgcnv_compare_node, tcgnothingnode)

  ncgcnv_compare_node(TRegister r, std::int64_t value, tdef* boolean) : tested(r), value(value) {
    resultdef = boolean;
    expectloc = LOC_JUMP;
  }
  explicit ncgcnv_compare_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // Equality branches to the true label and everything else falls through to the jump to the false
  // label. Neither label is placed here: whoever consumes the LOC_JUMP location has to emit them.
  void generate_code() override {
    TAsmList* list = current_asmdata->current_list;
    TAsmLabel* true_label = nullptr;
    TAsmLabel* false_label = nullptr;
    current_asmdata->create_jump_label(true_label);
    current_asmdata->create_jump_label(false_label);
    // Compares all 64 bits whatever the node's type is, which suits the OS_64 register that
    // operand() loads.
    current_cg->compare_constant_register_and_branch(list, OS_64, OC_EQ, value, tested, true_label);
    current_cg->jump_always(list, false_label);
    make_jump_location(location, true_label, false_label);
  }

  TRegister tested = 0;
  std::int64_t value = 0;
};

enum ncgcnv_place { ncgcnv_in_register, ncgcnv_in_memory, ncgcnv_as_jump };

// Shared by operand(), which builds the reference to it, and value_of(), which stores the value
// there; the two must agree.
constexpr std::uint64_t ncgcnv_value_address = 0x100;

class NcgCnvTest : public testing_hlcg::HlCgFixture {
 protected:
  // The base fixture comes first because the list saved in own_list is the one it leaves current.
  // The Booleans differ in range: boolean is 0..1, so true reads back as 1, while bytebool and
  // longbool have signed ranges, so true reads back as -1.
  void SetUp() override {
    HlCgFixture::SetUp();
    new_module("CONVERTTEST", 1);  // the shared pointer types live in it
    ncgutil_initialisation();
    reset_pass_2_state();
    own_list = current_asmdata->current_list;
    boolean = keep(create<torddef>(pasbool8, ordinal_value(0), ordinal_value(1), false));
    bytebool = keep(create<torddef>(bool8bit, ordinal_value(-128), ordinal_value(127), false));
    longbool = keep(create<torddef>(bool32bit, ordinal_value(INT32_MIN), ordinal_value(INT32_MAX), false));
    // Several cases narrow values that do not fit, such as 300 to Byte, and expect plain
    // truncation.
    current_settings.local_switches.exclude(cs_check_range);
  }
  void TearDown() override {
    for (tnode* node : nodes) delete node;
    reset_pass_2_state();
    // generate() pointed current_list at the list of a session local to the test body, which is
    // gone by now, so the fixture's own list goes back before the base class tears down.
    current_asmdata->current_list = own_list;
    HlCgFixture::TearDown();
  }

  // The operand `v` of type `def`, in a register, in memory at
  // `ncgcnv_value_address` or as the jump of a comparison with 1.
  tnode* operand(ttestcgsession& session, ncgcnv_place place, tdef* def, std::int64_t v) {
    tlocation loc;
    switch (place) {
      case ncgcnv_in_register: {
        // The constant is loaded at 64 bits and then moved to the size of the type, so the
        // operand's register is a proper register of that size.
        const TRegister wide = session.cg->new_integer_register(&session.list, OS_64);
        session.cg->load_constant_to_register(&session.list, OS_64, v, wide);
        const TCgSize size = tcgsize_of_type(def);
        clear_location(loc, LOC_REGISTER, size);
        loc.register_ = session.cg->new_integer_register(&session.list, size);
        session.cg->move_register_to_register(&session.list, OS_64, size, wide, loc.register_);
        break;
      }
      case ncgcnv_in_memory:
        // The machine does not exist yet; value_of() stores this once it has made one. All eight
        // bytes are stored whatever the size of the type, so a narrower operand is found at offset
        // 0 only in little-endian order. The big-endian cases therefore use 8-byte sources.
        memory_value = static_cast<std::uint64_t>(v);
        clear_reference_location(loc, LOC_REFERENCE, tcgsize_of_type(def), 8, tvolatilityset());
        loc.reference = memory_at(&session.list, ncgcnv_value_address, 8);
        break;
      case ncgcnv_as_jump: {
        const TRegister r = session.cg->new_integer_register(&session.list, OS_64);
        session.cg->load_constant_to_register(&session.list, OS_64, v, r);
        // Leaves early because a jump has no preset location. Comparing with 1 makes v = 1 the
        // true jump and v = 0 the false one.
        return new ncgcnv_compare_node(r, 1, def);
      }
    }
    return new ncgcnv_value_node(loc, def);
  }
  // Sets the type and the kind directly, so a test can pair a kind with operands of its choice.
  // The node is recorded for TearDown; the operand is not listed there, as it is handed over as
  // the left child.
  ttypeconvnode* conversion(tnode* left, tdef* def, tconverttype kind, bool explicit_cast) {
    auto* node = new tcgtypeconvnode(left, def);
    node->resultdef = def;
    node->convtype = kind;
    if (explicit_cast) node->flags.include(nf_explicit);
    nodes.push_back(node);
    return node;
  }
  // Generates the node into the session's list; whether that failed.
  bool generate(ttestcgsession& session, tnode* node) {
    // The node's code has to follow the operand's in the same list, since the machine later runs
    // that list from its start.
    current_asmdata->current_list = &session.list;
    // The flag is global, so it is cleared to make the answer speak of this node alone.
    code_generation_failed = false;
    generate_node_code(node);
    return code_generation_failed;
  }
  // Runs the list after the node's code and gives the node's value, read
  // at its own size and extended by its own signedness.
  std::int64_t value_of(ttestcgsession& session, tnode* node, bool big = false) {
    // The signedness of the result type picks the extension: the byte 0x88 reads as 136 for a
    // Byte, while 0xFFFF reads as -1 for a SmallInt.
    tdef* wide = is_signed_type(node->resultdef) ? static_cast<tdef*>(s64) : static_cast<tdef*>(u64);
    const TRegister result = session.hlcg->new_integer_register(&session.list, wide);
    session.hlcg->load_location_to_register(&session.list, node->resultdef, wide, node->location, result);
    testing_cpu::ttestmachine machine = machine_for(big);
    // Has to precede the run. It is done for register operands too, whose code does not read the
    // address.
    machine.store(ncgcnv_value_address, 8, memory_value);
    EXPECT_TRUE(machine.run(session.list, 10000)) << machine.failure << "\n" << list_text(session.list);
    return static_cast<std::int64_t>(machine.read_register(result));
  }

  std::vector<tnode*> nodes;
  // The value of the latest memory operand, held between operand() and value_of().
  std::uint64_t memory_value = 0;
  TAsmList* own_list = nullptr;
  tdef* boolean = nullptr;
  tdef* bytebool = nullptr;
  tdef* longbool = nullptr;
};

// ---------------------------------------------------------------------------
// Integers

TEST_F(NcgCnvTest, IntegersWidenNarrowAndRetypeByTheSourceSignedness) {
  struct int_case {
    const char* name;
    int from_bytes;
    bool from_signed;
    int to_bytes;
    bool to_signed;
    ncgcnv_place place;
    bool big;
    std::int64_t v;
    std::int64_t expected;
    aint offset;  // of a result left in memory
  };
  // Widening follows the source: 0xFD becomes -3 from a ShortInt and 253 from a Byte. Narrowing
  // keeps the low bytes and reads them by the target's signedness: 300 is 0x12C, whose low byte
  // 0x2C is 44, and 0x12348000 to SmallInt leaves 0x8000, which is -32768. In big-endian memory
  // the low bytes come last, so the offset is the difference of the sizes: 8 - 1 = 7 for a Byte
  // and 8 - 2 = 6 for a Word.
  const int_case cases[] = {
      {"Int64 in memory to Byte", 8, true, 1, false, ncgcnv_in_memory, false, 0x1122334455667788, 0x88, 0},
      {"Int64 in big-endian memory to Byte", 8, true, 1, false, ncgcnv_in_memory, true, 0x1122334455667788, 0x88,
       7},
      {"Int64 in big-endian memory to Word", 8, true, 2, false, ncgcnv_in_memory, true, 0x1122334455667788,
       0x7788, 6},
      {"Int64 in big-endian memory to LongInt", 8, true, 4, true, ncgcnv_in_memory, true, 0x11223344F5667788,
       static_cast<std::int32_t>(0xF5667788u), 4},
      {"Word in memory to SmallInt", 2, false, 2, true, ncgcnv_in_memory, false, 0xFFFF, -1, 0},
      {"ShortInt in memory to Int64", 1, true, 8, true, ncgcnv_in_memory, false, 0xFD, -3, 0},
      {"Byte in memory to LongInt", 1, false, 4, true, ncgcnv_in_memory, false, 0xFD, 253, 0},
      {"LongInt in a register to Int64", 4, true, 8, true, ncgcnv_in_register, false, -5, -5, 0},
      {"LongWord in a register to Int64", 4, false, 8, true, ncgcnv_in_register, false, 0xFFFFFFFF, 4294967295,
       0},
      {"Word in a register to SmallInt", 2, false, 2, true, ncgcnv_in_register, false, 0xFFFF, -1, 0},
      {"Int64 in a register to LongInt", 8, true, 4, true, ncgcnv_in_register, false, 0x180000005,
       static_cast<std::int32_t>(0x80000005u), 0},
      {"Int64 in a register to LongWord", 8, true, 4, false, ncgcnv_in_register, false, -1, 4294967295, 0},
      {"Int64 in a register to SmallInt", 8, true, 2, true, ncgcnv_in_register, false, 0x12348000, -32768, 0},
      {"Int64 in a register to Byte", 8, true, 1, false, ncgcnv_in_register, false, 300, 44, 0},
      {"QWord in a register to ShortInt", 8, false, 1, true, ncgcnv_in_register, false, 0xFF, -1, 0},
  };
  for (const int_case& c : cases) {
    // A 64-bit result of a 32-bit machine is a register pair, read here as
    // one register.
    if (c.to_bytes > build_word_size) continue;
    // Set before the session and the operand are made, and for each case that runs, because the
    // one before may have left the other order.
    set_byte_order(c.big);
    ttestcgsession session;
    tnode* node = conversion(operand(session, c.place, ordinal(c.from_bytes, c.from_signed), c.v),
                             ordinal(c.to_bytes, c.to_signed), tc_int_2_int, true);
    ASSERT_FALSE(generate(session, node)) << c.name;
    EXPECT_EQ(node->location.size, tcgsize_of_type(node->resultdef)) << c.name;
    // Equal sizes count as well: Word to SmallInt stays at offset 0 and changes only how the bytes
    // are read. A widened value has no such place in memory and is checked by its value alone.
    if (c.place == ncgcnv_in_memory && c.to_bytes <= c.from_bytes) {
      // Narrowing or retyping memory reads the value where it is.
      ASSERT_EQ(node->location.kind, LOC_REFERENCE) << c.name;
      EXPECT_EQ(node->location.reference.offset, c.offset) << c.name;
    }
    EXPECT_EQ(value_of(session, node, c.big), c.expected) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Booleans

TEST_F(NcgCnvTest, BooleansOfAnotherKindOrSizeAreNormalised) {
  enum which { t_boolean, t_bytebool, t_longbool, t_longint };
  struct bool_case {
    const char* name;
    tconverttype kind;
    which from;
    ncgcnv_place place;
    std::int64_t v;
    which to;
    bool explicit_cast;
    std::int64_t expected;
  };
  // True is 1 for Boolean and -1, all bits set, for the other two. The value 256 has a zero low
  // byte, so a conversion that looked at that byte alone would call it false; the whole four-byte
  // source has to be tested.
  const bool_case cases[] = {
      {"LongInt 5 in a register to Boolean", tc_int_2_bool, t_longint, ncgcnv_in_register, 5, t_boolean, false, 1},
      {"LongInt 0 in memory to Boolean", tc_int_2_bool, t_longint, ncgcnv_in_memory, 0, t_boolean, false, 0},
      {"LongInt 256 in memory to ByteBool", tc_int_2_bool, t_longint, ncgcnv_in_memory, 256, t_bytebool, false, -1},
      {"LongInt -7 in a register to LongBool", tc_int_2_bool, t_longint, ncgcnv_in_register, -7, t_longbool, false,
       -1},
      {"true jump to LongBool", tc_int_2_bool, t_longint, ncgcnv_as_jump, 1, t_longbool, false, -1},
      {"false jump to Boolean", tc_int_2_bool, t_longint, ncgcnv_as_jump, 0, t_boolean, false, 0},
      // A cast of the same size reinterprets.
      {"cast of LongInt 5 to LongBool", tc_int_2_bool, t_longint, ncgcnv_in_register, 5, t_longbool, true, 5},
      // A cast that changes the size still normalises.
      {"cast of LongBool 256 to ByteBool", tc_bool_2_bool, t_longbool, ncgcnv_in_memory, 256, t_bytebool, true, -1},
      {"LongBool 256 to Boolean", tc_bool_2_bool, t_longbool, ncgcnv_in_register, 256, t_boolean, false, 1},
      {"LongBool 0 to ByteBool", tc_bool_2_bool, t_longbool, ncgcnv_in_memory, 0, t_bytebool, false, 0},
      {"ByteBool -1 to LongBool", tc_bool_2_bool, t_bytebool, ncgcnv_in_memory, 0xFF, t_longbool, false, -1},
      {"Boolean to LongInt", tc_bool_2_int, t_boolean, ncgcnv_in_memory, 1, t_longint, false, 1},
  };
  auto def_of = [&](which w) -> tdef* {
    switch (w) {
      case t_boolean: return boolean;
      case t_bytebool: return bytebool;
      case t_longbool: return longbool;
      // The remaining enumerator, t_longint, is the 32-bit signed integer.
      default: return s32;
    }
  };
  for (const bool_case& c : cases) {
    ttestcgsession session;
    tnode* node =
        conversion(operand(session, c.place, def_of(c.from), c.v), def_of(c.to), c.kind, c.explicit_cast);
    ASSERT_FALSE(generate(session, node)) << c.name;
    EXPECT_EQ(value_of(session, node), c.expected) << c.name;
  }
}

TEST_F(NcgCnvTest, AJumpStaysAJumpForAPascalBoolean) {
  ttestcgsession session;
  tnode* left = operand(session, ncgcnv_as_jump, longbool, 1);
  tnode* node = conversion(left, boolean, tc_bool_2_bool, false);
  ASSERT_FALSE(generate(session, node));
  EXPECT_EQ(node->location.kind, LOC_JUMP);
  // The same label as the operand's shows that the jump was passed on rather than turned into a
  // value and tested again. The list is not run, as nothing places the labels.
  EXPECT_EQ(node->location.true_label, left->location.true_label);
}

// ---------------------------------------------------------------------------
// Kinds that must not reach code generation, and operands of the wrong kind

TEST_F(NcgCnvTest, ImpossibleKindsAndOperandsAreInternalErrors) {
  struct error_case {
    const char* name;
    tconverttype kind;
    bool float_result;
    ncgcnv_place place;
    std::int32_t code;
  };
  // Some kinds fail by themselves, others through what they are given: the array case gets s64 as
  // its target type, the two jump cases an operand that is neither in a register nor in memory,
  // and the last one a preset node in place of a string constant.
  const error_case cases[] = {
      {"string constant to integer", tc_cstring_2_int, false, ncgcnv_in_register, 200510013},
      {"character to character", tc_char_2_char, false, ncgcnv_in_register, 2007081202},
      {"ordinal to pointer", tc_cord_2_pointer, false, ncgcnv_in_register, 47423985},
      {"string to a non-character array", tc_string_2_chararray, false, ncgcnv_in_memory, 200108292},
      {"pointer from a jump to an array", tc_pointer_2_array, false, ncgcnv_as_jump, 2002032216},
      {"real from a jump", tc_real_2_real, true, ncgcnv_as_jump, 2002032215},
      {"string constant operand that is no constant", tc_cstring_2_pchar, false, ncgcnv_in_memory, 200601131},
  };
  for (const error_case& c : cases) {
    ttestcgsession session;
    tnode* node = conversion(operand(session, c.place, s64, 1), c.float_result ? static_cast<tdef*>(double_type) : s64,
                             c.kind, true);
    // Kept in step with the result type, so that the real case expects a multimedia register and
    // the others an integer one.
    node->expectloc = c.float_result ? LOC_MMREGISTER : LOC_REGISTER;
    EXPECT_EQ(error_of([&] { generate(session, node); }), c.code) << c.name;
  }
}

}  // namespace
}  // namespace qxc
