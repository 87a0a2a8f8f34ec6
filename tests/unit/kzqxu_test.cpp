// The unit loader on files its own writer wrote: loading without
// recompiling, the recompile decisions, the checksums, and the search.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "kzqxu_fixture.h"

namespace qxc::testing_units {
namespace {

using Units = UnitFixture;

// The two shapes are shared by most of the tests. unit_a uses UnitB in its interface, and writing
// a user loads the units it uses, so a run that writes both lists unit_b first.
const tunitshape unit_b{"UnitB", {{"Answer", 42}}, {{"Hidden", 7}}, {}, ""};
const tunitshape unit_a{"UnitA", {{"Base", 1}}, {}, {"UnitB"}, ""};

TEST_F(Units, WrittenUnitLoadsWithoutRecompiling) {
  // write_run ends by starting a new run, which drops the modules just compiled, so what load
  // returns has to come from the file on disk.
  write_run({unit_b});
  tqxumodule* b = load("UnitB");
  EXPECT_EQ(b->state, ms_compiled);
  EXPECT_FALSE(b->compile_needed);
  ASSERT_NE(b->interface_symtable, nullptr);
  EXPECT_EQ(const_value(b->interface_symtable, "Answer"), 42);
  ASSERT_NE(b->implementation_symtable, nullptr) << "the implementation table is stored";
  EXPECT_EQ(const_value(b->implementation_symtable, "Hidden"), 7);
  EXPECT_EQ(active_module, main_) << "the caller is current again";
  EXPECT_TRUE(shown(10055));
  EXPECT_TRUE(shown(10056));
  EXPECT_FALSE(shown(10041));
  ASSERT_NE(program_used_units, nullptr);
  EXPECT_EQ(program_used_units->count, 1);
}

// What a unit imports from libraries comes back from its file, so that a
// program using it links those libraries.
TEST_F(Units, ImportLibrariesAndSharedLibrariesComeBackFromTheFile) {
  // Registered before write_unit so that the imports have a unit to be recorded in: write_unit
  // registers the same name again, gets this same object back and writes it with what it already
  // holds.
  tqxumodule* unit = register_unit(main_, shortstring("UnitL"), std::string());
  unit->record_library_import("libm.so", "sin", "sin", 3, false, false);
  unit->record_library_import("libm.so", "cos", "c_cos", 0, false, true);
  unit->record_library_import("libz.so", "zv", "zv", 0, true, true);
  unit->other_shared_libraries->add_name("libm.so", 1);
  unit->other_shared_libraries->add_name("libz.so", 1);
  write_unit({"UnitL", {{"Answer", 1}}, {}, {}, ""});
  start_compilation();
  tqxumodule* loaded = load("UnitL");
  ASSERT_EQ(loaded->state, ms_compiled);
  std::vector<std::string> imports;
  for (std::int32_t i = 0; i < loaded->import_libraries->item_count(); ++i) {
    auto* library = static_cast<TImportLibrary*>(loaded->import_libraries->item_at(i));
    for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j) {
      auto* sym = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
      imports.push_back(library->name_text().str() + ":" + sym->name_text().str() + "=" + sym->mangled_name.str() +
                        "#" + std::to_string(sym->ordinal) + (sym->is_variable ? " var" : ""));
    }
  }
  // Each entry reads library:name=mangled#ordinal. The ordinal given as 3 is expected back as -3,
  // while 0 stays 0. The " var" ending follows the fifth argument of record_library_import and not
  // the sixth: cos passes false and true and has no ending, zv passes true for both and has it.
  EXPECT_EQ(imports, (std::vector<std::string>{"libm.so:sin=sin#-3", "libm.so:cos=c_cos#0", "libz.so:zv=zv#0 var"}));
  std::uint32_t flags = 0;
  // take_first removes the entry it returns, so the two calls give the names in the order they
  // were added and leave the list empty.
  EXPECT_EQ(loaded->other_shared_libraries->take_first(flags), "libm.so");
  EXPECT_EQ(flags, 1u);
  EXPECT_EQ(loaded->other_shared_libraries->take_first(flags), "libz.so");
  EXPECT_TRUE(loaded->other_shared_libraries->is_empty());
}

TEST_F(Units, UsedUnitsLoadTogether) {
  write_run({unit_b, unit_a});
  tqxumodule* a = load("UnitA");
  EXPECT_EQ(a->state, ms_compiled);
  ASSERT_NE(a->used_units->first, nullptr);
  auto* used = static_cast<tused_unit*>(a->used_units->first);
  EXPECT_EQ(used->module->state, ms_compiled);
  EXPECT_EQ(used->module->module_name.value().str(), "UNITB");
  // The checksum kept in the use entry of UnitA must equal the one of the loaded UnitB; a
  // difference between them is what makes a user recompile.
  EXPECT_EQ(used->checksum, used->module->checksum);
  EXPECT_EQ(const_value(a->interface_symtable, "Base"), 1);
}

TEST_F(Units, ReferencesIntoAUsedUnitResolveToItsDefinitions) {
  // The last field makes Typed take its type from the first definition in UnitB's interface.
  // fill_table then adds no definition to UnitC, so the type can only be written as a reference
  // into the other unit.
  write_run({unit_b, {"UnitC", {{"Typed", 3}}, {}, {"UnitB"}, "", "UnitB"}});
  tqxumodule* c = load("UnitC");
  ASSERT_EQ(c->state, ms_compiled);
  tmodule* b = find_loaded_unit("UNITB");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(c->deref_map_count, 1) << "the file names the one unit it refers to";
  EXPECT_EQ(c->deref_map[0].name.view(), "UNITB");
  auto* typed = static_cast<tconstsym*>(c->interface_symtable->find_plain(shortstring("TYPED")));
  ASSERT_NE(typed, nullptr);
  // Compares pointers, not contents: an equal copy of the type made inside UnitC would fail. Item
  // 0 is the ordinal type that fill_table adds to UnitB before any constant.
  EXPECT_EQ(typed->const_def, b->interface_symtable->definitions->item_at(0)) << "the type is UnitB's own definition";
}

TEST_F(Units, ChecksumsOfTwoCompilationsOfOneSourceAreEqual) {
  tqxumodule* first = write_unit(unit_b);
  // The sums are copied out because the next start_compilation frees the loaded modules, and first
  // must not be read after that.
  const std::uint32_t sums[3] = {first->checksum, first->interface_checksum, first->indirect_checksum};
  start_compilation();
  tqxumodule* second = write_unit(unit_b);
  EXPECT_EQ(second->checksum, sums[0]);
  EXPECT_EQ(second->interface_checksum, sums[1]);
  EXPECT_EQ(second->indirect_checksum, sums[2]);
  start_compilation();
  tqxumodule* loaded = load("UnitB");
  EXPECT_EQ(loaded->checksum, sums[0]) << "the header carries the written checksums";
  EXPECT_EQ(loaded->interface_checksum, sums[1]);
}

TEST_F(Units, InterfaceChangesMoveTheInterfaceChecksumImplementationChangesDoNot) {
  tqxumodule* base = write_unit(unit_b);
  // Plain values again, since base does not outlive the first start_compilation in the loop.
  const std::uint32_t full = base->checksum, intf = base->interface_checksum;
  struct tcase {
    const char* what;
    tunitshape shape;
    bool interface_changes;
  } cases[] = {
      {"interface value", {"UnitB", {{"Answer", 43}}, {{"Hidden", 7}}, {}, ""}, true},
      {"interface symbol added", {"UnitB", {{"Answer", 42}, {"More", 1}}, {{"Hidden", 7}}, {}, ""}, true},
      {"implementation value", {"UnitB", {{"Answer", 42}}, {{"Hidden", 8}}, {}, ""}, false},
      {"implementation symbol added", {"UnitB", {{"Answer", 42}}, {{"Hidden", 7}, {"Also", 2}}, {}, ""}, false},
  };
  for (const tcase& c : cases) {
    // Without a new run, write_unit would get the already compiled UnitB back from register_unit
    // instead of a fresh one.
    start_compilation();
    tqxumodule* changed = write_unit(c.shape);
    EXPECT_EQ(changed->interface_checksum != intf, c.interface_changes) << c.what;
    // The full checksum follows the same rule as the interface one: changing Hidden from 7 to 8
    // moves neither, changing Answer from 42 to 43 moves both.
    EXPECT_EQ(changed->checksum != full, c.interface_changes) << c.what;
  }
}

TEST_F(Units, NewerSourceNeedsRecompiling) {
  write_run({unit_b});
  // Changes only the source's time, after the file has stored the earlier one, so the text is the
  // same and the time alone asks for recompiling.
  touch_later(dir() + "unitb.qx", 100);
  compiler_status.verbosity = vl_default;
  bool found = false;
  tqxumodule* b = search_and_read_header("UnitB", found);
  EXPECT_TRUE(found);
  EXPECT_TRUE(b->compile_needed);
  EXPECT_EQ(b->recompile_reason, rr_sourcenewer);
  EXPECT_FALSE(shown(10041)) << "queued while unit messages are not shown";
  ASSERT_NE(b->queued_comments, nullptr);
  bool queued_newer = false;
  // Queued lines are plain text that begins with the message number in parentheses, so a match
  // counts only at position 0.
  for (auto* item = b->queued_comments->first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next))
    if (item->str.find("(10041)") == 0) queued_newer = true;
  EXPECT_TRUE(queued_newer);
  // search_and_read_header leaves the unit it looked at current, so the tests that call it put the
  // main program back themselves.
  make_module_current(main_);
}

