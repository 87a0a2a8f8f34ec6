// The internal assembler: the module's assembler lists walked three times
// into object data (sizes at their largest, final sizes, bytes and
// relocations), which an object-file format then writes, as one object or,
// smartlinking, as one object per piece (into an archive).
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "output/assemble.h"
#include "output/ogbase.h"
#include "output/owbase.h"

namespace qxc {

namespace {

// The LEB128 sizes of the sizing pass, checked by the write pass.
std::unordered_map<const tai_const*, std::int32_t> internal_leb128_sizes;

// The encoded length of these two kinds depends on the value itself, so their sizes have to be
// recorded and compared between passes.
bool internal_is_leb128(taiconst_type type) { return type == aitconst_uleb128bit || type == aitconst_sleb128bit; }

// A negative alignment counts as 0, so comparing it with a wanted alignment treats the section as
// not aligned yet.
std::int32_t internal_section_alignment(const TObjSection* section) {
  return section->alignment < 0 ? 0 : section->alignment;
}

}  // namespace

TInternalAssembler::TInternalAssembler(const tasminfo& description, bool smart) : TAssembler(description, smart) {}

// The two write methods free both objects themselves and leave the pointers null, also when an
// exception passes through, so nothing is freed twice here.
TInternalAssembler::~TInternalAssembler() {
  free_object(object_data);
  free_object(object_output);
}

// Gathers the lists in the order of their kinds, which is also the order in which the passes walk
// them and so the order of the items within a section. Every pass relies on this same collection.
void TInternalAssembler::produce_object_file() {
  lists.clear();
  for (int kind = al_start; kind <= al_end; ++kind) {
    if (kind == al_exports && use_def_file_exports) continue;
    if (kind == al_threadvars && !target_system.flags.contains(tf_section_threadvars)) continue;
    TAsmList* list = current_asmdata != nullptr ? current_asmdata->lists[kind] : nullptr;
    // Empty lists are left out, so each list walked later has a first item.
    if (list != nullptr && !list->is_empty()) lists.push_back(list);
  }
  if (smart)
    write_smartlink_objects();
  else
    write_single_object();
}

// Keeps a non-null item as it is; a null one is replaced by the first item of the next list.
// Returns false, with the item still null, once the lists are used up. current_list_index stands
// one past the list in use, and resetting it to 0 restarts the walk.
bool TInternalAssembler::advance_to_next_list(tai*& item) {
  while (item == nullptr) {
    if (current_list_index >= lists.size()) return false;
    current_list = lists[current_list_index++];
    item = static_cast<tai*>(current_list->first);
  }
  return true;
}

// A name that matches no entry leaves cpu_none in place. All three passes call this when they
// reach a cpu directive.
void TInternalAssembler::select_cpu_type(const std::string& name) {
  object_data->cpu_type = cpu_none;
  for (int cpu = 0; cpu < static_cast<int>(tcputype_count); ++cpu)
    if (name == cpu_type_names[cpu]) {
      object_data->cpu_type = static_cast<std::uint8_t>(cpu);
      break;
    }
}

// ---------------------------------------------------------------------------
// The passes.

tai* TInternalAssembler::size_pass(tai* item) {
  // Finds upper bounds before any address is known, creates the sections and defines the symbols
  // for the first time. Returns the cut item at which a smartlinking piece stops, or null at the
  // end of the list.
  TObjData& data = *object_data;
  for (; item != nullptr; item = static_cast<tai*>(item->next)) {
    switch (item->item_kind) {
      case ait_align: {
        auto* align = static_cast<tai_align_abstract*>(item);
        if (align->alignment > 1) {
          // The padding can't be known yet, so the worst case is reserved: alignment 16 takes 16
          // bytes here, although at most 15 are ever needed.
          align->fill_size = align->alignment;
          pass_sizes_.push_back(align->fill_size);
          data.alloc(align->alignment);
          // Raises the section to the strictest alignment asked for inside it. The write pass
          // checks this, and bound_alignment takes it as a limit for data blocks.
          if (internal_section_alignment(data.current_section) < align->alignment)
            data.current_section->alignment = align->alignment;
        } else {
          align->fill_size = 0;
        }
        break;
      }
      case ait_section: {
        auto* section = static_cast<tai_section*>(item);
        // The section is remembered on the item, because the two later passes only switch to it
        // and don't create it again.
        section->object_section = data.create_section_of_type(
            section->section_type, std::string(section->section_name.view()), section->section_order);
        break;
      }
      case ait_string: data.alloc(static_cast<std::uint64_t>(static_cast<tai_string*>(item)->length)); break;
      case ait_instruction: {
        auto* instruction = static_cast<tai_cpu_abstract*>(item);
        // Only this pass resets the encoding. The address rounds build on what the previous round
        // left in the instruction.
        instruction->reset_size_dependent_encoding();
        const std::int32_t size = instruction->compute_encoded_size(&data);
        pass_sizes_.push_back(size);
        data.alloc(static_cast<std::uint64_t>(size));
        break;
      }
      case ait_datablock: {
        auto* block = static_cast<tai_datablock*>(item);
        // The same computation stands in all three passes. If one of them differed, the block's
        // symbol would move away from the address the others gave it.
        data.alloc_align(static_cast<std::uint32_t>(bound_alignment(
            size_alignment_class(block->block_size), 0, internal_section_alignment(data.current_section))));
        data.define_asm_symbol(block->symbol);
        data.alloc(static_cast<std::uint64_t>(block->block_size));
        break;
      }
      case ait_symbol: data.define_asm_symbol(static_cast<tai_symbol*>(item)->symbol); break;
      case ait_label: data.define_asm_symbol(static_cast<tai_label*>(item)->label); break;
      case ait_const: {
        auto* c = static_cast<tai_const*>(item);
        TObjSymbol* start = data.symbol_for_asm_symbol(c->symbol);
        // A symbol further down may have no section yet. The value then stays as it is in this
        // pass, and an address round computes it.
        if (start != nullptr && start->section != nullptr && c->end_symbol != nullptr) {
          TObjSymbol* end = data.symbol_for_asm_symbol(c->end_symbol);
          if (end->section != nullptr) {
            // Within one section the distance is a plain number: start at 0x10, end at 0x30 and
            // symbol_offset 4 give 0x24. Across sections a relocation has to supply it, which
            // needs a field of fixed size and a start symbol in the section being filled.
            if (start->section == end->section)
              c->value = static_cast<std::int64_t>(end->address() - start->address()) + c->symbol_offset;
            else if (internal_is_leb128(c->const_type) || start->section != data.current_section)
              report_internal_error(200404124);
          }
        }
        // The size is asked for after the value is set, since a LEB128 constant grows with its
        // value.
        data.alloc(static_cast<std::uint64_t>(c->get_byte_size()));
        break;
      }
      case ait_realconst: data.alloc(static_cast<tai_realconst*>(item)->save_size); break;
      case ait_directive: {
        auto* d = static_cast<tai_directive*>(item);
        switch (d->directive) {
          case asd_indirect_symbol:
          case asd_reference:
          case asd_weak_reference:
          case asd_weak_definition: break;
          case asd_lazy_reference:
            if (d->directive_text.empty()) report_internal_error(2009112101);
            // The lazy binding is set in this pass alone; the address pass accepts the directive
            // and does nothing more with it.
            data.find_or_create_symbol(d->directive_text)->bind = AB_LAZY;
            break;
          case asd_cpu: select_cpu_type(d->directive_text); break;
          default: report_internal_error(2010011101);
        }
        break;
      }
      case ait_cutobject:
        // The cut item is returned, not stepped over, so that the caller can read its cut place.
        // Without smartlinking it has no effect.
        if (smart) return item;
        break;
      default: break;
    }
  }
  return nullptr;
}

// Lays out the items again with real padding and current instruction sizes. run_passes repeats it
// until the sizes stop changing, so everything done here must give the same result when done
// again. The sections already exist from the size pass.
tai* TInternalAssembler::address_pass(tai* item) {
  TObjData& data = *object_data;
  for (; item != nullptr; item = static_cast<tai*>(item->next)) {
    switch (item->item_kind) {
      case ait_align: {
        auto* align = static_cast<tai_align_abstract*>(item);
        if (align->alignment > 1) {
          const std::uint64_t size = data.current_section->size;
          // Only the gap to the next boundary is taken: at size 13 with alignment 8 the fill is 16
          // - 13 = 3, and at size 16 it is 0.
          align->fill_size = static_cast<std::uint8_t>(align_up_qword(size, align->alignment) - size);
          // The size pass recorded the full alignment at this place and the fill is smaller, so a
          // piece with such an item needs at least two rounds.
          pass_sizes_.push_back(align->fill_size);
          data.alloc(align->fill_size);
        }
        break;
      }
      case ait_section:
        data.set_current_section(static_cast<TObjSection*>(static_cast<tai_section*>(item)->object_section));
        break;
      case ait_string: data.alloc(static_cast<std::uint64_t>(static_cast<tai_string*>(item)->length)); break;
      case ait_instruction: {
        const std::int32_t size = static_cast<tai_cpu_abstract*>(item)->compute_encoded_size(&data);
        pass_sizes_.push_back(size);
        data.alloc(static_cast<std::uint64_t>(size));
        break;
      }
      case ait_datablock: {
        auto* block = static_cast<tai_datablock*>(item);
        const TObjSectionOptions& options = data.current_section->options;
        // A data block reserves space without giving bytes, so it is refused in a section that
        // stores its contents, unless that section is marked sparse.
        if (options.contains(oso_Data) && !options.contains(oso_sparse_data))
          emit_message(asmw_e_allocating_data_only_allowed);
        data.alloc_align(static_cast<std::uint32_t>(bound_alignment(
            size_alignment_class(block->block_size), 0, internal_section_alignment(data.current_section))));
        TObjSymbol* symbol = data.define_asm_symbol(block->symbol);
        data.alloc(static_cast<std::uint64_t>(block->block_size));
        if (symbol != nullptr) symbol->size = static_cast<std::uint64_t>(block->block_size);
        break;
      }
      case ait_symbol: data.define_asm_symbol(static_cast<tai_symbol*>(item)->symbol); break;
      case ait_label: data.define_asm_symbol(static_cast<tai_label*>(item)->label); break;
      case ait_symbol_end: {
        TObjSymbol* symbol = data.symbol_for_asm_symbol(static_cast<tai_symbol_end*>(item)->symbol);
        // The symbol's size is the distance from its offset to the point reached: offset 0x40 with
        // the section at 0x75 gives 0x35. This assumes the current section is still the symbol's
        // own.
        symbol->size = data.current_section->size - symbol->offset;
        break;
      }
      case ait_const: {
        auto* c = static_cast<tai_const*>(item);
        TObjSymbol* start = data.symbol_for_asm_symbol(c->symbol);
        if (start != nullptr && start->section != nullptr && c->end_symbol != nullptr) {
          TObjSymbol* end = data.symbol_for_asm_symbol(c->end_symbol);
          if (end->section != nullptr) {
            // Repeated in every round because the addresses move as long as instructions change
            // size.
            if (start->section == end->section)
              c->value = static_cast<std::int64_t>(end->address() - start->address()) + c->symbol_offset;
            else if (internal_is_leb128(c->const_type) || start->section != data.current_section)
              report_internal_error(200905042);
          }
        }
        const std::int32_t size = c->get_byte_size();
        // Each round overwrites the entry, so the write pass compares with the size of the last
        // round.
        if (internal_is_leb128(c->const_type)) internal_leb128_sizes[c] = size;
        data.alloc(static_cast<std::uint64_t>(size));
        break;
      }
      case ait_realconst: data.alloc(static_cast<tai_realconst*>(item)->save_size); break;
      case ait_stab: {
        auto* stab = static_cast<tai_stab*>(item);
        // In this pass convert_stab only reserves room in the stab sections.
        if (stab->stab_text != nullptr) convert_stab(stab);
        break;
      }
      case ait_directive: {
        auto* d = static_cast<tai_directive*>(item);
        switch (d->directive) {
          case asd_indirect_symbol:
            if (d->directive_text.empty()) report_internal_error(2009101103);
            // The directive applies to the item directly before it in the list, which must be a
            // symbol.
            if (!set_indirect_symbol(static_cast<tai*>(item->previous), d->directive_text))
              report_internal_error(2009101102);
            break;
          case asd_reference:
          // Nothing to lay out: the weak bindings are set by the write pass and the lazy one by
          // the size pass.
          case asd_lazy_reference:
          case asd_weak_reference:
          case asd_weak_definition:
          case asd_thumb_func:
          case asd_code: break;
          case asd_cpu: select_cpu_type(d->directive_text); break;
          default: report_internal_error(2010011102);
        }
        break;
      }
      case ait_cutobject:
        if (smart) return item;
        break;
      default: break;
    }
  }
  return nullptr;
}

// Walks the items a last time and emits bytes and relocations. Each item must take exactly the
// room it had in the last address round, because labels and symbols keep the offsets they got
// there. Returns the stopping item in the same way as the other passes.
tai* TInternalAssembler::write_pass(tai* item) {
  TObjData& data = *object_data;
  for (; item != nullptr; item = static_cast<tai*>(item->next)) {
    switch (item->item_kind) {
      case ait_align: {
        auto* align = static_cast<tai_align_abstract*>(item);
        // The fill was measured from the start of the section, so the final address is aligned
        // only if the section itself is aligned at least as strictly.
        if (internal_section_alignment(data.current_section) < align->alignment) report_internal_error(2012072301);
        // A section with oso_Data stores real bytes, and the filler is told whether they lie among
        // executable code. Other sections only count the space.
        if (data.current_section->options.contains(oso_Data)) {
          tfillbuffer buffer;
          const bool code = data.current_section->options.contains(oso_executable);
          data.write_bytes(align->get_fill_bytes(buffer, code), align->fill_size);
        } else {
          data.alloc(align->fill_size);
        }
        break;
      }
      case ait_section:
        data.set_current_section(static_cast<TObjSection*>(static_cast<tai_section*>(item)->object_section));
        break;
      case ait_string: {
        auto* s = static_cast<tai_string*>(item);
        data.write_bytes(s->bytes, static_cast<std::uint64_t>(s->length));
        break;
      }
      case ait_instruction: static_cast<tai_cpu_abstract*>(item)->write_encoded_bytes(&data); break;
      case ait_datablock: {
        auto* block = static_cast<tai_datablock*>(item);
        object_output->add_symbol_to_archive_index(data.symbol_for_asm_symbol(block->symbol));
        data.alloc_align(static_cast<std::uint32_t>(bound_alignment(
            size_alignment_class(block->block_size), 0, internal_section_alignment(data.current_section))));
        data.define_asm_symbol(block->symbol);
        data.alloc(static_cast<std::uint64_t>(block->block_size));
        break;
      }
      // Symbols and labels are not defined again here; they are only entered in the archive index
      // with the position the address pass gave them.
      case ait_symbol:
        object_output->add_symbol_to_archive_index(data.symbol_for_asm_symbol(static_cast<tai_symbol*>(item)->symbol));
        break;
      case ait_label:
        object_output->add_symbol_to_archive_index(data.symbol_for_asm_symbol(static_cast<tai_label*>(item)->label));
        break;
      case ait_symbol_end: {
        TObjSymbol* symbol = data.symbol_for_asm_symbol(static_cast<tai_symbol_end*>(item)->symbol);
        symbol->size = data.current_section->size - symbol->offset;
        break;
      }
      case ait_directive: {
        auto* d = static_cast<tai_directive*>(item);
        // The weak binding is set only in this pass and replaces whatever binding the symbol had.
        if (d->directive == asd_weak_reference || d->directive == asd_weak_definition)
          data.find_or_create_symbol(d->directive_text)->bind = AB_WEAK_EXTERNAL;
        else if (d->directive == asd_cpu)
          select_cpu_type(d->directive_text);
        break;
      }
      case ait_const: {
        auto* c = static_cast<tai_const*>(item);
        TObjSymbol* start = data.symbol_for_asm_symbol(c->symbol);
        TObjSymbol* end = data.symbol_for_asm_symbol(c->end_symbol);
        bool relative = false;
        // With both ends known the value is computed once more from the final addresses. If the
        // ends lie in different sections, the number alone is not enough, and relative selects a
        // relocation below.
        if (start != nullptr && end != nullptr) {
          c->value = static_cast<std::int64_t>(end->address() - start->address()) + c->symbol_offset;
          relative = start->section != end->section;
        }
        const std::int32_t size = c->get_byte_size();
        switch (c->const_type) {
          case aitconst_64bit:
          case aitconst_32bit:
          case aitconst_16bit:
          case aitconst_8bit:
          case aitconst_16bit_unaligned:
          case aitconst_32bit_unaligned:
          case aitconst_64bit_unaligned:
            // Three cases: a single symbol becomes an absolute relocation with symbol_offset
            // added, a pair in different sections a relative relocation, and anything else a plain
            // number.
            if (start != nullptr && end == nullptr) {
              data.write_relocated_value(c->symbol_offset, static_cast<std::uint32_t>(size), start, RELOC_ABSOLUTE);
            } else if (relative) {
              // The relocation measures from the end of the field, while the constant counts from
              // start. The distance from start to the field's end is therefore added: with the
              // section at 0x20, a 4-byte field, start at address 0x10 and offset 0, that is 4 +
              // 0x20 - 0x10 = 0x14.
              data.write_relocated_value(c->symbol_offset + size +
                                             static_cast<std::int64_t>(data.current_section->size) -
                                             static_cast<std::int64_t>(start->address()),
                                         static_cast<std::uint32_t>(size), end, RELOC_RELATIVE);
            } else {
              std::uint8_t bytes[8];
              // The lowest byte comes first whatever the host's byte order: 0x12345678 in 4 bytes
              // gives 78 56 34 12.
              for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(c->value) >> (8 * i));
              // Only the first size bytes are reversed, so the same value becomes 12 34 56 78.
              // Swapping all eight would bring the unused upper bytes to the front.
              if (object_byte_order_differs())
                for (int i = 0; i < size / 2; ++i) std::swap(bytes[i], bytes[size - 1 - i]);
              data.write_bytes(bytes, static_cast<std::uint64_t>(size));
            }
            break;
          case aitconst_uleb128bit:
          case aitconst_sleb128bit: {
            std::uint8_t bytes[16];
            const std::int32_t length = c->const_type == aitconst_uleb128bit
                                            ? write_unsigned_leb128(static_cast<aword>(c->value), bytes)
                                            : write_signed_leb128(static_cast<aint>(c->value), bytes);
            const auto sized = internal_leb128_sizes.find(c);
            // A length other than the reserved one would shift everything behind it. In unsigned
            // form 127 takes one byte and 128 takes two, so a small change of the value can
            // matter.
            if (sized == internal_leb128_sizes.end() || sized->second != length) report_internal_error(200709271);
            data.write_bytes(bytes, static_cast<std::uint64_t>(length));
            break;
          }
          case aitconst_rva_symbol:
            data.write_relocated_value(c->symbol_offset,
                                       target_system.system == system_x86_64_win64 ? 4 : build_pointer_size, start,
                                       RELOC_RVA);
            break;
          case aitconst_secrel32_symbol: data.write_relocated_value(c->symbol_offset, 4, start, RELOC_SECREL32); break;
          case aitconst_gotoff_symbol: data.write_relocated_value(c->symbol_offset, 4, start, RELOC_GOTOFF); break;
          case aitconst_darwin_dwarf_delta32:
          case aitconst_darwin_dwarf_delta64: {
            std::uint8_t bytes[8];
            for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(c->value) >> (8 * i));
            data.write_bytes(bytes, static_cast<std::uint64_t>(size));
            break;
          }
          case aitconst_half16bit:
          case aitconst_gs: {
            // The field holds half the value in two bytes, lowest first: 0x100 is halved to 0x80
            // and written as 80 00.
            const std::uint16_t half = static_cast<std::uint16_t>(c->value / 2);
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(half), static_cast<std::uint8_t>(half >> 8)};
            data.write_bytes(bytes, 2);
            break;
          }
          default: report_internal_error(200603254);
        }
        break;
      }
      case ait_realconst: {
        auto* r = static_cast<tai_realconst*>(item);
        std::uint8_t bytes[16] = {};
        std::uint32_t length = 0;
        switch (r->real_type) {
          case aitrealconst_s32bit:
            length = 4;
            std::memcpy(bytes, &r->value.s32val, 4);
            break;
          case aitrealconst_s64bit:
            length = 8;
            std::memcpy(bytes, &r->value.s64val, 8);
            break;
          case aitrealconst_s64comp:
            length = 8;
            std::memcpy(bytes, &r->value.s64compval, 8);
            break;
#if defined(QXC_CPU_I386)
          case aitrealconst_s80bit: {
            length = 10;
            std::memcpy(bytes, &r->value.s80val, 10);
            break;
          }
#endif
          default: report_internal_error(2015030501);
        }
        data.write_bytes(bytes, length);
        // The sizing passes reserved save_size bytes, so the rest is filled up with zeros: a
        // 10-byte value with a save_size of 12 gets 2 of them.
        if (r->save_size > length) data.current_section->write_zeros(r->save_size - length);
        break;
      }
      case ait_stab: {
        auto* stab = static_cast<tai_stab*>(item);
        if (stab->stab_text != nullptr) convert_stab(stab);
        break;
      }
      case ait_symbolpair: {
        auto* pair = static_cast<tai_symbolpair*>(item);
        // Makes the first symbol stand at the place of the second. The value's offset and section
        // are copied as they are at this moment, not linked, so a later change to the second
        // symbol would not carry over.
        if (pair->pair_kind == spk_set) {
          TObjSymbol* symbol = data.find_or_create_symbol(std::string(pair->pair_symbol.view()));
          TObjSymbol* value = data.find_or_create_symbol(std::string(pair->pair_value.view()));
          symbol->offset = value->offset;
          symbol->section = value->section;
        }
        break;
      }
      case ait_cutobject:
        if (smart) return item;
        break;
      default: break;
    }
  }
  return nullptr;
}

