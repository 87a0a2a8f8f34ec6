// The hashed identifier, the symbol and definition entries, the symbol table
// base and the table stack.
#include "symbols/symbase.h"

#include <vector>

#include "driver/messageout.h"
#include "driver/utilroutines.h"

namespace qxc {

// Keeps symbols and definitions in tables and arranges the tables on stacks. A TSymtable finds
// symbols by hashed lookup name, lists definitions, and makes itself the owner of what is
// inserted; share and release count its holders. A TSymtablestack is a linked list with the
// innermost table at the top, and it deletes its items but not the tables they refer to. Names are
// stored in the form symbol_lookup_name gives, so searches must use that form too.
TSymtablestack* symtable_stack = nullptr;
TSymtablestack* macro_symtable_stack = nullptr;

// ---------------------------------------------------------------------------
// Hashed identifiers and lookup names.

void THashedIDString::assign_name(std::string_view text) {
  // Both members must change together, because find_by_name searches with the stored hash instead
  // of computing it again.
  id = text;
  hash = hash_name(text.data(), static_cast<std::int32_t>(text.size()));
}

shortstring symbol_lookup_name(const shortstring& source_name) {
  // A leading $ keeps the spelling: $Foo is looked up as Foo, while Foo becomes FOO. Characters
  // count from 1, so the copy starts at 2.
  if (!source_name.empty() && source_name[1] == '$') return source_name.substr(2, source_name.length() - 1);
  return upcase_shortstring(source_name);
}

// ---------------------------------------------------------------------------
// TSymEntry

shortstring TSymEntry::source_name() const {
  // A missing source name is an internal error here, whereas lookup_name answers it with an empty
  // string.
  if (source_name_copy.is_nil()) report_internal_error(200611011);
  return source_name_copy.value();
}

void TSymEntry::change_name(const shortstring& new_name) {
  source_name_copy = pshortstring(new_name.view());
  // The list is keyed by lookup name, so it needs the converted form. An entry whose hash is
  // 0xFFFFFFFF is not renamed; only its source name changes.
  if (name_hash() != 0xFFFFFFFFu) rename_to(symbol_lookup_name(new_name));
}

shortstring TSymEntry::lookup_name() const {
  if (source_name_copy.is_nil()) return shortstring();
  return symbol_lookup_name(source_name_copy.value());
}

// ---------------------------------------------------------------------------
// TSymtable

TSymtable::TSymtable(std::string_view table_name)
    : definitions(create<TKZObjectList>(true)), symbols(create<TKZHashObjectList>(true)) {
  if (!table_name.empty()) {
    name = pshortstring(upcase_ansistring(table_name));
    source_name = pshortstring(table_name);
  }
}

TSymtable::~TSymtable() {
  free_and_nil(definitions);
  free_and_nil(symbols);
}

void TSymtable::before_destruction() {
  // While more than one holder is counted, the contents are left alone.
  if (share_count <= 1) clear_contents();
}

void TSymtable::clear_contents() {
  if (symbols != nullptr) symbols->clear_all();
  if (definitions != nullptr && definitions->free_objects) {
    for (std::int32_t i = 0; i < definitions->item_count(); ++i) {
      auto* def = static_cast<TDefEntry*>(definitions->item_at(i));
      // Detaches the definitions before clear_all, so none still points to this table while the
      // list is emptied.
      if (def != nullptr) def->owner = nullptr;
    }
    definitions->clear_all();
  }
}

bool TSymtable::name_already_used(THashedIDString& hashed_id, TSymEntry* /*sym*/) {
  return find_by_name(hashed_id) != nullptr;
}

void TSymtable::insert_symbol(TSymEntry* sym, bool check_duplicate) {
  if (check_duplicate) {
    THashedIDString hashed_id(sym->lookup_name().view());
    // The answer is not used: a name that already exists does not stop the insertion below.
    name_already_used(hashed_id, sym);
  }
  sym->enter_into_list(symbols, sym->lookup_name());
  sym->owner = this;
}

void TSymtable::remove_symbol(TSymEntry* sym) {
  if (sym->owner != this) report_internal_error(200611121);
  symbols->remove_object(sym);
}

TSymEntry* TSymtable::find_by_name(const THashedIDString& hashed_id) {
  return static_cast<TSymEntry*>(symbols->find_by_name_and_hash(shortstring(hashed_id.id), hashed_id.hash));
}

void TSymtable::add_definition(TDefEntry* def) {
  definitions->append(def);
  def->owner = this;
}

bool TSymtable::is_in_current_module() { return false; }

void TSymtable::share() { ++share_count; }

void TSymtable::release(TSymtable* table) {
  if (table == nullptr) return;
  // With a count of 2, the first release lowers it to 1 and the second frees the table.
  if (table->share_count > 1) {
    --table->share_count;
    return;
  }
  free_object(table);
}

TSymEntry* TSymtable::find_plain(const shortstring& lookup_name) const {
  // Takes a name already in lookup form; the source spelling Foo would miss a symbol stored as
  // FOO.
  return static_cast<TSymEntry*>(symbols->find_by_name(lookup_name));
}

void TSymtable::drop_definition(TDefEntry* def) {
  if (def->owner != this) report_internal_error(200611122);
  // Cleared before the removal, so that def is not touched after the list has let go of it.
  def->owner = nullptr;
  definitions->remove_object(def);
}

void TSymtable::set_option_upwards(tsymtableoption option) {
  if (table_options.contains(option)) return;
  table_options.include(option);
  TSymtable* table = this;
  while (table->owning_def != nullptr) {
    table = table->owning_def->owner;
    // Stops at the first table that already has the option, relying on the tables around it having
    // been marked before.
    if (table == nullptr || table->table_options.contains(option)) break;
    table->table_options.include(option);
  }
}

// ---------------------------------------------------------------------------
// TSymtablestack

TSymtablestack::~TSymtablestack() { clear(); }

void TSymtablestack::push_table(TSymtable* table) { top = new TSymtablestackitem{table, top}; }

void TSymtablestack::insert_after(TSymtable* table, TSymtable* reference) {
  TSymtablestackitem* item = top;
  while (item != nullptr && item->symtable != reference) item = item->next;
  if (item == nullptr) report_internal_error(201309171);
  // The new table goes directly below the reference: with A above B, inserting X after A gives A,
  // X, B.
  item->next = new TSymtablestackitem{table, item->next};
}

void TSymtablestack::pop_table(TSymtable* table) {
  if (top == nullptr) report_internal_error(200601231);
  // Tables must be popped in the reverse order of pushing; naming the table makes a mismatch show
  // at once.
  if (top->symtable != table) report_internal_error(200601232);
  TSymtablestackitem* item = top;
  top = item->next;
  delete item;
}

TSymtable* TSymtablestack::top_table() const {
  if (top == nullptr) report_internal_error(200601233);
  return top->symtable;
}

TSymtablestackitem* TSymtablestack::find_item(const TSymtable* table) const {
  // An empty stack is an internal error, while a table that is not on the stack gives nullptr.
  if (top == nullptr) report_internal_error(200601233);
  for (TSymtablestackitem* item = top; item != nullptr; item = item->next)
    if (item->symtable == table) return item;
  return nullptr;
}

TSymtablestack* TSymtablestack::copy_until(const TSymtable* final_table) const {
  // Items from the top down; the copy is pushed from the bottom up to the
  // final table, or all of them when it is not on the stack.
  std::vector<TSymtable*> tables;
  for (TSymtablestackitem* item = top; item != nullptr; item = item->next) tables.push_back(item->symtable);
  std::size_t first = 0;
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (tables[i] == final_table) {
      first = i;
      break;
    }
  auto* copy = create<TSymtablestack>();
  // With A, B, C from the top and B as final table, first is 1, so C and then B are pushed and B
  // becomes the top. The copy has its own items but refers to the same tables.
  for (std::size_t i = tables.size(); i > first; --i) copy->push_table(tables[i - 1]);
  return copy;
}

void TSymtablestack::clear() {
  while (top != nullptr) {
    TSymtablestackitem* item = top;
    // The link must be read before the item is deleted.
    top = item->next;
    delete item;
  }
}

}  // namespace qxc
