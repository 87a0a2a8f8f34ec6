// The internal linker's symbol resolution (archive members on demand, COMDAT
// groups, script-provided and COMMON symbols, the entry symbol), the garbage
// collection of sections and the elimination of unused table entries.
#include <cstring>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "output/ogbase.h"
#include "output/ogmap.h"
#include "output/owbase.h"

namespace qxc {

namespace {

// Gates both ends of the table entry elimination: the markers are gathered during loading and used
// again during garbage collection only while this switch is set.
bool link_opt_vtable() { return current_settings.global_switches.contains(cs_link_opt_vtable); }

std::string link_name_of(const TKZHashObject* object) { return std::string(object->name_text().view()); }

// A table marker's name: the part after the first "_", split at "$$".
bool split_vtable_marker(const std::string& marker, std::string& first, std::string& second) {
  // Only the first underscore counts, so the table name may contain more of them: "VTREF_A_B$$3"
  // gives "A_B" and "3". Without an underscore or without "$$" the result is false and both
  // outputs stay untouched.
  const std::size_t underscore = marker.find('_');
  const std::string rest = underscore == std::string::npos ? std::string() : marker.substr(underscore + 1);
  const std::size_t split = rest.find("$$");
  if (underscore == std::string::npos || split == std::string::npos) return false;
  first = rest.substr(0, split);
  second = rest.substr(split + 2);
  return true;
}

// An entry number: decimal, within 32 bits.
bool read_vtable_entry_number(const std::string& text, std::int32_t& value) {
  // Ten characters are enough for the largest accepted value and keep the 64-bit accumulator from
  // overflowing. 2147483647 passes, while 2147483648 has ten digits as well and is turned down by
  // the range check after the loop. A sign or a blank fails in the loop.
  if (text.empty() || text.size() > 10) return false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > INT32_MAX) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// Rounds the size up to a power of two and stops at 32: 3 bytes give 4, 12 bytes give 16, 17 bytes
// or more give 32. Sizes 0 and 1 need no alignment and give 1.
std::int32_t common_symbol_alignment(std::uint64_t size) {
  if (size > 16) return 32;
  if (size > 8) return 16;
  if (size > 4) return 8;
  if (size > 2) return 4;
  if (size == 2) return 2;
  return 1;
}

std::uint32_t target_pointer_size() { return static_cast<std::uint32_t>(build_pointer_size); }

}  // namespace

// ---------------------------------------------------------------------------
// Table descriptions.

TExeVTable::TExeVTable(TExeSymbol* symbol) : exe_symbol(symbol), children(create<TKZObjectList>(false)) {
  // A description needs a symbol that already has a definition, since the entries are later
  // located through that symbol's section and offset. This is why descriptions are built after
  // symbol resolution.
  if (symbol->state == symstate_undefined) report_internal_error(200604012);
}

TExeVTable::~TExeVTable() { free_object(children); }

// May run once per table and before any entry is touched, because ensure_entries also raises
// entry_count and would trip the check. With 8-byte pointers a table of 40 bytes gets 5 blank
// entry records; a remainder smaller than a pointer is dropped.
void TExeVTable::set_size(std::uint64_t size_in_bytes) {
  if (entry_count != 0) report_internal_error(200603313);
  entry_count = static_cast<std::int32_t>(size_in_bytes / target_pointer_size());
  entries.assign(static_cast<std::size_t>(entry_count), entry_record{});
}

void TExeVTable::add_child(TExeVTable* table) { children->append(table); }

// Lets callers name an entry beyond the known size. With 3 entries, index 5 grows the list to 6
// and the new records are blank, while the existing ones keep their saved state.
void TExeVTable::ensure_entries(std::int32_t index) {
  if (entry_count <= index) {
    entry_count = index + 1;
    entries.resize(static_cast<std::size_t>(entry_count), entry_record{});
  }
}

// Switches one entry off by neutralising the relocation that fills it. The original type and flags
// are stored in the entry record so that take_entry_relocation can bring them back once a kept
// section refers to the entry.
void TExeVTable::disable_entry(std::int32_t index) {
  ensure_entries(index);
  TObjSymbol* table = exe_symbol->object_symbol;
  TObjSection* section = table->section;
  if (section == nullptr) report_internal_error(200604011);
  // The relocation is found by its place in the section, not by its symbol. A table at offset 16
  // with 8-byte pointers has entry 3 at 16 + 8 * 3 = 40. Finding no relocation there is an
  // internal error.
  const std::uint64_t wanted = table->offset + static_cast<std::uint64_t>(target_pointer_size()) *
                                                   static_cast<std::uint64_t>(index);
  for (std::int32_t i = 0; i < section->relocations->item_count(); ++i) {
    auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(i));
    if (relocation->data_offset != wanted) continue;
    entry_record& entry = entries[static_cast<std::size_t>(index)];
    // Type and flags must be saved before the two assignments below overwrite them.
    entry.saved_type = static_cast<std::uint8_t>(relocation->reloc_type);
    entry.saved_flags = relocation->flags;
    entry.relocation = relocation;
    relocation->set_type(RELOC_ZERO);
    // The flag is what makes follow_relocation pass over this entry, so a kept table does not keep
    // the method behind it.
    relocation->flags |= TObjRelocation::flag_vtable_disabled;
    return;
  }
  report_internal_error(200604011);
}

