// The test back end: a small register machine whose instructions the
// code-generator tests build and run before any real back end exists.  It
// has moves, constants, base-and-index loads and stores, two- and
// three-address arithmetic, compare-and-branch, jumps and calls by name, and
// an interpreter that runs a list over virtual or processor registers and a
// memory of either byte order.
//
// The test back end, a small register machine that the code-generator tests
// build and run code on before a real back end exists. `ttestinstruction`
// (moves, constants, base-and-index loads and stores, two- and three-address
// arithmetic, compare-and-branch, jumps, jumps on flags, taken for the
// conditions a test puts in the machine's `flags_holding`, calls by name)
// answers the operand access and same-register-move queries; `ttestbackend`
// builds instructions for one register allocator (registers asked from it,
// uses told through the instruction hook with a settable weight, moves
// recorded) and while it lives is the current routine, its temporary
// generator, the spill-instruction class and the instruction hook;
// `ttestmachine` interprets a list over virtual or processor registers (keyed
// by type and number, as wide as their sub-register) and a memory of either
// byte order, with routines called by name, and reports reads of unset
// registers and accesses outside memory. `rgobj_test.cpp` runs generated
// programs (fixed seeds, branches, loops, calls, more live values than
// registers, long-lived values moved to new registers) before and after
// allocation for two to six colours.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "codegen/cg128.h"
#include "codegen/cg64.h"
#include "codegen/cgobj.h"
#include "codegen/hlcg2ll.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"

namespace qxc::testing_cpu {

enum ttestop : std::uint8_t {
  tm_mov,   // mov d, s
  tm_movi,  // movi d, #c
  tm_ld,    // ld d, [ref]
  tm_st,    // st s, [ref]
  tm_add,   // add d, s: d := d + s
  tm_sub,   // sub d, s
  tm_mul,   // mul d, s
  tm_xor,   // xor d, s
  tm_addi,  // addi d, #c: d := d + c
  tm_add3,  // add3 d, a, b: d := a + b
  tm_bcc,   // bcc a, b, label: jump when a <cond> b (signed)
  tm_jmp,   // jmp label
  tm_call,  // call name
  // The forms the low-level code generator of the machine emits; each
  // carries its operand sizes in the instruction.
  tm_ldx,    // ldx d, [ref]: load from_bytes, extend by from_signed, then to to_bytes/to_signed
  tm_stx,    // stx s, [ref]: store the low to_bytes of s
  tm_movx,   // movx d, s: s at from_bytes/from_signed, converted to to_bytes/to_signed
  tm_opr,    // opr d, s: d := d cg_op s at to_bytes (NEG, NOT, MOVE only read s)
  tm_opc,    // opc d, #c: d := d cg_op c at to_bytes
  tm_mulhi,  // mulhi d, a, b: high to_bytes of the full product, signed when to_signed
  tm_cmpb,   // cmpb a, b, label: jump when b cmp a holds at to_bytes
  tm_lea,    // lea d, [ref]
  tm_copy,   // copy [src], [dst], #len
  tm_callr,  // callr r: indirect call; the machine runs the routine named "*"
  tm_jf      // jf #flags, label: jump when the machine's flags hold the condition
};

enum ttestcond : std::uint8_t { tc_eq, tc_ne, tc_lt, tc_ge };

// One instruction of the machine.  Its operands are the compiler's operand
// records; the branch target and the callee are fields of their own.
class ttestinstruction : public qxc::tai_cpu_abstract {
  QXC_CLASS(ttestinstruction, qxc::tai_cpu_abstract)

  explicit ttestinstruction(ttestop op) : qxc::tai_cpu_abstract(qxc::A_NONE), test_op(op) {}
  ttestinstruction(const ttestinstruction& other) = default;
  qxc::TLinkedListItem* make_copy() const override { return qxc::create<ttestinstruction>(*this); }

  bool is_move_to_same_register(qxc::TRegisterType type) const override;
  qxc::topertype get_operand_access_type(int n) const override;

