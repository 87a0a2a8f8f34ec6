// Tests of the constant nodes: range checks of ordinal and real constants,
// string kinds and code pages, comparison and copy, the compiled-unit form
// (with damaged entries) and the helper routines.
#include "nodes/ncon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/procinfo.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

namespace qxc {
namespace {

using testing_symtable::SymtableFixture;
using testing_symtable::ttestmodule;
using testing_symtable::internal_errors;

// A node that is no constant.
class tplainnode : public tnode {
  QXC_NODE_CLASS(tplainnode, tnode)

  tplainnode() : tnode(loadn) {}
  explicit tplainnode(tnode_empty_tag e) : tnode(e) {}
  tnode* first_pass() override { return nullptr; }
  tnode* check_types() override { return nullptr; }
};

// Stands in for the routine being compiled in the position-independent code test, which makes it
// current_procinfo and reads its flags after first_pass. It has no parent routine, and its frame
// size computation is empty because no frame is laid out.
class ttestprocinfo : public tprocinfo {
  QXC_CLASS(ttestprocinfo, tprocinfo)

  ttestprocinfo() : tprocinfo(nullptr) {}
  void compute_frame_size() override {}
};

// Fixture for these tests. SetUp saves the global settings, target and node class table, then
// builds a small SYSTEM unit with the builtin types; TearDown puts the globals back, so a test may
// change switches or the FPU type freely. Nodes made through the helpers belong to the fixture and
// are deleted in TearDown.
class Ncon : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    // The globals are saved before any of them is changed below. A value saved after its
    // assignment would carry the test's setting over into later tests.
    saved_settings_ = current_settings;
    saved_initial_fpu_ = initial_settings.fpu_type;
    saved_target_ = target_system;
    std::memcpy(saved_classes_, node_classes, sizeof node_classes);
    // The target and FPU types are chosen before create_builtin_types runs, so the builtin
    // definitions are made under the same settings the tests use.
    target_system.system = system_i386_linux;
    initial_settings.fpu_type = default_settings.fpu_type;
    current_settings.fpu_type = default_settings.fpu_type;
    // The expected texts below depend on this page: in 1252 byte 0xE9 is U+00E9 and byte 0x80 is
    // U+20AC. Literals without a code page of their own are converted through it.
    current_settings.source_code_page = 1252;
    // Floating-point overflow errors start switched off; the real range test turns them on case by
    // case.
    current_settings.local_switches.exclude(cs_ieee_errors);
    reset_builtinsyms_state();
    symtable_stack = create<TSymtablestack>();
    ttestmodule* system = new_module("SYSTEM", 1);
    system_unit_symtable = system->interface_symtable;
    create_builtin_types();
    // Definitions the tests make go into the system unit's table.
    symtable_stack->push_table(system_unit_symtable);
    // These entries overwrite the global class table for the constant node types. The whole table
    // was copied to saved_classes_ first, so TearDown can restore it with one memcpy.
    node_classes[ordconstn] = ordconstnode_class;
    node_classes[realconstn] = realconstnode_class;
    node_classes[pointerconstn] = pointerconstnode_class;
    node_classes[stringconstn] = stringconstnode_class;
    node_classes[setconstn] = setconstnode_class;
    node_classes[niln] = nilnode_class;
    node_classes[guidconstn] = guidconstnode_class;
    shown_messages_clear();
  }

  void TearDown() override {
    // Nodes go first, while the definitions they point to through resultdef and similar fields
    // still exist. The symbol table stack is popped and freed after them, roughly undoing SetUp in
    // reverse.
    for (tnode* n : nodes_) delete n;
    std::memcpy(node_classes, saved_classes_, sizeof node_classes);
    symtable_stack->pop_table(system_unit_symtable);
    free_and_nil(symtable_stack);
    reset_builtinsyms_state();
    target_system = saved_target_;
    initial_settings.fpu_type = saved_initial_fpu_;
    current_settings = saved_settings_;
    SymtableFixture::TearDown();
  }

  static void shown_messages_clear() { testing_symtable::shown_messages.clear(); }

  // The node, freed at the end of the test.
  template <class T>
  T* keep(T* node) {
    // Takes ownership, so a node must be heap-allocated and kept once; keeping it twice would
    // delete it twice. The node lands at the end of nodes_, and some tests find their nodes again
    // by that position.
    nodes_.push_back(node);
    return node;
  }

  tordconstnode* ord(std::int64_t v, tdef* def, bool rangecheck = true) {
    return keep(ordconstnode_class->create_ordinal_constant(constexprint_from_int64(v), def, rangecheck));
  }
  trealconstnode* real(tdef* def, bestreal v) { return keep(realconstnode_class->create_real_constant(def, v)); }
  // Returns a new[] copy for the node or symbol constructors. The size plus one takes in the
  // terminating zero that std::string keeps after its data, and zeros inside the text are copied
  // like other bytes. The helper's callers do not free the buffer themselves.
  static char* heap_text(const std::string& s) {
    char* text = new char[s.size() + 1];
    std::memcpy(text, s.data(), s.size() + 1);
    return text;
  }
  // The length is passed explicitly, so a text with an embedded zero keeps its full length: "a\0b"
  // gives 3, not 1. Without a definition the node is a plain literal of kind cst_conststring; an
  // ansistring definition makes it an ansistring with that code page.
  tstringconstnode* str(const std::string& s, tdef* def = nullptr) {
    return keep(stringconstnode_class->create_from_buffer(heap_text(s), static_cast<std::int32_t>(s.size()), def));
  }
  // Builds the text unit by unit in a temporary wide string, which is freed as soon as the node
  // exists. The node must therefore hold its own copy, since tests read its units later through
  // units_of.
  tstringconstnode* wide(const std::vector<tcompilerwidechar>& units) {
    tcompilerwidecharptr ws = nullptr;
    widestring_create(ws);
    for (tcompilerwidechar u : units) widestring_append_unit(ws, u);
    tstringconstnode* n = keep(stringconstnode_class->create_from_widestring(ws));
    widestring_free(ws);
    return n;
  }
  // Goes by len instead of stopping at a zero byte, so texts with embedded zeros compare in full.
  static std::string text_of(const tstringconstnode* n) { return std::string(n->as_text(), n->len); }
  static std::vector<tcompilerwidechar> units_of(const tstringconstnode* n) {
    return std::vector<tcompilerwidechar>(n->as_widestring()->units, n->as_widestring()->units + n->len);
  }

