// The internal linker's image model: image sections and symbols, library
// inputs, the image's construction, the commands of the load and ordering
// passes, and the address and file-position layout passes.
#include <cstring>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "output/ogbase.h"
#include "output/owbase.h"

namespace qxc {

namespace {

// A script number as the run time reads it: blanks in front, a sign, and the
// prefixes "$" and "0x" (hexadecimal), "&" (octal) and "%" (binary).  False
// for anything else, trailing characters and values beyond 64 bits.
bool exe_read_number(const std::string& text, bool allow_sign, std::uint64_t& magnitude, bool& negative) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // Set before any failure return, so the sign flag has a value even for refused text. The
  // magnitude is written only at the very end, when the whole text has been accepted.
  negative = false;
  // Without allow_sign a leading "+" is still skipped, but a "-" stays in place and fails as a
  // digit below.
  if (allow_sign && i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  } else if (!allow_sign && i < text.size() && text[i] == '+') {
    ++i;
  }
  // The prefix is looked for after the sign, so "-$10" reads as -16. Further examples: "$1F" is
  // 31, "&17" is 15, "%101" is 5. A lone "0" matches no prefix and is read as decimal.
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && text[i] == '&') {
    base = 8;
    ++i;
  } else if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches empty or blank text, a sign alone and a prefix with no digits, such as "$" or "0x".
  if (i >= text.size()) return false;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = digit_value(text[i], base);
    if (d < 0) return false;
    const auto b = static_cast<std::uint64_t>(base);
    // Tests for overflow before multiplying, because the unsigned product would wrap silently. In
    // base 10 with value 1844674407370955161, a next digit 5 gives exactly the 64-bit maximum and
    // passes, while a 6 lowers the quotient to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - static_cast<std::uint64_t>(d)) / b) return false;
    value = value * b + static_cast<std::uint64_t>(d);
  }
  magnitude = value;
  return true;
}

bool exe_read_unsigned(const std::string& text, std::uint64_t& value) {
  bool negative = false;
  // On failure the caller finds 0 here, not a partly read number.
  value = 0;
  std::uint64_t v = 0;
  if (!exe_read_number(text, false, v, negative)) return false;
  value = v;
  return true;
}

bool exe_read_signed(const std::string& text, std::int64_t& value) {
  bool negative = false;
  value = 0;
  std::uint64_t v = 0;
  if (!exe_read_number(text, true, v, negative)) return false;
  if (negative) {
    // The negative range reaches one further than the positive one. A magnitude of exactly 2^63 is
    // accepted, and the unsigned subtraction from 0 turns it into the bit pattern of the lowest
    // 64-bit integer.
    if (v > (std::uint64_t{1} << 63)) return false;
    value = static_cast<std::int64_t>(0 - v);
  } else {
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return false;
    value = static_cast<std::int64_t>(v);
  }
  return true;
}

// Only reports. The callers carry on with a value of 0 or skip the number, so several bad script
// numbers can be reported in one run.
void exe_invalid_number(const std::string& text) { report_message_text(vl_error, "Invalid number " + text); }