TEST_F(Units, AStoredTimeOfMinusOneNeverAsksForRecompiling) {
  write_run({unit_b});
  // The stored time follows the source's name in entry 2, which no checksum
  // covers: make it "unknown".
  const std::string file = dir() + "unitb.qxu";
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string source = dir() + "unitb.qx";
  // The file holds the full path of the source, so searching for that path gives the place of the
  // name, and the stored time begins right after its last character.
  const std::size_t at = bytes.find(source);
  ASSERT_NE(at, std::string::npos);
  // Four 0xFF bytes are -1 as a signed 32-bit number. Exactly four bytes replace four, so
  // everything behind them keeps its offset.
  bytes.replace(at + source.size(), 4, "\xFF\xFF\xFF\xFF");
  std::ofstream(file, std::ios::binary) << bytes;
  reseal_data_checksum(file);
  // The same 100 seconds that force a recompile in the previous test; here the unknown stored time
  // has to win over them.
  touch_later(source, 100);
  bool found = false;
  tqxumodule* b = search_and_read_header("UnitB", found);
  EXPECT_TRUE(found);
  EXPECT_FALSE(b->compile_needed);
  EXPECT_FALSE(shown(10041));
  make_module_current(main_);
}

TEST_F(Units, ChangedInterfaceOfAUsedUnitRecompilesItsUser) {
  struct tcase {
    const char* what;
    tunitshape new_b;
    bool recompiles;
  } cases[] = {
      {"interface change", {"UnitB", {{"Answer", 99}}, {{"Hidden", 7}}, {}, ""}, true},
      {"implementation change", {"UnitB", {{"Answer", 42}}, {{"Hidden", 99}}, {}, ""}, false},
  };
  for (const tcase& c : cases) {
    start_compilation();
    write_run({unit_b, unit_a});
    // Rewrites UnitB alone. The file of UnitA still carries the checksums of the first UnitB,
    // which is the mismatch the test needs.
    write_run({c.new_b});
    bool found = false;
    tqxumodule* a = search_and_read_header("UnitA", found);
    ASSERT_TRUE(found) << c.what;
    // The header of UnitA shows nothing wrong, as its own source is unchanged. The decision falls
    // only in load_used_units, which has UnitB at hand to compare with.
    ASSERT_FALSE(a->compile_needed) << c.what;
    a->load_used_units();
    EXPECT_EQ(a->compile_needed, c.recompiles) << c.what;
    EXPECT_EQ(shown(10028), c.recompiles) << c.what;
    if (c.recompiles) {
      EXPECT_EQ(a->recompile_reason, rr_crcchanged) << c.what;
    }
    make_module_current(main_);
  }
}

