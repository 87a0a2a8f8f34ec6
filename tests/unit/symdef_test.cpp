// Tests of the stored definitions: assembler and import names, the sizes,
// alignments and names of the scalar, set and array types, the shared
// pointer and array definitions, and every definition kind written to a
// compiled-unit table and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/globals.h"
#include "driver/systems.h"
#include "symtable_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// A routine that owns local tables; its name part is given by the test.
class ttestroutine : public tstoreddef {
  QXC_CLASS(ttestroutine, tstoreddef)
  explicit ttestroutine(const char* part) : tstoreddef(procdef, false), part(part) {}
  shortstring part;
};

// The cast is unchecked, so while this hook is installed a routine whose local table takes part in
// a name must be a ttestroutine.
shortstring test_routine_part(TDefEntry* routine) { return static_cast<ttestroutine*>(routine)->part; }

// The system unit's records as the file and variant types ask for them:
// TEXTREC of 600 bytes, FILEREC of 300 and TVARDATA of 16, each aligned to
// 8 bytes; the names asked are recorded.
std::vector<std::string> system_types_asked;
// The name is recorded before the search, so repeated and unknown names show up in the list as
// well. A record is built on its first request and kept in a static array, which means later tests
// get the same object. Unknown names give null.
tdef* test_system_type(const shortstring& name) {
  static tstoreddef* records[3] = {};
  const char* names[3] = {"TEXTREC", "FILEREC", "TVARDATA"};
  const asizeint sizes[3] = {600, 300, 16};
  system_types_asked.push_back(name.str());
  for (int i = 0; i < 3; ++i) {
    if (name.str() != names[i]) continue;
    if (records[i] == nullptr) {
      records[i] = create<tstoreddef>(recorddef, false);
      records[i]->size = sizes[i];
    }
    return records[i];
  }
  return nullptr;
}

class Symdefs : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    // Tests change the settings and the target in place, both of which are global, so copies are
    // taken here and put back in TearDown.
    saved_settings_ = current_settings;
    saved_system_ = target_system;
    target_system.system = system_x86_64_linux;
    routine_assembler_name_part = test_routine_part;
    system_type_definition = test_system_type;
    system_types_asked.clear();
  }
  void TearDown() override {
    // This drops the pointer without freeing a stack. A test that creates one pops its tables and
    // frees it before it ends.
    symtable_stack = nullptr;
    routine_assembler_name_part = nullptr;
    system_type_definition = nullptr;
    current_settings = saved_settings_;
    target_system = saved_system_;
    SymtableFixture::TearDown();
  }

  // A routine of the table with a local table of its own.
  tlocalsymtable* routine_scope(TSymtable* table, const char* part) {
    // The routine joins the definitions of the given table and then owns the new local table.
    // Passing a returned table back in as the argument nests one routine inside another.
    auto* routine = create<ttestroutine>(part);
    table->add_definition(routine);
    auto* locals = create<tlocalsymtable>(routine, 2);
    // The local tables are released in the destructor, which GoogleTest runs after TearDown, so
    // they outlast the clean-up of the base fixture.
    scopes_.push_back(locals);
    return locals;
  }

  ~Symdefs() override {
    for (TSymtable* t : scopes_) TSymtable::release(t);
  }

  // Each call makes a new definition without an owner. The caller either frees it or adds it to a
  // table.
  static torddef* byte_def() { return create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(255), false); }

 private:
  tsettings saved_settings_;
  tsysteminfo saved_system_;
  std::vector<TSymtable*> scopes_;
};

// ---------------------------------------------------------------------------
// Assembler and import names.

TEST_F(Symdefs, AssemblerNamesJoinPrefixUnitNestingAndSuffix) {
  ttestmodule* m = new_module("MYUNIT", 1);
  TSymtable* unit = m->interface_symtable;
  // The parts are the prefix RTTI, "_$" with the unit, and "_$$_" with the suffix. With prefix and
  // suffix both empty, the next check expects the bare unit name without separators.
  EXPECT_EQ(compose_assembler_name("RTTI", unit, "TFOO").str(), "RTTI_$MYUNIT_$$_TFOO");
  EXPECT_EQ(compose_assembler_name("", unit, "").str(), "MYUNIT");

  tlocalsymtable* bar = routine_scope(unit, "BAR");
  tlocalsymtable* foo = routine_scope(bar, "FOO");
  // The name starts from the innermost table but lists the routines from the outside in: BAR
  // encloses FOO, which gives BAR_FOO.
  EXPECT_EQ(compose_assembler_name("", foo, "X").str(), "MYUNIT$_$BAR_FOO_$$_X");

  // A nesting that grows past 100 characters is replaced by its checksum;
  // the rest of the name stays.  Eight parts of 12 characters cross the
  // limit at the outermost routine.
  TSymtable* deep = unit;
  // Seven parts with their separators take 7 * 12 + 6 = 90 characters and would still fit; the
  // eighth brings the nesting to 103. Each round puts a routine into the scope made by the round
  // before.
  for (int i = 0; i < 8; ++i) deep = routine_scope(deep, "ROUTINE_NAME");
  // CC647059 is the CRC-32 of the eight parts joined by "_" (103 characters).
  EXPECT_EQ(compose_assembler_name("", deep, "X").str(), "MYUNIT$_$$CRCCC647059_$$_X");

  // The same call as at the start of the test now gets a leading underscore, so the target is
  // consulted when the name is composed.
  target_system.system = system_aarch64_darwin;
  EXPECT_EQ(compose_assembler_name("RTTI", unit, "TFOO").str(), "_RTTI_$MYUNIT_$$_TFOO");
}

