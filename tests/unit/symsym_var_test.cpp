// Tests of the variable symbols: every kind written to a compiled-unit table
// and read back field by field, the fields kept out of the checksums,
// register kinds and permissions, sizes and assembler names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symtable_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// Fixture for tests that change process-wide state: the settings, the target system, the
// pointer-width integer type and the set of C-like conventions. SetUp keeps copies of the first
// two and TearDown puts them back, so a test can switch options freely without affecting the next
// one.
class Varsyms : public SymtableFixture {
 protected:
  // The copies are taken after the base set-up has run, and TearDown restores them before the base
  // tear-down, so the two layers unwind in reverse order.
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_settings_ = current_settings;
    saved_system_ = target_system;
  }
  void TearDown() override {
    // A test that sets this global hands the definition to a table which it releases at its end.
    // Clearing the pointer keeps the next test from reading a released definition.
    ptr_sint_type = nullptr;
    c_like_conventions = tproccalloptions();
    current_settings = saved_settings_;
    target_system = saved_system_;
    SymtableFixture::TearDown();
  }

  // Builds a fresh unsigned byte, range 0 to 255, on each call. The caller adds it to a table, and
  // that table must outlive the variables that refer to the type.
  static torddef* byte_def() {
    return create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(255), false);
  }

 private:
  tsettings saved_settings_;
  tsysteminfo saved_system_;
};

// ---------------------------------------------------------------------------
// Compiled-unit entries.

