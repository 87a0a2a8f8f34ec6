// The NLM writer: the import tables and publics, the NLM options of the
// link script, the relocation fixups and external references made in the
// address pass, the relocation fix-up of the two images, and the file.
#include "formats/ognlm.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "link/export.h"
#include "link/link.h"
#include "modules/fmodule.h"
#include "output/ogmap.h"
#include "output/owar.h"
#include "output/owbase.h"
#include "symbols/symtype.h"

namespace qxc {

// Links i386 COFF objects into a NetWare Loadable Module and registers the internal assembler that
// produces such objects. Imports and publics come first: imported symbols get a definition, and
// the tables of modules, references and exports are prepared. The address pass then fills the
// fixup and external reference tables just before their sections are positioned, since their sizes
// must be final by then. After that the fields of the two images are patched, and the header,
// section table, data and debug records are written. The counters raised while the tables are
// filled end up in the fixed header, so the header is built last.
TKZHashList* netware_script_symbols = nullptr;

namespace {

// Marks a fixup whose field lies in the code image; without it the offset counts within the data
// image. External references carry it too, as they are accepted from code only.
constexpr std::uint32_t nlm_code_image_bit = 0x40000000u;
// Marks a fixup whose field points into the code image rather than the data image. The address of
// an exported routine gets the same bit in write_executable.
constexpr std::uint32_t nlm_code_target_bit = 0x80000000u;
// Upper bound for the numbers of FLAG, STACK and VERSION: 268435455, so an accepted value fits in
// 32 bits whether read as signed or unsigned.
constexpr std::uint32_t nlm_largest_option_number = 0xFFFFFFF;
const TObjSectionOptions nlm_table_options{oso_Data, oso_keep};
// The routines the fixed header names beside the entry.
constexpr const char* nlm_exit_symbol = "_Stop";
constexpr const char* nlm_check_symbol = "KZR_NW_CHECKFUNCTION";

bool nlm_has_prefix(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string nlm_name_of(const TKZHashObject* object) { return std::string(object->name_text().view()); }

// Little-endian, stored byte by byte, so neither the byte order nor the alignment of the host
// matters. The fixed header needs this, as many of its fields start at offsets such as 42 that are
// not multiples of 4.
void nlm_put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t nlm_low32(std::uint64_t value) { return static_cast<std::uint32_t>(value & 0xFFFFFFFFu); }

void nlm_section_u32(TObjSection* section, std::uint32_t value) {
  std::uint8_t bytes[4];
  nlm_put32(bytes, value);
  section->write_data(bytes, 4);
}

// The length byte and at most 254 characters.
void nlm_section_string(TObjSection* section, const std::string& text) {
  const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), nlm_string_max));
  section->write_data(&length, 1);
  section->write_data(text.data(), length);
}

// Has to cut at the same limit as the code that writes the string. header_size adds up these
// lengths, and write_executable stops with an internal error if the file size differs from that
// sum.
std::uint32_t nlm_stored_length(const std::string& text) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), nlm_string_max));
}

// The four bytes must lie wholly within the data: in a section of 10 bytes offset 6 is accepted
// and offset 7 ends in an internal error. The data position is left behind the field;
// nlm_write_field is what moves it back to the end.
std::uint32_t nlm_read_field(TObjSection* section, std::uint64_t offset) {
  if (section->data == nullptr || offset + 4 > section->data->total_size()) report_internal_error(200205183);
  std::uint8_t bytes[4] = {};
  section->data->seek_to(static_cast<std::uint32_t>(offset));
  section->data->read_bytes(bytes, 4);
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Does no range check of its own, so callers read the field first or compare its offset with the
// data size. The final seek returns to the end, so that later appends do not overwrite the bytes
// after the field.
void nlm_write_field(TObjSection* section, std::uint64_t offset, std::uint32_t value) {
  std::uint8_t bytes[4];
  nlm_put32(bytes, value);
  section->data->seek_to(static_cast<std::uint32_t>(offset));
  section->data->write_bytes(bytes, 4);
  section->data->seek_to(section->data->total_size());
}

void nlm_map_line(const std::string& text) {
  if (exemap != nullptr) exemap->add_line(text);
}

void nlm_error(const std::string& text) { report_message_text(vl_error, text); }

// Null for a missing output section as well as for one without input sections, so callers need a
// single test.
TObjSection* nlm_first_input_section(const TExeSection* section) {
  return section != nullptr && section->object_sections->item_count() > 0
             ? static_cast<TObjSection*>(section->object_sections->item_at(0))
             : nullptr;
}

// The items of an option line: separated by blanks, an item in double or
// single quotes running to its closing quote (the quotes left out).
std::vector<std::string> nlm_option_items(std::string_view line) {
  // The line DESCRIPTION "My module" x gives three items: DESCRIPTION, My module and x. An empty
  // pair of quotes gives an empty item, which still counts as a position. A quote in the middle of
  // an unquoted word is an ordinary character.
  std::vector<std::string> items;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size()) break;
    std::string item;
    if (line[at] == '"' || line[at] == '\'') {
      const char quote = line[at++];
      const std::size_t end = line.find(quote, at);
      item = std::string(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
      // Without a closing quote the item takes the rest of the line and the scan ends. Otherwise
      // it goes on right behind the quote, so an item may follow there without a blank.
      at = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      const std::size_t start = at;
      while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
      item = std::string(line.substr(start, at - start));
    }
    items.push_back(item);
  }
  return items;
}

// The item as a 32-bit integer within the bounds: decimal, or hexadecimal
// after "$" or "0x"; false for anything else.
bool nlm_option_number(const std::string& item, std::int64_t low, std::int64_t high, std::uint32_t& value) {
  // The caller's value is written only on success, so a refused number leaves it as it was. Both
  // "$1F" and "0x1F" give 31.
  std::string_view text(item);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text[0] == '$') {
    base = 16;
    // The size test leaves a bare "0x" to the decimal branch, where the conversion stops at the x
    // and the item is refused.
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  // The conversion must use up the whole text: "12k" would convert to 12 but leaves the k, and is
  // refused.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (negative) number = -number;
  // The limits cover signed and unsigned 32-bit numbers together, which is why the work is done in
  // 64 bits. If the caller's bounds admitted -1, it would be stored as 0xFFFFFFFF.
  if (number < -2147483648LL || number > 0xFFFFFFFFLL) return false;
  if (number < low || number > high) return false;
  value = static_cast<std::uint32_t>(number);
  return true;
}

}  // namespace