TEST_F(Symdefs, AssemblerNamesRejectTablesOutsideUnits) {
  new_module("U", 1);
  auto* record = create<trecordsymtable>("R", 0, 1, 8);  // a record table without a record
  EXPECT_EQ(internal_error_of([&] { compose_assembler_name("", nullptr, "X"); }), 200204212);
  EXPECT_EQ(internal_error_of([&] { compose_assembler_name("", record, "X"); }), 200204174);
  // Building the scope below works without the hook; the error comes when the name needs the
  // routine's part. SetUp installs the hook again for the next test.
  routine_assembler_name_part = nullptr;
  tlocalsymtable* locals = routine_scope(current_test_module->interface_symtable, "P");
  EXPECT_EQ(internal_error_of([&] { compose_assembler_name("", locals, "X"); }), 200204173);
  TSymtable::release(record);
}

TEST_F(Symdefs, ImportNames) {
  struct Case {
    tsystem system;
    const char* library;
    const char* name;
    std::int32_t index;
    tproccalloption convention;
    const char* expected;
  };
  // On Win32 the library becomes part of the name, in lower case and without directory or
  // extension; on Linux it is left out. An empty name makes the index stand in the result, as in
  // _index_12. The question mark shows that characters unfit for a symbol are spelled out.
  const Case cases[] = {
      {system_i386_Win32, "USER32.DLL", "MessageBoxA", 0, pocall_none, "_$dll$user32$MessageBoxA"},
      {system_i386_Win32, "/opt/lib/user32.dll", "MessageBoxA", 0, pocall_none, "_$dll$user32$MessageBoxA"},
      // A name with other characters stands as the CRC-32 of "my-lib".
      {system_i386_Win32, "my-lib.dll", "MessageBoxA", 0, pocall_none, "_$dll$crc$F57CAAA4$MessageBoxA"},
      {system_i386_Win32, "USER32.DLL", "", 12, pocall_none, "_$dll$user32$_index_12"},
      {system_i386_Win32, "user32", "Is?", 0, pocall_none, "_$dll$user32$Is__q$$"},
      {system_x86_64_linux, "libc.so", "", 7, pocall_cdecl, "_index_7"},
      {system_x86_64_linux, "libc.so", "puts", 0, pocall_none, "puts"},
  };
  for (const Case& c : cases) {
    target_system.system = c.system;
    EXPECT_EQ(compose_import_name(c.library, c.name, c.index, c.convention).str(), c.expected);
  }
  // cdecl imports take the target's C symbol prefix.
  target_system.c_prefix = "_";
  // The target is still Linux from the last row. That row, without cdecl, gave plain "puts".
  // TearDown restores the prefix together with the rest of the target.
  EXPECT_EQ(compose_import_name("libc.so", "puts", 0, pocall_cdecl).str(), "_puts");
}

TEST_F(Symdefs, AnonymousTypesAreNamedByTheirPosition) {
  ttestmodule* m = new_module("MYUNIT", 1);
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(m->interface_symtable);
  // The array puts itself into the table on top of the lookup stack, which is why the stack has to
  // be set up first.
  tarraydef* array = tarraydef::construct_open();
  EXPECT_EQ(array->owner, m->interface_symtable);
  // The array has no type symbol, so its place in the module takes the place of a name. The module
  // holds no definitions yet, hence place 0 and def00000000.
  EXPECT_EQ(array->type_info_symbol_name(fullrtti).str(), "RTTI_$MYUNIT_$$_def00000000");
  EXPECT_TRUE(array->states.contains(ds_rtti_table_used));
  // The provisional index becomes the definition's place when it registers.
  array->register_in_module();
  // The provisional index for place 0 is -0 - 3 = -3. Registering must turn it into 0 and not take
  // a new place, or the name already given out above would point to another definition.
  EXPECT_EQ(array->index, 0);
  symtable_stack->pop_table(m->interface_symtable);
  free_and_nil(symtable_stack);
}

// A definition goes to the table on top of the lookup stack, but never into
// a unit's completed interface.
TEST_F(Symdefs, CompletedInterfaceTakesNoNewDefinitions) {
  ttestmodule* m = new_module("MYUNIT", 1);
  m->implementation_symtable = create<tstaticsymtable>("MYUNIT", 1);
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(m->interface_symtable);
  // True makes the constructor insert the definition into the current table. The later one is
  // built with false so that the insertion can be tried separately and its error caught.
  auto* open_def = create<tstoreddef>(recorddef, true);
  EXPECT_EQ(open_def->owner, m->interface_symtable);

  m->interface_symtable->closed_to_definitions = true;
  auto* late = create<tstoreddef>(recorddef, false);
  EXPECT_EQ(internal_error_of([&] { late->insert_into_current_table(); }), 2015022301);
  // A refused insertion must leave the definition without an owner; the same object is inserted
  // again below, once an open table is on top.
  EXPECT_EQ(late->owner, nullptr);
  symtable_stack->push_table(m->implementation_symtable);
  late->insert_into_current_table();
  EXPECT_EQ(late->owner, m->implementation_symtable);

  symtable_stack->pop_table(m->implementation_symtable);
  symtable_stack->pop_table(m->interface_symtable);
  free_and_nil(symtable_stack);
}

// A definition not registered, or registered while no module was compiled,
// gets a provisional place in the module; without a module there is none.
TEST_F(Symdefs, IndexAsHexGivesUnregisteredDefinitionsAProvisionalPlace) {
  ttestmodule* m = new_module("MYUNIT", 1);
  m->definitions->append(nullptr);  // one place taken already
  const std::pair<std::int32_t, const char*> cases[] = {{-2, "00000001"}, {-1, "00000002"}};
  for (const auto& [start, hex] : cases) {
    auto* def = byte_def();
    def->index = start;
    // The list starts with one slot, so the first round takes place 1 and gets index -1 - 3 = -4.
    // The second takes place 2 and gets -5.
    const std::int32_t place = m->definitions->item_count();
    EXPECT_EQ(def->index_as_hex().str(), hex) << start;
    EXPECT_EQ(def->index, -place - 3) << start;
    EXPECT_EQ(m->definitions->item_at(place), def) << start;
    // The slot is emptied before the definition is freed so that the module keeps no dangling
    // pointer. The list does not shrink, which is why the second round expects the next place.
    m->definitions->set_item_at(place, nullptr);
    free_object(def);
  }
  current_test_module = nullptr;
  auto* lone = byte_def();
  lone->index = -1;
  EXPECT_EQ(internal_error_of([&] { lone->index_as_hex(); }), 2015102505);
  free_object(lone);
}

