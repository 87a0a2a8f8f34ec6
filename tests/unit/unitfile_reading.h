// Reading a whole compiled-unit file back the way the unit-file tests and the
// compiled-unit fuzz target both do it, with a tally of what came back.
//
// After the header come entries up to the closing one.  Two entry numbers
// announce what follows them:
// - table_follows_entry: a unit's symbol table (entries 91, 248 to 249 and
//   250 to 251 with their nested tables) is loaded as the module's interface
//   table, which resolves its references at once;
// - tree_follows_entry: a node tree (entry 80) is loaded and its references
//   are resolved.
// Their body is the module's symbol count and definition count (32 bits
// each, at most most_loaded_items) followed by the module's reference data.
// Any other entry of an even number holds an assembler list (item frames up
// to the end frame); one of an odd number is read as typed values, each
// chosen by the byte before it.
//
// What is loaded is freed at once.  Damaged data ends the reading with the
// compilation's end (ECompilerAbort) after a message or an internal error;
// the caller decides which of those it accepts.
//
// The reading of a whole compiled-unit file that the damaged-file tests
// (`symtable_loading_test.cpp`) and the compiled-unit fuzz target share:
// announced symbol tables and node trees, assembler lists, typed values, a
// tally of what came back, and the internal errors the list-item and node
// readers give by design.
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/classes/cclasses.h"
#include "nodes/node.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"
#include "symbols/symtype.h"

