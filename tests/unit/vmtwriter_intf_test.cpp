// Interface identifiers, interface tables with their method tables, and the
// interface wrapper routines and their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen_fixture.h"
#include "codegen/hlcgobj.h"
#include "driver/crcsum.h"
#include "metadata/vmtwriter.h"
#include "output/dbgbase.h"
#include "parser/psub.h"
#include "rttitables_fixture.h"
#include "symbols/defutil.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/hlcgcpu.h"
#endif

namespace qxc {
namespace {

using testing_rtti::rttibytes;
using testing_rtti::TypeInfoTables;

const char* const interface_program =
    "program p;\n{$mode objkzr}\ntype\n"
    "  IFirst = interface ['{11111111-2222-3333-4455-66778899AABB}'] procedure M; end;\n"
    "  ISecond = interface ['{11111111-2222-3333-4455-66778899AABC}'] procedure M; procedure N; end;\n"
    "  {$interfaces corba}\n"
    "  ICorba = interface ['MyIdent'] procedure K; end;\n"
    "  INoIdent = interface procedure K; end;\n"
    "  {$interfaces com}\n"
    "  TImpl = class(TObject, IFirst, ISecond, ICorba)\n"
    "    f: LongInt;\n"
    "    procedure M; procedure N; procedure K; virtual;\n"
    "  end;\n"
    "  TPlain = class end;\n"
    "  TVirtualDelegate = class(TObject, IFirst)\n"
    "    function GetFirst: IFirst; virtual;\n"
    "    property First: IFirst read GetFirst implements IFirst;\n"
    "  end;\n"
    "  TStaticDelegate = class(TObject, IFirst)\n"
    "    function GetFirst: IFirst;\n"
    "    property First: IFirst read GetFirst implements IFirst;\n"
    "  end;\n"
    "procedure TImpl.M; begin end;\n"
    "procedure TImpl.N; begin end;\n"
    "procedure TImpl.K; begin end;\n"
    "function TVirtualDelegate.GetFirst: IFirst; begin GetFirst := nil; end;\n"
    "function TStaticDelegate.GetFirst: IFirst; begin GetFirst := nil; end;\n"
    "begin end.\n";

class InterfaceTables : public TypeInfoTables {
 protected:
  void SetUp() override {
    TypeInfoTables::SetUp();
    compile_program(interface_program);
  }

  tobjectdef* object(const char* name) { return static_cast<tobjectdef*>(type_named(name)); }

  static TImplementedInterface* entry_of(tobjectdef* def, std::int32_t i) {
    return static_cast<TImplementedInterface*>(def->implemented_interfaces->item_at(i));
  }

  static tprocdef* routine_of(TImplementedInterface* entry, std::int32_t j) {
    return static_cast<tprocdef*>(entry->routines->item_at(j));
  }

  // Writes the class's interface table as the table writer does, as
  // internal data of a table's builder; gives back the table's label.
  TAsmLabel* write_table(TVMTWriter& writer) {
    ttai_typedconstbuilder* vmt =
        typed_const_builder_class->create_builder({tcalo_make_dead_strippable, tcalo_data_force_indirect});
    TAsmLabel* label = nullptr;
    try {
      label = writer.write_interface_table(vmt);
    } catch (const ECompilerAbort&) {
      ADD_FAILURE() << "stopped: " << shown_texts();
    }
    free_object(vmt);
    return label;
  }

  // The values of two bytes or more in the constant data, in order: an
  // address as its symbol's name, anything else as its decimal value; a
  // label as the data defined under it begins as "@" and its name.
  static std::vector<std::string> constant_values() {
    std::vector<std::string> values;
    for (auto* link = current_asmdata->lists[al_const]->first; link != nullptr; link = link->next) {
      auto* item = static_cast<tai*>(link);
      if (item->item_kind == ait_label) {
        values.push_back("@" + std::string(static_cast<tai_label*>(item)->label->name_text().view()));
      } else if (item->item_kind == ait_const) {
        auto* value = static_cast<tai_const*>(item);
        if (value->symbol != nullptr)
          values.emplace_back(value->symbol->TKZHashObject::name_text().view());
        else if (value->get_byte_size() >= 2)
          values.push_back(std::to_string(value->value));
      }
    }
    return values;
  }

  std::vector<std::uint8_t> section_named_after(const std::string& label_name) {
    for (const auto& [section, data] : assembled_sections())
      if (section.size() > label_name.size() &&
          section.compare(section.size() - label_name.size(), label_name.size(), label_name) == 0)
        return data;
    ADD_FAILURE() << "no section for " << label_name;
    return {};
  }

