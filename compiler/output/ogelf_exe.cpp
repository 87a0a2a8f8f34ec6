// ELF executables and shared objects: the image sections and segments, the
// dynamic sections, the hash table and symbol versions, the address and file
// layout and the writing of the image.
#include <algorithm>
#include <cstring>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "output/ogelf.h"
#include "output/owbase.h"

namespace qxc {

const TExeOutput_class* elf_exe_output_class = nullptr;

// The System V ELF hash, used for the symbol hash table and for the version names. The dynamic
// linker computes the same value when it looks up a name, so each step has to stay exactly as it
// is. For "ab" the value is 0x61 after the first character and 0x610 + 0x62 = 0x672 after the
// second. An empty name hashes to 0.
std::uint32_t elf_hash(std::string_view name) {
  std::uint32_t h = 0;
  for (const char c : name) {
    // The cast makes bytes from 0x80 on count as 128 to 255. With a signed char they would be
    // subtracted and the hash would differ from the dynamic linker's.
    h = (h << 4) + static_cast<unsigned char>(c);
    const std::uint32_t g = h & 0xF0000000u;
    // The top four bits are folded into bits 4 to 7 and then cleared, so h stays below 2^28 and
    // the next shift by four pushes no bit out.
    if (g != 0) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

// ---------------------------------------------------------------------------
// Image sections and segments.

TElfExeSection::~TElfExeSection() {
  // Object sections point back to their image section. The pointers are cleared here so that none
  // is left dangling, but one that already names another image section is left alone.
  for (std::int32_t i = 0; i < object_sections->item_count(); ++i) {
    auto* section = static_cast<TObjSection*>(object_sections->item_at(i));
    if (section->exe_section == this) section->exe_section = nullptr;
  }
}

// The image section takes its ELF type, flags and entry size from the first ELF object section
// that joins while the type is still 0. Later members do not change them, and a caller that passes
// keep_own_properties leaves them untouched.
void TElfExeSection::add_object_section(TObjSection* section, bool keep_own_properties) {
  TExeSection::add_object_section(section, keep_own_properties);
  if (keep_own_properties || section_type != 0 || !section->is_a(TElfObjSection::static_class())) return;
  const auto* elf_section = static_cast<const TElfObjSection*>(section);
  section_type = elf_section->section_type;
  section_flags = elf_section->section_flags;
  entry_size = elf_section->entry_size;
}

const TExeSection_class TElfExeSection_record = {
    TElfExeSection::static_class(), [](TKZHashObjectList* owner, const shortstring& name) -> TExeSection* {
      return create<TElfExeSection>(owner, name);
    }};

// The list of sections does not own its items, because one image section can belong to several
// segments at once: a TLS section is in both PT_TLS and a loadable segment.
TElfSegment::TElfSegment(std::uint32_t type, std::uint32_t flags, std::uint64_t alignment)
    : segment_type(type), segment_flags(flags), alignment(alignment), sections(create<TKZObjectList>(false)) {}

TElfSegment::~TElfSegment() { free_object(sections); }

void TElfSegment::add(TElfExeSection* section) { sections->append(section); }

// ---------------------------------------------------------------------------
// Helpers.

namespace {

constexpr std::uint32_t elf_exe_word = telfclass::word_size;
constexpr std::uint32_t elf_exe_header_size = sizeof(telfclass::header);
// The size of one program header in the file, 56 bytes for ELF64 and 32 for ELF32. The layout
// reserves this much per segment before the headers exist, so it has to match the structures that
// write_executable writes.
constexpr std::uint32_t elf_exe_program_header_size = build_is_64bit ? 56 : 32;


TElfExeSection* elf_exe_section_at(const TKZHashObjectList* list, std::int32_t i) {
  return static_cast<TElfExeSection*>(list->item_at(i));
}

TObjSection* elf_object_section_at(const TExeSection* section, std::int32_t i) {
  return static_cast<TObjSection*>(section->object_sections->item_at(i));
}

// Gives null for a null section as well as for one that was never placed in the image, so callers
// can pass optional sections directly and test the result once.
TElfExeSection* elf_exe_section_of(const TObjSection* section) {
  return section != nullptr ? static_cast<TElfExeSection*>(section->exe_section) : nullptr;
}

std::string elf_exe_name(const TKZHashObject* object) { return std::string(object->name_text().view()); }

// Empties a section that is written again from the start.
void elf_clear_section_data(TObjSection* section) {
  if (section->data != nullptr) section->data->reset_contents();
  section->size = 0;
}

// Stores the value in the byte order of the target. The copy goes through memcpy because the
// destination need not be aligned for a 32-bit access.
void elf_put_u32(std::uint8_t* bytes, std::uint32_t value) {
  if (object_byte_order_differs()) value = swap_object_u32(value);
  std::memcpy(bytes, &value, 4);
}

void elf_write_u32(TObjSection* section, std::uint32_t value) {
  std::uint8_t bytes[4];
  elf_put_u32(bytes, value);
  section->write_data(bytes, 4);
}

void elf_write_u16(TObjSection* section, std::uint16_t value) {
  if (object_byte_order_differs()) value = swap_object_u16(value);
  section->write_data(&value, 2);
}

// An alignment of zero or less counts as 1, so the result can be used for rounding up.
std::uint64_t elf_section_alignment(const TObjSection* section) {
  return section->alignment > 0 ? static_cast<std::uint64_t>(section->alignment) : 1;
}

// True for .tbss-like sections. They describe the zeroed part of each thread's TLS block and take
// up no address range in the loaded image, which the layout has to allow for.
bool elf_exe_is_tls_bss(const TElfExeSection* section) {
  return section->section_type == SHT_NOBITS && (section->section_flags & SHF_TLS) != 0;
}

bool elf_exe_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

bool elf_exe_is_relocation_section(std::uint32_t type) { return type == SHT_REL || type == SHT_RELA; }

// The next entry of the bucket table not above the chain count.
std::uint32_t elf_bucket_count(std::uint32_t chain_count) {
  // The table is ascending, so the last entry that passes the test is the largest one that fits. A
  // chain count of 20 gives 17 buckets, 2 gives 1, and anything from 32771 on gives 32771.
  static const std::uint32_t sizes[] = {1,   3,   17,   37,   67,   97,   131,   197,
                                        263, 521, 1031, 2053, 4099, 8209, 16411, 32771};
  std::uint32_t result = 1;
  for (const std::uint32_t s : sizes)
    if (s <= chain_count) result = s;
  return result;
}

// Symbol types without an ELF counterpart in this list, labels among them, become STT_NOTYPE.
std::uint8_t elf_exe_symbol_type(const TObjSymbol* symbol) {
  switch (symbol->symbol_type) {
    case AT_FUNCTION: return STT_FUNC;
    case AT_DATA:
    case AT_METADATA: return STT_OBJECT;
    case AT_TLS: return STT_TLS;
    case AT_GNU_IFUNC: return STT_GNU_IFUNC;
    case AT_SECTION: return STT_SECTION;
    default: return STT_NOTYPE;
  }
}

}  // namespace

TExeSymbol* TElfExeOutput::exe_symbol_of(const TObjSymbol* symbol) {
  return symbol != nullptr ? static_cast<TExeSymbol*>(symbol->exe_symbol) : nullptr;
}

// ---------------------------------------------------------------------------
// Construction and the load pass.

TElfExeOutput::TElfExeOutput()
    : segments(create<TKZObjectList>(true)),
      needed_objects(create<TKZHashList>()),
      dynamic_symbols(create<TKZObjectList>(false)),
      copied_symbols(create<TKZObjectList>(false)) {
  object_data_class = &TElfObjData_record;
  exe_section_class = &TElfExeSection_record;
  // All bits set, the highest 64-bit address, so the position check has no lower limit to enforce
  // for this format.
  max_memory_position = ~static_cast<std::uint64_t>(0);
  section_data_alignment = 32;
  section_memory_alignment = 32;
}

// The segment list owns its segments, but an empty data segment has been taken out of that list by
// make_segments and must be freed separately.
TElfExeOutput::~TElfExeOutput() {
  free_object(empty_data_segment_);
  free_object(copied_symbols);
  free_object(dynamic_symbols);
  free_object(needed_objects);
  free_object(segments);
}

// The dynamic symbols are collected anew in each load pass. The GOT sections have to exist from
// here on, because the code that follows refers to got_section and got_plt_section without
// creating them.
void TElfExeOutput::begin_load_pass() {
  TExeOutput::begin_load_pass();
  dynamic_symbols->clear_all();
  create_got_sections();
}

void TElfExeOutput::create_got_sections() {
  TObjData* data = internal_object_data;
  got_plt_section = TElfObjSection::construct_with_header(data, ".got.plt", SHT_PROGBITS, SHF_WRITE | SHF_ALLOC,
                                                          elf_exe_word, elf_exe_word);
  got_section = TElfObjSection::construct_with_header(data, ".got", SHT_PROGBITS, SHF_WRITE | SHF_ALLOC,
                                                      elf_exe_word, elf_exe_word);
  got_section->set_options(TObjSectionOptions{oso_keep});
  // The symbol is defined before anything is written to the section, so _GLOBAL_OFFSET_TABLE_
  // stands at offset 0 of .got.plt.
  data->set_current_section(got_plt_section);
  global_offset_table_symbol = data->define_symbol_here("_GLOBAL_OFFSET_TABLE_", AB_GLOBAL, AT_DATA);
  // The first three words of .got.plt are reserved by the ELF convention, 24 bytes on a 64-bit
  // target. The first one receives the address of .dynamic in a dynamic link, and the dynamic
  // linker fills the other two at run time for lazy binding.
  got_plt_section->write_zeros(3 * elf_exe_word);
}

// Indexes are counted from 1, since entry 0 of an ELF symbol table is the null symbol; a
// dynamic_index of 0 therefore means "not in the dynamic table". The method does not look for
// duplicates, so callers test the index first or have just emptied the list.
void TElfExeOutput::add_dynamic_symbol(TExeSymbol* symbol) {
  dynamic_symbols->append(symbol);
  symbol->dynamic_index = dynamic_symbols->item_count();
}

// Resolves symbols that are still undefined against the exports of a shared library. The reference
// keeps its null section, and that is how later steps recognise an import even though its state is
// now defined.
void TElfExeOutput::load_dynamic_object(TObjData* data, bool as_needed) {
  report_message_text(vl_debug, "Dynamic object: " + data->name);
  bool resolved_any = false;
  for (std::int32_t i = 0; i < unresolved_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TExeSymbol*>(unresolved_symbols->item_at(i));
    // A symbol that an earlier library resolved stays in the list with the state symstate_defined,
    // so it is skipped here and the first library that defines a name wins.
    if (symbol->state != symstate_undefined && symbol->state != symstate_undefweak) continue;
    auto* shared = static_cast<TObjSymbol*>(data->symbols->find_by_name(symbol->name_text()));
    if (shared == nullptr || (shared->bind != AB_GLOBAL && shared->bind != AB_WEAK_EXTERNAL)) continue;
    symbol->state = symstate_defined;
    if (symbol->dynamic_index == 0) add_dynamic_symbol(symbol);
    symbol->object_symbol->symbol_type = shared->symbol_type;
    // The size of a variable is needed later to reserve room for its copy in .dynbss. A function
    // is reached through the PLT and needs no such room.
    if (shared->symbol_type != AT_FUNCTION) symbol->object_symbol->size = shared->size;
    shared->exe_symbol = symbol;
    // Remembers which library symbol supplied the definition, so that make_symbol_versions can
    // find the version attached to it.
    shared_definitions_[symbol] = shared;
    resolved_any = true;
  }
  // A library loaded as needed is recorded only if it resolved something; any other library is
  // recorded regardless. The name lookup keeps a library given twice from producing two DT_NEEDED
  // entries.
  if ((resolved_any || !as_needed) && needed_objects->find_by_name(shortstring(data->name)) == nullptr)
    needed_objects->add_named(shortstring(data->name), data);
}

// Puts the exported names into the dynamic symbol table. A name without an executable symbol is an
// internal error, so exports must have been entered into exe_symbols before this call.
void TElfExeOutput::generate_library_imports(TKZHashObjectList*) {
  for (const std::string& name : exported_names) {
    auto* symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(name)));
    if (symbol == nullptr) report_internal_error(2012071801);
    if (symbol->dynamic_index == 0) add_dynamic_symbol(symbol);
    // Code inside the image may never refer to an exported routine, so its section is marked as
    // kept explicitly. An export that is itself imported has no section to mark.
    if (symbol->object_symbol->section != nullptr) symbol->object_symbol->section->set_options({oso_keep});
  }
}

// ---------------------------------------------------------------------------
// The ordering pass.

void TElfExeOutput::begin_order_pass() {
  // Decides between a dynamic and a static image. A shared library is dynamic in any case; a
  // program becomes so through its first dynamic symbol, or through an unresolved symbol unless
  // static linking was requested. A program with neither gets none of the dynamic sections, and
  // their pointers have to be tested for null from then on.
  dynamic_link = is_shared_library || dynamic_symbols->item_count() > 0 ||
                 (unresolved_symbols->item_count() > 0 && !elf_exe_switch(cs_link_staticflag));
  TObjData* data = internal_object_data;
  const TObjSectionOptions keep{oso_keep};
  if (dynamic_link) {
    // The interpreter path tells the kernel which dynamic linker to start for a program. A shared
    // library is loaded by one that is already running and needs no such section.
    if (!is_shared_library) {
      interp_section = TElfObjSection::construct_with_header(data, ".interp", SHT_PROGBITS, SHF_ALLOC, 1, 0);
      interp_section->set_options(keep);
      interp_section->write_data(interpreter.data(), interpreter.size());
      // The path in .interp must end with a zero byte, which the write of the bare characters does
      // not supply.
      const std::uint8_t zero = 0;
      interp_section->write_data(&zero, 1);
    }
    hash_section = TElfObjSection::construct_with_header(data, ".hash", SHT_HASH, SHF_ALLOC, elf_exe_word, 4);
    hash_section->set_options(keep);
    dynamic_symbol_table = TElfSymtab::construct(data, esk_dyn);
    dynamic_symbol_table->set_options(keep);
    dynamic_symbol_table->string_section->set_options(keep);
    dynamic_section = TElfObjSection::construct_with_header(data, ".dynamic", SHT_DYNAMIC, SHF_WRITE | SHF_ALLOC,
                                                            elf_exe_word, 2 * elf_exe_word);
    dynamic_section->set_options(keep);
    dynamic_relocation_section = TElfObjSection::construct_relocation_section(data, ".dyn", true);
    dynamic_relocation_section->set_options(keep);
    // Room for the program's own copies of variables that shared libraries define. It has no file
    // contents; the dynamic linker fills the copies at load time through copy relocations.
    dynbss_section = TElfObjSection::construct_with_header(data, ".dynbss", SHT_NOBITS, SHF_WRITE | SHF_ALLOC,
                                                           elf_exe_word, 0);
    dynbss_section->set_options(keep);
    version_section = TElfObjSection::construct_with_header(data, ".gnu.version", SHT_GNU_versym, SHF_ALLOC, 2, 2);
    version_section->set_options(keep);
    version_definition_section = TElfObjSection::construct_with_header(data, ".gnu.version_d", SHT_GNU_verdef,
                                                                       SHF_ALLOC, elf_exe_word, 0);
    version_definition_section->set_options(keep);
    version_needs_section = TElfObjSection::construct_with_header(data, ".gnu.version_r", SHT_GNU_verneed,
                                                                  SHF_ALLOC, elf_exe_word, 0);
    version_needs_section->set_options(keep);
  }
  // A static image needs a PLT too once it uses indirect functions, since their addresses are
  // chosen at run time and calls have to go through a table.
  if (dynamic_link || indirect_symbols->item_count() > 0) create_plt_sections();
}

void TElfExeOutput::create_plt_sections() {
  TObjData* data = internal_object_data;
  plt_section = TElfObjSection::construct_with_header(data, ".plt", SHT_PROGBITS, SHF_ALLOC | SHF_EXECINSTR, 4, 16);
  plt_section->set_options(TObjSectionOptions{oso_keep, oso_plt});
  plt_relocation_section = TElfObjSection::construct_relocation_section(data, ".plt", true);
  plt_relocation_section->set_options(TObjSectionOptions{oso_keep});
  iplt_relocation_section = TElfObjSection::construct_relocation_section(data, ".iplt", true);
  iplt_relocation_section->set_options(TObjSectionOptions{oso_keep});
  if (dynamic_link) {
    // The first word of the table holds the address of the dynamic section.
    auto* relocation = TObjRelocation::create_for_section(0, dynamic_section, RELOC_ABSOLUTE);
    relocation->field_size = elf_exe_word;
    got_plt_section->relocations->append(relocation);
  }
  write_first_plt_entry();
}

// The fallback for a target that supplies no PLT entries of its own. finish_section_layout calls
// it for each imported routine that needs an entry, so reaching this body stops the link with an
// internal error.
void TElfExeOutput::write_plt_entry(TExeSymbol*) { report_internal_error(2012092102); }

// Also a fallback that ends in an internal error. It is reached for an indirect function that has
// no entry in the PLT by the time step 6 of finish_section_layout runs.
void TElfExeOutput::handle_non_plt_dynamic_symbol(TExeSymbol*) { report_internal_error(2012092101); }

// A hook for extra tags of the processor. It runs before the version tags and the closing DT_NULL,
// so entries written here are still part of the table.
void TElfExeOutput::add_cpu_dynamic_tags() {}

// Finds the image section by name or creates it at the end of the section list. The object section
// may be null, in which case the image section is returned without a new member.
TElfExeSection* TElfExeOutput::ensure_exe_section(const std::string& name, TObjSection* section) {
  auto* exe_section = static_cast<TElfExeSection*>(find_exe_section(name));
  if (exe_section == nullptr)
    exe_section = static_cast<TElfExeSection*>(exe_section_class->construct(exe_sections, shortstring(name)));
  if (section != nullptr) exe_section->add_object_section(section, false);
  return exe_section;
}

// Gives a place to input sections that no image section has taken. Each is classified by its
// options and inserted behind the well-known section of its kind, the anchor. The new order is
// built in a separate vector, because construct only adds to exe_sections, and is applied in one
// go at the end.
void TElfExeOutput::place_orphan_sections() {
  enum elf_orphan_kind : std::uint8_t { ok_comment, ok_note, ok_bss, ok_data, ok_rodata, ok_text, ok_count };
  static const char* const anchor_names[ok_count] = {".comment", ".interp", ".bss", ".data", ".rodata", ".text"};
  TExeSection* anchors[ok_count] = {};
  for (int k = 0; k < ok_count; ++k) anchors[k] = find_exe_section(anchor_names[k]);
  // The image order with the orphans inserted after their anchors.
  std::vector<TExeSection*> order;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i)
    order.push_back(static_cast<TExeSection*>(exe_sections->item_at(i)));
  std::vector<TExeSection*> orphan_sections;
  bool any = false;
  for (std::int32_t d = 0; d < object_data_list->item_count(); ++d) {
    auto* data = static_cast<TObjData*>(object_data_list->item_at(d));
    if (data == internal_object_data) continue;
    for (std::int32_t s = 0; s < data->sections->item_count(); ++s) {
      auto* section = static_cast<TObjSection*>(data->sections->item_at(s));
      // Only what is neither in use nor assigned to an image section counts as an orphan.
      if (section->used || section->exe_section != nullptr) continue;
      // Tables of the object file itself take no part in the image.
      if (section->is_a(TElfObjSection::static_class())) {
        const std::uint32_t type = static_cast<TElfObjSection*>(section)->section_type;
        if (type == SHT_SYMTAB || type == SHT_STRTAB || elf_exe_is_relocation_section(type) || type == SHT_GROUP)
          continue;
      }
      const std::string name = elf_exe_name(section);
      TExeSection* joined = nullptr;
      // Orphans with the same name are merged into one image section. This happens before any
      // classification, so the first section of a name decides the place for the later ones.
      for (TExeSection* orphan : orphan_sections)
        if (elf_exe_name(orphan) == name) joined = orphan;
      if (joined != nullptr) {
        joined->add_object_section(section, false);
        continue;
      }
      const TObjSectionOptions& o = section->options;
      int kind = -1;
      // Notes are recognised by their ELF type, not by their options. Otherwise a loaded read-only
      // note would match the test for read-only data and end up behind .rodata.
      const bool is_note = section->is_a(TElfObjSection::static_class()) &&
                           static_cast<TElfObjSection*>(section)->section_type == SHT_NOTE;
      if (!o.contains(oso_load)) {
        // Debug sections that nothing claimed are dropped with a debug message, while other
        // sections that are not loaded go behind .comment.
        if (o.contains(oso_debug)) {
          report_message_text(vl_debug, "Orphan section " + section->full_name() + ": nowhere to insert, ignored");
          continue;
        }
        kind = ok_comment;
      } else if (is_note) {
        kind = ok_note;
      } else {
        // The intersection masks out options that say nothing about the kind, such as oso_keep, so
        // the exact comparisons below hold. Loaded, writable and without data is bss; loaded with
        // data and nothing else is read-only data. A combination outside the four, for example
        // writable and executable, leaves the kind at -1 and the section is ignored.
        const TObjSectionOptions relevant =
            o * TObjSectionOptions{oso_Data, oso_load, oso_write, oso_executable};
        if (relevant == TObjSectionOptions{oso_load, oso_write})
          kind = ok_bss;
        else if (relevant == TObjSectionOptions{oso_Data, oso_load, oso_write})
          kind = ok_data;
        else if (relevant == TObjSectionOptions{oso_Data, oso_load})
          kind = ok_rodata;
        else if (relevant == TObjSectionOptions{oso_Data, oso_load, oso_executable})
          kind = ok_text;
      }
      if (kind < 0) {
        report_message_text(vl_debug, "Orphan section " + section->full_name() + " has attributes that are not handled!");
        continue;
      }
      TExeSection* anchor = anchors[kind];
      if (anchor == nullptr) {
        report_message_text(vl_debug, "Orphan section " + section->full_name() + ": nowhere to insert, ignored");
        continue;
      }
      auto* orphan = static_cast<TExeSection*>(exe_section_class->construct(exe_sections, shortstring(name)));
      orphan->add_object_section(section, false);
      order.insert(std::find(order.begin(), order.end(), anchor) + 1, orphan);
      orphan_sections.push_back(orphan);
      // The new section becomes the anchor of its kind, so later orphans follow it and keep their
      // input order. Two read-only orphans .a1 and .a2 end up as .rodata, .a1, .a2; with a fixed
      // anchor they would be reversed.
      anchors[kind] = orphan;
      any = true;
    }
  }
  if (!any) return;
  TKZObjectList reordered(false);
  for (TExeSection* section : order) reordered.append(section);
  reorder_exe_sections(&reordered);
}

