// Record types: the part that records and objects share (member table,
// names, the common entry part, display names, enumerator members, appended
// fields), the record definition with its entry 45, and the records the
// compiler makes for its own tables.
#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Needed only when make_distinct_copy meets a record with an attached tree. With the hook still
// nil, that case ends in an internal error, while records without a tree are copied without it.
tnodetreecopyfunction copy_node_tree_hook = nullptr;
// This pointer and the next two are filled by trecorddef::resolve_reference_records, which keeps
// the first record of the matching name owned by the SYSTEM table. They stay nil until that record
// has been resolved.
trecorddef* guid_record_type = nullptr;
trecorddef* jmp_buf_record_type = nullptr;
trecorddef* exception_address_record_type = nullptr;
// Type of the index field, the first field get_threadvar_record_def appends, so it has to be set
// before such a record is built.
tdef* ulong_type = nullptr;

// Indexed by tinternaltypeprefix, so the order must follow that enumeration, and a missing last
// entry would leave a nil pointer. The leading "$" matters too: find_internal_record cuts off the
// first character without looking at it. Some names are used whole, others get a count or a
// hexadecimal type index appended.
const char* const internal_type_prefix_names[tinternaltypeprefix_count] = {
    "$1byte$",
    "$emptyrec",
    "$llvmstruct$",
    "$vmtdef$",
    "$vmt_TStringMesssageTable$",
    "$vmt_msgint_table_entries$",
    "$vmt_tmethod_name_table$",
    "$vmt_intern_msgint_table$",
    "$vmt_intern_tmethodnamerec$",
    "$vmt_intern_tmethodnametable$",
    "$vmt_afterconstruction_local",
    "$rttidef$",
    "$rtti_header$",
    "$rtti_prop$",
    "$rtti_ansistr$",
    "$rtti_ord_outer$",
    "$rtti_ord_inner$",
    "$rtti_ord_64bit$",
    "$rtti_normal_array$",
    "$rtti_dyn_array$",
    "$rtti_proc_param$",
    "$rtti_enum_size_start_rec$",
    "$rtti_enum_min_max_rec$",
    "$rtti_enum_basetype_array_rec$",
    "$rtti_ref$",
    "$rtti_set_outer$",
    "$rtti_set_inner$",
    "$init_record_operators$",
    "$init_mop_offset_entry$",
    "$threadvar_record$",
    "$objc_method_list$",
    "$objc_proto_list$",
    "$objc_cat_methods$",
    "$objc_nf_ivars$",
    "$objc_nf_category$",
    "$objc_nf_class_ro_part$",
    "$objc_nf_meta_class$",
    "$objc_nf_class$",
    "$objc_fr_protocol_ext$",
    "$objc_fr_protocol$",
    "$objc_fr_category$",
    "$objc_fr_meta_class$",
    "$objc_fr_class$",
    "$itp_vardisp_calldesc$",
};

