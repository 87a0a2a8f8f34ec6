// The x86 instruction items and the processor's assembler support: the
// instruction class with its constructors and operand sizes, the template
// table generated from the instruction definitions and the matching of an
// instruction against it, the per-opcode property, operand-access and
// attribute tables, the spill instructions of the register allocator, the
// alignment item that pads code with no-operation sequences, and the helpers
// on memory references.
//
// `taicpu` (operand size, operand order, segment prefix from stored
// references, the chosen template, offsets and size of the size passes; one
// constructor per operand pattern; compiled-unit storage of the operand size
// and of a reference's segment), the template table
// `x86_instruction_templates` (61-byte records) and the property table
// `x86_opcode_properties` (`TInsChange` sets) of the definitions, the
// start-up tables (`init_x86_assembler_tables`: first template of each
// opcode, operand access, the attribute bytes of
// `get_x86_opcode_attribute_bytes`), operand types and matching
// (`compute_operand_types`, `template_matches`, `find_template` with 07048,
// 08006, 08007), `x86_operand_types_text`, `x86_fpu_opcode_for_intel_syntax`,
// the reference helpers (`optimize_x86_reference`, default segments, address
// sizes), `tai_align` with code padding by no-operation sequences of the
// processor (`x86_cpu_capabilities`), the NASM writer's external names
// (indexed by name; `undefined_nasm_external_names` in order of mention,
// newest first), and the installation of both item classes.
//
// aasmcpu_encode.cpp: the encoder of the internal assembler:
// `taicpu.compute_encoded_size` (the template's code counted, prefixes),
// `write_encoded_bytes` and `generate_code` (prefixes, VEX, ModRM and SIB by
// `encode_x86_modrm_operand` with the 32- and 16-bit address forms,
// displacements, immediates with 08011, short targets with 08012,
// relocations: GOTPC for `_GLOBAL_OFFSET_TABLE_`, GOT32 and PLT32 for
// position-independent references), `x86_register_encoding` (08019); jumps
// choose their short or near form in each sizing pass
// (`jump_target_operand_type`, growing only after the first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmsym.h"
#include "codegen/cgbase.h"

