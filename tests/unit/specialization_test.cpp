// Tests of building specialisations: one build per module and argument
// list, distinct builds where the cut internal names meet, the dependency of
// a unit on a generic of a unit still being compiled, the generic's unit
// context and the pending routine bodies.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "modulecompile_fixture.h"
#include "driver/constint.h"
#include "driver/utilroutines.h"
#include "parser/pgentype.h"
#include "parser/specialization.h"
#include "scanner/scanner.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;

// A program module with its implementation table on the lookup stack, a
// generic `array of T` whose tokens the scanner recorded from the source,
// and two distinct 32-bit types A and B as arguments.
class Specialisations : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // Tables of other units find their module by number.
    fmodule_initialisation();
    module_ = start_caller("P array of T; begin end.", 2);
    table_ = create<tstaticsymtable>("P", module_->module_number);
    module_->implementation_symtable = table_;
    symtable_stack->push_table(table_);
    a_ = type_named("A");
    b_ = type_named("B");
  }

  void TearDown() override {
    if (HasFailure())
      for (const auto& m : testing_scanner::shown_messages) std::fprintf(stderr, "message %d %s\n", m.number, m.text.c_str());
    if (symtable_stack != nullptr) symtable_stack->clear();
    free_and_nil(tokens_);
    ModuleFixture::TearDown();
  }

  tdef* type_named(const char* name) {
    auto* def = create<torddef>(s32bit, constexprint_from_int64(INT32_MIN), constexprint_from_int64(INT32_MAX), true);
    auto* sym = ttypesymclass->construct(shortstring(name), def);
    table_->insert_symbol(sym, true);
    return def;
  }

  // The generic array named `name` with one parameter T in its own table,
  // recording "array of T;".
  tstoreddef* make_generic(const std::string& name) {
    tarraydef* generic = carraydef->construct(0, -1, native_sint_type);
    table_->insert_symbol(ttypesymclass->construct(shortstring(name + "$1"), generic), true);
    auto* param = ttypesymclass->construct(shortstring("T"), undefined_type);
    TKZHashObjectList* params = create<TKZHashObjectList>(false);
    params->add_named(param->lookup_name(), param);
    insert_generic_parameters(generic, nullptr, params);
    free_object(params);
    generic->create_generic_token_buffer();
    tdynamicarray* tokens = recorded_tokens();
    std::string bytes(tokens->total_size(), '\0');
    tokens->seek_to(0);
    tokens->read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    generic->generic_tokens->write_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return generic;
  }

  // The tokens of "array of T;" once, recorded from the fixture's source:
  // each token is recorded as the scanner moves past it.
  tdynamicarray* recorded_tokens() {
    if (tokens_ != nullptr) return tokens_;
    tokens_ = create<tdynamicarray>(256u);
    scanner->begin_token_capture(tokens_);
    for (int i = 0; i < 4; ++i) scanner->read_next_token();
    scanner->end_token_capture();
    return tokens_;
  }

  tdef* specialise(tstoreddef* generic, const std::string& name, tdef* argument) {
    auto* context = create<tspecializationcontext>();
    context->type_arguments->append(argument);
    context->positions.push_back(current_token_position);
    context->specialization_suffix = "$" + specialization_suffix_part(argument);
    context->readable_arguments = specialization_readable_argument(argument);
    context->generic_name = shortstring(name + "$1");
    context->generic_sym = generic->type_sym;
    context->generic_symtable = table_;
    tdef* result = build_specialization(context, generic, false, shortstring());
    free_object(context);
    return result;
  }

  std::int32_t specialisations_in_table() const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < table_->symbols->item_count(); ++i) {
      auto* sym = static_cast<tsym*>(table_->symbols->item_at(i));
      if (sym->sym_kind == typesym && sym->lookup_name().view().find("$CRC") != std::string_view::npos) ++n;
    }
    return n;
  }

  tmodule* module_ = nullptr;
  TSymtable* table_ = nullptr;
  tdef* a_ = nullptr;
  tdef* b_ = nullptr;
  tdynamicarray* tokens_ = nullptr;
};

}  // namespace