// Hands out the restored relocation at most once per entry. Null means either that the entry was
// taken earlier or that it had not been switched off, in which case the normal walk over the
// section's relocations covers it.
TObjRelocation* TExeVTable::take_entry_relocation(std::int32_t index) {
  ensure_entries(index);
  entry_record& entry = entries[static_cast<std::size_t>(index)];
  if (entry.done) return nullptr;
  // Set even when there is no relocation to restore, so that later references to the same entry
  // end at the test above.
  entry.done = true;
  if (entry.relocation == nullptr) return nullptr;
  entry.relocation->reloc_type = entry.saved_type;
  entry.relocation->flags = entry.saved_flags;
  return entry.relocation;
}

// ---------------------------------------------------------------------------
// Symbol resolution.

void TExeOutput::load_object_data_symbols(TObjData* data) {
  for (std::int32_t i = 0; i < data->symbols->item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(data->symbols->item_at(i));
    // Local symbols take no part in resolution between objects. The markers among them are sorted
    // by prefix here: references stay with the section that contains them, because they matter
    // only if that section is kept, while entry and inheritance markers go into lists for the
    // whole link.
    if (symbol->bind == AB_LOCAL) {
      if (link_opt_vtable()) {
        const std::string name = link_name_of(symbol);
        if (name.starts_with("VTREF")) {
          if (symbol->section != nullptr) symbol->section->vtable_references->append(symbol);
        } else if (name.starts_with("VTENTRY")) {
          vtentry_markers_->append(symbol);
        } else if (name.starts_with("VTINHERIT")) {
          vtinherit_markers_->append(symbol);
        }
      }
      continue;
    }
    // The second copy of a COMDAT group only refers to the first one.
    if (symbol->section != nullptr && symbol->section->group != nullptr && symbol->section->group->is_comdat) {
      // Groups are matched by name and the first one loaded wins. Its own further symbols find the
      // same group pointer and pass unchanged.
      TObjSectionGroup* group = symbol->section->group;
      const shortstring group_name = group->name_text();
      void* first = comdat_groups->find_by_name(group_name);
      if (first == nullptr) {
        comdat_groups->add_named(group_name, group);
      } else if (first != group) {
        // Without its section and with an external binding, the symbol goes through the reference
        // cases below instead of being reported as a second definition. A weak symbol needs no new
        // binding, as the weak case treats a missing section as a reference.
        if (symbol->bind == AB_GLOBAL) symbol->bind = AB_EXTERNAL;
        symbol->section = nullptr;
      }
    }
    auto* exe_symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(symbol->name_text()));
    if (exe_symbol == nullptr) exe_symbol = create<TExeSymbol>(exe_symbols, symbol);
    symbol->exe_symbol = exe_symbol;
    switch (symbol->bind) {
      case AB_EXTERNAL:
        external_symbols->append(symbol);
        // The comparison holds when this symbol is the one the executable symbol stands on, so a
        // name is queued as unresolved on its first mention and not again for each further
        // reference.
        if (exe_symbol->object_symbol == symbol) {
          unresolved_symbols->append(exe_symbol);
        } else if (exe_symbol->state == symstate_undefweak) {
          // A strong reference after a weak one makes the definition mandatory. The name is not
          // queued again, since the weak reference already did that.
          exe_symbol->state = symstate_undefined;
          exe_symbol->object_symbol = symbol;
        }
        break;
      case AB_COMMON:
        // A COMMON declaration beats missing and weak definitions but not a real one. Among
        // several COMMON declarations the largest wins: after sizes 4, 16 and 8 the chosen symbol
        // is the one with 16.
        if (exe_symbol->state == symstate_undefined || exe_symbol->state == symstate_undefweak ||
            exe_symbol->state == symstate_defweak ||
            (exe_symbol->state == symstate_common && exe_symbol->object_symbol->size < symbol->size)) {
          exe_symbol->object_symbol = symbol;
          exe_symbol->state = symstate_common;
        }
        // Symbols placed in the linker's own object data are kept apart, because resolve_symbols
        // defines them as they stand, while ordinary COMMON symbols first need space allocated.
        if (symbol->section != nullptr && symbol->section->object_data == internal_object_data)
          provided_symbols->append(symbol);
        else
          common_symbols->append(symbol);
        break;
      case AB_GLOBAL: {
        // A global definition replaces everything weaker: a missing, weak or COMMON state. Only a
        // second global definition goes on to the duplicate checks below.
        if (exe_symbol->state != symstate_defined) {
          exe_symbol->object_symbol = symbol;
          exe_symbol->state = symstate_defined;
          break;
        }
        TObjSymbol* existing = exe_symbol->object_symbol;
        const std::string name = link_name_of(symbol);
        TObjSection* old_section = existing->section;
        TObjSection* new_section = symbol->section;
        // Duplicates are tolerated only between two COMDAT sections. A symbol without a section
        // cannot qualify, so it counts as a multiple definition.
        if (old_section == nullptr || new_section == nullptr || !old_section->options.contains(oso_comdat) ||
            !new_section->options.contains(oso_comdat)) {
          emit_message1(exec_e_multiple_defined_symbol, name);
          break;
        }
        // Both sides must state the same selection rule, otherwise it would depend on the load
        // order which rule decides.
        if (old_section->comdat_selection != new_section->comdat_selection) {
          emit_message1(exec_e_comdat_selection_mode_symbol, name);
          break;
        }
        switch (new_section->comdat_selection) {
          case oscs_none:
          case oscs_associative:
            emit_message1(exec_e_multiple_defined_symbol, name);
            break;
          case oscs_any:
            emit_message1(exec_d_discarding_duplicate_symbol_due, name);
            break;
          case oscs_same_size:
            if (existing->size == symbol->size)
              emit_message1(exec_d_discarding_duplicate_symbol_same, name);
            else
              emit_message1(exec_e_size_duplicate_comdat_symbol, name);
            break;
          case oscs_exact_match:
            if (existing->size == symbol->size)
              emit_message1(exec_d_discarding_duplicate_symbol_same_content, name);
            else
              emit_message1(exec_e_content_duplicate_comdat_symbol, name);
            break;
          case oscs_largest:
            // A definition of equal or smaller size leaves the existing one in place. With sizes
            // 24 and then 40 the second takes over; with 40 and then 24 nothing changes.
            if (existing->size < symbol->size) {
              // The replaced definition keeps its link to the executable
              // symbol: references through it in its own object then reach
              // the larger definition.
              emit_message1(exec_d_replacing_duplicate_symbol_smaller, name);
              exe_symbol->object_symbol = symbol;
            }
            break;
        }
        break;
      }
      case AB_WEAK_EXTERNAL:
        // A weak symbol without a section is a reference, one with a section is a definition. An
        // unresolved weak reference gets its own state, which neither loads archive members nor
        // counts as an undefined symbol error.
        if (symbol->section == nullptr) {
          external_symbols->append(symbol);
          if (exe_symbol->object_symbol == symbol) {
            unresolved_symbols->append(exe_symbol);
            exe_symbol->state = symstate_undefweak;
          }
        } else if (exe_symbol->state == symstate_undefined || exe_symbol->state == symstate_undefweak) {
          // The first weak definition stays until a COMMON or global symbol replaces it. A weak
          // definition does not displace a COMMON one, as that state is absent from the test.
          exe_symbol->object_symbol = symbol;
          exe_symbol->state = symstate_defweak;
        }
        break;
      default:
        break;
    }
  }
}