namespace qxc {

class TObjData;  // the object data of the internal assembler

// ---------------------------------------------------------------------------
// Operand types.  An operand record's `operand_flags` holds its x86 operand
// type; the same bits describe the operands of the templates.

inline constexpr std::uint32_t OT_BITS8 = 0x1;
inline constexpr std::uint32_t OT_BITS16 = 0x2;
inline constexpr std::uint32_t OT_BITS32 = 0x4;
inline constexpr std::uint32_t OT_BITS64 = 0x8;
inline constexpr std::uint32_t OT_BITS80 = 0x10;
inline constexpr std::uint32_t OT_BITS128 = 0x10000000;
inline constexpr std::uint32_t OT_BITS256 = 0x20000000;
// A template operand without size bits accepts any size.
inline constexpr std::uint32_t OT_SIZE_MASK = 0x3000001F;
inline constexpr std::uint32_t OT_FAR = 0x20;
inline constexpr std::uint32_t OT_NEAR = 0x40;
inline constexpr std::uint32_t OT_SHORT = 0x80;
inline constexpr std::uint32_t OT_SIGNED = 0x100;  // an immediate that fits a signed byte
inline constexpr std::uint32_t OT_TO = 0x200;      // the to-register form of an x87 register
inline constexpr std::uint32_t OT_REGISTER = 0x1000;
inline constexpr std::uint32_t OT_IMMEDIATE = 0x2000;
inline constexpr std::uint32_t OT_REGMEM = 0x8000;  // register or memory
inline constexpr std::uint32_t OT_MEMORY = 0xC000;  // memory (with the r/m bit)
// Sub-classes: accumulator, st(0), cs, cr0-cr3, the immediate 1, memory
// without base and index (0); counter, es/ss/ds, debug registers (1); dx,
// fs/gs, test registers (2); cr4 (3).
inline constexpr std::uint32_t OT_SUBCLASS0 = 0x10000;
inline constexpr std::uint32_t OT_SUBCLASS1 = 0x20000;
inline constexpr std::uint32_t OT_SUBCLASS2 = 0x40000;
inline constexpr std::uint32_t OT_SUBCLASS3 = 0x80000;
inline constexpr std::uint32_t OT_REG_CDT = 0x100000;  // control, debug and test registers
inline constexpr std::uint32_t OT_REG_GPR = 0x200000;
inline constexpr std::uint32_t OT_REG_SREG = 0x400000;
inline constexpr std::uint32_t OT_REG_FPU = 0x1000000;
inline constexpr std::uint32_t OT_REG_MMX = 0x2000000;
inline constexpr std::uint32_t OT_REG_XMM = 0x4000000;
inline constexpr std::uint32_t OT_REG_YMM = 0x8000000;
// The classes as they are tested.
inline constexpr std::uint32_t OT_GPR_REGMEM = 0x209000;    // a general register's class bits
inline constexpr std::uint32_t OT_ANY_MEMORY = 0xF20C000;    // a memory operand of no particular size
inline constexpr std::uint32_t OT_SIGNED_BYTE = 0x2101;      // imm, signed, 8 bits
inline constexpr std::uint32_t OT_SHORT_TARGET = 0x2081;     // a short jump target
inline constexpr std::uint32_t OT_NEAR_TARGET = 0x2044;      // a near jump target
inline constexpr std::uint32_t OT_UNITY = 0x12000;           // the immediate 1

// The operand type of each register-table entry (0 for the invalid entry,
// the flags registers and eip).
extern const std::uint32_t x86_register_operand_types[x86_register_table_size];

// ---------------------------------------------------------------------------
// The template table.

// Template flags.
enum tinsflag : std::uint8_t {
  IF_SM, IF_SM2, IF_SB, IF_SW, IF_SD, IF_AR0, IF_AR1, IF_AR2, IF_PRIV, IF_SMM, IF_PROT, IF_NOX86_64,
  IF_UNDOC, IF_FPU, IF_MMX, IF_3DNOW, IF_SSE, IF_SSE2, IF_SSE3, IF_SSE64, IF_SVM, IF_SSE4, IF_SSSE3,
  IF_SSE41, IF_SSE42, IF_AVX, IF_AVX2, IF_BMI1, IF_BMI2, IF_16BITONLY, IF_FMA, IF_FMA4, IF_TSX, IF_RAND,
  IF_XSAVE, IF_PREFETCHWT1, IF_8086, IF_186, IF_286, IF_386, IF_486, IF_PENT, IF_P6, IF_KATMAI,
  IF_WILLAMETTE, IF_PRESCOTT, IF_X86_64, IF_SANDYBRIDGE, IF_NEC, IF_CYRIX, IF_AMD, IF_PRE, IF_PASS2,
  IF_IMM4, IF_IMM3
};
inline constexpr std::size_t tinsflag_count = static_cast<std::size_t>(IF_IMM3) + 1;
static_assert(tinsflag_count == 55);
using tinsflags = enumset<tinsflag, 32>;

// One template: the opcode, its operand types in Intel order, the code
// string of the encoder (ended by a 0 byte or the field's end) and the
// flags.  Records are 61 bytes, as the table was laid out.
#pragma pack(push, 1)
struct tinsentry {
  TAsmOp opcode;
  std::uint8_t operand_count;
  std::uint32_t operand_types[4];
  std::uint8_t code[10];
  tinsflags flags;
};
#pragma pack(pop)
static_assert(sizeof(tinsentry) == 61);

inline constexpr int x86_template_count = 2117;
// Sorted by opcode; A_NONE has one empty record.
extern const tinsentry x86_instruction_templates[x86_template_count];

// What an instruction reads, writes and modifies: registers (32-bit names;
// the 64-bit ones at the end serve 64-bit code), flags, operands (counted
// in AT&T order), and Ch_All for instructions that may change anything.
enum TInsChange : std::uint8_t {
  Ch_None,
  Ch_REAX, Ch_RECX, Ch_REDX, Ch_REBX, Ch_RESP, Ch_REBP, Ch_RESI, Ch_REDI,
  Ch_WEAX, Ch_WECX, Ch_WEDX, Ch_WEBX, Ch_WESP, Ch_WEBP, Ch_WESI, Ch_WEDI,
  Ch_RWEAX, Ch_RWECX, Ch_RWEDX, Ch_RWEBX, Ch_RWESP, Ch_RWEBP, Ch_RWESI, Ch_RWEDI,
  Ch_MEAX, Ch_MECX, Ch_MEDX, Ch_MEBX, Ch_MESP, Ch_MEBP, Ch_MESI, Ch_MEDI,
  Ch_RCarryFlag, Ch_RParityFlag, Ch_RAuxiliaryFlag, Ch_RZeroFlag, Ch_RSignFlag, Ch_ROverflowFlag,
  Ch_WCarryFlag, Ch_WParityFlag, Ch_WAuxiliaryFlag, Ch_WZeroFlag, Ch_WSignFlag, Ch_WOverflowFlag,
  Ch_RWCarryFlag, Ch_RWParityFlag, Ch_RWAuxiliaryFlag, Ch_RWZeroFlag, Ch_RWSignFlag, Ch_RWOverflowFlag,
  Ch_W0CarryFlag, Ch_W0ParityFlag, Ch_W0AuxiliaryFlag, Ch_W0ZeroFlag, Ch_W0SignFlag, Ch_W0OverflowFlag,
  Ch_W1CarryFlag, Ch_W1ParityFlag, Ch_W1AuxiliaryFlag, Ch_W1ZeroFlag, Ch_W1SignFlag, Ch_W1OverflowFlag,
  Ch_WUCarryFlag, Ch_WUParityFlag, Ch_WUAuxiliaryFlag, Ch_WUZeroFlag, Ch_WUSignFlag, Ch_WUOverflowFlag,
  Ch_W0DirFlag, Ch_W1DirFlag, Ch_W0IntFlag, Ch_W1IntFlag, Ch_RDirFlag,
  Ch_RFlags, Ch_WFlags, Ch_RWFlags, Ch_RFLAGScc,
  Ch_Rop1, Ch_Wop1, Ch_RWop1, Ch_Mop1, Ch_Rop2, Ch_Wop2, Ch_RWop2, Ch_Mop2,
  Ch_Rop3, Ch_WOp3, Ch_RWOp3, Ch_Mop3, Ch_Rop4, Ch_WOp4, Ch_RWOp4, Ch_Mop4,
  Ch_NoReadIfEqualRegs, Ch_RMemEDI, Ch_WMemEDI, Ch_All, Ch_FPU,
  Ch_RRAX, Ch_RRCX, Ch_RRDX, Ch_RRBX, Ch_RRSP, Ch_RRBP, Ch_RRSI, Ch_RRDI,
  Ch_WRAX, Ch_WRCX, Ch_WRDX, Ch_WRBX, Ch_WRSP, Ch_WRBP, Ch_WRSI, Ch_WRDI,
  Ch_RWRAX, Ch_RWRCX, Ch_RWRDX, Ch_RWRBX, Ch_RWRSP, Ch_RWRBP, Ch_RWRSI, Ch_RWRDI,
  Ch_MRAX, Ch_MRCX, Ch_MRDX, Ch_MRBX, Ch_MRSP, Ch_MRBP, Ch_MRSI, Ch_MRDI
};
inline constexpr std::size_t TInsChange_count = static_cast<std::size_t>(Ch_MRDI) + 1;
static_assert(TInsChange_count == 131);
using tinschangeset = enumset<TInsChange, 32>;

// The property set of every opcode.
extern const tinschangeset x86_opcode_properties[TAsmOp_count];

// The size information the inline-assembler readers take from the templates.
enum TMemRefSizeInfo : std::uint8_t {
  msiUnkown, msiUnsupported, msiNoSize, msiMultiple, msiMultiple8, msiMultiple16, msiMultiple32,
  msiMultiple64, msiMultiple128, msiMultiple256, msiMemRegSize, msiMemRegx16y32, msiMemRegx32y64,
  msiMemRegx64y128, msiMemRegx64y256, msiMem8, msiMem16, msiMem32, msiMem64, msiMem128, msiMem256,
  msiXMem32, msiXMem64, msiYMem32, msiYMem64, msiVMemMultiple, msiVMemRegSize
};
enum TConstSizeInfo : std::uint8_t { csiUnkown, csiMultiple, csiNoSize, csiMem8, csiMem16, csiMem32, csiMem64 };
// The three attribute bytes of an opcode: memory-size kind, whether it has
// SSE/AVX register forms, immediate-size kind.
struct tinsattributes {
  TMemRefSizeInfo memory_size;
  bool has_sse_avx_forms;
  TConstSizeInfo immediate_size;
};
tinsattributes get_x86_opcode_attribute_bytes(TAsmOp op);

// Builds the operand-access table, the first-entry index and the attribute
// table (once; the compiler's start-up calls it), and frees them.
void init_x86_assembler_tables();
void done_x86_assembler_tables();
// The number of the first template of an opcode, -1 for none (after
// init_x86_assembler_tables).
std::int32_t x86_first_template(TAsmOp op);

// Processor capabilities.
enum tcpuflags : std::uint8_t {
  CPUX86_HAS_CMOV, CPUX86_HAS_SSEUNIT, CPUX86_HAS_SSE2, CPUX86_HAS_BMI1, CPUX86_HAS_BMI2,
  CPUX86_HAS_POPCNT, CPUX86_HAS_AVXUNIT, CPUX86_HAS_LZCNT, CPUX86_HAS_MOVBE, CPUX86_HAS_FMA
};
using tcpuflagset = enumset<tcpuflags, 4>;
extern const tcpuflagset x86_cpu_capabilities[tcputype_count];

// ---------------------------------------------------------------------------
// The instruction.

enum TOperandOrder : std::uint8_t { op_intel, op_att };

// An instruction.  Its operands are stored in AT&T order (sources first,
// destination last) until the template machinery, which works in Intel
// order, turns them round; `operand_order` says which order they are in.
class taicpu : public tai_cpu_abstract_sym {
  QXC_CLASS(taicpu, tai_cpu_abstract_sym)

