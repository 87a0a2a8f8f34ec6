// The i386 ELF description, the executable output's PLT, GOT and
// relocations, and the internal ELF assembler's registration.
#include "formats/cpuelf.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "driver/messageout.h"
#include "output/ogelf.h"

namespace qxc {

// Yields the ELF number for a relocation of either origin. The compiler's own kinds are translated
// by the switch; scan_relocation and apply_section_relocations both call this, so they decide on
// the same number.
std::uint32_t i386_elf_relocation_type(const TObjRelocation& relocation) {
  // A raw relocation already carries an ELF number in reloc_type. This test has to come first,
  // because the cast below would read that number as a TObjRelocationType and pick an unrelated
  // case.
  if ((relocation.flags & TObjRelocation::flag_raw) != 0) return relocation.reloc_type;
  switch (static_cast<TObjRelocationType>(relocation.reloc_type)) {
    case RELOC_ABSOLUTE: return R_386_32;
    case RELOC_RELATIVE: return R_386_PC32;
    case RELOC_GOT32: return R_386_GOT32;
    case RELOC_PLT32: return R_386_PLT32;
    case RELOC_GOTPC: return R_386_GOTPC;
    case RELOC_GOTOFF: return R_386_GOTOFF;
    // A displacement relative to a symbol of another section, which in
    // i386 code is the global offset table: the offset from its start.
    case RELOC_PIC_PAIR: return R_386_GOTOFF;
    case RELOC_NONE: return R_386_NONE;
    default: report_internal_error(2012082301);
  }
}

namespace {

std::string i386_elf_relocation_name(std::uint32_t) { return "R_386_?"; }

void i386_elf_decode_relocation(TObjRelocation&) {}

constexpr tsystemset i386_elf_targets{system_i386_linux,   system_i386_freebsd,  system_i386_netbsd,
                                      system_i386_openbsd, system_i386_solaris,  system_i386_beos,
                                      system_i386_haiku,   system_i386_netwlibc, system_i386_embedded,
                                      system_i386_android, system_x86_6432_linux};

}  // namespace

const tasminfo i386_elf_assembler_info = {
    as_i386_elf32, "ELF", "", "", i386_elf_targets,
    tasmflagset{af_outputbinary, af_smartlink_sections, af_supports_dwarf}, ".L", "", '$'};

// Starts from a fresh TElfTarget, so a field not assigned below has its default and nothing
// survives from a target installed earlier.
void install_i386_elf_target() {
  elf_target = TElfTarget{};
  elf_target.page_size = 0x1000;
  elf_target.image_base = 0x08048000;
  elf_target.machine = 3;  // EM_386
  // i386 relocation records have no addend field. The addend sits in the four bytes being
  // relocated, which is why apply_section_relocations reads the field before it stores anything
  // there.
  elf_target.uses_rela = false;
  // The position in this list is the index in elf_target.dynamic_reloc_types, so reordering it
  // changes which type is found under each index.
  const std::uint8_t dynamic_types[5] = {R_386_RELATIVE, R_386_GLOB_DAT, R_386_JMP_SLOT, R_386_COPY,
                                         R_386_IRELATIVE};
  for (int i = 0; i < 5; ++i) elf_target.dynamic_reloc_types[i] = dynamic_types[i];
  elf_target.reloc_type_name = &i386_elf_relocation_name;
  elf_target.encode_reloc_type = &i386_elf_relocation_type;
  elf_target.decode_reloc = &i386_elf_decode_relocation;
}

void cpuelf_initialisation() {
  add_assembler_to_registry(i386_elf_assembler_info, &TElfAssembler_record);
  elf_exe_output_class = &TElfExeOutput386_record;
  install_i386_elf_target();
}

// ---------------------------------------------------------------------------
// The executable output.

namespace {

// Writes in the target's byte order. memcpy makes this work for a destination of any alignment.
void i386_put_u32(std::uint8_t* bytes, std::uint32_t value) {
  if (object_byte_order_differs()) value = swap_object_u32(value);
  std::memcpy(bytes, &value, 4);
}

std::uint32_t i386_get_u32(const std::uint8_t* bytes) {
  std::uint32_t value;
  std::memcpy(&value, bytes, 4);
  return object_byte_order_differs() ? swap_object_u32(value) : value;
}

void i386_write_bytes(TObjSection* section, std::initializer_list<std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) section->write_data(&b, 1);
}

void i386_write_u32(TObjSection* section, std::uint32_t value) {
  std::uint8_t bytes[4];
  i386_put_u32(bytes, value);
  section->write_data(bytes, 4);
}

// An executable section counts as read-only even when it also has the write option.
// scan_relocation uses this to decide whether the dynamic linker would have to patch such a
// section.
bool i386_read_only(const TObjSection* section) {
  return section->options.contains(oso_executable) || !section->options.contains(oso_write);
}

// The relocation types the linker applies.
bool i386_linker_applies(std::uint32_t type) {
  // A newly supported type needs an entry here as well as a case in apply_section_relocations;
  // without the entry, scan_relocation reports it as unsupported and reserves nothing for it.
  switch (type) {
    case R_386_NONE:
    case R_386_32:
    case R_386_PC32:
    case R_386_GOT32:
    case R_386_GOT32X:
    case R_386_PLT32:
    case R_386_GOTOFF:
    case R_386_GOTPC:
    case R_386_TLS_IE:
    case R_386_TLS_LE:
    case R_386_TLS_LE_32: return true;
    default: return false;
  }
}

// The relocation's field lies in its section's data; an object read from a
// file may say otherwise (error 9054, naming the section).
bool i386_field_in_section(TObjSection* section, const TObjRelocation* relocation) {
  // The offset is compared with the size first, so the subtraction cannot go below zero. All four
  // bytes must fit: in a section of 10 bytes, offset 6 leaves 4 and passes, offset 7 leaves 3 and
  // fails.
  if (section->data != nullptr && relocation->data_offset <= section->size && section->size - relocation->data_offset >= 4)
    return true;
  emit_message2(exec_e_relocation_outside_section, std::to_string(relocation->data_offset), section->full_name());
  return false;
}

}  // namespace

