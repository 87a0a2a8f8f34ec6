// System-call conventions: the table of conventions, the default of each
// target and the default of the compilation.
#include "parser/syscallconv.h"

#include "codegen/paramgr.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/ncon.h"
#include "nodes/node.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "scanner/scanner.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool is_syscall_option(tprocoption option) {
  return option >= po_syscall && option <= po_syscall_basereg;
}

struct tsyscalldefault {
  tsystem system;
  tprocoption option;
};

constexpr tsyscalldefault target_defaults[] = {
    {system_arm_palmos, po_syscall},           {system_m68k_PalmOS, po_syscall},
    {system_m68k_Atari, po_syscall},           {system_m68k_Amiga, po_syscall_legacy},
    {system_powerpc_Amiga, po_syscall_basefirst}, {system_powerpc_MorphOS, po_syscall_legacy},
    {system_arm_aros, po_syscall_baselast},    {system_i386_aros, po_syscall_baselast},
    {system_x86_64_aros, po_syscall_baselast},
};

// Any value but a system-call member: none chosen yet.
tprocoption default_convention = po_none;

constexpr tsystemset default_only_targets{system_m68k_Amiga, system_m68k_Atari, system_m68k_PalmOS,
                                          system_powerpc_Amiga, system_arm_palmos};
constexpr tsystemset keyword_targets{system_powerpc_MorphOS, system_i386_aros, system_x86_64_aros,
                                     system_arm_aros};
constexpr tsystemset aros_targets{system_i386_aros, system_x86_64_aros, system_arm_aros};

// The hidden parameter after every declared one (their numbers are 10, 20, ...).
constexpr std::uint16_t library_base_last_number = 65532;
constexpr std::uint16_t library_base_first_number = 9;

// An integer constant; false (with 03035 when it is a constant out of
// range) when it is none within lo..hi.
bool read_call_number(std::int64_t lo, std::int64_t hi, std::int64_t& number, bool with_bounds) {
  tnode* n = parse_typed_expression(texprflags{ef_accept_equal});
  bool ok = false;
  if (n->nodetype == ordconstn && is_integer_type(static_cast<tordconstnode*>(n)->typedef_)) {
    const Tconstexprint value = static_cast<tordconstnode*>(n)->value;
    if (!value.overflow && constexprint_greater_equal(value, constexprint_from_int64(lo)) &&
        constexprint_less_equal(value, constexprint_from_int64(hi))) {
      number = value.svalue;
      ok = true;
    } else if (with_bounds) {
      emit_message3(type_e_range_check_error_while, constexprint_to_text(value).view(), std::to_string(lo),
                    std::to_string(hi));
    } else {
      emit_message(parser_e_range_check_error_while);
    }
  } else if (n->nodetype != errorn) {
    emit_message(parser_e_illegal_expression);
  }
  delete n;
  return ok;
}

tprocdef* as_routine(tabstractprocdef* def) {
  return def->def_kind == procdef ? static_cast<tprocdef*>(def) : nullptr;
}

// PalmOS: the trap number and an optional second number after `,`.
void read_palmos_numbers(tabstractprocdef* def) {
  tprocdef* routine = as_routine(def);
  std::int64_t number = 0;
  if (read_call_number(0, 65535, number, false) && routine != nullptr)
    routine->syscall_number = static_cast<std::uint32_t>(number);
  if (!consume_token_if(_COMMA)) return;
  if (read_call_number(0, 65535, number, false) && routine != nullptr)
    routine->syscall_second_number = static_cast<std::uint16_t>(number);
  def->routine_options.include(po_syscall_has_importnr);
}

// Atari: the trap (0 to 15) and the function number.
void read_atari_numbers(tabstractprocdef* def) {
  tprocdef* routine = as_routine(def);
  std::int64_t number = 0;
  if (read_call_number(0, 15, number, false) && routine != nullptr)
    routine->syscall_number = static_cast<std::uint32_t>(number);
  if (read_call_number(0, 32767, number, false) && routine != nullptr)
    routine->syscall_second_number = static_cast<std::uint16_t>(number);
}

// The library-base variable, when one is named: its hidden parameter, its
// register where the convention has one, and the result locations again.
void read_library_base(tabstractprocdef* def) {
  if (current_token != _ID) return;
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  read_identifier_symbol(sym, table);
  if (sym == nullptr || sym->sym_kind != staticvarsym) {
    if (sym == nullptr || sym->sym_kind != errorsym) emit_message(parser_e_32_bit_integer_pointer);
    return;
  }
  auto* base = static_cast<tstaticvarsym*>(sym);
  if (!is_pointer_type(base->var_def) && !is_32bit_integer_type(base->var_def)) {
    emit_message(parser_e_32_bit_integer_pointer);
    return;
  }
  def->routine_options.include(po_syscall_has_libsym);
  if (tprocdef* routine = as_routine(def)) routine->syscall_library_symbol = base;
  const std::uint16_t number = def->routine_options.contains(po_syscall_basefirst) ? library_base_first_number
                                                                                    : library_base_last_number;
  const tvaroptions options = syscall_base_parameter_options(def);
  tparavarsym* para = tparavarsymclass->construct(shortstring("$syscalllib"), number, vs_value, base->var_def, options);
  def->parameter_table->insert_symbol(para, false);
  def->rebuild_parameter_list();
  if (options.contains(vo_has_explicit_paraloc) &&
      !paramanager->set_register_parameter_location(para, syscall_base_register_name(def)))
    report_internal_error(2016120301);
  paramanager->cached_result_location(def, calleeside);
  paramanager->cached_result_location(def, callerside);
}

}  // namespace

