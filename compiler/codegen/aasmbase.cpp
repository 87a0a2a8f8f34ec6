// Assembler symbols and labels, the smartlinking tests, LEB128 and symbol
// name restrictions.
#include "codegen/aasmbase.h"

#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"

namespace qxc {

namespace {

// Builds the name from prefix, kind letter and number: prefix ".L", alt_data and 12 give ".Ld12".
// The letter comes from label_kind_letters by the kind's ordinal, so the two must keep the same
// order.
shortstring label_name(const shortstring& prefix, TAsmLabelType kind, std::int32_t number) {
  shortstring name = prefix;
  name.append(std::string(1, label_kind_letters[kind]));
  name.append(std::to_string(number));
  return name;
}

// Only address and data labels have a symbol type of their own; jump labels and the debug kinds
// all become AT_LABEL.
TAsmsymtype label_symbol_type(TAsmLabelType kind) {
  switch (kind) {
    case alt_addr: return AT_ADDR;
    case alt_data: return AT_DATA;
    default: return AT_LABEL;
  }
}

}  // namespace

const TAsmSymbolClass TAsmSymbol_record = {TAsmSymbol::static_class(), &TAsmSymbol::create_in_list};

// Starts at a function that does nothing, so create_global() can call the hook without testing for
// null.
TGlobalUsedProcedure global_label_hook = &ignore_global_label;

void ignore_global_label() {}

// ---------------------------------------------------------------------------
// TAsmSymbol

TAsmSymbol::TAsmSymbol(TKZHashObjectList* owner, const shortstring& name, TAsmsymbind binding,
                       TAsmsymtype symbol_type)
    : TKZHashObject(owner, name), binding(binding), symbol_type(symbol_type) {}

TAsmSymbol* TAsmSymbol::create_in_list(TKZHashObjectList* owner, const shortstring& name, TAsmsymbind binding,
                                       TAsmsymtype symbol_type) {
  return create<TAsmSymbol>(owner, name, binding, symbol_type);
}

// Each call must match an earlier count_reference(); the count is lowered first, so one drop too
// many shows as a negative number and is reported.
void TAsmSymbol::drop_reference() {
  --reference_count;
  if (reference_count < 0) report_internal_error(200211121);
}

TAsmSymbol* TAsmSymbol::create_alternative(TKZHashObjectList* owner, std::int32_t number) const {
  // The stored name, read without counting a use of a label.
  shortstring name = TKZHashObject::name_text();
  name.append("_" + std::to_string(number));
  return create<TAsmSymbol>(owner, name, binding, symbol_type);
}

// ---------------------------------------------------------------------------
// TAsmLabel

TAsmLabel::TAsmLabel(TKZHashObjectList* owner, const shortstring& name, TAsmsymbind binding,
                     TAsmsymtype symbol_type, std::int32_t number, TAsmLabelType kind)
    : TAsmSymbol(owner, name, binding, symbol_type), label_number(number), label_type(kind) {}

// Both kinds of local label come through here with AB_LOCAL binding and differ only in their
// prefix.
TAsmLabel* TAsmLabel::create_with_prefix(TKZHashObjectList* owner, std::int32_t number, TAsmLabelType kind,
                                         const shortstring& prefix) {
  return create<TAsmLabel>(owner, label_name(prefix, kind, number), AB_LOCAL, label_symbol_type(kind), number,
                           kind);
}

TAsmLabel* TAsmLabel::create_local(TKZHashObjectList* owner, std::int32_t number, TAsmLabelType kind) {
  return create_with_prefix(owner, number, kind, shortstring(target_assembler.label_prefix));
}

TAsmLabel* TAsmLabel::create_module_local(TKZHashObjectList* owner, std::int32_t number, TAsmLabelType kind) {
  return create_with_prefix(owner, number, kind, shortstring("_$$kzrlocal$_l"));
}

// The kind shows only in the letter of the name, as the symbol type is AT_DATA whatever the kind.
// Name part "UNIT1", number 5 and alt_data give "_$UNIT1$_Ld5".
TAsmLabel* TAsmLabel::create_global(TKZHashObjectList* owner, const shortstring& name_part, std::int32_t number,
                                    TAsmLabelType kind) {
  shortstring prefix("_$");
  prefix.append(name_part.view());
  prefix.append("$_L");
  TAsmLabel* label = create<TAsmLabel>(owner, label_name(prefix, kind, number), AB_GLOBAL, AT_DATA, number, kind);
  label->count_reference();
  global_label_hook();
  return label;
}

// Reading the name marks the label as used. Code that only needs the text calls
// TKZHashObject::name_text() by its qualified name, which bypasses this override.
shortstring TAsmLabel::name_text() const {
  count_reference();
  return TKZHashObject::name_text();
}

// Overrides the symbol version so that the copy is again a label with the same number and kind.
TAsmSymbol* TAsmLabel::create_alternative(TKZHashObjectList* owner, std::int32_t number) const {
  shortstring name = TKZHashObject::name_text();
  name.append("_" + std::to_string(number));
  TAsmLabel* copy = create<TAsmLabel>(owner, name, binding, symbol_type, label_number, label_type);
  // A copy visible outside starts with one use, as in create_global(), while a local one starts
  // with none. Other bindings are not expected on a label.
  switch (binding) {
    case AB_LOCAL:
      break;
    case AB_GLOBAL:
    case AB_PRIVATE_EXTERN:
      copy->count_reference();
      break;
    default:
      report_internal_error(2006053101);
  }
  return copy;
}

// ---------------------------------------------------------------------------
// Target tests

bool smartlink_by_sections() {
  // The assembler and the target must both support it; cs_create_smart is not consulted here,
  // unlike in the library test.
  return target_assembler.flags.contains(af_smartlink_sections) && target_system.flags.contains(tf_smartlink_sections);
}

bool smartlink_by_library() {
  return current_settings.module_switches.contains(cs_create_smart) &&
         target_system.flags.contains(tf_smartlink_library) && !smartlink_by_sections();
}

// True exactly when one of the two tests above is true; sections win when both ways are possible.
bool smartlinking_active() {
  return smartlink_by_sections() || (current_settings.module_switches.contains(cs_create_smart) &&
                                     target_system.flags.contains(tf_smartlink_library));
}

// ---------------------------------------------------------------------------
// LEB128

std::int32_t count_unsigned_leb128_bytes(aword value) {
  // Starts at one because zero still takes a byte. Each further byte carries 7 bits, so 127 needs
  // one byte and 128 needs two.
  std::int32_t count = 1;
  while (value >= 128) {
    value >>= 7;
    ++count;
  }
  return count;
}

std::int32_t count_signed_leb128_bytes(aint value) {
  // The encoding is written to a scratch buffer and only its length is kept. Sixteen bytes are
  // ample, as a 64-bit value needs at most ten.
  std::uint8_t buffer[16];
  return write_signed_leb128(value, buffer);
}

// Low groups go first, with bit 7 set on all but the last: 300 becomes 0xAC 0x02. The test at the
// end of the loop makes zero write one byte.
std::int32_t write_unsigned_leb128(aword value, std::uint8_t* buffer) {
  std::int32_t count = 0;
  do {
    std::uint8_t group = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value != 0) group |= 0x80;
    buffer[count++] = group;
  } while (value != 0);
  return count;
}

std::int32_t write_signed_leb128(aint value, std::uint8_t* buffer) {
  std::int32_t count = 0;
  for (;;) {
    std::uint8_t group = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;  // arithmetic: the sign is kept
    // The last group's bit 6 is read back as the sign, so it must agree with what remains. 64
    // leaves 0 but has bit 6 set, so it needs 0xC0 0x00, while -64 fits in the single byte 0x40.
    bool done = (value == 0 && (group & 0x40) == 0) || (value == -1 && (group & 0x40) != 0);
    if (!done) group |= 0x80;
    buffer[count++] = group;
    if (done) return count;
  }
}

// One character replaces one character, so the length stays the same; shortstring indexes start at
// 1.
void apply_symbol_name_restrictions(shortstring& name) {
  for (int i = 1; i <= name.length(); ++i)
    if (name[i] == '$') name.at(i) = target_assembler.dollar_sign;
}

}  // namespace qxc