TEST_F(Varsyms, EveryVariableKindComesBackFromItsEntry) {
  ttestmodule* writer = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  torddef* byte = byte_def();
  table->add_definition(byte);

  // The symbols get values that differ from what a new symbol holds, so a field dropped by the
  // writer or the reader shows up as a mismatch. A new field symbol, for instance, has offset -1,
  // so 12 can only come from the entry.
  tfieldvarsym* field = tfieldvarsymclass->construct("Fld", vs_value, byte, tvaroptions{vo_has_mangledname});
  field->field_offset = 12;
  field->external_name = pshortstring("ext_fld");
  tlocalvarsym* local = tlocalvarsymclass->construct("Loc", vs_var, byte, tvaroptions{vo_volatile});
  local->addr_taken = true;
  local->different_scope = true;
  local->var_regable = vr_addr;
  tparavarsym* para = tparavarsymclass->construct("Par", 3, vs_const, byte, tvaroptions{vo_is_hidden_para});
  para->univ_para = true;
  // A count above 1 is needed here: it must come back as 1, which a count of 1 could not tell
  // apart from being stored in full.
  para->ref_count = 3;
  para->var_state = vs_read;
  // The option vo_has_explicit_paraloc is what gets the caller location stored. "Par" above lacks
  // it and must come back with no parts at all.
  tparavarsym* located = tparavarsymclass->construct("Loc2", 4, vs_value, byte, tvaroptions{vo_has_explicit_paraloc});
  located->caller_loc->def = byte;
  located->caller_loc->byte_size = 1;
  located->caller_loc->size = OS_8;
  // One part is the limit for a stored location; a second one makes the write raise an internal
  // error, as a later test checks.
  TCGParaLocation* part = located->caller_loc->append_part();
  part->loc = LOC_REGISTER;
  part->size = OS_8;
  part->register_ = 0x01000003;
  tstaticvarsym* stat = tstaticvarsymclass->construct("Glob", vs_value, byte, tvaroptions{vo_has_section});
  stat->assign_assembler_name("glob_asm");
  stat->section_name = ".mydata";
  // These two fields point at other symbols of the same table. They cannot be stored as addresses,
  // so the entry has to name the target in a form that leads to the loaded copy.
  stat->default_const = local;
  stat->static_field = field;
  tabsolutevarsym* at_address = tabsolutevarsymclass->construct("AtAddr", byte);
  at_address->abs_kind = toaddr;
  // The value fills the pointer width of the build. 0x123456789A needs 37 bits, so cutting it to
  // 32 would show; 0x89ABCDEF has bit 31 set, so a sign extension on the way would show.
  at_address->address = build_pointer_size == 8 ? 0x123456789AULL : 0x89ABCDEFULL;
  tabsolutevarsym* at_symbol = tabsolutevarsymclass->construct("AtAsm", byte);
  at_symbol->abs_kind = toasm;
  at_symbol->asm_name = pshortstring("some_symbol");
  // The third form of an absolute variable lies over another variable, reached through an access
  // list with a single load step. Its kind is not set by hand here, unlike the two before it, yet
  // tovar is expected after loading.
  auto* path = create<tpropaccesslist>();
  path->append_entry(sl_load, stat);
  tabsolutevarsym* over = tabsolutevarsym::construct_with_reference("Over", byte, path);
  for (tsym* s : std::vector<tsym*>{field, local, para, located, stat, at_address, at_symbol, over})
    table->insert_symbol(s, false);
  // Registration comes first, then the reference records, then the writing. The tests here that
  // write a table or a symbol all keep this order.
  table->register_all();
  table->build_reference_records();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
  TSymtable::release(table);

  current_test_module = writer;
  // The written table has been released, so the module's lists must not go on pointing at its
  // definitions and symbols. The slots are set to null rather than removed, which leaves the
  // positions in both lists unchanged.
  for (std::int32_t i = 0; i < writer->definitions->item_count(); ++i)
    writer->definitions->set_item_at(i, nullptr);
  for (std::int32_t i = 0; i < writer->symbols->item_count(); ++i) writer->symbols->set_item_at(i, nullptr);
  auto* loaded = create<tglobalsymtable>("Main", 1);
  // The module gets the new table in place of its own interface table, which is released first
  // because nothing would refer to it afterwards. The swap is done before loading, so the symbols
  // are read into a table that the module already knows.
  TSymtable::release(writer->interface_symtable);
  writer->interface_symtable = loaded;
  loaded->load_from_unit_file(*f);
  // Fatal on purpose: after a failed load the lookups below could return null, and the casts would
  // then be dereferenced.
  ASSERT_TRUE(internal_errors.empty());
  // The byte type was the only definition added, so it sits at index 0. Comparing against this
  // pointer proves that types lead to the loaded definition and not to the one that was written.
  tdef* byte_back = static_cast<tdef*>(loaded->definitions->item_at(0));
  // Ordinary names are filed in upper case, so "Fld" is looked up as "FLD". The static casts on
  // the result check nothing, which is why is_a is asserted for the main kinds before their own
  // fields are read.
  auto find = [&](const char* name) { return static_cast<tsym*>(loaded->find_plain(upcase_shortstring(name))); };

  auto* field_back = static_cast<tfieldvarsym*>(find("Fld"));
  ASSERT_TRUE(field_back->is_a(tfieldvarsym::static_class()));
  EXPECT_EQ(field_back->field_offset, 12);
  EXPECT_EQ(field_back->external_name.value().str(), "ext_fld");
  EXPECT_EQ(field_back->var_def, byte_back);
  // The state of the field was not set before writing, and it comes back as read and written. A
  // parameter is different: its vs_read survives further down.
  EXPECT_EQ(field_back->var_state, vs_readwritten);

  auto* local_back = static_cast<tlocalvarsym*>(find("Loc"));
  ASSERT_TRUE(local_back->is_a(tlocalvarsym::static_class()));
  EXPECT_EQ(local_back->var_spez, vs_var);
  EXPECT_EQ(local_back->var_regable, vr_addr);
  EXPECT_TRUE(local_back->addr_taken);
  EXPECT_TRUE(local_back->different_scope);
  EXPECT_TRUE(local_back->var_options.contains(vo_volatile));
  // A reference that was null when written has to come back as null, not as some symbol of the
  // table.
  EXPECT_EQ(local_back->default_const, nullptr);

  auto* para_back = static_cast<tparavarsym*>(find("Par"));
  ASSERT_TRUE(para_back->is_a(tparavarsym::static_class()));
  EXPECT_EQ(para_back->para_number, 3);
  EXPECT_EQ(para_back->var_spez, vs_const);
  EXPECT_TRUE(para_back->univ_para);
  EXPECT_EQ(para_back->var_state, vs_read);
  EXPECT_EQ(para_back->ref_count, 1) << "only whether the parameter is used is kept";
  EXPECT_TRUE(para_back->var_options.contains(vo_is_hidden_para));

  auto* located_back = static_cast<tparavarsym*>(find("Loc2"));
  EXPECT_EQ(located_back->caller_loc->def, byte_back);
  EXPECT_EQ(located_back->caller_loc->byte_size, 1);
  ASSERT_EQ(located_back->caller_loc->part_count(), 1);
  EXPECT_EQ(located_back->caller_loc->first_part->loc, LOC_REGISTER);
  EXPECT_EQ(located_back->caller_loc->first_part->register_, 0x01000003u);
  EXPECT_EQ(located_back->callee_loc->part_count(), 0);
  EXPECT_EQ(para_back->caller_loc->part_count(), 0) << "only explicit locations are stored";

  auto* stat_back = static_cast<tstaticvarsym*>(find("Glob"));
  ASSERT_TRUE(stat_back->is_a(tstaticvarsym::static_class()));
  EXPECT_EQ(stat_back->assembler_name().str(), "glob_asm");
  EXPECT_EQ(stat_back->section_name, ".mydata");
  // Pointer equality with the loaded symbols: the references were resolved within the new table.
  // The same holds for the static field and for the access list of "Over".
  EXPECT_EQ(stat_back->default_const, local_back);
  EXPECT_EQ(stat_back->static_field, field_back);

  auto* addr_back = static_cast<tabsolutevarsym*>(find("AtAddr"));
  EXPECT_EQ(addr_back->abs_kind, toaddr);
  EXPECT_EQ(addr_back->address, build_pointer_size == 8 ? 0x123456789AULL : 0x89ABCDEFULL);
  auto* asm_back = static_cast<tabsolutevarsym*>(find("AtAsm"));
  EXPECT_EQ(asm_back->assembler_name().str(), "some_symbol");
  auto* over_back = static_cast<tabsolutevarsym*>(find("Over"));
  EXPECT_EQ(over_back->abs_kind, tovar);
  ASSERT_NE(over_back->ref, nullptr);
  ASSERT_NE(over_back->ref->first, nullptr);
  EXPECT_EQ(over_back->ref->first->kind, sl_load);
  EXPECT_EQ(over_back->ref->first->sym, stat_back);
}