bool TInternalAssembler::set_indirect_symbol(tai* item, const std::string& name) {
  // A missing item or one of another kind yields false, which the address pass turns into an
  // internal error.
  if (item == nullptr || item->item_kind != ait_symbol) return false;
  TObjSymbol* symbol = object_data->symbol_for_asm_symbol(static_cast<tai_symbol*>(item)->symbol);
  symbol->size = 0;
  // The target may not be known to this object yet. It is then entered with no type and no
  // binding, so that the indirect symbol has something to point to.
  auto* target = static_cast<TObjSymbol*>(object_data->symbols->find_by_name(shortstring(name)));
  if (target == nullptr) {
    target = object_data->symbol_class->construct(object_data->symbols, shortstring(name));
    target->symbol_type = AT_NONE;
    target->bind = AB_NONE;
  }
  symbol->indirect_symbol = target;
  return true;
}

// ---------------------------------------------------------------------------
// Stabs.

std::int64_t TInternalAssembler::parse_stab_value(const char* text, TObjSymbol*& symbol) {
  // Adds up numbers and at most two symbols, as in "name+4" or "end-start". The result is the
  // numeric part, and symbol is the one left to relocate against, or null if none is left. With
  // end at 0x30 and start at 0x10, "end-start+2" gives 0x22 and a null symbol.
  symbol = nullptr;
  TObjSymbol* second = nullptr;
  std::int64_t value = 0;
  bool negative = false;
  const char* p = text;
  while (*p != '\0') {
    const char c = *p;
    if (c == ' ') {
      ++p;
    } else if (c == '+') {
      negative = false;
      ++p;
    } else if (c == '-') {
      negative = true;
      ++p;
    } else if (c >= '0' && c <= '9') {
      std::int64_t number = 0;
      while (*p >= '0' && *p <= '9') {
        number = number * 10 + (*p - '0');
        // Checked after every digit, so the 64-bit number is stopped just past 32 bits, long
        // before it could overflow.
        if (number > 0xFFFFFFFFLL) report_internal_error(200702251);
        ++p;
      }
      value += negative ? -number : number;
      // A sign holds for one term only; the next term counts as positive unless it has its own
      // minus.
      negative = false;
    } else if (c == '.' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      // The first character decides that this is a name. After that everything up to a space, a
      // sign or the end belongs to it, including characters that could not begin one.
      std::string name;
      while (*p != '\0' && *p != ' ' && *p != '+' && *p != '-') name += *p++;
      if (name.size() > 255) report_internal_error(200509187);
      TObjSymbol* found = object_data->find_or_create_symbol(name);
      if (symbol == nullptr) {
        if (negative && found->section != nullptr) report_internal_error(2007032204);
        symbol = found;
      } else {
        if (second != nullptr) report_internal_error(2007032201);
        // A second symbol is accepted only when it is subtracted and lies in the same section as
        // the first. Only then is the distance a fixed number that needs no relocation.
        if (!negative) report_internal_error(2007032203);
        if (symbol->section == nullptr) report_internal_error(2007032202);
        if (found->section != symbol->section) report_internal_error(2005091810);
        second = found;
      }
      negative = false;
    } else {
      report_internal_error(200509189);
    }
  }
  if (second != nullptr) {
    value += static_cast<std::int64_t>(symbol->address() - second->address());
    // The symbols have cancelled out into a number, and the null tells the caller that no symbol
    // remains.
    symbol = nullptr;
  }
  return value;
}

