// Tests of the x86 pointer kinds and the i386 symbol classes: names and
// sizes by kind, one shared pointer per definition and kind, kinds and
// segment flags and system-call data kept through a compiled unit, routine
// addresses of a kind.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <iterator>
#include <string>
#include <vector>

#include "cpu/x86/symcpu.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

namespace qxc {
namespace {

using namespace qxc::x86;

// Each test works on one fresh unit U whose interface symtable holds the definition and type
// symbol of LongInt. Pointers and routines made by a test are entered there, so a write and reload
// of the unit carries them along.
class X86Symbols : public testing_symtable::SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    // The installation comes before the first definition is created, because the tests expect the
    // objects they construct to be of the CPU classes.
    install_cpu_symbol_classes();
    module_ = new_module("U", 1);
    integer_ = create<torddef>(s32bit, constexprint_from_int64(0), constexprint_from_int64(0), false);
    module_->interface_symtable->add_definition(integer_);
    module_->interface_symtable->insert_symbol(create<ttypesym>("LongInt", integer_), false);
  }
  // The installer, the symbol state and the entry loaders are global, so they are put back here;
  // otherwise a later test that wants the plain symbol classes would inherit the i386 ones. The
  // base fixture goes last, in reverse of SetUp.
  void TearDown() override {
    back_end_symbol_class_installer = nullptr;
    reset_symsym_state();
    register_variable_entry_loaders();
    register_definition_entry_loaders();
    SymtableFixture::TearDown();
  }
  // Makes a new definition on every call, unlike shared_pointer_of_kind, and enters it in the
  // unit. The order of calls is therefore the order of the pointer definitions in the symtable.
  tx86pointerdef* pointer_of_kind(tx86pointertyp kind) {
    tx86pointerdef* def = tx86pointerdef::construct_with_kind(integer_, kind, false);
    module_->interface_symtable->add_definition(def);
    return def;
  }

  testing_symtable::ttestmodule* module_ = nullptr;
  torddef* integer_ = nullptr;
};

TEST_F(X86Symbols, PointerKindsNameAndSizeThePointer) {
  struct tcase {
    tx86pointertyp kind;
    const char* name;
    asizeint size;
  };
  // A near pointer is a 4-byte offset, whatever segment register it is tied to. Far and huge
  // pointers add a 2-byte selector: 4 + 2 = 6.
  const tcase cases[] = {{x86pt_near, "^LongInt", 4},
                         {x86pt_near_fs, "^LongInt;near 'FS'", 4},
                         {x86pt_near_cs, "^LongInt;near 'CS'", 4},
                         {x86pt_far, "^LongInt;far", 6},
                         {x86pt_huge, "^LongInt;huge", 6}};
  for (const tcase& c : cases) {
    tx86pointerdef* def = pointer_of_kind(c.kind);
    // The object was requested through tx86pointerdef, but must come out as the installed CPU
    // class.
    EXPECT_EQ(def->class_type(), tcpupointerdef::static_class());
    EXPECT_EQ(std::string(def->type_display_name().str()), c.name);
    EXPECT_EQ(def->byte_size(), c.size) << c.name;
    // The copy must keep the kind. It is entered in no symtable, so the test frees it itself.
    auto* copy = static_cast<tx86pointerdef*>(def->make_distinct_copy());
    EXPECT_EQ(copy->x86_pointer_kind, c.kind) << c.name;
    free_object(copy);
  }
  // Every call makes another object, so the true result below shows that kinds are compared and
  // not object identity.
  tx86pointerdef* far = pointer_of_kind(x86pt_far);
  EXPECT_FALSE(pointer_of_kind(x86pt_near)->same_address_kind_as(far));
  EXPECT_TRUE(pointer_of_kind(x86pt_far)->same_address_kind_as(far));
}

