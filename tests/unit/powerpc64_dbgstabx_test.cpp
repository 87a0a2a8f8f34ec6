// The XCOFF debug writer of the PowerPC build, by the text the AIX writer
// makes of its items: line items counted from the routine's first line,
// include blocks, begin and end of functions, the routine's stabs moved in
// front of its code, the two stabs of a tagged type of another unit,
// static blocks around variables, and registers numbered by the PowerPC
// table.
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/agppcgas.h"
#include "cpu/powerpc64/cpubase.h"
#include "cpu/powerpc64/dbgstabx.h"
#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

namespace qxc {
namespace {

using testing_symtable::SymtableFixture;
using testing_symtable::ttestmodule;

namespace fs = std::filesystem;

// A stab item as the writer prints it, without the tab.
std::string text_of_item(const tai_stab* stab) {
  static const char* const names[] = {"stabs", "stabn", "stabd", "stabx", "bi", "ei",
                                      "bf",    "ef",    "bs",    "es",    "line", "function"};
  std::string text = std::string(".") + names[stab->stab_type];
  if (stab->stab_text != nullptr && stab->stab_text[0] != '\0') text += std::string(" ") + stab->stab_text;
  return text;
}

class Stabx : public SymtableFixture {
 protected:
  void SetUp() override {
    // Before the fixture's hooks: the module unit's own replace them.
    reset_fmodule_state();
    SymtableFixture::SetUp();
    saved_target_ = target_system;
    saved_assembler_ = target_assembler;
    saved_host_ = host_system;
    saved_settings_ = current_settings;
    saved_hook_ = stabs_register_number_hook;
    stabs_register_number_hook = [](TRegister reg) -> std::int32_t { return powerpc64::stabs_register_number(reg); };
    host_system.newline = "\n";
    target_system.system = system_powerpc64_aix;
    target_system.endian = endian_big;
    target_system.abi = abi_powerpc_aix;
    target_assembler = powerpc64::ppc_xcoff_assembler_info;
    cgbase_initialisation();
    data_ = create<TAsmData>(&module_name_);
    current_asmdata = data_;

    reset_builtinsyms_state();
    symtable_stack = create<TSymtablestack>();
    ttestmodule* system = new_module("SYSTEM", 1);
    system_unit_symtable = system->interface_symtable;
    create_builtin_types();
    symtable_stack->push_table(system_unit_symtable);
    writer_ = create<TDebugInfoStabx>();
    writer_->labelled_defs = create<TKZObjectList>(false);
    writer_->defs_to_write = create<TKZObjectList>(false);
    list_ = create<TAsmList>();

    char pattern[] = "/tmp/qxc_stabx_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    work_dir_ = pattern;

    // The module's sources: the main file and an include file.
    module_ = create<tmodule>(nullptr, shortstring("MAIN"), work_dir_ + "/main.pas", false);
    for (const char* name : {"main.pas", "part.inc"}) {
      tinputfile* file = create<tdosinputfile>(work_dir_ + "/" + name);
      module_->source_files->enlist_file(file);
    }
    active_module = module_;
  }

  void TearDown() override {
    active_module = nullptr;
    free_object(module_);
    free_object(list_);
    free_object(writer_->labelled_defs);
    free_object(writer_->defs_to_write);
    free_object(writer_);
    symtable_stack->pop_table(system_unit_symtable);
    free_and_nil(symtable_stack);
    reset_builtinsyms_state();
    current_asmdata = nullptr;
    free_object(data_);
    std::error_code ignored;
    fs::remove_all(work_dir_, ignored);
    stabs_register_number_hook = saved_hook_;
    current_settings = saved_settings_;
    host_system = saved_host_;
    target_assembler = saved_assembler_;
    target_system = saved_target_;
    SymtableFixture::TearDown();
  }