namespace {

trecorddef* construct_recorddef(const shortstring& name, tabstractrecordsymtable* table) {
  return create<trecorddef>(name, table);
}
trecorddef* load_recorddef(Tcompilerqxufile& f) { return create<trecorddef>(f); }

shortstring text_of(const pshortstring& s) { return s.is_nil() ? shortstring() : s.value(); }

// The 1-based position of the last "$" of the text, 0 when there is none.
int last_dollar(const shortstring& s) {
  // Positions count from 1, which leaves 0 free to mean "not found". For "TMap$2$1A" the scan from
  // the end stops at 7, not at 5.
  for (int i = s.length(); i >= 1; --i)
    if (s[i] == '$') return i;
  return 0;
}

// The type symbol that names one of the module's internal records, looked
// up on the stack first, then in the module; nil when there is none.
trecorddef* find_internal_record(const shortstring& name) {
  // Drops the leading "$" for the lookup: "$rttidef$" has 9 characters, and the 8 from position 2
  // on give "rttidef$".
  const shortstring key = name.substr(2, name.length() - 1);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // The module is searched only when the stack yields nothing. A symbol of another kind found on
  // the stack therefore ends the search with nil, and the callers then build a new record.
  if (!lookup_type_symbol(key, sym, table)) lookup_symbol_in_module(symbol_module(), key, sym, table);
  if (sym == nullptr || sym->sym_kind != typesym) return nullptr;
  tdef* def = static_cast<ttypesym*>(sym)->type_def;
  return def != nullptr && def->def_kind == recorddef ? static_cast<trecorddef*>(def) : nullptr;
}

// The routine symbol of that lookup name in the table; nil when the name
// belongs to no routine.
tprocsym* routine_symbol_named(TSymtable* table, const char* name) {
  TSymEntry* sym = table->find_plain(name);
  return sym != nullptr && sym->sym_kind == procsym ? static_cast<tprocsym*>(sym) : nullptr;
}

// The first overload that is a function visible from outside the type (above
// protected) and passes the test; nil when none does.
template <typename Test>
tprocdef* first_visible_function(tprocsym* sym, const Test& test) {
  // The list can be nil for a symbol without overloads, hence the check in the loop condition. The
  // visibility test compares positions in the enumeration, and the order of the list decides
  // between several matches.
  for (std::int32_t i = 0; sym->overloads != nullptr && i < sym->overloads->item_count(); ++i) {
    auto* routine = static_cast<tprocdef*>(sym->overloads->item_at(i));
    if (routine->routine_kind == potype_function && routine->visibility > vis_protected && test(routine))
      return routine;
  }
  return nullptr;
}

// A record internal to the compiler, with the target's alignment limits.
trecorddef* new_internal_record(const shortstring& name, std::int8_t packing) {
  // Goes through crecorddef, not straight to trecorddef, so the record gets the class that is
  // currently registered there.
  return crecorddef->construct_internal(name, packing,
                                        static_cast<std::uint8_t>(target_system.default_alignment.record_align_min),
                                        static_cast<std::uint8_t>(target_system.default_alignment.max_c_record_align));
}

}  // namespace

const trecorddef_class trecorddef_record{trecorddef::static_class(), construct_recorddef,
                                         trecorddef::construct_internal, load_recorddef};
// Records built in this unit are made through this pointer. Pointing it at another set of
// functions changes the class that make_distinct_copy and the internal record builders create,
// without a change to them.
const trecorddef_class* crecorddef = &trecorddef_record;

// Walks the branches depth first, since the nested descriptions can be reached only through the
// parent. The pointer is passed by reference and set to nil, so a second call on it returns at
// once.
void free_variant_record_desc(pvariantrecdesc& desc) {
  if (desc == nullptr) return;
  for (tvariantrecbranch& branch : desc->branches) free_variant_record_desc(branch.nested_variant);
  delete desc;
  desc = nullptr;
}

// ---------------------------------------------------------------------------
// tabstractrecorddef

tabstractrecorddef::tabstractrecorddef(const shortstring& name, tdeftyp kind, bool register_now)
    : tstoreddef(kind, register_now), record_name(upcase_shortstring(name)), record_source_name(name) {
  // A namespace such as "a.b" is kept as the path "a/b". Without a current module or a namespace
  // the path stays nil, which the unit file stores as an empty text.
  shortstring space;
  tsymbolmodule* module = symbol_module();
  if (module != nullptr && module->module_namespace(space)) {
    replace_all_short(space, ".", "/");
    package_path = pshortstring(space);
  }
}

// Reads in exactly the order write_to_unit_file writes. The upper-case name is not stored but
// derived again from the source name, and an empty path is turned back into nil.
tabstractrecorddef::tabstractrecorddef(tdeftyp kind, Tcompilerqxufile& f) : tstoreddef(kind, f) {
  record_source_name = f.read_heap_shortstring();
  record_name = pshortstring(upcase_shortstring(text_of(record_source_name)));
  const shortstring path = f.read_shortstring();
  if (!path.empty()) package_path = pshortstring(path);
  f.read_small_set(object_options);
}

