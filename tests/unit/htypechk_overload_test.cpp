// Tests of overload resolution: which overload the ratings choose, ties
// and their candidate lists, hiding across scopes, and the messages for an
// argument that fits no overload.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "htypechk_overload_fixture.h"
#include "nodes/htypechk.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_nodes::tparam;
using testing_symtable::shown_messages;

// resolve() covers tests that need just the winner. Tests that look at the candidate chain, the
// lists or the messages create the candidates themselves and must free them.
class OverloadResolution : public testing_nodes::OverloadFixture {
 protected:
  // Resolves a call of the symbol with the arguments as the call node does.
  struct toutcome {
    // The return value of choose_best(): 0 when nothing fits, 1 for a clear winner, more for a
    // tie. It also stays 0 when no candidate was collected at all.
    std::int32_t count = 0;
    tprocdef* best = nullptr;
    // Stays 0 when there is no winner, so it means something only together with a count above 0.
    double best_distance = 0;
  };
  toutcome resolve(tprocsym* sym, tcallparanode* args, bool single_variant = false) {
    // Of the flags after the arguments, the first ignores visibility, the second lets parameters
    // with defaults be left out, and the last marks a nameless inherited call. The table says
    // where the search starts.
    tcallcandidates* c =
        tcallcandidates::create_for_call(sym, sym->owner, args, false, true, false, false, true, false, nullptr);
    toutcome out;
    if (c->candidate_count > 0) {
      // Rating must come before choosing, since choose_best() compares the distances and
      // rejections that rating stores in the candidates.
      c->rate_candidates();
      out.count = c->choose_best(out.best, single_variant);
      // choose_best() hands back the routine and not its candidate, so the chain is walked to find
      // the distance that belongs to it.
      for (pcandidate p = c->candidates; p != nullptr; p = p->next)
        if (p->routine == out.best) out.best_distance = p->distance;
    }
    // The outcome stays usable after this: it holds plain numbers and a routine that belongs to
    // its symbol, not to the candidates.
    free_object(c);
    return out;
  }
};

TEST_F(OverloadResolution, TheRatingsChooseTheOverload) {
  tobjectdef* grandparent = class_type("TBASE", nullptr);
  tobjectdef* parent = class_type("TMIDDLE", grandparent);
  tobjectdef* child = class_type("TLEAF", parent);
  struct tcase {
    const char* what;
    std::vector<tdef*> overloads;  // one parameter each
    tdef* argument;
    std::int32_t winner;  // index into overloads
    // Integer distances add the gaps at both ends of the range. Byte to Word gives 0 + (65535 -
    // 255) = 65280. Byte to SmallInt gives 32768 + (32767 - 255) = 65280 too, and the extra step
    // for the sign makes Word the nearer one by the smallest margin a double can show.
    double distance;      // of the winner
  } cases[] = {
      {"exact float", {s32real_type, s64real_type}, s64real_type, 1, 0},
      // Narrowing an extended costs 16 per width step: 2 steps against 3.
      {"extended to the nearer width", {s32real_type, s64real_type}, s80real_type, 1, 32},
      {"single widens to the nearer width", {s80real_type, s64real_type}, s32real_type, 1, 1},
      {"parent beats grandparent", {grandparent, parent}, child, 1, 1},
      {"grandparent alone", {grandparent}, child, 0, 2},
      // Byte fits Word closer than LongInt: distances 65535 - 255 against
      // 2^31 + 2^31 - 1 - 255.
      {"nearest integer range", {longint_type, word_type}, byte_type, 1, 65280},
      // Exactly one side signed: one representable step above the range gap.
      {"sign change", {smallint_type}, byte_type, 0, std::nextafter(32768.0 + 32512.0, 1e300)},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The loop variable refers into the array, so the subtraction gives the row's index and the
    // symbols are F0, F1 and so on. Sharing one symbol would let the overloads of earlier rows
    // compete.
    tprocsym* sym = symbol(("F" + std::to_string(&c - cases)).c_str());
    std::vector<tprocdef*> routines;
    // The routines are collected in the order of the overloads, so that `winner` indexes both.
    for (tdef* t : c.overloads) routines.push_back(routine(sym, {{t}}));
    toutcome out = resolve(sym, arguments({c.argument}));
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(out.best, routines[c.winner]);
    // Exact comparison of doubles is intended: the sign rule differs from the plain range gap by a
    // single representable step, which a tolerance would hide. For classes the distance is 1 per
    // level, so TLEAF to TMIDDLE is 1 and to TBASE is 2.
    EXPECT_EQ(out.best_distance, c.distance);
  }
}