namespace qxc::testing_unitfile {

inline constexpr std::uint8_t table_follows_entry = 101;
inline constexpr std::uint8_t tree_follows_entry = 103;
// The lists are sized from the file: bounded so that a damaged count cannot
// ask for the memory of millions of entries.
inline constexpr std::int32_t most_loaded_items = 1024;

// The internal errors that the list-item and node readers give by design for
// frames, markers and kinds they do not know: an input that ends in one of
// them has been read as it should.  Any other internal error is a fault.
inline bool is_readers_own_internal_error(std::int32_t code) {
  static constexpr std::int32_t codes[] = {
      200208181, 200208182, 200208183,              // item frame mark, kind, class
      2014050601, 2014050602,                       // item kinds of symbols and their bindings
      2011091201, 2011091202,                       // stored directive kinds
      2007010210, 2007010211,                       // operand kinds
      2004040903,                                   // more operands than the processor has
      200208151, 200208152, 200208153,              // node record marker, kind, class
      200311072, 200311073, 200311075,              // node numbers and temp links
      2010051301,                                   // a parameter location part kind
  };
  for (std::int32_t c : codes)
    if (c == code) return true;
  return false;
}

struct treadtally {
  std::int32_t list_items = 0;
  std::int32_t tables = 0;
  std::int32_t symbols = 0;
  std::int32_t definitions = 0;
  std::int32_t trees = 0;
  std::int32_t value_entries = 0;
};

// The body of an announcing entry: the module's list sizes and its reference
// data as a writer leaves them.
inline void write_announcement(Tcompilerqxufile& f, std::uint8_t number, const tsymbolmodule& module) {
  f.write_int32(module.symbols->item_count());
  f.write_int32(module.definitions->item_count());
  tdynamicarray* data = module.deref_data;
  std::vector<std::uint8_t> bytes(data->total_size());
  data->seek_to(0);
  if (!bytes.empty()) data->read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (!bytes.empty()) f.append_bytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  f.complete_entry(number);
}

namespace reading_detail {

inline void forget_module_contents(tsymbolmodule& module) {
  // The lists do not own what they name.
  module.symbols->resize_count(0);
  module.definitions->resize_count(0);
  module.deref_data->reset_contents();
}

// Takes the announcement into the module; false when it cannot be used.
inline bool take_announcement(Tcompilerqxufile& f, tsymbolmodule& module) {
  const std::int32_t symbols = f.read_int32();
  const std::int32_t definitions = f.read_int32();
  if (f.error || symbols < 0 || definitions < 0 || symbols > most_loaded_items || definitions > most_loaded_items)
    return false;
  forget_module_contents(module);
  module.symbols->resize_count(symbols);
  module.definitions->resize_count(definitions);
  std::uint8_t chunk[256];
  while (!f.at_end_of_entry() && !f.error) {
    const std::int32_t n = f.read_available_bytes(chunk, sizeof chunk);
    if (n <= 0) break;
    module.deref_data->seek_to(module.deref_data->total_size());
    module.deref_data->write_bytes(chunk, static_cast<std::uint32_t>(n));
  }
  return !f.error;
}

inline void read_typed_values(Tcompilerqxufile& f) {
  while (!f.at_end_of_entry() && !f.error) {
    std::uint8_t set[32];
    char bytes[64];
    switch (f.read_uint8() % 19) {
      case 0: f.read_uint16(); break;
      case 1: f.read_int32(); break;
      case 2: f.read_uint64(); break;
      case 3: f.read_target_int(); break;
      case 4: f.read_target_sizeuint(); break;
      case 5: f.read_real(); break;
      case 6: f.read_shortstring(); break;
      case 7: f.read_heap_shortstring(); break;
      case 8: f.read_ansistring(); break;
      case 9: f.read_small_set(set); break;
      case 10: f.read_normal_set(set); break;
      case 11: f.read_bytes(bytes, f.read_uint8() % 65); break;
      case 12: f.read_available_bytes(bytes, 64); break;
      case 13: f.read_file_position(); break;
      case 14: f.read_reference(); break;
      case 15: f.read_guid(); break;
      case 16: f.read_constexprint(); break;
      case 17: free_object(f.read_access_list()); break;
      default: return;  // the next entry
    }
  }
}

// The item frames of the current entry, into a list that a loading module
// would keep.
inline void read_assembler_list(Tcompilerqxufile& f, treadtally& tally) {
  TAsmList* list = TAsmList::create_list();
  try {
    while (tai* item = read_list_item(f)) {
      list->append_item(item);
      ++tally.list_items;
      if (item->item_kind == ait_section) ++list->section_count;
      item->resolve_references_after_loading();
    }
  } catch (...) {
    free_object(list);
    throw;
  }
  free_object(list);
}

inline void read_symbol_table(Tcompilerqxufile& f, tsymbolmodule& module, std::int32_t module_id,
                              treadtally& tally) {
  auto* table = create<tglobalsymtable>("LOADED", module_id);
  TSymtable* saved = module.interface_symtable;
  module.interface_symtable = table;
  try {
    table->load_from_unit_file(f);
  } catch (...) {
    module.interface_symtable = saved;
    TSymtable::release(table);
    forget_module_contents(module);
    throw;
  }
  ++tally.tables;
  tally.symbols += table->symbols->item_count();
  tally.definitions += table->definitions->item_count();
  module.interface_symtable = saved;
  TSymtable::release(table);
  forget_module_contents(module);
}

inline void read_node_tree(Tcompilerqxufile& f, tsymbolmodule& module, treadtally& tally) {
  tnode* root = nullptr;
  try {
    root = load_node_tree_entry(f);
    if (root != nullptr) {
      root->resolve_deref_data();
      ++tally.trees;
    }
  } catch (...) {
    delete root;
    forget_module_contents(module);
    throw;
  }
  delete root;
  forget_module_contents(module);
}

}  // namespace reading_detail

// Reads the entries after the header (see the top of the file) into the
// tally.  The module is the current one while this runs; module_id is its
// unit index.
inline void read_unit_file_contents(Tcompilerqxufile& f, tsymbolmodule& module, std::int32_t module_id,
                                    treadtally& tally) {
  using namespace reading_detail;
  for (;;) {
    const std::uint8_t number = f.next_entry();
    if (number == 0 || number == end_entry_number) break;
    // The data checksum ends every file: nothing to read in it.
    if (number == qxu_data_checksum_entry) continue;
    if (number == table_follows_entry) {
      if (!take_announcement(f, module)) break;
      read_symbol_table(f, module, module_id, tally);
    } else if (number == tree_follows_entry) {
      if (!take_announcement(f, module)) break;
      read_node_tree(f, module, tally);
    } else if (number % 2 == 0) {
      read_assembler_list(f, tally);
    } else {
      read_typed_values(f);
      ++tally.value_entries;
    }
  }
}

}  // namespace qxc::testing_unitfile