namespace {

TEST_F(Specialisations, EqualArgumentsAreBuiltOnceAndOtherDefinitionsOfEqualSizeApart) {
  tstoreddef* generic = make_generic("G");
  tdef* first = specialise(generic, "G", a_);
  ASSERT_NE(first, error_definition);
  ASSERT_EQ(first->def_kind, arraydef);
  EXPECT_EQ(static_cast<tarraydef*>(first)->element_def, a_);
  EXPECT_TRUE(first->options.contains(df_specialization));
  EXPECT_EQ(static_cast<tstoreddef*>(first)->generic_def, generic);
  EXPECT_EQ(first->owner, table_);
  // The parameter names the argument in the specialisation's own table.
  TSymEntry* own = static_cast<tarraydef*>(first)->array_table->find_plain(shortstring("T"));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(static_cast<ttypesym*>(own)->type_def, a_);
  EXPECT_TRUE(static_cast<tsym*>(own)->options.contains(sp_generic_para));

  EXPECT_EQ(specialise(generic, "G", a_), first);
  EXPECT_EQ(specialisations_in_table(), 1);

  tdef* other = specialise(generic, "G", b_);
  ASSERT_NE(other, error_definition);
  EXPECT_NE(other, first);
  EXPECT_EQ(static_cast<tarraydef*>(other)->element_def, b_);
  EXPECT_NE(other->type_sym->lookup_name(), first->type_sym->lookup_name());
  EXPECT_EQ(specialisations_in_table(), 2);
  // Both wait for their method bodies at the end of the program.
  EXPECT_GE(module_->pending_specializations->find_index_of_data(first), 0);
  EXPECT_GE(module_->pending_specializations->find_index_of_data(other), 0);
  EXPECT_EQ(current_token, _BEGIN) << "the replay gives the source back where it was";
}

// The internal name is cut to 127 characters and knows the arguments only by
// a checksum: a symbol under that name that is another generic's, or the same
// generic's for other arguments, must not be taken for the specialisation.
TEST_F(Specialisations, AHitUnderTheInternalNameIsCheckedAgainstGenericAndArguments) {
  tstoreddef* generic = make_generic("G");
  const shortstring taken = upcase_shortstring(specialization_internal_name(
      shortstring("G$1"), "$" + specialization_suffix_part(a_), shortstring()));
  // A stand-in for a colliding checksum: the name is already in use.
  auto* squatter = ttypesymclass->construct(taken, b_);
  table_->insert_symbol(squatter, true);
  tdef* built = specialise(generic, "G", a_);
  ASSERT_NE(built, error_definition);
  EXPECT_NE(built, b_);
  EXPECT_EQ(static_cast<tarraydef*>(built)->element_def, a_);
  EXPECT_NE(built->type_sym->lookup_name(), taken);
  EXPECT_LE(built->type_sym->lookup_name().view().size(), 127u);
  EXPECT_EQ(specialise(generic, "G", a_), built) << "the renamed specialisation is found again";

  // A generic whose name fills the 127 characters on its own: both argument
  // lists cut to the same name, yet give two specialisations.
  const std::string long_name(124, 'L');
  tstoreddef* long_generic = make_generic(long_name);
  tdef* with_a = specialise(long_generic, long_name, a_);
  tdef* with_b = specialise(long_generic, long_name, b_);
  ASSERT_NE(with_a, error_definition);
  ASSERT_NE(with_b, error_definition);
  EXPECT_NE(with_a, with_b);
  EXPECT_EQ(static_cast<tarraydef*>(with_b)->element_def, b_);
  EXPECT_LE(with_b->type_sym->lookup_name().view().size(), 127u);
  EXPECT_EQ(specialise(long_generic, long_name, b_), with_b);
}

TEST_F(Specialisations, AGenericOfAUnitStillBeingCompiledMakesTheModuleWaitOnce) {
  tmodule* other = new_module("U", true);
  other->state = ms_compile;
  auto* other_table = create<tstaticsymtable>("U", other->module_number);
  other->implementation_symtable = other_table;
  auto* generic = create<torddef>(s32bit, constexprint_from_int64(0), constexprint_from_int64(1), false);
  generic->options += df_generic;
  other_table->add_definition(generic);

  register_generic_dependency(generic);
  register_generic_dependency(generic);
  EXPECT_EQ(module_->waits_for->item_count(), 1);
  EXPECT_EQ(module_->waits_for->item_at(0), other);
  EXPECT_EQ(other->waited_by->item_count(), 1);

  // Nothing for a compiled unit, the module's own generics or a plain type.
  module_->waits_for->clear_all();
  other->waited_by->clear_all();
  other->state = ms_compiled;
  register_generic_dependency(generic);
  tstoreddef* own = make_generic("G");
  register_generic_dependency(own);
  register_generic_dependency(a_);
  EXPECT_EQ(module_->waits_for->item_count(), 0);
  EXPECT_EQ(other->waited_by->item_count(), 0);
}

TEST_F(Specialisations, TheGenericsUnitContextIsPutBackAfterwards) {
  tmodule* used = new_module("BASE", true);
  auto* used_interface = create<tglobalsymtable>("BASE", used->module_number);
  used->interface_symtable = used_interface;
  tmodule* other = new_module("U", true);
  other->parsing_interface = false;
  auto* other_interface = create<tglobalsymtable>("U", other->module_number);
  auto* other_implementation = create<tstaticsymtable>("U", other->module_number);
  other->interface_symtable = other_interface;
  other->implementation_symtable = other_implementation;
  other->add_used_unit(used, true, nullptr);
  auto* generic = create<torddef>(s32bit, constexprint_from_int64(0), constexprint_from_int64(1), false);
  generic->options += df_generic;
  other_implementation->add_definition(generic);

  TSymtablestack* outer_stack = symtable_stack;
  TKZHashList* outer_helpers = module_->extended_type_helpers;
  TKZHashList* outer_dummies = module_->generic_dummy_symbols;
  tgenericcontextstate state;
  enter_generic_context(generic, state);
  EXPECT_NE(symtable_stack, outer_stack);
  EXPECT_NE(module_->extended_type_helpers, outer_helpers);
  EXPECT_NE(module_->generic_dummy_symbols, outer_dummies);
  // Top down: the generic's implementation, its interface, its used units.
  TSymtablestackitem* item = symtable_stack->top;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->symtable, other_implementation);
  ASSERT_NE(item->next, nullptr);
  EXPECT_EQ(item->next->symtable, other_interface);
  ASSERT_NE(item->next->next, nullptr);
  EXPECT_EQ(item->next->next->symtable, used_interface);
  EXPECT_EQ(item->next->next->next, nullptr) << "the caller's tables are out of sight";
  leave_generic_context(state);
  EXPECT_EQ(symtable_stack, outer_stack);
  EXPECT_EQ(module_->extended_type_helpers, outer_helpers);
  EXPECT_EQ(module_->generic_dummy_symbols, outer_dummies);
  EXPECT_EQ(symtable_stack->top_table(), table_);
}

TEST_F(Specialisations, PendingBodiesWithoutGenericBodyReportAnUnsolvedForward) {
  testing_scanner::shown_messages.clear();
  tstoreddef* generic = make_generic("G");
  tdef* built = specialise(generic, "G", a_);
  ASSERT_NE(built, error_definition);
  ASSERT_EQ(module_->pending_specializations->count(), 1);
  // An array has no methods: nothing is left and nothing is reported.
  generate_pending_specializations();
  EXPECT_EQ(module_->pending_specializations->count(), 0);

  // A specialised routine whose generic is no routine and that has no body.
  auto* routine = tprocdef::construct(1, true);
  routine->generic_def = generic;
  routine->set_forward_declared(true);
  specialize_routine_body(routine);
  ASSERT_FALSE(testing_scanner::shown_messages.empty());
  EXPECT_EQ(testing_scanner::shown_messages.back().number, 5005);
}

}  // namespace
}  // namespace qxc