// Sorts a section name or a plain symbol name into code, data or other. The first characters
// decide for sections, so ".text.foo" is code and ".bss.x" counts as data, while another name with
// a dot, such as ".reloc", is other. A name without a dot is looked up among the script symbols
// and is other when unknown or when there is no table.
TsecType nlm_kind_of_name(const std::string& name) {
  const std::string first = name.substr(0, 5);
  if (first == ".text") return Section_text;
  if (first == ".data" || first.substr(0, 4) == ".bss") return Section_data;
  if (!name.empty() && name[0] == '.') return Section_other;
  if (netware_script_symbols != nullptr) {
    const std::int32_t index = netware_script_symbols->find_index_by_name(shortstring(name));
    if (index >= 0) {
      // The list slot holds the kind plus one, cast to a pointer. It is not an address and must
      // not be dereferenced.
      const auto kind = reinterpret_cast<std::uintptr_t>(netware_script_symbols->item_at(index));
      return kind == 1 + Section_text ? Section_text : kind == 1 + Section_data ? Section_data : Section_other;
    }
  }
  return Section_other;
}

// The first kind entered for a name stays; a later entry is ignored, as is each entry while no
// table exists.
void enter_netware_script_symbol(const std::string& name, TsecType kind) {
  if (netware_script_symbols == nullptr) return;
  const shortstring key(name);
  if (netware_script_symbols->find_index_by_name(key) >= 0) return;
  // One is added so that no kind is stored as a null item, even one whose enumeration value is 0.
  // nlm_kind_of_name compares with the same offset, so both places must change together.
  netware_script_symbols->add_named(key, reinterpret_cast<void*>(static_cast<std::uintptr_t>(kind) + 1));
}

// ---------------------------------------------------------------------------
// The object classes.

const TObjSection_class TNLMCoffObjSection_record = {
    TNLMCoffObjSection::static_class(),
    [](TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
       TObjSectionOptions options) -> TObjSection* {
      return create<TNLMCoffObjSection>(owner, name, alignment, options);
    }};

// Passing the section record makes the COFF base create sections of the NLM class.
TNLMCoffObjData::TNLMCoffObjData(const std::string& object_name)
    : TCoffObjData(object_name, true, &TNLMCoffObjSection_record) {}

const TObjData_class TNLMCoffObjData_record = {
    TNLMCoffObjData::static_class(), [](const std::string& name) -> TObjData* { return create<TNLMCoffObjData>(name); }};

TNLMCoffObjOutput::TNLMCoffObjOutput(tobjectwriter* writer) : TCoffObjOutput(writer, true) {
  // Object data made for this output must be of the NLM class, so that its sections are too; the
  // reader and the executable output set the same record.
  object_data_class = &TNLMCoffObjData_record;
}

const TObjOutput_class TNLMCoffObjOutput_record = {
    TNLMCoffObjOutput::static_class(),
    [](tobjectwriter* writer) -> TObjOutput* { return create<TNLMCoffObjOutput>(writer); }};

TNLMCoffObjInput::TNLMCoffObjInput() : TCoffObjInput(true) { object_data_class = &TNLMCoffObjData_record; }

const TObjInput_class TNLMCoffObjInput_record = {TNLMCoffObjInput::static_class(),
                                                 []() -> TObjInput* { return create<TNLMCoffObjInput>(); }};

TNLMCoffassembler::TNLMCoffassembler(const tasminfo& description, bool smart) : TInternalAssembler(description, smart) {
  object_output_class = &TNLMCoffObjOutput_record;
  archive_writer_class = &tarobjectwriter_record;
}

const TAssembler_class TNLMCoffassembler_record = {
    TNLMCoffassembler::static_class(),
    [](const tasminfo& description, bool smart) -> TAssembler* { return create<TNLMCoffassembler>(description, smart); }};

const tasminfo i386_nlmcoff_assembler_info = {
    as_i386_nlmcoff, "NLMCOFF", "", "", tsystemset{system_i386_Netware},
    tasmflagset{af_outputbinary, af_smartlink_sections}, ".L", "", '$'};

void ognlm_initialisation() { add_assembler_to_registry(i386_nlmcoff_assembler_info, &TNLMCoffassembler_record); }

// ---------------------------------------------------------------------------
// TNLMexeoutput: construction.

const TExeSection_class TNLMExeSection_record = {
    TNLMExeSection::static_class(),
    [](TKZHashObjectList* owner, const shortstring& name) -> TExeSection* {
      return create<TNLMExeSection>(owner, name);
    }};

// Longer text is cut to 255 characters without a message.
TStringObj::TStringObj(std::string text) : value(std::move(text)) {
  if (value.size() > 255) value.resize(255);
}

TNLMexeoutput::TNLMexeoutput()
    : debug_records(create<tdynamicarray>(4096u)),
      import_modules(create<TKZHashList>()),
      import_references(create<TKZHashList>()),
      code_export_positions(create<TKZList>()) {
  exe_section_class = &TNLMExeSection_record;
  object_data_class = &TNLMCoffObjData_record;
  max_memory_position = 0x7FFFFFFF;
  // No alignment between output sections.
  section_data_alignment = 0;
  section_memory_alignment = 0;
}

// The items are freed before the lists that hold them, because the lists are needed to reach them.
// code_export_positions holds plain offsets cast to pointers, so only the list itself may be
// freed.
TNLMexeoutput::~TNLMexeoutput() {
  for (std::int32_t i = 0; i < import_modules->count(); ++i)
    free_object(static_cast<TStringObj*>(import_modules->item_at(i)));
  for (std::int32_t i = 0; i < import_references->count(); ++i)
    free_object(static_cast<TKZObjectList*>(import_references->item_at(i)));
  free_object(code_export_positions);
  free_object(import_references);
  free_object(import_modules);
  free_object(debug_records);
}

// ---------------------------------------------------------------------------
// Imports and publics.