  static std::string at(TAsmLabel* label) { return "@" + std::string(label->name_text().view()); }
  static std::string name_of(TAsmLabel* label) { return std::string(label->name_text().view()); }
};

TEST_F(InterfaceTables, IdentifiersOfComAndCorbaInterfaces) {
  struct idcase {
    const char* interface_name;
    const char* guid_bytes;
    std::string identifier;
  };
  // Every interface has a GUID record, all zeros unless one was given.
  const char* const zero_guid = "00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00";
  const idcase cases[] = {
      {"IFirst", "11 11 11 11 22 22 33 33 | 44 55 66 77 88 99 aa bb", "{11111111-2222-3333-4455-66778899AABB}"},
      {"ICorba", zero_guid, "MyIdent"},
      // No identifier at all: an empty string.
      {"INoIdent", zero_guid, ""},
  };
  for (const idcase& c : cases) {
    TVMTWriter writer(object(c.interface_name));
    writer.write_interface_ids();
  }
  for (const idcase& c : cases) {
    SCOPED_TRACE(c.interface_name);
    tobjectdef* intf = object(c.interface_name);
    const std::string iid = TVMTWriter::interface_iid_name(intf).str();
    const std::string iidstr = TVMTWriter::interface_iidstr_name(intf).str();
    EXPECT_EQ(iid, "IID_$P$P_$$_" + std::string(intf->record_name.value().view()));
    EXPECT_EQ(iidstr, "IIDSTR_$P$P_$$_" + std::string(intf->record_name.value().view()));
    const TAsmSymbol* iid_sym = current_asmdata->find_symbol(shortstring(iid));
    ASSERT_NE(iid_sym, nullptr);
    EXPECT_EQ(iid_sym->binding, AB_GLOBAL);
    rttibytes guid = section_of(iid);
    ASSERT_GE(guid.size(), 16u);
    guid.resize(16);
    EXPECT_EQ(testing_rtti::rtti_hex(guid), c.guid_bytes);
    rttibytes bytes = section_of(iidstr);
    testing_rtti::rttiexpect e = expect();
    e.str(c.identifier);
    ASSERT_GE(bytes.size(), e.bytes.size());
    bytes.resize(e.bytes.size());
    EXPECT_EQ(testing_rtti::rtti_hex(bytes), testing_rtti::rtti_hex(e.bytes));
    // Both are registered as defined by the module and have their indirect
    // pointers for other modules.
    EXPECT_NE(current_asmdata->find_symbol(shortstring(iidstr + "$indirect")), nullptr);
  }
}

TEST_F(InterfaceTables, SharedMethodTablesCorbaEntriesAndOffsets) {
  tobjectdef* impl = object("TImpl");
  ASSERT_NE(impl, nullptr);
  TImplementedInterface* first = entry_of(impl, 0);
  TImplementedInterface* second = entry_of(impl, 1);
  TImplementedInterface* corba = entry_of(impl, 2);
  // IFirst's single routine starts ISecond's list: it uses ISecond's table.
  ASSERT_EQ(first->shared_table_entry, second);
  ASSERT_EQ(corba->shared_table_entry, nullptr);

  TVMTWriter writer(impl);
  TAsmLabel* table = write_table(writer);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(writer.interface_labels.size(), 3u);
  TAsmLabel* second_vtable = writer.interface_labels[1];
  TAsmLabel* corba_vtable = writer.interface_labels[2];
  ASSERT_NE(second_vtable, nullptr);
  ASSERT_NE(corba_vtable, nullptr);
  EXPECT_EQ(writer.interface_labels[0], second_vtable);
  EXPECT_NE(corba_vtable, second_vtable);

  auto wrapper = [&](TImplementedInterface* entry, std::int32_t j) {
    return TVMTWriter::wrapper_name(impl, entry, routine_of(entry, j), j).str();
  };
  const std::string iid_first = TVMTWriter::interface_iid_name(first->interface_def).str() + "$indirect";
  const std::string iid_second = TVMTWriter::interface_iid_name(second->interface_def).str() + "$indirect";
  const std::string str_first = TVMTWriter::interface_iidstr_name(first->interface_def).str() + "$indirect";
  const std::string str_second = TVMTWriter::interface_iidstr_name(second->interface_def).str() + "$indirect";
  const std::string str_corba = TVMTWriter::interface_iidstr_name(corba->interface_def).str() + "$indirect";
  const std::string offset = std::to_string(second->interface_offset);
  const std::string corba_offset = std::to_string(corba->interface_offset);
  // One method table for the two COM entries and one for the CORBA entry,
  // then the count and three entries: the COM entries share the table and
  // the instance slot; the CORBA entry has no IID.
  EXPECT_EQ(constant_values(),
            (std::vector<std::string>{at(second_vtable), wrapper(second, 0), wrapper(second, 1),
                                      at(corba_vtable), wrapper(corba, 0),
                                      at(table), "3",
                                      iid_first, name_of(second_vtable), offset, str_first, "0",
                                      iid_second, name_of(second_vtable), offset, str_second, "0",
                                      "0", name_of(corba_vtable), corba_offset, str_corba, "0"}));
  EXPECT_EQ(wrapper(second, 0), "WRPR_$P$P_$$_TIMPL_$_ISECOND_$_0_$_P$P$_$TIMPL_$__$$_M");

  // As assembled: the offsets and kinds in place, the pointers left to
  // relocations.
  // All internal data of one table's builder share the section named after
  // the first label.
  std::vector<std::uint8_t> bytes = section_named_after(name_of(second_vtable));
  testing_rtti::rttiexpect e = expect();
  e.ptr().ptr().align(8);  // ISecond's table
  e.ptr().align(8);        // ICorba's table
  e.ptr(3);
  const std::uint64_t offsets[] = {static_cast<std::uint64_t>(second->interface_offset),
                                   static_cast<std::uint64_t>(second->interface_offset),
                                   static_cast<std::uint64_t>(corba->interface_offset)};
  // The entries are as large as the library's record says.
  const auto entry_size =
      static_cast<std::size_t>(find_system_type_symbol(shortstring("TINTERFACEENTRY"))->type_def->byte_size());
  // Relocations of i386 objects keep their addend in place: the address
  // of the CORBA entry's table is its offset in the section, after the
  // first table's two pointers.
  const std::uint64_t corba_vtable_addend =
      build_cpu == tbuild_cpu::i386 ? 2 * static_cast<std::uint64_t>(build_pointer_size) : 0;
  const std::uint64_t vtable_addends[] = {0, 0, corba_vtable_addend};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::uint64_t o = offsets[i];
    const std::size_t start = e.bytes.size();
    e.ptr().ptr(vtable_addends[i]).ptr(o).ptr().ptr().u32(etStandard);
    ASSERT_LE(e.bytes.size(), start + entry_size);
    e.bytes.resize(start + entry_size);
  }
  // The table's record ends on the alignment of its count.
  e.align_ptr();
  EXPECT_EQ(testing_rtti::rtti_hex(bytes), testing_rtti::rtti_hex(e.bytes));
}

TEST_F(InterfaceTables, DelegatedInterfacesNameTheirGetters) {
  struct delegatecase {
    const char* class_name;
    tinterfaceentrytype kind;
  };
  const delegatecase cases[] = {{"TVirtualDelegate", etVirtualMethodResult},
                                {"TStaticDelegate", etStaticMethodResult}};
  for (const delegatecase& c : cases) {
    SCOPED_TRACE(c.class_name);
    current_asmdata->lists[al_const]->free_all_items();
    tobjectdef* cls = object(c.class_name);
    TImplementedInterface* entry = entry_of(cls, 0);
    ASSERT_EQ(entry->entry_type, c.kind);
    auto* getter = static_cast<tprocdef*>(
        static_cast<tprocsym*>(cls->member_table->find_plain(shortstring("GETFIRST")))->overloads->item_at(0));
    TVMTWriter writer(cls);
    TAsmLabel* table = write_table(writer);
    ASSERT_NE(table, nullptr);
    TAsmLabel* vtable = writer.interface_labels[0];
    // The virtual getter by its slot's offset in the class's table, the
    // static one by its address.
    const std::string where = c.kind == etVirtualMethodResult
                                  ? std::to_string(cls->virtual_slot_byte_offset(getter->virtual_slot_number))
                                  : getter->assembler_name().str();
    const std::string iid = TVMTWriter::interface_iid_name(entry->interface_def).str() + "$indirect";
    const std::string iidstr = TVMTWriter::interface_iidstr_name(entry->interface_def).str() + "$indirect";
    std::vector<std::string> values = constant_values();
    // A method table without routines is one zero pointer.
    const std::vector<std::string> expected{at(vtable), "0", at(table), "1", iid, name_of(vtable), where, iidstr,
                                            std::to_string(c.kind)};
    EXPECT_EQ(values, expected);
  }
}

TEST_F(InterfaceTables, InterfacesOfAnotherUnitAreReferencedFromOutside) {
  // The system unit's IUnknown stands for an interface of another unit.
  tobjectdef* impl = object("TImpl");
  TImplementedInterface* entry = entry_of(impl, 0);
  tobjectdef* own = entry->interface_def;
  entry->interface_def = interface_iunknown_type;
  TVMTWriter writer(impl);
  write_table(writer);
  entry->interface_def = own;
  const std::string iid = TVMTWriter::interface_iid_name(interface_iunknown_type).str();
  const std::string iidstr = TVMTWriter::interface_iidstr_name(interface_iunknown_type).str();
  EXPECT_EQ(iid, "IID_$SYSTEM_$$_IUNKNOWN");
  EXPECT_NE(main_source_module->referenced_asm_symbols->find_by_name(shortstring(iid)), nullptr);
  EXPECT_NE(main_source_module->referenced_asm_symbols->find_by_name(shortstring(iidstr)), nullptr);
  // Its identifiers are not written here.
  EXPECT_EQ(current_asmdata->find_symbol(shortstring(iid)) != nullptr &&
                current_asmdata->find_symbol(shortstring(iid))->binding == AB_GLOBAL,
            false);
}

TEST_F(InterfaceTables, AnEntryKindOutsideTheSevenIsAnInternalError) {
  tobjectdef* impl = object("TImpl");
  TImplementedInterface* entry = entry_of(impl, 2);
  entry->entry_type = static_cast<tinterfaceentrytype>(7);
  TVMTWriter writer(impl);
  ttai_typedconstbuilder* builder = typed_const_builder_class->create_builder({});
  trecorddef* entry_def = static_cast<trecorddef*>(find_system_type_symbol(shortstring("TINTERFACEENTRY"))->type_def);
  builder->open_aggregate(entry_def);
  TAsmLabel* label = nullptr;
  current_asmdata->create_data_label(label);
  const std::int32_t code = qxc_test::internal_error_of([&] { writer.write_interface_entry(builder, entry, label); });
  free_object(builder);
  entry->entry_type = etStandard;
  EXPECT_EQ(code, 200802162);
}

// ---------------------------------------------------------------------------
// Wrapper names

TEST_F(InterfaceTables, LongWrapperNamesKeepTheirStartAndAChecksum) {
  tobjectdef* impl = object("TImpl");
  TImplementedInterface* entry = entry_of(impl, 1);
  tprocdef* routine = routine_of(entry, 0);
  const std::string asm_name(routine->assembler_name().view());
  const std::string head = "TIMPL_$_ISECOND_$_";
  // The text before "WRPR"'s composition: the class, the interface, the
  // index and the routine's assembler name.
  auto plain_text = [&](std::int32_t index) { return head + std::to_string(index) + "_$_" + asm_name; };
  auto composed = [&](const std::string& text) {
    return compose_assembler_name(shortstring("WRPR"), impl->owner, shortstring(text)).str();
  };
  EXPECT_EQ(TVMTWriter::wrapper_name(impl, entry, routine, 0).str(), composed(plain_text(0)));

  // Grow the class's name until the text passes 100 characters: up to
  // there it is kept, beyond it is cut with the checksum of the rest.
  const shortstring saved = impl->record_name.value();
  for (std::size_t length : {std::size_t{100}, std::size_t{101}, std::size_t{140}}) {
    SCOPED_TRACE(length);
    const std::size_t grow = length - plain_text(7).size();
    const std::string class_name = std::string(saved.view()) + std::string(grow, 'X');
    impl->record_name = pshortstring(class_name);
    const std::string text = class_name + "_$_ISECOND_$_7_$_" + asm_name;
    ASSERT_EQ(text.size(), length);
    std::string expected = text;
    if (length > 100) {
      const std::string rest = text.substr(100);
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08X", crc32_accumulate(0, rest.data(), static_cast<std::int32_t>(rest.size())));
      expected = text.substr(0, 100) + "$CRC" + hex;
    }
    EXPECT_EQ(TVMTWriter::wrapper_name(impl, entry, routine, 7).str(), composed(expected));
  }
  // Two long names that differ only after 100 characters stay apart.
  impl->record_name = pshortstring(std::string(saved.view()) + std::string(120, 'Y'));
  EXPECT_NE(TVMTWriter::wrapper_name(impl, entry, routine, 1).str(),
            TVMTWriter::wrapper_name(impl, entry, routine, 2).str());
  impl->record_name = pshortstring(saved.view());
}

#if defined(QXC_CPU_AARCH64)

// ---------------------------------------------------------------------------
// Wrapper routines

TEST_F(InterfaceTables, WrappersAdjustSelfAndReachTheirMethods) {
  tobjectdef* impl = object("TImpl");
  make_code_generators();
  TVMTWriter::write_interface_wrappers(impl);
  release_code_generators();

  // One wrapper per routine of each entry with its own table: IFirst's
  // routine is ISecond's first wrapper.
  std::vector<std::string> names;
  std::vector<std::string> jumps;
  std::int32_t sections = 0;
  for (auto* link = current_asmdata->lists[al_procedures]->first; link != nullptr; link = link->next) {
    auto* item = static_cast<tai*>(link);
    if (item->item_kind == ait_section) ++sections;
    if (item->item_kind == ait_symbol)
      names.emplace_back(static_cast<tai_symbol*>(item)->symbol->TKZHashObject::name_text().view());
    if (item->item_kind == ait_instruction) {
      auto* instr = static_cast<taicpu*>(item);
      if (instr->opcode == A_B || instr->opcode == A_BR) jumps.push_back(instr->opcode == A_B ? "b" : "br");
    }
  }
  TImplementedInterface* second = entry_of(impl, 1);
  TImplementedInterface* corba = entry_of(impl, 2);
  auto wrapper = [&](TImplementedInterface* entry, std::int32_t j) {
    return TVMTWriter::wrapper_name(impl, entry, routine_of(entry, j), j).str();
  };
  EXPECT_EQ(names, (std::vector<std::string>{wrapper(second, 0), wrapper(second, 1), wrapper(corba, 0)}));
  EXPECT_EQ(sections, 3);
  // The static methods are branched to, the virtual one through the table.
  EXPECT_EQ(jumps, (std::vector<std::string>{"b", "b", "br"}));
}

TEST_F(InterfaceTables, TheWalkDefinesEachClassesWrappersOnce) {
  // The compilation wrote every table already; TImpl's is written again by
  // the first of two walks, and its wrappers with it, once.
  tobjectdef* impl = object("TImpl");
  impl->states.exclude(ds_vmt_written);
  // The walk makes the code generators as the compiler's driver does.
  const tcodegeneratormaker saved_maker = code_generator_maker;
  code_generator_maker = &make_code_generators;
  TVMTWriter::write_vmts(main_source_module->implementation_symtable, false);
  TVMTWriter::write_vmts(main_source_module->implementation_symtable, false);
  code_generator_maker = saved_maker;
  std::vector<std::string> names;
  for (auto* link = current_asmdata->lists[al_procedures]->first; link != nullptr; link = link->next) {
    auto* item = static_cast<tai*>(link);
    if (item->item_kind == ait_symbol)
      names.emplace_back(static_cast<tai_symbol*>(item)->symbol->TKZHashObject::name_text().view());
  }
  TImplementedInterface* second = entry_of(impl, 1);
  TImplementedInterface* corba = entry_of(impl, 2);
  auto wrapper = [&](TImplementedInterface* entry, std::int32_t j) {
    return TVMTWriter::wrapper_name(impl, entry, routine_of(entry, j), j).str();
  };
  EXPECT_EQ(names, (std::vector<std::string>{wrapper(second, 0), wrapper(second, 1), wrapper(corba, 0)}));
}

// A debug writer that counts the routines it is given line information of.
class WrapperLineCounter : public TDebugInfo {
  QXC_CLASS(WrapperLineCounter, TDebugInfo)

