// The readers of typed-constant values: the assembler-data builder, which
// the parser's typed-constant entry creates through typed_const_reader_class.
#pragma once

#include "parser/parsetypedconst.h"

namespace qxc {

// Emits a typed constant's value as static data of its symbol.  For now it
// reads no value: every typed constant stops with a fatal text.
class tasmlisttypedconstbuilder : public ttypedconstbuilder {
  QXC_CLASS(tasmlisttypedconstbuilder, ttypedconstbuilder)

  explicit tasmlisttypedconstbuilder(tstaticvarsym* symbol) : ttypedconstbuilder(symbol) {}

  void read_constant() override;
  void finish_constant(TAsmList*& data_list, TAsmList*& internal_list) override;
};

extern const ttypedconstbuilder_class tasmlisttypedconstbuilder_record;

// Installs the assembler-data builder as typed_const_reader_class.
void ngtcon_initialisation();

}  // namespace qxc
