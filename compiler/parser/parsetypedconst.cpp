// The typed-constant entry: the builder chosen by the target reads the
// value, its output is attached, and the directives after the value are
// read.
#include "parser/parsetypedconst.h"

#include <string>
#include <unordered_map>

#include "codegen/aasmdata.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "nodes/node.h"
#include "parser/parsetokens.h"
#include "parser/pdecvar.h"
#include "parser/psub.h"
#include "scanner/scanner.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Reads the value of a typed constant through a builder created from this class record, then the
// directives that follow it. read_typed_constant drives the whole sequence: mark the symbol,
// create the builder, read the value, read hints and the semicolon, read linkage and section
// directives, and collect the output. Managed-VM targets keep initialisation statements in a map
// of blocks keyed by structure; the others append assembler data to the caller's list. A class
// record must be installed before the first constant is read.
const ttypedconstbuilder_class* typed_const_reader_class = nullptr;

void ttypedconstbuilder::finish_constant(TAsmList*& /*data_list*/, TAsmList*& /*internal_list*/) {
  report_internal_error(2026123062);
}

tnode* ttypedconstbuilder::take_statements() { report_internal_error(2026123063); }

namespace {

// The initialisation blocks of the node-tree builder: nil key for the module.
std::unordered_map<tdef*, tnode*>& typed_const_init_blocks() {
  // The map holds plain pointers, so clearing it frees no nodes; reset_parsetypedconst_state
  // deletes them first.
  static std::unordered_map<tdef*, tnode*> blocks;
  return blocks;
}

bool typed_const_target_is_embedded() {
  switch (target_system.system) {
    case system_aarch64_embedded:
    case system_arm_embedded:
    case system_avr_embedded:
    case system_i386_embedded:
    case system_i8086_embedded:
    case system_m68k_embedded:
    case system_mipseb_embedded:
    case system_mipsel_embedded:
    case system_powerpc64_embedded:
    case system_powerpc_embedded:
    case system_sparc_embedded:
    case system_wasm_embedded:
    case system_x86_64_embedded:
      return true;
    default:
      return false;
  }
}

bool typed_const_linkage_word() {
  // These words are directives only by context: the scanner delivers them as _ID with the keyword
  // in current_id_token.
  if (current_token != _ID) return false;
  switch (current_id_token) {
    case _CVAR:
    case _EXPORT:
    case _PUBLIC:
    case _EXTERNAL:
    case _WEAKEXTERNAL:
      return true;
    default:
      return false;
  }
}

// `section 'name';` after the value.
void typed_const_read_section(tstaticvarsym* sym) {
  consume_expected_token(_SECTION);
  std::string name;
  if (current_token == _CSTRING || current_token == _CCHAR) {
    // A quoted name of a single character arrives as _CCHAR, whose text is held in the token text
    // and not in string_token_text.
    name = current_token == _CSTRING ? string_token_text : token_original_text.str();
    consume_expected_token(current_token);
  } else {
    consume_expected_token(_CSTRING);  // fatal 02003
  }
  // An external variable is defined elsewhere, so no section can be chosen for it here. Both
  // errors leave the symbol unchanged, yet the name and semicolon are still consumed so that
  // parsing continues after the directive.
  if (sym->var_options.contains(vo_is_external) || sym->var_options.contains(vo_is_weak_external)) {
    emit_message(parser_e_variables_being_declared_external);
  } else if (sym->sym_kind != staticvarsym) {
    emit_message(parser_e_non_static_non_global);
  } else {
    sym->section_name = name;
    sym->var_options.include(vo_has_section);
  }
  consume_expected_token(_SEMICOLON);
}

bool typed_const_smart_linked() { return current_settings.module_switches.contains(cs_create_smart); }

// Moves messages to another position for the length of a scope. The destructor restores the old
// position when an exception leaves the scope too.
class tmessagepositionguard {
 public:
  explicit tmessagepositionguard(const tfileposinfo& position) : saved_(current_file_position) {
    current_file_position = position;
  }
  ~tmessagepositionguard() { current_file_position = saved_; }
  tmessagepositionguard(const tmessagepositionguard&) = delete;
  tmessagepositionguard& operator=(const tmessagepositionguard&) = delete;

 private:
  tfileposinfo saved_;
};

}  // namespace

// The first request for a structure inserts a nil block. The returned reference stays valid while
// other structures are added, because unordered_map does not move its elements; clearing the map
// ends its validity.
tnode*& typed_const_init_statements(tdef* structure) { return typed_const_init_blocks()[structure]; }

