// Tests of the duplicate-identifier checks of the table classes with their
// dialect exceptions, and of the hints about unused symbols and labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/globals.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// A unit or a program, with an interface table (units only), an
// implementation table and one source file.
class tdupmodule : public ttestmodule {
  QXC_CLASS(tdupmodule, ttestmodule)

  tdupmodule(std::string_view name, std::int32_t id, bool program) : ttestmodule(name, id), program(program) {}

  // Set by the constructor and returned by the override below. Unused routines are hinted at in a
  // program but not in a unit, so the tests choose it per case.
  bool program;
  bool is_program_module() const override { return program; }
};

// The placeholder type of a generic, or any other bare definition.
class tbaredef : public tstoreddef {
  QXC_CLASS(tbaredef, tstoreddef)

  explicit tbaredef(tdeftyp kind) : tstoreddef(kind, false) {}
  // Both names are empty because the tests use such a definition for its kind only.
  shortstring type_info_symbol_name(trttitype /*rt*/) override { return shortstring(); }
  shortstring full_owner_prefix(bool /*routine_form*/) override { return shortstring(); }
};

// Fixture that builds modules, tables, routines and object types for the checks. It records the
// loose tables and definitions that need releasing, and restores the settings, the scanner hook
// and the source position after each test.
class SymtableDuplicates : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_settings_ = current_settings;
    // Modes and optimizer switches start out empty, so a test depends only on those it names
    // itself.
    current_settings.mode_switches = tmodeswitches();
    current_settings.optimizer_switches = toptimizerswitches();
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
  }
  void TearDown() override {
    // Definitions made by bare() are attached to no table and tables passed to keep() to no
    // module, so the fixture has to release them.
    for (tdef* d : defs_) free_object(d);
    defs_.clear();
    for (TSymtable* t : tables_) TSymtable::release(t);
    tables_.clear();
    lookup_scanner_state = nullptr;
    current_settings = saved_settings_;
    current_file_position = tfileposinfo{};
    SymtableFixture::TearDown();
  }

  static void set_modes(std::initializer_list<tmodeswitch> modes) {
    // The set is emptied first: a call replaces the earlier modes and does not add to them. Loops
    // over cases rely on this.
    current_settings.mode_switches = tmodeswitches();
    for (tmodeswitch m : modes) current_settings.mode_switches.include(m);
  }

  // A current module with its tables; its one source file has index 1.
  tdupmodule* module(const char* name, std::int32_t id, bool program = false, const char* file = "main.pas") {
    auto* m = create<tdupmodule>(name, id, program);
    ttestmodule::loaded.push_back(m);
    current_test_module = m;
    // A program has no interface table, so tests of a program work on the implementation table.
    if (!program) m->interface_symtable = create<tglobalsymtable>(name, id);
    m->implementation_symtable = create<tstaticsymtable>(name, id);
    m->source_files->enlist_file(create<tdosinputfile>(file));
    return m;
  }

  // Symbols are declared at line `line` of file 1; the checks run at line 20.
  template <class S, class... Args>
  static S* declare(std::int32_t line, Args&&... args) {
    current_file_position = tfileposinfo{};
    current_file_position.line = line;
    current_file_position.file_index = 1;
    S* sym = create<S>(std::forward<Args>(args)...);
    current_file_position.line = 20;
    return sym;
  }
  // The variable gets no type, since the checks go by kind, name and options.
  static tabstractvarsym* var(tsymtyp kind, const char* name, tvaroptions options = {}, std::int32_t line = 3) {
    return declare<tabstractvarsym>(line, kind, shortstring(name), vs_value, nullptr, options);
  }
  static tstoredsym* sym(tsymtyp kind, const char* name, std::int32_t line = 3) {
    return declare<tstoredsym>(line, kind, shortstring(name));
  }

  // A routine with its parameter and local tables, declared in the table.
  struct routine {
    tprocdef* def;
    tparasymtable* params;
    tlocalsymtable* locals;
  };
  routine make_routine(TSymtable* home) {
    auto* def = create<tprocdef>(2, true);
    // The constructor may already have entered the routine in a table. It has to leave that one
    // before it is attached to the wanted home, as a definition has a single owner.
    if (def->owner != nullptr) def->owner->drop_definition(def);
    def->attach_to_table(home);
    // The definition brings its own parameter and local tables. Taking them from there, instead of
    // creating new ones, keeps both linked to the routine, through which the checks find the class
    // or the parameters.
    auto* params = static_cast<tparasymtable*>(def->parameter_table);
    auto* locals = static_cast<tlocalsymtable*>(def->local_table);
    return routine{def, params, locals};
  }

  // Both the definition and a type symbol go into the table. A walk over the table's symbols can
  // then reach the members, and messages can show the type name.
  tobjectdef* object_type(TSymtable* home, const char* name, tobjecttyp kind, tobjectdef* parent = nullptr) {
    auto* def = create<tobjectdef>(kind, shortstring(name), parent, false);
    def->attach_to_table(home);
    home->insert_symbol(create<ttypesym>(shortstring(name), def), false);
    return def;
  }

  tdef* bare(tdeftyp kind) {
    tdef* d = create<tbaredef>(kind);
    defs_.push_back(d);
    return d;
  }

  // Returns its argument, so it can be wrapped around the creation of a table.
  template <class T>
  T* keep(T* table) {
    tables_.push_back(table);
    return table;
  }

  // Joins number and text, as in "5014 Label not defined ...", so that one comparison covers the
  // kind, wording and order of all messages.
  static std::vector<std::string> texts() {
    std::vector<std::string> all;
    for (const auto& m : shown_messages) all.push_back(std::to_string(m.number) + " " + m.text);
    return all;
  }

  // The name is used as given: ordinary names must be passed in upper case, while those filed with
  // their case kept, such as "hiddenArea", are passed unchanged.
  static tsym* find(TSymtable* table, const char* lookup_name) {
    return static_cast<tsym*>(table->find_plain(shortstring(lookup_name)));
  }

 private:
  tsettings saved_settings_;
  std::vector<TSymtable*> tables_;
  std::vector<tdef*> defs_;
};

