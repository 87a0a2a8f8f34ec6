// Tests of routine signatures, procedure-variable types and routine
// definitions: parameter list texts, mangled suffixes and names, copies,
// parameter locations, descriptions, and their compiled-unit entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "driver/classes/cstreams.h"
#include "driver/crcsum.h"
#include "driver/globals.h"
#include "symbols/builtinsyms.h"
#include "paramgr_fixture.h"
#include "symtable_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

using trecordingparamanager = qxc_test::tsiderecordingparamanager;

// Fixture with a module whose interface table serves as the unit, and with a few named ordinal
// types in it. Its helpers build routines, procedure variables and parameters directly, without a
// parser. What a test creates must end up in the unit or in tables_, since those are what gets
// released at the end.
class RoutineDefs : public SymtableFixture {
 protected:
  // The settings are saved before a test can change the mode switches. The ordinals come last
  // because they are entered in the unit table, which belongs to the module created just before
  // them.
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_settings_ = current_settings;
    register_definition_entry_loaders();
    module_ = new_module("MYUNIT", 1);
    unit_ = module_->interface_symtable;
    void_type = ordinal(uvoid, nullptr);
    longint_ = ordinal(s32bit, "LongInt");
    char_ = ordinal(uchar, "Char");
    boolean_ = ordinal(pasbool1, "Boolean");
  }
  void TearDown() override {
    // Member tables made by a test refer to classes of the unit, so they are released while the
    // module still exists.
    for (TSymtable* t : tables_) TSymtable::release(t);
    void_type = nullptr;
    // A test may point this global at a manager on its own stack, which is gone by now.
    paramanager = nullptr;
    current_settings = saved_settings_;
    SymtableFixture::TearDown();
  }

  // An ordinal type of the unit, named by a type symbol unless name is nil.
  torddef* ordinal(tordtype kind, const char* name) {
    // The range is 0 to 0 for every ordinal made here, so these types are fit for checks of names
    // and kinds but not for checks of values.
    auto* def = create<torddef>(kind, constexprint_from_int64(0), constexprint_from_int64(0), false);
    unit_->add_definition(def);
    if (name != nullptr) unit_->insert_symbol(create<ttypesym>(name, def), false);
    return def;
  }

  // A routine of the table (the unit by default), named by a routine symbol
  // of the table.
  tprocdef* routine(const char* name, TSymtable* table = nullptr, std::uint8_t level = 1) {
    // Passing a member or local table instead of the unit is what turns the result into a method
    // or a nested routine.
    if (table == nullptr) table = unit_;
    tprocdef* def = tprocdef::construct(level, false);
    table->add_definition(def);
    auto* sym = create<tprocsym>(name);
    table->insert_symbol(sym, false);
    // The definition and its symbol are made separately. Names, descriptions and assembler names
    // are taken from the symbol, so without this link the routine would have no name of its own.
    def->routine_symbol = sym;
    def->routine_kind = potype_procedure;
    return def;
  }

  // A level above the default makes the type nested; the tests use 3 for that.
  tprocvardef* procvar(std::uint8_t level = 1) {
    auto* def = create<tprocvardef>(level, false);
    unit_->add_definition(def);
    return def;
  }

  // The position in the list follows from number and not from the order of the calls, so a hidden
  // parameter numbered 0 can be added last and still come first.
  static tparavarsym* add_parameter(tabstractprocdef* def, const char* name, std::uint16_t number, tvarspez spez,
                                    tdef* type, tvaroptions options = {}) {
    auto* para = tparavarsymclass->construct(name, number, spez, type, options);
    def->parameter_table->insert_symbol(para, false);
    // The list and the parameter counts are derived from the parameter table and have to be
    // rebuilt after each insertion. A default value given to the returned symbol later is not yet
    // reflected in the counts.
    def->rebuild_parameter_list();
    return para;
  }

  // Keeps a copy made outside any table until the module goes.
  template <typename T>
  T* keep(T* def) {
    // A definition that already has an owner stays where it is, so that it does not end up in two
    // tables.
    if (def->owner == nullptr) unit_->add_definition(def);
    return def;
  }

  // For tables that no module or definition of the test releases. The argument is handed back so
  // that the call can wrap the creation.
  TSymtable* released_at_end(TSymtable* t) {
    tables_.push_back(t);
    return t;
  }

  ttestmodule* module_ = nullptr;
  TSymtable* unit_ = nullptr;
  torddef* longint_ = nullptr;
  torddef* char_ = nullptr;
  torddef* boolean_ = nullptr;

 private:
  tsettings saved_settings_;
  std::vector<TSymtable*> tables_;
};

// ---------------------------------------------------------------------------
// Parameter lists and mangled suffixes

TEST_F(RoutineDefs, ParameterListTexts) {
  // Types are separated by semicolons, the var modifier stands before the type, and parameter
  // names appear only on request.
  tprocdef* def = routine("Foo");
  add_parameter(def, "a", 1, vs_value, longint_);
  add_parameter(def, "c", 2, vs_var, char_);
  EXPECT_EQ(def->parameter_list_text({}), "(LongInt;var Char)");
  tprocnameoptions names;
  names.include(pno_paranames);
  EXPECT_EQ(def->parameter_list_text(names), "(a:LongInt;var c:Char)");

  tvaroptions hidden;
  hidden.include(vo_is_hidden_para);
  add_parameter(def, "$high", 0, vs_const, longint_, hidden);
  EXPECT_EQ(def->parameter_list_text({}), "(LongInt;var Char)") << "hidden parameters are skipped";
  tprocnameoptions show;
  show.include(pno_showhidden);
  EXPECT_EQ(def->parameter_list_text(show), "(<const LongInt>;LongInt;var Char)") << "ordered by number";
  // The hidden parameter is in the list by now, yet the count stays at the two visible ones.
  EXPECT_EQ(def->max_param_count, 2);

  def->routine_options.include(po_varargs);
  EXPECT_EQ(def->parameter_list_text({}), "(LongInt;var Char);VarArgs");
  EXPECT_EQ(routine("Bare")->parameter_list_text({}), "");
}

