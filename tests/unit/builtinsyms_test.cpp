// Tests of the built-in system types: making them in a system unit being
// compiled, finding them again in a loaded one, and the class tables.
#include "symbols/builtinsyms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symtable_fixture.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aasmcpu.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/symcpu.h"
#else
#include "cpu/powerpc64/aasmcpu.h"
#endif

namespace qxc {
namespace {

using testing_symtable::SymtableFixture;
using testing_symtable::internal_errors;
using testing_symtable::ttestmodule;

class BuiltinTypes : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_target = target_system;
    saved_fpu = initial_settings.fpu_type;
    saved_features = features;
    // A target without the Windows and Android exceptions.
    target_system.system = system_i386_linux;
    initial_settings.fpu_type = default_settings.fpu_type;
    features.include(f_variants);
    reset_builtinsyms_state();
    symtable_stack = create<TSymtablestack>();
  }

  void TearDown() override {
    free_and_nil(symtable_stack);
    reset_builtinsyms_state();
    target_system = saved_target;
    initial_settings.fpu_type = saved_fpu;
    features = saved_features;
    SymtableFixture::TearDown();
  }

  // A fresh system unit being compiled, with its types made.
  ttestmodule* compile_system_unit() {
    ttestmodule* system = new_module("SYSTEM", 1);
    system_unit_symtable = system->interface_symtable;
    create_builtin_types();
    return system;
  }

  // The definition the system unit's table names by that lookup name; nil
  // when there is no such type symbol.
  static tdef* named_type(const char* lookup_name) {
    TSymEntry* sym = system_unit_symtable->find_plain(lookup_name);
    if (sym == nullptr || sym->sym_kind != typesym) return nullptr;
    return static_cast<ttypesym*>(sym)->type_def;
  }

  tsysteminfo saved_target{};
  tfputype saved_fpu{};
  tfeatures saved_features;
};

// The variables that loading fills, with the hidden name each comes from.
struct thiddentype {
  const char* lookup_name;
  tdef* (*variable)();
};

#define HIDDEN(name, var) {name, [] { return static_cast<tdef*>(var); }}
const thiddentype hidden_types[] = {
    HIDDEN("byte", byte_type),
    HIDDEN("shortint", shortint_type),
    HIDDEN("word", word_type),
    HIDDEN("smallint", smallint_type),
    HIDDEN("ulong", ulong_type),
    HIDDEN("longint", longint_type),
    HIDDEN("qword", qword_type),
    HIDDEN("int64", int64_type),
    HIDDEN("uint128", uint128_type),
    HIDDEN("int128", int128_type),
    HIDDEN("formal", formal_type),
    HIDDEN("typedformal", typedformal_type),
    HIDDEN("void", void_type),
    HIDDEN("void_pointer", void_pointer_type),
    HIDDEN("char", char_type),
    HIDDEN("widechar", widechar_type),
    HIDDEN("shortstring", shortstring_type),
    HIDDEN("longstring", longstring_type),
    HIDDEN("ansistring", default_ansistring_type),
    HIDDEN("widestring", widestring_type),
    HIDDEN("unicodestring", unicodestring_type),
    HIDDEN("openshortstring", openshortstring_type),
    HIDDEN("openchararray", openchararray_type),
    HIDDEN("s32real", s32real_type),
    HIDDEN("s64real", s64real_type),
    HIDDEN("s80real", s80real_type),
    HIDDEN("sc80real", sc80real_type),
    HIDDEN("s64currency", s64currency_type),
    HIDDEN("boolean", boolean_type),
    HIDDEN("boolean8", boolean8_type),
    HIDDEN("boolean16", boolean16_type),
    HIDDEN("boolean32", boolean32_type),
    HIDDEN("boolean64", boolean64_type),
    HIDDEN("bytebool", bytebool_type),
    HIDDEN("wordbool", wordbool_type),
    HIDDEN("longbool", longbool_type),
    HIDDEN("qwordbool", qwordbool_type),
    HIDDEN("char_pointer", char_pointer_type),
    HIDDEN("widechar_pointer", widechar_pointer_type),
    HIDDEN("parentfp_void_pointer", parentfp_void_pointer_type),
    HIDDEN("file", file_type),
    HIDDEN("variant", variant_type),
    HIDDEN("olevariant", olevariant_type),
    HIDDEN("undefined", undefined_type),
    HIDDEN("pvmt", pvmt_type),
    HIDDEN("vtblarray", vtblarray_type),
    HIDDEN("__vtbl_ptr_type", vtbl_ptr_type),
    HIDDEN("methodpointer", methodpointer_type),
    HIDDEN("nestedprocpointer", nestedprocpointer_type),
};
#undef HIDDEN

