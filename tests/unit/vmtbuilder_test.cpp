// Tests of virtual-method-table layout: the slots of small class
// hierarchies with the messages of doubtful declarations, the interface
// method lists and shared interface tables, the layout record of each kind
// with its header and slot offsets, its name, and the system record it
// copies its header from.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "fixturesystem.h"
#include "metadata/vmtbuilder.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symbols/symtype.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

class VMTLayout : public ModuleFixture {
 protected:
  // Compiles a program of the declarations in the mode; the compilation
  // always ends (no code is written).
  void compile_types(const std::string& mode, const std::string& declarations) {
    shown_messages.clear();
    compiler_status.error_count = 0;
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", "program p;\n{$mode " + mode + "}\n" +
                                                                      declarations + "begin end.\n")),
                 ECompilerAbort);
    set_aside_declaration_messages();
  }

  // The messages apart from progress and the end of the compilation.
  std::vector<std::string> messages() const {
    static constexpr std::int32_t progress[] = {2032, 3049, 3101, 3104, 3106, 5087, 8001, 10026};
    std::vector<std::string> out;
    for (const auto& m : shown_messages)
      if (std::find(std::begin(progress), std::end(progress), m.number) == std::end(progress))
        out.push_back(std::to_string(m.number) + " " + m.text);
    return out;
  }

  std::vector<std::int32_t> message_numbers() const {
    std::vector<std::int32_t> numbers;
    for (const std::string& m : messages()) numbers.push_back(std::stoi(m));
    return numbers;
  }

  static tobjectdef* object_named(const char* name) {
    TSymEntry* sym = main_source_module->implementation_symtable->find_plain(symbol_lookup_name(shortstring(name)));
    if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != typesym) return nullptr;
    tdef* def = static_cast<ttypesym*>(sym)->type_def;
    return def != nullptr && def->def_kind == objectdef ? static_cast<tobjectdef*>(def) : nullptr;
  }

  static tvmtentry* entry_at(tobjectdef* def, std::int32_t slot) {
    return static_cast<tvmtentry*>(def->vmt_entries->item_at(slot));
  }

  // "TB.V2" for the routine in a slot, "-" for a hidden slot; one text per
  // slot after the root class's.
  static std::vector<std::string> slot_texts(tobjectdef* def) {
    std::vector<std::string> out;
    const std::int32_t first = class_tobject_type->vmt_entries->count;
    for (std::int32_t i = def->object_kind == odt_class ? first : 0; i < def->vmt_entries->count; ++i) {
      tvmtentry* e = entry_at(def, i);
      std::string text = e->visibility == vis_hidden ? "-" : "";
      text += static_cast<tdef*>(e->routine->owner_struct)->type_name_with_owner().str() + "." +
              e->routine->routine_symbol->source_name().str();
      out.push_back(text);
    }
    return out;
  }

  static TImplementedInterface* interface_entry(tobjectdef* def, std::int32_t i) {
    return static_cast<TImplementedInterface*>(def->implemented_interfaces->item_at(i));
  }
};

struct tlayoutcase {
  const char* name;
  const char* mode;
  const char* declarations;
  // The class whose slots are checked and its slots (after the root class's).
  const char* checked;
  std::vector<std::string> slots;
  std::vector<std::int32_t> messages;
};

