// The assembler list items: constructors, copies, operand set-up of
// instructions, constant sizes, and the list helpers.
#include "codegen/aasmtai.h"

#include <cstring>
#include <string>
#include <string_view>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {

namespace {

// A heap copy of a zero-terminated text, nil for nil.
char* copy_text(const char* text) {
  // Nil stays nil, so an item without text copies to an item without text. The copy includes the
  // terminating zero and comes from new[], matching the delete[] in the destructors that free it.
  if (text == nullptr) return nullptr;
  std::size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

// Allocates one byte more than the view holds, for a terminating zero: "abc" takes 4 bytes. Zero
// bytes inside the view are copied like any others, so a caller that may have them must keep the
// length itself, as tai_string does.
char* copy_bytes(std::string_view bytes) {
  char* copy = new char[bytes.size() + 1];
  // An empty view may have no data at all.
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = '\0';
  return copy;
}

pshortstring copy_pshortstring(const pshortstring& s) {
  // Keeps a nil string distinct from an empty one in the copy.
  if (s.is_nil()) return pshortstring();
  return pshortstring(s.view());
}

// The powers of two up to 64 are kept; any other request aligns to 1.  The
// forms with a fill byte accept 64 as well: the fill buffer holds 64 bytes.
std::uint8_t checked_alignment(std::uint8_t a) {
  switch (a) {
    case 1: case 2: case 4: case 8: case 16: case 32: case 64:
      return a;
    default:
      return 1;
  }
}

// A copy of an operand's owned records for a new operand slot.
void duplicate_owned_records(toper& operand) {
  // Expects an operand that was just copied member by member and so still points to the records of
  // its source. It replaces the pointer with a copy of its own; otherwise both operands would
  // delete the same record. Register and constant operands own nothing and need no work.
  if (operand.operand_type == top_ref)
    operand.ref = new treference(*operand.ref);
  else if (operand.operand_type == top_local)
    operand.localoper = new tlocaloper(*operand.localoper);
}

}  // namespace

// Called for registers put into instruction operands. It may be unset, which report_register_use
// tests before each call.
tadd_reg_instruction_proc add_reg_instruction_hook;

// ---------------------------------------------------------------------------
// Base classes

tailineinfo::tailineinfo(taitype kind) : tai(kind), position(current_file_position) {}

// Copies go through the copy constructor of the item's own class. A derived item class needs its
// own make_copy, as an inherited one would create only the base part of the item.
TLinkedListItem* tai_simple::make_copy() const { return create<tai_simple>(*this); }

// ---------------------------------------------------------------------------
// Sections and alignment

tai_section::tai_section(TAsmSectiontype type, const shortstring& name, std::int32_t alignment,
                         TAsmSectionOrder order)
    : tai(ait_section),
      section_type(type),
      section_order(order),
      section_alignment(alignment),
      section_name(new_shortstring_copy(name)) {}

// Written out because the name is owned and needs a heap copy of its own. A member added to the
// class must be added here too, or copies will lack it; object_section is carried over as it
// stands.
tai_section::tai_section(const tai_section& other)
    : tai(other),
      section_type(other.section_type),
      section_order(other.section_order),
      section_alignment(other.section_alignment),
      section_name(copy_pshortstring(other.section_name)),
      object_section(other.object_section),
      section_flags(other.section_flags),
      section_progbits(other.section_progbits) {}

TLinkedListItem* tai_section::make_copy() const { return create<tai_section>(*this); }

tai_align_abstract::tai_align_abstract(std::uint8_t a, std::uint8_t fill, bool use_fill)
    : tai(ait_align), alignment(checked_alignment(a)), fill_value(fill), use_fill_value(use_fill) {}

// Requests no particular fill: the stored 0 has no meaning while use_fill_value is false.
tai_align_abstract* tai_align_abstract::create_with_alignment(std::uint8_t a) {
  return create<tai_align_abstract>(a, 0, false);
}

tai_align_abstract* tai_align_abstract::create_with_alignment_and_fill(std::uint8_t a, std::uint8_t fill) {
  return create<tai_align_abstract>(a, fill, true);
}

// Differs from create_with_alignment only in the flag: here the value 0 is a real request, and the
// padding must be zero bytes.
tai_align_abstract* tai_align_abstract::create_with_zero_fill(std::uint8_t a) {
  return create<tai_align_abstract>(a, 0, true);
}

TLinkedListItem* tai_align_abstract::make_copy() const { return create<tai_align_abstract>(*this); }

const std::uint8_t* tai_align_abstract::get_fill_bytes(tfillbuffer& buffer, bool) const {
  // The fill size may not exceed the buffer, since callers would read that many bytes from it.
  if (fill_size > sizeof(tfillbuffer)) report_internal_error(200404293);
  // Fills the whole buffer whatever the fill size, so any prefix of it is valid padding. The
  // result is the caller's own buffer, not storage of the item.
  std::memset(buffer, fill_value, sizeof(tfillbuffer));
  return buffer;
}

const tai_align_class tai_align_abstract_record = {
    tai_align_abstract::static_class(), &tai_align_abstract::create_with_alignment,
    &tai_align_abstract::create_with_alignment_and_fill, &tai_align_abstract::create_with_zero_fill, nullptr};
// append_section_with_alignment creates its alignment items through this pointer, so a target with
// its own padding rules can substitute its class without changing the callers.
const tai_align_class* alignment_item_class = &tai_align_abstract_record;

// A stored item is first made with neutral arguments, alignment 1 and no fill, and then handed to
// finish_loading_item together with the file.
const tai_class tai_align_plain_item_record = {tai_align_plain::static_class(), [](taitype kind, Tcompilerqxufile& file) {
  return finish_loading_item(create<tai_align_plain>(1, 0, false), kind, file);
}};

// Unlike tai_align_abstract_record, this one ends with an item record, which holds the routine for
// making the item from a file.
const tai_align_class tai_align_plain_record = {
    tai_align_plain::static_class(), &tai_align_plain::create_with_alignment,
    &tai_align_plain::create_with_alignment_and_fill, &tai_align_plain::create_with_zero_fill,
    &tai_align_plain_item_record};

// ---------------------------------------------------------------------------
// Texts

tai_comment::tai_comment(const tai_comment& other) : tai(other), text(copy_text(other.text)) {}

// The item owns its text, which must therefore come from new[]; a nil text is fine, as delete[]
// ignores it.
tai_comment::~tai_comment() { delete[] text; }

TLinkedListItem* tai_comment::make_copy() const { return create<tai_comment>(*this); }

tai_string* tai_string::create_from_shortstring(const shortstring& s) {
  // The bytes are duplicated, so the caller's string may change or go away afterwards.
  return create<tai_string>(copy_bytes(s.view()), s.length());
}

// Takes over the buffer without copying it. It must have been allocated with new[], because the
// destructor releases it with delete[], and the caller may not free it.
tai_string* tai_string::create_from_buffer(char* buffer, std::int32_t length) {
  return create<tai_string>(buffer, length);
}

// Copies by the stored length instead of looking for a terminator, so a string constant with zero
// bytes inside survives whole.
tai_string::tai_string(const tai_string& other)
    : tailineinfo(other), bytes(copy_bytes(std::string_view(other.bytes, other.length))), length(other.length) {}

tai_string::~tai_string() { delete[] bytes; }

TLinkedListItem* tai_string::make_copy() const { return create<tai_string>(*this); }

// ---------------------------------------------------------------------------
// Instructions

tai_cpu_abstract::tai_cpu_abstract(TAsmOp opcode) : tailineinfo(ait_instruction), opcode(opcode) {}

// The operand array holds owning pointers, so the slots are rebuilt in the body instead of being
// copied in the initialiser list.
tai_cpu_abstract::tai_cpu_abstract(const tai_cpu_abstract& other)
    : tailineinfo(other),
      condition(other.condition),
      operand_count(other.operand_count),
      operand_capacity(other.operand_capacity),
      opcode(other.opcode),
      is_jump(other.is_jump) {
  // Runs to the capacity, not the count: every allocated slot must exist in the copy, because
  // allocate_operand takes slots below the capacity to be present.
  for (int i = 0; i < operand_capacity; ++i) {
    operands[i] = new toper(*other.operands[i]);
    duplicate_owned_records(*operands[i]);
  }
}

namespace {

// The records an operand owns.
void release_operand_records(toper& operand) {
  // Frees the record but leaves the type and the stale pointer in place. Callers must delete or
  // clear the operand right afterwards, or the record would be freed twice.
  if (operand.operand_type == top_ref)
    delete operand.ref;
  else if (operand.operand_type == top_local)
    delete operand.localoper;
}

}  // namespace

tai_cpu_abstract::~tai_cpu_abstract() {
  // Instructions are freed by the hundred thousand: the operands go without
  // being cleared first.
  for (int i = 0; i < operand_capacity; ++i) {
    release_operand_records(*operands[i]);
    delete operands[i];
    operands[i] = nullptr;
  }
}

TLinkedListItem* tai_cpu_abstract::make_copy() const { return create<tai_cpu_abstract>(*this); }

// Makes sure slot n and all slots below it exist. On an instruction without operands, n = 2
// creates slots 0, 1 and 2 and sets the count to 3; a later call with n = 0 changes nothing.
void tai_cpu_abstract::allocate_operand(int n) {
  // Operand slots are a fixed array of the processor's size: a slot beyond
  // it is a fault of the code that sets it.
  if (n < 0 || n >= max_operands) report_internal_error(2004040903);
  // The capacity is the number of slots that really exist. They are created without gaps, which
  // lets the copy constructor and the destructor follow every pointer below it.
  while (operand_capacity <= n) {
    operands[operand_capacity] = new toper();
    ++operand_capacity;
  }
  // The count only grows, so operands may be set in any order, the last one first if need be.
  if (operand_count <= n) operand_count = static_cast<std::uint8_t>(n + 1);
}

void tai_cpu_abstract::report_register_use(TRegister r) {
  if (add_reg_instruction_hook) add_reg_instruction_hook(this, r);
}

void tai_cpu_abstract::clear_operand(int n) {
  // A slot that was never allocated holds nothing to release, so the call is ignored rather than
  // reported.
  if (n < 0 || n >= operand_capacity) return;
  toper& operand = *operands[n];
  // Must come before the memset, which wipes the type and the pointer that tell what to free.
  release_operand_records(operand);
  std::memset(static_cast<void*>(&operand), 0, sizeof(toper));
  // Set by name so that an empty operand does not depend on top_none being numbered zero.
  operand.operand_type = top_none;
}

// The operand setters share this order: allocate the slot, clear its old contents, then store the
// new type and value. Storing the type first would make clear_operand interpret the old contents
// by the new type.
void tai_cpu_abstract::set_register_operand(int n, TRegister r) {
  allocate_operand(n);
  clear_operand(n);
  operands[n]->operand_type = top_reg;
  operands[n]->reg = r;
  report_register_use(r);
}

// A constant involves no register or symbol, so there is nothing to report or count.
void tai_cpu_abstract::set_constant_operand(int n, std::int64_t value) {
  allocate_operand(n);
  clear_operand(n);
  operands[n]->operand_type = top_const;
  operands[n]->val = value;
}

// Stores a heap copy of `ref`; the caller keeps its own record and may reuse or discard it.
void tai_cpu_abstract::set_reference_operand(int n, const treference& ref) {
  allocate_operand(n);
  // Position-independent code must say how a symbol is addressed.
  if (current_settings.module_switches.contains(cs_create_pic) && ref.symbol != nullptr &&
      ref.relative_symbol == nullptr && ref.address_kind == addr_no)
    report_internal_error(200502052);
  clear_operand(n);
  operands[n]->operand_type = top_ref;
  operands[n]->ref = new treference(ref);
  // Base and index are both passed on without a test, also when the reference uses only one of
  // them or neither.
  report_register_use(ref.base);
  report_register_use(ref.index);
  // The operand counts as a use of each symbol it names, including the symbol the address is taken
  // relative to.
  if (ref.symbol != nullptr) ref.symbol->count_reference();
  if (ref.relative_symbol != nullptr) ref.relative_symbol->count_reference();
}

// Turns a symbol and an offset into a reference operand that stands for the address itself.
void tai_cpu_abstract::set_symbol_operand(int n, TAsmSymbol* symbol, std::int32_t offset) {
  treference ref;
  make_symbol_reference(ref, symbol, offset, 1, tvolatilityset());
  // Has to be set before set_reference_operand, whose check under position-independent code
  // rejects a symbol with addr_no and no relative symbol.
  ref.address_kind = addr_full;
  set_reference_operand(n, ref);
}

void tai_cpu_abstract::set_local_variable_operand(int n, tsym* symbol, std::int32_t offset,
                                                  TRegister index_register, std::uint8_t scale, bool get_offset,
                                                  bool flag) {
  // Checked before the slot is touched. Without a symbol, prepare_operand_references would have no
  // target to record when the instruction is stored.
  if (symbol == nullptr) report_internal_error(200204251);
  allocate_operand(n);
  clear_operand(n);
  operands[n]->operand_type = top_local;
  // The stored reference starts out empty; tai_cpu_abstract_sym fills it from the symbol before
  // writing and restores the symbol from it after loading.
  operands[n]->localoper = new tlocaloper{symbol, tderef(), offset, index_register, scale, get_offset, flag};
}

void tai_cpu_abstract::set_operand_from(int n, const toper& operand) {
  allocate_operand(n);
  clear_operand(n);
  toper& slot = *operands[n];
  // After this plain assignment the slot and the source share any owned record, so the duplication
  // on the next line has to follow before either of them is released.
  slot = operand;
  duplicate_owned_records(slot);
  // Registers arriving by copy are reported just as the individual setters do, so the hook does
  // not miss them.
  if (slot.operand_type == top_reg) {
    report_register_use(slot.reg);
  } else if (slot.operand_type == top_ref) {
    report_register_use(slot.ref->base);
    report_register_use(slot.ref->index);
  }
}

// Returns the instruction itself, so the condition can be attached within the expression that
// creates or appends it.
tai_cpu_abstract* tai_cpu_abstract::assign_condition(TAsmCond c) {
  condition = c;
  return this;
}

// The generic instruction cannot answer this, since it does not know which opcodes are moves. A
// processor's class has to override it; reaching this body is an internal error.
bool tai_cpu_abstract::is_move_to_same_register(TRegisterType) const { report_internal_error(2004040901); }

// Whether an operand is read or written depends on the opcode, so here too the processor's class
// must supply the answer.
topertype tai_cpu_abstract::get_operand_access_type(int) const { report_internal_error(2004040902); }

// Registers inside a reference normally only form the address, so they count as read, even if the
// instruction writes to the memory. Processors whose addressing modes update a register need an
// override.
topertype tai_cpu_abstract::get_reference_register_access_type(int, TRegister) const { return operand_read; }

std::int32_t tai_cpu_abstract::compute_encoded_size(TObjData*) { return 0; }

// Writes no bytes itself; it makes the instruction's position the current one, so that messages
// issued while encoding point to the right source line.
void tai_cpu_abstract::write_encoded_bytes(TObjData*) { current_file_position = position; }

const tai_cpu_class tai_cpu_abstract_record = {tai_cpu_abstract::static_class(),
                                               &tai_cpu_abstract::create_with_opcode, nullptr};
// Instructions created through this pointer get the class of the processor in use once a back end
// has replaced the default.
const tai_cpu_class* instruction_item_class = &tai_cpu_abstract_record;

// ---------------------------------------------------------------------------
// Data blocks and symbols

tai_datablock::tai_datablock(TAsmSymbol* symbol, std::int64_t size, bool global)
    : tailineinfo(ait_datablock), is_global(global), symbol(symbol), block_size(size <= 0 ? 8 : size) {}

// Defines the symbol in the current module first, so current_asmdata must be set. The constructor
// turns a size of zero or less into 8, so the block always takes up space.
tai_datablock* tai_datablock::create_local(const shortstring& name, std::int64_t size, tdef* def) {
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition(name, AB_LOCAL, AT_DATA, def);
  return create<tai_datablock>(symbol, size, false);
}

// Besides the binding, the item gets its own global flag; the two must agree.
tai_datablock* tai_datablock::create_global(const shortstring& name, std::int64_t size, tdef* def) {
  TAsmSymbol* symbol = current_asmdata->enter_plain_symbol_definition(name, AB_GLOBAL, AT_DATA, def);
  return create<tai_datablock>(symbol, size, true);
}

TLinkedListItem* tai_datablock::make_copy() const { return create<tai_datablock>(*this); }

tai_symbol::tai_symbol(TAsmSymbol* symbol, std::int32_t size, bool global)
    : tai(ait_symbol), symbol(symbol), symbol_size(size), is_global(global) {}

tai_symbol* tai_symbol::start_local_symbol(TAsmSymbol* symbol, std::int32_t size) {
  // A symbol already bound as global, external or otherwise may not become local. Only an unbound
  // or already local one is accepted.
  if (symbol->binding != AB_NONE && symbol->binding != AB_LOCAL) report_internal_error(2013081601);
  symbol->binding = AB_LOCAL;
  return create<tai_symbol>(symbol, size, false);
}

tai_symbol* tai_symbol::start_global_symbol(TAsmSymbol* symbol, std::int32_t size) {
  // More lenient than the local case: any other binding is raised to global. AB_PRIVATE_EXTERN is
  // kept, as overwriting it would lose the restricted visibility.
  if (symbol->binding != AB_GLOBAL && symbol->binding != AB_PRIVATE_EXTERN) symbol->binding = AB_GLOBAL;
  return create<tai_symbol>(symbol, size, true);
}

tai_symbol* tai_symbol::start_local_symbol_by_name(const shortstring& name, TAsmsymtype type, std::int32_t size,
                                                   tdef* def) {
  // The definition is entered with AB_LOCAL, so the binding check in start_local_symbol passes.
  return start_local_symbol(current_asmdata->enter_plain_symbol_definition(name, AB_LOCAL, type, def), size);
}

tai_symbol* tai_symbol::start_global_symbol_by_name(const shortstring& name, TAsmsymtype type, std::int32_t size,
                                                    tdef* def) {
  return start_global_symbol(current_asmdata->enter_plain_symbol_definition(name, AB_GLOBAL, type, def), size);
}

tai_symbol* tai_symbol::start_global_symbol_with_value(const shortstring& name, TAsmsymtype type,
                                                       std::int32_t size, std::int64_t value, tdef* def) {
  tai_symbol* item = start_global_symbol_by_name(name, type, size, def);
  item->symbol_value = value;
  // The separate flag makes a value of 0 distinguishable from no value at all.
  item->has_value = true;
  return item;
}

TLinkedListItem* tai_symbol::make_copy() const { return create<tai_symbol>(*this); }

tai_symbol_end* tai_symbol_end::end_symbol_by_name(const shortstring& name) {
  // Only looks the name up: the symbol must have been entered before its end is marked, and a
  // misspelt name is an internal error instead of a new symbol.
  TAsmSymbol* symbol = current_asmdata->find_symbol(name);
  if (symbol == nullptr) report_internal_error(2013080301);
  return create_for_symbol(symbol);
}

TLinkedListItem* tai_symbol_end::make_copy() const { return create<tai_symbol_end>(*this); }

TLinkedListItem* tai_directive::make_copy() const { return create<tai_directive>(*this); }

tai_label::tai_label(TAsmLabel* label) : tai(ait_label), label(label) {
  // A label item read from a compiled-unit file has no label.
  if (label != nullptr) label->is_defined = true;
}

TLinkedListItem* tai_label::make_copy() const { return create<tai_label>(*this); }

// ---------------------------------------------------------------------------
// Constants

tai_const::tai_const(taiconst_type type, TAsmSymbol* symbol, TAsmSymbol* end_symbol, std::int64_t symbol_offset,
                     std::int64_t value)
    : tai(ait_const),
      symbol(symbol),
      end_symbol(end_symbol),
      symbol_offset(symbol_offset),
      value(value),
      const_type(type) {
  // Each constant counts as a reference to the symbols it names. For a distance between two
  // symbols, both are counted.
  if (symbol != nullptr) symbol->count_reference();
  if (end_symbol != nullptr) end_symbol->count_reference();
}

tai_const::tai_const(const tai_const& other)
    : tai(other),
      symbol(other.symbol),
      end_symbol(other.end_symbol),
      symbol_offset(other.symbol_offset),
      value(other.value),
      const_type(other.const_type) {
  // A copy is one more constant that names the symbols, so it counts again instead of sharing the
  // count of its source.
  if (symbol != nullptr) symbol->count_reference();
  if (end_symbol != nullptr) end_symbol->count_reference();
}

TLinkedListItem* tai_const::make_copy() const { return create<tai_const>(*this); }

// The plain number constants come through here; they carry no symbols, so no reference is counted.
tai_const* tai_const::create_of_type(taiconst_type type, std::int64_t value) {
  return create<tai_const>(type, nullptr, nullptr, 0, value);
}
tai_const* tai_const::new_int128(std::int64_t value) { return create_of_type(aitconst_128bit, value); }
tai_const* tai_const::new_int64(std::int64_t value) { return create_of_type(aitconst_64bit, value); }
tai_const* tai_const::new_int32(std::int64_t value) { return create_of_type(aitconst_32bit, value); }
tai_const* tai_const::new_int16(std::int64_t value) {
  // Reduces the value to its low 16 bits as an unsigned number: -1 is stored as 65535. The 32-bit
  // and 64-bit forms keep the value as given.
  return create_of_type(aitconst_16bit, static_cast<std::uint16_t>(value));
}
tai_const* tai_const::new_int8(std::int64_t value) {
  // Keeps the low 8 bits as an unsigned number: -1 becomes 255 and 300 becomes 44.
  return create_of_type(aitconst_8bit, static_cast<std::uint8_t>(value));
}
tai_const* tai_const::new_unaligned_int64(std::int64_t value) {
  return create_of_type(aitconst_64bit_unaligned, value);
}
tai_const* tai_const::new_unaligned_int32(std::int64_t value) {
  return create_of_type(aitconst_32bit_unaligned, value);
}
tai_const* tai_const::new_unaligned_int16(std::int64_t value) {
  return create_of_type(aitconst_16bit_unaligned, value);
}

// `char_size` is in bytes. Only 1 and 2 are supported, and the value is passed on without being
// cut to that width.
tai_const* tai_const::new_char(int char_size, std::int64_t value) {
  switch (char_size) {
    case 1: return create_of_type(aitconst_8bit, value);
    case 2: return create_of_type(aitconst_16bit, value);
    default: report_internal_error(2010030701);
  }
}

tai_const* tai_const::new_signed_leb128(std::int64_t value) { return create_of_type(aitconst_sleb128bit, value); }
tai_const* tai_const::new_unsigned_leb128(std::int64_t value) { return create_of_type(aitconst_uleb128bit, value); }
// This and the next three factories build the same aitconst_ptr constant; the names let callers
// say which kind of word they mean.
tai_const* tai_const::new_target_int(std::int64_t value) { return create_of_type(aitconst_ptr, value); }
tai_const* tai_const::new_machine_word(std::int64_t value) { return create_of_type(aitconst_ptr, value); }
tai_const* tai_const::new_address_sized_value(std::int64_t value) { return create_of_type(aitconst_ptr, value); }
tai_const* tai_const::new_pointer_sized_value(std::int64_t value) { return create_of_type(aitconst_ptr, value); }
tai_const* tai_const::new_unaligned_machine_word(std::int64_t value) {
  return create_of_type(aitconst_ptr_unaligned, value);
}
tai_const* tai_const::new_unaligned_address_sized_value(std::int64_t value) {
  return create_of_type(aitconst_ptr_unaligned, value);
}
tai_const* tai_const::new_unaligned_pointer_sized_value(std::int64_t value) {
  return create_of_type(aitconst_ptr_unaligned, value);
}
tai_const* tai_const::new_zero_address_sized() { return create_of_type(aitconst_ptr, 0); }
tai_const* tai_const::new_null_pointer() { return create_of_type(aitconst_ptr, 0); }
tai_const* tai_const::new_zero_unaligned_address_sized() { return create_of_type(aitconst_ptr_unaligned, 0); }
tai_const* tai_const::new_null_unaligned_pointer() { return create_of_type(aitconst_ptr_unaligned, 0); }

tai_const* tai_const::new_symbol_address(TAsmSymbol* symbol) {
  return create<tai_const>(aitconst_ptr, symbol, nullptr, 0, 0);
}
// The offset goes into both symbol_offset and value: with offset 8, both fields hold 8. The other
// symbol factories that take an offset do the same, so code that changes one field later must keep
// the other in step.
tai_const* tai_const::new_symbol_address_plus_offset(TAsmSymbol* symbol, std::int64_t offset) {
  return create<tai_const>(aitconst_ptr, symbol, nullptr, offset, offset);
}
tai_const* tai_const::new_typed_symbol_address(taiconst_type type, TAsmSymbol* symbol) {
  return create<tai_const>(type, symbol, nullptr, 0, 0);
}
tai_const* tai_const::new_typed_symbol_address_plus_offset(taiconst_type type, TAsmSymbol* symbol,
                                                           std::int64_t offset) {
  return create<tai_const>(type, symbol, nullptr, offset, offset);
}
// The start goes into `symbol` and the end into `end_symbol`. A constant with both set stands for
// the distance between them, not for an address.
tai_const* tai_const::new_symbol_distance(taiconst_type type, TAsmSymbol* start, TAsmSymbol* end) {
  return create<tai_const>(type, start, end, 0, 0);
}
tai_const* tai_const::new_typed_symbol_distance(taiconst_type type, TAsmSymbol* start, TAsmSymbol* end,
                                                std::int64_t offset) {
  return create<tai_const>(type, start, end, offset, offset);
}
// The kind also decides the width: get_byte_size gives 4 bytes for it on 64-bit Windows and the
// pointer size elsewhere.
tai_const* tai_const::new_rva_symbol(TAsmSymbol* symbol) {
  return create<tai_const>(aitconst_rva_symbol, symbol, nullptr, 0, 0);
}
tai_const* tai_const::new_address_of_named_symbol(const shortstring& name, std::int64_t offset) {
  return new_typed_address_of_typed_named_symbol(aitconst_ptr, name, AT_NONE, offset);
}
tai_const* tai_const::new_address_of_typed_named_symbol(const shortstring& name, TAsmsymtype symbol_type,
                                                        std::int64_t offset) {
  return new_typed_address_of_typed_named_symbol(aitconst_ptr, name, symbol_type, offset);
}
tai_const* tai_const::new_typed_address_of_named_symbol(taiconst_type type, const shortstring& name,
                                                        std::int64_t offset) {
  return new_typed_address_of_typed_named_symbol(type, name, AT_NONE, offset);
}
tai_const* tai_const::new_typed_address_of_typed_named_symbol(taiconst_type type, const shortstring& name,
                                                              TAsmsymtype symbol_type, std::int64_t offset) {
  // The symbol need not be defined yet. An unknown name is entered as external and a later
  // definition upgrades it; a symbol already defined keeps its binding, and a weak one becomes an
  // ordinary external.
  TAsmSymbol* symbol = current_asmdata->reference_external_symbol(name, symbol_type);
  return create<tai_const>(type, symbol, nullptr, offset, offset);
}

// Returns the bytes the constant occupies in the output. A kind without a case ends in an internal
// error, so a new kind must be added here before its size is asked for.
std::int32_t tai_const::get_byte_size() const {
  switch (const_type) {
    case aitconst_8bit:
      return 1;
    case aitconst_16bit:
    case aitconst_half16bit:
    case aitconst_gs:
    case aitconst_16bit_unaligned:
    case aitconst_seg:
    case aitconst_dgroup:
    case aitconst_fardataseg:
      return 2;
    case aitconst_32bit:
    case aitconst_darwin_dwarf_delta32:
    case aitconst_32bit_unaligned:
    case aitconst_farptr:
    case aitconst_gotoff_symbol:
      return 4;
    case aitconst_64bit:
    case aitconst_darwin_dwarf_delta64:
    case aitconst_64bit_unaligned:
    case aitconst_got:
      return 8;
    case aitconst_sleb128bit:
      // The length depends on the value, at 7 bits per byte with one of them needed for the sign:
      // 63 fits in one byte, 64 takes two.
      return count_signed_leb128_bytes(static_cast<aint>(value));
    case aitconst_uleb128bit:
      // No sign bit is needed here, so one byte reaches up to 127, and 128 takes two. Changing the
      // value of such a constant can therefore move everything after it.
      return count_unsigned_leb128_bytes(static_cast<aword>(value));
    // As many bytes as the object writers write for them: an address-sized
    // relocated value, 32 bits on 64-bit Windows; a section offset of 32 bits.
    case aitconst_rva_symbol:
      return target_system.system == system_x86_64_win64 ? 4 : build_pointer_size;
    case aitconst_secrel32_symbol:
      return 4;
    default:
      report_internal_error(200603253);
  }
}

// Each factory stores the number in the member of `value` that belongs to its type, so readers
// must choose the member by real_type.
tai_realconst* tai_realconst::create_single(float value) {
  tai_realconst* item = create<tai_realconst>(aitrealconst_s32bit, 4);
  item->value.s32val = value;
  return item;
}

tai_realconst* tai_realconst::create_double(double value) {
  tai_realconst* item = create<tai_realconst>(aitrealconst_s64bit, 8);
  item->value.s64val = value;
  return item;
}

// The caller chooses save_size, since targets pad this format differently. A constant made with 16
// still reports 10 from get_byte_size, which covers the number alone.
tai_realconst* tai_realconst::create_extended(bestreal value, std::uint8_t save_size) {
  tai_realconst* item = create<tai_realconst>(aitrealconst_s80bit, save_size);
  item->value.s80val = value;
  return item;
}

tai_realconst* tai_realconst::create_128bit(double value) {
  tai_realconst* item = create<tai_realconst>(aitrealconst_s128bit, 16);
  // The number is held as a double, although the constant takes 16 bytes; its precision is that of
  // a double.
  item->value.s64val = value;
  return item;
}

tai_realconst* tai_realconst::create_comp(std::int64_t value) {
  tai_realconst* item = create<tai_realconst>(aitrealconst_s64comp, 8);
  // This type is a 64-bit integer, so the value is kept exactly and in an integer member.
  item->value.s64compval = value;
  return item;
}

TLinkedListItem* tai_realconst::make_copy() const { return create<tai_realconst>(*this); }

// Follows from the type alone and does not look at the saved size, so padding is not included.
std::int32_t tai_realconst::get_byte_size() const {
  switch (real_type) {
    case aitrealconst_s32bit: return 4;
    case aitrealconst_s64bit: return 8;
    case aitrealconst_s80bit: return 10;
    case aitrealconst_s128bit: return 16;
    case aitrealconst_s64comp: return 8;
    default: report_internal_error(2014050603);
  }
}

// ---------------------------------------------------------------------------
// Debug information and markers

tai_stab::tai_stab(TStabType type, std::string_view text) : tai(ait_stab), stab_text(copy_bytes(text)), stab_type(type) {}

tai_stab* tai_stab::create_with_text(TStabType type, const std::string& text) { return create<tai_stab>(type, text); }

tai_stab* tai_stab::create_from_short_text(TStabType type, const shortstring& text) {
  return create<tai_stab>(type, text.view());
}

// The constructor ends the text with a zero, so copy_text can find its length without a separate
// field.
tai_stab::tai_stab(const tai_stab& other) : tai(other), stab_text(copy_text(other.stab_text)), stab_type(other.stab_type) {}

tai_stab::~tai_stab() { delete[] stab_text; }

TLinkedListItem* tai_stab::make_copy() const { return create<tai_stab>(*this); }

TLinkedListItem* tai_force_line::make_copy() const { return create<tai_force_line>(*this); }

tai_function_name::tai_function_name(const shortstring& name)
    : tai(ait_function_name), function_name(new_shortstring_copy(name)) {}

// The name is owned, so the copy gets its own string; a nil name stays nil.
tai_function_name::tai_function_name(const tai_function_name& other)
    : tai(other), function_name(copy_pshortstring(other.function_name)) {}

TLinkedListItem* tai_function_name::make_copy() const { return create<tai_function_name>(*this); }

TLinkedListItem* tai_cutobject::make_copy() const { return create<tai_cutobject>(*this); }

TLinkedListItem* tai_marker::make_copy() const { return create<tai_marker>(*this); }

TLinkedListItem* tai_tempalloc::make_copy() const { return create<tai_tempalloc>(*this); }

tai_regalloc* tai_regalloc::create_allocation(TRegister r, tai* instruction) {
  // The related instruction is optional, but anything else passed in its place is an internal
  // error.
  if (instruction != nullptr && instruction->item_kind != ait_instruction) report_internal_error(200411011);
  return create<tai_regalloc>(r, ra_alloc, instruction);
}

tai_regalloc* tai_regalloc::create_release(TRegister r, tai* instruction) {
  // The same check as for an allocation, with a number of its own so that a report tells which of
  // the two calls was wrong.
  if (instruction != nullptr && instruction->item_kind != ait_instruction) report_internal_error(200411012);
  return create<tai_regalloc>(r, ra_dealloc, instruction);
}

TLinkedListItem* tai_regalloc::make_copy() const { return create<tai_regalloc>(*this); }

TLinkedListItem* tai_varloc::make_copy() const { return create<tai_varloc>(*this); }

// ---------------------------------------------------------------------------
// Structured exception-handling directives

const TSehDirectiveDatatype seh_data_types[TAsmSehDirective_count] = {
    sd_string,    // ash_proc
    sd_none,      // ash_endproc
    sd_none,      // ash_endprologue
    sd_none,      // ash_handler
    sd_string,    // ash_handlerdata
    sd_none,      // ash_eh
    sd_none,      // ash_32
    sd_none,      // ash_no32
    sd_regoffset, // ash_setframe
    sd_offset,    // ash_stackalloc
    sd_reg,       // ash_pushreg
    sd_regoffset, // ash_savereg
    sd_regoffset, // ash_savexmm
    sd_none,      // ash_pushframe
    sd_reg,       // ash_pushnv
    sd_none};     // ash_savenv

tai_seh_directive::tai_seh_directive(TAsmSehDirective kind) : tai(ait_seh_directive), seh_kind(kind) {
  // The table is indexed by the directive kind, so its order must match TAsmSehDirective. The type
  // recorded here tells which data fields mean something: ash_pushreg gives sd_reg, so only the
  // register counts.
  data.data_type = seh_data_types[kind];
}

// Copies the data member by member because the name needs its own heap copy. A new data field must
// be added here as well.
tai_seh_directive::tai_seh_directive(const tai_seh_directive& other) : tai(other), seh_kind(other.seh_kind) {
  data.data_type = other.data.data_type;
  data.seh_name = copy_pshortstring(other.data.seh_name);
  data.seh_flags = other.data.seh_flags;
  data.seh_register = other.data.seh_register;
  data.seh_offset = other.data.seh_offset;
}

// Suits the kinds whose data type is sd_none, such as ash_endprologue, which carry nothing beyond
// the kind.
tai_seh_directive* tai_seh_directive::create_of_kind(TAsmSehDirective kind) {
  return create<tai_seh_directive>(kind);
}

// The factories do not check that the kind takes the data given. The caller must pick a kind that
// the table lists with a matching type, here sd_string, as for ash_proc.
tai_seh_directive* tai_seh_directive::create_with_name(TAsmSehDirective kind, const shortstring& name) {
  tai_seh_directive* item = create<tai_seh_directive>(kind);
  item->data.seh_name = new_shortstring_copy(name);
  return item;
}

tai_seh_directive* tai_seh_directive::create_with_register(TAsmSehDirective kind, TRegister r) {
  tai_seh_directive* item = create<tai_seh_directive>(kind);
  item->data.seh_register = r;
  return item;
}

// Meant for kinds of type sd_offset, such as ash_stackalloc. The offset is unsigned, so a negative
// amount cannot be expressed.
tai_seh_directive* tai_seh_directive::create_with_offset(TAsmSehDirective kind, std::uint32_t offset) {
  tai_seh_directive* item = create<tai_seh_directive>(kind);
  item->data.seh_offset = offset;
  return item;
}

// Fills both fields for kinds of type sd_regoffset: ash_savereg, for example, names the register
// and the place where it is saved.
tai_seh_directive* tai_seh_directive::create_with_register_and_offset(TAsmSehDirective kind, TRegister r,
                                                                      std::uint32_t offset) {
  tai_seh_directive* item = create<tai_seh_directive>(kind);
  item->data.seh_register = r;
  item->data.seh_offset = offset;
  return item;
}

TLinkedListItem* tai_seh_directive::make_copy() const { return create<tai_seh_directive>(*this); }

const tai_seh_directive_class tai_seh_directive_record = {
    tai_seh_directive::static_class(),      &tai_seh_directive::create_of_kind,
    &tai_seh_directive::create_with_name,   &tai_seh_directive::create_with_register,
    &tai_seh_directive::create_with_offset, &tai_seh_directive::create_with_register_and_offset};
// Code that emits directives goes through this record, so a target can put its own directive class
// in its place.
const tai_seh_directive_class* seh_directive_item_class = &tai_seh_directive_record;

// ---------------------------------------------------------------------------
// Symbol pairs

tai_symbolpair::tai_symbolpair(TSymbolPairKind kind, const shortstring& symbol, const shortstring& value)
    : tai(ait_symbolpair),
      pair_kind(kind),
      pair_symbol(new_shortstring_copy(symbol)),
      pair_value(new_shortstring_copy(value)) {}

// Both strings are owned by the item and are duplicated, so either item can be freed without
// affecting the other.
tai_symbolpair::tai_symbolpair(const tai_symbolpair& other)
    : tai(other),
      pair_kind(other.pair_kind),
      pair_symbol(copy_pshortstring(other.pair_symbol)),
      pair_value(copy_pshortstring(other.pair_value)) {}

TLinkedListItem* tai_symbolpair::make_copy() const { return create<tai_symbolpair>(*this); }

// ---------------------------------------------------------------------------
// List helpers

void append_cut_marker_if_smartlinking(TAsmList* list) {
  // Without library smartlinking the list stays as it is, so callers may call this before each
  // separable piece without testing the mode themselves.
  if (smartlink_by_library()) list->append_item(tai_cutobject::create_normal());
}

// Starts a section in the list and returns its item, so the caller can still set flags on it. The
// list owns the item from here on.
tai_section* append_section_with_alignment(TAsmList* list, TAsmSectiontype type, const shortstring& name,
                                           std::uint8_t alignment, TAsmSectionOrder order) {
  tai_section* section = create<tai_section>(type, name, alignment, order);
  list->append_item(section);
  // The counter is kept by hand. Code that moves items from one list to another must move the
  // count too, as make_indirection_symbol does.
  ++list->section_count;
  // Placed right after the section, so the alignment applies to its first data. With the default
  // class, an unsupported request such as 128 becomes 1 in this item, while the section item keeps
  // 128.
  list->append_item(alignment_item_class->create_with_alignment(alignment));
  return section;
}

}  // namespace qxc
