// Tests of the generic parameters: the internal names of specialisations
// (one name per argument list, within 127 characters, unique on a checksum
// collision), the count suffix of generic names and the constraint check.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "driver/constint.h"
#include "driver/globals.h"
#include "parser/pgentype.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// Checks the naming and matching of generic specialisations, the splitting of count suffixes and
// the constraint check on hand-made definitions. named_def enters a definition and its type symbol
// in a test module, and suffix_of joins one part per argument into the text that
// specialization_internal_name condenses to a checksum. The constraint tests extend the same
// fixture: generic_with makes a generic with one constrained parameter, check runs it against one
// argument, and numbers lists the messages of that run. Set-up pushes the module's table on the
// global symtable_stack and saves current_settings; teardown undoes both before the base fixture
// is torn down.
class GenericNames : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    module_ = new_module("GENUNIT", 3);
    symtable_stack = create<TSymtablestack>();
    symtable_stack->push_table(module_->interface_symtable);
    saved_settings_ = current_settings;
  }
  void TearDown() override {
    // The constraint tests switch modes in the global settings, which would otherwise carry over
    // into later tests.
    current_settings = saved_settings_;
    symtable_stack->pop_table(module_->interface_symtable);
    free_and_nil(symtable_stack);
    SymtableFixture::TearDown();
  }

  // A registered definition of the kind and size, named by a type symbol of
  // the unit's table.
  tstoreddef* named_def(tdeftyp kind, const char* name, asizeint size = 4) {
    auto* def = create<tstoreddef>(kind, true);
    def->size = size;
    auto* sym = ttypesymclass->construct(name, def);
    module_->interface_symtable->insert_symbol(sym, true);
    // The symbol learns its definition from the constructor, but the way back has to be set by
    // hand; the tests use it when they enter a->type_sym as a generic parameter.
    def->type_sym = sym;
    return def;
  }

  // The parts are joined in argument order. For two arguments of module 3 the result reads
  // $_$00000003$$ and the first index, then _$00000003$$ and the second index.
  static std::string suffix_of(const std::vector<tdef*>& arguments) {
    std::string suffix = "$";
    for (tdef* a : arguments) suffix += specialization_suffix_part(a);
    return suffix;
  }

  ttestmodule* module_ = nullptr;
  tsettings saved_settings_{};
};

TEST_F(GenericNames, EqualArgumentsGiveOneNameAndDistinctDefinitionsDistinctNames) {
  tstoreddef* a = named_def(orddef, "TA");
  tstoreddef* b = named_def(orddef, "TB");  // the same kind and size as TA
  // The empty last argument stands for a generic that is not nested. The result is the 6
  // characters of List$2 followed by $crc and 8 hexadecimal digits, 18 in all.
  const shortstring first = specialization_internal_name("List$2", suffix_of({a, b}), "");
  EXPECT_EQ(specialization_internal_name("List$2", suffix_of({a, b}), "").str(), first.str());
  EXPECT_TRUE(std::regex_match(first.str(), std::regex(R"(List\$2\$crc[0-9A-F]{8})"))) << first.str();
  // Swapping the arguments or repeating one must change the name, so both order and repetition
  // have to enter the checksum.
  EXPECT_NE(specialization_internal_name("List$2", suffix_of({b, a}), "").str(), first.str());
  EXPECT_NE(specialization_internal_name("List$2", suffix_of({a, a}), "").str(), first.str());
  // The suffix names the module and the index of each argument.
  EXPECT_EQ(specialization_suffix_part(a), "_$00000003$$" + a->index_as_hex().str());
  // A generic nested in records gets the checksum of their prefix as well.
  const shortstring nested = specialization_internal_name("List$2", suffix_of({a, b}), "TOuter.");
  // The nested name keeps the whole unnested name and adds a second checksum of 12 characters
  // behind it.
  EXPECT_EQ(nested.str().substr(0, first.length()), first.str());
  EXPECT_TRUE(std::regex_match(nested.str().substr(first.length()), std::regex(R"(\$crc[0-9A-F]{8})")));
  // A specialisation without any argument text has no meaningful name, so an empty suffix ends in
  // an internal error.
  EXPECT_EQ(internal_error_of([] { specialization_internal_name("List$1", "", ""); }), 2012061901);
}