// Besides placing the orphans, this marks the sections that run at start and exit, and the unwind
// tables, as kept. Code reaches them through their position or through dynamic tags, not through
// symbols, so nothing else would show that they are needed.
void TElfExeOutput::end_order_pass() {
  place_orphan_sections();
  TExeOutput::end_order_pass();
  static const char* const kept_names[] = {".init",       ".fini",       ".jcr",       ".ctors",   ".dtors",
                                           ".preinit_array", ".init_array", ".fini_array", ".eh_frame"};
  for (const char* name : kept_names) {
    TExeSection* exe_section = find_exe_section(name);
    if (exe_section == nullptr) continue;
    std::uint64_t total = 0;
    TObjSection* first = nullptr;
    for (std::int32_t i = 0; i < exe_section->object_sections->item_count(); ++i) {
      TObjSection* section = elf_object_section_at(exe_section, i);
      if (!section->options.contains(oso_Data) || section->size == 0) continue;
      section->set_options(TObjSectionOptions{oso_keep});
      total += section->size;
      if (first == nullptr) first = section;
    }
    // The sum is stored because write_first_dynamic_entries reads it for the size tags of the
    // arrays, long before the address pass computes section sizes.
    exe_section->size = total;
    const std::string n = name;
    if (n == ".preinit_array") {
      preinit_array_start = first;
      // The ELF rules allow .preinit_array in executables only, so its presence in a shared
      // library is reported as an error.
      if (first != nullptr && is_shared_library)
        emit_message(exec_e_preinit_array_in_shared_library);
    } else if (n == ".init_array") {
      init_array_start = first;
    } else if (n == ".fini_array") {
      fini_array_start = first;
    }
  }
  // Has to come after the loop, which sets the starts and sizes of the three arrays.
  if (dynamic_link) write_first_dynamic_entries();
}