TEST_F(Varsyms, BodyAnalysisLeavesTheChecksumAlone) {
  new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  torddef* byte = byte_def();
  table->add_definition(byte);
  tparavarsym* para = tparavarsymclass->construct("P", 1, vs_value, byte, tvaroptions());
  table->insert_symbol(para, false);
  table->register_all();
  table->build_reference_records();
  // The same table is written repeatedly, so the comparison also relies on two writes of unchanged
  // interface data giving the same checksum.
  auto crc_of_write = [&] { return checksum_of_written(table); };
  const std::uint32_t first = crc_of_write();
  // These five fields record what compiling a routine body finds out about the parameter. They are
  // stored in the entry but must stay out of the checksum, so that a changed body does not look
  // like a changed interface.
  para->var_regable = vr_addr;
  para->addr_taken = true;
  para->different_scope = true;
  para->var_state = vs_readwritten;
  para->ref_count = 7;
  EXPECT_EQ(crc_of_write(), first);
  // The counterpart: without it, a checksum that ignored the whole parameter would pass as well.
  // The five fields keep their changed values, so the passing kind alone makes the difference.
  para->var_spez = vs_var;
  EXPECT_NE(crc_of_write(), first) << "the passing kind is interface data";
  TSymtable::release(table);
}

TEST_F(Varsyms, TheParameterUseByte) {
  // ref_count as written and read back: positive counts become 1, others
  // keep their low byte.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{3, 1}, {1, 1}, {0, 0}, {-2, 0xFE}};
  // Each count makes a full round trip through a file with a module of its own. For -2 the low
  // byte of 0xFFFFFFFE is 0xFE, and it is read back without a sign, giving 254.
  for (const auto& [count, stored] : cases) {
    ttestmodule* writer = new_module("MAIN", 1);
    auto* table = create<tglobalsymtable>("Main", 1);
    tparavarsym* para = tparavarsymclass->construct("P", 1, vs_value, nullptr, tvaroptions());
    para->ref_count = count;
    table->insert_symbol(para, false);
    table->register_all();
    table->build_reference_records();
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
    TSymtable::release(table);
    // The parameter has no type and is the only thing registered, so one symbol slot is all there
    // is to clear before loading.
    writer->symbols->set_item_at(0, nullptr);
    auto* loaded = create<tglobalsymtable>("Main", 1);
    TSymtable::release(writer->interface_symtable);
    writer->interface_symtable = loaded;
    loaded->load_from_unit_file(*f);
    EXPECT_EQ(static_cast<tsym*>(loaded->find_plain("P"))->ref_count, stored) << count;
  }
}

