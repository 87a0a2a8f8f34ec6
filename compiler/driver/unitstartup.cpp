// The units of the compiler that have initialisation or finalisation
// sections, in link order, and the running of them at start-up and at the
// end of the process.
#include "driver/unitstartup.h"

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmdef.h"
#include "codegen/cgbase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/sigintguard.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/targets_init.h"
#include "modules/fmodule.h"
#include "ncg/ncgadd.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcal.h"
#include "ncg/ncgcnv.h"
#include "ncg/ncgcon.h"
#include "ncg/ncgflw.h"
#include "ncg/ncginl.h"
#include "ncg/ncgld.h"
#include "ncg/ncgmat.h"
#include "ncg/ncgmem.h"
#include "ncg/ncgobjc.h"
#include "ncg/ncgset.h"
#include "ncg/ncgutil.h"
#include "nodes/nflw.h"
#include "nodes/node.h"
#include "output/assemble.h"
#include "output/cfidwarf.h"
#include "output/dbgdwarf.h"
#include "parser/pparautl.h"
#include "parser/pgentype.h"
#include "parser/psub.h"
#include "scanner/localswitch.h"
#include "scanner/options.h"
#include "symbols/symsym.h"
#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/aasmcpu_spill.h"
#include "cpu/aarch64/agcpugas.h"
#include "cpu/aarch64/aoptcpu.h"
#include "cpu/aarch64/cpupara.h"
#include "cpu/aarch64/cpupi.h"
#include "cpu/aarch64/hlcgcpu.h"
#include "cpu/aarch64/ncpuadd.h"
#include "cpu/aarch64/ncpucnv.h"
#include "cpu/aarch64/ncpuinl.h"
#include "cpu/aarch64/ncpumat.h"
#include "cpu/aarch64/ncpumem.h"
#include "cpu/aarch64/ncpuset.h"
#include "cpu/aarch64/racpugas.h"
#include "cpu/aarch64/symcpu.h"
#include "link/expunix.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/aasmcpu_spill.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/agx86att.h"
#include "cpu/x86/agx86int.h"
#include "cpu/x86/agx86nsm.h"
#include "cpu/x86/aoptcpu.h"
#include "cpu/x86/cpupara.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/hlcgcpu.h"
#include "cpu/x86/n386add.h"
#include "cpu/x86/n386cal.h"
#include "cpu/x86/n386flw.h"
#include "cpu/x86/n386inl.h"
#include "cpu/x86/n386ld.h"
#include "cpu/x86/n386mem.h"
#include "cpu/x86/n386mat.h"
#include "cpu/x86/n386set.h"
#include "cpu/x86/nx86add.h"
#include "cpu/x86/nx86cnv.h"
#include "cpu/x86/nx86con.h"
#include "cpu/x86/nx86ld.h"
#include "cpu/x86/nx86mem.h"
#include "cpu/x86/nx86set.h"
#include "cpu/x86/ra386att.h"
#include "cpu/x86/ra386int.h"
#include "cpu/x86/symcpu.h"
#include "ncg/ncgopt.h"
#include "formats/cpuelf.h"
#include "formats/dbgstabs.h"
#include "formats/ogcoff.h"
#include "formats/ognlm.h"
#include "formats/ogmacho.h"
#include "link/expunix.h"
#include "targets/t_aros.h"
#include "targets/t_beos.h"
#include "targets/t_bsd.h"
#include "targets/t_embed.h"
#include "targets/t_emx.h"
#include "targets/t_go32v2.h"
#include "targets/t_haiku.h"
#include "targets/t_nativent.h"
#include "targets/t_nwl.h"
#include "targets/t_nwm.h"
#include "targets/t_os2.h"
#include "targets/t_sunos.h"
#include "targets/t_symbian.h"
#include "targets/t_watcom.h"
#include "targets/t_wdosx.h"
#include "targets/t_win.h"
#elif defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/aasmcpu_spill.h"
#include "cpu/powerpc64/agppcgas.h"
#include "cpu/powerpc64/aoptcpu.h"
#include "cpu/powerpc64/cgppc.h"
#include "cpu/powerpc64/cpupara.h"
#include "cpu/powerpc64/cpupi.h"
#include "cpu/powerpc64/dbgstabx.h"
#include "formats/dbgstabs.h"
#include "cpu/powerpc64/hlcgcpu.h"
#include "cpu/powerpc64/nppcadd.h"
#include "cpu/powerpc64/nppccal.h"
#include "cpu/powerpc64/nppccnv.h"
#include "cpu/powerpc64/nppcinl.h"
#include "cpu/powerpc64/nppcmat.h"
#include "cpu/powerpc64/nppcset.h"
#include "cpu/powerpc64/rappcgas.h"
#include "cpu/powerpc64/symcpu.h"
#include "cpu/powerpc64/t_aix.h"
#include "link/expunix.h"
#endif