using Strings = std::vector<std::string>;

TEST_F(SymtableDuplicates, TheSecondDeclarationIsReportedWithThePlaceOfTheFirst) {
  tdupmodule* m = module("Main", 1);
  m->implementation_symtable->insert_symbol(var(staticvarsym, "Count", {}, 3), true);
  EXPECT_TRUE(shown_messages.empty());
  m->implementation_symtable->insert_symbol(var(staticvarsym, "COUNT", {}, 9), true);
  // The two names differ in case only and are filed under the same key. The message shows the
  // spelling of the first declaration, "Count", not that of the second, and so does the next one
  // with "Limit".
  EXPECT_EQ(texts(), (Strings{"5002 Duplicate identifier \"Count\"",
                              "5003 Identifier already defined in unit MAIN: main.pas at line 3"}));
  EXPECT_EQ(shown_messages[0].position.line, 20);  // where the new declaration is read
  // Two messages but one error: the note about the first declaration does not count.
  EXPECT_EQ(compiler_status.error_count, 1);

  // A first declaration in the interface of the unit being compiled names the
  // file alone; the implementation table checks the interface table too.
  shown_messages.clear();
  m->interface_symtable->insert_symbol(var(staticvarsym, "Limit", {}, 5), true);
  tabstractvarsym* again = var(staticvarsym, "limit", {}, 12);
  m->implementation_symtable->insert_symbol(again, true);
  EXPECT_EQ(texts(), (Strings{"5002 Duplicate identifier \"Limit\"",
                              "5003 Identifier already defined in main.pas at line 5"}));
  EXPECT_TRUE(again->options.contains(sp_implicitrename));
}

TEST_F(SymtableDuplicates, TheIdentifierOfADuplicateIsRenamedOutOfReach) {
  tdupmodule* m = module("Main", 1);
  m->implementation_symtable->insert_symbol(var(staticvarsym, "X"), true);
  tsym* fresh = var(staticvarsym, "X");
  THashedIDString first("X");
  // On a clash the check returns true and also rewrites the identifier passed to it, so the new
  // symbol can still be stored without replacing the first. A running number keeps such names
  // apart: "dup1X", then "dup2X".
  EXPECT_TRUE(m->implementation_symtable->name_already_used(first, fresh));
  THashedIDString second("X");
  EXPECT_TRUE(m->implementation_symtable->name_already_used(second, fresh));
  EXPECT_EQ(first.id, TIDString("dup1X"));
  EXPECT_EQ(second.id, TIDString("dup2X"));
  // The hash belongs to the identifier and has to be renewed with it, otherwise a search for the
  // new name would look in the wrong place.
  EXPECT_EQ(second.hash, THashedIDString("dup2X").hash);
  EXPECT_TRUE(fresh->options.contains(sp_implicitrename));
  // The check alone inserts nothing, so the symbol still belongs to the test.
  free_object(fresh);
}