TEST_F(GenericNames, ManyLongArgumentsStayWithinTheLimitAndCountEach) {
  std::vector<tdef*> arguments;
  for (int i = 0; i < 40; ++i)
    arguments.push_back(named_def(recorddef, ("TAVERYLONGRECORDTYPENAMEFORTHEARGUMENTLIST" + std::to_string(i)).c_str()));
  // The lengths just fit: 100 characters and $40 make 103, the checksum of the arguments adds 12
  // and that of the prefix another 12, which is 127. The suffix itself has at least 12 characters
  // for each of the 40 arguments, so it could not stand in the name uncondensed.
  const std::string generic(100, 'G');
  const shortstring all = specialization_internal_name(generic + "$40", suffix_of(arguments), "TOWNER.");
  EXPECT_LE(all.length(), 127);
  std::vector<tdef*> changed = arguments;
  // Only the last of the forty arguments changes, which shows that the checksum covers the suffix
  // to its end.
  changed[39] = arguments[0];
  EXPECT_NE(specialization_internal_name(generic + "$40", suffix_of(changed), "TOWNER.").str(), all.str());
}

// A name cut before its checksum (or two checksums that collide) names
// another specialisation: the found one is compared with the generic and
// the arguments, and a mismatch is built under a name free in the table.
TEST_F(GenericNames, AChecksumHitIsComparedAndAMismatchGetsAUniqueName) {
  tstoreddef* a = named_def(recorddef, "TA");
  tstoreddef* b = named_def(recorddef, "TB");
  tstoreddef* generic = named_def(recorddef, "LONG$1");
  tstoreddef* other_generic = named_def(recorddef, "OTHER$1");
  // With the count the generic's name has 142 characters and exceeds the limit before any checksum
  // is added, so the arguments leave no trace in the cut name.
  const std::string long_name(140, 'L');
  const shortstring cut_a = specialization_internal_name(long_name + "$1", suffix_of({a}), "");
  const shortstring cut_b = specialization_internal_name(long_name + "$1", suffix_of({b}), "");
  ASSERT_EQ(cut_a.str(), cut_b.str());  // the cut dropped the checksum


  // The specialisation for TA, as the builder leaves it.
  tstoreddef* special = named_def(recorddef, cut_a.str().c_str());
  special->options += df_specialization;
  special->generic_def = generic;
  special->generic_params = create<TKZHashObjectList>(false);
  // The parameter list holds the type symbol of the argument, whereas the lists compared with it
  // below hold the definitions themselves.
  special->generic_params->add_named("T", a->type_sym);

  TKZObjectList for_a(false);
  for_a.append(a);
  TKZObjectList for_b(false);
  for_b.append(b);
  // One match and three reasons for a mismatch: another argument, another generic, and a record
  // that is no specialisation at all.
  EXPECT_TRUE(specialization_matches(special, generic, &for_a));
  EXPECT_FALSE(specialization_matches(special, generic, &for_b));
  EXPECT_FALSE(specialization_matches(special, other_generic, &for_a));
  EXPECT_FALSE(specialization_matches(a, generic, &for_a));

  const shortstring unique = unique_specialization_name(cut_b, module_->interface_symtable);
  EXPECT_LE(unique.length(), 127);
  EXPECT_NE(unique.str(), cut_b.str());
  EXPECT_EQ(module_->interface_symtable->find_plain(symbol_lookup_name(unique)), nullptr);
  // Entering the unique name in the table takes it as well, so the next request for the same cut
  // name must yield yet another one.
  named_def(recorddef, unique.str().c_str());
  const shortstring next = unique_specialization_name(cut_b, module_->interface_symtable);
  EXPECT_NE(next.str(), unique.str());
  EXPECT_LE(next.length(), 127);
  // The test made this list and frees it; clearing the pointer keeps the definition from referring
  // to freed memory during teardown.
  free_object(special->generic_params);
  special->generic_params = nullptr;
}