TEST_F(RoutineDefs, DefaultValuesAndModifiers) {
  // The text of a default depends on its type as well as its value: an ordinal 1 shows as TRUE for
  // a Boolean, an ordinal of LongInt shows as a number, and a nil constant as nil.
  tprocdef* def = routine("Foo");
  auto* yes = tconstsym::construct_ordinal("Yes", constord, constexprint_from_int64(1), boolean_);
  auto* no = tconstsym::construct_ordinal("No", constord, constexprint_from_int64(0), boolean_);
  auto* seven = tconstsym::construct_ordinal("Seven", constord, constexprint_from_int64(-7), longint_);
  auto* none = tconstsym::construct_ordinal("None", constnil, Tconstexprint{}, nullptr);
  for (tconstsym* c : {yes, no, seven, none}) unit_->insert_symbol(c, false);
  add_parameter(def, "a", 1, vs_value, boolean_)->default_const = yes;
  add_parameter(def, "b", 2, vs_const, boolean_)->default_const = no;
  add_parameter(def, "c", 3, vs_value, longint_)->default_const = seven;
  tparavarsym* p = add_parameter(def, "p", 4, vs_out, char_);
  p->univ_para = true;
  add_parameter(def, "q", 5, vs_constref, longint_)->default_const = none;
  // The defaults were set after add_parameter had rebuilt the list, so the last one has not been
  // counted yet. Without this call min_param_count would still include q.
  def->rebuild_parameter_list();
  EXPECT_EQ(def->parameter_list_text({}),
            "(Boolean=`TRUE`;const Boolean=`FALSE`;LongInt=`-7`;out univ Char;constref LongInt=`nil`)");
  EXPECT_EQ(def->max_param_count, 5);
  EXPECT_EQ(def->min_param_count, 1) << "only p has no default";
}

TEST_F(RoutineDefs, StringDefaultsShowLineBreaksAndZerosAsDots) {
  struct Case {
    std::string value;
    const char* expected;
  };
  // The length 7 is given explicitly because the text has a zero in the middle; without it the
  // string would end after the first letter. The zero, the line feed and the carriage return each
  // become one dot.
  const Case cases[] = {
      {std::string("a\0b\nc\rd", 7), "(ShortString=`a.b.c.d`)"},
      {"", "(ShortString)"},  // an empty string shows no value
  };
  auto* shortstring_def = create<tstringdef>(stringdef, false);
  unit_->add_definition(shortstring_def);
  unit_->insert_symbol(create<ttypesym>("ShortString", shortstring_def), false);
  for (const Case& c : cases) {
    char* text = new char[c.value.size() + 1];
    // Copied by length for the same reason, and the closing zero is added by hand on the next
    // line.
    std::memcpy(text, c.value.data(), c.value.size());
    text[c.value.size()] = 0;
    auto* constant = tconstsym::construct_string("S", conststring, text, static_cast<std::int32_t>(c.value.size()),
                                                 shortstring_def);
    tprocdef* def = routine("Foo");
    add_parameter(def, "s", 1, vs_value, shortstring_def)->default_const = constant;
    // Gives the constant an owner. It shares the table with the parameter but is not one itself,
    // so the list text does not show it.
    def->parameter_table->insert_symbol(constant, false);
    EXPECT_EQ(def->parameter_list_text({}), c.expected);
  }
}

TEST_F(RoutineDefs, MangledSuffix) {
  // The suffix takes each parameter's type name in upper case after a "$" and leaves out modifiers
  // such as var. A result type follows after "$$", and a routine with neither has an empty suffix.
  tprocdef* def = routine("Foo");
  add_parameter(def, "a", 1, vs_value, longint_);
  add_parameter(def, "c", 2, vs_var, char_);
  EXPECT_EQ(def->mangled_parameter_suffix(0).str(), "$LONGINT$CHAR");
  def->result_def = longint_;
  EXPECT_EQ(def->mangled_parameter_suffix(0).str(), "$LONGINT$CHAR$$LONGINT");
  EXPECT_EQ(routine("Bare")->mangled_parameter_suffix(0).str(), "");
}

TEST_F(RoutineDefs, LongSuffixesBecomeChecksums) {
  // One parameter whose type name gives a suffix of the wanted length.
  auto suffix_of = [&](const std::string& type_name, std::int32_t name_length) {
    // All these routines are called Foo; the length of the name in front is passed as a number and
    // not taken from the symbol.
    tprocdef* def = routine("Foo");
    add_parameter(def, "a", 1, vs_value, ordinal(u8bit, type_name.c_str()));
    return def->mangled_parameter_suffix(name_length).str();
  };
  const std::string eleven(11, 'A'), twelve(12, 'B'), sixty_four(64, 'C');
  // The checksums are the CRC-32 of the type names.
  struct Case {
    std::string type_name;
    std::int32_t name_length;
    const char* suffix;  // nil: "$" and the type name
  };
  // A suffix is replaced when it is longer than 64 characters, or when it is longer than 12 and
  // brings the whole name over 100. The replacement, "$crc" and eight digits, is itself 12
  // characters long, so replacing a suffix of that length would gain nothing. The rows lie on both
  // sides of each limit.
  const Case cases[] = {
      {eleven, 200, nullptr},             // 12 characters: never replaced
      {twelve, 87, nullptr},              // 13 characters after a name of 87: 100 in all
      {twelve, 88, "$crc8393769F"},       // 101 in all
      {sixty_four, 0, "$crcBDCC710E"},    // 65 characters on its own
      {std::string(63, 'D'), 0, nullptr},
  };
  for (const Case& c : cases) {
    const std::string got = suffix_of(c.type_name, c.name_length);
    EXPECT_EQ(got, c.suffix != nullptr ? std::string(c.suffix) : "$" + c.type_name)
        << c.type_name.size() << " after " << c.name_length;
  }
}

// ---------------------------------------------------------------------------
// Signature predicates

TEST_F(RoutineDefs, HasNoSelf) {
  // Operators and class constructors and destructors lack a self by their kind alone. An ordinary
  // routine lacks it only when it is both a class method and static; either option by itself is
  // not enough.
  struct Case {
    tproctypeoption kind;
    std::vector<tprocoption> options;
    bool expected;
  };
  const Case cases[] = {
      {potype_procedure, {}, false},
      {potype_procedure, {po_classmethod}, false},
      {potype_procedure, {po_staticmethod}, false},
      {potype_function, {po_classmethod, po_staticmethod}, true},
      {potype_operator, {}, true},
      {potype_class_constructor, {}, true},
      {potype_class_destructor, {}, true},
      {potype_constructor, {}, false},
  };
  tprocdef* def = routine("M");
  for (const Case& c : cases) {
    def->routine_kind = c.kind;
    // The one routine is used for all cases, so the options of the case before must be cleared.
    def->routine_options = {};
    for (tprocoption o : c.options) def->routine_options.include(o);
    EXPECT_EQ(def->has_no_self(), c.expected) << static_cast<int>(c.kind) << " " << c.options.size();
  }
}