  // Writes the node as a tree entry and reads it back with its types.
  tnode* round_trip(tnode* node) {
    // References to definitions are prepared before the write and resolved after the load.
    // Skipping either step would leave the loaded node without usable type pointers, and
    // comparisons that look at the type would fail.
    node->build_deref_data();
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write_node_tree_entry(out, node); });
    tnode* loaded = keep(load_node_tree_entry(*f));
    loaded->resolve_deref_data();
    return loaded;
  }

  // Owned nodes in the order they were kept. Tests index this from the front or the back, so an
  // extra keep call in such a test shifts the positions it relies on.
  std::vector<tnode*> nodes_;

 private:
  tsettings saved_settings_{};
  tfputype saved_initial_fpu_{};
  tsysteminfo saved_target_{};
  const tnode_class* saved_classes_[tnodetype_count]{};
};

// ---------------------------------------------------------------------------
// Ordinal range checks

TEST_F(Ncon, OrdinalConstantsOutsideTheirTypeAreReportedAndWrapped) {
  // The rangecheck field selects between message 4109 when it is set and 4110 when it is not;
  // internal marks the node as compiler-made, which silences both. The value is cut to the type's
  // size in each of these variants.
  struct tcase {
    const char* what;
    tdef* def;
    std::int64_t value;
    bool rangecheck;
    bool internal;
    std::vector<std::int32_t> messages;
    std::int64_t wrapped;
  };
  // Wrapping keeps the low bits and extends the sign for signed types: 300 - 256 = 44 for byte,
  // 200 - 256 = -56 for shortint, -40000 + 65536 = 25536 for smallint, and 2^31 becomes -2^31 for
  // longint. The boolean 2 is reported but keeps its value, because it fits the type's storage.
  const std::vector<tcase> cases = {
      {"byte in range", byte_type, 255, true, false, {}, 255},
      {"byte checked", byte_type, 300, true, false, {4109}, 44},
      {"byte unchecked", byte_type, 300, false, false, {4110}, 44},
      {"byte made by the compiler", byte_type, 300, true, true, {}, 44},
      {"shortint sign-extends", shortint_type, 200, false, false, {4110}, -56},
      {"smallint below", smallint_type, -40000, true, false, {4109}, 25536},
      {"longint above", longint_type, std::int64_t{1} << 31, true, false, {4109}, -(std::int64_t{1} << 31)},
      {"boolean", boolean_type, 2, true, false, {4109}, 2},
  };
  for (const tcase& c : cases) {
    shown_messages_clear();
    tordconstnode* n = ord(c.value, c.def, c.rangecheck);
    // The flag has to be set before check_types, which is where the range check reports.
    if (c.internal) n->flags.include(nf_internal);
    EXPECT_EQ(n->check_types(), nullptr) << c.what;
    EXPECT_EQ(n->resultdef, c.def) << c.what;
    EXPECT_EQ(message_numbers(), c.messages) << c.what;
    EXPECT_EQ(n->value.svalue, c.wrapped) << c.what;
  }
}

TEST_F(Ncon, PointerSizedConstantsAreCheckedByTheBuildsWidth) {
  // 2^40 needs 41 bits. A 64-bit build holds it unchanged, while a 32-bit build reports it and
  // keeps the low 32 bits, which are all zero, hence the expected value 0.
  const std::int64_t big = std::int64_t{1} << 40;
  for (bool rangecheck : {true, false}) {
    shown_messages_clear();
    tordconstnode* n = ord(big, ptr_sint_type, rangecheck);
    n->check_types();
    if (build_is_64bit) {
      EXPECT_TRUE(message_numbers().empty());
      EXPECT_EQ(n->value.svalue, big);
    } else {
      EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{rangecheck ? 4109 : 4110});
      EXPECT_EQ(n->value.svalue, 0);
    }
  }
}

TEST_F(Ncon, AnEnumerationConstantOutOfRangeIsAnErrorEvenUnchecked) {
  auto* e = create<tenumdef>();
  e->set_min_value(0);
  e->set_max_value(2);
  // The last argument turns the range check off, which for the byte type gives 4110. An
  // enumeration gives 4109 all the same, here for 5 outside 0..2.
  tordconstnode* n = ord(5, e, false);
  n->check_types();
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{4109});
}

// ---------------------------------------------------------------------------
// Real constants

TEST_F(Ncon, RealConstantsAreRoundedToTheirKind) {
  // The rounding happens at creation, since no check_types call comes before the comparisons. 0.1L
  // is first narrowed to single and then widened again, so it equals 0.1f and not the more precise
  // 0.1L.
  trealconstnode* s = real(s32real_type, 0.1L);
  EXPECT_EQ(s->value_real, static_cast<bestreal>(0.1f));
  trealconstnode* d = real(s64real_type, 1.0L / 3);
  EXPECT_EQ(d->value_real, static_cast<bestreal>(1.0 / 3));
  // Currency is kept as an integer scaled by 10000, so 1.5 is stored as 15000.
  trealconstnode* c = real(s64currency_type, 1.5);
  EXPECT_EQ(c->value_currency, 15000);
}