// ---------------------------------------------------------------------------
// Sizes, alignments and names.

TEST_F(Symdefs, SetSizesFollowTheSetPacking) {
  struct Case {
    std::int8_t packing;
    asizeint low, high;
    asizeint base, size;
  };
  // Under packing 0 a set of up to 32 values takes 4 bytes, and 0..256 needs 257 bits, so 33
  // bytes. Under packing 1 the range 8..15 starts at base 8 and fits one byte, while 0..23 needs 3
  // bytes and takes 4. Under packing 4 the 41 values of 0..40 need 6 bytes and take 8.
  const Case cases[] = {
      {0, 0, 7, 0, 4},  {1, 0, 7, 0, 1},     {1, 8, 15, 8, 1}, {1, 0, 23, 0, 4},
      {0, 0, 255, 0, 32}, {0, 0, 256, 0, 33}, {4, 0, 40, 0, 8}, {0, 0, 31, 0, 4},
  };
  for (const Case& c : cases) {
    current_settings.set_packing = c.packing;
    // The element type is null here, which is what makes the display name "Empty Set" whatever the
    // bounds are.
    auto* set = create<tsetdef>(nullptr, c.low, c.high, false);
    EXPECT_EQ(set->set_base, c.base) << int(c.packing) << " " << c.low << ".." << c.high;
    EXPECT_EQ(set->byte_size(), c.size) << int(c.packing) << " " << c.low << ".." << c.high;
    EXPECT_EQ(set->type_display_name().str(), "Empty Set");
    free_object(set);
  }
}

TEST_F(Symdefs, EnumerationSizesAndPackedBits) {
  struct Case {
    std::int8_t packing;
    asizeint min, max;
    asizeint size, bits;
  };
  // The packing acts as a lower limit on the byte size and leaves the packed bits alone: 0..2
  // takes 1 or 4 bytes but 2 bits both times. A negative minimum costs a sign bit, so -129..0
  // misses the 8-bit range of -128..127 and needs 9 bits. The maximum 70000 is above 65535 and
  // needs 17.
  const Case cases[] = {
      {1, 0, 2, 1, 2}, {4, 0, 2, 4, 2},   {1, 0, 300, 2, 9},  {1, 0, 5, 1, 3},
      {1, -1, 1, 1, 2}, {1, 0, 1, 1, 1}, {1, -129, 0, 2, 9}, {2, 0, 70000, 4, 17},
  };
  for (const Case& c : cases) {
    current_settings.enum_packing = c.packing;
    auto* e = create<tenumdef>();
    e->set_min_value(c.min);
    e->set_max_value(c.max);
    EXPECT_EQ(e->byte_size(), c.size) << c.min << ".." << c.max;
    EXPECT_EQ(e->bits_when_packed(), c.bits) << c.min << ".." << c.max;
    free_object(e);
  }
}

TEST_F(Symdefs, SubrangeSharesTheElementTableAndFreesItOnce) {
  auto* base = create<tenumdef>();
  base->set_max_value(4);
  tenumdef* sub = tenumdef::construct_subrange(base, 1, 3);
  EXPECT_EQ(sub->enum_table, base->enum_table);
  // The count covers the base and the subrange. The distinct copy made below uses the same table
  // as well, and freeing both has to bring the count back to 1 while the base still uses it.
  EXPECT_EQ(base->enum_table->share_count, 2);
  EXPECT_TRUE(sub->options.contains(df_copied_def));
  EXPECT_EQ(sub->root_enumeration(), base);
  auto* copy = static_cast<tenumdef*>(base->make_distinct_copy());
  EXPECT_EQ(copy->base_def, base);
  EXPECT_EQ(copy->enum_table, base->enum_table);
  free_object(sub);
  free_object(copy);
  EXPECT_EQ(base->enum_table->share_count, 1);
  free_object(base);
}

TEST_F(Symdefs, EnumerationMembersAreFoundByValue) {
  auto* base = create<tenumdef>();
  base->set_max_value(4);
  // Green and Lime share the value 1 to show which one a lookup returns, and the values 3 and 4
  // have no member although the range 0..4 includes them.
  const std::pair<const char*, std::int32_t> members[] = {{"Red", 0}, {"Green", 1}, {"Lime", 1}, {"Blue", 2}};
  for (const auto& [name, value] : members) base->enum_table->insert_symbol(create<tenumsym>(name, base, value), false);
  // The subrange 1..2 has no member list of its own. Lookups through it check its bounds first and
  // then search the table of the base.
  tenumdef* warm = tenumdef::construct_subrange(base, 1, 2);
  auto name_of = [](tsym* sym) { return sym == nullptr ? std::string("nil") : sym->source_name().str(); };
  EXPECT_EQ(name_of(base->symbol_of_value(1)), "Green") << "the first member of a value";
  EXPECT_EQ(name_of(base->symbol_of_value(3)), "nil") << "a value in range that no member has";
  EXPECT_EQ(name_of(base->symbol_of_value(5)), "nil");
  EXPECT_EQ(name_of(warm->symbol_of_value(0)), "nil") << "outside the subrange";
  EXPECT_EQ(name_of(warm->symbol_of_value(2)), "Blue") << "looked up in the root enumeration";
  EXPECT_EQ(name_of(base->first_value_symbol()), "Red");
  // The first value of the subrange is its minimum 1, not the 0 of the base, and of the two
  // members with value 1 the earlier one is returned.
  EXPECT_EQ(name_of(warm->first_value_symbol()), "Green");
  free_object(warm);
  free_object(base);
}

