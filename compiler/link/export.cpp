// Export libraries: the generic writer, the class registry and the helpers
// of the exports reader.
#include "link/export.h"

#include "driver/messageout.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// Routes export requests from the helpers to one writer object chosen for the target system.
// Target writers are registered in a table indexed by system; create_export_library looks the
// target up there once and falls back to the generic writer. The helpers then wrap each name in a
// new entry and hand it over, so they work only between create_export_library and
// free_export_library.
texportlib* active_export_library = nullptr;
const texportlib_class* export_library_classes[tsystem_count] = {};

namespace {
texportlib* create_generic_export_library() { return create<texportlib>(); }

texportlib* export_writer_in_use() {
  if (active_export_library == nullptr) report_internal_error(2026122842);  // no export library is active
  return active_export_library;
}

// eo_name is added to whatever the caller passes, but eo_index is not derived from index: a writer
// that tests the option, as the Unix one does, ignores a bare number.
texported_item* new_export_item(tsym* symbol, const shortstring& name, std::int32_t index, texportoptions options) {
  auto* item = create<texported_item>();
  item->symbol = symbol;
  item->name = pshortstring(name);
  item->index = index;
  item->options = options;
  item->options.include(eo_name);
  return item;
}
}  // namespace

const texportlib_class texportlib_record = {texportlib::static_class(), &create_generic_export_library};

void texportlib::report_not_supported() {
  if (not_supported_reported) return;
  not_supported_reported = true;
  emit_message(exec_e_creation_dynamic_shared_libraries);
}

// Every program of the targets that name their exports comes here, so the
// missing writer is reported only once something is exported or a table is
// asked for: a program that exports nothing is not refused.
void texportlib::prepare_exports(const std::string& module_name) { exports_module_name = module_name; }

// The item belongs to the writer from the call on, so it is freed even though nothing is exported.
void texportlib::export_routine(texported_item* item) {
  free_object(item);
  report_not_supported();
}

void texportlib::export_variable(texported_item* item) {
  free_object(item);
  report_not_supported();
}

void texportlib::generate_export_table() { report_not_supported(); }

void texportlib::set_library_init_routine(TAsmList* /*list*/, const std::string& name) {
  init_routine_name = shortstring(name);
}

void texportlib::set_library_exit_routine(TAsmList* /*list*/, const std::string& name) {
  exit_routine_name = shortstring(name);
}

// Only the message depends on the flag; disposing of the duplicate entry stays with the caller, as
// in texportlibunix::export_routine.
void texportlib::report_duplicate_export(const std::string& name) {
  if (!allow_duplicate_exports) emit_message1(parser_e_duplicate_exported_function_name, name);
}

// A later registration for the same system replaces the earlier one, and it must come before
// create_export_library to have effect.
void register_export_library_class(tsystem system, const texportlib_class* export_class) {
  export_library_classes[system] = export_class;
}

void create_export_library() {
  const texportlib_class* cls = export_library_classes[target_system.system];
  if (cls == nullptr) cls = &texportlib_record;
  active_export_library = cls->create();
}

void free_export_library() { free_and_nil(active_export_library); }

void export_routine_by_name(tsym* symbol, const shortstring& name, std::int32_t index, texportoptions options) {
  texportlib* writer = export_writer_in_use();
  writer->export_routine(new_export_item(symbol, name, index, options));
}

void export_variable_by_name(tsym* symbol, const shortstring& name, std::int32_t index, texportoptions options) {
  texportlib* writer = export_writer_in_use();
  texported_item* item = new_export_item(symbol, name, index, options);
  // Set before the hand-over, because the writer may free the item during the call.
  item->is_variable = true;
  writer->export_variable(item);
}

void export_name_only(const shortstring& name, texportoptions options) {
  // With a null symbol the Unix writer has no assembler name to compare, so it lists the name as
  // given.
  export_variable_by_name(nullptr, name, 0, options);
}

void export_routine_names(tsym* symbol, tprocdef* routine, texportoptions options) {
  const shortstring own_name = routine->assembler_name();
  export_routine_by_name(symbol, own_name, 0, options);
  if (routine->alias_names == nullptr) return;
  for (auto* alias = routine->alias_names->first_item(); alias != nullptr;
       alias = static_cast<TCmdStrListItem*>(alias->next)) {
    // With own name "f" and aliases "f" and "g", this exports "f" once and then "g"; repeating "f"
    // would reach the Unix writer as a duplicate.
    if (alias->str != own_name.view()) export_routine_by_name(symbol, shortstring(alias->str), 0, options);
  }
}

void export_all_routine_names(tprocsym* symbol, texportoptions options) {
  if (symbol->overloads == nullptr) return;
  for (std::int32_t i = 0; i < symbol->overloads->item_count(); ++i)
    export_routine_names(symbol, static_cast<tprocdef*>(symbol->overloads->item_at(i)), options);
}

void export_symbol_name(const std::string& assembler_name) { export_name_only(shortstring(assembler_name), {}); }

}  // namespace qxc
