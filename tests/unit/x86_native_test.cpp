// Generated i386 routines against C, run natively: routines whose
// parameters and results the parameter manager lays out from real types
// (integers of 1 to 8 bytes, singles, doubles, records of 1 to 12 bytes)
// under cdecl and stdcall, called from C and calling C; a routine whose
// live integers outnumber the registers; a position-independent routine
// reading a global, linked statically.  Every routine goes through the
// register allocator and the frame code of a routine body, and the module
// is assembled twice, by the internal assembler and by as --32: both
// objects have the same code and both programs run.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/aasmcpu_spill.h"
#include "cpu/x86/agx86att.h"
#include "cpu/x86/cgcpu.h"
#include "cpu/x86/cpupara.h"
#include "cpu/x86/cpupi.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "formats/cpuelf.h"
#include "hlcgcall_fixture.h"
#include "link/targetdesclinux.h"
#include "output/ogelf.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "test_support.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::x86_reference;

// ---------------------------------------------------------------------------
// Values: every value of the tests is a byte string; integers and records
// take a pattern, floating-point values the bytes of a number.

bool x86n_is_float(tdef* def) { return def->def_kind == floatdef; }
bool x86n_is_record(tdef* def) { return def->def_kind == recorddef; }

// The bytes of a test value, the same for the same type and seed. The harness text and the
// expected results are both made from it, so neither side has to store values separately.
std::vector<std::uint8_t> x86n_value_bytes(tdef* def, int seed) {
  const auto size = static_cast<std::size_t>(def->byte_size());
  std::vector<std::uint8_t> bytes(size);
  if (x86n_is_float(def)) {
    // Seed 1 gives 1.75 and seed 2 gives 5.25. These are multiples of a quarter, so for the small
    // seeds used here a single holds them exactly.
    const double value = -1.75 + 3.5 * seed;
    // A floating-point type has 4 or 8 bytes here. A wider one would get only its first 8 bytes
    // filled.
    if (size == 4) {
      const float single = static_cast<float>(value);
      std::memcpy(bytes.data(), &single, 4);
    } else {
      std::memcpy(bytes.data(), &value, 8);
    }
    return bytes;
  }
  // The sum wraps at 256: seed 1 gives 0xD0, then 0x17. The step 0x47 is odd, so the bytes of one
  // value differ from each other and a copy shifted by a byte is noticed.
  for (std::size_t j = 0; j < size; ++j) bytes[j] = static_cast<std::uint8_t>(seed * 0x35 + j * 0x47 + 0x9B);
  return bytes;
}

// Writes the bytes as a C initialiser, for example {208,23}. An empty vector gives {}, so the
// arrays initialised with it are declared one element longer than their data.
std::string x86n_c_bytes(const std::vector<std::uint8_t>& bytes) {
  std::string text = "{";
  for (std::size_t i = 0; i < bytes.size(); ++i) text += (i ? "," : "") + std::to_string(bytes[i]);
  return text + "}";
}

// A routine of the tests: its convention, parameter types and result type.
struct x86nsignature {
  // Becomes the symbol of the generated callee and, behind the prefixes c_, given_, got_, result_,
  // check_ and qxc_, the names of everything that goes with it. It must be a valid C name, unique
  // within a module.
  const char* name;
  tproccalloption convention;
  // The visible parameters only. declare adds the hidden result address when the convention needs
  // one.
  std::vector<tdef*> parameters;
  // Null stands for a routine without a result.
  tdef* result;
};