  taicpu(TAsmOp opcode, topsize size);
  explicit taicpu(TAsmOp opcode) : taicpu(opcode, S_NO) {}
  taicpu(const taicpu& other) = default;
  static tai_cpu_abstract* create_with_opcode(TAsmOp opcode) { return create<taicpu>(opcode); }
  TLinkedListItem* make_copy() const override { return create<taicpu>(*this); }

  // Constructors by operand pattern: (opcode, operand size, operands in
  // AT&T order).  Constants are stored sign-extended.
  static taicpu* create_bare(TAsmOp op);
  static taicpu* create_without_operands(TAsmOp op, topsize size);
  static taicpu* create_with_register(TAsmOp op, topsize size, TRegister r);
  static taicpu* create_with_constant(TAsmOp op, topsize size, std::int32_t c);
  static taicpu* create_with_reference(TAsmOp op, topsize size, const treference& ref);
  static taicpu* create_with_two_registers(TAsmOp op, topsize size, TRegister r1, TRegister r2);
  static taicpu* create_with_register_then_constant(TAsmOp op, topsize size, TRegister r, std::int32_t c);
  static taicpu* create_with_register_then_reference(TAsmOp op, topsize size, TRegister r, const treference& ref);
  static taicpu* create_with_constant_then_register(TAsmOp op, topsize size, std::int32_t c, TRegister r);
  static taicpu* create_with_two_constants(TAsmOp op, topsize size, std::int32_t c1, std::int32_t c2);
  static taicpu* create_with_constant_then_reference(TAsmOp op, topsize size, std::int32_t c,
                                                     const treference& ref);
  static taicpu* create_with_reference_then_register(TAsmOp op, topsize size, const treference& ref, TRegister r);
  static taicpu* create_with_three_registers(TAsmOp op, topsize size, TRegister r1, TRegister r2, TRegister r3);
  static taicpu* create_with_constant_then_two_registers(TAsmOp op, topsize size, std::int32_t c, TRegister r1,
                                                         TRegister r2);
  static taicpu* create_with_reference_then_two_registers(TAsmOp op, topsize size, const treference& ref,
                                                          TRegister r1, TRegister r2);
  static taicpu* create_with_constant_reference_register(TAsmOp op, topsize size, std::int32_t c,
                                                         const treference& ref, TRegister r);
  static taicpu* create_with_constant_register_reference(TAsmOp op, topsize size, std::int32_t c, TRegister r,
                                                         const treference& ref);
  static taicpu* create_with_two_registers_then_reference(TAsmOp op, topsize size, TRegister r1, TRegister r2,
                                                          const treference& ref);
  static taicpu* create_with_constant_then_three_registers(TAsmOp op, topsize size, std::int32_t c, TRegister r1,
                                                           TRegister r2, TRegister r3);
  static taicpu* create_conditional_with_symbol(TAsmOp op, TAsmCond cond, topsize size, TAsmSymbol* symbol);
  static taicpu* create_with_symbol_operand(TAsmOp op, topsize size, TAsmSymbol* symbol);
  static taicpu* create_with_symbol_and_offset(TAsmOp op, topsize size, TAsmSymbol* symbol, std::int32_t offset);
  static taicpu* create_with_symbol_offset_then_register(TAsmOp op, topsize size, TAsmSymbol* symbol,
                                                         std::int32_t offset, TRegister r);
  static taicpu* create_with_symbol_offset_then_reference(TAsmOp op, topsize size, TAsmSymbol* symbol,
                                                          std::int32_t offset, const treference& ref);