// Trims blanks and control characters at both ends.
std::string exe_trim_value(const std::string& piece) {
  // The comparisons go through unsigned char because a plain char may be signed. Bytes from 0x80
  // up would then be negative and be trimmed like control characters. A piece made of blanks alone
  // comes back empty.
  std::size_t b = 0;
  std::size_t e = piece.size();
  while (b < e && static_cast<unsigned char>(piece[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(piece[e - 1]) <= ' ') --e;
  return piece.substr(b, e - b);
}

}  // namespace

// ---------------------------------------------------------------------------
// Image sections.

TExeSection::TExeSection(TKZHashObjectList* owner, const shortstring& name)
    : TKZHashObject(owner, name), object_sections(create<TKZObjectList>(false)) {}

// The list was created as not owning, so this releases the list alone and the input sections stay
// with their object data.
TExeSection::~TExeSection() { free_object(object_sections); }

// The section is appended and marked before its options are looked at, so even a section reported
// as incompatible is part of the image section.
void TExeSection::add_object_section(TObjSection* section, bool keep_own_properties) {
  object_sections->append(section);
  section->exe_section = this;
  // The mark makes add_object_sections pass over the section from now on, so a later pattern
  // cannot place it a second time.
  section->used = true;
  // Script symbol sections take this exit. They are created without options, so the oso_Data test
  // below would report them as incompatible in an image section that has data.
  if (keep_own_properties) return;
  if (options.empty()) {
    options = section->options;
  } else if (options.contains(oso_Data) != section->options.contains(oso_Data)) {
    report_message_text(vl_error, "Incompatible section options");
  } else if (options_from_fill) {
    // Example: a zero fill placed first left oso_Data and oso_keep here. A following code section
    // with oso_Data, oso_load and oso_executable passes the test above and replaces them as a
    // whole, and clearing the flag makes its options final.
    options = section->options;
    options_from_fill = false;
  }
  if (section->alignment > alignment) alignment = section->alignment;
}

// The image creates its sections through such a record, reached by exe_section_class, so a format
// can substitute a derived section class without changing the ordering commands.
const TExeSection_class TExeSection_record = {
    TExeSection::static_class(),
    [](TKZHashObjectList* owner, const shortstring& name) -> TExeSection* {
      return create<TExeSection>(owner, name);
    }};

// ---------------------------------------------------------------------------
// Image symbols.

TExeSymbol::TExeSymbol(TKZHashObjectList* owner, TObjSymbol* symbol)
    : TKZHashObject(owner, symbol->name_text()), object_symbol(symbol) {}

TExeSymbol::TExeSymbol(TKZHashObjectList* owner, const shortstring& name, TObjSymbol* symbol)
    : TKZHashObject(owner, name), object_symbol(symbol) {}

// ---------------------------------------------------------------------------
// Library inputs.

TStaticLibrary* TStaticLibrary::create_archive(const std::string& name, tobjectreader* reader,
                                               const TObjInput_class* input_class) {
  auto* library = new TStaticLibrary();
  library->name = name;
  // The library takes ownership of the reader, as the destructor frees the payload whatever the
  // kind.
  library->payload = reader;
  library->object_input_class = input_class;
  library->kind = lkArchive;
  return library;
}

TStaticLibrary* TStaticLibrary::create_object(TObjData* data) {
  auto* library = new TStaticLibrary();
  // Null data is accepted and gives a library with an empty name.
  library->name = data != nullptr ? data->name : std::string();
  library->payload = data;
  library->kind = lkObject;
  return library;
}

TStaticLibrary* TStaticLibrary::create_group() {
  auto* library = new TStaticLibrary();
  // The list owns its members, so freeing a group also frees the libraries in it, including nested
  // groups.
  library->payload = create<TKZObjectList>(true);
  library->kind = lkGroup;
  return library;
}

TStaticLibrary::~TStaticLibrary() { free_object(payload); }

tobjectreader* TStaticLibrary::archive_reader() const {
  // The payload is held as a plain TObject and the cast below is unchecked, so the kind is the
  // only thing that tells which class it really has. The two accessors after this one follow the
  // same rule.
  if (kind != lkArchive) report_internal_error(2012071501);
  return static_cast<tobjectreader*>(payload);
}

TKZObjectList* TStaticLibrary::group_members() const {
  if (kind != lkGroup) report_internal_error(2012071502);
  return static_cast<TKZObjectList*>(payload);
}

TObjData* TStaticLibrary::object_data() const {
  if (kind != lkObject) report_internal_error(2012071503);
  return static_cast<TObjData*>(payload);
}

// ---------------------------------------------------------------------------
// The image.

TExeOutput::TExeOutput()
    : exe_sections(create<TKZHashObjectList>(true)),
      exe_symbols(create<TKZHashObjectList>(true)),
      unresolved_symbols(create<TKZObjectList>(false)),
      external_symbols(create<TKZObjectList>(false)),
      common_symbols(create<TKZObjectList>(false)),
      provided_symbols(create<TKZObjectList>(false)),
      indirect_symbols(create<TKZObjectList>(false)),
      exe_vtables(create<TKZObjectList>(false)),
      object_data_list(create<TKZObjectList>(true)),
      writer(create<tobjectwriter>()),
      comdat_groups(create<TKZHashList>()) {}

TExeOutput::~TExeOutput() {
  // The tables belong to their symbols; the symbols go with exe_symbols.
  for (std::int32_t i = 0; i < exe_vtables->item_count(); ++i) {
    // The list of tables does not own them, so freeing the list alone would leave them allocated.
    // They are freed one by one first.
    TObject* table = exe_vtables->item_at(i);
    free_object(table);
  }
  free_object(exe_vtables);
  free_object(vtentry_markers_);
  free_object(vtinherit_markers_);
  free_object(work_list_);
  free_object(exe_sections);
  free_object(exe_symbols);
  free_object(unresolved_symbols);
  free_object(external_symbols);
  free_object(common_symbols);
  free_object(provided_symbols);
  free_object(indirect_symbols);
  // This list owns the object data of the inputs and, once begin_load_pass has run, the internal
  // object data as well, which is why internal_object_data is not freed separately.
  free_object(object_data_list);
  free_object(comdat_groups);
  free_object(writer);
}

// Without an override the matched sections keep the order in which they were found: module by
// module, and within a module in section order.
void TExeOutput::sort_matched_object_sections(TKZObjectList*, const std::string&) {}

void TExeOutput::load_dynamic_object(TObjData*, bool) {}
void TExeOutput::begin_order_pass() {}
void TExeOutput::reserve_header_data() {}
// Neither this nor the header hooks touch the positions. A format that needs room for headers, or
// a fresh start of current_data_position, has to set that in its override.
void TExeOutput::begin_memory_position_pass() {}
void TExeOutput::reserve_header_memory() {}
void TExeOutput::place_symbol_table() {}
void TExeOutput::mark_extra_referenced_sections(TKZObjectList*) {}
void TExeOutput::finish_section_layout() {}
void TExeOutput::generate_library_imports(TKZHashObjectList*) {}
void TExeOutput::read_target_script_options(TCmdStrList*) {}

TExeSection* TExeOutput::find_exe_section(const std::string& name) const {
  // Null when the image has no section of the name. start_exe_section then creates one, while the
  // layout passes skip the command.
  return static_cast<TExeSection*>(exe_sections->find_by_name(shortstring(name)));
}

void TExeOutput::add_object_data(TObjData* data) {
  // The class must be exactly the one of the output, as a derived class has another class record.
  // A mismatch is reported, but the data is still appended and so owned by the list.
  if (data->class_type() != object_data_class->info)
    report_message_text(vl_error, "Invalid input object format for " + data->name + " got " +
                                      std::string(data->class_type()->name) + " expected " +
                                      std::string(object_data_class->info->name));
  object_data_list->append(data);
  // One module that asks for an executable stack decides it for the whole image; nothing here
  // resets the flag.
  if (data->executable_stack) executable_stack = true;
}

void TExeOutput::set_current_memory_position(std::uint64_t position) {
  // A position equal to the limit is still accepted. The limit starts at 0, so it must be given a
  // real value before the address pass, or the first section with a size exceeds it.
  if (position > max_memory_position) emit_message1(exec_f_executable_image_size_too, target_system.short_name.view());
  current_memory_position = position;
}

// Makes the given sections, in that order, the new image section list; the
// sections of the old list that it leaves out are freed.
void TExeOutput::rebuild_exe_sections(const std::vector<TExeSection*>& kept) {
  // Sections and names are copied out first, as each kept section is entered into the new list
  // under its old name.
  std::vector<TExeSection*> old_order;
  std::vector<shortstring> names;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* s = static_cast<TExeSection*>(exe_sections->item_at(i));
    if (s == nullptr) continue;
    old_order.push_back(s);
    names.push_back(s->name_text());
  }
  TKZHashObjectList* rebuilt = create<TKZHashObjectList>(true);
  // Marks each old section as it moves, so a repeated entry is entered once and an unknown one is
  // ignored. With the old order A, B, C and the kept list C, A, C, the new list is C, A and B is
  // freed at the end.
  std::vector<bool> taken(old_order.size(), false);
  for (TExeSection* s : kept)
    for (std::size_t k = 0; k < old_order.size(); ++k)
      if (old_order[k] == s && !taken[k]) {
        taken[k] = true;
        s->enter_into_list(rebuilt, names[k]);
      }
  // The old list owns its sections. Its entries are dropped from the hash list first, because
  // freeing the list with them would destroy the sections that the new list now holds.
  exe_sections->hash_list()->clear_all();
  free_object(exe_sections);
  exe_sections = rebuilt;
  for (std::size_t k = 0; k < old_order.size(); ++k)
    if (!taken[k]) {
      // Keeps current_exe_section from pointing at a section that is about to be freed.
      if (current_exe_section == old_order[k]) current_exe_section = nullptr;
      free_object(old_order[k]);
    }
}

