// Tests of the assignability and variable-state checks: the uninitialised
// variable messages with the state they leave, the written marks of loads,
// which expressions may be written or addressed and why not, and the loss
// of register eligibility.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::block;
using testing_nodes::load;
using testing_nodes::nothing;
using testing_nodes::ord;
using testing_symtable::shown_messages;

// A routine at unit level being compiled, with variables of its own and of
// the unit.
class Assignability : public testing_nodes::NodeTreeFixture {
 protected:
  // The base set-up runs first, since create and the symbol table stack belong to the fixture. The
  // settings and the target are process-wide, and several tests change them, so both are copied
  // here before any test body runs.
  void SetUp() override {
    NodeTreeFixture::SetUp();
    saved_settings_ = current_settings;
    saved_target_ = target_system;
    routine_ = create<tprocdef>(2, false);
    // Ties the routine to the one being compiled. FinalVariableInItsClassConstructor depends on
    // this link: it changes only the owner and kind of routine_, and the answer of the check
    // changes with them.
    enter_routine().procdef = routine_;
    // Types that the checks make (of string constants) go to the unit.
    symtable_stack->push_table(test_module->interface_symtable);
  }

  // Undoes SetUp from the last step backwards: the table pushed last is popped first, then the
  // base fixture is taken down. The saved target and settings come back at the very end, so the
  // teardown still runs under the values the test left.
  void TearDown() override {
    symtable_stack->pop_table(test_module->interface_symtable);
    NodeTreeFixture::TearDown();
    free_object(routine_);
    target_system = saved_target_;
    current_settings = saved_settings_;
  }

  // Makes a variable of routine_ itself. Rows of one test reuse names such as "count" and
  // "result", so callers hold on to the returned pointer and do not look the symbol up by name.
  tlocalvarsym* local(const char* name, tdef* type, tvaroptions options = {}) {
    auto* v = create<tlocalvarsym>(name, vs_value, type, options);
    routine_->local_table->insert_symbol(v, false);
    return v;
  }
  // The parameter goes into the parameter table of routine_, apart from the locals. The spez
  // argument is what the tests vary: it decides whether a write is refused (vs_const,
  // vs_constref).
  tparavarsym* param(const char* name, tvarspez spez, tdef* type) {
    auto* p = create<tparavarsym>(name, 1, spez, type, tvaroptions{});
    routine_->parameter_table->insert_symbol(p, false);
    return p;
  }
  // The variable goes into the table of the system unit, not into routine_, so reading it unset
  // gives no message. The final variable test later makes this same table the owner of routine_,
  // so that variable and routine share an owner.
  tstaticvarsym* global(const char* name, tdef* type, tvarspez spez = vs_value) {
    auto* v = create<tstaticvarsym>(name, spez, type, tvaroptions{});
    system_unit_symtable->insert_symbol(v, false);
    return v;
  }

  // The expression after its type check, kept for the test.
  tnode* checked(tnode* node, std::int32_t line = 0) {
    // The line is set before the type check, and the tests compare it with the line of the
    // message, which shows that a message points at the expression it is about.
    node->pos.line = line;
    // The slot is a reference, so if the check puts another node in place of the one passed in,
    // the caller gets the node now in the slot and not the old pointer.
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return slot;
  }

  // Made anew for each test and freed in TearDown. The locals and parameters of a test are
  // inserted into its tables, so they must not be used after that.
  tprocdef* routine_ = nullptr;

 private:
  tsettings saved_settings_;
  tsysteminfo saved_target_{};
};

// Joins each message as number, blank, text and semicolon, giving for example "4004 Variable
// identifier expected;". With no message the result is "", and a second message would lengthen the
// string, so one comparison checks number, text and count together.
std::string messages_shown() {
  std::string out;
  for (const auto& m : shown_messages) out += std::to_string(m.number) + " " + m.text + ";";
  return out;
}

// ---------------------------------------------------------------------------
// Variable states and the uninitialised-variable messages

