// The names assembler lists refer to: assembler symbols with their binding
// and type, numbered labels, the section and label kinds, the smartlinking
// tests of the target, and the LEB128 encodings the writers share.
//
// `TAsmSymbol`, `TAsmLabel`, symbol, section and label kinds, the
// smartlinking tests, LEB128, symbol-name restrictions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codegen/cgbase.h"
#include "driver/classes/cclasses.h"
#include "driver/shortstr.h"

namespace qxc {

enum TAsmsymbind : std::uint8_t {
  AB_NONE,
  AB_EXTERNAL,
  AB_COMMON,
  AB_LOCAL,
  AB_GLOBAL,
  AB_WEAK_EXTERNAL,
  AB_PRIVATE_EXTERN,
  AB_LAZY,
  AB_IMPORT,
  AB_TEMP,
  AB_INDIRECT,
  AB_EXTERNAL_INDIRECT
};
inline constexpr std::size_t TAsmsymbind_count = static_cast<std::size_t>(AB_EXTERNAL_INDIRECT) + 1;
static_assert(TAsmsymbind_count == 12);

enum TAsmsymtype : std::uint8_t {
  AT_NONE,
  AT_FUNCTION,
  AT_DATA,
  AT_SECTION,
  AT_LABEL,
  AT_ADDR,
  AT_METADATA,
  AT_DATA_FORCEINDIRECT,
  AT_DATA_NOINDIRECT,
  AT_TLS,
  AT_GNU_IFUNC
};
inline constexpr std::size_t TAsmsymtype_count = static_cast<std::size_t>(AT_GNU_IFUNC) + 1;
static_assert(TAsmsymtype_count == 11);

enum TAsmLabelType : std::uint8_t {
  alt_jump,
  alt_addr,
  alt_data,
  alt_dbgline,
  alt_dbgfile,
  alt_dbgtype,
  alt_dbgframe
};
inline constexpr std::size_t TAsmLabelType_count = static_cast<std::size_t>(alt_dbgframe) + 1;
static_assert(TAsmLabelType_count == 7);
// The kind letter in label names, indexed by TAsmLabelType.
inline constexpr char label_kind_letters[] = "jadlftc";

enum TAsmSectiontype : std::uint8_t {
  sec_none,
  sec_user,
  sec_code,
  sec_data,
  sec_rodata,
  sec_rodata_norel,
  sec_bss,
  sec_threadvar,
  sec_pdata,
  sec_stub,
  sec_data_nonlazy,
  sec_data_lazy,
  sec_init_func,
  sec_term_func,
  sec_stab,
  sec_stabstr,
  sec_idata2,
  sec_idata4,
  sec_idata5,
  sec_idata6,
  sec_idata7,
  sec_edata,
  sec_eh_frame,
  sec_debug_frame,
  sec_debug_info,
  sec_debug_line,
  sec_debug_abbrev,
  sec_debug_aranges,
  sec_debug_ranges,
  sec_kzr,
  sec_toc,
  sec_init,
  sec_fini,
  sec_objc_class,
  sec_objc_meta_class,
  sec_objc_cat_cls_meth,
  sec_objc_cat_inst_meth,
  sec_objc_protocol,
  sec_objc_string_object,
  sec_objc_cls_meth,
  sec_objc_inst_meth,
  sec_objc_cls_refs,
  sec_objc_message_refs,
  sec_objc_symbols,
  sec_objc_category,
  sec_objc_class_vars,
  sec_objc_instance_vars,
  sec_objc_module_info,
  sec_objc_class_names,
  sec_objc_meth_var_types,
  sec_objc_meth_var_names,
  sec_objc_selector_strs,
  sec_objc_protocol_ext,
  sec_objc_class_ext,
  sec_objc_property,
  sec_objc_image_info,
  sec_objc_cstring_object,
  sec_objc_sel_fixup,
  sec_objc_data,
  sec_objc_const,
  sec_objc_sup_refs,
  sec_data_coalesced,
  sec_objc_classlist,
  sec_objc_nlclasslist,
  sec_objc_catlist,
  sec_objc_nlcatlist,
  sec_objc_protolist,
  sec_stack,
  sec_heap
};
inline constexpr std::size_t TAsmSectiontype_count = static_cast<std::size_t>(sec_heap) + 1;
static_assert(TAsmSectiontype_count == 69);
// The Objective-C kinds, a sub-range of TAsmSectiontype.
using TObjCAsmSectionType = TAsmSectiontype;
inline constexpr TAsmSectiontype TObjCAsmSectionType_first = sec_objc_class;
inline constexpr TAsmSectiontype TObjCAsmSectionType_last = sec_objc_protolist;
static_assert(TObjCAsmSectionType_last - TObjCAsmSectionType_first + 1 == 34);

// Where a section goes among sections of the same kind.
enum TAsmSectionOrder : std::uint8_t { secorder_begin, secorder_default, secorder_end };

// ---------------------------------------------------------------------------
// Symbols.  They are owned by the symbol dictionary of the module's assembler
// data, which keeps their names; items, references and locations only point
// to them and count their uses.

class TAsmSymbol : public TKZHashObject {
  QXC_CLASS(TAsmSymbol, TKZHashObject)