TEST_F(OverloadResolution, AVariantArgumentTiesByteAndShortInt) {
  // The conversions from variants that the system unit declares.
  for (tdef* t : {static_cast<tdef*>(byte_type), static_cast<tdef*>(shortint_type), static_cast<tdef*>(longint_type)})
    operator_routine("assign", {{variant_type}}, t);
  tprocsym* sym = symbol("PUT");
  tprocdef* for_byte = routine(sym, {{byte_type}}, 10);
  tprocdef* for_shortint = routine(sym, {{shortint_type}}, 11);
  routine(sym, {{longint_type}}, 12);
  // The candidates are created here and not through resolve(), because the lists below need them
  // after the choice has been made.
  tcallcandidates* c = tcallcandidates::create_for_call(sym, sym->owner, arguments({variant_type}), false, true,
                                                        false, false, true, false, nullptr);
  ASSERT_EQ(c->candidate_count, 3);
  c->rate_candidates();
  tprocdef* best = nullptr;
  // The second argument says that the call has a single variant argument, which brings in the
  // ranking of the parameter types. Byte and ShortInt share the best rank and LongInt falls
  // behind.
  EXPECT_EQ(c->choose_best(best, true), 2);
  // Which of the tied routines is returned is left open on purpose; callers may rely on getting
  // one of them.
  EXPECT_TRUE(best == for_byte || best == for_shortint);
  shown_messages.clear();
  c->list_candidates(false);
  // The LongInt overload lost; the list runs from the last declared.
  EXPECT_EQ(messages(), (std::vector<std::string>{"5039 Found declaration: PUT(ShortInt);",
                                                  "5039 Found declaration: PUT(Byte);"}));
  ASSERT_EQ(shown_messages.size(), 2u);
  // The messages carry the position of each declaration, here the lines given to routine() above,
  // and not the position of the call.
  EXPECT_EQ(shown_messages[0].position.line, 11);
  EXPECT_EQ(shown_messages[1].position.line, 10);
  shown_messages.clear();
  c->list_candidates(true);
  // With true the list is no longer limited to the tied routines, so the LongInt overload that
  // lost is shown as well.
  EXPECT_EQ(shown_messages.size(), 3u);
  free_object(c);
}

TEST_F(OverloadResolution, TheParameterTypesRanksDecideForAVariant) {
  // Each type used in the rows below must be in this list. Without its conversion from a variant a
  // routine is rejected, and the row would test that instead of the ranks.
  tdef* types[] = {byte_type,      shortint_type,   word_type,          smallint_type, ulong_type,
                   longint_type,   s32real_type,    s64real_type,       boolean_type,  shortstring_type,
                   unicodestring_type, int64_type,  char_type};
  // The conversions from variants that the system unit declares.
  for (tdef* t : types) operator_routine("assign", {{variant_type}}, t);
  struct tcase {
    // The overloads are declared in this order. Byte and Word appear both ways round with Byte
    // winning each time, which shows that the rank decides and not the order of declaration.
    tdef* first;
    tdef* second;
    std::int32_t count;
    tdef* winner;  // nil for a tie
  } cases[] = {
      {byte_type, shortint_type, 2, nullptr},
      {word_type, smallint_type, 2, nullptr},
      {smallint_type, ulong_type, 2, nullptr},
      {ulong_type, longint_type, 2, nullptr},
      {shortint_type, ulong_type, 2, nullptr},
      {boolean_type, longint_type, 2, nullptr},
      {int64_type, char_type, 2, nullptr},
      {byte_type, word_type, 1, byte_type},
      {word_type, byte_type, 1, byte_type},
      {shortint_type, smallint_type, 1, shortint_type},
      {longint_type, s32real_type, 1, longint_type},
      {s64real_type, s32real_type, 1, s32real_type},
      {s64real_type, shortstring_type, 1, s64real_type},
      {shortstring_type, boolean_type, 1, boolean_type},
      {shortstring_type, unicodestring_type, 1, unicodestring_type},
      {int64_type, shortstring_type, 1, shortstring_type},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::string(c.first->type_display_name().view()) + " or " +
                 std::string(c.second->type_display_name().view()));
    // A symbol of its own for each row, PUT0, PUT1 and so on, keeps the two overloads of a row
    // apart from the others.
    tprocsym* sym = symbol(("PUT" + std::to_string(&c - cases)).c_str());
    routine(sym, {{c.first}});
    routine(sym, {{c.second}});
    toutcome out = resolve(sym, arguments({variant_type}), true);
    EXPECT_EQ(out.count, c.count);
    // For a tie the returned routine is not fixed, so the count is all that is checked.
    if (c.winner != nullptr) {
      // Stops the test before the next line follows a null pointer.
      ASSERT_NE(out.best, nullptr);
      EXPECT_EQ(out.best->parameter_at(0)->var_def, c.winner);
    }
  }
}