TEST_F(Assignability, ReadingAnUnsetVariable) {
  const tvarstateflags valid{vsf_must_be_valid};
  // The same demand for a valid value, but with the milder message where there is one: a plain
  // local gives 5057 with these flags and 5036 without the hint flag.
  const tvarstateflags hint{vsf_must_be_valid, vsf_use_hints};
  struct row {
    const char* what;
    // A function and not a ready symbol, so the variable is made when its row runs and starts with
    // a state that no earlier row has touched.
    std::function<tabstractvarsym*()> make;
    tvarstateflags flags;
    const char* message;  // "" when none
    tvarstate state;
  };
  // The reported rows all end in vs_read. The two silent ones differ: an unset global becomes
  // vs_read_not_warned, and a local read without vsf_must_be_valid becomes vs_referred_not_inited.
  // For a managed function result the hint flag alone still gives 5093; only with
  // vsf_use_hint_for_string_result added does it give 5094.
  const row rows[] = {
      {"local", [&] { return local("count", longint_type); }, valid,
       "5036 Local variable \"count\" does not seem to be initialized;", vs_read},
      {"local as hint", [&] { return local("count", longint_type); }, hint,
       "5057 Local variable \"count\" does not seem to be initialized;", vs_read},
      {"managed local", [&] { return local("s", unicodestring_type); }, valid,
       "5089 Local variable \"s\" of a managed type does not seem to be initialized;", vs_read},
      {"managed local as hint", [&] { return local("s", unicodestring_type); }, hint,
       "5091 Local variable \"s\" of a managed type does not seem to be initialized;", vs_read},
      {"global", [&] { return global("g", longint_type); }, valid, "", vs_read_not_warned},
      {"local only referred to", [&] { return local("r", longint_type); }, tvarstateflags{}, "",
       vs_referred_not_inited},
      {"function result", [&] { return local("result", longint_type, tvaroptions{vo_is_funcret}); }, valid,
       "5059 Function result variable does not seem to be initialized;", vs_read},
      {"function result as hint", [&] { return local("result", longint_type, tvaroptions{vo_is_funcret}); },
       hint, "5060 Function result variable does not seem to be initialized;", vs_read},
      {"managed function result loses the hint",
       [&] { return local("result", unicodestring_type, tvaroptions{vo_is_funcret}); }, hint,
       "5093 function result variable of a managed type does not seem to be initialized;", vs_read},
      {"string function result keeps the hint when asked",
       [&] { return local("result", unicodestring_type, tvaroptions{vo_is_funcret}); },
       tvarstateflags{vsf_must_be_valid, vsf_use_hints, vsf_use_hint_for_string_result},
       "5094 Function result variable of a managed type does not seem to be initialized;", vs_read},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Messages and the error flag are global and would otherwise carry over from the row before.
    shown_messages.clear();
    error_already_reported = false;
    tabstractvarsym* var = r.make();
    tnode* n = checked(load(var), 33);
    record_variable_access(n, vs_read, r.flags);
    EXPECT_EQ(messages_shown(), r.message);
    // Silent rows leave the list empty, and indexing it then would be undefined.
    if (!shown_messages.empty()) {
      EXPECT_EQ(shown_messages[0].position.line, 33);
    }
    EXPECT_EQ(var->var_state, r.state);
  }
}

// Follows two variables to vs_readwritten from opposite sides: v is read, then written; w is
// written, then read. Only the first read of v gives a message, because w already has a value when
// it is read.
TEST_F(Assignability, HintMarksTheLoadAndTheStateMovesOn) {
  tlocalvarsym* v = local("v", longint_type);
  auto* n = static_cast<tloadnode*>(checked(load(v)));
  record_variable_access(n, vs_read, tvarstateflags{vsf_must_be_valid, vsf_use_hints});
  EXPECT_TRUE(n->loadnodeflags.contains(loadnf_only_uninitialized_hint));
  // Once read, a variable is not reported again; a write then makes it
  // read and written.
  shown_messages.clear();
  // A fresh load of the same variable. The state is kept in the symbol and not in the node, so
  // this second read is silent although its node has never been recorded.
  record_variable_access(checked(load(v)), vs_read, tvarstateflags{vsf_must_be_valid});
  EXPECT_TRUE(shown_messages.empty());
  record_variable_access(checked(load(v)), vs_written, tvarstateflags{});
  EXPECT_EQ(v->var_state, vs_readwritten);

  tlocalvarsym* w = local("w", longint_type);
  record_variable_access(checked(load(w)), vs_written, tvarstateflags{});
  EXPECT_EQ(w->var_state, vs_written);
  record_variable_access(checked(load(w)), vs_read, tvarstateflags{vsf_must_be_valid});
  EXPECT_EQ(w->var_state, vs_readwritten);
  EXPECT_TRUE(shown_messages.empty());
}