// The argument must name every section that is to survive, because rebuild_exe_sections frees
// those it leaves out.
void TExeOutput::reorder_exe_sections(TKZObjectList* sections) {
  std::vector<TExeSection*> kept;
  for (std::int32_t i = 0; i < sections->item_count(); ++i)
    kept.push_back(static_cast<TExeSection*>(sections->item_at(i)));
  rebuild_exe_sections(kept);
}

void TExeOutput::remove_disabled_exe_sections() {
  std::vector<TExeSection*> kept;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* s = static_cast<TExeSection*>(exe_sections->item_at(i));
    if (!s->disabled) kept.push_back(s);
  }
  // The list is rebuilt only when something drops out. A rebuild replaces the exe_sections object
  // itself, so pointers to the old list and indices into it must not be kept across this call.
  if (static_cast<std::int32_t>(kept.size()) != exe_sections->item_count()) rebuild_exe_sections(kept);
}

void TExeOutput::remove_debug_exe_sections() {
  std::vector<TExeSection*> kept;
  for (std::int32_t i = 0; i < exe_sections->item_count(); ++i) {
    auto* s = static_cast<TExeSection*>(exe_sections->item_at(i));
    if (!s->options.contains(oso_debug)) kept.push_back(s);
  }
  if (static_cast<std::int32_t>(kept.size()) != exe_sections->item_count()) rebuild_exe_sections(kept);
}