TEST_F(Symdefs, OrdinalPackedBits) {
  const auto v = constexprint_from_int64;
  struct Case {
    tordtype kind;
    std::int64_t low, high;
    asizeint bits;
  };
  // The range decides the width for integers: -1..1 needs 2 bits, and -5..5 needs 4 since three
  // signed bits end at -4..3. For the boolean kinds the range does not matter: bool8bit packs into
  // 1 bit even with the full 64-bit bounds. The void kind takes no bits.
  const Case cases[] = {
      {s64bit, INT64_MIN, INT64_MAX, 64}, {s64bit, -1, 1, 2},  {pasbool1, 0, 1, 1},  {bool8bit, INT64_MIN, INT64_MAX, 1},
      {u8bit, 0, 255, 8},                 {s8bit, -128, 127, 8}, {uvoid, 0, 0, 0},   {s32bit, -5, 5, 4},
  };
  for (const Case& c : cases) {
    auto* def = create<torddef>(c.kind, v(c.low), v(c.high), false);
    EXPECT_EQ(def->bits_when_packed(), c.bits) << def->type_display_name().str() << " " << c.low << ".." << c.high;
    free_object(def);
  }
  // The upper bound does not fit the signed 64-bit fields of the case table, so this type is
  // checked on its own.
  auto* qword = create<torddef>(u64bit, v(0), constexprint_from_qword(UINT64_MAX), false);
  EXPECT_EQ(qword->bits_when_packed(), 64);
  EXPECT_EQ(qword->byte_size(), 8);
  EXPECT_EQ(qword->type_display_name().str(), "QWord");
  EXPECT_EQ(qword->variant_type_code(), 21);
  free_object(qword);
}

TEST_F(Symdefs, StringSizesAlignmentsAndCodePages) {
  // Ten characters and the length byte make 11 bytes.
  tstringdef* shorts = tstringdef::construct_short(10, false);
  EXPECT_EQ(shorts->byte_size(), 11);
  EXPECT_EQ(shorts->natural_alignment(), 1);
  current_settings.mode_switches.include(m_mac);
  EXPECT_EQ(shorts->natural_alignment(), 2);
  // The mode is switched off again so that the next alignment of 2 can come from the target flag
  // alone.
  current_settings.mode_switches.exclude(m_mac);
  target_system.flags.include(tf_requires_proper_alignment);
  EXPECT_EQ(shorts->natural_alignment(), 2);

  // The variable itself is a pointer, which gives the size and alignment below and the need for
  // managed initialisation. The code page 65535 given here is reported as 0 by
  // effective_code_page.
  tstringdef* ansi = tstringdef::construct_ansi(65535, false);
  EXPECT_EQ(ansi->byte_size(), build_pointer_size);
  EXPECT_EQ(ansi->natural_alignment(), build_pointer_size);
  EXPECT_EQ(ansi->effective_code_page(), 0);
  EXPECT_TRUE(ansi->needs_managed_init());
  EXPECT_FALSE(shorts->needs_managed_init());
  EXPECT_EQ(ansi->helper_name_part().str(), "ansistr");
  EXPECT_EQ(ansi->variant_type_code(), 256);

  tstringdef* wide = tstringdef::construct_unicode(false);
  // The code page follows the byte order of the target: 1200 is little-endian UTF-16 and 1201 is
  // big-endian.
  EXPECT_EQ(wide->code_page, target_system.endian == endian_big ? 1201 : 1200);
  EXPECT_EQ(wide->type_display_name().str(), "UnicodeString");
  for (tstringdef* d : {shorts, ansi, wide}) free_object(d);
}

TEST_F(Symdefs, CodePageAnsistringsAreMadeOncePerModule) {
  ttestmodule* m = new_module("U", 1);
  m->implementation_symtable = create<tstaticsymtable>("U", 1);
  tstringdef* fallback = tstringdef::construct_ansi(0, false);
  // Without an explicit code page the current ansistring type is this global default, and no new
  // definition is made.
  default_ansistring_type = fallback;
  EXPECT_EQ(current_ansistring_type(), fallback);
  EXPECT_EQ(current_string_code_page(), 0);

  current_settings.module_switches.include(cs_explicit_codepage);
  current_settings.source_code_page = 1252;
  EXPECT_EQ(current_string_code_page(), 1252);
  auto* scope = create<tlocalsymtable>(nullptr, 2);
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(scope);
  // The pointer is kept to show that making the type leaves the same stack object in place
  // afterwards, with the local scope still on top.
  TSymtablestack* stack = symtable_stack;
  auto* made = static_cast<tstringdef*>(current_ansistring_type());
  EXPECT_EQ(made->code_page, 1252);
  EXPECT_EQ(made->owner, m->implementation_symtable) << "the module's own table, not the scope being parsed";
  // The second request finds the type made for code page 1252 and returns the same object, so
  // comparing types by pointer stays valid within the module.
  EXPECT_EQ(current_ansistring_type(), made);
  EXPECT_EQ(symtable_stack, stack);
  EXPECT_EQ(symtable_stack->top_table(), scope);

  current_test_module = nullptr;
  EXPECT_EQ(internal_error_of([] { current_ansistring_type(); }), 2011101301);
  symtable_stack->pop_table(scope);
  free_and_nil(symtable_stack);
  TSymtable::release(scope);
  // TearDown does not reset this global, so it is cleared here before the object it points to is
  // freed. The type made for 1252 belongs to the module's table and is not freed by hand.
  default_ansistring_type = nullptr;
  free_object(fallback);
}