// ---------------------------------------------------------------------------
// The dynamic section.

void TElfExeOutput::write_dynamic_entry(std::int32_t tag, std::uint64_t value) {
  telfclass::dynamic entry{};
  entry.d_tag = tag;
  entry.d_val = static_cast<telfclass::word>(value);
  swap_elf_dynamic(entry);
  dynamic_section->write_data(&entry, sizeof entry);
}

// Writes the tag at once and leaves the value to an absolute relocation against the section plus
// the offset. The address is filled in when relocations are applied, after the layout is done.
void TElfExeOutput::write_dynamic_address(std::int32_t tag, TObjSection* section, std::uint64_t offset) {
  // Converting through the unsigned type of d_tag first gives the tag the width and sign extension
  // of the field before it is treated as a plain word.
  telfclass::word tag_word = static_cast<telfclass::word>(static_cast<std::make_unsigned_t<decltype(telfclass::dynamic::d_tag)>>(tag));
  if (object_byte_order_differs())
    tag_word = build_is_64bit ? static_cast<telfclass::word>(swap_object_u64(tag_word))
                              : static_cast<telfclass::word>(swap_object_u32(static_cast<std::uint32_t>(tag_word)));
  dynamic_section->write_data(&tag_word, sizeof tag_word);
  dynamic_section->add_section_relocation(section, static_cast<std::int64_t>(offset), elf_exe_word, RELOC_ABSOLUTE);
}

// Writes the part of .dynamic that is known before the relocation scan. Entries that depend on
// final sizes, and the terminating DT_NULL, follow in write_last_dynamic_entries. Names go into
// the dynamic string table and the entries hold their offsets there.
void TElfExeOutput::write_first_dynamic_entries() {
  TElfObjSection* strings = dynamic_symbol_table->string_section;
  for (std::int32_t i = 0; i < needed_objects->item_count(); ++i) {
    const std::uint64_t name = strings->write_zero_terminated_string(needed_objects->name_at(i));
    write_dynamic_entry(DT_NEEDED, name);
  }
  if (is_shared_library) {
    std::string library = shared_library_name;
    if (library.empty() && active_module != nullptr) library = active_module->shared_library_file_name;
    if (!library.empty()) {
      // The recorded name is the bare file name, since dependants look a library up by it:
      // "out/libdemo.so" becomes "libdemo.so". Without any name the tag is left out.
      const std::size_t slash = library.find_last_of('/');
      if (slash != std::string::npos) library = library.substr(slash + 1);
      write_dynamic_entry(DT_SONAME, strings->write_zero_terminated_string(shortstring(library)));
    }
    static const std::pair<const char*, std::int32_t> hooks[] = {{"KZR_SHARED_LIB_START", DT_INIT},
                                                                 {"KZR_LIB_EXIT", DT_FINI}};
    // The start and exit routines are optional. The tag is written only if the symbol exists and
    // is defined inside the image, because an import has no section to take an address from.
    for (const auto& [name, tag] : hooks) {
      auto* symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(name)));
      if (symbol != nullptr && symbol->object_symbol->section != nullptr)
        write_dynamic_address(tag, symbol->object_symbol->section, symbol->object_symbol->offset);
    }
  }
  // DT_RPATH for each word behind a word "-rpath" of the user's linker options.
  std::vector<std::string> words;
  // The option text is split at blanks and tabs into words; runs of them and blanks at either end
  // give no empty words.
  std::size_t p = 0;
  while (p < linker_option_text.size()) {
    while (p < linker_option_text.size() && (linker_option_text[p] == ' ' || linker_option_text[p] == '\t')) ++p;
    std::size_t q = p;
    while (q < linker_option_text.size() && linker_option_text[q] != ' ' && linker_option_text[q] != '\t') ++q;
    if (q > p) words.push_back(linker_option_text.substr(p, q - p));
    p = q;
  }
  // The bound i + 1 makes sure that a path follows, so an "-rpath" at the very end is ignored. The
  // text "-rpath /opt/demo -s" gives one DT_RPATH entry with "/opt/demo".
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == "-rpath")
      write_dynamic_entry(DT_RPATH, strings->write_zero_terminated_string(shortstring(words[i + 1])));
  const struct {
    TObjSection* start;
    const char* name;
    std::int32_t tag, size_tag;
  } arrays[] = {{preinit_array_start, ".preinit_array", DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ},
                {init_array_start, ".init_array", DT_INIT_ARRAY, DT_INIT_ARRAYSZ},
                {fini_array_start, ".fini_array", DT_FINI_ARRAY, DT_FINI_ARRAYSZ}};
  for (const auto& a : arrays) {
    if (a.start == nullptr) continue;
    write_dynamic_address(a.tag, a.start, 0);
    // A start section that is set was found in the image section of this name, so the lookup
    // yields a section here, with the size stored by end_order_pass.
    write_dynamic_entry(a.size_tag, find_exe_section(a.name)->size);
  }
  write_dynamic_address(DT_HASH, hash_section, 0);
  write_dynamic_address(DT_STRTAB, strings, 0);
  write_dynamic_address(DT_SYMTAB, dynamic_symbol_table, 0);
  write_dynamic_entry(DT_SYMENT, sizeof(telfclass::symbol));
  if (got_plt_section != nullptr) write_dynamic_address(DT_PLTGOT, got_plt_section, 0);
}

