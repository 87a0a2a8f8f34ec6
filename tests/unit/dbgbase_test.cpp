// Tests of the debug-writer base: the order and the once-only writing of
// definitions and symbols, the queue of postponed objects, the walk over used
// units, the writer of each module and the internal errors of bad states.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/parabase.h"
#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "modulecompile_fixture.h"
#include "output/dbgbase.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;

namespace {

// The hooks that fill these two lists are lambdas without captures, so their results have to go to
// variables outside the fixture.
std::vector<std::int32_t> dbgbase_internal_errors;
std::vector<std::string> dbgbase_shown_texts;

// A format that writes nothing but a line per call into its log.  A
// definition can name others it refers to (written from inside its own
// entry), others it only makes used, and be postponed once by its
// begin_def_entry, as a format does with an object whose parent comes first.
class tdbgtestwriter : public TDebugInfo {
  QXC_CLASS(tdbgtestwriter, TDebugInfo)

 public:
  tdbgtestwriter() = default;

  std::vector<std::string> log;
  // Gives log lines a readable name in place of an address; an object that was not entered is
  // logged as "?".
  std::map<const TObject*, std::string> names;
  // Each definition listed here is passed to append_definition while the entry of its key is still
  // being written, which is how a cycle of references arises.
  std::map<const tdef*, std::vector<tdef*>> writes_along;
  // These are only switched from unused to used, so it is left to the walk over the table to find
  // and write them.
  std::map<const tdef*, std::vector<tdef*>> makes_used;
  std::set<const tdef*> postpone_once;

  std::string name_of(const TObject* o) const {
    auto it = names.find(o);
    return it == names.end() ? std::string("?") : it->second;
  }

  // Erasing from the set makes the postponement happen once: the first entry is put off, the
  // second finds nothing to erase and goes on. The state is set to queued before the method
  // returns, and append_definition then writes no entry for the object.
  void begin_def_entry(TAsmList* /*list*/, tdef* def) override {
    if (postpone_once.erase(def) == 0) return;
    log.push_back("postpone " + name_of(def));
    def->debug_state = dbg_state_queued;
    defs_to_write->append(def);
  }
  void append_orddef(TAsmList* list, torddef* def) override { note(list, "ord", def); }
  void append_recorddef(TAsmList* list, trecorddef* def) override { note(list, "record", def); }
  void append_objectdef(TAsmList* list, tobjectdef* def) override { note(list, "object", def); }
  void append_pointerdef(TAsmList* list, tpointerdef* def) override { note(list, "pointer", def); }
  // Routines and symbols are only logged; no references are followed from them.
  void append_procdef(TAsmList* /*list*/, tprocdef* def) override { log.push_back("routine " + name_of(def)); }
  void append_staticvarsym(TAsmList* /*list*/, tstaticvarsym* sym) override { log.push_back("var " + name_of(sym)); }
  void append_paravarsym(TAsmList* /*list*/, tparavarsym* sym) override { log.push_back("para " + name_of(sym)); }
  void append_typesym(TAsmList* /*list*/, ttypesym* sym) override { log.push_back("type " + name_of(sym)); }
  void append_labelsym(TAsmList* /*list*/, tlabelsym* sym) override { log.push_back("label " + name_of(sym)); }