TEST_F(Symdefs, FloatSizes) {
  struct Case {
    tfloattype kind;
    tsystem system;
    asizeint size;
  };
  // The same 80-bit value is stored in 10 bytes as s80real, but as sc80real it takes 16 on x86-64
  // and 12 on i386 Linux. The 128-bit kind has size 0 on this target.
  const Case cases[] = {
      {s32real, system_x86_64_linux, 4},   {s64real, system_x86_64_linux, 8},  {s80real, system_x86_64_linux, 10},
      {sc80real, system_x86_64_linux, 16}, {sc80real, system_i386_linux, 12},  {s128real, system_x86_64_linux, 0},
      {s64comp, system_i386_linux, 8},
  };
  for (const Case& c : cases) {
    target_system.system = c.system;
    auto* def = create<tfloatdef>(c.kind, false);
    EXPECT_EQ(def->byte_size(), c.size) << def->type_display_name().str();
    free_object(def);
  }
  // On the 32-bit Darwin targets extended values align to 16 bytes and
  // doubles to 4.
  target_system.system = system_i386_darwin;
  auto* extended = create<tfloatdef>(s80real, false);
  auto* dbl = create<tfloatdef>(s64real, false);
  EXPECT_EQ(extended->natural_alignment(), 16);
  EXPECT_EQ(dbl->natural_alignment(), 4);
  // The definition made under the Darwin target now answers 8 instead of 4, so the alignment is
  // worked out from the current target at the time of the call and not stored.
  target_system.system = system_x86_64_linux;
  EXPECT_EQ(dbl->natural_alignment(), 8);
  free_object(extended);
  free_object(dbl);
}

TEST_F(Symdefs, FileSizesComeFromTheSystemRecordsOnFirstUse) {
  torddef* element = byte_def();
  tfiledef* text = tfiledef::construct_text();
  tfiledef* typed = tfiledef::construct_typed(element);
  // Constructing the file types must not ask for the system records; the lookup waits until a size
  // is needed.
  EXPECT_TRUE(system_types_asked.empty());
  EXPECT_EQ(text->byte_size(), 600);
  // The repeated call is deliberate: the list of requested names below may hold TEXTREC just once,
  // which proves that the size is kept.
  EXPECT_EQ(text->byte_size(), 600);
  EXPECT_EQ(system_types_asked, std::vector<std::string>{"TEXTREC"}) << "asked once";
  EXPECT_EQ(typed->byte_size(), 300);
  current_settings.mode_switches.include(m_isolike_io);
  // The size is the 300 bytes of FILEREC plus one Byte element for the buffer, 301 in all. The
  // earlier typed file was measured before the mode was switched on and came out as 300.
  tfiledef* iso = tfiledef::construct_typed(element);
  EXPECT_EQ(iso->byte_size(), 301) << "with the file buffer variable";
  EXPECT_EQ(iso->type_display_name().str(), "File Of Byte");
  EXPECT_EQ(text->type_display_name().str(), "Text");
  EXPECT_EQ(text->parameter_mangling_name().str(), "TEXT");
  for (tdef* d : std::vector<tdef*>{text, typed, iso, element}) free_object(d);
}

TEST_F(Symdefs, ArraySizesCountsAndNames) {
  new_module("U", 1);
  torddef* element = byte_def();
  // The count is 5 - 1 + 1 = 5. With no range type given, the display name shows the numeric
  // bounds.
  auto* array = create<tarraydef>(1, 5, nullptr);
  array->assign_element_def(element);
  EXPECT_EQ(array->number_of_elements(), 5);
  EXPECT_EQ(array->byte_size(), 5);
  EXPECT_EQ(array->type_display_name().str(), "Array[1..5] Of Byte");
  // A fixed array has no mangled name as a parameter and raises an error, while the open array
  // below gives one built from its element type.
  EXPECT_EQ(internal_error_of([&] { array->parameter_mangling_name(); }), 200204176);

  tarraydef* open = tarraydef::construct_open();
  tstringdef* text = tstringdef::construct_short(255, false);
  open->assign_element_def(text);
  EXPECT_EQ(open->number_of_elements(), 0);
  EXPECT_EQ(open->parameter_mangling_name().str(), "array_of_STRING");
  EXPECT_EQ(open->type_display_name().str(), "{Open} Array Of ShortString");
  // The length of an open array is known at run time, so the count above is 0 and asking for a
  // byte size is an internal error.
  EXPECT_EQ(internal_error_of([&] { open->byte_size(); }), 99080501);

  // The bounds 0..-1 hold no elements; the option set next is what makes the array dynamic. Its
  // size is that of a pointer, whatever the element type.
  auto* dynamic = create<tarraydef>(0, -1, nullptr);
  dynamic->array_options.include(ado_IsDynamicArray);
  dynamic->assign_element_def(element);
  EXPECT_EQ(dynamic->byte_size(), build_pointer_size);
  EXPECT_TRUE(dynamic->needs_managed_init());
  EXPECT_EQ(dynamic->type_display_name().str(), "{Dynamic} Array Of Byte");

  // Ten three-bit elements: 30 bits in 4 bytes, loaded as words since an
  // element may straddle a byte boundary.
  auto* digits = create<tenumdef>();
  // The values 0..5 need 3 bits, and that is the element size the packed array uses.
  digits->set_max_value(5);
  auto* packed = create<tarraydef>(0, 9, nullptr);
  packed->array_options.include(ado_IsBitPacked);
  packed->assign_element_def(digits);
  EXPECT_EQ(packed->element_bit_size(), 3);
  EXPECT_EQ(packed->byte_size(), 4);
  EXPECT_EQ(packed->natural_alignment(), 2);
  // The two size queries exclude each other: bytes are refused for a bit-packed array, and bits
  // are refused for an ordinary one. Callers have to check the packing before they ask.
  EXPECT_EQ(internal_error_of([&] { packed->element_byte_size(); }), 2006080101);
  EXPECT_EQ(internal_error_of([&] { array->element_bit_size(); }), 2006080102);
  EXPECT_EQ(packed->type_display_name().str(), "BitPacked Array[0..9] Of <enumeration type>");

  // With a range type given, the display name shows that type between the brackets instead of the
  // bounds 0..5.
  auto* by_enum = create<tarraydef>(0, 5, digits);
  by_enum->assign_element_def(element);
  EXPECT_EQ(by_enum->type_display_name().str(), "Array[<enumeration type>] Of Byte");

  for (tdef* d : std::vector<tdef*>{array, open, dynamic, packed, by_enum, element, text, digits}) free_object(d);
}