// ---------------------------------------------------------------------------
// Load pass.

void TExeOutput::begin_load_pass() {
  // The inputs of an earlier load pass belong to the list; the internal
  // object data survives it.
  for (std::int32_t i = 0; i < object_data_list->item_count(); ++i)
    if (object_data_list->item_at(i) == internal_object_data) object_data_list->set_item_at(i, nullptr);
  // The list owns its items, so clearing it frees the earlier inputs. The slot of the internal
  // data was set to null above to spare it.
  object_data_list->clear_all();
  if (internal_object_data == nullptr) internal_object_data = object_data_class->construct("*Internal*");
  // Added to the empty list, the internal data comes first, so add_object_sections looks at its
  // sections before those of the inputs loaded later.
  add_object_data(internal_object_data);
  common_section = internal_object_data->create_section_of_type(sec_bss, "", secorder_default);
}

void TExeOutput::set_entry_name(const std::string& name) { entry_name = shortstring(name); }

void TExeOutput::set_shared_library() { is_shared_library = true; }

void TExeOutput::set_image_base(const std::string& text) {
  std::uint64_t value = 0;
  if (!exe_read_unsigned(text, value)) {
    exe_invalid_number(text);
    value = 0;
  }
  image_base = value;
  // Needs the internal object data, so begin_load_pass must have run. The section comes before the
  // symbol, which is defined in the current section of that data.
  internal_object_data->create_section("*__image_base__", 0, {}, true);
  TObjSymbol* symbol = internal_object_data->define_symbol_here("__image_base__", AB_GLOBAL, AT_DATA);
  auto* exe_symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring("__image_base__")));
  // The image symbol is entered at once, or an existing one of the name is taken over. The two
  // assignments below then link both symbols to each other in either case.
  if (exe_symbol == nullptr) exe_symbol = create<TExeSymbol>(exe_symbols, symbol);
  exe_symbol->object_symbol = symbol;
  symbol->exe_symbol = exe_symbol;
}

