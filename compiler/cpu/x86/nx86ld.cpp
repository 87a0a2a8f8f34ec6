// The x86 load node and its installation.
#include "cpu/x86/nx86ld.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "cpu/x86/cpubase.h"
#include "driver/systems.h"
#include "ncg/ncgutil.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Forms the address of a thread variable on x86 and installs the node class that does it. On Win32
// and Win64 with a thread-variable section, the emitted code passes the symbol's address to a
// runtime helper and takes the returned address as the base of the node's reference. Other targets
// use the inherited path, after which i386 Linux and Android references get a gs segment.
// Installation extends a copy of the load-node record then in force, so that record must already
// be set.
bool nx86ld_windows_threadvars() {
  return target_system.flags.contains(tf_section_threadvars) &&
         (target_system.system == system_i386_Win32 || target_system.system == system_x86_64_win64);
}

}  // namespace

void tx86loadnode::emit_thread_variable_address(tstaticvarsym* sym) {
  if (nx86ld_windows_threadvars()) {
    TAsmList* list = current_asmdata->current_list;
    tprocdef* helper = find_runtime_helper_routine("kzr_tls_add");
    if (helper == nullptr) return;  // reported as an unknown helper
    // The caller-side locations are computed first, because the lookup by index below reads one of
    // them.
    helper->ensure_parameter_locations(callerside);
    TCGPara para;
    paramanager->parameter_location_by_index(helper, 1, para);
    TAsmSymbol* symbol =
        sym->var_options.contains(vo_is_weak_external)
            ? current_asmdata->reference_weak_external_symbol(sym->assembler_name(), AT_DATA)
            : current_asmdata->reference_external_symbol(sym->assembler_name(), AT_DATA,
                                                         needs_indirect_data_access(sym));
    treference variable;
    make_symbol_reference(variable, symbol, 0, 4, tvolatilityset{});
    current_cg->load_address_to_parameter(list, variable, para);
    // The parameter's registers are given back once the address is in them and just before the
    // call uses them.
    paramanager->release_parameter_registers(list, para);
    current_cg->call_helper_by_name(list, "KZR_TLS_ADD");
    // The address the helper left in eax, copied before eax is free again.
    current_cg->reserve_cpu_register(list, NR_EAX);
    const TRegister base = current_cg->new_address_register(list, OS_32);
    current_cg->move_register_to_register(list, OS_32, OS_32, NR_EAX, base);
    current_cg->release_cpu_register(list, NR_EAX);
    make_base_reference(location.reference, base, 0, no_temp_position, location.reference.alignment,
                        tvolatilityset{});
  } else {
    tcgloadnode::emit_thread_variable_address(sym);
  }
  // This follows both branches and changes only the segment, so the base and offset set by the
  // inherited method stay as they are.
  if (target_system.flags.contains(tf_section_threadvars) &&
      (target_system.system == system_i386_linux || target_system.system == system_i386_android))
    location.reference.segment = NR_GS;
}

namespace {
tloadnode_class nx86ld_record{};
}  // namespace

void nx86ld_initialisation() {
  // The whole record is copied first, so entries not assigned below keep their inherited values.
  // The cast on the next statement then overwrites only the tnode_class part.
  nx86ld_record = *loadnode_class;
  static_cast<tnode_class&>(nx86ld_record) = {tx86loadnode::static_class(), &bare_node<tx86loadnode>,
                                              &load_node<tx86loadnode>};
  nx86ld_record.create_load = [](tsym* symbol, TSymtable* symtable) -> tloadnode* {
    if (symbol == nullptr) report_internal_error(200108121);
    return new tx86loadnode(symbol, nullptr, symtable);
  };
  nx86ld_record.create_load_of_routine = [](tsym* symbol, tprocdef* procdef, TSymtable* symtable) -> tloadnode* {
    if (symbol == nullptr) report_internal_error(200108122);
    return new tx86loadnode(symbol, procdef, symtable);
  };
  loadnode_class = &nx86ld_record;
}

}  // namespace qxc