// Works recursively: a group calls this method again for each of its members, which may be groups
// themselves.
void TExeOutput::include_library(TStaticLibrary* library) {
  switch (library->kind) {
    case lkObject:
      load_dynamic_object(library->object_data(), library->as_needed);
      break;
    case lkGroup: {
      TKZObjectList* members = library->group_members();
      std::int32_t before;
      do {
        // Members of a group may need each other in both directions, so the whole group is
        // repeated. Archive loading appends new names to the list and leaves resolved ones in it
        // until the next prune, so a pass with an unchanged count has added no names and ends the
        // loop.
        before = unresolved_symbols->item_count();
        for (std::int32_t i = 0; i < members->item_count(); ++i)
          include_library(static_cast<TStaticLibrary*>(members->item_at(i)));
      } while (unresolved_symbols->item_count() != before);
      break;
    }
    case lkArchive: {
      tobjectreader* reader = library->archive_reader();
      // The count is read again on each step because loading a member appends its own unresolved
      // names. If a member defining f needs g, then g lands at the end of the list and is looked
      // up in the same archive during this walk.
      for (std::int32_t i = 0; i < unresolved_symbols->item_count(); ++i) {
        auto* exe_symbol = static_cast<TExeSymbol*>(unresolved_symbols->item_at(i));
        // Resolved names are still in the list and are passed over here, and so are weak
        // references, which do not pull in members.
        if (exe_symbol->state != symstate_undefined) continue;
        const std::string name = link_name_of(exe_symbol);
        if (!reader->open_file(name)) continue;
        if (exemap != nullptr) {
          if (!member_header_written_) {
            exemap->add_line("");
            exemap->add_line("Archive member included because of file (symbol)");
            exemap->add_line("");
          }
          exemap->add_line(reader->display_name() + " - (" + name + ")");
        }
        member_header_written_ = true;
        TObjData* member = nullptr;
        // A fresh reader object is built for each member from the class the library names. It is
        // freed right after reading, while the object data it delivered lives on in the link.
        TObjInput* input = library->object_input_class->construct();
        input->read_object_data(reader, member);
        free_object(input);
        if (member != nullptr) {
          // The member's symbols are loaded at once, so that the next names in the list already
          // see what it defined.
          add_object_data(member);
          load_object_data_symbols(member);
        }
        reader->close_file();
      }
      break;
    }
  }
}

