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
#include "modulecompile_fixture.h"
#include "nodes/ngenutil.h"
#include "parser/parsestart.h"
#include "parser/pdecsub.h"
#include "parser/pparautl.h"
#include "symbols/builtinsyms.h"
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

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Programs compiled with the deliverable's parameter manager; the tables
// stay for inspection until the fixture ends.
class RoutineParameters : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    saved_manager_ = paramanager;
    paramanager = nullptr;
    cpupara_initialisation();
    saved_c_like_ = c_like_conventions;
    c_like_conventions = tproccalloptions{pocall_cdecl, pocall_cppdecl, pocall_mwpascal, pocall_sysv_abi_cdecl,
                                          pocall_ms_abi_cdecl};
    reset_routine_directive_table();
  }

  void TearDown() override {
    reset_routine_directive_table();
    c_like_conventions = saved_c_like_;
    ModuleFixture::TearDown();
    free_object(paramanager);
    paramanager = saved_manager_;
  }

  void compile_program(const std::string& source) {
    shown_messages.clear();
    compiler_status.error_count = 0;
    try {
      compile_module_from_file(write_file("main.pp", source));
    } catch (const ECompilerAbort&) {
      // Code generation is not there yet: every program ends in a fatal.
    }
  }

  // The messages but the progress lines and the final fatal ones.
  static std::vector<std::int32_t> message_numbers() {
    static constexpr std::int32_t progress[] = {2032, 3049, 3101, 3104, 3106, 8001, 10026};
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages)
      if (std::find(std::begin(progress), std::end(progress), m.number) == std::end(progress))
        numbers.push_back(m.number);
    return numbers;
  }

  static std::string shown_texts() {
    std::string out;
    for (const auto& m : shown_messages) out += std::to_string(m.number) + " " + m.text + "\n";
    return out;
  }

  static tsym* symbol_in(TSymtable* table, const char* name) {
    if (table == nullptr) return nullptr;
    return static_cast<tsym*>(table->find_plain(symbol_lookup_name(shortstring(name))));
  }

  static tprocdef* routine_in(TSymtable* table, const char* name) {
    tsym* sym = symbol_in(table, name);
    if (sym == nullptr || sym->sym_kind != procsym) return nullptr;
    auto* procs = static_cast<tprocsym*>(sym);
    return procs->overloads->item_count() > 0 ? static_cast<tprocdef*>(procs->overloads->item_at(0)) : nullptr;
  }

  static tprocdef* program_routine(const char* name) { return routine_in(main_source_module->localsymtable, name); }

  static tdef* program_type(const char* name) {
    tsym* sym = symbol_in(main_source_module->localsymtable, name);
    return sym != nullptr && sym->sym_kind == typesym ? static_cast<ttypesym*>(sym)->type_def : nullptr;
  }

  static tprocdef* method(const char* type_name, const char* name) {
    tdef* def = program_type(type_name);
    if (def == nullptr || (def->def_kind != objectdef && def->def_kind != recorddef)) return nullptr;
    return routine_in(static_cast<tabstractrecorddef*>(def)->member_table, name);
  }

  // "NAME number kind marks" per parameter in list order, "; " between.
  static std::string parameter_listing(tabstractprocdef* def) {
    if (def == nullptr) return "(no routine)";
    static const char* const kinds[] = {"value", "const", "var", "out", "constref"};
    static const std::pair<tvaroption, const char*> marks[] = {
        {vo_is_hidden_para, "hidden"}, {vo_is_high_para, "high"},  {vo_is_self, "self"},
        {vo_is_vmt, "vmt"},           {vo_is_parentfp, "parentfp"}, {vo_is_funcret, "funcret"},
        {vo_is_typinfo_para, "typinfo"}};
    std::string out;
    if (def->parameters == nullptr) return out;
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
      tparavarsym* para = def->parameter_at(i);
      if (!out.empty()) out += "; ";
      out += para->source_name().str() + " " + std::to_string(para->para_number) + " " +
             kinds[static_cast<int>(para->var_spez)];
      for (const auto& [option, text] : marks)
        if (para->var_options.contains(option)) out += std::string(" ") + text;
    }
    return out;
  }

  static tparavarsym* parameter_named(tabstractprocdef* def, const char* name) {
    for (std::int32_t i = 0; def != nullptr && def->parameters != nullptr && i < def->parameters->item_count(); ++i)
      if (def->parameter_at(i)->source_name() == shortstring(name)) return def->parameter_at(i);
    return nullptr;
  }

 private:
  tparamanager* saved_manager_ = nullptr;
  tproccalloptions saved_c_like_;
};