TEST_F(BuiltinTypes, CreatedTypesAreNamedAndFoundAgainByLoading) {
  compile_system_unit();
  EXPECT_TRUE(message_numbers().empty()) << "no name is entered twice";
  std::vector<tdef*> created;
  for (const thiddentype& t : hidden_types) {
    tdef* def = t.variable();
    ASSERT_NE(def, nullptr) << t.lookup_name;
    EXPECT_EQ(named_type(t.lookup_name), def) << t.lookup_name;
    EXPECT_EQ(def->owner, system_unit_symtable) << t.lookup_name;
    created.push_back(def);
  }
  // Hidden names keep their case and cannot be reached from the source.
  EXPECT_EQ(system_unit_symtable->find_plain("BYTE")->sym_kind, typesym);
  EXPECT_EQ(system_unit_symtable->find_plain("$byte"), nullptr);

  // A compilation that loads the unit finds the same definitions by name.
  add_builtin_type("HRESULT", longint_type);
  add_builtin_type("TTYPEKIND", byte_type);
  reset_builtinsyms_state();
  load_builtin_types();
  for (std::size_t i = 0; i < created.size(); ++i)
    EXPECT_EQ(hidden_types[i].variable(), created[i]) << hidden_types[i].lookup_name;
  EXPECT_EQ(hresult_type, named_type("HRESULT"));
  EXPECT_EQ(ptr_sint_type, build_pointer_size == 8 ? int64_type : longint_type);
  EXPECT_TRUE(message_numbers().empty());
}

TEST_F(BuiltinTypes, OnlyTheI386BuildHasNearPointersAndComp) {
  compile_system_unit();
  const bool i386 = build_cpu == tbuild_cpu::i386;
  const char* const names[][2] = {{"NEARPOINTER", "void_nearpointer"}, {"NEARCSPOINTER", "void_nearcspointer"},
                                  {"NEARGSPOINTER", "void_neargspointer"}};
  for (const auto& n : names) {
    EXPECT_EQ(named_type(n[0]) != nullptr, i386) << n[0];
    EXPECT_EQ(named_type(n[0]), named_type(n[1])) << n[1];
  }
  EXPECT_EQ(named_type("COMP") != nullptr, i386);
  if (!i386) return;
  EXPECT_NE(void_near_pointer_types[0], void_pointer_type);
  EXPECT_EQ(void_near_pointer_types[6]->pointed_def, void_type);
  tpointerdef* made = void_near_pointer_types[1];
  add_builtin_type("HRESULT", longint_type);
  add_builtin_type("TTYPEKIND", byte_type);
  reset_builtinsyms_state();
  load_builtin_types();
  EXPECT_EQ(void_near_pointer_types[1], made);
}

#if defined(QXC_CPU_I386)
TEST_F(BuiltinTypes, TheI386NearPointersHaveTheirSegmentKinds) {
  x86::install_cpu_symbol_classes();
  compile_system_unit();
  for (int i = 0; i < near_pointer_kind_count; ++i) {
    ASSERT_TRUE(void_near_pointer_types[i]->is_a(tx86pointerdef::static_class())) << i;
    EXPECT_EQ(static_cast<tx86pointerdef*>(void_near_pointer_types[i])->x86_pointer_kind, x86pt_near + i);
  }
  reset_symsym_state();
  register_variable_entry_loaders();
  register_definition_entry_loaders();
}
#endif