// A procedure variable takes one pointer when an address is enough and two when it has to carry
// something with it: the object of a method pointer or the parent frame of a nested routine.
TEST_F(RoutineDefs, ProcedureVariableSizesAndNames) {
  tprocvardef* plain = procvar();
  plain->calling_convention = pocall_register;
  add_parameter(plain, "a", 1, vs_value, longint_);
  EXPECT_EQ(plain->type_display_name().str(), "<procedure variable type of procedure(LongInt);Register>");
  EXPECT_EQ(plain->byte_size(), build_pointer_size);
  EXPECT_EQ(plain->parameter_mangling_name().str(), "procvar");
  EXPECT_FALSE(plain->can_be_published());

  tprocvardef* method = procvar();
  method->routine_options.include(po_methodpointer);
  method->result_def = longint_;
  EXPECT_EQ(method->byte_size(), 2 * build_pointer_size) << "code and data";
  EXPECT_EQ(method->type_display_name().str(), "<procedure variable type of function:LongInt of object;>");
  EXPECT_EQ(method->parameter_mangling_name().str(), "procvarofobj");
  EXPECT_TRUE(method->can_be_published());
  // This option outweighs the method-pointer option, which is still set, and brings the size back
  // to one pointer.
  method->routine_options.include(po_addressonly);
  EXPECT_EQ(method->byte_size(), build_pointer_size) << "only the address is wanted";

  tprocvardef* block = procvar();
  block->routine_options.include(po_is_block);
  EXPECT_EQ(block->byte_size(), build_pointer_size);
  EXPECT_EQ(block->type_display_name().str(), "<reference to procedure;>");

  // No option is set here: level 3 alone makes the type nested, which shows in its size, its
  // mangling name and its description.
  tprocvardef* nested = procvar(3);
  add_parameter(nested, "c", 1, vs_value, char_);
  EXPECT_EQ(nested->byte_size(), 2 * build_pointer_size) << "code and parent frame";
  EXPECT_EQ(nested->parameter_mangling_name().str(), "$_nestedprovar$CHAR_$");
  EXPECT_EQ(nested->type_display_name().str(), "<procedure variable type of procedure(Char) is nested;>");
  EXPECT_EQ(nested->symtable_of_kind(gs_para), nested->parameter_table);
  // A procedure variable has parameters but no body, so there is no local table to return.
  EXPECT_EQ(nested->symtable_of_kind(gs_local), nullptr);
}

// The mode is used at two moments. A procedure variable takes over its nested marker when it is
// constructed, while is_plain_address looks at the mode when it is called.
TEST_F(RoutineDefs, NestedProcvarsModeMarksDeepSignatures) {
  current_settings.mode_switches.include(m_nested_procvars);
  EXPECT_TRUE(procvar(3)->routine_options.contains(po_delphi_nested_cc));
  EXPECT_FALSE(procvar(2)->routine_options.contains(po_delphi_nested_cc));
  tprocdef* inner = routine("Inner", unit_, 3);
  EXPECT_FALSE(inner->is_plain_address()) << "a nested routine needs its frame";
  // The same routine now gives the opposite answer although nothing in it has changed.
  current_settings.mode_switches.exclude(m_nested_procvars);
  EXPECT_TRUE(inner->is_plain_address());
}

// Both directives give the same message number, so the text has to show which of them was meant.
TEST_F(RoutineDefs, FarAndNearAreIgnoredWithAWarning) {
  tprocvardef* def = procvar();
  def->apply_far_directive();
  def->apply_near_directive();
  ASSERT_EQ(shown_messages.size(), 2u);
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{3005, 3005}));
  EXPECT_NE(shown_messages[0].text.find("\"FAR\""), std::string::npos) << shown_messages[0].text;
  EXPECT_NE(shown_messages[1].text.find("\"NEAR\""), std::string::npos) << shown_messages[1].text;
}

// ---------------------------------------------------------------------------
// Copies

TEST_F(RoutineDefs, CopiesOfMethodsAndConstructors) {
  auto* cls = create<tobjectdef>(odt_class, shortstring("TOBJ"), nullptr, false);
  unit_->add_definition(cls);
  unit_->insert_symbol(create<ttypesym>("TFoo", cls), false);
  // The member table is made separately from the class and owned by the fixture. Its first
  // argument ties it to cls, so a routine placed in it is treated as a method of that class.
  auto* members = released_at_end(create<tObjectSymtable>(cls, "TFoo", 0, 1, 8));

  tprocdef* method = routine("Run", members);
  add_parameter(method, "a", 1, vs_value, longint_);
  // A normal copy of a method keeps the need for an object and so becomes a method pointer, which
  // is more than a plain address.
  auto* copy = keep(static_cast<tprocvardef*>(method->copy_signature_as(procvardef, pc_normal, "")));
  EXPECT_TRUE(copy->routine_options.contains(po_methodpointer));
  EXPECT_EQ(copy->routine_kind, potype_procedure);
  EXPECT_EQ(copy->parameter_list_text({}), "(LongInt)");
  EXPECT_FALSE(copy->is_plain_address());

  tprocdef* ctor = routine("Create", members);
  ctor->routine_kind = potype_constructor;
  // Set by hand because the routine helper leaves it empty.
  ctor->owner_struct = cls;
  // An address-only copy drops the object: the constructor becomes a function that returns the
  // class, and a plain address is enough to call it.
  auto* made = keep(static_cast<tprocvardef*>(ctor->copy_signature_as(procvardef, pc_address_only, "")));
  EXPECT_EQ(made->routine_kind, potype_function);
  EXPECT_EQ(made->result_def, cls) << "a class constructor returns the class";
  EXPECT_TRUE(made->routine_options.contains(po_addressonly));
  EXPECT_TRUE(made->is_plain_address());
}

