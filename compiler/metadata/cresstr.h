// Resource strings: the records of a module's resource strings in the
// linker-collected "RESSTR" sections and the .rsj file beside its unit.
//
// The resource strings of a finished module: `generate_resource_strings`
// (called by the module compiler at the end of a unit or program; interface
// strings, then implementation strings, in declaration order; with any, flag
// `mf_has_resourcestrings`), `TResourceStringItem` (lower-case "unit.name", a
// copy of the value, `compute_hash`, the ELF symbol hash with 0 made
// 0xFFFFFFFF), `Tresourcestrings` (`collect`, `write_tables`: the start
// record naming the module, one record of name, value twice and hash per
// string and the empty "$emptyrec" end record in the collected "RESSTR"
// sections of `al_resourcestrings`, the texts as ansistring data in
// `al_const`; `write_rsj_file`: the JSON lines of the `.rsj` file beside the
// compiled unit, 01010, and 01011 when it cannot be created, written or
// closed), `rsj_escaped_value` (the value decoded with the source code page,
// short escapes, `\u` with four upper-case digits, surrogate pairs);
// `take_resource_string_value`, the typed-constant reader's step for a
// resource string (its current text, and for a global or constant-section
// constant of a long string kind an item in the module's resource-string
// initialisations and `vo_force_finalize`).
#pragma once

#include <cstdint>
#include <string>

#include "driver/classes/cclasses.h"
#include "driver/shortstr.h"

namespace qxc {

class TSymtable;
class tconstsym;
class tnode;
class tstaticvarsym;

// One resource string of the module.
class TResourceStringItem : public TLinkedListItem {
  QXC_CLASS(TResourceStringItem, TLinkedListItem)

  // Copies the constant's value and computes its hash.
  explicit TResourceStringItem(tconstsym* constant);
  ~TResourceStringItem() override;

  // The symbol hash of the ELF symbol tables over the value bytes; never 0
  // (0 becomes 0xFFFFFFFF).
  void compute_hash();

  tconstsym* sym;
  shortstring name;      // "unit.symbol", lower case
  char* value = nullptr;  // owned (new[]), nil for an empty value
  std::int32_t len = 0;
  std::uint32_t hash = 0;
};

// The resource strings of the module being finished.
class Tresourcestrings : public TObject {
  QXC_CLASS(Tresourcestrings, TObject)

  Tresourcestrings();
  ~Tresourcestrings() override;

  // Appends the resource strings of the table in declaration order.
  void collect(TSymtable* table);
  // The start record, one record per item and the end record, into the
  // module's resource-string list.
  void write_tables();
  // The .rsj file beside the compiled unit; 01011 when it cannot be
  // written completely.
  void write_rsj_file();

  TLinkedList* list;  // owned, with the items
};

// The resource strings of the current module: collected from its
// interface and implementation tables; when there are any, the module gets
// mf_has_resourcestrings, its tables and its .rsj file.
void generate_resource_strings();

// The JSON text of one value: the bytes decoded with the source code page
// into 16-bit units, each written as itself, as a short escape or as
// \uXXXX.
std::string rsj_escaped_value(const char* value, std::int32_t len);

// A resource string read as a typed constant's value: the node becomes a
// string constant of the current text.  For a constant of a string kind
// filled in at run time (not a short string; a global constant or one of a
// constant section), the place at the offset is recorded among the
// module's resource-string initialisations and the constant is finalised.
void take_resource_string_value(tnode*& node, tstaticvarsym* constant, std::int64_t offset, bool short_string,
                                std::uint8_t block_type);

}  // namespace qxc
