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

class ProcessorSymbolClasses : public testing_symtable::SymtableFixture {
 protected:
  void TearDown() override {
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
    std::function<TObject*()> make;
    const TClassInfo* expected;
  };
  const shortstring n("N");
  const tcase cases[] = {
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
    EXPECT_EQ(made->class_type(), c.expected);
    free_object(made);
  }
  EXPECT_EQ(crecorddef->info, tcpurecorddef::static_class());
  EXPECT_EQ(carraydef->info, tcpuarraydef::static_class());
  EXPECT_EQ(cforwarddef->info, tcpuforwarddef::static_class());
  EXPECT_EQ(tunitsymclass->info, tcpuunitsym::static_class());
  EXPECT_EQ(tenumsymclass->info, tcpuenumsym::static_class());
  EXPECT_EQ(tabsolutevarsymclass->info, tcpuabsolutevarsym::static_class());
}

TEST_F(ProcessorSymbolClasses, StayInstalledAcrossTheSymbolTablesInitialisation) {
  symcpu_initialisation();
  reset_symtable_state();
  symtable_init();
  EXPECT_EQ(cprocdef->info, tcpuprocdef::static_class());
  EXPECT_EQ(tparavarsymclass->info, tcpuparavarsym::static_class());
  ASSERT_NE(error_definition, nullptr);
  EXPECT_EQ(error_definition->class_type(), tcpuerrordef::static_class());

  back_end_symbol_class_installer = nullptr;
  reset_symtable_state();
  symtable_init();
  EXPECT_EQ(cprocdef->info, tprocdef::static_class()) << "without an installer the base classes come back";
}

}  // namespace
}  // namespace qxc

#endif
