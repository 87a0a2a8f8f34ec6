// The Windows export directory of a library: ordinals for the exports
// without one, and the directory, address, name and ordinal tables in the
// module's export list.
#include <cstdint>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/messageout.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "targets/t_win.h"

namespace qxc {

namespace {

// Collects a library's exports and turns them into a PE export directory in the al_exports list.
// Exports wait in two lists, those with an ordinal and those without; generate_export_table gives
// the second group the free ordinals, moves everything into the module's export list in name order
// and builds the tables from there. The order of steps matters: ordinals must be final before the
// tables are written, and the name tables must be filled before the items are rearranged by
// ordinal for the address table. An item that is refused on the way is reported and freed.
texported_item* win_export_at(const TKZList& list, std::int32_t i) {
  return static_cast<texported_item*>(list.item_at(i));
}

TLinkedList& win_export_list() {
  if (active_module == nullptr) report_internal_error(2026122962);  // exports outside a module
  return *active_module->export_list;
}

TAsmList& win_exports_asm_list() {
  TAsmList*& list = current_asmdata->lists[al_exports];
  if (list == nullptr) list = create<TAsmList>();
  return *list;
}

// These assemblers get no directory: generate_export_table stops for them once ordinals and the
// module's list are done.
bool win_export_with_directives() {
  return target_assembler.id == as_i386_nasmwin32 || target_assembler.id == as_i386_tasm ||
         target_assembler.id == as_i386_masm;
}

// The assembler symbol whose address the export's address-table entry holds.
TAsmSymbol* win_exported_symbol(const texported_item& item) {
  // With eo_no_sym_name, or without a symbol, the export's own name is taken as the assembler name
  // below.
  if (item.symbol != nullptr && !item.options.contains(eo_no_sym_name)) {
    switch (item.symbol->sym_kind) {
      case staticvarsym:
        return current_asmdata->reference_external_symbol(static_cast<tstaticvarsym*>(item.symbol)->assembler_name(),
                                                          AT_DATA);
      case procsym: {
        auto* symbol = static_cast<tprocsym*>(item.symbol);
        // A routine symbol stands for all its overloads, and the address exported is that of the
        // first one, so an empty overload list is an internal error.
        if (symbol->overloads == nullptr || symbol->overloads->item_count() == 0) report_internal_error(200709272);
        return current_asmdata->reference_external_symbol(
            static_cast<tprocdef*>(symbol->overloads->item_at(0))->assembler_name(), AT_FUNCTION);
      }
      default: report_internal_error(200709272);
    }
  }
  return current_asmdata->reference_external_symbol(shortstring(item.name.view()), AT_DATA);
}

// The padding lies between pieces of data, so it is filled with zeros.
void win_align(TAsmList& list, std::uint8_t alignment) {
  list.append_item(alignment_item_class->create_with_zero_fill(alignment));
}

}  // namespace

// Frees the two lists alone; items that generate_export_table has placed belong to the module's
// export list by then.
TExportLibWin::~TExportLibWin() {
  free_object(indexed_exports);
  free_object(unindexed_exports);
}

// A second call keeps what was collected, since the lists are made only when absent; the other
// methods make them too, so they also work without this call.
void TExportLibWin::prepare_exports(const std::string& module_name) {
  exports_module_name = module_name;
  win_exports_asm_list();
  if (indexed_exports == nullptr) indexed_exports = create<TKZList>();
  if (unindexed_exports == nullptr) unindexed_exports = create<TKZList>();
}

// Takes over the item: it ends up in one of the two lists or, with a bad index, is freed here, so
// the caller must not use it after the call.
void TExportLibWin::export_routine(texported_item* item) {
  if (indexed_exports == nullptr) indexed_exports = create<TKZList>();
  if (unindexed_exports == nullptr) unindexed_exports = create<TKZList>();
  // The exports clause marks only an explicit `name`; an export that has a
  // name is found by it.
  if (!item->name.view().empty()) item->options.include(eo_name);
  if (item->options.contains(eo_index)) {
    // Ordinals are 16 bits wide in the PE format and are counted from 1 here, so 0 and 65536 are
    // both refused.
    if (item->index < 1 || item->index > 65535) {
      emit_message1(parser_e_invalid_index_exported_function, std::to_string(item->index));
      free_object(item);
      return;
    }
    indexed_exports->append(item);
  } else {
    unindexed_exports->append(item);
  }
}

// Variables share the path of routines; the difference shows only in win_exported_symbol, which
// looks at the kind of symbol.
void TExportLibWin::export_variable(texported_item* item) { export_routine(item); }

void TExportLibWin::generate_nasm_exports() {
  append_section_with_alignment(&win_exports_asm_list(), sec_code, shortstring(), 0, secorder_default);
}

void TExportLibWin::generate_export_table() {
  if (indexed_exports == nullptr) indexed_exports = create<TKZList>();
  if (unindexed_exports == nullptr) unindexed_exports = create<TKZList>();
  TKZList& indexed = *indexed_exports;
  TKZList& unindexed = *unindexed_exports;

  // 1. By index, each index once.
  indexed.sort_by([](void* a, void* b) -> int {
    const std::int32_t ia = static_cast<texported_item*>(a)->index;
    const std::int32_t ib = static_cast<texported_item*>(b)->index;
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
  });
  // After the sort equal indexes are neighbours, so one pass finds them.
  for (std::int32_t i = 1; i < indexed.count; ++i) {
    if (win_export_at(indexed, i)->index == win_export_at(indexed, i - 1)->index) {
      emit_message1(parser_e_duplicate_exported_function_index, std::to_string(win_export_at(indexed, i)->index));
      // A duplicate ordinal gives up the whole table: the items of both lists are freed and the
      // lists emptied, so nothing reaches the module's list and no later call sees a freed item.
      for (TKZList* list : {&indexed, &unindexed}) {
        for (std::int32_t j = 0; j < list->count; ++j) free_object(win_export_at(*list, j));
        list->release_all();
      }
      return;
    }
  }

  // 2. The unindexed ones, from the last, into the first holes.
  std::int32_t autoindex = 1;
  // Example: indexes 1, 2, 5 and unindexed a, b. The gap between 2 and 5 gives b, the last one,
  // ordinal 3; the next round finds the gap between 3 and 5 and gives a ordinal 4. A third would
  // find no gap and be appended as 6.
  while (unindexed.count > 0) {
    // A gap before the first index is taken at most once, while autoindex is still 1; the item put
    // there has ordinal 1 and closes it.
    bool hole = indexed.count > 0 && win_export_at(indexed, 0)->index > 1;
    if (!hole) {
      // Positions below autoindex already hold the ordinals 1 to autoindex without gaps, so the
      // search resumes there instead of at the start.
      for (std::int32_t i = autoindex < 1 ? 1 : autoindex; i < indexed.count; ++i) {
        if (win_export_at(indexed, i)->index - win_export_at(indexed, i - 1)->index > 1) {
          autoindex = win_export_at(indexed, i - 1)->index + 1;
          hole = true;
          break;
        }
      }
    }
    texported_item* item = win_export_at(unindexed, unindexed.count - 1);
    if (hole) {
      // Everything before the hole is filled, so ordinal n belongs at position n - 1 and the list
      // stays sorted without another sort.
      indexed.insert_at(autoindex - 1, item);
    } else {
      autoindex = indexed.count + 1;
      indexed.append(item);
    }
    unindexed.delete_at(unindexed.count - 1);
    item->index = autoindex;
  }
  unindexed.release_all();

  // 3. Into the module's list, by name.
  TLinkedList& exports = win_export_list();
  // The name order is a rule of the format: the Windows loader looks names up by binary search, so
  // an unsorted name table would hide exports. An item dropped as a duplicate name leaves its
  // ordinal unused.
  for (std::int32_t i = 0; i < indexed.count; ++i) {
    texported_item* item = win_export_at(indexed, i);
    TLinkedListItem* at = exports.first;
    while (at != nullptr && static_cast<texported_item*>(at)->name.view() < item->name.view()) at = at->next;
    if (at != nullptr && static_cast<texported_item*>(at)->name.view() == item->name.view()) {
      report_duplicate_export(std::string(item->name.view()));
      free_object(item);
      continue;
    }
    if (at == nullptr)
      exports.append_item(item);
    else
      exports.link_before(item, at);
  }
  indexed.release_all();

  // 4. Directives instead of a directory.
  if (win_export_with_directives()) {
    generate_nasm_exports();
    return;
  }
  if (exports.first == nullptr) return;

  // 5. The counts.
  constexpr std::int32_t ordinal_base = 1;
  std::int32_t export_count = 0;
  // With an ordinal base of 1 the highest ordinal is also the length of the address table, gaps
  // included: ordinals 1 and 4 make four entries, not two.
  std::int32_t highest_index = 0;
  std::int32_t named_count = 0;
  for (TLinkedListItem* at = exports.first; at != nullptr; at = at->next) {
    auto* item = static_cast<texported_item*>(at);
    ++export_count;
    if (item->index > highest_index) highest_index = item->index;
    if (item->options.contains(eo_name)) ++named_count;
  }
  (void)export_count;

  // 6. The directory.
  TAsmList& list = win_exports_asm_list();
  append_section_with_alignment(&list, sec_edata, shortstring(), 0, secorder_default);
  list.append_item(tai_symbol::start_global_symbol_by_name(
      compose_assembler_name(shortstring(), active_module->implementation_symtable, shortstring("EDATA")), AT_METADATA, 0,
      nullptr));
  TAsmLabel* name_label = nullptr;
  TAsmLabel* address_label = nullptr;
  TAsmLabel* pointer_label = nullptr;
  TAsmLabel* ordinal_label = nullptr;
  // The labels are made before the directory because it refers to tables that follow it.
  current_asmdata->create_data_label(name_label);
  current_asmdata->create_data_label(address_label);
  current_asmdata->create_data_label(pointer_label);
  current_asmdata->create_data_label(ordinal_label);
  // From here the fields stand in the fixed order of the PE export directory: flags, time stamp,
  // two version halves, name, ordinal base, the two counts, then the three table addresses.
  list.append_item(tai_const::new_int32(0));
  list.append_item(tai_const::new_int32(0));
  list.append_item(tai_const::new_int16(0));
  list.append_item(tai_const::new_int16(0));
  list.append_item(tai_const::new_rva_symbol(name_label));
  list.append_item(tai_const::new_int32(ordinal_base));
  list.append_item(tai_const::new_int32(highest_index));
  list.append_item(tai_const::new_int32(named_count));
  list.append_item(tai_const::new_rva_symbol(address_label));
  list.append_item(tai_const::new_rva_symbol(pointer_label));
  list.append_item(tai_const::new_rva_symbol(ordinal_label));
  list.append_item(tai_label::create_for_label(name_label));
  list.append_item(tai_string::create_from_shortstring(
      shortstring(std::string(active_module->module_name.view()) + target_system.shared_lib_ext.str())));
  list.append_item(tai_const::new_int8(0));

  // 7, 8. The tables of the named exports, by name.
  auto* address_table = create<TAsmList>();
  auto* pointer_table = create<TAsmList>();
  auto* ordinal_table = create<TAsmList>();
  auto* names = create<TAsmList>();
  win_align(*address_table, 4);
  address_table->append_item(tai_label::create_for_label(address_label));
  win_align(*pointer_table, 4);
  pointer_table->append_item(tai_label::create_for_label(pointer_label));
  win_align(*ordinal_table, 4);
  ordinal_table->append_item(tai_label::create_for_label(ordinal_label));
  win_align(*names, 4);
  for (TLinkedListItem* at = exports.first; at != nullptr; at = at->next) {
    auto* item = static_cast<texported_item*>(at);
    if (!item->options.contains(eo_name)) continue;
    TAsmLabel* label = nullptr;
    current_asmdata->create_data_label(label);
    // The name pointer and the ordinal are added in step, because entry n of one table belongs to
    // entry n of the other.
    pointer_table->append_item(tai_const::new_rva_symbol(label));
    // This table holds positions in the address table, not ordinals: ordinal 3 is stored as 2.
    ordinal_table->append_item(tai_const::new_int16(item->index - ordinal_base));
    win_align(*names, 2);
    names->append_item(tai_label::create_for_label(label));
    names->append_item(tai_string::create_from_shortstring(shortstring(item->name.view())));
    names->append_item(tai_const::new_int8(0));
  }

  // 9. By index.
  auto* by_index = create<TLinkedList>();
  // An item can be linked into one list only, so the items are moved, not copied, and the module's
  // list is empty until step 11.
  while (exports.first != nullptr) {
    auto* item = static_cast<texported_item*>(exports.first);
    exports.unlink_item(item);
    TLinkedListItem* at = by_index->first;
    while (at != nullptr && static_cast<texported_item*>(at)->index < item->index) at = at->next;
    if (at == nullptr)
      by_index->append_item(item);
    else
      by_index->link_before(item, at);
  }

  // 10. The address table, with zeros in the gaps.
  std::int32_t running = ordinal_base;
  for (TLinkedListItem* at = by_index->first; at != nullptr; at = at->next) {
    auto* item = static_cast<texported_item*>(at);
    // For ordinals 1 and 4, running is 2 after the first item, so two zeros stand in for 2 and 3
    // before the entry of 4.
    for (; running < item->index; ++running) address_table->append_item(tai_const::new_int32(0));
    address_table->append_item(tai_const::new_rva_symbol(win_exported_symbol(*item)));
    running = item->index + 1;
  }

  // 11.
  for (TAsmList* part : {address_table, pointer_table, ordinal_table, names}) {
    list.append_list(*part);
    free_object(part);
  }
  // The module gets its items back in ordinal order, no longer in name order, and by_index is
  // empty when it is freed.
  while (by_index->first != nullptr) {
    TLinkedListItem* item = by_index->first;
    by_index->unlink_item(item);
    exports.append_item(item);
  }
  free_object(by_index);
}

const texportlib_class TExportLibWin_record{TExportLibWin::static_class(),
                                            []() -> texportlib* { return create<TExportLibWin>(); }};

}  // namespace qxc