// The pass over relocations before layout. It records how symbols are used, allocates GOT slots
// and reserves space for dynamic records; apply_section_relocations later fills in what was set
// aside here, so the conditions in both methods must agree.
void TElfExeOutput386::scan_relocation(TObjSection* section, TObjRelocation* relocation) {
  const TObjRelocationType kind = relocation->effective_type();
  if (kind == RELOC_ZERO || kind == RELOC_NONE) return;
  const std::uint32_t type = i386_elf_relocation_type(*relocation);
  // What an object file brings is checked before anything is laid out.
  if (!i386_linker_applies(type)) {
    emit_message2(exec_e_unsupported_relocation_type, std::to_string(type), section->full_name());
    return;
  }
  if (!i386_field_in_section(section, relocation)) return;
  TObjSymbol* symbol = relocation->symbol;
  TExeSymbol* exe_symbol = exe_symbol_of(symbol);
  // 1. How the symbol is referred to: through the PLT, or by its address
  // (which an imported variable gets through a copy in the image).
  if (exe_symbol != nullptr) {
    if (type == R_386_PLT32) {
      exe_symbol->format_flags |= exe_symbol_called_through_plt;
    } else if (type == R_386_32 || type == R_386_GOTOFF ||
               (type == R_386_PC32 && exe_symbol->object_symbol->symbol_type != AT_FUNCTION)) {
      exe_symbol->format_flags |= exe_symbol_referenced_as_data;
    }
  }
  // 2. GOT slots.
  // GOT32X, which the GNU assembler and clang write for loads from a slot
  // that a linker may relax, is taken as GOT32: the slot is used as is.
  if (type == R_386_GOT32 || type == R_386_GOT32X || type == R_386_TLS_IE) {
    // A slot is found through its symbol, so a relocation that names just a section cannot have
    // one.
    if (symbol == nullptr) report_internal_error(2012060902);
    allocate_got_entry(symbol);
  }
  // 3. Dynamic records of a shared library.
  if (!is_shared_library) return;
  bool dynamic = false;
  // A library's load address is unknown at link time, so each absolute address needs a dynamic
  // record. Without a dynamic index that record is R_386_RELATIVE, which is what the counter
  // tracks.
  if (type == R_386_32) {
    dynamic = true;
    if (exe_symbol == nullptr || exe_symbol->dynamic_index == 0) ++relative_relocation_count;
  } else if (type == R_386_PC32 && symbol != nullptr &&
             (symbol->section == nullptr || symbol->section->options.contains(oso_plt))) {
    if (exe_symbol == nullptr || exe_symbol->dynamic_index == 0) report_internal_error(2012101201);
    dynamic = true;
  }
  if (!dynamic) return;
  if (i386_read_only(section)) text_relocations = true;
  // Reserves room for one record while sizes can still change. The set remembers the relocation by
  // its pointer, so the same object must still exist when apply_section_relocations looks it up
  // and writes the record.
  dynamic_relocation_section->alloc(dynamic_relocation_section->entry_size);
  dynamic_relocations_.insert(relocation);
}

