// The writer of run-time type information: the tables that tell the
// run-time library the kind, name and layout of a type and how to
// initialise, finalise and copy its values.  Code generation asks it for
// the symbol of a table; the tables themselves are written at the end of
// the module.
#pragma once

#include "codegen/aasmbase.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "symbols/symtype.h"

namespace qxc {

class TRTTIWriter : public TObject {
  QXC_CLASS(TRTTIWriter, TObject)

  // The assembler symbol of the definition's table of that kind, followed
  // by the suffix, referenced as external data (in its indirect form when
  // asked).
  TAsmSymbol* rtti_symbol_for_def(tdef* def, trttitype kind, bool indirect, const shortstring& suffix);
};

// The writer of the compilation; nil until it is made.
extern TRTTIWriter* rtti_writer;

}  // namespace qxc