// With cs_opt_nodedfa on, a read that would otherwise give 5036 is silent, yet the state still
// becomes vs_read. Code that relies on the state therefore sees the same value with the switch on
// or off.
TEST_F(Assignability, DataFlowAnalysisSilencesButStatesStillMove) {
  current_settings.optimizer_switches.include(cs_opt_nodedfa);
  tlocalvarsym* v = local("v", longint_type);
  record_variable_access(checked(load(v)), vs_read, tvarstateflags{vsf_must_be_valid});
  EXPECT_TRUE(shown_messages.empty());
  EXPECT_EQ(v->var_state, vs_read);
}

// These flags give the hint 5057 for a local on the ordinary target, as the table of
// ReadingAnUnsetVariable shows. Here the same read gives 5036, so the target overrides
// vsf_use_hints.
TEST_F(Assignability, OnJvmTargetsEveryUnsetVariableIsAWarning) {
  target_system.system = system_jvm_java32;
  record_variable_access(checked(load(local("v", longint_type))), vs_read,
                         tvarstateflags{vsf_must_be_valid, vsf_use_hints});
  // An ASSERT, because the next line indexes the first message and must not run on an empty list.
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 5036);
}

// A load carries either nf_write or nf_modify, and the first record decides. The node marked as
// written stays so when it is recorded again as vs_readwritten, while a fresh load recorded that
// way gets nf_modify alone. A plain read sets neither.
TEST_F(Assignability, WrittenMarksOfTheLoad) {
  tlocalvarsym* v = local("v", longint_type);
  tnode* written = checked(load(v));
  record_variable_access(written, vs_written, tvarstateflags{});
  EXPECT_TRUE(written->flags.contains(nf_write));
  record_variable_access(written, vs_readwritten, tvarstateflags{});
  EXPECT_FALSE(written->flags.contains(nf_modify));

  tnode* modified = checked(load(v));
  record_variable_access(modified, vs_readwritten, tvarstateflags{});
  EXPECT_TRUE(modified->flags.contains(nf_modify));
  EXPECT_FALSE(modified->flags.contains(nf_write));

  tnode* read = checked(load(v));
  record_variable_access(read, vs_read, tvarstateflags{vsf_must_be_valid});
  EXPECT_FALSE(read->flags.contains(nf_write) || read->flags.contains(nf_modify));
}

// ---------------------------------------------------------------------------
// Assignability

