// Tests of the stored symbols: every symbol kind written to a compiled-unit
// table and read back field by field, the common head and its checksums,
// symbol hints, routine symbols (names, overload references, forward
// bodies, procedure-variable matches), properties and their parameter
// tables, constants of every kind, type names and intrinsic routines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "symtable_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {


// Shared ground for the tests: it resets the symbol state, saves the settings and frees
// definitions that no table owns. round_trip is the main tool. It writes a table, releases it and
// loads the same entries into a new table, so whatever a test then reads comes from the file and
// not from the original objects.
class Symsyms : public SymtableFixture {
 protected:
  // The settings are saved after the base class has set them up, so a test may change switches in
  // current_settings freely and TearDown writes the saved state back.
  void SetUp() override {
    SymtableFixture::SetUp();
    reset_symsym_state();
    saved_settings_ = current_settings;
  }
  // Tests often release their tables before this runs, so the owner pointers of the loose routines
  // may dangle; each is cleared before its definition is freed. char_type and widechar_type point
  // at definitions that belong to a test's table, so they are cleared too and the next test does
  // not find the old ones.
  void TearDown() override {
    for (tdef* d : loose_defs_) {
      d->owner = nullptr;
      free_object(d);
    }
    char_type = nullptr;
    widechar_type = nullptr;
    current_settings = saved_settings_;
    reset_symsym_state();
    SymtableFixture::TearDown();
  }

  // The caller decides who frees the result: add it to a table, push it onto loose_defs_, or free
  // it in the test itself. Doing two of these would free it twice.
  static torddef* ordinal(tordtype kind, std::int64_t low, std::int64_t high) {
    return create<torddef>(kind, constexprint_from_int64(low), constexprint_from_int64(high), false);
  }

  // A routine definition that no table frees; owned by the fixture.
  tprocdef* routine(TSymtable* owner) {
    // The owner is set by hand and the routine is not added to the table's definitions. It
    // therefore counts as the table's own routine when overloads are sorted by owner, yet
    // releasing the table leaves it alive for loose_defs_ to free.
    auto* def = create<tprocdef>(0, false);
    def->owner = owner;
    loose_defs_.push_back(def);
    return def;
  }

  // Writes the table, then loads it into a fresh global table of the same
  // module, which becomes the module's interface table, and resolves it.
  // The definitions and symbols the table registered are taken out of the
  // module's lists first, so that only the loaded ones are found there.
  tglobalsymtable* round_trip(ttestmodule* module, tglobalsymtable* table) {
    // Registering and building the references both come before the write. A routine symbol written
    // without its references raises internal error 2013121801, as
    // OnlyOverloadsOfTheOwnTableAreStored shows.
    table->register_all();
    table->build_reference_records();
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
    // Every symbol slot of the module is emptied, but below only the slots of definitions listed
    // in the table. A routine made by routine() is not in that list, so it stays in the module,
    // and the loaded overload list leads back to the very same object. That is why tests can
    // compare it with the original pointer.
    for (std::int32_t i = 0; i < module->symbols->item_count(); ++i) module->symbols->set_item_at(i, nullptr);
    for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
      auto* def = static_cast<tdef*>(table->definitions->item_at(i));
      // A negative index means that the definition has no slot in the module's list, so there is
      // nothing to empty.
      if (def->index >= 0) module->definitions->set_item_at(def->index, nullptr);
    }
    // If the module already holds this table as its interface table, the pointer is dropped first;
    // otherwise the release of module->interface_symtable further down would release the same
    // table a second time.
    if (module->interface_symtable == table) module->interface_symtable = nullptr;
    // The old table has to go before the load. An intrinsic symbol keeps its number until it is
    // freed, and reading a second one with the same number raises internal error 2016060304.
    TSymtable::release(table);
    auto* loaded = create<tglobalsymtable>("Main", module->id);
    TSymtable::release(module->interface_symtable);
    // The module holds the loaded table from here on, so tests use the returned pointer without
    // releasing it.
    module->interface_symtable = loaded;
    loaded->load_from_unit_file(*f);
    loaded->resolve_reference_records(false);
    return loaded;
  }

  // The name must be given as the table stores it: "TByte" is found as "TBYTE", while a source
  // name with a leading dollar such as "$index" is found as "index", without the dollar and in its
  // own case. A missing symbol or one of the wrong class is recorded as a failure under its name,
  // and the test runs on.
  template <typename T>
  static T* symbol_named(TSymtable* table, const char* name) {
    TSymEntry* sym = table->find_plain(name);
    EXPECT_NE(sym, nullptr) << name;
    EXPECT_TRUE(sym == nullptr || sym->is_a(T::static_class())) << name;
    return static_cast<T*>(sym);
  }

  // The internal error that writing the symbol raises, 0 when none.
  static std::int32_t internal_error_when_writing(tstoredsym* sym) {
    // Only the error code matters here, so the stream is thrown away and nothing is read back. The
    // unit file is freed before the stream it writes to.
    auto* stream = create<TCMemoryStream>();
    auto* out = create<Tcompilerqxufile>("err.qxu");
    EXPECT_TRUE(out->start_writing_on_stream(stream));
    const std::int32_t code = internal_error_of([&] { sym->write_to_unit_file(*out); });
    free_object(out);
    free_object(stream);
    return code;
  }

  // Makes a block that a string constant can take over and free, which a literal could not be. The
  // terminator is copied too: "abc" gives a block of 4 bytes, while the length passed to the
  // constant is 3.
  static char* heap_text(const char* text) {
    const std::size_t n = std::strlen(text);
    auto* block = new char[n + 1];
    std::memcpy(block, text, n + 1);
    return block;
  }

  // Definitions that TearDown frees: each routine made by routine(), and the ordinals a test
  // pushes here because no table holds them.
  std::vector<tdef*> loose_defs_;

 private:
  tsettings saved_settings_;
};

// ---------------------------------------------------------------------------
// Entries of every kind.