void TExeOutput::prune_unresolved_list(const std::string& stage) {
  for (std::int32_t i = 0; i < unresolved_symbols->item_count(); ++i) {
    auto* exe_symbol = static_cast<TExeSymbol*>(unresolved_symbols->item_at(i));
    // Relies on the order of the states: undefined and weakly undefined come first, every resolved
    // state after them. Entries are blanked during the walk and squeezed out afterwards so that
    // the indexes stay valid. Weak references remain and are part of the reported count.
    if (exe_symbol->state > symstate_undefweak) unresolved_symbols->set_item_at(i, nullptr);
  }
  unresolved_symbols->drop_nil_entries();
  report_message_text(vl_debug, "Number of unresolved externals " + stage + " " +
                                    std::string(int32_to_text(unresolved_symbols->item_count()).view()));
}

// Runs in a fixed order: objects, libraries, script symbols, COMMON symbols, entry symbol, tables.
// Each stage fills only what the earlier ones left open, so moving one changes which definition
// wins.
void TExeOutput::resolve_symbols(TKZObjectList* libraries) {
  free_object(vtentry_markers_);
  free_object(vtinherit_markers_);
  vtentry_markers_ = create<TKZObjectList>(false);
  vtinherit_markers_ = create<TKZObjectList>(false);
  // Members read from archives are appended to the list while it is walked.
  for (std::int32_t i = 0; i < object_data_list->item_count(); ++i)
    load_object_data_symbols(static_cast<TObjData*>(object_data_list->item_at(i)));
  prune_unresolved_list("in objects");
  if (libraries != nullptr)
    for (std::int32_t i = 0; i < libraries->item_count(); ++i)
      include_library(static_cast<TStaticLibrary*>(libraries->item_at(i)));
  prune_unresolved_list("after static libraries");

  for (std::int32_t i = 0; i < provided_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(provided_symbols->item_at(i));
    auto* exe_symbol = static_cast<TExeSymbol*>(symbol->exe_symbol);
    // A real definition takes precedence over the script. Weak and COMMON definitions give way to
    // the script's symbol.
    if (exe_symbol->state == symstate_defined) continue;
    exe_symbol->object_symbol = symbol;
    symbol->bind = AB_GLOBAL;
    exe_symbol->state = symstate_defined;
  }
  prune_unresolved_list("after defining symbols provided by link script");

  for (std::int32_t i = 0; i < common_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(common_symbols->item_at(i));
    auto* exe_symbol = static_cast<TExeSymbol*>(symbol->exe_symbol);
    // Reached for a name that has a real definition, and also for the second and later
    // declarations of a COMMON name, since the first one below allocated the space. A different
    // size is only worth a debug message.
    if (exe_symbol->state == symstate_defined) {
      if (exe_symbol->object_symbol->size != symbol->size)
        report_message_text(vl_debug, "Size of common symbol " + link_name_of(symbol) + " is different, expected " +
                                          std::string(qword_to_text(symbol->size).view()) + " got " +
                                          std::string(qword_to_text(exe_symbol->object_symbol->size).view()));
      continue;
    }
    if (exemap != nullptr && !common_header_written_) exemap->add_common_symbols_header();
    common_header_written_ = true;
    internal_object_data->set_current_section(common_section);
    // The space is that of the largest declaration, which resolution chose.
    const std::uint64_t size = exe_symbol->object_symbol->size > symbol->size ? exe_symbol->object_symbol->size
                                                                               : symbol->size;
    std::int32_t alignment = common_symbol_alignment(size);
    // A nonzero alignment of the COMMON section acts as an upper limit: a 100-byte symbol asks for
    // 32 but gets 16 in a section aligned to 16. Zero sets no limit.
    if (common_section->alignment > 0 && common_section->alignment < alignment) alignment = common_section->alignment;
    // Align first, define next, allocate last: the symbol takes the current position as its
    // address, so padding has to precede it and its own space has to follow.
    internal_object_data->alloc_align(static_cast<std::uint32_t>(alignment));
    TObjSymbol* defined = internal_object_data->define_symbol_here(link_name_of(symbol), AB_GLOBAL, AT_DATA);
    defined->size = size;
    // The new symbol does not pass through load_object_data_symbols, so it is tied to the
    // executable symbol by hand. The original COMMON symbols keep their binding and are pointed at
    // it in report_undefined_symbols.
    defined->exe_symbol = exe_symbol;
    internal_object_data->alloc(size);
    if (exemap != nullptr) exemap->add_common_symbol(defined);
    exe_symbol->object_symbol = defined;
    exe_symbol->state = symstate_defined;
  }
  prune_unresolved_list("after defining COMMON symbols");

  if (!entry_name.empty()) {
    auto* exe_symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(entry_name));
    if (exe_symbol != nullptr) {
      entry_symbol = exe_symbol->object_symbol;
      if (exemap != nullptr) {
        exemap->add_line("");
        exemap->add_line("Entry symbol " + std::string(entry_name.view()));
      }
    } else {
      report_message_text(vl_error, "Entrypoint " + std::string(entry_name.view()) + " not defined");
    }
  }

  // Comes last because table sizes are read from the final definitions, and a description of an
  // undefined symbol is an internal error.
  if (link_opt_vtable()) parse_vtable_symbols(vtinherit_markers_, vtentry_markers_);
  free_object(vtentry_markers_);
  free_object(vtinherit_markers_);
  vtentry_markers_ = nullptr;
  vtinherit_markers_ = nullptr;
}