TEST_F(SymtableDuplicates, DeclarationsOfOtherUnitsAreNamedByTheirUnit) {
  module("Main", 1);
  auto* other = keep(create<tglobalsymtable>("Other", 7));
  tsym* existing = var(staticvarsym, "Shared", {}, 8);
  other->insert_symbol(existing, false);
  tsym* fresh = var(staticvarsym, "Shared");

  THashedIDString id("SHARED");
  // The last argument chooses the milder report: true gives 5095 and leaves the error count at 0,
  // false gives 5002 below. No module is known for table 7 yet, so the place consists of a unit
  // name and a line.
  report_duplicate(id, fresh, existing, true);
  EXPECT_EQ(texts(), (Strings{"5095 Duplicate identifier \"Shared\"", "5003 Identifier already defined in unit OTHER at line 8"}));
  EXPECT_EQ(compiler_status.error_count, 0);

  // With the module known, its file is named.
  static tdupmodule* other_module = nullptr;
  // The variable is static so that the hook, a lambda without captures, can read it.
  other_module = create<tdupmodule>("Other", 7, false);
  ttestmodule::loaded.push_back(other_module);
  other_module->source_files->enlist_file(create<tdosinputfile>("other.pas"));
  module_by_table_id = [](std::int32_t id) -> tsymbolmodule* { return id == 7 ? other_module : nullptr; };
  shown_messages.clear();
  report_duplicate(id, fresh, existing, false);
  EXPECT_EQ(texts(), (Strings{"5002 Duplicate identifier \"Shared\"",
                              "5003 Identifier already defined in unit OTHER: other.pas at line 8"}));
  free_object(fresh);
}

TEST_F(SymtableDuplicates, LocalNamesAgainstParametersAndTheMethodsClass) {
  struct local_case {
    std::initializer_list<tmodeswitch> modes;
    tobjecttyp kind;
    const char* name;  // FIELD is the class's, PARAM the routine's
    bool is_result;
    bool duplicate;
  };
  const local_case cases[] = {
      {{m_objkzr}, odt_class, "Field", false, true},
      {{m_delphi}, odt_class, "Field", false, false},  // a Delphi class's method may hide its fields
      {{m_delphi}, odt_object, "Field", false, true},  // an old-style object's may not
      {{m_delphi}, odt_class, "Param", false, true},
      {{m_objkzr}, odt_class, "Field", true, false},   // the function result never clashes
      {{m_objkzr}, odt_class, "Other", false, false},
  };
  // Each case has its own module, class and routine, so a name declared for one case cannot clash
  // in the next.
  for (const local_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.kind == odt_object ? " object" : " class"));
    tdupmodule* m = module("Main", 1);
    set_modes(c.modes);
    tobjectdef* cls = object_type(m->interface_symtable, "TThing", c.kind);
    cls->member_table->insert_symbol(var(fieldvarsym, "Field"), true);
    routine r = make_routine(cls->member_table);
    r.params->insert_symbol(var(paravarsym, "Param"), true);
    // Only the messages of the next insertion count for the case, so anything shown while the
    // class and the parameter were declared is dropped.
    shown_messages.clear();
    r.locals->insert_symbol(var(localvarsym, c.name, c.is_result ? tvaroptions{vo_is_funcret} : tvaroptions{}), true);
    EXPECT_EQ(!shown_messages.empty() && shown_messages[0].number == 5002, c.duplicate);
  }
}