TEST_F(Symsyms, EverySymbolKindComesBackFromItsEntry) {
  ttestmodule* module = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  // The order of adding matters: byte becomes entry 0 and word entry 1 of the table's definitions,
  // and the loaded counterparts are fetched below by these positions.
  torddef* byte = ordinal(u8bit, 0, 255);
  torddef* word = ordinal(u16bit, 0, 65535);
  table->add_definition(byte);
  table->add_definition(word);

  tfileposinfo pos;
  pos.line = 70000;
  pos.column = 300;
  pos.file_index = 2;
  ttypesym* type = ttypesymclass->construct("TByte", byte);
  type->pretty_name = "Byte (pretty)";
  type->file_pos = pos;
  type->visibility = vis_private;
  type->options.include(sp_hint_platform);
  // The option has to accompany the message, because it is what announces the message in the
  // entry.
  type->options.include(sp_has_deprecated_msg);
  type->deprecation_message = pshortstring(shortstring("use Word"));
  table->insert_symbol(type, false);
  // A negative value, so that a loss of the sign in the file would be noticed.
  table->insert_symbol(tenumsymclass->construct("Green", word, -7), false);
  table->insert_symbol(tunitsymclass->construct("SysUtils", nullptr), false);
  table->insert_symbol(tsyssymclass->construct("SizeOf", 45), false);
  tlabelsym* label = tlabelsymclass->construct("L1");
  label->defined = true;
  label->nonlocal = true;
  // The label goes into an implementation table of its own, since a label in an interface table is
  // not written at all; LabelsOfAnInterfaceAndProgramParametersAreNeverWritten covers that side.
  auto* local_table = create<tstaticsymtable>("Impl", 1);
  local_table->insert_symbol(label, false);

  tpropertysym* prop = tpropertysymclass->construct("Count");
  prop->property_options.include(ppo_stored);
  prop->prop_def = word;
  prop->index_def = byte;
  prop->index_value = 3;
  prop->default_value = -1;
  // The two lists cover both kinds of reference: the read entry points to a symbol and the write
  // entry to a definition with an index value. Each has to be resolved to the loaded object after
  // reading.
  prop->access[palt_read]->append_entry(sl_load, type);
  prop->access[palt_write]->append_typed_entry(sl_vec, constexprint_from_int64(5), byte);
  table->insert_symbol(prop, false);

  tprocdef* here = routine(table);
  tprocsym* proc = tprocsymclass->construct("Run");
  // One overload owned by the table itself, so it is among those that are stored.
  proc->overloads->append(here);
  table->insert_symbol(proc, false);

  tglobalsymtable* loaded = round_trip(module, table);
  ASSERT_TRUE(internal_errors.empty());
  // Taken from the loaded table: the original byte and word were freed together with the old one,
  // so the checks below must compare with these pointers.
  auto* byte_back = static_cast<tdef*>(loaded->definitions->item_at(0));
  auto* word_back = static_cast<tdef*>(loaded->definitions->item_at(1));

  auto* type_back = symbol_named<ttypesym>(loaded, "TBYTE");
  EXPECT_EQ(type_back->type_def, byte_back);
  EXPECT_EQ(type_back->pretty_name, "Byte (pretty)");
  EXPECT_EQ(type_back->display_name().str(), "Byte (pretty)");
  EXPECT_EQ(type_back->source_name().str(), "TByte");
  EXPECT_EQ(type_back->file_pos.line, 70000);
  EXPECT_EQ(type_back->file_pos.column, 300);
  EXPECT_EQ(type_back->file_pos.file_index, 2);
  EXPECT_EQ(type_back->visibility, vis_private);
  EXPECT_TRUE(type_back->options.contains(sp_hint_platform));
  ASSERT_FALSE(type_back->deprecation_message.is_nil());
  EXPECT_EQ(type_back->deprecation_message.value().str(), "use Word");

  auto* green = symbol_named<tenumsym>(loaded, "GREEN");
  EXPECT_EQ(green->enum_def, word_back);
  EXPECT_EQ(green->value, -7);

  auto* unit = symbol_named<tunitsym>(loaded, "SYSUTILS");
  EXPECT_EQ(unit->module, nullptr);

  auto* sizeof_back = symbol_named<tsyssym>(loaded, "SIZEOF");
  EXPECT_EQ(sizeof_back->number, 45);
  // The number now leads to the loaded symbol; the one constructed above left the registry when
  // its table was released.
  EXPECT_EQ(tsyssym::find_by_number(45), sizeof_back);

  auto* prop_back = symbol_named<tpropertysym>(loaded, "COUNT");
  EXPECT_TRUE(prop_back->property_options.contains(ppo_stored));
  EXPECT_FALSE(prop_back->property_options.contains(ppo_hasparameters));
  EXPECT_EQ(prop_back->prop_def, word_back);
  EXPECT_EQ(prop_back->index_def, byte_back);
  EXPECT_EQ(prop_back->index_value, 3);
  EXPECT_EQ(prop_back->default_value, -1);
  // An access kind without entries is an empty list and not a null pointer, so callers can ask
  // is_empty() without a check first.
  EXPECT_TRUE(prop_back->access[palt_none]->is_empty());
  EXPECT_TRUE(prop_back->access[palt_stored]->is_empty());
  ASSERT_FALSE(prop_back->access[palt_read]->is_empty());
  EXPECT_EQ(prop_back->access[palt_read]->first->sym, type_back);
  ASSERT_FALSE(prop_back->access[palt_write]->is_empty());
  EXPECT_EQ(prop_back->access[palt_write]->first->kind, sl_vec);
  EXPECT_EQ(prop_back->access[palt_write]->first->def, byte_back);
  // Without ppo_hasparameters the property has no parameter table at all.
  EXPECT_EQ(prop_back->param_table, nullptr);

  auto* proc_back = symbol_named<tprocsym>(loaded, "RUN");
  ASSERT_EQ(proc_back->overloads->item_count(), 1);
  // The original pointer is right here: the routine never belonged to the table's definition list,
  // so round_trip kept it in the module.
  EXPECT_EQ(proc_back->overloads->item_at(0), here);

  // A label of an implementation table travels too, and counts as used.
  local_table->register_all();
  local_table->build_reference_records();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { local_table->write_to_unit_file(out); });
  // The same step as in round_trip, by hand for a single symbol. The slot is emptied while label
  // is still valid, because the release on the next line frees it.
  module->symbols->set_item_at(label->index, nullptr);
  TSymtable::release(local_table);
  auto* impl_back = create<tstaticsymtable>("Impl", 1);
  impl_back->load_from_unit_file(*f);
  auto* label_back = symbol_named<tlabelsym>(impl_back, "L1");
  // defined and nonlocal were set to true before writing and come back false: they are not carried
  // over to the reader, whereas used is switched on by loading.
  EXPECT_TRUE(label_back->used);
  EXPECT_FALSE(label_back->defined);
  EXPECT_FALSE(label_back->nonlocal);
  EXPECT_EQ(label_back->code, nullptr);
  TSymtable::release(impl_back);
}

