// The Windows import data of a module: an import library of small PE
// objects, or the import sections in the module's own assembler list.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/utilroutines.h"
#include "formats/ogcoff.h"
#include "modules/fmodule.h"
#include "output/owar.h"
#include "targets/t_win.h"

namespace qxc {

namespace {

// The state of one import library being written.
struct twinimportwriter {
  std::string prefix;  // "imp" + the module's name in lower case
  // Runs on through the whole library, so the local hint symbols of different members have
  // different names.
  std::int32_t hint_counter = 0;
  // Counts the members of all DLLs together and makes each member name unique.
  std::int32_t member_counter = 0;
  // Rises once per DLL, so the members of one DLL share this number in their names.
  std::int32_t head_counter = 0;
  std::string base_name;  // the DLL's name without directory
  TObjOutput* output = nullptr;
  // The member in progress, null between members; generate_import_library relies on that when it
  // cleans up after an exception.
  TObjData* data = nullptr;

  // Builds the names that tie the members of one DLL together: for module Foo and my.dll, "_head_"
  // gives impfoo_head_my.dll.
  std::string symbol_name(const char* kind) const { return prefix + kind + base_name; }

  // A new member of the kind ('h', 's', 't') with its object data.
  void start_member(char kind) {
    // For module Foo the first DLL with one import gives the stems impfoo1h1, impfoo1s2 and
    // impfoo1t3, and the next DLL starts with impfoo2h4.
    if (kind == 'h') ++head_counter;
    ++member_counter;
    const std::string name = adapt_file_name_to_host(prefix + std::to_string(head_counter) + kind +
                                                     std::to_string(member_counter) + target_system.obj_ext.str());
    output->start_object_file(name);
    data = output->create_object_data(name);
  }

  void finish_member() {
    output->write_object_file(data);
    // The pointer is cleared as well, or a later exception would free the same data twice.
    free_and_nil(data);
  }

  // Also makes the section current, so the writes that follow go there; naming a section again
  // returns to it.
  TObjSection* section(const char* name, TAsmSectiontype type) {
    return data->create_section(name, data->default_section_alignment(type), data->default_section_options(type),
                                true);
  }

  // Global symbols also enter the archive index, by which a linker finds the member that defines a
  // name it needs; local ones stay out of it.
  TObjSymbol* define(const std::string& name, TAsmsymbind bind, TAsmsymtype type) {
    TObjSymbol* symbol = data->define_symbol_here(name, bind, type);
    if (bind == AB_GLOBAL) output->add_symbol_to_archive_index(symbol);
    return symbol;
  }

  void write32(std::uint32_t value) {
    std::uint8_t bytes[4];
    coff_put32(bytes, value);
    data->write_bytes(bytes, 4);
  }

  void pad_to_even(std::uint8_t fill) {
    if (data->current_section->size % 2 != 0) data->write_bytes(&fill, 1);
  }

  // Writes the 20-byte import directory entry of one DLL: lookup table, two zero fields, DLL name
  // and address table. The lookup and address sections get only a label here, marking where the
  // entries of the symbol members are to follow.
  void write_head() {
    start_member('h');
    TObjSection* names_section = section(".idata$4", sec_idata4);
    TObjSymbol* names = define(symbol_name("_names_"), AB_GLOBAL, AT_DATA);
    (void)names_section;
    section(".idata$5", sec_idata5);
    TObjSymbol* fixup = define(symbol_name("_fixup_"), AB_GLOBAL, AT_DATA);
    section(".idata$2", sec_idata2);
    define(symbol_name("_head_"), AB_GLOBAL, AT_DATA);
    // The DLL name is defined in the tail member, so this reference makes the linker take the
    // tail, with its closing zeros, whenever it takes the head.
    TObjSymbol* dll = data->create_symbol(symbol_name("_dll_"));
    data->write_relocated_value(0, 4, names, RELOC_RVA);
    write32(0);
    write32(0);
    data->write_relocated_value(0, 4, dll, RELOC_RVA);
    data->write_relocated_value(0, 4, fixup, RELOC_RVA);
    finish_member();
  }

