// The roots of the symbol tables: the hashed identifier, the symbol and
// definition entries, the symbol table that owns them and the stack of
// tables visible at a point of the source.
//
// `THashedIDString`, `TSymEntry`, `TDefEntry`, `TSymtable` (with
// `closed_to_definitions`, set on a unit's interface table when its interface
// part is complete), `TSymtablestack`; the symbol and macro lookup stacks.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/classes/cclasses.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "symbols/symconst.h"

namespace qxc {

class TSymtable;

// Identifiers as tables store and search them: at most 127 characters.
using TIDString = sstring<127>;

// The search key of the tables: the identifier and its name hash.
struct THashedIDString {
  TIDString id;
  std::uint32_t hash = 0;

  THashedIDString() = default;
  explicit THashedIDString(std::string_view text) { assign_name(text); }

  // Stores the text cut to 127 characters; the hash is the name hash of the
  // whole text.
  void assign_name(std::string_view text);
};

// The name under which a symbol is entered in a table: a name beginning with
// "$" loses that character and keeps its case (so that no source identifier
// can find it), every other name is upper-cased.
shortstring symbol_lookup_name(const shortstring& source_name);

// The root of every symbol.  The symbol lives in the hash list of its table
// under its lookup name.
class TSymEntry : public TKZHashObject {
  QXC_CLASS(TSymEntry, TKZHashObject)

  TSymEntry() = default;
  ~TSymEntry() override = default;

  // Heap copy of the name as written; nil when the symbol has no name.
  pshortstring source_name_copy;
  tsymtyp sym_kind = abstractsym;
  // Position in the module's symbol list: -2 not registered, -1 registered
  // while no module was being compiled.
  std::int32_t index = -2;
  // The table that holds the symbol.
  TSymtable* owner = nullptr;

  // The name as written; internal error 200611011 when there is none.
  shortstring source_name() const;
  // Stores the new name and, when the symbol is entered in a hash list,
  // renames it there under the new lookup name.
  void change_name(const shortstring& new_name);
  // symbol_lookup_name of the source name (empty without a name).
  shortstring lookup_name() const;
};

// The root of every type definition.
class TDefEntry : public TObject {
  QXC_CLASS(TDefEntry, TObject)

  TDefEntry() = default;
  explicit TDefEntry(tdeftyp kind) : def_kind(kind) {}

  tdeftyp def_kind = abstractdef;
  // Position in the module's definition list (the same coding as symbols).
  std::int32_t index = -2;
  TSymtable* owner = nullptr;
};

// A symbol table: an owning, name-hashed list of symbols and an owning list
// of definitions.  A table may be shared: share() adds a holder and
// release() lets one go; the last holder destroys the table with its
// contents.  Tables are created with create<> and let go with release().
class TSymtable : public TObject {
  QXC_CLASS(TSymtable, TObject)

  // An empty name leaves both name fields nil.
  explicit TSymtable(std::string_view table_name);
  ~TSymtable() override;
  // Clears the contents of the last holder's table.
  void before_destruction() override;

  pshortstring name;         // upper case, nil for an unnamed table
  pshortstring source_name;  // as written, nil for an unnamed table
  TKZObjectList* definitions = nullptr;
  TKZHashObjectList* symbols = nullptr;
  TDefEntry* owning_def = nullptr;  // nil for unit-level tables
  std::int32_t module_id = 0;       // set by the stored tables
  std::uint16_t share_count = 1;
  tvisibility current_visibility = vis_public;
  bool current_optional = false;
  tsymtableoptions table_options;
  std::uint8_t level = 0;
  TSymtabletype table_kind = abstractsymtable;
  // Set on a unit's interface table once the interface part is complete:
  // no definition may enter the table after that.
  bool closed_to_definitions = false;

  // Frees every symbol, then (when the definition list owns its items) the
  // definitions, after clearing their owner.
  virtual void clear_contents();
  // Whether find_by_name finds a symbol.  Stored tables report duplicates
  // and may rename the identifier, the new symbol or the one found.
  virtual bool name_already_used(THashedIDString& hashed_id, TSymEntry* sym);
  // Enters the symbol under its lookup name and makes this table its owner;
  // with check_duplicate the duplicate check runs first (its answer is
  // not used here), and the lookup name is taken afresh after it, since the
  // check may have hidden the new symbol under another name.
  virtual void insert_symbol(TSymEntry* sym, bool check_duplicate);
  // Removes and frees the symbol; internal error 200611121 when another
  // table owns it.
  virtual void remove_symbol(TSymEntry* sym);
  virtual TSymEntry* find_by_name(const THashedIDString& hashed_id);
  virtual void add_definition(TDefEntry* def);
  virtual bool is_in_current_module();

  // A second holder of the table.
  void share();
  // Lets go of one holder; the last one destroys the table.  Nil is ignored.
  static void release(TSymtable* table);
  // Looks a name up as given, computing its hash.
  TSymEntry* find_plain(const shortstring& lookup_name) const;
  // Detaches the definition (freeing it when the list owns its items);
  // internal error 200611122 when another table owns it.
  void drop_definition(TDefEntry* def);
  // Sets the option here and in the tables that hold the owning definitions
  // upwards, stopping at the first table that already has it.
  void set_option_upwards(tsymtableoption option);
};

struct TSymtablestackitem {
  TSymtable* symtable;
  TSymtablestackitem* next;  // the item below
};

// The tables visible at the current point of the source, searched from the
// top down.  The stack owns its items, not the tables.
class TSymtablestack : public TObject {
  QXC_CLASS(TSymtablestack, TObject)

  TSymtablestack() = default;
  ~TSymtablestack() override;

  TSymtablestackitem* top = nullptr;

  virtual void push_table(TSymtable* table);
  // Links the table directly beneath the reference table; internal error
  // 201309171 when the reference table is not on the stack.
  virtual void insert_after(TSymtable* table, TSymtable* reference);
  // Removes the top item, which must hold the table (internal errors
  // 200601231 on an empty stack, 200601232 for another table).
  virtual void pop_table(TSymtable* table);

  // Internal error 200601233 on an empty stack.
  TSymtable* top_table() const;
  // Nil when the table is not on the stack; internal error 200601233 on an
  // empty stack.
  TSymtablestackitem* find_item(const TSymtable* table) const;
  // A new plain stack of the tables from the bottom up to and including the
  // final table (all of them when it is not on the stack).
  TSymtablestack* copy_until(const TSymtable* final_table) const;
  void clear();
};

// The symbol lookup stack and the macro lookup stack of the source file
// being compiled; nil while none exists.
extern TSymtablestack* symtable_stack;
extern TSymtablestack* macro_symtable_stack;

}  // namespace qxc
