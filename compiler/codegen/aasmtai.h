// The items of assembler lists: one item is one line of assembler output (a
// section switch, a label, a symbol, an instruction, a constant, a directive)
// or a marker only the compiler reads (register and temporary allocation,
// positions, cut points, variable locations).
//
// The `tai` item classes of assembler lists, the item class variables
// (`alignment_item_class`, `instruction_item_class`,
// `seh_directive_item_class`), `tai_align_plain` (the alignment item of the
// back ends that pad with the fill value alone, AArch64 and PowerPC64),
// `add_reg_instruction_hook`, the section and
// cut-marker list helpers (`aasmtai.cpp`); the items in compiled-unit
// entries: item frames (`write_list_item`, `read_list_item`), each class's
// stored data and the instruction operand records, local-variable operands by
// the stored reference of their symbol, the classes that read each kind back
// (`item_class_table`, `tai_class`), all through the compiler's compiled-unit
// file `Tcompilerqxufile` (`aasmtai_unitfile.cpp`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "codegen/aasmbase.h"
#include "codegen/cgbase.h"
#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/pasbase.h"
#include "modules/entfile.h"
#include "driver/shortstr.h"
#include "symbols/symtype.h"

namespace qxc {

class TAsmList;  // codegen/aasmdata.h
class TObjData;  // output/ogbase.h: the object data of the internal assembler

enum taitype : std::uint8_t {
  ait_none,
  ait_align,
  ait_section,
  ait_comment,
  ait_string,
  ait_instruction,
  ait_datablock,
  ait_symbol,
  ait_symbol_end,
  ait_directive,
  ait_label,
  ait_const,
  ait_realconst,
  ait_typedconst,
  ait_stab,
  ait_force_line,
  ait_function_name,
  ait_symbolpair,
  ait_cutobject,
  ait_regalloc,
  ait_tempalloc,
  ait_marker,
  ait_varloc,
  ait_seh_directive,
  ait_cfi
};
inline constexpr std::size_t taitype_count = static_cast<std::size_t>(ait_cfi) + 1;
static_assert(taitype_count == 25);

// ---------------------------------------------------------------------------
// The item base classes.

class tai : public TLinkedListItem {
  QXC_CLASS(tai, TLinkedListItem)

  // The item's data after its frame in a compiled-unit entry; the class's
  // create_from_unit_file (its tai_class record) reads it back.
  virtual void write_to_unit_file(Tcompilerqxufile& file) const;
  // Called for every item before its list is written and after it is read.
  virtual void prepare_references_for_writing() {}
  virtual void resolve_references_after_loading() {}

  void* optimiser_info = nullptr;  // the assembler optimiser's data-flow record
  taitype item_kind;

 protected:
  explicit tai(taitype kind) : item_kind(kind) {}
  tai(const tai& other) = default;
  // Reads what write_to_unit_file wrote; each class reads its base's data first.
  virtual void read_from_unit_file(Tcompilerqxufile& file);

  friend tai* finish_loading_item(tai* item, taitype kind, Tcompilerqxufile& file);
};

// The class reference through which a stored item of a kind is read back.
struct tai_class {
  const TClassInfo* info;
  tai* (*create_from_unit_file)(taitype kind, Tcompilerqxufile& file);
};

// The body of every create_from_unit_file: gives a new item of the class its
// kind, clears its optimiser record and reads its stored data; an item whose
// reading fails is freed before the failure passes on.
tai* finish_loading_item(tai* item, taitype kind, Tcompilerqxufile& file);

// Items that carry a source position; a new one takes the current position.
class tailineinfo : public tai {
  QXC_CLASS(tailineinfo, tai)

  void write_to_unit_file(Tcompilerqxufile& file) const override;

  tfileposinfo position;

 protected:
  explicit tailineinfo(taitype kind);
  tailineinfo(const tailineinfo& other) = default;
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

// An item with nothing added to its kind.
class tai_simple : public tai {
  QXC_CLASS(tai_simple, tai)

  explicit tai_simple(taitype kind) : tai(kind) {}
  tai_simple(const tai_simple& other) = default;
  TLinkedListItem* make_copy() const override;
};

// ---------------------------------------------------------------------------
// Sections and alignment.

enum TSectionFlags : std::uint8_t { SF_None, SF_A, SF_W, SF_X };
enum TSectionProgbits : std::uint8_t { SPB_None, SPB_PROGBITS, SPB_NOBITS };

class tai_section : public tai {
  QXC_CLASS(tai_section, tai)