void TExeOutput::define_internal_symbol(const std::string& name, TAsmsymbind bind) {
  // Each script symbol gets an empty section of its own, "*etext" for "etext". Placing that
  // section later fixes the symbol's address at that point of the image without taking up space.
  internal_object_data->create_section("*" + name, 0, {}, true);
  internal_object_data->define_symbol_here(name, bind, AT_DATA);
}

void TExeOutput::define_script_symbol(const std::string& name) { define_internal_symbol(name, AB_GLOBAL); }

void TExeOutput::provide_script_symbol(const std::string& name) {
  // A name already in the image's symbol table is left alone. Otherwise the AB_COMMON binding sets
  // the symbol apart from the AB_GLOBAL one of define_script_symbol.
  if (exe_symbols->find_by_name(shortstring(name)) != nullptr) return;
  define_internal_symbol(name, AB_COMMON);
}

// ---------------------------------------------------------------------------
// Ordering pass.

void TExeOutput::start_exe_section(const std::string& name) {
  // A name used before reopens its section, so further input goes behind what it already holds.
  TExeSection* section = find_exe_section(name);
  if (section == nullptr) section = exe_section_class->construct(exe_sections, shortstring(name));
  current_exe_section = section;
}

void TExeOutput::end_exe_section() {
  if (current_exe_section == nullptr) report_internal_error(200602184);
  current_exe_section = nullptr;
}

void TExeOutput::add_object_sections(const std::string& pattern) {
  if (current_exe_section == nullptr) report_internal_error(200602181);
  const shortstring wanted(pattern);
  // Matches from all modules are collected before any is placed, so that the sort hook can order
  // them across modules.
  TKZObjectList* matched = create<TKZObjectList>(false);
  for (std::int32_t i = 0; i < object_data_list->item_count(); ++i) {
    auto* data = static_cast<TObjData*>(object_data_list->item_at(i));
    for (std::int32_t j = 0; j < data->sections->item_count(); ++j) {
      auto* section = static_cast<TObjSection*>(data->sections->item_at(j));
      // The first matching pattern wins: after ".text.main" has placed a section of that name, a
      // later ".text*" passes over it.
      if (!section->used && matches_wildcard_pattern(wanted, section->name_text())) matched->append(section);
    }
  }
  sort_matched_object_sections(matched, pattern);
  for (std::int32_t i = 0; i < matched->item_count(); ++i)
    current_exe_section->add_object_section(static_cast<TObjSection*>(matched->item_at(i)), false);
  free_object(matched);
}

// The internal section of a script symbol: the symbol must stand in the
// internal object data.
static TObjSection* exe_script_symbol_section(TObjData* internal, const std::string& name) {
  auto* symbol = static_cast<TObjSymbol*>(internal->symbols->find_by_name(shortstring(name)));
  if (symbol == nullptr || symbol->section == nullptr || symbol->section->object_data != internal)
    report_internal_error(200603041);
  return symbol->section;
}

void TExeOutput::place_symbol_section(const std::string& name) {
  TObjSection* section = exe_script_symbol_section(internal_object_data, name);
  if (current_exe_section == nullptr) report_internal_error(200602181);
  current_exe_section->add_object_section(section, true);
}

void TExeOutput::place_provided_symbol(const std::string& name) {
  TObjSection* section = exe_script_symbol_section(internal_object_data, name);
  auto* exe_symbol = static_cast<TExeSymbol*>(exe_symbols->find_by_name(shortstring(name)));
  if (exe_symbol == nullptr) report_internal_error(201206301);
  auto* provided = static_cast<TObjSymbol*>(internal_object_data->symbols->find_by_name(shortstring(name)));
  // The image symbol may have been resolved to another definition, such as one in an input module.
  // The script's own symbol is then not needed, and its section stays out of the image.
  if (exe_symbol->object_symbol != provided) return;
  if (current_exe_section == nullptr) report_internal_error(200602181);
  current_exe_section->add_object_section(section, true);
}