TEST_F(Ncon, RealConstantRangeChecks) {
  auto* comp = create<tfloatdef>(s64comp, true);
  const bestreal inf = std::numeric_limits<bestreal>::infinity();
  const bestreal nan = std::numeric_limits<bestreal>::quiet_NaN();
  // 2^63, the first value above the signed 64-bit range. As a power of two it is exact in floating
  // point, so the boundary cases are not blurred by rounding.
  const bestreal two63 = 9223372036854775808.0L;
  // Here float_errors is the state of cs_ieee_errors during the check, and error tells whether
  // message 3035 is expected.
  struct tcase {
    const char* what;
    tdef* def;
    bestreal value;
    bool float_errors;
    bool error;
  };
  // The switch governs overflow of single and double; comp and currency are checked even when it
  // is off. Comp accepts -2^63 but not 2^63, and 9223372036854774784 is 2^63 - 1024, the nearest
  // double below the bound. For currency, 922337203685477 * 10000 still fits 64 bits while
  // 922337203685478 * 10000 does not. Best-precision reals reject plus infinity but let minus
  // infinity and NaN pass.
  const std::vector<tcase> cases = {
      {"single overflows", s32real_type, 1e39L, true, true},
      {"single overflow ignored", s32real_type, 1e39L, false, false},
      {"single in range", s32real_type, 1e38L, true, false},
      {"double infinity", s64real_type, inf, true, true},
      {"extended minus infinity", best_real_type, -inf, true, false},
      {"extended NaN", best_real_type, nan, true, false},
      {"extended infinity", best_real_type, inf, true, true},
      {"comp below the bound", comp, 9223372036854774784.0L, false, false},
      {"comp of 2^63", comp, two63, false, true},
      {"comp of -2^63", comp, -two63, false, false},
      {"comp below -2^63", comp, -two63 * 2, false, true},
      // Currency holds the value times 10000 in 64 bits.
      {"currency at the top", s64currency_type, 922337203685477.0L, false, false},
      {"currency above the top", s64currency_type, 922337203685478.0L, false, true},
      {"currency at the bottom", s64currency_type, -922337203685477.0L, false, false},
      {"currency below the bottom", s64currency_type, -922337203685478.0L, false, true},
      {"currency of 1e15", s64currency_type, 1e15L, false, true},
      {"currency of 1e18", s64currency_type, 1e18L, false, true},
      {"currency of NaN", s64currency_type, nan, false, true},
  };
  for (const tcase& c : cases) {
    shown_messages_clear();
    if (c.float_errors)
      current_settings.local_switches.include(cs_ieee_errors);
    else
      current_settings.local_switches.exclude(cs_ieee_errors);
    // Cleared for each case so that an error reported by the previous one cannot influence what
    // this one reports.
    error_already_reported = false;
    trealconstnode* n = real(c.def, c.value);
    EXPECT_EQ(n->check_types(), nullptr) << c.what;
    EXPECT_EQ(n->resultdef, c.def) << c.what;
    EXPECT_EQ(message_numbers(), c.error ? std::vector<std::int32_t>{3035} : std::vector<std::int32_t>{}) << c.what;
  }
  // The flag is global and is not among the values the fixture saves, so it is cleared here for
  // the tests that follow.
  error_already_reported = false;
}

TEST_F(Ncon, ARealConstantWithoutFloatingPointUnitIsAnInternalError) {
  tdef* def = s64real_type;
  // The FPU type is looked at when the constant is created, so the error leaves real() before keep
  // is reached and no node is recorded.
  current_settings.fpu_type = fpu_none;
  EXPECT_EQ(internal_error_of([&] { real(def, 1.0); }), 2008022401);
  // A floating-point unit has to be available again, otherwise the second case could stop at the
  // first error instead of reaching the one for the unsupported 128-bit kind.
  current_settings.fpu_type = default_settings.fpu_type;
  auto* quad = create<tfloatdef>(s128real, true);
  EXPECT_EQ(internal_error_of([&] { real(quad, 1.0); }), 2013102701);
}

// ---------------------------------------------------------------------------
// String kinds and code pages

TEST_F(Ncon, StringConstantsTypeByTheirKind) {
  // A literal is typed as a char array starting at 0 whose upper bound is the length minus one, so
  // "abc" gives 0..2. The empty literal gets 0..0 instead of an upper bound of -1.
  tstringconstnode* empty = str("");
  empty->check_types();
  ASSERT_EQ(empty->resultdef->def_kind, arraydef);
  auto* arr = static_cast<tarraydef*>(empty->resultdef);
  EXPECT_EQ(arr->low_range, 0);
  EXPECT_EQ(arr->high_range, 0);
  EXPECT_EQ(arr->element_def, char_type);
  EXPECT_TRUE(arr->array_options.contains(ado_IsConstString));

  tstringconstnode* abc = str("abc");
  abc->check_types();
  EXPECT_EQ(static_cast<tarraydef*>(abc->resultdef)->high_range, 2);

  tstringconstnode* ansi = str("abc", default_ansistring_type);
  EXPECT_EQ(ansi->cst_type, cst_ansistring);
  ansi->check_types();
  EXPECT_EQ(ansi->resultdef, default_ansistring_type);

  tstringconstnode* w = wide({'x'});
  EXPECT_EQ(w->cst_type, cst_unicodestring);
  w->check_types();
  EXPECT_EQ(w->resultdef, unicodestring_type);
}

TEST_F(Ncon, TheExpectedLocationOfStringAndSetConstants) {
  auto* small_set = create<tsetdef>(byte_type, 0, 31, true);
  auto* big_set = create<tsetdef>(byte_type, 0, 255, true);
  // The sets are all empty: the expected location follows from the size of the set type, not from
  // its members.
  std::uint8_t data[set_constant_bytes] = {};
  struct tcase {
    const char* what;
    tnode* node;
    TCGLoc loc;
  };
  tstringconstnode* empty_ansi = str("", default_ansistring_type);
  tstringconstnode* short_empty = str("");
  change_string_constant_type(short_empty, shortstring_type);
  // Empty ansistrings and wide strings need no data and count as constants, while non-empty ones
  // end up in a register. An empty short string still lives in memory. A set over 0..31 fits 32
  // bits and is a constant; one over 0..255 is read from memory like a real.
  const std::vector<tcase> cases = {
      {"literal", str("ab"), LOC_CREFERENCE},
      {"empty short string", short_empty, LOC_CREFERENCE},
      {"empty ansistring", empty_ansi, LOC_CONSTANT},
      {"ansistring", str("ab", default_ansistring_type), LOC_REGISTER},
      {"empty wide string", wide({}), LOC_CONSTANT},
      {"wide string", wide({'a'}), LOC_REGISTER},
      {"small set", keep(setconstnode_class->create_set_constant(data, small_set)), LOC_CONSTANT},
      {"large set", keep(setconstnode_class->create_set_constant(data, big_set)), LOC_CREFERENCE},
      {"nil", keep(nilnode_class->create_nil()), LOC_CONSTANT},
      {"real", real(s64real_type, 1), LOC_CREFERENCE},
  };
  for (const tcase& c : cases) {
    EXPECT_EQ(c.node->first_pass(), nullptr) << c.what;
    EXPECT_EQ(c.node->expectloc, c.loc) << c.what;
  }
}