TEST_F(OverloadResolution, AVariantArgumentNoOverloadTakesFitsNone) {
  // Without the conversions from variants every overload is rejected; the
  // higher rank of one of them makes it no fitting candidate.
  tprocsym* sym = symbol("PUT");
  routine(sym, {{byte_type}});
  routine(sym, {{word_type}});
  // Byte ranks above Word, but rank must not bring a rejected candidate back: the count has to be
  // 0 and not 1.
  EXPECT_EQ(resolve(sym, arguments({variant_type}), true).count, 0);
}

TEST_F(OverloadResolution, NearerDeclarationsHideFartherOnes) {
  // The same name in the system unit, which lies below the unit on the stack.
  tprocsym* far = symbol("G", system_unit_symtable);
  // This has the same parameter list as the nearer routine and must vanish behind it, while the
  // ShortString overload below differs and stays reachable.
  tprocdef* far_same = routine(far, {{longint_type}});
  tprocdef* far_other = routine(far, {{shortstring_type}});
  tprocsym* near = symbol("G");
  tprocdef* near_same = routine(near, {{longint_type}});

  tcallcandidates* c = tcallcandidates::create_for_call(near, unit, arguments({longint_type}), false, true, false,
                                                        false, true, false, nullptr);
  std::vector<tprocdef*> found;
  for (pcandidate p = c->candidates; p != nullptr; p = p->next) found.push_back(p->routine);
  // New candidates go to the head of the chain. The nearer symbol is searched first, so its
  // routine ends up behind the one from the system unit.
  EXPECT_EQ(found, (std::vector<tprocdef*>{far_other, near_same}));
  EXPECT_NE(found[0], far_same);
  free_object(c);

  // Without `overload` the nearer symbol ends the search.
  near_same->routine_options.exclude(po_overload);
  // The argument is a ShortString, which the far overload would take exactly. That the choice
  // below still finds nothing shows that the search stopped at the nearer symbol, even though its
  // routine does not fit.
  c = tcallcandidates::create_for_call(near, unit, arguments({shortstring_type}), false, true, false, false, true,
                                       false, nullptr);
  ASSERT_EQ(c->candidate_count, 1);
  EXPECT_EQ(c->candidates->routine, near_same);
  c->rate_candidates();
  tprocdef* best = nullptr;
  EXPECT_EQ(c->choose_best(best, false), 0);
  free_object(c);
}

