// Assembler lists and the assembler data of a module: symbol definitions and
// references, alternative symbols, labels and constant pools.
#include "codegen/aasmdata.h"

#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Keeps the symbols, labels, item lists and constant pools of one module while its code is
// generated. Definitions and references meet in one symbol dictionary: a name may be referenced
// first and defined later, and both then yield the same symbol object, whose binding is upgraded
// in place. Labels go into that dictionary too, numbered from a counter per kind.
// aasmdata_initialisation installs the default call-frame writer and the label hooks of the symbol
// tables; current_asmdata has to be set before those hooks can make a label.
const shortstring indirect_suffix("$indirect");

TAsmCFI* create_cfi() { return create<TAsmCFI>(); }

TAsmData* create_asm_data(const shortstring* name) { return create<TAsmData>(name); }

}  // namespace

// The listed kinds other than instructions are tested by class, because last_source_position casts
// the item to tailineinfo on the strength of this answer. A kind added here needs the same
// guarantee.
bool marks_source_position(const tai* item) {
  switch (item->item_kind) {
    case ait_instruction:
      return true;  // every instruction carries its position
    case ait_none:
    case ait_string:
    case ait_datablock:
    case ait_symbol_end:
    case ait_typedconst:
    case ait_force_line:
      return item->is_a(tailineinfo::static_class());
    default:
      return false;
  }
}

const TAsmCFIClass TAsmCFI_record = {TAsmCFI::static_class(), &create_cfi};
const TAsmCFIClass* cfi_class = &TAsmCFI_record;

const TAsmDataClass TAsmData_record = {TAsmData::static_class(), &create_asm_data};
// Null until a start-up routine chooses a class. aasmdef_initialisation fills it only while it is
// null, so a back end that sets it earlier keeps its choice.
const TAsmDataClass* asm_data_class = nullptr;

TAsmData* current_asmdata = nullptr;

namespace {

// The assembler labels of label symbols, made in the current assembler data.
TObject* make_label_for_symbol(bool prefixed) {
  TAsmLabel* label = nullptr;
  // Without a current module there is no dictionary to hold the label, so the hook returns null.
  if (current_asmdata == nullptr) return nullptr;
  if (prefixed)
    current_asmdata->create_prefixed_jump_label(label);
  else
    current_asmdata->create_jump_label(label);
  return label;
}

// The cast is unchecked: the object must be a label that make_label_for_symbol returned.
shortstring name_of_symbol_label(TObject* label) { return static_cast<TAsmLabel*>(label)->name_text(); }

}  // namespace

// Resets cfi_class to the writer that records nothing, so a start-up that installs another writer
// has to run after this one.
void aasmdata_initialisation() {
  cfi_class = &TAsmCFI_record;
  make_symbol_jump_label = make_label_for_symbol;
  symbol_jump_label_name = name_of_symbol_label;
}

bool is_line_label_system(tsystem system) {
  static const tsystemset line_label_systems{
      system_i386_linux,     system_i386_freebsd,   system_m68k_linux,      system_powerpc_linux,
      system_i386_netbsd,    system_m68k_netbsd,    system_sparc_linux,     system_i386_openbsd,
      system_x86_64_linux,   system_powerpc_netbsd, system_arm_linux,       system_x86_64_freebsd,
      system_x86_6432_linux, system_powerpc64_linux, system_mipseb_linux,   system_mipsel_linux,
      system_x86_64_openbsd, system_x86_64_netbsd,  system_arm_android,     system_i386_android,
      system_mipsel_android, system_x86_64_dragonfly, system_aarch64_linux, system_sparc64_linux,
      system_arm_netbsd,     system_aarch64_android, system_x86_64_android};
  return line_label_systems.contains(system);
}

// ---------------------------------------------------------------------------
// TAsmList