 private:
  // The line is logged before the references are followed, so a definition comes before those it
  // drags in. Other definitions become used first and are written along second. Only an unused one
  // is promoted, so one already queued, being written or written keeps its state.
  void note(TAsmList* list, const char* what, tdef* def) {
    log.push_back(std::string(what) + " " + name_of(def));
    for (tdef* other : makes_used[def])
      if (other->debug_state == dbg_state_unused) other->debug_state = dbg_state_used;
    // This may lead back to the definition being written now. The recursion ends because
    // append_definition passes over one that is already in progress.
    for (tdef* other : writes_along[def]) append_definition(list, other);
  }
};

TDebugInfo* dbgbase_test_construct() { return create<tdbgtestwriter>(); }
// Pairs the class with its construct function. It lives as long as the program, so the table of
// registered formats can keep a pointer to it.
const TDebugInfo_class tdbgtestwriter_record = {tdbgtestwriter::static_class(), &dbgbase_test_construct};

// Collects the texts of the comment items in list order and passes over all other items; the kind
// is checked before the cast, since the list mixes item types.
std::vector<std::string> dbgbase_comments(TAsmList* list) {
  std::vector<std::string> texts;
  for (TLinkedListItem* item = list->first; item != nullptr; item = item->next)
    if (static_cast<tai*>(item)->item_kind == ait_comment) texts.emplace_back(static_cast<tai_comment*>(item)->text);
  return texts;
}

class DebugBase : public testing_modules::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // Records the code and returns true; the error still ends in ECompilerAbort, which
    // internal_error_of catches.
    internal_error_hook = [](std::int32_t code) {
      dbgbase_internal_errors.push_back(code);
      return true;
    };
    dbgbase_internal_errors.clear();
    unit_ = new_module("DBGUNIT", true);
    // The name and the number 4 come back in the begin and end comments that the tests compare.
    unit_->interface_symtable = create<tglobalsymtable>("DBGUNIT", 4);
    table_ = unit_->interface_symtable;
    // This writer is separate from the one the module owns, and the tests call it directly. Its
    // queue is made here and must exist before begin_def_entry postpones anything.
    writer_ = create<tdbgtestwriter>();
    writer_->defs_to_write = create<TKZObjectList>(false);
    list_ = create<TAsmList>();
  }

  void TearDown() override {
    free_object(list_);
    // The queue is reached through the writer, so it has to be freed first.
    free_object(writer_->defs_to_write);
    free_object(writer_);
    ModuleFixture::TearDown();
  }

 public:
  // Public, so that the cases of a table can reach them.
  tmodule* unit_module(const char* name) { return new_module(name, true); }
  // Sets the state, adds the definition to the unit's table and names it for the log. The default
  // state is used, because a walk over the table leaves unused definitions out. The order of the
  // calls is the order in the table.
  template <typename T>
  T* def(T* d, const std::string& name, tdefdbgstatus state = dbg_state_used) {
    d->debug_state = state;
    table_->add_definition(d);
    writer_->names[d] = name;
    return d;
  }
  torddef* ord(const std::string& name, tdefdbgstatus state = dbg_state_used) {
    return def(create<torddef>(s32bit, constexprint_from_int64(0), constexprint_from_int64(9), false), name, state);
  }
  trecorddef* record(const std::string& name, tdefdbgstatus state = dbg_state_used) {
    return def(create<trecorddef>(shortstring(name), create<trecordsymtable>(name, 8, 1, 8)), name, state);
  }
  // The state has no default here, since the tests of queued objects depend on the state of both
  // parent and child.
  tobjectdef* object(const std::string& name, tobjectdef* parent, tdefdbgstatus state) {
    return def(create<tobjectdef>(odt_class, shortstring(name), parent, false), name, state);
  }
  template <typename T>
  T* sym(T* s, const std::string& name) {
    // Symbols go into the same unit table as the definitions, so write_symtable_symbols finds them
    // there.
    table_->insert_symbol(s, false);
    writer_->names[s] = name;
    return s;
  }

  // The internal error the action ends in, 0 when none.
  static std::int32_t internal_error_of(const std::function<void()>& action) {
    // Without this, a code left by an earlier case could be reported for an action that aborts for
    // another reason.
    dbgbase_internal_errors.clear();
    try {
      action();
    } catch (const ECompilerAbort&) {
      // -1 stands for an abort without any internal error, which keeps it apart from 0, the result
      // of an action that ends normally.
      return dbgbase_internal_errors.empty() ? -1 : dbgbase_internal_errors.back();
    }
    return 0;
  }

  tmodule* unit_ = nullptr;
  TSymtable* table_ = nullptr;
  tdbgtestwriter* writer_ = nullptr;
  TAsmList* list_ = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(DebugBase, DefinitionsAreWrittenOnceEvenThroughSelfReference) {
  // type R = record next: ^R end; the pointer is written from inside the
  // record and refers back to it.
  trecorddef* r = record("R");
  tpointerdef* p = def(create<tpointerdef>(r, false), "PR");
  writer_->writes_along[r] = {p};
  // The walk enters R, which logs itself and writes PR; PR then asks for R again, finds it in
  // progress and returns. When the walk reaches PR in the table, it is already written, so each
  // appears once.
  writer_->writes_along[p] = {r};
  writer_->write_symtable_definitions(list_, table_);
  EXPECT_EQ(writer_->log, (Log{"record R", "pointer PR"}));
  EXPECT_EQ(r->debug_state, dbg_state_written);
  EXPECT_EQ(p->debug_state, dbg_state_written);
  EXPECT_EQ(dbgbase_comments(list_), (Log{"Defs - Begin unit DBGUNIT has index 4", "Defs - End unit DBGUNIT has index 4"}));
}