TEST_F(X86Symbols, OneSharedPointerPerDefinitionAndKind) {
  // Two requests with the same definition and kind must give the same object, and another kind
  // must give another one.
  tx86pointerdef* fs = tx86pointerdef::shared_pointer_of_kind(integer_, x86pt_near_fs);
  EXPECT_EQ(tx86pointerdef::shared_pointer_of_kind(integer_, x86pt_near_fs), fs);
  EXPECT_EQ(fs->x86_pointer_kind, x86pt_near_fs);
  tx86pointerdef* gs = tx86pointerdef::shared_pointer_of_kind(integer_, x86pt_near_gs);
  EXPECT_NE(gs, fs);
  tx86pointerdef* near = tx86pointerdef::shared_pointer_of_kind(integer_, x86pt_near);
  EXPECT_EQ(near, tpointerdef::shared_pointer_to(integer_)) << "the default kind is the plain shared pointer";
  EXPECT_EQ(near->x86_pointer_kind, x86pt_near);
  // The far kind has not been requested in this test before, so an existing pointer cannot answer
  // the call. Making a new one without a current module must end in this internal error.
  testing_symtable::current_test_module = nullptr;
  EXPECT_EQ(internal_error_of([&] { tx86pointerdef::shared_pointer_of_kind(integer_, x86pt_far); }), 2011071101);
}

TEST_F(X86Symbols, KindsAndSegmentFlagsComeBackFromACompiledUnit) {
  // The order FS, far, near is what the list of loaded kinds is compared with further down.
  pointer_of_kind(x86pt_near_fs);
  pointer_of_kind(x86pt_far);
  pointer_of_kind(x86pt_near);
  // Construction goes through the class variable, which the installer has set to the CPU class;
  // the cast relies on that.
  auto* at_address = static_cast<tcpuabsolutevarsym*>(tabsolutevarsymclass->construct("Screen", integer_));
  at_address->abs_kind = toaddr;
  at_address->address = 0xB8000;
  at_address->segment_flag = 1;
  module_->interface_symtable->insert_symbol(at_address, false);
  tglobalsymtable* loaded = write_and_load(module_, static_cast<tglobalsymtable*>(module_->interface_symtable), "U");
  std::vector<tx86pointertyp> kinds;
  for (std::int32_t i = 0; i < loaded->definitions->item_count(); ++i) {
    auto* d = static_cast<tdef*>(loaded->definitions->item_at(i));
    // The loaded unit also holds the LongInt definition, so everything but pointers is passed
    // over.
    if (d->def_kind != pointerdef) continue;
    EXPECT_EQ(d->class_type(), tcpupointerdef::static_class());
    kinds.push_back(static_cast<tx86pointerdef*>(d)->x86_pointer_kind);
  }
  EXPECT_EQ(kinds, (std::vector<tx86pointertyp>{x86pt_near_fs, x86pt_far, x86pt_near}));
  // The symbol was inserted as Screen and is looked up by its upper-case name.
  auto* back = static_cast<tsym*>(loaded->find_plain("SCREEN"));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->class_type(), tcpuabsolutevarsym::static_class());
  EXPECT_EQ(static_cast<tcpuabsolutevarsym*>(back)->segment_flag, 1);
  EXPECT_EQ(static_cast<tcpuabsolutevarsym*>(back)->address, 0xB8000u);
}