void TNLMexeoutput::generate_library_imports(TKZHashObjectList* libraries) {
  TObjData* data = internal_object_data;
  // Both tables always exist: the header and the external references
  // point into them, also in a module that imports nothing.
  for (const char* name : {".imports", ".modules"}) {
    TObjSection* section = data->create_section(name, 0, nlm_table_options, true);
    // The table starts with a zero word, so it is never empty. The entries begin behind it, and
    // for that reason the header gives the positions of both tables plus 4. Dropping this word
    // means dropping those additions.
    if (section->size == 0) nlm_section_u32(section, 0);
  }
  const std::int32_t library_count = libraries != nullptr ? libraries->item_count() : 0;
  for (std::int32_t i = 0; i < library_count; ++i) {
    auto* library = static_cast<TImportLibrary*>(libraries->item_at(i));
    const std::string library_name = nlm_name_of(library);
    const std::size_t separator = library_name.find_last_of("/\\");
    // Only the last path component names the module, in lower case and with ".nlm" added if it has
    // no dot: "sys/Foo" becomes "foo.nlm", and "CLIB.NLM" becomes "clib.nlm".
    std::string module_name = separator == std::string::npos ? library_name : library_name.substr(separator + 1);
    if (module_name.find('.') == std::string::npos) module_name += ".nlm";
    module_name = lowercase_ansistring(module_name);
    for (std::int32_t j = 0; j < library->import_symbols->item_count(); ++j) {
      auto* import = static_cast<TImportSymbol*>(library->import_symbols->item_at(j));
      const std::string mangled = std::string(import->mangled_name.view());
      auto* exe_symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(import->mangled_name));
      // An import that no object refers to, or that an object defines itself, gets no entry.
      // Unused imports of a library therefore do not make the module depend on it.
      if (exe_symbol == nullptr || exe_symbol->state == symstate_defined) continue;
      nlm_map_line(" Importing Function " + nlm_name_of(import));
      // A variable gets an import symbol as well: its references are then
      // refused by the external references rather than left without a
      // definition.
      const std::string suffix = (separator == std::string::npos ? library_name : library_name.substr(separator + 1)) +
                                 "_i_" + mangled;
      // Each import gets a section of its own, created before the symbol because
      // define_symbol_here takes the current place. The section is neither code nor data to
      // nlm_kind_of_name, so references to it produce no fixup.
      data->create_section_of_type(sec_idata5, suffix, secorder_default);
      TObjSymbol* symbol =
          data->define_symbol_here("_" + mangled, AB_IMPORT, import->is_variable ? AT_DATA : AT_FUNCTION);
      exe_symbol->object_symbol = symbol;
      // Marking the symbol as defined is what takes it off the unresolved list, which is pruned
      // once all libraries have been handled.
      exe_symbol->state = symstate_defined;
      const shortstring key = import->name_text();
      if (import_references->find_index_by_name(key) < 0)
        import_references->add_named(key, create<TKZObjectList>(false));
      // Both lists use the same key, so generate_external_references can go from a reference list
      // to its module by name. If two libraries offer the same name, the first one stays.
      if (import_modules->find_index_by_name(key) < 0) import_modules->add_named(key, create<TStringObj>(module_name));
    }
  }
  prune_unresolved_list("after DLL imports");
  generate_publics();
}

void TNLMexeoutput::generate_publics() {
  TObjData* data = internal_object_data;
  TObjSection* exports = data->create_section(".exports", 0, nlm_table_options, true);
  data->set_current_section(exports);
  // Without an export list the ".exports" section stays empty, and the header then leaves the
  // position and count of the publics at zero.
  if (active_module == nullptr || active_module->export_list == nullptr) return;
  TLinkedList& list = *active_module->export_list;
  if (list.first != nullptr) nlm_map_line("");
  for (TLinkedListItem* entry = list.first; entry != nullptr; entry = entry->next) {
    auto* item = static_cast<texported_item*>(entry);
    const std::string export_name(item->name.view());
    const std::string shown =
        item->symbol != nullptr ? std::string(item->symbol->display_name().view()) : export_name;
    nlm_map_line(" Exporting Function " + shown + " as " + export_name);
    const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(export_name.size(), 255));
    exports->write_data(&length, 1);
    exports->write_data(export_name.data(), length);
    // The export is found under its export name: the routine itself when
    // it is exported under its own name, else the jump stub of that name.
    auto* exe_symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(export_name)));
    if (exe_symbol == nullptr || exe_symbol->object_symbol == nullptr) {
      nlm_error("exported symbol " + export_name + " not found");
      return;
    }
    // Remembers where the address field of a routine starts: for "Init" as the first export this
    // is 5, after the length byte and four characters. The code bit cannot be stored in the field
    // yet, because the relocation still has to add the address; write_executable sets it
    // afterwards. Variables are not recorded and stay without the bit.
    if (!item->is_variable) code_export_positions->append(reinterpret_cast<void*>(static_cast<std::uintptr_t>(exports->size)));
    exports->add_symbol_reloc(exports->size, exe_symbol->object_symbol, RELOC_ABSOLUTE);
    nlm_section_u32(exports, 0);
    nlm_section_u32(exports, 0);
    ++public_count;
  }
}

// ---------------------------------------------------------------------------
// Script options.

bool TNLMexeoutput::include_file_as_section(const std::string& section_name, const std::string& file_name,
                                            const std::string& description) {
  // The name is tried as given first, then along the unit search path. The section is created only
  // after the file has been opened, so a failed option reports an error and leaves no empty
  // section behind.
  std::string found = file_name;
  if (!file_exists_verbose(file_name, false) &&
      (unit_search_path == nullptr || !unit_search_path->locate_file(file_name, true, found))) {
    nlm_error("can not find " + description + " file " + file_name);
    return false;
  }
  std::ifstream in(found, std::ios::binary);
  if (!in) {
    nlm_error("can not open " + description + " file " + found);
    return false;
  }
  TObjSection* section = internal_object_data->create_section(section_name, 0, nlm_table_options, true);
  char block[4096];
  while (in) {
    in.read(block, sizeof block);
    // The last read normally comes up short and puts the stream into a failed state, yet its bytes
    // are valid. They are written before the loop tests the stream again.
    const std::streamsize got = in.gcount();
    if (got > 0) section->write_data(block, static_cast<std::uint64_t>(got));
  }
  return true;
}

void TNLMexeoutput::read_target_script_options(TCmdStrList* script) {
  if (script == nullptr) return;
  for (TCmdStrListItem* item = script->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next)) {
    // Characters beyond the first 255 are dropped. A comment needs its "#" in the first column,
    // since leading blanks are not removed here.
    std::string line = item->str.substr(0, 255);
    if (line.empty() || line[0] == '#') continue;
    read_option_line(line);
  }
}

