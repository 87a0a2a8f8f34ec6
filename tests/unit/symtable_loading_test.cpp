// Tests of loading whole unit tables from damaged compiled-unit files: every
// byte of a representative table changed, every truncation, and the stored
// references, indices and entries that do not fit together.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "driver/classes/cstreams.h"
#include "driver/constint.h"
#include "driver/systems.h"
#include "nodes/nbas.h"
#include "nodes/node.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "nodetestkit.h"
#include "symtable_fixture.h"
#include "unitfile_reading.h"

using namespace qxc;
using namespace qxc::testing_symtable;
using namespace qxc::testing_unitfile;

namespace {

using bytes = std::vector<std::uint8_t>;

class DamagedTables : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    module_ = new_module("MAIN", 1);
  }
  void TearDown() override {
    void_type = nullptr;
    SymtableFixture::TearDown();
  }

  // A unit table with one of each common kind of definition and symbol:
  // ordinals, a float, strings, an enumeration with its values, a set, an
  // array, a pointer, a record with fields, a routine type, a routine with
  // a parameter, a constant and a variable.
  tglobalsymtable* representative_table() {
    auto* t = create<tglobalsymtable>("Main", 1);
    const auto v = constexprint_from_int64;
    auto* byte = create<torddef>(u8bit, v(0), v(255), false);
    auto* int64 = create<torddef>(s64bit, v(INT64_MIN), v(INT64_MAX), false);
    void_type = create<torddef>(uvoid, v(0), v(0), false);
    auto* real = create<tfloatdef>(s64real, false);
    auto* colours = create<tenumdef>();
    colours->set_max_value(2);
    auto* record = crecorddef->construct("TRec", create<trecordsymtable>("TRec", 0, 1, 8));
    auto* procvar = create<tprocvardef>(1, false);
    tprocdef* routine = tprocdef::construct(1, false);
    const std::vector<tstoreddef*> defs = {
        byte, int64, static_cast<tstoreddef*>(void_type), real, tstringdef::construct_short(20, false),
        tstringdef::construct_ansi(1252, false), tstringdef::construct_unicode(false), colours,
        create<tsetdef>(colours, 1, 2, false), create<tarraydef>(0, 9, byte), create<tpointerdef>(byte, false),
        record, procvar, routine};
    for (tstoreddef* d : defs) t->add_definition(d);
    static_cast<tarraydef*>(t->definitions->item_at(9))->assign_element_def(int64);
    record->append_fields({byte, int64, real});

    t->insert_symbol(ttypesymclass->construct("TColour", colours), false);
    const char* names[] = {"Red", "Green", "Blue"};
    for (std::int32_t i = 0; i < 3; ++i) t->insert_symbol(tenumsymclass->construct(names[i], colours, i), false);
    t->insert_symbol(ttypesymclass->construct("TRec", record), false);
    procvar->result_def = int64;
    procvar->parameter_table->insert_symbol(tparavarsymclass->construct("a", 10, vs_value, byte, {}), false);
    procvar->rebuild_parameter_list();
    routine->result_def = real;
    routine->routine_kind = potype_function;
    routine->calling_convention = pocall_cdecl;
    routine->parameter_table->insert_symbol(tparavarsymclass->construct("x", 10, vs_const, int64, {}), false);
    routine->rebuild_parameter_list();
    tprocsym* proc = tprocsymclass->construct("Run");
    proc->overloads->append(routine);
    routine->routine_symbol = proc;
    t->insert_symbol(proc, false);
    t->insert_symbol(tconstsym::construct_ordinal("Limit", constord, v(-42), int64), false);
    t->insert_symbol(tstaticvarsymclass->construct("Counter", vs_value, byte, {}), false);
    return t;
  }

  // The bytes of a compiled-unit file of this deliverable's processor and
  // Linux, its entries written by the body.
  static bytes unit_file(const std::function<void(Tcompilerqxufile&)>& body) {
    auto* stream = create<TCMemoryStream>();
    auto* out = create<Tcompilerqxufile>("mem.qxu");
    EXPECT_TRUE(out->start_writing_on_stream(stream));
    out->header.common.cpu = static_cast<std::uint16_t>(target_cpu);
    out->header.common.target = static_cast<std::uint16_t>(target_system.system);
    body(*out);
    out->flush();
    out->store_header();
    EXPECT_FALSE(out->error);
    free_object(out);
    const auto* p = static_cast<const std::uint8_t*>(stream->memory());
    bytes b(p, p + stream->size());
    free_object(stream);
    return b;
  }

  // The file of the table: the announcement of the module's lists and
  // reference data, then the table's entries.
  bytes representative_file() {
    tglobalsymtable* t = representative_table();
    // The module's own interface table: its references name no other unit.
    TSymtable::release(module_->interface_symtable);
    module_->interface_symtable = t;
    t->register_all();
    t->build_reference_records();
    bytes b = unit_file([&](Tcompilerqxufile& out) {
      write_announcement(out, table_follows_entry, *module_);
      t->write_to_unit_file(out);
    });
    module_->interface_symtable = nullptr;
    TSymtable::release(t);
    void_type = nullptr;
    return b;
  }

  // A tree of the basic nodes and a temp's life, with no types named.
  bytes tree_file() {
    register_node_classes();
    ttempcreatenode* t = testing_nodes::temp(nullptr, 4);
    tnode* root = testing_nodes::block({testing_nodes::nothing(), t, testing_nodes::temp_ref(t),
                                        testing_nodes::temp_delete(t)});
    root->build_deref_data();
    bytes b = unit_file([&](Tcompilerqxufile& out) {
      write_announcement(out, tree_follows_entry, *module_);
      write_node_tree_entry(out, root);
    });
    delete root;
    return b;
  }

  // What loading the bytes gives: "loaded", "message N" or "internal N".
  std::string outcome_of(const bytes& b, treadtally* tally_out = nullptr) {
    shown_messages.clear();
    internal_errors.clear();
    auto* stream = create<TCMemoryStream>();
    if (!b.empty()) stream->write_from(b.data(), static_cast<std::int32_t>(b.size()));
    stream->move_to_position(0);
    auto* f = create<Tcompilerqxufile>("mem.qxu");
    std::string outcome = "loaded";
    treadtally tally;
    if (f->open_on_stream(stream)) {
      try {
        read_unit_file_contents(*f, *module_, module_->id, tally);
      } catch (const ECompilerAbort&) {
        if (!internal_errors.empty())
          outcome = "internal " + std::to_string(internal_errors.back());
        else if (!shown_messages.empty())
          outcome = "message " + std::to_string(shown_messages.back().number);
        else
          outcome = "abort";
      }
    }
    free_object(f);
    free_object(stream);
    if (tally_out != nullptr) *tally_out = tally;
    return outcome;
  }

  ttestmodule* module_ = nullptr;
};

