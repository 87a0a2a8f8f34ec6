// Tests of the DWARF call-frame writer: the order of its events, what it
// leaves in a routine's list, the frame section of a module, the assembler
// directives of targets whose assembler builds the section, and that a
// module without debug information on a target that needs none is left
// untouched.
#include "output/cfidwarf.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "codegen/aasmcfi.h"
#include "codegen/aasmtai.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "driver/systems.h"

namespace qxc {
namespace {

using qxc_test::AsmDataFixture;
using qxc_test::internal_error_of;

class CallFrames : public AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    saved_settings = current_settings;
    saved_format = target_debug_format;
    target_system.flags.include(tf_needs_dwarf_cfi);
    target_system.flags.exclude(tf_use_hlcfi);
    writer = create<TDwarfAsmCFIHighLevel>();
  }
  void TearDown() override {
    routine.free_all_items();
    section.free_all_items();
    free_object(writer);
    current_settings = saved_settings;
    target_debug_format = saved_format;
    AsmDataFixture::TearDown();
  }

  std::vector<taitype> kinds(const TAsmList& list) const {
    std::vector<taitype> found;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
      found.push_back(static_cast<tai*>(item)->item_kind);
    return found;
  }

  TDwarfAsmCFIHighLevel* writer = nullptr;
  TAsmList routine;
  TAsmList section;
  tsettings saved_settings{};
  tdbginfo saved_format{};
};

TEST_F(CallFrames, EventsOutOfOrderAreInternalErrors) {
  const TRegister sp = NR_STACK_POINTER_REG;
  struct order_case {
    const char* name;
    std::function<void(TDwarfAsmCFIHighLevel*, TAsmList*)> events;
    std::int32_t error;
  };
  const order_case cases[] = {
      {"open twice", [](auto* w, auto* l) { w->open_frame_entry(l); w->open_frame_entry(l); }, 200404129},
      {"close without open", [](auto* w, auto* l) { w->close_frame_entry(l); }, 2004041213},
      {"offset outside an entry", [](auto* w, auto* l) { w->note_frame_offset(l, 16); }, 200404082},
      {"register outside an entry", [&](auto* w, auto* l) { w->note_frame_register(l, sp); }, 200404082},
      {"saved register after close",
       [&](auto* w, auto* l) {
         w->open_frame_entry(l);
         w->close_frame_entry(l);
         w->note_register_saved_at_offset(l, sp, -16);
       },
       200404082},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.name);
    free_object(writer);
    writer = create<TDwarfAsmCFIHighLevel>();
    EXPECT_EQ(internal_error_of([&] { c.events(writer, &routine); }), c.error);
    routine.free_all_items();
  }
}

TEST_F(CallFrames, RoutineGetsLabelsAndModuleOneEntryPerRoutine) {
  const TRegister sp = NR_STACK_POINTER_REG;
  for (int i = 0; i < 2; ++i) {
    writer->open_frame_entry(&routine);
    writer->note_frame_offset(&routine, 16);
    writer->note_register_saved_at_offset(&routine, sp, -16);
    writer->close_frame_entry(&routine);
  }
  // Start, one label per event, end; no directive and no data in the code.
  EXPECT_EQ(kinds(routine), std::vector<taitype>(8, ait_label));

  writer->generate_frame_section(&section);
  ASSERT_NE(section.first, nullptr);
  EXPECT_EQ(static_cast<tai*>(section.first)->item_kind, ait_section);
  EXPECT_EQ(static_cast<tai_section*>(section.first)->section_type, sec_debug_frame);
  // Each entry's length is a distance of its own two labels, one for the
  // common entry and one per routine.
  int lengths = 0;
  for (TLinkedListItem* item = section.first; item != nullptr; item = item->next) {
    auto* entry = static_cast<tai*>(item);
    if (entry->item_kind == ait_const && static_cast<tai_const*>(entry)->const_type == aitconst_32bit_unaligned &&
        static_cast<tai_const*>(entry)->end_symbol != nullptr && item->next != nullptr &&
        static_cast<tai*>(item->next)->item_kind == ait_label &&
        static_cast<tai_label*>(item->next)->label == static_cast<tai_const*>(entry)->symbol)
      ++lengths;
  }
  EXPECT_EQ(lengths, 3);
  // The recorded instructions are written once.
  EXPECT_TRUE(writer->instructions->is_empty());
}

TEST_F(CallFrames, ModuleWithoutRoutinesHasTheCommonEntryAndAnOpenEntryIsAnError) {
  writer->generate_frame_section(&section);
  EXPECT_EQ(static_cast<tai_section*>(section.first)->section_type, sec_debug_frame);
  EXPECT_NE(section.first, section.last);

  writer->open_frame_entry(&routine);
  EXPECT_EQ(internal_error_of([&] { writer->generate_frame_section(&section); }), 2004041210);
}

TEST_F(CallFrames, DirectiveTargetsGetOneDirectivePerEventAndNoSection) {
  target_system.flags.include(tf_use_hlcfi);
  const TRegister sp = NR_STACK_POINTER_REG;
  writer->open_frame_entry(&routine);
  writer->note_frame_offset(&routine, 16);
  writer->note_register_saved_at_offset(&routine, sp, -16);
  writer->note_frame_register(&routine, sp);
  writer->note_register_restored(&routine, sp);
  writer->close_frame_entry(&routine);
  std::vector<tcfikind> directives;
  for (TLinkedListItem* item = routine.first; item != nullptr; item = item->next) {
    ASSERT_EQ(static_cast<tai*>(item)->item_kind, ait_cfi);
    directives.push_back(static_cast<tai_cfi_base*>(item)->cfi_operation);
  }
  EXPECT_EQ(directives, (std::vector<tcfikind>{cfi_startproc, cfi_def_cfa_offset, cfi_offset, cfi_def_cfa_register,
                                               cfi_restore, cfi_endproc}));
  // The offset is the one given, not divided by the alignment factor.
  auto* saved = static_cast<tai_cfi_op_reg_val*>(routine.first->next->next);
  EXPECT_EQ(saved->cfi_value, -16);
  writer->generate_frame_section(&section);
  EXPECT_TRUE(section.is_empty());
}

// A target that needs no call-frame information gets it only with DWARF
// debug information, so that its code without -g stays as it was.
TEST_F(CallFrames, NothingIsRecordedWithoutDebugInformation) {
  target_system.flags.exclude(tf_needs_dwarf_cfi);
  current_settings.module_switches.exclude(cs_debuginfo);
  target_debug_format.id = dbg_dwarf2;
  writer->open_frame_entry(&routine);
  writer->note_frame_offset(&routine, 16);
  writer->close_frame_entry(&routine);
  EXPECT_TRUE(routine.is_empty());
  EXPECT_FALSE(call_frame_information_wanted());

  for (tdbg format : {dbg_dwarf2, dbg_dwarf3, dbg_dwarf4}) {
    current_settings.module_switches.include(cs_debuginfo);
    target_debug_format.id = format;
    EXPECT_TRUE(call_frame_information_wanted()) << static_cast<int>(format);
  }
  target_debug_format.id = dbg_stabs;
  EXPECT_FALSE(call_frame_information_wanted());
}

}  // namespace
}  // namespace qxc