// Besides reporting, this copies the final definitions into the symbols that refer to them, so
// that relocations in each object see the right section and offset. It belongs after
// resolve_symbols and is meant for one pass, because the bindings it checks are overwritten as it
// goes.
void TExeOutput::report_undefined_symbols() {
  if (!allow_undefined_symbols)
    for (std::int32_t i = 0; i < unresolved_symbols->item_count(); ++i) {
      auto* exe_symbol = static_cast<TExeSymbol*>(unresolved_symbols->item_at(i));
      if (exe_symbol->state == symstate_undefined)
        report_message_text(vl_error, "Undefined symbol: " + link_name_of(exe_symbol));
    }
  for (std::int32_t i = 0; i < common_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(common_symbols->item_at(i));
    if (symbol->bind != AB_COMMON) report_internal_error(200606241);
    TObjSymbol* definition = static_cast<TExeSymbol*>(symbol->exe_symbol)->object_symbol;
    symbol->section = definition->section;
    symbol->offset = definition->offset;
    symbol->symbol_type = definition->symbol_type;
  }
  for (std::int32_t i = 0; i < external_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(external_symbols->item_at(i));
    if (symbol->bind != AB_EXTERNAL && symbol->bind != AB_WEAK_EXTERNAL) report_internal_error(200606242);
    TObjSymbol* definition = static_cast<TExeSymbol*>(symbol->exe_symbol)->object_symbol;
    // The binding is taken over too, so a satisfied reference ends up looking like its definition.
    symbol->bind = definition->bind;
    symbol->offset = definition->offset;
    symbol->size = definition->size;
    symbol->symbol_type = definition->symbol_type;
    symbol->section = definition->section;
    symbol->format_word = definition->format_word;
    // Symbols that found a section are finished and leave the list. Indirect functions are also
    // collected separately and stay in it, as do symbols without a section.
    if (symbol->symbol_type == AT_GNU_IFUNC)
      indirect_symbols->append(symbol);
    else if (symbol->section != nullptr)
      external_symbols->set_item_at(i, nullptr);
  }
  external_symbols->drop_nil_entries();
  common_symbols->clear_all();
}