  ttestop test_op;
  ttestcond test_cond = tc_eq;
  std::uint8_t from_bytes = 8;
  std::uint8_t to_bytes = 8;
  bool from_signed = false;
  bool to_signed = false;
  qxc::topcg cg_op = qxc::OP_NONE;
  qxc::TOpCmp cmp = qxc::OC_NONE;
  qxc::TAsmLabel* target = nullptr;
  std::string callee;
  int flags_condition = 0;  // tm_jf: the TResFlags value
};

// A readable one-line form ("add ireg40q, ireg41q"), registers by their
// listing names.
std::string instruction_text(const ttestinstruction& instruction);
// The whole list, one line per item that is an instruction, a label or an
// allocation marker ("alloc ireg40q", "dealloc ireg1q"), comments as "# text".
std::string list_text(const qxc::TAsmList& list);

// Builds instructions into a list for one register allocator: registers are
// asked from it, uses reach it through the instruction hook, moves are
// recorded.  While the object lives it is the spill-instruction back end and
// the instruction hook, and there is a current routine with a temporary
// generator whose frame pointer is `frame_register`.
class ttestbackend {
 public:
  // The allocator gets the first `k` usable registers of `usable_order()`
  // (or the given list).
  explicit ttestbackend(int k);
  ttestbackend(const std::vector<qxc::TSuperRegister>& usable, qxc::TSubRegister sub);
  ~ttestbackend();
  ttestbackend(const ttestbackend&) = delete;
  ttestbackend& operator=(const ttestbackend&) = delete;

  // The processor registers a test machine may hand out, in order: every
  // integer register number except the stack and frame pointers.
  static std::vector<qxc::TSuperRegister> usable_order();
  // The register the spill code addresses its temporaries from.
  static qxc::TRegister frame_register();

  qxc::TRegister reg();  // a new virtual register of the default sub-register
  qxc::TRegister cpu(qxc::TSuperRegister n) const;  // a processor register

  // The move is noted with the allocator unless `record` is false.
  ttestinstruction* mov(qxc::TRegister d, qxc::TRegister s, bool record = true);
  ttestinstruction* movi(qxc::TRegister d, std::int64_t c);
  ttestinstruction* ld(qxc::TRegister d, qxc::TRegister base, qxc::TRegister index, std::int64_t offset,
                       std::uint8_t scale = 1);
  ttestinstruction* st(qxc::TRegister s, qxc::TRegister base, qxc::TRegister index, std::int64_t offset,
                       std::uint8_t scale = 1);
  ttestinstruction* op2(ttestop op, qxc::TRegister d, qxc::TRegister s);
  ttestinstruction* addi(qxc::TRegister d, std::int64_t c);
  ttestinstruction* add3(qxc::TRegister d, qxc::TRegister a, qxc::TRegister b);
  ttestinstruction* bcc(ttestcond cond, qxc::TRegister a, qxc::TRegister b, qxc::TAsmLabel* target);
  ttestinstruction* jmp(qxc::TAsmLabel* target);
  ttestinstruction* call(const std::string& name);
  qxc::TAsmLabel* new_label();
  // Replaces the allocator (before any register is asked for) by one the
  // test made with the same usable registers.
  void use_allocator(qxc::trgobj* allocator);
  const std::vector<qxc::TSuperRegister>& usable() const { return usable_; }
  qxc::TSubRegister subregister() const { return sub_; }
  void place(qxc::TAsmLabel* label);

  // The execution weight that the hook gives the uses of the next instructions.
  std::int32_t weight = 1;

  qxc::TAsmList list;
  qxc::trgobj* rg = nullptr;

 private:
  class tbackendprocinfo;
  void set_up(const std::vector<qxc::TSuperRegister>& usable, qxc::TSubRegister sub);
  void note_register(qxc::tai_cpu_abstract* instruction, qxc::TRegister r);
  ttestinstruction* add(ttestinstruction* instruction);