// Carries out one script line. The keyword is compared in upper case, and an unknown one is
// ignored without a message. A missing argument reads as an empty string: text options then become
// empty, and numeric ones report an error because an empty item is not a number.
void TNLMexeoutput::read_option_line(const std::string& line) {
  const std::vector<std::string> items = nlm_option_items(line);
  if (items.empty()) return;
  const std::string keyword = upcase_ansistring(items[0]);
  const auto item = [&](std::size_t i) { return i < items.size() ? items[i] : std::string(); };
  const auto number = [&](std::size_t i, std::int64_t low, std::int64_t high, std::uint32_t& value) {
    return nlm_option_number(item(i), low, high, value);
  };
  std::uint32_t value = 0;
  if (keyword == "AUTOUNLOAD") {
    module_flags |= 0x40;
  } else if (keyword == "COPYRIGHT") {
    copyright = item(1).substr(0, 255);
  } else if (keyword == "CUSTOM") {
    include_file_as_section(".custom", item(1), "custom data");
  } else if (keyword == "DATE") {
    // The three parts are checked independently. After a bad month the day and the year are still
    // taken, and the month keeps its former value.
    if (number(1, 1, 12, value))
      date_month = value;
    else
      nlm_error("DATE: invalid month");
    if (number(2, 1, 31, value))
      date_day = value;
    else
      nlm_error("DATE: invalid day");
    if (number(3, 1900, 3000, value))
      date_year = value;
    else
      nlm_error("DATE: invalid year");
  } else if (keyword == "DESCRIPTION") {
    description = item(1).substr(0, 127);
  } else if (keyword == "FLAG") {
    const std::string mode = upcase_ansistring(item(1));
    if ((mode != "ON" && mode != "OFF") || !number(2, 1, nlm_largest_option_number, value)) {
      nlm_error("FLAG: invalid");
      return;
    }
    // Sets or clears all bits of the number at once and leaves the others alone: with flags 0x41,
    // FLAG OFF 0x40 gives 0x1.
    if (mode == "ON")
      module_flags |= value;
    else
      module_flags &= ~value;
  } else if (keyword == "HELP") {
    include_file_as_section(".help", item(1), "help");
  } else if (keyword == "MESSAGES") {
    include_file_as_section(".messages", item(1), "message");
  } else if (keyword == "MULTIPLE") {
    module_flags |= 0x2;
  } else if (keyword == "OS_DOMAIN") {
    module_flags |= 0x10;
  } else if (keyword == "PSEUDOPREEMPTION") {
    module_flags |= 0x8;
  } else if (keyword == "REENTRANT") {
    module_flags |= 0x1;
  } else if (keyword == "SCREENNAME") {
    screen_name = item(1).substr(0, 71);
  } else if (keyword == "STACK" || keyword == "STACKSIZE") {
    if (!number(1, 1, nlm_largest_option_number, value)) {
      nlm_error("invalid stacksize");
      return;
    }
    stack_size = value;
  } else if (keyword == "SYNCHRONIZE") {
    module_flags |= 0x4;
  } else if (keyword == "THREADNAME") {
    thread_name = item(1).substr(0, 71);
  } else if (keyword == "TYPE") {
    if (!number(1, 1, 16, value)) {
      nlm_error("invalid TYPE");
      return;
    }
    module_type = value;
  } else if (keyword == "VERSION") {
    if (number(1, 0, nlm_largest_option_number, value))
      major_version = value;
    else
      nlm_error("invalid major version");
    if (number(2, 0, 99, value))
      minor_version = value;
    else
      nlm_error("invalid minor version");
    if (!number(3, 0, nlm_largest_option_number, value)) {
      nlm_error("invalid revision " + item(3));
      return;
    }
    // A revision above 26 is stored as 0 without a message, so 26 stays 26 and 27 becomes 0. A
    // missing or malformed revision does report an error, but major and minor have been stored by
    // then.
    revision = value > 26 ? 0 : value;
  } else if (keyword == "XDCDATA") {
    include_file_as_section(".xdc", item(1), "xdc");
  }
}

// ---------------------------------------------------------------------------
// The address pass.

void TNLMexeoutput::begin_data_position_pass() {
  TExeSection* reloc = find_exe_section(".reloc");
  if (reloc == nullptr) report_internal_error(2012072602);
  // Still empty when the empty sections were removed; filled in this pass.
  reloc->disabled = false;
  // The header names both images, also an empty one (a module without
  // initialised data).
  for (const char* name : {".text", ".data"})
    if (TExeSection* image = find_exe_section(name)) image->disabled = false;
  // Runs last so that the base class already sees these sections as enabled.
  TExeOutput::begin_data_position_pass();
}

// Code addresses start at 0. Positions in the images are offsets, to which the loader adds the
// base through the fixups.
void TNLMexeoutput::reserve_header_data() { set_current_memory_position(0); }

// The two tables are completed immediately before their own section is positioned, because the
// base class needs the final size. The memory position goes back to 0 at ".data", which makes the
// data image a second address range of its own; an address alone therefore does not tell code from
// data, and the flag bits have to.
void TNLMexeoutput::position_exe_section_data(const std::string& name) {
  if (name == ".reloc")
    generate_relocation_fixups();
  else if (name == ".imports")
    generate_external_references();
  else if (name == ".data")
    set_current_memory_position(0);
  TExeOutput::position_exe_section_data(name);
}