TEST_F(Ncon, PositionIndependentCodeNeedsTheOffsetTableOnlyForDataInMemory) {
  auto* small_set = create<tsetdef>(byte_type, 0, 31, true);
  std::uint8_t data[set_constant_bytes] = {};
  struct tcase {
    const char* what;
    tnode* node;
    bool got;
  };
  // An operand that must be addressed in memory goes through the offset table; the empty
  // ansistring, the 32-bit set and the ordinal are immediate values and do not.
  const std::vector<tcase> cases = {
      {"real", real(s64real_type, 1), true},
      {"literal", str("ab"), true},
      {"empty ansistring", str("", default_ansistring_type), false},
      {"small set", keep(setconstnode_class->create_set_constant(data, small_set)), false},
      {"ordinal", ord(1, byte_type), false},
  };
  current_settings.module_switches.include(cs_create_pic);
  const shortstring module_name{"U"};
  auto* asmdata = create<TAsmData>(&module_name);
  current_asmdata = asmdata;
  for (const tcase& c : cases) {
    // A new routine for each case, because the flag stays set once first_pass has included it.
    // With a shared routine, the reals and literals at the top would make the later cases look as
    // if they needed the table too.
    auto* routine = create<ttestprocinfo>();
    current_procinfo = routine;
    c.node->first_pass();
    EXPECT_EQ(routine->flags.contains(pi_needs_got), c.got) << c.what;
    // The global pointer is cleared before the object is freed, so nothing can reach the routine
    // through it afterwards. The assembler data below is treated the same way.
    current_procinfo = nullptr;
    free_object(routine);
  }
  current_asmdata = nullptr;
  free_object(asmdata);
}

TEST_F(Ncon, ChangingTheStringKindConvertsTheText) {
  tdef* ansi1252 = tstringdef::construct_ansi(1252, true);
  tdef* ansi850 = tstringdef::construct_ansi(850, true);
  tdef* ansi_utf8 = tstringdef::construct_ansi(cp_utf8, true);
  tdef* raw = tstringdef::construct_ansi(cp_raw, true);
  // WideString is UnicodeString on this target; the kind is made here.
  tdef* widestr = tstringdef::construct_wide(true);
  // A row fills either text or units, depending on whether the target kind is 8-bit or wide, and
  // leaves the other empty.
  struct tcase {
    const char* what;
    tstringconstnode* node;
    tdef* target;
    tconststringtype kind;
    std::string text;                      // the 8-bit result
    std::vector<tcompilerwidechar> units;  // or the wide one
  };
  // Worked values: U+00E9 is E9 in page 1252, 82 in page 850 and C3 A9 in UTF-8; U+20AC is 80 in
  // 1252 and E2 82 AC in UTF-8. Conversion to the raw page keeps the bytes. The literal
  // "\xE2\x82\xAC" "a" is split because a hex escape would otherwise take the a as another digit.
  const std::vector<tcase> cases = {
      {"literal to unicode string", str("\xE9"), unicodestring_type, cst_unicodestring, "", {0x00E9}},
      {"UTF-8 ansistring to unicode string", str("\xC3\xA9", ansi_utf8), unicodestring_type, cst_unicodestring, "",
       {0x00E9}},
      {"1252 ansistring to unicode string", str("\x80", ansi1252), unicodestring_type, cst_unicodestring, "",
       {0x20AC}},
      {"literal to wide string", str("a\x80"), widestr, cst_widestring, "", {'a', 0x20AC}},
      {"unicode to ansistring 1252", wide({0x20AC}), ansi1252, cst_ansistring, "\x80", {}},
      {"unicode to UTF-8", wide({0x20AC, 'a'}), ansi_utf8, cst_ansistring, "\xE2\x82\xAC" "a", {}},
      {"unicode to short string in the source page", wide({0x00E9}), shortstring_type, cst_shortstring, "\xE9", {}},
      {"1252 to 850", str("\xE9", ansi1252), ansi850, cst_ansistring, "\x82", {}},
      {"1252 to UTF-8", str("\xE9", ansi1252), ansi_utf8, cst_ansistring, "\xC3\xA9", {}},
      {"UTF-8 to 1252", str("\xC3\xA9", ansi_utf8), ansi1252, cst_ansistring, "\xE9", {}},
      {"literal to the source page", str("\xE9"), ansi1252, cst_ansistring, "\xE9", {}},
      {"literal to UTF-8", str("\xE9"), ansi_utf8, cst_ansistring, "\xC3\xA9", {}},
      {"to raw bytes", str("\xE9", ansi1252), raw, cst_ansistring, "\xE9", {}},
      {"literal to short string", str("\xE9"), shortstring_type, cst_shortstring, "\xE9", {}},
      {"wide to wide", wide({0x20AC}), widestr, cst_widestring, "", {0x20AC}},
  };
  for (const tcase& c : cases) {
    shown_messages_clear();
    change_string_constant_type(c.node, c.target);
    EXPECT_EQ(c.node->cst_type, c.kind) << c.what;
    EXPECT_EQ(c.node->resultdef, c.target) << c.what;
    EXPECT_TRUE(message_numbers().empty()) << c.what;
    if (c.node->is_wide()) {
      EXPECT_EQ(units_of(c.node), c.units) << c.what;
    } else {
      EXPECT_EQ(text_of(c.node), c.text) << c.what;
      // The converted text must keep a terminating zero just past len, even when the conversion
      // changed its length, as from one byte to two for UTF-8.
      EXPECT_EQ(c.node->as_text()[c.node->len], '\0') << c.what;
    }
  }
}