TEST(GenericCounts, TheCountAfterTheLastDollarIsSplitOff) {
  struct tcase {
    const char* name;
    const char* base;
    std::int32_t count;
  };
  // The part after the last dollar counts only if it is a number to its end: A$B$10 splits into
  // A$B and 10, while List$ and List$2x remain whole with count 0. The base may become empty, as
  // for $1.
  const tcase cases[] = {{"List$2", "List", 2},     {"List", "List", 0},       {"A$B$10", "A$B", 10},
                         {"List$", "List$", 0},     {"List$2x", "List$2x", 0}, {"$1", "", 1}};
  for (const tcase& c : cases) {
    shortstring base;
    // No case expects -1, so a name without a count passes only if the function really writes the
    // 0.
    std::int32_t count = -1;
    split_generic_count(c.name, base, count);
    EXPECT_EQ(base.str(), c.base) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
  }
}

// ---------------------------------------------------------------------------
// The constraint check.

class GenericConstraints : public GenericNames {
 protected:
  // A generic of one parameter whose type is the constraint.
  tstoreddef* generic_with(tdef* constraint) {
    tstoreddef* generic = named_def(recorddef, "G$1");
    generic->generic_params = create<TKZHashObjectList>(false);
    auto* param = ttypesymclass->construct("T", constraint);
    // The parameter's symbol is entered in no symbol table, so the fixture remembers it and frees
    // it in TearDown.
    params_.push_back(param);
    generic->generic_params->add_named("T", param);
    return generic;
  }
  void TearDown() override {
    for (ttypesym* p : params_) free_object(p);
    GenericNames::TearDown();
  }
  bool check(tdef* generic, tdef* argument) {
    TKZObjectList arguments(false);
    arguments.append(argument);
    // One position to go with the one argument.
    const std::vector<tfileposinfo> positions(1);
    // Clearing here limits numbers() to the latest check, so a test may run several checks in a
    // row.
    shown_messages.clear();
    return check_generic_constraints(generic, &arguments, positions);
  }
  // Comparing the complete list, not just its first entry, also catches an additional message.
  std::vector<std::int32_t> numbers() const {
    std::vector<std::int32_t> n;
    for (const auto& m : shown_messages) n.push_back(m.number);
    return n;
  }
  std::vector<ttypesym*> params_;
};

TEST_F(GenericConstraints, ARecordConstraintTakesOrdinalsOnlyInDelphiMode) {
  tstoreddef* record_constraint = named_def(recorddef, "$gendef1");
  record_constraint->generic_constraints = create<tgenericconstraintdata>();
  // The constraint is data attached to a definition: the flag demands a record, and the definition
  // serves as the type of the parameter T.
  record_constraint->generic_constraints->flags += gcf_record;
  tstoreddef* generic = generic_with(record_constraint);
  // An ordinal needs its range, here 0 to 255 for an unsigned byte, so it is built as a torddef
  // and not through named_def.
  auto* ordinal = create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(255), true);
  tstoreddef* a_record = named_def(recorddef, "TREC");
  auto* a_class = tobjectdef::construct(odt_class, "TCLS", nullptr, true);

  // The switch is removed explicitly, so the first half does not depend on the settings the test
  // starts with. Adding it later flips the answer for the ordinal alone; the class stays refused
  // with the same message.
  current_settings.mode_switches -= m_delphi;
  EXPECT_FALSE(check(generic, ordinal));
  EXPECT_EQ(numbers(), std::vector<std::int32_t>{4100});
  EXPECT_FALSE(check(generic, a_class));
  EXPECT_EQ(numbers(), std::vector<std::int32_t>{4100});
  EXPECT_TRUE(check(generic, a_record));
  EXPECT_TRUE(numbers().empty());
  current_settings.mode_switches += m_delphi;
  EXPECT_TRUE(check(generic, ordinal));
  EXPECT_FALSE(check(generic, a_class));
  EXPECT_EQ(numbers(), std::vector<std::int32_t>{4100});
  free_object(record_constraint->generic_constraints);
  record_constraint->generic_constraints = nullptr;
}