// Compares a bare copy with a normal one. The bare copy loses the self parameter and some options,
// while the normal copy keeps them and can have a prefix put before its parameter names.
TEST_F(RoutineDefs, BareCopiesDropHiddenParametersAndMostOptions) {
  tprocdef* def = routine("Foo");
  def->result_def = longint_;
  def->routine_kind = potype_function;
  for (tprocoption o : {po_iocheck, po_varargs, po_inline, po_overload, po_has_importname}) def->routine_options.include(o);
  add_parameter(def, "a", 1, vs_value, longint_);
  tvaroptions self;
  self.include(vo_is_self);
  self.include(vo_is_hidden_para);
  // Numbered 0, so it would come first in the list if the bare copy kept it.
  add_parameter(def, "self", 0, vs_value, longint_, self);
  tvaroptions high;
  high.include(vo_is_high_para);
  high.include(vo_is_hidden_para);
  add_parameter(def, "$higha", 2, vs_const, longint_, high);

  auto* bare = keep(static_cast<tprocdef*>(def->copy_signature_as(procdef, pc_bareproc, "")));
  EXPECT_EQ(bare->parameter_table->level, 2);
  // Hidden parameters are shown on request here, which proves that self is gone and that the high
  // parameter is still there: it belongs to the visible array parameter's data and not to an
  // object.
  EXPECT_EQ(bare->parameter_list_text(tprocnameoptions{pno_showhidden}), "(LongInt;<const LongInt>);VarArgs");
  tprocoptions kept;
  // Of the five options set above, inline and overload do not survive in the bare copy.
  for (tprocoption o : {po_iocheck, po_varargs, po_has_importname}) kept.include(o);
  EXPECT_TRUE(bare->routine_options == kept);
  EXPECT_EQ(bare->routine_kind, potype_function);

  auto* renamed = keep(static_cast<tprocdef*>(def->copy_signature_as(procdef, pc_normal, "x_")));
  // An ordinary name is found in upper case. The name "$higha" was entered with a leading dollar
  // sign, and such a name is found without the sign and in the case it was written in, as the next
  // check shows.
  EXPECT_NE(renamed->parameter_table->find_plain("X_A"), nullptr);
  EXPECT_NE(renamed->parameter_table->find_plain("highx_a"), nullptr) << "the prefix goes before the array's name";
  EXPECT_TRUE(renamed->routine_options.contains(po_inline));
  EXPECT_TRUE(renamed->is_forward_declared());
  // A routine built directly answers false here, so this mark comes from the copying.
  EXPECT_TRUE(renamed->may_assume_external());
  EXPECT_EQ(renamed->routine_symbol, nullptr);
}

// The result symbol of a routine may be one of its parameters. The copy must then point to its own
// parameter and not to that of the original, or it would depend on the original staying alive.
TEST_F(RoutineDefs, CopiesMapTheResultSymbol) {
  tprocdef* def = routine("Foo");
  add_parameter(def, "a", 1, vs_value, longint_);
  tvaroptions result;
  result.include(vo_is_funcret);
  result.include(vo_is_hidden_para);
  def->result_symbol = add_parameter(def, "result", 2, vs_out, longint_, result);
  def->alias_names->append_string("foo_alias");
  auto* copy = keep(static_cast<tprocdef*>(def->copy_signature_as(procdef, pc_normal, "")));
  ASSERT_NE(copy->result_symbol, nullptr);
  EXPECT_EQ(copy->result_symbol->owner, copy->parameter_table);
  EXPECT_EQ(copy->result_symbol->source_name().str(), "result");
  EXPECT_NE(copy->alias_names->find_string("foo_alias"), nullptr);

  def->result_symbol = create<tprocsym>("Elsewhere");
  // This symbol lives in the unit and not in the parameter table, so the copy has no counterpart
  // for it and stops with an internal error.
  unit_->insert_symbol(def->result_symbol, false);
  EXPECT_EQ(internal_error_of([&] { def->copy_signature_as(procdef, pc_normal, ""); }), 2011040605);
}

// The procedure-variable type for a routine is created at the first request and found again
// afterwards, so that repeated requests do not fill the table with equal types.
TEST_F(RoutineDefs, SharedProcvarIsMadeOncePerModule) {
  tprocdef* def = routine("Foo");
  tprocvardef* first = tprocvardef::shared_procvar_for(def);
  EXPECT_EQ(tprocvardef::shared_procvar_for(def), first);
  EXPECT_NE(tprocvardef::shared_procvar_for(routine("Bar")), first);
  EXPECT_TRUE(first->routine_options.contains(po_addressonly));
  EXPECT_EQ(first->owner, unit_) << "kept in the home table of the routine's scope";
  // The made types are remembered by module. Without a current module even a request for a type
  // that already exists ends in an internal error.
  current_test_module = nullptr;
  EXPECT_EQ(internal_error_of([&] { tprocvardef::shared_procvar_for(def); }), 2011081301);
}

// Unlike a signature copy, a distinct copy does not duplicate the parameters. It adds a share to
// the same table, so both types list the very same symbol and a change to it is seen through both.
TEST_F(RoutineDefs, DistinctProcvarCopySharesTheParameters) {
  tprocvardef* def = procvar();
  def->calling_convention = pocall_cdecl;
  tparavarsym* a = add_parameter(def, "a", 1, vs_value, longint_);
  auto* copy = keep(static_cast<tprocvardef*>(def->make_distinct_copy()));
  EXPECT_EQ(copy->parameter_table, def->parameter_table);
  EXPECT_EQ(def->parameter_table->share_count, 2);
  ASSERT_EQ(copy->parameters->item_count(), 1);
  EXPECT_EQ(copy->parameters->item_at(0), a);
  EXPECT_EQ(copy->calling_convention, pocall_cdecl);
}

// ---------------------------------------------------------------------------
// Parameter locations

TEST_F(RoutineDefs, LocationsAreComputedOncePerSide) {
  // The manager notes each side it is asked to compute, so the test can tell a fresh computation
  // from a remembered one. The two area sizes checked below come from it as well.
  trecordingparamanager manager;
  paramanager = &manager;
  tprocdef* def = routine("Foo");
  def->ensure_parameter_locations(callerside);
  def->ensure_parameter_locations(callerside);
  EXPECT_EQ(manager.asked, std::vector<tcallercallee>{callerside});
  EXPECT_EQ(def->location_sides, callerside);
  // The caller side is already known, so asking for both sides adds one request, for the callee.
  def->ensure_parameter_locations(callbothsides);
  EXPECT_EQ(manager.asked, (std::vector<tcallercallee>{callerside, calleeside}));
  EXPECT_EQ(def->location_sides, callbothsides);
  EXPECT_EQ(def->caller_param_area_size, 16);
  EXPECT_EQ(def->callee_param_area_size, 48);

  // Releasing one side takes just that side out of location_sides; the callee locations stay
  // valid.
  def->release_parameter_locations(callerside);
  EXPECT_EQ(def->location_sides, calleeside);
  def->ensure_parameter_locations(callbothsides);
  EXPECT_EQ(manager.asked.back(), callerside) << "only the released side again";
  EXPECT_EQ(manager.asked.size(), 3u);
  def->release_parameter_locations(callbothsides);
  EXPECT_EQ(def->location_sides, callnoside);

  // Every side is released at this point, so the next request really needs a manager and fails
  // without one. It also keeps the global from pointing at the local object.
  paramanager = nullptr;
  EXPECT_EQ(internal_error_of([&] { def->ensure_parameter_locations(calleeside); }), 2026122704);
}