  tai_section(TAsmSectiontype type, const shortstring& name, std::int32_t alignment, TAsmSectionOrder order);
  tai_section(const tai_section& other);
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  TAsmSectiontype section_type;
  TAsmSectionOrder section_order;
  std::int32_t section_alignment;
  pshortstring section_name;
  void* object_section = nullptr;  // set by the internal assembler
  TSectionFlags section_flags = SF_None;
  TSectionProgbits section_progbits = SPB_None;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

// The bytes an alignment may fill.
using tfillbuffer = std::uint8_t[64];

// An alignment of 1, 2, 4, 8, 16, 32 or 64 bytes (any other request gives 1),
// with or without an explicit fill byte.  Back ends derive from it to fill
// code with no-operation patterns.
class tai_align_abstract : public tai {
  QXC_CLASS(tai_align_abstract, tai)

  static tai_align_abstract* create_with_alignment(std::uint8_t a);
  static tai_align_abstract* create_with_alignment_and_fill(std::uint8_t a, std::uint8_t fill);
  static tai_align_abstract* create_with_zero_fill(std::uint8_t a);
  tai_align_abstract(const tai_align_abstract& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  // The buffer filled with `fill_value`; internal error when `fill_size`
  // exceeds the buffer.  `for_code` tells whether the padding stands in a
  // section of code, which a back end may fill with no-operations.
  virtual const std::uint8_t* get_fill_bytes(tfillbuffer& buffer, bool for_code) const;

  std::uint8_t alignment;
  std::uint8_t fill_size = 0;
  std::uint8_t fill_value;
  bool use_fill_value;

  tai_align_abstract(std::uint8_t a, std::uint8_t fill, bool use_fill);

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

// The class reference through which alignment items are made without
// knowing the back end.
struct tai_align_class {
  const TClassInfo* info;
  tai_align_abstract* (*create_with_alignment)(std::uint8_t a);
  tai_align_abstract* (*create_with_alignment_and_fill)(std::uint8_t a, std::uint8_t fill);
  tai_align_abstract* (*create_with_zero_fill)(std::uint8_t a);
  // The class that reads a stored item of this class back; nil for the
  // abstract base, whose items are never stored.
  const tai_class* stored_item_class;
};
extern const tai_align_class tai_align_abstract_record;
extern const tai_align_class* alignment_item_class;

// The alignment item of a back end whose padding is the fill value alone,
// with no instructions of its own (AArch64 and PowerPC64, as their
// `tai_align`).
class tai_align_plain : public tai_align_abstract {
  QXC_CLASS(tai_align_plain, tai_align_abstract)

  tai_align_plain(std::uint8_t a, std::uint8_t fill, bool use_fill) : tai_align_abstract(a, fill, use_fill) {}
  tai_align_plain(const tai_align_plain& other) = default;
  static tai_align_abstract* create_with_alignment(std::uint8_t a) { return create<tai_align_plain>(a, 0, false); }
  static tai_align_abstract* create_with_alignment_and_fill(std::uint8_t a, std::uint8_t fill) {
    return create<tai_align_plain>(a, fill, true);
  }
  static tai_align_abstract* create_with_zero_fill(std::uint8_t a) { return create<tai_align_plain>(a, 0, true); }
  TLinkedListItem* make_copy() const override { return create<tai_align_plain>(*this); }
};
extern const tai_align_class tai_align_plain_record;
extern const tai_class tai_align_plain_item_record;

// ---------------------------------------------------------------------------
// Texts.

class tai_comment : public tai {
  QXC_CLASS(tai_comment, tai)

  // Takes over `text` (allocated with new[]).
  explicit tai_comment(char* text) : tai(ait_comment), text(text) {}
  static tai_comment* create_with_text(char* text) { return create<tai_comment>(text); }
  tai_comment(const tai_comment& other);
  ~tai_comment() override;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  char* text;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

class tai_string : public tailineinfo {
  QXC_CLASS(tai_string, tailineinfo)

  static tai_string* create_from_shortstring(const shortstring& s);
  // Takes over `buffer` (new[], `length` + 1 bytes, the last one 0).
  static tai_string* create_from_buffer(char* buffer, std::int32_t length);
  tai_string(char* buffer, std::int32_t length) : tailineinfo(ait_string), bytes(buffer), length(length) {}
  tai_string(const tai_string& other);
  ~tai_string() override;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  char* bytes;
  std::int32_t length;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

// ---------------------------------------------------------------------------
// Instructions.

enum toptype : std::uint8_t {
  top_none,
  top_reg,
  top_ref,
  top_const,
  top_bool,
  top_local,
  top_conditioncode,
  top_shifterop,
  top_realconst
};

enum topertype : std::uint8_t { operand_read, operand_write, operand_readwrite };

// An operand naming a local variable, before frame offsets are known.
struct tlocaloper {
  tsym* local_symbol;
  tderef local_symbol_ref;  // the symbol's stored reference, recorded before writing
  std::int32_t local_offset;
  TRegister local_index_register;
  std::uint8_t local_scale;
  bool local_get_offset;
  bool local_flag;
};

struct toper {
  std::int32_t operand_flags;
  toptype operand_type;
  union {
    TRegister reg;
    treference* ref;  // owned
    std::int64_t val;
    bool b;
    tlocaloper* localoper;  // owned
    void* shifterop;        // the back end's shifter operand
    TAsmCond cc;
    double val_real;
  };

  // Every instruction has its operands allocated one by one.
  QXC_POOLED_RECORD
};

class tai_cpu_abstract;
// Installed by the low-level code generator while registers are allocated:
// told of every register an instruction uses.
using tadd_reg_instruction_proc = method<void(tai_cpu_abstract*, TRegister)>;
extern tadd_reg_instruction_proc add_reg_instruction_hook;

// The processor-independent part of an instruction.
class tai_cpu_abstract : public tailineinfo {
  QXC_CLASS(tai_cpu_abstract, tailineinfo)

  explicit tai_cpu_abstract(TAsmOp opcode);
  static tai_cpu_abstract* create_with_opcode(TAsmOp opcode) { return create<tai_cpu_abstract>(opcode); }
  tai_cpu_abstract(const tai_cpu_abstract& other);
  ~tai_cpu_abstract() override;
  TLinkedListItem* make_copy() const override;

  // Operand n (from 0) is set up; the operand array grows to n + 1 zeroed
  // records first, and what the slot owned is freed.
  void set_register_operand(int n, TRegister r);
  void set_constant_operand(int n, std::int64_t value);
  virtual void set_reference_operand(int n, const treference& ref);
  void set_symbol_operand(int n, TAsmSymbol* symbol, std::int32_t offset);
  void set_local_variable_operand(int n, tsym* symbol, std::int32_t offset, TRegister index_register,
                                  std::uint8_t scale, bool get_offset, bool flag);
  virtual void set_operand_from(int n, const toper& operand);
  virtual void clear_operand(int n);
  tai_cpu_abstract* assign_condition(TAsmCond c);

  // Questions only a back end can answer.
  virtual bool is_move_to_same_register(TRegisterType type) const;
  virtual topertype get_operand_access_type(int n) const;
  virtual topertype get_reference_register_access_type(int n, TRegister r) const;
  // The internal assembler's encoder: the size of the instruction in a
  // sizing pass (0 here), its bytes in the write pass (here only its
  // position becomes the one of messages), and the choices forgotten when
  // the instruction changed or before a further sizing pass.
  virtual std::int32_t compute_encoded_size(TObjData* data);
  virtual void write_encoded_bytes(TObjData* data);
  virtual void reset_encoding_choice() {}
  virtual void reset_size_dependent_encoding() {}

  // Compiled-unit storage of the operands, one operand record at a time.
  // Only register, reference, constant and local-variable operands can be
  // stored; a local-variable operand is stored through the reference that
  // prepare_operand_references recorded.
  virtual void write_operand_to_unit_file(Tcompilerqxufile& file, const toper& operand) const;
  virtual void load_operand_from_unit_file(Tcompilerqxufile& file, toper& operand);
  // Turn what an operand points to into stored references and back.  Only
  // tai_cpu_abstract_sym, which knows the symbol tables, has anything to do.
  virtual void prepare_operand_references(toper& operand);
  virtual void resolve_operand_references(toper& operand);

  void write_to_unit_file(Tcompilerqxufile& file) const override;
  void prepare_references_for_writing() override;
  void resolve_references_after_loading() override;

  TAsmCond condition{};  // none; a back end may start its instructions with another
  std::uint8_t operand_count = 0;
  std::uint8_t operand_capacity = 0;
  toper* operands[max_operands] = {};
  TAsmOp opcode;
  bool is_jump = false;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
  // The data of an operand record after its kind and flags, for the kinds
  // named above; a back end that stores more kinds handles those first.
  void write_operand_data(Tcompilerqxufile& file, const toper& operand) const;
  void load_operand_data(Tcompilerqxufile& file, std::uint8_t type, toper& operand);

 private:
  void allocate_operand(int n);
  void report_register_use(TRegister r);
};

// The class reference through which instructions are made without knowing
// the back end.
struct tai_cpu_class {
  const TClassInfo* info;
  tai_cpu_abstract* (*create_with_opcode)(TAsmOp opcode);
  // The class that reads a stored instruction back; nil for the abstract base.
  const tai_class* stored_item_class;
};
extern const tai_cpu_class tai_cpu_abstract_record;
extern const tai_cpu_class* instruction_item_class;

// ---------------------------------------------------------------------------
// Data blocks and symbols.

class tai_datablock : public tailineinfo {
  QXC_CLASS(tai_datablock, tailineinfo)

  // Define the symbol in the current assembler data; a size of 0 or less
  // reserves 8 bytes.
  static tai_datablock* create_local(const shortstring& name, std::int64_t size, tdef* def);
  static tai_datablock* create_global(const shortstring& name, std::int64_t size, tdef* def);
  tai_datablock(TAsmSymbol* symbol, std::int64_t size, bool global);
  tai_datablock(const tai_datablock& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  bool is_global;
  TAsmSymbol* symbol;
  std::int64_t block_size;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

class tai_symbol : public tai {
  QXC_CLASS(tai_symbol, tai)

  static tai_symbol* start_local_symbol(TAsmSymbol* symbol, std::int32_t size);
  static tai_symbol* start_global_symbol(TAsmSymbol* symbol, std::int32_t size);
  static tai_symbol* start_local_symbol_by_name(const shortstring& name, TAsmsymtype type, std::int32_t size,
                                                tdef* def);
  static tai_symbol* start_global_symbol_by_name(const shortstring& name, TAsmsymtype type, std::int32_t size,
                                                 tdef* def);
  static tai_symbol* start_global_symbol_with_value(const shortstring& name, TAsmsymtype type, std::int32_t size,
                                                    std::int64_t value, tdef* def);
  tai_symbol(TAsmSymbol* symbol, std::int32_t size, bool global);
  tai_symbol(const tai_symbol& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  TAsmSymbol* symbol;
  std::int64_t symbol_value = 0;
  std::int32_t symbol_size;
  bool is_global;
  bool has_value = false;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

class tai_symbol_end : public tailineinfo {
  QXC_CLASS(tai_symbol_end, tailineinfo)

  static tai_symbol_end* create_for_symbol(TAsmSymbol* symbol) { return create<tai_symbol_end>(symbol); }
  // Internal error when the current assembler data has no such symbol.
  static tai_symbol_end* end_symbol_by_name(const shortstring& name);
  explicit tai_symbol_end(TAsmSymbol* symbol) : tailineinfo(ait_symbol_end), symbol(symbol) {}
  tai_symbol_end(const tai_symbol_end& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  TAsmSymbol* symbol;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

enum TAsmDirective : std::uint8_t {
  asd_indirect_symbol,
  asd_extern,
  asd_nasm_import,
  asd_toc_entry,
  asd_reference,
  asd_no_dead_strip,
  asd_weak_reference,
  asd_lazy_reference,
  asd_weak_definition,
  asd_jclass,
  asd_jinterface,
  asd_jsuper,
  asd_jfield,
  asd_jlimit,
  asd_jline,
  asd_ent,
  asd_ent_end,
  asd_data_region,
  asd_end_data_region,
  asd_thumb_func,
  asd_code,
  asd_cpu,
  asd_omf_linnum_line
};

class tai_directive : public tailineinfo {
  QXC_CLASS(tai_directive, tailineinfo)

  tai_directive(TAsmDirective directive, std::string text)
      : tailineinfo(ait_directive), directive_text(std::move(text)), directive(directive) {}
  static tai_directive* create_with_text(TAsmDirective directive, std::string text) {
    return create<tai_directive>(directive, std::move(text));
  }
  tai_directive(const tai_directive& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  std::string directive_text;
  TAsmDirective directive;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

class tai_label : public tai {
  QXC_CLASS(tai_label, tai)

  // Marks the label defined.
  explicit tai_label(TAsmLabel* label);
  static tai_label* create_for_label(TAsmLabel* label) { return create<tai_label>(label); }
  tai_label(const tai_label& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;
  // A label read back is marked defined again.
  void resolve_references_after_loading() override;

  TAsmLabel* label;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

// ---------------------------------------------------------------------------
// Constants.

enum taiconst_type : std::uint8_t {
  aitconst_128bit,
  aitconst_64bit,
  aitconst_32bit,
  aitconst_16bit,
  aitconst_8bit,
  aitconst_sleb128bit,
  aitconst_uleb128bit,
  aitconst_rva_symbol,
  aitconst_secrel32_symbol,
  aitconst_darwin_dwarf_delta64,
  aitconst_darwin_dwarf_delta32,
  aitconst_half16bit,
  aitconst_gs,
  aitconst_16bit_unaligned,
  aitconst_32bit_unaligned,
  aitconst_64bit_unaligned,
  aitconst_farptr,
  aitconst_seg,
  aitconst_dgroup,
  aitconst_fardataseg,
  aitconst_got,
  aitconst_gotoff_symbol
};
inline constexpr std::size_t taiconst_type_count = static_cast<std::size_t>(aitconst_gotoff_symbol) + 1;
static_assert(taiconst_type_count == 22);

// The constant types of address-sized values, aligned and unaligned.
inline constexpr taiconst_type aitconst_ptr = build_pointer_size == 8 ? aitconst_64bit : aitconst_32bit;
inline constexpr taiconst_type aitconst_ptr_unaligned =
    build_pointer_size == 8 ? aitconst_64bit_unaligned : aitconst_32bit_unaligned;

enum tformatoptions : std::uint8_t { fo_none, fo_hiloswapped };

// A value, a symbol's address plus an offset, or the distance between two
// symbols.  Every symbol stored counts a use, also in copies.
class tai_const : public tai {
  QXC_CLASS(tai_const, tai)

  tai_const(taiconst_type type, TAsmSymbol* symbol, TAsmSymbol* end_symbol, std::int64_t symbol_offset,
            std::int64_t value);
  tai_const(const tai_const& other);
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  static tai_const* create_of_type(taiconst_type type, std::int64_t value);
  static tai_const* new_int128(std::int64_t value);
  static tai_const* new_int64(std::int64_t value);
  static tai_const* new_int32(std::int64_t value);
  static tai_const* new_int16(std::int64_t value);
  static tai_const* new_int8(std::int64_t value);
  static tai_const* new_unaligned_int64(std::int64_t value);
  static tai_const* new_unaligned_int32(std::int64_t value);
  static tai_const* new_unaligned_int16(std::int64_t value);
  static tai_const* new_char(int char_size, std::int64_t value);
  static tai_const* new_signed_leb128(std::int64_t value);
  static tai_const* new_unsigned_leb128(std::int64_t value);
  static tai_const* new_target_int(std::int64_t value);
  static tai_const* new_machine_word(std::int64_t value);
  static tai_const* new_address_sized_value(std::int64_t value);
  static tai_const* new_pointer_sized_value(std::int64_t value);
  static tai_const* new_unaligned_machine_word(std::int64_t value);
  static tai_const* new_unaligned_address_sized_value(std::int64_t value);
  static tai_const* new_unaligned_pointer_sized_value(std::int64_t value);
  static tai_const* new_zero_address_sized();
  static tai_const* new_null_pointer();
  static tai_const* new_zero_unaligned_address_sized();
  static tai_const* new_null_unaligned_pointer();
  static tai_const* new_symbol_address(TAsmSymbol* symbol);
  static tai_const* new_symbol_address_plus_offset(TAsmSymbol* symbol, std::int64_t offset);
  static tai_const* new_typed_symbol_address(taiconst_type type, TAsmSymbol* symbol);
  static tai_const* new_typed_symbol_address_plus_offset(taiconst_type type, TAsmSymbol* symbol,
                                                         std::int64_t offset);
  static tai_const* new_symbol_distance(taiconst_type type, TAsmSymbol* start, TAsmSymbol* end);
  static tai_const* new_typed_symbol_distance(taiconst_type type, TAsmSymbol* start, TAsmSymbol* end,
                                              std::int64_t offset);
  static tai_const* new_rva_symbol(TAsmSymbol* symbol);
  static tai_const* new_address_of_named_symbol(const shortstring& name, std::int64_t offset);
  static tai_const* new_address_of_typed_named_symbol(const shortstring& name, TAsmsymtype symbol_type,
                                                      std::int64_t offset);
  static tai_const* new_typed_address_of_named_symbol(taiconst_type type, const shortstring& name,
                                                      std::int64_t offset);
  static tai_const* new_typed_address_of_typed_named_symbol(taiconst_type type, const shortstring& name,
                                                            TAsmsymtype symbol_type, std::int64_t offset);

  std::int32_t get_byte_size() const;

  TAsmSymbol* symbol;
  TAsmSymbol* end_symbol;
  std::int64_t symbol_offset;
  std::int64_t value;
  taiconst_type const_type;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

enum tairealconsttype : std::uint8_t {
  aitrealconst_s32bit,
  aitrealconst_s64bit,
  aitrealconst_s80bit,
  aitrealconst_s128bit,
  aitrealconst_s64comp
};

class tai_realconst : public tai {
  QXC_CLASS(tai_realconst, tai)

  static tai_realconst* create_single(float value);
  static tai_realconst* create_double(double value);
  // The 80-bit value keeps the build's best real precision: all of the
  // x87 extended in the i386 build.
  static tai_realconst* create_extended(bestreal value, std::uint8_t save_size);
  static tai_realconst* create_128bit(double value);
  static tai_realconst* create_comp(std::int64_t value);
  tai_realconst(tairealconsttype type, std::uint8_t save_size) : tai(ait_realconst), real_type(type), save_size(save_size) {}
  tai_realconst(const tai_realconst& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  std::int32_t get_byte_size() const;

  tairealconsttype real_type;
  std::uint8_t save_size;  // bytes to reserve
  union {
    float s32val;
    double s64val;
    bestreal s80val;
    std::int64_t s64compval;
  } value{};

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

// ---------------------------------------------------------------------------
// Debug information and markers.

enum TStabType : std::uint8_t {
  stab_stabs,
  stab_stabn,
  stab_stabd,
  stab_stabx,
  stabx_bi,
  stabx_ei,
  stabx_bf,
  stabx_ef,
  stabx_bs,
  stabx_es,
  stabx_line,
  stabx_function
};

class tai_stab : public tai {
  QXC_CLASS(tai_stab, tai)

  static tai_stab* create_with_text(TStabType type, const std::string& text);
  static tai_stab* create_from_short_text(TStabType type, const shortstring& text);
  tai_stab(TStabType type, std::string_view text);
  tai_stab(const tai_stab& other);
  ~tai_stab() override;
  TLinkedListItem* make_copy() const override;

  char* stab_text;  // owned, zero-terminated
  TStabType stab_type;
};

// Forces line information at its position.
class tai_force_line : public tailineinfo {
  QXC_CLASS(tai_force_line, tailineinfo)

  tai_force_line() : tailineinfo(ait_force_line) {}
  tai_force_line(const tai_force_line& other) = default;
  TLinkedListItem* make_copy() const override;
};

class tai_function_name : public tai {
  QXC_CLASS(tai_function_name, tai)

  explicit tai_function_name(const shortstring& name);
  static tai_function_name* create_with_name(const shortstring& name) { return create<tai_function_name>(name); }
  tai_function_name(const tai_function_name& other);
  TLinkedListItem* make_copy() const override;

  pshortstring function_name;
};

// Where the assembler writer starts a new object file when smartlinking by library.
enum TCutPlace : std::uint8_t { cut_normal, cut_begin, cut_end };

class tai_cutobject : public tai {
  QXC_CLASS(tai_cutobject, tai)

  explicit tai_cutobject(TCutPlace place) : tai(ait_cutobject), cut_place(place) {}
  static tai_cutobject* create_normal() { return create<tai_cutobject>(cut_normal); }
  static tai_cutobject* create_begin() { return create<tai_cutobject>(cut_begin); }
  static tai_cutobject* create_end() { return create<tai_cutobject>(cut_end); }
  tai_cutobject(const tai_cutobject& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  TCutPlace cut_place;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

enum TAsmMarker : std::uint8_t {
  mark_NoPropInfoStart,
  mark_NoPropInfoEnd,
  mark_AsmBlockStart,
  mark_AsmBlockEnd,
  mark_NoLineInfoStart,
  mark_NoLineInfoEnd,
  mark_BlockStart,
  mark_Position
};

class tai_marker : public tai {
  QXC_CLASS(tai_marker, tai)

  explicit tai_marker(TAsmMarker marker) : tai(ait_marker), marker(marker) {}
  static tai_marker* create_of_kind(TAsmMarker marker) { return create<tai_marker>(marker); }
  tai_marker(const tai_marker& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  TAsmMarker marker;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

class tai_tempalloc : public tai {
  QXC_CLASS(tai_tempalloc, tai)

  tai_tempalloc(bool allocation, std::int32_t position, std::int32_t size)
      : tai(ait_tempalloc), is_allocation(allocation), temp_position(position), temp_size(size) {}
  static tai_tempalloc* create_allocation(std::int32_t position, std::int32_t size) {
    return create<tai_tempalloc>(true, position, size);
  }
  static tai_tempalloc* create_release(std::int32_t position, std::int32_t size) {
    return create<tai_tempalloc>(false, position, size);
  }
  tai_tempalloc(const tai_tempalloc& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  bool is_allocation;
  std::int32_t temp_position;
  std::int32_t temp_size;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

enum TRegAllocType : std::uint8_t { ra_alloc, ra_dealloc, ra_sync, ra_resize, ra_markused };

class tai_regalloc : public tai {
  QXC_CLASS(tai_regalloc, tai)

  // The instruction, when given, must be an instruction item.
  static tai_regalloc* create_allocation(TRegister r, tai* instruction);
  static tai_regalloc* create_release(TRegister r, tai* instruction);
  static tai_regalloc* create_sync(TRegister r) { return create<tai_regalloc>(r, ra_sync, nullptr); }
  static tai_regalloc* create_resize(TRegister r) { return create<tai_regalloc>(r, ra_resize, nullptr); }
  static tai_regalloc* create_mark_used(TRegister r) { return create<tai_regalloc>(r, ra_markused, nullptr); }
  tai_regalloc(TRegister r, TRegAllocType type, tai* instruction)
      : tai(ait_regalloc), register_(r), allocation_type(type), instruction(instruction) {}
  tai_regalloc(const tai_regalloc& other) = default;
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  TRegister register_;  // `register` is reserved in C++
  TRegAllocType allocation_type;
  bool keep = false;
  tai* instruction;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

// From here on the variable lives in the register (pair).
class tai_varloc : public tai {
  QXC_CLASS(tai_varloc, tai)

  tai_varloc(tsym* variable, TRegister r, TRegister high = 0)
      : tai(ait_varloc), new_location(r), new_location_high(high), variable(variable) {}
  static tai_varloc* create_for_register(tsym* variable, TRegister r) { return create<tai_varloc>(variable, r); }
  static tai_varloc* create_for_register_pair(tsym* variable, TRegister r, TRegister high) {
    return create<tai_varloc>(variable, r, high);
  }
  tai_varloc(const tai_varloc& other) = default;
  TLinkedListItem* make_copy() const override;

  TRegister new_location;
  TRegister new_location_high;
  tsym* variable;
};

// ---------------------------------------------------------------------------
// Structured exception-handling directives.

enum TAsmSehDirective : std::uint8_t {
  ash_proc,
  ash_endproc,
  ash_endprologue,
  ash_handler,
  ash_handlerdata,
  ash_eh,
  ash_32,
  ash_no32,
  ash_setframe,
  ash_stackalloc,
  ash_pushreg,
  ash_savereg,
  ash_savexmm,
  ash_pushframe,
  ash_pushnv,
  ash_savenv
};
inline constexpr std::size_t TAsmSehDirective_count = static_cast<std::size_t>(ash_savenv) + 1;
static_assert(TAsmSehDirective_count == 16);

enum TSehDirectiveDatatype : std::uint8_t { sd_none, sd_string, sd_reg, sd_offset, sd_regoffset };
// The data each directive carries.
extern const TSehDirectiveDatatype seh_data_types[TAsmSehDirective_count];

struct TSehDirectiveData {
  TSehDirectiveDatatype data_type = sd_none;
  pshortstring seh_name;  // sd_string
  std::uint8_t seh_flags = 0;
  TRegister seh_register = 0;
  std::uint32_t seh_offset = 0;
};

class tai_seh_directive : public tai {
  QXC_CLASS(tai_seh_directive, tai)

  static tai_seh_directive* create_of_kind(TAsmSehDirective kind);
  static tai_seh_directive* create_with_name(TAsmSehDirective kind, const shortstring& name);
  static tai_seh_directive* create_with_register(TAsmSehDirective kind, TRegister r);
  static tai_seh_directive* create_with_offset(TAsmSehDirective kind, std::uint32_t offset);
  static tai_seh_directive* create_with_register_and_offset(TAsmSehDirective kind, TRegister r,
                                                            std::uint32_t offset);
  explicit tai_seh_directive(TAsmSehDirective kind);
  tai_seh_directive(const tai_seh_directive& other);
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  TAsmSehDirective seh_kind;
  TSehDirectiveData data;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

struct tai_seh_directive_class {
  const TClassInfo* info;
  tai_seh_directive* (*create_of_kind)(TAsmSehDirective kind);
  tai_seh_directive* (*create_with_name)(TAsmSehDirective kind, const shortstring& name);
  tai_seh_directive* (*create_with_register)(TAsmSehDirective kind, TRegister r);
  tai_seh_directive* (*create_with_offset)(TAsmSehDirective kind, std::uint32_t offset);
  tai_seh_directive* (*create_with_register_and_offset)(TAsmSehDirective kind, TRegister r, std::uint32_t offset);
};
extern const tai_seh_directive_class tai_seh_directive_record;
extern const tai_seh_directive_class* seh_directive_item_class;

// ---------------------------------------------------------------------------
// Symbol pairs (".set" and the like).

enum TSymbolPairKind : std::uint8_t { spk_set, spk_thumb_set, spk_localentry };

class tai_symbolpair : public tai {
  QXC_CLASS(tai_symbolpair, tai)

  tai_symbolpair(TSymbolPairKind kind, const shortstring& symbol, const shortstring& value);
  static tai_symbolpair* create_pair(TSymbolPairKind kind, const shortstring& symbol, const shortstring& value) {
    return create<tai_symbolpair>(kind, symbol, value);
  }
  tai_symbolpair(const tai_symbolpair& other);
  TLinkedListItem* make_copy() const override;
  void write_to_unit_file(Tcompilerqxufile& file) const override;

  TSymbolPairKind pair_kind;
  pshortstring pair_symbol;
  pshortstring pair_value;

 protected:
  void read_from_unit_file(Tcompilerqxufile& file) override;
};

// ---------------------------------------------------------------------------
// Items in compiled-unit entries.

// For each item kind the class that reads it back; nil for the kinds that
// are never stored (ait_none, ait_typedconst, ait_varloc, ait_cfi).
using taiclassarray = const tai_class* [taitype_count];
extern taiclassarray item_class_table;
// Fills item_class_table; the alignment and instruction classes are the
// processor's.  Run by the start-up of the built-in symbols
// (register_assembler_item_classes), after the back end has installed its
// classes.
void fill_item_class_table(const tai_class* alignment_class, const tai_class* instruction_class);

// One frame into the current entry: the byte 254, the item's kind and its
// data; for nil the frame with kind 0 that ends a list.
void write_list_item(Tcompilerqxufile& file, const tai* item);
// The item of the next frame, nil at the frame that ends a list.
tai* read_list_item(Tcompilerqxufile& file);

// ---------------------------------------------------------------------------
// List helpers.

// A cut item (cut_normal) when smartlinking by library.
void append_cut_marker_if_smartlinking(TAsmList* list);
// A section item, counted in the list's section count, followed by an
// alignment item of the same alignment; returns the section item.
tai_section* append_section_with_alignment(TAsmList* list, TAsmSectiontype type, const shortstring& name,
                                           std::uint8_t alignment, TAsmSectionOrder order);

}  // namespace qxc