TEST_F(GenericConstraints, InterfaceAndClassConstraintsFollowTheAncestry) {
  auto* intf = tobjectdef::construct(odt_interfacecorba, "IFOO", nullptr, true);
  auto* other_intf = tobjectdef::construct(odt_interfacecorba, "IBAR", nullptr, true);
  auto* root = tobjectdef::construct(odt_class, "TROOT", nullptr, true);
  auto* base = tobjectdef::construct(odt_class, "TBASE", root, true);
  // The list is created only if the constructor left it out, so an existing one is not replaced.
  if (base->implemented_interfaces == nullptr) base->implemented_interfaces = TKZObjectList::construct_owning();
  // Only TBASE implements IFOO. TDERIVED has no entry for it here, so accepting it requires a walk
  // up to the parent.
  base->implemented_interfaces->append(create<TImplementedInterface>(intf));
  auto* derived = tobjectdef::construct(odt_class, "TDERIVED", base, true);
  auto* unrelated = tobjectdef::construct(odt_class, "TUNRELATED", root, true);

  // An interface constraint: the object of the interface's kind whose parent it is.
  auto* intf_constraint = tobjectdef::construct(odt_interfacecorba, "$gendef2", intf, true);
  intf_constraint->generic_constraints = create<tgenericconstraintdata>();
  tstoreddef* by_interface = generic_with(intf_constraint);
  EXPECT_TRUE(check(by_interface, derived));  // through the parent class
  EXPECT_FALSE(check(by_interface, unrelated));
  EXPECT_EQ(numbers(), std::vector<std::int32_t>{3245});
  // An argument that is no object type at all gets a different message from a class that merely
  // lacks the interface.
  EXPECT_FALSE(check(by_interface, named_def(recorddef, "TNUM")));
  EXPECT_EQ(numbers(), std::vector<std::int32_t>{4034});

  // A class constraint: derived from TBASE.
  auto* class_constraint = tobjectdef::construct(odt_class, "$gendef3", base, true);
  class_constraint->generic_constraints = create<tgenericconstraintdata>();
  tstoreddef* by_class = generic_with(class_constraint);
  EXPECT_TRUE(check(by_class, derived));
  // TUNRELATED shares the ancestor TROOT with TBASE, and a common ancestor is not enough. The
  // interface below fails earlier, by its kind, and so has its own message.
  EXPECT_FALSE(check(by_class, unrelated));
  EXPECT_EQ(numbers(), std::vector<std::int32_t>{4001});
  EXPECT_FALSE(check(by_class, other_intf));
  EXPECT_EQ(numbers(), std::vector<std::int32_t>{4009});

  // A class constraint that requires an interface the argument lacks.
  auto* requiring = tobjectdef::construct(odt_class, "$gendef4", root, true);
  if (requiring->implemented_interfaces == nullptr) requiring->implemented_interfaces = TKZObjectList::construct_owning();
  // TDERIVED descends from TROOT and so meets the class part of this constraint. It has IFOO but
  // not IBAR, so the interface is the sole reason for the refusal.
  requiring->implemented_interfaces->append(create<TImplementedInterface>(other_intf));
  requiring->generic_constraints = create<tgenericconstraintdata>();
  EXPECT_FALSE(check(generic_with(requiring), derived));
  EXPECT_EQ(numbers(), std::vector<std::int32_t>{3245});
  // The constraint data was made by the test and is released by it, with the pointers cleared for
  // the teardown that follows.
  for (tstoreddef* d : std::vector<tstoreddef*>{intf_constraint, class_constraint, requiring}) {
    free_object(d->generic_constraints);
    d->generic_constraints = nullptr;
  }
}

}  // namespace
