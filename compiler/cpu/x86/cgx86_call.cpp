// The x86 code generator's calls, jumps to named routines, Darwin import
// stubs, profiling calls and block copies.
#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Wraps a bare symbol as an operand for the calls, jumps and profiling code below. The callers
// choose the kind: addr_full for the plain address, addr_pic for position-independent code. It is
// set last, on the reference that make_symbol_reference has filled in.
treference cgcall_symbol_reference(TAsmSymbol* symbol, trefaddr kind) {
  treference ref;
  make_symbol_reference(ref, symbol, 0, 4, tvolatilityset());
  ref.address_kind = kind;
  return ref;
}

// The string instructions take no operands.
void cgcall_append_bare(TAsmList* list, TAsmOp opcode) { list->append_item(taicpu::create_without_operands(opcode, S_NO)); }

// The strategies copy_block switches over: integer pieces, MMX registers, AVX registers, or the
// string instructions through ESI and EDI.
enum tcopymode : std::uint8_t { copy_normal, copy_mmx, copy_avx, copy_string };

// Later tests override earlier ones, so their order is part of the rule. Without segments, a
// 16-byte copy on an AVX processor first gets copy_avx, then exceeds the limit and ends as
// copy_string, while an 8-byte copy keeps copy_avx.
tcopymode cgcall_copy_mode(aint length, const treference& source, const treference& destination) {
  const bool size = current_settings.optimizer_switches.contains(cs_opt_size);
  const aint limit = size ? 8 : 12;
  const bool multiple_of_8 = length == 8 || length == 16 || length == 24 || length == 32;
  tcopymode mode = copy_normal;
  // AVX is preferred to MMX. MMX registers share storage with the x87 stack, so MMX is ruled out
  // when the procedure uses the FPU, and also when there is no current procedure to ask.
  if (x86_cpu_capabilities[current_settings.cpu_type].contains(CPUX86_HAS_AVXUNIT) && multiple_of_8)
    mode = copy_avx;
  else if (current_settings.local_switches.contains(cs_mmx) && current_procinfo != nullptr &&
           !current_procinfo->flags.contains(pi_uses_fpu) && multiple_of_8)
    mode = copy_mmx;
  if (length > limit) mode = copy_string;
  // When optimizing for size, 1, 2 and 4 bytes still fit one integer move, and a vector choice
  // survives up to 16 bytes. Other lengths, such as 3, go to the string instructions.
  if (size && !(length <= 16 && (mode == copy_mmx || mode == copy_avx)) && length != 1 && length != 2 && length != 4)
    mode = copy_string;
  // A segment overrides the other choices because the string path is the one that loads segment
  // registers for the copy.
  if (source.segment != 0 || destination.segment != 0) mode = copy_string;
  return mode;
}

}  // namespace

// ---------------------------------------------------------------------------
// Calls and jumps

TAsmSymbol* tcgx86::darwin_call_stub(const shortstring& name, bool weak) {
  // A routine named _foo gets the stub L_foo$stub. The name doubles as the lookup key, so repeated
  // calls to one routine share a stub, and `weak` counts just for the request that creates it.
  shortstring stub_name("L");
  stub_name += name;
  stub_name += "$stub";
  if (TAsmSymbol* existing = current_asmdata->find_symbol(stub_name)) return existing;
  // A reference to the array slot, so that a list created here is also stored in the assembler
  // data for later stubs.
  TAsmList*& imports = current_asmdata->lists[al_imports];
  if (imports == nullptr) imports = create<TAsmList>();
  append_section_with_alignment(imports, sec_stub, shortstring(), 0, secorder_default);
  TAsmSymbol* stub = current_asmdata->enter_plain_symbol_definition(stub_name, AB_LOCAL, AT_FUNCTION, nullptr);
  imports->append_item(tai_symbol::start_local_symbol(stub, 0));
  // The returned symbol is not needed: the call is made to register the name as weak, while the
  // directive below refers to it by text.
  if (weak) current_asmdata->reference_weak_external_symbol(name, AT_FUNCTION);
  imports->append_item(tai_directive::create_with_text(asd_indirect_symbol, name.str()));
  // HLT is one byte long, so this reserves five bytes, the length of a near jump that the dynamic
  // linker writes over them when it binds the symbol.
  for (int i = 0; i < 5; ++i) imports->append_item(taicpu::create_without_operands(A_HLT, S_NO));
  return stub;
}

// On 32-bit Darwin the call goes to a local import stub; elsewhere it names the external symbol
// itself. A weak request is passed on in both cases.
void tcgx86::call_routine_by_name(TAsmList* list, const shortstring& name, bool weak) {
  treference ref;
  if (target_system.system == system_i386_darwin) {
    ref = cgcall_symbol_reference(darwin_call_stub(name, weak), addr_full);
  } else {
    TAsmSymbol* symbol = weak ? current_asmdata->reference_weak_external_symbol(name, AT_FUNCTION)
                              : current_asmdata->reference_external_symbol(name, AT_FUNCTION, false);
    // The position-independent form is left out for the systems listed here even when the module
    // asks for it.
    const bool pic = current_settings.module_switches.contains(cs_create_pic) &&
                     target_system.system != system_x86_64_darwin && target_system.system != system_i386_iphonesim &&
                     target_system.system != system_x86_64_iphonesim;
    ref = cgcall_symbol_reference(symbol, pic ? addr_pic : addr_full);
    // The procedure has to be marked as needing the GOT, since the operand just built depends on
    // it. Code generated outside a procedure has nothing to mark.
    if (pic && current_procinfo != nullptr) current_procinfo->flags.include(pi_needs_got);
  }
  append_instruction(list, taicpu::create_with_reference(A_CALL, S_NO, ref));
}

