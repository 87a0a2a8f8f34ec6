// The call-frame-information items of assembler lists: one call-frame
// directive each, with its arguments, printed by the assembler writers.
//
// The call-frame-information items `tai_cfi_base` and its eight argument
// forms, `tcfikind` (header only).
#pragma once

#include <cstddef>
#include <cstdint>

#include "codegen/aasmtai.h"

namespace qxc {

// An item stores one of these next to its arguments. Nothing here ties a kind to a particular item
// class, so whoever creates an item must choose the class whose fields fit the directive.
enum tcfikind : std::uint8_t {
  cfi_startproc,
  cfi_endproc,
  cfi_personality,
  cfi_personality_id,
  cfi_fde_data,
  cfi_lsda_encoding,
  cfi_inline_lsda,
  cfi_def_cfa,
  cfi_def_cfa_register,
  cfi_def_cfa_offset,
  cfi_adjust_cfa_offset,
  cfi_offset,
  cfi_val_offset,
  cfi_rel_offset,
  cfi_register,
  cfi_restore,
  cfi_undefined,
  cfi_same_value,
  cfi_remember_state,
  cfi_restore_state,
  cfi_return_column,
  cfi_signal_frame,
  cfi_window_save,
  cfi_escape,
  cfi_val_encoded_addr
};
// Derived from the last enumerator, so a kind added after cfi_val_encoded_addr must be named here
// instead; the assertion catches a changed count.
inline constexpr std::size_t tcfikind_count = static_cast<std::size_t>(cfi_val_encoded_addr) + 1;
static_assert(tcfikind_count == 25);

// Every call-frame item is of kind ait_cfi; the subclasses add the
// directive's arguments.
class tai_cfi_base : public tai {
  QXC_CLASS(tai_cfi_base, tai)

  explicit tai_cfi_base(tcfikind operation) : tai(ait_cfi), cfi_operation(operation) {}
  // The make_copy() of each subclass is built on this copy constructor, which carries the
  // operation and the state of tai along.
  tai_cfi_base(const tai_cfi_base& other) = default;

  tcfikind cfi_operation;
};

// For directives that are complete without an argument; the kind alone tells them apart.
class tai_cfi_op_none : public tai_cfi_base {
  QXC_CLASS(tai_cfi_op_none, tai_cfi_base)

  explicit tai_cfi_op_none(tcfikind operation) : tai_cfi_base(operation) {}
  tai_cfi_op_none(const tai_cfi_op_none& other) = default;
  // Passing *this to create selects the copy constructor of this exact class. Every subclass
  // repeats the override, since an inherited one would build the parent class and lose the added
  // fields.
  TLinkedListItem* make_copy() const override { return create<tai_cfi_op_none>(*this); }
};

// For directives with a single number. The value is held in 64 signed bits, so negative offsets
// fit.
class tai_cfi_op_val : public tai_cfi_base {
  QXC_CLASS(tai_cfi_op_val, tai_cfi_base)

  tai_cfi_op_val(tcfikind operation, std::int64_t value) : tai_cfi_base(operation), cfi_value(value) {}
  tai_cfi_op_val(const tai_cfi_op_val& other) = default;
  TLinkedListItem* make_copy() const override { return create<tai_cfi_op_val>(*this); }

  std::int64_t cfi_value;
};

class tai_cfi_op_string : public tai_cfi_base {
  QXC_CLASS(tai_cfi_op_string, tai_cfi_base)

  tai_cfi_op_string(tcfikind operation, const shortstring& text) : tai_cfi_base(operation), cfi_text(text) {}
  tai_cfi_op_string(const tai_cfi_op_string& other) = default;
  TLinkedListItem* make_copy() const override { return create<tai_cfi_op_string>(*this); }

  // Held by value, so the item does not depend on the lifetime of the caller's string.
  shortstring cfi_text;
};

// Derives from the number form, so it can be handled as a tai_cfi_op_val but not as a
// tai_cfi_op_string, although it has a text too.
class tai_cfi_op_val_string : public tai_cfi_op_val {
  QXC_CLASS(tai_cfi_op_val_string, tai_cfi_op_val)

  tai_cfi_op_val_string(tcfikind operation, std::int64_t value, const shortstring& text)
      : tai_cfi_op_val(operation, value), cfi_text(text) {}
  tai_cfi_op_val_string(const tai_cfi_op_val_string& other) = default;
  TLinkedListItem* make_copy() const override { return create<tai_cfi_op_val_string>(*this); }

  // A field of this class, separate from the cfi_text of tai_cfi_op_string.
  shortstring cfi_text;
};

// The first text is the inherited cfi_text and only the second is stored here; the constructor
// takes them in that order.
class tai_cfi_op_string_string : public tai_cfi_op_string {
  QXC_CLASS(tai_cfi_op_string_string, tai_cfi_op_string)

  tai_cfi_op_string_string(tcfikind operation, const shortstring& text, const shortstring& second_text)
      : tai_cfi_op_string(operation, text), cfi_second_text(second_text) {}
  tai_cfi_op_string_string(const tai_cfi_op_string_string& other) = default;
  TLinkedListItem* make_copy() const override { return create<tai_cfi_op_string_string>(*this); }

  shortstring cfi_second_text;
};

// Base of the register forms; the two classes below inherit the first register from it.
class tai_cfi_op_reg : public tai_cfi_base {
  QXC_CLASS(tai_cfi_op_reg, tai_cfi_base)

  tai_cfi_op_reg(tcfikind operation, TRegister r) : tai_cfi_base(operation), cfi_register(r) {}
  tai_cfi_op_reg(const tai_cfi_op_reg& other) = default;
  TLinkedListItem* make_copy() const override { return create<tai_cfi_op_reg>(*this); }

  TRegister cfi_register;
};

// The register is inherited and the number is its own field, so this is not a tai_cfi_op_val and
// code looking for a number has to test for both classes.
class tai_cfi_op_reg_val : public tai_cfi_op_reg {
  QXC_CLASS(tai_cfi_op_reg_val, tai_cfi_op_reg)

  tai_cfi_op_reg_val(tcfikind operation, TRegister r, std::int64_t value)
      : tai_cfi_op_reg(operation, r), cfi_value(value) {}
  tai_cfi_op_reg_val(const tai_cfi_op_reg_val& other) = default;
  TLinkedListItem* make_copy() const override { return create<tai_cfi_op_reg_val>(*this); }

  std::int64_t cfi_value;
};

// The order of the registers matters: the first constructor argument goes to the inherited
// cfi_register, the second to the field below.
class tai_cfi_op_reg_reg : public tai_cfi_op_reg {
  QXC_CLASS(tai_cfi_op_reg_reg, tai_cfi_op_reg)

  tai_cfi_op_reg_reg(tcfikind operation, TRegister r, TRegister second)
      : tai_cfi_op_reg(operation, r), cfi_second_register(second) {}
  tai_cfi_op_reg_reg(const tai_cfi_op_reg_reg& other) = default;
  TLinkedListItem* make_copy() const override { return create<tai_cfi_op_reg_reg>(*this); }

  TRegister cfi_second_register;
};

}  // namespace qxc
