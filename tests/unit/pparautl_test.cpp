// Tests of calling conventions and hidden parameters: what the parameter
// lists of compiled routines, methods and procedure types hold (names,
// numbers, kinds and the hidden marks), the result local and its aliases,
// the checks of C-style conventions, and the hidden result of entry stubs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/comphook.h"
#include "routine_fixture.h"
#include "nodes/ngenutil.h"
#include "parser/parsestart.h"
#include "parser/pdecsub.h"
#include "parser/pparautl.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/cpupara.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/cpupara.h"
#else
#include "cpu/powerpc64/cpupara.h"
#endif

namespace qxc {
namespace {

using RoutineParameters = testing_routines::RoutineFixture;
using testing_scanner::shown_messages;

// A declared parameter's number is its position times ten, which leaves room for hidden ones
// behind it: $highA takes 11, right after a at 10, and the next declared parameter still gets 20.
// The listing therefore checks the order as well as the numbers.
TEST_F(RoutineParameters, DeclaredParametersAreNumberedByTensAndOpenArraysGetTheirUpperBound) {
  struct {
    const char* declaration;
    const char* listing;
  } cases[] = {
      {"procedure p(a: array of LongInt);", "a 10 value; $highA 11 const hidden high"},
      {"procedure p(a: LongInt; b, c: Byte);", "a 10 value; b 20 value; c 30 value"},
      {"procedure p(var s: openstring; const t);", "s 10 var; $highS 11 const hidden high; t 20 const"},
      {"procedure p(constref x: type);", "x 10 constref; $typinfoX 11 const hidden typinfo"},
  };
  for (const auto& c : cases) {
    compile_program(std::string("program t;\n") + c.declaration + " begin end;\nbegin end.\n");
    EXPECT_TRUE(message_numbers().empty()) << c.declaration << "\n" << shown_texts();
    tprocdef* p = program_routine("p");
    EXPECT_EQ(parameter_listing(p), c.listing) << c.declaration << "\n" << shown_texts();
    // Only the first declaration has a parameter of this name; for the other rows the lookup gives
    // null and the check is passed over.
    if (tparavarsym* high = parameter_named(p, "$highA")) {
      EXPECT_EQ(high->var_def, ptr_sint_type);
    }
  }
}

// The way self is passed depends on the kind of type. An instance of a class is already a
// reference and goes by value, while objects and records go as var so that a method can change the
// caller's variable. A constructor gets $vmt besides, with number 5, so it sorts behind $self at
// 3.
TEST_F(RoutineParameters, MethodsGetSelfAndConstructorsTheirClassTable) {
  compile_program(
      "program t;\n{$mode objkzr}{$modeswitch advancedrecords}\ntype\n"
      "  TFoo = class constructor Create; procedure m; class procedure c; end;\n"
      "  TObj = object procedure m; end;\n"
      "  TRec = record procedure m; end;\n"
      "constructor TFoo.Create; begin end;\n"
      "procedure TFoo.m; begin end;\n"
      "class procedure TFoo.c; begin end;\n"
      "procedure TObj.m; begin end;\n"
      "procedure TRec.m; begin end;\n"
      "begin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  tprocdef* create = method("TFoo", "Create");
  EXPECT_EQ(parameter_listing(create), "$self 3 value hidden self; $vmt 5 value hidden vmt");
  EXPECT_EQ(parameter_listing(method("TFoo", "m")), "$self 3 value hidden self");
  EXPECT_EQ(parameter_listing(method("TFoo", "c")), "$self 3 value hidden self");
  EXPECT_EQ(parameter_listing(method("TObj", "m")), "$self 3 var hidden self");
  EXPECT_EQ(parameter_listing(method("TRec", "m")), "$self 3 var hidden self");
  tdef* foo = program_type("TFoo");
  // The listing above compares text; from here on the parameters are dereferenced, so a failed
  // lookup has to end the test.
  ASSERT_NE(create, nullptr);
  tparavarsym* vmt = parameter_named(create, "$vmt");
  ASSERT_NE(vmt, nullptr);
  ASSERT_EQ(vmt->var_def->def_kind, classrefdef);
  // The class table parameter is typed as a reference to the very class that declares the
  // constructor.
  EXPECT_EQ(static_cast<tclassrefdef*>(vmt->var_def)->pointed_def, foo);
  EXPECT_EQ(parameter_named(create, "$self")->var_def, foo);
  // A class method's self is the class reference.
  tparavarsym* class_self = parameter_named(method("TFoo", "c"), "$self");
  ASSERT_NE(class_self, nullptr);
  EXPECT_EQ(class_self->var_def->def_kind, classrefdef);
}

// A procedure type of object can point to methods of different classes, so its self has no class
// to be typed with and is an untyped pointer. It keeps the number 3 that it has in methods and so
// stays ahead of the declared parameter at 10.
TEST_F(RoutineParameters, MethodPointerTypesCarrySelfAsAPlainPointer) {
  compile_program("program t;\ntype TP = procedure(a: LongInt) of object;\nbegin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  tdef* def = program_type("TP");
  ASSERT_NE(def, nullptr);
  ASSERT_EQ(def->def_kind, procvardef);
  auto* type = static_cast<tabstractprocdef*>(def);
  EXPECT_EQ(parameter_listing(type), "$self 3 value hidden self; a 10 value");
  ASSERT_NE(parameter_named(type, "$self"), nullptr);
  EXPECT_EQ(parameter_named(type, "$self")->var_def, void_pointer_type);
}

// The record of four Int64 fields takes 32 bytes and comes back through memory, which gives inner
// a hidden $result next to the parent frame. The mode switch alone moves the frame pointer: from
// number 2, ahead of the result, to 65534, behind whatever else the list holds.
TEST_F(RoutineParameters, NestedRoutinesGetTheParentFrameAndRecordsComeBackThroughAHiddenResult) {
  struct {
    const char* modeswitch;
    const char* listing;
  } cases[] = {
      {"", "$parentfp 2 value hidden parentfp; $result 4 var hidden funcret"},
      {"{$modeswitch nestedprocvars}", "$result 4 var hidden funcret; $parentfp 65534 value hidden parentfp"},
  };
  for (const auto& c : cases) {
    compile_program(std::string("program t;\n") + c.modeswitch +
                    "\ntype TR = record a, b, c, d: Int64; end;\n"
                    "procedure outer;\n  function inner: TR; begin end;\nbegin end;\nbegin end.\n");
    EXPECT_TRUE(message_numbers().empty()) << c.modeswitch << "\n" << shown_texts();
    tprocdef* outer = program_routine("outer");
    ASSERT_NE(outer, nullptr);
    // A nested routine is declared in the local table of the routine around it, so the search
    // starts there and not at the program.
    tprocdef* inner = routine_in(outer->local_table, "inner");
    EXPECT_EQ(parameter_listing(inner), c.listing) << c.modeswitch;
    ASSERT_NE(inner, nullptr);
    tparavarsym* result = parameter_named(inner, "$result");
    ASSERT_NE(result, nullptr);
    // No separate result local stands in for it: writing the result writes straight through the
    // hidden parameter.
    EXPECT_EQ(inner->result_symbol, result) << "the hidden parameter is the function result";
    ASSERT_NE(parameter_named(inner, "$parentfp"), nullptr);
    EXPECT_EQ(parameter_named(inner, "$parentfp")->var_def, parentfp_void_pointer_type);
    // The parent frame pointer must not be kept in a register variable.
    EXPECT_EQ(parameter_named(inner, "$parentfp")->var_regable, vr_none);
  }
}

// A LongInt result needs no hidden parameter, so it lives in a local called $result. The names
// that source code may use for it, F and RESULT, are absolute variables laid over that local, so
// an assignment through either name reaches the same storage.
TEST_F(RoutineParameters, TheResultLocalHasTheRoutinesNameAndResultAsAliases) {
  compile_program("program t;\n{$mode objkzr}\nfunction f: LongInt; begin end;\nbegin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  tprocdef* f = program_routine("f");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->result_symbol, nullptr);
  EXPECT_EQ(f->result_symbol->sym_kind, localvarsym);
  EXPECT_EQ(f->result_symbol->source_name(), shortstring("$result"));
  for (const char* alias : {"F", "RESULT"}) {
    // Symbols are looked up by their upper-case names, although the source spells the function f.
    tsym* sym = symbol_in(f->local_table, alias);
    ASSERT_NE(sym, nullptr) << alias;
    ASSERT_EQ(sym->sym_kind, absolutevarsym) << alias;
    auto* absolute = static_cast<tabsolutevarsym*>(sym);
    EXPECT_TRUE(absolute->var_options.contains(vo_is_funcret)) << alias;
    // The reference list is what ties the alias to its target; its first entry has to be the
    // result local itself and not a copy.
    ASSERT_NE(absolute->ref, nullptr);
    ASSERT_NE(absolute->ref->first, nullptr);
    EXPECT_EQ(absolute->ref->first->sym, f->result_symbol) << alias;
  }
  // Both aliases carry the function result mark, and RESULT has this one in addition.
  EXPECT_TRUE(static_cast<tabsolutevarsym*>(symbol_in(f->local_table, "RESULT"))->var_options.contains(vo_is_result));
  // Without the result switch the routine's name is the only alias.
  compile_program("program t;\n{$mode tp}\nfunction f: LongInt; begin end;\nbegin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  tprocdef* tp = program_routine("f");
  ASSERT_NE(tp, nullptr);
  EXPECT_NE(symbol_in(tp->local_table, "F"), nullptr);
  // This mode has no Result identifier, so a program may use the name for something of its own.
  EXPECT_EQ(symbol_in(tp->local_table, "RESULT"), nullptr);
}

// The messages are compared as a whole list, so a missing, extra or reordered one fails the row.
// The second row yields two messages, 3187 and then 3190; the third, with var and an external
// body, yields none. The two varargs rows differ in nothing but the convention.
TEST_F(RoutineParameters, CStyleConventionsCheckTheirArrays) {
  struct {
    const char* declaration;
    std::vector<std::int32_t> messages;
  } cases[] = {
      // An array is passed by reference (a hint); an open array has no upper
      // bound there (a warning); an array of const needs external.
      {"type TA = array[0..3] of LongInt;\nprocedure p(a: TA); cdecl; begin end;", {3187}},
      {"procedure p(a: array of LongInt); cdecl; begin end;", {3187, 3190}},
      {"procedure p(var a: array of LongInt); cdecl; external 'c';", {}},
      // Variable arguments need a C-style convention and an external body.
      {"procedure p(a: LongInt); safecall; varargs; external 'c';", {3178}},
      {"procedure p(a: LongInt); cdecl; varargs; external 'c';", {}},
  };
  for (const auto& c : cases) {
    compile_program(std::string("program t;\n{$mode objkzr}\n") + c.declaration + "\nbegin end.\n");
    EXPECT_EQ(message_numbers(), c.messages) << c.declaration << "\n" << shown_texts();
    // With cdecl even an open array gets no hidden upper bound, since a C caller would not pass
    // one. In rows without an open array the lookup is null anyway.
    EXPECT_EQ(parameter_named(program_routine("p"), "$highA"), nullptr) << c.declaration;
  }
}

// With inlining switched off the directive is answered by one message, whose number depends on the
// mode: 3016 in tp mode and 3124 in the default one.
TEST_F(RoutineParameters, InlineNeedsTheInlineSwitch) {
  struct {
    const char* source;
    std::int32_t message;
  } cases[] = {
      {"{$mode tp}{$inline off}\nprocedure p; inline; begin end;", 3016},
      {"{$inline off}\nprocedure p; inline; begin end;", 3124},
  };
  for (const auto& c : cases) {
    compile_program(std::string("program t;\n") + c.source + "\nbegin end.\n");
    EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{c.message}) << c.source << "\n" << shown_texts();
    ASSERT_NE(program_routine("p"), nullptr);
    // The routine is still declared after the message, as an ordinary one without the inline
    // option.
    EXPECT_FALSE(program_routine("p")->routine_options.contains(po_inline)) << c.source;
  }
}

// Calls the routine creation twice with the same name prefix, once with an owning class and once
// without, to show that the prefix is only the start of a name that is made unique.
TEST_F(RoutineParameters, CompilerMadeRoutinesAreNamedUniquelyAndCompletedAtOnce) {
  compile_program("program t;\n{$mode objkzr}\ntype TFoo = class end;\nbegin end.\n");
  auto* foo = static_cast<tabstractrecorddef*>(program_type("TFoo"));
  ASSERT_NE(foo, nullptr);
  // Compiling has ended, so a new stack is set up with just the program's implementation table on
  // it. The new routines are entered into the table on top, which the owner check below relies on.
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(main_source_module->implementation_symtable);
  tprocdef* first = create_internal_routine(shortstring("$made_"), foo, potype_procedure, void_type);
  tprocdef* second = create_internal_routine(shortstring("$made_"), nullptr, potype_function, longint_type);
  symtable_stack->pop_table(main_source_module->implementation_symtable);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->routine_symbol->source_name(), second->routine_symbol->source_name());
  EXPECT_EQ(first->routine_symbol->owner, main_source_module->implementation_symtable);
  EXPECT_EQ(first->calling_convention, pocall_stdcall);
  // Nothing is left open for a later body to complete, so the routine can be used right after the
  // call.
  EXPECT_FALSE(first->is_forward_declared());
  // One level deeper than the routines of the program, with the hidden
  // parameters of that level in place (a method's self only at the normal
  // level).
  EXPECT_EQ(first->parameter_table->level, 3);
  // The owner is a class, yet there is no $self in the list: at this deeper level the routine gets
  // the parent's frame pointer instead.
  EXPECT_EQ(parameter_listing(first), "$parentfp 2 value hidden parentfp");
  EXPECT_EQ(first->owner_struct, foo);
  ASSERT_NE(first->alias_names->first_item(), nullptr);
  // The routine's own assembler name is also its first alias.
  EXPECT_EQ(first->alias_names->first_item()->text(), first->assembler_name().str());
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
}

// An entry stub whose result comes back through a hidden parameter gets
// it from the parser's insertion.
class thiddenbooleanparamanager : public tcpuparamanager {
 public:
  // Adds boolean results to those returned through a hidden parameter and leaves the other types
  // to the processor's own rule. This makes a boolean entry stub need a $result whatever processor
  // the test is built for.
  bool returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine) override {
    return is_boolean_type(def) || tcpuparamanager::returns_result_in_hidden_parameter(def, routine);
  }
};

TEST_F(RoutineParameters, LibraryEntryStubsTakeTheirHiddenResultFromTheParser) {
  compile_program("program t;\nbegin end.\n");
  // The parameter manager, the target and the insertion hook are globals. Each is saved before it
  // is changed and put back at the end; the checks in between are of the EXPECT kind, which go on
  // after a mismatch, so the restoring lines are still reached.
  tparamanager* manager = paramanager;
  auto* hidden_boolean = create<thiddenbooleanparamanager>();
  paramanager = hidden_boolean;
  const tsysteminfo saved_target = target_system;
  target_system.system = system_i386_Win32;
  const tresultparameterinsertion saved_hook = insert_result_parameter_hook;
  // Called after the hook was saved, so that what the initialisation sets up is in force while the
  // stub is made and is undone afterwards.
  pparautl_initialisation();
  tprocsym* sym = tprocsymclass->construct(shortstring("$dllmain"));
  main_source_module->implementation_symtable->insert_symbol(sym, true);
  // The stub is registered in the table on top, which then owns it.
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(main_source_module->implementation_symtable);
  tprocdef* stub = nodeutils_class->create_entry_stub_routine("_DLLMain", potype_pkgstub, sym);
  symtable_stack->pop_table(main_source_module->implementation_symtable);
  // The stub's own parameters are numbered 1 to 3 and not by tens, so the hidden result at 4 comes
  // last here, while in a parsed routine it would stand before the first declared one at 10.
  EXPECT_EQ(parameter_listing(stub),
            "HINSTANCE 1 const; DLLREASON 2 const; DLLPARAM 3 const; $result 4 var hidden funcret");
  EXPECT_EQ(stub->result_symbol, parameter_named(stub, "$result"));
  insert_result_parameter_hook = saved_hook;
  target_system = saved_target;
  // The global pointer is restored first, so it does not refer to the manager once that is freed.
  paramanager = manager;
  free_object(hidden_boolean);
}

}  // namespace
}  // namespace qxc