TEST_F(BuiltinTypes, AWrittenAndReloadedSystemUnitGivesEveryType) {
  ttestmodule* system = compile_system_unit();
  create_intrinsic_symbols();
  add_builtin_type("HRESULT", longint_type);
  add_builtin_type("TTYPEKIND", byte_type);
  const tstringtype wide_kind = widestring_type->string_kind;
  auto* table = static_cast<tglobalsymtable*>(system_unit_symtable);
  table->register_all();
  table->build_reference_records();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });

  // The same module reads its unit back: its reference data holds the
  // records, and its lists take the loaded items at their indexes.
  for (TKZObjectList* list : {system->definitions, system->symbols})
    for (std::int32_t i = 0; i < list->item_count(); ++i) list->set_item_at(i, nullptr);
  TSymtable::release(system->interface_symtable);
  reset_builtinsyms_state();
  auto* loaded = create<tglobalsymtable>("System", 1);
  system->interface_symtable = loaded;
  system_unit_symtable = loaded;
  loaded->load_from_unit_file(*f);
  load_builtin_types();
  EXPECT_TRUE(message_numbers().empty());
  EXPECT_TRUE(internal_errors.empty());

  for (const thiddentype& t : hidden_types) {
    tdef* def = t.variable();
    ASSERT_NE(def, nullptr) << t.lookup_name;
    EXPECT_EQ(def->owner, loaded) << t.lookup_name;
  }
  EXPECT_EQ(qword_type->high.uvalue, ~std::uint64_t{0});
  EXPECT_FALSE(qword_type->high.is_signed);
  EXPECT_EQ(widestring_type->string_kind, wide_kind);
  EXPECT_EQ(pvmt_type->pointed_def, vtbl_ptr_type);
  EXPECT_EQ(vtblarray_type->element_def, pvmt_type);
  EXPECT_EQ(static_cast<ttypesym*>(loaded->find_plain("HRESULT"))->type_def, hresult_type);
  EXPECT_EQ(ptr_sint_type, build_pointer_size == 8 ? int64_type : longint_type);
  tsyssym* size_of = tsyssym::find_by_number(22);
  ASSERT_NE(size_of, nullptr);
  EXPECT_EQ(size_of->owner, loaded);
  EXPECT_EQ(size_of->source_name(), "SizeOf");
}

TEST_F(BuiltinTypes, InternalRecordsHaveTheirHiddenFieldsInOrder) {
  compile_system_unit();
  struct {
    trecorddef* record;
    std::vector<const char*> fields;
  } const cases[] = {
      {vtbl_ptr_type, {"$length", "$mlength", "$parent", "$vm1_or_classname", "$__pfn"}},
      {methodpointer_type, {"$proc", "$self"}},
      {nestedprocpointer_type, {"$proc", "$parentfp"}},
  };
  for (const auto& c : cases) {
    TKZHashObjectList* members = c.record->member_table->symbols;
    ASSERT_EQ(members->item_count(), static_cast<std::int32_t>(c.fields.size()));
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      auto* field = static_cast<tfieldvarsym*>(members->item_at(static_cast<std::int32_t>(i)));
      EXPECT_EQ(field->source_name(), c.fields[i]);
      EXPECT_EQ(field->visibility, vis_hidden) << c.fields[i];
      EXPECT_GE(field->field_offset, 0) << c.fields[i] << " is placed";
    }
  }
  auto field_type = [](trecorddef* record, const char* lookup_name) {
    return static_cast<tfieldvarsym*>(record->member_table->find_plain(lookup_name))->var_def;
  };
  EXPECT_EQ(field_type(vtbl_ptr_type, "length"), size_sint_type);
  EXPECT_EQ(field_type(vtbl_ptr_type, "parent"), pvmt_type);
  auto* methods = static_cast<tarraydef*>(field_type(vtbl_ptr_type, "__pfn"));
  EXPECT_EQ(methods->element_def, void_pointer_type);
  EXPECT_EQ(methods->high_range, 0);
  EXPECT_EQ(field_type(methodpointer_type, "proc"), code_pointer_type);
  EXPECT_EQ(field_type(nestedprocpointer_type, "parentfp"), parentfp_void_pointer_type);
  // Byte-packed: two pointers without padding.
  EXPECT_EQ(methodpointer_type->byte_size(), 2 * build_pointer_size);
  EXPECT_EQ(vtblarray_type->high_range, 1);
  EXPECT_EQ(static_cast<ttypesym*>(system_unit_symtable->find_plain("pvmt"))->type_def, pvmt_type);
}

TEST_F(BuiltinTypes, TheJvmTargetsHaveNoVirtualMethodTableRecord) {
  target_system.system = system_jvm_java32;
  compile_system_unit();
  EXPECT_EQ(vtbl_ptr_type, nullptr);
  for (const char* name : {"pvmt", "vtblarray", "__vtbl_ptr_type"})
    EXPECT_EQ(system_unit_symtable->find_plain(name), nullptr) << name;
  EXPECT_NE(methodpointer_type, nullptr);
}