// Builds routines straight through the code generator, collects them in one code section and runs
// them against a C harness. For each routine the order is declare, begin, code into body, finish.
// run_both comes last, when the module is complete.
class X86NativeRoutines : public testing_cpu::HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    // These are globals of the whole program. They are saved before the first change, so that
    // tests running later in the same process find them as they were.
    saved_target_ = target_system;
    saved_assembler_ = target_assembler;
    saved_elf_target_ = elf_target;
    saved_manager_ = paramanager;
    saved_spill_class_ = spill_instruction_class;
    saved_c_like_ = c_like_conventions;
    saved_cleanup_ = caller_cleanup_conventions;
    saved_cg_ = current_cg;
    saved_cg64_ = current_cg64;
    // The target description is replaced before the parameter manager and the code generators are
    // created, since they are to work for i386 Linux.
    target_system = system_i386_linux_info;
    target_assembler = i386_elf_assembler_info;
    install_i386_elf_target();
    init_x86_assembler_tables();
    aasmcpu_spill_initialisation();
    // stdcall is in neither set, so its callees remove their own parameters. That is the
    // difference removed_by and finish depend on.
    c_like_conventions = tproccalloptions{pocall_cdecl, pocall_cppdecl, pocall_mwpascal, pocall_sysv_abi_cdecl,
                                          pocall_ms_abi_cdecl};
    caller_cleanup_conventions = c_like_conventions + tproccalloptions{pocall_syscall};
    // Position-independent code is off unless a test switches it on around a single routine.
    current_settings.module_switches.exclude(cs_create_pic);
    current_settings.optimizer_switches.exclude(cs_opt_size);
    current_settings.optimize_cpu_type = cpu_Pentium2;
    manager_ = create<tcpuparamanager>();
    paramanager = manager_;
    create_low_level_code_generators();
    // A typed view of current_cg, not a second owner. The object is freed once, through
    // current_cg.
    cg = static_cast<tcg386*>(current_cg);
    // The list may already be there from the base fixture. A second one would replace it and lose
    // its contents.
    if (data->lists[al_procedures] == nullptr) data->lists[al_procedures] = create<TAsmList>();
    code_ = data->lists[al_procedures];
    // All routines of a test share this one section, aligned to 16 bytes. run_both allows for the
    // padding this brings.
    code_->append_item(create<tai_section>(sec_code, shortstring(""), 16, secorder_default));
    // mkdtemp replaces the six X in place, so the pattern has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/qxc_x86n_XXXXXX";
    // If this fails, SetUp ends with dir_ still empty. TearDown then sees the failure and removes
    // no directory.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
  }
  void TearDown() override {
    free_object(current_cg);
    free_object(current_cg64);
    current_cg = saved_cg_;
    current_cg64 = saved_cg64_;
    // The routine definitions are freed while the parameter manager that laid out their parameters
    // still exists.
    for (tprocdef* d : routines_) free_object(d);
    paramanager = saved_manager_;
    free_object(manager_);
    spill_instruction_class = saved_spill_class_;
    c_like_conventions = saved_c_like_;
    caller_cleanup_conventions = saved_cleanup_;
    target_system = saved_target_;
    target_assembler = saved_assembler_;
    elf_target = saved_elf_target_;
    // After a failure the directory stays, with the assembler text, the objects and the harness in
    // it. The expectations print its name.
    if (!HasFailure()) {
      // With an error code the call reports problems without throwing, and a directory that can't
      // be removed doesn't fail the test.
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
    HlCallFixture::TearDown();
  }

  // A record of `size` bytes (alignment 1), as C's struct of a byte array.
  trecorddef* bytes_record(int size) {
    // Alignment 1 keeps the fields free of padding, so a record of 3 bytes really has size 3, as
    // the C struct of a byte array does.
    auto* table = create<trecordsymtable>("R", current_settings.record_packing, 1, 1);
    trecorddef* record = crecorddef->construct(shortstring("R" + std::to_string(size)), table);
    // One byte field for each byte of the size, F0, F1 and so on.
    for (int i = 0; i < size; ++i) record->append_field(shortstring("F" + std::to_string(i)), byte_type);
    return record;
  }

  // The definition of a routine of the signature; a result in memory gets
  // its hidden address parameter first.
  tprocdef* declare(const x86nsignature& s) {
    tprocdef* def = create<tprocdef>(2, false);
    // Registered at once, so TearDown frees the definition however the test ends.
    routines_.push_back(def);
    def->result_def = s.result != nullptr ? s.result : void_type;
    // The convention has to be set before the parameter manager is asked about the result, because
    // the answer can depend on it.
    def->calling_convention = s.convention;
    // Numbers run over hidden and visible parameters together. With a hidden result address the
    // first visible parameter is P2, otherwise P1.
    std::uint16_t number = 1;
    if (s.result != nullptr && paramanager->returns_result_in_hidden_parameter(s.result, def))
      def->parameter_table->insert_symbol(create<tparavarsym>(shortstring("result"), number++, vs_out, s.result,
                                                              tvaroptions{vo_is_funcret, vo_is_hidden_para}),
                                          false);
    for (tdef* type : s.parameters) {
      def->parameter_table->insert_symbol(
          create<tparavarsym>(shortstring("P" + std::to_string(number)), number, vs_value, type, tvaroptions{}),
          false);
      ++number;
    }
    // visible_parameters and result_parameter walk def->parameters, not the symbol table, so the
    // list is rebuilt after the last symbol has gone in.
    def->rebuild_parameter_list();
    return def;
  }
  // The parameters as C sees them. Index i in this vector is argument a<i> of the harness and
  // entry i of the expected values.
  static std::vector<tparavarsym*> visible_parameters(tprocdef* def) {
    std::vector<tparavarsym*> found;
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i)
      if (!def->parameter_at(i)->var_options.contains(vo_is_hidden_para)) found.push_back(def->parameter_at(i));
    return found;
  }
  // The hidden parameter that carries the address for the result. Null means the result comes back
  // in a register or that there is none.
  static tparavarsym* result_parameter(tprocdef* def) {
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i)
      if (def->parameter_at(i)->var_options.contains(vo_is_funcret)) return def->parameter_at(i);
    return nullptr;
  }
  // Tells whether the stack slot holds the address of the value and not the value itself. The
  // generated code and the C prototype both ask this, which keeps them in agreement.
  bool by_address(tprocdef* def, tparavarsym* para) const {
    return paramanager->passes_by_address(para->var_spez, para->var_def, def->calling_convention);
  }
  // The bytes a C callee removes from the stack on return: its parameter
  // area under a callee-cleanup convention, the hidden result address
  // under C's.
  std::int64_t removed_by(tprocdef* def, std::int64_t area) {
    // On i386 Linux a C function with a hidden result address removes those 4 bytes itself even
    // under cdecl. With an area of 12 bytes the answers are 4 for such a function, 0 for other
    // cdecl functions and 12 for stdcall.
    if (caller_cleanup_conventions.contains(def->calling_convention))
      return result_parameter(def) != nullptr ? 4 : 0;
    return area;
  }

  // Refers to an array the harness defines. The name is resolved by the linker, so it must match
  // the C spelling exactly.
  static treference global(const char* name, std::int32_t offset = 0) {
    treference ref = x86_reference(0, 0, 0, offset);
    ref.symbol = current_asmdata->reference_external_symbol(shortstring(name), AT_DATA);
    return ref;
  }
  // The memory behind a parameter part as base register plus offset. It is valid only for parts
  // that lie on the stack.
  static treference memory_part(const TCGParaLocation* part) {
    treference ref = x86_reference(part->reference.base, 0, 0, static_cast<std::int32_t>(part->reference.offset));
    return ref;
  }

  // One routine's body: the routine state, temporaries and allocators live
  // while it is built; `finish` allocates the registers, saves the
  // callee-saved registers it used, adds entry and exit and appends the
  // routine to the module's code.
  void begin(tprocdef* def, std::int64_t outgoing_area = 0) {
    // The callee-side locations are fixed first. The code that builds the body reads callee_loc
    // directly and doesn't compute it.
    def->ensure_parameter_locations(calleeside);
    tg_ = create<ttgobj>();
    current_tg = tg_;
    info_ = create<tcpuprocinfo>(nullptr);
    info_->procdef = def;
    // The frame is addressed through ebp, so parameter offsets hold even while pushes move esp.
    info_->frame_pointer = NR_EBP;
    // The space kept at the bottom of the frame for the arguments of calls. It is 0 for a routine
    // that calls nothing or pushes its arguments.
    info_->max_outgoing_parameter_area = outgoing_area;
    current_procinfo = info_;
    info_->set_up_temp_area();
    cg->set_up_register_allocators();
    // The register for the global offset table is reserved before any body code refers to it. The
    // code that loads it is only made in finish.
    if (current_settings.module_switches.contains(cs_create_pic))
      info_->got_register = cg->new_address_register(&body, OS_32);
  }
  // Turns the collected body into a complete routine in the module. The order matters: allocation
  // decides which registers and temporaries are used, these decide the saves and the frame size,
  // and the frame size goes into the entry code.
  void finish(const char* name) {
    tprocdef* def = info_->procdef;
    // The load of the table register is generated last but must run first. It is moved to the
    // front before allocation, so that its registers are allocated along with the rest.
    if (current_settings.module_switches.contains(cs_create_pic)) {
      TAsmList got;
      cg->set_up_got_register(&got);
      body.move_list_to_front(got);
    }
    // No head: every allocation marker, also one before the first instruction,
    // lies after the head, as in the compiler (the routine's entry symbol).
    cg->allocate_registers_in_list(&body, nullptr);
    // Measured right after allocation, because the temporary generator is freed below. Multiplying
    // by the direction makes the count positive when temporaries grow downwards: from -4 to -20
    // with direction -1 is 16 bytes.
    spilled_bytes = static_cast<std::int64_t>(current_tg->last_temp - current_tg->first_temp) * current_tg->direction;
    TAsmList saves;
    TAsmList restores;
    // Which callee-saved registers need saving is known only now that the allocator has chosen.
    // Saves go before the body and restores after it.
    cg->save_callee_saved_registers(&saves);
    cg->restore_callee_saved_registers(&restores);
    body.move_list_to_front(saves);
    body.append_list(restores);
    // Computed after spills and saves, since both can take space in the frame.
    info_->compute_frame_size();
    info_->compute_parameter_area_size();
    TAsmList entry;
    TAsmList exit;
    cg->emit_routine_entry(&entry, static_cast<aint>(info_->computed_frame_size()), false);
    // Under a convention such as stdcall the routine removes its own parameter area on return.
    // Under a caller-cleanup convention the count passed on is 0.
    const aint removed =
        caller_cleanup_conventions.contains(def->calling_convention) ? 0 : static_cast<aint>(info_->parameter_area_size);
    cg->emit_routine_exit(&exit, removed, false);
    cg->tear_down_register_allocators();
    // The symbol is global, because the harness is a separate object and calls the routine by
    // name.
    code_->append_item(tai_symbol::start_global_symbol_by_name(shortstring(name), AT_FUNCTION, 0, nullptr));
    code_->append_list(entry);
    code_->append_list(body);
    code_->append_list(exit);
    code_->append_item(tai_symbol_end::end_symbol_by_name(shortstring(name)));
    // The globals are cleared before the objects go, so nothing can reach a freed routine or
    // temporary generator between two routines.
    current_procinfo = nullptr;
    current_tg = nullptr;
    free_object(info_);
    free_object(tg_);
  }

  // Loads an integer of its own size from memory, widened to 32 bits.
  TRegister load_integer(const treference& ref, TCgSize size) {
    // The register has 32 bits whatever the size in memory. A signed size is extended by its sign
    // and an unsigned one by zeros, which is what the harness expects from assigning the value to
    // an int.
    const TRegister r = cg->new_integer_register(&body, OS_32);
    cg->load_reference_to_register(&body, size, OS_32, ref, r);
    return r;
  }
  void copy_words(const treference& from, const treference& to, int words) {
    // Each word goes through a register of its own. Two words, at offsets 0 and 4, make up a
    // 64-bit integer.
    for (int i = 0; i < words; ++i) {
      // Works on copies of the references, so the caller's offsets stay unchanged.
      treference source = from;
      source.offset += 4 * i;
      treference destination = to;
      destination.offset += 4 * i;
      cg->store_register_to_reference(&body, OS_32, OS_32, load_integer(source, OS_32), destination);
    }
  }

  // A routine that stores its parameters into the C array `seen` (an
  // integer of up to 4 bytes widened to 32 bits, the rest byte for byte)
  // and returns the value of the C array `result_value`.
  void build_callee(const x86nsignature& s, tprocdef* def) {
    begin(def);
    // The position in `seen`. It has to advance exactly as the counter of the same name in
    // c_checks does: 4 for an integer of up to 4 bytes, otherwise the size of the value.
    std::int32_t offset = 0;
    for (tparavarsym* para : visible_parameters(def)) {
      tdef* type = para->var_def;
      const TCGParaLocation* part = para->callee_loc->first_part;
      const auto size = static_cast<std::int32_t>(type->byte_size());
      treference value = memory_part(part);
      // Here the slot holds a pointer. It is loaded and `value` is redirected to the memory it
      // points to, so the cases below need not know how the parameter was passed.
      if (by_address(def, para)) {
        const TRegister address = cg->new_address_register(&body, OS_32);
        cg->load_reference_to_register(&body, OS_32, OS_32, value, address);
        value = x86_reference(address);
      }
      if (x86n_is_float(type)) {
        const TCgSize fsize = tcgsize_of_type(type);
        // The value passes through the top of the x87 stack. Load and store use the same size, so
        // the bytes arrive unchanged, and the store takes the value off the stack again.
        cg->load_reference_to_fpu_register(&body, fsize, fsize, value, NR_ST);
        cg->store_fpu_register_to_reference(&body, fsize, fsize, NR_ST, global("seen", offset));
        offset += size;
      } else if (!x86n_is_record(type) && size <= 4) {
        // Stored with 32 bits even for a single byte, so the check also covers the extension and
        // not just the low bits.
        cg->store_register_to_reference(&body, OS_32, OS_32, load_integer(value, tcgsize_of_type(type)),
                                        global("seen", offset));
        offset += 4;
      } else if (!x86n_is_record(type)) {
        // A 64-bit integer doesn't fit one register, so it is moved as two words.
        copy_words(value, global("seen", offset), 2);
        offset += 8;
      } else {
        cg->copy_block(&body, value, global("seen", offset), size);
        offset += size;
      }
    }
    if (s.result != nullptr) {
      const TCgSize rsize = tcgsize_of_type(s.result);
      // The result goes to memory the caller provides. Its address arrives as the first stack
      // parameter.
      if (tparavarsym* hidden = result_parameter(def)) {
        const TRegister address = cg->new_address_register(&body, OS_32);
        cg->load_reference_to_register(&body, OS_32, OS_32, memory_part(hidden->callee_loc->first_part), address);
        // Copies the result through the address received, into the caller's own memory.
        cg->copy_block(&body, global("result_value"), x86_reference(address),
                       static_cast<aint>(s.result->byte_size()));
        // C finds the address in eax as well.
        cg->reserve_cpu_register(&body, NR_EAX);
        // eax is reserved around the move, so the allocator can't have given it to another live
        // value.
        cg->move_register_to_register(&body, OS_32, OS_32, address, NR_EAX);
        cg->release_cpu_register(&body, NR_EAX);
      } else if (x86n_is_float(s.result)) {
        // The value stays on top of the x87 stack, where the caller of a cdecl or stdcall function
        // looks for a floating-point result.
        cg->load_reference_to_fpu_register(&body, rsize, rsize, global("result_value"), NR_ST);
      } else {
        const TCGPara& location = paramanager->cached_result_location(def, calleeside);
        std::int32_t half = 0;
        // A result of up to 4 bytes has one part. A 64-bit one has two, read from offsets 0 and 4
        // of result_value.
        for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next) {
          cg->reserve_cpu_register(&body, part->register_);
          cg->load_reference_to_register(&body, part->size, part->size, global("result_value", half), part->register_);
          half += 4;
        }
        // The registers are released in a second loop, after all parts are loaded. Released one by
        // one, the first half could be overwritten while the second is still being fetched.
        for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next)
          cg->release_cpu_register(&body, part->register_);
      }
    }
    finish(s.name);
  }

  // A routine that calls the C function `c_<name>` of the signature with
  // the values of the C array `given_<name>` and stores its result into
  // the C array `got_<name>`.
  // Without a fixed outgoing area the arguments are pushed, from the last
  // to the first, and the caller removes what the callee leaves.
  void build_caller(const x86nsignature& s, tprocdef* callee, const std::string& name) {
    // The same call fixes caller_loc for each parameter and returns the size of the whole argument
    // area. Both are needed below.
    const std::int64_t area = paramanager->compute_parameter_locations(callee, callerside);
    const bool pushes = !paramanager->has_fixed_outgoing_area();
    // The caller is itself a cdecl routine without parameters or result, so C can start it with a
    // plain call. It gets its symbol name only in finish.
    tprocdef* def = declare({"", pocall_cdecl, {}, nullptr});
    // With a fixed area the frame must have room for all arguments. With pushes the room is made
    // argument by argument.
    begin(def, pushes ? 0 : area);
    // Marks the routine as one that makes calls.
    info_->flags.include(pi_do_call);
    const std::string given = "given_" + name;
    const std::string got = "got_" + name;
    std::vector<tparavarsym*> parameters = visible_parameters(callee);
    std::vector<std::int32_t> offsets;
    std::int32_t offset = 0;
    // The values lie in given_ without gaps, in the order of the parameters, just as c_checks
    // writes them. A single, a double, a byte and a single start at 0, 4, 12 and 13.
    for (tparavarsym* para : parameters) {
      offsets.push_back(offset);
      offset += static_cast<std::int32_t>(para->var_def->byte_size());
    }
    // The hidden address comes before the visible arguments. Its offset 0 is only a filler that
    // keeps the two vectors in step, since its case below uses got_ and not given_.
    if (tparavarsym* hidden = result_parameter(callee)) {
      parameters.insert(parameters.begin(), hidden);
      offsets.insert(offsets.begin(), 0);
    }
    for (std::size_t k = 0; k < parameters.size(); ++k) {
      // Pushing runs backwards, so the first argument ends up at the lowest address: three
      // arguments are taken as 2, 1, 0. In a fixed area each argument has its own slot and the
      // order is free.
      const std::size_t i = pushes ? parameters.size() - 1 - k : k;
      tparavarsym* para = parameters[i];
      tdef* type = para->var_def;
      const TCGPara& location = *para->caller_loc;
      const auto size = static_cast<std::int32_t>(type->byte_size());
      const treference value = global(given.c_str(), offsets[i]);
      if (para->var_options.contains(vo_is_funcret)) {
        // The C function writes its result straight into got_ through this address, so there is
        // nothing to store after the call.
        cg->load_address_to_parameter(&body, global(got.c_str()), location);
      } else if (by_address(callee, para)) {
        // Passes the address inside given_. The C side declares such a parameter as a pointer to
        // const.
        cg->load_address_to_parameter(&body, value, location);
      } else if (pushes && (x86n_is_float(type) || x86n_is_record(type) || size > 4)) {
        // Values that don't fit one integer register are pushed directly from memory.
        cg->load_reference_to_parameter(&body, tcgsize_of_type(type), value, location);
      } else if (x86n_is_float(type)) {
        const TCgSize fsize = tcgsize_of_type(type);
        cg->load_reference_to_fpu_register(&body, fsize, fsize, value, NR_ST);
        // With a fixed area the argument is simply written to its slot, here by way of the x87
        // stack.
        cg->store_fpu_register_to_reference(&body, fsize, fsize, NR_ST, memory_part(location.first_part));
      } else if (!x86n_is_record(type) && size <= 4) {
        const TCgSize isize = tcgsize_of_type(type);
        // Small integers are passed as full 32-bit values, already extended. C callees may rely on
        // that.
        cg->load_register_to_parameter(&body, OS_32, load_integer(value, isize), location);
      } else if (!x86n_is_record(type)) {
        copy_words(value, memory_part(location.first_part), 2);
      } else {
        cg->copy_block(&body, value, memory_part(location.first_part), size);
      }
    }
    // The callee may overwrite these registers. Reserving them before the call keeps the allocator
    // from holding a live value in one of them.
    cg->reserve_volatile_registers(&body);
    cg->call_routine_by_name(&body, shortstring("c_" + name), false);
    // The callee removed what its convention removes: the outgoing area
    // is below esp again, or the pushed arguments are gone.
    const std::int64_t removed = removed_by(callee, area);
    // The frame expects its outgoing area to stay in place. If a stdcall callee has removed 16
    // bytes, esp is 16 too high and is lowered again.
    if (!pushes && removed != 0) cg->lower_stack_pointer(&body, static_cast<aint>(removed));
    // Removes what the callee left of the pushed arguments. With 12 bytes pushed that is 12 after
    // a plain cdecl call, 8 if the callee took the hidden address, and nothing after stdcall.
    if (pushes && area != removed) cg->raise_stack_pointer(&body, static_cast<aint>(area - removed));
    // Only results in registers remain to be stored. A result in memory is already in got_.
    if (s.result != nullptr && result_parameter(callee) == nullptr) {
      const TCgSize rsize = tcgsize_of_type(s.result);
      if (x86n_is_float(s.result)) {
        // The value was put on the x87 stack by the callee, so the generator hasn't counted it.
        // The depth is raised first, because the store that follows takes one value off.
        cg->increment_fpu_stack_depth();
        cg->store_fpu_register_to_reference(&body, rsize, rsize, NR_ST, global(got.c_str()));
      } else {
        const TCGPara& location = paramanager->cached_result_location(callee, callerside);
        std::int32_t half = 0;
        // Stores the one or two result registers side by side into got_, at offsets 0 and 4.
        for (const TCGParaLocation* part = location.first_part; part != nullptr; part = part->next) {
          cg->store_register_to_reference(&body, part->size, part->size, part->register_, global(got.c_str(), half));
          half += 4;
        }
      }
    }
    // Comes after the result has been stored. An earlier release would allow eax or edx to be
    // reused while the result is still in them.
    cg->release_volatile_registers(&body);
    finish(("qxc_" + name).c_str());
  }

  // The C spelling of a type (records are "struct rN").
  static std::string c_type(tdef* def) {
    if (x86n_is_record(def)) return "struct r" + std::to_string(def->byte_size());
    // The definitions are compared by identity, so the list covers just these type objects. Types
    // of equal size differ in their sign, which decides how C extends them.
    if (def == byte_type) return "unsigned char";
    if (def == shortint_type) return "signed char";
    if (def == word_type) return "unsigned short";
    if (def == smallint_type) return "short";
    if (def == longint_type) return "int";
    if (def == native_uint_type) return "unsigned";
    if (def == int64_type) return "long long";
    if (def == qword_type) return "unsigned long long";
    if (def == s32real_type) return "float";
    if (def == s64real_type) return "double";
    // Records the failure but still returns a valid spelling, so the rest of the harness text can
    // be built.
    ADD_FAILURE() << "no C type";
    return "int";
  }
  static const char* c_convention(tproccalloption convention) {
    // C's default on this target is cdecl, so only stdcall needs an attribute.
    return convention == pocall_stdcall ? "__attribute__((stdcall)) " : "";
  }

  // The C side of both directions for one signature: check number `n`
  // calls the generated callee, check `n + 1` the generated caller.
  std::string c_checks(const x86nsignature& s, tprocdef* def, int n) {
    // Writes two C functions for the signature: check_<name> fills arguments, calls the generated
    // routine and compares what it stored in `seen`, while check_qxc_<name> starts the generated
    // caller, whose C callee compares the arguments it receives. Both return 0 on success, 99 for
    // a wrong result and a larger number for a wrong argument.
    std::ostringstream c;
    const std::string name = s.name;
    const std::string result = s.result != nullptr ? c_type(s.result) : "void";
    std::vector<std::string> declared;
    std::vector<std::uint8_t> given;
    std::vector<std::size_t> offsets;
    // Each parameter gets the next seed, starting at n, so neighbouring arguments of the same type
    // have different bytes and an exchange of two is noticed.
    int seed = n;
    for (tparavarsym* para : visible_parameters(def)) {
      const std::vector<std::uint8_t> bytes = x86n_value_bytes(para->var_def, seed++);
      offsets.push_back(given.size());
      given.insert(given.end(), bytes.begin(), bytes.end());
      declared.push_back(c_type(para->var_def) + (by_address(def, para) ? " const*" : ""));
    }
    // Result seeds start above 40 and so lie apart from the parameter seeds, which start at n.
    const std::vector<std::uint8_t> result_bytes =
        s.result != nullptr ? x86n_value_bytes(s.result, 40 + n) : std::vector<std::uint8_t>{};
    std::string prototype;
    for (std::size_t i = 0; i < declared.size(); ++i) prototype += (i ? ", " : "") + declared[i] + " a" + std::to_string(i);
    // An empty list in C would declare a function with unspecified parameters.
    if (prototype.empty()) prototype = "void";
    // The extra element keeps the array from having length 0 when there are no parameters.
    c << "const unsigned char given_" << name << "[" << given.size() + 1 << "] = " << x86n_c_bytes(given)
      << ";\n";
    c << "static const unsigned char result_" << name << "[" << result_bytes.size() + 1
      << "] = " << x86n_c_bytes(result_bytes) << ";\n";
    // Sixteen bytes hold the largest result used here, a record of 12 bytes.
    c << "unsigned char got_" << name << "[16];\n";
    c << "extern " << result << " " << c_convention(s.convention) << name << "(" << prototype << ");\n";
    c << "extern void qxc_" << name << "(void);\n";
    // The generated callee, called from C.
    c << "static int check_" << name << "(void) {\n";
    std::string arguments;
    std::size_t seen = 0;
    std::string expected;
    const std::vector<tparavarsym*> parameters = visible_parameters(def);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      tdef* type = parameters[i]->var_def;
      const std::string a = "a" + std::to_string(i);
      // The locals are filled bytewise from given_, so their bits are exactly the ones the
      // generated caller passes too.
      c << "  " << c_type(type) << " " << a << ";\n  put(&" << a << ", given_" << name << " + " << offsets[i]
        << ", sizeof " << a << ");\n";
      arguments += (i ? ", " : "") + std::string(by_address(def, parameters[i]) ? "&" : "") + a;
      if (!x86n_is_float(type) && !x86n_is_record(type) && type->byte_size() <= 4) {
        // The callee stored 32 bits, so the comparison uses a widened copy. A signed char 0xD0
        // becomes 0xFFFFFFD0, an unsigned char 0xD0 becomes 0x000000D0.
        expected += "  { int wide = " + a + "; if (!same(seen + " + std::to_string(seen) + ", &wide, 4)) return " +
                    std::to_string(100 + i) + "; }\n";
        seen += 4;
      } else {
        expected += "  if (!same(seen + " + std::to_string(seen) + ", &" + a + ", sizeof " + a + ")) return " +
                    std::to_string(100 + i) + ";\n";
        seen += static_cast<std::size_t>(type->byte_size());
      }
    }
    // Must come before the call, because the generated callee takes its return value from
    // result_value.
    c << "  put(result_value, result_" << name << ", " << result_bytes.size() << ");\n";
    if (s.result != nullptr) {
      c << "  " << result << " r = " << name << "(" << arguments << ");\n";
      // The result is tested right after the call and the stored parameters afterwards, so a
      // routine wrong in both reports 99.
      c << "  if (!same(&r, result_" << name << ", sizeof r)) return 99;\n";
    } else {
      c << "  " << name << "(" << arguments << ");\n";
    }
    // The comparisons with `seen` are collected while the arguments are written, but they can only
    // run after the call.
    c << expected << "  return 0;\n}\n";
    // The C callee, called by the generated caller.
    c << result << " " << c_convention(s.convention) << "c_" << name << "(" << prototype << ") {\n";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      tdef* type = parameters[i]->var_def;
      const std::string a = "a" + std::to_string(i);
      // A parameter passed by address is already a pointer to its value. The address of any other
      // is taken.
      const std::string value = by_address(def, parameters[i]) ? a : "&" + a;
      if (!x86n_is_float(type) && !x86n_is_record(type)) {
        // Compared as values: C's callee may rely on the caller's widening.
        c << "  { " << c_type(type) << " e; put(&e, given_" << name << " + " << offsets[i] << ", sizeof e); if ("
          << (by_address(def, parameters[i]) ? "*" : "") << a << " != e) failed = " << n * 100 + 100 + i
          << "; }\n";
      } else {
        // Floats and records are compared byte by byte, so a floating-point value must arrive with
        // exactly the same bits.
        c << "  if (!same(" << value << ", given_" << name << " + " << offsets[i] << ", sizeof(" << c_type(type)
          << "))) failed = " << n * 100 + 100 + i << ";\n";
      }
    }
    // The result is returned even after a wrong argument, so the call completes and the stack can
    // still be checked at the end.
    if (s.result != nullptr) c << "  " << result << " r;\n  put(&r, result_" << name << ", sizeof r);\n  return r;\n";
    c << "}\n";
    // `failed` is shared by all checks and is cleared before each call. The callee can report only
    // through it, since its return value belongs to the signature.
    c << "static int check_qxc_" << name << "(void) {\n  failed = 0;\n  qxc_" << name << "();\n"
      << "  if (failed) return failed;\n";
    if (s.result != nullptr) c << "  if (!same(got_" << name << ", result_" << name << ", sizeof(" << result
                               << "))) return 99;\n";
    c << "  return 0;\n}\n";
    return c.str();
  }

  // The module's code as assembler text, written to routines.s.
  void write_text() {
    auto* writer = create<Tx86ATTAssembler>(x86_att_assembler_infos[0], false);
    writer->asm_file_name = dir_ + "routines.s";
    // The output is opened before writing and closed before the function returns, so the text is
    // complete on disk when `as` reads it.
    writer->writer->open_output(cut_normal);
    writer->write_assembler_file();
    writer->writer->close_output();
    free_object(writer);
  }
  // The module's code through the internal assembler into internal.o.
  void assemble_internally() {
    // Uses the same item lists as write_text, so both objects come from one module and can be
    // compared byte for byte.
    TInternalAssembler* assembler = create<TElfAssembler>(target_assembler, false);
    assembler->obj_file_name = dir_ + "internal.o";
    assembler->asm_file_name = dir_ + "internal.s";
    assembler->produce_object_file();
    free_object(assembler);
  }
  static qxc_test::tcommandrun run(const std::string& command) { return qxc_test::run_command(command); }
  // Reduces an object to the raw bytes of its code section. Headers, symbol tables and section
  // order, which may differ between two assemblers, stay out of the comparison.
  std::string text_bytes(const std::string& object) {
    const std::string out = dir_ + "text.bin";
    // The fixed text returned on failure has 14 characters. run_both demands more than 16, so two
    // failures don't pass as equal code.
    if (run("objcopy -O binary --only-section=.text " + object + " " + out).exit_code != 0) return "objcopy failed";
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string relocations(const std::string& object) {
    // A GOT load may be marked relaxable (R_386_GOT32X) or not: same bytes,
    // same GOT entry.
    return run("readelf -r -W " + object + " | awk '/^[0-9a-f]+ / {print $1, $3, $5}' | sed 's/R_386_GOT32X/R_386_GOT32/'")
        .output;
  }

  // Assembles the module both ways, checks that the code agrees, links
  // each object with the harness and runs the programs; the exit codes.
  std::vector<int> run_both(const std::string& harness, const std::string& c_flags = "") {
    // A tool that isn't installed fails the test. The empty vector returned can't equal the two
    // zeros the tests expect.
    for (const char* tool : {"as", "ld", "clang-14", "objcopy", "readelf"})
      if (run(std::string("command -v ") + tool).exit_code != 0) {
        ADD_FAILURE() << tool << " is not installed";
        return {};
      }
    // Both outputs are written from the finished module, so every routine has to be complete
    // before run_both is called.
    write_text();
    assemble_internally();
    {
      // The inner block closes the stream, so the file is written out in full before clang reads
      // it.
      std::ofstream c(dir_ + "harness.c");
      c << harness;
    }
    const auto as = run("as --32 -o " + dir_ + "external.o " + dir_ + "routines.s");
    EXPECT_EQ(as.exit_code, 0) << as.output;
    // The internal assembler pads the section to its alignment.
    std::string internal = text_bytes(dir_ + "internal.o");
    const std::string external = text_bytes(dir_ + "external.o");
    // Cuts off padding only, and only if it consists of zeros up to a multiple of 16. Against 70
    // bytes of external code, 80 internal bytes become 70. Any other surplus remains and fails the
    // comparison.
    if (internal.size() > external.size() && internal.size() % 16 == 0 &&
        internal.find_first_not_of('\0', external.size()) == std::string::npos)
      internal.resize(external.size());
    // Guards against comparing two nearly empty sections, which would agree without proving
    // anything.
    EXPECT_GT(external.size(), 16u) << external;
    // Compared outside the macro, so a difference prints a short message and not the binary code.
    EXPECT_TRUE(internal == external) << "the code differs";
    const std::string fixups = relocations(dir_ + "external.o");
    // The routines refer to harness arrays, so there must be relocations. Otherwise two empty
    // lists would count as agreement.
    EXPECT_NE(fixups, "");
    EXPECT_EQ(relocations(dir_ + "internal.o"), fixups);
    // The program is linked without a C library, so the harness is compiled as freestanding code.
    // Extra flags let a test change the C side's calling rules to match its own.
    const auto cc = run("clang-14 --target=i386-linux-gnu -ffreestanding -fno-builtin -fno-pic -O2 -msse2 -mfpmath=sse "
                        "-fomit-frame-pointer " + c_flags + " -c -o " + dir_ + "harness.o " + dir_ + "harness.c");
    EXPECT_EQ(cc.exit_code, 0) << cc.output;
    std::vector<int> codes;
    for (const char* object : {"internal.o", "external.o"}) {
      const std::string program = dir_ + object + ".run";
      // The same harness object is linked with each version of the routines, so only the assembler
      // differs between the two programs.
      const auto ld = run("ld -m elf_i386 -static -o " + program + " " + dir_ + "harness.o " + dir_ + object);
      EXPECT_EQ(ld.exit_code, 0) << ld.output;
      const int status = std::system(program.c_str());
      // A program ended by a signal has no exit code. Adding 1000 to its status keeps it apart
      // from any real one, which is at most 255.
      codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status);
    }
    return codes;
  }

  // What every harness starts with: no C library, the exit by system
  // call, the byte copy and comparison, the arrays the routines use.
  static constexpr const char* harness_prologue =
      "static __attribute__((noreturn)) void leave_with(int code) {\n"
      "  __asm__ volatile(\"int $0x80\" : : \"a\"(1), \"b\"(code));\n"
      "  for (;;) {}\n"
      "}\n"
      "static void put(void* to, const void* from, int n) {\n"
      "  for (int i = 0; i < n; ++i) ((volatile unsigned char*)to)[i] = ((const unsigned char*)from)[i];\n"
      "}\n"
      "static int same(const void* a, const void* b, int n) {\n"
      "  for (int i = 0; i < n; ++i) if (((const unsigned char*)a)[i] != ((const unsigned char*)b)[i]) return 0;\n"
      "  return 1;\n"
      "}\n"
      "unsigned char seen[128];\n"
      "unsigned char result_value[16];\n"
      "static int failed;\n"
      "static void say(const char* text) {\n"
      "  int n = 0;\n"
      "  while (text[n]) ++n;\n"
      "  __asm__ volatile(\"int $0x80\" : : \"a\"(4), \"b\"(1), \"c\"(text), \"d\"(n) : \"memory\");\n"
      "}\n"
      "static void say_number(int value) {\n"
      "  char text[12];\n"
      "  int i = 11;\n"
      "  text[i] = 0;\n"
      "  do { text[--i] = (char)('0' + value % 10); value /= 10; } while (value != 0 && i > 0);\n"
      "  say(text + i);\n"
      "}\n";
  // Writes the entry point of the program. It runs the checks in order up to the first failure,
  // prints the name of that check with its number and leaves with a code. There is no C start-up
  // code, so it is _start itself and must not return.
  static std::string harness_main(const std::vector<std::string>& checks) {
    std::string text =
        "__attribute__((force_align_arg_pointer, noreturn)) void _start(void) {\n"
        "  unsigned before, after;\n  int code = 0;\n"
        "  __asm__ volatile(\"movl %%esp,%0\" : \"=r\"(before));\n";
    // Once a check has failed, code is not 0 and the remaining checks are skipped.
    for (const std::string& check : checks)
      text += "  if (code == 0 && (code = " + check + "()) != 0) { say(\"" + check + ": \"); say_number(code); say(\"\\n\"); }\n";
    // Compares esp before and after all checks, which catches a routine that removes too much or
    // too little. Exit codes have 8 bits, so larger numbers are folded to 1 to 250: 301 becomes
    // 52. Without this 512 would look like success. The printed number is the unfolded one.
    text +=
        "  __asm__ volatile(\"movl %%esp,%0\" : \"=r\"(after));\n"
        "  if (code == 0 && before != after) code = 250;\n"
        "  leave_with(code > 255 ? 1 + code % 250 : code);\n"
        "}\n";
    return text;
  }

  // Points to the same object as current_cg and is valid from SetUp to TearDown.
  tcg386* cg = nullptr;
  // The code of the routine being built. It is one list for all routines, so only one can be under
  // construction at a time.
  TAsmList body;
  // The temporaries the register allocator took in the last routine.
  std::int64_t spilled_bytes = 0;
  // Ends in a slash, so file names are simply appended.
  std::string dir_;

 private:
  tcpuparamanager* manager_ = nullptr;
  // The module's procedure list, which belongs to the assembler data and isn't freed here.
  TAsmList* code_ = nullptr;
  // tg_ and info_ live from begin to finish and are null-equivalent outside: finish frees them and
  // no other method may use them then.
  ttgobj* tg_ = nullptr;
  tcpuprocinfo* info_ = nullptr;
  // Every definition made by declare, kept to be freed in TearDown.
  std::vector<tprocdef*> routines_;
  tsysteminfo saved_target_{};
  tasminfo saved_assembler_{};
  TElfTarget saved_elf_target_{};
  tparamanager* saved_manager_ = nullptr;
  const tspill_instruction_class* saved_spill_class_ = nullptr;
  tproccalloptions saved_c_like_;
  tproccalloptions saved_cleanup_;
  tcg* saved_cg_ = nullptr;
  tcg64* saved_cg64_ = nullptr;
};