TObjSection* TExeOutput::internal_section(const std::string& name, std::int32_t alignment,
                                          TObjSectionOptions options) {
  // An existing section of the name is reused, so the fill commands number their names. With a
  // repeated name, new bytes would be appended to a section already placed.
  return internal_object_data->create_section(name, alignment, options, true);
}

void TExeOutput::add_internal_fill_section(TObjSection* section) {
  if (current_exe_section == nullptr) report_internal_error(200602181);
  // Placed first, a fill knows nothing of the section's kind: the loaded,
  // writable or executable options come from the first input section.
  TExeSection& exe_section = *current_exe_section;
  // Worked out before the call below, which may fill in the options and clear the flag. With two
  // fills in a row the flag is still set at the second, so it is set again and the first input
  // section still decides.
  const bool only_fills = exe_section.options.empty() || exe_section.options_from_fill;
  exe_section.add_object_section(section, false);
  exe_section.options_from_fill = only_fills;
}

void TExeOutput::insert_alignment(const std::string& text) {
  std::int64_t value = 0;
  if (!exe_read_signed(text, value)) {
    exe_invalid_number(text);
    value = 0;
  }
  // Only the low eight bits count, read as a signed byte: 16 stays 16, 260 becomes 4, and 128
  // becomes -128, which the next test ignores.
  const auto alignment = static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF));
  if (alignment <= 0) return;
  if (current_exe_section == nullptr) report_internal_error(200602181);
  ++fill_section_counter;
  // The fill starts from the options of the surrounding section and adds oso_Data and oso_keep;
  // the latter makes it a starting point of the garbage collection, as no relocation refers to it.
  TObjSectionOptions options = current_exe_section->options;
  options.include(oso_Data);
  options.include(oso_keep);
  // No bytes are written to this section; its alignment does the work. add_object_section also
  // raises the alignment of the image section to at least this value.
  TObjSection* section =
      internal_section("*align" + std::string(int32_to_text(fill_section_counter).view()), alignment, options);
  add_internal_fill_section(section);
}

void TExeOutput::insert_zero_fill(const std::string& text) {
  std::int64_t value = 0;
  if (!exe_read_signed(text, value) || value < INT32_MIN || value > INT32_MAX) {
    exe_invalid_number(text);
    value = 0;
  }
  // Zero, negative and unreadable counts add no section, and this exit comes before the check for
  // an open image section. Accepted counts run from 1 to 1024.
  if (value <= 0) return;
  if (value > 1024) report_internal_error(200602254);
  if (current_exe_section == nullptr) report_internal_error(200602181);
  ++fill_section_counter;
  TObjSectionOptions options = current_exe_section->options;
  options.include(oso_Data);
  options.include(oso_keep);
  TObjSection* section =
      internal_section("*zeros" + std::string(int32_to_text(fill_section_counter).view()), 0, options);
  section->write_zeros(static_cast<std::uint64_t>(value));
  add_internal_fill_section(section);
}

void TExeOutput::Order_values(std::int32_t size, const std::string& text) {
  constexpr int max_values = 128;
  std::uint64_t values[max_values];
  int count = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string piece = exe_trim_value(text.substr(start, comma - start));
    start = comma + 1;
    // Empty pieces are skipped without a message, so "1,,2" and "1,2," both give two values.
    if (!piece.empty()) {
      std::uint64_t value = 0;
      bool readable;
      // Negative numbers need the signed reader and are kept as their two's complement bits, so -1
      // written with size 1 becomes the byte 0xFF. Other numbers may use the full unsigned 64-bit
      // range.
      if (piece[0] == '-') {
        std::int64_t signed_value = 0;
        readable = exe_read_signed(piece, signed_value);
        value = static_cast<std::uint64_t>(signed_value);
      } else {
        readable = exe_read_unsigned(piece, value);
      }
      if (!readable) {
        // The message shows the whole list, not the piece. Reading goes on, and the readable
        // values are still placed.
        exe_invalid_number(text);
      } else if (count >= max_values) {
        report_message_text(vl_error, "Buffer overrun in Order_values");
      } else {
        values[count++] = value;
      }
    }
    if (comma == text.size()) break;
  }
  if (count >= max_values) {
    report_message_text(vl_error, "Too many values " + text);
    report_internal_error(200602254);
  }
  if (count == 0) {
    exe_invalid_number(text);
    return;
  }
  if (current_exe_section == nullptr) report_internal_error(200602181);
  ++values_section_counter;
  TObjSectionOptions options = current_exe_section->options;
  options.include(oso_Data);
  options.include(oso_keep);
  TObjSection* section =
      internal_section("*values" + std::string(int32_to_text(values_section_counter).view()), 0, options);
  const bool big_endian = target_system.endian == endian_big;
  for (int i = 0; i < count; ++i) {
    std::uint8_t bytes[8];
    // The size must be from 1 to 8, the length of the buffer. For 0x1234 and size 2 the bytes are
    // 34 12 on a little-endian target and 12 34 on a big-endian one. Higher bits are dropped: 300
    // with size 1 gives 44.
    for (int b = 0; b < size; ++b) {
      const int shift = big_endian ? 8 * (size - 1 - b) : 8 * b;
      bytes[b] = static_cast<std::uint8_t>(values[i] >> shift);
    }
    section->write_data(bytes, static_cast<std::uint64_t>(size));
  }
  add_internal_fill_section(section);
}