// ---------------------------------------------------------------------------
// Register kinds.

TEST_F(Varsyms, RegisterKindsFollowTypeKindAndTable) {
  auto* types = create<tstaticsymtable>("Types", 0);
  torddef* byte = byte_def();
  auto* real = create<tfloatdef>(s64real, false);
  // Bounds 0 to -1 alone describe an empty array; the option included next is what makes it a
  // dynamic one.
  auto* dynamic = create<tarraydef>(0, -1, byte);
  dynamic->array_options.include(ado_IsDynamicArray);
  dynamic->assign_element_def(byte);
  for (tdef* d : std::vector<tdef*>{byte, real, dynamic}) types->add_definition(d);
  // The x87 stack of i386 (the default floating-point unit there) keeps no
  // register variables.
  const tvarregable float_kind = build_cpu == tbuild_cpu::aarch64 ? vr_mmreg
                                 : build_cpu == tbuild_cpu::i386  ? vr_none
                                                                  : vr_fpureg;

  struct testcase {
    const char* what;
    tsymtyp kind;
    tvarspez spez;
    tdef* type;
    tvarregable expected;
  };
  // A dynamic array gets an integer register only as a const parameter. The value parameter fails
  // on the passing kind and the const local on the symbol kind, so both conditions are covered
  // separately.
  const testcase cases[] = {
      {"ordinal local", localvarsym, vs_value, byte, vr_intreg},
      {"float local", localvarsym, vs_value, real, float_kind},
      {"dynamic array const parameter", paravarsym, vs_const, dynamic, vr_intreg},
      {"dynamic array value parameter", paravarsym, vs_value, dynamic, vr_none},
      {"dynamic array local", localvarsym, vs_const, dynamic, vr_none},
  };
  for (const testcase& c : cases) {
    // The register kind is already worked out by the constructor from the symbol kind, passing
    // kind and type. The variable joins no table, so the test frees it.
    auto* v = create<tabstractvarsym>(c.kind, "V", c.spez, c.type, tvaroptions());
    EXPECT_EQ(v->var_regable, c.expected) << c.what;
    free_object(v);
  }

  // Unit-level variables: an implementation-part one only without
  // position-independent code, an interface one never.
  auto* implementation = create<tstaticsymtable>("Impl", 0);
  auto* interface = create<tglobalsymtable>("Intf", 0);
  for (bool pic : {false, true}) {
    if (pic)
      current_settings.module_switches.include(cs_create_pic);
    else
      current_settings.module_switches.exclude(cs_create_pic);
    for (TSymtable* t : std::vector<TSymtable*>{implementation, interface}) {
      // Both rounds put a variable into the same two tables, hence the different names. The type
      // is left out at first because the result depends on the owning table, which is known only
      // after the insertion; assign_type then works out the register kind again.
      auto* v = tstaticvarsymclass->construct(pic ? "P" : "N", vs_value, nullptr, tvaroptions());
      t->insert_symbol(v, false);
      v->assign_type(byte);
      const bool expect_register = t == implementation && !pic;
      EXPECT_EQ(v->var_regable, expect_register ? vr_intreg : vr_none) << pic << " " << (t == implementation);
    }
  }
  // The tables with the variables go before the one holding the byte type, so no variable outlives
  // its type.
  TSymtable::release(implementation);
  TSymtable::release(interface);
  TSymtable::release(types);
}

TEST_F(Varsyms, RegisterPermission) {
  auto* types = create<tstaticsymtable>("Types", 0);
  torddef* byte = byte_def();
  types->add_definition(byte);
  tlocalvarsym* v = tlocalvarsymclass->construct("V", vs_value, byte, tvaroptions());
  // The optimizer switch overrules everything else: the answer is no even though the variable
  // qualifies for an integer register and the more generous argument is passed.
  current_settings.optimizer_switches.exclude(cs_opt_regvar);
  EXPECT_FALSE(v->may_use_register(true)) << "register variables switched off";
  current_settings.optimizer_switches.include(cs_opt_regvar);
  EXPECT_TRUE(v->may_use_register(false));
  // The argument matters for vr_addr only: true accepts such a variable and false refuses it. With
  // vr_none even true is refused, while an integer register kind is accepted with false.
  v->var_regable = vr_addr;
  EXPECT_FALSE(v->may_use_register(false));
  EXPECT_TRUE(v->may_use_register(true));
  v->var_regable = vr_none;
  EXPECT_FALSE(v->may_use_register(true));
  free_object(v);
  TSymtable::release(types);
}