namespace {

// The string of a stab as the assembler reads it: backslash sequences
// (octal, hexadecimal, the letters and an escaped character) resolved.  p
// stands after the opening quote and ends after the closing one; false
// when the closing quote is missing.
bool internal_read_stab_string(const char*& p, std::string& out) {
  while (*p != '\0' && *p != '"') {
    if (*p != '\\') {
      out.push_back(*p++);
      continue;
    }
    ++p;
    const char c = *p;
    // The text ends right after a backslash, so the closing quote can't follow.
    if (c == '\0') return false;
    if (c >= '0' && c <= '7') {
      int value = 0;
      // Takes one to three octal digits: \101 is 1*64 + 0*8 + 1 = 65, the letter A. A fourth digit
      // is an ordinary character again.
      for (int i = 0; i < 3 && *p >= '0' && *p <= '7'; ++i) value = value * 8 + (*p++ - '0');
      out.push_back(static_cast<char>(value));
      continue;
    }
    ++p;
    switch (c) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'x': {
        int value = 0;
        while (std::isxdigit(static_cast<unsigned char>(*p)) != 0) {
          const char h = *p++;
          // Setting bit 0x20 turns an upper-case letter into its lower-case form, so A and a both
          // give 10; \x41 becomes 4 * 16 + 1 = 65.
          value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        out.push_back(static_cast<char>(value));
        break;
      }
      // Escaped quotes and backslashes end up here, which is why an escaped quote does not close
      // the string.
      default: out.push_back(c); break;
    }
  }
  if (*p != '"') return false;
  ++p;
  return true;
}

}  // namespace

