// Tests of the generated statements and routines: managed-variable
// initialisation and finalisation, trash values, class constructor calls
// of units and the entry stubs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "ncal_firstpass_fixture.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/ngenutil.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc::testing_nodes {
namespace {

// The name has to be that of an existing type symbol, because the lookup result is dereferenced at
// once. Callers here spell it in capitals, as in "TBYTETRIPLE".
tdef* system_type(const char* name) { return find_system_type_symbol(shortstring(name))->type_def; }

// The statement at that position of the block's list (0: the empty one
// that an internal block starts with).
tnode* statement_at(tblocknode* block, int n) {
  // A block's left child is the head of its list. Each list element holds its own statement in
  // left and the next element in right.
  auto* element = static_cast<tstatementnode*>(block->left);
  // Running off the end yields nullptr instead of a crash. With one appended statement, n = 0
  // gives the empty node, n = 1 the appended one and n = 2 nullptr, so a caller can assert on the
  // result.
  for (int i = 0; i < n && element != nullptr; ++i) element = static_cast<tstatementnode*>(element->right);
  return element != nullptr ? element->left : nullptr;
}

// Fixture for tests that let the code generator append statements to a block and then compare the
// dumped tree. It pins the global trash index to 1, so the expected dumps can hold fixed values,
// and puts the old index back afterwards. A test that needs trashing off, or another pattern, sets
// the index itself and can leave it changed.
class GeneratedCode : public CallPassFixture {
 protected:
  void SetUp() override {
    CallPassFixture::SetUp();
    saved_trash_index_ = trash_value_index;
    // Index 1 selects the byte 170 (hex AA) as filler; a negative index turns trashing off.
    trash_value_index = 1;
  }
  // The index is restored before the base fixture is torn down, the reverse of the order in SetUp.
  void TearDown() override {
    trash_value_index = saved_trash_index_;
    CallPassFixture::TearDown();
  }

  // A statement list to append to; dumped through the block it heads.
  tstatementnode* cursor = nullptr;
  // Opening a block points cursor at the new list, so later appends go there and no longer to the
  // block opened before. Tests that compare initialisation with finalisation open one block for
  // each.
  tblocknode* open_block() { return static_cast<tblocknode*>(keep(create_internal_block(cursor))); }

  // Declares a local that counts as referenced. The generators skip an unreferenced local unless
  // it is a function result, so a plain local() would produce no statement in most of these tests.
  tlocalvarsym* used_local(const char* name, tdef* type) {
    tlocalvarsym* v = local(name, type);
    v->ref_count = 1;
    return v;
  }
  // The symbol goes into the current routine's parameter table, where wrap_routine_code finds it;
  // spez and options decide whether it gets trashed.
  tparavarsym* parameter(const char* name, tdef* type, tvarspez spez, tvaroptions options = {}) {
    auto* p = create<tparavarsym>(shortstring(name), 1, spez, type, options);
    routine->parameter_table->insert_symbol(p, false);
    return p;
  }

  // The statements appended for the variable, type-checked.
  std::string trashed(tabstractvarsym* v) {
    // Bound as a reference to the kept slot rather than copied, so that the type check in place
    // and the dump below work on the same root even if the check replaces it. The block has to be
    // created first, since that is what gives cursor its list.
    tnode*& block = keep(create_internal_block(cursor));
    nodeutils_class->trash_variable(cursor, v, load(v));
    check_types_in_place(block);
    return normalised_dump(block);
  }