TEST_F(Symdefs, ArraysTooLargeToRepresent) {
  new_module("U", 1);
  auto* int64 = create<torddef>(s64bit, constexprint_from_int64(INT64_MIN), constexprint_from_int64(INT64_MAX), false);
  auto* huge = create<tarraydef>(0, max_asizeint, nullptr);
  // The size is checked when the element type arrives, as the bounds alone do not give one. The
  // array stays usable after the message, with -1 as its byte size.
  huge->assign_element_def(int64);
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{5040});
  EXPECT_EQ(huge->byte_size(), -1);

  // Bounds across zero whose count overflows the size integer.
  auto* wide = create<tarraydef>(-max_asizeint, max_asizeint, nullptr);
  // The count would be 2 * max_asizeint + 1, which the size integer cannot hold, so 0 is returned.
  // Even one-byte elements are therefore too many, and the same message follows.
  EXPECT_EQ(wide->number_of_elements(), 0);
  shown_messages.clear();
  wide->assign_element_def(byte_def());
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{5040});
  // The element was created inside the call and is reachable through the array alone, so it is
  // freed here, before the array itself goes at the end of the test.
  free_object(wide->element_def);

  // A converted pointer spans the address space and is not an error.
  shown_messages.clear();
  auto* pointer = create<tpointerdef>(int64, false);
  tarraydef* view = tarraydef::construct_from_pointer(pointer);
  EXPECT_TRUE(message_numbers().empty());
  // The range 0..max_asizeint / 8 - 1 holds max_asizeint / 8 elements of 8 bytes. Their total
  // stays within max_asizeint, so the view has a valid size where the array above did not.
  EXPECT_EQ(view->high_range, max_asizeint / 8 - 1);
  for (tdef* d : std::vector<tdef*>{huge, wide, view, pointer, int64}) free_object(d);
}

TEST_F(Symdefs, RegisterCandidates) {
  // Both sets hold 0..7 and differ just in the packing in force when they were built. The answers
  // are asked for after the packing has changed, so the size must be fixed at construction.
  current_settings.set_packing = 1;
  auto* small_set = create<tsetdef>(nullptr, 0, 7, false);
  current_settings.set_packing = 8;
  auto* wide_set = create<tsetdef>(nullptr, 0, 7, false);
  auto* dbl = create<tfloatdef>(s64real, false);
  tstringdef* ansi = tstringdef::construct_ansi(0, false);
  tstringdef* shorts = tstringdef::construct_short(5, false);
  auto* dynamic = create<tarraydef>(0, -1, nullptr);
  dynamic->array_options.include(ado_IsDynamicArray);
  torddef* element = byte_def();
  struct Case {
    tdef* def;
    bool integer_register, fpu_register, managed_pointer;
  };
  // No type here is a candidate in more than one column. Ansistrings and dynamic arrays are
  // pointers in memory, yet they count as managed pointers and not as integer register candidates;
  // short strings are neither.
  const Case cases[] = {
      {small_set, true, false, false}, {wide_set, false, false, false}, {dbl, false, true, false},
      {ansi, false, false, true},      {shorts, false, false, false},   {dynamic, false, false, true},
      {element, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_register_candidate_type(c.def), c.integer_register) << c.def->type_display_name().str();
    EXPECT_EQ(is_fpu_register_candidate_type(c.def), c.fpu_register) << c.def->type_display_name().str();
    EXPECT_EQ(is_language_managed_pointer_type(c.def), c.managed_pointer) << c.def->type_display_name().str();
  }
  // With floating point emulated, a double no longer qualifies for an FPU register, although the
  // definition itself has not changed.
  current_settings.module_switches.include(cs_fp_emulation);
  EXPECT_FALSE(is_fpu_register_candidate_type(dbl));
  for (const Case& c : cases) free_object(c.def);
}

TEST_F(Symdefs, DistinctCopiesOfKindsWithoutOneAreErrors) {
  auto* formal = create<tformaldef>(true);
  // The call reports a message and still returns an object, an error definition instead of null.
  // The caller owns that object and frees it below.
  tstoreddef* copy = formal->make_distinct_copy();
  EXPECT_EQ(copy->def_kind, errordef);
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{5056});
  EXPECT_EQ(formal->type_display_name().str(), "<Typed formal type>");
  free_object(copy);
  free_object(formal);
}

// ---------------------------------------------------------------------------
// Shared definitions.

TEST_F(Symdefs, SharedPointersAndArraysAreMadeOncePerModule) {
  ttestmodule* m = new_module("U", 1);
  // The shared definitions end up in the implementation table, so the module needs one before the
  // first request.
  m->implementation_symtable = create<tstaticsymtable>("U", 1);
  torddef* element = byte_def();
  m->interface_symtable->add_definition(element);
  // A routine's scope is being parsed: the shared definitions still go to
  // the home table of the element's scope.
  auto* parsing = create<tlocalsymtable>(nullptr, 2);
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(parsing);

  tpointerdef* p = tpointerdef::shared_pointer_to(element);
  EXPECT_EQ(tpointerdef::shared_pointer_to(element), p);
  EXPECT_EQ(p->pointed_def, element);
  EXPECT_EQ(p->owner, m->implementation_symtable);
  EXPECT_EQ(p->type_display_name().str(), "^Byte");

  tarraydef* a = tarraydef::shared_array_of(element, 4);
  EXPECT_EQ(tarraydef::shared_array_of(element, 4), a);
  // The element count is part of what identifies a shared array, so 5 elements of the same type
  // give a second definition.
  EXPECT_NE(tarraydef::shared_array_of(element, 5), a);
  EXPECT_EQ(a->owner, m->implementation_symtable);
  EXPECT_EQ(a->byte_size(), 4);
  EXPECT_EQ(symtable_stack->top_table(), parsing) << "the lookup stack comes back";
  // An entry left in the routine's scope would disappear with it while the module went on sharing
  // the definition, so the scope has to stay empty.
  EXPECT_EQ(parsing->definitions->item_count(), 0);

  symtable_stack->pop_table(parsing);
  free_and_nil(symtable_stack);
  TSymtable::release(parsing);

  // Sharing is tracked per module, so without a current module both requests are internal errors
  // and not unshared definitions.
  current_test_module = nullptr;
  EXPECT_EQ(internal_error_of([&] { tpointerdef::shared_pointer_to(element); }), 2011071101);
  EXPECT_EQ(internal_error_of([&] { tarraydef::shared_array_of(element, 1); }), 2011081301);
}