// ---------------------------------------------------------------------------
// Routine names and descriptions

TEST_F(RoutineDefs, AssemblerNames) {
  // The name consists of the unit, the separator "_$$_", the routine in upper case and the
  // parameter suffix.
  tprocdef* foo = routine("Foo");
  add_parameter(foo, "a", 1, vs_value, longint_);
  EXPECT_EQ(foo->assembler_name().str(), "MYUNIT_$$_FOO$LONGINT");
  // Renaming the symbol after the first request shows that the name was stored then. Anything that
  // feeds into the name has to be set before it is first asked for.
  foo->routine_symbol->change_name("Renamed");
  EXPECT_EQ(foo->assembler_name().str(), "MYUNIT_$$_FOO$LONGINT") << "computed once";
  EXPECT_FALSE(foo->routine_options.contains(po_has_mangledname));
  foo->alias_names->append_string("other");
  EXPECT_TRUE(foo->has_assembler_name("other"));
  EXPECT_FALSE(foo->has_assembler_name("none"));

  // A name with a leading dollar sign is taken over as written, so it stays in lower case between
  // upper-case parts.
  tprocdef* plus = routine("$plus");
  plus->routine_kind = potype_operator;
  add_parameter(plus, "a", 1, vs_value, longint_);
  add_parameter(plus, "b", 2, vs_value, longint_);
  plus->result_def = longint_;
  EXPECT_EQ(plus->assembler_name().str(), "MYUNIT_$$_$plus$LONGINT$LONGINT$$LONGINT");

  tprocdef* named = routine("Named");
  named->assign_assembler_name("my_name");
  EXPECT_TRUE(named->routine_options.contains(po_has_mangledname));
  EXPECT_EQ(named->assembler_name().str(), "my_name");
  // A name assigned once is fixed. With the m_mac mode on and the routine marked as possibly
  // external, the same call goes through below.
  EXPECT_EQ(internal_error_of([&] { named->assign_assembler_name("again"); }), 200411171);
  current_settings.mode_switches.include(m_mac);
  named->set_may_assume_external(true);
  named->assign_assembler_name("again");
  EXPECT_EQ(named->assembler_name().str(), "again");
}

TEST_F(RoutineDefs, NestedRoutinesNameWhatTheyHold) {
  tprocdef* outer = routine("Outer");
  add_parameter(outer, "a", 1, vs_value, longint_);
  // For something inside a routine the name of that routine comes in front, with its parameter
  // suffix, so that overloaded routines do not give equal names to what they contain. The empty
  // first argument adds no prefix.
  EXPECT_EQ(compose_assembler_name("", outer->local_table, "X").str(), "MYUNIT$_$OUTER$LONGINT_$$_X");
}

// The argument of full_owner_prefix chooses the short form: with true the parameter list is left
// out, everything else is the same.
TEST_F(RoutineDefs, TypesInsideRoutinesArePrefixedByTheirDescription) {
  tprocdef* outer = routine("Outer");
  add_parameter(outer, "a", 1, vs_value, longint_);
  auto* inner = create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(1), false);
  outer->local_table->add_definition(inner);
  EXPECT_EQ(inner->full_owner_prefix(false).str(), "MYUNIT.procedure Outer(a:LongInt);.");
  EXPECT_EQ(inner->full_owner_prefix(true).str(), "MYUNIT.procedure Outer;.");
}

TEST_F(RoutineDefs, ProcedureVariablesAsRegisterCandidates) {
  tprocvardef* plain = procvar();
  EXPECT_TRUE(is_register_candidate_type(plain));
  tprocvardef* method = procvar();
  method->routine_options.include(po_methodpointer);
  // A method pointer qualifies although it takes two pointers; the nested type of the same size
  // does not.
  EXPECT_TRUE(is_register_candidate_type(method));
  EXPECT_FALSE(is_register_candidate_type(procvar(3))) << "code and frame";
}

// The options passed in decide which parts of a routine are printed, and the kind, options and
// owner of the routine decide the wording. The cases go from a plain procedure to methods,
// operators and nested routines.
TEST_F(RoutineDefs, Descriptions) {
  tprocdef* foo = routine("Foo");
  add_parameter(foo, "a", 1, vs_value, longint_);
  tprocnameoptions kind;
  kind.include(pno_proctypeoption);
  EXPECT_EQ(foo->describe_routine(kind), "procedure Foo(LongInt);");
  EXPECT_EQ(foo->describe_routine(tprocnameoptions{pno_proctypeoption, pno_mangledname}),
            "procedure Foo(LongInt); -- mangled name: MYUNIT_$$_FOO$LONGINT");
  // The display name leaves out the word procedure, since the option for the kind is not among
  // those it uses.
  EXPECT_EQ(foo->type_display_name().str(), "Foo(LongInt);");
  EXPECT_EQ(foo->describe_routine(tprocnameoptions{pno_noparams}), "Foo;");

  tprocdef* fn = routine("Get");
  fn->result_def = char_;
  // Without this option foo above shows no calling convention at all, so both the option and the
  // value are set here.
  fn->routine_options.include(po_hascallingconvention);
  fn->calling_convention = pocall_cdecl;
  EXPECT_EQ(fn->describe_routine(kind), "function Get:Char; CDecl;");

  auto* cls = create<tobjectdef>(odt_class, shortstring("TOBJ"), nullptr, false);
  unit_->add_definition(cls);
  unit_->insert_symbol(create<ttypesym>("TFoo", cls), false);
  auto* members = released_at_end(create<tObjectSymtable>(cls, "TFoo", 0, 1, 8));
  tprocdef* init = routine("Init", members);
  init->routine_kind = potype_class_constructor;
  init->routine_options.include(po_classmethod);
  init->routine_options.include(po_staticmethod);
  // A result type is set on purpose to show that it is not printed for this kind of routine.
  init->result_def = longint_;
  EXPECT_EQ(init->describe_routine(tprocnameoptions{pno_ownername}), "class constructor TFoo.Init;")
      << "no result type and no Static for class constructors";
  tprocdef* util = routine("Util", members);
  util->routine_options.include(po_classmethod);
  util->routine_options.include(po_staticmethod);
  // Both options are set on Util, but the request suppresses the word class and leaves Static in
  // place.
  EXPECT_EQ(util->describe_routine(tprocnameoptions{pno_noclassmarker}), "Util; Static;");

  tprocdef* op = routine("$plus");
  op->routine_kind = potype_operator;
  add_parameter(op, "a", 1, vs_value, longint_);
  op->result_def = longint_;
  // The operator sign is looked up from the symbol name, so "$plus" is printed as +.
  EXPECT_EQ(op->describe_routine({}), "operator +(LongInt):LongInt;");

  // Placed in the local table of foo at level 2, which is where the words "is nested" come from.
  tprocdef* hidden = routine("$helper", foo->local_table, 2);
  EXPECT_EQ(hidden->describe_routine(tprocnameoptions{pno_noleadingdollar}), "helper is nested;");
}