  void set_operand_size(topsize size) { opsize = size; }
  // Reverses the operands: 2 swap, 3 swap the outer ones, 4 swap both pairs;
  // more is internal error 201108141.
  void reverse_operands();
  // Brings the operands into the given order.
  void arrange_operands_for_syntax(TOperandOrder order);

  // A stored reference sets the segment prefix from its segment register.
  void set_reference_operand(int n, const treference& ref) override;
  void set_operand_from(int n, const toper& operand) override;

  bool is_move_to_same_register(TRegisterType type) const override;
  topertype get_operand_access_type(int n) const override;

  // Template matching.  The operand types are computed in Intel order; the
  // object data (of the internal assembler, or none) places jump targets:
  // a jump whose target is near enough in its own section is short.
  void compute_operand_types(TObjData* data);
  bool template_matches(const tinsentry& entry) const;
  bool find_template(TObjData* data);
  // find_template without object data: reports operand combinations that
  // no template has (inline-assembler blocks).
  bool check_template() { return find_template(nullptr); }
  // Forget the template: after a change of the instruction, and before a
  // further size pass for the choices that depend on jump distances.
  void reset_encoding_choice() override;
  void reset_size_dependent_encoding() override;
  bool needs_address_size_prefix() const;

  // The encoder: the size pass chooses the template and counts its code,
  // the output pass writes the bytes into the current section of the object
  // data, with relocations where a symbol is involved.
  std::int32_t compute_encoded_size(TObjData* data) override;
  void write_encoded_bytes(TObjData* data) override;
  // The length of the template's code (without segment and address-size
  // prefixes).
  std::int32_t calculate_encoded_size(const tinsentry& entry);
  // The code string's interpreter of the output pass.
  void generate_code(TObjData* data);
  // The offset just after the instruction.
  std::int32_t instruction_end() const;