TEST_F(SymtableDuplicates, ParametersAreCheckedAgainstTheMethodsClassOutsideDuplicateNameModes) {
  tdupmodule* m = module("Main", 1);
  tobjectdef* cls = object_type(m->interface_symtable, "TThing", odt_class);
  cls->member_table->insert_symbol(var(fieldvarsym, "Size"), true);
  routine r = make_routine(cls->member_table);
  set_modes({m_objkzr});
  r.params->insert_symbol(var(paravarsym, "Size"), true);
  // With m_objkzr the parameter clashes with a field that lives in another table, the one of the
  // class owning the method.
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{5002, 5003}));

  shown_messages.clear();
  set_modes({m_iso, m_duplicate_names});
  r.params->insert_symbol(var(paravarsym, "size"), true);  // within the table it is still a duplicate
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{5002, 5003}));
  shown_messages.clear();
  // A second routine with an empty parameter table leaves the field of the class as the only
  // possible clash, and in these modes that one is accepted.
  routine r2 = make_routine(cls->member_table);
  r2.params->insert_symbol(var(paravarsym, "Size"), true);
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(SymtableDuplicates, WithDuplicateNamesTheFunctionResultGivesWay) {
  tdupmodule* m = module("Main", 1, true);
  set_modes({m_iso, m_duplicate_names});

  // A parameter named like the function: the result variable declared
  // afterwards is hidden.
  routine r = make_routine(m->implementation_symtable);
  tsym* param = var(paravarsym, "Area");
  r.params->insert_symbol(param, true);
  tsym* result = var(localvarsym, "Area", {vo_is_funcret});
  r.locals->insert_symbol(result, true);
  EXPECT_TRUE(shown_messages.empty());
  // The parameter keeps its name, and the result moves to "hiddenArea" in the local table. As
  // ordinary names are filed in upper case, a source name cannot reach it, while the compiler
  // still can.
  EXPECT_EQ(find(r.params, "AREA"), param);
  EXPECT_EQ(find(r.locals, "AREA"), nullptr);
  EXPECT_EQ(find(r.locals, "hiddenArea"), result);
  EXPECT_EQ(result->visibility, vis_hidden);

  // A local named like the result variable declared first: the result goes.
  routine r2 = make_routine(m->implementation_symtable);
  tsym* result2 = var(localvarsym, "Area", {vo_is_funcret});
  r2.locals->insert_symbol(result2, true);
  tsym* local = var(localvarsym, "Area");
  // Here the result is already stored when the clash appears. It has to be refiled under its new
  // name before the local can take over the key "AREA".
  r2.locals->insert_symbol(local, true);
  EXPECT_TRUE(shown_messages.empty());
  EXPECT_EQ(find(r2.locals, "AREA"), local);
  EXPECT_EQ(result2->source_name(), shortstring("$hiddenArea"));

  // The Result alias keeps its name where Result is a mode switch.
  set_modes({m_duplicate_names, m_result});
  // The variable is marked as the alias and the mode m_result is on, so it does not give way and
  // the local is reported like any other duplicate.
  routine r3 = make_routine(m->implementation_symtable);
  r3.locals->insert_symbol(var(localvarsym, "Result", {vo_is_funcret, vo_is_result}), true);
  r3.locals->insert_symbol(var(localvarsym, "Result"), true);
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{5002, 5003}));
}

TEST_F(SymtableDuplicates, UnitAndNamespaceSymbolsGiveWay) {
  struct unit_case {
    std::initializer_list<tmodeswitch> modes;
    tsymtyp existing;
    tsymtyp fresh;
    bool existing_hidden;
    bool fresh_hidden;
    bool duplicate;
  };
  // A variable takes the name from a unit in a program under m_delphi and m_iso but clashes under
  // m_objkzr. A namespace gives way to a variable even there, and two namespaces of one name share
  // it with neither hidden.
  const unit_case cases[] = {
      {{m_objkzr}, namespacesym, unitsym, false, true, false},  // the unit hides behind the namespace
      {{m_objkzr}, namespacesym, namespacesym, false, false, false},
      {{m_objkzr}, namespacesym, staticvarsym, true, false, false},
      {{m_objkzr}, unitsym, namespacesym, true, false, false},
      {{m_delphi}, unitsym, staticvarsym, true, false, false},
      {{m_iso}, unitsym, staticvarsym, true, false, false},
      {{m_objkzr}, unitsym, staticvarsym, false, false, true},
  };
  for (const unit_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.existing) + " then " + std::to_string(c.fresh));
    tdupmodule* m = module("Main", 1, true);
    set_modes(c.modes);
    // Units and namespaces have symbol classes of their own, and the test reads the link of the
    // namespace afterwards, so a plain symbol with that kind would not do.
    auto make = [](tsymtyp kind) -> tsym* {
      if (kind == unitsym) return create<tunitsym>(shortstring("Tools"), nullptr);
      if (kind == namespacesym) return create<tnamespacesym>(shortstring("Tools"));
      return var(kind, "Tools");
    };
    tsym* existing = make(c.existing);
    m->implementation_symtable->insert_symbol(existing, true);
    tsym* fresh = make(c.fresh);
    shown_messages.clear();
    m->implementation_symtable->insert_symbol(fresh, true);
    // Both symbols are checked, so a wrong choice of which one gives way fails just like a missing
    // or needless message.
    EXPECT_EQ(existing->visibility == vis_hidden, c.existing_hidden);
    EXPECT_EQ(fresh->visibility == vis_hidden, c.fresh_hidden);
    EXPECT_EQ(!shown_messages.empty(), c.duplicate);
    // A namespace leads to the unit that gave way to it or hid behind it.
    if (c.existing == namespacesym && c.fresh == unitsym) {
      // The link is the same whichever came first: the namespace points to the unit, so the hidden
      // unit symbol stays reachable.
      EXPECT_EQ(static_cast<tnamespacesym*>(existing)->linked_sym, fresh);
    }
    if (c.existing == unitsym && c.fresh == namespacesym) {
      EXPECT_EQ(static_cast<tnamespacesym*>(fresh)->linked_sym, existing);
    }
  }
}