TEST_F(Ncon, CodePagesWithoutMapsAreReportedAndTheTextKept) {
  // No map for 1253 and 1254 is built in or loadable here.
  tdef* greek = tstringdef::construct_ansi(1253, true);
  tdef* turkish = tstringdef::construct_ansi(1254, true);
  tdef* ansi_utf8 = tstringdef::construct_ansi(cp_utf8, true);
  struct tcase {
    const char* what;
    tdef* from;
    tdef* to;
    std::vector<std::string> messages;
  };
  // When neither side is UTF-8, both pages need a map and both are reported, the target page
  // before the source page. With UTF-8 on one side a single map is needed, so there is one
  // message.
  const std::vector<tcase> cases = {
      {"to UTF-8", greek, ansi_utf8, {"11039 Unknown codepage \"1253\""}},
      {"from UTF-8", ansi_utf8, greek, {"11039 Unknown codepage \"1253\""}},
      {"neither UTF-8", greek, turkish,
       {"11039 Unknown codepage \"1254\"", "11039 Unknown codepage \"1253\""}},
  };
  for (const tcase& c : cases) {
    shown_messages_clear();
    tstringconstnode* n = str("\xC3\xA9", c.from);
    change_string_constant_type(n, c.to);
    std::vector<std::string> texts;
    for (const auto& m : testing_symtable::shown_messages) texts.push_back(std::to_string(m.number) + " " + m.text);
    EXPECT_EQ(texts, c.messages) << c.what;
    // Without a map the bytes stay as they were, yet the node still takes the requested type.
    EXPECT_EQ(text_of(n), "\xC3\xA9") << c.what;
    EXPECT_EQ(n->resultdef, c.to) << c.what;
  }
}

TEST_F(Ncon, WideTextThroughACodePageWithoutMapFallsBackToTheSourcePage) {
  tdef* greek = tstringdef::construct_ansi(1253, true);
  // Both characters exist in 1252, so the fallback yields E9 and 80. The opposite direction
  // further down reads E9 back as U+00E9.
  tstringconstnode* narrow = wide({0x00E9, 0x20AC});
  change_string_constant_type(narrow, greek);
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{11039});
  // A missing map counts as a user-visible error, not as a broken compiler state.
  EXPECT_TRUE(internal_errors.empty());
  EXPECT_EQ(text_of(narrow), "\xE9\x80");

  shown_messages_clear();
  tstringconstnode* widened = str("\xE9", greek);
  change_string_constant_type(widened, unicodestring_type);
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{11039});
  EXPECT_EQ(units_of(widened), std::vector<tcompilerwidechar>{0x00E9});
}

TEST_F(Ncon, ChangingToAnythingButAStringTypeIsAnInternalError) {
  tstringconstnode* n = str("a");
  EXPECT_EQ(internal_error_of([&] { change_string_constant_type(n, longint_type); }), 200510011);
}

TEST_F(Ncon, StringConstantsFromCharactersAndOtherNodes) {
  tordconstnode* letter = ord('A', char_type);
  // Typing the ordinal first gives it its char or widechar resultdef, so the conversion can
  // produce an 8-bit character for one and a single wide unit for the other.
  letter->check_types();
  tstringconstnode* a = keep(make_string_constant_node(letter, shortstring_type));
  EXPECT_EQ(text_of(a), "A");
  EXPECT_EQ(a->cst_type, cst_shortstring);

  tordconstnode* euro = ord(0x20AC, widechar_type);
  euro->check_types();
  tstringconstnode* w = keep(make_string_constant_node(euro, unicodestring_type));
  EXPECT_EQ(units_of(w), std::vector<tcompilerwidechar>{0x20AC});

  // A string node as source is copied before its kind is changed; the original must stay a plain
  // literal because it may still be in use elsewhere in the tree.
  tstringconstnode* original = str("xyz");
  tstringconstnode* copy = keep(make_string_constant_node(original, shortstring_type));
  EXPECT_NE(copy, original);
  EXPECT_EQ(text_of(copy), "xyz");
  EXPECT_EQ(original->cst_type, cst_conststring);

  shown_messages_clear();
  // A node that cannot become a string gives message 4089 and an empty string constant instead of
  // null, so callers can go on working with the result.
  tstringconstnode* none = keep(make_string_constant_node(real(s64real_type, 1), shortstring_type));
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{4089});
  EXPECT_EQ(none->len, 0);
}

// ---------------------------------------------------------------------------
// Constants of constant symbols

TEST_F(Ncon, LongStringConstantsNeedAnsistrings) {
  // 300 characters exceed the 255 a short string can hold.
  const std::string long_text(300, 'x');
  tconstsym* sym = tconstsymclass->construct_string("S", conststring, heap_text(long_text), 300, nullptr);
  // The same symbol serves both rounds, the truncating one first. Getting all 300 characters in
  // the second round shows that cutting the node's text to 255 left the symbol's own text alone.
  for (bool refcounted : {false, true}) {
    shown_messages_clear();
    if (refcounted)
      current_settings.local_switches.include(cs_refcountedstrings);
    else
      current_settings.local_switches.exclude(cs_refcountedstrings);
    auto* n = static_cast<tstringconstnode*>(keep(create_constant_node_for_symbol(sym)));
    ASSERT_EQ(n->nodetype, stringconstn);
    EXPECT_EQ(n->len, refcounted ? 300 : 255);
    EXPECT_EQ(text_of(n), long_text.substr(0, n->len));
    EXPECT_EQ(message_numbers(), refcounted ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{3286});
  }
  free_object(sym);
}