// ---------------------------------------------------------------------------
// Garbage collection.

void TExeOutput::parse_vtable_symbols(TKZObjectList* inherit_markers, TKZObjectList* entry_markers) {
  // Creates a description on the first mention of a table, whether as child or as parent, so the
  // markers may come in any order.
  const auto table_of = [this](TExeSymbol* symbol) {
    if (symbol->vtable == nullptr) {
      symbol->vtable = create<TExeVTable>(symbol);
      exe_vtables->append(symbol->vtable);
    }
    return symbol->vtable;
  };
  for (std::int32_t i = 0; i < inherit_markers->item_count(); ++i) {
    std::string first;
    std::string second;
    if (!split_vtable_marker(link_name_of(static_cast<TObjSymbol*>(inherit_markers->item_at(i))), first, second))
      report_internal_error(200603311);
    auto* child = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(first)));
    auto* parent = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(second)));
    if (child == nullptr || parent == nullptr) report_internal_error(200603312);
    TExeVTable* child_table = table_of(child);
    TExeVTable* parent_table = table_of(parent);
    // All sizes are set in this first loop, before the second one disables entries, because
    // set_size rejects a table whose entries have already been counted.
    child_table->set_size(child->object_symbol->size);
    // A marker naming the same table twice describes a root. Adding it as its own child would make
    // reference_vtable_entry recurse without end.
    if (child != parent) parent_table->add_child(child_table);
  }
  for (std::int32_t i = 0; i < entry_markers->item_count(); ++i) {
    std::string first;
    std::string second;
    if (!split_vtable_marker(link_name_of(static_cast<TObjSymbol*>(entry_markers->item_at(i))), first, second))
      report_internal_error(200603319);
    std::int32_t entry = 0;
    if (!read_vtable_entry_number(second, entry)) report_internal_error(200603318);
    auto* table = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(first)));
    if (table == nullptr) report_internal_error(2006033110);
    // A table that no inheritance marker described has no entries to
    // switch off: its entries stay as the compiler wrote them.
    if (table->vtable == nullptr) continue;
    table->vtable->disable_entry(entry);
  }
}

void TExeOutput::keep_section(TObjSection* section) {
  // The flag is set before the section is queued, so sections that refer to each other in a circle
  // do not bring one another back onto the list.
  if (section->used) return;
  section->used = true;
  work_list_->append(section);
}