TEST_F(SymtableDuplicates, AGenericPlaceholderGivesWayInDelphiMode) {
  tdupmodule* m = module("Main", 1);
  auto declare_placeholder = [&] {
    tsym* placeholder = create<ttypesym>(shortstring("List"), bare(undefineddef));
    placeholder->options.include(sp_generic_dummy);
    // Inserted without the duplicate check, since the placeholder only prepares the scene. The
    // clash is to arise with the real generic.
    m->interface_symtable->insert_symbol(placeholder, false);
    return placeholder;
  };
  set_modes({m_delphi});
  tsym* placeholder = declare_placeholder();
  tsym* generic = create<ttypesym>(shortstring("List"), bare(objectdef));
  m->interface_symtable->insert_symbol(generic, true);
  EXPECT_TRUE(shown_messages.empty());
  // The mark moves on to the generic that takes the name, so that the symbol found under "LIST"
  // still shows that generics of this name exist.
  EXPECT_TRUE(generic->options.contains(sp_generic_dummy));
  EXPECT_TRUE(placeholder->options.contains(sp_implicitrename));
  // The new key has an underscore, "dup_1List", unlike the "dup1X" of an ordinary duplicate. Only
  // the key changes; the source name below is still "List".
  EXPECT_EQ(find(m->interface_symtable, "dup_1List"), placeholder);
  EXPECT_EQ(find(m->interface_symtable, "LIST"), generic);
  EXPECT_EQ(placeholder->source_name(), shortstring("List"));

  // Elsewhere the placeholder is an ordinary duplicate.
  tdupmodule* m2 = module("Second", 2);
  set_modes({m_objkzr});
  // The helper captures m by reference, so this assignment sends its placeholder to the second
  // module.
  m = m2;
  declare_placeholder();
  m2->interface_symtable->insert_symbol(create<ttypesym>(shortstring("List"), bare(objectdef)), true);
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{5002, 5003}));

  // There must be a symbol to hide; a null one is an internal error and not silently skipped.
  EXPECT_EQ(internal_error_of([] {
              tsymoptions options;
              hide_generic_dummy(nullptr, options);
            }),
            2011081101);
}