// Only the attached tree is freed here. The member table is left to the derived class, because it
// can be shared and has to be released by count.
tabstractrecorddef::~tabstractrecorddef() { free_and_nil(attached_tree); }

void tabstractrecorddef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_shortstring(text_of(record_source_name));
  f.write_shortstring(text_of(package_path));
  f.write_small_set(object_options);
}

void tabstractrecorddef::check_forward_declarations() {
  // A copy uses the same table as its original, so the check is left to the original. The
  // reference methods for bodies below skip copies in the same way.
  if (options.contains(df_copied_def) || member_table == nullptr) return;
  member_table->verify_forwards_resolved();
}

// Returns the first overload of that kind in symbol order. The member table must be present, so a
// copy read from a unit file can be asked only after its references are resolved.
tprocdef* tabstractrecorddef::find_member_routine_of_kind(tproctypeoption kind) {
  for (std::int32_t i = 0; i < member_table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(member_table->symbols->item_at(i));
    if (sym->sym_kind != procsym) continue;
    TKZObjectList* overloads = static_cast<tprocsym*>(sym)->overloads;
    for (std::int32_t j = 0; overloads != nullptr && j < overloads->item_count(); ++j) {
      auto* routine = static_cast<tprocdef*>(overloads->item_at(j));
      if (routine->routine_kind == kind) return routine;
    }
  }
  return nullptr;
}

// The result type is part of the choice: an overload that returns, say, an integer is passed over,
// because the enumerator must be a class, object, interface or record.
tprocdef* tabstractrecorddef::find_enumerator_getter() {
  tprocsym* sym = routine_symbol_named(member_table, "GETENUMERATOR");
  if (sym == nullptr) return nullptr;
  return first_visible_function(sym, [](tprocdef* routine) {
    return is_class_object_or_interface_type(routine->result_def) || is_record_type(routine->result_def);
  });
}

// A routine marked with the enumerator option wins over one that merely has the name, and is
// returned without the checks on visibility, parameters and result that the fallback on MOVENEXT
// applies.
tprocdef* tabstractrecorddef::find_enumerator_move_next() {
  tprocoptions marked;
  marked.include(po_enumerator_movenext);
  for (std::int32_t i = 0; i < member_table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(member_table->symbols->item_at(i));
    if (sym->sym_kind != procsym) continue;
    if (tdef* routine = static_cast<tprocsym*>(sym)->find_routine_with_options(marked))
      return static_cast<tprocdef*>(routine);
  }
  tprocsym* sym = routine_symbol_named(member_table, "MOVENEXT");
  if (sym == nullptr) return nullptr;
  return first_visible_function(sym, [](tprocdef* routine) {
    return routine->max_param_count == 0 && routine->result_def != nullptr && is_boolean_type(routine->result_def);
  });
}

// The marked property is taken as it stands. Only the fallback on the name CURRENT demands public
// or published visibility and a read access that is not empty.
tpropertysym* tabstractrecorddef::find_enumerator_current() {
  for (std::int32_t i = 0; i < member_table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(member_table->symbols->item_at(i));
    if (sym->sym_kind == propertysym &&
        static_cast<tpropertysym*>(sym)->property_options.contains(ppo_enumerator_current))
      return static_cast<tpropertysym*>(sym);
  }
  TSymEntry* found = member_table->find_plain("CURRENT");
  if (found == nullptr || found->sym_kind != propertysym) return nullptr;
  auto* property = static_cast<tpropertysym*>(found);
  if (property->visibility != vis_public && property->visibility != vis_published) return nullptr;
  tpropaccesslist* read = property->access[palt_read];
  return read != nullptr && !read->is_empty() ? property : nullptr;
}

