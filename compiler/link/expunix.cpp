// The Unix export writer: the module's export list in order of name, the
// forwarding routines of names no routine carries, the version-script names.
#include "link/expunix.h"

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/hlcgobj.h"
#include "driver/messageout.h"
#include "modules/fmodule.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

void (*make_export_code_generators)() = nullptr;

namespace {
texportlib* create_unix_export_library() { return create<texportlibunix>(); }

TLinkedList& unix_export_list() {
  if (active_module == nullptr) report_internal_error(2027010300);  // exports outside a module
  return *active_module->export_list;
}

std::string_view export_item_name(const TLinkedListItem* item) {
  return static_cast<const texported_item*>(item)->name.view();
}

// Gives the name a routine definition of the symbol carries, or emits a
// global forwarding routine of that name to the last definition.
void forward_export_to_routine(tprocsym* symbol, const shortstring& name, bool& made_generators) {
  tprocdef* last = nullptr;
  const std::int32_t count = symbol->overloads == nullptr ? 0 : symbol->overloads->item_count();
  for (std::int32_t i = 0; i < count; ++i) {
    last = static_cast<tprocdef*>(symbol->overloads->item_at(i));
    if (last->has_assembler_name(name)) return;
  }
  if (last == nullptr) report_internal_error(2027010301);  // an exported routine without definitions
  if (current_hlcg == nullptr) {
    // Outside a routine the table makes its own generators (released after the table).
    if (make_export_code_generators == nullptr) report_internal_error(2027010302);  // the build has no code generator
    make_export_code_generators();
    made_generators = true;
  }
  current_hlcg->emit_forwarding_routine(current_asmdata->lists[al_procedures], last, name, last->assembler_name(),
                                        true);
}
}  // namespace

const texportlib_class texportlibunix_record = {texportlibunix::static_class(), &create_unix_export_library};

texportlibunix::texportlibunix() : exported_names(TCmdStrList::construct_unique()) {}

texportlibunix::~texportlibunix() { free_object(exported_names); }

void texportlibunix::prepare_exports(const std::string& module_name) { exports_module_name = module_name; }

void texportlibunix::export_routine(texported_item* item) {
  if (item->options.contains(eo_index)) {
    emit_message1(parser_e_cannot_export_index_under, target_system.short_name.view());
    free_object(item);
    return;
  }
  TLinkedList& list = unix_export_list();
  const std::string_view name = item->name.view();
  TLinkedListItem* place = list.first;
  while (place != nullptr && export_item_name(place) < name) place = place->next;
  if (place == nullptr) {
    list.append_item(item);
    return;
  }
  if (export_item_name(place) == name) {
    report_duplicate_export(std::string(name));
    free_object(item);
    return;
  }
  list.link_before(item, place);
}

void texportlibunix::export_variable(texported_item* item) {
  item->is_variable = true;
  export_routine(item);
}

void texportlibunix::generate_export_table() {
  bool made_generators = false;
  TAsmList* list = current_asmdata->lists[al_procedures];
  append_section_with_alignment(list, sec_code, shortstring(), 0, secorder_default);
  for (TLinkedListItem* entry = unix_export_list().first; entry != nullptr; entry = entry->next) {
    auto* item = static_cast<texported_item*>(entry);
    const shortstring name = item->name.value();
    if (!item->is_variable && item->symbol != nullptr && item->symbol->sym_kind == procsym) {
      forward_export_to_routine(static_cast<tprocsym*>(item->symbol), name, made_generators);
      exported_names->insert_string_first(name.str());
    } else if (item->symbol != nullptr) {
      const shortstring own_name = item->symbol->assembler_name();
      if (own_name != name) {
        emit_message2(parser_e_variables_cannot_exported_different, item->symbol->display_name().view(),
                      own_name.view());
        continue;
      }
      exported_names->insert_string_first(name.str());
    } else {
      exported_names->insert_string_first(name.str());
    }
  }
  if (made_generators) release_code_generators();
}

}  // namespace qxc