// Completes .dynamic. It has to run after the versions, the hash table and the scan, since these
// add strings and relocation records whose sizes are written here as plain numbers, and before the
// address pass, because each entry makes the section larger.
void TElfExeOutput::write_last_dynamic_entries() {
  write_dynamic_entry(DT_STRSZ, dynamic_symbol_table->string_section->size);
  if (text_relocations) write_dynamic_entry(DT_TEXTREL, 0);
  const bool rela = elf_target.uses_rela;
  if (plt_relocation_section != nullptr && plt_relocation_section->size > 0) {
    write_dynamic_entry(DT_PLTRELSZ, plt_relocation_section->size);
    write_dynamic_entry(DT_PLTREL, rela ? DT_RELA : DT_REL);
    write_dynamic_address(DT_JMPREL, plt_relocation_section, 0);
  }
  // The reserved size is used, since records of this section are written while relocations are
  // applied and its current size need not show the final extent.
  const std::uint64_t dynamic_size = layout_size(dynamic_relocation_section);
  if (dynamic_size > 0) {
    write_dynamic_address(rela ? DT_RELA : DT_REL, dynamic_relocation_section, 0);
    write_dynamic_entry(rela ? DT_RELASZ : DT_RELSZ, dynamic_size);
    write_dynamic_entry(rela ? DT_RELAENT : DT_RELENT, dynamic_relocation_section->entry_size);
    // No DT_RELCOUNT: the relative records are written in relocation
    // order, not ahead of the others, and the count would tell the dynamic
    // linker that the first ones all are.
  }
  add_cpu_dynamic_tags();
  // The version tags depend on the need records, the same condition under which
  // make_symbol_versions fills .gnu.version.
  if (version_need_count_ > 0) {
    write_dynamic_address(DT_VERNEED, version_needs_section, 0);
    write_dynamic_entry(DT_VERNEEDNUM, version_need_count_);
    write_dynamic_address(DT_VERSYM, version_section, 0);
  }
  // The dynamic linker reads entries until it meets DT_NULL, so nothing may be written to .dynamic
  // after this.
  write_dynamic_entry(DT_NULL, 0);
}

// ---------------------------------------------------------------------------
// Relocation scan, GOT.

bool TElfExeOutput::allocate_got_entry(TObjSymbol* symbol) {
  TExeSymbol* exe_symbol = exe_symbol_of(symbol);
  if (exe_symbol == nullptr) {
    // A local symbol: an executable symbol of its own (local names of two
    // objects may agree, so it is never looked up by name).
    exe_symbol = create<TExeSymbol>(exe_symbols, shortstring(std::string(symbol->name_text().view()) + "*local*"),
                                    symbol);
    exe_symbol->state = symstate_defined;
    symbol->exe_symbol = exe_symbol;
  }
  if (exe_symbol->got_offset != 0) return false;
  got_section->alloc(elf_exe_word);
  // The offset is taken after the allocation, so it is the end of the entry and never 0, which
  // leaves 0 free to mean "no entry". On a 64-bit target the first entry occupies bytes 0 to 7 and
  // has got_offset 8; users have to subtract the word size.
  exe_symbol->got_offset = got_section->size;
  // An undefined weak symbol may still be supplied by a library at load time, so in a dynamic link
  // it enters the dynamic table now. This must precede the next test, which reads the index to
  // decide on the relocation record.
  if (exe_symbol->state == symstate_undefweak && exe_symbol->dynamic_index == 0 &&
      !elf_exe_switch(cs_link_staticflag) && dynamic_symbol_table != nullptr)
    add_dynamic_symbol(exe_symbol);
  if (is_shared_library || exe_symbol->dynamic_index != 0)
    dynamic_relocation_section->alloc(dynamic_relocation_section->entry_size);
  return true;
}

// Lets the processor part look at the relocations of the input sections in the image, so that GOT
// entries and dynamic relocations are counted before addresses are assigned. Internal sections and
// debug sections are passed over, as they take no part in this reservation.
void TElfExeOutput::scan_all_relocations() {
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    TExeSection* exe_section = elf_exe_section_at(exe_sections, i);
    for (std::int32_t k = 0; k < exe_section->object_sections->item_count(); ++k) {
      TObjSection* section = elf_object_section_at(exe_section, k);
      if (section->object_data == internal_object_data || section->options.contains(oso_debug)) continue;
      if (section->exe_section == nullptr) report_internal_error(2012060901);
      for (std::int32_t r = 0; r < section->relocations->item_count(); ++r)
        scan_relocation(section, static_cast<TObjRelocation*>(section->relocations->item_at(r)));
    }
  }
  // The sizes are recorded because both sections are emptied in the address pass and filled again
  // later; from then on these fields hold the room they need.
  got_size = got_section->size;
  dynamic_relocation_size = dynamic_relocation_section != nullptr ? dynamic_relocation_section->size : 0;
}

// The size to use for layout. For the GOT and the dynamic relocations it is the larger of the
// current and the reserved size: with 5 GOT words reserved and the section just emptied, a 64-bit
// target still gets 40 bytes. Other sections count with their current size, a null section with 0.
std::uint64_t TElfExeOutput::layout_size(const TObjSection* section) const {
  if (section == nullptr) return 0;
  if (section == got_section) return std::max(section->size, got_size);
  if (section == dynamic_relocation_section) return std::max(section->size, dynamic_relocation_size);
  return section->size;
}

// ---------------------------------------------------------------------------
// The end of the layout decisions.

void TElfExeOutput::make_symbol_versions() {
  // Version indexes 2, 3, ... in the order of first use.
  std::vector<TElfVersionDef*> used_versions;
  // The version table runs parallel to the dynamic symbol table, so it starts with an entry for
  // the null symbol.
  version_indexes_.assign(1, 0);
  for (std::int32_t i = 0; i < dynamic_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TExeSymbol*>(dynamic_symbols->item_at(i));
    // The ELF reserved indexes: 1 is a global symbol without a version, 0 a local one. Symbols
    // defined in the image start with 1, imports with 0 until a version is found for them.
    std::uint16_t index = symbol->object_symbol->section != nullptr ? 1 : 0;
    const auto found = shared_definitions_.find(symbol);
    if (found != shared_definitions_.end() && found->second->is_a(TVersionedObjSymbol::static_class())) {
      TElfVersionDef* version = static_cast<TVersionedObjSymbol*>(found->second)->version;
      if (version != nullptr) {
        // An output index of 0 means that the version has not been used yet. The size is taken
        // after the append, so the first version gets 1 + 1 = 2, the next one 3, just above the
        // two reserved indexes.
        if (version->output_index == 0) {
          used_versions.push_back(version);
          version->output_index = static_cast<std::uint16_t>(used_versions.size() + 1);
        }
        index = version->output_index;
      }
    }
    version_indexes_.push_back(index);
  }
  // One need record per needed object that has used versions.
  TElfObjSection* strings = dynamic_symbol_table->string_section;
  version_need_count_ = 0;
  // The records are collected first, because each one stores whether another follows and libraries
  // without used versions are left out.
  std::vector<std::pair<std::uint64_t, std::vector<TElfVersionDef*>>> needs;
  for (std::int32_t i = 0; i < needed_objects->item_count(); ++i) {
    auto* data = static_cast<TObjData*>(needed_objects->item_at(i));
    if (!data->is_a(TElfDynamicObjData::static_class())) continue;
    auto* shared = static_cast<TElfDynamicObjData*>(data);
    std::vector<TElfVersionDef*> versions;
    // Positions 0 and 1 correspond to the reserved version indexes, so the real definitions of the
    // library start at 2.
    for (std::size_t v = 2; v < shared->version_order.size(); ++v)
      if (shared->version_order[v]->output_index != 0) versions.push_back(shared->version_order[v]);
    if (versions.empty()) continue;
    // The file name is the DT_NEEDED string already in the table.
    needs.emplace_back(strings->write_zero_terminated_string(needed_objects->name_at(i)), versions);
  }
  for (std::size_t n = 0; n < needs.size(); ++n) {
    const auto& [file_name, versions] = needs[n];
    TElfVerneed need{};
    need.vn_version = 1;
    need.vn_cnt = static_cast<std::uint16_t>(versions.size());
    need.vn_file = static_cast<std::uint32_t>(file_name);
    // Both record kinds are 16 bytes long, so the first auxiliary record follows directly behind
    // its need record.
    need.vn_aux = 16;
    // The distance to the next need record covers this record and its auxiliaries: with 3 versions
    // it is 3 * 16 + 16 = 64. The last record has 0, which ends the list.
    need.vn_next = n + 1 < needs.size() ? static_cast<std::uint32_t>(versions.size() * 16 + 16) : 0;
    swap_elf_verneed(need);
    version_needs_section->write_data(&need, sizeof need);
    for (std::size_t v = 0; v < versions.size(); ++v) {
      const std::string name = elf_exe_name(versions[v]);
      TElfVernaux aux{};
      aux.vna_hash = elf_hash(name);
      aux.vna_other = versions[v]->output_index;
      aux.vna_name = static_cast<std::uint32_t>(strings->write_zero_terminated_string(shortstring(name)));
      aux.vna_next = v + 1 < versions.size() ? 16 : 0;
      swap_elf_vernaux(aux);
      version_needs_section->write_data(&aux, sizeof aux);
    }
  }
  version_need_count_ = static_cast<std::uint32_t>(needs.size());
  version_needs_section->info = version_need_count_;
  // Without need records .gnu.version stays empty, and finish_section_layout then does not
  // re-enable it.
  if (version_need_count_ > 0)
    for (const std::uint16_t index : version_indexes_) elf_write_u16(version_section, index);
}