void tabstractrecorddef::build_body_reference_records() {
  if (options.contains(df_copied_def) || member_table == nullptr) return;
  member_table->build_body_reference_records();
}

void tabstractrecorddef::resolve_body_reference_records() {
  if (options.contains(df_copied_def) || member_table == nullptr) return;
  member_table->resolve_body_reference_records(false);
}

TSymtable* tabstractrecorddef::symtable_of_kind(tgetsymtable kind) {
  return kind == gs_record ? member_table : nullptr;
}

bool tabstractrecorddef::uses_bit_packing() { return member_table->uses_bit_packing(); }

tfieldvarsym* tabstractrecorddef::append_field(const shortstring& name, tdef* type) {
  // An unnamed field is numbered by the symbols already in the table, so in an empty record the
  // first two become "$f0" and "$f1". Methods or other symbols count as well, so the numbers need
  // not match the position among the fields.
  const shortstring field_name =
      name.empty() ? shortstring("$f") + std::to_string(member_table->symbols->item_count()) : name;
  tfieldvarsym* field = tfieldvarsymclass->construct(field_name, vs_value, type, tvaroptions());
  member_table->insert_symbol(field, true);
  member_table->insert_field(field, vis_hidden);
  return field;
}

// The order of the list is the order of the fields in the record, and an empty list adds nothing.
void tabstractrecorddef::append_fields(const std::vector<tdef*>& types) {
  for (tdef* type : types) append_field(shortstring(), type);
}

// Shares the table instead of copying it; the added share balances the release in the destructor.
// A table already held is not released here, so call this only while member_table is nil.
void tabstractrecorddef::take_member_table_of(tabstractrecorddef* original) {
  if (original == nullptr || original->member_table == nullptr) return;
  member_table = original->member_table;
  member_table->share();
}

// The text is built once and kept, with an empty cache meaning "not built yet", so a later change
// of the source name or the parameters would not show.
shortstring tabstractrecorddef::cached_display_name() {
  if (!display_name_cache.empty()) return display_name_cache;
  const shortstring source = text_of(record_source_name);
  if (is_nested_generic_specialization()) {
    const int dollar = last_dollar(source);
    // The source name of a nested specialisation must carry a "$" part at its end; a name without
    // one means the definition is inconsistent.
    if (dollar == 0) report_internal_error(2014121201);
    const shortstring head = source.substr(1, dollar - 1);
    // Cuts a second part if there is one. From "TMap$2$1A" the first cut leaves "TMap$2" and this
    // one "TMap", to which the arguments are added in angle brackets.
    const int count_dollar = last_dollar(head);
    const shortstring generic_name = count_dollar == 0 ? head : head.substr(1, count_dollar - 1);
    display_name_cache = owner_record_prefix() + generic_name + "<";
    // Keeps the whole within the 255 characters of a short string: the arguments may fill it up to
    // 254 and the ">" takes the last place. At length 250 there are 4 characters left for them;
    // from 251 on they are omitted.
    if (display_name_cache.length() < 251)
      display_name_cache += generic_argument_text(254 - display_name_cache.length());
    display_name_cache += ">";
  } else if (is_own_generic()) {
    const int dollar = last_dollar(source);
    const shortstring head = dollar == 0 ? source : source.substr(1, dollar - 1);
    // The name of an unspecialised generic shows one comma between each
    // two parameters.
    std::int32_t count = 0;
    // Reads the parameter count from the digits after the "$": "TMap$2" gives 2, hence one comma
    // and "TMap<,>". Without a "$" the count stays 0 and the brackets are empty.
    for (int i = dollar + 1; dollar != 0 && i <= source.length() && source[i] >= '0' && source[i] <= '9'; ++i)
      count = count * 10 + (source[i] - '0');
    shortstring commas;
    for (std::int32_t i = 1; i < count; ++i) commas += ",";
    display_name_cache = owner_record_prefix() + head + "<" + commas + ">";
  } else {
    display_name_cache = owner_record_prefix() + source;
  }
  return display_name_cache;
}