TEST_F(Ncon, ConstantSymbolsGiveTheNodeOfTheirKind) {
  std::vector<tconstsym*> syms = {
      tconstsymclass->construct_ordinal("O", constord, constexprint_from_int64(7), byte_type),
      tconstsymclass->construct_value_reference("R", constreal, new bestreal(2.5), s64real_type),
      tconstsymclass->construct_value("P", constpointer, 0x1000, void_pointer_type),
      create<tconstsym>("N", constnil, void_pointer_type),
      tconstsymclass->construct_value_reference("G", constguid, new tguid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}},
                                                nullptr),
  };
  // Runs parallel to syms. As no node was kept before the loop, nodes_[i] is the node made from
  // syms[i], which the value checks below rely on.
  const std::vector<tnodetype> kinds = {ordconstn, realconstn, pointerconstn, niln, guidconstn};
  for (std::size_t i = 0; i < syms.size(); ++i)
    EXPECT_EQ(keep(create_constant_node_for_symbol(syms[i]))->nodetype, kinds[i]) << i;
  EXPECT_EQ(static_cast<tordconstnode*>(nodes_[0])->value.svalue, 7);
  EXPECT_TRUE(static_cast<tordconstnode*>(nodes_[0])->rangecheck);
  EXPECT_EQ(static_cast<trealconstnode*>(nodes_[1])->value_real, 2.5);
  EXPECT_EQ(static_cast<tpointerconstnode*>(nodes_[2])->value, 0x1000u);
  EXPECT_EQ(static_cast<tguidconstnode*>(nodes_[4])->value.data3, 3);

  // The two symbols that raise internal errors, an ordinal without a type and a resource string,
  // join syms only after the loop, so that syms and kinds have equal length while it runs. They
  // are then freed with the rest.
  tconstsym* untyped = create<tconstsym>("U", constord, nullptr);
  EXPECT_EQ(internal_error_of([&] { create_constant_node_for_symbol(untyped); }), 200403232);
  tconstsym* res = create<tconstsym>("RS", constresourcestring, nullptr);
  EXPECT_EQ(internal_error_of([&] { create_constant_node_for_symbol(res); }), 200205103);
  syms.push_back(untyped);
  syms.push_back(res);
  for (tconstsym* s : syms) free_object(s);
}

// ---------------------------------------------------------------------------
// Comparison and copy