  // What the AIX writer makes of a list.
  std::string text_of(TAsmList& list) {
    const std::string path = work_dir_ + "/list.s";
    auto* writer = create<powerpc64::TPPCAIXAssembler>(powerpc64::ppc_xcoff_assembler_info, false);
    writer->asm_file_name = path;
    writer->writer->open_output(cut_normal);
    writer->write_list(&list);
    writer->writer->close_output();
    free_object(writer);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A position in the module's main file (1) or include file (2); file 0
  // is no file.
  tfileposinfo at(std::uint16_t file, std::int32_t line) {
    tfileposinfo p;
    p.file_index = file;
    p.line = line;
    p.module_index = file == 0 ? 0 : static_cast<std::uint16_t>(module_->module_index);
    return p;
  }

  taicpu* nop_at(const tfileposinfo& position) {
    taicpu* nop = taicpu::create_none(powerpc64::a_nop);
    nop->position = position;
    return nop;
  }

  TAsmSymbol* function(const char* name) {
    return data_->enter_plain_symbol_definition(shortstring(name), AB_GLOBAL, AT_FUNCTION, nullptr);
  }

  tsysteminfo saved_target_{};
  tasminfo saved_assembler_{};
  tsysteminfo saved_host_{};
  tsettings saved_settings_{};
  tstabsregisternumber saved_hook_ = nullptr;
  shortstring module_name_{"MAIN"};
  TAsmData* data_ = nullptr;
  TDebugInfoStabx* writer_ = nullptr;
  TAsmList* list_ = nullptr;
  tmodule* module_ = nullptr;
  std::string work_dir_;
};

// One routine's code: line items relative to its first line, one per line,
// none for a lower line until a forced one, an include block put before
// the directive that leads up to its first instruction, no line items
// while they are suppressed, and the end of the function at the last line.
TEST_F(Stabx, LineItemsCountFromTheRoutinesFirstLine) {
  TAsmSymbol* routine = function("FOO");
  list_->append_item(tai_symbol::start_global_symbol(routine, 0));
  list_->append_item(nop_at(at(1, 10)));
  list_->append_item(nop_at(at(1, 10)));
  list_->append_item(nop_at(at(1, 12)));
  list_->append_item(nop_at(at(1, 11)));
  list_->append_item(create<tai_force_line>());
  list_->append_item(nop_at(at(1, 11)));
  list_->append_item(tai_directive::create_with_text(asd_reference, "BAR"));
  list_->append_item(nop_at(at(2, 3)));
  list_->append_item(nop_at(at(1, 13)));
  list_->append_item(tai_marker::create_of_kind(mark_NoLineInfoStart));
  list_->append_item(nop_at(at(1, 14)));
  list_->append_item(tai_marker::create_of_kind(mark_NoLineInfoEnd));
  list_->append_item(nop_at(at(1, 15)));
  list_->append_item(tai_symbol_end::create_for_symbol(routine));
  writer_->append_routine_line_info(list_);
  EXPECT_EQ(text_of(*list_),
            ".globl\tFOO\n"
            "\t.csect FOO[DS],3\n"
            "FOO:\n"
            "\t.llong .FOO, TOC[tc0], 0\n"
            "\t.csect .text[PR]\n"
            ".globl .FOO\n"
            ".FOO:\n"
            "\t.bf 10\n"
            "\t.line 1\n"
            "\tnop\n"
            "\tnop\n"
            "\t.line 3\n"
            "\tnop\n"
            "\tnop\n"
            "\t.line 2\n"
            "\tnop\n"
            "\t.bi \"part.inc\"\n"
            ".ref BAR\n"
            "\t.line 3\n"
            "\tnop\n"
            "\t.ei \"part.inc\"\n"
            "\t.line 4\n"
            "\tnop\n"
            "\tnop\n"
            "\t.line 6\n"
            "\tnop\n"
            "\t.ef 15\n");
}

// Smaller walks, by the stab items they add in list order.
TEST_F(Stabx, LineItemsOfSmallWalks) {
  struct tcase {
    const char* what;
    std::vector<tfileposinfo> lines;  // the instructions after the function symbol
    bool function_end;
    std::vector<std::string> expected;
  };
  const std::vector<tcase> cases = {
      {"a function start without a file change counts from line 0",
       {at(0, 5), at(1, 7), at(1, 8)},
       true,
       {".bf 5", ".line 5", ".line 7", ".line 8", ".ef 8"}},
      {"an include still open at the end is closed before the last item",
       {at(1, 4), at(2, 9)},
       false,
       {".bf 4", ".line 1", ".bi \"part.inc\"", ".line 9", ".ei \"part.inc\""}},
      {"a file the module does not know opens no include",
       {at(1, 4), at(7, 2), at(1, 6)},
       true,
       {".bf 4", ".line 1", ".line 3", ".ef 6"}},
      {"line 0 gives no line item",
       {at(1, 0), at(1, 2)},
       true,
       {".bf 0", ".line 3", ".ef 2"}},
  };
  for (const tcase& c : cases) {
    TAsmList list;
    TAsmSymbol* routine = function("FOO");
    list.append_item(tai_symbol::start_global_symbol(routine, 0));
    for (const tfileposinfo& p : c.lines) list.append_item(nop_at(p));
    if (c.function_end) list.append_item(tai_symbol_end::create_for_symbol(routine));
    writer_->append_routine_line_info(&list);
    std::vector<std::string> stabs;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
      if (static_cast<tai*>(item)->item_kind != ait_stab) continue;
      std::string text = text_of_item(static_cast<tai_stab*>(item));
      stabs.push_back(text);
    }
    EXPECT_EQ(stabs, c.expected) << c.what;
    list.free_all_items();
  }
}

// The routine driver's order: entry symbol, a label that the include's
// items stop at, code from an include file and then from the main file,
// the end symbol.  The routine's stabs take the symbol, the include begin
// and the begin of the function in front of the code; the end symbol
// LT..FOO closes it for the function item's size.
TEST_F(Stabx, RoutineStabsGoBeforeItsCode) {
  auto* def = create<tprocdef>(2, false);
  system_unit_symtable->add_definition(def);
  auto* sym = create<tprocsym>(shortstring("FOO"));
  system_unit_symtable->insert_symbol(sym, false);
  def->routine_symbol = sym;
  def->routine_options.include(po_global);
  def->assign_assembler_name(shortstring("FOO"));
  def->declaration_pos = at(1, 19);

  TAsmSymbol* routine = function("FOO");
  TAsmLabel* label = nullptr;
  data_->create_jump_label(label);
  ++label->reference_count;  // a branch's target
  TAsmList code;
  code.append_item(tai_symbol::start_global_symbol(routine, 0));
  def->set_code_start_item(code.last);
  code.append_item(tai_label::create_for_label(label));
  code.append_item(nop_at(at(2, 5)));
  code.append_item(nop_at(at(1, 20)));
  code.append_item(tai_symbol_end::create_for_symbol(routine));
  def->set_code_end_item(code.last);
  writer_->append_routine_line_info(&code);
  TAsmList* procedures = data_->lists[al_procedures];
  procedures->append_list(code);

  writer_->append_procdef(nullptr, def);
  const std::string n = writer_->type_number_text(void_type);
  EXPECT_EQ(text_of(*procedures),
            ".globl\tFOO\n"
            "\t.csect FOO[DS],3\n"
            "FOO:\n"
            "\t.llong .FOO, TOC[tc0], 0\n"
            "\t.csect .text[PR]\n"
            ".globl .FOO\n"
            ".FOO:\n"
            "\t.stabx \"FOO:F" + n + "\",.FOO,142,0\n"
            "\t.function .FOO,.FOO,16,044,LT..FOO-.FOO\n"
            "\t.bi \"part.inc\"\n"
            "\t.bf 5\n"
            "Lj1:\n"
            "\t.line 1\n"
            "\tnop\n"
            "\t.ei \"part.inc\"\n"
            "\t.line 20\n"
            "\tnop\n"
            "\t.ef 20\n"
            "LT..FOO:\n");
  EXPECT_NE(def->code_start_item(), static_cast<TObject*>(procedures->first)) << "the symbol moved away";

  // Without a begin-of-function item the symbol stays where it was, after
  // the routine's stabs.
  procedures->free_all_items();
  auto* bare = create<tprocdef>(2, false);
  system_unit_symtable->add_definition(bare);
  bare->routine_symbol = sym;
  bare->assign_assembler_name(shortstring("BAR$1"));
  bare->declaration_pos = at(1, 30);
  procedures->append_item(tai_symbol::start_global_symbol(function("BAR$1"), 0));
  bare->set_code_start_item(procedures->last);
  procedures->append_item(nop_at(at(1, 31)));
  procedures->append_item(tai_symbol_end::create_for_symbol(data_->find_symbol(shortstring("BAR$1"))));
  bare->set_code_end_item(procedures->last);
  writer_->append_procdef(nullptr, bare);
  EXPECT_EQ(text_of(*procedures),
            "\t.stabx \"FOO:f" + n + "\",.BAR.1,142,0\n"
            "\t.function .BAR.1,.BAR.1,16,044,LT..BAR.1-.BAR.1\n"
            ".globl\tBAR.1\n"
            "\t.csect BAR.1[DS],3\n"
            "BAR.1:\n"
            "\t.llong .BAR.1, TOC[tc0], 0\n"
            "\t.csect .text[PR]\n"
            ".globl .BAR.1\n"
            ".BAR.1:\n"
            "\tnop\n"
            "LT..BAR.1:\n");
}

// A record of another unit's interface is described under a fresh number
// and named by a second stab; its pointer type takes one named stab; a
// record of the module itself one stab without name.
TEST_F(Stabx, TypesOfAnotherUnitsInterface) {
  ttestmodule* other = new_module("OTHER", 2);
  ttestmodule* own = new_module("MAIN", 3);
  auto record_in = [&](ttestmodule* module, const char* name) {
    auto* table = create<trecordsymtable>(name, 1, 1, 8);
    tfieldvarsym* field = tfieldvarsymclass->construct(shortstring("X"), vs_value, longint_type, tvaroptions());
    table->insert_symbol(field, false);
    table->insert_field(field, vis_public);
    table->align_record_size();
    // A new record enters the table on top of the stack.
    symtable_stack->push_table(module->interface_symtable);
    auto* def = create<trecorddef>(shortstring(name), table);
    symtable_stack->pop_table(module->interface_symtable);
    module->interface_symtable->insert_symbol(create<ttypesym>(shortstring(name), def), false);
    return def;
  };
  trecorddef* foreign = record_in(other, "TREC");
  auto* pointer = create<tpointerdef>(foreign, false);
  other->interface_symtable->add_definition(pointer);
  other->interface_symtable->insert_symbol(create<ttypesym>(shortstring("PREC"), pointer), false);
  trecorddef* local = record_in(own, "TOWN");
  testing_symtable::current_test_module = own;

  writer_->append_definition(list_, foreign);
  writer_->append_definition(list_, pointer);
  writer_->append_definition(list_, local);
  const std::string i = writer_->type_number_text(longint_type);
  const std::string r = writer_->type_number_text(foreign);
  const std::string x = std::to_string(std::stoi(r) + 1);
  const std::string p = writer_->type_number_text(pointer);
  const std::string o = writer_->type_number_text(local);
  EXPECT_EQ(text_of(*list_),
            "\t.stabx \"LONGINT:t" + i + "=r" + i + ";-2147483648;2147483647;\",0,140,0\n"
            "\t.stabx \":T" + x + "=s4X:" + i + ",0,32;;\",0,140,0\n"
            "\t.stabx \"TREC:t" + r + "=" + x + "\",0,140,0\n"
            "\t.stabx \"PREC:t" + p + "=*" + r + "\",0,140,0\n"
            "\t.stabx \":T" + o + "=s4X:" + i + ",0,32;;\",0,140,0\n");
  EXPECT_GT(std::stoi(p), std::stoi(x)) << "the fresh number is not handed out again";
}

// Static variables in memory sit in a static block of the data csect when
// global and of the bss csect otherwise, valued by their lookup name; one
// in a register has no block and the PowerPC table's number; an external
// one gets nothing.
TEST_F(Stabx, StaticVariables) {
  struct tcase {
    const char* what;
    TAsmsymbind binding;  // AB_NONE: not defined in this object
    tvaroptions options;
    TCGLoc kind;
    TRegister reg;
    std::string expected;
  };
  const std::string n = writer_->type_number_text(longint_type);
  const std::vector<tcase> cases = {
      {"global", AB_GLOBAL, {}, LOC_REFERENCE, 0,
       "\t.bs .data[RW]\n\t.stabx \"COUNTER:S" + n + "\",COUNTER,133,0\n\t.es\n"},
      {"local", AB_LOCAL, {}, LOC_REFERENCE, 0,
       "\t.bs _data.bss_\n\t.stabx \"COUNTER:S" + n + "\",COUNTER,133,0\n\t.es\n"},
      {"thread variable", AB_GLOBAL, {vo_is_thread_var}, LOC_REFERENCE, 0,
       "\t.bs .data[RW]\n\t.stabx \"COUNTER:S" + n + "\",COUNTER+4,133,0\n\t.es\n"},
      {"floating-point register", AB_NONE, {}, LOC_CFPUREGISTER, powerpc64::NR_F(14),
       "\t.stabx \"COUNTER:r" + n + "\",46,132,0\n"},
      {"integer register", AB_NONE, {}, LOC_CREGISTER, powerpc64::NR_R(30), "\t.stabx \"COUNTER:r" + n + "\",30,132,0\n"},
      {"external", AB_NONE, {vo_is_external}, LOC_REFERENCE, 0, ""},
  };
  for (const tcase& c : cases) {
    TAsmData* data = create<TAsmData>(&module_name_);
    current_asmdata = data;
    tstaticvarsym* var = tstaticvarsym::construct_with_assembler_name(
        shortstring("COUNTER"), shortstring("U_$MAIN_$$_COUNTER"), vs_value, longint_type);
    // The table gives the symbol its lookup name and frees it.
    auto* table = create<tstaticsymtable>("MAIN", 1);
    table->insert_symbol(var, false);
    var->var_options = c.options;
    var->local_loc.kind = c.kind;
    var->local_loc.register_ = c.reg;
    if (c.binding != AB_NONE)
      data->enter_plain_symbol_definition(shortstring("U_$MAIN_$$_COUNTER"), c.binding, AT_DATA, nullptr);
    TAsmList list;
    writer_->append_staticvarsym(&list, var);
    EXPECT_EQ(text_of(list), c.expected) << c.what;
    list.free_all_items();
    TSymtable::release(table);
    current_asmdata = data_;
    free_object(data);
  }
}

}  // namespace
}  // namespace qxc

#endif