TEST_F(Assignability, WhatMayBeWrittenOrAddressed) {
  using check = bool (*)(tnode*, bool);
  // The counter, the parameters and the final variable are made once and loaded by one or more
  // rows; the checks are asked about the loads and nothing is recorded as written in between.
  tlocalvarsym* counter = local("i", longint_type, tvaroptions{vo_is_loop_counter});
  tparavarsym* const_para = param("c", vs_const, longint_type);
  tparavarsym* constref_para = param("cr", vs_constref, longint_type);
  tparavarsym* untyped = param("u", vs_const, formal_type);
  tstaticvarsym* final_var = global("f", longint_type, vs_final);
  auto* routine_sym = create<tprocsym>("p");
  system_unit_symtable->insert_symbol(routine_sym, false);
  auto* label = create<tlabelsym>("l");
  system_unit_symtable->insert_symbol(label, false);
  label->asm_label = label;  // any assembler label will do

  struct row {
    const char* what;
    // Builds the expression when the row runs, so every row has a node of its own.
    std::function<tnode*()> make;
    check test;
    bool valid;
    const char* message;
  };
  // The same expression is often paired with different checks, as the answer depends on the use.
  // The loop counter is refused with 3208 when assigned to but accepted as a const argument, and a
  // const parameter likewise with 4032. A block is judged by its last statement: one ending in a
  // variable may be assigned to, an empty one gives 4004.
  const row rows[] = {
      {"plain variable", [&] { return load(local("v", longint_type)); }, valid_for_assignment, true, ""},
      {"loop counter", [&] { return load(counter); }, valid_for_assignment, false,
       "3208 Illegal assignment to for-loop variable \"i\";"},
      {"loop counter as const argument", [&] { return load(counter); }, valid_for_formal_const, true, ""},
      {"const parameter", [&] { return load(const_para); }, valid_for_assignment, false,
       "4032 Can't assign values to const variable;"},
      {"constref parameter as var argument", [&] { return load(constref_para); }, is_valid_assignment_target,
       false, "4032 Can't assign values to const variable;"},
      {"const parameter as const argument", [&] { return load(const_para); }, valid_for_formal_const, true, ""},
      {"untyped parameter as constref argument", [&] { return load(untyped); }, valid_for_formal_constref, true,
       ""},
      {"final variable outside a constructor", [&] { return load(final_var); }, valid_for_assignment, false,
       "4113 Final (class) fields can only be assigned in their class' (class) constructor;"},
      {"ordinal constant", [&] { return ord(1, longint_type); }, valid_for_assignment, false,
       "4004 Variable identifier expected;"},
      {"address of an ordinal constant", [&] { return ord(1, longint_type); }, valid_for_address_of, false,
       "4004 Variable identifier expected;"},
      {"nil", [&] { return nilnode_class->create_nil(); }, valid_for_assignment, false,
       "4031 Can't assign values to an address;"},
      {"string constant as const argument", [&] { return stringconstnode_class->create_from_buffer(new char[2]{'x', 0}, 1, shortstring_type); },
       valid_for_formal_const, true, ""},
      {"routine address", [&] { return load(routine_sym); }, valid_for_address_of, true, ""},
      {"routine assigned to", [&] { return load(routine_sym); }, is_valid_assignment_target, false,
       "4004 Variable identifier expected;"},
      {"label address", [&] { return load(label); }, valid_for_address_of, true, ""},
      {"label, of no type, assigned to", [&] { return load(label); }, valid_for_assignment, false,
       "4029 Argument cannot be assigned to;"},
      {"block ending in a variable", [&] { return block({nothing(), load(local("b", longint_type))}); },
       valid_for_assignment, true, ""},
      {"empty block as var argument", [&] { return block({}); }, valid_for_formal_var, false,
       "4004 Variable identifier expected;"},
      {"empty statement outside a generic routine", [&] { return nothing(); }, valid_for_formal_var, false,
       "4004 Variable identifier expected;"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    error_already_reported = false;
    tnode* n = checked(r.make(), 21);
    // Cleared a second time, after the type check, so that only what the check under test says is
    // compared with the row.
    shown_messages.clear();
    error_already_reported = false;
    EXPECT_EQ(r.test(n, true), r.valid);
    EXPECT_EQ(messages_shown(), r.message);
    if (!shown_messages.empty()) {
      EXPECT_EQ(shown_messages[0].position.line, 21);
    }
    // Asked silently, the same answer without a message.
    shown_messages.clear();
    error_already_reported = false;
    // Asks the same node again with reporting off. The answer has to agree with the first, so a
    // caller can probe quietly before deciding what to do.
    EXPECT_EQ(r.test(n, false), r.valid);
    EXPECT_TRUE(shown_messages.empty());
  }
  // The label pointed to itself only to have a non-null assembler label. The link is removed
  // before the teardown, so nothing that runs later can follow it.
  label->asm_label = nullptr;
}

// A final variable of unit level may be written when the current routine has the same owner and is
// a class constructor. An ordinary constructor with that owner is still refused, so both the owner
// and the kind count.
TEST_F(Assignability, FinalVariableInItsClassConstructor) {
  tstaticvarsym* final_var = global("f", longint_type, vs_final);
  routine_->owner = system_unit_symtable;
  routine_->routine_kind = potype_class_constructor;
  EXPECT_TRUE(valid_for_assignment(checked(load(final_var)), true));
  routine_->routine_kind = potype_constructor;
  EXPECT_FALSE(valid_for_assignment(checked(load(final_var)), true));
  // Put back before TearDown frees the routine, which never was a member of that table.
  routine_->owner = nullptr;
  // One message for two calls: the accepted assignment added none.
  EXPECT_EQ(shown_messages.size(), 1u);
}

// The flags decide how much is lost. With ra_addr_taken an integer register variable drops to
// vr_none, and both symbol and node are marked. With ra_addr_regable the var parameter drops only
// to vr_addr, so its address may still live in a register.
TEST_F(Assignability, EscapingAddressesCostTheRegister) {
  tlocalvarsym* v = local("v", longint_type);
  v->var_regable = vr_intreg;
  tnode* n = checked(load(v));
  mark_unfit_for_register(n, tregableinfoflags{ra_addr_taken});
  EXPECT_EQ(v->var_regable, vr_none);
  EXPECT_TRUE(v->addr_taken);
  EXPECT_TRUE(n->flags.contains(nf_address_taken));

  tparavarsym* p = param("p", vs_var, longint_type);
  p->var_regable = vr_intreg;
  mark_unfit_for_register(checked(load(p)), tregableinfoflags{ra_addr_regable, ra_different_scope});
  EXPECT_EQ(p->var_regable, vr_addr);
  EXPECT_TRUE(p->different_scope);
  // The address mark follows from ra_addr_taken alone, which was not passed here.
  EXPECT_FALSE(p->addr_taken);
}

// ---------------------------------------------------------------------------
// Narrowing, nested routines as procedure values, function results

TEST_F(Assignability, PossibleLossOfData) {
  // Each row gives a source and a target type; the expression itself is the same variable
  // throughout.
  struct row {
    const char* what;
    tdef* source;
    tdef* target;
    bool range_checks;
    int message;  // 0 when none
  };
  // Size alone does not decide. Longint to ulong keeps the size but is reported, since negative
  // values have no place in the target, while boolean32 to boolean shrinks and is silent. Range
  // checks change the number from 4049 to 4048 for the same pair of types.
  const row rows[] = {
      {"narrower integer", longint_type, smallint_type, false, 4049},
      {"narrower integer under range checks", longint_type, smallint_type, true, 4048},
      {"signed to unsigned of one size", longint_type, ulong_type, false, 4049},
      {"wider integer", smallint_type, longint_type, false, 0},
      {"narrower float", s64real_type, s32real_type, false, 4049},
      {"boolean", boolean32_type, boolean_type, false, 0},
  };
  tlocalvarsym* v = local("v", longint_type);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    current_settings.local_switches.include(cs_check_ordinal_size);
    // The switch is set or cleared explicitly in every row, otherwise the row after the
    // range-checked one would inherit it.
    if (r.range_checks)
      current_settings.local_switches.include(cs_check_range);
    else
      current_settings.local_switches.exclude(cs_check_range);
    tnode* n = checked(load(v));
    // Overwrites the type after the type check, so that one longint variable can play every source
    // type of the table.
    n->resultdef = r.source;
    tfileposinfo at;
    at.line = 9;
    check_size_reducing_conversion(at, n, r.target);
    if (r.message == 0) {
      EXPECT_TRUE(shown_messages.empty());
    } else {
      ASSERT_EQ(shown_messages.size(), 1u);
      EXPECT_EQ(shown_messages[0].number, r.message);
      EXPECT_EQ(shown_messages[0].position.line, 9);
    }
  }
  // Constants and an unset switch are left alone.
  shown_messages.clear();
  // The constant 70000 does not fit a smallint, whose largest value is 32767, yet nothing is
  // reported. This has to run while cs_check_ordinal_size is still on from the loop, or the
  // silence would prove nothing about constants.
  check_size_reducing_conversion(tfileposinfo{}, checked(ord(70000, longint_type)), smallint_type);
  current_settings.local_switches.exclude(cs_check_ordinal_size);
  check_size_reducing_conversion(tfileposinfo{}, checked(load(v)), smallint_type);
  EXPECT_TRUE(shown_messages.empty());
}