shortstring tabstractrecorddef::generic_argument_text(std::int32_t maximum) {
  // Three characters are the least that can hold the "..." written when even the first argument
  // does not fit.
  if (maximum < 3) report_internal_error(2014121203);
  std::string text;
  const std::int32_t count = generic_params != nullptr ? generic_params->item_count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    auto* param = static_cast<tsym*>(generic_params->item_at(i));
    // Each argument is prefixed with the module that owns its own symbol, which tells apart types
    // of the same name from different modules.
    tsymbolmodule* module = owning_module_of_symtable(param->owner);
    if (module == nullptr) report_internal_error(2014121202);
    tdef* type = param->sym_kind == typesym ? static_cast<ttypesym*>(param)->type_def : nullptr;
    shortstring type_name;
    if (type != nullptr && (type->def_kind == recorddef || type->def_kind == objectdef))
      type_name = static_cast<tabstractrecorddef*>(type)->cached_display_name();
    else if (type != nullptr)
      type_name = type->type_name_with_owner();
    const std::string part = text_of(module->real_module_name).str() + "." + type_name.str();
    const std::int32_t separator = i == 0 ? 0 : 1;
    const std::int32_t used = static_cast<std::int32_t>(text.size()) + separator + static_cast<std::int32_t>(part.size());
    // An argument that is not the last must leave 4 characters free, enough for a later ",...", so
    // the text never exceeds the maximum. With a maximum of 20, a part of 14 characters is
    // accepted, as 6 remain; a second of 11 would need 26, and the text ends in ",..." at 18.
    if (used <= maximum && (maximum - used >= 4 || i == count - 1)) {
      if (i > 0) text += ",";
      text += part;
      continue;
    }
    text += i == 0 ? "..." : ",...";
    break;
  }
  return shortstring(text);
}

// ---------------------------------------------------------------------------
// trecorddef

trecorddef::trecorddef(const shortstring& name, tabstractrecordsymtable* table)
    : tabstractrecorddef(name, recorddef, true) {
  member_table = table;
  // Only a record that holds the table alone becomes its owner. For a distinct copy the count is
  // already above 1, so the table goes on naming the original, which build_reference_records
  // relies on.
  if (table != nullptr && table->share_count == 1) table->owning_def = this;
}

trecorddef::trecorddef(Tcompilerqxufile& f) : tabstractrecorddef(recorddef, f) {
  // A copy stores only a reference to its original. Its member table stays nil until
  // resolve_reference_records, so nothing that needs the fields, the size or the alignment may be
  // asked before then.
  if (options.contains(df_copied_def)) {
    cloned_def_ref = f.read_reference();
    read_target_extra(f);
    return;
  }
  // Created with zeros because the stored values follow at once. They must be read in the order
  // and width in which write_to_unit_file writes them.
  auto* table = create<trecordsymtable>(text_of(record_source_name).view(), 0, 0, 0);
  member_table = table;
  table->field_alignment = f.read_uint8();
  table->record_alignment = f.read_uint8();
  table->pad_alignment = f.read_uint8();
  table->field_alignment_mode = static_cast<std::int8_t>(f.read_uint8());
  table->record_align_min = f.read_uint8();
  table->store_record_size(f.read_target_sizeint());
  table->padding_size = f.read_uint16();
  f.read_small_set(table->own_management_operators);
  read_target_extra(f);
  // The contents come after the entry's own data, including the target's extra part, because the
  // writer finishes the entry before it writes the table.
  load_owned_table(table, f);
  table->owning_def = this;
}