TEST_F(Symdefs, DefinitionInATableCannotBeFreed) {
  new_module("U", 1);
  auto* table = create<tstaticsymtable>("T", 1);
  torddef* def = byte_def();
  table->add_definition(def);
  // The clean-up reports the fault and leaves the definition to its table.
  internal_errors.clear();
  // The error must not leave the clean-up as an exception. It is recorded in the list of internal
  // errors and in a flag, both checked below.
  EXPECT_NO_THROW(free_object(def));
  EXPECT_EQ(internal_errors, std::vector<std::int32_t>{200612311});
  EXPECT_TRUE(fault_in_clean_up);
  fault_in_clean_up = false;
  EXPECT_EQ(def->owner, table);
  // The owner has to be cleared before the list gives the definition up, since a definition that
  // still names a table refuses to be freed, as shown above.
  def->owner = nullptr;
  table->definitions->remove_object(def);
  TSymtable::release(table);
}

// ---------------------------------------------------------------------------
// Compiled-unit entries.

// The fields of a definition, references shown as the indexes of their
// targets, so that a definition and its loaded copy compare as text.
std::string describe(tdef* d) {
  // Pointers differ between the written table and the loaded one, whereas the indexes must agree,
  // so the text can show whether a reference leads to the same definition again.
  auto ref = [](tdef* t) { return t == nullptr ? std::string("nil") : std::to_string(t->index); };
  // The size is asked for every kind, so a definition whose byte_size raises an error, such as an
  // open array, cannot be described.
  std::string s = std::to_string(d->def_kind) + " #" + std::to_string(d->index) + " size " +
                  std::to_string(d->byte_size()) + " " + d->type_display_name().str();
  switch (d->def_kind) {
    case orddef: {
      auto* o = static_cast<torddef*>(d);
      s += " " + constexprint_to_text(o->low).str() + ".." + constexprint_to_text(o->high).str();
      break;
    }
    case stringdef: {
      auto* t = static_cast<tstringdef*>(d);
      s += " cp " + std::to_string(t->code_page) + " max " + std::to_string(t->max_length);
      break;
    }
    case enumdef: {
      auto* e = static_cast<tenumdef*>(d);
      s += " " + std::to_string(e->min_value) + ".." + std::to_string(e->max_value) + " base " + ref(e->base_def) +
           (e->enum_table != nullptr ? " table" : " notable");
      break;
    }
    case filedef:
      s += " element " + ref(static_cast<tfiledef*>(d)->element_def);
      break;
    case pointerdef:
      s += " to " + ref(static_cast<tpointerdef*>(d)->pointed_def) +
           (static_cast<tpointerdef*>(d)->has_pointer_math ? " math" : "");
      break;
    case classrefdef:
      s += " to " + ref(static_cast<tclassrefdef*>(d)->pointed_def);
      break;
    case setdef: {
      auto* t = static_cast<tsetdef*>(d);
      s += " of " + ref(t->element_def) + " " + std::to_string(t->set_base) + ".." + std::to_string(t->set_max);
      break;
    }
    case arraydef: {
      auto* a = static_cast<tarraydef*>(d);
      s += " of " + ref(a->element_def) + " by " + ref(a->range_def) + " " + std::to_string(a->low_range) + ".." +
           std::to_string(a->high_range);
      break;
    }
    // Floats, variants and formal types have no extra line; the kind, index, size and name are
    // compared for them.
    default:
      break;
  }
  return s;
}