// The same symbol is written several times with growing options. The full checksum must follow
// each change, and the interface checksum must stay put, so hints and messages do not alter what
// the unit's interface counts as.
TEST_F(Symsyms, DeprecationMessageAndOptionsStayOutOfTheInterfaceChecksum) {
  new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  table->insert_symbol(tunitsymclass->construct("Old", nullptr), false);
  auto* sym = static_cast<tunitsym*>(table->find_plain("OLD"));
  table->register_all();
  table->build_reference_records();
  struct tsums {
    std::uint32_t crc, interface_crc;
    std::int32_t size;
  };
  // Writes the symbol once and collects what that write produced. The checksums are taken inside
  // the callback, where the file being written is at hand; the size comes from the entry as read
  // back.
  auto sums = [&] {
    tsums s{};
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
      sym->write_to_unit_file(out);
      s.crc = out.crc;
      s.interface_crc = out.interface_crc;
    });
    EXPECT_EQ(f->next_entry(), ibunitsym);
    s.size = f->entry_size();
    return s;
  };
  const tsums plain = sums();
  sym->options.include(sp_hint_deprecated);
  const tsums hinted = sums();
  EXPECT_NE(hinted.crc, plain.crc);
  EXPECT_EQ(hinted.interface_crc, plain.interface_crc);
  // The message is written whenever the option announces it, even empty.
  sym->options.include(sp_has_deprecated_msg);
  sym->deprecation_message = pshortstring(shortstring(""));
  const tsums empty_message = sums();
  // The one extra byte is the length of the empty text. The options add nothing to the size, since
  // they take the same room whether set or not.
  EXPECT_EQ(empty_message.size, plain.size + 1);
  sym->deprecation_message = pshortstring(shortstring("gone"));
  const tsums message = sums();
  // One length byte plus the four characters of "gone" make 5.
  EXPECT_EQ(message.size, plain.size + 5);
  EXPECT_NE(message.crc, empty_message.crc);
  EXPECT_EQ(message.interface_crc, plain.interface_crc);
  TSymtable::release(table);
}

// ---------------------------------------------------------------------------
// Hints.

TEST_F(Symsyms, HintsComeInTheirOrderWithTheMessageWhenThereIsOne) {
  // The symbol stays outside any table, so the test frees it at the end.
  tunitsym* sym = tunitsymclass->construct("Thing", nullptr);
  struct tcase {
    std::vector<tsymoption> options;
    const char* message;  // nil: no message
    std::vector<std::int32_t> expected;
  };
  // The order is that of emit_symbol_hints and not of the options: the first case names deprecated
  // last, yet its number 5043 comes first. With a message at hand 5066 replaces 5043; in the third
  // case the option announces a message but none is given, so the plain 5043 is used.
  const std::vector<tcase> cases = {
      {{sp_hint_platform, sp_hint_experimental, sp_hint_deprecated}, nullptr, {5043, 5063, 5044}},
      {{sp_hint_deprecated, sp_has_deprecated_msg}, "use Other", {5066}},
      {{sp_hint_deprecated, sp_has_deprecated_msg}, nullptr, {5043}},
      {{sp_hint_library, sp_hint_unimplemented}, nullptr, {5065, 5055}},
      {{}, nullptr, {}},
  };
  for (const tcase& c : cases) {
    tsymoptions options;
    for (tsymoption o : c.options) options.include(o);
    pshortstring message;
    if (c.message != nullptr) message = pshortstring(shortstring(c.message));
    // Messages pile up in shown_messages, so each case starts from an empty list.
    shown_messages.clear();
    emit_symbol_hints(sym, options, message);
    EXPECT_EQ(message_numbers(), c.expected);
  }
  shown_messages.clear();
  tsymoptions deprecated;
  deprecated.include(sp_hint_deprecated);
  deprecated.include(sp_has_deprecated_msg);
  emit_symbol_hints(sym, deprecated, pshortstring(shortstring("use Other")));
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].text, "Symbol \"Thing\" is deprecated: \"use Other\"");
  // A hint needs a symbol to name, so a null one is an internal error even when no option is set.
  EXPECT_EQ(internal_error_of([] { emit_symbol_hints(nullptr, tsymoptions(), pshortstring()); }), 200602051);
  free_object(sym);
}

// ---------------------------------------------------------------------------
// Labels, program parameters.

TEST_F(Symsyms, LabelsOfAnInterfaceAndProgramParametersAreNeverWritten) {
  new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  tlabelsym* label = tlabelsymclass->construct("L");
  table->insert_symbol(label, false);
  // The label is registered in the module like any other symbol, so the missing entry is not due
  // to a missing registration.
  label->register_in_module();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { label->write_to_unit_file(out); });
  EXPECT_NE(f->next_entry(), iblabelsym) << "nothing written";
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{5016});
  tprogramparasym* para = tprogramparasymclass->construct("Input", 1);
  // A program parameter, unlike the label, is not skipped quietly: trying to write it raises an
  // internal error. It was put in no table, so it is freed here.
  EXPECT_EQ(internal_error_when_writing(para), 2015050101);
  free_object(para);
  TSymtable::release(table);
}

// ---------------------------------------------------------------------------
// Routine symbols.

TEST_F(Symsyms, RoutineNamesStartInLowerCaseWhereTheTargetAsks) {
  // The leading run of capitals is lowered, except that its last letter stays when a small letter
  // follows, since it starts the next word. In "URLEncode" the run is URLE, and E stays before n:
  // "urlEncode". In "ABC" nothing follows, so all three are lowered. The first letter is lowered
  // in any case, as "Ab" shows, and a digit ends the run: "A1B" gives "a1B".
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"URLEncode", "urlEncode"}, {"Foo", "foo"},   {"ABC", "abc"}, {"A", "a"},
      {"x", "x"},                 {"ABc", "aBc"},   {"A1B", "a1B"}, {"Ab", "ab"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(lower_routine_name_start(name).str(), expected) << name;

  current_settings.target_switches.include(ts_lowercase_proc_start);
  // The symbol is both constructed and asked for its name while the switch is on; only then is the
  // switch taken back for the second symbol.
  tprocsym* lowered = tprocsymclass->construct("URLEncode");
  EXPECT_EQ(lowered->source_name().str(), "urlEncode");
  current_settings.target_switches.exclude(ts_lowercase_proc_start);
  tprocsym* kept = tprocsymclass->construct("URLEncode");
  EXPECT_EQ(kept->source_name().str(), "URLEncode");
  free_object(lowered);
  free_object(kept);
}