trecorddef* trecorddef::construct_internal(const shortstring& name, std::int8_t field_alignment_mode,
                                           std::uint8_t record_align_min, std::uint8_t max_c_record_align) {
  tsymbolmodule* module = symbol_module();
  // The compiler makes its records only while it compiles a module.
  if (module == nullptr) report_internal_error(2026122721);
  shortstring record_name_text = name;
  // Named after the number of definitions in the module, such as "$InternalRec12" when there are
  // 12. Such a record gets no type symbol below, so it cannot be found again by name.
  if (record_name_text.empty())
    record_name_text = shortstring("$InternalRec") + std::to_string(module->definitions->item_count());
  // Made outside any scope, so that it does not land in the table being
  // parsed.
  TSymtablestack* saved = symtable_stack;
  symtable_stack = nullptr;
  auto* table = create<trecordsymtable>(record_name_text.view(), field_alignment_mode, record_align_min,
                                        max_c_record_align);
  trecorddef* def = crecorddef->construct(record_name_text, table);
  ttypesym* type_symbol = nullptr;
  if (!name.empty()) {
    type_symbol = create<ttypesym>(name, def);
    type_symbol->count_use();
  }
  // The implementation table is preferred, with the interface table as the substitute. Since the
  // stack was emptied, the definition and its symbol have to be entered here by hand.
  TSymtable* home = module->implementation_symtable != nullptr ? module->implementation_symtable : module->interface_symtable;
  if (home != nullptr) {
    home->add_definition(def);
    if (type_symbol != nullptr) home->insert_symbol(type_symbol, true);
  }
  symtable_stack = saved;
  // Marks both tables as already written, so that code testing these states does not produce them
  // for a record of the compiler's own.
  def->states.include(ds_rtti_table_written);
  def->states.include(ds_init_table_written);
  def->options.include(df_internal);
  return def;
}

trecorddef::~trecorddef() {
  free_variant_record_desc(variant_desc);
  // Gives up one share instead of deleting, since copies may still use the table.
  TSymtable::release(member_table);
  member_table = nullptr;
}

// Returns nil when the table is missing or is not a record table. Callers that need the record's
// own management operators have to allow for that.
trecordsymtable* trecorddef::record_table() const {
  return member_table != nullptr && member_table->is_a(trecordsymtable::static_class())
             ? static_cast<trecordsymtable*>(member_table)
             : nullptr;
}

void trecorddef::build_reference_records() {
  tstoreddef::build_reference_records();
  if (options.contains(df_copied_def)) {
    // Refers to the owner of the shared table, not to the definition it was copied from, so a copy
    // of a copy still points at the original record.
    cloned_def_ref.record_target(member_table != nullptr ? member_table->owning_def : nullptr);
    return;
  }
  member_table->build_reference_records();
}

void trecorddef::resolve_reference_records() {
  tstoreddef::resolve_reference_records();
  if (options.contains(df_copied_def)) {
    cloned_def = resolve_reference<tabstractrecorddef>(cloned_def_ref);
    // Only a copy read from a unit file lacks its table here. One made by make_distinct_copy
    // already has it, and taking it again would add a share that is never released.
    if (member_table == nullptr) take_member_table_of(cloned_def);
  } else {
    member_table->resolve_reference_records(false);
  }
  // The names below count only in the SYSTEM table; a record called TGUID in another module must
  // not take the place of the real one.
  if (owner == nullptr || owner->name.is_nil() || owner->name.value().str() != "SYSTEM") return;
  const std::string name = upcase_shortstring(type_name_with_owner()).str();
  if (guid_record_type == nullptr && name == "TGUID")
    guid_record_type = this;
  else if (jmp_buf_record_type == nullptr && name == "JMP_BUF")
    jmp_buf_record_type = this;
  else if (exception_address_record_type == nullptr && name == "TEXCEPTADDR")
    exception_address_record_type = this;
}

asizeint trecorddef::byte_size() { return static_cast<asizeint>(member_table->data_size); }

std::int8_t trecorddef::natural_alignment() { return static_cast<std::int8_t>(member_table->record_alignment); }