  // Writes one import as a member of its own, so a program links only the imports it refers to. A
  // positive ordinal means import by ordinal; zero or a negative one means import by name, with
  // the absolute value as the hint.
  void write_symbol(const TImportSymbol& imported) {
    start_member('s');
    const bool routine = !imported.is_variable;
    const std::string name(imported.name_text().view());
    const std::string mangled(imported.mangled_name.view());
    // The sections in the order the linker expects to meet them.
    if (routine) section(".text", sec_code);
    // These calls only fix the order of the sections; the contents are written below in a
    // different order, by returning to each section.
    section(".idata$4", sec_idata4);
    section(".idata$5", sec_idata5);
    section(".idata$6", sec_idata6);
    section(".idata$7", sec_idata7);

    section(".idata$7", sec_idata7);
    // This reference pulls in the head member, which pulls in the tail: one used import is enough
    // to bring the DLL's whole directory entry into the link.
    data->write_relocated_value(0, 4, data->create_symbol(symbol_name("_head_")), RELOC_RVA);

    section(".idata$6", sec_idata6);
    ++hint_counter;
    TObjSymbol* hint = define(prefix + "_" + std::to_string(hint_counter), AB_LOCAL, AT_DATA);
    std::uint8_t hint_bytes[2];
    // The hint is 16 bits wide, and the name with its closing zero comes straight after it. Beep
    // takes 2 + 4 + 1 = 7 bytes and one byte of padding, so the size is even.
    coff_put16(hint_bytes, static_cast<std::uint32_t>(std::abs(imported.ordinal)) & 0xFFFF);
    data->write_bytes(hint_bytes, 2);
    if (imported.ordinal <= 0) data->write_bytes(name.data(), name.size());
    const std::uint8_t zero = 0;
    data->write_bytes(&zero, 1);
    pad_to_even(0);

    // The lookup and the address table need the same entry, so one function writes both. The top
    // bit marks an ordinal: 12 becomes 0x8000000C. Without that bit the value is the address of
    // the hint and name.
    const auto write_entry = [&]() {
      if (imported.ordinal <= 0)
        data->write_relocated_value(0, 4, hint, RELOC_RVA);
      else
        write32(static_cast<std::uint32_t>(imported.ordinal) | 0x80000000u);
    };
    section(".idata$4", sec_idata4);
    write_entry();

    section(".idata$5", sec_idata5);
    // The loader stores the imported address in this slot. A routine's slot is private to the
    // member, as callers go through the jump below; for a variable the mangled name is the slot
    // itself, so code using that name finds the variable's address there, not its value.
    TObjSymbol* slot = routine ? define(prefix + "_" + mangled, AB_LOCAL, AT_DATA)
                               : define(mangled, AB_GLOBAL, AT_DATA);
    write_entry();

    if (routine) {
      section(".text", sec_code);
      // An import without a mangled name is called after the DLL and its ordinal, such as
      // my.dll_index_12.
      define(mangled.empty() ? base_name + "_index_" + std::to_string(imported.ordinal) : mangled, AB_GLOBAL,
             AT_FUNCTION);
      // An indirect jump: the four bytes after these two are the absolute address of the slot, so
      // a call to the routine's name goes on to wherever the loader placed it.
      const std::uint8_t jump[2] = {0xFF, 0x25};
      data->write_bytes(jump, 2);
      data->write_relocated_value(0, 4, slot, RELOC_ABSOLUTE);
      pad_to_even(0x90);
    }
    finish_member();
  }