// Both forms fill 16 bytes: two instructions of 6 bytes and four of padding. The shared form
// addresses the table through %ebx, since it cannot contain absolute addresses.
void TElfExeOutput386::write_first_plt_entry() {
  if (is_shared_library) {
    // push 4(%ebx); jmp *8(%ebx)
    i386_write_bytes(plt_section, {0xFF, 0xB3, 0x04, 0x00, 0x00, 0x00, 0xFF, 0xA3, 0x08, 0x00, 0x00, 0x00});
  } else {
    // push the second word of the table; jump through the third
    i386_write_bytes(plt_section, {0xFF, 0x35});
    plt_section->add_section_relocation(got_plt_section, 4, 4, RELOC_ABSOLUTE);
    i386_write_bytes(plt_section, {0xFF, 0x25});
    plt_section->add_section_relocation(got_plt_section, 8, 4, RELOC_ABSOLUTE);
  }
  i386_write_bytes(plt_section, {0x90, 0x90, 0x90, 0x90});
}

void TElfExeOutput386::write_plt_entry(TExeSymbol* symbol) {
  // Both sizes are read before anything is appended, so they are the offsets of the slot and the
  // record that this call adds at its end. Entry, slot and record must therefore be added
  // together.
  const std::uint32_t slot = static_cast<std::uint32_t>(got_plt_section->size);
  const std::uint32_t record = static_cast<std::uint32_t>(plt_relocation_section->size);
  if (is_shared_library) {
    i386_write_bytes(plt_section, {0xFF, 0xA3});  // jmp *slot(%ebx)
    i386_write_u32(plt_section, slot);
  } else {
    i386_write_bytes(plt_section, {0xFF, 0x25});  // jmp *slot
    plt_section->add_section_relocation(got_plt_section, slot, 4, RELOC_ABSOLUTE);
  }
  i386_write_bytes(plt_section, {0x68});  // push the record's offset
  i386_write_u32(plt_section, record);
  i386_write_bytes(plt_section, {0xE9});  // back to the first entry
  // The displacement counts from the end of the instruction, which is also the end of the entry,
  // back to offset 0. For an entry at 16 the size is 28 here, giving -32 from its end at 32.
  i386_write_u32(plt_section, static_cast<std::uint32_t>(-static_cast<std::int64_t>(plt_section->size + 4)));
  // Until bound, the slot leads to the entry's push.
  got_plt_section->add_section_relocation(plt_section, static_cast<std::int64_t>(plt_section->size) - 10, 4,
                                          RELOC_ABSOLUTE);
  plt_relocation_section->add_section_relocation(got_plt_section, slot, 4, RELOC_ABSOLUTE);
  // The second word of the record holds the symbol index above the low 8 bits and the type in
  // them: index 5 with type 7 gives 0x507.
  i386_write_u32(plt_relocation_section,
                 (static_cast<std::uint32_t>(symbol->dynamic_index) << 8) | R_386_JMP_SLOT);
}