bool trecorddef::needs_managed_init() {
  trecordsymtable* table = record_table();
  // The record's own management operators are enough by themselves, even if no field needs
  // management.
  if (table != nullptr && !table->own_management_operators.empty()) return true;
  return member_table->contents_need_management();
}

bool trecorddef::init_beyond_zeroing() { return member_table->init_beyond_zeroing(); }

tstoreddef* trecorddef::make_distinct_copy() {
  // The share must come before the construction: the constructor looks at the count and would
  // otherwise make the copy the owner of the table.
  member_table->share();
  trecorddef* def = crecorddef->construct(text_of(record_source_name), member_table);
  def->is_union = is_union;
  def->options.include(df_copied_def);
  if (attached_tree != nullptr) {
    if (copy_node_tree_hook == nullptr) report_internal_error(2026122722);
    // The tree is duplicated, unlike the table, because each definition frees its attached tree in
    // its destructor.
    def->attached_tree = copy_node_tree_hook(attached_tree);
  }
  if (!package_path.is_nil()) def->package_path = pshortstring(package_path.value());
  return def;
}

void trecorddef::write_to_unit_file(Tcompilerqxufile& f) {
  tabstractrecorddef::write_to_unit_file(f);
  const bool copy = options.contains(df_copied_def);
  if (copy) {
    f.write_reference(cloned_def_ref);
  } else {
    trecordsymtable* table = record_table();
    f.write_uint8(member_table->field_alignment);
    f.write_uint8(member_table->record_alignment);
    f.write_uint8(member_table->pad_alignment);
    f.write_uint8(static_cast<std::uint8_t>(member_table->field_alignment_mode));
    f.write_uint8(member_table->record_align_min);
    f.write_target_sizeint(member_table->data_size);
    f.write_uint16(static_cast<std::uint16_t>(member_table->padding_size));
    // Writes an empty set when the table is of another kind, so the entry keeps the same layout
    // for the loading constructor.
    f.write_small_set(table != nullptr ? table->own_management_operators : tmanagementoperators());
  }
  // Closes entry 45 before the members are written. A copy stops here, as its members are stored
  // with the original and loaded through the reference.
  finish_entry(f, 45);
  if (!copy) member_table->write_to_unit_file(f);
}

// ---------------------------------------------------------------------------
// Register candidates among records

namespace {

// Whether the non-static fields of the table, their nested records
// included, satisfy the test; base is the bit offset of the table.
template <typename Test>
bool any_field(tabstractrecordsymtable* table, std::int64_t base, const Test& test) {
  // Bit-packed tables keep field offsets in bits, others in bytes, so everything is brought to
  // bits: byte offset 4 becomes 32.
  const bool bits = table->uses_bit_packing();
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    // Static fields take no room in the record itself, so they have no position to test.
    if (sym->sym_kind != fieldvarsym || sym->options.contains(sp_static)) continue;
    auto* field = static_cast<tfieldvarsym*>(sym);
    const std::int64_t start = base + (bits ? field->field_offset : field->field_offset * 8);
    const std::int64_t size = bits ? field->packed_bit_size() : field->value_byte_size() * 8;
    // The field is tested as a whole before its type is entered. Only nested records are entered,
    // with the field's start as their base: a field at byte 4 of a record at byte 8 starts at bit
    // 64 + 32 = 96. Arrays are not split into elements.
    if (test(field, start, size)) return true;
    tdef* type = field->var_def;
    if (type != nullptr && type->is_a(trecorddef::static_class()) &&
        any_field(static_cast<trecorddef*>(type)->member_table, start, test))
      return true;
  }
  return false;
}

}  // namespace

bool record_has_fpu_field(trecorddef* record) {
  return any_field(record->member_table, 0, [](tfieldvarsym* field, std::int64_t, std::int64_t) {
    return field->var_def != nullptr && is_fpu_register_candidate_type(field->var_def);
  });
}