  // Closes what the head opened: a zero entry ends the lookup table and the address table, and the
  // DLL name gets the symbol the head refers to. It must come after the symbol members of its DLL.
  void write_tail() {
    start_member('t');
    section(".idata$4", sec_idata4);
    write32(0);
    section(".idata$5", sec_idata5);
    write32(0);
    section(".idata$7", sec_idata7);
    define(symbol_name("_dll_"), AB_GLOBAL, AT_DATA);
    data->write_bytes(base_name.data(), base_name.size());
    const std::uint8_t zero = 0;
    data->write_bytes(&zero, 1);
    finish_member();
  }
};

// For these assemblers the import sections are replaced by one pair of directives per symbol.
bool win_import_with_directives() {
  return target_assembler.id == as_i386_nasmwin32 || target_assembler.id == as_i386_tasm ||
         target_assembler.id == as_i386_masm;
}

TAsmList& win_imports_list() {
  TAsmList*& list = current_asmdata->lists[al_imports];
  if (list == nullptr) list = create<TAsmList>();
  return *list;
}

void win_new_section(TAsmList& list, TAsmSectiontype type, std::uint8_t alignment) {
  append_section_with_alignment(&list, type, shortstring(), alignment, secorder_default);
}

}  // namespace

void TImportLibWin::generate_import_data() {
  if (use_import_sections)
    generate_import_sections();
  else
    generate_import_library();
}

void TImportLibWin::generate_import_library() {
  tmodule* module = active_module;
  if (module == nullptr) report_internal_error(2026122960);  // import data outside a module
  twinimportwriter state;
  // The module name in the prefix keeps the symbols of import libraries made for different modules
  // apart when they are linked together.
  state.prefix = "imp" + lowercase_ansistring(std::string(module->module_name.view()));
  // Made again after the library scan: linked once.
  if (!module->other_static_libraries->contains_name(module->import_library_file_name))
    module->other_static_libraries->add_name(module->import_library_file_name, lf_always);
  auto* archive = create<tarobjectwriter>(module->import_library_file_name);
  auto* output = create<TPECoffObjOutput>(archive);
  state.output = output;
  try {
    for (std::int32_t i = 0; i < module->import_libraries->item_count(); ++i) {
      auto* library = static_cast<TImportLibrary*>(module->import_libraries->item_at(i));
      // Set before the head is written, since the symbol names of all three kinds of member are
      // built from it.
      state.base_name = extract_file_name(std::string(library->name_text().view()));
      state.write_head();
      for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j)
        state.write_symbol(*static_cast<TImportSymbol*>(library->import_symbols->item_at(j)));
      state.write_tail();
    }
  } catch (...) {
    // An exception in the middle of a member leaves its data behind, so that goes first, then the
    // output, then the archive it was created on, and the exception travels on.
    free_object(state.data);
    free_object(output);
    free_object(archive);
    throw;
  }
  free_object(output);
  free_object(archive);
}