// Collects one word for each absolute field in loaded code and data that points into either image.
// The flag at the top makes this happen once, as a second run would append the same fixups again.
void TNLMexeoutput::generate_relocation_fixups() {
  if (relocations_built) return;
  TExeSection* reloc = find_exe_section(".reloc");
  if (reloc == nullptr) return;
  relocations_built = true;
  TObjSection* table = internal_object_data->create_section(".reloc", 0, {oso_Data, oso_load, oso_keep}, true);
  reloc->add_object_section(table, false);
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* exe = static_cast<TExeSection*>(exe_sections->item_at(i));
    for (std::int32_t j = 0; j < exe->object_sections->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(exe->object_sections->item_at(j));
      if (!section->options.contains(oso_load)) continue;
      const TsecType source = nlm_kind_of_name(nlm_name_of(section));
      if (source != Section_text && source != Section_data) continue;
      for (std::int32_t k = 0; k < section->relocations->item_count(); ++k) {
        auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(k));
        // Only absolute fields depend on where an image is loaded; a relative one holds a distance
        // and gets no fixup.
        if (relocation->effective_type() != RELOC_ABSOLUTE) continue;
        // The low bits are the field's offset in its own image, and the two flags are added below.
        // For a field at 0x120: code pointing to data gives 0x40000120, code to code 0xC0000120,
        // data to code 0x80000120, and data to data 0x120.
        std::uint32_t fixup = nlm_low32(section->memory_position + relocation->data_offset);
        TsecType target;
        if (relocation->symbol != nullptr) {
          TObjSection* target_section = relocation->symbol->section;
          // The section name decides if it starts with a dot. Otherwise, and for a symbol without
          // a section, the symbol's own name is looked up, which finds the kinds entered from the
          // script.
          const std::string section_name = target_section != nullptr ? nlm_name_of(target_section) : std::string();
          target = !section_name.empty() && section_name[0] == '.'
                       ? nlm_kind_of_name(section_name.substr(0, 5))
                       : nlm_kind_of_name(nlm_name_of(relocation->symbol));
        } else if (relocation->section != nullptr) {
          // A reference to a section, as the assembler writes them within
          // one object.
          target = nlm_kind_of_name(nlm_name_of(relocation->section).substr(0, 5));
        } else {
          report_internal_error(2011030603);
        }
        // A target outside both images, such as an import, gets no fixup.
        if (target != Section_text && target != Section_data) continue;
        if (source == Section_text) fixup |= nlm_code_image_bit;
        if (target == Section_text) fixup |= nlm_code_target_bit;
        nlm_section_u32(table, fixup);
        ++fixup_count;
      }
    }
  }
}

// Works in two steps, because a table record states its number of references before listing them.
// First the relocations against imports are grouped by name, then one record is written for each
// name that has references. The same pass settles the list of modules to depend on.
void TNLMexeoutput::generate_external_references() {
  if (imports_built) return;
  TExeSection* imports = find_exe_section(".imports");
  if (imports == nullptr) return;
  imports_built = true;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* exe = static_cast<TExeSection*>(exe_sections->item_at(i));
    for (std::int32_t j = 0; j < exe->object_sections->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(exe->object_sections->item_at(j));
      const std::string section_name = nlm_name_of(section);
      if (!nlm_has_prefix(section_name, ".text") && !nlm_has_prefix(section_name, ".data") &&
          !nlm_has_prefix(section_name, ".bss"))
        continue;
      for (std::int32_t k = 0; k < section->relocations->item_count(); ++k) {
        auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(k));
        if (relocation->symbol == nullptr || relocation->symbol->bind != AB_IMPORT) continue;
        const std::string name = nlm_name_of(relocation->symbol);
        const std::int32_t index = import_references->find_index_by_name(shortstring(name));
        if (index < 0) {
          nlm_error(name + " is external but not defined in nlm imports");
          continue;
        }
        // The relocation has a symbol, so its section field is free to hold the section that
        // contains the field. The second step reads it from there to compute the address.
        relocation->section = section;
        static_cast<TKZObjectList*>(import_references->item_at(index))->append(relocation);
      }
    }
  }
  TObjSection* table = nlm_first_input_section(imports);
  if (table == nullptr) table = internal_object_data->find_section(".imports");
  for (std::int32_t i = 0; i < import_references->count(); ++i) {
    auto* references = static_cast<TKZObjectList*>(import_references->item_at(i));
    if (references->item_count() == 0) continue;
    const std::string name(import_references->name_at(i).view());
    const std::int32_t module_index = import_modules->find_index_by_name(shortstring(name));
    if (module_index >= 0) {
      const std::string& module = static_cast<TStringObj*>(import_modules->item_at(module_index))->value;
      // A module is entered once, however many of its routines are used, and module_count grows
      // with the list. A name starting with "!" adds no dependency, though its references are
      // still written.
      if (!module.empty() && module[0] != '!' &&
          std::find(module_dependencies.begin(), module_dependencies.end(), module) == module_dependencies.end()) {
        module_dependencies.push_back(module);
        ++module_count;
      }
    }
    internal_object_data->set_current_section(table);
    // A record is the length byte, the name, the count and one word per reference. A routine
    // "printf" called twice takes 1 + 6 + 4 + 8 = 19 bytes.
    nlm_section_string(table, name);
    nlm_section_u32(table, static_cast<std::uint32_t>(references->item_count()));
    ++external_reference_count;
    for (std::int32_t k = 0; k < references->item_count(); ++k) {
      auto* relocation = static_cast<TObjRelocation*>(references->item_at(k));
      TObjSection* section = relocation->section;
      if (!section->options.contains(oso_executable)) {
        nlm_error("Importing of symbols only supported for .text");
        continue;
      }
      if (relocation->effective_type() != RELOC_RELATIVE) nlm_error("reference to external symbols must be RELOC_RELATIVE");
      nlm_section_u32(table, nlm_low32(section->memory_position + relocation->data_offset) | nlm_code_image_bit);
      if (section->data == nullptr || relocation->data_offset + 4 > section->data->total_size())
        report_internal_error(200205183);
      if (relocation->data_offset > 0) {
        std::uint8_t before = 0;
        section->data->seek_to(static_cast<std::uint32_t>(relocation->data_offset - 1));
        section->data->read_bytes(&before, 1);
        // 0xE8 is the x86 near call with a 32-bit displacement. The byte before the field is
        // checked because only such a call is supported.
        if (before != 0xE8) nlm_error("no rcall (E8) before imported symbol target address");
        // 0xFFFFFFFC is -4. The processor counts a call's displacement from the end of the 4-byte
        // field, so the distance from the start of the field to the routine has to be reduced by
        // 4.
        nlm_write_field(section, relocation->data_offset, 0xFFFFFFFCu);
      } else {
        nlm_write_field(section, relocation->data_offset, 0);
      }
      // Takes the field out of the later fix-up; apply_section_relocations would otherwise change
      // the value just stored.
      relocation->set_type(RELOC_NONE);
    }
  }
  TExeSection* modules = find_exe_section(".modules");
  if (modules == nullptr) report_internal_error(201103272);
  TObjSection* module_table = nlm_first_input_section(modules);
  if (module_table == nullptr) module_table = internal_object_data->find_section(".modules");
  internal_object_data->set_current_section(module_table);
  // Written after all references have been visited, since only then is the list of modules
  // complete. The number of names equals module_count in the header.
  for (const std::string& module : module_dependencies) nlm_section_string(module_table, module);
}