void TExeOutput::end_order_pass() { internal_object_data->end_write_pass(); }

// ---------------------------------------------------------------------------
// Layout passes.

void TExeOutput::begin_data_position_pass() {
  set_current_memory_position(0);
  // Done before any address is given out. The later layout commands for a removed section find
  // nothing and return, so it takes neither addresses nor file space.
  remove_disabled_exe_sections();
}

void TExeOutput::position_exe_section_data(const std::string& name) {
  current_exe_section = find_exe_section(name);
  if (current_exe_section == nullptr) return;
  TExeSection& s = *current_exe_section;
  // With fixed alignment each section starts on a multiple of section_memory_alignment: if one
  // ends at 0x1234 and the value is 4096, the next starts at 0x2000. Otherwise its own alignment
  // is used, with 1 standing in when none was set.
  const std::uint64_t alignment = fixed_section_alignment ? section_memory_alignment
                                                          : static_cast<std::uint64_t>(s.alignment > 0 ? s.alignment : 1);
  set_current_memory_position(align_up_qword(current_memory_position, alignment));
  s.memory_position = current_memory_position;
  for (std::int32_t i = 0; i < s.object_sections->item_count(); ++i) {
    auto* section = static_cast<TObjSection*>(s.object_sections->item_at(i));
    // Each input section returns the position where the next one may start. Going through
    // set_current_memory_position checks the size limit at every step.
    set_current_memory_position(section->set_memory_position(current_memory_position));
  }
  // Measured from the aligned start to the end of the last input section, so gaps between the
  // input sections count as well. The file-position pass relies on this size and must come after.
  s.size = current_memory_position - s.memory_position;
}

// Accepts a missing current section, unlike end_exe_section, because the section named by the
// script may have been removed.
void TExeOutput::end_exe_section_data() { current_exe_section = nullptr; }

void TExeOutput::position_exe_section_memory(const std::string& name) {
  current_exe_section = find_exe_section(name);
  if (current_exe_section == nullptr) return;
  TExeSection& s = *current_exe_section;
  // When only debug information is written, other sections keep their addresses but get no place
  // in the file.
  if (write_mode == ewm_dbgonly && !s.options.contains(oso_debug) && !s.options.contains(oso_debug_copy)) return;
  // A section without oso_Data has a size in memory but no bytes in the file, so the file position
  // does not move.
  if (!s.options.contains(oso_Data)) return;
  const std::uint64_t alignment = fixed_section_alignment ? section_data_alignment
                                                          : static_cast<std::uint64_t>(s.alignment > 0 ? s.alignment : 1);
  // Example with fixed alignment 512: a section at 0x400 of size 0x234 ends at 0x634, and the next
  // one starts at 0x800.
  current_data_position = align_up_qword(current_data_position, alignment);
  s.data_position = current_data_position;
  current_data_position += s.size;
}

void TExeOutput::end_exe_section_memory() { current_exe_section = nullptr; }

}  // namespace qxc