TEST_F(DebugBase, TableWalkRepeatsUntilNoDefinitionIsLeftUsed) {
  // A is unused until B, after it in the table, is written.
  torddef* a = ord("A", dbg_state_unused);
  torddef* b = ord("B");
  ord("C", dbg_state_unused);
  // The first pass skips A, writes B and thereby makes A used; a second pass then writes A. C is
  // never made used and stays out of the log.
  writer_->makes_used[b] = {a};
  writer_->write_symtable_definitions(list_, table_);
  EXPECT_EQ(writer_->log, (Log{"ord B", "ord A"}));
}

TEST_F(DebugBase, GenericDefinitionsAndSymbolsAreNeverWritten) {
  trecorddef* g = record("G");
  g->options.include(df_generic);
  torddef* o = ord("O");
  // G is asked for twice, by the walk over the table and from inside O, and must be left out both
  // times.
  writer_->writes_along[o] = {g};
  writer_->write_symtable_definitions(list_, table_);
  EXPECT_EQ(writer_->log, (Log{"ord O"}));
  // The generic is marked written although nothing was logged. Left as used, it would be met again
  // by a walk that repeats until no used definition remains.
  EXPECT_EQ(g->debug_state, dbg_state_written);

  writer_->log.clear();
  // Four reasons to be left out or written meet here: TG names a generic definition, DUMMY carries
  // the dummy option and HIDDEN is not visible, while TO and L are ordinary.
  sym(create<ttypesym>(shortstring("TG"), g), "TG");
  sym(create<ttypesym>(shortstring("TO"), o), "TO");
  tlabelsym* dummy = sym(create<tlabelsym>(shortstring("DUMMY")), "DUMMY");
  dummy->options.include(sp_generic_dummy);
  tlabelsym* hidden = sym(create<tlabelsym>(shortstring("HIDDEN")), "HIDDEN");
  hidden->visibility = vis_hidden;
  sym(create<tlabelsym>(shortstring("L")), "L");
  writer_->write_symtable_symbols(list_, table_);
  // The second call must add nothing, since a symbol once handled is not written again.
  writer_->write_symtable_symbols(list_, table_);
  EXPECT_EQ(writer_->log, (Log{"type TO", "label L"}));
}

TEST_F(DebugBase, StaticFieldOfGenericRecordWritesNothing) {
  // The storage of a class-level field of a generic record, next to that of
  // an ordinary record and a plain global variable.
  auto storage = [&](trecorddef* owner, const char* name) {
    tfieldvarsym* field = tfieldvarsymclass->construct(shortstring(name), vs_value, ord("T"), tvaroptions());
    owner->member_table->insert_symbol(field, false);
    return sym(tstaticvarsym::construct_from_variable(shortstring(name), field), name);
  };
  trecorddef* generic = record("G");
  generic->options.include(df_generic);
  tstaticvarsym* of_generic = storage(generic, "GS");
  tstaticvarsym* of_plain = storage(record("R"), "RS");
  tstaticvarsym* global = sym(tstaticvarsymclass->construct(shortstring("V"), vs_value, ord("O"), tvaroptions()), "V");
  for (tsym* s : {static_cast<tsym*>(of_generic), static_cast<tsym*>(of_plain), static_cast<tsym*>(global)})
    writer_->append_symbol(list_, s);
  EXPECT_EQ(writer_->log, (Log{"var RS", "var V"}));
  // The skipped variable still counts as handled, so a later walk does not take it up again.
  EXPECT_TRUE(of_generic->debug_written);
}

