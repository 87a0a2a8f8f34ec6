// Assembler lists and the assembler data of a module: its symbol dictionary,
// label counters, named lists, constant pools and call-frame-information
// writer, through which every code producer defines symbols, creates labels
// and appends items.
//
// `TAsmList`, `TAsmData` (symbols, alternative symbols, labels, constant
// pools, the module's lists), `TAsmCFI` with `cfi_class`, `asm_data_class`,
// `current_asmdata`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codegen/aasmbase.h"
#include "codegen/aasmtai.h"
#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "driver/systems.h"

namespace qxc {

class tdef;  // the symbol tables' type definitions
class tsym;  // the symbol tables' symbols

// A list of items; it owns them.  `section_count` counts the section items
// put in by append_section_with_alignment or by reading a stored list.
class TAsmList : public TLinkedList {
  QXC_CLASS(TAsmList, TLinkedList)

  TAsmList() = default;
  static TAsmList* create_list() { return create<TAsmList>(); }

  // The position of the last item that stands for source text (strings,
  // instructions, data blocks, symbol ends, typed constants, forced lines),
  // or nil.
  const tfileposinfo* last_source_position() const;

  std::int32_t section_count = 0;
};

enum TAsmListType : std::uint8_t {
  al_start,
  al_stabs,
  al_pure_assembler,
  al_procedures,
  al_globals,
  al_const,
  al_typedconsts,
  al_rotypedconsts,
  al_threadvars,
  al_imports,
  al_exports,
  al_resources,
  al_rtti,
  al_indirectglobals,
  al_dwarf_frame,
  al_dwarf_info,
  al_dwarf_abbrev,
  al_dwarf_line,
  al_dwarf_aranges,
  al_dwarf_ranges,
  al_picdata,
  al_indirectpicdata,
  al_resourcestrings,
  al_objc_data,
  al_objc_pools,
  al_end
};
inline constexpr std::size_t TAsmListType_count = static_cast<std::size_t>(al_end) + 1;
static_assert(TAsmListType_count == 26);

// Each pool maps constant contents to the label of the one copy emitted.
enum TConstPoolType : std::uint8_t {
  sp_invalid,
  sp_conststr,
  sp_shortstr,
  sp_longstr,
  sp_ansistr,
  sp_widestr,
  sp_unicodestr,
  sp_objcclassnamerefs,
  sp_varnamerefs,
  sp_objcclassnames,
  sp_objcvarnames,
  sp_objcvartypes,
  sp_objcprotocolrefs,
  sp_varsets,
  sp_floats,
  sp_guids,
  sp_paraloc
};
inline constexpr std::size_t TConstPoolType_count = static_cast<std::size_t>(sp_paraloc) + 1;
static_assert(TConstPoolType_count == 17);

// A typed constant that must be initialised at run time from other data.
class TTCInitItem : public TLinkedListItem {
  QXC_CLASS(TTCInitItem, TLinkedListItem)

  TTCInitItem(tsym* constant_symbol, std::int64_t constant_offset, TAsmSymbol* data_label, tdef* data_def)
      : constant_symbol(constant_symbol),
        constant_offset(constant_offset),
        data_label(data_label),
        data_def(data_def) {}

  tsym* constant_symbol;
  std::int64_t constant_offset;
  TAsmSymbol* data_label;
  tdef* data_def;
};

// The call-frame-information writer.  Every operation does nothing here;
// the DWARF writer of a build replaces cfi_class with its own class.
class TAsmCFI : public TObject {
  QXC_CLASS(TAsmCFI, TObject)

  virtual void generate_frame_section(TAsmList* list);
  virtual void open_frame_entry(TAsmList* list);
  virtual void close_frame_entry(TAsmList* list);
  virtual void note_register_saved_at_offset(TAsmList* list, TRegister r, std::int64_t offset);
  virtual void note_register_restored(TAsmList* list, TRegister r);
  virtual void note_frame_register(TAsmList* list, TRegister r);
  virtual void note_frame_offset(TAsmList* list, std::int64_t offset);
};

struct TAsmCFIClass {
  const TClassInfo* info;
  TAsmCFI* (*create)();
};
extern const TAsmCFIClass TAsmCFI_record;
extern const TAsmCFIClass* cfi_class;

// The assembler data of one module.
class TAsmData : public TObject {
  QXC_CLASS(TAsmData, TObject)