  qxc::tprocinfo* procinfo_ = nullptr;
  qxc::ttgobj* tg_ = nullptr;
  qxc::tprocinfo* saved_procinfo_ = nullptr;
  qxc::ttgobj* saved_tg_ = nullptr;
  const qxc::tspill_instruction_class* saved_spill_class_ = nullptr;
  qxc::tadd_reg_instruction_proc saved_hook_;
  qxc::TSubRegister sub_ = qxc::R_SUBQ;
  std::vector<qxc::TSuperRegister> usable_;
};

// The interpreter.  Registers are keyed by type and super-register number,
// so the same list runs before allocation (virtual registers) and after it
// (processor registers).  Values are as wide as the register's sub-register.
class ttestmachine {
 public:
  explicit ttestmachine(bool big_endian, std::size_t memory_size = 0x20000);

  // A routine called by name; it reads and writes the registers it likes.
  using troutine = std::function<void(ttestmachine&)>;
  std::map<std::string, troutine> routines;

  // Runs the list from its first item.  False, with `failure` set, on a read
  // of a register never written, an access outside memory, an unknown
  // routine or label, or more than `step_limit` instructions.
  bool run(const qxc::TAsmList& list, std::uint64_t step_limit = 10000000);

  std::uint64_t read_register(qxc::TRegister r);
  void write_register(qxc::TRegister r, std::uint64_t value);
  bool has_register(qxc::TRegister r) const;
  std::uint64_t load(std::uint64_t address, int size);
  void store(std::uint64_t address, int size, std::uint64_t value);

  bool big_endian;
  std::vector<std::uint8_t> memory;
  std::uint64_t steps = 0;
  std::string failure;
  // Every register number the last run wrote, as keys.
  std::map<std::uint32_t, std::uint64_t> registers;
  // The TResFlags conditions that the flags hold; a tm_jf on any other
  // condition falls through.
  std::vector<int> flags_holding;

 private:
  std::uint64_t address_of(const qxc::treference& ref);
};

// Bytes of a register of the sub-register (8 for none).
int register_bytes(qxc::TRegister r);

// The machine's low-level code generator: the abstract core, the vector
// operations and the high multiplication as machine instructions, with
// allocators for the integer, floating-point and vector registers (and for
// address registers when asked for).  Floating-point and vector registers
// hold bit patterns of at most 8 bytes.
class ttestcg : public qxc::tcg {
  QXC_CLASS(ttestcg, qxc::tcg)

  explicit ttestcg(bool with_address_allocator = false) : with_address_allocator_(with_address_allocator) {}

  void set_up_register_allocators() override;
  void tear_down_register_allocators() override;