// Writes the same tables as the import library, but straight into the module's own assembler list
// and complete for each DLL: all its imports are there, whether used or not, and labels take the
// place of the symbols that join the members.
void TImportLibWin::generate_import_sections() {
  tmodule* module = active_module;
  if (module == nullptr) report_internal_error(2026122961);  // import data outside a module
  TAsmList& list = win_imports_list();
  if (win_import_with_directives()) {
    win_new_section(list, sec_code, 0);
    for (std::int32_t i = 0; i < module->import_libraries->item_count(); ++i) {
      auto* library = static_cast<TImportLibrary*>(module->import_libraries->item_at(i));
      const std::string library_name(library->name_text().view());
      for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j) {
        auto* imported = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
        const std::string name(imported->name_text().view());
        list.append_item(tai_directive::create_with_text(asd_extern, name));
        // The import's name is given twice: as the symbol in the assembler source and as the name
        // inside the DLL.
        list.append_item(tai_directive::create_with_text(asd_nasm_import, name + " " + library_name + " " + name));
      }
    }
    return;
  }
  const bool debug = current_settings.module_switches.contains(cs_debuginfo);
  for (std::int32_t i = 0; i < module->import_libraries->item_count(); ++i) {
    auto* library = static_cast<TImportLibrary*>(module->import_libraries->item_at(i));
    const std::string library_name(library->name_text().view());
    const std::int32_t count = library->import_symbols->item_count();
    // Sets the alignment for the jumps of this library; later returns to the code section ask for
    // none and rely on this and on the fill after each jump.
    win_new_section(list, sec_code, 4);
    TAsmLabel* dll_label = nullptr;
    TAsmLabel* lookup_label = nullptr;
    TAsmLabel* address_label = nullptr;
    current_asmdata->create_data_label(dll_label);
    current_asmdata->create_data_label(lookup_label);
    current_asmdata->create_data_label(address_label);

    // The directory entry has the five fields of write_head, with labels that are placed further
    // down.
    win_new_section(list, sec_idata2, 0);
    list.append_item(tai_const::new_rva_symbol(lookup_label));
    list.append_item(tai_const::new_int32(0));
    list.append_item(tai_const::new_int32(0));
    list.append_item(tai_const::new_rva_symbol(dll_label));
    list.append_item(tai_const::new_rva_symbol(address_label));

    // Made in the lookup loop and used again for the address table and the hint entries, so the
    // lookup loop has to run first.
    std::vector<TAsmLabel*> hint_labels(static_cast<std::size_t>(count), nullptr);
    win_new_section(list, sec_idata4, 0);
    list.append_item(tai_label::create_for_label(lookup_label));
    for (std::int32_t j = 0; j < count; ++j) {
      auto* imported = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
      current_asmdata->create_data_label(hint_labels[static_cast<std::size_t>(j)]);
      // An import by index carries a composed name the DLL does not
      // export: it is looked up by its ordinal, as in an import library.
      if (imported->name_text().empty() || imported->ordinal > 0)
        list.append_item(tai_const::new_int32(static_cast<std::uint32_t>(imported->ordinal) | 0x80000000u));
      else
        list.append_item(tai_const::new_rva_symbol(hint_labels[static_cast<std::size_t>(j)]));
    }
    list.append_item(tai_const::new_int32(0));

    win_new_section(list, sec_idata5, 0);
    list.append_item(tai_label::create_for_label(address_label));
    // Entry j must stand at the same position as entry j of the lookup table, as the loader walks
    // the two in parallel.
    for (std::int32_t j = 0; j < count; ++j) {
      auto* imported = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
      const std::string mangled(imported->mangled_name.view());
      if (!imported->is_variable) {
        TAsmLabel* slot = nullptr;
        // The jump is written before the slot it goes through, so the label must exist first.
        current_asmdata->create_data_label(slot);
        win_new_section(list, sec_code, 0);
        const std::string routine_name =
            mangled.empty() ? extract_file_name(library_name) + "_index_" + std::to_string(imported->ordinal)
                            : mangled;
        list.append_item(tai_symbol::start_global_symbol_by_name(shortstring(routine_name), AT_FUNCTION, 0, nullptr));
        list.append_item(create<tai_function_name>(shortstring(routine_name)));
        treference ref;
        make_symbol_reference(ref, slot, 0, 4, tvolatilityset());
        list.append_item(taicpu::create_with_reference(A_JMP, S_NO, ref));
        // Fills up to the next multiple of four with no-operation bytes, which keeps the following
        // jump aligned.
        list.append_item(alignment_item_class->create_with_alignment_and_fill(4, 0x90));
        // Back from the code section, or the slot would land among the jumps.
        win_new_section(list, sec_idata5, 0);
        if (debug) {
          const std::string base = mangled.empty() ? "__imp_by_ordinal" + std::to_string(imported->ordinal)
                                                   : "__imp_" + mangled;
          std::string local = base;
          // Symbol names must be unique in the module, so a taken name gets a number: __imp_foo,
          // then __imp_foo_1, then __imp_foo_2.
          for (std::int32_t n = 1; current_asmdata->find_symbol(shortstring(local)) != nullptr; ++n)
            local = base + "_" + std::to_string(n);
          list.append_item(tai_symbol::start_local_symbol_by_name(shortstring(local), AT_DATA, 0, nullptr));
        }
        list.append_item(tai_label::create_for_label(slot));
      } else {
        // No jump for a variable: its global name labels the address slot directly.
        list.append_item(tai_symbol::start_global_symbol_by_name(shortstring(mangled), AT_DATA, 0, nullptr));
      }
      list.append_item(tai_const::new_rva_symbol(hint_labels[static_cast<std::size_t>(j)]));
    }
    // The zero entry ends the address table, as the one above ends the lookup table; the loader
    // has no other count of the imports.
    list.append_item(tai_const::new_int32(0));

    win_new_section(list, sec_idata6, 0);
    // Each import gets an entry here, even one by ordinal, because its label is used in the
    // address table.
    for (std::int32_t j = 0; j < count; ++j) {
      auto* imported = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
      list.append_item(tai_label::create_for_label(hint_labels[static_cast<std::size_t>(j)]));
      list.append_item(tai_const::new_int16(std::abs(imported->ordinal)));
      list.append_item(tai_string::create_from_shortstring(shortstring(std::string(imported->name_text().view()))));
      list.append_item(tai_const::new_int8(0));
      // Padding after each entry keeps the next hint on an even address.
      list.append_item(alignment_item_class->create_with_zero_fill(2));
    }

    win_new_section(list, sec_idata7, 0);
    list.append_item(tai_label::create_for_label(dll_label));
    list.append_item(tai_string::create_from_shortstring(shortstring(library_name)));
    list.append_item(tai_const::new_int8(0));
  }
}

const timportlib_class TImportLibWin_record{TImportLibWin::static_class(),
                                            []() -> timportlib* { return create<TImportLibWin>(); }};

}  // namespace qxc
