// Package files written and read back, the library form of their units,
// damaged package files, and the packages a compilation loads and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmbase.h"
#include "driver/crcsum.h"
#include "driver/systems.h"
#include "link/export.h"
#include "modules/kzqxu.h"
#include "parser/parsestart.h"
#include "package_fixture.h"

namespace qxc::testing_packages {
namespace {

using testing_scanner::shown_messages;

// Offsets count from the start of the file, so they can index the bytes directly. The size covers
// the body alone, so the next entry header stands at body + size.
struct tentryspan {
  std::uint8_t number;
  std::size_t start;  // of the entry header
  std::size_t body;
  std::uint32_t size;
};

// The entries of a package file's descriptive part, up to the closing one.
std::vector<tentryspan> package_entries(const std::string& bytes) {
  std::vector<tentryspan> out;
  std::size_t at = pcp_header_size;
  // A file cut off inside an entry header ends the walk here, so the header fields below are never
  // read past the end. A body's size is not checked against the file, which is why callers first
  // compare the number of entries they expect.
  while (at + entry_header_size <= bytes.size()) {
    // An entry header carries the body's size in its first four bytes and the entry number at byte
    // 5. The number is taken as unsigned, since 255 held in a signed char would come out as -1.
    tentryspan e{static_cast<std::uint8_t>(bytes[at + 5]), at, at + entry_header_size,
                 package_u32_at(bytes, at)};
    out.push_back(e);
    // The closing entry is stored before the walk stops, so callers can take its body as the end
    // of the descriptive part.
    if (e.number == end_entry_number) break;
    // An empty entry still moves the position on by a whole header, so the walk cannot stand
    // still.
    at = e.body + e.size;
  }
  return out;
}

using Packages = PackageFixture;

TEST_F(Packages, APackageFileOfTwoUnitsHasItsHeaderEntriesAndAlignedUnits) {
  tqxumodule* u1 = write_linked_unit("Alpha");
  tqxumodule* u2 = write_linked_unit("Beta");
  ASSERT_TRUE(save_package("Pk", {u1, u2}));
  const std::string bytes = file_bytes(dir() + "pk.pcp");
  // The checks below read header fields up to byte 31 without a bounds check of their own, so a
  // shorter file has to end the test here.
  ASSERT_GE(bytes.size(), 64u);
  EXPECT_EQ(bytes.substr(0, 6), "PCP003");
  EXPECT_EQ(u32_at(bytes, 24), 0u);  // required packages
  EXPECT_EQ(u32_at(bytes, 28), 2u);  // contained units
  // The mask leaves other flag bits free to be set or clear.
  EXPECT_EQ(u32_at(bytes, 12) & 0x1000u, 0x1000u);
  EXPECT_EQ(bytes.size() % 16, 0u);

  const std::vector<tentryspan> entries = package_entries(bytes);
  std::vector<int> numbers;
  for (const auto& e : entries) numbers.push_back(e.number);
  // Later checks pick entries by position, so the order matters as much as the numbers: index 2 is
  // 244 with the count of required packages, index 4 is 246 with the count of units, index 6 is
  // 243 with the units' places and index 7 is the closing entry.
  EXPECT_EQ(numbers, (std::vector<int>{93, 92, 244, 245, 246, 247, 243, 255}));
  ASSERT_EQ(entries.size(), 8u);
  // No required packages: a count of 0 and an empty list.
  EXPECT_EQ(u32_at(bytes, entries[2].body), 0u);
  EXPECT_EQ(entries[3].size, 0u);
  // The checksum covers the bodies of the entries 93 to 247.
  std::uint32_t crc = 0;
  // The sum runs on from one body to the next and leaves out the entry headers. Indexes 0 to 5 are
  // the entries 93, 92, 244, 245, 246 and 247; entry 243, which holds the offsets and sizes, is
  // not part of it.
  for (std::size_t i = 0; i < 6; ++i)
    crc = crc32_accumulate(crc, bytes.data() + entries[i].body, static_cast<std::int32_t>(entries[i].size));
  EXPECT_EQ(u32_at(bytes, 20), crc);
  // The header field holds the length of the descriptive part without the file header. It ends
  // right after the header of the closing entry.
  EXPECT_EQ(u32_at(bytes, 16), entries[7].body - pcp_header_size);

  // Each unit starts on a multiple of 16 behind 1 to 16 zero bytes.
  std::size_t previous_end = entries[7].body;
  for (int i = 0; i < 2; ++i) {
    // Entry 243 has eight bytes for each unit, the offset in the file and then the size. For the
    // second unit the offset is at body + 8 and the size at body + 12.
    const std::uint32_t offset = u32_at(bytes, entries[6].body + 8 * i);
    const std::uint32_t size = u32_at(bytes, entries[6].body + 8 * i + 4);
    SCOPED_TRACE(i);
    EXPECT_EQ(offset % 16, 0u);
    // The subtraction is unsigned: a unit that began before the end of the previous one would give
    // a huge value and fail the upper limit of 16.
    const std::size_t padding = offset - previous_end;
    EXPECT_GE(padding, 1u);
    EXPECT_LE(padding, 16u);
    // Padding is written even when none is needed for alignment. A previous end of 160 puts the
    // next unit at 176 behind 16 zero bytes; a previous end of 165 also leads to 176, behind 11.
    if (previous_end % 16 == 0) {
      EXPECT_EQ(padding, 16u);
    }
    EXPECT_EQ(bytes.substr(previous_end, padding), std::string(padding, '\0'));
    EXPECT_EQ(bytes.substr(offset, 3), "QXU");
    previous_end = offset + size;
  }
  // The last unit is padded by the same rule, which is what makes the whole file a multiple of 16
  // long.
  const std::size_t tail = bytes.size() - previous_end;
  EXPECT_GE(tail, 1u);
  EXPECT_LE(tail, 16u);
}

TEST_F(Packages, APackageFileReadsBackAndHandsOutItsUnitsInTheLibraryForm) {
  tqxumodule* u1 = write_linked_unit("Alpha");
  // Beta has mf_no_link in place of mf_static_linked. Either flag is enough for a unit to go into
  // a package.
  tqxumodule* u2 = write_linked_unit("Beta", mf_no_link);
  ASSERT_TRUE(save_package("Pk", {u1, u2}));
  // A new compilation frees the units written before it.
  const std::string beta_file = extract_file_name(u2->unit_file_name);
  // The rewrite gave the package module the units' objects and libraries.
  start_compilation();

  auto* package = create<tpcppackage>(shortstring("Pk"));
  package->load();
  // The package module was given this name with the scratch directory in front; what is read back
  // has no directory.
  EXPECT_EQ(package->library_file_name, "libpk.so");
  ASSERT_EQ(package->contained_unit_count(), 2);
  EXPECT_EQ(package->contained_units->name_at(0).str(), "ALPHA");
  // The name was copied before the new compilation began, because u2 no longer points to a living
  // module here.
  EXPECT_EQ(package->contained_unit_at(1)->unit_file_name, beta_file);
  EXPECT_EQ(package->required_packages->count(), 0);

  tmodule* other = new_module("other", true);
  // The lookup goes by the module tied to a contained unit and not by name. The module called
  // "other" gets nothing until it is tied to the first unit, and then gets the stream of ALPHA.
  EXPECT_EQ(package->unit_file_stream(other), nullptr);
  package->contained_unit_at(0)->module = other;
  TCStream* window = package->unit_file_stream(other);
  ASSERT_NE(window, nullptr);
  auto* f = create<tqxufile>("alpha-in-package");
  // The window presents the unit's bytes as a file of their own, so the ordinary unit reader finds
  // the magic at its start.
  ASSERT_TRUE(f->open_on_stream(window));
  EXPECT_TRUE(f->has_valid_magic());
  const std::uint32_t flags = f->header.common.flags;
  // The unit was written with mf_static_linked alone; the library flags come from the rewrite done
  // while the package was saved.
  EXPECT_NE(flags & mf_in_library, 0u);
  EXPECT_NE(flags & mf_shared_linked, 0u);
  // The first list of shared libraries is the package's; the unit's own
  // (empty) one is copied after it.
  ASSERT_TRUE(f->skip_until_entry(7));
  // The library name is "imp" followed by the package name in the spelling it was saved with.
  EXPECT_EQ(f->read_ansistring(), "impPk");
  EXPECT_EQ(f->read_uint32(), 8u);
  // Nothing follows the one name, so the unit's own "libextraalpha.so" is not in this list.
  EXPECT_TRUE(f->at_end_of_entry());
  EXPECT_FALSE(f->error);
  free_object(f);
  // The window is freed apart from the reader that used it, and before the package that handed it
  // out.
  free_object(window);
  free_object(package);
}

TEST_F(Packages, TheRewriteGivesTheUnitsObjectsAndLibrariesToThePackage) {
  tqxumodule* u1 = write_linked_unit("Alpha");
  tmodule* package_module = new_module("Pk", false);
  // The rewrite adds the object files and libraries to the current module, so the package module
  // must be current before the call.
  make_module_current(package_module);
  auto* out = create<TCMemoryStream>();
  ASSERT_TRUE(rewrite_unit_file_for_library(u1->unit_file_name, out));
  EXPECT_TRUE(package_module->other_object_files->contains_name("alpha.o"));
  // The unit names the library "libextraalpha.so"; it is recorded without the "lib" in front and
  // the ".so" behind.
  EXPECT_TRUE(package_module->other_shared_libraries->contains_name("extraalpha"));
  free_object(out);
  make_module_current(main_);
}

TEST_F(Packages, TheRewriteRefusesUnitsThatCannotGoIntoALibrary) {
  tqxumodule* unit = write_linked_unit("Alpha");
  const std::string good = file_bytes(unit->unit_file_name);
  // The text is the message up to the file's path, which the check appends. A case without a
  // damage function stands for a file that does not exist.
  struct tcase {
    const char* what;
    const char* text;
    std::function<void(std::string&)> damage;
  };
  // Each damage changes one property of a good file, so the message can have one cause. The
  // version case overwrites the last digit alone, hence the 206 in its text. The "not linked" case
  // clears two flags, because either of them would let the unit pass.
  const std::vector<tcase> cases = {
      {"missing", "Could not open : ", nullptr},
      {"magic", "Not a QXU File : ", [](std::string& b) { b[0] = 'X'; }},
      {"version", "Wrong QXU Version 206 in ", [](std::string& b) { b[5] = '6'; }},
      {"in library", "QXU is already in a library : ", [](std::string& b) { put_u32(b, 12, u32_at(b, 12) | mf_in_library); }},
      {"not linked", "QXU is not static linked : ",
       [](std::string& b) { put_u32(b, 12, u32_at(b, 12) & ~(mf_static_linked | mf_no_link)); }},
      {"no objects", "No files to be linked found : ", [](std::string& b) {
         // The first entry's header becomes a closing one.
         b[qxu_header_size + 5] = static_cast<char>(end_entry_number);
       }},
  };
  tmodule* package_module = new_module("Pk", false);
  make_module_current(package_module);
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir() + "damaged.qxu";
    // The cases share one path, so a file left by an earlier case must go, or the missing file
    // would be found after all.
    std::filesystem::remove(path);
    if (c.damage) {
      // Damage goes into a fresh copy, so the cases do not add up.
      std::string bytes = good;
      c.damage(bytes);
      write_bytes(path, bytes);
    }
    shown_texts.clear();
    // Both records start empty for each case, which lets the checks below ask for exactly one text
    // and one error per refusal.
    compiler_status.error_count = 0;
    auto* out = create<TCMemoryStream>();
    EXPECT_FALSE(rewrite_unit_file_for_library(path, out));
    free_object(out);
    ASSERT_EQ(shown_texts.size(), 1u);
    EXPECT_NE(shown_texts[0].find(std::string(c.text) + path), std::string::npos) << shown_texts[0];
    EXPECT_EQ(compiler_status.error_count, 1);
  }
  make_module_current(main_);
}

// A unit that cannot be rewritten leaves no package file behind.
TEST_F(Packages, APackageWithARefusedUnitIsNotSaved) {
  tqxumodule* u1 = write_linked_unit("Alpha");
  // With 0 as the extra flags neither mf_static_linked nor mf_no_link is added, so Beta is refused
  // while Alpha alone would pass.
  tqxumodule* u2 = write_linked_unit("Beta", 0);
  EXPECT_FALSE(save_package("Pk", {u1, u2}));
  EXPECT_TRUE(text_shown("QXU is not static linked : "));
  // save_package takes its scratch directory and lower-case file name from the package, so this is
  // the path a successful save would have left.
  EXPECT_FALSE(std::filesystem::exists(dir() + "pk.pcp"));
}

TEST_F(Packages, ARenamedPackageFileStillLoads) {
  ASSERT_TRUE(save_package("Pk", {write_linked_unit("Alpha")}));
  std::filesystem::rename(dir() + "pk.pcp", dir() + "other.pcp");
  // The package is looked up by its file name, while the name inside the file is still Pk. The
  // difference is reported and loading goes on.
  auto* package = create<tpcppackage>(shortstring("Other"));
  package->load();
  EXPECT_TRUE(text_shown("Package was renamed: Other"));
  EXPECT_EQ(package->contained_unit_count(), 1);
  free_object(package);
}

TEST_F(Packages, AHeaderOfAnotherMachineOrFormatIsRefused) {
  ASSERT_TRUE(save_package("Pk", {write_linked_unit("Alpha")}));
  const std::string good = file_bytes(dir() + "pk.pcp");
  // One byte at a fixed header offset is replaced; the rest of the file stays as it was saved.
  struct tcase {
    const char* what;
    std::size_t at;
    char value;
    int message;
  };
  const tcase cases[] = {
      {"magic", 0, 'Q', 13014},
      {"version", 5, '4', 13015},
      {"processor", 8, static_cast<char>(0x7E), 13016},
      {"target", 10, static_cast<char>(0x7E), 13017},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    bytes[c.at] = c.value;
    // The damaged copy goes under the upper-case name, which the search for the package also
    // accepts.
    write_bytes(dir() + "PK.pcp", bytes);
    std::filesystem::remove(dir() + "pk.pcp");
    shown_messages.clear();
    auto* package = create<tpcppackage>(shortstring("Pk"));
    EXPECT_THROW(package->load(), ECompilerAbort);
    free_object(package);
    const std::vector<std::int32_t> given = numbers();
    // Without two messages the index size() - 2 below would wrap around.
    ASSERT_GE(given.size(), 2u);
    // The particular reason comes just before the closing 13001. A package that cannot be found
    // ends with 13001 as well, so that number alone would not tell the cases apart.
    EXPECT_EQ(given[given.size() - 2], c.message);
    EXPECT_EQ(given.back(), 13001);
    std::filesystem::remove(dir() + "PK.pcp");
  }
}

// Counts and ranges come from the file: a damaged one is a read error of the
// package file, never an allocation of its claimed size or a read outside.
TEST_F(Packages, DamagedCountsAndRangesAreReadErrors) {
  ASSERT_TRUE(save_package("Pk", {write_linked_unit("Alpha")}));
  const std::string good = file_bytes(dir() + "pk.pcp");
  const std::vector<tentryspan> entries = package_entries(good);
  // The table below takes positions from entries 2, 4 and 6, so the list must be complete first.
  ASSERT_EQ(entries.size(), 8u);
  struct tcase {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  // The values test both ends of the range. Read as signed 32-bit numbers, 0xFFFFFFFF is -1 and
  // 0xFFFFFFF0 is -16. The offset 0x7FFFFFF0 is a multiple of 16, so it is its range and not its
  // alignment that is wrong, and offset 4 would place a unit inside the file header.
  const tcase cases[] = {
      {"required count", entries[2].body, 0x7FFFFFFF},
      {"negative required count", entries[2].body, 0xFFFFFFFF},
      {"unit count", entries[4].body, 0x10000000},
      {"unit offset beyond the file", entries[6].body, 0x7FFFFFF0},
      {"unit offset inside the header", entries[6].body, 4},
      {"unit size beyond the file", entries[6].body + 4, 0x7FFFFFFF},
      {"negative unit size", entries[6].body + 4, 0xFFFFFFF0},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    // Four bytes are overwritten in place, so no entry moves and the positions taken from the good
    // file stay valid.
    put_u32(bytes, c.at, c.value);
    write_bytes(dir() + "pk.pcp", bytes);
    shown_messages.clear();
    auto* package = create<tpcppackage>(shortstring("Pk"));
    EXPECT_THROW(package->load(), ECompilerAbort);
    free_object(package);
    EXPECT_TRUE(shown(13020));
  }
}

TEST_F(Packages, ChainedPackagesLoadWithOnlyTheFirstRequiredDirectly) {
  // The chain is built from its far end, since saving a package needs the objects of the packages
  // it requires. Those objects carry just a name here; they are not loaded.
  ASSERT_TRUE(save_package("Third", {write_linked_unit("Gamma")}));
  auto* third = create<tpcppackage>(shortstring("Third"));
  ASSERT_TRUE(save_package("Second", {write_linked_unit("Beta")}, {third}));
  auto* second = create<tpcppackage>(shortstring("Second"));
  ASSERT_TRUE(save_package("First", {write_linked_unit("Alpha")}, {second}));
  // A package does not take over the packages it requires: save_package has already freed the one
  // it built, and these two are still the test's to free.
  free_object(second);
  free_object(third);
  start_compilation();

  // The second argument keeps a repeated name quiet and the third marks the package as directly
  // required. First is the one name given; Second and Third come in through the lists of required
  // packages in the files.
  add_package_name("First", false, true);
  load_packages();
  ASSERT_EQ(package_list->count(), 3);
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < 3; ++i) {
    auto* entry = static_cast<tpackageentry*>(package_list->item_at(i));
    ASSERT_NE(entry->package, nullptr);
    names.push_back(entry->package->upper_case_name.value().str());
    // Loading appends the required packages behind the one that needs them, so the directly
    // required package is at index 0.
    EXPECT_EQ(entry->required_directly, i == 0);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
  tpackage* first = find_package_entry("first")->package;
  ASSERT_EQ(first->required_packages->count(), 1);
  // The required package is the same object as the one in the global list, so a package reached by
  // two ways is not held twice. The lookups in lower and upper case show that case does not
  // matter.
  EXPECT_EQ(first->required_packages->item_at(0), find_package_entry("SECOND")->package);

  // A unit of the third package, used by a unit of the package being built.
  tqxumodule* gamma = load("Gamma");
  EXPECT_TRUE(shown(10064));
  EXPECT_EQ(gamma->package, find_package_entry("THIRD")->package);
  tmodule* user = new_module("User", true);
  user->add_used_unit(gamma, true, nullptr);
  // Loading Gamma has shown messages of its own; they are dropped so that the warning can be
  // checked as the only one.
  shown_messages.clear();
  warn_indirect_package_units(user->used_units);
  EXPECT_EQ(numbers(), (std::vector<std::int32_t>{13028}));
  EXPECT_EQ(message_text(13028), "Unit Gamma is imported from indirectly required package Third");
}

TEST_F(Packages, APackageNamedTwiceIsADuplicateUnlessQuiet) {
  add_package_name("Pk", false, true);
  // The same name in another case is a duplicate too, but the quiet flag suppresses the message.
  // The third call is not quiet and gives the single 13003, and the list keeps one entry
  // throughout.
  add_package_name("PK", true, false);
  EXPECT_FALSE(shown(13003));
  add_package_name("pk", false, false);
  EXPECT_EQ(numbers(), (std::vector<std::int32_t>{13003}));
  EXPECT_EQ(package_list->count(), 1);
}

TEST_F(Packages, AMissingPackageIsFatal) {
  // Adding a name only notes it. The package file is looked for by load_packages, so that is where
  // the compilation ends.
  add_package_name("Nowhere", false, true);
  EXPECT_THROW(load_packages(), ECompilerAbort);
  EXPECT_TRUE(shown(13001));
}

TEST_F(Packages, AProgramLinksThePackageLibraryAndNotTheUnitsObjects) {
  ASSERT_TRUE(save_package("Pk", {write_linked_unit("Alpha")}));
  start_compilation();
  add_package_name("Pk", false, true);
  load_packages();
  tqxumodule* alpha = load("Alpha");
  ASSERT_NE(alpha->package, nullptr);
  EXPECT_NE(alpha->flags & mf_in_library, 0u);
  // Loading a unit from the package is not relied on to mark it; a package that is not marked adds
  // no library to the linker.
  mark_package_used(alpha->package);
  add_package_libraries(linker);
  std::vector<std::string> libraries;
  for (auto* item = linker->shared_lib_files->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next))
    libraries.push_back(item->str);
  // The library "libpk.so" reaches the linker as "pk", and no second name follows for the unit's
  // own library.
  EXPECT_EQ(libraries, (std::vector<std::string>{"pk"}));
}

// The imports a module recorded: "library:name" with "(var)" for variables.
std::vector<std::string> recorded_imports(tmodule* module) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < module->import_libraries->item_count(); ++i) {
    auto* library = static_cast<TImportLibrary*>(module->import_libraries->item_at(i));
    for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j) {
      auto* symbol = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
      // With the library "libpk.so" an entry reads "libpk.so:ALPHA_RUN" for a routine and
      // "libpk.so:ALPHA_V$indirect(var)" for a variable.
      out.push_back(std::string(library->name_text().view()) + ":" + std::string(symbol->name_text().view()) +
                    (symbol->is_variable ? "(var)" : ""));
    }
  }
  // Sorting makes the result independent of the order in which the imports were recorded.
  std::sort(out.begin(), out.end());
  return out;
}