  void call_routine_by_name(qxc::TAsmList* list, const qxc::shortstring& name, bool weak) override;
  void call_routine_by_register(qxc::TAsmList* list, qxc::TRegister r) override;
  void load_constant_to_register(qxc::TAsmList* list, qxc::TCgSize size, qxc::aint value,
                                 qxc::TRegister r) override;
  void store_register_to_reference(qxc::TAsmList* list, qxc::TCgSize fromsize, qxc::TCgSize tosize,
                                   qxc::TRegister r, const qxc::treference& ref) override;
  void move_register_to_register(qxc::TAsmList* list, qxc::TCgSize fromsize, qxc::TCgSize tosize,
                                 qxc::TRegister source, qxc::TRegister destination) override;
  void load_reference_to_register(qxc::TAsmList* list, qxc::TCgSize fromsize, qxc::TCgSize tosize,
                                  const qxc::treference& ref, qxc::TRegister r) override;
  void load_address_to_register(qxc::TAsmList* list, const qxc::treference& ref, qxc::TRegister r) override;
  void multiply_high_registers(qxc::TAsmList* list, qxc::TCgSize size, qxc::TRegister source1,
                               qxc::TRegister source2, qxc::TRegister destination) override;
  void move_fpu_register_to_register(qxc::TAsmList* list, qxc::TCgSize fromsize, qxc::TCgSize tosize,
                                     qxc::TRegister source, qxc::TRegister destination) override;
  void load_reference_to_fpu_register(qxc::TAsmList* list, qxc::TCgSize fromsize, qxc::TCgSize tosize,
                                      const qxc::treference& ref, qxc::TRegister r) override;
  void store_fpu_register_to_reference(qxc::TAsmList* list, qxc::TCgSize fromsize, qxc::TCgSize tosize,
                                       qxc::TRegister r, const qxc::treference& ref) override;
  void move_mm_register_to_register(qxc::TAsmList* list, qxc::TCgSize fromsize, qxc::TCgSize tosize,
                                    qxc::TRegister source, qxc::TRegister destination,
                                    qxc::pmmshuffle shuffle) override;
  void load_reference_to_mm_register(qxc::TAsmList* list, qxc::TCgSize fromsize, qxc::TCgSize tosize,
                                     const qxc::treference& ref, qxc::TRegister r, qxc::pmmshuffle shuffle) override;
  void store_mm_register_to_reference(qxc::TAsmList* list, qxc::TCgSize fromsize, qxc::TCgSize tosize,
                                      qxc::TRegister r, const qxc::treference& ref, qxc::pmmshuffle shuffle) override;
  void mm_operation_register_register(qxc::TAsmList* list, qxc::topcg op, qxc::TCgSize size, qxc::TRegister source,
                                      qxc::TRegister destination, qxc::pmmshuffle shuffle) override;
  void operation_constant_register(qxc::TAsmList* list, qxc::topcg op, qxc::TCgSize size, qxc::aint value,
                                   qxc::TRegister r) override;
  void operation_register_register(qxc::TAsmList* list, qxc::topcg op, qxc::TCgSize size, qxc::TRegister source,
                                   qxc::TRegister destination) override;
  void compare_register_register_and_branch(qxc::TAsmList* list, qxc::TCgSize size, qxc::TOpCmp cmp,
                                            qxc::TRegister r1, qxc::TRegister r2, qxc::TAsmLabel* label) override;
  void jump_to_symbol(qxc::TAsmList* list, const qxc::shortstring& name) override;
  void jump_always(qxc::TAsmList* list, qxc::TAsmLabel* label) override;
  void jump_on_flags(qxc::TAsmList* list, const qxc::TResFlags& flags, qxc::TAsmLabel* label) override;
  void flags_to_register(qxc::TAsmList* list, qxc::TCgSize size, const qxc::TResFlags& flags,
                         qxc::TRegister r) override;
  void copy_block(qxc::TAsmList* list, const qxc::treference& source, const qxc::treference& destination,
                  qxc::aint length) override;
  void emit_overflow_check(qxc::TAsmList* list, const qxc::tlocation& loc, qxc::tdef* def) override;
  void emit_routine_entry(qxc::TAsmList* list, qxc::aint local_size, bool no_stack_frame) override;
  void emit_routine_exit(qxc::TAsmList* list, qxc::aint parameter_size, bool no_stack_frame) override;

 private:
  ttestinstruction* emit(qxc::TAsmList* list, ttestinstruction* instruction);
  void emit_convert(qxc::TAsmList* list, ttestop op, qxc::TCgSize fromsize, qxc::TCgSize tosize, qxc::TRegister r,
                    const qxc::treference* ref, qxc::TRegister source);
  bool with_address_allocator_;
};

// The machine's type-aware generator: the bridge to `ttestcg` as it is.
class ttesthlcg : public qxc::thlcg2ll {
  QXC_CLASS(ttesthlcg, qxc::thlcg2ll)
};

#if defined(QXC_CPU_I386)
// The machine's 64-bit pair generator: pair moves, pair loads from a
// location (register pair, constant or memory in the target's byte order),
// and pair operations half by half (the logical operations only).
class ttestcg64 : public qxc::tcg64 {
  QXC_CLASS(ttestcg64, qxc::tcg64)