void TElfExeOutput386::handle_non_plt_dynamic_symbol(TExeSymbol* symbol) {
  TElfExeOutput::handle_non_plt_dynamic_symbol(symbol);
}

// Fills a symbol's GOT slot at its first use and adds the dynamic record the slot needs. Slots are
// appended, so their first uses must come in the order in which they were allocated.
void TElfExeOutput386::write_got_entry_once(std::uint32_t type, std::uint32_t value, TObjSymbol* symbol) {
  TExeSymbol* exe_symbol = exe_symbol_of(symbol);
  // got_offset is the slot's offset plus 4, which leaves 0 free to mean that no slot was
  // allocated.
  if (exe_symbol == nullptr || exe_symbol->got_offset == 0) report_internal_error(2012060902);
  // The slot is due just when the section has grown up to its start. With got_offset 8 it is
  // written at size 4; the size is then 8, so later calls for that symbol return here.
  if (got_section->size != exe_symbol->got_offset - 4) return;
  i386_write_u32(got_section, value);
  const std::uint64_t slot = got_section->memory_position + exe_symbol->got_offset - 4;
  if (exe_symbol->dynamic_index != 0) {
    // A TLS slot always holds the variable's offset from the thread
    // pointer, which only the dynamic linker knows for an imported one.
    write_dynamic_relocation(slot, type == R_386_TLS_IE ? R_386_TLS_TPOFF : R_386_GLOB_DAT,
                             static_cast<std::uint32_t>(exe_symbol->dynamic_index), 0);
  } else if (is_shared_library) {
    write_dynamic_relocation(slot, R_386_RELATIVE, 0, value);
  }
}