// Builds the SysV hash table: bucket count, chain count, buckets, chains, all as 32-bit words even
// on a 64-bit target. It also adds the symbol names to the dynamic string table and keeps their
// offsets, so the set and order of dynamic symbols must be final when it runs.
void TElfExeOutput::make_hash_table() {
  // One more than the number of symbols, because chains are indexed by symbol index and index 0 is
  // the null symbol.
  const std::uint32_t chain_count = static_cast<std::uint32_t>(dynamic_symbols->item_count()) + 1;
  const std::uint32_t bucket_count = elf_bucket_count(chain_count);
  std::vector<std::uint32_t> buckets(bucket_count, 0), chains(chain_count, 0), last(bucket_count, 0);
  TElfObjSection* strings = dynamic_symbol_table->string_section;
  dynamic_symbol_names.clear();
  for (std::uint32_t i = 1; i < chain_count; ++i) {
    const shortstring name = static_cast<TExeSymbol*>(dynamic_symbols->item_at(static_cast<std::int32_t>(i - 1)))->name_text();
    dynamic_symbol_names.push_back(static_cast<std::uint32_t>(strings->write_zero_terminated_string(name)));
    const std::uint32_t b = elf_hash(name.view()) % bucket_count;
    // A bucket holds the first symbol index and chains[i] the next one, with 0 as the end. If
    // symbols 1 and 4 share bucket b, then buckets[b] = 1, chains[1] = 4 and chains[4] = 0. The
    // last array finds the end of a chain without walking it.
    if (buckets[b] == 0)
      buckets[b] = i;
    else
      chains[last[b]] = i;
    last[b] = i;
  }
  elf_write_u32(hash_section, bucket_count);
  elf_write_u32(hash_section, chain_count);
  for (const std::uint32_t b : buckets) elf_write_u32(hash_section, b);
  for (const std::uint32_t c : chains) elf_write_u32(hash_section, c);
}

// Takes the layout decisions that need the complete set of kept sections and symbols. The order of
// the steps matters: the scan finds out what the symbols need, the tables are built from the
// resulting symbol list, empty sections are removed before segments refer to them, and the end of
// .dynamic is written when the sizes it records are known.
void TElfExeOutput::finish_section_layout() {
  TObjData* data = internal_object_data;
  // 1. Dynamic symbols that nothing defines and nothing kept refers to go.
  {
    std::vector<TExeSymbol*> kept;
    for (std::int32_t i = 0; i < dynamic_symbols->item_count(); ++i) {
      auto* symbol = static_cast<TExeSymbol*>(dynamic_symbols->item_at(i));
      if (symbol->object_symbol->section == nullptr && !symbol->used)
        symbol->dynamic_index = 0;
      else
        kept.push_back(symbol);
    }
    // Adding the kept symbols again renumbers them without gaps. If index 2 of three symbols is
    // dropped, the symbol with index 3 gets index 2.
    dynamic_symbols->clear_all();
    for (TExeSymbol* symbol : kept) add_dynamic_symbol(symbol);
  }
  // 2. What stays unresolved.
  if (elf_exe_switch(cs_link_staticflag)) {
    unresolved_symbols->clear_all();
  } else {
    std::vector<TExeSymbol*> remaining;
    for (std::int32_t i = 0; i < unresolved_symbols->item_count(); ++i) {
      auto* symbol = static_cast<TExeSymbol*>(unresolved_symbols->item_at(i));
      // A symbol that no kept code refers to needs no definition, so it leaves the list and is not
      // treated as undefined later.
      if (!symbol->used) continue;
      // A strong undefined symbol goes into the dynamic table, for the dynamic linker to resolve.
      // Weak ones are left out here and enter it when they get a GOT entry. The internal error
      // guards against a second entry for the same symbol.
      if (symbol->state != symstate_undefweak && dynamic_symbol_table != nullptr) {
        if (symbol->dynamic_index != 0) report_internal_error(2012062301);
        add_dynamic_symbol(symbol);
      }
      remaining.push_back(symbol);
    }
    unresolved_symbols->clear_all();
    for (TExeSymbol* symbol : remaining) unresolved_symbols->append(symbol);
  }
  // 3.
  scan_all_relocations();
  // 4., 5. PLT entries and copy relocations.
  for (std::int32_t i = 0; i < dynamic_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TExeSymbol*>(dynamic_symbols->item_at(i));
    TObjSymbol* reference = symbol->object_symbol;
    // A symbol with a section is defined in the image and needs neither a PLT entry nor a copy.
    if (reference->section != nullptr) continue;
    const bool is_function = reference->symbol_type == AT_FUNCTION || reference->symbol_type == AT_GNU_IFUNC;
    // In a program each imported function gets a PLT entry, even if only its address is taken, so
    // that the address is a constant within the image. In a shared library only symbols actually
    // called through the PLT do.
    if ((symbol->format_flags & exe_symbol_called_through_plt) != 0 || (is_function && !is_shared_library)) {
      if (plt_section == nullptr) report_internal_error(2012092102);
      data->set_current_section(plt_section);
      TObjSymbol* entry = data->define_symbol_here(elf_exe_name(symbol), AB_GLOBAL, AT_FUNCTION);
      entry->exe_symbol = symbol;
      // From here on the executable symbol resolves to the PLT entry, so calls and address
      // references are bound to the stub instead of the undefined reference.
      symbol->object_symbol = entry;
      write_plt_entry(symbol);
    } else if (!is_shared_library && (symbol->format_flags & exe_symbol_referenced_as_data) != 0 &&
               symbol->state != symstate_undefweak) {
      // The copy needs a known size; without one the error is reported and the symbol keeps its
      // undefined reference.
      if (reference->size == 0) {
        emit_message1(exec_e_dynamic_variable_has_zero_size, elf_exe_name(symbol));
        continue;
      }
      data->set_current_section(dynbss_section);
      // The original alignment of the variable is not known here, so one is derived from its size.
      // It must be applied before the symbol is defined, since the definition takes the current
      // offset.
      data->alloc_align(static_cast<std::uint32_t>(size_alignment_class(static_cast<std::int64_t>(reference->size))));
      TObjSymbol* copy = data->define_symbol_here(elf_exe_name(symbol), AB_GLOBAL, AT_DATA);
      copy->size = reference->size;
      copy->exe_symbol = symbol;
      data->alloc(reference->size);
      symbol->object_symbol = copy;
      copied_symbols->append(copy);
      dynamic_relocation_section->alloc(dynamic_relocation_section->entry_size);
      // The scan has already recorded the size of the relocation section, so the record for this
      // copy has to be included afterwards. begin_memory_position_pass checks the sum.
      dynamic_relocation_size = dynamic_relocation_section->size;
    }
  }
  // 6. Indirect functions.
  for (std::int32_t i = 0; i < indirect_symbols->item_count(); ++i) {
    auto* reference = static_cast<TObjSymbol*>(indirect_symbols->item_at(i));
    TExeSymbol* symbol = exe_symbol_of(reference);
    if (symbol == nullptr) continue;
    // Symbols whose definition is now an entry in the PLT were dealt with above. The remaining
    // indirect functions, those defined in the image, are left to the processor part.
    if (symbol->object_symbol->section == nullptr || !symbol->object_symbol->section->options.contains(oso_plt))
      handle_non_plt_dynamic_symbol(symbol);
  }
  // 7.
  report_undefined_symbols();
  // 8.
  if (dynamic_link) {
    // Both calls add names to the dynamic string table, and DT_STRSZ is written at the end of this
    // method, so they cannot move behind it.
    make_symbol_versions();
    make_hash_table();
  }
  // 9. The section names and the static symbol table.
  section_name_table = TElfObjSection::construct_with_header(data, ".shstrtab", SHT_STRTAB, 0, 1, 0);
  section_name_table->set_options(TObjSectionOptions{oso_debug_copy});
  ensure_exe_section(".shstrtab", section_name_table)->options.include(oso_debug_copy);
  // When debug information goes to a separate file, the symbol table is still needed for that
  // file, so the image counts as stripped only without that switch.
  const bool stripped = elf_exe_switch(cs_link_strip) && !elf_exe_switch(cs_link_separate_dbg_file);
  if (!stripped) {
    static_symbol_table = TElfSymtab::construct(data, esk_exe);
    static_symbol_table->set_options(TObjSectionOptions{oso_debug});
    static_symbol_table->string_section->set_options(TObjSectionOptions{oso_debug});
    ensure_exe_section(".symtab", static_symbol_table);
    ensure_exe_section(".strtab", static_symbol_table->string_section);
  }
  // 10. The dynamic sections stay even when they were empty at the check.
  const auto enable = [](TObjSection* section, bool condition) {
    TElfExeSection* exe_section = elf_exe_section_of(section);
    if (exe_section != nullptr && condition) exe_section->disabled = false;
  };
  enable(got_section, got_size > 0);
  enable(dynamic_relocation_section,
         dynamic_relocation_section != nullptr && (dynamic_relocation_section->size > 0 || copied_symbols->item_count() > 0));
  enable(plt_relocation_section, plt_relocation_section != nullptr && plt_relocation_section->size > 0);
  enable(iplt_relocation_section, iplt_relocation_section != nullptr && iplt_relocation_section->size > 0);
  enable(hash_section, hash_section != nullptr);
  enable(version_section, version_section != nullptr && version_section->size > 0);
  enable(version_definition_section, version_definition_section != nullptr && version_definition_section->size > 0);
  enable(version_needs_section, version_needs_section != nullptr && version_needs_section->size > 0);
  // A section that was empty at the check but has been filled since (the
  // copy relocations' room, the tables) stays too.
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    TElfExeSection* exe_section = elf_exe_section_at(exe_sections, i);
    // A disabled debug section stays disabled in a stripped image even if it has contents.
    if (!exe_section->disabled || (exe_section->options.contains(oso_debug) && stripped)) continue;
    for (std::int32_t k = 0; k < exe_section->object_sections->item_count(); ++k)
      if (elf_object_section_at(exe_section, k)->size > 0) exe_section->disabled = false;
  }
  remove_disabled_exe_sections();
  // 11.
  make_segments();
  sort_exe_sections();
  if (dynamic_link) write_last_dynamic_entries();
}

// ---------------------------------------------------------------------------
// Segments.