// Levels decide here: routine_ was made with level 2 and is accepted, the one made with level 3
// gives 4030. With m_nested_procvars switched on, the same pair passes.
TEST_F(Assignability, NestedRoutineToProcedureVariable) {
  tprocdef* nested = create<tprocdef>(3, false);
  tdef* procvar = create<tprocvardef>(2, false);
  check_nested_procvar_assignment(routine_, procvar);
  EXPECT_TRUE(shown_messages.empty());
  check_nested_procvar_assignment(nested, procvar);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 4030);
  shown_messages.clear();
  error_already_reported = false;
  current_settings.mode_switches.include(m_nested_procvars);
  check_nested_procvar_assignment(nested, procvar);
  EXPECT_TRUE(shown_messages.empty());
  free_object(procvar);
  free_object(nested);
}

// Of the two function result variables only the one without vo_is_result names its routine; an
// ordinary local does not either.
TEST_F(Assignability, FunctionResultVariableNamesItsRoutine) {
  tprocdef* found = nullptr;
  EXPECT_TRUE(routine_of_result_variable(checked(load(local("f", longint_type, tvaroptions{vo_is_funcret}))), found));
  EXPECT_EQ(found, routine_);
  // Cleared after the success, so that the last check shows that neither refused load left a
  // routine behind.
  found = nullptr;
  EXPECT_FALSE(routine_of_result_variable(
      checked(load(local("r", longint_type, tvaroptions{vo_is_funcret, vo_is_result}))), found));
  EXPECT_FALSE(routine_of_result_variable(checked(load(local("x", longint_type))), found));
  EXPECT_EQ(found, nullptr);
}