  // `name` is the module's name, the name part of global labels; it is not
  // owned and must outlive the object.
  explicit TAsmData(const shortstring* name);
  ~TAsmData() override;

  // The shared body of symbol definitions: finds the symbol, or creates one
  // of class `cls`, and gives it the binding and type.  `was_defined` tells
  // whether it was defined (not only referenced) before.
  TAsmSymbol* apply_symbol_definition(const TAsmSymbolClass* cls, const shortstring& name, TAsmsymbind binding,
                                      TAsmsymtype symbol_type, tdef* def, bool& was_defined);
  virtual TAsmSymbol* enter_symbol_definition(const TAsmSymbolClass* cls, const shortstring& name,
                                              TAsmsymbind binding, TAsmsymtype symbol_type, tdef* def);
  TAsmSymbol* enter_plain_symbol_definition(const shortstring& name, TAsmsymbind binding, TAsmsymtype symbol_type,
                                            tdef* def) {
    return enter_symbol_definition(&TAsmSymbol_record, name, binding, symbol_type, def);
  }
  TAsmSymbol* reference_external_symbol(const shortstring& name, TAsmsymtype symbol_type, bool indirect = false);
  TAsmSymbol* reference_weak_external_symbol(const shortstring& name, TAsmsymtype symbol_type);
  TAsmSymbol* find_symbol(const shortstring& name) const;

  // The symbol's copy under a numbered name, made on first use; the copies
  // made until reset_alternative_symbols share one number.
  TAsmSymbol* get_alternative_symbol(TAsmSymbol* symbol);
  // Forgets the copies and moves on to the next number, so that the next
  // copy of the same code gets fresh names.
  void reset_alternative_symbols();

  // New labels, numbered per kind from 1.
  void create_jump_label(TAsmLabel*& label);
  void create_prefixed_jump_label(TAsmLabel*& label);
  void create_address_label(TAsmLabel*& label);
  void create_data_label(TAsmLabel*& label);
  void create_module_local_data_label(TAsmLabel*& label);
  void create_local_data_label(TAsmLabel*& label);
  void create_label_of_type(TAsmLabel*& label, TAsmLabelType kind);

  // The pool, created on first use.
  THashSet* get_constant_pool(TConstPoolType pool_type);

  TKZHashObjectList* symbol_dictionary;
  TKZObjectList* alternative_symbols;
  std::int32_t alternative_number = 1;
  std::int32_t label_counters[TAsmLabelType_count];
  TAsmCFI* cfi;
  THashSet* constant_pools[TConstPoolType_count] = {};
  const shortstring* data_name;
  TAsmList* lists[TAsmListType_count];
  TAsmList* current_list;
  TLinkedList* wide_string_inits;
  TLinkedList* resource_string_inits;
  // Owned: the text writer that writes the routines handed over to
  // al_procedures before the module's end (output/aggas), nil until the
  // first routine or where routines are written at the end.
  TObject* early_routine_writer = nullptr;
  bool early_routine_writing_refused = false;

 private:
  std::int32_t next_label_number(TAsmLabelType kind);
};

struct TAsmDataClass {
  const TClassInfo* info;
  TAsmData* (*create)(const shortstring* name);
};
extern const TAsmDataClass TAsmData_record;
// The class a module instantiates; the back end's start-up sets it.
extern const TAsmDataClass* asm_data_class;

// The assembler data of the module being compiled.
// Whether the item stands for source text: it carries the source position
// that line information and source comments follow.
bool marks_source_position(const tai* item);

extern TAsmData* current_asmdata;

// The targets on which debug-line labels are global when smartlinking by library.
bool is_line_label_system(tsystem system);

void aasmdata_initialisation();

}  // namespace qxc