// ---------------------------------------------------------------------------
// Sizes and names.

TEST_F(Varsyms, SizesOfValuesAndPackedOrdinals) {
  auto* types = create<tstaticsymtable>("Types", 0);
  torddef* byte = byte_def();
  // Bounds 1 to 0 give 0 - 1 + 1 = 0 elements, so the size must be 0 and not negative or one
  // element.
  auto* empty = create<tarraydef>(1, 0, byte);
  empty->assign_element_def(byte);
  auto* real = create<tfloatdef>(s64real, false);
  for (tdef* d : std::vector<tdef*>{byte, empty, real}) types->add_definition(d);
  // A variable without a type is legal for a while, since the type can be assigned later. Its size
  // is then 0.
  auto* v = create<tabstractvarsym>(localvarsym, "V", vs_value, nullptr, tvaroptions());
  EXPECT_EQ(v->value_byte_size(), 0);
  v->assign_type(empty);
  EXPECT_EQ(v->value_byte_size(), 0);
  v->assign_type(byte);
  EXPECT_EQ(v->value_byte_size(), 1);
  EXPECT_EQ(v->packed_bit_size(), 8);
  v->assign_type(real);
  // Only ordinals have a packed size: the byte above needs 8 bits for 0 to 255, and a float raises
  // this internal error.
  EXPECT_EQ(internal_error_of([&] { v->packed_bit_size(); }), 2006082010);
  free_object(v);
  TSymtable::release(types);
}

TEST_F(Varsyms, StaticAssemblerNamesAreBuiltOnce) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* table = static_cast<tglobalsymtable*>(m->interface_symtable);
  tstaticvarsym* typed = tstaticvarsymclass->construct("Typed", vs_value, nullptr, tvaroptions{vo_is_typed_const});
  tstaticvarsym* plain = tstaticvarsymclass->construct("Plain", vs_value, nullptr, tvaroptions());
  table->insert_symbol(typed, false);
  table->insert_symbol(plain, false);
  // Asking for the name builds and stores it. The texts are copied so that the later checks can
  // compare against the first result.
  const std::string typed_name = typed->assembler_name().str();
  const std::string plain_name = plain->assembler_name().str();
  // The prefix depends on the option: "TC" for typed constants and "U" for other variables. The
  // last part is the upper-case lookup name.
  EXPECT_EQ(typed_name, compose_assembler_name("TC", table, "TYPED").str());
  EXPECT_EQ(plain_name, compose_assembler_name("U", table, "PLAIN").str());
  plain->var_options.include(vo_is_typed_const);
  EXPECT_EQ(plain->assembler_name().str(), plain_name) << "kept once built";
  // Setting a base name discards the stored result. The next request composes a new one with the
  // option as it stands now, hence "TC", and takes "Other" with its case unchanged.
  plain->set_mangled_base_name("Other");
  EXPECT_EQ(plain->assembler_name().str(), compose_assembler_name("TC", table, "Other").str());
  EXPECT_TRUE(plain->var_options.contains(vo_has_mangledname));

  tstaticvarsym* storage = tstaticvarsym::construct_from_variable("X", plain);
  // A leading dollar marks a name whose case is kept: the source name "$_static_X" is filed as
  // "_static_X", without the dollar and not in upper case.
  EXPECT_EQ(storage->source_name().str(), "$_static_X");
  EXPECT_EQ(storage->lookup_name().str(), "_static_X");
  EXPECT_EQ(storage->static_field, plain);
  free_object(storage);
  tstaticvarsym* imported = tstaticvarsym::construct_dll_variable("D", vs_value, nullptr);
  EXPECT_TRUE(imported->var_options.contains(vo_is_dll_var));
  free_object(imported);
}