// A clean load, the damaged-file messages, or an internal error the list or
// node readers give by design (a changed entry number makes the reading loop
// take a table entry for an assembler list).
bool is_damage_message(const std::string& outcome) {
  if (outcome == "loaded" || outcome == "message 10014" || outcome == "message 10016") return true;
  return outcome.rfind("internal ", 0) == 0 && is_readers_own_internal_error(std::stoi(outcome.substr(9)));
}

TEST_F(DamagedTables, TheRepresentativeTableLoadsWhole) {
  const bytes sound = representative_file();
  treadtally tally;
  ASSERT_EQ(outcome_of(sound, &tally), "loaded");
  EXPECT_EQ(tally.tables, 1);
  EXPECT_EQ(tally.definitions, 14);
  EXPECT_EQ(tally.symbols, 8);
}

TEST_F(DamagedTables, ATreeOfTempsLoadsWhole) {
  treadtally tally;
  ASSERT_EQ(outcome_of(tree_file(), &tally), "loaded");
  EXPECT_EQ(tally.trees, 1);
}

// Every byte after the header changed three ways, and every truncation, of
// the representative table and of a small node tree: each load ends in a
// clean load or in the damaged-file messages, never in another internal
// error, a crash or a sanitizer report.
TEST_F(DamagedTables, EveryChangedByteAndEveryCutEndsInAMessageOrALoad) {
  const std::pair<const char*, bytes> files[] = {{"table", representative_file()}, {"tree", tree_file()}};
  for (const auto& [what, sound] : files) {
    SCOPED_TRACE(what);
    ASSERT_GT(sound.size(), static_cast<std::size_t>(qxu_header_size));
    std::set<std::string> seen;
    for (std::size_t i = qxu_header_size; i < sound.size(); ++i) {
      for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
        bytes b = sound;
        b[i] ^= mask;
        const std::string outcome = outcome_of(b);
        seen.insert(outcome);
        EXPECT_TRUE(is_damage_message(outcome)) << "byte " << i << " ^ " << int{mask} << ": " << outcome;
      }
    }
    for (std::size_t n = qxu_header_size; n < sound.size(); ++n) {
      const std::string outcome = outcome_of(bytes(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(n)));
      seen.insert(outcome);
      EXPECT_TRUE(is_damage_message(outcome)) << "cut at " << n << ": " << outcome;
    }
    EXPECT_TRUE(seen.count("message 10014")) << "damage is noticed";
  }
}

