// Whole-program optimisation: the per-module facts, the manager and the
// feedback file.
#include "optimise/wpobase.h"

#include <sys/stat.h>

#include <cstdio>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"

namespace qxc {

// Indexed by twpotype, so the order of the names must follow the enumerators. The text goes only
// into messages; sections in the feedback file are matched by feedback_section_name() instead.
const char* const wpo_type_display_names[twpotype_count] = {"devirtualization", "symbol liveness"};

// ---------------------------------------------------------------------------
// The per-module facts.

tcalledvmtentries::tcalledvmtentries(TObject* object_type, std::int32_t entry_count)
    : object_type(object_type),
      called_entries(tbitset::construct_for_bits(static_cast<std::uint32_t>(entry_count < 0 ? 0 : entry_count))) {}

// Only the bit set belongs to the record; object_type is merely referred to and stays alive.
tcalledvmtentries::~tcalledvmtentries() { free_and_nil(called_entries); }

tunitwpoinfobase::tunitwpoinfobase()
    : created_classes(create<TKZObjectList>(false)),
      classref_created_classes(create<TKZObjectList>(false)),
      vmt_referenced_classes(create<TKZObjectList>(false)),
      called_vmt_entries(create<TKZHashList>()) {}

// The three class lists are made non-owning, so freeing them leaves the classes alone. The entry
// records were created here and are freed one by one, before the list that still holds the
// pointers to them goes.
tunitwpoinfobase::~tunitwpoinfobase() {
  free_and_nil(created_classes);
  free_and_nil(classref_created_classes);
  free_and_nil(vmt_referenced_classes);
  for (std::int32_t i = 0; i < called_vmt_entries->count(); ++i)
    free_object(static_cast<tcalledvmtentries*>(called_vmt_entries->item_at(i)));
  free_and_nil(called_vmt_entries);
}

// Appends without looking for an earlier entry, so a class reported twice is listed twice and
// readers of the list must accept duplicates.
void tunitwpoinfobase::add_created_class(TObject* object_type) { created_classes->append(object_type); }

void tunitwpoinfobase::add_classref_created_class(TObject* object_type) {
  classref_created_classes->append(object_type);
}

void tunitwpoinfobase::add_vmt_referenced_class(TObject* object_type) { vmt_referenced_classes->append(object_type); }

// Keeps one record for each VMT name. The first call for a name fixes the record's object type and
// bit count; later calls only add bits. With entry 3 bit 3 is set, while a negative entry just
// makes sure that the record exists.
void tunitwpoinfobase::add_called_vmt_entry(TObject* object_type, const shortstring& vmt_name,
                                            std::int32_t entry_count, std::int32_t entry) {
  auto* entries = static_cast<tcalledvmtentries*>(called_vmt_entries->find_by_name(vmt_name));
  if (entries == nullptr) {
    entries = create<tcalledvmtentries>(object_type, entry_count);
    called_vmt_entries->add_named(vmt_name, entries);
  }
  if (entry >= 0) entries->called_entries->set_bit(static_cast<std::uint32_t>(entry));
}

// A name without a record and a negative entry both count as not called; the sign is tested before
// the cast, which would turn -1 into a huge bit number.
bool tunitwpoinfobase::vmt_entry_called(const shortstring& vmt_name, std::int32_t entry) const {
  auto* entries = static_cast<tcalledvmtentries*>(called_vmt_entries->find_by_name(vmt_name));
  return entries != nullptr && entry >= 0 && entries->called_entries->bit_is_set(static_cast<std::uint32_t>(entry));
}

namespace {

tunitwpoinfobase* make_blank_unit_wpo_info() { return create<tunitwpoinfobase>(); }

tunitwpoinfobase* load_blank_unit_wpo_info(Tcompilerqxufile& f) {
  tunitwpoinfobase* info = create<tunitwpoinfobase>();
  info->read_from_unit_file(f);
  return info;
}

}  // namespace

const tunitwpoinfobase_class unitwpoinfobase_class_record = {tunitwpoinfobase::static_class(),
                                                             &make_blank_unit_wpo_info, &load_blank_unit_wpo_info};
// Not const itself, so it can be pointed at another record; code that creates or loads the facts
// through it then gets that record's type.
const tunitwpoinfobase_class* unitwpoinfo_class = &unitwpoinfobase_class_record;

// ---------------------------------------------------------------------------
// The manager.

twpoinfomanagerbase::twpoinfomanagerbase() : component_classes(create<TKZHashList>()) {}

// Frees the components loaded from feedback. Those gathered for output are not among them: they
// belong to the writer and go with it.
twpoinfomanagerbase::~twpoinfomanagerbase() {
  free_and_nil(file_reader);
  free_and_nil(file_writer);
  free_and_nil(component_classes);
  for (twpocomponentbase*& component : components) free_and_nil(component);
}

// Keyed by section name, which is how load_section finds the class again. The list keeps the bare
// pointer, so the record must outlive the manager; the const dropped here is put back by
// wpo_component_class_at.
void twpoinfomanagerbase::register_component_class(const twpocomponentbase_class* cls) {
  component_classes->add_named(cls->feedback_section_name(), const_cast<twpocomponentbase_class*>(cls));
}

// Only checks that the path exists and is no directory. The file is opened later, in process_file.
void twpoinfomanagerbase::set_input_file(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
    emit_message1_guarded(wpo_f_cannot_open_whole_program, name);
  free_and_nil(file_reader);
  file_reader = create<twpofilereader>(name, this);
}

// Nothing is opened or truncated yet; that waits for write_file. The same path can therefore serve
// as input and output, since the input has been read and closed by then.
void twpoinfomanagerbase::set_output_file(const std::string& name) {
  free_and_nil(file_writer);
  file_writer = create<twpofilewriter>(name);
}

namespace {

const twpocomponentbase_class* wpo_component_class_at(TKZHashList* classes, std::int32_t i) {
  return static_cast<const twpocomponentbase_class*>(classes->item_at(i));
}

// True when the sets share at least one switch; an empty set meets nothing.
bool wpo_switches_meet(const twpoptimizerswitches& a, const twpoptimizerswitches& b) {
  for (std::size_t i = 0; i < twpoptimizerswitch_count; ++i) {
    const auto sw = static_cast<twpoptimizerswitch>(i);
    if (a.contains(sw) && b.contains(sw)) return true;
  }
  return false;
}

}  // namespace

// Checks that switches and files agree before anything is read: each use needs an input file and
// each gathering an output file, and the reverse. An early return leaves the components unset, so
// queries give their cautious answers. The reader is freed after loading, so another call with use
// switches set needs a new set_input_file first.
void twpoinfomanagerbase::check_and_load_feedback() {
  const twpoptimizerswitches& perform = initial_settings.wpo_use_switches;
  const twpoptimizerswitches& gather = initial_settings.wpo_generate_switches;
  if (perform.empty() && file_reader != nullptr) {
    emit_message_guarded(wpo_e_not_performing_any_whole);
    return;
  }
  if (!perform.empty() && file_reader == nullptr) {
    emit_message_guarded(wpo_f_selected_whole_program_optimizations);
    return;
  }
  if (!gather.empty() && file_writer == nullptr) {
    emit_message_guarded(wpo_f_specify_whole_program_optimization);
    return;
  }
  if (gather.empty() && file_writer != nullptr) {
    emit_message_guarded(wpo_e_not_generating_any_whole);
    return;
  }
  if (file_reader != nullptr) {
    file_reader->process_file();
    free_and_nil(file_reader);
  }
  // Both switches draw on the same component, so either one requires it. It is still null if the
  // file had no section that load_section accepted for this kind.
  if ((perform.contains(cs_wpo_devirtualize_calls) || perform.contains(cs_wpo_optimize_vmts)) &&
      components[wpo_devirtualization_context_insensitive] == nullptr) {
    emit_message1_guarded(wpo_e_no_collected_information_necessary,
                          wpo_type_display_names[wpo_devirtualization_context_insensitive]);
    return;
  }
  if (perform.contains(cs_wpo_symbol_liveness) && components[wpo_live_symbol_information] == nullptr) {
    emit_message1_guarded(wpo_e_no_collected_information_necessary,
                          wpo_type_display_names[wpo_live_symbol_information]);
    return;
  }
  // Only classes that will gather under the chosen switches have their settings validated; those
  // that merely use feedback are passed over.
  for (std::int32_t i = 0; i < component_classes->count(); ++i) {
    const twpocomponentbase_class* cls = wpo_component_class_at(component_classes, i);
    if (wpo_switches_meet(cls->gathers_for_switches(), gather)) cls->validate_settings();
  }
}

// Builds fresh components for the output, apart from the loaded ones that steer this compilation.
// Without a writer it does nothing, and since the writer is freed at the end, a second call is
// harmless.
void twpoinfomanagerbase::collect_and_write_feedback() {
  if (file_writer == nullptr) return;
  const twpoptimizerswitches& gather = current_settings.wpo_generate_switches;
  for (std::int32_t i = 0; i < component_classes->count(); ++i) {
    const twpocomponentbase_class* cls = wpo_component_class_at(component_classes, i);
    if (!wpo_switches_meet(cls->gathers_for_switches(), gather)) continue;
    twpocomponentbase* component = cls->construct();
    // The writer's list owns the component from here on, so it must not be freed in this loop.
    file_writer->add_component(component);
    component->collect_from_compilation();
  }
  file_writer->write_file();
  free_and_nil(file_writer);
}

// Every path has to consume the section's body, by skipping or loading it. A body line left unread
// would reach process_file, which expects a header there and stops with an error.
void twpoinfomanagerbase::load_section(twpofilereader& reader, const shortstring& name, std::int32_t line_number) {
  const auto* cls = static_cast<const twpocomponentbase_class*>(component_classes->find_by_name(name));
  if (cls == nullptr) {
    emit_message2_guarded(wpo_w_no_handler_registered_whole, std::to_string(line_number), name.view());
    reader.skip_section();
    return;
  }
  const twpotype kind = cls->info_kind();
  emit_message2_guarded(wpo_d_found_whole_program_optimization, name.view(), wpo_type_display_names[kind]);
  // Tests the switches that use the information, not those that gather it, so a section nobody
  // asked for is not loaded.
  if (!wpo_switches_meet(cls->applies_to_switches(), initial_settings.wpo_use_switches)) {
    emit_message1_guarded(wpo_d_skipping_whole_program_optimization, name.view());
    reader.skip_section();
    return;
  }
  // One component is kept per kind. If two sections supply the same kind, the later one replaces
  // the earlier after a warning; the two are not merged.
  if (components[kind] != nullptr) {
    emit_message2_guarded(wpo_w_overriding_previously_read_information, wpo_type_display_names[kind], name.view());
    free_and_nil(components[kind]);
  }
  components[kind] = cls->construct();
  components[kind]->load_feedback_section(reader);
}

// The base manager knows no targets: false leaves the call virtual and the name untouched.
bool twpoinfomanagerbase::devirtualised_call_target(TObject*, TObject*, shortstring&) { return false; }

bool twpoinfomanagerbase::devirtualised_vmt_entry_target(TObject*, TObject*, shortstring&) { return false; }

// Without information every symbol has to be taken as live, hence true here where the target
// queries answer false.
bool twpoinfomanagerbase::symbol_may_be_live(const shortstring&) { return true; }

void twpoinfomanagerbase::check_module_facts(tunitwpoinfobase*) {}

bool twpoinfomanagerbase::checks_symbol_liveness() const {
  return components[wpo_live_symbol_information] != nullptr &&
         current_settings.wpo_use_switches.contains(cs_wpo_symbol_liveness);
}

// The cast relies on the slot: load_section files a component under its info_kind(), so a class
// reporting this kind must construct a twpodevirtualisationhandler. The switch is read from the
// current settings at each query, so loaded information can still be left unused.
bool twpoinfomanager::devirtualised_call_target(TObject* object_type, TObject* routine, shortstring& name) {
  auto* handler = static_cast<twpodevirtualisationhandler*>(components[wpo_devirtualization_context_insensitive]);
  if (handler == nullptr || !current_settings.wpo_use_switches.contains(cs_wpo_devirtualize_calls)) return false;
  return handler->static_target_for_call(object_type, routine, name);
}

// Same component as for calls, but under its own switch, so call sites and VMT entries can be
// optimised independently.
bool twpoinfomanager::devirtualised_vmt_entry_target(TObject* object_type, TObject* routine, shortstring& name) {
  auto* handler = static_cast<twpodevirtualisationhandler*>(components[wpo_devirtualization_context_insensitive]);
  if (handler == nullptr || !current_settings.wpo_use_switches.contains(cs_wpo_optimize_vmts)) return false;
  return handler->static_target_for_vmt_entry(object_type, routine, name);
}

// A missing handler or an inactive switch yields true, because a symbol may be dropped only on
// positive evidence that it is dead.
bool twpoinfomanager::symbol_may_be_live(const shortstring& name) {
  auto* handler = static_cast<twpodeadcodehandler*>(components[wpo_live_symbol_information]);
  if (handler == nullptr || !current_settings.wpo_use_switches.contains(cs_wpo_symbol_liveness)) return true;
  return handler->is_symbol_live(name);
}

// Reports an error when the loaded information does not cover the classes this module creates.
// Skipped when neither devirtualisation switch is on, as the information is then not consulted.
void twpoinfomanager::check_module_facts(tunitwpoinfobase* info) {
  auto* handler = static_cast<twpodevirtualisationhandler*>(components[wpo_devirtualization_context_insensitive]);
  const twpoptimizerswitches& perform = current_settings.wpo_use_switches;
  if (handler == nullptr || info == nullptr ||
      (!perform.contains(cs_wpo_devirtualize_calls) && !perform.contains(cs_wpo_optimize_vmts)))
    return;
  if (!handler->covers_created_classes(info))
    emit_message1_guarded(wpo_e_no_collected_information_necessary,
                          wpo_type_display_names[wpo_devirtualization_context_insensitive]);
}

// ---------------------------------------------------------------------------
// The feedback file.

twpofilereader::twpofilereader(const std::string& file_name, twpoinfomanagerbase* manager)
    : file_name(file_name), manager(manager) {}

// process_file closes the file itself; this covers a reader destroyed while the file is still
// open.
twpofilereader::~twpofilereader() {
  if (file != nullptr) std::fclose(file);
}

// A pushed-back line is delivered first and not counted again, so line_number still names its
// place in the file. Lines starting with '#' are counted but skipped.
bool twpofilereader::read_next_line(shortstring& line) {
  if (has_pushed_back_line) {
    line = pushed_back_line;
    has_pushed_back_line = false;
    return true;
  }
  if (file == nullptr) return false;
  for (;;) {
    // One line, of which the first 255 characters are kept.
    char buffer[255];
    int length = 0;
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
      any = true;
      if (c == '\n') break;
      // Characters past the 255th are read and dropped, so a line of 300 leaves the file
      // positioned at the next line rather than at its own tail.
      if (length < 255) buffer[length++] = static_cast<char>(c);
    }
    // Drops the '\r' of a CR LF ending: "abc\r\n" is collected as 4 characters and returned as the
    // 3 of "abc".
    if (length > 0 && buffer[length - 1] == '\r' && (c == '\n' || c == EOF)) --length;
    // Nothing at all was read, so this is the end of the file. A last line without '\n' has set
    // any and is still returned.
    if (!any) return false;
    ++line_number;
    line.assign(std::string_view(buffer, static_cast<std::size_t>(length)));
    if (length == 0) {
      // An empty line at the end of the file is no line.
      if (c == EOF) return false;
      // Peeks one character to tell a blank line inside the file, which is returned as an empty
      // string, from one that ends it.
      const int next = std::fgetc(file);
      if (next == EOF) return false;
      std::ungetc(next, file);
      return true;
    }
    if (line[1] != '#') return true;
  }
}