TEST_F(OverloadResolution, ParameterCountsAndDefaults) {
  tprocsym* sym = symbol("H");
  tprocdef* one = routine(sym, {{longint_type}});
  tprocdef* two = routine(sym, {{longint_type}, {longint_type}});
  // A second parameter with a default value.
  two->parameter_at(1)->default_const = two->parameter_at(1);
  // The parameter counts are worked out when the list is rebuilt. Without this call the minimum
  // would stay at 2 and the routine would not accept a single argument.
  two->rebuild_parameter_list();
  ASSERT_EQ(two->min_param_count, 1);

  struct tcase {
    const char* what;
    bool allow_defaults;
    std::vector<tdef*> args;
    // In the order of the chain, which starts with the last routine added: {two, one}.
    std::vector<tprocdef*> candidates;
  } cases[] = {
      {"one argument, defaults allowed", true, {longint_type}, {two, one}},
      {"one argument, no defaults", false, {longint_type}, {one}},
      {"two arguments", true, {longint_type, longint_type}, {two}},
      {"three arguments", true, {longint_type, longint_type, longint_type}, {}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // arguments() takes an initializer list, which cannot be made from a vector, so each length
    // has its own line. A row with more than three arguments would leave this null and search
    // without arguments.
    tcallparanode* args = nullptr;
    if (c.args.size() == 1) args = arguments({c.args[0]});
    if (c.args.size() == 2) args = arguments({c.args[0], c.args[1]});
    if (c.args.size() == 3) args = arguments({c.args[0], c.args[1], c.args[2]});
    tcallcandidates* cc = tcallcandidates::create_for_call(sym, unit, args, false, c.allow_defaults, false, false,
                                                           true, false, nullptr);
    std::vector<tprocdef*> found;
    for (pcandidate p = cc->candidates; p != nullptr; p = p->next) found.push_back(p->routine);
    EXPECT_EQ(found, c.candidates);
    // With three arguments no routine has enough parameters and the chain is empty, so there is
    // nothing to rate.
    if (cc->candidate_count > 0) {
      // The defaulted parameter is skipped: the one argument meets the first.
      cc->rate_candidates();
      for (pcandidate p = cc->candidates; p != nullptr; p = p->next) EXPECT_FALSE(p->rejected);
    }
    free_object(cc);
  }
  // With one argument both fit exactly; the routine without defaults is no
  // better, so the call is ambiguous.
  EXPECT_EQ(resolve(sym, arguments({longint_type})).count, 2);
}

TEST_F(OverloadResolution, AnArgumentThatFitsNoOverloadIsReported) {
  struct tcase {
    const char* what;
    tvarspez spez;
    tdef* parameter;
    tdef* argument;
    const char* message;
  } cases[] = {
      {"value", vs_value, longint_type, shortstring_type,
       "4025 Incompatible type for arg no. 2: Got \"ShortString\", expected \"LongInt\""},
      {"var of another integer", vs_var, longint_type, int64_type,
       "3069 Call by var for arg no. 2 has to match exactly: Got \"Int64\" expected \"LongInt\""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tprocsym* sym = symbol(c.what);
    // The first parameter matches its argument exactly, so the rejection can come from the second
    // alone and the number in the message is not 1 by accident.
    routine(sym, {{byte_type}, {c.parameter, c.spez}});
    tcallcandidates* cc = tcallcandidates::create_for_call(sym, unit, arguments({byte_type, c.argument}), false,
                                                           true, false, false, true, false, nullptr);
    cc->rate_candidates();
    tprocdef* best = nullptr;
    ASSERT_EQ(cc->choose_best(best, false), 0);
    EXPECT_EQ(cc->candidates->failed_arg_number, 2);
    // The two values count differently: arguments from 1, as messages show them, and parameters
    // from 0, as parameter_at() takes them. The second argument is thus number 2 and index 1.
    EXPECT_EQ(cc->candidates->failed_param_index, 1);
    shown_messages.clear();
    error_already_reported = false;
    // This works from the failure that rating recorded in the candidate, so it has to follow
    // rate_candidates(). A var parameter gets its own message, because a LongInt would accept an
    // Int64 by value but not by reference.
    cc->report_wrong_argument();
    EXPECT_EQ(messages(), (std::vector<std::string>{c.message}));
    free_object(cc);
  }
}

// The argument number of a rejection is not cut to a byte: the 256th
// argument of a varargs call is found and named.
TEST_F(OverloadResolution, ARejectedArgumentBeyondThe255thIsReportedByItsNumber) {
  tarraydef* array_of_const = tarraydef::construct_open();
  array_of_const->element_def = longint_type;
  // This option marks the array as an array of const, which the extra arguments of a varargs
  // routine may not be; the element type plays no part in the rejection.
  array_of_const->array_options.include(ado_IsArrayOfConst);
  tprocsym* sym = symbol("many");
  // One declared parameter takes the first argument. The other 255 are extra arguments, which
  // varargs permits.
  routine(sym, {{longint_type}})->routine_options.include(po_varargs);
  // The chain's head is the last argument written: the array of const.
  tnode* chain = nullptr;
  // The chain is built by hand because arguments() needs its types written out in a list.
  // create_para() puts the new argument in front, so after the loop the head is argument 255 and
  // the array added next becomes argument 256.
  for (int i = 1; i <= 255; ++i) chain = callparanode_class->create_para(testing_nodes::load(variable(longint_type)), chain);
  chain = callparanode_class->create_para(testing_nodes::load(variable(array_of_const)), chain);
  keep(chain);
  error_already_reported = false;
  static_cast<tcallparanode*>(chain)->check_argument_chain();
  tcallcandidates* cc = tcallcandidates::create_for_call(sym, unit, static_cast<tcallparanode*>(chain), false, true,
                                                         false, false, true, false, nullptr);
  cc->rate_candidates();
  tprocdef* best = nullptr;
  ASSERT_EQ(cc->choose_best(best, false), 0);
  // Cut to eight bits, 256 would become 0 and the message would name no argument at all.
  EXPECT_EQ(cc->candidates->failed_arg_number, 256);
  shown_messages.clear();
  error_already_reported = false;
  cc->report_wrong_argument();
  ASSERT_EQ(messages().size(), 1u);
  // Searching backwards from position 0 can match at the very start alone, so this tests for a
  // prefix. The type names that follow are left out of the comparison.
  EXPECT_EQ(messages()[0].rfind("4025 Incompatible type for arg no. 256:", 0), 0u) << messages()[0];
  free_object(cc);
}

TEST_F(OverloadResolution, AVarArgumentThatCannotBeWrittenGetsTheAssignabilityError) {
  tprocsym* sym = symbol("SETIT");
  // The parameter is a LongInt and the arguments are Bytes, so the types do not match exactly
  // either. The messages expected below show that being unable to write the argument is reported
  // ahead of that mismatch.
  routine(sym, {{longint_type, vs_var}});
  // Both convert to the parameter's type but cannot be written.
  auto* fixed = tstaticvarsymclass->construct(shortstring("FIXED"), vs_const, byte_type, tvaroptions{});
  unit->insert_symbol(fixed, false);
  struct tcase {
    const char* what;
    tnode* argument;
    const char* message;
  } cases[] = {
      {"const variable", testing_nodes::load(fixed), "4032 Can't assign values to const variable"},
      {"constant", testing_nodes::ord(3, byte_type), "4004 Variable identifier expected"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // keep() takes the chain over together with the argument in it, so the nodes made in the table
    // are freed with the fixture.
    tnode* chain = keep(callparanode_class->create_para(c.argument, nullptr));
    error_already_reported = false;
    static_cast<tcallparanode*>(chain)->check_argument_chain();
    tcallcandidates* cc = tcallcandidates::create_for_call(sym, unit, static_cast<tcallparanode*>(chain), false,
                                                           true, false, false, true, false, nullptr);
    cc->rate_candidates();
    tprocdef* best = nullptr;
    EXPECT_EQ(cc->choose_best(best, false), 0);
    shown_messages.clear();
    error_already_reported = false;
    cc->report_wrong_argument();
    EXPECT_EQ(messages(), (std::vector<std::string>{c.message}));
    free_object(cc);
  }
}

TEST_F(OverloadResolution, MethodsOfTheNearestClassAreFavoured) {
  tobjectdef* base = class_type("TBASE", nullptr);
  tobjectdef* leaf = class_type("TLEAF", base);
  // Passing a class's member table puts the symbol among its methods instead of in the unit, so
  // the search has to walk from the leaf to its ancestor.
  tprocsym* in_base = symbol("M", base->member_table);
  tprocsym* in_leaf = symbol("M", leaf->member_table);
  tprocdef* base_one = routine(in_base, {{longint_type}});
  tprocdef* base_two = routine(in_base, {{longint_type}, {longint_type}});
  // Its parameter differs from those in the base, so it does not hide the base's methods and both
  // classes can supply candidates.
  tprocdef* leaf_one = routine(in_leaf, {{shortstring_type}});

  // Called through the leaf with one argument: the base's method is the
  // farther one.
  tcallcandidates* c = tcallcandidates::create_for_call(in_leaf, leaf->member_table, arguments({longint_type}),
                                                        false, true, false, false, true, false, nullptr);
  // The base's method with two parameters drops out by its count, leaving one candidate per class.
  ASSERT_EQ(c->candidate_count, 2);
  for (pcandidate p = c->candidates; p != nullptr; p = p->next) {
    SCOPED_TRACE(std::string(p->routine->describe_routine_short(false).view()));
    // The distance is already set when the candidates are collected, before any rating: 0 for the
    // nearest class and 1 for the next one up. When arguments fit equally well, the method of the
    // nearer class therefore wins.
    EXPECT_EQ(p->distance, p->routine == leaf_one ? 0.0 : 1.0);
    EXPECT_NE(p->routine, base_two);
  }
  free_object(c);

  // With two arguments no candidate lies in the leaf: the base is nearest.
  c = tcallcandidates::create_for_call(in_leaf, leaf->member_table, arguments({longint_type, longint_type}), false,
                                       true, false, false, true, false, nullptr);
  ASSERT_EQ(c->candidate_count, 1);
  EXPECT_EQ(c->candidates->routine, base_two);
  // Distances count from the nearest class that supplies a candidate and not from the class of the
  // call, so a method found in the base alone carries no penalty.
  EXPECT_EQ(c->candidates->distance, 0.0);
  free_object(c);

  // A method out of sight is no candidate unless visibility is ignored.
  base_one->visibility = vis_strictprivate;
  for (bool ignore : {false, true}) {
    c = tcallcandidates::create_for_call(in_leaf, leaf->member_table, arguments({longint_type}), ignore, true,
                                         false, false, true, false, nullptr);
    // Hidden from view, the base's method leaves just the leaf's; ignoring visibility brings it
    // back.
    EXPECT_EQ(c->candidate_count, ignore ? 2 : 1);
    free_object(c);
  }
}

// Kept outside the test because lookup_current_routine holds a plain function: the lambda assigned
// to it cannot capture a local variable.
tprocdef* routine_being_compiled = nullptr;

TEST_F(OverloadResolution, ANamelessInheritedCallInAMessageHandler) {
  tobjectdef* base = class_type("TBASE", nullptr);
  tobjectdef* leaf = class_type("TLEAF", base);
  tprocsym* in_base = symbol("HANDLE", base->member_table);
  tprocdef* handlers[2];
  for (std::int32_t i = 0; i < 2; ++i) {
    // Both handlers have the same parameter list, so the types cannot tell them apart and their
    // message numbers, 6 and 5, are the one difference.
    handlers[i] = routine(in_base, {{longint_type, vs_var}});
    handlers[i]->routine_options.include(po_msgint);
    handlers[i]->message_number = i == 0 ? 6 : 5;
  }
  routine_being_compiled = routine(symbol("HANDLE", leaf->member_table), {{longint_type, vs_var}});
  routine_being_compiled->routine_options.include(po_msgint);
  // The number equals that of the second handler. A nameless inherited call must find this one,
  // although the first would be taken if the number were not looked at.
  routine_being_compiled->message_number = 5;
  // The search asks this function which routine is being compiled and gets the message number from
  // it. The fixture puts the former function back afterwards.
  lookup_current_routine = [] { return routine_being_compiled; };
  for (bool anonymous : {false, true}) {
    SCOPED_TRACE(anonymous ? "nameless inherited" : "named");
    // An inherited call searches from the ancestor.
    tcallcandidates* c = tcallcandidates::create_for_call(in_base, base->member_table, arguments({longint_type}),
                                                          false, true, false, false, false, anonymous, nullptr);
    ASSERT_EQ(c->candidate_count, 1);
    // Otherwise the handlers hide each other: the first declared stays.
    EXPECT_EQ(c->candidates->routine, anonymous ? handlers[1] : handlers[0]);
    free_object(c);
  }
}

TEST_F(OverloadResolution, ExtraArgumentsOfAVarargsRoutine) {
  tprocsym* sym = symbol("PRINTF");
  tprocdef* printf_routine = routine(sym, {{char_pointer_type}});
  printf_routine->routine_options.include(po_varargs);
  tcallcandidates* c = tcallcandidates::create_for_call(
      sym, unit, arguments({char_pointer_type, shortstring_type, s64real_type}), false, true, false, false, true,
      false, nullptr);
  ASSERT_EQ(c->candidate_count, 1);
  c->rate_candidates();
  EXPECT_FALSE(c->candidates->rejected);
  // The declared parameter matches its argument exactly. The ShortString and the float have no
  // parameter to be compared with and are rated as equal, which makes the two counted below.
  EXPECT_EQ(c->candidates->rated_exact, 1);
  EXPECT_EQ(c->candidates->rated_equal, 2);
  free_object(c);
  // Without defaults allowed the counts must agree.
  c = tcallcandidates::create_for_call(sym, unit, arguments({char_pointer_type, shortstring_type}), false, false,
                                       false, false, true, false, nullptr);
  EXPECT_EQ(c->candidate_count, 0);
  free_object(c);
}

TEST_F(OverloadResolution, CompilerFaults) {
  // A call without a symbol is a fault of the compiler itself and not of the source, so it raises
  // an internal error, known by its number, instead of showing a message.
  EXPECT_EQ(internal_error_of([&] {
              tcallcandidates::create_for_call(nullptr, unit, nullptr, false, true, false, false, true, false,
                                               nullptr);
            }),
            200411015);
}

}  // namespace
}  // namespace qxc