// Turns one stab directive into a 12-byte entry plus, if it has one, its string. The text reads as
// an optional quoted string, then type, other, description and value, separated by commas. It runs
// in every address round, where it only reserves room, and once in the write pass, where it
// writes.
void TInternalAssembler::convert_stab(const tai_stab* stab) {
  TObjData& data = *object_data;
  // Without debug information the object has no stab sections.
  if (data.stab_section == nullptr) return;
  const char* p = stab->stab_text;
  std::string string_part;
  if (stab->stab_type == stab_stabs && *p == '"') {
    ++p;
    if (!internal_read_stab_string(p, string_part)) report_internal_error(200509181);
    while (*p == ' ') ++p;
    if (*p != ',') report_internal_error(200509181);
    ++p;
  }
  if (data.current_pass == 1) {
    // The entry is 12 bytes: the 8 written directly below and 4 for the relocated value. A string
    // takes one more byte for its ending zero, so "abc" needs 4, while an empty one takes nothing
    // and its entry keeps string offset 0.
    data.stab_section->alloc(12);
    if (!string_part.empty()) data.stab_string_section->alloc(string_part.size() + 1);
    return;
  }
  auto read_number = [&p](std::int32_t code) {
    while (*p == ' ') ++p;
    if (*p < '0' || *p > '9') report_internal_error(code);
    std::uint64_t n = 0;
    while (*p >= '0' && *p <= '9') n = n * 10 + static_cast<std::uint64_t>(*p++ - '0');
    return n;
  };
  auto read_comma = [&p](std::int32_t code) {
    while (*p == ' ') ++p;
    if (*p != ',') report_internal_error(code);
    ++p;
  };
  tstabentry entry{};
  entry.type = static_cast<std::uint8_t>(read_number(200509182));
  read_comma(200509183);
  entry.other = static_cast<std::uint8_t>(read_number(200509184));
  read_comma(200509185);
  entry.description = static_cast<std::uint16_t>(read_number(200509186));
  std::int64_t value = 0;
  TObjSymbol* symbol = nullptr;
  while (*p == ' ') ++p;
  // The value may be missing; it then stays 0 with no symbol.
  if (*p == ',') {
    std::string rest(p + 1);
    value = parse_stab_value(rest.c_str(), symbol);
  }
  if (!string_part.empty()) {
    // The offset has to be read before the string is appended, because that moves the end of the
    // section.
    entry.string_offset = static_cast<std::uint32_t>(data.stab_string_section->size);
    data.stab_string_section->write_data(string_part.data(), string_part.size());
    const std::uint8_t zero = 0;
    data.stab_string_section->write_data(&zero, 1);
  }
  // The swap must come before the entry is copied into the section.
  swap_stab_entry(entry);
  // The stab is written in the middle of the code's own items, so the section in use is kept and
  // restored at the end. Otherwise the items after it would land among the stabs.
  TObjSection* previous = data.current_section;
  data.set_current_section(data.stab_section);
  data.write_bytes(&entry, 8);
  if (stab->stab_type == stab_stabd && previous != nullptr) {
    // The value is the address reached in the section of the code.
    data.stab_section->add_section_relocation(previous, static_cast<std::int64_t>(previous->size), 4,
                                              RELOC_ABSOLUTE);
  } else {
    data.write_relocated_value(value, 4, symbol, RELOC_ABSOLUTE);
  }
  data.set_current_section(previous);
}

