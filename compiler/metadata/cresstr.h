// Resource strings: the records of a module's resource strings in the
// linker-collected "RESSTR" sections and the .rsj file beside its unit.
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
