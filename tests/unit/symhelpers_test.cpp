// Tests of the symbol utilities: the equality of constants, the names of
// routine options, function-result symbols, the hidden type symbols of
// anonymous JVM records and the cross-reference items of uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/crefs.h"
#include "symbols/symhelpers.h"
#include "symbols/symsym.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// A record type with a member table of the name given.
class ttestrecord : public tstoreddef {
  // Gives a test a record whose `gs_record` lookup yields a table of a chosen name. The object
  // owns that table: the constructor creates it and the destructor releases it.
  QXC_CLASS(ttestrecord, tstoreddef)
  explicit ttestrecord(const char* table_name) : tstoreddef(recorddef, false) {
    members = create<TSymtable>(table_name);
  }
  ~ttestrecord() override { TSymtable::release(members); }
  TSymtable* members;
  // Every kind other than `gs_record` gets null, so code under test that asks for another table
  // finds none here.
  TSymtable* symtable_of_kind(tgetsymtable kind) override { return kind == gs_record ? members : nullptr; }
};

// Holds builders for constant symbols and cleans up after each test. Symbols put into `syms_` are
// freed in `TearDown`, definitions put into `defs_` only in the destructor, which GoogleTest runs
// later. A symbol can therefore refer to a definition for its whole life. An object must be
// registered once only, or it would be freed twice.
class Symhelpers : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    reset_symsym_state();
    // The tests overwrite these two globals, so the copies taken here let `TearDown` undo any
    // change, even when an assertion ends a test early.
    saved_settings_ = current_settings;
    saved_system_ = target_system;
  }
  void TearDown() override {
    for (tsym* s : syms_) free_object(s);
    current_settings = saved_settings_;
    target_system = saved_system_;
    reset_symsym_state();
    SymtableFixture::TearDown();
  }

  tconstsym* keep(tconstsym* sym) {
    syms_.push_back(sym);
    return sym;
  }
  tconstsym* text(tconsttyp kind, const char* s) {
    const std::size_t n = std::strlen(s);
    // The copy takes n + 1 bytes to include the terminator, while the length passed on is n: "abc"
    // fills 4 bytes and has length 3. Each call makes its own block, so two equal texts never
    // share a pointer.
    auto* block = new char[n + 1];
    std::memcpy(block, s, n + 1);
    return keep(tconstsym::construct_string("S", kind, block, static_cast<std::int32_t>(n), nullptr_def()));
  }
  tconstsym* real(bestreal v) { return keep(tconstsym::construct_value_reference("R", constreal, new bestreal(v), nullptr)); }
  tconstsym* ord(std::int64_t v) {
    return keep(tconstsym::construct_ordinal("O", constord, constexprint_from_int64(v), nullptr));
  }
  tconstsym* wide(std::vector<tcompilerwidechar> units) {
    tcompilerwidecharptr ws = nullptr;
    widestring_create(ws);
    for (tcompilerwidechar u : units) widestring_append_unit(ws, u);
    // The symbol is created without a value, and its data pointer and length are filled in by
    // hand. The length counts code units, so {0x41, 0x20AC} gives 2.
    auto* sym = create<tconstsym>("W", constwstring, nullptr);
    sym->value.data = ws;
    sym->value.length = static_cast<std::int32_t>(units.size());
    return keep(sym);
  }
  tconstsym* set(std::uint8_t first_byte) {
    // The parentheses zero all 32 bytes, so two sets can differ only in the first one. `set(3)`
    // has bits 0 and 1 on, `set(4)` only bit 2.
    auto* bytes = new std::uint8_t[32]();
    bytes[0] = first_byte;
    return keep(tconstsym::construct_value_reference("S", constset, bytes, nullptr));
  }
  tconstsym* guid() {
    return keep(tconstsym::construct_value_reference("G", constguid, new tguid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}},
                                                     nullptr));
  }
  // String constants are given a type here, so that none is made for them.
  tdef* nullptr_def() {
    // The definition is made on first use and then shared by all string constants of the test.
    // `defs_` frees it; `string_type_` is just a second pointer to it.
    if (string_type_ == nullptr) {
      string_type_ = create<tstoreddef>(arraydef, false);
      defs_.push_back(string_type_);
    }
    return string_type_;
  }

  ~Symhelpers() override {
    for (tdef* d : defs_) free_object(d);
  }

  std::vector<tsym*> syms_;
  std::vector<tdef*> defs_;

 private:
  tdef* string_type_ = nullptr;
  tsettings saved_settings_;
  tsysteminfo saved_system_;
};