// ---------------------------------------------------------------------------
// Default values

TEST_F(Assignability, WhichTypesHaveADefaultValue) {
  // A record of the fields, not laid out (a file has no size here); a field
  // named with a leading "@" is class-level.
  auto record_of = [](std::initializer_list<std::pair<const char*, tdef*>> fields) -> tdef* {
    // The table is made first and handed to the record, and the fields are added afterwards. For a
    // nested record the inner call has already returned its type when the outer one starts.
    auto* table = create<trecordsymtable>("R", current_settings.record_packing, 1, 1);
    trecorddef* record = crecorddef->construct(shortstring("R"), table);
    for (auto [name, type] : fields) {
      // The mark is not part of the name: "@f" gives a field called "f" with sp_static set, while
      // "f" gives an ordinary field.
      const bool class_level = name[0] == '@';
      auto* field = tfieldvarsymclass->construct(shortstring(name + (class_level ? 1 : 0)), vs_value, type,
                                                 tvaroptions());
      if (class_level) field->options.include(sp_static);
      table->insert_symbol(field, true);
    }
    return record;
  };
  auto array_of = [](tdef* element, bool dynamic) -> tdef* {
    // Bounds 0 to 3, so four elements when static. The dynamic form differs only in the option
    // added below.
    tarraydef* array = carraydef->construct(0, 3, longint_type);
    array->element_def = element;  // not sized: a file has no size here
    if (dynamic) array->array_options.include(ado_IsDynamicArray);
    return array;
  };
  struct row {
    const char* what;
    tdef* type;
    bool supported;
  };
  // A file type spoils whatever holds it directly: a record, a record within a record, a static
  // array. It does no harm as a class-level field, which is not part of each record value, or in a
  // dynamic array, whose variable holds only a reference to its elements.
  const row rows[] = {
      {"integer", longint_type, true},
      {"string", unicodestring_type, true},
      {"file", file_type, false},
      {"untyped", formal_type, false},
      {"record of numbers", record_of({{"a", longint_type}, {"b", s64real_type}}), true},
      {"record with a file field", record_of({{"a", longint_type}, {"f", file_type}}), false},
      {"record with a class-level file field", record_of({{"a", longint_type}, {"@f", file_type}}), true},
      {"record of a record with a file field", record_of({{"r", record_of({{"f", file_type}})}}), false},
      {"static array of files", array_of(file_type, false), false},
      {"dynamic array of files", array_of(file_type, true), true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(type_supports_default(r.type), r.supported);
  }
}

}  // namespace
}  // namespace qxc