TEST_F(DebugBase, VisibleParametersAreWrittenEachTime) {
  tprocdef* routine = tprocdef::construct(2, false);
  table_->add_definition(routine);
  torddef* type = ord("T", dbg_state_unused);
  for (const char* name : {"A", "HIDDEN", "B"}) {
    // The parameter number is the count of parameters already in the table plus one, so A, HIDDEN
    // and B get 1, 2 and 3. The hidden one keeps its number though it is not written.
    tparavarsym* para = tparavarsymclass->construct(shortstring(name), static_cast<std::uint16_t>(routine->parameter_table->symbols->item_count() + 1), vs_value, type, tvaroptions());
    if (std::string(name) == "HIDDEN") para->visibility = vis_hidden;
    routine->parameter_table->insert_symbol(para, false);
    writer_->names[para] = name;
  }
  // The writer is given routine->parameters, which has to be rebuilt after parameters were
  // inserted directly into the table.
  routine->rebuild_parameter_list();
  writer_->write_parameter_symbols(list_, routine->parameters);
  // Parameters are not held back by a written mark as other symbols are: the second call logs A
  // and B again.
  writer_->write_parameter_symbols(list_, routine->parameters);
  EXPECT_EQ(writer_->log, (Log{"para A", "para B", "para A", "para B"}));
}

TEST_F(DebugBase, RoutinesOfMembersAndNestedRoutinesAreWrittenInOrder) {
  // The record is unused, and its method must be found all the same: the walk for routines does
  // not depend on the state of the type that holds them.
  trecorddef* r = record("R", dbg_state_unused);
  tprocdef* method = tprocdef::construct(2, false);
  r->member_table->add_definition(method);
  tprocdef* outer = tprocdef::construct(2, false);
  table_->add_definition(outer);
  tprocdef* nested = tprocdef::construct(3, false);
  // The nested routine is in the local table of P, not in the unit's table, so it is reached only
  // through P and comes after it.
  outer->local_table->add_definition(nested);
  ord("O", dbg_state_unused);
  writer_->names[method] = "R.M";
  writer_->names[outer] = "P";
  writer_->names[nested] = "P.N";
  writer_->write_symtable_routines(list_, table_);
  EXPECT_EQ(writer_->log, (Log{"routine R.M", "routine P", "routine P.N"}));
}

TEST_F(DebugBase, QueuedObjectWaitsForItsParent) {
  // Both are postponed when first met: the child is taken from the queue
  // first, waits for its parent and is written after it.
  tobjectdef* parent = object("TPARENT", nullptr, dbg_state_used);
  tobjectdef* child = object("TCHILD", parent, dbg_state_used);
  // Each of the two is put off at its first entry and written at its next one.
  writer_->postpone_once = {parent, child};
  writer_->append_definition(list_, child);
  writer_->append_definition(list_, parent);
  // The call for the child logged its postponement but wrote no entry; it now waits in the queued
  // state.
  EXPECT_EQ(child->debug_state, dbg_state_queued);
  writer_->defs_to_write->clear_all();
  writer_->defs_to_write->append(child);
  writer_->write_queued_definitions(list_);
  EXPECT_EQ(writer_->log, (Log{"postpone TCHILD", "postpone TPARENT", "object TPARENT", "object TCHILD"}));
  EXPECT_EQ(writer_->defs_to_write->item_count(), 0);
  EXPECT_EQ(child->debug_state, dbg_state_written);

  // A child whose parent is only used waits behind it; a used parent is
  // written from its own entry.
  writer_->log.clear();
  tobjectdef* base = object("TBASE", nullptr, dbg_state_used);
  tobjectdef* derived = object("TDERIVED", base, dbg_state_queued);
  // The child is put in front of its parent on purpose. It is met first, has to be held back while
  // TBASE is only used, and is written once TBASE is done.
  writer_->defs_to_write->append(derived);
  writer_->defs_to_write->append(base);
  writer_->write_queued_definitions(list_);
  EXPECT_EQ(writer_->log, (Log{"object TBASE", "object TDERIVED"}));
}