TEST_F(Units, MissingUnitShowsTheQueuedLinesBeforeTheFatalMessage) {
  // A file of another version that cannot be used, and no source.
  write_run({unit_b});
  {
    // Opening for both reading and writing keeps the old contents; opening for output alone would
    // empty the file. Only the bytes at offsets 3 to 5 are replaced.
    std::fstream f(dir() + "unitb.qxu", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(3);
    f.write("199", 3);
  }
  // With the data checksum made to fit again, the version is what remains to reject the file for.
  reseal_data_checksum(dir() + "unitb.qxu");
  std::filesystem::remove(dir() + "unitb.qx");
  compiler_status.verbosity = vl_default;
  EXPECT_THROW(load("UnitB"), ECompilerAbort);
  const std::vector<std::int32_t> got = numbers();
  // Guards the indexing below: with fewer than three messages, the unsigned size() - 3 would wrap
  // around.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[got.size() - 3], 10001) << "QXU Loading";
  EXPECT_EQ(got[got.size() - 2], 10008) << "the version";
  EXPECT_EQ(got.back(), 10022);
  EXPECT_EQ(shown_messages.back().text, "Can't find unit UnitB used by Program");
  make_module_current(main_);
}

TEST_F(Units, ReleaseUnitsLoadWithoutSourcesNormalOnesNeedThemToRecompile) {
  // The flag matters while the unit is written, since it ends up in the flags stored in the file.
  // It is switched off before loading, so the load has to learn it from there.
  release_unit = true;
  write_run({unit_b});
  release_unit = false;
  std::filesystem::remove(dir() + "unitb.qx");
  tqxumodule* b = load("UnitB");
  EXPECT_EQ(b->state, ms_compiled);
  EXPECT_FALSE(b->sources_available);
  EXPECT_NE(b->flags & mf_release, 0u);

  // A normal unit without sources loads while its file is up to date...
  start_compilation();
  write_run({unit_b, unit_a});
  std::filesystem::remove(dir() + "unita.qx");
  EXPECT_EQ(load("UnitA")->state, ms_compiled);
  // ... and cannot be compiled once a used interface changed.
  start_compilation();
  // Answer goes from 42 to 5, so the checksum that UnitA's file holds for UnitB no longer fits.
  // UnitA must be compiled, but its source was removed above, which gives a different error from
  // that of a unit not found at all.
  write_run({{"UnitB", {{"Answer", 5}}, {}, {}, ""}});
  EXPECT_THROW(load("UnitA"), ECompilerAbort);
  EXPECT_EQ(shown_messages.back().number, 10021);
  make_module_current(main_);
}

TEST_F(Units, BuildAllRecompilesAllButReleaseUnits) {
  release_unit = true;
  write_unit({"RelUnit", {{"R", 1}}, {}, {}, ""});
  release_unit = false;
  write_run({unit_b});
  // Set only once both files are written. TearDown clears it again, even if a check ends the test
  // early.
  build_all_modules = true;
  bool found = false;
  tqxumodule* b = search_and_read_header("UnitB", found);
  EXPECT_TRUE(b->compile_needed);
  EXPECT_EQ(b->recompile_reason, rr_build);
  tqxumodule* rel = search_and_read_header("RelUnit", found);
  EXPECT_FALSE(rel->compile_needed);
  make_module_current(main_);
}

// ---------------------------------------------------------------------------
// The search.

TEST_F(Units, WrongVersionEarlyInThePathGivesWayToAGoodFileLater) {
  // The source and the file both go to the directory second, so neither lies in the main program's
  // own directory, where the search could find it without the unit path.
  write_unit({"PathUnit", {{"V", 2}}, {}, {}, "second"});
  start_compilation();
  std::filesystem::create_directories(dir() + "first");
  std::filesystem::copy_file(dir() + "second/pathunit.qxu", dir() + "first/pathunit.qxu");
  {
    std::fstream f(dir() + "first/pathunit.qxu", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(3);
    f.write("206", 3);
  }
  reseal_data_checksum(dir() + "first/pathunit.qxu");
  // The order of these two calls is the order of the search: the unusable copy has to be met first
  // for the test to show that the search goes on.
  add_unit_path(dir() + "first");
  add_unit_path(dir() + "second");
  tqxumodule* u = load("PathUnit");
  EXPECT_EQ(u->state, ms_compiled);
  EXPECT_EQ(u->unit_file_name, dir() + "second/pathunit.qxu");
  EXPECT_EQ(const_value(u->interface_symtable, "V"), 2);
}

TEST_F(Units, SearchFindsFilesByPlace) {
  struct tcase {
    const char* what;
    std::vector<std::string> files;  // below the scratch directory
    std::string unit;
    std::string in_name;  // relative to the scratch directory
    std::string expected_source;
  } cases[] = {
      {"the main module's directory", {"lib/near.qx", "near.qx"}, "Near", "", "near.qx"},
      {"the unit path", {"lib/far.pas"}, "Far", "", "lib/far.pas"},
      {"a long name as 8 characters", {"lib/longunit.qx"}, "LongUnitName", "", "lib/longunit.qx"},
      {"an in-file name with .qx first", {"sub/x.qx", "sub/x.pas"}, "X", "sub/x.pas", "sub/x.qx"},
      {"an in-file name as given", {"sub/y.pas"}, "Y", "sub/y.pas", "sub/y.pas"},
  };
  // Added once for all cases, so lib is searched in the first one too, where near.qx lies in both
  // places and the one beside the main program must win.
  add_unit_path(dir() + "lib");
  for (const tcase& c : cases) {
    start_compilation();
    for (const std::string& f : c.files) {
      std::filesystem::create_directories(std::filesystem::path(dir() + f).parent_path());
      // The text does not matter, because the search only looks for names: LongUnitName, for
      // example, is found as longunit.qx, its first 8 letters in lower case.
      std::ofstream(dir() + f) << "unit x;";
    }
    const std::string in_name = c.in_name.empty() ? "" : dir() + c.in_name;
    tqxumodule* u = register_unit(main_, shortstring(c.unit), in_name);
    EXPECT_TRUE(u->search_unit_files(false)) << c.what;
    EXPECT_TRUE(u->sources_available) << c.what;
    EXPECT_TRUE(u->compile_needed) << c.what;
    // No case has a compiled file, so a source that is found always comes with this reason for
    // compiling.
    EXPECT_EQ(u->recompile_reason, rr_noqxu) << c.what;
    EXPECT_EQ(u->main_source, dir() + c.expected_source) << c.what;
    // Files left behind could be found by a later case, as the directories stay the same.
    for (const std::string& f : c.files) std::filesystem::remove(dir() + f);
  }
}

TEST_F(Units, CompiledUnitFileComesBeforeTheSource) {
  write_unit({"Both", {{"B", 1}}, {}, {}, "lib"});
  start_compilation();
  add_unit_path(dir() + "lib");
  tqxumodule* u = register_unit(main_, shortstring("Both"), std::string());
  make_module_current(u);
  EXPECT_TRUE(u->search_unit_files(false));
  // both.qx lies beside the compiled file and is no newer than the time stored in it, so it does
  // not ask for compiling.
  EXPECT_FALSE(u->compile_needed);
  EXPECT_EQ(u->unit_file_name, dir() + "lib/both.qxu");
  make_module_current(main_);
}

TEST_F(Units, UnitScopesPrefixTheName) {
  std::ofstream(dir() + "sys.scoped.qx") << "unit Sys.Scoped;";
  TCmdStrList scopes;
  scopes.append_string("Sys");
  TCmdStrList* saved = unit_scopes;
  // The global now points to a local list. It is put back right after the search, before the
  // checks, so it never outlives that list.
  unit_scopes = &scopes;
  tqxumodule* u = register_unit(main_, shortstring("Scoped"), std::string());
  const bool found = u->search_unit_files(false);
  unit_scopes = saved;
  EXPECT_TRUE(found);
  EXPECT_EQ(u->found_unit_scope, "Sys");
  EXPECT_EQ(u->real_module_name.value().str(), "Sys.Scoped");
  EXPECT_EQ(u->main_source, dir() + "sys.scoped.qx");
  scopes.free_all_items();
}

TEST_F(Units, RegisteringFindsALoadedUnitAndRefusesAnInterfaceCycle) {
  tqxumodule* a = register_unit(main_, shortstring("CycA"), std::string());
  EXPECT_EQ(register_unit(main_, shortstring("cyca"), std::string()), a) << "any case";
  EXPECT_TRUE(shown(10057));
  tqxumodule* b = register_unit(a, shortstring("CycB"), std::string());
  // Links B back to A by hand, as no load runs here, so that the cycle check has a chain to
  // follow.
  b->loaded_by = a;
  // B, in its interface, names A, which is in its interface too.
  EXPECT_THROW(register_unit(b, shortstring("CycA"), std::string()), ECompilerAbort);
  EXPECT_EQ(shown_messages.back().number, 10020);
  EXPECT_EQ(shown_messages.back().text, "Circular unit reference between CycB and CycA");
  // Through an implementation there is no cycle.
  b->parsing_interface = false;
  EXPECT_EQ(register_unit(b, shortstring("CycA"), std::string()), a);
}

}  // namespace
}  // namespace qxc::testing_units