TEST_F(RoutineParameters, DeclaredParametersAreNumberedByTensAndOpenArraysGetTheirUpperBound) {
  struct {
    const char* declaration;
    const char* listing;
  } cases[] = {
      {"procedure p(a: array of integer);", "A 10 value; $highA 11 const hidden high"},
      {"procedure p(a: integer; b, c: char);", "A 10 value; B 20 value; C 30 value"},
      {"procedure p(var s: openstring; const t);", "S 10 var; $highS 11 const hidden high; T 20 const"},
      {"procedure p(constref x: type);", "X 10 constref; $typinfoX 11 const hidden typinfo"},
  };
  for (const auto& c : cases) {
    compile_program(std::string("program t;\n") + c.declaration + " begin end;\nbegin end.\n");
    EXPECT_TRUE(message_numbers().empty()) << c.declaration << "\n" << shown_texts();
    tprocdef* p = program_routine("p");
    EXPECT_EQ(parameter_listing(p), c.listing) << c.declaration;
    if (tparavarsym* high = parameter_named(p, "$highA")) EXPECT_EQ(high->var_def, ptr_sint_type);
  }
}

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
  ASSERT_NE(create, nullptr);
  tparavarsym* vmt = parameter_named(create, "$vmt");
  ASSERT_NE(vmt, nullptr);
  ASSERT_EQ(vmt->var_def->def_kind, classrefdef);
  EXPECT_EQ(static_cast<tclassrefdef*>(vmt->var_def)->pointed_def, foo);
  EXPECT_EQ(parameter_named(create, "$self")->var_def, foo);
  // A class method's self is the class reference.
  tparavarsym* class_self = parameter_named(method("TFoo", "c"), "$self");
  ASSERT_NE(class_self, nullptr);
  EXPECT_EQ(class_self->var_def->def_kind, classrefdef);
}

TEST_F(RoutineParameters, MethodPointerTypesCarrySelfAsAPlainPointer) {
  compile_program("program t;\ntype TP = procedure(a: integer) of object;\nbegin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  auto* type = static_cast<tabstractprocdef*>(program_type("TP"));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(parameter_listing(type), "$self 3 value hidden self; A 10 value");
  EXPECT_EQ(parameter_named(type, "$self")->var_def, void_pointer_type);
}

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
    tprocdef* inner = routine_in(outer->local_table, "inner");
    EXPECT_EQ(parameter_listing(inner), c.listing) << c.modeswitch;
    ASSERT_NE(inner, nullptr);
    tparavarsym* result = parameter_named(inner, "$result");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(inner->result_symbol, result) << "the hidden parameter is the function result";
    EXPECT_EQ(parameter_named(inner, "$parentfp")->var_def, parentfp_void_pointer_type);
    EXPECT_EQ(parameter_named(inner, "$parentfp")->var_regable, vr_none);
  }
}