void TElfExeOutput::make_segments() {
  // Clearing the list frees the segments of an earlier call. The data segment may have been taken
  // out of the list and is then freed by the next line.
  segments->clear_all();
  free_and_nil(empty_data_segment_);
  text_segment = data_segment = note_segment = phdr_segment = tls_segment = nullptr;
  TElfExeSection* interp = elf_exe_section_of(interp_section);
  // The ELF rules ask for PT_PHDR and PT_INTERP ahead of the loadable segments, so these two are
  // appended first.
  if (!is_shared_library && interp != nullptr) {
    phdr_segment = create<TElfSegment>(PT_PHDR, elf_pf_r | elf_pf_x, elf_exe_word);
    segments->append(phdr_segment);
    auto* interp_segment = create<TElfSegment>(PT_INTERP, elf_pf_r, 1);
    interp_segment->add(interp);
    segments->append(interp_segment);
  }
  text_segment = create<TElfSegment>(PT_LOAD, elf_pf_r | elf_pf_x, elf_target.page_size);
  segments->append(text_segment);
  data_segment = create<TElfSegment>(PT_LOAD, elf_pf_r | elf_pf_w, elf_target.page_size);
  segments->append(data_segment);
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    TElfExeSection* section = elf_exe_section_at(exe_sections, i);
    if (!section->options.contains(oso_load)) continue;
    // A TLS section is added to PT_TLS and, further down, to a loadable segment as well: PT_TLS
    // describes the initial image for each thread, while the bytes themselves are mapped by the
    // loadable one.
    if ((section->section_flags & SHF_TLS) != 0) {
      if (tls_segment == nullptr) {
        tls_segment = create<TElfSegment>(PT_TLS, elf_pf_r, elf_exe_word);
        segments->append(tls_segment);
      }
      tls_segment->add(section);
    }
    if (section->section_type == SHT_NOTE) {
      if (note_segment == nullptr) {
        note_segment = create<TElfSegment>(PT_NOTE, elf_pf_r, 4);
        segments->append(note_segment);
      }
      note_segment->add(section);
      // Notes are also carried into the separate debug file, where gets_file_space gives them
      // room.
      section->options.include(oso_debug_copy);
    }
    // Read-only data shares the text segment with the code, so a plain image gets by with two
    // loadable segments.
    if (section->options.contains(oso_executable) || !section->options.contains(oso_write))
      text_segment->add(section);
    else
      data_segment->add(section);
  }
  // An image without writable data has no data segment: an empty loadable
  // segment would be mapped at address 0.
  if (data_segment->sections->item_count() == 0) {
    // Taken out of the list without being freed, because the layout and sorting code still goes
    // through data_segment. The second pointer keeps track of it for the later release.
    segments->extract_pointer(data_segment);
    empty_data_segment_ = data_segment;
  }
  TElfExeSection* dynamic = elf_exe_section_of(dynamic_section);
  if (dynamic_link && dynamic != nullptr) {
    auto* dynamic_segment = create<TElfSegment>(PT_DYNAMIC, elf_pf_r | elf_pf_w, elf_exe_word);
    dynamic_segment->add(dynamic);
    segments->append(dynamic_segment);
  }
  // This segment has no sections; its flags alone tell the kernel whether the stack may be
  // executable.
  segments->append(create<TElfSegment>(PT_GNU_STACK, elf_pf_r | elf_pf_w | (executable_stack ? elf_pf_x : 0), elf_exe_word));
}

// The image order: the text segment's sections, the data segment's, then
// those outside the loaded segments, so that file offsets grow with the
// section list.
void TElfExeOutput::sort_exe_sections() {
  TKZObjectList order(false);
  for (TElfSegment* segment : {text_segment, data_segment})
    for (std::int32_t i = 0; i < segment->sections->item_count(); ++i) order.append(segment->sections->item_at(i));
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    TElfExeSection* section = elf_exe_section_at(exe_sections, i);
    if (!section->options.contains(oso_load)) order.append(section);
  }
  reorder_exe_sections(&order);
}

// Numbers the sections and fills .shstrtab and the link fields. It runs in each address pass, so
// the name table is emptied first; otherwise the names would be appended a second time.
void TElfExeOutput::number_exe_sections() {
  elf_clear_section_data(section_name_table);
  const std::uint8_t zero = 0;
  section_name_table->write_data(&zero, 1);
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    TElfExeSection* section = elf_exe_section_at(exe_sections, i);
    // Index 0 belongs to the null section header, so the first section has index 1.
    section->section_index = i + 1;
    section->name_offset = static_cast<std::uint32_t>(section_name_table->write_zero_terminated_string(section->name_text()));
  }
  const auto index_of = [](TObjSection* section) -> std::uint32_t {
    TElfExeSection* exe_section = elf_exe_section_of(section);
    return exe_section != nullptr ? static_cast<std::uint32_t>(exe_section->section_index) : 0;
  };
  const auto set_link = [](TObjSection* section, std::uint32_t link) {
    TElfExeSection* exe_section = elf_exe_section_of(section);
    if (exe_section != nullptr) exe_section->link = link;
  };
  // What sh_link means depends on the section type: tables that refer to symbols link to .dynsym,
  // tables that hold name offsets link to .dynstr. A section that is not in the image is skipped,
  // and a missing target gives link 0.
  if (dynamic_symbol_table != nullptr) {
    const std::uint32_t dynsym = index_of(dynamic_symbol_table);
    const std::uint32_t dynstr = index_of(dynamic_symbol_table->string_section);
    for (TObjSection* s : {static_cast<TObjSection*>(hash_section), static_cast<TObjSection*>(dynamic_relocation_section),
                           static_cast<TObjSection*>(version_section)})
      set_link(s, dynsym);
    for (TObjSection* s : {static_cast<TObjSection*>(dynamic_symbol_table), static_cast<TObjSection*>(dynamic_section),
                           static_cast<TObjSection*>(version_definition_section),
                           static_cast<TObjSection*>(version_needs_section)})
      set_link(s, dynstr);
    if (TElfExeSection* s = elf_exe_section_of(version_needs_section)) s->info = version_need_count_;
    // For a symbol table sh_info is the index of the first symbol that is not local. The null
    // symbol is the only local one in .dynsym, hence 1.
    if (TElfExeSection* s = elf_exe_section_of(dynamic_symbol_table)) s->info = 1;
  }
  if (plt_relocation_section != nullptr) {
    if (dynamic_symbol_table != nullptr) {
      set_link(plt_relocation_section, index_of(dynamic_symbol_table));
    }
    // For PLT relocations sh_info names the section that belongs to them, here .plt.
    if (TElfExeSection* s = elf_exe_section_of(plt_relocation_section)) s->info = index_of(plt_section);
    if (!dynamic_link)
      if (TElfExeSection* s = elf_exe_section_of(iplt_relocation_section)) s->info = index_of(plt_section);
  }
  if (static_symbol_table != nullptr) set_link(static_symbol_table, index_of(static_symbol_table->string_section));
}

// The index depends on number_exe_sections having run. Null, unused and unplaced sections give
// SHN_UNDEF, which callers also use as the test for "not in the image".
std::uint16_t TElfExeOutput::exe_section_index_of(const TObjSection* section) const {
  if (section == nullptr || !section->used) return SHN_UNDEF;
  const TElfExeSection* exe_section = elf_exe_section_of(section);
  return exe_section != nullptr ? static_cast<std::uint16_t>(exe_section->section_index) : SHN_UNDEF;
}

void TElfExeOutput::write_exe_symbol_entry(TElfSymtab* table, TObjSymbol* symbol, std::uint32_t name, bool dynamic) {
  telfclass::symbol entry{};
  entry.st_name = name;
  const std::uint16_t index = exe_section_index_of(symbol->section);
  std::uint64_t value = index != SHN_UNDEF ? symbol->address() : 0;
  // In an image the value of a TLS symbol is its offset in the TLS segment. With the segment at
  // 0x601000, a variable at 0x601010 gets the value 0x10.
  if (symbol->symbol_type == AT_TLS && tls_segment != nullptr && index != SHN_UNDEF)
    value -= tls_segment->memory_position;
  // A PLT entry stands for an imported routine: in the dynamic table it
  // stays undefined, with the entry's address only where the routine's
  // address is taken (so that it is the same everywhere).
  if (dynamic && symbol->section != nullptr && symbol->section == plt_section) {
    const TExeSymbol* exe_symbol = exe_symbol_of(symbol);
    value = exe_symbol != nullptr && (exe_symbol->format_flags & exe_symbol_referenced_as_data) != 0 ? value : 0;
    entry.st_shndx = SHN_UNDEF;
  } else {
    entry.st_shndx = index;
  }
  entry.st_value = static_cast<telfclass::word>(value);
  entry.st_size = static_cast<telfclass::word>(symbol->size);
  std::uint8_t binding = STB_GLOBAL;
  if (symbol->bind == AB_LOCAL)
    binding = STB_LOCAL;
  else if (symbol->bind == AB_WEAK_EXTERNAL)
    binding = STB_WEAK;
  std::uint8_t type = elf_exe_symbol_type(symbol);
  if (dynamic && symbol->section == plt_section && symbol->section != nullptr) type = STT_FUNC;
  // The high four bits hold the binding and the low four the type: a global function is (1 << 4) |
  // 2 = 0x12.
  entry.st_info = static_cast<std::uint8_t>((binding << 4) | type);
  swap_elf_symbol(entry);
  table->write_data(&entry, sizeof entry);
  ++table->next_index;
}

// Rewrites .dynsym from the start. The entries have a fixed size and the names are already in the
// string table, so the method can run once to settle the size and again when addresses are known
// without changing the layout.
void TElfExeOutput::write_dynamic_symbols() {
  elf_clear_section_data(dynamic_symbol_table);
  const telfclass::symbol empty{};
  dynamic_symbol_table->write_data(&empty, sizeof empty);
  dynamic_symbol_table->next_index = 1;
  // The start of the TLS segment, or 0 without one.
  dynamic_symbol_table->tls_base = tls_segment != nullptr ? tls_segment->memory_position : 0;
  for (std::int32_t i = 0; i < dynamic_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TExeSymbol*>(dynamic_symbols->item_at(i));
    const std::uint32_t name = static_cast<std::size_t>(i) < dynamic_symbol_names.size() ? dynamic_symbol_names[static_cast<std::size_t>(i)] : 0;
    write_exe_symbol_entry(dynamic_symbol_table, symbol->object_symbol, name, true);
  }
}