TEST_F(Symdefs, EveryDefinitionKindComesBackFromItsEntry) {
  ttestmodule* writer = new_module("MAIN", 1);
  current_settings.set_packing = 1;
  // The switch makes the pointer type carry a property other than the default, so that its loss on
  // the way through the file would show in the text.
  current_settings.local_switches.include(cs_pointermath);
  auto* table = create<tglobalsymtable>("Main", 1);
  const auto v = constexprint_from_int64;
  auto* byte = create<torddef>(u8bit, v(0), v(255), false);
  auto* colours = create<tenumdef>();
  colours->set_max_value(2);
  tenumdef* warm = tenumdef::construct_subrange(colours, 1, 2);
  auto* pointer = create<tpointerdef>(byte, false);
  auto* array = create<tarraydef>(-2, 3, byte);
  array->assign_element_def(colours);
  // The order is fixed: the checks at the end fetch the enumeration from place 7 and its subrange
  // from place 8, so a new entry has to go after these two or those numbers must change.
  std::vector<tstoreddef*> defs = {
      byte,
      create<torddef>(s64bit, v(INT64_MIN), v(INT64_MAX), false),
      tstringdef::construct_short(20, false),
      tstringdef::construct_long(1000, false),
      tstringdef::construct_ansi(1252, false),
      tstringdef::construct_wide(false),
      tstringdef::construct_unicode(false),
      colours,
      warm,
      create<tfloatdef>(s64real, false),
      tfiledef::construct_typed(byte),
      tfiledef::construct_untyped(),
      create<tvariantdef>(vt_olevariant),
      pointer,
      create<tclassrefdef>(pointer),
      create<tsetdef>(colours, 8, 15, false),
      create<tformaldef>(true),
      array,
  };
  for (tstoreddef* d : defs) table->add_definition(d);
  // Registering gives out the indexes, so it has to come before the texts are taken: describe
  // prints the index of the definition and of the types it refers to.
  table->register_all();
  table->build_reference_records();
  std::vector<std::string> before;
  for (tstoreddef* d : defs) before.push_back(describe(d));
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
  TSymtable::release(table);

  current_test_module = writer;
  // The slots still point to definitions freed with the table. They are emptied but not removed,
  // so the loaded definitions can take the same indexes again.
  for (std::int32_t i = 0; i < writer->definitions->item_count(); ++i)
    writer->definitions->set_item_at(i, nullptr);
  auto* loaded = create<tglobalsymtable>("Main", 1);
  // The loaded table takes the place of the module's own interface table, which is released first
  // because nothing else would do so afterwards.
  TSymtable::release(writer->interface_symtable);
  writer->interface_symtable = loaded;
  loaded->load_from_unit_file(*f);
  // A wrong count ends the test here, before the loop and the fixed places 7 and 8 read past the
  // end of the list.
  ASSERT_EQ(loaded->definitions->item_count(), static_cast<std::int32_t>(defs.size()));
  for (std::size_t i = 0; i < defs.size(); ++i) {
    auto* back = static_cast<tdef*>(loaded->definitions->item_at(static_cast<std::int32_t>(i)));
    EXPECT_EQ(describe(back), before[i]);
  }
  // The texts say just whether an enumeration has a table. Comparing the pointers shows that the
  // two loaded definitions share one object, not two equal ones.
  auto* warm_back = static_cast<tenumdef*>(loaded->definitions->item_at(8));
  auto* colours_back = static_cast<tenumdef*>(loaded->definitions->item_at(7));
  EXPECT_EQ(warm_back->enum_table, colours_back->enum_table) << "a subrange takes its base's table";
}

TEST_F(Symdefs, GenericDataTravelsOutsideTheChecksums) {
  ttestmodule* writer = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  auto* generic = create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(1), false);
  table->add_definition(generic);
  generic->options.include(df_generic);
  generic->generic_params = create<TKZHashObjectList>(false);
  for (const char* name : {"T", "U"}) {
    tnamespacesym* param = tnamespacesymclass->construct(name);
    table->insert_symbol(param, false);
    // The parameters are symbols of the same table, filed under their names in order. After
    // loading, the list must lead to the symbols of the loaded table and not to copies.
    generic->generic_params->add_named(name, param);
  }
  generic->create_generic_token_buffer();
  std::vector<unsigned char> tokens(600);
  // The cast keeps the low byte, so the pattern wraps: i = 37 gives 259, stored as 3.
  for (std::size_t i = 0; i < tokens.size(); ++i) tokens[i] = static_cast<unsigned char>(i * 7);
  generic->generic_tokens->write_bytes(tokens.data(), static_cast<std::uint32_t>(tokens.size()));
  table->register_all();
  table->build_reference_records();

  auto crc_of_write = [&] { return checksum_of_written(table); };
  const std::uint32_t first = crc_of_write();
  // Writing from the start replaces the first 7 bytes and keeps the length at 600. Different
  // content with an unchanged checksum shows that the tokens are not counted.
  generic->generic_tokens->seek_to(0);
  generic->generic_tokens->write_bytes("changed", 7);
  generic->states.include(ds_vmt_written);
  EXPECT_EQ(crc_of_write(), first) << "states and tokens leave the checksum alone";
  generic->options.include(df_unique);
  EXPECT_NE(crc_of_write(), first) << "the options count";
  // The extra option is taken out again before the real write, so that the file holds the
  // definition as first set up, apart from the changed tokens and state.
  generic->options.exclude(df_unique);
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
  TSymtable::release(table);

  current_test_module = writer;
  // The table registered one definition and two symbols, T and U, so one slot and two slots are
  // emptied before loading fills them again.
  writer->definitions->set_item_at(0, nullptr);
  writer->symbols->set_item_at(0, nullptr);
  writer->symbols->set_item_at(1, nullptr);
  auto* loaded = create<tglobalsymtable>("Main", 1);
  TSymtable::release(writer->interface_symtable);
  writer->interface_symtable = loaded;
  loaded->load_from_unit_file(*f);
  auto* back = static_cast<tstoreddef*>(loaded->definitions->item_at(0));
  ASSERT_NE(back->generic_params, nullptr);
  ASSERT_EQ(back->generic_params->item_count(), 2);
  EXPECT_EQ(back->generic_params->name_at(0).str(), "T");
  EXPECT_EQ(back->generic_params->name_at(1).str(), "U");
  // The comparison is by pointer: each parameter has to be the very symbol that a lookup in the
  // loaded table finds.
  EXPECT_EQ(back->generic_params->item_at(0), loaded->find_plain("T"));
  EXPECT_EQ(back->generic_params->item_at(1), loaded->find_plain("U"));
  ASSERT_NE(back->generic_tokens, nullptr);
  // The buffer takes its size from the loaded stream, so a lost or added byte makes the final
  // comparison fail through the length alone.
  std::vector<unsigned char> read_back(back->generic_tokens->total_size());
  back->generic_tokens->seek_to(0);
  back->generic_tokens->read_bytes(read_back.data(), static_cast<std::uint32_t>(read_back.size()));
  // The expected bytes get the same 7-byte change that was written into the stream before saving;
  // the remaining 593 still follow the pattern.
  std::memcpy(tokens.data(), "changed", 7);
  EXPECT_EQ(read_back, tokens);
}

}  // namespace