TEST_F(RoutineDefs, CompilerSupportRoutinesAreNamedByTheirIntrinsic) {
  tprocdef* def = routine("kzr_helper");
  def->routine_options.include(po_compilerproc);
  // The number is the link to the intrinsic's symbol; the routine's own name, kzr_helper, does not
  // appear in the description. The symbol is looked up at each call, so it is found as soon as it
  // has been added below.
  def->intrinsic_number = 4242;
  EXPECT_EQ(internal_error_of([&] { def->describe_routine({}); }), 2016060305) << "none registered";
  unit_->insert_symbol(create<tsyssym>("SizeOf", 4242), false);
  EXPECT_EQ(def->describe_routine({}), "SizeOf;");
}

TEST_F(RoutineDefs, ItaniumNames) {
  auto* cls = create<tobjectdef>(odt_cppclass, shortstring("TOBJ"), nullptr, false);
  // The mangled name uses this external name and not the TOBJ given to the constructor.
  cls->external_name = pshortstring("TFoo");
  unit_->add_definition(cls);
  auto* members = released_at_end(create<tObjectSymtable>(cls, "TFoo", 0, 1, 8));
  tprocdef* bar = routine("Bar", members);
  add_parameter(bar, "x", 1, vs_var, longint_);
  // Reads as a nested name: N, then each part with its length in front, 4TFoo and 3Bar, then E.
  // The var parameter becomes a reference, R, to an int, i.
  EXPECT_EQ(bar->itanium_mangled_name().str(), "_ZN4TFoo3BarERi");
  tprocdef* ctor = routine("Create", members);
  ctor->routine_kind = potype_constructor;
  // A constructor is written as C1 in place of its name, and v stands for an empty parameter list.
  EXPECT_EQ(ctor->itanium_mangled_name().str(), "_ZN4TFooC1Ev");

  tprocdef* plain = routine("puts");
  add_parameter(plain, "s", 1, vs_value, create<tpointerdef>(char_, false));
  // The pointer type was created inside the call and has no owner yet, so it is fetched back
  // through the parameter and given to the unit.
  keep(static_cast<tpointerdef*>(plain->parameter_at(0)->var_def));
  add_parameter(plain, "d", 2, vs_value, create<tfloatdef>(s64real, false));
  keep(static_cast<tfloatdef*>(plain->parameter_at(1)->var_def));
  // A routine outside any class keeps its name as it is, followed by the parameter codes: Pc for
  // the pointer to Char and d for the double.
  EXPECT_EQ(plain->itanium_mangled_name().str(), "putsPcd");

  // A variant has no code in this scheme, so the whole name is refused instead of being built
  // without the parameter.
  add_parameter(plain, "v", 3, vs_value, create<tvariantdef>(vt_normalvariant));
  keep(static_cast<tvariantdef*>(plain->parameter_at(2)->var_def));
  EXPECT_EQ(internal_error_of([&] { plain->itanium_mangled_name(); }), 2103001);
}

// Message names have the form of a quoted Objective-C method: + for class methods and - for
// instance methods, then the external class name and the selector.
TEST_F(RoutineDefs, ObjectiveCMessageNames) {
  auto* root = create<tobjectdef>(odt_objcclass, shortstring("TOBJ"), nullptr, false);
  root->external_name = pshortstring("NSObject");
  unit_->add_definition(root);
  auto* members = released_at_end(create<tObjectSymtable>(root, "NSObject", 0, 1, 8));
  tprocdef* alloc = routine("alloc", members);
  alloc->routine_options.include(po_msgstr);
  alloc->routine_options.include(po_classmethod);
  alloc->message_string = pshortstring("alloc");
  EXPECT_EQ(alloc->objc_message_name().str(), "\"+[NSObject alloc]\"");

  auto* category = create<tobjectdef>(odt_objcclass, shortstring("TOBJ"), nullptr, false);
  category->external_name = pshortstring("Extra");
  // Marks the class as a category. The name then shows the parent class with the category in
  // parentheses, so the parent has to be set as well.
  category->object_options.include(oo_is_classhelper);
  category->parent = root;
  unit_->add_definition(category);
  auto* category_members = released_at_end(create<tObjectSymtable>(category, "Extra", 0, 1, 8));
  tprocdef* init = routine("init", category_members);
  init->routine_options.include(po_msgstr);
  init->message_string = pshortstring("init");
  EXPECT_EQ(init->objc_message_name().str(), "\"-[NSObject(Extra) init]\"");

  // With the quotes, brackets and class part the name comes to 19 + 240 + 2 = 261 characters, and
  // the message about its length is shown.
  init->message_string = pshortstring(std::string(240, 's'));
  init->objc_message_name();
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{3269});

  // This method has no message string option, so there is no selector to build a name from.
  tprocdef* plain = routine("plain", members);
  EXPECT_EQ(internal_error_of([&] { plain->objc_message_name(); }), 2009030901);
}