  // Enters the symbol into `owner` under `name` with no uses counted.
  TAsmSymbol(TKZHashObjectList* owner, const shortstring& name, TAsmsymbind binding, TAsmsymtype symbol_type);
  static TAsmSymbol* create_in_list(TKZHashObjectList* owner, const shortstring& name, TAsmsymbind binding,
                                    TAsmsymtype symbol_type);

  bool is_referenced() const { return reference_count > 0; }
  void count_reference() const { ++reference_count; }
  void drop_reference();
  std::int32_t get_reference_count() const { return reference_count; }

  // A new symbol of the same class named name_<number>, with the same
  // binding and type, entered into `owner`.
  virtual TAsmSymbol* create_alternative(TKZHashObjectList* owner, std::int32_t number) const;

  // Uses count also through const access (printing a label's name is a use).
  mutable std::int32_t reference_count = 0;
  TAsmsymbind binding;
  TAsmsymtype symbol_type;
  TAsmSymbol* alternative_symbol = nullptr;
  void* object_symbol = nullptr;  // cached by the internal assembler
};

// The class reference of symbols, for definitions that create symbols of a
// class chosen by the caller.
struct TAsmSymbolClass {
  const TClassInfo* info;
  TAsmSymbol* (*create_in_list)(TKZHashObjectList* owner, const shortstring& name, TAsmsymbind binding,
                                TAsmsymtype symbol_type);
};
extern const TAsmSymbolClass TAsmSymbol_record;

class TAsmLabel : public TAsmSymbol {
  QXC_CLASS(TAsmLabel, TAsmSymbol)

  // Local labels: the prefix, the kind letter and the number.
  static TAsmLabel* create_with_prefix(TKZHashObjectList* owner, std::int32_t number, TAsmLabelType kind,
                                       const shortstring& prefix);
  // With the label prefix of the current assembler.
  static TAsmLabel* create_local(TKZHashObjectList* owner, std::int32_t number, TAsmLabelType kind);
  static TAsmLabel* create_module_local(TKZHashObjectList* owner, std::int32_t number, TAsmLabelType kind);
  // "_$<name part>$_L<letter><number>", global data; counts one use and
  // calls global_label_hook.
  static TAsmLabel* create_global(TKZHashObjectList* owner, const shortstring& name_part, std::int32_t number,
                                  TAsmLabelType kind);

  // The name; every use of a label's name counts as a use of the label.
  shortstring name_text() const override;
  TAsmSymbol* create_alternative(TKZHashObjectList* owner, std::int32_t number) const override;

  std::int32_t label_number;
  TAsmLabelType label_type;
  bool is_defined = false;

  TAsmLabel(TKZHashObjectList* owner, const shortstring& name, TAsmsymbind binding, TAsmsymtype symbol_type,
            std::int32_t number, TAsmLabelType kind);
};

// Called each time a global label is created.
using TGlobalUsedProcedure = void (*)();
extern TGlobalUsedProcedure global_label_hook;
void ignore_global_label();

// ---------------------------------------------------------------------------
// Target tests.

bool smartlink_by_sections();
bool smartlink_by_library();
bool smartlinking_active();

// ---------------------------------------------------------------------------
// LEB128, on native-width values.  The writers return the number of bytes;
// the buffer must hold the count the counting function gives.

std::int32_t count_unsigned_leb128_bytes(aword value);
std::int32_t count_signed_leb128_bytes(aint value);
std::int32_t write_unsigned_leb128(aword value, std::uint8_t* buffer);
std::int32_t write_signed_leb128(aint value, std::uint8_t* buffer);

// Replaces every "$" by the current assembler's replacement character.
void apply_symbol_name_restrictions(shortstring& name);

}  // namespace qxc