TEST_F(X86NativeRoutines, ParametersAndResultsOfRealTypesAgreeWithC) {
  std::vector<tdef*> records;
  // The index is one less than the size: records[2] has 3 bytes and records[11] has 12.
  for (int size = 1; size <= 12; ++size) records.push_back(bytes_record(size));
  const std::vector<tdef*> integers{byte_type,     shortint_type, word_type, smallint_type,
                                    longint_type, native_uint_type, int64_type, qword_type};
  const x86nsignature signatures[] = {
      {"cdecl_integers", pocall_cdecl, integers, int64_type},
      {"stdcall_integers", pocall_stdcall, integers, longint_type},
      {"cdecl_floats", pocall_cdecl, {s32real_type, s64real_type, byte_type, s32real_type}, s64real_type},
      {"stdcall_floats", pocall_stdcall, {s64real_type, s32real_type}, s32real_type},
      {"cdecl_records", pocall_cdecl, records, nullptr},
      {"stdcall_records", pocall_stdcall, {records[0], records[2], records[3], records[7], records[11]}, qword_type},
      {"cdecl_byte_result", pocall_cdecl, {shortint_type}, byte_type},
      {"cdecl_smallint_result", pocall_cdecl, {word_type}, smallint_type},
      {"cdecl_record1_result", pocall_cdecl, {byte_type}, records[0]},
      {"cdecl_record3_result", pocall_cdecl, {records[2]}, records[2]},
      {"cdecl_record8_result", pocall_cdecl, {int64_type}, records[7]},
      {"cdecl_record12_result", pocall_cdecl, {records[11], longint_type}, records[11]},
      {"stdcall_record4_result", pocall_stdcall, {longint_type, records[4]}, records[3]},
  };
  // The harness text starts with the shared helpers. The struct types must follow before the
  // checks that use them.
  std::string harness = harness_prologue;
  for (int size = 1; size <= 12; ++size)
    harness += "struct r" + std::to_string(size) + " { unsigned char b[" + std::to_string(size) + "]; };\n";
  std::vector<std::string> checks;
  int n = 0;
  for (const x86nsignature& s : signatures) {
    tprocdef* callee = declare(s);
    // The callee is built from the same definition that c_checks later reads, so the C prototype
    // follows the layout actually used.
    build_callee(s, callee);
    // The caller gets a definition of its own, on which the caller-side locations are computed,
    // apart from the callee-side ones of the routine just built.
    build_caller(s, declare(s), s.name);
    // n is raised before use, so the seeds start at 1 and every signature gets different values.
    harness += c_checks(s, callee, ++n);
    // The names must match the two functions c_checks has just written.
    checks.push_back(std::string("check_") + s.name);
    checks.push_back(std::string("check_qxc_") + s.name);
  }
  harness += harness_main(checks);
  // One zero for the internally assembled program and one for the external one.
  EXPECT_EQ(run_both(harness), (std::vector<int>{0, 0})) << dir_;
}