namespace qxc::testing_units {
namespace {

// Whole loads that compile what must be compiled, with a stand-in unit
// compiler that compiles each unit from the shape it has now.
TEST_F(UnitFixture, LoadingRecompilesWhatChangedAndNothingElse) {
  const tunitshape b_new_interface{"UnitB", {{"Answer", 41}}, {{"Hidden", 7}}, {}, ""};
  const tunitshape b_new_implementation{"UnitB", {{"Answer", 42}}, {{"Hidden", 70}}, {}, ""};
  struct tcase {
    const char* what;
    tunitshape b_now;
    bool touch_b;
    bool build_all;
    // The order tells how the load went, as each name is recorded when its compilation starts.
    // After an interface change UnitB comes first: it is loaded for UnitA, its new checksum does
    // not fit, and then UnitA is compiled. With build all, UnitA is due at once and its
    // compilation loads UnitB, so UnitA comes first.
    std::vector<std::string> compiled;
    bool crc_changed;
  } cases[] = {
      {"nothing changed", unit_b, false, false, {}, false},
      {"B touched, same text", unit_b, true, false, {"unitb.qx"}, false},
      {"B's interface changed", b_new_interface, true, false, {"unitb.qx", "unita.qx"}, true},
      {"B's implementation changed", b_new_implementation, true, false, {"unitb.qx"}, false},
      {"build all", unit_b, false, true, {"unita.qx", "unitb.qx"}, false},
  };
  for (const tcase& c : cases) {
    start_compilation();
    write_run({unit_b, unit_a});
    // A changed shape exists only in memory and the source text stays the same, so without the
    // later time the loader would have no reason to compile UnitB.
    if (c.touch_b) touch_later(dir() + "unitb.qx", 100);
    compile_from_shapes({c.b_now, unit_a});
    build_all_modules = c.build_all;
    tqxumodule* a = load("UnitA");
    // Switched off before the second load below, which must find nothing to compile.
    build_all_modules = false;
    EXPECT_EQ(compiled_sources, c.compiled) << c.what;
    EXPECT_EQ(a->state, ms_compiled) << c.what;
    EXPECT_EQ(shown(10041), c.touch_b) << c.what;
    EXPECT_EQ(shown(10028), c.crc_changed) << c.what;
    EXPECT_EQ(active_module, main_) << c.what;
    auto* used = static_cast<tused_unit*>(a->used_units->first);
    ASSERT_NE(used, nullptr) << c.what;
    // Holds after a recompile too: the use entry must carry the checksum of UnitB as it is now,
    // not the one from the old file.
    EXPECT_EQ(used->interface_checksum, used->module->interface_checksum) << c.what;
    // The files written now load without compiling anything.
    start_compilation();
    // With no shapes left, any compilation would fail the test and also leave its name in the
    // list, which this call has just emptied.
    compile_from_shapes({});
    EXPECT_EQ(load("UnitA")->state, ms_compiled) << c.what;
    EXPECT_TRUE(compiled_sources.empty()) << c.what;
  }
}

}  // namespace
}  // namespace qxc::testing_units