TEST_F(X86Symbols, SystemCallDataComesBackFromACompiledUnit) {
  // The routines with a library base point to this symbol. After loading, they must point to the
  // loaded symbol of that name, not to this object.
  auto* base = create<tstaticvarsym>("LibBase", vs_value, integer_, tvaroptions{});
  module_->interface_symtable->insert_symbol(base, false);
  struct tcase {
    tproccalloption convention;
    bool library_base;
    // The last row stores 65535 * 4 = 262140, which does not fit in 16 bits, so a number cut to a
    // word on its way through the unit would be noticed.
    std::uint32_t number;
    std::uint16_t second_number;
  };
  // Each routine is read after the one before it: a field read that was
  // not written shifts every later one.
  const tcase cases[] = {{pocall_syscall, true, 20, 0},
                         {pocall_syscall, false, 0xA0C1, 7},
                         {pocall_cdecl, false, 0, 0},
                         {pocall_syscall, true, 65535 * 4, 65535}};
  for (const tcase& c : cases) {
    tprocdef* routine = tprocdef::construct(1, false);
    ASSERT_EQ(routine->class_type(), tcpuprocdef::static_class());
    routine->calling_convention = c.convention;
    routine->syscall_number = c.number;
    routine->syscall_second_number = c.second_number;
    // The option and the symbol are set together; a row without a library base must come back with
    // neither.
    if (c.library_base) {
      routine->routine_options.include(po_syscall_has_libsym);
      routine->syscall_library_symbol = base;
    }
    module_->interface_symtable->add_definition(routine);
  }
  tglobalsymtable* loaded = write_and_load(module_, static_cast<tglobalsymtable*>(module_->interface_symtable), "U");
  auto* base_back = static_cast<tsym*>(loaded->find_plain("LIBBASE"));
  ASSERT_NE(base_back, nullptr);
  std::vector<tprocdef*> routines;
  // Definitions keep their order, so the routine at index i belongs to row i. LongInt is filtered
  // out by its kind.
  for (std::int32_t i = 0; i < loaded->definitions->item_count(); ++i) {
    auto* d = static_cast<tdef*>(loaded->definitions->item_at(i));
    if (d->def_kind == procdef) routines.push_back(static_cast<tprocdef*>(d));
  }
  // Stops the test on a different count, since the loop below indexes the rows by routine.
  ASSERT_EQ(routines.size(), std::size(cases));
  for (std::size_t i = 0; i < routines.size(); ++i) {
    const tcase& c = cases[i];
    tprocdef* back = routines[i];
    EXPECT_EQ(back->class_type(), tcpuprocdef::static_class());
    EXPECT_EQ(back->calling_convention, c.convention) << i;
    EXPECT_EQ(back->syscall_number, c.number) << i;
    EXPECT_EQ(back->syscall_second_number, c.second_number) << i;
    EXPECT_EQ(back->syscall_library_symbol, c.library_base ? base_back : nullptr) << i;
    EXPECT_EQ(back->routine_options.contains(po_syscall_has_libsym), c.library_base) << i;
  }
  // A copy of the signature calls the same system routine.
  auto* copy = static_cast<tprocdef*>(routines[0]->copy_signature_as(procdef, pc_normal, shortstring()));
  // Routine 0 comes from the first row, hence the loaded base symbol and the number 20.
  EXPECT_EQ(copy->syscall_library_symbol, base_back);
  EXPECT_EQ(copy->syscall_number, 20u);
  // A copy without an owner is handed to the loaded symtable. One that already has an owner is
  // left where it is, so that it is not entered twice.
  if (copy->owner == nullptr) loaded->add_definition(copy);
}

TEST_F(X86Symbols, RoutineAddressesFitPointersOfTheirKind) {
  // The type is created through the class variable and entered in no symtable, so the test frees
  // it at the end.
  tprocvardef* routine_type = cprocvardef->construct(1, false);
  EXPECT_EQ(routine_type->class_type(), tcpuprocvardef::static_class());
  EXPECT_TRUE(routine_type->is_compatible_with_pointer(pointer_of_kind(x86pt_near)));
  EXPECT_FALSE(routine_type->is_compatible_with_pointer(pointer_of_kind(x86pt_far)));
  // The register convention pushes its stack parameters from left to right, cdecl from right to
  // left. The same object is switched between them, so only the convention decides the answer.
  routine_type->calling_convention = pocall_register;
  EXPECT_TRUE(i386_pushes_parameters_left_to_right(routine_type));
  routine_type->calling_convention = pocall_cdecl;
  EXPECT_FALSE(i386_pushes_parameters_left_to_right(routine_type));
  free_object(routine_type);
}

}  // namespace
}  // namespace qxc

#endif