const tlayoutcase layout_cases[] = {
    {"OverrideKeepsTheSlotNewVirtualTakesTheNext", "objkzr",
     "type TA = class procedure V1; virtual; procedure V2; virtual; procedure S; end;\n"
     "  TB = class(TA) procedure V2; override; procedure V3; virtual; end;\n",
     "TB",
     {"TA.V1", "TB.V2", "TB.V3"},
     {}},
    {"NonVirtualNamesakeHidesWithWarning", "objkzr",
     "type TA = class procedure V1; virtual; end;\n  TB = class(TA) procedure V1; end;\n", "TB", {"-TA.V1"}, {3057}},
    {"ReintroduceHidesSilently", "objkzr",
     "type TA = class procedure V1; virtual; end;\n  TB = class(TA) procedure V1; reintroduce; end;\n", "TB",
     {"-TA.V1"}, {}},
    {"VirtualNamesakeWithoutOverrideHidesAndTakesANewSlot", "objkzr",
     "type TA = class procedure V1; virtual; end;\n  TB = class(TA) procedure V1; virtual; end;\n", "TB",
     {"-TA.V1", "TB.V1"}, {3057}},
    {"OverrideWithoutInheritedMethod", "objkzr", "type TA = class procedure X; override; end;\n", "TA", {"TA.X"},
     {3058}},
    {"OverrideOfAHiddenSlotFindsNothing", "objkzr",
     "type TA = class procedure V1; virtual; end;\n  TB = class(TA) procedure V1; reintroduce; end;\n"
     "  TC = class(TB) procedure V1; override; end;\n",
     "TC", {"-TA.V1", "TC.V1"}, {3058}},
    {"OverloadWithOtherParametersNeitherHidesNorOverrides", "objkzr",
     "type TA = class procedure V1(a: LongInt); overload; virtual; end;\n"
     "  TB = class(TA) procedure V1(s: ShortString); overload; end;\n",
     "TB", {"TA.V1"}, {}},
    {"OverloadFlagIsInheritedFromTheSlot", "objkzr",
     "type TA = class procedure V1(a: LongInt); overload; virtual; end;\n"
     "  TB = class(TA) procedure V1(s: ShortString); virtual; end;\n",
     "TB", {"TA.V1", "TB.V1"}, {}},
    {"OverloadWithoutDirectiveOutsideTheDefaultMode", "delphi",
     "type TA = class procedure A(s: ShortString); virtual; procedure A(x: LongInt); overload; virtual; end;\n",
     "TA", {"TA.A", "TA.A"}, {3006}},
    {"OverloadWithoutDirectiveInTheDefaultMode", "objkzr",
     "type TA = class procedure A(s: ShortString); virtual; procedure A(x: LongInt); overload; virtual; end;\n",
     "TA", {"TA.A", "TA.A"}, {}},
    {"OverrideOfAClassMethodByAnInstanceMethod", "objkzr",
     "type TA = class class procedure C; virtual; end;\n  TB = class(TA) procedure C; override; end;\n", "TB",
     {"TB.C"}, {3029}},
    {"OverrideOfAFinalMethod", "objkzr",
     "type TA = class procedure V; virtual; end;\n  TB = class(TA) procedure V; override; final; end;\n"
     "  TC = class(TB) procedure V; override; end;\n",
     "TC", {"TB.V", "TC.V"}, {3257, 3058}},
    {"OldStyleObjectsOverrideByVirtual", "objkzr",
     "type TO1 = object constructor Init; procedure V; virtual; end;\n"
     "  TO2 = object(TO1) procedure V; virtual; procedure W; virtual; end;\n",
     "TO2", {"TO2.V", "TO2.W"}, {}},
    {"OldStyleObjectNamesakeOfOtherParameters", "objkzr",
     "type TO1 = object constructor Init; procedure V; virtual; end;\n"
     "  TO2 = object(TO1) procedure V(a: LongInt); virtual; end;\n",
     "TO2", {"-TO1.V", "TO2.V"}, {3029}},
};

class VMTLayoutCases : public VMTLayout, public ::testing::WithParamInterface<tlayoutcase> {};

TEST_P(VMTLayoutCases, SlotsAndMessages) {
  const tlayoutcase& c = GetParam();
  compile_types(c.mode, c.declarations);
  EXPECT_EQ(message_numbers(), c.messages) << ::testing::PrintToString(messages());
  tobjectdef* def = object_named(c.checked);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(slot_texts(def), c.slots);
  // Every routine knows its slot.
  for (std::int32_t i = 0; i < def->vmt_entries->count; ++i)
    EXPECT_EQ(entry_at(def, i)->routine->virtual_slot_number, i);
}

INSTANTIATE_TEST_SUITE_P(Hierarchies, VMTLayoutCases, ::testing::ValuesIn(layout_cases),
                         [](const ::testing::TestParamInfo<tlayoutcase>& info) { return info.param.name; });