namespace qxc {
namespace {

// The export table's forwarding routines are written with the back end's generators.
void unitstartup_install_export_generators() { make_export_code_generators = &make_code_generators; }

// The stabs writer numbers registers by the back end's own table.
#if defined(QXC_CPU_I386)
void unitstartup_install_stabs_register_numbers() {
  // The lambda captures nothing, so the hook depends on no object that has to outlive this call.
  // The table runs this function directly after dbgstabs_initialisation, which makes the value
  // assigned here the one that stands once both rows have run. In the AArch64 branch neither this
  // function nor its row is compiled, so a change to the conditions here has to be matched by the
  // one around the dbgstabs rows.
  stabs_register_number_hook = [](TRegister reg) -> std::int32_t {
    // Kept as a signed int so that the test on the next line can still tell a zero or negative
    // result from a usable index.
    const int index = find_x86_register_index(reg);
    // Index 0 counts as no register, just like a negative one: both give -1, and entry 0 of the
    // table is never read through this hook. An index of 5 returns x86_stabs_register_numbers[5].
    // The cast must come after the test, because -1 turned into std::size_t would be a huge index.
    // Only the lower end is tested, so the number table needs an entry for every index the search
    // can return.
    return index <= 0 ? -1 : x86_stabs_register_numbers[static_cast<std::size_t>(index)];
  };
}
#elif defined(QXC_CPU_POWERPC64)
// Has the same name as the i386 version, and only one of the two is compiled, so a single row of
// the table serves both back ends.
void unitstartup_install_stabs_register_numbers() {
  // The back end's function already yields the stabs number, so its result goes out unchanged;
  // unlike the i386 hook, no index is tested and no -1 is put in here.
  stabs_register_number_hook = [](TRegister reg) -> std::int32_t { return powerpc64::stabs_register_number(reg); };
}
#endif

// One row of the start-up table. The rows are written as positional brace lists, so the order of
// these three fields must not change without rewriting every row. Both section members are plain
// function pointers without arguments; a lambda can stand in a row, as for hlcgcpu, only as long
// as it captures nothing.
struct tunitstartup {
  // A label for the reader of the table. The place of a row decides when it runs, not this text,
  // so one unit may have several rows told apart by a remark in parentheses, as aasmcpu and node
  // do.
  const char* unit_name;
  // Null for a unit that only has something to clean up, such as cfileutl, options, assemble or
  // paramgr. Such a row still holds a place in the order and is counted like the others.
  void (*initialisation)();
  // Null for a unit with nothing to undo, which is the case for the larger part of the table.
  void (*finalisation)();
};

// The units with initialisation or finalisation sections, in link order.
// Units that are still to come keep their place as comments.
const tunitstartup startup_units[] = {
    {"utilroutines", &utilroutines_initialisation, nullptr},
    {"systems", &systems_initialisation, &systems_finalisation},
    {"cfileutl", nullptr, &cfileutl_finalisation},
    {"globals", &globals_initialisation, &globals_finalisation},
    {"fmodule", &fmodule_initialisation, nullptr},
    // kzpkg
    {"cgbase", &cgbase_initialisation, &cgbase_finalisation},
    {"aasmdata", &aasmdata_initialisation, nullptr},
    {"procinfo", &procinfo_initialisation, nullptr},
    // link
    {"aasmcnst", &aasmcnst_initialisation, nullptr},
    {"symcpu", &symcpu_initialisation, nullptr},
    // nopt, dbgbase, optutils, optdfa
    {"cpupara", &cpupara_initialisation, nullptr},
    // ngtcon
    {"aoptcpu", &aoptcpu_initialisation, nullptr},
#if defined(QXC_CPU_AARCH64) || defined(QXC_CPU_I386)
    {"cpupi", &set_procinfo_class, nullptr},
#elif defined(QXC_CPU_POWERPC64)
    {"cgppc", &powerpc64::cgppc_initialisation, nullptr},
    {"cpupi", &set_procinfo_class, nullptr},
#endif
    {"hlcgcpu", [] { code_generator_maker = &make_code_generators; }, nullptr},
    {"options", nullptr, &options_finalisation},
    {"assemble", nullptr, &assemble_finalisation},
    {"scanner (local switches)", &localswitch_initialisation, nullptr},
    {"aasmcpu", &aasmcpu_initialisation, nullptr},
    {"aasmcpu (spill instructions)", &aasmcpu_spill_initialisation, nullptr},
    {"symsym", &symsym_initialisation, nullptr},
    {"node", &node_initialisation, nullptr},
    {"node (stored trees)", &node_tree_storage_initialisation, nullptr},
    {"nflw", &nflw_initialisation, nullptr},
    {"pparautl", &pparautl_initialisation, nullptr},
    {"pgentype", &pgentype_initialisation, nullptr},
    {"ncgutil", &ncgutil_initialisation, nullptr},
    {"messageout", &messageout_initialisation, &messageout_finalisation},
    {"sigintguard", &sigintguard_initialisation, &sigintguard_finalisation},
    // the code-generator node units, ncgbas first and ncpuset last
    {"ncgbas", &ncgbas_initialisation, nullptr},
    {"ncgflw", &ncgflw_initialisation, nullptr},
    {"ncgcon", &ncgcon_initialisation, nullptr},
    {"ncgld", &ncgld_initialisation, nullptr},
    {"ncgcal", &ncgcal_initialisation, nullptr},
    {"ncgadd", &ncgadd_initialisation, nullptr},
    {"ncgmat", &ncgmat_initialisation, nullptr},
    {"ncgcnv", &ncgcnv_initialisation, nullptr},
    {"ncgmem", &ncgmem_initialisation, nullptr},
    {"ncgset", &ncgset_initialisation, nullptr},
    {"ncginl", &ncginl_initialisation, nullptr},
    {"ncgobjc", &ncgobjc_initialisation, nullptr},
#if defined(QXC_CPU_AARCH64)
    // each back-end class after the one it replaces; ncpuset last
    {"ncpuadd", &ncpuadd_initialisation, nullptr},
    {"ncpumat", &ncpumat_initialisation, nullptr},
    {"ncpucnv", &ncpucnv_initialisation, nullptr},
    {"ncpumem", &ncpumem_initialisation, nullptr},
    {"ncpuinl", &ncpuinl_initialisation, nullptr},
    {"ncpuset", &ncpuset_initialisation, nullptr},
#elif defined(QXC_CPU_POWERPC64)
    // each back-end class after the one it replaces
    {"nppcadd", &nppcadd_initialisation, nullptr},
    {"nppcmat", &nppcmat_initialisation, nullptr},
    {"nppccnv", &nppccnv_initialisation, nullptr},
    {"nppccal", &nppccal_initialisation, nullptr},
    {"nppcinl", &nppcinl_initialisation, nullptr},
    {"nppcset", &nppcset_initialisation, nullptr},
#elif defined(QXC_CPU_I386)
    // each back-end class after the one it replaces, the x86 units before
    // the i386 ones
    {"nx86con", &nx86con_initialisation, nullptr},
    {"nx86ld", &nx86ld_initialisation, nullptr},
    {"nx86cnv", &nx86cnv_initialisation, nullptr},
    {"nx86mem", &nx86mem_initialisation, nullptr},
    {"nx86set", &nx86set_initialisation, nullptr},
    {"nx86add", &register_nx86add_classes, nullptr},
    {"n386cal", &n386cal_initialisation, nullptr},
    {"n386ld", &n386ld_initialisation, nullptr},
    {"n386add", &register_n386add_classes, nullptr},
    {"n386mem", &n386mem_initialisation, nullptr},
    {"n386set", &n386set_initialisation, nullptr},
    {"n386mat", &n386mat_initialisation, nullptr},
    {"n386inl", &n386inl_initialisation, nullptr},
    {"ncgopt", &ncgopt_initialisation, nullptr},
    {"n386flw", &n386flw_initialisation, nullptr},
#endif
    {"aasmdef", &aasmdef_initialisation, nullptr},
    // targetdesclinux, t_linux, targetdescdarwin, t_darwin, targetdescandroid,
    // t_android
    {"target units", &init_target_units, nullptr},
#if defined(QXC_CPU_I386)
    {"t_bsd", &t_bsd_initialisation, nullptr},
    {"t_sunos", &t_sunos_initialisation, nullptr},
    {"t_win", &t_win_initialisation, nullptr},
    {"t_nativent", &t_nativent_initialisation, nullptr},
    {"t_go32v2", &t_go32v2_initialisation, nullptr},
    {"t_wdosx", &t_wdosx_initialisation, nullptr},
    {"t_watcom", &t_watcom_initialisation, nullptr},
    {"t_beos", &t_beos_initialisation, nullptr},
    {"t_haiku", &t_haiku_initialisation, nullptr},
    {"t_symbian", &t_symbian_initialisation, nullptr},
    {"t_embed", &t_embed_initialisation, nullptr},
    {"t_aros", &t_aros_initialisation, nullptr},
    {"t_emx", &t_emx_initialisation, nullptr},
    {"t_os2", &t_os2_initialisation, nullptr},
    {"t_nwm", &t_nwm_initialisation, nullptr},
    {"t_nwl", &t_nwl_initialisation, nullptr},
#endif
#if defined(QXC_CPU_POWERPC64)
    {"t_aix", &t_aix_initialisation, nullptr},
#endif
#if defined(QXC_CPU_AARCH64)
    {"agcpugas", &agcpugas_initialisation, nullptr},
    {"hlcgcpu (export tables)", &unitstartup_install_export_generators, nullptr},
#elif defined(QXC_CPU_I386)
    {"agx86att", &agx86att_initialisation, nullptr},
    {"agx86int", &agx86int_initialisation, nullptr},
    {"agx86nsm", &agx86nsm_initialisation, nullptr},
    {"cpuelf", &cpuelf_initialisation, nullptr},
    {"ogcoff", &ogcoff_initialisation, nullptr},
    {"ognlm", &ognlm_initialisation, nullptr},
    {"ogmacho", &ogmacho_initialisation, nullptr},
    {"hlcgcpu (export tables)", &unitstartup_install_export_generators, nullptr},
#elif defined(QXC_CPU_POWERPC64)
    {"agppcgas", &agppcgas_initialisation, nullptr},
    {"hlcgcpu (export tables)", &unitstartup_install_export_generators, nullptr},
#endif
#if defined(QXC_CPU_AARCH64)
    {"racpugas", &racpugas_initialisation, nullptr},
#elif defined(QXC_CPU_I386)
    {"ra386att", &ra386att_initialisation, nullptr},
    {"ra386int", &ra386int_initialisation, nullptr},
#elif defined(QXC_CPU_POWERPC64)
    {"rappcgas", &rappcgas_initialisation, nullptr},
#endif
    {"dbgdwarf", &dbgdwarf_initialisation, nullptr},
#if defined(QXC_CPU_I386) || defined(QXC_CPU_POWERPC64)
    {"dbgstabs", &dbgstabs_initialisation, nullptr},
    {"dbgstabs (register numbers)", &unitstartup_install_stabs_register_numbers, nullptr},
#endif
#if defined(QXC_CPU_POWERPC64)
    {"dbgstabx", &dbgstabx_initialisation, nullptr},
#endif
    {"cfidwarf", &cfidwarf_initialisation, nullptr},
    // finalisation only: rabase
    {"paramgr", nullptr, &paramgr_finalisation},
};

// Number of leading rows of startup_units that are done, and so also the index of the next row to
// start. Rows 0 to count - 1 are the ones finalise_compiler_units still owes a finalisation; 0
// means nothing is started or everything has been undone. Both functions below share it, and it
// must never exceed the number of rows, since the finalising loop uses it as an index.
int initialised_unit_count = 0;

}  // namespace

// Has to start with the counter at 0, so a second call is valid only after finalise_compiler_units
// has run. The loop begins at the first row each time while the counter goes on from its present
// value, and the two agree only from a start at 0.
void initialise_compiler_units() {
  // The order of the rows is the order of execution, and later rows build on earlier ones. For
  // example, systems_initialisation empties the host and target descriptions, so it has to run
  // before the target units that define them; placed after them, it would wipe out what they had
  // set. A new unit therefore belongs behind everything its initialisation uses or overrides.
  for (const tunitstartup& unit : startup_units) {
    // Rows that only finalise are passed over here, but the count below still includes them;
    // otherwise their finalisation would never be reached and the counter would no longer match
    // the row index.
    if (unit.initialisation != nullptr) unit.initialisation();
    // Raised only after the initialisation has returned. If the one of globals, row 3, were left
    // by an exception, the count would stay at 3: finalising would then cover cfileutl, systems
    // and utilroutines, but not globals itself, whose set-up is incomplete.
    ++initialised_unit_count;
  }
}

// Reverse link order; only the units whose initialisation has run.
void finalise_compiler_units() {
  // With the counter at 0 the loop does nothing, so a call before any initialisation, or a second
  // call after a complete run, has no effect.
  while (initialised_unit_count > 0) {
    // Lowered before the row is used, for two reasons. The count is one more than the index of the
    // last started row: a count of 3 gives row 2, cfileutl. And the row is already struck off when
    // its finalisation runs, so if that calls this function again or is left by an exception, the
    // next pass goes on with the row before it and does not finalise the same unit twice.
    --initialised_unit_count;
    const tunitstartup& unit = startup_units[initialised_unit_count];
    // Going backwards lets a unit still use those listed before it while it cleans up. After a
    // full start paramgr is finalised first and systems last, so the registered descriptions that
    // systems_finalisation frees still exist while globals, options, assemble and the others shut
    // down.
    if (unit.finalisation != nullptr) unit.finalisation();
  }
}

}  // namespace qxc