// Part of a routine's data is needed only while its body is being compiled and can be released
// early. After that each getter and setter stops with an internal error of its own, so the number
// tells which access came too late.
TEST_F(RoutineDefs, ReleasedImplementationDataAnswersWithInternalErrors) {
  tprocdef* def = routine("Foo");
  EXPECT_TRUE(def->is_forward_declared());
  EXPECT_FALSE(def->may_assume_external());
  // One call changes two things: the routine no longer waits for a body, and it is marked as
  // external.
  def->mark_external();
  EXPECT_FALSE(def->is_forward_declared());
  EXPECT_TRUE(def->routine_options.contains(po_external));
  // Set and read once before the release, to show that the errors below come from the release and
  // not from the accessor.
  def->set_result_name("R");
  EXPECT_EQ(def->result_name().str(), "R");
  def->release_impl_data();
  struct Case {
    // Each lambda has a type of its own; std::function lets them stand in one array.
    std::function<void()> access;
    std::int32_t code;
  };
  const Case cases[] = {
      {[&] { def->result_name(); }, 2014010301},
      {[&] { def->set_result_name("x"); }, 2014010302},
      {[&] { def->nested_vars_symbol(); }, 2014010304},
      {[&] { def->set_nested_vars_symbol(nullptr); }, 2014010319},
      {[&] { def->nested_vars_pointer_def(); }, 2014010305},
      {[&] { def->set_nested_vars_pointer_def(nullptr); }, 2014010320},
      {[&] { def->nested_vars_code(); }, 2014010303},
      {[&] { def->set_nested_vars_code(nullptr); }, 2014010306},
      {[&] { def->code_start_item(); }, 2014010308},
      {[&] { def->set_code_start_item(nullptr); }, 2014010318},
      {[&] { def->code_end_item(); }, 2014010307},
      {[&] { def->set_code_end_item(nullptr); }, 2014010309},
      {[&] { def->generated_body_target(); }, 2014010310},
      {[&] { def->set_generated_body_target(nullptr); }, 2014010311},
      {[&] { def->spare_value(); }, 2016121701},
      {[&] { def->set_spare_value(1); }, 2016121702},
      {[&] { def->is_forward_declared(); }, 2014010312},
      {[&] { def->set_forward_declared(true); }, 2014010315},
      {[&] { def->may_assume_external(); }, 2014010314},
      {[&] { def->set_may_assume_external(true); }, 2014010317},
      {[&] { def->has_matched_redeclaration(); }, 2014010313},
      {[&] { def->set_matched_redeclaration(true); }, 2014010316},
  };
  for (const Case& c : cases) EXPECT_EQ(internal_error_of(c.access), c.code);
  // The token buffer is not part of the released data, so it can still be made. Making a second
  // one while the first exists is refused.
  def->create_generic_token_buffer();
  EXPECT_EQ(internal_error_of([&] { def->create_generic_token_buffer(); }), 2015061901);
}

// ---------------------------------------------------------------------------
// Compiled-unit entries

class RoutineEntries : public RoutineDefs {
 protected:
  // Adds a second table to the unit of the base fixture. Tests put what is to be stored into it,
  // change its fields, and then call round_trip to get the loaded table. It has the same number as
  // the module, 1, so references written from it can be resolved there.
  void SetUp() override {
    RoutineDefs::SetUp();
    table_ = create<tglobalsymtable>("MAIN", 1);
    // Stored routines use this integer and not longint_, so that the type they refer to is written
    // in the same table.
    int32_ = create<torddef>(s32bit, constexprint_from_int64(0), constexprint_from_int64(0), false);
    table_->add_definition(int32_);
  }
  void TearDown() override {
    // Releases the written table or, after a round trip, the fixture's share of the loaded one.
    // The module still holds the other share at this point.
    TSymtable::release(table_);
    RoutineDefs::TearDown();
  }

  tprocdef* stored_routine(std::uint8_t level) {
    tprocdef* def = tprocdef::construct(level, false);
    table_->add_definition(def);
    return def;
  }
  tprocvardef* stored_procvar(std::uint8_t level) {
    auto* def = create<tprocvardef>(level, false);
    table_->add_definition(def);
    return def;
  }
  // Definitions must have their numbers before references to them are recorded, and both steps
  // must be done before the table is written.
  void prepare() {
    table_->register_all();
    table_->build_reference_records();
  }
  void write(Tcompilerqxufile& out) { table_->write_to_unit_file(out); }

  tglobalsymtable* table_ = nullptr;
  torddef* int32_ = nullptr;

  // Writes the unit table, forgets the module's definitions and loads the
  // table back as the module's interface table.
  TSymtable* round_trip() {
    prepare();
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write(out); });
    // The old table goes as soon as it has been written. Pointers to its definitions are invalid
    // from here on, so a test has to copy what it wants to compare beforehand.
    TSymtable::release(table_);
    table_ = nullptr;
    // The module's lists still point at the released definitions. The slots are emptied one by one
    // and keep their count, so the numbers in the file fall on existing places again.
    for (std::int32_t i = 0; i < module_->definitions->item_count(); ++i)
      module_->definitions->set_item_at(i, nullptr);
    for (std::int32_t i = 0; i < module_->symbols->item_count(); ++i) module_->symbols->set_item_at(i, nullptr);
    auto* loaded = create<tglobalsymtable>("MAIN", 1);
    loaded->share();  // one share for the module, one for the fixture
    // The previous interface table held longint_, char_ and boolean_ of the base fixture. They
    // must not be used after a round trip.
    TSymtable::release(module_->interface_symtable);
    module_->interface_symtable = loaded;
    unit_ = loaded;
    table_ = loaded;
    // Loading comes after the module has been given the new table, so that references inside the
    // file are resolved against it.
    loaded->load_from_unit_file(*f);
    return loaded;
  }

  template <typename T>
  static T* loaded_def(TSymtable* table, tdeftyp kind, std::int32_t nth = 0) {
    for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
      auto* d = static_cast<tdef*>(table->definitions->item_at(i));
      // The counter goes down only on a definition of the wanted kind, because the second operand
      // is not evaluated otherwise. With nth = 1 the first match is skipped and the second
      // returned.
      if (d->def_kind == kind && nth-- == 0) return static_cast<T*>(d);
    }
    return nullptr;
  }
};