// Ends a section at the next '%' line or the end of the file. The header is pushed back so that
// process_file reads it as the start of the following section. An empty line is returned like any
// other, and is tested first because it has no character 1.
bool twpofilereader::read_section_line(shortstring& line) {
  if (!read_next_line(line)) return false;
  if (!line.empty() && line[1] == '%') {
    pushed_back_line = line;
    has_pushed_back_line = true;
    return false;
  }
  return true;
}

void twpofilereader::skip_section() {
  shortstring line;
  while (read_section_line(line)) {
  }
}

// Looks for headers only; load_section reads each body through this same reader, so the loop
// resumes at the next header. Blank lines before a header are passed over, and any other text ends
// the reading.
void twpofilereader::process_file() {
  emit_message1_guarded(wpo_d_processing_whole_program_optimization, file_name);
  file = std::fopen(file_name.c_str(), "rb");
  if (file == nullptr) emit_message1_guarded(wpo_f_cannot_open_whole_program, file_name);
  line_number = 0;
  has_pushed_back_line = false;
  shortstring line;
  while (file != nullptr && read_next_line(line)) {
    if (line.empty()) continue;
    if (line[1] != '%') {
      emit_message2_guarded(wpo_e_expected_section_header_but, std::to_string(line_number), line.view());
      break;
    }
    // Strings count from 1, so the name is sought from character 2, after the '%'. For "% abc" the
    // blank moves start to 3 and the name is "abc".
    int start = 2;
    while (start <= line.length() && (line[start] == ' ' || line[start] == '\t')) ++start;
    const shortstring name = line.substr(start, 255);
    manager->load_section(*this, name, line_number);
  }
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  emit_message1_guarded(wpo_d_finished_processing_whole_program, file_name);
}