TEST_F(VMTLayout, VisibilityOfOverrides) {
  compile_types("objkzr",
                "type TA = class\n"
                "  protected procedure Up; virtual;\n"
                "  public procedure Down; virtual;\n"
                "  end;\n"
                "  TB = class(TA)\n"
                "  public procedure Up; override;\n"
                "  private procedure Down; override;\n"
                "  end;\n");
  EXPECT_EQ(messages(), std::vector<std::string>{"3250 Virtual method \"TB.Down;\" has a lower visibility (private) "
                                                 "than parent class TA (public)"});
  tobjectdef* a = object_named("TA");
  tobjectdef* b = object_named("TB");
  ASSERT_TRUE(a && b);
  const std::int32_t up = class_tobject_type->vmt_entries->count;
  // A higher visibility raises the slot's; a lower one keeps it.
  EXPECT_EQ(entry_at(b, up)->visibility, vis_public);
  EXPECT_EQ(entry_at(a, up)->visibility, vis_protected);
  EXPECT_EQ(entry_at(b, up + 1)->visibility, vis_public);
}

TEST_F(VMTLayout, AbstractMethodsCountDownWhenOverridden) {
  compile_types("objkzr",
                "type TA = class procedure A1; virtual; abstract; procedure A2; virtual; abstract; end;\n"
                "  TB = class(TA) procedure A1; override; end;\n");
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
  ASSERT_TRUE(object_named("TA") && object_named("TB"));
  EXPECT_EQ(object_named("TA")->abstract_method_count, 2);
  EXPECT_EQ(object_named("TB")->abstract_method_count, 1);
}

// ---------------------------------------------------------------------------
// Interfaces

TEST_F(VMTLayout, InterfaceMethodsAreMappedToTheirImplementations) {
  // The visibility warning is off by default.
  message_state_change(4116, ms_on_global);
  compile_types("objkzr",
                "type II = interface procedure M; procedure N; end;\n"
                "  IJ = interface(II) procedure K; end;\n"
                "  TBase = class procedure N; end;\n"
                "  TC = class(TBase, IJ)\n"
                "    procedure IJ.K = Other;\n"
                "    procedure Other;\n"
                "  private procedure M;\n"
                "  end;\n"
                "  TMissing = class(TObject, II) procedure M(a: LongInt); end;\n");
  message_state_change(4116, ms_off_global);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "4116 The interface method \"II.M;\" raises the visibility of \"TC.M;\" to public when "
                            "accessed via an interface instance",
                            "5042 No matching implementation for interface method \"II.M;\" found",
                            "5042 No matching implementation for interface method \"II.N;\" found"}));
  tobjectdef* c = object_named("TC");
  ASSERT_NE(c, nullptr);
  TImplementedInterface* entry = interface_entry(c, 0);
  ASSERT_NE(entry->routines, nullptr);
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < entry->routines->item_count(); ++i) {
    auto* r = static_cast<tprocdef*>(entry->routines->item_at(i));
    names.push_back(static_cast<tdef*>(r->owner_struct)->type_name_with_owner().str() + "." +
                    r->routine_symbol->source_name().str());
  }
  // The ancestor interface's methods first; an inherited implementation
  // and a method resolution count.
  EXPECT_EQ(names, (std::vector<std::string>{"TC.M", "TBase.N", "TC.Other"}));
}

TEST_F(VMTLayout, InterfacesWithEqualRoutineListsShareOneTableAndSlot) {
  compile_types("objkzr",
                "type I1 = interface procedure M; end;\n"
                "  I2 = interface procedure M; end;\n"
                "  I3 = interface procedure M; procedure N; end;\n"
                "  I4 = interface procedure N; end;\n"
                "  TPlain = class f: LongInt; end;\n"
                "  TC = class(TObject, I1, I2, I3, I4) f: LongInt; procedure M; procedure N; end;\n");
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
  tobjectdef* plain = object_named("TPlain");
  tobjectdef* c = object_named("TC");
  ASSERT_TRUE(plain && c);
  TImplementedInterface* i1 = interface_entry(c, 0);
  TImplementedInterface* i2 = interface_entry(c, 1);
  TImplementedInterface* i3 = interface_entry(c, 2);
  TImplementedInterface* i4 = interface_entry(c, 3);
  // I2 equals I1; I1's list starts I3's, so both use I3's table; I4 has its own.
  EXPECT_EQ(i1->shared_table_entry, i3);
  EXPECT_EQ(i2->shared_table_entry, i3);
  EXPECT_EQ(i3->shared_table_entry, nullptr);
  EXPECT_EQ(i4->shared_table_entry, nullptr);
  const std::int64_t p = build_pointer_size;
  const std::int64_t first = (plain->member_table->data_size + p - 1) / p * p;
  EXPECT_EQ(i3->interface_offset, first);
  EXPECT_EQ(i4->interface_offset, first + p);
  EXPECT_EQ(i1->interface_offset, i3->interface_offset);
  EXPECT_EQ(i2->interface_offset, i3->interface_offset);
  // Two instance slots, not four.
  EXPECT_EQ(c->member_table->data_size, first + 2 * p);
}