// ---------------------------------------------------------------------------
// Objects.

tai* TInternalAssembler::walk(tai* (TInternalAssembler::*pass)(tai*), tai* first, bool all_lists) {
  // A smartlinking piece stays within one list: the pass runs from first to a cut item or the
  // list's end. A whole object starts again at the first list in every pass and ignores first.
  if (!all_lists) return (this->*pass)(first);
  current_list_index = 0;
  tai* item = nullptr;
  while (advance_to_next_list(item)) item = (this->*pass)(item);
  return nullptr;
}

// Runs the size pass once, the address pass until the sizes settle, and the write pass once.
// Returns false as soon as a pass ends with errors counted, and the later passes are then not run.
// stop is set only by the write pass and names the item where the next piece goes on.
bool TInternalAssembler::run_passes(tai* first, bool all_lists, TAsmSectiontype start_type,
                                    const std::string& start_name, TAsmSectionOrder start_order,
                                    bool open_before_writing, tai*& stop) {
  TObjData& data = *object_data;
  // The map is keyed by item addresses, so entries of an earlier piece or object must not remain.
  internal_leb128_sizes.clear();
  // Each pass starts in the start section (the code section of a whole
  // object) and a whole object's ends in its code section.
  auto start_section = [&] {
    // sec_none means that no start section is known, and none is created then.
    if (start_type != sec_none) data.create_section_of_type(start_type, start_name, start_order);
  };
  auto end_section = [&] {
    if (all_lists) data.create_section_of_type(sec_code, "", secorder_default);
  };
  auto sizing_pass = [&](std::uint8_t pass, std::uint8_t definition_pass, tai* (TInternalAssembler::*walker)(tai*)) {
    data.current_pass = pass;
    // This number is passed separately from current_pass, because the address rounds share pass 1
    // but need different definition numbers.
    data.definition_pass = definition_pass;
    data.reset_sections();
    data.begin_size_pass();
    start_section();
    // The list must hold the sizes of this pass alone, since it is compared entry by entry with
    // that of the pass before.
    pass_sizes_.clear();
    walk(walker, first, all_lists);
    end_section();
    data.end_size_pass();
    return current_error_count() == 0;
  };
  if (!sizing_pass(0, 0, &TInternalAssembler::size_pass)) return false;
  // Jumps grow where their targets are too far for the short form, which
  // moves the code after them: the sizing is repeated until it settles.
  for (int round = 0;; ++round) {
    std::vector<std::int32_t> previous = std::move(pass_sizes_);
    // The rounds alternate between 1 and 3, so two rounds in a row never carry the same number,
    // nor the 0 and 2 of the other passes.
    if (!sizing_pass(1, round % 2 == 0 ? 1 : 3, &TInternalAssembler::address_pass)) return false;
    // Equal lists mean that every fill and every instruction kept its size: [2, 5, 3] after [2, 2,
    // 3] asks for another round, [2, 5, 3] twice ends the loop.
    if (pass_sizes_ == previous) break;
    // Sizes that keep changing end in an internal error instead of an endless loop.
    if (round > 1000) report_internal_error(2026122902);
  }
  // The write pass adds symbols to the archive index of the output, so the file of a smartlinking
  // piece is started first. A whole object is started by write_single_object after the passes.
  if (open_before_writing) object_output->start_object_file(obj_file_name);
  // Pass 2 is what makes convert_stab write its entries instead of reserving room.
  data.current_pass = 2;
  data.definition_pass = 2;
  data.reset_sections();
  data.begin_write_pass();
  start_section();
  stop = walk(&TInternalAssembler::write_pass, first, all_lists);
  end_section();
  data.end_write_pass();
  return current_error_count() == 0;
}