// ---------------------------------------------------------------------------
// Unreferenced sections.

void TNLMexeoutput::mark_extra_referenced_sections(TKZObjectList*) {
  // These two routines are named by the header alone, so no relocation need refer to them. Keeping
  // their sections prevents them from being removed as unreferenced. A symbol that is absent or
  // undefined is passed over, and its header field stays 0.
  for (const char* name : {nlm_exit_symbol, nlm_check_symbol}) {
    auto* symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(name)));
    if (symbol == nullptr || symbol->state != symstate_defined || symbol->object_symbol == nullptr) continue;
    if (symbol->object_symbol->section != nullptr) keep_section(symbol->object_symbol->section);
  }
}

// ---------------------------------------------------------------------------
// The relocation fix-up.

void TNLMexeoutput::apply_section_relocations(TObjSection* section) {
  // Patches each field with the final address of its target. The value already in the field is the
  // addend, so running this twice over the same section would add the address twice.
  for (std::int32_t i = 0; i < section->relocations->item_count(); ++i) {
    auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(i));
    const TObjRelocationType type = relocation->effective_type();
    if (type == RELOC_NONE) continue;
    if (type == RELOC_ZERO) {
      // Read only for its range check; the value itself is not used.
      nlm_read_field(section, relocation->data_offset);
      nlm_write_field(section, relocation->data_offset, 0);
      continue;
    }
    std::uint32_t value = nlm_read_field(section, relocation->data_offset);
    TObjSection* target = nullptr;
    std::uint64_t target_value = 0;
    if (relocation->symbol != nullptr) {
      target = relocation->symbol->section;
      target_value = relocation->symbol->address();
    } else if (relocation->section != nullptr) {
      target = relocation->section;
      target_value = target->memory_position;
    }
    if (target == nullptr) report_internal_error(200205183);
    if (!target->used) {
      // A reference to a section that was dropped is accepted from debug information only and
      // becomes 0. From other sections it means that a section still in use was removed.
      if (!section->options.contains(oso_debug)) report_internal_error(200603061);
      value = 0;
    } else {
      auto* coff_target = target->is_a(TCoffObjSection::static_class()) ? static_cast<TCoffObjSection*>(target) : nullptr;
      // Within one object the field still contains the address the target section had in that
      // object, which must be taken off before the new one is added. For a target from another
      // object nothing is subtracted.
      const std::uint32_t original_address =
          coff_target != nullptr && target->object_data == section->object_data ? coff_target->original_address : 0;
      const std::uint32_t target32 = nlm_low32(target_value);
      switch (type) {
        case RELOC_RELATIVE:
          // The distance counts from the end of the field: with a field at 0x100, a target at
          // 0x200 and a stored 0, the result is 0x200 - 0x104 = 0xFC.
          value = value + target32 - nlm_low32(section->memory_position + relocation->data_offset + 4);
          break;
        case RELOC_ABSOLUTE:
        case RELOC_RVA:
          // Image-relative: the loader adds the image's base through the fixup.
          value = value - original_address + target32;
          break;
        default: report_internal_error(200604014);
      }
    }
    nlm_write_field(section, relocation->data_offset, value);
  }
}

// ---------------------------------------------------------------------------
// The file.

std::uint32_t TNLMexeoutput::header_size() const {
  const std::uint32_t c = copyright.empty() ? 0 : nlm_stored_length(copyright) + 12;
  return nlm_header_base_size + nlm_stored_length(description) + nlm_stored_length(screen_name) +
         nlm_stored_length(thread_name) + c;
}

std::uint32_t TNLMexeoutput::section_table_size() const {
  std::uint32_t length = 0;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i)
    length += nlm_section_entry_size(
        static_cast<std::uint32_t>(exe_sections->item_at(i)->name_text().view().size()));
  return length;
}

// Distance from the start of an output section to its first input section, which alignment can
// make larger than 0. Offsets in the header and the section table skip these bytes, except that
// the table takes ".stab" from its very start.
std::uint64_t TNLMexeoutput::leading_bytes(const TExeSection* section, bool for_table) const {
  TObjSection* first = nlm_first_input_section(section);
  if (first == nullptr) return 0;
  if (for_table && nlm_name_of(section) == ".stab") return 0;
  return first->memory_position - section->memory_position;
}

void TNLMexeoutput::reserve_header_memory() {
  section_table_length = static_cast<std::int32_t>(section_table_size());
  const std::uint32_t end = header_size() + static_cast<std::uint32_t>(section_table_length);
  header_padding = static_cast<std::int32_t>((16 - end % 16) % 16);
  current_data_position = end + static_cast<std::uint32_t>(header_padding);
}

// True for a separate debug file, and for a full executable unless stripping was asked for. Header
// fields and records both depend on this one answer, so they cannot disagree.
bool TNLMexeoutput::debug_records_written() const {
  return write_mode == ewm_dbgonly ||
         (write_mode == ewm_exefull && !current_settings.global_switches.contains(cs_link_strip));
}

// The length byte does not count the trailing zero.
void TNLMexeoutput::write_nlm_string(const std::string& text, bool trailing_zero) {
  const auto length = static_cast<std::uint8_t>(nlm_stored_length(text));
  writer->write(&length, 1);
  writer->write(text.data(), length);
  if (trailing_zero) writer->write_zeros(1);
}

void TNLMexeoutput::write_header_u32(std::uint32_t value) {
  std::uint8_t bytes[4];
  nlm_put32(bytes, value);
  writer->write(bytes, 4);
}

