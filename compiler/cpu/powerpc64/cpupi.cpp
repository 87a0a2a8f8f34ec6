// The PowerPC64 routine state: frame size, temporaries and the fix-up of
// far branches.
#include "cpu/powerpc64/cpupi.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/tgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc::powerpc64 {

namespace {

// The usable area below the stack pointer of a routine without a frame.
constexpr std::int64_t cpupi_red_zone = 288;

// Rounds the magnitude up to 16: -1 gives -16.
std::int64_t cpupi_round16(std::int64_t value) {
  // Integer division drops the remainder, so a negative value is negated first to round away from
  // zero: 33 gives 48, -20 gives -32, and 0 stays 0.
  if (value < 0) return -((-value + 15) / 16 * 16);
  return (value + 15) / 16 * 16;
}

bool cpupi_is_assembler(const tprocinfo* info) {
  return info->procdef != nullptr && info->procdef->routine_options.contains(po_assembler);
}

}  // namespace

std::int64_t linkage_area_size() { return target_system.abi == abi_powerpc_elfv2 ? 32 : 48; }

tcpuprocinfo::tcpuprocinfo(tprocinfo* parent_info) : tcgprocinfo(parent_info) {
  frame_pointer = NR_STACK_POINTER_REG;
  max_outgoing_parameter_area = 0;
}

void tcpuprocinfo::compute_frame_size() { frame_size = stack_frame_size(18, 18); }

std::int64_t tcpuprocinfo::stack_frame_size(int general_registers, int fpu_registers) {
  // Without a temporary generator both bounds are 0, which counts below as having no temporaries.
  const std::int64_t first = current_tg != nullptr ? current_tg->first_temp : 0;
  const std::int64_t last = current_tg != nullptr ? current_tg->last_temp : 0;
  // An assembler routine's frame holds just its temporaries: the register counts passed in are
  // ignored, and a `last_temp` of 0 means no frame.
  if (cpupi_is_assembler(this)) {
    const std::int64_t size = cpupi_round16(last);
    needs_stack_frame = size != 0;
    return size;
  }
  // With 18 and 18 registers this is 144 + 144 = 288, exactly the limit tested next, so even the
  // largest save area leaves a leaf routine without temporaries frameless.
  std::int64_t size = cpupi_round16(8 * general_registers + 8 * fpu_registers);
  if (!flags.contains(pi_do_call) && first == last && size <= cpupi_red_zone) {
    needs_stack_frame = false;
    return size;
  }
  needs_stack_frame = true;
  // Temporaries start above the linkage and outgoing parameter areas, so `last` already covers
  // those and only the saves are added: 288 + 120 = 408 gives 416.
  return cpupi_round16(size + last);
}

void tcpuprocinfo::set_up_temp_area() {
  const std::int64_t linkage = linkage_area_size();
  if (!cpupi_is_assembler(this)) {
    // The start is computed once from `max_outgoing_parameter_area`, so that value must be final
    // by now; a larger one later would reach into the temporaries. With a linkage area of 48 and
    // 64 bytes of parameters the start is 112.
    std::int64_t offset = cpupi_round16(linkage + max_outgoing_parameter_area);
    const std::int64_t profiled_minimum = target_system.abi == abi_powerpc_elfv2 ? 96 : 112;
    if (initial_settings.module_switches.contains(cs_profile) && offset < profiled_minimum) offset = profiled_minimum;
    current_tg->set_temp_area_start(static_cast<std::int32_t>(offset));
    return;
  }
  // An assembler routine gets temporaries only for referenced locals.
  TSymtable* locals = procdef != nullptr ? procdef->local_table : nullptr;
  if (locals == nullptr || locals->table_kind != localsymtable || locals->symbols == nullptr) return;
  for (std::int32_t i = 0; i < locals->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(locals->symbols->item_at(i));
    // One referenced local or parameter is enough to set the start, directly above the linkage
    // area; with none the generator is left untouched.
    if ((sym->sym_kind == localvarsym || sym->sym_kind == paravarsym) && sym->ref_count > 0) {
      current_tg->set_temp_area_start(static_cast<std::int32_t>(linkage));
      return;
    }
  }
}

void tcpuprocinfo::reserve_got_base_register() {
  if (target_system.system == system_powerpc64_darwin &&
      current_settings.module_switches.contains(cs_create_pic) && current_cg != nullptr)
    got_register = current_cg->new_address_register(code, OS_64);
}

void tcpuprocinfo::post_process_code() { fix_out_of_range_branches(code); }

TAsmLabel* pic_base_label(tprocinfo* info) {
  TAsmLabel* label = nullptr;
  if (info != nullptr && info->is_a(tcpuprocinfo::static_class())) {
    auto* cpu = static_cast<tcpuprocinfo*>(info);
    // The label is kept in the routine state, so later requests for the same routine get the same
    // one.
    if (cpu->pic_base == nullptr) current_asmdata->create_jump_label(cpu->pic_base);
    return cpu->pic_base;
  }
  // Nothing stores this label, so each call that gets here returns a different one.
  current_asmdata->create_jump_label(label);
  return label;
}

namespace {
tprocinfo* cpupi_create_procinfo(tprocinfo* parent) { return create<tcpuprocinfo>(parent); }
}  // namespace

const tprocinfo_class tcpuprocinfo_record = {tcpuprocinfo::static_class(), &cpupi_create_procinfo};

void set_procinfo_class() { procinfo_class = &tcpuprocinfo_record; }

}  // namespace qxc::powerpc64