// The object file is started only after all passes have succeeded, so a module with errors doesn't
// get that far. The output is built on the writer and the data is made by the output, hence the
// order of freeing: data, output, writer.
void TInternalAssembler::write_single_object() {
  tobjectwriter* file_writer = create<tobjectwriter>();
  try {
    object_output = object_output_class->construct(file_writer);
    object_data = object_output->create_object_data(obj_file_name);
    tai* stop = nullptr;
    if (run_passes(nullptr, true, sec_code, "", secorder_default, false, stop)) {
      object_output->start_object_file(obj_file_name);
      object_output->write_object_file(object_data);
    }
  } catch (...) {
    // The same clean-up as on the normal way out. The pointers are set to null because the
    // destructor frees them as well.
    free_object(object_data);
    object_data = nullptr;
    free_object(object_output);
    object_output = nullptr;
    free_object(file_writer);
    throw;
  }
  free_object(object_data);
  object_data = nullptr;
  free_object(object_output);
  object_output = nullptr;
  free_object(file_writer);
}

// Each piece gets its own object data and its own run of the passes, while one output and one
// writer serve them all. A piece ends at a cut item or at the end of its list.
void TInternalAssembler::write_smartlink_objects() {
  tobjectwriter* file_writer = nullptr;
  // When the assembler files are kept or the target needs a separate archiver, the pieces are
  // written by a plain object writer; otherwise they go straight into the library.
  if (current_settings.global_switches.contains(cs_asm_leave) || asm_info->flags.contains(af_needar))
    file_writer = create<tobjectwriter>();
  else
    file_writer = archive_writer_class->construct_library_writer(
        active_module != nullptr ? active_module->static_library_file_name : obj_file_name + ".a");
  try {
    next_smart_name(cut_normal);
    object_output = object_output_class->construct(file_writer);
    // The first piece has no start section and relies on its own section items.
    TAsmSectiontype start_type = sec_none;
    std::string start_name;
    TAsmSectionOrder start_order = secorder_default;
    current_list_index = 0;
    tai* item = nullptr;
    // Without lists the item stays null and the loop is not entered.
    advance_to_next_list(item);
    while (item != nullptr) {
      object_data = object_output->create_object_data(obj_file_name);
      tai* stop = nullptr;
      // After errors the loop ends with object_data still set; it is freed after the try block.
      if (!run_passes(item, false, start_type, start_name, start_order, true, stop)) break;
      object_output->write_object_file(object_data);
      free_object(object_data);
      object_data = nullptr;
      // stop is the cut item, or null if the list ended there, in which case the next list
      // supplies the item.
      item = stop;
      if (!advance_to_next_list(item)) break;
      // A piece that ended with its list has no cut item, so the place is cut_normal unless a cut
      // item turns up among the items skipped next.
      TCutPlace place = item->item_kind == ait_cutobject ? static_cast<tai_cutobject*>(item)->cut_place : cut_normal;
      // The items between pieces: the last cut item gives the place, a
      // section item the start section of the next piece.
      while (item != nullptr && (item->item_kind == ait_section || item->item_kind == ait_comment ||
                                 item->item_kind == ait_cutobject || item->item_kind == ait_marker)) {
        // The skipped items never reach the passes, so a section named between two pieces would be
        // lost if it weren't remembered here. The values stay in force for later pieces until
        // another section item is met at this point.
        if (item->item_kind == ait_section) {
          auto* section = static_cast<tai_section*>(item);
          start_type = section->section_type;
          start_name = std::string(section->section_name.view());
          start_order = section->section_order;
        } else if (item->item_kind == ait_cutobject) {
          place = static_cast<tai_cutobject*>(item)->cut_place;
        }
        item = static_cast<tai*>(item->next);
      }
      // The skipping may have reached the end of the list. The next name is taken only when there
      // is an item left to put in the piece.
      if (!advance_to_next_list(item)) break;
      next_smart_name(place);
    }
  } catch (...) {
    // Frees the piece in progress too, if the exception came in the middle of one, before passing
    // the exception on.
    free_object(object_data);
    object_data = nullptr;
    free_object(object_output);
    object_output = nullptr;
    free_object(file_writer);
    throw;
  }
  free_object(object_data);
  object_data = nullptr;
  free_object(object_output);
  object_output = nullptr;
  free_object(file_writer);
}

}  // namespace qxc