// ---------------------------------------------------------------------------
// The layout record

TEST_F(VMTLayout, LayoutRecordHeaderSlotsAndTerminator) {
  compile_types("objkzr",
                "type TA = class procedure V1; virtual; procedure V2; virtual; end;\n"
                "  TO1 = object constructor Init; procedure V1; virtual; procedure V2; virtual; end;\n"
                "  II = interface procedure M1; procedure M2; end;\n");
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
  struct tkindcase {
    const char* name;
    std::int32_t header_fields;
    std::int64_t first_slot;  // byte offset of slot 0
  };
  const std::int64_t p = build_pointer_size;
  const tkindcase kinds[] = {{"TA", 12, 12 * p}, {"TO1", 3, 3 * p}, {"II", 0, 0}};
  for (const tkindcase& k : kinds) {
    SCOPED_TRACE(k.name);
    tobjectdef* def = object_named(k.name);
    ASSERT_NE(def, nullptr);
    trecorddef* record = def->vmt_layout_record_def();
    ASSERT_NE(record, nullptr);
    TKZHashObjectList* fields = record->member_table->symbols;
    const std::int32_t slots = def->vmt_entries->count;
    ASSERT_EQ(fields->item_count(), k.header_fields + slots + 1);
    for (std::int32_t n = 0; n < slots; ++n) {
      auto* field = static_cast<tfieldvarsym*>(fields->item_at(k.header_fields + n));
      // 96 + 8N and 24 + 8N on the 64-bit builds, 48 + 4N and 12 + 4N on i386.
      EXPECT_EQ(field->field_offset, k.first_slot + n * p) << "slot " << n;
      EXPECT_EQ(field->field_offset, def->virtual_slot_byte_offset(n)) << "slot " << n;
      ASSERT_EQ(field->var_def->def_kind, procvardef);
    }
    auto* last = static_cast<tfieldvarsym*>(fields->item_at(fields->item_count() - 1));
    EXPECT_EQ(last->var_def, code_pointer_type);
    EXPECT_EQ(last->field_offset, k.first_slot + slots * p);
  }
  // The old-style object's header is named.
  trecorddef* object_record = object_named("TO1")->vmt_layout_record_def();
  ASSERT_NE(object_record, nullptr);
  EXPECT_EQ(static_cast<tsym*>(object_record->member_table->symbols->item_at(2))->source_name(),
            shortstring("vParent"));
}