// Computes the final contents of the relocated fields. It needs the memory positions of all
// sections involved and the results of scan_relocation. Arithmetic is unsigned and wraps at 32
// bits, so negative addends and displacements come out right.
void TElfExeOutput386::apply_section_relocations(TObjSection* section) {
  const bool debug = section->options.contains(oso_debug);
  const std::uint32_t got = global_offset_table_symbol != nullptr
                                ? static_cast<std::uint32_t>(global_offset_table_symbol->address())
                                : 0;
  // On i386 the thread pointer stands at the end of the static TLS block, so thread variables are
  // measured from the segment's end.
  const std::uint32_t tls_end =
      tls_segment != nullptr ? static_cast<std::uint32_t>(tls_segment->memory_position + tls_segment->memory_size) : 0;
  for (std::int32_t i = 0; i < section->relocations->item_count(); ++i) {
    auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(i));
    const TObjRelocationType kind = relocation->effective_type();
    if (kind == RELOC_NONE) continue;
    // Debug sections were not scanned.
    if (!i386_field_in_section(section, relocation)) continue;
    std::uint8_t field[4] = {};
    section->data->seek_to(static_cast<std::uint32_t>(relocation->data_offset));
    // Seeks again before writing, because reading the addend has moved the stream's position past
    // the field.
    const auto store = [&](std::uint32_t value) {
      i386_put_u32(field, value);
      section->data->seek_to(static_cast<std::uint32_t>(relocation->data_offset));
      section->data->write_bytes(field, 4);
    };
    // Handled before the target is looked up, so such a relocation needs neither a symbol nor a
    // section.
    if (kind == RELOC_ZERO) {
      store(0);
      continue;
    }
    const std::uint32_t type = i386_elf_relocation_type(*relocation);
    section->data->read_bytes(field, 4);
    const std::uint32_t addend = i386_get_u32(field);
    TObjSymbol* symbol = relocation->symbol;
    TObjSection* target = nullptr;
    std::uint32_t value = 0;
    if (symbol != nullptr) {
      value = static_cast<std::uint32_t>(symbol->address());
      target = symbol->section;
    } else if (relocation->section != nullptr) {
      value = static_cast<std::uint32_t>(relocation->section->memory_position);
      target = relocation->section;
    } else {
      report_internal_error(2012060702);
    }
    // A section left out of the image has no address. Debug information may still describe it and
    // gets 0; a reference from any other section is an internal error.
    if (target != nullptr && (!target->used || target->exe_section == nullptr)) {
      if (!debug) {
        std::printf("%s references %s\n", section->full_name().c_str(), target->full_name().c_str());
        report_internal_error(2012060703);
      }
      store(0);
      continue;
    }
    // The field's own address in memory, which PC-relative types subtract. With addend -4, value
    // 0x08049000 and place 0x08048100, the stored displacement is 0xEFC.
    const std::uint32_t place = static_cast<std::uint32_t>(section->memory_position + relocation->data_offset);
    const TExeSymbol* exe_symbol = exe_symbol_of(symbol);
    const std::uint32_t dynamic_index = exe_symbol != nullptr ? static_cast<std::uint32_t>(exe_symbol->dynamic_index) : 0;
    const bool dynamic = dynamic_relocations_.count(relocation) != 0;
    // Uses exe_symbol without a check, so it may be called only after write_got_entry_once, which
    // verifies that the symbol and its slot exist.
    const auto slot = [&]() -> std::uint32_t {
      return static_cast<std::uint32_t>(got_section->memory_position + exe_symbol->got_offset - 4);
    };
    switch (type) {
      case R_386_32:
        if (dynamic && dynamic_index != 0) {
          // The field is left alone: it still holds the addend, to which the dynamic linker adds
          // the symbol's address.
          write_dynamic_relocation(place, R_386_32, dynamic_index, 0);
        } else if (dynamic) {
          // R_386_RELATIVE makes the dynamic linker add the load base to the field's contents, so
          // the link-time address has to be stored there as well.
          store(addend + value);
          write_dynamic_relocation(place, R_386_RELATIVE, 0, addend + value);
        } else {
          store(addend + value);
        }
        break;
      case R_386_PC32:
        if (dynamic)
          write_dynamic_relocation(place, R_386_PC32, dynamic_index, 0);
        else
          store(addend + value - place);
        break;
      case R_386_PLT32: store(addend + value - place); break;
      case R_386_GOT32:
      case R_386_GOT32X:
        write_got_entry_once(R_386_GOT32, value, symbol);
        // Stored relative to the global offset table, for code that keeps the table's address in a
        // register. R_386_TLS_IE below stores the slot's absolute address instead.
        store(addend + slot() - got);
        break;
      case R_386_GOTOFF: store(addend + value - got); break;
      case R_386_GOTPC: store(addend + got - place); break;
      case R_386_TLS_IE:
        write_got_entry_once(R_386_TLS_IE, value - tls_end, symbol);
        store(addend + slot());
        break;
      case R_386_TLS_LE:
        if (!is_shared_library) store(value - tls_end);
        break;
      // The opposite sign of R_386_TLS_LE. For a segment ending at 0x1020 and a variable at
      // 0x1008, this type stores 0x18 and R_386_TLS_LE stores -0x18.
      case R_386_TLS_LE_32:
        if (!is_shared_library) store(tls_end - value);
        break;
      default:
        // Only debug sections, which are not scanned, get here with a type
        // of an object file.
        if ((relocation->flags & TObjRelocation::flag_raw) != 0) {
          emit_message2(exec_e_unsupported_relocation_type, std::to_string(type), section->full_name());
          break;
        }
        std::printf("%u\n", type);
        report_internal_error(200604014);
    }
  }
}

// Pairs the class with a function that creates an instance; cpuelf_initialisation installs it as
// the executable output class.
const TExeOutput_class TElfExeOutput386_record = {
    TElfExeOutput386::static_class(), []() -> TExeOutput* { return create<TElfExeOutput386>(); }};

}  // namespace qxc