 public:
  void append_routine_line_info(TAsmList* /*code*/) override { ++routines; }
  int routines = 0;
};

TEST_F(InterfaceTables, WrappersGetLineInformationWhenItIsAskedFor) {
  struct linecase {
    const char* what;
    bool debug_info;
    bool line_info;
    tdbg format;
    int routines;
  };
  const linecase cases[] = {
      {"neither switch", false, false, dbg_dwarf2, 0},
      {"line information alone", false, true, dbg_dwarf2, 3},
      {"debug information", true, false, dbg_dwarf3, 3},
      {"the format without it", true, true, dbg_stabx, 0},
  };
  tobjectdef* impl = object("TImpl");
  const tdbginfo saved_format = target_debug_format;
  TDebugInfo* saved_writer = current_debug_info;
  for (const linecase& c : cases) {
    SCOPED_TRACE(c.what);
    WrapperLineCounter counter;
    current_debug_info = &counter;
    target_debug_format.id = c.format;
    if (c.debug_info) current_settings.module_switches.include(cs_debuginfo);
    else current_settings.module_switches.exclude(cs_debuginfo);
    if (c.line_info) current_settings.global_switches.include(cs_use_lineinfo);
    else current_settings.global_switches.exclude(cs_use_lineinfo);
    make_code_generators();
    TVMTWriter::write_interface_wrappers(impl);
    release_code_generators();
    current_debug_info = saved_writer;
    EXPECT_EQ(counter.routines, c.routines);
  }
  target_debug_format = saved_format;
}

#endif

}  // namespace
}  // namespace qxc