TEST_F(Symsyms, OnlyOverloadsOfTheOwnTableAreStored) {
  ttestmodule* module = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  auto* other = create<tstaticsymtable>("Other", 1);
  tprocdef* own = routine(table);
  tprocdef* foreign = routine(other);
  tprocsym* proc = tprocsymclass->construct("P");
  // The foreign routine comes first on purpose: it must be skipped without ending the walk, so
  // that the own routine behind it is still stored.
  proc->overloads->append(foreign);
  proc->overloads->append(own);
  table->insert_symbol(proc, false);
  EXPECT_EQ(internal_error_when_writing(proc), 2013121801)
      << "written before its references are built";

  tglobalsymtable* loaded = round_trip(module, table);
  auto* back = symbol_named<tprocsym>(loaded, "P");
  ASSERT_NE(back->overload_refs, nullptr);
  // One reference from two overloads: the routine owned by the other table leaves no trace in the
  // entry.
  EXPECT_EQ(back->overload_refs->size(), 1u);
  ASSERT_EQ(back->overloads->item_count(), 1);
  EXPECT_EQ(back->overloads->item_at(0), own);
  // The other table lives until the writing is over, because foreign->owner points to it.
  TSymtable::release(other);
}

TEST_F(Symsyms, ResolvingWithoutReferencesIsAnInternalError) {
  // A symbol that was neither loaded nor had its references built has no reference list to
  // resolve.
  tprocsym* proc = tprocsymclass->construct("P");
  EXPECT_EQ(internal_error_of([&] { proc->resolve_reference_records(); }), 200611031);
  free_object(proc);
}

TEST_F(Symsyms, ForwardBodiesAreReportedOnceAndMacRoutinesBecomeExternal) {
  ttestmodule* module = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  auto* other = create<tstaticsymtable>("Other", 1);
  tprocsym* proc = tprocsymclass->construct("Ext");
  table->insert_symbol(proc, false);
  // A routine fresh from routine() counts as forward declared, so pending and elsewhere need no
  // setup for that; only solved has the mark taken off.
  tprocdef* pending = routine(table);
  pending->declaration_pos.line = 11;
  tprocdef* solved = routine(table);
  solved->set_forward_declared(false);
  tprocdef* elsewhere = routine(other);
  for (tprocdef* d : {pending, solved, elsewhere}) proc->overloads->append(d);

  proc->check_forward_bodies();
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 5005);
  EXPECT_EQ(shown_messages[0].position.line, 11);
  // Reporting also takes the forward mark off, which is what keeps the second call silent.
  EXPECT_FALSE(pending->is_forward_declared());
  EXPECT_TRUE(elsewhere->is_forward_declared()) << "another table's routine is its own symbol's business";
  shown_messages.clear();
  proc->check_forward_bodies();
  EXPECT_TRUE(shown_messages.empty()) << "reported once";

  // In mac mode a routine that may be external takes the C name instead.
  current_settings.mode_switches.include(m_mac);
  // Symsyms::TearDown restores current_settings but not target_system, so the prefix is emptied
  // again by hand at the end of the test.
  target_system.c_prefix = "_";
  // Each round adds a new routine. Those of earlier rounds are no longer forward declared, so a
  // message can come only from the new one: 5064 for a full module, none when the module ends
  // after its interface.
  for (bool ends_after_interface : {false, true}) {
    module->interface_only = ends_after_interface;
    tprocdef* mac = routine(table);
    mac->set_may_assume_external(true);
    proc->overloads->append(mac);
    shown_messages.clear();
    proc->check_forward_bodies();
    ASSERT_FALSE(mac->explicit_asm_name.is_nil());
    // The C name is the target's prefix followed by the routine's name in its own spelling: "_"
    // and "Ext" give "_Ext".
    EXPECT_EQ(mac->explicit_asm_name.value().str(), "_Ext");
    EXPECT_TRUE(mac->routine_options.contains(po_has_mangledname));
    EXPECT_FALSE(mac->is_forward_declared());
    EXPECT_EQ(message_numbers(), ends_after_interface ? std::vector<std::int32_t>{}
                                                      : std::vector<std::int32_t>{5064});
  }
  target_system.c_prefix = "";
  TSymtable::release(other);
  TSymtable::release(table);
}

TEST_F(Symsyms, OtherDeclarationsAreListedAtTheirPositions) {
  tprocsym* proc = tprocsymclass->construct("P");
  tprocdef* first = routine(nullptr);
  first->declaration_pos.line = 3;
  tprocdef* second = routine(nullptr);
  second->declaration_pos.line = 5;
  proc->overloads->append(first);
  proc->overloads->append(second);
  proc->report_other_declarations(second);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 5088);
  EXPECT_EQ(shown_messages[0].position.line, 3);

  first->routine_options.include(po_overload);
  second->routine_options.include(po_overload);
  second->routine_options.include(po_virtualmethod);
  tprocoptions wanted;
  wanted.include(po_overload);
  wanted.include(po_virtualmethod);
  // All wanted options must be present together: first has po_overload only and is passed over,
  // second has both. Once po_abstractmethod is wanted as well, neither fits and the result is
  // null.
  EXPECT_EQ(proc->find_routine_with_options(wanted), second);
  wanted.include(po_abstractmethod);
  EXPECT_EQ(proc->find_routine_with_options(wanted), nullptr);
  free_object(proc);
}

// Ratings of routines against procedure-variable types, given per routine
// by the test.
std::vector<std::pair<tdef*, tequaltype>> test_ratings;
// Looks the routine up by pointer; one that is not listed rates as te_incompatible. The procedure
// variable is ignored, which is why the tests can pass nullptr for it.
tequaltype test_rating(tdef* routine, tdef* /*procvar*/) {
  for (const auto& [def, rating] : test_ratings)
    if (def == routine) return rating;
  return te_incompatible;
}

// The parent table of each member table, given by the test.
std::vector<std::pair<TSymtable*, TSymtable*>> test_parents;
// A table that is not listed has no parent, and the null returned for it ends the climb.
TSymtable* test_parent_table(TSymtable* table) {
  for (const auto& [child, parent] : test_parents)
    if (child == table) return parent;
  return nullptr;
}

