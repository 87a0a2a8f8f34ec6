// Tests of the processor symbol and definition classes of the back ends
// that have them: the class variables create them once installed, and the
// symbol tables' initialisation keeps them installed.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64) || defined(QXC_CPU_POWERPC64) || defined(QXC_CPU_I386)

#include <functional>

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/symcpu.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/symcpu.h"
#else
#include "cpu/powerpc64/symcpu.h"
#endif
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

namespace qxc {
namespace {

#if defined(QXC_CPU_POWERPC64)
using namespace qxc::powerpc64;
#elif defined(QXC_CPU_I386)
using namespace qxc::x86;
#endif

// Checks that objects made through the class variables, such as corddef or tlabelsymclass, are of
// the processor's own classes, whether constructed directly or loaded from a unit file. The class
// variables are global: install_cpu_symbol_classes redirects them at once, while
// symcpu_initialisation leaves an installer that symtable_init applies. TearDown undoes both, so
// that tests of the base classes in the same program are not affected.
class ProcessorSymbolClasses : public testing_symtable::SymtableFixture {
 protected:
  void TearDown() override {
    // The installer goes first, so that a later initialisation cannot put the processor classes
    // back. The entry loaders are registered again after reset_symsym_state, and the base fixture
    // is torn down last.
    back_end_symbol_class_installer = nullptr;
    reset_symsym_state();
    register_variable_entry_loaders();
    register_definition_entry_loaders();
    SymtableFixture::TearDown();
  }
};

TEST_F(ProcessorSymbolClasses, TheClassVariablesCreateTheProcessorClasses) {
  install_cpu_symbol_classes();
  struct tcase {
    const char* what;
    // Construction is deferred to the loop, where the trace names the case at hand and the object
    // can be freed right after its check.
    std::function<TObject*()> make;
    const TClassInfo* expected;
  };
  const shortstring n("N");
  const Tconstexprint zero = constexprint_from_int64(0);
  // The text file case calls a factory of tfiledef itself and still expects tcpufiledef, so the
  // factory too has to construct through the class variable.
  const tcase cases[] = {
      {"ordinal", [&] { return corddef->construct(s32bit, zero, zero, false); }, tcpuorddef::static_class()},
      {"floating point", [] { return cfloatdef->construct(s64real, false); }, tcpufloatdef::static_class()},
      {"string", [] { return cstringdef->construct(false); }, tcpustringdef::static_class()},
      {"enumeration", [] { return cenumdef->construct(true); }, tcpuenumdef::static_class()},
      {"set", [] { return csetdef->construct(nullptr, 0, 7, false); }, tcpusetdef::static_class()},
      {"file", [] { return cfiledef->construct(ft_untyped, nullptr); }, tcpufiledef::static_class()},
      {"text file", [] { return tfiledef::construct_text(); }, tcpufiledef::static_class()},
      {"variant", [] { return cvariantdef->construct(vt_normalvariant); }, tcpuvariantdef::static_class()},
      {"formal", [] { return cformaldef->construct(true); }, tcpuformaldef::static_class()},
      {"class reference", [] { return cclassrefdef->construct(nullptr); }, tcpuclassrefdef::static_class()},
      {"implemented interface", [] { return cimplementedinterface->construct(nullptr); },
       tcpuimplementedinterface::static_class()},
      {"routine", [] { return cprocdef->construct(2, false); }, tcpuprocdef::static_class()},
      {"routine variable", [] { return cprocvardef->construct(2, false); }, tcpuprocvardef::static_class()},
      {"pointer", [] { return cpointerdef->construct(nullptr, false); }, tcpupointerdef::static_class()},
      {"undefined", [] { return cundefineddef->construct(false); }, tcpuundefineddef::static_class()},
      {"error", [] { return terrordefclass->construct(); }, tcpuerrordef::static_class()},
      {"object", [] { return cobjectdef->construct(odt_class, shortstring("C"), nullptr, false); },
       tcpuobjectdef::static_class()},
      {"label", [&] { return tlabelsymclass->construct(n); }, tcpulabelsym::static_class()},
      {"routine symbol", [&] { return tprocsymclass->construct(n); }, tcpuprocsym::static_class()},
      {"type", [&] { return ttypesymclass->construct(n, nullptr); }, tcputypesym::static_class()},
      {"property", [&] { return tpropertysymclass->construct(n); }, tcpupropertysym::static_class()},
      {"namespace", [&] { return tnamespacesymclass->construct(n); }, tcpunamespacesym::static_class()},
      {"intrinsic", [&] { return tsyssymclass->construct(n, 1); }, tcpusyssym::static_class()},
      {"program parameter", [&] { return tprogramparasymclass->construct(n, 1); },
       tcpuprogramparasym::static_class()},
      {"constant", [&] { return tconstsymclass->construct_value(n, constnil, 0, nullptr); },
       tcpuconstsym::static_class()},
      {"field", [&] { return tfieldvarsymclass->construct(n, vs_value, nullptr, {}); },
       tcpufieldvarsym::static_class()},
      {"local", [&] { return tlocalvarsymclass->construct(n, vs_value, nullptr, {}); },
       tcpulocalvarsym::static_class()},
      {"parameter", [&] { return tparavarsymclass->construct(n, 1, vs_value, nullptr, {}); },
       tcpuparavarsym::static_class()},
      {"static", [&] { return tstaticvarsymclass->construct(n, vs_value, nullptr, {}); },
       tcpustaticvarsym::static_class()},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    TObject* made = c.make();
    // The class descriptors are compared for identity, so an object of the base class does not
    // pass.
    EXPECT_EQ(made->class_type(), c.expected);
    free_object(made);
  }
  // For these six only the class behind the variable is compared; no object is made.
  EXPECT_EQ(crecorddef->info, tcpurecorddef::static_class());
  EXPECT_EQ(carraydef->info, tcpuarraydef::static_class());
  EXPECT_EQ(cforwarddef->info, tcpuforwarddef::static_class());
  EXPECT_EQ(tunitsymclass->info, tcpuunitsym::static_class());
  EXPECT_EQ(tenumsymclass->info, tcpuenumsym::static_class());
  EXPECT_EQ(tabsolutevarsymclass->info, tcpuabsolutevarsym::static_class());
}

// What a unit file gives back is made through the class variables too.
TEST_F(ProcessorSymbolClasses, LoadedDefinitionsAreOfTheProcessorClasses) {
  // Installed before the table is built, as both the originals and the definitions read back are
  // constructed through the class variables.
  install_cpu_symbol_classes();
  testing_symtable::ttestmodule* m = new_module("Main", 1);
  auto* table = static_cast<tglobalsymtable*>(m->interface_symtable);
  struct tcase {
    const char* what;
    tstoreddef* def;
    const TClassInfo* expected;
  };
  // This byte type serves as the base of the set, the pointer, the array and the typed file; as
  // the first case it also stands before them in the table.
  torddef* ordinal = corddef->construct(u8bit, constexprint_from_int64(0), constexprint_from_int64(255), false);
  tarraydef* array = carraydef->construct(0, 3, ordinal);
  array->assign_element_def(ordinal);
  const tcase cases[] = {
      {"ordinal", ordinal, tcpuorddef::static_class()},
      {"floating point", cfloatdef->construct(s64real, false), tcpufloatdef::static_class()},
      {"short string", tstringdef::construct_short(20, false), tcpustringdef::static_class()},
      {"ansistring", tstringdef::construct_ansi(0, false), tcpustringdef::static_class()},
      {"set", csetdef->construct(ordinal, 0, 255, false), tcpusetdef::static_class()},
      {"pointer", cpointerdef->construct(ordinal, false), tcpupointerdef::static_class()},
      {"array", array, tcpuarraydef::static_class()},
      {"formal", cformaldef->construct(false), tcpuformaldef::static_class()},
      {"typed file", tfiledef::construct_typed(ordinal), tcpufiledef::static_class()},
  };
  // Definitions are added in the order of the cases, because the loop below matches loaded item i
  // with cases[i].
  for (const tcase& c : cases) table->add_definition(c.def);
  tglobalsymtable* loaded = write_and_load(m, table, "MAIN");
  // Has to stop the test on a mismatch: with fewer items loaded, item_at below would be asked for
  // positions that do not exist.
  ASSERT_EQ(loaded->definitions->item_count(), static_cast<std::int32_t>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(static_cast<TObject*>(loaded->definitions->item_at(static_cast<std::int32_t>(i)))->class_type(),
              cases[i].expected);
  }
  // The fixture collects internal errors in a list, so one raised while writing or loading could
  // otherwise go unnoticed.
  EXPECT_TRUE(testing_symtable::internal_errors.empty());
}

TEST_F(ProcessorSymbolClasses, StayInstalledAcrossTheSymbolTablesInitialisation) {
  // The initialisation is followed by a reset, so the classes seen after symtable_init come from
  // the installer it left behind and not from a direct installation.
  symcpu_initialisation();
  reset_symtable_state();
  symtable_init();
  EXPECT_EQ(cprocdef->info, tcpuprocdef::static_class());
  EXPECT_EQ(tparavarsymclass->info, tcpuparavarsym::static_class());
  // symtable_init creates the error definition itself. Its processor class shows that the
  // installer runs before that definition is constructed.
  ASSERT_NE(error_definition, nullptr);
  EXPECT_EQ(error_definition->class_type(), tcpuerrordef::static_class());

  // Clearing the installer does not change the class variables by itself; the reset and the new
  // initialisation bring the base classes back.
  back_end_symbol_class_installer = nullptr;
  reset_symtable_state();
  symtable_init();
  EXPECT_EQ(cprocdef->info, tprocdef::static_class()) << "without an installer the base classes come back";
}

}  // namespace
}  // namespace qxc

#endif