  void load_location_to_register_pair(qxc::TAsmList* list, const qxc::tlocation& loc,
                                      qxc::tregister64 pair) override;
  void move_register_pair_to_register_pair(qxc::TAsmList* list, qxc::tregister64 source,
                                           qxc::tregister64 destination) override;
  void operation_register_pair_register_pair(qxc::TAsmList* list, qxc::topcg op, qxc::TCgSize size,
                                             qxc::tregister64 source, qxc::tregister64 destination) override;
  // The machine's 64-bit values fill one register: passed as one value.
  void load_location_to_parameter(qxc::TAsmList* list, const qxc::tlocation& loc,
                                  const qxc::TCGPara& location) override;
};
#endif

// A parameter manager for the machine: integer registers 0 to 7, floating-
// point registers 0 to 7 and vector registers 0 to 3 and 16 and up are
// destroyed by calls; integer registers 9 and 10, address register 11 and
// vector registers 4 and 5 are saved by the callee.
class ttestparamanager_cpu : public qxc::tparamanager {
  QXC_CLASS(ttestparamanager_cpu, qxc::tparamanager)

  bool passes_by_address(qxc::tvarspez varspez, qxc::tdef* def, qxc::tproccalloption calloption) override;
  std::int64_t compute_parameter_locations(qxc::tabstractprocdef* def, qxc::tcallercallee side) override;
  std::int64_t compute_varargs_locations(qxc::tabstractprocdef* def, qxc::tvarargsparalist* arguments) override;
  void compute_result_location(qxc::tabstractprocdef* def, qxc::tcallercallee side, qxc::tdef* explicit_def,
                               qxc::TCGPara& location) override;
  qxc::tcpuregisterset volatile_integer_registers(qxc::tproccalloption calloption) override;
  qxc::tcpuregisterset volatile_fpu_registers(qxc::tproccalloption calloption) override;
  qxc::tcpuregisterset volatile_mm_registers(qxc::tproccalloption calloption) override;
  std::span<const qxc::TSuperRegister> callee_saved_integer_registers(qxc::tproccalloption calloption) override;
  std::span<const qxc::TSuperRegister> callee_saved_address_registers(qxc::tproccalloption calloption) override;
  std::span<const qxc::TSuperRegister> callee_saved_mm_registers(qxc::tproccalloption calloption) override;
};

// One routine body's worth of code generation on the machine: a current
// routine with a temporary generator whose frame register is
// `ttestbackend::frame_register()`, the machine's generator as the current
// low-level generator with its allocators set up, its pair generator, the
// machine's type-aware generator as the current one, and the machine's
// parameter manager.  The previous globals come back on
// destruction.
class ttestcgsession {
 public:
  explicit ttestcgsession(bool with_address_allocator = false);
  ~ttestcgsession();
  ttestcgsession(const ttestcgsession&) = delete;
  ttestcgsession& operator=(const ttestcgsession&) = delete;

  ttestcg* cg = nullptr;
  ttesthlcg* hlcg = nullptr;
  qxc::TAsmList list;

 private:
  class tsessionprocinfo;
  qxc::tprocinfo* procinfo_ = nullptr;
  qxc::ttgobj* tg_ = nullptr;
  ttestparamanager_cpu* manager_ = nullptr;
  qxc::tprocinfo* saved_procinfo_ = nullptr;
  qxc::ttgobj* saved_tg_ = nullptr;
  qxc::tcg* saved_cg_ = nullptr;
  qxc::thlcgobj* saved_hlcg_ = nullptr;
  qxc::TObject* pairs_ = nullptr;  // the pair generator of the build
  qxc::TObject* saved_pairs_ = nullptr;
  qxc::tparamanager* saved_manager_ = nullptr;
};

}  // namespace qxc::testing_cpu