const tfileposinfo* TAsmList::last_source_position() const {
  // Walks backwards from the end and stops at the first item with a position. The pointer returned
  // points into that item and lasts only as long as the item does.
  for (TLinkedListItem* item = last; item != nullptr; item = item->previous) {
    const tai* entry = static_cast<const tai*>(item);
    if (marks_source_position(entry)) return &static_cast<const tailineinfo*>(entry)->position;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// TAsmCFI: nothing to record without a call-frame writer.

void TAsmCFI::generate_frame_section(TAsmList*) {}
void TAsmCFI::open_frame_entry(TAsmList*) {}
void TAsmCFI::close_frame_entry(TAsmList*) {}
void TAsmCFI::note_register_saved_at_offset(TAsmList*, TRegister, std::int64_t) {}
void TAsmCFI::note_register_restored(TAsmList*, TRegister) {}
void TAsmCFI::note_frame_register(TAsmList*, TRegister) {}
void TAsmCFI::note_frame_offset(TAsmList*, std::int64_t) {}

// ---------------------------------------------------------------------------
// TAsmData

TAsmData::TAsmData(const shortstring* name) {
  symbol_dictionary = create<TKZHashObjectList>(true);
  alternative_symbols = create<TKZObjectList>(false);
  for (std::int32_t& counter : label_counters) counter = 1;
  data_name = name;
  current_list = create<TAsmList>();
  for (TAsmList*& list : lists) list = create<TAsmList>();
  wide_string_inits = create<TLinkedList>();
  resource_string_inits = create<TLinkedList>();
  // The writer's class is taken from cfi_class at this moment; changing cfi_class later does not
  // affect a module that already exists.
  cfi = cfi_class->create();
}

TAsmData::~TAsmData() {
  // Goes first, while the dictionary and the lists still exist.
  free_object(early_routine_writer);
  free_object(alternative_symbols);
  free_object(symbol_dictionary);
  free_object(cfi);
  free_object(wide_string_inits);
  free_object(resource_string_inits);
  for (TAsmList* list : lists) free_object(list);
  free_object(current_list);
  for (THashSet* pool : constant_pools) free_object(pool);
}

TAsmSymbol* TAsmData::apply_symbol_definition(const TAsmSymbolClass* cls, const shortstring& name,
                                              TAsmsymbind binding, TAsmsymtype symbol_type, tdef*,
                                              bool& was_defined) {
  // Both special data types are stored as plain AT_DATA. Only this method's copy of the parameter
  // changes, so an overriding enter_symbol_definition can still tell them apart after the call.
  if (symbol_type == AT_DATA_FORCEINDIRECT || symbol_type == AT_DATA_NOINDIRECT) symbol_type = AT_DATA;
  shortstring full_name = name;
  // Callers pass the plain name: "X" bound as AB_INDIRECT is looked up and stored as "X$indirect",
  // apart from "X" itself.
  if (binding == AB_INDIRECT || binding == AB_EXTERNAL_INDIRECT) full_name.append(indirect_suffix.view());
  TAsmSymbol* symbol = static_cast<TAsmSymbol*>(symbol_dictionary->find_by_name(full_name));
  if (symbol == nullptr) {
    was_defined = false;
    // `cls` matters only here; a symbol that is found keeps the class it was created with.
    return cls->create_in_list(symbol_dictionary, full_name, binding, symbol_type);
  }
  was_defined = symbol->binding != AB_EXTERNAL && symbol->binding != AB_WEAK_EXTERNAL;
  // A repeated definition passes if it agrees with the old one in binding or in type. The newer
  // binding and type then replace the stored ones.
  if (was_defined && symbol->binding != binding && symbol->symbol_type != symbol_type)
    report_internal_error(200603261);
  symbol->symbol_type = symbol_type;
  symbol->binding = binding;
  return symbol;
}

TAsmSymbol* TAsmData::enter_symbol_definition(const TAsmSymbolClass* cls, const shortstring& name,
                                              TAsmsymbind binding, TAsmsymtype symbol_type, tdef* def) {
  bool was_defined;
  return apply_symbol_definition(cls, name, binding, symbol_type, def, was_defined);
}

TAsmSymbol* TAsmData::reference_external_symbol(const shortstring& name, TAsmsymtype symbol_type, bool indirect) {
  shortstring full_name = name;
  TAsmsymbind binding = AB_EXTERNAL;
  if (indirect) {
    full_name.append(indirect_suffix.view());
    binding = AB_EXTERNAL_INDIRECT;
  }
  TAsmSymbol* symbol = static_cast<TAsmSymbol*>(symbol_dictionary->find_by_name(full_name));
  if (symbol == nullptr) return TAsmSymbol::create_in_list(symbol_dictionary, full_name, binding, symbol_type);
  // A strong reference overrides an earlier weak one. Any other binding stays, so referring to a
  // symbol the module defines does not turn it into an external one.
  if (symbol->binding == AB_WEAK_EXTERNAL) symbol->binding = binding;
  return symbol;
}

TAsmSymbol* TAsmData::reference_weak_external_symbol(const shortstring& name, TAsmsymtype symbol_type) {
  TAsmSymbol* symbol = find_symbol(name);
  // An existing symbol is returned unchanged, whatever its binding; a weak reference never weakens
  // it.
  if (symbol != nullptr) return symbol;
  return TAsmSymbol::create_in_list(symbol_dictionary, name, AB_WEAK_EXTERNAL, symbol_type);
}

TAsmSymbol* TAsmData::find_symbol(const shortstring& name) const {
  return static_cast<TAsmSymbol*>(symbol_dictionary->find_by_name(name));
}

TAsmSymbol* TAsmData::get_alternative_symbol(TAsmSymbol* symbol) {
  if (symbol->alternative_symbol == nullptr) {
    symbol->alternative_symbol = symbol->create_alternative(symbol_dictionary, alternative_number);
    // The list records the original, not the copy, since reset_alternative_symbols has to clear
    // the pointer in the original. The copy is entered in the dictionary.
    alternative_symbols->append(symbol);
  }
  return symbol->alternative_symbol;
}

void TAsmData::reset_alternative_symbols() {
  for (std::int32_t i = 0; i < alternative_symbols->item_count(); ++i)
    static_cast<TAsmSymbol*>(alternative_symbols->item_at(i))->alternative_symbol = nullptr;
  alternative_symbols->clear_all();
  // A later copy of the same block must not reuse the names of this one.
  ++alternative_number;
}

// Returns the number before raising it, so the first label of a kind gets 1. Global, module-local
// and local data labels share the alt_data counter: one of each in turn gets 1, 2 and 3.
std::int32_t TAsmData::next_label_number(TAsmLabelType kind) { return label_counters[kind]++; }

void TAsmData::create_jump_label(TAsmLabel*& label) {
  label = TAsmLabel::create_local(symbol_dictionary, next_label_number(alt_jump), alt_jump);
}

void TAsmData::create_prefixed_jump_label(TAsmLabel*& label) {
  label = TAsmLabel::create_global(symbol_dictionary, *data_name, next_label_number(alt_jump), alt_jump);
}

void TAsmData::create_address_label(TAsmLabel*& label) {
  label = TAsmLabel::create_local(symbol_dictionary, next_label_number(alt_addr), alt_addr);
}

void TAsmData::create_data_label(TAsmLabel*& label) {
  label = TAsmLabel::create_global(symbol_dictionary, *data_name, next_label_number(alt_data), alt_data);
}

void TAsmData::create_module_local_data_label(TAsmLabel*& label) {
  label = TAsmLabel::create_module_local(symbol_dictionary, next_label_number(alt_data), alt_data);
}

void TAsmData::create_local_data_label(TAsmLabel*& label) {
  label = TAsmLabel::create_local(symbol_dictionary, next_label_number(alt_data), alt_data);
}

void TAsmData::create_label_of_type(TAsmLabel*& label, TAsmLabelType kind) {
  // A debug-line label becomes global only if all three conditions hold, so that other object
  // files can name it. Its number comes from the same counter either way.
  if (kind == alt_dbgline && is_line_label_system(target_system.system) && smartlink_by_library())
    label = TAsmLabel::create_global(symbol_dictionary, *data_name, next_label_number(kind), kind);
  else
    label = TAsmLabel::create_local(symbol_dictionary, next_label_number(kind), kind);
}

THashSet* TAsmData::get_constant_pool(TConstPoolType pool_type) {
  // A reference to the array slot, so the assignments below store the new pool for later calls.
  THashSet*& pool = constant_pools[pool_type];
  if (pool == nullptr) {
    if (pool_type == sp_ansistr)
      pool = create<TTagHashSet>(64u, true, false);
    else
      pool = create<THashSet>(64u, true, false);
  }
  return pool;
}

}  // namespace qxc