// A program that uses a variable and a routine of a unit in a package, and
// references assembler symbols: those a unit of the package defines globally
// are imported from the package's library, the rest stay external.
TEST_F(Packages, AProgramImportsWhatItTakesFromAPackageUnitFromThePackageLibrary) {
  ASSERT_TRUE(save_package("Pk", {write_linked_unit("Alpha"), write_linked_unit("Beta")}));
  start_compilation();
  add_package_name("Pk", false, true);
  load_packages();
  tqxumodule* alpha = load("Alpha");
  tqxumodule* beta = load("Beta");
  ASSERT_NE(alpha->package, nullptr);
  ASSERT_NE(beta->package, nullptr);
  const std::string library = static_cast<tpcppackage*>(alpha->package)->library_file_name;
  ASSERT_FALSE(library.empty());

  TSymtable* table = alpha->interface_symtable;
  ASSERT_NE(table, nullptr);
  // The variable and the routine are put into the loaded unit's interface by hand, because the
  // written unit does not declare them.
  auto* variable = tstaticvarsym::construct_with_assembler_name(shortstring("V"), shortstring("ALPHA_V"), vs_value,
                                                                byte_type);
  table->insert_symbol(variable, false);
  tprocsym* run = tprocsymclass->construct(shortstring("Run"));
  table->insert_symbol(run, false);
  tprocdef* routine = tprocdef::construct(1, false);
  table->add_definition(routine);
  run->overloads->append(routine);
  routine->routine_symbol = run;
  if (routine->alias_names == nullptr) routine->alias_names = create<TCmdStrList>();
  // A routine is imported under each of its assembler names, so these two aliases lead to two
  // imports for a single use of Run.
  routine->alias_names->append_string("ALPHA_RUN");
  routine->alias_names->append_string("ALPHA_RUN2");
  // Beta offers its symbols by assembler name alone, with no symbol table entry. The local one is
  // there to show that a matching name is not enough.
  beta->add_defined_asm_symbol_name(shortstring("BETA_DATA"), AB_GLOBAL, AT_DATA);
  beta->add_defined_asm_symbol_name(shortstring("BETA_CODE"), AB_GLOBAL, AT_FUNCTION);
  beta->add_defined_asm_symbol_name(shortstring("BETA_LOCAL"), AB_LOCAL, AT_DATA);

  main_->note_external_symbol_use(variable);
  main_->note_external_symbol_use(run);
  main_->note_external_symbol_use(variable);  // noted once
  // This is the name that the noted use of the variable also leads to; the two together must give
  // one import.
  main_->add_referenced_asm_symbol_name(shortstring("ALPHA_V$indirect"), AB_EXTERNAL_INDIRECT, AT_DATA);
  // Beta defines BETA_DATA without the suffix. The reference is matched to that definition, and
  // the import keeps the "$indirect" name.
  main_->add_referenced_asm_symbol_name(shortstring("BETA_DATA$indirect"), AB_EXTERNAL_INDIRECT, AT_DATA);
  main_->add_referenced_asm_symbol_name(shortstring("BETA_CODE"), AB_EXTERNAL, AT_FUNCTION);
  // BETA_LOCAL is defined in the package but not globally, and no unit defines ELSEWHERE. Neither
  // may appear among the imports.
  main_->add_referenced_asm_symbol_name(shortstring("BETA_LOCAL"), AB_EXTERNAL, AT_DATA);
  main_->add_referenced_asm_symbol_name(shortstring("ELSEWHERE"), AB_EXTERNAL, AT_FUNCTION);
  // The imports are recorded for the current module, so the program must be current; the last
  // check makes sure that none went to alpha.
  make_module_current(main_);
  create_package_imports();

  std::vector<std::string> expected{library + ":ALPHA_RUN", library + ":ALPHA_RUN2",
                                    library + ":ALPHA_V$indirect(var)", library + ":BETA_CODE",
                                    library + ":BETA_DATA$indirect(var)"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(recorded_imports(main_), expected);
  EXPECT_TRUE(recorded_imports(alpha).empty());
}

// Keeps the names it is asked to export, variables marked.
class tpackageexportrecorder : public texportlib {
  QXC_CLASS(tpackageexportrecorder, texportlib)

  void export_routine(texported_item* item) override { keep(item); }
  void export_variable(texported_item* item) override { keep(item); }
  std::vector<std::string> names;

 private:
  // The recorder owns the item it is handed, so the name is copied out before the item is freed.
  void keep(texported_item* item) {
    names.push_back(std::string(item->name.value().view()) + (item->is_variable ? "(var)" : ""));
    free_object(item);
  }
};

// The units a package holds export their variables and routines; one of
// the implementation part only when it is public, and the unit's
// initialisation and the indirect symbols it defines.
TEST_F(Packages, APackageUnitExportsItsInterfaceAndPublicSymbols) {
  auto* writer = create<tpackageexportrecorder>();
  // The active export library is global. It is put back before the recorder is freed, so that it
  // never points to a freed object.
  texportlib* saved = active_export_library;
  active_export_library = writer;
  tmodule* unit = new_module("Gamma", true);
  // The unit is not compiled from a source, so both of its symbol tables are made here under the
  // same module number.
  unit->interface_symtable = create<tglobalsymtable>("GAMMA", unit->module_number);
  unit->implementation_symtable = create<tstaticsymtable>("GAMMA", unit->module_number);
  struct tvariablecase {
    const char* name;
    bool in_interface;
    bool is_public;
  };
  for (const tvariablecase& c : {tvariablecase{"GAMMA_IFACE", true, false}, tvariablecase{"GAMMA_PUB", false, true},
                                 tvariablecase{"GAMMA_HIDDEN", false, false}}) {
    auto* v = tstaticvarsym::construct_with_assembler_name(shortstring(c.name), shortstring(c.name), vs_value,
                                                           byte_type);
    if (c.is_public) v->var_options.include(vo_is_public);
    (c.in_interface ? unit->interface_symtable : unit->implementation_symtable)->insert_symbol(v, false);
  }
  // This flag alone accounts for the initialisation name among the exports. It is a routine, so it
  // is expected without "(var)".
  unit->flags |= mf_init;
  unit->add_defined_asm_symbol_name(shortstring("GAMMA_IND"), AB_INDIRECT, AT_DATA);
  // A plain global symbol is not exported for being defined; GAMMA_GLOB must be missing from the
  // list below.
  unit->add_defined_asm_symbol_name(shortstring("GAMMA_GLOB"), AB_GLOBAL, AT_DATA);
  export_unit_for_package(unit);
  const std::string init = compose_assembler_name(shortstring("INIT$"), unit->interface_symtable, shortstring()).str();
  // The comparison also fixes the order: interface variables, public ones of the implementation
  // part, the initialisation and then the indirect symbols.
  EXPECT_EQ(writer->names,
            (std::vector<std::string>{"GAMMA_IFACE(var)", "GAMMA_PUB(var)", init, "GAMMA_IND(var)"}));
  active_export_library = saved;
  free_object(writer);
}

// A unit's type tables where they were written (in the implementation part
// only a class's), an interface's identifier data and the bounds of the
// unit's resource-string table are exported as variables.
TEST_F(Packages, APackageUnitExportsTypeTablesIdentifiersAndResourceStringBounds) {
  auto* writer = create<tpackageexportrecorder>();
  texportlib* saved = active_export_library;
  active_export_library = writer;
  tmodule* unit = new_module("Delta", true);
  unit->interface_symtable = create<tglobalsymtable>("DELTA", unit->module_number);
  unit->implementation_symtable = create<tstaticsymtable>("DELTA", unit->module_number);
  struct ttypecase {
    const char* name;
    tobjecttyp kind;
    bool in_interface;
    bool with_guid;
    bool tables_written;
  };
  const ttypecase cases[] = {
      {"IWITHGUID", odt_interfacecom, true, true, false},   // IID and IIDSTR
      {"INOGUID", odt_interfacecorba, true, false, false},  // IIDSTR only
      {"TSHOWN", odt_class, false, false, true},            // both tables
      {"TQUIET", odt_class, false, false, false},           // nothing written
      {"TOLD", odt_object, false, false, true},             // no class: skipped
  };
  for (const ttypecase& c : cases) {
    TSymtable* table = c.in_interface ? unit->interface_symtable : unit->implementation_symtable;
    auto* def = create<tobjectdef>(c.kind, shortstring(c.name), nullptr, false);
    table->add_definition(def);
    if (c.with_guid) def->object_options.include(oo_has_valid_guid);
    // Setting the two states stands for tables that were written; no table is produced here.
    if (c.tables_written) {
      def->states.include(ds_rtti_table_written);
      def->states.include(ds_init_table_written);
    }
    auto* sym = create<ttypesym>(shortstring(c.name), def);
    // The type and its symbol must refer to each other, as they would after a declaration has been
    // parsed.
    def->type_sym = sym;
    table->insert_symbol(sym, false);
  }
  unit->flags |= mf_has_resourcestrings;
  export_unit_for_package(unit);
  // The expected names are composed by the same function that forms assembler names elsewhere, so
  // the test checks which names are exported and in what order, not how they are spelled.
  auto name = [&](const char* prefix, TSymtable* table, const char* suffix) {
    return compose_assembler_name(shortstring(prefix), table, shortstring(suffix)).str() + "(var)";
  };
  EXPECT_EQ(writer->names, (std::vector<std::string>{
                               name("IID", unit->interface_symtable, "IWITHGUID"),
                               name("IIDSTR", unit->interface_symtable, "IWITHGUID"),
                               name("IIDSTR", unit->interface_symtable, "INOGUID"),
                               name("RTTI", unit->implementation_symtable, "TSHOWN"),
                               name("INIT", unit->implementation_symtable, "TSHOWN"),
                               name("RESSTR", unit->implementation_symtable, "START"),
                               name("RESSTR", unit->implementation_symtable, "END"),
                           }));
  active_export_library = saved;
  free_object(writer);
}

TEST_F(Packages, AnUnusedPackageAddsNoLibrary) {
  ASSERT_TRUE(save_package("Pk", {write_linked_unit("Alpha")}));
  start_compilation();
  add_package_name("Pk", false, true);
  load_packages();
  // The package is loaded but never marked as used, which is the one step that differs from the
  // linking test above.
  add_package_libraries(linker);
  EXPECT_EQ(linker->shared_lib_files->first_item(), nullptr);
}

// A package source compiled as the main module under the test target: the
// checks of the units it holds run before the output stage, which has no
// assembler here and ends the compilation.
class PackageCompilation : public PackageFixture {
 protected:
  void SetUp() override {
    PackageFixture::SetUp();
    // The fixture's target must be set up first; TearDown goes the opposite way and frees the
    // export library before the rest.
    create_export_library();
    add_unit_path(dir());
  }
  void TearDown() override {
    free_export_library();
    PackageFixture::TearDown();
  }

  // The units written so far stay on disk; the compilation starts afresh.
  void compile_package_source(const std::string& source) {
    start_compilation();
    // No module may stay current while the modules are freed, and the pointers to the main module
    // are cleared along with them. Since write_linked_unit works on main_, units have to be
    // written before this function is called.
    make_module_current(nullptr);
    loaded_modules->free_all_items();
    main_source_module = nullptr;
    main_ = nullptr;
    shown_messages.clear();
    shown_texts.clear();
    compiler_status.error_count = 0;
    // The abort is expected for a correct source too, so it says nothing about the checks. Callers
    // have to look at the messages.
    EXPECT_THROW(compile_module_from_file(write_file("pk.pp", source)), ECompilerAbort);
    // The nesting level must return to 0 even though the compilation was left by an exception.
    EXPECT_EQ(compile_level, 0);
  }
};

TEST_F(PackageCompilation, TheUnitsAPackageHoldsAreChecked) {
  // Gamma is written before Alpha, whose shape refers to it.
  write_linked_unit("Gamma");
  write_unit(testing_units::tunitshape{"Alpha", {{"A", 1}}, {}, {"Gamma"}});
  write_linked_unit("Denied", mf_static_linked | mf_package_deny);
  struct tcase {
    const char* what;
    const char* source;
    std::int32_t message;  // 0: none of the three
    const char* text;
  };
  const tcase cases[] = {
      {"a unit pulled in by a contained unit", "package Pk; contains Alpha; end.", 13005,
       "Unit Gamma is implicitely imported into package Pk"},
      {"a unit that may not be in a package", "package Pk; contains Denied; end.", 13004,
       "Unit Denied can not be part of a package"},
      {"the units named", "package Pk; contains Alpha, Gamma; end.", 0, ""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    compile_package_source(c.source);
    // Every case ends in an abort with messages of its own, so the good case can only ask that
    // none of these three was shown.
    const bool any = shown(13004) || shown(13005) || shown(13027);
    if (c.message == 0) {
      EXPECT_FALSE(any);
    } else {
      EXPECT_TRUE(shown(c.message));
      EXPECT_EQ(message_text(c.message), c.text);
    }
  }
}

// The required package comes from the requires list or from the command
// line, whose packages the package compiler keeps.
TEST_F(PackageCompilation, AUnitOfARequiredPackageCannotBeContainedAgain) {
  ASSERT_TRUE(save_package("Base", {write_linked_unit("Gamma")}));
  for (bool from_command_line : {false, true}) {
    SCOPED_TRACE(from_command_line ? "command line" : "requires list");
    // The packages of the previous round are forgotten, so in the second round Base can come from
    // the command line alone. The reset must stand before the name is added, or it would drop that
    // as well.
    reset_packagesupport_state();
    if (from_command_line) add_package_name("Base", true, true);
    compile_package_source(from_command_line ? "package Pk; contains Gamma; end."
                                             : "package Pk; requires Base; contains Gamma; end.");
    EXPECT_TRUE(shown(10064));
    EXPECT_TRUE(shown(13027));
    EXPECT_EQ(message_text(13027), "Unit Gamma is already contained in package Base");
  }
}

// Writes no table; notes whether duplicate names were allowed while it was
// asked to, and the names it was given.
class tpackagetablerecorder : public texportlib {
  QXC_CLASS(tpackagetablerecorder, texportlib)

  void export_routine(texported_item* item) override { keep(item); }
  void export_variable(texported_item* item) override { keep(item); }
  void generate_export_table() override {
    ++tables;
    // The flag is copied during the call, because it is already cleared when the test can look at
    // it.
    duplicates_allowed = allow_duplicate_exports;
  }
  std::int32_t tables = 0;
  bool duplicates_allowed = false;
  std::vector<std::string> names;

 private:
  void keep(texported_item* item) {
    names.push_back(std::string(item->name.value().view()));
    free_object(item);
  }
};

// The package's table is written with duplicate names allowed (its units may
// export one routine under several names), and the flag is cleared after it;
// the package's own name is a unit symbol of its table.
TEST_F(PackageCompilation, ThePackageTableAllowsDuplicateNamesWhileItIsWritten) {
  write_linked_unit("Gamma");
  // The library made by SetUp is freed before the recorder takes its place, or nothing would point
  // to it any more. The recorder stays active and is left to TearDown.
  free_export_library();
  auto* recorder = create<tpackagetablerecorder>();
  active_export_library = recorder;
  compile_package_source("package Pk.Sub; contains Gamma; end.");
  EXPECT_EQ(recorder->tables, 1);
  EXPECT_TRUE(recorder->duplicates_allowed);
  EXPECT_FALSE(recorder->allow_duplicate_exports);
  // The pointer was cleared before compiling, so a module found here is the one just compiled. It
  // is still there after the abort.
  ASSERT_NE(main_source_module, nullptr);
  TSymtable* table = main_source_module->implementation_symtable;
  ASSERT_NE(table, nullptr);
  // The whole dotted name is one symbol, stored in upper case.
  auto* unit_symbol = static_cast<tsym*>(table->find_plain(shortstring("PK.SUB")));
  ASSERT_NE(unit_symbol, nullptr);
  EXPECT_EQ(unit_symbol->sym_kind, unitsym);
  EXPECT_NE(table->find_plain(shortstring("PK")), nullptr);  // the namespace of the dotted name
}

// Where no target has packages the source is still read to its end.
TEST_F(PackageCompilation, ATargetWithoutPackagesRefusesThePackageAndGoesOn) {
  write_linked_unit("Gamma");
  // SetUp has added package support to the target, so it is taken away again before the
  // compilation starts.
  target_system.flags.exclude(tf_supports_packages);
  compile_package_source("package Pk; contains Gamma; end.");
  ASSERT_TRUE(shown(3344));
  EXPECT_TRUE(shown(10026));
  const std::vector<std::int32_t> given = numbers();
  // Another message must follow 3344, which shows that reading went on after the refusal. The
  // assertion above guarantees that the list is not empty, so end() - 1 is a valid position.
  EXPECT_NE(std::find(given.begin(), given.end(), 3344), given.end() - 1);
}

}  // namespace
}  // namespace qxc::testing_packages