TEST_F(Ncon, ConstantsCompareByValueAndType) {
  const bestreal nan = std::numeric_limits<bestreal>::quiet_NaN();
  const bestreal inf = std::numeric_limits<bestreal>::infinity();
  const tguid g1{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  tguid g2 = g1;
  // The GUIDs differ in their last byte alone, so a comparison that stops early would call them
  // equal.
  g2.data4[7] = 12;
  std::uint8_t set_a[set_constant_bytes] = {1};
  std::uint8_t set_b[set_constant_bytes] = {2};
  auto* set_def = create<tsetdef>(byte_type, 0, 255, true);
  struct tcase {
    const char* what;
    tnode* a;
    tnode* b;
    bool equal;
  };
  // Two infinities are expected to differ, although the plain floating-point comparison would call
  // them equal; NaN differs from itself anyway. Currency compares the scaled integers: 1.00000001
  // and 1.0 both become 10000, while 1.0001 becomes 10001.
  const std::vector<tcase> cases = {
      {"same ordinal", ord(5, byte_type), ord(5, byte_type), true},
      {"other ordinal", ord(5, byte_type), ord(6, byte_type), false},
      {"ordinal of another type", ord(5, byte_type), ord(5, word_type), false},
      {"same real", real(s64real_type, 1.5), real(s64real_type, 1.5), true},
      {"real of another kind", real(s64real_type, 1.5), real(s32real_type, 1.5), false},
      {"NaN", real(s64real_type, nan), real(s64real_type, nan), false},
      {"infinity", real(s64real_type, inf), real(s64real_type, inf), false},
      {"currency by its scaled value", real(s64currency_type, 1.00000001L), real(s64currency_type, 1.0), true},
      {"currency differing", real(s64currency_type, 1.0001L), real(s64currency_type, 1.0), false},
      {"same text", str("ab"), str("ab"), true},
      {"other text", str("ab"), str("ac"), false},
      {"prefix", str("ab"), str("abc"), false},
      {"same wide text", wide({1, 2}), wide({1, 2}), true},
      {"other wide text", wide({1, 2}), wide({1, 3}), false},
      {"same pointer", keep(pointerconstnode_class->create_pointer_constant(8, void_pointer_type)),
       keep(pointerconstnode_class->create_pointer_constant(8, void_pointer_type)), true},
      {"other pointer", keep(pointerconstnode_class->create_pointer_constant(8, void_pointer_type)),
       keep(pointerconstnode_class->create_pointer_constant(9, void_pointer_type)), false},
      {"same set", keep(setconstnode_class->create_set_constant(set_a, set_def)),
       keep(setconstnode_class->create_set_constant(set_a, set_def)), true},
      {"other set", keep(setconstnode_class->create_set_constant(set_a, set_def)),
       keep(setconstnode_class->create_set_constant(set_b, set_def)), false},
      {"same GUID", keep(guidconstnode_class->create_guid_constant(g1)),
       keep(guidconstnode_class->create_guid_constant(g1)), true},
      {"other GUID", keep(guidconstnode_class->create_guid_constant(g1)),
       keep(guidconstnode_class->create_guid_constant(g2)), false},
  };
  for (const tcase& c : cases) EXPECT_EQ(node_trees_equal(c.a, c.b), c.equal) << c.what;

  // Strings of different kinds never compare equal; comparing their texts
  // directly is a fault.
  tstringconstnode* s = str("ab");
  tstringconstnode* t = str("ab");
  change_string_constant_type(t, shortstring_type);
  EXPECT_FALSE(node_trees_equal(s, t));
  EXPECT_EQ(internal_error_of([&] { compare_string_constants(s, t); }), 2009121701);
}

TEST_F(Ncon, CopiesOwnTheirDataAndDropTheRangeCheck) {
  std::uint8_t set_a[set_constant_bytes] = {0x81};
  auto* set_def = create<tsetdef>(byte_type, 0, 255, true);
  // The loop below keeps one copy for each of these eight nodes, so afterwards the last eight
  // entries of nodes_ are the copies in the same order. Index size - 8 is the ordinal, size - 6
  // the text and size - 4 the set; adding a row here means adjusting those offsets.
  const std::vector<tnode*> originals = {
      ord(300, word_type, true),
      real(s64currency_type, 2.5),
      str("text"),
      wide({0x20AC}),
      keep(setconstnode_class->create_set_constant(set_a, set_def)),
      keep(pointerconstnode_class->create_pointer_constant(16, void_pointer_type)),
      keep(guidconstnode_class->create_guid_constant(tguid{7, 8, 9, {1, 2, 3, 4, 5, 6, 7, 8}})),
      keep(nilnode_class->create_nil()),
  };
  for (tnode* original : originals) {
    tnode* copy = keep(copy_node_tree(original));
    EXPECT_EQ(copy->class_type(), original->class_type());
    EXPECT_TRUE(node_trees_equal(copy, original)) << copy->class_type()->name;
  }
  // The original was created with its range check on. The copy leaves it off, so an out-of-range
  // value is not reported as an error a second time.
  EXPECT_FALSE(static_cast<tordconstnode*>(nodes_[nodes_.size() - 8])->rangecheck);
  auto* text_copy = static_cast<tstringconstnode*>(nodes_[nodes_.size() - 6]);
  // Different buffers are required because both nodes are deleted in TearDown; sharing one would
  // free it twice.
  EXPECT_NE(text_copy->value_str, static_cast<tstringconstnode*>(originals[2])->value_str);
  auto* set_copy = static_cast<tsetconstnode*>(nodes_[nodes_.size() - 4]);
  EXPECT_NE(set_copy->value_set, static_cast<tsetconstnode*>(originals[4])->value_set);
}

// ---------------------------------------------------------------------------
// Compiled-unit form

TEST_F(Ncon, EveryConstantKindSurvivesACompiledUnitEntry) {
  std::uint8_t set_a[set_constant_bytes] = {0x81, 0, 0, 0x10};
  auto* set_def = create<tsetdef>(byte_type, 0, 255, true);
  tdef* ansi1252 = tstringdef::construct_ansi(1252, true);
  // The texts include embedded zeros, and the wide one also has 0xD800, a surrogate without its
  // partner. They survive only if lengths are stored and units are written as they are, without a
  // conversion on the way.
  const std::vector<tnode*> originals = {
      ord(-5, shortint_type),
      real(s64real_type, 0.1L),
      real(s64currency_type, 12.3456L),
      str("short", nullptr),
      str(std::string("a\0b", 3), ansi1252),
      wide({0x20AC, 0, 0xD800}),
      keep(setconstnode_class->create_set_constant(set_a, set_def)),
      keep(pointerconstnode_class->create_pointer_constant(0xABCD, void_pointer_type)),
      keep(nilnode_class->create_nil()),
      keep(guidconstnode_class->create_guid_constant(tguid{0x01020304, 5, 6, {7, 8, 9, 10, 11, 12, 13, 14}})),
  };
  for (tnode* original : originals) {
    original->check_types();
    // A value other than the default is set on purpose, so that finding LOC_INVALID after the load
    // proves the expected location is not carried over from the entry.
    original->expectloc = LOC_REGISTER;
    tnode* loaded = round_trip(original);
    const char* name = original->class_type()->name;
    EXPECT_TRUE(node_trees_equal(loaded, original)) << name;
    EXPECT_EQ(loaded->expectloc, LOC_INVALID) << name;
  }
  auto* ordinal = static_cast<tordconstnode*>(round_trip(originals[0]));
  EXPECT_FALSE(ordinal->rangecheck);
  EXPECT_EQ(ordinal->typedef_, shortint_type);
  EXPECT_EQ(static_cast<trealconstnode*>(round_trip(originals[2]))->value_currency, 123456);
  auto* ansi = static_cast<tstringconstnode*>(round_trip(originals[4]));
  // The reference to the string definition has to come back as the very same definition, not as an
  // equal one, and the loaded text needs its terminating zero although the length is stored.
  EXPECT_EQ(ansi->astringdef, ansi1252);
  EXPECT_EQ(text_of(ansi), std::string("a\0b", 3));
  EXPECT_EQ(ansi->as_text()[3], '\0');
  EXPECT_EQ(units_of(static_cast<tstringconstnode*>(round_trip(originals[5]))),
            (std::vector<tcompilerwidechar>{0x20AC, 0, 0xD800}));
}

// A string constant whose stored kind and length are whatever the test says.
class tdamagedstringnode : public tstringconstnode {
  QXC_CLASS(tdamagedstringnode, tstringconstnode)

  tdamagedstringnode(std::uint8_t kind, std::int32_t stored_len, std::int32_t payload)
      : tstringconstnode(shortstring("")), kind(kind), stored_len(stored_len), payload(payload) {}

  // Writes the fields in the order the reader takes them: the common node part, the kind, the
  // length, the characters and the reference to the string definition. The kind and length come
  // from the test, and the number of characters written does not depend on that length.
  void write_to_unit_file(Tcompilerqxufile& file) override {
    tnode::write_to_unit_file(file);
    file.write_uint8(kind);
    file.write_int32(stored_len);
    for (std::int32_t i = 0; i < payload; ++i) file.write_uint8('A');
    file.write_pointer_placeholder();
  }

  std::uint8_t kind;
  // The length the entry claims, in characters or wide units; payload is the number of bytes
  // really written. The cases work by making the two disagree.
  std::int32_t stored_len;
  std::int32_t payload;
};

TEST_F(Ncon, ADamagedStringRecordIsACorruptFileNotAnAllocation) {
  struct tcase {
    const char* what;
    std::uint8_t kind;
    std::int32_t stored_len;
    std::int32_t payload;
  };
  // The huge lengths must be refused before memory is requested for them. 0x40000000 wide units
  // also test the size calculation, since doubling it gives 0x80000000, which no longer fits a
  // signed 32-bit number. Seven units would fit the 8 payload bytes if counted as bytes, so the
  // bound has to be taken on the size in bytes.
  const std::vector<tcase> cases = {
      {"text longer than the entry", cst_conststring, 0x7FFFFFF0, 8},
      {"text just beyond the entry", cst_shortstring, 13, 8},
      {"negative length", cst_conststring, -1, 0},
      {"wide text longer than the entry", cst_unicodestring, 0x40000000, 8},
      {"wide text beyond the entry", cst_widestring, 7, 8},
      {"unknown kind", 6, 0, 0},
  };
  for (const tcase& c : cases) {
    tdamagedstringnode* n = keep(new tdamagedstringnode(c.kind, c.stored_len, c.payload));
    n->check_types();
    n->build_deref_data();
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write_node_tree_entry(out, n); });
    EXPECT_EQ(abort_messages([&] { load_node_tree_entry(*f); }),
              std::vector<std::string>{"10014 Error reading QXU-File mem.qxu (entry 80)"})
        << c.what;
  }
}