TEST_F(DebugBase, InconsistentStatesAreInternalErrors) {
  struct Case {
    const char* what;
    std::int32_t code;
    // The fixture is passed as a parameter because the entries of the table capture nothing.
    std::function<void(DebugBase&)> action;
  };
  const std::vector<Case> cases = {
      {"forward definition", 200601281,
       [](DebugBase& t) {
         auto* forward = create<tforwarddef>(shortstring("TLATER"), tfileposinfo{});
         t.def(forward, "TLATER");
         t.writer_->append_definition(t.list_, forward);
       }},
      {"field through the symbol writer", 200601242,
       [](DebugBase& t) {
         auto* field = tfieldvarsymclass->construct(shortstring("F"), vs_value, t.ord("O"), tvaroptions());
         t.sym(field, "F");
         t.writer_->append_symbol(t.list_, field);
       }},
      {"unused definition queued", 200610053,
       [](DebugBase& t) {
         t.writer_->defs_to_write->append(t.ord("O", dbg_state_unused));
         t.writer_->write_queued_definitions(t.list_);
       }},
      {"definition being written queued", 200610052,
       [](DebugBase& t) {
         // A definition in the middle of being written must not turn up in the queue, because its
         // entry is still open.
         t.writer_->defs_to_write->append(t.ord("O", dbg_state_writing));
         t.writer_->write_queued_definitions(t.list_);
       }},
      {"queued definition that is no object", 2012072401,
       [](DebugBase& t) {
         // Only objects may wait in the queued state, as only they have a parent to wait for.
         t.writer_->defs_to_write->append(t.ord("O", dbg_state_queued));
         t.writer_->write_queued_definitions(t.list_);
       }},
      {"queued object whose parent is unused", 2012072402,
       [](DebugBase& t) {
         // An unused parent is neither written nor due to be written, so the child would have
         // nothing to wait for.
         tobjectdef* parent = t.object("TP", nullptr, dbg_state_unused);
         t.writer_->defs_to_write->append(t.object("TC", parent, dbg_state_queued));
         t.writer_->write_queued_definitions(t.list_);
       }},
      {"second current writer", 2012032101,
       [](DebugBase& t) {
         bool was_current = false;
         for (const char* name : {"A", "B"}) {
           tmodule* m = t.unit_module(name);
           // new_module has already given the module a writer, which is freed before another is
           // made. A's new writer becomes the current one, and making B's current as well is the
           // error.
           free_module_debug_info(m, was_current);
           create_module_debug_info(m, true);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(internal_error_of([&] { c.action(*this); }), c.code);
    // An aborted action can leave its definition in the queue, and the last case leaves a current
    // writer. Both are cleared so that no case depends on the one before it.
    writer_->defs_to_write->clear_all();
    current_debug_info = nullptr;
  }
}

TEST_F(DebugBase, UsedUnitsAreWalkedDepthFirstOnceAndPackagesSkipped) {
  // PROG uses A and B; A uses B and C; B uses A back; C comes from a package.
  auto unit = [&](const char* name, std::int32_t index) {
    tmodule* m = new_module(name, true);
    m->interface_symtable = create<tglobalsymtable>(name, index);
    m->interface_symtable->add_definition(
        create<torddef>(s32bit, constexprint_from_int64(0), constexprint_from_int64(1), false));
    // Each unit has one used definition, so the walk has something to write for it.
    static_cast<tdef*>(m->interface_symtable->definitions->item_at(0))->debug_state = dbg_state_used;
    return m;
  };
  tmodule* prog = new_module("PROG", false);
  tmodule* a = unit("A", 1);
  tmodule* b = unit("B", 2);
  tmodule* c = unit("C", 3);
  c->package = reinterpret_cast<tpackage*>(c);  // any package will do; it is only tested for nil
  auto uses = [](tmodule* user, tmodule* used) { user->used_units->append_item(create<tused_unit>(used, true, true, nullptr)); };
  uses(prog, a);
  uses(prog, b);
  uses(a, b);
  uses(a, c);
  uses(b, a);
  writer_->reset_unit_type_info();
  // A is marked before its own units are visited, so B's reference back to A ends there. B is
  // written first and A after it; when PROG's second entry names B again, it is already handled. C
  // is skipped and not even marked.
  writer_->write_used_unit_type_info(list_, prog);
  EXPECT_EQ(dbgbase_comments(list_),
            (Log{"Defs - Begin unit B has index 2", "Defs - End unit B has index 2", "Defs - Begin unit A has index 1",
                 "Defs - End unit A has index 1"}));
  EXPECT_FALSE(c->debug_info_handled);

  // After a reset the units are walked again.
  list_->free_all_items();
  writer_->reset_unit_type_info();
  EXPECT_FALSE(a->debug_info_handled);
  writer_->write_used_unit_type_info(list_, b);
  // Two comments each for A and B: the unit the walk starts from is not marked in advance, so B is
  // reached again through A and written too.
  EXPECT_EQ(dbgbase_comments(list_).size(), 4u);
}

TEST_F(DebugBase, ImplementationTableHasItsCommentsAndOtherTablesNone) {
  // This table has the same name and index as the unit's interface table, yet its comments give
  // neither.
  auto* statics = create<tstaticsymtable>("DBGUNIT", 4);
  writer_->write_symtable_definitions(list_, statics);
  writer_->write_symtable_symbols(list_, statics);
  trecorddef* r = record("R");
  // The member table of a record is walked as well, but adds no comments, so the four texts of the
  // static table are all there is.
  writer_->write_symtable_definitions(list_, r->member_table);
  EXPECT_EQ(dbgbase_comments(list_), (Log{"Defs - Begin Staticsymtable", "Defs - End Staticsymtable",
                                          "Syms - Begin Staticsymtable", "Syms - End Staticsymtable"}));
  // The table was never attached to the module, so the test has to release it itself.
  TSymtable::release(statics);
}

TEST_F(DebugBase, ClassReferenceIsWrittenAsTheVmtPointer) {
  tpointerdef* pvmt = def(create<tpointerdef>(ord("VMT"), false), "$pvmt");
  // pvmt_type is shared by the whole compiler, so the old value is kept and put back after the
  // call.
  tpointerdef* saved = pvmt_type;
  pvmt_type = pvmt;
  tobjectdef* cls = object("TC", nullptr, dbg_state_unused);
  auto* ref = def(create<tclassrefdef>(cls), "class of TC");
  // The writer logs the definition that pvmt_type points to in place of the class reference. The
  // class TC is unused and stays unwritten, as the single log line shows.
  writer_->append_definition(list_, ref);
  pvmt_type = saved;
  EXPECT_EQ(writer_->log, (Log{"pointer $pvmt"}));
}

TEST_F(DebugBase, EachModuleGetsTheWriterOfTheDebugFormat) {
  // The base writer is registered for "NONE" and writes nothing; a later
  // registration replaces it.
  ASSERT_NE(debug_format_registry[dbg_none], nullptr);
  EXPECT_EQ(debug_format_registry[dbg_none]->id_text, "NONE");
  ASSERT_NE(unit_->debug_writer, nullptr);
  EXPECT_EQ(unit_->debug_writer->class_type(), TDebugInfo::static_class());
  unit_->debug_writer->write_module_debug_info();
  unit_->debug_writer->write_module_markers_and_line_header();
  unit_->debug_writer->append_routine_line_info(list_);
  unit_->debug_writer->reference_used_unit_sections(list_);
  // None of the four calls on the base writer may add an item to the list.
  EXPECT_TRUE(list_->is_empty());

  const TDebugInfo_class* saved = debug_info_classes[dbg_none];
  // The registration has to change before the module is made, because new_module picks the writer
  // from this table at that moment.
  debug_info_classes[dbg_none] = &tdbgtestwriter_record;
  tmodule* m = new_module("LATER", true);
  EXPECT_EQ(m->debug_writer->class_type(), tdbgtestwriter::static_class());
  // Starts with the opposite of the expected answer, so the check proves that the call sets it.
  // The answer is false, since the writer from new_module was not the current one.
  bool was_current = true;
  free_module_debug_info(m, was_current);
  EXPECT_FALSE(was_current);
  create_module_debug_info(m, true);
  EXPECT_EQ(current_debug_info, m->debug_writer);
  // Freeing the current writer reports true and clears both the module's pointer and
  // current_debug_info, so neither is left pointing to a freed object.
  free_module_debug_info(m, was_current);
  EXPECT_TRUE(was_current);
  EXPECT_EQ(current_debug_info, nullptr);
  EXPECT_EQ(m->debug_writer, nullptr);

  // Without a writer for the format the compilation stops.
  debug_info_classes[dbg_none] = nullptr;
  dbgbase_shown_texts.clear();
  comment_hook = [](std::uint32_t /*level*/, const std::string& text) {
    dbgbase_shown_texts.push_back(text);
    return false;
  };
  // With no class registered, a message is shown and the compilation is aborted before the module
  // gets a writer, so its pointer stays null.
  EXPECT_THROW(create_module_debug_info(m, false), ECompilerAbort);
  ASSERT_FALSE(dbgbase_shown_texts.empty());
  EXPECT_NE(dbgbase_shown_texts.back().find("cg_f_debuginfo_output_not_supported"), std::string::npos);
  EXPECT_EQ(m->debug_writer, nullptr);
  // The table is shared with all later tests, whose modules need a writer for this format.
  debug_info_classes[dbg_none] = saved;
}

}  // namespace