TEST_F(VMTLayout, LayoutRecordNamesAreNeverCut) {
  // A nested name of about 150 characters, and two nested names that agree
  // in their first 127 characters but have different slot counts.
  const std::string outer(70, 'O');
  const std::string inner(75, 'I');
  const std::string twin_outer(120, 'T');
  compile_types("objkzr",
                "type T" + outer + " = class\n  type T" + inner +
                    " = class procedure V; virtual; end;\n  end;\n"
                    "  T" + twin_outer + " = class\n  type\n"
                    "    TWINA = class procedure V; virtual; end;\n"
                    "    TWINB = class procedure V; virtual; procedure W; virtual; end;\n  end;\n");
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
  auto nested = [](const std::string& outer_name, const char* inner_name) -> tobjectdef* {
    tobjectdef* o = object_named(outer_name.c_str());
    if (o == nullptr) return nullptr;
    auto* sym = static_cast<tsym*>(o->member_table->find_plain(symbol_lookup_name(shortstring(inner_name))));
    if (sym == nullptr || sym->sym_kind != typesym) return nullptr;
    return static_cast<tobjectdef*>(static_cast<ttypesym*>(sym)->type_def);
  };
  tobjectdef* long_one = nested("T" + outer, ("T" + inner).c_str());
  ASSERT_NE(long_one, nullptr);
  EXPECT_GE(long_one->mangling_type_name().length(), 147);
  trecorddef* long_record = long_one->vmt_layout_record_def();
  ASSERT_NE(long_record, nullptr);
  EXPECT_EQ(long_record->member_table->symbols->item_count(), 12 + long_one->vmt_entries->count + 1);

  tobjectdef* a = nested("T" + twin_outer, "TWINA");
  tobjectdef* b = nested("T" + twin_outer, "TWINB");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->vmt_layout_record_name().substr(1, 127), b->vmt_layout_record_name().substr(1, 127));
  trecorddef* ra = a->vmt_layout_record_def();
  trecorddef* rb = b->vmt_layout_record_def();
  ASSERT_TRUE(ra && rb);
  EXPECT_NE(ra, rb);
  EXPECT_EQ(ra->member_table->symbols->item_count(), 12 + a->vmt_entries->count + 1);
  EXPECT_EQ(rb->member_table->symbols->item_count(), 12 + b->vmt_entries->count + 1);
}

// ---------------------------------------------------------------------------
// The system record of the header

class VMTSystemRecord : public testing_nodes::SystemUnitFixture {
 protected:
  ttypesym* tvmt_symbol() {
    return static_cast<ttypesym*>(system_unit_symtable->find_plain(symbol_lookup_name(shortstring("TVMT"))));
  }

  // A class of the test unit deriving from the root class, laid out.
  void lay_out_class() {
    symtable_stack->push_table(test_module->interface_symtable);
    tobjectdef* def = cobjectdef->construct(odt_class, shortstring("TX"), class_tobject_type, true);
    symtable_stack->pop_table(test_module->interface_symtable);
    TVMTBuilder builder(def);
    builder.generate_vmt();
  }
};

TEST_F(VMTSystemRecord, HasTwentySevenSymbolsAndTheRootClassIsLaidOut) {
  ttypesym* sym = tvmt_symbol();
  ASSERT_NE(sym, nullptr);
  ASSERT_EQ(sym->type_def->def_kind, recorddef);
  EXPECT_EQ(static_cast<trecorddef*>(sym->type_def)->member_table->symbols->item_count(), 27);
  ASSERT_NE(class_tobject_type, nullptr);
  ASSERT_EQ(class_tobject_type->vmt_entries->count, 1);
  EXPECT_EQ(static_cast<tvmtentry*>(class_tobject_type->vmt_entries->item_at(0))->routine->routine_kind,
            potype_destructor);
  trecorddef* record = class_tobject_type->vmt_layout_record_def();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->member_table->symbols->item_count(), 12 + 1 + 1);
}

TEST_F(VMTSystemRecord, MissingOrMisshapenRecordEndsTheCompilation) {
  ttypesym* sym = tvmt_symbol();
  ASSERT_NE(sym, nullptr);
  tdef* saved = sym->type_def;
  // 26 symbols.
  symtable_stack->push_table(test_module->interface_symtable);
  auto* table = create<trecordsymtable>("SHORT", 0, 1, 8);
  trecorddef* short_record = crecorddef->construct(shortstring("SHORT"), table);
  symtable_stack->pop_table(test_module->interface_symtable);
  for (int i = 0; i < 26; ++i) short_record->append_field(shortstring(), void_pointer_type);
  sym->type_def = short_record;
  EXPECT_EQ(abort_messages([this] { lay_out_class(); }),
            std::vector<std::string>{"10066 Internal type \"TVMT\" does not look as expected. Check if you use the "
                                     "correct run time library."});
  sym->type_def = saved;

  sym->change_name(shortstring("TVMTGONE"));
  EXPECT_EQ(abort_messages([this] { lay_out_class(); }),
            std::vector<std::string>{
                "10065 Internal type \"TVMT\" was not found. Check if you use the correct run time library."});
  sym->change_name(shortstring("TVMT"));
}

}  // namespace
}  // namespace qxc