// ---------------------------------------------------------------------------
// Dumps

TEST_F(Ncon, DumpsShowTheValue) {
  // The address is padded with zeros to the full pointer width of the build: 16 hex digits for
  // 8-byte pointers, 8 digits otherwise.
  std::string pointer_line = build_pointer_size == 8 ? "value = $000000000000ABCD\n" : "value = $0000ABCD\n";
  struct tcase {
    const char* what;
    tnode* node;
    std::string text;
  };
  trealconstnode* currency = real(s64currency_type, 1.5);
  currency->check_types();
  const std::vector<tcase> cases = {
      {"ordinal", ord(-42, longint_type), "value = -42\n"},
      {"pointer", keep(pointerconstnode_class->create_pointer_constant(0xABCD, void_pointer_type)), pointer_line},
      {"currency", currency,
       "value = " + std::string(real_to_text(1.5).view()) + ", value_currency = 15000\n"},
  };
  for (const tcase& c : cases) {
    std::string text;
    c.node->dump_children(text);
    EXPECT_EQ(text, c.text) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Helper routines

TEST_F(Ncon, OrdinalValuesOfNodes) {
  EXPECT_EQ(ordinal_constant_value_of(ord(9, byte_type)).svalue, 9);
  struct tcase {
    const char* what;
    tnode* node;
    std::int32_t message;
  };
  // A constant of the wrong kind gives 4007, a node that is no constant at all gives 4052. In both
  // cases the result is a signed zero, so the caller has a defined value to continue with.
  const std::vector<tcase> cases = {
      {"real constant", real(s64real_type, 1), 4007},
      {"nil", keep(nilnode_class->create_nil()), 4007},
      {"no constant", keep(new tplainnode()), 4052},
  };
  for (const tcase& c : cases) {
    shown_messages_clear();
    Tconstexprint v = ordinal_constant_value_of(c.node);
    EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{c.message}) << c.what;
    EXPECT_TRUE(v.is_signed) << c.what;
    EXPECT_EQ(v.svalue, 0) << c.what;
  }
}

TEST_F(Ncon, BooleanAndEnumerationConstants) {
  tordconstnode* t = ord(1, boolean_type);
  t->check_types();
  EXPECT_TRUE(boolean_constant_value_of(t));
  // The value 1 alone is not enough: boolean_constant_value_of looks at the node's type, and a
  // longint there is a mistake of the caller, hence an internal error and not a message to the
  // user.
  tordconstnode* i = ord(1, longint_type);
  i->check_types();
  EXPECT_EQ(internal_error_of([&] { boolean_constant_value_of(i); }), 2013111601);

  auto* e = create<tenumdef>();
  // The negative lower bound makes sure the member's value is carried as a signed number; read as
  // unsigned, -1 would fall outside -1..1.
  e->set_min_value(-1);
  e->set_max_value(1);
  auto* member = create<tenumsym>("M", e, -1);
  tordconstnode* n = keep(create_enum_constant_node(member));
  EXPECT_TRUE(n->value.is_signed);
  EXPECT_EQ(n->value.svalue, -1);
  EXPECT_EQ(n->typedef_, e);
  EXPECT_TRUE(n->rangecheck);
  free_object(member);

  // Created without a type, 70000 is too large for a 16-bit type and comes out as longint with the
  // range check on.
  tordconstnode* big = keep(create_ordinal_constant_node(constexprint_from_int64(70000)));
  EXPECT_EQ(big->typedef_, longint_type);
  EXPECT_TRUE(big->rangecheck);
}

TEST_F(Ncon, SetConstantsShiftToTheirBaseAndCountMembers) {
  auto* def = create<tsetdef>(byte_type, 0, 255, true);
  std::uint8_t data[set_constant_bytes] = {};
  // The member count is the number of set bits: 2 in 0x03, 1 in 0x80 and 8 in 0xFF, which makes
  // 11.
  data[1] = 0x03;
  data[2] = 0x80;
  data[31] = 0xFF;
  tsetconstnode* n = keep(setconstnode_class->create_set_constant(data, def));
  EXPECT_EQ(count_set_constant_elements(n), 11);
  EXPECT_FALSE(is_empty_set_constant(n));

  // A base of 8 moves the map down by 8 / 8 = 1 byte: byte 1 goes to 0, byte 2 to 1 and byte 31 to
  // 30. The node's own map is changed in place.
  def->set_base = 8;
  shift_set_constant_to_base(n);
  EXPECT_EQ(n->value_set[0], 0x03);
  EXPECT_EQ(n->value_set[1], 0x80);
  EXPECT_EQ(n->value_set[30], 0xFF);
  // The moved-from bytes are cleared, and nothing is read beyond the map.
  EXPECT_EQ(n->value_set[31], 0);
  EXPECT_EQ(n->value_set[2], 0);

  // The shift works on whole bytes, so a base that is not a multiple of 8 is rejected.
  def->set_base = 4;
  EXPECT_EQ(internal_error_of([&] { shift_set_constant_to_base(n); }), 2007091501);
  // The definition is shared by the set nodes below, so its base is put back before they are made.
  def->set_base = 0;

  // Null data gives a node without a map, and counting has to treat that as no members instead of
  // reading through the pointer.
  tsetconstnode* empty = keep(setconstnode_class->create_set_constant(nullptr, def));
  EXPECT_EQ(empty->value_set, nullptr);
  EXPECT_EQ(count_set_constant_elements(empty), 0);
  std::uint8_t zero[set_constant_bytes] = {};
  EXPECT_TRUE(is_empty_set_constant(keep(setconstnode_class->create_set_constant(zero, def))));
  // An ordinal zero is not an empty set: the node's kind is checked before its contents.
  EXPECT_FALSE(is_empty_set_constant(ord(0, byte_type)));
}

}  // namespace
}  // namespace qxc