void TExeOutput::follow_relocation(TObjRelocation* relocation) {
  if ((relocation->flags & TObjRelocation::flag_vtable_disabled) != 0) return;
  TObjSection* target = nullptr;
  const TObjSymbol* own_symbol = relocation->symbol;
  std::string group_name;
  if (relocation->symbol != nullptr) {
    TObjSymbol* symbol = relocation->symbol;
    // A non-local symbol is taken through the executable symbol, so the section that is kept
    // belongs to the definition resolution chose, which may lie in another object.
    if (symbol->bind != AB_LOCAL) {
      auto* exe_symbol = static_cast<TExeSymbol*>(symbol->exe_symbol);
      if (exe_symbol == nullptr) report_internal_error(200603063);
      exe_symbol->used = true;
      symbol = exe_symbol->object_symbol;
    }
    // There is no section to keep, for instance when the symbol is still undefined. The executable
    // symbol has been marked as used all the same.
    if (symbol->section == nullptr) return;
    target = symbol->section;
  } else if (relocation->section != nullptr) {
    target = relocation->section;
  } else if (relocation->group != nullptr) {
    // A group reference contributes its name to the map but keeps no section by itself.
    group_name = link_name_of(relocation->group);
  } else {
    report_internal_error(200603316);
  }
  if (exemap != nullptr) {
    const std::string target_name = target != nullptr ? target->full_name() : group_name;
    if (own_symbol != nullptr && own_symbol->symbol_type != AT_SECTION)
      exemap->add_line("  References  " + link_name_of(own_symbol) + " in " + target_name);
    else
      exemap->add_line("  References " + target_name);
  }
  if (target != nullptr) keep_section(target);
}

// A call through a parent's entry may land in any descendant, so the same entry number is revived
// in the whole tree below. Calling entry 2 of A also revives entry 2 in B and C when they inherit
// from A.
void TExeOutput::reference_vtable_entry(TExeVTable* table, std::int32_t entry) {
  TObjRelocation* relocation = table->take_entry_relocation(entry);
  TObjSection* table_section = table->exe_symbol->object_symbol->section;
  // If the table itself is not kept yet, restoring the relocation is enough: once its section is
  // queued, process_work_list follows the entry like any other. If it is already kept, its
  // relocations may have been walked before, so the target must be followed now.
  if (relocation != nullptr && table_section != nullptr && table_section->used) follow_relocation(relocation);
  for (std::int32_t i = 0; i < table->children->item_count(); ++i)
    reference_vtable_entry(static_cast<TExeVTable*>(table->children->item_at(i)), entry);
}

void TExeOutput::process_work_list() {
  while (work_list_->item_count() > 0) {
    auto* section = static_cast<TObjSection*>(work_list_->last_pointer());
    // The section is taken off before its relocations are followed, because following them appends
    // to this same list.
    work_list_->delete_at(work_list_->item_count() - 1);
    if (exemap != nullptr)
      exemap->add_line("Keeping " + section->full_name() + " " +
                       std::string(int32_to_text(section->relocations->item_count()).view()) + " references");
    for (std::int32_t i = 0; i < section->relocations->item_count(); ++i)
      follow_relocation(static_cast<TObjRelocation*>(section->relocations->item_at(i)));
    if (!link_opt_vtable()) continue;
    // These markers are read only for sections that are kept, so a virtual call inside dropped
    // code does not keep the methods it could reach.
    for (std::int32_t i = 0; i < section->vtable_references->item_count(); ++i) {
      std::string first;
      std::string second;
      if (!split_vtable_marker(link_name_of(static_cast<TObjSymbol*>(section->vtable_references->item_at(i))), first,
                               second))
        report_internal_error(200603314);
      std::int32_t entry = 0;
      if (!read_vtable_entry_number(second, entry)) report_internal_error(200603317);
      auto* table = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(first)));
      if (table == nullptr) report_internal_error(200603315);
      if (table->vtable == nullptr) report_internal_error(200603316);
      reference_vtable_entry(table->vtable, entry);
    }
  }
}