// Needs the code, data and relocation sections to exist, which its caller checks, and needs final
// positions and counts, including that of the debug records. Clearing the block first leaves the
// fields of absent sections at zero.
void TNLMexeoutput::fill_fixed_header(const std::string& module_name) {
  std::uint8_t* h = fixed_header.bytes;
  std::memset(h, 0, sizeof fixed_header.bytes);
  std::memcpy(h, "NetWare Loadable Module\x1A", 24);
  nlm_put32(h + 24, 4);
  // The name field is 14 bytes, from 28 to 41: a length byte and at most 13 characters, so a
  // longer file name is cut.
  const std::string name = upcase_ansistring(module_name).substr(0, 13);
  h[28] = static_cast<std::uint8_t>(name.size());
  std::memcpy(h + 29, name.data(), name.size());
  const auto section = [&](const char* section_name) { return find_exe_section(section_name); };
  TExeSection* text = section(".text");
  TExeSection* data = section(".data");
  TExeSection* bss = section(".bss");
  TExeSection* custom = section(".custom");
  TExeSection* modules = section(".modules");
  TExeSection* reloc = section(".reloc");
  TExeSection* imports = section(".imports");
  TExeSection* exports = section(".exports");
  nlm_put32(h + 42, nlm_low32(text->data_position + leading_bytes(text, false)));
  nlm_put32(h + 46, nlm_low32(text->size));
  nlm_put32(h + 50, nlm_low32(data->data_position));
  nlm_put32(h + 54, nlm_low32(data->size));
  nlm_put32(h + 58, bss != nullptr ? nlm_low32(bss->size) : 0);
  if (custom != nullptr) {
    nlm_put32(h + 62, nlm_low32(custom->data_position));
    nlm_put32(h + 66, nlm_low32(custom->size));
  }
  // The 4 skips the zero word that generate_library_imports puts at the start of the table; the
  // import table is treated alike.
  if (modules != nullptr && module_count > 0) nlm_put32(h + 70, nlm_low32(modules->data_position + 4));
  nlm_put32(h + 74, module_count);
  nlm_put32(h + 78, nlm_low32(reloc->data_position));
  nlm_put32(h + 82, fixup_count);
  if (imports != nullptr) nlm_put32(h + 86, nlm_low32(imports->data_position + 4));
  nlm_put32(h + 90, external_reference_count);
  if (exports != nullptr && exports->size != 0) {
    nlm_put32(h + 94, nlm_low32(exports->data_position));
    nlm_put32(h + 98, public_count);
  }
  if (debug_records_written()) {
    nlm_put32(h + 102, debug_position);
    nlm_put32(h + 106, debug_record_count);
  }
  nlm_put32(h + 110, entry_symbol != nullptr ? nlm_low32(entry_symbol->address()) : 0);
  const auto defined_address = [&](const char* symbol_name) -> std::uint32_t {
    auto* symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(symbol_name)));
    if (symbol == nullptr || symbol->state != symstate_defined || symbol->object_symbol == nullptr) return 0;
    return nlm_low32(symbol->object_symbol->address());
  };
  nlm_put32(h + 114, defined_address(nlm_exit_symbol));
  nlm_put32(h + 118, defined_address(nlm_check_symbol));
  nlm_put32(h + 122, module_type);
  nlm_put32(h + 126, module_flags);
}

// Appends one record per defined symbol in code or data: a kind byte (1 for code, 0 for data), the
// offset, the name length and the name. Imported names are left out, as they have no address in
// this module.
void TNLMexeoutput::write_debug_records() {
  std::vector<const TExeSection*> live;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i)
    live.push_back(static_cast<const TExeSection*>(exe_sections->item_at(i)));
  // Sorted for the binary search below, which drops symbols whose output section is no longer part
  // of the executable.
  std::sort(live.begin(), live.end());
  for (std::int32_t i = 0; i < exe_symbols->item_count(); ++i) {
    auto* exe_symbol = static_cast<TExeSymbol*>(exe_symbols->item_at(i));
    TObjSymbol* symbol = exe_symbol->object_symbol;
    if (symbol == nullptr) report_internal_error(200603053);
    if (symbol->section == nullptr) continue;
    const TsecType kind = nlm_kind_of_name(nlm_name_of(symbol->section));
    if (kind != Section_text && kind != Section_data) continue;
    const shortstring name = exe_symbol->name_text();
    if (import_modules->find_index_by_name(name) >= 0) continue;
    auto* exe = static_cast<const TExeSection*>(symbol->section->exe_section);
    if (exe == nullptr || !std::binary_search(live.begin(), live.end(), exe)) continue;
    std::uint8_t record[6];
    record[0] = kind == Section_text ? 1 : 0;
    // The offset counts from the start of the output section, not from the start of the file.
    nlm_put32(record + 1, nlm_low32(symbol->address() - exe->memory_position));
    record[5] = static_cast<std::uint8_t>(name.view().size());
    debug_records->write_bytes(record, sizeof record);
    debug_records->write_bytes(name.view().data(), record[5]);
    ++debug_record_count;
  }
}