void read_typed_constant(TAsmList* list, tstaticvarsym* sym, bool in_structure) {
  if (sym == nullptr) report_internal_error(2026123064);
  // The symbol is marked before the value is read, so the builder already sees it as an
  // initialised typed constant.
  sym->var_options.include(vo_is_typed_const);
  sym->var_state = vs_initialised;
  sym->var_regable = vr_none;
  const tmessagepositionguard position(sym->file_pos);

  const bool node_tree = is_jvm_target();
  // Each record fills only the creator for its own kind of target, so the one needed here is
  // checked before it is called.
  if (typed_const_reader_class == nullptr ||
      (node_tree ? typed_const_reader_class->create_for_variable == nullptr
                 : typed_const_reader_class->create_for_symbol == nullptr))
    report_internal_error(2026123065);
  ttypedconstbuilder* builder = nullptr;
  try {
    if (node_tree) {
      tdef* owner = current_structure_def;
      tnode*& block = typed_const_init_statements(owner);
      builder = typed_const_reader_class->create_for_variable(sym, block);
      // The builder has taken the block over. The map entry is emptied so that an exception while
      // reading does not leave it pointing at nodes the map no longer owns; take_statements later
      // hands back the extended block.
      block = nullptr;
      builder->read_constant();
      block = builder->take_statements();
    } else {
      // With smart linking the cut comes ahead of the constant's data, starting a new object for
      // it.
      if (list != nullptr && typed_const_smart_linked()) list->append_item(tai_cutobject::create_normal());
      builder = typed_const_reader_class->create_for_symbol(sym);
      builder->read_constant();
    }

    // Hints belong between the value and its semicolon, as in `= 5 deprecated;`, while linkage and
    // section directives follow the semicolon.
    parse_symbol_hint_directives(sym->options, sym->deprecation_message);
    consume_expected_token(_SEMICOLON);

    if (!in_structure) {
      const bool mac_linkage = current_settings.mode_switches.contains(m_mac) &&
                               (current_settings.local_switches.contains(cs_external_var) ||
                                current_settings.local_switches.contains(cs_externally_visible));
      // The mode macpas switches call for linkage handling even when no directive word follows;
      // otherwise both a linkage word and m_cvar_support are needed.
      if ((typed_const_linkage_word() && current_settings.mode_switches.contains(m_cvar_support)) || mac_linkage)
        read_var_linkage(sym);
      // Read after the linkage directives, so the check for external variables sees what those
      // have set. The stack is tested link by link because its top table is dereferenced to make
      // sure the constant is declared at module level.
      if ((typed_const_target_is_embedded() || node_tree) && symtable_stack != nullptr &&
          symtable_stack->top != nullptr && symtable_stack->top->symtable != nullptr &&
          (symtable_stack->top->symtable->table_kind == globalsymtable ||
           symtable_stack->top->symtable->table_kind == staticsymtable) &&
          current_token == _ID && current_id_token == _SECTION)
        typed_const_read_section(sym);
    }

    // Tested only now because a directive after the value can still make the constant public.
    if (sym->var_options.contains(vo_is_public) && active_module != nullptr)
      active_module->add_defined_asm_symbol_name(sym->assembler_name(), AB_GLOBAL, AT_DATA);

    if (!node_tree) {
      TAsmList* data_list = nullptr;
      TAsmList* internal_list = nullptr;
      // The data is collected after the directives, when the section name and options are already
      // on the symbol. Both lists start as nil, and a builder may leave either so.
      builder->finish_constant(data_list, internal_list);
      if (data_list != nullptr) {
        // The list objects belong to this function: their content is appended, then they are
        // freed. Without a target list the data is dropped.
        if (list != nullptr) list->append_list(*data_list);
        free_object(data_list);
      }
      if (internal_list != nullptr) {
        if (current_asmdata != nullptr) current_asmdata->lists[al_const]->append_list(*internal_list);
        free_object(internal_list);
      }
    }
  } catch (...) {
    // The builder is a plain pointer, so it has to be freed on this path as well before the
    // exception goes on.
    free_object(builder);
    throw;
  }
  free_object(builder);
}

void reset_parsetypedconst_state() {
  // Entries whose block was never filled or is being extended hold nil, which delete accepts.
  for (auto& entry : typed_const_init_blocks()) delete entry.second;
  typed_const_init_blocks().clear();
}

}  // namespace qxc
