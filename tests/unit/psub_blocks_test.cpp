// Tests of the blocks put around a routine body: the instance creation and
// release of constructors and destructors, the after-construction call and
// failure handling, the initial values of variables, the jump-back points
// of non-local labels, and whether a routine may be inlined.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/nflw.h"
#include "nodes/node.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "parser/psub.h"
#include "routine_fixture.h"
#include "symtable_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::normalised_dump;
using testing_nodes::shown_message_numbers;
using testing_scanner::shown_messages;

// The expected dump on the target: "@sint" names the signed integer of
// pointer size, "@ptr" gives the pointer size.
std::string for_target(const char* text) {
  // Both values are read from the compiler's own types when the function runs, so one expected
  // text serves targets of different pointer size. With 8-byte pointers "@ptr" turns into "8",
  // with 4-byte pointers into "4".
  const std::string sint = ptr_sint_type->type_display_name().str();
  const std::string size = std::to_string(void_pointer_type->byte_size());
  std::string out;
  for (const char* c = text; *c != '\0';) {
    // The view covers the rest of the text up to its terminator, and substr cuts the length to
    // what is left, so the comparison near the end of the text does not read past it.
    if (std::string_view(c).substr(0, 5) == "@sint") {
      out += sint;
      c += 5;
    } else if (std::string_view(c).substr(0, 4) == "@ptr") {
      out += size;
      c += 4;
    } else {
      // A character that starts neither token is copied as it stands, and so is an "@" followed by
      // anything else.
      out += *c++;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Blocks of methods of types declared in a compiled program.

// The methods the entry and exit blocks call, declared by the program's
// class, so that the blocks type-check against real routines.
constexpr const char* psub_blocks_program =
    "program t;\n{$mode objkzr}\ntype\n"
    "  TBase = class\n"
    "    class function NewInstance: TBase;\n"
    "    procedure FreeInstance;\n"
    "    procedure AfterConstruction;\n"
    "    procedure BeforeDestruction;\n"
    "    constructor Create;\n"
    "    destructor Destroy; override;\n"
    "  end;\n"
    "  TPlain = object\n"
    "    a: LongInt;\n"
    "    constructor Init;\n"
    "    destructor Done;\n"
    "  end;\n"
    "  TNoVmt = object\n"
    "    a: LongInt;\n"
    "    destructor Done;\n"
    "  end;\n"
    "  TVirtual = object\n"
    "    constructor Init;\n"
    "    destructor Done; virtual;\n"
    "  end;\n"
    "class function TBase.NewInstance: TBase; begin NewInstance := nil; end;\n"
    "procedure TBase.FreeInstance; begin end;\n"
    "procedure TBase.AfterConstruction; begin end;\n"
    "procedure TBase.BeforeDestruction; begin end;\n"
    "constructor TBase.Create; begin end;\n"
    "destructor TBase.Destroy; begin end;\n"
    "constructor TPlain.Init; begin end;\n"
    "destructor TPlain.Done; begin end;\n"
    "constructor TVirtual.Init; begin end;\n"
    "destructor TVirtual.Done; begin end;\n"
    "destructor TNoVmt.Done; begin end;\n"
    "begin end.\n";

// Fixture that swaps the compiler's global state for its own and puts it back afterwards. A test
// first compiles a program, then calls enter_method or enter_routine to make one routine current,
// and only then builds blocks, because the builders take the routine from the globals and not from
// a parameter. checked_dump type-checks a built tree, takes ownership of it and returns its text.
class RoutineBlocks : public testing_routines::RoutineFixture {
 protected:
  void SetUp() override {
    RoutineFixture::SetUp();
    // These copies are taken before anything is replaced, since TearDown writes them back
    // unconditionally.
    saved_settings_ = current_settings;
    saved_scanner_state_ = lookup_scanner_state;
    saved_symbol_module_ = symbol_current_module;
    // The programs declare the types and methods; their bodies need no code.
    saved_code_generator_maker_ = code_generator_maker;
    code_generator_maker = nullptr;
    saved_internal_error_hook_ = internal_error_hook;
    // The codes go to a shared list, which checked_dump prints when a type check aborts and which
    // some tests require to be empty.
    internal_error_hook = [](std::int32_t code) {
      testing_symtable::internal_errors.push_back(code);
      return true;
    };
    // The list is global and outlives a single test, so it has to start empty here.
    testing_symtable::internal_errors.clear();
  }

  // The trees go first, while the procedure info, the assembler data and the symbol stack they
  // were built with still exist. The base fixture is torn down last, after the globals hold their
  // former values again.
  void TearDown() override {
    for (tnode* node : kept_) delete node;
    kept_.clear();
    delete info_;
    info_ = nullptr;
    current_procinfo = nullptr;
    // The global is reset only when enter_routine set it, and before the object it points to is
    // freed.
    if (asmdata_ != nullptr) current_asmdata = nullptr;
    free_and_nil(asmdata_);
    current_structure_def = nullptr;
    // A null stack_ means that no routine was entered. saved_stack_ was then never filled, and
    // restoring it would overwrite the live symbol stack with null.
    if (stack_ != nullptr) {
      symtable_stack = saved_stack_;
      free_and_nil(stack_);
    }
    current_settings = saved_settings_;
    lookup_scanner_state = saved_scanner_state_;
    symbol_current_module = saved_symbol_module_;
    code_generator_maker = saved_code_generator_maker_;
    internal_error_hook = saved_internal_error_hook_;
    RoutineFixture::TearDown();
  }

  // Makes the method of the compiled program current, as the body driver
  // does before it builds the blocks.
  tcgprocinfo* enter_method(const char* type_name, const char* name) {
    // A failed lookup is recorded with the compiler's messages and gives null. Callers check the
    // result with ASSERT_NE, so the test stops before it uses a routine that was not found.
    tprocdef* def = method(type_name, name);
    EXPECT_NE(def, nullptr) << type_name << "." << name << "\n" << shown_texts();
    return def == nullptr ? nullptr : enter_routine(def);
  }

  // Makes a plain routine of the compiled program current.
  tcgprocinfo* enter_routine(tprocdef* def) {
    // The previous stack is saved only on the first call of a test. A second call would otherwise
    // save the fixture's own stack, and TearDown would put back a pointer to the object it is
    // about to free.
    if (stack_ == nullptr) {
      saved_stack_ = symtable_stack;
      stack_ = create<TSymtablestack>();
      symtable_stack = stack_;
    }
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    if (active_module == nullptr) make_module_current(main_source_module);
    symbol_current_module = [] { return static_cast<tsymbolmodule*>(main_source_module); };
    if (asmdata_ == nullptr) {
      asmdata_ = create<TAsmData>(&asmdata_name_);
      current_asmdata = asmdata_;
    }
    // The stack holds just the local table of the current routine. Without the clear, a test that
    // enters several routines in turn would pile up their tables and could find a name of an
    // earlier one.
    stack_->clear();
    stack_->push_table(def->local_table);
    // The info of the routine entered before is deleted here, so a pointer returned by an earlier
    // enter_method or enter_routine must not be used after the next call.
    delete info_;
    info_ = create<tcgprocinfo>(nullptr);
    info_->procdef = def;
    current_procinfo = info_;
    // The owning structure becomes current together with the routine.
    // DestructorBlocksByStructureKind reads it back from this global to change the options of the
    // entered type.
    current_structure_def = def->owner_struct;
    return info_;
  }

  // An empty block of user code.
  static tnode* block_of(std::initializer_list<tnode*> items) { return testing_nodes::block(items); }

  // The dump of the tree after its type check; the tree is freed at the end.
  std::string checked_dump(tnode* tree) {
    // The tree is stored before it is checked, so TearDown frees it even if the check aborts. The
    // caller must neither delete it nor pass it in a second time.
    kept_.push_back(tree);
    try {
      // The check works on the stored slot, and the dump below reads the same slot again, so the
      // text describes whatever root the slot holds after the check.
      check_types_in_place(kept_.back());
    } catch (const ECompilerAbort&) {
      // An abort is turned into a non-fatal failure that lists the recorded codes. The dump is
      // still returned, so the caller's comparison also shows how far the tree got.
      std::string codes;
      for (std::int32_t code : testing_symtable::internal_errors) codes += std::to_string(code) + " ";
      ADD_FAILURE() << "internal errors: " << codes << "\n" << shown_texts();
    }
    return normalised_dump(kept_.back());
  }

  // Compiles the shared program and accepts no message but the expected one. A failing ASSERT
  // leaves only this function, not the test that called it; the test then goes on to its own check
  // of enter_method.
  void compile_types() {
    compile_program(psub_blocks_program);
    testing_symtable::internal_errors.clear();
    // TNoVmt gets 03100 (a destructor without a constructor).
    std::vector<std::int32_t> numbers = message_numbers();
    // Each 3100 is taken out, however often it was shown; any other number stays in the list and
    // fails the check below.
    numbers.erase(std::remove(numbers.begin(), numbers.end(), 3100), numbers.end());
    ASSERT_TRUE(numbers.empty()) << shown_texts();
  }

  // Trees owned by the fixture. Tests also push trees here directly when they want them freed
  // without a type check, and read back() to reach the tree that was checked last.
  std::vector<tnode*> kept_;

 private:
  // Owned here and also published as current_procinfo; replaced at each enter_routine.
  tcgprocinfo* info_ = nullptr;
  TSymtablestack* stack_ = nullptr;
  // Meaningful only while stack_ is not null.
  TSymtablestack* saved_stack_ = nullptr;
  TAsmData* asmdata_ = nullptr;
  // A member and not a local, because the assembler data is constructed with its address. It
  // outlives asmdata_, which TearDown frees.
  shortstring asmdata_name_{"T"};
  tsettings saved_settings_;
  tlookupscannerstatefunction saved_scanner_state_ = nullptr;
  tsymbolcurrentmodulefunction saved_symbol_module_ = nullptr;
  tcodegeneratormaker saved_code_generator_maker_ = nullptr;
  decltype(internal_error_hook) saved_internal_error_hook_ = nullptr;
};

// The hidden $vmt parameter says how the constructor was called. Only the value 1 replaces $self
// by the result of NEWINSTANCE; nil, a class table or the marker -1 leaves $self as passed. The
// test for a nil $self stands outside that condition, so it ends the constructor both after a
// failed allocation and after a call on a nil instance.
TEST_F(RoutineBlocks, ClassConstructorAllocatesThroughNewInstanceOnlyForTheVmtValueOne) {
  compile_types();
  ASSERT_NE(enter_method("TBase", "Create"), nullptr);
  EXPECT_EQ(checked_dump(build_constructor_entry_block()),
            "blockn:untyped(statementn(nothingn:untyped), "
            "statementn(ifn:untyped(equaln:Boolean(typeconvn:^Char(typeconvn:^untyped(loadn:Class Of TBase $vmt)), "
            "pointerconstn:^Char 1), "
            "assignn:untyped(typeconvn:^untyped(loadn:TBase $self), typeconvn:^untyped(calln:TBase NEWINSTANCE("
            "callparan(nothingn:untyped), nil, typeconvn:Class Of TBase(loadn:TBase $self)))))), "
            "statementn(ifn:untyped(equaln:Boolean(loadn:TBase $self, niln:TBase), exitn:untyped)))");
}

// The try-except statement of a constructor's wrapped body.
ttryexceptnode* constructor_failure_handler(tnode* body) {
  // The statements form a chain: each link holds its statement in left and the next link in right.
  // A wrapped body starts with a nothingn, so the try-except is the second statement, found at
  // left->right->left. Any other shape gives null, which the last part of the next test uses as
  // proof that there is no handler.
  if (body == nullptr || body->nodetype != blockn) return nullptr;
  auto* first = static_cast<tbinarynode*>(static_cast<tblocknode*>(body)->left);
  if (first == nullptr || first->right == nullptr) return nullptr;
  tnode* statement = static_cast<tbinarynode*>(first->right)->left;
  return statement != nullptr && statement->nodetype == tryexceptn ? static_cast<ttryexceptnode*>(statement) : nullptr;
}

// Checks the order of steps inside the wrapped body. The local marker is -1 while the user code
// runs and becomes 1 before AFTERCONSTRUCTION is called, which happens only if both $self and $vmt
// are not nil. The two cases differ in the finalisation marker behind the user block.
TEST_F(RoutineBlocks, ClassConstructorBodyIsFollowedByTheGuardedAfterConstruction) {
  struct {
    bool needs_implicit_finally;
    const char* dump;
  } cases[] = {
      // The finalisation follows the body unless the implicit finally holds it.
      {false,
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(assignn:untyped(loadn:@sint $vmt_afterconstruction_local, ordconstn:@sint -1)), "
       "statementn(blockn:untyped), statementn(asmn:untyped marker), "
       "statementn(assignn:untyped(loadn:@sint $vmt_afterconstruction_local, ordconstn:@sint 1)), "
       "statementn(ifn:untyped(andn:Boolean(unequaln:Boolean(loadn:TBase $self, niln:TBase), "
       "unequaln:Boolean(loadn:Class Of TBase $vmt, niln:Class Of TBase)), "
       "calln:untyped AFTERCONSTRUCTION(callparan(nothingn:untyped), nil, loadn:TBase $self))))"},
      {true,
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(assignn:untyped(loadn:@sint $vmt_afterconstruction_local, ordconstn:@sint -1)), "
       "statementn(blockn:untyped), "
       "statementn(assignn:untyped(loadn:@sint $vmt_afterconstruction_local, ordconstn:@sint 1)), "
       "statementn(ifn:untyped(andn:Boolean(unequaln:Boolean(loadn:TBase $self, niln:TBase), "
       "unequaln:Boolean(loadn:Class Of TBase $vmt, niln:Class Of TBase)), "
       "calln:untyped AFTERCONSTRUCTION(callparan(nothingn:untyped), nil, loadn:TBase $self))))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needs_implicit_finally);
    // Each case compiles the program again, so that what the first wrap left on the routine does
    // not reach the second case.
    compile_types();
    tcgprocinfo* info = enter_method("TBase", "Create");
    ASSERT_NE(info, nullptr);
    if (c.needs_implicit_finally) info->flags.include(pi_needs_implicit_finally);
    // The marker has to be set before the wrap. In the first case it appears in the dump as
    // "asmn:untyped marker", directly behind the user block and before the local becomes 1.
    info->exit_final_marker = asmnode_class->create_position_marker();
    // The wrap replaces body through its reference parameter. The second pointer keeps hold of the
    // inner user block, whose flags are read after the wrap.
    tnode* user_code = block_of({});
    tnode* body = user_code;
    wrap_constructor_body(info, body, true);
    // Both results are the opposite of the flag. With the implicit finally, the wrap adds no
    // finalisation and leaves the user block without the exit flag; without it, the wrap does
    // both.
    EXPECT_EQ(info->final_code_added, !c.needs_implicit_finally);
    EXPECT_EQ(user_code->flags.contains(nf_block_with_exit), !c.needs_implicit_finally);
    // The whole, after-construction call included, is protected: a raising
    // constructor destroys its instance with the marker as the destructor's
    // vmt (-1 in the body skips BeforeDestruction), then the exception goes on.
    checked_dump(body);
    ttryexceptnode* handler = constructor_failure_handler(kept_.back());
    ASSERT_NE(handler, nullptr) << normalised_dump(kept_.back());
    EXPECT_EQ(normalised_dump(handler->left), for_target(c.dump));
    // The handler calls the destructor only if $vmt is not nil, which leaves the instance alone in
    // a constructor run without a class table. The raise without operand stands outside the
    // condition, so the exception goes on either way.
    EXPECT_EQ(normalised_dump(handler->third),
              for_target("blockn:untyped(statementn(nothingn:untyped), "
                         "statementn(ifn:untyped(unequaln:Boolean(loadn:Class Of TBase $vmt, niln:Class Of TBase), "
                         "calln:untyped DESTROY(callparan(nothingn:untyped, callparan(nothingn:untyped)), nil, "
                         "loadn:TBase $self))), statementn(raisen:untyped))"));
    // The destructor's vmt is the marker of how far the construction got.
    auto* handler_block = static_cast<tblocknode*>(handler->third);
    // The path to the destructor call: the handler's first link holds a nothingn, its right link
    // holds the ifn in left, and the ifn keeps the guarded call in its own right. The types are
    // asserted before each further cast.
    auto* guarded = static_cast<tbinarynode*>(static_cast<tbinarynode*>(handler_block->left)->right)->left;
    ASSERT_EQ(guarded->nodetype, ifn);
    tnode* destroy = static_cast<tifnode*>(guarded)->right;
    ASSERT_EQ(destroy->nodetype, calln);
    ASSERT_NE(static_cast<tcallnode*>(destroy)->vmt_argument, nullptr);
    // The argument is checked on its own because the dump of the call does not show it. Its value
    // steers DESTROY: after a failure in the body it is -1, so the "greater than 0" test skips
    // BEFOREDESTRUCTION; after a failure in AFTERCONSTRUCTION it is 1, so BEFOREDESTRUCTION runs.
    // Both values differ from 0, so FREEINSTANCE releases the instance in either case.
    EXPECT_EQ(normalised_dump(static_cast<tcallnode*>(destroy)->vmt_argument),
              for_target("loadn:@sint $vmt_afterconstruction_local"));
  }
  // Without implicit exceptions there is no handler.
  compile_types();
  tcgprocinfo* info = enter_method("TBase", "Create");
  ASSERT_NE(info, nullptr);
  tnode* body = block_of({});
  wrap_constructor_body(info, body, false);
  // The tree is stored without a type check; the handler search needs only the shape that the wrap
  // built.
  kept_.push_back(body);
  EXPECT_EQ(constructor_failure_handler(body), nullptr) << normalised_dump(body);
}

// A class destructor tests $vmt twice, in different ways: the entry block compares it as a signed
// number with "greater than 0", the exit block with "not 0". So 1 runs both BEFOREDESTRUCTION and
// FREEINSTANCE, -1 only FREEINSTANCE, and 0 neither. Objects have an empty entry block; their exit
// block finalises the fields if there is a table and then calls the release helper unconditionally
// with the offset of the table field. In TPlain the 4-byte field a comes first, so the offset is
// one pointer size.
TEST_F(RoutineBlocks, DestructorBlocksByStructureKind) {
  struct {
    const char* type;
    const char* destructor;
    const char* entry;
    const char* exit;
  } cases[] = {
      {"TBase", "Destroy",
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(ifn:untyped(gtn:Boolean(typeconvn:@sint(loadn:Class Of TBase $vmt), ordconstn:@sint 0), "
       "calln:untyped BEFOREDESTRUCTION(callparan(nothingn:untyped), nil, loadn:TBase $self))))",
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(ifn:untyped(andn:Boolean(unequaln:Boolean(loadn:TBase $self, niln:TBase), "
       "unequaln:Boolean(typeconvn:^Char(typeconvn:^untyped(loadn:Class Of TBase $vmt)), pointerconstn:^Char 0)), "
       "calln:untyped FREEINSTANCE(callparan(nothingn:untyped), nil, loadn:TBase $self))))"},
      // The table field of TPlain follows its field a; TVirtual has none before it.
      {"TPlain", "Done", "blockn:untyped(statementn(nothingn:untyped))",
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(ifn:untyped(unequaln:Boolean(loadn:Class Of TPlain $vmt, niln:Class Of TPlain), "
       "calln:untyped kzr_finalize(callparan:^untyped(addrn:^untyped(rttin:^untyped), "
       "callparan:^untyped(addrn:^untyped(loadn:TPlain $self)))))), "
       "statementn(calln:untyped kzr_help_destructor(callparan:@sint(ordconstn:@sint @ptr, "
       "callparan:^untyped(typeconvn:^untyped(loadn:Class Of TPlain $vmt), "
       "callparan:^untyped(typeconvn:^untyped(loadn:^TPlain $self)))))))"},
      {"TVirtual", "Done", "blockn:untyped(statementn(nothingn:untyped))",
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(ifn:untyped(unequaln:Boolean(loadn:Class Of TVirtual $vmt, niln:Class Of TVirtual), "
       "calln:untyped kzr_finalize(callparan:^untyped(addrn:^untyped(rttin:^untyped), "
       "callparan:^untyped(addrn:^untyped(loadn:TVirtual $self)))))), "
       "statementn(calln:untyped kzr_help_destructor(callparan:@sint(ordconstn:@sint 0, "
       "callparan:^untyped(typeconvn:^untyped(loadn:Class Of TVirtual $vmt), "
       "callparan:^untyped(typeconvn:^untyped(loadn:^TVirtual $self)))))))"},
      {"TNoVmt", "Done", "blockn:untyped(statementn(nothingn:untyped))",
       "blockn:untyped(statementn(nothingn:untyped), "
       "statementn(calln:untyped kzr_help_destructor(callparan:@sint(ordconstn:@sint @ptr, "
       "callparan:^untyped(typeconvn:^untyped(loadn:Class Of TNoVmt $vmt), "
       "callparan:^untyped(typeconvn:^untyped(loadn:^TNoVmt $self)))))))"},
  };
  // One compilation serves all cases, since each of them enters a different type.
  compile_types();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_NE(enter_method(c.type, c.destructor), nullptr);
    // An object whose table is not laid out: the destructor only releases it.
    if (std::string(c.type) == "TNoVmt")
      static_cast<tobjectdef*>(current_structure_def)->object_options.exclude(oo_has_vmt);
    // The constructor entry builder also serves destructors: the kind of the current routine
    // decides what it puts into the block.
    EXPECT_EQ(checked_dump(build_constructor_entry_block()), for_target(c.entry));
    EXPECT_EQ(checked_dump(build_destructor_exit_block()), for_target(c.exit));
  }
}

// Objects do not call NEWINSTANCE. The helper receives the table offset, the table and $self, and
// its result is assigned back to $self, so a nil result ends the constructor before the user code.
// The second half covers the failure handler, for which TVirtual offers its destructor Done.
TEST_F(RoutineBlocks, ObjectConstructorUsesTheHelperAndUndoesAFailureWithItsDestructor) {
  compile_types();
  ASSERT_NE(enter_method("TPlain", "Init"), nullptr);
  EXPECT_EQ(checked_dump(build_constructor_entry_block()),
            for_target("blockn:untyped(statementn(nothingn:untyped), "
            "statementn(assignn:untyped(typeconvn:^untyped(loadn:^TPlain $self), "
            "calln:^untyped kzr_help_constructor(callparan:@sint(ordconstn:@sint @ptr, "
            "callparan:^untyped(typeconvn:^untyped(loadn:Class Of TPlain $vmt), "
            "callparan:^untyped(typeconvn:^untyped(loadn:^TPlain $self))))))), "
            "statementn(ifn:untyped(equaln:Boolean(typeconvn:^Char(loadn:^TPlain $self), niln:^Char), exitn:untyped)))"));
  // Entering the second routine frees the info of TPlain.Init, so the pointer is taken anew.
  tcgprocinfo* info = enter_method("TVirtual", "Init");
  ASSERT_NE(info, nullptr);
  tnode* body = block_of({});
  // For an object the wrap has nothing to add without implicit exceptions. A class differs here:
  // its after-construction call is built even then, as the test of the missing methods shows.
  wrap_constructor_body(info, body, false);
  EXPECT_EQ(checked_dump(body), "blockn:untyped") << "without implicit exceptions the body stays";
  // A new block is needed because the first one now belongs to kept_.
  body = block_of({});
  wrap_constructor_body(info, body, true);
  EXPECT_EQ(checked_dump(body), "blockn:untyped(statementn(nothingn:untyped), statementn(tryexceptn:untyped(blockn:untyped)))");
  // The handler: the destructor undoes the construction, then the exception goes on.
  auto* first = static_cast<tbinarynode*>(static_cast<tblocknode*>(body)->left);
  // The same walk as in constructor_failure_handler, with an assertion at each step, so that a
  // wrong shape stops the test before a bad cast.
  ASSERT_NE(first->right, nullptr);
  tnode* statement = static_cast<tbinarynode*>(first->right)->left;
  ASSERT_EQ(statement->nodetype, tryexceptn);
  // The handler is dumped separately because the dump of a tryexceptn shows only the protected
  // block and leaves out its third child.
  EXPECT_EQ(normalised_dump(static_cast<ttryexceptnode*>(statement)->third),
            "blockn:untyped(statementn(nothingn:untyped), "
            "statementn(ifn:untyped(unequaln:Boolean(loadn:Class Of TVirtual $vmt, niln:Class Of TVirtual), "
            "calln:untyped DONE(callparan(nothingn:untyped, callparan(nothingn:untyped)), nil, "
            "loadn:TVirtual $self))), statementn(raisen:untyped))");
}

// The built-in system unit's root class declares none of the methods that
// the entry and exit blocks call: each block stops the compilation with a
// text that says so, not with an internal error.
TEST_F(RoutineBlocks, MissingMethodsOfTheRootClassStopTheCompilation) {
  // TBare declares only the constructor and the destructor, so every other method the blocks call
  // would have to come from its parent.
  compile_program(
      "program t;\n{$mode objkzr}\ntype\n"
      "  TBare = class constructor Create; destructor Destroy; override; end;\n"
      "constructor TBare.Create; begin end;\n"
      "destructor TBare.Destroy; begin end;\n"
      "begin end.\n");
  ASSERT_TRUE(message_numbers().empty()) << shown_texts();
  struct {
    const char* routine;
    // The same entry builder stands in two rows: the entered routine decides whether it looks for
    // NEWINSTANCE or for BEFOREDESTRUCTION.
    tnode* (*build)();
  } cases[] = {
      {"Create", &build_constructor_entry_block},  // NEWINSTANCE
      {"Destroy", &build_constructor_entry_block},  // BEFOREDESTRUCTION
      {"Destroy", &build_destructor_exit_block},  // FREEINSTANCE
  };
  // Static, so that the hook below can use it without a capture. It keeps its content between runs
  // and has to be cleared before each step.
  static std::string texts;
  const tcommentfunction saved_hook = comment_hook;
  comment_hook = [](std::uint32_t, const std::string& text) {
    texts += text + "\n";
    return false;
  };
  const std::string text = "Class constructors and destructors cannot be compiled yet";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routine);
    ASSERT_NE(enter_method("TBare", c.routine), nullptr);
    // An internal error can raise ECompilerAbort too, so the exception alone does not tell the two
    // apart. Both records are emptied before each build; afterwards the list of codes must still
    // be empty and the text must have been shown.
    testing_symtable::internal_errors.clear();
    texts.clear();
    EXPECT_THROW(c.build(), ECompilerAbort);
    EXPECT_TRUE(testing_symtable::internal_errors.empty());
    EXPECT_NE(texts.find(text), std::string::npos) << texts;
  }
  tcgprocinfo* info = enter_method("TBare", "Create");
  tnode* body = block_of({});
  testing_symtable::internal_errors.clear();
  texts.clear();
  // The call is made without implicit exceptions, so it is the after-construction step and not the
  // failure handler that misses its method.
  EXPECT_THROW(wrap_constructor_body(info, body, false), ECompilerAbort);  // AFTERCONSTRUCTION
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
  EXPECT_NE(texts.find(text), std::string::npos) << texts;
  // The wrap threw before it finished, and the block was not handed to kept_, so the test frees it
  // itself.
  delete body;
  // The whole routine stops at its entry block before it makes the
  // position markers that only its tree would free (they used to leak).
  for (const char* routine : {"Create", "Destroy"}) {
    SCOPED_TRACE(routine);
    // Each round gets a new info, so the null markers checked below are not left over from the
    // routine before.
    info = enter_method("TBare", routine);
    texts.clear();
    EXPECT_THROW(assemble_body_with_entry_exit(info), ECompilerAbort);
    EXPECT_NE(texts.find(text), std::string::npos) << texts;
    EXPECT_EQ(info->parameter_marker, nullptr);
    EXPECT_EQ(info->exit_marker, nullptr);
  }
  // The hook writes to this test's text, so the former one is put back for the tests that follow.
  comment_hook = saved_hook;
}

// `fail` in a class constructor releases the instance with FREEINSTANCE. A
// mode-macpas object is a class of its own root, and with the built-in
// system unit it has no FREEINSTANCE either: the statement stops the
// compilation with the same text as the entry and exit blocks.
TEST_F(RoutineBlocks, FailWithoutTheRootClassMethodsStopsTheCompilation) {
  static std::string texts;
  const tcommentfunction saved_hook = comment_hook;
  comment_hook = [](std::uint32_t, const std::string& text) {
    texts += text + "\n";
    return false;
  };
  // The static text would still hold the output of an earlier run if the test is repeated in one
  // process.
  texts.clear();
  testing_symtable::internal_errors.clear();
  // The fail statement sits in the constructor's body, so compiling the program is enough to reach
  // it and no block is built by hand. The stop shows up as message text here, not as an exception
  // that the test has to catch.
  compile_program(
      "program t;\n{$mode macpas}\ntype\n  TBare = object constructor Create(ok: Boolean); end;\n"
      "constructor TBare.Create(ok: Boolean); begin if not ok then fail end;\n"
      "begin end.\n");
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
  EXPECT_NE(texts.find("Class constructors and destructors cannot be compiled yet"), std::string::npos) << texts;
  comment_hook = saved_hook;
}

// ---------------------------------------------------------------------------
// Initial values, zero-fills and labels of plain routines.

TEST_F(RoutineBlocks, InitialValuesAreAssignedInReverseOrderAndDefaultVariablesZeroed) {
  // The routine is empty on purpose: the test fills its local table by hand and thereby fixes the
  // order of the symbols.
  compile_program("program t;\n{$mode objkzr}\nprocedure p; begin end;\nbegin end.\n");
  ASSERT_TRUE(message_numbers().empty()) << shown_texts();
  tprocdef* p = program_routine("p");
  ASSERT_NE(p, nullptr);
  enter_routine(p);
  // a = 1, b = 2, then c a default variable and d a plain one, in this order.
  auto initialised = [&](const char* name, std::int64_t value) {
    // Builds a variable with an initial value: a constant named after it, such as "$default_a"
    // with the value 1, goes into the same table and is linked through default_const. The
    // assignment takes its right side from that constant.
    tlocalvarsym* var = tlocalvarsymclass->construct(shortstring(name), vs_value, longint_type, tvaroptions{});
    tconstsym* constant = tconstsym::construct_ordinal(shortstring(std::string("$default_") + name), constord,
                                                       constexprint_from_int64(value), longint_type);
    p->local_table->insert_symbol(constant, true);
    var->default_const = constant;
    p->local_table->insert_symbol(var, true);
  };
  initialised("a", 1);
  initialised("b", 2);
  p->local_table->insert_symbol(
      tlocalvarsymclass->construct(shortstring("c"), vs_value, int64_type, tvaroptions{vo_is_default_var}), true);
  // Has neither a constant nor the default-variable option, so it must not appear in either dump.
  p->local_table->insert_symbol(tlocalvarsymclass->construct(shortstring("d"), vs_value, int64_type, tvaroptions{}),
                                true);
  tnode* body = block_of({});
  // The statements come out as c, b, a. That is the order reached by walking the table from a to d
  // and putting each new statement in front: a, then b a, then c b a, while d adds nothing.
  add_variable_initial_values(p->local_table, body);
  // The zero-fill covers 8 bytes, the size of the Int64 variable c.
  EXPECT_EQ(checked_dump(body),
            for_target("blockn:untyped(statementn(calln:untyped kzr_zeromem(callparan:@sint(ordconstn:@sint 8, "
            "callparan:^untyped(addrn:^untyped(loadn:Int64 c))))), "
            "statementn(assignn:untyped(loadn:LongInt b, ordconstn:LongInt 2)), "
            "statementn(assignn:untyped(loadn:LongInt a, ordconstn:LongInt 1)))"));
  // The unit-level step makes only the zero-fills of default variables.
  body = block_of({});
  // Each symbol of the table is passed in, the constants and the initialised variables included,
  // so the function itself has to pick out the default variables. Only c leaves a statement.
  for (std::int32_t i = 0; i < p->local_table->symbols->item_count(); ++i)
    add_default_var_zero_fill(static_cast<tsym*>(p->local_table->symbols->item_at(i)), body);
  EXPECT_EQ(checked_dump(body),
            for_target("blockn:untyped(statementn(calln:untyped kzr_zeromem(callparan:@sint(ordconstn:@sint 8, "
            "callparan:^untyped(addrn:^untyped(loadn:Int64 c))))))"));
}

// The routine is neither constructor nor destructor, so the entry block contains nothing but the
// code for labels. That makes it possible to compare the block with the mode switched off and on.
TEST_F(RoutineBlocks, NonLocalLabelsGetAJumpBackPointOnlyInTheirMode) {
  compile_program(
      "program t;\n{$mode objkzr}{$goto on}\n"
      "procedure p; label 1; begin 1: end;\n"
      "begin end.\n");
  ASSERT_TRUE(message_numbers().empty()) << shown_texts();
  tprocdef* p = program_routine("p");
  ASSERT_NE(p, nullptr);
  enter_routine(p);
  auto* label = static_cast<tlabelsym*>(symbol_in(p->local_table, "1"));
  ASSERT_NE(label, nullptr);
  // The jump buffer is made and attached by hand, with the system unit's JMP_BUF record as its
  // type. The label has it in both halves of the test, so only the mode switch can explain the
  // difference between the dumps.
  tlocalvarsym* buffer = tlocalvarsymclass->construct(shortstring("LABEL$_1"), vs_value,
                                                      find_system_type_symbol(shortstring("JMP_BUF"))->type_def,
                                                      tvaroptions{});
  p->local_table->insert_symbol(buffer, true);
  label->jump_buffer = buffer;
  current_settings.mode_switches.exclude(m_non_local_goto);
  EXPECT_EQ(checked_dump(build_constructor_entry_block()), "blockn:untyped(statementn(nothingn:untyped))");
  current_settings.mode_switches.include(m_non_local_goto);
  // The setjmp result is compared with 1. A direct return gives 0 and goes on into the body; a
  // jump back with the value 1 takes the goto to the label.
  EXPECT_EQ(checked_dump(build_constructor_entry_block()),
            "blockn:untyped(statementn(nothingn:untyped), "
            "statementn(ifn:untyped(equaln:Boolean(calln:LongInt kzr_setjmp(callparan:<record type>("
            "loadn:<record type> LABEL$_1)), ordconstn:LongInt 1), goton:untyped)))");
}

// ---------------------------------------------------------------------------
// Inlining eligibility.

TEST_F(RoutineBlocks, InliningIsRefusedForTheFirstReasonOnly) {
  // Several rows combine two reasons to show which one is reported: assembler wins over inherited,
  // nested exit over varargs, a flag over a parameter, and among parameters the first one in the
  // list.
  struct {
    const char* what;
    const char* parameters;
    tprocinfoflags flags;
    const char* reason;  // nil: may be inlined
  } cases[] = {
      {"plain", "(a: LongInt)", {}, nullptr},
      {"assembler before inherited", "", {pi_has_assembler_block, pi_has_inherited}, "assembler"},
      {"global goto", "", {pi_has_global_goto}, "global goto"},
      {"nested exit before varargs", "", {pi_has_nested_exit, pi_calls_c_varargs}, "nested exit"},
      {"varargs", "", {pi_calls_c_varargs}, "called C-style varargs functions"},
      {"inherited", "", {pi_has_inherited}, "inherited"},
      {"flag before parameter", "(a: array of LongInt)", {pi_has_inherited}, "inherited"},
      {"open array", "(a: array of LongInt)", {}, "open array"},
      {"untyped var", "(var a)", {}, "formal parameter"},
      {"untyped const", "(const a)", {}, "formal parameter"},
      {"untyped out", "(out a)", {}, "formal parameter"},
      {"first parameter decides", "(a: array of LongInt; var b)", {}, "open array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The parameter text is placed directly behind the name p, so an empty string gives a routine
    // without parameters.
    compile_program(std::string("program t;\n{$mode objkzr}\nprocedure p") + c.parameters +
                    "; begin end;\nbegin end.\n");
    ASSERT_TRUE(message_numbers().empty()) << shown_texts();
    tprocdef* p = program_routine("p");
    ASSERT_NE(p, nullptr);
    // The flags belong to the procedure info and not to the definition, so the routine must be
    // entered before the check. The assignment replaces the whole set.
    enter_routine(p)->flags = c.flags;
    // Drops what the compilation may have shown, so that the counts below concern the check alone.
    shown_messages.clear();
    EXPECT_EQ(check_inlining_possible(p), c.reason == nullptr);
    if (c.reason == nullptr) {
      EXPECT_TRUE(shown_messages.empty());
      continue;
    }
    // Exactly two messages: 3123 with the reason, then 3124. A second reason would add another
    // message and fail here, before the entries are indexed.
    ASSERT_EQ(shown_messages.size(), 2u);
    EXPECT_EQ(shown_messages[0].number, 3123);
    EXPECT_EQ(shown_messages[0].text, std::string("\"") + c.reason + "\" not yet supported inside inline procedure/function");
    EXPECT_EQ(shown_messages[1].number, 3124);
  }
}

TEST_F(RoutineBlocks, UntypedValueParameterAndGenericsAreTheEdgesOfInlining) {
  compile_program("program t;\n{$mode objkzr}\nprocedure p; begin end;\nbegin end.\n");
  tprocdef* p = program_routine("p");
  ASSERT_NE(p, nullptr);
  // The untyped value parameter is put into the table by hand. It has the same formal type as the
  // refused var, const and out parameters, so only its passing mode differs.
  p->parameter_table->insert_symbol(
      tparavarsymclass->construct(shortstring("a"), 10, vs_value, formal_type, tvaroptions()), false);
  // The insertion changes only the table; the parameter list is built from it in a separate step
  // and would otherwise lack the new parameter.
  p->rebuild_parameter_list();
  enter_routine(p);
  shown_messages.clear();
  EXPECT_TRUE(check_inlining_possible(p));
  // A generic routine is refused silently: the messages were cleared before the first check, and
  // the list must still be empty after both.
  p->options.include(df_generic);
  EXPECT_FALSE(check_inlining_possible(p));
  EXPECT_TRUE(shown_messages.empty()) << shown_texts();
  p->options.exclude(df_generic);
}

TEST_F(RoutineBlocks, ArraysOfConstAndVariantArraysAreNotInlined) {
  // Both kinds are set by hand on an ordinary open array. The program is compiled again for each,
  // so the option of the first round is not still set in the second.
  for (tarraydefoption kind : {ado_IsArrayOfConst, ado_IsVariant}) {
    SCOPED_TRACE(static_cast<int>(kind));
    compile_program("program t;\n{$mode objkzr}\nprocedure p(const a: array of LongInt); begin end;\nbegin end.\n");
    tprocdef* p = program_routine("p");
    ASSERT_NE(p, nullptr);
    // The cast below is valid only for an array definition, so the kind is asserted first.
    ASSERT_EQ(p->parameter_at(0)->var_def->def_kind, arraydef);
    static_cast<tarraydef*>(p->parameter_at(0)->var_def)->array_options.include(kind);
    enter_routine(p);
    shown_messages.clear();
    EXPECT_FALSE(check_inlining_possible(p));
    ASSERT_FALSE(shown_messages.empty());
    // The array is still an open array as well, yet the message names "array of const" for both
    // kinds. The check for these options therefore has to come before the one for open arrays.
    EXPECT_EQ(shown_messages[0].text, "\"array of const\" not yet supported inside inline procedure/function");
  }
}

}  // namespace
}  // namespace qxc