// Uses the direct address on every target, bypassing both the Darwin stub and the
// position-independent form that call_routine_by_name may choose.
void tcgx86::call_routine_by_name_static(TAsmList* list, const shortstring& name) {
  const treference ref =
      cgcall_symbol_reference(current_asmdata->reference_external_symbol(name, AT_FUNCTION, false), addr_full);
  append_instruction(list, taicpu::create_with_reference(A_CALL, S_NO, ref));
}

void tcgx86::call_routine_by_register(TAsmList* list, TRegister r) {
  append_instruction(list, taicpu::create_with_register(A_CALL, S_NO, r));
}

// A jump leaves no return address of its own, so the target returns straight to the caller of the
// current routine. On 32-bit Darwin it needs the same stub as a call.
void tcgx86::jump_to_symbol(TAsmList* list, const shortstring& name) {
  if (target_system.system == system_i386_darwin) {
    append_instruction(list, taicpu::create_with_reference(
                                 A_JMP, S_NO, cgcall_symbol_reference(darwin_call_stub(name, false), addr_full)));
    return;
  }
  append_instruction(list, taicpu::create_with_symbol_operand(
                               A_JMP, S_NO, current_asmdata->reference_external_symbol(name, AT_FUNCTION, false)));
}

// ---------------------------------------------------------------------------
// Profiling

void tcgx86::emit_profiling_call(TAsmList* list) {
  const shortstring c_prefix(target_system.c_prefix.str());
  // A case that breaks out of the switch must set this, because the code after it builds the
  // routine name from it. Targets that need no counter return from inside the switch, and unlisted
  // targets get no profiling call.
  const char* counter_prefix = nullptr;
  switch (target_system.system) {
    case system_i386_GO32V2:
    case system_i386_watcom: call_routine_by_name(list, "MCOUNT", false); return;
    case system_i386_linux: call_routine_by_name(list, c_prefix + "mcount", false); return;
    case system_i386_openbsd:
    case system_x86_64_openbsd: call_routine_by_name(list, "__mcount", false); return;
    case system_x86_64_linux:
    case system_x86_64_darwin:
    case system_x86_64_iphonesim: call_routine_by_name(list, "mcount", false); return;
    case system_i386_Win32:
    case system_i386_wdosx: counter_prefix = ""; break;
    case system_i386_freebsd: counter_prefix = "."; break;
    case system_i386_netbsd: counter_prefix = "__"; break;
    default: return;
  }
  // The remaining targets use a 32-bit counter per routine, starting at zero, whose address is
  // handed over in EDX. This path reads current_procinfo without a test, so a current procedure
  // must exist.
  TAsmLabel* counter = nullptr;
  current_asmdata->create_address_label(counter);
  const shortstring routine = lowercase_shortstring(current_procinfo->procdef->assembler_name());
  append_section_with_alignment(list, sec_data, routine, 4, secorder_default);
  list->append_item(tai_label::create_for_label(counter));
  list->append_item(tai_const::new_int32(0));
  // Switches back to the code section; otherwise the instructions below would be placed in the
  // data section behind the counter.
  append_section_with_alignment(list, sec_code, routine, 0, secorder_default);
  // EDX is saved around the call because it may already hold a value of the routine being
  // profiled.
  append_instruction(list, taicpu::create_with_register(A_PUSH, S_L, NR_EDX));
  // With addr_full the move loads the address of the counter and not the zero stored there.
  treference address = cgcall_symbol_reference(counter, addr_full);
  append_instruction(list, taicpu::create_with_reference_then_register(A_MOV, S_L, address, NR_EDX));
  call_routine_by_name(list, c_prefix + counter_prefix + "mcount", false);
  append_instruction(list, taicpu::create_with_register(A_POP, S_L, NR_EDX));
}

// ---------------------------------------------------------------------------
// Block copies