TEST_F(Symhelpers, ConstantsAreEqualOnlyInKindAndValue) {
  struct tcase {
    const char* what;
    tconstsym* a;
    tconstsym* b;
    bool bitwise;
    bool expected;
  };
  // The two zeros show what the bitwise flag changes: 0.0 == -0.0 holds as numbers, but their sign
  // bits differ. In the last row both values are zero, so only the kind can tell them apart.
  const std::vector<tcase> cases = {
      {"equal ordinals", ord(7), ord(7), false, true},
      {"different ordinals", ord(7), ord(-7), false, false},
      {"equal strings", text(conststring, "abc"), text(conststring, "abc"), false, true},
      {"a string and a resource string", text(conststring, "abc"), text(constresourcestring, "abc"), false, false},
      {"strings of other lengths", text(conststring, "ab"), text(conststring, "abc"), false, false},
      {"empty strings", text(conststring, ""), text(conststring, ""), false, true},
      {"zero and minus zero as numbers", real(0.0), real(-0.0), false, true},
      {"zero and minus zero bitwise", real(0.0), real(-0.0), true, false},
      {"equal reals bitwise", real(1.5), real(1.5), true, true},
      {"equal sets", set(3), set(3), false, true},
      {"different sets", set(3), set(4), false, false},
      {"equal wide strings", wide({0x41, 0x20AC}), wide({0x41, 0x20AC}), false, true},
      {"different wide strings", wide({0x41, 0x20AC}), wide({0x41, 0x20AD}), false, false},
      {"GUIDs never", guid(), guid(), false, false},
      {"an ordinal and a real", ord(0), real(0.0), false, false},
  };
  for (const tcase& c : cases) {
    EXPECT_EQ(const_symbols_equal(c.a, c.b, c.bitwise), c.expected) << c.what;
    // Swapping the operands checks that the comparison is symmetric.
    EXPECT_EQ(const_symbols_equal(c.b, c.a, c.bitwise), c.expected) << c.what << " (swapped)";
  }
  // The two nil constants differ in name and in stored value, 0 against 1, and must still be
  // equal: for this kind neither counts.
  tconstsym* nil1 = keep(tconstsym::construct_value("N", constnil, 0, nullptr));
  tconstsym* nil2 = keep(tconstsym::construct_value("M", constnil, 1, nullptr));
  EXPECT_TRUE(const_symbols_equal(nil1, nil2, false));
}

TEST_F(Symhelpers, RoutineOptionTextsNameTheLowestOption) {
  struct tcase {
    std::vector<tprocoption> options;
    const char* expected;
  };
  // In the first row `po_overload` is listed first but "VIRTUAL" is expected, as the options go
  // into a set and listing order is lost. Some expected texts carry quotation marks of their own,
  // others do not.
  const std::vector<tcase> cases = {
      {{po_overload, po_virtualmethod}, "\"VIRTUAL\""},
      {{po_classmethod}, "\"CLASS\""},
      {{po_methodpointer}, "method pointers"},
      {{po_none}, "po_none"},
      {{po_syscall_basereg}, "\"SYSCALL\""},
      {{po_inline}, "\"INLINE\""},
      {{po_rtlproc, po_far}, "RTL procedures"},
      {{po_is_block}, "C-style blocks"},
      {{po_objc_related_result_type}, "objc-related-result-type"},
  };
  for (const tcase& c : cases) {
    tprocoptions options;
    for (tprocoption o : c.options) options.include(o);
    EXPECT_EQ(routine_option_text(options).str(), c.expected);
  }
  // An empty set has no option to name, so an internal error with this number is expected instead
  // of a text.
  EXPECT_EQ(internal_error_of([] { routine_option_text(tprocoptions()); }), 2018051700);
}