TEST_F(SymtableDuplicates, ClassMembersAgainstInheritedMembers) {
  struct member_case {
    std::initializer_list<tmodeswitch> modes;
    tobjecttyp kind;
    tsymtyp fresh;
    bool in_own_table;
    std::int32_t expected;  // 0: none
  };
  // The same name is tried in the base class and in the class itself. A Delphi class may hide an
  // inherited field but not repeat its own, and an old-style object may do neither. A routine
  // symbol passes against the base but clashes within its own table.
  const member_case cases[] = {
      {{m_objkzr}, odt_class, fieldvarsym, false, 5002},
      {{m_delphi}, odt_class, fieldvarsym, false, 0},  // hides the inherited field
      {{m_delphi}, odt_object, fieldvarsym, false, 5002},
      {{m_delphi}, odt_class, fieldvarsym, true, 5002},
      {{m_objkzr}, odt_class, procsym, false, 0},  // overloads are judged by the routine symbol
      {{m_objkzr}, odt_class, procsym, true, 5002},
      {{m_objkzr}, odt_helper, fieldvarsym, true, 5095},  // a helper's member only warns
  };
  for (const member_case& c : cases) {
    // The distance from the first case gives its index, which is enough to find a failing entry.
    SCOPED_TRACE(std::to_string(&c - cases));
    tdupmodule* m = module("Main", 1);
    set_modes(c.modes);
    tobjectdef* base = object_type(m->interface_symtable, "TBase", c.kind);
    tobjectdef* cls = object_type(m->interface_symtable, "TDerived", c.kind, base);
    (c.in_own_table ? cls : base)->member_table->insert_symbol(sym(c.fresh == procsym ? procsym : fieldvarsym, "Width"),
                                                            true);
    // Declaring the first member may not count towards the case, so the list is emptied just
    // before the second insertion.
    shown_messages.clear();
    cls->member_table->insert_symbol(c.fresh == procsym ? sym(procsym, "Width") : var(fieldvarsym, "Width"), true);
    EXPECT_EQ(shown_messages.empty() ? 0 : shown_messages[0].number, c.expected);
  }

  // A private member of a class of another unit is out of sight.
  module("Main", 1);
  set_modes({m_objkzr});
  // The table has id 5 and the current module id 1, which is what makes the base class foreign.
  tglobalsymtable* other = keep(create<tglobalsymtable>("Other", 5));
  tobjectdef* foreign = object_type(other, "TForeign", odt_class);
  tsym* hidden_field = var(fieldvarsym, "Secret");
  hidden_field->visibility = vis_private;
  foreign->member_table->insert_symbol(hidden_field, true);
  // The class still inherits from the foreign one, so the check does meet "Secret" on its way up
  // and must pass over it because it is private there.
  tobjectdef* mine = object_type(current_test_module->interface_symtable, "TMine", odt_class, foreign);
  shown_messages.clear();
  mine->member_table->insert_symbol(var(fieldvarsym, "Secret"), true);
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(SymtableDuplicates, TablesWithoutTheirOwnersAreInternalErrors) {
  module("Main", 1);
  // The check stops the insertion: the symbols stay the caller's.
  auto* locals = keep(create<tlocalsymtable>(nullptr, 2));
  tsym* local = var(localvarsym, "A");
  // The check looks at the parameters and the class through the routine of the table. Without a
  // routine it cannot decide, and it stops with an internal error instead of accepting the name.
  EXPECT_EQ(internal_error_of([&] { locals->insert_symbol(local, true); }), 200602042);
  auto* members = keep(create<tObjectSymtable>(nullptr, "T", 0, 1, 8));
  tsym* field = var(fieldvarsym, "A");
  EXPECT_EQ(internal_error_of([&] { members->insert_symbol(field, true); }), 200602061);
  free_object(local);
  free_object(field);
}

// ---------------------------------------------------------------------------
// Unused symbols.

class SymtableUnusedHints : public SymtableDuplicates {};

TEST_F(SymtableUnusedHints, VariablesNeverUsedOrOnlyAssigned) {
  struct variable_case {
    const char* label;
    tsymtyp kind;
    tvaroptions options;
    std::int32_t uses;
    tvarstate state;
    tvarspez spez;
    Strings expected;
  };
  // No uses at all gives "not used"; a use in a state that never got past writing gives "assigned
  // but never used". A var parameter is left out of the latter because the caller sees the
  // assignment, and hidden, internal, public and external variables are exempt in the cases shown.
  const variable_case cases[] = {
      {"local", localvarsym, {}, 0, vs_declared, vs_value, {"5025 Local variable \"Item\" not used"}},
      {"parameter", paravarsym, {}, 0, vs_declared, vs_value, {"5024 Parameter \"Item\" not used"}},
      {"hidden parameter", paravarsym, {vo_is_hidden_para}, 0, vs_declared, vs_value, {}},
      {"assigned local", localvarsym, {}, 1, vs_written, vs_value,
       {"5027 Local variable \"Item\" is assigned but never used"}},
      {"assigned public", localvarsym, {vo_is_public}, 1, vs_written, vs_value, {}},
      {"assigned value parameter", paravarsym, {}, 1, vs_initialised, vs_value,
       {"5026 Value parameter \"Item\" is assigned but never used"}},
      {"assigned var parameter", paravarsym, {}, 1, vs_initialised, vs_var, {}},
      {"read only", localvarsym, {}, 1, vs_read_not_warned, vs_value,
       {"5061 Variable \"Item\" read but nowhere assigned"}},
      {"read external", localvarsym, {vo_is_external}, 1, vs_read_not_warned, vs_value, {}},
      {"read and written", localvarsym, {}, 2, vs_readwritten, vs_value, {}},
      {"result", localvarsym, {vo_is_funcret}, 0, vs_declared, vs_value,
       {"5033 Function result does not seem to be set"}},
      {"assigned result", localvarsym, {vo_is_funcret}, 1, vs_written, vs_value, {}},
      {"internal", localvarsym, {}, 0, vs_declared, vs_value, {}},
  };
  for (const variable_case& c : cases) {
    SCOPED_TRACE(c.label);
    tdupmodule* m = module("Main", 1, true);
    routine r = make_routine(m->implementation_symtable);
    tabstractvarsym* v = var(c.kind, "Item", c.options, 6);
    // Uses and state are set by hand, in place of the compilation of a body that would normally
    // record them.
    v->ref_count = c.uses;
    v->var_state = c.state;
    v->var_spez = c.spez;
    // This mark is a symbol option and not a variable option, so the table of cases cannot carry
    // it and the label selects it.
    if (std::string(c.label) == "internal") v->options.include(sp_internal);
    // The conditional needs one common type for two unrelated table pointers, hence the cast to
    // the base class.
    TSymtable* table = c.kind == paravarsym ? static_cast<TSymtable*>(r.params) : r.locals;
    table->insert_symbol(v, false);
    shown_messages.clear();
    static_cast<tstoredsymtable*>(table)->report_unused_symbols();
    EXPECT_EQ(texts(), c.expected);
    for (const auto& shown : shown_messages) EXPECT_EQ(shown.position.line, 6);  // at the declaration
  }
}

TEST_F(SymtableUnusedHints, AnUnsetResultIsFineWhereTheRoutineCannotReturnOrIsAnalysed) {
  struct result_case {
    const char* label;
    tproctypeoption kind;
    bool noreturn;
    bool dataflow;
    bool warned;
  };
  // The function is the control case that must warn. Each of the others changes one thing that
  // makes the warning pointless or leaves it to the data-flow analysis.
  const result_case cases[] = {
      {"function", potype_function, false, false, true},
      {"constructor", potype_constructor, false, false, false},
      {"noreturn", potype_function, true, false, false},
      {"data-flow analysis", potype_function, false, true, false},
  };
  for (const result_case& c : cases) {
    SCOPED_TRACE(c.label);
    tdupmodule* m = module("Main", 1, true);
    routine r = make_routine(m->implementation_symtable);
    r.def->routine_kind = c.kind;
    if (c.noreturn) r.def->routine_options.include(po_noreturn);
    // Emptied in every round, so the data-flow switch of one case does not carry over to a later
    // one.
    current_settings.optimizer_switches = toptimizerswitches();
    if (c.dataflow) current_settings.optimizer_switches.include(cs_opt_nodedfa);
    r.locals->insert_symbol(var(localvarsym, "Result", {vo_is_funcret}), false);
    shown_messages.clear();
    r.locals->report_unused_symbols();
    EXPECT_EQ(!shown_messages.empty(), c.warned);
  }
}

TEST_F(SymtableUnusedHints, NoVariableHintsInGenericOrAbstractRoutines) {
  tdupmodule* m = module("Main", 1, true);
  routine generic = make_routine(m->implementation_symtable);
  // A generic body is not compiled for itself and an abstract routine has no body, so an unused
  // variable there says nothing.
  generic.def->options.include(df_generic);
  routine abstract = make_routine(m->implementation_symtable);
  abstract.def->routine_options.include(po_abstractmethod);
  for (routine* r : {&generic, &abstract}) {
    r->locals->insert_symbol(var(localvarsym, "Unused"), false);
    r->locals->report_unused_symbols();
  }
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(SymtableUnusedHints, OtherSymbolsNamedByTheirKind) {
  struct symbol_case {
    tsymtyp kind;
    bool program;
    tvaroptions options;
    Strings expected;
  };
  // The word in message 5028 is chosen by the symbol kind. Units, namespaces and enumeration
  // elements are passed over, and so is an absolute variable with the option vo_is_msgsel.
  const symbol_case cases[] = {
      {typesym, true, {}, {"5028 Local type \"Thing\" is not used"}},
      {constsym, false, {}, {"5028 Local const \"Thing\" is not used"}},
      {labelsym, false, {}, {"5028 Local label \"Thing\" is not used"}},
      {absolutevarsym, false, {}, {"5028 Local absolutevar \"Thing\" is not used"}},
      {absolutevarsym, false, {vo_is_msgsel}, {}},
      {procsym, true, {}, {"5028 Local proc \"Thing\" is not used"}},
      {procsym, false, {}, {}},  // a unit's routine may be used from elsewhere
      {unitsym, true, {}, {}},
      {enumsym, true, {}, {}},
      {namespacesym, true, {}, {}},
  };
  for (const symbol_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.program ? " program" : " unit"));
    tdupmodule* m = module("Main", 1, c.program);
    // An absolute variable must be a real variable symbol here, because its options are consulted;
    // the other kinds get by with a plain stored symbol.
    tsym* s = c.kind == absolutevarsym ? var(absolutevarsym, "Thing", c.options) : sym(c.kind, "Thing");
    m->implementation_symtable->insert_symbol(s, false);
    shown_messages.clear();
    static_cast<tstoredsymtable*>(m->implementation_symtable)->report_unused_symbols();
    EXPECT_EQ(texts(), c.expected);
  }
}