// Writes .symtab in the order ELF requires: the null symbol, the section symbols, the other local
// symbols, and then the global and weak ones.
void TElfExeOutput::write_static_symbols() {
  TElfSymtab* table = static_symbol_table;
  elf_clear_section_data(table);
  elf_clear_section_data(table->string_section);
  const std::uint8_t zero = 0;
  table->string_section->write_data(&zero, 1);
  const telfclass::symbol empty{};
  table->write_data(&empty, sizeof empty);
  table->next_index = 1;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    TElfExeSection* section = elf_exe_section_at(exe_sections, i);
    if (section->section_type == SHT_SYMTAB || section->section_type == SHT_STRTAB ||
        elf_exe_is_relocation_section(section->section_type))
      continue;
    table->write_raw_symbol(section->options.contains(oso_load) ? section->memory_position : 0, 0,
                            (STB_LOCAL << 4) | STT_SECTION, static_cast<std::uint16_t>(section->section_index));
  }
  for (std::int32_t d = 0; d < object_data_list->item_count(); ++d) {
    auto* data = static_cast<TObjData*>(object_data_list->item_at(d));
    for (std::int32_t s = 0; s < data->symbols->item_count(); ++s) {
      auto* symbol = static_cast<TObjSymbol*>(data->symbols->item_at(s));
      if (symbol->bind != AB_LOCAL || symbol->symbol_type == AT_LABEL || symbol->symbol_type == AT_SECTION ||
          exe_section_index_of(symbol->section) == SHN_UNDEF)
        continue;
      write_exe_symbol_entry(table, symbol,
                             static_cast<std::uint32_t>(table->string_section->write_zero_terminated_string(symbol->name_text())),
                             false);
    }
  }
  // Taken exactly between the local and the other symbols, this is the index of the first
  // non-local symbol, which readers expect in sh_info.
  table->info = table->next_index;
  for (std::int32_t i = 0; i < exe_symbols->item_count(); ++i) {
    auto* symbol = static_cast<TExeSymbol*>(exe_symbols->item_at(i));
    TObjSymbol* object = symbol->object_symbol;
    if (object == nullptr || object->bind == AB_LOCAL) continue;
    if (object->section != nullptr && exe_section_index_of(object->section) == SHN_UNDEF) continue;
    // An undefined symbol is listed only if the dynamic linker resolves it or if it is weak.
    if (object->section == nullptr && symbol->dynamic_index == 0 && symbol->state != symstate_undefweak) continue;
    write_exe_symbol_entry(table, object,
                           static_cast<std::uint32_t>(table->string_section->write_zero_terminated_string(symbol->name_text())),
                           false);
  }
  if (TElfExeSection* s = elf_exe_section_of(table)) {
    // The table has grown since the address pass computed the section sizes, so they are updated
    // here. Neither table is loaded, so no address in the image changes; the file offsets are
    // computed after this.
    s->info = table->info;
    s->size = table->size;
  }
  if (TElfExeSection* s = elf_exe_section_of(table->string_section)) s->size = table->string_section->size;
}

// ---------------------------------------------------------------------------
// The address pass.

void TElfExeOutput::begin_data_position_pass() {
  TExeOutput::begin_data_position_pass();
  // Comes first because the dynamic symbol entries written below contain section indexes.
  number_exe_sections();
  if (TElfExeSection* s = elf_exe_section_of(section_name_table)) s->size = section_name_table->size;
  // The contents are prepared for the first output file only. When a second file is laid out, the
  // GOT and the dynamic relocations are already filled and must not be emptied.
  if (!file_layout_done) {
    // The GOT and the dynamic relocations are written from the start while
    // relocations are applied; the scan's sizes hold their room.
    elf_clear_section_data(got_section);
    if (dynamic_link) {
      elf_clear_section_data(dynamic_relocation_section);
      write_dynamic_symbols();
    }
  }
  position_elf_headers();
  // The second run replaces the entries, whose addresses were provisional or zero before
  // position_elf_headers.
  if (!file_layout_done && dynamic_link) write_dynamic_symbols();
}

// Assigns the memory addresses of segments, image sections and object sections in one go. The ELF
// header and the program headers are at the start of the text segment, so the first section
// follows them; with 6 segments on a 64-bit target that is 64 + 6 * 56 = 400 bytes behind the
// base. The number of segments must therefore be final.
void TElfExeOutput::position_elf_headers() {
  const std::uint64_t base = is_shared_library ? 0 : elf_target.image_base;
  const std::uint64_t headers =
      elf_exe_header_size + static_cast<std::uint64_t>(segments->item_count()) * elf_exe_program_header_size;
  std::uint64_t position = base + headers;
  if (phdr_segment != nullptr) {
    phdr_segment->memory_position = base + elf_exe_header_size;
    phdr_segment->memory_size = headers - elf_exe_header_size;
  }
  const auto place = [this](TElfExeSection* section, std::uint64_t& at) {
    at = align_up_qword(at, section->alignment > 0 ? static_cast<std::uint64_t>(section->alignment) : 1);
    set_current_memory_position(at);
    section->memory_position = at;
    std::uint64_t p = at;
    for (std::int32_t k = 0; k < section->object_sections->item_count(); ++k) {
      TObjSection* object = elf_object_section_at(section, k);
      object->memory_position = align_up_qword(p, elf_section_alignment(object));
      p = object->memory_position + layout_size(object);
    }
    section->size = p - at;
    // .tbss gets an address but does not advance the position, so the section behind it may start
    // at the same place.
    if (!elf_exe_is_tls_bss(section)) at = p;
  };
  text_segment->memory_position = base;
  for (std::int32_t i = 0; i < text_segment->sections->item_count(); ++i)
    place(static_cast<TElfExeSection*>(text_segment->sections->item_at(i)), position);
  text_segment->memory_size = position - base;
  // Skipping one page keeps text and data on different pages while the address stays congruent to
  // the file offset modulo the page size, which mapping requires. With base 0x400000, 4 KB pages
  // and text ending at 0x401234, data starts at 0x402240; its file offset is 0x1240, and both
  // leave 0x240.
  position = align_up_qword(position, 32) + elf_target.page_size;
  data_segment->memory_position = position;
  for (std::int32_t i = 0; i < data_segment->sections->item_count(); ++i)
    place(static_cast<TElfExeSection*>(data_segment->sections->item_at(i)), position);
  // Sections outside the image get positions from 0 on.
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    TElfExeSection* section = elf_exe_section_at(exe_sections, i);
    if (section->options.contains(oso_load)) continue;
    // Such sections have no address at run time, so references into them, as between debug
    // sections, are plain offsets from their start.
    section->memory_position = 0;
    std::uint64_t p = 0;
    for (std::int32_t k = 0; k < section->object_sections->item_count(); ++k) {
      TObjSection* object = elf_object_section_at(section, k);
      object->memory_position = align_up_qword(p, elf_section_alignment(object));
      p = object->memory_position + layout_size(object);
    }
    section->size = p;
  }
  // The other segments span their sections.
  for (std::int32_t i = 0; i < segments->item_count(); ++i) {
    auto* segment = static_cast<TElfSegment*>(segments->item_at(i));
    // The text segment and PT_PHDR have their range from above, which includes headers that belong
    // to no section. Segments without sections keep their zero range.
    if (segment == text_segment || segment == phdr_segment || segment->sections->item_count() == 0) continue;
    auto* first = static_cast<TElfExeSection*>(segment->sections->first_pointer());
    std::uint64_t end = first->memory_position;
    for (std::int32_t k = 0; k < segment->sections->item_count(); ++k) {
      auto* section = static_cast<TElfExeSection*>(segment->sections->item_at(k));
      // A TLS .tbss takes no room in the loaded segment, only in PT_TLS.
      if (elf_exe_is_tls_bss(section) && segment != tls_segment) continue;
      end = std::max(end, section->memory_position + section->size);
    }
    segment->memory_position = first->memory_position;
    segment->memory_size = end - first->memory_position;
  }
  if (data_segment->sections->item_count() == 0) data_segment->memory_size = 0;
}

// Empty because position_elf_headers has already placed each section; the next empty method has
// the same reason for file offsets.
void TElfExeOutput::position_exe_section_data(const std::string&) {}

// ---------------------------------------------------------------------------
// The file-position pass.

bool TElfExeOutput::gets_file_space(const TElfExeSection* section) const {
  if (!section->options.contains(oso_Data) || section->section_type == SHT_NOBITS) return false;
  if (write_mode == ewm_dbgonly)
    return section->options.contains(oso_debug) || section->options.contains(oso_debug_copy);
  return true;
}