twpofilewriter::twpofilewriter(const std::string& file_name)
    : components(TKZObjectList::construct_owning()), file_name(file_name) {}

twpofilewriter::~twpofilewriter() {
  if (file != nullptr) std::fclose(file);
  free_and_nil(components);
}

void twpofilewriter::add_component(twpocomponentbase* component) { components->append(component); }

// Sections appear in the order the components were added. The file is open only during this call,
// so components can write their lines only from store_feedback_section.
void twpofilewriter::write_file() {
  file = std::fopen(file_name.c_str(), "wb");
  if (file == nullptr) {
    emit_message1_guarded(wpo_e_cannot_create_specified_whole, file_name);
    return;
  }
  for (std::int32_t i = 0; i < components->item_count(); ++i)
    static_cast<twpocomponentbase*>(components->item_at(i))->store_feedback_section(*this);
  // The stream's error flag stays set once a write fails, so one test after all sections is
  // enough. The close is checked too, as buffered data may reach the disk only then, and it is
  // kept as a separate statement so that it happens even after a failed write.
  const bool failed = std::ferror(file) != 0;
  const bool close_failed = std::fclose(file) != 0;
  file = nullptr;
  // A file that could not be written whole is not left for a later run.
  if (failed || close_failed) {
    std::remove(file_name.c_str());
    emit_message1_guarded(wpo_e_cannot_create_specified_whole, file_name);
  }
}

// Writes the header form that process_file parses, '%', a blank and the name. The name must equal
// the class's feedback_section_name() for load_section to find its handler.
void twpofilewriter::begin_section(const shortstring& name) {
  std::string line = "% ";
  line += name.view();
  write_section_line(line);
}

// The text must fit the reader: a body line starting with '%' would end the section, one starting
// with '#' would be skipped, and only 255 characters are read back. Without an open file the text
// is dropped.
void twpofilewriter::write_section_line(std::string_view text) {
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fputc('\n', file);
}

namespace {
// Has static storage and must never be freed. With no components loaded, its queries give the
// answers that change nothing.
twpoinfomanagerbase neutral_wpo_manager;
}  // namespace

twpoinfomanagerbase* default_wpo_manager() { return &neutral_wpo_manager; }

// Starts at the neutral manager, so callers can query it without a null test before another
// manager is installed.
twpoinfomanagerbase* global_wpo_manager = &neutral_wpo_manager;

}  // namespace qxc