// The places the byte changes above reach only by chance, each with the
// outcome its check gives.
TEST_F(DamagedTables, ReferencesIndicesAndEntriesThatDoNotFit) {
  const bytes sound = representative_file();
  // The first definition entry holds the ordinal type's index (0) right
  // after its 6-byte header; the first symbol entry its name, then its index.
  auto find_entry = [&](std::uint8_t number) {
    for (std::size_t i = qxu_header_size; i + 6 <= sound.size();) {
      std::int32_t size;
      std::memcpy(&size, &sound[i], 4);
      if (sound[i + 5] == number) return i;
      i += 6 + static_cast<std::size_t>(size);
    }
    ADD_FAILURE() << "no entry " << int{number};
    return std::size_t{0};
  };
  const std::size_t first_def = find_entry(40);
  auto with = [&](const std::function<void(bytes&)>& change) {
    bytes b = sound;
    change(b);
    return b;
  };
  auto second_ordinal_index_at = [&] {
    std::size_t i = first_def;
    std::int32_t size;
    std::memcpy(&size, &sound[i], 4);
    return i + 6 + static_cast<std::size_t>(size) + 6;
  };
  struct Case {
    const char* what;
    bytes file;
    const char* outcome;
  };
  const Case cases[] = {
      {"sound", sound, "loaded"},
      {"a second definition under index 0",
       with([&](bytes& b) { std::memset(&b[second_ordinal_index_at()], 0, 4); }), "message 10014"},
      {"an entry with a byte left over",
       with([&](bytes& b) {
         // The table options entry (91) comes first after the announcement:
         // one more byte in its size takes the next header's first byte.
         const std::size_t options = find_entry(91);
         std::int32_t size;
         std::memcpy(&size, &b[options], 4);
         ++size;
         std::memcpy(&b[options], &size, 4);
       }),
       "message 10014"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome_of(c.file), c.outcome) << c.what;
}

// Writes the table and tree seeds of the compiled-unit fuzz target into the
// directory QXC_SEED_DIR names (run by hand in the i386 build when the
// stored forms change: --gtest_also_run_disabled_tests).
TEST_F(DamagedTables, DISABLED_WriteFuzzSeeds) {
  const char* dir = std::getenv("QXC_SEED_DIR");
  ASSERT_NE(dir, nullptr);
  const tsystemcpu saved_cpu = target_cpu;
  const tsystem saved_system = target_system.system;
  target_cpu = cpu_i386;
  target_system.system = system_i386_linux;
  const std::pair<const char*, bytes> seeds[] = {{"table.qxu", representative_file()}, {"tree.qxu", tree_file()}};
  target_cpu = saved_cpu;
  target_system.system = saved_system;
  for (const auto& [name, b] : seeds) {
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
}

}  // namespace