TEST_F(SymtableUnusedHints, PrivateMembersOfTheTablesTypes) {
  tdupmodule* m = module("Main", 1);
  tobjectdef* cls = object_type(m->implementation_symtable, "TShape", odt_class);
  struct member {
    tsymtyp kind;
    const char* name;
    tvisibility visibility;
    std::int32_t uses;
  };
  // Only private and strict private members are reported. "Show" and "FOpen" have no uses either,
  // but public and protected members may be used by code outside the unit, so they must stay
  // silent.
  const member members[] = {
      {procsym, "Draw", vis_private, 0},       {procsym, "Show", vis_public, 0},
      {typesym, "TKind", vis_strictprivate, 0}, {constsym, "Sides", vis_private, 0},
      {propertysym, "Area", vis_private, 0},   {fieldvarsym, "FSize", vis_private, 0},
      {fieldvarsym, "FUsed", vis_private, 1},  {fieldvarsym, "FOpen", vis_protected, 0},
  };
  for (const member& mb : members) {
    tsym* s = mb.kind == fieldvarsym ? var(fieldvarsym, mb.name) : sym(mb.kind, mb.name);
    s->visibility = mb.visibility;
    s->ref_count = mb.uses;
    cls->member_table->insert_symbol(s, false);
  }
  // "FUsed" has one use, and the state says it was a write, so it gets the message about
  // assignment. The state exists only on variable symbols, hence the cast.
  static_cast<tabstractvarsym*>(find(cls->member_table, "FUSED"))->var_state = vs_written;
  // The call is made on the table that holds the class type, not on the member table: the members
  // are reached through the types declared there. The messages follow the order in which the
  // members were inserted.
  static_cast<tstoredsymtable*>(m->implementation_symtable)->report_unused_private_members();
  EXPECT_EQ(texts(), (Strings{"5031 Private method \"TShape.Draw\" never used",
                              "5071 Private type \"TShape.TKind\" never used",
                              "5072 Private const \"TShape.Sides\" never used",
                              "5073 Private property \"TShape.Area\" never used",
                              "5029 Private field \"TShape.FSize\" is never used",
                              "5030 Private field \"TShape.FUsed\" is assigned but never used"}));
}