void tcgx86::copy_block(TAsmList* list, const treference& source, const treference& destination, aint length) {
  // Work on copies, as the offsets advance and the segments are cleared during the copy while the
  // caller's references are const.
  treference s = source;
  treference d = destination;
  simplify_reference_with_directness(list, s, false);
  simplify_reference_with_directness(list, d, false);
  switch (cgcall_copy_mode(length, s, d)) {
    case copy_normal:
      while (length != 0) {
        // Takes the largest piece that still fits: 7 bytes become 4, 2 and 1. A zero length emits
        // no moves.
        const TCgSize piece = length < 2 ? OS_8 : length < 4 ? OS_16 : OS_32;
        length -= tcgsize_byte_size[piece];
        const TRegister r = new_integer_register(list, piece);
        load_reference_to_register(list, piece, piece, s, r);
        store_register_to_reference(list, piece, piece, r, d);
        s.offset += tcgsize_byte_size[piece];
        d.offset += tcgsize_byte_size[piece];
      }
      return;
    case copy_mmx: {
      TRegister registers[4] = {};
      const int count = static_cast<int>(length / 8);
      // The loads come before the first store, so the source has been read completely before the
      // destination changes.
      for (int i = 0; i < count; ++i) {
        registers[i] = new_mmx_register(list);
        load_reference_to_mm_register(list, OS_M64, OS_M64, s, registers[i], nullptr);
        s.offset += 8;
      }
      for (int i = 0; i < count; ++i) {
        store_mm_register_to_reference(list, OS_M64, OS_M64, registers[i], d, nullptr);
        d.offset += 8;
      }
      return;
    }
    case copy_avx: {
      TRegister wide[3] = {};
      const int pieces = static_cast<int>(length / 16);
      for (int i = 0; i < pieces; ++i) {
        wide[i] = new_mm_register(list, OS_M128);
        append_instruction(list, taicpu::create_with_reference_then_register(A_VMOVUPS, S_NO, s, wide[i]));
        s.offset += 16;
      }
      TRegister half = 0;
      // A remainder of 8 bytes travels in the low half of one more register. For a length of 8
      // there are no 16-byte pieces and this is the whole copy.
      if (length % 16 == 8) {
        half = new_mm_register(list, OS_M64);
        append_instruction(list, taicpu::create_with_reference_then_register(A_VMOVSD, S_NO, s, half));
      }
      for (int i = 0; i < pieces; ++i) {
        append_instruction(list, taicpu::create_with_register_then_reference(A_VMOVUPS, S_NO, wide[i], d));
        d.offset += 16;
      }
      if (half != 0) append_instruction(list, taicpu::create_with_register_then_reference(A_VMOVSD, S_NO, half, d));
      return;
    }
    case copy_string: break;
  }
  // The address into the string register; a segment of the reference
  // takes the place of `string_segment`, whose value is kept on the stack.
  auto load_string_address = [&](treference& ref, TRegister r, TRegister string_segment, bool override) {
    // The segment is remembered and then cleared, so that the address computation yields the plain
    // offset; the segment itself is moved through the stack below. The result tells the caller
    // whether the old segment register must be popped at the end.
    const TRegister segment = ref.segment;
    ref.segment = 0;
    load_address_to_register(list, ref, r);
    if (!override) return false;
    append_instruction(list, taicpu::create_with_register(A_PUSH, S_L, string_segment));
    append_instruction(list, taicpu::create_with_register(A_PUSH, S_L, segment));
    append_instruction(list, taicpu::create_with_register(A_POP, S_L, string_segment));
    return true;
  };
  reserve_cpu_register(list, NR_EDI);
  // MOVS writes through ES:EDI and its destination segment cannot be overridden by a prefix, so a
  // segment on the destination has to be loaded into ES.
  const bool restore_es = load_string_address(d, NR_EDI, NR_ES, d.segment != 0);
  reserve_cpu_register(list, NR_ESI);
  // The source is read through DS:ESI, so a segment equivalent to DS needs no push and reload.
  const bool restore_ds =
      load_string_address(s, NR_ESI, NR_DS, s.segment != 0 && !x86_segment_registers_equivalent(s.segment, NR_DS));
  reserve_cpu_register(list, NR_ECX);
  // The string instructions move upwards only while the direction flag is clear; this target
  // switch asks for it to be cleared explicitly.
  if (current_settings.target_switches.contains(ts_cld)) cgcall_append_bare(list, A_CLD);
  if (current_settings.optimizer_switches.contains(cs_opt_size) && length > 6) {
    load_constant_to_register(list, OS_32, length, NR_ECX);
    cgcall_append_bare(list, A_REP);
    cgcall_append_bare(list, A_MOVSB);
  } else {
    // Copies dwords first, then the tail: 15 bytes give REP MOVSD with ECX = 3, then MOVSW and
    // MOVSB. A single dword needs neither REP nor a count, and REP must stand directly before the
    // instruction it repeats.
    const aint words = length / 4;
    aint rest = length % 4;
    if (words > 1) {
      load_constant_to_register(list, OS_32, words, NR_ECX);
      cgcall_append_bare(list, A_REP);
    }
    if (words > 0) cgcall_append_bare(list, A_MOVSD);
    if (rest >= 2) {
      cgcall_append_bare(list, A_MOVSW);
      rest -= 2;
    }
    if (rest == 1) cgcall_append_bare(list, A_MOVSB);
  }
  release_cpu_register(list, NR_ECX);
  release_cpu_register(list, NR_ESI);
  release_cpu_register(list, NR_EDI);
  // DS is popped before ES because ES was pushed first, and the stack returns them in reverse
  // order.
  if (restore_ds) append_instruction(list, taicpu::create_with_register(A_POP, S_L, NR_DS));
  if (restore_es) append_instruction(list, taicpu::create_with_register(A_POP, S_L, NR_ES));
}

}  // namespace qxc