TEST_F(BuiltinTypes, IntrinsicRoutinesAndBooleanConstants) {
  compile_system_unit();
  create_intrinsic_symbols();
  EXPECT_TRUE(internal_errors.empty()) << "every number is entered once";
  struct {
    const char* lookup_name;
    std::int32_t number;
  } const cases[] = {{"CONCAT", 18}, {"WRITELN", 15}, {"ORD", 5}, {"SIZEOF", 22}, {"ALIGNED", 80},
                     {"DELETE", 83}, {"GETTYPEKIND", 96}, {"ISMANAGEDTYPE", 99}};
  for (const auto& c : cases) {
    tsyssym* sym = tsyssym::find_by_number(c.number);
    ASSERT_NE(sym, nullptr) << c.lookup_name;
    EXPECT_EQ(system_unit_symtable->find_plain(c.lookup_name), sym) << c.lookup_name;
  }
  for (auto [name, value] : {std::pair{"FALSE", 0}, std::pair{"TRUE", 1}}) {
    auto* constant = static_cast<tconstsym*>(system_unit_symtable->find_plain(name));
    ASSERT_NE(constant, nullptr) << name;
    EXPECT_EQ(constant->const_kind, constord);
    EXPECT_EQ(constant->const_def, boolean_type);
    EXPECT_TRUE(constant->value.ordinal.is_signed);
    EXPECT_EQ(constant->value.ordinal.svalue, value);
  }
}

TEST_F(BuiltinTypes, VisibleNamesNameTheHiddenTypes) {
  compile_system_unit();
  struct {
    const char* lookup_name;
    tdef* expected;
  } const cases[] = {
      {"POINTER", void_pointer_type},   {"BYTE", byte_type},           {"LONGWORD", ulong_type},
      {"QWORD", qword_type},            {"BOOLEAN", boolean_type},     {"QWORDBOOL", qwordbool_type},
      {"CHAR", char_type},              {"SHORTSTRING", shortstring_type}, {"ANSISTRING", default_ansistring_type},
      {"OPENSTRING", openshortstring_type}, {"CURRENCY", s64currency_type}, {"SINGLE", s32real_type},
      {"DOUBLE", s64real_type},         {"EXTENDED", best_real_type},  {"VARIANT", variant_type},
  };
  for (const auto& c : cases) EXPECT_EQ(named_type(c.lookup_name), c.expected) << c.lookup_name;
  // The visible name comes first, so it is the name of the type.
  EXPECT_EQ(byte_type->type_sym, system_unit_symtable->find_plain("BYTE"));
  EXPECT_EQ(best_real_type, build_cpu == tbuild_cpu::i386 ? s80real_type : s64real_type);
  EXPECT_EQ(named_type("CEXTENDED"), build_cpu == tbuild_cpu::i386 ? sc80real_type : s64real_type);

  auto* text = static_cast<tfiledef*>(named_type("TEXT"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->file_kind, ft_text);
  auto* typed = static_cast<tfiledef*>(named_type("TYPEDFILE"));
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->file_kind, ft_typed);
  EXPECT_EQ(typed->element_def, void_type);
  EXPECT_EQ(openchararray_type->element_def, char_type);
  EXPECT_EQ(openchararray_type->high_range, -1);
  EXPECT_NE(parentfp_void_pointer_type, void_pointer_type);
  EXPECT_EQ(parentfp_void_pointer_type->pointed_def, void_type);
}