 private:
  std::int32_t saved_trash_index_ = -1;
};

// ---------------------------------------------------------------------------
// Trash values.

struct ttrashcase {
  const char* what;
  // A function rather than a value, so the global type is read when the case runs. The lambdas
  // spell out "-> tdef*" where the global may have a more derived pointer type, because a lambda
  // converts to this pointer only if its return type matches exactly.
  tdef* (*type)();
  const char* dump;
};

// Sizes 1, 2, 4 and 8 become a single assignment through the signed integer type of that size.
// Filler AA gives 170 - 256 = -86 for a byte and 43690 - 65536 = -21846 for a word. Int64 already
// is the signed type, so its load has no conversion. A size without such a type, here 3 bytes,
// goes to the fill helper with the count and the byte 170. A managed local leaves just the initial
// empty statement, as initialisation takes care of it.
TEST_F(GeneratedCode, LocalsAreTrashedBySize) {
  const ttrashcase cases[] = {
      {"byte", []() -> tdef* { return byte_type; },
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(assignn:untyped(typeconvn:ShortInt(loadn:Byte v), ordconstn:ShortInt -86)))"},
      {"word", []() -> tdef* { return word_type; },
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(assignn:untyped(typeconvn:SmallInt(loadn:Word v), ordconstn:SmallInt -21846)))"},
      {"longword", []() -> tdef* { return ulong_type; },
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(assignn:untyped(typeconvn:LongInt(loadn:DWord v), ordconstn:LongInt -1431655766)))"},
      {"int64", []() -> tdef* { return int64_type; },
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(assignn:untyped(loadn:Int64 v, ordconstn:Int64 -6148914691236517206)))"},
      {"3-byte record", [] { return system_type("TBYTETRIPLE"); },
       "blockn:untyped(statementn(nothingn:untyped), statementn(calln:untyped kzr_fillmem(callparan:Byte(ordconstn:Byte "
       "170, callparan:SIZE(ordconstn:SIZE 3, callparan:<Formal type>(loadn:<record type> v))))))"},
      {"managed local", []() -> tdef* { return default_ansistring_type; }, "blockn:untyped(statementn(nothingn:untyped))"},
  };
  for (const ttrashcase& c : cases) {
    SCOPED_TRACE(c.what);
    tlocalvarsym* v = local("v", c.type());
    // SIZE: the signed size type of the target.
    std::string expected = c.dump;
    const std::string size_name = size_sint_type->type_display_name().str();
    // The placeholder occurs twice in the record dump, for the parameter and for the constant, so
    // the search repeats until none is left. It restarts from the front, which ends because the
    // type's display name does not itself contain the capitals SIZE.
    for (auto at = expected.find("SIZE"); at != std::string::npos; at = expected.find("SIZE"))
      expected.replace(at, 4, size_name);
    EXPECT_EQ(trashed(v), expected);
    // The next case declares another "v", so the name must be free in the local table again.
    routine->local_table->remove_symbol(v);
  }
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
}

// The word values are one filler byte repeated and read as signed: hex 5555 is 21845, hex AAAA is
// 43690 - 65536 = -21846, and hex EFEF is 61423 - 65536 = -4113.
TEST_F(GeneratedCode, TrashPatternFollowsTheIndex) {
  const struct {
    std::int32_t index;
    const char* value;
  } cases[] = {{0, "21845"}, {1, "-21846"}, {2, "-4113"}};
  tlocalvarsym* v = local("v", word_type);
  for (const auto& c : cases) {
    // The index is read at the time of the trash_variable call, so one symbol serves for the three
    // patterns.
    trash_value_index = c.index;
    EXPECT_NE(trashed(v).find(std::string("ordconstn:SmallInt ") + c.value), std::string::npos) << c.index;
  }
}

// Trashing is for variables whose content is undefined on entry: plain locals, out parameters and
// function results. Value and var parameters arrive with the caller's data, and a local with an
// initial value has its own. Being managed rules out a local but not a result, as the two string
// rows show.
TEST_F(GeneratedCode, WhichVariablesAreTrashed) {
  tvaroptions result;
  result.include(vo_is_funcret);
  tvaroptions default_var;
  default_var.include(vo_is_default_var);
  tlocalvarsym* with_value = local("initialised", word_type);
  with_value->default_const = with_value;  // any constant symbol marks an initial value
  const struct {
    const char* what;
    tabstractvarsym* symbol;
    bool trashed;
  } cases[] = {
      {"plain local", local("plain", word_type), true},
      {"out parameter", parameter("o", word_type, vs_out), true},
      {"value parameter", parameter("p", word_type, vs_value), false},
      {"var parameter", parameter("r", word_type, vs_var), false},
      {"ordinal result", parameter("result", word_type, vs_out, result), true},
      {"string result", parameter("sresult", default_ansistring_type, vs_out, result), true},
      {"managed local", local("s", default_ansistring_type), false},
      {"default variable", create<tlocalvarsym>("d", vs_value, word_type, default_var), false},
      {"initial value", with_value, false},
  };
  for (const auto& c : cases) EXPECT_EQ(nodeutils_class->symbol_needs_trashing(c.symbol), c.trashed) << c.what;
  with_value->default_const = nullptr;
  // Row 7, counted from 0, is the default variable. It is the one symbol here that was never
  // inserted into a table, so nothing else releases it. A row added above it shifts this index.
  free_object(cases[7].symbol);
}

// A managed string result cannot be filled with a byte pattern, since its bytes are a reference.
// It is assigned a readable text naming the routine instead, so that a forgotten result shows
// itself at run time.
TEST_F(GeneratedCode, StringResultNamesTheRoutine) {
  tvaroptions result;
  result.include(vo_is_funcret);
  tparavarsym* r = parameter("result", default_ansistring_type, vs_out, result);
  tblocknode* block = open_block();
  nodeutils_class->trash_variable(cursor, r, load(r));
  // Position 0 is the block's empty statement; the generated assignment follows at 1.
  auto* assignment = static_cast<tbinarynode*>(statement_at(block, 1));
  ASSERT_NE(assignment, nullptr);
  ASSERT_EQ(assignment->nodetype, assignn);
  ASSERT_EQ(assignment->right->nodetype, stringconstn);
  auto* text = static_cast<tstringconstnode*>(assignment->right);
  const std::string expected = "uninitialized function result in " + routine->describe_routine(tprocnameoptions{});
  // The text is built with the node's own length, not by looking for a terminating zero.
  EXPECT_EQ(std::string(text->as_text(), text->len), expected);
  EXPECT_EQ(text->astringdef, system_type("RAWBYTESTRING"));
}

// Element 0 of a short string is its length byte and element 1 its first character. Writing 170 to
// both makes the result look like a string of 170 characters without filling the whole buffer.
TEST_F(GeneratedCode, ShortStringResultGetsLengthAndFirstCharacter) {
  tvaroptions result;
  result.include(vo_is_funcret);
  tparavarsym* r = parameter("result", shortstring_type, vs_out, result);
  const std::string dump = trashed(r);
  EXPECT_NE(dump.find("assignn:untyped(vecn:Char(loadn:ShortString result, ordconstn:Byte 0), ordconstn:Char 170)"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("assignn:untyped(vecn:Char(loadn:ShortString result, ordconstn:Byte 1), ordconstn:Char 170)"), std::string::npos)
      << dump;
}

TEST_F(GeneratedCode, WrappedBodyTrashesParametersThenLocals) {
  parameter("o", word_type, vs_out);
  local("v", byte_type);
  local("s", default_ansistring_type);
  tnode* body = nothing();
  // The wrapped block takes over the body as its last statement, so keeping the block is enough
  // and body is not deleted separately.
  tnode*& wrapped = keep(nodeutils_class->wrap_routine_code(routine, body));
  const std::string dump = normalised_dump(wrapped);
  // No type check runs on the wrapped code, which is why the loads appear without a type: "loadn
  // o" and not "loadn:Word o".
  const auto out_at = dump.find("loadn o");
  const auto local_at = dump.find("loadn v");
  ASSERT_NE(out_at, std::string::npos) << dump;
  ASSERT_NE(local_at, std::string::npos) << dump;
  EXPECT_LT(out_at, local_at);
  EXPECT_EQ(dump.find("loadn s"), std::string::npos) << dump;
  // The leading empty statement prints the same text, so the test compares the end of the dump,
  // closing bracket of the block included, to prove that the body comes last.
  EXPECT_EQ(dump.substr(dump.size() - std::string("statementn(nothingn))").size()), "statementn(nothingn))");

  // Off, and for assembler routines, the body stays as it is.
  routine->routine_options.include(po_assembler);
  tnode* plain = nothing();
  // The trash index is still 1 here, so the assembler option alone accounts for the unchanged
  // body. The option is removed before the index is set to -1, which tests that condition by
  // itself.
  EXPECT_EQ(nodeutils_class->wrap_routine_code(routine, plain), plain);
  routine->routine_options.exclude(po_assembler);
  trash_value_index = -1;
  EXPECT_EQ(nodeutils_class->wrap_routine_code(routine, plain), plain);
  // As wrap_routine_code returned the very same node, no block owns it and the test has to delete
  // it.
  delete plain;
}

// In a main program under this mode switch, a file with a program parameter number is opened
// before the body and closed after it. The argument chain starts with the last argument, so the
// helper receives the file, then its number 2, then the name 'input'.
TEST_F(GeneratedCode, ProgramParameterFilesAreSetUpAroundTheMainBody) {
  // With trashing off, the dump holds nothing but the file statements and the body.
  trash_value_index = -1;
  routine->routine_kind = potype_proginit;
  current_settings.mode_switches.include(m_isolike_program_para);
  tdef* text = tfiledef::construct_text();  // the current table owns it
  auto* input = create<tstaticvarsym>(shortstring("input"), vs_value, text, tvaroptions{});
  input->program_para_number = 2;
  routine->local_table->insert_symbol(input, false);
  routine->local_table->insert_symbol(create<tstaticvarsym>(shortstring("log"), vs_value, text, tvaroptions{}), false);

  tnode*& plain = keep(nodeutils_class->wrap_routine_code(routine, nothing()));
  EXPECT_EQ(normalised_dump(plain),
            "blockn(statementn(nothingn), statementn(calln kzr_textinit_iso(callparan(stringconstn 'input', "
            "callparan(ordconstn 2, callparan(loadn input))))), statementn(nothingn), statementn(calln "
            "kzr_textclose_iso(callparan(loadn input))))")
      << "a file that is no program parameter is left alone";

  // The switch changes which helper opens the file; its arguments stay the same.
  current_settings.global_switches.include(cs_transparent_file_names);
  tnode*& named = keep(nodeutils_class->wrap_routine_code(routine, nothing()));
  EXPECT_NE(normalised_dump(named).find("calln kzr_textinit_filename_iso(callparan(stringconstn 'input', "
                                        "callparan(ordconstn 2, callparan(loadn input))))"),
            std::string::npos)
      << normalised_dump(named);

  // Both switches remain set, so the routine kind is the sole difference from the calls above. The
  // body comes back as the same pointer and is therefore deleted here.
  routine->routine_kind = potype_procedure;
  tnode* body = nothing();
  EXPECT_EQ(nodeutils_class->wrap_routine_code(routine, body), body) << "only the main program";
  delete body;
}

TEST_F(GeneratedCode, ConstructorFailureOutsideAStructureIsAnInternalError) {
  auto saved = lookup_current_structure;
  // The lookup is a replaceable global hook. Making it return nullptr imitates code outside an
  // object type or record.
  lookup_current_structure = [] { return static_cast<tdef*>(nullptr); };
  EXPECT_THROW(nodeutils_class->make_constructor_fail_code(), ECompilerAbort);
  // EXPECT_THROW catches the abort and lets the test go on, so the hook is put back even when the
  // expectation fails.
  lookup_current_structure = saved;
  // Comparing the whole list also proves that exactly one internal error was raised.
  EXPECT_EQ(testing_symtable::internal_errors, std::vector<std::int32_t>{200305132});
}

// ---------------------------------------------------------------------------
// Initialisation and finalisation of managed values.

struct tmanagedcase {
  const char* what;
  tdef* (*type)();
  const char* initialise;
  const char* finalise;
};

// Strings are set to nil by a plain assignment and released through the helper of their string
// type. Variants have a helper for each direction. Records go through the general routines, which
// take the value's address and then its run-time type information. The nodes are dumped before
// type checking, so the new ones carry no type yet.
TEST_F(GeneratedCode, ManagedValuesByType) {
  const tmanagedcase cases[] = {
      {"ansistring", []() -> tdef* { return default_ansistring_type; },
       "assignn(typeconvn(loadn:AnsiString v), niln)",
       "calln kzr_ansistr_decr_ref(callparan(typeconvn(loadn:AnsiString v)))"},
      {"unicodestring", []() -> tdef* { return unicodestring_type; },
       "assignn(typeconvn(loadn:UnicodeString v), niln)",
       "calln kzr_unicodestr_decr_ref(callparan(typeconvn(loadn:UnicodeString v)))"},
      {"variant", []() -> tdef* { return variant_type; },
       "calln kzr_variant_init(callparan(typeconvn(loadn:Variant v)))",
       "calln kzr_variant_clear(callparan(typeconvn(loadn:Variant v)))"},
      {"managed record", [] { return system_type("TMANAGEDPAIR"); },
       "calln kzr_initialize(callparan(addrn(rttin), callparan(addrn(loadn:<record type> v))))",
       "calln kzr_finalize(callparan(addrn(rttin), callparan(addrn(loadn:<record type> v))))"},
  };
  for (const tmanagedcase& c : cases) {
    SCOPED_TRACE(c.what);
    tlocalvarsym* v = local("v", c.type());
    // Both generators take over the load they are given, so each call gets a fresh one.
    EXPECT_EQ(normalised_dump(keep(nodeutils_class->make_initialize_node(load(v), false))), c.initialise);
    EXPECT_EQ(normalised_dump(keep(nodeutils_class->make_finalize_node(load(v)))), c.finalise);
    routine->local_table->remove_symbol(v);
  }
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
}

// The conversion to an untyped pointer turns the clearing into a simple pointer store. Without it
// the assignment would be a string assignment, which first releases the old value, and an
// uninitialised variable has no valid one.
TEST_F(GeneratedCode, ManagedStringIsClearedAsAPointer) {
  tlocalvarsym* v = local("v", default_ansistring_type);
  tnode*& initialise = keep(nodeutils_class->make_initialize_node(load(v), false));
  check_types_in_place(initialise);
  EXPECT_EQ(normalised_dump(initialise), "assignn:untyped(typeconvn:^untyped(loadn:AnsiString v), niln:^untyped)");
  tnode*& finalise = keep(nodeutils_class->make_finalize_node(load(v)));
  check_types_in_place(finalise);
  EXPECT_EQ(normalised_dump(finalise),
            "calln:untyped kzr_ansistr_decr_ref(callparan:^untyped(typeconvn:^untyped(loadn:AnsiString v)))");
  // The generated conversion must pass the type check without a message, as the user could not
  // relate it to any source text.
  EXPECT_EQ(shown_message_numbers(), "");
}

// Four locals separate the conditions: "used" meets both, "unused" lacks the reference, "count"
// lacks the managed type, and "res" is a function result, which is initialised even without a
// reference.
TEST_F(GeneratedCode, RoutineLocalsNeedAReferenceAndAManagedType) {
  used_local("used", default_ansistring_type);
  local("unused", default_ansistring_type);
  used_local("count", longint_type);
  tvaroptions result;
  result.include(vo_is_funcret);
  auto* funcret = create<tlocalvarsym>("res", vs_value, default_ansistring_type, result);
  routine->local_table->insert_symbol(funcret, false);

  tblocknode* init = open_block();
  add_variable_initialisations(nodeutils_class, routine, cursor);
  const std::string init_dump = normalised_dump(init);
  // The type and the blank before the name keep this search from matching "unused".
  EXPECT_NE(init_dump.find("loadn:AnsiString used"), std::string::npos) << init_dump;
  EXPECT_NE(init_dump.find("loadn:AnsiString res"), std::string::npos) << "a result is set up unreferenced";
  EXPECT_EQ(init_dump.find("unused"), std::string::npos) << init_dump;
  EXPECT_EQ(init_dump.find("count"), std::string::npos) << init_dump;

  // Cleared first, so that finding the flag set at the end proves that adding a finalisation sets
  // it. Without the implicit finally part, an exception would skip the release of "used".
  current_procinfo->flags.exclude(pi_needs_implicit_finally);
  tblocknode* final = open_block();
  add_variable_finalisations(nodeutils_class, routine, cursor);
  EXPECT_EQ(normalised_dump(final),
            "blockn(statementn(nothingn), statementn(calln kzr_ansistr_decr_ref(callparan(typeconvn(loadn:"
            "AnsiString used)))))")
      << "the result is handed to the caller, not finalised";
  EXPECT_TRUE(current_procinfo->flags.contains(pi_needs_implicit_finally));
}

// A routine's local files in the iso mode are made closed files at its
// entry and closed at its end; in the other modes neither.
TEST_F(GeneratedCode, IsoLocalFilesAreSetUpAndClosed) {
  used_local("log", tfiledef::construct_text());
  used_local("data", tfiledef::construct_typed(longint_type));
  used_local("count", longint_type);
  const tmodeswitches saved = current_settings.mode_switches;
  // The mode is consulted while the statements are generated, so it must be set before either add
  // call.
  current_settings.mode_switches.include(m_iso);

  tblocknode* init = open_block();
  add_variable_initialisations(nodeutils_class, routine, cursor);
  const std::string init_dump = normalised_dump(init);
  EXPECT_NE(init_dump.find("kzr_initialize(callparan(addrn(rttin), callparan(addrn(loadn:Text log))))"),
            std::string::npos)
      << init_dump;
  EXPECT_NE(init_dump.find("kzr_initialize(callparan(addrn(rttin), callparan(addrn(loadn:File Of LongInt data))))"),
            std::string::npos)
      << init_dump;
  EXPECT_EQ(init_dump.find("count"), std::string::npos) << init_dump;
  tblocknode* final = open_block();
  add_variable_finalisations(nodeutils_class, routine, cursor);
  // Text files and typed files have separate close helpers. "count" is referenced too, but is no
  // file and gets no statement.
  EXPECT_EQ(normalised_dump(final),
            "blockn(statementn(nothingn), statementn(calln kzr_textclose_iso(callparan(loadn log))), "
            "statementn(calln kzr_typedfile_close_iso(callparan(loadn data))))");

  // Restoring the modes is part of the test: the same referenced files now produce an empty
  // finalisation.
  current_settings.mode_switches = saved;
  tblocknode* plain = open_block();
  add_variable_finalisations(nodeutils_class, routine, cursor);
  EXPECT_EQ(normalised_dump(plain), "blockn(statementn(nothingn))");
}

// An out argument is overwritten by the callee, so the old string has to lose its reference first
// or it would leak. The first pass adds that release to a call that has been type-checked already.
TEST_F(GeneratedCode, ManagedOutArgumentIsReleasedBeforeTheCall) {
  // The symbol has a managed type, which is what makes the pass add a release for this argument;
  // the other three are ordinals.
  tlocalvarsym* s = used_local("s", default_ansistring_type);
  // kzr_ansistr_sint(value, width, out text, code page): the chain's head
  // is the last argument.
  tnode* arguments = callparanode_class->create_para(
      ord(0, word_type),
      callparanode_class->create_para(
          load(s), callparanode_class->create_para(ord(0, longint_type),
                                                   callparanode_class->create_para(ord(7, native_sint_type), nullptr))));
  tnode*& call = keep(callnode_class->create_helper_call("kzr_ansistr_sint", arguments));
  check_types_in_place(call);
  first_pass_in_place(call);
  EXPECT_NE(normalised_dump(call).find("calln:untyped kzr_ansistr_decr_ref("), std::string::npos)
      << normalised_dump(call);
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
}

// A unit being compiled: its interface table is the test unit's, its
// implementation table a fresh one; made current for the test.
class UnitCode : public GeneratedCode {
 protected:
  void SetUp() override {
    GeneratedCode::SetUp();
    saved_module_ = active_module;
    module = new tmodule(nullptr, shortstring("TESTUNIT"), "testunit.pp", true);
    // Two modules now refer to the same interface table and this one is deleted in TearDown, so it
    // takes its own share of the table beforehand.
    test_module->interface_symtable->share();
    module->interface_symtable = test_module->interface_symtable;
    module->implementation_symtable = create<tstaticsymtable>("TESTUNIT", 2);
    // The variable generators find the unit's tables through this global and not through an
    // argument.
    active_module = module;
  }
  void TearDown() override {
    // Reset before the module is deleted, so the global never points to a freed module.
    active_module = saved_module_;
    delete module;
    GeneratedCode::TearDown();
  }

  // Places a static variable in the given table with a chosen reference count. Both matter: an
  // unreferenced variable is treated differently in the interface than in the implementation.
  tstaticvarsym* global(TSymtable* table, const char* name, tdef* type, std::int32_t refs) {
    auto* v = create<tstaticvarsym>(shortstring(name), vs_value, type, tvaroptions{});
    v->ref_count = refs;
    table->insert_symbol(v, false);
    return v;
  }

  // A record of the implementation with a class constructor and destructor.
  trecorddef* record_with_class_routines(const char* name) {
    auto* def = crecorddef->construct(shortstring(name), create<trecordsymtable>(name, 0, 1, 8));
    // The construction may already have given the record an owner; adding it a second time would
    // register it twice.
    if (def->owner == nullptr) module->implementation_symtable->add_definition(def);
    // The options announce the class routines, and the loop below supplies matching symbols and
    // definitions. The tests need both to be consistent.
    def->object_options.include(oo_has_class_constructor);
    def->object_options.include(oo_has_class_destructor);
    for (tproctypeoption kind : {potype_class_constructor, potype_class_destructor}) {
      const char* routine_name = kind == potype_class_constructor ? "Init" : "Done";
      auto* sym = create<tprocsym>(shortstring(routine_name));
      def->member_table->insert_symbol(sym, false);
      auto* pd = create<tprocdef>(1, false);
      def->member_table->add_definition(pd);
      // The kind, not the name, marks a routine as class constructor or destructor. The names
      // serve the dumps, where they appear in capitals as INIT and DONE.
      pd->routine_kind = kind;
      pd->routine_symbol = sym;
      sym->overloads->append(pd);
    }
    return def;
  }

  // A routine definition that belongs to no symbol table, so the fixture records it and frees it.
  // Its kind alone tells the generators whether to handle unit initialisation, finalisation or
  // neither.
  tprocdef* unit_routine(tproctypeoption kind) {
    auto* pd = create<tprocdef>(1, false);
    pd->routine_kind = kind;
    routines_.push_back(pd);
    return pd;
  }

  tmodule* module = nullptr;

  // Runs after TearDown, so the routines outlive the kept trees and modules torn down there.
  ~UnitCode() override {
    for (tprocdef* pd : routines_) free_object(pd);
  }

 private:
  tmodule* saved_module_ = nullptr;
  std::vector<tprocdef*> routines_;
};

// Another unit may use an interface variable, so a count of 0 in this unit proves nothing and
// "iface" is still released. "hidden" cannot be reached from elsewhere and is skipped, while
// "plain" has nothing to release. Interface variables come before those of the implementation.
TEST_F(UnitCode, UnreferencedGlobalsAreFinalisedOnlyInTheInterface) {
  global(module->interface_symtable, "iface", default_ansistring_type, 0);
  global(module->implementation_symtable, "hidden", default_ansistring_type, 0);
  global(module->implementation_symtable, "used", default_ansistring_type, 1);
  global(module->implementation_symtable, "plain", longint_type, 1);
  tblocknode* final = open_block();
  add_variable_finalisations(nodeutils_class, unit_routine(potype_unitfinalize), cursor);
  EXPECT_EQ(normalised_dump(final),
            "blockn(statementn(nothingn), "
            "statementn(calln kzr_ansistr_decr_ref(callparan(typeconvn(loadn:AnsiString iface)))), "
            "statementn(calln kzr_ansistr_decr_ref(callparan(typeconvn(loadn:AnsiString used)))))");
}

TEST_F(UnitCode, TypedConstantsAreFinalisedOnlyWhenForced) {
  tstaticvarsym* constant = global(module->implementation_symtable, "fixed", default_ansistring_type, 1);
  constant->var_spez = vs_const;
  tstaticvarsym* forced = global(module->implementation_symtable, "forced", default_ansistring_type, 1);
  forced->var_spez = vs_const;
  forced->var_options.include(vo_force_finalize);
  tblocknode* final = open_block();
  add_variable_finalisations(nodeutils_class, unit_routine(potype_unitfinalize), cursor);
  const std::string dump = normalised_dump(final);
  EXPECT_EQ(dump.find("fixed"), std::string::npos) << dump;
  ASSERT_NE(dump.find("forced"), std::string::npos) << dump;
  // calln(callparan(typeconvn(loadn)))
  auto* call = static_cast<tcallnode*>(statement_at(final, 1));
  auto* conversion = static_cast<tunarynode*>(static_cast<tcallparanode*>(call->left)->left);
  auto* load = static_cast<tloadnode*>(conversion->left);
  ASSERT_EQ(load->nodetype, loadn);
  // The variable is still vs_const, so the load needs this flag for the finalisation to be allowed
  // to work on it.
  EXPECT_TRUE(load->loadnodeflags.contains(loadnf_isinternal_ignoreconst));
}

// A class constructor may use the unit's variables, so the managed record must be set up before
// INIT is called. "text" needs no statement despite its reference, and DONE belongs to
// finalisation.
TEST_F(UnitCode, UnitInitialisationSetsUpRecordsThenCallsClassConstructors) {
  global(module->implementation_symtable, "pair", system_type("TMANAGEDPAIR"), 1);
  global(module->implementation_symtable, "text", default_ansistring_type, 1);  // statics start as nil
  record_with_class_routines("TCOUNTER");
  module->flags |= mf_classinits;

  tblocknode* init = open_block();
  add_variable_initialisations(nodeutils_class, unit_routine(potype_unitinit), cursor);
  const std::string dump = normalised_dump(init);
  const auto record_at = dump.find("calln kzr_initialize");
  const auto class_init_at = dump.find("calln INIT");
  ASSERT_NE(record_at, std::string::npos) << dump;
  ASSERT_NE(class_init_at, std::string::npos) << dump;
  EXPECT_LT(record_at, class_init_at);
  EXPECT_EQ(dump.find("text"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("DONE"), std::string::npos) << dump;
}

// The mirror image of initialisation: a class destructor may still read the unit's strings, so
// DONE must be called before they are released.
TEST_F(UnitCode, UnitFinalisationCallsClassDestructorsFirst) {
  global(module->implementation_symtable, "used", default_ansistring_type, 1);
  record_with_class_routines("TCOUNTER");
  tblocknode* without_flag = open_block();
  add_variable_finalisations(nodeutils_class, unit_routine(potype_unitfinalize), cursor);
  EXPECT_EQ(normalised_dump(without_flag).find("DONE"), std::string::npos) << "the module flag decides";

  module->flags |= mf_classinits;
  tblocknode* final = open_block();
  add_variable_finalisations(nodeutils_class, unit_routine(potype_unitfinalize), cursor);
  const std::string dump = normalised_dump(final);
  const auto destructor_at = dump.find("calln DONE");
  const auto release_at = dump.find("kzr_ansistr_decr_ref");
  ASSERT_NE(destructor_at, std::string::npos) << dump;
  ASSERT_NE(release_at, std::string::npos) << dump;
  EXPECT_LT(destructor_at, release_at);
}

// A generic is a template without code of its own, so there is no constructor to call. The test
// calls the generator directly, which leaves the module flag mf_classinits out of the matter.
TEST_F(UnitCode, GenericTypesGetNoClassConstructorCalls) {
  trecorddef* generic = record_with_class_routines("TGENERIC");
  generic->options.include(df_generic);
  tblocknode* init = open_block();
  nodeutils_class->add_class_constructor_calls(module, potype_class_constructor, cursor);
  EXPECT_EQ(normalised_dump(init), "blockn(statementn(nothingn))");
}

TEST_F(UnitCode, ProgramAndFinalisationRoutinesInitialiseNothing) {
  // Managed and referenced, so the empty blocks below are due to the routine kind and not to the
  // variable.
  global(module->implementation_symtable, "pair", system_type("TMANAGEDPAIR"), 1);
  for (tproctypeoption kind : {potype_proginit, potype_unitfinalize}) {
    tblocknode* init = open_block();
    add_variable_initialisations(nodeutils_class, unit_routine(kind), cursor);
    EXPECT_EQ(normalised_dump(init), "blockn(statementn(nothingn))") << kind;
  }
  // potype_unitfinalize is absent from this list because it is the kind that does finalise the
  // unit's variables.
  for (tproctypeoption kind : {potype_proginit, potype_unitinit, potype_exceptfilter}) {
    tblocknode* final = open_block();
    add_variable_finalisations(nodeutils_class, unit_routine(kind), cursor);
    EXPECT_EQ(normalised_dump(final), "blockn(statementn(nothingn))") << kind;
  }
}

// ---------------------------------------------------------------------------
// Entry stubs.

class EntryStubs : public GeneratedCode {
 protected:
  // The routine is attached to an existing symbol, so that symbol is created and inserted first.
  // It uses the same name as the stub.
  tprocdef* stub(tproctypeoption kind, const char* name) {
    auto* sym = create<tprocsym>(shortstring(name));
    test_module->interface_symtable->insert_symbol(sym, false);
    return nodeutils_class->create_entry_stub_routine(name, kind, sym);
  }
  static std::vector<std::string> parameter_names(tprocdef* pd) {
    std::vector<std::string> names;
    if (pd->parameters == nullptr) return names;  // never built: no parameters
    for (std::int32_t i = 0; i < pd->parameters->item_count(); ++i) names.push_back(pd->parameter_at(i)->source_name().str());
    return names;
  }
};

// The assembler name must be exactly "main", without mangling, because the start-up code of the
// platform calls it by that name. The stub also has to be global, and not a forward declaration
// still waiting for a body.
TEST_F(EntryStubs, MainStubOnLinuxHasNoParameters) {
  tprocdef* main = stub(potype_mainstub, "main");
  EXPECT_TRUE(parameter_names(main).empty());
  EXPECT_EQ(main->routine_kind, potype_mainstub);
  EXPECT_EQ(main->calling_convention, pocall_stdcall);
  EXPECT_TRUE(main->routine_options.contains(po_global));
  EXPECT_TRUE(main->routine_options.contains(po_hascallingconvention));
  EXPECT_FALSE(main->is_forward_declared());
  EXPECT_EQ(main->assembler_name(), shortstring("main"));
  // Creating the stub also enters it in its symbol's overload list.
  EXPECT_EQ(main->routine_symbol->overloads->item_at(0), main);
  EXPECT_EQ(main->alias_names->first_item(), nullptr);
}

TEST_F(EntryStubs, MainStubOnDarwinGetsTheProcessArguments) {
  // Must precede the creation of the stub, which picks its parameters by the target system.
  target_system.system = system_aarch64_darwin;  // the fixture restores the target
  tprocdef* main = stub(potype_mainstub, "main");
  EXPECT_EQ(parameter_names(main), (std::vector<std::string>{"ARGC", "ARGV", "ARGP"}));
  EXPECT_EQ(main->parameter_at(0)->var_def, longint_type);
  tdef* argv = main->parameter_at(1)->var_def;
  ASSERT_EQ(argv->def_kind, pointerdef);
  EXPECT_EQ(static_cast<tpointerdef*>(argv)->pointed_def, char_pointer_type);
  // The same definition object is expected, not just an equal type: ARGV and ARGP share one
  // pointer to a character pointer.
  EXPECT_EQ(main->parameter_at(2)->var_def, argv);
  EXPECT_EQ(main->parameter_at(1)->var_spez, vs_const);
}

// Unlike the main stub, whose alias list is empty, a package stub lists its own name as the first
// alias.
TEST_F(EntryStubs, PackageStubNamesItselfFirstAmongItsAliases) {
  tprocdef* package = stub(potype_pkgstub, "PKG_ENTRY");
  EXPECT_TRUE(parameter_names(package).empty()) << "no library entry on Linux";
  ASSERT_NE(package->alias_names->first_item(), nullptr);
  EXPECT_EQ(package->alias_names->first_item()->text(), "PKG_ENTRY");
}

}  // namespace
}  // namespace qxc::testing_nodes