// A mark and sweep: clear the flags, queue the roots, follow references until nothing new turns
// up, then take unmarked sections out of the executable sections and release their data.
void TExeOutput::remove_unreferenced_sections() {
  free_object(work_list_);
  work_list_ = create<TKZObjectList>(false);
  if (exemap != nullptr) {
    exemap->add_line("");
    exemap->add_line("Removing unreferenced sections");
  }
  for (std::int32_t i = 0; i < object_data_list->item_count(); ++i) {
    auto* data = static_cast<TObjData*>(object_data_list->item_at(i));
    for (std::int32_t j = 0; j < data->sections->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(data->sections->item_at(j));
      // Debug sections start as used without being queued. They survive, but their relocations are
      // not followed, so debug information alone does not keep code or data alive.
      section->used = section->options.contains(oso_debug);
    }
  }
  for (std::int32_t i = 0; i < object_data_list->item_count(); ++i) {
    auto* data = static_cast<TObjData*>(object_data_list->item_at(i));
    for (std::int32_t j = 0; j < data->sections->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(data->sections->item_at(j));
      if (!section->options.contains(oso_keep)) continue;
      // The section is already queued when its flag is cleared below, so its relocations are still
      // followed. A later reference sets the flag again and queues it once more.
      keep_section(section);
      // The links list keeps what it names but is placed only when
      // something else refers to it.
      if (section->name_text() == shortstring(".kzr.n_links")) section->used = false;
    }
  }
  if (entry_symbol != nullptr) {
    auto* exe_symbol = static_cast<TExeSymbol*>(entry_symbol->exe_symbol);
    // Goes back through the executable symbol, so the definition valid now is kept even if it has
    // changed since the entry was looked up.
    TObjSymbol* entry = exe_symbol != nullptr ? exe_symbol->object_symbol : entry_symbol;
    if (entry->section != nullptr) keep_section(entry->section);
  }
  process_work_list();
  for (;;) {
    // Sections added here may refer to others, which can call for extra sections in turn. The two
    // steps alternate until this one adds nothing.
    mark_extra_referenced_sections(work_list_);
    if (work_list_->item_count() == 0) break;
    process_work_list();
  }
  free_object(work_list_);
  work_list_ = nullptr;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* exe_section = static_cast<TExeSection*>(exe_sections->item_at(i));
    TKZObjectList* placed = exe_section->object_sections;
    for (std::int32_t j = 0; j < placed->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(placed->item_at(j));
      if (section->used) continue;
      placed->set_item_at(j, nullptr);
      if (exemap != nullptr) exemap->add_line("Removing " + section->full_name());
      section->release_data();
    }
    placed->drop_nil_entries();
  }
}

void TExeOutput::disable_empty_sections() {
  const bool stripped = current_settings.global_switches.contains(cs_link_strip) &&
                        !current_settings.global_switches.contains(cs_link_separate_dbg_file);
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* exe_section = static_cast<TExeSection*>(exe_sections->item_at(i));
    // An executable section without any object sections also counts as empty, as does one whose
    // parts all have size 0. The list must hold no null entries, which the collection above
    // ensures by dropping them.
    bool empty = true;
    for (std::int32_t j = 0; j < exe_section->object_sections->item_count() && empty; ++j)
      if (static_cast<TObjSection*>(exe_section->object_sections->item_at(j))->size != 0) empty = false;
    // Debug sections are also disabled when the output is stripped, unless they are marked to be
    // kept or the debug information goes to a separate file.
    const bool stripped_debug =
        !exe_section->options.contains(oso_keep) && exe_section->options.contains(oso_debug) && stripped;
    if (empty || stripped_debug) {
      exe_section->disabled = true;
      report_message_text(vl_debug, "Disabling empty section " + link_name_of(exe_section));
    }
  }
}

// Belongs after the garbage collection, since it judges symbols by the used flag of their section.
// Symbols without a section are left alone because that flag says nothing about them.
void TExeOutput::remove_dropped_exe_symbols() {
  for (std::int32_t i = 0; i < exe_symbols->item_count(); ++i) {
    auto* exe_symbol = static_cast<TExeSymbol*>(exe_symbols->item_at(i));
    TObjSection* section = exe_symbol->object_symbol != nullptr ? exe_symbol->object_symbol->section : nullptr;
    if (section == nullptr || section->used) continue;
    if (exe_symbol->vtable != nullptr) {
      exe_vtables->remove_object(exe_symbol->vtable);
      free_object(exe_symbol->vtable);
    }
    // The unresolved list holds plain pointers to the executable symbols, so the entry has to be
    // blanked before the symbol is freed.
    for (std::int32_t j = 0; j < unresolved_symbols->item_count(); ++j)
      if (unresolved_symbols->item_at(j) == exe_symbol) unresolved_symbols->set_item_at(j, nullptr);
    // The back link is cleared only if it still leads to this symbol; otherwise the object symbol
    // would be left pointing at freed memory.
    if (exe_symbol->object_symbol->exe_symbol == exe_symbol) exe_symbol->object_symbol->exe_symbol = nullptr;
    // Blanking the slot keeps the remaining indexes steady during the walk; the gaps are closed
    // after the loop.
    exe_symbols->hash_list()->set_item_at(i, nullptr);
    free_object(exe_symbol);
  }
  unresolved_symbols->drop_nil_entries();
  exe_symbols->drop_nil_entries();
}

}  // namespace qxc