TEST_F(Varsyms, AbsoluteAndFieldAssemblerNames) {
  tabsolutevarsym* at = tabsolutevarsymclass->construct("A", nullptr);
  // A new absolute variable has neither an address nor a symbol to be named by, so asking for its
  // name is an internal error until the kind is set.
  EXPECT_EQ(internal_error_of([&] { at->assembler_name(); }), 200411062);
  at->abs_kind = toaddr;
  at->address = 4096;
  // The address is written in decimal after the dollar, so 4096 gives "$4096" and not "$1000".
  EXPECT_EQ(at->assembler_name().str(), "$4096");
  free_object(at);
  tfieldvarsym* field = tfieldvarsymclass->construct("F", vs_value, nullptr, tvaroptions());
  EXPECT_EQ(field->field_offset, -1);
  EXPECT_EQ(internal_error_of([&] { field->assembler_name(); }), 200204171);
  EXPECT_EQ(internal_error_of([&] { field->unsupported_hook(); }), 2014033001);
  free_object(field);
}

TEST_F(Varsyms, ParametersStartInitialisedUnlessResults) {
  struct testcase {
    tvarspez spez;
    tvaroptions options;
    tvarstate expected;
  };
  // Parameters whose value comes from the caller start as initialised. An out parameter and a
  // function result have no value on entry and start as merely declared, although the result here
  // is passed as vs_var.
  const testcase cases[] = {
      {vs_value, {}, vs_initialised}, {vs_const, {}, vs_initialised},    {vs_var, {}, vs_initialised},
      {vs_constref, {}, vs_initialised}, {vs_out, {}, vs_declared}, {vs_var, {vo_is_funcret}, vs_declared},
  };
  for (const testcase& c : cases) {
    tparavarsym* p = tparavarsymclass->construct("P", 0, c.spez, nullptr, c.options);
    EXPECT_EQ(p->var_state, c.expected) << static_cast<int>(c.spez);
    free_object(p);
  }
}

}  // namespace

namespace {

TEST_F(Varsyms, CalleeCopiesOfValueParameters) {
  auto* types = create<tstaticsymtable>("Types", 0);
  torddef* byte = byte_def();
  // Open arrays are indexed by the signed pointer-width integer itself.
  auto* index = create<torddef>(build_pointer_size == 8 ? s64bit : s32bit, constexprint_from_int64(-1),
                                constexprint_from_int64(1), false);
  types->add_definition(index);
  // This has to be set before construct_open runs, because the open array takes its index type
  // from here.
  ptr_sint_type = index;
  tarraydef* open = tarraydef::construct_open();
  open->assign_element_def(byte);
  auto* managed = create<tstringdef>(stringdef, false);
  managed->string_kind = st_ansistring;
  for (tdef* d : std::vector<tdef*>{byte, open, managed}) types->add_definition(d);
  // Makes cdecl the only C-like convention, so the cases can tell C-like routines from others by
  // their convention alone.
  c_like_conventions = tproccalloptions{pocall_cdecl};

  struct testcase {
    const char* what;
    tproccalloption convention;
    tvarspez spez;
    tdef* type;
    bool copies;
  };
  // A managed value is copied even under cdecl. An open array passed by value is copied only
  // outside the C-like conventions, and const and var parameters are not copied in these cases.
  const testcase cases[] = {
      {"managed value", pocall_cdecl, vs_value, managed, true},
      {"managed const", pocall_register, vs_const, managed, false},
      {"open array value", pocall_register, vs_value, open, true},
      {"open array value in C", pocall_cdecl, vs_value, open, false},
      {"open array var", pocall_register, vs_var, open, false},
      {"ordinal value", pocall_register, vs_value, byte, false},
  };
  // The parameter reaches the convention through its table and the routine owning that table, so
  // both must exist before the question is asked. The routine stays in the type table until the
  // end, while the parameter table goes after each case.
  for (const testcase& c : cases) {
    auto* routine = create<tprocdef>(1, true);
    types->add_definition(routine);
    routine->calling_convention = c.convention;
    auto* params = create<tparasymtable>(routine, 1);
    tparavarsym* p = tparavarsymclass->construct("P", 1, c.spez, c.type, tvaroptions());
    params->insert_symbol(p, false);
    EXPECT_EQ(p->needs_callee_copy(), c.copies) << c.what;
    TSymtable::release(params);
  }
  // Same type and passing kind as the open array that is copied above; the missing owner alone
  // turns the answer to no.
  tparavarsym* loose = tparavarsymclass->construct("P", 1, vs_value, open, tvaroptions());
  EXPECT_FALSE(loose->needs_callee_copy()) << "a parameter of no routine";
  free_object(loose);
  TSymtable::release(types);
}

}  // namespace