TEST_F(Symsyms, ProcedureVariableMatchesTheBestOverloadAndTiesOnlyWithoutABetterOne) {
  rate_routine_against_procvar_hook = test_rating;
  struct tcase {
    const char* what;
    std::vector<tequaltype> ratings;
    int expected;  // index of the routine found, -1 for none
  };
  // A tie spoils the result only when it stands at the best rating. With l1, l1, equal the third
  // routine beats both and wins, index 2; with l1, equal, equal two share the top and nothing is
  // returned; with equal, l1, l1 the later tie lies below the best, so index 0 stays. Ratings
  // weaker than te_convert_l1 are left out from the start.
  const std::vector<tcase> cases = {
      {"the best of three", {te_convert_l2, te_exact, te_convert_l1}, 1},
      {"a tie followed by a better one", {te_convert_l1, te_convert_l1, te_equal}, 2},
      {"a tie at the best rating", {te_convert_l1, te_equal, te_equal}, -1},
      {"a tie below a better one found first", {te_equal, te_convert_l1, te_convert_l1}, 0},
      {"ratings below te_convert_l1 do not count", {te_convert_l2, te_convert_operator}, -1},
      {"nothing fits", {te_incompatible}, -1},
  };
  for (const tcase& c : cases) {
    tprocsym* proc = tprocsymclass->construct("P");
    test_ratings.clear();
    std::vector<tdef*> defs;
    for (tequaltype r : c.ratings) {
      defs.push_back(routine(nullptr));
      proc->overloads->append(defs.back());
      test_ratings.emplace_back(defs.back(), r);
    }
    // The expected pointer follows from the position in the ratings, as one routine was made for
    // each rating in the same order.
    tdef* expected = c.expected < 0 ? nullptr : defs[c.expected];
    EXPECT_EQ(proc->find_procvar_match(nullptr), expected) << c.what;
    free_object(proc);
  }
  rate_routine_against_procvar_hook = default_procvar_rating;
  test_ratings.clear();
}

// Two tables hold a symbol of the same name, and the child's search climbs to the parent in two
// situations: its own overloads carry po_overload without an exact match, or they gave no match at
// all.
TEST_F(Symsyms, ProcedureVariableMatchLooksIntoParentsOfOverloadedMethods) {
  rate_routine_against_procvar_hook = test_rating;
  parent_member_table_of = test_parent_table;
  new_module("MAIN", 1);
  auto* child = create<tstaticsymtable>("Child", 1);
  auto* parent = create<tstaticsymtable>("Parent", 1);
  test_parents = {{child, parent}};
  tprocsym* mine = tprocsymclass->construct("M");
  child->insert_symbol(mine, false);
  tprocsym* inherited = tprocsymclass->construct("M");
  parent->insert_symbol(inherited, false);
  tprocdef* weak = routine(child);
  tprocdef* exact = routine(parent);
  mine->overloads->append(weak);
  inherited->overloads->append(exact);
  test_ratings = {{weak, te_convert_l1}, {exact, te_exact}};

  EXPECT_EQ(mine->find_procvar_match(nullptr), weak) << "without overload the parent is not asked";
  // The option sits on the child's routine. It keeps the search open after the weak match, so the
  // exact one in the parent can replace it.
  weak->routine_options.include(po_overload);
  EXPECT_EQ(mine->find_procvar_match(nullptr), exact);
  // Equal ratings in the two tables are no tie here, because the parent is not consulted once an
  // exact match is found.
  test_ratings = {{weak, te_exact}, {exact, te_exact}};
  EXPECT_EQ(mine->find_procvar_match(nullptr), weak) << "an exact match ends the search";
  test_ratings = {{weak, te_incompatible}, {exact, te_convert_l1}};
  weak->routine_options.exclude(po_overload);
  EXPECT_EQ(mine->find_procvar_match(nullptr), exact) << "nothing found here: the parent is asked";

  test_parents.clear();
  test_ratings.clear();
  TSymtable::release(child);
  TSymtable::release(parent);
}

// ---------------------------------------------------------------------------
// Properties.

TEST_F(Symsyms, OverridingPropertySharesTheParameterTable) {
  ttestmodule* module = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  torddef* byte = ordinal(u8bit, 0, 255);
  table->add_definition(byte);
  tpropertysym* base = tpropertysymclass->construct("Items");
  base->property_options.include(ppo_hasparameters);
  base->prop_def = byte;
  auto* params = create<tparasymtable>(nullptr, 0);
  // Any symbol would do as content of the table. A constant is used since its value 9 and its type
  // show whether the inner table was read back whole.
  params->insert_symbol(tconstsymclass->construct_ordinal("Index", constord, constexprint_from_int64(9), byte),
                        false);
  base->param_table = params;
  table->insert_symbol(base, false);
  tpropertysym* over = tpropertysymclass->construct("Items2");
  over->property_options.include(ppo_hasparameters);
  // The test gives only base a parameter table. After loading, the overriding property must point
  // to that same table.
  over->set_overridden(base);
  EXPECT_TRUE(over->property_options.contains(ppo_overrides));
  table->insert_symbol(over, false);

  tglobalsymtable* loaded = round_trip(module, table);
  ASSERT_TRUE(internal_errors.empty());
  auto* base_back = symbol_named<tpropertysym>(loaded, "ITEMS");
  auto* over_back = symbol_named<tpropertysym>(loaded, "ITEMS2");
  ASSERT_NE(base_back->param_table, nullptr);
  auto* index = symbol_named<tconstsym>(base_back->param_table, "INDEX");
  EXPECT_EQ(index->value.ordinal.svalue, 9);
  EXPECT_EQ(index->const_def, loaded->definitions->item_at(0));
  EXPECT_EQ(over_back->overridden, base_back);
  EXPECT_EQ(over_back->param_table, base_back->param_table);
  // One share for each of the two properties. A count of 1 would let the first property that goes
  // take the table away from the other.
  EXPECT_EQ(base_back->param_table->share_count, 2);
  // Releasing the table happens with the last of the two (the sanitizer
  // build sees a double free).
}