  // Compiled-unit storage: the operand size with the instruction, the
  // segment register with a reference.
  void write_to_unit_file(Tcompilerqxufile& file) const override;
  void write_operand_to_unit_file(Tcompilerqxufile& file, const toper& operand) const override;
  void load_operand_from_unit_file(Tcompilerqxufile& file, toper& operand) override;

  topsize opsize;
  TOperandOrder operand_order = op_att;
  TRegister segment_prefix = 0;
  const tinsentry* chosen_template = nullptr;
  std::int32_t instruction_offset = 0;
  std::int32_t last_instruction_offset = -1;
  std::int8_t encoded_size = 0;
  // The prefixes written before the code in the output pass.
  std::int8_t prefix_bytes = 0;
  // The jump took its near form in a sizing pass after the first.
  bool grown_jump = false;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;

 private:
  void set_segment_prefix_from_reference(int n, const treference& ref);
  // Short or near: the type of a jump or call target.
  std::uint32_t jump_target_operand_type(TObjData* data, const treference& ref);
};
extern const tai_cpu_class taicpu_record;
extern const tai_class taicpu_item_record;

// The ModRM encoding of an operand: the ModRM byte, a SIB byte, the
// displacement's size and the total size.
struct tx86effectiveaddress {
  bool has_sib = false;
  std::uint8_t displacement_size = 0;
  std::uint8_t size = 0;
  std::uint8_t modrm = 0;
  std::uint8_t sib = 0;
};
// A register operand or a reference with the given reg field; false (and a
// message for references of the wrong address size) when the operand has
// no encoding.
bool encode_x86_modrm_operand(const toper& operand, tx86effectiveaddress& ea, int reg_field);
// The register's number in the instruction encoding (08019 for a register
// outside its file).
int x86_register_encoding(TRegister r);

// The text of an instruction's operand types for messages:
// "[add reg32,imm8s]".
std::string x86_operand_types_text(const taicpu& instruction);

// The opcode to print in Intel syntax: the reversed and plain forms of
// fsub and fdiv (and their popping forms) are exchanged where the AT&T
// operand order calls for it.
TAsmOp x86_fpu_opcode_for_intel_syntax(taicpu& instruction);

// ---------------------------------------------------------------------------
// References.

bool x86_reference_is_16bit(const treference& ref);
bool x86_reference_is_32bit(const treference& ref);
bool x86_reference_is_64bit(const treference& ref);
int x86_reference_address_size(const treference& ref);
// ss for a reference based on bp, ebp or esp or indexed by bp, else ds.
TRegister x86_reference_default_segment(const treference& ref);
// Drops a segment override equal to the default segment and turns a lone
// index with a small scale into a base; `from_inline_assembler` keeps ss
// and ds apart.
void optimize_x86_reference(treference& ref, bool from_inline_assembler);

// ---------------------------------------------------------------------------
// The alignment item: code padding is made of no-operation instructions.

class tai_align : public tai_align_abstract {
  QXC_CLASS(tai_align, tai_align_abstract)