TEST_F(BuiltinTypes, QWordBoundsAreUnsigned) {
  compile_system_unit();
  EXPECT_FALSE(qword_type->low.is_signed);
  EXPECT_EQ(qword_type->low.uvalue, 0u);
  EXPECT_FALSE(qword_type->high.is_signed);
  EXPECT_EQ(qword_type->high.uvalue, ~std::uint64_t{0});
  EXPECT_TRUE(int64_type->low.is_signed);
  EXPECT_EQ(int64_type->low.svalue, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(bytebool_type->high.svalue, std::numeric_limits<std::int64_t>::max());
}

TEST_F(BuiltinTypes, WideStringIsAWideStringOnlyOnWindows) {
  struct {
    tsystem target;
    tstringtype expected;
  } const cases[] = {{system_i386_Win32, st_widestring},
                     {system_x86_64_win64, st_widestring},
                     {system_i386_linux, st_unicodestring},
                     {system_aarch64_linux, st_unicodestring}};
  for (const auto& c : cases) {
    target_system.system = c.target;
    compile_system_unit();
    EXPECT_EQ(widestring_type->string_kind, c.expected) << c.target;
    EXPECT_NE(widestring_type, unicodestring_type) << c.target;
    EXPECT_EQ(unicodestring_type->string_kind, st_unicodestring) << c.target;
    free_and_nil(symtable_stack);
    symtable_stack = create<TSymtablestack>();
  }
}

TEST_F(BuiltinTypes, WithoutFloatingPointUnitThereAreNoFloatTypes) {
  initial_settings.fpu_type = fpu_none;
  features.exclude(f_variants);
  compile_system_unit();
  for (const char* name : {"SINGLE", "DOUBLE", "EXTENDED", "CEXTENDED", "COMP", "s32real", "s64real", "s80real",
                           "sc80real", "VARIANT", "OLEVARIANT", "variant", "olevariant"})
    EXPECT_EQ(system_unit_symtable->find_plain(name), nullptr) << name;
  EXPECT_EQ(s32real_type, nullptr);
  EXPECT_EQ(s64real_type, nullptr);
  EXPECT_EQ(s80real_type, nullptr);
  EXPECT_EQ(sc80real_type, nullptr);
  EXPECT_EQ(variant_type, nullptr);
  EXPECT_NE(named_type("CURRENCY"), nullptr);
}

TEST_F(BuiltinTypes, CExtendedIsADoubleOnAndroid) {
  target_system.system = build_cpu == tbuild_cpu::i386 ? system_i386_android : system_aarch64_android;
  compile_system_unit();
  EXPECT_EQ(named_type("CEXTENDED"), s64real_type);
}

TEST_F(BuiltinTypes, IntegerAliasesFollowTheWordSize) {
  compile_system_unit();
  tdef* uint_type = build_is_64bit ? qword_type : ulong_type;
  tdef* sint_type = build_is_64bit ? int64_type : longint_type;
  for (torddef* alias : {native_uint_type, size_uint_type, arith_uint_type, reg_uint_type, code_ptr_uint_type})
    EXPECT_EQ(alias, uint_type);
  for (torddef* alias : {native_sint_type, size_sint_type, arith_sint_type, reg_sint_type, code_ptr_sint_type})
    EXPECT_EQ(alias, sint_type);
  EXPECT_EQ(ptr_uint_type, uint_type);
  EXPECT_EQ(code_pointer_type, void_pointer_type);
  EXPECT_EQ(stack_pointer_type, void_pointer_type);
}

TEST_F(BuiltinTypes, LoadingStopsAtAMissingOrMistypedSystemType) {
  // A system unit that lacks HRESULT, and one whose "byte" is no ordinal.
  struct {
    const char* replaced;
    const char* reported;
  } const cases[] = {{nullptr, "HRESULT"}, {"byte", "byte"}};
  for (const auto& c : cases) {
    compile_system_unit();
    if (c.replaced != nullptr) {
      TSymEntry* sym = system_unit_symtable->find_plain(c.replaced);
      static_cast<ttypesym*>(sym)->type_def = shortstring_type;
      add_builtin_type("HRESULT", longint_type);
      add_builtin_type("TTYPEKIND", byte_type);
    }
    std::vector<std::string> texts = abort_messages([] { load_builtin_types(); });
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), std::string("6047 Cannot find system type \"") + c.reported +
                                "\". Check if you use the correct run time library.");
    free_and_nil(symtable_stack);
    symtable_stack = create<TSymtablestack>();
  }
}

// ---------------------------------------------------------------------------
// The class table of stored assembler items.

class AssemblerItemClasses : public ::testing::Test {
 protected:
  void TearDown() override {
    aasmcpu_initialisation();
    register_assembler_item_classes();
  }
};

TEST_F(AssemblerItemClasses, TableTakesTheClassesInstalledWhenItIsFilled) {
  alignment_item_class = &tai_align_abstract_record;
  instruction_item_class = &tai_cpu_abstract_record;
  register_assembler_item_classes();
  EXPECT_EQ(item_class_table[ait_align], nullptr) << "the abstract alignment item is never stored";
  EXPECT_EQ(item_class_table[ait_instruction], nullptr);
  EXPECT_NE(item_class_table[ait_section], nullptr);

  aasmcpu_initialisation();
  register_assembler_item_classes();
  EXPECT_EQ(item_class_table[ait_align], &tai_align_item_record);
  EXPECT_EQ(item_class_table[ait_instruction], &taicpu_item_record);
  for (taitype kind : {ait_none, ait_typedconst, ait_varloc, ait_cfi}) EXPECT_EQ(item_class_table[kind], nullptr);
  for (std::size_t kind = 0; kind < taitype_count; ++kind) {
    const tai_class* cls = item_class_table[kind];
    if (cls != nullptr) {
      EXPECT_NE(cls->create_from_unit_file, nullptr) << kind;
    }
  }
}

}  // namespace
}  // namespace qxc