TEST_F(SymtableUnusedHints, NothingOnceAnErrorWasCounted) {
  tdupmodule* m = module("Main", 1, true);
  m->implementation_symtable->insert_symbol(sym(typesym, "Thing"), false);
  // The same symbol in a program gives hint 5028 while no error is counted. After an error the
  // rest of the code may not have been analysed, so missing uses would prove nothing.
  count_one_error();
  static_cast<tstoredsymtable*>(m->implementation_symtable)->report_unused_symbols();
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(SymtableUnusedHints, LabelsDeclaredButNotDefined) {
  tdupmodule* m = module("Main", 1, true);
  auto* unused = declare<tlabelsym>(4, shortstring("Skip"));
  auto* used = declare<tlabelsym>(5, shortstring("Again"));
  used->used = true;
  auto* defined = declare<tlabelsym>(6, shortstring("Done"));
  defined->defined = true;
  defined->used = true;
  for (tlabelsym* l : {unused, used, defined}) m->implementation_symtable->insert_symbol(l, false);
  static_cast<tstoredsymtable*>(m->implementation_symtable)->report_undefined_labels();
  // A label that is neither used nor defined gets the milder message, while one that is used
  // without a definition is the single error counted below. The defined label stays silent.
  EXPECT_EQ(texts(), (Strings{"5014 Label not defined \"Skip\"", "5015 Label used but not defined \"Again\""}));
  EXPECT_EQ(shown_messages[1].position.line, 5);
  EXPECT_EQ(compiler_status.error_count, 1);
}

TEST_F(SymtableUnusedHints, ReferencedVariablesLeaveOutTheResultAndUnusedFramePointers) {
  tdupmodule* m = module("Main", 1, true);
  routine r = make_routine(m->implementation_symtable);
  tabstractvarsym* result = var(paravarsym, "$result", {vo_is_funcret});
  tabstractvarsym* frame = var(paravarsym, "$parentfp", {vo_is_parentfp, vo_is_hidden_para});
  r.params->insert_symbol(var(paravarsym, "A"), false);
  r.params->insert_symbol(result, false);
  r.params->insert_symbol(frame, false);
  r.params->insert_symbol(sym(typesym, "T"), false);
  // The result is recognised by being the result symbol of the current routine, so both this link
  // and the hook below are needed to leave it out.
  r.def->result_symbol = result;
  static tprocdef* routine_now = nullptr;
  routine_now = r.def;
  lookup_current_routine = [] { return routine_now; };
  // Only "A" counts: the type is no variable, the result belongs to the current routine, and the
  // frame pointer has no uses yet.
  EXPECT_EQ(r.params->count_referenced_variables(), 1);
  frame->ref_count = 1;
  EXPECT_EQ(r.params->count_referenced_variables(), 2);
  lookup_current_routine = nullptr;
  // Without a current routine the result can no longer be told apart and counts as well: "A", the
  // frame pointer used once, and the result make 3.
  EXPECT_EQ(r.params->count_referenced_variables(), 3);
}

}  // namespace