// Completes the values that depend on the final layout, fills the headers, then writes everything
// in file order. The file size is compared with the computed layout after the header, after the
// section table and at each section, so a wrong length ends in an internal error instead of a
// shifted file.
bool TNLMexeoutput::write_executable() {
  TExeSection* text = find_exe_section(".text");
  TExeSection* data = find_exe_section(".data");
  TExeSection* reloc = find_exe_section(".reloc");
  TExeSection* exports = find_exe_section(".exports");
  const std::uint32_t code_exports = static_cast<std::uint32_t>(code_export_positions->count);
  // The export fields now hold relocated addresses, so the code bit can be set without a later
  // addition disturbing it.
  if (code_exports > 0) {
    if (exports == nullptr) report_internal_error(201103201);
    TObjSection* table = nlm_first_input_section(exports);
    if (table == nullptr || table->data == nullptr) report_internal_error(201103202);
    for (std::uint32_t i = 0; i < code_exports; ++i) {
      const auto position = reinterpret_cast<std::uintptr_t>(code_export_positions->item_at(static_cast<std::int32_t>(i)));
      if (position + 3 >= table->data->total_size()) report_internal_error(201103203);
      nlm_write_field(table, position, nlm_read_field(table, position) | nlm_code_target_bit);
    }
    // Written once, also when a separate debug file is written first.
    code_export_positions->release_all();
  }
  if (text == nullptr || reloc == nullptr || data == nullptr) report_internal_error(200602231);
  const bool with_debug = debug_records_written();
  // A smaller stack request, or none, is raised to 32768 bytes.
  if (stack_size < 0x8000) stack_size = 0x8000;
  const std::uint32_t h = header_size();
  const auto writes_data = [&](const TExeSection* section) {
    if (write_mode == ewm_dbgonly && !section->options.contains(oso_debug) && !section->options.contains(oso_debug_copy))
      return false;
    return section->options.contains(oso_Data);
  };
  // The debug records follow the data of the last section written.
  debug_position = h + static_cast<std::uint32_t>(section_table_length + header_padding);
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* section = static_cast<TExeSection*>(exe_sections->item_at(i));
    if (writes_data(section)) debug_position = nlm_low32(section->data_position + section->size);
  }
  // Emptied first so that a second call, for example after a separate debug file, does not write
  // the records twice.
  debug_records->reset_contents();
  debug_record_count = 0;
  if (with_debug) write_debug_records();
  tmodulebase* module = linker_current_module();
  const std::string module_name =
      module == nullptr ? std::string()
                        : extract_file_name(is_shared_library ? module->shared_library_file_name : module->executable_file_name);
  fill_fixed_header(module_name);
  std::uint8_t* v = version_header.bytes;
  std::memcpy(v, "VeRsIoN#", 8);
  std::uint32_t year = date_year, month = date_month, day = date_day;
  // A year of 0 means that no year was set. Month and day are then replaced along with it, so the
  // date is wholly the local current one.
  if (year == 0) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    year = static_cast<std::uint32_t>(local.tm_year + 1900);
    month = static_cast<std::uint32_t>(local.tm_mon + 1);
    day = static_cast<std::uint32_t>(local.tm_mday);
  }
  const std::uint32_t version_words[6] = {major_version, minor_version, revision, year, month, day};
  for (int i = 0; i < 6; ++i) nlm_put32(v + 8 + 4 * i, version_words[i]);
  std::uint8_t* e = extended_header.bytes;
  std::memset(e, 0, sizeof extended_header.bytes);
  std::memcpy(e, "MeSsAgEs", 8);
  // A missing section leaves its position and size at the zeros set above.
  const auto file_words = [&](std::uint32_t at, const char* section_name) {
    if (TExeSection* section = find_exe_section(section_name)) {
      nlm_put32(e + at, nlm_low32(section->data_position));
      nlm_put32(e + at + 4, nlm_low32(section->size));
    }
  };
  file_words(12, ".messages");
  file_words(24, ".help");
  file_words(32, ".xdc");
  std::uint8_t* c = custom_header.bytes;
  std::memcpy(c, "CuStHeAd", 8);
  nlm_put32(c + 8, 16);
  nlm_put32(c + 12, h);
  nlm_put32(c + 16, static_cast<std::uint32_t>(section_table_length));

  writer->write(fixed_header.bytes, sizeof fixed_header.bytes);
  write_nlm_string(description, true);
  write_header_u32(stack_size);
  writer->write_zeros(4);
  writer->write(" LONG", 5);
  write_nlm_string(screen_name, true);
  write_nlm_string(thread_name, true);
  writer->write(version_header.bytes, sizeof version_header.bytes);
  if (!copyright.empty()) {
    writer->write("CoPyRiGhT=", 10);
    write_nlm_string(copyright, true);
  }
  writer->write(extended_header.bytes, sizeof extended_header.bytes);
  writer->write(custom_header.bytes, sizeof custom_header.bytes);
  writer->write("CyGnUsEx", 8);
  write_header_u32(static_cast<std::uint32_t>(section_table_length));
  write_header_u32(h);
  writer->write_zeros(8);
  if (writer->file_size != h) report_internal_error(201103061);

  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* section = static_cast<TExeSection*>(exe_sections->item_at(i));
    const std::string name = nlm_name_of(section);
    const auto n = static_cast<std::uint32_t>(name.size());
    writer->write(name.data(), n);
    // Pads the name to a multiple of 4 with at least two zeros: 5 characters get 3 zeros and make
    // 8 bytes, 7 get 5 and make 12. The total must agree with the entry size used by
    // section_table_size, or the check after the table fails.
    writer->write_zeros(5 - ((n + 1) % 4));
    const std::uint64_t lead = leading_bytes(section, true);
    write_header_u32(nlm_low32(section->data_position + lead));
    write_header_u32(nlm_low32(section->size - lead));
  }
  writer->write_zeros(static_cast<std::uint32_t>(header_padding));
  if (writer->file_size != h + static_cast<std::uint32_t>(section_table_length + header_padding))
    report_internal_error(201103062);

  nlm_map_line("");
  nlm_map_line("NLM file offsets:");
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* exe = static_cast<TExeSection*>(exe_sections->item_at(i));
    // In a separate debug file only sections marked for debugging are written, and sections
    // without data take no space in any mode. The rule is the one used for debug_position, so the
    // records land where the header says.
    if (!writes_data(exe)) continue;
    if (exe->data_position < writer->file_size) report_internal_error(2012103001);
    writer->write_zeros(static_cast<std::uint32_t>(exe->data_position - writer->file_size));
    for (std::int32_t j = 0; j < exe->object_sections->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(exe->object_sections->item_at(j));
      const std::string name = nlm_name_of(section);
      if (!section->options.contains(oso_Data)) {
        nlm_map_line("                  skipping: " + name);
        continue;
      }
      // Input sections keep the distance in the file that they have in memory.
      const std::uint64_t position = exe->data_position + (section->memory_position - exe->memory_position);
      const std::uint64_t gap_limit = section->alignment > 0 ? static_cast<std::uint64_t>(section->alignment) : 1;
      // Only alignment may leave a gap, so it must be smaller than the alignment: at most 15 bytes
      // for 16, and none where no alignment is set. A larger gap, or a position already passed,
      // means that layout and file have come apart.
      if (writer->file_size > position || position - writer->file_size >= gap_limit) report_internal_error(200602251);
      if (exemap != nullptr) {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", nlm_low32(position));
        exemap->add_line("  0x" + std::string(text) + ": " + name);
      }
      if (section->data == nullptr) report_internal_error(200603042);
      const auto gap = static_cast<std::uint32_t>(position - writer->file_size);
      if (nlm_has_prefix(name, ".text")) {
        // Gaps between code sections are filled with 0x90, the x86 no-operation instruction; other
        // sections get zeros.
        const std::vector<std::uint8_t> fill(gap, 0x90);
        writer->write(fill.data(), gap);
      } else {
        writer->write_zeros(gap);
      }
      writer->write_dynamic_array(*section->data);
    }
  }
  // Comes directly after the last section, with nothing written in between, because the header
  // already names this place as debug_position.
  if (with_debug) writer->write_dynamic_array(*debug_records);
  return true;
}

const TExeOutput_class TNLMexeoutput_record = {TNLMexeoutput::static_class(),
                                               []() -> TExeOutput* { return create<TNLMexeoutput>(); }};

}  // namespace qxc
