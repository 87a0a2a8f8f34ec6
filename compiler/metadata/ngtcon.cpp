// The assembler-data builder of typed constants.  Values are not built yet:
// reading one stops with a fatal text.
#include "metadata/ngtcon.h"

#include "driver/comphook.h"
#include "driver/messageout.h"

namespace qxc {

void tasmlisttypedconstbuilder::read_constant() {
  report_message_text(vl_fatal, "Typed constant values cannot be compiled yet");
  throw ECompilerAbort();
}

void tasmlisttypedconstbuilder::finish_constant(TAsmList*& data_list, TAsmList*& internal_list) {
  data_list = nullptr;
  internal_list = nullptr;
}

const ttypedconstbuilder_class tasmlisttypedconstbuilder_record{
    tasmlisttypedconstbuilder::static_class(),
    [](tstaticvarsym* sym) -> ttypedconstbuilder* { return create<tasmlisttypedconstbuilder>(sym); },
    nullptr,
};

void ngtcon_initialisation() { typed_const_reader_class = &tasmlisttypedconstbuilder_record; }

}  // namespace qxc