// Runs after relocations were applied: it adds the copy relocations, checks the reserved sizes,
// writes the static symbols and then assigns the file offsets.
void TElfExeOutput::begin_memory_position_pass() {
  TExeOutput::begin_memory_position_pass();
  if (!file_layout_done) {
    const std::uint32_t entry_size = dynamic_relocation_section != nullptr ? dynamic_relocation_section->entry_size : 0;
    // Records written so far plus one per copied variable must equal the reserved room. With 10
    // records reserved and 2 copies, 8 have to be there by now.
    if (copied_symbols->item_count() > 0 &&
        copied_symbols->item_count() * entry_size + dynamic_relocation_section->size != dynamic_relocation_size)
      report_internal_error(2012110601);
    for (std::int32_t i = 0; i < copied_symbols->item_count(); ++i) {
      auto* copy = static_cast<TObjSymbol*>(copied_symbols->item_at(i));
      const TExeSymbol* symbol = exe_symbol_of(copy);
      write_dynamic_relocation(copy->address(), elf_target.dynamic_reloc_types[dr_copy],
                               symbol != nullptr ? static_cast<std::uint32_t>(symbol->dynamic_index) : 0, 0);
    }
    // If the fill differed from the reservation, the addresses behind these sections would not
    // match their contents, so a mismatch stops the link.
    if (got_section->size != got_size) report_internal_error(2012092501);
    if (dynamic_relocation_section != nullptr && dynamic_relocation_section->size != dynamic_relocation_size)
      report_internal_error(2012092502);
  }
  // The table goes into the debug file, or into a full executable that is not stripped.
  if (static_symbol_table != nullptr && elf_exe_section_of(static_symbol_table) != nullptr &&
      (write_mode == ewm_dbgonly || (write_mode == ewm_exefull && !elf_exe_switch(cs_link_strip))))
    write_static_symbols();
  // From here on a further pass recomputes positions and numbers but leaves the GOT and the
  // dynamic sections as they are.
  file_layout_done = true;
  // File offsets: the headers, the text segment, the data segment at a
  // multiple of 32, then the sections outside the segments.
  std::uint64_t position =
      elf_exe_header_size + static_cast<std::uint64_t>(segments->item_count()) * elf_exe_program_header_size;
  const auto place = [this](TElfExeSection* section, std::uint64_t& at) {
    at = align_up_qword(at, section->alignment > 0 ? static_cast<std::uint64_t>(section->alignment) : 1);
    section->data_position = at;
    // A section without file contents still gets an offset, but the next one may start at the same
    // offset.
    if (gets_file_space(section)) at += section->size;
  };
  // The text segment starts at offset 0, so the ELF header and the program headers are mapped
  // along with the code and PT_PHDR points into loaded memory.
  text_segment->data_position = 0;
  for (std::int32_t i = 0; i < text_segment->sections->item_count(); ++i)
    place(static_cast<TElfExeSection*>(text_segment->sections->item_at(i)), position);
  text_segment->data_size = position;
  // The same rounding to 32 as in position_elf_headers; the two have to agree for address and
  // offset to stay congruent.
  position = align_up_qword(position, 32);
  data_segment->data_position = position;
  for (std::int32_t i = 0; i < data_segment->sections->item_count(); ++i)
    place(static_cast<TElfExeSection*>(data_segment->sections->item_at(i)), position);
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    TElfExeSection* section = elf_exe_section_at(exe_sections, i);
    if (!section->options.contains(oso_load)) place(section, position);
  }
  for (std::int32_t i = 0; i < segments->item_count(); ++i) {
    auto* segment = static_cast<TElfSegment*>(segments->item_at(i));
    if (segment == phdr_segment) {
      segment->data_position = elf_exe_header_size;
      segment->data_size = segment->memory_size;
      continue;
    }
    if (segment == text_segment || segment->sections->item_count() == 0) continue;
    auto* first = static_cast<TElfExeSection*>(segment->sections->first_pointer());
    std::uint64_t end = first->data_position;
    for (std::int32_t k = 0; k < segment->sections->item_count(); ++k) {
      auto* section = static_cast<TElfExeSection*>(segment->sections->item_at(k));
      // Sections such as .bss do not extend the file size. The segment's memory size then exceeds
      // its file size, and the loader fills the difference with zeros.
      if (gets_file_space(section)) end = std::max(end, section->data_position + section->size);
    }
    segment->data_position = first->data_position;
    segment->data_size = end - first->data_position;
  }
  if (data_segment->sections->item_count() == 0) data_segment->data_position = position;
  // The section headers follow the last section at a word boundary. write_executable relies on
  // this offset being no smaller than what has been written by then.
  section_header_offset = align_up_qword(position, elf_exe_word);
}

void TElfExeOutput::position_exe_section_memory(const std::string&) {}

// ---------------------------------------------------------------------------
// Dynamic relocations and messages for the processor part.

void TElfExeOutput::write_dynamic_relocation(std::uint64_t offset, std::uint32_t type, std::uint32_t symbol_index,
                                             std::int64_t addend) {
  telfclass::reloc entry{};
  entry.r_offset = static_cast<telfclass::word>(offset);
  entry.r_info = telfclass::reloc_info(symbol_index, type);
  entry.r_addend = static_cast<decltype(entry.r_addend)>(addend);
  swap_elf_reloc(entry);
  // The number of bytes comes from the entry size of the section. On a target that uses REL
  // records this is less than the structure, and the trailing addend is left out: 16 instead of 24
  // bytes in ELF64.
  dynamic_relocation_section->write_data(&entry, dynamic_relocation_section->entry_size);
}

namespace {

// Finds a name for messages. A section symbol is reported by the name of its section, and a
// relocation with neither symbol nor section gives an empty string.
std::string elf_exe_relocation_target(const TObjRelocation* relocation) {
  if (relocation->symbol != nullptr) {
    if (relocation->symbol->symbol_type == AT_SECTION && relocation->symbol->section != nullptr)
      return elf_exe_name(relocation->symbol->section);
    return elf_exe_name(relocation->symbol);
  }
  if (relocation->section != nullptr) return elf_exe_name(relocation->section);
  return {};
}

}  // namespace

void TElfExeOutput::report_shared_relocation(const std::string& type_name, TObjRelocation* relocation) {
  emit_message2(exec_e_relocation_not_in_shared_object, type_name, elf_exe_relocation_target(relocation));
}

void TElfExeOutput::report_truncated_relocation(const std::string& type_name, TObjRelocation* relocation) {
  emit_message2(exec_e_relocation_truncated_to_fit, type_name, elf_exe_relocation_target(relocation));
}

// ---------------------------------------------------------------------------
// Writing.

bool TElfExeOutput::write_executable() {
  telfclass::header header{};
  // The magic number is followed by the class (32 or 64 bit), the byte order (1 little, 2 big) and
  // the format version 1; the remaining bytes are zero.
  const std::uint8_t ident[16] = {0x7F, 'E', 'L', 'F', telfclass::elf_class,
                                  static_cast<std::uint8_t>(target_system.endian == endian_big ? 2 : 1), 1, 0};
  std::memcpy(header.e_ident.bytes, ident, sizeof ident);
  header.e_type = is_shared_library ? ET_DYN : ET_EXEC;
  header.e_machine = elf_target.machine;
  header.e_version = 1;
  if (entry_symbol != nullptr) header.e_entry = static_cast<telfclass::word>(entry_symbol->address());
  header.e_phoff = elf_exe_header_size;
  header.e_shoff = static_cast<telfclass::word>(section_header_offset);
  header.e_flags = elf_target.header_flags != nullptr ? elf_target.header_flags() : 0;
  header.e_ehsize = elf_exe_header_size;
  header.e_phentsize = elf_exe_program_header_size;
  header.e_phnum = static_cast<std::uint16_t>(segments->item_count());
  header.e_shentsize = sizeof(telfclass::section_header);
  // One more than the number of sections, for the null header that comes first.
  header.e_shnum = static_cast<std::uint16_t>(exe_sections->item_count() + 1);
  const TElfExeSection* names = elf_exe_section_of(section_name_table);
  header.e_shstrndx = names != nullptr ? static_cast<std::uint16_t>(names->section_index) : 0;
  swap_elf_header(header);
  writer->write(&header, sizeof header);
  for (std::int32_t i = 0; i < segments->item_count(); ++i) {
    const auto* segment = static_cast<const TElfSegment*>(segments->item_at(i));
    // The 32-bit and 64-bit program headers have their fields in a different order as well as in
    // different widths, so each has its own structure.
    if constexpr (build_is_64bit) {
      telf64proghdr p{};
      p.p_type = segment->segment_type;
      p.p_flags = segment->segment_flags;
      p.p_offset = segment->data_position;
      p.p_vaddr = p.p_paddr = segment->memory_position;
      p.p_filesz = segment->data_size;
      p.p_memsz = segment->memory_size;
      p.p_align = segment->alignment;
      swap_elf_program_header(p);
      writer->write(&p, sizeof p);
    } else {
      TElf32proghdr p{};
      p.p_type = segment->segment_type;
      p.p_flags = segment->segment_flags;
      p.p_offset = static_cast<std::uint32_t>(segment->data_position);
      p.p_vaddr = p.p_paddr = static_cast<std::uint32_t>(segment->memory_position);
      p.p_filesz = static_cast<std::uint32_t>(segment->data_size);
      p.p_memsz = static_cast<std::uint32_t>(segment->memory_size);
      p.p_align = static_cast<std::uint32_t>(segment->alignment);
      swap_elf_program_header(p);
      writer->write(&p, sizeof p);
    }
  }
  write_exe_section_contents();
  // The contents may not reach past the offset that the header has already announced; a shorter
  // file is filled with zeros up to it.
  if (writer->file_size > section_header_offset) report_internal_error(2012103001);
  writer->write_zeros(static_cast<std::uint32_t>(section_header_offset - writer->file_size));
  const telfclass::section_header empty{};
  writer->write(&empty, sizeof empty);
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    const TElfExeSection* section = elf_exe_section_at(exe_sections, i);
    telfclass::section_header entry{};
    entry.sh_name = section->name_offset;
    entry.sh_type = section->section_type;
    // In a debug-only file the loaded sections keep their address and size but are marked as
    // having no contents, so a debugger can still match them with the executable.
    if (write_mode == ewm_dbgonly && !section->options.contains(oso_debug) &&
        !section->options.contains(oso_debug_copy))
      entry.sh_type = SHT_NOBITS;
    entry.sh_flags = section->section_flags;
    if (section->options.contains(oso_load)) entry.sh_addr = static_cast<telfclass::word>(section->memory_position);
    entry.sh_offset = static_cast<telfclass::word>(section->data_position);
    entry.sh_size = static_cast<telfclass::word>(section->size);
    entry.sh_link = section->link;
    entry.sh_info = section->info;
    entry.sh_addralign = static_cast<telfclass::word>(section->alignment > 0 ? section->alignment : 1);
    entry.sh_entsize = section->entry_size;
    swap_elf_section_header(entry);
    writer->write(&entry, sizeof entry);
  }
  return true;
}

}  // namespace qxc
