// Objective-C selectors as references to the module's selector entries.
#include "ncg/ncgobjc.h"

#include <string_view>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "driver/messageout.h"
#include "metadata/objcwriter.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// The selector's text: the message name of the loaded method, or the
// characters of the string constant.
std::string ncgobjc_selector_key(tnode* operand) {
  if (operand != nullptr && operand->nodetype == loadn) {
    auto* load = static_cast<tloadnode*>(operand);
    // Loading anything but a routine cannot name a selector, and the check must precede the cast
    // to tprocsym.
    if (load->symbol == nullptr || load->symbol->sym_kind != procsym) report_internal_error(2009051602);
    auto* routines = static_cast<tprocsym*>(load->symbol);
    // An overloaded method has no single selector.
    if (routines->overloads == nullptr || routines->overloads->item_count() != 1) report_internal_error(2009051701);
    auto* method = static_cast<tprocdef*>(routines->overloads->item_at(0));
    if (method == nullptr || method->message_string.is_nil()) report_internal_error(2009051701);
    const shortstring text = method->message_string.value();
    return text.str();
  }
  if (operand != nullptr && operand->nodetype == stringconstn) {
    auto* text = static_cast<tstringconstnode*>(operand);
    if (text->is_wide()) report_internal_error(2009030701);
    // The length is given explicitly, so the key does not depend on a terminator and keeps any
    // zero characters inside the string.
    return std::string(text->as_text(), static_cast<std::size_t>(text->len));
  }
  report_internal_error(2009030701);
}

// The records need static storage: the class variables keep pointing to them after
// ncgobjc_initialisation has returned.
tobjcselectornode_class ncgobjc_selector_record{};
tobjcprotocolnode_class ncgobjc_protocol_record{};

}  // namespace

void tcgobjcselectornode::generate_code() {
  const std::string key = ncgobjc_selector_key(left);
  // Looking up by the text makes equal selectors share one entry, whether they came from a method
  // or from a string constant.
  THashSetItem* entry = current_asmdata->get_constant_pool(sp_varnamerefs)
                            ->look_up_or_insert(key.data(), static_cast<std::int32_t>(key.size()));
  // This has to run before entry->data is read below, because a newly inserted entry has no label
  // yet.
  objc_make_string_reference(entry, sp_objcvarnames, sec_objc_message_refs, sec_objc_meth_var_names);
  clear_reference_location(location, LOC_CREFERENCE, tcgsize_of_type(resultdef), 8, {});
  location.reference.symbol = static_cast<TAsmLabel*>(entry->data);
}

void tcgobjcprotocolnode::generate_code() { report_internal_error(2009072601); }

void ncgobjc_initialisation() {
  // The whole base record is copied first, then the cast limits the next assignment to the
  // tnode_class part. Entries that are not replaced keep the behaviour of the base class.
  ncgobjc_selector_record = tobjcselectornode_class_record;
  static_cast<tnode_class&>(ncgobjc_selector_record) = {
      tcgobjcselectornode::static_class(), &bare_node<tcgobjcselectornode>, &load_node<tcgobjcselectornode>};
  // Code that creates selectors through the class variable now gets the node with the
  // generate_code above.
  ncgobjc_selector_record.create_selector = [](tnode* operand) -> tobjcselectornode* {
    return new tcgobjcselectornode(operand);
  };
  objcselectornode_class = &ncgobjc_selector_record;

  // The protocol record is built in the same order: copy, replace the common part, set the
  // factory, and publish the pointer last, when the record is complete.
  ncgobjc_protocol_record = tobjcprotocolnode_class_record;
  static_cast<tnode_class&>(ncgobjc_protocol_record) = {
      tcgobjcprotocolnode::static_class(), &bare_node<tcgobjcprotocolnode>, &load_node<tcgobjcprotocolnode>};
  ncgobjc_protocol_record.create_protocol = [](tnode* operand) -> tobjcprotocolnode* {
    return new tcgobjcprotocolnode(operand);
  };
  objcprotocolnode_class = &ncgobjc_protocol_record;
}

}  // namespace qxc