TEST_F(Symsyms, InheritedPropertiesGiveTheirParametersToTheAccessors) {
  new_module("MAIN", 1);
  torddef* byte = ordinal(u8bit, 0, 255);
  torddef* word = ordinal(u16bit, 0, 65535);
  loose_defs_.push_back(byte);
  loose_defs_.push_back(word);
  tpropertysym* base = tpropertysymclass->construct("Cells");
  base->property_options.include(ppo_hasparameters);
  base->property_options.include(ppo_indexed);
  base->prop_def = word;
  base->index_def = byte;
  base->index_value = 4;
  base->default_value = 2;
  auto* params = create<tparasymtable>(nullptr, 0);
  // Parameter numbers go up in steps of ten, so Row is 10 and Col is 20.
  params->insert_symbol(tparavarsymclass->construct("Row", 10, vs_value, byte, tvaroptions()), false);
  params->insert_symbol(tparavarsymclass->construct("Col", 20, vs_const, word, tvaroptions()), false);
  base->param_table = params;

  // The getter and the setter, each with its parameter table.
  std::vector<TSymtable*> accessor_tables;
  // Also notes the routine's parameter table, so that the checks below can walk over the tables of
  // all accessors made so far.
  auto accessor = [&] {
    tprocdef* def = routine(nullptr);
    accessor_tables.push_back(def->parameter_table);
    return def;
  };
  tprocdef* getter = accessor();
  tprocdef* setter = accessor();
  tpropertysym* over = tpropertysymclass->construct("Cells");
  over->set_overridden(base);
  // Starts at a value no count can have, so the 3 below must have been set by the call: Row, Col
  // and the index parameter.
  std::int32_t count = -1;
  over->inherit_from_overridden(base, getter, setter, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(over->prop_def, word);
  EXPECT_EQ(over->index_def, byte);
  EXPECT_EQ(over->index_value, 4);
  EXPECT_EQ(over->default_value, 2);
  EXPECT_EQ(over->param_table, base->param_table);
  // The properties share one table, while each accessor gets the parameters in a table of its own.
  EXPECT_EQ(params->share_count, 2);
  for (TSymtable* table : accessor_tables) {
    ASSERT_EQ(table->symbols->item_count(), 3);
    auto* col = symbol_named<tparavarsym>(table, "COL");
    EXPECT_EQ(col->para_number, 20);
    EXPECT_EQ(col->var_spez, vs_const);
    EXPECT_EQ(col->var_def, word);
    auto* index = symbol_named<tparavarsym>(table, "index");
    EXPECT_EQ(index->source_name().str(), "$index");
    // Two parameters are there already, so the index parameter is the third: 3 times 10 is 30.
    EXPECT_EQ(index->para_number, 30) << "after the two inherited parameters";
    EXPECT_EQ(index->var_spez, vs_value);
    EXPECT_EQ(index->var_def, byte);
  }

  // Without parameters the index parameter comes first; only the accessors
  // given get it.
  tprocdef* lone = accessor();
  std::int32_t none = 0;
  // The type of the index parameter is the one over has just inherited. A null setter is allowed
  // and skipped. Counting from 0, the new parameter becomes number 1 and gets 10.
  over->add_index_parameter(none, lone, nullptr);
  EXPECT_EQ(none, 1);
  EXPECT_EQ(symbol_named<tparavarsym>(accessor_tables.back(), "index")->para_number, 10);

  // The first property to go only gives up its share; the table itself goes with base, the last
  // holder.
  free_object(over);
  EXPECT_EQ(params->share_count, 1);
  free_object(base);
}

// A property that keeps the accessors it accepted.
class tbindingproperty : public tpropertysym {
  QXC_CLASS(tbindingproperty, tpropertysym)
  using tpropertysym::tpropertysym;

  // Called once for an accepted accessor and not for a refused one, so the size of bound tells the
  // two apart.
  void on_accessor_bound(tpropaccesslisttypes kind, tsym* sym, tdef* /*def*/, tdef* /*routine*/) override {
    bound.push_back({kind, sym});
  }
  std::vector<std::pair<tpropaccesslisttypes, tsym*>> bound;
};

TEST_F(Symsyms, AccessorsMustFitThePropertysTypeParametersAndStaticness) {
  new_module("MAIN", 1);
  torddef* byte = ordinal(u8bit, 0, 255);
  torddef* word = ordinal(u16bit, 0, 65535);
  torddef* currency = ordinal(scurrency, INT64_MIN, INT64_MAX);
  for (tdef* d : {static_cast<tdef*>(byte), static_cast<tdef*>(word), static_cast<tdef*>(currency)})
    loose_defs_.push_back(d);
  // The pointer refers to a definition in loose_defs_. It is set back to null at the end of the
  // test, before TearDown frees that definition.
  s64currency_type = currency;  // the comparison asks for it
  auto field = [](const char* name, bool is_static) {
    tsym* sym = create<tstoredsym>(fieldvarsym, shortstring(name));
    if (is_static) sym->options.include(sp_static);
    return sym;
  };
  // A routine with one value or var parameter of the property's type, or
  // none, and a result when given.
  auto signature = [&](tdef* result, tvarspez spez, bool with_parameter) {
    // The parameter list is rebuilt after the insertion, because adding a symbol to the table
    // alone does not bring the list up to date.
    tprocdef* def = routine(nullptr);
    if (with_parameter) {
      def->parameter_table->insert_symbol(tparavarsymclass->construct("Value", 10, spez, word, tvaroptions()), false);
      def->rebuild_parameter_list();
    }
    def->result_def = result;
    return def;
  };
  auto routines = [&](tprocdef* def) {
    auto* sym = create<tprocsym>(shortstring("Access"));
    sym->overloads->append(def);
    return sym;
  };
  // The same getter signature twice, once as a plain method and once as a static class method, so
  // that only the staticness decides between them.
  tprocdef* getter = signature(word, vs_value, false);
  tprocdef* class_getter = signature(word, vs_value, false);
  class_getter->routine_options.include(po_classmethod);
  class_getter->routine_options.include(po_staticmethod);
  tprocdef* var_setter = signature(nullptr, vs_var, true);

  // For a field, type holds the field's type and routine is null. For a routine symbol it is the
  // other way round: routine is the signature the property wants, and the overloads of sym are
  // compared with it. proc_def is what the access list must hold afterwards; the static getter row
  // expects it set although the accessor is refused, since its signature does match.
  struct accessor_case {
    const char* what;
    tpropaccesslisttypes kind;
    tsym* sym;
    tdef* type;
    tdef* routine;
    bool property_static;
    bool with_parameters;
    bool var_setters;
    bool bound;
    std::vector<std::int32_t> messages;
    tdef* proc_def;
  } cases[] = {
      {"field of the type", palt_read, field("F", false), word, nullptr, false, false, false, true, {}, nullptr},
      {"field of a smaller type", palt_read, field("F", false), byte, nullptr, false, false, false, false, {4001},
       nullptr},
      {"static field", palt_read, field("F", true), word, nullptr, false, false, false, false, {3061}, nullptr},
      {"static field, static property", palt_read, field("F", true), word, nullptr, true, false, false, true, {},
       nullptr},
      {"field for a property with parameters", palt_read, field("F", false), word, nullptr, false, true, false,
       false, {3061}, nullptr},
      {"getter", palt_read, routines(getter), nullptr, signature(word, vs_value, false), false, false, false, true,
       {}, getter},
      {"getter of another result", palt_read, routines(getter), nullptr, signature(byte, vs_value, false), false,
       false, false, false, {3061}, nullptr},
      {"static getter, instance property", palt_read, routines(class_getter), nullptr,
       signature(word, vs_value, false), false, false, false, false, {3061}, class_getter},
      {"var setter", palt_write, routines(var_setter), nullptr, signature(nullptr, vs_value, true), false, false,
       false, false, {3061}, nullptr},
      {"var setter allowed", palt_write, routines(var_setter), nullptr, signature(nullptr, vs_value, true), false,
       false, true, true, {}, var_setter},
      {"constant", palt_read, create<tstoredsym>(constsym, shortstring("C")), word, nullptr, false, false, false,
       false, {3061}, nullptr},
  };
  for (const accessor_case& c : cases) {
    SCOPED_TRACE(c.what);
    shown_messages.clear();
    // A new property for each row, so neither bound nor the access lists carry anything over from
    // the row before.
    tbindingproperty property(shortstring("P"));
    property.prop_def = word;
    if (c.property_static) property.options.include(sp_static);
    if (c.with_parameters) property.property_options.include(ppo_hasparameters);
    // Set or cleared in each row, as the settings persist from one row to the next.
    if (c.var_setters) current_settings.local_switches.include(cs_varpropsetter);
    else current_settings.local_switches.exclude(cs_varpropsetter);
    property.bind_accessor(c.kind, c.sym, c.type, c.routine);
    EXPECT_EQ(property.bound.size(), c.bound ? 1u : 0u);
    EXPECT_EQ(message_numbers(), c.messages);
    EXPECT_EQ(property.access[c.kind]->proc_def, c.proc_def);
    // The table of cases made this symbol for its row alone, so it is freed as soon as the row is
    // done.
    free_object(c.sym);
  }
  tbindingproperty property(shortstring("P"));
  tsym* untyped = field("F", false);
  // A field has to come with its type; a null one is an internal error and not a message to the
  // user.
  EXPECT_EQ(internal_error_of([&] { property.bind_accessor(palt_read, untyped, nullptr, nullptr); }), 200310071);
  free_object(untyped);  s64currency_type = nullptr;
}

TEST_F(Symsyms, EffectiveAccessListsFollowTheOverriddenChain) {
  tpropertysym* root = tpropertysymclass->construct("P");
  tpropertysym* middle = tpropertysymclass->construct("P");
  tpropertysym* leaf = tpropertysymclass->construct("P");
  // The chain runs from leaf over middle to root, and middle stays empty throughout, so a lookup
  // has to step over it.
  middle->set_overridden(root);
  leaf->set_overridden(middle);
  tunitsym* target = tunitsymclass->construct("U", nullptr);
  root->access[palt_read]->append_entry(sl_load, target);
  tpropaccesslist* list = nullptr;
  EXPECT_TRUE(leaf->effective_access_list(palt_read, list));
  EXPECT_EQ(list, root->access[palt_read]);
  // An entry of its own makes the leaf's list win over the one inherited from root.
  leaf->access[palt_read]->append_entry(sl_call, target);
  EXPECT_TRUE(leaf->effective_access_list(palt_read, list));
  EXPECT_EQ(list, leaf->access[palt_read]);
  EXPECT_FALSE(leaf->effective_access_list(palt_write, list));
  EXPECT_EQ(list, root->access[palt_write]) << "the last empty list";
  for (tsym* s : std::vector<tsym*>{root, middle, leaf, target}) free_object(s);
}

// ---------------------------------------------------------------------------
// Constants.

TEST_F(Symsyms, ConstantsOfEveryKindComeBackFromTheirEntries) {
  ttestmodule* module = new_module("MAIN", 1);
  module->implementation_symtable = create<tstaticsymtable>("Sys", 1);
  // Must be set before the wide constant is made, since its array type is built on it. The
  // implementation table owns it, and round_trip replaces only the interface table, so the pointer
  // can still be compared after loading.
  widechar_type = ordinal(uwidechar, 0, 65535);
  module->implementation_symtable->add_definition(widechar_type);
  auto* table = create<tglobalsymtable>("Main", 1);
  torddef* byte = ordinal(u8bit, 0, 255);
  table->add_definition(byte);

  auto* real = new bestreal(-2.5);
  auto* set = new std::uint8_t[32]();
  // Bits in the first and the last byte, so that a set stored only in part or shifted would be
  // noticed. The expected bytes are copied because the original block goes away with the old
  // table.
  set[0] = 0x81;
  set[31] = 0x40;
  std::uint8_t set_bytes[32];
  std::memcpy(set_bytes, set, sizeof(set_bytes));  // the constant owns the set
  auto* guid = new tguid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  tcompilerwidecharptr ws = nullptr;
  widestring_create(ws);
  // 0xD83D is the first half of a surrogate pair without its second half. It must come back as it
  // is, so units have to be stored one by one and not converted as text.
  for (tcompilerwidechar u : {0x41, 0x20AC, 0xD83D}) widestring_append_unit(ws, u);
  const auto& c = *tconstsymclass;
  table->insert_symbol(c.construct_ordinal("Ord", constord, constexprint_from_int64(-5), byte), false);
  table->insert_symbol(c.construct_string("Str", conststring, heap_text("abc"), 3, byte), false);
  table->insert_symbol(c.construct_string("Empty", conststring, heap_text(""), 0, byte), false);
  table->insert_symbol(c.construct_string("Res", constresourcestring, heap_text("hi"), 2, byte), false);
  table->insert_symbol(c.construct_value_reference("Real", constreal, real, byte), false);
  table->insert_symbol(c.construct_value_reference("Set", constset, set, byte), false);
  // The value does not fit in a signed 32-bit number, so reading it back with a sign would show.
  table->insert_symbol(c.construct_value("Ptr", constpointer, 0xFFFFFFF0u, byte), false);
  table->insert_symbol(c.construct_value("Nil", constnil, 0, byte), false);
  // No type is passed here: the constant works out its own array type, which is why the check of
  // const_def below leaves this kind out.
  table->insert_symbol(c.construct_widestring("Wide", constwstring, ws), false);
  table->insert_symbol(c.construct_value_reference("Guid", constguid, guid, byte), false);

  tglobalsymtable* loaded = round_trip(module, table);
  ASSERT_TRUE(internal_errors.empty());
  auto* byte_back = static_cast<tdef*>(loaded->definitions->item_at(0));
  auto back = [&](const char* name, tconsttyp kind) {
    auto* sym = symbol_named<tconstsym>(loaded, name);
    EXPECT_EQ(sym->const_kind, kind) << name;
    if (kind != constwstring) {
      EXPECT_EQ(sym->const_def, byte_back) << name;
    }
    return sym;
  };
  EXPECT_EQ(back("ORD", constord)->value.ordinal.svalue, -5);
  EXPECT_TRUE(back("ORD", constord)->value.ordinal.is_signed);
  tconstsym* str = back("STR", conststring);
  EXPECT_EQ(str->value.length, 3);
  // Four characters are compared although the length is 3, to see that the reader puts the
  // terminator back.
  EXPECT_EQ(std::string(static_cast<char*>(str->value.data), 4), std::string("abc\0", 4));
  tconstsym* empty = back("EMPTY", conststring);
  EXPECT_EQ(empty->value.length, 0);
  // Even an empty string has a block holding its terminator, so the data can be used as text
  // without a null check.
  ASSERT_NE(empty->value.data, nullptr);
  EXPECT_EQ(static_cast<char*>(empty->value.data)[0], '\0');
  EXPECT_STREQ(static_cast<char*>(back("RES", constresourcestring)->value.data), "hi");
  EXPECT_EQ(*static_cast<bestreal*>(back("REAL", constreal)->value.data), -2.5);
  EXPECT_EQ(std::memcmp(back("SET", constset)->value.data, set_bytes, 32), 0);
  EXPECT_EQ(back("PTR", constpointer)->value.pointer_ordinal, 0xFFFFFFF0u);
  back("NIL", constnil);
  tconstsym* wide = back("WIDE", constwstring);
  ASSERT_EQ(wide->value.length, 3);
  auto* units = static_cast<tcompilerwidecharptr>(wide->value.data);
  // Units count from 0: 0x41 is unit 0, so 1 and 2 are the other two.
  EXPECT_EQ(widestring_unit_at(units, 1), 0x20AC);
  EXPECT_EQ(widestring_unit_at(units, 2), 0xD83D);
  ASSERT_NE(wide->const_def, nullptr);
  ASSERT_EQ(wide->const_def->def_kind, arraydef);
  auto* wide_type = static_cast<tarraydef*>(wide->const_def);
  EXPECT_EQ(wide_type->element_def, widechar_type);
  // The array type made for the constant has one element for each unit.
  EXPECT_EQ(wide_type->high_range - wide_type->low_range + 1, 3);
  auto* guid_back = static_cast<tguid*>(back("GUID", constguid)->value.data);
  EXPECT_EQ(guid_back->data1, 0x12345678u);
  EXPECT_EQ(guid_back->data4[7], 8);
}

TEST_F(Symsyms, StringConstantsWithoutTypeGetTheSharedCharacterArray) {
  ttestmodule* module = new_module("MAIN", 1);
  module->implementation_symtable = create<tstaticsymtable>("Sys", 1);
  char_type = ordinal(uchar, 0, 255);
  module->implementation_symtable->add_definition(char_type);
  // Without a type the constructor builds an array of char_type, so char_type has to be set first.
  // Both texts have 4 characters, hence one shared type with upper bound 3.
  tconstsym* a = tconstsymclass->construct_string("A", conststring, heap_text("four"), 4, nullptr);
  tconstsym* b = tconstsymclass->construct_string("B", conststring, heap_text("five"), 4, nullptr);
  ASSERT_NE(a->const_def, nullptr);
  EXPECT_EQ(a->const_def, b->const_def);
  auto* type = static_cast<tarraydef*>(a->const_def);
  EXPECT_EQ(type->element_def, char_type);
  EXPECT_EQ(type->high_range, 3);
  free_object(a);
  free_object(b);
}

TEST_F(Symsyms, AnUnknownConstantKindIsAnInvalidEntry) {
  new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  tconstsym* sym = tconstsymclass->construct_ordinal("C", constord, constexprint_from_int64(1), nullptr);
  table->insert_symbol(sym, false);
  table->register_all();
  table->build_reference_records();
  // The entry is put together by hand. The qualified call writes only the common head and not the
  // constant's own part, so the byte 12 stands where the reader expects the kind, and its value
  // returns in the abort message.
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) {
    // The head of the symbol, then a kind byte no constant has.
    sym->tstoredsym::write_to_unit_file(out);
    out.write_uint8(12);
    out.complete_entry(ibconstsym);
  });
  ASSERT_EQ(f->next_entry(), ibconstsym);
  // The reader creates a second symbol with the same index, so the original gives up its slot
  // first.
  current_test_module->symbols->set_item_at(sym->index, nullptr);
  EXPECT_EQ(abort_messages([&] { create<tconstsym>(*f); }),
            std::vector<std::string>{"10016 Invalid QXU-File entry: 12"});
  // The writer refuses a constant without a kind as well. The slot was emptied above, so the table
  // is registered again before the attempt.
  sym->const_kind = constnone;
  table->register_all();
  EXPECT_EQ(internal_error_when_writing(sym), 13);
  TSymtable::release(table);
}