const tsyscallconvention syscall_conventions[syscall_convention_count] = {
    {NOTOKEN, po_syscall, {system_m68k_Atari, system_m68k_PalmOS, system_arm_palmos}},
    {_LEGACY, po_syscall_legacy, {system_m68k_Amiga, system_powerpc_MorphOS}},
    {_SYSV, po_syscall_basenone, {system_powerpc_MorphOS}},
    {_SYSVBASE, po_syscall_baselast, {system_powerpc_MorphOS}},
    {_BASESYSV, po_syscall_basefirst, {system_powerpc_MorphOS, system_powerpc_Amiga}},
    {_R12BASE, po_syscall_basereg, {system_powerpc_MorphOS}},
    {_BASENONE, po_syscall_basenone, {system_powerpc_MorphOS}},
    {_BASEFIRST, po_syscall_basefirst, {system_powerpc_MorphOS, system_powerpc_Amiga}},
    {_BASELAST, po_syscall_baselast,
     {system_powerpc_MorphOS, system_i386_aros, system_x86_64_aros, system_arm_aros}},
    {_BASEREG, po_syscall_basereg, {system_powerpc_MorphOS, system_i386_aros, system_x86_64_aros}},
};

const tsyscallconvention* find_syscall_convention_by_token(ttoken keyword) {
  for (const tsyscallconvention& row : syscall_conventions)
    if (row.keyword == keyword) return &row;
  return nullptr;
}

const tsyscallconvention* find_syscall_convention_by_name(std::string_view upper_text) {
  if (upper_text.empty()) return nullptr;
  for (const tsyscallconvention& row : syscall_conventions)
    if (token_text(row.keyword) == upper_text) return &row;
  return nullptr;
}

tprocoption get_default_syscall_convention() {
  if (!is_syscall_option(default_convention)) {
    for (const tsyscalldefault& pair : target_defaults)
      if (pair.system == target_system.system) {
        default_convention = pair.option;
        break;
      }
    if (!is_syscall_option(default_convention)) report_internal_error(2016090302);
  }
  return default_convention;
}

void set_default_syscall_convention(tprocoption option) {
  if (!is_syscall_option(option)) report_internal_error(2016090301);
  default_convention = option;
}

void parse_syscall_convention(tabstractprocdef* def) {
  const tsystem system = target_system.system;
  if (default_only_targets.contains(system)) {
    def->routine_options.include(get_default_syscall_convention());
    return;
  }
  if (!keyword_targets.contains(system)) return;
  const tsyscallconvention* row = current_token == _ID ? find_syscall_convention_by_token(current_id_token) : nullptr;
  // The plain convention has no keyword: NOTOKEN names no identifier.
  if (row != nullptr && row->keyword == NOTOKEN) row = nullptr;
  if (row == nullptr) {
    def->routine_options.include(get_default_syscall_convention());
    return;
  }
  if (!row->valid_systems.contains(system)) return;
  consume_expected_token(_ID);
  def->routine_options.include(row->option);
}

tvaroptions syscall_base_parameter_options(const tabstractprocdef* def) {
  tvaroptions options{vo_is_hidden_para, vo_is_syscall_lib};
  const tprocoptions& routine = def->routine_options;
  if (routine.contains(po_syscall_legacy) || routine.contains(po_syscall_basenone) ||
      routine.contains(po_syscall_basereg))
    options.include(vo_has_explicit_paraloc);
  return options;
}

shortstring syscall_base_register_name(const tabstractprocdef* def) {
  const tprocoptions& routine = def->routine_options;
  const tsystem system = target_system.system;
  if (routine.contains(po_syscall_legacy)) return shortstring("a6");
  if (routine.contains(po_syscall_basenone) && system == system_powerpc_MorphOS) return shortstring("r12");
  if (!routine.contains(po_syscall_basereg)) report_internal_error(2016090101);
  switch (system) {
    case system_powerpc_MorphOS:
      return shortstring("r12");
    case system_i386_aros:
      return shortstring("eax");
    case system_x86_64_aros:
      return shortstring("rax");
    default:
      report_internal_error(2016090201);
  }
}

void read_syscall_arguments(tabstractprocdef* def) {
  parse_syscall_convention(def);
  switch (target_system.system) {
    case system_m68k_PalmOS:
    case system_arm_palmos:
      read_palmos_numbers(def);
      return;
    case system_m68k_Atari:
      read_atari_numbers(def);
      return;
    default:
      break;
  }
  read_library_base(def);
  std::int64_t number = 0;
  if (!read_call_number(0, 65535, number, true)) return;
  if (aros_targets.contains(target_system.system)) number *= 4;
  if (tprocdef* routine = as_routine(def)) routine->syscall_number = static_cast<std::uint32_t>(number);
}

void reset_syscallconv_state() { default_convention = po_none; }

}  // namespace qxc