bool record_field_crosses_register_boundary(trecorddef* record) {
  constexpr std::int64_t register_bits = 8 * build_word_size;
  return any_field(record->member_table, 0, [](tfieldvarsym*, std::int64_t start, std::int64_t size) {
    // Compares the registers of the first and last bit. With 64-bit registers, 64 bits from bit 32
    // end at bit 95 and cross from register 0 to 1, while from bit 64 they end at 127 and stay in
    // register 1. Empty fields are excluded, as they have no last bit.
    return size > 0 && start / register_bits != (start + size - 1) / register_bits;
  });
}

// ---------------------------------------------------------------------------
// The compiler's own records

trecorddef* get_internal_record_def(tinternaltypeprefix kind, const std::vector<tdef*>& field_types,
                                    std::int8_t packing) {
  const shortstring name = internal_type_prefix_names[kind];
  // A record found by name is returned as it is, and the given field types and packing are
  // ignored. A kind must therefore always be asked for with the same layout.
  if (trecorddef* found = find_internal_record(name)) return found;
  trecorddef* def = new_internal_record(name, packing);
  def->append_fields(field_types);
  return def;
}

trecorddef* get_internal_record_with_array_def(tinternaltypeprefix kind, tdef* first_type, tdef* element_type,
                                               asizeint count, std::int8_t packing, tdef*& array_def) {
  // Only the count enters the name, so for one kind the first type and the element type must not
  // vary between calls.
  const shortstring name = shortstring(internal_type_prefix_names[kind]) + std::to_string(count);
  if (trecorddef* found = find_internal_record(name)) {
    // Searches from the end of the first field, since alignment can push the array further: after
    // 4 bytes it may start at 8. A record made with a count below 1 has no such field and yields
    // nil.
    tfieldvarsym* field = found->member_table->field_at_or_after_offset(first_type->byte_size());
    array_def = field != nullptr ? field->var_def : nullptr;
    return found;
  }
  trecorddef* def = new_internal_record(name, packing);
  array_def = nullptr;
  if (count < 1) {
    def->append_fields({first_type});
    return def;
  }
  // The upper bound is inclusive, so a count of 3 gives the bounds 0 to 2. Counts below 1 have
  // already returned with the first field alone.
  tarraydef* array = carraydef->construct(0, count - 1, ptr_uint_type);
  array->assign_element_def(element_type);
  array_def = array;
  def->append_fields({first_type, array});
  return def;
}

trecorddef* get_byte_prefixed_record_def(tdef* field_type) {
  // The index of the type in the name gives each field type a record of its own. The cast requires
  // a tstoreddef.
  const shortstring name =
      shortstring(internal_type_prefix_names[itp_1byte]) + static_cast<tstoreddef*>(field_type)->index_as_hex();
  if (trecorddef* found = find_internal_record(name)) return found;
  trecorddef* def = new_internal_record(name, 0);
  def->append_fields({byte_type, field_type});
  return def;
}

trecorddef* get_threadvar_record_def(tdef* variable_type, tfieldvarsym*& index_field, tfieldvarsym*& value_field) {
  const shortstring name = shortstring(internal_type_prefix_names[itp_threadvar_record]) +
                           static_cast<tstoreddef*>(variable_type)->index_as_hex();
  if (ttypesym* found = find_type_in_current_module(name)) {
    auto* def = static_cast<trecorddef*>(found->type_def);
    // Fetches the fields by position, which holds only as long as the index is appended before the
    // value at the end of this routine and nothing else is inserted ahead of them.
    index_field = static_cast<tfieldvarsym*>(def->member_table->symbols->item_at(0));
    value_field = static_cast<tfieldvarsym*>(def->member_table->symbols->item_at(1));
    return def;
  }
  trecorddef* def = crecorddef->construct_internal(
      name, 8, 8, static_cast<std::uint8_t>(initial_settings.alignment.max_c_record_align));
  index_field = def->append_field(shortstring(), ulong_type);
  value_field = def->append_field(shortstring(), variable_type);
  return def;
}

}  // namespace qxc