// Where the stack is aligned to 4 bytes only there is no fixed outgoing
// area: callers push the arguments (a double high half first, records
// through a block below esp) and remove them after C's cdecl calls.
TEST_F(X86NativeRoutines, PushedArgumentsAgreeWithC) {
  // Changed after SetUp, and before the first routine is declared, so all locations are computed
  // for the smaller alignment.
  target_system.stack_alignment = 4;
  // Without this the test could take the path with a fixed area and only repeat the test above.
  ASSERT_FALSE(paramanager->has_fixed_outgoing_area());
  std::vector<tdef*> records;
  for (int size = 1; size <= 12; ++size) records.push_back(bytes_record(size));
  const x86nsignature signatures[] = {
      {"pushed_integers", pocall_cdecl,
       {byte_type, shortint_type, word_type, smallint_type, longint_type, native_uint_type, int64_type, qword_type},
       int64_type},
      {"pushed_stdcall", pocall_stdcall, {int64_type, s64real_type, byte_type, records[2]}, s64real_type},
      {"pushed_floats", pocall_cdecl, {s32real_type, s64real_type, s32real_type}, s32real_type},
      {"pushed_records", pocall_cdecl, records, nullptr},
      {"pushed_record_result", pocall_cdecl, {records[6], word_type}, records[6]},
  };
  std::string harness = harness_prologue;
  for (int size = 1; size <= 12; ++size)
    harness += "struct r" + std::to_string(size) + " { unsigned char b[" + std::to_string(size) + "]; };\n";
  std::vector<std::string> checks;
  int n = 0;
  // From here on the steps are those of the first test. build_caller chooses pushes by asking the
  // parameter manager again.
  for (const x86nsignature& s : signatures) {
    tprocdef* callee = declare(s);
    build_callee(s, callee);
    build_caller(s, declare(s), s.name);
    harness += c_checks(s, callee, ++n);
    checks.push_back(std::string("check_") + s.name);
    checks.push_back(std::string("check_qxc_") + s.name);
  }
  harness += harness_main(checks);
  // The C side has to assume the same 4-byte alignment, since the generated callers no longer keep
  // a larger one.
  EXPECT_EQ(run_both(harness, "-mstack-alignment=4"), (std::vector<int>{0, 0})) << dir_;
  std::ifstream text(dir_ + "routines.s");
  const std::string assembler((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  // Confirms in the text that arguments really were pushed.
  EXPECT_NE(assembler.find("\tpushl\t"), std::string::npos);
}

// Where records of 1, 2, 4 and 8 bytes come back in eax (and edx), as on
// FreeBSD; C compiled to return them so.  A 3-byte record still goes
// through a hidden address.
TEST_F(X86NativeRoutines, RecordResultsInRegistersAgreeWithC) {
  // Only the system field changes. The assembler and the ELF target stay those of Linux, so the
  // programs can still run here.
  target_system.system = system_i386_freebsd;
  std::vector<tdef*> records;
  // Eight bytes are the most that eax and edx hold together, so no larger records are needed.
  for (int size = 1; size <= 8; ++size) records.push_back(bytes_record(size));
  const x86nsignature signatures[] = {
      {"record1_in_al", pocall_cdecl, {byte_type}, records[0]},
      {"record2_in_ax", pocall_cdecl, {records[1]}, records[1]},
      {"record3_hidden", pocall_cdecl, {records[2]}, records[2]},
      {"record4_in_eax", pocall_cdecl, {longint_type, records[3]}, records[3]},
      {"record8_in_eax_edx", pocall_cdecl, {records[7]}, records[7]},
  };
  std::string harness = harness_prologue;
  for (int size = 1; size <= 8; ++size)
    harness += "struct r" + std::to_string(size) + " { unsigned char b[" + std::to_string(size) + "]; };\n";
  std::vector<std::string> checks;
  int n = 0;
  for (const x86nsignature& s : signatures) {
    tprocdef* callee = declare(s);
    // Checks the choice itself before any code is built: of the five results only the 3-byte
    // record may have a hidden address.
    EXPECT_EQ(result_parameter(callee) != nullptr, s.result == records[2]) << s.name;
    build_callee(s, callee);
    build_caller(s, declare(s), s.name);
    harness += c_checks(s, callee, ++n);
    checks.push_back(std::string("check_") + s.name);
    checks.push_back(std::string("check_qxc_") + s.name);
  }
  harness += harness_main(checks);
  // The flag makes clang return small structs in registers. By default on i386 Linux it would use
  // a hidden address, and the two sides would disagree.
  EXPECT_EQ(run_both(harness, "-freg-struct-return"), (std::vector<int>{0, 0})) << dir_;
}

// Twenty integers live at once in a cdecl function of a longint: the
// allocator spills some of them and the sum still agrees with C; and a
// function compiled as position-independent code reads a C global through
// the global offset table, linked statically.
TEST_F(X86NativeRoutines, SpilledIntegersAndPositionIndependentCodeAgreeWithC) {
  tprocdef* twenty = declare({"qxc_twenty", pocall_cdecl, {longint_type}, longint_type});
  begin(twenty);
  const treference a = memory_part(visible_parameters(twenty)[0]->callee_loc->first_part);
  std::vector<TRegister> values;
  for (int i = 0; i < 20; ++i) {
    // The parameter is loaded afresh each time, so each value sits in a register of its own.
    const TRegister r = load_integer(a, OS_32);
    cg->operation_constant_register(&body, OP_IMUL, OS_32, i + 1, r);
    // Value i is a * (i + 1) + i. Summed over i from 0 to 19 this is 210 * a + 190, the number the
    // harness expects.
    cg->operation_constant_register(&body, OP_ADD, OS_32, i, r);
    values.push_back(r);
  }
  // The sum starts only after all twenty values exist. Adding inside the loop above would leave
  // few values live, and nothing would be spilled.
  for (int i = 1; i < 20; ++i) cg->operation_register_register(&body, OP_ADD, OS_32, values[i], values[0]);
  cg->reserve_cpu_register(&body, NR_EAX);
  cg->move_register_to_register(&body, OS_32, OS_32, values[0], NR_EAX);
  cg->release_cpu_register(&body, NR_EAX);
  finish("qxc_twenty");
  // Without a spill the test would pass without having tested spilling.
  EXPECT_GT(spilled_bytes, 0) << "nothing was spilled";

  // Has to be on before begin, which reserves the table register only in this mode, and to stay on
  // until finish, which loads it.
  current_settings.module_switches.include(cs_create_pic);
  // The rest of the test makes sense only for a target that reaches globals through the offset
  // table.
  ASSERT_TRUE(target_system.flags.contains(tf_pic_uses_got));
  tprocdef* pic = declare({"qxc_pic_read", pocall_cdecl, {}, longint_type});
  begin(pic);
  const TRegister r = load_integer(global("c_global"), OS_32);
  cg->operation_constant_register(&body, OP_ADD, OS_32, 1, r);
  // Writes the raised value back, so the two calls in the harness return 42 and then 43. This
  // shows that the load and the store reach the same C variable.
  cg->store_register_to_reference(&body, OS_32, OS_32, r, global("c_global"));
  cg->reserve_cpu_register(&body, NR_EAX);
  cg->move_register_to_register(&body, OS_32, OS_32, r, NR_EAX);
  cg->release_cpu_register(&body, NR_EAX);
  finish("qxc_pic_read");
  current_settings.module_switches.exclude(cs_create_pic);

  std::string harness = harness_prologue;
  // The harness supplies kzr_geteipasecx, which returns its own return address in ecx. The
  // position-independent routine needs such a helper to find where it is loaded. The loop calls
  // qxc_twenty with -3000 to 3000, and its failure number 1 stands for a = -3.
  harness +=
      "extern int qxc_twenty(int a);\n"
      "extern int qxc_pic_read(void);\n"
      "int c_global = 41;\n"
      "__asm__(\".text\\n.globl kzr_geteipasecx\\nkzr_geteipasecx:\\n\\tmovl (%esp),%ecx\\n\\tret\\n\");\n"
      "static int check_twenty(void) {\n"
      "  for (volatile int a = -3; a < 4; ++a) if (qxc_twenty(a * 1000) != a * 210000 + 190) return 1 + (a + 3);\n"
      "  return 0;\n"
      "}\n"
      "static int check_pic(void) {\n"
      "  if (qxc_pic_read() != 42 || c_global != 42) return 1;\n"
      "  if (qxc_pic_read() != 43) return 2;\n"
      "  return 0;\n"
      "}\n";
  harness += harness_main({"check_twenty", "check_pic"});
  EXPECT_EQ(run_both(harness), (std::vector<int>{0, 0})) << dir_;
  std::ifstream text(dir_ + "routines.s");
  const std::string assembler((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  // Confirms that the variable was reached through its table entry, which a plain absolute access
  // in a static program would not show.
  EXPECT_NE(assembler.find("c_global@GOT("), std::string::npos) << assembler;
}

// Constants of every integer size into registers and memory, and the
// integer operations, bit scans and comparisons of two longints, against
// the same expressions in C over a set of operands.
TEST_F(X86NativeRoutines, ConstantsAndIntegerOperationsAgreeWithC) {
  // Constants: stored from a register and directly, at their own size.
  struct tconstant {
    TCgSize size;
    std::int64_t value;
  };
  const tconstant constants[] = {
      {OS_8, 0},          {OS_8, 1},        {OS_8, -1},        {OS_8, 127},          {OS_8, 200},
      {OS_16, 0},         {OS_16, -1},      {OS_16, 32767},    {OS_16, 40000},       {OS_32, 0},
      {OS_32, -1},        {OS_32, 1},       {OS_32, 0x7FFFFFFF}, {OS_32, 0x80000000}, {OS_32, 0xFFFF0000},
      {OS_32, -123456789},
  };
  // The definition isn't needed afterwards, as the routine has neither parameters nor a result.
  begin(declare({"qxc_constants", pocall_cdecl, {}, nullptr}));
  std::vector<std::uint8_t> expected_constants;
  std::int32_t offset = 0;
  for (const tconstant& c : constants) {
    const int bytes = tcgsize_byte_size[c.size];
    const TRegister r = cg->new_integer_register(&body, c.size);
    cg->load_constant_to_register(&body, c.size, static_cast<aint>(c.value), r);
    // Each constant is written twice, side by side: first from a register, then directly as an
    // immediate. An OS_16 pair takes 4 bytes.
    cg->store_register_to_reference(&body, c.size, c.size, r, global("constants_out", offset));
    cg->store_constant_to_reference(&body, c.size, static_cast<aint>(c.value), global("constants_out", offset + bytes));
    offset += 2 * bytes;
    // The expected bytes are in little-endian order and cut to the size: 40000 is 0x9C40 and gives
    // 40 9C 40 9C. Negative values give their two's complement bytes.
    for (int copy = 0; copy < 2; ++copy)
      for (int i = 0; i < bytes; ++i) expected_constants.push_back(static_cast<std::uint8_t>(c.value >> (8 * i)));
  }
  finish("qxc_constants");

  // Operations of a and b, each result a 32-bit slot of ops_out.
  tprocdef* ops = declare({"qxc_operations", pocall_cdecl, {longint_type, longint_type}, nullptr});
  begin(ops);
  const treference pa = memory_part(visible_parameters(ops)[0]->callee_loc->first_part);
  const treference pb = memory_part(visible_parameters(ops)[1]->callee_loc->first_part);
  std::vector<std::string> expressions;
  // The next free slot follows from the number of expressions so far: with three recorded it is
  // offset 12. So a slot keeps its address until its expression is added.
  auto slot = [&] { return global("ops_out", static_cast<std::int32_t>(4 * expressions.size())); };
  // Stores a result and records the C expression for it. The store comes first, because adding the
  // expression moves slot() on by one.
  auto result = [&](TRegister r, const std::string& expression) {
    cg->store_register_to_reference(&body, OS_32, OS_32, r, slot());
    expressions.push_back(expression);
  };
  struct tconstantop {
    topcg op;
    aint value;
    const char* c;
  };
  const tconstantop in_place[] = {
      {OP_ADD, 5, "a + 5"},         {OP_ADD, 1, "a + 1"},        {OP_SUB, 5, "a - 5"},
      {OP_AND, 0xF0F0, "a & 0xF0F0"}, {OP_OR, 0x100, "a | 0x100"}, {OP_XOR, -1, "~a"},
      {OP_XOR, 0xFFFF, "a ^ 0xFFFF"}, {OP_SHL, 3, "(int)((unsigned)a << 3)"}, {OP_SHR, 2, "(int)((unsigned)a >> 2)"},
      {OP_SAR, 2, "a >> 2"},        {OP_ROL, 5, "(int)(((unsigned)a << 5) | ((unsigned)a >> 27))"},
      {OP_ROR, 5, "(int)(((unsigned)a >> 5) | ((unsigned)a << 27))"},
      {OP_IMUL, 9, "a * 9"},        {OP_IMUL, 6, "a * 6"},       {OP_IMUL, 16, "a * 16"},
      {OP_IMUL, -3, "a * -3"},      {OP_AND, 0, "0"},            {OP_OR, -1, "-1"},
  };
  // Each operation gets its own copy of a, since it overwrites its operand.
  for (const tconstantop& c : in_place) {
    const TRegister r = load_integer(pa, OS_32);
    cg->operation_constant_register(&body, c.op, OS_32, c.value, r);
    result(r, c.c);
  }
  const tconstantop into_another[] = {
      {OP_IMUL, 9, "a * 9"}, {OP_IMUL, 6, "a * 6"}, {OP_IMUL, 16, "a * 16"},
      {OP_ADD, 5, "a + 5"},  {OP_SUB, 5, "a - 5"},  {OP_SHL, 3, "(int)((unsigned)a << 3)"},
  };
  // The form with separate source and destination, where the multiplications and additions may be
  // done by other instructions than in place.
  for (const tconstantop& c : into_another) {
    const TRegister source = load_integer(pa, OS_32);
    const TRegister destination = cg->new_integer_register(&body, OS_32);
    cg->operation_constant_register_to_register(&body, c.op, OS_32, c.value, source, destination);
    result(destination, c.c);
  }
  struct tregisterop {
    topcg op;
    const char* c;
  };
  const tregisterop with_b[] = {
      {OP_ADD, "a + b"}, {OP_SUB, "a - b"}, {OP_IMUL, "a * b"}, {OP_AND, "a & b"}, {OP_OR, "a | b"},
      {OP_XOR, "a ^ b"}, {OP_SHL, "(int)((unsigned)a << (b & 31))"}, {OP_SHR, "(int)((unsigned)a >> (b & 31))"},
      {OP_SAR, "a >> (b & 31)"},
      {OP_ROL, "(int)(((unsigned)a << (b & 31)) | ((unsigned)a >> ((32 - (b & 31)) & 31)))"},
      {OP_ROR, "(int)(((unsigned)a >> (b & 31)) | ((unsigned)a << ((32 - (b & 31)) & 31)))"},
  };
  // r holds a and becomes a op b. For shifts and rotations the processor uses only the low 5 bits
  // of the count, so the expressions mask b with 31: the operand 33 shifts by 1.
  for (const tregisterop& c : with_b) {
    const TRegister r = load_integer(pa, OS_32);
    cg->operation_register_register(&body, c.op, OS_32, load_integer(pb, OS_32), r);
    result(r, c.c);
  }
  for (const tregisterop& c : {tregisterop{OP_NEG, "-a"}, tregisterop{OP_NOT, "~a"}}) {
    const TRegister source = load_integer(pa, OS_32);
    const TRegister destination = cg->new_integer_register(&body, OS_32);
    cg->operation_register_register(&body, c.op, OS_32, source, destination);
    result(destination, c.c);
  }
  // destination := second op first.
  for (const tregisterop& c : {tregisterop{OP_SUB, "b - a"}, tregisterop{OP_ADD, "a + b"},
                               tregisterop{OP_IMUL, "a * b"}}) {
    // Both operands and the destination are three different registers here, and the order of SUB
    // is the reverse of the two-register form above.
    const TRegister destination = cg->new_integer_register(&body, OS_32);
    cg->operation_register_register_to_register(&body, c.op, OS_32, load_integer(pa, OS_32), load_integer(pb, OS_32),
                                                destination);
    result(destination, c.c);
  }
  // Operations on memory, also of its low byte and word.
  {
    // All calls of slot() up to the next push_back give the same address, so the value is stored
    // and then changed in place.
    cg->store_register_to_reference(&body, OS_32, OS_32, load_integer(pa, OS_32), slot());
    cg->operation_register_reference(&body, OP_SUB, OS_32, load_integer(pb, OS_32), slot());
    expressions.push_back("a - b");
    cg->store_register_to_reference(&body, OS_32, OS_32, load_integer(pa, OS_32), slot());
    // Only the lowest byte may change, without a carry into the next one. For a = 123456, or
    // 0x1E240, 0x40 + 0xC8 gives 0x108, and the result is 0x1E208.
    cg->operation_constant_reference(&body, OP_ADD, OS_8, 200, slot());
    expressions.push_back("(int)(((unsigned)a & ~0xFFu) | ((unsigned)(a + 200) & 0xFFu))");
    cg->store_register_to_reference(&body, OS_32, OS_32, load_integer(pa, OS_32), slot());
    // The same for the low word: 0xE240 - 1000 is 0xDE58, so 0x1E240 becomes 0x1DE58 and the upper
    // half stays.
    cg->operation_constant_reference(&body, OP_SUB, OS_16, 1000, slot());
    expressions.push_back("(int)(((unsigned)a & ~0xFFFFu) | ((unsigned)(a - 1000) & 0xFFFFu))");
    const TRegister r = load_integer(pa, OS_32);
    cg->operation_reference_register(&body, OP_XOR, OS_32, pb, r);
    result(r, "a ^ b");
    const TRegister low = cg->new_integer_register(&body, OS_8);
    // Works on the lowest byte of the parameter alone and then widens it with zeros: a = 7 gives 7
    // ^ 0x5A = 0x5D.
    cg->load_reference_to_register(&body, OS_8, OS_8, pa, low);
    cg->operation_constant_register(&body, OP_XOR, OS_8, 0x5A, low);
    const TRegister widened = cg->new_integer_register(&body, OS_32);
    cg->move_register_to_register(&body, OS_8, OS_32, low, widened);
    result(widened, "(unsigned char)(a ^ 0x5A)");
  }
  // Bit scans: 255 when no bit is set.
  for (const bool reverse : {false, true}) {
    const TRegister destination = cg->new_integer_register(&body, OS_32);
    // The forward scan gives the index of the lowest set bit and the reverse scan that of the
    // highest. For 123456 these are 6 and 16.
    cg->bit_scan_register(&body, reverse, OS_32, OS_32, load_integer(pa, OS_32), destination);
    result(destination, reverse ? "a == 0 ? 255 : 31 - __builtin_clz((unsigned)a)" : "a == 0 ? 255 : __builtin_ctz(a)");
  }
  // Comparisons: 1 when the jump is taken.
  struct tcomparison {
    TOpCmp cmp;
    const char* c;
  };
  // A trailing u marks the unsigned comparisons. It isn't C and is taken off again by
  // c_comparison.
  const tcomparison comparisons[] = {
      {OC_EQ, "=="}, {OC_NE, "!="}, {OC_LT, "<"}, {OC_GT, ">"}, {OC_LTE, "<="}, {OC_GTE, ">="},
      {OC_B, "<u"},  {OC_A, ">u"},  {OC_BE, "<=u"}, {OC_AE, ">=u"},
  };
  auto c_comparison = [](const std::string& left, const char* cmp, const std::string& right) {
    std::string op = cmp;
    // Turns "<=u" into a comparison with both sides cast to unsigned, such as (unsigned)b <=
    // (unsigned)a. Without the casts C would compare -1 as smaller than 3.
    if (op.back() == 'u') {
      op.pop_back();
      return "(unsigned)" + left + " " + op + " (unsigned)" + right;
    }
    return left + " " + op + " " + right;
  };
  for (const tcomparison& c : comparisons)
    for (const bool with_constant : {false, true}) {
      const TRegister flag = cg->new_integer_register(&body, OS_32);
      // The flag is set to 1 before the comparison and cleared only on the path that falls
      // through, so at the label it tells whether the jump was taken.
      cg->load_constant_to_register(&body, OS_32, 1, flag);
      TAsmLabel* taken = nullptr;
      // A new label for each comparison, as it is placed in the code exactly once.
      current_asmdata->create_jump_label(taken);
      const TRegister ra = load_integer(pa, OS_32);
      if (with_constant) {
        // Jumps when a cmp 7.
        cg->compare_constant_register_and_branch(&body, OS_32, c.cmp, 7, ra, taken);
      } else {
        // Jumps when b cmp a.
        cg->compare_register_register_and_branch(&body, OS_32, c.cmp, ra, load_integer(pb, OS_32), taken);
      }
      cg->load_constant_to_register(&body, OS_32, 0, flag);
      // Both paths meet here, and the flag is stored behind the label so that either value reaches
      // its slot.
      cg->emit_label(&body, taken);
      // The expression has to name the operands in the order the branch compares them: for a = 1
      // and b = 0, b < a holds and the slot is 1.
      result(flag, with_constant ? c_comparison("a", c.c, "7") : c_comparison("b", c.c, "a"));
    }
  finish("qxc_operations");

  std::string harness = harness_prologue;
  harness += "unsigned char constants_out[" + std::to_string(expected_constants.size()) + "];\n";
  harness += "static const unsigned char constants_expected[] = " + x86n_c_bytes(expected_constants) + ";\n";
  harness += "extern void qxc_constants(void);\n";
  harness +=
      "static int check_constants(void) {\n"
      "  qxc_constants();\n"
      "  for (unsigned i = 0; i < sizeof constants_expected; ++i)\n"
      "    if (constants_out[i] != constants_expected[i]) return 1 + (int)i;\n"
      "  return 0;\n"
      "}\n";
  // The array gets its size from the recorded expressions, one int for each, so adding an
  // operation needs no change here.
  harness += "int ops_out[" + std::to_string(expressions.size()) + "];\n";
  harness += "extern void qxc_operations(int a, int b);\n";
  // The recorded expressions become a C function that fills e, and entry i there belongs to slot i
  // of ops_out.
  harness += "static void expected_operations(int a, int b, int* e) {\n";
  for (std::size_t i = 0; i < expressions.size(); ++i)
    harness += "  e[" + std::to_string(i) + "] = " + expressions[i] + ";\n";
  harness += "}\n";
  // Runs all operations on each pair of operands, among them zero, the largest and smallest
  // integers and counts above 31. A failure number gives pair and slot: 3004 is the third pair, 7
  // and 7, and slot 4, a | 0x100.
  harness +=
      "static int check_operations(void) {\n"
      "  static const int operands[][2] = {{0, 1}, {1, 0}, {7, 7}, {-1, 3}, {3, -1}, {123456, 31}, {-98765, 5},\n"
      "      {0x7FFFFFFF, 1}, {(int)0x80000000, 2}, {8, 33}, {0x40, -5}, {7, 8}, {6, -7}};\n"
      "  int e[" + std::to_string(expressions.size()) + "];\n"
      "  for (unsigned k = 0; k < sizeof operands / sizeof operands[0]; ++k) {\n"
      "    qxc_operations(operands[k][0], operands[k][1]);\n"
      "    expected_operations(operands[k][0], operands[k][1], e);\n"
      "    for (int i = 0; i < " + std::to_string(expressions.size()) + "; ++i)\n"
      "      if (ops_out[i] != e[i]) return 1000 * (int)(k + 1) + i;\n"
      "  }\n"
      "  return 0;\n"
      "}\n";
  harness += harness_main({"check_constants", "check_operations"});
  EXPECT_EQ(run_both(harness), (std::vector<int>{0, 0})) << dir_;
}

// Scalar SSE arithmetic of doubles and singles, the conversions between
// them, and ten doubles live at once in the eight vector registers (some
// spilled), against C compiled for SSE arithmetic.
TEST_F(X86NativeRoutines, VectorArithmeticAgreesWithC) {
  // Chosen before the routine is begun, so the whole routine is built for SSE2.
  current_settings.fpu_type = fpu_sse2;
  tprocdef* def =
      declare({"qxc_sse", pocall_cdecl, {s64real_type, s64real_type, s32real_type, s32real_type}, nullptr});
  begin(def);
  const std::vector<tparavarsym*> p = visible_parameters(def);
  // Brings parameter i from its stack slot into a new vector register. Parameters 0 and 1 are the
  // doubles x and y, 2 and 3 the singles f and g.
  auto load = [&](int i, TCgSize size) {
    const TRegister r = cg->new_mm_register(&body, size);
    cg->load_reference_to_mm_register(&body, size, size, memory_part(p[i]->callee_loc->first_part), r,
                                      scalar_move_shuffle);
    return r;
  };
  std::vector<std::string> doubles;
  std::vector<std::string> singles;
  // Stores into sse_d or sse_f, depending on the size, at the next free element, and records the C
  // expression for it. The list is extended after the store, since its length gives the offset:
  // the second double goes to offset 8.
  auto store = [&](TCgSize size, TRegister r, const std::string& c) {
    std::vector<std::string>& list = size == OS_F64 ? doubles : singles;
    cg->store_mm_register_to_reference(&body, size, size, r,
                                       global(size == OS_F64 ? "sse_d" : "sse_f",
                                              static_cast<std::int32_t>(list.size() * tcgsize_byte_size[size])),
                                       scalar_move_shuffle);
    list.push_back(c);
  };
  struct top {
    topcg op;
    const char* c;
  };
  const top operations[] = {{OP_ADD, "+"}, {OP_SUB, "-"}, {OP_MUL, "*"}, {OP_DIV, "/"}};
  for (const TCgSize size : {OS_F64, OS_F32}) {
    // The index of the first operand, with the second one right behind it.
    const int first = size == OS_F64 ? 0 : 2;
    const std::string x = size == OS_F64 ? "x" : "f";
    const std::string y = size == OS_F64 ? "y" : "g";
    for (const top& o : operations) {
      // Each operation is made in two forms, with the second operand in a register and then
      // straight from the stack slot. Both are checked against the same expression.
      const TRegister r = load(first, size);
      cg->mm_operation_register_register(&body, o.op, size, load(first + 1, size), r, scalar_move_shuffle);
      store(size, r, x + " " + o.c + " " + y);
      const TRegister m = load(first, size);
      cg->mm_operation_reference_register(&body, o.op, size, memory_part(p[first + 1]->callee_loc->first_part), m,
                                          scalar_move_shuffle);
      store(size, m, x + " " + o.c + " " + y);
    }
  }
  // The conversions use different source and destination sizes in one move, from double to single
  // here and the other way round below.
  const TRegister narrowed = cg->new_mm_register(&body, OS_F32);
  cg->move_mm_register_to_register(&body, OS_F64, OS_F32, load(0, OS_F64), narrowed, scalar_move_shuffle);
  store(OS_F32, narrowed, "(float)x");
  const TRegister widened = cg->new_mm_register(&body, OS_F64);
  cg->move_mm_register_to_register(&body, OS_F32, OS_F64, load(2, OS_F32), widened, scalar_move_shuffle);
  store(OS_F64, widened, "(double)f");
  // v(i) = x * i + y for i = 1..10, all live, then summed in order.
  std::vector<TRegister> live;
  std::string sum;
  for (int i = 1; i <= 10; ++i) {
    const TRegister r = load(0, OS_F64);
    // Element i - 1 of sse_factors holds i, so this computes x * i with the factor read from
    // memory.
    cg->mm_operation_reference_register(&body, OP_MUL, OS_F64, global("sse_factors", 8 * (i - 1)), r,
                                        scalar_move_shuffle);
    cg->mm_operation_register_register(&body, OP_ADD, OS_F64, load(1, OS_F64), r, scalar_move_shuffle);
    // Keeping all ten registers for the sum below makes their live ranges overlap. With eight
    // vector registers some must go to memory.
    live.push_back(r);
  }
  // Adds in ascending order into the first register. Floating-point addition depends on the order,
  // so this must match the expression built next.
  for (int i = 1; i < 10; ++i)
    cg->mm_operation_register_register(&body, OP_ADD, OS_F64, live[i], live[0], scalar_move_shuffle);
  for (int i = 1; i <= 10; ++i) {
    const std::string term = "(x * " + std::to_string(i) + ".0 + y)";
    // Nests the terms from the left, ((t1) + t2) + t3, to round in the same order as the generated
    // additions.
    sum = i == 1 ? term : "(" + sum + ") + " + term;
  }
  store(OS_F64, live[0], sum);
  finish("qxc_sse");
  // Confirms that the ten live values really exceeded the registers.
  EXPECT_GT(spilled_bytes, 0) << "no vector register was spilled";
  std::string harness = harness_prologue;
  harness += "double sse_d[" + std::to_string(doubles.size() + 1) + "];\nfloat sse_f[" +
             std::to_string(singles.size()) + "];\n";
  // Defined by the harness and read by the generated routine through its symbol, so it isn't
  // static.
  harness += "const double sse_factors[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};\n";
  harness += "extern void qxc_sse(double x, double y, float f, float g);\n";
  // The operands are read through volatile variables, so clang computes the expected values at run
  // time with SSE and doesn't fold them. The three rows cover ordinary, very large and very small
  // numbers.
  harness +=
      "static int check_sse(void) {\n"
      "  static const double operands[][4] = {{1.5, -0.375, 2.25, 0.1}, {1e300, 3e-5, -7.5, 3.0}, {-2.0, 3.0, 1e30, "
      "1e-30}};\n"
      "  for (unsigned k = 0; k < sizeof operands / sizeof operands[0]; ++k) {\n"
      "    volatile double x = operands[k][0], y = operands[k][1];\n"
      "    volatile float f = (float)operands[k][2], g = (float)operands[k][3];\n"
      "    qxc_sse(x, y, f, g);\n";
  // Results are compared bit by bit, without a tolerance. Doubles report 100 * (k + 1) + i and
  // singles 50 more, so 151 is the first row and the second single.
  for (std::size_t i = 0; i < doubles.size(); ++i)
    harness += "    { volatile double e = " + doubles[i] + "; if (!same(&sse_d[" + std::to_string(i) +
               "], (const void*)&e, 8)) return 100 * (int)(k + 1) + " + std::to_string(i) + "; }\n";
  for (std::size_t i = 0; i < singles.size(); ++i)
    harness += "    { volatile float e = " + singles[i] + "; if (!same(&sse_f[" + std::to_string(i) +
               "], (const void*)&e, 4)) return 100 * (int)(k + 1) + 50 + " + std::to_string(i) + "; }\n";
  harness += "  }\n  return 0;\n}\n";
  // A single check covers everything, as the routine fills both arrays in one call.
  harness += harness_main({"check_sse"});
  EXPECT_EQ(run_both(harness), (std::vector<int>{0, 0})) << dir_;
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_I386