TEST_F(RoutineParameters, TheResultLocalHasTheRoutinesNameAndResultAsAliases) {
  compile_program("program t;\n{$mode objkzr}\nfunction f: integer; begin end;\nbegin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  tprocdef* f = program_routine("f");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->result_symbol, nullptr);
  EXPECT_EQ(f->result_symbol->sym_kind, localvarsym);
  EXPECT_EQ(f->result_symbol->source_name(), shortstring("$result"));
  for (const char* alias : {"F", "RESULT"}) {
    tsym* sym = symbol_in(f->local_table, alias);
    ASSERT_NE(sym, nullptr) << alias;
    ASSERT_EQ(sym->sym_kind, absolutevarsym) << alias;
    auto* absolute = static_cast<tabsolutevarsym*>(sym);
    EXPECT_TRUE(absolute->var_options.contains(vo_is_funcret)) << alias;
    ASSERT_NE(absolute->ref, nullptr);
    ASSERT_NE(absolute->ref->first, nullptr);
    EXPECT_EQ(absolute->ref->first->sym, f->result_symbol) << alias;
  }
  EXPECT_TRUE(static_cast<tabsolutevarsym*>(symbol_in(f->local_table, "RESULT"))->var_options.contains(vo_is_result));
  // Without the result switch the routine's name is the only alias.
  compile_program("program t;\n{$mode tp7}\nfunction f: integer; begin end;\nbegin end.\n");
  tprocdef* tp = program_routine("f");
  ASSERT_NE(tp, nullptr);
  EXPECT_NE(symbol_in(tp->local_table, "F"), nullptr);
  EXPECT_EQ(symbol_in(tp->local_table, "RESULT"), nullptr);
}

TEST_F(RoutineParameters, CStyleConventionsCheckTheirArrays) {
  struct {
    const char* declaration;
    std::vector<std::int32_t> messages;
  } cases[] = {
      // An array is passed by reference (a hint); an open array has no upper
      // bound there (a warning); an array of const needs external.
      {"type TA = array[0..3] of integer;\nprocedure p(a: TA); cdecl; begin end;", {3187}},
      {"procedure p(a: array of integer); cdecl; begin end;", {3187, 3190}},
      {"procedure p(const a: array of const); cdecl; begin end;", {3178}},
      {"procedure p(const a: array of const); cdecl; external 'c';", {}},
      {"procedure p(var a: array of integer); cdecl; external 'c';", {}},
  };
  for (const auto& c : cases) {
    compile_program(std::string("program t;\n{$mode objkzr}\n") + c.declaration + "\nbegin end.\n");
    EXPECT_EQ(message_numbers(), c.messages) << c.declaration << "\n" << shown_texts();
    EXPECT_EQ(parameter_named(program_routine("p"), "$highA"), nullptr) << c.declaration;
  }
}

TEST_F(RoutineParameters, InlineNeedsTheInlineSwitch) {
  struct {
    const char* source;
    std::int32_t message;
  } cases[] = {
      {"{$inline off}\nprocedure p; inline; begin end;", 3016},
      {"{$inline off}{$modeswitch defaultinline}\nprocedure p; inline; begin end;", 3124},
  };
  for (const auto& c : cases) {
    compile_program(std::string("program t;\n") + c.source + "\nbegin end.\n");
    EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{c.message}) << c.source << "\n" << shown_texts();
    ASSERT_NE(program_routine("p"), nullptr);
    EXPECT_FALSE(program_routine("p")->routine_options.contains(po_inline)) << c.source;
  }
}

// An entry stub whose result comes back through a hidden parameter gets
// it from the parser's insertion.
class thiddenbooleanparamanager : public tcpuparamanager {
 public:
  bool returns_result_in_hidden_parameter(tdef* def, tabstractprocdef* routine) override {
    return is_boolean_type(def) || tcpuparamanager::returns_result_in_hidden_parameter(def, routine);
  }
};

TEST_F(RoutineParameters, LibraryEntryStubsTakeTheirHiddenResultFromTheParser) {
  compile_program("program t;\nbegin end.\n");
  tparamanager* manager = paramanager;
  auto* hidden_boolean = create<thiddenbooleanparamanager>();
  paramanager = hidden_boolean;
  const tsysteminfo saved_target = target_system;
  target_system.system = system_i386_Win32;
  const tresultparameterinsertion saved_hook = insert_result_parameter_hook;
  pparautl_initialisation();
  tprocsym* sym = tprocsymclass->construct(shortstring("$dllmain"));
  main_source_module->localsymtable->insert_symbol(sym, true);
  tprocdef* stub = nodeutils_class->create_entry_stub_routine("_DLLMain", potype_pkgstub, sym);
  EXPECT_EQ(parameter_listing(stub),
            "HINSTANCE 1 const; DLLREASON 2 const; DLLPARAM 3 const; $result 4 var hidden funcret");
  EXPECT_EQ(stub->result_symbol, parameter_named(stub, "$result"));
  insert_result_parameter_hook = saved_hook;
  target_system = saved_target;
  paramanager = manager;
  free_object(hidden_boolean);
}

}  // namespace
}  // namespace qxc