// ---------------------------------------------------------------------------
// Type names and intrinsic routines.

TEST_F(Symsyms, TypeSymbolsNameOnlyDefinitionsWithoutOne) {
  torddef* byte = ordinal(u8bit, 0, 255);
  ttypesym* first = ttypesymclass->construct("Byte", byte);
  ttypesym* alias = ttypesymclass->construct("Octet", byte);
  // The first type symbol becomes the name of the definition; the alias points to the same
  // definition but does not replace that name.
  EXPECT_EQ(byte->type_sym, first);
  EXPECT_EQ(alias->type_def, byte);
  tstoreddef* error = terrordefclass->construct();
  ttypesym* error_name = ttypesymclass->construct("Bad", error);
  // The error definition stays without a name even though a type symbol was made for it.
  EXPECT_EQ(error->type_sym, nullptr);
  EXPECT_EQ(first->display_name().str(), "Byte");
  first->pretty_name = std::string(300, 'x');
  // The pretty name may be longer, but the display name is a short string and is cut at 255
  // characters.
  EXPECT_EQ(first->display_name().length(), 255);
  // The symbols go before the definitions they point to.
  for (tsym* s : std::vector<tsym*>{first, alias, error_name}) free_object(s);
  free_object(byte);
  free_object(error);
}

TEST_F(Symsyms, IntrinsicNumbersAreUnique) {
  new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  tsyssym* write_ln = tsyssymclass->construct("WriteLn", 20);
  table->insert_symbol(write_ln, false);
  EXPECT_EQ(tsyssym::find_by_number(20), write_ln);
  EXPECT_EQ(tsyssym::find_by_number(21), nullptr);
  // The number is already refused when a second symbol is constructed; the check on loading below
  // is a separate one with its own error code.
  EXPECT_EQ(internal_error_of([] { tsyssymclass->construct("Other", 20); }), 2016060303);

  table->register_all();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write_ln->write_to_unit_file(out); });
  ASSERT_EQ(f->next_entry(), ibsyssym);
  current_test_module->symbols->set_item_at(write_ln->index, nullptr);
  // The entry itself is in order. It fails because write_ln is still alive and holds number 20.
  EXPECT_EQ(internal_error_of([&] { create<tsyssym>(*f); }), 2016060304);

  TSymtable::release(table);
  // Freeing the symbol gives its number back, which is what allows round_trip to load an intrinsic
  // symbol again.
  EXPECT_EQ(tsyssym::find_by_number(20), nullptr) << "a freed symbol leaves the registry";
}

}  // namespace