TEST_F(RoutineEntries, RoutineComesBackFieldByField) {
  tprocdef* def = stored_routine(2);
  def->result_def = int32_;
  def->routine_kind = potype_function;
  def->calling_convention = pocall_cdecl;
  // Most of these options go with a field set below: the import library and name, the message
  // number, the dispatch number and the assembler name. The overload option has no such field and
  // is there for the comparison of the whole set.
  for (tprocoption o : {po_has_mangledname, po_has_importdll, po_has_importname, po_msgint, po_dispid, po_overload})
    def->routine_options.include(o);
  def->explicit_asm_name = pshortstring("foo_impl");
  def->intrinsic_number = 17;
  def->declaration_pos = tfileposinfo{12, 34, 0};
  def->visibility = vis_protected;
  def->symbol_options.include(sp_has_deprecated_msg);
  def->deprecated_message = pshortstring("use Bar");
  def->import_library = pshortstring("libc.so");
  def->import_name = pshortstring("foo");
  def->import_index = 9;
  def->message_number = -5;
  def->dispatch_id = 77;
  // Gives the routine a body without statements. It comes back as empty and not as an inline body,
  // which is why no local table is loaded with it.
  def->set_empty_body();
  def->alias_names->append_string("one");
  def->alias_names->append_string("two");
  // The temporary string lives until the end of this statement, so its data is valid while the
  // bytes are written.
  def->create_generic_token_buffer()->write_bytes(std::string(600, 'x').data(), 600);

  tprocvardef* pv = stored_procvar(1);
  pv->routine_options.include(po_methodpointer);
  pv->calling_convention = pocall_stdcall;
  // Copied now because the round trip releases def.
  const tprocoptions written_options = def->routine_options;

  TSymtable* loaded = round_trip();
  auto* back = loaded_def<tprocdef>(loaded, procdef);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->result_def, loaded_def<torddef>(loaded, orddef)) << "the integer of the loaded table";
  EXPECT_EQ(back->routine_kind, potype_function);
  EXPECT_EQ(back->calling_convention, pocall_cdecl);
  EXPECT_TRUE(back->routine_options == written_options);
  EXPECT_EQ(back->explicit_asm_name.value().str(), "foo_impl");
  EXPECT_EQ(back->intrinsic_number, 17);
  EXPECT_EQ(back->parameter_table->level, 2);
  EXPECT_EQ(back->declaration_pos.line, 12);
  EXPECT_EQ(back->declaration_pos.column, 34);
  EXPECT_EQ(back->visibility, vis_protected);
  EXPECT_EQ(back->deprecated_message.value().str(), "use Bar");
  EXPECT_EQ(back->import_library.value().str(), "libc.so");
  EXPECT_EQ(back->import_name.value().str(), "foo");
  EXPECT_EQ(back->import_index, 9);
  EXPECT_EQ(back->message_number, -5);
  EXPECT_EQ(back->dispatch_id, 77);
  EXPECT_TRUE(back->is_empty_body());
  EXPECT_FALSE(back->has_inline_body());
  ASSERT_NE(back->alias_names->first_item(), nullptr);
  EXPECT_EQ(back->alias_names->first_item()->text(), "one");
  EXPECT_EQ(back->alias_names->last_item()->text(), "two");
  ASSERT_NE(back->generic_token_buffer, nullptr);
  EXPECT_EQ(back->generic_token_buffer->total_size(), 600u);
  EXPECT_EQ(back->local_table, nullptr) << "only an inline body brings its locals";
  EXPECT_EQ(back->size, build_pointer_size);

  auto* pv_back = loaded_def<tprocvardef>(loaded, procvardef);
  ASSERT_NE(pv_back, nullptr);
  EXPECT_EQ(pv_back->calling_convention, pocall_stdcall);
  EXPECT_TRUE(pv_back->routine_options.contains(po_methodpointer));
  EXPECT_EQ(pv_back->parameter_table->level, 1);
  // Locations are not brought back for an ordinary signature; they are computed when they are
  // first needed.
  EXPECT_EQ(pv_back->location_sides, callnoside);
}

TEST_F(RoutineEntries, ExplicitResultLocationComesBackComputed) {
  tprocvardef* pv = stored_procvar(1);
  // With this option the locations belong to the declaration, so they are stored in the entry
  // instead of being computed again.
  pv->routine_options.include(po_explicitparaloc);
  TCGPara* result = &pv->result_location[callerside_location];
  result->size = OS_32;
  result->byte_size = 4;
  result->alignment = 4;
  TCGParaLocation* part = result->append_part();
  part->loc = LOC_REGISTER;
  part->size = OS_32;
  TSymtable* loaded = round_trip();
  auto* back = loaded_def<tprocvardef>(loaded, procvardef);
  ASSERT_NE(back, nullptr);
  // The loaded type already counts the caller side as done, so ensure_parameter_locations would
  // leave the given location alone.
  EXPECT_EQ(back->location_sides, callerside);
  EXPECT_EQ(back->result_location[callerside_location].part_count(), 1);
  EXPECT_EQ(back->result_location[callerside_location].byte_size, 4);
}

TEST_F(RoutineEntries, SignatureFlagsLeaveTheInterfaceChecksumAlone) {
  tprocvardef* pv = stored_procvar(1);
  // Called once for both writes, so the numbering is equal and a difference in the checksums can
  // come only from the fields changed in between.
  prepare();
  auto checksums = [&] {
    std::uint32_t all = 0, interface = 0;
    write_and_reopen([&](Tcompilerqxufile& out) {
      write(out);
      // Both checksums are read inside the callback, after the table has been written and before
      // the file is closed and opened again.
      all = out.crc;
      interface = out.interface_crc;
    });
    return std::pair{all, interface};
  };
  const auto before = checksums();
  pv->calling_convention = pocall_cdecl;
  pv->routine_options.include(po_varargs);
  const auto after = checksums();
  EXPECT_NE(after.first, before.first);
  // Convention and options change the checksum of the whole file but not that of the interface, as
  // the equal second values show.
  EXPECT_EQ(after.second, before.second);
}

TEST_F(RoutineEntries, TooManyAliasNamesCannotBeWritten) {
  tprocdef* def = stored_routine(1);
  // 256 names are one more than a single byte can count, and writing stops with an internal error
  // instead of storing a shortened count.
  for (int i = 0; i < 256; ++i) def->alias_names->append_string("alias" + std::to_string(i));
  prepare();
  // The file is set up by hand here because writing fails midway and there is nothing to reopen.
  auto* stream = create<TCMemoryStream>();
  auto* out = create<Tcompilerqxufile>("mem.qxu");
  ASSERT_TRUE(out->start_writing_on_stream(stream));
  EXPECT_EQ(internal_error_of([&] { write(*out); }), 200711021);
  // The file object is freed before the stream it writes on.
  free_object(out);
  free_object(stream);
}

}  // namespace