  tai_align(std::uint8_t a, std::uint8_t fill, bool use_fill, TRegister reg)
      : tai_align_abstract(a, fill, use_fill), reg(reg) {}
  tai_align(const tai_align& other) = default;
  static tai_align_abstract* create_with_alignment(std::uint8_t a) { return create<tai_align>(a, 0, false, NR_ECX); }
  static tai_align_abstract* create_with_alignment_and_fill(std::uint8_t a, std::uint8_t fill) {
    return create<tai_align>(a, fill, true, NR_NO);
  }
  static tai_align_abstract* create_with_zero_fill(std::uint8_t a) { return create<tai_align>(a, 0, true, NR_NO); }
  TLinkedListItem* make_copy() const override { return create<tai_align>(*this); }

  // Without a fill byte of its own the padding is code: no-operation
  // sequences of the current processor, longest first.
  const std::uint8_t* get_fill_bytes(tfillbuffer& buffer, bool for_code) const override;

  TRegister reg;
};
extern const tai_align_class tai_align_record;
extern const tai_class tai_align_item_record;

// ---------------------------------------------------------------------------
// External names for the NASM-style writer.

void add_nasm_external_name(const std::string& name, bool defined);
void clear_nasm_external_names();
// Whether the name is listed, and its flag.
bool find_nasm_external_name(const std::string& name, bool& defined);
// The listed names not marked defined, the newest first.
std::vector<std::string> undefined_nasm_external_names();

// Stores the processor's item classes into the class variables; the item
// class table takes their stored-item classes when the parser starts.
void aasmcpu_initialisation();

// Start-up and shutdown of the processor's assembler support, called by the
// compile entry after the linker object exists and at shutdown: the
// instruction-table caches.
void init_processor_assembler();
void done_processor_assembler();

}  // namespace qxc