TEST_F(Symhelpers, FunctionResultsAreVariablesMarkedSo) {
  // The local and the static variable get this same option set, so a different answer for them can
  // come only from the symbol's class.
  tvaroptions result;
  result.include(vo_is_funcret);
  auto* local = create<tlocalvarsym>("Result", vs_value, nullptr, result);
  auto* plain = create<tlocalvarsym>("X", vs_value, nullptr, tvaroptions());
  auto* global = create<tstaticvarsym>("G", vs_value, nullptr, result);
  auto* unit = tunitsymclass->construct("U", nullptr);
  syms_.insert(syms_.end(), {local, plain, global, unit});
  EXPECT_TRUE(is_function_result_symbol(local));
  EXPECT_FALSE(is_function_result_symbol(plain));
  EXPECT_FALSE(is_function_result_symbol(global)) << "only locals, parameters and absolute variables";
  EXPECT_FALSE(is_function_result_symbol(unit));
}

TEST_F(Symhelpers, AnonymousRecordsGetAHiddenTypeSymbolOnlyOnJvmTargets) {
  new_module("MAIN", 1);
  auto* table = create<tstaticsymtable>("Main", 1);
  auto* record = create<ttestrecord>("TAnonRec");
  defs_.push_back(record);
  // On targets other than the JVM the call must leave the table empty, which also keeps the record
  // without a type symbol for the steps below.
  for (tsystem system : {system_x86_64_linux, system_i386_linux}) {
    target_system.system = system;
    add_jvm_anonymous_record_type(record, table);
    EXPECT_EQ(table->symbols->item_count(), 0);
  }
  target_system.system = system_jvm_java32;
  add_jvm_anonymous_record_type(record, table);
  ASSERT_EQ(table->symbols->item_count(), 1);
  // The expected name is the record's member table name, "TAnonRec", in upper case.
  auto* sym = static_cast<ttypesym*>(table->find_plain("TANONREC"));
  ASSERT_NE(sym, nullptr);
  EXPECT_EQ(sym->type_def, record);
  EXPECT_EQ(record->type_sym, sym);
  EXPECT_EQ(sym->visibility, vis_strictprivate);
  EXPECT_TRUE(sym->options.contains(sp_internal));
  // The record still has its type symbol from the call for the other JVM target, so this call must
  // add nothing.
  target_system.system = system_jvm_android32;
  add_jvm_anonymous_record_type(record, table);
  EXPECT_EQ(table->symbols->item_count(), 1) << "a record with a type symbol gets no second one";
  // The record lives on until the fixture's destructor, so its link to the symbol is cut before
  // the table is released.
  record->type_sym = nullptr;
  TSymtable::release(table);
}

TEST_F(Symhelpers, UsesAreRecordedOnlyWithCrossReferences) {
  tunitsym* sym = tunitsymclass->construct("U", nullptr);
  syms_.push_back(sym);
  // With the browser switch not yet set, a use raises the counter but creates no list.
  sym->count_use();
  EXPECT_EQ(sym->ref_count, 1);
  EXPECT_EQ(sym->ref_list, nullptr);
  current_settings.module_switches.include(cs_browser);
  // The fixture does not save the file position, so the test restores it itself.
  const tfileposinfo saved = current_file_position;
  current_file_position.line = 42;
  current_file_position.column = 7;
  sym->count_use();
  sym->count_use();
  current_file_position = saved;
  ASSERT_NE(sym->ref_list, nullptr);
  // Three uses were counted, but the list holds two, since the first came before the switch was
  // set.
  EXPECT_EQ(sym->ref_list->count, 2);
  auto* first = static_cast<TrefItem*>(sym->ref_list->first);
  EXPECT_EQ(first->ref_pos.line, 42);
  TLinkedListItem* copy = first->make_copy();
  EXPECT_EQ(static_cast<TrefItem*>(copy)->ref_pos.column, 7);
  // The copy is not part of the symbol's list, so it has to be freed separately.
  free_object(copy);
}

}  // namespace