namespace {

TEST_F(Varsyms, ClassLevelFieldsAreNamedByTheirStorage) {
  lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
  ttestmodule* m = new_module("MAIN", 1);
  m->unit_map.resize(2);  // the uses of the module's own interface are counted
  auto* members = create<trecordsymtable>("TRec", 0, 0, 8);
  tfieldvarsym* field = tfieldvarsymclass->construct("Count", vs_value, nullptr, tvaroptions());
  field->options.include(sp_static);
  members->insert_symbol(field, false);
  EXPECT_EQ(internal_error_of([&] { field->assembler_name(); }), 2007012501) << "no storage yet";

  // The storage is found in the module when no table on the stack has it.
  tstaticvarsym* storage = tstaticvarsymclass->construct("$trec_COUNT", vs_value, nullptr, tvaroptions());
  // The storage is found by a name joining the record name in lower case and the lookup name of
  // the field: "TRec" and "Count" give "$trec_COUNT". Its assembler name is deliberately unlike
  // either, so the field can only have taken it from the storage.
  storage->assign_assembler_name("storage_of_count");
  m->interface_symtable->insert_symbol(storage, false);
  // A result of 0 means that no internal error was raised, and the name itself is compared inside
  // the same call.
  EXPECT_EQ(internal_error_of([&] { EXPECT_EQ(field->assembler_name().str(), "storage_of_count"); }), 0);
  EXPECT_TRUE(internal_errors.empty());
  TSymtable::release(members);
  lookup_scanner_state = nullptr;
}

}  // namespace

namespace {

TEST_F(Varsyms, AnExplicitLocationOfSeveralPartsCannotBeStored) {
  new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  tparavarsym* para = tparavarsymclass->construct("P", 1, vs_value, nullptr, tvaroptions{vo_has_explicit_paraloc});
  // Two register parts are more than an explicit location can have in the stored form.
  para->caller_loc->append_part()->loc = LOC_REGISTER;
  para->caller_loc->append_part()->loc = LOC_REGISTER;
  table->insert_symbol(para, false);
  table->register_all();
  table->build_reference_records();
  auto* stream = create<TCMemoryStream>();
  auto* out = create<Tcompilerqxufile>("mem.qxu");
  ASSERT_TRUE(out->start_writing_on_stream(stream));
  // The symbol is written directly to a file in memory, not through its table, so the internal
  // error can only come from the parameter.
  EXPECT_EQ(internal_error_of([&] { para->write_to_unit_file(*out); }), 200408162);
  // The file object writes on the stream, so it is freed before the stream.
  free_object(out);
  free_object(stream);
  TSymtable::release(table);
}

}  // namespace

namespace {

TEST_F(Varsyms, GlobalSymbolsOfStaticVariables) {
  new_module("MAIN", 1);
  auto* interface = create<tglobalsymtable>("Intf", 1);
  auto* implementation = create<tstaticsymtable>("Impl", 1);
  tstaticvarsym* exported = tstaticvarsymclass->construct("E", vs_value, nullptr, tvaroptions());
  tstaticvarsym* hidden = tstaticvarsymclass->construct("H", vs_value, nullptr, tvaroptions());
  tstaticvarsym* marked = tstaticvarsymclass->construct("P", vs_value, nullptr, tvaroptions{vo_is_public});
  interface->insert_symbol(exported, false);
  implementation->insert_symbol(hidden, false);
  implementation->insert_symbol(marked, false);
  // An interface variable needs a global symbol because other units refer to it; an implementation
  // variable needs one only when it is marked public.
  EXPECT_TRUE(exported->needs_global_symbol());
  EXPECT_FALSE(hidden->needs_global_symbol());
  EXPECT_TRUE(marked->needs_global_symbol());

  // Smart linking by libraries, unless sections do it.
  current_settings.module_switches.include(cs_create_smart);
  target_system.flags.include(tf_smartlink_library);
  EXPECT_TRUE(hidden->needs_global_symbol());
  // The library flag is still set at this point, so this also shows that linking by sections takes
  // precedence when both are present.
  target_system.flags.include(tf_smartlink_sections);
  EXPECT_FALSE(hidden->needs_global_symbol());
  TSymtable::release(interface);
  TSymtable::release(implementation);
}

}  // namespace
